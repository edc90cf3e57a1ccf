/*
 * Keeps one current matrix in game memory, which the transforms read and the building calls
 * change, and three stacks to save it on. Points are row vectors, with the translation in floats
 * 12 to 14, and most building calls multiply in front, so the transform added last acts on a point
 * first. Stack record 0 is the working copy of the selected stack's record: push, pop, load and
 * store use it, and draw_matrix_select_stack swaps it with the records 1 to 3.
 * draw_matrix_stacks_init must lay the stacks out before they are used.
 */
#include "draw/matrix.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "base/log.h"
#include <math.h>
#include <stdint.h>
#include <string.h>

namespace {

// An angle of 16384 gives 1.5708, a quarter turn.
const float RADIANS_PER_ANGLE_UNIT = 9.58738e-5f; // 2 pi / 65536

const float IDENTITY[MATRIX_FLOATS] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Slot faults logged so far: the first few only, so that a broken state cannot flood the log.
uint32_t g_slot_faults;

// A slot pointer taken from a stack record, or null when its 64 bytes do not lie inside the
// committed block (a record never set up, or damaged by the game's own writes).
float* checked_slot(float* slot) {
    const uint8_t* base = gmem_base();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(slot);
    // A slot that ends exactly at the end of the committed block still passes.
    if (base && p >= base && p <= base + GMEM_COMMITTED - MATRIX_BYTES) return slot;
    if (g_slot_faults++ < 8) log_line("drawing: a matrix stack's slot lies outside the game's memory");
    return nullptr;
}

int selected_stack(void) {
    return *gmem_matrix_stack_number();
}

// With limit 3, a count of 5 gives slot 3; a negative limit counts as 0.
int limited_index(int count, int limit) {
    if (limit < 0) limit = 0;
    return count < limit ? count : limit;
}

// Slot i of a stack, or null when the stack was never laid out.
float* slot_of(const MatrixStack* stack, int i) {
    return stack->slots ? stack->slots + MATRIX_FLOATS * i : nullptr;
}

void copy(float* to, const float* from) {
    memcpy(to, from, MATRIX_BYTES);
}

} // namespace

float* draw_matrix_current(void) {
    return reinterpret_cast<float*>(gmem_current_matrix());
}

MatrixStack* draw_matrix_stack_record(int n) {
    return reinterpret_cast<MatrixStack*>(gmem_matrix_stack()) + n;
}

const float* draw_matrix_stack_top(int n) {
    if (n < 1 || n > 3) {
        log_line("drawing: there is no matrix stack %d", n);
        return nullptr;
    }
    // The selected stack's top slot may be out of date, since changes go to the current matrix and
    // reach the slot only on a store or push.
    if (n == selected_stack()) return draw_matrix_current();
    return checked_slot(draw_matrix_stack_record(n)->top);
}

void draw_matrix_product(float* out, const float* a, const float* b) {
    // The product is built aside so that out may be a or b, as the two multiply calls below need.
    float r[MATRIX_FLOATS];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r[4 * row + c] = a[4 * row] * b[c] + a[4 * row + 1] * b[4 + c] + a[4 * row + 2] * b[8 + c] +
                             a[4 * row + 3] * b[12 + c];
    copy(out, r);
}

void draw_matrix_identity(void) {
    copy(draw_matrix_current(), IDENTITY);
}

void draw_matrix_load(const float* matrix) {
    // Null means the selected stack's top slot. When that slot is unusable the current matrix
    // stays as it is.
    if (!matrix) matrix = checked_slot(draw_matrix_stack_record(0)->top);
    if (matrix) copy(draw_matrix_current(), matrix);
}

void draw_matrix_store(float* place) {
    if (!place) place = checked_slot(draw_matrix_stack_record(0)->top);
    if (place) copy(place, draw_matrix_current());
}

// Puts a in front: a acts on a point before everything the current matrix already does.
// draw_matrix_multiply_after makes it act last.
void draw_matrix_multiply(const float* a) {
    float* m = draw_matrix_current();
    draw_matrix_product(m, a, m);
}

void draw_matrix_multiply_after(const float* a) {
    float* m = draw_matrix_current();
    draw_matrix_product(m, m, a);
}

void draw_matrix_multiply_below_top(void) {
    const MatrixStack* w = draw_matrix_stack_record(0);
    if (w->count < 1) return;
    // The top is the slot the next push will write, so the matrix saved by the latest open push is
    // one below: with a count of 2, slot 1.
    const float* last = checked_slot(slot_of(w, limited_index(w->count - 1, w->limit)));
    if (last) draw_matrix_multiply(last);
}

