// Fighter 38's module on builder fighters: the check order and the one-shot rule, the ground and
// air forms of its moves, move 6's swinging shots (their slots, their re-arm, their hold, their
// ends, their leaving), move 7's level, hold and flights, move 8's dives, shot A's life, move 2's
// wait on its newest shot, the effects' places by the frame's mark, the normals, the throws, the
// poses, the computer's answers and the bounds of its tables; a fight with its moves gives the
// same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter38.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/objects.h"
#include <stdlib.h>
#include <string.h>

namespace {

enum : uint32_t { EFFECT_KIND = 259, SHOT_KIND = 260 };

// Fighter 38 with 70 special animations of four frames of 3 that end, each frame's model naming
// its animation (200 + n), normal attacks 30-32, 64 object and 20 boxed animations, and the hit
// rows its throw entries name.
KitFighter fighter38(void) {
    KitFighter k = kit_fighter_standard(38);
    k.banks[2] = kit_animations(70, 4, 3, 200);
    while (k.banks[3].size() < 33) {
        KitAnimation a = k.banks[3][0];
        for (KitFrame& f : a.frames)
            f.model = uint16_t(40 + k.banks[3].size());
        k.banks[3].push_back(a);
    }
    k.object_animations = kit_animations(64, 2);
    k.boxed_animations = kit_animations(20, 2);
    k.hits.resize(50, k.hits[1]);
    while (k.banks[0].size() < 81) // the intro against fighter 11 (0, 80)
        k.banks[0].push_back(k.banks[0][36]);
    return k;
}
// Special animation n as frames of one tick with the cues (and marks) given.
void cue_frames(KitFighter& k, int n, std::vector<uint8_t> cues, std::vector<int8_t> marks = {}) {
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.assign(cues.size(), KitFrame{});
    for (size_t i = 0; i < cues.size(); ++i) {
        a.frames[i].duration = 1;
        a.frames[i].model = uint16_t(200 + n);
        a.frames[i].cue = cues[i];
        a.frames[i].mark = i < marks.size() ? uint8_t(marks[i]) : 0;
    }
}

class Fighter38 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        setup(fighter38());
    }
    void setup(const KitFighter& k, int opponent = 12) {
        load(k, opponent);
        set_random(0x1234);
        kit_module_screen(-400, 400);
        obj_shot_pool_init();
        obj_pool_init();
        ASSERT_EQ(kit_fill_quick_sines(), 1);
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        fighter(1)->x_fixed = 0x800000;
        fighter38_setup(f38());
    }
    static Fighter* f38() { return record(0); }
    static void step() { fighter38_special_steps(f38()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    static void in_the_air(int16_t y) {
        v()->airborne = 1;
        v()->y_fixed = int32_t(uint32_t(uint16_t(y)) << 16);
    }
    static Fighter* crystal(int i) { return static_cast<Fighter*>(v()->crystal_bits[i]); }
    // Move 6 at level L to its swing (step 3), its two shots made and run once (their inits).
    void swing_at(uint8_t level) {
        start_move(8, 6, level, 2);
        anim_set_fighter(f38(), 2, 27);
        v()->frame_cue = 0;
        step();
        ASSERT_EQ(v()->state[3], 3);
        EXPECT_EQ(crystal(0), nullptr) << "filled at the shots' init";
        run_all_shots();
        ASSERT_NE(crystal(0), nullptr);
        ASSERT_NE(crystal(1), nullptr);
    }
    static void run_all_shots() {
        for (Fighter* s : shots(SHOT_KIND))
            run_shot(s);
    }
    // A command typed into the check inside a move, until it starts move (or the words run out).
    static void feed_until(const std::vector<uint16_t>& directions, uint16_t button, uint16_t move) {
        std::vector<uint16_t> held;
        for (size_t i = 0; i + 1 < directions.size(); ++i)
            held.insert(held.end(), 2, directions[i]);
        held.insert(held.end(), 2, uint16_t(directions.back() | button));
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t w : held) {
            kit_module_buttons(w, before, pressed_before);
            v()->held_for_moves = w;
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter38_command_check(f38());
            if (v()->move_number == move) return;
        }
    }
    // A command typed into the check, the fighter standing (or in a jump when air).
    static void command(const std::vector<uint16_t>& directions, uint16_t button, int air = 0) {
        fighter_set_levels(f38(), 1, 0, air ? 3 : 0, air ? 1 : 0);
        v()->airborne = uint8_t(air);
        v()->y_fixed = air ? 80 * 0x10000 : 0;
        v()->jump_kind = 0;
        v()->move_number = 0xFFFF;
        cmd_reset_inputs(f38());
        feed_command(directions, button, fighter38_command_check);
    }
};

// The super's command ends with move 0's: with the gauge move 6 starts, shot out or not; move 0
// is refused while any shot of the fighter's is out, by the computer's answer too.
TEST_F(Fighter38, Move6IsCheckedBeforeMove0AndMove0WaitsForEveryShot) {
    const std::vector<uint16_t> swing = {FORWARD,      DOWN_FORWARD, DOWN,      DOWN_BACK, BACK,
                                         DOWN_FORWARD, DOWN,         DOWN_BACK, BACK};
    struct Case {
        const std::vector<uint16_t>* directions;
        uint16_t meter;
        uint8_t shot_out;
        uint16_t move;
    };
    const std::vector<uint16_t> quarter = {DOWN, DOWN_BACK, BACK};
    const Case cases[] = {
        {&swing, 168, 0, 6}, {&swing, 168, 1, 6}, {&quarter, 168, 0, 0}, {&quarter, 0, 1, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.directions == &swing ? "the super's" : "move 0's")
                                        << " command, meter " << c.meter << " shot out " << int(c.shot_out));
        v()->groove = 0;
        v()->meter = c.meter;
        v()->projectiles = c.shot_out;
        command(*c.directions, LIGHT_PUNCH);
        EXPECT_EQ(v()->move_number, c.move);
        v()->move_number = 0;
        v()->computer = 1;
        EXPECT_EQ(fighter38_cpu_move_ready(f38()), !c.shot_out) << "the computer's move 0";
        v()->computer = 0;
    }
    v()->projectiles = 0;
}

