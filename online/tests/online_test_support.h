#pragma once
// What the online tests share: each test's own folder, log and account file; the online test
// settings that keep everything on loopback; the stand-in servers (Unix programs started in
// the background, driven over their control ports); a clock whose sleeps pass at once.
#include <winsock2.h>
#include <windows.h>

#include <stdint.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/tests/test_files.h"

namespace online_test {

// Sets (value non-null) or removes an environment variable of this process.
void set_env(const char* name, const char* value);

// The online test settings every test starts from: no adapter with a gateway, no multicast,
// the route and echo target and the STUN host on this computer.
void loopback_settings(void);

// A test's own place: a fresh folder holding its port.log and its account file (the save
// folder); the lobby address, the stun host and the settings of the run start empty.
struct Place {
    test_files::TempFolder folder{"online"};
    Place();
    ~Place();
    // The log's text so far.
    std::string log() const;
    // How often text occurs in the log.
    int count(const std::string& text) const;
    // Waits at most ms for text to occur n times in the log.
    bool wait_for(const std::string& text, unsigned ms, int n = 1) const;
};

// The file's bytes unsealed for this user ("" when they cannot be).
std::string unseal_file(const std::string& path);
// The bytes as lower-case hexadecimal digits.
std::string hex(const std::string& bytes);

// Waits at most ms (real time) for done() to hold, looking every 5 ms.
bool wait_until(const std::function<bool()>& done, unsigned ms);

// The Unix folders of the tests' scripts and of the certificates made at build time.
std::string scripts_folder(void);
std::string tls_folder(void);

// A stand-in server: a Unix program started in the background that writes "pid N" and its
// ports ("<name> N" lines) to a ready file. Ended (by its process id) when the holder goes.
struct Server {
    int pid = 0;
    std::map<std::string, int> values;
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();
    // command: the Unix command line without its ready file, to which "--ready <file>" is added.
    bool start(const std::string& command, const test_files::TempFolder& folder, const char* tag);
    void stop();
    // Sends a signal ("STOP", "CONT", ...).
    bool signal(const char* name);
    int operator[](const std::string& key) const {
        auto found = values.find(key);
        return found == values.end() ? 0 : found->second;
    }
};

// One plain HTTP request to host:port: the status (-1 when nothing answered) and the body.
int http(const char* host, int port, const std::string& method, const std::string& path,
         const std::string& body, std::string* answer = nullptr);

// An event of the stand-in lobby's log.
struct Event {
    int seq = 0, conn = 0;
    std::string kind, text;
};

// The stand-in lobby (standin_lobby.py).
struct Lobby : Server {
    // Starts it plain on 127.0.0.1 (port 0: any), or over TLS on 127.0.0.2 with the test CA's
    // certificate; plain_host: plain on that host instead (another host than the usual one).
    bool start_lobby(const test_files::TempFolder& folder, bool tls = false, int port = 0,
                     const char* plain_host = nullptr);
    // "ws://127.0.0.1:<port>" or "wss://127.0.0.2:<port>".
    std::string address(bool tls = false) const;
    // A control request; 1 when it answered 200.
    bool control(const std::string& path, const std::string& body = "") const;
    std::vector<Event> events() const;
    // The texts of the messages it received, in order.
    std::vector<std::string> messages() const;
    // How many received messages are exactly text, or begin with prefix.
    int count_messages(const std::string& text) const;
    int count_prefix(const std::string& prefix) const;
    int count_events(const std::string& kind) const;
    bool wait_message(const std::string& text, unsigned ms, int n = 1) const;
    bool wait_prefix(const std::string& prefix, unsigned ms, int n = 1) const;
    // Adds an account.
    bool account(const std::string& login, const std::string& password, const std::string& name) const;
};

// Points the run at the lobby and signs in (keep as given); 1 once in the lobby.
bool sign_in(const Lobby& lobby, const char* login, const char* password, int keep, bool tls = false);

// The lobby clock of the tests: it stands still but for what the test advances and what the
// lobby client's own sleeps take, which pass at once (yielding a millisecond of real time).
struct TestClock {
    TestClock();
    ~TestClock();
    static uint64_t now(void);
    static void advance(uint64_t ms);
};

// Waits until the UDP thread has made n more passes (at most ms).
bool udp_passes(uint32_t n, unsigned ms = 3000);

// A UDP socket of the test, bound to host:port (port 0: any).
struct UdpSocket {
    SOCKET s = INVALID_SOCKET;
    explicit UdpSocket(const char* host = "127.0.0.1", int port = 0);
    ~UdpSocket();
    int port() const;
    bool send_to(const char* host, int port, const void* bytes, int length) const;
};

} // namespace online_test
