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

// An object of the fighter: obj_alloc (list 0, at the front) with Object.routine = kind, the
// fighter its parent, its character and side, and collides 1; null when the pool is empty. The
// part creators and the modules' effect objects begin with it.
Object* fighter_alloc_owned_object(Fighter* fighter, uint32_t kind);

// The object animations' table of a graphics record (a fighter's, a shot's or an object's):
// entry 5 (the animation block) plus the block's offset at 12; null when either lies outside
// the game's memory (logged once).
const uint32_t* fighter_object_animations(const void* graphics);
// The boxed animations' table (the shots' 20-byte frames): the block's offset at 8, as above.
const uint32_t* fighter_boxed_animations(const void* graphics);

// One frame of a part object of a kind (the ObjectKindTable routine of every part kind).
void fighter_part_object(Object* part, uint32_t kind);

// ---- The part helpers of the modules' own part kinds (their kind routines call them each
// frame). The owner is the part's parent; a parent that is not one of the two fighters runs
// nothing (logged once), and the helpers that check the owner free the part.

// A part's init: routine level 0 + 1; the owner's graphics record, the shown-animation byte
// (Object.option_row) cleared; then routine (may be null); the owner's place and depth and
// draw group, draw order = order, draw mark 1, the owner's palette, faces_right 0, view reach
// 0x20201010, blend 4/1.
void fighter_init_part_object(Object* part, void (*routine)(Object* part), int8_t order);
// A part's frame: freed when its character is no longer the owner's; else routine (may be
// null), then the owner's facing, place, depth and draw group, and draw order = the owner's +
// order_offset.
void fighter_step_part_object(Object* part, void (*routine)(Object* part), int8_t order_offset);
// The part shows object animation n of the owner's table, n being byte 18 (model1) or 19
// (model2) of the owner's current frame: 0 hides the part and clears the shown byte; the shown
// n steps its animation; a new n starts it from its beginning.
void fighter_part_follow_model1(Object* part);
void fighter_part_follow_model2(Object* part);
// Freed when the owner's character differs; else as fighter_part_follow_model1, then the
// owner's faces_right, place and depth.
void fighter_part_follow_frame(Object* part);
