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
#include "lobby_pages/lobby_page.h"
#include "online/lobby_test.h"
#include "online/test_mode/testmode.h"
#include "lobby_pages/lobby_ui.h"
#include "online/tests/netset_double.h"
#include "base/cfg.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"

namespace {

// Milliseconds as the lobby code sees them. Time moves only when a test adds to it or when the
// code waits, since the clock's wait function adds the requested ms and returns at once. A test
// can therefore stand exactly on a limit, such as 4999 ms and then 5000.
uint64_t test_now;
const LobbyClock test_clock = {[] { return test_now; }, [](unsigned ms) { test_now += ms; }};

// These three are filled by the hooks that SetUp installs. The hooks are lambdas without captures,
// so they can write only to variables like these and not to members of the fixture.
std::vector<int> played;
std::vector<std::string> messages;
std::vector<std::string> wiped_names;

// One bit for each key of the word that lobby_page_on_buttons takes. The letters name keys whose
// effect depends on the page and tab: D shows the settings rows in a room one hosts, but opens the
// find card on the friends tab.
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

// The pages keep their state in globals, so the fixture clears those globals before each test
// rather than building an object. Tests with a table of cases also call SetUp and TearDown
// themselves around each case, so that a card, message or list left by one case can't decide the
// next.
class LobbyActions : public ::testing::Test {
  protected:
    void SetUp() override {
        // The configuration is loaded for an executable path inside the fixture's temporary
        // folder, so a run doesn't depend on settings kept elsewhere on the machine.
        cfg_load_for((folder / "VEXA+.exe").c_str());
        lobby_ui = LobbyUiState{};
        // Zero is a page state of its own (the sign-in form is shown with state 0), so the cleared
        // struct isn't neutral here and the field needs -1.
        lobby_ui.message_page_state = -1;
        lobby_actions = LobbyActionState{};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        lobby_state.people_count = 0;
        lobby_state.offer = LobbyOffer{};
        online_menu = OnlineMenuState{};
        online_menu.page_open = 1;
        menu_state = MenuState{};
        menu_state.open = 1;
        menu_state.page = MENU_PAGE_ONLINE;
        menu_state.ctx_online_pages = 1;
        netset_double = NetsetDouble{};
        lobby_pages_reset_for_tests();
        app_counters.loop_frames = 1;
        saved_sound = menu_game_hooks.sound;
        // The ids the tests expect follow a pattern: 144 for a move of the selection or tab, 145
        // for a changed value, 146 for a confirm or an opened card, and 147 for back, a decline or
        // a refusal.
        menu_game_hooks.sound = [](int id) { played.push_back(id); };
        // The text comes with its length, so the string is built from both and doesn't rely on a
        // terminator. Fields of a message are separated by tabs, and an empty last field still
        // leaves its tab at the end.
        lobby_test_hooks.sent = [](const char* text, size_t length) { messages.emplace_back(text, length); };
        lobby_test_hooks.wiped = [](const void*, size_t, const char* what) { wiped_names.push_back(what); };
        played.clear();
        messages.clear();
        wiped_names.clear();
        test_now = 100000;
        lobby_set_clock(&test_clock);
        // The player's own name decides the role in a room. A test makes the player the host by
        // naming the room "Selfname", or a player, queued member or watcher by where it puts that
        // name in the lists.
        snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "Selfname");
    }
    void TearDown() override {
        // The clock and the hooks are globals that outlive the test, so they are taken out here;
        // otherwise code run by a later test would still write into this file's lists.
        lobby_set_clock(nullptr);
        lobby_test_hooks.sent = nullptr;
        lobby_test_hooks.wiped = nullptr;
        menu_game_hooks.sound = saved_sound;
        app_counters.loop_frames = 0;
        lobby_state.people_count = 0;
        menu_state = MenuState{};
    }

    // The sounds played and the messages sent since the last look, then forgotten.
    static std::vector<int> sounds(void) {
        // Swapping with an empty vector hands over the record and clears it in one step. Each
        // expectation therefore covers just what happened since the last look, and looking twice
        // gives an empty list the second time.
        std::vector<int> out;
        out.swap(played);
        return out;
    }
    static std::vector<std::string> sent(void) {
        std::vector<std::string> out;
        out.swap(messages);
        return out;
    }
    // Called after the preparing steps, so that the next expectations see the sounds and messages
    // of the one key under test.
    static void forget(void) {
        sounds();
        sent();
    }
    static int selection(void) { return *lobby_selection(); }
    static void press_keys(uint32_t buttons) { lobby_page_on_buttons(buttons); }
    // The item is made by hand, so it need not be in the current list and the selection plays no
    // part. Tests of the selection press CONFIRM instead.
    static void activate(int kind, int index = 0) {
        const OnlineCardItem item = {kind, index};
        lobby_item_activate(&item);
    }
    // Reads the list at the selection without a range check, so the list must be built and the
    // selection inside it.
    static int selected_kind(void) { return online_menu.items[selection()].kind; }
    static int selected_index(void) { return online_menu.items[selection()].index; }
    // The page or card, its list built, at an item.
    static void show(int state, int card = 0, int at = 0) {
        // State and card are set before the build because the builder takes no arguments and works
        // from the globals. The card is set directly, without lobby_card_open, so nothing is
        // remembered about what was under it. The tab is left as it was; a test that changes the
        // tab afterwards and needs the new tab's items must build the list again.
        online_menu.lobby_state = state;
        online_menu.card = card;
        lobby_build_card_items();
        *lobby_selection() = at;
    }
    static void select_kind(int kind, int index = 0) {
        // Kind and index must both match, since many rows share a kind: the settings rows are all
        // LOBBY_ITEM_ROOM_SETTING and differ by index. The first match wins.
        for (int i = 0; i < online_menu.item_count; i++)
            if (online_menu.items[i].kind == kind && online_menu.items[i].index == index) {
                *lobby_selection() = i;
                return;
            }
        // This records a failure but doesn't stop the test, and the selection stays where it was.
        // Failures that follow it in the same test are probably its consequence.
        ADD_FAILURE() << "no item " << kind << ":" << index;
    }
    static void person(const char* name, const char* status, int latency, int room = 0) {
        // Appends to the snapshot, then copies the finished entry to the lobby's own list, so both
        // lists hold the same people in the same order. A latency of -1 means not measured yet,
        // and room 0 means in no room.
        LobbyPerson& p = lobby_ui_snapshot.people[lobby_ui_snapshot.people_count++];
        snprintf(p.name, sizeof p.name, "%s", name);
        snprintf(p.status, sizeof p.status, "%s", status);
        p.latency = latency;
        p.room = room;
        lobby_state.people[lobby_state.people_count++] = p; // the latency check reads the lobby's
    }
    static void room_row(int id, const char* host, int limit = 0, const char* code = "", int access = 0) {
        // The row has one member of eight, so a join is never turned away for a full room. A limit
        // of 0 means no latency limit, and access 1 makes the room locked.
        LobbyRoomRow& r = lobby_ui_snapshot.rooms[lobby_ui_snapshot.room_count++];
        r.id = id;
        snprintf(r.name, sizeof r.name, "%s", host);
        r.members_in = 1;
        r.room_size = 8;
        r.latency_allowed = limit;
        r.access = access;
        snprintf(r.code, sizeof r.code, "%s", code);
    }
    static void room(const char* host, std::vector<const char*> members,
                     std::vector<const char*> watchers = {}) {
        LobbyRoom& r = lobby_ui_snapshot.room;
        r.id = 7;
        snprintf(r.name, sizeof r.name, "%s", host);
        // These values come back in the "options" message in this same order: 1, 3, 8, 0, 1, 50,
        // 0, followed by the password. Changing one here changes the messages expected in several
        // tests.
        r.settings = LobbyRoomSettings{1, 3, 8, 0, 1, 50, 0};
        r.member_count = (int)members.size();
        // A second call in the same test replaces the names and both counts. Names beyond the new
        // count may stay in the arrays, so the counts decide who is in the room. Other fields,
        // such as set_running, keep their values.
        for (size_t i = 0; i < members.size(); i++)
            snprintf(r.members[i], LOBBY_NAME_SIZE, "%s", members[i]);
        r.watcher_count = (int)watchers.size();
        for (size_t i = 0; i < watchers.size(); i++)
            snprintf(r.watchers[i], LOBBY_NAME_SIZE, "%s", watchers[i]);
    }

