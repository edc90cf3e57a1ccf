#pragma once
// The part-object tests' fighters: builder fighters with twenty object animations and bank-0
// animations whose frames name part animations.
#include "game/testkit/kit_fighter.h"
#include <stdint.h>

enum : uint32_t {
    ANIM_NAMES_5 = 80, // bank 0: one long frame naming part animation 5 (bytes 18 and 19)
    ANIM_NAMES_0 = 81, // names none
    ANIM_NAMES_7 = 82, // names 7
    ANIM_CUE = 83,     // names 19, whose frames have the cue 5
};

// The fighter given, whose object animations n (0-19) have three frames of one game frame each
// with models 10n, 10n + 1, 10n + 2, the last held; animation 19's frames have the cue 5.
inline KitFighter with_part_animations(KitFighter k) {
    for (int n = 0; n < 20; ++n) {
        KitAnimation a;
        for (int i = 0; i < 3; ++i) {
            KitFrame f;
            f.duration = 1;
            f.model = uint16_t(10 * n + i);
            if (n == 19) f.cue = 5;
            a.frames.push_back(f);
        }
        k.object_animations.push_back(a);
    }
    while (k.banks[0].size() < 84)
        k.banks[0].push_back(k.banks[0][0]);
    const uint8_t names[4] = {5, 0, 7, 19};
    for (uint32_t i = 0; i < 4; ++i) {
        KitAnimation a;
        KitFrame f;
        f.duration = 200;
        f.tail[6] = names[i]; // byte 18
        f.tail[7] = names[i]; // byte 19
        a.frames.push_back(f);
        k.banks[0][ANIM_NAMES_5 + i] = a;
    }
    return k;
}

inline KitFighter parted(int character) {
    return with_part_animations(kit_fighter_standard(character));
}
