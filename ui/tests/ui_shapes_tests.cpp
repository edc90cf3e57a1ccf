// The shape writers: each writer's quad, shape coordinates, parameters, colours and kind, and
// the rules that skip a shape.
#include "ui/tests/ui_fixture.h"
#include <functional>
#include <math.h>
#include <string.h>

namespace {

using UiShapes = UiTest;

// Alpha is the top byte: C1 is opaque and C2 about half so. NONE keeps its colour bytes set, so a
// writer that compares the whole word with 0, not just the alpha, fails the skip tests.
const uint32_t C1 = 0xFF336699u, C2 = 0x80402010u, NONE = 0x00FFFFFFu; // NONE: colour bytes, alpha 0

// Reads a colour's bits as a float without converting the value, as the writers do when they store
// a third colour in a float parameter.
float f(uint32_t word) {
    float out;
    memcpy(&out, &word, 4);
    return out;
}

// The place on the screen and the shape coordinate that belongs to it. Corners go round from the
// top left: top-right, bottom-right, bottom-left.
struct Corner {
    double x, y, u, v;
};

// One writer's call and all it should produce: write runs the call, and the other fields are
// compared with the vertices.
struct Shape {
    const char* what;
    std::function<void(UiDrawList*)> write;
    Corner corners[4];
    float params[4];
    uint32_t colour1, colour2, kind;
};

// A quad centred on (cx, cy) reaching hx, hy with u, v from the centre.
void centred(Corner out[4], double cx, double cy, double hx, double hy) {
    out[0] = {cx - hx, cy - hy, -hx, -hy};
    out[1] = {cx + hx, cy - hy, hx, -hy};
    out[2] = {cx + hx, cy + hy, hx, hy};
    out[3] = {cx - hx, cy + hy, -hx, hy};
}

// Packs a row of the table. p must hold four values, as they are read without a check; the corners
// are copied, so several rows can share one array.
Shape shape(const char* what, std::function<void(UiDrawList*)> write, const Corner (&c)[4],
            std::vector<float> p, uint32_t c1, uint32_t c2, uint32_t kind) {
    Shape s{what, std::move(write), {c[0], c[1], c[2], c[3]}, {p[0], p[1], p[2], p[3]}, c1, c2, kind};
    return s;
}

TEST_F(UiShapes, EachWriterWritesItsQuadParametersAndColours) {
    const double SQRT2 = 1.41421356237;
    std::vector<Shape> shapes;
    {
        // The edges go out to whole pixels and then one more: 10.25 becomes 10 and then 9, 20.75
        // becomes 21 and then 22. The exact edges travel in the parameters, and u, v equal x, y so
        // that the two can be compared.
        const Corner c[4] = {{9, 9, 9, 9}, {22, 9, 22, 9}, {22, 21, 22, 21}, {9, 21, 9, 21}};
        shapes.push_back(shape(
            "rectangle: a pixel more on every side",
            [](UiDrawList* l) { ui_fill_rect(l, 10.25, 10, 20.75, 20, C1); }, c, {10.25f, 10, 20.75f, 20}, C1,
            0, UI_SHAPE_RECTANGLE));
    }
    {
        // The triangle borrows the rectangle's kind. Its sides come from the corners, so the
        // rectangle in the parameters is made too large to cut anything off.
        const Corner c[4] = {{1, 2, 1, 2}, {30, 4, 30, 4}, {12, 25, 12, 25}, {12, 25, 12, 25}};
        shapes.push_back(shape(
            "triangle: the third corner twice, an unbounded rectangle",
            [](UiDrawList* l) { ui_fill_triangle(l, 1, 2, 30, 4, 12, 25, C1); }, c,
            {-1e9f, -1e9f, 1e9f, 1e9f}, C1, 0, UI_SHAPE_RECTANGLE));
    }
    {
        Corner c[4];
        // The tip of a diamond moves by the square root of 2 for each pixel its sides move out:
        // half of the 3 plus the 4 gives 5.5 * 1.414 = 7.78, and with the radius of 10 and a
        // margin of 2 the quad reaches 19.78.
        centred(c, 50, 40, (3.0 / 2 + 4) * SQRT2 + 10 + 2, (3.0 / 2 + 4) * SQRT2 + 10 + 2);
        shapes.push_back(shape(
            "diamond", [](UiDrawList* l) { ui_diamond(l, 50, 40, 10, C1, 3, C2, 4, 0.5); }, c,
            {10, 3, 4, 0.5f}, C1, C2, UI_SHAPE_DIAMOND));
    }
    {
        Corner c[4];
        // A disc grows evenly all round, so there is no factor: 1.5 + 4 + 10 + 2 = 17.5.
        centred(c, 50, 40, 3.0 / 2 + 4 + 10 + 2, 3.0 / 2 + 4 + 10 + 2);
        shapes.push_back(shape(
            "disc: the diamond's reach without its corners",
            [](UiDrawList* l) { ui_disc(l, 50, 40, 10, C1, 3, C2, 4, 0.5); }, c, {10, 3, 4, 0.5f}, C1, C2,
            UI_SHAPE_DISC));
    }
    {
        Corner c[4];
        // The quad covers the whole ring, 11 each way from the centre, although just the upper
        // half is asked for.
        centred(c, 20, 30, 8 + 2 + 1, 8 + 2 + 1);
        shapes.push_back(shape(
            "ring, upper half", [](UiDrawList* l) { ui_ring(l, 20, 30, 8, 2, 1, C1); }, c, {8, 2, 1, 0}, C1,
            0, UI_SHAPE_RING));
    }
    {
        Corner c[4];
        // The box from (10, 10) to (40, 20) has its centre at (25, 15) and half sizes of 15 and 5;
        // the quad goes 2 further on each side. The outlines and the inner glow below stay within
        // the same quad.
        centred(c, 25, 15, 15 + 2, 5 + 2);
        shapes.push_back(shape(
            "rounded box, top to bottom",
            [](UiDrawList* l) { ui_rounded_box(l, 10, 10, 40, 20, 3, C1, C2, 1); }, c, {15, 5, 3, 1}, C1, C2,
            UI_SHAPE_ROUNDED_BOX));
        // One visible colour is enough for a two-colour shape to be written; it is skipped when
        // both have alpha 0.
        shapes.push_back(shape(
            "rounded box, left to right, only its second colour seen",
            [](UiDrawList* l) { ui_rounded_box(l, 10, 10, 40, 20, 3, NONE, C2, 0); }, c, {15, 5, 3, 0}, NONE,
            C2, UI_SHAPE_ROUNDED_BOX));
        shapes.push_back(shape(
            "rounded outline", [](UiDrawList* l) { ui_rounded_outline(l, 10, 10, 40, 20, 3, 1.5, C1); }, c,
            {15, 5, 3, 1.5f}, C1, 0, UI_SHAPE_ROUNDED_OUTLINE));
        shapes.push_back(shape(
            "rounded outline in two colours, only its first seen",
            [](UiDrawList* l) { ui_rounded_outline_two(l, 10, 10, 40, 20, 3, 2, C1, NONE); }, c,
            {15, 5, 3, 2}, C1, NONE, UI_SHAPE_ROUNDED_OUTLINE_2));
        shapes.push_back(shape(
            "inner glow", [](UiDrawList* l) { ui_rounded_glow(l, 10, 10, 40, 20, 3, 6, C1, 1); }, c,
            {15, 5, 3, 6}, C1, 0, UI_SHAPE_INNER_GLOW));
    }
    {
        Corner c[4];
        // The outer glow lies outside the box, so its spread of 6 is added before the margin: 15 +
        // 6 + 2 = 23 across and 13 down.
        centred(c, 25, 15, 15 + 6 + 2, 5 + 6 + 2);
        shapes.push_back(shape(
            "outer glow: the spread outside the box",
            [](UiDrawList* l) { ui_rounded_glow(l, 10, 10, 40, 20, 3, 6, C1, 0); }, c, {15, 5, 3, 6}, C1, 0,
            UI_SHAPE_OUTER_GLOW));
    }
    {
        // u and v are distances from the centre (20, 40) in radii of 20: the left edge gives (10 -
        // 20) / 20 = -0.5 and the right (50 - 20) / 20 = 1.5. There is no margin, since the
        // gradient is to end at the box.
        const Corner c[4] = {{10, 20, -0.5, -1}, {50, 20, 1.5, -1}, {50, 60, 1.5, 1}, {10, 60, -0.5, 1}};
        shapes.push_back(shape(
            "radial gradient: the box exactly, u, v in radii",
            [](UiDrawList* l) { ui_radial_gradient(l, 10, 20, 50, 60, 20, 40, 20, 20, 0.7, C1); }, c,
            {0.7f, 0, 0, 0}, C1, 0, UI_SHAPE_RADIAL_GRADIENT));
    }
    {
        // u runs along the line and v across it, both from its middle. Half the length, 5, half
        // the width, 1, and a margin of 1.5 reach 7.5 along; across it is 1 + 1.5 = 2.5.
        const Corner c[4] = {
            {-2.5, -2.5, -7.5, -2.5}, {12.5, -2.5, 7.5, -2.5}, {12.5, 2.5, 7.5, 2.5}, {-2.5, 2.5, -7.5, 2.5}};
        shapes.push_back(shape(
            "line", [](UiDrawList* l) { ui_line(l, 0, 0, 10, 0, 2, C1); }, c, {5, 1, 0, 0}, C1, 0,
            UI_SHAPE_LINE));
    }
    {
        // Two equal ends give no direction to work from, yet the shape must come out whole: a
        // square reaching 0 + 2 + 1.5 = 3.5 each way.
        const Corner c[4] = {
            {1.5, 1.5, -3.5, -3.5}, {8.5, 1.5, 3.5, -3.5}, {8.5, 8.5, 3.5, 3.5}, {1.5, 8.5, -3.5, 3.5}};
        shapes.push_back(shape(
            "a line of length 0 is a dot", [](UiDrawList* l) { ui_line(l, 5, 5, 5, 5, 4, C1); }, c,
            {0, 2, 0, 0}, C1, 0, UI_SHAPE_LINE));
    }
    {
        // The line's frame turns with it: from (5, -5) down to (5, 5), along is +y.
        const Corner turned[4] = {{5 + 2.5, -5 - 2.5, -7.5, -2.5},
                                  {5 + 2.5, 5 + 2.5, 7.5, -2.5},
                                  {5 - 2.5, 5 + 2.5, 7.5, 2.5},
                                  {5 - 2.5, -5 - 2.5, -7.5, 2.5}};
        shapes.push_back(shape(
            "a line down", [](UiDrawList* l) { ui_line(l, 5, -5, 5, 5, 2, C1); }, turned, {5, 1, 0, 0}, C1, 0,
            UI_SHAPE_LINE));
    }
    {
        Corner c[4];
        // Half of the outline's 3 lies outside the star, so the quad reaches 12 + 1.5 + 2 = 15.5.
        centred(c, 30, 30, 12 + 1.5 + 2, 12 + 1.5 + 2);
        shapes.push_back(shape(
            "star", [](UiDrawList* l) { ui_star_shape(l, 30, 30, 12, 0.385, 3, C1, C2); }, c,
            {12, 0.385f, 3, 0}, C1, C2, UI_SHAPE_STAR));
    }
    {
        Corner c[4];
        centred(c, 30, 30, 12 + 2, 12 + 2);
        // A vertex has just two colour fields, so the third colour goes into a float parameter
        // with its bits unchanged.
        shapes.push_back(shape(
            "soft diamond: the middle colour in p1",
            [](UiDrawList* l) { ui_soft_diamond(l, 30, 30, 12, C1, 0xFFE0A020u, 0.45, C2); }, c,
            {12, f(0xFFE0A020u), 0.45f, 0}, C1, C2, UI_SHAPE_DIAMOND_GRADIENT));
        shapes.push_back(shape(
            "soft disc: the middle colour in p1",
            [](UiDrawList* l) { ui_soft_disc(l, 30, 30, 12, C1, 0xFFE0A020u, 0.45, C2); }, c,
            {12, f(0xFFE0A020u), 0.45f, 0}, C1, C2, UI_SHAPE_DISC_GRADIENT));
    }
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        // A fresh list for each shape, so the counts and vertex 0 belong to this shape alone.
        ui_list_begin(&list, 100, 100);
        s.write(&list);
        ASSERT_EQ(list.vertex_count, 6);
        ASSERT_EQ(list.command_count, 1);
        EXPECT_EQ(list.commands[0].picture, 0);
        // A quad is two triangles that share the diagonal from corner 0 to corner 2.
        static const int corner_of_vertex[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) {
            const UiVertex& v = list.vertices[i];
            const Corner& c = s.corners[corner_of_vertex[i]];
            // Positions may differ in the last bits, as the table and the writer can reach a value
            // by different sums.
            EXPECT_FLOAT_EQ(v.x, float(c.x)) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.y, float(c.y)) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.u, float(c.u)) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.v, float(c.v)) << "vertex " << i;
            EXPECT_EQ(v.w, 1.0f);
            // Parameters are compared by their bytes: the colour 0xFFE0A020 read as a float is not
            // a number, and such a value is not equal even to itself.
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(memcmp(&v.p[p], &s.params[p], 4), 0)
                    << "p" << p << ": " << v.p[p] << " for " << s.params[p];
            EXPECT_EQ(v.colour1, s.colour1);
            EXPECT_EQ(v.colour2, s.colour2);
            EXPECT_EQ(v.flags, s.kind);
        }
    }
}

