// Drawing an object's model, read from the frame's capture, the object's drawn matrix and the
// model drawer's tally: the place by list, facing the camera, the camera-relative place, the
// texture scroll for one draw, the title's splash hooks and the HUD's mode words around one draw.
#include "game/effects/effects_hooks.h"
#include "runtime/runtime_hooks.h"
#include "draw/tests/mesh_fixture.h"
#include "draw/tests/null_renderer.h"
#include "draw/gauge.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/flow/flow.h"
#include "shell/tests/host_fixtures.h"
#include <math.h>
#include <vector>

namespace {

// The kit's program has no window, so the power-on leaves the viewport empty: the frame's task
// gives it a 640 x 480 screen and then takes the flat camera.
void flat_view(void) {
    draw_display_state()->width = 640;
    draw_display_state()->height = 480;
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    matchobj_use_flat_camera();
}

// What a frame's task draws: each object on its list, through the flat camera.
struct Drawing {
    Object* object;
    int32_t list;
};
// The attract hook takes no arguments, so a test hands its objects over in g_drawings and reads
// the results from g_answers.
std::vector<Drawing> g_drawings;
std::vector<int> g_answers;
void draw_the_objects(void) {
    flat_view();
    // The hook runs once a frame, so clearing here leaves the answers of the latest frame alone.
    g_answers.clear();
    for (const Drawing& d : g_drawings)
        g_answers.push_back(stage_draw_model(d.object, d.list));
}

// A square of four vertices (x 0 to size, y -size to 0) at z 0 with texture places, as one
// strip of one textured record. Its sphere stays in front of the near plane at the objects'
// depth (z -100), so the strip goes through the unclipped path that the mode words act on.
std::vector<uint8_t> square_model(float size = 16.0f, float u = 0.25f, float v = 0.75f) {
    Rec r;
    // 1.5 sizes is more than the square's diagonal of 1.41 sizes. A size of 16 gives radius 24,
    // reaching from z -100 to -76; a size of 40 gives 60 and reaches -40, still well beyond the
    // near distance of 0.1.
    r.shape.radius = 1.5f * size;
    r.shape.lighting = -1;
    r.strips.push_back(
        Strip{GOURAUD_STRIP,
              {mv(0, 0, 0, u, v), mv(size, 0, 0, u, v), mv(0, -size, 0, u, v), mv(size, -size, 0, u, v)}});
    return build({r});
}

class ModelDraw : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        g_drawings.clear();
        // These frames bring the game to the attract mode checked below. The drawing hook goes in
        // after them, and the tally is reset last so that it counts the test's own draws.
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1) << "the attract task runs the frames' drawing";
        runtime_hooks.flow_attract = draw_the_objects;
        draw_model_tally_reset();
    }
    void TearDown() override {
        // The list holds pointers into game memory, so it is emptied before the base fixture takes
        // that memory down.
        g_drawings.clear();
        EffectsTest::TearDown();
    }
    static Object* object(int i, const uint8_t* model, uint32_t flags, float x = 0, float y = 0,
                          float z = -100) {
        // The object is a slot in game memory, and just the fields below are written. A slot used
        // twice in one test is not cleared of its routine, number, namer or scroll, so a test must
        // set those it depends on.
        Object* o = reinterpret_cast<Object*>(gmem_object(i));
        ObjectView* v = view(o);
        v->model = model;
        v->draw_flags = flags;
        v->x = x;
        v->y = y;
        v->z = z;
        v->colour[0] = v->colour[1] = v->colour[2] = v->colour[3] = 1.0f;
        return o;
    }
    static const float* drawn(Object* o) { return view(o)->drawn_matrix; }
    static void draw(std::vector<Drawing> drawings) {
        // The list stays set after the frame, so running further frames would draw the same
        // objects again.
        g_drawings = drawings;
        kit_run_frames(1);
    }
};

