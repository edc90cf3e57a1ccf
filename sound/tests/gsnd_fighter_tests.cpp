// The fighters' and objects' sound routines: what each plays, in order, and how many random
// numbers each draws.
#include "base/run_words.h"
#include "sound/gsnd_fighter.h"
#include "sound/tests/gsnd_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class FighterSounds : public SoundTest {
  protected:
    // The base set-up comes first, since the tables and the two fighters are laid over what it
    // prepares.
    void SetUp() override {
        SoundTest::SetUp();
        plain_tables();
        two_fighters();
    }
    // The class byte of the last hit on side 0: a record in the game memory.
    void last_hit_class(int8_t c) {
        // The class sits in byte 15 of the record. It is signed, so -3 is stored as 0xFD and has
        // to be read back as a signed byte.
        uint8_t* record = gmem_base() + 0x1200000;
        record[15] = uint8_t(c);
        reinterpret_cast<Battle*>(gmem_battle())->last_hit[0] = record;
    }
    // Clears the recorded words before the call, so the result holds only what this one routine
    // started. The count of random draws is left alone.
    Strings play(void (*routine)(Fighter*)) {
        module_calls.words.clear();
        routine(fighter(0));
        return started();
    }
    // Counts the draws since random_answers was last called, not since the last play, so several
    // plays can be checked with a single count.
    int draws() const { return random_draws(); }
};

// One row of the table below. In plays, "own" and "common" name the kind of entry, and a closing
// "side 1" marks one started at the opponent; without it the entry is side 0's.
struct Routine {
    const char* name;
    void (*routine)(Fighter*);
    Strings plays;
};

TEST_F(FighterSounds, FixedPairsPlayTheirEntriesInOrder) {
    const Routine routines[] = {
        {"own54_common00", gsnd_own54_common00, {"own 54", "common 0"}},
        {"own54_common01", gsnd_own54_common01, {"own 54", "common 1"}},
        {"own54_common02", gsnd_own54_common02, {"own 54", "common 2"}},
        {"own54_common04", gsnd_own54_common04, {"own 54", "common 4"}},
        {"own54_common05", gsnd_own54_common05, {"own 54", "common 5"}},
        {"own54_common06", gsnd_own54_common06, {"own 54", "common 6"}},
        {"own54_common16", gsnd_own54_common16, {"own 54", "common 16"}},
        {"own54_common17", gsnd_own54_common17, {"own 54", "common 17"}},
        {"own54_common18", gsnd_own54_common18, {"own 54", "common 18"}},
        {"own54_common19", gsnd_own54_common19, {"own 54", "common 19"}},
        {"own54_common20", gsnd_own54_common20, {"own 54", "common 20"}},
        {"own54_common21", gsnd_own54_common21, {"own 54", "common 21"}},
        {"own54_common25", gsnd_own54_common25, {"own 54", "common 25"}},
        {"common12", gsnd_common12, {"common 12"}},
        {"common22", gsnd_common22, {"common 22"}},
        {"common23", gsnd_common23, {"common 23"}},
        {"common24", gsnd_common24, {"common 24"}},
        {"common48", gsnd_common48, {"common 48"}},
        {"common49", gsnd_common49, {"common 49"}},
        {"common50", gsnd_common50, {"common 50"}},
        {"common51", gsnd_common51, {"common 51"}},
        {"common52", gsnd_common52, {"common 52"}},
        {"common53", gsnd_common53, {"common 53"}},
        {"common54", gsnd_common54, {"common 54"}},
        {"common55", gsnd_common55, {"common 55"}},
        {"common62", gsnd_common62, {"common 62"}},
        {"common63", gsnd_common63, {"common 63"}},
        {"common66", gsnd_common66, {"common 66"}},
        {"common67", gsnd_common67, {"common 67"}},
        {"common71", gsnd_common71, {"common 71"}},
        {"common74", gsnd_common74, {"common 74"}},
        {"common75", gsnd_common75, {"common 75"}},
        {"own14", gsnd_own14, {"own 14"}},
        {"own15", gsnd_own15, {"own 15"}},
        {"own16", gsnd_own16, {"own 16"}},
        {"own17", gsnd_own17, {"own 17"}},
        {"own52", gsnd_own52, {"own 52"}},
        {"own53", gsnd_own53, {"own 53"}},
        {"own54", gsnd_own54, {"own 54"}},
        {"own64", gsnd_own64, {"own 64"}},
        {"own66", gsnd_own66, {"own 66"}},
        {"own68", gsnd_own68, {"own 68"}},
        {"own71", gsnd_own71, {"own 71"}},
        {"common68_own5", gsnd_common68_own5, {"common 68", "own 5"}},
        {"common33_own69", gsnd_common33_own69, {"common 33", "own 69"}},
        {"common41_own5_owner5", gsnd_common41_own5_owner5, {"common 41", "own 5", "own 5 side 1"}},
        {"common76_owner54", gsnd_common76_owner54, {"common 76", "own 54 side 1"}},
        {"common118_side", gsnd_common118_side, {"common 118"}},
        {"common98", gsnd_common98, {"common 98"}},
    };
    // The draws are never reset in this loop, so the single check after it covers every routine in
    // the table.
    for (const Routine& r : routines)
        EXPECT_EQ(play(r.routine), r.plays) << r.name;
    EXPECT_EQ(draws(), 0);
}

