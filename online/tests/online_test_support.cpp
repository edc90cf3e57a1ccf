// What the online tests share.
#include "online/tests/online_test_support.h"

#include <gtest/gtest.h>

#include <ws2tcpip.h>
#include <dpapi.h>

#include <stdio.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "base/cfg.h"
#include "base/log.h"

namespace online_test {

// Gives the online tests a private place to run in and the servers, clocks and sockets to run
// against. A Place points the settings, the log and the network at a temporary folder and at
// loopback. A Server runs a command in the background and learns its ports and pid from a ready
// file, and a Lobby asks its server over HTTP what it has received. The waits poll in real time
// through wait_until, even while a TestClock drives the lobby client. A null value removes the
// variable from the environment.
void set_env(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
}

// Sets every variable anew, and removes the echo one, so that nothing from an earlier test or the
// surrounding shell remains. lobby_test_settings_read must come last, since it picks up what was
// set here.
void loopback_settings(void) {
    set_env("VEXA_ONLINE_TEST_GATEWAY", "none");
    set_env("VEXA_ONLINE_TEST_NO_MULTICAST", "1");
    set_env("VEXA_ONLINE_TEST_TARGET", "127.0.0.1");
    set_env("VEXA_ONLINE_TEST_STUN_HOST", "127.0.0.1");
    set_env("VEXA_ONLINE_TEST_ECHO", nullptr);
    lobby_test_settings_read();
}

Place::Place() {
    // Winsock is started once for the process and kept up, however many Places come and go.
    static bool winsock;
    if (!winsock) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        winsock = true;
    }
    // The log is reset before it is opened, so that this Place's lines go to its own folder. The
    // settings are globals, and are overwritten here so that none carries over from the test
    // before.
    log_reset_for_tests();
    log_open((folder / "port.log").c_str());
    snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", folder.path.c_str());
    snprintf(port_settings.logs_folder, sizeof port_settings.logs_folder, "%s", folder.path.c_str());
    port_settings.lobby_address[0] = 0;
    port_settings.stun_host[0] = 0;
    port_settings.route_target[0] = 0;
    port_settings.online_delay = -1;
    loopback_settings();
}

// The order matters: the lobby is disconnected first so that its last lines reach the log, and the
// log is printed before it is reset. The router worker gets up to five seconds to end while the
// log is still there. The folder, a member, is destroyed only after this body.
Place::~Place() {
    lobby_disconnect();
    if (testing::Test::HasFailure() || getenv("ONLINE_TEST_SHOW_LOG"))
        fprintf(stderr, "---- the test's log:\n%s----\n", log().c_str());
    nat_router_worker_ended(5000);
    log_reset_for_tests();
}

std::string Place::log() const {
    // Without the flush, lines still buffered would be missing from the file. Carriage returns are
    // taken out so that tests can compare with plain line ends.
    log_flush();
    return test_files::without_cr(test_files::read(folder / "port.log"));
}

int Place::count(const std::string& text) const {
    const std::string all = log();
    int n = 0;
    // The search goes on one character after each match, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        n++;
    return n;
}

// Reads the whole log again on each try, and is content with n or more matches.
bool Place::wait_for(const std::string& text, unsigned ms, int n) const {
    return wait_until([&] { return count(text) >= n; }, ms);
}

// Undoes Windows data protection, which works for the same user account. An empty result stands
// for a failure as well as for an empty text.
std::string unseal_file(const std::string& path) {
    const std::string sealed = test_files::read(path);
    DATA_BLOB in = {DWORD(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))},
              out = {};
    // Forbidding the dialog makes the call fail where it would otherwise wait for a user. The
    // output buffer is allocated by the system and must go back through LocalFree.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return "";
    std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return text;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[3];
    // Unsigned, because a plain char of 0xff would widen to a negative int and print as ffffffff,
    // cut to fit the buffer.
    for (unsigned char c : bytes) {
        snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// The condition is tested before the time, so it is tried at least once even with 0 ms. The time
// is the system's and not the test clock's, which may be standing still.
bool wait_until(const std::function<bool()>& done, unsigned ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(5);
    }
}

std::string scripts_folder(void) {
    return ONLINE_TESTS_SCRIPTS;
}

std::string tls_folder(void) {
    return ONLINE_TESTS_TLS;
}

Server::~Server() {
    stop();
}

