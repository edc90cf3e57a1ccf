// Synthetic models through every entry point of the mesh drawer, against an independent
// reference of the transform, the shading and the near-plane clipping: the capture must hold
// exactly the vertices the reference works out.
#include "draw/tests/mesh_fixture.h"

namespace {

enum Entry { PLAIN, CAMERA, LIT };

class Mesh : public MeshScene {
  protected:
    // Light 0 of the light set: a directional light in view space, its colour.
    void light_set(float r, float g, float b) {
        DrawLightTable* t = draw_light_table();
        DrawLight& l = t->lights[0];
        l.on = 1;
        l.type = DRAW_LIGHT_DIRECTIONAL;
        l.colour[0] = 1.0f, l.colour[1] = r, l.colour[2] = g, l.colour[3] = b;
        const float d[3] = {0.1f, 0.7f, 0.7f};
        memcpy(l.view_direction, d, sizeof d);
        *reinterpret_cast<uint32_t*>(gmem_light_mask()) = 1;
        t->ambient[0] = 0.2f, t->ambient[1] = 0.3f, t->ambient[2] = 0.4f;
    }

    // What the drawer works out before the records, by the entry point.
    struct Lighting {
        Mat matrix;
        float light[3];
        float half[3];
        float light_model_direction[3]; // the lit drawer's light 0
    };
    Lighting lighting(Entry entry) const {
        Lighting g;
        const DrawModelLight* m = draw_model_light();
        g.matrix = entry == CAMERA ? camera_matrix() : drawing_matrix();
        dir_mul_transposed(m->direction, model, g.light);
        float sum[3];
        if (entry == CAMERA) {
            memcpy(sum, m->half_vector, sizeof sum);
        } else {
            float eye[3];
            dir_mul_transposed(m->eye, view, eye);
            for (int i = 0; i < 3; ++i)
                sum[i] = eye[i] + m->direction[i];
        }
        float turned[3];
        dir_mul_transposed(sum, model, turned);
        gmath_set_length(g.half, turned, HALF_LENGTH);
        dir_mul(draw_light_table()->lights[0].view_direction, mat_rigid_inverse(model),
                g.light_model_direction);
        return g;
    }

    static float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

    static float highlight(int row, float d) {
        const int32_t k = int32_t(d);
        if (row < 1 || k < 310) return 0.0f;
        const int entry = k - 310 > 127 ? 127 : k - 310;
        const float c = 0.707107f + float(entry) * 0.292893f / 127.0f;
        const float t = 2.0f * c * c - 1.0f;
        float p = t * t;
        for (int i = 2; i <= row; ++i)
            p = p * (t * t);
        return p;
    }

    // The shading of one vertex of record r by the entry point, worked out here on its own.
    ShadedVertex shade(const Lighting& g, const Rec& r, const MeshVertex& raw, Entry entry,
                       int with_offset) const {
        const MeshVertex v = stored(raw);
        ShadedVertex s = {};
        float t[4];
        point_mul(v.p, g.matrix, t);
        s.w = t[0], s.x = t[1], s.y = t[2], s.c = t[3];
        s.u = bits(v.u), s.v = bits(v.v);
        const float ambient = r.shape.ambient_scale * draw_model_light()->ambient;
        if (entry != LIT) {
            if (r.shape.lighting < 0) {
                s.colours[0] = 1.0f;
                return s;
            }
            const float nl = dot3(v.n, g.light);
            s.colours[0] = nl > 0.0f ? ambient + nl : ambient;
            if (nl > 0.0f) s.colours[1] = highlight(r.shape.lighting, dot3(v.n, g.half));
            return s;
        }
        const float* table_ambient = draw_light_table()->ambient;
        const DrawLight& l = draw_light_table()->lights[0];
        float sum[3];
        for (int i = 0; i < 3; ++i)
            sum[i] = table_ambient[i] * r.shape.ambient_scale;
        const float c = dot3(v.n, g.light_model_direction);
        if (c >= 0.0f)
            for (int i = 0; i < 3; ++i)
                sum[i] = sum[i] + c * l.colour[1 + i];
        const float* tint = draw_model_light()->base_tint;
        s.colours[0] = fade_ * r.shape.face[0];
        for (int i = 0; i < 3; ++i)
            s.colours[1 + i] = sum[i] * (r.shape.face[1 + i] * tint[i]);
        if (with_offset)
            for (int i = 0; i < 3; ++i)
                s.colours[5 + i] = (sum[i] - 1.0f) * (r.shape.offset[i] * draw_model_light()->offset_tint[i]);
        return s;
    }

