// The playback bar's places, times and hints.
#include <gtest/gtest.h>

#include <string>

#include "menus/menu_text.h"
#include "replays/page/replay_bar.h"

namespace {

// Builds the facts a test needs and leaves every other field zero. Each start goes in at
// round_count, which then moves on, so round_count ends as the number of starts. The loop does not
// check the array's room: pass at most REPLAY_ROUNDS starts.
PlaybackBarFacts facts_of(uint32_t current, uint32_t total, std::initializer_list<uint32_t> starts,
                          int differing = 0) {
    PlaybackBarFacts f = {};
    f.current = current;
    f.total = total;
    for (uint32_t s : starts)
        f.round_starts[f.round_count++] = s;
    f.differing_round = differing;
    return f;
}

TEST(ReplayBar, TimesAreMinutesAndSeconds) {
    // Sixty frames make a second and the rest is cut off, not rounded, so 59 frames still read
    // 0:00. Minutes run on past the hour: 3600 * 75 + 61 * 60 is 273660 frames, or 4561 seconds,
    // which reads 76:01.
    const struct {
        uint32_t frames;
        const char* text;
    } cases[] = {{0, "0:00"},
                 {59, "0:00"},
                 {60, "0:01"},
                 {3599, "0:59"},
                 {3600, "1:00"},
                 {3660 + 540, "1:10"},
                 {3600 * 75 + 61 * 60, "76:01"}};
    for (const auto& c : cases) {
        char text[16];
        replay_bar_time_text(c.frames, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.frames;
    }
}

TEST(ReplayBar, ThePlayedPartAndTheRoundMarksFollowTheTotal) {
    // The expected places come from a track that runs from 270 to 1010, 740 wide. Frame 250 of
    // 1000 gives 270 + 185, a round starting at frame 500 is marked at 270 + 370, and a current
    // frame past the total stops at 1010.
    const struct {
        const char* name;
        PlaybackBarFacts facts;
        int shown;
        double right;
        std::vector<double> marks;
    } cases[] = {
        {"a quarter", facts_of(250, 1000, {0, 500}), 1, 270 + 185, {270, 270 + 370}},
        {"past the end: full", facts_of(1500, 1000, {0}), 1, 1010, {270}},
        {"at the end", facts_of(1000, 1000, {}), 1, 1010, {}},
        {"no total: no played part, no marks", facts_of(0, 0, {0}), 0, 0, {}},
        {"no rounds: no marks", facts_of(10, 100, {}), 1, 270 + 74, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayBarLayout l;
        replay_bar_layout(&c.facts, 0, 0, 0, &l);
        EXPECT_EQ(l.played_shown, c.shown);
        // Without a played part the right edge is not compared; the 0 in that row only fills the
        // column.
        if (c.shown) {
            EXPECT_DOUBLE_EQ(l.played_right, c.right);
        }
        // The counts must agree before the loop, which indexes mark_x by the expected marks.
        ASSERT_EQ(l.marks, int(c.marks.size()));
        for (size_t i = 0; i < c.marks.size(); ++i)
            EXPECT_DOUBLE_EQ(l.mark_x[i], c.marks[i]);
    }
}

TEST(ReplayBar, ItsPlacesWithAndWithoutTheHudsBottomPanels) {
    const PlaybackBarFacts f = facts_of(1, 2, {});
    ReplayBarLayout l;
    replay_bar_layout(&f, 0, 0, 0, &l);
    EXPECT_EQ(l.bottom, 844);
    EXPECT_EQ(l.top, 764);
    EXPECT_EQ(l.hidden_hint_y, 828);
    EXPECT_EQ(l.hidden_hint_size, 26);
    EXPECT_EQ(l.track_y, 783);
    // With the panels the two fractions are scaled to a height of 960: 0.796 gives 764.16, so the
    // bar spans 680.16 to 760.16 and keeps the height of 80 it has without them.
    replay_bar_layout(&f, 1, 0.796, 0.8901121055110692, &l);
    EXPECT_DOUBLE_EQ(l.bottom, 0.796 * 960 - 4);
    EXPECT_DOUBLE_EQ(l.top, 0.796 * 960 - 84);
    EXPECT_DOUBLE_EQ(l.hidden_hint_y, 0.8901121055110692 * 960 + 2);
    EXPECT_EQ(l.hidden_hint_size, 22);
}

TEST(ReplayBar, TheBannerOnlyForADifferingRound) {
    // A negative round must give no banner either, so a plain test for non-zero would fail here.
    for (int round : {0, -1, 1, 5}) {
        const PlaybackBarFacts f = facts_of(1, 2, {}, round);
        ReplayBarLayout l;
        replay_bar_layout(&f, 0, 0, 0, &l);
        EXPECT_EQ(l.banner, round > 0 ? 1 : 0) << round;
    }
}

TEST(ReplayBar, TheHintsInTheirOrder) {
    KeyHint hints[REPLAY_BAR_HINTS];
    // A different count ends the test here, before the loop reads entries that may not have been
    // filled.
    ASSERT_EQ(replay_bar_hint_list(0, "1.5x", hints), REPLAY_BAR_HINTS);
    const struct {
        const char* label;
        // A hint shows up to three pad prompts, 0 meaning none. Buttons joined in one column, such
        // as 0x4 | 0x8, are expected as one prompt, not two.
        int32_t pad, pad2, pad3;
    } expected[REPLAY_BAR_HINTS] = {
        {"Pause", 0x1000, 0, 0},        {"Frame step", 0x4 | 0x8, 0, 0},
        {"Seek", 0x4000, 0x4 | 0x8, 0}, {"5 seconds", 0x4000, 0x100, 0x200},
        {"1.5x", 0x100, 0x200, 0},      {"Round", 0x10000, 0x10001, 0},
        {"Hide", 0x8000, 0, 0},         {"Exit", 0x2000, 0, 0},
    };
    for (int i = 0; i < REPLAY_BAR_HINTS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(hints[i].label, expected[i].label);
        EXPECT_EQ(hints[i].pad, expected[i].pad);
        EXPECT_EQ(hints[i].pad2, expected[i].pad2);
        EXPECT_EQ(hints[i].pad3, expected[i].pad3);
        EXPECT_NE(hints[i].key, nullptr);
    }
    // The same array is filled again; a first argument of 1 turns the first label from Pause to
    // Play.
    replay_bar_hint_list(1, "1.0x", hints);
    EXPECT_STREQ(hints[0].label, "Play");
    // The keys: Enter, the arrows, and the prompts' keys with their words where a prompt has none.
    EXPECT_STREQ(hints[1].key, "\xE2\x86\x90\xE2\x86\x92");
    // The arrows must follow a tab directly, but other text may stand before the tab.
    EXPECT_NE(std::string(hints[2].key).find("\t\xE2\x86\x90\xE2\x86\x92"), std::string::npos);
    EXPECT_EQ(std::string(hints[3].key).find('\t') != std::string::npos, true);
}

} // namespace
