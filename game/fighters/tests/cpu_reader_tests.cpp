// The computer script reader on assembled scripts: switches, blocks, tests, sub-scripts, every
// restart kind, unknown commands and the reading's bound; the script conditions as one table.
#include "game/fighters/tests/cpu_fixture.h"
#include "base/log.h"
#include <windows.h>
#include <stdio.h>
#include <string>

namespace {

// Steps side 0 through assembled listings one frame at a time and compares its timer, script
// places, depths and restart record with what the listing must give. Each listing goes in through
// computer(), which resets the records and the random state, so a test sets fields after that
// call, and at() finds labels of the latest listing alone. The frame that reads an action also
// runs its first step, so a wait of 40 shows as 39. The condition tests go round the stepping:
// they write an operand into the block and ask one condition directly. The tests that read the log
// share one ring and look only past a mark line of their own.
class CpuReader : public CpuTest {
  protected:
    // The port log opened in a temporary file, so that its ring keeps the lines.
    static void open_test_log(void) {
        // A log that is already open is kept, so whichever test comes first opens it and later
        // ones add to the same ring.
        if (log_file_path()[0]) return;
        char temp[MAX_PATH], path[MAX_PATH + 64];
        // The temporary directory comes back with its closing backslash, so the format below adds
        // none. The extra 64 characters of path leave room for the file name, and the process id
        // keeps test processes that run side by side in separate files.
        GetTempPathA(sizeof temp, temp);
        snprintf(path, sizeof path, "%scpu_tests_%lu.log", temp, GetCurrentProcessId());
        log_open(path);
    }
};

// The base script sets a plan of 1 before its command and the play script's option sets 2, so a
// plan of 2 after one step shows that both headers were read in the same frame. Reading stops
// behind the first wait: the saved play place is "next", and the wait of 99 is untouched.
TEST_F(CpuReader, ACommandZeroFirstSwitchesToThePlayScriptAndObeysItsFirstWordAtOnce) {
    Fighter* f = computer(R"(
        base 0
          plan 1
          command 0
        play 0
          picks 2
          option 2
            plan 2
            action 0 40
            @next
            action 0 99
    )");
    // Taken after computer(), which sets the random state itself, so the count below covers the
    // step alone.
    const uint16_t kept = random_pair();
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_mode, 1);
    EXPECT_EQ(fighter(0)->computer_plan, 2) << "the play script's header";
    EXPECT_EQ(fighter(0)->computer_play_picked, 2);
    EXPECT_EQ(action(), 0x0000) << "the wait of the play script's first word";
    EXPECT_EQ(fighter(0)->computer_timer, 39) << "and its first step in the same frame";
    EXPECT_EQ(fighter(0)->computer_scripts[1], at("next"));
    EXPECT_EQ(draws_since(kept), 1) << "the pick";
}

// With no projectile about, condition 8 fails and condition 9 holds, so "if 8" stands for an
// untaken branch and "if 9" for a taken one. Each body gives its waits different lengths, so the
// timer names the branch that was reached. In the second case the outer if opens depth 1, the
// inner one fails and is skipped to its own end, and the wait of 30 leaves 29 with the outer block
// still open.
TEST_F(CpuReader, BlocksSkipTheirUntakenPartsByDepth) {
    struct Case {
        const char* name;
        const char* body;
        int timer;     // the wait that the reading reached, after its first step
        uint8_t depth; // computer_block_depth afterwards
    } cases[] = {
        {"a failed if without else passes to just after its end", "if 8 50\n action 0 10\n end\n action 0 20",
         19, 0},
        {"a failed if inside a taken branch skips to the inner end only",
         "if 9 50\n if 8 50\n action 0 10\n end\n action 0 30\n end\n action 0 40", 29, 1},
        {"a failed if goes on in its else-if when that holds",
         "if 8 50\n action 0 10\n elif 9 50\n action 0 50\n end", 49, 1},
        {"a failed if goes on in its else",
         "if 8 50\n action 0 10\n elif 8 50\n action 0 50\n else\n action 0 60\n end", 59, 1},
        {"a taken branch skips the rest of its block at its end",
         "if 9 50\n action 0 70\n elif 9 50\n action 0 10\n else\n action 0 20\n end\n action 0 80", 69, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter* f = computer((std::string("base 0\n") + c.body).c_str());
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_timer, c.timer);
        EXPECT_EQ(fighter(0)->computer_block_depth, c.depth);
    }
    // The taken branch's end word: the next reading passes the else-if and the else and closes
    // the block, its depth back to 0.
    Fighter* f = computer(
        "base 0\n if 9 50\n action 0 1\n elif 9 50\n action 0 10\n else\n action 0 20\n end\n action 0 80");
    // The first step uses up the taken branch's one-frame wait. The second begins at the else-if
    // word, which must now count as the end of the branch although its condition would hold:
    // entering it would leave 9, and the else 19, instead of 79.
    cpu_step(f);
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 79);
    EXPECT_EQ(fighter(0)->computer_block_depth, 0);
}

