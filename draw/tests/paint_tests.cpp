// Paint: the frame list through the front end and paint to the renderer's DrawFrame, and the
// rules of passes, sorting, batching, culling, constants and panel lists.
#include "draw/tests/draw_fixture.h"
#include "runtime/game.h"
#include "online/roll.h"
#include <math.h>
#include <algorithm>

namespace {

// Captures strips, sorts and paints them, and checks the DrawFrame that reaches a recording
// renderer. The helpers build strips either directly from a StripState or through the game's
// context and header calls. Both paths fill the current frame list; paint() sorts it, paints it
// and returns the recorded copy. Cases that loop end with paint_swap_frame_lists, or one case's
// strips would still be in the list for the next. Frame state such as fog, plane depth and panel
// mode lives in globals, so a test sets it before the capture or paint that reads it.
class Paint : public RendererTest {
  protected:
    // The last frame the renderer was handed.
    const RecordedFrame& painted() {
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_FALSE(recorder.frames.empty());
        // Static, so the reference handed back when nothing was recorded outlives the call.
        static RecordedFrame none;
        // The reference points into a vector that grows with each frame, so a test must finish
        // with it before painting again or clearing the recorder.
        return recorder.frames.empty() ? none : recorder.frames.back();
    }
    // Sorts and paints the frame list.
    const RecordedFrame& paint() {
        // The sort is needed once per list: tests that change a slot afterwards call paint_frame
        // again without it.
        paint_sort_frame_lists();
        paint_frame();
        return painted();
    }
};

// Captures one strip under a panel word. The word applies to strips captured while it is set, so
// it goes back to 0 at once and later strips are unmarked. Word n files a late strip's triangles
// under panel list n - 1: word 3 is read back as list 2.
void strip(uint32_t list, const StripState& s, std::vector<CaptureVertex> v, uint32_t panel_word = 0) {
    paint_set_panel_word(panel_word);
    paint_capture_strip(list, &s, v.data(), uint32_t(v.size()), 0);
    paint_set_panel_word(0);
}

// A right triangle with legs of 10, signed area +100 by the reckoning of the culling test, and one
// z at all three corners, so its sort depth is plainly z.
std::vector<CaptureVertex> triangle(float x, float z) {
    return {vertex(x, 0, z), vertex(x + 10, 0, z), vertex(x, 10, z)};
}

// ---------------------------------------------------------------- the whole way

// A game strip as the drawing library makes one: a context compiled, its header written into
// the polygon batch's slot, the slot's words decoded, the vertices batched.
struct GameStrip {
    // The strips below use 0 for opaque, 2 for translucent and 4 for punch-through.
    int32_t list;
    int32_t shading; // bit 0 gouraud, bit 1 textured
    // A negative value leaves CONTEXT_SOURCE_BLEND out of the apply bits, so the compiled context
    // keeps its own default.
    int32_t source_blend;
    int32_t use_alpha;
    TextureRecord* texture;
    int32_t filter, clamp_uv;
    std::vector<CaptureVertex> vertices;
};

// Takes one strip down the game's path. The header is written through the batch's pointer into a
// local slot, so the words decoded are exactly those the front end wrote, and the state handed to
// the vertices owes nothing to GameStrip directly.
void draw_game_strip(const GameStrip& g) {
    PolygonContext c = {};
    c.apply = CONTEXT_STRIP_KIND | CONTEXT_LIST | CONTEXT_COLOUR_TYPE | CONTEXT_SHADING |
              CONTEXT_DEPTH_COMPARE | CONTEXT_CULL_MODE | CONTEXT_Z_WRITE_DISABLE | CONTEXT_FOG_MODE |
              CONTEXT_USE_ALPHA | CONTEXT_FILTER | CONTEXT_CLAMP_UV |
              (g.source_blend >= 0 ? uint32_t(CONTEXT_SOURCE_BLEND) : 0u);
    c.list = g.list;
    c.shading = g.shading;
    c.depth_compare = 6;
    c.fog_mode = 2;
    c.use_alpha = g.use_alpha;
    c.source_blend = g.source_blend;
    c.texture = g.texture;
    c.filter = g.filter;
    c.clamp_uv = g.clamp_uv;
    draw_compile_polygon_context(&c);
    DrawHeaderSlot slot = {};
    DrawPolygonBatch batch = {nullptr, &slot, nullptr};
    draw_write_polygon_header(&batch, &c);
    RenderState state;
    // The list type sits beside the header words in the slot and is passed separately.
    draw_decode_header(&state, int32_t(slot.list_type), slot.words);
    // The last argument is true only for the final vertex, which closes the strip; without it the
    // next strip's vertices would run on from this one.
    for (size_t i = 0; i < g.vertices.size(); ++i)
        draw_batch_vertex(&state, &g.vertices[i], i + 1 == g.vertices.size());
}

TEST_F(Paint, AKnownStripListBecomesTheExpectedDrawFrame) {
    // The registers: fog, its table, the background plane and its depth.
    DrawFogRegisters* fog = reinterpret_cast<DrawFogRegisters*>(gmem_fog_state());
    // The colour splits into 0x33, 0x66 and 0x99 over 255. Density 0x8001 is 0x80 / 128 times 2 to
    // the 1, which is 2.0.
    fog->colour = 0x336699;
    fog->density = 0x8001;
    uint32_t* table = reinterpret_cast<uint32_t*>(gmem_fog_table());
    // The two bytes of an entry differ and run in opposite directions, so swapped columns or a
    // reversed table would show in the constants.
    for (uint32_t i = 0; i < 128; ++i)
        table[i] = i << 8 | (255 - i);
    DrawBackgroundPlane* plane = reinterpret_cast<DrawBackgroundPlane*>(gmem_plane_colour());
    plane->length = DRAW_PLANE_UNTEXTURED_LENGTH;
    plane->vertex_words[3] = 0xFF102030;
    // The clear depth is this plane depth times the frame's depth scale: 0.5 * 0.25 = 0.125.
    reinterpret_cast<DrawChipState*>(gmem_render_state())->plane_depth = 0.5f;

    // An 8 x 8 twiddled 565 texture in handle 1.
    const TextureHandle h = texh_new(128);
    // 8 x 8 texels of two bytes make 128. With all bytes equal, the twiddled order cannot affect
    // the result.
    std::vector<uint8_t> texels(128, 0x1F);
    texh_write(h, 0, texels.data(), 128);
    TextureRecord texture = {};
    texture.format_bits = TEXTURE_565 << 27;
    // The record holds the handle times 8, while the texture word in the later tests carries the
    // handle itself in its low bits.
    texture.address = h * 8;

    // The lists are interleaved on purpose: D comes after the translucent strips, so the expected
    // order appears only if strips are regrouped by list.
    const GameStrip strips[] = {
        {0,
         1,
         -1,
         0,
         nullptr,
         0,
         0, // A: opaque, gouraud
         {vertex(10, 10, 0.5f, 0xFF112233), vertex(100, 10, 0.5f), vertex(10, 100, 0.5f),
          vertex(100, 100, 0.5f)}},
        {2,
         0,
         1,
         1,
         nullptr,
         0,
         0, // B: translucent, near
         {vertex(20, 20, 0.8f, 0x80FF0000), vertex(60, 20, 0.8f), vertex(20, 60, 0.8f)}},
        {2,
         0,
         1,
         1,
         nullptr,
         0,
         0, // C: the same state, farther, drawn after B
         {vertex(30, 30, 0.25f, 0x8000FF00), vertex(70, 30, 0.25f), vertex(30, 70, 0.25f)}},
        {0,
         1,
         -1,
         0,
         nullptr,
         0,
         0, // D: opaque after the translucent ones, nearest of all
         {vertex(200, 10, 3.0f, 0xFF445566), vertex(300, 10, 3.0f), vertex(200, 100, 3.0f)}},
        {4,
         2,
         -1,
         0,
         &texture,
         1,
         2, // E: punch-through, textured, bilinear, U clamped
         {vertex(400, 10, 1.0f, 0xFFFFFFFF, 0, 0), vertex(480, 10, 1.0f, 0xFFFFFFFF, 1, 0),
          vertex(400, 90, 1.0f, 0xFFFFFFFF, 0, 1), vertex(480, 90, 1.0f, 0xFFFFFFFF, 1, 1)}},
    };
    for (const GameStrip& g : strips)
        draw_game_strip(g);
    const RecordedFrame& f = paint();

    // Vertices: the frame list's order (A, D, then B, C, then E), each with its strip's flags.
    ASSERT_EQ(f.head.vertex_count, 17u);
    ASSERT_EQ(f.vertices.size(), 17u);
    // Seven vertices for A and D, six for B and C, four for E. The flags are the strip's, repeated
    // on each of its vertices.
    const uint32_t flags[17] = {0x280, 0x280, 0x280, 0x280, 0x280, 0x280, 0x280, 0x202, 0x202,
                                0x202, 0x202, 0x202, 0x202, 0x241, 0x241, 0x241, 0x241};
    const float xs[17] = {10, 100, 10, 100, 200, 300, 200, 20, 60, 20, 30, 70, 30, 400, 480, 400, 480};
    for (uint32_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.vertices[i].flags, flags[i]);
        EXPECT_EQ(f.vertices[i].x, xs[i]);
    }
    EXPECT_EQ(f.vertices[0].base_colour, 0xFF112233u);
    EXPECT_EQ(f.vertices[14].u, 1.0f);