// Same as multiplying by a translation matrix, but only the last row changes. The move follows the
// current axes: after a scale by 2, x = 3 moves by 6.
void draw_matrix_translate(float x, float y, float z) {
    float* m = draw_matrix_current();
    for (int c = 0; c < 4; ++c)
        m[12 + c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

void draw_matrix_translate_xy(float x, float y) {
    draw_matrix_translate(x, y, 0.0f);
    float* kept = reinterpret_cast<float*>(gmem_last_translate_xy());
    kept[0] = fabsf(x);
    kept[1] = fabsf(y);
}

// Scales the first three rows and leaves the last, so the origin stays where it is.
void draw_matrix_scale(float sx, float sy, float sz) {
    float* m = draw_matrix_current();
    const float s[3] = {sx, sy, sz};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c)
            m[4 * row + c] = m[4 * row + c] * s[row];
}

void draw_matrix_rotate_x_sincos(float s, float c) {
    const float r[MATRIX_FLOATS] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    draw_matrix_multiply(r);
}

void draw_matrix_rotate_y_sincos(float s, float c) {
    const float r[MATRIX_FLOATS] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    draw_matrix_multiply(r);
}

void draw_matrix_rotate_x(int32_t angle) {
    float s, c;
    gmath_sin_cos_radians(float(angle) * RADIANS_PER_ANGLE_UNIT, &s, &c);
    draw_matrix_rotate_x_sincos(s, c);
}

void draw_matrix_rotate_y(int32_t angle) {
    float s, c;
    gmath_sin_cos_radians(float(angle) * RADIANS_PER_ANGLE_UNIT, &s, &c);
    draw_matrix_rotate_y_sincos(s, c);
}

void draw_matrix_rotate_z(int32_t angle) {
    float s, c;
    gmath_sin_cos_radians(float(angle) * RADIANS_PER_ANGLE_UNIT, &s, &c);
    const float r[MATRIX_FLOATS] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    draw_matrix_multiply(r);
}

// Builds on the current matrix, so load the identity first for a plain view matrix. Because each
// call multiplies in front, a point is first moved by -eye, then turned about y, then x, then
// rolled; the target ends up on the negative z axis.
void draw_matrix_look_at(const float eye[3], const float target[3], int32_t roll) {
    if (roll != 0) draw_matrix_rotate_z(roll);
    const float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    const float ground = dx * dx + dz * dz;
    const float inverse_ground = gmath_rsqrt(ground);
    const float inverse_length = gmath_rsqrt(dx * dx + dy * dy + dz * dz);
    const float h = ground * inverse_ground; // |(dx, dz)|
    draw_matrix_rotate_x_sincos(-dy * inverse_length, h * inverse_length);
    // For eye (0, 0, 0) and target (3, 0, -4), ground is 25, so the sine is 0.6 and the cosine
    // 0.8, which takes the target to (0, 0, -5).
    draw_matrix_rotate_y_sincos(dx * inverse_ground, -dz * inverse_ground);
    draw_matrix_translate(-eye[0], -eye[1], -eye[2]);
}

// Transposes the upper 3x3 with each row brought to unit length and turns the translation back
// through it. This is the exact inverse only for perpendicular unit rows with 0 in their fourth
// column; a scale is not undone, and no row may have length 0.
void draw_matrix_invert(void) {
    float* m = draw_matrix_current();
    float r[MATRIX_FLOATS];
    const float* t = m + 12;
    for (int i = 0; i < 3; ++i) {
        const float* row = m + 4 * i;
        const float length = sqrtf(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        for (int j = 0; j < 3; ++j)
            r[4 * j + i] = row[j] / length;
        r[4 * i + 3] = 0.0f;
        r[12 + i] = -(row[0] * t[0] + row[1] * t[1] + row[2] * t[2] + row[3] * t[3]) / length;
    }
    r[15] = t[3];
    copy(m, r);
}

void draw_matrix_transpose(void) {
    float* m = draw_matrix_current();
    for (int row = 0; row < 4; ++row)
        for (int c = row + 1; c < 4; ++c) {
            // c starts past the diagonal so that each pair is swapped once; a full loop would swap
            // it back.
            const float v = m[4 * row + c];
            m[4 * row + c] = m[4 * c + row];
            m[4 * c + row] = v;
        }
}

// Leaves out the translation row and does not normalize, so a scale in the matrix changes the
// length. out may be v itself.
void draw_matrix_transform_direction(const float v[3], float out[3]) {
    const float* m = draw_matrix_current();
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
    memcpy(out, r, sizeof r);
}

void draw_matrix_transform_point4(const float v[3], float out[4]) {
    const float* m = draw_matrix_current();
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + m[12 + c];
    memcpy(out, r, sizeof r);
}

void draw_matrix_transform_point(const float v[3], float out[3]) {
    float r[4];
    draw_matrix_transform_point4(v, r);
    // The fourth value is dropped without dividing by it, so this does not suit a perspective
    // matrix.
    memcpy(out, r, 3 * sizeof(float));
}

// With w = 1 the vector moves like a point; with w = 0 the translation has no effect.
void draw_vector_transform4(float x, float y, float z, float w, float out[4]) {
    const float* m = draw_matrix_current();
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
    memcpy(out, r, sizeof r);
}

// Saves the current matrix in the top slot, then loads the given one, or keeps the current one
// when it is null. With limit 2, pushes one and two fill slots 0 and 1 and return 1; the third
// fills slot 2 and returns 0, and a fourth overwrites slot 2. With no usable top slot it returns 0
// and changes nothing.
int draw_matrix_push(const float* matrix) {
    MatrixStack* w = draw_matrix_stack_record(0);
    float* top = checked_slot(w->top);
    if (!top) return 0;
    copy(top, draw_matrix_current());
    const int below_limit = w->count < w->limit;
    if (w->count < INT16_MAX) ++w->count;
    // The top never moves past the last slot: the pushes beyond the limit share it, so that
    // nothing is written past the stack's buffer; the count keeps pushes and pops balanced.
    w->top = slot_of(w, limited_index(w->count, w->limit));
    if (matrix) copy(draw_matrix_current(), matrix);
    return below_limit;
}

int draw_matrix_pop(int n) {
    if (n < 1) n = 1;
    MatrixStack* w = draw_matrix_stack_record(0);
    const int held = w->count;
    // Popping 2 of 3 leaves a count of 1 and loads slot 1, which the second push saved. Popping
    // more than is held goes to slot 0 and returns 0.
    w->count = int16_t(held > n ? held - n : 0);
    w->top = slot_of(w, limited_index(w->count, w->limit));
    draw_matrix_load(nullptr);
    return held >= n;
}

void draw_matrix_select_stack(int n) {
    if (n < 1 || n > 3) {
        log_line("drawing: there is no matrix stack %d to select", n);
        return;
    }
    // The order matters: the current matrix goes into the old stack's top slot, and record 0 goes
    // back to the old stack's own record, before record 0 is overwritten. Otherwise the old
    // stack's count and top would be lost.
    draw_matrix_store(nullptr);
    const int k = selected_stack();
    if (k >= 1 && k <= 3) *draw_matrix_stack_record(k) = *draw_matrix_stack_record(0);
    *gmem_matrix_stack_number() = uint8_t(n);
    *draw_matrix_stack_record(0) = *draw_matrix_stack_record(n);
    draw_matrix_load(nullptr);
}

int draw_matrix_stack_init(MatrixStack* record, uint8_t* buffer, int slots) {
    const uint8_t* base = gmem_base();
    if (slots < 1 || !base || buffer < base) {
        log_line("drawing: a matrix stack of %d slots cannot be laid out", slots);
        return 0;
    }
    // Rounds up to a multiple of 32, so an unaligned buffer needs up to 31 bytes more than its
    // slots take.
    const uintptr_t aligned = (uintptr_t(buffer) + 31) & ~uintptr_t(31);
    const uint64_t end = uint64_t(aligned - uintptr_t(base)) + uint64_t(slots) * MATRIX_BYTES;
    if (end > GMEM_COMMITTED) {
        log_line("drawing: a matrix stack of %d slots would run past the game's memory", slots);
        return 0;
    }
    record->slots = reinterpret_cast<float*>(aligned);
    record->top = record->slots;
    record->count = 0;
    // The limit is the index of the last slot: 11 slots allow 10 pushes that return 1.
    record->limit = int16_t(slots - 1 < INT16_MAX ? slots - 1 : INT16_MAX);
    record->unused = 0;
    // The current matrix is overwritten with the identity here, so lay stacks out before building
    // anything in it.
    draw_matrix_identity();
    copy(record->slots, draw_matrix_current());
    return 1;
}

int draw_matrix_stacks_init(uint8_t* buffer, int n) {
    draw_matrix_stack_init(draw_matrix_stack_record(MATRIX_STACK_VIEW), gmem_small_matrix_stack(0),
                           MATRIX_SMALL_STACK_SLOTS);
    draw_matrix_stack_init(draw_matrix_stack_record(MATRIX_STACK_PROJECTION), gmem_small_matrix_stack(1),
                           MATRIX_SMALL_STACK_SLOTS);
    // One slot more than n, so that n nested pushes stay within the limit. On failure neither the
    // selected stack nor record 0 changes.
    if (n < 0 || !draw_matrix_stack_init(draw_matrix_stack_record(MATRIX_STACK_OBJECTS), buffer, n + 1))
        return 0;
    *gmem_matrix_stack_number() = MATRIX_STACK_OBJECTS;
    *draw_matrix_stack_record(0) = *draw_matrix_stack_record(MATRIX_STACK_OBJECTS);
    return 1;
}

void draw_matrix_set_projection(void) {
    float* projection = reinterpret_cast<float*>(gmem_matrix_scratch());
    // Sets the projection aside, since the current matrix is the workspace below; the last line
    // puts it back.
    draw_matrix_store(projection);
    const float* map = reinterpret_cast<const float*>(gmem_screen_map_matrix());
    float* m = draw_matrix_current();
    for (int row = 0; row < 4; ++row) {
        const float* s = map + 4 * row;
        // Takes the map's columns in the order 3, 0, 1 and minus 3; its column 2 is not used.
        const float reordered[4] = {s[3], s[0], s[1], -s[3]};
        memcpy(m + 4 * row, reordered, sizeof reordered);
    }
    // Multiplies in front, so a point goes through the projection first and the reordered screen
    // map second. Both model passes receive the same product.
    draw_matrix_multiply(projection);
    draw_matrix_store(reinterpret_cast<float*>(gmem_model_pass_matrix(0)));
    draw_matrix_store(reinterpret_cast<float*>(gmem_model_pass_matrix(1)));
    draw_matrix_load(projection);
}