// Tests keep a depth of their own, computer_condition_depth, apart from the blocks' one. It stays
// 1 after the first step because the branch's wait ends the reading before the else is met; the
// second step meets the else, skips past the end and closes it.
TEST_F(CpuReader, ATestThatHoldsRunsItsBranchAndItsElseSkipsToJustAfterTheEnd) {
    Fighter* f = computer(R"(
        base 0
          test 9 50
            action 0 1
          test_else
            action 0 20
          test_end
          @after
          action 0 30
          @then
          action 0 40
    )");
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_condition_depth, 1);
    EXPECT_EQ(action(), -1) << "the one-frame wait of the branch ended";
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 29) << "the word after the end";
    EXPECT_EQ(fighter(0)->computer_condition_depth, 0) << "the skip closed the test";
    EXPECT_EQ(fighter(0)->computer_scripts[0], at("then"));
    // A failed test goes on in its else part.
    f = computer("base 0\n test 8 50\n action 0 10\n test_else\n action 0 20\n test_end");
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 19);
    EXPECT_EQ(fighter(0)->computer_condition_depth, 1);
}

// Sub-scripts count from 0, so with four of them 3 is the last that can be called and 4 is the
// first number passed over. The return place is cleared before the second listing, so a value left
// by the first call cannot pass for a new one.
TEST_F(CpuReader, ASubScriptIsCalledAndReturnsButANumberEqualToTheCountIsPassedOver) {
    // Fighter 6 has four sub-scripts.
    Fighter* f = computer(R"(
        base 0
          sub_call 3
          @back
          action 0 30
        sub 3
          action 0 1
          sub_return
    )");
    // The call saves the place just behind itself, and the same step goes on into the sub-script
    // and uses up its one-frame wait. The next step therefore starts at the return word and
    // reaches the wait of 30 in one frame.
    cpu_step(f);
    EXPECT_EQ(battle()->script_returns[0], at("back"));
    EXPECT_EQ(fighter(0)->computer_script_value, 3);
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 29) << "back in the base script";
    f = computer("base 0\n sub_call 4\n action 0 30\n sub 3\n action 0 1");
    battle()->script_returns[0] = nullptr;
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 29) << "the call ignored";
    EXPECT_EQ(battle()->script_returns[0], nullptr);
    // A stop word ends the reading without a new action: the step of the one named (a wait of
    // nothing left) ends it, and the next reading begins after the stop.
    f = computer("base 0\n stop\n @after\n action 0 30");
    cpu_step(f);
    EXPECT_EQ(fighter(0)->computer_timer, 0);
    EXPECT_EQ(action(), -1);
    EXPECT_EQ(fighter(0)->computer_scripts[0], at("after"));
}

