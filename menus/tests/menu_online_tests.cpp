// The menu's glue of the online pages: the selection's clamp, the item helpers, the room
// latency check, the hold of A/LT, the Ready hold-back, the step behind the window, the key
// hints of every card and state, and the shared row values and lobby list helpers.
#include "menus/tests/menu_fixture.h"
#include "lobby_pages/lobby_pages.h"

#include <algorithm>

#include "online/lobby_internal.h"
#include "lobby_pages/lobby_page.h"
#include "lobby_pages/lobby_page_view.h"
#include "menus/menu_draw.h"
#include "online/lobby_test.h"
#include "lobby_pages/lobby_ui.h"

namespace {

// Shared ground for the tests below, which work on the program's global menu and lobby state
// instead of on objects of their own. The helpers write those globals directly, so a test can set
// up a page, card, item list or member list without a server and then call the menu's functions or
// run frames on it.
class MenuOnline : public MenuTest {
  protected:
    // The base fixture is set up first and the lobby globals are cleared after it, so leftovers of
    // an earlier test can't reach the next one. The own name is fixed to "Selfname", and tests put
    // that name into member lists to place the player in a seat.
    void SetUp() override {
        MenuTest::SetUp();
        lobby_ui = LobbyUiState{};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        sent().clear();
        // The lambda captures nothing and reaches the list through the static sent(). It builds
        // the string from the given length, so the text is kept whole whether or not a terminator
        // follows it.
        lobby_test_hooks.sent = [](const char* text, size_t length) {
            sent().push_back(std::string(text, length));
        };
        snprintf(lobby_ui_snapshot.own_name, sizeof lobby_ui_snapshot.own_name, "Selfname");
    }
    // Undoes what SetUp above does not reset itself: the people count of lobby_state, which the
    // latency test raises, and the language setting. The hook is taken out before the base fixture
    // is torn down, so messages sent from then on are not recorded.
    void TearDown() override {
        lobby_test_hooks.sent = nullptr;
        lobby_state.people_count = 0;
        port_settings.japanese = 0;
        MenuTest::TearDown();
    }
    // The lobby messages sent, in order.
    static std::vector<std::string>& sent() {
        // One list lives for the whole run, which is why SetUp has to clear it. Returning a
        // reference lets the tests clear it again midway and then check only what came after.
        static std::vector<std::string> messages;
        return messages;
    }
    // Replaces the menu's item list by hand, past the normal item build. There is no bounds check,
    // so a list has to fit the menu's array.
    void items(std::initializer_list<OnlineCardItem> list) {
        online_menu.item_count = 0;
        for (const OnlineCardItem& i : list)
            online_menu.items[online_menu.item_count++] = i;
    }
    // The room's members, in the snapshot and in the menu's view the item build fills from it.
    void members(std::initializer_list<const char*> names) {
        // Both counts go back to zero first, so a shorter list really replaces a longer one. The
        // hold test depends on this when it goes from three members to two.
        online_menu.member_count = 0;
        lobby_ui_snapshot.room.member_count = 0;
        for (const char* n : names) {
            snprintf(online_menu.members[online_menu.member_count++], ONLINE_NAME_SIZE, "%s", n);
            snprintf(lobby_ui_snapshot.room.members[lobby_ui_snapshot.room.member_count++], LOBBY_NAME_SIZE,
                     "%s", n);
        }
    }
    // On page 14 in a lobby state with the card's items.
    void online(int state, int card = 0) {
        // The page is opened first and the fields are written afterwards, so they stand whatever
        // opening the page set. The tab, the selection and the item list are not touched here; a
        // test that depends on them sets them after this call.
        menu_open(MENU_PAGE_ONLINE);
        menu_state.ctx_online_pages = 1;
        online_menu.lobby_state = state;
        online_menu.card = card;
    }
};

// Each case gives a list of {kind, index} items, a starting selection and the selection expected
// afterwards. Kinds 105 and 139 count as player rows. In the friend request case the selection 3
// is on such a row, the first of them is at 2, so the selection moves to 2 - 1 = 1. When the first
// one is at 0 there is nothing before it and the selection stays 0.
TEST_F(MenuOnline, TheSelectionIsClampedAndMovedOffTheFirstPlayerRow) {
    struct Case {
        std::vector<OnlineCardItem> list;
        int selection, keep_on_header, expected;
    } cases[] = {
        {{}, 5, 0, 0},                                       // an empty list: 0
        {{{104, 0}, {106, 0}}, 9, 0, 1},                     // past the end: the last
        {{{104, 0}, {105, 3}, {105, 4}}, 2, 0, 0},           // on a player row: before the first
        {{{104, 0}, {105, 3}, {105, 4}}, 2, 1, 2},           // kept on the header rows
        {{{105, 0}, {105, 1}}, 0, 0, 0},                     // the first 105 row is the list's first
        {{{104, 0}, {106, 0}, {139, 2}, {105, 1}}, 3, 0, 1}, // a friend request row counts too
        {{{104, 0}, {106, 0}}, 1, 0, 1},                     // not a player row: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list.size() << " items, selection " << c.selection);
        online_menu.item_count = 0;
        for (const OnlineCardItem& i : c.list)
            online_menu.items[online_menu.item_count++] = i;
        menu_state.selection = c.selection;
        // Works in place: it reads the item list and the selection set above and writes the result
        // back to menu_state.selection.
        menu_clamp_selection(c.keep_on_header);
        EXPECT_EQ(menu_state.selection, c.expected);
    }
}

TEST_F(MenuOnline, ItemsCardsAndRowsAreFoundByKind) {
    // Kind 105 is in the list twice, at 1 and 3, so the first check also proves that the search
    // returns the first match. A kind that is absent gives -1, never 0, since 0 is a valid
    // position.
    items({{104, 0}, {105, 7}, {108, 2}, {105, 8}, {139, 1}});
    EXPECT_EQ(lobby_find_card_item(105), 1);
    EXPECT_EQ(lobby_find_card_item(139), 4);
    EXPECT_EQ(lobby_find_card_item(150), -1);
    // Runs through all card numbers from 0 to 29, so a card that wrongly steps sideways fails as
    // well as one that wrongly doesn't. The result is compared with exactly 1 or 0. A new sideways
    // card below 30 has to be added to this list.
    for (int card = 0; card < 30; card++) {
        const bool sideways = card == LOBBY_CARD_INVITATION || card == LOBBY_CARD_KICK ||
                              card == LOBBY_CARD_LEAVE_ROOM || card == LOBBY_CARD_FIREWALL ||
                              card == LOBBY_CARD_UPDATE || card == LOBBY_CARD_FRIEND_REQUEST ||
                              card == LOBBY_CARD_REMOVE_FRIEND || card == LOBBY_CARD_STOP_SEARCHING ||
                              card == LOBBY_CARD_SERVER_RESTART;
        EXPECT_EQ(lobby_card_steps_sideways(card), sideways ? 1 : 0) << card;
    }
    // Only 1, 3 and 4 are player rows. The values on both sides, including -1 and the far larger
    // 560, must give 0 and not be taken for a row.
    const int rows[] = {-1, 0, 1, 2, 3, 4, 5, 560};
    const int players[] = {0, 0, 1, 0, 1, 1, 0, 0};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(menu_row_is_player(rows[i]), players[i]) << rows[i];
}

TEST_F(MenuOnline, TheRoomsLatencyLimitLetsInOrSaysWhy) {
    // The check looks the player up by name in lobby_state, not in the snapshot that the pages
    // draw from. A latency of -1 means not measured yet, and a name that isn't found is answered
    // in the same way.
    lobby_state.people_count = 2;
    snprintf(lobby_state.people[0].name, LOBBY_NAME_SIZE, "Farnorth");
    lobby_state.people[0].latency = 120;
    snprintf(lobby_state.people[1].name, LOBBY_NAME_SIZE, "Unmeasured");
    lobby_state.people[1].latency = -1;
    // A limit of 0 lets everybody in. Otherwise the latency has to be known and not above the
    // limit: 120 passes at 150 and at 120, and is refused at 100. The own flag doesn't change the
    // decision, only whether the notice speaks of "your latency" or of the named player's.
    struct Case {
        int limit;
        const char* player;
        int own, ok;
        const char* notice;
    } cases[] = {
        {0, "Unmeasured", 0, 1, nullptr}, // any latency: passes even unmeasured
        {150, "Farnorth", 0, 1, nullptr},
        {120, "Farnorth", 1, 1, nullptr}, // at the limit
        {100, "Unmeasured", 0, 0, "Latency not measured yet. Try again in a moment."},
        {100, "Nobody", 1, 0, "Latency not measured yet. Try again in a moment."},
        {100, "Farnorth", 1, 0, "Your latency to Farnorth is over this room's limit."},
        {100, "Farnorth", 0, 0, "Farnorth's latency is over this room's limit."},
    };
    // Off the lobby and room pages the refusal's card message is the message line.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.player << " own " << c.own);
        // Cleared for each case, so an empty message afterwards proves that a pass says nothing,
        // and a notice can't be left over from the case before.
        lobby_ui = LobbyUiState{};
        EXPECT_EQ(lobby_room_latency_ok(c.limit, c.player, c.own), c.ok);
        EXPECT_STREQ(lobby_ui.message, c.notice ? c.notice : "");
    }
    // A name is an argument, never a format.
    snprintf(lobby_state.people[0].name, LOBBY_NAME_SIZE, "%%s%%n%%d");
    // The doubled percent signs above store the name as the plain text %s%n%d. Used as a format it
    // would read arguments that don't exist, and %n would even write through one, so the notice
    // must show it character for character.
    EXPECT_EQ(lobby_room_latency_ok(100, "%s%n%d", 0), 0);
    EXPECT_STREQ(lobby_ui.message, "%s%n%d's latency is over this room's limit.");
    // On the lobby page it is the message card.
    online(4);
    EXPECT_EQ(lobby_room_latency_ok(100, "Unmeasured", 1), 0);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_MESSAGE);
    EXPECT_STREQ(lobby_ui.card_message, "Latency not measured yet. Try again in a moment.");
}

