// Draw lists: packed colours, the filled rectangle and its skip rules, the quad writer's clip,
// fade and transform, commands by picture slot, and the kept copy across begins, missing
// letters and sheet restarts.
#include "ui/tests/ui_fixture.h"
#include <math.h>
#include <string.h>

namespace {

using UiList = UiTest;

TEST(UiRgba, EachByteIsMultipliedByAlphaAndRounded) {
    struct Case {
        uint32_t rgb, alpha, want;
    };
    for (const Case& c :
         {Case{0xFFFFFF, 255, 0xFFFFFFFF}, Case{0x123456, 255, 0xFF123456}, Case{0x000000, 140, 0x8C000000},
          Case{0xFF8001, 128, 0x80804001}, Case{0x123456, 1, 0x01000000}, Case{0xFFFFFF, 0, 0x00000000},
          Case{0xAB123456, 255, 0xFF123456}}) // bits above the colour are ignored
        EXPECT_EQ(ui_rgba(c.rgb, c.alpha), c.want) << std::hex << c.rgb << " at " << std::dec << c.alpha;
    // Every byte at every alpha: (byte x alpha + 127) / 255 is the nearest whole number.
    for (uint32_t alpha = 0; alpha <= 255; ++alpha)
        for (uint32_t byte = 0; byte <= 255; ++byte) {
            const uint32_t got = ui_rgba(byte << 8, alpha);
            ASSERT_EQ((got >> 8) & 0xFF, uint32_t(lround(byte * alpha / 255.0))) << byte << " at " << alpha;
            ASSERT_EQ(got >> 24, alpha);
        }
}

TEST_F(UiList, AFilledRectangleCoversAPixelMoreOnEverySide) {
    ui_list_begin(&list, 100, 50);
    const uint32_t colour = ui_rgba(0x336699, 200);
    ui_fill_rect(&list, 10.25, 10, 20.75, 20, colour);
    ASSERT_EQ(list.vertex_count, 6);
    ASSERT_EQ(list.command_count, 1);
    EXPECT_EQ(list.commands[0].picture, 0);
    EXPECT_EQ(list.commands[0].vertex_count, 6);
    // Triangles (0, 1, 2) and (0, 2, 3) of the corners (9, 9), (22, 9), (22, 21), (9, 21).
    const float xs[6] = {9, 22, 22, 9, 22, 9}, ys[6] = {9, 9, 21, 9, 21, 21};
    const float params[4] = {10.25f, 10.0f, 20.75f, 20.0f};
    for (int i = 0; i < 6; ++i) {
        const UiVertex& v = list.vertices[i];
        EXPECT_EQ(v.x, xs[i]) << i;
        EXPECT_EQ(v.y, ys[i]) << i;
        EXPECT_EQ(v.w, 1.0f);
        EXPECT_EQ(v.u, xs[i]) << "the corner's own position";
        EXPECT_EQ(v.v, ys[i]);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(v.p[p], params[p]);
        EXPECT_EQ(v.colour1, colour);
        EXPECT_EQ(v.colour2, 0u);
        EXPECT_EQ(v.flags, uint32_t(UI_SHAPE_RECTANGLE));
    }
}

TEST_F(UiList, EmptyOrInvisibleRectanglesWriteNothing) {
    struct Case {
        double x0, y0, x1, y1;
        uint32_t colour;
        const char* what;
    };
    const double nan = NAN;
    for (const Case& c :
         {Case{5, 5, 5, 9, 0xFFFFFFFF, "no width"}, Case{5, 5, 9, 5, 0xFFFFFFFF, "no height"},
          Case{9, 5, 5, 9, 0xFFFFFFFF, "right of left"}, Case{5, 9, 9, 5, 0xFFFFFFFF, "upside down"},
          Case{5, 5, 9, 9, 0x00FFFFFF, "alpha 0 with colour bytes"},
          Case{5, 5, 9, 9, ui_rgba(0xFFFFFF, 0), "ui_rgba at alpha 0"},
          Case{nan, 5, 9, 9, 0xFFFFFFFF, "not a number"}}) {
        ui_list_begin(&list, 100, 50);
        ui_fill_rect(&list, c.x0, c.y0, c.x1, c.y1, c.colour);
        EXPECT_EQ(list.vertex_count, 0) << c.what;
        EXPECT_EQ(list.command_count, 0) << c.what;
    }
}

TEST_F(UiList, TheQuadWriterClipsFadesAndTransforms) {
    // Clipped: wholly outside writes nothing; partly inside is cut with u, v following.
    ui_list_begin(&list, 100, 100);
    list.clip_on = 1;
    list.clip_left = 10, list.clip_top = 10, list.clip_right = 30, list.clip_bottom = 30;
    ui_fill_rect(&list, 40, 40, 50, 50, 0xFFFFFFFF);
    EXPECT_EQ(list.vertex_count, 0);
    EXPECT_EQ(list.command_count, 0);
    const UiCorner corners[4] = {{0, 0, 0, 0}, {40, 0, 1, 0}, {40, 20, 1, 1}, {0, 20, 0, 1}};
    const uint32_t params[4] = {};
    ui_emit_quad(&list, 3, corners, params, 0xFFFFFFFF, 0, UI_SHAPE_PICTURE);
    ASSERT_EQ(list.vertex_count, 6);
    EXPECT_EQ(list.vertices[0].x, 10.0f);
    EXPECT_EQ(list.vertices[0].y, 10.0f);
    EXPECT_EQ(list.vertices[0].u, 0.25f);
    EXPECT_EQ(list.vertices[0].v, 0.5f);
    EXPECT_EQ(list.vertices[2].x, 30.0f);
    EXPECT_EQ(list.vertices[2].y, 20.0f);
    EXPECT_EQ(list.vertices[2].u, 0.75f);
    EXPECT_EQ(list.vertices[2].v, 1.0f);

    // Faded by half: every byte of both colours scaled and rounded.
    ui_list_begin(&list, 100, 100);
    list.fade = 128;
    ui_emit_quad(&list, 0, corners, params, 0xFF804001, 0x02FFFFFF, UI_SHAPE_RECTANGLE);
    EXPECT_EQ(list.vertices[0].colour1, 0x7F402000u);
    EXPECT_EQ(list.vertices[0].colour2, 0x017F7F7Fu);

    // Transformed: not clipped, positions divided by W and W kept.
    ui_list_begin(&list, 100, 100);
    list.clip_on = 1;
    list.clip_right = list.clip_bottom = 1;
    list.transform_on = 1;
    const double m[9] = {2, 0, 5, 0, 2, 0, 0, 0, 2};
    memcpy(list.transform, m, sizeof m);
    ui_emit_quad(&list, 0, corners, params, 0xFFFFFFFF, 0, UI_SHAPE_RECTANGLE);
    ASSERT_EQ(list.vertex_count, 6);
    EXPECT_EQ(list.vertices[1].x, 42.5f);
    EXPECT_EQ(list.vertices[1].y, 0.0f);
    EXPECT_EQ(list.vertices[1].w, 2.0f);
    EXPECT_EQ(list.vertices[1].u, 1.0f) << "u, v are not transformed";
}

TEST_F(UiList, QuadsOfOneSlotShareACommandUntilTheSlotChanges) {
    ui_list_begin(&list, 10, 10);
    ASSERT_NE(ui_list_push(&list, 0, 6), nullptr);
    ASSERT_NE(ui_list_push(&list, 0, 12), nullptr);
    ASSERT_NE(ui_list_push(&list, 5, 6), nullptr);
    ASSERT_NE(ui_list_push(&list, 0, 6), nullptr);
    ASSERT_EQ(list.command_count, 3);
    const UiDrawCommand want[3] = {{0, 0, 18}, {5, 18, 6}, {0, 24, 6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.commands[i].picture, want[i].picture) << i;
        EXPECT_EQ(list.commands[i].first_vertex, want[i].first_vertex) << i;
        EXPECT_EQ(list.commands[i].vertex_count, want[i].vertex_count) << i;
    }
    EXPECT_EQ(list.vertex_count, 30);
    EXPECT_EQ(list.vertex_capacity, 6 + 1024) << "grown to n + 2 x capacity + 1024";
    EXPECT_EQ(list.command_capacity, 16);
    EXPECT_EQ(ui_list_push(&list, 0, 0), nullptr);
}

TEST_F(UiList, CompleteContentIsKeptWhileARedrawWaitsForLetters) {
    ui_list_begin(&list, 64, 32);
    ui_fill_rect(&list, 1, 1, 5, 5, 0xFF0000FF);
    EXPECT_EQ(ui_list_to_draw(&list), &list);
    EXPECT_EQ(ui_list_is_stale(&list), 0);

    // Begun again: the first content goes aside whole, buffers swapped.
    const UiVertex* first_vertices = list.vertices;
    ui_list_begin(&list, 64, 32);
    ASSERT_NE(list.kept, nullptr);
    EXPECT_EQ(list.kept->vertices, first_vertices);
    EXPECT_EQ(list.kept->vertex_count, 6);
    EXPECT_EQ(list.kept->kept, nullptr);
    EXPECT_EQ(list.vertex_count, 0);
    ui_fill_rect(&list, 2, 2, 6, 6, 0xFF00FF00);
    // A letter that was not in the sheet: the kept copy is drawn, and the list goes stale
    // once letters have been drawn since it was begun.
    list.missing_letters = 1;
    EXPECT_EQ(ui_list_to_draw(&list), list.kept);
    EXPECT_EQ(ui_list_to_draw(&list)->vertices[0].colour1, 0xFF0000FFu);
    EXPECT_EQ(ui_list_is_stale(&list), 0);
    ui_glyph_sheet.letters_drawn++;
    EXPECT_EQ(ui_list_is_stale(&list), 1);

    // Incomplete content never goes aside.
    ui_list_begin(&list, 64, 32);
    EXPECT_EQ(list.kept->vertices, first_vertices);
    EXPECT_EQ(list.missing_letters, 0);

    // After a sheet restart nothing of the old generation is drawn and the list is stale.
    ui_list_begin(&other, 8, 8);
    ui_fill_rect(&other, 1, 1, 2, 2, 0xFFFFFFFF);
    list.missing_letters = 1;
    ui_sheet_restart();
    EXPECT_EQ(ui_generation(), 1u);
    EXPECT_EQ(ui_list_to_draw(&list), nullptr);
    EXPECT_EQ(ui_list_to_draw(&other), nullptr);
    EXPECT_EQ(ui_list_is_stale(&other), 1);
    ui_list_begin(&other, 8, 8);
    EXPECT_EQ(ui_list_is_stale(&other), 0);
    EXPECT_EQ(ui_list_to_draw(&other), &other);
    EXPECT_EQ(ui_list_to_draw(nullptr), nullptr);
    EXPECT_EQ(ui_list_is_stale(nullptr), 0);
}

} // namespace
