#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include "base/log.h"
#include "base/run_words.h"
#include <stddef.h>
#include <string.h>

// The game's sound interface, reached through the runtime's hooks.
static void game_fighter_sound(Fighter* fighter, int code) {
    runtime_hooks.gsnd_anim_event_sound(fighter, code);
}
static void game_object_sound(const Object* object, int code) {
    runtime_hooks.gsnd_object_anim_sound(object, code);
}
static const AnimSoundRoutines GAME_SOUNDS = {game_fighter_sound, game_object_sound};
static const AnimSoundRoutines* g_sounds = &GAME_SOUNDS;

void anim_set_sound_routines(const AnimSoundRoutines* routines) {
    g_sounds = routines ? routines : &GAME_SOUNDS;
}

// The animation fields an Object shares with the Fighter layout, where the object's own
// table of fields names other uses of those bytes.
struct ObjectAnimation {
    uint8_t head[0xCA];
    uint8_t cue;
    uint8_t mark;
    uint8_t timer;
    uint8_t flags;
    uint16_t model;
    uint8_t unread[8];
    const uint8_t* frame;
    uint8_t unread_2[8];
    uint8_t* graphics;
};
static_assert(offsetof(ObjectAnimation, cue) == offsetof(Fighter, frame_cue) &&
                  offsetof(ObjectAnimation, mark) == offsetof(Fighter, frame_mark) &&
                  offsetof(ObjectAnimation, timer) == offsetof(Fighter, frame_timer) &&
                  offsetof(ObjectAnimation, flags) == offsetof(Fighter, animation_flags) &&
                  offsetof(ObjectAnimation, model) == offsetof(Fighter, frame_model) &&
                  offsetof(ObjectAnimation, frame) == offsetof(Fighter, frame) &&
                  offsetof(ObjectAnimation, graphics) == offsetof(Object, graphics) &&
                  offsetof(ObjectAnimation, graphics) == offsetof(Fighter, graphics),
              "ObjectAnimation");

enum : uint32_t {
    ANIMATION_BASE = 0x28, // in the graphics record: the animation base pointer
    FRAME_SOUND = 6,
    FRAME_HURT_BOXES = 8,
    FRAME_MOVE = 10,
    FRAME_UNREAD = 14,
};

static uint32_t g_bad_frames;

static uint32_t u32_at(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}
static uint16_t u16_at(const uint8_t* at) {
    uint16_t v;
    memcpy(&v, at, 2);
    return v;
}

// The animation base of a record's graphics record, or null.
static const uint8_t* animation_base(const void* graphics) {
    if (!graphics) return nullptr;
    const uint8_t* base;
    memcpy(&base, static_cast<const uint8_t*>(graphics) + ANIMATION_BASE, sizeof base);
    return base;
}

// A frame of size bytes in the game's memory (where the loaded data lies); anything else is
// reported once and gives null, so an offset the data spoilt is never followed.
static const uint8_t* in_memory(const uint8_t* frame, uint32_t size) {
    uintptr_t base = uintptr_t(gmem_base()), at = uintptr_t(frame);
    if (frame && at >= base && at - base <= uintptr_t(GMEM_COMMITTED) - size) return frame;
    if (g_bad_frames++ == 0)
        log_line("animation: a frame outside the game's memory (%p, frame %llu): the animation holds",
                 (void*)frame, (unsigned long long)app_loop_frames());
    return nullptr;
}
static const uint8_t* frame_at(const uint8_t* base, uint32_t offset, uint32_t size) {
    if (!base) return in_memory(nullptr, size);
    return in_memory(reinterpret_cast<const uint8_t*>(uintptr_t(base) + offset), size);
}
static void* offset_pointer(void* table, uint32_t bytes) {
    return reinterpret_cast<void*>(uintptr_t(table) + bytes);
}

// ---------------------------------------------------------------- loading frames

