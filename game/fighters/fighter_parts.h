#pragma once
// The fighters' part objects: pieces of a fighter drawn as objects of list 0 that follow it
// every frame (its place, facing, draw group and look) and show the part animation its current
// frame names. The fighter's set-up calls its creator; the kinds run from ObjectKindTable.
// Game fiber only.
#include <stdint.h>

struct Fighter;
struct Object;

// The kinds' routines put into ObjectKindTable (at the game's scene set-up, with the other
// kinds).
void fighter_install_part_kinds(void);

// The creators, each named after its first kind: the last part object made for the fighter,
// or null when the object pool is empty (a creator of two parts makes the second only after
// the first).
Object* fighter_attach_part_kind121(Fighter* fighter);
Object* fighter_attach_parts_kind196(Fighter* fighter);
Object* fighter_attach_part_kind113(Fighter* fighter);
Object* fighter_attach_part_kind112(Fighter* fighter);
Object* fighter_attach_parts_kind269(Fighter* fighter);
Object* fighter_attach_part_kind227(Fighter* fighter);
Object* fighter_attach_part_kind105(Fighter* fighter);
Object* fighter_attach_parts_kind157(Fighter* fighter);
Object* fighter_attach_part_kind144(Fighter* fighter);
Object* fighter_attach_part_kind176(Fighter* fighter);
Object* fighter_attach_parts_kind175(Fighter* fighter);
Object* fighter_attach_parts_kind247(Fighter* fighter);
Object* fighter_attach_parts_kind231(Fighter* fighter);
Object* fighter_attach_part_kind189(Fighter* fighter);
Object* fighter_attach_part_kind191(Fighter* fighter);
Object* fighter_attach_part_kind172(Fighter* fighter);
Object* fighter_attach_part_kind130(Fighter* fighter);
Object* fighter_attach_part_kind131(Fighter* fighter);
Object* fighter_attach_part_kind169(Fighter* fighter);
Object* fighter_attach_parts_kind234(Fighter* fighter);
Object* fighter_attach_part_kind127(Fighter* fighter);
Object* fighter_attach_part_kind194(Fighter* fighter);
Object* fighter_attach_parts_kind181(Fighter* fighter);
Object* fighter_attach_part_kind118(Fighter* fighter);

// One frame of a part object of a kind (the ObjectKindTable routine of every part kind).
void fighter_part_object(Object* part, uint32_t kind);
