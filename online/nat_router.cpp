// The router worker: asks the home router to let the online sets' UDP port in (NAT-PMP, then
// UPnP found by SSDP and driven by SOAP), keeps the mapping alive, removes it at the end, and
// once a run finds out whether the line sits behind a provider's shared address (CGNAT).
//
// Only the gateway is asked: answers from anywhere else, and descriptions or control URLs on
// another host, are passed over with a line.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "online/nat_upnp.h"
#include "base/bytes.h"
#include "base/cfg.h"
#include "base/log.h"

namespace {

// The route and echo target when the settings name none: a public resolver's address, which
// answers echoes.
const char ROUTE_TARGET_DEFAULT[] = "1.1.1.1";
enum : int { PMP_PORT = 5351, SSDP_PORT = 1900 };
// 50 minutes. The mappings are asked for with 3600 s, so a renewal comes about 10 minutes before
// they would run out.
enum : uint64_t { RENEWAL_MS = 3000000 };

// Nothing sets this back to -1, so an answer outlives the worker that found it and later workers
// skip cgnat_test.
int32_t state_word = -1;
// Besides being reported by nat_mapping, this tells router_thread whether there is a mapping to
// renew and by which protocol to remove it at the end.
int32_t mapping_word;
int echoes;

// Written by the worker (and by the start before it runs).
int map_port_number;
// Addresses as text. choose_adapter empties them first, and with an empty gateway gateway_address
// returns 0, so nothing is sent to it.
char gateway[48], local_address[48], adapter_name[128];
int adapters_with_gateway;
// A control_url left filled by map_port means that service took the port: renewals, the removal
// and cgnat_test then use it together with upnp_service without a new search.
char control_url[512], upnp_service[96], description_url[512];
// Kept after the first find_service call, because a refused port makes map_port search the same
// text for the next service.
char description[65536];
char hops[160];
uint32_t first_stop_home;
int search_answers, other_answers;
int answers_refused;

// Two pairs of thread and stop event: the current worker, and the one told to stop that may still
// be removing its mapping. No lock guards them, so nat_router_start, nat_router_stop and
// nat_router_worker_ended must not run at the same time.
HANDLE running_thread, running_stop, stopped_thread, stopped_stop;
// Each worker's own stop event. Being thread-local, it keeps a worker that is still ending tied to
// its own signal when a new one starts.
thread_local HANDLE stop_slot;

int stopping(void) {
    // The event is a manual-reset one, so looking at it does not use up the signal, and the calls
    // after this one see it too.
    return stop_slot && WaitForSingleObject(stop_slot, 0) == WAIT_OBJECT_0;
}

void say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void say(const char* format, ...) {
    char line[512];
    int n = snprintf(line, sizeof line, "router: ");
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line + n, sizeof line - size_t(n), format, arguments);
    va_end(arguments);
    // The finished line goes through "%s" because it can hold text from the router, in which a
    // percent sign must not be read as a format.
    log_line("%s", line);
}

void refuse(const char* what, const char* why) {
    // Caps the log when a device keeps sending unusable answers. With 27 refusals, 20 are logged
    // here and router_thread ends with "7 more answers not taken".
    if (++answers_refused <= 20) say("a %s answer not taken (%s)", what, why);
}

// Returns 0 when the gateway text is not an IPv4 address; family and port are filled in
// regardless.
int gateway_address(sockaddr_in* out, int port) {
    memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(uint16_t(port));
    return inet_pton(AF_INET, gateway, &out->sin_addr) == 1;
}

// Waits at most ms for a datagram from the gateway's port; its length, 0 when none came.
int receive_from(SOCKET s, int port, uint8_t* buffer, int size, unsigned ms, const char* what) {
    // A fixed end time, so that datagrams from other senders cannot stretch the wait.
    const ULONGLONG end = GetTickCount64() + ms;
    sockaddr_in expected;
    gateway_address(&expected, port);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return 0;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        const unsigned left = unsigned(end - now);
        // Splits the rest into seconds and microseconds: 1250 ms becomes 1 s and 250000 µs.
        timeval wait = {long(left / 1000), long(left % 1000) * 1000};
        if (select(0, &set, nullptr, nullptr, &wait) != 1) continue;
        sockaddr_in from = {};
        int from_length = sizeof from;
        const int n = recvfrom(s, reinterpret_cast<char*>(buffer), size, 0,
                               reinterpret_cast<sockaddr*>(&from), &from_length);
        // On Windows a UDP socket can report an earlier send's "port unreachable" as a receive
        // error. That does not end the wait; the loop runs on to its end time.
        if (n <= 0) continue;
        if (from.sin_addr.s_addr != expected.sin_addr.s_addr || from.sin_port != expected.sin_port) {
            refuse(what, "not from the gateway");
            continue;
        }
        return n;
    }
}

