// The online pages' keys and items over snapshots built here: the sounds they play and the
// lobby messages they send, read through the menu's sound call and the lobby client's hooks.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_game.h"
#include "menus/menu_state.h"
#include "online/lobby_internal.h"
#include "online/lobby_page.h"
#include "online/lobby_test.h"
#include "online/lobby_ui.h"
#include "online/online_interim.h"
#include "shell/cfg.h"
#include "shell/run_words.h"
#include "shell/tests/host_fixtures.h"

namespace {

// The lobby's time in these tests. Sleeping only moves it forward, so code that waits returns at
// once and the results do not depend on the machine's speed.
uint64_t test_now;
const LobbyClock test_clock = {[] { return test_now; }, [](unsigned ms) { test_now += ms; }};

// The hooks are plain function pointers, so their lambdas cannot capture the fixture; what they
// record has to live at file level.
std::vector<int> played;
std::vector<std::string> messages;
std::vector<std::string> wiped_names;

// The bits lobby_page_on_buttons() is given; they must agree with those the pages test for, since
// nothing here checks the two against each other.
enum : uint32_t {
    UP = 0x1,
    DOWN = 0x2,
    LEFT = 0x4,
    RIGHT = 0x8,
    CONFIRM = 0x10,
    BACK = 0x20,
    R = 0x40,
    SPACE = 0x100,
    F = 0x200,
    E = 0x400,
    D = 0x800,
    ESC = 0x1000,
    Q = 0x2000,
};

// The pages work on global state, so each test starts from a known snapshot of the lobby, presses
// keys or activates items, and then looks at the sounds, messages and card that result.
class LobbyActions : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings are looked up beside this path in a temporary folder, so those of the machine's
        // user do not reach the tests.
        cfg_load_for((folder / "VEXA+.exe").c_str());
        lobby_ui = LobbyUiState{};
        lobby_ui.message_page_state = -1;
        lobby_actions = LobbyActionState{};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        // Only the people and the offer of the lobby's own state are cleared here; the pages
        // otherwise read the snapshot.
        lobby_state.people_count = 0;
        lobby_state.offer = LobbyOffer{};
        online_menu = OnlineMenuState{};
        online_menu.page_open = 1;
        menu_state = MenuState{};
        menu_state.open = 1;
        menu_state.page = MENU_PAGE_ONLINE;
        menu_state.ctx_online_pages = 1;
        netset_interim = NetsetInterim{};
        lobby_pages_reset_for_tests();
        app_counters.loop_frames = 1;
        saved_sound = menu_game.sound;
        menu_game.sound = [](int id) { played.push_back(id); };
        lobby_test_hooks.sent = [](const char* text, size_t length) { messages.emplace_back(text, length); };
        lobby_test_hooks.wiped = [](const void*, size_t, const char* what) { wiped_names.push_back(what); };
        played.clear();
        messages.clear();
        wiped_names.clear();
        test_now = 100000;
        lobby_set_clock(&test_clock);
        // A room whose host has this name is the player's own, which is how the tests choose
        // between host and guest.
        snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "Selfname");
    }
    void TearDown() override {
        lobby_set_clock(nullptr);
        lobby_test_hooks.sent = nullptr;
        lobby_test_hooks.wiped = nullptr;
        menu_game.sound = saved_sound;
        app_counters.loop_frames = 0;
        lobby_state.people_count = 0;
        menu_state = MenuState{};
    }

    // The sounds played and the messages sent since the last look, then forgotten.
    static std::vector<int> sounds(void) {
        std::vector<int> out;
        out.swap(played);
        return out;
    }
    static std::vector<std::string> sent(void) {
        std::vector<std::string> out;
        out.swap(messages);
        return out;
    }
    // Drops what the steps leading up to a check have caused, so that the check sees only the next
    // key.
    static void forget(void) {
        sounds();
        sent();
    }
    static int selection(void) { return *lobby_selection(); }
    static void press_keys(uint32_t buttons) { lobby_page_on_buttons(buttons); }
    // Activates an item directly, whether or not the current list holds it and wherever the
    // selection is.
    static void activate(int kind, int index = 0) {
        const OnlineCardItem item = {kind, index};
        lobby_item_activate(&item);
    }
    // Reads the built list without a range check, so show() or a key that builds a list must come
    // first.
    static int selected_kind(void) { return online_menu.items[selection()].kind; }
    static int selected_index(void) { return online_menu.items[selection()].index; }
    // The page or card, its list built, at an item.
    static void show(int state, int card = 0, int at = 0) {
        // The list depends on the page and card, so both are set before it is built, and the
        // selection is placed last. State 4 is the lobby home and 5 the room.
        online_menu.lobby_state = state;
        online_menu.card = card;
        lobby_build_card_items();
        *lobby_selection() = at;
    }
    // Finds an item by what it is, so the tests do not depend on its place in the list. If it is
    // absent the test fails but runs on with the selection unchanged.
    static void select_kind(int kind, int index = 0) {
        for (int i = 0; i < online_menu.item_count; i++)
            if (online_menu.items[i].kind == kind && online_menu.items[i].index == index) {
                *lobby_selection() = i;
                return;
            }
        ADD_FAILURE() << "no item " << kind << ":" << index;
    }
    // Adds to the end of both lists without checking for room, so both counts must start at 0, as
    // SetUp leaves them.
    static void person(const char* name, const char* status, int latency, int room = 0) {
        LobbyPerson& p = lobby_ui_snapshot.people[lobby_ui_snapshot.people_count++];
        snprintf(p.name, sizeof p.name, "%s", name);
        snprintf(p.status, sizeof p.status, "%s", status);
        p.latency = latency;
        p.room = room;
        lobby_state.people[lobby_state.people_count++] = p; // the latency check reads the lobby's
    }
    // A limit of 0 lets in any latency, and access 1 asks for a password.
    static void room_row(int id, const char* host, int limit = 0, const char* code = "", int access = 0) {
        LobbyRoomRow& r = lobby_ui_snapshot.rooms[lobby_ui_snapshot.room_count++];
        r.id = id;
        snprintf(r.name, sizeof r.name, "%s", host);
        r.members_in = 1;
        r.room_size = 8;
        r.latency_allowed = limit;
        r.access = access;
        snprintf(r.code, sizeof r.code, "%s", code);
    }
    // Fills in the room the player is in. The host's name is the room's name; the host must also
    // be listed among the members to be counted.
    static void room(const char* host, std::vector<const char*> members,
                     std::vector<const char*> watchers = {}) {
        LobbyRoom& r = lobby_ui_snapshot.room;
        r.id = 7;
        snprintf(r.name, sizeof r.name, "%s", host);
        // In the order of the options message: game type, first-to, room size, select type, turns,
        // latency limit and team change. The setting rows on the page are ordered differently.
        r.settings = LobbyRoomSettings{1, 3, 8, 0, 1, 50, 0};
        r.member_count = (int)members.size();
        for (size_t i = 0; i < members.size(); i++)
            snprintf(r.members[i], LOBBY_NAME_SIZE, "%s", members[i]);
        r.watcher_count = (int)watchers.size();
        for (size_t i = 0; i < watchers.size(); i++)
            snprintf(r.watchers[i], LOBBY_NAME_SIZE, "%s", watchers[i]);
    }

    test_files::TempFolder folder{"lobby_actions"};
    void (*saved_sound)(int) = nullptr;
};

