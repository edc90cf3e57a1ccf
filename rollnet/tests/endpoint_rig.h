#pragma once
// A peer endpoint over a fake line for the endpoint tests: every packet it sends is decoded
// into `sent`, the clock is `now`, and the test plays the peer by handing it messages.

#include <string.h>

#include <vector>

#include "rollnet/bitvector.h"
#include "rollnet/network/poll.h"
#include "rollnet/network/udp.h"
#include "rollnet/network/udp_msg.h"
#include "rollnet/network/udp_proto.h"

struct FakeLine {
    uint32_t now = 50000;
    std::vector<UdpMsg*> sent;

    ~FakeLine() { clear(); }
    void clear() {
        for (UdpMsg* m : sent)
            delete m;
        sent.clear();
    }

    RollnetTransport transport() {
        RollnetTransport t = {};
        t.context = this;
        t.send = [](void* c, const uint8_t* bytes, int32_t length, const sockaddr_in*) {
            UdpMsg* m = new UdpMsg;
            if (UdpMsg::decode(bytes, length, m))
                static_cast<FakeLine*>(c)->sent.push_back(m);
            else
                delete m;
        };
        t.receive = [](void*, uint8_t*, int32_t, sockaddr_in*) -> int32_t { return 0; };
        t.clock_ms = [](void* c) { return static_cast<FakeLine*>(c)->now; };
        return t;
    }

    int count(uint8_t type) const {
        int n = 0;
        for (const UdpMsg* m : sent)
            n += m->hdr.type == type;
        return n;
    }
    const UdpMsg* last(uint8_t type) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if ((*it)->hdr.type == type) return *it;
        return nullptr;
    }
};

// The stream of an input message: each frame coded against the one before it, the first
// against base. Written here on its own so that it checks the library's reader and writer.
inline void write_input_stream(UdpMsg* msg, const std::vector<uint32_t>& words, uint32_t base) {
    int offset = 0;
    uint32_t prev = base;
    for (uint32_t w : words) {
        for (int i = 0; i < 32; i++) {
            if (((w ^ prev) >> i) & 1) {
                bitvector_set_bit(msg->u.input.bits, &offset);
                if ((w >> i) & 1)
                    bitvector_set_bit(msg->u.input.bits, &offset);
                else
                    bitvector_clear_bit(msg->u.input.bits, &offset);
                bitvector_write_nibblet(msg->u.input.bits, i, &offset);
            }
        }
        bitvector_clear_bit(msg->u.input.bits, &offset);
        prev = w;
    }
    msg->u.input.num_bits = static_cast<uint16_t>(offset);
    msg->u.input.input_size = words.empty() ? 0 : 4;
}

// Reads the words of a stream back, the first coded against base.
inline std::vector<uint32_t> read_input_stream(const UdpMsg& msg, uint32_t base) {
    std::vector<uint32_t> words;
    int offset = 0;
    uint32_t w = base;
    while (offset < msg.u.input.num_bits) {
        while (bitvector_read_bit(msg.u.input.bits, &offset)) {
            int on = bitvector_read_bit(msg.u.input.bits, &offset);
            int i = bitvector_read_nibblet(msg.u.input.bits, &offset);
            w = on ? (w | (1u << i)) : (w & ~(1u << i));
        }
        words.push_back(w);
    }
    return words;
}

class EndpointRig : public Udp::Callbacks {
  public:
    static constexpr uint16_t PEER_MAGIC = 0x4242;

    FakeLine line;
    Poll poll;
    Udp udp;
    UdpProtocol ep;
    ConnectStatus status[ROLLNET_MAX_PLAYERS];
    uint16_t peer_seq = 0;

    EndpointRig() : poll(clock, &line), udp(line.transport()) {
        for (ConnectStatus& s : status)
            s = ConnectStatus::connected_at(-1);
        udp.init(0, &poll, this);
        ep.init(&udp, poll, 1, "127.0.0.1", 7002, status);
        ep.set_expected_input_size(4);
    }

    void on_msg(const RollnetAddress& from, const uint8_t* bytes, int length) override {
        if (ep.handles_msg(from)) ep.on_msg(bytes, length);
    }

    // Hands the endpoint a message from the peer (magic and next sequence filled in unless
    // keep_header).
    void deliver(UdpMsg msg, bool keep_header = false) {
        if (!keep_header) {
            msg.hdr.magic = PEER_MAGIC;
            msg.hdr.sequence_number = peer_seq++;
        }
        uint8_t wire[UDP_MSG_MAX_WIRE_SIZE];
        int n = msg.encode(wire, sizeof wire);
        ep.on_msg(wire, n);
    }

    void pump() { poll.pump(0); }

    void advance(uint32_t ms) {
        line.now += ms;
        pump();
    }

    std::vector<UdpProtocol::Event> events() {
        std::vector<UdpProtocol::Event> out;
        UdpProtocol::Event e;
        while (ep.get_event(e))
            out.push_back(e);
        return out;
    }

    // Answers the last sync request.
    void reply_to_sync() {
        const UdpMsg* request = line.last(UdpMsg::SyncRequest);
        UdpMsg reply(UdpMsg::SyncReply);
        reply.u.sync_reply.random_reply = request ? request->u.sync_request.random_request : 0;
        deliver(reply);
    }

    // Runs the whole handshake and drains its events.
    void handshake() {
        ep.synchronize();
        for (int i = 0; i < UDP_PROTO_NUM_SYNC_PACKETS; i++)
            reply_to_sync();
        events();
    }

    UdpMsg peer_inputs(int start, const std::vector<uint32_t>& words, uint32_t base, int ack_frame = -1) {
        UdpMsg m(UdpMsg::Input);
        for (ConnectStatus& s : m.u.input.peer_connect_status)
            s = ConnectStatus::connected_at(-1);
        m.u.input.start_frame = start;
        m.u.input.ack_frame = ack_frame;
        write_input_stream(&m, words, base);
        return m;
    }

    GameInput local_input(int frame, uint32_t word) {
        GameInput in;
        in.init(frame, reinterpret_cast<const uint8_t*>(&word), 4);
        return in;
    }

  private:
    static uint32_t clock(void* c) { return static_cast<FakeLine*>(c)->now; }
};
