#pragma once
// The port's menus: what the rest of the program asks of them.
#include <stdint.h>

enum { MENU_MONITORS_MAX = 8 };

struct MenuMonitorRect {
    int left, top, right, bottom;
};

// Fills up to n monitor rectangles (desktop coordinates), the primary (top-left at 0, 0)
// first, the others in the system's order; at most MENU_MONITORS_MAX are looked at. Returns
// the number of rectangles filled.
int menu_list_monitors(MenuMonitorRect* rects, int n);

// Moves the first rectangle whose top-left is (0, 0) to the front, keeping the others' order.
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

// The menu's action bits of the frame loop's menu step.
enum : uint32_t {
    MENU_ACT_DISPLAY = 0x2, // display settings changed
    MENU_ACT_QUIT = 0x4,
    MENU_ACT_RESET = 0x8,
    MENU_ACT_SAVE = 0x20, // save the selected slot
    MENU_ACT_LOAD = 0x40, // load the selected slot
    MENU_ACT_VOLUMES = 0x80,
    MENU_ACT_LANGUAGE = 0x100, // the language was switched
    MENU_ACT_CLOSED = 0x200,   // the menu closed itself
    MENU_ACT_LOBBY = 0x400,    // to the online lobby
    MENU_ACT_LEAVE_REPLAY = 0x800,
    MENU_ACT_TAKEOVER_1 = 0x1000,
    MENU_ACT_TAKEOVER_2 = 0x2000,
    MENU_ACT_BACK_TO_REPLAY = 0x4000,
};

// While the menu is open: the action bits of this pass.
uint32_t menu_input_step(void);
// Further action bits while the game's window is not in front (MENU_ACT_QUIT when a quit
// was asked there).
uint32_t menu_background_actions(void);
// Passes the menu still takes input for while the window is behind; not above 0: none.
int menu_background_countdown(void);
// 1 while the menu or the report card is shown, or while the menu's page fades out.
int menu_is_visible(void);
int menu_selected_slot(void);
void menu_relayout(void);
void report_card_step(int in_front);
void main_menu_build(void);
void main_menu_step(void);
void lobby_page_hold_2s(void);
// The menu's draw list for a window picture size (null: none); redrawn only on a change.
UiDrawList* menu_draw_frame(int width, int height);
// 1 when the open menu lets the game run beneath it.
int menu_game_runs_beneath(void);
void menu_note_slot_saved(int slot);
void menu_open_options(int at_sub_item);
void menu_open_patch_notes(void);
void menu_open_pause(void);
void menu_open_replay_pause(void);
void menu_opened_sound(void);
void menu_play_random_music(void);

// The player the open menu belongs to (0 player 1, 1 player 2): whoever opened it.
extern int32_t menu_player;

// Opens the report card with a picture of the window (0xAARRGGBB, width x height, taken over
// by the card: freed at once when the card is open already) and a short text of where the
// program stands.
void report_card_open(uint32_t* picture, int width, int height, const char* place);

// The file name of save-state slot (0 the quick slot, 1-8) in the states folder of the save
// folder: "<saves>\states\quick<extension>" or "<saves>\states\slot<n><extension>". Returns 1;
// 0 with an empty buffer for a slot outside 0-8 or a name that does not fit in size bytes.
int menu_state_slot_path(int slot, const char* extension, char* buffer, int size);

enum { MENU_PATCH_NOTES_MAX = 0x27FFF };

// Looks at a patch-notes text (NUL-terminated): 0 when it has no "## " heading or its first
// heading names version_seen; otherwise keeps the text from that heading up to the section
// headed with version_seen (or to its end), at most MENU_PATCH_NOTES_MAX bytes, and answers 1.
int menu_take_new_patch_notes(const char* text, const char* version_seen);
// The notes kept by the last answer of 1 ("" before).
const char* menu_new_patch_notes(void);

// ---- What the game flow asks of the menus (the game's fiber).

// The settings file's game options (difficulty, time limit, rounds, damage, speed, quick select
// and continue) put into the game's Settings; the caller applies them (flow_apply_settings).
void cfg_apply_game_options(void);
