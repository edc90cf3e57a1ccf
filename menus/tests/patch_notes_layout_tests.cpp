// The patch notes' line kinds, lead-ins, dropped subheadings and wrapping in both languages.
#include "menus/tests/menu_fixture.h"

#include "ui/ui_canvas.h"
#include "version.h"

namespace {

// Lays out patch notes text the way the menu does and checks the lines that come out: their kinds,
// wrapping, bold lead-ins, heights and scroll limits. Text goes through menu_notes_select, which
// picks the section to show, and then menu_notes_layout, which fills the shared menu_notes; a
// layout without a selection before it would work on older text. The tests read menu_notes
// directly beside the strings lay_out returns, so both describe the latest call alone.
class NotesLayout : public MenuCanvasTest {
  protected:
    // Uses the same list, size and scale for each canvas, so a width measured on a new one can be
    // compared with what lay_out wrapped by.
    UiCanvas canvas(int japanese = 0) {
        UiCanvas c;
        ui_canvas_begin(&c, &menu_draw_state.list, 0, 0, W, H, 1.2336892052194544, japanese);
        return c;
    }
    // The empty seen version matches no heading, so the newest section is selected and the answer
    // is 1. The text therefore needs a "## " heading, or the expectation fails before the layout.
    std::vector<std::string> lay_out(const char* text, int japanese = 0) {
        EXPECT_EQ(menu_notes_select(text, ""), 1);
        UiCanvas c = canvas(japanese);
        menu_notes_layout(&c);
        std::vector<std::string> out;
        for (int i = 0; i < menu_notes.count; i++)
            out.push_back(menu_notes_line_text(i));
        return out;
    }
};

// A subheading is told by its closing colon, plain or full-width, once blanks and a carriage
// return around it are dropped. It needs at least one character before the colon, and the 46
// characters of the last case are too many. A dash without a space after it makes neither a bullet
// nor a subheading.
TEST_F(NotesLayout, LinesAreKnownByTheirStart) {
    struct Case {
        const char* line;
        int kind;
    } cases[] = {
        {"## 1.2", MENU_NOTES_HEADING},
        {"- a bullet", MENU_NOTES_BULLET},
        {"  - a sub-bullet", MENU_NOTES_SUB_BULLET},
        {"Menus:", MENU_NOTES_SUBHEADING},
        {"  Menus:  \r", MENU_NOTES_SUBHEADING},
        {"メニュー：", MENU_NOTES_SUBHEADING},
        {"A:", MENU_NOTES_SUBHEADING},
        {":", MENU_NOTES_PARAGRAPH}, // one character is too short
        {"-Menus:", MENU_NOTES_PARAGRAPH},
        {"Plain text.", MENU_NOTES_PARAGRAPH},
        {"This line is far longer than forty characters:", MENU_NOTES_PARAGRAPH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu_notes_line_kind(c.line, (int)strlen(c.line)), c.kind) << c.line;
}

TEST_F(NotesLayout, SubheadingsWithoutTextAreDroppedAndLeadInsAreBold) {
    const std::vector<std::string> lines = lay_out("## 2026.12.07.2\n"
                                                   "Empty:\n"
                                                   "\n"
                                                   "Menus:\n"
                                                   "- Slots: save anywhere\n"
                                                   "- Done. Then: nothing bold\n"
                                                   "  - Nested\n"
                                                   "Trailing:\n");
    // Eight source lines give five: the blank one goes, "Empty:" has only another subheading after
    // it and "Trailing:" has nothing. The marks are taken off and the heading is reworded.
    const std::vector<std::string> want = {"Changelist for version 2026.12.07.2", "Menus",
                                           "Slots: save anywhere", "Done. Then: nothing bold", "Nested"};
    EXPECT_EQ(lines, want);
    ASSERT_EQ(menu_notes.count, 5);
    // The bold length counts the colon, so it is 6 here.
    EXPECT_EQ(menu_notes.lines[2].bold, (int)strlen("Slots:"));
    EXPECT_EQ(menu_notes.lines[3].bold, 0) << "a full stop before the colon";
    EXPECT_EQ(menu_notes.lines[1].kind, MENU_NOTES_SUBHEADING);
    EXPECT_EQ(menu_notes.lines[4].kind, MENU_NOTES_SUB_BULLET);
    // Heights: size x 1.4 each, with each kind's space before all but the first.
    EXPECT_NEAR(menu_notes.total, 26 * 1.4 + 18 + 21 * 1.4 + 8 + 18 * 1.4 + 8 + 18 * 1.4 + 5 + 17 * 1.4,
                1e-9);
    // The total is 179, less than the 680 a page can show, so the whole text is visible and there
    // is nowhere to scroll.
    EXPECT_DOUBLE_EQ(menu_notes.visible, menu_notes.total);
    EXPECT_EQ(menu_notes.max_first, 0);
}

TEST_F(NotesLayout, LongLinesWrapAndScrollToTheirLastPage) {
    std::string text = "## 1\n";
    for (int i = 0; i < 60; i++)
        text +=
            "- A bullet with enough words in it to be more than the line's width of text, so that it wraps "
            "onto a second line at a space\n";
    const std::vector<std::string> lines = lay_out(text.c_str());
    // The heading and 60 bullets would make 61 lines unwrapped, so more than that proves wrapping.
    ASSERT_GT(menu_notes.count, 61);
    UiCanvas c = canvas();
    for (int i = 1; i < menu_notes.count; i++) {
        // The space a line breaks at is dropped, not carried to the next line.
        EXPECT_NE(lines[i].front(), ' ') << i;
        wchar_t wide[512];
        const int n = ui_utf8_to_wide(lines[i].c_str(), wide, 511);
        // A bullet's text has 858 units of width; the small addition only absorbs rounding.
        EXPECT_LE(menu_notes_width(&c, menu_notes.lines[i].kind, wide, 0, n, 0), 888 - 30 + 1e-6) << i;
    }
    // The flag marks the first piece of a source line; its wrapped pieces carry 0.
    EXPECT_EQ(menu_notes.lines[1].first, 1);
    EXPECT_EQ(menu_notes.lines[2].first, 0) << "the bullet's second piece";
    EXPECT_DOUBLE_EQ(menu_notes.visible, 680);
    const int last = menu_notes.max_first;
    // The scroll limit is the earliest line from which the rest fits on one page: from it the
    // remainder is at most 680, from the line before it is more.
    EXPECT_LE(menu_notes.total - menu_notes.lines[last].y, 680 + 0.01);
    EXPECT_GT(menu_notes.total - menu_notes.lines[last - 1].y, 680 + 0.01);
    EXPECT_EQ(menu_notes_view.last_first_line, last);
}

// Two limits hold at once, 40 UTF-16 units and 63 bytes. The second case has 37 units in 41 bytes
// and stays whole; in the fourth the kana would be unit 41 and goes.
TEST_F(NotesLayout, AHeadingsVersionIsCutAtFortyUnitsAndNeverInsideACharacter) {
    struct Case {
        std::string version, shown;
    } cases[] = {
        {std::string(50, '9'), std::string(40, '9')},
        {std::string(20, 'x') + std::string(15, 'y') + "\xE3\x81\x82\xE3\x81\x82",
         std::string(20, 'x') + std::string(15, 'y') + "\xE3\x81\x82\xE3\x81\x82"},
        {std::string(61, 'z') + "\xE3\x81\x82", std::string(40, 'z')},
        {std::string(30, 'a') + std::string(10, '\x7F') + "\xE3\x81\x82",
         std::string(30, 'a') + std::string(10, '\x7F')},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = lay_out(("## " + c.version + "\n- x\n").c_str());
        ASSERT_FALSE(lines.empty());
        std::string heading = lines[0]; // a long heading wraps after "version"
        // Pieces of the heading have first at 0 and the "- x" bullet has 1, which ends the loop.
        // Each piece is joined again with the space lost at the break.
        for (int i = 1; i < menu_notes.count && !menu_notes.lines[i].first; i++)
            heading += " " + lines[size_t(i)];
        EXPECT_EQ(heading, "Changelist for version " + c.shown);
    }
    // 63 bytes: a character that would cross the 63rd byte is left out whole.
    const std::string wide(21 * 3, 'a');
    std::string kana;
    for (int i = 0; i < 22; i++)
        kana += "\xE3\x81\x82"; // 66 bytes, 22 units
    const std::vector<std::string> lines = lay_out(("## " + kana + "\n- x\n").c_str());
    // 21 characters of three bytes fill the 63 bytes exactly, well under 40 units, so here the
    // byte limit cuts first.
    EXPECT_EQ(lines[0], "Changelist for version " + kana.substr(0, 63));
    (void)wide;
}

TEST_F(NotesLayout, JapaneseBreaksBetweenCharactersNeverBeforeClosingMarks) {
    // The language is set in the global setting as well as passed to the canvas.
    port_settings.japanese = 1;
    std::string line = "- ";
    // Makes 480 characters without a space, so the line can break only between characters.
    for (int i = 0; i < 40; i++)
        line += "あいうえお、かきくけこ。";
    const std::vector<std::string> lines = lay_out(("## 1\n" + line + "\n").c_str(), 1);
    ASSERT_GT(lines.size(), 2u);
    for (size_t i = 2; i < lines.size(); i++) {
        wchar_t wide[512];
        ui_utf8_to_wide(lines[i].c_str(), wide, 511);
        EXPECT_FALSE(wide[0] == 0xFF61 || wide[0] == 0xFF63 || wide[0] == 0xFF64 || wide[0] == 0xFF65)
            << "line " << i << " begins with a closing mark";
    }
    port_settings.japanese = 0;
}

TEST_F(NotesLayout, TheShippedNotesHaveOneSectionForThisVersionInBothLanguages) {
    for (const char* name : {"patch_notes.txt", "patch_notes_ja.txt"}) {
        std::string relative = VEXA_BIN_FROM_TESTS;
        // The build gives the path with forward slashes, while the rest of the file name is joined
        // with backslashes.
        for (char& c : relative)
            if (c == '/') c = '\\';
        const std::string text =
            test_files::read(test_files::program_folder() + "\\" + relative + "\\data\\ASSETS\\" + name);
        ASSERT_FALSE(text.empty()) << name;
        // A search from the end limited to position 0 is a test for a prefix: the notes must open
        // with this version's heading, so a new version needs both files changed.
        EXPECT_EQ(text.rfind("## " VEXA_VERSION_TEXT "\n", 0), 0u) << name;
        EXPECT_EQ(menu_notes_select(text.c_str(), VEXA_VERSION_TEXT), 0) << "seen: nothing new";
        EXPECT_EQ(menu_notes_select(text.c_str(), "2000.01.01.1"), 1);
    }
}

} // namespace
