// Fighter 41's module on builder fighters: the sequence super's exact presses and its finisher,
// the grab from a heavy dash, the storm's charge and its re-arming box, the super that ended the
// round and the win pose it chooses, the flying object's landing, the projectile by strength,
// the trail pieces, the effects held by a flash, the finisher's clock guard with the object pool
// full, the computer's draws and the bounds.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter41.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/objects.h"
#include <initializer_list>
#include <stddef.h>
#include <string.h>

namespace {

// Fighter 41 with 80 special animations of four frames of 1 that end, each frame's model naming
// its animation (200 + n), and 40 object and 12 boxed animations.
KitFighter fighter41(void) {
    KitFighter k = kit_fighter_standard(41);
    k.banks[2] = kit_animations(80, 4, 1, 200);
    k.object_animations = kit_animations(40, 3);
    k.boxed_animations = kit_animations(12, 3);
    return k;
}

// Objects of kind 263 of a variant on list 0, in list order.
std::vector<Object*> effects(int variant) {
    std::vector<Object*> out;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (int l = 0; l < 10; ++l)
        for (Object* o = lists->first[l]; o && out.size() < 64; o = view(o)->next)
            if (view(o)->routine == 263 && (variant < 0 || view(o)->number == variant)) out.push_back(o);
    return out;
}

class Fighter41 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter41());
        set_random(0x1234);
        kit_module_screen(-400, 400);
    }
    static Fighter* f41() { return record(0); }
    static void step() { fighter41_special_steps(f41()); }
    // Puts the six button words (held and before) into Fighter.buttons and the others.
    static void press(uint16_t held, uint16_t before) { feed(held, before); }
};

// Move 8's continuations: on a marked frame the pressed word must be the table's press exactly.
TEST_F(Fighter41, TheSequenceContinuesOnlyOnTheExactPress) {
    struct Case {
        const char* name;
        uint8_t step;
        uint16_t held, before;
        uint8_t next;
    };
    const Case cases[] = {
        {"light punch at 0", 0, LIGHT_PUNCH, 0, 1},
        {"light punch with light kick at 0", 0, LIGHT_PUNCH | LIGHT_KICK, 0, 0},
        {"medium punch at 0", 0, MEDIUM_PUNCH, 0, 0},
        {"light kick at 2", 2, LIGHT_KICK, 0, 1},
        {"heavy kick at 7", 7, HEAVY_KICK, 0, 1},
        {"heavy kick held from before at 7", 7, HEAVY_KICK, HEAVY_KICK, 0},
        {"heavy punch at 6 with light punch held", 6, HEAVY_PUNCH | LIGHT_PUNCH, LIGHT_PUNCH, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(8, 8, 2, 5);
        v()->rave_step = c.step;
        v()->rave_next = 0;
        v()->frame_mark = 1;
        press(c.held, c.before);
        fighter41_command_check(f41());
        EXPECT_EQ(v()->rave_next, c.next);
        EXPECT_EQ(v()->move_number, 8);
    }
    // Without a mark nothing is read.
    start_move(8, 8, 2, 5);
    v()->rave_step = 0;
    v()->rave_next = 0;
    v()->frame_mark = 0;
    press(LIGHT_PUNCH, 0);
    fighter41_command_check(f41());
    EXPECT_EQ(v()->rave_next, 0);
}

// After the eighth continuation (rave_step 8, and any step past the table reads its last entry,
// the finisher's turn) only down, down-back, back + heavy punch starts move 9.
TEST_F(Fighter41, AfterTheEighthContinuationOnlyTheFinisherCommandStartsMoveNine) {
    struct Case {
        const char* name;
        uint8_t step;
        uint16_t button;
        uint16_t move;
    };
    const Case cases[] = {{"heavy punch", 8, HEAVY_PUNCH, 9},
                          {"light punch", 8, LIGHT_PUNCH, 8},
                          {"heavy punch past the table", 40, HEAVY_PUNCH, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        start_move(8, 8, 2, 5);
        v()->rave_step = c.step;
        v()->rave_next = 0;
        const uint16_t words[] = {DOWN, DOWN, DOWN_BACK, DOWN_BACK, BACK, uint16_t(BACK | c.button)};
        uint16_t before = 0;
        for (uint16_t w : words) {
            v()->frame_mark = 1;
            press(w, before);
            before = w;
            fighter41_command_check(f41());
        }
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->rave_next, 0) << "a plain press never continues at the finisher's turn";
        if (c.move == 9) {
            EXPECT_EQ(v()->state[3], 0);
            EXPECT_EQ(v()->attack_strength, 2);
        }
    }
}

// Move 8 waits for its flash on a frame with any non-zero cue, stepping its animation meanwhile:
// a first frame without a cue moves on to the cued one instead of waiting for good.
TEST_F(Fighter41, TheSequenceSupersFlashComesOnTheFirstCuedFrame) {
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> cues;
        int frames; // step 1's frames up to the flash
    };
    const Case cases[] = {{"cue on the first frame", {3, 0, 0, 0}, 1},
                          {"two frames without a cue", {0, 0, 5, 0}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter41();
        set_special_frames(k, 65, c.cues);
        load(k);
        start_move(8, 8, 0, 0);
        v()->meter = 300;
        step(); // step 0: the animation set
        ASSERT_EQ(v()->state[3], 1);
        EXPECT_EQ(frames_at_step(fighter41_special_steps, 1, 10), c.frames);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->super_flash, 1);
    }
}

