// The online test mode: its switches, the made-up pages, the command file and the automatic
// player, on a test clock, with the lobby's messages caught before they are queued.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "menus/menu.h"
#include "menus/menu_state.h"
#include "online/lobby_test.h"
#include "lobby_pages/lobby_ui.h"
#include "online/test_mode/testmode.h"
#include "base/cfg.h"
#include "base/log.h"
#include "shell/loop_internal.h"
#include "base/run_words.h"

namespace {

// The time in milliseconds that the lobby sees through test_clock. It moves when a test adds to it
// or something sleeps, so waits are exact. SetUp puts it at 1000000, far enough from zero to take
// 12000 off it for the search's start without wrapping the unsigned value.
uint64_t test_now;
uint64_t clock_now(void) {
    return test_now;
}
// A sleep moves the test time on and returns at once, so code that waits through this clock still
// sees the time pass but costs the test none.
void clock_sleep(unsigned ms) {
    test_now += ms;
}
const LobbyClock test_clock = {clock_now, clock_sleep};

// The caught messages in the order they were sent. Each is copied by its length, so an entry
// outlives the sender's buffer. Tests that change roles clear the list first, so that counts start
// again from zero.
std::vector<std::string> sent;
void catch_sent(const char* text, size_t length) {
    sent.emplace_back(text, length);
}

// Each test's own command file: the cases run at once in one folder.
std::string commands_path;

// SetUp and TearDown both remove every name in this list. A test that sets a switch not named here
// would leave it set for the tests after it in the same process.
const char* const SWITCHES[] = {
    "VEXA_ONLINE_TEST_SCREEN",     "VEXA_ONLINE_TEST_ACCOUNT_PAGE", "VEXA_ONLINE_TEST_LONG_NAMES",
    "VEXA_ONLINE_TEST_COMMANDS",   "VEXA_ONLINE_TEST_LOG",          "VEXA_ONLINE_TEST_FORM",
    "VEXA_ONLINE_TEST_LOGIN",      "VEXA_ONLINE_TEST_PASSWORD",     "VEXA_ONLINE_TEST_NAME",
    "VEXA_ONLINE_TEST_ROLE",       "VEXA_ONLINE_TEST_PLAYER",       "VEXA_ONLINE_TEST_PARTNER",
    "VEXA_ONLINE_TEST_FIRST_TO",   "VEXA_ONLINE_TEST_SELECT_TYPE",  "VEXA_ONLINE_TEST_TEAM_CHANGE",
    "VEXA_ONLINE_TEST_JOIN_DELAY", "VEXA_ONLINE_TEST_READY_SETS",   "VEXA_ONLINE_TEST_NO_READY",
    "VEXA_ONLINE_TEST_DELAY_TEST", "VEXA_ONLINE_TEST_PRESS_WAIT"};

// The fixture puts the process-wide state these tests share (switches, page state, menu rows,
// clock, lobby address) back to a known start before each test. A new global that the test mode
// writes needs its reset in SetUp too.
class TestMode : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty path means no log is open yet. The log is opened once for the process and the
        // tests share it, which is why each test writes its own marker.
        if (!log_file_path()[0]) log_open("testmode_tests.log");
        for (const char* name : SWITCHES)
            SetEnvironmentVariableA(name, nullptr);
        // This comes after the variables are removed: testmode_switches holds values parsed
        // earlier, and the reread is what brings it in line with the environment.
        testmode_reread();
        testmode_reset_for_tests();
        lobby_ui = {};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        memset(&online_menu, 0, sizeof online_menu);
        app_shot_request = app_film_count = 0;
        test_now = 1000000;
        lobby_set_clock(&test_clock);
        sent.clear();
        // The hook takes the place of queueing, so the tests compare the exact text of a message
        // and need no lobby listening at the address below.
        lobby_test_hooks.sent = catch_sent;
        // The automatic player acts toward a lobby on this computer alone, so its tests need a
        // loopback address here. One of them empties it later to see the player fall silent.
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "ws://127.0.0.1:9");
        commands_path = std::string("testmode_") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // A file left by an earlier run has to go, because append adds to the end and the old
        // commands would be read first.
        DeleteFileA(commands_path.c_str());
        // The count runs on over the whole process, so two tests never share a marker and logged
        // can leave out the lines of the tests before.
        static int mark;
        snprintf(marker, sizeof marker, "test: mark %d", ++mark);
        log_line("%s", marker);
    }
    void TearDown() override {
        lobby_test_hooks.sent = nullptr;
        lobby_set_clock(nullptr);
        port_settings.lobby_address[0] = 0;
        for (const char* name : SWITCHES)
            SetEnvironmentVariableA(name, nullptr);
        testmode_reread();
        DeleteFileA(commands_path.c_str());
    }

    // The log's lines since this test's mark that hold text.
    std::vector<std::string> logged(const char* text) {
        // The extra byte leaves room for the terminator when the ring fills the whole buffer,
        // since the search below works on a C string.
        static char ring[LOG_RING_SIZE + 1];
        log_flush();
        const size_t n = log_ring_read(ring, sizeof ring - 1);
        ring[n] = 0;
        // This is null when the marker is not in the text read. The loop then never runs and the
        // result is empty.
        const char* from = strstr(ring, marker);
        std::vector<std::string> lines;
        // Each round cuts one line at its break. A last line with no break runs to the terminator,
        // and a break at the very end leaves at on the terminator, which ends the loop without
        // adding an empty line.
        for (const char* at = from; at && *at;) {
            const char* end = strchr(at, '\n');
            const std::string line = end ? std::string(at, end) : std::string(at);
            if (line.find(text) != std::string::npos) lines.push_back(line);
            at = end ? end + 1 : nullptr;
        }
        return lines;
    }
    // A null value removes the variable, while an empty string leaves it set but empty, and the
    // switches tell the two apart. The reread makes the change visible at once.
    static void set(const char* name, const char* value) {
        SetEnvironmentVariableA(name, value);
        testmode_reread();
    }
    // Binary mode keeps "\n" and "\r\n" as written, which the line tests depend on. A failed open
    // ends this helper but not the calling test, as ASSERT_TRUE returns from the function it
    // stands in.
    static void append(const char* text) {
        FILE* f = fopen(commands_path.c_str(), "ab");
        ASSERT_TRUE(f);
        fputs(text, f);
        fclose(f);
    }
    // Command file steps, each a frame apart.
    static void steps(int n, uint64_t ms_between = 16) {
        for (int i = 0; i < n; i++) {
            testmode_command_file();
            test_now += ms_between;
        }
    }
    char marker[32];
};

