// The round's opening and closing states with builder fighters: the intro's choice, the win,
// lose and knocked-out poses with the grooves' gauges, the time-over and round-end entries,
// and the pose ends battle mode waits for.
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

// The intro slot is a plain function pointer that gets just the fighter, so the count has to live
// outside the fixture.
int g_intro_calls;
void counted_intro(Fighter*) {
    ++g_intro_calls;
}

// Every character's table entry points at one row, so a test may change a fighter's character
// number and still reach the counting intro and the empty win slot.
class FighterPoses : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        kit_load_fighter(0, kit_fighter_standard(3));
        kit_load_fighter(1, kit_fighter_standard(12));
        row_ = *kit_plain_row(0);
        row_.intro_pose = counted_intro;
        row_.win_pose = fighter_slot_empty; // the engine's poses alone, whatever row 0 holds
        for (const FighterDescriptor*& d : table_)
            d = &row_;
        fighter_set_descriptor_table(table_);
        g_intro_calls = 0;
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->computer = 0;
            f->pad = reinterpret_cast<Pad*>(gmem_pad(4 + side));
            // 16.16 fixed point: -30 goes through uint16_t to 0xFFE2, and the word 0xFFE28000 is
            // -29.5; the unsigned steps avoid shifting a negative number.
            f->x_fixed = int32_t(uint32_t(uint16_t(side ? 30 : -30)) << 16 | 0x8000);
            f->y_fixed = 0x4000;
        }
        fighter(0)->opponent_on_right = 1;
        fighter(1)->faces_right = 1; // facing away: the poses turn it
        // A fixed seed makes the draw in the round-end test repeatable.
        set_random(0x1234);
    }
    void TearDown() override {
        // row_ and table_ die with the fixture, so the engine must let go of the table here.
        fighter_set_descriptor_table(nullptr);
        FighterTest::TearDown();
    }
    // Writes the held word, the first of the position record, straight in, with no pad read;
    // 0x8000 is Start.
    static void hold_start(int side, int held) {
        uint16_t w = held ? 0x8000 : 0;
        memcpy(fighter(side)->buttons_by_position, &w, 2);
    }
    static void frame() { fighter_update_both(); }
    // One step of the side's pose state by its r1 (4 win, 5 lose, 6 knocked out, 7 intro).
    static void pose_step(int side) {
        // Indexed by r1 - 4, so 7 picks the intro at index 3; a failed assert returns before the
        // lookup, which keeps the index within the four entries.
        static const FighterRoutine POSES[4] = {fighter_state_win, fighter_state_lose,
                                                fighter_state_knocked_out, fighter_state_intro};
        const uint8_t r1 = fighter(side)->state[1];
        ASSERT_TRUE(r1 >= 4 && r1 <= 7);
        POSES[r1 - 4](record(side));
    }
    FighterDescriptor row_;
    const FighterDescriptor* table_[FIGHTER_CHARACTERS];
};

