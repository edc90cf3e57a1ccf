#pragma once
// The sound module's start and its parts of states, as the start-up and the game runtime use
// them. Main thread.

struct StateStream;

// Starts the sound module (once; later calls only add what they ask for): music_folder (or
// null) is where the music streams are read from; start_output starts the output thread.
// Returns 1.
int snd_init(const char* music_folder, int start_output);

// The sound memory image's part of a state: its 64 KB as 16 pages in the stream's page form.
// A part of save states and of the rollback keeping's host part.
void snd_state_driver_memory(StateStream* stream);

// Consumes that part as it is read, changing nothing (clears ok when it is cut short).
void snd_state_driver_memory_check(StateStream* stream);

// The sound module's own part of a save-state file (banks, sequence tables, levels, music),
// after every other part; save-state files only.
void snd_state(StateStream* stream);

// Consumes that part as snd_state reads it, changing nothing; clears ok when it is cut short
// or names a bank larger than the game's memory.
void snd_state_check(StateStream* stream);
