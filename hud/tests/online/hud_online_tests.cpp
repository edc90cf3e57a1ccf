// The online panels with the set's answers scripted: the six slots, the ping's smoothing, the
// score panel's and the status lines' texts, the notice's count and the flash.
#include "hud/tests/online/hud_online_fixture.h"

#include "online/lobby_state.h"
#include "online/lobby_test.h"

#include <math.h>

namespace {

// The tests below show which input lights which slot: 5 the score panel with the ping, 8 and 9 the
// status lines of sides 0 and 1, 10 the line quality, 11 the notice, 12 the flash and 15 the chat.
const int SLOTS[7] = {5, 8, 9, 10, 11, 12, 15};

// One pass stands for one frame of the game: the online panels, then the chat, both for a picture
// 960 high.
void pass(int frames = 1) {
    for (int i = 0; i < frames; i++) {
        hud_online_panels(960);
        hud_chat_panel(960);
    }
}

TEST_F(HudOnlineTest, WithoutASetOrAWatchedReplayEverySlotStaysHidden) {
    pass(3);
    for (int slot : SLOTS)
        EXPECT_EQ(hud_panels[slot].shown, 0) << slot;
    // Calls that hide a slot are allowed here; a call that shows one isn't.
    for (const HudPlaced& p : hud_placed)
        EXPECT_EQ(p.shown, 0) << p.slot;
    // A set that ends hides what it showed.
    set_running();
    netset_double.ping = 90;
    // Only side 0 gets a status figure and no chat line is added, so slots 9 and 15 are missing
    // from the list checked below.
    netset_double.line_rate[0] = 300;
    netset_double.link_flags = 1;
    netset_double.waiting_countdown_plus_1 = 4;
    netset_double.cover_alpha = 100;
    pass();
    for (int slot : {5, 8, 10, 11, 12})
        EXPECT_EQ(hud_panels[slot].shown, 1) << slot;
    // Replacing the whole double drops the running state and every figure at once, as when a set
    // is over.
    netset_double = NetsetDouble{};
    pass();
    for (int slot : SLOTS)
        EXPECT_EQ(hud_panels[slot].shown, 0) << slot;
}

TEST_F(HudOnlineTest, UnchangedFramesDrawNothingAgain) {
    set_running();
    netset_double.ping = 90;
    netset_double.rollback_depth = 2;
    // Side 1's warning is what lights slot 9, which the test before this one leaves dark.
    netset_double.warning[1] = 1;
    netset_double.line_rate[0] = 594;
    netset_double.line_flags[0] = 3;
    netset_double.line_loss[0] = 7;
    netset_double.link_flags = 2;
    netset_double.waiting_countdown_plus_1 = 3;
    netset_double.cover_alpha = 40;
    hud_chat_receive(); // the set's beginning seen: the history starts empty
    hud_chat_add_line("Pelk", "a line that stays while the tick stands still");
    pass();
    for (int slot : SLOTS)
        EXPECT_EQ(hud_panels[slot].shown, 1) << slot;
    // The first pass had to draw everything; from here on a placing means a needless redraw.
    hud_placed.clear();
    pass(30);
    // The message is built only when the expectation fails, which is when hud_placed has a first
    // entry to read.
    EXPECT_TRUE(hud_placed.empty()) << hud_placed.size() << " redraws, the first of slot "
                                    << hud_placed[0].slot;
    // One figure changes: only its slot is drawn again.
    netset_double.wins[1] = 1;
    pass();
    // An ASSERT, since the next line reads the first entry and must not run on an empty record.
    ASSERT_EQ(hud_placed.size(), 1u);
    EXPECT_EQ(hud_placed[0].slot, 5);
}

TEST_F(HudOnlineTest, APingThatMovesLittleHoldsForSixtyFramesAndAJumpShowsAtOnce) {
    set_running();
    // The rows run in order and build on each other: each compares its ping with the figure still
    // shown from the rows before. After 140 is shown, 110 and 170 are both exactly 30 away and are
    // held, while 109 is 31 away and replaces it. The depth changes only together with the ping.
    struct Step {
        int frames, ping, depth, shown, shown_depth;
    } steps[] = {
        {1, 80, 2, 80, 2},                                             // the first figure is taken
        {60, 100, 5, 80, 2},                                           // within 30 ms: held for 60 frames
        {1, 100, 5, 100, 5},                                           // the 61st takes it
        {1, 70, 1, 100, 5},                                            // 30 ms is not more than 30
        {1, 140, 9, 140, 9},                                           // a jump shows at once
        {1, 110, 4, 140, 9}, {1, 170, 3, 140, 9}, {1, 109, 3, 109, 3}, // 31 ms
    };
    for (const Step& s : steps) {
        netset_double.ping = s.ping;
        netset_double.rollback_depth = s.depth;
        for (int i = 0; i < s.frames; i++) {
            hud_online_panels(960);
            // Checked on each frame, not just at a row's end, so a figure taken too early in the
            // 60 held frames is caught.
            ASSERT_EQ(hud_ping_shown.ping, s.shown) << s.ping << " frame " << i;
            ASSERT_EQ(hud_ping_shown.depth, s.shown_depth) << s.ping << " frame " << i;
        }
    }
    hud_texts.clear();
    // An unchanged panel isn't drawn again, so its text would not be recorded; marking the slot
    // hidden forces a new drawing.
    hud_panels[5].shown = 0;
    hud_online_panels(960);
    EXPECT_TRUE(drew("109ms   R:3"));
    netset_double.rollback_depth = -1;
    // 200 is 91 away from the shown 109, so it is taken on this very frame.
    netset_double.ping = 200;
    hud_online_panels(960);
    EXPECT_TRUE(drew("200ms"));
    // Without a set nothing is held over for the next one.
    netset_double.state = 0;
    hud_online_panels(960);
    // -1 is the state before any figure, from which the next set's first ping is taken at once, as
    // in the first row above.
    EXPECT_EQ(hud_ping_shown.ping, -1);
}

TEST_F(HudOnlineTest, TheScorePanelsAndStatusLinesTexts) {
    // The rate is in tenths of a frame: 594 is drawn as 59, 449 as 45, while 595 keeps its half. A
    // first-to of 0 is drawn as the infinity sign and -1 as nothing. A loss of 0 with its flag set
    // reads "1%", never "0%".
    struct Case {
        int first_to, rate, flags, loss, warning;
        std::vector<std::string> texts;
        std::vector<std::string> absent;
    } cases[] = {
        {0, 0, 0, 0, 0, {"\xE2\x88\x9E", "Orvo", "Pelk"}, {"FT0"}},
        {5, 0, 0, 0, 0, {"FT5"}, {"\xE2\x88\x9E"}},
        {-1, 0, 0, 0, 0, {}, {"FT-1", "\xE2\x88\x9E"}},
        {3, 594, 0, 0, 0, {"59fps avg"}, {}},
        {3, 595, 0, 0, 0, {"59.5fps avg"}, {}},
        {3, 449, 0, 0, 0, {"45fps avg"}, {}},
        {3, 0, 1, 0, 0, {"1%"}, {"0%"}},
        {3, 0, 1, 12, 1, {"12%", "Catching Up"}, {}},
    };
    for (const Case& c : cases) {
        // Without the reset, panels whose figures equal the last case's would not be drawn again
        // and their texts would be missing.
        hud_reset_for_tests();
        hud_texts.clear();
        set_running();
        netset_double.shown_first_to = c.first_to;
        netset_double.line_rate[0] = c.rate;
        netset_double.line_flags[0] = c.flags;
        netset_double.line_loss[0] = c.loss;
        netset_double.warning[0] = c.warning;
        netset_double.delays[0] = 2;
        // A delay of -1 is no delay to show, so side 1 must get no "D:" text in any of the cases.
        netset_double.delays[1] = -1;
        hud_online_panels(960);
        for (const std::string& t : c.texts)
            EXPECT_TRUE(drew(t)) << t << " (first-to " << c.first_to << ", rate " << c.rate << ")";
        for (const std::string& t : c.absent)
            EXPECT_FALSE(drew(t)) << t;
        EXPECT_TRUE(drew("D:2"));
        EXPECT_FALSE(drew("D:-1"));
    }
}

TEST_F(HudOnlineTest, SideItemsTakeALineEachAndTheColoursFollowTheFigures) {
    set_running();
    HudStatusItem items[HUD_STATUS_ITEMS];
    netset_double.warning[1] = 1;
    netset_double.line_rate[1] = 500;
    netset_double.line_flags[1] = 7;
    netset_double.line_loss[1] = 4;
    // Catching up, the rate, the loss and the latency: four items, the last past line 2 left out.
    ASSERT_EQ(hud_side_status_items(1, items), 3);
    // The items hold colours with red and blue swapped against the usual 0xRRGGBB, so the expected
    // values are swapped too.
    const uint32_t orange = hud_swap_rb(0xFFB020), red = hud_swap_rb(0xFF3C32);
    EXPECT_EQ(items[0].line, 0);
    EXPECT_STREQ(items[0].text, "Catching Up");
    EXPECT_EQ(items[1].line, 1);
    EXPECT_EQ(items[1].colour, orange); // 50 frames a second is not below 45
    EXPECT_EQ(items[2].line, 2);
    EXPECT_EQ(items[2].icon, 0);
    EXPECT_EQ(items[2].colour, orange); // 4 % is below 5
    netset_double.warning[1] = 0;
    netset_double.line_rate[1] = 449;
    netset_double.line_loss[1] = 5;
    ASSERT_EQ(hud_side_status_items(1, items), 3);
    EXPECT_EQ(items[0].colour, red);
    EXPECT_EQ(items[1].colour, red);
    EXPECT_EQ(items[2].icon, 1);
    EXPECT_EQ(items[2].colour, red); // bit 2
    // The line quality: both marks on line 0.
    netset_double.link_flags = 3;
    netset_double.link_loss = 0;
    ASSERT_EQ(hud_line_quality_items(items), 2);
    // Unlike a side's items, which go one below the other, these two share a line.
    EXPECT_EQ(items[0].line, 0);
    EXPECT_EQ(items[1].line, 0);
    EXPECT_STREQ(items[0].text, "1%");
    EXPECT_EQ(items[1].colour, orange);
}

// The x extent (list pixels) of the letter quads of a list.
void letters_extent(const UiDrawList* list, float* left, float* right, int* quads) {
    *left = 1e9f, *right = -1e9f, *quads = 0;
    // A quad is six vertices, two triangles, and its first vertex tells the shape of them all. The
    // test i + 5 skips an incomplete quad at the end. With no letters, left stays above right and
    // quads is 0.
    for (int i = 0; i + 5 < list->vertex_count; i += 6) {
        const UiVertex& v = list->vertices[i];
        if ((v.flags & UI_VERTEX_SHAPE_MASK) != UI_SHAPE_LETTER) continue;
        ++*quads;
        for (int k = 0; k < 6; k++) {
            *left = fminf(*left, list->vertices[i + k].x);
            *right = fmaxf(*right, list->vertices[i + k].x);
        }
    }
}

TEST_F(HudOnlineTest, LongNamesAreSqueezedNotCutToLeaveRoomForTheDelay) {
    NetScoreInfo r{};
    snprintf(r.names[0], 16, "WWWWWWWWWWWWWWW");
    // -1 in the other figures keeps their texts out of the list, so that only the name and side
    // 0's delay add letters.
    r.wins[0] = r.wins[1] = r.delays[1] = r.first_to = -1;
    for (int delay : {-1, 3}) {
        r.delays[0] = delay;
        hud_reset_for_tests();
        hud_texts.clear();
        hud_score_panel(960, 1, &r, -1, -1);
        EXPECT_TRUE(drew("WWWWWWWWWWWWWWW"));
        const UiDrawList* list = &hud_panels[5].list;
        float left, right;
        int quads;
        letters_extent(list, &left, &right, &quads);
        // The delay is counted twice for its shadow and the name once: 15 quads without a delay,
        // 15 + 6 = 21 with "D:3".
        const int delay_letters = delay < 0 ? 0 : 3 * 2; // "D:3" and its shadow
        EXPECT_EQ(quads, 15 + delay_letters) << "every letter of the name is drawn";
        // The name ends before the delay's room: 238 - delay width - 6 units (stretched band).
        HudScale640 s = hud_scale_640(1280, 960);
        // The band is stretched by 21/19 about the middle of the 640 units: x becomes x * 21/19 -
        // 640/19, so 320 stays at 320.
        const double band_x = s.x * 21 / 19, offset = -320.0 * 2 / 19 * s.x;
        // With a delay drawn, the rightmost letter is the delay's and says nothing of the name's
        // end, so the right edge is checked only without one. The 2 is a tolerance in pixels.
        if (delay < 0) {
            EXPECT_LE(right, (238 - 6) * band_x + offset + 2);
        }
        EXPECT_GE(left, 126.06 * band_x + offset - 2);
    }
}

TEST_F(HudOnlineTest, TheWaitingNoticeCountsFiveToNothingAndTheRestartWhileWatching) {
    set_running();
    for (int count = 5; count >= 0; count--) {
        hud_texts.clear();
        // The double holds the count plus one, so that 0 can mean no notice: a count of 0 is sent
        // as 1 and still draws "0".
        netset_double.waiting_countdown_plus_1 = count + 1;
        hud_online_panels(960);
        EXPECT_EQ(hud_panels[11].shown, 1);
        EXPECT_TRUE(drew("WAITING FOR THE OPPONENT"));
        EXPECT_TRUE(drew(std::to_string(count))) << count;
    }
    netset_double.waiting_countdown_plus_1 = 0;
    hud_online_panels(960);
    EXPECT_EQ(hud_panels[11].shown, 0);
    // Only a watcher is told of the server's restart, which the lobby announces 7 s ahead (its
    // clock held still).
    static const LobbyClock still = {[]() -> uint64_t { return 500000; }, [](unsigned) {}};
    // The clock always reads 500000, so the seven seconds can't run down between the message and
    // the drawings.
    lobby_set_clock(&still);
    char soon[] = "restart\tsoon\t7";
    lobby_dispatch(soon);
    ASSERT_EQ(lobby_restart_seconds(), 7);
    hud_online_panels(960);
    EXPECT_EQ(hud_panels[11].shown, 0);
    netset_double.is_watching = 1;
    hud_texts.clear();
    hud_online_panels(960);
    EXPECT_TRUE(drew("SERVER RESTARTING IN"));
    EXPECT_TRUE(drew("7"));
    // The count and the watching stay as they were, so this text appears only if the change of
    // language alone gets the panel drawn again.
    port_settings.japanese = 1;
    hud_texts.clear();
    hud_online_panels(960);
    EXPECT_TRUE(drew(
        "\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC\xE5\x86\x8D\xE8\xB5\xB7\xE5\x8B\x95\xE3\x81\xBE"
        "\xE3\x81\xA7"));
    port_settings.japanese = 0;
    // The fixture's TearDown resets neither the lobby's state nor its clock, so the test puts both
    // back itself.
    char none[] = "restart\tsoon\t0";
    lobby_dispatch(none);
    lobby_set_clock(nullptr);
}

TEST_F(HudOnlineTest, TheFlashFollowsTheCoverAlphaOverThePicture) {
    set_running();
    netset_double.cover_alpha = 255;
    hud_online_panels(960);
    ASSERT_EQ(hud_panels[12].shown, 1);
    const std::vector<UiPlainRect> rects = ui_plain_rects(&hud_panels[12].list);
    // Exactly one rectangle: a second one would lay more white over the picture than the alpha
    // asks for.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].colour, ui_rgba(0xFFFFFF, 255));
    netset_double.cover_alpha = 0;
    hud_online_panels(960);
    EXPECT_EQ(hud_panels[12].shown, 0);
}

TEST_F(HudOnlineTest, TheOutlinedIconIsWhiteEdgedInBlack) {
    HudIcon icon{};
    hud_outlined_icon(&icon, "online_packet_loss", 20, 2.0);
    ASSERT_NE(icon.pixels, nullptr) << "the icons pack holds the status icons";
    // An outline of 2.0 takes a border of 3 pixels on each side: 20 + 6 = 26.
    EXPECT_EQ(icon.width, 20 + 2 * 3);
    int white = 0, black = 0;
    // Each pixel must be grey. White counts only when fully opaque; black counts from just above
    // half alpha, as the outline's edge may be soft.
    for (int i = 0; i < icon.width * icon.height; i++) {
        const uint32_t p = icon.pixels[i], a = p >> 24, grey = p & 0xFF;
        EXPECT_EQ(grey, (p >> 8) & 0xFF);
        if (a == 255 && grey == 255) white++;
        if (a > 128 && grey == 0) black++;
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
    // The border rows hold no ink: the outline stays inside the picture.
    for (int x = 0; x < icon.width; x++)
        EXPECT_EQ(icon.pixels[x] >> 24, 0u);
    // An unknown name and a size of 0 both leave the pixels null, so there is nothing to free for
    // this icon.
    HudIcon none{};
    hud_outlined_icon(&none, "no_such_icon", 20, 2.0);
    EXPECT_EQ(none.pixels, nullptr);
    hud_outlined_icon(&none, "online_packet_loss", 0, 2.0);
    EXPECT_EQ(none.pixels, nullptr);
    // The caller owns the pixels and gives them back with free.
    free(icon.pixels);
}

} // namespace
