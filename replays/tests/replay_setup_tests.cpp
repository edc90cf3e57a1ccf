// The match set-up table: its rows against the runtime's MatchSetupRecord, its text form read
// back, the checks and their messages, and the port menu's changes a replay applies.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <string.h>
#include <string>
#include <vector>

#include "replays/replay_setup.h"
#include "replays/replay_text.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "shell/tests/window_test_support.h"

namespace {

// Checks the table that turns a MatchSetupRecord into named text rows and back, and the two gates
// that use it: the validation of a whole record and the single changes applied to game memory. The
// tests go from layout to use: first the rows' byte ranges, then a round trip through text, the
// reader's handling of odd input, the refusal messages, and last changes written into live memory.
// Each test starts from reserved, zeroed game memory and a fresh log mark, so the log counts cover
// that test's own lines.
class SetupTable : public ::testing::Test {
  protected:
    // The reservation has to come first, since gmem_base() is written through straight after it.
    // Zeroing removes what an earlier test left in game memory, and the mark is taken last so that
    // log() returns what the test itself causes.
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        mark = test_log_mark();
    }
    std::string log() const { return test_log_since(mark); }
    // Gives the record's text form as a string. The text is copied by its length, and its buffer
    // is released here, so callers own nothing but the string.
    static std::string written(const MatchSetupRecord& record) {
        ReplayText t = {};
        replay_setup_write(&t, &record);
        std::string s(t.data, t.length);
        replay_text_free(&t);
        return s;
    }
    size_t mark = 0;
};

// The member of MatchSetupRecord a row's name stands for, by the row's name.
struct Member {
    // The last character decides how it is compared: an ending "." or "[" matches the start of a
    // row's name, anything else must equal the whole name. It must not be empty, because member_of
    // reads its last character.
    const char* prefix; // a row's name, or the start of its name with a "."
    size_t offset, size;
};
// The null pointer is never followed: sizeof does not evaluate its operand, it just takes the
// member's type.
#define M(prefix, member)                                                                                    \
    { prefix, offsetof(MatchSetupRecord, member), sizeof(((MatchSetupRecord*)nullptr)->member) }
// A second, hand-kept mapping from row names to members, so that a wrong offset in the table under
// test shows up as a mismatch. A row whose name has no match here fails the first test, so a new
// member needs its line here too.
const Member MEMBERS[] = {
    M("mode", play_mode),
    M("team_mode", team_mode),
    M("chosen_by", chosen_by),
    M("stage", stage),
    M("side[0].team", sides[0].team),
    M("side[0].order", sides[0].team_order),
    M("side[0].size", sides[0].team_size),
    M("side[0].groove", sides[0].team_groove),
    M("side[0].ratios", sides[0].ratio_extra),
    M("side[0].colours", sides[0].colour),
    M("side[0].player", sides[0].present),
    M("side[0].life", sides[0].versus_life),
    M("side[1].team", sides[1].team),
    M("side[1].order", sides[1].team_order),
    M("side[1].size", sides[1].team_size),
    M("side[1].groove", sides[1].team_groove),
    M("side[1].ratios", sides[1].ratio_extra),
    M("side[1].colours", sides[1].colour),
    M("side[1].player", sides[1].present),
    M("side[1].life", sides[1].versus_life),
    M("settings.", settings),
    M("random.", random),
    M("stage_random.", match_entry_word),
    M("run.stages_cleared", stages_cleared),
    M("run.points", groove_points),
    M("run.rank", rank),
    M("run.rank_timer", rank_timer),
    M("run.time", play_frames),
    M("run.clean_wins", rank_kept_mark),
    M("run.versus_matches", versus_matches),
    M("run.last_winner", last_winner),
    M("run.had_time_over", had_time_over),
    M("run.rounds_counted", ranking_stat_1),
    M("run.route", route),
    M("run.route_template", route_template),
    M("run.unread_random", unread_random),
    M("run.teams", routes),
    M("training.", training),
    M("kept.refreshes", refreshes),
    M("kept.entry_step", entry_step),
    M("kept.entry_count", entry_count),
    M("kept.entry_timer", entry_timer),
    M("kept.last_opponent", team_character),
    M("kept.pads[", pads),
    M("kept.buttons[0].facing.", buttons[0].buttons),
    M("kept.buttons[0].by_position.", buttons[0].buttons_by_position),
    M("kept.buttons[0].pad.", buttons[0].pad_buttons),
    M("kept.buttons[1].facing.", buttons[1].buttons),
    M("kept.buttons[1].by_position.", buttons[1].buttons_by_position),
    M("kept.buttons[1].pad.", buttons[1].pad_buttons),
};
#undef M

