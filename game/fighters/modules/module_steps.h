#pragma once
// The standard steps the fighter modules' object step tables share (each written once and
// pointed at from many tables). Game fiber only.
#include <stdint.h>

struct Object;

// The usual end slot: the object's routine level 0 (Object.substate) + 1, then obj_free.
void obj_step_free(Object* object);
// The hiding end slot: routine level 0 + 1 and Object.active 0, so that the object is hidden
// and runs its free slot on the next frame.
void obj_step_hide_end(Object* object);
