#pragma once
// Interim: the sound side's stand-in until the real one lands; tests drive it here.
#include <stdint.h>

enum : uint32_t { SOUND_MEMORY_BYTES = 0x10000 };

struct SoundInterim {
    void (*trace)(const char* call);          // told every call's name, when set
    char music_folder[512];                   // the last folder snd_init was given ("" for none)
    int start_output;                         // the last start flag snd_init was given
    int stage_bank_loaded;                    // gsnd_stage_bank_loaded's answer
    int anim_sounds;                          // animation sounds asked for (fighters and objects)
    int32_t last_anim_code;                   // the last one's code
    const void* last_anim_record;             // and its record
    uint8_t sound_memory[SOUND_MEMORY_BYTES]; // the console's sound memory image, kept in states
};
extern SoundInterim sound_interim;
