// Draw lists: packed colours, the filled rectangle and its skip rules, the quad writer's clip,
// fade and transform, commands by picture slot, the kept copy across begins, missing letters
// and sheet restarts, the list's drawing state, reordering, copying, and a list that cannot
// grow.
#include "ui/tests/ui_fixture.h"
#include <math.h>
#include <string.h>

namespace {

using UiList = UiTest;

// The result keeps alpha in its top byte and scales only the colour bytes. 0xFF8001 at alpha 128
// works out as (255 x 128 + 127) / 255 = 128, (128 x 128 + 127) / 255 = 64 and (1 x 128 + 127) /
// 255 = 1, which gives 0x80804001.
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
            // The byte travels in bits 8 to 15, so a carry or a wrong shift from a neighbouring
            // byte would show. No product lies exactly halfway between two whole numbers, as 255
            // is odd, so lround and the + 127 form cannot disagree on ties.
            const uint32_t got = ui_rgba(byte << 8, alpha);
            ASSERT_EQ((got >> 8) & 0xFF, uint32_t(lround(byte * alpha / 255.0))) << byte << " at " << alpha;
            ASSERT_EQ(got >> 24, alpha);
        }
}

// The box is widened to whole pixels and then by one more: left 10.25 goes to 10 and then 9, right
// 20.75 to 21 and then 22. A whole edge moves by one only, as top 10 to 9 and bottom 20 to 21.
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
    // The exact edges travel in p on all six vertices, while u, v give each corner's place on the
    // widened box. All four numbers have exact float forms, so they can be compared with ==.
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

// A comparison with NaN is false, so a skip rule written as "right <= left" would let the NaN case
// through. The rule has to hold for anything that is not truly left < right and top < bottom.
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
        // A skipped rectangle must not open a command either, or the list would hold a draw of no
        // vertices.
        EXPECT_EQ(list.command_count, 0) << c.what;
    }
}

TEST_F(UiList, TheQuadWriterClipsFadesAndTransforms) {
    // Clipped: wholly outside writes nothing; partly inside is cut with u, v following.
    ui_list_begin(&list, 100, 100);
    list.clip_on = 1;
    list.clip_left = 10, list.clip_top = 10, list.clip_right = 30, list.clip_bottom = 30;
    // Even with its extra pixel on every side this rectangle spans only 39 to 51, wholly outside
    // the clip's 10 to 30.
    ui_fill_rect(&list, 40, 40, 50, 50, 0xFFFFFFFF);
    EXPECT_EQ(list.vertex_count, 0);
    EXPECT_EQ(list.command_count, 0);
    // The quad is 40 wide and 20 high with u, v from 0 to 1. Cut at x 10 and 30, u becomes 10 / 40
    // = 0.25 and 30 / 40 = 0.75. Cut at y 10, v becomes 10 / 20 = 0.5; the bottom at 20 lies
    // inside the clip, so v stays 1.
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
    // The fade is the part taken away: 128 leaves 127 of 255. 0x80 becomes (128 x 127 + 127) / 255
    // = 64 = 0x40, and 0x01 becomes 254 / 255 = 0. Alpha is scaled along with the colour bytes.
    list.fade = 128;
    ui_emit_quad(&list, 0, corners, params, 0xFF804001, 0x02FFFFFF, UI_SHAPE_RECTANGLE);
    EXPECT_EQ(list.vertices[0].colour1, 0x7F402000u);
    EXPECT_EQ(list.vertices[0].colour2, 0x017F7F7Fu);

    // Transformed: not clipped, positions divided by W and W kept.
    ui_list_begin(&list, 100, 100);
    list.clip_on = 1;
    list.clip_right = list.clip_bottom = 1;
    list.transform_on = 1;
    // The matrix is read row by row, with the shift in x at index 2 and W's own factor at index 8.
    // Corner (40, 0) gives X = 2 x 40 + 5 = 85 and W = 2, so x is 42.5. That lies far past the
    // clip's right edge of 1, which shows the clip was passed over.
    const double m[9] = {2, 0, 5, 0, 2, 0, 0, 0, 2};
    memcpy(list.transform, m, sizeof m);
    ui_emit_quad(&list, 0, corners, params, 0xFFFFFFFF, 0, UI_SHAPE_RECTANGLE);
    ASSERT_EQ(list.vertex_count, 6);
    EXPECT_EQ(list.vertices[1].x, 42.5f);
    EXPECT_EQ(list.vertices[1].y, 0.0f);
    EXPECT_EQ(list.vertices[1].w, 2.0f);
    EXPECT_EQ(list.vertices[1].u, 1.0f) << "u, v are not transformed";
}