// Every restart kind from one malformed word: the base script waits first, so that the word
// after the wait is read in the second frame; the restart reads the base script again.
TEST_F(CpuReader, EveryRestartKindComesFromItsMalformedWord) {
    // The kind depends on where the word is met as well as on the word: 0x0013 gives 2 in plain
    // reading, 12 while a failed test is skipped, 25 while a failed if is skipped and 33 after a
    // taken branch's end. The note is a part of what was read: the high byte of 0x0D00 (13), the
    // low byte of 0x010D (13), the operand behind 0x0600 (44) or the whole of 0x0B01. It varies
    // with the context too: 0x0600 44 notes 44 in a failed if, but 0 after a taken branch.
    struct Case {
        const char* piece;
        uint8_t kind;
        int note; // -1: nothing noted
    } cases[] = {
        {"word 0x0D00", 1, 13},
        {"word 0x0013", 2, 19},
        {"word 0x010D", 3, 13},
        {"word 0x0204 0 0 0", 4, 4},
        {"jump 0 0 4 0", 5, -1},
        {"jump 3 0 4 0", 6, -1},
        {"word 0x0304 0", 7, 4},
        {"word 0x0502 0", 8, 2},
        {"word 0x0603", 9, 3},
        {"word 0x0600 44", 10, 44},
        {"test 8 0\n word 0x0D00", 11, 13},
        {"test 8 0\n word 0x0013", 12, 19},
        {"test 8 0\n word 0x010D", 13, 13},
        {"test 8 0\n word 0x0603", 14, 3},
        {"test 8 0\n word 0x0600 44", 15, 44},
        {"test 8 0\n word 0x0904", 16, 4},
        {"test 8 0\n word 0x0A05", 17, 5},
        {"test 8 0\n word 0x0A00 44", 18, 44},
        {"word 0x0702", 19, 2},
        {"word 0x0904", 20, 4},
        {"word 0x0A05", 21, 5},
        {"word 0x0A00 31", 22, 31},
        {"word 0x0B01 0", 23, 0x0B01},
        {"if 8 0\n word 0x0B00 0", 24, 11},
        {"if 8 0\n word 0x0013", 25, 19},
        {"if 8 0\n word 0x010D", 26, 13},
        {"if 8 0\n word 0x0600 44", 27, 44},
        {"if 8 0\n word 0x0603", 28, 3},
        {"if 8 0\n word 0x0904", 29, 4},
        {"if 8 0\n word 0x0A00 44", 30, 0},
        {"if 8 0\n word 0x0A00 9 0\n word 0x0A01 44", 31, 1},
        {"if 9 0\n branch_end\n word 0x0B00 0", 32, 11},
        {"if 9 0\n branch_end\n word 0x0013", 33, 19},
        {"if 9 0\n branch_end\n word 0x010D", 34, 13},
        {"if 9 0\n branch_end\n word 0x0600 44", 35, 0},
        {"if 9 0\n branch_end\n word 0x0603", 36, 3},
        {"if 9 0\n branch_end\n word 0x0904", 37, 4},
        {"if 9 0\n branch_end\n word 0x0A01 44", 38, 1},
        {"if 9 0\n branch_end\n word 0x0A05", 39, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        Fighter* f = computer((std::string("base 0\n action 0 1\n @again\n") + c.piece).c_str());
        cpu_step(f);
        // A value that no row expects, so that kinds 5 and 6, which note nothing, can be told from
        // a note of 0.
        battle()->script_restart_byte[0] = 0x7777;
        // This step meets the malformed word, restarts at the top of the base script and takes the
        // one-frame wait again. That wait ends the reading in front of the same word, so the word
        // is met once in the step and the saved place is "again".
        cpu_step(f);
        EXPECT_EQ(restart_kind(), c.kind);
        EXPECT_EQ(restart_byte(), c.note < 0 ? 0x7777 : c.note);
        EXPECT_EQ(fighter(0)->computer_scripts[0], at("again")) << "the base script read again";
        EXPECT_EQ(restart_kind(1), 0) << "the other side's note";
    }
}

TEST_F(CpuReader, ACommandPastTheTableOnlyLogs) {
    open_test_log();
    Fighter* f = computer("base 0\n action 0 5\n @unknown\n word 0xFF23\n action 0 30");
    cpu_step(f);
    FighterView* v = fighter(0);
    log_line("computer test: mark");
    // The word is put in by hand so that the command runs without the reader around it. Its low
    // byte is the command number, 0x23, which the log line gives as 35.
    v->computer_script_word = 0xFF23;
    const uint16_t kept = random_pair();
    EXPECT_EQ(cpu_run_command(f), 0) << "nothing read on";
    EXPECT_EQ(draws_since(kept), 0);
    EXPECT_EQ(v->computer_timer, 4);
    EXPECT_EQ(v->computer_mode, 0);
    EXPECT_EQ(action(), 0x0000) << "the wait untouched";
    char text[16384];
    log_ring_read(text, sizeof text);
    const std::string lines(text);
    // Searching from the mark keeps lines that earlier tests left in the ring from satisfying the
    // check.
    const size_t mark = lines.find("computer test: mark");
    ASSERT_NE(mark, std::string::npos);
    EXPECT_NE(lines.find("a computer script command past the known ones: 35 (none was ever met)", mark),
              std::string::npos);
    // The return to the base script meets it at the saved place: the script is loaded again and
    // the command does nothing more.
    v->computer_scripts[0] = at("unknown");
    // A plan of 1 sends an ended action back to the base script at its saved place, here the
    // unknown word. The timer staying at 4 shows that the wait of 30 behind that word was not
    // read.
    v->computer_plan = 1;
    cpu_action_end(f);
    EXPECT_EQ(action(), 0x0000);
    EXPECT_EQ(v->computer_timer, 4);
    EXPECT_EQ(restart_kind(), 0);
}

TEST_F(CpuReader, AScriptWithoutAnActionIsStoppedByTheWordBoundAndKeepsTheAction) {
    open_test_log();
    log_line("computer test: mark");
    // A sub-script that calls itself for ever, and a base script that restarts itself for ever.
    for (const char* listing : {"base 0\n sub_call 0\n sub 0\n sub_call 0", "base 0\n word 0x0D00"}) {
        SCOPED_TRACE(listing);
        Fighter* f = computer(listing);
        // A zero first byte means that no action runs, which makes the step read the script. The
        // kind 6 beside it and the timer of 50 are what must survive: the two steps count 50 down
        // to 49 and 48.
        fighter(0)->computer_choice[0] = 0;
        fighter(0)->computer_choice[1] = 0;
        fighter(0)->computer_choice[2] = 6;
        fighter(0)->computer_timer = 50;
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_choice[2], 6) << "the action's step still runs";
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_timer, 48) << "and runs again in the next frame";
    }
    char text[16384];
    log_ring_read(text, sizeof text);
    const std::string lines(text);
    const size_t mark = lines.find("computer test: mark");
    ASSERT_NE(mark, std::string::npos);
    const std::string line = "computer: side 0 read 4096 script words without an action; its action is kept";
    // One line has to serve both listings, since the second search starts just behind the first
    // hit and must find nothing.
    const size_t first = lines.find(line, mark);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(lines.find(line, first + 1), std::string::npos) << "once for the side";
    // A place outside the block reads as a malformed word: a restart, never a read outside.
    Fighter* f = computer("base 0\n action 0 1\n action 0 30");
    // Ends the one-frame wait so that the next step really reads from the place set below. Going
    // on normally would have left 29 on the timer; the restart takes the one-frame wait again and
    // leaves 0.
    cpu_step(f);
    fighter(0)->computer_scripts[0] = gmem_base() + 16;
    cpu_step(f);
    EXPECT_EQ(restart_kind(), 1);
    EXPECT_EQ(restart_byte(), 0xFE);
    EXPECT_EQ(fighter(0)->computer_timer, 0) << "the base script read again from its start";
}

