#pragma once
// The online test mode: made-up contents for every online page, the automatic player that
// drives a second copy of the program against the stand-in lobby, and the command file that
// presses keys, logs the page state and asks the frame loop for pictures. All of it is off
// unless its switches (below, read once at start-up) turn it on; without them no routine here
// changes anything or logs. The lobby pages reach it only through lobby_testmode_hooks
// (lobby_pages/lobby_testmode_hooks.h), which testmode_connect sets. Main thread.
//
// The switches come from the environment; each is off while its variable is not set, and
// neither vexa.ini nor the command line sets them:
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

// The switches above, all off by default. switches_read is set by the first reading.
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
// Reads the switches, by the first call only (the start-up's); tests that change them call
// testmode_reread, which reads them again.
void testmode_switches_read(void);
void testmode_reread(void);
// 1 when any switch is on (after the first reading).
int testmode_on(void);
// The automatic player's test name while a test role is set (the hello the online pages send
// as they open), else null.
const char* testmode_player_name(void);

// Fills the account pages' made-up contents of variant 0-9 and opens the menu on them (no
// fade, no focus unless the variant names one). Another variant does nothing.
void testmode_account_page(int variant);
// Fills the lobby pages' made-up contents of screen 0-25 and opens the menu on them (no fade).
// With the long-name test on, every name passes through the placeholder names.
void testmode_lobby_screen(int screen);
// Shows the screen or the account variant the settings ask for, once; the frame loop calls it
// every pass once the game has started. 1 when it showed one now.
int testmode_show_asked(void);

// The lobby page update's per-frame calls, while the online pages are shown. Both send lobby
// messages only to a stand-in lobby on this computer (lobby_is_local), never to the built-in
// address.
// The automatic player of the test role (at most one step a second).
void testmode_auto_player(void);
// One step of the command file: the state line 600 ms after a press, else the next whole line.
void testmode_command_file(void);

// The command file's reading, apart from the file: takes the first whole line of text[0, n)
// into line (at most 63 characters, without its line break). Returns the bytes consumed (the
// line and its break), 0 when no whole line is there yet. A line longer than 63 characters is
// consumed up to its break with *skipped set, and line left empty.
size_t testmode_take_line(const char* text, size_t n, char line[64], int* skipped);

// The form word, as the online pages open (lobby_page_open): on a form (LOBBY_PAGE_SIGN_IN to
// LOBBY_PAGE_FORGOT_PASSWORD), logs it and, unless the word is "session", fills the form from the test
// account and submits it (as creating an account for "register", else as signing in); the word is then
// forgotten.
void testmode_form(void);

// ---- The concept pictures.

struct LobbyState;
struct UiDrawList;

enum { TESTMODE_CONCEPT_PICTURES = 35, TESTMODE_CONCEPT_PEOPLE = 152, TESTMODE_CONCEPT_ROOMS = 20 };

// The concept pictures' made-up lobby: the own row, then 152 people (person i at latency
// 12 + (53 i mod 180) ms, statuses repeating free, free, room, free, room, room, dnd, free,
// room, room; those in a room spread over the rooms in turn), 20 rooms (room i of game type
// i mod 3, first-to 1, 2, 3, 5, 7, 10 in turn, size 2 + i mod 7, latency limit 100, 50, 0 in
// turn, hosted by the first person in it), 12 friends, the player's rank and a leaderboard.
void testmode_concept_lobby(LobbyState* out);
// Draws the 35 concept pictures of the online pages (the lobby's tabs, the room with and
// without its settings, the cards, the forms, connecting and the notices) from the made-up
// lobby, each into one draw list of width x height pixels, and hands each to capture with its
// path "<folder>\lobby_concept_<n>.raw", n from 1 to 35 (capture answers 1 when it wrote the
// file). translate is the pages' translation (null: English as written). The pages are drawn
// on a clock of their own, so every animation has come to rest; the lobby logic's records and
// the menu are left on the online page. Answers the pictures written. Only for the concept
// switch: the program ends after it.
int testmode_concept_pictures(const char* folder, int width, int height,
                              const char* (*translate)(const char* english),
                              int (*capture)(UiDrawList* list, const char* path));

// The test mode's own state, for tests: the kept read offset, the press's tick (0 none), the
// first call's mark. testmode_reset_for_tests clears it and the name memory.
struct TestModeState {
    uint64_t offset;
    uint64_t press_at;
    int32_t started;
    uint64_t last_auto_step;
    uint64_t join_seen_at; // role 4: when the partner's room was first seen
    int32_t delay_test_step;
    uint64_t delay_test_at;
    int32_t shown;
    int32_t skipping;    // inside a line too long to take, up to its break
    uint32_t last_press; // the menu buttons of the last press handed to the page
};
extern TestModeState testmode_state;
void testmode_reset_for_tests(void);
