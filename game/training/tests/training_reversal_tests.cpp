// The dummy's reversals: the steps a row builds, and when a row is drawn and run.
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/training/tests/training_scene.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "ui/ui_command.h"
#include "game/fighters/command.h"

// Steps compare by word and frames (and print as both).
static bool operator==(const TrainingStep& a, const TrainingStep& b) {
    return a.word == b.word && a.frames == b.frames;
}
// GoogleTest finds this by argument-dependent lookup and uses it when a compare fails, giving text
// such as {0x200, 3}. The stream goes back to decimal before the frames, or 30 would print as 1e.
static void PrintTo(const TrainingStep& s, std::ostream* os) {
    *os << "{0x" << std::hex << s.word << std::dec << ", " << s.frames << "}";
}

namespace {

FighterView* fighter(int side) {
    return view(training_fighter(side));
}

// A small command list built in code: moves of pieces (symbols, or texts in the pool).
struct ListBuilder {
    // Pieces and pool text are appended to shared arrays, and each span or piece only notes where
    // its part starts and how long it is. After the first move of three pieces with a "+", the
    // second move's span starts at piece 3 and its "+ L/M" at pool offset 1 with length 5.
    CommandList list = {};
    CommandSpan add(std::initializer_list<std::pair<int, const wchar_t*>> pieces) {
        CommandSpan span = {list.piece_count, 0};
        for (const auto& p : pieces) {
            CommandPiece& piece = list.pieces[list.piece_count++];
            piece.symbol = p.first;
            piece.first = list.pool_fill;
            piece.length = p.second ? int32_t(wcslen(p.second)) : 0;
            if (p.second) {
                // The text is copied without a terminator, so the piece's length is the only thing
                // that ends it.
                wmemcpy(list.pool + list.pool_fill, p.second, size_t(piece.length));
                list.pool_fill += piece.length;
            }
            span.count++;
        }
        return span;
    }
    // A move's number is its place in the list, so the order of these calls fixes the numbers that
    // the rows and the motion table use.
    void move(int kind, std::initializer_list<std::pair<int, const wchar_t*>> command) {
        CommandMove& m = list.moves[list.move_count++];
        m.kind = kind;
        m.command = add(command);
    }
};

// Kept static so that the menu hook, which captures nothing, can return a pointer that stays valid
// after SetUp ends.
ListBuilder& moves() {
    static ListBuilder b;
    return b;
}

// Sets up a training fight with the dummy on side 1, a five-move command list and a filled motion
// table. Tests then write a row with training_reversal_entry, shape the dummy's state frame by
// frame and call training_reversal_step.
class TrainingReversal : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        // The builder outlives each test, so it is emptied first; otherwise the moves would be
        // appended again and their numbers would shift.
        moves() = ListBuilder{};
        // 0: quarter circle + punch, all strengths; 1: "L/M" + kick; 2: a super; 3: a super of
        // the top level only; 4: a special after another move.
        moves().move(-1, {{3, nullptr}, {-1, L"+"}, {9, nullptr}});
        moves().move(-1, {{3, nullptr}, {-1, L"+ L/M"}, {10, nullptr}});
        moves().move(0, {{3, nullptr}, {3, nullptr}, {-1, L"+"}, {9, nullptr}});
        moves().move(0x20, {{3, nullptr}, {3, nullptr}, {-1, L"+"}, {10, nullptr}});
        moves().move(-1, {{-1, L"After a throw"}, {9, nullptr}});
        training_game_hooks.menu_cmdlist_build = [](int) -> const CommandList* { return &moves().list; };
        // The hook reads g_free at call time, so a test can free the dummy or hold it from one
        // frame to the next: 5 is free to act, 0 is not.
        training_game_hooks.fighter_in_free_state = [](Fighter*) { return g_free; };
        training_game_hooks.fighter_meter_allows_super = [](Fighter*) { return 1; };
        g_free = 5;
        for (int e = 0; e < 5; e++) {
            // The first byte is the motion used when the dummy can act and the second the one used
            // while it is still stunned. Move 0 gets 10 and 20; move 1 gets 11 and -1, which means
            // it has no stunned motion.
            const int8_t row[4] = {int8_t(10 + e), int8_t(e == 1 ? -1 : 20 + e), 0, 0};
            memcpy(training_motion_table[0][e], row, 4);
            training_motion_written[0][e] = 1;
        }
        training_scene(TRAINING_SCENE_FIGHT, 1); // the dummy on side 1
        for (int side = 0; side < 2; side++) {
            fighter(side)->side = uint8_t(side);
            fighter(side)->pad = reinterpret_cast<Pad*>(gmem_pad(2 + side));
            fighter(side)->character = 0;
        }
        fighter(1)->opponent = training_fighter(0);
        // Forward and back depend on these positions: with the player on its left, the dummy's
        // forward is left (4) and its back is right (8).
        fighter(0)->x = 200; // the player on the dummy's left
        fighter(1)->x = 300;
    }
    void TearDown() override {
        // The motion tables are globals that SetUp fills, so they are emptied by hand and the next
        // suite does not find motions already written.
        memset(training_motion_table, 0, sizeof training_motion_table);
        memset(training_motion_written, 0, sizeof training_motion_written);
        kit_reset();
    }
    static int g_free;
    static uint16_t pad(int side) { return reinterpret_cast<uint16_t*>(fighter(side)->pad)[0]; }
    // A row that can't be built gives an empty list and leaves out untouched. The table below uses
    // the empty list to expect a refusal, which is different from the row of nothing, a single
    // neutral step.
    static std::vector<TrainingStep> steps(const ReversalRow& row, int groove = 0, int able = 1,
                                           TrainingSteps* out = nullptr) {
        fighter(1)->groove = int8_t(groove);
        TrainingSteps s;
        if (!training_build_steps(training_fighter(1), &row, able, &s)) return {};
        if (out) *out = s;
        return std::vector<TrainingStep>(s.steps, s.steps + s.count);
    }
};
int TrainingReversal::g_free;

