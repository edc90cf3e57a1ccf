// DTPK sound banks: each announced image is copied into one of 64 bank slots tied to a port;
// its tone records, sample records and sequence lists are read, its sequence groups
// registered in sequence tables 9 and 10, and each sample decoded to 16-bit PCM the first
// time a voice needs it. Every offset and count of an image is worked out in 64 bits and
// checked against the bank's length before it is used.
#include "sound/snd_internal.h"

#include "base/log.h"
#include "base/bytes.h"

#include <stdlib.h>
#include <string.h>

// Copies DTPK images into bank slots, reads their records, decodes their samples and frees them
// again. snd_build_bank checks the header, releases the banks already on the port, frees released
// banks that nothing plays, and has snd_parse_bank fill an empty slot. Releasing only detaches a
// bank: its port becomes -1 and its table entries are cleared, while its memory stays for the
// voices still reading it until a later build finds it idle. Functions here that take no lock but
// touch banks, voices or tables rely on the caller holding the sound lock.
enum : uint32_t {
    DTPK_BANK_ID = 4,
    DTPK_TOTAL_SIZE = 8,
    DTPK_SEQUENCE_LIST = 44,
    DTPK_TONE_BLOCK = 48,
    DTPK_SAMPLE_TABLE = 60,
    DTPK_FIRST_TONE_AFTER_BLOCK = 80,
    DTPK_SAMPLE_RECORD = 16,
    DTPK_SEQUENCE_KIND_TABLE10 = 0xAA,
};

// The length is the smaller of the header's total and the readable bytes, capped at SND_BANK_MAX.
// It is written only when 1 is returned, so callers must not read it after a 0.
int snd_bank_is_dtpk(const uint8_t* image, uint64_t bytes, uint32_t* length) {
    if (!image || bytes < SND_BANK_MIN || memcmp(image, "DTPK", 4) != 0) return 0;
    uint64_t total = bytes_le32(image + DTPK_TOTAL_SIZE);
    uint64_t used = total < bytes ? total : bytes;
    // A total size word below the header's own size leaves no bank to read.
    if (used < SND_BANK_MIN) return 0;
    if (used > SND_BANK_MAX) used = SND_BANK_MAX;
    *length = (uint32_t)used;
    return 1;
}

static void snd_parse_samples(SoundBank* bank) {
    const uint8_t* image = bank->image;
    uint64_t length = bank->length;
    uint64_t d = bytes_le32(image + DTPK_SAMPLE_TABLE);
    uint64_t count = 0;
    if (d != 0 && d + 4 <= length) {
        // The stored word is the index of the last record, hence the 1 added. It is widened first,
        // so 0xFFFFFFFF becomes 2^32 and fails the next test instead of wrapping to 0.
        count = (uint64_t)bytes_le32(image + d) + 1;
        // A table that does not fit whole gives no samples at all. With d at 100 and 3 records,
        // the image needs 100 + 4 + 48 = 152 bytes.
        if (d + 4 + DTPK_SAMPLE_RECORD * count > length) count = 0;
    }
    // At least one record is asked for, because calloc of nothing may return null, which here has
    // to mean out of memory.
    bank->samples = (SoundSample*)calloc(count ? count : 1, sizeof(SoundSample));
    if (!bank->samples) {
        bank->sample_count = 0;
        return;
    }
    bank->sample_count = (int32_t)count;
    for (uint64_t i = 0; i < count; i++) {
        const uint8_t* record = image + d + 4 + DTPK_SAMPLE_RECORD * i;
        uint32_t word = bytes_le32(record);
        uint64_t offset = word & 0x7FFFFF;
        // The skipped record stays zeroed and keeps its index, so later samples keep their
        // numbers. Its length of 0 makes snd_decode_sample refuse it.
        if (offset >= length) continue;
        SoundSample& s = bank->samples[i];
        uint64_t bytes = bytes_le32(record + 12);
        if (bytes > length - offset) bytes = length - offset;
        s.offset = (int32_t)offset;
        s.bytes = (int32_t)bytes;
        s.format = (int32_t)((word >> 23) & 3);
        // Formats 2 and 3 are both 4-bit, two samples to a byte. 100 bytes hold 200 such samples,
        // 100 of 8 bits or 50 of 16 bits. snd_decode_sample sizes its buffer from this number.
        uint64_t samples = s.format >= 2 ? 2 * bytes : s.format == SND_FORMAT_PCM8 ? bytes : bytes / 2;
        s.length = (int32_t)samples;
        s.loop_start = bytes_le16(record + 4);
        s.loop_end = bytes_le16(record + 6);
        // A loop that ends past the data, or is empty or reversed, ends with the sample instead:
        // in 200 samples, a loop from 50 to 300 ends at 200.
        if (s.length < s.loop_end || s.loop_start >= s.loop_end) s.loop_end = s.length;
    }
}

