#pragma once
// Fighter 2's module (its routines also serve fighters 6 and 22). Game fiber only.

struct Fighter;

// Slot 0 of fighters 2, 6 and 22: one part object of kind 112 that follows the fighter.
void fighter02_setup(Fighter* fighter);