TEST_F(LobbyActions, RoomSettingsStepByRowWithTheirWrapsAndLimits) {
    // Each case steps one row once. In the first, a size of 8 goes up past the end and wraps to 3,
    // because a room cannot be smaller than the three already in it; with nobody in it the lower
    // end is 2. A value not in a row's list is given a place first: first-to 4 counts as 1 and
    // steps to 3, and latency 75 counts as 0 and steps to 50.
    const struct {
        int row, from, step, members, to;
    } cases[] = {
        {2, 8, +1, 3, 3},                                        // above 8: the room's members
        {2, 3, -1, 3, 8},                                        // below the members: 8
        {2, 8, +1, 0, 2},                                        // a new room: at least 2
        {2, 5, +1, 3, 6},   {1, 10, +1, 0, 0},                   // endless after 10
        {1, 0, +1, 0, 1},   {1, 1, -1, 0, 0},  {1, 4, +1, 0, 3}, // not in the list: counts as the second
                                                                 // place
        {0, 0, -1, 0, 2},   {0, 2, +1, 0, 0},  {6, 200, +1, 0, 0}, {6, 0, -1, 0, 200},
        {6, 75, +1, 0, 50},                   // not in the list: counts as any
        {3, 0, +1, 0, 1},   {4, 1, -1, 0, 0}, // the fifth row is team change
        {5, 0, +1, 0, 1},
    };
    for (const auto& c : cases) {
        LobbyRoomSettings s = {};
        // Indexed by row, so this order is that of the page: team change is row 4 here but the
        // last field of the message.
        int32_t* field[] = {&s.game_type,   &s.first_to, &s.room_size,      &s.select_type,
                            &s.team_change, &s.turns,    &s.latency_allowed};
        *field[c.row] = c.from;
        // The return value tells whether the setting changed, which is what decides if there is
        // anything to send.
        EXPECT_EQ(lobby_room_option_step(&s, c.row, c.step, c.members), c.from != c.to);
        EXPECT_EQ(*field[c.row], c.to) << "row " << c.row << " from " << c.from << " step " << c.step;
    }
    LobbyRoomSettings s = {1, 2, 3, 1, 1, 50, 1};
    const LobbyRoomSettings before = s;
    EXPECT_EQ(lobby_room_option_step(&s, 7, 1, 0), 0); // the password row is typed
    EXPECT_EQ(memcmp(&s, &before, sizeof s), 0);
}