TEST_F(FighterPoses, TheIntroIsPlayedOrSkippedByControlStartAndTheTeamRule) {
    // The rows also tell which rule wins: a human opponent's Start skips an intro but not a
    // computer 45's, and team mode 3 in round 2 stops even that one, as bit 0 is set in 3.
    struct Case {
        const char* name;
        uint8_t computer, character, start;                            // the fighter (side 0)
        uint8_t opponent_computer, opponent_character, opponent_start; // side 1
        uint8_t team_mode, round;
        int plays;
    };
    const Case cases[] = {
        {"a human not holding Start", 0, 3, 0, 1, 12, 0, 0, 0, 1},
        {"a human holding Start skips its own", 0, 3, 1, 1, 12, 0, 0, 0, 0},
        {"a computer plays", 1, 3, 0, 0, 12, 0, 0, 0, 1},
        {"a human opponent's Start skips a computer's", 1, 3, 0, 0, 12, 1, 0, 0, 0},
        {"and a human's", 0, 3, 0, 0, 12, 1, 0, 0, 0},
        {"a computer 45 always plays", 1, 45, 0, 0, 12, 1, 0, 0, 1},
        {"a computer 46 always plays", 1, 46, 0, 0, 12, 1, 0, 0, 1},
        {"a human 45 holding Start skips", 0, 45, 1, 1, 12, 0, 0, 0, 0},
        {"against a computer 45 none", 0, 3, 0, 1, 45, 0, 0, 0, 0},
        {"against a computer 46 none", 0, 3, 0, 1, 46, 0, 0, 0, 0},
        {"between two computers none", 1, 3, 0, 1, 12, 0, 0, 0, 0},
        {"team mode bit 0: round 0 plays", 0, 3, 0, 1, 12, 0, 1, 0, 1},
        {"team mode bit 0: round 1 none", 0, 3, 0, 1, 12, 0, 1, 1, 0},
        {"team mode bit 0: not even a computer 45's", 1, 45, 0, 0, 12, 0, 3, 2, 0},
        {"team mode without bit 0: round 1 plays", 0, 3, 0, 1, 12, 0, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_intro_calls = 0;
        fighter(0)->computer = c.computer;
        fighter(0)->character = c.character;
        hold_start(0, c.start);
        fighter(1)->computer = c.opponent_computer;
        fighter(1)->character = c.opponent_character;
        hold_start(1, c.opponent_start);
        game()->team_mode = c.team_mode;
        game()->round = c.round;
        fighter_set_levels(record(0), 1, 7, 0, 0);
        fighter(0)->in_intro = 1;
        // A place that is not the start, so the skip's move to -100 can be seen.
        fighter(0)->x_fixed = 0x123456;
        // The choice must draw no random number; a draw here would shift every later one.
        const uint16_t kept = random_pair();
        fighter_state_intro(record(0));
        EXPECT_EQ(draws_since(kept), 0);
        EXPECT_EQ(g_intro_calls, c.plays);
        if (c.plays) {
            EXPECT_EQ(fighter(0)->state[1], 7);
            EXPECT_EQ(fighter(0)->state[2], 1) << "the intro's slot runs on every frame from now";
            // A second frame in step 1 calls the slot again, which makes 2 for the case since the
            // count was zeroed above.
            fighter_state_intro(record(0));
            EXPECT_EQ(g_intro_calls, 2);
        } else {
            EXPECT_EQ(fighter(0)->state[1], 0) << "standing";
            EXPECT_EQ(fighter(0)->state[2], 0);
            EXPECT_EQ(fighter(0)->in_intro, 0);
            EXPECT_EQ(fighter(0)->x_fixed, int32_t(uint32_t(uint16_t(-100)) << 16)) << "at the start place";
            EXPECT_EQ(fighter(0)->depth_fixed, 0);
            EXPECT_EQ(fighter(0)->floor_y, 0);
        }
    }
}

TEST_F(FighterPoses, EachGroovesGaugeAtTheWinLoseAndKnockedOutPoses) {
    // The values before a pose and those expected after its first step. Each row runs under all
    // three poses, since they treat the gauges alike.
    struct Case {
        const char* name;
        int8_t groove;
        int16_t meter, max_mode;
        uint16_t custom_combo;
        int16_t meter_after, max_mode_after;
    };
    const Case cases[] = {
        {"groove 3 empties", 3, 50, 1, 0, 0, 0},
        {"groove 4 ends max mode, the gauge stays", 4, 60, 500, 0, 60, 0},
        {"groove 5 in max mode empties", 5, 40, 700, 0, 0, 0},
        {"groove 5 out of max mode keeps its gauge", 5, 40, 0, 0, 40, 0},
        {"groove 1 ends its custom combo", 1, 90, 0, 90, 0, 0},
        {"groove 1 without a custom combo keeps its gauge", 1, 90, 0, 0, 90, 0},
        {"groove 0 keeps its gauge", 0, 120, 0, 0, 120, 0},
    };
    const struct {
        const char* name;
        uint8_t r1;
    } poses[] = {{"win", 4}, {"lose", 5}, {"knocked out", 6}};
    for (const auto& pose : poses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pose.name) + ": " + c.name);
            FighterView* f = fighter(0);
            f->groove = c.groove;
            f->meter = c.meter;
            f->max_mode = c.max_mode;
            f->custom_combo_time = c.custom_combo;
            // Groove 3 alone clears this, so the 9 must survive in the other rows.
            f->meter_refill_time = 9;
            // The last two levels at 0 pick the pose's first step, where the gauges are handled.
            fighter_set_levels(record(0), 1, pose.r1, 0, 0);
            pose_step(0);
            EXPECT_EQ(f->meter, c.meter_after);
            EXPECT_EQ(f->max_mode, c.max_mode_after);
            EXPECT_EQ(f->custom_combo_time, 0);
            EXPECT_EQ(f->meter_refill_time, c.groove == 3 ? 0 : 9);
        }
    }
}

