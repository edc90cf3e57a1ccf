// Fighter 10's module on builder fighters: the commands told apart by their buttons, the top
// super's level, the rolls' walls and hit counts, the kick super's launch, rebound and ends by
// level, the strike's rebound and follow-up, the guard counter's dashes, the cross-screen moves'
// places and fades, the leap's speed, the computer's answers, the intros' waits on their
// opponents' signals, the jump attack that turns into a ground state, the ride-on hit box that is
// not counted, and the tables' bounds; a fight with its moves gives the same bytes twice and
// through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter10.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 10 with 64 special animations of four frames of 2 that end, a cue of 1 on the second
// (model 200 + n), bank 0 up to pose 86, and 8 object and boxed animations.
KitFighter fighter10(void) {
    // The builder starts from the standard kit and replaces what these tests read by number, so an
    // animation number in an expectation, such as 27 + strength, must stay below 64 in bank 2.
    KitFighter k = kit_fighter_standard(10);
    k.banks[2] = kit_animations(64, 4, 2, 200, 1);
    // Pads the bank with copies of its first animation until indexes 0 to 89 exist. The loop below
    // writes by index up to 84 and does not grow the bank itself, so the padding has to come
    // first.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : {36, 81, 82, 83, 84})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2)[0];
    k.object_animations = kit_animations(8, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Copies the bytes of animation_rate into a float instead of converting its value, since the field
// holds the rate as float bits. A plain cast would turn the stored bits of 1.0 into a huge number.
float rate_of(const FighterView* f) {
    float r;
    memcpy(&r, &f->animation_rate, sizeof r);
    return r;
}

// Fixture for the tests that drive the module's functions directly. A step here runs the special
// move's code and not a whole fight frame, so a test writes by hand what the rest of a fight would
// supply: at_wall, connected, held directions, button words and the opponent's place.
class Fighter10 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter10());
        // A fixed seed makes the random draws the same on each run; the intro test also counts
        // draws from a kept point.
        set_random(0x1234);
        // These edges are what the cross-screen test measures its places from: 64 beyond 300 is
        // 364.
        kit_module_screen(-300, 300);
        v()->groove = 0;
    }
    static Fighter* f10() { return record(0); }
    static void step() { fighter10_special_steps(f10()); }
    static StageScreenView* screen() { return view(reinterpret_cast<StageScreen*>(gmem_stage_screen())); }
};

// Each row feeds a motion to a fresh builder fighter and reads which state group (r2) and move
// number come out. Rows sharing a motion are the point: two punches give move 4 where one gives 9.
// The pair with 168 and 167 of meter fixes the limit exactly, since one unit less turns move 14 in
// group 8 into the roll, move 5 in group 7.
TEST(Fighter10Commands, TheButtonsTellTheSharedMotionsApartAndTheTopSuperTakesLevelTwo) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"forward, down, down-forward, two punches", "f d df+PP", 0, 7, 4},
        {"the same with one punch", "f d df+LP", 0, 7, 9},
        {"forward, down, down-forward, two kicks", "f d df+KK", 0, 7, 13},
        {"back, down, down-back, two kicks", "b d db+KK", 0, 7, 1},
        {"back, down, down-back, two punches", "b d db+PP", 0, 7, 3},
        {"the top super with a light punch", "charge b f b f+P", 168, 8, 14},
        {"the top super refused below the top gauge: the roll", "charge b f b f+P", 167, 7, 5},
        {"the kick super", "charge b f b f+K", 56, 8, 6},
        {"the charge dive", "charge d u+P", 0, 7, 7},
        {"the charge strike", "charge d u+K", 0, 7, 8},
        {"the charge kick jump", "charge b f+K", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter10(), c.motion, c.meter, 120);
        // Asserted before the two values below, which mean nothing when the motion could not be
        // played.
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // This is a plain TEST without the fixture, so it resets the kit itself after its last
    // fighter.
    kit_reset();
}

TEST_F(Fighter10, TheTopSuperTakesLevelTwoWhateverButton) {
    for (uint16_t button : {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH}) {
        SCOPED_TRACE(button);
        fighter_set_levels(f10(), 1, 0, 0, 0);
        cmd_reset_inputs(f10());
        v()->meter = 168;
        // A number that no move has, so the 14 left by the previous button cannot satisfy the
        // check below.
        v()->move_number = 0xFFFF;
        // Builds the charge motion frame by frame: 61 frames of back, two forward, two back, then
        // one forward together with the button, 66 entries in all. The button goes in the last
        // entry because the motion has to be complete when it is pressed.
        std::vector<uint16_t> held(61, BACK);
        for (uint16_t d : {FORWARD, BACK})
            held.insert(held.end(), 2, d);
        held.push_back(uint16_t(FORWARD | button));
        feed_held(held, fighter10_command_check);
        EXPECT_EQ(v()->move_number, 14);
        EXPECT_EQ(v()->attack_strength, 2);
    }
}

