// The account forms and cards, the connecting card, the page header and the room's seats.
#include "lobby_pages/tests/lobby_fixture.h"

#include <math.h>

#include "lobby_pages/lobby_account.h"
#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_header.h"
#include "lobby_pages/lobby_widgets.h"

namespace {

// Draws the account pages, the connecting card, the page header and the room's seats into the
// fixture's vertex list and checks the result. A test sets fields of view and lobby, calls the
// drawing function, then looks up text runs by their words and counts quads by shape and colour;
// helpers that only work out a number or a text are called directly. Calling begin empties the
// list, so a test that draws twice needs it between the two draws, or the counts would add up.
class LobbyAccount : public LobbyPagesTest {
  protected:
    // The first begin happens here, so a test such as the Rename one can draw straight away and
    // calls begin only before its next draw.
    void SetUp() override {
        LobbyPagesTest::SetUp();
        begin();
    }
};

TEST_F(LobbyAccount, AWrongPasswordOutlinesThePasswordInRedWithARedMessage) {
    view.page_state = LOBBY_PAGE_SIGN_IN;
    view.password = "hunter";
    view.message = "Wrong account name or password.";
    view.message_is_error = 1;
    begin();
    lobbypage_account_form();
    // The count must be exactly 1: if the account name were outlined in the error colour too, it
    // would be 2.
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_OUTLINE, ui_rgba(0xE8261C, 179)), 1) << "the password field alone";
    EXPECT_TRUE(drawn(view.message, LOBBY_RED)) << "the message in red";
    // The middle of a run's two ends does not depend on how wide the words are, so this checks the
    // centring without knowing the text's width.
    EXPECT_NEAR((find(view.message)->left + find(view.message)->right) / 2, 720, 1e-9);
    view.message_is_error = 0;
    begin();
    lobbypage_account_form();
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_OUTLINE, ui_rgba(0xE8261C, 179)), 0);
    EXPECT_TRUE(drawn(view.message, LOBBY_GOLD)) << "a plain message in gold";
    // The message is still set from above, so both other forms are drawn with a notice. Only that
    // something was drawn is checked.
    for (int state : {1, 2}) {
        view.page_state = state;
        begin();
        lobbypage_account_form();
        EXPECT_GT(list.vertex_count, 0) << state;
    }
}

TEST_F(LobbyAccount, RenameIsDimmedUntilTheWaitHasPassed) {
    // The view keeps only a pointer to this array, so it must live as long as the draws.
    // view.selected is an index into it: 1 means the entry of kind 134, which is the Rename row.
    const OnlineCardItem items[] = {{103, 0}, {134, 0}, {135, 0}, {136, 0}, {137, 0}};
    view.items = items;
    view.item_count = 5;
    view.selected = 0;
    view.renaming_allowed = 0;
    lobbypage_account_card();
    // The third argument is the text's alpha out of 255; 102 is 40 percent. Without it, full
    // strength is expected.
    EXPECT_TRUE(drawn("Rename", LOBBY_WARM_WHITE, 102));
    EXPECT_TRUE(drawn("Recovery Code", LOBBY_WARM_WHITE)) << "the others at full strength";
    begin();
    view.renaming_allowed = 1;
    lobbypage_account_card();
    EXPECT_TRUE(drawn("Rename", LOBBY_WARM_WHITE));
    begin();
    view.renaming_allowed = 0;
    // Selection wins over dimming: renaming is still not allowed here, yet the selected row must
    // not be drawn at alpha 102.
    view.selected = 1; // selected: full strength
    lobbypage_account_card();
    EXPECT_TRUE(drawn("Rename", LOBBY_WHITE));
    EXPECT_TRUE(drawn("Delete Account", LOBBY_RED)) << "Delete Account in red";
}