TEST_F(FighterPoses, TheLosePoseEndsWithItsAnimationAndMarksItsSide) {
    FighterView* f = fighter(1);
    f->round_result = 2;
    fighter_set_levels(record(1), 1, 5, 0, 0);
    // The first call turns the fighter and moves state[3] from 0 to 1.
    pose_step(1);
    EXPECT_EQ(f->state[3], 1);
    EXPECT_EQ(f->faces_right, f->opponent_on_right) << "it faces the opponent";
    game()->slow_frames = 3;
    pose_step(1);
    EXPECT_EQ(f->state[3], 1) << "slow frames hold the step";
    game()->slow_frames = 0;
    // Two free calls take the step from 1 to 3, where the animation plays.
    pose_step(1);
    pose_step(1);
    EXPECT_EQ(f->state[3], 3);
    EXPECT_EQ(f->animation_number, 43u) << "round result 2: animation 43";
    int frames = 0;
    // The cap ends the wait if the mark does not come.
    while (game()->poses_ended == 0 && frames < 200) {
        pose_step(1);
        ++frames;
    }
    // The marks are one bit a side: 1 for side 0, 2 for side 1, and 3 once both have ended.
    EXPECT_EQ(game()->poses_ended, 2) << "side 1's mark";
    EXPECT_NE(f->animation_flags & 0x80, 0) << "marked only once its animation ended";
    EXPECT_GT(frames, 1);
}

