// The online set's two calls of the game flow at a set's first match: the new match set-up
// before a kept team is written, and the kept side's entry with the other side joining.
#include "game/flow/flow.h"
#include "online/online_words.h"
#include "runtime/game.h"
#include "runtime/records.h"

void flow_new_match_setup(void) {
    GameState* game = game_state();
    if (!game || game->mode[0] != 2 || game->mode[1] != 0) return;
    // The full selection takes the kept side as already in, so the game task's own match set-up
    // must not run again on the first frame: the set-up runs now, as the game task's first step.
    if (online_arcade_select) {
        flow_setup_match_now();
        return;
    }
    // The quick selection keeps the kept side's team by online_kept_side alone, with both sides
    // joining as the game task's set-up leaves them on the first frame.
    flow_clear_match_state();
    flow_setup_match();
}

void flow_keep_side(int32_t side) {
    online_kept_side = side == 0 || side == 1 ? side : -1;
    if (online_kept_side < 0) return;
    GameState* game = game_state();
    if (!game) return;
    game->players_in = uint8_t(1u << side);
    game->players_joining = uint8_t(1u << (1 - side));
}
