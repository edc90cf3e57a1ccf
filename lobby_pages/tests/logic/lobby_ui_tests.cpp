// The lobby logic's lists, room answers, item lists and error texts, over snapshots built here.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "online/lobby_test.h"
#include "lobby_pages/lobby_ui.h"
#include "online/tests/netset_double.h"

namespace {

// Milliseconds on the lobby's clock. It moves when a test adds to it or when lobby code sleeps, so
// a wait has an exact length and costs no real time.
uint64_t test_now;
uint64_t clock_now(void) {
    return test_now;
}
// A sleep steps the time forward and returns, so code that waits on the lobby clock sees its delay
// as passed.
void clock_sleep(unsigned ms) {
    test_now += ms;
}
const LobbyClock test_clock = {clock_now, clock_sleep};

// Each test writes a snapshot through the helpers below, calls the list or answer functions, and
// reads what they left in lobby_ui and online_menu. Those are globals, so tests are independent
// only because SetUp empties them.
class LobbyUi : public ::testing::Test {
  protected:
    // own() has to come after the snapshot is zeroed, since the own name is stored in that
    // snapshot.
    void SetUp() override {
        lobby_ui = {};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        memset(&online_menu, 0, sizeof online_menu);
        netset_double = {};
        test_now = 100000;
        lobby_set_clock(&test_clock);
        own("Selfname");
    }
    // The clock pointer is global, so test_clock is taken out before other tests run.
    void TearDown() override { lobby_set_clock(nullptr); }

    static void own(const char* name) { snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "%s", name); }
    // Appends without a bounds check, so a test may add at most LOBBY_PEOPLE_MAX people. The order
    // of the calls fixes the indices the expectations name: the first person is index 0.
    static void person(const char* name, const char* status, int latency, int room = 0) {
        LobbyPerson& p = lobby_ui_snapshot.people[lobby_ui_snapshot.people_count++];
        snprintf(p.name, sizeof p.name, "%s", name);
        snprintf(p.status, sizeof p.status, "%s", status);
        p.latency = latency;
        p.room = room;
    }
    // A row's name field holds its host's name, which is what ties a room to a person and that
    // person's latency. By default a room has one of its eight places taken.
    static void room_row(int id, const char* host, int members_in = 1, int size = 8) {
        LobbyRoomRow& r = lobby_ui_snapshot.rooms[lobby_ui_snapshot.room_count++];
        r.id = id;
        snprintf(r.name, sizeof r.name, "%s", host);
        r.members_in = members_in;
        r.room_size = size;
    }
    // The current room: its host (name), members in queue order and watchers.
    static void room(const char* host, std::vector<const char*> members,
                     std::vector<const char*> watchers = {}, int set_running = 0) {
        // Overwrites the id, names and counts but leaves the ready names, no_ready and any names
        // past the new counts. A test that needs a room without leftovers clears it first.
        LobbyRoom& r = lobby_ui_snapshot.room;
        // No listed row in these tests has id 7, so the own room matches none of them unless a
        // test changes the id.
        r.id = 7;
        snprintf(r.name, sizeof r.name, "%s", host);
        r.settings.room_size = 8;
        r.member_count = (int)members.size();
        for (size_t i = 0; i < members.size(); i++)
            snprintf(r.members[i], LOBBY_NAME_SIZE, "%s", members[i]);
        r.watcher_count = (int)watchers.size();
        for (size_t i = 0; i < watchers.size(); i++)
            snprintf(r.watchers[i], LOBBY_NAME_SIZE, "%s", watchers[i]);
        r.set_running = set_running;
    }
    // The built list as "kind:index" words.
    static std::string items(void) {
        // Building on each call lets a test change one field and ask again. The index is the
        // entry's place in the snapshot, not its place on the screen.
        lobby_build_card_items();
        std::string s;
        for (int i = 0; i < online_menu.item_count; i++)
            s += (i ? " " : "") + std::to_string(online_menu.items[i].kind) + ":" +
                 std::to_string(online_menu.items[i].index);
        return s;
    }
    // The same list without indices, for cards where the kinds and their order are what counts.
    static std::string kinds(void) {
        lobby_build_card_items();
        std::string s;
        for (int i = 0; i < online_menu.item_count; i++)
            s += (i ? " " : "") + std::to_string(online_menu.items[i].kind);
        return s;
    }
    // Sorting leaves the people where they are and fills people_order with indices, so the names
    // are looked up through it.
    static std::string people_names(void) {
        lobby_sort_people();
        std::string s;
        for (int i = 0; i < lobby_ui.people_order_count; i++)
            s += std::string(i ? " " : "") + lobby_ui_snapshot.people[lobby_ui.people_order[i]].name;
        return s;
    }
};

