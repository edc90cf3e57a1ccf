/*
 * Steps a small integer game, hashes its state and replays recorded frames to check them.
 * Replaying from a fresh state exposes a session whose rollbacks left a different result than
 * straight play with the same final inputs.
 */
#include "rollnet/tests/support/test_game.h"

#include <string.h>

void test_game_init(TestGameState* state) {
    memset(state, 0, sizeof *state);
    state->rng = 0x12345678u;
    state->players[0].x = -100;
    state->players[1].x = 100;
}

void test_game_step(TestGameState* s, const uint32_t inputs[2]) {
    s->rng = s->rng * 1664525u + 1013904223u;
    for (int p = 0; p < 2; p++) {
        TestGamePlayer& pl = s->players[p];
        uint32_t in = inputs[p];
        for (int bit = 0; bit < 32; bit++) {
            // Every bit moves the state differently, so no two inputs fold the same way.
            uint32_t on = (in >> bit) & 1u;
            pl.history =
                ((pl.history << 1) | (pl.history >> 31)) ^ (on * (0x9E3779B9u + static_cast<uint32_t>(bit)));
        }
        // The low four bits, 0 to 15, become a move of -7 to +8.
        pl.x += static_cast<int32_t>(in & 0xFu) - 7;
        pl.y = (pl.y + static_cast<int32_t>((in >> 4) & 0x7u)) % 1000;
        pl.meter = static_cast<int32_t>((static_cast<uint32_t>(pl.meter) * 31u + (in >> 8) + (s->rng >> 16)) %
                                        100000u);
    }
    s->frame++;
}

uint32_t test_game_checksum(const TestGameState* state) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(state);
    // FNV-1a over the raw bytes of the state, so each field counts, frame number included.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < sizeof *state; i++)
        h = (h ^ bytes[i]) * 16777619u;
    return h;
}

uint32_t ScriptedInput::input_for(int frame) {
    // Segments last 2 + (0 to 28) frames. Asking for an earlier frame returns the current value,
    // not the old one.
    while (frame >= segment_end) {
        value = rng.next();
        segment_end += 2 + static_cast<int>(rng.next() % 29);
    }
    return value;
}

int test_game_first_mismatch(const std::vector<FrameRecord>& records, int last) {
    TestGameState state;
    test_game_init(&state);
    for (int f = 0; f <= last; f++) {
        // A frame missing from the records counts as a mismatch.
        if (f >= static_cast<int>(records.size()) || !records[f].valid) return f;
        test_game_step(&state, records[f].inputs);
        if (test_game_checksum(&state) != records[f].checksum) return f;
    }
    return -1;
}