// at_wall names the side of the wall: 2 stops a roll facing right and 1 a roll facing left, while
// a wall behind (1 when facing right) lets it run its full 33 frames. Each connection takes one
// off action_timer_2, also below zero: the punch roll begins with 3, so four hits leave -1, and
// the top roll goes from 9 to 0 in nine.
TEST_F(Fighter10, TheRollsStopAtTheWallAheadAndHitAtMostTheirCount) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t step, faces_right, at_wall;
        int hits_met;
        int16_t hits_left;
        uint8_t spent;
        int frames;
    };
    const Case cases[] = {
        {"punch roll, four hits met", 5, 2, 1, 0, 4, -1, 1, 33},
        {"punch roll, wall ahead facing right", 5, 2, 1, 2, 0, 3, 0, 1},
        {"punch roll, wall behind facing right", 5, 2, 1, 1, 0, 3, 0, 33},
        {"punch roll, wall ahead facing left", 5, 2, 0, 1, 0, 3, 0, 1},
        {"top roll, nine hits met", 14, 4, 1, 0, 9, 0, 1, 97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts one step before the roll, so that the module's own take-off sets the speed, the
        // time and the hit count instead of the test.
        start_move(c.move == 14 ? 8 : 7, c.move, c.move == 14 ? 2 : 0, c.step - 1);
        v()->faces_right = c.faces_right;
        anim_set_fighter(f10(), 2, 7);
        // Plays the animation up to its cue, which the take-off waits for. The loop has no limit
        // of its own and relies on the builder giving this animation a cue on its second frame.
        while (!v()->frame_cue)
            anim_step_fighter(f10());
        step(); // the take-off at the cue
        ASSERT_EQ(v()->state[3], c.step);
        EXPECT_EQ(v()->speed_x, c.faces_right ? (c.move == 14 ? 0x90000 : 0x50000) : -0x50000);
        // Written after the take-off, so the first step to see the wall is one of the roll itself.
        // That is why the rows with a wall ahead expect exactly 1 frame.
        v()->at_wall = c.at_wall;
        int frames = 0, hits = 0;
        // Hands over one connection per frame until the row's number is met, then lets the roll
        // run out. The limit of 200 is above the longest roll, 97 frames, and keeps a roll that
        // does not end from hanging the test.
        while (v()->state[3] == c.step && frames < 200) {
            if (hits < c.hits_met) {
                v()->connected = 1;
                ++hits;
            }
            step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->action_timer_2, c.hits_left);
        EXPECT_EQ(v()->attack_spent, c.spent);
        EXPECT_EQ(v()->pushing, 1);
        // The same fighter serves the next row, and the wall rows expect an unspent attack.
        v()->attack_spent = 0;
    }
}

// The roll's hit count ends at 1 or below: a count a loaded state carries as 0 spends the attack
// at the next connection instead of letting it hit on.
TEST_F(Fighter10, ARollsHitCountLoadedAtZeroSpendsTheAttackAtTheNextHit) {
    for (uint16_t move : {uint16_t(5), uint16_t(14)}) {
        SCOPED_TRACE(move);
        // Enters the roll's own step directly, 4 for the top roll and 2 for the punch roll. The
        // take-off would write a fresh hit count over the 0 under test, and since it is skipped
        // the time left has to be given by hand too.
        start_move(move == 14 ? 8 : 7, move, 0, move == 14 ? 4 : 2);
        v()->action_timer = 50;
        v()->action_timer_2 = 0;
        v()->attack_spent = 0;
        v()->at_wall = 0;
        // The count is already 0 when this connection arrives, so a module that compared it with
        // exactly 1 would miss the end and leave the attack unspent.
        v()->connected = 1;
        step();
        EXPECT_EQ(v()->attack_spent, 1);
    }
}

