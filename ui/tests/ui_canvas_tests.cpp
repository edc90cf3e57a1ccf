// The page kit: the canvas's scale, origin and shift, its letterings, texts (alignment,
// shadows, Japanese runs on one baseline, half-width folding, labels on their ink, the ink
// middle), the pages' shapes, the easing curves and the UTF-8 conversion.
#include "ui/tests/ui_fixture.h"
#include "ui/ui_canvas.h"
#include <functional>
#include <math.h>
#include <string>

namespace {

using UiCanvasKit = UiTest;
using UiCanvasTexts = UiLettersTest;

// A shape or letter is one quad of six vertices, and its kind is in the low 16 bits of the flags.
// Reading the first vertex of each quad gives the kinds in drawing order.
std::vector<uint32_t> kinds_of(const UiDrawList& list) {
    std::vector<uint32_t> out;
    for (int i = 0; i < list.vertex_count; i += 6)
        out.push_back(list.vertices[i].flags & 0xFFFF);
    return out;
}

// Searches the glyph sheet, not the draw list, so a letter drawn earlier in the same test is found
// as well. The low four bits of a glyph's font hold the face, and a face of -1 accepts whichever
// comes first. The pointer leads into the sheet itself.
const UiGlyph* drawn_glyph(uint16_t code, int face = -1) {
    for (const UiGlyph& g : ui_glyph_sheet.glyphs)
        if (g.state == UI_GLYPH_DRAWN && g.code == code && (face < 0 || (g.font & 15) == face)) return &g;
    return nullptr;
}

TEST_F(UiCanvasKit, TheDesignSpaceFitsTheTargetsHeightCentredAndShifted) {
    UiCanvas c;
    // The design space is 1440 x 1080 units and its scale comes from the height alone. At 1920 x
    // 1080 the scale is 1 and (1920 - 1440) / 2 = 240 pixels stay free on each side.
    ui_canvas_begin(&c, &list, 0, 0, 1920, 1080, 1, 0);
    EXPECT_DOUBLE_EQ(c.scale, 1.0);
    EXPECT_DOUBLE_EQ(c.origin_x, 240.0);
    EXPECT_DOUBLE_EQ(c.origin_y, 0.0);
    EXPECT_EQ(c.list, &list);
    // 1024 / 1080 is about 0.948, which makes the design space about 1365 pixels wide in a window
    // of 1280. The origin is then about -43, and both sides are cut equally.
    ui_canvas_begin(&c, &list, 0, 0, 1280, 1024, 1, 1);
    EXPECT_NEAR(c.scale, 0.948, 0.0005);
    EXPECT_LT(c.origin_x, 0.0) << "the design space is wider than the window";
    EXPECT_NEAR(c.origin_x + 1440 * c.scale, 1280 - c.origin_x, 1e-9) << "centred";
    EXPECT_EQ(c.japanese, 1);
    // The target's own corner and the extra factor both count: 540 / 1080 * 1.25 = 0.625, and the
    // middle at 100 + 400 = 500 less half the design width, 0.625 * 720 = 450, puts the origin at
    // 50.
    ui_canvas_begin(&c, &list, 100, 50, 800, 540, 1.25, 0);
    EXPECT_DOUBLE_EQ(c.scale, 0.625);
    EXPECT_DOUBLE_EQ(c.origin_x, 100 + 400 - 0.625 * 720);
    ui_canvas_begin(&c, &list, 0, 0, 960, 540, 1, 0);
    const double x0 = c.origin_x, y0 = c.origin_y;
    // The shift is kept outside the canvas and is taken in by ui_canvas_begin, so the canvas must
    // be begun again before the new shift shows.
    ui_set_canvas_shift(10, 0);
    ui_canvas_begin(&c, &list, 0, 0, 960, 540, 1, 0);
    EXPECT_DOUBLE_EQ(c.origin_x - x0, 5.0) << "10 units at scale 0.5";
    EXPECT_DOUBLE_EQ(c.origin_y, y0);
    // -3 units at scale 0.5 are -1.5 pixels, and the half goes upwards to -1, not to -2.
    ui_set_canvas_shift(0, -3);
    ui_canvas_begin(&c, &list, 0, 0, 960, 540, 1, 0);
    EXPECT_DOUBLE_EQ(c.origin_y - y0, -1.0) << "rounded to a whole pixel";
    // The shift outlasts the canvas and its list, so it is put back to 0 before other canvases are
    // begun.
    ui_set_canvas_shift(0, 0);
}

TEST_P(UiCanvasTexts, CanvasLetteringsByStyleAndLanguage) {
    UiCanvas latin, japanese;
    ui_canvas_begin(&latin, &list, 0, 0, 1440, 1080, 1, 0);
    ui_canvas_begin(&japanese, &list, 0, 0, 1440, 1080, 1, 1);
    struct Case {
        const UiCanvas* canvas;
        double size;
        int style;
        bool latin_font;
        UiFont want;
    };
    // Sizes are rounded to whole pixels: 24.6 gives 25 and 17.4 gives 17. The Japanese face is
    // taken at nine tenths of the size, so 30 becomes 27 and 19 becomes 17, and bold does not
    // change its face. An unknown style such as 9 falls back to the regular face. On a Japanese
    // canvas the Latin font keeps the full size and its bold face, but italic becomes regular. The
    // last value of the font is 1 for the small sizes here, up to 19, and 0 from 24 on.
    const Case cases[] = {
        {&latin, 24, UI_STYLE_REGULAR, false, ui_font(0, -24, 0)},
        {&latin, 24, UI_STYLE_BOLD, false, ui_font(7, -24, 0)},
        {&latin, 24.6, UI_STYLE_ITALIC, false, ui_font(1, -25, 0)},
        {&latin, 17.4, 9, false, ui_font(0, -17, 1)},
        {&japanese, 30, UI_STYLE_BOLD, false, ui_font(3, -27, 0)},
        {&japanese, 19, UI_STYLE_REGULAR, false, ui_font(3, -17, 1)},
        {&japanese, 30, UI_STYLE_BOLD, true, ui_font(7, -30, 0)},
        {&japanese, 30, UI_STYLE_ITALIC, true, ui_font(0, -30, 0)},
        {&japanese, 16, UI_STYLE_REGULAR, true, ui_font(0, -16, 1)},
    };
    for (const Case& c : cases) {
        const UiFont got = c.latin_font ? ui_canvas_latin_font(c.canvas, c.size, c.style)
                                        : ui_canvas_font(c.canvas, c.size, c.style);
        EXPECT_EQ(got, c.want) << c.size << " style " << c.style;
    }
}

TEST_P(UiCanvasTexts, AlignedTextsEndWhereTheyAreAligned) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1280, 720, 1, 0);
    // The last argument is the spacing between letters. It is passed alike to the measuring and to
    // the drawing, or the two widths could not agree.
    const double width = ui_text_width(&c, 30, 0, "Volume", 0.05);
    ASSERT_GT(width, 20.0);
    // Begins the list anew for each text, so the x positions returned belong to that text alone.
    // It also holds ui_text to returning the same width that ui_text_width measured, whatever the
    // alignment.
    auto drawn = [&](double x, int align) {
        ui_list_begin(&list, 1280, 720);
        EXPECT_DOUBLE_EQ(ui_text(&c, 30, 0, "Volume", x, 300, 0xFFFFFF, 255, align, UI_SHADOW_NONE, 0.05),
                         width);
        std::vector<float> xs;
        for (int i = 0; i < list.vertex_count; ++i)
            xs.push_back(list.vertices[i].x);
        return xs;
    };
    // The left-aligned text starts at 100 - width and is the pattern for the others: right-aligned
    // at 100 and centred at 100 - width / 2 must start at the same place, so the vertices have to
    // be equal exactly and not just nearly.
    const std::vector<float> left = drawn(100 - width, UI_ALIGN_LEFT);
    EXPECT_EQ(drawn(100, UI_ALIGN_RIGHT), left) << "right-aligned at 100 ends its text (and spacing) at 100";
    EXPECT_EQ(drawn(100 - width / 2, UI_ALIGN_CENTRE), left);
    ui_list_begin(&list, 1280, 720);
    // An empty text is answered with a width of 0 and adds no quad to the list.
    EXPECT_EQ(ui_text(&c, 30, 0, "", 100, 300, 0xFFFFFF, 255, 0, 0, 0), 0.0);
    EXPECT_EQ(list.vertex_count, 0);
}

