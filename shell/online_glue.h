#pragma once
// The frame loop's link between the online set and the game: entering a set the players met
// for, leaving it when it is over, closing the panels of a set lost to the waiting dialog,
// starting the rollback session and the set's recording. Main thread.
#include <stdint.h>

// Once a pass that may run a game frame, and on passes held under the menu while the HUD's
// online overlay is open and a set exists.
void app_online_step(void);

// Just before the set's first frame is kept: the random pair the entry gave both sides put
// back, so that draws made on one side between the entry and the session's first frame (its
// passes held while the session synchronises) leave the first frame the same on both sides.
void app_online_first_frame(void);

// The menu's reset during a set: carried out by the loop once no set exists.
void app_online_request_reset(void);

// What the glue keeps between passes.
struct OnlineGlue {
    int32_t entry_pending; // 0, or passes since the players met (the menu open)
    int32_t ready_count;   // consecutive passes with the online page ready
    int32_t settings_saved;
    uint8_t settings[132];   // the game's Settings when the set was entered
    int32_t lost;            // the set was lost to the waiting dialog: panels closing
    uint64_t lost_frame;     // the loop frame at which they began to close
    int32_t reset_requested; // a reset asked for during a set
    int32_t first_to;        // the set's first-to count, taken at entry
    uint8_t entry_random[2]; // the random pair the entry gave both sides
};
extern OnlineGlue app_online_glue;

// The console clock's base of a set (100 ns units), the same on both players' programs.
enum : uint64_t { ONLINE_CLOCK_BASE = 10000000000000000ull };