    // The output vertex: intensities of the face colour for the plain drawers, packed colours
    // for the lit one.
    CaptureVertex out(const ShadedVertex& s, const Rec& r, Entry entry, int with_offset,
                      float inverse_w) const {
        CaptureVertex o;
        o.x = s.x * inverse_w;
        o.y = s.y * inverse_w;
        o.inverse_depth = inverse_w;
        memcpy(&o.u, &s.u, 4);
        memcpy(&o.v, &s.v, 4);
        const float* tint = draw_model_light()->base_tint;
        const float* otint = draw_model_light()->offset_tint;
        if (entry != LIT) {
            const float face[4] = {fade_ * r.shape.face[0], r.shape.face[1] * tint[0],
                                   r.shape.face[2] * tint[1], r.shape.face[3] * tint[2]};
            const float off[4] = {r.shape.offset_alpha, r.shape.offset[0] * otint[0],
                                  r.shape.offset[1] * otint[1], r.shape.offset[2] * otint[2]};
            const float i = s.colours[0], h = s.colours[1];
            o.base_colour = ref_pack(face[0], i * face[1], i * face[2], i * face[3]);
            o.offset_colour = ref_pack(off[0], h * off[1], h * off[2], h * off[3]);
        } else {
            o.base_colour = ref_pack(s.colours[0], s.colours[1], s.colours[2], s.colours[3]);
            o.offset_colour =
                with_offset ? ref_pack(s.colours[4], s.colours[5], s.colours[6], s.colours[7]) : 0u;
        }
        return o;
    }

    std::vector<std::vector<CaptureVertex>> reference(const std::vector<Rec>& recs, Entry entry,
                                                      int with_offset) {
        const Lighting g = lighting(entry);
        std::vector<std::vector<CaptureVertex>> strips;
        for (const Rec& r : recs)
            for (const Strip& s : r.strips) {
                std::vector<CaptureVertex> out_strip;
                for (size_t i = 0; i < s.vertices.size(); ++i) {
                    const ShadedVertex v = shade(g, r, s.vertices[i], entry, with_offset);
                    out_strip.push_back(out(v, r, entry, with_offset, 1.0f / v.w));
                    if ((s.word & 0x8) && i % 3 == 2) {
                        strips.push_back(out_strip);
                        out_strip.clear();
                    }
                }
                if (!out_strip.empty()) strips.push_back(out_strip);
            }
        return strips;
    }

    static ::testing::AssertionResult holds(const std::vector<std::vector<CaptureVertex>>& expect) {
        return capture_holds(expect);
    }

    // Two records in front of the camera: a strip and a triangle list of shared vertices.
    std::vector<Rec> scene_records() const {
        Rec a;
        a.shape.centre[2] = 0.0f;
        a.shape.radius = 3.0f;
        a.shape.lighting = 2;
        a.strips.push_back(
            {GOURAUD_STRIP, {mv(-1, -1, 0), mv(1, -1, 0.2f), mv(-1, 1, 0.1f), mv(1, 1, -0.3f)}});
        a.strips.push_back({0x10 | 0x1, {mv(-2, 0, 0), mv(-1.5f, 0.5f, 0), mv(-2, 1, 0.5f)}});
        Rec b;
        b.shape.centre[0] = 1.0f;
        b.shape.radius = 2.0f;
        b.shape.lighting = 5;
        b.shape.face[1] = 0.25f;
        b.strips.push_back({0x8 | 0x40,
                            {mv(0, 0, 0), mv(1, 0, 0), mv(0, 1, 0), mv(1, 1, 0), mv(2, 1, 0), mv(1, 2, 0)},
                            true});
        return {a, b};
    }

    float fade_ = 1.0f;
};

TEST_F(Mesh, ThePlainEntryDrawsTheReferenceTransformAndShading) {
    const std::vector<Rec> recs = scene_records();
    EXPECT_EQ(draw_model(place_model(build(recs))), 1);
    EXPECT_TRUE(holds(reference(recs, PLAIN, 0)));
    int highlighted = 0;
    for (const CapturedStrip& s : captured())
        for (const CaptureVertex& v : s.vertices)
            highlighted += v.offset_colour != 0xFF000000u;
    EXPECT_GT(highlighted, 0) << "some vertices catch the highlight";
    EXPECT_EQ(draw_model_tally()->models_drawn, 1u);
    EXPECT_EQ(draw_matrix_stack_record(0)->count, 0);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), model)) << "the model matrix is current again";
}

