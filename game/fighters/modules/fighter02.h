#pragma once
// Fighter 2's module (its routines also serve fighters 6 and 22). Game fiber only.

#include <stdint.h>

struct Fighter;

// Slot 0 of fighters 2, 6 and 22: one part object of kind 112 that follows the fighter.
void fighter02_setup(Fighter* fighter);
// Move 2's shot (kind 111, Object.number = variant) through the modules' shot spawn; null with
// the shot pool full (nothing counted, Fighter.projectile none).
Fighter* fighter02_spawn_projectile(Fighter* fighter, uint8_t variant);
