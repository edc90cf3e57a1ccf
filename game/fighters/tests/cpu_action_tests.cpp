// The computer player's actions: the basic actions, movement, attacks, air attacks, settings
// and throws, each word started (or passed over) from an assembled script, and their draws.
#include "game/fighters/fighter_views.h"
#include "game/fighters/tests/cpu_fixture.h"
#include "game/fighters/tests/descriptor_row.h"
#include "game/testkit/kit_fight.h"
#include <string>

namespace {

// Runs one word of a computer player's script at a time and checks what it does to the fighter. A
// test assembles a listing, sets the situation through the views of fighter 0 (the computer) and
// fighter 1 (its opponent), runs cpu_step for a frame and reads the action, the timer, the state
// levels and the random draws. The listing must be assembled before the fields are set, and the
// fields before the step. Some later tests skip the whole frame: they write the running action or
// the air state by hand and call the single step under test.
class CpuActions : public CpuTest {
  protected:
    // The base script's first word is the given one, followed by a marker wait of 77 frames: the
    // reading either starts the word's action or passes over it to the marker.
    Fighter* first(const std::string& words, int character = 6) {
        // The joined string is a temporary that lives until computer() returns, so the pointer
        // from c_str() is valid for the whole call.
        return computer(("base 0\n" + words + "\n action 0 77").c_str(), character);
    }
    // The marker's 77 frames are stepped once in the frame that reads them, which leaves 76. The
    // timer is tested as well as the action because a word under test may itself start action 0.
    static int passed_over() { return action() == 0x0000 && fighter(0)->computer_timer == 76; }
};

// The wait's operand is a height above the floor. With the floor at 30, y 80 is exactly 50 up and
// passes while the opponent falls, y 81 is 51 up and waits. A vertical speed of 0 does not count
// as falling, so that case waits too.
TEST_F(CpuActions, WaitingForAFallingOpponentPassesAtTheHeightAndWaitsWhileItRises) {
    struct Case {
        int16_t y;
        Fixed16 speed_y;
        int waits;
    } cases[] = {{80, -0x10000, 0}, {80, 0x10000, 1}, {81, -0x10000, 1}, {80, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y * 100 + (c.speed_y > 0));
        Fighter* f = first("action 4 50");
        FighterView* o = fighter(1);
        o->airborne = 1;
        o->floor_y = 30;
        o->y = c.y;
        o->speed_y = c.speed_y;
        cpu_step(f);
        // Both results are checked: either action 4 is running or the marker has been reached. A
        // word that did neither would fail one of the two lines.
        EXPECT_EQ(action() == 0x0004, c.waits == 1);
        EXPECT_EQ(passed_over(), c.waits == 0);
    }
}

// Most words that do not start an action let the reading go on in the same frame. Action 18 takes
// its frame although it has no length: after the first step no action runs (-1), and the marker is
// reached by the second step. It also clears the connected flag, which is set beforehand to make
// that visible.
TEST_F(CpuActions, ANoFrameWaitEndsAtOnceAndTheNextWordIsReadNextFrame) {
    Fighter* f = first("action 18");
    fighter(0)->connected = 1;
    cpu_step(f);
    EXPECT_EQ(action(), -1);
    EXPECT_EQ(fighter(0)->connected, 0);
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 76);
}

TEST_F(CpuActions, TheAttackGridChoosesByPlace) {
    // The notes beside the cases fit d = distance + 16 and an index of d / 32 rounded down:
    // distance 100 gives 116 and index 3. Distance 240 gives 256, the last one accepted, and 241
    // gives 257 and no attack.
    struct Case {
        uint16_t distance;
        int16_t dy;
        int chooses;
        uint8_t posture, kick, strength;
    } cases[] = {
        {240, 0, 1, 0, 0, 0},   // d 256, index 8: row 12
        {241, 0, 0, 0, 0, 0},   // past 256
        {0, 0, 1, 1, 1, 0},     // d 16, index 0: row 21
        {20, 20, 1, 0, 0, 1},   // d 36, index 1 + 4: row 1
        {0, 128, 0, 0, 0, 0},   // too high
        {100, -16, 1, 1, 0, 0}, // d 116, index 3 + 4: row 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance * 1000 + c.dy);
        Fighter* f = first("action 17");
        fighter(0)->distance = c.distance;
        // With the opponent at height 0, the computer's own y is the whole height difference,
        // negative values included.
        fighter(0)->y = c.dy;
        fighter(1)->y = 0;
        cpu_step(f);
        if (!c.chooses) {
            EXPECT_TRUE(passed_over());
            continue;
        }
        const FighterView* v = fighter(0);
        EXPECT_EQ(action(), 0x0300);
        // The four state levels are compared in one go. The third, 5, is the level that ground
        // attacks run in.
        EXPECT_EQ(memcmp(v->state, "\x01\x00\x05\x00", 4), 0);
        EXPECT_EQ(v->attack_posture, c.posture);
        EXPECT_EQ(v->attack_is_kick, c.kick);
        EXPECT_EQ(v->attack_strength, c.strength);
        EXPECT_EQ(v->attacking, 1);
        EXPECT_EQ(v->faces_right, v->opponent_on_right);
    }
}

