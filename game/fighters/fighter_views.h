#pragma once
// The records the engine's files read and write, through their views (runtime/record_views.tsv).
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

inline GameStateView* game_state_view(void) {
    return view(game_state());
}
inline BattleView* battle_view(void) {
    return view(reinterpret_cast<Battle*>(gmem_battle()));
}
