/*
 * Translates between the host's transport hooks, which speak sockaddr_in in network byte order,
 * and the host-order RollnetAddress used by the rest of the library. init registers the layer with
 * the poll, so each pump drains received packets into the callbacks, while send_to passes a packet
 * to the send hook at once. A missing hook turns its direction into a no-op.
 */
#include "rollnet/network/udp.h"

#include <winsock2.h>

int rollnet_parse_ipv4(const char* text, uint32_t* ip) {
    if (!text) return 0;
    uint32_t value = 0;
    const char* p = text;
    for (int part = 0; part < 4; part++) {
        if (part > 0) {
            if (*p != '.') return 0;
            p++;
        }
        if (*p < '0' || *p > '9') return 0;
        uint32_t number = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            // The digit limit keeps number at 999 or less, so it cannot overflow before the range
            // check. Leading zeros pass within it: "007" reads as 7.
            if (++digits > 3) return 0;
            number = number * 10 + static_cast<uint32_t>(*p - '0');
            p++;
        }
        if (number > 255) return 0;
        value = (value << 8) | number;
    }
    if (*p != '\0') return 0;
    *ip = value;
    return 1;
}

bool rollnet_ipv4_is_unicast(uint32_t ip) {
    return ip != 0 && ip != 0xFFFFFFFFu && (ip >> 28) != 0xE;
}

void Udp::init(uint16_t local_port, Poll* p, Callbacks* c) {
    (void)local_port; // the transport replaces the socket
    poll = p;
    callbacks = c;
    poll->register_loop(this);
}

void Udp::send_to(const uint8_t* bytes, int length, int flags, const RollnetAddress& destination) {
    (void)flags;
    if (!hooks.send) return;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    // The swap assumes a little-endian host: 0x1B58 becomes 0x581B, stored as the bytes 1B 58.
    to.sin_port = static_cast<u_short>((destination.port >> 8) | (destination.port << 8));
    uint32_t ip = destination.ip;
    uint8_t* a = reinterpret_cast<uint8_t*>(&to.sin_addr);
    a[0] = static_cast<uint8_t>(ip >> 24);
    a[1] = static_cast<uint8_t>(ip >> 16);
    a[2] = static_cast<uint8_t>(ip >> 8);
    a[3] = static_cast<uint8_t>(ip);
    hooks.send(hooks.context, bytes, length, &to);
}

bool Udp::on_loop_poll(void* cookie) {
    (void)cookie;
    if (!hooks.receive) return true;
    uint8_t buffer[UDP_RECEIVE_BUFFER];
    for (;;) {
        sockaddr_in from = {};
        int length = hooks.receive(hooks.context, buffer, sizeof buffer, &from);
        // Zero or a negative length ends the drain; a rejected packet only skips to the next one.
        if (length <= 0) break;
        // A hook that reports more than it could copy, or a source that is not IPv4, is not
        // a packet we can trust.
        if (length > static_cast<int>(sizeof buffer) || from.sin_family != AF_INET) continue;
        const uint8_t* a = reinterpret_cast<const uint8_t*>(&from.sin_addr);
        RollnetAddress source;
        source.ip = (static_cast<uint32_t>(a[0]) << 24) | (static_cast<uint32_t>(a[1]) << 16) |
                    (static_cast<uint32_t>(a[2]) << 8) | a[3];
        source.port = static_cast<uint16_t>((from.sin_port >> 8) | (from.sin_port << 8));
        callbacks->on_msg(source, buffer, length);
    }
    return true;
}
