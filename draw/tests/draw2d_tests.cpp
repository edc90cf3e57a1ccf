// The 2D services: their registers as the front end reads them back (blend, fog, palette,
// background plane), flat and textured strips, boxes and quads, and the display set-up
// sequence of the start-up frame.
#include "draw/tests/mesh_fixture.h"
#include "runtime/records.h"

namespace {

// Each test starts with the strips armed on a header slot owned by the fixture and with blend mode
// (4, 5). Styles are written straight into game memory through a typed view of their slots, game
// tables are filled by the test that needs them, and results are read back from the registers or
// from the captured strips. The slot is a member so that it lasts as long as the test and its
// words can be checked.
class Draw2d : public GameMemoryTest {
  protected:
    void SetUp() override {
        GameMemoryTest::SetUp();
        arm_strips(&slot);
        draw_set_blend_mode(4, 5);
    }
    static DrawStyleSlot* style(int i) { return reinterpret_cast<DrawStyleSlot*>(gmem_sprite_slot(i)); }
    static void fill(const uint8_t* table, const void* bytes, size_t n) {
        // A failed assertion leaves only this helper, and the calling test goes on with the table
        // unfilled.
        ASSERT_EQ(game_data_test_fill_table(table, bytes, n), 1);
    }
    DrawHeaderSlot slot = {};
};

float word_float(uint32_t w) {
    // The bits are reinterpreted, not converted, so that a colour word can stand among the floats
    // of a point array and be read back unchanged.
    return from_bits(w);
}

TEST_F(Draw2d, BlendModesStoreTheirWordAndGiveTheirTspBits) {
    draw_set_blend_mode(4, 5);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_poly_header_mode()), 104);
    // The source factor takes the top three bits and the destination factor the three below them,
    // so (4, 5) gives 0x94000000.
    EXPECT_EQ(draw_poly_header_word(), 4u << 29 | 5u << 26);
    draw_set_blend_mode(3, 0);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_poly_header_mode()), 156);
    EXPECT_EQ(draw_poly_header_word(), 3u << 29);
    for (int s = 0; s < 8; ++s)
        for (int d = 0; d < 8; ++d) {
            draw_set_blend_mode(s, d);
            EXPECT_EQ(draw_poly_header_word(), uint32_t(s) << 29 | uint32_t(d) << 26) << s << " " << d;
        }
}

TEST_F(Draw2d, TheFogDensityPacksItsMantissaAndExponent) {
    struct Case {
        float d;
        uint32_t word;
    };
    // The high byte is a mantissa in 128ths and the low byte a power of two. 3.0 is 0xC001: 192 /
    // 128 = 1.5, times 2. 1020 is 0xFF09: 255 / 128 times 512. Values below 1 keep the exponent 0
    // and a smaller mantissa, so 0.5 is 0x4000.
    const Case cases[] = {{1020.0f, 0xFF09}, {0.5f, 0x4000},  {1.0f, 0x8000},
                          {3.0f, 0xC001},    {0.25f, 0x2000}, {0.0f, 0x0000}};
    for (const Case& c : cases)
        EXPECT_EQ(draw_fog_density_word(c.d), c.word) << c.d;
}

