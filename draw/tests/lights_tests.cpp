// The light set and the highlight tables: tables against the float32 reference, the scene
// lightings, which lights reach a record, and the sum of the lights on a vertex.
#include "draw/tests/mesh_fixture.h"

namespace {

// Shared access to the light table in game memory. The tests write light fields there directly,
// call the draw functions, then read back the table, the switch mask and the model light. Bit i of
// the mask stands for light i. Directions and positions pass through three spaces, world, view and
// model, each with its own fields, so a test can enter at any stage by filling the fields that
// stage reads. Results are mostly compared bit for bit, so expected values repeat the order of the
// float operations.
class Lights : public GameMemoryTest {
  protected:
    static DrawLight& light(int i) { return draw_light_table()->lights[i]; }
    // Copies the four bytes out instead of casting the pointer, so neither alignment nor aliasing
    // matters.
    static uint32_t mask() {
        uint32_t m;
        memcpy(&m, gmem_light_mask(), 4);
        return m;
    }
    // A mesh record's sphere: the centre at +16, the radius at +28.
    static std::vector<uint8_t> sphere(float x, float y, float z, float r) {
        // Everything outside bytes 16 to 31 stays zero; the four floats fill exactly that span.
        std::vector<uint8_t> record(80, 0);
        const float f[4] = {x, y, z, r};
        memcpy(record.data() + 16, f, sizeof f);
        return record;
    }
    static void set3(float* to, float x, float y, float z) { to[0] = x, to[1] = y, to[2] = z; }
};

TEST_F(Lights, HighlightRowsArePowersOfTheBaseCurve) {
    // Set before the init call, because the last checks expect it to be carried over to the model
    // vectors.
    draw_model_light()->ambient = 0.375f;
    // Any non-null pointer will do: it is planted so that the null read back later must come from
    // the init call.
    const void* target = gmem_base();
    memcpy(gmem_print_target(), &target, sizeof target);
    draw_highlight_tables_init();
    // Rows 0 and 1 both hold the base curve itself, since the multiplying loop below starts at 2;
    // row 2 is b * b and row 31 is b to the 31st.
    for (int row : {0, 1, 2, 7, 31}) {
        float expect[128];
        for (int j = 0; j < 128; ++j) {
            // c runs from about cos 45° at j = 0 to 1 at j = 127, and t is the cosine of the
            // doubled angle, so the curve climbs from about 0 to 1.
            const float c = 0.707107f + float(j) * 0.292893f / 127.0f;
            const float t = 2.0f * c * c - 1.0f;
            const float b = t * t;
            // The power is built by repeated multiplication; powf could round differently and fail
            // the bitwise comparison.
            float p = b;
            for (int k = 2; k <= row; ++k)
                p = p * b;
            expect[j] = p;
        }
        EXPECT_TRUE(same_bits(reinterpret_cast<const float*>(gmem_highlight_table(row)), expect, 128)) << row;
    }
    EXPECT_EQ(draw_model_vectors()->ambient, 0.375f);
    void* cleared;
    memcpy(&cleared, gmem_print_target(), sizeof cleared);
    EXPECT_EQ(cleared, nullptr);

    const float* row3 = reinterpret_cast<const float*>(gmem_highlight_table(3));
    // The entry is the second argument less 310: 309 falls below the row and gives 0, 436 gives
    // entry 126, and whatever passes 437 is held at entry 127.
    EXPECT_EQ(draw_highlight(3, 310), row3[0]) << "n.H = 310 is entry 0";
    EXPECT_EQ(draw_highlight(3, 309), 0.0f);
    EXPECT_EQ(draw_highlight(3, 436), row3[126]);
    EXPECT_EQ(draw_highlight(3, 900), row3[127]) << "a long normal stays inside the row";
}

TEST_F(Lights, ResetSwitchModeAndAmbient) {
    uint8_t tpl[176];
    // 7 is odd, so the 176 bytes all differ modulo 256 and a shifted or partial copy of the
    // template cannot pass.
    for (int i = 0; i < 176; ++i)
        tpl[i] = uint8_t(i * 7 + 1);
    ASSERT_EQ(game_data_test_fill_table(game_table_light_template(), tpl, sizeof tpl), 1);
    // All bits are set first, so that the zero mask below proves the reset clears it.
    memset(gmem_light_mask(), 0xFF, 4);
    draw_lights_reset();
    for (int i = 0; i < DRAW_LIGHTS; ++i)
        EXPECT_EQ(memcmp(&light(i), tpl, sizeof tpl), 0) << i;
    EXPECT_EQ(mask(), 0u);
    // Lights 3 and 5 give 0x08 + 0x20 = 0x28. The mask only records on or off, while the light
    // keeps the value it was given, here 2.
    draw_light_switch(3, 1);
    draw_light_switch(5, 2);
    EXPECT_EQ(mask(), 0x28u);
    EXPECT_EQ(light(5).on, 2);
    draw_light_switch(3, 0);
    draw_light_switch(16, 1); // no such light
    EXPECT_EQ(mask(), 0x20u);
    draw_set_light_mode(7);
    int32_t mode;
    memcpy(&mode, gmem_light_mode(), 4);
    EXPECT_EQ(mode, 7);
    // The first argument is not stored among the three ambient channels: ambient[0] is the second
    // argument, 0.5, and ambient[2] the last, 1.0.
    draw_set_ambient_colour(1.0f, 0.5f, 0.25f, 1.0f);
    const DrawLightTable* t = draw_light_table();
    EXPECT_EQ(t->ambient[0], 0.5f);
    EXPECT_EQ(t->ambient[2], 1.0f);
    // Exact equality needs the same weights and the same order of additions as the tested
    // function; the sum is about 0.4075.
    EXPECT_EQ(t->ambient_luminance, 0.3f * 0.5f + 0.59f * 0.25f + 0.11f * 1.0f);
}

TEST_F(Lights, PlainSceneLightingsSetLightZeroAndTheDrawersDirection) {
    struct Case {
        int scene;
        int on;
        float direction[3], colour[4], ambient[3];
    };
    // The order matters: scene 1 switches light 0 on, so scene 2 passes only if it switches the
    // light off again.
    const Case cases[] = {
        {0, 0, {0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}},
        {1, 1, {0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}},
        {2, 0, {12.75f, 9.75f, 0.5f}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f}},
        {5, 0, {0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        draw_set_scene_lights(c.scene);
        EXPECT_EQ(light(0).on, c.on) << c.scene;
        EXPECT_EQ(mask() & 1, uint32_t(c.on)) << c.scene;
        EXPECT_EQ(light(0).type, DRAW_LIGHT_DIRECTIONAL);
        EXPECT_TRUE(same_bits(light(0).colour, c.colour, 4)) << c.scene;
        EXPECT_TRUE(same_bits(draw_light_table()->ambient, c.ambient, 3)) << c.scene;
        const DrawModelLight* m = draw_model_light();
        EXPECT_TRUE(same_bits(m->direction, c.direction, 3)) << c.scene;
        // The half vector is the direction plus (0, 0, 1), left unnormalised: scene 2 gives
        // (12.75, 9.75, 1.5).
        const float half[3] = {c.direction[0], c.direction[1], c.direction[2] + 1.0f};
        EXPECT_TRUE(same_bits(m->half_vector, half, 3)) << c.scene;
    }
}

TEST_F(Lights, TurnedSceneLightingsNormaliseTheDirectionAndTurnItByTheView) {
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    draw_matrix_rotate_y(0x2000);
    // Taken while the view stack is selected; after the switch back, the current matrix is that of
    // the objects stack and would give the wrong reference.
    const Mat view = mat_of(draw_matrix_current());
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);

    draw_set_scene_lights(3);
    float world[3] = {-0.5f, 6.0f, 3.0f};
    // The game's own normalise is used so that the reference has the same rounding.
    gmath_normalize(world);
    EXPECT_EQ(light(0).on, 1);
    EXPECT_TRUE(same_bits(light(0).direction, world, 3));
    float turned[3];
    dir_mul(world, view, turned);
    EXPECT_TRUE(same_bits(light(0).view_direction, turned, 3));
    const float colour[4] = {1, 0.85f, 0.9f, 0.95f};
    EXPECT_TRUE(same_bits(light(0).colour, colour, 4));
    // This pointer stays in use after the second scene call below, where the same three words must
    // have changed.
    const int32_t* words = draw_texture_list()->light_words;
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 1);
    // Turning the lights needs the view matrix, yet the caller's stack selection must survive the
    // call.
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_OBJECTS);

    // With a light mode the other lights in use are turned too, positions included.
    draw_set_light_mode(1);
    light(4).on = 1;
    light(4).type = DRAW_LIGHT_POINT;
    set3(light(4).position, 1.0f, 2.0f, 3.0f);
    set3(light(4).direction, 0.0f, -1.0f, 0.0f);
    // The type alone marks this light as one to skip, although its direction is filled in.
    light(6).type = -1; // not turned
    set3(light(6).direction, 1.0f, 0.0f, 0.0f);
    draw_set_scene_lights(4);
    float p[4];
    point_mul(light(4).position, view, p);
    EXPECT_TRUE(same_bits(light(4).view_position, p, 3));
    dir_mul(light(4).direction, view, turned);
    EXPECT_TRUE(same_bits(light(4).view_direction, turned, 3));
    // The world direction has x = 1, so a zero here shows that nothing was written to the view
    // direction.
    EXPECT_EQ(light(6).view_direction[0], 0.0f);
    EXPECT_EQ(words[0], 128);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 2);
}

