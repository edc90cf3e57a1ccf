// The sound module's shared records, its set-up, the carrying out of command words, the
// sequence slots with their byte code, the timing that interleaves sequence events with the
// voices, the request serials and the end-of-run report.
#include "sound/snd_internal.h"

#include "base/log.h"
#include "base/bytes.h"

#include <string.h>

// Turns command words into running sequences and advances those in step with the mixed output.
// snd_handle_message takes the sound lock and stores a control value, releases sounds or fills a
// sequence slot, whose first events run at once. After that snd_mix_sounds calls snd_sequence_step
// when the slot's delay runs out. The slot's serial is also handed to the voices it starts, so the
// rollback functions find both by one number. The lock exists only after snd_init, hence the
// checks of initialised before locking.
SoundModule snd_module;

// 0xA0 has two meanings: STATUS_SYSTEM is the low byte of a command word, EVENT_RELEASE a byte
// inside a bank's sequence.
enum : uint32_t {
    STATUS_SYSTEM = 0xA0,
    STATUS_START_TABLE9 = 0xA9,
    STATUS_START_TABLE10 = 0xAA,
    CONTROL_CHANNEL_VOLUME = 0x07,
    CONTROL_PORT_LEVEL = 0x27,
    CONTROL_PORT_PAN = 0x2A,
    EVENT_RELEASE = 0xA0,
    EVENT_SEQUENCE_START = 0xC0,
};

// Frames of the output for a sequence delay in milliseconds, kept inside the slot's word.
static int32_t snd_delay_frames(uint64_t ms) {
    // Multiplying first keeps the fraction of a second. The step function keeps ms below 2^47, so
    // the product fits 64 bits for rates up to 2^17.
    uint64_t frames = ms * SND_RATE / 1000;
    return frames > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)frames;
}

int snd_init(const char* music_folder, int start_output) {
    SoundModule& m = snd_module;
    // The lock is created on the first call alone; later calls can still change the folder or
    // start the output. Records not set here rely on static storage being zero.
    if (!m.initialised) {
        snd_lock_create();
        snd_lock();
        for (uint32_t p = 0; p < SND_PORTS; p++) {
            m.port_levels[p] = 127;
            m.port_pans[p] = 64;
            for (uint32_t c = 0; c < SND_CHANNELS; c++)
                m.channel_volumes[p][c] = 127;
        }
        snd_music_reset();
        m.initialised = 1;
        snd_unlock();
    }
    if (music_folder) {
        snd_lock();
        strncpy(m.music_folder, music_folder, SND_FOLDER_MAX);
        m.music_folder[SND_FOLDER_MAX] = 0;
        snd_unlock();
    }
    if (start_output) snd_output_start();
    return 1;
}

static void snd_ensure_init(void) {
    if (!snd_module.initialised) snd_init(nullptr, 0);
}

uint32_t snd_next_serial(void) {
    uint32_t serial = snd_module.serial_counter + 1;
    // Zero means "no sequence" to callers and marks a port's own sounds, so the wrap from
    // 0xFFFFFFFF goes to 1.
    if (serial == 0) serial = 1;
    snd_module.serial_counter = serial;
    return serial;
}

// Counted on the caller's thread before the lock: only the main thread sends words.
static void snd_count_word(uint32_t word) {
    SoundModule& m = snd_module;
    uint32_t status = word & 0xFF;
    // Start words share one record per status, whatever their group: 0x000503AA gets key 0xAA00,
    // while 0x026427B0 gets 0xB027.
    uint32_t n = (status >= 0xA9 && status <= 0xAF) ? 0 : (word >> 8) & 0xFF;
    uint32_t key = status << 8 | n;
    for (uint32_t i = 0; i < m.count_records; i++) {
        if (m.counts[i].key == key) {
            m.counts[i].count++;
            return;
        }
    }
    // With the table full, new keys are dropped and known ones still count.
    if (m.count_records < SND_COUNT_RECORDS) {
        m.counts[m.count_records++] = SoundRequestCount{key, 1, word};
    }
}

