// The clipper and vertex output: every row of the triangle and strip tables, the behind test,
// the flat-shading colour copies, continuations, the strip limits, entries outside the model,
// and the quad, circle and collect modes.
#include "draw/tests/mesh_fixture.h"

namespace {

// Depths grow more negative with distance, so a vertex at or below this value is in front and
// anything greater, positive depths included, is behind.
const float NEAR_VALUE = -1.0f;

// A test vertex: position, then a colour (red, green, blue) in the normal's place, u and v.
struct V {
    float x, y, z;
    float r, g, b;
};

// The view depth is z: column 3 of the context's matrix.
const float DEPTH_MATRIX[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};

// Stands in for the context's shading step and also gives the expected values. With w at 1 the
// output position is the input position, and only element 11 of the matrix adds to the depth,
// which makes it z. The first colour component is fixed at 1, and the UV is copied as raw bits.
void shade(void*, const uint8_t* vertex, ShadedVertex* out) {
    float f[8];
    memcpy(f, vertex, sizeof f);
    const float* m = DEPTH_MATRIX;
    out->c = f[0] * m[3] + f[1] * m[7] + f[2] * m[11] + m[15];
    out->w = 1.0f;
    out->inverse_w = 1.0f;
    out->x = f[0];
    out->y = f[1];
    out->colours[0] = 1.0f;
    out->colours[1] = f[3];
    out->colours[2] = f[4];
    out->colours[3] = f[5];
    memcpy(&out->u, vertex + 24, 4);
    memcpy(&out->v, vertex + 28, 4);
}

// A test writes a list at the model place, runs a draw function over it with the context, and
// compares the captured strips with ones worked out from the same words through the shading
// function. The words of the last list are kept for that, so expected values have to be taken
// before the list is replaced.
class Clipper : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        fresh_capture();
        memset(gmem_base() + 0x1000000, 0, 0x10000);
        draw_clipper_reset_for_tests();
        memset(&ctx, 0, sizeof ctx);
        const uint32_t words[4] = {0x80000000u | 1u << 4 | 1u << 1, 0, 0, 0}; // float colour, Gouraud
        draw_decode_header(&ctx.state, 0, words);
        ctx.shade = shade;
        ctx.matrix = DEPTH_MATRIX;
        ctx.near_value = NEAR_VALUE;
        ctx.inverse_near = 1.0f;
        ctx.colour_count = 4;
        // Entries have to lie between these two bounds. The whole committed memory is allowed
        // here, and a test lowers the upper bound to provoke a refusal.
        ctx.low = gmem_base();
        ctx.high = gmem_base() + GMEM_COMMITTED;
    }

    // Strip data at the model place: a count and inline vertices, and any words after.
    const uint8_t* data(std::vector<V> vs, std::vector<uint32_t> after = {}) {
        words.clear();
        put(uint32_t(vs.size()));
        for (const V& v : vs)
            vertex(v);
        for (uint32_t w : after)
            put(w);
        // The closing zero is a word after the last vertex that does not continue the list. The
        // draw functions are expected to return its address.
        put(0);
        memcpy(model_place(), words.data(), words.size() * 4);
        return model_place();
    }
    void put(uint32_t w) { words.push_back(w); }
    // A triangle list's count is of triangles: the three vertices of the last data are one.
    void one_triangle() {
        // Call this after the data is written, because that stores the number of vertices as the
        // count: 3 becomes 1.
        words[0] = 1;
        memcpy(model_place(), words.data(), 4);
    }
    void vertex(const V& v) {
        const float f[8] = {v.x, v.y, v.z, v.r, v.g, v.b, v.x * 0.01f, v.y * 0.01f};
        uint32_t w[8];
        memcpy(w, f, sizeof f);
        // Bit 0 of the first word marks an inline vertex; a shared entry has it clear. It also
        // changes x slightly, 10.0 going from 0x41200000 to 0x41200001, so tests compare with the
        // shaded x where the exact value matters.
        w[0] |= 1;
        words.insert(words.end(), w, w + 8);
    }

    // The vertex i of the last data as the clipper shades it.
    ShadedVertex shaded(uint32_t i) const {
        ShadedVertex s = {};
        // One count word and eight words for each vertex before it are skipped, so vertex 2 starts
        // at word 17. This holds only for inline vertices of the first strip in the words.
        shade(nullptr, reinterpret_cast<const uint8_t*>(words.data() + 1 + 8 * i), &s);
        return s;
    }
    // What the output of a shaded vertex is.
    static CaptureVertex out(const ShadedVertex& s) {
        CaptureVertex v;
        v.x = s.x * s.inverse_w;
        v.y = s.y * s.inverse_w;
        v.inverse_depth = s.inverse_w;
        memcpy(&v.u, &s.u, 4);
        memcpy(&v.v, &s.v, 4);
        v.base_colour = ref_pack(s.colours[0], s.colours[1], s.colours[2], s.colours[3]);
        v.offset_colour = 0;
        return v;
    }
    // The vertex where the edge from a to b crosses the near plane.
    static CaptureVertex near_of(const ShadedVertex& a, const ShadedVertex& b) {
        return out(ref_near(a, b, NEAR_VALUE, 1.0f));
    }

    // The expected output strips, by names: "2" is vertex 2, "13" the near vertex of 1 and 3.
    std::vector<std::vector<CaptureVertex>> expected(std::vector<std::vector<std::string>> strips) const {
        // Each index is one character, so a case can name vertices 0 to 9 only. Near vertices are
        // named with the lower index first, and that is also the order in which the two ends go to
        // the reference calculation.
        std::vector<std::vector<CaptureVertex>> all;
        for (const auto& names : strips) {
            std::vector<CaptureVertex> s;
            for (const std::string& n : names)
                s.push_back(n.size() == 1
                                ? out(shaded(uint32_t(n[0] - '0')))
                                : near_of(shaded(uint32_t(n[0] - '0')), shaded(uint32_t(n[1] - '0'))));
            all.push_back(s);
        }
        return all;
    }

    static ::testing::AssertionResult holds(const std::vector<std::vector<CaptureVertex>>& expect) {
        return capture_holds(expect);
    }

    void reset_capture() { fresh_capture(); }

    DrawStripContext ctx;
    std::vector<uint32_t> words;
};