TEST_F(FighterSounds, TheGrabSoundsAtTheOpponentFirst) {
    // The rows stand on both edges of the range that adds common 79: 2 is in and 3 is out, 255 is
    // in and 254 is out. Read as signed bytes the last two are -1 and -2.
    struct {
        uint8_t groove;
        Strings plays;
    } cases[] = {
        {2, {"common 79 side 1", "own 54 side 1", "common 43"}},
        {3, {"own 54 side 1", "common 43"}},
        {254, {"own 54 side 1", "common 43"}},
        {255, {"common 79 side 1", "own 54 side 1", "common 43"}},
    };
    for (const auto& c : cases) {
        fighter(1)->groove = c.groove;
        EXPECT_EQ(play(gsnd_own54_common79_43), c.plays) << "opponent's groove " << int(c.groove);
    }
    // The address lies inside the game memory, but only 100 bytes follow it. A fighter has to fit
    // whole, so this counts as having no opponent and both opponent sounds are left out.
    fighter(0)->opponent = reinterpret_cast<Fighter*>(gmem_base() + GMEM_COMMITTED - 100);
    EXPECT_EQ(play(gsnd_own54_common79_43), (Strings{"common 43"})) << "no opponent in the game memory";
    // A null opponent drops only the opponent's part; the fighter's own common 76 still plays.
    fighter(0)->opponent = nullptr;
    EXPECT_EQ(play(gsnd_common76_owner54), (Strings{"common 76"}));
}

TEST_F(FighterSounds, GroovesChooseTheCommonEntry) {
    // Each routine has its own range of grooves. 255 still gives common 79, 69 and 112 but nothing
    // from the 96 and 97 pair, and 6 is outside all four.
    struct {
        uint8_t groove;
        Strings c79, c69_70, c96_97, c112;
    } cases[] = {
        {0, {"common 79"}, {"common 69"}, {"common 96"}, {"common 112"}},
        {4, {}, {"common 70"}, {"common 97"}, {"common 114"}},
        {6, {}, {}, {}, {}},
        {255, {"common 79"}, {"common 69"}, {}, {"common 112"}},
    };
    for (const auto& c : cases) {
        fighter(0)->groove = c.groove;
        EXPECT_EQ(play(gsnd_common79), c.c79) << int(c.groove);
        EXPECT_EQ(play(gsnd_common69_70), c.c69_70) << int(c.groove);
        EXPECT_EQ(play(gsnd_common96_97), c.c96_97) << int(c.groove);
        EXPECT_EQ(play(gsnd_common112_114_side), c.c112) << int(c.groove);
    }
    // The entries picked by side are neighbours: with groove 4 side 0 got common 114 and side 1
    // gets 115, and likewise 116 and 117. Common 97 depends on the groove alone.
    fighter(1)->groove = 4;
    module_calls.words.clear();
    gsnd_common96_97(fighter(1));
    gsnd_common112_114_side(fighter(1));
    gsnd_common116_side(fighter(1));
    EXPECT_EQ(started(), (Strings{"common 97", "common 115", "common 117"}))
        << "side 0's status, side 1's entry";
}

