// The animation core over frames built in a load spot: the same frame sequences run through
// the fighter, object and boxed forms.
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <vector>

namespace {

// One animation slot as a test writes it in braces, in field order. {3, ANIM_END} is a plain frame
// with no sound and no jump, while {0, 0, -1, 2} is a slot that sends the animation to slot 2. Its
// other fields are then not written.
struct Frame {
    uint8_t duration;
    uint8_t flags;
    int16_t sound = -1;
    int32_t jump = -1; // >= 0: this slot holds the offset of frame slot `jump` instead
    uint8_t mark = 0;
    uint16_t model = 0;
};

// The origin of every offset in these tests. SetUp stores this address at graphics + 0x28, so the
// offsets that put_frames writes into jump slots lead back here. Slots and offset tables must be
// placed relative to it.
uint8_t* base() {
    return load_spot(0x200000);
}

// Writes frames of size bytes from the animation base, slot i at i * size; the model is the
// slot's number unless given.
void put_frames(const std::vector<Frame>& frames, uint32_t size) {
    for (size_t i = 0; i < frames.size(); ++i) {
        uint8_t* at = base() + i * size;
        // The forms have their own slot sizes and the cases reuse the same place, so bytes left by
        // an earlier sequence have to go before the few named fields are set.
        memset(at, 0, size);
        const Frame& f = frames[i];
        if (f.jump >= 0) {
            // The jump is stored in bytes, not in slots: with slots of 20 bytes, a jump to slot 2
            // writes 40 over the slot's first four bytes.
            uint32_t offset = uint32_t(f.jump) * size;
            memcpy(at, &offset, 4);
            continue;
        }
        at[0] = f.duration;
        at[1] = f.flags;
        at[2] = f.mark;
        at[3] = uint8_t(i);
        uint16_t model = f.model ? f.model : uint16_t(i);
        memcpy(at + 4, &model, 2);
        memcpy(at + 6, &f.sound, 2);
    }
}

// One form of animated record, driven alike.
struct Form {
    const char* name;
    uint32_t size;
    std::function<void()> start; // loads slot 0
    std::function<uint32_t()> step;
    // The address of the frame the record now holds, so a test can tell the slot by base() + slot
    // * size.
    std::function<const uint8_t*()> shown;
    std::function<uint8_t()> flags;
    std::function<uint8_t()> timer;
};

// The sounds the frames asked for.
int g_anim_sounds;
int g_last_anim_code;
// Both recorders count into the same two globals, so a test need not know which routine a form
// goes through. It must reset the count before each form.
void recorded_fighter_sound(Fighter*, int code) {
    ++g_anim_sounds;
    g_last_anim_code = code;
}
void recorded_object_sound(const Object*, int code) {
    ++g_anim_sounds;
    g_last_anim_code = code;
}
const AnimSoundRoutines RECORDED_SOUNDS = {recorded_fighter_sound, recorded_object_sound};

class Animation : public ::testing::Test {
  protected:
    void TearDown() override { anim_set_sound_routines(nullptr); }
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        // Needs the reservation above. Zeroed records and frames keep one test's timers, flags and
        // slots out of the next.
        memset(gmem_base(), 0, GMEM_COMMITTED);
        g_anim_sounds = 0;
        g_last_anim_code = 0;
        anim_set_sound_routines(&RECORDED_SOUNDS);
        // All three records share this one graphics block, so the animation address put at 0x28
        // below serves every form.
        uint8_t* graphics = gmem_fighter_aux(0);
        uint8_t* b = base();
        memcpy(graphics + 0x28, &b, sizeof b);
        fighter = reinterpret_cast<Fighter*>(gmem_fighter(0));
        fighter->graphics = graphics;
        object = reinterpret_cast<Object*>(gmem_object(5));
        object->graphics = graphics;
        boxed = reinterpret_cast<Shot*>(gmem_shot(3));
        boxed->graphics = graphics;
    }
    std::vector<Form> forms() {
        Fighter* f = fighter;
        Object* o = object;
        Shot* s = boxed;
        // The object's animation fields are read by byte offset: the timer at 0xCC, the flags at
        // 0xCD and the frame's address at 0xD8.
        auto object_bytes = [o](uint32_t at) { return reinterpret_cast<uint8_t*>(o)[at]; };
        // Each function captures the record's address by value and calls base() when it runs, so a
        // Form can be copied. The frames must be written before start is called.
        return {
            {"fighter", ANIM_FIGHTER_FRAME, [f] { anim_load_fighter_frame(f, base()); },
             [f] { return anim_step_fighter(f); }, [f] { return static_cast<const uint8_t*>(f->frame); },
             [f] { return f->animation_flags; }, [f] { return f->frame_timer; }},
            {"object", ANIM_OBJECT_FRAME, [o] { anim_load_object_frame(o, base(), 0); },
             [o] { return anim_step_object(o); },
             [o] {
                 const uint8_t* frame;
                 memcpy(&frame, reinterpret_cast<uint8_t*>(o) + 0xD8, sizeof frame);
                 return frame;
             },
             [object_bytes] { return object_bytes(0xCD); }, [object_bytes] { return object_bytes(0xCC); }},
            {"boxed", ANIM_BOXED_FRAME,
             [s] {
                 // The boxed loader is handed no address, so the record must already point at slot
                 // 0.
                 s->frame = base();
                 anim_load_boxed_frame(s, 0);
             },
             [s] { return anim_step_boxed(s); }, [s] { return static_cast<const uint8_t*>(s->frame); },
             [s] { return s->animation_flags; }, [s] { return s->frame_timer; }},
        };
    }
    Fighter* fighter = nullptr;
    Object* object = nullptr;
    Shot* boxed = nullptr;
};