// Follows one button through its two meanings: held for 500 ms it opens the account card, released
// earlier it acts as a short press. The clock is the test's own, and a frame takes 16 ms of it, so
// the edge can be hit to the millisecond.
TEST_F(MenuOnline, HoldingATheLongestOpensTheAccountCardAndAShortPressInARoomSkipsTheTurn) {
    online(4);
    online_menu.tab = 1; // the players tab: three player rows, built from the lobby's people
    for (const char* name : {"Aa", "Bb", "Cc"}) {
        LobbyPerson& p = lobby_ui_snapshot.people[lobby_ui_snapshot.people_count++];
        snprintf(p.name, sizeof p.name, "%s", name);
        snprintf(p.status, sizeof p.status, "free");
    }
    menu_state.selection = 2;
    frame();
    // Reading the recorded sounds also empties them, so this call throws away those of the setup
    // and the later check sees only the sound of the opening card.
    sounds();
    for (int ms = 0; ms < 500; ms += 100) {
        frame(RAW_A); // held: each frame 100 ms after the last
        ASSERT_EQ(online_menu.card, LOBBY_CARD_NONE) << ms;
        // 84 ms plus the frame's own 16 ms make 100 ms. The five frames of the loop thus fall at
        // 0, 100, 200, 300 and 400 ms after the press, and the card must stay closed at each. The
        // progress read after the loop is that of the last frame, 400 / 500 = 0.8.
        advance_ms(84);
    }
    EXPECT_NEAR(online_menu.hold_progress, 400.0 / 500, 1e-9);
    frame(RAW_A);
    // Opening the card ends the hold, so the progress falls back to 0. The selection starts at the
    // card's first row, while the old one, 2, is kept in card_return_selection along with a mark
    // that the card was opened from a player row.
    EXPECT_EQ(online_menu.card, LOBBY_CARD_ACCOUNT) << "500 ms held: the account card";
    EXPECT_EQ(online_menu.hold_progress, 0);
    EXPECT_EQ(menu_state.selection, 0);
    EXPECT_EQ(online_menu.card_return_selection, 2);
    EXPECT_EQ(online_menu.card_from_player_row, 1);
    EXPECT_EQ(sounds(), std::vector<std::string>{"common 146"});

    // In a room on tab 0, released at 499 ms: the turn is skipped when it may be.
    online(5);
    online_menu.tab = 0;
    items({{104, 0}});
    members({"Selfname", "Second", "Third"});
    frame();
    frame(RAW_A);
    // Two more frames of 16 ms follow before the release is seen, so 467 + 32 = 499 ms lie between
    // press and release, one short of the 500 that would open the card.
    advance_ms(499 - 32);
    frame(RAW_A);
    frame();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(sent(), std::vector<std::string>{"skip"});
    // Not allowed to skip (two members): a short press does nothing.
    members({"Selfname", "Second"});
    // The list of sent messages is not cleared in between, so finding the single "skip" of before
    // again proves that this press sent nothing.
    frame(RAW_A);
    frame();
    EXPECT_EQ(sent(), std::vector<std::string>{"skip"});
    // The hold stops when it is no longer allowed (a card opened).
    frame(RAW_A);
    // The card is put up by hand in the middle of a hold, with the button still down. The next
    // frame has to drop the hold, or its progress would go on counting behind the card.
    online_menu.card = LOBBY_CARD_KICK;
    frame(RAW_A);
    EXPECT_EQ(menu_state.online_holding, 0);
    EXPECT_EQ(online_menu.hold_progress, 0);
}

