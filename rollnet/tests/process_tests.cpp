// Two host programs over real UDP on 127.0.0.1, each in a folder of its own: a clean line,
// a lossy one with input delay, delay changes, a 200 ms line, a fast clock, and peers killed
// at moments drawn from a fixed seed. The programs run on the machine's own clock, which a
// loaded machine stretches: these tests check what holds however the processes are
// scheduled (agreement, events, their order and the least waits); the exact times and rates
// are the Pair and Session tests' on the simulated line.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rollnet/network/log.h"
#include "rollnet/sync.h"
#include "rollnet/tests/support/test_game.h"
#include "rollnet/timesync.h"

namespace {

std::string host_program() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\') + 1) + "rollnet_host.exe";
}

std::string new_folder(const std::string& tag) {
    static int count = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string path = std::string(base) + "rollnet-" + tag + "-" + std::to_string(GetCurrentProcessId()) +
                       "-" + std::to_string(GetTickCount()) + "-" + std::to_string(count++);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// Removes a host's folder and its files (not its subfolders: it makes none).
void remove_folder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

struct Host {
    std::string folder;
    PROCESS_INFORMATION process = {};
    DWORD exit_code = 0xFFFFFFFF;
    std::map<std::string, std::string> summary;
    std::vector<FrameRecord> frames;

    int value(const std::string& key) const {
        auto it = summary.find(key);
        return it == summary.end() ? -999999 : atoi(it->second.c_str());
    }

    bool start(const std::string& args) {
        std::string command = "\"" + host_program() + "\" " + args;
        // Its output goes to a file: a failed check in it never waits on a box.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE err = CreateFileA((folder + "\\stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = err;
        si.hStdError = err;
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 folder.c_str(), &si, &process);
        CloseHandle(err);
        return ok != 0;
    }

    void finish() {
        GetExitCodeProcess(process.hProcess, &exit_code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        std::istringstream s(read_file(folder + "\\summary.txt"));
        std::string line;
        while (std::getline(s, line)) {
            size_t eq = line.find(" = ");
            if (eq != std::string::npos) summary[line.substr(0, eq)] = line.substr(eq + 3);
        }
        printf("%s: frames %d, confirmed %d, rollbacks %d, deepest %d, held %d, time-sync [%s]\n",
               folder.c_str(), value("frames"), value("confirmed"), value("rollbacks"), value("max_depth"),
               value("refused_prediction"), summary["timesync"].c_str());
        std::istringstream f(read_file(folder + "\\frames.txt"));
        int frame;
        unsigned a, b, checksum;
        int flags;
        while (f >> frame >> std::hex >> a >> b >> std::dec >> flags >> std::hex >> checksum >> std::dec) {
            if (frame != static_cast<int>(frames.size())) break;
            frames.push_back(FrameRecord{true, {a, b}, flags, checksum});
        }
    }
};

// Starts two hosts, tells each the other's port, waits for both (or kills the victim at
// kill_after_ms). Returns false when either could not start.
// A pair's hosts; their folders go once the test has passed (a failure keeps them to look at).
struct Hosts {
    Host h[2];
    Host& operator[](int i) { return h[i]; }
    const Host& operator[](int i) const { return h[i]; }
    ~Hosts() {
        if (testing::Test::HasFailure()) return;
        for (const Host& host : h)
            if (!host.folder.empty()) remove_folder(host.folder);
    }
};

bool run_pair(Hosts& hosts, const std::string& args1, const std::string& args2, int kill_victim = -1,
              DWORD kill_after_ms = 0, DWORD limit_ms = 140000) {
    const std::string* args[2] = {&args1, &args2};
    for (int i = 0; i < 2; i++) {
        hosts[i].folder = new_folder("host" + std::to_string(i + 1));
        if (!hosts[i].start("--player " + std::to_string(i + 1) + " " + *args[i])) return false;
    }
    std::string ports[2];
    for (int wait = 0; wait < 2000 && (ports[0].empty() || ports[1].empty()); wait++) {
        for (int i = 0; i < 2; i++)
            if (ports[i].empty()) ports[i] = read_file(hosts[i].folder + "\\port.txt");
        Sleep(10);
    }
    if (ports[0].empty() || ports[1].empty()) {
        for (Host& h : hosts.h) {
            TerminateProcess(h.process.hProcess, 97);
            WaitForSingleObject(h.process.hProcess, 5000);
            h.finish();
        }
        return false;
    }
    write_file(hosts[0].folder + "\\peer.txt", ports[1]);
    write_file(hosts[1].folder + "\\peer.txt", ports[0]);
    if (kill_victim >= 0) {
        Sleep(kill_after_ms);
        TerminateProcess(hosts[kill_victim].process.hProcess, 99);
    }
    HANDLE both[2] = {hosts[0].process.hProcess, hosts[1].process.hProcess};
    if (WaitForMultipleObjects(2, both, TRUE, limit_ms) != WAIT_OBJECT_0)
        for (HANDLE h : both)
            TerminateProcess(h, 98);
    for (int i = 0; i < 2; i++)
        hosts[i].finish();
    return true;
}

void expect_full_agreement(Hosts& hosts, int frames) {
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(hosts[i].folder);
        EXPECT_EQ(hosts[i].exit_code, 0u) << read_file(hosts[i].folder + "\\stderr.txt");
        EXPECT_GE(hosts[i].value("confirmed"), frames - 1);
        EXPECT_GE(static_cast<int>(hosts[i].frames.size()), frames);
        EXPECT_LE(hosts[i].value("max_depth"), SYNC_PREDICTION_FRAMES);
        EXPECT_EQ(hosts[i].value("running_events"), 1);
        EXPECT_EQ(hosts[i].value("disconnected_events"), 0);
        EXPECT_EQ(hosts[i].value("state_lost_events"), 0);
    }
    size_t common = std::min(hosts[0].frames.size(), hosts[1].frames.size());
    for (size_t f = 0; f < common; f++) {
        const FrameRecord &a = hosts[0].frames[f], &b = hosts[1].frames[f];
        if (a.inputs[0] != b.inputs[0] || a.inputs[1] != b.inputs[1] || a.flags != b.flags ||
            a.checksum != b.checksum) {
            ADD_FAILURE() << "the two programs differ at frame " << f;
            break;
        }
    }
    EXPECT_EQ(test_game_first_mismatch(hosts[0].frames, static_cast<int>(common) - 1), -1)
        << "the offline run differs";
    EXPECT_GT(hosts[0].value("rollbacks") + hosts[1].value("rollbacks"), 0);
}

} // namespace

