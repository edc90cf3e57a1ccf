#pragma once
// The records the engine's files read and write, through their views (runtime/record_views.tsv).
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <string.h>

// A fighter's (or a shot's) record through its view: the short name of the engine's and the
// modules' steps, also for a record reached through a const pointer.
inline FighterView* fv(Fighter* fighter) {
    return view(fighter);
}
inline FighterView* fv(const Fighter* fighter) {
    return view(const_cast<Fighter*>(fighter));
}

inline GameStateView* game_state_view(void) {
    return view(game_state());
}
inline BattleView* battle_view(void) {
    return view(reinterpret_cast<Battle*>(gmem_battle()));
}

// The side of a fighter record: which of the two records it is (its side byte may hold any
// value a state carried).
inline int fighter_side_of(const Fighter* fighter) {
    return fighter == reinterpret_cast<const Fighter*>(gmem_fighter(1));
}
// Word i of a button record (0 held, 1 held before, 2 pressed, 3 pressed before, 4 released,
// 5 changed).
inline uint16_t fighter_button_word(const uint32_t* record, int i) {
    uint16_t w;
    memcpy(&w, reinterpret_cast<const uint8_t*>(record) + 2 * i, 2);
    return w;
}
// The six words of a button record, and a record read into them.
struct FighterButtonWords {
    uint16_t held, held_before, pressed, pressed_before, released, changed;
};
static_assert(sizeof(FighterButtonWords) == 12, "FighterButtonWords");
inline FighterButtonWords fighter_button_words(const uint32_t* record) {
    FighterButtonWords w;
    memcpy(&w, record, sizeof w);
    return w;
}
// Fighter.animation_rate (a float) back to 1.0.
inline void fighter_rate_one(FighterView* f) {
    const float one = 1.0f;
    memcpy(&f->animation_rate, &one, 4);
}

// A fighter's held and pressed words by facing and its held word by position, whether a human
// plays it, and whether its animation has ended.
inline uint16_t fighter_held(Fighter* fighter) {
    return fighter_button_word(view(fighter)->buttons, 0);
}
inline uint16_t fighter_pressed(Fighter* fighter) {
    return fighter_button_word(view(fighter)->buttons, 2);
}
inline uint16_t fighter_held_by_position(Fighter* fighter) {
    return fighter_button_word(view(fighter)->buttons_by_position, 0);
}
inline int fighter_is_human(Fighter* fighter) {
    return !view(fighter)->computer;
}
inline int fighter_animation_ended(Fighter* fighter) {
    return (view(fighter)->animation_flags & 0x80) != 0;
}
// Whether the fighter's current frame carries a cue (Fighter.frame_cue not 0).
inline int fighter_frame_cued(Fighter* fighter) {
    return view(fighter)->frame_cue != 0;
}
// Entry i of a speed table (a pointer into the game's data, Fixed16 entries), or 0 when the
// entry is not inside the data.
inline int32_t fighter_speed_entry(const void* table, uint32_t index) {
    const uint8_t* at = static_cast<const uint8_t*>(table) + 4 * index;
    if (!table || !gmem_holds_data(at, 4)) return 0;
    int32_t v;
    memcpy(&v, at, 4);
    return v;
}
