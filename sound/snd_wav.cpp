// The port's own short sounds in RIFF WAVE form (the online pages' sound pack): decoded once
// per distinct image to a 16-bit mono sample and played as kept voices.
#include "sound/snd_internal.h"
#include "base/bytes.h"

#include <stdlib.h>
#include <string.h>

SoundWavSlot snd_wav_slots[SND_WAV_SLOTS];
static SoundBank g_wav_bank = {nullptr, 0, 0, 0, 0, 0, -1, nullptr, 0}; // the voices' bank

// Returns 1 with sample and rate filled, or 0 with both left as they were, since nothing is
// written to them before the last check passes. The malloc'ed buffer passes to the sample.
int snd_parse_wav(const uint8_t* image, uint64_t bytes, SoundSample* sample, int32_t* rate) {
    if (!image || bytes < 20 || memcmp(image, "RIFF", 4) != 0 || memcmp(image + 8, "WAVE", 4) != 0) return 0;
    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    uint64_t data_bytes = 0;
    for (uint64_t at = 12; at + 8 <= bytes;) {
        const uint8_t* chunk = image + at;
        uint64_t size = bytes_le32(chunk + 4);
        // The sum is 64-bit, so a large 32-bit size cannot wrap it. A format chunk that overruns
        // the image is passed over, while an overrunning data chunk is cut to the bytes left.
        int fits = at + 8 + size <= bytes;
        if (!format && memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && fits) format = chunk + 8;
        if (!data && memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            data_bytes = fits ? size : bytes - at - 8;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (!format || !data) return 0;
    uint32_t tag = bytes_le16(format), channels = bytes_le16(format + 2);
    uint32_t hz = bytes_le32(format + 4), bits = bytes_le16(format + 14);
    if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || hz < 4000 ||
        hz > 192000) {
        return 0;
    }
    uint64_t frame_bytes = channels * bits / 8;
    uint64_t frames = data_bytes / frame_bytes;
    if (frames <= 1 || frames > 0x7FFFFFFF) return 0;
    // One entry beyond length, later filled with the last frame again, so a read one past the end
    // stays inside the buffer.
    int16_t* out = (int16_t*)malloc((size_t)(frames + 1) * sizeof(int16_t));
    if (!out) return 0;
    for (uint64_t f = 0; f < frames; f++) {
        const uint8_t* p = data + f * frame_bytes;
        int32_t sum = 0;
        for (uint32_t c = 0; c < channels; c++) {
            // 8-bit samples are unsigned about 128: 128 becomes 0, 0 becomes -32768 and 255
            // becomes 32512.
            sum += bits == 16 ? (int16_t)bytes_le16(p + 2 * c) : (int32_t)p[c] * 256 - 0x8000;
        }
        out[f] = (int16_t)(sum / (int32_t)channels);
    }
    out[frames] = out[frames - 1];
    *sample = SoundSample{};
    sample->data = out;
    sample->length = (int32_t)frames;
    sample->loop_end = (int32_t)frames;
    sample->bytes = (int32_t)(data_bytes < 0x7FFFFFFF ? data_bytes : 0x7FFFFFFF);
    *rate = (int32_t)hz;
    return 1;
}

void snd_play_wav(const uint8_t* image, uint64_t bytes) {
    if (!image) return;
    if (!snd_module.initialised) snd_init(nullptr, 0);
    snd_lock();
    SoundWavSlot* slot = nullptr;
    // Slots fill from the front and are keyed by the image's address, so the first empty one ends
    // the search. With every slot held by other images nothing plays; a failed parse leaves its
    // slot empty.
    for (SoundWavSlot& s : snd_wav_slots) {
        if (!s.key || s.key == image) {
            slot = &s;
            break;
        }
    }
    if (slot && !slot->key) {
        if (snd_parse_wav(image, bytes, &slot->sample, &slot->rate)) slot->key = image;
    }
    if (slot && slot->key) {
        SoundVoice* voice = snd_free_voice_or_next();
        snd_module.voice_starts++;
        *voice = SoundVoice{};
        voice->sample = &slot->sample;
        voice->bank = &g_wav_bank;
        voice->left_gain = 1.0f;
        voice->right_gain = 1.0f;
        voice->envelope = 1.0f;
        voice->release_multiplier = 1.0f;
        voice->exclusive_group = -1;
        voice->port = 15;
        voice->sequence_number = -1;
        voice->tone = -1;
        voice->keep = 1;
        voice->active = 1;
        voice->step = (double)slot->rate / (double)SND_RATE;
    }
    snd_unlock();
}