// Move 6 by level and facing: the flash, the launch (7.0 forward, 0.25 against it, 2.0 up,
// -0.25), the rebound at the landing (9.0, 0.0625, 2.0, -0.25; animation 14 + level), then by
// level the end (17), the crouching dash (18; 8.0 with 0.25 against it) or the hop (19; 0.5
// forward, then 2.25 backward and 7.0 up, -0.3125) with its landing (20), and the stand.
TEST_F(Fighter10, TheKickSuperLaunchesReboundsAndEndsByLevel) {
    KitFighter k = fighter10();
    // The flash and the launch each wait for a cue, so these animations need two of them with a
    // frame without a cue in between; the standard ones have a single cue and the move could not
    // get past the second wait.
    for (int n : {11, 12, 13, 18}) // the flash's cue and the launch's (the dash's twice)
        set_special_frames(k, n, {0, 1, 0, 1, 0, 0});
    set_special_frames(k, 19, {0, 1, 0, 0});
    load(k);
    struct Case {
        uint8_t level, faces_right;
        std::vector<uint8_t> steps; // the steps visited after the start
    };
    // The paths share steps 1 to 5 and the closing 10. Level 0 goes straight from 5 to 10, level 1
    // passes through 6 and 7 for the dash, and level 2 through 8 and 9 for the hop and its
    // landing. Both facings are run because the sideways speeds change sign with them.
    const Case cases[] = {{0, 1, {1, 2, 3, 4, 5, 10}},       {0, 0, {1, 2, 3, 4, 5, 10}},
                          {1, 1, {1, 2, 3, 4, 5, 6, 7, 10}}, {1, 0, {1, 2, 3, 4, 5, 6, 7, 10}},
                          {2, 1, {1, 2, 3, 4, 5, 8, 9, 10}}, {2, 0, {1, 2, 3, 4, 5, 8, 9, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << int(c.level) << " facing right " << int(c.faces_right));
        const int32_t forward = c.faces_right ? 1 : -1;
        // Filled again for each row, because the start pays from the meter and a later row would
        // otherwise begin with what the earlier ones left.
        v()->meter = 300;
        start_move(8, 6, c.level);
        v()->faces_right = c.faces_right;
        // With the place and the floor at 0, the landing check can ask for exactly 0. A fall that
        // went past the floor and was not put back would show as a negative height.
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->counts_as_crouching = 0;
        step();
        EXPECT_EQ(v()->animation_number, 11u + c.level);
        EXPECT_LT(v()->meter, 300) << "paid";
        std::vector<uint8_t> visited;
        int frames = 0;
        while (v()->state[2] == 8 && frames++ < 300) {
            // The step number is taken before and after each call, so the values below are read on
            // the very frame a step is left, before the next one moves the fighter or slows it.
            // The end of the move counts as a change too, since state[2] then stops being 8.
            const uint8_t was = v()->state[3];
            if (visited.empty() || visited.back() != was) visited.push_back(was);
            step();
            const uint8_t now = v()->state[3];
            if (now == was && v()->state[2] == 8) continue;
            if (was == 1) {
                EXPECT_EQ(v()->super_flash, 1);
            } else if (was == 2) {
                EXPECT_EQ(v()->super_flash, 0);
            } else if (was == 3) {
                EXPECT_EQ(v()->airborne, 1);
                // Speeds are 16.16 fixed point: 0x70000 is 7.0 and 0x4000 is 16384 / 65536 = 0.25.
                // The slowing carries the opposite sign of the speed, so facing left gives -7.0
                // and +0.25.
                EXPECT_EQ(v()->speed_x, forward * 0x70000);
                EXPECT_EQ(v()->accel_x, forward * -0x4000);
                EXPECT_EQ(v()->speed_y, 0x20000);
                EXPECT_EQ(v()->accel_y, -0x4000);
            } else if (was == 4) {
                EXPECT_EQ(v()->animation_number, 14u + c.level);
                EXPECT_EQ(v()->speed_x, forward * 0x90000);
                EXPECT_EQ(v()->accel_x, forward * -0x1000);
                EXPECT_EQ(v()->speed_y, 0x20000);
                EXPECT_EQ(v()->y_fixed, 0) << "snapped";
            } else if (was == 5) {
                EXPECT_EQ(v()->animation_number, c.level == 0 ? 17u : c.level == 1 ? 18u : 19u);
                EXPECT_EQ(v()->airborne, c.level == 2 ? 1 : 0);
                EXPECT_EQ(v()->counts_as_crouching, c.level == 1 ? 1 : 0);
                if (c.level == 2) {
                    EXPECT_EQ(v()->speed_x, forward * 0x8000);
                }
            } else if (was == 6) {
                EXPECT_EQ(v()->speed_x, forward * 0x80000);
                EXPECT_EQ(v()->accel_x, forward * -0x4000);
            } else if (was == 8) {
                // 0x24000 is 2.25. The minus sign sends the hop away from the facing, after the
                // 0.5 forward it had while waiting for the cue.
                EXPECT_EQ(v()->speed_x, forward * -0x24000);
                EXPECT_EQ(v()->speed_y, 0x70000);
                EXPECT_EQ(v()->accel_y, -0x5000);
            } else if (was == 9) {
                EXPECT_EQ(v()->animation_number, 20u);
                EXPECT_EQ(v()->airborne, 0);
            }
        }
        EXPECT_EQ(visited, c.steps);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at the end";
    }
}

// Move 8: the leap's speed toward the opponent (the way over 40, times 15/16), the strike's fall
// (animation 27 + strength) that lands when nothing connects; a connection freezes the opponent
// 16 frames (animation 30), the rebound (6.0 up, -0.3125; with forward held 8.0 the Part's way:
// +8.0 facing left, -8.0 facing right, with back held the other way) and the follow-up press
// high above the floor (animation 32 + strength, turned against the opponent's facing).
TEST_F(Fighter10, TheStrikeLeapsReboundsOnAConnectionAndFollowsUpOnAPressHighUp) {
    struct Case {
        const char* name;
        uint8_t strength, faces_right;
        uint16_t held;
        uint8_t connects, presses;
        std::vector<uint8_t> steps;
        int32_t rebound_x; // speed_x set at the rebound
    };
    // A miss goes from the fall (3) straight to the landing (7). A connection adds the freeze (4)
    // and the rebound (5), and a press during the rebound adds the follow-up (6). The rebound's
    // sign depends on both the facing and the held direction, so forward gives -8.0 facing right
    // and +8.0 facing left.
    const Case cases[] = {
        {"light, facing right, a miss", 0, 1, 0, 0, 0, {1, 2, 3, 7}, 0},
        {"heavy, facing left, a miss", 2, 0, 0, 0, 0, {1, 2, 3, 7}, 0},
        {"medium, facing right, a hit, no press", 1, 1, 0, 1, 0, {1, 2, 3, 4, 5, 7}, 0},
        {"light, facing right, forward held, a press", 0, 1, FORWARD, 1, 1, {1, 2, 3, 4, 5, 6, 7}, -0x80000},
        {"heavy, facing left, forward held, a press", 2, 0, FORWARD, 1, 1, {1, 2, 3, 4, 5, 6, 7}, 0x80000},
        {"medium, facing left, back held, a hit", 1, 0, BACK, 1, 0, {1, 2, 3, 4, 5, 7}, -0x80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 8, c.strength);
        v()->faces_right = c.faces_right;
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->computer = 0;
        // Puts the opponent 200 pixels ahead on the side the fighter faces, which the leap's speed
        // below is worked out from, and turns it toward the fighter.
        fighter(1)->x_fixed = (c.faces_right ? 200 : -200) << 16;
        fighter(1)->faces_right = uint8_t(!c.faces_right);
        // Cleared so that the 16 checked later comes from this row's hit and not from an earlier
        // one.
        fighter(1)->hit_freeze = 0;
        step();
        EXPECT_EQ(v()->animation_number, 21u);
        EXPECT_EQ(v()->press_punch, 0);
        std::vector<uint8_t> visited;
        int frames = 0;
        while (v()->state[2] == 7 && frames++ < 300) {
            const uint8_t was = v()->state[3];
            if (visited.empty() || visited.back() != was) visited.push_back(was);
            // The direction is given from step 4 on, so it can act on the rebound but not on the
            // leap or the fall before it.
            v()->held_for_moves = was >= 4 ? c.held : 0;
            if (was == 3 && c.connects) v()->connected = 1;
            // The press is held back until the rebound has risen at least 64 pixels above the
            // floor, which is at 0. The same word goes into two of the six button words, and it is
            // worked out again each frame, so it disappears once step 5 is left.
            const uint16_t changed = was == 5 && c.presses && v()->y_fixed >= (64 << 16) ? LIGHT_PUNCH : 0;
            const uint16_t words[6] = {0, 0, changed, 0, 0, changed};
            memcpy(v()->buttons, words, sizeof words);
            step();
            const uint8_t now = v()->state[3];
            if (now == was) continue;
            if (was == 1) {
                // 200 pixels over 40 is 5.0; times 15/16: 4.6875 toward the opponent.
                EXPECT_EQ(v()->speed_x, c.faces_right ? 0x4B000 : -0x4B000);
                EXPECT_EQ(v()->speed_y, 0x90000);
                EXPECT_EQ(v()->accel_y, -0x6000);
                EXPECT_EQ(v()->airborne, 1);
            } else if (was == 2 && now == 3) {
                EXPECT_EQ(v()->animation_number, 27u + c.strength);
            } else if (was == 3 && now == 4) {
                EXPECT_EQ(v()->animation_number, 30u);
                EXPECT_EQ(fighter(1)->hit_freeze, 16);
            } else if (was == 4) {
                EXPECT_EQ(v()->animation_number, 31u);
                EXPECT_EQ(v()->speed_x, c.rebound_x);
                EXPECT_EQ(v()->speed_y, 0x60000);
                EXPECT_EQ(v()->accel_y, -0x5000);
            } else if (was == 5 && now == 6) {
                EXPECT_EQ(v()->animation_number, 32u + c.strength);
                EXPECT_EQ(v()->faces_right, c.faces_right) << "against the opponent's facing";
            }
            // Step 7 is reached from the fall, the rebound or the follow-up, and all three must
            // leave the fighter in the same landing: on the ground, at floor height, in animation
            // 23.
            if (now == 7) {
                EXPECT_EQ(v()->animation_number, 23u);
                EXPECT_EQ(v()->airborne, 0);
                EXPECT_EQ(v()->y_fixed, 0);
            }
        }
        EXPECT_EQ(visited, c.steps);
    }
}

// Move 12: the first dash (8.0 forward, 0.21875 against it) moves only on cued frames and lasts
// 13 of them, or ends on the first cued frame under distance 56; then the slower glide (4.0,
// 0.0625) while the speed and its slowing have opposite signs, the last animation (58) whose cue
// bit 1 steps 32 forward, and the stand.
TEST_F(Fighter10, TheGuardCounterDashesOnCuedFramesUntilItsCountOrTheOpponentIsNear) {
    KitFighter k = fighter10();
    // Two frames of length 1 that loop, with a cue on the second, put a cue on every second game
    // frame. This separates a dash that moves on cued frames from one that moves on all of them.
    KitAnimation& dash = k.banks[2][56];
    dash.frames.assign(2, KitFrame{});
    dash.frames[0].duration = dash.frames[1].duration = 1;
    dash.frames[1].cue = 1;
    dash.loop_to = 0;
    // Replaces the cue value 1 with 2, which is bit 1 alone, the bit that asks for the step
    // forward.
    k.banks[2][58].frames[1].cue = 2;
    load(k);
    struct Case {
        uint8_t faces_right;
        uint16_t distance;
        int cued_frames; // the dash's cued frames
    };
    // The distances 55 and 56 sit on both sides of the limit: at 55 the dash ends on its first
    // cued frame, while at 56 it runs its full count of 13.
    const Case cases[] = {{1, 100, 13}, {0, 100, 13}, {1, 55, 1}, {0, 56, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "facing right " << int(c.faces_right) << " distance " << c.distance);
        start_move(7, 12, 0);
        v()->faces_right = c.faces_right;
        v()->x_fixed = 0;
        v()->distance = c.distance;
        step();
        const int32_t forward = c.faces_right ? 1 : -1;
        EXPECT_EQ(v()->speed_x, forward * 0x80000);
        EXPECT_EQ(v()->accel_x, forward * -0x3800);
        // The count runs from 12 down through 0, which makes 13 cued frames.
        EXPECT_EQ(v()->action_timer, 12);
        int cued = 0, frames = 0;
        int32_t x = v()->x_fixed;
        while (v()->state[3] == 1 && frames++ < 100) {
            step();
            // Cued frames are counted by their effect: a frame adds one when the fighter's place
            // changed.
            cued += v()->x_fixed != x;
            x = v()->x_fixed;
        }
        EXPECT_EQ(cued, c.cued_frames) << "moved on its cued frames";
        // The dash begins and ends on a cued frame, so 13 cued frames have 12 idle ones between
        // them: 2 * 13 - 1 = 25. When the opponent is near it is 2 * 1 - 1 = 1.
        EXPECT_EQ(frames, 2 * c.cued_frames - 1) << "every second frame cued, the first the first";
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 57u);
        EXPECT_EQ(v()->speed_x, forward * 0x40000);
        EXPECT_EQ(v()->accel_x, forward * -0x1000);
        frames = 0;
        // A speed of 4.0 slowed by 0.0625 reaches zero after 64 slowings, so the limit of 100
        // leaves room for the glide to end by itself.
        while (v()->state[3] == 2 && frames++ < 100)
            step();
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 58u);
        int32_t before = v()->x_fixed, nudged = 0;
        while (v()->state[2] == 7 && frames++ < 200) {
            before = v()->x_fixed;
            step();
            // Counts the frames that moved exactly 32 pixels forward. The cued frame of the
            // animation lasts two game frames, so a step forward repeated for as long as the cue
            // shows would count 2 here.
            if (v()->x_fixed - before == forward * (32 << 16)) ++nudged;
        }
        EXPECT_EQ(nudged, 1) << "cue bit 1: 32 forward";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    }
}

