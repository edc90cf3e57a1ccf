#pragma once
// Interim: the textures side's stand-in for what is still to come (the language assets, the
// HD replacement pictures and the wallpaper); tests drive it here.
#include <stdint.h>
#include "textures/tex.h"

struct UiDrawList;

// Letterings (the port's own rendering of a line of the game's text): what the text printing
// asks for until the letterings module is built.
struct LetteringRun {
    uint32_t first;  // the first byte of the text the run colours
    uint32_t colour; // 0xRRGGBB
};
struct LetteringMetrics {
    uint32_t texture_word; // a port texture
    float width, height, margin, middle_line, letter_height, advance, ink_left, ink_right;
    const float* positions; // per byte of the text, its length included
};
// 1 with the metrics filled, 0 when no lettering is made (the stand-in asks
// textures_interim.lettering, none: 0).
int lang_draw_lettering(const char* text, const LetteringRun* runs, int32_t run_count, float size,
                        int32_t kind, LetteringMetrics* out);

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
    // The wallpaper: wall_shown_list answers wall_list; wall_update is counted.
    UiDrawList* wall_list;
    int32_t wall_updates;
    // The named pictures asked for (tex_want_named_picture calls).
    int32_t named_wanted;
    // The letterings lang_draw_lettering makes: null makes none.
    int (*lettering)(const char* text, const LetteringRun* runs, int32_t run_count, float size, int32_t kind,
                     LetteringMetrics* out);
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
