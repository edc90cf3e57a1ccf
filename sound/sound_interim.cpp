// Interim: the least of the sound side that the game's frame, the start-up and the states
// call, until the sound subsystem is built. Calls are told to sound_interim.trace. The sound
// module's state is that of a module with nothing loaded.
#include "sound/gsnd.h"
#include "sound/snd.h"
#include "sound/sound_interim.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include <stdio.h>

SoundInterim sound_interim;

static void told(const char* call) {
    if (sound_interim.trace) sound_interim.trace(call);
}

void gsnd_music_fade_step(void) {
    told("gsnd_music_fade_step");
}

int snd_init(const char* music_folder, int start_output) {
    snprintf(sound_interim.music_folder, sizeof sound_interim.music_folder, "%s",
             music_folder ? music_folder : "");
    sound_interim.start_output = start_output;
    told("snd_init");
    return 1;
}

static void anim_sound(const void* record, int32_t code) {
    ++sound_interim.anim_sounds;
    sound_interim.last_anim_code = code;
    sound_interim.last_anim_record = record;
}
void gsnd_anim_event_sound(Fighter* fighter, int32_t code) {
    anim_sound(fighter, code);
    told("gsnd_anim_event_sound");
}
void gsnd_object_anim_sound(Object* object, int32_t code) {
    anim_sound(object, code);
    told("gsnd_object_anim_sound");
}
int gsnd_stage_bank_loaded(void) {
    told("gsnd_stage_bank_loaded");
    return sound_interim.stage_bank_loaded;
}
void gsnd_load_stage_bank(void) {
    told("gsnd_load_stage_bank");
}
void gsnd_music_stop(void) {
    told("gsnd_music_stop");
}

void snd_state_driver_memory(StateStream* stream) {
    state_stream_pages(stream, sound_interim.sound_memory, SOUND_MEMORY_BYTES);
}
void snd_state_driver_memory_check(StateStream* stream) {
    state_stream_skip_pages(stream, SOUND_MEMORY_BYTES);
}

// The layout of the module's state: 64 bank slots {u32 present; when present u32 length, i32
// port and the bank's bytes}, then two sequence tables of 256 {i32 bank slot, u32 offset},
// 16 port levels, 16 pans, 16 x 16 channel volumes (i32 each), u64 voice start counter, u32
// sequence number, 32-byte music name, u32 playing, paused and loop allowed, f32 gain, u32
// music place.
enum : uint32_t {
    BANK_SLOTS = 64,
    SEQUENCE_ENTRIES = 2 * 256,
    AFTER_SEQUENCES = 16 * 4 + 16 * 4 + 256 * 4 + 8 + 4 + 32 + 4 * 5,
};

// Reads (and drops: nothing is loaded here) or checks one state's module.
static void read_module(StateStream* stream) {
    for (uint32_t slot = 0; slot < BANK_SLOTS && stream->ok; ++slot) {
        uint32_t present = 0;
        state_stream_bytes(stream, &present, 4);
        if (!present) continue;
        uint32_t length = 0;
        int32_t port = 0;
        state_stream_bytes(stream, &length, 4);
        state_stream_bytes(stream, &port, 4);
        if (stream->ok && length > GMEM_COMMITTED) stream->ok = 0;
        state_stream_skip(stream, length);
    }
    state_stream_skip(stream, SEQUENCE_ENTRIES * 8 + AFTER_SEQUENCES);
}

void snd_state(StateStream* stream) {
    told("snd_state");
    if (!state_stream_writing(stream)) {
        read_module(stream);
        return;
    }
    uint32_t zero = 0;
    for (uint32_t slot = 0; slot < BANK_SLOTS; ++slot)
        state_stream_bytes(stream, &zero, 4);
    int32_t no_bank = -1;
    for (uint32_t entry = 0; entry < SEQUENCE_ENTRIES; ++entry) {
        state_stream_bytes(stream, &no_bank, 4);
        state_stream_bytes(stream, &zero, 4);
    }
    uint8_t rest[AFTER_SEQUENCES] = {};
    state_stream_bytes(stream, rest, sizeof rest);
}

void snd_state_check(StateStream* stream) {
    read_module(stream);
}