TEST_F(FighterSounds, MeterCuesAreSilencedBySetUpTrainingAndTheModeFlags) {
    EXPECT_EQ(play(gsnd_common116_side), (Strings{"common 116"}));
    // The set-up mute silences both cues whatever the mode, so it is tried first and cleared again
    // before the other conditions.
    meter_cues_silent = 1;
    EXPECT_EQ(play(gsnd_common112_114_side), Strings{});
    EXPECT_EQ(play(gsnd_common116_side), Strings{});
    meter_cues_silent = 0;
    // Training silences a side only when the play mode and that side's byte of the setting are
    // both 3. 0x0003 sets side 0's alone, so fighter 1 is still heard.
    game_state()->play_mode = 3;
    game_state()->meter_setting = 0x0003; // side 0's byte
    EXPECT_EQ(play(gsnd_common112_114_side), Strings{});
    EXPECT_EQ(play(gsnd_common116_side), Strings{});
    module_calls.words.clear();
    gsnd_common116_side(fighter(1));
    EXPECT_EQ(started(), (Strings{"common 117"})) << "only the side whose setting is 3";
    // Clears one rule bit while play mode and meter setting stay at 3, which shows that the
    // training mute hangs on this rule.
    port_rules &= ~0x20u;
    EXPECT_EQ(play(gsnd_common116_side), (Strings{"common 116"})) << "without the rule";
    // Leaves training before the flag is tried, so the silence that follows can come only from
    // mode_flags. The flag mutes the 112 and 114 cue but not common 116.
    game_state()->play_mode = 0;
    game_state()->mode_flags = 64;
    EXPECT_EQ(play(gsnd_common112_114_side), Strings{});
    EXPECT_EQ(play(gsnd_common116_side), (Strings{"common 116"}));
}

TEST_F(FighterSounds, TakeOffAndLandingFollowTheCharacterFlagAndTheJumpKind) {
    // Characters 3 and 60 take the odd neighbour, 57 for 56 and 59 for 58. Jump kind 1 adds two to
    // the landing entry, so character 3 goes from 59 to 61, and turns 64 into 65. Kind 2 sounds
    // like kind 0.
    struct {
        uint8_t character, jump_kind;
        const char *c56_57, *c58_61, *c64_65;
    } cases[] = {
        {0, 0, "common 56", "common 58", "common 64"},  {0, 1, "common 56", "common 60", "common 65"},
        {3, 0, "common 57", "common 59", "common 64"},  {3, 1, "common 57", "common 61", "common 65"},
        {47, 2, "common 56", "common 58", "common 64"}, {60, 0, "common 57", "common 59", "common 64"},
    };
    for (const auto& c : cases) {
        fighter(0)->character = c.character;
        fighter(0)->jump_kind = c.jump_kind;
        EXPECT_EQ(play(gsnd_common56_57), Strings{c.c56_57}) << int(c.character);
        EXPECT_EQ(play(gsnd_common58_61), Strings{c.c58_61}) << int(c.character) << " " << int(c.jump_kind);
        EXPECT_EQ(play(gsnd_common64_65), Strings{c.c64_65}) << int(c.jump_kind);
    }
}

