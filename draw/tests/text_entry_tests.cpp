// Text entries: the queue's bound and the 55-character cut, cells of the font sheet with their
// escapes and style colours, icons with their flips, Shift-JIS runs handed to the glyph drawer,
// style 0 through the 8 x 8 cell printer (plain and rotated), and the game's names as text.
#include "draw/tests/text_fixture.h"
#include <string>

namespace {

// Prepares both ways an entry can draw, the font sheet and the glyph cache, so a test only builds
// an entry, draws it and reads back the captured strips.
class Entries : public TextTest {
  protected:
    void SetUp() override {
        TextTest::SetUp();
        // The base set-up has to run first: it saves the file table that make_cache overwrites,
        // and TearDown restores it from that copy. The font is a bare 16-byte head with no glyphs,
        // which is enough here because the tests check where sprites land, not their pixels.
        make_cache(FontBuilder{});
        prepare_entries();
    }
    static TextEntry entry(int16_t x, int16_t y, int32_t style, const char* text) {
        TextEntry e = {x, y, style, {}};
        // strncpy adds no terminator when the text fills the limit; the zeroed last byte, left out
        // of the limit, ends the string.
        strncpy(e.text, text, sizeof e.text - 1);
        return e;
    }
};

TEST_F(Entries, TheQueueHolds128TextsOfAtMost55Characters) {
    DrawLayerQueue* queue = draw_layer_queue();
    const std::string sixty(60, 'x');
    text_queue(10, 20, 3, "%s", sixty.c_str());
    EXPECT_EQ(queue->scene_text_count, 1);
    EXPECT_EQ(queue->scene_texts[0].x, 10);
    EXPECT_EQ(queue->scene_texts[0].y, 20);
    EXPECT_EQ(queue->scene_texts[0].style, 3);
    EXPECT_EQ(std::string(queue->scene_texts[0].text), sixty.substr(0, 55));
    // Starts at 1 because the long text holds place 0, so number i lands in place i.
    for (int i = 1; i < 128; ++i)
        text_queue(i, 0, 1, "T%d", i);
    EXPECT_EQ(queue->scene_text_count, 128);
    const DrawLayerQueue before = *queue;
    text_queue(1, 2, 3, "late");
    EXPECT_EQ(memcmp(&before, queue, sizeof before), 0) << "the 129th text changes nothing";
    EXPECT_EQ(std::string(queue->scene_texts[127].text), "T127");
}

TEST_F(Entries, CellsTakeTheirSheetPlaceAndTheStylesColoursAfterEscapes) {
    const TextEntry e = entry(16, 32, 2, "A^Zb");
    EXPECT_EQ(text_draw_entry(&e, 0.9f), 0);
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 3u) << "A, a backslash and b";
    // A cell's place is its code less 32, sixteen to a row: A is 65 - 32 = 33, row 2, column 1;
    // the backslash is 92 - 32 = 60, row 3, column 12. V is measured from the other edge, hence 1
    // less the row's sixteenths. Sixteenths are exact in a float, so the comparisons can ask for
    // equality.
    const struct {
        float u, v;
    } cells[3] = {
        {1.0f / 16, 1.0f - 2.0f / 16}, {12.0f / 16, 1.0f - 3.0f / 16}, {2.0f / 16, 1.0f - 4.0f / 16}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(got[i].vertices.size(), 4u);
        const CaptureVertex& first = got[i].vertices[0];
        const CaptureVertex& last = got[i].vertices[3];
        EXPECT_EQ(first.x, 16.0f + 12.0f * float(i)) << "style 2 advances by 12";
        EXPECT_EQ(first.y, 32.0f);
        // The quad is 16 wide but the advance is 12, so neighbouring cells overlap by 4.
        EXPECT_EQ(last.x, first.x + 16.0f);
        EXPECT_EQ(last.y, 48.0f);
        EXPECT_EQ(first.u, cells[i].u);
        EXPECT_EQ(first.v, cells[i].v);
        EXPECT_EQ(last.u, cells[i].u + 1.0f / 16);
        EXPECT_EQ(last.v, cells[i].v - 1.0f / 16);
        for (const CaptureVertex& v : got[i].vertices)
            EXPECT_EQ(v.base_colour, 0xFFFF0000u) << "style 2: colour 1 in every corner";
    }
}