// Only the last command can be extended. The final six vertices of slot 0 open a third command
// although slot 0 has one already, since joining the first would draw them before slot 5's.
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
    // The first push finds a capacity of 0, so 6 + 2 x 0 + 1024 = 1030. The later pushes fit into
    // that, and the 30 vertices cause no second growth.
    EXPECT_EQ(list.vertex_capacity, 6 + 1024) << "grown to n + 2 x capacity + 1024";
    EXPECT_EQ(list.command_capacity, 16);
    // Asking for no vertices gives null, the same answer as a failed growth, so a caller must not
    // write through the result unchecked.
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
    // The kept copy has no kept copy of its own, so there is never a chain to follow or free.
    EXPECT_EQ(list.kept->kept, nullptr);
    EXPECT_EQ(list.vertex_count, 0);
    ui_fill_rect(&list, 2, 2, 6, 6, 0xFF00FF00);
    // A letter that was not in the sheet: the kept copy is drawn, and the list goes stale
    // once letters have been drawn since it was begun.
    list.missing_letters = 1;
    EXPECT_EQ(ui_list_to_draw(&list), list.kept);
    EXPECT_EQ(ui_list_to_draw(&list)->vertices[0].colour1, 0xFF0000FFu);
    EXPECT_EQ(ui_list_is_stale(&list), 0);
    // Bumping the counter stands for the sheet having drawn a letter. Missing letters alone do not
    // make a list stale, or it would be redrawn on every pass with nothing new to show.
    ui_glyph_sheet.letters_drawn++;
    EXPECT_EQ(ui_list_is_stale(&list), 1);

    // Incomplete content never goes aside.
    ui_list_begin(&list, 64, 32);
    // The kept copy still owns the first buffer: beginning over an incomplete list throws that
    // content away and leaves the older, complete copy in place.
    EXPECT_EQ(list.kept->vertices, first_vertices);
    EXPECT_EQ(list.missing_letters, 0);

    // After a sheet restart nothing of the old generation is drawn and the list is stale.
    ui_list_begin(&other, 8, 8);
    ui_fill_rect(&other, 1, 1, 2, 2, 0xFFFFFFFF);
    list.missing_letters = 1;
    ui_sheet_restart();
    EXPECT_EQ(ui_generation(), 1u);
    // This list has a kept copy, but it belongs to the old generation too, so it cannot stand in.
    // The other list is refused even though it holds only a rectangle and misses no letter: the
    // generation counts for the list as a whole.
    EXPECT_EQ(ui_list_to_draw(&list), nullptr);
    EXPECT_EQ(ui_list_to_draw(&other), nullptr);
    EXPECT_EQ(ui_list_is_stale(&other), 1);
    ui_list_begin(&other, 8, 8);
    // Beginning takes on the current generation, so the list is up to date even while it is still
    // empty.
    EXPECT_EQ(ui_list_is_stale(&other), 0);
    EXPECT_EQ(ui_list_to_draw(&other), &other);
    EXPECT_EQ(ui_list_to_draw(nullptr), nullptr);
    EXPECT_EQ(ui_list_is_stale(nullptr), 0);
}

// Ten vertices whose x is their index: two of slot 0, four of slot 1, four of slot 0.
void ten_vertices(UiDrawList* list, const int32_t slots[3] = nullptr) {
    // The two outer runs share a slot, so taking the middle one away lets them merge; the
    // reordering cases below depend on this.
    static const int32_t standard[3] = {0, 1, 0};
    if (!slots) slots = standard;
    const int32_t counts[3] = {2, 4, 4};
    int32_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The pointer is filled before the next push, because a push that grows the list may move
        // its vertices.
        UiVertex* v = ui_list_push(list, slots[i], counts[i]);
        for (int k = 0; k < counts[i]; ++k)
            v[k] = UiVertex{float(at++), 0, 1, 0, 0, {}, 0, 0, 0};
    }
}

std::vector<int> order_of(const UiDrawList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.vertex_count; ++i)
        out.push_back(int(list.vertices[i].x));
    return out;
}

