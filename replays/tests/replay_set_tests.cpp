// Online set recording, driven as the set driver drives it: the scripted match run frame by
// frame with a keep before each frame, and rollbacks that restore a kept state and run the
// frames again with the corrected words of the other side.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "online/tests/netset_double.h"
#include "online/roll.h"
#include "replays/replay.h"
#include "replays/replay_setup.h"
#include "replays/replay_test_seams.h"
#include "replays/replay_text.h"
#include "replays/tests/replay_test_support.h"
#include "replays/tests/scripted_match.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "shell/app.h"
#include "base/cfg.h"
#include "shell/host.h"
#include "base/tests/test_files.h"
#include "shell/tests/window_test_support.h"

namespace {

using namespace replay_test;

void entry_hook(const MatchEntryRecord*) {
    replay_on_match_entry(0); // an online set runs: never a local recording
}

// The words of side 2 that arrive late: lag frames after their frame (0: at once, no rollback).
struct Driver {
    uint16_t seed = 1;
    int lag = 0;
    uint32_t frame = 0; // the next set frame
    uint32_t known = 0; // side 2's final words are known for the frames below this
    std::map<uint32_t, void*> keys;
    std::map<uint32_t, uint32_t> used; // side 2's word each frame ran with
    int rollbacks = 0;
    bool keeps = true;                      // false: no state is ever kept
    void (*each_frame)(uint32_t) = nullptr; // before each first run of a frame
    // A player's final word of a frame: none in the first frames, where the match set-up the
    // test queued on the host is taken (no rollback reaches back past it).
    uint32_t word(int player, uint32_t f) const { return f < 8 ? 0 : scripted_word(player, f, seed, 3); }

