// The computer player's control: the frame's step, decisions, answers, the ends of actions and
// the returns to the base script.
#include "game/fighters/tests/cpu_fixture.h"

namespace {

// Checks how the computer player moves between its scripts: mode 0 is the base script, 1 the play
// script, 2 an answer to the opponent's attack and 3 a decision. Most tests start a script with
// one cpu_step, change the situation and step again, then read the mode, the plan and the timer to
// see which script was taken up. Others call one routine directly, such as cpu_answer_due or
// cpu_action_end, to test a single rule. The helper opponent_attacks gives the opponent the attack
// and move record that an answer depends on.
class CpuControl : public CpuTest {
  protected:
    // The opponent in an attack whose move record has the answer class given (byte 3).
    void opponent_attacks(int8_t answer_class) {
        FighterView* o = fighter(1);
        o->attacking = 1;
        // A spare place of game memory: past the opponent's own small computer block.
        uint8_t* move = const_cast<uint8_t*>(cpu_block_of(record(1)).start) + 0x800;
        // The record is cleared before its class is written, so nothing left in that memory can
        // influence the answer.
        memset(move, 0, 4);
        move[3] = uint8_t(answer_class);
        o->move = move;
    }
};

// Decision bit 3 is enabled (8 is 1 << 3) and the opponent is put in a reaction of type 6, which
// makes decision 3 due. Its wait of 40 then stands at 38 after one frame, where a single step
// would have left 39.
TEST_F(CpuControl, ADecisionRunsTheComputersStepTwiceInItsFrame) {
    Fighter* f = computer("base 0\n action 0 50\n decision 3\n action 0 40");
    fighter(0)->computer_decisions = 8;
    fighter_set_levels(record(1), 1, 1, 0, 0);
    fighter(1)->reaction_type = 6;
    fighter_update_one(f);
    EXPECT_EQ(fighter(0)->computer_mode, 3);
    EXPECT_EQ(fighter(0)->computer_play_next, 3);
    EXPECT_EQ(fighter(0)->computer_play_picked, 3);
    EXPECT_EQ(fighter(0)->computer_timer, 38)
        << "the decision's wait, stepped by the hook and the normal state";
    // In mode 3 no decision is due again.
    EXPECT_EQ(cpu_decision_due(f), 0);
}

// The whole round trip happens inside the second cpu_step. The answer interrupts the wait of 5,
// changes the plan to 2, turns answers off and hands back with command 1. The base script then
// reads its next word, a wait of 30, which the same frame counts down to 29.
TEST_F(CpuControl, AnAnswerLeavesTheBaseAndPlaySavesAndHandsBackToTheBaseScriptWhereItWas) {
    Fighter* f = computer(R"(
        base 0
          plan 1
          action 0 5
          action 0 30
          @resume
          action 0 60
        answer 0
          picks 0
          option 0
            plan 2
            set 3
            command 1
        odds all 0xFFFFFFFF
    )");
    FighterView* v = fighter(0);
    cpu_step(f);
    // The play script's place is noted here because an answer must leave it untouched while it
    // saves and restores the base script's own.
    void* play_place = v->computer_scripts[1];
    v->computer_next_plan = 1;
    opponent_attacks(0);
    cpu_step(f);
    EXPECT_EQ(v->computer_mode, 0) << "back in the base script";
    EXPECT_EQ(v->computer_plan, 1) << "its plan";
    EXPECT_EQ(v->computer_timer, 29) << "the base script's next word, taken up where it was";
    EXPECT_EQ(v->computer_scripts[0], at("resume"));
    EXPECT_EQ(v->computer_scripts[1], play_place);
    // The switch set by the answer outlasts the return to the base script, unlike the plan, which
    // goes back to 1.
    EXPECT_EQ(v->computer_answers_off, 1);
}

// With the fight off even values out of range, a timer of -1 or 300 and a mode of 6, must come
// through unchanged. With it on, the timer is held to 0 to 255 and mode 6 becomes 2.
TEST_F(CpuControl, TheStepChangesNothingWhileTheFightIsOffAndClampsItsTimerOtherwise) {
    Fighter* f = computer("base 0\n action 1");
    FighterView* v = fighter(0);
    struct Case {
        int not_fighting;
        int16_t timer, after;
    } cases[] = {{1, 300, 300}, {1, -1, -1}, {0, 300, 255}, {0, -1, 0}, {0, 255, 255}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        game()->not_fighting = uint8_t(c.not_fighting);
        v->computer_choice_extra = 1;
        // Marks the crouch as already running. Its step does not count the timer, so a difference
        // afterwards comes from the clamp alone.
        v->computer_choice[0] = 1;
        v->computer_choice[1] = 0;
        v->computer_choice[2] = 1; // the crouch's step, which leaves the timer alone
        fighter_set_levels(f, 1, 0, 1, 0);
        v->computer_mode = 6;
        v->computer_timer = c.timer;
        cpu_step(f);
        EXPECT_EQ(v->computer_timer, c.after);
        EXPECT_EQ(v->computer_mode, c.not_fighting ? 6 : 2) << "the mode taken modulo 4";
    }
}

TEST_F(CpuControl, TheAnswerOddsMaskDecidesEveryDraw) {
    struct Case {
        uint32_t mask;
        int answers; // of 32 draws
    } cases[] = {{0, 0}, {0xFFFFFFFF, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        char listing[96];
        // The mask is written in decimal, and the longest listing, with 4294967295, fits well
        // within the 96 bytes.
        snprintf(listing, sizeof listing, "base 0\n action 0 5\n odds all %u", c.mask);
        Fighter* f = computer(listing);
        opponent_attacks(0);
        int n = 0;
        const uint16_t kept = random_pair();
        // The routine returns 0 or 1, so the sum counts the answers. Each call makes one draw
        // whatever its result, which is why 32 draws are expected for both masks.
        for (int i = 0; i < 32; ++i)
            n += cpu_answer_due(f);
        EXPECT_EQ(n, c.answers);
        EXPECT_EQ(draws_since(kept), 32);
    }
    // The other conditions: no draw at all.
    Fighter* f = computer("base 0\n action 0 5\n odds all 0xFFFFFFFF");
    struct Off {
        const char* name;
        void (*set)(FighterView* own, FighterView* opp);
    } offs[] = {
        {"answers off", [](FighterView* o, FighterView*) { o->computer_answers_off = 1; }},
        {"the opponent not attacking", [](FighterView*, FighterView* p) { p->attacking = 0; }},
        {"a negative class", [](FighterView*, FighterView*) {}},
        {"not free to act", [](FighterView* o, FighterView*) { o->state[2] = 7; }},
    };
    for (const Off& o : offs) {
        SCOPED_TRACE(o.name);
        computer("base 0\n action 0 5\n odds all 0xFFFFFFFF");
        // The class belongs to the move record, which the set functions do not write, so this
        // entry is recognised by its place in the table. The negative class must stay at index 2
        // if entries are added or moved.
        opponent_attacks(o.set == offs[2].set ? -1 : 0);
        // Must follow opponent_attacks, which sets the attacking flag that one of these entries
        // clears.
        o.set(fighter(0), fighter(1));
        const uint16_t kept = random_pair();
        EXPECT_EQ(cpu_answer_due(f), 0);
        // The conditions are tested before the odds, so a refused answer leaves the random state
        // alone. The mask has all bits set, which rules out the odds as the reason for the
        // refusal.
        EXPECT_EQ(draws_since(kept), 0);
    }
}

TEST_F(CpuControl, TheDecisionsTestTheirSituations) {
    // Bit n enables decision n, and a decision that is due writes its number to
    // computer_play_next. The reversal mark is separate: with the window open at distance 200,
    // decision 1 is not due and yet the mark is set. Decision 3 is allowed from a guard (level 6)
    // but not during a special (level 7).
    struct Case {
        const char* name;
        uint8_t bits;
        void (*set)(FighterView* own, FighterView* opp);
        int due, next;
        uint8_t reversal;
    } cases[] = {
        {"none enabled", 0, [](FighterView*, FighterView*) {}, 0, 9, 0},
        {"bit 1 with the window open, far", 2,
         [](FighterView* o, FighterView*) {
             o->reversal_window = 1;
             o->distance = 200;
         },
         0, 9, 1},
        {"bit 1 with the window shut", 2, [](FighterView* o, FighterView*) { o->distance = 10; }, 0, 9, 0},
        {"bit 3 against an opponent reeling", 8,
         [](FighterView*, FighterView* p) {
             p->state[1] = 1;
             p->reaction_type = 6;
         },
         1, 3, 0},
        {"bit 3 while the computer guards", 8,
         [](FighterView* o, FighterView* p) {
             o->state[2] = 6;
             p->state[1] = 1;
             p->reaction_type = 6;
         },
         1, 3, 0},
        {"bit 3 in a special", 8,
         [](FighterView* o, FighterView* p) {
             o->state[2] = 7;
             p->state[1] = 1;
             p->reaction_type = 6;
         },
         0, 9, 0},
        {"bit 2 on a knock-down", 4,
         [](FighterView* o, FighterView* p) {
             o->distance = 95;
             memcpy(p->state, "\x01\x01\x01\x01", 4);
             p->reaction_type = 2;
             p->reaction_extra = 1;
         },
         1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter* f = computer("base 0\n action 0 5");
        fighter(0)->computer_decisions = c.bits;
        // No decision in these cases has the number 9, so a 9 found afterwards means the field was
        // not written.
        fighter(0)->computer_play_next = 9;
        c.set(fighter(0), fighter(1));
        EXPECT_EQ(cpu_decision_due(f), c.due);
        EXPECT_EQ(fighter(0)->computer_play_next, c.next);
        EXPECT_EQ(fighter(0)->reversal, c.reversal);
    }
}

TEST_F(CpuControl, TheEndOfAnActionFollowsThePlan) {
    // Plan 0 ends the action and stays in the play script, plan 1 goes back to the base script,
    // and neither draws. Plan 2 draws once against the level's odds and goes back when the draw is
    // not below them. Plan 7 behaves as plan 1.
    struct Case {
        uint16_t plan;
        uint8_t odds_draw; // the level's return odds against one draw: 1 ends the action
        int back_to_base, draws;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {7, 0, 1, 0}, {2, 1, 0, 1}, {2, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan * 10 + c.odds_draw);
        Fighter* f =
            computer("base 0\n plan 1\n action 0 5\n @after\n action 0 30\n play 0\n option 0\n action 0 7");
        FighterView* v = fighter(0);
        cpu_step(f);
        v->computer_mode = 1;
        v->computer_plan = c.plan;
        v->computer_next_plan = 1;
        // A pair whose first draw lies between level 0's odds (4) and level 31's (28): level 31
        // then goes on in the script, level 0 goes back to the base script.
        uint16_t seed = 0x1234;
        // The same draw of 4 to 27 has to give opposite results at the two levels: it is not below
        // level 0's 4, but it is below level 31's 28. The seed is set again after the loop because
        // the trial used the draw up.
        for (;; ++seed) {
            set_random(seed);
            const int r = matchobj_random() & 31;
            if (r >= 4 && r < 28) break;
        }
        set_random(seed);
        v->level = uint8_t(c.odds_draw ? 31 : 0);
        const uint16_t kept = random_pair();
        cpu_action_end(f);
        EXPECT_EQ(draws_since(kept), c.draws);
        if (c.back_to_base) {
            EXPECT_EQ(v->computer_mode, 0);
            EXPECT_EQ(v->computer_plan, 1) << "a plan of 3 or more counts as 1";
            EXPECT_EQ(action(), 0x0000) << "the action goes on until the base word is read";
            EXPECT_EQ(v->computer_script_word, 0x0000) << "the base script's word at its saved place";
        } else {
            EXPECT_EQ(action(), -1) << "the action ends";
            EXPECT_EQ(v->computer_mode, 1);
        }
    }
}

TEST_F(CpuControl, SpawnStartsWithTheBaseScriptOfTheUrgency) {
    Fighter* f =
        computer("base 0\n action 0 5\n base 2\n plan 2\n action 0 9\n base 3\n plan 3\n action 0 9");
    // Set to 1 first, so that the 0 expected below shows that fighter_setup cleared it. With 0
    // there, the next step starts the script from its beginning.
    fighter(0)->computer_choice_extra = 1;
    fighter(0)->computer_urgency = 2;
    fighter_setup(f);
    EXPECT_EQ(fighter(0)->computer_choice_extra, 0);
    EXPECT_EQ(fighter(0)->computer_mode, 0);
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_plan, 2);
    EXPECT_EQ(fighter(0)->computer_timer, 8);
    // An urgency past the table reads the last base script.
    fighter(0)->computer_choice_extra = 0;
    fighter(0)->computer_urgency = 9;
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_plan, 3);
}

TEST_F(CpuControl, AfterAHitsRecoveryTheNextFramesRunTheBaseScript) {
    Fighter* f = computer("base 0\n action 0 5\n action 0 30\n play 0\n option 0\n action 0 77");
    FighterView* v = fighter(0);
    cpu_step(f);
    // Playing its play script, with no plan that would end the action by itself.
    v->computer_mode = 1;
    v->computer_choice_extra = 0;
    memset(v->computer_choice, 0, sizeof v->computer_choice);
    cpu_step(f);
    // An assertion that stops the test, since the recovery checks mean nothing unless the play
    // script was really running.
    ASSERT_EQ(v->computer_timer, 76) << "the play script's action";
    v->computer_plan = 0;
    // Hit: the reaction ends through the engine's own recovery.
    fighter_set_levels(f, 1, 1, 2, 0);
    fighter_state_hit(f);
    EXPECT_EQ(v->state[1], 0) << "recovered";
    EXPECT_EQ(v->computer_choice_extra, 0);
    EXPECT_EQ(action(), -1) << "no action runs";
    EXPECT_EQ(v->computer_mode, 0);
    cpu_step(f);
    EXPECT_EQ(v->computer_mode, 0);
    // A timer of 4 comes from the first word's wait of 5. Had the base script gone on from its
    // saved place, the wait of 30 would have left 29, so a recovery restarts the script.
    EXPECT_EQ(v->computer_timer, 4) << "the base script's first action";
}

TEST_F(CpuControl, TheLevelWaitDrawsItsJitterAndALevelPast31CountsAs31) {
    Fighter* f = computer("base 0\n action 0 5");
    for (int level : {0, 16, 31, 200}) {
        SCOPED_TRACE(level);
        fighter(0)->level = uint8_t(level);
        set_random(0x1234);
        // The jitter is worked out with the same seed that the routine will meet. The seed is then
        // set again, as this look ahead has used one draw.
        const int jitter = cpu_wait_jitter[matchobj_random() & 31];
        set_random(0x1234);
        cpu_set_level_wait(f);
        const int wait = cpu_wait_base[level < 32 ? level : 31] + jitter;
        EXPECT_EQ(fighter(0)->computer_timer, wait < 0 ? 0 : wait);
        EXPECT_EQ(draws_since(0x1234), 1);
    }
    // The plain lookup and the setter treat a level past the table differently: cpu_level_wait
    // gives 0 for 32, while cpu_set_level_wait above uses the entry for 31.
    EXPECT_EQ(cpu_level_wait(9), 30);
    EXPECT_EQ(cpu_level_wait(32), 0);
}

TEST_F(CpuControl, AnAnswerClassOrAPickPastItsTableTakesTheLastEntry) {
    Fighter* f = computer(R"(
        base 0
          action 0 5
        answer 0
          option 0
            action 0 10
        answer 1
          picks 1
          option 0
            action 0 20
          option 1
            set 3
            action 0 30
          option 2
            set 3
            action 0 40
        odds all 0xFFFFFFFF
    )");
    cpu_step(f);
    struct Case {
        int8_t answer_class;
        uint8_t pick; // written over all 96 picks of class 1's record
        int16_t timer;
    } cases[] = {{1, 1, 29}, {9, 1, 29}, {1, 2, 39}, {1, 7, 39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer_class * 100 + c.pick);
        // The table begins with 32-bit offsets counted from its own start, so the entry for class
        // 1 lies 4 bytes in. It is copied out with memcpy, which does not depend on alignment.
        const uint8_t* table = cpu_table(f, 2);
        int32_t record;
        memcpy(&record, table + 4, 4);
        // Filling all the picks with one value makes the result independent of which one is drawn.
        // A pick of 7 is past the three options and runs the last, 40 counted to 39, while
        // computer_play_picked still holds 7.
        memset(const_cast<uint8_t*>(table) + record, c.pick, CPU_CHOICE_PICKS);
        fighter(0)->computer_mode = 0;
        // The options chosen here turn answers off with set 3, so the switch has to be cleared
        // again or the next case would get no answer.
        fighter(0)->computer_answers_off = 0;
        fighter(0)->computer_choice[0] = 1;
        fighter(0)->computer_choice[1] = 0;
        fighter(0)->computer_choice[2] = 0;
        fighter(0)->computer_timer = 50;
        opponent_attacks(c.answer_class);
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_mode, 2);
        EXPECT_EQ(fighter(0)->computer_play_picked, c.pick) << "the data's pick kept";
        EXPECT_EQ(fighter(0)->computer_timer, c.timer);
    }
}

TEST_F(CpuControl, TheAnswerAndDecisionModesMarkASpecialStart) {
    // The mark becomes 1 in the answer and decision modes when the fighter is in a special (level
    // 7) with move number 0. In those modes another level or move number writes 0. The base and
    // play modes do not write it, so the 9 stored beforehand stays.
    struct Case {
        uint8_t mode, r2;
        uint16_t move;
        uint8_t mark; // Battle.computer_special_start afterwards (9: left as it was)
    } cases[] = {{2, 7, 0, 1}, {3, 7, 0, 1}, {2, 7, 1, 0}, {3, 6, 0, 0}, {0, 7, 0, 9}, {1, 7, 0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.r2 * 10 + c.move);
        Fighter* f = computer("base 0\n action 0 5");
        FighterView* v = fighter(0);
        v->computer_mode = c.mode;
        v->computer_choice_extra = 2; // the load step stops the frame's work after the mark
        fighter_set_levels(f, 1, 0, c.r2, 0);
        v->move_number = c.move;
        battle()->computer_special_start = 9;
        cpu_step(f);
        EXPECT_EQ(battle()->computer_special_start, c.mark);
    }
}

} // namespace