TEST_P(UiCanvasTexts, ShadowsDrawTheirPassesInTheirColours) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1440, 1080, 1, 0);
    struct Case {
        int shadow;
        std::vector<uint32_t> colours; // of the quads of "H", in order
    };
    const uint32_t text = ui_rgba(0x123456, 200);
    // Shadow passes come before the letter because later quads cover earlier ones. One letter
    // makes one quad a pass, so the dark and warm shadows give 3 + 1 quads and the soft one 1 + 1.
    // An unknown shadow such as 7 draws the letter alone.
    const Case cases[] = {
        {UI_SHADOW_DARK, {ui_rgba(0, 60), ui_rgba(0, 110), ui_rgba(0, 32), text}},
        {UI_SHADOW_WARM, {ui_rgba(0x2D0C00, 64), ui_rgba(0x2D0C00, 120), ui_rgba(0x461200, 40), text}},
        {UI_SHADOW_SOFT, {ui_rgba(0, 110), text}},
        {UI_SHADOW_NONE, {text}},
        {7, {text}},
    };
    for (const Case& k : cases) {
        ui_list_begin(&list, 1440, 1080);
        ui_text(&c, 40, 0, "H", 100, 100, 0x123456, 200, 0, k.shadow, 0);
        std::vector<uint32_t> colours;
        for (int i = 0; i < list.vertex_count; i += 6)
            colours.push_back(list.vertices[i].colour1);
        EXPECT_EQ(colours, k.colours) << "shadow " << k.shadow;
    }
    // The soft shadow lies two units lower; the italic a little lower still.
    ui_list_begin(&list, 1440, 1080);
    ui_text(&c, 40, 0, "H", 100, 100, 0xFFFFFF, 255, 0, UI_SHADOW_SOFT, 0);
    // Vertex 0 belongs to the shadow's quad and vertex 6 to the letter's. Since y grows downwards,
    // the positive difference means the shadow is below, and at scale 1 two units are two pixels.
    EXPECT_FLOAT_EQ(list.vertices[0].y - list.vertices[6].y, 2.0f);
}