    test_files::TempFolder folder{"lobby_actions"};
    void (*saved_sound)(int) = nullptr;
};

// Steps every kind of settings row directly through lobby_room_option_step, without a page. In the
// table, members is the number of people already in the room, and 0 stands for a room not yet
// created.
TEST_F(LobbyActions, RoomSettingsStepByRowWithTheirWrapsAndLimits) {
    const struct {
        int row, from, step, members, to;
    } cases[] = {
        {2, 8, +1, 3, 3}, // above 8: the room's members
        {2, 3, -1, 3, 8}, // below the members: 8
        {2, 8, +1, 0, 2}, // a new room: at least 2
        {2, 5, +1, 3, 6},
        {1, 10, +1, 0, 0}, // endless after 10
        {1, 0, +1, 0, 1},
        {1, 1, -1, 0, 0},
        {1, 4, +1, 0, 3}, // not in the list: counts as the second
                          // place
        {0, 0, -1, 0, 2},
        {0, 2, +1, 0, 0},
        {6, 200, +1, 0, 0},
        {6, 0, -1, 0, 200},
        {6, 75, +1, 0, 50}, // not in the list: counts as any
        {3, 0, +1, 0, 1},
        {4, 1, -1, 0, 0}, // the fifth row is team change
        {5, 0, +1, 0, 1},
    };
    for (const auto& c : cases) {
        // Each case starts from zeroed settings with one field set, so a step that depended on
        // another field would show up here.
        LobbyRoomSettings s = {};
        // Row order on the page, which isn't the order of the message: team change is the fifth
        // row here but the seventh field sent. The table's row number indexes this array.
        int32_t* field[] = {&s.game_type,   &s.first_to, &s.room_size,      &s.select_type,
                            &s.team_change, &s.turns,    &s.latency_allowed};
        *field[c.row] = c.from;
        // The return value tells whether the setting changed. Every case in the table does change
        // its value, so the answer 0 is covered by the password row below.
        EXPECT_EQ(lobby_room_option_step(&s, c.row, c.step, c.members), c.from != c.to);
        EXPECT_EQ(*field[c.row], c.to) << "row " << c.row << " from " << c.from << " step " << c.step;
    }
    // The fields are given values other than zero so that a stray write of zero by the password
    // row would show in the byte comparison.
    LobbyRoomSettings s = {1, 2, 3, 1, 1, 50, 1};
    const LobbyRoomSettings before = s;
    EXPECT_EQ(lobby_room_option_step(&s, 7, 1, 0), 0); // the password row is typed
    EXPECT_EQ(memcmp(&s, &before, sizeof s), 0);
}

TEST_F(LobbyActions, TheHostsSettingRowsSendOptionsInMessageOrderAndTheNewRoomIsCreatedAsSet) {
    room("Selfname", {"Selfname", "Guest", "Third"});
    show(5);
    // The player hosts this room, so D shows the settings rows. They must be in the list before
    // select_kind can find one.
    press_keys(D);
    EXPECT_EQ(lobby_ui.room_settings_shown, 1);
    select_kind(LOBBY_ITEM_ROOM_SETTING, 4);
    snprintf(lobby_ui.room_password, sizeof lobby_ui.room_password, "1234");
    forget();
    press_keys(RIGHT); // team change on: the seventh field
    // The new value goes out in a full set of options, not alone, with the password typed so far
    // as the last field.
    EXPECT_EQ(sent(), std::vector<std::string>{"options\t1\t3\t8\t0\t1\t50\t1\t1234"});
    EXPECT_EQ(sounds(), std::vector<int>{145});
    select_kind(LOBBY_ITEM_ROOM_SETTING, 2);
    press_keys(RIGHT); // 8 + 1 in a room of three
    // The size wraps from 8 to 3, the number of members. Team change is 0 again in this message
    // because the earlier change was only sent: the snapshot still holds the old settings, and
    // each step starts from the snapshot.
    EXPECT_EQ(sent(), std::vector<std::string>{"options\t1\t3\t3\t0\t1\t50\t0\t1234"});
    EXPECT_EQ(lobby_ui_snapshot.room.settings.room_size, 8) << "the room changes when the lobby says so";

    // A fresh card 24: all zero with first-to 2 and room size 8, and an empty password.
    show(4);
    activate(LOBBY_ITEM_CREATE_ROOM);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_CREATE_ROOM);
    forget();
    press_keys(SPACE);
    // The message ends with a tab because the password is empty. The "1234" typed for the other
    // room isn't carried over.
    EXPECT_EQ(sent(), std::vector<std::string>{"create\t0\t2\t8\t0\t0\t0\t0\t"});
    EXPECT_EQ(sounds(), std::vector<int>{146});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
}

