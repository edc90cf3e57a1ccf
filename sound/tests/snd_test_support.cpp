/*
 * Turns descriptions held in memory into the byte images the sound tests feed to the module, and
 * puts the module's global state back to a known start. Bank images and WAV headers are written
 * little-endian through put32 and put16, ADX headers big-endian by a lambda in their builder. Bank
 * sections are appended one after another with grow, and each section's offset is patched into the
 * header or a directory once it is known. The event helpers append to the caller's vector, so call
 * order is event order. The log path, the music folder and the folder counter are statics that
 * outlive a reset.
 */
#include "sound/tests/snd_test_support.h"

#include "base/log.h"

#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}
// Keeps only the low 16 bits of v; both bytes must already exist, as indexing does not extend the
// vector.
static void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
// Returns an offset and not a pointer, because the next resize may move the storage.
static size_t grow(std::vector<uint8_t>& b, size_t n) {
    size_t at = b.size();
    b.resize(at + n, 0);
    return at;
}

// Lays out header, tones, samples, level table and groups in that order. Tones must come first,
// since word 48 fixes their place at byte 96. With two tones the sample directory lands at 96 +
// 128 = 224, and with two samples its data starts at 224 + 4 + 32 = 260.
std::vector<uint8_t> DtpkBuilder::build() const {
    std::vector<uint8_t> b(96, 0);
    memcpy(b.data(), "DTPK", 4);
    put32(b, 4, bank_id);
    put32(b, 48, 16); // tone records from 16 + 80
    for (const TestTone& t : tones) {
        size_t at = grow(b, 64);
        memcpy(&b[at], t.bytes, 64);
    }
    if (!samples.empty()) {
        size_t d = grow(b, 4 + 16 * samples.size());
        put32(b, 60, (uint32_t)d);
        // Counts are stored minus one, here and in the group and sequence tables below.
        put32(b, d, (uint32_t)samples.size() - 1);
        for (size_t i = 0; i < samples.size(); i++) {
            const TestSampleData& s = samples[i];
            // Sample data starts on an even offset, so an odd-sized sample before it gets one byte
            // of padding.
            if (b.size() & 1) grow(b, 1);
            size_t at = grow(b, s.data.size());
            memcpy(&b[at], s.data.data(), s.data.size());
            size_t r = d + 4 + 16 * i;
            // The format shares the word with the offset from bit 23 up, so the offset must stay
            // below 8388608.
            put32(b, r, (uint32_t)at | s.format << 23);
            put16(b, r + 4, s.loop_start);
            put16(b, r + 6, s.loop_end);
            put32(b, r + 12, (uint32_t)s.data.size());
        }
    }
    if (!level_table.empty()) {
        size_t t = grow(b, 4 + level_table.size());
        put32(b, 40, (uint32_t)t);
        memcpy(&b[t + 4], level_table.data(), level_table.size());
    } else {
        // With no level table the word holds an offset far past the bank's end, and levels then
        // follow the square law.
        put32(b, 40, 0xFFFFFF00u);
    }
    if (!groups.empty()) {
        size_t s = grow(b, 4 + 4 * groups.size());
        put32(b, 44, (uint32_t)s);
        put32(b, s, (uint32_t)groups.size() - 1);
        for (size_t g = 0; g < groups.size(); g++) {
            const TestGroup& group = groups[g];
            size_t index = grow(b, 4 + 4 * group.sequences.size());
            size_t r = s + 4 + 4 * g;
            // The sequence index is found by a 16-bit distance from the group table, so earlier
            // groups and their sequences must fit in the 65535 bytes between.
            put16(b, r, (uint32_t)(index - s));
            b[r + 2] = group.group;
            b[r + 3] = group.kind;
            put32(b, index, (uint32_t)group.sequences.size() - 1);
            for (size_t q = 0; q < group.sequences.size(); q++) {
                size_t at = grow(b, 1 + group.sequences[q].size());
                b[at] = 0xC0;
                memcpy(&b[at + 1], group.sequences[q].data(), group.sequences[q].size());
                // Sequence offsets also count from the group table's start, not from the start of
                // the bank.
                put32(b, index + 4 + 4 * q, (uint32_t)(at - s));
            }
        }
    }
    // Room for the last event's four-byte read.
    grow(b, 4);
    // Written last so that the length includes the padding.
    put32(b, 8, (uint32_t)b.size());
    return b;
}