TEST_F(LobbyActions, TheHostsSettingRowsSendOptionsInMessageOrderAndTheNewRoomIsCreatedAsSet) {
    room("Selfname", {"Selfname", "Guest", "Third"});
    show(5);
    // Opens the setting rows, which the list needs before select_kind() can find one.
    press_keys(D);
    EXPECT_EQ(lobby_ui.room_settings_shown, 1);
    select_kind(LOBBY_ITEM_ROOM_SETTING, 4);
    // The password is sent along with each change of a setting, as the eighth field, not only when
    // it is typed.
    snprintf(lobby_ui.room_password, sizeof lobby_ui.room_password, "1234");
    forget();
    press_keys(RIGHT); // team change on: the seventh field
    EXPECT_EQ(sent(), std::vector<std::string>{"options\t1\t3\t8\t0\t1\t50\t1\t1234"});
    EXPECT_EQ(sounds(), std::vector<int>{145});
    select_kind(LOBBY_ITEM_ROOM_SETTING, 2);
    press_keys(RIGHT); // 8 + 1 in a room of three
    // Team change is 0 again: the message is the snapshot's settings with one step applied, and
    // the first change was never confirmed by the lobby. The size wraps from 8 to the three
    // members.
    EXPECT_EQ(sent(), std::vector<std::string>{"options\t1\t3\t3\t0\t1\t50\t0\t1234"});
    EXPECT_EQ(lobby_ui_snapshot.room.settings.room_size, 8) << "the room changes when the lobby says so";

    // A fresh card 24: all zero with first-to 2 and room size 8, and an empty password.
    show(4);
    activate(LOBBY_ITEM_CREATE_ROOM);
    EXPECT_EQ(online_menu.card, 24);
    forget();
    press_keys(SPACE);
    // The message ends in a tab because the empty password is still sent as a field.
    EXPECT_EQ(sent(), std::vector<std::string>{"create\t0\t2\t8\t0\t0\t0\t0\t"});
    EXPECT_EQ(sounds(), std::vector<int>{146});
    EXPECT_EQ(online_menu.card, 0);
}

TEST_F(LobbyActions, JoiningARoomHonoursItsLatencyLimit) {
    // The limit is checked before anything is sent. With a limit of 100, 120 is refused, 90 joins,
    // and -1, not yet measured, is refused with a message of its own; without a limit -1 joins
    // too. The last case passes the latency check and is then asked for the password.
    const struct {
        int host_latency, limit, access;
        const char* card_message; // null: joined
        const char* message;
        int card;
    } cases[] = {
        {120, 100, 0, "Your latency to Hosty is over this room's limit.", nullptr, 23},
        {-1, 100, 0, "Latency not measured yet. Try again in a moment.", nullptr, 23},
        {90, 100, 0, nullptr, "join\t4", 0},
        {-1, 0, 0, nullptr, "join\t4", 0}, // no limit: anyone
        {90, 100, 1, nullptr, nullptr, 2}, // locked: its password card
    };
    for (const auto& c : cases) {
        // People and rooms are added to the end of their lists, so without clearing them item 0
        // would still be the first case's room.
        SetUp();
        // The room's latency is that of its host, so the host has to be among the people, under
        // the same name as the room.
        person("Hosty", "room", c.host_latency, 4);
        room_row(4, "Hosty", c.limit, "", c.access);
        show(4);
        lobby_item_activate(&online_menu.items[0]);
        EXPECT_EQ(online_menu.card, c.card) << c.host_latency << " " << c.limit;
        EXPECT_STREQ(lobby_ui.card_message, c.card_message ? c.card_message : "");
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // One sound for each outcome: a join, a refusal or a password card must not play a second
        // one on top.
        EXPECT_EQ(sounds().size(), 1u);
        TearDown();
    }
}

