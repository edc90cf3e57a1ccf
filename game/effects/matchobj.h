#pragma once
// The match objects' services used by the game's frame and the drawing layers: the frame
// counters, the game's random numbers, and the cameras (projection, view and viewport). Main
// thread (the game's fiber) only.
#include <stddef.h>
#include <stdint.h>
#include "runtime/gmath.h"

// Per game frame, before the fiber runs: the game's frame counters, the logic hold count
// and the read of pad ports 0 to 3. Returns 0.
int matchobj_frame_counters(void);

// The game's next random number (0-255); each call advances the game's random state once.
int matchobj_random(void);

// A camera record of the camera array (gmem_camera, four of them, 68 bytes each).
struct Camera {
    float position[3]; // the eye
    float target[3];   // the point looked at
    uint8_t reserved_18[24];
    float fov_degrees;    // the full horizontal field of view
    float vertical_shift; // the shifted camera's shift, in projection units
    uint32_t roll;        // low 16 bits: a turn about the view axis, 0 none
    uint8_t reserved_3c[8];
};
static_assert(sizeof(Camera) == 68, "Camera");
static_assert(offsetof(Camera, fov_degrees) == 48 && offsetof(Camera, roll) == 56, "Camera offsets");

enum : int32_t { MATCHOBJ_CAMERAS = 4 };

// Camera n (0 to 3), or null.
Camera* matchobj_camera(int32_t n);

// Multiplies the perspective matrix of a horizontal field of view, aspect and near and far
// planes into the current matrix, writes the projection scales and the model drawer's near and
// far values, and makes the pass matrices (draw_matrix_set_projection).
void matchobj_set_perspective(BinaryAngle fov, float aspect, float near_distance, float far_distance);

// The viewport in 640 x 480 units: its record (doubled as the display state asks), the
// screen-mapping matrix and the chip's tile clip.
void matchobj_set_viewport(float x, float y, float width, float height);

// The 2D camera: a 90-degree projection and an identity view; stack 1 selected after.
void matchobj_use_flat_camera(void);
// Camera n's projection (its field of view, 4:3, 0.1 to 12000) and view; stack 1 selected
// after. The shifted form moves the picture by the camera's vertical shift. Other n: nothing.
void matchobj_use_camera(int32_t n);
void matchobj_use_camera_shifted(int32_t n);

// projection x view x the model matrix (the current one) stored at the camera-matrix place;
// the current matrix is left as it was. The result of the closing pop.
int matchobj_make_camera_matrix(void);

// The screen position and 1/w of a point through the camera matrix and the screen mapping.
void matchobj_project_point(float* out_x, float* out_y, float* out_inverse_w, float x, float y, float z);