    // Index triples: opaque (A's two, D's one), punch-through (E's two), translucent by depth
    // (C, the farther, before B).
    EXPECT_EQ(f.indices, (std::vector<uint32_t>{2,  0,  1,  3,  2,  1,  6,  4, 5, 15, 13,
                                                14, 16, 15, 14, 12, 10, 11, 9, 7, 8}));

    // Batches: A and D share a key; E has the slot; B and C share theirs.
    ASSERT_EQ(f.batches.size(), 3u);
    // First index and index count lead each row, and the runs join up: 0 + 9, 9 + 6, 15 + 6 = 21.
    // A and D merge although B and C were drawn between them, since batching follows the grouped
    // order. The last four values are blend, depth compare, depth write and late; a blend of -1
    // means none.
    const DrawBatch expected[3] = {
        {0, 9, -1, 0, 0, 0, -1, 6, 1, 0},
        {9, 6, 0, 1, 2, 0, -1, 6, 1, 0},
        {15, 6, -1, 0, 0, 0, 4 * 8 + 5, 6, 0, 0},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(memcmp(&f.batches[size_t(i)], &expected[i], sizeof(DrawBatch)), 0) << "batch " << i;

    // The constants' bytes.
    ASSERT_TRUE(f.has_constants);
    FrameConstants c;
    // The structs are compared as bytes, so padding and fields not named below must be zero too.
    memset(&c, 0, sizeof c);
    // Maps a 640 x 480 screen to -1..1 with y turned over: x = 640 gives 640 * 0.003125 - 1 = 1,
    // and y = 480 gives 1 - 2 = -1.
    c.screen_map[0] = 0.003125f;
    c.screen_map[1] = -0.0041666669f;
    c.screen_map[2] = -1.0f;
    c.screen_map[3] = 1.0f;
    // Halved from 1 until the nearest fits: 3.0, then 1.5, then 0.75, at a scale of 0.25.
    c.depth_scale = 0.25f; // the nearest 1/z is 3.0
    // Given as bit patterns because memcmp needs these floats exact to the last bit.
    const uint32_t threshold = 0x3F7F7F7F, grey = 0x3EFEFEFF;
    memcpy(&c.alpha_threshold, &threshold, 4);
    c.fog_colour[0] = 0x33 / 255.0f;
    c.fog_colour[1] = 0x66 / 255.0f;
    c.fog_colour[2] = 0x99 / 255.0f;
    c.fog_density = 2.0f;
    for (float& channel : c.vertex_fog)
        memcpy(&channel, &grey, 4);
    for (uint32_t i = 0; i < 128; ++i) {
        c.fog_table[i][0] = float(i) / 255.0f;
        c.fog_table[i][1] = float(255 - i) / 255.0f;
    }
    EXPECT_EQ(memcmp(&f.constants, &c, sizeof c), 0);

    EXPECT_EQ(f.head.clear_colour, 0xFF102030u);
    EXPECT_EQ(f.head.clear_depth, 0.125f);
    EXPECT_EQ(f.head.index_count, 21u);
    EXPECT_EQ(f.head.scanline_kind | f.head.mask | f.head.panels_over_layers | f.head.late_into_picture, 0u);

    ASSERT_EQ(recorder.uploads.size(), 1u) << "the texture converted once";
    // The upload went to the same slot that E's batch names by its number, 0.
    EXPECT_EQ(recorder.uploads[0].slot, tex_slot(0));
    EXPECT_EQ(recorder.uploads[0].levels, 1u);
    // Red is the low byte and alpha the high one. Red's five bits hold 3, and 3 * 255 / 31 is cut
    // to 24; green's six hold 56, and 56 * 255 / 63 is cut to 226.
    EXPECT_EQ(recorder.uploads[0].pixels[0], 0xFFFFE218u) << "565 texel 0x1F1F: red 24, green 226, blue 255";
}

// ---------------------------------------------------------------- edge cases

TEST_F(Paint, NothingToDrawGivesOnlyTheClearColour) {
    DrawBackgroundPlane* plane = reinterpret_cast<DrawBackgroundPlane*>(gmem_plane_colour());
    plane->length = DRAW_PLANE_UNTEXTURED_LENGTH;
    // The zero top byte must survive into the clear colour; nothing fills it in as opaque.
    plane->vertex_words[3] = 0x00ABCDEF;
    reinterpret_cast<DrawChipState*>(gmem_render_state())->plane_depth = 0.5f;
    const struct {
        const char* name;
        void (*draw)(void);
    } cases[] = {
        {"modifier volumes only", [] { capture(LIST_TRANSLUCENT_MODIFIER, 6); }},
        {"two-vertex strips only", [] { capture(LIST_OPAQUE, 2); }},
        {"nothing", [] {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Emptied for each case, so painted() can only return a frame this case produced.
        recorder.frames.clear();
        k.draw();
        const RecordedFrame& f = paint();
        EXPECT_EQ(f.head.clear_colour, 0x00ABCDEFu);
        EXPECT_EQ(f.head.batch_count, 0u);
        EXPECT_EQ(f.head.vertex_count, 0u);
        EXPECT_EQ(f.head.constants, nullptr);
        // The plane depth of 0.5 is not used when nothing is drawn; the clear depth is 0.
        EXPECT_EQ(f.head.clear_depth, 0.0f);
        paint_swap_frame_lists();
    }
}

TEST_F(Paint, OddTrianglesKeepTheirWinding) {
    StripState s = strip_state();
    // Triangle t takes vertices t, t + 1 and t + 2. Even ones are listed as t + 2, t, t + 1 and
    // odd ones as t + 2, t + 1, t, because each step along a strip reverses the winding: triangle
    // 3 becomes 5, 4, 3.
    strip(LIST_OPAQUE, s,
          {vertex(0, 0, 1), vertex(1, 0, 1), vertex(0, 1, 1), vertex(1, 1, 1), vertex(0, 2, 1),
           vertex(1, 2, 1)});
    EXPECT_EQ(paint().indices, (std::vector<uint32_t>{2, 0, 1, 3, 2, 1, 4, 2, 3, 5, 4, 3}));
}

TEST_F(Paint, TranslucentTrianglesSortFarthestFirstAndEqualDepthsKeepTheirOrder) {
    StripState s = strip_state();
    strip(LIST_TRANSLUCENT, s, triangle(0, 0.5f));  // vertices 0-2
    strip(LIST_TRANSLUCENT, s, triangle(20, 0.5f)); // 3-5, same depth
    strip(LIST_TRANSLUCENT, s, triangle(40, 0.1f)); // 6-8, farther
    // Depth is 1/z, so smaller is farther. One corner at 0.2 puts the triangle between 0.1 and
    // 0.5; the corners' mean of about 0.67 would have put it last.
    strip(LIST_TRANSLUCENT, s, {vertex(60, 0, 0.9f), vertex(70, 0, 0.2f), vertex(60, 10, 0.9f)}); // depth 0.2
    // A single corner that is not a number makes the whole triangle the farthest, so it is drawn
    // first.
    strip(LIST_TRANSLUCENT, s, {vertex(80, 0, NAN), vertex(90, 0, 1), vertex(80, 10, 1)});        // no depth
    EXPECT_EQ(paint().indices, (std::vector<uint32_t>{14, 12, 13, 8, 6, 7, 11, 9, 10, 2, 0, 1, 5, 3, 4}));
}

// Many translucent triangles over depths that repeat, of both signs and zeros, infinite and not
// numbers: the order is a stable sort by depth, a depth that is not a number the farthest.
TEST_F(Paint, ManyTranslucentTrianglesSortAsAStableSortByDepth) {
    // -0.0 and 0.0 compare equal, as do NaN and -INFINITY after the mapping below, so these pairs
    // must keep the order they were drawn in.
    const float depths[] = {0.5f, -0.0f, 0.0f, 0.25f, -1.0f, INFINITY, -INFINITY, NAN, 1.0e-30f, 0.5f, 3.0f};
    StripState s = strip_state();
    std::vector<float> drawn;
    // A fixed seed and unsigned wrap-around give the same sequence on each run. The high bits are
    // used because the low bits of such a generator repeat quickly.
    uint32_t x = 7;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245u + 12345u;
        const float z = depths[(x >> 16) % (sizeof depths / sizeof depths[0])];
        strip(LIST_TRANSLUCENT, s, triangle(float(i % 60), z));
        // NaN becomes -INFINITY here because comparing NaN with < would break the strict ordering
        // std::stable_sort requires.
        drawn.push_back(isnan(z) ? -INFINITY : z);
    }
    std::vector<uint32_t> order(drawn.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return drawn[a] < drawn[b]; });
    std::vector<uint32_t> expected;
    // Each triangle is a strip of its own, so triangle t owns vertices 3t to 3t + 2, listed in the
    // even triangle's order.
    for (uint32_t t : order)
        expected.insert(expected.end(), {3 * t + 2, 3 * t, 3 * t + 1});
    EXPECT_EQ(paint().indices, expected);
}

TEST_F(Paint, DepthScaleHalvesUntilTheNearestFits) {
    // 1.0 itself fits and is not halved; 1.5 needs one halving and 3.0 two. Neither 2.0e30 nor
    // -4.0 brings the scale down.
    const struct {
        float nearest;
        float scale;
    } cases[] = {{3.0f, 0.25f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {1.5f, 0.5f}, {2.0e30f, 1.0f}, {-4.0f, 1.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.nearest);
        StripState s = strip_state();
        strip(LIST_OPAQUE, s, triangle(0, k.nearest));
        // A farther triangle drawn last, so the scale must come from the nearest depth in the
        // frame and not the latest.
        strip(LIST_OPAQUE, s, triangle(0, 0.25f));
        EXPECT_EQ(paint().constants.depth_scale, k.scale);
        paint_swap_frame_lists();
    }
}

TEST_F(Paint, FogDensityIsItsMantissaTimesTwoToItsExponentOver128) {
    // The high byte is the mantissa and the low byte a signed exponent: 0x40FF is 64 / 128 * 2^-1
    // = 0.25, and 0xFF09 is 255 / 128 * 2^9 = 1020.
    const struct {
        uint32_t density;
        float value;
    } cases[] = {{0x8001, 2.0f}, {0x40FF, 0.25f}, {0xFF09, 1020.0f}, {0x4000, 0.5f}, {0x0000, 0.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.density);
        reinterpret_cast<DrawFogRegisters*>(gmem_fog_state())->density = k.density;
        // Something must be drawn, since an empty frame carries no constants.
        capture(LIST_OPAQUE, 3);
        EXPECT_EQ(paint().constants.fog_density, k.value);
        paint_swap_frame_lists();
    }
}

TEST_F(Paint, CrtFilterAndPanelModeDecideLatePassesAndTheFrameFlags) {
    struct CrtCase {
        int32_t crt;
        int32_t panel_mode;
        uint32_t scene_mark;
        uint32_t scanline, mask, late_into_picture, panels_over_layers;
        int32_t late; // the panel strip's batch
    };
    // A filter takes effect only in a frame with a scene mark: crt 2 without one changes nothing.
    // Filters 1 and 2 set the scanline kind and 3 sets the mask. Panel mode 1 or 2 makes the panel
    // strip late without a filter, and mode 2 puts panels over the layers, even with a filter on,
    // in place of sending them into the picture.
    const CrtCase cases[] = {
        {0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 0, 1, 0, 1}, {2, 0, 1, 2, 0, 1, 0, 1},
        {3, 0, 1, 0, 1, 1, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 1},
        {0, 2, 0, 0, 0, 0, 1, 1}, {2, 2, 1, 2, 0, 0, 1, 1},
    };
    for (const CrtCase& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "crt " << k.crt << " panel mode " << k.panel_mode << " scene " << k.scene_mark);
        port_settings.crt_filter = k.crt;
        paint_set_panel_mode(k.panel_mode);
        paint_set_scene_mark(k.scene_mark);
        capture(LIST_OPAQUE, 3);
        // Cleared before the panel strip, so only the first strip carries the scene mark.
        paint_set_scene_mark(0);
        StripState s = strip_state();
        // Without a compare of its own this strip would merge with the first whenever neither is
        // late, and the batch count would vary by case.
        s.depth_compare = 5; // a key of its own
        strip(LIST_OPAQUE, s, triangle(50, 1), 2);
        const RecordedFrame& f = paint();
        EXPECT_EQ(f.head.scanline_kind, k.scanline);
        EXPECT_EQ(f.head.mask, k.mask);
        EXPECT_EQ(f.head.late_into_picture, k.late_into_picture);
        EXPECT_EQ(f.head.panels_over_layers, k.panels_over_layers);
        ASSERT_EQ(f.batches.size(), 2u) << "the strips' keys differ by the late bit or not at all";
        EXPECT_EQ(f.batches.back().late, k.late);
        paint_swap_frame_lists();
    }
}

TEST_F(Paint, LateTrianglesAreListedByPanelAndAFrameWithoutThemLeavesTheLists) {
    paint_set_panel_mode(1);
    StripState s = strip_state();
    strip(LIST_OPAQUE, s, triangle(0, 1), 1);
    strip(LIST_TRANSLUCENT, s, {vertex(5, 5, 1), vertex(6, 5, 1), vertex(5, 6, 1), vertex(6, 6, 1)}, 3);
    strip(LIST_OPAQUE, s, triangle(30, 1), 9); // no panel list of its own: drawn, not listed
    const RecordedFrame& f = paint();
    EXPECT_EQ(f.batches.size(), 2u);
    // Room for four triangles of three corners, matching the largest max passed below.
    double xs[12], ys[12];
    ASSERT_EQ(paint_panel_triangles(0, xs, ys, 4), 1);
    // Corners come back in strip order, not in the rotated order of the index list: x reads 0, 10,
    // 0.
    EXPECT_EQ(xs[1], 10.0);
    EXPECT_EQ(ys[2], 10.0);
    ASSERT_EQ(paint_panel_triangles(2, xs, ys, 4), 2);
    EXPECT_EQ(xs[3], 6.0) << "the second triangle's first vertex";
    EXPECT_EQ(paint_panel_triangles(2, xs, ys, 1), 1) << "at most max";
    // Word 9 would be list 8, which does not exist; a list number outside the range gives 0 and no
    // triangles.
    EXPECT_EQ(paint_panel_triangles(8, xs, ys, 4), 0);
    EXPECT_EQ(paint_panel_triangles(-1, xs, ys, 4), 0);

    paint_swap_frame_lists();
    // From here the earlier frame reference must not be used, since painting again can move the
    // recorded frames.
    strip(LIST_OPAQUE, s, triangle(0, 1));
    paint();
    EXPECT_EQ(paint_panel_triangles(2, xs, ys, 4), 2) << "no late strip: the lists stay";
    paint_swap_frame_lists();
    strip(LIST_OPAQUE, s, triangle(0, 1), 2);
    paint();
    EXPECT_EQ(paint_panel_triangles(2, xs, ys, 4), 0) << "the first late strip empties them";
    EXPECT_EQ(paint_panel_triangles(1, xs, ys, 4), 1);
}

TEST_F(Paint, CullingByModeAreaAndTolerance) {
    // Compared with the size of the signed area: tiny has 0.1 * 0.1 = 0.01, under 0.02, and is
    // culled in modes 1 to 3 whichever way it winds.
    reinterpret_cast<DrawChipState*>(gmem_render_state())->cull_tolerance = 0.02f;
    const CaptureVertex positive[3] = {vertex(0, 0, 1), vertex(10, 0, 1), vertex(0, 10, 1)}; // area 100
    const CaptureVertex negative[3] = {vertex(0, 0, 1), vertex(0, 10, 1), vertex(10, 0, 1)}; // area -100
    const CaptureVertex tiny[3] = {vertex(0, 0, 1), vertex(0.1f, 0, 1), vertex(0, 0.1f, 1)}; // area 0.01
    const struct {
        uint32_t mode;
        int positive, negative, tiny;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 1, 1}, {3, 1, 0, 1}};
    // Mode 0 culls nothing, mode 1 only what is under the tolerance, mode 2 also negative areas
    // and mode 3 also positive ones.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        EXPECT_EQ(paint_cull_triangle(k.mode, positive, 0), k.positive);
        EXPECT_EQ(paint_cull_triangle(k.mode, negative, 0), k.negative);
        EXPECT_EQ(paint_cull_triangle(k.mode, tiny, 0), k.tiny);
    }
    // Along a strip the second triangle's winding is taken as the first's.
    const CaptureVertex strip4[4] = {vertex(0, 0, 1), vertex(10, 0, 1), vertex(0, 10, 1), vertex(10, 10, 1)};
    // Triangle 1 uses vertices 1 to 3, whose raw area is -100 against +100 for triangle 0, so its
    // sign has to be turned before the test.
    EXPECT_EQ(paint_cull_triangle(2, strip4, 0), paint_cull_triangle(2, strip4, 1));
    EXPECT_EQ(paint_cull_triangle(3, strip4, 0), paint_cull_triangle(3, strip4, 1));
    // Guards the two lines above against passing merely because the answer never changes.
    EXPECT_NE(paint_cull_triangle(2, strip4, 0), paint_cull_triangle(3, strip4, 0));
}