// Moves 3 and 8 start only in the air, for a human and the computer; moves 1 and 6 start in
// either place and pick their animations by airborne.
TEST_F(Fighter38, AirMovesNeverStartOnTheGroundAndMoves1And6PickByAirborne) {
    struct Case {
        uint16_t move;
        std::vector<uint16_t> directions;
        uint16_t button;
    };
    const Case cases[] = {
        {3, {DOWN, DOWN_BACK, BACK}, LIGHT_KICK},
        {8, {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD}, LIGHT_KICK},
        {1, {FORWARD, DOWN, DOWN_FORWARD}, LIGHT_PUNCH},
        {6,
         {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, BACK},
         LIGHT_PUNCH}};
    for (const Case& c : cases) {
        for (int air = 0; air < 2; ++air) {
            SCOPED_TRACE(testing::Message() << "move " << c.move << (air ? " in the air" : " on the ground"));
            v()->groove = 0;
            v()->meter = 168;
            command(c.directions, c.button, air);
            const int starts = c.move == 1 || c.move == 6 || air;
            EXPECT_EQ(v()->move_number == c.move, starts);
            if (c.move == 6) {
                EXPECT_EQ(v()->state[2], 8) << "a super";
            }
            v()->computer = 1;
            v()->move_number = c.move;
            v()->airborne = uint8_t(air);
            v()->meter = 168;
            EXPECT_EQ(fighter38_cpu_move_ready(f38()), starts) << "the computer";
            v()->computer = 0;
        }
    }
    struct Pick {
        uint16_t move;
        uint8_t strength, air;
        uint32_t animation;
    };
    const Pick picks[] = {{1, 1, 0, 10}, {1, 1, 1, 67}, {6, 0, 0, 27},
                          {6, 2, 0, 31}, {6, 0, 1, 35}, {6, 2, 1, 40}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(testing::Message()
                     << "move " << p.move << " strength " << int(p.strength) << " air " << int(p.air));
        start_move(p.move == 6 ? 8 : 7, p.move, p.strength);
        v()->airborne = p.air;
        v()->y_fixed = p.air ? -5 * 0x10000 : 0;
        step();
        EXPECT_EQ(v()->frame_model, 200u + p.animation);
        if (p.move == 6 && p.air) {
            EXPECT_EQ(v()->y_fixed, 0) << "raised to the floor";
        }
    }
}

// Two punches pressed together end move 6 at levels 1 and 2 (any two of the three), not at 0.
TEST_F(Fighter38, TwoPunchesEndMove6EarlyAtLevels1And2Only) {
    struct Case {
        uint8_t level;
        uint16_t pressed;
        int ends;
    };
    const Case cases[] = {{0, 0x300, 0}, {1, 0x300, 1}, {2, 0x500, 1}, {2, 0x600, 1},
                          {1, 0x100, 0}, {2, 0x700, 1}, {1, 0x030, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " pressed " << c.pressed);
        setup(fighter38());
        swing_at(c.level);
        EXPECT_EQ(v()->action_timer, (c.level + 4) * 32);
        feed(c.pressed, 0);
        step();
        EXPECT_EQ(v()->state[3] != 3, c.ends);
        if (c.ends) {
            EXPECT_EQ(v()->state[3], 6) << "on the ground";
        }
    }
}

// The follow-up window, the angle +2048 a frame, and the shots re-armed once a turn (every 32
// frames, when the angle is 0 again); both shots fill their slots at their init.
TEST_F(Fighter38, TheSwingingShotsFillTheirSlotsAndReArmOnceATurn) {
    EXPECT_EQ(v()->crystal_bits[0], nullptr);
    EXPECT_EQ(v()->crystal_bits[1], nullptr);
    swing_at(0);
    EXPECT_EQ(v()->wait_timer, 1) << "the follow-up window is open";
    EXPECT_EQ(v()->projectiles, 2);
    EXPECT_EQ(fighter38_crystal_shot(f38(), 0), shots(SHOT_KIND, 2)[0]);
    EXPECT_EQ(fighter38_crystal_shot(f38(), 1), shots(SHOT_KIND, 3)[0]);
    int rearms = 0, frames = 0, window = 0;
    while (v()->state[3] == 3 && frames < 400) {
        for (int i = 0; i < 2; ++i)
            if (crystal(i)) {
                view(crystal(i))->collides = 2;
                view(crystal(i))->attack_spent = 1;
            }
        step();
        run_shot(crystal(0));
        run_shot(crystal(1));
        ++frames;
        window += v()->wait_timer == 1;
        if (crystal(0) && crystal(1) && view(crystal(0))->collides == 1) {
            ++rearms;
            EXPECT_EQ(view(crystal(1))->collides, 1) << "both together";
            EXPECT_EQ(uint16_t(v()->action_timer_2), 0u);
        }
    }
    EXPECT_EQ(frames, 128);
    EXPECT_EQ(window, 128 - 32) << "the window closes once fewer than 32 frames remain";
    EXPECT_EQ(rearms, 96 / 32 - 1) << "the shots' own 96 frames at level 0, then they leave";
}