    void keep(uint32_t f) {
        auto at = keys.find(f);
        if (at != keys.end()) {
            roll_free_state(at->second);
            keys.erase(at);
        }
        if (!keeps) return;
        void* key = roll_keep_state(int32_t(f), nullptr);
        if (key) keys[f] = key;
        while (!keys.empty() && keys.begin()->first + 12 < f) {
            roll_free_state(keys.begin()->second);
            keys.erase(keys.begin());
        }
    }
    // Runs set frame f with what is known of side 2's words: beyond them, the last one known.
    void run(uint32_t f, bool again) {
        const uint32_t w1 = word(0, f);
        const uint32_t w2 = lag == 0 || f < known ? word(1, f) : known > 0 ? word(1, known - 1) : 0;
        used[f] = w2;
        replay_set_put_inputs(f, w1, w2);
        host_pad_words.frame_input[0] = w1;
        host_pad_words.frame_input[1] = w2;
        if (again)
            roll_run_frame_again();
        else
            game_run_frame();
        replay_set_note_frame(f);
    }
    // Puts the state kept for frame r back and tells the recording.
    void load(uint32_t r) {
        ASSERT_TRUE(keys.count(r)) << r;
        ASSERT_EQ(roll_restore_state(keys[r]), int32_t(r));
        replay_set_rolled_back(r);
        ++rollbacks;
    }
    // Runs the frames from r up to the current one again.
    void run_again_from(uint32_t r) {
        for (uint32_t g = r; g < frame; ++g) {
            if (g > r) keep(g);
            run(g, true);
        }
    }
    void roll_back_to(uint32_t r) {
        load(r);
        run_again_from(r);
    }
    // One frame of the set, then the other side's word for frame - lag arrives.
    void step(void) {
        if (each_frame) each_frame(frame);
        keep(frame);
        run(frame, false);
        replay_set_confirmed(frame);
        ++frame;
        if (lag > 0 && frame >= uint32_t(lag)) {
            const uint32_t arrived = frame - uint32_t(lag);
            known = arrived + 1;
            if (used[arrived] != word(1, arrived)) roll_back_to(arrived);
        }
    }
    void free_keys(void) {
        for (auto& k : keys)
            roll_free_state(k.second);
        keys.clear();
    }
};

const Fighter* fighter0(void) {
    return reinterpret_cast<const Fighter*>(gmem_fighter(0));
}

class SetRecording : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", folder.path.c_str());
        scripted_plan = scripted_default_plan();
        netset_double = NetsetDouble{};
        netset_double.state = NETSET_RUNNING;
        netset_double.shown_first_to = 3;
        netset_double.match_number = 4;
        netset_double.random_start = 321;
        netset_double.delays[0] = 2;
        netset_double.delays[1] = 3;
        replay_set_clear();
        replay_recording_clear();
        mark = test_log_mark();
    }
    void TearDown() override {
        driver.free_keys();
        replay_set_clear();
        replay_wait_writers();
        replay_set_time_checks_for_tests(0);
        roll_reset_for_tests();
        game_set_match_entry_hook(app_on_match_entry);
        game_delete_fiber();
        scripted_uninstall();
        netset_double = NetsetDouble{};
    }
    std::string log() const { return test_log_since(mark); }

    // The game at power-on with the match queued, the set's recording begun as the driver does.
    void begin(uint16_t seed, int lag, int watching = 0) {
        scripted_play(seed, 0);
        roll_reset_for_tests();
        game_set_match_entry_hook(entry_hook);
        netset_double.is_watching = watching;
        driver = Driver{};
        driver.seed = seed;
        driver.lag = lag;
        replay_set_begin("Aster", "Brim");
        replay_on_match_entry(0);
    }
    // Frames until the recording has written a file (or max frames); the file's path ("" none).
    std::string run_to_file(uint32_t max = 5000, uint32_t after = 0) {
        char before[REPLAY_PATH_SIZE];
        replay_newest_written(before, sizeof before);
        for (uint32_t i = 0; i < max; ++i) {
            driver.step();
            if (HasFatalFailure()) return "";
            replay_wait_writers();
            char now[REPLAY_PATH_SIZE];
            replay_newest_written(now, sizeof now);
            if (strcmp(now, before) != 0) {
                for (uint32_t k = 0; k < after; ++k)
                    driver.step();
                return now;
            }
        }
        return "";
    }
    // Frames until side 1's round result turns nonzero; the frame it turned in.
    uint32_t run_to_round_end(uint32_t max = 3000) {
        for (uint32_t i = 0; i < max; ++i) {
            const int before = fighter0()->round_result;
            driver.step();
            if (before == 0 && fighter0()->round_result != 0) return driver.frame - 1;
        }
        return 0;
    }
    static std::string body_of(const std::string& path, ReplayHead* head) {
        char* body = nullptr;
        size_t n = 0;
        if (!replay_check_head(path.c_str(), head, &body, &n)) return "";
        std::string s(body, n);
        free(body);
        return s;
    }
    static std::string section(const std::string& body, const std::string& name) {
        const size_t at = body.find(name + "\n");
        if (at == std::string::npos) return "";
        const size_t end = body.find("\n[", at + 1);
        return body.substr(at + name.size() + 1,
                           end == std::string::npos ? std::string::npos : end - at - name.size());
    }

    test_files::TempFolder folder{"set_recording"};
    Driver driver;
    size_t mark = 0;
};

