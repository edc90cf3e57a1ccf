#pragma once
// Two test peers in one process over a SimNet: each refreshes at its own 60 Hz pace on the
// simulated clock, which moves 1 ms a step. Deterministic for a given seed.

#include <functional>

#include "rollnet/tests/support/sim_net.h"
#include "rollnet/tests/support/test_peer.h"

struct SimPairOptions {
    TestPeerOptions peer[2];
    double pace[2] = {1.0, 1.0}; // 1.02: that side's frames come 2 % faster
    int phase_ms[2] = {0, 7};    // offsets of the two sides' refreshes
};

class SimPair {
  public:
    explicit SimPair(uint32_t seed) : net(seed) {}

    // Slots 0 and 1; player 1 is side 0. Returns the first non-zero result.
    int start(const SimPairOptions& options);

    // Steps until both sides ran `frames` frames (or max_ms passed), then lets both idle up to
    // linger_ms more until each has confirmed frame frames - 1. Returns true when both got there.
    bool run(int frames, uint32_t max_ms, uint32_t linger_ms = 2000);

    // Advances the simulated clock by ms, refreshing each side when its frame is due.
    void step(uint32_t ms, int frame_limit = -1);

    // Called once a simulated millisecond, before the refreshes.
    std::function<void(SimPair&)> on_step;

    SimNet net;
    TestPeer peers[2];

  private:
    SimPairOptions opts;
    uint32_t start_time = 0;
    int refreshes[2] = {0, 0};
};