TEST_F(TrainingReversal, RowsBuildTheirSteps) {
    struct Case {
        const char* what;
        // As the tests use them, the row's fields are: on, type, move or action number, variant,
        // roll first, delay in frames, and blocks needed. Types 1 to 4 are a plain button, a
        // special, a super and a basic action.
        ReversalRow row;
        int groove, able;
        std::vector<TrainingStep> expected;
    };
    // Words add up from bits: directions 1 up, 2 down, 4 forward and 8 back, punches 0x100, 0x200
    // and 0x400, kicks 0x10, 0x20 and 0x40 from light to heavy. Crouching heavy kick is 0x40 + 2 =
    // 0x42, and a roll is both light buttons, 0x110. The second number of a step is how many
    // frames it is held.
    const Case cases[] = {
        {"nothing", {1, 0, 0, 0, 0, 0, 0}, 0, 1, {{0, 1}}},
        {"standing medium punch", {1, 1, 1, 0, 0, 0, 0}, 0, 1, {{0x200, 3}}},
        {"crouching heavy kick", {1, 1, 5, 1, 0, 0, 0}, 0, 0, {{0x42, 3}}},
        {"no extra action written", {1, 1, 6, 0, 0, 0, 0}, 0, 1, {}},
        {"a special, its second strength", {1, 2, 0, 1, 0, 0, 0}, 0, 1, {{0x200, 3}}},
        {"a special's strengths named L/M: the third is H", {1, 2, 1, 2, 0, 0, 0}, 0, 1, {{0x40, 3}}},
        {"L/M: the first is light", {1, 2, 1, 0, 0, 0, 0}, 0, 1, {{0x10, 3}}},
        {"roll cancel in groove 1", {1, 2, 0, 0, 1, 0, 0}, 1, 1, {{0x110, 1}, {0x100, 3}}},
        {"no roll cancel in groove 2", {1, 2, 0, 0, 1, 0, 0}, 2, 1, {{0x100, 3}}},
        {"a super in a special row", {1, 2, 2, 0, 0, 0, 0}, 0, 1, {}},
        {"a situational move", {1, 2, 4, 0, 0, 0, 0}, 0, 1, {}},
        {"a super at level 1 in groove 0", {1, 3, 2, 1, 0, 0, 0}, 0, 1, {{0x200, 3}}},
        {"a super in groove 2: H", {1, 3, 2, 0, 0, 0, 0}, 2, 1, {{0x400, 3}}},
        {"a stunned move with no stunned motion", {1, 2, 1, 0, 0, 0, 0}, 0, 0, {}},
        {"walk forward", {1, 4, 1, 0, 0, 0, 0}, 0, 1, {{4, 30}}},
        {"walk back", {1, 4, 2, 0, 0, 0, 0}, 0, 1, {{8, 30}}},
        {"a dash", {1, 4, 3, 0, 0, 0, 0}, 0, 1, {{4, 3}}},
        {"a run", {1, 4, 3, 0, 0, 0, 0}, 4, 1, {{4, 30}}},
        {"a back dash", {1, 4, 4, 0, 0, 0, 0}, 0, 1, {{8, 3}}},
        {"a forward jump", {1, 4, 6, 0, 0, 0, 0}, 0, 1, {{5, 12}}},
        {"a high back jump", {1, 4, 7, 1, 0, 0, 0}, 0, 1, {{9, 1}, {9, 12}}},
        {"a small vertical jump", {1, 4, 5, 2, 0, 0, 0}, 3, 1, {{1, 1}, {0, 12}}},
        {"no small jump in groove 1", {1, 4, 5, 2, 0, 0, 0}, 1, 1, {{1, 12}}},
        {"a roll", {1, 4, 8, 0, 0, 0, 0}, 0, 1, {{0x110, 3}}},
        {"no roll in groove 5", {1, 4, 8, 0, 0, 0, 0}, 5, 1, {}},
        {"a back throw with the heavy punch", {1, 4, 9, 1, 0, 0, 0}, 0, 1, {{0x408, 3}}},
        {"a throw with the heavy kick", {1, 4, 10, 0, 0, 0, 0}, 0, 1, {{0x44, 3}}},
        {"no basic action 11", {1, 4, 11, 0, 0, 0, 0}, 0, 1, {}},
        {"no basic action while stunned", {1, 4, 1, 0, 0, 0, 0}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(steps(c.row, c.groove, c.able), c.expected);
    }
    TrainingSteps s;
    // Move 0 has a stunned motion, so with able at 0 the row still builds, unlike move 1 in the
    // table, and takes 20 from the second column instead of 10.
    steps({1, 2, 0, 0, 0, 0, 0}, 0, 0, &s);
    EXPECT_EQ(s.motion, 20) << "the motion while still stunned";
    EXPECT_EQ(s.command_kind, 1);
}

TEST_F(TrainingReversal, SuperLevelsByGroove) {
    struct Case {
        int groove, kind;
        std::vector<int> levels;
    } cases[] = {{0, 0, {0, 1, 2}}, {1, 0, {0}}, {2, 0, {2}},   {3, 0, {0, 2}},
                 {4, 0, {0, 2}},    {5, 0, {2}}, {0, 0x20, {2}}};
    // The function returns how many levels it wrote, and only that many entries of out are
    // compared. A top-level super, kind 0x20, offers just level 2 even in groove 0, where an
    // ordinary super has all three.
    for (const Case& c : cases) {
        int out[3];
        const int n = training_super_levels(c.groove, c.kind, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.levels) << "groove " << c.groove << " kind " << c.kind;
    }
    int ids[11];
    // The ids run from 0 to 10. Groove 2 leaves out the roll, id 8, so the later ones move down
    // and slot 8 holds 9; a menu slot can't be taken for an action id.
    EXPECT_EQ(training_basic_actions(0, ids), 11);
    EXPECT_EQ(training_basic_actions(2, ids), 10) << "no roll";
    EXPECT_EQ(ids[8], 9);
    int kick = -1;
    // The result is a set of bits, light 1, medium 2 and heavy 4: the move naming L/M gives 3 and
    // the one naming no strength gives 7. Whether it is a kick comes back through the pointer,
    // which starts at -1 to show that it was written.
    EXPECT_EQ(training_strengths_of(&moves().list, 1, &kick), 3);
    EXPECT_EQ(kick, 1);
    EXPECT_EQ(training_strengths_of(&moves().list, 0, &kick), 7);
    EXPECT_EQ(kick, 0);
    // Move 4 opens with words where the others open with a motion symbol, and it can't be started
    // from a neutral state on request.
    EXPECT_TRUE(training_move_is_situational(&moves().list, 4));
    EXPECT_FALSE(training_move_is_situational(&moves().list, 0));
}

TEST_F(TrainingReversal, ABlockRowWaitsForItsCountThenRunsOverThePad) {
    *training_reversal_entry(0, 1, 0) = {1, 1, 2, 0, 0, 0, 3}; // Block: heavy punch after 3
    Fighter* dummy = training_fighter(1);
    // Only the address is used, as a non-null hit that marks a contact.
    uint8_t blocker[4] = {};
    // Plays one frame: it sets the contact and the state, clears the pad, runs the step and
    // returns the word left on the pad. As the pad starts at 0, a non-zero result was written by
    // the step.
    auto frame = [&](bool block, bool free, bool hit = false) {
        fighter(1)->hit = block || hit ? blocker : nullptr;
        // A contact with reaction 0xFF counts as a block; with 0 and a non-zero state[1] it is a
        // hit.
        fighter(1)->hit_reaction = block ? 0xFF : 0;
        fighter(1)->state[1] = hit ? 1 : 0;
        fighter(1)->state[2] = free || hit ? 0 : 13; // guarding
        g_free = free ? 5 : 0;
        reinterpret_cast<uint16_t*>(fighter(1)->pad)[0] = 0;
        training_reversal_step(dummy);
        return pad(1);
    };
    // Two rounds of two blocks make four in total, so the row would fire in the second round if
    // the hit between them did not set the count back to zero.
    for (int round = 0; round < 2; round++) {
        frame(true, false);
        frame(true, false);
        EXPECT_EQ(frame(false, true), 0) << "two blocks: not yet";
        // With no steps running, the pad word passed in has to come back unchanged.
        EXPECT_EQ(training_reversal_pad(1, 0x77), 0x77) << "nothing runs";
        frame(false, false, true); // a hit: the blocks in a row start again
    }
    for (int i = 0; i < 3; i++)
        frame(true, false);
    std::vector<uint16_t> words;
    // The step of three frames starts on the first free frame, and the fourth shows that the pad
    // is released afterwards.
    for (int i = 0; i < 4; i++)
        words.push_back(frame(false, true));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x400, 0x400, 0x400, 0})) << "three frames of heavy punch";
}