// Depths in front of the near plane (-1) and behind it.
const float F = -2.0f, B = 0.5f;

// Everything but the depth follows from x, so vertices with different x differ in place and colour
// and a wrong one shows in the comparison. For x = 10, y is 6 and red and blue are both about 0.5.
// Changing only z leaves the colour as it was.
V at(float x, float z) {
    return V{x, x * 0.5f + 1.0f, z, x * 0.05f, 0.25f, 1.0f - x * 0.05f};
}

// The results agree with comparing the bits as unsigned numbers. The near value is 0xBF800000;
// -1.5 is 0xBFC00000, which is larger and so in front, while -0.5 is 0xBF000000 and behind.
// Positive numbers have the top bit clear, so they come out smaller than any negative one and
// count as behind.
TEST_F(Clipper, TheBehindTestComparesBitPatterns) {
    EXPECT_FALSE(draw_vertex_behind(-1.0f, -1.0f)) << "exactly at the near value is in front";
    EXPECT_FALSE(draw_vertex_behind(-1.5f, -1.0f));
    EXPECT_TRUE(draw_vertex_behind(-0.5f, -1.0f));
    EXPECT_TRUE(draw_vertex_behind(0.0f, -1.0f)) << "+0.0 is behind";
    EXPECT_TRUE(draw_vertex_behind(-0.0f, -1.0f));
    EXPECT_TRUE(draw_vertex_behind(7.0f, -1.0f));
}

