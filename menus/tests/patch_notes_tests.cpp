// The patch notes a start finds newer than the version last seen, and the save-state slots'
// file names.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "menus/menu.h"
#include "base/cfg.h"

namespace {

// Checks which part of the patch notes counts as new for a given last seen version, and how
// save-state slots turn into paths. menu_notes_select answers 1 and leaves the kept text for
// menu_new_patch_notes, so the selection has to come first; it answers 0 when nothing is new.
// These sample notes run from newest to oldest, with a title that is never kept and one heading
// ending in a carriage return.
const char NOTES[] = "# Patch notes\n"
                     "## 2026.12.01.3\r\n- the newest\n\n"
                     "## 2026.11.01.1\n- the one before\n\n"
                     "## 2026.10.01.1\n- older still\n";

// The seen version is looked up among the headings, not compared by age: "2025.01.01.1" is older
// than all three sections, yet only the newest is kept because no heading names it.
TEST(PatchNotes, NewerSectionsAreKeptUpToTheVersionSeen) {
    struct Case {
        const char* seen;
        int answer;
        const char* kept; // the notes kept when the answer is 1
    } cases[] = {
        {"2026.12.01.3", 0, nullptr},
        {"2026.11.01.1", 1, "## 2026.12.01.3\r\n- the newest\n\n"},
        {"2026.10.01.1", 1, "## 2026.12.01.3\r\n- the newest\n\n## 2026.11.01.1\n- the one before\n\n"},
        // none seen yet, or a version the notes do not name: the newest section alone
        {"", 1, "## 2026.12.01.3\r\n- the newest\n\n"},
        {"2025.01.01.1", 1, "## 2026.12.01.3\r\n- the newest\n\n"},
        {"2026.11.01", 1, "## 2026.12.01.3\r\n- the newest\n\n"}, // the version must end there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        EXPECT_EQ(menu_notes_select(NOTES, c.seen), c.answer);
        // With answer 0 the kept text is left unchecked.
        if (c.kept) {
            EXPECT_STREQ(menu_new_patch_notes(), c.kept);
        }
    }
}

// A space ends the version as a line end does, so "1.2" finds "1.2 beta", and the heading is kept
// with its suffix.
TEST(PatchNotes, AHeadingNamesTheVersionBeforeASpace) {
    const char text[] = "## 1.3\n- c\n## 1.2 beta\n- b\n## 1.1\n- a\n";
    EXPECT_EQ(menu_notes_select(text, "1.2"), 1);
    EXPECT_STREQ(menu_new_patch_notes(), "## 1.3\n- c\n");
    EXPECT_EQ(menu_notes_select(text, "1.3"), 0);
    EXPECT_EQ(menu_notes_select(text, "1.1"), 1);
    EXPECT_STREQ(menu_new_patch_notes(), "## 1.3\n- c\n## 1.2 beta\n- b\n");
}

// The two number signs need a space after them to make a heading. A null text is answered like an
// empty one.
TEST(PatchNotes, TextWithoutAHeadingHasNothingNew) {
    EXPECT_EQ(menu_notes_select("no headings here\n##not one either\n", ""), 0);
    EXPECT_EQ(menu_notes_select("", "2026.12.01.3"), 0);
    EXPECT_EQ(menu_notes_select(nullptr, ""), 0);
}

TEST(PatchNotes, LongNotesAreCutToTheirLimit) {
    // The heading line takes 16 bytes, so the text is 116 over the limit.
    std::string text = "## 2026.12.01.3\n" + std::string(MENU_PATCH_NOTES_MAX + 100, 'x');
    ASSERT_EQ(menu_notes_select(text.c_str(), "2026.01.01.1"), 1);
    EXPECT_EQ(strlen(menu_new_patch_notes()), (size_t)MENU_PATCH_NOTES_MAX);
}

TEST(StateSlots, FileNamesInTheStatesFolder) {
    snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "C:\\game\\data\\PORT_SAVES");
    char path[600];
    // Slot 0 has a name of its own, "quick"; slots 1 to 8 are numbered.
    ASSERT_EQ(menu_state_path(0, ".state", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\game\\data\\PORT_SAVES\\states\\quick.state");
    ASSERT_EQ(menu_state_path(8, ".png", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\game\\data\\PORT_SAVES\\states\\slot8.png");
    // The slots run from 0 to 8, so -1 and 9 fall just outside. The last case has a valid slot,
    // but 20 bytes cannot hold even the 23 characters of the saves folder.
    struct Bad {
        int slot, size;
    } bad[] = {{-1, 600}, {9, 600}, {1, 20}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.slot);
        // Filled beforehand so that the empty string below proves a failure clears the buffer.
        strcpy(path, "left over");
        EXPECT_EQ(menu_state_path(b.slot, ".state", path, b.size), 0);
        EXPECT_STREQ(path, "");
    }
}

} // namespace