// The same level wait is read from the base script and from the play script, and then the opponent
// attacks. The odds mask has all its bits set, so no draw can refuse the answer: if the play mode
// stays where it is, the wait itself held the answer off.
TEST_F(CpuActions, TheLevelWaitCannotBeInterruptedInThePlayModeButCanInTheBase) {
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode);
        Fighter* f = computer(R"(
            base 0
              action 8
            play 0
              option 0
                action 8
            answer 0
              option 0
                plan 0
                set 3
                action 0 40
            odds all 0xFFFFFFFF
        )");
        fighter(0)->level = 0; // waits 32 to 40 frames
        if (mode) {
            // The mode must change before the first step, so that the first word is read from the
            // play script and not from the base script.
            fighter(0)->computer_mode = 1;
        }
        cpu_step(f);
        // The same word leaves a different action in each mode: in the base script it runs as the
        // plain wait 0, in the play script it stays kind 8. The second step then treats the two
        // differently.
        EXPECT_EQ(action(), mode ? 0x0008 : 0x0000);
        FighterView* o = fighter(1);
        o->attacking = 1;
        uint8_t* move = const_cast<uint8_t*>(cpu_block_of(record(1)).start) + 0x800;
        // Zeroing the move record gives it answer class 0, which selects the listing's only answer
        // script.
        memset(move, 0, 4);
        o->move = move;
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_mode, mode ? 1 : 2);
        // The answer's wait of 40 has a known length, so 39 can be checked. The play mode is still
        // in its level wait, whose length was drawn.
        if (!mode) {
            EXPECT_EQ(fighter(0)->computer_timer, 39) << "the answer's wait";
        }
    }
}

TEST_F(CpuActions, WalksAndRunsStartOrPassByTheirConditions) {
    // The bounds are tested at their edges against the distance of 100. Walk 0 passes at 100 and
    // starts for 99, while walk 1 starts at 100 itself. Walk 9 needs dash type 1 and walk 10 dash
    // type 2, yet both start the same action, 0x0108. Walks 11 and 12 pass with the lower dash
    // types given here and start with 0xFF.
    struct Case {
        const char* word;
        uint8_t dash_type;
        int starts;
        int group_kind;
        int16_t timer; // the timer afterwards (-1 not checked)
    } cases[] = {
        {"walk 2 102", 0, 0, 0, -1},      // within 2 of the distance 100
        {"walk 2 103", 0, 1, 0x0102, -1}, // 3 away: walks back
        {"walk 7 101 9", 0, 0, 0, -1},
        {"walk 0 99", 0, 1, 0x0100, -1},
        {"walk 0 100", 0, 0, 0, -1},
        {"walk 1 100", 0, 1, 0x0101, -1},
        {"walk 11 30", 0, 0, 0, -1},
        {"walk 11 30", 1, 0, 0, -1},
        {"walk 11 30", 0xFF, 1, 0x0109, 29},
        {"walk 12 50", 0, 0, 0, -1},
        {"walk 12 50", 0xFF, 1, 0x010A, -1},
        {"walk 9", 1, 1, 0x0108, -1},
        {"walk 9", 2, 0, 0, -1},
        {"walk 10", 2, 1, 0x0108, -1},
        {"walk 10", 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " dash " + std::to_string(c.dash_type));
        Fighter* f = first(c.word);
        fighter(0)->dash_type = c.dash_type;
        cpu_step(f);
        if (!c.starts) {
            EXPECT_TRUE(passed_over());
            continue;
        }
        EXPECT_EQ(action(), c.group_kind);
        if (c.timer >= 0) {
            EXPECT_EQ(fighter(0)->computer_timer, c.timer);
        }
    }
    // Walk kind 7 writes its timer even when it passes over.
    Fighter* f = computer("base 0\n walk 7 101 9\n action 1");
    // The crouch that follows leaves the timer alone, so the 9 written by the passed-over walk is
    // still there to be read. A marker wait would have overwritten it.
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 9);
    EXPECT_EQ(action(), 0x0001) << "the crouch after it";
    // A walk that starts walks with its direction (levels (1, 0, 2, 0)).
    f = first("walk 2 103");
    // The target of 103 is farther than the present 100, so the fighter has to back away, and
    // direction 1 is the backward one.
    cpu_step(f);
    EXPECT_EQ(fighter(0)->direction, 1);
    EXPECT_EQ(fighter(0)->computer_walk_direction, 1);
    EXPECT_EQ(fighter(0)->state[2], 2);
}

