#pragma once
// Helpers of the sound tests: a DTPK bank builder written from the bank format (not from the
// module's parser), an ADX stream builder, event byte helpers for sequences, the module's
// reset between tests, temporary folders, the port log's text and host programs (ffmpeg).

#include "sound/snd_internal.h"

#include <stdint.h>
#include <string>
#include <vector>
#include "base/tests/test_files.h"

// --- DTPK banks -----------------------------------------------------------------------------

struct TestTone {
    uint8_t bytes[64] = {};
    TestTone& sample(uint8_t index) {
        bytes[2] = index;
        return *this;
    }
    TestTone& never_loop() {
        bytes[1] |= 0x80;
        return *this;
    }
    TestTone& pan(uint8_t value) {
        bytes[6] = value;
        return *this;
    }
    TestTone& attenuation(uint8_t nibble) {
        bytes[7] = (uint8_t)((bytes[7] & 0xF0) | (nibble & 0xF));
        return *this;
    }
    TestTone& level(uint8_t value) {
        bytes[8] = value;
        return *this;
    }
    TestTone& transpose(int8_t semitones) {
        bytes[10] = (uint8_t)semitones;
        return *this;
    }
    TestTone& fine(uint8_t sixty_fourths) {
        bytes[11] = sixty_fourths;
        return *this;
    }
    TestTone& release(uint8_t index) {
        bytes[14] = index;
        return *this;
    }
    TestTone& exclusive(uint8_t group) {
        bytes[34] = 0x80;
        bytes[35] = group;
        return *this;
    }
};

struct TestSampleData {
    uint32_t format = 0; // 0 16-bit, 1 8-bit, 2 ADPCM
    std::vector<uint8_t> data;
    uint16_t loop_start = 0;
    uint16_t loop_end = 0;
};

struct TestGroup {
    uint8_t group = 0;
    uint8_t kind = 0xA9;                         // 0xAA: table 10
    std::vector<std::vector<uint8_t>> sequences; // the events after the leading 0xC0
};

struct DtpkBuilder {
    uint32_t bank_id = 7;
    std::vector<TestTone> tones;
    std::vector<TestSampleData> samples;
    std::vector<TestGroup> groups;
    std::vector<uint8_t> level_table; // the bytes after the table's 4-byte head; empty = none
    std::vector<uint8_t> build() const;
};

// A bank of two tones over long 16-bit samples: tone 0 loops (samples 1000 to 3000 of 4000),
// tone 1 plays 60000 samples once; both at full attenuation nibble and level, release 790 ms.
DtpkBuilder test_two_tone_builder(void);

// Sample data helpers.
std::vector<uint8_t> test_pcm16(const std::vector<int16_t>& values);
std::vector<int16_t> test_sine(uint32_t count, double period, double amplitude);

// Sequence events: a note (velocity 0 = key off) or a release event, each followed by a delay
// in milliseconds, or by none when delay_ms is negative (the next event at once).
void test_note(std::vector<uint8_t>& events, int channel, int tone, int velocity, int64_t delay_ms);
void test_release_event(std::vector<uint8_t>& events, int64_t delay_ms);
void test_delay(std::vector<uint8_t>& events, uint64_t ms);

// Command words.
inline uint32_t test_start_word(int table, int group, int number) {
    return (uint32_t)(table ? 0xAA : 0xA9) | (uint32_t)group << 8 | (uint32_t)number << 16;
}
inline uint32_t test_control_word(int port, int channel, int control, int value) {
    return (uint32_t)(0xB0 | (channel & 0xF)) | (uint32_t)control << 8 | (uint32_t)(value & 0x7F) << 16 |
           (uint32_t)(port & 0xF) << 24;
}

// --- ADX streams ----------------------------------------------------------------------------

struct AdxBuilder {
    uint32_t channels = 1;
    uint32_t rate = 44100;
    uint32_t cutoff = 500;
    uint32_t version = 3;
    uint32_t header_size = 0x2C; // the data begins at header_size + 4
    int loop = 0;
    uint32_t loop_start = 0;
    uint32_t loop_end = 0;
    uint32_t total_samples = 0; // 0: frames x 32
    int end_marker = 1;         // an end frame after the data
    // Frames in stream order (channels interleaved): scale word, then 16 bytes of nibbles.
    std::vector<std::vector<uint8_t>> frames;
    void add_random_frames(uint32_t frames_per_channel, uint32_t seed);
    std::vector<uint8_t> build() const;
};

// --- Module and environment ------------------------------------------------------------------

// Sets the module up and empties it: banks freed, voices, sequences and music cleared, levels
// back to their set-up values, the mixer's controls at their program-start values.
void snd_test_reset(void);

// Mixes frames through snd_mix into a vector of interleaved samples.
std::vector<int16_t> test_mix(uint32_t frames);

// A new empty folder of this test's own under the system's temporary folder.
std::string test_temp_dir(void);

// The module's music folder: a temporary folder given to snd_init at first use.
std::string test_music_folder(void);

// The port log: opened at path, or in a temporary folder at the first test_log_text; the text
// written so far.
void test_log_open(const std::string& path);
std::string test_log_text(void);

// Whole-file helpers.
int test_write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> test_read_file(const std::string& path);
std::vector<uint8_t> test_wav_header(uint32_t format_tag, uint32_t channels, uint32_t rate, uint32_t bits,
                                     uint32_t block_align, uint32_t data_bytes);

// A deterministic pseudo-random sequence for fixtures.
struct TestRandom {
    uint32_t state;
    explicit TestRandom(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};
