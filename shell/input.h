#pragma once
// The controls: game controllers through SDL3 and the keyboard, turned into one 32-bit word
// of console buttons per player and frame.
//
// Controllers are hot-plugged into four slots and given to the players by their `device`
// setting. A poll thread reads both players every millisecond while the game wants controls
// and keeps, per player, a ring of the last 512 changes with their times, so that a frame
// read late still gets what was held at the frame's moment.
//
// Threads: the main thread (frame reads, menus), the poll thread and the keyboard's raw-input
// thread. Lock order: the input lock (rings), then the controller lock (slots and every SDL
// call). Settings words the poll thread reads (keys, pads, chat_key, deadzones) are read
// whole through cfg_read_int; `device` only under the controller lock.
#include <stdint.h>

enum {
    INPUT_PLAYERS = 2,
    INPUT_SLOTS = 4,
    INPUT_RING = 512,
    INPUT_PAD_CODES = 20, // rows of the pad name table
    INPUT_KEYS = 512,     // virtual keys 1-511 (269 is the keypad's Enter)
};

// Console pad bits of the input word and the port's own bits.
enum InputBits : uint32_t {
    INPUT_UP = 0x10,
    INPUT_DOWN = 0x20,
    INPUT_LEFT = 0x40,
    INPUT_RIGHT = 0x80,
    INPUT_START = 0x8,
    INPUT_PAUSE = 0x800,
    INPUT_RS_UP = 0x800000,
    INPUT_RS_DOWN = 0x1000000,
    INPUT_RS_LEFT = 0x2000000,
    INPUT_RS_RIGHT = 0x4000000,
};

// One controller's state as read (12 bytes): PadButtons bits, triggers 0-255, sticks
// -32767..32767 with y positive upward.
struct ControllerState {
    uint16_t buttons;
    uint8_t left_trigger;
    uint8_t right_trigger;
    int16_t left_x, left_y, right_x, right_y;
};
static_assert(sizeof(ControllerState) == 12, "a controller state is copied as 12 bytes");

struct InputRingEntry {
    int64_t time; // performance-counter value (app_counter)
    uint32_t word;
};

// Changes only: an entry is added when the word differs from the newest one. The newest
// entry is at (head - 1) mod 512, the oldest at (head - count) mod 512. Under the input lock.
struct InputRing {
    InputRingEntry entries[INPUT_RING];
    int32_t head;
    int32_t count;
    int64_t last_poll; // time of the last push
    int64_t last_read; // the moment (or time) of the player's last frame read
};
extern InputRing input_rings[INPUT_PLAYERS];

// SDL's state: 0 not tried, 1 loading, 2 running, 3 not available (keyboard only).
enum { INPUT_SDL_NOT_TRIED, INPUT_SDL_LOADING, INPUT_SDL_RUNNING, INPUT_SDL_NOT_AVAILABLE };

// Makes sure SDL is loaded; called by the frame loop's set-up.
void input_start(void);

// Loads SDL once per process ("data\ASSETS\SDL3.dll" beside the program, else "SDL3.dll"
// from the search path); other callers wait for the first. Returns the SDL state.
int input_load_sdl(void);

// The player's (0 or 1) word for the frame whose moment is given (a performance-counter
// value; 0 = now). The first call starts the poll thread.
uint32_t input_read_frame(int player, int64_t moment);

// The player's word now: keyboard and controller.
uint32_t input_read_player(int player);

// 1 and the slot's (0-3) state when a device is in it and SDL runs, else 0 and a cleared state.
int input_controller_state(int slot, ControllerState* out);

// Whether one PadButtons bit or analog code is held in state, with that player's deadzones.
int input_pad_held(const ControllerState* state, int32_t code, int player);

// The controller part of a player's word from a controller state: the actions' pad
// bindings and the right stick's port bits.
uint32_t input_controller_part(int player, const ControllerState* state);

// Clears both of left and right, and both of up and down, when held together.
uint32_t input_cancel_opposites(uint32_t word);

// Gives each player a slot (-1 none) from the slots' device texts (null or empty: no device),
// the players' `device` settings and whether each has any pad binding: the exact device, then
// the same kind on another port, then (with a pad binding) the first free slot.
void input_assign_slots(const char* const devices[INPUT_SLOTS], const char* const wanted[INPUT_PLAYERS],
                        const int has_pad_binding[INPUT_PLAYERS], int out[INPUT_PLAYERS]);

// Scans SDL's controllers into the slots (at most once a millisecond) and gives the slots to
// the players. Under the controller lock (taken here).
void input_scan_controllers(void);
void input_assign_controllers(void);

// Adds a change to a player's ring (under the input lock).
void input_ring_push(int player, uint32_t word, int64_t time);

// The frame loop sets these each pass: whether it reads the game's controls (the poll thread
// polls while set and for 100 ms after), and whether the keyboard is ignored (the window
// behind another).
void input_set_controls_wanted(int wanted);
void input_set_keyboard_ignored(int ignored);

// The chat panel holds the keyboard back while a message is typed (1) and until the keys are
// all up after it (2); 0 lets it through.
void input_set_keyboard_hold_back(int state);
int input_keyboard_hold_back(void);

// End of the run: the late-frame statistics.
void input_report_late(void);

// ---- the keyboard (keyboard.cpp) ----

// 1 when the virtual key (1-511) is held. The first call starts the keyboard thread.
int input_key_held(int vk);

// The raw key table's index of a virtual key (scan code, + 256 with the E0 prefix), -1 none.
int input_vk_to_scan(int vk);

// With raw input running: lets go of keys the table holds but Windows reports up (a release
// the keyboard thread never saw). Called when the game's window comes back in front.
void input_release_stale_keys(void);

// 0 not started, 1 raw input running, -1 raw input refused (keys read by name).
int input_keyboard_state(void);

// ---- bindings, capture and the menus' queries (input_menu.cpp) ----

void input_bind_key(int player, int action, int32_t vk);
void input_bind_pad(int player, int action, int32_t code);
void input_set_chat_key(int32_t vk);
void input_reset_chat_key(void);
int32_t input_chat_key(void);
// After a pad capture: the captured controller becomes the player's `device`.
void input_bind_device(int player);

// Starts capturing for the bindings page: keys and pad inputs held now are not captured until
// released and pressed again. player gives the deadzones; chat_key marks the capture of the
// chat key (Esc and Backspace are never taken then).
void input_capture_start(int player, int chat_key);
// Each pass of the page: 1 when a new key (is_pad 0, code the virtual key) or pad input
// (is_pad 1, code the PadButtons code) was captured.
int input_capture_binding(int* is_pad, int32_t* code);

// The menu button masks: the keyboard's, all controllers' (the one that gives one becomes the
// controller used last), and one controller state's.
uint32_t input_menu_keys_held(void);
uint32_t input_menu_pad_buttons_held(void);
uint32_t input_menu_bits_of_pad(const ControllerState* state);

// Console bits for the game's own screens while the port drives them.
uint32_t input_read_menu(int player, int keyboard_on, int enter_as_start);

// Button prompts: 0 Xbox, 1 PlayStation, 2 others (the key and the pad button shown for a
// prompt kind are input_prompt_key and input_prompt_pad_button of base/cfg.h).
int input_prompt_style(void);

int input_last_press_was_pad(void);
void input_set_last_press_was_pad(int flag);

// Bit i set for each row i of the pad name table held in state (the player's deadzones).
uint32_t input_pad_codes_held(const ControllerState* state, int player);
// The PadButtons code of a row of the pad name table (0-19).
int32_t input_pad_code_of_row(int row);