// Asks the gateway over NAT-PMP to map the UDP port to the same number outside; 1 when it agreed.
// A lifetime of 0 asks for the mapping's removal.
int pmp_map(unsigned lifetime) {
    sockaddr_in to;
    if (!gateway_address(&to, PMP_PORT)) return 0;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return 0;
    uint8_t request[12] = {0, 1, 0, 0};
    // The port goes in twice, high byte first, as the inner and the wanted outer port. For 50000
    // (0xC350) bytes 4 to 7 are C3 50 C3 50.
    request[4] = request[6] = uint8_t(map_port_number >> 8);
    request[5] = request[7] = uint8_t(map_port_number);
    // The lifetime in seconds, high byte first: 3600 (0x0E10) gives 0, 0, 14, 16.
    for (int i = 0; i < 4; i++)
        request[8 + i] = uint8_t(lifetime >> (24 - 8 * i));
    // Each repeat waits longer. A gateway that stays silent costs 250 + 500 + 1000 = 1750 ms
    // before map_port turns to UPnP.
    static const unsigned WAITS[] = {250, 500, 1000};
    int mapped = 0;
    for (int attempt = 0; attempt < 3 && !mapped; attempt++) {
        // The removal runs when the stop event is already set, so it must not heed it; otherwise
        // the request would not be sent at all.
        if (lifetime != 0 && stopping()) break;
        sendto(s, reinterpret_cast<const char*>(request), sizeof request, 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const ULONGLONG end = GetTickCount64() + WAITS[attempt];
        while (!mapped && GetTickCount64() < end) {
            uint8_t answer[64];
            const int n =
                receive_from(s, PMP_PORT, answer, sizeof answer, unsigned(end - GetTickCount64()), "NAT-PMP");
            if (n == 0) break;
            // An answer carries the request's opcode plus 128, here 129, and a result code in
            // bytes 2 and 3. A result other than zero is refused like a malformed answer, and the
            // waiting goes on.
            if (n == 16 && answer[0] == 0 && answer[1] == 129 && answer[2] == 0 && answer[3] == 0)
                mapped = 1;
            else
                refuse("NAT-PMP", "not a mapping answer");
        }
    }
    closesocket(s);
    return mapped;
}

// Sends one search per entry of NAT_SEARCH_TARGETS, to the multicast group and directly to the
// gateway, so a router can still be found where multicast does not get through.
void ssdp_send(SOCKET s, int multicast) {
    sockaddr_in group = {}, gate;
    group.sin_family = AF_INET;
    group.sin_port = htons(SSDP_PORT);
    inet_pton(AF_INET, "239.255.255.250", &group.sin_addr);
    const int have_gateway = gateway_address(&gate, SSDP_PORT);
    for (const char* target : NAT_SEARCH_TARGETS) {
        char text[256];
        const int n =
            snprintf(text, sizeof text,
                     "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: "
                     "2\r\nST: %s\r\n\r\n",
                     target);
        if (multicast) sendto(s, text, n, 0, reinterpret_cast<const sockaddr*>(&group), sizeof group);
        if (have_gateway) sendto(s, text, n, 0, reinterpret_cast<const sockaddr*>(&gate), sizeof gate);
    }
}

int url_on_gateway(const char* url) {
    char host[128], path[512];
    int port = 0;
    uint32_t a = 0, g = 0;
    // The addresses are compared as numbers and the port is left out, since a router may serve its
    // description and control URL on any port.
    return nat_url_split(url, host, sizeof host, &port, path, sizeof path) && nat_parse_ipv4(host, &a) &&
           nat_parse_ipv4(gateway, &g) && a == g;
}

// The router's description URL from the SSDP search: 1 when one was found.
int ssdp_discover(char* url, size_t size) {
    // map_port reads these counts after a failed search to tell a silent network from one where
    // just other devices answered.
    search_answers = other_answers = 0;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    // Ties the search to the chosen adapter. On a PC with several networks the multicast could
    // otherwise leave through another one and miss the router.
    if (inet_pton(AF_INET, local_address, &local.sin_addr) == 1) {
        bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&local.sin_addr),
                   sizeof local.sin_addr);
    }
    const DWORD ttl = 2;
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl);
    const int multicast = !lobby_test.no_multicast;
    ssdp_send(s, multicast);
    sockaddr_in gate;
    gateway_address(&gate, SSDP_PORT);
    const ULONGLONG began = GetTickCount64();
    int sent_again = 0, found = 0;
    while (!found) {
        const ULONGLONG elapsed = GetTickCount64() - began;
        // The search lasts 3 s at most. The select below waits no more than 200 ms at a time, so a
        // stop is noticed soon.
        if (elapsed >= 3000 || stopping()) break;
        // UDP may lose the first search, so it goes out once more after a second.
        if (!sent_again && elapsed >= 1000) {
            ssdp_send(s, multicast);
            sent_again = 1;
        }
        const unsigned left = unsigned(3000 - elapsed);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        const unsigned step = left < 200 ? left : 200;
        timeval wait = {0, long(step) * 1000};
        if (select(0, &set, nullptr, nullptr, &wait) != 1) continue;
        char answer[1500];
        sockaddr_in from = {};
        int from_length = sizeof from;
        // One byte is kept back for the zero written after the received text.
        const int n =
            recvfrom(s, answer, sizeof answer - 1, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
        if (n <= 0) continue;
        answer[n] = 0;
        search_answers++;
        // Just the address is compared, not the port as in receive_from. A sender with another
        // address passes if nat_ssdp_names_gateway accepts its answer; the location still has to
        // lie on the gateway.
        if (from.sin_addr.s_addr != gate.sin_addr.s_addr && !nat_ssdp_names_gateway(answer, size_t(n))) {
            other_answers++;
            continue;
        }
        char location[512];
        if (!nat_ssdp_location(answer, size_t(n), location, sizeof location)) {
            refuse("SSDP", "no LOCATION");
            continue;
        }
        char shown[512];
        lobby_copy_text(shown, sizeof shown, location);
        if (!url_on_gateway(location)) {
            say("a UPnP description at %s is not on the gateway: passed over", shown);
            continue;
        }
        snprintf(url, size, "%s", shown);
        found = 1;
    }
    closesocket(s);
    return found;
}