// The groups come out as own, seek, free, ranked, room, an unknown status, then dnd. The own row
// is first despite its 500 ms, and Seeker's 900 ms does not put it behind the free players. aa and
// Ab tie at 30 ms, and comparing bytes would put Ab first because capitals sort lower.
TEST_F(LobbyUi, PeopleSortByGroupThenLatencyWithUnmeasuredLastThenNameWithoutCase) {
    person("Zed", "dnd", 5);
    // A latency of -1 means not measured. Compared as a plain number it would come before Near's
    // 40, yet Far has to follow Near.
    person("Far", "free", -1);
    person("Near", "free", 40);
    person("Ab", "room", 30);
    person("aa", "room", 30);
    person("Seeker", "seek", 900);
    person("Selfname", "playing", 500);
    person("Odd", "later", 1);
    person("Busy", "ranked", 10);
    EXPECT_EQ(people_names(), "Selfname Seeker Near Far Busy aa Ab Odd Zed");
}

// Room 12 is the own one. Quick at 20 ms puts 4 before 3, whose host Slow has 200 ms. Ghost and
// Phantom have no person row and so no latency, which leaves their rooms last, 5 before 9 by id
// although 9 was added first.
TEST_F(LobbyUi, RoomsSortOwnFirstThenByHostLatencyAndUnlistedHostsLastById) {
    person("Quick", "room", 20);
    person("Slow", "room", 200);
    room_row(9, "Ghost");
    room_row(3, "Slow");
    room_row(5, "Phantom");
    room_row(4, "Quick");
    room_row(12, "Selfname");
    lobby_sort_rooms();
    std::vector<int> ids;
    for (int i = 0; i < lobby_ui.room_order_count; i++)
        ids.push_back(lobby_ui_snapshot.rooms[lobby_ui.room_order[i]].id);
    EXPECT_EQ(ids, (std::vector<int>{12, 4, 3, 5, 9}));
    // The index is the row in the snapshot, where id 5 was added third, and not its sorted place,
    // which is 3. Both id 0 and an id that is not listed give -1.
    EXPECT_EQ(lobby_room_index(5), 2);
    EXPECT_EQ(lobby_room_index(0), -1);
    EXPECT_EQ(lobby_room_index(77), -1);
}

// The relation is 0 for a stranger, 1 for a request sent, 2 for a friend, even one who is offline,
// and 3 for someone who asks.
TEST_F(LobbyUi, FriendRelationAndReadyNames) {
    LobbyFriend* f = lobby_ui_snapshot.friends;
    const struct {
        const char* name;
        int status;
    } rows[] = {{"Sent", LOBBY_FRIEND_SENT}, {"Asker", LOBBY_FRIEND_ASKS}, {"Away", LOBBY_FRIEND_OFFLINE}};
    for (const auto& r : rows) {
        snprintf(f[lobby_ui_snapshot.friend_count].name, LOBBY_NAME_SIZE, "%s", r.name);
        f[lobby_ui_snapshot.friend_count++].status = r.status;
    }
    EXPECT_EQ(lobby_friend_relation("Sent"), 1);
    EXPECT_EQ(lobby_friend_relation("Asker"), 3);
    EXPECT_EQ(lobby_friend_relation("Away"), 2);
    EXPECT_EQ(lobby_friend_relation("Nobody"), 0);
    room("Selfname", {"Selfname", "Other"});
    // Filling the second slot alone leaves the first one empty, so a bare string comparison would
    // find the empty name asked for below.
    snprintf(lobby_ui_snapshot.room.ready[1], LOBBY_NAME_SIZE, "Other");
    EXPECT_EQ(lobby_is_ready_name(&lobby_ui_snapshot.room, "Other"), 1);
    EXPECT_EQ(lobby_is_ready_name(&lobby_ui_snapshot.room, ""), 0); // the empty first slot
    EXPECT_EQ(lobby_is_ready_name(&lobby_ui_snapshot.room, "Selfname"), 0);
}