TEST_F(LobbyActions, WhileSearchingLeavingActionsWaitForTheStopSearchingCard) {
    lobby_ui_snapshot.seeking = 1;
    show(4);
    online_menu.tab = 1;
    forget();
    press_keys(F); // the players tab: the search stops, nothing else
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    EXPECT_EQ(sounds(), std::vector<int>{147});
    EXPECT_EQ(online_menu.card, 0);

    // Creating a room asks first, at "no".
    online_menu.tab = 0;
    // The same key as above, but on the rooms tab it creates a room, which would end the search;
    // so the action is held until the card is answered.
    press_keys(F);
    EXPECT_EQ(online_menu.card, 20);
    EXPECT_EQ(selected_kind(), LOBBY_ITEM_NO);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_EQ(sounds(), std::vector<int>{146});
    // Answering no drops the held action: nothing is sent and the search goes on.
    press_keys(CONFIRM); // no: back to the page
    EXPECT_EQ(online_menu.card, 0);
    EXPECT_EQ(sounds(), std::vector<int>{147});
    press_keys(F);
    press_keys(LEFT); // onto yes
    EXPECT_EQ(selected_kind(), LOBBY_ITEM_YES);
    forget();
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    EXPECT_EQ(online_menu.card, 24);
    // Cleared at once, without waiting for the lobby's answer, so that the held action does not
    // meet the same question again.
    EXPECT_EQ(lobby_ui_snapshot.seeking, 0);
    // Stopping the search and opening the card are two actions, but only one sound is heard.
    EXPECT_EQ(sounds(), std::vector<int>{146});

    // Accepting an invitation holds it with its card: back to the invitation, which then answers.
    lobby_ui_snapshot.seeking = 1;
    // The search is on again and an invitation to room 9 is showing, with the selection on its
    // accept item.
    lobby_ui_snapshot.invitation.room_id = 9;
    show(4, 1, 0);
    press_keys(CONFIRM);
    EXPECT_EQ(online_menu.card, 20);
    press_keys(LEFT);
    forget();
    press_keys(CONFIRM);
    // The order matters: the search is stopped before the invitation is accepted. The answer
    // carries the room's id and 1 for yes.
    EXPECT_EQ(sent(), (std::vector<std::string>{"seek\t0", "answer\t9\t1"}));
    EXPECT_EQ(online_menu.card, 0);
    EXPECT_EQ(sounds().size(), 1u);

    // Leaving the pages from the lobby home, and the room-code card, are held the same way.
    for (uint32_t key : {(uint32_t)BACK, (uint32_t)R}) {
        lobby_ui_snapshot.seeking = 1;
        // BACK goes first and leaves the white fade at 3, so the pages are reset for R to start
        // from 0 again.
        lobby_pages_reset_for_tests();
        show(4);
        online_menu.tab = 0;
        press_keys(key);
        EXPECT_EQ(online_menu.card, 20) << key;
        // While the card is asking, the pages must not have begun to leave.
        EXPECT_EQ(lobby_white_fade.state, 0);
        press_keys(LEFT);
        forget();
        press_keys(CONFIRM);
        EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
        EXPECT_EQ(sounds().size(), 1u);
        if (key == BACK)
            EXPECT_EQ(lobby_white_fade.state, 3) << "the pages leave";
        else
            EXPECT_EQ(online_menu.card, 15);
    }
}

TEST_F(LobbyActions, RoomCodesOfFourAreJoinedOthersRefusedLocally) {
    room_row(3, "Coder", 0, "KQ7Z");
    // A code of the wrong length is refused without asking the lobby. A code in the list joins by
    // the room's id, so "kq7z" becomes join 3. One that is not listed may still exist, so the
    // lobby is asked with join_code.
    const struct {
        const char* code;
        const char* message;
        int error_shown;
    } cases[] = {
        {"KQ7", nullptr, 1},
        {"kq7z", "join\t3", 0}, // a listed code, without case
        {"ABCD", "join_code\tABCD", 0},
    };
    for (const auto& c : cases) {
        show(4);
        lobby_room_code_open();
        EXPECT_EQ(online_menu.card, 15);
        snprintf(lobby_ui.room_code, sizeof lobby_ui.room_code, "%s", c.code);
        forget();
        lobby_room_code_submit();
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.code;
        // The first case leaves its error behind, so the two after it also show that the message
        // is gone once a code is accepted.
        EXPECT_STREQ(lobby_ui.message, c.error_shown ? "No room has that code." : "") << c.code;
        EXPECT_EQ(sounds(), std::vector<int>{c.error_shown ? 147 : 146}) << c.code;
        // Set only when the lobby was asked about an unlisted code, the one case in which it can
        // still reply that there is no such room.
        EXPECT_EQ(lobby_actions.no_room_mark, c.message && strncmp(c.message, "join_code", 9) == 0);
    }
}

