// The rollback library's own cost: per frame (idle + add + synchronize + advance, without the
// game's work and the simulated line's) with no rollback and with a rollback every frame as
// deep as the prediction barrier allows (the peer's inputs arrive 8 frames late and always
// differ from the prediction);
// encoding and decoding of an input message; bytes and packets a second each way.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "rollnet/bitvector.h"
#include "base/bench/bench_smoke.h"
#include "rollnet/network/log.h"
#include "rollnet/network/platform.h"
#include "rollnet/network/udp_msg.h"
#include "rollnet/tests/support/sim_pair.h"

namespace {

// Raw performance counter ticks. Differences are summed as integers and converted once by us_of,
// which avoids rounding in each sample.
int64_t ticks() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double us_of(int64_t t) {
    // The counter frequency is fixed while the system runs, so it is read once. At 10 MHz per_us
    // is 10, and 250 ticks become 25 microseconds.
    static double per_us = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    return static_cast<double>(t) / per_us;
}

// Times the simulated line's hooks so that their cost can be taken out.
struct TimedTransport {
    RollnetTransport inner;
    int64_t line_ticks = 0;

    // The returned hooks carry this object as their context, so it must stay at the same address
    // for as long as the transport is used, and inner must be filled in beforehand.
    RollnetTransport wrap() {
        RollnetTransport t = inner;
        t.context = this;
        t.send = [](void* c, const uint8_t* b, int32_t l, const sockaddr_in* to) {
            auto* self = static_cast<TimedTransport*>(c);
            int64_t s = ticks();
            self->inner.send(self->inner.context, b, l, to);
            self->line_ticks += ticks() - s;
        };
        t.receive = [](void* c, uint8_t* b, int32_t cap, sockaddr_in* from) -> int32_t {
            auto* self = static_cast<TimedTransport*>(c);
            int64_t s = ticks();
            int32_t n = self->inner.receive(self->inner.context, b, cap, from);
            self->line_ticks += ticks() - s;
            return n;
        };
        // The clock is only forwarded, not timed, so its cost stays in the library's figure.
        t.clock_ms = [](void* c) {
            auto* self = static_cast<TimedTransport*>(c);
            return self->inner.clock_ms(self->inner.context);
        };
        // Every hook of the inner line takes the inner context, the random source too.
        if (inner.random32)
            t.random32 = [](void* c) {
                auto* self = static_cast<TimedTransport*>(c);
                return self->inner.random32(self->inner.context);
            };
        return t;
    }
};

// Side 0 of a pair is measured: each of its refreshes is timed whole, then the game's and the
// line's ticks are taken out.
void frame_cost(const char* name, int late_ms, bool changing_inputs) {
    SimNet net(42);
    net.line[1].delay_min_ms = net.line[1].delay_max_ms = late_ms; // side 1's inputs reach side 0 late
    TimedTransport timed[2];
    TestPeer peers[2];
    for (int s = 0; s < 2; s++) {
        timed[s].inner = net.transport(s);
        // The clock reads the simulated time by reference; net is declared before the peers and
        // therefore outlives them.
        peers[s].clock = [&net] { return net.now; };
        if (changing_inputs)
            peers[s].input = [](int frame) { return static_cast<uint32_t>(frame) * 2654435761u; };
        else
            peers[s].input = [](int) { return 0x11u; };
        TestPeerOptions o;
        o.local_player = s + 1;
        o.remote_port = net.port(1 - s);
        peers[s].start(s, timed[s].wrap(), o);
    }
    int64_t measured = 0, frames = 0;
    int64_t game_before = 0, line_before = 0;
    // Side 1 starts 7 ms later, so the two sides do not refresh in the same millisecond.
    double next[2] = {0, 7};
    const int run_ms = bench_count(120000, 4000); // measured from 3,000 on
    for (int ms = 0; ms < run_ms; ms++) {
        net.now++;
        for (int s = 0; s < 2; s++) {
            if (ms < next[s]) continue;
            // The fractional step keeps the average at 60 refreshes a second: side 0 runs at 0, 17
            // and 34 ms.
            next[s] += 1000.0 / 60.0;
            // Side 1 and the first 3,000 ms run untimed, which keeps the handshake and the start
            // out of the figure.
            if (s == 1 || ms < 3000) {
                peers[s].refresh();
                continue;
            }
            game_before = peers[0].game_ticks;
            line_before = timed[0].line_ticks;
            int before_frame = peers[0].state.frame;
            int64_t t0 = ticks();
            peers[0].refresh();
            int64_t spent = ticks() - t0;
            // The game and line counters grow inside refresh, so only their increase during this
            // call is subtracted.
            measured += spent - (peers[0].game_ticks - game_before) - (timed[0].line_ticks - line_before);
            // A refresh that does not advance the game adds its time but no frame, so waiting is
            // charged to the frames that did run.
            frames += peers[0].state.frame > before_frame;
        }
    }
    // Without a measured frame the result is 0 rather than a division by zero.
    double per_frame = frames ? us_of(measured) / static_cast<double>(frames) : 0.0;
    printf("%-34s %8.2f us a frame over %lld frames (%d rollbacks, deepest %d, %d frames run again)\n", name,
           per_frame, static_cast<long long>(frames), peers[0].rollbacks, peers[0].max_rollback_depth,
           peers[0].frames_run_again);
}

void message_cost() {
    UdpMsg msg(UdpMsg::Input);
    msg.hdr.magic = 0x1234;
    msg.u.input.start_frame = 100;
    msg.u.input.input_size = 4;
    msg.u.input.ack_frame = 99;
    // Eight pending frames, a few bits changing in each.
    int offset = 0;
    // Each frame has three changes followed by a clear bit that ends its list. The positions are
    // taken modulo 32 because an input of 4 bytes has 32 bits: frame 7, change 2 gives 59 % 32 =
    // 27.
    for (int f = 0; f < 8; f++) {
        for (int e = 0; e < 3; e++) {
            bitvector_set_bit(msg.u.input.bits, &offset);
            bitvector_set_bit(msg.u.input.bits, &offset);
            bitvector_write_nibblet(msg.u.input.bits, (f * 7 + e * 5) % 32, &offset);
        }
        bitvector_clear_bit(msg.u.input.bits, &offset);
    }
    // The write offset has moved past every bit written, so it is also the length of the stream.
    msg.u.input.num_bits = static_cast<uint16_t>(offset);
    uint8_t wire[UDP_MSG_MAX_WIRE_SIZE];
    const int rounds = bench_count(200000, 10);
    int size = 0;
    int64_t t0 = ticks();
    for (int i = 0; i < rounds; i++) {
        // The cast wraps after 65,535, which is harmless here since only the encoding time
        // matters.
        msg.hdr.sequence_number = static_cast<uint16_t>(i);
        size = msg.encode(wire, sizeof wire);
    }
    int64_t t1 = ticks();
    UdpMsg out;
    int ok = 0;
    // Decodes the bytes left by the last encode. The printed count equals the number of rounds
    // only if each decode and check succeeded, which shows that the full path was timed.
    for (int i = 0; i < rounds; i++) {
        ok += UdpMsg::decode(wire, size, &out) && out.input_holds_together(4, 100);
    }
    int64_t t2 = ticks();
    printf("input message of 8 frames (%d bytes): encode %.3f us, decode and check %.3f us (%d ok)\n", size,
           us_of(t1 - t0) / rounds, us_of(t2 - t1) / rounds, ok);
}

void traffic(int loss) {
    SimPair pair(7);
    // Both directions get the same conditions, so the two sides can be compared.
    for (LineConditions& c : pair.net.line)
        c = LineConditions{loss, 20, 40, 0, false};
    SimPairOptions options;
    options.peer[0].frame_delay = options.peer[1].frame_delay = 3;
    pair.start(options);
    pair.step(3000); // the handshake and a first second
    // The totals so far are saved and subtracted later, so the handshake does not count towards
    // the rates.
    SimDirectionStats start[2] = {pair.net.sent[0], pair.net.sent[1]};
    const int seconds = bench_count(60, 1);
    pair.step(seconds * 1000);
    for (int s = 0; s < 2; s++) {
        double packets = static_cast<double>(pair.net.sent[s].packets - start[s].packets) / seconds;
        double bytes = static_cast<double>(pair.net.sent[s].bytes - start[s].bytes) / seconds;
        // Each packet adds 20 bytes of IPv4 header and 8 of UDP: 60 packets a second add 1,680
        // bytes.
        printf("%2d %% loss, side %d sends: %6.1f packets/s, %7.0f bytes/s payload, %7.0f bytes/s with "
               "UDP/IPv4 headers\n",
               loss, s + 1, packets, bytes, bytes + 28 * packets);
    }
}

} // namespace