TEST_F(TestMode, WithoutTheSwitchesNothingRunsAndNothingIsLogged) {
    EXPECT_FALSE(testmode_on());
    snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "Quillfern");
    lobby_ui_snapshot.connection = LOBBY_IN;
    online_menu.page_open = 1;
    append("shot\nfilm 4\n");
    // The setup above gives each part something to act on: a connection, an open page and a file
    // of valid commands. The 200 rounds cover 200 seconds, well past the 600 ms press wait and the
    // 25 second join delay, so a timed action would have shown.
    for (int i = 0; i < 200; i++) {
        EXPECT_EQ(testmode_show_asked(), 0);
        testmode_auto_player();
        testmode_command_file();
        test_now += 1000;
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(app_shot_request + app_film_count, 0);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_TRUE(logged("online test: ").empty());
    // vexa.ini's keys do not turn it on: only the environment does.
    set("VEXA_ONLINE_TEST_SCREEN", "7");
    // One switch is enough to turn the mode on.
    EXPECT_TRUE(testmode_on());
    EXPECT_EQ(testmode_switches.screen, 7);
}

TEST_F(TestMode, TheSwitchesAreReadFromTheEnvironmentWithinTheirRanges) {
    struct Case {
        const char *name, *value;
        // A pointer to the member lets one loop check different fields. It fits int32_t fields
        // alone, so the delays and the path are checked after the loop.
        int32_t TestModeSwitches::*field;
        int32_t expected;
    };
    // Values at and past the edge stand together: 25 is the last screen, so 26 gives -1, the value
    // for no screen. "3x" is refused whole and not read as 3. A refused role falls back to 0, and
    // an empty first-to value to 1.
    const Case cases[] = {
        {"VEXA_ONLINE_TEST_SCREEN", "25", &TestModeSwitches::screen, 25},
        {"VEXA_ONLINE_TEST_SCREEN", "26", &TestModeSwitches::screen, -1},
        {"VEXA_ONLINE_TEST_SCREEN", "3x", &TestModeSwitches::screen, -1},
        {"VEXA_ONLINE_TEST_ACCOUNT_PAGE", "9", &TestModeSwitches::account_variant, 9},
        {"VEXA_ONLINE_TEST_ACCOUNT_PAGE", "-1", &TestModeSwitches::account_variant, -1},
        {"VEXA_ONLINE_TEST_ROLE", "4", &TestModeSwitches::role, 4},
        {"VEXA_ONLINE_TEST_ROLE", "6", &TestModeSwitches::role, 0},
        {"VEXA_ONLINE_TEST_FIRST_TO", "", &TestModeSwitches::first_to, 1},
        {"VEXA_ONLINE_TEST_READY_SETS", "3", &TestModeSwitches::ready_sets, 3},
    };
    for (const Case& c : cases) {
        set(c.name, c.value);
        EXPECT_EQ(testmode_switches.*c.field, c.expected) << c.name << "=" << c.value;
        set(c.name, nullptr);
    }
    // The loop has removed each variable it set, so these are the defaults that hold when nothing
    // is set.
    EXPECT_EQ(testmode_switches.join_delay_ms, 25000u);
    EXPECT_EQ(testmode_switches.press_wait_ms, 600u);
    // A path too long for its field is not taken.
    set("VEXA_ONLINE_TEST_COMMANDS", std::string(64, 'p').c_str());
    // A path of 64 characters leaves the field empty and is not cut short, so no other file is
    // opened by mistake. The next check shows that 63 still fits.
    EXPECT_STREQ(testmode_switches.command_file, "");
    set("VEXA_ONLINE_TEST_COMMANDS", std::string(63, 'p').c_str());
    EXPECT_EQ(strlen(testmode_switches.command_file), 63u);
}

