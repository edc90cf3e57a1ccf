#pragma once
// The port's own features between the controls and the game: its buttons inside the two
// players' input words (pause, restart, the training shortcut, the dummy's directions), the
// blind test of the training speed, the takeover of a watched replay, the report card's
// opening and the loop's queries for the menus and the HUD. Main thread, inside a pass.
#include <stdint.h>

struct NetScoreInfo;

// The port's bits in the input words and the game buttons they are used with.
enum : uint32_t {
    PORT_PAUSE = 0x800,
    PORT_RESTART = 0x100000,
    PORT_SHORTCUT = 0x200000,
    PORT_DUMMY_DIRECTIONS = 0x7800000, // right stick up, down, left, right
    PORT_DUMMY_UP = 0x800000,
    PORT_DUMMY_DOWN = 0x1000000,
    PORT_DUMMY_LEFT = 0x2000000,
    PORT_DUMMY_RIGHT = 0x4000000,
    PORT_DUMMY_DRIVEN = 0x400000, // set in the dummy's word when the directions drive it
    PORT_BITS_OUT = 0xF84FFFFF,   // the word without restart, shortcut and dummy directions
    PORT_DIRECTIONS = 0xF0,       // up, down, left, right
    PORT_UP = 0x10,
    PORT_DOWN = 0x20,
    PORT_LEFT = 0x40,
    PORT_RIGHT = 0x80,
    PORT_LP = 0x400,
    PORT_MP = 0x200,
    PORT_LK = 0x4,
    PORT_MK = 0x2,
};

// app_port_buttons' action bits.
enum { PORT_ACT_MENU = 1, PORT_ACT_FREEZE = 2, PORT_ACT_TAKEOVER_AGAIN = 4 };

// Takes the port's bits out of both words (in and out) and answers the action bits; makes
// the player who opened the menu the menu's player and posts training requests.
int app_port_buttons(uint32_t words[2]);

// Puts the port buttons' memory (last words, shortcut flags, pause counts, masks) back to
// zero, as at the program's start.
void app_port_buttons_reset(void);

// The blind test of the training speed.
struct BlindTest {
    int32_t state;     // 0 off, 1 running, 2 the speed shown, 3 shown for more than 3 s
    int32_t rate_mhz;  // the rate drawn for it
    uint64_t shown_ms; // the system's tick count when the speed was shown
    int32_t request;   // raised by the training menu
};
extern BlindTest app_blind_test;

// The blind test's bookkeeping of a pass: a request begins it (menu closed), the menu or
// leaving offline training ends it, and the shown speed ages.
void app_blind_test_pass(int menu_open, int offline_training);
// The rate the clock runs at while a test runs, else 0.
int32_t app_blind_test_rate(void);

// Starts a takeover of the watched replay by player 1 (player 0) or 2 (player 1) when one is
// possible; logs why not when no snapshot of the game can be had.
void app_takeover_begin(int player);
// Starts a running takeover again from its first frame.
void app_takeover_restart(void);

// 1 when save states may be used now.
int app_states_allowed(void);
// 2 during a takeover; 1 when one is possible; else 0.
int app_takeover_state(void);
// The score panel's record for a watched replay: 1 filled, 0 left alone.
int app_replay_panel_info(NetScoreInfo* record);
// Opens the report card with a picture of the window (nothing when it is open already).
void app_open_report_card(void);
// Where the program stands, as the report card names it.
const char* app_report_place(void);

// Whether a fight runs in its phase 4 (the takeover's condition).
int app_fight_in_phase_4(void);
