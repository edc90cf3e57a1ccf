// The online test mode's concept pictures without a window: the made-up lobby's numbers, and
// the 35 page states drawn at the asked size and handed over by number.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "online/lobby_state.h"
#include "online/lobby_test.h"
#include "online/test_mode/testmode.h"
#include "base/log.h"
#include "ui/ui_draw_list.h"

namespace {

// The tests check the made-up lobby's numbers, then the concept switches, then the drawing of the
// pictures, all without a window. made_up fills one static state again on each call, so the tests
// that use it start from the same data. The drawing test passes in two functions of its own:
// record keeps a copy of each picture's vertices in captured, and recording_translate collects the
// texts it is asked for.
LobbyState& made_up(void) {
    static LobbyState s;
    testmode_concept_lobby(&s);
    return s;
}

TEST(TestModeConcept, TheMadeUpPeopleHaveTheirLatenciesStatusesAndRooms) {
    const LobbyState& s = made_up();
    ASSERT_EQ(s.people_count, 1 + TESTMODE_CONCEPT_PEOPLE) << "the own row and 152 people";
    EXPECT_STREQ(s.people[0].name, s.own_name);
    EXPECT_EQ(s.connection, uint32_t(LOBBY_IN));
    static const char* const STATUSES[10] = {"free", "free", "room", "free", "room",
                                             "room", "dnd",  "free", "room", "room"};
    // The own name is put in first, so a made-up person who shares it is reported as a duplicate.
    std::set<std::string> names = {s.own_name};
    // Room numbers start at 1, so the array has one place more and place 0 stays unused.
    int in_rooms[TESTMODE_CONCEPT_ROOMS + 1] = {};
    for (int i = 0; i < TESTMODE_CONCEPT_PEOPLE; i++) {
        SCOPED_TRACE(i);
        const LobbyPerson& p = s.people[1 + i];
        // Latencies run from 12 to 191. Since 53 and 180 have no common factor, a value could
        // repeat only after 180 people.
        EXPECT_EQ(p.latency, 12 + (53 * i) % 180);
        EXPECT_STREQ(p.status, STATUSES[i % 10]);
        EXPECT_TRUE(names.insert(p.name).second) << p.name << " twice";
        EXPECT_LT(strlen(p.name), size_t(LOBBY_NAME_SIZE));
        EXPECT_GE(p.rank, 1);
        EXPECT_LE(p.rank, 48);
        if (strcmp(p.status, "room") == 0) {
            // These are ASSERTs because the number is used as an index into in_rooms right after.
            ASSERT_GE(p.room, 1);
            ASSERT_LE(p.room, TESTMODE_CONCEPT_ROOMS);
            in_rooms[p.room]++;
        } else {
            EXPECT_EQ(p.room, 0);
        }
    }
    // A few by hand: 12 + 0, 12 + 53, 12 + 212 mod 180, 12 + 8003 mod 180.
    EXPECT_EQ(s.people[1].latency, 12);
    EXPECT_EQ(s.people[2].latency, 65);
    EXPECT_EQ(s.people[5].latency, 44);
    // The last person has i = 151: 53 * 151 = 8003, the remainder by 180 is 83, and 12 + 83 = 95.
    EXPECT_EQ(s.people[152].latency, 95);
    for (int r = 1; r <= TESTMODE_CONCEPT_ROOMS; r++)
        EXPECT_GT(in_rooms[r], 0) << "room " << r << " has people";
}

TEST(TestModeConcept, TheMadeUpRoomsAndFriendsAreAsGiven) {
    const LobbyState& s = made_up();
    ASSERT_EQ(s.room_count, TESTMODE_CONCEPT_ROOMS);
    // Each setting repeats with its own period. For i = 5 the formulas give game type 2, first to
    // 10, size 7 and latency limit 0.
    static const int32_t FIRST_TOS[6] = {1, 2, 3, 5, 7, 10}, LIMITS[3] = {100, 50, 0};
    std::set<std::string> codes;
    for (int i = 0; i < TESTMODE_CONCEPT_ROOMS; i++) {
        SCOPED_TRACE(i);
        const LobbyRoomRow& r = s.rooms[i];
        EXPECT_EQ(r.id, i + 1);
        EXPECT_EQ(r.game_type, i % 3);
        EXPECT_EQ(r.first_to, FIRST_TOS[i % 6]);
        EXPECT_EQ(r.room_size, 2 + i % 7);
        EXPECT_EQ(r.latency_allowed, LIMITS[i % 3]);
        EXPECT_GE(r.members_in, 1);
        EXPECT_LE(r.members_in, r.room_size);
        EXPECT_EQ(strlen(r.code), 4u);
        EXPECT_TRUE(codes.insert(r.code).second) << r.code << " twice";
        // Hosted by the first person in it.
        const LobbyPerson* host = nullptr;
        // Starts at 1 to leave out the own row and stops at the first person found, so the order
        // of the people decides who must be the host.
        for (int k = 1; k < s.people_count && !host; k++)
            if (s.people[k].room == r.id) host = &s.people[k];
        ASSERT_TRUE(host);
        EXPECT_STREQ(r.name, host->name);
    }
    // Every friend status shows, and the listed friends' rows agree with their people rows.
    std::set<int32_t> statuses;
    for (int i = 0; i < s.friend_count; i++) {
        const LobbyFriend& f = s.friends[i];
        statuses.insert(f.status);
        // Only friends who also have a people row are compared; one without a row passes.
        for (int k = 1; k < s.people_count; k++)
            if (strcmp(s.people[k].name, f.name) == 0) {
                EXPECT_EQ(s.people[k].latency, f.latency) << f.name;
            }
    }
    // Counts different values, so nine friends or more are needed, with each of nine statuses
    // among them.
    EXPECT_EQ(statuses.size(), 9u);
    EXPECT_EQ(s.ranking.known, 1);
    EXPECT_EQ(s.rank.known, 1);
}

// The switches come from the environment only, with the size's bounds and defaults.
TEST(TestModeConcept, TheConceptSwitchesAreReadFromTheEnvironment) {
    // A null text removes the variable, which is how the unset cases are made. An empty text, as
    // in the last case's height, must lead to the default as well.
    struct Case {
        const char *folder, *width, *height;
        const char* folder_taken;
        int32_t width_taken, height_taken, on;
    } cases[] = {
        {nullptr, nullptr, nullptr, "", 1920, 1080, 0},
        {"C:\\pictures", nullptr, nullptr, "C:\\pictures", 1920, 1080, 1},
        {"C:\\pictures", "800", "600", "C:\\pictures", 800, 600, 1},
        {"C:\\pictures", "63", "4097", "C:\\pictures", 1920, 1080, 1}, // out of bounds: the default
        {"C:\\pictures", "64", "4096", "C:\\pictures", 64, 4096, 1},
        {"C:\\pictures", "12x", "", "C:\\pictures", 1920, 1080, 1},
    };
    // Values out of bounds write a log line, so a log is opened unless the process already has
    // one.
    if (!log_file_path()[0]) log_open("online_concept_tests.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder ? c.folder : "none");
        SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT", c.folder);
        SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT_WIDTH", c.width);
        SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT_HEIGHT", c.height);
        // testmode_switches_read would keep the first case's values, so each case needs the forced
        // reread.
        testmode_reread();
        EXPECT_STREQ(testmode_switches.concept_folder, c.folder_taken);
        EXPECT_EQ(testmode_switches.concept_width, c.width_taken);
        EXPECT_EQ(testmode_switches.concept_height, c.height_taken);
        // Only the folder decides this. The first case expects 0, so it needs the other test
        // variables to be unset.
        EXPECT_EQ(testmode_on(), c.on);
    }
    // A folder too long for its field is not taken.
    const std::string long_folder = "C:\\" + std::string(300, 'f');
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT", long_folder.c_str());
    testmode_reread();
    // The text is refused whole, not cut to fit: a shortened path would name another folder.
    EXPECT_STREQ(testmode_switches.concept_folder, "");
    for (const char* name :
         {"VEXA_ONLINE_TEST_CONCEPT", "VEXA_ONLINE_TEST_CONCEPT_WIDTH", "VEXA_ONLINE_TEST_CONCEPT_HEIGHT"})
        SetEnvironmentVariableA(name, nullptr);
    // Read again after the variables are removed, so that later tests in this process do not see
    // this test's folder.
    testmode_reread();
}

// Holds a copy of the vertices as bytes, so pictures can still be compared after the run has
// ended.
struct Captured {
    std::string path;
    int32_t width, height, vertices;
    std::string content;
};
std::vector<Captured> captured;
int refuse_at; // the capture answers 0 for this picture number

int record(UiDrawList* list, const char* path) {
    Captured c = {path, list->canvas_width, list->canvas_height, list->vertex_count, {}};
    if (list->vertex_count > 0)
        c.content.assign(reinterpret_cast<const char*>(list->vertices),
                         size_t(list->vertex_count) * sizeof(UiVertex));
    captured.push_back(c);
    // The size after the push is the picture's number counted from 1, so with refuse_at 7 the
    // seventh call answers 0 though its picture is kept.
    return int(captured.size()) != refuse_at;
}

std::set<std::string>& asked() {
    // Never cleared, so texts add up over all calls in the process.
    static std::set<std::string> a;
    return a;
}
const char* recording_translate(const char* english) {
    asked().insert(english);
    // Hands back the same text, so the pages are drawn in English.
    return english;
}

TEST(TestModeConcept, The35PicturesAreDrawnAtTheAskedSizeAndHandedOverByNumber) {
    if (!log_file_path()[0]) log_open("online_concept_tests.log");
    captured.clear();
    // One refusal in the middle shows both that it lowers the result, 35 - 1 = 34, and that the
    // pictures after it are still handed over.
    refuse_at = 7;
    EXPECT_EQ(testmode_concept_pictures("C:\\concept", 800, 600, recording_translate, record), 34)
        << "the one refused is not counted";
    // An ASSERT, as the loop below indexes captured up to this count.
    ASSERT_EQ(captured.size(), size_t(TESTMODE_CONCEPT_PICTURES));
    std::set<std::string> different;
    for (int n = 1; n <= TESTMODE_CONCEPT_PICTURES; n++) {
        SCOPED_TRACE(n);
        const Captured& c = captured[size_t(n - 1)];
        EXPECT_EQ(c.path, "C:\\concept\\lobby_concept_" + std::to_string(n) + ".raw");
        EXPECT_EQ(c.width, 800);
        EXPECT_EQ(c.height, 600);
        EXPECT_GT(c.vertices, 60) << "a page drawn";
        different.insert(c.content);
    }
    // Without the fonts' letters here, pictures that differ only in a text look alike (the
    // program's own run, with letters, finds all 35 different).
    EXPECT_GE(different.size(), size_t(TESTMODE_CONCEPT_PICTURES - 3))
        << "nearly every picture another state";
    EXPECT_TRUE(asked().count("Starting the set")) << "the pages' texts go through the translation";
    // Either spelling of the capital letter is accepted.
    EXPECT_TRUE(asked().count("Create account") || asked().count("Create Account"));
    // Nothing to draw into or nobody to hand the pictures to: nothing drawn.
    captured.clear();
    // Each call breaks one condition: no folder, no function to take the pictures, a width of 0.
    // Each must return 0, and captured shows that record was not called.
    EXPECT_EQ(testmode_concept_pictures("", 800, 600, nullptr, record), 0);
    EXPECT_EQ(testmode_concept_pictures("C:\\concept", 800, 600, nullptr, nullptr), 0);
    EXPECT_EQ(testmode_concept_pictures("C:\\concept", 0, 600, nullptr, record), 0);
    EXPECT_TRUE(captured.empty());
}

} // namespace
