// The lobby pages drawn on the device from fixture views: the sign-in form in both languages,
// the connecting card, the account card, a question card, the Ranks popup, 100 leaderboard
// rows with the 12th selected, the home page on each tab, a room page and a player's replays
// card, through paint's window layer and the Vulkan renderer, read back and checked at probe
// points. Each picture is kept as lobby_<name>.png in the test's folder.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"

#include <math.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_faces.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_ui.h"
#include "lobby_pages/tests/lobby_builder.h"
#include "menus/menu_state.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "ui/tests/ui_font_fixture.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"

namespace {

// At 4:3 the 1440 x 1080 design page fills the frame with no side margin, which is why at() and
// count() scale both axes by H / 1080 and add no offset.
constexpr int W = 960, H = 720;

// Milliseconds on the test clock. It is not set back between tests, so time only moves forward,
// and it moves only where a test adds to it.
uint64_t g_now = 1000000;
uint64_t clock_now(void) {
    return g_now;
}

// Draws into its own list and reads the device's picture back. A test fills lobby, builds a view
// on its address and calls show(), or draws into list itself and calls read_back(); then it probes
// the returned pixels in design units.
class LobbyPagesGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal check: if the device can't be opened, SetUp stops here and GoogleTest skips the
        // test body, though TearDown still runs.
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
        ui_font_files::place_test_faces();
        ui_letters_frame_begin(0);
        menu_set_clock_for_tests(clock_now);
        // The pages keep their animation and list state in globals, so each test starts from a
        // reset; tests that draw several unrelated pictures reset again between them.
        lobby_pages_reset_for_tests();
        lobbypage_faces_reset_for_tests();
        fixture_fill_lobby(&lobby);
        port_settings.japanese = 0;
    }
    void TearDown() override {
        // read_back() leaves paint pointing at list, a member of this fixture, so the pointer is
        // taken back before the fixture is destroyed.
        paint_set_window_layer(nullptr, 0);
        menu_set_clock_for_tests(nullptr);
        port_settings.japanese = 0;
        ui_list_reset_for_tests();
        ui_pictures_reset_for_tests();
        ui_letters_reset_for_tests();
        ui_fonts_reset_for_tests();
    }
    // The view drawn three times 400 ms apart (so that a card has opened), composed and read back.
    std::vector<uint32_t> show(LobbyPageView v, const char* name) {
        // v is a copy, so setting the language here leaves the caller's view alone and keeps the
        // drawn one in step with port_settings.
        v.japanese = port_settings.japanese;
        // Each pass starts the list anew, so only the third drawing is composed; the first two let
        // the pages start and advance their animations. With 400 ms a step, the last picture
        // stands 800 ms after the first.
        for (int pass = 0; pass < 3; pass++) {
            g_now += 400;
            ui_list_begin(&list, W, H);
            lobbypage_draw(&list, 0, 0, W, H, &v, nullptr);
        }
        EXPECT_EQ(ui_list_to_draw(&list), &list) << "whole: no letter missing";
        return read_back(name);
    }
    // The list composed and read back, kept as lobby_<name>.png.
    std::vector<uint32_t> read_back(const char* name) {
        paint_set_window_layer(&list, 1);
        FrameBuilder frame(W, H);
        std::vector<uint32_t> window = vkr_test_draw_and_read(frame.done(0xFF000000u), W, H);
        std::vector<uint32_t> opaque = window;
        for (uint32_t& p : opaque)
            p |= 0xFF000000u;
        const std::string file = std::string("lobby_") + name + ".png";
        EXPECT_TRUE(write_png(file, opaque.data(), W, H));
        RecordProperty(name, file);
        return window;
    }
    // Pixels of design point (x, y) on the 4:3 page (960 x 720: 2/3 of a pixel a unit).
    static Rgb at(const std::vector<uint32_t>& p, double x, double y) {
        // Truncates to a pixel without a bounds check: (40, 40) is pixel (26, 26). x must stay
        // below 1440 and y below 1080, since x = 1440 would give column 960, the first pixel of
        // the next row.
        const int px = int(x * H / 1080.0), py = int(y * H / 1080.0);
        return rgb_of_word(p[size_t(py) * W + px]);
    }
    // Pixels in a design box like the colour test.
    template <typename F>
    static int count(const std::vector<uint32_t>& p, double x0, double y0, double x1, double y1, F test) {
        // Both ends are truncated and the far one is left out. The box 470..970 by 250..330 covers
        // columns 313 to 645 and rows 166 to 219, so 333 x 54 pixels. The tests' thresholds are
        // pixel counts at this size.
        int n = 0;
        for (int y = int(y0 * H / 1080); y < int(y1 * H / 1080); y++)
            for (int x = int(x0 * H / 1080); x < int(x1 * H / 1080); x++)
                n += test(rgb_of_word(p[size_t(y) * W + x]));
        return n;
    }
    // Ranges rather than exact values, because smoothed edges and blending shift the colours. Gold
    // needs blue below 90 while orange() allows up to 139, so gold pixels pass orange() too, but
    // 0xFFC46B, with blue 107, isn't gold.
    static bool gold(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 90; }
    static bool bright(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 180; }
    static bool red(Rgb c) { return c.r > 180 && c.g < 140 && c.b < 130; }
    static bool dark(Rgb c) { return c.r < 12 && c.g < 12 && c.b < 12; }
    static bool brown(Rgb c) { return c.r > 40 && c.r > c.b + 30 && c.g > c.b + 10 && c.r < 200; }
    static bool green(Rgb c) { return c.g > 170 && c.r < 170 && c.b < 190 && c.g > c.r + 40; }
    static bool blue(Rgb c) { return c.b > 120 && c.b > c.r + 50; }
    static bool orange(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; } // 0xFFC46B

    // Views are built on this address, so a change made here also shows in a view built earlier;
    // the rematch picture depends on that.
    LobbyState lobby;
    UiDrawList list = {};
};