TEST_F(LobbyAccount, TheTopRanksDayBarIsPurpleDuringAPeriodAndFullRedWithout) {
    // The last value is the period's deadline in milliseconds. 43,200,000 ms is 12 hours, so half
    // of a 24-hour day is left and the bar stands at 0.5.
    lobby.rank = LobbyRank{1, 48, 30, 0, 1, 48, MenuTestInput::now + 43200000};
    begin();
    int purple = 0;
    EXPECT_DOUBLE_EQ(lobbypage_day_bar(&purple), 0.5);
    EXPECT_EQ(purple, 1);
    lobbypage_account_card();
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_BOX, ui_rgba(0xD7B0FF, 255)), 1);
    // The deadline is still 12 hours ahead; clearing the flag alone makes the bar full, so the
    // remaining time must be ignored without a period.
    lobby.rank.flag = 0;
    begin();
    EXPECT_DOUBLE_EQ(lobbypage_day_bar(&purple), 1);
    // purple still holds 1 from the first call, so this also shows that the function writes 0 and
    // does not just leave the value alone.
    EXPECT_EQ(purple, 0);
    lobbypage_account_card();
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_BOX, ui_rgba(0xFFB0A0, 255)), 1);
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_BOX, ui_rgba(0xD7B0FF, 255)), 0);
    // A quad is six vertices, so the loop steps by six and looks at the first of each; i + 5 keeps
    // the whole quad inside the list.
    for (int i = 0; i + 5 < list.vertex_count; i += 6) {
        if (list.vertices[i].colour1 == ui_rgba(0xFFB0A0, 255)) {
            EXPECT_EQ(list.vertices[i].colour2, ui_rgba(LOBBY_RED, 255)) << "blending to the pages' red";
        }
    }
    lobby.rank = LobbyRank{1, 48, 30, 0, 1, 48, MenuTestInput::now - 5};
    begin();
    // The deadline lies 5 ms in the past. The share left is held at 0 and does not go negative.
    EXPECT_DOUBLE_EQ(lobbypage_day_bar(&purple), 0) << "the period's deadline passed";
}

TEST_F(LobbyAccount, AnEndedConnectionGivesA190UnitCardWithTryAgain) {
    lobby.connection = LOBBY_CONNECTING;
    EXPECT_DOUBLE_EQ(lobbypage_connecting_height(), 150);
    lobby.connection = LOBBY_ENDED;
    EXPECT_DOUBLE_EQ(lobbypage_connecting_height(), 190);
    view.message = "The lobby is down for maintenance. Please come back in a little while, thank you.";
    // A message too long for the standard card makes it taller. The exact height depends on the
    // wrapping, so only the lower bound is checked.
    EXPECT_GT(lobbypage_connecting_height(), 190);
    const OnlineCardItem items[] = {{101, 0}};
    view.items = items;
    view.item_count = 1;
    // The long message has to go before drawing, because the button position below is worked out
    // for the 190-unit card.
    view.message = nullptr;
    lobbypage_connecting();
    ASSERT_TRUE(drawn("Try again", LOBBY_WHITE)) << "the selected Try again";
    // In its button, 200 x 44 at 620, 68 above the 190-unit card's bottom.
    const LobbyTextRun* again = find("Try again");
    // The card's top is floor(890 / 2) = 445, so the button begins at 445 + 190 - 68 = 567 and its
    // text is centred 22 lower, at 589.
    const double button_top = floor((1080 - 190) / 2.0) + 190 - 68;
    EXPECT_DOUBLE_EQ(again->y, button_top + 22);
    EXPECT_NEAR((again->left + again->right) / 2, 720, 1e-9);
    EXPECT_GT(again->left, 620);
    EXPECT_LT(again->right, 820);
    EXPECT_FALSE(find("Connecting\xE2\x80\xA6")) << "the connection ended";
}