TEST_F(TrainingReversal, ADelayCountsFromTheFirstFreeFrameAndAContactArmsAgain) {
    *training_reversal_entry(0, 2, 0) = {1, 4, 1, 0, 0, 30, 0}; // After damage: walk, delay 30
    Fighter* dummy = training_fighter(1);
    auto frame = [&](int hit, bool free) {
        // Any non-null pointer will do as the contact, so the pad's address is borrowed.
        fighter(1)->hit = hit ? fighter(1)->pad : nullptr;
        fighter(1)->hit_reaction = 0;
        fighter(1)->state[1] = free ? 0 : 1;
        fighter(1)->state[2] = 0;
        g_free = free ? 5 : 0;
        reinterpret_cast<uint16_t*>(fighter(1)->pad)[0] = 0;
        training_reversal_step(dummy);
        return pad(1);
    };
    // A single damaged frame is enough to arm the row; the delay does not start until the dummy is
    // free.
    frame(1, false);
    int first = -1;
    // The index counts free frames from 0, so 30 means that thirty free frames passed with an
    // empty pad and the walk began on the next. If nothing runs within 40 frames, first stays -1
    // and the check fails.
    for (int i = 0; i < 40 && first < 0; i++)
        if (frame(0, true)) first = i;
    EXPECT_EQ(first, 30) << "30 frames after the dummy could first act";
    EXPECT_EQ(pad(1), 4) << "walking forward toward the player on its left: left (4)";
}

