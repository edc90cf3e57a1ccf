#pragma once
// The translated language assets, as the disc file service and the file loader use them.
// Main thread.
#include <stdint.h>

// The port's English version of a disc file (the message files while English is chosen),
// or null. The bytes stay owned by the language assets for the rest of the run.
const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size);

// Sets the fighters whose win quotes are prepared in English: every byte below 48 of the n
// bytes names one (the file loader hands both players' four team bytes).
void lang_note_win_quote_fighters(const uint8_t* bytes, int n);
