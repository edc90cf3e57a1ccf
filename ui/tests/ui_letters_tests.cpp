// Letterings and the letters' sheet, on GDI alone and with DirectWrite: handles and sizes,
// letters' quads, outlines, advances and kerning, small katakana, spaces, the sheet's limit
// with and without deferral, the 2 ms budget on an injected clock, letterings drawn double,
// the full letterings' table, a sheet whose texture cannot be made, and the report line.
#include "ui/tests/ui_fixture.h"
#include <math.h>
#include <string>

namespace {

using UiLetters = UiLettersTest;

int size_bits(UiFont f) {
    return ((f >> 5) & 0x7FFF) - 0x4000;
}

int glyphs_with_code(uint16_t code) {
    int n = 0;
    for (const UiGlyph& g : ui_glyph_sheet.glyphs)
        n += g.state != UI_GLYPH_EMPTY && g.code == code;
    return n;
}

TEST_P(UiLetters, HandlesWithoutBit30AreTheDefaultLetteringAndSizesAreClamped) {
    for (UiFont bad : {0, -1, 0x12345, int32_t(0x80000000u)}) {
        const UiLettering* l = ui_lettering(bad);
        EXPECT_EQ(l->handle, UI_FONT_DEFAULT) << std::hex << bad;
        EXPECT_EQ(l->face, 0);
        EXPECT_EQ(l->size, -24);
        EXPECT_EQ(l->supersample, 0);
    }
    EXPECT_EQ(ui_lettering(0), ui_lettering(UI_FONT_DEFAULT)) << "one lettering";
    const UiFont big = ui_font(0, 20000, 0), small = ui_font(2, -20000, 1);
    EXPECT_EQ(size_bits(big), 16383);
    EXPECT_EQ(size_bits(small), -16383);
    EXPECT_EQ(small & 16, 16);
    EXPECT_EQ(ui_font_face(small), 2);
    EXPECT_EQ(ui_lettering(big)->size, 16383);
    EXPECT_EQ(ui_font(7, -30, 0) & 0x4000000F, 0x40000007);
}

TEST_P(UiLetters, TextsAreLetterQuadsFromTheSheetTheEffectFirst) {
    const UiFont font = ui_font(0, -20, 0);
    const UiLettering* l = ui_lettering(font);
    EXPECT_EQ(l->dwrite != nullptr, dwrite());
    ui_list_begin(&list, 200, 100);
    const double width = ui_draw_text_wide(&list, font, L"Hi", -1, 10.4, 20.6, 0xFFFFFFFF, 0, 0);
    EXPECT_DOUBLE_EQ(width, ui_text_advance(font, L"Hi", 2));
    ASSERT_EQ(list.vertex_count, 12);
    ASSERT_EQ(list.command_count, 1) << "one draw from the sheet";
    EXPECT_EQ(list.missing_letters, 0);
    // The pen: a whole pixel for GDI, a quarter pixel for DirectWrite at this size.
    const int phases = ui_lettering_phases(l);
    EXPECT_EQ(phases, dwrite() ? 4 : 1);
    const int phase = dwrite() ? 2 : 0; // 10.4 x 4 + 0.5 = 42.1: pixel 10, phase 2
    const UiGlyph* h = ui_glyph(font, 'H', 0, phase);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(glyphs_with_code('H'), 1) << "no other phase was made";
    const UiVertex& corner = list.vertices[0];
    EXPECT_EQ(corner.x, float(10 + h->x_offset));
    EXPECT_EQ(corner.y, float(21 + h->y_offset)) << "y at a whole pixel";
    EXPECT_FLOAT_EQ(corner.u, h->sheet_x / 4096.0f);
    EXPECT_FLOAT_EQ(list.vertices[2].v, (h->sheet_y + h->height) / 4096.0f);
    EXPECT_EQ(corner.flags, uint32_t(UI_SHAPE_LETTER));
    EXPECT_EQ(corner.colour1, 0xFFFFFFFFu);

    // An outline: its pass first (kind 3 in its colour), the letter over it; the sheet's
    // texels hold the letter in red and the outline in green.
    ui_recorder.calls.clear();
    ui_list_begin(&list, 200, 100);
    ui_draw_text_wide(&list, font, L"H", 1, 0, 0, 0xFFFFFFFF, 2.0, 0xFF000000);
    ASSERT_EQ(list.vertex_count, 12);
    EXPECT_EQ(list.vertices[0].flags, uint32_t(UI_SHAPE_LETTER_SHADOW));
    EXPECT_EQ(list.vertices[0].colour1, 0xFF000000u);
    EXPECT_EQ(list.vertices[6].flags, uint32_t(UI_SHAPE_LETTER));
    const std::vector<UiTextureCall> updates = calls_of('u');
    ASSERT_EQ(updates.size(), 1u);
    int outline_only = 0, letter = 0;
    for (uint32_t texel : updates[0].pixels) {
        letter += ((texel >> 16) & 0xFF) > 200;
        outline_only += ((texel >> 16) & 0xFF) == 0 && ((texel >> 8) & 0xFF) > 200;
    }
    EXPECT_GT(letter, 20);
    EXPECT_GT(outline_only, 20) << "the outline reaches past the letter";
    // An outline in a colour of alpha 0 is not drawn; the letter's colour 0 is not drawn.
    ui_list_begin(&list, 200, 100);
    ui_draw_text_wide(&list, font, L"H", 1, 0, 0, 0xFFFFFFFF, 2.0, 0x00FFFFFF);
    ui_draw_text_wide(&list, font, L"H", 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(list.vertex_count, 6);
}

TEST_P(UiLetters, CentredAndScaledTexts) {
    const UiFont font = ui_font(0, -24, 0);
    const double width = ui_text_advance(font, L"Wo", 2);
    const int line = ui_font_line_height(font);
    ui_list_begin(&list, 400, 200);
    ui_draw_text_centred_wide(&list, font, L"Wo", 2, 100, 50, 1.0, 0xFFFFFFFF, 0, 0);
    const UiGlyph* w = ui_glyph(font, 'W', 0, 0);
    ASSERT_NE(w, nullptr);
    const double left = dwrite() ? 100 - width / 2 : floor(100 - width / 2 + 0.5);
    EXPECT_NEAR(list.vertices[0].x, left + w->x_offset, 0.5);
    EXPECT_EQ(list.vertices[0].y, float(floor(50 - line / 2.0 + 0.5) + w->y_offset));
    // Scaled by 2: the letters' boxes twice as large, placed from the text's scaled start.
    ui_list_begin(&list, 400, 200);
    ui_draw_text_centred_wide(&list, font, L"Wo", 2, 100, 50, 2.0, 0xFFFFFFFF, 0, 0);
    ASSERT_EQ(list.vertex_count, 12);
    EXPECT_FLOAT_EQ(list.vertices[1].x - list.vertices[0].x, float(2 * w->width));
    EXPECT_FLOAT_EQ(list.vertices[0].x, float(w->x_offset * 2 + 100 - width));
    EXPECT_FLOAT_EQ(list.vertices[0].y, float(w->y_offset * 2 + 50 - line));
}

TEST_P(UiLetters, KerningOnlyBetweenDirectWriteLettersOfLatinFaces) {
    const UiFont latin = ui_font(0, -40, 0), japanese = ui_font(3, -40, 0);
    if (dwrite())
        EXPECT_LT(ui_kerning(latin, 'A', 'V'), 0);
    else
        EXPECT_EQ(ui_kerning(latin, 'A', 'V'), 0) << "GDI letterings";
    EXPECT_EQ(ui_kerning(japanese, 'A', 'V'), 0) << "face 3";
    EXPECT_EQ(ui_kerning(latin, 'A', ' '), 0);
    EXPECT_EQ(ui_kerning(latin, ' ', 'V'), 0);
    EXPECT_EQ(ui_kerning(latin, '\t', 'V'), 0);
    const double unit = ui_lettering(latin)->advance_unit;
    EXPECT_DOUBLE_EQ(ui_text_advance(latin, L"AV", 2),
                     (ui_advance(latin, 'A') + ui_advance(latin, 'V') + ui_kerning(latin, 'A', 'V')) / unit);
    EXPECT_DOUBLE_EQ(ui_text_kerning_px(latin, 'A', 'V'), ui_kerning(latin, 'A', 'V') / unit);
}

TEST_P(UiLetters, SmallKatakanaAreTheFullSizeFormsAdvanceAtSevenTenthsOnTheBaseline) {
    const UiFont font = ui_font(3, -80, 0);
    EXPECT_EQ(ui_advance(font, 0x31F0), ui_advance(font, 0x30AF));
    UiRect small, full;
    ui_text_ink_rect(font, L"\x31F0", 1, 0, &small);
    ui_text_ink_rect(font, L"\x30AF", 1, 0, &full);
    ASSERT_GT(full.bottom - full.top, 30);
    EXPECT_NEAR(double(small.bottom - small.top) / (full.bottom - full.top), 0.7, 0.08);
    EXPECT_NEAR(double(small.right - small.left) / (full.right - full.left), 0.7, 0.1);
    // Centred in the full form's advance, and ending on the line where the full form does
    // (both within about a pixel of the baseline's scaled place).
    const double advance = ui_advance(font, 0x30AF) / double(ui_lettering(font)->advance_unit);
    EXPECT_NEAR((small.left + small.right) / 2.0, advance / 2, 3.0);
    const double baseline = ui_font_ascent(font);
    EXPECT_NEAR(small.bottom - baseline, (full.bottom - baseline) * 0.7, 3.0);
}

TEST_P(UiLetters, ASpaceHasAnAdvanceAndTakesNoRoom) {
    const UiFont font = ui_font(0, -30, 0);
    ui_list_begin(&list, 100, 100);
    ui_draw_text_wide(&list, font, L"  ", -1, 5, 5, 0xFFFFFFFF, 1.5, 0xFF000000);
    EXPECT_EQ(list.vertex_count, 0);
    EXPECT_GT(ui_advance(font, ' '), 0);
    EXPECT_EQ(calls_of('u').size(), 0u) << "nothing written into the sheet";
    EXPECT_EQ(ui_glyph_sheet.shelf_count, 0);
    const UiGlyph* space = ui_glyph(font, ' ', 1.5, 0);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 0);
    UiRect ink;
    ui_text_ink_rect(font, L"  ", 2, 0, &ink);
    EXPECT_EQ(ink.left | ink.top | ink.right | ink.bottom, 0);
    EXPECT_EQ(list.missing_letters, 0);
}

TEST_P(UiLetters, AFullSheetStartsAgainAtOnceOrAtTheNextPassWithDeferral) {
    LogReader log;
    const UiFont font = ui_font(0, -20, 0);
    // With deferral: the lookup fails, the list misses the letter, the restart waits.
    ui_letters_frame_begin(1);
    ui_list_begin(&list, 50, 50);
    ui_glyph_sheet.glyph_count = UI_GLYPHS_MAX;
    EXPECT_EQ(ui_glyph(font, 'Q', 0, 0), nullptr);
    EXPECT_EQ(list.missing_letters, 1);
    EXPECT_EQ(ui_glyph_sheet.restart_requested, 1);
    EXPECT_EQ(ui_generation(), 0u);
    ui_letters_work();
    EXPECT_EQ(ui_generation(), 1u);
    EXPECT_EQ(ui_glyph_sheet.glyph_count, 0);
    EXPECT_EQ(ui_list_is_stale(&list), 1);
    EXPECT_NE(ui_glyph(font, 'Q', 0, 0), nullptr) << "in the new sheet";
    // Without deferral the sheet starts again at once and the letter is drawn.
    ui_letters_frame_begin(0);
    ui_glyph_sheet.glyph_count = UI_GLYPHS_MAX;
    EXPECT_NE(ui_glyph(font, 'R', 0, 0), nullptr);
    EXPECT_EQ(ui_generation(), 2u);
    EXPECT_EQ(ui_glyph_sheet.glyph_count, 1);
    EXPECT_EQ(log.count("overlays: the letters' sheet was full and is started again"), 2);
}

TEST_P(UiLetters, PastTheBudgetLettersWaitAndTheListShowsItsKeptCopyUntilTheyAreMade) {
    const UiFont font = ui_font(0, -20, 0);
    ui_letters_frame_begin(1);
    ui_list_begin(&list, 100, 50);
    ui_fill_rect(&list, 1, 1, 9, 9, 0xFFFF0000);
    // Every reading of the clock moves it 3 ms on: the first letter uses the pass's budget.
    UiTestClock::install(3.0);
    ui_letters_work();
    ui_list_begin(&list, 100, 50);
    ui_draw_text_wide(&list, font, L"Hk", 2, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.missing_letters, 1);
    EXPECT_EQ(ui_letters_waiting(), 1);
    EXPECT_EQ(list.vertex_count, 6) << "the letter drawn, the waiting one not";
    EXPECT_EQ(ui_list_to_draw(&list), list.kept);
    EXPECT_EQ(ui_list_to_draw(&list)->vertices[0].colour1, 0xFFFF0000u);
    // A letter was drawn since the list was begun: drawn again it may be whole. It is not yet,
    // and nothing was drawn since.
    EXPECT_EQ(ui_list_is_stale(&list), 1);
    ui_list_begin(&list, 100, 50);
    ui_draw_text_wide(&list, font, L"Hk", 2, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.missing_letters, 1);
    EXPECT_EQ(ui_list_to_draw(&list)->vertices[0].colour1, 0xFFFF0000u) << "still the kept copy";
    EXPECT_EQ(ui_list_is_stale(&list), 0);
    // A list with no kept copy shows nothing meanwhile.
    ui_list_begin(&other, 100, 50);
    ui_draw_text_wide(&other, font, L"Hk", 2, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(ui_list_to_draw(&other), nullptr);
    EXPECT_EQ(ui_letters_waiting(), 1) << "asked for once";
    // The next pass makes it; both lists go stale and are drawn whole.
    ui_letters_work();
    EXPECT_EQ(ui_letters_waiting(), 0);
    EXPECT_EQ(ui_list_is_stale(&list), 1);
    EXPECT_EQ(ui_list_is_stale(&other), 1);
    ui_list_begin(&list, 100, 50);
    ui_draw_text_wide(&list, font, L"Hk", 2, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.missing_letters, 0);
    EXPECT_EQ(list.vertex_count, 12);
    EXPECT_EQ(ui_list_to_draw(&list), &list);
    // After a restart two grace passes draw at once whatever the budget.
    ui_sheet_restart();
    ui_letters_work();
    ui_list_begin(&list, 100, 50);
    ui_draw_text_wide(&list, font, L"xyz", 3, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.missing_letters, 0);
    ui_letters_work();
    ui_letters_work();
    ui_draw_text_wide(&list, font, L"uv", 2, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.missing_letters, 1) << "the grace is over";
}

TEST_P(UiLetters, SupersampledGdiLetteringsAreDrawnDoubleWithHalvedMetrics) {
    const UiFont doubled = ui_font(0, -12, 1), plain = ui_font(0, -24, 0);
    const UiLettering* l = ui_lettering(doubled);
    if (dwrite()) {
        EXPECT_EQ(l->drawn_double, 0) << "DirectWrite draws small letters itself";
        EXPECT_EQ(l->advance_unit, 64);
        return;
    }
    EXPECT_EQ(l->drawn_double, 1);
    EXPECT_EQ(l->advance_unit, 2);
    EXPECT_EQ(ui_lettering_phases(l), 2);
    EXPECT_EQ(ui_font_line_height(doubled), ui_lettering(plain)->metrics.tmHeight / 2);
    EXPECT_EQ(ui_font_ascent(doubled), ui_lettering(plain)->metrics.tmAscent / 2);
    EXPECT_NEAR(ui_text_advance(doubled, L"Hamburg", -1), ui_text_advance(plain, L"Hamburg", -1) / 2, 1.0);
    // Half-pixel pens: x 3.5 draws phase 1.
    ui_list_begin(&list, 100, 50);
    ui_draw_text_scaled(&list, doubled, L"H", 1, 3.5, 0, 1, 0xFFFFFFFF, 0, 0);
    EXPECT_NE(ui_glyph(doubled, 'H', 0, 1), nullptr);
    UiRect ink, plain_ink;
    ui_text_ink_rect(doubled, L"H", 1, 0, &ink);
    ui_text_ink_rect(plain, L"H", 1, 0, &plain_ink);
    EXPECT_NEAR(ink.bottom - ink.top, (plain_ink.bottom - plain_ink.top) / 2.0, 1.5);
}

TEST_P(UiLetters, AFullTableOfLetteringsIsEmptiedWithTheOneLookedUpLast) {
    LogReader log;
    std::vector<UiFont> fonts;
    for (int i = 0; i < UI_LETTERINGS; ++i)
        fonts.push_back(ui_font(i % 2 ? 0 : 7, -8 - i, 0));
    EXPECT_EQ(log.count("letters: the letterings' table was full"), 0);
    const UiLettering* last = ui_lettering(fonts.back());
    ASSERT_EQ(last->handle, fonts.back());
    // The 257th empties the table; the lettering looked up last must not be handed out again.
    const UiFont one_more = ui_font(0, -300, 0);
    EXPECT_EQ(log.count("letters: the letterings' table was full (256): started again"), 1);
    for (UiFont f : {fonts.back(), one_more, fonts.front()}) {
        const UiLettering* l = ui_lettering(f);
        EXPECT_EQ(l->handle, f);
        EXPECT_EQ(GetObjectType(l->dc), DWORD(OBJ_MEMDC)) << "a live DC";
        EXPECT_EQ(GetCurrentObject(l->dc, OBJ_FONT), l->font);
        EXPECT_EQ(GetObjectType(l->font), DWORD(OBJ_FONT));
    }
    ui_list_begin(&list, 100, 50);
    ui_draw_text_wide(&list, fonts.back(), L"M", 1, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.vertex_count, 6);
}

TEST_P(UiLetters, WithoutTheSheetsTextureLettersAreDrawnWithoutPixels) {
    ui_recorder.create_fails = 1;
    const UiFont font = ui_font(0, -20, 0);
    ui_list_begin(&list, 100, 50);
    const double width = ui_draw_text_wide(&list, font, L"Ok", 2, 2, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(list.vertex_count, 0);
    EXPECT_EQ(list.missing_letters, 0);
    EXPECT_GT(width, 10.0) << "the advances stay right";
    EXPECT_EQ(ui_list_to_draw(&list), &list);
}

TEST_P(UiLetters, TheLettersMadeAreReportedOnce) {
    LogReader log;
    const UiFont font = ui_font(0, -20, 0);
    ui_list_begin(&list, 100, 50);
    ui_draw_text_wide(&list, font, L"abc", 3, 0, 0, 0xFFFFFFFF, 0, 0);
    ui_log_letters("the test's list");
    ui_log_letters("the test's list");
    EXPECT_EQ(log.count("letters: 3 made for the test's list in "), 1);
    EXPECT_EQ(log.count(" ms (0 waiting)"), 1);
    EXPECT_EQ(log.count("letters: "), dwrite() ? 3 : 2)
        << log.since(); // the face's line (and the parameters')
}

TEST(UiFolding, JapanesePunctuationAndFullWidthFormsBecomeHalfWidth) {
    wchar_t text[] = L"\x3001\x3002\x300C\x300D\x30FB\xFF01\xFF21\xFF5E\xFF5F\x3000\x3042";
    ui_fold_halfwidth(text, -1);
    EXPECT_EQ(std::wstring(text), std::wstring(L"\xFF64\xFF61\xFF62\xFF63\xFF65!A~\xFF5F\x3000\x3042"));
    wchar_t counted[] = L"\xFF21\xFF21";
    ui_fold_halfwidth(counted, 1);
    EXPECT_EQ(std::wstring(counted), std::wstring(L"A\xFF21"));
}

INSTANTIATE_TEST_SUITE_P(Ui, UiLetters, ::testing::Bool(), ui_drawn_by);

} // namespace