TEST_F(Draw2d, SceneFogFillsTheRegistersFromTheFogTables) {
    // Fog number 1 stands in row 1, and the rows used for it below are the second of each table:
    // colour 0x102030, density 1020 and 4 steps.
    const int32_t numbers[3] = {-1, 1, 1000};
    fill(game_table_fog_numbers(), numbers, sizeof numbers);
    const uint8_t colours[6] = {0, 0, 0, 0x10, 0x20, 0x30};
    fill(game_table_fog_colours(), colours, sizeof colours);
    const float densities[2] = {0.0f, 1020.0f};
    fill(game_table_fog_densities(), densities, sizeof densities);
    const int32_t steps[2] = {0, 4};
    fill(game_table_fog_steps(), steps, sizeof steps);

    draw_set_scene_fog(1);
    EXPECT_EQ(draw_fog_colour(), 0x102030u);
    EXPECT_EQ(draw_fog_density(), 0xFF09u);
    // The pointer is taken once and read again after each later change, so the table has to be
    // rewritten in place.
    const uint32_t* table = draw_fog_table();
    // Four steps lower the fog by a quarter each, and the products with 255 are cut, not rounded:
    // 191.25 gives 191. Each entry holds its own byte above the next one's, so entry 0 is 0xFFBF
    // and entry 3 is 0x3F00.
    const uint32_t bytes[5] = {255, 191, 127, 63, 0}; // 1.0, 0.75, 0.5, 0.25, then 0
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table[i], bytes[i] << 8 | bytes[i + 1]) << i;
    for (int i = 4; i < 128; ++i)
        EXPECT_EQ(table[i], 0u) << i;

    // Off: the table all zero, the rest left.
    draw_set_scene_fog(0);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(table[i], 0u);
    EXPECT_EQ(draw_fog_colour(), 0x102030u);
    // A fog number the tables do not hold changes nothing.
    draw_set_scene_fog(1);
    // Fog 1 is switched on again just before, so there is a filled table that an unknown number
    // could have spoiled.
    draw_set_scene_fog(2);
    EXPECT_EQ(table[0], 255u << 8 | 191u);
}

TEST_F(Draw2d, TheFogTablesLastEntryPairsWithItself) {
    float floats[128];
    for (int i = 0; i < 128; ++i)
        floats[i] = float(i) / 127.0f;
    draw_write_fog_table(floats);
    // Entry 127 has no successor to take its low byte from, so its own value is used twice, giving
    // 0xFFFF.
    EXPECT_EQ(draw_fog_table()[127], 255u << 8 | 255u);
    EXPECT_EQ(draw_fog_table()[0], 0u << 8 | uint32_t(draw_float_to_int(floats[1] * 255.0f)));
}

TEST_F(Draw2d, PaletteWritesWaitInTheStagingCopyUntilTheFramesEnd) {
    draw_write_palette_mode(1);
    uint8_t* staging = gmem_palette_entries();
    // The fill makes untouched bytes visible. A 16-bit entry replaces only the low half of its
    // four-byte place, so entry 32 becomes 0xEEEE1000.
    memset(staging, 0xEE, 4096);
    uint16_t entries[16];
    for (int i = 0; i < 16; ++i)
        entries[i] = uint16_t(0x1000 + i);
    uint16_t* source = reinterpret_cast<uint16_t*>(gmem_base() + 0x900000);
    memcpy(source, entries, sizeof entries);
    draw_palette_write(32, source, 16);
    for (int i = 0; i < 16; ++i) {
        uint32_t word;
        memcpy(&word, staging + 4 * (32 + i), 4);
        EXPECT_EQ(word, 0xEEEE0000u | entries[i]) << "only the low half, entry " << i;
    }
    // Palette words are what the strips are drawn with, so a write during the frame must not show
    // there until the flush.
    EXPECT_EQ(draw_palette_words()[32], 0u) << "nothing reaches the palette words before the frame's end";
    draw_palette_flush();
    EXPECT_EQ(draw_palette_words()[32], 0xEEEE1000u);
    EXPECT_EQ(draw_palette_words()[0], 0xEEEEEEEEu);
    draw_write_palette(gmem_base()); // zeros
    draw_palette_flush();
    // Zero here means that the flush did not bring back the 0xEEEE1000 of the earlier write.
    EXPECT_EQ(draw_palette_words()[32], 0u) << "a flush with nothing new copies nothing";

    // Mode 3: whole words; entries past the last one are dropped.
    draw_write_palette_mode(3);
    uint32_t* words = reinterpret_cast<uint32_t*>(gmem_base() + 0x900000);
    for (int i = 0; i < 8; ++i)
        words[i] = 0xAB000000u | uint32_t(i);
    // Eight words starting at entry 1020 would reach 1027, but the palette ends at 1023. Only the
    // first four are stored, and the fourth, 0xAB000003, is in the last entry.
    draw_palette_write(1020, words, 8);
    draw_palette_flush();
    EXPECT_EQ(draw_palette_words()[1023], 0xAB000003u);
    EXPECT_EQ(draw_palette_mode(), 3u);
    // Entries past the palette's end and a first entry beyond it are dropped.
    draw_palette_write(1024, words, 4);
    draw_palette_write(-1, words, 4);
    // The flush above left nothing pending. A write dropped completely must not set the flag
    // again, or the next flush would copy for no reason.
    EXPECT_EQ(draw_texture_list()->palette_dirty, 0u);
}