TEST_F(TestMode, AnEmptyNumberIsSetAndToldAsNotTaken) {
    // Read after switches that are not set (whose lookups failed): the empty value still counts.
    set("VEXA_ONLINE_TEST_PRESS_WAIT", "");
    // An empty value gives the same 600 as an unset one. What differs is the log line: unset
    // switches log nothing, and an empty one is reported once for the single reread in set.
    EXPECT_EQ(testmode_switches.press_wait_ms, 600u);
    EXPECT_EQ(
        logged("online test: VEXA_ONLINE_TEST_PRESS_WAIT is not a number from 0 to 60000: not taken").size(),
        1u);
}

TEST_F(TestMode, AccountVariantsGiveTheirPageCardAndSelection) {
    struct Case {
        int state, card, selection, connection, focused; // focused: 1 the password field
    };
    // The row's place is the variant's number. Row 7, {4, 4, 0, 2, 1}, means lobby state 4 with
    // card 4 open, the first row selected, connection 2 and the password field focused.
    const Case cases[10] = {{0, 0, 0, 0, 0},  {1, 0, 3, 0, 0},  {2, 0, 1, 0, 0},  {4, 10, 0, 2, 0},
                            {4, 11, 0, 2, 0}, {4, 12, 0, 2, 0}, {4, 13, 0, 2, 0}, {4, 4, 0, 2, 1},
                            {0, 0, 1, 0, 0},  {0, 0, 1, 0, 1}};
    for (int v = 0; v < 10; v++) {
        SCOPED_TRACE("variant " + std::to_string(v));
        // One pass leaves its state to the next, so this puts back a count that the variant must
        // clear itself.
        lobby_ui_snapshot.people_count = 5; // emptied by the variant
        testmode_account_page(v);
        const Case& c = cases[v];
        EXPECT_TRUE(menu_state.open);
        EXPECT_EQ(menu_state.page, MENU_PAGE_ONLINE);
        EXPECT_EQ(online_menu.page_open, 1);
        EXPECT_EQ(online_menu.lobby_state, c.state);
        EXPECT_EQ(online_menu.card, c.card);
        EXPECT_EQ(online_menu.selection, c.selection);
        // The menu and the online page each keep a selection. Opening a variant must set both, or
        // the highlighted row would differ from the one the page works with.
        EXPECT_EQ(menu_state.selection, c.selection) << "the row drawn";
        EXPECT_EQ(int(lobby_ui_snapshot.connection), c.connection);
        EXPECT_EQ(lobby_ui_snapshot.people_count, 0);
        // focused holds the address of the text buffer being typed into, so the comparison is of
        // pointers and not of text.
        EXPECT_EQ(lobby_ui.focused == lobby_ui.password, c.focused == 1);
        if (c.focused == 0) {
            EXPECT_EQ(lobby_ui.focused, nullptr);
        }
        EXPECT_STREQ(lobby_ui.password, v == 9 ? "xxxxxxxxxxxxxxxxxxxxxx" : "lanterns42");
        EXPECT_STREQ(lobby_ui.password_again, "lanterns42");
        EXPECT_STREQ(lobby_ui.recovery_code, "H3TW-9PLC-6ZRN");
        EXPECT_STREQ(lobby_ui_snapshot.recovery_code, "H3TW-9PLC-6ZRN");
        EXPECT_NE(lobby_ui.login[0], 0);
        EXPECT_NE(lobby_ui.display_name[0], 0);
        // Variant 3 puts the time when renaming is allowed out of reach. That is why the account
        // card checked after the loop has no rename row.
        EXPECT_EQ(lobby_ui_snapshot.rename_allowed_at, v == 3 ? UINT64_MAX : 0u);
        if (v == 8) {
            EXPECT_STREQ(lobby_ui.message,
                         "Password is incorrect, you have 3 more tries until you're locked and will "
                         "have to use your recovery code.");
        } else {
            EXPECT_STREQ(lobby_ui.message, "");
        }
    }
    // Variant 3's account card offers no renaming; variant 4's rename card is open.
    testmode_account_page(3);
    for (int i = 0; i < online_menu.item_count; i++)
        EXPECT_NE(online_menu.items[i].kind, LOBBY_ITEM_RENAME);
    // Variants run from 0 to 9. The call with 10 must leave the page as variant 3 left it, so the
    // state is kept here to compare.
    const int before = online_menu.lobby_state;
    testmode_account_page(10);
    EXPECT_EQ(online_menu.lobby_state, before) << "no variant 10";
}

