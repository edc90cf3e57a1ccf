#pragma once
// The stage's services used by the game runtime, the drawing layers and the fighters: the view
// test and the starts of the screen shakes (with their pace and step tables, which the camera
// step of the battle walks), the model drawer of the layers' objects, the stage's effect
// objects and its clock. Main thread (the game's fiber) only.
#include <stdint.h>

struct Object;

// ---- The view test and the shakes.

enum : uint8_t {
    STAGE_SHAKE_KINDS = 8,  // kinds 0-5 move the screen (2 and 3 sideways), 6 and 7 nothing
    STAGE_SHAKE_NONE = 255, // StageScreen.shake_kind while no shake runs
    STAGE_SHAKE_MOVING = 5, // the last kind that moves the screen
};

// Frames a step of each shake kind lasts (the game's data, sign-extended where read).
extern const int8_t stage_shake_paces[STAGE_SHAKE_KINDS];

// The step sizes of a shake of the kind's parity at step (0 on): -1 closes the list. A step
// beyond the list (only a restored state can ask for one) answers -1 too, logged once.
int32_t stage_shake_step_size(uint8_t kind, uint8_t step);

// 1 when the work's horizontal extent (its whole x, Fighter.x or Object.whole_x, less its left
// and plus its right view reach, bytes 3 and 2 of view_reach) meets the visible stage, the
// scroll plus its limits; touching an edge counts. Sums in 32 bits; no vertical test. The work
// is a Fighter, a shot record or an Object (the same places in each).
int stage_object_in_view(const void* work);

// Starts shake kind (0-7) for the fight: the camera moves with it (ShakeCamera 0), the wait and
// the pace from stage_shake_paces, step 0; a running shake is replaced at once and shake_x and
// shake_y keep their values until the camera step writes the first step's. Another kind
// starts nothing (logged once).
void stage_shake(uint8_t kind);
// The same for the stage's scenery, unless the scenery runs apart from the match
// (RULE_SIDE_POOL: nothing at all); the camera then stands still while SWITCH_SCENERY_SHAKE_STILL
// of port_switches is set (always).
void stage_shake_scenery(uint8_t kind);

// ---- Objects and the stage clock.

// Creates the current stage's parts (kind 7) at the end of object list 7 from the stage tables
// (stage_effect_counts, and the stage's rows of stage_effect_tables, _places and _turns, each
// table 11 host pointers to a stage's rows), stopping at the first part that cannot be had or
// row that cannot be read; with the side pool active list 7 is emptied first, so a respawn never
// doubles the parts. Marks the side pool in use and clears the stage clock. A stage number past
// 10 makes nothing.
void stage_spawn_effects(void);
// Object kind 7: the part's stage routine by the stage number (stage 10's type-0 part is only
// made visible; other numbers run nothing).
void stage_task(Object* part, uint32_t kind);
// Puts stage_task into ObjectKindTable (with the effects' kinds).
void stage_install_kind(void);

// Object.picture = n and Object.model = picture n of the stage's model file (the reference table
// at the head of the file whose host pointer is the first of gmem_effect_file_refs); null when
// the file or the entry is not there. stage_set_model also keeps n in Object.value.
void stage_set_picture(Object* part, uint32_t n);
void stage_set_model(Object* part, uint32_t n);

// The part's timer counts up; when it reaches 14 - the stage speed (the clock's second value) it
// restarts, Object.second_timer advances (wrapping to 0 at n) and 1 is returned, else 0.
int stage_frame_step(Object* part, int32_t n);
// Copies the parent's timer, sets draw flags 0x1003 and the x turn from the 32 keys 5 frames
// apart (blended, wrapping), negated when byte 54 is set. A parent that is not a readable record
// leaves the part as it is.
void stage_follow_parent_turn(Object* part, const float* values);
// Tint fades over frames (1-255; Object.count keeps the frames done, which the caller clears
// before a new fade), started once a >= b; 1 once finished, 0 before. Down: each channel falls
// by (1 - its start value in Object.change) / frames a frame and ends exactly at that value. Up:
// each rises by (1 - its value when the fade began) / frames (the steps kept in Object.change)
// and ends at exactly 1.0.
int stage_tint_down(Object* part, int32_t frames, int32_t a, int32_t b);
int stage_tint_up(Object* part, int32_t frames, int32_t a, int32_t b);
// The stage's pan byte of camera 0's cell c = floor((camera 0 x + 320) / 40) kept within 0-15 and
// in byte 7: stage_data byte [2752 + byte 54 x 17 + c] (low 4 bits the pan, bit 7 a quieter
// level).
int stage_sound_pan_cell(Object* part);

// Draws a layer object's model (Object.model, which the caller has checked is set) for object
// list list: the matrix from its draw flags (place, ten times as far for list 7, facing the
// camera, turns, scale; kept in Object.drawn_matrix before the scale), its tint, blend codes and
// a scroll of the model's texture coordinates for this draw only, then the model drawer's
// variant its flags ask for, with the HUD's and the title splash's mode words set for that
// one draw. 1 when drawn, 0 when the title's splash hook hides the object (nothing touched).
int stage_draw_model(Object* object, int32_t list);

// The model drawer's tint from the object: its colour's red, green and blue with draw flag
// 0x400, else white. Also used by the drawing layer's effect drawer.
void stage_set_model_tint(const Object* object);

// The texture scroll's second half: every vertex the first half moved gets its saved (u, v)
// back, in the same order.
void stage_model_scroll_back(const Object* object);

// One step of the model-vertex walk (the walk's state record, gmem_model_transform, set to a
// model's first strip record): 0 with the record's current entry at the next full vertex, or
// -1 at the model's end, which is its zero record or, without one, end (the end of the place
// that holds the model).
int stage_model_next_vertex(const uint8_t* end);

// The stage clock (StageScreen.effects), once a fight frame before list 7 runs: a set-up frame, a
// frame of wait, then stage 1's angle, stage 3's speed and distance, stage 5's countdown, stage
// 7's lights and show, stages 8 and 9's flashes.
void stage_clock_step(void);

// 1 while the battle update runs the stage's clock and list 7 (the stage's objects), else 0.
extern int32_t stage_objects_running;

// ---- Key helpers (every keyframe curve of the stage and the effects reads them).

enum : int32_t {
    STAGE_LOOP_FRAMES = 2688, // stage_loop_2688: 64 keys 42 frames apart
    STAGE_LOOP_KEYS = 64,
};

// The value at frame t of n keys {i16 value, i16 frame} in rising frames: before the first
// key's frame the first value, at or past the last key's frame the last value, else the
// straight line from the key before t (integer arithmetic). 0 for no keys. The caller has
// checked that the 4n bytes are readable.
int32_t stage_key_track(const int16_t* keys, int32_t t, int32_t n);
// n float keys over total frames (period p = total / n): key t / p blended towards the next,
// the last blending back into the first.
float stage_keys_loop(const float* values, int32_t total, int32_t t, int32_t n);
// The same keys run backwards: from key n - t / p - 1 towards the one before it; the last
// step holds values[0] (no wrap).
float stage_keys_back(const float* values, int32_t total, int32_t t, int32_t n);
// Key (t / p) mod n, no blending.
int16_t stage_keys_pick(const int16_t* values, int32_t total, int32_t t, int32_t n);
// The part's timer counts 0..2687 and wraps: values are 64 keys 42 frames apart, blended with
// wrap, read at the timer before it advances.
float stage_loop_2688(const float* values, Object* part);