// The grab's turn from a heavy dash on frames of cue 4 or more, even where the permission
// refuses (a special running); at strength 1, or on a cue below 4, the permission decides.
TEST_F(Fighter41, TheGrabStartsFromAHeavyDashOnCueFourOrMore) {
    struct Case {
        const char* name;
        uint8_t strength, cue;
        uint16_t move;
    };
    const Case cases[] = {{"heavy dash, cue 4", 2, 4, 4},
                          {"heavy dash, cue 8", 2, 8, 4},
                          {"heavy dash, cue 3", 2, 3, 3},
                          {"medium dash, cue 4", 1, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        const uint16_t ring[] = {BACK, DOWN, FORWARD, UP};
        uint16_t before = 0;
        for (int i = 0; i < 6; ++i) {
            start_move(7, 3, c.strength, 4);
            v()->frame_cue = c.cue;
            const uint16_t w = uint16_t(ring[i % 4] | (i == 5 ? LIGHT_PUNCH : 0));
            v()->pad_buttons[0] = w; // the rotation reads the raw pad
            kit_module_buttons(w, before, 0);
            before = w;
            fighter41_command_check(f41());
            if (v()->move_number == 4) break;
        }
        EXPECT_EQ(v()->move_number, c.move);
    }
}

// Move 6: at level 2 the charge (step 3) ends early when the punch is let go; levels 0 and 1
// go from the flash straight to the release (step 4).
TEST_F(Fighter41, TheStormChargesOnlyAtLevelTwoAndReleasesWhenThePunchIsLetGo) {
    KitFighter k = fighter41();
    for (int n : {47, 48, 49})
        set_special_frames(k, n, {0, 1, 0, 0, 0, 0});
    set_special_frames(k, 49, {0, 1, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2});
    load(k);
    struct Case {
        const char* name;
        uint8_t level;
        int let_go_after; // frames of the charge with the punch held (-1: held throughout)
        int charge_frames_at_least, charge_frames_at_most;
    };
    const Case cases[] = {{"level 0", 0, -1, 0, 0},
                          {"level 1", 1, -1, 0, 0},
                          {"level 2 held", 2, -1, 55, 60},
                          {"level 2 let go", 2, 5, 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v()->meter = 300;
        start_move(8, 6, c.level);
        v()->held_for_moves = HEAVY_PUNCH;
        int frames = 0, charge = 0;
        while (v()->state[3] < 4 && frames++ < 200) {
            if (v()->state[3] == 3) {
                if (c.let_go_after >= 0 && charge >= c.let_go_after) v()->held_for_moves = 0;
                ++charge;
            }
            step();
        }
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_GE(charge, c.charge_frames_at_least);
        EXPECT_LE(charge, c.charge_frames_at_most);
        EXPECT_EQ(v()->animation_number, c.level == 2 ? 52u : 47u + c.level);
    }
}

// The storm box stands in front of her and, after each hit the engine counted (its stage set),
// hits again while the storm runs; the storm's end ends it.
TEST_F(Fighter41, TheStormBoxHitsAgainAfterEachCountedHitWhileTheStormRuns) {
    fighter_set_levels(f41(), 1, 0, 8, 5);
    v()->move_number = 6;
    v()->storm_over = 0;
    v()->x_fixed = 0x100000;
    Fighter* box = fighter41_spawn_shot(f41(), 3, 0);
    ASSERT_NE(box, nullptr);
    run_shot(box);
    EXPECT_EQ(view(box)->health, 255);
    EXPECT_EQ(view(box)->x_fixed, 0x100000 + 12 * 0x10000);
    for (int hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        view(box)->state[1] = 1; // the engine's mark of a counted hit
        view(box)->collides = 0;
        view(box)->health = 0;
        run_shot(box);
        EXPECT_EQ(view(box)->state[0], 1) << "still running";
        EXPECT_EQ(view(box)->state[1], 0);
        EXPECT_EQ(view(box)->collides, 1);
        EXPECT_EQ(view(box)->health, 255);
    }
    v()->storm_over = 1;
    run_shot(box);
    EXPECT_EQ(view(box)->state[0], 2);
    EXPECT_EQ(view(box)->collides, 2);
    EXPECT_EQ(view(box)->active, 0);
    run_shot(box); // the end: the count given back
    EXPECT_EQ(v()->projectiles, 0);
}

// The super on whose frame the opponent's health fell below 0 is kept; the setup and the win
// pose clear it. The win variant: 1 to 3 by that super in a later or the final round, else 0.
TEST_F(Fighter41, TheSuperThatEndedTheRoundChoosesTheWinPose) {
    for (uint16_t move : {uint16_t(5), uint16_t(6), uint16_t(7), uint16_t(8), uint16_t(9)}) {
        SCOPED_TRACE(move);
        v()->fighter41_won_with = 0;
        fighter(1)->health = -1;
        start_move(move >= 6 ? 8 : 7, move, 0, 2);
        step();
        EXPECT_EQ(v()->fighter41_won_with, move >= 6 ? move : 0);
    }
    fighter(1)->health = 100;
    v()->fighter41_won_with = 7;
    fighter41_setup(f41());
    EXPECT_EQ(v()->fighter41_won_with, 0);
    struct Case {
        uint8_t round, final_round, won_with;
        uint8_t variant;
        uint32_t animation;
    };
    const Case cases[] = {{0, 0, 6, 0, 44}, {1, 0, 6, 3, 47}, {1, 0, 8, 3, 47}, {0, 1, 9, 3, 47},
                          {2, 0, 7, 2, 46}, {1, 0, 0, 1, 45}, {1, 0, 5, 1, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << int(c.round) << " won with " << int(c.won_with));
        game()->round = c.round;
        game()->final_round = c.final_round;
        v()->fighter41_won_with = c.won_with;
        fighter_set_levels(f41(), 1, 4, 2, 2);
        fighter41_win_pose(f41());
        EXPECT_EQ(v()->number, c.variant);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->fighter41_won_with, 0);
        EXPECT_EQ(v()->state[3], 3);
    }
    game()->round = game()->final_round = 0;
}

// Win pose 2's flying object: the first landing point, in view and ahead of her; the second
// table when the first lies behind the start and the opponent is fighter 23 or 42; it lands on
// its first frame when its target lies above its start.
TEST_F(Fighter41, TheFlyingObjectLandsByTheTablesAndAtOnceWhenItsTargetIsAbove) {
    struct Case {
        const char* name;
        int opponent;
        int32_t her_x, other_x, other_y;
        int16_t target_x, target_y;
        int lands_at_once;
    };
    // Facing right at x 0; the opponent faces left, so the point is its x + dx.
    const Case cases[] = {
        {"fighter 12 ahead", 12, 0, 100, 0, 100 + 36, 0, 0},
        {"fighter 23 ahead (its point is 21 behind it)", 23, 0, 100, 0, 100 - 21, 0, 0},
        {"fighter 23 behind: the second table", 23, 0, -100, 0, -100 + 8, 17, 0},
        {"fighter 12 behind: the first table", 12, 0, -100, 0, -100 + 36, 0, 0},
        {"fighter 42 behind: the second table", 42, 0, -100, 0, -100 + 0, 0, 0},
        {"a target above the start", 12, 0, 100, 200, 100 + 36, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter41(), c.opponent);
        kit_module_screen(-400, 400);
        obj_pool_init();
        v()->faces_right = 1;
        v()->x_fixed = c.her_x << 16;
        v()->y_fixed = 0;
        fighter(1)->faces_right = 0;
        fighter(1)->x_fixed = c.other_x << 16;
        fighter(1)->y_fixed = c.other_y << 16;
        for (float& s : fighter(1)->scale)
            s = 1.0f;
        for (float& s : v()->scale)
            s = 1.0f;
        Object* flyer = fighter41_spawn_effect(f41(), 2, 0);
        ASSERT_NE(flyer, nullptr);
        kit_module_run_kind(flyer);
        EXPECT_EQ(view(flyer)->timer, c.target_x);
        EXPECT_EQ(view(flyer)->second_timer, c.target_y);
        EXPECT_EQ(view(flyer)->stage, c.lands_at_once ? 1 : 0);
        if (c.lands_at_once) {
            EXPECT_EQ(view(flyer)->whole_y, c.target_y);
        }
    }
}

TEST_F(Fighter41, TheProjectileByStrengthAndFacing) {
    struct Case {
        uint8_t strength, faces_right;
        float scale;
        int32_t speed_x;
    };
    const Case cases[] = {
        {0, 1, 0.7f, 0x40000}, {1, 1, 0.7f, 0x50000}, {2, 1, 1.0f, 0x60000}, {1, 0, 0.7f, -0x50000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "strength " << int(c.strength) << " facing right " << int(c.faces_right));
        obj_shot_pool_init();
        v()->faces_right = c.faces_right;
        v()->attack_strength = c.strength;
        v()->x_fixed = 0;
        for (float& s : v()->scale)
            s = 1.0f;
        Fighter* shot = fighter41_spawn_shot(f41(), 0, 0);
        ASSERT_NE(shot, nullptr);
        run_shot(shot); // init
        EXPECT_FLOAT_EQ(view(shot)->scale[0], c.scale);
        EXPECT_FLOAT_EQ(view(shot)->scale[1], c.scale);
        EXPECT_EQ(view(shot)->speed_x, c.speed_x);
        EXPECT_EQ(view(shot)->x_fixed, c.faces_right ? 64 << 16 : -(64 << 16));
        const int32_t x = view(shot)->x_fixed;
        run_shot(shot);
        EXPECT_EQ(view(shot)->x_fixed - x, c.speed_x) << "one frame's flight";
    }
}

// Trail pieces: 0 to 2 behind her facing her way, 3 to 5 in front facing against her, each
// scaled by its entry (item 0 keeps her scale).
TEST_F(Fighter41, TrailPiecesZeroToTwoLieBehindAndThreeToFiveInFrontFacingAgainstHer) {
    const struct {
        uint8_t item;
        int32_t dx; // from her x, facing right
        float scale;
    } pieces[] = {{0, -48, 1.0f}, {1, -48, 0.8f}, {2, -48, 0.6f},
                  {3, 48, 0.8f},  {4, 64, 0.6f},  {5, 72, 0.4f}};
    for (uint8_t facing = 0; facing < 2; ++facing) {
        for (const auto& p : pieces) {
            SCOPED_TRACE(testing::Message() << "item " << int(p.item) << " facing right " << int(facing));
            obj_pool_init();
            v()->faces_right = facing;
            v()->x_fixed = 0x200000;
            for (float& s : v()->scale)
                s = 1.0f;
            Object* piece = fighter41_spawn_effect(f41(), 6, p.item);
            ASSERT_NE(piece, nullptr);
            kit_module_run_kind(piece);
            EXPECT_EQ(view(piece)->whole_x, 32 + (facing ? p.dx : -p.dx));
            EXPECT_EQ(view(piece)->faces_right, p.item > 2 ? facing ^ 1 : facing);
            EXPECT_FLOAT_EQ(view(piece)->scale[0], p.scale);
        }
    }
}

// During the opponent's super flash every effect holds (no step, no look taken), while her
// shots go on moving.
TEST_F(Fighter41, DuringTheOpponentsFlashEffectsHoldAndShotsMove) {
    obj_pool_init();
    obj_shot_pool_init();
    Object* piece = fighter41_spawn_effect(f41(), 6, 1);
    Fighter* shot = fighter41_spawn_shot(f41(), 0, 0);
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(shot, nullptr);
    kit_module_run_kind(piece);
    run_shot(shot);
    fighter(1)->super_flash = 1;
    const uint8_t substate = view(piece)->substate;
    const uint32_t frame_timer = view(piece)->frame_timer;
    const int32_t x = view(shot)->x_fixed;
    for (int i = 0; i < 5; ++i) {
        kit_module_run_kind(piece);
        run_shot(shot);
    }
    EXPECT_EQ(view(piece)->substate, substate);
    EXPECT_EQ(view(piece)->frame_timer, frame_timer);
    EXPECT_NE(view(shot)->x_fixed, x);
    fighter(1)->super_flash = 0;
}

// Move 9 holds the round clock only together with its guard: with the object pool full the
// clock is left alone, so a finisher cut off before cue 2 cannot hold it for good.
TEST_F(Fighter41, TheFinisherHoldsTheClockOnlyWithItsGuard) {
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the object pool full" : "a free object");
        obj_pool_init();
        if (full) kit_fill_object_pool(0);
        game()->clock_hold = 0;
        start_move(8, 9, 2);
        step();
        EXPECT_EQ(game()->clock_hold, full ? 0 : -1);
        EXPECT_EQ(int(effects(9).size()), full ? 0 : 1);
        // She is hit: the move is left before its cue 2.
        fighter_set_levels(f41(), 1, 1, 0, 0);
        for (Object* guard : effects(9))
            kit_module_run_kind(guard);
        EXPECT_EQ(game()->clock_hold, 0) << "the clock runs again";
        EXPECT_EQ(effects(9).size(), 0u);
    }
}

