// The mesh drawer's rules: refused models leave the capture, the face colours and the collect
// lists as they were; state words, lighting numbers, overrides, the sphere test and the colours
// culled records still leave; models that reach outside the game's memory; the shadow receiver
// and the splash quad.
#include "draw/tests/mesh_fixture.h"

namespace {

const uint32_t PCW_PLAIN = 0x80000000u | 2u << 4 | 1u << 3 | 1u << 2; // opaque, intensity, textured, offset

// A record in front of the camera with one strip.
Rec front_record(float x) {
    Rec r;
    r.shape.centre[0] = x;
    r.shape.centre[2] = -5.0f;
    r.shape.radius = 1.5f;
    r.strips.push_back(
        {GOURAUD_STRIP, {mv(x - 1, -1, -5), mv(x + 1, -1, -5), mv(x - 1, 1, -5), mv(x + 1, 1, -5)}});
    return r;
}

// A record whose sphere straddles the near plane: its strips go through the clipper.
Rec straddling_record(void) {
    Rec r = front_record(0.0f);
    r.shape.centre[2] = -0.5f;
    r.shape.radius = 2.0f;
    r.strips[0].vertices = {mv(-1, -1, -2), mv(1, -1, -2), mv(-1, 1, 0.5f), mv(1, 1, 0.5f)};
    return r;
}

class ModelRules : public MeshScene {
  protected:
    void SetUp() override {
        MeshScene::SetUp();
        // No view and no model turn: a model point's view depth is its own z.
        draw_matrix_select_stack(MATRIX_STACK_VIEW);
        draw_matrix_identity();
        view = mat_identity();
        draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
        draw_matrix_identity();
        model = mat_identity();
    }

    static Rec front(float x = 0.0f) { return front_record(x); }
    static Rec straddling() { return straddling_record(); }
    static Rec culled() { return front_record(400.0f); }

