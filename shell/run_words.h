#pragma once
// The run-wide words: the few values of this run that every layer reads (the frame loop's
// counters, the game's language flag, the port's rules word). They belong to the base library
// so that any layer may read them without reaching the start-up or the frame loop.
#include <stdint.h>

// The frame loop's counters. The loop frame count grows after each game frame the loop runs
// (and each frame a rollback runs again): the "frame %llu" of log lines and reports. The pass
// count grows at the top of every pass; the freeze watchdog reads it from its own thread.
struct FrameCounters {
    uint64_t loop_frames;
    uint32_t passes;
};
extern FrameCounters app_counters;

inline uint64_t app_loop_frames(void) {
    return __atomic_load_n(&app_counters.loop_frames, __ATOMIC_RELAXED);
}
inline uint32_t app_passes(void) {
    return __atomic_load_n(&app_counters.passes, __ATOMIC_RELAXED);
}

// The game's language flag: 1 English, 0 Japanese. Set at start-up from the settings; read by
// the game's name tables, the texture handles and the translated textures.
extern int32_t language_english;

// The port's switches for its changes to the game's rules, read by the game's code. The frame
// loop sets it every pass: RULES_ORDINARY, or the rules word of the replay whose buttons drive
// the frame. Main thread only.
extern uint32_t port_rules;
enum : uint32_t {
    RULES_ORDINARY = 0xFE5E3F, // bits 0 to 5, 9 to 12, 14 and 17 to 23
    RULE_SIDE_POOL = 0x400,    // objects 220 to 299 kept apart for list 7
};
