// Fighter 7's module on builder fighters: its registration, own sound 53 counted (the engine's at
// every start, the module's at two ends), the command check's order, the normals, the held
// rush's hold rows and its entry frame, the flurry's windows, the hit series, the leaps, the
// walls, the effect kind, the throws, the poses, the computer's answers, the bounds of its tables
// and the random draws it makes.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter07.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Frames of the given cues, each lasting duration frames, models first_model + i.
KitAnimation cued(std::initializer_list<uint8_t> cues, uint8_t duration = 1, uint16_t first_model = 0) {
    KitAnimation a;
    uint16_t i = 0;
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = duration;
        f.cue = c;
        // The model number is first_model plus the frame's place, so cued({0, 0, 0, 0}, 2, 520)
        // gives models 520 to 523. A test can then tell from the model which frame is showing.
        f.model = uint16_t(first_model + i++);
        a.frames.push_back(f);
    }
    return a;
}

// Fighter 7 with 83 special animations (four frames of 2 that end, model 200 + n), bank 0 up to
// pose 60, 80 object and boxed animations (three frames of 2, model 300 + n), throw rows to 93.
KitFighter fighter7(void) {
    // The standard kit fighter is only the base: the banks below are sized by the highest number a
    // test asks for, and a test that needs particular cues changes them through load_with before
    // loading.
    KitFighter k = kit_fighter_standard(7);
    k.banks[2] = kit_animations(83, 4, 2, 200);
    // Grows bank 0 to 60 entries, numbers 0 to 59, by adding copies of one plain animation. The
    // pose tests read numbers such as 36 and 47 from this bank.
    while (k.banks[0].size() < 60)
        k.banks[0].push_back(kit_animations(1, 4, 2)[0]);
    k.banks[3].resize(31, k.banks[3][0]); // attack 30: the sliding punch
    k.object_animations = kit_animations(80, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    // 94 rows make 93 the last valid index. The punch throw's test compares against rows 91 and 92
    // and the kick throw's against row 93, so a smaller table would leave those comparisons
    // without a row.
    k.hits.resize(94); // the throws' rows, without damage
    return k;
}

// Fixture for fighter 7's module. Record 0 is the fighter under test and record 1 its opponent.
// Tests set the state levels directly, call one of the module's step functions a frame at a time
// and read the fields back. state[1] is r1, state[2] is r2 (7 for a special, 8 for a super) and
// state[3] is r3, the step within the move.
class Fighter07 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter7());
        // A fixed seed makes each test start from the same random numbers, whatever ran before it.
        set_random(0x0707);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f7() { return record(0); }
    static void step() { fighter07_special_steps(f7()); }
    // Builds a fresh fighter 7, lets the test alter it and loads it, so the change has to be made
    // before the load. The parameter is a plain function pointer, so the lambdas given here cannot
    // capture. The screen and groove settings of SetUp are made again after the load.
    static void load_with(void (*change)(KitFighter&)) {
        KitFighter k = fighter7();
        change(k);
        load(k);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    // Steps of the move until r3 leaves step (at most frames); the frames run.
    static int run_step(uint8_t r3, int frames = 200) {
        int n = 0;
        // Also stops when r1 leaves 0, which means the fighter is out of the normal state, and at
        // the frame cap, so a step that never ends gives a wrong count instead of hanging. The
        // step that changes r3 is counted: a timer of 30 that ends the step on its last frame
        // returns 30.
        while (v()->state[3] == r3 && v()->state[1] == 0 && n < frames) {
            step();
            ++n;
        }
        return n;
    }
};

TEST_F(Fighter07, TheModuleIsRegisteredWithTheSharedJumpAttackAndItsOneKind) {
    EXPECT_EQ(fighter_descriptors[7]->setup, fighter07_setup);
    EXPECT_EQ(fighter_descriptors[7]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[7]->special_steps, fighter07_special_steps);
    // The null entries are part of the contract under test: this fighter supplies no function of
    // its own for the computer's specials, the input reset or the lose pose.
    EXPECT_EQ(fighter_descriptors[7]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[7]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[7]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[114], nullptr);
    fighter07_setup(f7());
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(objects_of_kind(113).size(), 1u) << "the part object of kind 113";
    EXPECT_EQ(view(objects_of_kind(113)[0])->parent, static_cast<void*>(f7()));
}

