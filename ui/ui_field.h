#pragma once
// Text fields: the editing state of a UTF-8 text in a buffer its caller owns, moved and
// changed by key presses and typed characters. Main thread.
#include <wchar.h>
#include <stdint.h>

// Byte offsets into the caller's NUL-terminated UTF-8 buffer: the cursor and the other end of
// the selection.
struct UiTextCursor {
    int32_t cursor;
    int32_t anchor;
};

enum { UI_FIELD_COPY = 1, UI_FIELD_PASTE = 2 };

// A key for the field: 0 not the field's, 1 handled, 2 a paste is wanted (the caller reads the
// clipboard and inserts what it accepts).
int ui_field_key(UiTextCursor* cursor, char* text, int virtual_key, int flags);
// The clipboard's Unicode text, at most max units: the count (0 when none).
int ui_clipboard_read_wide(wchar_t* out, int max);
