#pragma once
// The sound module's records and the functions its files share. Only the sound folder (and
// its tests and benchmarks) includes this. Every record here is guarded by the sound lock
// unless its comment says otherwise.

#include "sound/snd.h"
#include "runtime/gmem.h"

#include <stdint.h>

// A bank's sample, decoded to 16-bit PCM the first time a voice needs it. data holds
// length + 1 samples once decoded (the extra one is for the interpolation's last step).
struct SoundSample {
    int16_t* data;
    int32_t length;     // samples: 2 x bytes for ADPCM, bytes for 8-bit, bytes / 2 for 16-bit
    int32_t loop_start; // samples
    int32_t loop_end;   // samples, at most length
    int32_t offset;     // of the data in the bank image
    int32_t bytes;      // of the data, cut at the image's end
    int32_t format;     // 0 16-bit PCM, 1 signed 8-bit PCM, 2 and 3 Yamaha 4-bit ADPCM
};

enum { SND_FORMAT_PCM16 = 0, SND_FORMAT_PCM8 = 1 };

// One of the 64 bank slots (or the notification bank, or the WAVE sounds' bank).
struct SoundBank {
    uint8_t* image; // the bank's own copy; null = slot free
    uint32_t length;
    uint32_t sequence_list; // S, the base of every sequence offset
    uint64_t first_tone;    // image offset of tone record 0
    uint32_t tone_count;    // whole 64-byte tone records inside the image
    uint32_t bank_id;
    int32_t port; // 0-15, or -1 once released
    SoundSample* samples;
    int32_t sample_count;
};

// Every bank comes from the game memory, so none is longer than its committed part.
enum : uint32_t { SND_TONE_BYTES = 64, SND_BANK_MIN = 96, SND_BANK_MAX = GMEM_COMMITTED };

struct SoundVoice {
    const SoundSample* sample;
    SoundBank* bank; // null once the bank is gone
    double position; // in samples
    double step;     // samples a frame
    float left_gain;
    float right_gain;
    float envelope;
    float release_multiplier; // 1 = not releasing
    int32_t loops;
    int32_t active;
    int32_t tag;             // the starting sequence's tag; 0 for the port's own sounds
    int32_t sequence_number; // -1 for the port's own sounds
    int32_t held;
    int32_t keep;
    int32_t tone;            // -1 for a WAVE sound
    double release_time;     // ms
    int32_t exclusive_group; // -1 none
    int32_t port;
    int32_t channel;
    uint32_t serial; // 0 for the port's own sounds
};

struct SoundSequence {
    SoundBank* bank;
    uint32_t position; // image offset of the next event
    int32_t delay;     // output frames until the next event
    int32_t tag;       // (group << 1) | 1 for table 10
    int32_t number;
    int32_t active;
    int32_t held;
    int32_t keep;
    uint32_t serial;
};

struct SoundTableEntry {
    SoundBank* bank;
    uint32_t offset; // of the group's sequence index in the bank image
};

// What snd_start_tone copies into the voices it starts: the sequence being stepped.
struct SoundStepContext {
    int32_t tag;
    int32_t number;
    int32_t keep;
    uint32_t serial;
};

struct SoundRequestCount {
    uint32_t key; // (status << 8) | data 1 (0 for statuses 0xA9-0xAF)
    uint32_t count;
    uint32_t first_word;
};

enum { SND_COUNT_RECORDS = 64 };

// The music stream. image, header fields, decoder and place are under the lock; paused,
// loop_allowed and gain are plain words written without it.
struct SoundMusic {
    uint8_t* image;
    uint64_t length;
    uint64_t data_offset;
    uint32_t frame_size;
    uint32_t channels;
    uint32_t rate;
    uint32_t total_samples;
    int32_t loops;
    uint32_t loop_start;
    uint32_t loop_end;
    int32_t coefficient1;
    int32_t coefficient2;
    int32_t history[2][2]; // per channel: the last, then the one before
    int16_t decoded[2][32];
    uint32_t position_in_frame; // 32 = a new frame is needed
    uint32_t frame_index;
    uint32_t sample_index;
    double phase;
    int32_t current_left;
    int32_t current_right;
    int32_t playing;
    int32_t paused;
    int32_t ended;
    int32_t loop_allowed;
    float gain;
    uint32_t generation; // changed with atomic adds
    char pending_name[32];
    char opened_name[32];
};

