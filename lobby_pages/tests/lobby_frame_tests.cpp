// The lobby pages' frame: the layout's units and rows, the backdrop, the panel and the
// message line, the transition record, the masked passwords, the white fade frame by frame
// and the frame of page 14.
#include "lobby_pages/tests/lobby_fixture.h"

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_ui.h"
#include "replays/replay_test_seams.h"

#include "online/lobby_internal.h"
#include "online/lobby_test.h"

namespace {

// Adds nothing to the fixture; the name groups the tests that draw views directly through draw(),
// without the menu being opened.
class LobbyFrame : public LobbyPagesTest {};

TEST_F(LobbyFrame, TheLayoutsScaleWidthAndBottomRowFollowThePicture) {
    // The expected scale is height / 960 times the zoom: 1080 / 960 = 1.125, and 960 / 960 x 0.75
    // = 0.75. The page width is the picture's width over that scale, cut to a whole number: 1920 /
    // 1.125 = 1706.67 gives 1706. 1000 / 1.125 would be 888, so the lower limit of 1280 applies.
    // The bottom row lies 892 units down: 892 x 0.75 = 669, and 892 x 1.125 = 1003.5, expected as
    // 1004.
    struct Case {
        double width, height, zoom;
        double scale;
        int page_width;
        int bottom;
    } cases[] = {
        {1920, 1080, 0, 1.125, 1706, 1004},      // zoom 0 draws at zoom 1
        {1000, 1080, 1, 1.125, 1280, 1004},      // narrower than 4:3: 1280 units, clipped
        {1440, 1080, 1, 1.125, 1280, 1004},      // exactly 4:3
        {1280, 960, 0.75, 0.75, 1706, 18 + 651}, // the report card's zoom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " zoom " << c.zoom);
        LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME);
        v.zoom = c.zoom;
        // The draw has to come first: it fills lobbypage_frame, which the next two checks read.
        EXPECT_EQ(draw(v, c.width, c.height), c.bottom);
        EXPECT_DOUBLE_EQ(lobbypage_frame.scale, c.scale);
        EXPECT_EQ(lobbypage_frame.page_width, c.page_width);
    }
}

// A quad is six vertices in the list, so vertex 0 belongs to the first quad drawn and vertex_count
// - 6 is the first vertex of the last one. Drawing order is what puts the backdrop under the page
// and the white over it.
TEST_F(LobbyFrame, TheBackdropIsDarkExceptOverTheGameAndTheWhiteCoverComesLast) {
    for (int state : {0, 3, 4, 5, 6}) {
        SCOPED_TRACE(state);
        LobbyPageView v = fixture_view(&lobby, state);
        v.white_overlay = 100;
        draw(v);
        // Stops the case here if nothing was drawn, because the index vertex_count - 6 below would
        // be negative.
        ASSERT_GE(list.vertex_count, 6);
        const int backdrop = list.vertices[0].colour1 == ui_rgba(0, 150);
        EXPECT_EQ(backdrop, state != LOBBY_PAGE_OVER_GAME);
        EXPECT_EQ(list.vertices[list.vertex_count - 6].colour1, ui_rgba(0xFFFFFF, 100)) << "white over all";
        EXPECT_FLOAT_EQ(list.vertices[list.vertex_count - 6].x, 0);
    }
}

TEST_F(LobbyFrame, ThePanelIsWholeAfterTheLobbyPagesElseItFollowsThePanelFade) {
    // The panel's vertices carry the list's alpha: compare the first panel colour with a
    // drawing at full alpha.
    auto panel_colour = [&](int before, int state, double fade) {
        // Forgets the page of the previous call, so the only page change the second draw sees is
        // the one from before to state.
        lobby_pages_reset_for_tests();
        LobbyPageView v = fixture_view(&lobby, before);
        draw(v);
        // The same view with a new page state makes this draw a page change. Which page came
        // before decides whether panel_fade is used at all.
        v.page_state = state;
        v.panel_fade = fade;
        draw(v);
        return list.vertices[6].colour1; // after the backdrop
    };
    // The reference colour, taken with no fade. The calls below differ from it in the page before
    // or in the fade, so a different colour can only come from the fade rule.
    const uint32_t whole = panel_colour(LOBBY_PAGE_ROOM, LOBBY_PAGE_HOME, 0);
    EXPECT_EQ(panel_colour(LOBBY_PAGE_ROOM, LOBBY_PAGE_HOME, 0.6), whole) << "after the room: 255";
    EXPECT_EQ(panel_colour(LOBBY_PAGE_HOME, LOBBY_PAGE_ROOM, 1.0), whole) << "after the home: 255";
    EXPECT_EQ(panel_colour(LOBBY_PAGE_CONNECTING, LOBBY_PAGE_HOME, 0), whole);
    EXPECT_NE(panel_colour(LOBBY_PAGE_CONNECTING, LOBBY_PAGE_HOME, 0.6), whole)
        << "after connecting: 255 x 0.4";
    // The alpha is the top byte of the packed colour; a fade of 0.6 leaves 0.4 of it, so it must
    // be the smaller one.
    EXPECT_LT(panel_colour(LOBBY_PAGE_CONNECTING, LOBBY_PAGE_HOME, 0.6) >> 24, whole >> 24);
    EXPECT_EQ(panel_colour(LOBBY_PAGE_CONNECTING, LOBBY_PAGE_HOME, 1.0), 0u) << "faded out: nothing";
}

