#pragma once
// The lights of the lit mesh drawer and the highlight tables of the plain one: a light set of
// 16 lights (directional, point, spot) with an ambient colour, six scene lightings, and 32 rows
// of precomputed highlight intensities. All of it lives in GameMemory (gmem_light_table,
// gmem_light_mask, gmem_light_mode, gmem_highlight_table), so it travels with states. Single
// precision throughout, evaluated in the order written. Main thread (the game's fiber) only.

#include <stddef.h>
#include <stdint.h>

// One light (176 bytes). Positions and directions are kept in world, view and model space; the
// model-space ones are made for each lit model (draw_lights_to_model_space).
struct DrawLight {
    int16_t on;   // 0 off
    int16_t type; // DRAW_LIGHT_DIRECTIONAL, _POINT or _SPOT
    uint8_t reserved_4[16];
    float colour[4]; // alpha, red, green, blue
    uint8_t reserved_24[16];
    float position[3]; // world
    float direction[3];
    float attenuation[3]; // a0 + a1 e + a2 e^2 at distance e
    float cone;           // the spot cone's cosine
    float view_position[3];
    float view_direction[3];
    float model_position[3];
    float model_direction[3];
    uint8_t reserved_8c[12];
    float range_squared; // a vertex at this squared distance or further gets nothing
    float spot_factor;
    float reach; // a record whose sphere lies further than this gets nothing
    float spot_edge;
    uint8_t reserved_a8[8];
};
static_assert(sizeof(DrawLight) == 176, "DrawLight");
static_assert(offsetof(DrawLight, colour) == 20 && offsetof(DrawLight, position) == 52 &&
                  offsetof(DrawLight, direction) == 64 && offsetof(DrawLight, attenuation) == 76 &&
                  offsetof(DrawLight, cone) == 88 && offsetof(DrawLight, view_position) == 92 &&
                  offsetof(DrawLight, view_direction) == 104 && offsetof(DrawLight, model_position) == 116 &&
                  offsetof(DrawLight, model_direction) == 128 && offsetof(DrawLight, range_squared) == 152 &&
                  offsetof(DrawLight, reach) == 160 && offsetof(DrawLight, spot_edge) == 164,
              "DrawLight offsets");

enum : int32_t {
    DRAW_LIGHTS = 16,
    DRAW_LIGHT_DIRECTIONAL = 2,
    DRAW_LIGHT_POINT = 3,
    DRAW_LIGHT_SPOT = 4,
    DRAW_HIGHLIGHT_ROWS = 32,
    DRAW_HIGHLIGHT_ENTRIES = 128, // entry i serves n.H = 310 + i
    DRAW_HIGHLIGHT_FIRST = 310,
    DRAW_SCENE_LIGHTINGS = 6,
};

// The light set at gmem_light_table: the 16 lights, the ambient, and the last light masks
// draw_record_light_mask computed (without and with offset colours).
struct DrawLightTable {
    DrawLight lights[DRAW_LIGHTS];
    float ambient_luminance;
    float ambient[3]; // red, green, blue
    uint32_t record_masks[2];
};
static_assert(offsetof(DrawLightTable, ambient_luminance) == 2816, "DrawLightTable");

DrawLightTable* draw_light_table(void);

// Every light becomes the game's light_template; the light mask (gmem_light_mask) becomes 0.
void draw_lights_reset(void);
// Light i's on word, and its bit of the light mask (cleared when on is 0). Other i: nothing.
void draw_light_switch(int i, int on);
void draw_set_light_mode(int32_t mode);
// The ambient red, green and blue; its luminance 0.3 r + 0.59 g + 0.11 b.
void draw_set_ambient_colour(float a, float r, float g, float b);
// Builds the 32 highlight rows, copies the plain drawer's ambient beside the lit drawer's and
// clears the text printer's target pointer.
void draw_highlight_tables_init(void);
// One of the six scene lightings (0 to 5); larger values do nothing.
void draw_set_scene_lights(int scene);
// Turns every lit light's view-space direction and position into model space by the inverse of
// the current matrix (which is left as it was).
void draw_lights_to_model_space(void);

// The lights of the light mask that reach a mesh record's bounding sphere (centre at +16,
// radius at +28 of the record); kept as the last mask of its kind and returned.
uint32_t draw_record_light_mask(const uint8_t* record, int with_offset);
// Adds every light of mask to sum (red, green, blue) for a vertex at position with normal
// (both model space).
void draw_vertex_light_sum(const float position[3], const float normal[3], uint32_t mask, float sum[3]);

// The chip's threshold switch (on when n is 0 or more) and value (n, at most 255).
void draw_set_chip_threshold(int32_t n);

// The highlight intensity of row b for a dot product d of normal and half vector: entry d - 310
// from d = 310 (the last entry beyond the row's end), 0 below.
float draw_highlight(int row, int32_t d);
