// Fighter 26's module on builder fighters: the follow-ups entered while a move connects, the
// dash's and the run's early ends, the failed grabs' recoveries, the jumping grab's toss from the
// ground, the effect pieces by code (made at once, paused, ended, vanished with their owner, those
// without an animation ended unseen), the win pose's walk and the intros by opponent, the
// computer's answers and the tables' bounds; a fight with its moves gives the same bytes twice and
// through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter26.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 26 with 81 special animations of four frames of 2 that end, a cue of 1 on the second
// (model 200 + n), and 60 object animations of two frames of 2 that end.
KitFighter fighter26(void) {
    // Built on the kit's standard fighter, with its own move and effect animations replaced so
    // that model numbers, cues and frame lengths are known. The tests below work out their
    // expected frame counts from these.
    KitFighter k = kit_fighter_standard(26);
    k.banks[2] = kit_animations(81, 4, 2, 200, 1);
    // Pads bank 0 with copies of its pose 0 up to number 89, because the win poses and intros are
    // checked by animation numbers as high as 85.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    k.object_animations = kit_animations(60, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Drives fighter 26's entry points directly on record 0, one call standing for one frame, with no
// whole fight running around them. A test sets the record's fields by hand, calls the module, then
// reads the same record through v(). Whatever a real frame would refresh, such as the wall and
// connect flags, has to be written by the test before the call.
class Fighter26 : public KitModuleTest {
  protected:
    // The base set-up runs first and the fighter is loaded into what it prepared. The fixed random
    // seed makes any draw repeat from run to run.
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter26());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f26() { return record(0); }
    // Runs the special steps alone. Animations still advance under it, so a test can wait for a
    // cue or an animation's end simply by calling this again.
    static void step() { fighter26_special_steps(f26()); }
    // Feeds the command check a motion's held words, two frames a direction, then the button.
    static void press(const std::vector<uint16_t>& directions, uint16_t button) {
        // The command check runs after each word fed, so three directions give six checks and the
        // button a seventh. The list must not be empty, since its last entry is read below.
        for (uint16_t d : directions)
            for (int i = 0; i < 2; ++i) {
                feed(d, d);
                fighter26_command_check(f26());
            }
        // The button arrives with the last direction still held, and the two words differ by the
        // button alone. In the loop above they are equal, so no direction word carries a button.
        feed(uint16_t(directions.back() | button), directions.back());
        fighter26_command_check(f26());
    }
};