// Each command is given as {picture, first vertex, vertex count}, so one comparison also catches a
// command too many or too few.
std::vector<std::vector<int32_t>> commands_of(const UiDrawList& list) {
    std::vector<std::vector<int32_t>> out;
    for (int i = 0; i < list.command_count; ++i)
        out.push_back(
            {list.commands[i].picture, list.commands[i].first_vertex, list.commands[i].vertex_count});
    return out;
}

TEST_F(UiList, OpacityAlphaTintClipTransformAndEdgeFadeSetTheListsState) {
    ui_list_begin(&list, 100, 100);
    const uint32_t white = 0xFFFFFFFFu;
    // Opacity below 0 hides what follows; above 1 restores it.
    ui_list_set_opacity(&list, -0.5);
    EXPECT_EQ(list.fade, 255u);
    EXPECT_EQ(list.opacity_loss, 1.0f);
    ui_fill_rect(&list, 1, 1, 5, 5, white);
    // The skip rule looks at the colour passed in, not at the faded one, so a fully hidden
    // rectangle still writes its six vertices. The indices 6, 12 and 18 further on count on that.
    ASSERT_EQ(list.vertex_count, 6);
    EXPECT_EQ(list.vertices[0].colour1, 0u);
    ui_list_set_opacity(&list, 2);
    EXPECT_EQ(list.fade, 0u);
    ui_fill_rect(&list, 1, 1, 5, 5, white);
    EXPECT_EQ(list.vertices[6].colour1, white);
    // A widget's alpha combines with the opacity.
    ui_list_set_opacity(&list, 0.5);
    EXPECT_EQ(list.fade, 127u);
    ui_list_set_alpha(&list, 128);
    // The parts that remain are multiplied: 0.5 x 128 / 255 is about 0.251, or 64 of 255, which
    // leaves a fade of 255 - 64 = 191. Each call replaces the alpha set before, so the clamped 999
    // brings the fade back to 127.
    EXPECT_EQ(list.fade, 191u);
    ui_list_set_alpha(&list, 999);
    EXPECT_EQ(list.fade, 127u) << "above 255 counts as 255";
    ui_list_set_tint(&list, 0xAB123456, 0x80);
    // The tint's top byte comes from the second argument; the 0xAB above the colour is dropped.
    EXPECT_EQ(list.tint, 0x80123456u);
    ui_list_set_edge_fade(&list, 10, -4, 90, 6);
    EXPECT_EQ(list.band[0], 10.0f);
    EXPECT_EQ(list.band[1], 0.0f) << "a negative length is no fade";
    EXPECT_EQ(list.band[2], 90.0f);
    EXPECT_EQ(list.band[3], 6.0f);
    ui_list_edge_fade_on(&list, 1);
    ui_list_set_opacity(&list, 1);
    ui_fill_rect(&list, 1, 1, 5, 5, white);
    // Setting the band does not mark anything by itself: a vertex gets the band flag only if it is
    // written while the edge fade is switched on.
    EXPECT_EQ(list.vertices[12].flags, uint32_t(UI_SHAPE_RECTANGLE) | UI_VERTEX_BAND);
    ui_list_edge_fade_on(&list, 0);
    ui_fill_rect(&list, 1, 1, 5, 5, white);
    EXPECT_EQ(list.vertices[18].flags, uint32_t(UI_SHAPE_RECTANGLE));

    const UiRect clip = {10, 20, 30, 40};
    ui_list_set_clip(&list, &clip);
    EXPECT_EQ(list.clip_on, 1);
    EXPECT_EQ(list.clip_left, 10);
    EXPECT_EQ(list.clip_bottom, 40);
    ui_list_set_clip(&list, nullptr);
    EXPECT_EQ(list.clip_on, 0);
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ui_list_set_transform(&list, m);
    EXPECT_EQ(list.transform_on, 1u);
    EXPECT_EQ(list.transform[8], 9.0);
    ui_list_set_transform(&list, nullptr);
    EXPECT_EQ(list.transform_on, 0u);

    // A new begin puts all of it back.
    list.split = 12;
    // The state is made to differ from its defaults first, so that a field the next begin forgot
    // to reset would show. The tint and the band are still set from above.
    ui_list_set_clip(&list, &clip);
    ui_list_set_transform(&list, m);
    ui_list_set_opacity(&list, 0.2);
    ui_list_edge_fade_on(&list, 1);
    ui_list_begin(&list, 100, 100);
    EXPECT_EQ(list.clip_on, 0);
    EXPECT_EQ(list.transform_on, 0u);
    EXPECT_EQ(list.fade, 0u);
    EXPECT_EQ(list.tint, 0u);
    EXPECT_EQ(list.band_on, 0u);
    EXPECT_EQ(list.band[3], 0.0f);
    EXPECT_EQ(list.split, 0);
}