TEST_P(UiCanvasTexts, AJapaneseCanvasDrawsLatinAndJapaneseRunsOnOneBaseline) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1440, 1080, 1, 1);
    ui_list_begin(&list, 1440, 1080);
    // The bytes after ABC are the UTF-8 forms of U+8A2D and U+5B9A, so the text has a Latin run of
    // three letters and a Japanese run of two, five quads in all.
    ui_text(&c, 40, 0, "ABC\xE8\xA8\xAD\xE5\xAE\x9A", 100, 200, 0xFFFFFF, 255, 0, UI_SHADOW_NONE, 0);
    ASSERT_EQ(list.vertex_count, 5 * 6);
    const UiFont japanese = ui_canvas_font(&c, 40, 0), latin = ui_canvas_latin_font(&c, 40, 0);
    ASSERT_NE(japanese, latin);
    const UiGlyph* a = drawn_glyph('A', 0);
    const UiGlyph* kanji = drawn_glyph(0x8A2D, 3);
    ASSERT_NE(a, nullptr) << "A in the Latin face";
    ASSERT_NE(kanji, nullptr) << "the kanji in the Japanese face";
    EXPECT_EQ(drawn_glyph('A', 3), nullptr);
    // A quad's top less the glyph's y offset is the top of its line, and adding the font's ascent
    // gives the baseline. Vertex 18 begins the fourth quad (3 * 6), the first kanji. The two fonts
    // differ in size and ascent, so tops set equal would leave the baselines apart.
    const double a_baseline = list.vertices[0].y - a->y_offset + ui_font_ascent(latin);
    const double kanji_baseline = list.vertices[18].y - kanji->y_offset + ui_font_ascent(japanese);
    EXPECT_DOUBLE_EQ(a_baseline, kanji_baseline);
    // The text's width is its runs' widths.
    EXPECT_NEAR(ui_text_width(&c, 40, 0, "ABC\xE8\xA8\xAD\xE5\xAE\x9A", 0),
                ui_text_advance(latin, L"ABC", 3) + ui_text_advance(japanese, L"\x8A2D\x5B9A", 2), 1e-9);
}

