// Fighter 32's module on builder fighters: the held pairs of buttons by hold (halved in a custom
// combo), a hold kept through a charge special (his slot 10), the charge dashes' travel and early
// stops, the rushes by level and the computer's rush animations, the neutral jump's drifting
// punch, the super's hit object and effects, the throws, the poses, the computer's answers and the
// tables' bounds; a fight with his moves gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter32.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// The tests drive fighter 32's module by hand, one frame at a time, on a record loaded from a
// builder fighter. Input goes in through feed_held and the module's command check, which starts a
// move in the record; step then runs that move's steps, while objects the move makes stand still
// until a test runs them itself. The record, the input records and the object pools are shared
// between the cases of a test, so a case first loads the fighter afresh or puts him back to
// standing. In a move, state[2] is 7 or 8 and state[3] is the step within it, which most checks
// read.
enum : uint32_t { EFFECT_KIND = 106, HITTER_KIND = 107 };

// Fighter 32 with 60 special animations of four frames of 1 that end (model 200 + n), a cue of 1
// on the second frame of each, bank 0 up to pose 89 and 8 object and boxed animations.
KitFighter fighter32(void) {
    KitFighter k = kit_fighter_standard(32);
    k.banks[2] = kit_animations(60, 4, 1, 200, 1);
    // The padding entries are copies of animation 0, so a test that needs a certain length or cue
    // in one of these poses has to replace it, as the win pose test does with 46 and 47.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    k.object_animations = kit_animations(8, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter32 : public KitModuleTest {
  protected:
    // The random state is set to a fixed value so the tests that count draws start from the same
    // place, and the groove is cleared after the load because the load fills the record.
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter32());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f32() { return record(0); }
    static void step() { fighter32_special_steps(f32()); }
    // The loops that run a move to its end use this as their condition, along with a cap on
    // frames, so a move that never ends fails a check and does not hang the run.
    static int in_move() { return v()->state[1] == 0 && (v()->state[2] == 7 || v()->state[2] == 8); }
    // Puts the record back to standing without a reload. 0xFFFF stands for no move, so a move
    // number left by the case before cannot pass for a fresh start. The input records are not
    // touched: a case that must begin with no hold also calls clear_records.
    static void stand() {
        fighter_set_levels(f32(), 1, 0, 0, 0);
        v()->move_number = 0xFFFF;
        v()->attacking = 0;
        v()->airborne = 0;
    }
    // Clears all 24 records one by one. The fighter's own reset would not do here, as it keeps the
    // held pairs, and a hold from one case would then count on into the next.
    static void clear_records() {
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
    }
    // Holds a word for frames frames (the command check each frame), then lets it go for one.
    static void hold_then_release(uint16_t word, int frames) {
        std::vector<uint16_t> held(size_t(frames), word);
        // The word of 0 is the release, and a held pair starts its move only when let go; without
        // this frame a hold of any length would start nothing.
        held.push_back(0);
        feed_held(held, fighter32_command_check);
    }
};

// Pins which slots of the row are the module's own and which are the engine's or empty. The
// reset_inputs slot matters most to the other tests, since it is what lets a hold outlast the
// start of a move.
TEST_F(Fighter32, TheModuleIsRegisteredForItsRowAndItsTwoKinds) {
    const FighterDescriptor* row = fighter_descriptors[32];
    EXPECT_EQ(row->setup, fighter_slot_empty);
    EXPECT_EQ(row->jump_attack_start, fighter_start_normal_attack_grounding);
    EXPECT_EQ(row->cpu_special_steps, nullptr);
    EXPECT_EQ(row->reset_inputs, fighter32_reset_inputs);
    EXPECT_EQ(row->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[EFFECT_KIND], nullptr);
    EXPECT_NE(ObjectKindTable[HITTER_KIND], nullptr);
}

