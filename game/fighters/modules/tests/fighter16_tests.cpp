// Fighter 16's module on builder fighters: its set-up and its row, the slides' follow-ups (the
// command forms, the presses, at most two), the computer's move 7, the riding super's hold and
// its wait on its shot, the mashing super's finish, the running grab's miss, the counting of its
// shots, the intros, and the parts it makes through fighter 37's spawners (the follow rule).
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/modules/fighter16.h"
#include "game/fighters/modules/fighter37.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

enum : uint8_t { SLIDE_END_CUE = 0xFF };

// Fighter 16 with 90 special animations (three frames of 2 that end, a cue of 1 on the middle
// one); the slides' animations (13-15) end their middle frame on the follow-up cue, the
// follow-ups' (16-21, 86, 87) carry a cue of 1 on it; 48 object and boxed animations.
KitFighter fighter16(void) {
    KitFighter k = kit_fighter_standard(16);
    k.banks[2] = kit_animations(90, 3, 2, 200, 1);
    for (int n : {13, 14, 15})
        k.banks[2][size_t(n)].frames[1].cue = SLIDE_END_CUE;
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    k.object_animations = kit_animations(48, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter16 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter16());
        set_random(0x1616);
        kit_module_screen(-400, 400);
    }
    static Fighter* f16() { return record(0); }
    static void step() { fighter16_special_steps(f16()); }
    // Side 0's buttons for a frame (held, the last frame's) with held_for_moves as held.
    static void hold(uint16_t held, uint16_t before) {
        kit_module_buttons(held, before, uint16_t(before & ~held));
        v()->held_for_moves = held;
    }
    static void feed_check(const std::vector<uint16_t>& words) {
        uint16_t before = 0;
        for (uint16_t w : words) {
            hold(w, before);
            before = w;
            fighter16_command_check(f16());
        }
    }
};

TEST_F(Fighter16, TheRowHasNoKindsOfItsOwnAndItsSetUpMakesKind144) {
    EXPECT_EQ(fighter_descriptors[16]->setup, fighter16_setup);
    EXPECT_EQ(fighter_descriptors[16]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[16]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[16]->lose_pose, nullptr);
    EXPECT_EQ(fighter16_module.kind_count, 0u);
    obj_pool_init();
    fighter16_setup(f16());
    EXPECT_EQ(kit_live_objects(0, 0, 144), 1);
}

