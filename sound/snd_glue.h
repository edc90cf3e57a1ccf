#pragma once
// The sound glue: every SoundCommand of the game's sound interface passes here on its way to
// the sound module. The glue decides when a word goes out (at once, or queued while the two
// players are updated in a frame), lets online play's re-run filter drop words already
// played, folds every word that goes out into a running 64-bit check value, logs the first
// words of the run, keeps the game's music requests in a form a rollback can undo, hands the
// game's loaded bank images to the bank builder and carries the game's sound-memory image in
// states (snd_state_driver_memory, sound/snd_image.h).
//
// Main thread only (inside the game's frame, or in the rollback code that runs frames again);
// the glue takes no lock of its own: the sound module locks itself.
#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    SND_QUEUE_SIZE = 256,       // words the queue holds before it passes them on early
    SND_MESSAGE_LOG_LINES = 60, // the first words of the run that are logged
    SND_MUSIC_NAME_SIZE = 32,   // a music file name and its terminator
};

// The game's music requests: what the game asked for last (snd_music_state), and, inside the
// glue, what was last given to the sound module. music_name is at most 31 characters and
// zero-terminated as the glue writes it; a copy written from outside may lack the terminator,
// and the glue reads no further than its 31st character.
struct MusicRequestState {
    char music_name[SND_MUSIC_NAME_SIZE];
    uint32_t music_playing; // 1 after a start request, 0 after a stop request
    uint32_t music_volume;  // the level asked for, in tenths of a decibel (a signed value)
    uint32_t music_paused;  // 0 or 1
    uint32_t music_loop;    // loop allowed, 1 at program start
};
static_assert(sizeof(MusicRequestState) == 48, "MusicRequestState");
static_assert(offsetof(MusicRequestState, music_playing) == 32 &&
                  offsetof(MusicRequestState, music_volume) == 36 &&
                  offsetof(MusicRequestState, music_paused) == 40 &&
                  offsetof(MusicRequestState, music_loop) == 44,
              "MusicRequestState fields");

// Queue and send.

// Sends the word at once while the side tag is negative; otherwise appends it to the queue with
// the current side tag, first passing on the whole queue in order (as at once) when it already
// holds SND_QUEUE_SIZE words. Returns 0.
int snd_queue_message(uint32_t word);

// The side tag of the words queued from now on: 0 or 1 for the player being updated, -1 to
// send at once. Set by the fighter engine around each player's update.
void snd_queue_set_side(int side);

// Removes every queued word tagged with side, keeping the order of the rest.
void snd_queue_drop_side(int side);

// Empties the queue and sets the side tag to -1, then sends every word it held, in order, as
// snd_send_filtered does. Called after both players' update.
void snd_queue_flush(void);

// Asks online play's filter (roll_sound_message_allowed) and, when it allows the word, folds,
// counts and logs it, has the sound module carry it out and tells the module's answer (the
// request serial) to roll_sound_message_sent.
void snd_send_filtered(uint32_t word);

// Folds, counts, logs and carries out the word without the filter; returns the module's
// answer. The rollback code sends the words it recorded through it.
uint32_t snd_send_message(uint32_t word);

// The check value: every word sent since the program started, folded; 0 at start, never reset.
uint64_t snd_message_check_value(void);

// One fold of the check value: (h XOR word) x 0x100000001B3, modulo 2^64.
uint64_t snd_check_value_fold(uint64_t h, uint32_t word);

// The game's copy of its music requests. State by name, the state hash, and the rollback
// states and replay snapshots read it and may write it back whole; snd_music_after_rollback
// then brings the sound module in line with it.
MusicRequestState* snd_music_state(void);

// Music requests of the game's sound library. handle is the library's music handle, which they
// do not use. Each changes the game's copy; unless online play is running frames again
// (roll_resimulating), it is also carried out and the applied copy follows.
void snd_music_set_name(uint32_t handle, const char* name); // the first 31 characters play
void snd_music_stop_request(uint32_t handle);
void snd_music_pause_request(uint32_t handle, int flag);
void snd_music_level_request(uint32_t handle, int tenths_db);

// After a save-state file's sound part was read: both copies take the music that the state
// gave the sound module (its track's name, playing when the state's track played or was being
// read, even if it cannot be read now, as after any start; paused, loop allowed and level), so
// that the copies never tell of another music than the loaded one. Save-state files hold the
// module's music, not these copies. Writes nothing else.
void snd_music_requests_loaded(const char* name, int playing, int paused, int loop_allowed, int tenths_db);

// After a rollback's re-run: starts, stops, levels, pauses and sets the loop of the music so
// that the module matches the game's copy. Returns 1 when something was carried out, else 0.
int snd_music_after_rollback(void);

// Banks and ports.

// Builds the bank image that the game loaded at image on a port, when image lies inside the
// game memory and starts before the last 96 bytes of its committed range (the bank may read
// up to that range's end); any other image is not built. Returns 0.
int snd_bank_loaded(const uint8_t* image, int port);

// Releases a port's banks in the sound module.
void snd_release_port_request(int port);

// The sound module's entry points that the glue calls, as a table, so that tests can stand in
// for the module. Every entry must be set.
struct SndGlueTargets {
    uint32_t (*handle_message)(uint32_t word);
    void (*build_bank)(const uint8_t* image, uint64_t bytes, int port);
    void (*release_port)(int port);
    void (*music_start)(const char* name);
    void (*music_stop)(void);
    void (*music_pause)(int flag);
    void (*music_loop_allowed)(int flag);
    void (*music_level)(int tenths_db);
};

// For tests: the glue calls targets from now on (null: the sound module again). targets must
// stay valid until it is replaced.
void snd_glue_set_targets(const SndGlueTargets* targets);
