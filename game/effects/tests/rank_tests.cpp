// The computer rank over its tables: the start, the timed rise, the clamp, where it applies, a
// continue, the round's end and the play group, with the draws counted on RandomState.
#include "game/effects/matchobj.h"
#include "game/effects/tests/effects_fixture.h"
#include "runtime/game_tables.h"
#include "shell/tests/host_fixtures.h"

namespace {

class Rank : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        game()->play_mode = 0; // arcade: the rank applies while rank_switch is 0
        for (int side = 0; side < 2; ++side)
            fighter(side)->collides = 1;
        fighter(1)->computer = 1;
    }
    // The values two draws from now will give, the state left as it was.
    static void next_two(int* first, int* second) {
        const uint16_t mark = random_mark();
        *first = matchobj_random();
        *second = matchobj_random();
        memcpy(gmem_random_state(), &mark, 2);
    }
    static int16_t table_i16(const uint8_t* table, int i) {
        int16_t v;
        memcpy(&v, table + 2 * i, 2);
        return v;
    }
};

TEST_F(Rank, DifficultyZeroStartsAtFiveAndRisesEveryThirtyTwoSeconds) {
    game()->difficulty = 0;
    battle()->rank_hold = 3;
    matchobj_rank_start();
    EXPECT_EQ(game()->computer_level, 5);
    EXPECT_EQ(battle()->rank, 40);
    EXPECT_EQ(battle()->rank_timer, 1920);
    EXPECT_EQ(battle()->rank_hold, 0);
    for (int i = 0; i < 1919; ++i)
        matchobj_rank_frame();
    EXPECT_EQ(battle()->rank, 40) << "no rise before the 1920th frame";
    EXPECT_EQ(fighter(1)->level, 5) << "the computer fighter in play takes the level";
    EXPECT_EQ(fighter(0)->level, 0) << "the human's is not the rank's";
    matchobj_rank_frame();
    EXPECT_EQ(battle()->rank, 48);
    EXPECT_EQ(game()->computer_level, 6);
    EXPECT_EQ(fighter(1)->level, 6);
    EXPECT_EQ(battle()->rank_timer, 1920);
}

TEST_F(Rank, TheStartLevelsOfEveryDifficulty) {
    const int levels[8] = {5, 7, 7, 9, 14, 19, 23, 31};
    for (int d = 0; d < 8; ++d) {
        game()->difficulty = uint8_t(d);
        matchobj_rank_start();
        EXPECT_EQ(battle()->rank, levels[d] * 8) << d;
    }
}

TEST_F(Rank, AddsAreHeldWithinTheRank) {
    const struct {
        int16_t rank;
        int32_t add;
        int16_t after;
    } cases[] = {{250, 16, 255}, {3, -8, 0}, {100, 4, 104}, {0, 255, 255}};
    for (const auto& c : cases) {
        battle()->rank = c.rank;
        matchobj_rank_add(c.add);
        EXPECT_EQ(battle()->rank, c.after) << c.rank << " + " << c.add;
    }
}

TEST_F(Rank, WhereTheRankApplies) {
    const struct {
        uint8_t play_mode, rank_switch, chosen_by, computer0, computer1;
        int applies, levels_16;
    } cases[] = {
        {2, 0, 0, 0, 0, 0, 1},                        // versus, two humans
        {2, 0, 0, 0, 1, 1, 1},                        // versus the computer
        {7, 1, 0, 1, 0, 1, 1}, {3, 0, 0, 0, 1, 0, 0}, // training without rank_switch: levels untouched
        {3, 1, 1, 0, 1, 1, 1},                        // training: the side chosen_by names
        {3, 1, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 1, 1, 0}, // arcade
        {0, 1, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "play mode " << int(c.play_mode) << " switch " << int(c.rank_switch));
        game()->play_mode = c.play_mode;
        game()->rank_switch = c.rank_switch;
        game()->chosen_by = c.chosen_by;
        fighter(0)->computer = c.computer0;
        fighter(1)->computer = c.computer1;
        fighter(0)->level = fighter(1)->level = 3;
        EXPECT_EQ(matchobj_rank_applies(), c.applies);
        EXPECT_EQ(fighter(0)->level, c.levels_16 ? 16 : 3);
        EXPECT_EQ(fighter(1)->level, c.levels_16 ? 16 : 3);
    }
    // Versus with two humans: nothing of the rank runs, and both levels read 16.
    game()->play_mode = 2;
    fighter(0)->computer = fighter(1)->computer = 0;
    battle()->rank = 80;
    battle()->rank_timer = 1;
    matchobj_rank_frame();
    matchobj_rank_round_end();
    matchobj_rank_stage_level();
    EXPECT_EQ(battle()->rank, 80);
    EXPECT_EQ(battle()->rank_timer, 1);
    EXPECT_EQ(fighter(0)->level, 16);
    EXPECT_EQ(fighter(1)->level, 16);
}