// While either shot is in hit-stop move 6's step does not run.
TEST_F(Fighter38, Move6HoldsWhileEitherShotIsInHitStop) {
    swing_at(1);
    for (int i = 0; i < 2; ++i) {
        view(crystal(i))->hold_freeze = 3;
        const int16_t timer = v()->action_timer;
        step();
        EXPECT_EQ(v()->action_timer, timer) << "shot " << i;
        view(crystal(i))->hold_freeze = 0;
        step();
        EXPECT_EQ(v()->action_timer, timer - 1);
    }
}

// Both shots end together, the same frame, when the fighter starts move 7 (through the command
// check inside the window), is hit, or leaves move 6; their slots and the count are cleared.
TEST_F(Fighter38, BothShotsEndTogetherOnMove7AHitOrLeavingMove6) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how == 0 ? "move 7" : how == 1 ? "hit" : "left move 6");
        setup(fighter38());
        swing_at(1);
        Fighter* a = crystal(0);
        Fighter* b = crystal(1);
        if (how == 0) {
            feed_until({DOWN, DOWN_BACK, BACK}, HEAVY_PUNCH, 7);
            ASSERT_EQ(v()->move_number, 7);
            EXPECT_EQ(v()->action_timer_2, 2) << "heavy punch";
            step(); // move 7's start: direction 1
            EXPECT_EQ(v()->direction, 1);
        } else if (how == 1) {
            v()->special_move_flag = 1;
        } else {
            fighter_return_to_stand(f38());
        }
        for (int i = 0; i < 2 && view(a)->state[0] == 1; ++i) {
            run_shot(a);
            run_shot(b);
        }
        EXPECT_EQ(view(a)->state[0], 2);
        EXPECT_EQ(view(b)->state[0], 2);
        EXPECT_EQ(view(a)->collides, 2);
        EXPECT_EQ(v()->crystal_bits[0], nullptr);
        EXPECT_EQ(v()->crystal_bits[1], nullptr);
        EXPECT_EQ(v()->projectiles, 0);
        for (int i = 0; i < 3; ++i)
            run_all_shots();
        EXPECT_EQ(shots(SHOT_KIND).size(), 0u) << "freed";
    }
}

// The leaving phase moves each shot outward along its own angle, 0, 1, 2 ... pixels a frame, for
// at most 36 frames, staying in view meanwhile (whole pixels plus 16.16 sines would throw it out
// at once).
TEST_F(Fighter38, TheLeavingShotsMoveOutwardFurtherEachFrameFor36Frames) {
    kit_module_screen(-2000, 2000);
    swing_at(0);
    v()->action_timer = 0; // the owner's time is up: the shots leave
    run_shot(crystal(0));
    run_shot(crystal(1));
    ASSERT_EQ(view(crystal(0))->state[3], 1);
    Fighter* a = crystal(0);
    Fighter* b = crystal(1);
    v()->action_timer = 100;
    int frames = 0;
    for (; frames < 40 && view(a)->state[0] == 1; ++frames) {
        const int32_t ax = view(a)->x_fixed, ay = view(a)->y_fixed, bx = view(b)->x_fixed;
        const BinaryAngle angle = BinaryAngle(view(a)->action_timer_2);
        run_shot(a);
        run_shot(b);
        if (view(a)->state[0] != 1) break;
        const int64_t dx = int64_t(frames) * gmath_quick_cosine(angle);
        const int64_t dy = int64_t(frames) * gmath_quick_sine(angle);
        EXPECT_EQ(view(a)->x_fixed - ax, int32_t(-dx)) << "frame " << frames << ": variant 2 subtracts";
        EXPECT_EQ(view(a)->y_fixed - ay, int32_t(-dy)) << "frame " << frames;
        EXPECT_EQ(view(b)->x_fixed - bx, int32_t(dx)) << "frame " << frames;
        EXPECT_LE(llabs(dx), int64_t(frames) << 16) << "at most the counter's pixels a frame";
    }
    EXPECT_EQ(frames, 35) << "ended on its 36th frame";
    EXPECT_EQ(view(a)->active, 0);
}

// The follow-up's level from the punch whose held state changed on the matching frame: heavy
// before medium; light or none give 0.
TEST_F(Fighter38, TheFollowUpsLevelComesFromTheChangedPunch) {
    struct Case {
        uint16_t changed;
        int16_t level;
    };
    const Case cases[] = {{HEAVY_PUNCH, 2},
                          {MEDIUM_PUNCH, 1},
                          {LIGHT_PUNCH, 0},
                          {HEAVY_PUNCH | MEDIUM_PUNCH, 2},
                          {MEDIUM_PUNCH | LIGHT_PUNCH, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed);
        setup(fighter38());
        swing_at(0);
        const uint16_t strength = v()->attack_strength;
        feed_until({DOWN, DOWN_BACK, BACK}, c.changed, 7);
        ASSERT_EQ(v()->move_number, 7);
        EXPECT_EQ(v()->action_timer_2, c.level);
        EXPECT_EQ(v()->attack_strength, strength) << "move 6's level kept";
    }
    // Outside the window (fewer than 32 frames left) no follow-up starts.
    setup(fighter38());
    swing_at(0);
    v()->wait_timer = 0;
    feed_until({DOWN, DOWN_BACK, BACK}, HEAVY_PUNCH, 7);
    EXPECT_EQ(v()->move_number, 6);
}