TEST_F(Draw2d, PaletteModesComeFromTheGamesTableAndAboveThreeAreIgnored) {
    // No value equals its own index, so the mode in force (3) and the index kept in the texture
    // list (1) cannot be mistaken for each other.
    const int32_t modes[4] = {2, 3, 0, 1};
    fill(game_table_palette_modes(), modes, sizeof modes);
    draw_select_palette_mode(1);
    EXPECT_EQ(draw_palette_mode(), 3u);
    EXPECT_EQ(draw_texture_list()->palette_mode, 1u);
    // Index 4 lies past the four rows; neither the mode nor the kept index may change.
    draw_select_palette_mode(4);
    EXPECT_EQ(draw_palette_mode(), 3u);
    EXPECT_EQ(draw_texture_list()->palette_mode, 1u);
}

TEST_F(Draw2d, TheBackgroundPlaneGivesPaintItsClearColourAndDepth) {
    draw_display_state()->width = 640;
    draw_display_state()->height = 480;
    draw_set_background_plane_depth(0x102030, 0x102030, 0x102030, 10000000.0f);
    EXPECT_EQ(draw_plane_clear_colour(), 0x102030u);
    // The plane's depth is kept as a reciprocal, like the inverse depth of the vertices.
    EXPECT_EQ(draw_plane_depth(), 1.0f / 10000000.0f);
    const DrawBackgroundPlane* plane = reinterpret_cast<const DrawBackgroundPlane*>(gmem_plane_colour());
    // The length is 12 bytes and three vertices of four words, 12 + 48 = 60. Word 4 is therefore
    // the second vertex's x, and word 9 the third vertex's y.
    EXPECT_EQ(plane->length, 60u);
    EXPECT_EQ(word_float(plane->vertex_words[4]), 640.0f) << "the second corner at the display's width";
    EXPECT_EQ(word_float(plane->vertex_words[9]), 480.0f) << "the third at its height";
    const uint32_t* kept = reinterpret_cast<const uint32_t*>(gmem_display_setup());
    EXPECT_EQ(kept[2], 0x102030u);

    draw_set_background_plane(1, 2, 3);
    // Without a depth argument a fixed one is used, about 0.00001, compared by its bits so that no
    // rounding is hidden.
    EXPECT_EQ(bits(draw_plane_depth()), 0x3727C5ACu);
    EXPECT_EQ(draw_plane_clear_colour(), 1u);

    // Doubling widens the plane to twice the display's width, 2 * 640 = 1280.
    draw_display_state()->doubling = 1;
    draw_set_background_plane(1, 2, 3);
    EXPECT_EQ(word_float(plane->vertex_words[4]), 1280.0f);

    // A textured plane: its header flags in the ISP word, UV and offsets in its vertices.
    PolygonContext textured = {};
    textured.words[0] = 0x80000000u | 1u << 3 | 1u << 2;
    // All bits are set to show which of them the plane's ISP word takes from elsewhere or drops.
    // Bits 2 and 3 of the first word arrive as bits 24 and 25, bits 22 and 23 are cleared, and the
    // final mask leaves 0xFF030000.
    textured.words[1] = 0xFFFFFFFFu;
    draw_set_background_words(&textured);
    draw_set_background_plane(1, 2, 3);
    EXPECT_EQ(plane->isp, ((0xFFFFFFFFu & ~0x03C00000u) | 0x3u << 24) & 0xFFC30000u);
    // A textured vertex has seven words instead of four, so the length grows to 96 bytes.
    EXPECT_EQ(plane->length, 12u + 3 * 7 * 4);
    EXPECT_EQ(draw_plane_clear_colour(), 0u) << "a textured plane gives no clear colour";
}