TEST_F(Entries, IconsAreDrawnLargerWithTheirFlipsAndColours) {
    // 150: cell 6 (column 0, row 1); 246 is the same cell flipped both ways; 153 takes the
    // colours four entries on.
    const TextEntry e = entry(0, 100, 2, "\x96\xF6\x99");
    text_draw_entry(&e, 0.9f);
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 3u);
    // An icon is 24 x 24 texels drawn at 32 x 32. Row 1 starts 232 texels down, and 232 + 24 = 256
    // brings v1 to 0, the sheet's edge.
    const float u0 = 0.0f, u1 = 24.0f / 256, v0 = 1.0f - 232.0f / 256, v1 = v0 - 24.0f / 256;
    EXPECT_EQ(got[0].vertices[0].x, 0.0f);
    EXPECT_EQ(got[0].vertices[0].y, 92.0f) << "from 8 above the line";
    EXPECT_EQ(got[0].vertices[3].x, 32.0f);
    EXPECT_EQ(got[0].vertices[3].y, 124.0f);
    EXPECT_EQ(got[0].vertices[0].u, u0);
    EXPECT_EQ(got[0].vertices[0].v, v0);
    EXPECT_EQ(got[0].vertices[3].u, u1);
    EXPECT_EQ(got[0].vertices[3].v, v1);
    EXPECT_EQ(got[1].vertices[0].x, 32.0f);
    // A flip swaps the texture corners and leaves the quad alone: the first vertex is still the
    // top left, but takes u1 and v1.
    EXPECT_EQ(got[1].vertices[0].u, u1);
    EXPECT_EQ(got[1].vertices[0].v, v1);
    EXPECT_EQ(got[1].vertices[0].base_colour, 0xFFFF0000u);
    EXPECT_EQ(got[2].vertices[0].base_colour, 0xFF0000FFu) << "colour 1 + 4";
}

TEST_F(Entries, ShiftJisRunsGoToTheGlyphDrawer) {
    const float shift[2] = {3.0f, 2.0f};
    memcpy(gmem_screen_shift(), shift, sizeof shift);
    // A cell, a 255 run of two full-width characters, a 254 run of two half-width ones: a run
    // lasts up to the next byte of 254 or more.
    const TextEntry e = entry(100, 50, 1,
                              "A\xFF\x82\x60\x82\x61\xFE"
                              "BC");
    text_draw_entry(&e, 0.9f);
    const GlyphCache* cache = text_glyph_cache();
    const std::vector<TextSprite> glyphs = text_sprites();
    // Characters the font lacks still get a sprite each, so the empty font yields all four.
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].x, 100.0f + 12.0f + 4.0f + 3.0f) << "255: offset (4, -3), the drawer adds the shift";
    EXPECT_EQ(glyphs[0].y, 50.0f - 3.0f + 2.0f);
    EXPECT_EQ(glyphs[0].inverse_depth, 1.0f / 0.9f);
    EXPECT_EQ(glyphs[0].height, 20.0f);
    // The 254 run has its own offset of (1, 1), which gives 100 + 12 + 44 + 1 + 3 = 160.
    EXPECT_EQ(glyphs[2].x, 100.0f + 12.0f + 44.0f + 1.0f + 3.0f) << "254 after 10 x 4 + 4";
    EXPECT_EQ(glyphs[2].y, 50.0f + 1.0f + 2.0f);
    EXPECT_EQ(glyphs[2].height, 16.0f) << "254 at 0.8 of the base size";
    EXPECT_EQ(cache->scale_x, 1.0f) << "and the size restored";
    EXPECT_EQ(cache->scale_y, 1.0f);
    const std::vector<CapturedStrip> got = text_cells();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vertices[0].x, 103.0f);
}