// The matcher counts the frames a pair stays held after the frame it went down on: at least 60
// (30 in a custom combo), then each of 120, 240, 480, 960, 1440, 1920, 2400, 2880 and 3360 (each
// halved in a custom combo) that the count passes adds one to the strength, 0 to 9. counted(n)
// feeds the n + 1 frames that make a count of n.
TEST_F(Fighter32, HeldPairsStartByHowLongTheyWereHeldHalvedInACustomCombo) {
    struct Case {
        const char* name;
        uint16_t pair;
        int frames;
        uint8_t custom;
        uint16_t move; // 0xFFFF: nothing starts
        uint8_t strength;
    };
    const uint16_t punches = LIGHT_PUNCH | MEDIUM_PUNCH;
    auto counted = [](int n) { return n + 1; };
    // Rows without counted give the frames fed, one more than the count they make. So 130 frames
    // make a count of 129, past 120 and strength 1, and the custom combo row of 31 frames makes a
    // count of 30, just the least hold.
    const Case cases[] = {
        {"a count of 59: short of the least hold", punches, counted(59), 0, 0xFFFF, 0},
        {"a count of 60: the least hold, strength 0", punches, counted(60), 0, 5, 0},
        {"a count of 120: still strength 0", punches, counted(120), 0, 5, 0},
        {"a count of 121: past 120, strength 1", punches, counted(121), 0, 5, 1},
        {"a count of 3360: strength 8", punches, counted(3360), 0, 5, 8},
        {"a count of 3361: past 3360, strength 9", punches, counted(3361), 0, 5, 9},
        {"custom combo, a count of 29: short of its least hold", punches, counted(29), 1, 0xFFFF, 0},
        {"custom combo, a count of 30: its least hold", punches, counted(30), 1, 5, 0},
        {"custom combo, a count of 60: still strength 0", punches, counted(60), 1, 5, 0},
        {"custom combo, a count of 61: past 60, strength 1", punches, counted(61), 1, 5, 1},
        {"custom combo, a count of 1680: strength 8", punches, counted(1680), 1, 5, 8},
        {"custom combo, a count of 1681: past 1680, strength 9", punches, counted(1681), 1, 5, 9},
        {"two punches, 100 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 100, 0, 5, 0},
        {"two punches, 59 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 59, 0, 0xFFFF, 0},
        {"two punches, 130 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 130, 0, 5, 1},
        {"two punches, 3400 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 3400, 0, 5, 9},
        {"custom combo, 30 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 31, 1, 5, 0},
        {"custom combo, 29 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 29, 1, 0xFFFF, 0},
        {"custom combo, 1700 frames", LIGHT_PUNCH | MEDIUM_PUNCH, 1700, 1, 5, 9},
        {"light and heavy punch", LIGHT_PUNCH | HEAVY_PUNCH, 100, 0, 9, 0},
        {"medium and heavy punch", MEDIUM_PUNCH | HEAVY_PUNCH, 100, 0, 10, 0},
        {"light and medium kick", LIGHT_KICK | MEDIUM_KICK, 100, 0, 11, 0},
        {"light and heavy kick", LIGHT_KICK | HEAVY_KICK, 100, 0, 14, 0},
        {"medium and heavy kick", MEDIUM_KICK | HEAVY_KICK, 100, 0, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand();
        clear_records();
        // A time other than 0 puts him in a custom combo; 0x7FFF is far above the longest hold fed
        // in one, 1700 frames.
        v()->custom_combo_time = c.custom ? 0x7FFF : 0;
        hold_then_release(c.pair, c.frames);
        if (c.move == 0xFFFF) {
            EXPECT_EQ(v()->state[2], 0) << "nothing started";
            continue;
        }
        EXPECT_EQ(v()->state[2], 7);
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->attack_strength, c.strength);
        // The move it started: animation 23 + strength, the dash at 7.0 + strength.
        step();
        EXPECT_EQ(v()->animation_number, 23u + c.strength);
        // Step 1 comes before the dash, so the speed is read once state[3] has left it. The cap of
        // 10 keeps a step that never hands over from looping for ever.
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 10)
            step();
        // Speeds are 16.16 fixed point: strength 0 gives 7.0 and strength 9 gives 16.0, which is
        // 0x100000.
        EXPECT_EQ(v()->speed_x, 0x70000 + c.strength * 0x10000);
    }
    // Every threshold at its edge: a count on it keeps the strength below, one more frame passes it.
    const int thresholds[] = {120, 240, 480, 960, 1440, 1920, 2400, 2880, 3360};
    // Two modes, nine thresholds and both sides of each make 36 holds.
    for (uint8_t custom = 0; custom < 2; ++custom)
        for (int i = 0; i < 9; ++i)
            for (int past = 0; past < 2; ++past) {
                // For example, the third threshold is 480, halved to 240 in a custom combo: a
                // count of 240 has passed 60 and 120 and gives strength 2, and 241 gives 3.
                const int count = (custom ? thresholds[i] / 2 : thresholds[i]) + past;
                SCOPED_TRACE(testing::Message()
                             << (custom ? "custom combo, " : "") << "a count of " << count);
                stand();
                clear_records();
                v()->custom_combo_time = custom ? 0x7FFF : 0;
                hold_then_release(punches, counted(count));
                EXPECT_EQ(v()->move_number, 5);
                EXPECT_EQ(v()->attack_strength, i + past);
            }
    // The last pass of the loop left the custom combo time set, and the moves below are to run
    // outside one.
    v()->custom_combo_time = 0;
    // The move by strength: animation 23 + strength, the dash at 7.0 + strength.
    for (uint8_t s : {uint8_t(0), uint8_t(9)}) {
        SCOPED_TRACE(int(s));
        // The move is started directly, without the command check, so the lowest and highest
        // strengths are tried apart from how a hold is counted.
        start_move(7, 5, s);
        step();
        EXPECT_EQ(v()->animation_number, 23u + s);
        EXPECT_EQ(v()->action_timer, 24);
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 10)
            step();
        EXPECT_EQ(v()->speed_x, 0x70000 + s * 0x10000);
        // The dash slows by 0.375 a frame, the same at both strengths.
        EXPECT_EQ(v()->accel_x, -0x6000);
    }
}

// A move's start clears the records through his slot 10, which leaves the held pairs alone: a
// hold outlasts a charge special and still starts its move when let go.
TEST_F(Fighter32, AHoldBegunBeforeAChargeSpecialStartsItsMoveAfterIt) {
    stand();
    clear_records();
    const uint16_t pair = LIGHT_PUNCH | MEDIUM_PUNCH;
    // Back held 60 frames with the pair, then forward and a kick: move 1.
    std::vector<uint16_t> held(70, uint16_t(pair | BACK));
    held.insert(held.end(), 2, uint16_t(pair | FORWARD | LIGHT_KICK));
    feed_held(held, fighter32_command_check);
    ASSERT_EQ(v()->state[2], 7);
    ASSERT_EQ(v()->move_number, 1);
    // Only the state goes back to standing here. Calling clear_records as well would wipe the very
    // hold this test is about.
    stand();
    // These 40 frames are short of the least hold of 60, so the move can start at the release only
    // if the frames held before and during the charge special still count.
    std::vector<uint16_t> more(40, pair);
    more.push_back(0);
    feed_held(more, fighter32_command_check);
    EXPECT_EQ(v()->state[2], 7);
    EXPECT_EQ(v()->move_number, 5) << "the hold was kept";
    // The pair was down for 70 + 2 + 40 = 112 frames, a count of 111 at most, which has not passed
    // 120.
    EXPECT_EQ(v()->attack_strength, 0);
    // The reset clears 0-4 and 6-8 and no other record.
    for (int n = 0; n < 24; ++n)
        side0_move_record(n)->step = 1;
    // Every record was set to step 1 first, so a record that still reads 1 was left alone and one
    // that reads 0 was cleared by this call.
    cmd_reset_inputs(f32());
    for (int n = 0; n < 24; ++n) {
        // The records kept include 5, 9, 10, 11, 13 and 14, the held pairs. Clearing any of those
        // when a move starts would break a hold carried through a special.
        const int cleared = (n <= 4) || (n >= 6 && n <= 8);
        EXPECT_EQ(side0_move_record(n)->step, cleared ? 0 : 1) << n;
    }
}

// The command check in its order: the two supers, then the charge moves 0 to 4, then the held
// pairs (records 5, 9, 10, 11, 13 and 14 in turn). Each row ends on a frame that completes more
// than one of them (a pair let go is a change of its buttons, which a charge's button word also
// takes); the first in the order starts.
TEST_F(Fighter32, TheSupersTheChargesAndTheHeldPairsStartInTheirOrder) {
    struct Run {
        uint16_t word;
        int frames;
    };
    // Spreads each run into one word a frame, the form feed_held takes; {BACK, 62} becomes 62
    // words of BACK.
    auto held = [](std::initializer_list<Run> runs) {
        std::vector<uint16_t> out;
        for (const Run& r : runs)
            out.insert(out.end(), size_t(r.frames), r.word);
        return out;
    };
    const uint16_t punches = LIGHT_PUNCH | MEDIUM_PUNCH, kicks = LIGHT_KICK | MEDIUM_KICK;
    // r2 is the expected state[2]: 8 for the two supers, moves 7 and 8, and 7 for the other moves
    // in the table.
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The gauge is tried one point short of each super's need: 167 drops move 7 to the kick dash,
    // and 55 drops move 8 to the punch dash. In the rows that let one button of three go, the pair
    // still held must not start: with heavy punch released, light and medium are still down, so 5
    // is out and 9 and 10 compete.
    const Case cases[] = {
        {"charge b f b f+K, a full gauge: the top super over the kick dash",
         held({{BACK, 62}, {FORWARD, 2}, {BACK, 2}, {uint16_t(FORWARD | LIGHT_KICK), 2}}), 168, 8, 7},
        {"charge b f b f+K short of a full gauge: the kick dash",
         held({{BACK, 62}, {FORWARD, 2}, {BACK, 2}, {uint16_t(FORWARD | LIGHT_KICK), 2}}), 167, 7, 1},
        {"charge b f b f+P, a super's gauge: the rushes over the punch dash",
         held({{BACK, 62}, {FORWARD, 2}, {BACK, 2}, {uint16_t(FORWARD | LIGHT_PUNCH), 2}}), 56, 8, 8},
        {"charge b f b f+P, a full gauge: the rushes (the top super takes a kick)",
         held({{BACK, 62}, {FORWARD, 2}, {BACK, 2}, {uint16_t(FORWARD | LIGHT_PUNCH), 2}}), 168, 8, 8},
        {"charge b f b f+P without a super's gauge: the punch dash",
         held({{BACK, 62}, {FORWARD, 2}, {BACK, 2}, {uint16_t(FORWARD | LIGHT_PUNCH), 2}}), 55, 7, 0},
        {"charge b f df+P: the punch dash over the low punch dash",
         held({{BACK, 62}, {FORWARD, 2}, {uint16_t(DOWN_FORWARD | LIGHT_PUNCH), 2}}), 0, 7, 0},
        {"charge db f uf+P: the punch dash over the rising attack",
         held({{DOWN_BACK, 62}, {FORWARD, 2}, {uint16_t(UP_FORWARD | LIGHT_PUNCH), 2}}), 0, 7, 0},
        {"charge b with two punches held, let go with f: the punch dash over the pair",
         held({{uint16_t(BACK | punches), 70}, {FORWARD, 2}}), 0, 7, 0},
        {"two punches held, let go with f and no charge: the pair", held({{punches, 70}, {FORWARD, 2}}), 0, 7,
         5},
        {"charge b f b with two kicks held, let go with f, a full gauge: the top super over both",
         held({{uint16_t(BACK | kicks), 62},
               {uint16_t(FORWARD | kicks), 2},
               {uint16_t(BACK | kicks), 2},
               {FORWARD, 2}}),
         168, 8, 7},
        {"the same without the gauge: the kick dash over the pair",
         held({{uint16_t(BACK | kicks), 62},
               {uint16_t(FORWARD | kicks), 2},
               {uint16_t(BACK | kicks), 2},
               {FORWARD, 2}}),
         0, 7, 1},
        {"three punches, heavy let go: light and heavy (9) over medium and heavy (10)",
         held({{PUNCHES, 100}, {punches, 1}}), 0, 7, 9},
        {"three punches let go: light and medium (5) over 9 and 10", held({{PUNCHES, 100}, {0, 1}}), 0, 7, 5},
        {"three kicks, light let go: light and medium (11) over light and heavy (14)",
         held({{KICKS, 100}, {uint16_t(MEDIUM_KICK | HEAVY_KICK), 1}}), 0, 7, 11},
        {"two punches and two kicks let go: the punches' pair over the kicks'",
         held({{uint16_t(punches | kicks), 100}, {0, 1}}), 0, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed for each row: standing so that a new move may start, and empty
        // records so that no charge or hold is left over from the row before.
        stand();
        clear_records();
        v()->meter = c.meter;
        feed_held(c.held, fighter32_command_check);
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

TEST_F(Fighter32, TheChargeDashesTravelTheirDistanceOrStopEarly) {
    // The full travel is 64 pixels times strength + 1. An opponent at 390 is out of the way even
    // of the heavy dash, which ends 198 short of him. With the opponent at 100 the dash ends at
    // 40, where the gap is 60 and so inside the 64. Facing right, at_wall 2 is the wall ahead and
    // stops him at once, while 1 is the wall behind and changes nothing.
    struct Case {
        const char* name;
        uint8_t strength;
        int32_t opponent; // whole x
        uint8_t pushing, at_wall;
        int32_t travel; // whole pixels before the slide
    };
    const Case cases[] = {
        {"light", 0, 390, 0, 0, 64},           {"medium", 1, 390, 0, 0, 128},
        {"heavy", 2, 390, 0, 0, 192},          {"within 64 of the opponent", 2, 100, 0, 0, 40},
        {"pushing", 2, 390, 1, 0, 0},          {"the wall ahead", 2, 390, 0, 2, 0},
        {"the wall behind", 0, 390, 0, 1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter32());
        start_move(7, 0, c.strength);
        v()->faces_right = 1;
        v()->x_fixed = 0;
        fighter(1)->x_fixed = c.opponent * 0x10000;
        v()->pushing = c.pushing;
        v()->at_wall = c.at_wall;
        step();
        // The field reads 64 at every strength in the table, yet the check on y_fixed below
        // requires that he does not leave his height.
        EXPECT_EQ(v()->accel_y, 64);
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 40)
            step();
        // Read on the frame the dash hands over, before any step of the slide has run, so the
        // slide's own travel is not in it.
        EXPECT_EQ(v()->x_fixed, c.travel * 0x10000);
        EXPECT_EQ(v()->accel_x, -0xA000) << "then the slide";
        EXPECT_EQ(v()->y_fixed, 0) << "never up or down";
        frames = 0;
        while (in_move() && frames++ < 80)
            step();
        EXPECT_EQ(v()->state[2], 0) << "stood at the end";
    }
    // Moves 2 and 3 crouch.
    start_move(7, 3, 0);
    // From here move 3 runs to its end, and the state it leaves behind is what is checked.
    int frames = 0;
    while (in_move() && frames++ < 80)
        step();
    EXPECT_EQ(v()->state[3], 2) << "crouching";
}

TEST_F(Fighter32, TheRushesByLevelAndTheComputersKickAnimation) {
    struct Case {
        uint8_t level;
        uint8_t computer;
        uint16_t held;
        std::vector<uint32_t> rushes; // the rush animations in order
    };
    // The number of rushes is the level + 2, so 2, 3 and 4. The computer's row at level 1 holds no
    // button and still gets the longer kick set, but it opens with 41 where the held kick opens
    // with 44.
    const std::vector<Case> cases = {{0, 0, 0, {40, 40}},
                                     {2, 0, 0, {42, 40, 40, 40}},
                                     {1, 0, LIGHT_KICK, {44, 43, 43}},
                                     {1, 1, 0, {41, 43, 43}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << (c.computer ? ", a computer" : ""));
        KitFighter k = fighter32();
        // The super's flash: cue 0x80 on the pose's second frame, cleared on its third.
        set_special_frames(k, 37, {0, 0x80, 0, 0});
        load(k);
        start_move(8, 8, c.level);
        v()->computer = c.computer;
        // The held word goes first of the six and the other five are cleared, so no button from
        // elsewhere can choose the rush.
        uint16_t words[6] = {c.held, 0, 0, 0, 0, 0};
        memcpy(v()->buttons_by_position, words, sizeof words);
        std::vector<uint32_t> rushes;
        // left and before keep the values from the frame before, so the end of a rush shows as a
        // change in the count. Watching the animation number alone would miss a rush, since 40 can
        // follow 40.
        int32_t left = v()->fighter32_rushes_left;
        int before = v()->state[3], frames = 0;
        while (in_move() && frames++ < 300) {
            step();
            // A rush begins where step 2 hands over to step 3, and at each rush's end in step 3.
            if (v()->state[3] == 3 && (before == 2 || v()->fighter32_rushes_left != left))
                rushes.push_back(v()->animation_number);
            left = v()->fighter32_rushes_left;
            before = v()->state[3];
        }
        EXPECT_EQ(rushes, c.rushes);
        EXPECT_EQ(v()->state[2], 0) << "stood at the end";
    }
}

TEST_F(Fighter32, TheNeutralJumpsHeavyPunchDriftsOnMarkedFramesWithADirectionHeld) {
    struct Case {
        const char* name;
        uint8_t jump_kind;
        uint16_t held;
        uint8_t mark;
        int32_t speed; // facing right, toward larger x
    };
    const Case cases[] = {{"back jump, forward held", 255, FORWARD, 1, 0x10000},
                          {"neutral jump, forward held", 0, FORWARD, 1, 0x18000},
                          {"super jump, back held", 1, BACK, 1, -0x28000},
                          {"no mark", 0, FORWARD, 0, 0},
                          {"nothing held", 0, 0, 1, 0},
                          {"down held", 0, DOWN, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter32();
        // The mark is on the second frame only, and the first two frames last one frame each, so
        // the single call below moves on from the first frame to the marked one.
        k.banks[3][20].frames[1].mark = c.mark;
        k.banks[3][20].frames[1].duration = 1;
        k.banks[3][20].frames[0].duration = 1;
        load(k);
        fighter_set_levels(f32(), 1, 0, 5, 0);
        set_attack(2, 0, 2);
        anim_set_fighter(f32(), 3, 20);
        v()->faces_right = 1;
        v()->airborne = 1;
        v()->jump_kind = c.jump_kind;
        v()->held_for_moves = c.held;
        v()->floor_y = 0;
        // He is 100 pixels above the floor with no speed or pull downward, so a landing cannot end
        // the attack during the call.
        v()->y_fixed = 100 * 0x10000;
        v()->speed_y = 0;
        v()->accel_y = 0;
        fighter32_ground_attack(f32());
        EXPECT_EQ(v()->state[3], 0) << "r3 stays";
        EXPECT_EQ(v()->speed_x, c.speed);
    }
}

TEST_F(Fighter32, TheSupersHitObjectHitsOnItsOwnersFramesAndEndsWithTheSuper) {
    KitFighter k = fighter32();
    // The cue on the second frame of animation 49 belongs to the dash's start-up; the loop below
    // waits for step 4, by which time the hit object is out.
    set_special_frames(k, 49, {0, 0x80, 0, 0, 0, 0, 0, 0});
    load(k);
    obj_pool_init();
    obj_shot_pool_init();
    start_move(8, 7, 0);
    v()->meter = 168;
    step();
    // The move was started at strength 0, so the 2 is set by the super's own first step.
    EXPECT_EQ(v()->attack_strength, 2) << "always at strength 2";
    EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), 2u) << "effects 5 and 6";
    int frames = 0;
    while (v()->state[3] < 4 && frames++ < 20)
        step();
    ASSERT_EQ(v()->state[3], 4);
    std::vector<Fighter*> hitters = shots(HITTER_KIND);
    ASSERT_EQ(hitters.size(), 1u);
    Fighter* hitter = hitters[0];
    // The owner's projectile points at the hit object but projectiles stays 0, so code that needs
    // to know whether a shot is out must not take one for the other.
    EXPECT_EQ(v()->projectile, hitter);
    EXPECT_EQ(v()->projectiles, 0) << "never counted";
    EXPECT_EQ(v()->speed_x, 0xF0000);
    EXPECT_EQ(view(hitter)->draw_group, 5);
    run_shot(hitter); // its init
    // This points at the animation frame itself, so the test can switch byte 18 in place; the
    // object reads its owner's current frame each time it runs.
    uint8_t* frame = static_cast<uint8_t*>(v()->frame);
    frame[18] = 1;
    run_shot(hitter);
    EXPECT_EQ(view(hitter)->collides, 1) << "byte 18 set: it hits";
    frame[18] = 0;
    run_shot(hitter);
    EXPECT_EQ(view(hitter)->collides, 2);
    EXPECT_EQ(view(hitter)->x, v()->x);
    // A hit registered (stage 1): armed again at once.
    view(hitter)->state[1] = 1;
    // 3 is only a value other than 255, so that the refill can be seen.
    view(hitter)->health = 3;
    run_shot(hitter);
    EXPECT_EQ(view(hitter)->state[1], 0);
    EXPECT_EQ(view(hitter)->health, 255);
    // Byte 18 is still 0 from above, which on an ordinary run gives 2. The 1 here therefore comes
    // from arming again after the hit and not from the frame.
    EXPECT_EQ(view(hitter)->collides, 1);
    // He leaves the super: the object ends and clears his projectile.
    fighter_return_to_stand(f32());
    // The end takes more than one run. The object is read after the second, while it is still in
    // the pool; after the third it is freed, and only the list of shots is looked at.
    run_shot(hitter);
    run_shot(hitter);
    EXPECT_EQ(v()->projectile, nullptr);
    EXPECT_EQ(view(hitter)->active, 0);
    run_shot(hitter);
    EXPECT_TRUE(shots(HITTER_KIND).empty()) << "freed";
    // With the shot pool full the dash goes on without it.
    load(k);
    kit_fill_shot_pool();
    start_move(8, 7, 0, 3);
    // The pointer is given a value that is not null on purpose, so the null found afterwards
    // proves that the failed spawn cleared it and left no stale object behind.
    v()->projectile = f32();
    anim_set_fighter(f32(), 2, 49);
    step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->projectile, nullptr);
    // The pool is emptied again so the full one is not left for whatever runs next.
    obj_shot_pool_init();
}

TEST_F(Fighter32, TheSupersEffectsShowAtTheOwnersMarkAndEndWithTheSuper) {
    obj_pool_init();
    // Puts him at a step of the super without running its code, so that only the effect made by
    // hand is in the pool and his mark changes only when the test sets it.
    fighter_set_levels(f32(), 1, 0, 8, 2);
    Object* o = fighter32_spawn_effect(f32(), 5);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(view(o)->draw_order, -1);
    kit_module_run_kind(o); // init and its first main
    EXPECT_EQ(view(o)->active, 0) << "hidden until marked";
    kit_module_run_kind(o);
    EXPECT_EQ(view(o)->active, 0);
    v()->frame_mark = 1;
    kit_module_run_kind(o);
    EXPECT_EQ(view(o)->active, 1);
    // The timer already reads 119 on the run that shows the effect.
    EXPECT_EQ(view(o)->timer, 119);
    // The mark is taken away before he leaves the super, so the effect ends because of his state
    // and not because of a mark.
    v()->frame_mark = 0;
    v()->state[2] = 0; // he has left the super
    kit_module_run_kind(o);
    EXPECT_EQ(view(o)->substate, 2) << "ended";
    kit_module_run_kind(o);
    // Ending goes in stages, one a run: first the substate changes, then the effect is hidden,
    // then it is freed. The object may be read up to the second of these and not after the third.
    EXPECT_EQ(view(o)->active, 0);
    kit_module_run_kind(o);
    EXPECT_TRUE(objects_of_kind(EFFECT_KIND).empty());
    // With the object pool full nothing is made.
    kit_fill_object_pool(0);
    EXPECT_EQ(fighter32_spawn_effect(f32(), 0), nullptr);
    obj_pool_init();
}

// Kind 0 keeps his facing and plays animation 1; kind 1 turns him at the first step and plays 5.
// Both start and end facing right, so the kick throw has to turn him back by its end.
TEST_F(Fighter32, TheKickThrowTurnsHimRoundAndFacesTheOpponentAtItsEnd) {
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "kick throw" : "punch throw");
        load(fighter32());
        fighter_set_levels(f32(), 1, 0, 6, 0);
        v()->throw_kind = kind;
        v()->faces_right = 1;
        v()->opponent_on_right = 1;
        fighter32_throw_steps(f32());
        EXPECT_EQ(v()->faces_right, kind ? 0 : 1);
        EXPECT_EQ(v()->animation_number, kind ? 5u : 1u);
        // Only the throw's steps run here, so nothing else works out which side the opponent is on
        // and the test has to supply it.
        v()->opponent_on_right = 1; // the engine's own, from the places
        int frames = 0;
        while (v()->state[2] == 6 && frames++ < 40)
            fighter32_throw_steps(f32());
        EXPECT_EQ(v()->state[2], 0);
        EXPECT_EQ(v()->faces_right, 1) << "facing the opponent";
    }
}

TEST_F(Fighter32, TheIntroAndTheWinPosesSceneryAndEnd) {
    fighter_set_levels(f32(), 1, 7, 1, 0);
    // -1 is neither side, so the intro plays; setting his own side further down makes the same
    // call skip it.
    game()->winner_side = -1;
    game()->intros_held = 1;
    fighter32_intro_pose(f32());
    EXPECT_EQ(v()->state[3], 0) << "held";
    game()->intros_held = 0;
    fighter32_intro_pose(f32());
    EXPECT_EQ(v()->state[3], 1);
    EXPECT_EQ(v()->animation_number, 36u);
    game()->winner_side = int8_t(v()->side);
    fighter_set_levels(f32(), 1, 7, 1, 0);
    fighter32_intro_pose(f32());
    EXPECT_EQ(v()->state[2], 0) << "the winner side stands at once";

    KitFighter k = fighter32();
    // These two poses get four frames of 1 in place of the padding copies, so the loops below
    // reach their end quickly. Pose 46 then has cue 9 on its second frame, the one that brings out
    // the scenery.
    for (int n : {46, 47})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 1, -1, 1)[0];
    k.banks[0][46].frames[1].cue = 9;
    load(k);
    obj_pool_init();
    LogWatch log("fighter 32's poses");
    // A draw of 2 picks pose 46, while 16 is past the row: it gives 47 and is logged, and the log
    // count after the loop shows that only this one was.
    for (uint8_t draw : {uint8_t(2), uint8_t(16)}) {
        SCOPED_TRACE(int(draw));
        game()->poses_ended = 0;
        fighter_set_levels(f32(), 1, 4, 2, 2);
        v()->win_pose_draw = draw;
        fighter32_win_pose(f32());
        EXPECT_EQ(v()->animation_number, draw == 2 ? 46u : 47u);
        EXPECT_EQ(v()->action_timer, 30);
    }
    EXPECT_EQ(log.count("fighter 32's win row"), 1);
    // The loop ended on the draw of 16, so the pose is started again with 2 to run the animation
    // that carries cue 9.
    fighter_set_levels(f32(), 1, 4, 2, 2);
    v()->win_pose_draw = 2;
    fighter32_win_pose(f32());
    int frames = 0;
    while (!fighter_animation_ended(f32()) && frames++ < 40)
        fighter32_win_pose(f32());
    EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), 2u) << "the scenery at cue 9";
    frames = 0;
    // The count rises once for each call made and stops when poses_ended is set, so it equals the
    // 30 the action timer was given at the start of the pose.
    while (!game()->poses_ended && frames++ < 60)
        fighter32_win_pose(f32());
    EXPECT_EQ(frames, 30) << "30 frames after the animation's end";
}

