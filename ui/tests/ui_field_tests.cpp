// Text fields: code points, words, selections, bounded inserts and the clipboard.
#include "ui/ui_field.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string.h>
#include <windows.h>

namespace {

// Holds the given keys in the thread's key state while it lives.
struct Held {
    // SetKeyboardState replaces the state of all 256 keys, so keys not listed count as up. The
    // high bit, 0x80, marks a key as down.
    Held(std::initializer_list<int> keys) {
        BYTE state[256] = {};
        for (int k : keys)
            state[k] = 0x80;
        SetKeyboardState(state);
    }
    // Releases every key instead of bringing back the earlier state. One Held inside another would
    // therefore end the outer one's keys too, so the tests let one end before they make the next.
    ~Held() {
        BYTE state[256] = {};
        SetKeyboardState(state);
    }
};

// The ASSERT leaves only this helper, not the test that called it, and it needs a function
// returning void.
void put_clipboard(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    // The clipboard wants a movable block, and the text in it must end with a NUL, hence the one
    // extra character. Once SetClipboardData has taken the block it belongs to the system, so it
    // is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

} // namespace

TEST(UiField, ClampMovesIntoRangeAndToCodePointStarts) {
    const char* text = "a\xC3\xA9z"; // a, e-acute (two bytes), z
    struct Case {
        // Positions are byte offsets. The e-acute fills bytes 1 and 2, so 2 is inside it and goes
        // back to 1, while 3 is the start of z and stays. Negative values become 0 and values past
        // the text become its length, 4.
        int32_t in, out;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {99, 4}};
    for (const Case& c : cases) {
        UiTextCursor t{c.in, c.in};
        ui_field_clamp(&t, text);
        EXPECT_EQ(t.cursor, c.out) << c.in;
        EXPECT_EQ(t.anchor, c.out) << c.in;
    }
}

TEST(UiField, BackspaceRemovesAWholeCodePointOrTheSelection) {
    char text[16] = "a\xC3\xA9z";
    // The first value is the cursor and the second the anchor; equal values mean no selection.
    // Position 3 is just behind the e-acute, so both of its bytes go and the cursor ends at 1.
    UiTextCursor t{3, 3};
    ui_field_backspace(&t, text);
    EXPECT_STREQ(text, "az");
    EXPECT_EQ(t.cursor, 1);
    EXPECT_EQ(t.anchor, 1);

    char three[16] = "\xE3\x81\x82x"; // a three-byte character, then x
    t = UiTextCursor{2, 2};           // inside it: clamped to its start, nothing before it
    ui_field_backspace(&t, three);
    EXPECT_STREQ(three, "\xE3\x81\x82x");
    EXPECT_EQ(t.cursor, 0);

    char selected[16] = "hello";
    // The selection covers bytes 1 to 3, "ell". Backspace takes just that and not the h before the
    // cursor as well.
    t = UiTextCursor{1, 4};
    ui_field_backspace(&t, selected);
    EXPECT_STREQ(selected, "ho");
    EXPECT_EQ(t.cursor, 1);
    EXPECT_EQ(t.anchor, 1);
}

TEST(UiField, InsertIsRefusedWhenItWouldNotFitAndTheSelectionGoesAllTheSame) {
    char full[6] = "abcde"; // five bytes and the NUL fill the buffer
    UiTextCursor t{1, 3};
    // Deleting "bc" leaves "ade", and 3 + 3 bytes and the NUL would need 7 where there are 6. The
    // answer 0 therefore does not mean the text is unchanged: the selection is already gone.
    EXPECT_EQ(ui_field_insert(&t, full, sizeof full, "xyz", 0), 0);
    EXPECT_STREQ(full, "ade");
    EXPECT_EQ(t.cursor, 1);
    EXPECT_EQ(t.anchor, 1);

    struct Case {
        const char* before;
        int32_t cursor;
        const char* text;
        int size, max;
        int result;
        // The size counts bytes with the NUL, so 5 + 1 + 1 = 7 fits and one more byte does not.
        // The maximum counts code points, and 0 sets no such limit: two e-acutes are 4 bytes but 2
        // characters, so a third is allowed and a fourth refused. Inserting an empty text answers
        // 0.
        const char* after;
    } cases[] = {
        {"ab", 1, "XY", 8, 0, 1, "aXYb"},
        {"ab", 1, "", 8, 0, 0, "ab"},
        {"abcde", 5, "f", 7, 0, 1, "abcdef"},                        // exactly fills the buffer
        {"abcde", 5, "fg", 7, 0, 0, "abcde"},                        // one byte over
        {"\xC3\xA9\xC3\xA9", 4, "x", 16, 3, 1, "\xC3\xA9\xC3\xA9x"}, // three code points allowed
        {"\xC3\xA9\xC3\xA9x", 5, "y", 16, 3, 0, "\xC3\xA9\xC3\xA9x"},
    };
    for (const Case& c : cases) {
        // The array is larger than the sizes passed for most cases, so it is the size argument
        // that has to stop the insert.
        char buffer[16];
        strcpy(buffer, c.before);
        UiTextCursor k{c.cursor, c.cursor};
        EXPECT_EQ(ui_field_insert(&k, buffer, c.size, c.text, c.max), c.result) << c.before << "+" << c.text;
        EXPECT_STREQ(buffer, c.after);
        if (c.result) {
            // The cursor moves on by the bytes inserted, not by characters, and the anchor follows
            // so that nothing is selected.
            EXPECT_EQ(k.cursor, c.cursor + int32_t(strlen(c.text)));
            EXPECT_EQ(k.anchor, k.cursor);
        }
    }
}

TEST(UiField, SelectionEndAndDeletion) {
    // The cursor stands behind the anchor here, and the selection is still reported with the
    // smaller offset first: 2 to 5, with the end not included. Deleting it removes "cde".
    UiTextCursor t{5, 2};
    int32_t s, e;
    EXPECT_EQ(ui_field_selection(&t, &s, &e), 1);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 5);
    char text[16] = "abcdefg";
    ui_field_delete_selection(&t, text);
    EXPECT_STREQ(text, "abfg");
    EXPECT_EQ(ui_field_selection(&t, &s, &e), 0);
    // Without a selection the answer is 0, but the start is still written and gives the cursor's
    // place.
    EXPECT_EQ(s, 2);
    ui_field_end(&t, text);
    EXPECT_EQ(t.cursor, 4);
    EXPECT_EQ(t.anchor, 4);
}