TEST_F(Clipper, EveryRowOfTheTriangleTable) {
    struct Case {
        uint32_t mask; // A 4, B 2, C 1 behind
        std::vector<std::string> strip;
    };
    // A corner that is behind gives way to the near vertices on its edges to corners in front.
    // With one corner behind, the rest is a quad, written as a strip of four: mask 1 gives 0, 1,
    // 02, 12. With two behind, each is replaced in its own place, which keeps the winding: mask 5
    // gives 01, 1, 12.
    const Case cases[] = {
        {0, {"0", "1", "2"}},        {1, {"0", "1", "02", "12"}},
        {2, {"0", "01", "2", "12"}}, {3, {"0", "01", "02"}},
        {4, {"01", "1", "02", "2"}}, {5, {"01", "1", "12"}},
        {6, {"02", "12", "2"}},      {7, {}},
    };
    for (const Case& c : cases) {
        reset_capture();
        data({at(10, c.mask & 4 ? B : F), at(20, c.mask & 2 ? B : F), at(30, c.mask & 1 ? B : F)});
        one_triangle();
        const uint8_t* after = draw_triangles_clipped(&ctx, model_place());
        // The reader moves past the count and three vertices, 4 + 96 = 100 bytes, whatever was cut
        // away. That includes mask 7, which emits nothing.
        EXPECT_EQ(after, model_place() + 4 + 3 * 32) << c.mask;
        std::vector<std::vector<std::string>> strips;
        // A triangle wholly behind must give no strip at all, so the expected list stays empty and
        // does not hold an empty strip.
        if (!c.strip.empty()) strips.push_back(c.strip);
        EXPECT_TRUE(holds(expected(strips))) << "mask " << c.mask;
    }
}

TEST_F(Clipper, EveryRowOfTheStripTable) {
    struct Case {
        const char* name;
        // One depth for each vertex in strip order. The three digits in a case name are the behind
        // bits of one triangle, its first vertex on the left.
        std::vector<float> depths;
        std::vector<std::vector<std::string>> strips;
    };
    // Repeated vertices make triangles without area, which join the pieces and keep the winding.
    // In the first case 0, 1, 02, 1, 12 draws (0, 1, 02) and (02, 1, 12), with the empty (1, 02,
    // 1) between them. In the third, the strip starts again at an odd triangle: the extra 23 in
    // front moves (13, 23, 3) to an odd place, where the strip's alternating order turns it the
    // right way round.
    const Case cases[] = {
        {"001 after the fast run", {F, F, B}, {{"0", "1", "02", "1", "12"}}},
        {"010", {F, B, F}, {{"0", "01", "2", "12", "2"}}},
        {"011 ends the strip, 110 at an odd vertex starts again",
         {F, B, B, F},
         {{"0", "01", "02"}, {"23", "13", "23", "3"}}},
        {"100 goes on with the fast run", {B, F, F, F}, {{"01", "1", "02", "1", "2", "3"}}},
        {"101", {B, F, B}, {{"01", "1", "12"}}},
        {"110 at an even vertex, then 100", {B, B, F, F}, {{"02", "12", "2", "13", "2", "3"}}},
        {"wholly in front", {F, F, F, F, F}, {{"0", "1", "2", "3", "4"}}},
        {"wholly behind", {B, B, B, B}, {}},
    };
    for (const Case& c : cases) {
        reset_capture();
        std::vector<V> vs;
        for (size_t i = 0; i < c.depths.size(); ++i)
            vs.push_back(at(10.0f * float(i + 1), c.depths[i]));
        data(vs);
        // The address returned depends only on the vertex count. Strips that are cut, broken in
        // two or dropped entirely are still read to their end.
        EXPECT_EQ(draw_strip_clipped(&ctx, model_place()), model_place() + 4 + 32 * vs.size()) << c.name;
        EXPECT_TRUE(holds(expected(c.strips))) << c.name;
    }
}

TEST_F(Clipper, FlatStripsCarryTheLastVertexsColourOntoTheirCut) {
    ctx.flat = 1;
    // Only the middle vertex is behind, so the output is 0, 01, 2, 12, 2. The near vertex 12 would
    // normally have a colour between those of its two ends.
    data({at(10, F), at(20, B), at(30, F)});
    draw_strip_clipped(&ctx, model_place());
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].vertices.size(), 5u); // 0, 01, 2, 12, 2
    const uint32_t third = out(shaded(2)).base_colour;
    EXPECT_EQ(got[0].vertices[3].base_colour, third) << "the near vertex of 1 and 2 takes 2's colour";
    EXPECT_NE(got[0].vertices[0].base_colour, third) << "vertex 0 was out before the copy";

    reset_capture();
    // Vertex 2 is now behind but keeps x = 30, and its colour comes from x alone, so the colour
    // worked out above is still the right one for this triangle.
    data({at(10, F), at(20, F), at(30, B)});
    one_triangle();
    draw_triangles_clipped(&ctx, model_place());
    const std::vector<CapturedStrip> triangle = captured();
    ASSERT_EQ(triangle.size(), 1u);
    for (const CaptureVertex& v : triangle[0].vertices)
        EXPECT_EQ(v.base_colour, third) << "a cut flat triangle is all of its last vertex's colour";
}

