// The lobby pages' cards: the animation and dimming, the frame's zoom and heights, the player
// cards, the input-delay card, the offer line and the rank change view.
#include "lobby_pages/tests/lobby_fixture.h"

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_widgets.h"
#include "menus/menu_pages.h"

#include <algorithm>
#include <iterator>

namespace {

// Runs the lobby page's cards against the test clock and checks the animation values, the focus
// highlight, the texts and shapes drawn, and the numbers the helpers work out. The frame method
// moves the clock, sets view.card and draws the page, so a different card from one call to the
// next starts an opening or a closing. The animation and the highlight live in globals that carry
// over between frames, so the order of the calls and their milliseconds matter. Tests of a single
// piece call begin and then the piece itself.
class LobbyCards : public LobbyPagesTest {
  protected:
    // One frame of the page with the view's card, after ms.
    void frame(int card, uint64_t ms = 16) {
        // The clock moves before the draw, so ms is the time that has passed since the previous
        // frame when this one is drawn.
        advance_ms(ms);
        view.card = card;
        draw(view);
    }
};

TEST_F(LobbyCards, CardToCardTheOldFadesOutSlidingDownTheNewFadesInRisingAndTheDimStays) {
    const LobbyCardAnimation& a = lobbypage_card_animation;
    // A frame without a card comes first, so that card 3 is seen to open on the next one.
    frame(0);
    frame(3);
    // The frame that first sees a card is time zero of its animation: it is fully transparent and
    // 16 units away from its place.
    EXPECT_DOUBLE_EQ(a.card_alpha, 0);
    EXPECT_DOUBLE_EQ(a.card_slide, 16);
    // 300 ms is longer than both the 220 ms fade and the 260 ms slide, so the card is at rest.
    frame(3, 300);
    EXPECT_DOUBLE_EQ(a.dim, 1);
    EXPECT_DOUBLE_EQ(a.card_alpha, 1);
    frame(6);
    EXPECT_EQ(a.closing_card, 3);
    EXPECT_DOUBLE_EQ(a.closing_alpha, 1);
    EXPECT_DOUBLE_EQ(a.closing_slide, 0);
    EXPECT_DOUBLE_EQ(a.card_alpha, 0);
    EXPECT_DOUBLE_EQ(a.dim, 1) << "the dimming stays";
    frame(6, 85);
    // Opacity and slide run on different clocks: after 85 ms the fade is at 85 / 220, about 0.39,
    // while the slide takes the eased value of 85 / 260.
    EXPECT_DOUBLE_EQ(a.card_alpha, 85.0 / 220);
    EXPECT_DOUBLE_EQ(a.card_slide, (1 - ui_ease_out(85.0 / 260)) * 16);
    EXPECT_EQ(a.closing_card, 3) << "half-way out";
    frame(6, 85);
    EXPECT_EQ(a.closing_card, 0) << "gone after 170 ms";
    // The last card closes: the dimming fades over 170 ms.
    frame(0, 300);
    // The 300 ms passed before the closing was seen, so they do not count; the fade begins at this
    // frame and is at 85 / 170 = 0.5 after the next.
    EXPECT_DOUBLE_EQ(a.dim, 1);
    frame(0, 85);
    EXPECT_DOUBLE_EQ(a.dim, 0.5);
    frame(0, 85);
    EXPECT_DOUBLE_EQ(a.dim, 0);
    // The closing time is that of the first frame without a card, two steps of 85 ms ago.
    EXPECT_EQ(lobbypage_card_closed_ms, MenuTestInput::now - 170) << "the page's highlight fades in from it";
}

TEST_F(LobbyCards, WhileACardClosesTheNextCardsHighlightStillGlidesFromButtonToButton) {
    const OnlineCardItem items[] = {{118, 0}, {119, 0}};
    view.items = items;
    view.item_count = 2;
    view.selected = 0;
    frame(3);
    frame(3, 300);
    frame(6); // the kick card closes over 170 ms while the leave card opens
    const LobbyFocus& f = lobbypage_focus_state;
    // Index 0 of current and target is the x position, the one that changes between two buttons
    // side by side.
    const double yes = f.current[0];
    view.selected = 1;
    frame(6);
    EXPECT_DOUBLE_EQ(f.current[0], yes) << "the glide starts where the highlight stands";
    // 45 ms after the selection changed the glide is under way, and only 61 ms of the old card's
    // 170 ms have passed, so both run at once.
    frame(6, 45);
    ASSERT_EQ(lobbypage_card_animation.closing_card, 3) << "still closing";
    EXPECT_GT(f.current[0], yes);
    EXPECT_LT(f.current[0], f.target[0]) << "half-way, not jumped";
    // 105 ms into the glide the highlight has arrived, still before the old card is gone at 170
    // ms.
    frame(6, 60);
    EXPECT_DOUBLE_EQ(f.current[0], f.target[0]);
}

TEST_F(LobbyCards, TheReportCardComesAndGoesAtOnceAndAPageChangeTakesTheDimAway) {
    const LobbyCardAnimation& a = lobbypage_card_animation;
    frame(0);
    frame(22);
    EXPECT_DOUBLE_EQ(a.dim, 0);
    // Other cards leave a closing copy behind for 170 ms; this one must leave none.
    frame(0);
    EXPECT_EQ(a.closing_card, 0);
    frame(9);
    frame(9, 300);
    // The page and the card change in the same frame. Card 9 was fully dimmed by then, so a dim of
    // 0 means the usual fade was skipped.
    view.page_state = LOBBY_PAGE_ROOM;
    frame(0);
    EXPECT_EQ(a.closing_card, 0) << "no closing copy with a page change";
    EXPECT_DOUBLE_EQ(a.dim, 0) << "the dimming goes at once";
}

TEST_F(LobbyCards, TheClosingCopyKeeps256ItemsAndASelectionPastThemDrawsNoHighlight) {
    std::vector<OnlineCardItem> items;
    for (int i = 0; i < 560; i++)
        items.push_back(OnlineCardItem{159, i});
    view.items = items.data();
    view.item_count = 560;
    view.selected = 300;
    frame(28);
    frame(28, 300);
    // The view's items vanish in the same frame as the card, so the closing copy can only come
    // from what was kept of the earlier frame.
    view.item_count = 0;
    frame(23);
    const LobbyCardAnimation& a = lobbypage_card_animation;
    EXPECT_EQ(a.closing_card, 28);
    EXPECT_EQ(a.closing_items_count, 256);
    // Index 300 is past the 256 kept items, so the selection becomes -1 and does not point outside
    // the copy.
    EXPECT_EQ(a.closing_selected, -1);
    // With index 3 inside the kept part, the selection survives the same change of card.
    view.selected = 3;
    view.item_count = 560;
    frame(28, 300);
    frame(23, 300);
    EXPECT_EQ(a.closing_selected, 3);
}

TEST_F(LobbyCards, EveryCardOfTheTableDrawsWithTheFullestContents) {
    fixture_fill_lobby(&lobby_ui_snapshot);
    lobby_fill_placeholder_names(nullptr); // every name at its widest
    view.lobby = &lobby_ui_snapshot;
    view.subject = lobby_ui_snapshot.people[3].name;
    view.friend_request_name = lobby_ui_snapshot.friends[2].name;
    view.card_message = "WWWWWWWWWWWWWWW sent you out of the room. WWWWWWWWWWWWWWW WWWWWWWWWWWWWWW";
    lobby_ui_snapshot.found.count = 10;
    view.results_shown = 10;
    std::vector<OnlineCardItem> items;
    // One item of each kind from 101 to 159 makes 59, so index 58, used below, is the last.
    for (int kind = 101; kind <= 159; kind++)
        items.push_back(OnlineCardItem{kind, 0});
    view.items = items.data();
    view.item_count = (int)items.size();
    view.selected = 0;
    frame(0, 300);
    // The page without a card is the baseline, so that the vertex count below can tell a drawn
    // card from the page alone.
    const int page_alone = list.vertex_count;
    // Cards 0, 5, 18, 22, 27 and 29 are left out: the loop still draws with them, but their vertex
    // count is not checked.
    const int drawn_here[] = {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 19, 20, 21, 23, 24, 25, 26, 28};
    for (int card = 0; card < 30; card++) {
        SCOPED_TRACE(card);
        for (int selected : {0, 20, 58}) {
            view.selected = selected;
            // The first frame after a change of card has the new card at opacity 0; the second,
            // 300 ms later, shows it fully.
            frame(card, 300);
            frame(card, 300);
        }
        const bool here =
            std::find(std::begin(drawn_here), std::end(drawn_here), card) != std::end(drawn_here);
        if (here) {
            EXPECT_GT(list.vertex_count, page_alone + 60) << "the card drawn over the page";
        }
    }
    view.page_state = LOBBY_PAGE_OVER_GAME;
    frame(22);
    frame(18);
}

TEST_F(LobbyCards, TallCardsZoomToFitAndHeightsAddUp) {
    begin();
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 600, 900, "Tall", 0);
    const double page = 1080.0 / 1080;
    // 1040 of the page's 1080 units are available: 1040 / 900 is about 1.16 and is used as it is,
    // while 1040 / 400 = 2.6 for the next card is held at 1.25.
    EXPECT_NEAR(card.canvas.scale, page * 1040 / 900, 1e-9) << "below 1.25";
    EXPECT_DOUBLE_EQ(card.top, 90);
    // With a title the content begins 62 below the card's top, 90 + 62 = 152; without one, only 26
    // below it.
    EXPECT_DOUBLE_EQ(card.y, 152);
    lobbypage_card_frame(&card, 600, 400, nullptr, 0);
    EXPECT_NEAR(card.canvas.scale, page * 1.25, 1e-9);
    EXPECT_DOUBLE_EQ(card.y, card.top + 26);
    EXPECT_DOUBLE_EQ(lobbypage_card_height(1, nullptr, 0, 1, 0), 152) << "a question without text";
    const double blocks[2] = {88, 40};
    // The sum is 340: the 12 after the first block is the gap between the two blocks, and each of
    // the three rows takes 46.
    EXPECT_DOUBLE_EQ(lobbypage_card_height(0, blocks, 2, 3, 1), 26 + 88 + 12 + 40 + 3 * 46 + 12 + 24);
    EXPECT_DOUBLE_EQ(lobbypage_member_card_height(2), 282);
    // Two more than in the line above add 92, which is 46 each.
    EXPECT_DOUBLE_EQ(lobbypage_member_card_height(4), 374);
}