// The computer's grab from the heavy dash: on cue 4 with a mark up to its level, one draw, one
// time in four; a human never draws.
TEST_F(Fighter41, TheComputersGrabFromTheDashDrawsOnce) {
    KitFighter k = fighter41();
    set_special_frames(k, 27, {4, 4}, {1, 1});
    load(k);
    for (uint16_t pair : {uint16_t(0x1234), uint16_t(0x4321), uint16_t(0x0F0F), uint16_t(0x2222)}) {
        for (int computer = 0; computer < 2; ++computer) {
            SCOPED_TRACE(testing::Message() << std::hex << pair << (computer ? " computer" : " human"));
            set_random(pair);
            const uint16_t kept = random_pair();
            v()->computer = uint8_t(computer);
            v()->level = 3;
            start_move(7, 3, 2, 4);
            anim_set_fighter(f41(), 2, 27);
            step();
            EXPECT_EQ(draws_since(kept), computer ? 1 : 0);
            set_random(kept);
            const int grabs = computer && (matchobj_random() & 3) == 0;
            EXPECT_EQ(v()->move_number, grabs ? 4 : 3);
        }
    }
    v()->computer = 0;
}

TEST_F(Fighter41, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer, clears_attack;
    };
    const Case cases[] = {{0, 0, 0, 1, 0},   {0, 1, 0, 0, 0},   {3, 0, 0, 1, 0},   {4, 0, 0, 1, 1},
                          {10, 0, 0, 1, 1},  {6, 0, 300, 1, 0}, {6, 1, 300, 0, 0}, {7, 0, 0, 0, 0},
                          {8, 0, 168, 1, 0}, {8, 1, 168, 0, 0}, {9, 0, 300, 0, 0}, {11, 0, 0, 0, 0},
                          {12, 0, 300, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter41_cpu_move_ready(f41()), c.answer);
        EXPECT_EQ(v()->attacking, c.clears_attack ? 0 : 1);
    }
}

