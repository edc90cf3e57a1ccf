#pragma once
// The port menu's one state record and its page and item model, shared by the menus' own
// modules (the model and openers, the input, the item actions and the drawing) and their
// tests. Everything here is main-thread only: the frame loop opens, drives and draws the menu
// from one thread, without locks.
#include <stdint.h>

// The menu's pages (MenuState.page). Page 13 is a number no opener uses: it has no items and
// no drawing.
enum MenuPage : int32_t {
    MENU_PAGE_SETTINGS = 0,
    MENU_PAGE_DISPLAY = 1,
    MENU_PAGE_INPUT = 2,
    MENU_PAGE_OPTIONS = 3,
    MENU_PAGE_DUMMY_SETTINGS = 4,
    MENU_PAGE_PLAYER_SETTINGS = 5,
    MENU_PAGE_TRAINING_OPTIONS = 6,
    MENU_PAGE_CONFIRM = 7,
    MENU_PAGE_COMMAND_LIST = 8,
    MENU_PAGE_SAVE_STATES = 9,
    MENU_PAGE_STATE_SLOTS = 10,
    MENU_PAGE_SOUND = 11,
    MENU_PAGE_GAME_OPTIONS = 12,
    MENU_PAGE_UNUSED = 13,
    MENU_PAGE_ONLINE = 14,
    MENU_PAGE_REPLAYS = 15,
    MENU_PAGE_REPLAY_OVERLAYS = 16,
    MENU_PAGE_REVERSALS = 17,
    MENU_PAGE_CHOOSE_A_MOVE = 18,
    MENU_PAGE_DELAY_SETTINGS = 19,
    MENU_PAGE_COUNTER_SKILL = 20,
    MENU_PAGE_HELP = 21,
    MENU_PAGE_ANALOG_DEADZONES = 22,
    MENU_PAGE_PATCH_NOTES = 23,
    MENU_PAGES = 24,
};

// The item kinds (MenuItem.kind): what a row does.
enum MenuItemKind : int32_t {
    MENU_ITEM_CLOSE = 0,
    MENU_ITEM_CLOSE_WITH_FLAG = 1,
    MENU_ITEM_DUMMY_SETTINGS = 2,
    MENU_ITEM_PLAYER_SETTINGS = 3,
    MENU_ITEM_TRAINING_OPTIONS = 4,
    MENU_ITEM_CHARACTER_SELECT = 5,
    MENU_ITEM_STOP_SEARCHING = 6,
    MENU_ITEM_RETURN_TO_ROOM = 7,
    MENU_ITEM_OPTIONS = 8,
    MENU_ITEM_QUIT_GAME = 9,
    MENU_ITEM_INPUT = 10,
    MENU_ITEM_DISPLAY = 11,
    MENU_ITEM_LANGUAGE = 12,
    MENU_ITEM_MONITOR = 13,
    MENU_ITEM_MODE = 14,
    MENU_ITEM_WINDOW_SIZE = 15,
    MENU_ITEM_VSYNC = 17,
    MENU_ITEM_RANK_PANEL = 18,
    MENU_ITEM_FPS_COUNTER = 19,
    MENU_ITEM_WALLPAPER = 20,
    MENU_ITEM_BINDING = 21,
    MENU_ITEM_TRAINING_ROW = 23,
    MENU_ITEM_DEFAULT_SETTINGS = 24,
    MENU_ITEM_SHOW_DATA = 25,
    MENU_ITEM_SHOW_INPUTS = 26,
    MENU_ITEM_SHOW_FRAME_DATA = 27,
    MENU_ITEM_SHOW_HITBOXES = 28,
    MENU_ITEM_YES = 29,
    MENU_ITEM_NO = 30,
    MENU_ITEM_COMMAND_LIST = 31,
    MENU_ITEM_SAVE_STATES = 32,
    MENU_ITEM_STATE_SLOT = 33,
    MENU_ITEM_SAVE = 34,
    MENU_ITEM_LOAD = 35,
    MENU_ITEM_MUSIC_VOLUME = 36,
    MENU_ITEM_SFX_VOLUME = 37,
    MENU_ITEM_OUTPUT = 38,
    MENU_ITEM_SOUND = 39,
    MENU_ITEM_GAME_OPTIONS = 40,
    MENU_ITEM_GAME_OPTION = 41,
    MENU_ITEM_ARCADE_RANKING = 42,
    MENU_ITEM_PAUSE_MENU_SFX = 43,
    MENU_ITEM_INPUT_DELAY = 44,
    MENU_ITEM_LOGIC_SPEED = 45,
    MENU_ITEM_PRELOAD = 46,
    MENU_ITEM_CRT_FILTERS = 47,
    MENU_ITEM_CHECK_FOR_UPDATES = 48,
    MENU_ITEM_CANCEL_COLORS = 49,
    MENU_ITEM_REPLAY_OVERLAYS = 50,
    MENU_ITEM_REVERSALS = 51,
    MENU_ITEM_REVERSAL_SLOT = 52,
    MENU_ITEM_MOVE = 53,
    MENU_ITEM_REVERSAL_DELAY = 54,
    MENU_ITEM_REVERSAL_COUNT = 55,
    MENU_ITEM_SKILL = 56,
    MENU_ITEM_COUNTER_COUNT = 57,
    MENU_ITEM_COUNTER_DELAY = 58,
    MENU_ITEM_ANALOG_DEADZONES = 59,
    MENU_ITEM_DEADZONE = 60,
    MENU_ITEM_ONLINE_CHAT = 61,
    MENU_ITEM_LOBBY_FROM_TRAINING = 62,
    MENU_ITEM_RETURN_TO_TITLE = 63,
    MENU_ITEM_RETURN_TO_REPLAYS = 64,
    MENU_ITEM_TAKEOVER = 65,
    MENU_ITEM_BACK_TO_REPLAY = 66,
    MENU_ITEM_BUTTON_PROMPTS = 67,
    MENU_ITEM_KINDS = 68,
};