TEST_F(Draw2d, AFlatStripDrawsItsPointsUnderItsStyle) {
    style(3)->list = 2;
    style(3)->colour_type = 0;
    style(3)->shading = 1;
    // Each point is x, y, depth and a colour word. The depth goes out as its reciprocal: 2 becomes
    // 0.5 and 8 becomes 0.125.
    const float points[12] = {10, 20, 2.0f, word_float(0xFF112233u), 30, 20, 4.0f, word_float(0x80FFFFFFu),
                              10, 40, 8.0f, word_float(0x00000000u)};
    float* placed = reinterpret_cast<float*>(gmem_base() + 0x900000);
    memcpy(placed, points, sizeof points);
    draw_flat_strip(3, 3, 0, placed);
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].list, LIST_TRANSLUCENT);
    EXPECT_EQ(got[0].state.source_blend, 4) << "the blend mode's bits";
    ASSERT_EQ(got[0].vertices.size(), 3u);
    EXPECT_TRUE(same_vertex(got[0].vertices[0], CaptureVertex{10, 20, 0.5f, 0, 0, 0xFF112233u, 0}));
    EXPECT_TRUE(same_vertex(got[0].vertices[2], CaptureVertex{10, 40, 0.125f, 0, 0, 0, 0}));

    // Through the current matrix when the switch is on; intensities of the header's face
    // colour in intensity mode.
    fresh_capture();
    draw_matrix_translate(100.0f, 0.0f, 0.0f);
    draw_set_transform_points(1);
    style(3)->colour_type = 2;
    style(3)->offset = 0;
    PolygonContext* context = reinterpret_cast<PolygonContext*>(gmem_flat_strip_context());
    const float face[4] = {1.0f, 0.5f, 1.0f, 0.25f};
    memcpy(context->base_colour, face, sizeof face);
    // In intensity mode the fourth value is a brightness, not a colour word. It scales the face's
    // three colours, 0.5 * 0.5 = 0.25 for red, while the alpha stays at 1.
    placed[3] = 0.5f;
    draw_flat_strip(3, 3, 0, placed);
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vertices[0].x, 110.0f);
    EXPECT_EQ(got[0].vertices[0].base_colour, ref_pack(1.0f, 0.5f * 0.5f, 0.5f * 1.0f, 0.5f * 0.25f));

    // A textured style refuses the strip; so does another layout.
    fresh_capture();
    style(3)->shading = 2;
    draw_flat_strip(3, 3, 0, placed);
    // The flat style is put back first, so that only the layout argument can be the reason for the
    // second refusal.
    style(3)->shading = 1;
    draw_flat_strip(3, 3, 1, placed);
    EXPECT_TRUE(captured().empty());
}

TEST_F(Draw2d, BoxesAndTheFlashQuadAreFlatQuadsOfStyleTwo) {
    style(2)->colour_type = 0;
    const float shift[2] = {3.0f, -2.0f};
    memcpy(gmem_screen_shift(), shift, sizeof shift);
    // Point transformation is switched on with a translation of 50 in force. Corners at 13 and 18
    // show that a box takes the screen shift but not the matrix.
    draw_set_transform_points(1);
    draw_matrix_translate(50, 50, 0); // boxes are never transformed
    draw_select_texture_slot(7);
    const DrawFillBox box = {10, 20, 4.0f, 0xFF445566u, 110, 70};
    draw_fill_box(&box);
    // Slot 7 was selected before the box, which has to leave the selection at 0.
    EXPECT_EQ(draw_texture_slot_base(), 0);
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    // The shift of (3, -2) turns (10, 20) into (13, 18) and (110, 70) into (113, 68). The order is
    // down the left side and then down the right, as a strip of four needs.
    const float corners[4][2] = {{13, 18}, {13, 68}, {113, 18}, {113, 68}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(same_vertex(got[0].vertices[i],
                                CaptureVertex{corners[i][0], corners[i][1], 0.25f, 0, 0, 0xFF445566u, 0}))
            << i;

    fresh_capture();
    // The screen shift is still set, yet the last corner is expected at exactly (640, 480), so the
    // flash quad does not use it.
    draw_flash_quad();
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state.source_blend, 3);
    EXPECT_EQ(got[0].state.destination_blend, 0);
    EXPECT_TRUE(
        same_vertex(got[0].vertices[3], CaptureVertex{640, 480, 1.0f / 110.0f, 0, 0, 0xFFFFFFFFu, 0}));
    // The quad is drawn with the blend (3, 0) and must put (4, 5) back, or the strips after it
    // would be blended its way.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_poly_header_mode()), 104) << "the ordinary blend after";
}

