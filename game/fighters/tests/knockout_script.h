#pragma once
// A fight decided by hits, for the harness: side 0 walks in and punches until side 1 is
// knocked out.
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"

// Both fighters hittable on every frame; the common attacks hit with row 1 on every touching
// frame, with a short hit-stop and no stun.
inline KitFightScript knockout_script(void) {
    KitFightScript script;
    for (int side = 0; side < 2; ++side) {
        KitFighter k = boxer(side ? 12 : 3);
        k.hits[1].damage = 2;        // 100 to 300 by the attacker's level
        k.hits[1].freeze_row = 3;    // three frames of hit-stop either side
        k.hits[1].hit_id = 0x81;     // never held: each touching frame hits
        k.hits[1].stun_points = 255; // no dizzy: a dizzied fighter cannot be hit
        script.fighters[side] = k;
    }
    script.options.common_attacks = 1;
    const std::vector<uint16_t> walk = kit_motion("f", 1, 72);
    script.words[0] = walk;
    for (int i = 0; i < 60; ++i) {
        const std::vector<uint16_t> punch = kit_motion("n+HP", 1, 2);
        script.words[0].insert(script.words[0].end(), punch.begin(), punch.end());
        const std::vector<uint16_t> rest = kit_motion("n", 1, 24);
        script.words[0].insert(script.words[0].end(), rest.begin(), rest.end());
    }
    return script;
}