// The command follow-ups: during the light or medium slide the punch command or the back command
// (by facing), during the heavy slide the back command alone.
TEST_F(Fighter16, TheSlidesTakeTheirFollowUpCommands) {
    const std::vector<uint16_t> punch_command = {DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH};
    const std::vector<uint16_t> back_command = {FORWARD,   DOWN_FORWARD, DOWN,
                                                DOWN_BACK, BACK,         BACK | LIGHT_PUNCH};
    struct Case {
        const char* name;
        uint16_t move;
        const std::vector<uint16_t>* words;
        uint8_t next;
    };
    const Case cases[] = {
        {"light slide, punch command", 3, &punch_command, 1},
        {"light slide, back command", 3, &back_command, 255},
        {"heavy slide, punch command", 11, &punch_command, 0},
        {"heavy slide, back command", 11, &back_command, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_records();
        load(fighter16());
        start_move(7, c.move, 0, 1);
        feed_check(*c.words);
        EXPECT_EQ(v()->fighter16_next, c.next);
        EXPECT_EQ(v()->move_number, c.move) << "a follow-up never starts a move";
    }
}

// The second window (steps 2 and 3): the light slide takes a press of either kind, the heavy one
// only a punch with forward alone held; neither takes a third.
TEST_F(Fighter16, TheSecondWindowTakesPressesAndAtMostTwoFollowUps) {
    struct Case {
        const char* name;
        uint16_t move;
        uint16_t held;
        uint8_t next;
        uint8_t step_after; // r3 after the cue
    };
    const Case cases[] = {
        {"light: a kick", 3, LIGHT_KICK, 255, 5},
        {"light: a punch", 3, MEDIUM_PUNCH, 1, 3},
        {"heavy: a punch with forward", 11, FORWARD | HEAVY_PUNCH, 1, 3},
        {"heavy: a punch with down-forward", 11, DOWN_FORWARD | HEAVY_PUNCH, 0, 0},
        {"heavy: a kick with forward", 11, FORWARD | LIGHT_KICK, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_records();
        load(fighter16());
        start_move(7, c.move, 0, 2);
        v()->fighter16_follow_ups = 1;
        anim_set_fighter(f16(), 2, 16); // its middle frame carries a cue
        hold(c.held, 0);
        step(); // the press is taken on the first frame
        if (c.step_after == 0) {
            EXPECT_EQ(v()->fighter16_next, 0) << "not a follow-up of this slide";
        }
        hold(0, c.held);
        for (int i = 0; i < 6 && v()->state[3] == 2; ++i)
            step();
        EXPECT_EQ(v()->state[3], c.step_after) << "0: no follow-up, the slide ended standing";
        if (c.step_after != 0) {
            EXPECT_EQ(v()->fighter16_follow_ups, 2);
        }
    }
    // Two done: a press now makes nothing at the cue.
    start_move(7, 3, 0, 3);
    v()->fighter16_follow_ups = 2;
    anim_set_fighter(f16(), 2, 16);
    for (int i = 0; i < 4 && v()->state[3] == 3; ++i) {
        hold(i == 0 ? LIGHT_PUNCH : 0, i == 1 ? LIGHT_PUNCH : 0);
        step();
    }
    EXPECT_EQ(v()->fighter16_follow_ups, 2);
    EXPECT_NE(v()->state[3], 4);
}

TEST_F(Fighter16, TheComputersMoveSevenRunsTheSlide) {
    const struct {
        uint16_t move;
        int ready;
        uint16_t runs;
    } cases[] = {{7, 1, 3}, {0, 1, 0}, {4, 1, 4}, {9, 1, 9}, {10, 0, 10}, {11, 0, 11}, {40, 0, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        v()->move_number = c.move;
        v()->attacking = 1;
        EXPECT_EQ(fighter16_cpu_move_ready(f16()), c.ready);
        EXPECT_EQ(v()->move_number, c.runs);
        if (c.move == 0) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
}

// Super 5's shot waits while a punch is held, 60 frames at most.
TEST_F(Fighter16, TheRidingSupersShotWaitsWhileAPunchIsHeldSixtyFramesAtMost) {
    for (uint16_t held : {uint16_t(0), uint16_t(MEDIUM_PUNCH)}) {
        SCOPED_TRACE(held);
        start_move(8, 5, 0, 3);
        v()->action_timer = 60;
        hold(held, held);
        int frames = 0;
        while (v()->state[3] == 3 && frames < 100) {
            step();
            ++frames;
        }
        EXPECT_EQ(frames, held ? 61 : 1);
        EXPECT_EQ(v()->animation_number, 48u);
    }
}

// Its shot counted once made; with the pool full nothing is counted and step 5 waits for
// nothing. The thrown flame (move 7) the same.
TEST_F(Fighter16, AShotIsCountedOnlyWhenMadeAndTheSuperWaitsOnlyOnAShotItMade) {
    KitFighter k = fighter16();
    k.banks[2][48].frames[1].cue = 0xFF;
    k.banks[2][63].frames[1].mark = 1;
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the shot pool full" : "a record free");
        reset_records();
        load(k);
        obj_shot_pool_init();
        start_move(8, 5, 0, 4);
        if (full) {
            // An older shot gone, its record (in its hit stop) still named by newest_shot.
            kit_fill_shot_pool();
            Fighter* gone = reinterpret_cast<Fighter*>(obj_first_shot(SHOT_LIST_BYTE));
            view(gone)->hold_freeze = 5;
            v()->newest_shot = gone;
        }
        anim_set_fighter(f16(), 2, 48);
        for (int i = 0; i < 6 && v()->state[3] == 4; ++i)
            step();
        ASSERT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->projectiles, full ? 0 : 1);
        EXPECT_EQ(v()->newest_shot == nullptr, full == 1);
        if (!full) {
            run_shot(v()->newest_shot);
            view(v()->newest_shot)->hold_freeze = 5;
        }
        for (int i = 0; i < 12 && v()->state[2] == 8; ++i)
            step();
        if (full) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "nothing to wait for: the super ends";
        } else {
            EXPECT_EQ(v()->state[3], 5) << "held still in its shot's hit stop";
        }
        start_move(7, 7, 0, 1);
        v()->projectiles = 0;
        anim_set_fighter(f16(), 2, 63);
        for (int i = 0; i < 6 && v()->state[3] == 1; ++i)
            step();
        EXPECT_EQ(v()->projectiles, full ? 0 : 1) << "the thrown flame";
    }
}

// Super 6 at level 0: the finish for more than 15 changes (a computer below level 10 always).
TEST_F(Fighter16, TheMashingSupersFinishNeedsMoreThanFifteenChanges) {
    const struct {
        uint8_t computer, level, presses;
        int finish;
    } cases[] = {{0, 0, 15, 0}, {0, 0, 16, 1}, {1, 9, 0, 1}, {1, 10, 40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.computer) << " " << int(c.level) << " " << int(c.presses));
        start_move(8, 6, 0, 6);
        v()->computer = c.computer;
        v()->level = c.level;
        v()->fighter16_presses = c.presses;
        anim_set_fighter(f16(), 2, 55);
        for (int i = 0; i < 8 && v()->state[3] == 6; ++i)
            step();
        if (c.finish) {
            EXPECT_EQ(v()->state[3], 12);
            EXPECT_EQ(v()->animation_number, 58u);
            EXPECT_EQ(v()->wait_timer, 104);
        } else {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        }
    }
    // Each frame a punch or a kick changed counts once.
    start_move(8, 6, 0, 5);
    v()->fighter16_presses = 0;
    anim_set_fighter(f16(), 2, 53);
    hold(LIGHT_PUNCH | LIGHT_KICK, 0);
    step();
    hold(LIGHT_PUNCH | LIGHT_KICK, LIGHT_PUNCH | LIGHT_KICK);
    step();
    EXPECT_EQ(v()->fighter16_presses, 1);
}