TEST_F(ModelDraw, AnObjectOfListSevenStandsTenTimesAsFar) {
    const uint8_t* model = place_model(square_model());
    Object* near_one = object(10, model, 0x0001, 1.5f, -2.0f, -30.0f);
    Object* far_one = object(11, model, 0x0001, 1.5f, -2.0f, -30.0f);
    Object* unplaced = object(12, model, 0, 1.5f, -2.0f, -30.0f);
    // List 7 multiplies all three coordinates by ten, so (1.5, -2, -30) becomes (15, -20, -300)
    // and the direction from the eye stays the same.
    draw({{near_one, 5}, {far_one, 7}, {unplaced, 5}});
    EXPECT_EQ(g_answers, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(drawn(near_one)[12], 1.5f);
    EXPECT_EQ(drawn(near_one)[13], -2.0f);
    EXPECT_EQ(drawn(near_one)[14], -30.0f);
    EXPECT_EQ(drawn(far_one)[12], 15.0f);
    EXPECT_EQ(drawn(far_one)[13], -20.0f);
    EXPECT_EQ(drawn(far_one)[14], -300.0f);
    EXPECT_EQ(drawn(unplaced)[14], 0.0f) << "without flag 0x0001 no place";
    EXPECT_EQ(draw_model_tally()->models_drawn, 3u);
    const std::vector<KitStrip> strips = kit_last_strips();
    // The unplaced model lies at the eye, at z 0, so the test does not count on a strip from it
    // and asks for at least the first two.
    ASSERT_GE(strips.size(), 2u);
    // The square's first corner is on the line of sight to both: the same screen place.
    EXPECT_FLOAT_EQ(strips[0].first_x, strips[1].first_x);
}

TEST_F(ModelDraw, FacingTheCameraAsItMovesSideways) {
    const uint8_t* model = place_model(square_model());
    // Without flag 0x0001 the object stays at the origin, so the direction to the camera is simply
    // the camera's own position.
    Object* o = object(10, model, 0x0100, 0, 0, 0);
    view(o)->camera = 1;
    for (float camera_x : {0.0f, 200.0f, -350.0f}) {
        // Camera 1 gives the direction to face; the picture itself is still taken through the flat
        // camera.
        Camera* camera = matchobj_camera(1);
        camera->position[0] = camera_x;
        camera->position[2] = 500.0f;
        draw({{o, 0}});
        // The model's z axis (row 2) points at the camera.
        const float* m = drawn(o);
        // For a camera at x -350 and z 500 the length is about 610.3, so row 2 is about (-0.573,
        // 0, 0.819). The zero in the middle shows that the turn is about the y axis alone.
        const float length = sqrtf(camera_x * camera_x + 500.0f * 500.0f);
        EXPECT_NEAR(m[8], camera_x / length, 2e-4f) << camera_x;
        EXPECT_NEAR(m[10], 500.0f / length, 2e-4f) << camera_x;
        EXPECT_EQ(m[9], 0.0f);
    }
    // Turns by the rotation's degrees: about z by 90 turns x into y.
    Object* turned = object(11, model, 0x0008);
    view(turned)->rotation[2] = 90.0f;
    draw({{turned, 0}});
    // Row 0 is where the model's x axis ends up, here (0, 1, 0). The tolerance is there because
    // the cosine of 90 degrees need not come out as an exact 0 in float.
    EXPECT_NEAR(drawn(turned)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(drawn(turned)[1], 1.0f, 1e-6f);
}

TEST_F(ModelDraw, ACameraRelativePlaceAddsTheDepthTimesTheCameraPlace) {
    std::vector<uint8_t> bytes = square_model();
    const float depth = 2.0f;
    // The model's depth is the float at byte 16 of its data, so it is patched into the built bytes
    // before they are placed.
    memcpy(bytes.data() + 16, &depth, 4);
    const uint8_t* model = place_model(bytes);
    Object* o = object(10, model, 0x0800 | 0x0001, 3.0f, 4.0f, 5.0f);
    view(o)->camera = 2;
    Camera* camera = matchobj_camera(2);
    camera->position[0] = 10.0f;
    camera->position[1] = -1.0f;
    draw({{o, 0}});
    // The factor 7 is the object's z of 5 plus the model's depth of 2. That gives x 3 + 70 = 73
    // and y 4 - 7 = -3, while z keeps its own 5.
    EXPECT_EQ(drawn(o)[12], 3.0f + 7.0f * 10.0f);
    EXPECT_EQ(drawn(o)[13], 4.0f + 7.0f * -1.0f);
    EXPECT_EQ(drawn(o)[14], 5.0f);
}

TEST_F(ModelDraw, TheTextureScrollMovesThePictureForOneDrawOnly) {
    uint8_t* model = place_model(square_model());
    // The scroll changes the vertices in place, in the model's own memory, and puts them back
    // after the draw, so the bytes are copied beforehand for comparison.
    const std::vector<uint8_t> before(model, model + square_model().size());
    Object* o = object(10, model, 0x0001 | 0x4000);
    view(o)->scroll_u = 0.5f;
    view(o)->scroll_v = 0.25f;
    draw({{o, 5}});
    std::vector<KitStrip> strips = kit_last_strips();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].first_u, 0.75f) << "u + scroll_u";
    // 0.75 - 0.25 is exactly 0.5, but the set low bit makes the stored value a hair larger, so the
    // bit patterns are compared and not the floats.
    EXPECT_EQ(bits(strips[0].first_v), bits(0.5f) | 1) << "v - scroll_v, its bit 0 set";
    EXPECT_EQ(std::vector<uint8_t>(model, model + before.size()), before)
        << "the model's bytes after the draw";
    int32_t count;
    memcpy(&count, gmem_model_count(), 4);
    // The count goes up by two for each vertex, one for u and one for v.
    EXPECT_EQ(count, 8) << "four vertices saved";
    // The scroll amounts stay in the object and only flag 0x4000 is dropped, so this checks both
    // the restored model and that the flag decides.
    view(o)->draw_flags = 0x0001;
    draw({{o, 5}});
    strips = kit_last_strips();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].first_u, 0.25f) << "the next frame draws the picture where it was";
}