// A limit needs a measured latency to compare with: 120 against 100 is refused, 90 passes, and -1
// is refused with a different text because the measurement may still come. With a limit of 0 even
// -1 joins. A refusal opens card 23 with the text and sends nothing.
TEST_F(LobbyActions, JoiningARoomHonoursItsLatencyLimit) {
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
        SetUp();
        // The host must be listed as a person, because the room row carries only the host's name
        // and the latency is found through it.
        person("Hosty", "room", c.host_latency, 4);
        room_row(4, "Hosty", c.limit, "", c.access);
        show(4);
        // With one room listed on the first tab, the room is item 0.
        lobby_item_activate(&online_menu.items[0]);
        EXPECT_EQ(online_menu.card, c.card) << c.host_latency << " " << c.limit;
        EXPECT_STREQ(lobby_ui.card_message, c.card_message ? c.card_message : "");
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // A refusal, a join and the opened password card each play a single sound.
        EXPECT_EQ(sounds().size(), 1u);
        TearDown();
    }
}

// The stop-searching card holds the action that was asked for. "No" drops it; "yes" sends "seek 0"
// and then performs it, so whatever the action sends or opens comes after the search has ended.
TEST_F(LobbyActions, WhileSearchingLeavingActionsWaitForTheStopSearchingCard) {
    lobby_ui_snapshot.seeking = 1;
    show(4);
    online_menu.tab = 1;
    forget();
    press_keys(F); // the players tab: the search stops, nothing else
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    EXPECT_EQ(sounds(), std::vector<int>{147});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);

    // Creating a room asks first, at "no".
    online_menu.tab = 0;
    press_keys(F);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_STOP_SEARCHING);
    // The card opens at "no", so a second press of confirm by habit keeps the search.
    EXPECT_EQ(selected_kind(), LOBBY_ITEM_NO);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_EQ(sounds(), std::vector<int>{146});
    press_keys(CONFIRM); // no: back to the page
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(sounds(), std::vector<int>{147});
    press_keys(F);
    press_keys(LEFT); // onto yes
    EXPECT_EQ(selected_kind(), LOBBY_ITEM_YES);
    forget();
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_CREATE_ROOM);
    // Unlike the key on the players tab, "yes" clears the snapshot's flag itself. The held action
    // runs at once, before the lobby could answer, and must not find the search still on.
    EXPECT_EQ(lobby_ui_snapshot.seeking, 0);
    EXPECT_EQ(sounds(), std::vector<int>{146});

    // Accepting an invitation holds it with its card: back to the invitation, which then answers.
    lobby_ui_snapshot.seeking = 1;
    lobby_ui_snapshot.invitation.room_id = 9;
    // Card 1 is the invitation, and its item 0 accepts.
    show(4, 1, 0);
    press_keys(CONFIRM);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_STOP_SEARCHING);
    press_keys(LEFT);
    forget();
    press_keys(CONFIRM);
    // The order matters: the search is ended first, then the invitation to room 9 is answered with
    // 1 for yes. Two messages go out, yet the player hears one sound.
    EXPECT_EQ(sent(), (std::vector<std::string>{"seek\t0", "answer\t9\t1"}));
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(sounds().size(), 1u);

    // Leaving the pages from the lobby home, and the room-code card, are held the same way.
    for (uint32_t key : {(uint32_t)BACK, (uint32_t)R}) {
        lobby_ui_snapshot.seeking = 1;
        // The BACK pass ends with the white fade running (state 3). The reset clears it, so that
        // the R pass can check that the fade is still 0 while the card is asking.
        lobby_pages_reset_for_tests();
        show(4);
        online_menu.tab = 0;
        press_keys(key);
        EXPECT_EQ(online_menu.card, LOBBY_CARD_STOP_SEARCHING) << key;
        EXPECT_EQ(lobby_white_fade.state, 0);
        press_keys(LEFT);
        forget();
        press_keys(CONFIRM);
        EXPECT_EQ(sent(), std::vector<std::string>{"seek\t0"});
        EXPECT_EQ(sounds().size(), 1u);
        if (key == BACK)
            EXPECT_EQ(lobby_white_fade.state, 3) << "the pages leave";
        else
            EXPECT_EQ(online_menu.card, LOBBY_CARD_ROOM_CODE);
    }
}

// A code is handled in three ways. Fewer than four characters is refused here without asking the
// lobby. A code found in the room list joins by that room's id. Any other code of four goes to the
// lobby as "join_code".
TEST_F(LobbyActions, RoomCodesOfFourAreJoinedOthersRefusedLocally) {
    room_row(3, "Coder", 0, "KQ7Z");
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
        // The cases share one fixture state, so opening the card and submitting must between them
        // clear the "No room has that code." left by the first case; the next two expect an empty
        // message.
        lobby_room_code_open();
        EXPECT_EQ(online_menu.card, LOBBY_CARD_ROOM_CODE);
        snprintf(lobby_ui.room_code, sizeof lobby_ui.room_code, "%s", c.code);
        forget();
        lobby_room_code_submit();
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.code;
        EXPECT_STREQ(lobby_ui.message, c.error_shown ? "No room has that code." : "") << c.code;
        EXPECT_EQ(sounds(), std::vector<int>{c.error_shown ? 147 : 146}) << c.code;
        // The mark is set just for the code the lobby has to look up. Joining a listed room by id,
        // or refusing a short code, leaves it 0.
        EXPECT_EQ(lobby_actions.no_room_mark, c.message && strncmp(c.message, "join_code", 9) == 0);
    }
}

TEST_F(LobbyActions, DeletingTheAccountChecksThePasswordAndWipesBothFieldsWhole) {
    // Card 4 has the password field as item 0; the selection starts on item 1, which submits.
    show(4, 4, 1);
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "abc");
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_STREQ(lobby_ui.message, "A Password is 4 to 22 characters.");
    EXPECT_EQ(lobby_ui.message_is_error, 1);
    // After the refusal the selection is back on the password field, ready for another try. That
    // is why the second part sets it to 1 again before confirming.
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(sounds(), std::vector<int>{147});

    // Text beyond the terminator (an earlier, longer password) is wiped too.
    memset(lobby_ui.password, 'x', sizeof lobby_ui.password - 1);
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "longpassword");
    // This field is filled without any terminator, so the wipe has to go by the size of the array
    // and can't measure a string.
    memset(lobby_ui.password_again, 'y', sizeof lobby_ui.password_again);
    *lobby_selection() = 1;
    wiped_names.clear();
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"delete\tlongpassword"});
    // The comparison covers LOBBY_PASSWORD_SIZE bytes rather than the text, which is what catches
    // leftovers behind the terminator.
    const char zeros[LOBBY_PASSWORD_SIZE] = {};
    EXPECT_EQ(memcmp(lobby_ui.password, zeros, sizeof zeros), 0);
    EXPECT_EQ(memcmp(lobby_ui.password_again, zeros, sizeof zeros), 0);
    // The zero bytes show the result; the names show that each field went through the wiping call,
    // and exactly once.
    for (const char* what : {"the password field", "the password-again field"})
        EXPECT_EQ(std::count(wiped_names.begin(), wiped_names.end(), what), 1) << what;
}

