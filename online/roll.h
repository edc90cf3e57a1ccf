#pragma once
// The rollback state keeping's flags read by the game's frame. Main thread only.
#include <stdint.h>

// 1 around each frame that the rollback keeping runs again, else 0: such a frame ends
// without paint.
extern uint32_t roll_resimulating;

// The rollback re-run filter of the sound glue. roll_sound_message_allowed answers 1 to send a
// sound command word to the sound module, 0 to drop it (a word already played by the first
// run of a frame that is being run again); roll_sound_message_sent is then given the module's
// answer to the last allowed word (its request serial). Main thread only.
int roll_sound_message_allowed(uint32_t word);
void roll_sound_message_sent(uint32_t answer);
// Raised whenever object list 7 is emptied or the object pools are set up; the rollback
// keeping compares it between states.
extern uint32_t roll_list7_generation;

// A snapshot of the game (state stream, game memory pages, textures) for a replay takeover;
// the rollback keeping owns it.
struct RollSnapshot;
// Null when none can be taken.
RollSnapshot* roll_take_snapshot(void);
void roll_restore_snapshot(RollSnapshot* snapshot);
