// The connection's UDP socket and its thread: STUN address requests, line probes, the own
// line's judgement, the "address", "edge" and "nat" reports and the keep-alive.
#include "online/lobby_udp.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <bcrypt.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "online/lobby_test.h"
#include "online/nat.h"
#include "online/netset.h"
#include "base/bytes.h"
#include "base/cfg.h"
#include "base/log.h"

namespace {

enum : uint32_t {
    STUN_PORT = 3478,
    STUN_COOKIE = 0x2112A442,
    DATAGRAM_MAX = 1499,
    PROBES = 128,
    REQUESTS_MAX = 10,
};

// The shared socket, for lobby_udp_send from any thread.
uintptr_t shared_socket = uintptr_t(INVALID_SOCKET);
int32_t shared_port;

// Requests from other threads: each UDP thread acts on every change of a serial it has not seen,
// so that one thread never takes a request meant for another's connection.
uint32_t address_again, forget_reports;
uint32_t passes;

// The own line, read by the set, the HUD and the feed.
int32_t own_flags, own_loss;

// Each UDP thread's own state, reached through the thread's slot: a thread of an earlier
// connection that comes back late from a blocking call never touches the current one's.
struct Probe {
    uint64_t sent;
    int32_t round_trip; // -1 while unanswered
    uint32_t sequence;
};

struct Stun {
    uint32_t generation;
    SOCKET socket;
    sockaddr_in server;
    int resolved;
    int resolve_logged;
    uint8_t transaction[12];
    int requests;
    int known;
    uint64_t last; // the last request or answer
    char last_report[64];
    Probe probes[PROBES];
    uint32_t probe_counter;
    uint64_t last_probe;
    uint64_t loss_seen, spikes_seen, large_seen;
    int refused;
};
thread_local Stun* stun_of_thread;

// Milliseconds from then to now; 0 when another thread stamped then after this pass read now.
uint64_t since(uint64_t now, uint64_t then) {
    return now > then ? now - then : 0;
}

uint32_t be32_at(const uint8_t* p) {
    return bytes_be32(p);
}

void put_be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}

void put_be32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

void refuse_answer(const char* what, const char* why) {
    Stun& stun = *stun_of_thread;
    if (++stun.refused <= 20) log_line("online: a %s not taken (%s)", what, why);
}

void clear_probes(void) {
    Stun& stun = *stun_of_thread;
    memset(stun.probes, 0, sizeof stun.probes);
    stun.loss_seen = stun.spikes_seen = stun.large_seen = 0;
    __atomic_store_n(&own_flags, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&own_loss, 0, __ATOMIC_RELAXED);
}

