// The full selection's set-up (the scene, the joining sides, the work record and the stage) and
// its finish (the teams handed over to battle mode).
#include "draw/lights.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "game/flow/scene.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/files.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "shell/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    MEMBERS = 3,
    PAN = 8,
    SET_UP_SOUND = 123,
    SELECTION_SET = 3,
    PICTURE_SET = 7,
    TRAINING_STAGE = 10,
};

int g_logged_rounds;

void copy_pads(void) {
    for (int32_t side = 0; side < 2; ++side) {
        const Pad* pad = scene_side_console_pad(side);
        uint8_t* copy = select_pointers()->pad_copy[side];
        if (pad)
            memcpy(copy, pad, sizeof select_pointers()->pad_copy[side]);
        else
            memset(copy, 0, sizeof select_pointers()->pad_copy[side]);
    }
}

} // namespace

void select_full_copy_pads(void) {
    copy_pads();
}

void select_full_setup(void) {
    GameStateView* g = flow_game();
    SelectFullWork* w = select_full_work();
    obj_free_all();
    scene_reset_palette_requests();
    scene_reset_graphics();
    gsnd_music_stop();
    gsnd_common_sound(SET_UP_SOUND, PAN);
    draw_set_scene_lights(1);
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(1);
    scene_clear_transition();
    scene_load_set(SELECTION_SET);
    scene_place_set(PICTURE_SET);
    gsnd_load_select_bank();

    const int both = g->players_joining == 3;
    for (int32_t side = 0; side < 2; ++side) {
        if (!((g->players_joining >> side) & 1)) continue;
        FighterView* f = flow_fighter(side);
        const uint8_t first = side == 0 ? 0 : 16;
        w->picks[side] = 0;
        f->tavrik_style_meter = 0;
        f->team[0] = first;
        f->team[1] = f->team[2] = 0;
        static const uint8_t ORDER[3] = {0, 1, 2};
        memcpy(f->team_order, ORDER, 3);
        memset(f->ratio_extra, 1, MEMBERS);
        memset(f->colour, 255, 4);
        f->character = first;
        if (!both) {
            f->team_groove = 0;
            f->team_size = 0;
        } else {
            f->team_size = 1;
            // A groove chosen on an earlier groove page of this run stays.
            if (!(w->groove_ended == 1 && ((w->joining >> side) & 1))) f->team_groove = 0;
        }
    }
    memset(&w->done_mask, 0, 4);
    memset(w->side_steps, 0, sizeof w->side_steps);
    w->page_step = 0;
    w->groove_ended = 0;
    w->joining = g->players_joining;
    copy_pads();

    const int32_t s = g->players_joining | g->players_in;
    if (s == 1) {
        flow_next_opponent(0);
        memset(flow_fighter(1)->colour, 255, 4);
    } else if (s == 2) {
        flow_next_opponent(1);
        memset(flow_fighter(0)->colour, 255, 4);
    } else if (g->play_mode == PLAY_TRAINING) {
        gmem_stage_number()[0] = TRAINING_STAGE;
    } else {
        const int eleven = (port_rules & RULE_ONLINE_ELEVEN_STAGES) && online_arcade_select;
        gmem_stage_number()[0] = uint8_t(matchobj_random() % (eleven ? 11 : 7));
    }
    ++g->mode[3];
    if (g->parts_kept) {
        scene_cancel_file_load();
        static const int GROUPS[6] = {4, 5, 0, 2, 1, 11};
        for (int group : GROUPS)
            if (group != 5 || g->team_mode == 0) game_queue_group(group);
        game_queue_team_faces(3);
    }
}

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