// Each case puts the word in a groove or at a meter where it is refused, so the reading must reach
// the marker. The charge refused in groove 2 is then accepted in groove 3, which shows that the
// groove decides it.
TEST_F(CpuActions, GrooveMovesPassOutsideTheirGroove) {
    struct Case {
        const char* word;
        int8_t groove;
        int16_t meter;
        int starts;
    } cases[] = {
        {"super 1 0", 2, 100, 0},
        {"super 1 0", 1, 50, 0},
        {"attack 2 20", 2, 0, 0},
        {"attack 3 0", 3, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " groove " + std::to_string(c.groove));
        Fighter* f = first(c.word);
        fighter(0)->groove = c.groove;
        fighter(0)->meter = c.meter;
        cpu_step(f);
        EXPECT_EQ(passed_over(), !c.starts);
    }
    // The manual charge in its groove: its length from the operand.
    Fighter* f = first("attack 2 20");
    fighter(0)->groove = 3;
    fighter(0)->max_mode = 0;
    cpu_step(f);
    EXPECT_EQ(action(), 0x0302);
    // The operand of 20 becomes the timer and the starting frame already counts, hence 19.
    EXPECT_EQ(fighter(0)->computer_timer, 19) << "its first frame held";
    EXPECT_EQ(fighter_held(f) & 0x440, 0x440) << "heavy punch and heavy kick";
}

TEST_F(CpuActions, AJumpsAirAttackOfTimingTwoWithNoFramesStartsAtTheFirstAirStep) {
    // Attack word 0x2000 (strength 1, a punch), air plan 0x0102 (forward, timing 2), 0 frames.
    Fighter* f = first("jump 0 0x2000 0x0102 0");
    // The random state is noted after the listing is assembled and before the step, so the count
    // covers the step's own draws and nothing from the set-up.
    const uint16_t kept = random_pair();
    cpu_step(f);
    EXPECT_EQ(draws_since(kept), 1) << "the super jump's chance";
    FighterView* v = fighter(0);
    EXPECT_EQ(action(), 0x0200);
    EXPECT_EQ(v->state[2], 3);
    // Both values are accepted because the drawn chance settles which kind of jump it is.
    EXPECT_TRUE(v->state[3] == 7 || v->state[3] == 10);
    EXPECT_EQ(v->computer_walk_direction, 1) << "the plan's direction";
    EXPECT_EQ(v->computer_air_kind, 2);
    EXPECT_EQ(v->computer_timer, 0);
    EXPECT_EQ(v->attack_strength, 1);
    // The levels and the airborne flag are written by hand to put the fighter in its jump at once.
    // The air step can then be called directly without running the frames of the take-off.
    fighter_set_levels(f, 1, 0, 3, 2);
    v->airborne = 1;
    EXPECT_EQ(cpu_air_attack_step(f), 1) << "the jump attack at once";
    // Timing 0: not before the distance.
    f = first("jump 1 0x2000 0x0100 40");
    cpu_step(f);
    // The distance limit includes its end: at 41 the attack for a limit of 40 still waits, at 40
    // it starts.
    fighter(0)->distance = 41;
    EXPECT_EQ(cpu_air_attack_step(f), 0);
    fighter(0)->distance = 40;
    EXPECT_EQ(cpu_air_attack_step(f), 1);
    // Kind 2 passes its operands and clears the plan's timing.
    f = first("jump 2 1 0x01FF 3");
    // The value set beforehand shows which part is cleared. 0x1234 becomes 0x1200, so the high
    // byte survives, and the operand 0x01FF has not been stored.
    fighter(0)->computer_air_plan = 0x1234;
    cpu_step(f);
    EXPECT_TRUE(passed_over());
    EXPECT_EQ(fighter(0)->computer_air_plan, 0x1200);
}