TEST_F(LobbyActions, TheInputDelayCardFlipsDynamicKeepsTheFixedValueAndReturnsToTheOffer) {
    // The card starts from this saved setting. A value of -1 on the card stands for the dynamic
    // delay, and other values are a fixed delay.
    port_settings.online_delay = 2;
    room("Host", {"Host", "Selfname"});
    show(5);
    press_keys(F);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_INPUT_DELAY);
    EXPECT_EQ(lobby_ui.input_delay, 2);
    forget();
    press_keys(R);
    EXPECT_EQ(lobby_ui.input_delay, -1);
    press_keys(RIGHT); // a dynamic delay ignores the arrows
    EXPECT_EQ(lobby_ui.input_delay, -1);
    press_keys(R);
    // The fixed 2 survives the turn through dynamic, so switching back doesn't lose the player's
    // choice.
    EXPECT_EQ(lobby_ui.input_delay, 2);
    // Three keys were pressed but only two sounds are heard: the arrow that did nothing while the
    // delay was dynamic stays silent.
    EXPECT_EQ(sounds(), (std::vector<int>{145, 145}));
    press_keys(RIGHT);
    press_keys(RIGHT); // 3 at most
    EXPECT_EQ(lobby_ui.input_delay, 3);
    // Again one sound for two presses, because the second RIGHT at 3 changes nothing.
    EXPECT_EQ(sounds(), std::vector<int>{145});
    press_keys(CONFIRM);
    // Only the confirm sends the delay and stores it in the settings. The steps before it stay on
    // the card.
    EXPECT_EQ(sent(), std::vector<std::string>{"delay\t3"});
    EXPECT_EQ(port_settings.online_delay, 3);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);

    // Over the offer card: back returns to it at its item, the delay put back.
    lobby_state.offer.state = LOBBY_OFFER_OFFERED;
    lobby_state.offer.id = 5;
    // The same offer is put in the lobby's state and in the snapshot, so the page and the lobby
    // agree that offer 5 is waiting.
    lobby_ui_snapshot.offer = lobby_state.offer;
    // Card 18 is the offer, and its item 1 declines. The selection is placed there to see that the
    // delay card comes back to it and not to item 0.
    show(5, 18, 1);
    press_keys(F);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_INPUT_DELAY);
    press_keys(LEFT);
    EXPECT_EQ(lobby_ui.input_delay, 2);
    forget();
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_OFFER);
    EXPECT_EQ(selection(), 1);
    // LEFT had taken the card's value from 3 to 2. Back restores the saved 3 and sends nothing.
    EXPECT_EQ(lobby_ui.input_delay, 3);
    EXPECT_EQ(sounds(), std::vector<int>{147});
    EXPECT_EQ(sent(), std::vector<std::string>{});
    // Declining the waiting offer answers it and closes the card.
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"match_answer\t5\t0"});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
}

TEST_F(LobbyActions, EveryCardsBackKeyGoesWhereItsTableSaysWithOneSound) {
    room("Selfname", {"Selfname", "Guest"});
    snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "Guest");
    lobby_state.offer.state = LOBBY_OFFER_OFFERED;
    lobby_ui_snapshot.offer.state = LOBBY_OFFER_OFFERED;
    // In each row, "after" is the card shown once BACK was pressed, with 0 for none. The two
    // messages carry id 0 because the invitation and the offer are zeroed here, and their last 0
    // is the answer no.
    const struct {
        int card, after, sound; // sound 0: none
        const char* message;
    } cases[] = {
        {1, 0, 147, "answer\t0\t0"}, // as decline
        {2, 0, 147, nullptr},        {3, 0, 147, nullptr},  {4, 0, 147, nullptr},
        {5, 5, 0, nullptr}, // keys ignored
        {6, 0, 147, nullptr},        {7, 0, 147, nullptr},  {8, 0, 147, nullptr},
        {9, 0, 147, nullptr},        {10, 0, 147, nullptr}, {11, 10, 147, nullptr},
        {12, 10, 147, nullptr},      {13, 0, 147, nullptr}, {15, 0, 147, nullptr},
        {16, 0, 147, nullptr},       {17, 0, 147, nullptr}, {18, 0, 147, "match_answer\t0\t0"}, // as decline
        {19, 0, 147, nullptr},       {20, 0, 147, nullptr}, {21, 0, 147, nullptr},
        {23, 0, 147, nullptr},       {24, 0, 147, nullptr}, {25, 0, 147, nullptr},
        {26, 0, 147, nullptr},       {28, 0, 147, nullptr},
    };
    for (const auto& c : cases) {
        // Set again on every pass because the case for card 18 answers the offer.
        lobby_state.offer.state = LOBBY_OFFER_OFFERED;
        lobby_ui_snapshot.offer.state = LOBBY_OFFER_OFFERED;
        show(5);
        // The cards are opened through lobby_card_open here, not set by show alone, so that the
        // way back is prepared as it is in use.
        lobby_card_open(c.card, 0);
        forget();
        press_keys(BACK);
        EXPECT_EQ(online_menu.card, c.after) << "card " << c.card;
        EXPECT_EQ(sounds(), c.sound ? std::vector<int>{c.sound} : std::vector<int>{}) << "card " << c.card;
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << "card " << c.card;
        // Cards 11 and 12 are opened from items of card 10. Back must return to the item that
        // opened them, which differs between the two.
        if (c.after == 10) {
            EXPECT_EQ(selected_kind(),
                      c.card == LOBBY_CARD_RENAME ? LOBBY_ITEM_RENAME : LOBBY_ITEM_SEE_RECOVERY_CODE);
        }
    }
    // Card 14 (update later) leaves the pages; over training it only closes.
    show(5, 14);
    press_keys(BACK);
    EXPECT_EQ(lobby_white_fade.state, 3);
    EXPECT_EQ(sounds(), std::vector<int>{147});
    // The fade started by the first half has to be cleared, since the second half expects it to
    // stay at 0.
    lobby_pages_reset_for_tests();
    training_match_state.card_over_game = 1;
    show(6, 14);
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(lobby_white_fade.state, 0);
    EXPECT_EQ(sounds(), std::vector<int>{147});
    // The message card goes back to the card under it, at its item.
    show(4, 19, 1);
    lobby_show_card_message("Something.");
    // The rest of the check has no meaning without the message card, so the test stops here if it
    // isn't open.
    ASSERT_EQ(online_menu.card, LOBBY_CARD_MESSAGE);
    forget();
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_RANKED);
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(sounds(), std::vector<int>{147});
}