// An HTTP request to the router: the status, 0 when the URL cannot be split or nothing answered.
int http_request(const char* url, const char* action, const char* body, char* answer, size_t capacity) {
    // Emptied before the early returns, because soap_call reads the answer even when the status is
    // 0.
    answer[0] = 0;
    char host[128], path[512];
    int port = 0;
    if (!nat_url_split(url, host, sizeof host, &port, path, sizeof path)) return 0;
    // Repeated here although the callers check their URLs, so that no request goes to a host other
    // than the gateway whichever URL is passed in.
    if (!url_on_gateway(url)) return 0;
    wchar_t headers[512];
    // An action marks a SOAP call and adds its headers. The description is fetched with neither
    // action nor body, which makes it a plain GET.
    if (action) {
        wchar_t wide_action[256];
        if (!MultiByteToWideChar(CP_UTF8, 0, action, -1, wide_action, 256)) return 0;
        swprintf(headers, 512, L"Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"%ls\"\r\n",
                 wide_action);
    }
    size_t length = 0;
    const int status = lobby_http_request(
        host, port, 0, body ? "POST" : "GET", path, action ? headers : nullptr, body, body ? strlen(body) : 0,
        LobbyHttpTimeouts{2000, 2000, 2000, 3000}, reinterpret_cast<uint8_t*>(answer), capacity - 1, &length);
    answer[length] = 0;
    // Failures become 0, so callers have one value for "no answer" beside the HTTP statuses.
    return status < 0 ? 0 : status;
}

// Calls an action of the service in control_url; 1 for HTTP 200 only. result, when given, receives
// the words for the log, and error_code the router's number or 0.
int soap_call(const char* action, const char* arguments, char* result, size_t result_size, int* error_code) {
    char soap_action[256], body[2048], answer[2048];
    snprintf(soap_action, sizeof soap_action, "%s#%s", upnp_service, action);
    if (nat_soap_body(action, upnp_service, arguments, body, sizeof body) < 0) return 0;
    const int status = http_request(control_url, soap_action, body, answer, sizeof answer);
    char code_text[16], raw[128], description_text[128];
    // A refusing router sends an HTTP error with the UPnP error in its body, so the body is read
    // whatever the status.
    nat_xml_text(answer, "errorCode", code_text, sizeof code_text);
    nat_xml_text(answer, "errorDescription", raw, sizeof raw);
    lobby_copy_text(description_text, sizeof description_text, raw);
    char code_shown[16];
    lobby_copy_text(code_shown, sizeof code_shown, code_text);
    if (error_code) *error_code = code_text[0] ? atoi(code_text) : 0;
    if (result) {
        // The pieces join into one text: status 500 with code 718 and a description gives "HTTP
        // 500, error 718 ConflictInMappingEntry". Missing pieces leave no stray comma or blank.
        const char* parts[4] = {code_shown[0] ? ", error " : "", code_shown, description_text[0] ? " " : "",
                                description_text};
        if (status)
            snprintf(result, result_size, "HTTP %d%s%s%s%s", status, parts[0], parts[1], parts[2], parts[3]);
        else
            snprintf(result, result_size, "no answer%s%s%s%s", parts[0], parts[1], parts[2], parts[3]);
    }
    return status == 200;
}