TEST_P(UiCanvasTexts, JapaneseTextsAreFoldedToHalfWidthForms) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1440, 1080, 1, 1);
    ui_list_begin(&list, 1440, 1080);
    // The full stop U+3002 becomes U+FF61 and the wide letter U+FF21 becomes a plain A. The sheet
    // must hold the folded forms and not the wide ones, which shows that folding comes before
    // glyphs are asked for.
    ui_text(&c, 30, 0, "\xE3\x80\x82\xEF\xBC\xA1", 100, 100, 0xFFFFFF, 255, 0, UI_SHADOW_NONE,
            0); // U+3002 U+FF21
    EXPECT_NE(drawn_glyph(0xFF61), nullptr);
    EXPECT_NE(drawn_glyph('A'), nullptr);
    EXPECT_EQ(drawn_glyph(0x3002), nullptr);
    EXPECT_EQ(drawn_glyph(0xFF21), nullptr);
    // Measuring has to fold just as drawing does, or aligned texts would be misplaced. A length of
    // -1 measures up to the NUL. The expected text is split in two literals because the A after
    // \xA1 would otherwise be read as one more hex digit.
    EXPECT_NEAR(ui_text_width_wide(&c, 30, 0, L"\x3002\xFF21", -1),
                ui_text_width(&c, 30, 0,
                              "\xEF\xBD\xA1"
                              "A",
                              0),
                1e-9);
}

TEST_P(UiCanvasTexts, LabelsAreCentredOnTheirInkAndLatinInkMiddlesAreThoseOfH) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1440, 1080, 1, 0);
    ui_list_begin(&list, 1440, 1080);
    const UiFont font = ui_canvas_font(&c, 40, 0);
    const double advance = ui_label_centred(&c, 40, 0, "T", 300, 200, 0xFFFFFF, 255);
    EXPECT_DOUBLE_EQ(advance, ui_text_advance(font, L"T", 1));
    ASSERT_EQ(list.vertex_count, 6);
    const UiGlyph* t = drawn_glyph('T');
    ASSERT_NE(t, nullptr);
    // Takes the glyph's offsets off the quad's corner to get back to the pen and the top of the
    // line, from which the ink's edges are measured. The middle of the ink may miss the target by
    // half a pixel, because letters are placed on whole pixels.
    const double pen = list.vertices[0].x - t->x_offset, top = list.vertices[0].y - t->y_offset;
    EXPECT_NEAR(pen + (t->ink_left + t->ink_right) / 2.0, 300, 0.5);
    EXPECT_NEAR(top + (t->ink_top + t->ink_bottom) / 2.0, 200, 0.5);
    // Shifted right by 5 % of its ink width.
    ui_list_begin(&list, 1440, 1080);
    ui_label_centred_shifted(&c, 40, 0, "T", 300, 200, 0xFFFFFF, 255);
    // The pen of the first label is the zero point, so the difference is the shift alone. It may
    // be off by one pixel, as both labels are rounded to whole pixels.
    EXPECT_NEAR(list.vertices[0].x - t->x_offset - pen, 0.05 * (t->ink_right - t->ink_left), 1.0);

    // On a Latin canvas the middle is measured on H whatever the text is, so labels with and
    // without descenders such as "gy" stay on one line. Spaces have no ink of their own and use H
    // too, while an empty text gives the given y back unchanged.
    EXPECT_DOUBLE_EQ(ui_text_ink_middle(&c, 40, 0, "gy", 500), ui_text_ink_middle(&c, 40, 0, "H", 500));
    EXPECT_NE(ui_text_ink_middle(&c, 40, 0, "H", 500), 500.0) << "a letter's ink is not its line's middle";
    EXPECT_EQ(ui_text_ink_middle(&c, 40, 0, "", 500), 500.0);
    EXPECT_EQ(ui_text_ink_middle(&c, 40, 0, "  ", 500), ui_text_ink_middle(&c, 40, 0, "H", 500))
        << "Latin: measured on H";
}

