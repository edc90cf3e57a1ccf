// The shared steps that many fighters' tables name by their own routine names: the starts of
// moves and poses, the ends that test the animation's end each at its own time, the waits, the
// pair special's refusals and the object and shot steps, on builder frames.
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter08.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

// Fighter 3 with a bank of 60 special animations (three frames of 2 that end, a cue of 1 on the
// middle one), four object and boxed animations (two frames of 2 that end) and bank 0 up to
// pose 82.
KitFighter stepper(void) {
    KitFighter k = kit_fighter_standard(3);
    k.banks[2] = kit_animations(60, 3, 2, 200, 1);
    k.object_animations = kit_animations(4, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    while (k.banks[0].size() < 83)
        k.banks[0].push_back(k.banks[0][0]);
    return k;
}

class CommonSteps : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(stepper());
        v()->groove = 0;
    }
    // Calls step until the levels leave (1, 0, 7) or 60 calls; the calls made.
    static int calls_until_stand(FighterRoutine step) {
        int calls = 0;
        while (v()->state[2] == 7 && calls < 60) {
            step(record(0));
            ++calls;
        }
        return calls;
    }
    static int free_objects() {
        return reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->free_count;
    }
    static int answer_yes(Fighter*) { return 1; }
    static int answer_no(Fighter*) { return 0; }
};

TEST_F(CommonSteps, TheStartsAdvanceAndSetTheirAnimation) {
    const struct {
        const char* name;
        FighterRoutine step;
        uint8_t strength, throw_kind;
        uint16_t bank;
        uint32_t animation;
        int meter;              // 1 gained, -1 paid for a super, 0 unchanged, 2 not checked
        uint8_t strength_after; // 255: unchanged
        uint8_t turned;
    } cases[] = {
        {"pose 36", fighter_pose_anim_36, 0, 0, 0, 36, 0, 255, 0},
        {"pose 80", fighter_pose_anim_80, 0, 0, 0, 80, 0, 255, 0},
        {"pose 81", fighter_pose_anim_81, 0, 0, 0, 81, 0, 255, 0},
        {"pose 82", fighter_pose_anim_82, 0, 0, 0, 82, 0, 255, 0},
        {"pose 0", fighter_next_pose_anim_0, 0, 0, 0, 0, 0, 255, 0},
        {"special 0 light", fighter_begin_special_0, 0, 0, 2, 0, 1, 255, 0},
        {"special 2 medium", fighter_begin_special_2, 1, 0, 2, 3, 1, 255, 0},
        {"special 3 heavy", fighter_begin_special_3, 2, 0, 2, 5, 1, 255, 0},
        {"special 6 medium", fighter_begin_special_6, 1, 0, 2, 7, 1, 255, 0},
        {"special 9 heavy", fighter_begin_special_9, 2, 0, 2, 11, 1, 255, 0},
        {"top super", fighter_pay_top_super, 0, 0, 2, 32, -1, 2, 0},
        {"super 46 level 1", fighter_pay_super_anim46, 1, 0, 2, 47, -1, 255, 0},
        {"taunt", fighter_begin_taunt, 0, 0, 2, 0, 2, 255, 0},
        {"punch throw", fighter_throw_begin, 0, 0, 2, 1, 0, 255, 1},
        {"kick throw", fighter_throw_begin, 0, 1, 2, 2, 0, 255, 0},
    };
    for (const auto& c : cases) {
        fighter_set_levels(record(0), 1, 0, 7, 4);
        v()->attack_strength = c.strength;
        v()->throw_kind = c.throw_kind;
        v()->faces_right = 1;
        v()->attacking = 1;
        v()->crouching = 1;
        v()->meter = 100;
        c.step(record(0));
        EXPECT_EQ(v()->state[3], 5) << c.name;
        EXPECT_EQ(v()->animation_bank, c.bank) << c.name;
        EXPECT_EQ(v()->animation_number, c.animation) << c.name;
        if (c.meter == 1) {
            EXPECT_GT(v()->meter, 100) << c.name;
        }
        if (c.meter == -1) {
            EXPECT_LT(v()->meter, 100) << c.name;
        }
        if (c.meter == 0) {
            EXPECT_EQ(v()->meter, 100) << c.name;
        }
        if (c.strength_after != 255) {
            EXPECT_EQ(v()->attack_strength, c.strength_after) << c.name;
        }
        EXPECT_EQ(v()->faces_right, c.turned ? 0 : 1) << c.name;
        if (c.step == fighter_begin_taunt) {
            EXPECT_EQ(v()->attacking, 0);
            EXPECT_EQ(v()->crouching, 0);
        }
    }
}

