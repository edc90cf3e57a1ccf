#pragma once
// Interim: the textures side's stand-in until the real one lands; tests drive it here.
#include <stdint.h>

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
