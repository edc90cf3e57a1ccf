#pragma once
// The game flow's services used by the game runtime and the host services. Main thread
// (the game's fiber) only.
#include <stdint.h>

// The start-up frame's set-up of the game's display, text printing, matrices and lights.
void flow_display_setup(void);

// The power-on set-up, run on the first frame of the game's fiber.
void flow_power_on(void);

// Puts the fighters' names of a language (0 Japanese, 1 English) into the game's name table;
// called whenever the game's language flag changes. Cannot fail.
void flow_set_fighter_names_language(int english);

// The frame-end work, the first step of every frame's end.
void flow_frame_end(void);

// The game screens' own draw layers (8, 10 and 13 to 20 of the draw-layer table), by number.
void flow_screen_layers(int32_t layer);

// One step of the screen transition, every frame after the top-level task.
void flow_screen_transition(void);

// The four slots of the top-level task table; each runs one frame of its flow.
void flow_boot_task(uint8_t mode);
void flow_attract_task(uint8_t mode);
void flow_game_task(uint8_t mode);
void flow_menu_task(uint8_t mode);

// Where the boot flow stands: 2 at the boot screen that waits, 1 at the routine that waits
// for Start, else 0. No effect.
int flow_boot_wait_state(void);

// Lowers the boot screen's step to 1 when it is above 1.
void flow_cap_boot_screen(void);

struct SpriteRequest;

// Sets the filter field of the drawing library's sprite polygon context (0 point, 1 bilinear).
void flow_set_sprite_filter(int32_t n);

// The four corners of a sprite quad of half width hw and half height hh from the request's
// position and anchor flags, turned by (sine, cosine): top-left, top-right, bottom-right,
// bottom-left before the turn.
void flow_sprite_corners(const SpriteRequest* request, float hw, float hh, float sine, float cosine,
                         float x[4], float y[4]);

// ARGB words from four floats (1.0 = full), each times 255 through the saturating
// conversion. flow_pack_colour shifts each into its byte as it is (out-of-range values spill
// into the neighbouring bytes, as the game's own packing did); flow_pack_colour_clamped makes
// a channel outside 0..255 (negative ones included) 255.
uint32_t flow_pack_colour(float a, float r, float g, float b);
uint32_t flow_pack_colour_clamped(float a, float r, float g, float b);

// The byte value of f x 255 (1.0 = full): truncated and saturated, values from 2^31 wrapped
// by -2^32 first; a result outside 0..255 (negative ones included) gives 255.
uint32_t flow_unit_to_byte(float f);

// The console sound library's music record named by a GameRef: flow_music_record_flag sets
// its byte at +109 to value and returns the record (null for a reference to nothing);
// flow_music_record_state gives its signed 16-bit word at +96, -1 once the music has ended
// (0 for a reference to nothing).
uint8_t* flow_music_record_flag(uint32_t reference, int value);
int flow_music_record_state(uint32_t reference);
// Copies the option settings of Settings into GameState, then moves the screen when its
// offsets changed, which ends frames inside itself: on the game's fiber only.
void flow_apply_options(void);

// Clears the match half of GameState (bytes 256 to 511).
void flow_clear_match_state(void);

// Starts a game for the entering sides (bit 0 side 1, bit 1 side 2).
void flow_start_game(uint8_t side_mask);

// Sets a new match up from the options.
void flow_setup_match(void);

// 1 when a side's team groove gives the Tavrik style meter (grooves 3, 4 and 5), else 0.
int flow_groove_has_tavrik_meter(int side, uint8_t team_groove);

// The game flow's bookkeeping when a match begins from a set-up record.
void flow_begin_match(void);

// Both players' current team members picked from their teams (next character, colour, ratio).
void flow_pick_team_members(void);

// The screen transition set for a match's start (object list 9 filled and run).
void flow_start_transition(void);

// ---- What the frame loop and its online glue ask of the game flow (main thread, outside the
// game's frame).

struct MatchEntryRecord;

// Resets the game to its boot task (file loads, fades and objects dropped): the soft reset.
void flow_reset_game(void);
// Puts the game into its menu task (leaving a set, going to the lobby page).
void flow_enter_menu(void);
// The game's default options for an online set put into Settings.
void flow_default_settings(void);
// Fills a match-entry record for an online set: team code (2 three on three, 1 single, 0
// ratio), the arcade-style select flag and the random start value.
void flow_prepare_match_entry(MatchEntryRecord* record, int team_code, int arcade_select,
                              uint32_t random_start);
// Applies a prepared match-entry record to the game's state.
void flow_apply_match_entry(const MatchEntryRecord* record);
// The panel transition the game's screens run (kept in the port request record): 1 with its
// kind and the steps it has left while one runs, else 0.
int flow_panel_transition(int* kind, int* steps_left);
