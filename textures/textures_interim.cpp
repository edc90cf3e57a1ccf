// Interim: the least of the language assets that the disc file service, the file loader, the
// texture handles and start-up call, until those are built. Calls are told to
// textures_interim.trace.
#include "textures/lang.h"
#include "textures/tex.h"
#include "textures/textures_interim.h"
#include "draw/tex_slots.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Answers the language calls from one global that its user fills in. Returned pointers are the
// ones stored there, so their owner must keep the bytes alive and callers must not free them.
TexturesInterim textures_interim;

static void told(const char* call) {
    if (textures_interim.trace) textures_interim.trace(call);
}

const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size) {
    told("lang_english_message_file");
    // On a miss *out_size is left as it was, so only a non-null result makes it meaningful.
    if (!textures_interim.english_name || strcasecmp(name, textures_interim.english_name) != 0)
        return nullptr;
    *out_size = textures_interim.english_size;
    return textures_interim.english_bytes;
}

const uint8_t* lang_translate_texture(const uint8_t* bytes, uint32_t length) {
    if (!textures_interim.english) return nullptr;
    for (int32_t i = 0; i < textures_interim.pair_count; ++i) {
        const TexturesInterimPair& pair = textures_interim.pairs[i];
        // The length test comes first so that memcmp never reads past the pair's bytes. A longer
        // pair matches on its beginning: 64 bytes asked for can match a pair of 128. The first
        // match wins.
        if (pair.length >= length && memcmp(pair.japanese, bytes, length) == 0) return pair.english;
    }
    return nullptr;
}

int lang_texture_pair(int32_t i, const uint8_t** japanese, const uint8_t** english, uint32_t* length) {
    if (i < 0 || i >= textures_interim.pair_count) return 0;
    *japanese = textures_interim.pairs[i].japanese;
    *english = textures_interim.pairs[i].english;
    *length = textures_interim.pairs[i].length;
    return 1;
}

// Cleared before copying, so a short note leaves zeros behind it: n = 3 gives 3 bytes and 5 zeros,
// n = 20 copies 8, and a negative n copies none.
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

// ---- Start-up's call of the language textures.
void lang_load_textures(const char*) {
    told("lang_load_textures");
}
