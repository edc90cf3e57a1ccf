#pragma once
// The throw tests' thrower: a hit-test fighter whose hit data row 2 is a throw entry reaching 30
// forward (dx -30 for a fighter facing right), 10 wide and 20 high at height 40, of damage row
// 10, with throw-position rows for victim 12: row 1 (chosen by byte 16 of the frames of
// ANIM_ATTACKS) puts the victim 30 ahead and 5 up, facing as the thrower does XOR 1, in front,
// on its bank-1 frame 3, turned half round. hold_steps is a throw slot that holds with it.
#include "game/fighters/fighter_throws.h"
#include "game/fighters/tests/hit_fixture.h"

enum : uint8_t { THROW_ENTRY = 2 };

inline KitFighter throw_thrower(int character) {
    KitFighter k = boxer(character);
    k.hits.resize(3);
    k.hits[2] = KitHit{};
    k.hits[2].dx = -30;
    k.hits[2].dy = 40;
    k.hits[2].half_width = 10;
    k.hits[2].half_height = 20;
    k.hits[2].damage = 10;
    k.throw_positions.resize(13);
    k.throw_positions[12] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0xE2, 0xFF, 5, 0, 1, 1, 3, 0x80}};
    for (KitFrame& f : k.banks[0][ANIM_ATTACKS].frames)
        f.tail[4] = 1;
    return k;
}

// The holder's own throw steps: a hold of 40 frames placing the victim, then the grab's hit.
inline void hold_steps(Fighter* fighter) {
    FighterView* f = view(fighter);
    Fighter* victim = fighter_other(fighter);
    if (f->state[3] == 0) {
        f->wait_timer = 40;
        f->state[3] = 1;
        anim_set_fighter(fighter, 0, ANIM_ATTACKS);
        return;
    }
    throw_place_victim(fighter);
    throw_hold_mash_animate(fighter);
    if (throw_hold_tick(fighter, victim)) {
        throw_grab(fighter, THROW_ENTRY);
        fighter_return_to_stand(fighter);
    }
}