// Entering a follow-up has two stages: the command check only raises fighter26_follow_up, and the
// move's own step later reads it and switches the move. The test checks the record between the
// two, then after each of the next two steps.
TEST_F(Fighter26, AFollowUpCountsOnlyWhileTheMoveConnectsAndStartsAtStrengthOne) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t step;
        std::vector<uint16_t> directions;
        uint16_t button;
        uint8_t connected;
        uint16_t follow_up; // 0xFFFF: none
    };
    const Case cases[] = {
        {"list E during the dash, connecting", 4, 1, {FORWARD, DOWN, DOWN_FORWARD}, LIGHT_KICK, 1, 11},
        {"list E during the dash, not connecting",
         4,
         1,
         {FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_KICK,
         0,
         0xFFFF},
        {"list I during the run's last step, connecting",
         5,
         4,
         {FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_PUNCH,
         1,
         12},
        {"list I during the run's last step, not connecting",
         5,
         4,
         {FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_PUNCH,
         0,
         0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter26());
        cmd_reset_inputs(f26());
        // Starts at strength 2, so the strength of 1 expected after the switch must have been set
        // by the switch and not carried over.
        start_move(7, c.move, 2, c.step);
        // A count of 30 is far from running out, so the single step below cannot end the dash by
        // its count before the follow-up is taken.
        v()->fighter26_count = 30;
        v()->fighter26_follow_up = 0;
        anim_set_fighter(f26(), 2, 25);
        v()->connected = c.connected;
        press(c.directions, c.button);
        // The cases use 0 and 1 for connected, so the same value serves as the expected flag: the
        // motion is entered in full either way, and only the connection decides whether it counts.
        EXPECT_EQ(v()->fighter26_follow_up, c.connected);
        EXPECT_EQ(v()->move_number, c.move) << "the switch waits for the move's own step";
        // Written again so that the step starts from the case's value whatever the input calls in
        // between did to it.
        v()->connected = c.connected;
        step();
        if (c.follow_up == 0xFFFF) {
            EXPECT_EQ(v()->move_number, c.move);
            continue;
        }
        EXPECT_EQ(v()->move_number, c.follow_up);
        EXPECT_EQ(v()->state[3], 0) << "from its first step";
        EXPECT_EQ(v()->attack_strength, 1);
        step();
        EXPECT_EQ(v()->state[3], 1);
    }
}

// The wall or a push is present from the dash's first counted frame, yet the dash still runs 6 of
// its 20 frames before either may end it. The run has no such minimum and leaves on the first step
// that finds the wall. Both ways of ending the dash lead to the same step 2 and animation 24.
TEST_F(Fighter26, TheDashStopsEarlyOnlyAfterSixFramesAndTheRunAtTheWallAtOnce) {
    struct Case {
        const char* name;
        uint8_t at_wall, pushing;
        int frames; // cue-free frames the dash ran
    };
    const Case cases[] = {{"its 20 frames", 0, 0, 20}, {"at the wall", 1, 0, 6}, {"pushing", 0, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter26());
        start_move(7, 4, 0);
        step();
        // The first step arms the count; the loop below then measures how much of it is used.
        ASSERT_EQ(v()->fighter26_count, 20);
        v()->at_wall = c.at_wall;
        v()->pushing = c.pushing;
        int frames = 0;
        while (v()->state[3] == 1 && frames < 60) {
            // The dash counts only frames without a cue, and the builder's animations carry a cue
            // of 1 on their second frame. Clearing it before each step makes every pass a counted
            // one, so fighter26_steps can be compared with the case's number.
            v()->frame_cue = 0;
            v()->at_wall = c.at_wall;
            v()->pushing = c.pushing;
            step();
            ++frames;
        }
        EXPECT_EQ(v()->fighter26_steps, c.frames);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 24u);
    }
    // The run (move 5, step 3) ends at the wall on its first frame of cue 2.
    load(fighter26());
    start_move(7, 5, 0, 3);
    // With 52 frames left on the count, only the wall can explain the run ending in this step.
    v()->fighter26_count = 52;
    v()->at_wall = 1;
    anim_set_fighter(f26(), 2, 30);
    v()->frame_cue = 2;
    // A long frame timer keeps the animation on its present frame, so the cue written by hand is
    // still there when the step looks at it.
    v()->frame_timer = 9;
    step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->animation_number, 33u);
}

// Each grab starts at the step that tries the catch and must reach its miss step when nobody is in
// reach. The landing grab super passes through step 4 on its way from 3 to 5, so the loop accepts
// the steps in between.
TEST_F(Fighter26, FailedGrabsRecoverPlainlyAndTheLeapingGrabsMissHopsBack) {
    struct Case {
        const char* name;
        uint8_t r2;
        uint16_t move;
        uint8_t from_step;
        uint8_t miss_step;
    };
    const Case cases[] = {{"the run-and-grab", 7, 5, 1, 2},
                          {"the punch grab", 7, 6, 1, 2},
                          {"the landing grab super", 8, 10, 3, 5},
                          {"the leaping grab super", 8, 3, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter26());
        start_move(c.r2, c.move, 0, c.from_step);
        anim_set_fighter(f26(), 2, 40);
        // Positions are 16.16 fixed point, so 0x1000000 is 256 pixels.
        fighter(1)->x_fixed = 0x1000000; // far out of any throw's reach
        int frames = 0;
        // The animation lasts eight frames (four of 2), so the limit of 80 leaves ample room and
        // only stops a grab that never leaves its steps.
        while (v()->state[3] >= c.from_step && v()->state[3] < c.miss_step && frames++ < 80)
            step();
        EXPECT_EQ(v()->state[3], c.miss_step);
        if (c.move == 3) {
            EXPECT_EQ(v()->animation_number, 19u) << "the hop back";
            EXPECT_EQ(v()->airborne, 1);
        }
    }
}