// Move 1 reappears beyond the edge behind the fighter and move 13 beyond the one ahead, on the
// opponent's far side. Facing right from -40, with the opponent at 0, that is -364 for move 1 and
// +364 for move 13.
TEST_F(Fighter10, ACrossScreenMoveFadesOutReappearsBeyondTheEdgeFacingTheOpponentAndFadesIn) {
    struct Case {
        uint16_t move;
        uint8_t faces_right;
        int32_t x; // whole pixels after the move, the opponent at 0
    };
    const Case cases[] = {{1, 1, -300 - 64}, {1, 0, 300 + 64}, {13, 1, 300 + 64}, {13, 0, -300 - 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " facing right " << int(c.faces_right));
        // Empties the object pool so that the after-images counted below belong to this row alone.
        obj_pool_init();
        start_move(7, c.move, 0);
        v()->faces_right = c.faces_right;
        v()->x_fixed = c.faces_right ? -0x280000 : 0x280000;
        fighter(1)->x_fixed = 0;
        screen()->screen_left = -300;
        screen()->screen_right = 300;
        std::vector<int> fades;
        int frames = 0, min_fade = 10;
        while (v()->state[2] == 7 && frames++ < 200) {
            step();
            EXPECT_EQ(v()->pass_through, 1);
            // While the fade is under way the rate field carries the strength of the drawing: a
            // warp_fade of 7 gives 0.7. Step 3, where the fighter is moved across, has to show 0.
            if (v()->warp_fade < 10 && v()->state[3] >= 2 && v()->state[3] <= 4) {
                EXPECT_EQ(v()->draw_mode, 0x20u);
                EXPECT_FLOAT_EQ(rate_of(v()), v()->state[3] == 3 ? 0.0f : float(v()->warp_fade) / 10.0f);
            }
            if (v()->warp_fade < min_fade) min_fade = v()->warp_fade;
            // Cleared after each check, so the next pass proves that the step sets it again on
            // every frame and does not rely on an older value.
            v()->pass_through = 0;
            // Despite its name the list holds a place: the whole-pixel x on the first frame seen
            // in step 3, taken once, before a later step could move the fighter.
            if (v()->state[3] == 3 && fades.empty()) fades.push_back(int32_t(v()->x_fixed >> 16));
        }
        EXPECT_EQ(min_fade, 0);
        EXPECT_EQ(v()->warp_fade, 10);
        EXPECT_EQ(v()->draw_mode, 0u);
        EXPECT_FLOAT_EQ(rate_of(v()), 1.0f);
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_EQ(fades[0], c.x);
        EXPECT_EQ(v()->faces_right, c.x < 0 ? 1 : 0) << "toward the opponent";
        EXPECT_EQ(objects_of_kind(128).size(), 2u) << "the two after-images";
        // Runs the after-images by hand for 40 frames. The list is asked for again on each pass,
        // so an image that has ended is not run again.
        for (int i = 0; i < 40; ++i)
            for (Object* o : objects_of_kind(128))
                kit_module_run_kind(o);
        EXPECT_EQ(objects_of_kind(128).size(), 0u) << "played out";
    }
}