void gateway_local_address(char* out, size_t size) {
    sockaddr_in to;
    // The fallback is written first, so each early return below still leaves the first adapter's
    // address in out.
    snprintf(out, size, "%s", local_address);
    if (!gateway_address(&to, SSDP_PORT)) return;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return;
    sockaddr_in own = {};
    int length = sizeof own;
    char text[48];
    // Connecting a UDP socket sends nothing; it makes Windows pick the route, and getsockname then
    // tells which of the PC's addresses is used towards the router.
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&own), &length) == 0 &&
        inet_ntop(AF_INET, &own.sin_addr, text, sizeof text))
        snprintf(out, size, "%s", text);
    closesocket(s);
}

void upnp_delete_mapping(void) {
    char arguments[256];
    snprintf(
        arguments, sizeof arguments,
        "<NewRemoteHost></NewRemoteHost><NewExternalPort>%d</NewExternalPort><NewProtocol>UDP</NewProtocol>",
        map_port_number);
    // The outcome is not looked at: the callers go on the same way whether or not the router had
    // such a mapping.
    soap_call("DeletePortMapping", arguments, nullptr, 0, nullptr);
}

// Asks for the same port outside and inside, for the given PC address. The empty remote host lets
// any sender in, and a lease of 0 means no expiry.
int upnp_add_with(const char* local, unsigned lease, char* result, size_t size, int* code) {
    char arguments[1500];
    snprintf(
        arguments, sizeof arguments,
        "<NewRemoteHost></NewRemoteHost><NewExternalPort>%d</NewExternalPort><NewProtocol>UDP</NewProtocol>"
        "<NewInternalPort>%d</NewInternalPort><NewInternalClient>%s</NewInternalClient><NewEnabled>1</"
        "NewEnabled><NewPortMappingDescription>Vexa</NewPortMappingDescription><NewLeaseDuration>%u</"
        "NewLeaseDuration>",
        map_port_number, map_port_number, local, lease);
    return soap_call("AddPortMapping", arguments, result, size, code);
}

int upnp_add_mapping(void) {
    char first[48];
    gateway_local_address(first, sizeof first);
    // Some routers accept only mappings without expiry and refuse 3600 s, so 0 is tried second. A
    // mapping made that way does not run out by itself; the removal at the worker's end takes it
    // off.
    static const unsigned LEASES[] = {3600, 0};
    for (unsigned lease : LEASES) {
        char local[48], result[256];
        int code = 0;
        gateway_local_address(local, sizeof local);
        if (upnp_add_with(local, lease, result, sizeof result, &code)) return 1;
        say("UPnP refused UDP port %d for %s, lease %u s (%s): %s", map_port_number, first, lease,
            upnp_service, result);
        // UPnP's code for a port that is already mapped in a conflicting way, perhaps to another
        // address. The old mapping is taken off and the same lease tried once more.
        if (code == 718) {
            upnp_delete_mapping();
            gateway_local_address(local, sizeof local);
            if (upnp_add_with(local, lease, result, sizeof result, &code)) return 1;
            say("UPnP refused it again once the port's mapping was taken off: %s", result);
        }
    }
    return 0;
}

// The connection service from index on whose control URL is on the gateway; -1 when none.
int find_service(int index) {
    for (; index < 3; index++) {
        // The found index replaces the loop's own. If a search from 0 finds service 1 on another
        // host, the loop's increment continues from 2.
        index = nat_find_control_url(description, index, description_url, control_url, sizeof control_url,
                                     upnp_service, sizeof upnp_service);
        if (index < 0) break;
        if (url_on_gateway(control_url)) return index;
        char shown[512];
        lobby_copy_text(shown, sizeof shown, control_url);
        say("the UPnP control URL %s is not on the gateway: passed over", shown);
    }
    // The last URL tried may be one that was passed over; emptying it keeps it from being used as
    // an accepted service.
    control_url[0] = 0;
    return -1;
}