// The dash's count ends at 1 or below: a count a loaded state carries as 0 ends the dash (move 4
// and the guard counter, move 13) on its next frame without a cue, not 255 frames later.
TEST_F(Fighter26, ADashWhoseCountIsZeroEndsOnItsNextFrame) {
    struct Case {
        uint16_t move;
        uint8_t count;
        uint32_t end_animation;
        int frames;
    };
    // A count of 3 takes three frames: the first sees 3, the second 2, and the third sees 1 and
    // ends the dash. Counts of 1 and 0 both end on the first. Move 13 shares the count but ends in
    // its own animation, 80 instead of 24.
    const Case cases[] = {{4, 0, 24, 1}, {4, 1, 24, 1}, {4, 3, 24, 3}, {13, 0, 80, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " count " << int(c.count));
        start_move(7, c.move, 0, 1);
        anim_set_fighter(f26(), 2, 79);
        v()->fighter26_count = c.count;
        v()->fighter26_steps = 0;
        v()->at_wall = v()->pushing = 0;
        int frames = 0;
        // The limit lies above 255, so a byte that wrapped from 0 would still run its full length
        // here and show up as a wrong frame count.
        while (v()->state[3] == 1 && frames < 300) {
            // Both fields are rewritten on each pass: no cue, so the frame counts, and a long
            // timer, so the animation neither reaches its cue frame nor ends.
            v()->frame_cue = 0;
            v()->frame_timer = 9;
            step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, c.end_animation);
    }
}

// Move 12's toss (step 4) after its landing: at cue 3 the throw (entry 87), animation 76 and
// the hop back (-6.0, 4.25, -0.5, mirrored by facing), the fighter still on the ground.
TEST_F(Fighter26, TheJumpingGrabsTossHopsBackFromTheGround) {
    KitFighter k = fighter26();
    KitAnimation& a = k.banks[2][75];
    // Replaces the builder's cue of 1 on the second frame, since the toss waits for cue 3.
    a.frames[1].cue = 3;
    // The throw reads entry 87, so the hit table is lengthened to 90 rows with copies of row 1.
    // This and the cue must be in place before the fighter is loaded.
    k.hits.resize(90, k.hits[1]);
    load(k);
    for (uint8_t faces_right : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(faces_right));
        start_move(7, 12, 1, 4);
        v()->faces_right = faces_right;
        anim_set_fighter(f26(), 2, 75);
        v()->airborne = 0;
        // Cleared on both passes, so the row found afterwards was set by this toss and not left
        // from the other facing.
        fighter(1)->hit = nullptr;
        int frames = 0;
        // Frames of 2 put the cue on the second step. When the state changes, the condition fails
        // before the increment, so frames holds exactly the number of steps run.
        while (v()->state[3] == 4 && frames++ < 10)
            step();
        EXPECT_EQ(frames, 2) << "the cue on the second frame (frames of 2)";
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->animation_number, 76u);
        EXPECT_EQ(fighter(1)->hit, hit_data_row(f26(), 87));
        // The hop goes away from the side faced: facing right gives a negative speed.
        EXPECT_EQ(v()->speed_x, faces_right ? -0x60000 : 0x60000);
        EXPECT_EQ(v()->speed_y, 0x44000);
        EXPECT_EQ(v()->accel_x, 0);
        EXPECT_EQ(v()->accel_y, -0x8000);
        EXPECT_EQ(v()->airborne, 0) << "the toss's leap leaves airborne as it was";
    }
}

