// Letterings drawn by GDI under the tests' own font files (DejaVu Sans for the menus, IPA
// Gothic for Japanese): the Japanese kind's fixed cells, the metrics against GDI's own
// measures, colour runs and straight alpha, the names' outline, and the cache.
#include "draw/tests/draw_fixture.h"
#include "base/run_words.h"
#include "textures/lang_lettering.h"
#include "ui/ui_fonts.h"
#include <windows.h>
#include <math.h>
#include <string>
#include <vector>

namespace {

const char* const MENU_FONT = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";
const char* const JAPANESE_FONT = "Z:\\usr\\share\\fonts\\opentype\\ipafont-gothic\\ipag.ttf";

class Letterings : public RendererTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_GT(AddFontResourceExA(MENU_FONT, FR_PRIVATE, nullptr), 0)
            << MENU_FONT << " (fonts-dejavu-core)";
        ASSERT_GT(AddFontResourceExA(JAPANESE_FONT, FR_PRIVATE, nullptr), 0)
            << JAPANESE_FONT << " (fonts-ipafont-gothic)";
        ui_fonts_place_faces(L"DejaVu Sans", L"", L"IPAGothic");
    }
    void SetUp() override {
        RendererTest::SetUp();
        lang_letterings_reset_for_tests();
        at_scale(480);
        app_counters.loop_frames = 1000;
    }
    void TearDown() override {
        lang_letterings_reset_for_tests();
        app_counters.loop_frames = 0;
        RendererTest::TearDown();
    }
    static void at_scale(int32_t picture_height) {
        paint_metrics.picture_height_setting = 0;
        paint_measure_client(picture_height * 4 / 3, picture_height);
    }
    // The last uploaded picture (the lettering just made).
    static const RecordedUpload& picture() { return recorder.uploads.back(); }
};

LangLetteringMetrics lettering(const char* text, int32_t kind, float size = 20.0f,
                               const LangColourRun* runs = nullptr, int32_t run_count = 0) {
    LangLetteringMetrics m = {};
    EXPECT_EQ(lang_draw_lettering(text, runs, run_count, size, kind, &m), 1) << text;
    return m;
}

