#pragma once
// The drawing library's matrices: one current 4 x 4 matrix and three stacks of saved ones, all
// in GameMemory so that they travel with states and rollback.
//
// Matrices are 16 f32, row-major, for row vectors: a point (x, y, z, 1) maps to
// (x, y, z, 1) x M, so row 3 is the translation; element (r, c) is float 4r + c. Every routine
// is straight-line single-precision code evaluated in the order written (the build never
// contracts or reorders float arithmetic): saved matrices must be the same bits in every build.
//
// Stacks: 1 the object stack (its slots in a buffer given at start-up), 2 the view and 3 the
// projection (three slots each at fixed places). Record 0 of gmem_matrix_stack is the working
// copy of the selected stack; records 1 to 3 are the stacks while not selected, and a stack's
// current matrix then lies in its top slot. Angles are BinaryAngle units (0x10000 a full turn).
//
// Main thread (the game's fiber) only; gmem_reserve must have run.

#include <stdint.h>

// A stack record (24 bytes, in GameMemory; the two pointers are tagged in save states).
struct MatrixStack {
    int16_t count; // pushes not yet popped; may exceed limit (the extra pushes share the last slot)
    int16_t limit; // slots - 1
    uint32_t unused;
    float* slots; // slot 0, aligned to 32 bytes
    float* top;   // where the next push stores: slot min(count, limit)
};
static_assert(sizeof(MatrixStack) == 24, "MatrixStack");

enum : uint32_t {
    MATRIX_FLOATS = 16,
    MATRIX_BYTES = 64,
    MATRIX_STACK_RECORDS = 4, // the working copy and stacks 1 to 3
    MATRIX_SMALL_STACK_SLOTS = 3,
    MATRIX_STACK_OBJECTS = 1,
    MATRIX_STACK_VIEW = 2,
    MATRIX_STACK_PROJECTION = 3,
};

// The current matrix (gmem_current_matrix), 16 floats.
float* draw_matrix_current(void);

// Stack record n (0 the working copy, 1 to 3 the stacks).
MatrixStack* draw_matrix_stack_record(int n);

// The current matrix of stack n: the current matrix when n is selected, else its top slot.
// Null (logged) when n is not 1 to 3 or the stack's top lies outside GameMemory.
const float* draw_matrix_stack_top(int n);

void draw_matrix_identity(void);
// Loads matrix as the current one; null loads the working top slot.
void draw_matrix_load(const float* matrix);
// Stores the current matrix at place; null stores it into the working top slot.
void draw_matrix_store(float* place);

// current = a x current.
void draw_matrix_multiply(const float* a);
// current = current x a.
void draw_matrix_multiply_after(const float* a);
// current = (the matrix last pushed on the working stack) x current; nothing when none is held.
void draw_matrix_multiply_below_top(void);

// current = T x current: row 3 becomes (x, y, z, 1) x current.
void draw_matrix_translate(float x, float y, float z);
// The same with z = 0; keeps |x| and |y| as the last x-y translation (gmem_last_translate_xy).
void draw_matrix_translate_xy(float x, float y);
// Rows 0, 1 and 2 (all four columns) times sx, sy and sz.
void draw_matrix_scale(float sx, float sy, float sz);
// current = R x current with the row-vector rotations about x, y and z. The angle is taken as
// given (a negative one turns the other way).
void draw_matrix_rotate_x(int32_t angle);
void draw_matrix_rotate_y(int32_t angle);
void draw_matrix_rotate_z(int32_t angle);
void draw_matrix_rotate_x_sincos(float s, float c);
void draw_matrix_rotate_y_sincos(float s, float c);
// Turns the current matrix to look from eye at target, after a roll about z (none for 0), then
// translates by -eye.
void draw_matrix_look_at(const float eye[3], const float target[3], int32_t roll);
// The inverse of a matrix whose upper 3 x 3 rows are orthogonal; scale is removed, not inverted.
void draw_matrix_invert(void);
void draw_matrix_transpose(void);

// (x, y, z) x the upper 3 x 3.
void draw_matrix_transform_direction(const float v[3], float out[3]);
// (x, y, z, 1) x current: three components, or all four (no division).
void draw_matrix_transform_point(const float v[3], float out[3]);
void draw_matrix_transform_point4(const float v[3], float out[4]);
// (x, y, z, w) x current.
void draw_vector_transform4(float x, float y, float z, float w, float out[4]);

// Stores the current matrix into the working top slot and counts the push; a given matrix
// then becomes current. 1 when the count was below the limit before the push, else 0 (the push
// is still counted and stored into the last slot, which it shares with the pushes beyond it).
int draw_matrix_push(const float* matrix);
// Pops n entries (values below 1 count as 1), at most as many as held, and loads the current
// matrix from the new top. 1 when the stack held n entries.
int draw_matrix_pop(int n);
// Saves the current matrix into the working top slot, puts the working record back as the
// selected stack's and makes stack n (1 to 3) the working one, loading its top. Other n: nothing.
void draw_matrix_select_stack(int n);

// Lays a stack out over slots slots of 64 bytes from buffer aligned up to 32 bytes (limit
// slots - 1, at most 32767); the current matrix becomes the identity, stored in slot 0.
// 0 (logged, nothing changed) when the slots would not lie inside GameMemory.
int draw_matrix_stack_init(MatrixStack* record, uint8_t* buffer, int slots);
// Stacks 2 and 3 on their fixed three slots, stack 1 on buffer with n + 1 slots, stack 1
// selected. 0 (logged) when stack 1's slots would not lie inside GameMemory.
int draw_matrix_stacks_init(uint8_t* buffer, int n);

// The camera set-ups' last step, after multiplying their perspective matrix into the current
// one: stores the projection, makes the pass matrices (projection x the reordered screen
// mapping: columns w, screen x, screen y, view depth) and loads the projection back.
void draw_matrix_set_projection(void);

// out = a x b (out may be a or b).
void draw_matrix_product(float* out, const float* a, const float* b);
