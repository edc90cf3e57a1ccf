#pragma once
// The online play's test settings and seams, part of the program. The program reads the test
// settings from the environment at every lobby_connect and nat_router_start, so that a run of
// the whole program under test (a player's program started by a test, the online test mode)
// finds its STUN host, route target, gateway and router echoes on stand-ins of the machine; the
// online test mode reads its own switches through lobby_test_variable. No normal run sets any
// of them, and unset they change nothing. The lobby clock and the hooks below are the tests'
// seams: the program never sets them. The settings:
//   VEXA_ONLINE_TEST_STUN_HOST    the STUN host (port_settings.stun_host)
//   VEXA_ONLINE_TEST_TARGET       the route and echo target (port_settings.route_target)
//   VEXA_ONLINE_TEST_GATEWAY      "<gateway>,<local address>" in place of the adapter list, or
//                                 "none" for no adapter with a gateway
//   VEXA_ONLINE_TEST_NO_MULTICAST "1": the SSDP search goes to the gateway only
//   VEXA_ONLINE_TEST_ECHO         the router test's echoes in place of ICMP: comma-separated
//                                 "<ttl>=<answer>", the answer "-" for none, "a.b.c.d" for a
//                                 stop on the way, "a.b.c.d!" for the target itself; a ttl not
//                                 listed gets no answer
#include <stddef.h>
#include <stdint.h>

struct LobbyTestSettings {
    int32_t gateway_set; // the adapter list is not read
    int32_t no_adapter;  // ... and there is none with a gateway
    char gateway[48];
    char local_address[48];
    int32_t no_multicast;
    int32_t echo_set;
    char echo[256];
};
extern LobbyTestSettings lobby_test;

// Reads the settings above; variables not set leave the fields as they are.
void lobby_test_settings_read(void);
// 1 and the variable's value in out[0, size) when it is set (an empty value counts as set); 0
// and out empty when it is not, or when its value does not fit (then it is not taken).
int lobby_test_variable(const char* name, char* out, size_t size);

// The lobby client's one clock: lobby_clock_ms and lobby_sleep_ms go through it. Tests put in
// a clock whose sleeps pass at once and which they move forward, so that the long waits (two
// minutes of reconnection, the 10-minute upload window, the 5-minute STUN refresh, the
// 50-minute renewal) take no real time. Set it while no connection runs; null puts back the
// performance counter and Sleep.
struct LobbyClock {
    uint64_t (*now_ms)(void);
    void (*sleep_ms)(unsigned ms);
};
void lobby_set_clock(const LobbyClock* clock);
void lobby_sleep_ms(unsigned ms);

// White-box hooks; all null in a normal run.
struct LobbyTestHooks {
    // Each message lobby_send formatted, before it is queued (any thread).
    void (*sent)(const char* text, size_t length);
    // Each hello as it is about to connect (it holds the password or the session token).
    void (*hello)(const char* text);
    // Each buffer that held a secret, just after it was wiped and before it is freed or left:
    // the queue nodes, the formatting buffer, the pending hello, the unsealed account text.
    void (*wiped)(const void* bytes, size_t length, const char* what);
    // The firewall's elevated start in place of the system's: 0 and the process handle (may
    // be null) when it started, else the system error code.
    unsigned long (*elevate)(const wchar_t* file, const wchar_t* parameters, void* owner_window,
                             void** process);
    // While set, the send thread leaves the queue as it is (messages wait).
    int32_t hold_queue;
};
extern LobbyTestHooks lobby_test_hooks;

// The connection's threads (receive, UDP) still running, of any connection.
int lobby_threads_running(void);
// WinHTTP links of the connection still alive (each lives until its handles closed).
int lobby_links_alive(void);
// Passes of the UDP thread's loop so far (any connection).
uint32_t lobby_udp_passes(void);
// The calling thread's formatting buffer of lobby_send, and the pending hello.
const char* lobby_send_buffer_for_tests(void);
const char* lobby_pending_hello_for_tests(void);
// The router test's echoes sent so far (ICMP or scripted).
int nat_echoes_sent(void);
// Sets the connection state as if the lobby had brought it there (the frame loop's tests).
void lobby_set_connection_for_tests(uint32_t connection);