// The next set's seats are the first two members. Selfname in third place gets no offer, nor does
// a member alone, a member during a set, one in a room with no_ready, or a host who has the
// settings rows open.
TEST_F(LobbyUi, ReadyIsOfferedOnlyToTheNextSetsSeatsWithoutASetOrTheHostsSettingsRows) {
    struct Case {
        std::vector<const char*> members;
        int set_running, no_ready, settings_shown, offered;
    } cases[] = {
        {{"Host", "Selfname"}, 0, 0, 0, 1},   {{"Selfname", "B", "C"}, 0, 0, 0, 1},
        {{"A", "B", "Selfname"}, 0, 0, 0, 0}, {{"Selfname"}, 0, 0, 0, 0},
        {{"Host", "Selfname"}, 1, 0, 0, 0},   {{"Host", "Selfname"}, 0, 1, 0, 0},
        {{"Selfname", "Host"}, 0, 0, 1, 0}, // the host here is Selfname when it is first
    };
    for (const Case& c : cases) {
        // The first member is also passed as the host, so the order of the names decides both the
        // seat and who is host.
        room(c.members[0], c.members, {}, c.set_running);
        lobby_ui_snapshot.room.no_ready = c.no_ready;
        lobby_ui.room_settings_shown = c.settings_shown;
        // The build works out lobby_ui.host from the room, so it runs before the question is
        // asked.
        lobby_build_card_items();
        EXPECT_EQ(lobby_can_offer_ready(), c.offered)
            << c.members.size() << c.set_running << c.settings_shown;
    }
    // The settings shown to a member who is no host do not hide it.
    room("Host", {"Host", "Selfname"});
    lobby_ui.room_settings_shown = 1;
    lobby_build_card_items();
    EXPECT_EQ(lobby_can_offer_ready(), 1);
}

// The hold is measured on a 32-bit tick. It starts at 2^32 - 512, so 999 ms later the tick reads
// 487. Unsigned subtraction still gives 999, while comparing against the wrapped end value, 488,
// would end the hold at once.
TEST_F(LobbyUi, TheReadyHoldLastsOneSecondAcrossTheTicksWrap) {
    room("Host", {"Host", "Selfname"});
    lobby_build_card_items();
    test_now = 0xFFFFFE00u; // 512 ms before the 32-bit tick wraps
    lobby_ready_hold_start((uint32_t)test_now);
    EXPECT_EQ(lobby_can_offer_ready(), 0);
    test_now += 999;
    EXPECT_EQ(lobby_can_offer_ready(), 0);
    // Exactly 1000 ms counts as over.
    test_now += 1;
    EXPECT_EQ(lobby_can_offer_ready(), 1);
}

// Asking hides the offer for 5000 ms: it is still hidden at 4999 and back at 5000. The end of the
// set cancels the wait early, so a new set can be watched straight away.
TEST_F(LobbyUi, WatchIsOfferedToAWatcherDuringASetAndHiddenFiveSecondsOrUntilTheSetEndsAfterAsking) {
    room("Host", {"Host", "Guest"}, {"Selfname"}, 1);
    lobby_build_card_items();
    EXPECT_EQ(lobby_can_offer_watch(), 1);
    lobby_watch_asked((uint32_t)test_now);
    EXPECT_EQ(lobby_can_offer_watch(), 0);
    test_now += 4999;
    EXPECT_EQ(lobby_can_offer_watch(), 0);
    test_now += 1;
    EXPECT_EQ(lobby_can_offer_watch(), 1);
    // Asked again, then the set ends and a new one begins: offered at once.
    lobby_watch_asked((uint32_t)test_now);
    lobby_ui_snapshot.room.set_running = 0;
    // This call does more than check that nothing is offered without a set: it lets the function
    // see the set's end. The time has not moved since the second asking, so the offer two lines on
    // can come only from that.
    EXPECT_EQ(lobby_can_offer_watch(), 0);
    lobby_ui_snapshot.room.set_running = 1;
    EXPECT_EQ(lobby_can_offer_watch(), 1);
    // Not to one who watches already, nor to the set's players, nor with a running flag not 1.
    netset_double.is_watching = 1;
    EXPECT_EQ(lobby_can_offer_watch(), 0);
    netset_double.is_watching = 0;
    // Only a running flag of exactly 1 offers watching; other nonzero values do not count.
    lobby_ui_snapshot.room.set_running = 2;
    EXPECT_EQ(lobby_can_offer_watch(), 0);
    room("Host", {"Host", "Selfname"}, {}, 1);
    lobby_build_card_items();
    EXPECT_EQ(lobby_can_offer_watch(), 0);
}