TEST_F(LobbyFrame, TheMessageLineShowsOnTheLobbyPagesAndOverTheGameButNotUnderTheAccountCards) {
    // The error flag picks the second colour of a pair, and the game page has a pair of its own. A
    // colour of 0 equals none of the four watched colours, so in those cases no count may grow.
    struct Case {
        int state, card, error;
        uint32_t colour; // 0: not drawn
    } cases[] = {
        {LOBBY_PAGE_HOME, 0, 0, 0xFFC46B},
        {LOBBY_PAGE_ROOM, 0, 1, 0xFF6B5E},
        {LOBBY_PAGE_HOME, 4, 0, 0},
        {LOBBY_PAGE_ROOM, 10, 0, 0},
        {LOBBY_PAGE_HOME, 14, 0, 0},
        {LOBBY_PAGE_HOME, 15, 0, 0xFFC46B},
        {LOBBY_PAGE_OVER_GAME, 0, 0, 0xFEC70A},
        {LOBBY_PAGE_OVER_GAME, 0, 1, 0xE4483C},
        {LOBBY_PAGE_SIGN_IN, 0, 0, 0}, // the form shows the line itself, in gold
        {LOBBY_PAGE_CONNECTING, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " card " << c.card << " error " << c.error);
        LobbyPageView v = fixture_view(&lobby, c.state, c.card);
        v.message_is_error = c.error;
        // The page's own pieces use some of these colours too: only what the line adds counts.
        const uint32_t colours[] = {0xFFC46B, 0xFF6B5E, 0xFEC70A, 0xE4483C};
        // Drawn once before the message is set, to count what the page itself draws in the four
        // colours; the second draw differs only by the message.
        draw(v);
        int before[4];
        for (int i = 0; i < 4; i++)
            before[i] = quads_of(ui_rgba(colours[i], 255));
        v.message = "Nobody answered";
        draw(v);
        // Checks both directions: the expected colour must gain quads and the other three must
        // not, so a line drawn in the wrong colour fails too.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(quads_of(ui_rgba(colours[i], 255)) > before[i], colours[i] == c.colour)
                << std::hex << colours[i];
    }
}

TEST_F(LobbyFrame, TabSwitchesSlideByDirectionAndNeverWithAPageChange) {
    // A reference to the live record, so each check reads what the latest draw left there.
    const LobbyFrameRecord& r = lobbypage_frame_record;
    LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME);
    draw(v);
    // The first draw has no earlier tab to slide from; 0 in switch_ms stands for no slide.
    EXPECT_EQ(r.switch_ms, 0u);
    // The clock moves between draws so that the start time of a new slide differs from that of the
    // one before.
    advance_ms(50);
    v.tab = 1;
    draw(v);
    EXPECT_EQ(r.switch_direction, 1) << "rooms to players";
    EXPECT_EQ(r.old_tab, 0);
    EXPECT_EQ(r.switch_ms, MenuTestInput::now);
    advance_ms(50);
    v.tab = 0;
    draw(v);
    EXPECT_EQ(r.switch_direction, -1) << "players to rooms";
    advance_ms(50);
    // Tab, friends flag and page state change together here. The page change must win: the slide
    // still running is dropped and the new tab starts none.
    v.tab = 2;
    v.friends_tab = 1;
    v.page_state = LOBBY_PAGE_ROOM;
    draw(v);
    EXPECT_EQ(r.switch_ms, 0u) << "a page change cancels and starts no slide";
    EXPECT_EQ(r.state_changed_ms, MenuTestInput::now);
    // The tab stays at 2 and only the flag goes from 1 to 0, which counts as a step back. The flag
    // therefore takes part in the order of the tabs and is not just a detail of one.
    v.friends_tab = 0;
    draw(v);
    EXPECT_EQ(r.switch_direction, -1) << "same tab, the friends flag fell";
}

