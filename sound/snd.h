#pragma once
// The sound module: the game's command words, banks and music, and its start. Main thread.
#include <stdint.h>

// Starts the sound module (once; later calls only add what they ask for): music_folder (or
// null) is where the music streams are read from; start_output starts the output thread.
// Returns 1.
int snd_init(const char* music_folder, int start_output);

// Carries out one command word. Returns the request serial of a sequence it started (never
// 0), else 0. The sound glue is the only caller in the program.
uint32_t snd_handle_message(uint32_t word);

// Builds a DTPK bank image on a port: the module keeps its own copy. bytes is how much of
// the image may be read.
void snd_build_bank(const uint8_t* image, uint64_t bytes, int port);

// Releases a port: its banks stop serving new requests and their looping voices fade out.
void snd_release_port(int port);

// Music. snd_music_start reads the named file of the music folder and plays it when it is
// still the newest request; the name must be a plain file name.
void snd_music_start(const char* name);
void snd_music_stop(void);
void snd_music_pause(int flag);        // not locked
void snd_music_loop_allowed(int flag); // not locked
void snd_music_level(int tenths_db);   // not locked; below -989 silent, 0 and above full
