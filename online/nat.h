#pragma once
// The router's port mapping (NAT-PMP, then UPnP), the CGNAT test and the Windows Firewall
// rule. Everything they learn goes to the port log ("router: ", "firewall: ").
#include <stdint.h>

// The NAT state: -1 unknown (program start), 0 not behind a provider's shared address, 1
// behind one (CGNAT). Any thread.
int nat_state(void);
// 0 none, 1 mapped by NAT-PMP, 2 mapped by UPnP.
int nat_mapping(void);

// Starts the router worker for the UDP port (stopping a running one first, waiting at most
// 3 s for the one stopped before it). Called when the lobby connection opens.
void nat_router_start(int port);
// Signals the running worker to stop (it removes its mapping first); never waits for it.
void nat_router_stop(void);
// For tests: waits at most wait_ms for every stopped or running worker to end; 1 when none
// runs any more.
int nat_router_worker_ended(unsigned wait_ms);

// The firewall's verdict for this program's inbound UDP traffic.
enum NatFirewallState {
    FIREWALL_NOT_CHECKED = 0,
    FIREWALL_CHECKING = 1,
    FIREWALL_UNKNOWN = 2, // could not check
    FIREWALL_LETS_IN = 3,
    FIREWALL_KEEPS_OUT = 4,
    FIREWALL_ADDING = 5,
    FIREWALL_ADDED = 6,
    FIREWALL_NOT_ADDED = 7,
};
// Starts the check once a run (nothing when it ran or runs). Any thread.
void nat_firewall_check_start(void);
// Starts adding the program's inbound rule through the elevation prompt, owned by window
// (an HWND, may be null). Nothing while a worker runs.
void nat_firewall_add_start(void* owner_window);
int nat_firewall_state(void);
// For tests: waits at most wait_ms for the running worker; 1 when none runs.
int nat_firewall_worker_ended(unsigned wait_ms);
// For tests: the state as if a check or an addition had ended there.
void nat_firewall_set_state_for_tests(int state);

// The check's verdict, a pure function of what the firewall says: the current profiles (mask
// of 1 domain, 2 private, 4 public), each profile's enabled flag and default inbound action
// (0 block, 1 allow), and the program's own rules (already matched to this program's path).
struct NatFirewallRule {
    int32_t inbound; // direction is inbound
    int32_t enabled;
    int32_t protocol; // 17 UDP, 256 any, else another
    int32_t profiles; // mask
    int32_t allow;    // action allow (else block)
};
struct NatFirewallView {
    int32_t current_profiles;
    int32_t enabled[3];        // domain, private, public
    int32_t inbound_action[3]; // 0 block, 1 allow
    const NatFirewallRule* rules;
    int32_t rule_count;
};
// FIREWALL_LETS_IN or FIREWALL_KEEPS_OUT, with the log line's words: "off", "let it in",
// "block it" or "do not let it in".
int nat_firewall_verdict(const NatFirewallView* view, const char** words);
// The elevated command's parameters for the program's path (UTF-16): 1, or 0 when the path
// holds '%', '!' or '"' (the command interpreter would change it) or is too long.
int nat_firewall_parameters(const wchar_t* program_path, wchar_t* out, unsigned capacity);
