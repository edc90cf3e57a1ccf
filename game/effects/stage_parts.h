#pragma once
// The stage parts' common ground inside the effects (the stage routines' files share it): the
// stage clock's record, bounded reads of the stage's data block, pictures of the stage's model
// file, new parts and the timers every behaviour loops on. Game fiber only.
#include "runtime/records.h"
#include <stdint.h>

struct Object;

enum : uint32_t {
    STAGE_PART_KIND = 7,
    STAGE_PART_LIST = 7,
    STAGES = 11, // stages 0 to 10
    // Draw flags of the stage parts (besides those of effect_common.h).
    STAGE_DRAW_TURN_Z = 0x08,
    STAGE_DRAW_TURNS = 0x0E,
    STAGE_DRAW_FACE_CAMERA = 0x100,
    STAGE_DRAW_RELATIVE = 0x1000,
    STAGE_DRAW_SECOND_VARIANT = 0x2000,
    STAGE_DRAW_SCROLL = 0x4000,
};

// StageScreen.effects: the stage clock's 16 bytes.
struct StageClock {
    uint8_t step;    // 0 set-up, 1 one frame of wait, 2 running
    uint8_t event_a; // stage 5's countdown state, stage 7's light steps, stages 8 and 9's flash
    uint8_t event_b; // stage 7's final-round steps
    uint8_t cleared;
    int16_t counter;      // the stage's frame counter
    int16_t second;       // stage 3's speed, stage 7's count
    int32_t long_counter; // stage 3's frames within a speed step
    float distance;       // stage 1's angle, stage 3's distance run
};
static_assert(sizeof(StageClock) == 16, "StageClock");

StageClock* stage_clock(void);
StageScreenView* stage_screen_view(void);
// The stage number: the low byte of MatchSetup.match_stage.
int32_t stage_current(void);

// Elements of the stage's data block (stage_data) at an element index of the type read (byte i,
// i16 i at byte 2i, float and int i at byte 4i). An element outside the block reads 0, logged
// once for the block.
uint8_t stage_data_u8(int32_t i);
int16_t stage_data_i16(int32_t i);
int32_t stage_data_i32(int32_t i);
float stage_data_f32(int32_t i);
// n bytes at a byte offset of the block, or null (logged once) when they are not all inside it.
const uint8_t* stage_data_bytes(int32_t byte, int32_t n);
// n floats from float element first, or null (logged once) when they are not inside the block.
const float* stage_data_floats(int32_t first, int32_t n);
// Three floats at a byte offset into out (zeros, logged once, outside the block).
void stage_data_row(int32_t byte, float out[3]);

// Keys at float element first, n keys every frames apart, looped over n x every frames, at t
// (blended with wrap); 0 when the keys are outside the block.
float stage_data_keys(int32_t first, int32_t n, int32_t every, int32_t t);

// The part's timer read within [0, loop) and advanced by one, wrapping at loop: the behaviours'
// "loop L". A loop of 0 or less reads 0.
int32_t stage_timer_loop(ObjectView* o, int32_t loop);

// The model of picture n of the stage's model file (null when none is loaded or n is not in it).
const uint8_t* stage_picture_model(uint32_t n);

// A new part on list 7 (linked at the end): routine 7, type, picture, its parent and the
// parent's byte 53 index; null when no object can be had.
ObjectView* stage_new_part(Object* parent, uint8_t type, uint32_t picture);

// A new part drawn relative to its parent's drawn matrix (Object.parent_matrix), draw flags
// 0x1001, placed and homed at place; null when no object can be had.
ObjectView* stage_new_child(Object* parent, uint8_t type, uint32_t picture, const float place[3]);

// The fighter record of a side (0 or 1).
FighterView* stage_fighter(int32_t side);
// The sine of an angle in 1/65536 turns (whole turns dropped), by the game's own routine.
float stage_sin(float angle);
// Frees the part when Object.substate says it hid last frame (byte 4 = STAGE_FREE_NEXT), else
// hides it and marks it so: a part that "hides and is freed on the next frame". 1 when freed.
enum : uint8_t { STAGE_FREE_NEXT = 0xFE };
int stage_hide_then_free(Object* part);

// 1 on a part's first frame of a round (GameState.round other than the one it watches, which
// Object.value keeps as round + 1, 0 for none yet), noting the round.
int stage_new_round(ObjectView* o);
// GameState.round.
int32_t stage_round(void);
// 1 while stages 8 and 9 flash (the clock's event A above 0).
int stage_flashing(void);
// Tints all three channels (draw flag 0x400) or takes the tint off.
void stage_tint(ObjectView* o, float v);
void stage_untint(ObjectView* o);

// The place index of the part's row in its stage's part table (by Object.item); 0 when the row
// is not readable.
uint8_t stage_part_place_index(const ObjectView* o);
// A key track of the game's data: n keys {i16 value, i16 frame} at a host pointer entry i of a
// pointer table, read at t; 0 when the table, the entry or its keys are not readable game data.
int32_t stage_track_value(const uint8_t* table, int32_t i, int32_t n, int32_t t);

// The part a stage keeps in the object-link record (a host pointer at its start: stage 4's
// vehicle, stage 5's structure): null while none is kept or what is kept is not a stage part of
// that type.
ObjectView* stage_linked_part(uint8_t type);
void stage_link_part(Object* part);
// The part's parent as a part, null when it is not a readable record.
ObjectView* stage_parent(const ObjectView* o);

// 1 when the work is a readable object or fighter record of game memory (a parent a part reads).
int stage_work_readable(const void* work);

// A sound level from a scroll-based value v: floor(v / 48) x 8 + 64 as a signed byte, 127 when
// that is negative.
int stage_level_of(int32_t v);

// A type byte past a stage's table of behaviours runs nothing: logged once for the stage.
void stage_no_type(int32_t stage, uint32_t type);

// The stage routines, by stage number (the parts' own behaviours by Object.number).
void stage_back_0(Object* part);
void stage_back_1(Object* part);
void stage_back_2(Object* part);
void stage_back_3(Object* part);
void stage_back_4(Object* part);
void stage_back_5(Object* part);
void stage_back_6(Object* part);
void stage_back_7(Object* part);
void stage_back_8(Object* part);
void stage_back_9(Object* part);
