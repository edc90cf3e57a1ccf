#pragma once
// Small helpers shared by the hit modules' files (boxes, resolution, reactions, guard and the
// reaction states); not for other callers.
#include "game/fighters/fighter_views.h"
#include "base/log.h"

// Logs a value that made nothing run, once a run for each `logged` word.
inline void once(int* logged, const char* text, int value) {
    if (!(*logged)++) log_line("hits: %s (%d); nothing runs", text, value);
}

// The training dummy's guard time of a side (its byte of Battle.dummy_guard_time).
inline uint8_t* dummy_guard_time(int side) {
    return reinterpret_cast<uint8_t*>(&battle_view()->dummy_guard_time) + (side & 1);
}