TEST_P(UiCanvasTexts, TitlesRulesAndTheSwitchsLatinText) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1440, 1080, 1, 1);
    ui_list_begin(&list, 1440, 1080);
    // The rules beside the title need room. A width of 60 leaves none and only letters are drawn,
    // while 900 lets two rules follow the letters as the last two quads.
    ui_page_title(&c, 100, 50, 60, "SETTINGS", 1);
    for (uint32_t kind : kinds_of(list))
        EXPECT_EQ(kind, uint32_t(UI_SHAPE_LETTER)) << "too narrow: the title alone";
    ui_list_begin(&list, 1440, 1080);
    ui_page_title(&c, 100, 50, 900, "SETTINGS", 1);
    std::vector<uint32_t> kinds = kinds_of(list);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], uint32_t(UI_SHAPE_ROUNDED_BOX));
    EXPECT_EQ(kinds.back(), uint32_t(UI_SHAPE_ROUNDED_BOX));
    // The last twelve vertices are the two rules, left one first. The left rule's first colour and
    // the right rule's second colour are 0, fully transparent, so each fades towards its outer
    // end.
    EXPECT_EQ(list.vertices[list.vertex_count - 12].colour1, 0u)
        << "the left rule fades in from its outer end";
    EXPECT_EQ(list.vertices[list.vertex_count - 6].colour2, 0u);

    // On a Japanese page the switch still reads ON and OFF in the Latin bold face.
    ui_list_begin(&list, 1440, 1080);
    ui_switch(&c, 200, 300, 1);
    ui_switch(&c, 300, 300, 0);
    EXPECT_NE(drawn_glyph('N', 7), nullptr);
    EXPECT_NE(drawn_glyph('F', 7), nullptr);
    EXPECT_EQ(drawn_glyph('O', 3), nullptr);
    kinds = kinds_of(list);
    // The first switch is the one turned on. Its quads are the filled box, the outline and then
    // its letters, so vertex 12 starts the O of ON.
    EXPECT_EQ(std::vector<uint32_t>(kinds.begin(), kinds.begin() + 2),
              (std::vector<uint32_t>{UI_SHAPE_ROUNDED_BOX, UI_SHAPE_ROUNDED_OUTLINE}));
    EXPECT_EQ(list.vertices[0].colour1, ui_rgba(0xC9780E, 255));
    EXPECT_EQ(list.vertices[12].colour1, ui_rgba(0xFFFFFF, 255)) << "ON in white";
}