void anim_load_fighter_frame(Fighter* fighter, const uint8_t* frame) {
    fighter->frame = const_cast<uint8_t*>(frame);
    fighter->hurt_boxes = offset_pointer(fighter->hurt_box_sets, 8u * frame[FRAME_HURT_BOXES]);
    fighter->move = offset_pointer(fighter->move_table, 4u * frame[FRAME_MOVE]);
    fighter->frame_mark = frame[2];
    fighter->frame_cue = frame[3];
    fighter->frame_timer = frame[0];
    fighter->animation_flags = frame[1];
    fighter->frame_model = u16_at(frame + 4);
    fighter->frame_unread = frame[FRAME_UNREAD];
    int16_t sound = int16_t(u16_at(frame + FRAME_SOUND));
    if (sound != -1) g_sounds->fighter_sound(fighter, sound);
}

// The fields an object frame and a boxed frame share; the sound is played last.
static void load_plain_frame(ObjectAnimation* record, const uint8_t* frame, int ends) {
    record->mark = frame[2];
    record->cue = frame[3];
    record->timer = frame[0];
    record->flags = ends ? uint8_t(ANIM_ENDED) : frame[1];
    record->model = u16_at(frame + 4);
    record->frame = frame;
}

static void play_object_sound(void* record, const uint8_t* frame) {
    int16_t sound = int16_t(u16_at(frame + FRAME_SOUND));
    if (sound != -1) g_sounds->object_sound(static_cast<Object*>(record), sound);
}

void anim_load_object_frame(Object* object, const uint8_t* frame, int ends) {
    load_plain_frame(reinterpret_cast<ObjectAnimation*>(object), frame, ends);
    play_object_sound(object, frame);
}

void anim_load_boxed_frame(Shot* boxed, int ends) {
    const uint8_t* frame = static_cast<const uint8_t*>(boxed->frame);
    if (!in_memory(frame, ANIM_BOXED_FRAME)) return;
    load_plain_frame(reinterpret_cast<ObjectAnimation*>(boxed), frame, ends);
    boxed->hurt_boxes = offset_pointer(boxed->hurt_box_sets, 8u * frame[FRAME_HURT_BOXES]);
    play_object_sound(boxed, frame);
}

// ---------------------------------------------------------------- starting

// The first frame of animation number of a bank: Fighter.animation_banks[bank] is the
// offset of the bank's table, whose entry number is the offset of the first frame.
static const uint8_t* first_frame(Fighter* fighter, uint32_t bank, uint32_t number) {
    const uint8_t* base = animation_base(fighter->graphics);
    const uint8_t* banks = in_memory(static_cast<const uint8_t*>(fighter->animation_banks), 4);
    if (!base || !banks) return in_memory(nullptr, ANIM_FIGHTER_FRAME);
    const uint8_t* bank_entry = in_memory(banks + 4 * uintptr_t(bank), 4);
    if (!bank_entry) return nullptr;
    const uint8_t* table = frame_at(base, u32_at(bank_entry), 4);
    if (!table) return nullptr;
    const uint8_t* entry = in_memory(table + 4 * uintptr_t(number), 4);
    return entry ? frame_at(base, u32_at(entry), ANIM_FIGHTER_FRAME) : nullptr;
}

void anim_set_fighter(Fighter* fighter, uint32_t bank, uint32_t number) {
    fighter->animation_bank = uint16_t(bank);
    fighter->animation_number = number;
    if (const uint8_t* frame = first_frame(fighter, bank, number)) anim_load_fighter_frame(fighter, frame);
}

void anim_set_fighter_group1(Fighter* fighter, uint32_t n) {
    fighter->animation_bank = 1;
    fighter->animation_number = n;
    const uint8_t* first = first_frame(fighter, 1, 0);
    if (!first) return;
    if (const uint8_t* frame = in_memory(first + ANIM_FIGHTER_FRAME * uintptr_t(n), ANIM_FIGHTER_FRAME))
        anim_load_fighter_frame(fighter, frame);
}