TEST_F(SetRecording, AFileThroughRollbacksEqualsAStraightRunsButForItsTimeAndItsChecksEqualCopies) {
    struct Run {
        int lag, watching;
        std::string head, body, log;
        ReplayHead h;
        int rollbacks;
    } runs[3] = {{0, 0, "", "", "", {}, 0}, {4, 0, "", "", "", {}, 0}, {0, 1, "", "", "", {}, 0}};
    for (Run& r : runs) {
        mark = test_log_mark();
        begin(21, r.lag, r.watching);
        const std::string path = run_to_file();
        ASSERT_FALSE(path.empty()) << r.lag << " " << r.watching << " " << driver.frame << " "
                                   << driver.rollbacks << "\n"
                                   << log().substr(log().size() > 3000 ? log().size() - 3000 : 0);
        r.body = body_of(path, &r.h);
        ASSERT_FALSE(r.body.empty());
        r.rollbacks = driver.rollbacks;
        r.head = head_of(test_files::read(path));
        r.head = r.head.substr(0, r.head.find("played=")) +
                 r.head.substr(r.head.find('\n', r.head.find("played=")));
        replay_set_end(1);
        r.log = log();
        driver.free_keys();
        game_delete_fiber();
    }
    EXPECT_GT(runs[1].rollbacks, 20);
    EXPECT_EQ(runs[0].rollbacks, 0);
    // The rollbacks' run, and a watcher's run whose checks copy the state at once.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(runs[i].head, runs[0].head) << i;
        EXPECT_EQ(runs[i].body, runs[0].body) << i;
    }
    const ReplayHead& h = runs[0].h;
    EXPECT_EQ(h.online, 1);
    EXPECT_EQ(h.decided, 1);
    EXPECT_GE(h.rounds, 2);
    EXPECT_EQ(std::string(h.players[0]), "Aster");
    EXPECT_EQ(std::string(h.players[1]), "Brim");
    EXPECT_EQ(h.set, 1);
    EXPECT_EQ(h.set_ft, 3);
    ASSERT_EQ(h.delay_count, 1);
    EXPECT_EQ(h.delays[0].frame, 1u);
    EXPECT_EQ(h.delays[0].delays[0], 2);
    EXPECT_EQ(h.delays[0].delays[1], 3);
    const std::string checks = section(runs[0].body, "[checks]");
    EXPECT_EQ(int(std::count(checks.begin(), checks.end(), '\n')), h.rounds) << checks;
    EXPECT_EQ(test_count(runs[0].log, "replays: a round's check: rollback's keep of set frame "), h.rounds);
    EXPECT_EQ(test_count(runs[2].log, "replays: a round's check: rollback's keep of set frame "), 0);
    for (const Run& r : runs) {
        EXPECT_EQ(test_count(r.log, "replays: the match's last round decided by set frame "), 1);
        EXPECT_EQ(test_count(r.log, "replays: an online set's match written from its entry"), 1);
        EXPECT_EQ(test_count(r.log, "replays: an online set's recording begins (quick select)"), 1);
        EXPECT_EQ(test_count(r.log, "replays: the online set's recording ended"), 1);
        EXPECT_EQ(test_count(r.log, "that check is left out"), 0);
    }
}

ReplaySetView view_now(void) {
    ReplaySetView v;
    replay_set_view_for_tests(&v);
    return v;
}

TEST_F(SetRecording, ARollbackBeforeARoundsDecisionDropsItsCheckAndWriteAndTheRerunAddsThemAgain) {
    begin(23, 0);
    uint32_t f = 0;
    do {
        f = run_to_round_end();
        ASSERT_GT(f, 0u);
    } while (game_state()->last_round_side == 0);
    ReplaySetView v = view_now();
    ASSERT_GE(v.checks, 2);
    const int checks = v.checks;
    EXPECT_EQ(v.check_frames[checks - 1], f + 1);
    EXPECT_EQ(v.decided_write, f + 1);
    // Back before the decision, and onto the decision frame's own keep (taken before it ran).
    for (const uint32_t back : {3u, 0u}) {
        driver.load(f - back);
        v = view_now();
        EXPECT_EQ(v.checks, checks - 1) << back;
        EXPECT_EQ(v.decided_write, 0u) << back;
        driver.run_again_from(f - back);
        v = view_now();
        ASSERT_EQ(v.checks, checks) << back;
        EXPECT_EQ(v.check_frames[checks - 1], f + 1);
        EXPECT_EQ(v.check_status[checks - 1], 0); // its keep comes with the next frame
        EXPECT_EQ(v.decided_write, f + 1);
    }
    // Onto the keep after the decision: the check, now held, and the write stay.
    driver.step();
    ASSERT_EQ(view_now().check_status[checks - 1], 1);
    driver.load(f + 1);
    v = view_now();
    EXPECT_EQ(v.checks, checks);
    EXPECT_EQ(v.check_status[checks - 1], 1);
    EXPECT_EQ(v.decided_write, f + 1);
    driver.run_again_from(f + 1);
    // The file comes with the 10th set frame after the decision's.
    const std::string path = run_to_file(40);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(driver.frame - 1, f + 10);
    EXPECT_EQ(view_now().decided_write, 0u);
    ReplayHead head;
    const std::string checks_text = section(body_of(path, &head), "[checks]");
    EXPECT_EQ(int(std::count(checks_text.begin(), checks_text.end(), '\n')), checks);
    EXPECT_EQ(test_count(log(), "replays: the match's last round decided by set frame " + std::to_string(f) +
                                    ": its file written"),
              1);
}