TEST_F(UiCanvasKit, ThePagesShapes) {
    UiCanvas c;
    ui_canvas_begin(&c, &list, 0, 0, 1440, 1080, 1, 0);
    using K = std::vector<uint32_t>;
    const uint32_t BOX = UI_SHAPE_ROUNDED_BOX, OUTLINE = UI_SHAPE_ROUNDED_OUTLINE,
                   OUTER = UI_SHAPE_OUTER_GLOW, INNER = UI_SHAPE_INNER_GLOW,
                   RADIAL = UI_SHAPE_RADIAL_GRADIENT, LINE = UI_SHAPE_LINE, RECT = UI_SHAPE_RECTANGLE;
    struct Case {
        const char* what;
        std::function<void()> draw;
        K kinds;
    };
    // The kinds stand in drawing order, which is also what covers what. The shine adds a second
    // radial gradient only while it is under way: at 0 and at 1 the button has the same five
    // quads, at 0.5 it has six.
    const Case cases[] = {
        {"panel", [&] { ui_panel(&c, 100, 100, 400, 300, 0); }, {BOX, OUTLINE, BOX, BOX, BOX}},
        {"row", [&] { ui_row_box(&c, 100, 100, 400, 40, 0); }, {BOX, OUTLINE}},
        {"selected row",
         [&] { ui_row_box(&c, 100, 100, 400, 40, 1); },
         {OUTER, BOX, RADIAL, BOX, RECT, OUTLINE}},
        {"button", [&] { ui_button_box(&c, 100, 100, 200, 50, 0); }, {OUTER, BOX, RADIAL, INNER, OUTLINE}},
        {"button, shine done",
         [&] { ui_button_box(&c, 100, 100, 200, 50, 1); },
         {OUTER, BOX, RADIAL, INNER, OUTLINE}},
        {"button, shining",
         [&] { ui_button_box(&c, 100, 100, 200, 50, 0.5); },
         {OUTER, BOX, RADIAL, RADIAL, INNER, OUTLINE}},
        {"separator", [&] { ui_separator(&c, 100, 500, 300); }, {RECT}},
        {"chevron", [&] { ui_chevron(&c, 100, 100, 18, 2, 0, 0xFFFFFF, 255); }, {LINE, LINE}},
        {"gem",
         [&] { ui_gem(&c, 100, 100, 20); },
         {OUTER, UI_SHAPE_DIAMOND_GRADIENT, UI_SHAPE_DIAMOND_GRADIENT, UI_SHAPE_DIAMOND_GRADIENT}},
        {"dot", [&] { ui_glow_dot(&c, 100, 100, 200); }, {RADIAL, BOX}},
        {"star", [&] { ui_star(&c, 100, 100, 40, 1); }, {UI_SHAPE_STAR}},
        {"padlock", [&] { ui_lock_icon(&c, 100, 100, 32, 0xFFFFFF); }, {OUTLINE, LINE, LINE, UI_SHAPE_RING}},
    };
    for (const Case& k : cases) {
        ui_list_begin(&list, 1440, 1080);
        k.draw();
        EXPECT_EQ(kinds_of(list), k.kinds) << k.what;
        // Clip and transform are states of the list, and a shape that left one on would cut or
        // turn whatever is drawn next. The panel's accent and the gem use them, so they have to
        // switch them off again.
        EXPECT_EQ(list.clip_on, 0) << k.what << " leaves no clip";
        EXPECT_EQ(list.transform_on, 0u) << k.what << " leaves no transform";
    }
    // The panel's accent: its three pieces clipped to the bar along the top, the gold end
    // at the left.
    ui_list_begin(&list, 1440, 1080);
    ui_panel(&c, 100, 100, 400, 300, 1);
    EXPECT_EQ(list.vertices[0].colour1, ui_rgba(0x221809, 250));
    EXPECT_EQ(list.vertices[6].colour1, ui_rgba(UI_ORANGE_GOLD, 87));
    // The accent follows the panel's box and outline, so its pieces begin at vertex 12 and are six
    // vertices apart. Vertex 0 of a piece is its top left corner and vertex 2 its bottom right.
    for (int piece = 0; piece < 3; ++piece) {
        const UiVertex* v = list.vertices + 12 + 6 * piece;
        EXPECT_EQ(v[0].y, 100.0f) << "clipped to the panel's top";
        EXPECT_EQ(v[2].y, 102.0f) << "two units tall";
    }
    EXPECT_EQ(list.vertices[12].x, 100.0f);
    // The first piece ends at 38 % of the panel's width, rounded to a whole pixel: 100 + 400 *
    // 0.38 = 252.
    EXPECT_EQ(list.vertices[12 + 2].x, float(floor(100 + 400 * 0.38 + 0.5)));
    EXPECT_EQ(list.vertices[12].colour1, ui_rgba(UI_GOLD, 255));
    // Stars: filled with a dark outline, or hollow.
    ui_list_begin(&list, 1440, 1080);
    ui_star(&c, 100, 100, 100, 1);
    ui_star(&c, 100, 100, 100, 0);
    EXPECT_EQ(list.vertices[0].colour1, ui_rgba(UI_GOLD, 255));
    // At scale 1 a star of size 100 carries 6 in this parameter. The hollow star, whose quad
    // starts at vertex 6, has a fill colour of 0 and shows through its outline alone.
    EXPECT_FLOAT_EQ(list.vertices[0].p[2], 6.0f);
    EXPECT_EQ(list.vertices[6].colour1, 0u);
    EXPECT_EQ(list.vertices[6].colour2, ui_rgba(UI_ORANGE_GOLD, 140));
    // The gem's glow is turned by 45 degrees about its centre.
    ui_list_begin(&list, 1440, 1080);
    ui_gem(&c, 100, 100, 20);
    EXPECT_NEAR(list.vertices[0].x, 100.0f, 1e-3) << "the glow square's corner turned onto the axis";
}