TEST_F(CommonSteps, TheEndsTestTheAnimationsEndEachAtItsOwnTime) {
    // Attack 15 of the builder: six frames of 4 that end; its end frame is reached on the 20th
    // step. A step that steps before it tests stands on that step (fighter_step_until_stand
    // runs the frames of fighter_step_then_stand), one that tests first on the next; the end
    // check that steps anyway steps the standing animation once.
    const struct {
        const char* name;
        FighterRoutine step;
        int calls;
        uint8_t crouching;
        int stepped_after;
    } cases[] = {
        {"step until stand", fighter_step_until_stand, 20, 0, 0},
        {"step then stand", fighter_step_then_stand, 20, 0, 0},
        {"end then stand", fighter_end_then_stand, 21, 0, 0},
        {"end check then step", fighter_end_check_then_step, 21, 0, 1},
        {"step until crouch", fighter_step_until_crouch, 20, 1, 0},
        {"step then crouch", fighter_step_then_crouch, 21, 1, 0},
    };
    for (const auto& c : cases) {
        fighter_set_levels(record(0), 1, 0, 7, 3);
        fighter_start_attack(record(0), 15);
        EXPECT_EQ(calls_until_stand(c.step), c.calls) << c.name;
        EXPECT_EQ(v()->state[2], 0) << c.name;
        EXPECT_EQ(v()->crouching, c.crouching) << c.name;
        const uint8_t timer = v()->frame_timer;
        if (c.crouching) continue;
        anim_set_fighter(record(0), 0, 0);
        EXPECT_EQ(timer != v()->frame_timer, c.stepped_after == 1) << c.name;
    }
}

TEST_F(CommonSteps, TheTurningEndsTurnAPunchThrowBackAndStand) {
    const struct {
        FighterRoutine step;
        uint8_t throw_kind;
        uint8_t turned;
    } cases[] = {
        {fighter_step_turn_stand, 1, 1}, {fighter_throw_end_stand, 0, 1}, {fighter_throw_end_stand, 1, 0}};
    for (const auto& c : cases) {
        fighter_set_levels(record(0), 1, 0, 7, 3);
        v()->throw_kind = c.throw_kind;
        v()->faces_right = 1;
        fighter_start_attack(record(0), 15);
        EXPECT_EQ(calls_until_stand(c.step), c.step == fighter_step_turn_stand ? 20 : 21);
        EXPECT_EQ(v()->faces_right, c.turned ? 0 : 1) << int(c.throw_kind);
    }
}

TEST_F(CommonSteps, TheWaitTimerEndsAtOneOrBelow) {
    // A loaded state can carry 0 or less: the wait ends at once rather than after 65535 frames.
    const struct {
        int16_t timer;
        int calls;
    } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-7, 1}};
    for (const auto& c : cases) {
        fighter_set_levels(record(0), 1, 0, 7, 2);
        anim_set_fighter(record(0), 2, 4);
        v()->wait_timer = c.timer;
        int calls = 0;
        while (v()->state[3] == 2 && calls < 10) {
            fighter_wait_timer_step(record(0));
            ++calls;
        }
        EXPECT_EQ(calls, c.calls) << c.timer;
    }
}

TEST_F(CommonSteps, TheCueStepsWaitForTheCueToPass) {
    // Bank 2's animations: three frames of 2, a cue of 1 on the middle one.
    const struct {
        FighterRoutine step;
        uint8_t airborne;
    } cases[] = {{fighter_lift_off_on_cue, 1}, {fighter_step_until_cue_clear, 0}};
    for (const auto& c : cases) {
        fighter_set_levels(record(0), 1, 0, 7, 1);
        v()->airborne = 0;
        anim_set_fighter(record(0), 2, 4);
        while (!v()->frame_cue)
            anim_step_fighter(record(0));
        int calls = 0;
        while (v()->state[3] == 1 && calls < 10) {
            c.step(record(0));
            ++calls;
            if (v()->state[3] == 1) {
                EXPECT_NE(v()->frame_cue, 0);
            }
        }
        EXPECT_EQ(v()->frame_cue, 0);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->airborne, c.airborne);
    }
    // The grab waits for a cue instead, and grabs with the air throw's kind.
    fighter_set_levels(record(0), 1, 0, 7, 1);
    anim_set_fighter(record(0), 2, 4);
    fighter_grab_on_cue_4(record(0));
    EXPECT_EQ(v()->state[3], 1) << "no cue on the first frame";
    while (!v()->frame_cue && v()->state[3] == 1)
        fighter_grab_on_cue_4(record(0));
    fighter_grab_on_cue_4(record(0));
    EXPECT_EQ(v()->state[3], 2);
}