TEST_F(FighterSounds, RandomVoicesDrawOnlyWhatTheyNeed) {
    // Stored as 0xFFFF, this must be taken as -1: an unsigned reading would see 65535 health and
    // draw.
    fighter(0)->health = uint16_t(-1);
    random_answers({0, 0});
    EXPECT_EQ(play(gsnd_own54_random_1_2), (Strings{"own 54"}));
    EXPECT_EQ(draws(), 0) << "no draw below zero health";
    fighter(0)->health = 100;
    // The first answer decides whether a voice follows and the second which one. 1 refuses, so
    // there is one draw and no second; 4 admits, and 3 then picks own 2.
    random_answers({1});
    EXPECT_EQ(play(gsnd_own54_random_1_2), (Strings{"own 54"}));
    EXPECT_EQ(draws(), 1);
    random_answers({4, 3});
    EXPECT_EQ(play(gsnd_own54_random_1_2), (Strings{"own 54", "own 2"}));
    EXPECT_EQ(draws(), 2);
    random_answers({7});
    // The draw has to happen even when nothing is heard. The numbers are shared with the match
    // objects, so a skipped draw would shift all that come after it.
    settings()->sound_effects = 0;
    EXPECT_EQ(play(gsnd_own6_7_common63), Strings{});
    EXPECT_EQ(draws(), 1) << "the draw happens with sound effects off";
    settings()->sound_effects = 1;
    random_answers({7});
    EXPECT_EQ(play(gsnd_own6_7_common63), (Strings{"own 7", "common 63"}));
}

TEST_F(FighterSounds, FollowUpVoicesGoByTheLastHitsClass) {
    fighter(0)->health = 10;
    // The first answer admits or refuses the voice under the class's own odds, and the second
    // picks it. Class 4 refuses 2, as its low two bits are not zero, while class 5 admits 2, as
    // its low bit is. A refusal costs one draw; class -3 draws nothing even though answers are
    // waiting.
    struct {
        int8_t c;
        std::vector<uint8_t> answers;
        Strings plays;
        int draws;
    } cases[] = {
        {4, {0, 1}, {"own 54", "own 3"}, 2}, // a quarter: low two bits
        {4, {2}, {"own 54"}, 1},
        {5, {2, 0}, {"own 54", "own 2"}, 2}, // a half: low bit
        {24, {1}, {"own 54"}, 1},
        {0, {4, 1}, {"own 54", "own 2"}, 2}, // the others: own 1 or 2
        {30, {8, 0}, {"own 54", "own 1"}, 2},
        {-3, {0, 0}, {"own 54"}, 0},
    };
    for (const auto& c : cases) {
        last_hit_class(c.c);
        random_answers(c.answers);
        EXPECT_EQ(play(gsnd_own54_random_follow), c.plays) << "class " << int(c.c);
        EXPECT_EQ(draws(), c.draws) << "class " << int(c.c);
    }
    // Without a record there is no class to read, so the follow-up is skipped before any draw,
    // although the health would allow one.
    reinterpret_cast<Battle*>(gmem_battle())->last_hit[0] = nullptr;
    random_answers({0, 0});
    EXPECT_EQ(play(gsnd_own54_random_follow), (Strings{"own 54"})) << "no record";
    EXPECT_EQ(draws(), 0);
}

TEST_F(FighterSounds, TheKnockOutVoicePlaysOnce) {
    // The first call moves knockout_stage to 1 itself, and that stage then keeps the second call
    // fully silent, own 54 included.
    EXPECT_EQ(play(gsnd_own54_once), (Strings{"own 54"}));
    EXPECT_EQ(fighter(0)->knockout_stage, 1);
    EXPECT_EQ(play(gsnd_own54_once), Strings{});
}