// With both throws taken away the word still has to do something, so it falls back to a ground
// attack, action 0x0300. The operand 0x0102 stays in computer_script_value. Its high byte, 1,
// agrees with the kick and the throw kind found afterwards, its low byte, 2, with the posture.
TEST_F(CpuActions, AFailedThrowMakesAMediumGroundAttackOfItsButtonKind) {
    Fighter* f = first("throw 0x0102");
    fighter(0)->throw_punch = fighter(0)->throw_kick = 0; // no throw of either kind
    cpu_step(f);
    const FighterView* v = fighter(0);
    EXPECT_EQ(action(), 0x0300);
    EXPECT_EQ(memcmp(v->state, "\x01\x00\x05\x00", 4), 0);
    EXPECT_EQ(v->attack_is_kick, 1);
    EXPECT_EQ(v->attack_posture, 2);
    EXPECT_EQ(v->attack_strength, 1);
    EXPECT_EQ(v->held_for_moves, 8);
    EXPECT_EQ(v->throw_kind, 1);
    EXPECT_EQ(v->computer_script_value, 0x0102);
}

TEST_F(CpuActions, SettingsChangeTheDecisionsOnlyAboveTheirLevel) {
    // Word 0 adds decision bits and word 1 removes them, both only when the fighter's level is
    // strictly greater than the first operand. At level 6, 0x103 added to 8 gives 8 | 3 = 11, so
    // just the low byte counts. Removing 3 from 15 leaves 12. Equal levels, 31 against 31 or 6
    // against 6, change nothing.
    struct Case {
        const char* word;
        uint8_t level, before, after;
    } cases[] = {
        {"set 0 31 0x0F", 31, 0, 0}, {"set 0 30 0x0F", 31, 0, 15}, {"set 0 5 0x103", 6, 8, 11},
        {"set 1 5 0x3", 6, 15, 12},  {"set 1 6 0x3", 6, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Fighter* f = first(c.word);
        fighter(0)->level = c.level;
        fighter(0)->computer_decisions = c.before;
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_decisions, c.after);
        EXPECT_TRUE(passed_over()) << "a setting reads on";
    }
    Fighter* f = first("set 3");
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_answers_off, 1);
}