// A human holding a punch keeps the charged shot at the fighter for at most 90 frames of the
// step (the flash's own frames aside); a computer never holds past the animation's end, nor does
// a human who holds nothing. The shot stays while the fighter's charge frame (cue 119) lasts.
TEST_F(Fighter38, AHumanHoldsTheChargedShotAtMost90FramesAComputerNever) {
    KitFighter k = fighter38();
    cue_frames(k, 28, {0, 0, 1, 0});
    k.banks[2][28].frames[2].duration = 70; // the charge frame
    struct Case {
        uint8_t computer;
        uint16_t held;
    };
    const Case cases[] = {{0, MEDIUM_PUNCH}, {0, 0}, {1, MEDIUM_PUNCH}};
    int frames_of[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "computer " << int(c.computer) << " held " << c.held);
        setup(k);
        start_move(8, 7, 0);
        v()->computer = c.computer;
        step(); // the start: ground, step 4
        ASSERT_EQ(v()->state[3], 4);
        int frames = 0, flash = 0, held = 0, made = 0;
        while (v()->state[3] == 4 && frames + flash < 400) {
            feed(c.held, c.held);
            const int flashing = v()->super_flash;
            step();
            (flashing || v()->super_flash ? flash : frames) += 1;
            run_all_shots();
            const std::vector<Fighter*> charged = shots(SHOT_KIND, 4);
            made |= !charged.empty();
            if (!charged.empty() && view(charged[0])->state[3] == 0) {
                ++held;
                EXPECT_EQ(v()->frame_cue, 119u) << "held only on the charge frame";
            }
        }
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(flash, 50) << "the flash";
        EXPECT_EQ(made, 1);
        EXPECT_EQ(held, 70) << "the charge frame's 70 ticks";
        frames_of[i] = frames;
    }
    EXPECT_EQ(frames_of[0], 90) << "the hold's limit";
    EXPECT_EQ(frames_of[1], frames_of[2]) << "to the animation's end, no longer";
    EXPECT_LT(frames_of[1], 90);
}

// Shot D flies straight at level 0 and climbs at levels 1 and 2, from a ground launch (after 32
// frames) and an air launch (once low enough).
TEST_F(Fighter38, TheChargedShotTurnsByTheFollowUpsLevel) {
    kit_module_screen(-4000, 4000);
    struct Case {
        uint8_t air;
        int16_t level;
        int32_t speed_x, speed_y;
    };
    const Case cases[] = {{0, 0, 0x50000, 0},      {0, 1, 0x40000, 0x40000}, {0, 2, 0x30000, 0x50000},
                          {1, 0, 0x50000, 0x8000}, {1, 1, 0x50000, 0x10000}, {1, 2, 0x50000, 0x18000},
                          {0, 5, 0x50000, 0}};
    for (const Case& c : cases) {
        for (uint8_t right = 0; right < 2; ++right) {
            SCOPED_TRACE(testing::Message() << (c.air ? "air" : "ground") << " level " << c.level
                                            << " facing " << (right ? "right" : "left"));
            setup(fighter38());
            v()->faces_right = right;
            v()->action_timer_2 = c.level;
            if (c.air) in_the_air(100);
            Fighter* shot = fighter38_spawn_shot(f38(), 4);
            ASSERT_NE(shot, nullptr);
            run_shot(shot); // its init
            EXPECT_EQ(view(shot)->goes_on, 1);
            run_shot(shot); // launched (the fighter's cue is not 119)
            ASSERT_EQ(view(shot)->state[3], 1);
            EXPECT_EQ(view(shot)->speed_x,
                      right ? (c.air ? 0x40000 : 0x50000) : -(c.air ? 0x40000 : 0x50000));
            int frames = 0;
            while (view(shot)->state[3] == 1 && frames < 100) {
                run_shot(shot);
                ++frames;
            }
            if (!c.air) {
                EXPECT_EQ(frames, 32);
            }
            EXPECT_EQ(view(shot)->state[3], 2);
            EXPECT_EQ(view(shot)->speed_x, right ? c.speed_x : -c.speed_x);
            EXPECT_EQ(view(shot)->speed_y, c.speed_y);
        }
    }
}

// Move 8's dives keep their start point in accel_x and accel_y; each landing but the last goes
// back there; the last lands and slides.
TEST_F(Fighter38, Move8sDivesKeepTheirStartPointInTheAccelerations) {
    KitFighter k = fighter38();
    cue_frames(k, 46, {0, 0});
    cue_frames(k, 52, {0, 0});
    setup(k);
    start_move(8, 8, 0, 2);
    in_the_air(120);
    v()->x_fixed = 0x100000;
    anim_set_fighter(f38(), 2, 45);
    v()->frame_cue = 0;
    step();
    ASSERT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->effect_mark, 1) << "the camera holds";
    EXPECT_EQ(v()->accel_x, 0x100000);
    EXPECT_EQ(v()->accel_y, 120 * 0x10000);
    EXPECT_EQ(v()->action_timer, 3) << "level 0: three dives";
    int dives = 0, frames = 0;
    while (v()->state[3] >= 3 && v()->state[3] <= 4 && frames < 1000) {
        const uint8_t r3 = v()->state[3];
        step();
        ++frames;
        if (r3 == 4 && v()->state[3] == 3) {
            ++dives;
            EXPECT_EQ(v()->x_fixed, 0x100000) << "back to the start point";
            EXPECT_EQ(v()->y_fixed, 120 * 0x10000);
            EXPECT_EQ(v()->effect_mark, 1);
        }
    }
    EXPECT_EQ(dives, 2);
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->effect_mark, 0);
    EXPECT_EQ(v()->airborne, 0);
}

