#pragma once
// The online test mode: made-up contents for every online page, the automatic player that
// drives a second copy of the program against the stand-in lobby, and the command file that
// presses keys, logs the page state and asks the frame loop for pictures. All of it is off
// unless the online test settings (online/lobby_test.h, read once at start-up) turn it on;
// without them no routine here changes anything or logs. Main thread.
#include <stdint.h>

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
// The automatic player of the test role (at most one step a second). The form word is the page
// opening's (lobby_page_open).
void testmode_auto_player(void);
// One step of the command file: the state line 600 ms after a press, else the next whole line.
void testmode_command_file(void);

// The command file's reading, apart from the file: takes the first whole line of text[0, n)
// into line (at most 63 characters, without its line break). Returns the bytes consumed (the
// line and its break), 0 when no whole line is there yet. A line longer than 63 characters is
// consumed up to its break with *skipped set, and line left empty.
size_t testmode_take_line(const char* text, size_t n, char line[64], int* skipped);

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