// The confirmation card's sub-states (MenuState.confirm_state); 9 is no card.
enum MenuConfirmState : int32_t {
    MENU_CONFIRM_QUIT = 0,
    MENU_CONFIRM_TITLE = 1,
    MENU_CONFIRM_CLEAR_RANKINGS = 2,
    MENU_CONFIRM_RETURN_TO_ROOM = 3,
    MENU_CONFIRM_SAVE_SLOT = 4,
    MENU_CONFIRM_UPDATE_FOUND = 5,
    MENU_CONFIRM_NO_UPDATES = 6,
    MENU_CONFIRM_UNREACHABLE = 7,
    MENU_CONFIRM_UPDATE_FAILED = 8,
    MENU_CONFIRM_RESTORE_DEFAULTS = 10,
    MENU_CONFIRM_STATES = 11,
};

enum : int32_t {
    MENU_ITEM_LIMIT = 32,
    MENU_LABEL_SIZE = 96,  // at most 95 bytes copied
    MENU_VALUE_SIZE = 128, // at most 127 bytes copied
    MENU_LEAVE_FADE_STEP = 13,
    MENU_GHOSTS = 4,
    MENU_STATE_SLOTS = 9,
    MENU_SLOT_HELP_SIZE = 128,
    MENU_QUESTION_SIZE = 48,
};

// One row of a page. Labels and values are stored already translated; help is an English
// key (translated when drawn) or a slot's own line, and "" (no help line) differs from null
// (no help at all).
struct MenuItem {
    int32_t kind;
    int32_t index;  // the row within a family of rows (action, slot, row, side x 16 + skill)
    int32_t locked; // 1: the row cannot be changed
    char label[MENU_LABEL_SIZE];
    char value[MENU_VALUE_SIZE];  // empty: the item has no value
    char value2[MENU_VALUE_SIZE]; // player 2's binding; a locked life row's plain percentage
    const char* help;
    int32_t gap_before; // a gap is drawn before the item; never on the first
};

// A page kept as a ghost for its fade-out (the drawing's four slots, MenuDrawState).
struct UiDrawList;

// The port menu's state. Times are GetTickCount64 milliseconds (0 = none).
struct MenuState {
    // The page.
    int32_t open;
    int32_t page;
    int32_t selection; // -1 on a page without items
    int32_t first_row;
    MenuItem items[MENU_ITEM_LIMIT];
    int32_t item_count;
    int32_t gap_next;
    int32_t redraw;       // anything shown may have changed; the drawing clears it
    int32_t saved_redraw; // redraw before the current press, put back when it changed nothing