TEST_F(Fighter32, TheWinScenerySetsOutBesideHimAndFallsToTheFloor) {
    obj_pool_init();
    v()->faces_right = 1;
    v()->x_fixed = 0;
    v()->y_fixed = 0;
    v()->floor_y = 0;
    // With him at the origin, on the floor and at scale 1.0, the scenery's place reads directly as
    // its offset from him: 70 to either side and 87 up.
    v()->scale[0] = v()->scale[1] = 1.0f;
    for (uint8_t number : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(number));
        Object* o = fighter32_spawn_effect(f32(), number);
        ASSERT_NE(o, nullptr);
        kit_module_run_kind(o);
        // The object is read through the fighter's view because the fixed-point places are needed
        // here.
        FighterView* w = view(reinterpret_cast<Fighter*>(o));
        EXPECT_EQ(w->x_fixed, (number ? -70 : 70) * 0x10000);
        EXPECT_EQ(w->y_fixed, 87 * 0x10000);
        int frames = 0;
        // alternate leaves 0 when a piece has come down, and the height is read on that same run.
        while (view(o)->alternate == 0 && frames++ < 200)
            kit_module_run_kind(o);
        EXPECT_EQ(w->y_fixed, 0) << "on the floor";
    }
}

TEST_F(Fighter32, TheTauntVoicesByOneDrawAndPlaysItsFourAnimations) {
    start_move(7, 6, 0);
    // Set beforehand so that the 0 read after the first step shows the taunt clears it.
    v()->attacking = 1;
    const uint16_t kept = random_pair();
    step();
    EXPECT_EQ(draws_since(kept), 1);
    EXPECT_EQ(v()->attacking, 0);
    std::vector<uint32_t> seen;
    int frames = 0;
    while (in_move() && frames++ < 60) {
        // The number is noted before each step and only when it differs from the last, so each
        // animation is listed once however many frames it lasts. The first entry comes from the
        // step already run above.
        if (seen.empty() || seen.back() != v()->animation_number) seen.push_back(v()->animation_number);
        step();
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{50, 51, 52, 55}));
}