TEST_F(FighterSounds, HitSoundsByKind) {
    // Indexed by kind, so the order of the rows matters. Kinds 6 to 8 repeat 0 to 2, kind 11
    // repeats 0, kind 9 is the grab with its sounds at the opponent, and the empty last row is
    // kind 26.
    const Strings kinds[27] = {
        {"own 54", "common 0"},
        {"own 54", "common 1"},
        {"own 54", "common 2"},
        {"own 54", "common 4"},
        {"own 54", "common 5"},
        {"own 54", "common 6"},
        {"own 54", "common 0"},
        {"own 54", "common 1"},
        {"own 54", "common 2"},
        {"common 79 side 1", "own 54 side 1", "common 43"},
        {"own 54", "common 44"},
        {"own 54", "common 0"},
        {"own 54", "common 21"},
        {"own 54", "common 19"},
        {"own 54", "common 18"},
        {"common 52"},
        {"common 68", "own 5"},
        {"own 54", "common 16"},
        {"own 54", "common 17"},
        {"own 54", "common 20"},
        {"common 53"},
        {"common 12"},
        {"common 22"},
        {"common 23"},
        {"common 24"},
        {"own 54", "common 25"},
        {},
    };
    // Kind 10 ends in a guard sound that depends on the meter: 40 gives the common 44 expected
    // below, where a low meter would give another entry.
    fighter(0)->guard_meter = 40;
    for (int kind = 0; kind <= 26; ++kind) {
        module_calls.words.clear();
        gsnd_hit_sound_by_kind(fighter(0), kind);
        EXPECT_EQ(started(), kinds[kind]) << "kind " << kind;
    }
    EXPECT_EQ(draws(), 0) << "kind 26 plays and draws nothing";
    // Only the opponent's flag changes, and kind 7 goes from common 1 to common 9.
    fighter(1)->armed = 1;
    module_calls.words.clear();
    gsnd_hit_sound_by_kind(fighter(0), 7);
    EXPECT_EQ(started(), (Strings{"own 54", "common 9"})) << "against an armed opponent";
}

TEST_F(FighterSounds, GuardSoundsFollowTheCharactersAndTheGuardKind) {
    // Rows with a meter of 40 end on common 44, those at 15 or below on 45 or 47. Where an answer
    // is given it picks an extra voice, own 51 for 0 or 2 and own 50 for 3. Character 47 against
    // an armed opponent plays common 44 both before and after that voice.
    struct {
        uint8_t character, opponent, opponent_armed, armed, guard_meter;
        int8_t c;
        std::vector<uint8_t> answers;
        Strings plays;
    } cases[] = {
        {5, 9, 0, 0, 40, 7, {}, {"own 54", "common 44"}},
        {5, 9, 0, 0, 15, 7, {}, {"own 54", "common 45"}},
        {30, 9, 0, 0, 40, 7, {2}, {"own 54", "own 51", "common 44"}},
        {35, 9, 0, 0, 40, 21, {3}, {"own 54", "own 50", "common 44"}},
        {30, 9, 0, 0, 10, 21, {3}, {"own 54", "own 50", "common 47"}},
        {43, 9, 0, 0, 40, 3, {}, {"own 54", "common 44"}},
        {47, 8, 1, 0, 40, 6, {0}, {"own 54", "common 44", "own 51", "common 44"}},
        {47, 8, 1, 0, 40, 21, {}, {"own 54", "common 44"}},
        {42, 8, 0, 0, 40, 7, {}, {"own 54", "common 44"}},
        {8, 9, 0, 1, 12, 7, {}, {"own 54", "common 47"}},
    };
    for (const auto& c : cases) {
        // Comes before the armed flags and the meter are written, so that setting up the fighters
        // cannot overwrite them.
        two_fighters(c.character, c.opponent);
        fighter(1)->armed = c.opponent_armed;
        fighter(0)->armed = c.armed;
        fighter(0)->guard_meter = c.guard_meter;
        last_hit_class(c.c);
        random_answers(c.answers);
        EXPECT_EQ(play(gsnd_own54_guard_sounds), c.plays)
            << int(c.character) << " against " << int(c.opponent) << ", class " << int(c.c);
        // The count must match exactly: a row without answers proves that no number is drawn when
        // no extra voice is possible.
        EXPECT_EQ(draws(), int(c.answers.size()));
    }
}