TEST_F(UiList, ADroppedKeptCopyLeavesAWaitingListShowingNothing) {
    ui_list_begin(&list, 64, 32);
    ui_fill_rect(&list, 1, 1, 5, 5, 0xFF0000FF);
    ui_list_begin(&list, 64, 32);
    // The call takes no list, so a missing letter is charged to whichever list was begun last;
    // letters for one list must be drawn before another is begun.
    ui_list_count_missing_letter();
    EXPECT_EQ(list.missing_letters, 1) << "the list begun last is charged";
    EXPECT_EQ(ui_list_to_draw(&list), list.kept);
    ui_list_drop_kept(&list);
    // The list's own content misses a letter and may not be shown in the copy's place, so nothing
    // is left to draw.
    EXPECT_EQ(ui_list_to_draw(&list), nullptr);
    ui_list_drop_kept(&other); // without a kept copy: nothing happens
    EXPECT_EQ(other.kept, nullptr);
}

TEST_F(UiList, ReorderingMovesVerticesAndRebuildsTheCommands) {
    struct Case {
        const char* what;
        int a, b; // b < 0: send [a, end) to the back
        std::vector<int> order;
        std::vector<std::vector<int32_t>> commands;
    };
    const std::vector<int> unchanged = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<std::vector<int32_t>> unchanged_commands = {{0, 0, 2}, {1, 2, 4}, {0, 6, 4}};
    // Moving back puts [a, b) after everything that followed it; sending to the back puts [a, end)
    // before everything else. For (1, 4), vertices 6 to 9 of slot 0 are followed by vertex 1 of
    // the same slot, which makes the command {0, 3, 5}. Ranges that are empty, out of bounds or
    // already in place change nothing.
    const Case cases[] = {
        {"move back (2, 6): the neighbours of slot 0 merge",
         2,
         6,
         {0, 1, 6, 7, 8, 9, 2, 3, 4, 5},
         {{0, 0, 6}, {1, 6, 4}}},
        {"move back (1, 4): commands cut at both ends",
         1,
         4,
         {0, 4, 5, 6, 7, 8, 9, 1, 2, 3},
         {{0, 0, 1}, {1, 1, 2}, {0, 3, 5}, {1, 8, 2}}},
        {"send to the back from 6", 6, -1, {6, 7, 8, 9, 0, 1, 2, 3, 4, 5}, {{0, 0, 6}, {1, 6, 4}}},
        {"move back with a < 0", -1, 4, unchanged, unchanged_commands},
        {"move back with b = a", 3, 3, unchanged, unchanged_commands},
        {"move back with b at the end", 2, 10, unchanged, unchanged_commands},
        {"send to the back from 0", 0, -1, unchanged, unchanged_commands},
        {"send to the back from the end", 10, -1, unchanged, unchanged_commands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_list_begin(&list, 10, 10);
        ten_vertices(&list);
        if (c.b < 0)
            ui_list_send_to_back(&list, c.a);
        else
            ui_list_move_back(&list, c.a, c.b);
        EXPECT_EQ(order_of(list), c.order);
        EXPECT_EQ(commands_of(list), c.commands);
    }
    // Within one slot the reordered list stays one command.
    const int32_t one_slot[3] = {3, 3, 3};
    ui_list_begin(&list, 10, 10);
    ten_vertices(&list, one_slot);
    // The cuts at 2 and 6 fall inside the only command, so its pieces have to be joined again when
    // the commands are rebuilt.
    ui_list_move_back(&list, 2, 6);
    EXPECT_EQ(commands_of(list), (std::vector<std::vector<int32_t>>{{3, 0, 10}}));
}

TEST_F(UiList, ACopyTakesTheVerticesFromAPlaceWithTheirSlotsAndNoneOfTheState) {
    ui_list_begin(&list, 80, 60);
    ten_vertices(&list);
    list.split = 3;
    ui_list_set_edge_fade(&list, 1, 2, 3, 4);
    ui_list_edge_fade_on(&list, 1);
    ui_list_set_opacity(&list, 0.5);
    ui_list_set_tint(&list, 0x123456, 9);
    list.letters_stamp = 77;
    // The target starts with content, a missing-letter count and a split of its own, which shows
    // that a copy replaces what was there and does not append to it.
    ui_list_begin(&other, 5, 5);
    ui_fill_rect(&other, 1, 1, 2, 2, 0xFFFFFFFF);
    other.missing_letters = 4;
    other.split = 2;
    ui_list_copy_from(&other, &list, list.split);
    EXPECT_EQ(order_of(other), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    // The cut at 3 falls inside slot 1's command, which covered vertices 2 to 5: three of its four
    // remain, and first vertices are counted anew from 0.
    EXPECT_EQ(commands_of(other), (std::vector<std::vector<int32_t>>{{1, 0, 3}, {0, 3, 4}}));
    EXPECT_EQ(other.canvas_width, 80);
    EXPECT_EQ(other.canvas_height, 60);
    EXPECT_EQ(other.letters_stamp, 77u);
    // The band's numbers come along although the switch does not: copied vertices may carry the
    // band flag, and the flag alone does not say where the band lies. Fade and tint stay behind,
    // so later quads in the target start plain.
    EXPECT_EQ(other.band[3], 4.0f);
    EXPECT_EQ(other.band_on, 0u);
    EXPECT_EQ(other.fade, 0u);
    EXPECT_EQ(other.tint, 0u);
    EXPECT_EQ(other.missing_letters, 0);
    EXPECT_EQ(other.split, 0);
    ui_list_copy_from(&other, &list, -5);
    EXPECT_EQ(other.vertex_count, 10) << "from below 0 copies all";
}

// Mixing does not clamp t; it clamps each resulting byte. From 0 towards 0x80 at t = 3 gives 384,
// held at 0xFF, and from 0x80 towards 0xFF at t = -2 gives 128 - 254, held at 0. Results are
// rounded: 255 x 0.002 = 0.51 becomes 1.
TEST(UiColours, FromBgrAndMixes) {
    EXPECT_EQ(ui_colour_from_bgr(0x112233), 0xFF332211u);
    EXPECT_EQ(ui_colour_from_bgr(0x7F112233), 0xFF332211u) << "the top byte becomes 0xFF";
    struct Case {
        uint32_t a, b;
        double t;
        uint32_t want;
    };
    for (const Case& c :
         {Case{0x00000000, 0xFFFFFFFF, 0.5, 0x80808080}, Case{0x10203040, 0x10203040, 0.7, 0x10203040},
          Case{0xFF000000, 0x00FF0000, 0.25, 0xBF400000}, Case{0x00000000, 0x80808080, 3, 0xFFFFFFFF},
          Case{0x80808080, 0xFFFFFFFF, -2, 0x00000000}, Case{0x00000000, 0x000000FF, 0.002, 0x00000001}})
        EXPECT_EQ(ui_colour_mix(c.a, c.b, c.t), c.want) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST_F(UiList, AListThatCannotGrowKeepsItsContentAndLogsOnce) {
    LogReader log;
    ui_list_begin(&list, 10, 10);
    ui_fill_rect(&list, 1, 1, 2, 2, 0xFFFFFFFF);
    const UiVertex* vertices = list.vertices;
    // A list so large that the next growth would pass what one array may hold.
    const int32_t count = list.vertex_count, capacity = list.vertex_capacity;
    // Only the counters are raised; the array is as small as before. The growth has to be refused
    // before any vertex is read, copied or written.
    list.vertex_count = list.vertex_capacity = 30000000;
    EXPECT_EQ(ui_list_push(&list, 0, 6), nullptr);
    // The second failure goes through the rectangle writer, which must cope with a null push, and
    // it adds no second line to the log.
    ui_fill_rect(&list, 1, 1, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(list.vertices, vertices);
    EXPECT_EQ(list.vertex_count, 30000000);
    EXPECT_EQ(list.commands[0].vertex_count, 6);
    EXPECT_EQ(log.count("overlays: a draw list of 30000000 vertices could not grow by 6; what did not fit is "
                        "left out"),
              1);
    // The true numbers go back in, since with the raised ones a later begin and push would take
    // the small array to have room for millions.
    list.vertex_count = count;
    list.vertex_capacity = capacity;
}

} // namespace