// ---- The conditions.

class CpuConditions : public CpuTest {
  protected:
    // The words at "operand" are a writable spot inside side 0's own block. The operand has to lie
    // there, because a place outside the block reads as a malformed word.
    void SetUp() override {
        CpuTest::SetUp();
        computer("base 0\n action 0 1\n sub 0\n @operand\n word 0 0");
    }
    // Condition c of the block (block 1) or the test table with operand v at the reading place:
    // its result, the bytes it read and the random draws it made.
    int run(int block, int c, uint16_t v, int* read, int* draws) {
        uint8_t* place = at("operand");
        memcpy(place, &v, 2);
        // Must follow the write of the operand and come right before the condition: script_place
        // counts from here, so afterwards it is the number of bytes the condition took, 0 when it
        // read nothing.
        cpu_move_reading_to(place);
        const uint16_t kept = random_pair();
        const int holds =
            block ? cpu_block_condition_holds(record(0), c) : cpu_test_condition_holds(record(0), c);
        *read = battle()->script_place;
        *draws = draws_since(kept);
        return holds;
    }
};

TEST_F(CpuConditions, EveryConditionReadsItsOperandAndDrawsAsTheTablesSay) {
    for (int block = 0; block < 2; ++block) {
        // Block conditions run from 0 to 30 and test conditions from 0 to 43; both are held to the
        // same table of operand sizes.
        for (int c = 0; c < (block ? 31 : 44); ++c) {
            SCOPED_TRACE((block ? "block " : "test ") + std::to_string(c));
            int read, draws;
            run(block, c, 0, &read, &draws);
            EXPECT_EQ(read, cpu_condition_operands[c]);
            // Conditions 2 and 27 draw in both tables, 41 and 43 in the test table, which alone
            // reaches so far.
            const int draws_one = c == 2 || c == 27 || (!block && (c == 41 || c == 43));
            EXPECT_EQ(draws, draws_one ? 1 : 0);
        }
    }
}