// Cards and item kinds stand here as plain numbers, so inserting a value in the middle of either
// enum shifts them and fails these rows.
TEST_F(LobbyUi, EveryCardListsItsItems) {
    room("Selfname", {"Selfname", "Guest", "Third"});
    // Card 7 depends on its subject. Third is the last of three members, so nobody is behind to
    // pass the turn to and kind 121 is missing from that row.
    snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "Third");
    const struct {
        int card;
        const char* kinds;
    } cards[] = {
        {1, "114 115"},     {2, "116"},      {3, "118 119"},
        {4, "127 118 119"}, {5, ""},         {6, "118 119"},
        {7, "122 140 158"}, {8, "123"},      {9, "118 119"},
        {11, "129"},        {12, "127"},     {13, "138"},
        {14, "118 119"},    {15, "124"},     {16, "114 115"},
        {17, "118 119"},    {18, "114 115"}, {19, "141 142"},
        {20, "118 119"},    {23, "152"},     {24, "108 108 108 108 108 108 108 108"},
        {25, "118 119"},    {26, "153"},     {27, "154 155"},
        {28, "157"},        {29, ""},
    };
    for (const auto& c : cards) {
        online_menu.card = c.card;
        EXPECT_EQ(kinds(), c.kinds) << "card " << c.card;
    }
    // Card 22 and numbers beyond the table list the page's own items.
    for (int card : {22, 30}) {
        // A card without items of its own falls back to the page's list, here that of the sign-in
        // form.
        online_menu.card = card;
        online_menu.lobby_state = LOBBY_PAGE_SIGN_IN;
        EXPECT_EQ(kinds(), "126 127 151 131 132 133") << card;
    }
    online_menu.card = LOBBY_CARD_OFFER;
    // Card 18 listed 114 and 115 while the offer stood. Once it is refused too late there is
    // nothing left to answer, so the list is empty.
    lobby_ui_snapshot.offer.state = LOBBY_OFFER_REFUSED_LATE;
    EXPECT_EQ(kinds(), "");
    online_menu.card = LOBBY_CARD_FIND_PLAYER;
    // The count is taken as untrustworthy and cut: 99 gives the name field, 157, and ten found
    // rows.
    lobby_ui_snapshot.found.count = 99; // beyond the found list: cut to it
    EXPECT_EQ(kinds(), "157 159 159 159 159 159 159 159 159 159 159");
}

TEST_F(LobbyUi, PagesListTheirItemsByState) {
    // The connecting page lists 101 only once the connection has ended. While it is still being
    // made, as checked after the loop, the list is empty.
    lobby_ui_snapshot.connection = LOBBY_ENDED;
    const struct {
        int state;
        const char* kinds;
    } pages[] = {
        {0, "126 127 151 131 132 133"}, {1, "126 127 128 129 151"}, {2, "126 130 127 128 151"}, {3, "101"}};
    for (const auto& p : pages) {
        online_menu.lobby_state = p.state;
        EXPECT_EQ(kinds(), p.kinds) << p.state;
    }
    lobby_ui_snapshot.connection = LOBBY_CONNECTING;
    EXPECT_EQ(kinds(), "");
    // The lobby home's tabs, each in its own order.
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    // The rows are added against their sorted order, so the expected indices run 1 then 0: Later's
    // room precedes the one whose host is not listed, and the own row precedes Later's.
    person("Later", "dnd", 1);
    person("Selfname", "free", 9);
    room_row(2, "Unlisted");
    room_row(1, "Later");
    lobby_ui_snapshot.ranking.count = 2;
    EXPECT_EQ(items(), "106:1 106:0");
    online_menu.tab = 1;
    EXPECT_EQ(items(), "105:1 105:0");
    online_menu.tab = 3;
    EXPECT_EQ(items(), "156:0 156:1");
    // Another state: people, or friends with the friends tab.
    online_menu.lobby_state = LOBBY_PAGE_OVER_GAME;
    EXPECT_EQ(items(), "105:1 105:0");
}

