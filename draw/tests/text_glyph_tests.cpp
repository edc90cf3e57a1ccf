// The glyph drawer over a small synthetic 2-bit font: the Shift-JIS codes, slots taken per bank
// and style, the refresh that renders pending glyphs into their pictures and flips the bank (a
// new glyph shows from the second frame after its first), blank glyphs for codes the font file
// does not hold, the sprite requests of full- and half-width characters, and the reset modes.
#include "draw/tests/text_fixture.h"

namespace {

constexpr int32_t INDEX_A = 784; // the JIS index of 0x8560, the code "A" is drawn with

// Row j of the test glyph: the four pixel values 0, 1, 2, 3 in its first byte, then bytes that
// differ by row and column.
uint8_t glyph_pattern(uint32_t j, uint32_t b) {
    return b == 0 ? 0x1B : uint8_t(j * 16 + b * 37);
}

// The 32 x 32 image a glyph of the test pattern renders to under a palette.
std::vector<uint8_t> rendered(const uint16_t palette[4]) {
    std::vector<uint16_t> image(GLYPH_SIDE * GLYPH_SIDE, palette[0]);
    for (uint32_t j = 0; j < GLYPH_FONT_ROWS; ++j)
        for (uint32_t b = 0; b < GLYPH_FONT_ROW_BYTES; ++b)
            for (uint32_t q = 0; q < 4; ++q)
                image[j * GLYPH_SIDE + b * 4 + q] = palette[(glyph_pattern(j, b) >> (6 - 2 * q)) & 3];
    std::vector<uint8_t> bytes(image.size() * 2);
    memcpy(bytes.data(), image.data(), bytes.size());
    return bytes;
}

class Glyphs : public TextTest {
  protected:
    GlyphCache* cache_with_a(int32_t mode = 0) {
        FontBuilder font;
        font.glyph(INDEX_A, glyph_pattern);
        return make_cache(font, mode);
    }
    // One pass as the main loop runs it: the refresh, then the drawing.
    void pass(const char* text, float x = 0.0f) {
        text_glyph_refresh();
        fresh_capture();
        text_draw_at(text, x, 0.0f, 5.0f);
    }
};

TEST_F(Glyphs, OneByteCharactersMapToFullWidthCodesAndCodesToJisIndexes) {
    const struct {
        uint8_t byte;
        uint16_t code;
    } bytes[] = {{'A', 0x8560},  {'0', 0x854F},  {0x60, 0x8580},
                 {0x7F, 0x859F}, {0xA5, 0x85A3}, {0xB1, 0x85AF}};
    for (const auto& c : bytes)
        EXPECT_EQ(text_half_width_code(c.byte), c.code) << int(c.byte);
    const struct {
        uint16_t code;
        int32_t index;
    } codes[] = {
        {0x8140, 0},      {0x8560, INDEX_A}, {0x889F, 15 * 94}, {0x9F9F, 61 * 94}, {0xE040, 62 * 94},
        {0x829F, 3 * 94}, {0xFF01, -1},      {0x0000, -1},      {0x8100, -1},      {0xFCFC, -1},
    };
    for (const auto& c : codes)
        EXPECT_EQ(text_jis_index(c.code), c.index) << std::hex << c.code;
}

TEST_F(Glyphs, ANewGlyphShowsFromTheSecondFrameAfterTheOneThatFirstAsksForIt) {
    GlyphCache* cache = cache_with_a();
    *gmem_glyphs_changed() = 1;
    const std::vector<uint8_t> expect = rendered(text_style_palette(0));
    struct Frame {
        int32_t picture; // the picture the frame draws
        int ready;       // whether that picture holds the glyph by then
    };
    const Frame frames[] = {
        {2672, 0}, // the first refresh flipped to bank 1: taken there, to be rendered
        {2352, 0}, // bank 1 rendered, then the bank flips: bank 0 takes a slot of its own
        {2672, 1}, // bank 0 rendered; bank 1 finds its slot ready
        {2352, 1},
    };
    for (size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE(f);
        pass("A");
        ASSERT_EQ(text_sprites().size(), 1u);
        EXPECT_EQ(text_sprites()[0].picture, frames[f].picture);
        EXPECT_EQ(picture_bytes(frames[f].picture) == expect, bool(frames[f].ready));
    }
    EXPECT_EQ(cache->codes[0][0], 0x8560);
    EXPECT_EQ(cache->codes[1][0], 0x8560);
    EXPECT_EQ(cache->flags[0][0], GLYPH_USED | GLYPH_READY);
}

TEST_F(Glyphs, TheRefreshWritesTheGlyphBytesInTheStylesColours) {
    GlyphCache* cache = cache_with_a();
    text_set_colour(1);
    text_draw_at("A", 0.0f, 0.0f, 5.0f);
    EXPECT_EQ(cache->flags[0][0], GLYPH_USED | GLYPH_PENDING);
    text_glyph_refresh();
    EXPECT_EQ(cache->flags[0][0], GLYPH_READY) << "rendered, and no longer used";
    EXPECT_EQ(cache->bank, 1);
    const std::vector<uint8_t> bytes = picture_bytes(2352);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes, rendered(text_style_palette(1)));
    // The first row's first byte 0x1B holds the values 0, 1, 2, 3: style 1's four colours.
    const uint16_t first[4] = {0x0000, 0xD294, 0xB18C, 0x9084};
    EXPECT_EQ(memcmp(bytes.data(), first, sizeof first), 0);
    uint16_t below;
    memcpy(&below, bytes.data() + 2 * GLYPH_SIDE * GLYPH_FONT_ROWS, 2);
    EXPECT_EQ(below, 0x0000) << "below the font's rows: colour 0";
}