// Returns the first entry that matches, or null. For example "kept.pads[3].stick_y" matches the
// start "kept.pads[", while "run.rank_timer" does not match "run.rank", because that entry is
// compared whole.
const Member* member_of(const char* name) {
    for (const Member& m : MEMBERS) {
        const size_t n = strlen(m.prefix);
        const bool prefix = m.prefix[n - 1] == '.' || m.prefix[n - 1] == '[';
        if (prefix ? strncmp(name, m.prefix, n) == 0 : strcmp(name, m.prefix) == 0) return &m;
    }
    return nullptr;
}

TEST_F(SetupTable, EveryRowIsInsideItsMemberAndOnlyThePaddingIsUnnamed) {
    int count = 0;
    const ReplaySetupRow* rows = replay_setup_rows(&count);
    ASSERT_EQ(count, int(REPLAY_SETUP_ROWS));
    // One counter for each byte of the record: 0 at the end means no row names the byte, 2 or more
    // means that rows overlap.
    std::vector<int> covered(sizeof(MatchSetupRecord));
    for (int i = 0; i < count; ++i) {
        const ReplaySetupRow& r = rows[i];
        SCOPED_TRACE(r.name);
        const Member* m = member_of(r.name);
        // Has to stop the test on failure, since m is dereferenced below.
        ASSERT_NE(m, nullptr);
        EXPECT_GE(r.offset, m->offset);
        EXPECT_LE(r.offset + r.size, m->offset + m->size);
        // Picks the rows that stand for a whole member: names without a dot, the "side[" and
        // "run." rows, and "kept." rows with no further dot. "kept.refreshes" is held to this, but
        // "kept.pads[3].stick_y" is not, as many rows share that member.
        if (!strchr(r.name, '.') || strncmp(r.name, "side[", 5) == 0 || strncmp(r.name, "run.", 4) == 0 ||
            (strncmp(r.name, "kept.", 5) == 0 && !strchr(r.name + 5, '.'))) {
            EXPECT_EQ(r.size, m->size); // a row of its own is the whole member
        }
        // A row holds a whole number of elements of its width.
        EXPECT_EQ(r.size % r.width, 0);
        for (int b = r.offset; b < r.offset + r.size; ++b)
            covered[size_t(b)]++;
    }
    // The pads' rows lie where Pad's own fields do.
    for (int i = 0; i < count; ++i) {
        if (strcmp(rows[i].name, "kept.pads[3].stick_y") == 0) {
            EXPECT_EQ(rows[i].offset,
                      offsetof(MatchSetupRecord, pads) + 3 * sizeof(Pad) + offsetof(Pad, stick_y));
        }
    }
    // The exact list is compared, so a layout change that moves or adds padding fails here. The
    // round trip test clears these same six bytes and must be kept in step.
    std::vector<int> unnamed;
    for (size_t b = 0; b < covered.size(); ++b) {
        EXPECT_LE(covered[b], 1) << b;
        if (!covered[b]) unnamed.push_back(int(b));
    }
    EXPECT_EQ(unnamed, (std::vector<int>{182, 183, 293, 294, 295, 535}));
    // Gaps follow their record's fields, named after the field before them.
    std::vector<std::string> settings_gaps;
    // 19 is the length of "settings.gap_after_". Taking 44 from the offset counts from the start
    // of the settings: a 32-byte gap at record offset 76 prints as "32/32".
    for (int i = 0; i < count; ++i)
        if (strncmp(rows[i].name, "settings.gap_after_", 19) == 0)
            settings_gaps.push_back(std::string(rows[i].name + 19) + " " +
                                    std::to_string(rows[i].offset - 44) + "/" + std::to_string(rows[i].size));
    EXPECT_EQ(settings_gaps,
              (std::vector<std::string>{"game_speed 4/1", "groove_edit_unlocked 14/2", "screen_y 24/5",
                                        "option_1d 30/1", "sound_test_tracks 32/32",
                                        "boss_battle_unlocked 81/49", "training_dummy 131/1"}));
}