// Gets the port mapped or renews it. NAT-PMP is tried first each time, even if UPnP made the
// mapping; the UPnP search runs only while control_url is empty.
void map_port(void) {
    if (pmp_map(3600)) {
        __atomic_store_n(&mapping_word, 1, __ATOMIC_RELEASE);
        say("NAT-PMP let UDP port %d in (gateway %s)", map_port_number, gateway);
        return;
    }
    char towards[48];
    if (!control_url[0]) {
        if (stopping()) return;
        say("asking the router at %s from %s (%s%s)", gateway, local_address, adapter_name,
            adapters_with_gateway > 1
                ? "; the PC has other networks with a gateway too: a VPN's, a virtual machine's..."
                : "");
        const int found = ssdp_discover(description_url, sizeof description_url);
        if (stopping()) return;
        if (!found) {
            if (search_answers == 0)
                say("no NAT-PMP or UPnP answer: nothing on the network answered the search (it does not "
                    "reach the "
                    "network, or the router's UPnP is off; the games may still meet)");
            else
                say("no NAT-PMP or UPnP answer from the router; %d answers from other devices on the network "
                    "(the "
                    "search reaches it: the router's UPnP does not answer; the games may still meet)",
                    other_answers);
            return;
        }
        say("the router's UPnP description at %s", description_url);
        const int status = http_request(description_url, nullptr, nullptr, description, sizeof description);
        // The description is searched only after a 200; an error page counts as having no
        // connection service.
        int index = status == 200 ? find_service(0) : -1;
        if (index < 0) {
            say("a UPnP gateway at %s without a connection service", description_url);
            return;
        }
        // The address the router will forward to can differ from the chosen adapter's first one,
        // for instance when that adapter has several.
        gateway_local_address(towards, sizeof towards);
        if (strcmp(towards, local_address) != 0)
            say("the PC reaches the router from %s (its first network's address: %s)", towards,
                local_address);
        int added = upnp_add_mapping();
        // A router can offer more than one connection service, and the one refusing the port may
        // not be the active one, so the others are tried in turn.
        while (!added && !stopping()) {
            index = find_service(index + 1);
            if (index < 0) break;
            added = upnp_add_mapping();
        }
        if (!added) {
            say("the UPnP gateway refused the port (%s)", description_url);
            // Forgets the refusing service, so cgnat_test does not ask it and a later map_port
            // searches afresh.
            control_url[0] = 0;
            return;
        }
    } else {
        // A refused renewal leaves control_url and mapping_word as they are: the next renewal
        // tries again, and the end of the worker still asks for the removal.
        if (!upnp_add_mapping()) {
            say("the UPnP gateway refused the port again (%s)", control_url);
            return;
        }
        gateway_local_address(towards, sizeof towards);
    }
    __atomic_store_n(&mapping_word, 2, __ATOMIC_RELEASE);
    say("UPnP let UDP port %d in for %s (%s, %s)", map_port_number, towards, control_url, upnp_service);
}

// One echo at a time-to-live: 1 and the answer (address in host order, success for the target
// itself), 0 when nothing answered.
int echo(HANDLE icmp, uint32_t target, int ttl, uint32_t* from, int* reached) {
    echoes++;
    if (lobby_test.echo_set) {
        char wanted[8];
        snprintf(wanted, sizeof wanted, "%d=", ttl);
        const char* at = strstr(lobby_test.echo, wanted);
        // A match has to start an item: looking for "2=" would otherwise also hit the end of
        // "12=".
        while (at && at != lobby_test.echo && at[-1] != ',')
            at = strstr(at + 1, wanted);
        if (!at) return 0;
        char value[24];
        size_t n = 0;
        for (const char* p = at + strlen(wanted); *p && *p != ',' && n < sizeof value - 1; p++)
            value[n++] = *p;
        value[n] = 0;
        *reached = n > 0 && value[n - 1] == '!';
        if (*reached) value[n - 1] = 0;
        return nat_parse_ipv4(value, from);
    }
    char payload[8] = {'V', 'e', 'x', 'a', 0, 0, 0, 0};
    IP_OPTION_INFORMATION options = {};
    // The router at which the count runs out answers with its own address, which is how the stops
    // on the way become known.
    options.Ttl = UCHAR(ttl);
    uint8_t reply[104];
    const DWORD replies =
        IcmpSendEcho(icmp, htonl(target), payload, sizeof payload, &options, reply, sizeof reply, 600);
    if (replies == 0) return 0;
    const ICMP_ECHO_REPLY* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply);
    // Other statuses, such as an unreachable network, count as no answer.
    if (r->Status != IP_TTL_EXPIRED_TRANSIT && r->Status != IP_SUCCESS) return 0;
    *from = ntohl(r->Address);
    *reached = r->Status == IP_SUCCESS;
    return 1;
}

