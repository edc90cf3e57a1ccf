#pragma once
// File loading by index and the file queue, as the game's frame and the host's start-up use
// them. Main thread (the game's fiber) only.
#include <stdint.h>

// Loads the start-up files; called by the start-up frame.
void game_load_startup_files(void);

// One step of the file queue; called once a pass by the main loop.
void game_file_queue_step(void);

// The number of regular files directly in the game folder whose names have at most 60
// characters, counting no further than 2048; 0 means that the game's files are missing.
int host_count_game_files(const char* folder);

// Loads file n of the file table into a host place now; returns the file's size from the file
// table (0 for a number past the table).
uint32_t game_load_file(int file, void* place);