TEST_F(TestMode, LobbyScreensGiveTheirFriendsPeopleRoomsCardsAndOffers) {
    struct Case {
        int screen, state, card, tab, members, searching;
        int offer_latency, offer_ms, offer_state, rematch; // offer_latency 0: no offer
    };
    // Screen 15 reads: state 4, card 18, tab 0, no room members, a search running, and an offer at
    // 74 ms latency that runs out in 8500 ms, is still open and is no rematch.
    const Case cases[] = {
        {0, 4, 0, 2, 0, 0, 0, 0, 0, 0},
        {1, 4, 0, 2, 0, 0, 0, 0, 0, 0},
        {2, 5, 0, 2, 4, 0, 0, 0, 0, 0},
        {3, 4, 16, 0, 0, 0, 0, 0, 0, 0},
        {4, 5, 7, 0, 4, 0, 0, 0, 0, 0},
        {5, 5, 7, 0, 4, 0, 0, 0, 0, 0},
        {6, 5, 0, 0, 4, 0, 0, 0, 0, 0},
        {7, 4, 1, 0, 0, 0, 0, 0, 0, 0},
        {8, 5, 3, 0, 4, 0, 0, 0, 0, 0},
        {9, 4, 6, 0, 0, 0, 0, 0, 0, 0},
        {10, 4, 2, 0, 0, 0, 0, 0, 0, 0},
        {11, 4, 17, 2, 0, 0, 0, 0, 0, 0},
        {12, 4, 15, 0, 0, 0, 0, 0, 0, 0},
        {13, 5, 0, 0, 4, 0, 0, 0, 0, 0},
        {14, 3, 0, 0, 0, 0, 0, 0, 0, 0},
        {15, 4, 18, 0, 0, 1, 74, 8500, LOBBY_OFFER_OFFERED, 0},
        {16, 4, 18, 0, 0, 1, 23, 5500, LOBBY_OFFER_ACCEPTED, 0},
        {17, 4, 18, 0, 0, 1, 74, 8500, LOBBY_OFFER_OFFERED, 0},
        {18, 4, 0, 0, 0, 0, 0, 0, 0, 0},
        {19, 4, 0, 1, 0, 1, 0, 0, 0, 0},
        {20, 4, 19, 0, 0, 0, 0, 0, 0, 0},
        {21, 4, 20, 0, 0, 1, 0, 0, 0, 0},
        {22, 4, 21, 0, 0, 0, 0, 0, 0, 0},
        {23, 4, 21, 0, 0, 0, 0, 0, 0, 0},
        {24, 4, 18, 0, 0, 0, 23, 16500, LOBBY_OFFER_OFFERED, 1},
        {25, 6, 18, 0, 0, 1, 74, 8500, LOBBY_OFFER_OFFERED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen));
        // Nothing is reset between screens, so each call must also clear what the one before it
        // left. Screen 2 has four room members, for example, and screen 3 must bring the count
        // back to 0.
        testmode_lobby_screen(c.screen);
        const LobbyState& s = lobby_ui_snapshot;
        EXPECT_EQ(menu_state.page, MENU_PAGE_ONLINE);
        EXPECT_EQ(online_menu.lobby_state, c.state);
        EXPECT_EQ(online_menu.card, c.card);
        EXPECT_EQ(online_menu.tab, c.tab);
        EXPECT_EQ(s.connection, c.screen == 14 ? uint32_t(LOBBY_CONNECTING) : uint32_t(LOBBY_IN));
        EXPECT_EQ(s.friend_count, 10);
        // Ten friends give eight rows here because the one whose request is only sent and the one
        // who is offline are not in the people list.
        EXPECT_EQ(s.people_count, 1 + 8 + 15) << "the own row, eight friends, fifteen more";
        EXPECT_STREQ(s.people[0].name, s.own_name);
        EXPECT_EQ(s.room_count, 6);
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(s.rooms[i].id, i + 1);
            EXPECT_NE(s.rooms[i].code[0], 0);
            const int limit = s.rooms[i].latency_allowed;
            EXPECT_TRUE(limit == 0 || limit == 50 || limit == 100);
        }
        EXPECT_EQ(s.own_stats_known, 1);
        EXPECT_EQ(s.room.member_count, c.members);
        EXPECT_EQ(s.room.watcher_count, c.members ? 1 : 0);
        EXPECT_EQ(s.seeking, c.searching);
        if (c.searching) {
            // Times in the lobby state are absolute readings of the test clock. At 1000000 the
            // search began at 988000, and an offer of 8500 ms has its deadline at 1008500.
            EXPECT_EQ(s.seeking_since, test_now - 12000);
        }
        EXPECT_EQ(s.offer.latency, c.offer_latency);
        if (c.offer_latency) {
            EXPECT_NE(s.offer.id, 0);
            EXPECT_EQ(s.offer.deadline, test_now + uint64_t(c.offer_ms));
            EXPECT_EQ(s.offer.state, c.offer_state);
            EXPECT_EQ(s.offer.rematch, c.rematch);
        }
        // The fifteen more: 104 + 3i ms; seek for i mod 3 = 1 from screen 15 (not 7 or 10-14).
        for (int i = 0; i < 15; i++) {
            // The own row is at 0 and the eight friends at 1 to 8, so the fifteen others start at
            // 9. Adding a friend who is shown as a person moves this offset.
            const LobbyPerson& p = s.people[9 + i];
            EXPECT_EQ(p.latency, 104 + 3 * i);
            static const char* const TURN[3] = {"room", "playing", "ranked"};
            // The order of the conditions matters. Rows 7, 10 and 13 also leave 1 when divided by
            // 3, but keep "dnd" and their turn in TURN, so from screen 15 on "seek" falls on rows
            // 1 and 4 alone.
            const char* status = i == 7                         ? "dnd"
                                 : i >= 10                      ? TURN[(i - 10) % 3]
                                 : c.screen >= 15 && i % 3 == 1 ? "seek"
                                                                : nullptr;
            if (status) {
                EXPECT_STREQ(p.status, status) << i;
            } else if (strcmp(p.status, "room") != 0) { // a member of the room on the room screens
                EXPECT_STREQ(p.status, "free") << i;
            }
        }
    }
    // The friends: statuses and latencies; those not sent or offline are people too.
    testmode_lobby_screen(0);
    const LobbyState& s = lobby_ui_snapshot;
    const int statuses[10] = {
        LOBBY_FRIEND_ASKS, LOBBY_FRIEND_FREE, LOBBY_FRIEND_ROOM,    LOBBY_FRIEND_ROOM,   LOBBY_FRIEND_PLAYING,
        LOBBY_FRIEND_DND,  LOBBY_FRIEND_SENT, LOBBY_FRIEND_OFFLINE, LOBBY_FRIEND_RANKED, LOBBY_FRIEND_SEEK};
    // -1 is the latency of the sent and the offline friend, the same two that have a null in
    // people below.
    const int latencies[10] = {70, 93, 23, 101, 95, 102, -1, -1, 88, 99};
    // The words are those of the people list, not of the friend list: the friend who asks is an
    // ordinary "free" person there.
    const char* people[10] = {"free", "free",  "room",  "room",   "playing",
                              "dnd",  nullptr, nullptr, "ranked", "seek"};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(s.friends[i].status, statuses[i]) << i;
        EXPECT_EQ(s.friends[i].latency, latencies[i]) << i;
        const LobbyPerson* p = lobby_find_person(s.friends[i].name);
        if (people[i]) {
            // This is an ASSERT because the next lines read through p, and an EXPECT would go on
            // with a null pointer.
            ASSERT_TRUE(p) << i;
            EXPECT_STREQ(p->status, people[i]) << i;
            // The room number is set exactly when the status is "room". People who are playing or
            // in a ranked match have 0.
            EXPECT_EQ(p->room != 0, strcmp(people[i], "room") == 0) << i;
        } else {
            EXPECT_EQ(p, nullptr) << i;
        }
    }
    // Cards' details: the typed digits and characters, the focused room password, the friend action.
    testmode_lobby_screen(10);
    EXPECT_STREQ(lobby_ui.join_password, "4817");
    testmode_lobby_screen(12);
    EXPECT_STREQ(lobby_ui.room_code, "K7Q");
    testmode_lobby_screen(13);
    EXPECT_EQ(lobby_ui.room_settings_shown, 1);
    EXPECT_EQ(lobby_ui.focused, lobby_ui.room_password);
    EXPECT_EQ(online_menu.items[online_menu.selection].kind, LOBBY_ITEM_ROOM_SETTING);
    EXPECT_EQ(online_menu.items[online_menu.selection].index, 7);
    for (int screen : {4, 5}) {
        testmode_lobby_screen(screen);
        EXPECT_EQ(online_menu.items[online_menu.selection].kind, LOBBY_ITEM_FRIEND_ACTION) << screen;
        EXPECT_EQ(menu_state.selection, online_menu.selection) << screen;
        // The two screens show the same card in different rooms: on screen 4 the room carries the
        // player's own name, on screen 5 someone else's.
        EXPECT_EQ(strcmp(lobby_ui_snapshot.room.name, lobby_ui_snapshot.own_name) == 0, screen == 4);
    }
    testmode_lobby_screen(7);
    EXPECT_NE(lobby_ui_snapshot.invitation.room_id, 0);
}

