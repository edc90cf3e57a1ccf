// The firewall's verdict, its command and the workers under Wine's own stand-in firewall.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "online/lobby_test.h"
#include "online/nat.h"
#include "online/tests/online_test_support.h"

namespace {

// The view borrows the rules instead of copying them, so the vector must live as long as the view
// is read; the callers pass named vectors or the table's own. Entries 0, 1 and 2 are the domain,
// private and public profiles, in the order of their bits.
NatFirewallView view(int current, int e0, int a0, int e1, int a1, int e2, int a2,
                     const std::vector<NatFirewallRule>& rules) {
    NatFirewallView v = {};
    v.current_profiles = current;
    v.enabled[0] = e0, v.inbound_action[0] = a0;
    v.enabled[1] = e1, v.inbound_action[1] = a1;
    v.enabled[2] = e2, v.inbound_action[2] = a2;
    v.rules = rules.data();
    v.rule_count = int32_t(rules.size());
    return v;
}

// Profile bits can be joined, as in PRIVATE | PUBLIC, and bit i goes with entry i of a view's
// arrays. The protocols are plain values to compare, not bits.
enum { DOMAIN = 1, PRIVATE = 2, PUBLIC = 4, UDP = 17, TCP = 6, ANY = 256 };

TEST(FirewallVerdict, FollowsProfilesAndTheProgramsRules) {
    struct Case {
        const char* name;
        int current;
        int enabled_public, action_public;
        std::vector<NatFirewallRule> rules;
        int state;
        const char* words;
    };
    // In each rule the fields read inbound, enabled, protocol, profiles, allow; each rule below
    // differs from public_allow in what its name says.
    const NatFirewallRule private_allow = {1, 1, UDP, PRIVATE, 1};
    const NatFirewallRule public_allow = {1, 1, UDP, PUBLIC, 1};
    const NatFirewallRule public_block = {1, 1, ANY, PUBLIC, 0};
    const NatFirewallRule tcp_allow = {1, 1, TCP, PUBLIC, 1};
    const NatFirewallRule disabled_allow = {1, 0, UDP, PUBLIC, 1};
    const NatFirewallRule outbound_allow = {0, 1, UDP, PUBLIC, 1};
    const Case cases[] = {
        {"off on the only network", PUBLIC, 0, 0, {}, FIREWALL_LETS_IN, "off"},
        {"letting everything in", PUBLIC, 1, 1, {}, FIREWALL_LETS_IN, "off"},
        {"a private-only allow against a public block",
         PUBLIC,
         1,
         0,
         {private_allow},
         FIREWALL_KEEPS_OUT,
         "do not let it in (other players' packets from where it did not write are dropped)"},
        {"a public allow", PUBLIC, 1, 0, {public_allow}, FIREWALL_LETS_IN, "let it in"},
        {"a block rule wins", PUBLIC, 1, 0, {public_allow, public_block}, FIREWALL_KEEPS_OUT, "block it"},
        {"a TCP-only allow does not count",
         PUBLIC,
         1,
         0,
         {tcp_allow},
         FIREWALL_KEEPS_OUT,
         "do not let it in (other players' packets from where it did not write are dropped)"},
        {"disabled and outbound rules do not count",
         PUBLIC,
         1,
         0,
         {disabled_allow, outbound_allow},
         FIREWALL_KEEPS_OUT,
         "do not let it in (other players' packets from where it did not write are dropped)"},
        {"a blocking public profile that is not current", PRIVATE, 1, 0, {}, FIREWALL_LETS_IN, "off"},
    };
    for (const Case& c : cases) {
        // The domain and private profiles are on and let everything in, so only the public profile
        // can keep the program out. That is why the last case, with just the private network
        // current, gives "off" although its public profile blocks.
        NatFirewallView v = view(c.current, 1, 1, 1, 1, c.enabled_public, c.action_public, c.rules);
        const char* words = "";
        EXPECT_EQ(nat_firewall_verdict(&v, &words), c.state) << c.name;
        EXPECT_STREQ(words, c.words) << c.name;
    }
    // One rule may cover several profiles: both current networks block by default, and this single
    // rule opens the two of them.
    const std::vector<NatFirewallRule> both = {{1, 1, UDP, PRIVATE | PUBLIC, 1}};
    NatFirewallView two = view(PRIVATE | PUBLIC, 1, 1, 1, 0, 1, 0, both);
    const char* words = "";
    EXPECT_EQ(nat_firewall_verdict(&two, &words), FIREWALL_LETS_IN);
    // The domain network becomes current too, with its default set to block and no rule for it.
    // One closed current profile outweighs the two open ones.
    two.current_profiles |= DOMAIN;
    two.inbound_action[0] = 0;
    EXPECT_EQ(nat_firewall_verdict(&two, &words), FIREWALL_KEEPS_OUT);
}

TEST(FirewallCommand, TheRulesParametersExactly) {
    wchar_t out[1200];
    ASSERT_EQ(nat_firewall_parameters(L"C:\\Games\\VEXA+\\VEXA+.exe", out, 1200), 1);
    EXPECT_STREQ(out,
                 L"/s /c \"netsh advfirewall firewall delete rule name=all dir=in "
                 L"program=\"C:\\Games\\VEXA+\\VEXA+.exe\" & netsh advfirewall firewall add rule "
                 L"name=\"Vexalon PC (online)\" dir=in action=allow program=\"C:\\Games\\VEXA+\\VEXA+.exe\" "
                 L"protocol=UDP profile=any enable=yes\"");
    // These characters mean something to the command interpreter even inside the quotes, or would
    // end the quotes early, so the path is refused instead of escaped.
    for (const wchar_t* path : {L"C:\\100%\\VEXA+.exe", L"C:\\wow!\\VEXA+.exe", L"C:\\a\"b\\VEXA+.exe"})
        EXPECT_EQ(nat_firewall_parameters(path, out, 1200), 0);
    // The path goes into the command twice: 520 characters and under 250 of fixed text still fit
    // in 1200, so it is the path's own length that is refused.
    std::wstring long_path(260, L'a');
    EXPECT_EQ(nat_firewall_parameters(long_path.c_str(), out, 1200), 0);
}

// Answers as a user who declines the elevation prompt would, and starts nothing. ERROR_CANCELLED
// is the 1223 that the log lines below expect.
unsigned long refused(const wchar_t*, const wchar_t*, void*, void**) {
    return ERROR_CANCELLED;
}

TEST(FirewallWorkers, WinesStubGivesCouldNotCheckOnce) {
    online_test::Place place;
    nat_firewall_check_start();
    // The state is settled only once the worker has ended; the test stops here otherwise, since
    // reading on would race with it.
    ASSERT_TRUE(nat_firewall_worker_ended(10000));
    EXPECT_EQ(nat_firewall_state(), FIREWALL_UNKNOWN);
    nat_firewall_check_start(); // the result stands: no second worker
    EXPECT_EQ(nat_firewall_state(), FIREWALL_UNKNOWN);
    EXPECT_EQ(place.count("firewall: "), 0);

    lobby_test_hooks.elevate = refused;
    nat_firewall_add_start(nullptr);
    ASSERT_TRUE(nat_firewall_worker_ended(10000));
    // The hook is taken away only after the wait, because the worker may call it until then.
    lobby_test_hooks.elevate = nullptr;
    EXPECT_EQ(nat_firewall_state(), FIREWALL_NOT_ADDED);
    EXPECT_EQ(place.count("firewall: the permission was not given (error 1223)"), 1);
}

// The path under test is the program's own, so it can only be varied by running a copy of the
// child from another folder.
TEST(FirewallWorkers, APathTheCommandLineWouldChangeStartsNothing) {
    online_test::Place place;
    const std::string child = test_files::program_folder() + "\\online_firewall_child.exe";
    struct Run {
        const char* folder;
        long code; // state * 10 + elevated starts asked for
        const char* line;
    };
    // Both runs end in the same state; the last digit of the exit code tells them apart. In
    // "plain" the elevation was asked for and refused once, while the percent signs stop the other
    // run before it asks.
    const Run runs[] = {
        {"plain", FIREWALL_NOT_ADDED * 10 + 1, "firewall: the permission was not given (error 1223)"},
        {"fifty%PATH%", FIREWALL_NOT_ADDED * 10 + 0, "(%, ! or \") or is too long: no rule added"},
    };
    for (const Run& r : runs) {
        const std::string folder = place.folder / r.folder;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        const std::string copy = folder + "\\online_firewall_child.exe";
        ASSERT_TRUE(CopyFileA(child.c_str(), copy.c_str(), FALSE)) << copy;
        EXPECT_EQ(test_files::run(copy, "", folder), r.code) << r.folder;
        // The child keeps its log beside its own copy, so each folder holds the lines of one run
        // only.
        EXPECT_NE(test_files::read(folder + "\\port.log").find(r.line), std::string::npos) << r.folder;
    }
}

} // namespace