void send_address_request(void) {
    Stun& stun = *stun_of_thread;
    if (!stun.resolved && !nat_resolve_stun_server(&stun.server)) {
        stun.last = lobby_clock_ms();
        stun.requests++;
        return;
    }
    stun.resolved = 1;
    if (stun.requests == 0 && BCryptGenRandom(nullptr, stun.transaction, sizeof stun.transaction,
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        const uint64_t t = lobby_clock_ms() ^ (uint64_t(GetCurrentThreadId()) << 32);
        memcpy(stun.transaction, &t, sizeof t);
    }
    uint8_t request[20];
    nat_stun_request(request, stun.transaction);
    // Stamped before it leaves: its answer may come (and time move on) before sendto returns.
    stun.requests++;
    stun.last = lobby_clock_ms();
    sendto(stun.socket, reinterpret_cast<const char*>(request), sizeof request, 0,
           reinterpret_cast<const sockaddr*>(&stun.server), sizeof stun.server);
}

// The smallest round trip of the probes answered among those sent in the last window_ms; -1
// when none.
int smallest_round_trip(uint64_t now, uint64_t window_ms) {
    Stun& stun = *stun_of_thread;
    int best = -1;
    for (const Probe& p : stun.probes)
        if (p.sequence && p.round_trip >= 0 && since(now, p.sent) <= window_ms &&
            (best < 0 || p.round_trip < best))
            best = p.round_trip;
    return best;
}

void judge_line(uint64_t now) {
    Stun& stun = *stun_of_thread;
    int counted = 0, lost = 0, samples = 0;
    int times[PROBES];
    for (const Probe& p : stun.probes) {
        if (!p.sequence || now < p.sent) continue;
        const uint64_t age = now - p.sent;
        if (age < 1000 || age > 26000) continue;
        counted++;
        if (p.round_trip < 0)
            lost++;
        else if (age <= 6000)
            times[samples++] = p.round_trip;
    }
    int smallest = 0, largest = 0, second = 0;
    for (int i = 0; i < samples; i++) {
        const int t = times[i];
        if (i == 0 || t < smallest) smallest = t;
        if (i == 0 || t > largest) {
            second = i == 0 ? t : largest;
            largest = t;
        } else if (i == 1 || t > second) {
            second = t;
        }
    }
    int due = 0;
    if (lost > 0 && lost < counted) {
        int percent = (lost * 100 + counted / 2) / counted;
        if (percent < 1) percent = 1;
        __atomic_store_n(&own_loss, percent, __ATOMIC_RELAXED);
        stun.loss_seen = now;
        due |= LOBBY_LINE_LOSS;
    }
    if (samples > 0 && second - smallest > 30) {
        stun.spikes_seen = now;
        due |= LOBBY_LINE_SPIKES;
        if (second - smallest > 60) {
            stun.large_seen = now;
            due |= LOBBY_LINE_LARGE_SPIKES;
        }
    }
    const int flags = __atomic_load_n(&own_flags, __ATOMIC_RELAXED);
    if (due & ~flags & (LOBBY_LINE_LOSS | LOBBY_LINE_SPIKES)) {
        const int loss = due & LOBBY_LINE_LOSS, spikes = due & LOBBY_LINE_SPIKES;
        log_line(
            "online: this player's own line has %s%s%s (%d of the last %d probes lost, times %d to %d ms)",
            loss ? "packet loss" : "", loss && spikes ? " and " : "", spikes ? "latency spikes" : "", lost,
            counted, smallest, largest);
    }
    int kept = 0;
    if (stun.loss_seen && now - stun.loss_seen <= 5000) kept |= LOBBY_LINE_LOSS;
    if (stun.spikes_seen && now - stun.spikes_seen <= 5000) kept |= LOBBY_LINE_SPIKES;
    if (stun.large_seen && now - stun.large_seen <= 5000) kept |= LOBBY_LINE_LARGE_SPIKES;
    __atomic_store_n(&own_flags, kept, __ATOMIC_RELAXED);
}

int same_source(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void read_datagram(uint64_t now) {
    Stun& stun = *stun_of_thread;
    uint8_t buffer[DATAGRAM_MAX];
    sockaddr_in from = {};
    int from_length = sizeof from;
    const int n = recvfrom(stun.socket, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                           reinterpret_cast<sockaddr*>(&from), &from_length);
    // Too long for the buffer (WSAEMSGSIZE), a port-unreachable answer to an earlier send
    // (WSAECONNRESET where it is still reported), or an empty datagram: nothing to read.
    if (n <= 0 || from.sin_family != AF_INET) return;
    if (buffer[0] == 'G' || (n > 1 && buffer[0] == 'V' && buffer[1] == 'Q')) {
        netset_test_filter(buffer, n, &from);
        return;
    }
    if (n > 19 && buffer[0] == 0x01 && buffer[1] == 0x01 && memcmp(buffer + 8, "Vexa", 4) == 0) {
        if (!stun.resolved || !same_source(from, stun.server)) {
            refuse_answer("line probe's answer", "not from the STUN server");
            return;
        }
        const uint32_t sequence = be32_at(buffer + 12);
        Probe& p = stun.probes[sequence % PROBES];
        if (p.sequence == sequence && p.round_trip < 0) p.round_trip = int32_t(now - p.sent);
        return;
    }
    nat_read_stun_answer(buffer, n);
}

} // namespace

// ---- interfaces

uint32_t lobby_udp_passes(void) {
    return __atomic_load_n(&passes, __ATOMIC_RELAXED);
}

void lobby_udp_set_socket(uintptr_t socket, int port) {
    __atomic_store_n(&shared_socket, socket, __ATOMIC_RELEASE);
    __atomic_store_n(&shared_port, port, __ATOMIC_RELEASE);
}

int lobby_udp_port(void) {
    return __atomic_load_n(&shared_port, __ATOMIC_ACQUIRE);
}

void lobby_udp_send(const void* bytes, int length, const sockaddr_in* address) {
    const SOCKET s = SOCKET(__atomic_load_n(&shared_socket, __ATOMIC_ACQUIRE));
    if (s == INVALID_SOCKET || !address || length <= 0) return;
    sendto(s, static_cast<const char*>(bytes), length, 0, reinterpret_cast<const sockaddr*>(address),
           sizeof *address);
}

int lobby_own_line_flags(void) {
    return __atomic_load_n(&own_flags, __ATOMIC_RELAXED);
}

int lobby_own_loss(void) {
    return __atomic_load_n(&own_loss, __ATOMIC_RELAXED);
}

void lobby_udp_address_again(void) {
    __atomic_add_fetch(&address_again, 1, __ATOMIC_ACQ_REL);
}

void lobby_udp_forget_reports(void) {
    __atomic_add_fetch(&forget_reports, 1, __ATOMIC_ACQ_REL);
}

void nat_stun_request(uint8_t out[20], const uint8_t transaction_id[12]) {
    put_be16(out, 0x0001);
    put_be16(out + 2, 0);
    put_be32(out + 4, STUN_COOKIE);
    memcpy(out + 8, transaction_id, 12);
}

int nat_stun_mapped_address(const uint8_t* b, int length, const uint8_t transaction_id[12], uint32_t* address,
                            uint16_t* port, const char** why) {
    const char* reason = "no IPv4 address mapped";
    if (length < 20)
        reason = "shorter than a STUN header";
    else if (bytes_be16(b) != 0x0101)
        reason = "not a binding success";
    else if (be32_at(b + 4) != STUN_COOKIE)
        reason = "no magic cookie";
    else if (memcmp(b + 8, transaction_id, 12) != 0)
        reason = "another transaction's";
    else
        for (int at = 20; at + 4 <= length;) {
            const int type = bytes_be16(b + at), size = bytes_be16(b + at + 2);
            if (at + 4 + size > length) {
                reason = "an attribute runs past its end";
                break;
            }
            if (type == 0x0020 && size >= 8 && b[at + 5] == 1) {
                *port = uint16_t(bytes_be16(b + at + 6) ^ 0x2112);
                *address = be32_at(b + at + 8) ^ STUN_COOKIE;
                return 1;
            }
            at += 4 + ((size + 3) & ~3);
        }
    if (why) *why = reason;
    return 0;
}

int nat_resolve_stun_server(sockaddr_in* out) {
    if (!stun_of_thread) return 0;
    Stun& stun = *stun_of_thread;
    char host[LOBBY_ADDRESS_MAX + 1];
    if (port_settings.stun_host[0]) {
        lobby_copy_text(host, sizeof host, port_settings.stun_host);
    } else {
        LobbyAddress address;
        if (!lobby_run_address(&address)) return 0;
        memcpy(host, address.host, sizeof host);
    }
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host, "3478", &hints, &found);
    if (error || !found) {
        if (!stun.resolve_logged++) log_line("online: the STUN server %s not found (error %d)", host, error);
        return 0;
    }
    memcpy(out, found->ai_addr, sizeof *out);
    freeaddrinfo(found);
    return 1;
}

