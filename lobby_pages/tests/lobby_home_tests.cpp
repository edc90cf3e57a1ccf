// The home and room pages: the tab bar and switch, the header rows, the restart notice, the
// rooms, global lobby and friends lists, the room panel with its banner and queue, and the
// settings rows, read from the texts, key caps and shapes they draw on fixture views.
#include "lobby_pages/tests/lobby_fixture.h"

#include <math.h>

#include <algorithm>
#include <map>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_list.h"
#include "lobby_pages/lobby_widgets.h"
#include "lobby_pages/lobby_ui.h"

namespace {

using Seen = LobbyTextRun;

// A key cap as the pages asked for it (pixels; its width is its height).
struct Cap {
    int action;
    double x, y, height;
};
// A function static, because record_cap is passed as a plain function pointer and can't reach the
// fixture. It outlives a test, so TearDown empties it.
std::vector<Cap>& caps() {
    static std::vector<Cap> c;
    return c;
}
// Draws nothing: it notes the cap and answers its width, equal to its height. A call without a
// list gets the width but leaves no record, so caps() holds only caps that were asked for on a
// list.
double record_cap(UiDrawList* list, int action, double x, double y, double height) {
    if (list) caps().push_back(Cap{action, x, y, height});
    return height;
}

const char* const DASH = "\xE2\x80\x94";
// Three bytes in UTF-8; the cut-text tests compare a text's last three bytes with it.
const char* const DOTS = "\xE2\x80\xA6";

// Adds to the page fixture a recorder for key caps, identity orders for the three lists, and
// helpers that set up a list or a room. The view points into the arrays and items held here, so
// they have to live as long as the view is drawn.
class LobbyHome : public LobbyPagesTest {
  protected:
    void SetUp() override {
        LobbyPagesTest::SetUp();
        view.key_cap = record_cap;
        for (int i = 0; i < LOBBY_PEOPLE_MAX; i++)
            people_order[i] = i;
        for (int i = 0; i < LOBBY_ROOMS_MAX; i++)
            room_order[i] = i;
        for (int i = 0; i < LOBBY_FRIENDS_MAX; i++)
            friend_order[i] = i;
        view.people_order = people_order;
        view.room_order = room_order;
        view.friend_order = friend_order;
    }
    void TearDown() override {
        caps().clear();
        LobbyPagesTest::TearDown();
    }
    // The view shows n rows of a list with its items (kind, index 0..n-1), row sel selected.
    void show_list(int tab, int kind, int n, int sel = -1) {
        view.tab = tab;
        items.clear();
        for (int i = 0; i < n; i++)
            items.push_back(OnlineCardItem{kind, i});
        view.items = items.data();
        view.item_count = (int)items.size();
        // No row is selected unless sel is given: the index is then put past the items, 1020 for
        // 20 rows. An empty list takes 0.
        view.selected = sel < 0 ? (n > 0 ? n + 1000 : 0) : sel;
        // Only the shown tab's order gets a length; for the leaderboard, tab 3, all three stay at
        // 0.
        view.room_order_count = tab == 0 ? n : 0;
        view.people_order_count = tab == 1 ? n : 0;
        view.friend_order_count = tab == 2 ? n : 0;
    }
    // A room of these members and watchers (the own name first unless said).
    void room_of(std::vector<std::string> members, std::vector<std::string> watchers = {}, int size = 8) {
        LobbyRoom& r = lobby.room;
        // Starts from a blank room, so ready names, the code and settings other than the size are
        // lost; a test sets them after this call.
        r = LobbyRoom{};
        r.id = 100;
        // The room bears its first member's name, which makes that member the host until a test
        // writes another name.
        snprintf(r.name, sizeof r.name, "%s", members.empty() ? "" : members[0].c_str());
        r.settings.room_size = size;
        r.member_count = (int)members.size();
        for (size_t i = 0; i < members.size(); i++)
            snprintf(r.members[i], LOBBY_NAME_SIZE, "%s", members[i].c_str());
        r.watcher_count = (int)watchers.size();
        for (size_t i = 0; i < watchers.size(); i++)
            snprintf(r.watchers[i], LOBBY_NAME_SIZE, "%s", watchers[i].c_str());
    }
    // One frame of the view ms later, with what it drew recorded anew.
    void frame(uint64_t ms = 16) {
        // Time moves before the drawing, so frame(0) draws again at the same moment. The records
        // are cleared first, so the tests look their texts up again after each frame.
        advance_ms(ms);
        seen().clear();
        caps().clear();
        draw(view);
    }
    int caps_of(int action) const {
        int n = 0;
        for (const Cap& c : caps())
            n += c.action == action;
        return n;
    }
    int32_t people_order[LOBBY_PEOPLE_MAX], room_order[LOBBY_ROOMS_MAX], friend_order[LOBBY_FRIENDS_MAX];
    std::vector<OnlineCardItem> items;
};

// ---- Tabs.

TEST_F(LobbyHome, TheTabBarHasItsCapsAtTheEndsAndItsHighlightGlidesOnOnePageAndJumpsOnAnother) {
    frame();
    // Q at the left end, E ending at the right one (1920 x 1080: design x + 240).
    ASSERT_EQ(caps_of(4), 1);
    ASSERT_EQ(caps_of(5), 1);
    for (const Cap& c : caps()) {
        if (c.action == 4) {
            EXPECT_DOUBLE_EQ(c.x, 240 + 68);
        }
        if (c.action == 5) {
            // A cap is as wide as it is high, so x + height is its right edge. The 34-high cap
            // ends at design x 1372 and so starts at 1338.
            EXPECT_DOUBLE_EQ(c.x + c.height, 240 + 1372);
        }
        if (c.action == 4 || c.action == 5) {
            EXPECT_DOUBLE_EQ(c.y, 144);
        }
    }
    const LobbyTabBarState& bar = lobbypage_tab_bar_state;
    EXPECT_DOUBLE_EQ(bar.first_x, 68 + 34 + 14);
    // Between the end caps, three gaps of 10 are taken off and four tabs share the rest: (1372 -
    // 34 - 14 - 116 - 30) / 4 = 294.5, so the highlight moves 304.5 for each tab.
    EXPECT_DOUBLE_EQ(bar.tab_width, (1372 - 34 - 14 - bar.first_x - 30) / 4);
    const double step = bar.tab_width + 10;
    EXPECT_DOUBLE_EQ(bar.shown_x, bar.first_x);
    view.tab = 2;
    // This frame first sees the new tab and starts the glide, so the highlight hasn't moved yet.
    // From there two steps of 75 ms take it from 116 to 725.
    frame(0);
    EXPECT_DOUBLE_EQ(bar.shown_x, bar.first_x) << "the glide starts where the highlight stood";
    frame(75);
    EXPECT_GT(bar.shown_x, bar.first_x);
    EXPECT_LT(bar.shown_x, bar.first_x + 2 * step);
    EXPECT_TRUE(lobbypage_is_animating());
    frame(75);
    EXPECT_DOUBLE_EQ(bar.shown_x, bar.first_x + 2 * step);
    view.page_state = LOBBY_PAGE_ROOM;
    view.tab = 0;
    frame();
    EXPECT_DOUBLE_EQ(bar.shown_x, bar.first_x) << "another page: it jumps";
    // The selected label is white, the others muted; the highlight stands under the white one.
    const Seen* room = find("ROOM");
    const Seen* friends = find("FRIENDS");
    ASSERT_TRUE(room && friends);
    EXPECT_EQ(room->colour, LOBBY_WHITE);
    EXPECT_EQ(friends->colour, LOBBY_MUTED);
    int white = 0;
    for (const Seen& s : seen()) {
        if (s.y != 144 || s.size != 26 || s.colour != LOBBY_WHITE) continue;
        white++;
        EXPECT_GT(s.left, bar.shown_x) << s.text;
        EXPECT_LT(s.right, bar.shown_x + bar.tab_width) << s.text;
    }
    EXPECT_EQ(white, 1) << "one tab lit";
}

TEST_F(LobbyHome, TheTabsCountRoomsPeopleOnlineFriendsAndTheLeaderboardOnlyOnceReceived) {
    // Statuses 1 to 6 count as online. 0 asks for friendship, 7 is a request sent and 8 is
    // offline, so these are left out.
    int online = 0;
    for (int i = 0; i < lobby.friend_count; i++)
        online += lobby.friends[i].status >= 1 && lobby.friends[i].status <= 6;
    lobby.ranking.total = 4321;
    // Two members and a watcher in a room of 6 give "3/6": watchers take places in the count too.
    room_of({lobby.own_name, "Tester"}, {"Watcher"}, 6);
    struct Case {
        int page, known;
        std::vector<std::string> counts;
    } cases[] = {
        {LOBBY_PAGE_HOME, 1, {"64", "512", std::to_string(online), "4321"}},
        {LOBBY_PAGE_HOME, 0, {"64", "512", std::to_string(online)}},
        {LOBBY_PAGE_ROOM, 1, {"3/6", "512", std::to_string(online), "4321"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 10 + c.known);
        // With known at 0 the total of 4321 is still set, yet the fourth tab must show no number.
        lobby.ranking.known = c.known;
        view.page_state = c.page;
        frame();
        std::vector<std::string> counts;
        for (const Seen& s : seen())
            if (s.y == 116 + 29 && s.size == 20) counts.push_back(s.text);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(LobbyHome, LeavingTheLeaderboardForRoomsSlidesTheOldBodyRightAndTheNewRowsInFromTheLeft) {
    show_list(3, 156, 20);
    frame();
    show_list(0, 106, 20);
    // The first frame on the new tab starts the switch whatever its ms; the 40 ms of the next one
    // are what the checks measure. The last 200 ms bring it to 240, past the end of both halves.
    frame(50);
    EXPECT_EQ(lobbypage_frame_record.switch_direction, -1);
    frame(40);
    const Seen* rank = find("RANK");
    ASSERT_TRUE(rank) << "the old leaderboard still drawn at 40 ms";
    EXPECT_GT(rank->shift, 0) << "moved right";
    EXPECT_LT(rank->opacity, 1);
    const Seen* host = find("HOST");
    ASSERT_TRUE(host);
    EXPECT_LT(host->x, 153) << "the new header comes from the left";
    EXPECT_LT(host->opacity, 1);
    const Seen* first_room = find(lobby.rooms[0].name);
    ASSERT_TRUE(first_room);
    EXPECT_LT(first_room->x, 153) << "and so do its rows";
    frame(200);
    EXPECT_FALSE(find("RANK")) << "the old body is gone";
    ASSERT_TRUE(find("HOST"));
    EXPECT_DOUBLE_EQ(find("HOST")->x, 153);
    EXPECT_DOUBLE_EQ(find("HOST")->opacity, 1);
}

TEST_F(LobbyHome, TheOutgoingLeaderboardIsDrawnFromTheRowsItShowedLast) {
    const std::string first = lobby.ranking.entries[0].name;
    show_list(3, 156, 20);
    frame();
    // Changed after the leaderboard's last drawing and before the switch, so the old name on the
    // outgoing body shows that its rows were kept rather than read from lobby again.
    snprintf(lobby.ranking.entries[0].name, LOBBY_NAME_SIZE, "Latecomer");
    show_list(0, 106, 20);
    frame(50);
    frame(40);
    ASSERT_TRUE(find("RANK")) << "the old leaderboard still drawn";
    EXPECT_TRUE(find(first)) << "its rows as they were";
    EXPECT_FALSE(find("Latecomer")) << "not the lobby's newer list";
}

TEST_F(LobbyHome, TheRoomPageSlidesItsBodiesAsBlocks) {
    room_of({lobby.own_name, "Tester"});
    view.page_state = LOBBY_PAGE_ROOM;
    frame();
    show_list(1, 105, 10);
    frame(16);
    frame(40);
    const Seen* old = find("ROOM SETTINGS");
    ASSERT_TRUE(old) << "the ROOM tab's body on its way out";
    EXPECT_LT(old->shift, 0) << "to the left: the new tab is further right";
    // The old body fades out over 110 ms and the new one in over 170, so 40 ms after the start
    // they stand at about 0.64 and 0.24. The step of 140 ms below ends both, at 180 ms.
    EXPECT_NEAR(old->opacity, 1 - 40.0 / 110, 1e-6);
    const Seen* head = find("PLAYER");
    ASSERT_TRUE(head);
    // On this page shift moves the whole body while x stays at 153; on the home page the incoming
    // header and rows change their own x.
    EXPECT_DOUBLE_EQ(head->x, 153) << "one block: the header does not slide on its own";
    EXPECT_GT(head->shift, 0);
    EXPECT_NEAR(head->opacity, 40.0 / 170, 1e-6);
    frame(140);
    EXPECT_FALSE(find("ROOM SETTINGS"));
    EXPECT_DOUBLE_EQ(find("PLAYER")->shift, 0);
    EXPECT_DOUBLE_EQ(find("PLAYER")->opacity, 1);
}

TEST_F(LobbyHome, EnteringWhileSearchingShowsTheSearchAtOnceAndLaterChangesMorph) {
    const std::string finding = "Finding an Opponent\xE2\x80\xA6";
    lobby.seeking = 1;
    view.tab = 1;
    frame();
    ASSERT_TRUE(find(finding));
    EXPECT_DOUBLE_EQ(find(finding)->opacity, 1);
    EXPECT_FALSE(find("Ranked Play"));
    lobby.seeking = 0;
    // This frame sees the search end and starts the change; 130 ms later both texts are near half,
    // and another 130 ms finish it.
    frame();
    frame(130);
    ASSERT_TRUE(find(finding) && find("Ranked Play"));
    EXPECT_NEAR(find(finding)->opacity, 0.5, 0.07);
    EXPECT_NEAR(find("Ranked Play")->opacity, 0.5, 0.07);
    frame(130);
    EXPECT_FALSE(find(finding));
    EXPECT_DOUBLE_EQ(find("Ranked Play")->opacity, 1);
    EXPECT_TRUE(find("Ranks") && find("Find Player")) << "the side keys stay";
}

TEST_F(LobbyHome, TheRestartNoticeCountsInRedAboveANoticeAndIsCut) {
    // Zero seconds means no notice. 1 takes the singular, and a message below lifts the line from
    // y 1068 to 1044.
    struct Case {
        int seconds;
        const char* message;
        const char* line;
        double y;
    } cases[] = {
        {1, "", "The server restarts in 1 second. Sorry for the inconvenience.", 1068},
        {12, "Somebody left", "The server restarts in 12 seconds. Sorry for the inconvenience.", 1044},
        {0, "", nullptr, 0},
    };
    for (const Case& c : cases) {
        view.restart_seconds = c.seconds;
        view.message = c.message;
        frame();
        const Seen* s = nullptr;
        for (const Seen& t : seen())
            if (t.text.rfind("The server", 0) == 0) s = &t;
        if (!c.line) {
            EXPECT_FALSE(s);
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(s->text, c.line);
        EXPECT_EQ(s->colour, 0xFF6B5Eu);
        EXPECT_DOUBLE_EQ(s->y, c.y);
        EXPECT_DOUBLE_EQ(s->x, 720);
    }
    // Long translations: the first part cut at 95 bytes (whole letters), the line at 199.
    static std::string first, second;
    // Static because view.translate is a plain function pointer and its lambda can't capture
    // locals.
    first.clear();
    // 40 letters of 3 bytes make 120 bytes. A cut at 95 keeps 31 of them, 93 bytes, since a 32nd
    // would end at 96 and be split, so the "%d" after them is cut off too. With the blank and the
    // 150 bytes of the second part that is 244, cut to 199.
    for (int i = 0; i < 40; i++)
        first += "\xE3\x81\x82";
    first += "%d";
    second = std::string(150, 'y');
    view.translate = [](const char* english) -> const char* {
        if (strcmp(english, "The server restarts in %d seconds.") == 0) return first.c_str();
        if (strcmp(english, "Sorry for the inconvenience.") == 0) return second.c_str();
        return english;
    };
    begin();
    char line[400];
    lobbypage_restart_text(30, line, sizeof line);
    EXPECT_EQ(strlen(line), 199u);
    EXPECT_EQ(std::string(line).substr(0, 94), first.substr(0, 93) + " ")
        << "31 whole letters, then the blank";
}

TEST_F(LobbyHome, YourPlaceShowsOnlyWithAReceivedLeaderboardAndAPlace) {
    show_list(3, 156, 5);
    struct Case {
        int known, place;
        bool shown;
    } cases[] = {{1, 7, true}, {0, 7, false}, {1, 0, false}};
    for (const Case& c : cases) {
        lobby.ranking.known = c.known;
        lobby.ranking.own_place = c.place;
        frame();
        EXPECT_EQ(find("Your Place") != nullptr, c.shown) << c.known << c.place;
        if (c.shown) {
            ASSERT_TRUE(find("7") && find("/ 5000"));
            EXPECT_EQ(find("7")->colour, 0xFFC46Bu);
        }
    }
}

// ---- Lists.

TEST_F(LobbyHome, ARoomOverItsLatencyLimitOrFullIsGreyedButStaysSelectable) {
    // Limit 0 means no limit, so 300 ms passes, and a latency of -1 is not held against a limit of
    // 80. The last room is greyed for being full with 8 members, though its host's latency is only
    // 40.
    struct Case {
        int limit, host_latency, members;
        bool greyed;
    } cases[] = {
        {80, 95, 2, true}, {80, 70, 2, false}, {0, 300, 2, false}, {80, -1, 2, false}, {0, 40, 8, true},
    };
    const int n = (int)(sizeof cases / sizeof cases[0]);
    for (int i = 0; i < n; i++) {
        LobbyRoomRow& r = lobby.rooms[i];
        r.latency_allowed = cases[i].limit;
        r.members_in = cases[i].members;
        lobby.people[i].latency = cases[i].host_latency;
        // A room goes by its host's name, and the host's latency is found through it in the people
        // list, so the names have to match.
        snprintf(r.name, sizeof r.name, "%s", lobby.people[i].name);
    }
    lobby.room_count = n;
    show_list(0, 106, n);
    frame();
    for (int i = 0; i < n; i++) {
        const Seen* name = find(lobby.people[i].name);
        ASSERT_TRUE(name) << i;
        EXPECT_EQ(name->colour, cases[i].greyed ? LOBBY_DIM : LOBBY_WARM_WHITE) << i;
    }
    // Row 0 is the greyed one over its limit; selecting it must turn the name white and place the
    // highlight.
    view.selected = 0;
    frame();
    EXPECT_EQ(find(lobby.people[0].name)->colour, LOBBY_WHITE) << "selected all the same";
    EXPECT_EQ(lobbypage_list_drawn.highlight_placed, 1);
}

TEST_F(LobbyHome, RowNumbersAndStatusTexts) {
    struct Numbers {
        int matches, counted, disconnects;
        const char *shown, *rate;
    } numbers[] = {
        {12, 9, 3, "12", DASH}, {40, 10, 1, "40", "10%"}, {-1, 30, 7, DASH, "23%"}, {0, 0, 0, "0", DASH}};
    // The rate needs ten counted matches: 9 give a dash, 10 with 1 disconnect give 10%, and 7 of
    // 30 is 23.3, shown as 23%. Matches of -1 show a dash, while 0 shows as 0.
    for (const Numbers& c : numbers) {
        char m[24], r[24];
        lobbypage_row_numbers(c.matches, c.counted, c.disconnects, m, r, 24);
        EXPECT_STREQ(m, c.shown);
        EXPECT_STREQ(r, c.rate);
    }
    struct Status {
        const char* word;
        const char* text;
        uint32_t colour;
    } words[] = {{"free", "Available", LOBBY_GREEN},
                 {"seek", "Ranked (Searching)", 0xFFC46B},
                 {"dnd", "Away", LOBBY_ORANGE},
                 {"ranked", "Ranked (Playing)", LOBBY_WARM_WHITE},
                 {"playing", "Room (Playing)", LOBBY_WARM_WHITE},
                 {"room", "Room (Queued)", LOBBY_WARM_WHITE},
                 {"odd", "Available", LOBBY_WARM_WHITE}};
    // An unknown word falls back to "Available" but in warm white, not green.
    for (const Status& c : words) {
        uint32_t colour;
        EXPECT_STREQ(lobbypage_person_status(c.word, &colour), c.text);
        EXPECT_EQ(colour, c.colour) << c.word;
    }
    const uint32_t friend_colours[9] = {LOBBY_AMBER,      LOBBY_GREEN,      LOBBY_WARM_WHITE,
                                        LOBBY_WARM_WHITE, LOBBY_WARM_WHITE, 0xFFC46B,
                                        LOBBY_ORANGE,     LOBBY_MUTED,      LOBBY_DIM};
    for (int code = 0; code < 9; code++) {
        uint32_t colour;
        lobbypage_friend_status(code, &colour);
        EXPECT_EQ(colour, friend_colours[code]) << code;
    }
    // The people columns of the standard list.
    const LobbyPeopleColumns k = lobbypage_people_columns(58, 1324);
    EXPECT_DOUBLE_EQ(k.status_x, 605.5);
    EXPECT_DOUBLE_EQ(k.matches_x, 872.25);
    EXPECT_DOUBLE_EQ(k.rate_x, 1054.75);
    EXPECT_DOUBLE_EQ(lobbypage_people_columns(58, 1000).name_width, 220);
}

TEST_F(LobbyHome, NineCountedMatchesShowADashAndTheOwnRowIsYouOnlyOnTheHomePage) {
    // 4 of 9 would be 44%, but nine counted matches are one short of the ten needed. Matches and
    // latency are set to known values so that the rate's dash is the only one on the row.
    lobby.people[3].counted = 9;
    lobby.people[3].disconnects = 4;
    lobby.people[3].matches = 9;
    lobby.people[3].latency = 50;
    snprintf(lobby.people[3].status, sizeof lobby.people[3].status, "free");
    show_list(1, 105, 6);
    frame();
    const Seen* name = find(lobby.people[3].name);
    ASSERT_TRUE(name);
    int dashes = 0;
    for (const Seen& s : seen())
        dashes += s.y == name->y && s.text == DASH;
    EXPECT_EQ(dashes, 1) << "the DC rate; its matches are known";
    ASSERT_TRUE(find("You"));
    EXPECT_EQ(find("You")->colour, LOBBY_AMBER);
    EXPECT_EQ(find(lobby.own_name)->colour, LOBBY_WHITE);

    room_of({lobby.own_name, "Tester"});
    view.page_state = LOBBY_PAGE_ROOM;
    frame();
    frame(300); // the row that left has faded out
    EXPECT_FALSE(find("You"));
    // The own name may still stand elsewhere on the room page, as a seated player, so only a text
    // at the list's name column and size counts as a row.
    EXPECT_FALSE(find(lobby.own_name) && find(lobby.own_name)->size == 24 && find(lobby.own_name)->x == 153)
        << "the own name is left out of the room page's list";
    EXPECT_TRUE(find(lobby.people[3].name));
}

TEST_F(LobbyHome, TheWidestNamesEndInDotsInsideTheirColumns) {
    const std::string wide(15, 'W');
    snprintf(lobby.rooms[0].name, LOBBY_NAME_SIZE, "%s", wide.c_str());
    snprintf(lobby.people[1].name, LOBBY_NAME_SIZE, "%s", wide.c_str());
    snprintf(lobby.friends[1].name, LOBBY_NAME_SIZE, "%s", wide.c_str());
    struct Case {
        int page, tab, kind;
        double x, width;
    } cases[] = {
        {LOBBY_PAGE_HOME, 0, 106, 153, 270},
        {LOBBY_PAGE_HOME, 1, 105, 153, 270},
        {LOBBY_PAGE_HOME, 2, 139, 153, 270},
        {LOBBY_PAGE_ROOM, 0, 109, 58 + 119, 182},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        view.page_state = c.page;
        if (c.page == LOBBY_PAGE_ROOM) {
            // The wide name is third, so it stands in the queue behind the two seated players.
            room_of({lobby.own_name, "Tester", wide});
            show_list(0, 109, 0);
        } else {
            show_list(c.tab, c.kind, 4);
        }
        // Two long frames: the first starts whatever the change of page or tab since the last case
        // sets off, the second draws it finished.
        frame(300);
        frame(300);
        // find() can't look for a text that has been cut, so the name is found by its column and
        // first letters.
        const Seen* name = nullptr;
        for (const Seen& t : seen())
            if (t.x == c.x && t.text.rfind("WWW", 0) == 0) name = &t;
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text.substr(name->text.size() - 3), DOTS);
        EXPECT_LE(lobbypage_text_width(name->text.c_str(), 24, 0, 0), c.width);
    }
}

TEST_F(LobbyHome, TheSelectedRowStaysInViewOneRowFromTheEdges) {
    struct Case {
        int selected, first, visible, count, wanted;
    } cases[] = {{11, 0, 10, 30, 3}, {0, 5, 10, 30, 0},    {29, 0, 10, 30, 20}, {4, 0, 10, 30, 0},
                 {3, 8, 10, 30, 2},  {-1, 25, 10, 30, 20}, {5, 0, 10, 6, 0}};
    // The view moves no further than it must. For row 11 of 30 with 10 in view it starts at 3,
    // leaving row 12 below; row 29 stops at 20, the last full view. With no selection, 25 is only
    // brought back to 20, and 6 rows stay at 0.
    for (const Case& c : cases)
        EXPECT_EQ(lobbypage_first_row(c.selected, c.first, c.visible, c.count), c.wanted) << c.selected;
    show_list(0, 106, 30, 11);
    lobby.room_count = 30;
    frame();
    EXPECT_EQ(lobbypage_lists.rooms_first, 3);
}

TEST_F(LobbyHome, GameTypesAreShortInEnglishAndLongInJapaneseWithTheAccessWords) {
    for (int i = 0; i < 3; i++) {
        lobby.rooms[i].game_type = i;
        lobby.rooms[i].access = i == 1;
    }
    // 4 modulo 3 is 1, so this room shows as "3on3" and no room here is of type 0.
    lobby.rooms[0].game_type = 4; // taken modulo 3
    lobby.room_count = 3;
    show_list(0, 106, 3);
    view.japanese = 0;
    frame();
    for (const char* t : {"Single", "3on3", "Open", "Private"})
        EXPECT_TRUE(find(t)) << t;
    view.japanese = 1;
    view.translate = [](const char* english) -> const char* {
        // Static, as the returned pointers have to stay valid after the lambda returns.
        static std::map<std::string, std::string> names = {
            {"Ratio Match", "R-long"}, {"3 on 3", "3-long"}, {"Single Match", "S-long"}};
        auto it = names.find(english);
        return it == names.end() ? english : it->second.c_str();
    };
    frame();
    for (const char* t :
         {"S-long", "3-long", "\xE9\x9D\x9E\xE5\x85\xAC\xE9\x96\x8B", "\xE5\x85\xAC\xE9\x96\x8B"})
        EXPECT_TRUE(find(t)) << t;
    EXPECT_FALSE(find("3on3"));
}

TEST_F(LobbyHome, ASelectedFriendRequestShowsAcceptAndDeclineWithTheirCaps) {
    // Friend 0 asks (status 0), friend 7 has sent a request, friend 8 is offline: no badges.
    show_list(2, 139, 9, 0);
    frame();
    ASSERT_TRUE(find("Accept") && find("Decline"));
    EXPECT_DOUBLE_EQ(find("Decline")->x, 1363);
    EXPECT_EQ(caps_of(0), 1) << "Enter";
    EXPECT_EQ(caps_of(2), 1) << "Delete";
    EXPECT_LT(find("Accept")->x, find("Decline")->x);
    // "Decline" ends at the badges' right edge and is left out by its text; what remains there at
    // size 24 must be six latencies.
    int badges = 0;
    for (const Seen& s : seen())
        badges += s.x == 1363 && s.align == UI_ALIGN_RIGHT && s.text != "Decline" && s.size == 24;
    EXPECT_EQ(badges, 6) << "friends 1-6 show their latency, 0, 7 and 8 none";
    EXPECT_EQ(find(lobby.friends[8].name)->colour, LOBBY_DIM) << "offline";
    view.selected = 1;
    frame();
    EXPECT_FALSE(find("Accept"));
}

TEST_F(LobbyHome, EmptyRoomAndFriendListsSaySo) {
    show_list(0, 106, 0);
    frame();
    ASSERT_TRUE(find("No rooms yet."));
    EXPECT_DOUBLE_EQ(find("No rooms yet.")->y, 330);
    show_list(2, 139, 0);
    frame(300);
    frame(300);
    ASSERT_TRUE(find("No friends yet."));
    EXPECT_DOUBLE_EQ(find("No friends yet.")->x, 720);
    EXPECT_DOUBLE_EQ(find("No friends yet.")->y, 330);
    show_list(1, 105, 0);
    frame(300);
    frame(300);
    EXPECT_FALSE(find("No rooms yet.") || find("No friends yet."));
}

// ---- The room panel.

TEST_F(LobbyHome, TheActionRowSharesNineHundredUnitsAmongTheOfferedButtons) {
    room_of({lobby.own_name, "Tester", "Third"});
    view.page_state = LOBBY_PAGE_ROOM;
    struct Case {
        int ready, watch, spectate, not_member, skip;
        std::vector<std::string> labels;
    } cases[] = {
        {1, 0, 1, 0, 1, {"Ready", "Input Delay", "Spectate", "Skip Turn"}},
        {0, 1, 1, 1, 0, {"Watch", "Input Delay", "Join Queue"}},
        {0, 0, 0, 0, 0, {"Input Delay"}},
        {0, 0, 0, 0, 1, {"Input Delay", "Skip Turn"}},
    };
    for (const Case& c : cases) {
        view.ready_offered = c.ready;
        view.watch_offered = c.watch;
        view.spectate_offered = c.spectate;
        // The same third button says Spectate to a member and Join Queue to one who is not.
        view.not_a_member = c.not_member;
        view.skip_offered = c.skip;
        frame();
        const int n = (int)c.labels.size();
        // Gaps of 12 come off first: four buttons are (900 - 36) / 4 = 216 wide, three 292, two
        // 444, and a lone one takes all 900.
        const double w = (900 - (n - 1) * 12.0) / n;
        std::vector<std::string> shown;
        for (const Seen& s : seen())
            if (s.y == 219 && s.size == 23) shown.push_back(s.text);
        ASSERT_EQ(shown, c.labels);
        for (int i = 0; i < n; i++) {
            // Cap (34), 12 units, label: centred together on the button.
            const Seen* label = find(c.labels[i]);
            const double lw = lobbypage_text_width(label->text.c_str(), 23, 0, 0);
            // Works back from the label to the left of the cap, then asks for the middle of cap,
            // gap and label to fall on the button's middle.
            const double group_left = label->x - 12 - 34;
            EXPECT_NEAR(group_left + (34 + 12 + lw) / 2, 58 + i * (w + 12) + w / 2, 1e-6) << c.labels[i];
        }
    }
}

TEST_F(LobbyHome, ATwoPlayerRoomHasNoQueueHeaderAndSixEmptyPlacesFromTheBottom) {
    room_of({lobby.own_name, "Tester"});
    view.page_state = LOBBY_PAGE_ROOM;
    frame();
    EXPECT_FALSE(find("PLAYER QUEUE"));
    EXPECT_FALSE(find("SPECTATING"));
    std::vector<double> ys;
    // Texts are placed 31 below their row's top, so taking 31 off gives the tops. Eight places
    // less two seated leave six, from 978 upwards in steps of 70.
    for (const Seen& s : all("Empty Seat"))
        if (s.x == 58 + 184) ys.push_back(s.y - 31);
    EXPECT_EQ(ys, (std::vector<double>{978, 908, 838, 768, 698, 628}));
    ASSERT_TRUE(find("NEXT MATCH"));
    EXPECT_DOUBLE_EQ(find("NEXT MATCH")->y, 268 + 6.5);
}

TEST_F(LobbyHome, AQueuedPlayerLeavingGlidesTheRowsBehindUpAndFadesOnlyItself) {
    room_of({lobby.own_name, "Tester", "Carla", "Dmitri", "Elena"});
    view.page_state = LOBBY_PAGE_ROOM;
    frame();
    frame();
    ASSERT_TRUE(find("Carla") && find("Dmitri") && find("Elena"));
    EXPECT_DOUBLE_EQ(find("Carla")->y, 450 + 31);
    EXPECT_DOUBLE_EQ(find("Dmitri")->y, 520 + 31);
    // The same room without Carla: the page has to work out from the names alone who left and who
    // moved up.
    room_of({lobby.own_name, "Tester", "Dmitri", "Elena"});
    // The change starts on this frame, so nothing has moved yet. At 140 ms Carla is at 1 - 140 /
    // 220, about 0.36, and by 300 ms the fade and the glide are over.
    frame();
    const Seen* carla = find("Carla");
    ASSERT_TRUE(carla) << "the leaving row";
    EXPECT_DOUBLE_EQ(carla->y, 450 + 31);
    EXPECT_DOUBLE_EQ(find("Dmitri")->y, 520 + 31) << "the glide starts where it stood";
    EXPECT_DOUBLE_EQ(find("Dmitri")->opacity, 1) << "no row fades in";
    EXPECT_DOUBLE_EQ(find("Elena")->opacity, 1);
    // Renumbered at once: Dmitri's number is 1 at his row.
    int numbered = 0;
    for (const Seen& s : seen())
        numbered += s.text == "1" && s.y == find("Dmitri")->y && s.x == 58 + 41;
    EXPECT_EQ(numbered, 1);
    frame(140);
    EXPECT_GT(find("Dmitri")->y, 450 + 31);
    EXPECT_LT(find("Dmitri")->y, 520 + 31);
    ASSERT_TRUE(find("Carla"));
    EXPECT_NEAR(find("Carla")->opacity, 1 - 140.0 / 220, 0.01);
    EXPECT_LT(find("Carla")->x, 58 + 119) << "sliding left";
    frame(160);
    EXPECT_FALSE(find("Carla"));
    EXPECT_DOUBLE_EQ(find("Dmitri")->y, 450 + 31);
    EXPECT_DOUBLE_EQ(find("Elena")->y, 520 + 31);
}

TEST_F(LobbyHome, BothReadyingInOneFramePlaysTheBlueSweepAndANewSeatedPlayerNothing) {
    const LobbyBannerState& b = lobbypage_banner_state;
    room_of({"Anna", "Boris", lobby.own_name});
    view.page_state = LOBBY_PAGE_ROOM;
    frame();
    frame();
    // Both names arrive in one step between two frames, which is the change that starts the sweep.
    // It runs for 380 ms: 0 on the frame that sees it, 0.5 after 190.
    lobby.room.ready_count = 2;
    snprintf(lobby.room.ready[0], LOBBY_NAME_SIZE, "Anna");
    snprintf(lobby.room.ready[1], LOBBY_NAME_SIZE, "Boris");
    frame();
    EXPECT_DOUBLE_EQ(b.sweep, 0);
    frame(190);
    EXPECT_NEAR(b.sweep, 0.5, 1e-9);
    ASSERT_TRUE(find("BOTH READY \xC2\xB7 STARTING"));
    frame(190);
    EXPECT_DOUBLE_EQ(b.sweep, 1);
    EXPECT_GT(count_kind(UI_SHAPE_ROUNDED_OUTLINE, ui_rgba(0x5EA8FF, 255)), 0) << "the blue look at rest";

    // Anna ready alone, then Boris's seat taken by a ready Cyril: no sweep.
    lobby_pages_reset_for_tests();
    room_of({"Anna", "Boris", lobby.own_name});
    lobby.room.ready_count = 1;
    snprintf(lobby.room.ready[0], LOBBY_NAME_SIZE, "Anna");
    frame();
    frame();
    // room_of clears the ready names, so they are written again before the frame. Both seats are
    // ready afterwards, but one of the players is new, so sweep stays at 1, its value at rest.
    room_of({"Anna", "Cyril", lobby.own_name});
    lobby.room.ready_count = 2;
    snprintf(lobby.room.ready[0], LOBBY_NAME_SIZE, "Anna");
    snprintf(lobby.room.ready[1], LOBBY_NAME_SIZE, "Cyril");
    frame();
    EXPECT_DOUBLE_EQ(b.sweep, 1);
    EXPECT_EQ(b.both, 1);
}

TEST_F(LobbyHome, SpectatorsAreUnnumberedItemsAndTheHostCarriesItsChip) {
    room_of({"Anna", "Boris", "Cyril"}, {"Dora", "Emil"});
    // Cyril is queued, not seated, so his row can carry the host's chip.
    snprintf(lobby.room.name, sizeof lobby.room.name, "Cyril");
    lobby.room.no_ready = 1;
    view.page_state = LOBBY_PAGE_ROOM;
    // For 109 items, indexes from 0 are members and those from 8 are watchers, so 9 is Emil, at
    // list position 4.
    items = {{109, 0}, {109, 1}, {109, 2}, {109, 8}, {109, 9}};
    view.items = items.data();
    view.item_count = 5;
    view.selected = 4;
    frame();
    ASSERT_TRUE(find("SPECTATING") && find("Emil") && find("Dora"));
    EXPECT_EQ(find("Emil")->colour, LOBBY_WHITE) << "item (109, 9) is the second spectator";
    EXPECT_EQ(find("Dora")->colour, LOBBY_WARM_WHITE);
    int numbers = 0;
    for (const Seen& s : seen())
        numbers += s.x == 58 + 41 && s.align == UI_ALIGN_RIGHT;
    EXPECT_EQ(numbers, 1) << "only the queued Cyril is numbered";
    ASSERT_TRUE(find("HOST"));
    EXPECT_EQ(find("HOST")->colour, 0xFFC46Bu);
    EXPECT_GT(find("HOST")->x, 58 + 119);
    ASSERT_TRUE(find("Host making changes"));
    EXPECT_EQ(find("Host making changes")->colour, 0x9AA0A8u);
    EXPECT_FALSE(find("BOTH READY \xC2\xB7 STARTING"));
}

// ---- Room settings.

TEST_F(LobbyHome, SettingValuesByRowWithTheTypedPasswordForTheHost) {
    begin();
    LobbyRoomSettings r = {2, 0, 6, 1, 1, 100, 1};
    items = {{108, 7}};
    view.items = items.data();
    view.item_count = 1;
    view.selected = 0;
    // The password row, 7, has several answers: "On" or "None" by the lock, an empty text while
    // typing has started with nothing entered, and one mark a character once something is typed. A
    // set of 0 is "Endless" and 3 is "FT3".
    struct Case {
        int row, locked, editable, typing;
        const char* typed;
        std::string value;
    } cases[] = {
        {0, 0, 0, 0, "", "Single"},
        {1, 0, 0, 0, "", "Endless"},
        {2, 0, 0, 0, "", "6 people"},
        {3, 0, 0, 0, "", "Quick"},
        {4, 0, 0, 0, "", "Both Free"},
        {5, 0, 0, 0, "", "Both rotate"},
        {6, 0, 0, 0, "", "<100ms"},
        {7, 1, 1, 0, "", "On"},
        {7, 0, 1, 0, "", "None"},
        {7, 0, 1, 1, "", ""},
        {7, 1, 1, 0, "42", "\xE2\x97\x8F\xE2\x97\x8F"},
        {7, 1, 0, 0, "", "On"},
    };
    for (const Case& c : cases) {
        view.room_password = c.typed;
        view.typing = c.typing;
        begin();
        char value[256];
        lobbypage_setting_value(&r, c.row, c.locked, c.editable, value, sizeof value);
        EXPECT_EQ(value, c.value) << c.row << " " << c.locked << c.editable << c.typing;
    }
    LobbyRoomSettings other = {0, 3, 2, 0, 0, 0, 0};
    const std::pair<int, std::string> others[] = {{0, "Ratio"},           {1, "FT3"},          {3, "Arcade"},
                                                  {4, "Winner's Locked"}, {5, "Winner stays"}, {6, "None"}};
    for (const auto& c : others) {
        char value[256];
        lobbypage_setting_value(&other, c.first, 0, 0, value, sizeof value);
        EXPECT_EQ(value, c.second);
    }
}

TEST_F(LobbyHome, AGuestSeesHostOnlyAndNoChevronsTheHostChevronsEvenBeforeEdit) {
    room_of({"Anna", lobby.own_name});
    view.page_state = LOBBY_PAGE_ROOM;
    for (int host : {0, 1}) {
        snprintf(lobby.room.name, sizeof lobby.room.name, "%s", host ? lobby.own_name : "Anna");
        frame();
        EXPECT_EQ(find("Host only") != nullptr, !host);
        EXPECT_EQ(find("Edit") != nullptr, host == 1);
        begin();
        // The lines drawn so far are taken off, so only this call's chevrons count: 7 rows with 2
        // each of 2 strokes make 28 for the host.
        const int before = count_kind(UI_SHAPE_LINE);
        lobbypage_settings_rows(&lobbypage_frame.canvas, 982, 268, 400, 58, &lobby.room.settings, 0, host);
        EXPECT_EQ(count_kind(UI_SHAPE_LINE) - before, host ? 7 * 2 * 2 : 0) << "two strokes a chevron";
    }
}

TEST_F(LobbyHome, ALongValueEndsInDotsWithinItsColumnAndNoCodeMeansNoCodeLine) {
    room_of({lobby.own_name, "Tester"});
    // Team change 0 is the value shown as "Winner's Locked", the one text the translation makes
    // too long for its 150 units.
    lobby.room.settings.team_change = 0;
    view.page_state = LOBBY_PAGE_ROOM;
    view.translate = [](const char* english) -> const char* {
        return strcmp(english, "Winner's Locked") == 0 ? "The winner's whole team stays locked in" : english;
    };
    frame();
    const Seen* value = nullptr;
    // The cut text can't be searched by its words, so it's found by place: the value column at x
    // 1272 and the fifth row, y 525.
    for (const Seen& s : seen())
        if (s.x == 982 + 290 && s.y == 268 + 58 * 4 + 25) value = &s;
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text.substr(value->text.size() - 3), DOTS);
    EXPECT_LE(lobbypage_text_width(value->text.c_str(), 21, 0, 0), 150);
    EXPECT_FALSE(find("Room code"));
    snprintf(lobby.room.code, sizeof lobby.room.code, "K7QZP");
    frame();
    ASSERT_TRUE(find("Room code") && find("K7QZP"));
    EXPECT_DOUBLE_EQ(find("K7QZP")->y, 752 + 27);
    EXPECT_EQ(find("K7QZP")->colour, 0xFFC46Bu);
}

TEST_F(LobbyHome, LabelsShrinkToTheirColumnAndJapanesePagesNameTheCharacterSelectRow) {
    view.japanese = 1;
    view.translate = [](const char* english) -> const char* {
        if (strcmp(english, "Latency Limit") == 0) return "Latency limit label";
        if (strcmp(english, "Turns") == 0) return "An extraordinarily long label for the turns";
        return english;
    };
    begin();
    LobbyRoomSettings room = {0, 2, 8, 1, 1, 0, 1};
    lobbypage_settings_rows(&lobbypage_frame.canvas, 982, 268, 400, 58, &room, 0, 0);
    ASSERT_TRUE(find("\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9\xE3\x82\xBB\xE3\x83\xAC\xE3\x82\xAF\xE3\x83\x88"));
    const double full = lobbypage_text_width("Latency limit label", 21, 0, 0);
    // These make sure the test faces give a size strictly between 15 and 21, so that shrinking is
    // tested and not the lower bound. A label of 189 at size 21, say, would go down to 21 * 162 /
    // 189 = 18.
    ASSERT_GT(full, 162);
    ASSERT_LT(21 * 162 / full, 21);
    ASSERT_GT(21 * 162 / full, 15);
    const Seen* latency = nullptr;
    for (const Seen& t : seen())
        if (t.x == 982 + 23 && t.y == 268 + 58 * 6 + 25) latency = &t;
    ASSERT_TRUE(latency);
    EXPECT_NEAR(latency->size, 21 * 162 / full, 1e-9) << "shrunk";
    EXPECT_LE(lobbypage_text_width(latency->text.c_str(), latency->size, 0, 0), 162);
    const Seen* turns = nullptr;
    for (const Seen& t : seen())
        if (t.x == 982 + 23 && t.y == 268 + 58 * 5 + 25) turns = &t;
    ASSERT_TRUE(turns);
    // Where even size 15 is too wide, the text stops shrinking and is cut to end in dots instead.
    EXPECT_DOUBLE_EQ(turns->size, 15) << "never below 15";
    EXPECT_EQ(turns->text.substr(turns->text.size() - 3), DOTS);
    EXPECT_LE(lobbypage_text_width(turns->text.c_str(), 15, 0, 0), 162);
    EXPECT_EQ(turns->colour, LOBBY_MUTED) << "a guest's labels";
}

TEST_F(LobbyHome, TheCreateRoomCardShowsItsEightRowsWithTheTypedPassword) {
    LobbyRoomSettings room = {1, 2, 8, 0, 0, 0, 0};
    // The view holds a pointer to the local settings; the eighth row, the password, comes from
    // view.room_password and isn't part of them.
    view.new_room_settings = &room;
    view.room_password = "1234";
    view.card = LOBBY_CARD_CREATE_ROOM;
    items = {{108, 0}, {108, 1}, {108, 2}, {108, 3}, {108, 4}, {108, 5}, {108, 6}, {108, 7}};
    view.items = items.data();
    view.item_count = 8;
    frame();
    // The second frame, 400 ms on, draws the card opened.
    frame(400);
    for (const char* label : {"Game Type", "Set", "Room Size", "Character Select", "Team Change", "Turns",
                              "Latency Limit", "Password"})
        EXPECT_TRUE(find(label)) << label;
    EXPECT_TRUE(find("3on3") && find("FT2") && find("8 people"));
    EXPECT_TRUE(find("\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F")) << "the typed password, masked";
}

} // namespace
