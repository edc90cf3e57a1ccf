// The public address found through Debian's STUN servers on 127.0.0.1, with the TLS stand-in
// lobby at wss://127.0.0.2 (a lobby elsewhere, so that the address is asked for).
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_udp.h"
#include "online/tests/online_test_support.h"

namespace {

using online_test::Lobby;
using online_test::Place;
using online_test::Server;

struct StunServer : testing::Test {
    Place place;
    Lobby lobby;
    Server server;
    void SetUp() override {
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
        ASSERT_TRUE(lobby.start_lobby(place.folder, true));
        ASSERT_TRUE(lobby.account("ann", "pw", "Ann"));
        online_test::set_env("VEXA_ONLINE_TEST_STUN_HOST", "127.0.0.1");
    }
    void expect_own_address() {
        ASSERT_TRUE(online_test::sign_in(lobby, "ann", "pw", 1, true));
        // The port is read after the sign-in. No address translation happens on loopback, so both
        // address and port pairs must be the same.
        const std::string port = std::to_string(lobby_udp_port());
        EXPECT_TRUE(lobby.wait_message("address\t127.0.0.1\t" + port + "\t127.0.0.1\t" + port, 20000));
        EXPECT_EQ(lobby.count_prefix("address\t"), 1);
    }
    // The quotes keep a scripts folder with spaces in one piece, while the command stays unquoted
    // so that its words remain separate arguments.
    std::string wrapped(const std::string& command) const {
        return "/bin/sh '" + online_test::scripts_folder() + "/exec_ready.sh' " + command;
    }
};

TEST_F(StunServer, CoturnGivesTheAddress) {
    ASSERT_TRUE(
        server.start(wrapped("/usr/bin/turnserver --stun-only --listening-ip=127.0.0.1 --listening-port=3478 "
                             "--no-cli -n --no-stdout-log --log-file=/dev/null"),
                     place.folder, "coturn"));
    expect_own_address();
}

TEST_F(StunServer, StundGivesTheSameThoughItsAnswerListsOlderAttributesFirst) {
    ASSERT_TRUE(server.start(wrapped("/usr/sbin/stund -h 127.0.0.1 -a 127.0.0.2"), place.folder, "stund"));
    expect_own_address();
}

} // namespace