TEST_F(SetupTable, ARecordOfAnyBytesSurvivesItsText) {
    // A fixed start value makes the bytes the same in each run, so a failure can be repeated. x
    // carries on through the four rounds, which gives each round a different record.
    uint32_t x = 12345;
    for (int round = 0; round < 4; ++round) {
        MatchSetupRecord record;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
        for (size_t i = 0; i < sizeof record; ++i) {
            x = x * 1103515245u + 12345u;
            // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few
            // steps.
            bytes[i] = uint8_t(x >> 16);
        }
        // The text cannot carry these bytes, so random values in them would make the comparison
        // below fail.
        bytes[182] = bytes[183] = bytes[293] = bytes[294] = bytes[295] = bytes[535] = 0; // no row names them
        const std::string text = written(record);
        // Left uninitialised on purpose of the comparison: the reader has to set the whole record,
        // the unnamed bytes included, for memcmp to find it equal.
        MatchSetupRecord back;
        // Starting at -1 shows that the reader stores both counts, even when they are 0.
        int unknown = -1, missing = -1;
        replay_setup_read(text.data(), text.size(), &back, &unknown, &missing);
        EXPECT_EQ(unknown, 0);
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(memcmp(&record, &back, sizeof record), 0);
    }
}

TEST_F(SetupTable, ValuesAreReadAsTheRulesSay) {
    MatchSetupRecord r;
    int unknown = 0, missing = 0;
    const std::string text = "side[0].team=5,6\n"
                             "side[1].team=1, 2,3,4\n"
                             "kept.last_opponent=300\n"
                             "run.points=-2,70000\n"
                             "no.such_row=1\n"
                             "[pads]\n"
                             "stage=9\n";
    replay_setup_read(text.data(), text.size(), &r, &unknown, &missing);
    EXPECT_EQ(r.sides[0].team[0], 5);
    EXPECT_EQ(r.sides[0].team[1], 6);
    EXPECT_EQ(r.sides[0].team[2], 0); // two of four: missing, the rest left at 0
    EXPECT_EQ(r.sides[1].team[0], 1);
    EXPECT_EQ(r.sides[1].team[1], 0); // a space after the comma ends the row
    EXPECT_EQ(r.team_character, 44);  // 300's low byte
    // The values keep their sign and full size: -2 comes back through the signed cast, and 70000
    // would not fit in 16 bits.
    EXPECT_EQ(int32_t(r.groove_points[0]), -2);
    EXPECT_EQ(r.groove_points[1], 70000u);
    EXPECT_EQ(r.stage, 0); // past the section's end
    // Just no.such_row counts: reading stops at "[pads]", so the stage line after it is neither
    // applied nor counted.
    EXPECT_EQ(unknown, 1);
    // A row with too few values counts as missing although the values read are kept, so both team
    // rows are among the missing ones.
    EXPECT_EQ(missing, int(REPLAY_SETUP_ROWS) - 2); // last_opponent and run.points are whole
    EXPECT_EQ(test_count(log(), "replays: its set-up names no.such_row, which this build does not know"), 1);
    EXPECT_EQ(test_count(log(), "replays: its set-up has no side[0].team (left at 0)"), 1);
    // The count covers each missing row, but the log stops naming them at this limit.
    EXPECT_EQ(test_count(log(), "replays: its set-up has no "), int(REPLAY_SETUP_NAMES_LOGGED));

    // The spectators' one-line form.
    MatchSetupRecord full;
    // Clears the padding as well, which the memcmp below compares.
    memset(&full, 0, sizeof full);
    full.stage = 7;
    full.sides[1].colour[2] = 3;
    std::string one_line = written(full);
    for (char& c : one_line)
        if (c == '\n') c = ';';
    MatchSetupRecord back;
    EXPECT_EQ(replay_setup_from_text(one_line.c_str(), &back), 1);
    EXPECT_EQ(memcmp(&back, &full, sizeof full), 0);
    // Too few rows give 0, yet the values that were read are still stored: stage goes from 7 to 3.
    // A caller must look at the result before using the record.
    EXPECT_EQ(replay_setup_from_text("stage=3;mode=2", &back), 0);
    EXPECT_EQ(back.stage, 3);
}