TEST_F(Paint, BatchesFollowTheListsRules) {
    StripState zwd = strip_state();
    // The same state goes into the opaque and punch-through lists: the opaque list honours both
    // settings, punch-through overrides both.
    zwd.z_write_disable = 1;
    zwd.depth_compare = 3;
    StripState blend = strip_state();
    blend.source_blend = 2;
    blend.destination_blend = 7;
    blend.depth_compare = 3;
    strip(LIST_OPAQUE, zwd, triangle(0, 1));
    strip(LIST_TRANSLUCENT, blend, triangle(0, 1));
    strip(LIST_PUNCH_THROUGH, zwd, triangle(0, 1));
    const RecordedFrame& f = paint();
    ASSERT_EQ(f.batches.size(), 3u);
    // opaque: its own compare, no write; punch-through: compare 6, write; translucent: 6, no write
    EXPECT_EQ(f.batches[0].depth_compare, 3);
    EXPECT_EQ(f.batches[0].depth_write, 0);
    EXPECT_EQ(f.batches[0].blend, -1);
    EXPECT_EQ(f.batches[1].depth_compare, 6);
    EXPECT_EQ(f.batches[1].depth_write, 1);
    EXPECT_EQ(f.batches[2].depth_compare, 6);
    EXPECT_EQ(f.batches[2].depth_write, 0);
    EXPECT_EQ(f.batches[2].blend, 2 * 8 + 7);
    // Vertices run opaque, translucent, punch-through, so vertex 6 is the punch-through strip's
    // first, although its batch comes second.
    EXPECT_EQ(f.vertices[6].flags & DRAW_VERTEX_PUNCH_THROUGH, DRAW_VERTEX_PUNCH_THROUGH);
}

