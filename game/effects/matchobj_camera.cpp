// The cameras: their records and resets, projection, view, viewport, scissor and tile clip, and
// the points they map.
#include "game/effects/matchobj.h"
#include "draw/draw2d.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "draw/tex_slot_manager.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

// Turns camera records into the projection, view, viewport and clip state that drawing reads, and
// maps points to the screen. A camera's projection writes half scales and the viewport writes a
// scaled size; their product is the pixel scales, so either side recomputes them when it changes.
// A screen translation must come before its projection, which consumes the shift left by it. The
// viewport also builds the screen mapping and passes its rectangle on to the scissor. Projecting a
// point needs the viewport set and the screen matrix saved first, after the camera is applied and
// the model matrix is in place.
const float stage_fields_of_view[STAGE_FIELDS_OF_VIEW] = {43, 60, 70, 43, 48, 43, 43, 43, 59, 45, 43, 70};

namespace {

const float ASPECT = 1.3333334f;
const float CAMERA_NEAR = 0.1f;
const float CAMERA_FAR = 12000.0f;
const BinaryAngle FLAT_FIELD = 0x4000;
const BinaryAngle RESET_HALF_FIELD = 0x2000;

// The records the projection writes (accessor places): the half scale (2 floats), the pixel
// scale (2 floats) and its larger half, the frustum's side planes, the shift record.
float* half_scale(void) {
    return reinterpret_cast<float*>(gmem_sprite_depth_min());
}
float* pixel_scale(void) {
    return reinterpret_cast<float*>(gmem_projection_scales());
}
float* pixel_max(void) {
    return reinterpret_cast<float*>(gmem_sprite_depth_max());
}
float* frustum_planes(void) {
    return reinterpret_cast<float*>(gmem_effect_matrix());
}
float* shift_record(void) {
    return reinterpret_cast<float*>(gmem_last_translate_xy());
}
// The viewport records: width, height, x, y.
float* viewport(void) {
    return reinterpret_cast<float*>(gmem_viewport_rect());
}
float* viewport_scaled(void) {
    return reinterpret_cast<float*>(gmem_viewport_scaled());
}

// The chip's tile clip (36 bytes): the four tile bounds, the four kept before them (this code
// never updates them), a changed flag.
struct TileClip {
    int32_t x0, x1, y0, y1;
    int32_t previous[4];
    int32_t changed;
};
static_assert(sizeof(TileClip) == 36, "TileClip");

// The display list record's mode words that the scissor reads.
enum : uint32_t {
    DISPLAY_TILE_MODE = 704,
    DISPLAY_SCALE_MODE = 708,
    // An index from zero: the three floats start 32 bytes into the texture list.
    CLIP_WORDS = 8, // gmem_texture_list's words 9 to 11: near, far, 1/near
};

// The scissor's row factors by display scale index (0-4). No place of the game memory holds
// the index: while nothing sets the scale mode word, the factor is 1.0.
const float SCALE_FACTORS[5] = {1.033f, 1.066f, 1.1f, 1.133f, 1.166f};
const int32_t DISPLAY_SCALE_INDEX_UNKNOWN = -1;

int32_t display_word(uint32_t offset) {
    int32_t v;
    memcpy(&v, gmem_display_list_head() + offset, 4);
    return v;
}

// The upper limit is itself allowed, so a right edge at the display's full width survives: with
// high 640, -5 gives 0 and 700 gives 640.
int32_t clamped(float v, int32_t high) {
    const int32_t i = draw_float_to_int(v);
    return i < 0 ? 0 : i > high ? high : i;
}

// An angle widened by a shift: atan(tan(a) x (s + 1)) when s is not 0.
BinaryAngle widened(BinaryAngle a, float s) {
    // A zero shift returns the angle untouched, with no rounding from a trip through tan and atan.
    // With a at 45 degrees and s 0.41 the result is atan(1.41), about 54.7 degrees.
    return s != 0.0f ? gmath_atan(gmath_tan(a) * (s + 1.0f)) : a;
}

// Reads the half scales and the scaled viewport as they stand, so the caller must have written its
// own record first. Both the projection and the viewport end up here, which keeps the product
// current whichever was set last.
void write_pixel_scales(void) {
    const float* half = half_scale();
    const float* scaled = viewport_scaled();
    float* pixel = pixel_scale();
    pixel[0] = half[0] * scaled[0];
    pixel[1] = half[1] * scaled[1];
    *pixel_max() = pixel[0] > pixel[1] ? pixel[0] : pixel[1];
}

// The steps after the focal factors kx and ky and the half angles across and up: the scales
// (the angles widened by the shift record, which is then cleared), the planes, the matrix, the
// clip words and the hand-over.
void finish_projection(float kx, float ky, BinaryAngle across, BinaryAngle up, float near_distance,
                       float far_distance) {
    float* shift = shift_record();
    const BinaryAngle across_wide = widened(across, shift[0]);
    const BinaryAngle up_wide = widened(up, shift[1]);
    // Cleared once used, or the next projection set without a translation of its own would be
    // widened by this one's shift.
    shift[0] = shift[1] = 0.0f;

    float* half = half_scale();
    // Both callers pass kx as 1 / tan(across), so without a shift this is half of 1 / sin(across):
    // the reach of a unit sphere at unit depth, as a share of the viewport. At 45 degrees it is
    // 0.707, or about 453 pixels on a 640-wide viewport.
    half[0] = kx / gmath_cos(across_wide) * 0.5f;
    half[1] = ky / gmath_cos(up_wide) * 0.5f;
    write_pixel_scales();

    float* planes = frustum_planes();
    // Right, left, top and bottom planes, from the angles before widening. The view looks down -z,
    // so a point inside the frustum gives a negative product with each row; (0, 0, -1) gives minus
    // the sine. The last column is 0 because the planes pass through the eye.
    const float rows[4][4] = {{gmath_cos(across), 0.0f, gmath_sin(across), 0.0f},
                              {-gmath_cos(across), 0.0f, gmath_sin(across), 0.0f},
                              {0.0f, gmath_cos(up), gmath_sin(up), 0.0f},
                              {0.0f, -gmath_cos(up), gmath_sin(up), 0.0f}};
    memcpy(planes, rows, sizeof rows);

    float p[MATRIX_FLOATS] = {};
    p[0] = kx;
    p[5] = ky;
    // With p[11] = -1, w becomes the distance in front of the eye. After the division by w, depth
    // is -1 at the near plane and 1 at the far one. The two distances must differ, and the near
    // one must not be 0.
    p[10] = (near_distance + far_distance) / (near_distance - far_distance);
    p[11] = -1.0f;
    p[14] = 2.0f * near_distance * far_distance / (near_distance - far_distance);

    const float clip[3] = {near_distance, far_distance, 1.0f / near_distance};
    memcpy(reinterpret_cast<uint8_t*>(draw_texture_list()) + 4 * CLIP_WORDS, clip, sizeof clip);
    DrawModelVectors* vectors = draw_model_vectors();
    // Negative because points in front of the eye have negative z in view space.
    vectors->near_value = -near_distance;
    vectors->inverse_near = 1.0f / near_distance;
    vectors->near_distance = near_distance;
    vectors->far_distance = far_distance;

    // Multiplies into whatever matrix is current, so the caller must already have selected the
    // projection stack and loaded its starting matrix.
    draw_matrix_multiply(p);
    draw_matrix_set_projection();
}

BinaryAngle degrees_to_angle(float degrees) {
    // A full circle is 65536 steps, so 90 degrees is 16384.
    return BinaryAngle(draw_float_to_int(degrees * 65536.0f / 360.0f + 0.5f));
}

// Sets the field of view and its half tangent together, since the two must describe the same
// angle.
void camera_field(Camera* camera, float degrees) {
    camera->fov_degrees = degrees;
    camera->half_fov_tan =
        gmath_tan(BinaryAngle(draw_float_to_int(degrees * 0.5f * 65536.0f / 360.0f + 0.5f)));
}

void camera_at(Camera* camera, float x, float y, float z, float tx, float ty, float tz) {
    const float position[3] = {x, y, z}, target[3] = {tx, ty, tz};
    memcpy(camera->position, position, sizeof position);
    memcpy(camera->target, target, sizeof target);
}

} // namespace