static void snd_parse_sequences(SoundBank* bank) {
    const uint8_t* image = bank->image;
    uint64_t length = bank->length;
    uint64_t s = bank->sequence_list;
    if (s == 0 || s + 4 > length) return;
    uint64_t count = (uint64_t)bytes_le32(image + s) + 1;
    // The count is not trusted alone: the loop also stops at the first 4-byte record that would
    // cross the image's end.
    for (uint64_t i = 0; i < count && s + 4 * i + 8 <= length; i++) {
        const uint8_t* record = image + s + 4 + 4 * i;
        uint32_t offset = bytes_le16(record);
        uint8_t group = record[2];
        int table = record[3] == DTPK_SEQUENCE_KIND_TABLE10 ? 1 : 0;
        // The record's offset counts from the start of the list: a list at 200 and an offset of 24
        // give 224. An entry already held by this or another bank is replaced, so the last one
        // registered serves the group.
        snd_module.tables[table][group] = SoundTableEntry{bank, (uint32_t)(s + offset)};
    }
}

// Overwrites the slot without freeing what it held, so the slot must be empty. When memory runs
// out it returns 0 and leaves the slot as it was.
int snd_parse_bank(SoundBank* slot, const uint8_t* image, uint32_t length, int port) {
    uint8_t* copy = (uint8_t*)malloc(length ? length : 1);
    if (!copy) {
        log_line("sound: no memory for a bank of %u bytes", length);
        return 0;
    }
    memcpy(copy, image, length);
    *slot = SoundBank{};
    slot->image = copy;
    slot->length = length;
    slot->bank_id = bytes_le32(copy + DTPK_BANK_ID);
    slot->sequence_list = bytes_le32(copy + DTPK_SEQUENCE_LIST);
    slot->first_tone = (uint64_t)bytes_le32(copy + DTPK_TONE_BLOCK) + DTPK_FIRST_TONE_AFTER_BLOCK;
    slot->port = port;
    // Tone records run up to the sample table and never past the image.
    uint64_t d = bytes_le32(copy + DTPK_SAMPLE_TABLE);
    // A sample table word of 0 puts the end at 0 and so gives no tones. The division below also
    // drops a partial record at the end.
    uint64_t tones_end = d < length ? d : length;
    slot->tone_count =
        tones_end > slot->first_tone ? (uint32_t)((tones_end - slot->first_tone) / SND_TONE_BYTES) : 0;
    snd_parse_samples(slot);
    snd_parse_sequences(slot);
    log_line("sound bank %u on port %d: %d samples, %u entries", slot->bank_id, port, slot->sample_count,
             slot->tone_count);
    return 1;
}

static int snd_bank_in_use(const SoundBank* bank) {
    for (const SoundVoice& v : snd_module.voices) {
        if (v.active && v.bank == bank) return 1;
    }
    for (const SoundSequence& s : snd_module.sequences) {
        if (s.active && s.bank == bank) return 1;
    }
    return 0;
}

void snd_build_bank(const uint8_t* image, uint64_t bytes, int port) {
    uint32_t length;
    if (!snd_bank_is_dtpk(image, bytes, &length)) return;
    if (!snd_module.initialised) snd_init(nullptr, 0);
    snd_lock();
    SoundModule& m = snd_module;
    int new_port = port & 0xF;
    for (SoundBank& b : m.banks) {
        if (!b.image) continue;
        // An idle bank of the port is released and freed in this same pass. One in use is only
        // released, and keeps its memory for a later build to free.
        int used = snd_bank_in_use(&b);
        if (b.port == new_port) snd_release_port_unlocked(new_port);
        if (b.port < 0 && !used) snd_free_bank(&b);
    }
    SoundBank* slot = nullptr;
    for (SoundBank& b : m.banks) {
        if (!b.image) {
            slot = &b;
            break;
        }
    }
    if (slot) {
        uint64_t start = snd_counter();
        if (snd_parse_bank(slot, image, length, new_port)) {
            double ms = (double)(snd_counter() - start) * 1000.0 / (double)snd_counter_frequency();
            log_line("sound bank %u built in %.2f ms", slot->bank_id, ms);
        }
    }
    snd_unlock();
}

void snd_release_port_unlocked(int port) {
    SoundModule& m = snd_module;
    for (SoundBank& b : m.banks) {
        if (!b.image || b.port != port) continue;
        b.port = -1;
        for (SoundVoice& v : m.voices) {
            // Only looping voices are told to fade, since the others run out at the end of their
            // sample.
            if (v.active && v.bank == &b && v.loops) snd_voice_quick_release(&v);
        }
        for (auto& table : m.tables) {
            for (SoundTableEntry& e : table) {
                // New requests no longer find the bank, while running sequences go on through
                // their own bank pointer.
                if (e.bank == &b) e.bank = nullptr;
            }
        }
    }
    if (port >= 0 && port < (int)SND_PORTS) {
        for (int32_t& volume : m.channel_volumes[port])
            volume = 127;
    }
}

void snd_release_port(int port) {
    if (!snd_module.initialised) return;
    snd_lock();
    snd_release_port_unlocked(port);
    snd_unlock();
}

