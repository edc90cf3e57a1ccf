// The lobby logic end to end: set test hosts run it from scripts (online/tests/set_host_lobby.h)
// against the stand-in lobby on 127.0.0.1, and their logs hold the state dump after each step.
#include "online/tests/lobby_hosts.h"

#include <stdio.h>

#include <string>

namespace {

using lobby_hosts::LobbyHosts;
using lobby_hosts::put_sounds;
using lobby_hosts::register_steps;
using set_hosts::Host;

TEST_F(LobbyHosts, TheCreateAccountFormsHelloReachesTheLobbyWithTheFieldsTyped) {
    ASSERT_EQ(run(a, register_steps("maren1", "Maren") + "frames 120\n"), 0);
    EXPECT_EQ(lobby.count_prefix("register\tmaren1\tpass1234\tMaren\t"), 1);
    EXPECT_EQ(a.count("host: lobby: page 3 card 0"), 1) << "after the submit";
    EXPECT_EQ(a.count("host: lobby: page 4 card 0"), 1) << "the lobby home once connected";
    EXPECT_EQ(a.count("host: lobby: sounds 146"), 6) << "each field focused, the submit, then connected";
    EXPECT_EQ(a.count("host: lobby: sent register\\tmaren1\\t*"), 1);
    EXPECT_EQ(a.count("pass1234"), 0) << "no password in the log";
    EXPECT_EQ(a.count("host: lobby: done"), 1);
}

TEST_F(LobbyHosts, AStepThatCannotBeTakenEndsTheRun) {
    EXPECT_EQ(run(a, "open\nfield 157 nobody\n"), 5);
    EXPECT_EQ(a.count("host: lobby: step 2 failed: no item of kind 157"), 1);
}

TEST_F(LobbyHosts, WithAutomaticSignInTheNextStartSignsInWithTheKeptSession) {
    ASSERT_EQ(run(a, "open\nauto 1\n" + register_steps("maren1", "Maren").substr(5) + "frames 120\n"), 0);
    ASSERT_EQ(lobby.count_prefix("register\tmaren1\t"), 1);
    ASSERT_EQ(run(again_in(a), "open\nframes 120\n"), 0);
    EXPECT_EQ(lobby.count_prefix("session\t"), 1) << "the kept session, with no form";
    EXPECT_EQ(lobby.count_prefix("register\t"), 1);
    EXPECT_EQ(a.count("host: lobby: sent session\\t*"), 1);
}

TEST_F(LobbyHosts, RegisterLandsOnTheLobbyHomeAndAutomaticSignInLandsThereAgain) {
    ASSERT_EQ(run(a, "open\nauto 1\n" + register_steps("maren1", "Maren").substr(5) + "until 4\nframes 30\n"),
              0);
    EXPECT_EQ(a.count("host: lobby: page 4 card 0"), 2) << "reached, then after the frames";
    ASSERT_EQ(run(again_in(a), "open\nuntil 4\nframes 30\n"), 0);
    EXPECT_EQ(a.count("host: lobby: page 4 card 0"), 2) << "the next start lands there again";
    EXPECT_EQ(lobby.count_prefix("session\t"), 1);
}

// On the rooms tab F opens card 24, whose Space creates the room; R opens card 15 for the code.
TEST_F(LobbyHosts, ARoomCreatedOnCard24IsJoinedByCodeOnCard15) {
    const std::string code = place.folder / "code.txt";
    ASSERT_TRUE(start(a, register_steps("maren1", "Maren") +
                             "until 4\npress 0x2000\npress 0x200\nuntil 4 24\npress 0x100\nuntil 5\nmark " +
                             code + "\nframes 300\n"));
    ASSERT_TRUE(start(b, register_steps("orrin1", "Orrin") +
                             "until 4\npress 0x2000\npress 0x40\nuntil 4 15\nselect 124\npress 0x10\ncode " +
                             code + "\ntype \\n\nuntil 5\nframes 60\n"));
    ASSERT_TRUE(a.wait(90000) && b.wait(90000));
    EXPECT_EQ(exit_code(a), 0);
    EXPECT_EQ(exit_code(b), 0);
    EXPECT_EQ(lobby.count_prefix("create\t"), 1);
    // One join: the listed room's when the rooms list already holds the code, else by the code.
    EXPECT_EQ(lobby.count_prefix("join\t") + lobby.count_prefix("join_code\t"), 1);
    EXPECT_GE(a.count("host: lobby: page 5 card 0"), 1) << "the creator in the room";
    EXPECT_GE(b.count("host: lobby: page 5 card 0"), 1) << "the joiner in the room";
}

// ---- The room's set, ranked play and waiting in training.

class LobbyHostsSets : public LobbyHosts {
  public:
    void SetUp() override {
        LobbyHosts::SetUp();
        put_sounds(a, {"MatchFound", "BothReady"});
        put_sounds(b, {"MatchFound", "BothReady"});
        // The lobby's answer to the client's pings: without a word from the lobby in 15 s of a
        // set, the client would make its connection again.
        ASSERT_TRUE(lobby.control("/pong?on=1"));
    }
    // Signed up with the game's sound effects on, on the lobby home, and the lobby has this
    // host's address for a set.
    static std::string signed_up(const std::string& login, const std::string& name) {
        return register_steps(login, name) + "effects 1\nuntil 4\naddress\n";
    }
    // A creates a room on card 24 and B joins it by its code; both wait for the two members, then
    // say ready (B once its ready hold is over).
    void both_ready(const std::string& a_after, const std::string& b_after) {
        const std::string code = place.folder / "code.txt";
        ASSERT_TRUE(start(a, signed_up("maren1", "Maren") +
                                 "press 0x2000\npress 0x200\nuntil 4 24\npress 0x100\nuntil 5\nmark " + code +
                                 "\nmembers 2\npress 0x100\n" + a_after));
        ASSERT_TRUE(start(b, signed_up("orrin1", "Orrin") +
                                 "press 0x2000\npress 0x40\nuntil 4 15\nselect 124\npress 0x10\ncode " +
                                 code + "\ntype \\n\nuntil 5\nmembers 2\nwait 1100\npress 0x100\n" +
                                 b_after));
        ASSERT_TRUE(a.wait(150000) && b.wait(30000));
        EXPECT_EQ(exit_code(a), 0);
        EXPECT_EQ(exit_code(b), 0);
    }
};

TEST_F(LobbyHostsSets, BothReadyInTheRoomPlaysBothReady) {
    both_ready("until 5 5\n", "until 5 5\n");
    EXPECT_EQ(lobby.count_messages("ready\t1"), 2);
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        EXPECT_EQ(h->count("online: the sound BothReady"), 1);
        EXPECT_EQ(h->count("online: no sound"), 0);
    }
}

