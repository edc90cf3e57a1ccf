// The online set's two calls of the game flow at a set's first match: the new match set-up
// before a kept team is written, and the kept side's entry with the other side joining.
#include "game/flow/flow.h"
#include "online/online_words.h"
#include "runtime/game.h"
#include "runtime/records.h"

void flow_new_match_setup(void) {
    GameState* game = game_state();
    if (!game || game->mode[0] != 2 || game->mode[1] != 0) return;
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