TEST_F(LobbyPagesGpu, TheSignInFormInBothLanguages) {
    for (int japanese : {0, 1}) {
        SCOPED_TRACE(japanese);
        port_settings.japanese = japanese;
        lobby_pages_reset_for_tests();
        LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_SIGN_IN);
        v.login = "Somebody";
        v.password = "secret";
        // The view takes a pointer and a count, so the array has to live until show() returns;
        // selected is an index into it, here {151, 0}.
        const OnlineCardItem items[] = {{126, 0}, {127, 0}, {151, 0}, {131, 0}, {132, 0}, {133, 0}};
        v.items = items;
        v.item_count = 6;
        v.selected = 2;
        const std::vector<uint32_t> p = show(v, japanese ? "sign_in_ja" : "sign_in");
        EXPECT_TRUE(dark(at(p, 40, 40))) << "outside the form: the dark backdrop";
        EXPECT_GT(count(p, 470, 250, 970, 330, gold), 20) << "the gold title";
        EXPECT_GT(count(p, 470, 330, 970, 700, bright), 50) << "the fields' texts and labels";
    }
}

TEST_F(LobbyPagesGpu, TheConnectingCardAndTheAccountCard) {
    lobby.connection = LOBBY_CONNECTING;
    LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_CONNECTING);
    v.account_shown = "Somebody";
    std::vector<uint32_t> p = show(v, "connecting");
    EXPECT_GT(count(p, 560, 470, 880, 530, bright), 20) << "the name";
    EXPECT_TRUE(dark(at(p, 100, 900)));

    lobby_pages_reset_for_tests();
    const OnlineCardItem items[] = {{103, 0}, {134, 0}, {135, 0}, {136, 0}, {137, 0}};
    v = fixture_view(&lobby, LOBBY_PAGE_HOME, 10);
    v.items = items;
    v.item_count = 5;
    v.login = "somelogin";
    p = show(v, "account");
    EXPECT_GT(count(p, 480, 600, 960, 1000, red), 10) << "Delete Account in red";
    EXPECT_GT(count(p, 480, 240, 960, 310, gold), 20) << "the card's gold title";
    EXPECT_FALSE(gold(at(p, 100, 56))) << "the page's title dimmed behind the card";
}

