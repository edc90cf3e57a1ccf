// Power-on set-up, the soft reset, the copies of the options into GameState, the screen offset,
// the match set-up and the overseas names.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/matrix.h"
#include "draw/tex_slot_manager.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/flow/scene.h"
#include "menus/menu.h"
#include "online/online_words.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    TEXTURE_RECORDS = 3072,
    TEXTURE_ITEMS = 4096,
    PALETTE_REQUESTS = 64,
    MATRIX_STACK_SLOTS = 64,
    START_UP_FIELD = 7464, // a vertical field of view of 41 degrees
    SETTINGS_COPIED = 128,
    MODE_WORK_BYTES = 2048,
    MODE_HISTORY_BYTES = 512,
    MATCH_HALF = 256,
    ATTRACT_FIRST = 5, // the title screen
    SOFT_RESET_HOLD = 30,
    POWER_ON_HOLD = 3,
    DEFAULT_DIFFICULTY = 7,
    NAME_BYTES = 8,
    NAMES = 48,
    STILL_DEPTH = 9,
    STILL_FLAGS = 0x8000,
    TRAINING_NO_LIMIT = 3,
    CARD_STATE_FIRST = 6,
    CLOCK_RECORD_BYTES = 20,
};
const float START_UP_ASPECT = 1.3333334f;
const float START_UP_NEAR = 0.3f;
const float START_UP_FAR = 12000.0f;

void set_frame_hold(uint32_t n) {
    memcpy(gmem_frame_words(), &n, 4);
}

// The kept screen offset: the two floats the screen was last moved by.
float* kept_offset(void) {
    return reinterpret_cast<float*>(gmem_screen_shift());
}

void default_settings(void) {
    memcpy(gmem_settings(), game_table_default_settings(), SETTINGS_COPIED);
    flow_settings()->difficulty = DEFAULT_DIFFICULTY;
    kept_offset()[0] = kept_offset()[1] = 0.0f;
}

// The console's cable answer: always the same output, stereo.
void cable_answer(void) {
    flow_settings()->stereo = 1;
    gsnd_set_output_mode(1);
}

} // namespace

void flow_display_sound_setup(void) {
    flow_install_object_kinds();
    // 1. The display lists, the polygon contexts and the background plane.
    draw_set_display_mode(0, 0x80, 1);
    draw_set_vertex_buffer_size(0x100000);
    draw_display_defaults();
    draw_set_list_share_type(0);
    draw_set_display_word(0xCF00000);
    draw_set_punch_share(0x10000);
    const int32_t contexts[4] = {0, 0x4000, 0x24000, 0x4000};
    draw_display_init(contexts);
    draw_set_background_plane(0, 0, 0);
    // 2. Texture slots, the picture index with the screen mapping, the palettes.
    draw_texture_init(gmem_texture_surfaces_area(), TEXTURE_RECORDS, TEXTURE_ITEMS);
    draw_picture_init(gmem_texture_set_area(), TEXTURE_RECORDS, TEXTURE_ITEMS);
    draw_palette_list_init(gmem_palette_slots(), PALETTE_REQUESTS);
    draw_set_screen_size(640.0f, 480.0f);
    draw_set_display_flag(1);
    draw_select_palette_mode(0);
    // 3. The text printer, then the matrices with the start-up projection.
    text_print_init();
    text_print_wrap_on();
    draw_matrix_stacks_init(gmem_matrix_buffer(), MATRIX_STACK_SLOTS);
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    matchobj_set_perspective_vertical(START_UP_FIELD, START_UP_ASPECT, START_UP_NEAR, START_UP_FAR);
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
    // 4. Fog.
    draw_set_fog_colour(0x101010);
    draw_set_fog_density(0xFF09);
    // 5. No sound or loader handle yet.
    const int32_t none = -1;
    memcpy(gmem_sound_handle(), &none, 4);
    memcpy(gmem_loader_handle(), &none, 4);
    // 6. Lights, the text base and the texture use.
    draw_highlight_tables_init();
    draw_clear_text_base();
    draw_set_chip_threshold(255);
    draw_set_light_mode(0);
    draw_texture_busy_clear();
    draw_lights_reset();
    draw_light_switch(0, 1);
    // 7. Sound; 8. the file queue's head.
    gsnd_boot();
    memset(gmem_file_queue(), 0, 16);
}

void flow_clear_load_word(void) {
    memset(gmem_reset_combination_frames(), 0, 4);
}