// The player may skip only when three conditions hold together: a place among the first two
// members, a third member to take over, and no set running. The cases break one condition at a
// time; the last lists three members of whom none is the player.
TEST_F(MenuOnline, SkippingNeedsASeatOfTheNextSetNoSetAndThreeMembers) {
    struct Case {
        std::vector<const char*> names;
        int set_running, can;
    } cases[] = {
        {{"Selfname", "B", "C"}, 0, 1}, {{"A", "Selfname", "C"}, 0, 1}, {{"A", "B", "Selfname"}, 0, 0},
        {{"Selfname", "B"}, 0, 0},      {{"Selfname", "B", "C"}, 1, 0}, {{"A", "B", "C"}, 0, 0},
    };
    for (const Case& c : cases) {
        // Only the menu's own member view is filled here, not the snapshot, since no item build
        // runs in this test.
        online_menu.member_count = 0;
        for (const char* n : c.names)
            snprintf(online_menu.members[online_menu.member_count++], ONLINE_NAME_SIZE, "%s", n);
        online_menu.room_set_running = c.set_running;
        EXPECT_EQ(lobby_can_skip_turn(), c.can) << c.names.size() << " " << c.set_running;
    }
}

TEST_F(MenuOnline, TheMenusPressesAndTypedCharactersReachTheLobbyPages) {
    // Page state, snapshot and selection are set first and a frame is run before any key is
    // pressed, so the press meets a page that has already taken them in. The room is added to the
    // snapshot because the rooms tab gets its rows from there.
    online(4);
    online_menu.page_open = 1;
    online_menu.tab = 0;
    LobbyRoomRow& r = lobby_ui_snapshot.rooms[lobby_ui_snapshot.room_count++];
    r.id = 4;
    snprintf(r.name, sizeof r.name, "Roomhost");
    menu_state.selection = 0;
    frame();
    sounds();
    press(RAW_ENTER); // the room row, through the menu's selection
    // A message is its command followed by its arguments, separated by tabs. The 4 is the room's
    // id, not its row, which is 0 here.
    EXPECT_EQ(sent(), std::vector<std::string>{"join\t4"});
    EXPECT_EQ(sounds(), std::vector<std::string>{"common 146"});
    // R: the room-code card; Enter focuses its field, which takes the typed characters.
    press(RAW_R);
    ASSERT_EQ(online_menu.card, LOBBY_CARD_ROOM_CODE);
    press(RAW_ENTER);
    // Compares the pointers, not the texts: the focused field is the page's own buffer, so typed
    // characters go straight into it.
    ASSERT_EQ(menu_state.field_text, lobby_ui.room_code);
    // Each character has to be reported as taken, and letters are stored in upper case, so k2m9
    // becomes K2M9, the form in which the code is then sent.
    for (const char* c = "k2m9"; *c; c++)
        EXPECT_EQ(lobby_page_type_char(*c), 1);
    EXPECT_STREQ(lobby_ui.room_code, "K2M9");
    sounds();
    sent().clear();
    // 13 is the carriage return of the Enter key. It submits the code and gives up the field,
    // after which field_text must be null so that later characters no longer land in the buffer.
    lobby_page_type_char(13);
    EXPECT_EQ(sent(), std::vector<std::string>{"join_code\tK2M9"});
    EXPECT_EQ(menu_state.field_text, nullptr);
    EXPECT_EQ(sounds(), std::vector<std::string>{"common 146"});
}