Camera* matchobj_camera(int32_t n) {
    if (n < 0 || n >= MATCHOBJ_CAMERAS) return nullptr;
    return reinterpret_cast<Camera*>(gmem_camera()) + n;
}

void stage_reset_cameras(int32_t kind) {
    for (int32_t n = 0; n < MATCHOBJ_CAMERAS; ++n) {
        Camera* camera = matchobj_camera(n);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(camera);
        camera_at(camera, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
        // Clears bytes 24 to 39, from sway through half_fov_tan, and stops just short of
        // turn_degrees at 40, which a reset must keep. The half tangent is therefore set after
        // this.
        memset(bytes + 24, 0, 16);
        camera->fov_degrees = 90.0f;
        camera->half_fov_tan = gmath_tan(RESET_HALF_FIELD);
        // Clears bytes 52 to 65: the shift, the roll, the frame counter and the reserved bytes
        // among them.
        memset(bytes + 52, 0, 14);
    }
    reinterpret_cast<StageScreen*>(gmem_stage_screen())->shake_kind = 255;

    Camera* first = matchobj_camera(0);
    switch (kind) {
    case CAMERAS_FIGHT: {
        // Taken as signed, so a stored 0xFFFF is -1 and falls to the range check below.
        int32_t stage = int16_t(*reinterpret_cast<const uint16_t*>(gmem_stage_number()));
        if (stage < 0 || stage >= STAGE_FIELDS_OF_VIEW) {
            static int logged;
            if (!logged++)
                log_line("effects: no field of view for stage %d; the last stage's taken", int(stage));
            stage = STAGE_FIELDS_OF_VIEW - 1;
        }
        camera_field(first, stage_fields_of_view[stage]);
        first->position[1] = first->target[1] = 95.0f;
        first->vertical_shift = -0.41f;
        // Puts the eye where the view is 640 units wide at z = 0, whatever the stage's field of
        // view. For 43 degrees the half tangent is about 0.394 and the distance about 812. It
        // needs half_fov_tan from camera_field above.
        first->position[2] = 320.0f / first->half_fov_tan;
        break;
    }
    case CAMERAS_SELECT: {
        first->fov_degrees = 70.0f;
        // 0x18E4 is 35 degrees, half of the 70 above, and 0x138E below is 27.5, half of 55. A
        // changed field of view needs its constant changed too.
        first->half_fov_tan = gmath_tan(0x18E4);
        camera_at(first, 0.0f, 267.94f, -44.73f, 0.0f, 306.37f, -177.61f);
        Camera* second = matchobj_camera(1);
        second->fov_degrees = 55.0f;
        second->half_fov_tan = gmath_tan(0x138E);
        camera_at(second, 0.0f, 0.0f, 81.2f, 0.0f, 0.0f, 0.0f);
        break;
    }
    case CAMERAS_LOW:
        // Eye and target rise together, so the line of sight stays level; the 90-degree field and
        // the rest come from the reset.
        first->position[1] = first->target[1] = 60.0f;
        break;
    case CAMERAS_FLOOR:
        first->position[1] = first->target[1] = 4.0f;
        break;
    default:
        break;
    }
}

void matchobj_set_perspective(BinaryAngle fov, float aspect, float near_distance, float far_distance) {
    const BinaryAngle e = BinaryAngle(fov >> 1);
    // For 90 degrees at 4:3, k is 1, the vertical factor 1.333 and the vertical half angle about
    // 36.9 degrees. The field must be above 0 and below 180 degrees for a usable tangent.
    const float k = 1.0f / gmath_tan(e);
    // The vertical half angle, atan(1 / (k x aspect)), which is also atan(tan(e) / aspect), the
    // top and bottom planes' angle.
    const BinaryAngle v = gmath_atan(1.0f / (k * aspect));
    finish_projection(k, k * aspect, e, v, near_distance, far_distance);
}

void matchobj_set_perspective_vertical(BinaryAngle fov, float aspect, float near_distance,
                                       float far_distance) {
    const BinaryAngle e = BinaryAngle(fov >> 1);
    const float k = 1.0f / gmath_tan(e);
    // Here the given angle is the vertical one, so the aspect widens the horizontal: 90 degrees at
    // 4:3 gives a half angle of about 53.1 across and a factor of 0.75.
    const BinaryAngle h = gmath_atan(gmath_tan(e) * aspect);
    finish_projection(k / aspect, k, h, e, near_distance, far_distance);
}

void matchobj_set_viewport(float x, float y, float width, float height) {
    const DrawDisplayState* display = draw_display_state();
    const int doubled = display->doubling != 0;
    // Columns double whenever doubling is on, rows only on a display of at most 240 lines. A 320 x
    // 240 viewport becomes 640 x 480 there, but 640 x 240 on a taller display.
    const int doubled_rows = doubled && display->height <= 240;
    const float given[4] = {width, height, x, y};
    memcpy(viewport(), given, sizeof given);
    const float w = doubled ? width * 2.0f : width, left = doubled ? x * 2.0f : x;
    const float h = doubled_rows ? height * 2.0f : height, top = doubled_rows ? y * 2.0f : y;
    const float scaled[4] = {w, h, left, top};
    memcpy(viewport_scaled(), scaled, sizeof scaled);
    write_pixel_scales();

    // Maps -1 to 1 across onto left to left + w, and flips y so that 1 lands on the top row. For
    // 640 x 480 at the origin the centre goes to (320, 240). Depth is reversed: the near plane's
    // -1 becomes 1 and the far plane's 1 becomes 0.
    float map[MATRIX_FLOATS] = {};
    map[0] = w / 2.0f;
    map[5] = -h / 2.0f;
    map[10] = -0.5f;
    map[12] = w / 2.0f + left;
    map[13] = h / 2.0f + top;
    map[14] = 0.5f;
    map[15] = 1.0f;
    memcpy(gmem_screen_map_matrix(), map, sizeof map);
    // Gets the rectangle as given, not the doubled one; the scissor looks at the doubling itself
    // when it works out tiles.
    matchobj_set_scissor(x, y, width, height);
}

void matchobj_set_scissor(float x, float y, float width, float height) {
    const DrawDisplayState* display = draw_display_state();
    const int doubled = display->doubling != 0;
    const int32_t x0 = clamped(x, display->width), x1 = clamped(x + width, display->width);
    const int32_t y0 = clamped(y, display->height), y1 = clamped(y + height, display->height);
    float rows = 1.0f;
    if (display_word(DISPLAY_SCALE_MODE) == 1) {
        const int32_t index = DISPLAY_SCALE_INDEX_UNKNOWN;
        if (index >= 0 && index < 5) rows = SCALE_FACTORS[index];
    }
    const float scissor[4] = {float(x0), float(y0) * rows, float(x1), float(y1) * rows};
    memcpy(gmem_scissor(), scissor, sizeof scissor);
    const int32_t set = 1;
    memcpy(gmem_scissor_set(), &set, 4);

    TileClip* clip = reinterpret_cast<TileClip*>(gmem_tile_clip());
    // The last tile row, counted from 0 and rounded up to cover a partial row. Up to 240 lines a
    // row is 16 display lines, above that 32, so heights of 240 and 480 both give 14.
    const int32_t last_row =
        (2 * display->height <= 480 ? (display->height + 15) >> 4 : (display->height + 31) >> 5) - 1;
    if (!doubled) {
        clip->x0 = x0 >> 5;
        clip->x1 = x1 >> 5;
        // Without the tile mode word the rows are not narrowed to the scissor: the clip spans the
        // display's full height.
        if (display_word(DISPLAY_TILE_MODE) != 0) {
            clip->y0 = y0 >> 5;
            clip->y1 = y1 >> 5;
        } else {
            clip->y0 = 0;
            clip->y1 = last_row;
        }
    } else {
        // When doubled, a 32-pixel tile covers 16 display pixels, so x = 320 here gives the same
        // column, 20, as x = 640 undoubled.
        clip->x0 = x0 >> 4;
        clip->x1 = x1 >> 4;
        clip->y0 = 0;
        clip->y1 = last_row;
    }
    const int32_t now[4] = {clip->x0, clip->x1, clip->y0, clip->y1};
    // Worked out afresh on each call, so the flag drops back to 0 when the bounds match the kept
    // ones again.
    clip->changed = memcmp(now, clip->previous, sizeof now) != 0;
}

void matchobj_camera_apply(const Camera* camera, float shift) {
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    // Must follow the identity and precede the perspective, which reads the shift this translation
    // records and then clears it.
    draw_matrix_translate_xy(0.0f, shift);
    matchobj_set_perspective(degrees_to_angle(camera->fov_degrees), ASPECT, CAMERA_NEAR, CAMERA_FAR);
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    draw_matrix_identity();
    draw_matrix_look_at(camera->position, camera->target, int32_t(camera->roll & 0xFFFF));
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
}

void matchobj_use_flat_camera(void) {
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    // Does not move anything, but makes (0, 0) the last screen translation, so that an earlier
    // shift cannot widen this projection's scales.
    draw_matrix_translate_xy(0.0f, 0.0f);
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
    matchobj_camera_apply(camera, 0.0f);
}

void matchobj_use_camera_shifted(int32_t n) {
    const Camera* camera = matchobj_camera(n);
    if (!camera) {
        log_line("effects: there is no camera %d", int(n));
        return;
    }
    matchobj_camera_apply(camera, camera->vertical_shift);
}

void matchobj_save_screen_matrix(void) {
    const float* projection = draw_matrix_stack_top(MATRIX_STACK_PROJECTION);
    const float* view = draw_matrix_stack_top(MATRIX_STACK_VIEW);
    // With either stack empty the screen matrix stays as last stored, and later projected points
    // use that one.
    if (!projection || !view) return;
    float p[MATRIX_FLOATS], v[MATRIX_FLOATS];
    // Copied first, because the push and multiplies below change the matrix stacks these pointers
    // look into.
    memcpy(p, projection, sizeof p);
    memcpy(v, view, sizeof v);
    draw_matrix_push(p);
    draw_matrix_multiply(v);
    // Brings in the model matrix lying under the pushed one. The pop at the end then uncovers that
    // matrix unchanged.
    draw_matrix_multiply_below_top();
    draw_matrix_store(reinterpret_cast<float*>(gmem_score_matrix()));
    draw_matrix_pop(1);
}

void matchobj_project_point(float* out_x, float* out_y, float* out_inverse_w, float x, float y, float z) {
    draw_matrix_push(reinterpret_cast<const float*>(gmem_screen_map_matrix()));
    draw_matrix_multiply(reinterpret_cast<const float*>(gmem_score_matrix()));
    const float point[3] = {x, y, z};
    float t[4];
    // t[3] is the distance in front of the eye, since the screen mapping leaves w alone. A point
    // behind the eye gives a negative 1/w and a mirrored position, and one level with the eye has
    // no finite result, so callers should check the sign of 1/w.
    draw_matrix_transform_point4(point, t);
    *out_x = t[0] / t[3];
    *out_y = t[1] / t[3];
    *out_inverse_w = 1.0f / t[3];
    draw_matrix_pop(1);
}
