#pragma once
// The translated language assets, as the disc file service, the file loader and the texture
// handles use them.
// Main thread.
#include <stdint.h>

// The port's English version of a disc file (the message files while English is chosen),
// or null. The bytes stay owned by the language assets for the rest of the run.
const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size);

// Sets the fighters whose win quotes are prepared in English: every byte below 48 of the n
// bytes names one (the file loader hands both players' four team bytes).
void lang_note_win_quote_fighters(const uint8_t* bytes, int n);

// With English on, the English bytes to write in place of a texture write that begins a
// language pair's Japanese picture (length bytes of them), else null.
const uint8_t* lang_translate_texture(const uint8_t* bytes, uint32_t length);

// Language pair i (from 0): its Japanese and English pictures' bytes and their length; 0 when
// there is no pair i. The bytes stay owned by the language assets.
int lang_texture_pair(int32_t i, const uint8_t** japanese, const uint8_t** english, uint32_t* length);

// Prepares the translated language textures for the game folder (start-up, once).
void lang_load_textures(const char* game_folder);
