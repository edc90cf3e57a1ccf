// The effects' routines in the lower libraries' tables (runtime_hooks, sound_hooks, draw_hooks).
#include "game/effects/effects_connect.h"

#include "draw/draw_hooks.h"
#include "runtime/runtime_hooks.h"
#include "sound/sound_hooks.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"

// Fills in function pointers so that the lower libraries reach these routines without linking
// against them. It does nothing but assign, so a second run leaves the same tables, and it has to
// run before a lower library calls through one of these fields. The compiler checks each routine
// against its field's type.
void effects_connect(void) {
    runtime_hooks.game_pad_frame = game_pad_frame;
    runtime_hooks.stage_spawn_effects = stage_spawn_effects;

    sound_hooks.matchobj_random = matchobj_random;

    draw_hooks.matchobj_set_viewport = matchobj_set_viewport;
    draw_hooks.matchobj_use_flat_camera = matchobj_use_flat_camera;
    draw_hooks.matchobj_use_camera = matchobj_use_camera;
    draw_hooks.matchobj_use_camera_shifted = matchobj_use_camera_shifted;
    draw_hooks.matchobj_save_screen_matrix = matchobj_save_screen_matrix;
    draw_hooks.matchobj_project_point = matchobj_project_point;
    draw_hooks.stage_draw_model = stage_draw_model;
    draw_hooks.stage_set_model_tint = stage_set_model_tint;
}
