#pragma once
// The fighter engine's services used by the game's frame. Main thread (the game's fiber).
#include <stdint.h>

struct Pad;

// The auto-repeat of one Pad record of the game's memory.
void fighter_pad_repeat(Pad* pad);

// The fighter engine's set-up mute flag: 1 around some of a fighter's set-up calls, during
// which the side-numbered common sound requests are not made.
extern uint32_t fighter_setup_mute;
