#pragma once
// The fighter engine's services used by the game runtime. Main thread (the game's fiber).
#include <stdint.h>

struct Fighter;
struct Pad;

// The auto-repeat of one Pad record of the game's memory.
void fighter_pad_repeat(Pad* pad);

// The fighter engine's set-up mute flag: 1 around some of a fighter's set-up calls, during
// which the side-numbered common sound requests are not made.
extern uint32_t fighter_setup_mute;
// Loads now the player's files of a character into that player's load spots.
void fighter_load_character(Fighter* fighter, int character);

// The fighters' sprites. fighter_sprite_draw draws the frame model of the slot's (0 or 1)
// sprite set with a palette slot in a colour (ARGB) as quads through the current matrix, under
// the flash word: set by the drawing layers around the call from the side's training tint (the
// strength in the top byte, a colour below; 0 none). fighter_sprite_end_frame ages the slot's
// pieces after all items of a frame.
extern uint32_t fighter_sprite_flash;
void fighter_sprite_draw(int32_t slot, int32_t frame_model, int32_t palette_slot, uint32_t colour);
void fighter_sprite_end_frame(int32_t slot);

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
// A side's sprite record (gmem_sprite3d_slots) set up for its fighter.
void fighter_sprite_setup(uint8_t* record);