// Returns true only once the server has written its ready file and a pid was read from it. The
// file's lines of a name and a number fill values, from which the ports are later looked up.
bool Server::start(const std::string& command, const test_files::TempFolder& folder, const char* tag) {
    // Numbers the servers of the whole process, so that a second one in the same folder does not
    // find the first one's ready file and seem started.
    static int started;
    const std::string name = std::string(tag) + "-" + std::to_string(++started);
    const std::string ready = folder / (name + ".ready");
    const std::string out = folder / (name + ".out");
    // The subshell puts the server in the background, so run_unix returns at once. Its output goes
    // to a file that is shown if it does not become ready within 15 seconds.
    const std::string line = "( " + command + " --ready '" + test_files::unix_path(ready) + "' > '" +
                             test_files::unix_path(out) + "' 2>&1 & )";
    if (test_files::run_unix(line, folder.path) != 0) return false;
    if (!wait_until([&] { return test_files::exists(ready); }, 15000)) {
        fprintf(stderr, "%s did not start: %s\n", tag, test_files::read(out).c_str());
        return false;
    }
    for (const std::string& l : test_files::lines(test_files::read(ready))) {
        char key[32];
        int value = 0;
        // The width of 31 leaves room for the closing null in key. Lines without a number after
        // the name are skipped.
        if (sscanf(l.c_str(), "%31s %d", key, &value) == 2) values[key] = value;
    }
    pid = (*this)["pid"];
    return pid > 0;
}

bool Server::signal(const char* name) {
    if (pid <= 0) return false;
    test_files::TempFolder place("signal");
    char command[64];
    snprintf(command, sizeof command, "kill -%s %d", name, pid);
    return test_files::run_unix(command, place.path, 10000) == 0;
}

// Clearing the pid makes a second call do nothing, as when the destructor follows a stop made by
// the test. CONT goes first, so a server that was halted is let run again before KILL.
void Server::stop() {
    if (pid <= 0) return;
    signal("CONT");
    signal("KILL");
    pid = 0;
}

// Returns the status, or -1 when the socket, the connection or the status line fails. The answer
// is written only when a status was read.
int http(const char* host, int port, const std::string& method, const std::string& path,
         const std::string& body, std::string* answer) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return -1;
    DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host, &to.sin_addr);
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        closesocket(s);
        return -1;
    }
    char head[512];
    snprintf(head, sizeof head,
             "%s %s HTTP/1.0\r\nHost: %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", method.c_str(),
             path.c_str(), host, body.size());
    std::string request = head + body;
    send(s, request.data(), int(request.size()), 0);
    std::string got;
    char buffer[4096];
    int n;
    // The request asks for the connection to be closed, so the end of the answer is the end of the
    // stream. A silence of ten seconds also ends the loop, and what has come by then is read.
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
        got.append(buffer, size_t(n));
    closesocket(s);
    int status = -1;
    // From "HTTP/1.0 200 OK" this skips the version and reads 200.
    if (sscanf(got.c_str(), "HTTP/%*s %d", &status) != 1) return -1;
    const size_t split = got.find("\r\n\r\n");
    if (answer) *answer = split == std::string::npos ? std::string() : got.substr(split + 4);
    return status;
}

// A plain_host takes precedence over tls in the command. Without either, the server chooses its
// own host. The TLS host must stay the one address() gives for tls.
bool Lobby::start_lobby(const test_files::TempFolder& folder, bool tls, int port, const char* plain_host) {
    std::string command =
        "/usr/bin/python3 -B '" + scripts_folder() + "/standin_lobby.py' --port " + std::to_string(port);
    if (plain_host)
        command += std::string(" --host ") + plain_host;
    else if (tls)
        command += " --host 127.0.0.2 --cert '" + tls_folder() + "/server.pem' --key '" + tls_folder() +
                   "/server.key'";
    return start(command, folder, tls ? "lobby-tls" : "lobby");
}

std::string Lobby::address(bool tls) const {
    return (tls ? "wss://127.0.0.2:" : "ws://127.0.0.1:") + std::to_string((*this)["lobby"]);
}

bool Lobby::control(const std::string& path, const std::string& body) const {
    return http("127.0.0.1", (*this)["control"], "POST", path, body) == 200;
}

// Turns the escapes of the log back into characters, since the log keeps one event to a line. A
// backslash before any other character gives that character, so a doubled one becomes single, and
// one at the very end is kept.
static std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Fetches the server's whole log on each call. It returns an empty list if the request fails, so a
// count of 0 may also mean the server did not answer.
std::vector<Event> Lobby::events() const {
    std::vector<Event> out;
    std::string text;
    if (http("127.0.0.1", (*this)["control"], "GET", "/log", "", &text) != 200) return out;
    for (const std::string& line : test_files::lines(text)) {
        Event e;
        char kind[32];
        int used = 0;
        // A line is a sequence number, a connection, a kind and the text. For "7 2 message hi",
        // used becomes 12, where the text starts. %n is not counted in the result, so 3 is a full
        // match, and used stays 0 if it was not reached.
        if (sscanf(line.c_str(), "%d %d %31s %n", &e.seq, &e.conn, kind, &used) < 3) continue;
        e.kind = kind;
        e.text = used > 0 && size_t(used) <= line.size() ? unescape(line.substr(size_t(used))) : "";
        out.push_back(e);
    }
    return out;
}