TEST_F(Clipper, AContinuationGoesOnUnderTheSameHeader) {
    // A clipped strip, then a continuation word with its own count and vertices.
    words.clear();
    put(3);
    vertex(at(10, F));
    vertex(at(20, F));
    vertex(at(30, B));
    // The word between the strips has its top bit clear and is followed by a new count. A word
    // with the top bit set ends the list instead and is not consumed.
    put(0x80);
    put(3);
    vertex(at(40, B));
    vertex(at(50, F));
    vertex(at(60, F));
    put(0x80000000u); // the next record
    memcpy(model_place(), words.data(), words.size() * 4);
    const uint8_t* after = draw_strip_clipped(&ctx, model_place());
    // The list has 52 words and the last belongs to the next record, so the address returned is 51
    // words, or 204 bytes, from the start.
    EXPECT_EQ(after, model_place() + 4 * (words.size() - 1));
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].vertices.size(), 5u);
    EXPECT_EQ(got[1].vertices.size(), 5u); // 01, 1, 02, 1, 2 in the second strip's own numbering

    // The unclipped emitter follows continuations the same way; a negative word ends the list.
    reset_capture();
    words.clear();
    put(3);
    for (int i = 0; i < 3; ++i)
        vertex(at(float(i), F));
    put(0xC0);
    // Two vertices are enough for the unclipped emitter, which passes them on as they are. The
    // clipper refuses a strip of fewer than three.
    put(2);
    for (int i = 0; i < 2; ++i)
        vertex(at(float(10 + i), F));
    put(0x80000001u);
    memcpy(model_place(), words.data(), words.size() * 4);
    EXPECT_EQ(draw_strip_unclipped(&ctx, 0x10, model_place()), model_place() + 4 * (words.size() - 1));
    const std::vector<CapturedStrip> plain = captured();
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[1].vertices.size(), 2u);
}

TEST_F(Clipper, UnclippedTrianglesEndEveryThirdVertex) {
    data({at(1, F), at(2, F), at(3, F), at(4, F), at(5, F), at(6, F)});
    words[0] = 2; // two triangles
    memcpy(model_place(), words.data(), 4);
    // The flag 0x8 instead of 0x10 makes the count one of triangles: 2 stands for six vertices,
    // 192 bytes after the count word, and a strip is ended after each third one.
    EXPECT_EQ(draw_strip_unclipped(&ctx, 0x8, model_place()), model_place() + 4 + 6 * 32);
    EXPECT_TRUE(holds(expected({{"0", "1", "2"}, {"3", "4", "5"}})));
}

TEST_F(Clipper, StripsTheTablesCannotHoldAreRefused) {
    data({at(1, F), at(2, F)});
    EXPECT_EQ(draw_strip_clipped(&ctx, model_place()), nullptr) << "under three vertices";
    words[0] = 4097;
    memcpy(model_place(), words.data(), 4);
    EXPECT_EQ(draw_strip_clipped(&ctx, model_place()), nullptr) << "over 4096 vertices";
    // The limit of 4096 applies to vertices here too. 1365 triangles need 4095 and would be within
    // it; the 1366 tried here need 4098.
    words[0] = 4096 / 3 + 1;
    memcpy(model_place(), words.data(), 4);
    EXPECT_EQ(draw_triangles_clipped(&ctx, model_place()), nullptr);
    // A null result alone does not tell why a strip was refused. The flag stays clear for a count
    // the tables cannot hold and is set only for data outside the region.
    EXPECT_FALSE(ctx.out_of_bounds);
    EXPECT_TRUE(captured().empty());
}