TEST_F(LobbyCards, HeadersAreTallerWithAStatusAndNumbersShowTheirDisconnectRate) {
    begin();
    LobbyStatPair pairs[2];
    EXPECT_EQ(
        lobbypage_card_header(&lobbypage_frame.canvas, 300, "Somebody", pairs, 0, "40 ms", 0xFFFFFF, 1, 1),
        128);
    EXPECT_EQ(lobbypage_card_header(&lobbypage_frame.canvas, 300, "Somebody", pairs, 0, nullptr, 0, 0, 0),
              88);
    // The rate is divided by counted, not by matches: 3 of 40 is 7.5 percent and shows as 7%,
    // where 3 of 50 would give 6%. Below 10 counted matches there is a dash.
    struct Case {
        int known, matches, counted, disconnects;
        const char* value;
        const char* dc;
    } cases[] = {{1, 9, 9, 1, "9", "\xE2\x80\x94"},
                 {1, 12, 10, 1, "12", "10%"},
                 {1, 50, 40, 3, "50", "7%"},
                 {0, 0, 0, 0, "\xE2\x80\x94", "\xE2\x80\x94"}};
    for (const Case& c : cases) {
        // The numbers count only if the stats carry the asked name, compared without regard to
        // case; an empty name matches nobody and gives dashes.
        snprintf(lobby.stats.name, LOBBY_NAME_SIZE, "%s", c.known ? "Lookedup" : "");
        lobby.stats.matches = c.matches;
        lobby.stats.counted = c.counted;
        lobby.stats.disconnects = c.disconnects;
        EXPECT_EQ(lobbypage_player_numbers(&lobby, "LOOKEDUP", pairs), 2);
        EXPECT_STREQ(pairs[0].value, c.value);
        EXPECT_STREQ(pairs[1].value, c.dc);
        EXPECT_STREQ(pairs[1].label, "DC");
    }
    lobby.own_stats_known = 1;
    lobby.own_stats[0] = 30;
    lobby.own_stats[1] = 20;
    lobby.own_stats[2] = 5;
    lobbypage_player_numbers(&lobby, lobby.own_name, pairs);
    // The own rate is own_stats[2] over own_stats[1], 5 / 20; dividing by own_stats[0] would give
    // 16%.
    EXPECT_STREQ(pairs[1].value, "25%");
}

