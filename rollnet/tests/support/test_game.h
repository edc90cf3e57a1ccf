#pragma once
// A tiny deterministic game for the rollback tests: a frame number, an integer generator and
// two players with a few integer fields, into which every bit of both 4-byte inputs is folded
// each frame. A load that does not restore, or an input left out, shows in the checksum.

#include <stdint.h>

#include <vector>

struct TestGamePlayer {
    int32_t x;
    int32_t y;
    int32_t meter;
    uint32_t history; // every input bit ever seen, folded
};

struct TestGameState {
    int32_t frame;
    uint32_t rng;
    TestGamePlayer players[2];
};

void test_game_init(TestGameState* state);

// One frame with both players' 4-byte inputs.
void test_game_step(TestGameState* state, const uint32_t inputs[2]);

uint32_t test_game_checksum(const TestGameState* state);

// The tests' xorshift generator: the same numbers for the same seed everywhere.
struct TestRandom {
    uint32_t state;
    explicit TestRandom(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// A player's scripted input: a new random word every 2 to 30 frames, from a seed. Ask for
// frames in order (the same frame again is fine).
class ScriptedInput {
  public:
    explicit ScriptedInput(uint32_t seed) : rng(seed * 2654435761u + 1) {}
    uint32_t input_for(int frame);

  private:
    TestRandom rng;
    int segment_end = 0;
    uint32_t value = 0;
};

// One frame as a side ran it last (after any rollback).
struct FrameRecord {
    bool valid;
    uint32_t inputs[2];
    int32_t flags;
    uint32_t checksum; // of the state after the frame
};

// Runs frames 0..last with the recorded inputs from a fresh state; returns the first frame
// whose checksum differs from the record, or -1 when all match.
int test_game_first_mismatch(const std::vector<FrameRecord>& records, int last);
