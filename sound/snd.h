#pragma once
// The sound module's start, as the start-up uses it. Main thread.

// Starts the sound module (once; later calls only add what they ask for): music_folder (or
// null) is where the music streams are read from; start_output starts the output thread.
// Returns 1.
int snd_init(const char* music_folder, int start_output);
