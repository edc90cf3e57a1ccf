#pragma once
// ReplayText: a growing, always NUL-terminated text buffer for the replays' texts (the pads,
// the changes, the checks, a replay's head and body, state by name). An allocation that fails
// loses the text being appended and keeps what the buffer had: a text is never cut in the
// middle of an append. Any thread, one buffer per thread.
#include <stddef.h>

struct ReplayText {
    char* data; // null until the first append
    size_t length;
    size_t capacity;
};

enum : size_t {
    REPLAY_TEXT_SLACK = 4098,     // growth beyond twice the length needed
    REPLAY_TEXT_PRINTF_MAX = 511, // characters of one replay_text_printf
    REPLAY_TEXT_MAX = 256u << 20, // the longest text a buffer grows to
};

// Makes room for n more characters and the terminator, growing to twice the length needed plus
// slack. 0 (and nothing changed) when the memory cannot be had or the text would pass
// REPLAY_TEXT_MAX.
int replay_text_reserve(ReplayText* text, size_t n, size_t slack);

// Appends n characters (which need no terminator). 0 when they could not be appended.
int replay_text_append(ReplayText* text, const char* bytes, size_t n);
int replay_text_append_string(ReplayText* text, const char* string);

// Appends the formatted text, cut at REPLAY_TEXT_PRINTF_MAX characters.
int replay_text_printf(ReplayText* text, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// The line of text (length characters, not necessarily terminated) that begins at *at: its
// length in *n without its "\n" and one "\r" before it; *at moves past it. Null at the end.
const char* replay_text_line(const char* text, size_t length, size_t* at, size_t* n);

// Frees the buffer's bytes and zeroes it.
void replay_text_free(ReplayText* text);

// Takes the buffer's bytes out (the caller frees them; an empty text gives an allocated "")
// and zeroes the buffer. Null only when no memory could be had for an empty text.
char* replay_text_take(ReplayText* text);