TEST_F(Draw2d, LayerObjectsDrawAsQuadsOfTheirColourAndDepth) {
    struct Case {
        uint32_t flags;
        float colour[4];
        uint32_t expect;
    };
    // Flag 0x20 takes the alpha from the object and otherwise leaves it full; flag 0x400 does the
    // same for the colours, which are otherwise black. The two are converted differently: 0.5 is
    // 0x80 as alpha but 0x7F as a colour.
    const Case cases[] = {
        {0, {0.5f, 1, 1, 1}, 0xFF000000u},
        {0x20, {0.5f, 1, 1, 1}, 0x80000000u},
        {0x400, {0.5f, 1.0f, 0.5f, 0.0f}, 0xFFFF7F00u},
        {0x420, {0.25f, 0.0f, 1.0f, 0.25f}, 0x4000FF3Fu},
    };
    Object* object = reinterpret_cast<Object*>(gmem_object(3));
    for (const Case& c : cases) {
        memcpy(&object->draw_flags, &c.flags, 4);
        memcpy(object->colour, c.colour, sizeof c.colour);
        EXPECT_EQ(draw_object_colour(reinterpret_cast<uint8_t*>(object)), c.expect) << c.flags;
    }
    style(2)->colour_type = 0;
    // The object's depth is negative and is negated on its way into the quad: -8 becomes 8, and
    // 0.125 in the captured vertex.
    const float depth = -8.0f;
    memcpy(reinterpret_cast<uint8_t*>(object) + 0x50, &depth, 4);
    float* quad = reinterpret_cast<float*>(gmem_tint_quad());
    // Only x and y are set here. The draw routine writes depth and colour into the same quad, with
    // the colour of the last case above still in the object.
    for (int i = 0; i < 4; ++i)
        quad[4 * i] = float(i * 10), quad[4 * i + 1] = float(i * 5);
    draw_object_quad(reinterpret_cast<uint8_t*>(object));
    EXPECT_EQ(quad[2], 8.0f);
    EXPECT_EQ(bits(quad[3]), 0x4000FF3Fu);
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(same_vertex(got[0].vertices[2], CaptureVertex{20, 10, 0.125f, 0, 0, 0x4000FF3Fu, 0}));
    draw_object_quad_b(reinterpret_cast<uint8_t*>(object));
    EXPECT_EQ(reinterpret_cast<float*>(gmem_shade_quad())[2], 8.0f) << "the second routine's own quad";
}

TEST_F(Draw2d, ColoursAndSizeCodes) {
    EXPECT_EQ(draw_colour_to_argb(1.0f, 0.5f, 0.25f, 0.0f), 0xFF7F3F00u);
    // Nothing is clamped. 2.0 * 255 is 510, or 0x1FE, of which 0xFE is kept, and -255 leaves 0x01.
    EXPECT_EQ(draw_colour_to_argb(0.5f, 2.0f, -1.0f, 1.0f), 0x7FFE01FFu) << "each colour masked to its byte";
    // Powers of two up to 1024 give their exponent. Any other side tried here, 3 or 2048, gets the
    // code of 8.
    const int32_t sides[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 3, 2048};
    const uint32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 3};
    for (size_t i = 0; i < sizeof sides / sizeof sides[0]; ++i)
        EXPECT_EQ(draw_size_code(sides[i]), codes[i]) << sides[i];
}

