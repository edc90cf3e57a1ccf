#pragma once
// Interim: the textures side's stand-in for what is still to come (the language assets); tests
// drive it here.
#include <stdint.h>
#include "textures/tex.h"

struct TexturesInterimPair {
    const uint8_t* japanese;
    const uint8_t* english;
    uint32_t length;
};

struct TexturesInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // lang_english_message_file answers english_bytes for a name equal to english_name
    // (compared without regard to case), else null.
    const char* english_name;
    const uint8_t* english_bytes;
    uint32_t english_size;
    int win_quote_notes;           // lang_note_win_quote_fighters calls
    uint8_t win_quote_fighters[8]; // the first 8 bytes of the last one
    // The language pairs lang_texture_pair answers; lang_translate_texture follows them while
    // english is set.
    const TexturesInterimPair* pairs;
    int32_t pair_count;
    int32_t english;
};
extern TexturesInterim textures_interim;