// The loop spans 2000 samples, exactly 20 periods of 100, so the wave joins without a jump when it
// wraps.
DtpkBuilder test_two_tone_builder(void) {
    DtpkBuilder b;
    TestSampleData looped;
    looped.data = test_pcm16(test_sine(4000, 100.0, 8000.0));
    looped.loop_start = 1000;
    looped.loop_end = 3000;
    TestSampleData once;
    once.data = test_pcm16(test_sine(60000, 50.0, 8000.0));
    b.samples = {looped, once};
    b.tones.push_back(TestTone().sample(0).attenuation(15).level(254).release(31));
    b.tones.push_back(TestTone().sample(1).never_loop().attenuation(15).level(254).release(31));
    return b;
}

// Low byte first: -2 becomes 0xFE, 0xFF.
std::vector<uint8_t> test_pcm16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> out(2 * values.size());
    for (size_t i = 0; i < values.size(); i++) {
        out[2 * i] = (uint8_t)values[i];
        out[2 * i + 1] = (uint8_t)((uint16_t)values[i] >> 8);
    }
    return out;
}

// Starts at phase zero; the amplitude must not exceed 32767, or the cast to 16 bits loses the
// value.
std::vector<int16_t> test_sine(uint32_t count, double period, double amplitude) {
    std::vector<int16_t> out(count);
    for (uint32_t i = 0; i < count; i++)
        out[i] = (int16_t)lrint(amplitude * sin(6.283185307179586 * i / period));
    return out;
}

// Writes the delay in 7-bit groups, highest first, with the top bit set on each byte but the last.
// 60000 splits into 3, 84 and 96 and gives 0x83, 0xD4, 0x60. Ten groups are enough for 64 bits,
// and the do loop makes zero a single 0 byte.
void test_delay(std::vector<uint8_t>& events, uint64_t ms) {
    uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = (uint8_t)(ms & 0x7F);
        ms >>= 7;
    } while (ms);
    for (int i = n - 1; i >= 0; i--)
        events.push_back((uint8_t)(groups[i] | (i ? 0x80 : 0)));
}

// Ends an event: the top bit of its last byte says that no delay follows, so callers must pass
// last with that bit clear.
static void test_continue(std::vector<uint8_t>& events, uint8_t last, int64_t delay_ms) {
    if (delay_ms < 0) {
        events.push_back((uint8_t)(last | 0x80));
    } else {
        events.push_back(last);
        test_delay(events, (uint64_t)delay_ms);
    }
}

// The tone number is split: its low 7 bits go in the second byte and bit 7 in the last. Tone 200
// is sent as 0x48 and 1.
void test_note(std::vector<uint8_t>& events, int channel, int tone, int velocity, int64_t delay_ms) {
    events.push_back((uint8_t)(0xD0 | (channel & 0xF)));
    events.push_back((uint8_t)(tone & 0x7F));
    events.push_back((uint8_t)velocity);
    test_continue(events, (uint8_t)((tone >> 7) & 1), delay_ms);
}

void test_release_event(std::vector<uint8_t>& events, int64_t delay_ms) {
    events.push_back(0xA0);
    events.push_back(0);
    test_continue(events, 0, delay_ms);
}

// Uses the channel count at the time of the call, so set channels first. Equal seeds give equal
// frames.
void AdxBuilder::add_random_frames(uint32_t frames_per_channel, uint32_t seed) {
    TestRandom random(seed);
    for (uint32_t f = 0; f < frames_per_channel * channels; f++) {
        std::vector<uint8_t> frame(18);
        // The scale stays within 200 to 1399, so its top bit is clear and no frame can be taken
        // for the 0x8001 end frame.
        uint32_t scale = 200 + random.next() % 1200;
        frame[0] = (uint8_t)(scale >> 8);
        frame[1] = (uint8_t)scale;
        for (int i = 2; i < 18; i++)
            frame[i] = (uint8_t)random.next();
        frames.push_back(frame);
    }
}

std::vector<uint8_t> AdxBuilder::build() const {
    std::vector<uint8_t> b(header_size + 4, 0);
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (24 - 8 * i));
    };
    b[0] = 0x80;
    b[2] = (uint8_t)(header_size >> 8);
    b[3] = (uint8_t)header_size;
    b[4] = 3;
    b[5] = 18;
    b[6] = 4;
    b[7] = (uint8_t)channels;
    be32(8, rate);
    // A frame's 16 data bytes hold 32 nibbles, one sample each: 10 frames in stereo make 5 * 32 =
    // 160 samples per channel.
    uint32_t total = total_samples ? total_samples : (uint32_t)(frames.size() / channels * 32);
    be32(12, total);
    b[16] = (uint8_t)(cutoff >> 8);
    b[17] = (uint8_t)cutoff;
    b[18] = (uint8_t)version;
    // The loop fields are left out when the header is too short to hold them.
    if (header_size + 4 >= 44) {
        be32(24, loop ? 1 : 0);
        be32(28, loop_start);
        be32(36, loop_end);
    }
    // The six bytes that end every ADX header: the module does not read them, but the
    // reference decoder the tests compare with refuses a file without them.
    memcpy(&b[header_size - 2], "(c)CRI", 6);
    for (const std::vector<uint8_t>& f : frames)
        b.insert(b.end(), f.begin(), f.end());
    if (end_marker) {
        // One end frame per channel keeps the interleaving whole.
        for (uint32_t c = 0; c < channels; c++) {
            std::vector<uint8_t> f(18, 0);
            f[0] = 0x80;
            f[1] = 0x01;
            b.insert(b.end(), f.begin(), f.end());
        }
    }
    return b;
}

