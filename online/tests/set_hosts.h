#pragma once
// A set test host (online_set_host) run from a test or the benchmark: its folder, its process
// and what its log says. Include in one source file of a program.
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "online/tests/online_test_support.h"
#include "shell/tests/test_files.h"

namespace set_hosts {

struct Host {
    test_files::TempFolder folder{"set_host"};
    std::string name;
    std::string program = "online_set_host.exe"; // a path from other folders than the tests'
    PROCESS_INFORMATION process = {};
    int conn = 0, port = 0;

    ~Host() {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process.hProcess, 9);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
    bool start(const std::string& lobby_address, const std::string& options) {
        std::string command =
            "\"" + program + "\" \"" + folder.path + "\" " + name + " " + lobby_address + " " + options;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        return CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process);
    }
    bool wait(unsigned ms) const { return WaitForSingleObject(process.hProcess, ms) == WAIT_OBJECT_0; }
    std::string log() const {
        std::ifstream in(folder.path + "\\port.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int count(const std::string& text) const {
        const std::string l = log();
        int n = 0;
        for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1))
            n++;
        return n;
    }
    int read_port() {
        std::ifstream in(folder.path + "\\udp_port.txt");
        in >> port;
        return port;
    }
    // How many lines of the inputs trace begin with the letter.
    int trace_lines(char letter) const {
        std::ifstream in(folder.path + "\\online_inputs.txt");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.size() > 1 && line[0] == letter && line[1] == ' ';
        return n;
    }
    // The frame the set's frames were confirmed to as it closed (-1 none).
    int confirmed() const {
        std::istringstream in(log());
        int frame = -1;
        for (std::string line; std::getline(in, line);)
            sscanf(line.c_str(), "online: the set's frames confirmed to set frame %d", &frame);
        return frame;
    }
    // The frames the host ran (each set frame from 0 once, besides the frames run again), as it
    // ended its set (-1 when it never said).
    int played() const {
        std::istringstream in(log());
        int frames = -1;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("frames run)");
            const size_t comma = line.rfind(", ", at);
            if (line.rfind("host: done (", 0) == 0 && at != std::string::npos && comma != std::string::npos)
                frames = atoi(line.c_str() + comma + 2);
        }
        return frames;
    }
    // The value last logged for each set frame on lines "<head> <frame>: <value>".
    std::map<int, std::string> per_frame(const std::string& head) const {
        std::map<int, std::string> out;
        std::istringstream in(log());
        const std::string format = head + " %d: %23s";
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(head);
            int frame = 0;
            char value[24] = "";
            if (at != std::string::npos && sscanf(line.c_str() + at, format.c_str(), &frame, value) == 2)
                out[frame] = value;
        }
        return out;
    }
    // The checksum last logged for each set frame.
    std::map<int, std::string> checksums() const { return per_frame("online: checksum at set frame"); }
    // The state hash after each set frame's last run.
    std::map<int, std::string> state_hashes() const { return per_frame("host: state hash at set frame"); }
    // Each match summary's stretch total (ms) and refreshes at the guesses' limit, in order.
    std::vector<std::pair<double, int>> stretches() const {
        std::vector<std::pair<double, int>> out;
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);) {
            const size_t limit = line.find(" at the guesses' limit"),
                         longer = line.find("frames made longer to keep level: ");
            if (line.rfind("online: a match ended", 0) != 0 || limit == std::string::npos ||
                longer == std::string::npos)
                continue;
            size_t start = line.rfind(", ", limit);
            out.push_back({atof(line.c_str() + longer + 34), atoi(line.c_str() + start + 2)});
        }
        return out;
    }
    // The numbers of the last match summary: rollbacks, deepest, and refreshes at the guesses'
    // limit.
    bool summary(int* rollbacks, int* deepest, int* at_limit) const {
        std::istringstream in(log());
        bool found = false;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("; so far ");
            if (line.rfind("online: a match ended", 0) != 0 || at == std::string::npos) continue;
            int again = 0, meeting = 0;
            found =
                sscanf(
                    line.c_str() + at,
                    "; so far %d rollbacks (at most %d frames back), %d frames run again; refreshes with no "
                    "frame: %d meeting, %d at the guesses' limit",
                    rollbacks, deepest, &again, &meeting, at_limit) == 5;
        }
        return found;
    }
};

inline const char KEY[] = "7e3a91c0b2d4f6081a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7081";

// The lobby's "set" for a host: side, the other's name and port, then every field to the 20th.
inline std::string set_message(int side, const Host& other, int first_to) {
    char text[512];
    snprintf(text, sizeof text,
             "set\t17\t%d\t%s\t127.0.0.1\t%d\t%d\t%s\t1\t1\t-\t-\t0\t4242\t0\t0\t0\t0\t0\t-\t0", side,
             other.name.c_str(), other.port, first_to, KEY);
    return text;
}

// Finds a host's lobby connection: the one that reported the host's port ("address").
inline bool find_conn(const online_test::Lobby& lobby, Host& h, unsigned ms) {
    if (!online_test::wait_until([&] { return h.read_port() > 0; }, ms)) return false;
    return online_test::wait_until(
        [&] {
            for (const online_test::Event& e : lobby.events())
                if (e.kind == "message" && e.text.rfind("address\t", 0) == 0 &&
                    e.text.find("\t" + std::to_string(h.port) + "\t") != std::string::npos)
                    h.conn = e.conn;
            return h.conn != 0;
        },
        ms);
}

// Waits for two started hosts in the lobby, sends each its "set" (a side 1, b side 2) and waits
// for both to end: 1 when all went so.
inline bool pair(const online_test::Lobby& lobby, Host& a, Host& b, int first_to) {
    const bool found = find_conn(lobby, a, 20000) && find_conn(lobby, b, 10000);
    return found && lobby.control("/send?conn=" + std::to_string(a.conn), set_message(1, b, first_to)) &&
           lobby.control("/send?conn=" + std::to_string(b.conn), set_message(2, a, first_to)) &&
           a.wait(90000) && b.wait(30000);
}

// Starts both hosts and plays their set (pair).
inline bool play(const online_test::Lobby& lobby, Host& a, Host& b, const std::string& options_a,
                 const std::string& options_b, int first_to) {
    return a.start(lobby.address(), options_a) && b.start(lobby.address(), options_b) &&
           pair(lobby, a, b, first_to);
}

} // namespace set_hosts