TEST_F(Mesh, TheFadedEntryBlendsEveryRecordInTheTranslucentList) {
    const std::vector<Rec> recs = scene_records();
    fade_ = 0.5f;
    draw_model_faded(place_model(build(recs)), 0.5f);
    EXPECT_TRUE(holds(reference(recs, PLAIN, 0)));
    for (const CapturedStrip& s : captured()) {
        EXPECT_EQ(s.list, LIST_TRANSLUCENT);
        EXPECT_EQ(s.state.source_blend, 4) << "blend 104: source alpha";
        EXPECT_EQ(s.state.destination_blend, 5) << "inverse source alpha";
        EXPECT_EQ(s.state.use_alpha, 1);
    }
}

TEST_F(Mesh, TheCameraEntriesDrawWithoutTheView) {
    const std::vector<Rec> recs = scene_records();
    draw_model_camera(place_model(build(recs)));
    EXPECT_TRUE(holds(reference(recs, CAMERA, 0)));
    fresh_capture();
    fade_ = 0.75f;
    draw_model_camera_faded(place_model(build(recs)), 0.75f);
    EXPECT_TRUE(holds(reference(recs, CAMERA, 0)));
}

TEST_F(Mesh, TheLitEntriesSumTheLightSetOnTheMaterial) {
    light_set(0.9f, 0.8f, 0.7f);
    std::vector<Rec> recs = scene_records();
    for (Rec& r : recs)
        r.shape.pcw = 0x80000000u | 1u << 3 | 1u << 2; // packed colours: the lit drawer forces floats
    EXPECT_EQ(draw_model_lit(place_model(build(recs, 0, 0x10))), 1);
    EXPECT_TRUE(holds(reference(recs, LIT, 0)));

    fresh_capture();
    const int32_t on = 1;
    memcpy(gmem_model_lighting(), &on, 4);
    fade_ = 0.5f;
    draw_model_lit_faded(place_model(build(recs, 0, 0x10)), 0.5f);
    EXPECT_TRUE(holds(reference(recs, LIT, 1))) << "with offset colours";
}

TEST_F(Mesh, TheLitDrawerDrawsARecordNoLightReachesFlat) {
    light_set(0.9f, 0.8f, 0.7f);
    *reinterpret_cast<uint32_t*>(gmem_light_mask()) = 0;
    std::vector<Rec> recs = scene_records();
    recs.resize(1);
    draw_model_lit(place_model(build(recs)));
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 2u);
    const DrawLightTable* t = draw_light_table();
    const float* tint = draw_model_light()->base_tint;
    const RecordShape& s = recs[0].shape;
    const uint32_t flat = ref_pack(s.face[0], s.face[1] * tint[0] * (t->ambient[0] * s.ambient_scale),
                                   s.face[2] * tint[1] * (t->ambient[1] * s.ambient_scale),
                                   s.face[3] * tint[2] * (t->ambient[2] * s.ambient_scale));
    for (const CapturedStrip& strip : got)
        for (const CaptureVertex& v : strip.vertices)
            EXPECT_EQ(v.base_colour, flat) << "the material under the ambient, at intensity 1";
}

// ---------------------------------------------------------------- clipping