// Every word's random draws, as the routines give them (the frame's own step included).
TEST_F(CpuActions, EveryWordDrawsAsItsRoutineSays) {
    // The counts matter because the draws share one random state: a word that drew once more or
    // less would shift each later choice. Kinds of the same word can differ, as jump 0 draws once
    // and jump 3 does not.
    struct Case {
        const char* words;
        int draws;
    } cases[] = {
        {"action 0 5", 0},
        {"action 8", 1},
        {"action 11", 1},
        {"action 12", 0},
        {"action 14 50 9", 0},
        {"action 17", 0},
        {"walk 3 9", 0},
        {"jump 0 0 0x0100 20", 1},
        {"jump 3 0 0x0100 20", 0},
        {"attack 0 0x2000", 0},
        {"attack 1 0x2000", 0},
        {"guard", 0},
        {"throw 0", 0},
        {"if 2\n end", 1},
        {"if 27\n end", 1},
        {"test 41 10\n test_end", 1},
        {"test 43\n test_end", 1},
        {"set 0 0 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // The listing has a play script too, so a word that leaves the base script has somewhere
        // to go. Its wait of 66 cannot be mistaken for the base marker of 77.
        Fighter* f = computer(
            (std::string("base 0\n") + c.words + "\n action 0 77\n play 0\n option 0\n action 0 66").c_str());
        fighter(0)->level = 0;
        const uint16_t kept = random_pair();
        cpu_step(f);
        EXPECT_EQ(draws_since(kept), c.draws);
    }
    // The chances of the script switches: command 2 and a play call by chance, each with a first
    // draw that goes to the play script (a second draw: the pick) or stays.
    struct Switch {
        const char* word;
        uint8_t level;
        // The range includes low and leaves out high. A range of 0 to 32 accepts whatever is
        // drawn, since the draw is masked to 0 to 31.
        int low, high; // the first draw's range
        int draws;
        uint8_t mode;
    } switches[] = {
        {"command 2", 0, 4, 32, 2, 1},    // level 0 returns below 4: the play script, picked
        {"call_play 1", 0, 2, 32, 1, 0},  // level 0 calls below 2: the call passes
        {"call_play 1", 31, 0, 32, 2, 1}, // level 31 always calls
    };
    for (const Switch& c : switches) {
        SCOPED_TRACE(std::string(c.word) + " at level " + std::to_string(c.level));
        Fighter* f = computer(
            (std::string("base 0\n") + c.word + "\n action 0 77\n play 0\n option 0\n action 0 66").c_str());
        fighter(0)->level = c.level;
        uint16_t seed = 0x1234;
        // Seeds are tried until the first draw falls in the wanted range. The trial uses that draw
        // up, so the seed is set again afterwards and the step meets the same value first.
        for (;; ++seed) {
            set_random(seed);
            const int r = matchobj_random() & 31;
            if (r >= c.low && r < c.high) break;
        }
        set_random(seed);
        cpu_step(f);
        EXPECT_EQ(draws_since(seed), c.draws);
        EXPECT_EQ(fighter(0)->computer_mode, c.mode);
        // The timer tells which script was read: the play script's 66 is now 65, the base marker's
        // 77 is now 76.
        EXPECT_EQ(fighter(0)->computer_timer, c.mode ? 65 : 76);
    }
}

} // namespace