// A way of 100 pixels (0x640000) over 80 is 1.25, and times 24/16 it is 1.875, or 0x1E000. The
// negative ways check the rounding: C++ division drops the remainder toward zero, where a right
// shift by 4 would round a negative product down.
TEST_F(Fighter10, TheDivesLeapSpeedIsTheWayOverEightyTimesTwentyFourSixteenthsTowardZero) {
    for (int32_t way : {0x640000, -0x640000, 0x12345, -0x12345}) {
        SCOPED_TRACE(way);
        start_move(7, 7, 0, 1);
        v()->x_fixed = 0;
        fighter(1)->x_fixed = way;
        anim_set_fighter(f10(), 2, 21);
        for (int i = 0; i < 20 && v()->state[3] == 1; ++i)
            step();
        // The product is formed in 64 bits so that the expected value cannot overflow before it is
        // divided by 16.
        const int64_t product = int64_t(gmath_div(way, 80)) * 24;
        EXPECT_EQ(v()->speed_x, int32_t(product / 16));
        EXPECT_EQ(v()->speed_y, 0x90000);
    }
}

TEST_F(Fighter10, TheComputerRefusesEveryMoveInTheAirAndNeverStarts10To12) {
    for (uint16_t move = 0; move < 17; ++move) {
        for (uint8_t airborne = 0; airborne < 2; ++airborne) {
            SCOPED_TRACE(testing::Message() << "move " << move << " airborne " << int(airborne));
            v()->move_number = move;
            v()->airborne = airborne;
            // Enough for the top super, which needs 168, so a refusal of move 14 or 6 cannot come
            // from the meter.
            v()->meter = 168;
            v()->attack_strength = 0;
            // On the ground the answer is yes for 0 to 9, 13 and 14. Moves 15 and 16 lie past the
            // last move and check the upper bound.
            const int never = airborne || (move >= 10 && move <= 12) || move > 14;
            EXPECT_EQ(fighter10_cpu_move_ready(f10()), never ? 0 : 1);
        }
    }
}