std::vector<std::string> Lobby::messages() const {
    std::vector<std::string> out;
    for (const Event& e : events())
        if (e.kind == "message") out.push_back(e.text);
    return out;
}

int Lobby::count_messages(const std::string& text) const {
    int n = 0;
    for (const std::string& m : messages())
        n += m == text;
    return n;
}

// A message shorter than the prefix compares as different and is not counted.
int Lobby::count_prefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& m : messages())
        n += m.compare(0, prefix.size(), prefix) == 0;
    return n;
}

int Lobby::count_events(const std::string& kind) const {
    int n = 0;
    for (const Event& e : events())
        n += e.kind == kind;
    return n;
}

// Each try is a request to the server, so the wait can run past ms by the time the last one takes.
bool Lobby::wait_message(const std::string& text, unsigned ms, int n) const {
    return wait_until([&] { return count_messages(text) >= n; }, ms);
}

bool Lobby::wait_prefix(const std::string& prefix, unsigned ms, int n) const {
    return wait_until([&] { return count_prefix(prefix) >= n; }, ms);
}

// The values go into the query as they are, so they must not hold spaces, "&" or other characters
// with a meaning there.
bool Lobby::account(const std::string& login, const std::string& password, const std::string& name) const {
    return control("/account?login=" + login + "&password=" + password + "&name=" + name);
}

// The address has to be in the settings before the sign-in begins, as the call itself is not given
// one. Returns false at once if the sign-in is not accepted, and otherwise waits up to ten seconds
// for state 2.
bool sign_in(const Lobby& lobby, const char* login, const char* password, int keep, bool tls) {
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s",
             lobby.address(tls).c_str());
    if (!lobby_hello_signin(login, password, keep)) return false;
    return wait_until([] { return lobby_connection_state() == 2; }, 10000);
}

// ---- the clock

static uint64_t clock_now;

static uint64_t test_now(void) {
    // Atomic because the clock may be read on one thread while another moves it. Relaxed order is
    // enough, since the number guards no other data.
    return __atomic_load_n(&clock_now, __ATOMIC_RELAXED);
}

// Moves the clock by the full time but really sleeps 1 ms, so a wait of 5,000 ms passes almost at
// once and still lets other threads run.
static void test_sleep(unsigned ms) {
    __atomic_add_fetch(&clock_now, ms, __ATOMIC_RELAXED);
    Sleep(1);
}

static const LobbyClock TEST_CLOCK = {test_now, test_sleep};

TestClock::TestClock() {
    clock_now = 1000000; // well away from 0, which stands for "never"
    lobby_set_clock(&TEST_CLOCK);
}

TestClock::~TestClock() {
    // The client is disconnected while it still has the test clock, so its times do not jump to
    // another clock in the middle of its work.
    lobby_disconnect();
    lobby_set_clock(nullptr);
}

uint64_t TestClock::now(void) {
    return test_now();
}

// Jumps at once without sleeping. What is due by then happens only when the client next looks at
// the clock, so a test has to wait for it.
void TestClock::advance(uint64_t ms) {
    __atomic_add_fetch(&clock_now, ms, __ATOMIC_RELAXED);
}

bool udp_passes(uint32_t n, unsigned ms) {
    const uint32_t from = lobby_udp_passes();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFE to 1 is 3
    // passes.
    return wait_until([&] { return lobby_udp_passes() - from >= n; }, ms);
}

// ---- UDP

UdpSocket::UdpSocket(const char* host, int port) {
    s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host, &at.sin_addr);
    // With port 0 the system picks a free one, which port() then reports.
    bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at);
}

UdpSocket::~UdpSocket() {
    if (s != INVALID_SOCKET) closesocket(s);
}

int UdpSocket::port() const {
    sockaddr_in at = {};
    int length = sizeof at;
    // Asks the socket itself, so the answer is the port really bound and not the one asked for.
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &length);
    return ntohs(at.sin_port);
}

// True means the system took the whole datagram for sending, not that it arrived.
bool UdpSocket::send_to(const char* host, int port, const void* bytes, int length) const {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host, &to.sin_addr);
    return sendto(s, static_cast<const char*>(bytes), length, 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == length;
}

} // namespace online_test
