// The router worker against loopback stand-ins of a router (NAT-PMP, SSDP, an IGD's SOAP
// service), each test with a 127.0.0.x gateway of its own since 5351 and 1900 are fixed. The
// multicast search is off and the echo target is this computer.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_test.h"
#include "online/nat.h"
#include "online/tests/online_test_support.h"

namespace {

using online_test::Place;
using online_test::Server;
using online_test::TestClock;
using online_test::wait_until;

const int PORT = 40000;
const char IP1[] = "urn:schemas-upnp-org:service:WANIPConnection:1";

struct Router : testing::Test {
    Place place;
    Server standin;
    std::string gateway;
    // Returns nothing because gtest's ASSERT macros need a void function. A null echo means no
    // scripted stops, and real echoes are sent instead.
    void start(const char* gw, const std::string& options, const char* echo = nullptr) {
        gateway = gw;
        ASSERT_TRUE(standin.start("/usr/bin/python3 -B '" + online_test::scripts_folder() +
                                      "/router_standin.py' --gateway " + gateway + " " + options,
                                  place.folder, "router"));
        online_test::set_env("VEXA_ONLINE_TEST_GATEWAY", (gateway + ",127.0.0.1").c_str());
        online_test::set_env("VEXA_ONLINE_TEST_ECHO", echo);
    }
    void TearDown() override {
        nat_router_stop();
        nat_router_worker_ended(10000);
    }
    std::vector<std::string> events() const {
        std::string text;
        online_test::http("127.0.0.1", standin["control"], "GET", "/log", "", &text);
        return test_files::lines(text);
    }
    // Matches by prefix, so a longer prefix narrows the count: "soap AddPortMapping" takes in any
    // lease, "soap AddPortMapping 3600" just that one.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& e : events())
            n += e.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    std::vector<std::string> soap() const {
        std::vector<std::string> out;
        for (const std::string& e : events())
            if (e.compare(0, 5, "soap ") == 0)
                out.push_back(e.substr(5, e.find(' ', e.find(' ', 5) + 1) - 5));
        return out;
    }
    std::string igd() const { return "http://" + gateway + ":" + std::to_string(standin["igd"]); }
};

TEST_F(Router, NatPmpMapsWithoutSearchingAndTakesTheMappingOffAtTheEnd) {
    start("127.0.0.21", "--pmp map --pmp-address 203.0.113.5 --ssdp answer", "2=203.0.113.9!");
    nat_router_start(PORT);
    ASSERT_TRUE(
        place.wait_for("router: its internet address 203.0.113.5; the first stops past it not in a shared "
                       "range (203.0.113.9)",
                       10000));
    EXPECT_EQ(place.count("router: NAT-PMP let UDP port 40000 in (gateway 127.0.0.21)"), 1);
    // 1 stands for a NAT-PMP mapping, 2 for a UPnP one and 0 for none.
    EXPECT_EQ(nat_mapping(), 1);
    EXPECT_EQ(nat_state(), 0);
    EXPECT_EQ(count("ssdp "), 0);
    nat_router_stop();
    // The mapping is taken off by the worker on its way out, so the counts below are right only
    // once it has ended.
    ASSERT_TRUE(nat_router_worker_ended(10000));
    EXPECT_EQ(count("pmp map 40000 3600"), 1);
    // In NAT-PMP a request with lifetime 0 deletes the mapping, so this is the removal of the 3600
    // second one above.
    EXPECT_EQ(count("pmp map 40000 0"), 1);
    EXPECT_EQ(nat_mapping(), 0);
}

TEST_F(Router, UpnpThroughItsOnlyServiceAfterA718AndTheRenewal) {
    TestClock clock;
    start("127.0.0.22",
          "--ssdp answer --services ip1 --control ctl/IPConn --refuse718 2 --igd-address 203.0.113.6",
          "2=203.0.113.9!");
    nat_router_start(PORT);
    ASSERT_TRUE(place.wait_for(
        "router: UPnP let UDP port 40000 in for 127.0.0.1 (" + igd() + "/ctl/IPConn, " + IP1 + ")", 20000));
    const std::vector<std::string> first = {"AddPortMapping 3600", "DeletePortMapping -",
                                            "AddPortMapping 3600", "AddPortMapping 0"};
    EXPECT_EQ(soap(), first);
    EXPECT_EQ(
        place.count("router: asking the router at 127.0.0.22 from 127.0.0.1 (the test settings' adapter)"),
        1);
    EXPECT_EQ(place.count("router: the router's UPnP description at " + igd() + "/gateway.xml"), 1);
    EXPECT_EQ(place.count("router: UPnP refused UDP port 40000 for 127.0.0.1, lease 3600 s (" +
                          std::string(IP1) + "): HTTP 500, error 718 ConflictInMappingEntry"),
              1);
    EXPECT_EQ(place.count(
                  "router: UPnP refused it again once the port's mapping was taken off: HTTP 500, error 718 "
                  "ConflictInMappingEntry"),
              1);
    EXPECT_EQ(nat_mapping(), 2);
    ASSERT_TRUE(place.wait_for("router: its internet address 203.0.113.6; the first stops past it", 10000));
    EXPECT_EQ(count("soap GetExternalIPAddress"), 1);
    EXPECT_EQ(count("soap AddPortMapping 3600 127.0.0.1 text/xml; charset=\"utf-8\""), 2);

    // Moves the test clock on far enough for the renewal to fall due, without a real wait.
    TestClock::advance(3000000);
    // The last argument asks for the second such line, as the first was logged before the clock
    // moved.
    ASSERT_TRUE(place.wait_for("router: UPnP let UDP port 40000 in for 127.0.0.1", 10000, 2));
    // Three requests from the first round and one from the renewal.
    EXPECT_EQ(count("soap AddPortMapping"), 4);
    EXPECT_EQ(count("ssdp "), 6); // one search: its six targets, the first answer taken
    nat_router_stop();
    ASSERT_TRUE(nat_router_worker_ended(10000));
    // One deletion came after the first 718, the other from the stop.
    EXPECT_EQ(count("soap DeletePortMapping"), 2);
}

TEST_F(Router, AProvidersSharedAddressIsCgnatWithoutEchoesAndTheLobbyIsTold) {
    online_test::Lobby lobby;
    ASSERT_TRUE(lobby.start_lobby(place.folder));
    ASSERT_TRUE(lobby.account("ann", "pw", "Ann"));
    start("127.0.0.23", "--pmp map --pmp-address 100.72.1.2", "2=203.0.113.9!");
    lobby_lock();
    // lobby_account is shared by the whole process, so it is emptied under the lobby's lock before
    // this test signs in.
    memset(&lobby_account, 0, sizeof lobby_account);
    lobby_unlock();
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "pw", 0));
    ASSERT_TRUE(lobby.wait_message("nat\t1", 10000));
    EXPECT_EQ(place.count("router: its internet address 100.72.1.2 is a provider's shared one: CGNAT"), 1);
    EXPECT_EQ(nat_state(), 1);
    EXPECT_EQ(nat_echoes_sent(), 0);
    // Gives a repeated message the time to show up before the count, which must still be one.
    ASSERT_TRUE(online_test::udp_passes(4));
    EXPECT_EQ(lobby.count_messages("nat\t1"), 1);
    lobby_disconnect();
}