TEST_F(Fighter10, TheIntrosWaitForTheirOpponentsSignalOrForItToLeaveItsIntro) {
    struct Case {
        const char* name;
        int opponent;
        uint8_t stage;
        int16_t signal;
        uint8_t in_intro;
        int goes_on;
    };
    const Case cases[] = {
        {"22's sparks wait", 22, 2, 0, 1, 0},
        {"22's signal", 22, 2, 1, 1, 1},
        {"22 left its intro", 22, 2, 0, 0, 1},
        {"25's default waits", 25, 1, 0, 1, 0},
        {"25's signal", 25, 1, 1, 1, 1},
        {"25 left its intro", 25, 1, 0, 0, 1},
        {"another fighter does not wait", 12, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter10(), c.opponent);
        game()->winner_side = -1;
        fighter_set_levels(f10(), 1, 7, 1, 0);
        // The first call sets up the intro for this opponent. The stage and the opponent's signal
        // are written after it, so that the second call is the one tested, already standing at the
        // wait.
        fighter10_intro_pose(f10());
        v()->fighter10_stage = c.stage;
        fighter(1)->action_timer_2 = c.signal;
        fighter(1)->in_intro = c.in_intro;
        // Keeps the random state just before the tested call, so that draws_since counts that
        // call's draws and leaves out those of the setup.
        const uint16_t kept = random_pair();
        fighter10_intro_pose(f10());
        EXPECT_EQ(v()->fighter10_stage, c.stage + c.goes_on);
        EXPECT_EQ(draws_since(kept), c.opponent != 22 && c.goes_on ? 1 : 0) << "the voice's one draw";
    }
}