TEST_F(Clipper, EntriesOutsideTheModelsRegionRefuseTheStrip) {
    // A shared entry whose vertex would lie far past the block's end.
    words.clear();
    put(3);
    vertex(at(1, F));
    vertex(at(2, F));
    // This entry has bit 0 clear, so the next word is an offset to a vertex elsewhere and not part
    // of an inline one.
    put(2);
    put(0x7FFFFFF0);
    memcpy(model_place(), words.data(), words.size() * 4);
    EXPECT_EQ(draw_strip_unclipped(&ctx, 0x10, model_place()), nullptr);
    EXPECT_TRUE(ctx.out_of_bounds);
    // The flag is cleared by hand between the calls, so that the next check sees what the clipper
    // itself sets.
    ctx.out_of_bounds = 0;
    EXPECT_EQ(draw_strip_clipped(&ctx, model_place()), nullptr);
    EXPECT_TRUE(ctx.out_of_bounds);
    // A count that runs off the region's end.
    ctx.out_of_bounds = 0;
    // The region now ends after the count and one vertex, 36 bytes in, while three vertices need
    // 100.
    ctx.high = model_place() + 4 + 32;
    data({at(1, F), at(2, F), at(3, F)});
    EXPECT_EQ(draw_strip_unclipped(&ctx, 0x10, model_place()), nullptr);
    EXPECT_TRUE(ctx.out_of_bounds);
}

TEST_F(Clipper, TheQuadRuleMapsTheGaugeRangeAndMovesVerticesOntoTheEdge) {
    draw_mesh_modes.quad_mode = 1; // the right gauge
    draw_mesh_modes.quad_groove = 3;
    // Groove 3 on the right side maps x from 100..200 onto 110..230. So 150 becomes 110 + 50 * 120
    // / 100 = 170, and 120 becomes 134.
    draw_gauge_records.range[1] = {1, 3, 100.0f, 200.0f, 110.0f, 230.0f};
    data({at(100, F), at(150, F), at(200, F), at(120, F)});
    draw_strip_unclipped(&ctx, 0x10, model_place());
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(got[0].vertices[i].x,
                  110.0f + (shaded(i).x - 100.0f) * (230.0f - 110.0f) / (200.0f - 100.0f))
            << i;

    // Another groove's quad is left alone by the range.
    reset_capture();
    draw_mesh_modes.quad_groove = 4;
    data({at(100, F), at(150, F), at(200, F), at(120, F)});
    draw_strip_unclipped(&ctx, 0x10, model_place());
    got = captured();
    EXPECT_EQ(got[0].vertices[1].x, shaded(1).x);

    // The edge: a vertical edge at x = 140 on the right side; the vertex at x = 130 lies beyond
    // it (x < h) and has a partner at the same y (x = 160) that does not: it moves onto the
    // edge, its UV along the line from the partner.
    reset_capture();
    // The range is switched off so that the edge alone can move a vertex.
    draw_gauge_records.range[1].set = 0;
    draw_gauge_records.edge[1] = {1, 140.0f, 0.0f, 140.0f, 100.0f};
    words.clear();
    put(4);
    const V quad[4] = {
        {130, 10, F, 0, 0, 0}, {160, 10, F, 0, 0, 0}, {150, 50, F, 0, 0, 0}, {170, 50, F, 0, 0, 0}};
    for (const V& v : quad)
        vertex(v);
    memcpy(model_place(), words.data(), words.size() * 4);
    draw_strip_unclipped(&ctx, 0x10, model_place());
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vertices[0].x, 140.0f);
    // The partner's u is about 1.6 and the moved vertex's 1.3. The edge lies 20 of the 30 units
    // from the partner, so t is about 2/3 and the new u about 1.4.
    const float pu = from_bits(shaded(1).u), u = from_bits(shaded(0).u);
    const float t = (140.0f - shaded(1).x) / (shaded(0).x - shaded(1).x);
    // The comparison is exact, so this expression has to round as the tested calculation does;
    // reordering its terms could make it fail.
    EXPECT_EQ(got[0].vertices[0].u, pu + (u - pu) * t);
    EXPECT_EQ(got[0].vertices[1].x, shaded(1).x) << "the partner stays";
    EXPECT_EQ(got[0].vertices[2].x, shaded(2).x) << "beyond neither";
}

