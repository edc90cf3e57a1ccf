// The power gauges' pixel alignment over collected gauge polygons built in the test.
#include "draw/clipper.h"
#include "draw/gauge.h"
#include "draw/tests/draw_fixture.h"
#include <math.h>

namespace {

// A fixture for the gauge step: the tests append vertex groups or edge points to the global
// draw_collected, choose the side and groove through draw_mesh_modes, run the step, then read the
// moved vertices and draw_gauge_records back.
class Gauge : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        draw_clipper_reset_for_tests();
        // paint_metrics is a global that set_picture_height overwrites, so TearDown puts this copy
        // back.
        saved_metrics = paint_metrics;
        set_picture_height(1080); // J = 2.25
        // Header 0 goes to list 0 and header 1 to list 2; group() refers to them by these indexes.
        draw_decode_header(&draw_collected.headers[0], 0, opaque_words);
        draw_decode_header(&draw_collected.headers[1], 2, translucent_words);
        draw_collected.header_count = 2;
    }
    void TearDown() override {
        paint_metrics = saved_metrics;
        draw_clipper_reset_for_tests();
        DrawTest::TearDown();
    }
    static void set_picture_height(int32_t h) {
        paint_metrics.measured = 1;
        paint_metrics.picture_height = h;
    }
    // Mode -1 is the left side and uses index 0 of the gauge records; mode 1 is the right side and
    // uses index 1.
    static void side(int32_t mode, int32_t groove) {
        draw_mesh_modes.collect_mode = mode;
        draw_mesh_modes.collect_groove = groove;
    }
    // A group of vertices under header 0 (opaque) or 1 (translucent), the last one ending it.
    static void group(int32_t header, std::initializer_list<std::pair<float, float>> points) {
        uint32_t i = 0;
        for (const auto& p : points) {
            CollectedVertex& v = draw_collected.vertices[draw_collected.vertex_count++];
            v = CollectedVertex{};
            v.vertex = vertex(p.first, p.second, 1.0f);
            v.header = header;
            // The pre-increment counts the vertex just stored, so in a group of four the mark is
            // set when i becomes 4.
            v.end = ++i == points.size();
        }
    }
    // Vertices go left, right, left, right, so x_of(first) is a bar's left edge and x_of(first +
    // 1) its right. The height of 10 is over the limit of 5 that GroupBoxesAndBars checks.
    static void bar(float x, float width) { group(0, {{x, 0}, {x + width, 0}, {x, 10}, {x + width, 10}}); }
    // At 5 tall this is too low to count as a bar; under header 1 it stands for a piece of the
    // gauge's fill.
    static void quad(int32_t header, float x0, float x1) {
        group(header, {{x0, 0}, {x1, 0}, {x0, 5}, {x1, 5}});
    }
    static float x_of(uint32_t i) { return draw_collected.vertices[i].vertex.x; }

    WindowMetrics saved_metrics;
    const uint32_t opaque_words[4] = {0x80000000u, 0, 0, 0};
    const uint32_t translucent_words[4] = {0x82000000u, 0, 0, 0};
};

TEST_F(Gauge, A1080LinePictureSpacesTheBarsTwentyThreePixelsApartTwoWide) {
    side(-1, 3);
    for (int k = 24; k >= 0; --k) // found right to left: sorted by their left x
        bar(100.0f + 10.0f * float(k), 0.5f);
    draw_gauge_snap();
    const float J = 2.25f;
    float previous_left = 0.0f;
    for (int k = 0; k < 25; ++k) {
        // The bars went in from k = 24 down, four vertices apiece, so bar 0 starts at vertex 96.
        // Snapping rewrites x in place and leaves the vertices in the order they were collected.
        const uint32_t first = uint32_t(4 * (24 - k));
        const float left = x_of(first) * J, right = x_of(first + 1) * J;
        SCOPED_TRACE(k);
        EXPECT_NEAR(left, roundf(left), 1e-3f) << "on a whole pixel";
        EXPECT_NEAR(right - left, 2.0f, 1e-3f);
        if (k > 0) {
            // The bars lie 10 units apart, which is 22.5 pixels and rounds to 23.
            EXPECT_NEAR(left - previous_left, 23.0f, 1e-3f);
        }
        previous_left = left;
        EXPECT_EQ(draw_collected.vertices[first].skip, k == 24 ? 1 : 0) << "the 25th bar is not drawn";
    }
    const DrawGaugeRange& range = draw_gauge_records.range[0];
    EXPECT_EQ(range.set, 1);
    EXPECT_EQ(range.groove, 3);
    // One spacing before the first bar's right edge: 100.5 - 10. The high end is one spacing after
    // the last bar's left edge: 340 + 10.
    EXPECT_EQ(range.from_low, 90.5f);
    EXPECT_EQ(range.from_high, 350.0f);
    EXPECT_EQ(range.to_low, 204.0f / J) << "whole(90.5 x 2.25)";
    // 204 + 575 - 2 = 777 pixels: 25 whole spacings less the two-pixel bar width.
    EXPECT_EQ(range.to_high, (204.0f + 25.0f * 23.0f - 2.0f) / J);

    draw_gauge_align();
    EXPECT_EQ(frame_records().size(), 24u) << "24 bars emitted";
    EXPECT_EQ(draw_collected.vertex_count, 0u);
}