TEST_F(Rank, AContinueLowersTheRankDrawsTwiceAndSkipsTheNextStageLevel) {
    game()->difficulty = 2;
    game()->stage = 3;
    fighter(0)->continues = 2;
    port_rules = RULES_ORDINARY; // RULE_CONTINUE_KEEPS_RANK: no stage level first
    for (int even : {1, 0}) {
        SCOPED_TRACE(even ? "an even draw" : "an odd draw");
        next_draw_gives(even ? 100 : 101);
        int first, second;
        next_two(&first, &second);
        ASSERT_EQ(first % 2, even ? 0 : 1);
        battle()->rank = 200;
        battle()->rank_hold = 0;
        const uint16_t mark = random_mark();
        matchobj_rank_continue(fighter_record(0));
        EXPECT_EQ(draws_since(mark), 2);
        const int change = table_i16(game_table_rank_random_changes(), second & 31);
        int expected = 200 - (even ? 128 : 96) + change;
        expected = expected < 0 ? 0 : expected > 255 ? 255 : expected;
        EXPECT_EQ(battle()->rank, expected);
        EXPECT_EQ(battle()->rank_hold, 1);
    }
    // The next stage level is skipped once, then set from the table (difficulty 2, stage 3: 16).
    battle()->rank = 99;
    matchobj_rank_stage_level();
    EXPECT_EQ(battle()->rank, 99);
    EXPECT_EQ(battle()->rank_hold, 0);
    matchobj_rank_stage_level();
    EXPECT_EQ(battle()->rank, 16 * 8);
    EXPECT_EQ(fighter(1)->level, 16);

    // Without the rule the continue resets to the stage level first.
    port_rules = RULES_ORDINARY & ~RULE_CONTINUE_KEEPS_RANK;
    fighter(0)->continues = 1;
    next_draw_gives(50);
    int first, second;
    next_two(&first, &second);
    battle()->rank = 3;
    matchobj_rank_continue(fighter_record(0));
    int expected = 128 - 64 + table_i16(game_table_rank_random_changes(), second & 31);
    EXPECT_EQ(battle()->rank, expected);
}

TEST_F(Rank, TheStageLevelsByPlayMode) {
    const struct {
        uint8_t play_mode, difficulty, stage;
        int16_t rank_before, rank_after;
    } cases[] = {
        {0, 0, 0, 1, 5 * 8},   {0, 4, 3, 1, 26 * 8}, {0, 7, 9, 1, 31 * 8}, // stages past 5 take 5
        {1, 1, 14, 1, 17 * 8},                                             // story: stage 14 mod 10
        {1, 1, 17, 1, 1},                                                  // 7: not set
        {0, 5, 5, 1, 31 * 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.play_mode) << " " << int(c.difficulty) << " " << int(c.stage));
        game()->play_mode = c.play_mode;
        game()->difficulty = c.difficulty;
        game()->stage = c.stage;
        battle()->rank = c.rank_before;
        matchobj_rank_stage_level();
        EXPECT_EQ(battle()->rank, c.rank_after);
        EXPECT_EQ(game()->computer_level, c.rank_after / 8);
    }
}