TEST_F(Fighter07, TheNormalsChooseByDistanceStrengthAndHeldDirection) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        int attack; // -1: none starts
        int32_t speed_x;
    };
    // Most distances come in pairs on the two sides of a limit: 31 and 32 for the light punch, 47
    // and 48 for the medium punch and light kick, 57 and 58 for the heavy punch, 51 and 52 for the
    // heavy kick. The near value still counts as close. The crouching rows hold forward or back to
    // show that only the heavy punch with forward changes its attack.
    const Case cases[] = {
        {"light punch close", 0, 0, 0, 31, 0, 0, 0},
        {"light punch far", 0, 0, 0, 32, 0, 1, 0},
        {"medium punch close with forward", 0, 0, 1, 47, FORWARD, 31, 0},
        {"medium punch close with back", 0, 0, 1, 10, BACK, 31, 0},
        {"medium punch close", 0, 0, 1, 47, 0, 2, 0},
        {"medium punch far with forward", 0, 0, 1, 48, FORWARD, 3, 0},
        {"heavy punch close with forward", 0, 0, 2, 57, FORWARD, 4, 0},
        {"heavy punch far", 0, 0, 2, 58, 0, 5, 0},
        {"light kick at 47", 0, 1, 0, 47, 0, 6, 0},
        {"light kick at 48", 0, 1, 0, 48, 0, 7, 0},
        {"medium kick at 50", 0, 1, 1, 50, 0, 9, 0},
        {"heavy kick at 51", 0, 1, 2, 51, 0, 10, 0},
        {"heavy kick at 52", 0, 1, 2, 52, 0, 11, 0},
        {"crouching light punch", 1, 0, 0, 0, FORWARD, 12, 0},
        {"crouching medium punch", 1, 0, 1, 0, FORWARD, 13, 0},
        {"crouching heavy punch", 1, 0, 2, 0, BACK, 14, 0},
        {"crouching heavy punch with forward: the slide", 1, 0, 2, 0, FORWARD | DOWN, 30, 0x90000 - 0x9000},
        {"crouching heavy kick", 1, 1, 2, 0, 0, 17, 0},
        {"strength 3", 0, 0, 3, 0, 0, -1, 0},
    };
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (facing ? ", facing right" : ", facing left"));
            fighter_set_levels(f7(), 1, 0, 5, 0);
            v()->faces_right = uint8_t(facing);
            set_attack(c.posture, c.kick, c.strength);
            v()->distance = c.distance;
            v()->held_for_moves = c.held;
            v()->speed_x = 0;
            v()->x_fixed = 0;
            // Puts the fighter in bank 0 first. Attacks live in bank 3, so a bank still at 0 after
            // the call proves that the strength 3 case started no animation.
            anim_set_fighter(f7(), 0, 0);
            fighter07_ground_attack(f7());
            // r3 moves on to 1 even when no attack was found, so this holds for the strength 3
            // case too.
            EXPECT_EQ(v()->state[3], 1);
            if (c.attack >= 0) {
                EXPECT_EQ(v()->animation_bank, 3);
                EXPECT_EQ(v()->animation_number, uint32_t(c.attack));
            } else {
                EXPECT_EQ(v()->animation_bank, 0) << "nothing started";
            }
            EXPECT_EQ(v()->crouching, c.posture);
            // Speeds in the table are written for facing right and change sign for facing left.
            // For the slide the position has moved by the full 0x90000, 9 units with 16 fraction
            // bits, while the speed already reads 0x87000: the move comes first and the slowing by
            // 0x9000 after it.
            EXPECT_EQ(v()->speed_x, facing ? c.speed_x : -c.speed_x);
            EXPECT_EQ(v()->x_fixed, c.speed_x ? (facing ? 0x90000 : -0x90000) : 0)
                << "the slide's first move";
        }
    }
}

// The slide (attack 30) moves on its cued frames only.
TEST_F(Fighter07, TheSlidingPunchMovesOnItsCuedFramesOnly) {
    // Three of the six one-frame entries carry cue 1, which is where the expected count of 3 comes
    // from.
    load_with([](KitFighter& k) { k.banks[3][30] = cued({0, 1, 0, 1, 1, 0}, 1); });
    fighter_set_levels(f7(), 1, 0, 5, 0);
    set_attack(1, 0, 2);
    v()->held_for_moves = FORWARD;
    fighter07_ground_attack(f7());
    int moved = 0;
    // The call above that starts the slide is left out of the count. The loop ends early if r2
    // leaves 5, so frames after the attack cannot add to it.
    for (int i = 0; i < 6 && v()->state[2] == 5; ++i) {
        const int32_t x = v()->x_fixed;
        fighter07_ground_attack(f7());
        // Adds one for a frame on which x changed, whatever the distance, so the slide's falling
        // speed does not affect the result.
        moved += v()->x_fixed != x;
    }
    EXPECT_EQ(moved, 3);
}

// The engine plays own 53 at every start of this fighter: the module adds it only at the ends of
// the flurry and the hit series.
TEST_F(Fighter07, OwnSound53OncePerStartTwiceOnACancellingStartAndAtTwoEnds) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    // A plain attack.
    fighter_set_levels(f7(), 1, 0, 5, 0);
    set_attack(0, 0, 0);
    // Counts are taken from the latest mark, so sounds from earlier parts of this test do not add
    // up.
    cues.mark();
    fighter07_ground_attack(f7());
    EXPECT_EQ(cues.count_own(53), 1) << "a plain attack";
    // A special (the hop on two kicks), plain and cancelling another move.
    for (int cancelling = 0; cancelling < 2; ++cancelling) {
        fighter_set_levels(f7(), 1, 0, 0, 0);
        // 0xFFFF is not a move number, so the check for move 8 below cannot pass on a value left
        // by the previous round.
        v()->move_number = 0xFFFF;
        v()->cancel_kind = uint8_t(cancelling);
        cues.mark();
        // One word is one frame: two frames with nothing held, then both kicks for two frames. The
        // neutral frames make the kicks a fresh press.
        feed_held({0, 0, LIGHT_KICK | MEDIUM_KICK, LIGHT_KICK | MEDIUM_KICK}, fighter07_command_check);
        ASSERT_EQ(v()->move_number, 8);
        // A start that cancels another move is expected to play 53 twice and own sound 54 once; a
        // plain start plays 53 once and 54 not at all.
        EXPECT_EQ(cues.count_own(53), cancelling ? 2 : 1) << (cancelling ? "cancelling" : "plain");
        EXPECT_EQ(cues.count_own(54), cancelling ? 1 : 0);
    }
    // A super from its charge.
    fighter_set_levels(f7(), 1, 0, 0, 0);
    v()->cancel_kind = 0;
    v()->move_number = 0xFFFF;
    v()->meter = 168;
    // Holds back for 62 frames as the charge, then gives each later direction two frames, ending
    // on forward with the punch.
    std::vector<uint16_t> held(62, BACK);
    for (uint16_t w : std::initializer_list<uint16_t>{FORWARD, FORWARD, BACK, BACK, FORWARD | LIGHT_PUNCH,
                                                      FORWARD | LIGHT_PUNCH})
        held.push_back(w);
    cues.mark();
    feed_held(held, fighter07_command_check);
    ASSERT_EQ(v()->move_number, 6);
    EXPECT_EQ(v()->state[2], 8);
    EXPECT_EQ(cues.count_own(53), 1) << "a super start";
    // The module's steps of the flurry (for the computer, which ends at the animation's end) and
    // of the hit series play one at their ends, none at their starts.
    struct End {
        uint8_t r2;
        uint16_t move;
    };
    // Cue 1 goes on the second frame of both animations, because these moves wait for a cue before
    // they leave their first steps.
    load_with([](KitFighter& k) {
        k.banks[2][12].frames[1].cue = 1; // the flurry's first punch
        k.banks[2][63].frames[1].cue = 1; // the hit series' flash
    });
    // The recorder is installed again now that load_with has loaded another fighter, before any
    // sound is counted.
    cues.install();
    cues.install_own();
    for (End e : {End{8, 5}, End{8, 7}}) {
        SCOPED_TRACE(e.move);
        v()->computer = 1;
        start_move(e.r2, e.move, 0);
        v()->meter = 168;
        // There is one mark for the whole move: the count is 0 after the first step and 1 after
        // the last, so the single sound must come from the end.
        cues.mark();
        step();
        EXPECT_EQ(cues.count_own(53), 0) << "the start";
        run_while_in_move(fighter07_special_steps, 300);
        EXPECT_EQ(cues.count_own(53), 1) << "the end";
    }
}

