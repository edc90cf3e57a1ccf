#pragma once
// Interim: the textures side's stand-in for what is still to come (the HD replacement pictures
// and the wallpaper); tests drive it here.
#include <stdint.h>
#include "textures/tex.h"

struct UiDrawList;

struct TexturesInterim {
    void (*trace)(const char* call); // told every call's name, when set
    char last_prefetch[80];          // the last name tex_prefetch_for_file was told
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
