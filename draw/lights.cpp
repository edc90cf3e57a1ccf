/*
 * Sets up lights in game memory and works out how much each adds to a lit vertex, and also builds
 * and reads a table of highlight intensities. A scene lighting fills light 0 and, for some scenes,
 * turns it into view space with the view stack's matrix. draw_lights_to_model_space then takes
 * view space to model space for the current object matrix, draw_record_light_mask picks the lights
 * that reach a mesh record, and draw_vertex_light_sum adds those up per vertex. Each step reads
 * what the one before left in the light table, so the order matters.
 */
#include "draw/lights.h"
#include "draw/draw2d.h"
#include "draw/draw_records.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "draw/tex_slot_manager.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include <math.h>
#include <string.h>

namespace {

struct SceneLighting {
    float direction[3];
    float colour[4];  // alpha, red, green, blue
    float ambient[4]; // alpha, red, green, blue
};

// The directions are not of unit length; draw_set_scene_lights normalizes those of scenes 3 and 4
// itself.
const SceneLighting SCENE_LIGHTINGS[DRAW_SCENE_LIGHTINGS] = {
    {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{12.75f, 9.75f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.8f, 0.8f, 0.8f}},
    {{-0.5f, 6.0f, 3.0f}, {1.0f, 0.85f, 0.9f, 0.95f}, {1.0f, 0.4f, 0.57f, 0.53f}},
    {{-0.5f, 2.5f, 2.0f}, {1.0f, 1.0f, 0.9f, 0.5f}, {1.0f, 0.5f, 0.6f, 0.4f}},
    {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
};

uint32_t* light_mask(void) {
    return reinterpret_cast<uint32_t*>(gmem_light_mask());
}

float dot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void set_mask_bit(int i, int on) {
    if (on)
        *light_mask() |= 1u << i;
    else
        *light_mask() &= ~(1u << i);
}

void set_display_light_words(int32_t a, int32_t b, int32_t c) {
    int32_t* words = draw_texture_list()->light_words;
    words[0] = a;
    words[1] = b;
    words[2] = c;
}

} // namespace

DrawLightTable* draw_light_table(void) {
    return reinterpret_cast<DrawLightTable*>(gmem_light_table());
}

void draw_lights_reset(void) {
    DrawLightTable* table = draw_light_table();
    for (DrawLight& light : table->lights)
        memcpy(&light, game_table_light_template(), sizeof light);
    *light_mask() = 0;
}

// The on word and the mask bit change together because different steps read them:
// draw_lights_to_model_space tests the word, draw_record_light_mask the bit.
void draw_light_switch(int i, int on) {
    if (i < 0 || i >= DRAW_LIGHTS) return;
    draw_light_table()->lights[i].on = int16_t(on);
    set_mask_bit(i, on != 0);
}

void draw_set_light_mode(int32_t mode) {
    memcpy(gmem_light_mode(), &mode, 4);
}

void draw_set_ambient_colour(float a, float r, float g, float b) {
    (void)a;
    DrawLightTable* table = draw_light_table();
    table->ambient[0] = r;
    table->ambient[1] = g;
    table->ambient[2] = b;
    // The ambient of scene 3 (0.4, 0.57, 0.53) gives 0.12 + 0.3363 + 0.0583 = 0.5146.
    table->ambient_luminance = 0.3f * r + 0.59f * g + 0.11f * b;
}

void draw_highlight_tables_init(void) {
    float base[DRAW_HIGHLIGHT_ENTRIES];
    for (int j = 0; j < DRAW_HIGHLIGHT_ENTRIES; ++j) {
        // c is a cosine running from that of 45 degrees (j = 0) to 1 (j = 127). t = 2c^2 - 1 is
        // the cosine of the doubled angle, so base rises from about 0 to 1; j = 64 gives c =
        // 0.8547, t = 0.461 and base 0.2126.
        const float c = 0.707107f + float(j) * 0.292893f / 127.0f;
        const float t = 2.0f * c * c - 1.0f;
        base[j] = t * t;
    }
    for (int i = 0; i < DRAW_HIGHLIGHT_ROWS; ++i) {
        float* row = reinterpret_cast<float*>(gmem_highlight_table(i));
        for (int j = 0; j < DRAW_HIGHLIGHT_ENTRIES; ++j) {
            float p = base[j];
            // Row i holds base to the power i, by i - 1 multiplications. Rows 0 and 1 both hold
            // base itself, and higher rows give a tighter highlight.
            for (int k = 2; k <= i; ++k)
                p = p * base[j];
            row[j] = p;
        }
    }
    draw_model_vectors()->ambient = draw_model_light()->ambient;
    memset(gmem_print_target(), 0, sizeof(void*));
}

float draw_highlight(int row, int32_t d) {
    // d = 310 reads entry 0 and d = 437 entry 127. The row is not checked here and must be 0 to
    // 31.
    if (d < DRAW_HIGHLIGHT_FIRST) return 0.0f;
    int32_t entry = d - DRAW_HIGHLIGHT_FIRST;
    // Normals longer than 1 reach past the row; they get its last entry.
    if (entry >= DRAW_HIGHLIGHT_ENTRIES) entry = DRAW_HIGHLIGHT_ENTRIES - 1;
    return reinterpret_cast<const float*>(gmem_highlight_table(row))[entry];
}

void draw_set_scene_lights(int scene) {
    if (scene < 0 || scene >= DRAW_SCENE_LIGHTINGS) return;
    const SceneLighting& s = SCENE_LIGHTINGS[scene];
    DrawLightTable* table = draw_light_table();
    DrawLight& light = table->lights[0];
    // Scenes 1, 3 and 4 switch light 0 on. The others switch it off but still fill in its colour,
    // type and direction.
    const int turned = scene == 3 || scene == 4;
    const int on = turned || scene == 1;
    light.on = int16_t(on);
    set_mask_bit(0, on);
    draw_set_ambient_colour(s.ambient[0], s.ambient[1], s.ambient[2], s.ambient[3]);
    memcpy(light.colour, s.colour, sizeof light.colour);
    light.type = DRAW_LIGHT_DIRECTIONAL;
    if (!turned) {
        draw_set_light_direction(s.direction);
        return;
    }
    memcpy(light.direction, s.direction, sizeof light.direction);
    // Scene 4's (-0.5, 2.5, 2) has length 3.24 and becomes about (-0.154, 0.772, 0.617).
    gmath_normalize(light.direction);
    // The transforms below use the current matrix, so the view stack must be selected first.
    // Selecting it also saves the current matrix in the stack being left.
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    int32_t mode;
    memcpy(&mode, gmem_light_mode(), 4);
    if (mode > 0) {
        for (DrawLight& l : table->lights) {
            // An unlit light is still transformed when its type is above 0, so its view-space
            // values are ready if it is switched on later.
            if ((l.on == 0 && l.type == 0) || l.type < 0) continue;
            draw_matrix_transform_direction(l.direction, l.view_direction);
            draw_matrix_transform_point(l.position, l.view_position);
        }
        set_display_light_words(128, 2, 2);
    } else {
        draw_matrix_transform_direction(light.direction, light.view_direction);
        set_display_light_words(0, 1, 1);
    }
    // Leaves the objects stack selected, whichever stack was selected on entry.
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
}

void draw_lights_to_model_space(void) {
    // The push keeps the object's matrix while its inverse takes its place; the pop at the end
    // brings it back.
    draw_matrix_push(nullptr);
    draw_matrix_invert();
    for (DrawLight& light : draw_light_table()->lights) {
        if (light.on == 0) continue;
        draw_matrix_transform_direction(light.view_direction, light.model_direction);
        draw_matrix_transform_point(light.view_position, light.model_position);
    }
    draw_matrix_pop(1);
}

uint32_t draw_record_light_mask(const uint8_t* record, int with_offset) {
    float centre[3], r;
    memcpy(centre, record + 16, sizeof centre);
    memcpy(&r, record + 28, 4);
    const uint32_t mask = *light_mask();
    uint32_t reached = 0;
    DrawLightTable* table = draw_light_table();
    for (int i = 0; i < DRAW_LIGHTS; ++i) {
        if (!(mask & (1u << i))) continue;
        const DrawLight& light = table->lights[i];
        if (light.type == DRAW_LIGHT_DIRECTIONAL) {
            reached |= 1u << i;
            continue;
        }
        if (light.type != DRAW_LIGHT_POINT && light.type != DRAW_LIGHT_SPOT) continue;
        const float d[3] = {light.model_position[0] - centre[0], light.model_position[1] - centre[1],
                            light.model_position[2] - centre[2]};
        const float distance_squared = dot3(d, d);
        const float limit = r + light.reach;
        // Squares are compared to spare a square root: radius 2 and reach 3 give a limit of 25, so
        // a squared distance of 26 is out.
        if (distance_squared > limit * limit) continue;
        if (light.type == DRAW_LIGHT_SPOT && r <= distance_squared) {
            const float distance = sqrtf(distance_squared);
            // d points from the sphere to the light, hence the minus: h is the cosine between the
            // spot's direction and the line from the light to the sphere's centre, for a unit
            // direction.
            const float h = -dot3(d, light.model_direction) / distance;
            if (h < 0.0f) continue;
            if (h < light.cone) {
                const float q = r / distance;
                // Has the form cos(a + b) = cos a cos b - sin a sin b, where cone is cos a and q
                // is sin b, b being half the angle the sphere fills as seen from the light. With r
                // = 1 at distance 2, q is 0.5 and b is 30 degrees.
                if (h < sqrtf(1.0f - q * q) * light.cone - q * light.spot_edge) continue;
            }
        }
        reached |= 1u << i;
    }
    table->record_masks[with_offset ? 1 : 0] = reached;
    return reached;
}

// Adds to what sum already holds and does not cap it, so the caller sets the starting value and
// limits the result.
void draw_vertex_light_sum(const float position[3], const float normal[3], uint32_t mask, float sum[3]) {
    const DrawLightTable* table = draw_light_table();
    for (int i = 0; i < DRAW_LIGHTS; ++i) {
        if (!(mask & (1u << i))) continue;
        const DrawLight& light = table->lights[i];
        float c;
        if (light.type == DRAW_LIGHT_DIRECTIONAL) {
            c = dot3(normal, light.model_direction);
            if (c < 0.0f) continue;
        } else if (light.type == DRAW_LIGHT_POINT || light.type == DRAW_LIGHT_SPOT) {
            const float d[3] = {light.model_position[0] - position[0], light.model_position[1] - position[1],
                                light.model_position[2] - position[2]};
            c = dot3(d, normal);
            const float distance_squared = dot3(d, d);
            // c is not yet divided by the distance, but its sign already tells whether the normal
            // faces away, so such vertices leave before the square root.
            if (c < 0.0f || !(distance_squared < light.range_squared)) continue;
            const float e = sqrtf(distance_squared);
            if (light.type == DRAW_LIGHT_SPOT) {
                const float g = -dot3(d, light.model_direction) / e;
                if (g < light.cone) continue;
                // Fades the spot from 0 at the cone's edge to (1 - cone) * spot_factor on its
                // axis.
                c = c * ((g - light.cone) * light.spot_factor);
            }
            c = c * (1.0f / e);
            const float f =
                light.attenuation[0] + light.attenuation[1] * e + light.attenuation[2] * distance_squared;
            // Attenuation only dims: f = 2 halves the light, while f = 0.5 leaves it unchanged.
            if (f > 1.0f) c = c / f;
        } else {
            continue;
        }
        sum[0] = sum[0] + c * light.colour[1];
        sum[1] = sum[1] + c * light.colour[2];
        sum[2] = sum[2] + c * light.colour[3];
    }
}

void draw_set_chip_threshold(int32_t n) {
    DrawChipState* chip = reinterpret_cast<DrawChipState*>(gmem_render_state());
    chip->threshold_on = n >= 0;
    // 300 is stored as 255. A negative n switches the threshold off, and the change bit is set in
    // either case.
    chip->threshold = uint32_t(n < 255 ? n : 255);
    chip->changes |= DRAW_CHIP_THRESHOLD_CHANGED;
}