TEST_F(ModelDraw, AScrolledModelWithMoreVerticesThanTheListHoldsIsRestoredWhole) {
    LogReader log;
    // One strip of 300 full vertices: the saved list holds 256.
    Rec r;
    r.shape.radius = 1000.0f;
    r.shape.lighting = -1;
    Strip strip{GOURAUD_STRIP, {}};
    // The vertices zigzag between x 0 and 1 while y falls by 0.1 per pair, down to -14.9, so the
    // strip is one long ladder.
    for (int i = 0; i < 300; ++i)
        strip.vertices.push_back(mv(float(i % 2), float(i / 2) * -0.1f, 0, 0.125f, 0.5f));
    r.strips.push_back(strip);
    const std::vector<uint8_t> bytes = build({r});
    uint8_t* model = place_model(bytes);
    const float list_edge_value = 1234.5f;
    // A known value is planted right behind the list, where a 257th saved vertex would be written.
    memcpy(gmem_palette_table(), &list_edge_value, 4); // what follows the saved list
    Object* o = object(10, model, 0x4000);
    view(o)->scroll_u = 0.5f;
    draw({{o, 5}});
    EXPECT_EQ(std::vector<uint8_t>(model, model + bytes.size()), bytes);
    int32_t count;
    memcpy(&count, gmem_model_count(), 4);
    // 512 is the full list, 256 vertices of two values. The other 44 have no saved entry to
    // restore them from, so they must not be scrolled at all.
    EXPECT_EQ(count, 512);
    float after;
    memcpy(&after, gmem_palette_table(), 4);
    EXPECT_EQ(after, list_edge_value) << "the palette table after the list untouched";
    EXPECT_LE(log.count("models: a texture-scrolled model with more vertices"), 1);
}

TEST_F(ModelDraw, TheVertexWalkStopsAtTheModelsPlaceWithoutItsZeroRecord) {
    LogReader log;
    // A record whose strip claims 1000 vertices, ending where its load spot ends; a full vertex's
    // bytes just past the spot.
    const int spot = gmem_spot_by_distance(-0x21EE0); // title_models
    // A negative index would mean that no load spot was found, and the next line uses it as an
    // array index.
    ASSERT_GE(spot, 0);
    uint8_t* end = gmem_base() + gmem_load_spots[spot].place + gmem_load_spots[spot].size;
    Rec r;
    r.shape.radius = 1000.0f;
    r.shape.lighting = -1;
    r.strips.push_back(Strip{GOURAUD_STRIP, {mv(0, 0, 0), mv(1, 0, 0), mv(0, -1, 0)}});
    std::vector<uint8_t> bytes = build({r});
    const uint32_t claimed = 1000;
    // The strip's vertex count lies four bytes into the strip, at byte 108. The strip really has 3
    // vertices, so a walk that believed the 1000 would run far past the end.
    memcpy(bytes.data() + 24 + 80 + 4, &claimed, 4);
    // With the closing zero record gone, the end of the spot is all that can stop the walk.
    bytes.resize(bytes.size() - 4); // no zero record
    // Placing the model backwards from the end makes its last byte the spot's last byte, so
    // whatever is read or written beyond it falls on the bytes planted at end.
    uint8_t* model = end - bytes.size();
    memcpy(model, bytes.data(), bytes.size());
    uint8_t past[32];
    memset(past, 0, sizeof past);
    past[0] = 1;
    // A scroll that reached this vertex would turn its u of 9.0 into 9.5.
    const float far_u = 9.0f;
    memcpy(past + 24, &far_u, 4);
    memcpy(end, past, sizeof past);
    Object* o = object(10, model, 0x4000);
    view(o)->scroll_u = 0.5f;
    draw({{o, 5}});
    EXPECT_EQ(memcmp(end, past, sizeof past), 0) << "nothing past the spot scrolled";
    EXPECT_EQ(std::vector<uint8_t>(model, model + bytes.size()), bytes);
    EXPECT_LE(log.count("models: a model's strips run to the end of its place"), 1);
}