// The dive kick needs medium kick, down held, a forward jump and more than 32 of height.
TEST_F(Fighter38, TheDiveKickNeedsMediumKickDownAForwardJumpAndHeight) {
    struct Case {
        const char* name;
        uint8_t kick, strength;
        int8_t direction;
        uint16_t held;
        int16_t y;
        int dives;
    };
    const Case cases[] = {
        {"all of it", 1, 1, 1, DOWN, 33, 1},      {"32 up", 1, 1, 1, DOWN, 32, 0},
        {"a neutral jump", 1, 1, 0, DOWN, 80, 0}, {"a back jump", 1, 1, -1, DOWN, 80, 0},
        {"no down", 1, 1, 1, FORWARD, 80, 0},     {"heavy kick", 1, 2, 1, DOWN, 80, 0},
        {"medium punch", 0, 1, 1, DOWN, 80, 0},   {"down-forward", 1, 1, 1, DOWN_FORWARD, 80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f38(), 1, 0, 3, 1);
        v()->attack_posture = 0;
        set_attack(0, c.kick, c.strength);
        v()->direction = uint8_t(c.direction);
        v()->held_for_moves = c.held;
        in_the_air(c.y);
        fighter38_jump_attack_start(f38());
        EXPECT_EQ(v()->attack_posture == 2 && v()->state[2] == 5, c.dives);
        EXPECT_EQ(v()->frame_model,
                  c.dives ? 71u : 40u + (c.kick ? 27u : 24u) + c.strength - (c.direction ? 0 : 6));
    }
    // Its bounce on a connection: direction -1, so no second one in the jump.
    fighter_set_levels(f38(), 1, 0, 5, 0);
    v()->attack_posture = 2;
    in_the_air(80);
    v()->connected = 1;
    v()->speed_x = 0x20000;
    fighter38_ground_attack(f38());
    EXPECT_EQ(int8_t(v()->direction), -1);
    EXPECT_EQ(v()->speed_x, -0x20000);
    EXPECT_EQ(v()->speed_y, 0x80000);
    EXPECT_EQ(v()->frame_model, 72u);
    for (int i = 0; i < 8; ++i)
        fighter38_ground_attack(f38());
    EXPECT_EQ(v()->state[2], 3);
    EXPECT_EQ(v()->state[3], 1) << "back in the jump";
}