TEST_F(LobbyAccount, TheHeadersRateChipAndHoldRing) {
    char rate[16];
    // Below 10 matches, or with unknown numbers, a dash stands in for the rate. Fractions are cut,
    // not rounded: 2 of 30 is 6.67 percent and shows as 6%.
    struct Case {
        int known, matches, disconnects;
        const char* rate;
    } cases[] = {{1, 9, 1, "\xE2\x80\x94"}, {1, 10, 1, "10%"}, {1, 30, 2, "6%"}, {0, 50, 5, "\xE2\x80\x94"}};
    for (const Case& c : cases) {
        lobby.own_stats_known = c.known;
        lobby.own_stats[0] = c.matches;
        lobby.own_stats[2] = c.disconnects;
        lobbypage_disconnect_rate(rate, sizeof rate);
        EXPECT_STREQ(rate, c.rate) << c.matches;
    }
    // The rows show which state wins. Away comes before a running set in a room, and a room is
    // Playing only if a set runs and the player is among the first two; otherwise it is Queued.
    struct Chip {
        int dnd, room, set_running, ranked, first_two, seeking;
        const char* text;
        uint32_t colour;
    } chips[] = {
        {1, 1, 1, 0, 1, 0, "Away", LOBBY_ORANGE},
        {0, 1, 1, 1, 1, 0, "Ranked (Playing)", LOBBY_WARM_WHITE},
        {0, 1, 1, 0, 1, 0, "Room (Playing)", LOBBY_WARM_WHITE},
        {0, 1, 1, 0, 0, 0, "Room (Queued)", LOBBY_WARM_WHITE},
        {0, 1, 0, 0, 1, 0, "Room (Queued)", LOBBY_WARM_WHITE},
        {0, 0, 0, 0, 0, 1, "Ranked (Searching)", 0xFFC46B},
        {0, 0, 0, 0, 0, 0, "Available", LOBBY_GREEN},
    };
    for (const Chip& c : chips) {
        lobby.own_dnd = c.dnd;
        lobby.room.id = c.room ? 5 : 0;
        lobby.room.set_running = c.set_running;
        lobby.room.flag17 = c.ranked;
        lobby.room.member_count = 3;
        // Index 1 is the second of the two playing places. With another name there, the player is
        // only waiting, although the set runs.
        snprintf(lobby.room.members[1], LOBBY_NAME_SIZE, "%s", c.first_two ? lobby.own_name : "Someone");
        lobby.seeking = c.seeking;
        uint32_t colour = 0;
        EXPECT_STREQ(lobbypage_status_chip(&colour), c.text);
        EXPECT_EQ(colour, c.colour) << c.text;
    }
    // A full hold is 48 arcs, so progress times 48 gives the number to draw: 0.5 gives 24.
    EXPECT_EQ(lobbypage_hold_arcs(1), 48);
    EXPECT_EQ(lobbypage_hold_arcs(0.5), 24);
    EXPECT_EQ(lobbypage_hold_arcs(0), 0);
    view.hold_progress = 0.5;
    begin();
    lobbypage_header("ONLINE", 0);
    const UiCanvas& c = lobbypage_frame.canvas;
    float leftmost = 1e9f, rightmost = -1e9f;
    int arcs = 0;
    // Picks out the ring's arcs as gold line quads. The shape is in the low 16 bits of flags, so
    // the rest is masked off before comparing.
    for (int i = 0; i + 5 < list.vertex_count; i += 6) {
        if ((list.vertices[i].flags & 0xFFFF) != UI_SHAPE_LINE ||
            list.vertices[i].colour1 != ui_rgba(UI_GOLD, 255))
            continue;
        arcs++;
        for (int k = 0; k < 6; k++) {
            leftmost = std::min(leftmost, list.vertices[i + k].x);
            rightmost = std::max(rightmost, list.vertices[i + k].x);
        }
    }
    EXPECT_EQ(arcs, 24);
    // Vertices are in pixels, so the limit of 30 design units is multiplied by the canvas scale.
    EXPECT_LT(rightmost - leftmost, 30 * c.scale) << "the right half only";
    // The sign-in pages show the title alone.
    view.page_state = LOBBY_PAGE_SIGN_IN;
    begin();
    lobbypage_header("ONLINE", 0);
    EXPECT_EQ(count_kind(UI_SHAPE_RECTANGLE, ui_rgba(LOBBY_AMBER, 56)), 0);
    EXPECT_EQ(count_kind(UI_SHAPE_ROUNDED_OUTLINE, ui_rgba(LOBBY_GREEN, 128)), 0);
    ASSERT_EQ(seen().size(), 1u) << "the title alone";
    EXPECT_TRUE(drawn("ONLINE", UI_GOLD));
    EXPECT_DOUBLE_EQ(find("ONLINE")->left, 40);
    EXPECT_EQ(find("ONLINE")->size, 38);
    EXPECT_EQ(find("ONLINE")->shadow, UI_SHADOW_SOFT) << "the title's shadow style 2";
}