static const uint8_t* table_frame(const void* graphics, const uint32_t* offsets, uint32_t index,
                                  uint32_t size) {
    const uint8_t* entry = in_memory(reinterpret_cast<const uint8_t*>(offsets + index), 4);
    return entry ? frame_at(animation_base(graphics), u32_at(entry), size) : nullptr;
}

void anim_set_object(Object* object, const uint32_t* offsets, uint32_t index) {
    if (const uint8_t* frame = table_frame(object->graphics, offsets, index, ANIM_OBJECT_FRAME))
        anim_load_object_frame(object, frame, 0);
}

void anim_set_boxed(Shot* boxed, const uint32_t* offsets, uint32_t index) {
    const uint8_t* frame = table_frame(boxed->graphics, offsets, index, ANIM_BOXED_FRAME);
    if (!frame) return;
    boxed->frame = const_cast<uint8_t*>(frame);
    anim_load_boxed_frame(boxed, 0);
}

// ---------------------------------------------------------------- stepping

// The frame that follows the one shown: the next slot, or after a loop's last frame the frame
// at the offset its next slot holds. Null (reported) when that lies outside the memory.
static const uint8_t* following(const void* graphics, const uint8_t* frame, uint8_t flags, uint32_t size) {
    const uint8_t* slot = in_memory(frame + size, flags & ANIM_LOOP ? 4 : size);
    if (!slot || !(flags & ANIM_LOOP)) return slot;
    return frame_at(animation_base(graphics), u32_at(slot), size);
}

// Steps 1 and 2 of every form: an ended animation holds; else the timer counts down. Returns
// 1 when the next frame is due.
static int frame_due(uint8_t* flags, uint8_t* timer, uint32_t* result) {
    if (*flags & ANIM_END) {
        *flags = ANIM_ENDED;
        *result = ANIM_LOOP;
        return 0;
    }
    *result = *flags & ANIM_LOOP;
    return --*timer == 0;
}

// The frame a step loads, when one is due: null when the step ends without one (*result then
// holds its answer), else the frame and, in *ends, whether it ends the animation at once (a
// frame reached through a loop's offset shows its end flag only at the next step). Fighters,
// shots and objects keep these fields at the same places.
static const uint8_t* due_frame(void* animated, uint32_t size, int* ends, uint32_t* result) {
    ObjectAnimation* record = static_cast<ObjectAnimation*>(animated);
    if (!frame_due(&record->flags, &record->timer, result)) return nullptr;
    uint8_t finished = record->flags;
    const uint8_t* next = following(record->graphics, record->frame, finished, size);
    if (!next) {
        record->flags = ANIM_ENDED;
        *result = ANIM_LOOP;
        return nullptr;
    }
    *ends = !(finished & ANIM_LOOP) && (next[1] & ANIM_END);
    return next;
}

uint32_t anim_step_fighter(Fighter* fighter) {
    uint32_t result;
    int ends;
    const uint8_t* next = due_frame(fighter, ANIM_FIGHTER_FRAME, &ends, &result);
    if (!next) return result;
    anim_load_fighter_frame(fighter, next);
    if (ends) fighter->animation_flags = ANIM_ENDED;
    return fighter->animation_flags & ANIM_LOOP;
}

uint32_t anim_step_object(Object* object) {
    uint32_t result;
    int ends;
    const uint8_t* next = due_frame(object, ANIM_OBJECT_FRAME, &ends, &result);
    if (!next) return result;
    anim_load_object_frame(object, next, ends);
    return reinterpret_cast<ObjectAnimation*>(object)->flags & ANIM_LOOP;
}

uint32_t anim_step_boxed(Shot* boxed) {
    uint32_t result;
    int ends;
    const uint8_t* next = due_frame(boxed, ANIM_BOXED_FRAME, &ends, &result);
    if (!next) return result;
    boxed->frame = const_cast<uint8_t*>(next);
    anim_load_boxed_frame(boxed, ends);
    return boxed->animation_flags & ANIM_LOOP;
}
