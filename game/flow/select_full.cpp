// The full selection's finish: the teams handed over to battle mode.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "runtime/files.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <string.h>

namespace {

enum : int32_t { MEMBERS = 3 };

int g_logged_rounds;

} // namespace

void select_full_finish(void) {
    GameStateView* g = flow_game();
    static const uint8_t ORDER[4] = {0, 1, 2, 255};
    for (int32_t side = 0; side < 2; ++side) {
        memcpy(flow_fighter(side)->team_order, ORDER, 4);
        flow_fighter(side)->team_current = 0;
    }
    // Battle mode from its set-up: mode[2..3] (2, 0) and the whole phase word clear.
    g->mode[2] = 2;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    g->players_in = uint8_t(g->players_in | g->players_joining);
    g->players_joining = 0;
    g->logic_paused = 0;
    if (g->players_in != 3) {
        const int32_t side = g->players_in & 1; // the computer's side
        for (int32_t i = 0; i < MEMBERS; ++i)
            flow_fighter(side)->colour[i] = uint8_t(flow_pick_colour(side, i));
    }
    if (g->team_members && !g->parts_kept) game_load_team_faces(3);
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        if (g->team_members == 1) {
            int32_t n = g->single_rounds;
            if (n > MEMBERS) {
                scene_log_once(&g_logged_rounds,
                               "select: single rounds past three repeat the member three times");
                n = MEMBERS;
            }
            for (int32_t i = 0; i < n; ++i) {
                f->team[i] = f->team[0];
                f->colour[i] = f->colour[0];
                f->ratio_extra[i] = 1;
            }
            if (n == 0) f->ratio_extra[0] = 1;
        } else if (g->team_members == 2 || g->team_members == 3) {
            for (int32_t i = 0; i < MEMBERS; ++i)
                f->ratio_extra[i] = 1;
        }
    }
}
