// The game flow's routines in the lower libraries' tables (runtime_hooks, netset_hooks, replays_hooks,
// training_game_hooks, draw_hooks, effects_hooks, fighters_hooks).
#include "game/flow/flow_connect.h"

#include "draw/draw_hooks.h"
#include "game/effects/effects_hooks.h"
#include "game/fighters/fighters_hooks.h"
#include "game/training/training_game.h"
#include "online/netset_hooks.h"
#include "replays/replays_hooks.h"
#include "runtime/runtime_hooks.h"
#include "game/flow/flow.h"
#include "game/flow/pause.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"

// Only stores addresses and calls none of the routines, so the order of the lines does not matter
// and a second call writes the same values again. It has to run before a lower library first calls
// through one of these entries, since until then the entry holds whatever its table started with.
// The compiler checks each routine against its entry's type, so a changed signature has to change
// in the table's header too.
void flow_connect(void) {
    runtime_hooks.flow_boot_task = flow_boot_task;
    runtime_hooks.flow_attract = flow_attract;
    runtime_hooks.flow_game_task = flow_game_task;
    runtime_hooks.flow_menu_task = flow_menu_task;
    runtime_hooks.flow_boot_init = flow_boot_init;
    runtime_hooks.flow_display_sound_setup = flow_display_sound_setup;
    runtime_hooks.flow_clear_load_word = flow_clear_load_word;
    runtime_hooks.flow_start_game = flow_start_game;
    runtime_hooks.flow_begin_match = flow_begin_match;
    runtime_hooks.flow_setup_match = flow_setup_match;
    runtime_hooks.flow_apply_settings = flow_apply_settings;
    runtime_hooks.flow_clear_match_state = flow_clear_match_state;
    runtime_hooks.scene_versus_first_members = scene_versus_first_members;
    runtime_hooks.flow_groove_has_tavrik_meter = flow_groove_has_tavrik_meter;
    runtime_hooks.scene_frame_pictures = scene_frame_pictures;
    runtime_hooks.scene_run_transition = scene_run_transition;
    runtime_hooks.scene_reset_graphics = scene_reset_graphics;
    runtime_hooks.scene_cancel_file_load = scene_cancel_file_load;
    runtime_hooks.scene_close_panels_now = scene_close_panels_now;
    runtime_hooks.scene_reset_palette_requests = scene_reset_palette_requests;
    runtime_hooks.scene_state_fade_hold = scene_state_fade_hold;
    runtime_hooks.stage_state_shake_camera = stage_state_shake_camera;

    // The two calls for a kept team. flow_keep_side takes side 0 or 1, and another value sets the
    // kept side to -1. flow_new_match_setup returns at once unless the game task (top-level task
    // 2) is at its step 0.
    netset_hooks.flow_keep_side = flow_keep_side;
    netset_hooks.flow_new_match_setup = flow_new_match_setup;
    // The entry's name lacks the scene_ prefix, so a search for the routine's name finds it here
    // but not at its callers.
    netset_hooks.panel_geometry = scene_panel_geometry;

    // scene_start_fade also goes into effects_hooks below; a routine put in its place has to go
    // into both tables.
    replays_hooks.scene_start_fade = scene_start_fade;
    replays_hooks.flow_return_to_main_menu = flow_return_to_main_menu;

    // flow_clear_match_state and flow_start_game are in runtime_hooks as well, so both libraries
    // reach the same routine and the same match state.
    training_game_hooks.flow_clear_match_state = flow_clear_match_state;
    training_game_hooks.flow_start_game = flow_start_game;
    training_game_hooks.scene_leave_options = scene_leave_options;
    training_game_hooks.scene_options_state = scene_options_state;
    training_game_hooks.flow_training_restart = flow_training_restart;

    draw_hooks.scene_draw_fade = scene_draw_fade;
    draw_hooks.flow_screen_layers = flow_screen_layers;
    draw_hooks.draw_set_text_blend = draw_set_text_blend;
    draw_hooks.colour_pack = colour_pack;
    draw_hooks.sprite_corners = sprite_corners;

    effects_hooks.title_splash_kind = title_splash_kind;
    effects_hooks.title_draw_splash = title_draw_splash;
    effects_hooks.rankings_table = rankings_table;
    effects_hooks.rankings_played_table = rankings_played_table;
    effects_hooks.scene_text_reference = scene_text_reference;
    // Stores the address, so what is reached through the table is the one ShakeCamera and not a
    // copy of it.
    effects_hooks.ShakeCamera = &ShakeCamera;
    effects_hooks.stage_box_in_view = stage_box_in_view;
    effects_hooks.flow_add_groove_points = flow_add_groove_points;
    effects_hooks.scene_spawn_back_pictures = scene_spawn_back_pictures;
    effects_hooks.scene_picture_model = scene_picture_model;
    effects_hooks.scene_start_fade = scene_start_fade;
    effects_hooks.scene_fade_frames_left = scene_fade_frames_left;
    effects_hooks.flow_character_selectable = flow_character_selectable;

    fighters_hooks.scene_queue_palettes = scene_queue_palettes;
    fighters_hooks.scene_set_background_colour = scene_set_background_colour;
    // The same routine as in effects_hooks, so points from either library are added in one place.
    fighters_hooks.flow_add_groove_points = flow_add_groove_points;
}