TEST_F(SetRecording, ASecondMatchCountsFromItsOwnEntryAndASetLeftMidMatchWritesNothingForIt) {
    begin(24, 0);
    ASSERT_FALSE(run_to_file(5000, 30).empty());
    ASSERT_EQ(view_now().entries, 1);
    scripted_enter(25); // the set's next match
    const std::string second = run_to_file();
    ASSERT_FALSE(second.empty());
    const ReplaySetView v = view_now();
    ASSERT_EQ(v.entries, 2);
    const uint32_t entry = v.entry_frames[1];
    EXPECT_GT(entry, v.entry_frames[0] + 300);
    ReplayHead head;
    const std::string body = body_of(second, &head);
    EXPECT_EQ(head.decided, 1);
    // The match ends with its last round's check: both counted from the second entry.
    const std::string checks = section(body, "[checks]");
    const size_t last = checks.rfind('\n', checks.size() - 2);
    const uint32_t last_check =
        uint32_t(strtoul(checks.c_str() + (last == std::string::npos ? 0 : last + 1), nullptr, 10));
    EXPECT_EQ(last_check, head.frames) << checks;
    EXPECT_EQ(driver.frame - 1, entry + head.frames - 1 + 10);
    uint32_t pads = 0;
    const std::string runs = section(body, "[pads]");
    for (size_t at = 0; at < runs.size(); at = runs.find('\n', at) + 1)
        pads += uint32_t(strtoul(runs.c_str() + at, nullptr, 10));
    EXPECT_EQ(pads, head.frames);

    // A third match left by the set in its first round: nothing written for it.
    scripted_enter(26);
    for (int i = 0; i < 120; ++i)
        driver.step();
    ASSERT_EQ(view_now().entries, 3);
    char before[REPLAY_PATH_SIZE], after[REPLAY_PATH_SIZE];
    replay_newest_written(before, sizeof before);
    replay_set_end(0);
    replay_wait_writers();
    replay_newest_written(after, sizeof after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(replay_set_recording(), 0);
    EXPECT_EQ(test_count(log(), "replays: an online set's match written from its entry"), 2);
}

TEST_F(SetRecording, WithoutKeepsAChecksLeftOutAfterSixtyFramesAndDelaysAreClampedToSixteenEntries) {
    scripted_plan.rounds_to_win = 0; // rounds go on: a delay entry as each begins
    scripted_plan.round_frames = 12;
    scripted_plan.leave_after_rounds = 20;
    begin(27, 0);
    driver.keeps = false;
    driver.each_frame = [](uint32_t f) {
        netset_double.delays[0] = f < 200 ? -7 : int(f / 40) % 5;
        netset_double.delays[1] = f < 200 ? 40 : 15;
    };
    netset_double.delays[0] = -7;
    netset_double.delays[1] = 40;
    const std::string path = run_to_file(20000);
    ASSERT_FALSE(path.empty());
    ReplayHead head;
    const std::string body = body_of(path, &head);
    EXPECT_EQ(head.decided, 0); // left by the game
    EXPECT_GE(head.rounds, 19);
    EXPECT_EQ(section(body, "[checks]"), "");
    const std::string lines = log();
    EXPECT_EQ(test_count(lines, "that check is left out"), head.rounds);
    EXPECT_EQ(test_count(lines, "replays: a round's check: rollback's keep"), 0);
    ASSERT_EQ(head.delay_count, int(REPLAY_DELAYS));
    EXPECT_EQ(head.delays[0].frame, 1u);
    EXPECT_EQ(head.delays[0].delays[0], -1);
    EXPECT_EQ(head.delays[0].delays[1], 15);
    for (int i = 1; i < head.delay_count; ++i) {
        EXPECT_GT(head.delays[i].frame, head.delays[i - 1].frame);
        EXPECT_TRUE(head.delays[i].delays[0] != head.delays[i - 1].delays[0] ||
                    head.delays[i].delays[1] != head.delays[i - 1].delays[1]);
    }
}

TEST_F(SetRecording, EntriesStopAt256AndTheEntryOfAFrameReadsBackWhole) {
    begin(28, 0);
    for (int i = 0; i < 40; ++i)
        driver.step();
    netset_double.wins[0] = 2;
    netset_double.wins[1] = 1;
    netset_double.matches_finished = 3;
    for (uint32_t k = 1; k <= 300; ++k) {
        replay_set_put_inputs(100 * k, 0, 0);
        replay_on_match_entry(0);
    }
    EXPECT_EQ(view_now().entries, int(REPLAY_SET_ENTRIES));
    uint32_t frame = 0;
    int32_t wins1 = -1, wins2 = -1, finished = -1;
    char* text = nullptr;
    ASSERT_EQ(replay_set_entry_for_frame(1050, &frame, &wins1, &wins2, &finished, &text), 1);
    EXPECT_EQ(frame, 1000u);
    EXPECT_EQ(wins1, 2);
    EXPECT_EQ(wins2, 1);
    EXPECT_EQ(finished, 3);
    ASSERT_NE(text, nullptr);
    const std::string line = text;
    free(text);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.back(), ';');
    MatchSetupRecord record;
    ASSERT_EQ(replay_setup_from_text(line.c_str(), &record), 1);
    ReplayText again = {};
    replay_setup_write(&again, &record);
    std::string lines(again.data, again.length);
    replay_text_free(&again);
    std::replace(lines.begin(), lines.end(), '\n', ';');
    EXPECT_EQ(lines, line + ";");
    EXPECT_EQ(replay_set_entry_for_frame(0, &frame, nullptr, nullptr, nullptr, nullptr), 1); // the first
    EXPECT_EQ(frame, 0u);
    // A rollback forgets the entries from its frame on.
    replay_set_rolled_back(1000);
    EXPECT_EQ(view_now().entries, 10);
}

TEST_F(SetRecording, FramesPastTheFeedsLimitEndTheRecordingWithItsLine) {
    struct Case {
        uint32_t frame;
        int recording;
    } cases[] = {{3999999u, 1}, {4000000u, 0}, {0xFFFFFFFFu, 0}, {0x80000000u, 0}};
    for (const Case& c : cases) {
        begin(29, 0);
        replay_set_put_inputs(5, 1, 2);
        replay_set_put_inputs(c.frame, 3, 4);
        EXPECT_EQ(replay_set_recording(), c.recording) << c.frame;
        if (c.recording) {
            EXPECT_EQ(view_now().count, c.frame + 1);
        }
        game_delete_fiber();
    }
    EXPECT_EQ(test_count(log(), "replays: no memory for the set's frames: its recording ends"), 3);
}

} // namespace
