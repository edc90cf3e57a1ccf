#pragma once
// The fighter modules' tests' animation rows: a builder fighter's special animation (bank 2)
// made of frames of 1 with the given cues and marks, each frame's model naming its animation
// (200 + n); side 0's command record of move n; the victim's mashing in a held throw; and an
// opponent that stands under a shot, ready to be hit.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <initializer_list>
#include <stdint.h>
#include <string.h>

inline void set_special_frames(KitFighter& k, int n, std::initializer_list<uint8_t> cues,
                               std::initializer_list<uint8_t> marks = {}) {
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.clear();
    auto m = marks.begin();
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = c;
        f.mark = m != marks.end() ? *m++ : 0;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
}

inline CommandInput* side0_move_record(int n) {
    return reinterpret_cast<CommandInput*>(view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->move_inputs) +
           n;
}

// The frames slot runs side 0 while it stays at move step r3 (at most most frames).
inline int frames_at_step(void (*slot)(Fighter*), uint8_t r3, int most) {
    Fighter* fighter = reinterpret_cast<Fighter*>(gmem_fighter(0));
    int frames = 0;
    while (view(fighter)->state[3] == r3 && frames < most) {
        slot(fighter);
        ++frames;
    }
    return frames;
}

// Side 1's button words for one frame of a held throw: a light punch changed on odd frames when it
// mashes (the hold's time then runs out sooner), nothing changed otherwise.
inline void side1_mash_frame(int mash, int frame) {
    const uint16_t changed = mash && frame % 2 ? 0x100 : 0;
    const uint16_t words[6] = {0, 0, changed, 0, 0, changed};
    FighterView* v = view(reinterpret_cast<Fighter*>(gmem_fighter(1)));
    memcpy(v->buttons, words, sizeof words);
    memcpy(v->buttons_by_position, words, sizeof words);
}

// Side 1 made a builder fighter of number 12 with a hurt box on every frame of every animation:
// an opponent a shot can hit.
inline void side1_hittable(void) {
    KitFighter target = kit_fighter_standard(12);
    target.hurt_sets.push_back(target.hurt_sets[0]);
    for (auto& bank : target.banks)
        for (KitAnimation& a : bank)
            for (KitFrame& f : a.frames)
                f.hurt_set = 1;
    obj_fighter_reset(1);
    kit_load_fighter(1, target);
}

// The fighter's shots attack on every frame (hit row 1), with nine box sets for their sets and
// rows.
inline void kit_shots_attack(KitFighter& k) {
    for (KitAnimation& a : k.boxed_animations)
        for (KitFrame& f : a.frames)
            f.attack = 1;
    k.box_sets = 9;
}

// Side 1 standing 30 pixels ahead of the shot at its height, with full health and open to a hit
// (set again each frame, so that every hit the shot can deal lands).
inline void side1_under_shot(const Fighter* shot) {
    Fighter* other = reinterpret_cast<Fighter*>(gmem_fighter(1));
    FighterView* o = view(other);
    fighter_set_levels(other, 1, 0, 0, 0);
    anim_set_fighter(other, 0, 0);
    o->collides = 1;
    o->x_fixed = view(shot)->x_fixed + (30 << 16);
    o->y_fixed = view(shot)->y_fixed;
    o->health = 10000;
    o->invulnerable = 0;
    o->invulnerable_time = 0;
}