TEST_F(TrainingReversal, NoUsableRowNeverOverridesThePad) {
    *training_reversal_entry(0, 0, 0) = {1, 2, 2, 0, 0, 0, 0}; // a super in a special row
    *training_reversal_entry(0, 0, 1) = {0, 4, 1, 0, 0, 0, 0}; // off
    Fighter* dummy = training_fighter(1);
    for (int i = 0; i < 40; i++) {
        // Five frames on the ground followed by 35 free ones give a wake-up row every chance to be
        // drawn; both rows must be passed over, one because it can't be built and one because it
        // is off.
        fighter(1)->state[1] = i < 5 ? 3 : 0; // lying down, then up
        g_free = i < 5 ? 0 : 5;
        // The pad gets a recognisable word before each step, so even a write of zero would be
        // noticed.
        reinterpret_cast<uint16_t*>(fighter(1)->pad)[0] = 0x1234;
        training_reversal_step(dummy);
        ASSERT_EQ(pad(1), 0x1234) << i;
    }
}

TEST_F(TrainingReversal, AWakeUpSpecialPrimesTheRecognizerOnItsFirstFreeFrame) {
    *training_reversal_entry(0, 0, 0) = {1, 2, 0, 1, 0, 0, 0}; // Wake-up: special 0, medium
    Fighter* dummy = training_fighter(1);
    // One step on the ground has to come before the free frames, because the wake-up is recognised
    // from the dummy having been down.
    fighter(1)->state[1] = 3; // lying down
    g_free = 0;
    training_reversal_step(dummy);
    std::vector<uint16_t> words;
    for (int i = 0; i < 4; i++) {
        fighter(1)->state[1] = 0;
        g_free = 5;
        reinterpret_cast<uint16_t*>(fighter(1)->pad)[0] = 0;
        training_reversal_step(dummy);
        words.push_back(pad(1));
        if (i == 0) {
            // Record 10 is move 0's motion from the first column of the table, the one used when
            // the dummy can act.
            const CommandInput* r = reinterpret_cast<const CommandInput*>(fighter(1)->move_inputs) + 10;
            EXPECT_EQ(r->matched, 0x200) << "the motion's record holds the button word";
            // The hold is one more than the three frames the button is pressed for.
            EXPECT_EQ(r->hold, 4) << "answering for three frames";
        }
    }
    EXPECT_EQ(words, (std::vector<uint16_t>{0x200, 0x200, 0x200, 0}));

    // Out of a roll: the press of the roll's frame first, the recognizer primed as the move's
    // own step begins.
    *training_reversal_entry(0, 0, 0) = {1, 2, 0, 1, 1, 0, 0};
    // The first half left a finished reversal and a primed record. Both are cleared, or the hold
    // of 0 expected on the roll's frame could be hidden by the old value.
    training_reversals_clear();
    memset(fighter(1)->move_inputs, 0, sizeof fighter(1)->move_inputs);
    fighter(1)->state[1] = 3;
    g_free = 0;
    training_reversal_step(dummy);
    // This points at the live record, so the loop reads its hold after each step.
    const CommandInput* r = reinterpret_cast<const CommandInput*>(fighter(1)->move_inputs) + 10;
    std::vector<int> holds;
    words.clear();
    for (int i = 0; i < 3; i++) {
        fighter(1)->state[1] = 0;
        g_free = 5;
        training_reversal_step(dummy);
        words.push_back(pad(1));
        holds.push_back(r->hold);
    }
    EXPECT_EQ(words, (std::vector<uint16_t>{0x110, 0x200, 0x200}));
    // The record is untouched during the roll's single frame. Priming it there would start the
    // answer too early, so the hold becomes 4 only with the special's first step.
    EXPECT_EQ(holds, (std::vector<int>{0, 4, 4}));
}