TEST(TwoProcesses, CleanLine) {
    Hosts hosts;
    ASSERT_TRUE(run_pair(hosts, "--frames 3600 --seed 11", "--frames 3600 --seed 11"));
    expect_full_agreement(hosts, 3600);
}

TEST(TwoProcesses, LossDelayReorderingAndDuplicatesWithThreeFramesOfDelay) {
    const std::string line = " --delay 3 --loss 10 --latency 20:40 --dup 5 --seed 12";
    Hosts hosts;
    ASSERT_TRUE(run_pair(hosts, "--frames 3600" + line, "--frames 3600" + line));
    expect_full_agreement(hosts, 3600);
}

TEST(TwoProcesses, OneSideChangesItsDelayOneThreeOne) {
    Hosts hosts;
    ASSERT_TRUE(run_pair(
        hosts, "--frames 3600 --seed 13 --delay 1 --delay-at 1200:3 --delay-at 2400:1 --latency 5:15",
        "--frames 3600 --seed 13 --delay 1 --latency 5:15"));
    expect_full_agreement(hosts, 3600);
}

TEST(TwoProcesses, A200msLineHoldsAtThePredictionBarrierAndRecovers) {
    const std::string line = "--frames 2400 --seed 14 --latency 4:6 --slow 8000:18000:200";
    Hosts hosts;
    ASSERT_TRUE(run_pair(hosts, line, line));
    expect_full_agreement(hosts, 2400);
    for (const Host& h : hosts.h) {
        EXPECT_GT(h.value("refused_prediction"), 0) << "the barrier held the frames";
        EXPECT_GT(h.value("recovery_frames"), 0) << "frames ran on after the slow line";
    }
}

