#pragma once
// A simulated line between two in-process sessions, with an injected millisecond clock:
// each direction can lose, delay (reordering follows from the spread), and duplicate packets,
// all from a seeded generator so that a run is the same every time. The sessions' own random
// numbers (their magics, their handshake numbers) come from a second generator of the same
// seed. Side 0 is 127.0.0.1:7001, side 1 is 127.0.0.1:7002.

#include <stdint.h>

#include <deque>
#include <vector>

#include "rollnet/rollnet.h"
#include "rollnet/tests/support/test_game.h"

struct LineConditions {
    int loss_percent = 0;
    int delay_min_ms = 0;
    int delay_max_ms = 0;
    int duplicate_percent = 0;
    bool cut = false; // nothing gets through
};

struct SimPacket {
    uint32_t deliver_at;
    uint64_t order; // ties keep the sending order
    std::vector<uint8_t> bytes;
    uint32_t source_ip;   // host order
    uint16_t source_port; // host order
};

struct SimDirectionStats {
    int64_t packets = 0;
    int64_t bytes = 0;
};

class SimNet {
  public:
    explicit SimNet(uint32_t seed, uint32_t start_time = 1000);

    uint32_t now = 0;
    LineConditions line[2]; // line[s]: packets sent by side s
    SimDirectionStats sent[2];
    uint32_t last_delivery[2] = {0, 0}; // when side s last received a packet
    std::vector<uint8_t> last_input[2]; // the last input message side s sent
    uint16_t sent_magic[2] = {0, 0};    // the first two bytes of side s's last packet: its magic

    RollnetTransport transport(int side);
    uint16_t port(int side) const { return static_cast<uint16_t>(7001 + side); }

    // A packet from anywhere, delivered to side at once.
    void inject(int side, const uint8_t* bytes, int length, uint32_t source_ip, uint16_t source_port);
    // Packets sent by side so far (taken out of the line, never delivered), for inspection.
    std::vector<std::vector<uint8_t>> take_sent(int side);
    void keep_sent(int side, bool on) { keep[side] = on; }

    void send(int side, const uint8_t* bytes, int length, const sockaddr_in* to);
    int receive(int side, uint8_t* buffer, int capacity, sockaddr_in* from);

  private:
    uint32_t random();
    struct Link {
        SimNet* net;
        int side;
    };
    Link links[2];
    std::deque<SimPacket> inbox[2];
    std::vector<std::vector<uint8_t>> kept[2];
    bool keep[2] = {false, false};
    TestRandom rng;
    TestRandom session_rng;
    uint64_t order = 0;
};