TEST_F(Entries, StyleZeroPrintsThroughTheCellPrinter) {
    text_print_init();
    const float depth = 0.25f;
    memcpy(gmem_cell_text_depth(), &depth, 4);
    // The place is rounded down to the 8 x 8 grid: 17 becomes 16 and 25 becomes 24.
    const TextEntry e = entry(17, 25, 0, "AB");
    text_print_context()->colour = 0x80402010u;
    EXPECT_EQ(text_draw_entry(&e, 0.9f), 2);
    EXPECT_EQ(text_print_context()->colour, 0xFFFFFFFFu) << "the print colour set to -1 first";
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 2u);
    // Keeps the upper 16 bits of a float. 65/128 and 66/128 fit in them, so both come through
    // unchanged; V is the character code over 128.
    auto upper = [](float f) {
        uint32_t b;
        memcpy(&b, &f, 4);
        b &= 0xFFFF0000u;
        memcpy(&f, &b, 4);
        return f;
    };
    const CaptureVertex expect[4] = {{16, 24, depth, 0, upper(65.0f / 128), 0xFFFFFFFF, 0},
                                     {24, 24, depth, 1, upper(65.0f / 128), 0xFFFFFFFF, 0},
                                     {16, 32, depth, 0, upper(66.0f / 128), 0xFFFFFFFF, 0},
                                     {24, 32, depth, 1, upper(66.0f / 128), 0xFFFFFFFF, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(same_vertex(got[0].vertices[i], expect[i])) << i;
    EXPECT_EQ(got[1].vertices[0].x, 24.0f);
    EXPECT_EQ(got[0].list, LIST_TRANSLUCENT);
}

TEST_F(Entries, TheCellPrinterWrapsToItsMarginAndTurnsInTheRotatedMode) {
    text_print_init();
    text_print_wrap_on();
    text_print_at_cell(2, 1);
    // The result counts the cells drawn: A, B and C, without the space or the new line.
    EXPECT_EQ(text_print("A B\nC"), 3);
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].vertices[0].x, 32.0f) << "the space advances a cell";
    EXPECT_EQ(got[2].vertices[0].x, 16.0f) << "a new line returns to the margin";
    EXPECT_EQ(got[2].vertices[0].y, 16.0f);

    fresh_capture();
    const int32_t rotated = 1;
    memcpy(gmem_print_mode(), &rotated, 4);
    const int16_t display_height = 240;
    memcpy(gmem_display_state() + 6, &display_height, 2);
    text_print_at_cell(1, 2); // x = 8 + top 0, y = 16 + 240 - 0 - 640
    EXPECT_EQ(text_print_context()->x, 8);
    EXPECT_EQ(text_print_context()->y, 16 + 240 - 640);
    // The call above left y at -384, so a place on the screen is set directly.
    text_print_context()->y = 40;
    text_print("A");
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    // The axes trade places: screen x is the display height less the cell's 8 less y, 240 - 8 - 40
    // = 192, and screen y is the printer's x.
    const float X = 240.0f - 8.0f - 40.0f;
    EXPECT_EQ(got[0].vertices[0].x, X);
    EXPECT_EQ(got[0].vertices[0].y, 8.0f);
    EXPECT_EQ(got[0].vertices[3].x, X + 8.0f);
    EXPECT_EQ(got[0].vertices[3].y, 16.0f);
    EXPECT_GT(got[0].vertices[0].v, got[0].vertices[1].v) << "the cell turned: bottom first";
    EXPECT_EQ(got[0].vertices[2].u, 1.0f);
}

TEST_F(Entries, NamesDecodeToTextAndLetters) {
    struct Case {
        uint8_t codes[8];
        const char* text;
        const char* plain;
        int32_t length;
    };
    // Codes are ASCII less 32, so 33 is A and 0 a blank. The length runs to the last code that is
    // not 0, counting blanks inside the name; the caret's two-character escape counts once.
    const Case cases[] = {
        {{33, 34, 0, 0, 0, 0, 0, 0}, "AB      ", "AB      ", 2},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "        ", "        ", 0},
        {{0x3E, 0, 17, 0, 0, 0, 0, 0}, "^Y 1     ", "^ 1     ", 3},
    };
    for (const Case& c : cases) {
        // Eight codes of up to two characters each, and the terminator, make 17.
        char out[17], plain[17];
        EXPECT_EQ(text_decode_name(c.codes, out), c.length);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(text_decode_name_plain(c.codes, plain), c.length);
        EXPECT_STREQ(plain, c.plain);
    }
    const uint8_t name[8] = {0x3E, 33, 0, 0, 0, 0, 0, 0}; // "^A"
    memcpy(gmem_name_table() + 8 * 5, name, 8);
    NameLetter letter = {5, -1, 0, 0};
    EXPECT_EQ(text_name_letter_uv(reinterpret_cast<uint8_t*>(&letter), 1), 1) << "A: column 1";
    // The field is 1 for a letter inside the name and 0 once the index reaches its length.
    EXPECT_EQ(letter.past_end, 1);
    EXPECT_EQ(letter.u, 1.0f / 16);
    EXPECT_EQ(letter.v, 2.0f / 16);
    // Code 62 is 3 x 16 + 14, so column 14 is returned and V is 3/16, here not subtracted from 1.
    EXPECT_EQ(text_name_letter_uv(reinterpret_cast<uint8_t*>(&letter), 0), 14)
        << "the escape counts as one: ^";
    EXPECT_EQ(letter.v, 3.0f / 16);
    EXPECT_EQ(text_name_letter_uv(reinterpret_cast<uint8_t*>(&letter), 2), 2) << "past the end: the length";
    EXPECT_EQ(letter.past_end, 0);
}

} // namespace
