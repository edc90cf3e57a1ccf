#pragma once
// The match objects' services used by the game's frame, the flow and the drawing layers: the
// frame counters, the game's random numbers, and the cameras (projection, view, viewport,
// scissor and tile clip). Main thread (the game's fiber) only.
#include <stddef.h>
#include <stdint.h>
#include "runtime/gmath.h"

// Per game frame, before the fiber runs: the game's frame counters, the logic hold count
// and the read of pad ports 0 to 3. Returns 0.
int matchobj_frame_counters(void);

// ---- Random numbers. RandomState (two bytes, high first) is the game's one source of
// chance; the count and the order of the draws are part of the game's behaviour.
enum : uint8_t {
    RANDOM_RESET_HIGH = 1,
    RANDOM_RESET_LOW = 195,
};
enum : uint32_t { RANDOM_PERIOD = 43534 }; // steps until the reset state comes back

// One step of RandomState; the new low byte (0-255).
int matchobj_random(void);
// What the next matchobj_random will give, without a step.
int matchobj_random_peek(void);
// RandomState = (1, 195).
void matchobj_random_reset(void);
// The scenery's draw: while RULE_SIDE_POOL is set one step of the side pool's own pair
// (ObjectSidePool.random; a pair of (0, 0) starts from the reset value), else matchobj_random.
int matchobj_random_side(void);

// ---- Cameras.

// A camera record of the camera array (gmem_camera, four of them, 68 bytes each).
struct Camera {
    float position[3]; // the eye
    float target[3];   // the point looked at
    float sway;        // the title screen's camera sway (degrees), camera 0
    uint8_t reserved_1c[8];
    float half_fov_tan; // tan of half the field of view
    float turn_degrees; // a turn about the view axis that the opening makes into roll; kept by resets
    uint8_t reserved_2c[4];
    float fov_degrees;    // the full horizontal field of view
    float vertical_shift; // the shifted camera's shift, in projection units
    uint32_t roll;        // low 16 bits: a turn about the view axis, 0 none
    uint8_t reserved_3c[2];
    int16_t frames; // the opening's frame counter, camera 0
    uint8_t reserved_40[4];
};
static_assert(sizeof(Camera) == 68, "Camera");
static_assert(offsetof(Camera, sway) == 24 && offsetof(Camera, half_fov_tan) == 36 &&
                  offsetof(Camera, turn_degrees) == 40 && offsetof(Camera, fov_degrees) == 48 &&
                  offsetof(Camera, vertical_shift) == 52 && offsetof(Camera, roll) == 56 &&
                  offsetof(Camera, frames) == 62,
              "Camera offsets");

enum : int32_t {
    MATCHOBJ_CAMERAS = 4,
    STAGE_FIELDS_OF_VIEW = 12,
    CAMERAS_ONLY = 0,   // stage_reset_cameras kinds: the reset alone,
    CAMERAS_FIGHT = 1,  // the fight's camera 0 from the stage's field of view,
    CAMERAS_SELECT = 2, // the selection's cameras 0 and 1,
    CAMERAS_LOW = 3,    // camera 0 at height 60,
    CAMERAS_FLOOR = 4,  // camera 0 at height 4
};

// The stages' fields of view (degrees) by stage number.
extern const float stage_fields_of_view[STAGE_FIELDS_OF_VIEW];

// Camera n (0 to 3), or null.
Camera* matchobj_camera(int32_t n);

// Resets the four cameras (eye at the origin looking down -z, 90 degrees, no shift, roll,
// sway or frames; turn_degrees kept), sets StageScreen.shake_kind to 255, then sets the
// cameras of a kind of scene (CAMERAS_*; any other kind: the reset alone).
void stage_reset_cameras(int32_t kind);

// The perspective of a field of view (a BinaryAngle: horizontal for set_perspective, vertical
// for _vertical, which only the start-up uses), aspect and near and far planes: multiplied
// into the current matrix and handed to the drawing layer's projection set-up. It writes the
// projection's half scale, the pixel scale and its larger half for the sprite and sphere tests
// (widened by the last screen translation's |x| and |y|, which it then clears), the frustum's
// side planes and the near and far clip words.
void matchobj_set_perspective(BinaryAngle fov, float aspect, float near_distance, float far_distance);
void matchobj_set_perspective_vertical(BinaryAngle fov, float aspect, float near_distance,
                                       float far_distance);

// The viewport in 640 x 480 units: its record as given, the scaled record (doubled as the
// display state asks), the pixel scales from the current half scales, the screen-mapping
// matrix, then matchobj_set_scissor.
void matchobj_set_viewport(float x, float y, float width, float height);
// The scissor (whole pixels clamped to the display) and the chip's tile clip.
void matchobj_set_scissor(float x, float y, float width, float height);

// A camera's projection (its field of view, 4:3, 0.1 to 12000, after a screen translation of
// (0, shift)) and view (from its eye to its target with its roll); stack 1 selected after.
void matchobj_camera_apply(const Camera* camera, float shift);
// The 2D camera: a 90-degree projection after a translation of (0, 0) and an identity view.
void matchobj_use_flat_camera(void);
// Camera n, unshifted or by its own vertical shift. Other n: nothing (logged).
void matchobj_use_camera(int32_t n);
void matchobj_use_camera_shifted(int32_t n);

// projection x view x the model matrix saved on the current stack, stored at the screen-matrix
// place; the current matrix is left as it was.
void matchobj_save_screen_matrix(void);

// The screen position and 1/w of a point through the screen matrix and the screen mapping.
void matchobj_project_point(float* out_x, float* out_y, float* out_inverse_w, float x, float y, float z);

// ---- What battle mode asks of the match objects (one frame a call, the game's fiber).
struct Fighter;

// The computer rank: its start (the computer's level from the difficulty's start table, rank
// = level x 8, timer 1920, no hold), the stage's level, a round's set-up, a fight frame and a
// round's end; the computer scripts' restart record cleared.
void matchobj_rank_start(void);
void matchobj_rank_stage_level(void);
void matchobj_rank_round_setup(void);
void matchobj_rank_frame(void);
void matchobj_rank_round_end(void);
void matchobj_clear_script_restart(void);
// The point panels: made at a round's set-up, the winner's round points, their rows shown
// (step 0 or 1) and closed.
void matchobj_make_point_panels(void);
void matchobj_round_bonus(void);
void matchobj_queue_round_bonus(int32_t side, int32_t step);
void matchobj_close_point_rows(void);
// The fighters' colour effects of a frame.
void matchobj_colour_effects(void);
// The pad records bound to the fighters (the game task, unless the game is paused).
void game_bind_pads(void);
// The battle HUD's objects of a round.
void hud_make_fighter_bars(Fighter* fighter);
void hud_make_frame(void);
void hud_make_round_objects(void);
// The ratio page's choice of a side from its members' extras, written into the side's choice.
int ratio_choice_of(Fighter* fighter);
