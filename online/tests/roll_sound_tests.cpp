// The sound filter of frames run again, through the sound glue as the game sends its words, with
// the sound module stood in for by the glue's targets.
#include "online/roll.h"
#include "base/run_words.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/tests/gmem_test_support.h"
#include "sound/snd_glue.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> g_heard;
std::vector<uint32_t> g_stopped;
std::set<uint32_t> g_playing;
uint32_t g_serial;

uint32_t heard(uint32_t word) {
    g_heard.push_back(word);
    g_playing.insert(++g_serial);
    return g_serial;
}
void build_bank(const uint8_t*, uint64_t, int) {}
void release_port(int) {}
void music_start(const char*) {}
void music_stop(void) {}
void music_flag(int) {}

const SndGlueTargets TARGETS = {heard,      build_bank, release_port, music_start,
                                music_stop, music_flag, music_flag,   music_flag};
const RollSoundModule MODULE = {[](uint32_t serial) {
                                    g_stopped.push_back(serial);
                                    g_playing.erase(serial);
                                },
                                [](uint32_t serial) { return g_playing.count(serial) ? 1 : 0; }};

// Play requests (bits 4-7 0xA) and another message.
constexpr uint32_t HIT = 0x000512A0, KICK = 0x000513A1, THROW = 0x000514A2, LEVEL = 0x000515B0;
// A play request of the scenery's (its clock or its objects).
constexpr uint32_t WAVES = 0x000516A3;

// The engine's throw mark as a test gives it.
int g_throw_mark;
int throw_mark(void) {
    return g_throw_mark;
}

class SoundFilter : public ::testing::Test {
  protected:
    void SetUp() override {
        g_heard.clear();
        g_stopped.clear();
        g_playing.clear();
        g_serial = 0;
        snd_glue_set_targets(&TARGETS);
        roll_sound_set_module(&MODULE);
        roll_sound_reset();
        kept_mark_ = roll_hooks.throw_hold_in_logged_step;
        roll_hooks.throw_hold_in_logged_step = throw_mark;
        g_throw_mark = 0;
    }
    void TearDown() override {
        roll_hooks.stage_objects_running = nullptr;
        roll_sound_reset();
        roll_sound_set_module(nullptr);
        snd_glue_set_targets(nullptr);
        roll_hooks.throw_hold_in_logged_step = kept_mark_;
    }
    // A frame's first run sending words (held when its round end is a guess).
    void first_run(int32_t frame, std::vector<uint32_t> words, int hold = 0) {
        roll_sound_frame_begin(frame, 0);
        for (uint32_t w : words)
            snd_send_filtered(w);
        roll_sound_frame_end(hold);
    }
    void run_again(int32_t frame, std::vector<uint32_t> words) {
        roll_sound_frame_begin(frame, 1);
        for (uint32_t w : words)
            snd_send_filtered(w);
    }
    // A word sent while the battle runs the stage's clock and objects.
    static void from_the_scenery(uint32_t word) {
        static int32_t running;
        roll_hooks.stage_objects_running = &running;
        running = 1;
        snd_send_filtered(word);
        running = 0;
    }
    int count(uint32_t word) { return int(std::count(g_heard.begin(), g_heard.end(), word)); }

  private:
    int (*kept_mark_)(void) = nullptr;
};

TEST_F(SoundFilter, AFrameRunAgainUnchangedIsHeardOnceAndAVanishedSoundIsStoppedAndCut) {
    first_run(10, {HIT, LEVEL, KICK});
    first_run(11, {});
    EXPECT_EQ(g_heard, (std::vector<uint32_t>{HIT, LEVEL, KICK}));
    run_again(10, {HIT, LEVEL}); // the kick vanished; the level message is no play request
    run_again(11, {});
    roll_sound_rerun_end();
    EXPECT_EQ(count(HIT), 1);
    EXPECT_EQ(count(LEVEL), 2);
    EXPECT_EQ(g_stopped, (std::vector<uint32_t>{3})); // the kick's serial
    EXPECT_EQ(roll_sound_cuts(), 1u);

    // Run again once more: the hit is matched again, nothing more is stopped.
    run_again(10, {HIT});
    roll_sound_rerun_end();
    EXPECT_EQ(count(HIT), 1);
    EXPECT_EQ(roll_sound_cuts(), 1u);
}

