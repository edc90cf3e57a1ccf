// Fighter 25's module on builder fighters, fighter 46's shared steps run on its own record: the
// charge at 50 frames a level (in_special while it charges, a computer's at once), the heavy rising
// kick's one rise, the dive that keeps its facing and the aura it makes once it moves, the shots at
// the fighter's own scale and the reflector grown to it, the engine's own sound 43 on reflecting,
// the moves it lacks, the four intros by opponent and their pieces, the computer's answers, random
// draws and the tables' bounds.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter25.h"
#include "game/fighters/modules/fighter46.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 25 with 60 special animations of three frames of 2 that end (a cue of 1 on the middle
// one, 2 for the reflector's 8-10; model 200 + n), bank 0 up to pose 90 (its intros' 80-83 end
// after four frames), and 50 object and boxed animations (model 300 + n).
KitFighter fighter25(void) {
    KitFighter k = kit_fighter_standard(25);
    k.banks[2] = kit_animations(60, 3, 2, 200, 1);
    for (int n : {8, 9, 10})
        k.banks[2][size_t(n)].frames[1].cue = 2;
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : {36, 80, 81, 82, 83})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2, 100 + n, 1)[0];
    k.object_animations = kit_animations(50, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter25 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter25());
        set_random(0x2222);
        kit_module_screen(-400, 400);
        v()->groove = 0;
        game()->winner_side = -1;
        gmem_stage_number()[0] = 0;
    }
    static Fighter* f25() { return record(0); }
    static void step() { fighter25_special_steps(f25()); }
    static int while_step(uint8_t r3, int limit = 400) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < limit) {
            step();
            ++n;
        }
        return n;
    }
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(193); }
    // A fresh program with the pools empty and fighter 25 against the opponent.
    static void reload_against(int opponent) {
        kit_reset();
        kit_module_begin();
        load(fighter25(), opponent);
        kit_module_screen(-400, 400);
        game()->winner_side = -1;
    }
};

TEST_F(Fighter25, TheModuleIsRegisteredForItsRowAndItsTwoKinds) {
    EXPECT_EQ(fighter_descriptors[25]->setup, fighter25_setup);
    EXPECT_EQ(fighter_descriptors[25]->intro_pose, fighter25_intro_pose);
    EXPECT_EQ(fighter_descriptors[25]->cpu_special_steps, nullptr);
    EXPECT_NE(ObjectKindTable[192], nullptr);
    EXPECT_NE(ObjectKindTable[193], nullptr);
}