// A fighter whose last gathered frame started a special out of an action is in no situation.
TEST_F(TrainingReversal, AnActionMarkLeavesTheSituationOut) {
    *training_reversal_entry(0, 1, 0) = {1, 1, 2, 0, 0, 0, 1}; // Block: heavy punch after 1
    Fighter* dummy = training_fighter(1);
    uint8_t blocker[4] = {};
    // The unmarked pass is the control: the same block and row must fire there, which shows that
    // the mark alone holds back the reversal in the first pass.
    for (int marked : {1, 0}) {
        SCOPED_TRACE(marked);
        // The reversal state and the gathered frames are reset together, so the second pass sees
        // neither the earlier block nor the earlier mark.
        training_reversals_clear();
        training_data_reset();
        g_free = 0;
        training_gather_frame(); // gathering on
        fighter(1)->state[2] = 5;
        // The mark comes from comparing gathered frames: state 5 is seen here, and the next
        // gathering finds either 7, a special out of the attack, or 5 again. No frame is gathered
        // after that, so the mark still stands when the contact comes.
        training_gather_frame();
        fighter(1)->state[2] = uint8_t(marked ? 7 : 5); // a special out of the attack
        training_gather_frame();
        ASSERT_EQ(training_action_mark(1), marked);
        fighter(1)->state[2] = 13; // guarding a contact
        fighter(1)->hit = blocker;
        fighter(1)->hit_reaction = 0xFF;
        // One block meets this row's count of 1, so the next free frame would normally press heavy
        // punch.
        training_reversal_step(dummy);
        fighter(1)->hit = nullptr;
        fighter(1)->state[2] = 0;
        g_free = 5;
        reinterpret_cast<uint16_t*>(fighter(1)->pad)[0] = 0;
        training_reversal_step(dummy);
        EXPECT_EQ(pad(1), marked ? 0 : 0x400);
    }
}