TEST_F(TestMode, TheLongNamePassLeavesNoMadeUpNameStanding) {
    set("VEXA_ONLINE_TEST_LONG_NAMES", "1");
    // Screen 5 has a room with four members and a watcher, so the lists checked below all have
    // names in them.
    testmode_lobby_screen(5);
    const LobbyState& s = lobby_ui_snapshot;
    EXPECT_STREQ(s.own_name, "WWWWWWWWWWWWWWW") << "the first name met";
    // Accepts an empty name, the all-W name, or thirteen W's and two more characters from '0' up,
    // such as a two-digit number. The length is checked before the last two places are read, so a
    // shorter name is not read past its end.
    auto is_w = [](const char* name) {
        return name[0] == 0 || strcmp(name, "WWWWWWWWWWWWWWW") == 0 ||
               (strncmp(name, "WWWWWWWWWWWWW", 13) == 0 && strlen(name) == 15 && name[13] >= '0' &&
                name[14] >= '0');
    };
    for (int i = 0; i < s.people_count; i++)
        EXPECT_TRUE(is_w(s.people[i].name)) << s.people[i].name;
    for (int i = 0; i < s.friend_count; i++)
        EXPECT_TRUE(is_w(s.friends[i].name)) << s.friends[i].name;
    for (int i = 0; i < s.room_count; i++)
        EXPECT_TRUE(is_w(s.rooms[i].name)) << s.rooms[i].name;
    for (int i = 0; i < s.room.member_count; i++)
        EXPECT_TRUE(is_w(s.room.members[i])) << s.room.members[i];
    EXPECT_TRUE(is_w(s.room.watchers[0]));
    // A friend in the people list gets the same W name in both.
    EXPECT_STREQ(s.friends[1].name, s.people[2].name);
}