// A walk over every listed page and card. The number of items is known only after the list is
// built, so each turn rebuilds everything, tries item "at", and leaves the place once "at" is past
// the end.
TEST_F(LobbyActions, EveryItemPlaysExactlyOneOfTheMenuSounds) {
    // Each card's items and the pages' own, each performed once from a fresh state.
    struct Case {
        int state, card;
    } places[] = {{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {4, 1},  {4, 2},  {5, 3},  {4, 4},
                  {5, 6},  {5, 7},  {5, 8},  {4, 10}, {4, 11}, {4, 12}, {4, 13}, {4, 14}, {4, 15}, {4, 16},
                  {4, 17}, {4, 18}, {4, 19}, {4, 20}, {4, 21}, {4, 23}, {4, 24}, {4, 25}, {4, 26}, {4, 28}};
    int performed = 0;
    for (const Case& p : places) {
        for (int at = 0;; at++) {
            // Performing an item can close the card, send an answer or change the lists, so each
            // item gets a state of its own rather than the one the previous item left.
            SetUp();
            // The data that follows is there so that lists have rows and actions have something to
            // act on: people, a room with a queue and a watcher, an offer, a find result, and a
            // password long enough to pass the length check.
            lobby_ui_snapshot.connection = LOBBY_ENDED;
            person("Guest", "free", 30, 7);
            person("Other", "room", 20, 4);
            room_row(4, "Other");
            room("Selfname", {"Selfname", "Guest", "Third"}, {"Watcher"});
            snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "Guest");
            snprintf(lobby_ui.friend_request_name, LOBBY_NAME_SIZE, "Guest");
            lobby_ui_snapshot.offer.state = lobby_state.offer.state = LOBBY_OFFER_OFFERED;
            lobby_ui_snapshot.found.count = 1;
            snprintf(lobby_ui_snapshot.found.entries[0].name, LOBBY_NAME_SIZE, "Other");
            snprintf(lobby_ui.password, sizeof lobby_ui.password, "goodpass");
            snprintf(lobby_ui.find_name, sizeof lobby_ui.find_name, "Other");
            // Among the places without a card, state 4 is tried on its second tab, where the
            // people are listed; the other states use the first tab.
            online_menu.tab = p.state == 4 ? 1 : 0;
            show(p.state, p.card, at);
            // show has already put the selection at "at", even past the end, but nothing is
            // performed before this check.
            if (at >= online_menu.item_count) {
                TearDown();
                break;
            }
            // A copy, because performing the item may rebuild online_menu.items while the item is
            // still in use; the failure text below needs its kind as well.
            const OnlineCardItem item = online_menu.items[at];
            // Left out: the forms' submit and the replays card (other areas'), the firewall's
            // prompt, and the rows whose confirm does nothing (their values change sideways).
            const bool elsewhere = item.kind == LOBBY_ITEM_SUBMIT_FORM || item.kind == LOBBY_ITEM_REPLAYS ||
                                   (p.card == LOBBY_CARD_FIREWALL && item.kind == LOBBY_ITEM_YES) ||
                                   item.kind == LOBBY_ITEM_DND || item.kind == LOBBY_ITEM_AUTO_SIGN_IN ||
                                   (item.kind == LOBBY_ITEM_ROOM_SETTING && item.index != 7);
            if (!elsewhere) {
                lobby_item_activate(&item);
                const std::vector<int> heard = sounds();
                // Exactly one sound: silence would leave the player without an answer, and two
                // would mean that the item and something it calls both play.
                ASSERT_EQ(heard.size(), 1u)
                    << "state " << p.state << " card " << p.card << " item " << item.kind;
                EXPECT_GE(heard[0], 144);
                EXPECT_LE(heard[0], 147);
                performed++;
            }
            // Performing a field's item focuses it, and the menu then points at the field's text.
            // The focus is dropped before the globals are cleared, so nothing keeps pointing at
            // it.
            lobby_drop_focus();
            TearDown();
        }
    }
    // Empty lists would make the loop above pass without performing anything. This lower bound
    // makes such a run fail.
    EXPECT_GE(performed, 60) << "every place lists its items";
}

