// The sound module's part of a save-state file: the banks, the sequence tables, the levels,
// the music track and its place, so that a loaded state sounds as it did when it was saved.
// Voices and sequence slots are not kept: a loaded state starts them afresh. The sound glue's
// copies of the game's music requests are not in the file either: a load sets them to the music
// it restores.
#include "sound/snd_internal.h"
#include "sound/snd_glue.h"

#include "runtime/state.h"

#include <stdlib.h>
#include <string.h>

static void snd_state_banks(StateStream* stream) {
    SoundModule& m = snd_module;
    const int writing = state_stream_writing(stream);
    for (SoundBank& slot : m.banks) {
        uint32_t present = slot.image ? 1 : 0;
        state_stream_bytes(stream, &present, sizeof present);
        if (!stream->ok) return;
        if (!present) continue;
        uint32_t length = slot.length;
        int32_t port = slot.port;
        state_stream_bytes(stream, &length, sizeof length);
        state_stream_bytes(stream, &port, sizeof port);
        if (writing) {
            state_stream_bytes(stream, slot.image, length);
            continue;
        }
        // Every bank came from the game memory: a longer one is not a state of this program.
        if (!stream->ok || length > SND_BANK_MAX) {
            stream->ok = 0;
            return;
        }
        uint8_t* block = (uint8_t*)malloc(length ? length : 1);
        if (!block) {
            stream->ok = 0;
            return;
        }
        state_stream_bytes(stream, block, length);
        // A bank shorter than its header holds nothing to play; its bytes are passed over.
        if (stream->ok && length >= SND_BANK_MIN &&
            snd_parse_bank(&slot, block, length, port < 0 ? 0 : port)) {
            slot.port = port;
        }
        free(block);
    }
}

static void snd_state_tables(StateStream* stream) {
    SoundModule& m = snd_module;
    const int writing = state_stream_writing(stream);
    for (auto& table : m.tables) {
        for (SoundTableEntry& entry : table) {
            int32_t index = -1;
            if (writing && entry.bank && entry.bank >= m.banks && entry.bank < m.banks + SND_BANKS) {
                index = (int32_t)(entry.bank - m.banks);
            }
            uint32_t offset = entry.offset;
            state_stream_bytes(stream, &index, sizeof index);
            state_stream_bytes(stream, &offset, sizeof offset);
            if (writing || !stream->ok) continue;
            entry.bank =
                index >= 0 && index < (int32_t)SND_BANKS && m.banks[index].image ? &m.banks[index] : nullptr;
            entry.offset = offset;
        }
    }
}

// The music's fields; when reading, a stored track is opened again at the frame that holds its
// place. The file is read with the lock released.
static void snd_state_music(StateStream* stream) {
    SoundMusic& mu = snd_module.music;
    char name[32] = {};
    int32_t playing = 0, paused = 0, loop_allowed = 0;
    float gain = 0.0f;
    uint32_t place = 0;
    if (state_stream_writing(stream)) {
        int reading_now = mu.pending_name[0] != 0;
        memcpy(name, reading_now ? mu.pending_name : mu.opened_name, sizeof name);
        name[SND_NAME_MAX] = 0;
        playing = mu.playing || reading_now ? 1 : 0;
        paused = snd_load_word(&mu.paused);
        loop_allowed = snd_load_word(&mu.loop_allowed);
        gain = snd_load_float(&mu.gain);
        place = reading_now ? 0 : mu.sample_index;
    }
    state_stream_bytes(stream, name, sizeof name);
    state_stream_bytes(stream, &playing, sizeof playing);
    state_stream_bytes(stream, &paused, sizeof paused);
    state_stream_bytes(stream, &loop_allowed, sizeof loop_allowed);
    state_stream_bytes(stream, &gain, sizeof gain);
    state_stream_bytes(stream, &place, sizeof place);
    if (state_stream_writing(stream) || !stream->ok) return;

    name[SND_NAME_MAX] = 0;
    mu.playing = 0;
    __atomic_add_fetch(&mu.generation, 1, __ATOMIC_SEQ_CST);
    mu.pending_name[0] = 0;
    if (playing == 1 && name[0]) {
        uint32_t generation = __atomic_add_fetch(&mu.generation, 1, __ATOMIC_SEQ_CST);
        snd_unlock();
        uint64_t length;
        uint8_t* image = snd_music_read_file(name, &length);
        snd_lock();
        if (generation == __atomic_load_n(&mu.generation, __ATOMIC_SEQ_CST)) {
            snd_music_open_adx(name, image, length, 0.0);
            if (mu.playing) {
                mu.frame_index = place >> 5;
                mu.sample_index = place & ~31u;
                mu.position_in_frame = 32;
                memset(mu.history, 0, sizeof mu.history);
            }
        } else {
            free(image);
        }
    }
    snd_store_word(&mu.paused, paused ? 1 : 0);
    snd_store_word(&mu.loop_allowed, loop_allowed ? 1 : 0);
    // The mixer turns gain x sample into an integer: only a gain the level calls can give.
    if (!(gain >= 0.0f)) gain = 0.0f;
    if (gain > 1.0f) gain = 1.0f;
    snd_store_float(&mu.gain, gain);
    // The glue's music requests describe the loaded music too (the file holds no copy of them).
    snd_music_requests_loaded(name, playing == 1 && name[0], paused, loop_allowed,
                              snd_music_level_of_gain(gain));
}

// The bytes snd_state transfers after the banks: the sequence tables, the levels, pans and
// channel volumes, the voice start count, the step number and the music's fields.
static constexpr size_t SND_STATE_AFTER_BANKS =
    sizeof snd_module.tables / sizeof(SoundTableEntry) * (sizeof(int32_t) + sizeof(uint32_t)) +
    sizeof snd_module.port_levels + sizeof snd_module.port_pans + sizeof snd_module.channel_volumes +
    sizeof snd_module.voice_starts + sizeof snd_module.step.number + 32 + 5 * sizeof(uint32_t);

void snd_state_check(StateStream* stream) {
    for (uint32_t slot = 0; slot < SND_BANKS && stream->ok; slot++) {
        uint32_t present = 0;
        state_stream_bytes(stream, &present, sizeof present);
        if (!present) continue;
        uint32_t length = 0;
        int32_t port = 0;
        state_stream_bytes(stream, &length, sizeof length);
        state_stream_bytes(stream, &port, sizeof port);
        if (stream->ok && length > SND_BANK_MAX) stream->ok = 0;
        state_stream_skip(stream, length);
    }
    state_stream_skip(stream, SND_STATE_AFTER_BANKS);
}

void snd_state(StateStream* stream) {
    if (!snd_module.initialised) snd_init(nullptr, 0);
    SoundModule& m = snd_module;
    snd_lock();
    if (!state_stream_writing(stream)) {
        for (SoundBank& slot : m.banks) {
            if (slot.image) snd_free_bank(&slot);
        }
        memset(m.voices, 0, sizeof m.voices);
        memset(m.sequences, 0, sizeof m.sequences);
    }
    snd_state_banks(stream);
    snd_state_tables(stream);
    state_stream_bytes(stream, m.port_levels, sizeof m.port_levels);
    state_stream_bytes(stream, m.port_pans, sizeof m.port_pans);
    state_stream_bytes(stream, m.channel_volumes, sizeof m.channel_volumes);
    state_stream_bytes(stream, &m.voice_starts, sizeof m.voice_starts);
    state_stream_bytes(stream, &m.step.number, sizeof m.step.number);
    snd_state_music(stream);
    snd_unlock();
}
