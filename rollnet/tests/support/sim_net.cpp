/*
 * Carries packets between two in-process sessions on a simulated clock. The hooks made for a side
 * lead through its Link to send, which applies that direction's line conditions and queues copies
 * for the other side, and to receive, which hands out what is due. Nothing here moves the clock; a
 * queued packet waits until its user has advanced now far enough. The hooks hold a pointer into
 * the SimNet, so it must stay in place while a session uses them.
 */
#include "rollnet/tests/support/sim_net.h"

#include <winsock2.h>

#include <algorithm>

// The two generators are seeded differently and drawn separately, so changed line conditions do
// not shift the line of numbers the sessions get.
SimNet::SimNet(uint32_t seed, uint32_t start_time)
    : now(start_time), rng(seed * 747796405u + 2891336453u), session_rng(seed * 2246822519u + 374761393u) {
    for (int s = 0; s < 2; s++)
        links[s] = Link{this, s};
}

uint32_t SimNet::random() {
    return rng.next();
}

RollnetTransport SimNet::transport(int side) {
    RollnetTransport t = {};
    t.context = &links[side];
    t.send = [](void* context, const uint8_t* bytes, int32_t length, const sockaddr_in* to) {
        Link* link = static_cast<Link*>(context);
        link->net->send(link->side, bytes, length, to);
    };
    t.receive = [](void* context, uint8_t* buffer, int32_t capacity, sockaddr_in* from) -> int32_t {
        Link* link = static_cast<Link*>(context);
        return link->net->receive(link->side, buffer, capacity, from);
    };
    t.clock_ms = [](void* context) { return static_cast<Link*>(context)->net->now; };
    t.random32 = [](void* context) { return static_cast<Link*>(context)->net->session_rng.next(); };
    return t;
}

void SimNet::send(int side, const uint8_t* bytes, int length, const sockaddr_in* to) {
    // Counted before any loss, cut or keeping: the statistics show what was sent, not what
    // arrived.
    sent[side].packets++;
    sent[side].bytes += length;
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    if (length >= 2) sent_magic[side] = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    if (length > 4 && bytes[4] == 3) last_input[side].assign(bytes, bytes + length);
    if (keep[side]) {
        kept[side].emplace_back(bytes, bytes + length);
        return;
    }
    const LineConditions& c = line[side];
    int other = 1 - side;
    // Only packets for the other side's address arrive.
    if (ntohs(to->sin_port) != port(other) || ntohl(to->sin_addr.s_addr) != 0x7F000001u) return;
    if (c.cut) return;
    int copies = 1 + (c.duplicate_percent && static_cast<int>(random() % 100) < c.duplicate_percent ? 1 : 0);
    for (int i = 0; i < copies; i++) {
        // Loss and delay are drawn anew for each copy, so one duplicate can vanish or overtake the
        // other.
        if (c.loss_percent && static_cast<int>(random() % 100) < c.loss_percent) continue;
        // With limits 30 and 60 the spread is 30, and random() % 31 adds 0 to 30, so both limits
        // can occur.
        int spread = c.delay_max_ms - c.delay_min_ms;
        uint32_t delay = static_cast<uint32_t>(c.delay_min_ms +
                                               (spread > 0 ? static_cast<int>(random() % (spread + 1)) : 0));
        inbox[other].push_back(SimPacket{now + delay, order++, std::vector<uint8_t>(bytes, bytes + length),
                                         0x7F000001u, port(side)});
    }
}

void SimNet::inject(int side, const uint8_t* bytes, int length, uint32_t source_ip, uint16_t source_port) {
    // Order 0 at the front wins a tie at the same time, but a packet due earlier still goes first.
    inbox[side].push_front(
        SimPacket{now, 0, std::vector<uint8_t>(bytes, bytes + length), source_ip, source_port});
}

std::vector<std::vector<uint8_t>> SimNet::take_sent(int side) {
    std::vector<std::vector<uint8_t>> out;
    out.swap(kept[side]);
    return out;
}

int SimNet::receive(int side, uint8_t* buffer, int capacity, sockaddr_in* from) {
    std::deque<SimPacket>& box = inbox[side];
    // The earliest due packet goes first; later-sent ones with a shorter delay overtake.
    auto best = box.end();
    for (auto it = box.begin(); it != box.end(); ++it) {
        // The signed difference survives a wrap of the clock: now 5 and deliver_at 0xFFFFFFFB give
        // 10, which is due.
        if (static_cast<int32_t>(now - it->deliver_at) < 0) continue;
        if (best == box.end() || static_cast<int32_t>(it->deliver_at - best->deliver_at) < 0 ||
            (it->deliver_at == best->deliver_at && it->order < best->order))
            best = it;
    }
    if (best == box.end()) return 0;
    int length = static_cast<int>(std::min<size_t>(best->bytes.size(), static_cast<size_t>(capacity)));
    std::copy(best->bytes.begin(), best->bytes.begin() + length, buffer);
    from->sin_family = AF_INET;
    from->sin_port = htons(best->source_port);
    from->sin_addr.s_addr = htonl(best->source_ip);
    box.erase(best);
    last_delivery[side] = now;
    return length;
}
