#pragma once
// The game's frame and the fiber its main loop runs on.
//
// The console game's main loop never returns: it runs on a fiber of its own (8 MB stack),
// and the end of every pass switches back to the main thread's fiber. game_run_frame is the
// program's one way to run a game frame. The fiber's stack is never saved: a state keeps
// only MainLoopPlace, and loading one deletes the fiber (game_delete_fiber) so that the next
// frame starts the main loop afresh at its top, which is the same as resuming it because
// the loop's own yield is at its bottom.
//
// Everything here runs on the main thread (the fiber is a second stack of that thread).

#include <stdint.h>

struct GameState;
struct StateStream;

// Where the game's fiber last left off; kept in every state. Only 1 and 2 can be resumed by
// a fresh fiber; no state is taken at 3.
typedef uint32_t MainLoopPlace;
enum : uint32_t {
    MAIN_LOOP_NOT_STARTED = 0,    // nothing has run since power-on
    MAIN_LOOP_START_UP = 1,       // the start-up frame ran, on the main stack
    MAIN_LOOP_FRAME_END = 2,      // the bottom of the main loop
    MAIN_LOOP_INSIDE_ROUTINE = 3, // a routine that ends frames inside itself
};

enum : uint32_t {
    GAME_FIBER_STACK = 0x800000,
    TOP_MODES = 4,
};

// One game frame: the start-up frame on the caller's stack the first time, else the pad
// words, the per-frame counters and one pass of the main loop on the game's fiber. Main
// fiber only; the rollback keeping may call it several times within one refresh.
void game_run_frame(void);

// Ends the current frame (place 1, 2 or 3): counts the game frame, runs the frame-end work,
// paint (unless a rollback runs the frame again) and the swap of the capture lists, then
// switches back to the main fiber. On the start-up frame (no fiber yet) it simply returns.
void game_yield(uint32_t place);

// game_yield(2): the main loop's own end of a frame.
void game_end_frame(void);

// game_yield(3): for a game routine that must let frames pass inside itself; the place goes
// back to 2 at the next game_end_frame.
void game_yield_inside_routine(void);

// Deletes the game's fiber, if any, so that the next frame starts the main loop afresh.
// Called by state loads, between frames on the main fiber; refused (logged) on the fiber.
void game_delete_fiber(void);

// The same for a rollback's or a snapshot's load: when the fiber stands at the main loop's own
// end of a frame and the loaded place is that end too, the fiber is kept (resuming it there is
// starting the main loop at its top), which spares making a new fiber at every rollback;
// otherwise it is deleted.
void game_start_afresh(void);

// Logs "the game stopped: %s" for a game file that could not be read; nothing more.
void game_stop(const char* file_name);

// The game's main loop; entered only by the fiber's entry; never returns.
[[noreturn]] void game_main_loop(int start_up);

// The top-level task table, indexed by GameState.mode's first byte (0 boot, 1 attract,
// 2 game, 3 menu); each routine runs one frame of its task.
typedef void (*TopModeRoutine)(void);
extern const TopModeRoutine TopModeTable[TOP_MODES];

MainLoopPlace game_main_loop_place(void);
void game_set_main_loop_place(MainLoopPlace place);

// Passes of the main loop, counted at every frame's end (the start-up frame included).
uint64_t game_frame_count(void);

// The game frame count's part of a state (8 bytes).
void game_state_frames(StateStream* stream);

// 1 once the first frame has ended; never cleared.
int game_started(void);

// 1 while the game's fiber is the one running (inside the game's frame).
int game_on_fiber(void);

// For tests: the game as a fresh program has it (no fiber, place 0, no frames counted).
void game_reset_for_tests(void);

// A palette block of the game's palette table (gmem_palette_table, PALETTE_BLOCKS of them): the
// palette's number, its count of colours and the pending mark that asks for its upload at the
// end of the main loop's pass (then cleared): its colours go to the drawing's palette at
// number x 16 (at most 16 of them).
struct PaletteBlock {
    uint32_t number;
    int32_t entries;
    uint8_t pending;
    uint8_t unread[7];
    uint16_t colours[16];
};
static_assert(sizeof(PaletteBlock) == 48, "PaletteBlock");
enum : uint32_t { PALETTE_BLOCKS = 16 };
PaletteBlock* game_palette_blocks(void);

// The GameState record, through its reference word; its home when the word names nothing
// (a state whose word was spoilt), so that callers always get the record.
GameState* game_state(void);