TEST(UiField, WordJumpsStopAfterSpacesAndWithoutCopyingGoToTheEnds) {
    char text[16] = "ab  cd";
    Held ctrl{VK_CONTROL};
    struct Case {
        int32_t from;
        int key, flags;
        // The text has its spaces at 2 and 3. To the right a jump passes the word and then the
        // spaces, 0 to 4; to the left it passes spaces first and then the word, 3 to 0. Without
        // UI_FIELD_COPY the jump ignores words and goes to 6 or 0, so word boundaries are not
        // given away by the cursor.
        int32_t to;
    } cases[] = {
        {0, VK_RIGHT, UI_FIELD_COPY, 4},
        {4, VK_RIGHT, UI_FIELD_COPY, 6},
        {6, VK_LEFT, UI_FIELD_COPY, 4},
        {4, VK_LEFT, UI_FIELD_COPY, 0},
        {3, VK_LEFT, UI_FIELD_COPY, 0},
        {1, VK_RIGHT, 0, 6},
        {5, VK_LEFT, 0, 0},
    };
    for (const Case& c : cases) {
        UiTextCursor t{c.from, c.from};
        EXPECT_EQ(ui_field_key(&t, text, c.key, c.flags), 1);
        EXPECT_EQ(t.cursor, c.to) << c.from << " key " << c.key << " flags " << c.flags;
        EXPECT_EQ(t.anchor, c.to);
    }
}

TEST(UiField, ShiftGrowsTheSelectionByCodePointsAndAPlainMoveCollapsesIt) {
    char text[16] = "\xC3\xA9\xC3\xA9xy";
    UiTextCursor t{0, 0};
    {
        // The inner block ends the hold on Shift before the plain move below. Each step passes a
        // two-byte character, 0 to 2 to 4, while the anchor stays at 0.
        Held shift{VK_SHIFT};
        EXPECT_EQ(ui_field_key(&t, text, VK_RIGHT, 3), 1);
        EXPECT_EQ(ui_field_key(&t, text, VK_RIGHT, 3), 1);
    }
    EXPECT_EQ(t.cursor, 4);
    EXPECT_EQ(t.anchor, 0);
    // With a selection, a plain Right only goes to the selection's end: the cursor stays at 4 and
    // does not move on to 5.
    EXPECT_EQ(ui_field_key(&t, text, VK_RIGHT, 3), 1);
    EXPECT_EQ(t.cursor, 4);
    EXPECT_EQ(t.anchor, 4);
    // Left goes to the selection's start, which is 0 after clamping. A step of one character from
    // 4 would have ended at 2.
    t = UiTextCursor{4, 1}; // the anchor inside a character is clamped first
    EXPECT_EQ(ui_field_key(&t, text, VK_LEFT, 3), 1);
    EXPECT_EQ(t.cursor, 0);
    EXPECT_EQ(t.anchor, 0);
    EXPECT_EQ(ui_field_key(&t, text, VK_LEFT, 3), 1); // at 0 it stays
    EXPECT_EQ(t.cursor, 0);
}