TEST_F(MenuOnline, UpAndDownInAFieldFocusThePreviousOrNextFieldOfTheForm) {
    // The forgot-password form: login, recovery code, password, password again, then its button.
    online(2);
    online_menu.page_open = 1;
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "hunter22");
    menu_state.selection = 0;
    frame();
    press(RAW_ENTER);
    ASSERT_EQ(menu_state.field_text, lobby_ui.login);
    sounds();
    const std::vector<std::string> moved = {"common 144"};
    // The steps build on each other: each starts at the field where the one before it stopped, so
    // they can't be reordered or taken out singly. A step that can't move must also be silent,
    // which the empty sound lists check.
    struct Step {
        uint32_t key, pad;
        const char* field;
        std::vector<std::string> sounds;
    } steps[] = {
        {RAW_UP, 0, lobby_ui.login, {}}, // the first field: the focus stays
        {RAW_DOWN, 0, lobby_ui.recovery_code, moved},
        {0, RAW_DOWN, lobby_ui.password, moved}, // the pad's down too
        {RAW_DOWN, 0, lobby_ui.password_again, moved},
        {RAW_DOWN, 0, lobby_ui.password_again, {}}, // the last: the button is no field
        {RAW_UP, 0, lobby_ui.password, moved},
    };
    // Stands in the order of the form's items, so the selection can be used as an index into it.
    // It also turns a field's address into a number for the trace.
    const char* const fields[] = {lobby_ui.login, lobby_ui.recovery_code, lobby_ui.password,
                                  lobby_ui.password_again};
    for (const Step& st : steps) {
        SCOPED_TRACE(testing::Message() << "keys " << st.key << " pads " << st.pad << " to field "
                                        << (std::find(fields, fields + 4, st.field) - fields));
        press(st.key, st.pad);
        EXPECT_EQ(menu_state.field_text, st.field);
        EXPECT_EQ(lobby_ui.focused, st.field);
        ASSERT_LT(menu_state.selection, online_menu.item_count);
        EXPECT_EQ(fields[menu_state.selection], st.field) << "the selection follows the focus";
        EXPECT_EQ(sounds(), st.sounds);
    }
    // The focused password's copy holds its text; stepping off wipes it whole.
    EXPECT_STREQ(lobby_ui.focused_copy, "hunter22");
    // The last step left the focus on the password, so this one moves down to its repetition.
    press(RAW_DOWN);
    ASSERT_EQ(lobby_ui.focused, lobby_ui.password_again);
    // The whole buffer is compared, not just the string. Had only the first byte been cleared, the
    // text would read as empty while "unter22" still stood in memory.
    const char zeros[sizeof lobby_ui.focused_copy] = {};
    EXPECT_EQ(memcmp(lobby_ui.focused_copy, zeros, sizeof zeros), 0);
    // Typing goes into the field stepped to, its cursor at the end.
    lobby_page_type_char('q');
    EXPECT_STREQ(lobby_ui.password_again, "q");
    EXPECT_STREQ(lobby_ui.password, "hunter22");
}

