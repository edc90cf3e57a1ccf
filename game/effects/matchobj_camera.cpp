// The cameras: projection, view, viewport and the points they map; and the game's random
// numbers.
#include "game/effects/matchobj.h"
#include "draw/draw2d.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/log.h"
#include <string.h>

namespace {

const float ASPECT = 1.3333334f;
const float CAMERA_NEAR = 0.1f;
const float CAMERA_FAR = 12000.0f;
const BinaryAngle FLAT_FIELD = 0x4000;

// The chip's tile clip (36 bytes): the four tile bounds, the four kept before them, a changed
// flag.
struct TileClip {
    int32_t x0, x1, y0, y1;
    int32_t previous[4];
    int32_t changed;
};
static_assert(sizeof(TileClip) == 36, "TileClip");

int32_t clamped(float v, int32_t high) {
    const int32_t i = draw_float_to_int(v);
    return i < 0 ? 0 : i > high ? high : i;
}

void apply_camera(const Camera* camera, float shift, int shifted) {
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    if (shifted) draw_matrix_translate(0.0f, shift, 0.0f);
    const int32_t field = draw_float_to_int(camera->fov_degrees * 65536.0f / 360.0f + 0.5f);
    matchobj_set_perspective(BinaryAngle(field), ASPECT, CAMERA_NEAR, CAMERA_FAR);
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    draw_matrix_identity();
    draw_matrix_look_at(camera->position, camera->target, int32_t(camera->roll & 0xFFFF));
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
}

} // namespace

int matchobj_random(void) {
    RandomState* state = reinterpret_cast<RandomState*>(gmem_random_state());
    const uint8_t s0 = state->high, s1 = state->low;
    const uint8_t b = uint8_t((uint32_t(s0) * 768 + uint32_t(s1) * 3) >> 8);
    state->high = b;
    state->low = uint8_t(s1 + b);
    return state->low;
}

Camera* matchobj_camera(int32_t n) {
    if (n < 0 || n >= MATCHOBJ_CAMERAS) return nullptr;
    return reinterpret_cast<Camera*>(gmem_camera()) + n;
}

void matchobj_set_perspective(BinaryAngle fov, float aspect, float near_distance, float far_distance) {
    const BinaryAngle half = BinaryAngle(fov >> 1);
    const float f = 1.0f / gmath_tan(half);
    float p[MATRIX_FLOATS] = {};
    p[0] = f;
    p[5] = f * aspect;
    p[10] = (near_distance + far_distance) / (near_distance - far_distance);
    p[11] = -1.0f;
    p[14] = 2.0f * near_distance * far_distance / (near_distance - far_distance);
    draw_matrix_multiply(p);

    // The scales that turn a sphere's radius into screen units at w = 1 (its silhouette widens
    // by 1 / cos of the half angle), for the mesh drawer's sphere test.
    const float* viewport = reinterpret_cast<const float*>(gmem_viewport_rect()); // width, height, left, top
    const BinaryAngle vertical = gmath_atan(1.0f / (f * aspect));
    float* scales = reinterpret_cast<float*>(gmem_projection_scales());
    scales[0] = f / gmath_cos(half) * 0.5f * viewport[0];
    scales[1] = f * aspect / gmath_cos(vertical) * 0.5f * viewport[1];

    DrawModelVectors* vectors = draw_model_vectors();
    vectors->near_value = -near_distance;
    vectors->inverse_near = 1.0f / near_distance;
    vectors->near_distance = near_distance;
    vectors->far_distance = far_distance;
    draw_matrix_set_projection();
}

void matchobj_set_viewport(float x, float y, float width, float height) {
    const DrawDisplayState* display = draw_display_state();
    const int doubled = display->doubling != 0;
    const int doubled_rows = doubled && display->height <= 240;
    const float w = doubled ? width * 2.0f : width, left = doubled ? x * 2.0f : x;
    const float h = doubled_rows ? height * 2.0f : height, top = doubled_rows ? y * 2.0f : y;
    const float record[4] = {w, h, left, top};
    memcpy(gmem_viewport_rect(), record, sizeof record);
    memcpy(gmem_viewport_scaled(), record, sizeof record);

    float map[MATRIX_FLOATS] = {};
    map[0] = w / 2.0f;
    map[5] = -h / 2.0f;
    map[10] = -0.5f;
    map[12] = w / 2.0f + left;
    map[13] = h / 2.0f + top;
    map[14] = 0.5f;
    map[15] = 1.0f;
    memcpy(gmem_screen_map_matrix(), map, sizeof map);

    TileClip* clip = reinterpret_cast<TileClip*>(gmem_tile_clip());
    const int32_t x0 = clamped(x, display->width), x1 = clamped(x + width, display->width);
    const int shift = doubled ? 4 : 5;
    clip->x0 = x0 >> shift;
    clip->x1 = x1 >> shift;
    clip->y0 = 0;
    clip->y1 = (2 * display->height <= 480 ? (display->height + 15) >> 4 : (display->height + 31) >> 5) - 1;
    const int32_t now[4] = {clip->x0, clip->x1, clip->y0, clip->y1};
    clip->changed = memcmp(now, clip->previous, sizeof now) != 0;
}

void matchobj_use_flat_camera(void) {
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    matchobj_set_perspective(FLAT_FIELD, ASPECT, CAMERA_NEAR, CAMERA_FAR);
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    draw_matrix_identity();
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
}

void matchobj_use_camera(int32_t n) {
    const Camera* camera = matchobj_camera(n);
    if (!camera) {
        log_line("effects: there is no camera %d", int(n));
        return;
    }
    apply_camera(camera, 0.0f, 0);
}

void matchobj_use_camera_shifted(int32_t n) {
    const Camera* camera = matchobj_camera(n);
    if (!camera) {
        log_line("effects: there is no camera %d", int(n));
        return;
    }
    apply_camera(camera, camera->vertical_shift, 1);
}

int matchobj_make_camera_matrix(void) {
    const float* projection = draw_matrix_stack_top(MATRIX_STACK_PROJECTION);
    const float* view = draw_matrix_stack_top(MATRIX_STACK_VIEW);
    if (!projection || !view) return 0;
    float p[MATRIX_FLOATS], v[MATRIX_FLOATS];
    memcpy(p, projection, sizeof p);
    memcpy(v, view, sizeof v);
    draw_matrix_push(p);
    draw_matrix_multiply(v);
    draw_matrix_multiply_below_top();
    draw_matrix_store(reinterpret_cast<float*>(gmem_score_matrix()));
    return draw_matrix_pop(1);
}

void matchobj_project_point(float* out_x, float* out_y, float* out_inverse_w, float x, float y, float z) {
    draw_matrix_push(reinterpret_cast<const float*>(gmem_screen_map_matrix()));
    draw_matrix_multiply(reinterpret_cast<const float*>(gmem_score_matrix()));
    const float point[3] = {x, y, z};
    float t[4];
    draw_matrix_transform_point4(point, t);
    *out_x = t[0] / t[3];
    *out_y = t[1] / t[3];
    *out_inverse_w = 1.0f / t[3];
    draw_matrix_pop(1);
}
