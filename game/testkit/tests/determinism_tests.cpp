// The determinism check on the reference scenario: power-on, the boot, the attract task until
// Start, then a match of stand-in fighters whose blows come from matchobj_random; twice from a
// fresh program, and against a save-state loaded into a fresh program, with and without a fade
// hold at the save. Then a long stand-in fight that runs the stage scroll, the battle camera,
// the fight's and the scenery's shakes and the colour effects, with a save during a scenery
// shake.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_interim.h"
#include "game/flow/flow.h"
#include "game/flow/flow_interim.h"
#include "game/flow/scene.h"
#include "game/testkit/kit.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "shell/host.h"
#include "shell/run_words.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

GameStateView* game(void) {
    return view(game_state());
}
FighterView* fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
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

// The later screens' stand-ins move the flow on: the selection (which takes the joining sides
// into play) to battle mode (the versus screen then runs to the fight), the win screen and the
// match flow back to the selection.
void screens_move_on(const char* call) {
    GameStateView* g = game();
    if (!strcmp(call, "flow_full_selection") || !strcmp(call, "flow_select_screen")) {
        // Side 0 plays (its presses move the versus screen on), and the joining sides come in.
        g->players_in = uint8_t(1 | g->players_in | g->players_joining);
        g->players_joining = 0;
        g->mode[2] = 2;
        g->mode[3] = 0;
        for (int side = 0; side < 2; ++side) {
            fighter(side)->team_size = 1;
            fighter(side)->character = uint8_t(10 + side);
        }
    } else if (!strcmp(call, "scene_win_screen") || !strcmp(call, "flow_match_flow")) {
        g->mode[2] = 1;
        g->mode[3] = 0;
    }
}

// The stand-in fighters: full health at the round's first frame, then a blow of up to 63 to a
// random side each frame; at the round's end both are posed.
void blows_from_random(void) {
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        if (f->max_health == 0) f->max_health = f->health = 600;
    }
    if (game()->phase[0] == 4) {
        const int side = matchobj_random() & 1;
        fighter(side)->health = int16_t(fighter(side)->health - (matchobj_random() & 63));
    }
    if (game()->time_up)
        for (int side = 0; side < 2; ++side) {
            fighter(side)->state[0] = 1;
            fighter(side)->state[1] = 4;
        }
}

// match_hud_data: a clock second's frames less one by clock speed, the round time by time
// limit.
void round_times(const int16_t (&times)[4]) {
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    const int16_t seconds[4] = {79, 59, 49, 39};
    memcpy(hud.data() + 2 * 424, seconds, sizeof seconds);
    memcpy(hud.data() + 2 * 432, times, sizeof times);
    kit_fill_table("match_hud_data", hud.data(), hud.size());
}

void match_setup(void) {
    round_times({30, 60, 99, 99});
    flow_interim.attract = attract_until_start;
    flow_interim.trace = screens_move_on;
    fighters_interim.update_both = blows_from_random;
    fighters_interim.round_over = 1;
}

// Start pressed on loop frames 40 and 41 (the game begins), 50 (the versus screen's intro
// ends) and 120 (its stage step ends).
KitPads start_at_forty(uint64_t frame) {
    KitPads pads = {{0, 0}};
    if (frame == 40 || frame == 41 || frame == 50 || frame == 120) pads.player[0] = 0x8;
    // Some attacks through the fight, on both pads.
    if (frame > 100 && frame % 7 < 2) pads.player[frame % 2] = 0x400 | 0x4;
    return pads;
}

const KitScenario MATCH = {"power-on, boot and a stand-in match", match_setup, start_at_forty};

// The same with the port asking for a white cover of 20 frames at loop frame 295.
KitPads start_and_hold(uint64_t frame) {
    if (frame == 295) scene_set_fade_hold(20);
    return start_at_forty(frame);
}
void hold_setup(void) {
    match_setup();
    port_rules |= RULE_FADE_HOLD;
}
const KitScenario HELD = {"a stand-in match with a fade hold at the save", hold_setup, start_and_hold};

// ---- The long fight.

enum : uint32_t {
    GRAPHICS_HOME = 0x3F110, // the fighters' graphics records, 128 bytes a side
    PALETTES_HOME = 0x1000000,
    SAVE_FRAME = 330, // a frame after the scenery starts a shake: its first step moves by 8
};

Fighter* fighter_record(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}
StageScreenView* screen(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}

// The stand-in fighters of a long round: each frame they step by random amounts and are kept
// on the screen; every 16 frames one of them shows a random colour effect; within each 60
// fight frames the scenery starts a shake at 10 and the fight one at 40 (while the scenery's
// still runs).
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
    round_times({99, 99, 99, 99});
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

const KitScenario FIGHT = {"a stand-in fight with shakes, scroll and colour effects", fight_setup,
                           start_at_forty};