TEST_F(Glyphs, AGlyphOutsideTheFontFileIsDrawnBlank) {
    GlyphCache* cache = cache_with_a();
    // A code inside JIS but past the font file's glyphs, and bytes that name no JIS position.
    const char* texts[] = {"\x88\x9F", "\xFF\x01", "\xFC\xFC"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        text_glyph_cache_reset(0);
        const std::vector<uint8_t> dirty(2048, 0xAB);
        memcpy(gmem_base() + 0x900000, dirty.data(), dirty.size());
        ASSERT_EQ(draw_texture_slot_fill(2352, gmem_base() + 0x900000), 1);
        ASSERT_EQ(picture_bytes(2352), dirty);
        text_draw_at(text, 0.0f, 0.0f, 5.0f);
        text_glyph_refresh();
        EXPECT_EQ(cache->flags[0][0], GLYPH_READY);
        EXPECT_EQ(picture_bytes(2352), std::vector<uint8_t>(2048, 0)) << "colour 0 only";
    }
    // A font record whose sizes were overwritten reads nothing outside its glyph either.
    text_glyph_cache_reset(0);
    cache->rows[1] = 1000;
    text_draw_at("A", 0.0f, 0.0f, 5.0f);
    text_glyph_refresh();
    EXPECT_EQ(picture_bytes(2352), std::vector<uint8_t>(2048, 0));
}

TEST_F(Glyphs, SlotsAreSharedByCodeAndStyleAndAFullBankStopsTheString) {
    GlyphCache* cache = cache_with_a(1); // 64 slots
    text_draw_at("AA", 0.0f, 0.0f, 5.0f);
    text_set_colour(2);
    text_draw_at("A", 0.0f, 0.0f, 5.0f);
    ASSERT_EQ(text_sprites().size(), 3u);
    EXPECT_EQ(text_sprites()[0].picture, 2352);
    EXPECT_EQ(text_sprites()[1].picture, 2352) << "the same character and style: the same slot";
    EXPECT_EQ(text_sprites()[2].picture, 2353) << "another style: a slot of its own";
    EXPECT_EQ(cache->styles[0][1], 2);

    // 62 slots are left: a string of 70 new characters stops at its 63rd.
    text_set_colour(3);
    std::string many;
    for (int c = 0; c < 70; ++c)
        many += char('0' + c);
    fresh_capture();
    text_draw_at(many.c_str(), 0.0f, 0.0f, 5.0f);
    EXPECT_EQ(text_sprites().size(), 62u);
    EXPECT_EQ(text_sprites().back().x, 61 * 10.0f) << "half-width characters advance by 10";

    // After the refreshes the used bits are gone and the ready slots may be taken again.
    text_glyph_refresh();
    text_glyph_refresh();
    fresh_capture();
    text_draw_at("xyz", 0.0f, 0.0f, 5.0f);
    EXPECT_EQ(text_sprites().size(), 3u);
}

TEST_F(Glyphs, FullAndHalfWidthCharactersAreDrawnAsSprites) {
    cache_with_a();
    const float shift[2] = {3.0f, -2.0f};
    memcpy(gmem_screen_shift(), shift, sizeof shift);
    text_set_alpha(0.5f);
    text_draw_at("A\x82\x60", 100.0f, 50.0f, 7.0f);
    std::vector<TextSprite> got = text_sprites();
    ASSERT_EQ(got.size(), 2u);
    const TextSprite& half = got[0];
    const TextSprite& full = got[1];
    // A glyph's picture is 32 x 32: a half-width glyph is drawn 10 x 20 from its 10 x 20 corner.
    EXPECT_EQ(half.picture, 2352);
    EXPECT_EQ(half.x, 103.0f);
    EXPECT_EQ(half.y, 48.0f);
    EXPECT_EQ(half.inverse_depth, 1.0f / 7.0f);
    EXPECT_EQ(half.width, 10.0f);
    EXPECT_EQ(half.height, 20.0f);
    EXPECT_EQ(half.u1, 10.0f / 32.0f);
    EXPECT_EQ(half.v1, 20.0f / 32.0f) << "V kept";
    EXPECT_EQ(half.colour, 0x7FFFFFFFu) << "white at the text's alpha";
    EXPECT_EQ(half.filter, 0) << "unscaled glyphs are not filtered";
    EXPECT_EQ(full.x, 113.0f) << "after the half-width advance of 10";
    EXPECT_EQ(full.width, 20.0f);
    EXPECT_EQ(full.u1, 20.0f / 32.0f);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_poly_header_mode()), int32_t(DRAW_BLEND_ORDINARY));

    fresh_capture();
    text_set_scale(1.5f);
    text_draw_at("A", 0.0f, 0.0f, 7.0f);
    got = text_sprites();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].filter, 1) << "scaled glyphs are filtered";
    EXPECT_EQ(got[0].width, 15.0f);
    EXPECT_EQ(got[0].height, 30.0f);
}

