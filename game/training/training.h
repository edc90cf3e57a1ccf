#pragma once
// Training settings kept in vexa.ini: the two sides' skills ([training] dummy_* and player_*
// lines) and the dummy's reversal rows ([reversals]). Both live for the whole run outside the
// game's memory; only the main thread (the settings file and the menus) changes them.
#include <stdint.h>
#include <stdio.h>

enum {
    TRAINING_FIGHTERS = 48,
    TRAINING_SITUATIONS = 3, // 0 wake-up, 1 block, 2 after damage
    TRAINING_REVERSAL_ROWS = 5,
    TRAINING_SIDE_SKILL_BYTES = 8,
};

// One reversal row of the dummy: the move it answers a situation with.
struct ReversalRow {
    int8_t on;          // 0/1: the row may be drawn
    int8_t kind;        // 0 none, 1 normals, 2 specials, 3 supers, 4 basic actions
    int8_t move;        // 0-127, by kind
    int8_t variant;     // 0-2
    int8_t roll_cancel; // 0/1
    int8_t delay;       // 0-30 frames once the dummy can act
    int8_t count;       // 0-30 guarded contacts first (block rows)
};
static_assert(sizeof(ReversalRow) == 7, "a reversal row is seven bytes");

// The three-character codes that name the fighters in [reversals], indexed by fighter
// number ("F00" to "F47"). A fighter whose code is empty has no [reversals] line and none is
// read for it.
extern char fighter_code_table[TRAINING_FIGHTERS][4];

// A side's skills (side & 1: 0 the dummy, 1 the player): block_times (0/1), block_count
// (1-30), counter (0-3), counter_count (1-30), counter_delay (0-5), recovery (0-2), tech
// (0-2), life_locked (0/1). The pointer stays valid for the run.
int8_t* training_side_skills(int side);

// Puts a side's skills (side & 1) back to 0, 3, 0, 1, 0, 0, 0, 1.
void training_side_skills_reset(int side);

// The reversal row of (fighter, situation, row); a fighter outside 0-47 gives fighter 0's, the
// situation is taken modulo 3 and the row modulo 5. Valid for the run.
ReversalRow* training_reversal_entry(int fighter, int situation, int row);

// Reads one [training] line whose key is "dummy_" or "player_" and a skill's name (without
// regard to case) into that side's skills, then clamps the side's eight bytes. Returns 1 when
// the key was a skill key, else 0.
int training_side_skills_read_key(const char* key, const char* value);

// Writes the sixteen lines "%s_%s = %d", the dummy's first.
void training_side_skills_write(FILE* stream);

// Reads one [reversals] line: key a fighter's code (without regard to case), value items
// "situation.row:on,kind,move,variant,roll_cancel,delay,count" separated by blanks. Items out
// of range or short of nine numbers are skipped; the others' fields are clamped.
void training_reversals_read(const char* key, const char* value);

// Writes the [reversals] section: a line for each fighter with rows that are on or have a kind.
void training_reversals_write(FILE* stream);