TEST(Fighter25Commands, TheSupersAndSpecialsStartInTheirOrder) {
    struct Case {
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"f b db d df f+P", 0, 7, 1}, {"d df f df d db+P", 56, 8, 7}, {"d df f d df+K", 56, 8, 9},
        {"f d df+K", 0, 7, 3},        {"b db d df f+K", 0, 7, 2},     {"f df d db b+P", 0, 7, 4},
        {"qcf+P", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        const KitStartedMove started = kit_module_motion_starts(fighter25(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

// Fighter 46's charge count on fighter 25's record: 50 frames a level, released by itself at 150,
// in_special while it charges; a computer fires at level 0 in the step's first frame.
TEST_F(Fighter25, TheChargeRisesEvery50FramesReleasesItselfAt150AndMarksTheSpecial) {
    struct Case {
        uint8_t strength, computer;
        int held, frames;
        uint8_t level;
    };
    const Case cases[] = {
        {0, 0, 24, 25, 0}, {0, 0, 48, 49, 0}, {1, 0, 49, 50, 1}, {2, 0, 500, 150, 2}, {2, 1, 500, 1, 0}};
    const uint16_t buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << (c.computer ? " computer" : ""));
        v()->computer = c.computer;
        start_move(7, 1, c.strength);
        v()->in_special = 0;
        step();
        EXPECT_EQ(v()->in_special, 1);
        while_step(1);
        ASSERT_EQ(v()->state[3], 2);
        int frames = 0;
        while (v()->state[3] == 2 && frames < 400) {
            v()->buttons_by_position[0] = frames < c.held ? buttons[c.strength] : 0;
            step();
            ++frames;
            if (v()->state[3] == 2) {
                EXPECT_EQ(v()->in_special, 1);
            }
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->attack_strength, c.level);
        EXPECT_EQ(v()->in_special, 0);
        EXPECT_EQ(v()->animation_number, 7u);
        EXPECT_EQ(v()->frame_model, 200 + 7) << "the release's animation steps in its frame";
    }
    v()->computer = 0;
}

// Move 3: every strength rises once; the heavy kick takes off at 9.0 and falls after it.
TEST_F(Fighter25, TheRisingKickRisesOnceTheHeavyOneAt9) {
    const int32_t rises[] = {0x50000, 0x70000, 0x90000};
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(testing::Message() << "strength " << int(s));
        start_move(7, 3, s);
        step();
        EXPECT_EQ(v()->speed_y, rises[s]);
        EXPECT_EQ(v()->accel_y, -0x6000);
        while_step(1);
        EXPECT_EQ(v()->state[3], 2) << "no second rise";
        EXPECT_EQ(v()->animation_number, 17u + s);
    }
}

// The dive keeps its facing; its aura is made once the dive moves (a cue-2 frame, turned into
// 1), lives while the frames carry a cue and ends when the fighter is hit.
TEST_F(Fighter25, TheDiveKeepsItsFacingAndItsAuraLivesWhileTheFramesCarryACue) {
    fighter_set_levels(f25(), 1, 0, 3, 0);
    cmd_reset_inputs(f25());
    v()->airborne = 1;
    v()->y_fixed = 100 * 0x10000;
    v()->faces_right = 0;
    v()->opponent_on_right = 1;
    v()->move_number = 0xFFFF;
    feed_held({DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH}, fighter25_command_check);
    ASSERT_EQ(v()->move_number, 6);
    EXPECT_EQ(v()->faces_right, 0) << "the facing it jumped with";
    for (int hit = 0; hit < 2; ++hit) {
        SCOPED_TRACE(hit ? "the fighter hit" : "the frames' cues");
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->special_move_flag = 0;
        start_move(7, 6, 0);
        v()->y_fixed = 100 * 0x10000;
        step();
        EXPECT_EQ(shots().size(), 0u) << "no aura at the dive's start";
        fighter25_spawn_shot(f25(), 4);
        ASSERT_EQ(shots().size(), 1u);
        Fighter* aura = shots()[0];
        run_shot(aura);
        EXPECT_FLOAT_EQ(view(aura)->scale[0], v()->scale[0]) << "at the fighter's own scale";
        EXPECT_EQ(view(aura)->frame_model, 300 + 10);
        v()->frame_cue = 1;
        run_shot(aura);
        EXPECT_EQ(view(aura)->state[0], 1) << "lives while the frame carries a cue";
        if (hit)
            v()->special_move_flag = 1;
        else
            v()->frame_cue = 0;
        run_shot(aura);
        EXPECT_EQ(view(aura)->state[0], 3) << "straight to its free slot";
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->newest_shot, nullptr);
    }
}

// In the dive's fall (step 2) a frame of cue 2 makes the aura and leaves cue 1.
TEST_F(Fighter25, TheDivesFallMakesTheAuraAtItsCueTwoFrames) {
    KitFighter k = fighter25();
    k.banks[2][30].frames[1].cue = 2;
    load(k);
    kit_module_screen(-400, 400);
    start_move(7, 6, 0, 2);
    anim_set_fighter(f25(), 2, 30);
    v()->y_fixed = 200 * 0x10000;
    fighter_set_motion(f25(), {0, 0, 0, 0});
    int made_at = -1;
    for (int i = 0; i < 6 && made_at < 0; ++i) {
        step();
        if (!shots().empty()) made_at = i;
    }
    ASSERT_GE(made_at, 0);
    EXPECT_EQ(v()->frame_cue, 1);
    EXPECT_EQ(v()->projectiles, 1);
}

