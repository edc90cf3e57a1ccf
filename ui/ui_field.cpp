// Text fields: cursor and selection moves by code points and words, deletion, bounded
// insertion, and the clipboard's Unicode text.
#include "ui/ui_field.h"

#include <string.h>
#include <windows.h>

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9, the second byte masks to 0x80 and the
// first to 0xC0.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Brings an offset into 0 to length and then back to the start of the code point it falls in. In
// the bytes 61 C3 A9, offset 2 becomes 1.
int32_t clamp_offset(int32_t at, const char* text, int32_t length) {
    if (at < 0) at = 0;
    if (at > length) at = length;
    while (at > 0 && at < length && continuation(text[at]))
        at--;
    return at;
}

// The offset after the code point at at, stopping at length; from 1 in the bytes 61 C3 A9 it gives
// 3.
int32_t next_start(const char* text, int32_t length, int32_t at) {
    if (at >= length) return length;
    at++;
    while (at < length && continuation(text[at]))
        at++;
    return at;
}

int32_t previous_start(const char* text, int32_t at) {
    if (at <= 0) return 0;
    at--;
    while (at > 0 && continuation(text[at]))
        at--;
    return at;
}

// Counts the bytes that start a code point, so 61 C3 A9 counts as 2.
int code_points(const char* text, size_t length) {
    int n = 0;
    for (size_t i = 0; i < length; i++)
        if (!continuation(text[i])) n++;
    return n;
}

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state.
bool held(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

// Puts the selection on the clipboard as Unicode text; failures are silent.
void copy_selection(const char* text, int32_t start, int32_t end) {
    // Measured before the clipboard is opened, so an empty selection leaves its content alone. The
    // length is passed explicitly, so units does not include a terminator; hence the extra one in
    // the allocation.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text + start, end - start, nullptr, 0);
    if (units < 1 || !OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(units) + 1) * sizeof(wchar_t));
    if (block) {
        wchar_t* out = static_cast<wchar_t*>(GlobalLock(block));
        if (!out) {
            GlobalFree(block);
        } else {
            MultiByteToWideChar(CP_UTF8, 0, text + start, end - start, out, units);
            out[units] = 0;
            GlobalUnlock(block);
            // On success the system owns the block and it must not be freed here; only a refused
            // block is still ours.
            if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        }
    }
    CloseClipboard();
}

} // namespace

// Offsets may be stale when the text was changed elsewhere. The editing and key functions go
// through this first, so they can index the text without further checks.
void ui_field_clamp(UiTextCursor* cursor, const char* text) {
    const int32_t length = static_cast<int32_t>(strlen(text));
    cursor->cursor = clamp_offset(cursor->cursor, text, length);
    cursor->anchor = clamp_offset(cursor->anchor, text, length);
}

void ui_field_delete_selection(UiTextCursor* cursor, char* text) {
    ui_field_clamp(cursor, text);
    int32_t start, end;
    if (!ui_field_selection(cursor, &start, &end)) return;
    // The + 1 moves the terminator along. Deleting 1 to 3 of "abcdef" moves "def" to offset 1 and
    // leaves "adef" with the cursor at 1.
    memmove(text + start, text + end, strlen(text + end) + 1);
    cursor->cursor = cursor->anchor = start;
}

// Removes the selection if there is one, else the whole code point before the cursor, which may be
// several bytes.
void ui_field_backspace(UiTextCursor* cursor, char* text) {
    ui_field_clamp(cursor, text);
    if (cursor->cursor != cursor->anchor) {
        ui_field_delete_selection(cursor, text);
        return;
    }
    if (cursor->cursor <= 0) return;
    const int32_t from = previous_start(text, cursor->cursor);
    memmove(text + from, text + cursor->cursor, strlen(text + cursor->cursor) + 1);
    cursor->cursor = cursor->anchor = from;
}

// Inserts the whole text or nothing. The selection is deleted before the checks, so it is gone
// even when 0 is answered, and the limits are tested against the text that remains.
int ui_field_insert(UiTextCursor* cursor, char* buffer, int buffer_size, const char* text,
                    int max_code_points) {
    ui_field_delete_selection(cursor, buffer);
    if (!text || !text[0]) return 0;
    const size_t have = strlen(buffer), add = strlen(text);
    // The + 1 is the terminator: with 5 bytes held and a buffer of 8, 2 more bytes fit and 3 do
    // not.
    if (buffer_size < 1 || have + add + 1 > static_cast<size_t>(buffer_size)) return 0;
    if (max_code_points > 0 && code_points(buffer, have) + code_points(text, add) > max_code_points) return 0;
    const int32_t at = cursor->cursor;
    // Opens the gap, terminator included: 5 bytes held and the cursor at 2 move 4 bytes. text must
    // not point into buffer, as its bytes would shift before they are copied.
    memmove(buffer + at + add, buffer + at, have - at + 1);
    memcpy(buffer + at, text, add);
    cursor->cursor = cursor->anchor = at + static_cast<int32_t>(add);
    return 1;
}