TEST_F(CpuConditions, TheConditionsHoldAsTheirRowsSay) {
    // A row without a setter runs on the fixture's state: distance 100, no projectile, an opponent
    // of number 12. Several rows pair the two tables on one operand. 0x8000 is -32768 when signed,
    // so a health of 100 is not below it, but 32768 when unsigned, so it is. 0x10C has the low
    // byte 12, which matches the opponent, while the whole word, 268, does not.
    struct Case {
        const char* name;
        int block, c;
        uint16_t v;
        void (*set)(FighterView* own, FighterView* opp);
        int holds;
        int air_plan; // computer_air_plan afterwards; -1 not checked
    } cases[] = {
        {"block 9, no projectile", 1, 9, 50, nullptr, 1, 50},
        {"block 8, no projectile", 1, 8, 50, nullptr, 0, 50},
        {"test 8, no projectile", 0, 8, 50, nullptr, 0, 50},
        {"test 9, no projectile", 0, 9, 50, nullptr, 1, 50},
        {"condition 3 with 0x30 and a full gauge", 1, 3, 0x30,
         [](FighterView* o, FighterView*) { o->meter = 192; }, 1, -1},
        {"condition 3 with 0x40 never asks", 1, 3, 0x40, [](FighterView* o, FighterView*) { o->meter = 192; },
         0, -1},
        {"test 15 keeps the whole operand", 0, 15, 0x105, [](FighterView* o, FighterView*) { o->level = 5; },
         1, 0x105},
        {"block 15 keeps its low bits", 1, 15, 0x105, [](FighterView* o, FighterView*) { o->level = 6; }, 0,
         5},
        {"block 16 at the level", 1, 16, 6, [](FighterView* o, FighterView*) { o->level = 6; }, 1, 6},
        {"block 18 with 0x8000 compares with -32768", 1, 18, 0x8000,
         [](FighterView*, FighterView* p) { p->health = 0; }, 0, -1},
        {"block 18 below", 1, 18, 100, [](FighterView*, FighterView* p) { p->health = 99; }, 1, -1},
        {"test 26 compares unsigned", 0, 26, 0x8000, [](FighterView* o, FighterView*) { o->health = 100; }, 1,
         -1},
        {"block 26 compares signed", 1, 26, 0x8000, [](FighterView* o, FighterView*) { o->health = 100; }, 0,
         -1},
        {"block 0 at the distance", 1, 0, 100, nullptr, 1, 100},
        {"block 1 past the distance", 1, 1, 101, nullptr, 0, 101},
        {"block 11 looks at its own direction", 1, 11, 0,
         [](FighterView* o, FighterView* p) {
             p->airborne = 1;
             p->direction = 0;
             o->direction = 1;
         },
         1, -1},
        {"test 11 at the opponent's", 0, 11, 0,
         [](FighterView* o, FighterView* p) {
             // The same state as in the block row before it, so the opposite result can come only
             // from whose direction the table looks at.
             p->airborne = 1;
             p->direction = 0;
             o->direction = 1;
         },
         0, -1},
        {"test 6 with the opponent's airborne 0xFF", 0, 6, 0,
         [](FighterView*, FighterView* p) { p->airborne = 0xFF; }, 1, -1},
        {"block 6 with it", 1, 6, 0, [](FighterView*, FighterView* p) { p->airborne = 0xFF; }, 0, -1},
        {"test 28 takes the low byte", 0, 28, 0x10C, nullptr, 1, -1},
        {"block 28 the whole word", 1, 28, 0x10C, nullptr, 0, -1},
        {"test 40 on the groove picked", 0, 40, 0x303,
         [](FighterView* o, FighterView*) { o->groove_picked = 3; }, 1, -1},
        {"test 42 in max mode", 0, 42, 0, [](FighterView* o, FighterView*) { o->max_mode = 1; }, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, which undoes what the row before it set on either fighter.
        computer("base 0\n action 0 1\n sub 0\n @operand\n word 0 0");
        fighter(0)->computer_air_plan = 0x7777;
        // Differs from the 3 that the test 40 row puts in groove_picked, so that row fails if the
        // condition reads the wrong one of the two.
        fighter(0)->groove = 2;
        if (c.set) c.set(fighter(0), fighter(1));
        int read, draws;
        EXPECT_EQ(run(c.block, c.c, c.v, &read, &draws), c.holds);
        // The operand is stored whether or not the condition holds: block 8 with 50 fails and
        // still leaves 50 here.
        if (c.air_plan >= 0) {
            EXPECT_EQ(fighter(0)->computer_air_plan, c.air_plan);
        }
    }
    // The ones that always fail, with nothing read.
    for (int c : {24, 25, 31, 32, 33, 34, 35, 36, 39}) {
        SCOPED_TRACE(c);
        int read, draws;
        EXPECT_EQ(run(0, c, 0xFFFF, &read, &draws), 0);
        EXPECT_EQ(read, 0);
        // The block table ends at 30, so of these numbers only 24 and 25 may be asked of it.
        if (c < 31) {
            EXPECT_EQ(run(1, c, 0xFFFF, &read, &draws), 0);
        }
    }
}

} // namespace

