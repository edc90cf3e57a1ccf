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

#include "online/online_interim.h"
#include "online/roll.h"
#include "replays/replay.h"
#include "replays/replay_setup.h"
#include "replays/replay_test_seams.h"
#include "replays/tests/replay_test_support.h"
#include "replays/tests/scripted_match.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "shell/app.h"
#include "shell/cfg.h"
#include "shell/host.h"
#include "shell/tests/test_files.h"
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
    // A player's final word of a frame: none in the first frames, where the match set-up the
    // test queued on the host is taken (no rollback reaches back past it).
    uint32_t word(int player, uint32_t f) const { return f < 8 ? 0 : scripted_word(player, f, seed, 3); }

    void keep(uint32_t f) {
        auto at = keys.find(f);
        if (at != keys.end()) {
            roll_free_state(at->second);
            keys.erase(at);
        }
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
    // Puts the state kept for frame r back and runs the frames up to the current one again.
    void roll_back_to(uint32_t r) {
        ASSERT_TRUE(keys.count(r)) << r;
        ASSERT_EQ(roll_restore_state(keys[r]), int32_t(r));
        replay_set_rolled_back(r);
        ++rollbacks;
        for (uint32_t g = r; g < frame; ++g) {
            if (g > r) keep(g);
            run(g, true);
        }
    }
    // One frame of the set, then the other side's word for frame - lag arrives.
    void step(void) {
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
        netset_interim = NetsetInterim{};
        netset_interim.state = NETSET_RUNNING;
        netset_interim.shown_first_to = 3;
        netset_interim.match_number = 4;
        netset_interim.random_start = 321;
        netset_interim.delays[0] = 2;
        netset_interim.delays[1] = 3;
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
        netset_interim = NetsetInterim{};
    }
    std::string log() const { return test_log_since(mark); }

    // The game at power-on with the match queued, the set's recording begun as the driver does.
    void begin(uint16_t seed, int lag, int watching = 0) {
        scripted_play(seed, 0);
        roll_reset_for_tests();
        game_set_match_entry_hook(entry_hook);
        netset_interim.is_watching = watching;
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

} // namespace