// Members keep their place as index and watchers start at 8, whatever the number of members. So
// Host is 0, Third 2 and Watcher 8, while Selfname is left out both as a member and as a watcher.
TEST_F(LobbyUi, TheRoomPageListsOthersAndTheHostsSettingsRowsAlone) {
    online_menu.lobby_state = LOBBY_PAGE_ROOM;
    room("Host", {"Host", "Selfname", "Third"}, {"Watcher", "Selfname"});
    EXPECT_EQ(items(), "109:0 109:2 109:8");
    lobby_ui.room_settings_shown = 1; // not the host: the members still
    EXPECT_EQ(items(), "109:0 109:2 109:8");
    // With Selfname as host the settings flag set above takes effect, and the eight settings rows
    // replace the members altogether.
    room("Selfname", {"Selfname", "Guest"});
    EXPECT_EQ(items(), "108:0 108:1 108:2 108:3 108:4 108:5 108:6 108:7");
    // The players tab leaves out the own row.
    online_menu.tab = 1;
    person("Selfname", "room", 1);
    person("Guest", "room", 2);
    EXPECT_EQ(items(), "105:1");
}

TEST_F(LobbyUi, SixHundredPeopleStayWithinTheList) {
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    online_menu.tab = 1;
    // Fills the snapshot exactly to its capacity. Latencies repeat after 50 people, so the sort
    // also has to settle many ties by name.
    for (int i = 0; i < LOBBY_PEOPLE_MAX; i++) {
        char name[16];
        snprintf(name, sizeof name, "P%03d", i);
        person(name, "free", i % 50);
    }
    // Only the count goes beyond the array; no entry is written there. A build that trusted it
    // would read past the people and write past the list.
    lobby_ui_snapshot.people_count = 600; // more than the list holds: cut to it
    lobby_build_card_items();
    EXPECT_EQ(online_menu.item_count, LOBBY_PEOPLE_MAX);
    EXPECT_LE(online_menu.item_count, LOBBY_ITEMS_MAX);
}

// The time is compared inclusively. At one millisecond before rename_allowed_at kind 134 is
// missing, and at that very millisecond it is listed.
TEST_F(LobbyUi, TheAccountCardListsRenameOnlyOnceTheWaitHasPassed) {
    online_menu.card = LOBBY_CARD_ACCOUNT;
    lobby_ui_snapshot.rename_allowed_at = test_now + 1;
    EXPECT_EQ(kinds(), "103 135 136 137");
    test_now += 1;
    EXPECT_EQ(kinds(), "103 134 135 136 137");
}

// Kind 121 needs somebody behind the subject: place 1 of 3 has it, place 1 of 2 does not. During a
// set the first two are playing, so place 1 of 4 loses it while place 2 of 4 keeps it. Place 0 is
// the host, whom no case picks.
TEST_F(LobbyUi, TheMemberCardOffersPassingTheTurnByPlace) {
    online_menu.card = LOBBY_CARD_MEMBER;
    struct Case {
        int members, place, set_running;
        const char* kinds;
    } cases[] = {
        {3, 1, 0, "121 122 140 158"}, {2, 1, 0, "122 140 158"}, {4, 2, 0, "121 122 140 158"},
        {4, 3, 0, "122 140 158"},     {4, 1, 1, "122 140 158"}, {4, 2, 1, "121 122 140 158"},
        {3, 2, 1, "122 140 158"},
    };
    const char* names[] = {"Selfname", "B", "C", "D"};
    for (const Case& c : cases) {
        room("Selfname", std::vector<const char*>(names, names + c.members), {}, c.set_running);
        snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "%s", names[c.place]);
        EXPECT_EQ(kinds(), c.kinds) << c.members << " " << c.place << " " << c.set_running;
    }
    // Not the host: only the friend action and the replays.
    room("B", {"B", "Selfname", "C"});
    snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "C");
    EXPECT_EQ(kinds(), "140 158");
}