void flow_boot_init(void) {
    gmem_set_game_state_ref();
    GameStateView* game = flow_game();
    memset(game, 0, MATCH_HALF);
    game->mode_flags = MODE_FLAGS_BOOT;
    game->point_panels_lowered = 1;
    game->vga_output = 0;
    game->attract_next = 0;
    game->parts_kept = 1;

    memset(gmem_mode_work(), 0, MODE_WORK_BYTES);
    const uint32_t card[2] = {CARD_STATE_FIRST, 0}; // the console's memory-card record
    memcpy(gmem_card_state(), card, sizeof card);
    set_frame_hold(POWER_ON_HOLD);
    // The console's clock record: the area the memory map names clock_state.
    memset(gmem_opening_stream(), 0, CLOCK_RECORD_BYTES);
    game->start_mark_b = 0;

    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    draw_set_scene_lights(0);
    draw_set_scene_fog(0);
    game->start_mark_a = 0;

    rankings_set_defaults();
    obj_reset_all();
    draw_set_display_flag(1);

    default_settings();
    cable_answer();
    flow_apply_settings();
    training_settings_init();

    game->overseas_version = 0;
    game->attract_next = ATTRACT_FIRST;
    game->vga_output = 1;
    game->point_panels_lowered = 0;
    if (language_english) flow_set_fighter_names_language(1);
    rankings_read();
    menu_game_options_apply();
    flow_apply_settings();

    game->auto_save_card_known = 1;
    scene_reset_palette_requests();
    scene_reset_graphics();
}

void flow_reset_game(void) {
    set_frame_hold(SOFT_RESET_HOLD);
    GameStateView* game = flow_game();
    game->mode_flags = MODE_FLAGS_ATTRACT;
    const uint8_t attract[4] = {1, 0, 0, 0};
    memcpy(game->mode, attract, 4);
    memset(game->phase, 0, 4);
    game->ranking_table = 0;
    game->attract_next = ATTRACT_FIRST;
    game->attract_files_loaded = 0;
    game->ranking_kind = 0;
    game->ranking_kind_index = 0;
    scene_cancel_file_load();
    draw_queue_clear_scene();
    draw_queue_clear_overlay();
    scene_clear_transition();
    obj_reset_all();
    scene_set_background_colour(0);
    menu_game_options_apply(); // the options the player chose hold after a reset too
    flow_apply_settings();
    gsnd_music_stop();
    gsnd_stop_all_kind1();
    scene_reset_graphics();
    scene_reset_palette_requests();
}

void flow_reset_settings(void) {
    default_settings();
    cable_answer();
    flow_apply_settings();
}

void flow_apply_settings(void) {
    GameStateView* game = flow_game();
    const SettingsView* s = flow_settings();
    game->stereo_setting = s->stereo;
    game->difficulty_setting = s->difficulty;
    game->time_limit = s->time_limit;
    game->damage_level_setting = s->damage_level;
    game->game_speed_setting = s->game_speed;
    game->option_1d = s->option_1d;
    game->option_mark_a = 1;
    game->continues_allowed = 1;
    game->clock_speed = 1;
    game->option_mark_c = 1;
    game->option_mark_b = 0;
    game->options_cleared = 0;
    game->versus_game = 0;
    game->join_blocked = 0;
    game->team_mode = 0;
    flow_apply_screen_offset();
}

void flow_apply_screen_offset(void) {
    const SettingsView* s = flow_settings();
    float* kept = kept_offset();
    if (s->screen_x == kept[0] && s->screen_y == kept[1]) return;
    kept[0] = s->screen_x;
    kept[1] = s->screen_y;
    // On the fiber the screen goes blank for two frames before it moves; the port's calls
    // between frames move it at once.
    if (game_on_fiber()) {
        for (int i = 0; i < 2; ++i) {
            matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
            draw_set_background_plane(0, 0, 0);
            game_yield_inside_routine();
        }
    }
    matchobj_set_viewport(s->screen_x, s->screen_y, 640.0f, 480.0f);
}

uint8_t flow_speed_level(uint8_t game_speed_setting) {
    switch (game_speed_setting) {
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
        return 6;
    case 4:
        return 7;
    default:
        return 0;
    }
}