TEST_F(Clipper, TheCircleRuleReplacesATrueRingAndKeepsAnUnevenOne) {
    auto ring = [&](float wobble) {
        std::vector<V> vs;
        for (int k = 0; k < 12; ++k) {
            // Twelve points 30 degrees apart stand on a circle of radius 50 round (320, 240). The
            // wobble changes the radius of the fourth point only.
            const float a = float(k) * 0.5235988f;
            const float r = 50.0f * (k == 3 ? wobble : 1.0f);
            vs.push_back(V{320.0f + r * cosf(a), 240.0f + r * sinf(a), F, 0.5f, 0.5f, 0.5f});
        }
        return vs;
    };
    draw_mesh_modes.circle_mode = 1;
    data(ring(1.0f));
    draw_strip_unclipped(&ctx, 0x10, model_place());
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    // The twelve points are not passed on: 36 new ones on the same circle replace them, starting
    // at the angle pi, where x is 320 - 50 = 270.
    ASSERT_EQ(got[0].vertices.size(), 36u);
    EXPECT_EQ(draw_mesh_modes.circle_mode, 2) << "the first circle keeps its centre";
    EXPECT_NEAR(draw_circle_centre[0], 320.0f, 1e-3f);
    EXPECT_NEAR(draw_circle_centre[1], 240.0f, 1e-3f);
    for (uint32_t k = 0; k < 36; ++k) {
        const CaptureVertex& v = got[0].vertices[k];
        EXPECT_NEAR(hypotf(v.x - 320.0f, v.y - 240.0f), 50.0f, 1e-2f) << k;
        EXPECT_EQ(v.base_colour, out(shaded(0)).base_colour);
    }
    EXPECT_NEAR(got[0].vertices[0].x, 270.0f, 1e-3f) << "vertex 0 at pi";

    reset_capture();
    // The fourth point is at radius 60 instead of 50, so the ring is not taken for a circle and
    // its twelve vertices come out as they were.
    data(ring(1.2f)); // one radius 20 % off
    draw_strip_unclipped(&ctx, 0x10, model_place());
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vertices.size(), 12u);
}

TEST_F(Clipper, CollectModeHoldsTheVerticesUntilTheyAreFlushed) {
    draw_mesh_modes.collect_mode = -1;
    data({at(1, F), at(2, F), at(3, F)});
    draw_strip_unclipped(&ctx, 0x10, model_place());
    draw_strip_unclipped(&ctx, 0x10, model_place());
    EXPECT_TRUE(captured().empty());
    EXPECT_EQ(draw_collected.vertex_count, 6u);
    EXPECT_EQ(draw_collected.header_count, 2u) << "a header copy for each strip";
    EXPECT_EQ(draw_collected.point_count, 6u) << "opaque vertices give points";
    // Vertices are numbered across strips: 0 to 2 belong to the first and 3 to 5 to the second, so
    // vertex 4 refers to header 1.
    EXPECT_EQ(draw_collected.vertices[4].header, 1);
    draw_collected.vertices[1].skip = 1;
    draw_flush_collected();
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].vertices.size(), 2u) << "the skipped vertex is not emitted";
    EXPECT_EQ(draw_collected.vertex_count, 0u);
    EXPECT_EQ(draw_collected.point_count, 6u) << "the point list stays";
}

TEST_F(Clipper, FullCollectArraysFlushAndGoOnWithoutCollecting) {
    // A mode of 1 collects as -1 did above.
    draw_mesh_modes.collect_mode = 1;
    std::vector<V> vs;
    for (int i = 0; i < 1500; ++i)
        vs.push_back(at(float(i % 600), F));
    data(vs);
    draw_strip_unclipped(&ctx, 0x10, model_place());
    // Between them the two calls bring 3000 vertices, more than can be collected. What is held is
    // flushed when space runs out, and the rest is drawn directly.
    draw_strip_unclipped(&ctx, 0x10, model_place());
    EXPECT_EQ(draw_collected.full, 1);
    EXPECT_EQ(draw_collected.vertex_count, 0u);
    uint32_t total = 0;
    // Vertices are summed over all strips, because the check is that none is lost, however the
    // flush divides them.
    for (const CapturedStrip& s : captured())
        total += uint32_t(s.vertices.size());
    EXPECT_EQ(total, 3000u) << "every vertex still drawn";
    // The flush does not empty the point list, so it stays at its limit once that is reached.
    EXPECT_EQ(draw_collected.point_count, DRAW_COLLECT_POINTS);
}

} // namespace