// A converted slot with a transparent replacement picture is filtered in the shader (bit 10
// and its addressing) wherever its alpha shows.
TEST_F(Paint, TransparentReplacementPicturesCarryTheirAddressing) {
    const TextureHandle h = texh_new(128);
    struct TransparencyCase {
        const char* name;
        uint32_t list;
        uint8_t instruction, ignore_alpha, source, destination, transparency;
        uint32_t expected;
    };
    // Flip U is set as well but leaves no bit, since clamping wins on that axis. The whole comes
    // to 0x6400.
    const uint32_t addressing = 1u << 10 | 2u << 12 | 1u << 14; // U clamped, V flipped
    // Alpha counts in the punch-through list, in a translucent blend that uses it and in an opaque
    // decal. Blending one over zero, modulating in the opaque list or ignoring the texture's alpha
    // leaves the bits clear.
    const TransparencyCase cases[] = {
        {"punch-through", LIST_PUNCH_THROUGH, 0, 0, 0, 0, 1, addressing},
        {"translucent", LIST_TRANSLUCENT, 0, 0, 4, 5, 1, addressing},
        {"translucent one over zero", LIST_TRANSLUCENT, 0, 0, 1, 0, 1, 0},
        {"opaque decal", LIST_OPAQUE, 2, 0, 0, 0, 1, addressing},
        {"opaque modulate", LIST_OPAQUE, 1, 0, 0, 0, 1, 0},
        {"texture alpha ignored", LIST_PUNCH_THROUGH, 0, 1, 0, 0, 1, 0},
        {"no transparency mark", LIST_PUNCH_THROUGH, 0, 0, 0, 0, 0, 0},
    };
    for (const TransparencyCase& k : cases) {
        SCOPED_TRACE(k.name);
        StripState s = strip_state(TEXTURE_565 << 27 | h);
        s.textured = 1;
        s.shading_instruction = k.instruction;
        s.ignore_texture_alpha = k.ignore_alpha;
        s.source_blend = k.source;
        s.destination_blend = k.destination;
        s.clamp_u = 1;
        s.flip_u = 1;
        s.flip_v = 1;
        strip(k.list, s, triangle(0, 1));
        paint_sort_frame_lists();
        // The slot is made by the first paint; its mark is set as a replacement would.
        paint_frame();
        // Written in each case, 0 included, so a mark from an earlier case cannot linger in the
        // slot.
        tex_slot(0)->transparency = k.transparency;
        paint_frame();
        const uint32_t bits = painted().vertices[0].flags & 0xFC00;
        EXPECT_EQ(bits, k.expected);
        paint_swap_frame_lists();
    }
}