void nat_send_probe(void) {
    if (!stun_of_thread) return;
    Stun& stun = *stun_of_thread;
    if (!stun.resolved) {
        if (!nat_resolve_stun_server(&stun.server)) return;
        stun.resolved = 1;
    }
    const uint32_t sequence = ++stun.probe_counter;
    const uint64_t now = lobby_clock_ms();
    Probe& p = stun.probes[sequence % PROBES];
    p.sent = now;
    p.round_trip = -1;
    p.sequence = sequence;
    uint8_t request[20];
    put_be16(request, 0x0001);
    put_be16(request + 2, 0);
    put_be32(request + 4, STUN_COOKIE);
    memcpy(request + 8, "Vexa", 4);
    put_be32(request + 12, sequence);
    memset(request + 16, 0, 4);
    sendto(stun.socket, reinterpret_cast<const char*>(request), sizeof request, 0,
           reinterpret_cast<const sockaddr*>(&stun.server), sizeof stun.server);
    stun.last_probe = now;
}

int nat_read_stun_answer(const uint8_t* bytes, int length) {
    if (!stun_of_thread) return 0;
    Stun& stun = *stun_of_thread;
    uint32_t address = 0;
    uint16_t port = 0;
    const char* why = "";
    if (!nat_stun_mapped_address(bytes, length, stun.transaction, &address, &port, &why)) {
        refuse_answer("STUN answer", why);
        return 0;
    }
    stun.known = 1;
    stun.last = lobby_clock_ms();
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
             address & 255);
    lobby_report_address(text, port);
    return 1;
}

void lobby_report_address(const char* public_address, unsigned public_port) {
    if (!stun_of_thread) return;
    Stun& stun = *stun_of_thread;
    char local[48] = "";
    if (lobby_is_local()) {
        snprintf(local, sizeof local, "127.0.0.1");
    } else if (stun.resolved) {
        const SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (probe != INVALID_SOCKET) {
            sockaddr_in own = {};
            int size = sizeof own;
            if (connect(probe, reinterpret_cast<const sockaddr*>(&stun.server), sizeof stun.server) == 0 &&
                getsockname(probe, reinterpret_cast<sockaddr*>(&own), &size) == 0)
                inet_ntop(AF_INET, &own.sin_addr, local, sizeof local);
            closesocket(probe);
        }
    }
    const unsigned local_port = unsigned(lobby_udp_port());
    char report[64];
    snprintf(report, sizeof report, "%s %u %s %u", public_address, public_port, local, local_port);
    if (strcmp(report, stun.last_report) == 0) return;
    memcpy(stun.last_report, report, sizeof report);
    lobby_send_for(stun.generation, "address\t%s\t%u\t%s\t%u", public_address, public_port,
                   local[0] ? local : "-", local_port);
    log_line("online: this game's address: %s:%u to the world, %s:%u at home", public_address, public_port,
             local, local_port);
}