// Each case focuses one field with Enter, presses one arrow key and names the item that must be
// selected afterwards. Two of them do move, from 127 to 126 and from 129 to 128, which shows that
// the others stay for want of a neighbouring field and not because stepping fails altogether.
// Items that are not fields, such as a found player, don't take the focus.
TEST_F(MenuOnline, AFieldStepStaysWhereNoOtherFieldLies) {
    struct Case {
        const char* what;
        int state, card;
        OnlineCardItem field; // the item focused by Enter
        uint32_t key;
        OnlineCardItem expected;
    } cases[] = {
        {"sign in: down from the password", 0, 0, {127, 0}, RAW_DOWN, {127, 0}},
        {"sign in: up from the password", 0, 0, {127, 0}, RAW_UP, {126, 0}},
        {"create account: up from the username", 1, 0, {129, 0}, RAW_UP, {128, 0}},
        {"delete account: the one field", 4, 4, {127, 0}, RAW_DOWN, {127, 0}},
        {"find: the results are no fields", 4, 28, {157, 0}, RAW_DOWN, {157, 0}},
        {"create a room: its password row", 4, 24, {108, 7}, RAW_UP, {108, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lobby_ui = LobbyUiState{};
        lobby_ui_snapshot.found.count = 1; // one result below the find field
        snprintf(lobby_ui_snapshot.found.entries[0].name, LOBBY_NAME_SIZE, "Tallwick");
        online(c.state, c.card);
        online_menu.page_open = 1;
        frame();
        lobby_build_card_items(); // as the drawing does each frame
        // The field is looked up by kind and index because its position depends on what the page
        // puts around it. At -1 the test stops, before the value could be used as a selection.
        int at = -1;
        for (int i = 0; i < online_menu.item_count; i++)
            if (online_menu.items[i].kind == c.field.kind && online_menu.items[i].index == c.field.index)
                at = i;
        ASSERT_GE(at, 0);
        menu_state.selection = at;
        frame();
        press(RAW_ENTER);
        ASSERT_NE(menu_state.field_text, nullptr);
        // Remembered so that a step that must stay can be checked for the same buffer, not merely
        // for some buffer.
        char* const focused = lobby_ui.focused;
        press(c.key);
        const OnlineCardItem& now = online_menu.items[menu_state.selection];
        EXPECT_EQ(now.kind, c.expected.kind);
        EXPECT_EQ(now.index, c.expected.index);
        EXPECT_NE(lobby_ui.focused, nullptr);
        EXPECT_EQ(menu_state.field_text, lobby_ui.focused);
        if (c.expected.kind == c.field.kind) {
            EXPECT_EQ(lobby_ui.focused, focused);
        }
        // The reset of lobby_ui at the start of the next case doesn't touch menu_state.field_text,
        // so the focus is given up properly here, for both sides at once.
        lobby_drop_focus();
    }
}

TEST_F(MenuOnline, ReadyIsHeldBackTwoSecondsAndTheStepBehindTheWindowQuitsOrUpdates) {
    // Holding back only sets a flag and an end time, 2000 ms after the test clock's present value,
    // and asks for a redraw so that the change shows. The step alone must not end the menu, so it
    // returns 0.
    lobby_page_hold_ready();
    EXPECT_EQ(online_menu.ready_held_back, 1);
    EXPECT_EQ(online_menu.ready_hold_until, MenuTestInput::now + 2000);
    EXPECT_EQ(menu_state.redraw, 1);
    EXPECT_EQ(menu_inactive_step(), 0);
    lobby_pages_reset_for_tests();
    lobby_white_fade.target = 255; // the pages' step moves the white overlay
    EXPECT_EQ(lobby_white_fade.overlay, 0) << "no online pages: no step";
    online(4);
    EXPECT_EQ(menu_inactive_step(), 0);
    // One step from 0 towards 255 brings the overlay to 13. The value serves below as a marker of
    // whether another step was taken.
    EXPECT_EQ(lobby_white_fade.overlay, 13);
    online_menu.quit_request = 1; // the updater started
    // The quit request is answered before the fade is moved: the overlay is still 13 after this
    // call.
    EXPECT_EQ(menu_inactive_step(), (int)MENU_RESULT_QUIT);
    EXPECT_EQ(lobby_white_fade.overlay, 13);
}

// The labels of the online pages' key hints as they stand.
std::vector<std::string> hint_labels(void) {
    KeyHint hints[MENU_HINTS];
    // The hints are worked out anew from the global state at each call, so a test can change a
    // field and ask again without running a frame.
    const int n = menu_online_key_hints(hints, MENU_HINTS);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(hints[i].label);
    return out;
}

// Looks for the whole label, so "Back" doesn't match a longer text, and it says nothing about how
// often or where the label occurs.
bool hints_hold(const char* label) {
    const std::vector<std::string> labels = hint_labels();
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST_F(MenuOnline, TheHostsEditingOfTheRoomHidesReadyAndShowsBackUntilItEnds) {
    online(5);
    online_menu.tab = 0;
    frame(); // the pages' first snapshot taken: the room below stays
    snprintf(lobby_ui_snapshot.own_name, sizeof lobby_ui_snapshot.own_name, "Selfname");
    // What makes the player the host here is that the room bears their name. The end of the test
    // turns the same player into a guest by changing only that name.
    lobby_ui_snapshot.room.id = 7;
    snprintf(lobby_ui_snapshot.room.name, LOBBY_NAME_SIZE, "Selfname");
    members({"Selfname", "Second"});
    lobby_build_card_items(); // as the drawing does each frame
    EXPECT_EQ(online_menu.room_edit, 0);
    EXPECT_TRUE(hints_hold("Ready"));
    EXPECT_TRUE(hints_hold("Edit"));
    EXPECT_TRUE(hints_hold("Leave room"));
    press(RAW_D); // the settings rows
    EXPECT_EQ(online_menu.room_edit, 1) << "the program's own room edit";
    EXPECT_FALSE(hints_hold("Ready"));
    EXPECT_FALSE(hints_hold("Edit"));
    EXPECT_FALSE(hints_hold("Leave room"));
    const std::vector<std::string> editing = hint_labels();
    // Two keys share the label while the rows are open: the one that showed "Edit" and the one
    // that showed "Leave room". Counting both proves that the second can no longer leave the room
    // by mistake.
    EXPECT_EQ(std::count(editing.begin(), editing.end(), std::string("Back")), 2) << "D and back";
    press(RAW_BACKSPACE); // back hides the rows again
    EXPECT_EQ(online_menu.room_edit, 0);
    EXPECT_TRUE(hints_hold("Ready"));
    // A guest's D shows no rows: no room edit.
    snprintf(lobby_ui_snapshot.room.name, LOBBY_NAME_SIZE, "Second");
    press(RAW_D);
    EXPECT_EQ(online_menu.room_edit, 0);
}

TEST_F(MenuOnline, APlayersReplaysCardHintsTheResultAndSaveKeysOfItsSelectedRow) {
    online(4, LOBBY_CARD_REPLAYS);
    lobby_replays_card = LobbyReplaysCard{};
    EXPECT_EQ(hint_labels(), std::vector<std::string>{"Back"}) << "no rows yet";
    // The shown result belongs to row 1 while row 0 is selected, so the first hint must still say
    // "Show result". It turns to "Hide result" only once the selection reaches row 1, which proves
    // that the selected row is the one asked.
    lobby_replays_card.row_count = 2;
    lobby_replays_card.rows[1].result_shown = 1;
    EXPECT_EQ(hint_labels(), (std::vector<std::string>{"Show result", "Save", "Back"}));
    lobby_replays_card.selected = 1;
    EXPECT_EQ(hint_labels(), (std::vector<std::string>{"Hide result", "Save", "Back"}));
    KeyHint hints[MENU_HINTS];
    ASSERT_EQ(menu_online_key_hints(hints, MENU_HINTS), 3);
    EXPECT_EQ(hints[0].pad, PAD_X);
    EXPECT_EQ(hints[1].pad, PAD_Y);
    // The label stays English here but is a different text, "Save replay" in place of "Save". It
    // is the key that the translation is looked up by at drawing time.
    port_settings.japanese = 1;
    EXPECT_EQ(hint_labels()[1], "Save replay") << "translated when drawn";
    // The fixture doesn't reset this card, so the test leaves it empty itself.
    lobby_replays_card = LobbyReplaysCard{};
}

TEST_F(MenuOnline, TheAccountCardOpenedByTheHoldShowsNoOldMessage) {
    online(4);
    frame();
    lobby_show_message("Windows Firewall lets the game through now.", 0);
    frame();
    // Seven frames 100 ms apart reach 600 ms after the press. The card opens on the sixth, at 500
    // ms, and the seventh shows that keeping the button down doesn't close it again.
    for (int i = 0; i < 7; i++) {
        frame(RAW_A);
        advance_ms(84);
    }
    ASSERT_EQ(online_menu.card, LOBBY_CARD_ACCOUNT);
    EXPECT_STREQ(lobby_ui.message, "");
    lobby_build_card_items();
    // The draw list has to be started before the page can draw into it. The message is checked
    // once in the state and once in the view built for drawing, because an old text could survive
    // in either.
    ui_list_begin(&menu_draw_state.list, 1920, 1080);
    lobby_page_frame();
    EXPECT_STREQ(lobby_page_view()->message, "") << "the card draws no message";
}

// ---- The key hints.

struct HintCase {
    const char* what;
    int state, card, tab;
    std::vector<OnlineCardItem> items;
    int selection;
    // In the table these follow the selection as nine numbers in this order. In the row with Ready
    // held back, 0, 0, 0, 0, 1, 0, 1, 1, 0 means not a member, watching offered and Ready held
    // back.
    int host, searching, room_edit, set_running, not_a_member, own_ready, watch, held_back, offer_state;
    std::vector<const char*> members;
    const char* expected; // the labels joined by "|"
};

// The bar goes before every label but the first, so one comparison checks text, order and number
// of the hints. No hints at all give the empty string.
std::string labels_of(const KeyHint* hints, int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += std::string(i ? "|" : "") + hints[i].label;
    return out;
}

// Pins the complete hint row, so a hint that appears where it shouldn't fails too. Neighbouring
// rows mostly differ in one thing: on a member row the host gets "Manage" for another member and
// nothing for their own, and a guest gets "Select". Setting 7 is fixed and has no "Change", though
// creating a room offers "Select" on it.
TEST_F(MenuOnline, EveryKeyHintRowByStateCardAndRow) {
    // The three lists steer the hints that depend on membership. Two members give no "Skip turn",
    // three with the player in front do, and the list without the player goes with "Join queue" in
    // place of "Spectate".
    const std::vector<const char*> two = {"Selfname", "Other"}, three = {"Selfname", "Other", "Third"};
    const std::vector<const char*> watcher = {"Other", "Third"};
    const HintCase cases[] = {
        {"card 8", 4, 8, 0, {{123, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, ""},
        {"home rooms",
         4,
         0,
         0,
         {{104, 0}, {106, 1}},
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Select|Change tabs|Create room|Find room|Account|Back"},
        {"home players",
         4,
         0,
         1,
         {{105, 1}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Select|Change tabs|Ranked Play|Ranks|Find player|Account|Back"},
        {"home players searching",
         4,
         0,
         1,
         {},
         0,
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Change tabs|Stop searching|Ranks|Find player|Account|Back"},
        {"home friends",
         4,
         0,
         2,
         {{156, 0}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Select|Change tabs|Find friend|Account|Back"},
        {"home ranking",
         4,
         0,
         3,
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Change tabs|Find player|Account|Back"},
        {"an unanswered request",
         4,
         0,
         2,
         {{139, 0}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Accept|Decline|Change tabs|Find friend|Account|Back"},
        {"an answered request",
         4,
         0,
         2,
         {{139, 1}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Select|Change tabs|Find friend|Account|Back"},
        {"room, ready allowed",
         5,
         0,
         0,
         {{109, 1}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         two,
         "Select|Change tabs|Ready|Input delay|Spectate|Account|Leave room"},
        {"room, own ready, host on own row",
         5,
         0,
         0,
         {{109, 0}},
         0,
         1,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         0,
         three,
         "Change tabs|Not ready|Input delay|Spectate|Skip turn|Account|Edit|Leave room"},
        {"room, host on another member",
         5,
         0,
         0,
         {{109, 2}},
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         three,
         "Manage|Change tabs|Ready|Input delay|Spectate|Skip turn|Account|Edit|Leave room"},
        {"room, editing a setting",
         5,
         0,
         0,
         {{108, 2}},
         0,
         1,
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         two,
         "Change|Change tabs|Input delay|Spectate|Account|Back|Back"},
        {"room, the fixed setting",
         5,
         0,
         0,
         {{108, 7}},
         0,
         1,
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         two,
         "Change tabs|Input delay|Spectate|Account|Back|Back"},
        {"room, ready held back, watching offered",
         5,
         0,
         0,
         {},
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         1,
         1,
         0,
         watcher,
         "Change tabs|Watch|Input delay|Join queue|Account|Leave room"},
        {"room, playing in the set",
         5,
         0,
         0,
         {},
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         two,
         "Change tabs|Input delay|Account|Leave room"},
        {"room friends tab",
         5,
         0,
         2,
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         two,
         "Change tabs|Find friend|Account|Back"},
        {"room players tab",
         5,
         0,
         1,
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         two,
         "Change tabs|Find player|Account|Back"},
        {"offer",
         4,
         18,
         0,
         {{114, 0}, {115, 0}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         LOBBY_OFFER_OFFERED,
         {},
         "Select|Decline|Input delay"},
        {"offer accepted, on decline",
         4,
         18,
         0,
         {{115, 0}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         LOBBY_OFFER_ACCEPTED,
         {},
         "Select|Cancel|Input delay"},
        {"offer answered, nothing selectable",
         4,
         18,
         0,
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         LOBBY_OFFER_ANSWERED_YES,
         {},
         "Cancel|Input delay"},
        {"offer withdrawn", 4, 18, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, LOBBY_OFFER_REFUSED_LATE, {}, ""},
        {"create room", 4, 24, 0, {{108, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Change|Create|Cancel"},
        {"create room, fixed row",
         4,
         24,
         0,
         {{108, 7}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Select|Create|Cancel"},
        {"ranks", 4, 26, 0, {{153, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Back"},
        {"ranked results", 4, 27, 0, {{154, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Leave Ranked"},
        {"replays card", 4, 29, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Back"},
        {"account card", 4, 10, 0, {{134, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Back"},
        {"account card, do not disturb",
         4,
         10,
         0,
         {{103, 0}},
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Change|Back"},
        {"recovery code card", 4, 13, 0, {{103, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Back"},
        {"delete account", 5, 4, 0, {{127, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Back"},
        {"sign-in form", 0, 0, 0, {{131, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Change|Back"},
        {"sign-in form, a button", 0, 0, 0, {{151, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Back"},
        {"connecting", 3, 0, 0, {{101, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Back"},
        {"connecting, nothing", 3, 0, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Back"},
        {"player card", 4, 21, 0, {{143, 0}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Select|Back"},
        {"find results", 4, 28, 0, {{105, 2}}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, "Join room|Back"},
        {"a member, host on a setting",
         5,
         7,
         0,
         {{108, 3}},
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "Change|Select|Back"},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every input of the table is written again for each case, zeros included, so no case
        // inherits a flag from the one before and rows can be added or moved freely.
        online(c.state, c.card);
        online_menu.tab = c.tab;
        online_menu.item_count = 0;
        for (const OnlineCardItem& i : c.items)
            online_menu.items[online_menu.item_count++] = i;
        menu_state.selection = c.selection;
        lobby_ui.host = c.host;
        lobby_ui_snapshot.seeking = c.searching;
        online_menu.room_edit = c.room_edit;
        online_menu.room_set_running = c.set_running;
        lobby_ui.not_a_member = c.not_a_member;
        lobby_ui.own_ready = c.own_ready;
        lobby_ui.watch_offered = c.watch;
        online_menu.ready_held_back = c.held_back;
        lobby_ui_snapshot.offer.state = c.offer_state;
        // The index of a 139 item picks the friend, so these two make both kinds of row possible:
        // friend 0 still asks and gets "Accept" and "Decline", friend 1 is already answered and
        // gets a plain "Select".
        lobby_ui_snapshot.friends[0].status = LOBBY_FRIEND_ASKS;
        lobby_ui_snapshot.friends[1].status = LOBBY_FRIEND_FREE;
        online_menu.member_count = 0;
        for (const char* n : c.members)
            snprintf(online_menu.members[online_menu.member_count++], ONLINE_NAME_SIZE, "%s", n);
        KeyHint hints[MENU_HINTS];
        const int n = menu_online_key_hints(hints, MENU_HINTS);
        EXPECT_EQ(labels_of(hints, n), c.expected);
    }
}

TEST_F(MenuOnline, HintsCarryThePadButtonsOfTheirKeys) {
    online(4);
    online_menu.tab = 1;
    items({{105, 0}});
    menu_state.selection = 0;
    KeyHint hints[MENU_HINTS];
    const int n = menu_online_key_hints(hints, MENU_HINTS);
    // The count is asserted first because the checks below read fixed positions. They follow the
    // order of the "home players" row above, from "Select" to "Back"; "Change tabs" is the one
    // checked for a second button.
    ASSERT_EQ(n, 7);
    EXPECT_EQ(hints[0].pad, PAD_A);
    EXPECT_EQ(hints[1].pad, PAD_LB);
    EXPECT_EQ(hints[1].pad2, PAD_RB);
    EXPECT_EQ(hints[2].pad, PAD_Y);
    EXPECT_EQ(hints[3].pad, PAD_X);
    EXPECT_EQ(hints[4].pad, PAD_RT);
    EXPECT_EQ(hints[5].pad, PAD_LT);
    EXPECT_EQ(hints[6].pad, PAD_B);
    // With room for three the function returns 3, the number written, and not the seven it would
    // have liked to write. A caller can therefore loop up to the result.
    EXPECT_EQ(menu_online_key_hints(hints, 3), 3) << "never past the room given";
}

// ---- Row values and lobby list helpers.

TEST_F(MenuOnline, TheInputDelayReadsOffOrFrames) {
    char text[32];
    menu_input_delay_text(3, text, sizeof text);
    EXPECT_STREQ(text, "3F");
    menu_input_delay_text(0, text, sizeof text);
    EXPECT_STREQ(text, "Off");
    port_settings.japanese = 1;
    menu_input_delay_text(0, text, sizeof text);
    EXPECT_STRNE(text, "Off");
    EXPECT_STREQ(text, menu_translate("Off"));
    // A size of 3 leaves two characters and the terminator, so "15F" loses its unit but is still a
    // valid string.
    menu_input_delay_text(15, text, 3);
    EXPECT_STREQ(text, "15") << "cut to its buffer";
}

// The lower status comes first, then the lower latency, then the name. Among the three of status
// 2, Alpha and bravo tie at 5 and go by name, while delta, unmeasured at -1, comes after them and
// not before. With status 8 the latency is ignored: Charlie at 99 stands before zulu at 1.
TEST_F(MenuOnline, FriendsAreOrderedByStatusLatencyThenName) {
    struct Row {
        const char* name;
        int status, latency;
    } rows[] = {
        {"delta", 2, -1}, {"Alpha", 2, 5},    {"echo", 0, 10}, {"bravo", 2, 5},
        {"zulu", 8, 1},   {"Charlie", 8, 99}, {"kilo", 6, 0},
    };
    lobby_ui_snapshot.friend_count = 7;
    for (int i = 0; i < 7; i++) {
        snprintf(lobby_ui_snapshot.friends[i].name, LOBBY_NAME_SIZE, "%s", rows[i].name);
        lobby_ui_snapshot.friends[i].status = rows[i].status;
        lobby_ui_snapshot.friends[i].latency = rows[i].latency;
    }
    // The friends themselves stay where they are; the result is a list of indices into them. The
    // rows were copied in order, so the same index finds the name in rows below.
    lobby_sort_players();
    ASSERT_EQ(lobby_ui.friend_order_count, 7);
    std::string order;
    for (int i = 0; i < 7; i++)
        order += std::string(i ? " " : "") + rows[lobby_ui.friend_order[i]].name;
    EXPECT_EQ(order, "echo Alpha bravo delta kilo Charlie zulu") << "offline (8) by name only";
}

// Each distinct name gets one placeholder of full length, and the same name gets the same one
// wherever it stands, so rows that refer to each other still match. The first name met gets
// letters only, the next ones end in 01, 02 and so on. With the player's name first, person i is
// given i + 1: person 3 ends in 04, person 62 in 63.
TEST_F(MenuOnline, PlaceholderNamesAreTheWidestAndRememberedForSixtyFour) {
    LobbyState& s = lobby_ui_snapshot;
    snprintf(s.own_name, LOBBY_NAME_SIZE, "Selfname");
    s.people_count = 70;
    for (int i = 0; i < 70; i++)
        snprintf(s.people[i].name, LOBBY_NAME_SIZE, "Person%02d", i);
    snprintf(s.friends[0].name, LOBBY_NAME_SIZE, "Person03");
    snprintf(lobby_ui.find_name, sizeof lobby_ui.find_name, "abc");
    snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "Person05");
    snprintf(lobby_replays_card.subject, LOBBY_NAME_SIZE, "Person05");
    // Holds the player's own name, so that it and own_name must share one table entry. Were they
    // counted as two, every person's number would be one higher.
    char given[LOBBY_NAME_SIZE] = "Selfname";
    lobby_fill_placeholder_names(given);
    EXPECT_STREQ(given, "WWWWWWWWWWWWWWW") << "the first name met";
    EXPECT_STREQ(s.own_name, "WWWWWWWWWWWWWWW") << "met again: the same placeholder";
    EXPECT_STREQ(s.people[0].name, "WWWWWWWWWWWWW01");
    EXPECT_STREQ(s.people[3].name, "WWWWWWWWWWWWW04");
    EXPECT_STREQ(s.friends[0].name, s.people[3].name);
    EXPECT_STREQ(lobby_ui.subject, s.people[5].name) << "a player card's subject finds its row";
    EXPECT_STREQ(lobby_replays_card.subject, s.people[5].name);
    EXPECT_STREQ(s.people[62].name, "WWWWWWWWWWWWW63") << "the 64th";
    EXPECT_STREQ(s.people[63].name, "Person63") << "the 65th new name stays";
    EXPECT_STREQ(s.rooms[0].name, "") << "empty names stay empty";
    // The passwords and the code were empty before the fill and are filled all the same, unlike
    // empty names. They have fixed texts and use up no entry of the table.
    EXPECT_STREQ(lobby_ui.join_password, "8888");
    EXPECT_STREQ(lobby_ui.room_password, "8888");
    EXPECT_STREQ(lobby_ui.room_code, "WWWW");
    EXPECT_STREQ(lobby_ui.find_name, "WWWWWWWWWWWWWWW");
    // A second fill starts the table afresh.
    snprintf(s.own_name, LOBBY_NAME_SIZE, "Newname");
    // A null pointer is allowed and means that there is no extra name to replace. The own name is
    // then the first one met and gets the letters-only text, and person 0, now holding a
    // placeholder, comes second and gets 01 again.
    lobby_fill_placeholder_names(nullptr);
    EXPECT_STREQ(s.own_name, "WWWWWWWWWWWWWWW");
    EXPECT_STREQ(s.people[0].name, "WWWWWWWWWWWWW01") << "a placeholder is a name met like any";
}

} // namespace