TEST_F(Paint, TheSlotsSmallerLevelsMakeTheFilterTwo) {
    const TextureHandle h = texh_new(128);
    StripState s = strip_state(TEXTURE_565 << 27 | h);
    s.textured = 1;
    strip(LIST_OPAQUE, s, triangle(0, 1));
    paint();
    EXPECT_EQ(painted().batches[0].filter, 0);
    EXPECT_EQ(painted().batches[0].slot, 0);
    // The filter is chosen while painting, so changing the slot and painting again is enough, with
    // no new sort.
    tex_slot(0)->levels = 1;
    paint_frame();
    EXPECT_EQ(painted().batches[0].filter, 2);
}

TEST_F(Paint, AFailedUploadDrawsWithNoSlot) {
    const TextureHandle h = texh_new(128);
    StripState s = strip_state(TEXTURE_565 << 27 | h);
    s.textured = 1;
    strip(LIST_OPAQUE, s, triangle(0, 1));
    // With this answer the recorder clears the slot's texture and returns 0, so the batch falls
    // back to slot -1 while its vertices keep the textured flag.
    recorder.answers[SLOT_UPLOAD] = 0;
    const RecordedFrame& f = paint();
    ASSERT_EQ(f.batches.size(), 1u);
    EXPECT_EQ(f.batches[0].slot, -1);
    EXPECT_EQ(f.vertices[0].flags & DRAW_VERTEX_TEXTURED, DRAW_VERTEX_TEXTURED) << "still textured";
}