TEST_F(LobbyFrame, AReportCardOverTheGameLeavesARunningSwitchAlone) {
    LobbyPageView v = fixture_view(&lobby, LOBBY_PAGE_HOME);
    draw(v);
    v.tab = 1;
    draw(v);
    // A copy taken while the slide runs. The card is drawn through the same function as the page,
    // so without an exception it would look like a page change and cancel the slide.
    const LobbyFrameRecord before = lobbypage_frame_record;
    ASSERT_NE(before.switch_ms, 0u);
    advance_ms(100);
    LobbyPageView card = fixture_view(&lobby, LOBBY_PAGE_OVER_GAME, 22);
    card.zoom = 0.75;
    draw(card);
    // Compares the whole record, its frame counter included: drawing the card must not count as a
    // frame of the page either.
    EXPECT_EQ(memcmp(&before, &lobbypage_frame_record, sizeof before), 0);
}

TEST_F(LobbyFrame, PasswordsAreMaskedOneMarkACharacterUpTo66AndTwoHeldAtOnce) {
    const std::string eighty(80, 'p');
    // The returned pointer is to storage the function keeps. Two results must be usable at once,
    // so the second call may not write over the first.
    const char* a = lobbypage_mask_password(eighty.c_str());
    const char* b = lobbypage_mask_password("12345");
    // The mark is one character of three UTF-8 bytes, so 66 marks are 198 bytes; the other 14 of
    // the 80 characters get no mark.
    EXPECT_EQ(strlen(a), 66u * 3);
    EXPECT_EQ(strncmp(a, "\xE2\x97\x8F", 3), 0);
    EXPECT_STREQ(b, "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
    EXPECT_EQ(strlen(a), 66u * 3) << "the first is still held";
    // The input is three characters of two, three and one bytes, six in all. Three marks of three
    // bytes make 9, where counting bytes would give 18.
    EXPECT_EQ(strlen(lobbypage_mask_password("\xC3\xA9\xE3\x81\x82x")), 9u) << "characters, not bytes";
    EXPECT_STREQ(lobbypage_mask_password(nullptr), "");
}

TEST_F(LobbyFrame, TheHintBarsSizesComeFromThePictureHeight) {
    // The size grows with the height but has a lower limit: 200 rows would give about 6 by the
    // proportion of the other cases, yet 10 is expected. The lettering is three quarters of the
    // size, cut to a whole number: 33 x 0.75 = 24.75 gives 24.
    struct Case {
        int height, size, lettering;
    } cases[] = {{1080, 33, 24}, {480, 15, 11}, {200, 10, 7}, {2160, 67, 50}};
    for (const Case& c : cases) {
        int32_t size = 0, lettering = 0;
        lobbypage_hint_sizes(c.height, &size, &lettering);
        EXPECT_EQ(size, c.size) << c.height;
        EXPECT_EQ(lettering, c.lettering) << c.height;
    }
}

// ---- The white fade.

class LobbyFade : public LobbyFrame {
  protected:
    // The fade and the page's frame read the menu's and the online page's global state, not a view
    // passed in. These tests therefore start with the menu open on the online page and the lobby's
    // home page showing.
    void SetUp() override {
        LobbyFrame::SetUp();
        menu_open(MENU_PAGE_ONLINE);
        menu_state.ctx_online_pages = 1;
        online_menu.page_open = 1;
        online_menu.lobby_state = LOBBY_PAGE_HOME;
    }
    // One frame of the per-frame update's fade step.
    void step(int frames = 1) {
        // The clock moves before the step, so a time the step records equals MenuTestInput::now
        // afterwards. The overlay changes by a fixed amount per call, whatever the milliseconds
        // between calls.
        for (int i = 0; i < frames; i++) {
            MenuTestInput::now += 16;
            lobby_page_fade_step();
        }
    }
};

TEST_F(LobbyFade, EnteringFadesToWhiteIn51FramesThenPlaysALobbyTrack) {
    // Closed first, undoing the set-up, so that the check below shows lobby_page_enter() opening
    // it.
    online_menu.page_open = 0;
    lobby_page_enter();
    EXPECT_EQ(online_menu.page_open, 1) << "the online page opened";
    const LobbyWhiteFade& f = lobby_white_fade;
    // 51 steps of 5 make exactly 255. The state stays 1 while the white rises and turns to 2, the
    // hold, in the same step that reaches full white.
    for (int frame = 1; frame <= 51; frame++) {
        step();
        ASSERT_EQ(f.overlay, frame * 5) << frame;
        ASSERT_EQ(f.state, frame < 51 ? 1 : 2) << frame;
    }
    EXPECT_EQ(lobby_page_is_white(), 1);
    ASSERT_EQ(tracks().size(), 1u);
    const int t = tracks()[0];
    // The lobby has eleven tracks, 0 to 11 without 8.
    EXPECT_TRUE((t >= 0 && t <= 7) || (t >= 9 && t <= 11)) << t;
    EXPECT_EQ(f.since, MenuTestInput::now);
}

TEST_F(LobbyFade, TheLobbyTrackIsNeverTheLastOneAndOnlyWithMusicOn) {
    for (uint32_t seed : {1u, 77u, 12345u, 0xDEADBEEFu}) {
        // last is an index into TRACKS below, not a track number: index 8 is track 9. Each of the
        // 44 pairs of seed and last track must pick another track than the last.
        for (int last = 0; last < 11; last++) {
            menu_music_seed_for_tests(seed | 1, last);
            tracks().clear();
            // One step short of white: state 1, overlay 250, target 255, step 5. The next step
            // reaches 255 and picks the track.
            lobby_white_fade = LobbyWhiteFade{1, 250, 255, 5, 0};
            step();
            ASSERT_EQ(tracks().size(), 1u);
            static const int TRACKS[11] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
            EXPECT_NE(tracks()[0], TRACKS[last]) << seed << " " << last;
        }
    }
    // With music off the fade must still go on to the hold; only the track is left out.
    settings()->music = 0;
    tracks().clear();
    lobby_white_fade = LobbyWhiteFade{1, 250, 255, 5, 0};
    step();
    EXPECT_TRUE(tracks().empty()) << "music off: none";
    EXPECT_EQ(lobby_white_fade.state, 2);
}

TEST_F(LobbyFade, TheWhiteHoldEndsByTimeFormsTheEndedConnectionAndThePeoplesLatencies) {
    // The hold lasts 3000 ms at most, 1500 ms once people are listed and the page is past
    // connecting. It ends at once when every other person's latency is known, on a form, or when
    // the connection has ended.
    struct Case {
        const char* what;
        int page_state;
        int people; // 0 none, 1 some latencies unknown, 2 all known
        uint32_t connection;
        int ends_after_ms; // the hold's age when it ends (0: the first hold frame)
    } cases[] = {
        {"nobody listed", LOBBY_PAGE_HOME, 0, LOBBY_IN, 3000},
        {"connecting", LOBBY_PAGE_CONNECTING, 1, LOBBY_IN, 3000},
        {"people listed", LOBBY_PAGE_HOME, 1, LOBBY_IN, 1500},
        {"in a room", LOBBY_PAGE_ROOM, 1, LOBBY_IN, 1500},
        {"every latency known", LOBBY_PAGE_HOME, 2, LOBBY_IN, 0},
        {"the sign-in form", LOBBY_PAGE_SIGN_IN, 1, LOBBY_IN, 0},
        {"the forgot-password form", LOBBY_PAGE_FORGOT_PASSWORD, 0, LOBBY_IN, 0},
        {"the connection ended", LOBBY_PAGE_CONNECTING, 0, LOBBY_ENDED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture_fill_lobby(&lobby_ui_snapshot);
        lobby_ui_snapshot.connection = c.connection;
        if (c.people == 0) lobby_ui_snapshot.people_count = 0;
        if (c.people == 2)
            for (int i = 0; i < LOBBY_PEOPLE_MAX; i++)
                if (i != 0) lobby_ui_snapshot.people[i].latency = 60; // the player's own row counts not
        // Set in every case, the last ones included: an unknown latency in the player's own row
        // must not keep the hold going.
        lobby_ui_snapshot.people[0].latency = -1;
        online_menu.lobby_state = c.page_state;
        // Already at its target of 255, so the single step below only changes the state to 2 and
        // records the start in since.
        lobby_white_fade = LobbyWhiteFade{1, 255, 255, 5, 0};
        step(); // white: the hold begins
        ASSERT_EQ(lobby_white_fade.state, 2);
        const uint64_t began = lobby_white_fade.since;
        // The limit of 4000 ms lies past the longest hold, so a hold that does not end fails the
        // checks below and does not loop for ever.
        while (lobby_white_fade.state == 2 && MenuTestInput::now - began < 4000) {
            // Calls the fade step directly, as step() would move the clock by 16 ms and miss the
            // exact millisecond of the end.
            MenuTestInput::now += 1;
            lobby_page_fade_step();
        }
        EXPECT_EQ(lobby_white_fade.state, 0);
        // The hold's end starts the way back: the state is 0 at once, while the overlay still has
        // to fall to the target.
        EXPECT_EQ(lobby_white_fade.target, 0);
        // An expected 0 is measured as 1, because the loop moves the clock by a millisecond before
        // its first step.
        EXPECT_EQ((int)(MenuTestInput::now - began), c.ends_after_ms ? c.ends_after_ms : 1);
    }
}

TEST_F(LobbyFade, LeavingPlaysTheBackSoundDisconnectsAtWhiteThenClosesAtClear) {
    // Stands for a text field being typed in. Leaving must let go of it, or the menu would keep
    // pointing at the password's text.
    menu_state.field_text = lobby_ui.password;
    lobby_page_leave();
    // Reading the sounds also empties their list, which is why the last check of this test finds
    // none.
    EXPECT_EQ(sounds(), std::vector<std::string>{"common 147"});
    EXPECT_EQ(menu_state.field_text, nullptr);
    const LobbyWhiteFade& f = lobby_white_fade;
    for (int frame = 1; frame <= 51; frame++) {
        step();
        ASSERT_EQ(f.overlay, frame * 5);
    }
    EXPECT_EQ(f.state, 4);
    // The disconnect waits until the picture is fully white and happens once; the way back to
    // clear must not repeat it.
    EXPECT_EQ(menu_lobby_calls.disconnects, 1);
    EXPECT_EQ(tracks(), std::vector<int>{29});
    // State 4 draws only the white cover over the game's picture.
    ui_list_begin(&menu_draw_state.list, 1920, 1080);
    lobby_page_frame();
    EXPECT_EQ(menu_draw_state.list.vertex_count, 6);
    EXPECT_EQ(menu_draw_state.list.vertices[0].colour1, ui_rgba(0xFFFFFF, 255));
    for (int frame = 1; frame <= 51; frame++) {
        // Checked before each step, the 51st included, so the menu may close only in the step that
        // brings the overlay to 0.
        ASSERT_EQ(menu_state.open, 1) << frame;
        step();
        ASSERT_EQ(f.overlay, 255 - frame * 5);
    }
    EXPECT_EQ(menu_state.open, 0);
    EXPECT_EQ(online_menu.page_open, 0);
    EXPECT_EQ(f.state, 0);
    EXPECT_EQ(f.step, 5);
    // The step that ends the fade leaves its speed at 5. One more step at rest sets it back to 13,
    // the speed of an ordinary fade out.
    step();
    EXPECT_EQ(f.step, 13) << "at rest the step returns to 13";
    EXPECT_EQ(lobby_page_is_open(), 0);
    EXPECT_TRUE(sounds().empty()) << "nothing else sounds";
}

TEST_F(LobbyFade, LeavingToWaitInTrainingEntersTrainingAtWhite) {
    // This flag alone changes what happens at white: training is entered in place of the
    // disconnect, the menu closes in that same step, and the overlay goes to 0 with no fade back.
    training_match_state.waiting = 1;
    lobby_page_leave();
    step(51);
    EXPECT_EQ(training_sides(), std::vector<int>{1});
    EXPECT_EQ(menu_state.open, 0);
    EXPECT_EQ(online_menu.page_open, 0);
    EXPECT_EQ(lobby_white_fade.state, 0);
    EXPECT_EQ(lobby_white_fade.overlay, 0);
    EXPECT_EQ(menu_lobby_calls.disconnects, 0);
    EXPECT_TRUE(tracks().empty());
    EXPECT_EQ(log.count("online: matchmaking: training entered from the lobby"), 1);
}

TEST_F(LobbyFade, WhileEnteringThePageShowsOnlyTheWhiteCoverOfItsOverlay) {
    lobby_page_enter();
    step(10);
    ui_list_begin(&menu_draw_state.list, 1920, 1080);
    lobby_page_frame();
    // One quad of six vertices: the cover alone. After 10 steps of 5 its alpha is 50, and the page
    // beneath is not drawn yet.
    ASSERT_EQ(menu_draw_state.list.vertex_count, 6);
    EXPECT_EQ(menu_draw_state.list.vertices[0].colour1, ui_rgba(0xFFFFFF, 50));
    // Back from a set: the page shows at once and the white fades out by 13 a frame.
    lobby_white_fade = LobbyWhiteFade{};
    lobby_page_fade_in();
    EXPECT_EQ(lobby_page_is_white(), 1);
    step();
    EXPECT_EQ(lobby_white_fade.overlay, 242);
    // From 242, 19 steps of 13 take off 247 and would end at -5; the overlay has to stop at 0.
    step(19);
    EXPECT_EQ(lobby_white_fade.overlay, 0) << "the last step snaps to the target";
}

TEST_F(LobbyFade, ThePageIsOpenOnlyWithTheMenuOpen) {
    EXPECT_EQ(lobby_page_is_open(), 1);
    menu_state.open = 0;
    EXPECT_EQ(lobby_page_is_open(), 0);
    // Full white by itself is not enough: with the menu closed the page does not count as white.
    lobby_white_fade.overlay = 255;
    EXPECT_EQ(lobby_page_is_white(), 0);
    menu_state.open = 1;
    EXPECT_EQ(lobby_page_is_white(), 1);
}

// ---- The frame of page 14.

TEST_F(LobbyFade, TheFramesViewPulsesWhileConnectingAndClampsTheSelection) {
    online_menu.lobby_state = LOBBY_PAGE_CONNECTING;
    // A whole multiple of 1200 ms, where the pulse is at its brightest; 600 ms later it is
    // expected at 77.
    MenuTestInput::now = 1200 * 1000;
    lobby_page_frame();
    EXPECT_EQ(lobby_page_view()->pulse, 255);
    MenuTestInput::now += 600;
    lobby_page_frame();
    EXPECT_EQ(lobby_page_view()->pulse, 77);
    EXPECT_EQ(menu_draw_state.animating, 1) << "the pulse keeps the menu drawing";
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    lobby_page_frame();
    EXPECT_EQ(lobby_page_view()->pulse, 255) << "no search, no offer: steady";
    EXPECT_EQ(lobby_page_view()->selected, 0) << "an empty list selects 0";
    EXPECT_EQ(lobby_page_view()->white_overlay, 0);
    // The message line belongs to one page state.
    snprintf(lobby_ui.message, sizeof lobby_ui.message, "Signed out.");
    // Written for another page than the one showing, so the next frame has to hide the text and
    // also drop it.
    lobby_ui.message_page_state = LOBBY_PAGE_SIGN_IN;
    lobby_page_frame();
    EXPECT_STREQ(lobby_page_view()->message, "");
    // ... and, once the page state differed, it is gone for good; a new one for this page shows.
    lobby_ui.message_page_state = LOBBY_PAGE_HOME;
    lobby_page_frame();
    EXPECT_STREQ(lobby_page_view()->message, "");
    lobby_show_message("Signed out.", 0);
    lobby_page_frame();
    EXPECT_STREQ(lobby_page_view()->message, "Signed out.");
    EXPECT_EQ(lobby_page_view()->translate, menu_translate);
    EXPECT_EQ(lobby_page_view()->key_cap, menu_draw_action_key);
}

// The set-starting screen after a card keeps the dimming the card left and leaves out its own;
// with no card dimming the page it dims the page itself. One dimming either way, never two.
TEST_F(LobbyFade, TheSetScreenOverAPageACardDimmedDrawsNoDimmingOfItsOwn) {
    // A closing card's dimming fades over 170 ms, so 85 ms after the close half of 153 is left,
    // about 77. After 400 ms nothing is left and the screen dims the page itself at 153.
    struct Case {
        const char* what;
        int card_before;   // open until ms_before the screen, then the screen
        int closed_before; // the card closed ms_before the screen (0: open up to it)
        uint64_t ms_before;
        int undimmed;
        uint32_t alpha; // of the one dimming drawn
    } cases[] = {
        {"straight from the page", 0, 0, 400, 0, 153},
        {"straight after the offer card", 18, 0, 400, 1, 153},
        {"85 ms after a card closed", 3, 1, 85, 1, 77},
        {"a while after a card closed", 3, 1, 400, 0, 153},
    };
    // Begins the menu's list anew each time, so the search for dimmings below sees the last frame
    // only.
    const auto frame = [](uint64_t ms) {
        MenuTestInput::now += ms;
        ui_list_begin(&menu_draw_state.list, 1920, 1080);
        lobby_page_frame();
    };
    snprintf(lobby_ui.set_names[0], sizeof lobby_ui.set_names[0], "Tamsin");
    snprintf(lobby_ui.set_names[1], sizeof lobby_ui.set_names[1], "Oswin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The card animation outlives a frame, so each case has to start without the one before
        // it.
        lobby_pages_reset_for_tests();
        online_menu.card = c.card_before;
        // 20 frames of 16 ms let the card finish opening before it is closed or replaced.
        for (int i = 0; i < 20; i++)
            frame(16);
        if (c.closed_before) {
            online_menu.card = LOBBY_CARD_NONE;
            // The close is noticed in this frame and its time counts from here, which makes
            // ms_before the age of the closing when the screen comes.
            frame(16);
        }
        frame(c.ms_before);
        online_menu.card = LOBBY_CARD_SET_STARTING;
        // No time passes, so the screen appears at exactly the age the case names.
        frame(0);
        EXPECT_EQ(lobby_page_view()->set_start_undimmed, c.undimmed);
        const UiDrawList& list = menu_draw_state.list;
        std::vector<uint32_t> dims;
        // A dimming quad is known by its colour packed at the quad's own alpha, so one of any
        // strength is found. Quads with no red, green or blue, such as the black backdrop, are
        // passed over.
        for (int i = 0; i + 5 < list.vertex_count; i += 6)
            if ((list.vertices[i].colour1 & 0xFFFFFF) != 0 &&
                ui_rgba(0x060402, list.vertices[i].colour1 >> 24) == list.vertices[i].colour1)
                dims.push_back(list.vertices[i].colour1 >> 24);
        ASSERT_EQ(dims.size(), 1u);
        // Half of 153 is 76.5, so a difference of one is allowed for rounding.
        EXPECT_NEAR(double(dims[0]), double(c.alpha), 1);
        // Back to the page: the card the screen replaced does not close after it.
        online_menu.card = LOBBY_CARD_NONE;
        frame(16);
        EXPECT_EQ(lobbypage_card_animation.closing_card, 0);
    }
    online_menu.card = LOBBY_CARD_NONE;
}

TEST_F(LobbyFade, TheOfferFractionAndTheSearchPhaseComeFromTheirTimes) {
    lobby_ui_snapshot.offer.state = LOBBY_OFFER_OFFERED;
    lobby_ui.offer_first_seen = MenuTestInput::now;
    // The offer runs 10000 ms from when it was first seen. After 2500 ms, 7500 remain: a fraction
    // of 0.75, and 7.5 seconds shown as 8. The later 8000 ms go 500 past the deadline, where the
    // fraction stays at 0 and does not turn negative.
    lobby_ui_snapshot.offer.deadline = MenuTestInput::now + 10000;
    MenuTestInput::now += 2500;
    online_menu.card = LOBBY_CARD_OFFER;
    lobby_page_frame();
    EXPECT_DOUBLE_EQ(lobby_page_view()->offer_fraction, 0.75);
    EXPECT_EQ(lobby_page_view()->offer_seconds, 8);
    MenuTestInput::now += 8000;
    lobby_page_frame();
    EXPECT_DOUBLE_EQ(lobby_page_view()->offer_fraction, 0) << "past its deadline";
    online_menu.card = LOBBY_CARD_NONE;
    lobby_ui_snapshot.offer.state = LOBBY_OFFER_NONE;
    lobby_ui_snapshot.seeking = 1;
    // The search repeats every 1700 ms: 2125 ms after its start it is 425 ms into the second
    // round, and 425 / 1700 = 0.25.
    lobby_ui.search_started = MenuTestInput::now - 1700 - 425;
    lobby_page_frame();
    EXPECT_DOUBLE_EQ(lobby_page_view()->searching_phase, 0.25);
}

} // namespace

namespace {

// Outside the test because the lambda that fills it captures nothing and can reach only storage of
// this kind.
std::vector<std::string> g_replay_texts;

TEST_F(LobbyFade, APlayersReplaysCardDrawsItsRowsThroughTheReplaysPagesDrawerInPlaceOfThePage) {
    LobbyReplaysCard& c = lobby_replays_card;
    // The card is one shared global, so it is emptied before the test and again at its end, to
    // leave no rows for other tests.
    c = LobbyReplaysCard{};
    snprintf(c.subject, sizeof c.subject, "Corvane");
    const char* names[2][2] = {{"Corvane", "Ysolde"}, {"Bramwick", "Corvane"}};
    for (int i = 0; i < 2; i++) {
        replay_head_clear(&c.rows[i].head);
        snprintf(c.rows[i].head.players[0], sizeof c.rows[i].head.players[0], "%s", names[i][0]);
        snprintf(c.rows[i].head.players[1], sizeof c.rows[i].head.players[1], "%s", names[i][1]);
        c.rows[i].valid = 1;
    }
    c.rows[1].saved = 1;
    c.row_count = 2;
    c.complete = 1;
    online_menu.card = LOBBY_CARD_REPLAYS;
    g_replay_texts.clear();
    replay_page_text_watch_for_tests([](const ReplayPageText* t) { g_replay_texts.push_back(t->text); });
    // Emptied just before the frame, so the check at the end speaks of this frame's texts alone.
    seen().clear();
    ui_list_begin(&menu_draw_state.list, 1920, 1080);
    lobby_page_frame();
    // Taken off before the checks, so that later drawing does not add to the list.
    replay_page_text_watch_for_tests(nullptr);
    auto has = [](const char* text) {
        for (const std::string& t : g_replay_texts)
            if (t == text) return true;
        return false;
    };
    EXPECT_TRUE(has("Ysolde")) << "the first row";
    EXPECT_TRUE(has("Bramwick")) << "the second row";
    EXPECT_TRUE(has("Corvane")) << "the player's name as the list's title";
    EXPECT_TRUE(has("Saved")) << "the saved row's tag";
    EXPECT_FALSE(has("Delete")) << "no deleting a lobby's replay";
    EXPECT_TRUE(seen().empty()) << "none of the lobby page's own texts";
    c = LobbyReplaysCard{};
}

TEST_F(LobbyFade, LeavingTheRoomPageWipesItsTypedPasswordAndForgetsTheLeavingMark) {
    // Static so that the hook's lambda, which captures nothing, can reach it; a static keeps its
    // contents, hence the clear().
    static std::vector<std::string> wiped;
    wiped.clear();
    lobby_test_hooks.wiped = [](const void*, size_t, const char* what) { wiped.push_back(what); };
    online_menu.lobby_state = LOBBY_PAGE_ROOM;
    snprintf(lobby_ui.room_password, sizeof lobby_ui.room_password, "tulip");
    lobby_actions.leaving_room = 1;
    // Two frames on the room page: the first records the page, the second sees it unchanged.
    // Neither may wipe the password.
    lobby_page_frame();
    lobby_page_frame();
    EXPECT_STREQ(lobby_ui.room_password, "tulip") << "kept on the room page";
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    // The first frame whose page state differs from the recorded one does the wiping and clears
    // the leaving mark.
    lobby_page_frame();
    EXPECT_EQ(lobby_actions.leaving_room, 0);
    // Compared over the whole field, since a string comparison would pass with just the first byte
    // cleared and the rest of the password still in memory.
    const char zero[sizeof lobby_ui.room_password] = {};
    EXPECT_EQ(memcmp(lobby_ui.room_password, zero, sizeof zero), 0) << "every byte wiped";
    EXPECT_EQ(wiped, std::vector<std::string>{"the room password field"});
    // A password typed on the home page's create-room card stays while the home page shows.
    online_menu.card = LOBBY_CARD_CREATE_ROOM;
    snprintf(lobby_ui.room_password, sizeof lobby_ui.room_password, "lilac");
    lobby_page_frame();
    lobby_page_frame();
    EXPECT_STREQ(lobby_ui.room_password, "lilac");
    lobby_test_hooks.wiped = nullptr;
}

} // namespace