struct SoundModule {
    int32_t initialised;
    int32_t port_levels[SND_PORTS];
    int32_t port_pans[SND_PORTS];
    int32_t channel_volumes[SND_PORTS][SND_CHANNELS];
    SoundTableEntry tables[2][SND_GROUPS]; // sequence tables 9 and 10
    SoundSequence sequences[SND_SEQUENCES];
    SoundVoice voices[SND_VOICES];
    SoundBank banks[SND_BANKS];
    SoundBank notify_bank; // the online pages' notification
    uint32_t serial_counter;
    int32_t keep_new;
    SoundStepContext step;
    uint64_t voice_starts;
    // Main thread only (counted before the lock is taken).
    SoundRequestCount counts[SND_COUNT_RECORDS];
    uint32_t count_records;
    SoundMusic music;
    char music_folder[SND_FOLDER_MAX + 1];
};

extern SoundModule snd_module;

// The mixer's controls: plain words, written without the lock and read by the mixer once a
// chunk (frozen_mix only under the lock). They hold their values from program start, before
// and apart from the module's set-up.
struct SoundControls {
    float music_gain;   // the player's music volume
    float effects_gain; // the player's sound-effects volume
    int32_t mono;
    int32_t game_frozen;
    int32_t held_under_menu;
    int32_t frozen_mix; // set only while the frozen path mixes
};
extern SoundControls snd_controls;

// Output statistics, written by the output thread only; read by the report.
struct SoundOutputStats {
    uint32_t refills;
    uint32_t found_empty;
    uint32_t least_left; // all ones until measured
    uint32_t buffer_frames;
};
extern SoundOutputStats snd_output_stats;

// The mixer's longest hold of the sound lock, in performance-counter ticks (for the benchmark;
// written by whichever thread mixes).
extern uint64_t snd_mix_longest_hold;

// Platform services of the module (snd_platform.cpp).
void snd_lock_create(void);
void snd_lock(void);
void snd_unlock(void);
uint64_t snd_counter(void);           // the performance counter
uint64_t snd_counter_frequency(void); // its ticks a second
void snd_sleep_ms(uint32_t ms);
int snd_start_thread(unsigned (*body)(void*), void* argument); // 1 when started

// Plain words shared with the output thread, read and written whole.
inline int32_t snd_load_word(const int32_t* p) {
    return __atomic_load_n(p, __ATOMIC_RELAXED);
}
inline void snd_store_word(int32_t* p, int32_t v) {
    __atomic_store_n(p, v, __ATOMIC_RELAXED);
}
inline float snd_load_float(const float* p) {
    float v;
    __atomic_load(p, &v, __ATOMIC_RELAXED);
    return v;
}
inline void snd_store_float(float* p, float v) {
    __atomic_store(p, &v, __ATOMIC_RELAXED);
}

// Module (snd_module.cpp). Under the lock.
void snd_sequence_step(SoundSequence* slot);
void snd_mix_sounds(int32_t* sums, uint32_t frames);
uint32_t snd_next_serial(void);

// Voices (snd_voice.cpp). Under the lock.
uint32_t snd_start_tone(SoundBank* bank, int tone, int velocity, int tag, int channel);
float snd_level_gain(const SoundBank* bank, int a, int b, int c, int d);
void snd_mix_voices(int32_t* sums, uint32_t frames);
void snd_voice_release(SoundVoice* voice);       // at its own release rate
void snd_voice_quick_release(SoundVoice* voice); // over 5 ms
SoundVoice* snd_free_voice_or_next(void);        // first inactive, else start counter mod 48

// Banks (snd_bank.cpp). Under the lock.
int snd_parse_bank(SoundBank* slot, const uint8_t* image, uint32_t length, int port);
void snd_release_port_unlocked(int port);
void snd_free_bank(SoundBank* slot);
int snd_decode_sample(SoundBank* bank, SoundSample* sample);
int snd_bank_is_dtpk(const uint8_t* image, uint64_t bytes, uint32_t* length);

// Music (snd_music.cpp).
uint8_t* snd_music_read_file(const char* name, uint64_t* length); // owned by the caller
void snd_music_open_adx(const char* name, uint8_t* image, uint64_t length, double read_ms); // locked
int snd_adx_decode_frame(void);                                                             // locked
int snd_adx_loop_restart(void);                                                             // locked
void snd_music_mix(int32_t* sums, uint32_t frames);                                         // locked
void snd_music_reset(void); // at set-up, locked

// WAVE sounds (snd_wav.cpp). Slots are filled on first use of an image and kept for the run.
enum { SND_WAV_SLOTS = 16 };
struct SoundWavSlot {
    const uint8_t* key; // the image's address; null = free
    SoundSample sample;
    int32_t rate;
};
extern SoundWavSlot snd_wav_slots[SND_WAV_SLOTS];
int snd_parse_wav(const uint8_t* image, uint64_t bytes, SoundSample* sample, int32_t* rate);

// Output (snd_output.cpp).
unsigned snd_output_thread(void* unused);
void snd_output_start(void); // once; later calls do nothing