// Looks at the stops past the home router: 1 when one has a shared address, 0 when some answered
// but none had, -1 when none answered or the probe could not start.
int icmp_probe(void) {
    uint32_t target = 0;
    if (!nat_parse_ipv4(port_settings.route_target[0] ? port_settings.route_target : ROUTE_TARGET_DEFAULT,
                        &target))
        return -1;
    HANDLE icmp = lobby_test.echo_set ? nullptr : IcmpCreateFile();
    if (!lobby_test.echo_set && icmp == INVALID_HANDLE_VALUE) return -1;
    hops[0] = 0;
    int shared = 0, any = 0;
    // Stop 1 is the home router itself, so the search begins at 2. Four silent stops cost up to 4
    // x 600 ms.
    for (int ttl = 2; ttl <= 5 && !shared && !stopping(); ttl++) {
        uint32_t from = 0;
        int reached = 0;
        const size_t used = strlen(hops);
        const char* blank = used ? " " : "";
        if (!echo(icmp, target, ttl, &from, &reached)) {
            snprintf(hops + used, sizeof hops - used, "%s*", blank);
            continue;
        }
        any = 1;
        snprintf(hops + used, sizeof hops - used, "%s%u.%u.%u.%u", blank, from >> 24, (from >> 16) & 255,
                 (from >> 8) & 255, from & 255);
        // Only the stop right behind the home router hints at a second router; home addresses
        // further out are not noted.
        if (ttl == 2 && nat_in_home_range(from)) first_stop_home = from;
        if (nat_in_shared_range(from)) shared = 1;
        if (reached) break;
    }
    if (icmp) IcmpCloseHandle(icmp);
    return shared ? 1 : any ? 0 : -1;
}