TEST_F(LobbyActions, UpDownAndSidewaysMovesKeepToTheirRows) {
    // The player rows are their own list; two-button cards ignore up and down.
    person("Aa", "free", 10);
    person("Bb", "free", 20);
    show(4);
    online_menu.tab = 1;
    // The built list is replaced by a short one written by hand: one item outside the player rows,
    // then two player rows. The expected positions then don't depend on what else the page lists.
    online_menu.items[0] = {LOBBY_ITEM_FIRST_PLAYER, 0};
    online_menu.items[1] = {LOBBY_ITEM_PERSON, 0};
    online_menu.items[2] = {LOBBY_ITEM_PERSON, 1};
    online_menu.item_count = 3;
    const struct {
        int from;
        uint32_t key;
        int to, sound;
    } home[] = {
        {0, DOWN, 0, 0},                     // not across into the player rows
        {1, UP, 1, 0},                       // nor out of them
        {1, DOWN, 2, 144},  {2, DOWN, 2, 0}, // no wrap
        {0, RIGHT, 1, 144},                  // right jumps to the first player row
        {2, LEFT, 0, 144},                   // left goes back where it came from
    };
    // The order of the last two cases matters. RIGHT leaves item 0 for the first player row, and
    // the LEFT after it returns to 0 because that is the item last left.
    for (const auto& c : home) {
        *lobby_selection() = c.from;
        press_keys(c.key);
        EXPECT_EQ(selection(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(sounds(), c.sound ? std::vector<int>{c.sound} : std::vector<int>{})
            << c.from << " " << c.key;
    }
    // On these cards the two buttons stand side by side, so DOWN must leave the selection at 0 and
    // RIGHT must take it to 1.
    for (int card : {1, 3, 6, 9, 14, 16, 17, 20, 25}) {
        show(4, card, 0);
        press_keys(DOWN);
        EXPECT_EQ(selection(), 0) << card;
        press_keys(RIGHT); // sideways instead
        EXPECT_EQ(selection(), 1) << card;
    }
    // Card 4: up always to the field, sideways never onto it.
    show(4, 4, 2);
    press_keys(UP);
    EXPECT_EQ(selection(), 0);
    press_keys(RIGHT);
    EXPECT_EQ(selection(), 0);
    press_keys(DOWN);
    EXPECT_EQ(selection(), 1);
    press_keys(LEFT);
    EXPECT_EQ(selection(), 1);
    press_keys(DOWN);
    EXPECT_EQ(selection(), 2);
    // The moves above left sounds that no later expectation is about.
    sounds();

    // The room's member rows: the two players of the next set, then the queue and watchers.
    room("Host", {"Host", "Second", "Third", "Selfname"}, {"Watcher"});
    online_menu.tab = 0;
    show(5);
    // Four rows for five people: the player's own row, member index 3, isn't listed. Watchers are
    // numbered from 8, so index 8 is the first watcher although it stands at position 3 in the
    // list.
    ASSERT_EQ(online_menu.item_count, 4); // 109:0 109:1 109:2 109:8
    const struct {
        int from_index;
        uint32_t key;
        int to_index;
    } rows[] = {
        {0, DOWN, 2}, // past the second player
        {1, DOWN, 2}, {1, UP, 1},    {2, UP, 0},   {8, UP, 2}, {2, DOWN, 8},
        {1, LEFT, 0}, {0, RIGHT, 1}, {2, LEFT, 2}, // other rows of the room page: sideways does nothing
    };
    // The expectation compares the member's index and not the position in the list, which differ
    // for the watcher (8 against 3).
    for (const auto& c : rows) {
        select_kind(LOBBY_ITEM_MEMBER, c.from_index);
        press_keys(c.key);
        EXPECT_EQ(selected_index(), c.to_index) << c.from_index << " " << c.key;
    }
    // Without the first player's row, up from the queue goes to the second's.
    room("Host", {"Selfname", "Second", "Third"});
    show(5);
    select_kind(LOBBY_ITEM_MEMBER, 2);
    press_keys(UP);
    EXPECT_EQ(selected_index(), 1);
    // -1 says that there is no such row: member 0 is the player, and the room page has no rows of
    // the players tab.
    EXPECT_EQ(lobby_find_member_row(0), -1);
    EXPECT_EQ(lobby_first_player_row(), -1);
}

TEST_F(LobbyActions, TypedCharactersEnterAndEscapeInTheFields) {
    // The sign-in form: Enter goes on to the next field, quietly focused, with the move sound.
    show(0);
    press_keys(CONFIRM);
    ASSERT_EQ(lobby_ui.focused, lobby_ui.login);
    EXPECT_EQ(menu_state.field_text, lobby_ui.login);
    EXPECT_EQ(sounds(), std::vector<int>{146});
    // The call returns 1 for all four characters, including the '!' that the login doesn't accept.
    // The key counts as taken even when the field drops the character, so "Abc" is what remains.
    for (const char* c = "Ab!c"; *c; c++)
        EXPECT_EQ(lobby_page_type_char(*c), 1);
    EXPECT_STREQ(lobby_ui.login, "Abc");
    // Control characters arrive by their codes: 8 is Backspace, 13 Enter and 27 Escape.
    lobby_page_type_char(8);
    EXPECT_STREQ(lobby_ui.login, "Ab");
    lobby_page_type_char(13);
    EXPECT_EQ(lobby_ui.focused, lobby_ui.password);
    EXPECT_EQ(selected_kind(), LOBBY_ITEM_PASSWORD);
    // Only the move's 144 is heard. The focus that comes with Enter stays quiet, while the focus
    // by CONFIRM above played 146.
    EXPECT_EQ(sounds(), std::vector<int>{144});
    // Escape asks the menu to let the field go; the focus follows once it did.
    lobby_page_type_char(27);
    EXPECT_EQ(online_menu.leave_field_request, 1);
    // The test takes the menu's part here: the page only sets a request, and the menu answers it
    // by clearing field_text.
    menu_state.field_text = nullptr;
    lobby_focus_follow_selection();
    EXPECT_EQ(lobby_ui.focused, nullptr);
    // Moving off a field drops it, its kept copy wiped.
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "secret");
    // Item 1 is the password field, so the kept copy holds a secret at this point. That is what
    // gives the check for zeros below its meaning.
    lobby_focus_item_field(1);
    *lobby_selection() = 2;
    lobby_focus_follow_selection();
    EXPECT_EQ(lobby_ui.focused, nullptr);
    EXPECT_EQ(menu_state.field_text, nullptr);
    const char zeros[sizeof lobby_ui.focused_copy] = {};
    EXPECT_EQ(memcmp(lobby_ui.focused_copy, zeros, sizeof zeros), 0);
    // With no field focused nothing is taken.
    EXPECT_EQ(lobby_page_type_char('x'), 0);

    // The room password on the room page: kept while the selection moves; Escape acts as
    // Enter and sends the settings unchanged.
    room("Selfname", {"Selfname", "Guest"});
    // Set before show, so that the settings rows are in the list when it is built and the password
    // row can be selected.
    lobby_ui.room_settings_shown = 1;
    show(5);
    select_kind(LOBBY_ITEM_ROOM_SETTING, 7);
    press_keys(CONFIRM);
    ASSERT_EQ(lobby_ui.focused, lobby_ui.room_password);
    // The room password takes digits only: the 'a' is dropped and "1234" remains, as the message
    // below shows.
    for (const char* c = "12a34"; *c; c++)
        lobby_page_type_char(*c);
    *lobby_selection() = 0;
    lobby_focus_follow_selection();
    // Other fields lose the focus when the selection moves away. This one keeps it, so the typing
    // isn't cut off.
    EXPECT_EQ(lobby_ui.focused, lobby_ui.room_password);
    forget();
    lobby_page_type_char(27);
    EXPECT_EQ(sent(), std::vector<std::string>{"options\t1\t3\t8\t0\t1\t50\t0\t1234"});
    EXPECT_EQ(sounds(), std::vector<int>{146});
    EXPECT_EQ(lobby_ui.focused, nullptr);

    // Enter in the find name finds; in the join password it joins.
    show(4, 28, 0);
    press_keys(CONFIRM);
    for (const char* c = "Pal"; *c; c++)
        lobby_page_type_char(*c);
    forget();
    lobby_page_type_char(13);
    EXPECT_EQ(sent(), std::vector<std::string>{"find\tPal"});
    EXPECT_EQ(lobby_actions.find_awaited, 1);
    // Set by hand because the password card is opened directly here, without first trying to enter
    // a locked room. The number typed is joined to this id in the message.
    lobby_actions.join_room_id = 12;
    show(4, 2, 0);
    press_keys(CONFIRM);
    lobby_page_type_char('7');
    forget();
    lobby_page_type_char(13);
    EXPECT_EQ(sent(), std::vector<std::string>{"join\t12\t7"});

    // A number being typed in the menu takes the digits.
    menu_state.logic_edit = 1;
    menu_state.logic_edit_digit = 0;
    menu_state.logic_edit_value = 60000;
    EXPECT_EQ(lobby_page_type_char('5'), 1);
    EXPECT_EQ(menu_state.logic_edit_value, 50000);
}

TEST_F(LobbyActions, PageKeysTabsFindEscapeAndFriendRequests) {
    show(4);
    forget();
    // The tabs wrap both ways: Q from tab 0 goes to 3, and E from 3 goes back to 0. Entering tab 3
    // asks the lobby for the ranking.
    press_keys(Q);
    EXPECT_EQ(online_menu.tab, 3);
    EXPECT_EQ(sent(), std::vector<std::string>{"ranking"});
    press_keys(E);
    EXPECT_EQ(online_menu.tab, 0);
    EXPECT_EQ(sounds(), (std::vector<int>{144, 144}));
    press_keys(E);
    press_keys(E);
    // Two more steps have reached tab 2, the friends. D opens the find card from there with the
    // friends-only filter already on.
    press_keys(D);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_FIND_PLAYER);
    EXPECT_EQ(lobby_ui.friends_only, 1);
    sounds();
    press_keys(CONFIRM); // the name field
    lobby_page_type_char(13);
    EXPECT_EQ(sounds(), (std::vector<int>{146, 147})) << "an empty name is refused";
    // The messages were last read after the first Q, so this also shows that neither the tab steps
    // nor the opened card sent anything.
    EXPECT_EQ(sent(), std::vector<std::string>{});
    lobby_card_close();

    // A friend who asks: R declines, confirm accepts.
    LobbyFriend& f = lobby_ui_snapshot.friends[lobby_ui_snapshot.friend_count++];
    snprintf(f.name, sizeof f.name, "Asker");
    f.status = LOBBY_FRIEND_ASKS;
    show(4);
    online_menu.tab = 2;
    // show built the list for the previous tab, so it must be built again before a friend's row
    // can be selected.
    lobby_build_card_items();
    select_kind(LOBBY_ITEM_FRIEND, 0);
    forget();
    // Both keys act on the same row. The asker stays in the snapshot after the decline, since the
    // test never delivers a new one from the lobby, so the confirm still finds the request.
    press_keys(R);
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), (std::vector<std::string>{"friend_answer\tAsker\t0", "friend_answer\tAsker\t1"}));
    EXPECT_EQ(sounds(), (std::vector<int>{147, 146}));

    // Esc goes to the SETTINGS page, the row kept for the way back.
    *lobby_selection() = 0;
    press_keys(ESC);
    EXPECT_EQ(menu_state.page, MENU_PAGE_SETTINGS);
    EXPECT_EQ(online_menu.selection, 0);
}