// A shape that would show nothing must add no vertices. The rows take each reason by itself (no
// width, no height, no spread, alpha 0), with the other values good, so a row fails for its own
// reason.
TEST_F(UiShapes, WritersSkipInvisibleAndEmptyShapes) {
    struct Case {
        const char* what;
        std::function<void(UiDrawList*)> write;
    };
    const Case cases[] = {
        {"rectangle of no width", [](UiDrawList* l) { ui_fill_rect(l, 5, 5, 5, 9, C1); }},
        {"rectangle of alpha 0", [](UiDrawList* l) { ui_fill_rect(l, 5, 5, 9, 9, NONE); }},
        {"rounded box of two colours of alpha 0",
         [](UiDrawList* l) { ui_rounded_box(l, 5, 5, 9, 9, 1, NONE, 0, 0); }},
        {"rounded box upside down", [](UiDrawList* l) { ui_rounded_box(l, 5, 9, 9, 5, 1, C1, C1, 0); }},
        {"rounded outline of width 0", [](UiDrawList* l) { ui_rounded_outline(l, 5, 5, 9, 9, 1, 0, C1); }},
        {"rounded outline of alpha 0 with a second colour set",
         [](UiDrawList* l) { ui_rounded_outline(l, 5, 5, 9, 9, 1, 1, NONE); }},
        {"two-colour outline of alpha 0",
         [](UiDrawList* l) { ui_rounded_outline_two(l, 5, 5, 9, 9, 1, 1, 0, NONE); }},
        {"two-colour outline, empty box",
         [](UiDrawList* l) { ui_rounded_outline_two(l, 5, 5, 5, 9, 1, 1, C1, C1); }},
        {"glow of no spread", [](UiDrawList* l) { ui_rounded_glow(l, 5, 5, 9, 9, 1, 0, C1, 0); }},
        {"glow of alpha 0", [](UiDrawList* l) { ui_rounded_glow(l, 5, 5, 9, 9, 1, 3, NONE, 1); }},
        {"radial gradient of radius 0",
         [](UiDrawList* l) { ui_radial_gradient(l, 0, 0, 9, 9, 4, 4, 0, 3, 1, C1); }},
        {"radial gradient of alpha 0",
         [](UiDrawList* l) { ui_radial_gradient(l, 0, 0, 9, 9, 4, 4, 3, 3, 1, NONE); }},
        {"radial gradient, empty box",
         [](UiDrawList* l) { ui_radial_gradient(l, 0, 0, 0, 9, 4, 4, 3, 3, 1, C1); }},
        {"line of width 0", [](UiDrawList* l) { ui_line(l, 0, 0, 9, 9, 0, C1); }},
        {"line of alpha 0", [](UiDrawList* l) { ui_line(l, 0, 0, 9, 9, 2, NONE); }},
    };
    for (const Case& c : cases) {
        ui_list_begin(&list, 100, 100);
        c.write(&list);
        EXPECT_EQ(list.vertex_count, 0) << c.what;
    }
    // Never skipped: the triangle, diamond, ring, star, soft diamond, disc and soft disc, even at
    // alpha 0.
    ui_list_begin(&list, 100, 100);
    // These writers have no such check, so a caller that wants to save the vertices must test the
    // colour itself.
    ui_fill_triangle(&list, 0, 0, 1, 0, 0, 1, 0);
    ui_diamond(&list, 5, 5, 3, 0, 0, 0, 0, 0);
    ui_ring(&list, 5, 5, 3, 1, 0, 0);
    ui_star_shape(&list, 5, 5, 3, 0.385, 0, 0, 0);
    ui_soft_diamond(&list, 5, 5, 3, 0, 0, 0.5, 0);
    ui_disc(&list, 5, 5, 3, 0, 0, 0, 0, 0);
    ui_soft_disc(&list, 5, 5, 3, 0, 0, 0.5, 0);
    // Seven shapes of 6 vertices each.
    EXPECT_EQ(list.vertex_count, 42);
}