TEST_F(Rank, TheRoundEndDrawsOnceAndTakesBothDropsWithoutAClampBetween) {
    game()->difficulty = 0;
    struct Case {
        int16_t round_time, rank, loser_health;
        int8_t winner;
        uint8_t frozen, difficulty;
        int draw; // the draw's value
        int16_t after;
    };
    const Case cases[] = {
        // 85 s: +16; a human winner, the loser at 12000: +16; difficulty 0: -12; draw 0: -8.
        {85, 100, 12000, 0, 0, 0, 0, 100 + 16 + 16 - 12 - 8},
        // 30 s: +6; the loser at 1000: -8; time up with a human winner: +2; difficulty 3: -6.
        {30, 100, 1000, 0, 1, 3, 5, 100 + 6 - 8 + 2 - 6 - 0},
        // 10 s: +10; a computer winner: no health; time up: -8; difficulty 4: -4 takes it to -2,
        // the random drop of -8 (draw 28) then to 6 (a clamp between would give 8).
        {10, 0, 5000, 1, 1, 4, 28, 6},
        // No winner: the stand-in byte of no side (0 here) counts as a human winner; side 0's
        // health: 9000 gives +10.
        {70, 50, 9000, -1, 0, 7, 3, 50 + 6 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.round_time << " rank " << c.rank);
        game()->round_time = c.round_time;
        game()->winner_side = c.winner;
        game()->controls_frozen = c.frozen;
        game()->difficulty = c.difficulty;
        fighter(0)->computer = 0;
        fighter(1)->computer = 1;
        const int loser = c.winner < 0 ? 0 : (c.winner ^ 1);
        fighter(loser)->health = c.loser_health;
        battle()->rank = c.rank;
        next_draw_gives(c.draw);
        fighter(1)->level = 0;
        const uint16_t mark = random_mark();
        matchobj_rank_round_end();
        EXPECT_EQ(draws_since(mark), 1);
        EXPECT_EQ(battle()->rank, c.after);
        EXPECT_EQ(game()->computer_level, c.after / 8);
        EXPECT_EQ(fighter(1)->level, 0) << "the fighters' levels follow at the next frame";
    }
}

TEST_F(Rank, TheUrgencyIsTheHigherOfTheTimeAndTheHealthLevels) {
    const struct {
        int16_t seconds, health;
        uint8_t flags;
        uint8_t urgency;
    } cases[] = {
        {80, 11200, 0, 0}, {79, 11200, 0, 1}, {60, 7200, 0, 1}, {59, 12000, 0, 2},
        {39, 12000, 0, 3}, {99, 7199, 0, 2},  {99, 3199, 0, 3}, {99, 12000, 0x40, 3},
    };
    for (const auto& c : cases) {
        game()->round_time = c.seconds;
        game()->mode_flags = c.flags;
        fighter(0)->health = c.health;
        matchobj_computer_urgency(fighter_record(0));
        EXPECT_EQ(fighter(0)->computer_urgency, c.urgency) << c.seconds << " s, health " << c.health;
    }
}

TEST_F(Rank, TheHumansMovesRaiseTheRank) {
    battle()->rank = 100;
    matchobj_rank_throw(fighter_record(0));
    matchobj_rank_special_start(fighter_record(0));
    matchobj_rank_guard_counter(fighter_record(0));
    fighter(0)->attack_strength = 2;
    matchobj_rank_super_start(fighter_record(0));
    EXPECT_EQ(battle()->rank, 100 + 1 + 2 + 4 + 5);
    EXPECT_EQ(fighter(0)->counter_attack_mark, 1);
    // Not for the computer, nor under rank_switch; the super's mark is set all the same.
    matchobj_rank_throw(fighter_record(1));
    matchobj_rank_super_start(fighter_record(1));
    EXPECT_EQ(fighter(1)->counter_attack_mark, 1);
    game()->rank_switch = 1;
    matchobj_rank_special_start(fighter_record(0));
    EXPECT_EQ(battle()->rank, 112);
}