TEST_F(LobbyActions, TheFriendRequestCardShowsTheNextAskerAndTheFriendActionFollowsTheRelation) {
    for (const char* name : {"First", "Second"}) {
        LobbyFriend& f = lobby_ui_snapshot.friends[lobby_ui_snapshot.friend_count++];
        snprintf(f.name, sizeof f.name, "%s", name);
        f.status = LOBBY_FRIEND_ASKS;
    }
    // The card's own name is the asker being answered, and the snapshot's friend_asker is the one
    // waiting. Answering moves the waiting name to the card and empties its place, so the same
    // asker isn't shown twice.
    snprintf(lobby_ui.friend_request_name, LOBBY_NAME_SIZE, "First");
    snprintf(lobby_ui_snapshot.friend_asker, LOBBY_NAME_SIZE, "Second");
    show(4, 16, 0);
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"friend_answer\tFirst\t1"});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_FRIEND_REQUEST);
    EXPECT_STREQ(lobby_ui.friend_request_name, "Second");
    EXPECT_STREQ(lobby_ui_snapshot.friend_asker, "");
    press_keys(DOWN); // a two-button card: up and down do nothing
    // The second card starts at "accept" again, so one step to the right reaches the decline. With
    // nobody waiting after that, the card closes.
    press_keys(RIGHT);
    press_keys(CONFIRM);
    EXPECT_EQ(sent(), std::vector<std::string>{"friend_answer\tSecond\t0"});
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);

    // One item does four things by relation: cancel a request already sent, ask before removing a
    // friend (card 17, nothing sent yet), accept a friend who asks, or send a request to someone
    // who isn't a friend.
    const struct {
        int status; // -1 not a friend
        const char* message;
        int card;
        const char* card_message;
    } cases[] = {
        {LOBBY_FRIEND_SENT, "friend_remove\tPal", 23, "Request canceled."},
        {LOBBY_FRIEND_FREE, nullptr, 17, ""},
        {LOBBY_FRIEND_ASKS, "friend_answer\tPal\t1", 0, ""},
        {-1, "friend_ask\tPal", 23, "Friend request sent to Pal."},
    };
    for (const auto& c : cases) {
        SetUp();
        // With -1 no friend entry is added, so the name isn't found among the friends at all.
        if (c.status >= 0) {
            LobbyFriend& f = lobby_ui_snapshot.friends[lobby_ui_snapshot.friend_count++];
            snprintf(f.name, sizeof f.name, "Pal");
            f.status = c.status;
        }
        snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "Pal");
        show(4, 21, 0);
        select_kind(LOBBY_ITEM_FRIEND_ACTION);
        press_keys(CONFIRM);
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.status;
        EXPECT_EQ(online_menu.card, c.card) << c.status;
        EXPECT_STREQ(lobby_ui.card_message, c.card_message) << c.status;
        EXPECT_EQ(sounds().size(), 1u) << c.status;
        TearDown();
    }
}

TEST_F(LobbyActions, ThePlayerCardWaitsForUnknownStatisticsAndTheWatchAskHoldsAcrossTheWrap) {
    person("Known", "free", 10);
    // A count other than -1 means that the statistics are known, so the card opens at once and no
    // "stats" message is sent.
    lobby_ui_snapshot.people[0].matches = 4; // its statistics come with its row
    person("Unknown", "free", 10);
    lobby_ui_snapshot.people[1].matches = -1;
    lobby_ui_snapshot.people[1].counted = -1;
    lobby_ui_snapshot.people[1].disconnects = -1;
    show(4);
    lobby_open_player_card("Known");
    EXPECT_EQ(online_menu.card, LOBBY_CARD_PLAYER);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    lobby_card_close();
    // From the find card's results, back returns to the result it came from.
    lobby_ui_snapshot.found.count = 2;
    snprintf(lobby_ui_snapshot.found.entries[0].name, LOBBY_NAME_SIZE, "Nobody");
    snprintf(lobby_ui_snapshot.found.entries[1].name, LOBBY_NAME_SIZE, "Known");
    online_menu.tab = 1;
    show(4, 0, 1);
    // Item 2 is the second result, "Known", behind the name field and the first result. The page's
    // selection stays at 1 under the card, and each BACK undoes one level: first to the result,
    // then to that row.
    lobby_card_open(LOBBY_CARD_FIND_PLAYER, 2);
    press_keys(CONFIRM);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_PLAYER);
    EXPECT_STREQ(lobby_ui.subject, "Known");
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_FIND_PLAYER);
    EXPECT_EQ(selection(), 2);
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(selection(), 1) << "the page's row under the cards";
    forget();
    // 256 ms before a 32-bit tick wraps. The ask is stored with this time, so any later comparison
    // of times has to work across the wrap.
    test_now = 0xFFFFFF00u;
    lobby_open_player_card("Unknown");
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE) << "waits for the statistics";
    EXPECT_EQ(sent(), std::vector<std::string>{"stats\tUnknown"});
    EXPECT_EQ(lobby_actions.player_card_pending, 1);
    EXPECT_STREQ(lobby_actions.player_card_name, "Unknown");
    EXPECT_EQ(lobby_actions.player_card_asked_at, 0xFFFFFF00u);

    // The watch ask: hidden 5 s from an ask just before the tick wraps.
    room("Host", {"Host", "Guest"}, {"Selfname"});
    lobby_ui_snapshot.room.set_running = 1;
    online_menu.tab = 0;
    show(5);
    forget();
    press_keys(SPACE);
    EXPECT_EQ(sent(), std::vector<std::string>{"watch"});
    EXPECT_EQ(sounds(), std::vector<int>{146});
    // As a 32-bit tick the time now reads 4743, less than the 0xFFFFFF00 of the ask. Unsigned
    // subtraction still gives 4999, one short of the 5000 needed, so the key sends nothing; one
    // millisecond later it does.
    test_now += 4999;
    press_keys(SPACE);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    test_now += 1;
    press_keys(SPACE);
    EXPECT_EQ(sent(), std::vector<std::string>{"watch"});
}