// Joining, 143, needs a listed room with a free place: Roomy's has 2 of 4, Packed's 4 of 4.
// Inviting, 144, is withheld from someone on dnd, from a name that is not listed and from someone
// in the same room. The own card keeps just the replays, 158.
TEST_F(LobbyUi, ThePlayerCardOffersJoiningAndInvitingByRoomsAndStatus) {
    online_menu.card = LOBBY_CARD_PLAYER;
    room_row(3, "Roomy", 2, 4);
    room_row(4, "Packed", 4, 4);
    person("Roomy", "room", 10, 3);
    person("Packed", "room", 10, 4);
    person("Quiet", "dnd", 10);
    person("Loose", "free", 10);
    const struct {
        const char* subject;
        int own_room;
        const char* kinds;
    } cases[] = {
        {"Roomy", 0, "143 144 140 158"}, {"Packed", 0, "144 140 158"}, {"Quiet", 0, "140 158"},
        {"Loose", 0, "144 140 158"},     {"Roomy", 1, "140 158"},      {"Selfname", 0, "158"},
        {"Unknown", 0, "140 158"},
    };
    for (const auto& c : cases) {
        // room() would leave the earlier id and names behind, and the case after the shared room
        // has to start outside it.
        memset(&lobby_ui_snapshot.room, 0, sizeof lobby_ui_snapshot.room);
        if (c.own_room) {
            room("Roomy", {"Roomy", "Selfname"});
            // The id has to equal Roomy's row and person entry, both 3, for the two to count as
            // being in one room.
            lobby_ui_snapshot.room.id = 3;
        }
        snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "%s", c.subject);
        EXPECT_EQ(kinds(), c.kinds) << c.subject;
    }
    // The own room full with its watchers: no invitation.
    room("Selfname", {"Selfname", "Guest"}, {"Watcher"});
    // Two members and one watcher fill three places: watchers count towards the size.
    lobby_ui_snapshot.room.settings.room_size = 3;
    snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "Loose");
    EXPECT_EQ(kinds(), "140 158");
}

// The function returns 1 for an error and 0 for plain news such as a refusal. Control bytes come
// out as question marks, while percent signs stay as they are.
TEST_F(LobbyUi, ErrorTextsFromTheTableWithTheLobbysTextsAsPlainText) {
    char out[LOBBY_MESSAGE_SIZE];
    const struct {
        const char* code;
        int tries;
        const char* argument;
        const char* text;
        int error;
    } cases[] = {
        {"wrong", 3, "",
         "Password is incorrect, you have 3 more tries until you're locked and will have to use your "
         "recovery code.",
         1},
        {"wrong", 1, "",
         "Password is incorrect, you have 1 more try until you're locked and will have to use your recovery "
         "code.",
         1},
        {"wrong", 0, "", "Password is incorrect.", 1},
        {"wrong", -4, "", "Password is incorrect.", 1},
        {"bad_password", 0, "", "A Password is 4 to 22 characters.", 1},
        {"refused", 0, "Rival", "Rival refused.", 0},
        {"kicked", 0, "%s%n\x01", "%s%n? sent you out of the room.", 1},
        {"session", 0, "", "Please sign in again.", 1},
        {"their_full", 0, "Pal", "Pal's friends list is full.", 1},
        {"%n%s\x1f", 0, "", "%n%s?", 1}, // an unknown code stands as itself, never as a format
    };
    for (const auto& c : cases) {
        // The number of tries comes from the snapshot, not from an argument. It picks the plural
        // for 3, the singular for 1, and the short sentence without a count for 0 or less.
        lobby_ui_snapshot.error_number = c.tries;
        EXPECT_EQ(lobby_error_text(c.code, c.argument, out, sizeof out), c.error) << c.code;
        EXPECT_STREQ(out, c.text) << c.code;
    }
    // A small buffer is cut, never overrun.
    char small[6];
    // Six bytes hold five characters and the terminator, so the text ends inside the name.
    lobby_error_text("refused", "LongerName", small, sizeof small);
    EXPECT_STREQ(small, "Longe");
}

