/*
 * Checks how a lobby address text becomes a host, a port and a plain flag, and that the yes-or-no
 * check agrees with the parser on each text. A table pairs the texts with their expected results,
 * and a second test finds the longest host taken.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "online/lobby_address.h"
#include "base/log.h"

namespace {

struct AddressCase {
    const char* text;
    int ok;
    int plain;
    const char* host;
    int port;
};

TEST(LobbyAddress, ReadsSchemeHostAndPortAndRefusesTheRest) {
    const AddressCase cases[] = {
        {"ws://127.0.0.1:7341", 1, 1, "127.0.0.1", 7341},
        {"ws://localhost:7341/anything", 1, 1, "localhost", 7341},
        {"ws://localhost", 1, 1, "localhost", 80},
        {"wss://lobby.example-one.test", 1, 0, "lobby.example-one.test", 443},
        {"lobby.vexa-plus.invalid", 1, 0, "lobby.vexa-plus.invalid", 443},
        {"lobby.test:65535/lobby", 1, 0, "lobby.test", 65535},
        {"lobby.test:0", 0, 0, "", 0},
        {"lobby.test:65536", 0, 0, "", 0},
        {"lobby.test:", 0, 0, "", 0},
        {"lobby.test:80x", 0, 0, "", 0},
        {"lobby test", 0, 0, "", 0},
        {"lobby\"test", 0, 0, "", 0},
        {"user@lobby.test", 0, 0, "", 0},
        {"lobby%20.test", 0, 0, "", 0},
        {"lobby\x01.test", 0, 0, "", 0},
        {"ws://", 0, 0, "", 0},
        {"", 0, 0, "", 0},
        {":7341", 0, 0, "", 0},
    };
    for (const AddressCase& c : cases) {
        LobbyAddress address;
        // The filler shows that a refused text still leaves plain 0, an empty host and port 0:
        // those values have to come from the parser.
        memset(&address, 0x55, sizeof address);
        EXPECT_EQ(lobby_parse_address(c.text, &address), c.ok) << c.text;
        EXPECT_EQ(lobby_address_is_valid(c.text), c.ok) << c.text;
        EXPECT_EQ(address.plain, c.plain) << c.text;
        EXPECT_STREQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
    LobbyAddress address;
    EXPECT_EQ(lobby_parse_address(nullptr, &address), 0);
    EXPECT_EQ(lobby_parse_address(LOBBY_DEFAULT_ADDRESS, &address), 1);
}

TEST(LobbyAddress, OverlongHostsAreRefused) {
    char text[200];
    memset(text, 'a', sizeof text);
    // 127 letters are taken and 128 are not; index 127 gets its letter back below because the
    // shorter text ended there.
    text[127] = 0;
    EXPECT_EQ(lobby_address_is_valid(text), 1);
    text[127] = 'a';
    text[128] = 0;
    EXPECT_EQ(lobby_address_is_valid(text), 0);
}

} // namespace
