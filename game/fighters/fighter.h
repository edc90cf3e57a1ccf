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
