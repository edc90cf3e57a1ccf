#pragma once
// The runtime's calls of the layers above it: the game's frame starts the game's code, runs the
// drawing's passes and the sound's frame work, asks the host services for disc files and pads,
// and a state carries every layer's part. The runtime links only the base library; these are the
// routines (and the three online words) it reaches upward, named as the routines they stand for.
//
// app_connect_base (shell/app_connect.cpp) sets every field to the routine of the same name at
// start-up; the game-code test kit and the tests that run the game's frame do so through it. A
// field stays null until then: a runtime test that reaches one without connecting has made a
// mistake, and stops at once. Main thread; set once before the first game frame.
#include <stdint.h>

struct Fighter;
struct Object;
struct Pad;
struct StateStream;

typedef void (*StatePartRoutine)(StateStream* stream);

// The disc service's sector, in which host_file_read_timed counts (HOST_SECTOR).
enum : uint32_t { RUNTIME_DISC_SECTOR = 2048 };

struct RuntimeHooks {
    // The game code: the top-level tasks (TopModeTable), power-on and the match set-up.
    void (*flow_boot_task)(void);
    void (*flow_attract)(void);
    void (*flow_game_task)(void);
    void (*flow_menu_task)(void);
    void (*flow_boot_init)(void);
    void (*flow_display_sound_setup)(void);
    void (*flow_clear_load_word)(void);
    void (*flow_start_game)(uint8_t side_mask);
    void (*flow_begin_match)(void);
    void (*flow_setup_match)(void);
    void (*flow_apply_settings)(void);
    void (*flow_clear_match_state)(void);
    void (*scene_versus_first_members)(void);
    int (*flow_groove_has_tavrik_meter)(uint8_t team_groove);
    void (*scene_frame_pictures)(void);
    void (*scene_run_transition)(void);
    void (*scene_reset_graphics)(void);
    void (*scene_cancel_file_load)(void);
    void (*scene_close_panels_now)(void);
    void (*scene_reset_palette_requests)(void);
    StatePartRoutine scene_state_fade_hold;
    StatePartRoutine stage_state_shake_camera;
    int (*game_pad_frame)(void);
    void (*stage_spawn_effects)(void);
    void (*pad_key_repeat)(Pad* pad);
    void (*fighter_load_files_now)(Fighter* fighter, int32_t character);

    // The drawing: the frame's passes, the capture lists and the texture handles' state part.
    void (*draw_palette_write)(int32_t first, const void* entries, int32_t n);
    void (*draw_run_scene_pass)(void);
    void (*draw_run_overlay_pass)(void);
    void (*draw_queue_clear_scene)(void);
    void (*draw_queue_clear_overlay)(void);
    void (*text_glyph_cache_init)(void);
    void (*text_glyph_refresh)(void);
    void (*paint_sort_frame_lists)(void);
    void (*paint_run)(void);
    void (*paint_swap_frame_lists)(void);
    StatePartRoutine texh_state_io;
    StatePartRoutine texh_state_check;
    void (*lang_note_win_quote_fighters)(const uint8_t* bytes, int n);

    // The sound: the game's sound interface and the sound module's state parts.
    void (*gsnd_anim_event_sound)(Fighter* fighter, int code);
    void (*gsnd_object_anim_sound)(const Object* object, int code);
    void (*gsnd_music_fade_step)(void);
    void (*gsnd_music_stop)(void);
    void (*gsnd_load_stage_bank)(void);
    int (*gsnd_stage_bank_loaded)(void);
    StatePartRoutine snd_state;
    StatePartRoutine snd_state_check;
    StatePartRoutine snd_state_driver_memory;
    StatePartRoutine snd_state_driver_memory_check;

    // The host services: disc files, pads, callbacks and their state parts; the language.
    uint32_t (*host_file_open)(const char* name);
    void (*host_file_close)(uint32_t handle);
    int32_t (*host_file_status)(uint32_t handle);
    int32_t (*host_file_read_timed)(uint32_t handle, int32_t count, uint32_t destination);
    int32_t (*host_file_size_sectors)(uint32_t handle);
    void (*host_pads_to_game)(void);
    void (*host_run_pending_callback)(void);
    StatePartRoutine host_state_open_files;
    StatePartRoutine input_pads_state_io;
    StatePartRoutine host_state_pending_callbacks;
    StatePartRoutine host_state_timer_count;
    StatePartRoutine host_state_clock_base;
    void (*app_reapply_language)(void);

    // The online set's words (online/roll.h, online/netset.h).
    uint32_t* roll_resimulating;
    uint32_t* roll_list7_generation;
    uint32_t* netset_session_running;
};
extern RuntimeHooks runtime_hooks;