// Bounds: a move past 11, an effect variant past 10 and a shot variant past 3 run nothing; the
// shot impacts by number take their last entry (none).
TEST_F(Fighter41, MovesAndVariantsPastTheirTablesRunNothing) {
    for (uint16_t move : {uint16_t(12), uint16_t(200)}) {
        start_move(7, move, 0);
        const uint32_t animation = v()->animation_number;
        step();
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
        EXPECT_EQ(v()->animation_number, animation);
    }
    obj_pool_init();
    Object* odd = fighter41_spawn_effect(f41(), 77, 0);
    ASSERT_NE(odd, nullptr);
    kit_module_run_kind(odd);
    EXPECT_EQ(view(odd)->substate, 0);
    obj_shot_pool_init();
    Fighter* shot = fighter41_spawn_shot(f41(), 9, 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 0);
    // A shot of variant 9 that ends (the engine's end) gives its count back without an impact.
    view(shot)->state[0] = 2;
    view(shot)->connected = 1;
    view(shot)->number = 1;
    run_shot(shot);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(effects(7).size(), 1u) << "the close box's impact";
}

// Move 6 contains move 0's command (down, down-forward, forward + punch): with a level's gauge
// the super comes first.
TEST(Fighter41Commands, TheStormSuperIsCheckedBeforeTheProjectileItContains) {
    const struct {
        const char* name;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    } cases[] = {{"a level's gauge: super 6", 56, 8, 6}, {"one below it: the projectile", 55, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter41(), "d df f d df+P", c.meter, 80);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

// The effect objects' own views lie off the words the save walk reads as pointers.
TEST(Fighter41Places, TheEffectsViewsLieOffThePointerWords) {
    const struct {
        const char* name;
        size_t offset, size;
    } rows[] = {{"flight_speed_x", offsetof(ObjectView, flight_speed_x), 4},
                {"flight_speed_y", offsetof(ObjectView, flight_speed_y), 4},
                {"flight_accel_y", offsetof(ObjectView, flight_accel_y), 4},
                {"owner_frame_byte", offsetof(ObjectView, owner_frame_byte), 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        for (size_t pointer : {size_t(0x20), size_t(0x28), size_t(0x40)})
            EXPECT_TRUE(r.offset + r.size <= pointer || r.offset >= pointer + 8);
        EXPECT_TRUE(r.offset + r.size <= 0xD8 || r.offset >= 0x110);
    }
}

} // namespace