TEST_F(Rank, APlayGroupMixRowOfTwentyFiveAndSeven) {
    game()->difficulty = 3;
    game()->round = 6; // & 3: 2
    game()->stage = 8; // min 5
    std::vector<uint8_t> mix = kit_table_bytes("computer_play_group_mix");
    ASSERT_EQ(mix.size(), 384u);
    const size_t row = 3 * 48 + 2 * 12 + 5 * 2;
    mix[row] = 25;
    mix[row + 1] = 7;
    ASSERT_EQ(kit_fill_table("computer_play_group_mix", mix.data(), mix.size()), 1);
    port_rules = RULES_ORDINARY & ~RULE_PLAY_GROUP_FROM_RANK;
    int groups[3] = {};
    for (int slot = 0; slot < 32; ++slot) {
        next_draw_gives(slot + 32 * (slot % 3)); // the draw's low five bits pick the slot
        const uint16_t mark = random_mark();
        matchobj_pick_play_group();
        EXPECT_EQ(draws_since(mark), 1);
        const uint8_t g = fighter(1)->computer_play_group;
        ASSERT_TRUE(g == 0 || g == 0x20 || g == 0x40) << int(g);
        ++groups[g / 0x20];
        EXPECT_EQ(g, slot < 25 ? 0 : slot == 25 ? 0x20 : 0x40) << "slot " << slot;
    }
    EXPECT_EQ(groups[0], 25);
    EXPECT_EQ(groups[1], 1);
    EXPECT_EQ(groups[2], 6);
    // A second byte not above 0 gives no slot of 0x20.
    mix[row + 1] = 0;
    ASSERT_EQ(kit_fill_table("computer_play_group_mix", mix.data(), mix.size()), 1);
    next_draw_gives(25);
    matchobj_pick_play_group();
    EXPECT_EQ(fighter(1)->computer_play_group, 0x40);
}

TEST_F(Rank, ThePlayGroupFromTheRankBetweenItsLevels) {
    port_rules = RULES_ORDINARY | RULE_PLAY_GROUP_FROM_RANK;
    // Rank 100: level 12, weight 4, thresholds 226 and 29.
    const struct {
        int16_t rank;
        int draw;
        uint8_t group;
    } cases[] = {
        {100, 225, 0},
        {100, 226, 0x20},
        {100, 254, 0x20},
        {100, 255, 0x40},
        // Rank 60: level 7, weight 4 between (250, 6) and (250, 6).
        {60, 249, 0},
        {60, 250, 0x20},
        {60, 255, 0x20},
        // A negative rank counts as level 0 of weight 0: (256, 0): always group 0.
        {-5, 255, 0},
        // Rank 255: level 31, weight 7, the next level 31 too: (6, 43).
        {255, 5, 0},
        {255, 6, 0x20},
        {255, 49, 0x40},
    };
    for (const auto& c : cases) {
        battle()->rank = c.rank;
        next_draw_gives(c.draw);
        const uint16_t mark = random_mark();
        matchobj_pick_play_group();
        EXPECT_EQ(draws_since(mark), 1);
        EXPECT_EQ(fighter(1)->computer_play_group, c.group) << "rank " << c.rank << ", draw " << c.draw;
    }
    // The overseas version and the attract: group 0x40 without a draw. Side 0 when it is the
    // computer.
    fighter(0)->computer = 1;
    game()->overseas_version = 1;
    const uint16_t mark = random_mark();
    matchobj_pick_play_group();
    EXPECT_EQ(draws_since(mark), 0);
    EXPECT_EQ(fighter(0)->computer_play_group, 0x40);
}

TEST_F(Rank, ADifficultyPastTheTablesTakesNothingFromThem) {
    LogReader log;
    game()->difficulty = 8;
    battle()->rank = 77;
    battle()->rank_timer = 5;
    matchobj_rank_start();
    EXPECT_EQ(battle()->rank, 77);
    EXPECT_EQ(battle()->rank_timer, 5);
    matchobj_rank_stage_level();
    EXPECT_EQ(battle()->rank, 77) << "the stage's level not taken";
    port_rules = RULES_ORDINARY & ~RULE_PLAY_GROUP_FROM_RANK;
    fighter(1)->computer_play_group = 0x20;
    const uint16_t mark = random_mark();
    matchobj_pick_play_group();
    EXPECT_EQ(fighter(1)->computer_play_group, 0x20);
    EXPECT_EQ(draws_since(mark), 0);
    matchobj_rank_start();
    EXPECT_LE(log.count("rank: no row 8 of rank_start_levels"), 1) << "once a run";
}

TEST_F(Rank, TheRoundSetUpAndTheScriptRestart) {
    battle()->rank_timer = 3;
    fighter(0)->level = 3;
    matchobj_rank_round_setup();
    EXPECT_EQ(battle()->rank_timer, 1920);
    EXPECT_EQ(fighter(0)->level, 16) << "the human's level";
    battle()->script_restart_kind = 0x1234;
    matchobj_clear_script_restart();
    EXPECT_EQ(battle()->script_restart_kind, 0);
}

} // namespace