TEST_F(FighterPoses, ThePoseEndsReachThreeUnlessTheClockIsHeld) {
    struct Case {
        const char* name;
        int16_t clock_hold;
        uint8_t ended;
    };
    const Case cases[] = {{"the poses end", 0, 3}, {"the clock held: nothing is marked", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->poses_ended = 0;
        game()->clock_hold = c.clock_hold;
        fighter(0)->round_result = 1;
        fighter_set_levels(record(0), 1, 4, 0, 0);
        fighter_set_levels(record(1), 1, 6, 0, 0);
        // 30 frames outlast the winner's 10 + 10, so it is in its last step with its mark still
        // open when the press comes.
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_EQ(fighter(0)->state[2], 3) << "the win pose's last step after 10 + 10 frames";
        EXPECT_EQ(game()->poses_ended, c.ended ? 2 : 0) << "the knocked-out side marks itself";
        // The knocked-out human presses an attack while the winner poses: the winner's side too.
        reinterpret_cast<Pad*>(gmem_pad(5))->held = 0x100;
        // The press lasts one frame and is let go for the next. The winner's bit 1 then joins side
        // 1's bit 2 to make 3; with the clock held the same frames leave 0.
        frame();
        reinterpret_cast<Pad*>(gmem_pad(5))->held = 0;
        frame();
        EXPECT_EQ(game()->poses_ended, c.ended);
    }
}

TEST_F(FighterPoses, TimeOverAndRoundEndPoses) {
    // r2 and r3 are the levels before the entry, and animation_after is 0 or the 9 set beforehand.
    // Time over picks winner or loser by winner_side, round end by round_result: the fourth row
    // wins with result 1 though winner_side names side 1.
    struct Case {
        const char* name;
        int round_end; // 0: time over
        uint8_t computer, round_result, r2, r3;
        int8_t winner_side;
        uint16_t custom_combo;
        uint8_t r1_after, had_time_over;
        uint32_t animation_after;
        int draws;
    };
    const Case cases[] = {
        {"time over, the winner", 0, 0, 0, 2, 0, 0, 0, 4, 1, 0, 0},
        {"time over, the loser", 0, 0, 0, 2, 0, 1, 0, 5, 1, 0, 0},
        {"time over, a computer leaves no mark", 0, 1, 0, 2, 0, 1, 0, 5, 0, 0, 0},
        {"round end, the winner draws its pose", 1, 0, 1, 2, 0, 1, 0, 4, 0, 0, 1},
        {"round end, the loser", 1, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0},
        {"round end in a custom combo", 1, 0, 0, 2, 0, 0, 40, 5, 0, 0, 0},
        {"round end standing idle keeps its animation", 1, 0, 0, 0, 1, 0, 0, 5, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* f = fighter(0);
        f->computer = c.computer;
        f->round_result = c.round_result;
        // Preset away from what the entry may write, with meter at 77 so that the emptying after a
        // custom combo shows.
        f->had_time_over = 0;
        f->invulnerable = 0;
        f->custom_combo_time = c.custom_combo;
        f->meter = 77;
        f->faces_right = 0;
        game()->winner_side = c.winner_side;
        fighter_set_levels(record(0), 1, 0, c.r2, c.r3);
        anim_set_fighter(record(0), 0, 9);
        const uint16_t kept = random_pair();
        // Peeked before the entry, because a winner's entry uses that number up; the pose is the
        // remainder by 6, so 0 to 5.
        const int draw = matchobj_random_peek() % 6;
        if (c.round_end)
            fighter_enter_round_end_pose(record(0));
        else
            fighter_enter_time_over_pose(record(0));
        EXPECT_EQ(draws_since(kept), c.draws);
        EXPECT_EQ(f->state[1], c.r1_after);
        EXPECT_EQ(f->state[2], 0);
        EXPECT_EQ(f->had_time_over, c.had_time_over);
        EXPECT_EQ(f->invulnerable, 1);
        EXPECT_EQ(f->faces_right, 1) << "facing the opponent";
        // Idle standing, r2 0 and r3 1, keeps animation 9; from r2 2 it goes to 0.
        EXPECT_EQ(f->animation_number, c.animation_after);
        EXPECT_EQ(f->meter, c.custom_combo ? 0 : 77);
        EXPECT_EQ(f->custom_combo_time, 0);
        if (c.draws) {
            EXPECT_EQ(f->win_pose_draw, draw);
        }
    }
}

TEST_F(FighterPoses, AStepPastItsTableRunsNothing) {
    struct Case {
        uint8_t r1, r2, r3;
    };
    // The step past the end is in r2 for 4, 6 and 7 but in r3 for 5, whose pose steps by state[3].
    const Case cases[] = {{4, 9, 0}, {6, 2, 0}, {7, 2, 0}, {5, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.r1));
        fighter_set_levels(record(0), 1, c.r1, c.r2, c.r3);
        fighter(0)->meter = 5;
        pose_step(0);
        EXPECT_EQ(fighter(0)->state[2], c.r2);
        EXPECT_EQ(fighter(0)->state[3], c.r3);
        EXPECT_EQ(game()->poses_ended, 0);
    }
}

} // namespace
