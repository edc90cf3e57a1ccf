#pragma once
// The records the flow's files read and write, through their views (runtime/record_views.tsv).
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <string.h>

inline GameStateView* flow_game(void) {
    return view(game_state());
}
inline FighterView* flow_fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}
// Screen word n: the signed 16-bit word at byte 2n of GameState.screen (n 0-7).
inline int16_t flow_screen_word(int32_t n) {
    int16_t w;
    memcpy(&w, flow_game()->screen + 2 * n, 2);
    return w;
}
inline void flow_set_screen_word(int32_t n, int32_t value) {
    const int16_t w = int16_t(value);
    memcpy(flow_game()->screen + 2 * n, &w, 2);
}
inline SettingsView* flow_settings(void) {
    return view(reinterpret_cast<Settings*>(gmem_settings()));
}