// The set-starting card opens on both; the pages close as the set's frames run, and once the set
// is over both are back in the room.
TEST_F(LobbyHostsSets, TheRoomsSetOpensCard5ClosesThePagesAndEndsBackInTheRoom) {
    const std::string after = "until 5 5 20\nclosed 30\nshown 5 0 90\nframes 30\n";
    both_ready(after, after);
    EXPECT_EQ(lobby.count_prefix("result\t"), 2) << "the set played to its end";
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        EXPECT_EQ(dump_after(*h, "until 5 5 20").rfind("page 5 card 5\n", 0), 0u);
        EXPECT_EQ(h->count("host: lobby: the set entered"), 1);
        EXPECT_EQ(h->count("online: the room's page closed as the set's frames run"), 0)
            << "card 5 was the card up";
        EXPECT_EQ(h->count("host: lobby: the set over, the pages open again"), 1);
        EXPECT_EQ(dump_after(*h, "shown 5 0 90").rfind("page 5 card 0\n", 0), 0u);
        EXPECT_EQ(dump_after(*h, "frames 30").rfind("page 5 card 0\n", 0), 0u) << "still in the room";
    }
}

// Both search from card 19 (item 141); the lobby's offer opens card 18 with "MatchFound", both
// accept and play the ranked set; its results ("match_again") open card 27, whose search again
// (154) asks for the search a second later.
TEST_F(LobbyHostsSets, RankedPlayFromTheSearchThroughTheSetToSearchingAgain) {
    const std::string search = "press 0x200\nuntil 4 19\nitem 141\nuntil 4 18 20\nitem 114\nuntil 4 5 30\n"
                               "closed 30\nshown 4 27 90\n";
    ASSERT_TRUE(start(a, signed_up("maren1", "Maren") + search + "item 154\nwait 700\nwait 600\n"));
    ASSERT_TRUE(start(b, signed_up("orrin1", "Orrin") + search + "item 155\n"));
    ASSERT_TRUE(a.wait(150000) && b.wait(30000));
    EXPECT_EQ(exit_code(a), 0);
    EXPECT_EQ(exit_code(b), 0);
    EXPECT_EQ(lobby.count_prefix("match_answer\t"), 2);
    EXPECT_EQ(lobby.count_prefix("result\t"), 2) << "the ranked set played to its end";
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        EXPECT_NE(dump_after(*h, "item 141").find("sent seek\\t1\n"), std::string::npos);
        EXPECT_EQ(dump_after(*h, "until 4 18 20").rfind("page 4 card 18\n", 0), 0u);
        EXPECT_EQ(h->count("online: the sound MatchFound"), 1);
        EXPECT_EQ(h->count("host: lobby: the set over, the pages open again"), 1);
        EXPECT_EQ(dump_after(*h, "shown 4 27 90").rfind("page 4 card 27\n", 0), 0u);
    }
    EXPECT_EQ(dump_after(a, "wait 700").find("sent seek"), std::string::npos) << "not before the second";
    EXPECT_NE(dump_after(a, "wait 600").find("sent seek\\t1\n"), std::string::npos);
    EXPECT_EQ(a.count("online: matchmaking: searching again after the set's results"), 1);
}