TEST_F(Lights, SceneSixChangesNothing) {
    // A snapshot of the first 0x160000 bytes of game memory; changes beyond that range would go
    // unnoticed.
    std::vector<uint8_t> before(gmem_base(), gmem_base() + 0x160000);
    draw_set_scene_lights(6);
    EXPECT_EQ(memcmp(before.data(), gmem_base(), before.size()), 0);
}

TEST_F(Lights, LightsTurnIntoModelSpaceByTheInverseOfTheModelMatrix) {
    draw_matrix_translate(4.0f, 5.0f, -6.0f);
    draw_matrix_rotate_x(0x1800);
    // Kept as a copy, both to build the inverse and to check afterwards that the current matrix is
    // unchanged.
    const Mat m = mat_of(draw_matrix_current());
    light(2).on = 1;
    set3(light(2).view_direction, 0.0f, 0.6f, 0.8f);
    set3(light(2).view_position, 1.0f, -2.0f, 3.0f);
    set3(light(3).view_direction, 1.0f, 1.0f, 1.0f); // off: left alone
    draw_lights_to_model_space();
    const Mat inverse = mat_rigid_inverse(m);
    float d[3], p[4];
    dir_mul(light(2).view_direction, inverse, d);
    point_mul(light(2).view_position, inverse, p);
    EXPECT_TRUE(same_bits(light(2).model_direction, d, 3));
    EXPECT_TRUE(same_bits(light(2).model_position, p, 3));
    EXPECT_EQ(light(3).model_direction[0], 0.0f);
    // Whatever the routine does to get the inverse, the model matrix must be current again for the
    // drawing that follows.
    EXPECT_TRUE(same_matrix(draw_matrix_current(), m));
}