// Times small operations one after another, each span ending where the next begins. The results
// are added up and printed so that the loops keep a visible effect.
void primitive_cost() {
    const int rounds = bench_count(20000, 10);
    int64_t t0 = ticks();
    int on = 0;
    for (int i = 0; i < rounds; i++)
        on += rollnet_log_enabled();
    int64_t t1 = ticks();
    // Creating the event falls into the wait span and closing it into the clock span; each happens
    // once and is spread over all rounds.
    void* event = rollnet_event_create();
    for (int i = 0; i < rounds; i++)
        rollnet_wait_any(&event, 1, 0);
    int64_t t2 = ticks();
    rollnet_event_close(event);
    uint32_t sum = 0;
    for (int i = 0; i < rounds; i++)
        sum += rollnet_clock_ms();
    int64_t t3 = ticks();
    // Covers allocation, construction and release of one message record together.
    for (int i = 0; i < rounds; i++)
        delete new UdpMsg(UdpMsg::Input);
    int64_t t4 = ticks();
    for (int i = 0; i < rounds; i++)
        sum += rollnet_random32();
    int64_t t5 = ticks();
    printf("log switch check %.3f us (%d on), poll wait %.3f us, clock %.3f us, message record %.3f us, "
           "random %.3f us (%u)\n",
           us_of(t1 - t0) / rounds, on, us_of(t2 - t1) / rounds, us_of(t3 - t2) / rounds,
           us_of(t4 - t3) / rounds, us_of(t5 - t4) / rounds, sum & 1);
}

int main() {
    primitive_cost();
    printf("rollnet: the library's own cost (the game's work and the simulated line taken out)\n");
    frame_cost("no rollback", 1, false);
    // At 60 frames a second 140 ms is about 8.4 frames, which brings the peer's inputs to the
    // depth of the prediction barrier.
    frame_cost("a rollback every frame", 140, true);
    message_cost();
    traffic(0);
    traffic(10);
    return 0;
}