void snd_test_reset(void) {
    test_log_text(); // opens the log before the module writes to it
    snd_init(nullptr, 0);
    snd_lock();
    SoundModule& m = snd_module;
    // Banks are freed under the lock, before the voices and sequences are zeroed.
    for (SoundBank& b : m.banks) {
        if (b.image) snd_free_bank(&b);
    }
    if (m.notify_bank.image) snd_free_bank(&m.notify_bank);
    memset(m.voices, 0, sizeof m.voices);
    memset(m.sequences, 0, sizeof m.sequences);
    memset(m.tables, 0, sizeof m.tables);
    for (int p = 0; p < (int)SND_PORTS; p++) {
        m.port_levels[p] = 127;
        m.port_pans[p] = 64;
        for (int c = 0; c < (int)SND_CHANNELS; c++)
            m.channel_volumes[p][c] = 127;
    }
    m.serial_counter = 0;
    m.keep_new = 0;
    m.step = SoundStepContext{};
    m.voice_starts = 0;
    m.count_records = 0;
    free(m.music.image);
    // The generation survives the clearing and moves on by one, so a number noted just before the
    // reset no longer matches.
    uint32_t generation = m.music.generation;
    m.music = SoundMusic{};
    m.music.generation = generation + 1;
    snd_music_reset();
    for (SoundWavSlot& w : snd_wav_slots) {
        free(w.sample.data);
        w = SoundWavSlot{};
    }
    snd_controls = SoundControls{1.0f, 1.0f, 0, 0, 0, 0};
    snd_unlock();
}

// Each frame gives two values, left then right, so frame n starts at index 2 * n.
std::vector<int16_t> test_mix(uint32_t frames) {
    std::vector<int16_t> out(2 * (size_t)frames);
    snd_mix(out.data(), frames);
    return out;
}

// The process id and a running counter make the name. Only a name already in use leads to another
// try; any other failure returns an empty string.
std::string test_temp_dir(void) {
    static int made = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    for (;;) {
        char path[MAX_PATH + 64];
        snprintf(path, sizeof path, "%svexa_sound_%lu_%d", base, GetCurrentProcessId(), made++);
        if (CreateDirectoryA(path, nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
}

std::string test_music_folder(void) {
    static std::string folder;
    if (folder.empty()) {
        folder = test_temp_dir();
        snd_init(folder.c_str(), 0);
    }
    return folder;
}

static std::string g_log_path;

void test_log_open(const std::string& path) {
    g_log_path = path;
    log_open(path.c_str());
}

// Flushes before reading, so that buffered lines are in the file.
std::string test_log_text(void) {
    if (g_log_path.empty()) test_log_open(test_temp_dir() + "\\port.log");
    log_flush();
    std::vector<uint8_t> bytes = test_read_file(g_log_path);
    return std::string(bytes.begin(), bytes.end());
}

// Returns 1 only when every byte was accepted by fwrite.
int test_write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return n == bytes.size();
}

// A file that cannot be opened gives the same empty vector as an empty file.
std::vector<uint8_t> test_read_file(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    fclose(f);
    return out;
}

// Builds the 44 header bytes only; the caller appends the data. The byte rate is worked out from
// bits and channels, not from block_align, so a test can pass a block size that disagrees.
std::vector<uint8_t> test_wav_header(uint32_t format_tag, uint32_t channels, uint32_t rate, uint32_t bits,
                                     uint32_t block_align, uint32_t data_bytes) {
    std::vector<uint8_t> b(44, 0);
    memcpy(&b[0], "RIFF", 4);
    put32(b, 4, 36 + data_bytes);
    memcpy(&b[8], "WAVE", 4);
    memcpy(&b[12], "fmt ", 4);
    put32(b, 16, 16);
    put16(b, 20, format_tag);
    put16(b, 22, channels);
    put32(b, 24, rate);
    put32(b, 28, rate * channels * bits / 8);
    put16(b, 32, block_align);
    put16(b, 34, bits);
    memcpy(&b[36], "data", 4);
    put32(b, 40, data_bytes);
    return b;
}