void lobby_udp_run(uint32_t generation, uintptr_t socket_value, void* stop_event) {
    const HANDLE stop = stop_event;
    Stun* own = static_cast<Stun*>(calloc(1, sizeof(Stun)));
    if (!own) return;
    stun_of_thread = own;
    Stun& stun = *own;
    stun.generation = generation;
    uint32_t address_seen = __atomic_load_n(&address_again, __ATOMIC_ACQUIRE);
    uint32_t forget_seen = __atomic_load_n(&forget_reports, __ATOMIC_ACQUIRE);
    stun.socket = SOCKET(socket_value);
    clear_probes();
    int probing = 0, was_in = 0, local_reported = 0, lobby_probes = 0;
    int last_edge = -1, last_nat = -1;
    uint64_t last_ping = lobby_clock_ms();
    for (;;) {
        int readable = 0;
        if (stun.socket != INVALID_SOCKET) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(stun.socket, &set);
            timeval wait = {0, 200000};
            readable = select(0, &set, nullptr, nullptr, &wait) == 1;
        } else {
            WaitForSingleObject(stop, 200);
        }
        __atomic_add_fetch(&passes, 1, __ATOMIC_RELAXED);
        if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0 || !lobby_generation_current(generation)) break;
        if (const uint32_t serial = __atomic_load_n(&address_again, __ATOMIC_ACQUIRE);
            serial != address_seen) {
            address_seen = serial;
            stun.requests = 0;
            stun.known = 0;
            stun.last = 0;
            stun.last_report[0] = 0;
            local_reported = 0;
        }
        if (const uint32_t serial = __atomic_load_n(&forget_reports, __ATOMIC_ACQUIRE);
            serial != forget_seen) {
            forget_seen = serial;
            last_edge = last_nat = -1;
        }
        const uint64_t now = lobby_clock_ms();
        const int in = lobby_connection_state() == LOBBY_IN;
        const int local = lobby_is_local();
        const int set_runs = netset_state() == NETSET_RUNNING;
        if (in && !was_in) last_ping = now;
        was_in = in;
        if (in && local) {
            if (!local_reported) {
                lobby_report_address("127.0.0.1", unsigned(lobby_udp_port()));
                local_reported = 1;
            }
        } else if (in) {
            if (stun.known && now - stun.last > 299999) {
                stun.requests = 0;
                stun.known = 0;
                send_address_request();
            } else if (!stun.known && stun.requests < int(REQUESTS_MAX) &&
                       (stun.requests == 0 || now - stun.last > 999)) {
                send_address_request();
            }
        }
        const int should_probe = set_runs && !local;
        if (should_probe != probing) {
            clear_probes();
            probing = should_probe;
        }
        if (probing && now - stun.last_probe >= 250) {
            nat_send_probe();
            judge_line(lobby_clock_ms());
        }
        if (in && !probing) {
            if (!local) {
                const uint64_t interval = lobby_probes < 5 ? 400 : 60000;
                if (lobby_probes == 0 || now - stun.last_probe >= interval) {
                    nat_send_probe();
                    lobby_probes++;
                }
                const int edge = smallest_round_trip(now, 300000);
                if (edge >= 0 && (last_edge < 0 || edge - last_edge > 2 || last_edge - edge > 2) &&
                    lobby_send_for(generation, "edge\t%d", edge) >= 0)
                    last_edge = edge;
            } else if (last_edge != 1 && lobby_send_for(generation, "edge\t%d", 1) >= 0) {
                last_edge = 1;
            }
        }
        if (!in) {
            last_edge = -1;
            lobby_probes = 0;
        }
        if (in) {
            const int ns = nat_state();
            if (ns >= 0 && ns != last_nat && lobby_send_for(generation, "nat\t%d", ns) >= 0) last_nat = ns;
        }
        if (readable) read_datagram(lobby_clock_ms());
        if (in) {
            const uint64_t interval = set_runs ? 5000 : 30000;
            if (now - last_ping >= interval) {
                lobby_send_for(generation, "ping");
                last_ping = now;
            }
            if (set_runs && since(now, lobby_last_received()) > 15000) {
                log_line("online: nothing from the lobby in %d s during a set: its connection made again",
                         15);
                lobby_note_received();
                lobby_connection_close_socket();
            }
        }
    }
    if (stun.refused > 20) log_line("online: %d more STUN answers not taken", stun.refused - 20);
    stun_of_thread = nullptr;
    free(own);
}
