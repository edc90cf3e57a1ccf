#pragma once
// Fighter 2's module (its routines also serve fighters 6 and 22). Game fiber only.

#include <stdint.h>

struct Fighter;

// Slot 0 of fighters 2, 6 and 22: one part object of kind 112 that follows the fighter.
void fighter02_setup(Fighter* fighter);
// Move 2's shot (kind 111, Object.number = variant) through the modules' shot spawn; null with
// the shot pool full (nothing counted, Fighter.projectile none).
Fighter* fighter02_spawn_projectile(Fighter* fighter, uint8_t variant);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw (or the finishing one), then the pose's end mark.
void fighter02_win_pose(Fighter* fighter);
