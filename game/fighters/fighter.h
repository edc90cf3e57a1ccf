#pragma once
// The fighter engine's services used by the game runtime. Main thread (the game's fiber).

struct Fighter;
struct Pad;

// The auto-repeat of one Pad record of the game's memory.
void fighter_pad_repeat(Pad* pad);

// Loads now the player's files of a character into that player's load spots.
void fighter_load_character(Fighter* fighter, int character);
