#pragma once
// The words the game's menu task shares with the port (outside GameMemory: states and replays
// do not carry them). The port writes the entry words through the menu's hooks and reads and
// clears the request word between game frames; the menu task reads the entry words at its step
// 1 and clears them. Main thread only.
#include <stdint.h>

extern int32_t menu_options_return; // 1: the game's option screen left to the menu
extern int32_t
    menu_replays_return; // 1 or 2: back from a watched replay (1: its panels opening, 2: out of white)
extern int32_t menu_versus_return;  // 1: the versus result screen's EXIT
extern int32_t menu_entered;        // 1: the port brought the game back to its menu
extern int32_t menu_online_request; // 1: the online mode was chosen; the port opens its lobby page

// All five back to 0 (a fresh program, the tests' reset).
void menu_words_reset(void);