TEST(UiField, CtrlKeysAndTheKeysThatAreNotTheFields) {
    char text[16] = "abc";
    UiTextCursor t{1, 1};
    // The answer 0 tells the caller that the key was not the field's and may be used elsewhere; 1
    // means the field has taken it.
    EXPECT_EQ(ui_field_key(&t, text, 'A', 3), 0); // no Ctrl
    EXPECT_EQ(ui_field_key(&t, text, VK_HOME, 3), 0);
    {
        Held ctrl_alt{VK_CONTROL, VK_MENU}; // AltGr: Ctrl does not count
        EXPECT_EQ(ui_field_key(&t, text, 'A', 3), 0);
    }
    // Made only after the Ctrl and Alt hold has ended, because the end of that one clears all
    // keys.
    Held ctrl{VK_CONTROL};
    EXPECT_EQ(ui_field_key(&t, text, 'A', 3), 1);
    EXPECT_EQ(t.anchor, 0);
    EXPECT_EQ(t.cursor, 3);
    // Ctrl+V has its own answer, 2, when the paste flag is given. Without that flag the key is
    // still taken and answered with 1.
    EXPECT_EQ(ui_field_key(&t, text, 'V', UI_FIELD_PASTE), 2);
    EXPECT_EQ(ui_field_key(&t, text, 'V', UI_FIELD_COPY), 1);
    EXPECT_EQ(ui_field_key(&t, text, 'Z', 3), 0);
}

// The clipboard is the desktop's: these run one at a time (the desktop lock).
TEST(UiClipboard, CopyPutsTheSelectionThereAndAnEmptySelectionLeavesItAlone) {
    // A known text is put there first, so that a copy which should do nothing can be told from one
    // that cleared the clipboard or wrote to it.
    put_clipboard(L"before");
    char text[16] = "x\xC3\xA9y";
    Held ctrl{VK_CONTROL};
    UiTextCursor t{1, 1};
    EXPECT_EQ(ui_field_key(&t, text, 'C', UI_FIELD_COPY), 1);
    wchar_t out[32];
    ASSERT_EQ(ui_clipboard_read_wide(out, 32), 6);
    // Compares 12 bytes, the six characters at two bytes each, and so does not depend on a NUL
    // after them.
    EXPECT_EQ(memcmp(out, L"before", 12), 0);

    t = UiTextCursor{0, 3};
    EXPECT_EQ(ui_field_key(&t, text, 'C', UI_FIELD_PASTE), 1); // no copy flag: nothing
    ASSERT_EQ(ui_clipboard_read_wide(out, 32), 6);
    // The selection of bytes 0 to 3 holds x and the two-byte e-acute, which arrive on the
    // clipboard as two UTF-16 units. The y behind it stays out.
    EXPECT_EQ(ui_field_key(&t, text, 'C', UI_FIELD_COPY), 1);
    ASSERT_EQ(ui_clipboard_read_wide(out, 32), 2);
    EXPECT_EQ(out[0], L'x');
    EXPECT_EQ(out[1], 0xE9);
}

TEST(UiClipboard, ReadingStopsAtTheMaximumAndNeverSplitsAPair) {
    put_clipboard(L"ab\xD83D\xDE00z");
    wchar_t out[8] = {};
    // The text has five units, as the character between b and z takes two. A maximum of 4 returns
    // 4, so no place is kept back for a NUL and the count returned is what tells the text's
    // length.
    EXPECT_EQ(ui_clipboard_read_wide(out, 8), 5);
    EXPECT_EQ(ui_clipboard_read_wide(out, 4), 4);
    EXPECT_EQ(ui_clipboard_read_wide(out, 3), 2); // the pair's high half alone is left out
    EXPECT_EQ(ui_clipboard_read_wide(out, 0), 0);
}