TEST_F(Gauge, TheRightSideEndsAtItsLastWholePixel) {
    side(1, 5);
    for (int k = 0; k < 3; ++k)
        bar(400.0f + 9.0f * float(k), 1.0f);
    draw_gauge_snap();
    const DrawGaugeRange& range = draw_gauge_records.range[1];
    ASSERT_EQ(range.set, 1);
    // L = whole(9 x 2.25) = 20, f = 2; from-high = 418 + 9; l = whole(427 x 2.25) - (24 x 20 - 2).
    const float l = floorf(427.0f * 2.25f + 0.5f) - (24.0f * 20.0f - 2.0f);
    // 427 x 2.25 = 960.75 rounds to 961, and 961 - 478 gives l = 483. Adding the 478 again puts
    // the high end at pixel 961, so on this side the rounding is anchored at the high end and the
    // low end follows from it.
    EXPECT_EQ(range.to_low, l / 2.25f);
    EXPECT_EQ(range.to_high, (l + 24.0f * 20.0f - 2.0f) / 2.25f);
    EXPECT_EQ(draw_gauge_records.range[0].set, 0) << "the other side is left alone";
}

TEST_F(Gauge, ASingleDividerIsSnappedAloneAndClearsTheRange) {
    side(-1, 3);
    // A range left by an earlier frame, in the order set, groove, from low, from high, to low, to
    // high. It would stretch x by 600 / 500, taking the quad's 120 to 144, so an unmoved 120 shows
    // that the range was cleared before the fill was mapped.
    draw_gauge_records.range[0] = {1, 3, 0.0f, 500.0f, 0.0f, 600.0f};
    bar(100.3f, 0.9f);
    quad(1, 120.0f, 130.0f);
    draw_gauge_snap();
    EXPECT_EQ(x_of(0), 226.0f / 2.25f) << "whole(100.3 x 2.25)";
    EXPECT_EQ(x_of(1), 228.0f / 2.25f) << "two pixels wide";
    EXPECT_EQ(draw_gauge_records.range[0].set, 0);
    EXPECT_EQ(x_of(4), 120.0f) << "fill quads are not remapped without a range";
}

TEST_F(Gauge, FillQuadsFollowTheRangeUnlessWideOrOfAnotherGroove) {
    side(-1, 3);
    // The factor of 2 is (611 - 91) / (350 - 90) = 520 / 260.
    draw_gauge_records.range[0] = {1, 3, 90.0f, 350.0f, 91.0f, 351.0f + 260.0f};
    quad(1, 120.0f, 130.0f); // mapped: x' = 91 + (x - 90) x 2
    quad(1, 100.0f, 250.0f); // wider than 100: left alone
    quad(1, 89.0f, 95.0f);   // its outer (left) edge at the range's low end: one more unit out
    draw_gauge_snap();
    EXPECT_EQ(x_of(0), 151.0f);
    EXPECT_EQ(x_of(1), 171.0f);
    EXPECT_EQ(x_of(4), 100.0f);
    EXPECT_EQ(x_of(5), 250.0f);
    // 91 - 2 - 1 = 88. The extra unit goes to the outer edge alone; the inner edge at 95 maps
    // plainly to 101.
    EXPECT_EQ(x_of(8), 91.0f + (89.0f - 90.0f) * 2.0f - 1.0f);
    EXPECT_EQ(x_of(9), 91.0f + (95.0f - 90.0f) * 2.0f);

    // Flushing empties the collection, so the next quad starts at vertex 0 again while the range
    // stays in force.
    draw_flush_collected();
    side(-1, 4);
    quad(1, 120.0f, 130.0f);
    draw_gauge_snap();
    EXPECT_EQ(x_of(0), 120.0f) << "the range was made for another groove";
}

