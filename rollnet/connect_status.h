#pragma once
// One player queue's connect status as the sessions exchange it: bit 0 is set once the
// player is disconnected, bits 1-31 hold the queue's last frame (signed, -1 for none).

#include <stdint.h>

struct ConnectStatus {
    uint32_t word;

    static ConnectStatus connected_at(int32_t frame) {
        return ConnectStatus{static_cast<uint32_t>(frame) << 1};
    }

    bool disconnected() const { return (word & 1u) != 0; }
    int32_t last_frame() const { return static_cast<int32_t>(word) >> 1; }
    void set_disconnected(bool on) { word = on ? (word | 1u) : (word & ~1u); }
    void set_last_frame(int32_t frame) { word = (static_cast<uint32_t>(frame) << 1) | (word & 1u); }
};
static_assert(sizeof(ConnectStatus) == 4, "a connect status travels as one 32-bit word");

enum { ROLLNET_MAX_PLAYERS = 4 }; // the connect status table's slots