    // Something in the capture and the face colours before a model is drawn.
    void something_before() {
        const CaptureVertex v[3] = {vertex(1, 2, 0.5f), vertex(3, 4, 0.5f), vertex(5, 6, 0.5f)};
        const StripState s = strip_state(0x77);
        paint_capture_strip(LIST_OPAQUE, &s, v, 3, 0);
        const float face[4] = {0.5f, 0.25f, 0.125f, 1.0f}, offset[4] = {1.0f, 0.0f, 0.5f, 0.0f};
        for (uint32_t list = 0; list < LIST_TYPES; ++list)
            draw_set_face_colours(list, face, offset);
    }
    ::testing::AssertionResult nothing_changed() {
        const std::vector<CapturedStrip> got = captured();
        if (got.size() != 1 || got[0].state.texture_word != 0x77)
            return ::testing::AssertionFailure() << got.size() << " strips in the capture";
        const float face[4] = {0.5f, 0.25f, 0.125f, 1.0f}, offset[4] = {1.0f, 0.0f, 0.5f, 0.0f};
        for (uint32_t list = 0; list < LIST_TYPES; ++list) {
            if (memcmp(draw_face_colour(list), face, sizeof face) ||
                memcmp(draw_face_offset_colour(list), offset, 16))
                return ::testing::AssertionFailure() << "the face colours of list " << list << " changed";
        }
        return ::testing::AssertionSuccess();
    }
};

struct RefusalCase {
    const char* name;
    int lit;
    void (*spoil)(Rec& third);
    const char* reason;
};

const RefusalCase REFUSALS[] = {
    {"a modifier volume's list", 0, [](Rec& r) { r.shape.pcw = (r.shape.pcw & ~(7u << 24)) | 1u << 24; },
     "a shadow volume's list"},
    {"intensity without texture or offset", 0, [](Rec& r) { r.shape.pcw = 0x80000000u | 2u << 4; },
     "colours where the chip does not take them"},
    {"a mapped mesh", 1, [](Rec& r) { r.shape.lighting = -2; }, "a mapped mesh"},
    {"a coloured mesh with an effect routine", 0,
     [](Rec& r) {
         r.shape.lighting = -3;
         draw_model_light()->effect_routine = 1;
     },
     "a coloured mesh's effect routine"},
    {"an even lighting number below -3", 0, [](Rec& r) { r.shape.lighting = -4; },
     "an even lighting number below -3 (no highlight table)"},
    {"a coloured mesh without a texture", 0,
     [](Rec& r) {
         r.shape.lighting = -3;
         r.shape.pcw = 0x80000000u | 1u << 2;
     },
     "a coloured mesh without a texture"},
    {"a lit mesh of packed colours", 0, [](Rec& r) { r.shape.pcw = 0x80000000u | 1u << 3; },
     "a lit mesh without intensity shading"},
    {"a clipped coloured record of neither kind", 0,
     [](Rec& r) {
         r = straddling_record();
         r.shape.lighting = -3;
         r.strips[0].word = 0x40;
     },
     "a coloured record that is neither a strip nor triangles"},
    {"a clipped record of neither kind in the lit drawer", 1,
     [](Rec& r) {
         r = straddling_record();
         r.strips[0].word = 0x40;
     },
     "a record that is neither a strip nor triangles"},
    {"a clipped strip under three vertices", 0,
     [](Rec& r) {
         r = straddling_record();
         r.strips[0].vertices.resize(2);
     },
     "a record the clipper cannot take (too long, or under three vertices)"},
};

TEST_F(ModelRules, ARefusalInTheThirdRecordLeavesNothingOfTheModel) {
    for (const RefusalCase& c : REFUSALS) {
        SetUp();
        something_before();
        Rec third = front(0.5f);
        c.spoil(third);
        const uint8_t* model = place_model(build({front(-1.0f), front(1.0f), third}));
        const int popped = c.lit ? draw_model_lit(model) : draw_model(model);
        EXPECT_EQ(popped, 1) << c.name << ": the entry's stack still balances";
        EXPECT_TRUE(nothing_changed()) << c.name;
        ASSERT_NE(draw_model_tally()->last_reason, nullptr) << c.name;
        EXPECT_STREQ(draw_model_tally()->last_reason, c.reason) << c.name;
        EXPECT_EQ(draw_model_tally()->models_drawn, 0u) << c.name;
        EXPECT_EQ(draw_model_tally()->rows[0].count, 1u) << c.name;
        TearDown();
    }
}

TEST_F(ModelRules, ALitVertexOfAColouredMeshIsRefusedByTheLitDrawerAtItsRecordsEnd) {
    something_before();
    ModelBuilder b;
    RecordShape s = front().shape;
    s.lighting = -3;
    s.pcw = 0x80000000u | 1u << 3;
    b.record(s);
    b.strip(GOURAUD_STRIP, 3);
    ColouredVertex v[3] = {{{-1, -1, -5}, {0, 0, 127}, 0, {10, 20, 30, 255}, 0, 0},
                           {{1, -1, -5}, {0, 0, 127}, 1, {10, 20, 30, 255}, 0, 0},
                           {{0, 1, -5}, {0, 0, 127}, 0, {10, 20, 30, 255}, 0, 0}};
    for (const ColouredVertex& c : v)
        b.vertex(c);
    const std::vector<uint8_t> bytes = b.bytes();
    draw_model_lit(place_model(bytes));
    EXPECT_TRUE(nothing_changed());
    EXPECT_STREQ(draw_model_tally()->last_reason, "a lit vertex of a coloured mesh in the lit drawer");

    // The plain drawer lights it by the one direction instead.
    draw_model(place_model(bytes));
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].vertices[0].base_colour, ref_pack(1.0f * 255.0f / 255.0f, 30.0f / 255.0f * 1.0f,
                                                       20.0f / 255.0f * 0.9f, 10.0f / 255.0f * 0.8f));
}

