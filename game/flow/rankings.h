#pragma once
// The game's rankings: what the menus ask of them. Main thread.

// Puts every one of the game's eight rankings back to its defaults.
void rankings_set_defaults(void);