namespace {

// The picks come in runs of equal numbers, so the option follows from the group and not from the
// exact draw. Each option waits a different time, and the timer one below it names the option:
// group 0x20 reaches option 2, whose 21 shows as 20. Group 0x60 still ends in option 3, as 0x40
// does. Fighter 22 has a single pick in its own table and gets 40 for both groups.
TEST_F(CpuReader, PlayScriptsArePickedByThePlayGroupAndFighter22TakesItsOwnTable) {
    const char* listing = R"(
        base 0
          command 0
        play 0
          picks 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3
          option 1
            action 0 11
          option 2
            action 0 21
          option 3
            action 0 31
        play22 0
          picks 0
          option 0
            action 0 41
    )";
    struct Case {
        int character;
        uint8_t group;
        int16_t timer;
    } cases[] = {{6, 0, 10}, {6, 0x20, 20}, {6, 0x40, 30}, {6, 0x60, 30}, {22, 0, 40}, {22, 0x40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character * 1000 + c.group);
        Fighter* f = computer(listing, c.character);
        // Set after computer(), whose reset of the records would otherwise wipe it, and before the
        // step that makes the pick.
        fighter(0)->computer_play_group = c.group;
        cpu_step(f);
        EXPECT_EQ(fighter(0)->computer_mode, 1);
        EXPECT_EQ(fighter(0)->computer_timer, c.timer);
    }
}

} // namespace