TEST_F(Router, TheEchoesFindASharedAddressPastTheRouter) {
    // Stop 2 is left out of the script, so it stays silent and is logged as "*". Stop 3 is in the
    // shared range and ends the walk, which makes two echoes.
    start("127.0.0.24", "--pmp none --ssdp silent", "3=100.65.0.1");
    nat_router_start(PORT);
    ASSERT_TRUE(
        place.wait_for("router: its internet address not said; the first stops past it in a provider's "
                       "shared range: CGNAT (* 100.65.0.1)",
                       15000));
    EXPECT_EQ(nat_state(), 1);
    EXPECT_EQ(nat_echoes_sent(), 2);
    EXPECT_EQ(place.count("router: no NAT-PMP or UPnP answer: nothing on the network answered the search"),
              1);
}

// A home range address past the router is no proof of CGNAT: it gets a log line of its own, and
// the state stays 0.
TEST_F(Router, AHomeAddressAtTheFirstStop) {
    start("127.0.0.25", "--pmp none --ssdp silent", "2=192.168.1.1,3=203.0.113.9!");
    nat_router_start(PORT);
    ASSERT_TRUE(place.wait_for("router: the first stop past it is at a home network's address (192.168.1.1): "
                               "perhaps another router (a double NAT), perhaps the provider's own network",
                               15000));
    EXPECT_EQ(place.count("not in a shared range (192.168.1.1 203.0.113.9)"), 1);
    EXPECT_EQ(nat_state(), 0);
}