// The standing normals by strength, distance and facing; the lunge moves by the frame mark's
// step toward the facing (a mark past its table takes the last step, 0).
TEST_F(Fighter38, TheStandingNormalsAndTheLungeByMark) {
    struct Case {
        uint8_t kick, strength;
        uint16_t distance, held;
        uint32_t attack;
        uint8_t r3;
    };
    const Case cases[] = {{0, 0, 31, 0, 0, 1},      {0, 0, 32, 0, 1, 1},  {0, 1, 43, 0, 2, 2},
                          {0, 1, 44, 0, 3, 1},      {0, 2, 54, 0, 5, 1},  {1, 0, 47, 0, 6, 1},
                          {1, 1, 48, 0, 9, 1},      {1, 2, 52, 0, 11, 1}, {1, 1, 10, FORWARD, 30, 2},
                          {1, 0, 10, FORWARD, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kick " << int(c.kick) << " strength " << int(c.strength) << " at " << c.distance);
        fighter_set_levels(f38(), 1, 0, 5, 0);
        set_attack(0, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter38_ground_attack(f38());
        EXPECT_EQ(v()->frame_model, 40u + c.attack);
        EXPECT_EQ(v()->state[3], c.r3);
    }
    LogWatch log("fighter 38's lunge");
    struct Lunge {
        int8_t mark;
        uint8_t right;
        int32_t by;
    };
    const Lunge lunges[] = {{1, 1, 0x180000}, {2, 1, 0x80000}, {1, 0, -0x180000}, {3, 1, 0}, {9, 1, 0}};
    for (const Lunge& l : lunges) {
        fighter_set_levels(f38(), 1, 0, 5, 2);
        set_attack(0, 1, 1);
        v()->faces_right = l.right;
        fighter_start_attack(f38(), 30);
        anim_step_fighter(f38());
        const int32_t x = v()->x_fixed;
        v()->frame_timer = 2; // the frame stays, carrying the mark

        v()->frame_mark = l.mark;
        fighter38_ground_attack(f38());
        EXPECT_EQ(v()->x_fixed - x, l.by) << "mark " << int(l.mark);
        EXPECT_EQ(v()->frame_mark, 0);
    }
    EXPECT_EQ(log.count("fighter 38's lunge steps has no entry 9"), 1);
}

// The close medium punch follows up into the lunge for a human whose punch connected, on a
// medium kick with forward alone held, on a marked frame.
TEST_F(Fighter38, TheCloseMediumPunchFollowsUpIntoTheLunge) {
    struct Case {
        const char* name;
        uint8_t computer, connected;
        uint16_t held;
        int8_t mark;
        int follows;
    };
    const Case cases[] = {{"all of it", 0, 1, FORWARD | MEDIUM_KICK, 1, 1},
                          {"down-forward", 0, 1, DOWN_FORWARD | MEDIUM_KICK, 1, 0},
                          {"no mark", 0, 1, FORWARD | MEDIUM_KICK, 0, 0},
                          {"not connected", 0, 0, FORWARD | MEDIUM_KICK, 1, 0},
                          {"light kick", 0, 1, FORWARD | LIGHT_KICK, 1, 0},
                          {"the computer", 1, 1, FORWARD | MEDIUM_KICK, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f38(), 1, 0, 5, 0);
        set_attack(0, 0, 1);
        v()->distance = 10;
        v()->computer = c.computer;
        fighter38_ground_attack(f38());
        ASSERT_EQ(v()->state[3], 2);
        v()->frame_timer = 2;
        v()->frame_mark = c.mark;
        v()->connected = c.connected;
        feed(c.held, FORWARD);
        fighter38_ground_attack(f38());
        EXPECT_EQ(v()->frame_model == 70u, c.follows);
        EXPECT_EQ(v()->attack_is_kick, c.follows);
        v()->computer = 0;
    }
}

// Move 5 dashes 12, 24 or 36 frames at 10 a frame, its trail on every frame whose remaining time
// is a multiple of 8; at the screen edge ahead it ends at once and the opponent is put back a
// pixel; either way it passes through.
TEST_F(Fighter38, TheDashRunsItsTimeOrToTheEdgeAhead) {
    KitFighter k = fighter38();
    cue_frames(k, 55, {0, 1, 0, 0});
    struct Case {
        uint8_t strength, right, edge;
        int frames, trails;
    };
    const Case cases[] = {
        {0, 1, 0, 12, 2}, {1, 1, 0, 24, 3}, {2, 0, 0, 36, 5}, {2, 1, 1, 1, 0}, {1, 0, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " facing " << int(c.right)
                                        << (c.edge ? " at the edge" : ""));
        setup(k);
        start_move(7, 5, c.strength);
        v()->faces_right = c.right;
        while (v()->state[3] < 2)
            step();
        EXPECT_EQ(v()->strike_invulnerable_time, 127);
        EXPECT_EQ(v()->speed_x, c.right ? 0xA0000 : -0xA0000);
        const int32_t opponent_x = fighter(1)->x_fixed;
        v()->at_wall = c.edge ? uint8_t(c.right + 1) : 0;
        const int32_t x = v()->x_fixed;
        int frames = 0, trails = 0;
        while (v()->state[3] == 2 && frames < 100) {
            const size_t before = objects_of_kind(EFFECT_KIND).size();
            step();
            ++frames;
            trails += int(objects_of_kind(EFFECT_KIND).size() - before);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(trails, c.trails);
        EXPECT_EQ(v()->x_fixed - x, (c.right ? 0xA0000 : -0xA0000) * c.frames);
        EXPECT_EQ(fighter(1)->x_fixed - opponent_x, c.edge ? (c.right ? -0x10000 : 0x10000) : 0);
        EXPECT_EQ(v()->pass_through, 1);
        EXPECT_EQ(v()->strike_invulnerable_time, 0);
    }
}

// Shot A lives 181 frames in view and ends at once out of view.
TEST_F(Fighter38, ShotALives181FramesInViewAndEndsAtOnceOutOfIt) {
    for (int out = 0; out < 2; ++out) {
        SCOPED_TRACE(out ? "out of view" : "in view");
        setup(fighter38());
        kit_module_screen(out ? 2000 : -4000, out ? 4000 : 4000);
        v()->attack_strength = 0;
        Fighter* shot = fighter38_spawn_shot(f38(), 0);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(v()->newest_shot, shot);
        run_shot(shot); // its init
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames < 400) {
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(frames, out ? 1 : 181);
        EXPECT_EQ(view(shot)->active, out ? 0 : 1);
        run_shot(shot); // its end: the count given back
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->newest_shot, nullptr);
    }
}

// Move 2's step 4 waits for the shot newest_shot names: shot 1 when it was made; the one before
// when it was not (the shot pool full); none out, it goes on at once.
TEST_F(Fighter38, TheSlamWaitsForTheNewestShot) {
    KitFighter k = fighter38();
    cue_frames(k, 18, {0, 2, 0, 0});
    struct Case {
        const char* name;
        int older, full;
        int waits;
    };
    const Case cases[] = {{"shot 1 made", 0, 0, 1},
                          {"the pool full, an older shot out", 1, 1, 1},
                          {"the pool full, none out", 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(k);
        Fighter* older = c.older ? fighter38_spawn_shot(f38(), 0) : nullptr;
        if (c.full) kit_fill_shot_pool();
        start_move(7, 2, 1, 3);
        anim_set_fighter(f38(), 2, 18);
        step();
        ASSERT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->newest_shot != nullptr, c.waits);
        if (!c.full) {
            EXPECT_EQ(view(v()->newest_shot)->number, 1);
        }
        if (c.older) {
            EXPECT_EQ(v()->newest_shot, older);
        }
        step();
        EXPECT_EQ(v()->state[3], c.waits ? 4 : 5);
        if (!c.waits) continue;
        Fighter* newest = v()->newest_shot;
        fighter_set_levels(newest, 2, 0, 0, 0);
        run_shot(newest); // its end forgets it
        step();
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->frame_model, 264u);
    }
}

// The air throw moves the fighter backward whichever way it faces; effect_mark holds the camera
// from the throw's start to its grab.
TEST_F(Fighter38, TheAirThrowMovesBackwardAndTheThrowsHoldTheCamera) {
    KitFighter k = fighter38();
    cue_frames(k, 3, {0, 1, 0});
    cue_frames(k, 1, {0, 1, 0});
    cue_frames(k, 2, {0, 1, 0});
    for (uint8_t right = 0; right < 2; ++right) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        setup(k);
        fighter_set_levels(f38(), 1, 2, 3, 0);
        v()->attack_posture = 1;
        v()->faces_right = right;
        in_the_air(60);
        fighter38_throw_steps(f38());
        EXPECT_EQ(v()->effect_mark, 1);
        for (int i = 0; i < 3 && v()->state[3] == 1; ++i)
            fighter38_throw_steps(f38());
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->effect_mark, 0);
        EXPECT_EQ(v()->speed_x, right ? -0x40000 : 0x40000) << "backward";
        EXPECT_EQ(v()->speed_y, 0x60000);
    }
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "kick throw" : "punch throw");
        setup(k);
        fighter_set_levels(f38(), 1, 2, 3, 0);
        v()->attack_posture = 0;
        v()->throw_kind = kind;
        v()->faces_right = 1;
        fighter38_throw_steps(f38());
        EXPECT_EQ(v()->effect_mark, 1);
        EXPECT_EQ(v()->faces_right, kind ? 1 : 0) << "a punch throw turns about";
        EXPECT_EQ(int(objects_of_kind(EFFECT_KIND).size()), kind ? 1 : 0) << "the kick throw's effect 13";
        for (int i = 0; i < 3 && v()->state[3] == 1; ++i)
            fighter38_throw_steps(f38());
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->effect_mark, 0);
    }
}