// The projectile at the fighter's own scale; the reflector grows by 0.1 of it to exactly it.
TEST_F(Fighter25, TheShotsAreAtTheFightersOwnScaleAndTheReflectorGrowsToIt) {
    v()->scale[0] = v()->scale[1] = 1.25f;
    v()->attack_strength = 1;
    Fighter* shot = fighter25_spawn_shot(f25(), 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    EXPECT_FLOAT_EQ(view(shot)->scale[0], 1.25f);
    EXPECT_EQ(view(shot)->speed_x, 0x50000);
    view(shot)->state[0] = 2;
    run_shot(shot); // the vanish keeps the scale
    EXPECT_FLOAT_EQ(view(shot)->scale[0], 1.25f);
    EXPECT_EQ(v()->projectiles, 0);
    start_move(7, 2, 1, 2);
    Fighter* reflector = fighter25_spawn_shot(f25(), 2);
    ASSERT_NE(reflector, nullptr);
    run_shot(reflector);
    EXPECT_FLOAT_EQ(view(reflector)->scale[0], 0.125f);
    int frames = 0;
    while (view(reflector)->state[1] == 0 && frames < 20) {
        run_shot(reflector);
        ++frames;
        EXPECT_LE(view(reflector)->scale[0], 1.25f) << "never past the fighter's scale";
    }
    EXPECT_EQ(frames, 10);
    EXPECT_FLOAT_EQ(view(reflector)->scale[0], 1.25f);
}

// Reflecting a shot, the engine plays fighter 25's own sound 43 (not another fighter's).
TEST_F(Fighter25, OnReflectingTheEnginePlaysItsOwnSound43) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    Fighter* reflector = fighter25_spawn_shot(f25(), 2);
    Fighter* taken = fighter25_spawn_shot(record(1), 0);
    ASSERT_NE(reflector, nullptr);
    ASSERT_NE(taken, nullptr);
    cues.mark();
    hit_shot_reflect(reflector, taken);
    EXPECT_EQ(cues.count_own(43), 1);
    EXPECT_EQ(v()->projectiles, 2);
}

TEST_F(Fighter25, MovesFiveEightAndAboveElevenRunNothingLoggedOnce) {
    LogWatch watch("fighter 25 moves");
    for (uint16_t move : {uint16_t(5), uint16_t(8), uint16_t(12), uint16_t(13), uint16_t(14)}) {
        for (int again = 0; again < 2; ++again) {
            start_move(7, move, 0);
            anim_set_fighter(f25(), 2, 3);
            step();
            EXPECT_EQ(v()->state[3], 0) << move;
            EXPECT_EQ(v()->animation_number, 3u);
        }
    }
    EXPECT_EQ(watch.count("fighter 25's move 5"), 1);
    EXPECT_EQ(watch.count("fighter 25's move 8"), 1);
    EXPECT_EQ(watch.count("fighter 25's moves"), 1) << "12 and above past the directory";
    struct Ready {
        uint16_t move;
        uint8_t airborne, projectiles;
        int ready;
    };
    for (const Ready& r :
         {Ready{0, 0, 1, 0}, Ready{1, 0, 0, 1}, Ready{3, 0, 1, 1}, Ready{5, 0, 0, 0}, Ready{6, 1, 0, 1},
          Ready{6, 0, 0, 0}, Ready{8, 0, 0, 0}, Ready{11, 0, 0, 0}, Ready{12, 0, 0, 0}}) {
        v()->move_number = r.move;
        v()->airborne = r.airborne;
        v()->projectiles = r.projectiles;
        EXPECT_EQ(fighter25_cpu_move_ready(f25()), r.ready) << r.move;
    }
}

// The intro by opponent: against 3 (not on stage 8) piece 0 and animation 82, against 10 piece
// 3 and animation 83 with the mark at its first cue, against 26 animation 80 and no piece nor
// draw, against any other piece 2 and one of 36 or 81 (two draws: the piece's and the pose's).
TEST_F(Fighter25, TheIntroIsChosenByTheOpponent) {
    struct Case {
        int opponent;
        uint8_t stage;
        uint32_t animation;
        int piece; // -1 none
        int draws;
    };
    const Case cases[] = {
        {3, 0, 82, 0, 0}, {3, 8, 81, 2, 2}, {10, 0, 83, 3, 0}, {26, 0, 80, -1, 0}, {12, 0, 81, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << " on stage " << int(c.stage));
        reload_against(c.opponent);
        gmem_stage_number()[0] = c.stage;
        set_random(0x2222);
        fighter_set_levels(f25(), 1, 7, 1, 0);
        v()->action_timer_2 = 5;
        const uint16_t before = random_pair();
        fighter25_intro_pose(f25());
        EXPECT_EQ(draws_since(before), c.draws);
        EXPECT_EQ(v()->state[3], 1);
        if (c.draws == 0) {
            EXPECT_EQ(v()->animation_number, c.animation);
        }
        const std::vector<Object*> pieces = objects_of_kind(192);
        ASSERT_EQ(pieces.size(), c.piece < 0 ? 0u : 1u);
        if (c.piece >= 0) {
            EXPECT_EQ(view(pieces[0])->number, c.piece);
            EXPECT_EQ(view(pieces[0])->substate, 1) << "its init ran at once";
        }
        if (c.opponent != 10) continue;
        EXPECT_EQ(v()->action_timer_2, 0);
        int frames = 0;
        while (v()->action_timer_2 == 0 && frames < 10) {
            fighter25_intro_pose(f25());
            ++frames;
        }
        EXPECT_EQ(v()->action_timer_2, 1) << "at the pose's first cue";
        EXPECT_EQ(v()->frame_cue, 1) << "the cue is not cleared";
    }
}

