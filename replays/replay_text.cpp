// The replays' growing text buffer (see replay_text.h).
#include "replays/replay_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Adds text to a buffer through one path: the append functions and the formatter end in a reserve
// call that makes room first and a copy that then moves the length and the terminator. A refused
// reserve therefore leaves the old text whole. Two further functions end a buffer's life, by
// freeing its bytes or handing them over, and both leave it zeroed for reuse.
int replay_text_reserve(ReplayText* text, size_t n, size_t slack) {
    // Subtracting from the limit, rather than adding n to the length, keeps the test from wrapping
    // on a huge n.
    if (n > REPLAY_TEXT_MAX || text->length > REPLAY_TEXT_MAX - n) return 0;
    const size_t needed = text->length + n + 1;
    if (text->data && needed <= text->capacity) return 1;
    size_t capacity = 2 * needed + slack;
    if (capacity > REPLAY_TEXT_MAX + 1) capacity = REPLAY_TEXT_MAX + 1;
    char* grown = static_cast<char*>(realloc(text->data, capacity));
    if (!grown) return 0;
    if (!text->data) grown[0] = 0;
    text->data = grown;
    text->capacity = capacity;
    return 1;
}

int replay_text_append(ReplayText* text, const char* bytes, size_t n) {
    if (!replay_text_reserve(text, n, REPLAY_TEXT_SLACK)) return 0;
    if (n) memcpy(text->data + text->length, bytes, n);
    text->length += n;
    text->data[text->length] = 0;
    return 1;
}

int replay_text_append_string(ReplayText* text, const char* string) {
    return replay_text_append(text, string, strlen(string));
}

int replay_text_printf(ReplayText* text, const char* format, ...) {
    char line[REPLAY_TEXT_PRINTF_MAX + 1];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return 0;
    // vsnprintf returns the length it wanted: 600 characters become 511 here, the number line
    // really holds.
    if (size_t(n) > REPLAY_TEXT_PRINTF_MAX) n = REPLAY_TEXT_PRINTF_MAX;
    return replay_text_append(text, line, size_t(n));
}

const char* replay_text_line(const char* text, size_t length, size_t* at, size_t* n) {
    if (*at >= length) return nullptr;
    const char* line = text + *at;
    const char* nl = static_cast<const char*>(memchr(line, '\n', length - *at));
    *n = nl ? size_t(nl - line) : length - *at;
    *at += *n + (nl ? 1 : 0);
    // *at has already passed the whole ending, so trimming "\r" shortens only the reported line.
    if (*n > 0 && line[*n - 1] == '\r') --*n;
    return line;
}

void replay_text_free(ReplayText* text) {
    free(text->data);
    *text = ReplayText{};
}

char* replay_text_take(ReplayText* text) {
    char* data = text->data;
    if (!data) {
        data = static_cast<char*>(malloc(1));
        if (data) data[0] = 0;
    }
    *text = ReplayText{};
    return data;
}