TEST_F(Animation, FramesCountDownLoopAndEndAlikeInEveryForm) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        int steps;
        uint32_t last_result;
        int shown_slot;
        uint8_t flags;
    };
    // The cases tell apart two ways of reaching an end frame. Moving on to it from the slot before
    // ends the animation in that same step. Reaching it through a loop's jump gives 0 and shows
    // ANIM_END for one step, and only the second step gives ANIM_LOOP and ANIM_ENDED. A duration
    // of 0 acts as 256, as a byte counted down from 0 passes through 255 first.
    const Case cases[] = {
        {"a duration of 1 is replaced at the next step", {{1, 0}, {4, 0}}, 1, 0, 1, 0},
        {"a duration of 0 counts through 255 more steps", {{0, 0}, {4, 0}}, 255, 0, 0, 0},
        {"and moves at the 256th", {{0, 0}, {4, 0}}, 256, 0, 1, 0},
        {"an end flag first holds the frame", {{3, ANIM_END}}, 1, ANIM_LOOP, 0, ANIM_ENDED},
        {"and keeps holding it", {{3, ANIM_END}}, 5, ANIM_LOOP, 0, ANIM_ENDED},
        {"a frame reached with the end flag ends at once",
         {{1, 0}, {5, ANIM_END}},
         1,
         ANIM_LOOP,
         1,
         ANIM_ENDED},
        {"a one-frame loop shows for ever", {{2, ANIM_LOOP}, {0, 0, -1, 0}}, 11, ANIM_LOOP, 0, ANIM_LOOP},
        {"a loop's target shows its end flag only at the next step",
         {{1, ANIM_LOOP}, {0, 0, -1, 2}, {9, ANIM_END}},
         1,
         0,
         2,
         ANIM_END},
        {"and then ends", {{1, ANIM_LOOP}, {0, 0, -1, 2}, {9, ANIM_END}}, 2, ANIM_LOOP, 2, ANIM_ENDED},
        {"a loop's last frame gives 0x80 while it shows",
         {{3, ANIM_LOOP}, {0, 0, -1, 2}, {9, 0}},
         1,
         ANIM_LOOP,
         0,
         ANIM_LOOP},
    };
    for (const Form& form : forms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ": " << c.name);
            put_frames(c.frames, form.size);
            form.start();
            // A value that no case expects, so that a result can only match if a step was really
            // taken.
            uint32_t result = 0xDEAD;
            for (int i = 0; i < c.steps; ++i)
                result = form.step();
            EXPECT_EQ(result, c.last_result);
            EXPECT_EQ(form.shown(), base() + c.shown_slot * form.size);
            EXPECT_EQ(form.flags(), c.flags);
        }
    }
}

// The single slot lasts 7 and has the end flag. Two steps, the one that ends it and one after,
// must both leave the timer at 7.
TEST_F(Animation, AnEndedAnimationLeavesItsTimerAlone) {
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        put_frames({{7, ANIM_END}}, form.size);
        form.start();
        form.step();
        form.step();
        EXPECT_EQ(form.timer(), 7);
    }
}

TEST_F(Animation, EveryLoadOfAFrameWithASoundPlaysItAndMinusOnePlaysNothing) {
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        // With a duration of 2, start loads the slot once and steps 2, 4, 6, 8 and 10 load it
        // again through the jump: six sounds in all.
        put_frames({{2, ANIM_LOOP, 0x1005}, {0, 0, -1, 0}}, form.size);
        g_anim_sounds = 0;
        form.start();
        for (int i = 0; i < 10; ++i)
            form.step();
        EXPECT_EQ(g_anim_sounds, 6) << "the start, then every second step";
        EXPECT_EQ(g_last_anim_code, 0x1005);
        // These slots keep the default sound of -1. The start and two steps load all three of
        // them, so a count of 0 covers three loads.
        put_frames({{1, 0}, {1, 0}, {1, 0}}, form.size);
        g_anim_sounds = 0;
        form.start();
        form.step();
        form.step();
        EXPECT_EQ(g_anim_sounds, 0);
    }
}