TEST_F(TestMode, TheCommandFileTakesWholeLinesOnly) {
    set("VEXA_ONLINE_TEST_COMMANDS", commands_path.c_str());
    append("shot");
    // Five readings of an unfinished line must neither run it nor lose it: the break added below
    // completes the same "shot".
    steps(5);
    EXPECT_EQ(app_shot_request, 0) << "no line break yet: not taken";
    EXPECT_EQ(logged("online test: build [").size(), 1u) << "the first call names the build";
    append("\r\nfilm 12\nfilm x\n");
    // One command is taken at a step, so each of the three lines gets its own step and its effect
    // can be checked alone.
    steps(1);
    EXPECT_EQ(app_shot_request, 1);
    steps(1);
    EXPECT_EQ(app_film_count, 12);
    steps(1);
    EXPECT_EQ(app_film_count, 12) << "a count that is not a number";
    // Lines longer than 63 characters are skipped to their break, with one line each; 63 is taken.
    append((std::string(64, 'q') + "\n").c_str());
    append((std::string(700, 'r') + "\n").c_str()); // longer than one reading
    append((std::string(63, 's') + "\n").c_str());
    append("film 3\n");
    // Twelve steps for four lines leave spare readings for the long ones, as 700 characters do not
    // fit in one.
    steps(12);
    EXPECT_EQ(app_film_count, 3) << "the file goes on after the long lines";
    EXPECT_EQ(logged("longer than 63 characters skipped").size(), 2u);
    EXPECT_EQ(logged("online test: the command \"").size(), 1u) << "the 63-character line is taken";

    // Room for the longest line taken, 63 characters, and its terminator.
    char line[64];
    int skipped = 0;
    struct Case {
        const char* text;
        size_t consumed;
        const char* line;
        int skipped;
    } cases[] = {
        {"up\ndown\n", 3, "up", 0}, {"up", 0, "", 0}, {"\n", 1, "", 0}, {"pause\r\n", 7, "pause", 0}};
    // The return value counts the break as well: "up\ndown\n" gives 3 and leaves "down\n" for the
    // next call. Without a break nothing is consumed, an empty line still uses its 1 byte, and
    // "pause\r\n" uses 7 with the carriage return dropped from the line.
    for (const Case& c : cases) {
        EXPECT_EQ(testmode_take_line(c.text, strlen(c.text), line, &skipped), c.consumed) << c.text;
        EXPECT_STREQ(line, c.line);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST_F(TestMode, APressWaitsThenLogsTheStateLine) {
    set("VEXA_ONLINE_TEST_COMMANDS", commands_path.c_str());
    testmode_lobby_screen(15);
    const int card = online_menu.card;
    append("down\npause\nlog\naccount\n");
    // The clock stands still in this test, so the waits are exactly the amounts added to test_now.
    steps(1, 0);
    EXPECT_EQ(logged("online test: press down").size(), 1u);
    EXPECT_EQ(testmode_state.last_press, uint32_t(MENU_DOWN));
    test_now += 599;
    steps(3, 0);
    EXPECT_TRUE(logged("online test: screen").empty()) << "600 ms after the press";
    EXPECT_TRUE(logged("press pause").empty()) << "nothing is read while a press waits";
    // This makes exactly 600 ms since the press, which is enough: the wait ends at the limit and
    // not one past it.
    test_now += 1;
    steps(1, 0);
    const std::vector<std::string> state = logged("online test: screen");
    ASSERT_EQ(state.size(), 1u);
    char expected[300];
    // The fixed numbers are those of screen 15, such as state 4 and a running search. The card,
    // row kind, offer and delay are read from the live state, so the test does not depend on how
    // they are numbered.
    snprintf(expected, sizeof expected,
             "online test: screen 4 card %d friends 0 row %d  () managing 0 seeking 1 match %d %s state 1 "
             "rematch 0 "
             "training 0 delay %d",
             card, online_menu.items[menu_state.selection].kind, int(lobby_ui_snapshot.offer.id),
             lobby_ui_snapshot.offer.opponent, int(port_settings.online_delay));
    EXPECT_NE(state[0].find(expected), std::string::npos) << state[0];
    EXPECT_EQ(menu_state.selection, 1) << "the row Down moved to is the one named";
    steps(1, 0);
    EXPECT_EQ(testmode_state.last_press, uint32_t(MENU_CLOSE)) << "pause is the Esc bit";
    test_now += 600;
    steps(2, 0);
    // Cleared by hand, so that any press made by the "log" command would show up as a value other
    // than 0.
    testmode_state.last_press = 0;
    test_now += 600;
    steps(2, 0);
    EXPECT_EQ(testmode_state.last_press, 0u) << "log presses nothing";
    EXPECT_EQ(logged("online test: screen").size(), 3u) << "every press's state line";
    // "account" acts only on the page itself.
    EXPECT_EQ(online_menu.card, card);
    EXPECT_TRUE(logged("the account's card").empty());
    // The first "account" was read while the offer's card was open and did nothing. With the card
    // closed the same command opens the account's card.
    online_menu.card = LOBBY_CARD_NONE;
    append("account\n");
    steps(1, 0);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_ACCOUNT);
    EXPECT_EQ(logged("online test: the account's card").size(), 1u);
}

// The open online page moves the menu's own selection: the state line names that row, not the
// row the pages keep for when the menu shows another page.
TEST_F(TestMode, TheStateLineNamesTheRowTheOpenPageSelects) {
    set("VEXA_ONLINE_TEST_COMMANDS", commands_path.c_str());
    testmode_lobby_screen(15);
    ASSERT_EQ(menu_state.page, MENU_PAGE_ONLINE);
    const int kept = online_menu.selection;
    int moved = -1;
    // The state line gives a row's kind and not its place, so the row moved to must be of another
    // kind than the kept one, or the line would read the same for both.
    for (int i = 0; i < online_menu.item_count && moved < 0; i++)
        if (online_menu.items[i].kind != online_menu.items[kept].kind) moved = i;
    ASSERT_GE(moved, 0) << "rows of two kinds";
    menu_state.selection = moved; // a Down on the page
    append("log\n");
    steps(1, 0);
    test_now += 600;
    steps(1, 0);
    const std::vector<std::string> state = logged("online test: screen");
    ASSERT_EQ(state.size(), 1u);
    // The spaces on both sides keep a kind such as 1 from matching inside 12.
    const std::string row = " row " + std::to_string(online_menu.items[moved].kind) + " ";
    EXPECT_NE(state[0].find(row), std::string::npos) << state[0];
    EXPECT_EQ(online_menu.selection, kept);
}

TEST_F(TestMode, TheAutomaticPlayerPlaysItsRoleOnlyAgainstALocalLobby) {
    set("VEXA_ONLINE_TEST_PARTNER", "Partnerly");
    set("VEXA_ONLINE_TEST_FIRST_TO", "3");
    set("VEXA_ONLINE_TEST_SELECT_TYPE", "1");
    set("VEXA_ONLINE_TEST_TEAM_CHANGE", "1");
    set("VEXA_ONLINE_TEST_ROLE", "1");
    LobbyState& s = lobby_ui_snapshot;
    s.connection = LOBBY_IN;
    snprintf(s.own_name, LOBBY_NAME_SIZE, "Hostling");
    auto person = [&](const char* name, const char* status) {
        LobbyPerson& p = s.people[s.people_count++];
        snprintf(p.name, sizeof p.name, "%s", name);
        snprintf(p.status, sizeof p.status, "%s", status);
    };
    person("Hostling", "free");
    person("Partnerly", "free");
    testmode_auto_player();
    // The player's limit is one message a second. The first call sends, this one 500 ms later does
    // not, and the one after a further 500 ms may send again.
    test_now += 500;
    testmode_auto_player();
    ASSERT_EQ(sent.size(), 1u) << "at most once a second";
    // The whole message is compared, so a field added, dropped or moved in it fails here.
    EXPECT_EQ(sent[0], "create\t2\t3\t3\t1\t0\t0\t1");
    // No lobby answers in this test, so it writes the room that a successful "create" would bring
    // into the state itself.
    s.room.id = 4;
    s.room.member_count = 1;
    snprintf(s.room.name, LOBBY_NAME_SIZE, "Hostling");
    snprintf(s.room.members[0], LOBBY_NAME_SIZE, "Hostling");
    test_now += 500;
    testmode_auto_player();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "invite\tPartnerly");
    snprintf(s.people[1].status, sizeof s.people[1].status, "room");
    test_now += 1000;
    testmode_auto_player();
    EXPECT_EQ(sent.size(), 2u) << "the partner is not free";
    // Two members: the automatic ready, until the sets' limit.
    s.room.member_count = 2;
    snprintf(s.room.members[1], LOBBY_NAME_SIZE, "Partnerly");
    test_now += 1000;
    testmode_auto_player();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], "ready\t1");
    // The ready-sets switch is not set here, and with its default one played set is enough to stop
    // the automatic ready.
    lobby_ui.sets_played = 1;
    test_now += 1000;
    testmode_auto_player();
    EXPECT_EQ(sent.size(), 3u) << "one set played: no more ready";
    // Never toward another lobby: nothing, and one line.
    lobby_ui.sets_played = 0;
    // The sets are back to 0 above, so the missing address is the one thing left to keep the
    // player from sending "ready".
    port_settings.lobby_address[0] = 0;
    for (int i = 0; i < 3; i++) {
        test_now += 1000;
        testmode_auto_player();
    }
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(logged("the lobby is not on this computer").size(), 1u);
}