TEST_F(Lights, ARecordIsReachedByLightsWithinReachOfItsSphere) {
    *reinterpret_cast<uint32_t*>(gmem_light_mask()) = 0xFF;
    // Common starting values; the lines below override them light by light, so their order
    // matters.
    for (int i = 0; i < 8; ++i)
        light(i).type = DRAW_LIGHT_POINT, light(i).reach = 2.0f;
    // A directional light has no place, so a position 1000 units away must not exclude it.
    light(0).type = DRAW_LIGHT_DIRECTIONAL;
    set3(light(0).model_position, 1000.0f, 0, 0);
    // The first sphere is at x = 10 with radius 1: distance 3 equals 2 + 1 and still counts, while
    // 3.5 for the next light does not.
    set3(light(1).model_position, 13.0f, 0, 0); // exactly reach + radius from the centre
    set3(light(2).model_position, 13.5f, 0, 0); // beyond
    light(3).type = 0;                          // no kind: never
    // Placed at the sphere's very centre, so that only its type can rule it out.
    set3(light(3).model_position, 10.0f, 0, 0);
    // Spots, the centre 10 units ahead of them: within the cone, behind, at the cone's edge.
    for (int i = 4; i < 8; ++i) {
        light(i).type = DRAW_LIGHT_SPOT;
        light(i).reach = 20.0f;
        light(i).cone = 0.9f;
        light(i).spot_edge = 1.0f;
        set3(light(i).model_position, 0.0f, 0.0f, 10.0f);
        set3(light(i).model_direction, 0.0f, 0.0f, -1.0f);
    }
    set3(light(5).model_direction, 0.0f, 0.0f, 1.0f);   // facing away
    // Along this axis the centre lies 10 * 0.8 = 8 units, against 0.9 * 10 = 9 at the cone's edge;
    // the shortfall of 1 is less than the radius 1.5. For light 7 it is 4.4, short by 4.6, so the
    // sphere stays outside.
    set3(light(6).model_direction, 0.0f, 0.6f, -0.8f);  // the sphere's edge inside the cone
    set3(light(7).model_direction, 0.0f, 0.9f, -0.44f); // the sphere wholly outside the cone
    std::vector<uint8_t> record = sphere(10.0f, 0.0f, 0.0f, 1.0f);
    // The upper four bits are dropped because the spots are already set up and may reach this
    // first sphere too.
    const uint32_t near_lights = draw_record_light_mask(record.data(), 0) & 0x0F;
    EXPECT_EQ(near_lights, 0x3u) << "directional and the light at reach + radius";
    record = sphere(0.0f, 0.0f, 0.0f, 1.5f);
    // The second argument picks the slot of record_masks in which the answer is kept; bits 4 and 6
    // make 0x50.
    const uint32_t spots = draw_record_light_mask(record.data(), 1) & 0xF0;
    EXPECT_EQ(spots, 0x50u);
    EXPECT_EQ(draw_light_table()->record_masks[1] & 0xF0, 0x50u);
    EXPECT_EQ(draw_light_table()->record_masks[0] & 0x0F, 0x3u) << "each kind keeps its own last mask";
}

