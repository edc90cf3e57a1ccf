#pragma once
// The pause record (gmem_match_hold, 96 bytes): who paused and why, the sides that may pause,
// the per-side requests of the pause check, the idle timer and dim, and the pause menu's item,
// cursor and waits. Lives in GameMemory; the game's fiber only.
#include <stddef.h>
#include <stdint.h>

struct PauseMenu {
    uint8_t state;           // 0 running; bit 0 side 0 paused, bit 1 side 1, bit 2 a pad is missing
    uint8_t sides;           // the sides that may pause
    uint8_t window_hidden;   // 1 after WINDOW OFF
    uint8_t pads_present[2]; // per side: its port held a pad on the previous check
    uint8_t requests[2];     // per side: 0 none, 1 its pad is missing, 2 it asks for the pause
    uint8_t gap_7;
    int16_t idle_timer; // frames before the screen dims
    int16_t delay;      // frames before input is read again; once idle, the dim level
    uint8_t item;       // 0 the menu, else an item number + 1
    uint8_t item_step;  // the item's own step
    uint8_t cursor;
    uint8_t choice;    // EXIT's answer (1 NO) or a training page's row
    uint8_t page_side; // the side whose command list is shown
    uint8_t gap_17;
    int16_t blink[2]; // the cursor bars' blink counters; blink[0] also EXIT's wait
    int16_t wait;     // the wait of CONTINUE, CHARACTER SELECT and RESTART
};
static_assert(offsetof(PauseMenu, idle_timer) == 8 && offsetof(PauseMenu, blink) == 18 &&
                  offsetof(PauseMenu, wait) == 22 && sizeof(PauseMenu) <= 96,
              "PauseMenu");

PauseMenu* pause_menu(void);

struct Pad;
struct PadPort;
// A side's console pad (0 or 1) and its port; the training's action byte of a side (what its
// dummy does).
const Pad* pause_pad(int32_t side);
const PadPort* pause_port(int32_t side);
uint8_t pause_training_action(int32_t side);

enum : int32_t {
    PAUSE_IDLE_FRAMES = 18000, // five minutes
    PAUSE_INPUT_DELAY = 10,
};

// 1 when value of training page row row is not available to the side's fighter (record: the
// training record; its byte 2 the dummy's action, byte 48 0 while nothing is recorded).
int training_value_blocked(const uint8_t* record, int32_t row, int32_t value, int32_t side);

// The pause pages' drawing helpers (overlay pass): a flat rectangle (x, y)-(x + w, y + h) at a
// depth in an ARGB colour; a black box at depth 1.1 with white 2-pixel borders; the blinking
// cursor bar (x + 4, y + 6, w - 8, 4) of a side; its colour, red with a blue byte of
// sin(blink x 4096) x 127 + 128; a command entry's bar colour by its flags.
void draw_fill_quad(float x, float y, float w, float h, float depth, uint32_t colour);
void draw_framed_box(float x, float y, float w, float h);
void draw_cursor_bar(const PauseMenu* pause, float x, float w, float y, int32_t side);
uint32_t cursor_bar_colour(int32_t blink);
uint32_t command_bar_colour(uint32_t flags);
