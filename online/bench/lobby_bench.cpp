// The dispatcher's cost: messages and megabytes a second for a full "people" list (512 rows),
// a full "rooms" list (64 rows), a "room", a "set" and a "feed" of about 16 KB of presses; and
// the microseconds of one lobby_snapshot. Each message is copied into the receive buffer first,
// as the receive thread has it there.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "online/lobby_state.h"
#include "base/bench/bench_smoke.h"
#include "base/log.h"

namespace {

// Asks for the frequency once, when the static is first initialised; later calls read the counter
// alone. Its result has meaning as a difference between two calls.
double seconds_now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// A tab opens each row. For i = 100 the row is player100:free:30:0:2:1:100:50:1:5.
std::string people() {
    std::string text = "people";
    char row[64];
    for (int i = 0; i < 512; i++) {
        snprintf(row, sizeof row, "\tplayer%03d:free:%d:0:%d:1:%d:%d:%d:%d", i, 20 + i % 90, i % 7, i, i / 2,
                 i % 3, 1 + i % 48);
        text += row;
    }
    return text;
}

// For i = 9 the row is 10:host09:1:3:8:1:1:0:0:100:C000009.
std::string rooms() {
    std::string text = "rooms";
    char row[80];
    for (int i = 0; i < 64; i++) {
        snprintf(row, sizeof row, "\t%d:host%02d:1:3:8:%d:%d:0:0:100:C%06d", i + 1, i, i % 8, i % 2, i);
        text += row;
    }
    return text;
}

// Grows by length, not by count: the entries start 1:1000,2:1011,3:1022, six characters for the
// first and seven for each later one, so the loop ends after 2,286 entries with 16,001 characters.
std::string feed() {
    std::string presses;
    char entry[24];
    for (int i = 0; presses.size() < 16000; i++) {
        snprintf(entry, sizeof entry, "%s%u:%x", i ? "," : "", 1 + i % 5, 0x1000 + i * 17);
        presses += entry;
    }
    return "feed\t1\t1200\t1800\t35\t0:1:2:0:0\t" + presses;
}

void run(const char* name, const std::string& message, int full_rounds) {
    const int rounds = bench_count(full_rounds, 2);
    // One byte more than the text, for the terminator that memcpy takes along.
    std::vector<char> buffer(message.size() + 1);
    const double start = seconds_now();
    for (int i = 0; i < rounds; i++) {
        // The copy is inside the timed loop, so its cost is part of both figures.
        memcpy(buffer.data(), message.c_str(), message.size() + 1);
        lobby_dispatch(buffer.data());
    }
    const double seconds = seconds_now() - start;
    // A megabyte is 1e6 bytes here: 2,000 rounds of 500 bytes in 0.01 s give 200,000 messages/s
    // and 100 MB/s.
    printf("%-7s %6zu bytes: %10.0f messages/s, %8.1f MB/s\n", name, message.size(), rounds / seconds,
           double(message.size()) * rounds / seconds / 1e6);
}

} // namespace

int main() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    log_open((std::string(folder) + "lobby_bench.log").c_str());
    // A writable array, because lobby_dispatch takes a char pointer that is not const. It goes in
    // before the timed messages.
    char welcome[] = "welcome\tplayer007\t0";
    lobby_dispatch(welcome);
    run("people", people(), 2000);
    run("rooms", rooms(), 20000);
    run("room",
        "room\t12\thost12\t1\t3\t8\t1\t0\t100\t1\thost12,a,b,c,d,e,f,g\tw1,w2\thost12,a\t1\thost12:1,a:-1,b:"
        "2,c:0,"
        "d:3,e:1,f:0,g:2\tC000012\t0\t0\t0",
        200000);
    run("set",
        "set\t7\t2\trival\t203.0.113.9\t40001\t3\t" + std::string(64, 'a') +
            "\t1\t1\t-\t192.168.1.9\t40001\t12345\t5\t2\t1\t1\t1\t3,1,2,3,0,-1,-1,-1,-1,0,0,0,0,0,0,0,0,2,"
            "1\t40",
        200000);
    run("feed", feed(), 20000);
    // Allocated before the clock starts, so the loop times the snapshots alone.
    std::unique_ptr<LobbyState> copy = std::make_unique<LobbyState>();
    const int rounds = bench_count(20000, 2);
    const double start = seconds_now();
    for (int i = 0; i < rounds; i++)
        lobby_snapshot(copy.get());
    printf("snapshot %zu bytes: %.2f us\n", sizeof(LobbyState), (seconds_now() - start) / rounds * 1e6);
    return 0;
}