TEST_F(LobbyActions, TextsShownAreLoggedOnlyWithTheTestLog) {
    LogReader log;
    show(4);
    lobby_show_message("Plain line.", 0);
    EXPECT_EQ(log.count("online test:"), 0);
    testmode_switches.test_log = 1;
    lobby_show_message("Plain line.", 0);
    lobby_show_card_message("Card line.");
    // SetUp doesn't reset this switch, so the test puts it back itself before checking.
    testmode_switches.test_log = 0;
    // The same line was shown twice, but the first time the log was off, so it counts once.
    EXPECT_EQ(log.count("online test: the page says \"Plain line.\""), 1);
    EXPECT_EQ(log.count("online test: a card says \"Card line.\""), 1);
}

TEST_F(LobbyActions, TheRecoveryCodeIsWipedFromTheLobbyAndTheSnapshotWhenItsCardCloses) {
    snprintf(lobby_state.recovery_code, sizeof lobby_state.recovery_code, "AB12-CD34-EF56");
    lobby_snapshot(&lobby_ui_snapshot);
    // Taking the snapshot replaced the whole struct, including the name that SetUp had written, so
    // the name is set again.
    snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "Selfname");
    ASSERT_STREQ(lobby_ui_snapshot.recovery_code, "AB12-CD34-EF56");
    show(4, 13, 0);
    wiped_names.clear();
    press_keys(CONFIRM);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    const char zeros[sizeof lobby_state.recovery_code] = {};
    // The code exists in two places, and both must be zero over the full array. Clearing only the
    // snapshot would let the next one bring the code back from the lobby's state.
    EXPECT_EQ(memcmp(lobby_state.recovery_code, zeros, sizeof zeros), 0);
    EXPECT_EQ(memcmp(lobby_ui_snapshot.recovery_code, zeros, sizeof zeros), 0);
    EXPECT_EQ(std::count(wiped_names.begin(), wiped_names.end(), std::string("the snapshot's recovery code")),
              1);
}

TEST_F(LobbyActions, TheRoomTabsKeysByPlace) {
    // The same keys mean different things by place. The first two members play the next set, so
    // SPACE toggles ready only for them; R moves between member and watcher, but not for a player
    // of a running set.
    const struct {
        const char* host;
        std::vector<const char*> members;
        std::vector<const char*> watchers;
        int set_running, own_ready;
        uint32_t key;
        const char* message; // null: none
        int sound;           // 0: none
        int card;
    } cases[] = {
        {"Host", {"Host", "Selfname"}, {}, 0, 0, SPACE, "ready\t1", 146, 0},
        {"Host", {"Host", "Selfname"}, {}, 0, 1, SPACE, "ready\t0", 146, 0},
        {"Host", {"Host", "Guest", "Selfname"}, {}, 0, 0, SPACE, nullptr, 0, 0}, // the queue: no ready
        {"Host", {"Host", "Guest", "Selfname"}, {}, 0, 0, R, "spectate\t1", 146, 0},
        {"Host", {"Host", "Guest"}, {"Selfname"}, 0, 0, R, "spectate\t0", 146, 0},
        {"Host", {"Selfname", "Guest"}, {}, 1, 0, R, nullptr, 0, 0}, // a player of the running set
        {"Host", {"Host", "Selfname"}, {}, 0, 0, F, nullptr, 146, 8},
        {"Host", {"Host", "Selfname"}, {}, 0, 0, D, nullptr, 0, 0}, // not the host
    };
    for (const auto& c : cases) {
        SetUp();
        room(c.host, c.members, c.watchers);
        lobby_ui_snapshot.room.set_running = c.set_running;
        // Ready players are listed by name. In the one case that uses this, the player is the
        // second member, hence entry 1.
        if (c.own_ready) snprintf(lobby_ui_snapshot.room.ready[1], LOBBY_NAME_SIZE, "Selfname");
        show(5);
        press_keys(c.key);
        EXPECT_EQ(sent(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.members.size() << " key " << c.key;
        EXPECT_EQ(sounds(), c.sound ? std::vector<int>{c.sound} : std::vector<int>{})
            << c.members.size() << " key " << c.key;
        EXPECT_EQ(online_menu.card, c.card);
        TearDown();
    }
    // The host's D shows the settings rows alone; Q and E change the tab and hide them.
    SetUp();
    room("Selfname", {"Selfname", "Guest"});
    show(5);
    // The call returns 1 for a key it used, not the key's own bit.
    EXPECT_EQ(lobby_page_on_buttons(D), 1u);
    EXPECT_EQ(lobby_ui.room_settings_shown, 1);
    EXPECT_EQ(sounds(), std::vector<int>{144});
    press_keys(E);
    EXPECT_EQ(online_menu.tab, 1);
    EXPECT_EQ(lobby_ui.room_settings_shown, 0);
    // Back goes to the room tab first, then asks to leave the room at "stay".
    press_keys(BACK);
    EXPECT_EQ(online_menu.tab, 0);
    press_keys(BACK);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_LEAVE_ROOM);
    EXPECT_EQ(selected_kind(), LOBBY_ITEM_NO);
    // One sound for each of the three keys: 144 for the tab step by E, 147 for going back to the
    // room tab, and 146 for the card that opens.
    EXPECT_EQ(sounds(), (std::vector<int>{144, 147, 146}));
}

} // namespace