TEST_F(Mesh, AStraddlingRecordIsClippedAtTheNearPlane) {
    // A strip of eight vertices that runs from far in front to behind the camera and back.
    set_model(0, 0.0f, 0.0f, 0.0f);
    const float view_z[8] = {-3.0f, -2.5f, 1.0f, 1.5f, -0.1f, -2.0f, -4.0f, 0.5f};
    Rec r;
    r.shape.radius = 6.0f;
    r.shape.centre[2] = -1.0f;
    r.shape.lighting = 1;
    Strip s{GOURAUD_STRIP, {}};
    // Vertices placed in view space through the inverse of the view.
    const Mat inverse_view = mat_rigid_inverse(view);
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {float(i % 2) - 0.5f, float(i) * 0.25f - 1.0f, view_z[i]};
        float world[4];
        point_mul(p, inverse_view, world);
        s.vertices.push_back(mv(world[0], world[1], world[2]));
    }
    r.strips.push_back(s);
    draw_model(place_model(build({r})));

    const Lighting g = lighting(PLAIN);
    std::vector<ShadedVertex> shaded;
    for (const MeshVertex& v : s.vertices)
        shaded.push_back(shade(g, r, v, PLAIN, 0));
    const float near_plane = near_value(), inverse_near = 1.0f / SCENE_NEAR;
    auto in_front = [&](const ShadedVertex& v) { return bits(v.c) >= bits(near_plane); };
    auto cut = [&](const ShadedVertex& a, const ShadedVertex& b) {
        return out(ref_near(a, b, near_plane, inverse_near), r, PLAIN, 0, inverse_near);
    };
    // Every vertex out is a vertex in front or the cut of an edge of one of the triangles.
    std::vector<CaptureVertex> candidates;
    for (size_t i = 0; i < shaded.size(); ++i)
        if (in_front(shaded[i])) candidates.push_back(out(shaded[i], r, PLAIN, 0, 1.0f / shaded[i].w));
    const size_t in_front_count = candidates.size();
    for (size_t i = 0; i < shaded.size(); ++i)
        for (size_t j = i + 1; j < shaded.size() && j <= i + 2; ++j)
            if (in_front(shaded[i]) != in_front(shaded[j])) candidates.push_back(cut(shaded[i], shaded[j]));
    ASSERT_EQ(in_front_count, 4u) << "four of the eight lie behind the near plane";
    const std::vector<CapturedStrip> got = captured();
    ASSERT_FALSE(got.empty());
    double area = 0.0;
    for (const CapturedStrip& strip : got) {
        for (const CaptureVertex& v : strip.vertices) {
            bool found = false;
            for (const CaptureVertex& c : candidates)
                found = found || same_vertex(v, c);
            EXPECT_TRUE(found) << "a vertex at (" << v.x << ", " << v.y << ") that is no reference vertex";
        }
        for (size_t k = 2; k < strip.vertices.size(); ++k) {
            const CaptureVertex &a = strip.vertices[k - 2], &b = strip.vertices[k - 1],
                                &c = strip.vertices[k];
            area += fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2.0;
        }
    }
    // The area of the triangles clipped one by one (each cut polygon in its own order).
    double expect = 0.0;
    for (size_t k = 2; k < shaded.size(); ++k) {
        std::vector<CaptureVertex> polygon;
        const ShadedVertex* tri[3] = {&shaded[k - 2], &shaded[k - 1], &shaded[k]};
        const size_t index[3] = {k - 2, k - 1, k};
        for (int e = 0; e < 3; ++e) {
            const int f = (e + 1) % 3;
            const ShadedVertex &p = *tri[e], &q = *tri[f];
            if (in_front(p)) polygon.push_back(out(p, r, PLAIN, 0, 1.0f / p.w));
            if (in_front(p) != in_front(q)) polygon.push_back(index[e] < index[f] ? cut(p, q) : cut(q, p));
        }
        double twice = 0.0;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const CaptureVertex &p = polygon[i], &q = polygon[(i + 1) % polygon.size()];
            twice += double(p.x) * q.y - double(q.x) * p.y;
        }
        expect += fabs(twice) / 2.0;
    }
    EXPECT_GT(expect, 0.0);
    EXPECT_NEAR(area, expect, expect * 1e-5);
}

TEST_F(Mesh, AContinuationStaysUnderItsRecordsHeader) {
    Rec r;
    r.shape.radius = 4.0f;
    r.strips.push_back({GOURAUD_STRIP, {mv(0, 0, 0), mv(1, 0, 0), mv(0, 1, 0)}});
    std::vector<uint8_t> bytes = build({r});
    // Append a continuation of three more vertices to the record's strip list.
    std::vector<uint8_t> tail;
    const uint32_t word = 0x80, count = 3;
    tail.insert(tail.end(), reinterpret_cast<const uint8_t*>(&word),
                reinterpret_cast<const uint8_t*>(&word) + 4);
    tail.insert(tail.end(), reinterpret_cast<const uint8_t*>(&count),
                reinterpret_cast<const uint8_t*>(&count) + 4);
    const MeshVertex extra[3] = {mv(2, 2, 0), mv(3, 2, 0), mv(2, 3, 0)};
    for (const MeshVertex& v : extra) {
        MeshVertex s = stored(v);
        tail.insert(tail.end(), reinterpret_cast<const uint8_t*>(&s),
                    reinterpret_cast<const uint8_t*>(&s) + 32);
    }
    const size_t end = 24 + 80 + 8 + 3 * 32;
    bytes.insert(bytes.begin() + long(end), tail.begin(), tail.end());
    uint32_t length;
    memcpy(&length, bytes.data() + 24 + 76, 4);
    length += uint32_t(tail.size());
    memcpy(bytes.data() + 24 + 76, &length, 4);
    draw_model(place_model(bytes));
    Rec both = r;
    both.strips.push_back({GOURAUD_STRIP, {extra[0], extra[1], extra[2]}});
    EXPECT_TRUE(holds(reference({both}, PLAIN, 0)));
}

} // namespace
