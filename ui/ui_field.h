#pragma once
// Text fields: the editing state of a UTF-8 text in a buffer its caller owns, moved and
// changed by key presses and typed characters. The caller feeds its window's keys, draws the
// field (the selection from ui_field_selection) and decides what a paste inserts. Main thread
// (the key state and the clipboard are the thread's).
#include <stdint.h>
#include <wchar.h>

// Byte offsets into the caller's NUL-terminated UTF-8 buffer: the cursor and the other end of
// the selection. After ui_field_clamp both lie within 0..length on code-point starts.
struct UiTextCursor {
    int32_t cursor;
    int32_t anchor;
};

// Field flags given with each key: copying and word jumps (left off for password fields),
// pasting.
enum { UI_FIELD_COPY = 1, UI_FIELD_PASTE = 2 };

// Both offsets within 0..length, each moved back to the start of the code point it is in.
void ui_field_clamp(UiTextCursor* cursor, const char* text);
// Removes the selected bytes (when any); both offsets go to where they began.
void ui_field_delete_selection(UiTextCursor* cursor, char* text);
// Removes the selection, or else the code point before the cursor.
void ui_field_backspace(UiTextCursor* cursor, char* text);
// Inserts text (UTF-8) at the cursor of buffer (buffer_size bytes with its NUL), after
// removing the selection (also when the insertion is then refused). Refused (0) when text is
// empty, when the result would not fit the buffer, or when max_code_points > 0 and the result
// would hold more code points; else 1 with both offsets behind the inserted text.
int ui_field_insert(UiTextCursor* cursor, char* buffer, int buffer_size, const char* text,
                    int max_code_points);
// Both offsets to the end of the text.
void ui_field_end(UiTextCursor* cursor, const char* text);
// The selection as start <= end; 1 when it is not empty.
int ui_field_selection(const UiTextCursor* cursor, int32_t* start, int32_t* end);

// A key for the field (a virtual-key code, with Shift, Ctrl and Alt read from the thread's key
// state): 0 not the field's, 1 handled, 2 a paste is wanted (the caller then reads the
// clipboard and inserts what it accepts). Ctrl+C copies the selection when flags has
// UI_FIELD_COPY.
int ui_field_key(UiTextCursor* cursor, char* text, int virtual_key, int flags);
// The clipboard's Unicode text, at most max units and never ending inside a surrogate pair:
// the count (0 when the clipboard has no text or cannot be opened). No terminator is written.
int ui_clipboard_read_wide(wchar_t* out, int max);