void flow_copy_match_options(void) {
    GameStateView* game = flow_game();
    const SettingsView* s = flow_settings();
    game->single_rounds = game->team_mode == 1 ? 2 : 0;
    if (game->team_mode == 1) game->team_members = 1;
    if (game->team_mode == 2) game->team_members = 3;
    if (game->team_mode == 1 || game->team_mode == 2) game->team_flag = 2;
    game->quick_select_setting = s->quick_select;
    game->quick_continue_setting = s->quick_continue;
    game->game_flag_a = 0;
    memset(game->game_flags_c, 0, sizeof game->game_flags_c);
    game->game_flag_b = 0;
    game->versus_matches = 0;
    game->no_knockouts = 0;
    game->training_action = 0;
    game->recovery_setting = 0;
    game->screen_display_setting = s->extra_options[9];
    game->same_character_setting = s->extra_options[8];
    game->difficulty = game->difficulty_setting;
    game->options_set = 1;
    game->speed_level = flow_speed_level(game->game_speed_setting);
    for (int side = 0; side < 2; ++side) {
        game->life_setting[side] = s->extra_options[0 + side];
        game->guard_mode[side] = s->extra_options[2 + side];
        game->meter_setting[side] = s->extra_options[4 + side];
        game->guard_meter_mode[side] = s->extra_options[6 + side];
    }
    game->time_limit = game->play_mode == PLAY_TRAINING ? uint8_t(TRAINING_NO_LIMIT) : s->time_limit;
    game->version_number_2 = game->version_number;
    memcpy(gmem_mode_history(), gmem_mode_work(), MODE_HISTORY_BYTES);
}

void flow_setup_match(void) {
    GameStateView* game = flow_game();
    game->text_row = game->point_panels_lowered == 1 ? 20 : 8;
    game->players_joining = game->players_entered;
    game->ranking_table = 0;
    game->ranking_kind = 0;
    game->ranking_kind_index = 0;
    flow_copy_match_options();
    scene_reset_palette_requests();
    scene_reset_graphics();
    scene_set_background_colour(0);
    gsnd_music_stop();
    gsnd_stop_all_kind1();
    obj_fighter_clear(0);
    obj_fighter_clear(1);
    if (game->play_mode == PLAY_TRAINING) game->no_knockouts = 1;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        f->route = uint8_t(matchobj_random() & 7);
        f->unread_random = uint8_t(matchobj_random() & 7);
        f->route_template = uint8_t(matchobj_random() & 7);
        if (game->players_entered & (1 << side)) flow_side_run_reset(side);
    }
    flow_make_routes();
    matchobj_rank_start();
    if (game->play_mode != PLAY_ARCADE) game->quick_select_setting = 1;
    if (online_arcade_select) {
        game->quick_select_setting = 0;
        game->versus_life[0] = game->versus_life[1] = 8;
    }
}

void flow_setup_match_now(void) {
    const GameStateView* game = flow_game();
    if (game->mode[0] == 2 && game->mode[1] == 0) flow_match_setup_step();
}

void flow_set_fighter_names_language(int32_t english) {
    uint8_t* names = gmem_name_table();
    const uint8_t* loaded = game_table_fighter_names_loaded();
    for (const OverseasName& row : game_overseas_names) {
        if (row.fighter >= NAMES) continue;
        uint8_t* entry = names + NAME_BYTES * row.fighter;
        if (!english) {
            memcpy(entry, loaded + NAME_BYTES * row.fighter, NAME_BYTES);
            continue;
        }
        // A row the program's data leaves empty keeps the loaded name.
        if (!row.text[0]) continue;
        size_t n = 0;
        for (; n < NAME_BYTES && row.text[n]; ++n)
            entry[n] = uint8_t(row.text[n] - 32);
        for (; n < NAME_BYTES; ++n)
            entry[n] = 0;
    }
}

int flow_demo_setup_state(void) {
    const GameStateView* game = flow_game();
    // The routine levels (1, 6) are a boot wait that none of this game's six attract steps
    // reaches. At the demo match (step 4) the pressed Start would take the attract loop to the
    // title within eight frames, so the demo never played: nothing is pressed there.
    if (game->mode[0] != 1 || game->mode[1] != 6) return 0;
    return game->mode[2] == 5 ? 2 : 1;
}

void flow_demo_clamp_timer(void) {
    uint8_t* screen = flow_game()->screen;
    uint16_t timer;
    memcpy(&timer, screen, 2);
    if (timer > 1) {
        timer = 1;
        memcpy(screen, &timer, 2);
    }
}

Object* flow_make_still_object(int32_t picture) {
    Object* o = obj_alloc(nullptr, 5, LINK_END);
    if (!o) return nullptr;
    ObjectView* v = view(o);
    v->routine = STILL_OBJECT_KIND;
    v->active = 1;
    v->draw_flags = STILL_FLAGS;
    v->picture = uint16_t(picture);
    v->z = float(STILL_DEPTH);
    return o;
}

void flow_begin_match(void) {
    GameStateView* game = flow_game();
    // The match is counted once, at its end (the round end's versus result): counting it here
    // too would make a match begun from a set-up record count twice, and a recorded match
    // played back from its record count once more than it did.
    game->round = 0;
    game->last_round_side = 0;
    game->winner_side = -1;
    game->round_end_kind = 0;
    game->time_up = 0;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        f->rounds_won = 0;
        f->round_result = 0;
        f->entry_state = 1; // in play, sub-step 0
        f->entry_step = 0;
    }
}