// Decides state_word in two steps: the internet address the router reports, then the stops past
// it. A stop request leaves the state at -1, so the next worker tests again.
void cgnat_test(void) {
    uint32_t address = 0;
    int have = 0;
    sockaddr_in to;
    if (gateway_address(&to, PMP_PORT)) {
        SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        static const unsigned WAITS[] = {250, 500};
        for (int attempt = 0; s != INVALID_SOCKET && attempt < 2 && !have; attempt++) {
            if (stopping()) break;
            const uint8_t request[2] = {0, 0};
            sendto(s, reinterpret_cast<const char*>(request), 2, 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
            const ULONGLONG end = GetTickCount64() + WAITS[attempt];
            while (!have && GetTickCount64() < end) {
                uint8_t answer[64];
                const int n = receive_from(s, PMP_PORT, answer, sizeof answer,
                                           unsigned(end - GetTickCount64()), "NAT-PMP");
                if (n == 0) break;
                // The answer to opcode 0 has opcode 128, a zero result code and the address in its
                // last four bytes, high byte first.
                if (n == 12 && answer[0] == 0 && answer[1] == 128 && answer[2] == 0 && answer[3] == 0) {
                    address = bytes_be32(answer + 8);
                    have = 1;
                } else {
                    refuse("NAT-PMP", "not an address answer");
                }
            }
        }
        if (s != INVALID_SOCKET) closesocket(s);
    }
    // The second source, for routers without NAT-PMP. It needs the service that map_port found, so
    // map_port has to run first.
    if (!have && control_url[0]) {
        char answer[2048], soap_action[256], body[1024], text[41];
        snprintf(soap_action, sizeof soap_action, "%s#GetExternalIPAddress", upnp_service);
        if (nat_soap_body("GetExternalIPAddress", upnp_service, "", body, sizeof body) >= 0 &&
            http_request(control_url, soap_action, body, answer, sizeof answer) == 200 &&
            nat_xml_text(answer, "NewExternalIPAddress", text, sizeof text))
            have = nat_parse_ipv4(text, &address);
    }
    if (stopping()) return;
    char shown[20] = "not said";
    if (have) {
        snprintf(shown, sizeof shown, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255,
                 (address >> 8) & 255, address & 255);
        // A shared address on the router's outer side settles the question, and the echoes are not
        // needed.
        if (nat_in_shared_range(address)) {
            say("its internet address %s is a provider's shared one: CGNAT", shown);
            __atomic_store_n(&state_word, 1, __ATOMIC_RELEASE);
            return;
        }
        // A second home router is only logged. It does not make the state CGNAT, and the echoes
        // still look for a shared range behind it.
        if (nat_in_home_range(address))
            say("its internet address %s is a home network's: another router past it (a double NAT); opening "
                "this "
                "router's port alone does not let other players in",
                shown);
    }
    const int p = icmp_probe();
    if (stopping()) return;
    say("its internet address %s; the first stops past it %s (%s)", shown,
        p == 1   ? "in a provider's shared range: CGNAT"
        : p == 0 ? "not in a shared range"
                 : "not answering",
        hops);
    if (first_stop_home && !have)
        say("the first stop past it is at a home network's address (%u.%u.%u.%u): perhaps another router (a "
            "double "
            "NAT), perhaps the provider's own network",
            first_stop_home >> 24, (first_stop_home >> 16) & 255, (first_stop_home >> 8) & 255,
            first_stop_home & 255);
    // Silent stops (-1) are stored as 0 as well, so a test that ran to its end is not repeated.
    __atomic_store_n(&state_word, p == 1 ? 1 : 0, __ATOMIC_RELEASE);
}

// Fills gateway, local_address and adapter_name from the adapter that leads to the route target,
// or else from the first one with a gateway; 0 when there is none.
int choose_adapter(void) {
    adapters_with_gateway = 0;
    gateway[0] = local_address[0] = adapter_name[0] = 0;
    if (lobby_test.gateway_set) {
        if (lobby_test.no_adapter) return 0;
        snprintf(gateway, sizeof gateway, "%s", lobby_test.gateway);
        snprintf(local_address, sizeof local_address, "%s", lobby_test.local_address);
        snprintf(adapter_name, sizeof adapter_name, "the test settings' adapter");
        adapters_with_gateway = 1;
        return 1;
    }
    uint32_t target = 0;
    DWORD index = 0;
    if (!nat_parse_ipv4(port_settings.route_target[0] ? port_settings.route_target : ROUTE_TARGET_DEFAULT,
                        &target) ||
        GetBestInterface(htonl(target), &index) != NO_ERROR)
        index = 0;
    // On overflow GetAdaptersAddresses writes the size it needs here. The list can grow between
    // two calls, hence up to three tries, with nothing above 1 MB allocated.
    ULONG size = 32768;
    IP_ADAPTER_ADDRESSES* list = nullptr;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW && size <= (1u << 20); attempt++) {
        free(list);
        list = static_cast<IP_ADAPTER_ADDRESSES*>(malloc(size));
        if (!list) return 0;
        result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_ANYCAST, nullptr,
            list, &size);
    }
    const IP_ADAPTER_ADDRESSES* chosen = nullptr;
    if (result == NO_ERROR) {
        // Pass 0 accepts just the interface Windows would use towards the target, pass 1 any
        // qualifying one. Without a known interface (index 0) pass 0 is left out.
        for (int pass = index ? 0 : 1; pass < 2 && !chosen; pass++)
            for (const IP_ADAPTER_ADDRESSES* a = list; a && !chosen; a = a->Next) {
                const int qualifies =
                    a->OperStatus == IfOperStatusUp && a->FirstGatewayAddress && a->FirstUnicastAddress;
                if (qualifies && (pass == 1 || a->IfIndex == index)) chosen = a;
            }
        for (const IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next)
            if (a->OperStatus == IfOperStatusUp && a->FirstGatewayAddress && a->FirstUnicastAddress)
                adapters_with_gateway++;
    }
    if (chosen) {
        // The cast holds because the list was requested for AF_INET alone.
        const sockaddr_in* g =
            reinterpret_cast<const sockaddr_in*>(chosen->FirstGatewayAddress->Address.lpSockaddr);
        const sockaddr_in* u =
            reinterpret_cast<const sockaddr_in*>(chosen->FirstUnicastAddress->Address.lpSockaddr);
        inet_ntop(AF_INET, &g->sin_addr, gateway, sizeof gateway);
        inet_ntop(AF_INET, &u->sin_addr, local_address, sizeof local_address);
        char name[128] = "";
        WideCharToMultiByte(CP_UTF8, 0, chosen->FriendlyName, -1, name, sizeof name, nullptr, nullptr);
        lobby_copy_text(adapter_name, sizeof adapter_name, name);
    }
    // chosen points into this list, so the texts are copied out before it is freed; afterwards it
    // is compared with null and no longer followed.
    free(list);
    return chosen != nullptr;
}

