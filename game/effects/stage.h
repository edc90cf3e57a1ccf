#pragma once
// The stage's services used by the game runtime and the drawing layers. Main thread (the
// game's fiber) only.
#include <stdint.h>

struct Object;

// Creates the current stage's effect objects on object list 7 from the stage's effect tables.
void stage_spawn_effects(void);

// Draws a layer object's model (the model pointer after its draw flags) for object list list.
void stage_draw_model(Object* object, int32_t list);

// The stage clock's step, once a fight frame before list 7 runs.
void stage_clock_step(void);

// 1 while the battle update runs the stage's clock and list 7 (the stage's objects), else 0.
extern int32_t stage_objects_running;