// "Ready" and "Not ready" cross-fade by the seat's transition value: for a ready player "Ready"
// comes in from the seat's outer edge while "Not ready" moves toward the middle; for a player who
// is not ready, or stopped being, the two swap these roles.
TEST_F(LobbyAccount, ReadyAndNotReadySlideTheirWaysInBothDirections) {
    // The opacities follow t directly, while the positions follow the eased value e.
    const double t = 0.5, e = ui_ease_out(t);
    // The text edges rest at 100 + 108 = 208 on a left seat and 700 - 108 = 592 on a right one. On
    // the left, Ready is 19 further in: for a ready player it glides from 215 to 227 while Not
    // ready goes from 208 to 220.
    struct Case {
        int ready, side;
        double ready_at, not_ready_at; // where each text begins (left seat) or ends (right seat)
        double ready_opacity;
    } cases[] = {
        {1, 0, 208 - 12 * (1 - e) + 19, 208 + 12 * e, t},
        {0, 0, 208 + 12 * e + 19, 208 - 12 * (1 - e), 1 - t},
        {1, 1, 592 + 12 * (1 - e), 592 - 12 * e, t},
        {0, 1, 592 - 12 * e, 592 + 12 * (1 - e), 1 - t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ready " << c.ready << ", side " << c.side);
        // The name is put in ready[0] in every case; only ready_count decides whether that entry
        // counts.
        lobby.room.ready_count = c.ready;
        snprintf(lobby.room.ready[0], LOBBY_NAME_SIZE, "%s", lobby.people[2].name);
        begin();
        lobbypage_seat(100, 300, 600, lobby.people[2].name, c.side, 0, t);
        const LobbyTextRun* ready = find("Ready");
        const LobbyTextRun* not_ready = find("Not ready");
        ASSERT_TRUE(ready && not_ready);
        // Left seats are compared by the text's beginning and right seats by its end, the edge
        // each is aligned on, so the text width does not matter.
        EXPECT_NEAR(c.side == 0 ? ready->left : ready->right, c.ready_at, 1e-9);
        EXPECT_NEAR(c.side == 0 ? not_ready->left : not_ready->right, c.not_ready_at, 1e-9);
        EXPECT_NEAR(ready->opacity, c.ready_opacity, 1e-9);
        EXPECT_NEAR(not_ready->opacity, 1 - c.ready_opacity, 1e-9);
    }
}

TEST_F(LobbyAccount, SeatsShowTheHostsChangesAndOnlyOthersLatencies) {
    lobby.room.id = 5;
    snprintf(lobby.room.name, LOBBY_NAME_SIZE, "%s", lobby.own_name);
    lobby.room.no_ready = 1;
    lobby.people[2].latency = 37;
    // A right seat (600 wide at 100): its texts end 108 in from its right edge, the status on the
    // line 60 below its top, the latency 30 below that.
    lobbypage_seat(100, 300, 600, lobby.people[2].name, 1, 0, 1);
    ASSERT_TRUE(drawn("Host making changes", 0x9AA0A8)) << "Host making changes";
    EXPECT_DOUBLE_EQ(find("Host making changes")->right, 592);
    EXPECT_DOUBLE_EQ(find("Host making changes")->y, 360);
    EXPECT_FALSE(find("Ready") || find("Not ready")) << "in place of the ready state";
    ASSERT_TRUE(drawn("37 ms", LOBBY_MUTED)) << "another player's latency";
    EXPECT_DOUBLE_EQ(find("37 ms")->right, 592);
    EXPECT_DOUBLE_EQ(find("37 ms")->y, 390);
    begin();
    lobby.room.no_ready = 0;
    lobbypage_seat(100, 300, 600, lobby.own_name, 0, 0, 1);
    // The unit is searched for, not a number, so the check holds whatever latency the own player
    // has.
    for (const LobbyTextRun& r : seen())
        EXPECT_EQ(r.text.find(" ms"), std::string::npos) << "the own seat shows no latency: " << r.text;
    ASSERT_TRUE(drawn("Not ready", LOBBY_DIM)) << "not ready";
    EXPECT_DOUBLE_EQ(find("Not ready")->left, 208);
    EXPECT_DOUBLE_EQ(find("Not ready")->opacity, 1);
    ASSERT_TRUE(find("Ready"));
    // A settled seat still puts both texts in the list; the one faded out has opacity 0, so its
    // opacity is checked and not its absence.
    EXPECT_DOUBLE_EQ(find("Ready")->opacity, 0) << "faded out";
    begin();
    // An empty name makes the seat empty; the single text means no ready state and no latency
    // either.
    lobbypage_seat(100, 300, 600, "", 0, 0, 0);
    ASSERT_TRUE(drawn("Empty Seat", LOBBY_DIM)) << "Empty Seat";
    EXPECT_DOUBLE_EQ(find("Empty Seat")->left, 208);
    EXPECT_EQ(seen().size(), 1u);
    begin();
    lobbypage_empty_seat(400);
    EXPECT_GT(quads_of(ui_rgba(LOBBY_AMBER, 77)), 100) << "dashes on four edges";
    ASSERT_TRUE(drawn("Empty Seat", LOBBY_DIM));
    EXPECT_DOUBLE_EQ(find("Empty Seat")->y, 400 + 31);
}

TEST_F(LobbyAccount, TheSingleFieldFormGrowsWithItsNoticeAndAnEmptyCodeLeavesItsPlace) {
    lobbypage_field_form("Rename", "You can change your username once a day.", "Username", "Newname", 1, 129,
                         520);
    const int plain = list.vertex_count;
    EXPECT_GT(plain, 0);
    view.message = "That name is taken.";
    view.message_is_error = 1;
    begin();
    lobbypage_field_form("Rename", "You can change your username once a day.", "Username", "Newname", 1, 129,
                         520);
    EXPECT_TRUE(drawn("That name is taken.", LOBBY_RED));
    EXPECT_TRUE(drawn("RENAME", UI_GOLD)) << "the card's title";
    view.message = nullptr;
    lobby.recovery_code[0] = 0;
    // The view is pointed at the lobby's buffer once; the code written there later shows up
    // without setting the view again.
    view.recovery_code_shown = lobby.recovery_code;
    begin();
    lobbypage_recovery_code();
    ASSERT_TRUE(drawn("RECOVERY CODE", UI_GOLD)) << "the title";
    EXPECT_EQ(find("RECOVERY CODE")->size, 32);
    EXPECT_NEAR((find("RECOVERY CODE")->left + find("RECOVERY CODE")->right) / 2, 720, 1e-9);
    const size_t without = seen().size();
    snprintf(lobby.recovery_code, LOBBY_NAME_SIZE, "ABCD-EFGH");
    begin();
    lobbypage_recovery_code();
    // One text more than with the empty code: the code itself appears and the other texts stay.
    EXPECT_EQ(seen().size(), without + 1);
    ASSERT_TRUE(drawn("ABCD-EFGH", LOBBY_GOLD)) << "the code in gold";
    EXPECT_EQ(find("ABCD-EFGH")->size, 44);
}

} // namespace
