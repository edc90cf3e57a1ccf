/*
 * Runs two test peers against each other over one SimNet. start connects them and fixes the time
 * origin; step moves the clock and refreshes whichever side is due; run repeats step until the
 * frame goal and then the confirmations are reached or time runs out.
 */
#include "rollnet/tests/support/sim_pair.h"

int SimPair::start(const SimPairOptions& options) {
    opts = options;
    start_time = net.now;
    for (int s = 0; s < 2; s++) {
        TestPeerOptions po = options.peer[s];
        po.local_player = s + 1;
        po.remote_ip = "127.0.0.1";
        po.remote_port = net.port(1 - s);
        peers[s].clock = [this] { return net.now; };
        int r = peers[s].start(s, net.transport(s), po);
        if (r) return r;
    }
    return 0;
}

void SimPair::step(uint32_t ms, int frame_limit) {
    for (uint32_t i = 0; i < ms; i++) {
        net.now++;
        if (on_step) on_step(*this);
        for (int s = 0; s < 2; s++) {
            // Computed from the refresh count, not added up, so rounding does not accumulate:
            // phase 7, pace 1 and 3 refreshes give 57 ms.
            double due = opts.phase_ms[s] + refreshes[s] * (1000.0 / 60.0) / opts.pace[s];
            if (static_cast<double>(net.now - start_time) >= due) {
                refreshes[s]++;
                peers[s].refresh(frame_limit);
            }
        }
    }
}

bool SimPair::run(int frames, uint32_t max_ms, uint32_t linger_ms) {
    uint32_t begin = net.now;
    while (net.now - begin < max_ms && (peers[0].state.frame < frames || peers[1].state.frame < frames))
        step(1, frames);
    uint32_t linger_begin = net.now;
    while (net.now - linger_begin < linger_ms &&
           (peers[0].confirmed_frame() < frames - 1 || peers[1].confirmed_frame() < frames - 1))
        step(1, frames);
    return peers[0].state.frame >= frames && peers[1].state.frame >= frames &&
           peers[0].confirmed_frame() >= frames - 1 && peers[1].confirmed_frame() >= frames - 1;
}