TEST_F(Fighter10, TheIntroAgainst17GivesItsOwnSignal) {
    load(fighter10(), 17);
    game()->winner_side = -1;
    fighter_set_levels(f10(), 1, 7, 1, 0);
    fighter10_intro_pose(f10());
    EXPECT_EQ(v()->number, 2);
    EXPECT_EQ(v()->action_timer_2, 0);
    int frames = 0;
    // The signal is the fighter's own action_timer_2, the field the test above writes on the
    // opponent. It has to be 0 at the start and 1 once stage 3 is reached, or whoever waits on it
    // would go on too early.
    while (v()->fighter10_stage < 3 && frames++ < 400)
        fighter10_intro_pose(f10());
    EXPECT_EQ(v()->action_timer_2, 1);
    // The frame count carries on from the loop above, so 800 limits the whole intro and not this
    // part alone.
    while (v()->state[1] == 7 && frames++ < 800)
        fighter10_intro_pose(f10());
    EXPECT_EQ(v()->x_fixed, v()->side ? 0x640000 : -0x640000) << "landed at its side's place";
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
}

TEST_F(Fighter10, TheMediumPunchJumpAttackTurnsIntoTheGroundStatesAirList) {
    fighter_set_levels(f10(), 1, 0, 3, 0);
    v()->direction = 1;
    set_attack(2, 0, 1);
    fighter10_jump_attack_start(f10());
    // The jump attack's state is replaced by ground state 5 while attack_posture stays 2, the air
    // posture, and that is what makes the ground state use its air list.
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x05\x00", 4), 0);
    EXPECT_EQ(v()->attack_posture, 2);
    EXPECT_EQ(v()->animation_number, 25u);
    // The first call changed the state, so the jump attack's levels are put back before the next
    // attack is tried. The direction set above still stands and picks the directional kick: 27 + 2
    // = 29.
    fighter_set_levels(f10(), 1, 0, 3, 0);
    set_attack(2, 1, 2);
    fighter10_jump_attack_start(f10());
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->animation_number, 29u) << "a kick with a direction: 27 + s";
    fighter_set_levels(f10(), 1, 0, 3, 0);
    // Animation 7 serves as a marker: if it is still there after the call, nothing was started.
    anim_set_fighter(f10(), 0, 7);
    set_attack(2, 0, 3);
    fighter10_jump_attack_start(f10());
    EXPECT_EQ(v()->animation_number, 7u) << "a strength past heavy starts nothing";
}

