#pragma once
// The fighter engine's services used by the game's frame. Main thread (the game's fiber).

struct Pad;

// The auto-repeat of one Pad record of the game's memory.
void fighter_pad_repeat(Pad* pad);