TEST_F(Fighter26, EffectPiecesByCode) {
    struct Case {
        uint8_t code;
        int number; // -1: none made
    };
    // The codes stand at the edges of the ranges: 3 makes a piece and 4 does not, 8 does and 9
    // does not, 42 does not and 43 does. A negative number expects an empty pool, any other
    // exactly one piece.
    const Case cases[] = {{0, 1}, {3, 4}, {4, -1}, {5, 5}, {8, 8}, {9, -1}, {42, -1}, {43, 43}, {200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Emptied for each case, so pieces made by earlier codes do not add to the count.
        obj_pool_init();
        fighter26_effect_by_code(f26(), c.code);
        EXPECT_EQ(objects_of_kind(195).size(), c.number < 0 ? 0u : 1u);
    }
}

TEST_F(Fighter26, NumberFiveRunsAtOnceMarkPiecesPauseInTheFlashAndUnanimatedPiecesEndUnseen) {
    obj_pool_init();
    Object* five = fighter26_spawn_effect(f26(), 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(view(five)->substate, 1) << "its first step ran in the frame it was made";
    // 5.5 pixels a frame in 16.16 fixed point, set by that first step.
    EXPECT_EQ(view(five)->effect_speed_y, 0x58000);
    Object* mark = fighter26_spawn_effect(f26(), 45);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(view(mark)->substate, 0) << "waits for its list's turn";
    fighter(1)->super_flash = 1;
    kit_module_run_kind(mark);
    EXPECT_EQ(view(mark)->substate, 0) << "held during the opponent's flash";
    fighter(1)->super_flash = 0;
    kit_module_run_kind(mark);
    EXPECT_EQ(view(mark)->substate, 1);
    // These numbers have no animation. Their first run leaves them inactive, and the second goes
    // straight to the ending substate. The frame timer is read between the two, because an
    // animation step would have changed it.
    for (uint8_t number : {1, 4, 8}) {
        SCOPED_TRACE(int(number));
        Object* o = fighter26_spawn_effect(f26(), number);
        ASSERT_NE(o, nullptr);
        kit_module_run_kind(o);
        EXPECT_EQ(view(o)->active, 0) << "never shown";
        const uint8_t timer = view(o)->frame_timer;
        kit_module_run_kind(o);
        EXPECT_EQ(view(o)->substate, 2) << "ended at its first main step";
        EXPECT_EQ(view(o)->frame_timer, timer) << "no animation stepped";
    }
}

// A piece belongs to the character that made it, not just to the player's record, so a change of
// character on the same record must free it. Number 5 has already run its first step here while 45
// is still waiting, so pieces are caught in either condition.
TEST_F(Fighter26, PiecesVanishWhenTheirOwnerIsReplaced) {
    obj_pool_init();
    for (uint8_t number : {2, 5, 45})
        ASSERT_NE(fighter26_spawn_effect(f26(), number), nullptr);
    EXPECT_EQ(objects_of_kind(195).size(), 3u);
    v()->character = 12; // the next team member came in
    // The list of pieces is a copy taken before the loop, so pieces that free themselves during it
    // do not upset the iteration.
    for (Object* o : objects_of_kind(195))
        kit_module_run_kind(o);
    EXPECT_EQ(objects_of_kind(195).size(), 0u);
}

TEST_F(Fighter26, TheWinPoseWalksUpFirstForChoicesZeroTwoAndFourAndIsPoseOneWhileFrozen) {
    struct Case {
        uint8_t draw, frozen;
        uint8_t step;
        uint32_t animation;
    };
    // Step 3 is the walk, with animation 2, and step 4 the pose. Draws 1, 3 and 5 pose at once as
    // 44 plus the draw. Frozen controls turn draw 0 from a walk into pose 45, and a draw of 40
    // gives 47, the same pose as draw 3.
    const Case cases[] = {{0, 0, 3, 2},  {2, 0, 3, 2},  {4, 0, 3, 2},  {1, 0, 4, 45},
                          {3, 0, 4, 47}, {5, 0, 4, 49}, {0, 1, 4, 45}, {40, 0, 4, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << int(c.draw) << " frozen " << int(c.frozen));
        fighter_set_levels(f26(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        game()->controls_frozen = c.frozen;
        fighter26_win_pose(f26());
        EXPECT_EQ(v()->state[3], c.step);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    game()->controls_frozen = 0;
    // The walk: 3 pixels a frame until within 56 of the opponent, then the pose.
    fighter_set_levels(f26(), 1, 4, 2, 3);
    v()->faces_right = 1;
    // From -100 the walk passes -58, which is still 58 pixels away, and stops at -55 after fifteen
    // moves of 3. The draw of 2 then gives pose 44 + 2 = 46.
    v()->x_fixed = -100 << 16;
    fighter(1)->x_fixed = 0;
    v()->win_pose_draw = 2;
    int frames = 0;
    while (v()->state[3] == 3 && frames++ < 100)
        fighter26_win_pose(f26());
    EXPECT_EQ(v()->x_fixed >> 16, -55) << "the first place within 56";
    EXPECT_EQ(v()->animation_number, 46u);
}

TEST_F(Fighter26, TheIntrosAgainst12_13_15And25PlayEvenForTheWinnerSide) {
    struct Case {
        int opponent;
        int winner;
        int animation; // -1: stands at once
    };
    // Opponent 7 stands for those without an intro of their own: the fighter stands at once if its
    // side has won and plays 36 otherwise. The four named opponents are tried only with the side
    // having won, the condition that would otherwise cut the intro short.
    const Case cases[] = {{12, 1, 85}, {13, 1, 82}, {15, 1, 82}, {25, 1, 83}, {7, 1, -1}, {7, 0, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter26(), c.opponent);
        fighter_set_levels(f26(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter26_intro_pose(f26());
        if (c.animation < 0) {
            // All four state bytes are compared at once. The level 7 set above must be back to 0,
            // which shows that the intro was left altogether.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
}

TEST_F(Fighter26, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne;
        uint16_t meter;
        int answer;
    };
    // Move 1 is answered only in the air. Moves 3 and 10 need meter: 0 is refused and 56 accepted.
    // Move 7 is refused even with 168, so meter is not what holds it back. Move 11 is a follow-up
    // and 13 the guard counter, and neither is offered as a move to start.
    const Case cases[] = {{0, 0, 0, 1},  {0, 1, 0, 1},  {1, 0, 0, 0},   {1, 1, 0, 1},  {2, 0, 0, 1},
                          {3, 0, 0, 0},  {3, 0, 56, 1}, {7, 0, 168, 0}, {10, 0, 0, 0}, {10, 0, 56, 1},
                          {11, 0, 0, 0}, {13, 0, 0, 0}, {40, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        EXPECT_EQ(fighter26_cpu_move_ready(f26()), c.answer);
    }
}

TEST_F(Fighter26, BytesPastTheTablesRunNothing) {
    for (uint16_t move : {7, 14, 99}) {
        start_move(7, move, 0);
        // Animation 7 of bank 0 serves as a marker: if it and step 0 are both unchanged after the
        // call, no move's code ran.
        anim_set_fighter(f26(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // Spawned directly, because going through the effect codes would never give this number to the
    // piece's steps.
    Object* o = fighter_object_spawn(f26(), 195, 20); // a number no code makes
    ASSERT_NE(o, nullptr);
    kit_module_run_kind(o);
    EXPECT_EQ(view(o)->substate, 0);
}

// Plays two specials and a super motion in a whole fight, with neutral waits so that one can
// finish before the next is entered. State kept outside what a save carries would make the run
// through the save differ.
TEST(Fighter26Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter26(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+P", 1), kit_motion("n", 1, 60),
                       kit_motion("d db b+K", 1), kit_motion("n", 1, 40), kit_motion("d df f d df+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 260, 60, 180);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    // This test does not use the fixture, so it resets the kit itself and leaves nothing loaded
    // for the next one.
    kit_reset();
}

} // namespace