// The vertex sits at the origin with its normal along +y, so each expected value can be worked out
// by hand from the light's y alone.
TEST_F(Lights, TheVertexSumAddsOnlyTheLightsThatFaceAndReachIt) {
    const float p[3] = {0.0f, 0.0f, 0.0f}, n[3] = {0.0f, 1.0f, 0.0f};
    struct Case {
        const char* name;
        void (*set)(DrawLight&);
        float expect; // added to each channel (colour 1)
    };
    // A directional light's direction points towards the light, so its dot product with the normal
    // is used as it is; a spot's points along its beam, away from the light.
    const Case cases[] = {
        {"directional facing", [](DrawLight& l) { set3(l.model_direction, 0.0f, 0.6f, 0.8f); }, 0.6f},
        {"directional facing away", [](DrawLight& l) { set3(l.model_direction, 0.0f, -0.6f, 0.8f); }, 0.0f},
        {"point, attenuation below 1 does not brighten",
         [](DrawLight& l) {
             l.type = DRAW_LIGHT_POINT;
             set3(l.model_position, 0.0f, 2.0f, 0.0f);
             l.range_squared = 100.0f;
             // The dot product with the unnormalised offset is 2, times 1/2 for the distance,
             // which makes 1. Dividing by 0.5 would double it, so a sum below 1 is ignored.
             l.attenuation[0] = 0.5f;
         },
         2.0f * (1.0f / 2.0f)},
        {"point, attenuation above 1 divides",
         [](DrawLight& l) {
             l.type = DRAW_LIGHT_POINT;
             set3(l.model_position, 0.0f, 2.0f, 0.0f);
             l.range_squared = 100.0f;
             l.attenuation[0] = 1.0f;
             // Constant, linear and square terms give 1 + 0 * 2 + 0.25 * 4 = 2, which halves the
             // light to 0.5.
             l.attenuation[2] = 0.25f;
         },
         2.0f * (1.0f / 2.0f) / (1.0f + 0.0f * 2.0f + 0.25f * 4.0f)},
        {"point out of range",
         [](DrawLight& l) {
             l.type = DRAW_LIGHT_POINT;
             set3(l.model_position, 0.0f, 2.0f, 0.0f);
             // The squared distance is also 4, so a vertex exactly at the range gets nothing.
             l.range_squared = 4.0f;
         },
         0.0f},
        {"spot outside its cone",
         [](DrawLight& l) {
             l.type = DRAW_LIGHT_SPOT;
             set3(l.model_position, 0.0f, 2.0f, 0.0f);
             // The beam is at right angles to the line to the vertex: cosine 0, below the cone's
             // 0.5.
             set3(l.model_direction, 1.0f, 0.0f, 0.0f);
             l.range_squared = 100.0f;
             l.cone = 0.5f;
         },
         0.0f},
        {"spot inside its cone",
         [](DrawLight& l) {
             l.type = DRAW_LIGHT_SPOT;
             set3(l.model_position, 0.0f, 2.0f, 0.0f);
             set3(l.model_direction, 0.0f, -1.0f, 0.0f);
             l.range_squared = 100.0f;
             l.cone = 0.5f;
             // On the axis the cosine is 1, so the cone's share is (1 - 0.5) * 2 = 1 and the full
             // light arrives.
             l.spot_factor = 2.0f;
         },
         2.0f * ((1.0f - 0.5f) * 2.0f) * (1.0f / 2.0f)},
    };
    for (const Case& c : cases) {
        DrawLight& l = light(9);
        // Clears what the previous case left behind. The on field stays 0 too, so the mask
        // argument alone selects the light.
        memset(&l, 0, sizeof l);
        l.type = DRAW_LIGHT_DIRECTIONAL;
        l.colour[1] = l.colour[2] = l.colour[3] = 1.0f;
        c.set(l);
        // Set after the case has run, so that the middle channel differs and a mixed-up channel
        // shows.
        l.colour[2] = 0.5f;
        // Starting from 0.25 instead of 0 shows that the function adds to the sum and does not
        // overwrite it.
        float sum[3] = {0.25f, 0.25f, 0.25f};
        draw_vertex_light_sum(p, n, 1u << 9, sum);
        EXPECT_EQ(sum[0], 0.25f + c.expect) << c.name;
        EXPECT_EQ(sum[1], 0.25f + c.expect * 0.5f) << c.name;
        float untouched[3] = {0.25f, 0.25f, 0.25f};
        draw_vertex_light_sum(p, n, 1u << 8, untouched); // another light only: this one is not summed
        EXPECT_EQ(untouched[0], 0.25f) << c.name;
    }
}

TEST_F(Lights, TheChipThresholdIsASwitchAndAByte) {
    // The pointer looks straight into game memory, so each check below sees the latest call.
    const DrawChipState* chip = reinterpret_cast<const DrawChipState*>(gmem_render_state());
    draw_set_chip_threshold(255);
    EXPECT_EQ(chip->threshold_on, 1u);
    EXPECT_EQ(chip->threshold, 255u);
    // Values above 255 are held at 255 to fit a byte.
    draw_set_chip_threshold(300);
    EXPECT_EQ(chip->threshold, 255u);
    // A negative value switches the threshold off instead of being clamped to 0.
    draw_set_chip_threshold(-1);
    EXPECT_EQ(chip->threshold_on, 0u);
}

} // namespace
