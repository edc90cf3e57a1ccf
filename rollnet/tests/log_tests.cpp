// The library's log and switches, its checks, the poll and the fixed rings.
#include <gtest/gtest.h>

#include <stdio.h>
#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rollnet/network/log.h"
#include "rollnet/network/poll.h"
#include "rollnet/network/ring_buffer.h"
#include "rollnet/network/udp.h"
#include "rollnet/rollnet.h"
#include "rollnet/session.h"
#include "rollnet/tests/support/sim_net.h"
#include "rollnet/tests/support/test_peer.h"

namespace {

// A fresh folder of its own, made the current one for the test's life.
class TempFolder {
  public:
    // A death test's child runs the test again from its start: it takes over its parent's
    // folder, named in the environment it inherits.
    TempFolder() {
        if (!GetEnvironmentVariableA("ROLLNET_TEST_FOLDER", path, sizeof path)) {
            char base[MAX_PATH];
            GetTempPathA(sizeof base, base);
            snprintf(path, sizeof path, "%srollnet-log-%lu-%lu", base, GetCurrentProcessId(), GetTickCount());
            CreateDirectoryA(path, nullptr);
            SetEnvironmentVariableA("ROLLNET_TEST_FOLDER", path);
        }
        GetCurrentDirectoryA(sizeof previous, previous);
        SetCurrentDirectoryA(path);
    }
    ~TempFolder() {
        SetCurrentDirectoryA(previous);
        SetEnvironmentVariableA("ROLLNET_TEST_FOLDER", nullptr);
    }
    std::string file(const std::string& name) const { return std::string(path) + "\\" + name; }
    char path[MAX_PATH];

  private:
    char previous[MAX_PATH];
};

// The text of a file, its line ends as "\n".
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string own_log_name() {
    return "log-" + std::to_string(GetCurrentProcessId()) + ".log";
}

// The log reads its switches again after ROLLNET_LOG_SWITCH_REFRESH_MS of the coarse clock.
void let_the_log_see_the_switches() {
    Sleep(2 * ROLLNET_LOG_SWITCH_REFRESH_MS + 8);
}

struct EnvGuard {
    ~EnvGuard() {
        for (const char* n : {"rollnet.log", "rollnet.log.ignore", "rollnet.log.timestamps"})
            SetEnvironmentVariableA(n, nullptr);
    }
};

} // namespace

TEST(Log, SwitchesFollowTheEnvironment) {
    EnvGuard guard;
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"1", true},      {"TRUE", true}, {"true", true}, {"7", true},     {"0", false},
                 {"false", false}, {"yes", false}, {"", false},    {nullptr, false}};
    for (const Case& c : cases) {
        SetEnvironmentVariableA("rollnet.log", c.value);
        EXPECT_EQ(rollnet_env_bool("rollnet.log"), c.on) << (c.value ? c.value : "(unset)");
        let_the_log_see_the_switches();
        EXPECT_EQ(rollnet_log_enabled(), c.on);
    }
    SetEnvironmentVariableA("rollnet.log", "1");
    SetEnvironmentVariableA("rollnet.log.ignore", "1");
    let_the_log_see_the_switches();
    EXPECT_FALSE(rollnet_log_enabled());
    SetEnvironmentVariableA("rollnet.network.delay", "  42ms");
    EXPECT_EQ(rollnet_env_int("rollnet.network.delay"), 42);
    SetEnvironmentVariableA("rollnet.network.delay", nullptr);
    EXPECT_EQ(rollnet_env_int("rollnet.network.delay"), 0);
}

TEST(Log, TwoSessionsShareOneFileNamedByTheProcess) {
    EnvGuard guard;
    TempFolder folder;
    SetEnvironmentVariableA("rollnet.log", "1");
    SetEnvironmentVariableA("rollnet.log.timestamps", "true");
    let_the_log_see_the_switches();
    SimNet net(1);
    for (const char* marker : {"first session here\n", "second session here\n"}) {
        RollnetSession* s = nullptr;
        ASSERT_EQ(test_start_bare_session(&s, net.transport(0), 3), ROLLNET_OK);
        va_list none = {};
        s->logv(marker, none);
        rollnet_close_session(s);
    }
    SetEnvironmentVariableA("rollnet.log", nullptr);
    let_the_log_see_the_switches();
    rollnet_log("not written once the switch is off\n");

    std::string text = read_file(folder.file(own_log_name()));
    size_t first = text.find("first session here");
    size_t second = text.find("second session here");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(text.find("not written"), std::string::npos);
    EXPECT_EQ(text.rfind("0.0", 0), 0u) << "time-stamped from 0: " << text.substr(0, 20);
    EXPECT_NE(text.find(" : first session here"), std::string::npos);
}

void fail_a_ring_check() {
    RingBuffer<int, 4> ring;
    for (int i = 0; i < 4; i++)
        ring.push(i);
}

TEST(LogDeathTest, AFailedCheckIsLoggedAndEndsTheProcessWithAnError) {
    EnvGuard guard;
    TempFolder folder;
    SetEnvironmentVariableA("rollnet.log", "1");
    // The child inherits the switch and the folder; its output goes to a pipe, so no box.
    EXPECT_EXIT(fail_a_ring_check(), testing::ExitedWithCode(ROLLNET_CHECK_EXIT_CODE),
                "Assertion: _size != N - 1 @ rollnet.ring_buffer:\\d+ .pid:\\d+.");
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(folder.file("log-*.log").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string text = read_file(folder.file(found.cFileName));
    FindClose(h);
    size_t at = text.find("Assertion: _size != N - 1 @ rollnet\\ring_buffer:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(")\n\n\n\n", at), std::string::npos) << "three empty lines follow";
}

TEST(Rings, ARingOf64Takes63) {
    RingBuffer<int, 64> ring;
    for (int i = 0; i < 63; i++)
        ring.push(i);
    EXPECT_TRUE(ring.full());
    EXPECT_EQ(ring.size(), 63);
    EXPECT_EQ(ring.front(), 0);
    EXPECT_EQ(ring.item(62), 62);
    ring.pop();
    ring.push(63);
    EXPECT_EQ(ring.item(62), 63);
}

namespace {

struct CountingCallbacks : Udp::Callbacks {
    int messages = 0;
    void on_msg(const RollnetAddress&, const uint8_t*, int) override { messages++; }
};

struct LaterSink : IPollSink {
    const CountingCallbacks* counts = nullptr;
    int seen_at_first_run = -1;
    bool on_loop_poll(void*) override {
        if (seen_at_first_run < 0) seen_at_first_run = counts->messages;
        return true;
    }
};

} // namespace

TEST(Poll, EveryWaitingPacketArrivesBeforeTheEndpointsRun) {
    struct Source {
        int left = 3;
    } source;
    RollnetTransport t = {};
    t.context = &source;
    t.send = [](void*, const uint8_t*, int32_t, const sockaddr_in*) {};
    t.receive = [](void* c, uint8_t* buffer, int32_t, sockaddr_in* from) -> int32_t {
        auto* s = static_cast<Source*>(c);
        if (s->left == 0) return 0;
        s->left--;
        buffer[0] = 1;
        from->sin_family = AF_INET;
        return 1;
    };
    Poll poll(nullptr, nullptr);
    Udp udp(t);
    CountingCallbacks counts;
    udp.init(0, &poll, &counts);
    LaterSink endpoint;
    endpoint.counts = &counts;
    poll.register_loop(&endpoint);
    poll.pump(0);
    EXPECT_EQ(counts.messages, 3);
    EXPECT_EQ(endpoint.seen_at_first_run, 3);
}
