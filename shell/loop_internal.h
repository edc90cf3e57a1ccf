#pragma once
// The frame loop's own records and steps, shared by its files (loop.cpp, loop_menu.cpp,
// loop_requests.cpp, loop_replay.cpp). Nothing outside the loop includes this. Main thread.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "shell/clock.h"

// What one pass learns and carries from step to step.
struct LoopPass {
    int64_t f;             // the counter's frequency
    ClockStepResult clock; // unseen, the chosen refresh, the reading and start moments
    int64_t top;           // read at the end of the between-frames step
    int64_t t_messages;    // after the window's messages
    int64_t t_menu_end;    // after the menu
    int64_t t_controls;    // after the controls
    int64_t t_before_game;
    int64_t t_after_game;
    uint32_t words[2]; // both players' input words
    int in_front;      // the game's window counts as in front (for the controls)
    int menu_open;     // the menu step's open, taken again when the menu closed itself
    int game_runs;     // the open menu lets the game run beneath it
    int under_menu;    // held under the menu: no game frame, on at the sound hold
    int held;          // a watched replay holds the pass (its end, a takeover's countdown)
    int set_holds;     // the online set holds the pass
    int replay_drives; // a replay's buttons drive the frame
    int ran_frame;     // game_run_frame ran
    int not_drawn;     // the frame is not drawn (decided before it ran)
    int gpu_busy_known;
    int set_not_drawn; // what the set is told of it
    int presented;
    int language_switched; // glyphs are deferred again once the menu's list is drawn
    double work_ms;        // before the game to after it
};

// What the loop keeps from pass to pass besides app_loop.
struct LoopMemory {
    HWND window;
    int64_t f;
    int timer_raised;
    int ended;           // the end of the run's lines are written (once a run)
    int last_caught_up;  // the last pass's frame was caught up unseen
    uint32_t slow_lines; // the slow-step lines' shared cap
    uint32_t generation;
    int menu_open_last;
    int card_open_last; // for the menu step's closed part
    int visible_last;
    int card_open_last_controls;
    int masks_raise; // the menu closed: both masks become all ones
    int sound_hold;
    int defer_glyphs_after_list; // the language was switched: glyphs wait again once the menu's list is drawn
    uint8_t mode_last[4];
    int invisible_front_logged;
    int behind_choice; // the last logged reason while behind, -1 none
    int in_front_last;
    int unseen_last; // frames ran unseen on the last pass
    int held_last;
    int set_unseen_last;
    int sounds_kept;           // new sounds kept for the closing fade over the REPLAYS page
    uint64_t remembered_frame; // loop frame + 1 whose menu layer is cleared later, 0 none
    int pause_passes;          // passes with the pause bit held in a running set
    int back_at_menu;          // the watched replay's return to the menu was seen
    uint32_t restores_seen;    // the training hooks' restore count last seen
    int64_t last_shown;        // the counter at the last shown picture
    uint32_t shown_count, over_20, over_17_5, shown_lines;
    double gap_sum, gap_squares, gap_max;
    double work_sum, work_max;
    double last_logged_to_present;
};
extern LoopMemory loop_memory;

// The steps of a pass, in their order.
void app_step_count(LoopPass& p);
void app_step_between_frames(LoopPass& p);
void app_step_foreground(LoopPass& p);
void app_step_blind_test(LoopPass& p);
void app_step_clock(LoopPass& p);
void app_step_messages(LoopPass& p);
void app_step_window_requests(LoopPass& p);
void app_step_in_front(LoopPass& p);
void app_step_sound_device(LoopPass& p);
void app_step_log_flush(LoopPass& p);
void app_step_hud(LoopPass& p);
void app_step_menu(LoopPass& p);
void app_step_soft_reset(LoopPass& p);
void app_step_drop_online_requests(LoopPass& p);
void app_step_save_states(LoopPass& p);
void app_step_online(LoopPass& p);
void app_step_replays(LoopPass& p);
void app_step_playback_start(LoopPass& p);
void app_step_replay_end(LoopPass& p);
void app_step_controls(LoopPass& p);
void app_step_online_pause(LoopPass& p);
void app_step_online_refresh(LoopPass& p);
void app_step_port_buttons(LoopPass& p);
void app_step_set_unseen(LoopPass& p);
void app_step_takeover_input(LoopPass& p);
void app_step_replay_input(LoopPass& p);
void app_step_rules(LoopPass& p);
void app_step_training_delay(LoopPass& p);
void app_step_unseen_change(LoopPass& p);
void app_step_held_change(LoopPass& p);
void app_step_game_frame(LoopPass& p);
void app_step_hud_after(LoopPass& p);
void app_step_page_requests(LoopPass& p);
void app_step_frame_statistics(LoopPass& p);
void app_step_sound_hold(LoopPass& p);
void app_step_menu_change(LoopPass& p);
void app_step_report_card(LoopPass& p);
void app_step_layer_forget(LoopPass& p);
void app_step_present(LoopPass& p);
void app_step_count_presents(LoopPass& p);
void app_step_shown_statistics(LoopPass& p);
// The online test's made-up screen, shown once (loop_shots.cpp).
void app_step_test_screen(LoopPass& p);
// The online test's shot or film (loop_shots.cpp): a presented picture asked for is read back
// and saved as a BMP as the next pass begins, before anything is drawn anew; a picture is taken
// only once it shows every layer whole (no list waiting for letters), 20 s at most.
void app_step_test_shots(LoopPass& p);
void app_step_test_shot_read(LoopPass& p);
// In place of the normal start, with the concept switch set (loop_shots.cpp): the online
// pages' concept pictures drawn and written into the concept folder, then the run ends.
void app_concept_pictures(void);
// A 24-bit bottom-up BMP of 0xXXRRGGBB pixels into a new buffer (*out, freed by the caller);
// its size, 0 (and null) for no picture or one wider or taller than 16384.
size_t app_shot_bmp(const uint32_t* pixels, int32_t width, int32_t height, uint8_t** out);

// Helpers shared by the steps.
uint8_t* app_game_mode(void); // GameState.mode's four bytes
double app_ms(int64_t counts, int64_t f);
int app_slow_line_allowed(void); // counts a slow-step line against the cap of 300
int app_window_picture_height(void);
// Frames begin or stop running unseen: paint_skip is saved and set on the first, and the
// saved value comes back on the second; repeated calls change nothing.
void app_begin_unseen(void);
void app_end_unseen(void);
// The game's language flag set (the fighters' names and the texture handles follow).
void app_set_game_language(int english);
// The menu's draw list for the window picture's size as overlay layer 0.
void app_show_menu_layer(void);
// A panel transition of kind 6 with fewer than two steps left runs.
int app_panels_closing(void);
// The dated copy of the quick save at path, made durably beside it (file_copy):
// "<folder>\YYYY-MM-DD hh.mm.ss.state" for time (local), replacing one of the same second.
// 1 when it was made; a copy that cannot be made says why in the log.
int app_keep_dated_copy(const char* path, const SYSTEMTIME& time);
