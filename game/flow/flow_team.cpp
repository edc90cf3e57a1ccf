// The game flow's team and match-state helpers.
#include "game/flow/flow.h"
#include "game/flow/screens.h"

#include <string.h>

#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

void flow_clear_match_state(void) {
    memset(reinterpret_cast<uint8_t*>(game_state()) + 256, 0, 256);
}

// The member index is the game's own byte: the console read whatever lay at that distance
// from the team arrays, and so does this (always inside the fighter records' part of the
// block).
static_assert(FIGHTER_HOME + FIGHTER_STRIDE + offsetof(Fighter, ratio_extra) + 255 < GMEM_COMMITTED,
              "a member index up to 255 stays inside the block");

void scene_versus_first_members(void) {
    for (int side = 0; side < 2; side++) {
        uint8_t* bytes = gmem_fighter(side);
        Fighter* fighter = reinterpret_cast<Fighter*>(bytes);
        const uint8_t k = fighter->team_order[0];
        fighter->next_character = bytes[offsetof(Fighter, team) + k];
        fighter->next_colour = bytes[offsetof(Fighter, colour) + k];
        fighter->next_ratio_extra = bytes[offsetof(Fighter, ratio_extra) + k];
    }
}
