#pragma once
// The text tests' common ground: GameMemory cleared with the texture slot manager and the sprite
// picture table laid out, the glyph pictures' descriptor, a small synthetic 2-bit font served as
// file 4, the glyph cache made, the 640 x 480 viewport; the sprites the drawers made read back
// from the capture.
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/tests/mesh_fixture.h"
#include "draw/text.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmem_places.h"
#include <vector>

// A sprite as draw_sprite captured it. The glyph drawer and the letterings anchor their sprites
// at the top-left corner with V kept, and the tests' viewport is the 640 x 480 screen, so the
// quad's first corner is the request's place and its size the picture's scaled.
struct TextSprite {
    int32_t picture;       // the first picture whose record holds the drawn texture; -1 none
    uint32_t texture_word; // the texture as drawn
    float x, y;            // the top-left corner
    float width, height;
    float inverse_depth;
    float u1, v1; // the bottom-right texture corner
    uint32_t colour;
    uint8_t filter;
};

// The picture whose record's texture control word is word; -1 when none.
inline int32_t text_picture_of_texture(uint32_t word) {
    const SpritePictureTable* table = draw_picture_table();
    for (int32_t n = 0; n < table->picture_count; ++n) {
        const int32_t r = table->index[n];
        if (r >= 0 && r < table->record_count && table->records[r].words[3] == word) return n;
    }
    return -1;
}

// The sprites captured since the last fresh_capture, in the order they were drawn (within
// each list).
inline std::vector<TextSprite> text_sprites(void) {
    std::vector<TextSprite> out;
    for (const CapturedStrip& s : captured()) {
        if (!s.sprite_quad || s.vertices.size() != 4) continue;
        const CaptureVertex& first = s.vertices[0]; // corner 0
        const CaptureVertex& last = s.vertices[3];  // corner 2, the opposite one
        out.push_back({text_picture_of_texture(s.state.texture_word), s.state.texture_word, first.x, first.y,
                       last.x - first.x, last.y - first.y, first.inverse_depth, last.u, last.v,
                       first.base_colour, s.state.filter});
    }
    return out;
}

// The strips captured that are not sprites (the font sheet's cells, the cell printer's).
inline std::vector<CapturedStrip> text_cells(void) {
    std::vector<CapturedStrip> out;
    for (const CapturedStrip& s : captured())
        if (!s.sprite_quad) out.push_back(s);
    return out;
}

// A 2-bit font: a 16-byte head, then glyphs of 116 bytes (20 rows of 5 bytes) in JIS order.
struct FontBuilder {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(GLYPH_FONT_HEAD, 0);
    // Glyph index gets row j byte b = pattern(j, b); the file grows to hold it.
    template <typename Pattern> void glyph(int32_t index, Pattern pattern) {
        const size_t end = GLYPH_FONT_HEAD + size_t(index + 1) * GLYPH_FONT_GLYPH_BYTES;
        if (bytes.size() < end) bytes.resize(end, 0);
        uint8_t* g = bytes.data() + GLYPH_FONT_HEAD + size_t(index) * GLYPH_FONT_GLYPH_BYTES;
        for (uint32_t j = 0; j < GLYPH_FONT_ROWS; ++j)
            for (uint32_t b = 0; b < GLYPH_FONT_ROW_BYTES; ++b)
                g[j * GLYPH_FONT_ROW_BYTES + b] = pattern(j, b);
    }
};

inline std::vector<uint8_t>& text_font_file(void) {
    static std::vector<uint8_t> file;
    return file;
}

