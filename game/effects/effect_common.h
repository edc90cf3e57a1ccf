#pragma once
// The pattern every effect object shares (inside the effects only): making one, its place,
// pictures from the model tables, keyframe curves, flipbooks and the turns. Game fiber only.
#include "runtime/records.h"
#include <stdint.h>

struct Fighter;
struct Object;

enum : uint32_t {
    EFFECT_LIST = 3,
    // The places a Fighter, a shot record and an Object share.
    WORK_CHARACTER = 1,
    WORK_DRAW_GROUP = 56,
    WORK_WHOLE_X = 86,
    WORK_WHOLE_Y = 90,
    WORK_SIDE = 164,
    WORK_FACES_RIGHT = 188,
    // Draw flags.
    DRAW_PLACE = 0x01,
    DRAW_TURN_X = 0x02,
    DRAW_TURN_Y = 0x04,
    DRAW_SCALE = 0x10,
    DRAW_ALPHA = 0x20,
    DRAW_BLEND = 0x40,
    DRAW_TINT = 0x400,
    BLEND_ONE = 1,
    BLEND_SOURCE_ALPHA = 4,
    BLEND_INVERSE_ALPHA = 5,
    FLIPBOOK_LAST = 0x80,
};

// A shared byte or word of a parent work.
uint8_t work_byte(const void* work, uint32_t at);
int16_t work_word(const void* work, uint32_t at);
// 1 when the work is one of the two fighter records.
int work_is_fighter(const void* work);
// Fighter.side of a fighter record, else the byte at the Object.side place.
uint8_t work_side(const void* work);

// A new effect on the front of a list: routine, parent, character and side set; null when no
// object is free. object_side: take the parent's byte at the Object.side place.
ObjectView* effect_new(const void* parent, uint32_t kind, int list, int object_side = 0);
// The whole place (parent + dx mirrored by its facing, parent + dy).
void effect_place_mirrored(ObjectView* o, const void* parent, int32_t dx, int32_t dy);
void effect_place(ObjectView* o, int32_t x, int32_t y);

// The model of picture n of a GameRef table (null when the table or the entry is not there).
const uint8_t* effect_model_of(const uint8_t* table, uint32_t n);
// Object.picture and Object.model from the effect model table.
void effect_set_picture(ObjectView* o, uint32_t n);
void effect_set_white(ObjectView* o);
void effect_set_brightness(ObjectView* o, float v);

// Curve i of a table of host pointers to keys {i16 value, i16 frame}, its key count in a byte
// table (counts_are_words: u16 counts), read at frame t, in sixteenths. A curve with no keys,
// or one whose pointer or row lies outside the data, gives the neutral 16 (1.0); an index past
// either table gives 16 too, logged once for the table.
int32_t effect_curve(const uint8_t* curves, const uint8_t* counts, int32_t i, int32_t t, const char* name);
float effect_curve_value(const uint8_t* curves, const uint8_t* counts, int32_t i, int32_t t,
                         const char* name);
// Keys of the effect code's own tables.
struct EffectKey {
    int16_t value, frame;
};
float effect_keys_value(const EffectKey* keys, int32_t n, int32_t t);

// Flipbooks: a frame of 4 bytes {u8 frames, u8 flags, u16 picture}, flag 0x80 on the last.
// Starting copies the frame into frame_wait, frame_flags and frame_picture and shows its
// picture. The step counts frame_wait down and at 0 frees the object after the last frame
// (returning 1), or starts the next. A book that is not readable, or that runs to its table's
// end without the last flag, ends there.
void effect_flipbook_start(ObjectView* o, const uint8_t* frame);
int effect_flipbook_step(ObjectView* o);
// Entry i (host pointer) of a pointer table, null past it or when not set.
const uint8_t* effect_table_pointer(const uint8_t* table, int32_t i);

// (random & 15) * 4096 + 2048: one matchobj_random.
uint32_t effect_random_turn(void);
// A curve value as a turn: 2^16 rule (super flash) and 2^28 rule (max mode, parry, escape).
uint32_t effect_turn_16(int32_t v);
uint32_t effect_turn_28(int32_t v);

// A row of a table bounded by its size: null (logged once for the table) past it.
const uint8_t* effect_row(const uint8_t* table, uint32_t row, uint32_t row_size, const char* name);
float effect_f32(const uint8_t* p);
int16_t effect_i16(const uint8_t* p);
int32_t effect_i32(const uint8_t* p);

// The kinds' routines by file.
void effect_install_contact_kinds(void);
void effect_install_dust_kinds(void);
void effect_install_mark_kinds(void);
void effect_install_finish_kinds(void);
void effect_install_call_kind(void);
void effect_install_flash_kind(void);
void effect_install_after_image_kinds(void);