TEST_F(CommonSteps, ThePairSpecialChangesNothingWhenThePressOrThePermissionRefuses) {
    fighter_set_levels(record(0), 1, 0, 0, 0);
    v()->faces_right = 0;
    v()->opponent_on_right = 1;
    v()->attack_strength = 2;
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(record(0)),
                                reinterpret_cast<uint8_t*>(record(0)) + sizeof(FighterView));
    const auto unchanged = [&] { return memcmp(before.data(), record(0), before.size()) == 0; };
    EXPECT_EQ(fighter08_check_pressed_special(record(0), 5, answer_no), 0);
    EXPECT_TRUE(unchanged()) << "the press test refused";
    v()->airborne = 1;
    before[offsetof(FighterView, airborne)] = 1;
    EXPECT_EQ(fighter08_check_pressed_special(record(0), 5, answer_yes), 0);
    EXPECT_TRUE(unchanged()) << "the permission refused";
    v()->airborne = 0;
    EXPECT_EQ(fighter08_check_pressed_special(record(0), 5, answer_yes), 1);
    EXPECT_EQ(v()->state[2], 7);
    EXPECT_EQ(v()->move_number, 5);
    EXPECT_EQ(v()->faces_right, 1);
    EXPECT_EQ(v()->attacking, 1);
    EXPECT_EQ(v()->attack_strength, 0);
}

TEST_F(CommonSteps, TheShotPlayOutTestsTheEndBeforeItSteps) {
    // Boxed animation 1: two frames of 2, ended once the second frame is reached (2 steps). The
    // boxed step steps first and moves on at once; the play-out moves on at the next call.
    const struct {
        ObjectStep step;
        int calls;
        uint8_t active_after;
    } cases[] = {{obj_step_boxed_until_end, 2, 1}, {shot_play_out, 3, 1}, {shot_play_out_hidden, 3, 0}};
    for (const auto& c : cases) {
        Fighter* shot = fighter_shot_spawn(record(0), 150, 0);
        ASSERT_NE(shot, nullptr);
        FighterView* s = view(shot);
        fighter_shot_start(shot);
        fighter_shot_animation(shot, record(0), 1);
        s->active = 1;
        s->state[0] = 1;
        s->state[1] = 3;
        int calls = 0;
        while (s->state[0] == 1 && calls < 10) {
            c.step(reinterpret_cast<Object*>(shot));
            ++calls;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(s->state[0], 2);
        EXPECT_EQ(s->state[1], 0);
        EXPECT_EQ(s->active, c.active_after);
        fighter_shot_release(shot);
        obj_step_free_shot(reinterpret_cast<Object*>(shot));
    }
}

TEST_F(CommonSteps, TheObjectStepsAdvanceOrFreeAtTheirEnd) {
    Object* o = fighter_object_spawn(record(0), 150, 0);
    ASSERT_NE(o, nullptr);
    fighter_object_start(o, record(0), 1, 1);
    const uint8_t level = view(o)->substate;
    obj_next_level(o);
    EXPECT_EQ(view(o)->substate, level + 1);
    int calls = 0;
    while (view(o)->substate == level + 1 && calls < 20) {
        obj_step_until_end(o);
        ++calls;
    }
    EXPECT_EQ(calls, 2) << "two frames of 2: ended once the second frame is reached";
    fighter_object_animation(o, record(0), 1);
    const int free_before = free_objects();
    calls = 0;
    while (free_objects() == free_before && calls < 20) {
        obj_play_out_and_free(o);
        ++calls;
    }
    EXPECT_EQ(calls, 3) << "the end is tested before the step: freed on the next call";
    Object* other = fighter_object_spawn(record(0), 150, 0);
    ASSERT_NE(other, nullptr);
    obj_free_only(other);
    EXPECT_EQ(free_objects(), free_before + 1);
}

} // namespace