// From the outermost point (200, 110) the point (198, 90) lies 20 away in y and 2 in x, a ratio of
// 10. The others reach 2.5, 2 and 0.5, so the edge ends at (198, 90).
TEST_F(Gauge, TheEndEdgeRunsFromTheOutermostPointToTheOneLeaningFurthest) {
    const float points[][2] = {{196, 100}, {200, 110}, {195, 100}, {198, 90}, {199, 109.5f}};
    struct Case {
        int32_t mode;
        float sign; // the right side is the mirror image
    };
    for (const Case& c : {Case{-1, 1.0f}, Case{1, -1.0f}}) {
        SCOPED_TRACE(c.mode);
        side(c.mode, 3);
        for (const auto& p : points) {
            float* q = draw_collected.points[draw_collected.point_count++];
            q[0] = c.sign * p[0];
            q[1] = p[1];
        }
        draw_gauge_align();
        const DrawGaugeEdge& edge = draw_gauge_records.edge[c.mode > 0];
        EXPECT_EQ(edge.set, 1);
        EXPECT_EQ(edge.x1, c.sign * 200.0f);
        EXPECT_EQ(edge.y1, 110.0f) << "ties go to the larger y";
        EXPECT_EQ(edge.x2, c.sign * 198.0f);
        EXPECT_EQ(edge.y2, 90.0f);
        EXPECT_EQ(draw_collected.point_count, 0u);
    }
    // A lone point gives no edge: the record stays as it was.
    draw_gauge_records.edge[0] = {};
    side(-1, 3);
    draw_collected.points[0][0] = 10.0f;
    draw_collected.point_count = 1;
    draw_gauge_align();
    // The record was zeroed after the loop had set it, so a 0 here shows that one point wrote
    // nothing, though the point itself was still consumed.
    EXPECT_EQ(draw_gauge_records.edge[0].set, 0);
    EXPECT_EQ(draw_collected.point_count, 0u);
}

TEST_F(Gauge, GroupBoxesAndBars) {
    float box[4];
    // An empty range keeps the starting values, a minimum above and a maximum below real
    // coordinates, so the first vertex replaces both.
    draw_group_box(5, 5, box);
    EXPECT_EQ(box[0], 1e9f);
    EXPECT_EQ(box[1], -1e9f);
    bar(10.0f, 1.4f);                                 // a bar
    bar(20.0f, 1.5f);                                 // not narrower than 1.5
    group(0, {{30, 0}, {31, 0}, {30, 5}, {31, 5}});   // not taller than 5
    group(1, {{40, 0}, {41, 0}, {40, 10}, {41, 10}}); // translucent
    group(0, {{50, 0}, {51, 0}, {50, 10}});           // three vertices
    // The arguments are a first vertex and one past the last. Each of the four refused groups
    // breaks one condition: width under 1.5, height over 5, an opaque header, four vertices.
    EXPECT_EQ(draw_group_is_bar(0, 4), 1);
    EXPECT_EQ(draw_group_is_bar(4, 8), 0);
    EXPECT_EQ(draw_group_is_bar(8, 12), 0);
    EXPECT_EQ(draw_group_is_bar(12, 16), 0);
    EXPECT_EQ(draw_group_is_bar(16, 19), 0);
    // The box is laid out as lowest x, highest x, lowest y, highest y.
    draw_group_box(0, 4, box);
    EXPECT_EQ(box[0], 10.0f);
    EXPECT_EQ(box[1], 11.4f);
    EXPECT_EQ(box[3], 10.0f);
}

} // namespace
