#pragma once
// The fighter engine's services used by the game runtime. Main thread (the game's fiber).
#include <stdint.h>

struct Fighter;
struct Pad;

// The key repeat of a Pad record, once a frame by the main loop for pads 0 and 1: repeat = the
// held word after 36 frames of the same word and every 6 frames after, else 0.
void pad_key_repeat(Pad* pad);

// ---- Motion, landing and the screen's bounds. Places and speeds are Fixed16 with y up; each
// add is one on the 32-bit fixed value (it wraps).

// x += speed_x, speed_x += accel_x, y += speed_y, speed_y += accel_y; then fighter_landed.
int fighter_move_and_land_test(Fighter* fighter);
// The same four steps for a fighter, a shot or an Object (the same places in each), no test.
void fighter_update_object_move(void* work);
// The four steps with x moved by speed_x toward the facing (a positive speed forward).
void fighter_move_facing(Fighter* fighter);
void fighter_move_x(Fighter* fighter);
// x by speed_x toward the facing, speed_x += accel_x; the new x_fixed.
int32_t fighter_move_x_facing(Fighter* fighter);
void fighter_move_y(Fighter* fighter);
// 1 when y + the frame's foot offset (byte 11 of the current animation frame; 0 in the
// ground-attack state (1, 0, 5)) is below the fighter's floor height, else 0.
int fighter_landed(Fighter* fighter);
// The same test with h added to the left side.
int fighter_below_floor_by(Fighter* fighter, int32_t h);
void fighter_snap_to_floor(Fighter* fighter);
// speed_x and accel_x negated for a fighter facing left.
void fighter_mirror_speed_x(Fighter* fighter);
void fighter_stop(Fighter* fighter);
void fighter_stop_x(Fighter* fighter);
void fighter_stop_y(Fighter* fighter);
// The frame's nudge (frame_mark, whole pixels toward the facing) applied and cleared; the nudge.
int32_t fighter_apply_frame_nudge(Fighter* fighter);
// faces_right = opponent_on_right, unless the opponent keeps its victim's facing. Only the hit
// and guard reaction states turn through it; the other states set faces_right =
// opponent_on_right themselves and turn whatever the opponent keeps.
void fighter_face_opponent(Fighter* fighter);
int fighter_facing_away(Fighter* fighter);
// Keeps the fighter within 160 of the scroll (at_wall 1 at the left wall, 2 at the right): a
// fighter past it goes back, dragging an opponent it holds; a victim of a hit or a just defend
// pushed at the wall pushes its attacker away instead of moving further (the push-back rule).
// Nothing while edge_free is set.
void fighter_keep_on_screen(Fighter* fighter);
// The push-back rule: 1 when a fighter at a wall pushes its opponent back by as much.
int fighter_pushes_back(const Fighter* fighter);

// The switch that keeps the meter's level-up cues silent: 1 around the training spawn's meter
// fill, during which the side-numbered common sound requests (112-117) are not made.
extern uint32_t meter_cues_silent;
// Loads now the four files of a fighter number into the fighter's side's place (no binding).
void fighter_load_files_now(Fighter* fighter, int32_t character);

// The fighters' sprites. fighter_sprite_draw draws one sprite model of a side's sprite record
// (gmem_sprite3d_slots + FIGHTER_SPRITE_SLOT_BYTES x side) with a palette bank in a colour
// (ARGB) as quads through the current matrix, under the flash word: set by the drawing layers
// around the call from the side's training tint (the strength in the top byte, a colour below;
// 0 none). fighter_sprite_tick ages the record's cache entries and clears the depth table,
// once a frame after all items.
extern uint32_t fighter_sprite_flash;
void fighter_sprite_draw(uint8_t* record, int32_t model, int32_t palette_bank, uint32_t colour);
void fighter_sprite_tick(uint8_t* record);

// ---- What the game flow's battle mode asks of the engine (one frame a call, the game's fiber).
enum : uint32_t { FIGHTER_SPRITE_SLOT_BYTES = 40 }; // a side's record at gmem_sprite3d_slots

// Both fighters' frame: control steps and state tables, in the engine's order.
void fighter_update_both(void);
// The fighters pushed apart, and the frame's touches resolved.
void hit_push_fighters(void);
void hit_resolve_frame(void);
// The game speed's counters: reset at a round's set-up; each fight frame may ask for an extra
// logic frame (GameState.extra_logic_frame).
void fighter_game_speed_reset(void);
void fighter_game_speed_frame(void);
// The per-side meter settings of a logic frame.
void fighter_meter_apply_setting(void);
// 1 once the fighter's round-end pose lets the round end.
int fighter_round_over_check(Fighter* fighter);
// A fighter's files: bound from the places they were loaded to, loaded now, queued, or its
// preloaded blocks copied into place; its palette loaded.
void fighter_bind_loaded_data(Fighter* fighter);
void fighter_load_character_files(Fighter* fighter);
void fighter_queue_character_files(Fighter* fighter, int32_t character, int32_t flag);
void fighter_copy_preloaded(Fighter* fighter);
void fighter_load_palette(Fighter* fighter);
// The fighter's box tables (three hurt-box tables, the body boxes, the hit data) bound from the
// list that header entry `entry` of its box file names (the set-up binds entry 2's); 1 when bound,
// 0 with nothing changed when the file has no such list or a table of it lies outside the file.
int fighter_bind_box_tables(Fighter* fighter, uint32_t entry);
// A side's sprite record (gmem_sprite3d_slots) set up for its fighter: its 48 textures.
void fighter_sprite_setup(uint8_t* record);