// GDI's own measures of a face at a character height.
struct Face {
    TEXTMETRICW tm = {};
    double cap = 0; // the outline metrics' cap height, else 7/10 of the ascent (none under Wine for DejaVu)
    Face(const wchar_t* name, int m, DWORD charset = DEFAULT_CHARSET) {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CreateFontW(-m, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 ANTIALIASED_QUALITY, DEFAULT_PITCH, name);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetricsW(dc, &tm);
        OUTLINETEXTMETRICW otm[4] = {};
        otm[0].otmSize = sizeof otm;
        if (GetOutlineTextMetricsW(dc, sizeof otm, otm)) cap = otm[0].otmsCapEmHeight;
        if (cap <= 0) cap = 0.7 * tm.tmAscent;
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
};

std::string shift_jis(const wchar_t* text) {
    char bytes[64] = {};
    WideCharToMultiByte(932, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

TEST_F(Letterings, TheJapaneseKindGivesEveryByteHalfTheFontHeight) {
    // Size 20 at scale 1: m = 20, margin 20 / 8 + 2 = 4, cells of 10 pixels a byte.
    for (const char* text : {"iii", "WWW", "i W"}) {
        const LangLetteringMetrics m = lettering(text, LANG_LETTERING_JAPANESE);
        EXPECT_EQ(m.width, 30.0f + 8.0f) << text << ": whatever the glyphs' widths";
        EXPECT_EQ(m.margin, 4.0f);
        EXPECT_EQ(m.positions[3], 34.0f) << text;
        for (int k = 0; k < 3; ++k) {
            if (text[k] == ' ') continue;
            EXPECT_GE(m.positions[k], 4.0f + 10.0f * k) << text << " byte " << k;
            EXPECT_LT(m.positions[k], 4.0f + 10.0f * (k + 1)) << text << " byte " << k;
        }
        EXPECT_EQ(m.advance, 34.0f);
    }
    // Size 15: m = 15, each end at 15 x bytes x 0.5 + 0.5 without fraction: 8, 15, 23.
    const LangLetteringMetrics odd = lettering("AAA", LANG_LETTERING_JAPANESE, 15.0f);
    EXPECT_EQ(odd.margin, 3.0f);
    EXPECT_EQ(odd.width, 23.0f + 6.0f);
    EXPECT_GE(odd.positions[1], 3.0f + 8.0f);
    EXPECT_LT(odd.positions[1], 3.0f + 15.0f);
    EXPECT_GE(odd.positions[2], 3.0f + 15.0f);

    // A two-byte character takes two cells; both its bytes share its position.
    const std::string kanji_a = shift_jis(L"\u6F22A");
    ASSERT_EQ(kanji_a.size(), 3u);
    const LangLetteringMetrics mixed = lettering(kanji_a.c_str(), LANG_LETTERING_JAPANESE);
    EXPECT_EQ(mixed.width, 38.0f);
    EXPECT_EQ(mixed.positions[0], mixed.positions[1]);
    EXPECT_GE(mixed.positions[2], 24.0f);
    // The kanji's own measures give the middle line and the letter height.
    const Face ipa(L"IPAGothic", 20, SHIFTJIS_CHARSET);
    EXPECT_EQ(mixed.height, float(ipa.tm.tmAscent + ipa.tm.tmDescent + 8));
    EXPECT_GT(mixed.letter_height, 12.0f);
    EXPECT_LE(mixed.letter_height, 20.0f);
    EXPECT_GT(mixed.middle, 4.0f);
    EXPECT_LT(mixed.middle, mixed.height - 4.0f);
}

TEST_F(Letterings, MetricsFollowTheFacesMeasuresAndTheScale) {
    const Face dejavu(L"DejaVu Sans", 20);
    const LangLetteringMetrics m = lettering("Ab ", LANG_LETTERING_PLAIN);
    EXPECT_EQ(m.margin, 4.0f);
    EXPECT_EQ(m.height, float(dejavu.tm.tmAscent + dejavu.tm.tmDescent + 8));
    EXPECT_FLOAT_EQ(m.letter_height, float(dejavu.cap));
    EXPECT_GT(m.middle, 4.0f + dejavu.tm.tmAscent - float(dejavu.cap) / 2) << "x-height is below cap height";
    EXPECT_LT(m.middle, 4.0f + dejavu.tm.tmAscent);
    EXPECT_LT(m.advance, m.positions[3]) << "the advance leaves out the trailing space, the end keeps it";
    EXPECT_EQ(m.width, m.positions[3] + m.margin);
    EXPECT_GE(m.ink_left, m.margin);
    EXPECT_LE(m.ink_right, m.advance + 1.0f);
    EXPECT_EQ(m.positions[0], m.ink_left);
    EXPECT_GT(m.positions[1], m.positions[0]);
    EXPECT_EQ(m.positions[2], m.advance) << "a space with no ink after it: its start";
    EXPECT_EQ(picture().width, uint32_t(m.width));
    EXPECT_EQ(picture().height, uint32_t(m.height));
    EXPECT_EQ(picture().levels, 1u);

    // At twice the scale the font is twice as high, the lengths stay about the same.
    at_scale(960);
    const LangLetteringMetrics twice = lettering("Ab ", LANG_LETTERING_PLAIN);
    EXPECT_EQ(picture().height, uint32_t(2 * twice.height));
    EXPECT_EQ(twice.margin, 7.0f / 2) << "40 / 8 + 2 pixels";
    EXPECT_NEAR(twice.advance, m.advance, 1.5f);

    // Refused requests.
    LangLetteringMetrics none = {};
    const std::string long_text(160, 'a');
    const LangColourRun runs[5] = {};
    EXPECT_EQ(lang_draw_lettering(long_text.c_str(), nullptr, 0, 20.0f, 0, &none), 0);
    EXPECT_EQ(lang_draw_lettering("a", runs, 5, 20.0f, 0, &none), 0);
    EXPECT_EQ(lang_draw_lettering(long_text.substr(0, 159).c_str(), nullptr, 0, 20.0f, 0, &none), 1);
}

TEST_F(Letterings, RunsColourTheirCharactersWithStraightAlpha) {
    // "AA BB": run 0 red from byte 0, run 1 green from byte 3 (the Bs).
    const LangColourRun runs[2] = {{0, 0xFF0000}, {3, 0x00FF00}};
    const LangLetteringMetrics m = lettering("AA BB", LANG_LETTERING_PLAIN, 20.0f, runs, 2);
    const RecordedUpload& up = picture();
    const uint32_t split = uint32_t(m.positions[3]);
    int partial = 0, red = 0, green = 0;
    for (uint32_t y = 0; y < up.height; ++y)
        for (uint32_t x = 0; x < up.width; ++x) {
            const uint32_t p = up.pixels[y * up.width + x], a = p >> 24, rgb = p & 0xFFFFFF;
            if (!a) continue;
            if (a < 255) ++partial;
            if (x < split) {
                EXPECT_EQ(rgb, 0x0000FFu) << x << "," << y << ": bytes R, G, B, A, full colour at any alpha";
                ++red;
            } else if (x >= split + 1) {
                EXPECT_EQ(rgb, 0x00FF00u) << x << "," << y;
                ++green;
            }
        }
    EXPECT_GT(partial, 0) << "antialiased edges";
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);

    // Without runs: white.
    lettering("W", LANG_LETTERING_PLAIN);
    for (uint32_t p : picture().pixels)
        if (p >> 24) {
            ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
        }
}

TEST(LetteringOutline, AnInkedPixelGetsARingThatFadesWithDistance) {
    // One fully covered white pixel in the middle of 15 x 15, radius 2: the outline's alpha at
    // distance d is 255 x min(1, 2.5 - d), black.
    const int W = 15, H = 15, c = 7;
    std::vector<uint8_t> coverage(W * H, 0);
    std::vector<uint32_t> pixels(W * H, 0x00FFFFFF);
    coverage[c * W + c] = 255;
    pixels[c * W + c] = 0xFFFFFFFF;
    lang_outline(pixels.data(), coverage.data(), W, H, 2.0);
    struct Case {
        int dx, dy;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, 0, 0xFFFFFFFF},                                         // the ink itself
        {1, 0, 0xFF000000}, {1, 1, 0xFF000000}, {2, 0, 0x80000000}, // 0.5 x 255 + 0.5
        {2, 1, 0x43000000},                                         // (2.5 - sqrt 5) x 255 + 0.5 = 67
        {2, 2, 0},          {3, 0, 0},          {6, 6, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(pixels[(c + k.dy) * W + c + k.dx], k.pixel) << k.dx << "," << k.dy;

    // Radius 2 along a row: a half-covered pixel beside full ink lies over the outline (alpha
    // 255, its colour scaled by its own coverage); past it the nearer half-covered pixel
    // outweighs the farther full one.
    std::vector<uint8_t> edge = {255, 128, 0, 0};
    std::vector<uint32_t> edge_pixels = {0xFF2040FF, 0x802040FF, 0x002040FF, 0x002040FF};
    lang_outline(edge_pixels.data(), edge.data(), 4, 1, 2.0);
    EXPECT_EQ(edge_pixels[0], 0xFF2040FFu);
    EXPECT_EQ(edge_pixels[1], 0xFF102080u) << "255, 64 and 32 times 128/255";
    EXPECT_EQ(edge_pixels[2], 0x80000000u) << "128/255 x weight 1";
    EXPECT_EQ(edge_pixels[3], 0x40000000u) << "128/255 x weight 0.5; the full pixel is 3 away";
}

TEST_F(Letterings, ANameHasABlackOutlineAndAWiderMargin) {
    LogReader log;
    const LangLetteringMetrics m = lettering("AB", LANG_LETTERING_NAME);
    // m = 20, radius 1: 4 + 1 + 5 + 1.
    EXPECT_EQ(m.margin, 11.0f);
    EXPECT_EQ(log.count("lettering: a name's outline (" + std::to_string(int(m.width)) + " x " +
                        std::to_string(int(m.height)) + ") in "),
              1);
    const Face dejavu(L"DejaVu Sans", 20);
    EXPECT_FLOAT_EQ(m.letter_height, float(dejavu.cap));
    EXPECT_FLOAT_EQ(m.middle, float(11.0 + dejavu.tm.tmAscent - dejavu.cap / 2));
    int black = 0, white = 0;
    for (uint32_t p : picture().pixels) {
        if ((p >> 24) && (p & 0xFFFFFF) == 0) ++black;
        if ((p >> 24) == 255 && (p & 0xFFFFFF) == 0xFFFFFF) ++white;
    }
    EXPECT_GT(black, 20) << "the outline";
    EXPECT_GT(white, 20) << "the letters over it";
    // Stretched and spaced: wider than the upright plain lettering of the same text.
    const LangLetteringMetrics plain = lettering("AB", LANG_LETTERING_PLAIN);
    EXPECT_GT(m.advance - m.margin, plain.advance - plain.margin);
}

TEST_F(Letterings, TheCacheReusesALetteringUntilTheScaleChanges) {
    const LangLetteringMetrics first = lettering("Name", LANG_LETTERING_PLAIN);
    const size_t uploads = recorder.uploads.size();
    app_counters.loop_frames += 5;
    const LangLetteringMetrics again = lettering("Name", LANG_LETTERING_PLAIN);
    EXPECT_EQ(recorder.uploads.size(), uploads) << "made once";
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(again.positions, first.positions);

    // Each part of the request tells letterings apart.
    const LangColourRun red = {0, 0xFF0000};
    lettering("Name", LANG_LETTERING_SECOND);
    lettering("Name", LANG_LETTERING_PLAIN, 21.0f);
    lettering("Name", LANG_LETTERING_PLAIN, 20.0f, &red, 1);
    lettering("Name ", LANG_LETTERING_PLAIN);
    EXPECT_EQ(recorder.uploads.size(), uploads + 4);

    at_scale(720);
    const LangLetteringMetrics scaled = lettering("Name", LANG_LETTERING_PLAIN);
    EXPECT_EQ(recorder.uploads.size(), uploads + 5) << "a new scale makes it anew";
    EXPECT_NE(scaled.texture, first.texture);

    // A texture that cannot be made: 0, and nothing kept for the request.
    recorder.answers[SLOT_UPLOAD] = 0;
    LangLetteringMetrics failed = {};
    EXPECT_EQ(lang_draw_lettering("Fails", nullptr, 0, 20.0f, 0, &failed), 0);
    recorder.answers[SLOT_UPLOAD] = 1;
    const size_t before = recorder.uploads.size();
    EXPECT_NE(lettering("Fails", LANG_LETTERING_PLAIN).texture, 0u);
    EXPECT_EQ(recorder.uploads.size(), before + 1) << "made now";
}

TEST_F(Letterings, AFullCacheGivesUpAnIdleLetteringFirstElseTheLeastRecentlyUsed) {
    auto text = [](int i) { return "text " + std::to_string(i); };
    auto made = [&](int i) {
        const size_t before = recorder.uploads.size();
        lettering(text(i).c_str(), LANG_LETTERING_PLAIN);
        return recorder.uploads.size() > before;
    };
    // Letterings 0 to 23 made at frames 1000 to 1023; lettering 0 used again at 1050.
    for (int i = 0; i < 24; ++i) {
        app_counters.loop_frames = 1000 + uint64_t(i);
        ASSERT_TRUE(made(i));
    }
    app_counters.loop_frames = 1050;
    ASSERT_FALSE(made(0));

    // At 1100 all were used within 120 frames: the least recently used (1) goes.
    app_counters.loop_frames = 1100;
    ASSERT_TRUE(made(24));
    EXPECT_FALSE(made(0));
    EXPECT_FALSE(made(2));
    EXPECT_TRUE(made(1)) << "lettering 1 was given up; it takes 3's record, the least recently used";
    EXPECT_TRUE(made(3));
    EXPECT_EQ(recorder.destroyed.size(), 3u) << "each given-up lettering's texture freed";

    // At 1300 every lettering is idle: the first idle record goes, though it is not the least
    // recently used (lettering 0's record was used at 1100).
    app_counters.loop_frames = 1300;
    ASSERT_TRUE(made(25));
    EXPECT_TRUE(made(0)) << "lettering 0's record, the first, was given up";
}

} // namespace
