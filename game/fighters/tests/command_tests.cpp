// The command matchers, as tables of per-frame pad words (the fighter faces right with its
// opponent on the right: forward is the pad's right).
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_fight.h"
#include "base/run_words.h"

namespace {

typedef int (*Matcher)(Fighter*, CommandInput*, const uint16_t*);

class FighterCommands : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        kit_load_fighter(0, kit_fighter_standard(3));
        kit_load_fighter(1, kit_fighter_standard(12));
        fighter(0)->pad = pad();
        fighter(0)->faces_right = 1;
        fighter(0)->opponent_on_right = 1;
        fighter_set_levels(record(0), 1, 0, 0, 0);
    }
    static Pad* pad() { return reinterpret_cast<Pad*>(gmem_pad(4)); }
    CommandInput* input() { return reinterpret_cast<CommandInput*>(fighter(0)->move_inputs); }
    // The matcher's answer on each frame of the words (pad words, absolute directions).
    std::vector<int> answers(Matcher m, const uint16_t* steps, const std::vector<uint16_t>& words) {
        std::vector<int> out;
        for (uint16_t w : words) {
            pad()->held = w;
            fighter_read_pad(record(0));
            out.push_back(m(record(0), input(), steps));
        }
        return out;
    }
    // The frames (from 0) on which it answered.
    std::vector<int> matched_at(Matcher m, const uint16_t* steps, const std::vector<uint16_t>& words) {
        const std::vector<int> a = answers(m, steps, words);
        std::vector<int> at;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i]) at.push_back(int(i));
        return at;
    }
    static std::vector<uint16_t> cat(std::initializer_list<std::vector<uint16_t>> parts) {
        std::vector<uint16_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    static std::vector<uint16_t> n(int frames, uint16_t w = 0) {
        return std::vector<uint16_t>(size_t(frames), w);
    }
};

const uint16_t QCF_P[] = {2, 2 | 8 >> 1 | 4, 0x2004, 0x700}; // down, down-forward, forward; a punch

TEST_F(FighterCommands, AQuarterCircleCompletesUpToElevenFramesAfterForward) {
    struct Case {
        int gap; // frames of forward alone before the punch
        std::vector<int> expected;
    };
    // Forward shows on frame 3; the punch on frame 4 + gap, so gap 10 is 11 frames after it.
    const Case cases[] = {{0, {4, 5}}, {5, {9, 10}}, {10, {14, 15}}, {11, {}}};
    for (const Case& c : cases) {
        cmd_clear_input(input());
        const std::vector<uint16_t> words = cat({n(1), {2, 2 | 8, 8}, n(c.gap, 8), {8 | 0x100}, n(3, 8)});
        EXPECT_EQ(matched_at(cmd_match, QCF_P, words), c.expected) << "gap " << c.gap;
    }
}

TEST_F(FighterCommands, TheReleaseCompletesTooButOnlyThePressInCustomCombo) {
    // The punch held from down-forward on, released two frames after forward.
    const std::vector<uint16_t> words = cat({n(1), {2, 2 | 8 | 0x100, 8 | 0x100, 8 | 0x100, 8}, n(2, 8)});
    EXPECT_EQ(matched_at(cmd_match, QCF_P, words), (std::vector<int>{5, 6})) << "on the release";
    cmd_clear_input(input());
    fighter(0)->custom_combo_time = 100;
    EXPECT_EQ(matched_at(cmd_match, QCF_P, words), (std::vector<int>{})) << "not in custom combo";
    cmd_clear_input(input());
    EXPECT_EQ(matched_at(cmd_match, QCF_P, cat({n(1), {2, 2 | 8, 8, 8 | 0x100}})), (std::vector<int>{4}));
}