TEST_F(ModelDraw, SplashKindTwoLeavesTheObjectUndrawnAndTheMatrixStackUntouched) {
    const uint8_t* model = place_model(square_model());
    Object* o = object(10, model, 0x0001 | 0x0010);
    // The pattern fills all 16 floats, so a matrix written by the draw would show up in the
    // comparison at the end.
    memset(view(o)->drawn_matrix, 0x5A, 64);
    effects_hooks.title_splash_kind = [](const Object*) { return 2; };
    // The hook is a plain function pointer, so its lambda can capture nothing and has to share
    // these through statics.
    static int depth_before, depth_after;
    static float current_before[16], current_after[16];
    static Object* hidden;
    hidden = o;
    // This takes the place of draw_the_objects, so it sets up the view itself. Running inside the
    // frame lets it read the stack's depth and top directly before and after the one draw.
    runtime_hooks.flow_attract = [] {
        flat_view();
        depth_before = draw_matrix_stack_record(0)->count;
        memcpy(current_before, draw_matrix_current(), 64);
        g_answers = {stage_draw_model(hidden, 5)};
        depth_after = draw_matrix_stack_record(0)->count;
        memcpy(current_after, draw_matrix_current(), 64);
    };
    kit_run_frames(1);
    // The answer 0 means not drawn; drawn objects answer 1.
    EXPECT_EQ(g_answers, (std::vector<int>{0}));
    EXPECT_EQ(draw_model_tally()->models_drawn, 0u);
    EXPECT_EQ(kit_last_strips().size(), 0u);
    EXPECT_EQ(depth_after, depth_before);
    EXPECT_EQ(memcmp(current_before, current_after, 64), 0);
    uint8_t untouched[64];
    memset(untouched, 0x5A, 64);
    EXPECT_EQ(memcmp(view(o)->drawn_matrix, untouched, 64), 0);
}

TEST_F(ModelDraw, SplashKindOneDrawsUnderTheBlackTextureThenTheSplash) {
    const uint8_t* model = place_model(square_model());
    static uint32_t during;
    static int splashes;
    // Statics keep their values between runs of the test, so both are set again here.
    during = 0;
    splashes = 0;
    effects_hooks.title_draw_splash = [] {
        ++splashes;
        // The mode word is back to 0 once the draw is over, so it has to be read from inside the
        // splash.
        during = draw_mesh_modes.shadow_receiver;
    };
    effects_hooks.title_splash_kind = [](const Object*) { return 1; };
    // The plain black texture needs a renderer: the null one, with the kit's paint routine kept.
    int (*const kit_paint)(void) = paint_routine;
    null_renderer_choose();
    ASSERT_EQ(paint_open_renderer(nullptr, 480), 1);
    paint_routine = kit_paint;
    Object* o = object(10, model, 0);
    // Splash kind 1 is given for both objects, but flag 0x0020 keeps the splash from this one,
    // hence the count of 1.
    Object* faded = object(11, model, 0x0020);
    draw({{o, 5}, {faded, 5}});
    EXPECT_EQ(splashes, 1) << "after the plain draw only";
    EXPECT_NE(during, 0u) << "the plain black texture's word for the draw";
    EXPECT_EQ(during, paint_plain_texture(0));
    const DrawMeshModes none = {};
    EXPECT_EQ(memcmp(&draw_mesh_modes, &none, sizeof none), 0) << "every mode word 0 after";
    // The renderer is reset last, because the comparison above still asks for its plain texture's
    // word.
    paint_reset_renderer_for_tests();
}