// A start word of sequence table 9 or 10: checks everything it reads against the bank image.
static uint32_t snd_start_sequence(int table, uint32_t group, uint32_t number) {
    SoundModule& m = snd_module;
    const SoundTableEntry& entry = m.tables[table][group];
    SoundBank* bank = entry.bank;
    if (!bank || !bank->image) return 0;
    const uint8_t* image = bank->image;
    uint64_t length = bank->length;
    uint64_t e = entry.offset;
    if (length < e + 4) return 0;
    uint64_t count_less_one = bytes_le32(image + e);
    // The index is a word holding the highest number, then one offset word per sequence. With e =
    // 0x100 and number 2 the offset lies at 0x10C, so the image must reach 0x110.
    if (number > count_less_one || length < e + 8 + 4 * (uint64_t)number) return 0;
    uint64_t start = (uint64_t)bytes_le32(image + e + 4 + 4 * (uint64_t)number) + bank->sequence_list;
    if (start <= bank->sequence_list || start >= length || image[start] != EVENT_SEQUENCE_START) return 0;

    // When the earlier slots are all active, the last one is taken over even if it is still
    // playing.
    SoundSequence* slot = &m.sequences[SND_SEQUENCES - 1];
    for (uint32_t i = 0; i < SND_SEQUENCES - 1; i++) {
        if (!m.sequences[i].active) {
            slot = &m.sequences[i];
            break;
        }
    }
    slot->bank = bank;
    slot->position = (uint32_t)start + 1;
    slot->delay = 0;
    slot->tag = (int32_t)(group << 1 | (uint32_t)table);
    slot->number = (int32_t)number;
    slot->active = 1;
    slot->held = 0;
    slot->keep = m.keep_new;
    slot->serial = snd_next_serial();
    // The serial is returned even if the step below ends the sequence at once, since its voices
    // may sound on and carry it.
    uint32_t serial = slot->serial;
    snd_sequence_step(slot);
    return serial;
}

static void snd_release_all(void) {
    SoundModule& m = snd_module;
    for (SoundVoice& v : m.voices) {
        // Voices marked keep play on, but the loop below ends every sequence, so nothing new
        // starts from them.
        if (v.active && !v.keep) snd_voice_release(&v);
    }
    for (SoundSequence& s : m.sequences)
        s.active = 0;
}

uint32_t snd_handle_message(uint32_t word) {
    snd_count_word(word);
    snd_ensure_init();
    SoundModule& m = snd_module;
    uint32_t status = word & 0xFF;
    uint32_t data1 = (word >> 8) & 0xFF;
    uint32_t data2 = (word >> 16) & 0xFF;
    // The port is the low half of the top byte. 0x026427B0 thus sets port 2's level to 0x64, or
    // 100.
    uint32_t port = (word >> 24) & 0xF;
    uint32_t answer = 0;
    snd_lock();
    if (status >= 0xB0 && status <= 0xBF) {
        int32_t value = (int32_t)(data2 & 0x7F);
        if (data1 == CONTROL_PORT_LEVEL)
            m.port_levels[port] = value;
        else if (data1 == CONTROL_PORT_PAN)
            m.port_pans[port] = value;
        else if (data1 == CONTROL_CHANNEL_VOLUME)
            m.channel_volumes[port][status & 0xF] = value;
    } else if (status == STATUS_START_TABLE9 || status == STATUS_START_TABLE10) {
        answer = snd_start_sequence(status == STATUS_START_TABLE10 ? 1 : 0, data1, data2);
    } else if (status == STATUS_SYSTEM && data1 == 0 && (data2 == 1 || data2 == 3)) {
        snd_release_all();
    }
    snd_unlock();
    return answer;
}

void snd_set_keep_new_sounds(int flag) {
    snd_ensure_init();
    snd_lock();
    // Read when a sequence starts and copied into its slot, so a change leaves running sequences
    // as they were.
    snd_module.keep_new = flag ? 1 : 0;
    snd_unlock();
}

void snd_rollback_stop(uint32_t serial) {
    SoundModule& m = snd_module;
    if (!serial || !m.initialised) return;
    // Sequence and voices go under one hold of the lock, so the mixer cannot step the sequence in
    // between and start another voice. The voices are cut without a release.
    snd_lock();
    for (SoundSequence& s : m.sequences) {
        if (s.serial == serial) s.active = 0;
    }
    for (SoundVoice& v : m.voices) {
        if (v.active && v.serial == serial) v.active = 0;
    }
    snd_unlock();
}

int snd_rollback_is_playing(uint32_t serial) {
    SoundModule& m = snd_module;
    if (!serial || !m.initialised) return 0;
    int playing = 0;
    snd_lock();
    for (const SoundSequence& s : m.sequences) {
        if (s.active && s.serial == serial) playing = 1;
    }
    for (const SoundVoice& v : m.voices) {
        // A voice already fading counts as finished, while a sequence merely waiting between
        // events counts as playing.
        if (v.active && v.serial == serial && v.release_multiplier >= 1.0f) playing = 1;
    }
    snd_unlock();
    return playing;
}

