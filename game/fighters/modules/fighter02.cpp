#include "game/fighters/modules/fighter02.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/modules/module_steps.h"

namespace {

enum : uint32_t {
    SHOT_KIND = 111,
};

} // namespace

void fighter02_setup(Fighter* fighter) {
    fighter_attach_part_kind112(fighter);
}

Fighter* fighter02_spawn_projectile(Fighter* fighter, uint8_t variant) {
    return fighter_shot_spawn(fighter, SHOT_KIND, variant);
}