TEST_F(Fighter07, TheCommandCheckStartsEachMoveInItsOrder) {
    // Builds a charge motion: hold for 62 frames, then each listed word for two frames.
    // charge(BACK, {FORWARD | HEAVY_PUNCH}) gives 64 words.
    auto charge = [](uint16_t hold, std::initializer_list<uint16_t> then) {
        std::vector<uint16_t> held(62, hold);
        for (uint16_t w : then)
            held.insert(held.end(), 2, w);
        return held;
    };
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        uint16_t meter;
        uint16_t move;
        uint8_t r2, strength;
    };
    // The rows check priority as well as recognition. Back, forward, back, forward and kick also
    // contains the motion of move 1: with a gauge of 168 the super, move 4, must win, and with 0
    // the same input must fall through to move 1.
    const Case cases[] = {
        {"back, forward + heavy punch: the roll", charge(BACK, {FORWARD | HEAVY_PUNCH}), 0, 0, 7, 2},
        {"back, forward + medium kick: the hop and leap", charge(BACK, {FORWARD | MEDIUM_KICK}), 0, 1, 7, 1},
        {"down, up-forward + light kick: the rising leap", charge(DOWN, {UP_FORWARD | LIGHT_KICK}), 0, 3, 7,
         0},
        {"back, forward, back, forward + kick: the held rush",
         charge(BACK, {FORWARD, BACK, FORWARD | LIGHT_KICK}), 168, 4, 8, 0},
        {"the same without a gauge: the hop and leap", charge(BACK, {FORWARD, BACK, FORWARD | LIGHT_KICK}), 0,
         1, 7, 0},
        {"back, forward, back, forward + punch: the dash",
         charge(BACK, {FORWARD, BACK, FORWARD | LIGHT_PUNCH}), 168, 6, 8, 0},
        {"down-back, down-forward, down-back, up + punch: the hit series",
         charge(DOWN_BACK, {DOWN_FORWARD, DOWN_BACK, UP | LIGHT_PUNCH}), 168, 7, 8, 0},
        {"two kicks: the hop forward", {0, LIGHT_KICK | HEAVY_KICK, LIGHT_KICK | HEAVY_KICK}, 0, 8, 7, 0},
        {"back and two kicks: the hop back",
         {0, BACK | LIGHT_KICK | MEDIUM_KICK, BACK | LIGHT_KICK | MEDIUM_KICK},
         0,
         9,
         7,
         0},
        {"punches pressed: the flurry",
         {LIGHT_PUNCH, 0, LIGHT_PUNCH, 0, LIGHT_PUNCH, 0, LIGHT_PUNCH, 0, LIGHT_PUNCH, 0, LIGHT_PUNCH},
         0,
         5,
         7,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter7());
        v()->groove = 0;
        v()->meter = c.meter;
        // Starts from a number that is no move, so a command that is not recognised shows up as
        // 0xFFFF instead of the previous case's move.
        v()->move_number = 0xFFFF;
        feed_held(c.held, fighter07_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->attack_strength, c.strength);
        if (c.move == 4) {
            // The kick is kept because the hold of this super lasts only while the same button
            // stays down; the held rush test shows another kick ending it at once.
            EXPECT_EQ(v()->shave_kicks, LIGHT_KICK) << "the kicks that made the command";
        }
        if (c.move >= 8) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
}