// A groove-0 super row needs the meter of the level its variant asks.
TEST_F(TrainingReversal, AGrooveZeroSuperWaitsForItsLevelsMeter) {
    training_game_hooks.fighter_meter_allows_super = [](Fighter*) { return 1; };
    *training_reversal_entry(0, 0, 0) = {1, 3, 2, 2, 0, 0, 0}; // Wake-up: super 2 at its third level
    Fighter* dummy = training_fighter(1);
    struct Case {
        int meter;
        uint16_t word;
    } cases[] = {{167, 0}, {168, 0x400}, {55, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meter);
        training_reversals_clear();
        fighter(1)->groove = 0;
        fighter(1)->meter = int16_t(c.meter);
        // Each case goes down and gets up again after the clear, so a refused row can't be left
        // waiting and run under the next meter.
        fighter(1)->state[1] = 3;
        g_free = 0;
        training_reversal_step(dummy);
        fighter(1)->state[1] = 0;
        g_free = 5;
        reinterpret_cast<uint16_t*>(fighter(1)->pad)[0] = 0;
        training_reversal_step(dummy);
        EXPECT_EQ(pad(1), c.word);
    }
    *training_reversal_entry(0, 0, 0) = {1, 3, 2, 0, 0, 0, 0}; // its first level: above 55
    // The lowest meter that passes for the first level; 55 is one short. The variant also picks
    // the strength, so the light punch, 0x100, is expected here.
    fighter(1)->meter = 56;
    fighter(1)->state[1] = 3;
    g_free = 0;
    training_reversals_clear();
    training_reversal_step(dummy);
    fighter(1)->state[1] = 0;
    g_free = 5;
    training_reversal_step(dummy);
    EXPECT_EQ(pad(1), 0x100);
}

} // namespace
