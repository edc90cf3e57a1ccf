// Interim: the least of the textures side that the disc file service and the file loader
// call, until the textures subsystem is built. Calls are told to textures_interim.trace.
#include "textures/lang.h"
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include "textures/textures_interim.h"
#include <stdio.h>
#include <string.h>
#include <strings.h>

TexturesInterim textures_interim;

const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size) {
    if (textures_interim.trace) textures_interim.trace("lang_english_message_file");
    if (!textures_interim.english_name || strcasecmp(name, textures_interim.english_name) != 0)
        return nullptr;
    *out_size = textures_interim.english_size;
    return textures_interim.english_bytes;
}

void tex_prefetch_for_file(const char* name) {
    snprintf(textures_interim.last_prefetch, sizeof textures_interim.last_prefetch, "%s", name);
    if (textures_interim.trace) textures_interim.trace("tex_prefetch_for_file");
}

TexInterim tex_interim;

int tex_preload_step(int* done, int* total) {
    tex_interim.calls++;
    if (tex_interim.on_step) tex_interim.on_step(tex_interim.calls);
    *done = tex_interim.done;
    *total = tex_interim.total;
    if (tex_interim.steps <= 0) return 0;
    tex_interim.steps--;
    return 1;
}

void lang_note_win_quote_fighters(const uint8_t* bytes, int n) {
    ++textures_interim.win_quote_notes;
    memset(textures_interim.win_quote_fighters, 0, sizeof textures_interim.win_quote_fighters);
    memcpy(textures_interim.win_quote_fighters, bytes,
           n < 0 ? 0
           : n < int(sizeof textures_interim.win_quote_fighters)
               ? size_t(n)
               : sizeof textures_interim.win_quote_fighters);
    if (textures_interim.trace) textures_interim.trace("lang_note_win_quote_fighters");
}