// The hold of super 4: released (or ended) by the hold's frames left, a computer or a push at once.
TEST_F(Fighter07, TheHeldRushRushesByTheHoldsRowAndItsLevel) {
    // Animations 51, 53 and 55 are the holds of levels 0 to 2. Frames of 200 outlast the 90 frame
    // timer, so the hold can end only by release, timer, computer or pushing, not by its
    // animation.
    load_with([](KitFighter& k) {
        for (int l = 0; l < 3; ++l)
            k.banks[2][size_t(2 * l + 51)] = cued({1, 1, 1}, 200);
    });
    struct Case {
        const char* name;
        uint8_t level;
        int held_frames; // frames with the kick held before the release; 1000: never released
        uint8_t computer, pushing;
        uint16_t kick; // the kick held
        uint32_t row;
    };
    // The first index is the hold's row, the second the level. A longer hold moves down a row:
    // level 1 gives 0x90000 when released at once and 0xB0000 when released after 60 frames.
    const int32_t speeds[3][3] = {
        {0x70000, 0x90000, 0xC0000}, {0x80000, 0xA0000, 0xD0000}, {0x90000, 0xB0000, 0xE0000}};
    const Case cases[] = {
        {"released at once", 0, 0, 0, 0, LIGHT_KICK, 0},
        {"released after 29 frames", 1, 29, 0, 0, LIGHT_KICK, 0},
        {"released after 30 frames", 2, 30, 0, 0, LIGHT_KICK, 1},
        {"released after 59 frames", 0, 59, 0, 0, LIGHT_KICK, 1},
        {"released after 60 frames", 1, 60, 0, 0, LIGHT_KICK, 2},
        {"held to the end", 2, 1000, 0, 0, LIGHT_KICK, 2},
        {"a computer never holds", 1, 1000, 1, 0, LIGHT_KICK, 0},
        {"pushing ends the hold", 0, 1000, 0, 1, LIGHT_KICK, 0},
        {"another kick does not hold", 0, 1000, 0, 0, MEDIUM_KICK, 0},
    };
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (facing ? ", facing right" : ", facing left"));
            // Enters the move directly at step 5, so the animation, the kept kick and the 90 frame
            // timer that earlier steps would provide are set by hand below.
            start_move(8, 4, c.level, 5);
            anim_set_fighter(f7(), 2, 2 * c.level + 51);
            v()->faces_right = v()->opponent_on_right = uint8_t(facing);
            v()->computer = c.computer;
            v()->pushing = c.pushing;
            v()->shave_kicks = LIGHT_KICK;
            v()->action_timer = 90;
            int frames = 0;
            while (v()->state[3] == 5 && frames < 200) {
                const uint16_t held = frames < c.held_frames ? c.kick : 0;
                // The same word is given as this frame's and the previous frame's buttons, so the
                // kick counts as held and not as newly pressed.
                feed(held, held);
                step();
                ++frames;
            }
            EXPECT_EQ(v()->state[3], 6);
            // The release is seen on the first frame without the kick, one after the held frames:
            // 29 held frames make 30 steps and 30 make 31. A kick never released runs into the
            // timer at 90 steps, and a computer, a push or the wrong kick ends the hold on the
            // first step.
            const int expected = c.kick != LIGHT_KICK || c.computer || c.pushing ? 1
                                 : c.held_frames >= 89                           ? 90
                                                                                 : c.held_frames + 1;
            EXPECT_EQ(frames, expected);
            // The step that releases the hold also applies one slowing of 0x1000, so level 0 in
            // row 0 reads 0x6F000 instead of 0x70000.
            const int32_t speed = speeds[c.row][c.level] - 0x1000; // after the release's first move
            EXPECT_EQ(v()->speed_x, facing ? speed : -speed);
            EXPECT_EQ(v()->accel_x, facing ? -0x1000 : 0x1000);
            EXPECT_EQ(v()->animation_number, 2u * c.level + 52);
            EXPECT_EQ(v()->action_timer, 30);
            // The number of connections the rush may make before it rebounds, one more than the
            // level: 1, 2 or 3.
            EXPECT_EQ(v()->action_timer_2, c.level + 1);
        }
    }
}

// The rush enters its animation at the frame the hold's cue names, the frame timer kept; a cue
// past its frames takes the last frame (logged once).
TEST_F(Fighter07, TheRushEntersItsAnimationAtTheFrameTheHoldsCueNames) {
    LogWatch log("f7 rush entry");
    struct Case {
        uint8_t cue;
        uint32_t frame;
    };
    // The rush animation built below has four frames, 0 to 3. Cues 0, 2 and 3 name a frame
    // directly, while cue 9 lies past the end and is held to frame 3.
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{9, 3}}) {
        SCOPED_TRACE(int(c.cue));
        KitFighter k = fighter7();
        k.banks[2][51] = cued({uint8_t(c.cue)}, 200);
        k.banks[2][52] = cued({0, 0, 0, 0}, 2, 520);
        load(k);
        start_move(8, 4, 0, 5);
        // Selects the rush animation only to learn the address of its first frame, then goes back
        // to the hold so that the step under test makes the change itself.
        anim_set_fighter(f7(), 2, 52);
        const uint8_t* first = static_cast<const uint8_t*>(v()->frame);
        anim_set_fighter(f7(), 2, 51);
        // 7 differs from the rush frames' duration of 2, so a timer restarted by the change would
        // be noticed.
        v()->frame_timer = 7;
        // A computer does not hold, so a single step is enough to pass from the hold to the rush.
        v()->computer = 1;
        step();
        ASSERT_EQ(v()->state[3], 6);
        // Frame records are 20 bytes apart: cue 2 must land 40 bytes after the first frame, and
        // cue 9 no further than 60.
        EXPECT_EQ(static_cast<const uint8_t*>(v()->frame), first + 20 * c.frame);
        EXPECT_EQ(v()->frame_timer, 7) << "the old timer";
    }
    // Only cue 9 is out of range in the four cases, so exactly one line is logged.
    EXPECT_EQ(log.count("fighter 7's rush frames"), 1);
}

TEST_F(Fighter07, TheRushReboundsOnTheConnectionPastItsHitsAndStopsAtTheWall) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        start_move(8, 4, level, 6);
        v()->action_timer = 30;
        v()->action_timer_2 = int16_t(level + 1);
        v()->at_wall = 0;
        int connections = 0;
        while (v()->state[3] == 6 && connections < 10) {
            // Set again before each step, so that every pass of the loop is one more connection.
            v()->connected = 1;
            step();
            ++connections;
        }
        // The rebound comes on the connection after the loaded number is used up: level 0 loads 1
        // and rebounds on the 2nd, level 2 loads 3 and rebounds on the 4th.
        EXPECT_EQ(connections, level + 2);
        EXPECT_EQ(v()->state[3], 7);
        EXPECT_EQ(v()->attack_spent, 1);
        EXPECT_EQ(v()->speed_x, -0x28000);
        EXPECT_EQ(v()->speed_y, 0x90000);
        EXPECT_EQ(v()->air_edge_push, 1);
    }
    // Without connections the rush runs out of time, or stops at the wall it faces.
    start_move(8, 4, 0, 6);
    v()->action_timer = 30;
    v()->action_timer_2 = 1;
    v()->connected = 0;
    EXPECT_EQ(run_step(6), 30);
    EXPECT_EQ(v()->state[3], 8);
    EXPECT_EQ(v()->action_timer, 14);
    for (int facing = 0; facing < 2; ++facing) {
        start_move(8, 4, 1, 6);
        v()->faces_right = uint8_t(facing);
        // at_wall is 2 for the right edge and 1 for the left, so this places the wall in front of
        // the fighter for either facing.
        v()->at_wall = facing ? 2 : 1;
        v()->action_timer = 30;
        step();
        EXPECT_EQ(v()->state[3], 8) << facing;
        // The landing animation is 7 plus twice the level, which is 9 for level 1, the same rule
        // the roll follows with its strength.
        EXPECT_EQ(v()->animation_number, 9u);
    }
}

