#pragma once
// The translated language assets: the English twins of the game's textures with Japanese
// lettering, and the English message files built in the game's own layout. Everything applies
// only while the game's language flag (language_english, shell/app.h) is set.
// Main thread (the game's file opens and texture writes happen there).
#include <stddef.h>
#include <stdint.h>
#include "runtime/game_data.h" // the English texts: lang_win_quote_lines, lang_dm_lines

enum : uint32_t {
    LANG_TEXTURE_PAIRS = 8,        // pairs kept at most (one a row)
    LANG_TEXTURE_ROWS = 8,         // the fixed rows of model and texture files
    LANG_FILE_MAX = 0x1000000,     // no model or texture file larger than the console's memory
    LANG_WIN_ORDER = 104,          // bytes of the win quotes' order table
    LANG_TEXT_MAX = 511,           // characters kept of a text
    LANG_WIN_FILE_LIMIT = 357888,  // the most of "MESJ_WIN.BIN" the game reads
    LANG_DM_FILE_LIMIT = 19844,    // the most of "MESJ_DM.BIN" the game reads
    LANG_BUILDER_SLOTS = 16384,    // the message builder's table of stored texts and lists
    LANG_TEXTURE_BASE = 0x0CC00000 // a texture's address minus this is its place in its file
};

// The port's English version of a disc file (the message files "MESJ_WIN.BIN" and
// "MESJ_DM.BIN", names compared without regard to case, while English is on), or null: for
// any other name, in Japanese, and for a built file over the size the game reads (logged).
// The bytes stay owned by the language assets until the file is built again ("MESJ_WIN.BIN"
// is rebuilt when the win-quote fighter set has changed).
const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size);

// The win-quote file in a language: with english the one built here (as
// lang_english_message_file gives "MESJ_WIN.BIN", whatever the language flag), else the disc's
// "MESJ_WIN.BIN" read whole once and kept. Null when it cannot be had.
const uint8_t* lang_win_quote_file(int english, uint32_t* out_size);

// Sets the fighters whose win quotes are prepared in English: every byte below 48 of the n
// bytes names one (the file loader hands both players' four team bytes); other values are
// ignored.
void lang_note_win_quote_fighters(const uint8_t* bytes, int n);

// The win-quote fighter set: bit f for fighter f.
uint64_t lang_win_quote_fighter_set(void);

// With English on, the English bytes to write in place of a texture write whose length bytes
// begin a language pair's Japanese picture (the first such pair of at least that length);
// the caller takes as many bytes as it wrote. Else null.
const uint8_t* lang_translate_texture(const uint8_t* bytes, uint32_t length);

// Language pair i (from 0): its Japanese and English pictures' bytes and their length; 0 when
// there is no pair i. The bytes stay owned by the language assets.
int lang_texture_pair(int32_t i, const uint8_t** japanese, const uint8_t** english, uint32_t* length);

// Prepares the translated language textures from the game folder's model and texture files
// (start-up, once, before the game host is prepared). Frees any earlier pairs. A row whose
// files are missing or invalid is skipped with a line on standard error and in the log.
void lang_load_textures(const char* game_folder);

// Unpacks a packed texture file (16-bit little-endian words, the game's own compression) into
// a new buffer that the caller frees with free(); *out_bytes is its size in bytes. Null for
// invalid input (a reference before the output's start, a zero distance, input that ends
// without the end word, output past 8 x size + 1024 words).
uint16_t* lang_unpack(const uint8_t* bytes, size_t size, uint32_t* out_bytes);

// Frees the pairs and the built files and empties the fighter set (for tests).
void lang_reset_for_tests(void);
