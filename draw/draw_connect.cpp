// The drawing's routines in the lower libraries' tables (runtime_hooks).
#include "draw/draw_connect.h"

#include "runtime/runtime_hooks.h"
#include "draw/draw.h"
#include "draw/layers.h"
#include "draw/paint.h"
#include "draw/renderer.h"
#include "draw/texh.h"
#include "draw/text.h"

// Fills the drawing's entries in runtime_hooks, so the lower libraries can call up into palette,
// scene pass, text, paint and texh code without linking against it. It only stores pointers, so a
// repeated call changes nothing.
void draw_connect(void) {
    runtime_hooks.draw_palette_write = draw_palette_write;
    runtime_hooks.draw_run_scene_pass = draw_run_scene_pass;
    runtime_hooks.draw_run_overlay_pass = draw_run_overlay_pass;
    runtime_hooks.draw_queue_clear_scene = draw_queue_clear_scene;
    runtime_hooks.draw_queue_clear_overlay = draw_queue_clear_overlay;
    runtime_hooks.text_glyph_cache_init = text_glyph_cache_init;
    runtime_hooks.text_glyph_refresh = text_glyph_refresh;
    // Assigned without casts, so a routine whose signature drifts from its hook field fails to
    // compile here.
    runtime_hooks.paint_sort_frame_lists = paint_sort_frame_lists;
    runtime_hooks.paint_run = paint_run;
    runtime_hooks.paint_swap_frame_lists = paint_swap_frame_lists;
    runtime_hooks.texh_state_io = texh_state_io;
    runtime_hooks.texh_state_check = texh_state_check;
}