TEST_F(ModelDraw, TheGaugeFrameIsCollectedByItsSideAndAligned) {
    // A tall quad whose outer end slants (to the right on the left gauge, mirrored on the
    // right): the alignment finds that edge in the points it collected.
    auto frame_model = [](float f) {
        Rec r;
        r.shape.radius = 30.0f;
        r.shape.lighting = -1;
        r.strips.push_back(
            Strip{GOURAUD_STRIP, {mv(0, 0, 0), mv(f * 10, 0, 0), mv(f * 2, -20, 0), mv(f * 12, -20, 0)}});
        return build({r});
    };
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const uint8_t* model = place_model(frame_model(side ? -1.0f : 1.0f));
        // The records are cleared on each pass; otherwise the left side's edge would still be set
        // when the right side's pass checks that it is not.
        draw_gauge_records = DrawGaugeRecords{};
        fighter(side)->side = uint8_t(side);
        Object* frame = object(10, model, 0x0001);
        // Routine 14 marks the gauge frame, and the fighter reached through namer gives the side
        // whose records collect it.
        view(frame)->routine = 14;
        view(frame)->namer = gmem_fighter(side);
        draw({{frame, 5}});
        EXPECT_EQ(draw_gauge_records.edge[side].set, 1) << "aligned on its side's records";
        EXPECT_EQ(draw_gauge_records.edge[1 - side].set, 0);
        // The strip must come out exactly once: none would mean it was collected and never
        // emitted, two that it was also drawn the ordinary way.
        EXPECT_EQ(kit_last_strips().size(), 1u) << "the collected strip emitted by the alignment";
    }
    // Without a fighter: the left side.
    draw_gauge_records = DrawGaugeRecords{};
    Object* frame = object(10, place_model(frame_model(1.0f)), 0x0001);
    view(frame)->routine = 14;
    view(frame)->namer = nullptr;
    draw({{frame, 5}});
    EXPECT_EQ(draw_gauge_records.edge[0].set, 1);
    const DrawMeshModes none = {};
    EXPECT_EQ(memcmp(&draw_mesh_modes, &none, sizeof none), 0);
}

TEST_F(ModelDraw, TheGaugeFillsQuadModeTakesTheGrooveOrTwoFiftyFiveWithoutAFighter) {
    const uint8_t* model = place_model(square_model(40.0f));
    // The left side's range record maps x from [0, 640] onto [0, 320], for groove 255.
    draw_gauge_records = DrawGaugeRecords{};
    draw_gauge_records.range[0] = DrawGaugeRange{1, 255, 0.0f, 640.0f, 0.0f, 320.0f};
    Object* plain = object(12, model, 0x0001);
    draw({{plain, 5}});
    // The model's first corner is at x 0, the middle of the picture, so this is 320 and the mapped
    // place is 320 * 320 / 640 = 160.
    const float unmapped = kit_last_strips().at(0).first_x;
    // Without a fighter the groove is taken as 255, which matches the record, so the mapping
    // applies. With the fighter, groove 2 finds no match and x is left alone.
    const struct {
        uint32_t routine;
        uint8_t number;
        int with_fighter;
        int mapped;
    } cases[] = {
        {290, 0, 0, 1}, {300, 0, 0, 1}, {298, 0, 0, 1}, {298, 1, 0, 0}, // 298's first piece only
        {291, 0, 0, 0}, {290, 0, 1, 0},                                 // groove 2 is not 255
    };
    fighter(0)->side = 0;
    fighter(0)->groove = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.routine << " " << int(c.number) << " " << c.with_fighter);
        Object* fill = object(10, model, 0x0001);
        view(fill)->routine = c.routine;
        view(fill)->number = c.number;
        view(fill)->namer = c.with_fighter ? gmem_fighter(0) : nullptr;
        // The plain object follows the fill in the same frame, so a mode left on by the fill would
        // move it too.
        draw({{fill, 5}, {plain, 5}});
        const std::vector<KitStrip> strips = kit_last_strips();
        ASSERT_EQ(strips.size(), 2u);
        if (c.mapped)
            EXPECT_FLOAT_EQ(strips[0].first_x, unmapped / 2.0f);
        else
            EXPECT_FLOAT_EQ(strips[0].first_x, unmapped);
        EXPECT_FLOAT_EQ(strips[1].first_x, unmapped) << "the next draw without the mode";
    }
    // The fighter's groove passes as it is.
    draw_gauge_records.range[0].groove = 2;
    Object* fill = object(10, model, 0x0001);
    view(fill)->routine = 294;
    view(fill)->namer = gmem_fighter(0);
    draw({{fill, 5}});
    EXPECT_FLOAT_EQ(kit_last_strips().at(0).first_x, unmapped / 2.0f);
}

