#pragma once
// Interim: the textures side's stand-in for what is still to come (the language assets and the
// HD replacement pictures); tests drive it here.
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
    char last_prefetch[80];        // the last name tex_prefetch_for_file was told
    int win_quote_notes;           // lang_note_win_quote_fighters calls
    uint8_t win_quote_fighters[8]; // the first 8 bytes of the last one
    // The language pairs lang_texture_pair answers; lang_translate_texture follows them while
    // english is set.
    const TexturesInterimPair* pairs;
    int32_t pair_count;
    int32_t english;
    // The replacement set: tex_replacement_count answers key_count; tex_put_replacement sets a
    // slot's replacement number for a key among keys and answers 1 when put_in is set (the HD
    // picture taken), else -1 (the converted picture is uploaded); it notes every key asked.
    const TextureKey* keys;
    int32_t key_count;
    int32_t put_in;
    int32_t keys_asked;
    TextureKey last_key;
    int32_t marks_used;
    int32_t trims;
};
extern TexturesInterim textures_interim;

// The HD picture workers' preload: answers and calls.
struct TexInterim {
    int done;
    int total;
    int steps;                 // tex_preload_step answers 1 while steps > 0, counting them down
    void (*on_step)(int call); // called at each step (call counts from 1), before it answers
    int calls;
};
extern TexInterim tex_interim;