// The start-up frame's display steps in their order, over the game's boot buffers.
void display_setup(void) {
    draw_set_display_mode(0, 0x80, 1);
    draw_set_vertex_buffer_size(0x100000);
    draw_display_defaults();
    draw_set_list_share_type(0);
    draw_set_display_word(0xCF00000);
    draw_set_punch_share(0x10000);
    const int32_t sizes[4] = {0, 0x4000, 0x24000, 0x4000};
    draw_display_init(sizes);
    draw_set_background_plane(0, 0, 0);
    draw_texture_init(gmem_texture_surfaces_area(), 3072, 4096);
    draw_picture_init(gmem_texture_set_area(), 3072, 4096);
    draw_palette_list_init(gmem_palette_slots(), 64);
    draw_set_screen_size(640, 480);
    draw_set_display_flag(1);
    // This reads row 0 of the palette mode table, so the table must be filled before the sequence
    // runs.
    draw_select_palette_mode(0);
    draw_set_fog_colour(0x101010);
    draw_set_fog_density(0xFF09);
    draw_clear_text_base();
    draw_texture_busy_clear();
}

TEST_F(Draw2d, TheDisplaySetUpSequenceLeavesTheRegistersAsTheBootWants) {
    const int32_t modes[2] = {640, 480};
    fill(game_table_display_modes(), modes, sizeof modes);
    const int32_t kinds[1] = {5};
    fill(game_table_display_kinds(), kinds, sizeof kinds);
    const int32_t palette_modes[1] = {1};
    fill(game_table_palette_modes(), palette_modes, sizeof palette_modes);
    const uint8_t plain[16] = {8, 0, 8, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    fill(game_table_plain_texture_making(), plain, sizeof plain);
    // The text base gets a value other than zero, so that the sequence can be seen to clear it.
    memset(gmem_text_slot_base(), 0x11, 4);
    const uint32_t live = texh_live_count();

    display_setup();

    const DrawDisplayState* display = draw_display_state();
    EXPECT_EQ(display->width, 640);
    EXPECT_EQ(display->height, 480);
    EXPECT_EQ(display->first_flag, 1);
    EXPECT_EQ(display->doubling, 0);
    EXPECT_EQ(display->kind, 5);
    EXPECT_EQ(display->model_opacity, 1.0f);
    const DrawDisplayList* list = draw_display_list();
    EXPECT_EQ(list->camera_flags[0], 1);
    EXPECT_EQ(list->camera_flags[1], 0);
    EXPECT_EQ(list->vertex_buffer_size, 0x100000);
    EXPECT_EQ(list->display_word, 0xCF00000u);
    EXPECT_EQ(list->punch_share, 0x10000);
    EXPECT_EQ(list->list_sizes[2], 0x24000);
    EXPECT_EQ(slot.words[0] & 0x00800000u, 0x00800000u)
        << "the header slot as the shares and the init left it";
    const float viewport[4] = {640, 480, 0, 0};
    EXPECT_TRUE(same_bits(reinterpret_cast<const float*>(gmem_viewport_rect()), viewport, 4));
    EXPECT_EQ(draw_cull_tolerance(), 0.02f);
    EXPECT_EQ(bits(draw_plane_depth()), 0x3727C5ACu);
    EXPECT_EQ(draw_plane_clear_colour(), 0u);
    EXPECT_EQ(draw_fog_colour(), 0x101010u);
    EXPECT_EQ(draw_fog_density(), 0xFF09u);
    EXPECT_EQ(draw_palette_mode(), 1u);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_display_flag()), 1);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_text_slot_base()), 0);
    // The screen size is kept with its reciprocals in front: 1/width, 1/height, width, height.
    const float screen[4] = {1.0f / 640, 1.0f / 480, 640, 480};
    EXPECT_TRUE(same_bits(reinterpret_cast<const float*>(gmem_screen_size()), screen, 4));
    // The layouts over the boot's buffers.
    EXPECT_NE(draw_texture_record(3072), nullptr);
    // The highest number accepted equals the count given at the set-up: 3072 is found and 3073 is
    // not. Items follow the same rule with 4096.
    EXPECT_EQ(draw_texture_record(3073), nullptr);
    EXPECT_NE(draw_texture_item(4096), nullptr);
    EXPECT_EQ(draw_texture_item(4097), nullptr);
    EXPECT_EQ(draw_picture_table()->picture_count, 4096);
    EXPECT_EQ(draw_texture_list()->request_count, 64);
    EXPECT_EQ(draw_texture_list()->requests[63].block, -1);
    // The strips' context is the second default one, written as the current header.
    PolygonContext* context;
    memcpy(&context, gmem_strip_context_place(), sizeof context);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(context), gmem_flat_strip_context());
    // The plain texture, made once in the run.
    EXPECT_EQ(texh_live_count(), live + 1);
    EXPECT_EQ(draw_plain_texture()->width, 8);
    EXPECT_EQ(draw_plain_texture()->format_bits, 1u << 27);
    // Running the whole sequence again must reuse the plain texture; a second one would raise the
    // live count once more.
    display_setup();
    EXPECT_EQ(texh_live_count(), live + 1);
}