// A frame with the scenery's sound before a fighter's, run again after a rollback. With the side
// pool active the battle does not run the scenery's objects again: their sound went out as it
// came, is not missing from the run again and is not cut, and the fighter's sound keeps its
// number. With the side pool off the scenery runs again and its sound is matched as any other.
TEST_F(SoundFilter, AScenerySoundOfAFrameRunAgainIsHeardOnceAndTheFightersKeepTheirNumbers) {
    ASSERT_EQ(gmem_reserve(), 1);
    const uint32_t rules = port_rules;
    struct Case {
        const char* what;
        bool side_pool;
        std::vector<uint32_t> run_again;
    } cases[] = {{"the side pool active", true, {HIT}}, {"the side pool off", false, {WAVES, HIT}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port_rules = c.side_pool ? rules | RULE_SIDE_POOL : rules & ~RULE_SIDE_POOL;
        obj_pool_init();
        ASSERT_EQ(obj_side_pool_active(), c.side_pool ? 1 : 0);
        g_heard.clear();
        g_stopped.clear();
        roll_sound_reset();
        roll_sound_frame_begin(60, 0);
        from_the_scenery(WAVES);
        snd_send_filtered(HIT);
        roll_sound_frame_end(0);
        first_run(61, {});
        roll_sound_frame_begin(60, 1);
        for (uint32_t w : c.run_again)
            if (w == WAVES)
                from_the_scenery(w);
            else
                snd_send_filtered(w);
        run_again(61, {});
        roll_sound_rerun_end();
        EXPECT_EQ(count(WAVES), 1);
        EXPECT_EQ(count(HIT), 1);
        EXPECT_TRUE(g_stopped.empty());
        EXPECT_EQ(roll_sound_cuts(), 0u);
    }
    port_rules = rules;
    obj_pool_init();
}

TEST_F(SoundFilter, APlayRequestAtAnotherPlaceOfItsFrameIsANewSound) {
    first_run(5, {HIT, KICK});
    run_again(5, {KICK, HIT}); // both moved: the numbers no longer agree
    roll_sound_rerun_end();
    EXPECT_EQ(count(HIT), 2);
    EXPECT_EQ(count(KICK), 2);
    EXPECT_EQ(g_stopped.size(), 2u);
}

TEST_F(SoundFilter, AThrowSoundStartedAFrameLaterPlaysOnce) {
    g_throw_mark = 1;
    first_run(20, {THROW});
    first_run(21, {});
    run_again(20, {});
    run_again(21, {THROW});
    roll_sound_rerun_end();
    EXPECT_EQ(count(THROW), 1);
    EXPECT_TRUE(g_stopped.empty());
    // The record moved to frame 21: running frame 21 again matches it there.
    run_again(21, {THROW});
    roll_sound_rerun_end();
    EXPECT_EQ(count(THROW), 1);
}

TEST_F(SoundFilter, AGuessedKnockOutsSoundsWaitAndAreTheLastRunsWhenReleased) {
    first_run(30, {HIT, KICK}, 1);
    EXPECT_TRUE(g_heard.empty());
    run_again(30, {KICK, LEVEL});
    roll_sound_rerun_end();
    EXPECT_TRUE(g_heard.empty());
    roll_sound_release_held();
    EXPECT_EQ(g_heard, (std::vector<uint32_t>{KICK, LEVEL}));
    // Recorded for the held frame: a later run again of it hears nothing twice.
    run_again(30, {KICK});
    roll_sound_rerun_end();
    EXPECT_EQ(count(KICK), 1);
}

TEST_F(SoundFilter, RecordsAreKeptWithinTwentyFourFrames) {
    for (int32_t f = 0; f <= 40; ++f)
        first_run(f, {HIT});
    run_again(40, {HIT});
    roll_sound_rerun_end();
    EXPECT_EQ(roll_sound_record_count(), 25); // frames 16 to 40
    EXPECT_EQ(count(HIT), 41);
}

TEST_F(SoundFilter, AFrameOfMoreMessagesThanItsListSendsTheRestAtOnceAndKeepsNoMoreRecordsThanItHolds) {
    test_log_mark();
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 1100; ++i)
        words.push_back(0x00010000 | (i << 8) | 0xA0);
    roll_sound_frame_begin(3, 0);
    for (uint32_t w : words)
        snd_send_filtered(w);
    EXPECT_EQ(g_heard.size(), 76u); // past the list's 1024, at once
    roll_sound_frame_end(0);
    EXPECT_EQ(g_heard.size(), 1100u);
    EXPECT_EQ(roll_sound_record_count(), ROLL_SOUND_RECORDS);
    int lines = 0;
    for (const std::string& line : test_log_lines_since_mark())
        lines += line.find("sound messages in frame 3") != std::string::npos;
    EXPECT_LE(lines, 1);
}

} // namespace