TEST_F(ModelDraw, TheStockLampsAreDrawnInCircleMode) {
    Rec r;
    r.shape.radius = 30.0f;
    r.shape.lighting = -1;
    Strip circle{0x10 | 0x40, {}};
    for (int k = 0; k < 12; ++k) {
        // The twelve points are 30 degrees apart on a circle of radius 20, inside the shape's
        // radius of 30; point 3, for instance, is (0, 20).
        const float a = float(k) * 3.14159265f / 6.0f;
        circle.vertices.push_back(mv(20.0f * cosf(a), 20.0f * sinf(a), 0));
    }
    r.strips.push_back(circle);
    const uint8_t* model = place_model(build({r}));
    Object* lamp = object(10, model, 0x0001);
    // The two objects share one model and differ in this routine number alone, so the difference
    // in vertex counts comes from it.
    view(lamp)->routine = 297;
    Object* other = object(11, model, 0x0001);
    draw({{lamp, 5}, {other, 5}});
    const std::vector<KitStrip> strips = kit_last_strips();
    ASSERT_EQ(strips.size(), 2u);
    // The circle mode gives three vertices for each of the model's 12, so this number changes with
    // the points built above.
    EXPECT_EQ(strips[0].vertex_count, 36u) << "the lamp's circle redrawn";
    EXPECT_EQ(strips[1].vertex_count, 12u) << "the circle mode for that one draw";
}

TEST_F(ModelDraw, TintBlendAndTheDrawersVariants) {
    const uint8_t* model = place_model(square_model());
    static float tint_seen[3];
    static uint32_t mode_during, mode_after;
    Object* tinted = object(10, model, 0x0001 | 0x0400 | 0x0040 | 0x0020);
    // The four colours are alpha first, then the tint: the expected 0.25, 0.5 and 0.75 are entries
    // 1 to 3, and the 0.5 here sends the strip to the translucent list.
    view(tinted)->colour[0] = 0.5f;
    view(tinted)->colour[1] = 0.25f;
    view(tinted)->colour[2] = 0.5f;
    view(tinted)->colour[3] = 0.75f;
    view(tinted)->blend_source = 1;
    view(tinted)->blend_destination = 0;
    static Object* drawn_one;
    drawn_one = tinted;
    runtime_hooks.flow_attract = [] {
        flat_view();
        draw_set_blend_mode(1, 0);
        mode_during = draw_poly_header_word();
        draw_set_blend_mode(4, 5);
        mode_after = draw_poly_header_word();
        // The codes are set to 2 and 3 just before the draw, so finding the word of 4 and 5
        // afterwards proves that the draw itself sets them, not that it restores the caller's.
        draw_set_blend_mode(2, 3);
        stage_draw_model(drawn_one, 5);
        memcpy(tint_seen, draw_model_light()->base_tint, sizeof tint_seen);
        // From here mode_after no longer holds a header word but the result of the comparison, 1
        // for equal.
        mode_after = draw_poly_header_word() == mode_after;
    };
    kit_run_frames(1);
    EXPECT_EQ(tint_seen[0], 0.25f);
    EXPECT_EQ(tint_seen[1], 0.5f);
    EXPECT_EQ(tint_seen[2], 0.75f);
    EXPECT_EQ(mode_after, 1u) << "the blend codes back to 4 and 5 after the draw";
    const std::vector<KitStrip> strips = kit_last_strips();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].list_type, uint32_t(LIST_TRANSLUCENT)) << "with alpha";
    EXPECT_NE(mode_during, 0u);
    view(tinted)->draw_flags = 0;
    // This is called directly, outside a frame; with the flags cleared, the object's colours must
    // be ignored although they are still set.
    stage_set_model_tint(tinted);
    EXPECT_EQ(draw_model_light()->base_tint[0], 1.0f) << "white without flag 0x400";
}

} // namespace
