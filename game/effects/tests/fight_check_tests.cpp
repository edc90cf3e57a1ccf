// The determinism check on a stand-in fight that runs the stage scroll, the battle camera, the
// shakes (the fight's and the scenery's) and the colour effects: 600 frames twice from a fresh
// program, and a save taken during a scenery shake loaded into a fresh program.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_interim.h"
#include "game/flow/flow.h"
#include "game/flow/flow_interim.h"
#include "game/testkit/kit.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/host.h"
#include "shell/run_words.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

enum : uint32_t {
    GRAPHICS_HOME = 0x3F110, // the fighters' graphics records, 128 bytes a side
    PALETTES_HOME = 0x1000000,
    SAVE_FRAME = 272, // a frame after the scenery starts a shake: its first step moves by 8
};

GameStateView* game(void) {
    return view(game_state());
}
Fighter* fighter_record(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}
FighterView* fighter(int side) {
    return view(fighter_record(side));
}
StageScreenView* screen(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}

// The attract stand-in: Start on pad 0 begins an arcade game for side 0.
void attract_until_start(void) {
    if (!(host_pad_words.current[0] & 0x8)) return;
    GameStateView* g = game();
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t task[4] = {2, 0, 0, 0};
    memcpy(g->mode, task, 4);
    memset(g->phase, 0, 4);
    g->play_mode = PLAY_ARCADE;
    g->players_entered = 1;
    g->players_in = 1;
    fighter(0)->player_bit = 1;
    fighter(1)->player_bit = 2;
}

// The later screens' stand-ins move the flow on to the fight.
void screens_move_on(const char* call) {
    GameStateView* g = game();
    if (!strcmp(call, "flow_full_selection") || !strcmp(call, "flow_select_screen")) {
        g->mode[2] = 2;
        g->mode[3] = 0;
        for (int side = 0; side < 2; ++side) {
            fighter(side)->team_size = 1;
            fighter(side)->character = uint8_t(10 + side);
        }
    } else if (!strcmp(call, "scene_versus_screen")) {
        g->mode[3] = 2;
        memset(g->phase, 0, 4);
    }
}

// The stand-in fighters of a long round: each frame they step by random amounts and are kept
// on the screen; every 16 frames one of them shows a random colour effect; within each 60
// fight frames the scenery starts a shake at 10 and the fight one at 40 (while the scenery's
// kind 5 still runs).
void fighters_move(void) {
    GameStateView* g = game();
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        if (f->max_health == 0) f->max_health = f->health = 12000;
        f->active = 1;
        f->opponent = fighter_record(1 - side);
        uint8_t* graphics = gmem_base() + GRAPHICS_HOME + 128 * side;
        uint8_t* palettes = gmem_base() + PALETTES_HOME + 0x1000 * uint32_t(side);
        memcpy(graphics + 16, &palettes, sizeof palettes);
        f->graphics = graphics;
        f->palette_slot = int16_t(side ? 8 : 0);
    }
    if (g->phase[0] != 4) return;
    const uint32_t m = g->match_frames;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        f->x_fixed = int32_t(uint32_t(f->x_fixed) + uint32_t((matchobj_random() & 15) - 7) * 0x10000u);
        fighter_keep_on_screen(fighter_record(side));
    }
    if (m % 16 == 0) {
        FighterView* f = fighter(matchobj_random() & 1);
        f->stun_effect_shown = uint8_t(matchobj_random() % 7);
        f->counter_hit = (matchobj_random() & 3) == 0;
    }
    if (m % 60 == 10) stage_shake_scenery(uint8_t(4 + (matchobj_random() & 1)));
    if (m % 60 == 40) stage_shake(uint8_t(matchobj_random() & 7));
}

void fight_setup(void) {
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    const int16_t seconds[4] = {79, 59, 49, 39}, times[4] = {99, 99, 99, 99};
    memcpy(hud.data() + 2 * 424, seconds, sizeof seconds);
    memcpy(hud.data() + 2 * 432, times, sizeof times);
    kit_fill_table("match_hud_data", hud.data(), hud.size());
    // The palettes of both fighters' colours 0 and 1.
    for (int side = 0; side < 2; ++side) {
        uint16_t* colours = reinterpret_cast<uint16_t*>(gmem_base() + PALETTES_HOME + 0x1000 * side);
        for (int c = 0; c < 192; ++c)
            colours[c] = uint16_t(0x8000 | (c * 0x0421 + side * 0x1234));
    }
    port_rules &= ~uint32_t(RULE_SIDE_POOL); // the scenery's shakes count
    flow_interim.attract = attract_until_start;
    flow_interim.trace = screens_move_on;
    fighters_interim.update_both = fighters_move;
}

// Start pressed on loop frames 40 and 41.
KitPads start_at_forty(uint64_t frame) {
    KitPads pads = {{0, 0}};
    if (frame == 40 || frame == 41) pads.player[0] = 0x8;
    return pads;
}

const KitScenario FIGHT = {"a stand-in fight with shakes, scroll and colour effects", fight_setup,
                           start_at_forty};

TEST(FightCheck, TheScenarioFightsWithShakesScrollAndColourEffects) {
    kit_reset();
    fight_setup();
    int scenery_still = 0, fight_moving = 0, recoloured = 0, scrolled = 0;
    for (uint64_t frame = 0; frame < 600; ++frame) {
        kit_run_frames(1, start_at_forty);
        const StageScreenView* s = screen();
        if (s->shake_kind != STAGE_SHAKE_NONE) (ShakeCamera ? scenery_still : fight_moving) += 1;
        if (s->scroll != 0) ++scrolled;
        uint8_t kinds[2] = {gmem_colour_ramp_state()[4], gmem_colour_ramp_state()[8]};
        if (kinds[0] || kinds[1]) ++recoloured;
        if (frame + 1 == SAVE_FRAME) {
            EXPECT_EQ(game()->phase[0], 4) << "the fight runs at the save";
            EXPECT_EQ(ShakeCamera, 1) << "a scenery shake runs at the save";
            EXPECT_NE(s->shake_kind, STAGE_SHAKE_NONE);
        }
    }
    EXPECT_EQ(game()->mode[2], 2) << "still battle mode";
    EXPECT_GT(scenery_still, 100);
    EXPECT_GT(fight_moving, 50);
    EXPECT_GT(scrolled, 100);
    EXPECT_GT(recoloured, 100);
    kit_reset();
}

TEST(FightCheck, SixHundredFramesTwiceAndASaveDuringASceneryShake) {
    KitCheck check = kit_check_twice(FIGHT, 600);
    EXPECT_EQ(check.equal, 1) << check.report;
    // Compared while the scenery's shake still runs (its steps of 4 and 3), and at the end.
    for (int more : {1, 8, 600 - int(SAVE_FRAME)}) {
        check = kit_check_save_load(FIGHT, SAVE_FRAME, more);
        EXPECT_EQ(check.equal, 1) << more << ": " << check.report;
    }
    kit_reset();
}

} // namespace