    // The context, sampled at open.
    int32_t ctx_training_fight;
    int32_t ctx_training_select;
    int32_t ctx_arcade_game;
    int32_t ctx_arcade_fight;
    int32_t ctx_versus_game;
    int32_t ctx_versus_fight;
    int32_t ctx_online_set;
    int32_t ctx_replay;
    int32_t ctx_options_screen;
    int32_t ctx_online_pages;
    int32_t ctx_patch_notes;
    int32_t ctx_replays;

    // Prompts and presses.
    int32_t pad_prompts;  // 1 pad buttons, 0 keyboard keys
    int32_t prev_buttons; // MenuButtons held last frame; -1 counts everything as held
    int32_t vert_held;    // frames up/down held
    int32_t horiz_held;   // frames left/right held

    // Sub-states.
    int32_t confirm_state;
    int32_t capturing;      // a binding capture runs
    int32_t capturing_chat; // ... of the chat key
    int32_t input_player;   // the INPUT page's player column, 0 or 1
    int32_t restore_player, restore_row;
    int32_t deadzone_player;
    int32_t deadzones_dirty;
    int32_t help_return;
    int32_t crt_picker;
    int32_t cpu_picker;
    uint64_t cpu_picker_time;
    int32_t window_off;
    uint64_t window_off_time;
    char* field_text; // the online text field being edited, or null
    // The online pages' hold of A/LT for the account card.
    int32_t online_holding;
    double online_held_ms;
    uint64_t online_hold_last_ms;
    int32_t training_changed;
    int32_t logic_edit, logic_edit_digit, logic_edit_value;
    int32_t ranking_kind;    // 0 Ratio, 1 3 on 3, 2 Single
    int32_t takeover_player; // 0 player 1, 1 player 2
    int32_t counter_side;    // 0 dummy, 1 player
    int32_t state_slot;      // 0 the quick slot, 1-8
    int32_t save_mode;       // 1 save, 0 load
    char slot_help[MENU_STATE_SLOTS][MENU_SLOT_HELP_SIZE];
    char question[MENU_QUESTION_SIZE]; // "Save to slot %d?" made for the card
    int32_t reversal_tab;
    int32_t reversal_row;
    int32_t move_category;
    uint8_t choose_variant[MENU_ITEM_LIMIT];
    uint8_t choose_roll_cancel[MENU_ITEM_LIMIT];
    uint8_t choose_variant_count[MENU_ITEM_LIMIT];
    int32_t cmdlist_tab;       // COMMAND LIST: 0 player, 1 dummy
    int32_t cmdlist_first_row; // COMMAND LIST: the first row shown
    int32_t cmdlist_more_below;

    // Leaving.
    int32_t leave_fade;    // 0 none, else the cover value growing by MENU_LEAVE_FADE_STEP
    int32_t leave_request; // request bits for menu_back_or_close
    uint32_t leave_result; // result bits added when the fade ends
    int32_t options_wait;
    int32_t options_wait_frames;
    int32_t opening_sound;

    // Page-change marks read by the drawing.
    uint64_t card_open_time;
    uint64_t card_close_time;
    int32_t card_prev_page, card_prev_selection, card_prev_state;
    uint64_t crossfade_time;
    int32_t slide_row, slide_direction;
    uint64_t slide_time;
};

extern MenuState menu_state;

// ---- The model and the openers (menu_model.cpp).

