#pragma once
// A fight decided by hits, for the harness: side 0 walks in and punches until side 1 is
// knocked out.
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"

// Both fighters hittable on every frame; the common attacks hit with row 1 on every touching
// frame, with a short hit-stop and no stun.
inline KitFightScript knockout_script(void) {
    KitFightScript script;
    for (int side = 0; side < 2; ++side)
        script.fighters[side] = knockout_boxer(side ? 12 : 3);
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