// The flurry's windows: 15 after its first punch, then by the last punch pressed (light 16,
// medium 14, heavy 12; light and heavy together are heavy); its closing animation by that punch.
TEST_F(Fighter07, TheFlurryLastsWhilePunchesComeWithinTheLastOnesWindow) {
    // Animations 12 to 14 carry the cue on their second frame. Those from 15 to 17 last 100 frames
    // each, longer than any window, so the flurry ends by its timer and the count measures the
    // window itself.
    load_with([](KitFighter& k) {
        for (int n = 12; n <= 14; ++n)
            k.banks[2][size_t(n)] = cued({0, 1, 0}, 1);
        for (int n = 15; n <= 17; ++n)
            k.banks[2][size_t(n)] = cued({0, 0, 0}, 100);
        // The opening punch uses animation 12. Its frame after the cue must also outlast the 15
        // frame window, or the case without a press would end with the animation.
        k.banks[2][12].frames[2].duration = 100;
    });
    struct Case {
        const char* name;
        uint16_t press; // 0: none
        int window;
        uint32_t closing;
    };
    const Case cases[] = {
        {"no press", 0, 15, 18},
        {"light", LIGHT_PUNCH, 16, 18},
        {"medium", MEDIUM_PUNCH, 14, 19},
        {"heavy", HEAVY_PUNCH, 12, 20},
        {"light and heavy", LIGHT_PUNCH | HEAVY_PUNCH, 12, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v()->computer = 0;
        start_move(7, 5, 0);
        step(); // the start
        feed(0, 0);
        EXPECT_EQ(run_step(1), 2) << "to the cue, no step on its frame";
        EXPECT_EQ(v()->action_timer, 15);
        EXPECT_EQ(v()->thunder_button, LIGHT_PUNCH);
        if (c.press) {
            // An empty previous word makes this a new press. The step that takes it is not part of
            // the count below, so the light punch's window reads 16 from the following step.
            feed(c.press, 0);
            step();
            EXPECT_EQ(v()->thunder_pressed, c.press);
            EXPECT_EQ(v()->in_special, 1);
            feed(0, 0);
        }
        const int frames = run_step(2);
        EXPECT_EQ(frames, c.window);
        EXPECT_EQ(v()->animation_number, c.closing);
    }
    // Presses every few frames keep it going, restarting the flurry's animation by the punch.
    start_move(7, 5, 1);
    step();
    run_step(1);
    int frames = 0;
    while (v()->state[3] == 2 && frames < 120) {
        // A medium punch every 10 frames stays inside its window of 14, so the timer never runs
        // out and the loop stops only at its cap of 120.
        const uint16_t w = frames % 10 == 0 ? MEDIUM_PUNCH : 0;
        feed(w, 0);
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 120) << "still punching";
    // No presses count while the fight is over.
    game()->not_fighting = 1;
    feed(HEAVY_PUNCH, 0);
    step();
    EXPECT_EQ(v()->thunder_pressed, 0);
    game()->not_fighting = 0;
}

TEST_F(Fighter07, TheHitSeriesEndsAfterItsHitsOrFiftyFramesAndButtonChangesSpeedItUp) {
    load_with([](KitFighter& k) {
        // Forty default frames play for longer than the 50 frame limit, so the series has to end
        // by its hits or its time and not by running out of animation.
        for (int n = 63; n <= 65; ++n)
            k.banks[2][size_t(n)].frames.assign(40, KitFrame{});
    });
    const int hits[] = {6, 10, 14};
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        start_move(8, 7, level, 2);
        anim_set_fighter(f7(), 2, 63 + level);
        step(); // the flash's end: its time and hits
        ASSERT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->action_timer, 50);
        int connections = 0;
        while (v()->state[3] == 3 && connections < 60) {
            v()->connected = 1;
            step();
            ++connections;
        }
        // The allowance grows by four a level: 6, 10 and 14 connections, all reached before the 50
        // frames are up.
        EXPECT_EQ(connections, hits[level]);
        EXPECT_EQ(v()->animation_number, 66u + level);
    }
    start_move(8, 7, 0, 2);
    anim_set_fighter(f7(), 2, 63);
    step();
    EXPECT_EQ(run_step(3), 50) << "no connection: the time";
    // The animation's frames played in 8 frames: one a frame step (frames of 4), one more a frame
    // with a change of a human's buttons.
    struct Speed {
        uint8_t computer;
        int changes;
        int frames_shown;
    };
    for (Speed s : {Speed{0, 0, 2}, Speed{0, 1, 8}, Speed{1, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << "computer " << int(s.computer) << " changes " << s.changes);
        start_move(8, 7, 0, 2);
        anim_set_fighter(f7(), 2, 63);
        step();
        v()->computer = s.computer;
        const uint8_t* first = static_cast<const uint8_t*>(v()->frame);
        for (int i = 0; i < 8; ++i) {
            const uint16_t w = s.changes && i % 2 ? LIGHT_KICK : 0;
            // The second word stands for the previous frame's buttons. With changes on, odd frames
            // press the kick and even frames release it, so all 8 frames carry a change; with
            // changes off both words are 0.
            feed(w, s.changes && i % 2 == 0 ? LIGHT_KICK : 0);
            step();
        }
        // Divides by the 20 bytes of a frame record to turn the pointer distance into frames.
        // Without changes 8 steps over frames of 4 show 2, and a computer's changes must leave it
        // at 2.
        EXPECT_EQ((static_cast<const uint8_t*>(v()->frame) - first) / 20, s.frames_shown);
    }
}