TEST_F(LobbyActions, DeletingTheAccountChecksThePasswordAndWipesBothFieldsWhole) {
    show(4, 4, 1);
    // Three characters, one below the shortest password allowed, so nothing may be sent.
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "abc");
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_STREQ(lobby_ui.message, "A Password is 4 to 22 characters.");
    EXPECT_EQ(lobby_ui.message_is_error, 1);
    // After the refusal the selection goes from the delete item back to the first one.
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(sounds(), std::vector<int>{147});

    // Text beyond the terminator (an earlier, longer password) is wiped too.
    memset(lobby_ui.password, 'x', sizeof lobby_ui.password - 1);
    // Writes 12 characters and a terminator and leaves the x's after them, so a wipe that stops at
    // the terminator would be caught.
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "longpassword");
    // Filled to its last byte with no terminator, so the wipe must go by the field's size and not
    // by the length of its text.
    memset(lobby_ui.password_again, 'y', sizeof lobby_ui.password_again);
    *lobby_selection() = 1;
    wiped_names.clear();
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"delete\tlongpassword"});
    const char zeros[LOBBY_PASSWORD_SIZE] = {};
    EXPECT_EQ(memcmp(lobby_ui.password, zeros, sizeof zeros), 0);
    EXPECT_EQ(memcmp(lobby_ui.password_again, zeros, sizeof zeros), 0);
    // The count has to be exactly one: each field is reported, and not wiped twice along the way.
    for (const char* what : {"the password field", "the password-again field"})
        EXPECT_EQ(std::count(wiped_names.begin(), wiped_names.end(), what), 1) << what;
}

TEST_F(LobbyActions, TheInputDelayCardFlipsDynamicKeepsTheFixedValueAndReturnsToTheOffer) {
    port_settings.online_delay = 2;
    room("Host", {"Host", "Selfname"});
    show(5);
    press_keys(F);
    EXPECT_EQ(online_menu.card, 8);
    // The card starts from the saved setting and edits a copy, which is what lets BACK drop the
    // change further down.
    EXPECT_EQ(lobby_ui.input_delay, 2);
    forget();
    press_keys(R);
    // -1 stands for a dynamic delay. The fixed value is remembered beside it, so the second press
    // of R brings back 2.
    EXPECT_EQ(lobby_ui.input_delay, -1);
    press_keys(RIGHT); // a dynamic delay ignores the arrows
    EXPECT_EQ(lobby_ui.input_delay, -1);
    press_keys(R);
    EXPECT_EQ(lobby_ui.input_delay, 2);
    // Two sounds for three presses: the arrow that changed nothing is silent.
    EXPECT_EQ(sounds(), (std::vector<int>{145, 145}));
    press_keys(RIGHT);
    press_keys(RIGHT); // 3 at most
    EXPECT_EQ(lobby_ui.input_delay, 3);
    // From 2 the first press gives 3 and the second has nowhere to go, so only one of them is
    // heard.
    EXPECT_EQ(sounds(), std::vector<int>{145});
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"delay\t3"});
    // Confirming does both: the other player's side is told through the lobby and the setting is
    // kept for later rooms.
    EXPECT_EQ(port_settings.online_delay, 3);
    EXPECT_EQ(online_menu.card, 0);

    // Over the offer card: back returns to it at its item, the delay put back.
    lobby_state.offer.state = LOBBY_OFFER_OFFERED;
    lobby_state.offer.id = 5;
    // The offer is put in the lobby's state and in the snapshot alike, so that both agree on which
    // offer is waiting.
    lobby_ui_snapshot.offer = lobby_state.offer;
    show(5, 18, 1);
    press_keys(F);
    EXPECT_EQ(online_menu.card, 8);
    // Changes only the card's copy, from 3 to 2; the saved setting stays 3, and BACK restores the
    // copy from it.
    press_keys(LEFT);
    EXPECT_EQ(lobby_ui.input_delay, 2);
    forget();
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, 18);
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(lobby_ui.input_delay, 3);
    EXPECT_EQ(sounds(), std::vector<int>{147});
    EXPECT_EQ(sent(), std::vector<std::string>{});
    // Declining the waiting offer answers it and closes the card.
    press_keys(CONFIRM);
    // The key lands on the decline item because BACK restored selection 1; the answer carries the
    // offer's id 5 and 0 for no.
    EXPECT_EQ(sent(), std::vector<std::string>{"match_answer\t5\t0"});
    EXPECT_EQ(online_menu.card, 0);
}

} // namespace