TEST(UiEasing, CurvesThroughTheirEnds) {
    // A reference: the parameter found by plain bisection.
    auto reference = [](double x1, double y1, double x2, double y2, double t) {
        double lo = 0, hi = 1;
        for (int i = 0; i < 200; ++i) {
            const double s = (lo + hi) / 2, r = 1 - s;
            const double x = 3 * r * r * s * x1 + 3 * r * s * s * x2 + s * s * s;
            (x < t ? lo : hi) = s;
        }
        const double s = (lo + hi) / 2, r = 1 - s;
        return 3 * r * r * s * y1 + 3 * r * s * s * y2 + s * s * s;
    };
    for (double t : {0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99}) {
        EXPECT_NEAR(ui_ease_cubic_bezier(0.25, 0.1, 0.25, 1.0, t), reference(0.25, 0.1, 0.25, 1.0, t), 1e-6)
            << t;
        EXPECT_NEAR(ui_ease_cubic_bezier(0.9, 0.0, 0.1, 1.0, t), reference(0.9, 0.0, 0.1, 1.0, t), 1e-6) << t;
        EXPECT_NEAR(ui_ease_out(t), reference(0.2, 0.8, 0.2, 1.0, t), 1e-6) << t;
        // Control points at one and two thirds of the diagonal make both x and y equal to s, so
        // the curve must return t itself. This checks the solver without the reference.
        EXPECT_NEAR(ui_ease_cubic_bezier(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, t), t, 1e-9)
            << "a straight line";
    }
    // Times at or beyond the ends give exactly 0 or 1, compared without tolerance, so an animation
    // asked for too early or too late rests at its end value.
    for (double t : {-1.0, 0.0}) {
        EXPECT_EQ(ui_ease_out(t), 0.0);
        EXPECT_EQ(ui_ease_cubic_bezier(0.2, 0.8, 0.2, 1, t), 0.0);
    }
    for (double t : {1.0, 3.0}) {
        EXPECT_EQ(ui_ease_out(t), 1.0);
        EXPECT_EQ(ui_ease_cubic_bezier(0.2, 0.8, 0.2, 1, t), 1.0);
    }
    EXPECT_EQ(ui_lerp(2, 10, 0.25), 4.0);
}

TEST(UiText, Utf8BecomesUtf16CutAtItsLimit) {
    wchar_t out[8];
    // The e-acute and the kanji take one unit each, but the four-byte character U+1F600 takes a
    // surrogate pair: 1 + 1 + 1 + 2 = 5. The limit of 7 leaves the array's eighth place for the
    // NUL.
    EXPECT_EQ(ui_utf8_to_wide("a\xC3\xA9\xE8\xA8\xAD\xF0\x9F\x98\x80", out, 7), 5);
    EXPECT_EQ(std::wstring(out), std::wstring(L"a\x00E9\x8A2D\xD83D\xDE00"));
    // Three replacements are expected: for FF, which never occurs in UTF-8, for C3 without its
    // second byte, and one for the whole of ED A0 80, an encoded surrogate. The c after the broken
    // C3 must survive, since it was not part of that character.
    EXPECT_EQ(ui_utf8_to_wide("\xFF"
                              "b\xC3"
                              "c\xED\xA0\x80",
                              out, 7),
              5)
        << "invalid bytes and encoded surrogates";
    EXPECT_EQ(std::wstring(out), std::wstring(L"\xFFFD"
                                              L"b\xFFFD"
                                              L"c\xFFFD"));
    // The limit counts units without the NUL, which is written after them: the array still holds
    // longer text from before, yet reads as "abc".
    EXPECT_EQ(ui_utf8_to_wide("abcdef", out, 3), 3);
    EXPECT_EQ(std::wstring(out), L"abc");
    // The pair would need places 3 and 4, so with a limit of 3 it is left out whole and one place
    // stays unused.
    EXPECT_EQ(ui_utf8_to_wide("ab\xF0\x9F\x98\x80", out, 3), 2) << "a pair is not cut in two";
    EXPECT_EQ(ui_utf8_to_wide(nullptr, out, 3), 0);
}

// Runs each UiCanvasTexts test twice, with the parameter false and true, and ui_drawn_by names the
// runs. The UiCanvasKit tests have no parameter and run once.
INSTANTIATE_TEST_SUITE_P(Ui, UiCanvasTexts, ::testing::Bool(), ui_drawn_by);

} // namespace
