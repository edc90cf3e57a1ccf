// The online set's cost, from two set test hosts playing an endless set on loopback through the
// stand-in lobby: with the test line's delay at about 8 frames one way (every refresh rolls
// back near the guesses' limit), the set's and session's own time per refresh without the
// game's frames, and the keeps and restores inside it; then the bytes and datagrams a second
// each way on a clean line and at 10 % loss. Apart: the write watch's first write to a page,
// which a restore pays for each page it puts back. The keeping's parts come from the host's own
// sums (roll_times).
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "online/bench/bench_clock.h"
#include "online/tests/online_test_support.h"
#include "online/tests/set_hosts.h"
#include "base/bench/bench_smoke.h"
#include "runtime/gmem.h"
#include "shell/app_connect.h"

namespace {

struct HostFigures {
    int refreshes = 0, reruns = 0;
    double own_ms = 0, rerun_frames = 0, rerun_own_ms = 0, seconds = 0;
    long long bytes = 0, datagrams = 0;
    int kept = 0, restored = 0;
    double keep_ms = 0, restore_ms = 0; // sums
    std::string parts;                  // where the kept states' time went
    std::string nodes;                  // the kept pages' nodes allocated and in use at the end
};

HostFigures figures(const set_hosts::Host& h) {
    HostFigures f;
    std::istringstream in(h.log());
    for (std::string line; std::getline(in, line);) {
        const size_t bench = line.find("host: bench: "), kept = line.find("rollback: "),
                     parts = line.find("host: bench parts: ");
        if (parts != std::string::npos) f.parts = line.substr(parts + 19);
        const size_t nodes = line.find("host: bench nodes: ");
        if (nodes != std::string::npos) f.nodes = line.substr(nodes + 19);
        if (bench != std::string::npos)
            sscanf(line.c_str() + bench,
                   "host: bench: %d refreshes, %lf ms of the set's own time each; %d ran frames again (%lf "
                   "each), %lf ms each; %lld bytes in %lld datagrams sent over %lf s",
                   &f.refreshes, &f.own_ms, &f.reruns, &f.rerun_frames, &f.rerun_own_ms, &f.bytes,
                   &f.datagrams, &f.seconds);
        int k = 0, r = 0;
        double keep = 0, longest = 0, put = 0;
        if (kept != std::string::npos &&
            sscanf(
                line.c_str() + kept,
                "rollback: %d states kept, %lf ms each on average, the longest %lf ms; %d put back, %lf ms",
                &k, &keep, &longest, &r, &put) == 5) {
            f.kept += k;
            f.keep_ms += k * keep;
            f.restored += r;
            f.restore_ms += r * put;
        }
    }
    return f;
}

// One endless set of 1,200 refreshes (30 in the smoke mode) with the test line as given; 1 when
// both hosts ended.
bool run(const online_test::Lobby& lobby, const char* loss, const char* delay_ms, HostFigures out[2]) {
    online_test::set_env("VEXA_ONLINE_TEST_LOSS", loss);
    online_test::set_env("VEXA_ONLINE_TEST_DELAY", delay_ms);
    set_hosts::Host a, b;
    a.name = "Maren";
    b.name = "Orrin";
    a.program = b.program = SET_HOST_PROGRAM;
    const std::string frames = std::to_string(bench_count(1200, 30));
    const std::string options = "--delay 0 --frames " + frames + " --bench";
    if (!set_hosts::play(lobby, a, b, options, options, 0)) {
        printf("the hosts did not play their set (started %d %d, ports %d %d, in the lobby %d %d); "
               "logs:\n%s\n%s\n",
               a.process.hProcess != nullptr, b.process.hProcess != nullptr, a.port, b.port, a.conn, b.conn,
               a.log().c_str(), b.log().c_str());
        for (const online_test::Event& e : lobby.events())
            printf("lobby: %d %s %s\n", e.conn, e.kind.c_str(), e.text.c_str());
        return false;
    }
    out[0] = figures(a);
    out[1] = figures(b);
    return out[0].refreshes > 0 && out[1].refreshes > 0;
}

} // namespace

int main(void) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    app_connect_layers();
    online_test::loopback_settings();
    test_files::TempFolder folder{"netset_bench"};
    online_test::Lobby lobby;
    if (!lobby.start_lobby(folder)) {
        printf("the stand-in lobby did not start\n");
        return 1;
    }
    const char* names[2] = {"Maren", "Orrin"};

    // Forced rollbacks: 130 ms one way is about 8 frames, with no input delay.
    HostFigures f[2];
    if (!run(lobby, "0", "130", f)) return 1;
    printf("8-frame rollbacks (130 ms one way, own delay 0), per refresh:\n");
    for (int i = 0; i < 2; ++i) {
        const HostFigures& h = f[i];
        printf(
            "  %s: the set's and session's own time %.4f ms over %d refreshes; %d rolled back, %.2f frames "
            "run again each, %.4f ms of own time each\n",
            names[i], h.own_ms, h.refreshes, h.reruns, h.rerun_frames, h.rerun_own_ms);
        const int ordinary = h.refreshes - h.reruns;
        printf("    a refresh that ran no frame again: %.4f ms of own time\n",
               ordinary > 0 ? (h.own_ms * h.refreshes - h.rerun_own_ms * h.reruns) / ordinary : 0.0);
        printf("    in it: %d keeps at %.4f ms (8 keeps %.4f ms), %d restores at %.4f ms\n", h.kept,
               h.kept ? h.keep_ms / h.kept : 0.0, h.kept ? 8 * h.keep_ms / h.kept : 0.0, h.restored,
               h.restored ? h.restore_ms / h.restored : 0.0);
        printf("    the parts, summed over the set: %s\n", h.parts.c_str());
        printf("    page nodes: %s\n", h.nodes.c_str());
    }

    for (const char* loss : {"0", "10"}) {
        if (!run(lobby, loss, "0", f)) return 1;
        printf("a line with %s %% loss, sent each way:\n", loss);
        for (int i = 0; i < 2; ++i)
            printf("  %s to %s: %.0f bytes and %.1f datagrams a second\n", names[i], names[1 - i],
                   f[i].bytes / f[i].seconds, f[i].datagrams / f[i].seconds);
    }
    online_test::set_env("VEXA_ONLINE_TEST_LOSS", nullptr);
    online_test::set_env("VEXA_ONLINE_TEST_DELAY", nullptr);

    // Apart: the write watch's first write to a page after the watch was read (a restore writes
    // each page it puts back; the test game writes about a dozen pages a frame).
    if (!gmem_reserve()) return 1;
    double first = 0, again = 0;
    write_watch_cost(&first, &again);
    printf("the write watch: a page's first write %.2f us (a second %.3f us); 12 pages put back %.4f ms\n",
           first, again, 12 * first / 1000.0);
    return 0;
}
