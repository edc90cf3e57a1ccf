#pragma once
// Models and the mesh drawer. A model is the game's pre-built list of the chip's polygon
// headers (mesh records), each with its bounding sphere and its vertex strips or triangle
// lists. The object code builds the model matrix on matrix stack 1 (draw/matrix.h), sets a
// tint and a scale, and calls one of the six entry points; the drawer culls each record by its
// sphere, refuses what the port does not support, shades every vertex (one directional light
// with a highlight table, or the light set of draw/lights.h) and hands the vertices to the
// clipper and vertex output (draw/clipper.h). A model is drawn whole or not at all: a refused
// model leaves the capture and the face colours as they were.
//
// Model layout (little-endian words): +0 state word, +4 flags (bit 1: the plain entries skip
// the model-space light vectors; bit 4: the lit entries make them), +16 f32 depth offset, +24
// the first mesh record. Mesh record: +0 parameter control word (negative; 0 ends the model),
// +4 ISP/TSP, +8 TSP, +12 texture control word, +16 sphere centre (3 f32) and radius, +36 i8
// lighting number, +40 f32 ambient scale, +44 face ARGB (4 f32), +60 u32 offset alpha, +64 offset
// RGB (3 f32), +76 u32 byte length of the strip list at +80. Every reference a model makes (its
// records, strips and shared vertices) must lie in the GameMemory block or in the constant
// image, in the same one as the model; a model that reaches outside is refused.
//
// Main thread (the game's fiber) only.

#include <stddef.h>
#include <stdint.h>

// The model light record (gmem_model_state, 108 bytes).
struct DrawModelLight {
    float ambient; // the plain drawer's
    uint32_t reserved_4;
    float direction[3]; // the light direction
    uint32_t reserved_14;
    float half_vector[3]; // the direction with 1 added to z
    uint32_t reserved_24;
    float eye[3]; // (0, 0, 1)
    uint32_t reserved_34;
    float base_tint[3];
    uint32_t reserved_44;
    float offset_tint[3];
    uint8_t reserved_54[12];
    int32_t effect_routine; // non-zero while a mesh effect routine is set
    uint8_t reserved_64[8];
};
static_assert(sizeof(DrawModelLight) == 108, "DrawModelLight");
static_assert(offsetof(DrawModelLight, direction) == 8 && offsetof(DrawModelLight, half_vector) == 24 &&
                  offsetof(DrawModelLight, eye) == 40 && offsetof(DrawModelLight, base_tint) == 56 &&
                  offsetof(DrawModelLight, offset_tint) == 72 &&
                  offsetof(DrawModelLight, effect_routine) == 96,
              "DrawModelLight offsets");

// The model lighting vectors (gmem_model_vectors, 44 bytes); the camera set-up writes the near
// and far values.
struct DrawModelVectors {
    float half_vector[3]; // model space, length 436.5
    float near_value;     // minus the camera's near distance
    float light[3];       // the light direction in model space
    float ambient;        // the lit drawer's copy of the ambient
    float inverse_near;   // the 1/w of vertices made at the near plane
    float near_distance;
    float far_distance;
};
static_assert(sizeof(DrawModelVectors) == 44, "DrawModelVectors");

DrawModelLight* draw_model_light(void);
DrawModelVectors* draw_model_vectors(void);

// The entry points; each returns the result of its final pop of the matrix stack (1 when the
// stack held the entry). Plain: with the view; camera: objects placed in camera space; lit:
// the light set. The unfaded forms draw with fade 1.0; a fade below 1.0 puts every record in
// the translucent list.
int draw_model(const uint8_t* model);
int draw_model_faded(const uint8_t* model, float fade);
int draw_model_camera(const uint8_t* model);
int draw_model_camera_faded(const uint8_t* model, float fade);
int draw_model_lit(const uint8_t* model);
int draw_model_lit_faded(const uint8_t* model, float fade);

// The drawers inside their capture transaction, on the current matrix as the entry points
// leave it. 1 when drawn, 0 when refused (nothing of the model kept).
int draw_model_body(const uint8_t* model, float fade);
int draw_model_body_lit(const uint8_t* model, float fade, int with_offset);

// The model-space light direction and half vector (gmem_model_vectors) for the current model
// matrix, through the view (stack 2) or, for camera-space objects, without it.
void draw_model_light_vectors(void);
void draw_model_light_vectors_camera(void);

// Setters of the model records.
void draw_set_ambient(float a);                      // both ambient places
void draw_set_light_direction(const float v[3]);     // also the half vector and the eye
void draw_set_model_scale(float s);                  // the model matrix's largest scale factor
void draw_set_model_tint(float r, float g, float b); // base and offset tint

// Why models were refused: the last reason, and up to eight rows of reasons with their counts
// (the eighth row takes every reason beyond seven); also the count of models drawn.
enum : uint32_t { DRAW_MODEL_TALLY_ROWS = 8 };
struct DrawModelTallyRow {
    const char* reason;
    uint32_t count;
};
struct DrawModelTally {
    const char* last_reason;
    DrawModelTallyRow rows[DRAW_MODEL_TALLY_ROWS];
    uint32_t models_drawn;
};
const DrawModelTally* draw_model_tally(void);
void draw_model_tally_reset(void);
