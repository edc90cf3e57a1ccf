#pragma once
// The fighter modules' tests' animation rows: a builder fighter's special animation (bank 2)
// made of frames of 1 with the given cues and marks, each frame's model naming its animation
// (200 + n); and side 0's command record of move n.
#include "game/fighters/command.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <initializer_list>
#include <stdint.h>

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