// The settings are raw bytes in the record, so the float is copied in rather than written through
// a cast pointer; at counts bytes from the start of the settings.
void set_float(MatchSetupRecord& r, int at, float v) {
    memcpy(r.settings + at, &v, 4);
}

TEST_F(SetupTable, ChecksSayTheFirstValueTheGameDoesNotMake) {
    // Each case spoils a valid record and names the exact message expected. Where a value spans
    // bytes, the spoiled byte shows its weight: 3 in training[31] reads as frame 768, which is 3
    // times 256.
    struct Case {
        const char* what;
        void (*spoil)(MatchSetupRecord&);
        const char* message;
    } cases[] = {
        {"mode 4", [](MatchSetupRecord& r) { r.play_mode = 4; }, "the mode 4 is not one the game makes"},
        {"mode before stage",
         [](MatchSetupRecord& r) {
             // Both values are bad here, and the message names the mode, so this case pins the
             // order of the checks.
             r.play_mode = 1;
             r.stage = 11;
         },
         "the mode 1 is not one the game makes"},
        {"team mode", [](MatchSetupRecord& r) { r.team_mode = 3; },
         "the team mode 3 is not one the game makes"},
        {"chosen by", [](MatchSetupRecord& r) { r.chosen_by = 4; },
         "the sides that chose 4 is not one the game makes"},
        {"stage", [](MatchSetupRecord& r) { r.stage = 11; }, "the stage 11 is not one the game makes"},
        {"character", [](MatchSetupRecord& r) { r.sides[1].team[2] = 48; },
         "a member's character 48 is not one the game makes"},
        {"place", [](MatchSetupRecord& r) { r.sides[0].team_order[0] = 4; },
         "a member's place 4 is not one the game makes"},
        {"groove", [](MatchSetupRecord& r) { r.sides[0].team_groove = 6; },
         "a team's groove 6 is not one the game makes"},
        {"size", [](MatchSetupRecord& r) { r.sides[0].team_size = 5; },
         "a team's size 5 is not one the game makes"},
        {"player", [](MatchSetupRecord& r) { r.sides[1].present = 2; },
         "a side's player 2 is not one the game makes"},
        {"stages cleared", [](MatchSetupRecord& r) { r.stages_cleared[1] = 11; },
         "the stages cleared 11 is not one the game makes"},
        {"route", [](MatchSetupRecord& r) { r.route[0] = 8; }, "a side's route 8 is not one the game makes"},
        {"entry step", [](MatchSetupRecord& r) { r.entry_step[1] = 3; },
         "a side's entry step 3 is not one the game makes"},
        {"last winner", [](MatchSetupRecord& r) { r.last_winner = 2; },
         "the last winner 2 is not one the game makes"},
        {"last opponent", [](MatchSetupRecord& r) { r.team_character = 48; },
         "the last opponent 48 is not one the game makes"},
        {"difficulty", [](MatchSetupRecord& r) { r.settings[0] = 8; },
         "the difficulty 8 is not one the game makes"},
        {"button", [](MatchSetupRecord& r) { r.settings[48 + 10] = 13; },
         "a button's assignment 13 is not one the game makes"},
        {"rounds", [](MatchSetupRecord& r) { r.settings[65] = 5; },
         "the rounds to win 5 is not one the game makes"},
        {"guard kind", [](MatchSetupRecord& r) { r.settings[68 + 3] = 13; },
         "a guard's kind 13 is not one the game makes"},
        {"NaN screen_x", [](MatchSetupRecord& r) { set_float(r, 16, nanf("")); },
         "the picture's place is not one the game makes"},
        {"far screen_y", [](MatchSetupRecord& r) { set_float(r, 20, 1000.0f); },
         "the picture's place is not one the game makes"},
        {"dummy's guard", [](MatchSetupRecord& r) { r.training[3] = 13; },
         "the dummy's guard 13 is not one the game makes"},
        {"tape frame", [](MatchSetupRecord& r) { r.training[31] = 3; },
         "the recording's frame 768 is not one the game makes"},
        {"route's groove", [](MatchSetupRecord& r) { r.routes[40 + 31] = 6; },
         "a route's groove 6 is not one the game makes"},
        {"route's character", [](MatchSetupRecord& r) { r.routes[5] = 60; },
         "a route's character 60 is not one the game makes"},
    };
    char message[REPLAY_MESSAGE_SIZE];
    MatchSetupRecord fine = {};
    // 64, the code of "@", passes in the very byte where a case below has 60 refused, so this is
    // not a plain upper limit.
    fine.routes[5] = '@'; // an "@" is a route's character the game makes
    // Likewise 255 is accepted as a member's character, though 48 is refused.
    fine.sides[0].team[3] = 255;
    EXPECT_EQ(replay_setup_validate(&fine, message, sizeof message), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so that one case's bad value cannot cause the next one's
        // message.
        MatchSetupRecord r = fine;
        c.spoil(r);
        EXPECT_EQ(replay_setup_validate(&r, message, sizeof message), 0);
        EXPECT_STREQ(message, c.message);
    }
}

