#pragma once
// What the online tests set, and nothing a normal run touches.
//
// The online test settings come from the environment (read again by every lobby_connect and
// nat_router_start), so that a test run of the whole program sets them too:
//   VEXA_ONLINE_TEST_STUN_HOST    the STUN host (port_settings.stun_host)
//   VEXA_ONLINE_TEST_TARGET       the route and echo target (port_settings.route_target)
//   VEXA_ONLINE_TEST_GATEWAY      "<gateway>,<local address>" in place of the adapter list, or
//                                 "none" for no adapter with a gateway
//   VEXA_ONLINE_TEST_NO_MULTICAST "1": the SSDP search goes to the gateway only
//   VEXA_ONLINE_TEST_ECHO         the router test's echoes in place of ICMP: comma-separated
//                                 "<ttl>=<answer>", the answer "-" for none, "a.b.c.d" for a
//                                 stop on the way, "a.b.c.d!" for the target itself; a ttl not
//                                 listed gets no answer
// and, read once (the first reading, at start-up), the online test mode's switches; each is
// off while its variable is not set, and neither vexa.ini nor the command line sets them:
//   VEXA_ONLINE_TEST_SCREEN       a made-up lobby screen to show, 0-25
//   VEXA_ONLINE_TEST_ACCOUNT_PAGE a made-up account page to show, 0-9
//   VEXA_ONLINE_TEST_LONG_NAMES   "1": names shown are replaced by rows of W
//   VEXA_ONLINE_TEST_COMMANDS     the command file's path (at most 63 characters)
//   VEXA_ONLINE_TEST_LOG          "1": every message and card text shown is logged
//   VEXA_ONLINE_TEST_FORM         the form word ("session", "register", or any other: sign in)
//   VEXA_ONLINE_TEST_LOGIN, _PASSWORD, _NAME   the test account for the form
//   VEXA_ONLINE_TEST_ROLE         the automatic player's role, 1-5
//   VEXA_ONLINE_TEST_PLAYER       the automatic player's test name (its hello)
//   VEXA_ONLINE_TEST_PARTNER      the partner's display name
//   VEXA_ONLINE_TEST_FIRST_TO, _SELECT_TYPE, _TEAM_CHANGE   the test room's settings
//   VEXA_ONLINE_TEST_JOIN_DELAY   ms before role 4 joins (25000)
//   VEXA_ONLINE_TEST_READY_SETS   sets after which the automatic ready stops (1)
//   VEXA_ONLINE_TEST_NO_READY     "1": no automatic ready
//   VEXA_ONLINE_TEST_DELAY_TEST   "1": the input-delay card test
//   VEXA_ONLINE_TEST_PRESS_WAIT   ms a command file press waits (600)
//   VEXA_ONLINE_TEST_CONCEPT      the concept pictures' folder (at most 255 characters): the
//                                 program draws them there in place of its normal start, and ends
//   VEXA_ONLINE_TEST_CONCEPT_WIDTH, _HEIGHT   their size in pixels, 64-4096 (1920 x 1080)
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

// The online test mode's switches (above), all off by default. switches_read is set by the first
// reading. Main thread.
struct TestModeSwitches {
    int32_t switches_read;
    int32_t screen = -1;          // none
    int32_t account_variant = -1; // none
    int32_t long_names;
    char command_file[64];
    int32_t test_log;
    uint32_t press_wait_ms;
    char name[16]; // the test account's name: the automatic player's hello
    char form[16]; // the form word: fill and submit the form the page opens on ("" none)
    char login[16];
    char password[72];
    char display_name[16];
    int32_t role; // 0 off; 1 create and invite; 2 accept; 3 join; 4 join late; 5 connect only
    char partner[16];
    int32_t first_to, select_type, team_change;
    uint32_t join_delay_ms;
    int32_t ready_sets;
    int32_t no_ready;
    int32_t delay_test;
    char concept_folder[256]; // "" none
    int32_t concept_width, concept_height;
};
extern TestModeSwitches testmode_switches;
// 1 when any switch of the online test mode is on (after the first reading).
int testmode_on(void);

// Reads the settings above; variables not set leave the fields as they are. The online test
// mode's switches are read by the first call only (the start-up's); tests that change them call
// testmode_reread.
void lobby_test_settings_read(void);
void testmode_reread(void);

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
