// The lobby logic end to end: set test hosts run it from scripts (online/tests/set_host_lobby.h)
// against the stand-in lobby on 127.0.0.1, and their logs hold the state dump after each step.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <string>

#include "online/tests/online_test_support.h"
#include "online/tests/set_hosts.h"

namespace {

using online_test::Lobby;
using set_hosts::Host;

// Signing up from the create-account form, as the keys and the form's fields would.
std::string register_steps(const std::string& login, const std::string& name) {
    return "open\npage 1 126\nfield 126 " + login + "\nfield 127 pass1234\nfield 128 pass1234\nfield 129 " +
           name + "\nsubmit\n";
}

class LobbyHosts : public ::testing::Test {
  public:
    online_test::Place place;
    Lobby lobby;
    Host a, b;

    void SetUp() override {
        ASSERT_TRUE(lobby.start_lobby(place.folder));
        a.name = "Maren";
        b.name = "Orrin";
    }
    void TearDown() override {
        if (HasFailure())
            for (const Host* h : {&a, &b})
                fprintf(stderr, "---- %s's log:\n%s", h->name.c_str(), h->log().c_str());
    }
    // Runs the host on the script; its exit code (-1 when it did not end within the time).
    int run(Host& h, const std::string& script, unsigned ms = 60000) {
        start(h, script);
        DWORD code = 259;
        if (!h.wait(ms) || !GetExitCodeProcess(h.process.hProcess, &code)) return -1;
        return int(code);
    }
    bool start(Host& h, const std::string& script) {
        const std::string path = h.folder / "lobby.txt";
        std::ofstream(path) << script;
        return h.start(lobby.address(), "--lobby " + path);
    }
    // The host again in the same folder (its account file kept), as the program's next start.
    Host& again_in(Host& h) {
        if (h.process.hProcess) {
            CloseHandle(h.process.hProcess);
            CloseHandle(h.process.hThread);
            h.process = {};
        }
        return h;
    }
    static int exit_code(const Host& h) {
        DWORD code = 259;
        return GetExitCodeProcess(h.process.hProcess, &code) ? int(code) : -1;
    }
};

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

// Needs a sounds pack beside the set host with a "BothReady" entry, and the game's sound effects
// on in the host: both ready reaches the lobby, but no tone can play without them.
TEST_F(LobbyHosts, DISABLED_BothReadyInTheRoomPlaysBothReady) {
    const std::string code = place.folder / "code.txt";
    ASSERT_TRUE(start(a, register_steps("maren1", "Maren") +
                             "until 4\npress 0x2000\npress 0x200\npress 0x100\nuntil 5\nmark " + code +
                             "\nframes 120\npress 0x100\nframes 120\n"));
    ASSERT_TRUE(start(b, register_steps("orrin1", "Orrin") +
                             "until 4\npress 0x2000\npress 0x40\nselect 124\npress 0x10\ncode " + code +
                             "\ntype \\n\nuntil 5\nframes 120\npress 0x100\nframes 120\n"));
    ASSERT_TRUE(a.wait(90000) && b.wait(90000));
    EXPECT_EQ(lobby.count_messages("ready\t1"), 2);
    EXPECT_EQ(a.count("online: the sound BothReady"), 1);
    EXPECT_EQ(b.count("online: the sound BothReady"), 1);
}

} // namespace
