#pragma once
// The match objects' tests' common ground: a fresh program (the kit's reset) and the records
// they read, and the count of random draws made since a mark, counted on RandomState itself.
#include "game/testkit/kit.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include <gtest/gtest.h>
#include <string.h>

class EffectsTest : public ::testing::Test {
  protected:
    void SetUp() override { kit_reset(); }
    void TearDown() override { kit_reset(); }
    static GameStateView* game() { return view(game_state()); }
    static FighterView* fighter(int side) { return view(reinterpret_cast<Fighter*>(gmem_fighter(side))); }
    static Fighter* fighter_record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
    static BattleView* battle() { return view(reinterpret_cast<Battle*>(gmem_battle())); }
    static StageScreenView* screen() { return view(reinterpret_cast<StageScreen*>(gmem_stage_screen())); }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }

    // RandomState as its two bytes, and the draws that lead from one state to another (-1 when
    // more than 1000 would).
    static uint16_t random_mark() {
        uint16_t w;
        memcpy(&w, gmem_random_state(), 2);
        return w;
    }
    static int draws_since(uint16_t mark) {
        uint8_t pair[2];
        memcpy(pair, &mark, 2);
        const uint16_t now = random_mark();
        for (int n = 0; n <= 1000; ++n) {
            uint16_t w;
            memcpy(&w, pair, 2);
            if (w == now) return n;
            const uint32_t v = uint32_t(pair[0]) * 256 + pair[1];
            const uint8_t b = uint8_t((v * 3) >> 8);
            pair[0] = b;
            pair[1] = uint8_t(pair[1] + b);
        }
        return -1;
    }
    // A RandomState whose next draw gives value (one that the draw changes: states (0, x) of
    // x below 86 stand still).
    static void next_draw_gives(int value) {
        for (uint32_t w = 0x100; w < 0x10000; ++w) {
            const uint8_t pair[2] = {uint8_t(w >> 8), uint8_t(w)};
            const uint8_t b = uint8_t(((uint32_t(pair[0]) * 256 + pair[1]) * 3) >> 8);
            if (uint8_t(pair[1] + b) == value && b != pair[0]) {
                memcpy(gmem_random_state(), pair, 2);
                return;
            }
        }
        FAIL() << "no state draws " << value;
    }
};