class TextTest : public GameMemoryTest {
  protected:
    void SetUp() override {
        GameMemoryTest::SetUp();
        arm_strips(&slot);
        keep(game_table_file_table(), GAME_FILE_TABLE_ROWS * GAME_FILE_TABLE_ROW_SIZE);
        keep(game_table_glyph_texture_info(), sizeof(TextureDescriptor));
        keep(game_table_texture_sides(), 32);
        keep(game_table_plain_texture_making(), 16);
        const uint8_t plain[16] = {8, 0, 8, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        fill(game_table_plain_texture_making(), plain, sizeof plain);
        const float sides[8] = {8, 16, 32, 64, 128, 256, 512, 1024};
        fill(game_table_texture_sides(), sides, sizeof sides);
        const TextureDescriptor glyph = {32, 32, 0x0900, 0, 0}; // 32 x 32 ARGB1555, row by row
        fill(game_table_glyph_texture_info(), &glyph, sizeof glyph);
        draw_make_plain_texture();
        ASSERT_EQ(draw_texture_init(gmem_texture_surfaces_area(), 700, 4096), 1);
        ASSERT_EQ(draw_picture_init(gmem_texture_set_area(), 700, 4096), 1);
        const float viewport[4] = {640, 480, 0, 0}; // width, height, left, top: the whole screen
        memcpy(gmem_viewport_rect(), viewport, sizeof viewport);
        fresh_capture();
    }
    void TearDown() override {
        game_set_file_loader_hook(nullptr);
        for (auto& [table, bytes] : kept)
            game_data_test_fill_table(table, bytes.data(), bytes.size());
        GameMemoryTest::TearDown();
    }
    // Serves the font as file 4 and makes the glyph cache with it, then resets it in a mode.
    GlyphCache* make_cache(const FontBuilder& font, int32_t mode = 0) {
        text_font_file() = font.bytes;
        std::vector<uint8_t> table(game_table_file_table(),
                                   game_table_file_table() + GAME_FILE_TABLE_ROWS * GAME_FILE_TABLE_ROW_SIZE);
        const uint32_t size = uint32_t(font.bytes.size());
        memcpy(table.data() + uint32_t(GLYPH_FONT_FILE) * uint32_t(GAME_FILE_TABLE_ROW_SIZE), &size, 4);
        fill(game_table_file_table(), table.data(), table.size());
        game_set_file_loader_hook([](int file, uint8_t* place) {
            if (file == int(GLYPH_FONT_FILE)) memcpy(place, text_font_file().data(), text_font_file().size());
        });
        text_glyph_cache_init();
        text_glyph_cache_reset(mode);
        return text_glyph_cache();
    }
    // What text entries draw with: the font sheet's style slot 5 (translucent, packed colours,
    // textured) on a small texture in slot 0, blend mode 4/5.
    void prepare_entries(void) {
        DrawStyleSlot* slot5 = reinterpret_cast<DrawStyleSlot*>(gmem_sprite_slot(5));
        *slot5 = DrawStyleSlot{2, 0, 2, 1, 0};
        memset(gmem_base() + 0x900000, 0x11, 128);
        TextureDescriptor* d = reinterpret_cast<TextureDescriptor*>(gmem_base() + 0x8F0000);
        *d = TextureDescriptor{8, 8, 0x0001, gmem_ref_of_plain(gmem_base() + 0x900000), 0};
        ASSERT_EQ(draw_texture_slot_use(0, d), 0);
        draw_set_blend_mode(4, 5);
    }
    // The bytes of a sprite picture's texture.
    static std::vector<uint8_t> picture_bytes(int32_t picture) {
        const TextureItem* item = draw_texture_item(picture);
        if (!item || item->use_count <= 0) return {};
        const TextureRecord* record = draw_texture_record(item->record);
        uint32_t size = 0;
        const uint8_t* bytes = texh_read(record->address / 8, &size, nullptr);
        return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
    }
    void keep(const uint8_t* table, size_t size) {
        kept.push_back({table, std::vector<uint8_t>(table, table + size)});
    }
    static void fill(const uint8_t* table, const void* bytes, size_t n) {
        ASSERT_EQ(game_data_test_fill_table(table, bytes, n), 1);
    }
    DrawHeaderSlot slot = {};
    std::vector<std::pair<const uint8_t*, std::vector<uint8_t>>> kept;
};