TEST_F(Router, RealEchoesToThisComputerAnswerAsTheTarget) {
    // With no echo script the echo really goes out, and this computer answers it as the target at
    // once, so one is enough.
    start("127.0.0.26", "--pmp map --pmp-address 203.0.113.5");
    nat_router_start(PORT);
    ASSERT_TRUE(
        place.wait_for("router: its internet address 203.0.113.5; the first stops past it not in a shared "
                       "range (127.0.0.1)",
                       10000));
    EXPECT_EQ(nat_state(), 0);
    EXPECT_EQ(nat_echoes_sent(), 1);
}

TEST_F(Router, NoAdapterWithAGateway) {
    online_test::set_env("VEXA_ONLINE_TEST_GATEWAY", "none");
    nat_router_start(PORT);
    ASSERT_TRUE(nat_router_worker_ended(5000));
    EXPECT_EQ(place.count("router: "), 1);
    EXPECT_EQ(place.count("router: no adapter with a gateway"), 1);
    // -1 means that nothing was found out, unlike 0, which means that no shared address was found.
    EXPECT_EQ(nat_state(), -1);
}

TEST_F(Router, AStopDuringTheSearchEndsItAtTheNextWait) {
    start("127.0.0.27", "--pmp none --ssdp silent");
    nat_router_start(PORT);
    ASSERT_TRUE(place.wait_for("router: asking the router at 127.0.0.27", 10000));
    // Waits until the six search requests are out, so that the stop lands while the worker is
    // waiting for answers.
    ASSERT_TRUE(wait_until([&] { return count("ssdp ") >= 6; }, 5000));
    nat_router_stop();
    EXPECT_TRUE(nat_router_worker_ended(600));
    const int lines = place.count("router: ");
    // A worker still running would log more in this time. The one line expected is the "asking the
    // router" one.
    Sleep(500);
    EXPECT_EQ(place.count("router: "), lines);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(nat_state(), -1);
}

TEST_F(Router, AnswersAndDescriptionsFromElsewhereArePassedOver) {
    // The foreign NAT-PMP answer carries a shared address on purpose: had it been taken, the state
    // would be 1 and not the 0 checked at the end.
    start("127.0.0.28", "--pmp foreign --pmp-address 100.72.1.2 --ssdp foreign-location", "2=203.0.113.9!");
    nat_router_start(PORT);
    ASSERT_TRUE(place.wait_for("router: a NAT-PMP answer not taken (not from the gateway)", 10000));
    ASSERT_TRUE(place.wait_for("router: a UPnP description at http://127.0.0.99:", 10000));
    ASSERT_TRUE(place.wait_for("router: its internet address not said", 15000));
    EXPECT_EQ(place.count(" is not on the gateway: passed over"), 12); // six targets, sent twice
    // The description is turned down by the host in its URL, before anything is fetched from it.
    EXPECT_EQ(count("http "), 0);
    EXPECT_EQ(nat_mapping(), 0);
    EXPECT_EQ(nat_state(), 0);
}

} // namespace