TEST_F(Fighter32, TheComputersAnswersAndBytesPastTheTables) {
    struct Case {
        uint16_t move;
        uint8_t meter;
        int answer;
    };
    // Move 7 needs the full 168, so 56 is refused, while 56 is enough for move 8. Move 14 can be
    // started by a player's held kicks, yet the computer's answer for it is 0.
    const Case cases[] = {{0, 0, 1},  {5, 0, 1},  {6, 0, 1},  {7, 56, 0}, {7, 168, 1}, {8, 0, 0},
                          {8, 56, 1}, {11, 0, 1}, {12, 0, 0}, {14, 0, 0}, {200, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        v()->move_number = c.move;
        v()->meter = c.meter;
        v()->attacking = 1;
        EXPECT_EQ(fighter32_cpu_move_ready(f32()), c.answer);
    }
    LogWatch log("fighter 32's bounds");
    for (uint16_t move : {15, 200}) {
        start_move(7, move, 0);
        // Animation 7 serves as a marker: if a move number past the table ran any step that set an
        // animation, the 7 would be gone.
        anim_set_fighter(f32(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // Two bad numbers were tried and one line is expected, so the message comes once and not for
    // each move.
    EXPECT_EQ(log.count("fighter 32's moves"), 1);
    // A hold strength past 9 reads as 9.
    start_move(7, 5, 12);
    step();
    // 23 + 9 = 32; without the limit a strength of 12 would ask for animation 35.
    EXPECT_EQ(v()->animation_number, 32u);
}

TEST(Fighter32Fight, AFightWithHisMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter32(), 168);
    // The inputs cover the three ways his moves start: a charge special, a held pair and a super.
    // The 100 frames of two punches are past the least hold of 60, so the neutral stretch after
    // them is the release that starts the move, and the starting gauge of 168 is more than the 56
    // the rushes need.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("charge b f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("n+PP", 1, 100), kit_motion("n", 1, 40),
                       kit_motion("charge b f b f+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 420, 150, 270);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    // This test does not use the fixture, so it clears the kit's state itself.
    kit_reset();
}

} // namespace