TEST_F(ModelRules, TheTallyKeepsARowForEachReasonAndTheLastRowForTheRest) {
    for (int i = 0; i < 10; ++i) {
        Rec r = front();
        r.shape.lighting = int8_t(i % 2 ? -2 : -4); // two reasons, alternating
        draw_model(place_model(build({r})));
    }
    const DrawModelTally* t = draw_model_tally();
    EXPECT_STREQ(t->rows[0].reason, "an even lighting number below -3 (no highlight table)");
    EXPECT_EQ(t->rows[0].count, 5u);
    EXPECT_STREQ(t->rows[1].reason, "a mapped mesh");
    EXPECT_EQ(t->rows[1].count, 5u);
    EXPECT_EQ(t->rows[2].reason, nullptr);
}

TEST_F(ModelRules, TheStateWordDecidesWhichEntriesDraw) {
    struct Case {
        uint32_t state;
        int plain, lit;
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 0, 1}, {0xFFFFFFFFu, 0, 0}};
    for (const Case& c : cases) {
        const uint8_t* model = place_model(build({front()}, c.state));
        fresh_capture();
        EXPECT_EQ(draw_model(model), 1);
        EXPECT_EQ(captured().size(), size_t(c.plain)) << "plain, state " << c.state;
        fresh_capture();
        draw_model_camera(model);
        EXPECT_EQ(captured().size(), size_t(c.plain)) << "camera, state " << c.state;
        fresh_capture();
        EXPECT_EQ(draw_model_lit(model), 1);
        EXPECT_EQ(captured().size(), size_t(c.lit)) << "lit, state " << c.state;
    }
}

TEST_F(ModelRules, OddLightingNumbersBelowMinusThreeDrawUnlit) {
    Rec r = front();
    r.shape.lighting = -5;
    draw_model(place_model(build({r})));
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    const float* tint = draw_model_light()->base_tint;
    EXPECT_EQ(got[0].vertices[0].base_colour, ref_pack(r.shape.face[0], r.shape.face[1] * tint[0],
                                                       r.shape.face[2] * tint[1], r.shape.face[3] * tint[2]))
        << "intensity 1";
    EXPECT_EQ(got[0].vertices[0].offset_colour, ref_pack(1.0f, 0.0f, 0.0f, 0.0f)) << "no highlight";

    // The lit drawer draws both -4 and -5 unlit.
    for (int8_t lighting : {int8_t(-4), int8_t(-5)}) {
        fresh_capture();
        r.shape.lighting = lighting;
        EXPECT_EQ(draw_model_lit(place_model(build({r}))), 1);
        EXPECT_EQ(captured().size(), 1u) << int(lighting);
        EXPECT_EQ(draw_model_tally()->rows[0].reason, nullptr);
    }
}

TEST_F(ModelRules, ANegativeOverrideFlipsTheStripsCulling) {
    struct Case {
        uint32_t strip_culling;
        int32_t override_pcw;
        uint8_t expect;
    };
    const Case cases[] = {{2, 0, 2},
                          {2, int32_t(0x80000000), 3},
                          {3, int32_t(0x80000000), 2},
                          {0, int32_t(0x80000000), 1},
                          {1, int32_t(0x80000000), 0}};
    for (const Case& c : cases) {
        fresh_capture();
        draw_header_bits()->override_pcw = c.override_pcw;
        Rec r = front();
        r.strips[0].word |= c.strip_culling;
        draw_model(place_model(build({r})));
        const std::vector<CapturedStrip> got = captured();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].state.cull_mode, c.expect) << c.strip_culling << " " << c.override_pcw;
    }
}

TEST_F(ModelRules, TheLitDrawerLeavesTheOverrideOffItsFirstRecord) {
    draw_header_bits()->override_tsp = 1 << 13; // a bilinear filter
    draw_model_lit(place_model(build({front(-1.0f), front(1.0f)})));
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].state.filter, 0) << "all but the first record";
    EXPECT_EQ(got[1].state.filter, 1);
    fresh_capture();
    draw_model(place_model(build({front(-1.0f), front(1.0f)})));
    got = captured();
    EXPECT_EQ(got[0].state.filter, 1) << "the plain drawer ORs it into every record";
}

