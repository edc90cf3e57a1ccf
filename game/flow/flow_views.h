#pragma once
// The records the flow's files read and write, through their views (runtime/record_views.tsv).
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

inline GameStateView* flow_game(void) {
    return view(game_state());
}
inline FighterView* flow_fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}
inline SettingsView* flow_settings(void) {
    return view(reinterpret_cast<Settings*>(gmem_settings()));
}