// One build fills in the flags that the pages read, so they are valid only after it. Ready stays
// offered to someone who is already ready.
TEST_F(LobbyUi, TheBuildRefreshesTheAnswersThePagesRead) {
    room("Selfname", {"Selfname", "Guest", "Third"}, {}, 0);
    snprintf(lobby_ui_snapshot.room.ready[0], LOBBY_NAME_SIZE, "Selfname");
    lobby_build_card_items();
    EXPECT_EQ(lobby_ui.host, 1);
    EXPECT_EQ(lobby_ui.own_ready, 1);
    EXPECT_EQ(lobby_ui.ready_offered, 1);
    EXPECT_EQ(lobby_ui.skip_offered, 1);
    EXPECT_EQ(lobby_ui.not_a_member, 0);
    EXPECT_EQ(lobby_ui.spectate_offered, 1);
    EXPECT_EQ(online_menu.member_count, 3);
    // Changing the snapshot alone leaves the flags as they were. The second build takes back
    // ready, skipping and spectating because a set now runs.
    lobby_ui_snapshot.room.set_running = 1;
    lobby_build_card_items();
    EXPECT_EQ(lobby_ui.ready_offered, 0);
    EXPECT_EQ(lobby_ui.skip_offered, 0);
    EXPECT_EQ(lobby_ui.spectate_offered, 0);
}

} // namespace