TEST_F(Fighter07, TheSecondLeapStartsFrom40WhateverTheHeight) {
    load_with([](KitFighter& k) {
        // The takeoff animations are 21, 23 and 25, one for each strength, and the cue on their
        // second frame is reached by the first step.
        for (int n = 21; n <= 25; n += 2)
            k.banks[2][size_t(n)] = cued({0, 1, 0}, 1);
    });
    // Each row is a strength; the columns are horizontal speed and acceleration, then vertical
    // speed and acceleration. The horizontal pair is mirrored for facing left.
    const int32_t speeds[3][4] = {{0x58000, -0x1C00, 0x60000, -0x6800},
                                  {0x74000, -0x2600, 0x80000, -0x7E00},
                                  {0x90000, -0x3000, 0xA0000, -0x9400}};
    for (int facing = 0; facing < 2; ++facing) {
        for (uint8_t s = 0; s < 3; ++s) {
            for (int height : {0, 90}) {
                SCOPED_TRACE(testing::Message()
                             << "strength " << int(s) << " height " << height << " facing " << facing);
                start_move(7, 1, s, 3);
                anim_set_fighter(f7(), 2, 21 + 2 * s);
                v()->faces_right = uint8_t(facing);
                v()->y_fixed = height << 16;
                step();
                ASSERT_EQ(v()->state[3], 4);
                // Both starting heights, one below 40 and one above, must give exactly 40.
                // Together with the unreduced speeds below, this shows that the takeoff step sets
                // the motion without yet applying a frame of it.
                EXPECT_EQ(v()->y_fixed, 40 << 16);
                EXPECT_EQ(v()->speed_x, facing ? speeds[s][0] : -speeds[s][0]);
                EXPECT_EQ(v()->accel_x, facing ? speeds[s][1] : -speeds[s][1]);
                EXPECT_EQ(v()->speed_y, speeds[s][2]);
                EXPECT_EQ(v()->accel_y, speeds[s][3]);
                EXPECT_EQ(v()->airborne, 1);
            }
        }
    }
}

TEST_F(Fighter07, TheTauntEndsOnItsThirdCue) {
    // The third cue is on the sixth of nine frames, with a fourth cue after it. Ending after 6
    // steps therefore cannot come from the animation's end or from the last cue.
    load_with([](KitFighter& k) { k.banks[2][50] = cued({0, 1, 0, 1, 0, 1, 0, 1, 0}, 1); });
    start_move(7, 2, 0);
    EXPECT_EQ(run_while_in_move(fighter07_special_steps, 30), 6)
        << "the start and five steps to the third cue";
    EXPECT_EQ(v()->state[2], 0);
}

// Move 0 lands at once at the wall it faces or while pushing, else after its roll frames; the
// dash of move 6 lands at the wall.
TEST_F(Fighter07, TheRollAndTheDashStopAtTheWallTheyFace) {
    struct Case {
        const char* name;
        uint8_t facing, at_wall, pushing, strength;
        int frames;
    };
    const Case cases[] = {
        {"free, light", 1, 0, 0, 0, 26},     {"free, heavy, facing left", 0, 0, 0, 2, 41},
        {"the wall ahead", 1, 2, 0, 1, 1},   {"the wall ahead, facing left", 0, 1, 0, 1, 1},
        {"the wall behind", 1, 1, 0, 0, 26}, {"pushing", 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 0, c.strength);
        v()->faces_right = c.facing;
        step(); // the start
        // Jumps over the takeoff after the start step has run, so only the frames of the roll
        // itself are counted.
        v()->state[3] = 2;
        v()->at_wall = c.at_wall;
        v()->pushing = c.pushing;
        // A wall ahead or a push ends the roll on its first step. A wall behind must change
        // nothing: the light roll still takes 26 frames.
        EXPECT_EQ(run_step(2), c.frames);
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->animation_number, 2u * c.strength + 7);
    }
    start_move(8, 6, 0, 4);
    v()->action_timer = 30;
    v()->at_wall = 2;
    v()->airborne = 1;
    step();
    EXPECT_EQ(v()->state[3], 6);
    EXPECT_EQ(v()->airborne, 0);
    EXPECT_EQ(v()->animation_bank, 0);
    EXPECT_EQ(v()->animation_number, 17u);
}