// Releases of a sequence's events reach only the voices of its own bank and table.
static void snd_sequence_release_loops(const SoundSequence* slot) {
    for (SoundVoice& v : snd_module.voices) {
        // The tag's low bit is the table, so other groups are reached too: groups 2 and 5 of table
        // 9 have tags 4 and 10, and either one's event releases both.
        if (v.active && v.bank == slot->bank && v.loops && (v.tag & 1) == (slot->tag & 1)) {
            snd_voice_quick_release(&v);
        }
    }
}

static void snd_sequence_key_off(const SoundSequence* slot, int tone) {
    for (SoundVoice& v : snd_module.voices) {
        if (v.active && v.bank == slot->bank && v.tone == tone && v.tag == slot->tag) snd_voice_release(&v);
    }
}

void snd_sequence_step(SoundSequence* slot) {
    SoundModule& m = snd_module;
    // Must be set before any tone starts, because snd_start_tone copies it into the new voices.
    m.step = SoundStepContext{slot->tag, slot->number, slot->keep, slot->serial};
    SoundBank* bank = slot->bank;
    const uint8_t* image = bank->image;
    uint64_t length = bank->length;
    uint64_t p = slot->position;
    // Four bytes must remain, the longest event's size, so the reads below stay inside the image.
    while (p + 3 < length) {
        uint8_t b = image[p];
        uint8_t c;
        if (b == EVENT_RELEASE) {
            snd_sequence_release_loops(slot);
            c = image[p + 2];
            p += 3;
        } else if ((b & 0xF0) == 0xD0) {
            // Bytes D2 05 40 81 start tone 5 + 128 = 133 at velocity 64 on channel 2; velocity 0
            // is a key-off.
            int tone = image[p + 1] + 128 * (image[p + 3] & 1);
            int velocity = image[p + 2] & 0x7F;
            if (velocity)
                snd_start_tone(bank, tone, velocity, slot->tag, b & 0xF);
            else
                snd_sequence_key_off(slot, tone);
            c = image[p + 3];
            p += 4;
        } else {
            slot->active = 0;
            return;
        }
        // A set top bit means the next event follows at once, with no delay bytes between.
        if (c & 0x80) continue;
        uint64_t delay = 0;
        // Seven bits a byte, highest first, the top bit meaning more follow: 81 2C is 128 + 44 =
        // 172 ms.
        while (p < length) {
            uint8_t d = image[p++];
            // Far beyond any real delay; kept from growing without bound.
            if (delay < ((uint64_t)1 << 40)) delay = delay << 7 | (d & 0x7F);
            if (!(d & 0x80)) break;
        }
        if (delay) {
            slot->position = (uint32_t)p;
            slot->delay = snd_delay_frames(delay);
            return;
        }
    }
    slot->active = 0;
}

// A slot that counts time in this pass of the mixer.
static int snd_sequence_runs(const SoundSequence& s) {
    // During a frozen mix sequences without keep stand still and later resume with the delay they
    // had left.
    return s.active && !s.held && (!snd_controls.frozen_mix || s.keep);
}

void snd_mix_sounds(int32_t* sums, uint32_t frames) {
    SoundModule& m = snd_module;
    while (frames > 0) {
        // The chunk is split at the nearest event so notes start on their exact frame: with 512
        // frames and a delay of 100, 100 are mixed, the event runs, then the other 412 follow. A
        // delay of 0 gives a pass that mixes nothing and just steps.
        uint32_t n = frames;
        for (const SoundSequence& s : m.sequences) {
            if (!snd_sequence_runs(s)) continue;
            uint32_t delay = s.delay < 1 ? 0 : (uint32_t)s.delay;
            if (delay < n) n = delay;
        }
        if (n > 0) {
            snd_mix_voices(sums, n);
            sums += 2 * n;
            frames -= n;
        }
        for (SoundSequence& s : m.sequences) {
            if (!snd_sequence_runs(s)) continue;
            s.delay -= (int32_t)n;
            if (s.delay < 1) {
                // The bank may have been freed while the slot waited.
                if (s.bank && s.bank->image)
                    snd_sequence_step(&s);
                else
                    s.active = 0;
            }
        }
    }
}

void snd_report(void) {
    const SoundOutputStats& o = snd_output_stats;
    if (o.refills > 0) {
        log_line("sound output: refilled %u times; ran dry %u times; least left in the device's buffer at a "
                 "refill: %u of %u frames",
                 o.refills, o.found_empty, o.least_left == 0xFFFFFFFF ? 0 : o.least_left, o.buffer_frames);
    }
    const SoundModule& m = snd_module;
    for (uint32_t i = 0; i < m.count_records; i++) {
        const SoundRequestCount& r = m.counts[i];
        log_line("sound requests: status %02X number %02X  x%u  e.g. %08X", r.key >> 8, r.key & 0xFF, r.count,
                 r.first_word);
    }
}