TEST_F(LobbyPagesGpu, AQuestionCardAndTheRanksPopup) {
    const OnlineCardItem items[] = {{118, 0}, {119, 0}};
    LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME, 20);
    v.items = items;
    v.item_count = 2;
    std::vector<uint32_t> p = show(v, "question");
    EXPECT_GT(count(p, 540, 450, 900, 520, gold), 10) << "Stop searching? in gold";
    EXPECT_GT(count(p, 553, 530, 703, 620, bright), 5) << "the selected Yes";

    lobby_pages_reset_for_tests();
    lobby.rank.known = 1;
    lobby.rank.rank = 10;
    v = fixture_view(&lobby, LOBBY_PAGE_HOME, 26);
    const OnlineCardItem close[] = {{153, 0}};
    v.items = close;
    v.item_count = 1;
    p = show(v, "ranks");
    // Rank 1 stands at the bottom left with its plain disc (no face pictures here); rank 48 at
    // the top left is locked: a dark disc with a gold "?".
    const double zoom = 1040 / 956.4;
    // Card positions are scaled about the page's centre (720, 540) by 1040 / 956.4, about 1.087.
    // The unscaled top edge at y = 61 lands near 19, and x = 100 near 45.8.
    auto card_x = [&](double x) { return 720 + (x - 720) * zoom; };
    auto card_y = [&](double y) { return 540 + (y - 540) * zoom; };
    double x, y;
    // Places count from 0, so 0 is rank 1 and 47 is rank 48. The second argument works out as
    // floor(61.8) + 62 = 123.
    lobbypage_ranks_place(0, floor((1080 - 956.4) / 2) + 62, &x, &y);
    const Rgb rank1 = at(p, card_x(x), card_y(y));
    EXPECT_TRUE(rank1.r > 200 && rank1.g > 150 && rank1.b < 60) << "rank 1's plain disc";
    // Round: at 45 degrees, 0.85 of the plain disc's radius out, the disc (a diamond of that
    // radius, or of the black one's, ends before it); 1.2 of the black one's radius out, in
    // its quad's corner, the card's panel.
    const double plain = 0.88 * 40 * zoom, black = 40 * zoom, cos45 = sqrt(0.5);
    // The step is about 23 units on each axis. A diamond ends where the two steps add up to its
    // radius; 23 + 23 = 46 is past even the black one's 43.5, while the distance from the centre,
    // 32.5, is within the plain circle's 38.3.
    const Rgb inside = at(p, card_x(x) + 0.85 * plain * cos45, card_y(y) - 0.85 * plain * cos45);
    EXPECT_TRUE(inside.r > 200 && inside.g > 150 && inside.b < 60) << "inside the circle, past a diamond";
    // About 36.9 units on each axis: inside a square of half side 43.5, but 52.2 from the centre,
    // so a disc drawn as its whole quad would show here.
    const Rgb corner = at(p, card_x(x) + 1.2 * black * cos45, card_y(y) - 1.2 * black * cos45);
    EXPECT_FALSE(gold(corner) || bright(corner) || dark(corner)) << "outside the circle: the panel";
    lobbypage_ranks_place(47, floor((1080 - 956.4) / 2) + 62, &x, &y);
    EXPECT_GT(count(p, card_x(x) - 20, card_y(y) - 25, card_x(x) + 20, card_y(y) + 10, gold), 3) << "the ?";
    // 25 units to the side is past the 20-unit half width searched for the "?", so the disc's own
    // colour is read.
    const Rgb locked = at(p, card_x(x) + 25, card_y(y));
    EXPECT_TRUE(locked.r < 60 && locked.g < 50) << "the locked disc";
}