TEST_F(LobbyCards, OrdinalsInEnglishAndNoneInJapanese) {
    // 11, 12, 13 and 111 take "th" in spite of their last digit, so the last two digits must be
    // looked at first.
    const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},
                                                 {4, "4th"},   {11, "11th"}, {12, "12th"},
                                                 {13, "13th"}, {21, "21st"}, {111, "111th"}};
    char out[16];
    for (const auto& c : cases) {
        lobbypage_ordinal(c.first, 0, out, sizeof out);
        EXPECT_STREQ(out, c.second);
    }
    lobbypage_ordinal(3, 1, out, sizeof out);
    EXPECT_STREQ(out, "3");
}

TEST_F(LobbyCards, MemberCardsOfferTheHostsButtonsAndMissingItemsAreUnavailable) {
    const char* member = lobby.people[5].name;
    view.subject = member;
    lobby.room.member_count = 3;
    snprintf(lobby.room.members[0], LOBBY_NAME_SIZE, "%s", lobby.own_name);
    snprintf(lobby.room.members[2], LOBBY_NAME_SIZE, "%s", member);
    const OnlineCardItem items[] = {{140, 0}};
    view.items = items;
    view.item_count = 1;
    frame(7);
    frame(7, 300);
    EXPECT_TRUE(drawn("Replays", LOBBY_WARM_WHITE, 102)) << "Replays is not among the items: unavailable";
    // Being the host must not make Replays available, since its item is still missing.
    view.host = 1;
    frame(7, 300);
    EXPECT_TRUE(drawn("Replays", LOBBY_WARM_WHITE, 102));
}