namespace {

// Types text into the field of an item kind, focused from a one-item list.
std::string typed_into(int kind, const char* text) {
    // The list is written by hand, so the field is chosen by the item's kind alone and no page or
    // card has to be set up.
    online_menu.items[0] = {kind, 0};
    online_menu.item_count = 1;
    online_menu.selection = 0;
    EXPECT_EQ(lobby_focus_item_field(1), 1) << kind;
    for (const char* c = text; *c; c++)
        lobby_field_type_char((unsigned char)*c);
    // The text is found through the focus pointer, so it is copied out before the focus is
    // dropped.
    std::string stored = lobby_ui.focused ? lobby_ui.focused : "";
    lobby_drop_focus();
    return stored;
}

TEST_F(LobbyUi, EachFieldTakesItsCharactersUpToItsLimit) {
    const struct {
        int kind;
        const char* typed;
        const char* stored;
    } cases[] = {
        {124, "ab0c1IdOe", "ABCD"}, // capitals, no 0 1 I O, four at most
        {124, "z9k", "Z9K"},
        {116, "12a34 5", "1234"},                                      // digits, four
        {127, "pass word~!", "pass word~!"},                           // any printable
        {127, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuv"}, // 22
        {128,
         "\x7f\x1f"
         "ok",
         "ok"},
        {126, "Name_1-x!?y.z", "Name_1-xyz"},          // letters, digits, - and _
        {129, "abcdefghijklmnopq", "abcdefghijklmno"}, // 15
        {157, "find me", "findme"},
        {130, "ab-12_cd", "AB-12CD"}, // capitals, digits, -
    };
    for (const auto& c : cases) {
        // The fields are kept in lobby_ui, so without a fresh one the second case of a kind would
        // add to the text of the first.
        LobbyUiState fresh = {};
        lobby_ui = fresh;
        EXPECT_EQ(typed_into(c.kind, c.typed), c.stored) << c.kind << " " << c.typed;
    }
    // The recovery code fills its buffer less the terminator.
    lobby_ui = {};
    EXPECT_EQ(typed_into(130, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA").size(), (size_t)LOBBY_CODE_FIELD_SIZE - 1);
    // Items without a field focus nothing, and nothing is typed then.
    online_menu.items[0] = {118, 0};
    // The list still holds one selected item, so the 0 comes from its kind having no field.
    EXPECT_EQ(lobby_focus_item_field(1), 0);
    EXPECT_EQ(lobby_field_type_char('a'), 0);
}

// Taking the focus copies the field's text into focused_copy, so a password exists twice until the
// focus is dropped.
TEST_F(LobbyUi, DroppingTheFocusWipesTheWholeKeptCopy) {
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "secretword");
    online_menu.items[0] = {127, 0};
    online_menu.item_count = 1;
    lobby_focus_item_field(1);
    EXPECT_STREQ(lobby_ui.focused_copy, "secretword");
    EXPECT_EQ(online_menu.field_password, 1);
    lobby_drop_focus();
    const char zeros[sizeof lobby_ui.focused_copy] = {};
    // The whole buffer is compared, as a string comparison would stop at the first zero and miss
    // characters left behind it.
    EXPECT_EQ(memcmp(lobby_ui.focused_copy, zeros, sizeof zeros), 0);
    EXPECT_EQ(online_menu.field_password, 0);
}

} // namespace

namespace {

// A build leaves the message alone; it is the change of page that empties it. Going back does not
// restore it.
TEST_F(LobbyUi, AMessageOnTheLobbyPageIsGoneOnTheRoomPageAndDoesNotComeBack) {
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    lobby_show_message("Hello there", 1);
    lobby_build_card_items();
    EXPECT_STREQ(lobby_ui.message, "Hello there");
    lobby_page_state_set(LOBBY_PAGE_ROOM, 0);
    EXPECT_STREQ(lobby_ui.message, "");
    lobby_page_state_set(LOBBY_PAGE_HOME, 0);
    EXPECT_STREQ(lobby_ui.message, "");
}

TEST_F(LobbyUi, CardsRememberWhereTheyCameFromAndTheMessageCardReturnsToTheCardUnderIt) {
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    online_menu.tab = 1;
    // The latencies are equal, so the names give the order Aa, Bb, Cc, and selection 2 is the last
    // row.
    for (const char* n : {"Aa", "Bb", "Cc"})
        person(n, "free", 10);
    lobby_build_card_items();
    online_menu.selection = 2;
    // The second argument is the item to select on the card. Coming from a person's row also sets
    // card_from_player_row.
    lobby_card_open(LOBBY_CARD_RANKED, 1);
    EXPECT_EQ(online_menu.card, LOBBY_CARD_RANKED);
    EXPECT_EQ(online_menu.selection, 1);
    EXPECT_EQ(online_menu.card_from_player_row, 1);
    // A card message over card 19: card 23, and back to 19 at its item.
    lobby_show_card_message("Something went wrong.");
    EXPECT_EQ(online_menu.card, LOBBY_CARD_MESSAGE);
    EXPECT_STREQ(lobby_ui.card_message, "Something went wrong.");
    lobby_card_return();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_RANKED);
    EXPECT_EQ(online_menu.selection, 1);
    // Over the offer card the text goes to the message line and the card stays.
    lobby_card_open(LOBBY_CARD_OFFER, 0);
    lobby_show_card_message("Too late.");
    EXPECT_EQ(online_menu.card, LOBBY_CARD_OFFER);
    EXPECT_STREQ(lobby_ui.message, "Too late.");
    EXPECT_EQ(lobby_ui.message_is_error, 1);
    // Closing comes back to the page at the remembered row, clamped to the list.
    online_menu.card_return_selection = 9;
    lobby_card_close();
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_EQ(online_menu.selection, 2);
    // Off the lobby and room pages a card message is the message line.
    lobby_page_state_set(LOBBY_PAGE_SIGN_IN, 151);
    EXPECT_EQ(online_menu.selection, 2);
    lobby_show_card_message("Signed out.");
    EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE);
    EXPECT_STREQ(lobby_ui.message, "Signed out.");
}

TEST_F(LobbyUi, ClosingTheDeleteCardWipesThePasswords) {
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    lobby_card_open(LOBBY_CARD_DELETE_ACCOUNT, 0);
    snprintf(lobby_ui.password, sizeof lobby_ui.password, "hunter22");
    lobby_card_close();
    const char zeros[sizeof lobby_ui.password] = {};
    // Checks every byte, so that emptying just the first character would not pass.
    EXPECT_EQ(memcmp(lobby_ui.password, zeros, sizeof zeros), 0);
}

TEST_F(LobbyUi, EnteringTheRoomPageFromElsewhereResetsTheTabAndHidesTheSettings) {
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    online_menu.tab = 2;
    lobby_ui.room_settings_shown = 1;
    lobby_page_state_set(LOBBY_PAGE_ROOM, 0);
    EXPECT_EQ(online_menu.tab, 0);
    EXPECT_EQ(lobby_ui.room_settings_shown, 0);
    // Setting the same page again is not an entry, so the tab the player has chosen stays.
    online_menu.tab = 3;
    lobby_page_state_set(LOBBY_PAGE_ROOM, 0);
    EXPECT_EQ(online_menu.tab, 3);
}

} // namespace