// Opens the menu on page with the context sampled now.
void menu_open(int page);
// The page switch with the marks the drawing needs (see menu_model.cpp).
void menu_set_page(int page, int selection);
// Rebuilds the current page's items; afterwards selection is below item_count (-1 without
// items).
void menu_build_items(void);
// Adds an item (labels cut to 95 bytes, values to 127, at code-point boundaries); the 33rd
// and later overwrite the 32nd. label and value are copied; help is kept as a pointer.
MenuItem* menu_add_item(int kind, int index, const char* label, const char* value, const char* help);
// The index of the last item of kind on page (0 when there is none); the page and the
// selection are left as they were.
int menu_item_on_page(int page, int kind);
// The index of the first item of kind with index on page (0 when there is none), the same way.
int menu_item_with_index_on_page(int page, int kind, int index);
// The page's English title (the confirmation card's question for its sub-state).
const char* menu_page_title(void);
// The parent page and the kind of the item that led from it, for Back; 0 without a parent.
int menu_page_parent(int page, int* parent, int* kind);
// 1 when the menu is open over a fight the menu may hide.
int menu_in_game_context(void);
// The time now (GetTickCount64) or, in tests, their clock.
uint64_t menu_now_ms(void);
void menu_set_clock_for_tests(uint64_t (*now)(void));

// For the pictures of every page: opens with fresh context flags and confirm_state 0, and
// redraw set, without touching the leaving state; and page 0 with the Character Select leave
// started at once.
void menu_open_at(int page, int deadzone_player, int selection);
void menu_open_leaving(void);

// Copies at most max bytes of text into out (size max + 1), never cutting a UTF-8 sequence.
void menu_copy_text(char* out, int max, const char* text);

// ---- The input (menu_input.cpp).

// The menu button word (MenuButtons).
enum : uint32_t {
    MENU_UP = 0x1,
    MENU_DOWN = 0x2,
    MENU_LEFT = 0x4,
    MENU_RIGHT = 0x8,
    MENU_CONFIRM = 0x10,
    MENU_BACK = 0x20,
    MENU_EXTRA = 0x40,          // R / X
    MENU_SECOND_EXTRA = 0x280,  // F / Y: both bits
    MENU_HIDE = 0x100,          // Space / Start
    MENU_TAB_NEXT = 0x400,      // E / RB
    MENU_COUNT_UP = 0x800,      // D / RT
    MENU_CLOSE = 0x1000,        // Esc / View
    MENU_TAB_PREVIOUS = 0x2000, // Q / LB
    MENU_COUNT_DOWN = 0x4000,   // A / LT
};

// The menu's sounds.
enum { MENU_SOUND_MOVE = 144, MENU_SOUND_CHANGE = 145, MENU_SOUND_CONFIRM = 146, MENU_SOUND_BACK = 147 };

void menu_play_sound(int id);
// 1 when menu sounds may be played now.
int menu_sounds_allowed(void);
// The held MenuButtons of the keyboard and the pads; switches the prompts on a new press.
uint32_t menu_read_buttons(void);
uint32_t menu_buttons_from_raw(uint32_t raw);
// Back: the parent page with the selection on the item that led there.
void menu_back(void);
uint32_t menu_leave_options_screen(int choice);
// 1 when the row shows its value as changeable (arrows).
int menu_item_changeable(const MenuItem* item);
// The held keys and pads the menu reads: the controls, or a test's words.
void menu_set_raw_input_for_tests(uint32_t (*keys)(void), uint32_t (*pads)(void));

// ---- The item actions (menu_actions.cpp).

// Left/right change a value item; confirm performs the item. The result bits for the loop.
uint32_t menu_item_activate(MenuItem* item, uint32_t buttons);
// Back or close: 1 when the menu closed (see menu_actions.cpp).
int menu_back_or_close(int request_bits);
// Ends typing into the logic speed field and stores the rate.
void menu_commit_number(void);
// The PATCH NOTES page's keys.
uint32_t menu_patch_notes_keys(uint32_t buttons);
// Starts the updater: 1 and the quit request set when it started.
int menu_start_update(void);

// The raw menu masks of the keyboard and the pads held now (the controls, or a test's words).
void menu_raw_input(uint32_t* keys, uint32_t* pads);
// Sets the prompts to pad buttons (1) or keys (0); redraws when they change.
void menu_set_prompt_style(int pad);
// A typed character for the menu's number field (the logic speed being edited): 1 when the
// field took it (a digit).
int menu_number_type_digit(int character);
// Logs a line about a value the menu's tables have no entry for, once for each table.
enum MenuTable { MENU_TABLE_PAGE, MENU_TABLE_KIND, MENU_TABLE_CONFIRM, MENU_TABLE_ROW_KIND, MENU_TABLES };
void menu_log_unknown(MenuTable table, int value);