TEST_F(UiShapes, TrianglesAreNeverClippedAndTheSoftDiamondsMiddleColourIsFaded) {
    ui_list_begin(&list, 100, 100);
    const UiRect clip = {50, 50, 60, 60};
    ui_list_set_clip(&list, &clip);
    // Lies between 0 and 10, well outside the clip from 50 to 60.
    ui_fill_triangle(&list, 0, 0, 10, 0, 10, 10, C1);
    EXPECT_EQ(list.vertex_count, 6) << "outside the clip, yet written";
    EXPECT_EQ(list.clip_on, 1) << "the clip is back on afterwards";
    ui_fill_rect(&list, 0, 0, 10, 10, C1);
    EXPECT_EQ(list.vertex_count, 6) << "a rectangle outside the clip is not";
    // The diamond below also lies outside the clip, so the clip is taken off first.
    ui_list_set_clip(&list, nullptr);
    // The fade multiplies each byte by 128 / 256 and drops the fraction: 0xFF becomes 0x7F, 0x80
    // becomes 0x40 and 0x01 becomes 0.
    list.fade = 128;
    ui_soft_diamond(&list, 5, 5, 3, 0xFFFFFFFFu, 0xFF804001u, 0.5, 0xFFFFFFFFu);
    uint32_t middle;
    // The triangle took vertices 0 to 5, so 6 is the diamond's first. The middle colour sits in a
    // float parameter, so it needs fading apart from the two colour fields, before its bits are
    // stored.
    memcpy(&middle, &list.vertices[6].p[1], 4);
    EXPECT_EQ(middle, 0x7F402000u);
    EXPECT_EQ(list.vertices[6].colour1, 0x7F7F7F7Fu);
}

} // namespace
