#pragma once
// The animation core: starting an animation of a fighter, a shot or an object and stepping it
// once a game frame. Frames lie in the game's loaded data, each offset counted from the
// animation base (the host pointer at +0x28 of the record's graphics record):
//
//   20-byte fighter frame:  duration, flags (0x80 last frame of a loop, 0x40 end), mark, cue,
//                           u16 model, i16 sound code (-1 none), hurt-box index at 8, move
//                           index at 10, Fighter.frame_unread's byte at 14
//   8-byte object frame:    the first 8 bytes of that
//   20-byte boxed frame:    the object frame's bytes and the hurt-box index at 8 (boxed
//                           objects are shot records: the Fighter layout's first 496 bytes)
//
// After a frame whose flags have 0x80 the next slot holds instead a u32 offset of the frame
// to go on with. A step returns 0x80 while a loop's last frame shows and once the animation
// has ended (its flags 0xFF), else 0. Main thread (the game's fiber) only.

#include <stdint.h>

struct Fighter;
struct Object;
struct Shot;

enum : uint32_t {
    ANIM_LOOP = 0x80,
    ANIM_END = 0x40,
    ANIM_ENDED = 0xFF,
    ANIM_FIGHTER_FRAME = 20,
    ANIM_OBJECT_FRAME = 8,
    ANIM_BOXED_FRAME = 20,
};

// Starts animation number of a bank (through Fighter.animation_banks), or frame n of bank 1.
void anim_set_fighter(Fighter* fighter, uint32_t bank, uint32_t number);
void anim_set_fighter_group1(Fighter* fighter, uint32_t n);

// Starts the animation whose first frame's offset is entry index of the caller's u32 table.
void anim_set_object(Object* object, const uint32_t* offsets, uint32_t index);
void anim_set_boxed(Shot* boxed, const uint32_t* offsets, uint32_t index);

// One game frame of the animation: 0x80 or 0.
uint32_t anim_step_fighter(Fighter* fighter);
uint32_t anim_step_object(Object* object);
uint32_t anim_step_boxed(Shot* boxed);

// Loads a frame's fields (and plays its sound). ends puts 0xFF in place of the frame's flags;
// the boxed form loads the frame its record already points at.
void anim_load_fighter_frame(Fighter* fighter, const uint8_t* frame);
void anim_load_object_frame(Object* object, const uint8_t* frame, int ends);
void anim_load_boxed_frame(Shot* boxed, int ends);

// The sound routines a frame with a sound calls: the game's sound interface
// (gsnd_anim_event_sound, gsnd_object_anim_sound). Tests of the animations may give routines
// of their own; null puts the sound interface's back.
struct AnimSoundRoutines {
    void (*fighter_sound)(Fighter* fighter, int code);
    void (*object_sound)(const Object* object, int code);
};
void anim_set_sound_routines(const AnimSoundRoutines* routines);
