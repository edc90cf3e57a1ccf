#pragma once
// The sound module: it takes the place of the console's sound driver. It carries out the
// game's 32-bit sound command words (SoundCommand), keeps the port levels, pans and channel
// volumes they set, runs the sequences of the loaded DTPK banks on 48 voices, streams ADX
// music, and mixes everything to 44100 Hz 16-bit stereo for the WASAPI output thread.
//
// Threads: every entry point here is for the main thread unless its comment says otherwise;
// the output thread and the music reader threads are the module's own. One critical section
// (the sound lock) guards every record of the module; entry points take it themselves.

#include <stdint.h>
#include <stddef.h>

struct StateStream;

enum : uint32_t {
    SND_RATE = 44100,      // output frames a second
    SND_PORTS = 16,        // ports a command word can name (bits 24-27)
    SND_CHANNELS = 16,     // channels of a port
    SND_VOICES = 48,       // voices playing tones at once
    SND_SEQUENCES = 16,    // sequence slots
    SND_BANKS = 64,        // DTPK bank slots
    SND_GROUPS = 256,      // entries of each of sequence tables 9 and 10
    SND_CHUNK = 4096,      // frames of the mixer's sum buffers: the most one pass mixes
    SND_HOLD_FRAMES = 512, // frames mixed under one hold of the sound lock (about 12 ms of sound)
    SND_NAME_MAX = 31,     // characters of a music file name
    SND_FOLDER_MAX = 511   // characters of the music folder
};

// Sets the module up on the first call; stores music_folder (when not null) as the folder of
// the music files; with start_output, starts the output thread unless it runs already.
// Returns 1. Called by host_start with the game folder and by the frame loop with the flag.
int snd_init(const char* music_folder, int start_output);

// Carries out one command word. Returns the request serial of a sequence it started (never 0),
// else 0. The sound glue is the only caller in the program.
uint32_t snd_handle_message(uint32_t word);

// Sequences started from now on (and the voices they start) keep playing while the game is
// frozen and survive snd_stop_game_sounds when flag is set.
void snd_set_keep_new_sounds(int flag);

// For online play's re-run filter: ends at once every sequence and voice started with serial
// (no release). Nothing for serial 0 or before set-up.
void snd_rollback_stop(uint32_t serial);

// 1 while a sequence slot with serial is active or a voice with it plays and is not
// releasing; else 0 (also for serial 0 and before set-up).
int snd_rollback_is_playing(uint32_t serial);

// The end-of-run lines: the output's refill statistics and the request counts.
void snd_report(void);

// Ends the output thread in order (its device closed) and waits for it (at most 5 s); nothing
// when it was never started. The start-up calls it as the run ends: a thread left to end with
// the process can be inside the system's sound driver as the process exits.
void snd_output_stop(void);

// The player's volumes (0-10 each) and the mono switch. Not locked: the mixer reads them once
// a chunk. Called by the frame loop at start and whenever the settings change.
void snd_set_volumes(int music, int effects, int mono);

// Ends at once every voice and sequence that is not kept (soft reset, state loaded, ...).
void snd_stop_game_sounds(void);

// Holds (flag set) or resumes every playing voice and sequence, and the music, while the
// port's menu covers a held game. Before set-up only the flag is recorded.
void snd_hold_game_sounds(int flag);

// While set, only kept sounds advance and the music neither plays nor advances. Not locked.
void snd_set_game_frozen(int flag);

// Fills frames stereo frames (left, right) of 16-bit samples. The output thread's mixer; it
// takes the sound lock once per SND_HOLD_FRAMES frames, so that a command of the game thread
// never waits long for a mix (the mixed bytes do not depend on how the frames are cut).
void snd_mix(int16_t* out, uint32_t frames);

// Builds a DTPK bank image on a port: the module keeps its own copy. bytes is how much of
// the image may be read. Banks of the port that nothing plays any more are freed here.
void snd_build_bank(const uint8_t* image, uint64_t bytes, int port);

// Releases a port: its banks stop serving new requests and their looping voices fade out.
void snd_release_port(int port);

// The online pages' notification: plays tone of a DTPK image (kept from the first call that
// gives a valid image) centred, at full level, as a kept sound.
void snd_play_port_bank_sound(const uint8_t* image, uint64_t bytes, int tone);

// Music. snd_music_start reads the named file of the music folder on a reader thread of its
// own and plays it when it is still the newest request; the name must be a plain file name.
void snd_music_start(const char* name);
void snd_music_stop(void);
void snd_music_pause(int flag);        // not locked
void snd_music_loop_allowed(int flag); // not locked
void snd_music_level(int tenths_db);   // not locked; below -989 silent, 0 and above full
// The level, in tenths of a decibel, that gives the music gain gain (0 to 1): the inverse of
// snd_music_level for every level from -989 to 0; -999 (silent) for a gain of 0.
int snd_music_level_of_gain(float gain);

// Holds (flag set) the output on its device while an online match is played: a change of
// Windows' default device is followed once the hold ends. Called every refresh.
void snd_hold_output_changes(int flag);

// The sound module's part of a save-state file, in the stream's direction.
void snd_state(StateStream* stream);

// Consumes that part as snd_state reads it, changing nothing; clears ok when it is cut short
// or names a bank larger than a bank can be. The staged load checks a whole state first.
void snd_state_check(StateStream* stream);

// Plays a RIFF WAVE sound (PCM, 8 or 16 bits, mono or stereo) once, at full level, as a kept
// sound. The image must stay valid for the run: the first 16 distinct images are decoded
// once and kept by their address.
void snd_play_wav(const uint8_t* image, uint64_t bytes);