TEST_F(Paint, ARepaintPaintsThePreviousFrame) {
    capture(LIST_OPAQUE, 3, 0, 1);
    paint_sort_frame_lists();
    // The swap turns the captured list into the previous one, which is what paint_repaint draws;
    // nothing has been painted until then.
    paint_swap_frame_lists();
    paint_repaint();
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0].head.vertex_count, 3u);
    EXPECT_EQ(paint_repainting, 0);
}

// ---------------------------------------------------------------- the frame's end

TEST_F(Paint, RunPaintsUnlessSkippedAndCountsEveryCall) {
    capture(LIST_OPAQUE, 3);
    const PaintRunTotals before = paint_run_totals;
    paint_skip = 1;
    paint_run();
    EXPECT_TRUE(recorder.frames.empty());
    paint_skip = 0;
    paint_run();
    EXPECT_EQ(recorder.frames.size(), 1u);
    // The skipped call counts too, hence two more runs but one frame.
    EXPECT_EQ(paint_run_totals.runs, before.runs + 2);
    // At least, not more than: the paint may be too short to add measurable time.
    EXPECT_GE(paint_run_totals.paint_ms, before.paint_ms);
}

TEST_F(Paint, TheGamesFrameEndPaintsUnlessARollbackRunsItAgainAndAlwaysSwaps) {
    for (uint32_t again : {0u, 1u}) {
        SCOPED_TRACE(again);
        recorder.frames.clear();
        capture(LIST_TRANSLUCENT, 3, 0, 5);
        roll_resimulating = again;
        game_yield(MAIN_LOOP_START_UP); // no fiber: it returns
        // A global, set back at once so that later frames and tests do not count as a rollback's.
        roll_resimulating = 0;
        EXPECT_EQ(recorder.frames.size(), again ? 0u : 1u);
        if (!again) {
            EXPECT_EQ(recorder.frames[0].head.vertex_count, 3u) << "sorted before paint";
        }
        // Swapped in both cases: even when a rollback's frame is not painted, its strips must not
        // pile up in the next frame's list.
        EXPECT_EQ(paint_capture_counts().strips, 0u) << "swapped";
        EXPECT_EQ(paint_capture_counts().previous_records, 1u);
    }
    // The frame's end armed the polygon batch's header slot for the front end.
    DrawPolygonBatch* batch = reinterpret_cast<DrawPolygonBatch*>(gmem_polygon_batch());
    ASSERT_NE(batch->header, nullptr);
    PolygonContext c = {};
    // Only the list is applied, so the 4 read back below must have come through the slot the
    // frame's end installed.
    c.apply = CONTEXT_LIST;
    c.list = 4;
    draw_compile_polygon_context(&c);
    draw_write_polygon_header(batch, &c);
    EXPECT_EQ(batch->header->list_type, 4u);
}

} // namespace