TEST_F(SetupTable, AChangeIsKeptOnlyWhenTheGameMakesIt) {
    Settings* settings = reinterpret_cast<Settings*>(gmem_settings());
    EXPECT_EQ(replay_apply_change("T.difficulty=05"), 1);
    EXPECT_EQ(settings->difficulty, 5);

    // The refused change must leave the 5 set just before, which tells a refusal from a write that
    // is merely reported as failed.
    EXPECT_EQ(replay_apply_change("T.difficulty=09"), 0);
    EXPECT_EQ(settings->difficulty, 5);
    EXPECT_EQ(
        test_count(log(),
                   "replays: a change refused (the difficulty 9 is not one the game makes): T.difficulty=09"),
        1);

    // A value other than both 0 and the 5 in the change, so that either a write or a reset would
    // show.
    game_state()->mode[0] = 2;
    EXPECT_EQ(replay_apply_change("G.mode=05000000"), 0);
    EXPECT_EQ(game_state()->mode[0], 2);
    EXPECT_EQ(test_count(log(), "replays: a change refused (not one of the options): G.mode=05000000"), 1);
    EXPECT_EQ(replay_apply_change("W.training=00@0=M.player+1"), 0);

    // Settings' last bytes are the training record's first: a change of them is checked as both.
    uint8_t before[4 + 132 + 64 + 80];
    memcpy(before, gmem_stage_number(), 2);
    memcpy(before + 4, gmem_settings(), 132);
    memcpy(before + 136, gmem_training(), 64);
    memcpy(before + 200, gmem_side_routes(0), 80);
    EXPECT_EQ(replay_apply_change("T.training_dummy=09"), 0);
    EXPECT_EQ(test_count(log(), "(the dummy's action 9 is not one the game makes)"), 1);
    // The digits are bytes with the low one first, so 0B00 is stage 11.
    EXPECT_EQ(replay_apply_change("W.match_stage=0B00"), 0);
    EXPECT_EQ(
        test_count(log(),
                   "replays: a change refused (the stage is not one the game makes): W.match_stage=0B00"),
        1);
    // Compared after both refusals, so a bad change that was written and not fully put back, in
    // any of these regions, fails here.
    EXPECT_EQ(memcmp(before, gmem_stage_number(), 2), 0);
    EXPECT_EQ(memcmp(before + 4, gmem_settings(), 132), 0);
    EXPECT_EQ(memcmp(before + 136, gmem_training(), 64), 0);
    EXPECT_EQ(memcmp(before + 200, gmem_side_routes(0), 80), 0);
    // Stage 10 passes where 11 was refused, so the refusal above came from the value and not from
    // the option's name.
    EXPECT_EQ(replay_apply_change("W.match_stage=0A00"), 1);
    EXPECT_EQ(gmem_stage_number()[0], 10);
}

} // namespace
