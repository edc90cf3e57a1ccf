// The lobby logic end to end, between players: a friend request answered from card 16, an
// invitation accepted from card 1 into the room, and another player's replays listed on card 29
// and saved. Two set test hosts run the lobby driver from scripts against the stand-in lobby.
#include "online/tests/lobby_hosts.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "replays/tests/replay_test_support.h"
#include "replays/tests/scripted_match.h"
#include "runtime/match.h"
#include "base/tests/test_files.h"
#include "tools/pak_writer.h"

namespace {

using lobby_hosts::register_steps;

// The lobby hosts' fixture under a name of its own (the room's and ranked play's runs are
// LobbyHosts).
class LobbyPlayers : public lobby_hosts::LobbyHosts {};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
bool begins(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// How often the host's log holds the dump line of the page state and card.
int at_page(const set_hosts::Host& h, int state, int card) {
    return h.count("host: lobby: page " + std::to_string(state) + " card " + std::to_string(card) + "\n");
}

TEST_F(LobbyPlayers, AFriendRequestOpensCard16WithItsSoundAndAcceptingAnswersIt) {
    lobby_hosts::put_sounds(b, {"FriendRequest"});
    const std::string answered = place.folder / "answered.txt";
    // A asks from Orrin's player card (21): the friend action, then its card message.
    const std::string script_a = register_steps("maren1", "Maren") +
                                 "until 4\nrow 105 Orrin\npress 0x10\nuntil 4 21\nselect 140\npress 0x10\n"
                                 "until 4 23\nawait " +
                                 answered + "\n";
    const std::string script_b = "effects 1\n" + register_steps("orrin1", "Orrin") +
                                 "until 4\nuntil 4 16\nselect 114\npress 0x10\nuntil 4 0\ntouch " + answered +
                                 "\nframes 30\n";
    ASSERT_TRUE(both(script_a, script_b));
    EXPECT_EQ(lobby.count_messages("friend_ask\tOrrin"), 1);
    EXPECT_TRUE(has(dump_after(a, "step 13: press 0x10"), "sounds 147\nsent friend_ask\\tOrrin\n"))
        << "the card message's sound";
    EXPECT_GE(a.count("card message \"Friend request sent to Orrin.\""), 1);
    EXPECT_GE(at_page(b, 4, 16), 1) << "the request's card";
    EXPECT_EQ(b.count("online: the sound FriendRequest"), 1);
    EXPECT_EQ(lobby.count_messages("friend_answer\tMaren\t1"), 1);
    EXPECT_EQ(lobby.count_prefix("friend_answer\t"), 1);
    EXPECT_EQ(b.count("host: lobby: sent friend_answer\\tMaren\\t1\n"), 1);
    EXPECT_TRUE(begins(dump_after(b, "step 12: press 0x10"), "page 4 card 0\n"))
        << "accepting closes the card";
}

// The players list changing under the selection: it stays on the same player's row.
TEST_F(LobbyPlayers, TheSelectionStaysOnThePlayersRowAsTheListChangesUnderIt) {
    const std::string selected = place.folder / "selected.txt", listed = place.folder / "listed.txt",
                      done = place.folder / "done.txt";
    ASSERT_TRUE(start(a, register_steps("maren1", "Maren") + "until 4\nrow 105 Orrin\ntouch " + selected +
                             "\nawait " + listed + "\nframes 10\ntouch " + done + "\n"));
    // Orrin comes to the lobby after Maren: the lobby's first list holds Maren first, then Orrin.
    int conn = 0;
    ASSERT_TRUE(online_test::wait_until(
        [&] {
            for (const online_test::Event& e : lobby.events())
                if (e.kind == "message" && e.text.rfind("register\tmaren1\t", 0) == 0) conn = e.conn;
            return conn != 0;
        },
        60000));
    ASSERT_TRUE(start(b, register_steps("orrin1", "Orrin") + "until 4\nawait " + done + "\n"));
    ASSERT_TRUE(online_test::wait_until([&] { return test_files::exists(selected); }, 60000));
    // Two players of lower latency come before Orrin (the own row stays first): Orrin's row moves
    // from the second to the fourth.
    ASSERT_TRUE(lobby.control("/send?conn=" + std::to_string(conn),
                              "people\tCara:free:5:0:0:0:0:0:0:1\tMaren:free:21:0:0:0:0:0:0:1\t"
                              "Dane:free:15:0:0:0:0:0:0:1\tOrrin:free:23:0:0:0:0:0:0:1"));
    ASSERT_TRUE(test_files::write(listed, "1\n"));
    ASSERT_TRUE(a.wait(60000) && b.wait(60000));
    EXPECT_EQ(exit_code(a), 0);
    EXPECT_EQ(exit_code(b), 0);
    EXPECT_TRUE(has(dump_after(a, "step 9: row 105 Orrin"), "items 105:0 105:1\nselection 1\n"));
    EXPECT_TRUE(has(dump_after(a, "step 12: frames 10"), "items 105:1 105:0 105:2 105:3\nselection 3\n"));
}

// The card closed unanswered, the request waits on the friends tab: its row answers it.
TEST_F(LobbyPlayers, TheAskingRowOnTheFriendsTabAnswersARequest) {
    const struct {
        const char* keys;
        const char* answer;
    } cases[] = {{"press 0x10", "1"}, {"press 0x40", "0"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string asker = "Maren" + std::to_string(++n), asked = "Orrin" + std::to_string(n);
        const std::string answered = place.folder / ("answered" + std::to_string(n) + ".txt");
        const std::string script_a = register_steps("m" + asker, asker) + "until 4\nrow 105 " + asked +
                                     "\npress 0x10\nuntil 4 21\nselect 140\npress 0x10\nawait " + answered +
                                     "\n";
        const std::string script_b = register_steps("o" + asked, asked) +
                                     "until 4\nuntil 4 16\npress 0x20\npress 0x400\nrow 139 " + asker + "\n" +
                                     c.keys + "\nframes 30\ntouch " + answered + "\n";
        set_hosts::Host x, y; // fresh folders: no account kept from the case before
        x.name = asker, y.name = asked;
        EXPECT_TRUE(both(x, script_a, y, script_b));
        EXPECT_EQ(lobby.count_prefix("friend_answer\t"), n);
        EXPECT_EQ(lobby.count_messages("friend_answer\t" + asker + "\t" + c.answer), 1);
        EXPECT_TRUE(begins(dump_after(y, "step 9: until 4 16"), "page 4 card 16\n"));
        EXPECT_TRUE(begins(dump_after(y, "step 10: press 0x20"), "page 4 card 0\n"))
            << "back closes the card unanswered";
        if (HasFailure()) return print_logs(x, y);
    }
}

// Making a room once in the lobby: F on the rooms tab opens card 24, whose Space creates it.
const char MAKE_ROOM[] = "until 4\npress 0x2000\npress 0x200\nuntil 4 24\npress 0x100\nuntil 5\n";
// In the room, inviting Orrin from the players tab through his player card.
const char INVITE_ORRIN[] = "press 0x400\nrow 105 Orrin\npress 0x10\nuntil 5 21\nselect 144\npress 0x10\n";

TEST_F(LobbyPlayers, AnInvitationAcceptedOnCard1AnswersItAndLandsThePlayerInTheRoom) {
    const std::string in_room = place.folder / "in_room.txt";
    const std::string script_a =
        register_steps("maren1", "Maren") + MAKE_ROOM + INVITE_ORRIN + "await " + in_room + "\nframes 30\n";
    const std::string script_b = register_steps("orrin1", "Orrin") +
                                 "until 4\nuntil 4 1\nselect 114\npress 0x10\nuntil 5\ntouch " + in_room +
                                 "\nframes 30\n";
    ASSERT_TRUE(both(script_a, script_b));
    EXPECT_EQ(lobby.count_messages("invite\tOrrin"), 1);
    EXPECT_TRUE(has(dump_after(a, "step 19: press 0x10"), "sounds 147\nsent invite\\tOrrin\n"))
        << "the card message's sound";
    EXPECT_GE(a.count("card message \"Invitation sent to Orrin.\""), 1);
    EXPECT_GE(at_page(b, 4, 1), 1) << "the invitation's card";
    EXPECT_EQ(lobby.count_messages("answer\t1\t1"), 1) << "the lobby's first room, accepted";
    EXPECT_EQ(lobby.count_prefix("answer\t"), 1);
    EXPECT_EQ(lobby.count_prefix("join"), 0) << "the answer alone takes the player in";
    EXPECT_GE(at_page(b, 5, 0), 1) << "the player in the room";
}

// Accepting while searching goes through "Stop searching?" (card 20): yes stops the search, then
// the held answer is sent.
TEST_F(LobbyPlayers, AnInvitationAcceptedWhileSearchingStopsTheSearchFirst) {
    const std::string searching = place.folder / "searching.txt", in_room = place.folder / "in_room.txt";
    const std::string script_a = register_steps("maren1", "Maren") + MAKE_ROOM + "await " + searching + "\n" +
                                 INVITE_ORRIN + "await " + in_room + "\n";
    // F on the players tab opens card 19, whose first item searches.
    const std::string script_b =
        register_steps("orrin1", "Orrin") +
        "until 4\npress 0x200\nuntil 4 19\nselect 141\npress 0x10\nframes 30\ntouch " + searching +
        "\nuntil 4 1\nselect 114\npress 0x10\nselect 118\npress 0x10\nuntil 5\n"
        "touch " +
        in_room + "\n";
    ASSERT_TRUE(both(script_a, script_b));
    EXPECT_TRUE(
        begins(dump_after(b, "step 17: press 0x10"), "page 4 card 20\nitems 118:0 119:0\nselection 1\n"))
        << "the stop-searching card at its no";
    const std::string yes = dump_after(b, "step 19: press 0x10");
    EXPECT_TRUE(begins(yes, "page 4 card 0\n"));
    EXPECT_TRUE(has(yes, "sent seek\\t0\nsent answer\\t1\\t1\n")) << yes;
    std::vector<std::string> from_b;
    for (const std::string& m : lobby.messages())
        if (m == "seek\t1" || m == "seek\t0" || m.rfind("answer\t", 0) == 0) from_b.push_back(m);
    EXPECT_EQ(from_b, (std::vector<std::string>{"seek\t1", "seek\t0", "answer\t1\t1"}));
    EXPECT_GE(at_page(b, 5, 0), 1) << "the player in the room";
}

// A whole replay file of a short match, as the replays' tests make one.
std::string a_replay(uint32_t frames) {
    MatchSetupRecord setup;
    scripted_setup(&setup, 3);
    replay_test::Container c;
    c.head = replay_test::head_text(replay_test::local_head(frames));
    c.body = replay_test::body_text(setup, std::to_string(frames) + " 0 0\n");
    return replay_test::container_bytes(c);
}

TEST_F(LobbyPlayers, AnotherPlayersReplaysShowOnCard29AndFSavesOneOnce) {
    // Six replays kept for Orrin; the third's summary is no valid head.
    std::vector<std::string> ids, files;
    for (int i = 0; i < 6; i++) {
        char id[17];
        snprintf(id, sizeof id, "%016x", 0x5eed000 + i);
        ids.push_back(id);
        files.push_back(a_replay(10 + i));
        const std::string summary = i == 2 ? "format=7|stage=99" : replay_test::online_summary(i % 4);
        ASSERT_TRUE(lobby.control("/replay_store?id=" + ids.back() + "&owner=Orrin", files.back()));
        ASSERT_TRUE(lobby.control("/replay_summary?id=" + ids.back(), summary));
    }
    const std::string done = place.folder / "done.txt";
    const std::string script_a =
        register_steps("maren1", "Maren") +
        "until 4\nrow 105 Orrin\npress 0x10\nuntil 4 21\nselect 158\npress 0x10\n"
        "until 4 29\nrows 5\npress 0x280\nnote Saved.\npress 0x280\nnote Already saved.\npress 0x20\n"
        "touch " +
        done + "\n";
    const std::string script_b = register_steps("orrin1", "Orrin") + "until 4\nawait " + done + "\n";
    ASSERT_TRUE(both(script_a, script_b));
    EXPECT_EQ(lobby.count_messages("replays\tOrrin"), 1);
    EXPECT_EQ(a.count("host: lobby: replays card: 5 rows of 6 entries, complete, row 0 selected, from row 0"),
              1);
    int fetches = 0;
    for (const online_test::Event& e : lobby.events())
        fetches += e.kind == "http" && e.text.rfind("GET /replay/", 0) == 0;
    EXPECT_EQ(fetches, 1) << "one fetch: the second F finds the replay saved";
    EXPECT_EQ(a.count("online: a player's replay taken among the saved: saved"), 1);
    EXPECT_EQ(a.count("host: lobby: replays card note \"Saved.\""), 1);
    EXPECT_TRUE(has(dump_after(a, "step 18: press 0x280"), "sounds 147\n")) << "the second F refused at once";
    EXPECT_TRUE(begins(dump_after(a, "step 20: press 0x20"),
                       "page 4 card 21\nitems 144:0 140:0 158:0\nselection 2\n"))
        << "back on the player card at its replays item";
    const std::vector<std::string> saved = replay_test::names_in(a.folder / "replays\\saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(test_files::read(a.folder / ("replays\\saved\\" + saved[0])), files[0])
        << "the first row's replay";
}

} // namespace