TEST_F(Fighter10, TheRideOnHitBoxIsNotCountedAndEndsWithTheCue) {
    start_move(7, 9, 1);
    v()->projectiles = 0;
    int frames = 0;
    while (v()->state[3] < 2 && frames++ < 20)
        step();
    const std::vector<Fighter*> boxes = shots(129);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(v()->projectiles, 0) << "not counted";
    // The fighter keeps a pointer to the box although the count stays at 0, so code that needs to
    // find this box cannot go by projectiles.
    EXPECT_EQ(v()->projectile, boxes[0]);
    run_shot(boxes[0]);
    EXPECT_EQ(view(boxes[0])->state[0], 1) << "rides while the cue 1 shows";
    // The box follows its owner's cue. With the cue gone, its next run moves it to state 2 and
    // makes it inactive, and it can no longer hit.
    v()->frame_cue = 0;
    run_shot(boxes[0]);
    EXPECT_EQ(view(boxes[0])->state[0], 2);
    EXPECT_EQ(view(boxes[0])->collides, 2);
    EXPECT_EQ(view(boxes[0])->active, 0);
}

TEST_F(Fighter10, BytesPastTheTablesRunNothingOrReadTheLastEntry) {
    // These numbers have no steps to run: 10 and 11 lie inside the range of moves, 15 is just past
    // its end and 300 is far beyond. The marker animation 7 and step 0 must both be left as they
    // were.
    for (uint16_t move : {10, 11, 15, 300}) {
        start_move(7, move, 0);
        anim_set_fighter(f10(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // A roll's strength byte past heavy reads its rows' last entries.
    start_move(7, 5, 9, 1);
    v()->faces_right = 0;
    anim_set_fighter(f10(), 2, 9);
    while (!v()->frame_cue)
        anim_step_fighter(f10());
    step();
    // Strength 9 is read as the last entry of each row: 9.0, here negative because the fighter
    // faces left, a time of 96 and 3 hits.
    EXPECT_EQ(v()->speed_x, -0x90000);
    EXPECT_EQ(v()->action_timer, 96);
    EXPECT_EQ(v()->action_timer_2, 3);
    // The win row by a draw byte past its 8 entries: its last (0), animation 44.
    fighter_set_levels(f10(), 1, 4, 2, 2);
    v()->win_pose_draw = 30;
    fighter10_win_pose(f10());
    EXPECT_EQ(v()->animation_number, 44u);
    // An effect number without steps runs nothing.
    Object* o = fighter_object_spawn(f10(), 128, 7);
    ASSERT_NE(o, nullptr);
    kit_module_run_kind(o);
    EXPECT_EQ(view(o)->substate, 0);
}

TEST(Fighter10Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter10(), 168);
    // Adds this fighter's own moves to the first side's script, with pauses of 60 between them so
    // that one move has time to play before the next motion starts.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+PP", 1), kit_motion("n", 1, 60),
                       kit_motion("charge b f+P", 1), kit_motion("n", 1, 60), kit_motion("charge d u+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 300, 70, 200);
    // The report is printed on a failure, so a difference between the two runs can be traced
    // without running the fight again.
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
