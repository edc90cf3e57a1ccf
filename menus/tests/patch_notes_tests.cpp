// The patch notes a start finds newer than the version last seen, and the save-state slots'
// file names.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "menus/menu.h"
#include "shell/cfg.h"

namespace {

const char NOTES[] = "# Patch notes\n"
                     "## 2026.12.01.3\r\n- the newest\n\n"
                     "## 2026.11.01.1\n- the one before\n\n"
                     "## 2026.10.01.1\n- older still\n";

TEST(PatchNotes, NewerSectionsAreKeptUpToTheVersionSeen) {
    struct Case {
        const char* seen;
        int answer;
        const char* kept; // the notes kept when the answer is 1
    } cases[] = {
        {"2026.12.01.3", 0, nullptr},
        {"2026.11.01.1", 1, "## 2026.12.01.3\r\n- the newest\n\n"},
        {"2026.10.01.1", 1, "## 2026.12.01.3\r\n- the newest\n\n## 2026.11.01.1\n- the one before\n\n"},
        {"", 1, NOTES + strlen("# Patch notes\n")},             // none seen yet: all of them
        {"2025.01.01.1", 1, NOTES + strlen("# Patch notes\n")}, // a version the notes do not name
        {"2026.11.01", 1, NOTES + strlen("# Patch notes\n")},   // a heading must match whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        EXPECT_EQ(menu_take_new_patch_notes(NOTES, c.seen), c.answer);
        if (c.kept) {
            EXPECT_STREQ(menu_new_patch_notes(), c.kept);
        }
    }
}

TEST(PatchNotes, TextWithoutAHeadingHasNothingNew) {
    EXPECT_EQ(menu_take_new_patch_notes("no headings here\n##not one either\n", ""), 0);
    EXPECT_EQ(menu_take_new_patch_notes("", "2026.12.01.3"), 0);
    EXPECT_EQ(menu_take_new_patch_notes(nullptr, ""), 0);
}

TEST(PatchNotes, LongNotesAreCutToTheirLimit) {
    std::string text = "## 2026.12.01.3\n" + std::string(MENU_PATCH_NOTES_MAX + 100, 'x');
    ASSERT_EQ(menu_take_new_patch_notes(text.c_str(), "2026.01.01.1"), 1);
    EXPECT_EQ(strlen(menu_new_patch_notes()), (size_t)MENU_PATCH_NOTES_MAX);
}

TEST(StateSlots, FileNamesInTheStatesFolder) {
    snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "C:\\game\\data\\PORT_SAVES");
    char path[600];
    ASSERT_EQ(menu_state_path(0, ".state", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\game\\data\\PORT_SAVES\\states\\quick.state");
    ASSERT_EQ(menu_state_path(8, ".png", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\game\\data\\PORT_SAVES\\states\\slot8.png");
    struct Bad {
        int slot, size;
    } bad[] = {{-1, 600}, {9, 600}, {1, 20}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.slot);
        strcpy(path, "left over");
        EXPECT_EQ(menu_state_path(b.slot, ".state", path, b.size), 0);
        EXPECT_STREQ(path, "");
    }
}

} // namespace