TEST_F(Draw2d, TexturedStripsTakeTheirItemsTextureAndPaletteBank) {
    ASSERT_EQ(draw_texture_init(gmem_texture_surfaces_area(), 64, 64), 1);
    ASSERT_EQ(draw_palette_list_init(gmem_palette_slots(), 8), 1);
    // An 8 by 8 texture at four bits a texel takes 64 / 2 = 32 bytes.
    std::vector<uint8_t> texels(32, 0x12);
    memcpy(gmem_base() + 0x900000, texels.data(), texels.size());
    const TextureDescriptor d = {8, 8, 0x0505, gmem_ref_of_plain(gmem_base() + 0x900000), 0}; // 4-bit palette
    memcpy(gmem_base() + 0x900100, &d, sizeof d);
    // Success is 0 here and for the sprite strip below, whereas the two set-up calls above return
    // 1.
    ASSERT_EQ(draw_texture_slot_use(4, reinterpret_cast<const TextureDescriptor*>(gmem_base() + 0x900100)),
              0);
    style(5)->list = 0;
    style(5)->colour_type = 0;
    style(5)->shading = 2;
    float points[7 * 4];
    for (int i = 0; i < 4; ++i) {
        // A textured point has seven values: x, y, depth, u, v, the base colour and the offset
        // colour.
        const float p[7] = {float(i), float(i * 2), 1.0f, 0.25f, 0.5f, word_float(0xFF808080u), 0.0f};
        memcpy(points + 7 * i, p, sizeof p);
    }
    float* placed = reinterpret_cast<float*>(gmem_base() + 0x900200);
    memcpy(placed, points, sizeof points);
    EXPECT_EQ(draw_sprite_strip(5, 4, placed, 9), 1) << "an item not in use";

    // Without the display flag the bank is the block of the strip palette's request.
    draw_texture_list()->requests[3].block = 21;
    draw_set_strip_palette(3);
    EXPECT_EQ(draw_sprite_strip(5, 4, placed, 4), 0);
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    const TextureRecord* record = draw_texture_record(draw_texture_item(4)->record);
    // The low 21 bits of the texture word hold the address in units of eight bytes, and the six
    // bits from bit 21 hold the palette bank.
    EXPECT_EQ(got[0].state.texture_word & 0x1FFFFF, record->address / 8);
    EXPECT_EQ((got[0].state.texture_word >> 21) & 0x3F, 21u);
    // The blend mode (4, 5) from the set-up is still in force but does not apply to list 0, which
    // gets fixed factors.
    EXPECT_EQ(got[0].state.source_blend, 1) << "list 0: source 1, destination 0";
    EXPECT_EQ(got[0].state.destination_blend, 0);
    EXPECT_EQ(got[0].vertices[1].u, 0.25f);
    EXPECT_EQ(got[0].vertices[1].v, 0.5f);

    // With the display flag the strip palette index is the bank itself.
    fresh_capture();
    draw_set_display_flag(1);
    draw_sprite_strip(5, 4, placed, 4);
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((got[0].state.texture_word >> 21) & 0x3F, 3u);

    // Offset colours only for styles 6 and 7.
    fresh_capture();
    // Both styles are set alike and drawn with the same points, so the single strip captured shows
    // that the style number alone decides.
    for (int s : {5, 6}) {
        style(s)->list = 2;
        style(s)->shading = 2;
        style(s)->offset = 1;
        draw_sprite_strip(s, 4, placed, 4);
    }
    got = captured();
    ASSERT_EQ(got.size(), 1u) << "style 5 with an offset colour is refused";
}

} // namespace
