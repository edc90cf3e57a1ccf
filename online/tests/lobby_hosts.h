#pragma once
// The fixture of the lobby logic's end-to-end tests: two set test hosts (online/tests/set_hosts.h)
// running the lobby driver (online/tests/set_host_lobby.h) from scripts against the stand-in
// lobby on 127.0.0.1. Include in one source file of a program; each test gets its own lobby and
// host folders, and a failing test prints both hosts' logs.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "online/tests/online_test_support.h"
#include "online/tests/set_hosts.h"
#include "base/tests/test_files.h"
#include "tools/pak_writer.h"

namespace lobby_hosts {

// Signing up from the create-account form, as the keys and the form's fields would.
inline std::string register_steps(const std::string& login, const std::string& name) {
    return "open\npage 1 126\nfield 126 " + login + "\nfield 127 pass1234\nfield 128 pass1234\nfield 129 " +
           name + "\nsubmit\n";
}

// A data\ASSETS\sounds.pak in the host's folder (where the driver's host looks for the pages'
// sounds) holding a short RIFF WAVE under each name.
inline void put_sounds(const set_hosts::Host& h, std::initializer_list<const char*> names) {
    const std::vector<uint8_t> wave = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V',  'E',
                                       'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    1,    0,
                                       0x40, 0x1F, 0,   0,   0x40, 0x1F, 0, 0, 1,    0,    8,    0,
                                       'd',  'a',  't', 'a', 4,    0,    0, 0, 0x80, 0x80, 0x80, 0x80};
    std::vector<pak_writer::Entry> entries;
    for (const char* name : names)
        entries.push_back({std::string(name) + ".wav", wave, {}});
    const std::vector<uint8_t> pack = pak_writer::pack(entries);
    CreateDirectoryA((h.folder / "data").c_str(), nullptr);
    CreateDirectoryA((h.folder / "data\\ASSETS").c_str(), nullptr);
    ASSERT_TRUE(
        test_files::write(h.folder / "data\\ASSETS\\sounds.pak", std::string(pack.begin(), pack.end())));
}

class LobbyHosts : public ::testing::Test {
  public:
    online_test::Place place;
    online_test::Lobby lobby;
    set_hosts::Host a, b;

    void SetUp() override {
        ASSERT_TRUE(lobby.start_lobby(place.folder));
        a.name = "Maren";
        b.name = "Orrin";
    }
    void TearDown() override {
        if (HasFailure()) print_logs(a, b);
    }
    static void print_logs(const set_hosts::Host& x, const set_hosts::Host& y) {
        for (const set_hosts::Host* h : {&x, &y})
            fprintf(stderr, "---- %s's log:\n%s", h->name.c_str(), h->log().c_str());
    }
    // Runs the host on the script; its exit code (-1 when it did not end within the time).
    int run(set_hosts::Host& h, const std::string& script, unsigned ms = 60000) {
        start(h, script);
        DWORD code = 259;
        if (!h.wait(ms) || !GetExitCodeProcess(h.process.hProcess, &code)) return -1;
        return int(code);
    }
    bool start(set_hosts::Host& h, const std::string& script) {
        const std::string path = h.folder / "lobby.txt";
        std::ofstream(path) << script;
        return h.start(lobby.address(), "--lobby " + path);
    }
    // The host again in the same folder (its account file kept), as the program's next start.
    set_hosts::Host& again_in(set_hosts::Host& h) {
        if (h.process.hProcess) {
            CloseHandle(h.process.hProcess);
            CloseHandle(h.process.hThread);
            h.process = {};
        }
        return h;
    }
    // The dump the host logged after a step: given as its whole line ("step 9: row 105 Orrin"), or
    // as the step's text alone ("row 105 Orrin", its first such step). Its lines come without the
    // "host: lobby: " head, the lines other threads logged meanwhile left out; "" when the step
    // is not in the log.
    static std::string dump_after(const set_hosts::Host& h, const std::string& step) {
        const bool numbered = step.rfind("step ", 0) == 0;
        std::istringstream in(h.log());
        std::string dump;
        bool in_step = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("host: lobby: ", 0) != 0) continue;
            const std::string rest = line.substr(13);
            if (rest.rfind("step ", 0) == 0) {
                if (in_step) break;
                const size_t colon = rest.find(": ");
                in_step =
                    numbered ? rest == step : colon != std::string::npos && rest.substr(colon + 2) == step;
            } else if (in_step) {
                dump += rest + "\n";
            }
        }
        return dump;
    }
    static int exit_code(const set_hosts::Host& h) {
        DWORD code = 259;
        return GetExitCodeProcess(h.process.hProcess, &code) ? int(code) : -1;
    }
    // Starts two hosts on their scripts (a and b unless given) and waits for both to end: true
    // when both ended with 0. A failure prints the stand-in lobby's events.
    bool both(const std::string& script_a, const std::string& script_b) {
        return both(a, script_a, b, script_b);
    }
    bool both(set_hosts::Host& x, const std::string& script_x, set_hosts::Host& y,
              const std::string& script_y, unsigned ms = 120000) {
        if (!start(x, script_x) || !start(y, script_y)) return false;
        const bool ended = x.wait(ms) && y.wait(ms);
        EXPECT_TRUE(ended) << "both hosts end within the time";
        if (ended && exit_code(x) == 0 && exit_code(y) == 0) return true;
        for (const online_test::Event& e : lobby.events())
            fprintf(stderr, "lobby: %d %d %s %s\n", e.seq, e.conn, e.kind.c_str(), e.text.c_str());
        return false;
    }
};

} // namespace lobby_hosts
