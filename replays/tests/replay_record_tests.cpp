// Local match recording through the frame loop's passes, the scripted game in versus.
#include "replays/tests/replay_loop_fixture.h"

#include <stdlib.h>

#include "replays/statename.h"
#include "sound/snd_glue.h"

namespace {

// The frames of a body's runs, and the runs.
uint32_t frames_of(const std::vector<std::string>& pads) {
    uint32_t total = 0;
    for (const std::string& line : pads)
        total += uint32_t(strtoul(line.c_str(), nullptr, 10));
    return total;
}

TEST_F(ReplayLoop, AMatchOfUnchangingButtonsIsOneRunWithItsRoundsAndChecks) {
    int ran = 0;
    const std::string path = record_match(11, 0, 4000, &ran);
    ASSERT_FALSE(path.empty()) << log();
    ReplayHead head;
    const std::string body = body_of(path, &head);
    const std::vector<std::string> pads = section(body, "[pads]");
    ASSERT_EQ(pads.size(), 1u) << body.substr(0, 400);
    EXPECT_EQ(pads[0], std::to_string(head.frames) + " 0 0");
    EXPECT_EQ(head.decided, 1);
    EXPECT_GE(head.rounds, 2);
    EXPECT_EQ(head.winner, head.round[head.rounds - 1].result == 1 ? 0 : 1);
    EXPECT_EQ(head.online, 0);
    EXPECT_EQ(head.checks, int(REPLAY_CHECKS_FORM));
    EXPECT_EQ(head.stage, 11 % 11);
    EXPECT_EQ(replay_same_rules(&head), 1);
    const std::vector<std::string> checks = section(body, "[checks]");
    ASSERT_EQ(int(checks.size()), head.rounds);
    for (const std::string& check : checks)
        EXPECT_EQ(check.size(), check.find(' ') + 3 + 16) << check;
    EXPECT_NE(checks[0].find(" r "), std::string::npos);
    const std::string lines = log();
    EXPECT_EQ(test_count(lines, "replays: a round's check: the state copied in "), head.rounds);
    EXPECT_EQ(test_count(lines, " ms (141571 bytes)"), head.rounds);
    EXPECT_EQ(test_count(lines, "replays: a local match recorded from its entry: stage 0; side 1 team "), 1);
    EXPECT_EQ(test_count(lines, "replays: the match decided at its frame "), 1);
    EXPECT_EQ(test_count(lines, "checks' numbers worked out after the match in "), 1);
    EXPECT_EQ(test_count(lines, name_of(path) +
                                    " written (a local versus match): " + std::to_string(head.frames) +
                                    " frames, " + std::to_string(head.rounds) + " rounds, won by side "),
              1);
    EXPECT_EQ(section(body, "[changes]").size(), 0u);
    EXPECT_EQ(body.find("[first]"), std::string::npos);
    // Begun from a set-up record of no matches before: the match is counted at its end, so the
    // set-up kept holds the count its playback begins from.
    EXPECT_NE(body.find("\nrun.versus_matches=0\n"), std::string::npos);
}

TEST_F(ReplayLoop, PadsStopAtTheDecisionAndRunsChangeWithTheButtons) {
    int ran = 0;
    const std::string path = record_match(12, 1, 4000, &ran);
    ASSERT_FALSE(path.empty());
    ReplayHead head;
    const std::string body = body_of(path, &head);
    const std::vector<std::string> pads = section(body, "[pads]");
    EXPECT_EQ(frames_of(pads), head.frames);
    EXPECT_GT(pads.size(), head.frames / 3);   // words that change every frame
    EXPECT_LT(head.frames + 5, uint32_t(ran)); // the end screens came after the decision
    for (const std::string& line : pads) {
        unsigned n, a, b;
        ASSERT_EQ(sscanf(line.c_str(), "%u %X %X", &n, &a, &b), 3) << line;
        EXPECT_GT(n, 0u);
    }
}

TEST_F(ReplayLoop, AMatchLeftBeforeItsFirstRoundWritesNothing) {
    scripted_plan.leave_after_frames = 40;
    EXPECT_EQ(record_match(13, 4, 600), "");
    EXPECT_EQ(test_count(log(), "replays: round 1 decided"), 0); // left while it was fought
    EXPECT_EQ(test_count(log(), "replays: the match was left before its end: not kept"), 1);
    EXPECT_EQ(replay_recording(), 0);
}

// The scripted fighters fight with the pads the game made from the words: an attack held is one
// press, however long it is held, and each new press at most one hit.
TEST_F(ReplayLoop, AnAttackHeldIsOnePressAndEachPressAtMostOneHit) {
    to_title();
    scripted_enter(16);
    const auto hits = [](int side) {
        return int(view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->combo_hits);
    };
    for (int pass = 0; pass < 600 && game_state()->play_frames < 60; ++pass)
        pass_with(0x400, 0x400 | 0x4); // held from the title on, through the round's start
    ASSERT_EQ(game_state()->play_frames, 60u);
    EXPECT_EQ(hits(0), 0);
    EXPECT_EQ(hits(1), 0);
    for (int press = 0; press < 6; ++press) {
        pass_with(0, 0);
        pass_with(0x400, 0x4);
    }
    EXPECT_EQ(game_state()->play_frames, 72u);
    EXPECT_LE(hits(0), 6);
    EXPECT_LE(hits(1), 6);
    EXPECT_GT(hits(0) + hits(1), 0);
}

TEST_F(ReplayLoop, ATwentyFifthRoundMakesNoRoundAndNoCheck) {
    scripted_plan.rounds_to_win = 0; // no side ever loses its last member
    scripted_plan.round_frames = 12;
    scripted_plan.leave_after_rounds = 26;
    const std::string path = record_match(14, 0, 30000);
    ASSERT_FALSE(path.empty());
    ReplayHead head;
    const std::string body = body_of(path, &head);
    EXPECT_EQ(head.rounds, 24);
    EXPECT_EQ(head.decided, 0);
    EXPECT_EQ(section(body, "[checks]").size(), 24u) << body.substr(body.find("[changes]"));
    EXPECT_EQ(test_count(log(), "replays: round 24 decided at the match's frame "), 1);
    EXPECT_EQ(test_count(log(), "replays: round 25 decided"), 0);
    EXPECT_EQ(head.winner, head.round[23].result == 1 ? 0 : head.round[23].result == 2 ? 1 : -1);
}

// The port's menu over the match asks for the game's reset.
void open_menu_with_reset(int pass) {
    if (pass == 60) {
        test_menu_open();
    } else if (pass == 61) {
        test_menu_answer(MENU_RESULT_TO_TITLE); // the menu closes with it on its next step
    }
}

TEST_F(ReplayLoop, AResetOrALoadedStateDropsTheRecordingAndTimeChecksComeEvery600Frames) {
    EXPECT_EQ(record_match(15, 2, 70, nullptr, open_menu_with_reset), "");
    EXPECT_EQ(test_count(log(), "replays: the match's recording ended (the game reset): not kept"), 1);
    EXPECT_EQ(replay_recording(), 0);
    to_title();
    scripted_enter(15);
    passes(5);
    ASSERT_EQ(replay_recording(), 1);
    replay_drop_recording("a state loaded");
    EXPECT_EQ(test_count(log(), "replays: the match's recording ended (a state loaded): not kept"), 1);
    replay_drop_recording("a state loaded"); // nothing is recorded: no line
    EXPECT_EQ(test_count(log(), "replays: the match's recording ended"), 2);

    // The time-check switch: a 't' check every 600 recorded frames.
    replay_time_checks_for_tests(1);
    scripted_plan.round_frames = 700;
    scripted_plan.rounds_to_win = 1;
    const std::string path = record_match(16, 0, 4000);
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> checks = section(body_of(path), "[checks]");
    ASSERT_GE(checks.size(), 2u);
    EXPECT_EQ(checks[0].substr(0, 6), "600 t ");
    EXPECT_NE(checks.back().find(" r "), std::string::npos);
}

TEST_F(ReplayLoop, OnlyTheOptionsTheMenuChangedAreRecorded) {
    const std::string path = record_match(17, 3, 4000, nullptr, menu_with_a_change);
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> changes = section(body_of(path), "[changes]");
    ASSERT_EQ(changes.size(), 1u) << changes[0] << "\n" << changes[1] << "\n" << changes[2];
    EXPECT_EQ(changes[0].substr(changes[0].find(' ')), " T.damage_level=00"); // seed 17's level 1, changed
    EXPECT_EQ(test_count(log(), "replays: the port's menu changed 1 fields at the match's frame "), 1);
    EXPECT_EQ(test_count(log(), " other fields changed while the port's menu was open"), 1);
}

} // namespace