TEST_F(LobbyPagesGpu, AHundredLeaderboardRowsWithTheTwelfthSelected) {
    lobby.ranking.count = 100;
    LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME);
    std::vector<OnlineCardItem> items;
    for (int i = 0; i < 100; i++)
        items.push_back(OnlineCardItem{156, i});
    v.items = items.data();
    v.item_count = 100;
    v.selected = 11;
    v.tab = 3;
    std::vector<uint32_t> p;
    for (int pass = 0; pass < 2; pass++) {
        g_now += 400;
        ui_list_begin(&list, W, H);
        lobbypage_frame_begin(&list, 0, 0, W, H, &v);
        // The rows are drawn by a direct call instead of lobbypage_draw, so the test opens the
        // frame and advances the frame count itself.
        lobbypage_frame_record.frames++;
        lobbypage_leaderboard_list(58, 1324, 290, 1032);
    }
    p = read_back("leaderboard");
    // The 12th row (rows 4 to 13 in view) stands one above the last visible one, at 290 + 8 x 70.
    const double selected_y = 290 + 8 * 70 + 31;
    EXPECT_GT(count(p, 200, selected_y - 20, 500, selected_y + 20, bright), 20) << "its name in white";
    const double other_y = 290 + 4 * 70 + 31;
    // Unselected names can pass bright() as well, so the two rows are compared instead of asking
    // for none here.
    EXPECT_LT(count(p, 200, other_y - 20, 500, other_y + 20, bright),
              count(p, 200, selected_y - 20, 500, selected_y + 20, bright));
    EXPECT_GT(count(p, 1380, 290, 1400, 980, gold), 5) << "the scroll bar";
}

TEST_F(LobbyPagesGpu, TheHomePageOnEachTab) {
    // One identity order serves the three lists, which holds only while the room and friend maxima
    // don't exceed LOBBY_PEOPLE_MAX.
    static int32_t order[LOBBY_PEOPLE_MAX];
    for (int i = 0; i < LOBBY_PEOPLE_MAX; i++)
        order[i] = i;
    const int kinds[4] = {106, 105, 139, 156};
    const char* names[4] = {"home_rooms", "home_people", "home_friends", "home_leaderboard"};
    for (int tab = 0; tab < 4; tab++) {
        SCOPED_TRACE(tab);
        // A fresh state for each tab, so that the change of tab isn't drawn as a switch from the
        // one before.
        lobby_pages_reset_for_tests();
        LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME);
        v.tab = tab;
        v.room_order = v.people_order = v.friend_order = order;
        v.room_order_count = LOBBY_ROOMS_MAX;
        v.people_order_count = LOBBY_PEOPLE_MAX;
        v.friend_order_count = LOBBY_FRIENDS_MAX;
        std::vector<OnlineCardItem> items;
        for (int i = 0; i < 40; i++)
            items.push_back(OnlineCardItem{kinds[tab], i});
        v.items = items.data();
        v.item_count = (int)items.size();
        v.selected = 0; // the first row: the second is drawn unselected
        const std::vector<uint32_t> p = show(v, names[tab]);
        // The highlight's dark gold box on the selected tab only (its left inside edge).
        const LobbyTabBarState& bar = lobbypage_tab_bar_state;
        for (int i = 0; i < 4; i++) {
            const double x = bar.first_x + i * (bar.tab_width + 10) + 8;
            // Checks both ways: the selected tab must be brown and the other three must not. With
            // first_x 116 and tabs 294.5 wide, as the home page tests work out, the probes fall at
            // x 124, 428.5, 733 and 1037.5.
            EXPECT_EQ(brown(at(p, x, 144)), i == tab) << "tab " << i;
        }
        EXPECT_GT(count(p, 153, 370, 420, 412, bright), 20) << "the second row's name";
        if (tab == 1) {
            EXPECT_GT(count(p, 560, 200, 880, 238, bright), 20) << "Ranked Play";
        }
        if (tab == 2) {
            EXPECT_GT(count(p, 520, 370, 690, 412, green), 10) << "the second friend Available";
        }
    }
}

