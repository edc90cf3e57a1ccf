#pragma once
// The opening (attract step 2): fifteen scene steps by GameState.mode byte 2 that build five 3D
// scenes of object kinds 26 to 31, fly the four cameras along key paths and end on the title
// scene, all timed on the opening clock (gmem_opening_clock: the console timer counted from the
// scenes' start, so that the pictures keep step with the music). Main thread (the game's
// fiber), once a frame from the attract task; all state is in GameMemory.
#include <stdint.h>

struct Camera;
struct Object;

enum : int32_t {
    OPENING_SCENE_STEPS = 15,
    OPENING_ENTRY_SETS = 15,
    OPENING_CAMERA_PATHS = 12,
    OPENING_CAMERA_CASES = 12,
    OPENING_FLASH_TIMES = 11,
    OPENING_FIRST_KIND = 26, // object kinds 26 (scene 1) to 31 (the title scene)
    OPENING_LAST_KIND = 31,
};
enum : uint32_t {
    OPENING_CLOCK_END = 999999999, // the end mark of clock tracks and camera paths
    OPENING_FRAME_END = 9999,      // the end mark of frame tracks (kinds 27-30, the title tables)
    OPENING_LOOP_END = 0xFFFFFFFF, // kind 31's frame tracks end (or loop) at -1
};

// The clock's elapsed count (|now - start| of the console timer, unsigned) as the scenes and
// objects read it; its start; the record cleared as the opening's set-up clears it. The record
// sits at an odd address: every count is read and written bytewise.
uint32_t opening_clock(void);
uint32_t opening_clock_start(void);
void opening_clock_clear(void);

// The scene steps (mode[2] 0-14), for flow_opening's table.
void opening_setup(void);
void opening_lead_in(void);
void opening_start(void);
void opening_scene_1(void);
void opening_setup_2(void);
void opening_scene_2(void);
void opening_setup_3(void);
void opening_scene_3(void);
void opening_setup_4(void);
void opening_scene_4(void);
void opening_setup_5(void);
void opening_scene_5(void);
void opening_setup_6(void);
void opening_title_scene(void);
void opening_end(void);

// Entry set n (0-14) made as its row of the entry counts says: one object a row of the set, on
// the row's list and link mode, until the pool runs out. A set number past the 15, or a set
// the data does not hold, makes nothing (logged once).
void opening_spawn_entries(int32_t n);

// The camera driver: case 0-11 (a case past them does nothing, logged once).
void opening_cameras(int32_t n);
// A camera path's four word indices into opening_camera_words (times, eyes, targets, turns; -1
// none); all -1 for a path past the twelve.
struct OpeningPath {
    int16_t times, eyes, targets, turns;
};
OpeningPath opening_camera_path(int32_t n);
// Path n's first eye and target (and, when with_turn, its first turn into turn_degrees).
void opening_camera_start(Camera* camera, int32_t n, int with_turn);
// The camera moved along path n by the clock, its key index in *key: between keys the eye,
// target and (with_turn) turn interpolated; at or past a key's time that key's values and the
// next key (with catch_up, as long as the clock is at or past the new key's time). At the
// end mark, or where the path would run past the table, the last key is held. 1 when the
// camera was set (0: the path holds no readable key).
int opening_camera_follow(Camera* camera, int32_t n, uint8_t* key, int with_turn, int catch_up);
// roll = turn_degrees x 65536 / 360 + 0.5, saturating at the 32-bit range (NaN gives 0).
void opening_camera_turn(Camera* camera);

// Object kinds 26-31: each runs the type routine chosen by Object.number from its kind's own
// table (7, 8, 5, 12, 8 and 10 types); a type past them runs nothing (logged once).
void opening_kind26(Object* object, uint32_t kind);
void opening_kind27(Object* object, uint32_t kind);
void opening_kind28(Object* object, uint32_t kind);
void opening_kind29(Object* object, uint32_t kind);
void opening_kind30(Object* object, uint32_t kind);
void opening_kind31(Object* object, uint32_t kind);
void opening_install_kinds(void);

// The key helpers over a key list (a time, then width - 1 words a row; read only inside the
// static table that holds it), with the object's key index k in Object.opening_key. Every type
// of kinds 26-31 walks and reads its tracks through them:
// opening_key_value: column c interpolated between rows k - 1 and k at time t (row k's value
// when the times leave nothing to interpolate);
float opening_key_value(const Object* object, const uint8_t* keys, uint32_t width, uint32_t column,
                        uint32_t t);
// opening_key_point: point k - 1 to point k of a list of (x, y, z) points by the key list's times;
void opening_key_point(const Object* object, const uint8_t* points, const uint8_t* keys, uint32_t width,
                       uint32_t t, float out[3]);
// opening_key_triple: columns first .. first + 2 of rows k - 1 and k at once;
void opening_key_triple(const uint8_t* keys, uint32_t width, uint32_t k, uint32_t first, float out[3],
                        uint32_t t);
// opening_key_step: the same, or at or past row k's time row k's own values and k += 1: 2 when
// the next row's time is the end mark, 1 after such a step, 0 while interpolating.
int opening_key_step(Object* object, const uint8_t* keys, uint32_t width, uint32_t first, float out[3],
                     uint32_t t, uint32_t end);
// opening_frame_key_advance: k += 1 once the frame count reaches row k's frame; the object is
// freed (1) when the new row is the end mark.
int opening_frame_key_advance(Object* object, const uint8_t* keys, uint32_t width, uint32_t frame,
                              uint32_t end);