// A character change with both swinging shots out frees them without their end step, so their
// slots outlive them: the next setup clears both, and the hold never reads a freed record.
TEST_F(Fighter38, ACharacterChangeWithBothShotsOutThenTheSetupClearsTheSlots) {
    swing_at(2);
    ASSERT_EQ(shots(SHOT_KIND).size(), 2u);
    v()->character = 12; // the next member came in
    run_all_shots();
    EXPECT_EQ(shots(SHOT_KIND).size(), 0u) << "freed by the owner check";
    EXPECT_NE(v()->crystal_bits[0], nullptr) << "the slots outlive them";
    EXPECT_EQ(fighter38_crystal_shot(f38(), 0), nullptr) << "no shot out behind them";
    EXPECT_EQ(fighter38_crystal_shot(f38(), 1), nullptr);
    v()->character = 38;
    fighter38_setup(f38());
    EXPECT_EQ(v()->crystal_bits[0], nullptr);
    EXPECT_EQ(v()->crystal_bits[1], nullptr);
}

// The intro against fighter 11 and otherwise, none for the winner side (but against 11), its
// marks' effects; the win pose by its draw (the last entry past the table).
TEST_F(Fighter38, TheIntroByOpponentAndWinnerAndTheWinPoseByDraw) {
    struct Case {
        uint8_t opponent;
        int8_t winner;
        uint32_t animation; // 0: stands at once
    };
    const Case cases[] = {{12, -1, 36}, {11, -1, 80}, {12, 0, 0}, {11, 0, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << int(c.opponent) << " winner " << int(c.winner));
        fighter(1)->character = c.opponent;
        game()->winner_side = c.winner;
        fighter_set_levels(f38(), 1, 4, 0, 0);
        fighter38_intro_pose(f38());
        EXPECT_EQ(v()->animation_bank == 0 && v()->animation_number == c.animation && v()->state[1] == 4,
                  c.animation != 0);
        if (!c.animation) {
            EXPECT_EQ(v()->state[1], 0);
        }
    }
    fighter(1)->character = 12;
    game()->winner_side = -1;
    game()->intros_held = 1;
    fighter_set_levels(f38(), 1, 4, 0, 1);
    fighter38_intro_pose(f38());
    EXPECT_EQ(v()->state[3], 1) << "held";
    game()->intros_held = 0;
    fighter38_intro_pose(f38());
    EXPECT_EQ(v()->state[3], 2);
    for (int8_t mark : {1, 2}) {
        v()->frame_timer = 2;
        v()->frame_mark = mark;
        const size_t before = objects_of_kind(EFFECT_KIND).size();
        fighter38_intro_pose(f38());
        EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), before + 1) << "effect 10 at mark " << int(mark);
        EXPECT_EQ(view(objects_of_kind(EFFECT_KIND)[0])->item, mark == 1 ? 60 : 61);
    }
    LogWatch log("fighter 38's win");
    for (uint8_t draw : {0, 3, 5, 6}) {
        fighter_set_levels(f38(), 1, 4, 0, 2);
        v()->win_pose_draw = draw;
        fighter38_win_pose(f38());
        EXPECT_EQ(v()->animation_number, 44u + (draw > 5 ? 5 : draw));
        EXPECT_EQ(v()->state[3], 3);
    }
    EXPECT_EQ(log.count("fighter 38's win poses has no entry 6"), 1);
}