void ui_field_end(UiTextCursor* cursor, const char* text) {
    cursor->cursor = cursor->anchor = static_cast<int32_t>(strlen(text));
}

// Orders the two ends, as the anchor may lie on either side of the cursor. Both outputs are set
// even when the selection is empty and the answer is 0.
int ui_field_selection(const UiTextCursor* cursor, int32_t* start, int32_t* end) {
    *start = cursor->cursor < cursor->anchor ? cursor->cursor : cursor->anchor;
    *end = cursor->cursor < cursor->anchor ? cursor->anchor : cursor->cursor;
    return *start != *end;
}

// Answers 0 for a key it does not use, 1 for one it handled, and 2 when the caller is to paste;
// neither the text nor the clipboard is read into the field here.
int ui_field_key(UiTextCursor* cursor, char* text, int virtual_key, int flags) {
    const bool shift = held(VK_SHIFT);
    // AltGr arrives as Ctrl with Alt, so Ctrl counts only without Alt; otherwise characters typed
    // with AltGr would act as shortcuts.
    const bool ctrl = held(VK_CONTROL) && !held(VK_MENU);
    ui_field_clamp(cursor, text);
    const int32_t length = static_cast<int32_t>(strlen(text));
    int32_t start, end;
    const int selected = ui_field_selection(cursor, &start, &end);

    if (virtual_key != VK_LEFT && virtual_key != VK_RIGHT) {
        if (!ctrl) return 0;
        switch (virtual_key) {
        case 'A':
            cursor->anchor = 0;
            cursor->cursor = length;
            return 1;
        case 'C':
            // Without the copy flag the shortcut is still used up, but nothing reaches the
            // clipboard.
            if ((flags & UI_FIELD_COPY) && selected) copy_selection(text, start, end);
            return 1;
        case 'V':
            return (flags & UI_FIELD_PASTE) ? 2 : 1;
        default:
            return 0;
        }
    }

    const bool right = virtual_key == VK_RIGHT;
    int32_t at = cursor->cursor;
    if (!ctrl) {
        // An arrow without Shift collapses the selection to its edge on that side instead of
        // moving a step from the cursor.
        if (selected && !shift) {
            cursor->cursor = cursor->anchor = right ? end : start;
            return 1;
        }
        at = right ? next_start(text, length, at) : previous_start(text, at);
    } else if (!(flags & UI_FIELD_COPY)) {
        // Fields without the copy flag jump to either end rather than stopping at words.
        at = right ? length : 0;
    } else if (right) {
        // Skips the rest of the word, then the spaces after it: in "ab  cd" it goes from 0 to 4.
        while (at < length && text[at] != ' ')
            at = next_start(text, length, at);
        while (at < length && text[at] == ' ')
            at++;
    } else {
        // The mirror order, spaces first and then the word, which lands on a word's start: in "ab
        // cd" it goes from 6 to 4, and from 4 to 0.
        while (at > 0 && text[at - 1] == ' ')
            at--;
        while (at > 0 && text[previous_start(text, at)] != ' ')
            at = previous_start(text, at);
    }
    cursor->cursor = at;
    // With Shift the anchor stays, so the selection grows or shrinks with the cursor.
    if (!shift) cursor->anchor = at;
    return 1;
}

// Copies at most max units and answers their number; no terminator is written, so the caller must
// go by the count.
int ui_clipboard_read_wide(wchar_t* out, int max) {
    if (!out || max <= 0 || !OpenClipboard(nullptr)) return 0;
    int n = 0;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* units = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (units) {
        // Bounds the scan by the block's size, in case another program's data has no terminator.
        const size_t room = GlobalSize(data) / sizeof(wchar_t);
        while (n < max && static_cast<size_t>(n) < room && units[n])
            n++;
        // Cut at the maximum: a high surrogate whose low half did not fit is left out.
        if (n > 0 && n == max && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) n--;
        memcpy(out, units, static_cast<size_t>(n) * sizeof(wchar_t));
        GlobalUnlock(data);
    }
    // The data belongs to the clipboard, so it is unlocked but not freed, and it is copied before
    // closing because the handle is not ours to use afterwards.
    CloseClipboard();
    return n;
}