TEST_F(FighterSounds, PairTableRowsPlayTheirOwnEntryAndGiveTheirWait) {
    // Each row is an entry and its wait. 0xFFFF and 0x01FF, alike in their low byte 0xFF, play
    // nothing and give 0 instead of their 30 and 5. 0x0102 is 258, past the last entry, yet its
    // wait of 7 still counts.
    const uint16_t rows[][2] = {{0xFFFF, 30}, {0x01FF, 5}, {12, 40}, {0x0102, 7}};
    fill_table(game_table_burst_sounds(), rows, sizeof rows);
    // One pointer for each character. Only character 5, fighter 0's, gets a table; fighter 1's
    // pointer stays null, which the last check of this group uses.
    std::vector<const uint8_t*> tables(48, nullptr);
    tables[5] = game_table_burst_sounds();
    fill_pointers(game_table_character_voices(), tables);
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(0), 0), 0);
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(0), 1), 0);
    EXPECT_TRUE(started().empty());
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(0), 2), 40);
    EXPECT_EQ(started(), (Strings{"own 12"}));
    settings()->sound_effects = 0;
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(0), 2), 40) << "the wait does not depend on the setting";
    settings()->sound_effects = 1;
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(0), 3), 7)
        << "an entry past 160 plays nothing but still waits";
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(0), 120), 0) << "a row past the table";
    EXPECT_EQ(gsnd_fighter_table_sound(fighter(1), 2), 0) << "a character without a table";

    module_calls.words.clear();
    // A leading F sends the event to the same table with the low digits as the row: 0xF002 plays
    // row 2's own 12, and 0xF000 meets the empty row 0.
    gsnd_anim_event_sound(fighter(0), 0xF002);
    gsnd_anim_event_sound(fighter(0), 0xF000);
    EXPECT_EQ(started(), (Strings{"own 12"}));
}

TEST_F(FighterSounds, AnimationEventsPlayCommonOrOwnEntriesWithChancesOfAVoice) {
    // The code's top digit chooses the kind, 1 for common and 3 for own, and the low byte is the
    // entry: 0x1026 is common 38 and 0x3010 is own 16. The second digit sets the odds of an added
    // voice, and in 0x1405 it draws nothing. Unarmed character 8 turns 38 into 32 but keeps 41.
    // Top digits 0 and 2 play nothing.
    struct {
        uint8_t character, armed;
        int code;
        std::vector<uint8_t> answers;
        Strings plays;
    } cases[] = {
        {5, 0, 0x1026, {}, {"common 38"}},
        {8, 0, 0x1026, {}, {"common 32"}},
        {8, 1, 0x1028, {}, {"common 40"}},
        {8, 0, 0x1029, {}, {"common 41"}},
        {5, 0, 0x1105, {0, 1}, {"common 5", "own 9"}},
        {5, 0, 0x1105, {2}, {"common 5"}},
        {5, 0, 0x1205, {4, 0}, {"common 5", "own 9"}},
        {5, 0, 0x1305, {2, 1}, {"common 5", "own 10"}},
        {5, 0, 0x1305, {1}, {"common 5"}},
        {5, 0, 0x1405, {}, {"common 5"}},
        {5, 0, 0x3010, {}, {"own 16"}},
        {5, 0, 0x2010, {}, {}},
        {5, 0, 0x0FFF, {}, {}},
    };
    for (const auto& c : cases) {
        fighter(0)->character = c.character;
        fighter(0)->armed = c.armed;
        random_answers(c.answers);
        module_calls.words.clear();
        gsnd_anim_event_sound(fighter(0), c.code);
        EXPECT_EQ(started(), c.plays) << std::hex << c.code;
        // Holds each row to its exact number of draws: two when a voice is admitted, one when it
        // is refused, none without a chance.
        EXPECT_EQ(draws(), int(c.answers.size())) << std::hex << c.code;
    }
}

} // namespace
