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