// Kind 114: made by the dash, doubled in scale on its own cued frames; the trail (78) lives while
// its owner is at r3 4 or below, the others one run of their animation.
TEST_F(Fighter07, TheDashsEffectsFollowTheirOwnerAndDoubleOnTheirCuedFrames) {
    load_with([](KitFighter& k) {
        k.object_animations[78] = cued({0, 1, 0, 0}, 1);
        k.object_animations[73] = cued({0, 0, 1}, 1);
    });
    start_move(8, 6, 0, 4);
    // A scale other than 1 makes the checks below show that both the effect's size and its height
    // above the owner follow the owner's scale.
    v()->scale[0] = v()->scale[1] = 1.5f;
    v()->y_fixed = 10 << 16;
    Object* trail = fighter_object_spawn(f7(), 114, 78);
    Object* upper = fighter_object_spawn(f7(), 114, 73);
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(upper, nullptr);
    run_shot(reinterpret_cast<Fighter*>(trail)); // the inits
    run_shot(reinterpret_cast<Fighter*>(upper));
    EXPECT_EQ(view(trail)->active, 1);
    const uint8_t reach[4] = {16, 16, 32, 32};
    EXPECT_EQ(memcmp(view(trail)->view_reach, reach, 4), 0);
    std::vector<float> scales;
    for (int i = 0; i < 3; ++i) {
        run_shot(reinterpret_cast<Fighter*>(trail));
        scales.push_back(view(trail)->scale[0]);
    }
    // The size returns to 1.5 after the cued frame: the doubling is worked out from the owner's
    // scale each time and does not build up.
    EXPECT_EQ(scales, (std::vector<float>{3.0f, 1.5f, 1.5f})) << "doubled on the cued frame";
    EXPECT_EQ(view(trail)->place_y, (10 + 24) << 16) << "16 x 1.5 above the owner";
    v()->state[3] = 5;
    run_shot(reinterpret_cast<Fighter*>(trail));
    EXPECT_EQ(view(trail)->active, 0) << "the owner left step 4";
    // An effect ends in two runs, first hidden and then freed, so the count of live objects drops
    // only after this second one.
    run_shot(reinterpret_cast<Fighter*>(trail));
    EXPECT_EQ(objects_of_kind(114).size(), 1u) << "the trail freed";
    // The owner is at step 5 by now, past the trail's limit, yet this effect must go on, because
    // it ends with its own animation.
    run_shot(reinterpret_cast<Fighter*>(upper));
    EXPECT_EQ(view(upper)->place_y, (10 + 48) << 16) << "32 x 1.5 above the owner";
    for (int i = 0; i < 8 && !objects_of_kind(114).empty(); ++i)
        run_shot(reinterpret_cast<Fighter*>(upper));
    EXPECT_TRUE(objects_of_kind(114).empty()) << "one run of its animation";
    // The dash makes the trail at its go cue and the others at cues 2 to 4.
    load_with([](KitFighter& k) { k.banks[2][69] = cued({0, 0, 1, 2, 3, 4, 0, 0, 0}, 1); });
    start_move(8, 6, 0, 3);
    anim_set_fighter(f7(), 2, 69);
    v()->action_timer = 30;
    for (int i = 0; i < 8; ++i)
        step();
    const std::vector<Object*> made = objects_of_kind(114);
    std::vector<int> numbers;
    for (Object* o : made)
        numbers.push_back(view(o)->number);
    // The order in which the objects are found is not part of what is checked, so the numbers are
    // sorted before they are compared.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{72, 73, 74, 78}));
    // With the object pool full nothing is made and the dash goes on.
    kit_fill_object_pool(0);
    start_move(8, 6, 0, 3);
    anim_set_fighter(f7(), 2, 69);
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_EQ(v()->state[3], 4);
}