TEST_F(Animation, AFighterStartsThroughItsBanksAndLoadsItsBoxesMoveAndUnreadByte) {
    // Bank tables at 0x1000 (bank offsets), bank 1 at 0x1100, bank 2 at 0x1200; animation 1 of
    // bank 2 at 0x2100; bank 1's first animation at 0x3000.
    auto put_u32 = [](uint32_t at, uint32_t v) { memcpy(base() + at, &v, 4); };
    // Both levels hold four-byte offsets from base(). Bank 2 is read at 0x1000 + 4 * 2 and gives
    // 0x1200; animation 1 is read at 0x1200 + 4 * 1 and gives 0x2100.
    put_u32(0x1000 + 4, 0x1100);
    put_u32(0x1000 + 8, 0x1200);
    put_u32(0x1100, 0x3000);
    put_u32(0x1200 + 4, 0x2100);
    fighter->animation_banks = base() + 0x1000;
    fighter->hurt_box_sets = base() + 0x8000;
    fighter->move_table = base() + 0x9000;
    // Byte 0 is the timer, 2 the mark, 3 the cue, 4 and 5 the model with its low byte first, and 6
    // and 7 a sound of -1. Byte 8 picks the boxes in steps of 8 (2 gives 16), byte 10 the move in
    // steps of 4 (5 gives 20), and byte 14 is the unread byte.
    uint8_t frame[20] = {6, 0, 7, 9, 0x34, 0x12, 0xFF, 0xFF, 2, 0, 5, 0, 0, 0, 0xAB};
    memcpy(base() + 0x2100, frame, sizeof frame);
    frame[8] = 3;
    // For the group 1 call the number 3 counts slots from the bank's first animation, not entries
    // of its table: 3 * 20 is 60 bytes past 0x3000.
    memcpy(base() + 0x3000 + 3 * 20, frame, sizeof frame);

    anim_set_fighter(fighter, 2, 1);
    EXPECT_EQ(fighter->frame, base() + 0x2100);
    EXPECT_EQ(fighter->animation_bank, 2);
    EXPECT_EQ(fighter->animation_number, 1u);
    EXPECT_EQ(fighter->frame_timer, 6);
    EXPECT_EQ(fighter->frame_mark, 7);
    EXPECT_EQ(fighter->frame_cue, 9);
    EXPECT_EQ(fighter->frame_model, 0x1234);
    EXPECT_EQ(fighter->frame_unread, 0xAB);
    EXPECT_EQ(fighter->hurt_boxes, base() + 0x8000 + 16);
    EXPECT_EQ(fighter->move, base() + 0x9000 + 20);

    anim_set_fighter_group1(fighter, 3);
    EXPECT_EQ(fighter->frame, base() + 0x3000 + 60);
    EXPECT_EQ(fighter->animation_bank, 1);
    EXPECT_EQ(fighter->animation_number, 3u);
    EXPECT_EQ(fighter->hurt_boxes, base() + 0x8000 + 24);
}

TEST_F(Animation, ObjectsStartAtTheirTablesEntryAndBoxedFramesSetTheirHurtBoxes) {
    const uint32_t offsets[3] = {0x40, 0x80, 0xC0};
    uint32_t* table = reinterpret_cast<uint32_t*>(base() + 0x4000);
    memcpy(table, offsets, sizeof offsets);
    // Entry 1 of the table leads to 0x80, where both records find this frame. Its byte 8 is 6,
    // which puts the boxed record's hurt boxes at 6 * 8 = 48.
    uint8_t frame[20] = {4, 0, 1, 2, 9, 0, 0xFF, 0xFF, 6};
    memcpy(base() + 0x80, frame, sizeof frame);
    anim_set_object(object, table, 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(object)[0xCC], 4) << "the object's timer";
    boxed->hurt_box_sets = base() + 0x8000;
    anim_set_boxed(boxed, table, 1);
    EXPECT_EQ(boxed->frame, base() + 0x80);
    EXPECT_EQ(boxed->frame_timer, 4);
    EXPECT_EQ(boxed->hurt_boxes, base() + 0x8000 + 48);
}

TEST_F(Animation, AnOffsetLeadingOutOfTheMemoryHoldsTheAnimation) {
    LogReader log;
    const uint32_t distant = 0xFFFFFF00;
    uint32_t* table = reinterpret_cast<uint32_t*>(base() + 0x4000);
    memcpy(table, &distant, 4);
    // Long enough to take in the timer, the flags and the eight-byte frame address at 0xD8, so a
    // partial load would show as well.
    uint8_t before[ANIM_OBJECT_FRAME + 0xE0];
    memcpy(before, object, sizeof before);
    anim_set_object(object, table, 0);
    EXPECT_EQ(memcmp(before, object, sizeof before), 0) << "nothing loaded";

    // A frame at the memory's very end whose next slot would lie past it.
    uint8_t* last = gmem_base() + GMEM_COMMITTED - ANIM_OBJECT_FRAME;
    // A duration of 1 makes the very next step ask for the following slot, which would begin
    // exactly where the committed memory ends.
    last[0] = 1;
    anim_load_object_frame(object, last, 0);
    EXPECT_EQ(anim_step_object(object), ANIM_LOOP);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(object)[0xCD], ANIM_ENDED);
    // Two places outside the memory were met, yet the message may appear once at most. Its absence
    // is accepted too.
    EXPECT_LE(log.count("animation: a frame outside the game's memory"), 1);
}

} // namespace