TEST_F(TestMode, TheJoiningAndAcceptingRoles) {
    set("VEXA_ONLINE_TEST_PARTNER", "Partnerly");
    LobbyState& s = lobby_ui_snapshot;
    s.connection = LOBBY_IN;
    snprintf(s.own_name, LOBBY_NAME_SIZE, "Guestling");
    s.room_count = 2;
    // The two rows differ in their id and in the sixth value, the number of members: 1 and 2. The
    // values follow the order of the struct's fields, so a field put in between shifts them.
    s.rooms[0] = {8, "Partnerly", 2, 1, 3, 1, 0, 0, 0, 0, ""};
    s.rooms[1] = {9, "Partnerly", 2, 1, 3, 2, 0, 0, 0, 0, ""};
    set("VEXA_ONLINE_TEST_ROLE", "3");
    testmode_auto_player();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "join\t9") << "the partner's room with more than one member";
    // Role 4 waits the join delay from its first sight of the room.
    sent.clear();
    // The clock has not moved since the join above, so the player's memory is cleared to let role
    // 4 start afresh at the same moment.
    testmode_reset_for_tests();
    set("VEXA_ONLINE_TEST_ROLE", "4");
    set("VEXA_ONLINE_TEST_JOIN_DELAY", "3000");
    // The calls fall 0, 1000, 2000 and 3000 ms after the room is first seen, so a delay of 3000 is
    // reached at the fourth. The last addition also leaves a full second before role 2 acts.
    for (int i = 0; i < 4; i++) {
        testmode_auto_player();
        test_now += 1000;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "join\t9");
    // Role 2 accepts an invitation and closes its card.
    sent.clear();
    set("VEXA_ONLINE_TEST_ROLE", "2");
    s.invitation.room_id = 11;
    online_menu.card = LOBBY_CARD_INVITATION;
    testmode_auto_player();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "answer\t11\t1");
    // The invitation is cleared with the answer, so the next call does not find it and answer
    // again.
    EXPECT_EQ(s.invitation.room_id, 0);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    // Role 5 only connects.
    sent.clear();
    set("VEXA_ONLINE_TEST_ROLE", "5");
    // There is a new invitation that role 2 would accept, the partner's rooms are still listed,
    // and the 5 seconds rule out the once-a-second limit. The silence therefore comes from the
    // role.
    s.invitation.room_id = 12;
    test_now += 5000;
    testmode_auto_player();
    EXPECT_TRUE(sent.empty());
}