TEST_F(Fighter07, ThePunchThrowHitsWhileHeldAndTheKickThrowTurnsAbout) {
    load_with([](KitFighter& k) {
        // A cue on every second frame gives several hits within a few calls, enough to tell the
        // first hit's row from the later ones.
        k.banks[2][0] = cued({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 1);
        k.banks[2][81] = cued({0, 0, 1, 0}, 1);
    });
    Fighter* other = record(1);
    fv(other)->health = 100;
    game()->not_fighting = game()->controls_frozen = game()->logic_paused = 0;
    fighter_set_levels(f7(), 1, 2, 3, 0);
    v()->throw_kind = 0;
    std::vector<const void*> rows;
    for (int i = 0; i < 4; ++i) {
        // Cleared before each call, so a row is recorded only when that very call made a hit.
        fv(other)->hit = nullptr;
        fighter07_throw_steps(f7()); // step 0 goes on to step 1 at once: its first hit
        if (i == 0) {
            EXPECT_EQ(v()->state[3], 1);
            // The bound is below 180 to allow for frames already taken off the timer by the time
            // it is read.
            EXPECT_GE(v()->wait_timer, 170) << "the hold's 180 frames";
        }
        if (fv(other)->hit) rows.push_back(fv(other)->hit);
    }
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], static_cast<const void*>(hit_data_row(f7(), 91))) << "the first hit";
    EXPECT_EQ(rows[1], static_cast<const void*>(hit_data_row(f7(), 92))) << "the later ones";
    fv(other)->health = 0;
    // The cues are two frames apart, so two calls are enough to reach the next hit, which is where
    // the knockout is noticed.
    for (int i = 0; i < 2 && v()->state[3] == 1; ++i) // to the next hit's cue
        fighter07_throw_steps(f7());
    EXPECT_EQ(v()->state[3], 2) << "a hit finding the opponent knocked out: the release";
    EXPECT_EQ(v()->animation_number, 1u);
    // The kick throw.
    for (int facing = 0; facing < 2; ++facing) {
        SCOPED_TRACE(facing);
        fighter_set_levels(f7(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        v()->faces_right = v()->opponent_on_right = uint8_t(facing);
        fighter07_throw_steps(f7());
        // The throw flips both facing and the opponent's side. The speed keeps the old direction:
        // a fighter that faced right now faces left and moves right at 0x40000.
        EXPECT_EQ(v()->faces_right, facing ^ 1);
        EXPECT_EQ(v()->opponent_on_right, facing ^ 1);
        EXPECT_EQ(v()->speed_x, facing ? 0x40000 : -0x40000) << "backing away, mirrored by the new facing";
        EXPECT_EQ(v()->wait_timer, 120);
        fv(other)->hit = nullptr;
        for (int i = 0; i < 4 && v()->state[3] == 1; ++i)
            fighter07_throw_steps(f7());
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(fv(other)->hit, static_cast<const void*>(hit_data_row(f7(), 93)));
    }
}

TEST_F(Fighter07, TheIntroWaitsWhileHeldSkipsForTheWinnerAndTheWinPoseTakesItsDraw) {
    struct Case {
        const char* name;
        uint8_t held;
        int8_t winner;
        uint8_t r1, r3;
        uint32_t animation;
    };
    // winner_side is 0 for this fighter's own side and -1 for no winner. The case that really
    // plays the intro must stay last, because the loop after the cases finishes that same intro.
    const Case cases[] = {
        {"held", 1, -1, 4, 0, 0},
        {"the winner side", 0, 0, 0, 0, 0},
        {"the intro", 0, -1, 4, 1, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f7(), 1, 4, 0, 0);
        v()->in_intro = 1;
        // Starts each case from pose 0, so an animation number of 0 afterwards means that no intro
        // animation was begun.
        anim_set_fighter(f7(), 0, 0);
        game()->intros_held = c.held;
        game()->winner_side = c.winner;
        fighter07_intro_pose(f7());
        EXPECT_EQ(v()->state[1], c.r1);
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    game()->intros_held = 0;
    for (int i = 0; i < 20 && v()->state[1] == 4; ++i)
        fighter07_intro_pose(f7());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(v()->in_intro, 0);
    fighter_set_levels(f7(), 1, 4, 0, 2);
    v()->win_pose_draw = 3;
    fighter07_win_pose(f7());
    EXPECT_EQ(v()->animation_number, 47u);
}

TEST_F(Fighter07, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne;
        uint16_t meter;
        int answer;
        uint8_t attacking_after;
    };
    // Moves 2, 8 and 9 clear the attacking flag, and do so even when the answer is no, as with
    // move 2 in the air. The supers 4, 6 and 7 have a row with a gauge of 168. Moves 10 and 11 are
    // refused although the gauge is there.
    const Case cases[] = {
        {0, 0, 0, 1, 1},    {0, 1, 0, 0, 1},    {1, 0, 0, 1, 1},   {2, 0, 0, 1, 0},   {2, 1, 0, 0, 0},
        {3, 0, 0, 1, 1},    {4, 0, 0, 0, 1},    {4, 0, 168, 1, 1}, {4, 1, 168, 0, 1}, {5, 0, 0, 1, 1},
        {6, 0, 168, 1, 1},  {7, 0, 168, 1, 1},  {7, 0, 0, 0, 1},   {8, 0, 0, 1, 0},   {9, 1, 0, 0, 0},
        {10, 0, 168, 0, 1}, {11, 0, 168, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " airborne " << int(c.airborne) << " meter " << c.meter);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        // Set again for each case, so that a cleared flag can only come from the call being
        // tested.
        v()->attacking = 1;
        EXPECT_EQ(fighter07_cpu_move_ready(f7()), c.answer);
        EXPECT_EQ(v()->attacking, c.attacking_after);
    }
}

// Bytes past the module's tables: a move number past 10, a flurry punch word, an effect number
// and a throw kind run nothing, each logged once.
TEST_F(Fighter07, BytesPastItsTablesRunNothingLoggedOnce) {
    LogWatch log("f7 bounds");
    // Three rounds repeat the same four bad values, so a count of 1 at the end proves that a
    // repeated value is not logged again.
    for (int i = 0; i < 3; ++i) {
        start_move(7, 11, 0);
        const uint32_t animation = v()->animation_number;
        step();
        EXPECT_EQ(v()->state[3], 0);
        EXPECT_EQ(v()->animation_number, animation);
        // 0x800 is none of the three punch buttons, so there is no closing animation to choose and
        // the current one must stay.
        v()->thunder_button = 0x800;
        const uint32_t before = v()->animation_number;
        fighter07_thunder_end(f7(), 18);
        EXPECT_EQ(v()->animation_number, before);
        fighter_set_levels(f7(), 1, 2, 3, 0);
        // Throw kinds are 0 for the punch and 1 for the kick, which makes 2 the first value past
        // the table.
        v()->throw_kind = 2;
        fighter07_throw_steps(f7());
        EXPECT_EQ(v()->state[3], 0);
        Object* o = fighter_object_spawn(f7(), 114, 5);
        ASSERT_NE(o, nullptr);
        // The first run is the effect's start and the second reaches its end, where an unknown
        // number must leave it inactive.
        run_shot(reinterpret_cast<Fighter*>(o));
        run_shot(reinterpret_cast<Fighter*>(o));
        EXPECT_EQ(view(o)->active, 0) << "an unknown effect ends";
    }
    EXPECT_EQ(log.count("fighter 7's moves"), 1);
    EXPECT_EQ(log.count("fighter 7's flurry punches"), 1);
    EXPECT_EQ(log.count("fighter 7's throws"), 1);
    EXPECT_EQ(log.count("fighter 7's effect numbers"), 1);
}

// The module draws no random number: every move from its start to its end, with hits, makes
// only the draws of the effects it asks for (none of fighter 7's draw).
TEST_F(Fighter07, ItsMovesMakeNoRandomDraws) {
    for (uint16_t move = 0; move <= 10; ++move) {
        SCOPED_TRACE(move);
        load(fighter7());
        kit_module_screen(-400, 400);
        v()->meter = 168;
        v()->groove = 0;
        // Moves 4, 6 and 7 are the supers and run under r2 8; the others run as specials under 7.
        start_move(move == 4 || move == 6 || move == 7 ? 8 : 7, move, 1);
        // Taken after start_move, so only draws made by the steps themselves are counted.
        const uint16_t kept = random_pair();
        for (int i = 0; i < 120 && v()->state[2] >= 7; ++i) {
            // Connects on frames 3, 10, 17 and so on, so the moves pass through frames with and
            // without a hit. The cap of 120 frames stops moves that would go on longer.
            v()->connected = i % 7 == 3;
            step();
        }
        EXPECT_EQ(draws_since(kept), 0);
    }
}

} // namespace