TEST_F(LobbyPagesGpu, ARoomPageWithBothReadyAQueueAndItsSettings) {
    LobbyRoom& r = lobby.room;
    r.id = 100;
    // The room carries the player's own name, which makes this player its host; the first two
    // members are the seated pair and the third waits in the queue.
    snprintf(r.name, sizeof r.name, "%s", lobby.own_name);
    r.settings = LobbyRoomSettings{1, 3, 8, 1, 1, 100, 1};
    r.member_count = 3;
    snprintf(r.members[0], LOBBY_NAME_SIZE, "%s", lobby.own_name);
    snprintf(r.members[1], LOBBY_NAME_SIZE, "%s", lobby.people[2].name);
    snprintf(r.members[2], LOBBY_NAME_SIZE, "%s", lobby.people[4].name);
    r.ready_count = 2;
    snprintf(r.ready[0], LOBBY_NAME_SIZE, "%s", r.members[0]);
    snprintf(r.ready[1], LOBBY_NAME_SIZE, "%s", r.members[1]);
    snprintf(r.code, sizeof r.code, "K7QZP");
    for (int japanese : {0, 1}) {
        SCOPED_TRACE(japanese);
        port_settings.japanese = japanese;
        lobby_pages_reset_for_tests();
        LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_ROOM);
        // The index of a 109 item is the member's place in the room, so 2 is the queued third
        // member.
        const OnlineCardItem items[] = {{109, 2}};
        v.items = items;
        v.item_count = 1;
        v.selected = 0;
        v.ready_offered = 1;
        const std::vector<uint32_t> p = show(v, japanese ? "room_ja" : "room");
        EXPECT_GT(count(p, 70, 300, 480, 400, blue), 200) << "both ready: the blue look";
        EXPECT_TRUE(gold(at(p, 508, 330))) << "the VS disc";
        EXPECT_GT(count(p, 84, 428, 240, 444, orange), 5) << "PLAYER QUEUE";
        EXPECT_GT(count(p, 180, 460, 400, 500, bright), 20) << "the selected queue row's name";
        EXPECT_GT(count(p, 1000, 206, 1260, 234, bright), 20) << "ROOM SETTINGS";
        EXPECT_GT(count(p, 1150, 760, 1330, 800, orange), 20) << "the room code";
    }
}

} // namespace

namespace {

TEST_F(LobbyPagesGpu, TheOfferRematchResultsAndTheSetStartingScreen) {
    LobbyOffer& o = lobby.offer;
    o = LobbyOffer{};
    snprintf(o.opponent, sizeof o.opponent, "%s", lobby.people[4].name);
    o.latency = 48;
    o.number6 = 30, o.number7 = 20, o.number8 = 2;
    o.state = LOBBY_OFFER_OFFERED;
    o.opponent_rank = 20;
    const OnlineCardItem answers[] = {{114, 0}, {115, 0}};
    LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME, 18);
    v.items = answers;
    v.item_count = 2;
    v.offer_fraction = 0.5;
    std::vector<uint32_t> p = show(v, "offer");
    // The 440 x 336 card at zoom 1.25: its countdown bar half filled, gold at its left half only.
    const double top = 540 - 336 * 1.25 / 2, left = 720 - 440 * 1.25 / 2;
    // With the card's top at 330 and its left edge at 445, the bar is probed at y = 586.25. The
    // filled probe is at x = 607.5 and the track's at 870, on either side of the half set by
    // offer_fraction.
    const double bar = top + (62 + 140 + 3) * 1.25;
    EXPECT_TRUE(gold(at(p, left + (40 + 90) * 1.25, bar)) || at(p, left + (40 + 90) * 1.25, bar).r > 200)
        << "the bar's filled part";
    EXPECT_FALSE(gold(at(p, left + (40 + 300) * 1.25, bar))) << "the bar's track";
    EXPECT_GT(count(p, 500, top, 940, top + 80, gold), 20) << "Next match in gold";

    lobby_pages_reset_for_tests();
    // o refers into lobby.offer, so the view built for the offer is drawn again with the new
    // fields.
    o.rematch = 1;
    o.rematch_numbers[0] = 3, o.rematch_numbers[1] = 2, o.rematch_numbers[2] = 1;
    lobby.rank.known = 1;
    lobby.rank.rank = 12;
    p = show(v, "rematch");
    EXPECT_GT(count(p, 600, 300, 840, 800, gold), 30) << "the title and the higher score in gold";