// The computer's answers move by move (its moves run through slot 7); the module draws no
// random number in any of its moves.
TEST_F(Fighter38, TheComputersAnswersAndNoDraws) {
    struct Case {
        uint16_t move;
        uint8_t air;
        uint16_t meter;
        int ready;
    };
    const Case cases[] = {{0, 0, 0, 1},    {1, 0, 0, 1},   {1, 1, 0, 1},   {2, 0, 0, 1}, {3, 0, 0, 0},
                          {3, 1, 0, 1},    {4, 0, 0, 1},   {5, 0, 0, 1},   {6, 0, 0, 0}, {6, 1, 168, 1},
                          {7, 0, 168, 0},  {8, 0, 168, 0}, {8, 1, 168, 1}, {8, 1, 0, 0}, {9, 0, 0, 1},
                          {10, 0, 168, 0}, {11, 0, 168, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " air " << int(c.air) << " meter " << c.meter);
        v()->computer = 1;
        v()->groove = 0;
        v()->meter = c.meter;
        v()->airborne = c.air;
        v()->move_number = c.move;
        v()->attacking = 1;
        EXPECT_EQ(fighter38_cpu_move_ready(f38()), c.ready);
        if (c.move == 5 || c.move == 9) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
    v()->airborne = 0;
    const uint16_t kept = random_pair();
    for (uint16_t move = 0; move <= 10; ++move) {
        setup(fighter38());
        start_move(move >= 6 && move <= 8 ? 8 : 7, move, 2);
        if (move == 3 || move == 8) in_the_air(100);
        for (int i = 0; i < 200 && v()->state[2] >= 7; ++i) {
            step();
            run_all_shots();
            for (Object* o : objects_of_kind(EFFECT_KIND))
                kit_module_run_kind(o);
        }
    }
    EXPECT_EQ(draws_since(kept), 0);
}

// Move numbers past the directory, shot and effect variants past the kinds run nothing, each
// logged once; the places by mark take their last entry.
// The effects placed by the fighter's frame mark: variant 1 (move 2's jump) at table A and
// following it each frame, variant 12 (the ground throw's) at table B; x - dx facing right, +
// dx facing left, y + dy.
TEST_F(Fighter38, TheEffectsTakeTheirPlacesFromTablesAAndBByTheFramesMark) {
    struct Place {
        int16_t dx, dy;
    };
    const std::vector<Place> table_a = {{0, 0},   {-18, 54}, {-20, 78}, {20, 82},
                                        {18, 86}, {-2, 90},  {-76, 54}, {-54, 54}};
    const std::vector<Place> table_b = {{-66, 66}, {-50, 61}, {-37, 73}, {-15, 81}, {29, 85}, {67, 48}};
    struct Case {
        uint8_t variant;
        const std::vector<Place>* table;
    };
    const Case cases[] = {{1, &table_a}, {12, &table_b}};
    for (const Case& c : cases)
        for (uint8_t faces_right : {uint8_t(1), uint8_t(0)})
            for (size_t mark = 0; mark < c.table->size(); ++mark) {
                SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " facing right "
                                                << int(faces_right) << " mark " << mark);
                obj_pool_init();
                v()->move_number = 2;
                v()->faces_right = faces_right;
                v()->x_fixed = 100 << 16;
                v()->y_fixed = 20 << 16;
                v()->frame_mark = uint8_t(mark);
                Object* e = fighter38_spawn_effect(f38(), c.variant, 0);
                ASSERT_NE(e, nullptr);
                kit_module_run_kind(e);
                const Place at = (*c.table)[mark];
                EXPECT_EQ(view(e)->whole_x, 100 + (faces_right ? -at.dx : at.dx));
                EXPECT_EQ(view(e)->whole_y, 20 + at.dy);
                if (c.variant != 1) continue;
                // Variant 1 follows the fighter and its mark on every frame.
                const size_t next = (mark + 1) % c.table->size();
                v()->frame_mark = uint8_t(next);
                v()->x_fixed = 150 << 16;
                kit_module_run_kind(e);
                const Place now = (*c.table)[next];
                EXPECT_EQ(view(e)->whole_x, 150 + (faces_right ? -now.dx : now.dx));
                EXPECT_EQ(view(e)->whole_y, 20 + now.dy);
            }
}

TEST_F(Fighter38, TheBoundsOfItsTables) {
    LogWatch log("fighter 38's bounds");
    for (int i = 0; i < 2; ++i) {
        start_move(7, 11, 0);
        const uint32_t model = v()->frame_model;
        step();
        EXPECT_EQ(v()->frame_model, model);
        Fighter* shot = fighter38_spawn_shot(f38(), 5);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        EXPECT_EQ(view(shot)->state[0], 0) << "nothing ran";
        Object* effect = fighter38_spawn_effect(f38(), 14, 0);
        ASSERT_NE(effect, nullptr);
        kit_module_run_kind(effect);
        EXPECT_EQ(view(effect)->substate, 0);
        v()->frame_mark = 9;
        v()->move_number = 2;
        Object* jump_effect = fighter38_spawn_effect(f38(), 1, 0);
        kit_module_run_kind(jump_effect);
        EXPECT_EQ(int32_t(view(jump_effect)->place_x), v()->x_fixed + 54 * 0x10000) << "the last place";
    }
    EXPECT_EQ(log.count("fighter 38's moves has no entry 11"), 1);
    EXPECT_EQ(log.count("fighter 38's shot variants has no entry 5"), 1);
    EXPECT_EQ(log.count("fighter 38's effect variants has no entry 14"), 1);
    EXPECT_EQ(log.count("fighter 38's jump effect places has no entry 9"), 1);
}

// With no free object or shot record its moves go on without them: shot 0 and its effect.
TEST_F(Fighter38, FullPoolsLeaveTheMovesGoingOn) {
    KitFighter k = fighter38();
    cue_frames(k, 6, {0, 1, 0, 0});
    setup(k);
    kit_fill_shot_pool();
    kit_fill_object_pool(0);
    start_move(7, 0, 0);
    const int frames = run_while_in_move(fighter38_special_steps, 40);
    EXPECT_LT(frames, 40);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST(Fighter38Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter38(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcb+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f d df+P", 1), kit_motion("n", 1, 40), kit_motion("hcb+K", 1),
                       kit_motion("n", 1, 60), kit_motion("f df d db b df d db b+P", 1),
                       kit_motion("n", 1, 20), kit_motion("qcb+HP", 1)});
    const KitChecks checks = kit_fight_checks(script, 320, 150, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
