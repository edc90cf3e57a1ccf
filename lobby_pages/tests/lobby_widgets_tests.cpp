// The lobby pages' text helpers, list row motion, widgets and the scrolling list drawer.
#include "lobby_pages/tests/lobby_fixture.h"

#include "lobby_pages/lobby_list.h"
#include "lobby_pages/lobby_widgets.h"

namespace {

// Each test starts with a frame already begun, so the helpers can use lobbypage_frame at once. A
// test that needs a fresh vertex list or another language calls begin again.
class LobbyPieces : public LobbyPagesTest {
  protected:
    void SetUp() override {
        LobbyPagesTest::SetUp();
        view.key_cap = nullptr;
        begin();
    }
    // start and end are byte offsets into the text, and end is one past the last byte.
    std::string line_text(const char* text, const LobbyTextLine& l) {
        return std::string(text + l.start, text + l.end);
    }
    // Gives the lines as strings. The count returned by the layout is also held to 16 here, the
    // room in the array, before any line is read.
    std::vector<std::string> wrap(const char* text, double max_width, double size = 20) {
        LobbyTextLine lines[16];
        const int n = lobbypage_wrap_layout(&lobbypage_frame.canvas, text, size, max_width, lines, 16);
        std::vector<std::string> out;
        for (int i = 0; i < n && i < 16; i++)
            out.push_back(line_text(text, lines[i]));
        return out;
    }
    double width(const char* text, double size = 20) { return lobbypage_text_width(text, size, 0, 0); }
};

// ---- Text.

TEST_F(LobbyPieces, WordsWrapWholeAndNewlinesBreakLines) {
    // One unit over the width of two words, so both fit and the third has to wrap. The space at
    // the break stays at the end of the first line.
    const double two = width("alpha beta") + 1;
    EXPECT_EQ(wrap("alpha beta gamma", two), (std::vector<std::string>{"alpha beta ", "gamma"}));
    // The newline belongs to neither line.
    EXPECT_EQ(wrap("a\nb", 1000), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(wrap("a\n", 1000), (std::vector<std::string>{"a"})) << "a trailing newline adds no line";
    EXPECT_EQ(wrap("", 1000), std::vector<std::string>{});
    EXPECT_EQ(wrap("Supercalifragilistic x", 30), (std::vector<std::string>{"Supercalifragilistic ", "x"}))
        << "a word wider than the width stands alone, unsplit";
    // Spaces at the start of the text are left out of the first line.
    EXPECT_EQ(wrap("  lead", 1000), (std::vector<std::string>{"lead"}));
    // The return value is the height: two lines x 1.4 x size 20 = 56.
    EXPECT_DOUBLE_EQ(lobbypage_wrap_text(&lobbypage_frame.canvas, "a\nb", 20, 0xFFFFFF, 100, 1000, 0),
                     2 * 1.4 * 20);
    EXPECT_EQ(list.vertex_count, 0) << "measuring draws nothing";
}

TEST_F(LobbyPieces, NoLineStartsWithClosingPunctuation) {
    begin(1);
    const char* text =
        "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x80\x82\xE3\x81\x8B"; // あいうえ。か
    // Wide enough for the four letters but not for the full stop after them. Filling the line to
    // the brim would start the next with the mark, so the fourth letter moves down as well.
    const double fits =
        lobbypage_text_width("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88", 20, 0, 0) + 0.5;
    const std::vector<std::string> lines = wrap(text, fits);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86");
    EXPECT_EQ(lines[1], "\xE3\x81\x88\xE3\x80\x82\xE3\x81\x8B") << "the mark stays with the letter before it";
    // at and end are byte offsets: from at, the next place where a line may break. A Latin word
    // runs to its end and takes closing marks with it, while a Japanese letter of three bytes may
    // stand alone. In the ninth case a letter and two marks make 9 bytes; in the tenth, x and the
    // long-vowel sign make 1 + 3 = 4. A newline or the end of the text gives back at itself.
    struct Case {
        const char* text;
        int at, end;
    } cases[] = {
        {"abc def", 0, 3},
        {"abc, def", 0, 4},
        {"a!?)", 0, 4},
        {"\xE3\x81\x82\xE3\x81\x84", 0, 3},
        {"", 0, 0},
        {"\n", 0, 0},
        {" x", 0, 1},
        {"ab\xE3\x81\x82", 0, 2},
        {"\xE3\x81\x82\xE3\x80\x81\xE3\x80\x82z", 0, 9},
        {"x\xE3\x83\xBC", 0, 4},
        {"\xE3\x81", 0, 2}, // a cut sequence ends the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(lobbypage_next_break(c.text, c.at), c.end) << c.text;
}

TEST_F(LobbyPieces, AsciiTextsUseTheLatinFacesAndJapaneseNoticesShrinkOnTheSameInkMiddle) {
    begin(1);
    // The call returns a changed canvas and leaves the frame's alone: the next line passes the
    // same one and still gets Japanese.
    EXPECT_EQ(lobbypage_ascii_canvas(&lobbypage_frame.canvas, "Ready 3F").japanese, 0);
    EXPECT_EQ(lobbypage_ascii_canvas(&lobbypage_frame.canvas, "\xE6\x97\xA5").japanese, 1);
    const LobbyNoticeLayout latin = lobbypage_notice_layout("Searching", 0, 23, 824, 2);
    EXPECT_EQ(latin.face, 1);
    EXPECT_DOUBLE_EQ(latin.size, 23);
    EXPECT_EQ(latin.pixels, 26); // 23 x 1.125, rounded
    // The size drops to 23 x 0.73 = 16.79 and the outline shrinks by the same factor, which keeps
    // their proportion.
    const LobbyNoticeLayout japanese = lobbypage_notice_layout("\xE6\x8E\xA2\xE3\x81\x99", 0, 23, 824, 2);
    EXPECT_EQ(japanese.face, 3);
    EXPECT_DOUBLE_EQ(japanese.size, 23 * 0.73);
    EXPECT_DOUBLE_EQ(japanese.outline_width, 2 * 0.73);
    // y plus size times the face's ink middle is the height of the ink's centre. The smaller text
    // needs another y for this sum to equal that of the Latin one.
    EXPECT_NEAR(japanese.y + japanese.size * lobbypage_ink_middle(3), 824 + 23 * lobbypage_ink_middle(1),
                1e-9)
        << "the ink centres on the Latin text's middle";
    // The second argument picks the Latin face: 0 gave face 1 above, 1 gives face 2, and 2 gives
    // face 0.
    EXPECT_EQ(lobbypage_notice_layout("x", 1, 23, 0, 0).face, 2);
    EXPECT_EQ(lobbypage_notice_layout("x", 2, 23, 0, 0).face, 0);
    // An empty notice also reports a width of 0, while any drawn text reports more.
    EXPECT_EQ(lobbypage_notice_text("", 1, 23, 56, 824, 0xFEC70A, 2, 0, 0), 0);
    EXPECT_EQ(list.vertex_count, 0) << "an empty notice draws nothing";
    EXPECT_GT(lobbypage_notice_text("Ok", 1, 23, 56, 824, 0xFEC70A, 2, 0, 0), 0);
}

TEST_F(LobbyPieces, FixedCutsFallOnCharacterBoundaries) {
    // max counts bytes without the terminator: six bytes fit whole into a max of 6, so the buffer
    // needs max + 1. A character that does not fit whole is dropped, even if nothing remains, and
    // null gives an empty string.
    struct Case {
        const char* text;
        int max;
        const char* kept;
    } cases[] = {
        {"abc", 95, "abc"},
        {"ab\xC3\xA9", 3, "ab"},                         // a two-byte letter cut in half: dropped
        {"\xE3\x81\x82\xE3\x81\x84", 5, "\xE3\x81\x82"}, // a three-byte letter
        {"\xE3\x81\x82\xE3\x81\x84", 6, "\xE3\x81\x82\xE3\x81\x84"},
        {"\xF0\x9F\x98\x80x", 2, ""},
        {nullptr, 10, ""},
    };
    for (const Case& c : cases) {
        char out[128];
        lobbypage_copy_cut(out, c.max, c.text);
        EXPECT_STREQ(out, c.kept) << c.max;
    }
    // The 95-byte card titles: a long Japanese title is cut whole.
    std::string title;
    // Forty letters of three bytes make 120. In 95 bytes there is room for 31 whole ones, 93
    // bytes, and the two left over stay unused.
    for (int i = 0; i < 40; i++)
        title += "\xE3\x81\x82";
    char out[96];
    lobbypage_copy_cut(out, 95, title.c_str());
    EXPECT_EQ(strlen(out), 93u);
}

TEST_F(LobbyPieces, PageUnitShortcutsRoundToWholePixels) {
    lobbypage_fill_rect(10.3, 20.2, 100, 50, 0xFF0000, 255);
    ASSERT_EQ(list.vertex_count, 6);
    float minx = 1e9f, maxx = -1e9f;
    for (int i = 0; i < 6; i++) {
        minx = std::min(minx, list.vertices[i].x);
        maxx = std::max(maxx, list.vertices[i].x);
    }
    EXPECT_LE(minx, 12.0f);  // floor(10.3 x 1.125 + 0.5) = 12, less any edge margin
    EXPECT_GE(maxx, 124.0f); // floor(110.3 x 1.125 + 0.5) = 124
    // No rotation and a scale of 2 about the point (100, 50). The offset is the centre minus twice
    // itself, which keeps that point still: 2 x 100 - 100 = 100 and 2 x 50 - 50 = 50.
    lobbypage_set_turn(100, 50, 0, 2);
    EXPECT_DOUBLE_EQ(list.transform[0], 2);
    EXPECT_DOUBLE_EQ(list.transform[2], 100 - 200);
    EXPECT_DOUBLE_EQ(list.transform[5], 50 - 100);
    // The transform belongs to the list and would act on what is drawn next, so it has to be
    // switched off after use.
    lobbypage_clear_turn();
    EXPECT_EQ(list.transform_on, 0u);
    lobbypage_shift(40, 0);
    EXPECT_DOUBLE_EQ(lobbypage_frame.left, 40);
}

// ---- Row motion.

LobbyListRow row(const char* key, int item = -1) {
    // Zeroed first, so that fields not set here are the same in every row. The key is what ties a
    // row to its place in the frame before; snprintf cuts one that is too long and still
    // terminates it.
    LobbyListRow r = {};
    r.item_position = item;
    snprintf(r.key, sizeof r.key, "%s", key);
    return r;
}

// Drives the row tracker without drawing. The tests give it the rows of successive frames and read
// the positions it works out.
class LobbyMotion : public LobbyPieces {
  protected:
    // One frame: the rows tracked (as the drawer would), the clock moved on first.
    void track(std::vector<LobbyListRow> rows, double first = 0, uint64_t after_ms = 16) {
        advance_ms(after_ms);
        begin();
        lobbypage_list_track(&motion, rows.data(), (int)rows.size(), first);
    }
    // Shared by all tests of the class, hence the reset in SetUp: rows left from an earlier test
    // would count as leaving, and new ones as moved.
    static inline LobbyListMotion motion;
    void SetUp() override {
        LobbyPieces::SetUp();
        motion = LobbyListMotion{};
    }
};

TEST_F(LobbyMotion, AMovedRowGlidesOver280AndEqualKeysTakeTheFirstFreeOldRow) {
    track({row("A"), row("B"), row("C"), row("D")});
    // D goes from index 3 to 1. The glide starts in the frame that sees the change, so D is still
    // read at 3 there.
    track({row("A"), row("D"), row("B"), row("C")});
    EXPECT_DOUBLE_EQ(lobbypage_list_row_position(&motion, 1), 3) << "from 3";
    EXPECT_DOUBLE_EQ(lobbypage_list_row_position(&motion, 0), 0) << "a row that stays";
    // Half of the 280 ms has passed: D has covered the eased part of its two rows. Passing the
    // same order again does not restart the glide.
    track({row("A"), row("D"), row("B"), row("C")}, 0, 140);
    EXPECT_NEAR(lobbypage_list_row_position(&motion, 1), 3 - 2 * ui_ease_out(140.0 / 280), 1e-9);
    track({row("A"), row("D"), row("B"), row("C")}, 0, 140);
    EXPECT_DOUBLE_EQ(lobbypage_list_row_position(&motion, 1), 1) << "there at 280 ms";

    track({row("X"), row("Y"), row("X")});
    // The X at index 0 keeps its own old row, since index and key both match. The second X then
    // takes the old row 2, which is still free, and Y comes from 1.
    track({row("X"), row("X"), row("Y")});
    EXPECT_DOUBLE_EQ(lobbypage_list_row_position(&motion, 0), 0) << "the same index and key";
    EXPECT_DOUBLE_EQ(lobbypage_list_row_position(&motion, 1), 2) << "the first free X";
    EXPECT_DOUBLE_EQ(lobbypage_list_row_position(&motion, 2), 1);
}

TEST_F(LobbyMotion, AFrameNotDrawnPutsEveryRowInPlace) {
    track({row("A"), row("B")});
    // Sets all three motions going at once: A and B change places, C appears, and the scroll sets
    // off for 3. A start time other than 0 marks a running motion.
    track({row("B"), row("A"), row("C")}, 3);
    EXPECT_NE(motion.move_start[0], 0u);
    EXPECT_NE(motion.appear_start[2], 0u);
    // The tracker compares frame numbers to see whether it ran in the frame just before. Raising
    // the count by hand makes such a gap.
    lobbypage_frame_record.frames++; // a frame without this list
    // A and B change places again and the scroll target moves to 5, but after the gap neither is
    // animated.
    track({row("A"), row("B"), row("C")}, 5);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(motion.move_start[i], 0u);
        EXPECT_EQ(motion.appear_start[i], 0u);
    }
    EXPECT_EQ(motion.leaving_count, 0);
    EXPECT_DOUBLE_EQ(lobbypage_list_scroll(&motion), 5) << "the scroll jumps";
}

TEST_F(LobbyMotion, TwentyFiveLeavingRowsKeep24WithTheLatestLastAndLeaveAfter280) {
    std::vector<LobbyListRow> rows;
    char key[8];
    for (int i = 0; i < 25; i++) {
        snprintf(key, sizeof key, "k%d", i);
        rows.push_back(row(key, i));
    }
    track(rows);
    // All 25 rows leave in one frame, one more than there is room for. k0 to k22 fill the first 23
    // places; k23 takes the last and k24 then overwrites it.
    track({});
    ASSERT_EQ(motion.leaving_count, 24);
    EXPECT_STREQ(motion.leaving[22].row.key, "k22");
    EXPECT_STREQ(motion.leaving[23].row.key, "k24") << "the last place holds the latest";
    // k0 had item 0 while it was live. A leaving row gives its item up, as the item may be gone or
    // belong to another row by then.
    EXPECT_EQ(motion.leaving[0].row.item_position, -1);
    // 263 ms is still short of 280, and the 17 after it reach the limit exactly: a row is dropped
    // at 280, not one frame later.
    track({}, 0, 263);
    EXPECT_EQ(motion.leaving_count, 24);
    track({}, 0, 17);
    EXPECT_EQ(motion.leaving_count, 0) << "gone at 280 ms";
}

TEST_F(LobbyMotion, TheScrollEasesOver160) {
    track({row("A")}, 0);
    // A new target starts the ease in this frame, so the scroll still reads 0. It is half way in
    // time after 80 ms and arrives after 160.
    track({row("A")}, 4);
    EXPECT_DOUBLE_EQ(lobbypage_list_scroll(&motion), 0);
    track({row("A")}, 4, 80);
    EXPECT_NEAR(lobbypage_list_scroll(&motion), 4 * ui_ease_out(80.0 / 160), 1e-9);
    track({row("A")}, 4, 80);
    EXPECT_DOUBLE_EQ(lobbypage_list_scroll(&motion), 4);
}

TEST_F(LobbyMotion, RowsStaggerAfterATabSwitchAndRowsMapToTheirItems) {
    lobbypage_frame_record.switch_ms = MenuTestInput::now;
    lobbypage_frame_record.switch_direction = -1;
    double factor, offset;
    lobbypage_row_stagger(2, &factor, &offset);
    EXPECT_EQ(factor, 1) << "without the slide: nothing";
    lobbypage_slide_rows = 1;
    // Each row starts 20 ms after the one above it: row 2 waits 40 ms and has then had 85 of its
    // 170, which gives 0.5. The offset is negative because the switch direction is -1.
    advance_ms(40 + 85);
    begin();
    lobbypage_row_stagger(2, &factor, &offset);
    EXPECT_DOUBLE_EQ(factor, 0.5);
    EXPECT_DOUBLE_EQ(offset, -28 * (1 - ui_ease_out(0.5)));
    // Counted as row 0 it has no delay, so all 125 ms count.
    lobbypage_row_stagger(-3, &factor, &offset);
    EXPECT_NEAR(factor, 125.0 / 170, 1e-12) << "k below 0 counts as 0";
    // A global flag: left on, it would make the rows of later tests stagger as well.
    lobbypage_slide_rows = 0;

    // Pairs of an item's kind and row index; the map gives the item's position in this array for
    // each row of kind 105. Row 7 gives 1, not 3, because the item at 3 is of another kind. Index
    // 600 is not pulled back to 511, which stays -1.
    const OnlineCardItem items[] = {{104, 0}, {105, 7}, {105, 2}, {106, 7}, {105, 600}};
    view.items = items;
    view.item_count = 5;
    int32_t map[LOBBY_LIST_ROWS];
    lobbypage_item_rows(105, map);
    EXPECT_EQ(map[7], 1);
    EXPECT_EQ(map[2], 2);
    EXPECT_EQ(map[0], -1);
    EXPECT_EQ(map[511], -1);
}

// ---- The list drawer.

struct Drawn {
    // The three vectors run in step: entry i of each belongs to the i-th row drawn.
    std::vector<std::string> keys;
    std::vector<double> offsets, opacities;
};

// Called by the drawer once for each row, with the Drawn that draw_list passed along. The fade is
// not an argument: the drawer sets it on the vertex list around the call, so it has to be read
// here, while the row is being drawn.
void record_row(const LobbyListRow* r, double x_offset, double, int, void* data) {
    Drawn* d = static_cast<Drawn*>(data);
    d->keys.push_back(r->key);
    d->offsets.push_back(x_offset);
    d->opacities.push_back(1 - lobbypage_frame.list->opacity_loss);
}

// Runs the whole drawer with ten visible rows from y 290 and records what it hands to the row
// callback.
class LobbyListDrawer : public LobbyMotion {
  protected:
    Drawn drawn;
    void draw_list(std::vector<LobbyListRow> rows, int selected, double first, uint64_t after_ms = 16) {
        advance_ms(after_ms);
        begin();
        // Emptied for each frame, so that the vectors hold the rows of the last draw alone.
        drawn = Drawn{};
        lobbypage_list(&motion, rows.data(), (int)rows.size(), selected, 58, 1324, 290, 10, first, record_row,
                       &drawn, 7);
    }
    std::vector<LobbyListRow> rows(int n) {
        std::vector<LobbyListRow> out;
        char key[8];
        for (int i = 0; i < n; i++) {
            snprintf(key, sizeof key, "r%d", i);
            out.push_back(row(key, i));
        }
        return out;
    }
};

TEST_F(LobbyListDrawer, AListThatFitsHasNoBarAndNoFadesAndOneRowDownTheTopShows) {
    // Exactly as many rows as are visible: the limit at which there is still nothing to scroll.
    draw_list(rows(10), 0, 0);
    EXPECT_EQ(lobbypage_list_drawn.scroll_bar, 0);
    EXPECT_EQ(lobbypage_list_drawn.bottom_band, 0);
    EXPECT_EQ(lobbypage_list_drawn.top_band, 0);
    EXPECT_EQ(drawn.keys.size(), 10u);
    draw_list(rows(30), 0, 0);
    EXPECT_EQ(lobbypage_list_drawn.scroll_bar, 1);
    EXPECT_EQ(lobbypage_list_drawn.bottom_band, 22);
    EXPECT_EQ(lobbypage_list_drawn.top_band, 0) << "at the top";
    EXPECT_EQ(lobbypage_list_drawn.up_alpha, 0);
    EXPECT_EQ(lobbypage_list_drawn.down_alpha, 255);
    // Drawn twice because the first call only starts the scroll towards row 1. By the second, 200
    // ms later, the 160 ms ease is over and the bands can be checked at rest.
    draw_list(rows(30), 11, 1);
    draw_list(rows(30), 11, 1, 200);
    EXPECT_DOUBLE_EQ(lobbypage_list_drawn.scroll, 1);
    EXPECT_EQ(lobbypage_list_drawn.top_band, 22) << "one row down";
    EXPECT_EQ(lobbypage_list_drawn.up_alpha, 255);
    // 20 is the last possible top row, 30 rows less the 10 visible. It is drawn twice for the same
    // reason as before.
    draw_list(rows(30), 29, 20, 0);
    draw_list(rows(30), 29, 20, 200);
    EXPECT_EQ(lobbypage_list_drawn.bottom_band, 0) << "at the bottom";
    EXPECT_EQ(lobbypage_list_drawn.down_alpha, 0);
}

TEST_F(LobbyListDrawer, ASelectionOutOfViewStillPlacesTheHighlight) {
    draw_list(rows(30), 25, 0);
    EXPECT_EQ(lobbypage_list_drawn.highlight_placed, 1);
    // 290 + 70 x 25 = 2040, far below the list: the highlight gets the row's true place and is not
    // held to the visible part.
    EXPECT_DOUBLE_EQ(lobbypage_list_drawn.highlight_y, 290 + 70 * 25);
    EXPECT_EQ(std::count(drawn.keys.begin(), drawn.keys.end(), std::string("r25")), 0)
        << "its row is not drawn";
    EXPECT_EQ(drawn.keys.size(), 11u) << "10 visible and one partly below";
}

TEST_F(LobbyListDrawer, NewRowsFadeInFromTheRightAndLeavingRowsFadeOutToTheLeft) {
    draw_list({row("a"), row("b")}, -1, 0);
    // c is new: in its first frame it stands 60 to the right and is fully transparent.
    draw_list({row("a"), row("c"), row("b")}, -1, 0);
    ASSERT_EQ(drawn.keys, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_DOUBLE_EQ(drawn.offsets[1], 60);
    EXPECT_NEAR(drawn.opacities[1], 0, 1e-6);
    // The fade and the slide run at different lengths: 110 ms is half of the 220 ms fade, but only
    // 110 / 280 of the slide.
    draw_list({row("a"), row("c"), row("b")}, -1, 0, 110);
    EXPECT_NEAR(drawn.opacities[1], 0.5, 1e-6);
    EXPECT_NEAR(drawn.offsets[1], (1 - ui_ease_out(110.0 / 280)) * 60, 1e-9);
    EXPECT_DOUBLE_EQ(drawn.offsets[0], 0);
    // No time passes here. c was half faded in, yet it starts to leave from full opacity.
    draw_list({row("a"), row("b")}, -1, 0, 0);
    ASSERT_EQ(drawn.keys, (std::vector<std::string>{"a", "b", "c"})) << "c leaves, drawn after the live rows";
    EXPECT_NEAR(drawn.opacities[2], 1, 1e-6);
    draw_list({row("a"), row("b")}, -1, 0, 110);
    EXPECT_NEAR(drawn.opacities[2], 0.5, 1e-6);
    EXPECT_NEAR(drawn.offsets[2], -60 * ui_ease_out(110.0 / 280), 1e-9);
    draw_list({row("a"), row("b")}, -1, 0, 110);
    // The tracker keeps a leaving row for 280 ms, but the drawer stops calling for it once its 220
    // ms fade is over.
    EXPECT_EQ(drawn.keys.size(), 2u) << "gone after 220 ms";
}

// ---- Widgets.

TEST_F(LobbyPieces, TheHighlightGlidesWithinACardJumpsOnANewKeyAndFadesInAfterACard) {
    view.card = LOBBY_CARD_KICK;
    // The order matters: the start of the card marks a place in the vertex list, the text is drawn
    // after it, the selected row sets the target, and lobbypage_focus last puts the highlight in
    // at the marked place, below the text.
    auto highlight = [&](double y) {
        lobbypage_focus_card_begins();
        lobbypage_text(20, 0, "Kick", 720, 500, 0xFFFFFF, 255, UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0);
        lobbypage_selected_row(&lobbypage_frame.canvas, 5, 400, y, 640, 62, 0);
        lobbypage_focus();
    };
    const LobbyFocus& f = lobbypage_focus_state;
    highlight(400);
    EXPECT_DOUBLE_EQ(f.current[1], 400);
    const int32_t card_start = f.card_position;
    // The text was drawn before the highlight, but the shape at the mark is no letter, so the
    // highlight went in ahead of it.
    EXPECT_NE(list.vertices[card_start].flags & 0xFFFF, (uint32_t)UI_SHAPE_LETTER)
        << "under the card's texts";
    advance_ms(16);
    begin();
    highlight(480);
    EXPECT_DOUBLE_EQ(f.current[1], 400) << "the glide starts where it stood";
    // 45 of 90 ms: the eased half of the way from 400 to 480. Asking for 480 again does not
    // restart the glide.
    advance_ms(45);
    begin();
    highlight(480);
    EXPECT_NEAR(f.current[1], 400 + 80 * ui_ease_out(0.5), 1e-9);
    advance_ms(45);
    begin();
    highlight(480);
    EXPECT_DOUBLE_EQ(f.current[1], 480) << "there after 90 ms";
    // The row keeps its number 5, but the card has changed. The highlight therefore stands at 300
    // at once, although only 16 ms have passed.
    view.card = LOBBY_CARD_LEAVE_ROOM; // another card: a jump
    advance_ms(16);
    begin();
    highlight(300);
    EXPECT_DOUBLE_EQ(f.current[1], 300);

    // After the card closed, on the page: it fades in over 170 ms.
    auto alpha_at = [&](uint64_t ms) {
        view.card = LOBBY_CARD_NONE;
        // A fixed clock, so that two calls differ only in how long ago the card closed.
        MenuTestInput::now = 500000;
        lobbypage_card_closed_ms = MenuTestInput::now - ms;
        begin();
        lobbypage_focus_card_begins();
        lobbypage_selected_row(&lobbypage_frame.canvas, 5, 400, 300, 640, 62, 0);
        lobbypage_focus();
        // The highest alpha in the frame stands for the strength of the highlight, whatever shapes
        // it is made of.
        uint32_t most = 0;
        for (int i = 0; i < list.vertex_count; i++)
            most = std::max(most, list.vertices[i].colour1 >> 24);
        return most;
    };
    const uint32_t full = alpha_at(170);
    EXPECT_GT(full, 0u);
    // Half of the 170 ms gives half the alpha; the 2 allows for rounding to whole steps.
    EXPECT_NEAR((double)alpha_at(85), full * 0.5, 2.0);
}

TEST_F(LobbyPieces, ButtonsDimDisabledLabelsAndPrimaryButtonsGlow) {
    // An unselected disabled button draws its label at alpha 102, which is 255 x 0.4. The centre
    // is 400 + 300 / 2 = 550 across and 400 + 54 / 2 = 427 down.
    lobbypage_button(&lobbypage_frame.canvas, 400, 400, 300, 54, 22, "Rename", 0, LOBBY_BUTTON_DISABLED);
    ASSERT_TRUE(drawn("Rename", LOBBY_WARM_WHITE, 102));
    // The label centred in its button.
    EXPECT_NEAR((find("Rename")->left + find("Rename")->right) / 2, 550, 1e-9);
    EXPECT_DOUBLE_EQ(find("Rename")->y, 427);
    EXPECT_EQ(find("Rename")->size, 22);
    begin();
    lobbypage_button(&lobbypage_frame.canvas, 400, 400, 300, 54, 22, "Rename", 1, LOBBY_BUTTON_DISABLED);
    EXPECT_TRUE(drawn("Rename", LOBBY_WHITE)) << "selected: white at full alpha";
    begin();
    lobbypage_button(&lobbypage_frame.canvas, 400, 400, 300, 54, 22, "Sign out", 0, LOBBY_BUTTON_RED);
    EXPECT_TRUE(drawn("Sign out", LOBBY_RED));
}

TEST_F(LobbyPieces, APasswordFieldShowsAMarkAByteWithTheCursorAfterItsMark) {
    view.typing = 1;
    // Both ends of the selection on the cursor mean that nothing is selected, so a caret is drawn.
    view.cursor = view.selection_start = view.selection_end = 2;
    const char* shown = lobbypage_mask_password("abcde");
    // Each password byte is shown as one mark of three bytes. The cursor counts password bytes, so
    // 2 stands for byte 6 of the shown text.
    EXPECT_EQ(strlen(shown), 15u) << "5 marks";
    lobbypage_field(&lobbypage_frame.canvas, 720, 400, 520, nullptr, shown, 3, 1, 24, 0);
    const UiCanvas& c = lobbypage_frame.canvas;
    const double all = lobbypage_text_width(shown, 24, 0, 0);
    const double two = lobbypage_text_width(lobbypage_mask_password("ab"), 24, 0, 0);
    // The text is centred on 720 and so begins at 720 - all / 2. The caret stands two marks and 2
    // units further on, and the canvas turns that into screen units.
    const double expected = c.origin_x + (720 - all / 2 + two + 2) * c.scale;
    bool found = false;
    for (int i = 0; i + 5 < list.vertex_count; i += 6) {
        if (list.vertices[i].colour1 != ui_rgba(LOBBY_GOLD, 255)) continue;
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 6; k++) {
            lo = std::min(lo, list.vertices[i + k].x);
            hi = std::max(hi, list.vertices[i + k].x);
        }
        // Other gold shapes may be in the list, so the caret is told apart by being less than 6
        // units wide.
        if (hi - lo < 6 * c.scale) {
            found = true;
            EXPECT_NEAR((lo + hi) / 2, expected + c.scale, 1.5) << "the caret stands after mark 2";
        }
    }
    EXPECT_TRUE(found) << "a caret";
}

TEST_F(LobbyPieces, LongNamesEndInAnEllipsisAndFit) {
    char out[64];
    lobbypage_ellipsis("Shortname", 24, 0, 400, out, sizeof out);
    EXPECT_STREQ(out, "Shortname");
    lobbypage_ellipsis("WWWWWWWWWWWWWWW", 24, 0, 120, out, sizeof out);
    const size_t n = strlen(out);
    // Stops the test here if the text is shorter than the ellipsis: out + n - 3 would point before
    // the buffer.
    ASSERT_GE(n, 3u);
    EXPECT_STREQ(out + n - 3, "\xE2\x80\xA6");
    EXPECT_LE(width(out, 24), 120);
    lobbypage_ellipsis("\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", 24, 0, 30, out,
                       sizeof out);
    // The letter and the ellipsis both take three bytes, so any other remainder would mean a
    // character cut in two.
    EXPECT_EQ(strlen(out) % 3, 0u) << "cut at whole characters: " << out;
    EXPECT_STREQ(out + strlen(out) - 3, "\xE2\x80\xA6");
}

TEST_F(LobbyPieces, LatencyBadgesColourByQuality) {
    // The limits belong to the better side: 80 is still green and 150 still white. A negative
    // latency is unknown and shows a dash in warm white, although it is below 80.
    struct Case {
        int latency;
        const char* text;
        uint32_t colour;
    } cases[] = {{80, "80 ms", LOBBY_GREEN},
                 {81, "81 ms", LOBBY_WARM_WHITE},
                 {150, "150 ms", LOBBY_WARM_WHITE},
                 {151, "151 ms", LOBBY_ORANGE},
                 {-1, "\xE2\x80\x94", LOBBY_WARM_WHITE},
                 {0, "0 ms", LOBBY_GREEN}};
    for (const Case& c : cases) {
        char text[24];
        lobbypage_latency_text(c.latency, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(lobbypage_latency_colour(c.latency, 0, 0, 1), c.colour) << c.latency;
    }
    // The flags come before the latency: 20 ms would be green, but the second argument makes it
    // white, the third dims it, and a 0 in the fourth gives warm white.
    EXPECT_EQ(lobbypage_latency_colour(20, 1, 0, 1), (uint32_t)LOBBY_WHITE);
    EXPECT_EQ(lobbypage_latency_colour(20, 0, 1, 1), (uint32_t)LOBBY_DIM);
    EXPECT_EQ(lobbypage_latency_colour(20, 0, 0, 0), (uint32_t)LOBBY_WARM_WHITE);
    // The badge is laid out leftwards from x 1300: the text ends there at the latest, and the tag
    // goes further left.
    lobbypage_latency(1300, 400, 151, 1, 1, 0, 0, 1);
    ASSERT_TRUE(drawn("151 ms", LOBBY_ORANGE));
    EXPECT_EQ(count_kind(UI_SHAPE_RING), 4) << "three arcs and the dot of the Wi-Fi mark";
    ASSERT_TRUE(drawn("CGNAT", LOBBY_MUTED, 179)) << "the CGNAT tag";
    EXPECT_LT(find("CGNAT")->right, find("151 ms")->left) << "the tag before the badge";
    EXPECT_LE(find("151 ms")->right, 1300) << "the badge ends on its x";
}

TEST_F(LobbyPieces, LongPipRowsShowAWindowOf13AndTheCount) {
    // Also checks on every call that no pip is a diamond, so each count below covers both.
    auto discs = [&] {
        EXPECT_EQ(count_kind(UI_SHAPE_DIAMOND), 0) << "round pips";
        return count_kind(UI_SHAPE_DISC);
    };
    lobbypage_pips(&lobbypage_frame.canvas, 720, 400, 3, 5, 0, 0x4FA8FF);
    EXPECT_EQ(discs(), 5);
    EXPECT_EQ(quads_of(ui_rgba(0x4FA8FF, 255)), 3) << "3 filled";
    begin();
    lobbypage_pips(&lobbypage_frame.canvas, 720, 400, 19, 20, 0, 0x4FA8FF);
    EXPECT_EQ(discs(), 13);
    // Centred on 19 the window would begin at 13 and run past the end, so it is held back to 20 -
    // 13 + 1 = 8. In the middle it begins six before the filled count, 30 - 6 = 24, and never
    // below 1. A row of 15 is still shown whole and begins at 1.
    EXPECT_EQ(lobbypage_pips_first(19, 20), 8) << "pips 8 to 20";
    EXPECT_EQ(lobbypage_pips_first(2, 20), 1);
    EXPECT_EQ(lobbypage_pips_first(30, 50), 24);
    EXPECT_EQ(lobbypage_pips_first(3, 15), 1);
    const UiCanvas c = lobbypage_ascii_canvas(&lobbypage_frame.canvas, "19/20");
    EXPECT_GT(ui_text_width(&c, 17, UI_STYLE_ITALIC, "19/20", 0), 0);
}

} // namespace