// The running grab that reaches no one ends in its miss animation; near the opponent it grabs.
TEST_F(Fighter16, TheRunningGrabMissesAtTheEndOfItsRun) {
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(int(s));
        start_move(7, 4, s, 2);
        v()->action_timer = int16_t(32 + 16 * s);
        v()->speed_x = 0;
        v()->x_fixed = 0;
        fighter(1)->x_fixed = 300 << 16;
        anim_set_fighter(f16(), 2, 28);
        int frames = 0;
        while (v()->state[3] == 2 && frames < 100) {
            step();
            ++frames;
        }
        EXPECT_EQ(frames, 33 + 16 * s);
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 31u + s);
    }
    start_move(7, 4, 1, 2);
    v()->action_timer = 10;
    fighter(1)->x_fixed = 63 << 16;
    v()->x_fixed = 0;
    step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->animation_number, 35u);
}

// The default intro is skipped for the winner side; against fighters 0 and 17 it always plays.
TEST_F(Fighter16, TheIntrosByOpponent) {
    const struct {
        int opponent;
        int8_t winner;
        int plays;
        uint32_t animation;
    } cases[] = {{12, 0, 0, 0}, {12, 1, 1, 36}, {0, 0, 1, 82}, {17, 0, 1, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opponent);
        reset_records();
        obj_pool_init();
        load(fighter16(), c.opponent);
        game()->winner_side = c.winner;
        fighter_set_levels(f16(), 1, 7, 1, 0);
        v()->in_intro = 1;
        fighter16_intro_pose(f16());
        if (!c.plays) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(objects_of_kind(c.opponent == 12 ? 150 : 149).size(), 1u);
    }
}