// The default intro stands in any frame in which the fighter's side has won; the answering
// intros play on.
TEST_F(Fighter25, TheDefaultIntroStandsInAnyFrameItsSideHasWon) {
    for (int opponent : {12, 10}) {
        SCOPED_TRACE(testing::Message() << "against " << opponent);
        reload_against(opponent);
        fighter_set_levels(f25(), 1, 7, 1, 0);
        fighter25_intro_pose(f25());
        ASSERT_EQ(v()->state[3], 1);
        game()->winner_side = int8_t(v()->side);
        fighter25_intro_pose(f25());
        EXPECT_EQ(v()->state[1], opponent == 10 ? 7 : 0);
    }
}

// The intro's pieces hold while intros are held and during the opponent's flash; the default's
// waits out its 176 frames while the fighter plays, then drifts away.
TEST_F(Fighter25, TheIntroPiecesFreezeWhileIntrosAreHeldAndDuringTheOpponentsFlash) {
    fighter_set_levels(f25(), 1, 7, 1, 0);
    Object* piece = fighter25_spawn_effect(f25(), 2);
    ASSERT_NE(piece, nullptr);
    ObjectView* o = view(piece);
    EXPECT_EQ(o->timer, 176);
    for (int hold = 0; hold < 2; ++hold) {
        game()->intros_held = hold == 0;
        fighter(1)->super_flash = hold == 1;
        kit_module_run_kind(piece);
        EXPECT_EQ(o->timer, 176) << (hold ? "the flash" : "intros held");
    }
    game()->intros_held = 0;
    fighter(1)->super_flash = 0;
    kit_module_run_kind(piece);
    EXPECT_EQ(o->timer, 175);
    o->timer = 1;
    kit_module_run_kind(piece);
    EXPECT_EQ(o->stage, 1);
    EXPECT_EQ(o->frame_model, 300 + 14);
    EXPECT_EQ(fighter25_spawn_effect(f25(), 7), nullptr);
    Object* nothing = fighter25_spawn_effect(f25(), 4);
    ASSERT_NE(nothing, nullptr);
    kit_module_run_kind(nothing);
    EXPECT_EQ(view(nothing)->substate, 0) << "numbers without steps do nothing";
}

// The win pose 44 + the offset of Fighter.win_pose_draw (0-5 over its 16 bytes); a byte past
// them reads the last (3), logged once.
TEST_F(Fighter25, TheWinPoseByItsDrawReadsTheLastOffsetPastTheTable) {
    LogWatch watch("fighter 25 win poses");
    const uint8_t draws[] = {0, 5, 6, 11, 15, 16, 255};
    const uint32_t poses[] = {44, 49, 44, 49, 47, 47, 47};
    for (size_t i = 0; i < sizeof draws; ++i) {
        fighter_set_levels(f25(), 1, 4, 2, 2);
        v()->win_pose_draw = draws[i];
        fighter25_win_pose(f25());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, poses[i]) << int(draws[i]);
    }
    EXPECT_EQ(watch.count("fighter 25's win poses"), 1);
}

TEST_F(Fighter25, ShotVariantsPastTheirTablesRunNothingLoggedOnce) {
    LogWatch watch("fighter 25 shot variants");
    for (uint8_t variant : {uint8_t(3), uint8_t(6), uint8_t(200)}) {
        Fighter* shot = fighter25_spawn_shot(f25(), variant);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        run_shot(shot);
        EXPECT_EQ(view(shot)->state[0], 0) << int(variant);
    }
    EXPECT_EQ(watch.count("fighter 25's shot variants"), 1);
}

} // namespace