TEST_F(Glyphs, TheResetModesSetSlotsScalesAndPictures) {
    struct Case {
        int32_t mode;
        int32_t slots;
        float scale;
        uint8_t changed;
    };
    const Case cases[] = {{1, 64, 1.0f, 1}, {2, 320, 1.2f, 2}, {3, 320, 1.2f, 1}, {0, 320, 1.0f, 1}};
    GlyphCache* cache = cache_with_a(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        cache->codes[0][5] = 0x8560;
        cache->bank = 1;
        cache->alpha = 0.25f;
        text_glyph_cache_reset(c.mode);
        EXPECT_EQ(cache->slot_count, c.slots);
        EXPECT_EQ(cache->scale_x, c.scale);
        EXPECT_EQ(cache->scale_y, c.scale);
        EXPECT_EQ(*gmem_glyphs_changed(), c.changed);
        EXPECT_EQ(cache->codes[0][5], 0);
        EXPECT_EQ(cache->bank, 0);
        EXPECT_EQ(cache->alpha, 1.0f);
    }
    // Mode 1 made the pictures of 64 slots in each bank; mode 2 those of all 320.
    const SpritePictureTable* table = draw_picture_table();
    EXPECT_GE(table->index[2352 + 319], 0);
    EXPECT_GE(table->index[2672 + 319], 0);
    EXPECT_EQ(picture_bytes(2672 + 319).size(), 2048u);
}

TEST_F(Glyphs, AGlyphPictureIsFoundByItsTextureWord) {
    cache_with_a();
    text_draw_at("A", 0.0f, 0.0f, 5.0f);
    const SpritePictureTable* table = draw_picture_table();
    const uint32_t word = table->records[table->index[2352]].words[3];
    EXPECT_EQ(text_glyph_code_of_texture(word), 0x8560);
    EXPECT_EQ(text_glyph_code_of_texture(word | 0xFFE00000u), 0x8560) << "the low 21 bits decide";
    EXPECT_EQ(text_glyph_code_of_texture(table->records[table->index[2353]].words[3]), 0) << "an empty slot";
    EXPECT_EQ(text_glyph_code_of_texture(0x12345), 0);
}

TEST_F(Glyphs, ACacheReferenceLeadingOutOfGameMemoryIsNoCache) {
    // The cache's reference word travels with states: a record that would not lie wholly inside
    // the block is none, and the drawer and the refresh do nothing.
    const GameRef good = gmem_font_work_ref();
    cache_with_a();
    const GameRef bad[] = {
        GREF_BLOCK | (GMEM_COMMITTED - 16),                           // runs past the committed block
        GREF_BLOCK | 0x1F00000,                                       // in the reserved, uncommitted part
        GREF_CONST,                                                   // the constant image
        GREF_BLOCK | (GMEM_COMMITTED - uint32_t(sizeof(GlyphCache))), // the last place that fits
    };
    for (const GameRef ref : bad) {
        memcpy(gmem_text_font_place(), &ref, sizeof ref);
        const int fits = ref == bad[3];
        EXPECT_EQ(text_glyph_cache() != nullptr, fits) << std::hex << ref;
        if (fits) continue;
        fresh_capture();
        text_glyph_refresh();
        text_draw_at("A", 0.0f, 0.0f, 5.0f);
        text_set_alpha(0.5f);
        EXPECT_TRUE(text_sprites().empty());
        EXPECT_EQ(text_glyph_code_of_texture(0), 0);
    }
    memcpy(gmem_text_font_place(), &good, sizeof good);
    EXPECT_NE(text_glyph_cache(), nullptr);
}

TEST_F(Glyphs, TheStylesColourThreeAsRgb) {
    EXPECT_EQ(text_style_colour(0), 0xE6E6E6u); // 0xF39C: 28, 28, 28 of 31
    EXPECT_EQ(text_style_colour(2), 0xE60000u); // 0xF000
    EXPECT_EQ(text_style_colour(1), 0x202020u); // 0x9084: 4, 4, 4
    EXPECT_EQ(text_style_colour(36), text_style_colour(0));
    EXPECT_EQ(text_style_colour(-1), text_style_colour(0));
}

} // namespace