TEST_F(LobbyCards, TheInputDelayCardShowsFramesBetweenArrowsOrDynamic) {
    char text[32];
    // A value from 0 up is a number of frames; -1 stands for Dynamic.
    lobbypage_delay_text(2, text, sizeof text);
    EXPECT_STREQ(text, "2f");
    lobbypage_delay_text(-1, text, sizeof text);
    EXPECT_STREQ(text, "Dynamic");
    view.input_delay = 2;
    frame(8);
    frame(8, 300);
    const int with_arrows = count_kind(UI_SHAPE_LINE, ui_rgba(LOBBY_WHITE, 255));
    EXPECT_GE(with_arrows, 4) << "two arrow heads";
    ASSERT_TRUE(drawn("INPUT DELAY", UI_GOLD)) << "the card's title";
    EXPECT_NEAR((find("INPUT DELAY")->left + find("INPUT DELAY")->right) / 2, 720, 1e-9);
    // The value between the arrows (at 632.5 and 813.5), the other choice's name after the key cap
    // at 850.
    ASSERT_TRUE(drawn("2f", LOBBY_WHITE));
    EXPECT_GT(find("2f")->left, 632.5);
    EXPECT_LT(find("2f")->right, 813.5);
    ASSERT_TRUE(drawn("Dynamic", LOBBY_MUTED));
    EXPECT_GT(find("Dynamic")->left, 858);
    EXPECT_FALSE(find("Fixed Value"));
    view.input_delay = -1;
    // The card has been open since the frames above, so a single 16 ms frame shows it at full
    // strength.
    frame(8, 16);
    EXPECT_EQ(count_kind(UI_SHAPE_LINE, ui_rgba(LOBBY_WHITE, 255)), 0) << "dynamic: no arrows";
    ASSERT_TRUE(drawn("Dynamic", LOBBY_WHITE)) << "the value";
    EXPECT_NEAR((find("Dynamic")->left + find("Dynamic")->right) / 2, 720, 1e-9);
    ASSERT_TRUE(drawn("Fixed Value", LOBBY_MUTED)) << "the label";
    // The value and the label swap: Dynamic was the label beside the key cap and is now the value,
    // so it must not appear twice.
    EXPECT_EQ(all("Dynamic").size(), 1u) << "the value alone";
    EXPECT_GT(find("Fixed Value")->left, 858);
    port_settings.japanese = 1;
    begin();
    lobbypage_delay_text(-1, text, sizeof text);
    EXPECT_STREQ(text, menu_translate("Dynamic"));
}