TEST_F(ModelRules, SpheresWhollyBehindOrOffTheViewportAreSkippedUnread) {
    // Strip data that would refuse the model if it were read: an entry far outside.
    Rec behind = front();
    behind.shape.centre[2] = 5.0f;
    behind.shape.radius = 1.0f;
    std::vector<uint8_t> bytes = build({behind, culled(), front()});
    const size_t entry = 24 + 80 + 8; // the first vertex of the first record
    const uint32_t bad[2] = {2, 0x7FFFFFF0};
    memcpy(bytes.data() + entry, bad, sizeof bad);
    EXPECT_EQ(draw_model(place_model(bytes)), 1);
    EXPECT_EQ(captured().size(), 1u) << "only the record in front";
    EXPECT_EQ(draw_model_tally()->models_drawn, 1u);
    EXPECT_EQ(draw_model_tally()->last_reason, nullptr);
}

TEST_F(ModelRules, ACulledRecordStillSetsTheFaceColourTheNextRecordsUse) {
    Rec first = culled();
    first.shape.face[1] = 0.125f; // colour type 2: sets its colour although culled
    Rec second = front();
    second.shape.pcw = (PCW_PLAIN & ~(3u << 4)) | 3u << 4; // the previous face colour
    second.shape.face[1] = 1.0f;
    draw_model(place_model(build({first, second})));
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    const float* face = draw_face_colour(LIST_OPAQUE);
    EXPECT_EQ(face[1], 0.125f * draw_model_light()->base_tint[0]);

    // A culled last record sets nothing.
    const float mark[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    draw_set_face_colours(LIST_OPAQUE, mark, nullptr);
    draw_model(place_model(build({front(), culled()})));
    EXPECT_EQ(draw_face_colour(LIST_OPAQUE)[1], front().shape.face[1] * draw_model_light()->base_tint[0])
        << "the face colour is the drawn record's";

    // The lit drawer keeps a culled record's colour as its running material.
    fresh_capture();
    Rec lit_second = second;
    lit_second.shape.pcw = 0x80000000u | 3u << 4 | 1u << 3 | 1u << 2;
    lit_second.shape.lighting = -1;
    draw_model_lit(place_model(build({first, lit_second})));
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    const float* tint = draw_model_light()->base_tint;
    EXPECT_EQ(got[0].vertices[0].base_colour,
              ref_pack(first.shape.face[0], 0.125f * tint[0], first.shape.face[2] * tint[1],
                       first.shape.face[3] * tint[2]));
}

TEST_F(ModelRules, AModelThatReachesOutsideTheGamesMemoryIsRefused) {
    something_before();
    // A record whose stored byte length runs past the block's end.
    Rec skipped = culled();
    std::vector<uint8_t> bytes = build({front(), skipped});
    const size_t second = 24 + (80 + 8 + 4 * 32);
    const uint32_t length = 0x7FFFFFF0;
    memcpy(bytes.data() + second + 76, &length, 4);
    draw_model(place_model(bytes));
    EXPECT_TRUE(nothing_changed());
    EXPECT_STREQ(draw_model_tally()->last_reason, "a record outside the game's memory");

    // A shared vertex whose offset leaves the block.
    bytes = build({front()});
    const uint32_t bad[2] = {2, 0x7FFFFFF0};
    memcpy(bytes.data() + 24 + 80 + 8 + 32, bad, sizeof bad);
    draw_model(place_model(bytes));
    EXPECT_TRUE(nothing_changed());

    // A model at the very end of the block, its records running off it.
    bytes = build({front()});
    uint8_t* at = gmem_base() + GMEM_COMMITTED - 40;
    memcpy(at, bytes.data(), 40);
    draw_model(at);
    EXPECT_TRUE(nothing_changed());
    EXPECT_EQ(draw_model(nullptr), 0);
    EXPECT_EQ(draw_model_tally()->models_drawn, 0u);
}

TEST_F(ModelRules, TheModelScaleComesBackToOneAfterAModelThatFinished) {
    draw_set_model_scale(3.0f);
    Rec r = front();
    r.shape.lighting = -4;
    draw_model(place_model(build({r})));
    EXPECT_EQ(*reinterpret_cast<float*>(gmem_model_scale()), 3.0f) << "a refused model keeps it";
    draw_model(place_model(build({front()})));
    EXPECT_EQ(*reinterpret_cast<float*>(gmem_model_scale()), 1.0f);
}

TEST_F(ModelRules, LongNormalsTakeTheLastHighlightEntry) {
    Rec r = front();
    r.shape.lighting = 3;
    for (MeshVertex& v : r.strips[0].vertices)
        for (float& n : v.n)
            n = n * 2.5f;
    const DrawModelVectors* vectors = draw_model_vectors();
    draw_model(place_model(build({r})));
    const float* row = reinterpret_cast<const float*>(gmem_highlight_table(3));
    const std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    const MeshVertex v = stored(r.strips[0].vertices[0]);
    const float d = v.n[0] * vectors->half_vector[0] + v.n[1] * vectors->half_vector[1] +
                    v.n[2] * vectors->half_vector[2];
    ASSERT_GT(d, 310.0f + 127.0f) << "the normal reaches past the row";
    const float* offset_tint = draw_model_light()->offset_tint;
    EXPECT_EQ(
        got[0].vertices[0].offset_colour,
        ref_pack(1.0f, row[127] * offset_tint[0], row[127] * offset_tint[1], row[127] * offset_tint[2]));
}

TEST_F(ModelRules, ARefusedModelLeavesNothingCollected) {
    draw_mesh_modes.collect_mode = -1;
    draw_model(place_model(build({front()})));
    EXPECT_EQ(draw_collected.vertex_count, 4u);
    Rec bad = front();
    bad.shape.lighting = -2;
    draw_model(place_model(build({front(2.0f), bad})));
    EXPECT_EQ(draw_collected.vertex_count, 4u);
    EXPECT_EQ(draw_collected.header_count, 1u);
    EXPECT_EQ(draw_collected.point_count, 4u);
}

TEST_F(ModelRules, TheShadowReceiverCountsCulledRecordsAndTheSplashQuadCoversItsRectangle) {
    draw_mesh_modes.shadow_receiver = 0x38000005;
    Rec distant = culled();
    distant.shape.centre[2] = -2.0f; // the largest centre z, though culled
    draw_model(place_model(build({front(), distant})));
    EXPECT_EQ(draw_splash_record.records, 2u);
    EXPECT_EQ(draw_splash_record.largest_z, -2.0f);
    std::vector<CapturedStrip> got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state.texture_word, 0x38000005u) << "the textured record takes the receiver's word";

    fresh_capture();
    draw_splash_quad(0x38000009, 34.5f, 7.0f, 607.94f, 400.96f, 0.05f);
    EXPECT_EQ(draw_splash_record.records, 0u);
    got = captured();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].list, LIST_TRANSLUCENT);
    EXPECT_EQ(got[0].state.texture_word, 0x38000009u);
    EXPECT_EQ(got[0].state.z_write_disable, 1);
    EXPECT_EQ(got[0].state.shading_instruction, 3);
    ASSERT_EQ(got[0].vertices.size(), 4u);
    const float corners[4][4] = {
        {34.5f, 7.0f, 0, 0}, {34.5f, 400.96f, 0, 1}, {607.94f, 7.0f, 1, 0}, {607.94f, 400.96f, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const CaptureVertex& v = got[0].vertices[i];
        EXPECT_NEAR(v.x, corners[i][0], 1e-3f) << i;
        EXPECT_NEAR(v.y, corners[i][1], 1e-3f) << i;
        EXPECT_EQ(v.u, corners[i][2]);
        EXPECT_EQ(v.v, corners[i][3]);
        EXPECT_EQ(v.base_colour, 0xFFFFFFFFu);
        EXPECT_NEAR(v.inverse_depth, 1.0f / (2.0f - 0.05f), 1e-6f) << "the plane nearer the viewer";
    }
    draw_splash_quad(0x38000009, 0, 0, 1, 1, 0);
    EXPECT_EQ(captured().size(), 1u) << "nothing met since the last quad";
}

} // namespace