TEST(TwoProcesses, AClockTwoPercentFastGetsSpacedTimeSyncWaits) {
    Hosts hosts;
    ASSERT_TRUE(run_pair(hosts, "--frames 2400 --seed 15 --latency 10:20 --clock-scale 1.02",
                         "--frames 2400 --seed 15 --latency 10:20"));
    expect_full_agreement(hosts, 2400);
    std::istringstream waits(hosts[0].summary["timesync"]);
    std::string item;
    int previous = -1000, count = 0;
    while (std::getline(waits, item, ',')) {
        int frame = 0, wait = 0;
        ASSERT_EQ(sscanf(item.c_str(), "%d:%d", &frame, &wait), 2) << item;
        EXPECT_GE(wait, TIMESYNC_MIN_FRAME_ADVANTAGE);
        EXPECT_LE(wait, TIMESYNC_MAX_FRAME_ADVANTAGE);
        EXPECT_GE(frame - previous, 240);
        previous = frame;
        count++;
    }
    EXPECT_GT(count, 0) << "the side in front is told to wait";
}

// The moments the peers are killed at and the hosts' lines come from this seed.
static const uint32_t killed_peer_seed = 16;

TEST(TwoProcesses, AKilledPeerIsInterruptedThenDisconnectedAndTheOtherRunsOn) {
    SCOPED_TRACE("seed " + std::to_string(killed_peer_seed));
    std::mt19937 random(killed_peer_seed);
    const int pairs = 4;
    DWORD kill_at[pairs] = {static_cast<DWORD>(random() % 60), 0, 0, 0};
    for (int i = 1; i < pairs; i++)
        kill_at[i] = 300 + random() % 4700;
    Hosts hosts[pairs];
    HANDLE threads[pairs];
    struct Job {
        Hosts* hosts;
        DWORD kill_at;
        int victim;
        bool started;
    } jobs[pairs];
    for (int i = 0; i < pairs; i++) {
        jobs[i] = Job{&hosts[i], kill_at[i], i % 2, false};
        threads[i] = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                Job* job = static_cast<Job*>(p);
                const std::string args =
                    "--frames 100000 --after-disconnect 120 --max-ms 25000 --latency 1:3 --seed " +
                    std::to_string(killed_peer_seed);
                job->started = run_pair(*job->hosts, args, args, job->victim, job->kill_at, 60000);
                return 0;
            },
            &jobs[i], 0, nullptr);
    }
    WaitForMultipleObjects(pairs, threads, TRUE, INFINITE);
    for (int i = 0; i < pairs; i++) {
        CloseHandle(threads[i]);
        const Host& survivor = hosts[i][1 - jobs[i].victim];
        SCOPED_TRACE("killed after " + std::to_string(kill_at[i]) + " ms, survivor in " + survivor.folder);
        ASSERT_TRUE(jobs[i].started);
        // Never a crash or a failed check: done, or (killed during the handshake) out of time.
        EXPECT_TRUE(survivor.exit_code == 0 || survivor.exit_code == 2) << survivor.exit_code;
        EXPECT_NE(survivor.exit_code, static_cast<DWORD>(ROLLNET_CHECK_EXIT_CODE));
        if (survivor.value("running_events") != 1) continue; // the peer died before frames ran
        EXPECT_EQ(survivor.exit_code, 0u);
        EXPECT_EQ(survivor.value("disconnected_events"), 1);
        // Never before its time of silence; how much later depends on the scheduling. The host
        // times the silence from the last datagram it read, the session from the last message
        // it took (it skips a stale one), which may be a few datagrams earlier.
        const int skipped_ms = 100;
        EXPECT_GT(survivor.value("interrupted_after_ms"), 1000 - skipped_ms);
        EXPECT_GT(survivor.value("disconnected_after_ms"), 10000 - skipped_ms);
        EXPECT_LT(survivor.value("interrupted_after_ms"), survivor.value("disconnected_after_ms"));
        int after = survivor.value("frames_after_disconnect");
        EXPECT_GE(after, 120);
        EXPECT_EQ(survivor.value("flagged_after_disconnect"), after);
        EXPECT_EQ(survivor.value("nonzero_after_disconnect"), 0);
        EXPECT_EQ(test_game_first_mismatch(survivor.frames, static_cast<int>(survivor.frames.size()) - 1),
                  -1);
    }
}