TEST_F(LobbyCards, TheOfferLineShowsWifiWithoutATagWhenThereIsNoCgnat) {
    begin();
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 560, 400, "Match found", 0);
    // The card's frame may draw such shapes itself, so the counts before the line are subtracted.
    const int rings_before = count_kind(UI_SHAPE_RING),
              outlines_before = count_kind(UI_SHAPE_ROUNDED_OUTLINE);
    EXPECT_EQ(lobbypage_offer_line(&card, card.y, "45 ms", "\xE2\x80\x94", 1, 0), 70);
    EXPECT_EQ(count_kind(UI_SHAPE_RING) - rings_before, 3);
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_OUTLINE) - outlines_before, 0) << "no CGNAT tag";
    lobbypage_offer_line(&card, card.y, "45 ms", "3%", 0, 1);
    // The second line goes into the same list and the first added no outline, so the 1 comes from
    // the CGNAT tag.
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_OUTLINE) - outlines_before, 1);
}

TEST_F(LobbyCards, TheRankChangeShowsTheOldRankThenFadesInTheNewAndRestartsOnANewMessage) {
    LobbyRankChange& r = lobby.rank_change;
    // A fall from rank 12, with 3 wins and 2 losses, to rank 11. The last value is the message
    // count, which tells a new message from the one already shown.
    r = LobbyRankChange{1, 12, 3, 2, 11, 0, 10, 1, 1};
    begin();
    EXPECT_DOUBLE_EQ(lobbypage_rank_change_time(&lobby), 0);
    advance_ms(599);
    begin();
    EXPECT_DOUBLE_EQ(lobbypage_rank_change_time(&lobby), 0);
    LobbyRankShown shown = lobbypage_rank_change_shown(&lobby, 0);
    EXPECT_EQ(shown.rank, 12);
    EXPECT_EQ(shown.losses, 10) << "the fall: rank 12's whole buffer filled";
    EXPECT_EQ(shown.mark, -10);
    EXPECT_EQ(shown.wins, 3);
    // 599 + 481 = 1080 ms. The old rank is held for 600 ms, then the time runs from 0 to 1 over
    // 1200 ms, so 480 / 1200 = 0.4.
    advance_ms(481);
    begin();
    const double at = lobbypage_rank_change_time(&lobby);
    EXPECT_DOUBLE_EQ(at, 0.4) << "1080 ms after it arrived";
    shown = lobbypage_rank_change_shown(&lobby, at);
    EXPECT_EQ(shown.rank, 11);
    EXPECT_DOUBLE_EQ(shown.alpha, 0);
    // The new rank fades in between 0.4 and 0.6, so 0.5 is half-way.
    shown = lobbypage_rank_change_shown(&lobby, 0.5);
    EXPECT_DOUBLE_EQ(shown.alpha, 0.5);
    shown = lobbypage_rank_change_shown(&lobby, 0.6);
    EXPECT_DOUBLE_EQ(shown.alpha, 1) << "faded in over 240 ms";
    // Only the count changes; the same ranks arriving again must still start the view from the
    // beginning.
    r.count = 2; // a new rank_change message
    advance_ms(100);
    begin();
    EXPECT_DOUBLE_EQ(lobbypage_rank_change_time(&lobby), 0) << "restarted";
    // Rising: the old rank's wins all filled.
    r = LobbyRankChange{1, 8, 4, 3, 9, 0, 10, 1, 3};
    shown = lobbypage_rank_change_shown(&lobby, 0.1);
    EXPECT_EQ(shown.rank, 8);
    EXPECT_EQ(shown.wins, 5);
    // The sign of the mark tells the row: positive is a win pip and negative a loss pip, counted
    // from 1.
    EXPECT_EQ(shown.mark, 5);
    // The same rank: the grown pip is marked.
    r = LobbyRankChange{1, 20, 2, 1, 20, 2, 2, 1, 4};
    EXPECT_EQ(lobbypage_rank_change_time(&lobby), -1) << "equal ranks animate nothing";
    EXPECT_EQ(lobbypage_rank_change_shown(&lobby, 1).mark, -2);
    // Without a valid rank change, the view falls back to the player's current rank and points.
    r.valid = 0;
    lobby.rank.known = 1;
    lobby.rank.rank = 30;
    lobby.rank.up_points = 4;
    shown = lobbypage_rank_change_shown(&lobby, 1);
    EXPECT_EQ(shown.rank, 30);
    EXPECT_EQ(shown.wins, 4);
}

} // namespace