// The answer to fighter 17 waits for its step 4, and goes on once it left its intro.
TEST_F(Fighter16, TheAnswerToFighter17EndsOnceTheOpponentLeftItsIntro) {
    for (int left = 0; left < 2; ++left) {
        SCOPED_TRACE(left ? "the opponent left its intro" : "the opponent at its step 4");
        reset_records();
        load(fighter16(), 17);
        fighter_set_levels(f16(), 1, 7, 1, 3);
        v()->in_intro = 1;
        FighterView* o = fighter(1);
        if (left) {
            fighter_set_levels(record(1), 1, 0, 0, 0);
            o->in_intro = 0;
        } else {
            fighter_set_levels(record(1), 1, 7, 1, 2);
            o->in_intro = 1;
        }
        fighter16_intro_pose(f16());
        if (!left) {
            EXPECT_EQ(v()->state[3], 3) << "it waits";
            o->state[3] = 4;
            fighter16_intro_pose(f16());
        }
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->animation_number, 81u);
    }
}

// Kinds 149 and 152 follow by offset row cue + 4 (x toward the back, y the row's height times
// the scale), hidden while the frame's cue has bit 7, showing the part animation byte 12 names.
TEST_F(Fighter16, ThePartsFollowTheFrameByTheCueRowAndShowTheNamedAnimation) {
    KitFighter k = fighter16();
    KitAnimation& a = k.banks[2][40];
    a = kit_animations(1, 3, 8)[0];
    a.frames[0].cue = 1;     // row 5: (25, 102)
    a.frames[0].tail[0] = 7; // byte 12
    a.frames[1].cue = 0x81;  // hidden
    a.frames[2].cue = 100;   // past the rows: the last, (-8, 92)
    a.frames[2].tail[0] = 9;
    load(k);
    fighter_set_levels(f16(), 1, 0, 7, 0);
    v()->faces_right = 1;
    v()->x_fixed = 100 << 16;
    v()->y_fixed = 50 << 16;
    v()->scale[0] = v()->scale[1] = 1.0f;
    anim_set_fighter(f16(), 2, 40);
    fighter37_spawn_part(f16(), 9);
    std::vector<Object*> parts = objects_of_kind(152);
    ASSERT_EQ(parts.size(), 1u);
    Object* part = parts[0];
    EXPECT_EQ(view(part)->drawn_with, 2);
    EXPECT_EQ(view(part)->active, 0) << "hidden until its init";
    kit_module_run_kind(part);
    ObjectView* o = view(part);
    EXPECT_EQ(o->active, 1);
    EXPECT_EQ(int32_t(o->place_x), (100 - 25) << 16);
    EXPECT_EQ(int32_t(o->place_y), 102 << 16) << "the row's height, not added to the owner's";
    EXPECT_EQ(o->picture_shown, 7);
    for (int i = 0; i < 20 && v()->frame_cue != 0x81; ++i)
        anim_step_fighter(f16());
    kit_module_run_kind(part);
    EXPECT_EQ(o->active, 0);
    EXPECT_EQ(o->picture_shown, 0);
    for (int i = 0; i < 20 && v()->frame_cue != 100; ++i)
        anim_step_fighter(f16());
    kit_module_run_kind(part);
    EXPECT_EQ(v()->frame_cue, 100);
    EXPECT_EQ(o->active, 1);
    EXPECT_EQ(int32_t(o->place_x), (100 + 8) << 16);
    EXPECT_EQ(int32_t(o->place_y), 92 << 16);
    EXPECT_EQ(o->picture_shown, 9);
}

} // namespace
