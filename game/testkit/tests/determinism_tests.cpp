// The determinism check on the reference scenario: power-on, the boot, the attract task until
// Start, then a match of two builder fighters under the pads' attacks; twice from a fresh
// program, and against a save-state loaded into a fresh program, with and without a fade hold
// at the save. Then a long fight whose fighters are pushed about at random, which runs the
// stage scroll, the battle camera, the fight's and the scenery's shakes and the colour effects,
// with a save during a scenery shake.
#include "runtime/runtime_hooks.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "base/run_words.h"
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

// In place of the selection screen, as the game reaches it and before its first frame runs:
// side 0 plays (its presses move the versus screen on), the joining sides come in, and battle
// mode starts (the versus screen then runs to the fight).
void selection_hands_teams(void) {
    GameStateView* g = game();
    if (g->mode[0] == 2 && g->mode[2] == 1) {
        g->players_in = uint8_t(1 | g->players_in | g->players_joining);
        g->players_joining = 0;
        g->mode[2] = 2;
        g->mode[3] = 0;
        for (int side = 0; side < 2; ++side) {
            fighter(side)->team_size = 1;
            fighter(side)->character = fighter(side)->next_character = fighter(side)->team[0] =
                uint8_t(10 + side);
            fighter(side)->next_ratio_extra = 1;
        }
    }
}

// The fighters' disc folder, kept for the whole program (the scenarios' set-up runs again for
// every fresh program of a check).
KitDisc& fighters_disc(void) {
    static KitDisc disc;
    return disc;
}
// Fighters 10 and 11 on the disc: the real loader, binding and spawn make them.
void builder_fighters(void) {
    KitDisc& disc = fighters_disc();
    host_set_game_folder(disc.folder().c_str());
    disc.put_start_up_files(); // the file table's rows come back with each fresh program
    for (int c : {10, 11}) {
        kit_put_fighter(disc, kit_fighter_standard(c));
        kit_set_character(c, KitCharacter{});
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
    runtime_hooks.flow_attract = attract_until_start;
    builder_fighters();
}

// The selection's hand-over; Start pressed on loop frames 40 and 41 (the game begins), 50 (the
// versus screen's intro ends) and 120 (its stage step ends).
KitPads start_at_forty(uint64_t frame) {
    selection_hands_teams();
    KitPads pads = {{0, 0}};
    if (frame == 40 || frame == 41 || frame == 50 || frame == 120) pads.player[0] = 0x8;
    // Some attacks through the fight, on both pads.
    if (frame > 100 && frame % 7 < 2) pads.player[frame % 2] = 0x400 | 0x4;
    return pads;
}

const KitScenario MATCH = {"power-on, boot and a match of builder fighters", match_setup, start_at_forty};

// The same with the port asking for a white cover of 20 frames at loop frame 295.
KitPads start_and_hold(uint64_t frame) {
    if (frame == 295) scene_set_fade_hold(20);
    return start_at_forty(frame);
}
void hold_setup(void) {
    match_setup();
    port_rules |= RULE_FADE_HOLD;
}
const KitScenario HELD = {"a match with a fade hold at the save", hold_setup, start_and_hold};

// ---- The long fight.

enum : uint32_t {
    SAVE_FRAME = 330, // a frame after the scenery starts a shake: its first step moves by 8
};

Fighter* fighter_record(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}
StageScreenView* screen(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}

// The long round: each frame, in its frame rules, each fighter is pushed by a random amount
// and kept on the screen; on side 0's step, every 16 frames one of them shows a random colour
// effect, and within each 60 fight frames the scenery starts a shake at 10 and the fight one
// at 40 (while the scenery's still runs).
void fighter_pushed(Fighter* fighter) {
    GameStateView* g = game();
    if (g->phase[0] != 4) return;
    FighterView* f = view(fighter);
    f->x_fixed = int32_t(uint32_t(f->x_fixed) + uint32_t((matchobj_random() & 15) - 7) * 0x10000u);
    fighter_keep_on_screen(fighter);
    if (fighter != fighter_record(0)) return;
    const uint32_t m = g->match_frames;
    if (m % 16 == 0) {
        FighterView* o = view(fighter_record(matchobj_random() & 1));
        o->stun_effect_shown = uint8_t(matchobj_random() % 7);
        o->counter_hit = (matchobj_random() & 3) == 0;
    }
    if (m % 60 == 10) stage_shake_scenery(uint8_t(4 + (matchobj_random() & 1)));
    if (m % 60 == 40) stage_shake(uint8_t(matchobj_random() & 7));
}

void fight_setup(void) {
    round_times({99, 99, 99, 99});
    builder_fighters();                      // their palettes are the builder's
    port_rules &= ~uint32_t(RULE_SIDE_POOL); // the scenery's shakes count
    runtime_hooks.flow_attract = attract_until_start;
    kit_fighter_frame_rule(fighter_pushed);
}

const KitScenario FIGHT = {"a fight with shakes, scroll and colour effects", fight_setup, start_at_forty};

TEST(KitDeterminism, TheScenarioReachesTheFightAndAnUntouchedRoundEndsOnTime) {
    kit_reset();
    match_setup();
    KitTrace trace;
    kit_run_frames(600, start_at_forty, &trace);
    EXPECT_EQ(game()->mode[0], 2);
    EXPECT_EQ(game()->mode[2], 2) << "battle mode";
    EXPECT_EQ(game()->players_in, 1);
    EXPECT_EQ(game()->phase[0], 4) << "the fight";
    EXPECT_EQ(fighter(0)->state[0], 1) << "the fighters spawned";
    EXPECT_EQ(fighter(1)->character, 11);
    // The trace shows the attract task, the game task, then the fight's stages.
    EXPECT_NE(trace.text().find("1.0.0.0/"), std::string::npos);
    EXPECT_NE(trace.text().find("2.1.2.2/4."), std::string::npos);
    // Nothing touches the fighters: the round ends on time as a draw, and the next round starts.
    int frames = 0;
    while (!game()->time_up && frames < 8000) {
        kit_run_frames(1, start_at_forty);
        ++frames;
    }
    ASSERT_EQ(game()->time_up, 1) << "after " << frames << " frames";
    EXPECT_EQ(game()->winner_side, -1);
    EXPECT_EQ(fighter(0)->health, fighter(0)->max_health);
    EXPECT_EQ(fighter(1)->health, fighter(1)->max_health);
    // The round over waits for poses nobody makes yet, until its limit; then the round's end and
    // the match flow: the lone player lost the drawn match, nobody continues, and the game is over.
    frames = 0;
    KitTrace after;
    while (game()->mode[2] != 5) {
        if (++frames > 4000) break;
        kit_run_frames(1, start_at_forty, &after);
    }
    EXPECT_NE(after.text().find("2.1.2.2/6."), std::string::npos) << "the round's end";
    EXPECT_NE(after.text().find("2.1.3."), std::string::npos) << "the match flow";
    EXPECT_EQ(game()->mode[2], 5) << "game over, after " << frames << " frames";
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