TEST(KitDeterminism, TheScenarioReachesTheFightWithItsDraws) {
    kit_reset();
    match_setup();
    KitTrace trace;
    // Side 0 is in play (the selection took it in): its attacks shorten the round's end.
    kit_run_frames(600, start_at_forty, &trace);
    EXPECT_EQ(game()->mode[0], 2);
    EXPECT_EQ(game()->mode[2], 2) << "battle mode";
    EXPECT_EQ(game()->players_in, 1);
    EXPECT_EQ(game()->phase[0], 6) << "a round decided; its end runs";
    EXPECT_EQ(game()->time_up, 1);
    kit_run_frames(300, start_at_forty, &trace);
    const std::string text = trace.text();
    const size_t won = text.find("2.1.2.3/");
    ASSERT_NE(won, std::string::npos) << "a match of one member a side won: the win screen";
    EXPECT_NE(text.find("2.1.2.2/3.", won), std::string::npos) << "and the next match's round start";
    // The trace shows the attract task, the game task, then the fight's stages.
    EXPECT_NE(trace.text().find("1.0.0.0/"), std::string::npos);
    EXPECT_NE(trace.text().find("2.1.2.2/4."), std::string::npos);
    kit_reset();
}

TEST(KitDeterminism, SixHundredFramesRunTwiceFromAFreshProgramAreEqual) {
    const KitCheck check = kit_check_twice(MATCH, 600);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

TEST(KitDeterminism, ASaveLoadedIntoAFreshProgramGoesOnAsTheStraightRun) {
    for (int save_frame : {5, 60, 300, 450}) {
        const KitCheck check = kit_check_save_load(MATCH, save_frame, 600 - save_frame);
        EXPECT_EQ(check.equal, 1) << check.report;
    }
    kit_reset();
}

TEST(KitDeterminism, ASaveDuringAFadeHoldCarriesTheHold) {
    // Compared while the hold still runs, and after it.
    for (int more : {5, 40}) {
        const KitCheck check = kit_check_save_load(HELD, 300, more);
        EXPECT_EQ(check.equal, 1) << check.report;
    }
    kit_reset();
}

TEST(KitDeterminism, APlantedChangeIsReportedByOffsetAreaAndField) {
    kit_reset();
    match_setup();
    kit_run_frames(200, start_at_forty);
    const std::vector<uint8_t> first = kit_memory_copy();
    std::vector<uint8_t> second = first;
    const uint32_t at = 0x17C5A1; // RandomState.low
    second[at] ^= 0x10;
    KitCheck check = kit_compare(first, second, 1, 1);
    EXPECT_EQ(check.equal, 0);
    ASSERT_EQ(check.diffs.size(), 1u);
    EXPECT_EQ(check.diffs[0].offset, at);
    EXPECT_EQ(check.diffs[0].name, "0x17C5A1 random_state+1 (RandomState.low+0)");
    EXPECT_NE(check.report.find("1 bytes of the game memory differ"), std::string::npos) << check.report;
    EXPECT_NE(check.report.find("random_state+1 (RandomState.low+0)"), std::string::npos) << check.report;

    // A byte of a repeated record names its index; the main loop's place is compared too.
    second = first;
    const uint32_t fighter_health = FIGHTER_HOME + FIGHTER_STRIDE + uint32_t(offsetof(Fighter, health));
    second[fighter_health] ^= 1;
    check = kit_compare(first, second, 1, 3);
    ASSERT_EQ(check.diffs.size(), 1u);
    EXPECT_NE(check.diffs[0].name.find("(Fighter P1.health+0)"), std::string::npos) << check.diffs[0].name;
    EXPECT_NE(check.report.find("the main loop stood at place 1 against 3"), std::string::npos)
        << check.report;
    kit_reset();
}

TEST(KitDeterminism, TheScenarioFightsWithShakesScrollAndColourEffects) {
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
    const PaletteBlock* blocks = game_palette_blocks();
    EXPECT_TRUE(blocks[0].colours[1] || blocks[8].colours[1]) << "the fighters' palette slots recoloured";
    kit_reset();
}

TEST(KitDeterminism, SixHundredFramesTwiceAndASaveDuringASceneryShake) {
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

// ---- A challenger: pad 1's Start during the match (the player-side flow's join, made here by
// the script at loop frame 330) runs the challenger sequence; the selection that follows takes
// the joining side in.
KitPads join_in_the_fight(uint64_t frame) {
    if (frame == 330) {
        // What the side's join does: the side in, the run continued, the logic paused.
        GameStateView* g = game();
        g->players_entered |= 2;
        g->players_joining |= 2;
        g->continued = 1;
        g->logic_paused = 1;
    }
    return start_at_forty(frame);
}
const KitScenario CHALLENGER = {"a second player joins the stand-in match", match_setup, join_in_the_fight};

TEST(KitDeterminism, AChallengerRunsAlikeTwiceAndFromSavesDuringIt) {
    kit_reset();
    match_setup();
    kit_run_frames(330, join_in_the_fight);
    ASSERT_EQ(game()->mode[2], 2);
    ASSERT_EQ(game()->phase[0], 4) << "the fight runs when the second player joins";
    kit_run_frames(2, join_in_the_fight);
    EXPECT_EQ(game()->frozen, 1);
    EXPECT_EQ(game()->joining_substate, 1);
    kit_run_frames(400, join_in_the_fight);
    EXPECT_EQ(game()->frozen, 0) << "the sequence ended";
    EXPECT_EQ(game()->players_in, 3) << "the selection took the side in";
    EXPECT_EQ(game()->mode[2], 2) << "and battle mode again";
    kit_reset();
    const KitCheck twice = kit_check_twice(CHALLENGER, 820);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // Saves in the freeze, the letters' flight and the flash.
    for (int save_frame : {360, 450, 460}) {
        const KitCheck check = kit_check_save_load(CHALLENGER, save_frame, 120);
        EXPECT_EQ(check.equal, 1) << save_frame << ": " << check.report;
    }
    kit_reset();
}