DWORD WINAPI router_thread(void* parameter) {
    // Has to come before the calls below, as stopping() returns 0 while the slot is empty.
    stop_slot = static_cast<HANDLE>(parameter);
    answers_refused = 0;
    if (!choose_adapter()) {
        say("no adapter with a gateway");
        return 0;
    }
    map_port();
    if (__atomic_load_n(&state_word, __ATOMIC_ACQUIRE) == -1 && !stopping()) cgnat_test();
    for (;;) {
        const uint64_t began = lobby_clock_ms();
        int stopped = 0;
        // Waits for the stop in slices of 200 ms and measures the time with lobby_clock_ms, so
        // tests that inject a clock can bring on a renewal early.
        while (!(stopped = WaitForSingleObject(stop_slot, 200) == WAIT_OBJECT_0) &&
               lobby_clock_ms() - began < RENEWAL_MS) {
        }
        if (stopped) break;
        // Only an existing mapping is renewed. If the first map_port failed, this worker just
        // waits for its stop.
        if (__atomic_load_n(&mapping_word, __ATOMIC_ACQUIRE) != 0) map_port();
    }
    // Removes the mapping by the protocol that made it, which keeps the port from staying open on
    // the router once the worker has gone.
    const int mapping = __atomic_load_n(&mapping_word, __ATOMIC_ACQUIRE);
    if (mapping == 1) pmp_map(0);
    if (mapping == 2) upnp_delete_mapping();
    __atomic_store_n(&mapping_word, 0, __ATOMIC_RELEASE);
    if (answers_refused > 20) say("%d more answers not taken", answers_refused - 20);
    return 0;
}

void wait_and_close(HANDLE& thread, HANDLE& event, unsigned ms) {
    if (thread) {
        WaitForSingleObject(thread, ms);
        CloseHandle(thread);
    }
    if (event) CloseHandle(event);
    // The handles are passed by reference and cleared, so the stored pair cannot be waited on or
    // closed twice.
    thread = event = nullptr;
}

} // namespace

int nat_state(void) {
    return __atomic_load_n(&state_word, __ATOMIC_ACQUIRE);
}

int nat_mapping(void) {
    return __atomic_load_n(&mapping_word, __ATOMIC_ACQUIRE);
}

int nat_echoes_sent(void) {
    return echoes;
}

void nat_router_stop(void) {
    if (running_thread) SetEvent(running_stop);
    // There is room for one stopped worker. An earlier one still held there gets up to 3 s and is
    // closed before the running one takes its place.
    if (stopped_thread) wait_and_close(stopped_thread, stopped_stop, 3000);
    stopped_thread = running_thread;
    stopped_stop = running_stop;
    running_thread = running_stop = nullptr;
}

void nat_router_start(int port) {
    nat_router_stop();
    // The old worker shares the globals below and may still be taking off its mapping, which could
    // be for the same port; it gets up to 3 s to end first.
    if (stopped_thread) wait_and_close(stopped_thread, stopped_stop, 3000);
    // A port out of range leaves the old worker stopped and starts no new one.
    if (port <= 0 || port > 65535) return;
    lobby_test_settings_read();
    // Written before CreateThread, so the new worker finds them set. The empty control_url makes
    // it search again, as the PC may be on another network by now.
    map_port_number = port;
    control_url[0] = 0;
    // Manual reset and unsignalled: once set, the event stays set for all of the worker's later
    // looks at it.
    running_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    running_thread =
        running_stop ? CreateThread(nullptr, 0, router_thread, running_stop, 0, nullptr) : nullptr;
    if (!running_thread) {
        log_line("router: the router worker could not start (error %lu)", GetLastError());
        if (running_stop) CloseHandle(running_stop);
        running_stop = nullptr;
    }
}

int nat_router_worker_ended(unsigned wait_ms) {
    // Both threads share one end time. With 1000 ms, if the first takes 700 the second gets 300;
    // past the end a thread is only polled.
    const ULONGLONG end = GetTickCount64() + wait_ms;
    HANDLE threads[2] = {running_thread, stopped_thread};
    for (HANDLE thread : threads) {
        if (!thread) continue;
        const ULONGLONG now = GetTickCount64();
        if (WaitForSingleObject(thread, now < end ? DWORD(end - now) : 0) != WAIT_OBJECT_0) return 0;
    }
    return 1;
}