// Waiting in training (142) asks for the search and leaves the pages for training; the lobby's
// offer (B searches once A trains) opens card 18 over training, in page state 6. Accepted, the
// set plays; after its results, search again goes back into training.
TEST_F(LobbyHostsSets, WaitingInTrainingGetsTheOfferOverTrainingAndGoesBackAfterTheSet) {
    ASSERT_TRUE(
        start(a, signed_up("maren1", "Maren") +
                     "press 0x200\nuntil 4 19\nitem 142\nclosed 10\nuntil 6 18 40\nframes 30\n"
                     "item 114\nuntil 6 5 30\nclosed 30\nshown 4 27 90\nitem 154\nwait 1500\nclosed 10\n"));
    ASSERT_TRUE(
        online_test::wait_until([&] { return a.count("host: lobby: training entered") == 1; }, 60000));
    ASSERT_TRUE(start(b, signed_up("orrin1", "Orrin") +
                             "press 0x200\nuntil 4 19\nitem 141\nuntil 4 18 20\nitem 114\nuntil 4 5 30\n"
                             "closed 30\nshown 4 27 90\nitem 155\n"));
    ASSERT_TRUE(a.wait(150000) && b.wait(30000));
    EXPECT_EQ(exit_code(a), 0);
    EXPECT_EQ(exit_code(b), 0);
    EXPECT_NE(dump_after(a, "item 142").find("sent seek\\t1\n"), std::string::npos);
    EXPECT_EQ(dump_after(a, "until 6 18 40").rfind("page 6 card 18\n", 0), 0u);
    EXPECT_EQ(a.count("online: matchmaking: an offer over training (Orrin)"), 1);
    EXPECT_EQ(a.count("online: the sound MatchFound"), 1);
    EXPECT_EQ(dump_after(a, "frames 30").rfind("page 6 card 18\n", 0), 0u) << "the card stays over training";
    EXPECT_EQ(dump_after(a, "until 6 5 30").rfind("page 6 card 5\n", 0), 0u);
    EXPECT_EQ(lobby.count_prefix("result\t"), 2) << "the set played to its end";
    EXPECT_EQ(dump_after(a, "shown 4 27 90").rfind("page 4 card 27\n", 0), 0u);
    EXPECT_EQ(a.count("online: matchmaking: back into training, still searching"), 1);
    EXPECT_NE(dump_after(a, "wait 1500").find("sent seek\\t1\n"), std::string::npos);
    // Training entered twice: from the lobby home, and again after the set's results.
    EXPECT_EQ(a.count("online: matchmaking: training entered from the lobby"), 2);
    EXPECT_EQ(a.count("host: lobby: training entered"), 2) << "the game trains";
    EXPECT_EQ(a.count("online: matchmaking: no longer waiting in training"), 0);
}

} // namespace