namespace {

// Stands in for a character's cpu_move_ready in the air special's test, where the usual routine
// refuses the move.
int always_ready(Fighter*) {
    return 1;
}

// The steps of the movement and attack actions, one frame each from a set situation.
TEST_F(CpuActions, TheMovementAndAttackStepsEndAsTheirRulesSay) {
    // A case names a running action by group and kind, as the high and low bytes of action() do.
    // Its set function, which may be null, changes the prepared situation just before the step.
    struct Case {
        const char* name;
        uint8_t group, kind;
        void (*set)(FighterView* own, FighterView* opp);
        int ends;
        int16_t timer; // afterwards, -1 not checked
    } cases[] = {
        {"walk 0 at its distance", 1, 0, [](FighterView* o, FighterView*) { o->computer_script_value = 100; },
         1, -1},
        {"walk 0 short of it", 1, 0, [](FighterView* o, FighterView*) { o->computer_script_value = 99; }, 0,
         -1},
        {"walk 0 into the wall", 1, 0,
         [](FighterView* o, FighterView*) {
             // The target of 10 is still far off at distance 100, so the wall alone can end this
             // walk. It is the wall ahead: the fighter faces right, walks forward and touches side
             // 2.
             o->computer_script_value = 10;
             o->faces_right = 1;
             o->direction = 0;
             o->at_wall = 2;
         },
         1, -1},
        {"walk 2 near its target", 1, 2, [](FighterView* o, FighterView*) { o->computer_script_value = 102; },
         1, -1},
        {"walk 3 counting", 1, 3, [](FighterView* o, FighterView*) { o->computer_timer = 5; }, 0, 4},
        {"walk 3 at its end", 1, 3, [](FighterView* o, FighterView*) { o->computer_timer = 1; }, 1, 0},
        {"walk 3 back into the wall", 1, 3,
         [](FighterView* o, FighterView*) {
             // Five frames are left, so the wall behind is what ends the walk. The timer is still
             // counted down to 4 in that frame.
             o->computer_timer = 5;
             o->faces_right = 1;
             o->direction = 1;
             o->at_wall = 1;
         },
         1, 4},
        {"run 11 with time left", 1, 9, [](FighterView* o, FighterView*) { o->computer_timer = 5; }, 0, 4},
        {"run 11 out of time", 1, 9, [](FighterView* o, FighterView*) { o->computer_timer = 0; }, 1, 0},
        {"run 12 at the wall", 1, 10,
         [](FighterView* o, FighterView*) {
             o->direction = 1;
             o->at_wall = 1;
         },
         1, -1},
        {"an attack still running", 3, 0, nullptr, 0, -1},
        {"the follow-up before the touch", 3, 1, nullptr, 0, -1},
        {"the follow-up after it, a ground attack next", 3, 1,
         [](FighterView* o, FighterView*) {
             o->connected = 1;
             o->attack_window_a = 1;
         },
         1, -1},
        {"a guard still up", 6, 0, nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter* f = computer("base 0\n action 0 5\n @next\n attack 0 0\n action 0 9");
        cpu_step(f);
        FighterView* v = fighter(0);
        // The place to read on from is set to the attack word, because the follow-up looks at what
        // comes next and ends here with a ground attack waiting.
        v->computer_script_resumed = at("next");
        // The third state level has to suit the group: 5 for attacks, 6 for the guard and 2 for
        // movement. Together with the three choice bytes below it replaces the wait that the first
        // step started.
        fighter_set_levels(f, 1, 0, c.group == 3 ? 5 : c.group == 6 ? 6 : 2, 0);
        v->computer_choice[0] = 1;
        v->computer_choice[1] = c.group;
        v->computer_choice[2] = c.kind;
        // A value other than 0 is put in first, so that the runs' release of their buttons can be
        // seen.
        v->held_for_moves = 4;
        if (c.set) c.set(v, fighter(1));
        // Calls the action's step by itself and not through cpu_step, after the case's own changes
        // have been made.
        cpu_plan_step(f);
        EXPECT_EQ(action() == -1, c.ends == 1);
        if (c.timer >= 0) {
            EXPECT_EQ(v->computer_timer, c.timer);
        }
        if (c.group == 1 && (c.kind == 9 || c.kind == 10) && c.ends) {
            EXPECT_EQ(v->held_for_moves, 0) << "the run lets its buttons go";
        }
    }
}

TEST_F(CpuActions, AnAirSpecialWaitsForTheMoveToBeReady) {
    Fighter* f = first("jump 0 0x0820 0x0102 0");
    cpu_step(f);
    FighterView* v = fighter(0);
    EXPECT_EQ(v->move_number, 2) << "the attack word's move";
    // The word the air step reads as the attack word lies at computer_script_value's bytes, which
    // the air plan shares: a special is planned by a word with bit 11 and the timing together.
    EXPECT_EQ(v->computer_script_value, 0x0102);
    // Bit 11 (0x0800) marks a special and the low byte holds timing 2. Both are read from this one
    // value, so they must be written together.
    v->computer_script_value = 0x0802;
    fighter_set_levels(f, 1, 0, 3, 2);
    v->airborne = 1;
    EXPECT_EQ(cpu_air_attack_step(f), 0) << "the module's move is never ready";
    EXPECT_EQ(v->computer_timer, 0) << "the timer went below 0 and was set to 0";
    // A copy of the plain row with one routine replaced is installed for character 6, the one
    // first() uses by default. The same call then succeeds with nothing else changed, so readiness
    // was what held the move back.
    FighterDescriptor row = *kit_plain_row(6);
    row.cpu_move_ready = always_ready;
    use_descriptor_row(6, row);
    EXPECT_EQ(cpu_air_attack_step(f), 1);
    EXPECT_EQ(action(), 0x0400);
    EXPECT_EQ(memcmp(v->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v->attacking, 1);
    // The window of timing 3: within the greatest distance and the height half-range.
    v->computer_air_plan = 3;
    v->computer_air_distance = 0x6410; // 100, 16
    v->distance = 100;
    v->y = 30;
    fighter(1)->y = 0;
    // The low byte of 0x6410 is 16, so the height test allows |y + 16| up to 32. At y 30 the sum
    // is 46 and fails, at y 16 it is exactly 32 and passes. The high byte is the distance limit of
    // 100, which also includes its end.
    EXPECT_EQ(cpu_air_window(f), 0) << "|30 + 16| past 32";
    v->y = 16;
    EXPECT_EQ(cpu_air_window(f), 1);
    v->distance = 101;
    EXPECT_EQ(cpu_air_window(f), 0);
}

} // namespace