TEST_F(FighterCommands, InTheParryStateTheHoldIsNeitherCountedNorAnswered) {
    const std::vector<uint16_t> words = cat({n(1), {2, 2 | 8, 8 | 0x100}});
    EXPECT_EQ(matched_at(cmd_match, QCF_P, words), (std::vector<int>{3}));
    fighter(0)->state[2] = 13; // the punch stays held: no new edge
    EXPECT_EQ(answers(cmd_match, QCF_P, n(3, 8 | 0x100)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(input()->hold, 2);
    fighter(0)->state[2] = 0;
    EXPECT_EQ(answers(cmd_match, QCF_P, n(2, 8 | 0x100)), (std::vector<int>{1, 0}));
}

const uint16_t CHARGE_B_F_K[] = {60, 0x1008, 0x2004, 0x70}; // back (any of) 60 frames, forward, a kick

TEST_F(FighterCommands, AChargeHeldPastItsTimeStaysReady) {
    struct Case {
        int held;
        std::vector<int> expected;
    };
    // The pad's left is back; down-back holds the charge (any of its bits).
    const Case cases[] = {{62, {63, 64}}, {400, {401, 402}}, {50, {}}};
    for (const Case& c : cases) {
        cmd_clear_input(input());
        const std::vector<uint16_t> words = cat({n(c.held, 4 | 2), {8, 8 | 0x10}, n(2, 8)});
        EXPECT_EQ(matched_at(cmd_match_charge, CHARGE_B_F_K, words), c.expected) << c.held << " frames";
    }
    // In the parry state the windows grow by one frame a call.
    cmd_clear_input(input());
    fighter(0)->state[2] = 13;
    answers(cmd_match_charge, CHARGE_B_F_K, n(40, 4));
    fighter(0)->state[2] = 0;
    EXPECT_EQ(input()->step, 1);
    EXPECT_EQ(input()->frames_left, 59) << "one frame off the 60 for each frame it grew by one";
}

TEST_F(FighterCommands, RotationsOnTheRawPadAndAQuarterNeverCompletes) {
    const uint16_t half[] = {2, 0x400};
    // Up, left, down, right (the raw pad: no mirroring), then heavy punch.
    const std::vector<uint16_t> words = {0, 1, 4, 2, 8 | 0x400, 8};
    EXPECT_EQ(matched_at(cmd_match_rotation, half, words), (std::vector<int>{4, 5}));
    fighter(0)->faces_right = 0; // the facing does not matter
    cmd_clear_input(input());
    EXPECT_EQ(matched_at(cmd_match_rotation, half, words), (std::vector<int>{4, 5}));
    const uint16_t quarter[] = {1, 0x400};
    cmd_clear_input(input());
    EXPECT_EQ(matched_at(cmd_match_rotation, quarter, cat({{0, 1, 4, 2, 8}, n(1, 1), {4 | 0x400}})),
              (std::vector<int>{}));
}

TEST_F(FighterCommands, TheButtonHoldGivesItsLevel) {
    const uint16_t hold_lp[] = {0x100};
    struct Case {
        int frames;
        int level;
    };
    const Case cases[] = {{61, 1}, {200, 2}, {1000, 5}, {3500, 10}};
    for (const Case& c : cases) {
        cmd_clear_input(input());
        const std::vector<int> a = answers(cmd_match_button_hold, hold_lp, cat({n(c.frames, 0x100), n(2)}));
        EXPECT_EQ(a[size_t(c.frames)], c.level) << c.frames << " frames";
        EXPECT_EQ(a[size_t(c.frames) + 1], 1) << "and once more";
    }
    cmd_clear_input(input());
    const std::vector<int> early = answers(cmd_match_button_hold, hold_lp, cat({n(40, 0x100), n(2)}));
    EXPECT_EQ(std::count(early.begin(), early.end(), 0), 42) << "released before the minimum";
}

TEST_F(FighterCommands, DashTapsAndTheSuperJump) {
    EXPECT_EQ(cmd_dash_forward_matched(record(0)), 0);
    struct Case {
        std::vector<uint16_t> words;
        int matches;
    };
    const Case cases[] = {
        {cat({n(2), n(2, 8), n(3), n(2, 8)}), 1},  // right, release, right
        {cat({n(2), n(2, 8), n(11), n(2, 8)}), 0}, // the release held past its window
        {cat({n(2), n(2, 8), n(3), n(2, 4)}), 0},  // the other direction
        {cat({n(40), n(2, 8), n(3), n(2, 8)}), 1}, // the first tap any time after a neutral
    };
    for (const Case& c : cases) {
        memset(fighter(0)->dash_forward_input, 0, 8);
        int matches = 0;
        for (uint16_t w : c.words) {
            pad()->held = w;
            fighter_read_pad(record(0));
            matches += cmd_dash_forward_matched(record(0));
        }
        EXPECT_EQ(matches > 0, c.matches > 0);
    }
    // The super jump: down (any of), then up.
    int jumps = 0;
    for (uint16_t w : cat({n(1), n(2, 2 | 8), n(1), n(1, 1 | 8)})) {
        pad()->held = w;
        fighter_read_pad(record(0));
        jumps += cmd_super_jump_matched(record(0));
    }
    EXPECT_GE(jumps, 1);
}

// Down, down-forward, forward + the taunt; the word after the last direction is never read as a
// button (here down, which would complete a standard list).
const uint16_t QCF_TAUNT[] = {2, 6, 0x2004, 2};

TEST_F(FighterCommands, TheTauntEndingCompletesOnTheTauntWithinElevenFrames) {
    struct Case {
        const char* name;
        int taunt_rule; // the run flag: the pad's own taunt bit
        uint16_t ending;
        int gap;   // frames of forward alone before the ending
        int first; // the frame it completes on, -1 never
    };
    const Case cases[] = {
        {"the taunt bit under the rule", 1, 0x4000, 0, 4},
        {"eleven frames after forward", 1, 0x4000, 10, 14},
        {"twelve frames: too late", 1, 0x4000, 11, -1},
        {"Start alone is no taunt under the rule", 1, 0x8000 | 0x10, 0, -1},
        {"Start with light kick held without the rule", 0, 0x8000 | 0x10, 0, 4},
        {"Start without light kick", 0, 0x8000, 0, -1},
        {"the taunt bit without the rule", 0, 0x4000, 0, -1},
        {"the word after the direction is not a button", 1, 2, 0, -1},
        {"a punch is no taunt", 1, 0x100, 0, -1},
    };
    const uint32_t kept = port_rules;
    for (const Case& c : cases) {
        port_rules = c.taunt_rule ? (kept | RULE_TAUNT_BUTTON) : (kept & ~uint32_t(RULE_TAUNT_BUTTON));
        cmd_clear_input(input());
        const std::vector<uint16_t> words =
            cat({n(1), {2, 2 | 8, 8}, n(c.gap, 8), {uint16_t(8 | c.ending)}, n(2, 8)});
        const std::vector<int> at = matched_at(cmd_match_taunt_ending, QCF_TAUNT, words);
        EXPECT_EQ(at.empty() ? -1 : at[0], c.first) << c.name;
    }
    port_rules = kept;
}

TEST_F(FighterCommands, TwoButtonsAndTheTaunt) {
    pad()->held = 0;
    fighter_read_pad(record(0));
    pad()->held = 0x10 | 0x40;
    fighter_read_pad(record(0));
    EXPECT_EQ(cmd_two_kicks_pressed(record(0)), 1);
    EXPECT_EQ(cmd_two_punches_pressed(record(0)), 0);
    port_rules &= ~uint32_t(RULE_TAUNT_BUTTON);
    pad()->held = 0x10 | 0x8000;
    fighter_read_pad(record(0));
    EXPECT_EQ(cmd_taunt_pressed(record(0)), 1) << "Start with light kick held";
    port_rules |= RULE_TAUNT_BUTTON;
    memset(fighter(0)->taunt_input, 0, 8);
    EXPECT_EQ(cmd_taunt_pressed(record(0)), 0);
    // The start routines take the strength and reset the records.
    CommandInput r = {};
    r.matched = 0x200;
    fighter(0)->dash_forward_input[0] = 5;
    cmd_take_punch_strength(record(0), &r);
    EXPECT_EQ(fighter(0)->attack_strength, 1);
    EXPECT_EQ(fighter(0)->dash_forward_input[0], 0u);
}

} // namespace

namespace {

// A primed record answers as a found match for its timer's calls with no pad word at all, and
// its buttons give the move's strength; kinds and records outside the recognizer prime nothing.
TEST_F(FighterCommands, APrimedRecordAnswersForItsTimerWithItsButtons) {
    struct Case {
        int kind, value, timer;
        int answers; // calls answering 1, with the pad neutral
    };
    const Case cases[] = {{1, 1, 3, 3},  {1, 23, 4, 4}, {1, 24, 3, 0},
                          {1, -1, 3, 0}, {5, 0, 3, 0},  {1, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 1000 + c.value * 10 + c.timer);
        memset(fighter(0)->move_inputs, 0, sizeof fighter(0)->move_inputs);
        fighter_prime_command(record(0), c.kind, c.value, 0x200, c.timer);
        CommandInput* r = input() + (c.value >= 0 && c.value < 24 ? c.value : 0);
        std::vector<int> a;
        for (int i = 0; i < 6; i++) {
            pad()->held = 0;
            fighter_read_pad(record(0));
            a.push_back(cmd_match(record(0), r, QCF_P));
        }
        std::vector<int> expected(6, 0);
        for (int i = 0; i < c.answers; i++)
            expected[size_t(i)] = 1;
        EXPECT_EQ(a, expected);
        if (c.answers) {
            fighter_prime_command(record(0), c.kind, c.value, 0x200, c.timer);
            cmd_take_punch_strength(record(0), r);
            EXPECT_EQ(fighter(0)->attack_strength, 1) << "medium punch";
        }
    }
    // The dash and super jump records take the same priming.
    fighter_prime_command(record(0), 3, 0, 0, 4);
    fighter_prime_command(record(0), 2, 0, 0, 3);
    int dashes = 0, jumps = 0;
    for (int i = 0; i < 6; i++) {
        pad()->held = 0;
        fighter_read_pad(record(0));
        dashes += cmd_dash_forward_matched(record(0));
        jumps += cmd_super_jump_matched(record(0));
    }
    EXPECT_EQ(dashes, 4);
    EXPECT_EQ(jumps, 3);
}

} // namespace