    lobby_pages_reset_for_tests();
    lobby.set_result = LobbySetResult{1, 3, {3, 1}, 20, {}};
    snprintf(lobby.set_result.winner, sizeof lobby.set_result.winner, "%s", lobby.people[4].name);
    const OnlineCardItem after[] = {{154, 0}, {155, 0}};
    v = fixture_view(&lobby, LOBBY_PAGE_HOME, 27);
    v.items = after;
    v.item_count = 2;
    p = show(v, "results");
    EXPECT_GT(count(p, 500, 250, 940, 900, bright), 50) << "the names, the 1 and the buttons";

    lobby_pages_reset_for_tests();
    v = fixture_view(&lobby, LOBBY_PAGE_HOME, 5);
    v.first_player = lobby.own_name;
    v.second_player = lobby.people[4].name;
    v.set_first_to = 3;
    p = show(v, "set_start");
    EXPECT_TRUE(gold(at(p, 720, 504))) << "the VS disc's gold face";
    EXPECT_GT(count(p, 500, 380, 940, 425, gold), 20) << "the title";
    EXPECT_TRUE(dark(at(p, 720, 360)) || at(p, 720, 360).r < 40) << "the band";
    EXPECT_GT(count(p, 580, 585, 860, 620, bright), 20) << "Connecting…";
}

} // namespace

namespace {

TEST_F(LobbyPagesGpu, APlayersReplaysCardDrawsItsRowsAndItsHighlightFollowsTheSelection) {
    // A global that the card and its keys share; it is filled here by hand and cleared again at
    // the end so that no rows are left for later tests.
    LobbyReplaysCard& c = lobby_replays_card;
    c = LobbyReplaysCard{};
    snprintf(c.subject, sizeof c.subject, "%s", lobby.people[4].name);
    for (int i = 0; i < 6; i++) {
        LobbyReplayRow& r = c.rows[i];
        replay_head_clear(&r.head);
        snprintf(r.head.players[0], sizeof r.head.players[0], "%s", lobby.people[4].name);
        snprintf(r.head.players[1], sizeof r.head.players[1], "%s", lobby.people[i].name);
        r.head.set = 1;
        r.head.online = 1;
        r.valid = 1;
    }
    c.row_count = 6;
    c.complete = 1;
    const LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME, LOBBY_CARD_REPLAYS);
    auto picture = [&](const char* name) {
        for (int pass = 0; pass < 2; pass++) {
            ui_list_begin(&list, W, H);
            lobbypage_replays_card(&list, 0, 0, W, H, &v);
        }
        EXPECT_EQ(ui_list_to_draw(&list), &list) << "whole: no letter missing";
        return read_back(name);
    };
    // A row's highlight: its box's warm fill, in a part of the row with nothing written on it.
    auto warm = [&](const std::vector<uint32_t>& p, int row) {
        // Rows stand 182 apart, so the boxes searched are y 328 to 360 for the first and 510 to
        // 542 for the second. The first holds 160 x 22 = 3520 pixels, of which over 500 must be
        // warm.
        const double y = 196 + 182 * row;
        return count(p, 1060, y + 132, 1300, y + 164,
                     [](Rgb c) { return c.r > 80 && c.r > c.g + 40 && c.g >= c.b; });
    };
    std::vector<uint32_t> p = picture("replays_card");
    EXPECT_GT(count(p, 80, 230, 600, 280, bright), 40) << "the first row's left name";
    EXPECT_GT(count(p, 80, 412, 600, 462, bright), 40) << "the second row's left name";
    EXPECT_GT(count(p, 560, 125, 880, 170, bright), 40) << "the player's name as the title";
    EXPECT_GT(warm(p, 0), 500) << "the first row highlighted";
    EXPECT_LT(warm(p, 1), 50);
    lobby_replays_card_keys(MENU_DOWN); // the card's own key
    ASSERT_EQ(c.selected, 1);
    p = picture("replays_card_down");
    EXPECT_LT(warm(p, 0), 50);
    EXPECT_GT(warm(p, 1), 500) << "the highlight on the second row";
    c = LobbyReplaysCard{};
}

} // namespace