TEST(TestModePictures, AShotIsABottomUpBmpWithPaddedRows) {
    // The pixels are 0xRRGGBB with the top row first, three to a row.
    const uint32_t pixels[6] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    uint8_t* bmp = nullptr;
    const size_t size = app_shot_bmp(pixels, 3, 2, &bmp);
    // The headers take 14 + 40 = 54 bytes. A row of 3 pixels is 9 bytes, padded to 12 because BMP
    // rows end on a multiple of four, so the whole is 78. The ASSERT stops the test before a
    // missing buffer is read.
    ASSERT_EQ(size, 54u + 2 * 12);
    EXPECT_EQ(memcmp(bmp, "BM", 2), 0);
    int32_t width, height;
    uint16_t bits;
    // Width, height and bit depth lie at bytes 18, 22 and 28 of the file. They are copied out
    // because those places need not be aligned for their types. A positive height is what marks
    // the rows as bottom-up.
    memcpy(&width, bmp + 18, 4);
    memcpy(&height, bmp + 22, 4);
    memcpy(&bits, bmp + 28, 2);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(bits, 24);
    const uint8_t bottom[3] = {0xCC, 0xBB, 0xAA}, top[3] = {0x33, 0x22, 0x11};
    EXPECT_EQ(memcmp(bmp + 54, bottom, 3), 0) << "the last row first, blue green red";
    // The second stored row starts 12 bytes on and not 9, which shows that the padding is really
    // there.
    EXPECT_EQ(memcmp(bmp + 54 + 12, top, 3), 0);
    free(bmp);
    // bmp still holds the freed address here, so the null check that follows proves that a refused
    // call clears the pointer and does not just return 0.
    EXPECT_EQ(app_shot_bmp(pixels, 0, 2, &bmp), 0u);
    EXPECT_EQ(bmp, nullptr);
    EXPECT_EQ(app_shot_bmp(nullptr, 3, 2, &bmp), 0u);
}

} // namespace