// Clears every voice, sequence and table entry that points at the slot before freeing, so that
// none is left dangling. Voices are cut without a fade. The emptied slot has a null image, which
// is how snd_build_bank recognises a free one.
void snd_free_bank(SoundBank* slot) {
    SoundModule& m = snd_module;
    for (SoundVoice& v : m.voices) {
        if (v.bank == slot) {
            v.active = 0;
            v.bank = nullptr;
            v.sample = nullptr;
        }
    }
    for (SoundSequence& s : m.sequences) {
        if (s.bank == slot) {
            s.active = 0;
            s.bank = nullptr;
        }
    }
    for (auto& table : m.tables) {
        for (SoundTableEntry& e : table) {
            if (e.bank == slot) e.bank = nullptr;
        }
    }
    if (slot->samples) {
        for (int32_t i = 0; i < slot->sample_count; i++)
            free(slot->samples[i].data);
    }
    free(slot->samples);
    free(slot->image);
    *slot = SoundBank{};
}

// Yamaha 4-bit ADPCM: low nibble first, predictor from 0, step from 127.
static void snd_decode_yamaha(const uint8_t* in, uint64_t bytes, int16_t* out) {
    static const int32_t scale[8] = {230, 230, 230, 230, 307, 409, 512, 614};
    int32_t x = 0, step = 127;
    for (uint64_t i = 0; i < 2 * bytes; i++) {
        uint32_t n = (i & 1) ? in[i >> 1] >> 4 : in[i >> 1] & 0xF;
        // With step 127, nibble 7 gives 127 * 15 / 8 = 238, and nibble 15 gives the same distance
        // downwards.
        int32_t d = (step * (int32_t)(2 * (n & 7) + 1)) >> 3;
        x = (n & 8) ? x - d : x + d;
        if (x < -32768) x = -32768;
        if (x > 32767) x = 32767;
        out[i] = (int16_t)x;
        // The scale is in 256ths: nibble 7 takes step 127 to 127 * 614 / 256 = 304. Small nibbles
        // shrink the step, but never below 127.
        step = (step * scale[n & 7]) >> 8;
        if (step < 127) step = 127;
        if (step > 0x6000) step = 0x6000;
    }
}

// Decodes on first use and keeps the result in the sample until snd_free_bank frees it. Returns 0
// for a sample of one value or none, or when memory runs out.
int snd_decode_sample(SoundBank* bank, SoundSample* sample) {
    if (sample->data) return 1;
    if (sample->length <= 1) return 0;
    int16_t* data = (int16_t*)calloc((size_t)sample->length + 1, sizeof(int16_t));
    if (!data) return 0;
    const uint8_t* in = bank->image + sample->offset;
    switch (sample->format) {
    case SND_FORMAT_PCM16:
        for (int32_t i = 0; i < sample->length; i++)
            data[i] = (int16_t)bytes_le16(in + 2 * i);
        break;
    case SND_FORMAT_PCM8:
        // Signed 8-bit values are widened to the 16-bit range: -128 becomes -32768 and 127 becomes
        // 32512.
        for (int32_t i = 0; i < sample->length; i++)
            data[i] = (int16_t)((int8_t)in[i] * 256);
        break;
    default:
        // The decoder writes two values for each byte, which is exactly the length
        // snd_parse_samples gave these formats, so it stays within the buffer.
        snd_decode_yamaha(in, (uint64_t)sample->bytes, data);
        break;
    }
    sample->data = data;
    return 1;
}

void snd_play_port_bank_sound(const uint8_t* image, uint64_t bytes, int tone) {
    if (!snd_module.initialised) snd_init(nullptr, 0);
    SoundModule& m = snd_module;
    snd_lock();
    SoundBank* bank = &m.notify_bank;
    uint32_t length;
    // Only the first valid image is parsed. Later calls play from that copy, whatever image they
    // pass.
    if (!bank->image && snd_bank_is_dtpk(image, bytes, &length)) {
        // Its sequences never serve the game's words: the tables are put back as they were.
        static SoundTableEntry saved[2][SND_GROUPS];
        memcpy(saved, m.tables, sizeof saved);
        snd_parse_bank(bank, image, length, 15);
        memcpy(m.tables, saved, sizeof saved);
        bank->port = -1;
    }
    if (bank->image) {
        // The current step context is set aside while the tone starts and then put back, so the
        // notification does not disturb it.
        SoundStepContext step = m.step;
        m.step = SoundStepContext{0, -1, 1, 0};
        snd_start_tone(bank, tone, 127, 0, 0);
        m.step = step;
        for (SoundVoice& v : m.voices) {
            // Position 0 picks out the voice just started, while an earlier notification that has
            // already advanced keeps its gains. Gains of 0.8 and 0.4 both become 0.6, which
            // centres the sound.
            if (v.active && v.bank == bank && v.position == 0.0) {
                float mean = (v.left_gain + v.right_gain) / 2.0f;
                v.left_gain = mean;
                v.right_gain = mean;
            }
        }
    }
    snd_unlock();
}
