#pragma once
// The port's menus: what the rest of the program asks of them.
#include <stdint.h>

#include "base/monitors.h"

// Fills up to n monitor rectangles (desktop coordinates), the primary (top-left at 0, 0)
// first (menu_put_primary_first); at most MENU_MONITORS_MAX are looked at. Returns the number
// of rectangles filled. The window's choice of monitor reads the same list. The system is
// asked again at most once a second.
int menu_list_monitors(MenuMonitorRect* rects, int n);

// Swaps each later rectangle whose top-left is (0, 0) with the first, in order.
void menu_put_primary_first(MenuMonitorRect* rects, int count);

// The menu's and the report card's answers to the window's keys and characters, and their
// open states (main thread). Each *_key / *_char answers 1 when it took the key.
int menu_is_open(void);
int menu_field_active(void);
int menu_field_key(int key);
int report_card_is_open(void);
int report_card_key(int key);
int report_card_char(int character);

// ---- What the frame loop and start-up ask of the menus (main thread).

struct UiDrawList;

// The result bits of menu_update, OR-ed; 0 when nothing happened.
enum : uint32_t {
    MENU_RESULT_CLOSED = 0x1,         // the menu closed (a close, a state load, the option-screen wait)
    MENU_RESULT_DISPLAY = 0x2,        // re-apply the window, monitor and vsync
    MENU_RESULT_QUIT = 0x4,           // quit confirmed, or the updater started
    MENU_RESULT_TO_TITLE = 0x8,       // reset the game (in an online set, leave it)
    MENU_RESULT_SAVE_STATE = 0x20,    // save to the chosen slot
    MENU_RESULT_LOAD_STATE = 0x40,    // load the chosen slot
    MENU_RESULT_SOUND = 0x80,         // a volume or the mono switch changed
    MENU_RESULT_LANGUAGE = 0x100,     // the language changed
    MENU_RESULT_FADED = 0x200,        // the leaving fade ended and the menu closed
    MENU_RESULT_MAIN_MENU = 0x400,    // back to the port's lobby from training
    MENU_RESULT_REPLAY_LIST = 0x800,  // back to the REPLAYS list
    MENU_RESULT_TAKEOVER_P1 = 0x1000, // take the watched replay over as player 1
    MENU_RESULT_TAKEOVER_P2 = 0x2000, // ... as player 2
    MENU_RESULT_BACK_TO_REPLAY = 0x4000,
};

// Once a frame while the menu is open and the window is in front: reads the keyboard and the
// pads, runs the menu's timed states and hands new presses to the page. The result bits.
uint32_t menu_update(void);
// The held menu buttons of the keyboard and the pads as the replay viewer's flags: pause 0x1
// (A, Enter), leave 0x2 (B, Backspace), overlays 0x4 (Y, F), step back 0x8 and forward 0x10
// (left, right), slower 0x20 and faster 0x40 (LB, RB; Q, E), previous round 0x80 and next
// round 0x100 (the triggers; A, D), the jump modifier 0x400 (X, R), and 0x200 when the prompts
// changed between keys and pads. Once a pass while a replay is watched.
uint32_t menu_viewer_buttons(void);
// The menu's step while the game's window is not in front: MENU_RESULT_QUIT once the updater
// was started, else 0 (the online pages' per-frame step runs while they are open).
int menu_inactive_step(void);
// Frames the menu still takes input for while the window is behind: always 0 (the menu takes
// input only in front).
int menu_background_countdown(void);
// 1 while the menu or the report card is shown, or while the menu's closing fade runs.
int menu_needs_drawing(void);
// 1 while the open menu owns the screen: the game's option screen, the online or REPLAYS
// pages, PATCH NOTES or an online set run beneath it, so the game's frames go on.
int menu_owns_screen(void);
// The save-state slot chosen on the page (0 the quick slot, 1-8).
int menu_state_slot(void);
// Rebuilds the open menu's items and redraws it (after the window was resized by hand).
void menu_rebuild(void);
// The report card's step once a frame (read_input: the window is in front and the card may
// read the keys and pads): its thumbnail, the send's result, the close timer and its buttons.
void report_card_frame(int read_input);
// Holds back the room's Ready for 2000 ms from now (a set has just returned the player to the
// room).
void lobby_page_hold_ready(void);
// The menu's draw list for a window of width x height pixels (null: nothing to show); drawn
// again only when something shown changed.
UiDrawList* menu_draw_frame(int width, int height);
// Writes the slot's ".txt" side file (the date, the game's mode and fighters) from the game now:
// right after a successful save. A write that fails leaves the side file as it was.
void menu_state_write_note(int slot);
// The openers: the pause menu over a game, over a watched replay, OPTIONS over the game's
// option screen (from_rankings: on Arcade Ranking, the game coming back from its rankings),
// PATCH NOTES.
void menu_open_pause(void);
void menu_open_replay_pause(void);
void menu_open_options(int from_rankings);
void menu_open_patch_notes(void);
// Plays the opening sound once, on the frame the loop first sees the menu open.
void menu_play_opening_sound(void);
// The path of the replay chosen on the REPLAYS page, once (then null).
const char* menu_take_chosen_replay(void);
// The menus' start: installs the drawing of the menu ahead of its opening.
void menu_connect(void);

// Told the name of each of the frame loop's menu calls as it begins (menu_update,
// menu_draw_frame, menu_rebuild, the openers, menu_play_opening_sound), for the loop's tests;
// null (the program): nothing is told.
extern void (*menu_loop_trace)(const char* call);

// The player the open menu belongs to (0 player 1, 1 player 2): whoever opened it.
extern int32_t menu_player;

// Opens the report card with a picture of the window (0xAARRGGBB, width x height, taken over
// by the card: freed at once when the card is open already) and a short text of where the
// program stands.
void report_card_open(uint32_t* picture, int width, int height, const char* place);

// The file name of save-state slot (0 the quick slot, 1-8) in the states folder of the save
// folder: "<saves>\states\quick<extension>" or "<saves>\states\slot<n><extension>". Returns 1;
// 0 with an empty buffer for a slot outside 0-8 or a name that does not fit in size bytes.
int menu_state_path(int slot, const char* extension, char* buffer, int size);
// The fighter's name (0-47) from the game's name table, trailing spaces removed; "?" for any
// other number. out holds 17 bytes.
void menu_fighter_name(int fighter, char* out);

enum { MENU_PATCH_NOTES_MAX = 0x27FFF };

// Looks at a patch-notes text (NUL-terminated): 0 when it has no "## " heading or its first
// heading names version_seen; otherwise keeps the sections newer than version_seen (the newest
// alone when version_seen is empty or names no section), at most MENU_PATCH_NOTES_MAX bytes,
// and answers 1. A heading names a version when the version follows "## " and is followed by
// the line's end or a space.
int menu_notes_select(const char* text, const char* version_seen);
// The notes kept by the last answer of 1 ("" before).
const char* menu_new_patch_notes(void);

// ---- What the game flow asks of the menus (the game's fiber).

// The settings file's game options ([game_options], one byte a GAME OPTIONS row) put into the
// game's Settings record, each byte within its row's range; a byte never set (0xFF) leaves the
// game's own value. At the game's power-on; the caller applies them (flow_apply_settings).
void menu_game_options_apply(void);
