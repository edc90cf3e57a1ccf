// Fighter 13's module on builder fighters: the command check's order (the teleports' four forms
// against the rising attack and the leap, the top super's sequence), the teleport's travel, the
// top super's dash, finish and knock-out, the leap's air grab by held direction and wall, the
// shots' hit counts, pauses and ends, the effects 79 to 83, the dive kick, the parts that follow
// the fighter, the intro and the win, the computer's answers and the bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 13 with 74 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), and 20 object and boxed animations (two frames of 2, model 300 + n).
KitFighter fighter13(void) {
    KitFighter k = kit_fighter_standard(13);
    k.banks[2] = kit_animations(74, 3, 2, 200, 1);
    // The shots' vanish models reach 300 + 15 + 4 for kind 78, which is number 19, the last of
    // these 20 animations. Both banks share the set, so a model of 300 + n names animation n
    // whichever bank it was started from.
    k.object_animations = kit_animations(20, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Fixture for the tests that drive the module's functions directly, without a running fight.
// Record 0 is the fighter under test and record 1 the opponent. Changes a test makes to the shared
// records last from one table row to the next, so the loops below reset the fields their rows
// depend on.
class Fighter13 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter13());
        // A fixed seed makes the numbers drawn the same on every run.
        set_random(0x2468);
        // These bounds are narrow enough for a shot to leave the view before its life runs out.
        // The life check at the end of the shot test widens them for that reason.
        kit_module_screen(-192, 400);
    }
    static Fighter* f13() { return record(0); }
    static void step() { fighter13_special_steps(f13()); }
    // Steps while r3 stays at r3 (at most 400 frames); the frames run.
    static int while_step(uint8_t r3) {
        // Counts the calls of step, including the one that left r3. That last call may already
        // have run the first frame of the next step, so a caller that counts the next step has to
        // add it. The loop also ends when state[2] falls below 7, since 7 and 8 are the levels of
        // specials and supers, and it returns 0 when r3 is not the current step.
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < 400) {
            step();
            ++n;
        }
        return n;
    }
    static std::vector<Fighter*> shots(uint32_t kind) { return KitModuleTest::shots(kind); }
};

TEST_F(Fighter13, TheModuleIsRegisteredForItsRowAndItsTwelveKinds) {
    EXPECT_EQ(fighter_descriptors[13]->setup, fighter13_setup);
    EXPECT_EQ(fighter_descriptors[13]->command_check, fighter13_command_check);
    EXPECT_EQ(fighter_descriptors[13]->intro_pose, fighter13_intro_pose);
    EXPECT_EQ(fighter_descriptors[13]->lose_pose, nullptr) << "the common lose steps";
    // Kinds 74 to 78 are the shots, 79 to 83 the effects, 84 and 85 the parts that follow the
    // fighter.
    for (uint32_t kind = 74; kind <= 85; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

// The check's order through the harness: each teleport form with its two buttons wins over the
// special on the same list with one button.
TEST(Fighter13Commands, TheTeleportsFourFormsComeBeforeTheSpecialsOnTheirLists) {
    struct Case {
        const char* motion;
        uint16_t move;
        uint8_t kick, forward;
    };
    // One button on the forward list gives move 0 for a punch and move 14 for a kick, while two
    // buttons give move 8. If the check tried the specials first, "f d df+PP" would end as move 0.
    // The last two fields matter for move 8 alone, because the loop leaves the other rows before
    // comparing them.
    const Case cases[] = {
        {"f d df+PP", 8, 0, 1}, {"f d df+P", 0, 0, 0},  {"f d df+KK", 8, 1, 1},
        {"f d df+K", 14, 1, 0}, {"b d db+PP", 8, 0, 0}, {"b d db+KK", 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        kit_reset();
        KitFight fight(fighter13(), kit_fighter_standard(12), kit_module_fight_options());
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        // Move 0 is a valid result here, so the field starts from a number that is no move.
        // Otherwise a check that never wrote it could pass the "f d df+P" row.
        f->move_number = 0xFFFF;
        fight.press(0, kit_motion(c.motion, fight.faces_right(0)));
        for (int i = 0; i < 30 && f->state[2] != 7; ++i)
            fight.run(1);
        ASSERT_EQ(f->state[2], 7);
        EXPECT_EQ(f->move_number, c.move);
        if (c.move != 8) continue;
        EXPECT_EQ(f->attack_is_kick, c.kick);
        EXPECT_EQ(f->attack_strength, 0);
        // Direction 1 means toward larger x. With the opponent on the right, "f d df+PP" must give
        // 1 and "b d db+PP" must give 0.
        EXPECT_EQ(f->direction, c.forward ? f->opponent_on_right : !f->opponent_on_right)
            << "toward the opponent for the forward forms";
    }
    // This test does not use the fixture, so it clears the kit itself and leaves nothing of its
    // last fight behind.
    kit_reset();
}

// Checks two gates of move 11: the gauge, where 168 is enough and 167 is not, and the state, where
// a normal attack that refuses a super by the common permission still lets this one start.
TEST_F(Fighter13, TheTopSuperStartsFromItsSequenceWhereTheSupersPermissionRefuses) {
    // Light punch, light punch, forward, light kick, heavy punch, each pressed within 12 frames.
    const std::vector<uint16_t> presses = {0x100, 0, 0x100, 0, 4, 0, 0x10, 0, 0x400, 0};
    struct Case {
        const char* name;
        uint16_t meter;
        uint8_t r2;
    };
    for (const Case& c : {Case{"the top gauge", 168, 8}, Case{"one below it", 167, 0}}) {
        SCOPED_TRACE(c.name);
        // The first row leaves the fighter in level 8, so the second needs the standing state
        // again. The inputs are cleared as well, or presses from the first row could count toward
        // the second.
        fighter_set_levels(f13(), 1, 0, 0, 0);
        cmd_reset_inputs(f13());
        v()->groove = 0;
        v()->meter = c.meter;
        v()->attacking = 0;
        v()->move_number = 0xFFFF;
        // The zeros in the list let go of the buttons between presses, which makes the second
        // light punch a new press instead of a longer first one.
        feed_held(presses, fighter13_command_check);
        EXPECT_EQ(v()->state[2], c.r2);
        if (c.r2 == 8) {
            EXPECT_EQ(v()->move_number, 11);
            EXPECT_EQ(v()->attack_strength, 2);
        }
    }
    // In a normal attack outside its cancel window a super's own permission refuses while the
    // ground cancel allows: move 11 starts.
    fighter_set_levels(f13(), 1, 0, 5, 1);
    fighter_start_attack(f13(), 3);
    cmd_reset_inputs(f13());
    v()->meter = 168;
    v()->attacking = 1;
    v()->connected = 0;
    // With the window at 0, the hit flag at 0 and no custom combo time, none of these fields
    // offers the super a way out of the normal attack.
    v()->attack_window_b = 0;
    v()->custom_combo_time = 0;
    // Guards the premise: if the common permission allowed the super here, the start below would
    // not show that move 11 goes by another rule.
    ASSERT_EQ(fighter_may_start_super(f13()), 0);
    // Puts the four state bytes back to the normal attack, so the sequence begins from 1, 0, 5, 1
    // whatever the calls above left in them.
    fighter_set_levels(f13(), 1, 0, 5, 1);
    v()->move_number = 0xFFFF;
    feed_held(presses, fighter13_command_check);
    EXPECT_EQ(v()->state[2], 8);
    EXPECT_EQ(v()->move_number, 11);
}

// Runs move 8 through its start (step 1), travel (step 2) and stand (step 3), and compares the
// travel with a sum worked out frame by frame. The speed falls by 0x3000 a frame: the punch form
// goes from 11.5 to 2.875 in 46 frames, the kick form from 8.0 to 2.1875 in 31.
TEST_F(Fighter13, TheTeleportTravelsBySpeedUntilItsThresholdOrAtOnceToTheWall) {
    struct Case {
        const char* name;
        uint8_t kick, direction, wall;
        int32_t start;
        int frames;
        int32_t last_speed;
        uint8_t pass_through;
    };
    // Wall 2 is the one at larger x and wall 1 the one at smaller x. A teleport running into its
    // wall ends after one travel frame, with a single 0x3000 taken off (0xB8000 to 0xB5000) and
    // pass_through set. In the last row the fighter stands at wall 1 but moves toward larger x, so
    // the full 31 frames run.
    const Case cases[] = {
        {"punches toward larger x", 0, 1, 0, 0xB8000, 46, 0x2E000, 0},
        {"punches toward smaller x", 0, 0, 0, 0xB8000, 46, 0x2E000, 0},
        {"kicks", 1, 1, 0, 0x80000, 31, 0x23000, 0},
        {"punches at the wall at larger x", 0, 1, 2, 0xB8000, 1, 0xB5000, 1},
        {"kicks at the wall at smaller x", 1, 0, 1, 0x80000, 1, 0x7D000, 1},
        {"the other wall does not stop it", 1, 1, 1, 0x80000, 31, 0x23000, 0},
    };
    SoundCues cues;
    cues.install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 8, 0);
        v()->attack_is_kick = c.kick;
        v()->direction = c.direction;
        v()->at_wall = c.wall;
        // The two wall rows leave this set, and the row after them expects 0, so it has to be
        // cleared for every row.
        v()->pass_through = 0;
        v()->x_fixed = 0;
        step();
        EXPECT_EQ(v()->speed_x, c.start);
        EXPECT_EQ(v()->accel_x, -0x3000);
        EXPECT_EQ(v()->cancel_blocked, 1);
        while_step(1);
        cues.mark();
        int32_t x = 0, speed = c.start;
        const int frames = 1 + while_step(2); // the start's last frame ran the first travel frame
        // The position moves by the speed before the speed drops, so the first frame covers the
        // full start speed. The sums come to 334.9375 pixels for the punch form and 160.8125 for
        // the kick form. Taking the 0x3000 off first would give a shorter path.
        for (int i = 0; i < frames; ++i) {
            x += speed;
            speed -= 0x3000;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->speed_x, c.last_speed);
        // The two pixels from the cue are added with the same sign in both directions; only the
        // travel itself follows the direction field.
        EXPECT_EQ(v()->x_fixed, 0x20000 + (c.direction ? x : -x))
            << "two pixels of the start's cue 1, as signed pixels";
        EXPECT_EQ(v()->pass_through, c.pass_through);
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->wait_timer, 10);
        EXPECT_EQ(while_step(3), 10) << "stands after 10 frames";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    }
}

TEST_F(Fighter13, TheComputersAnswersByMoveAndTheTeleportsDirection) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    // Read the rows in pairs to see each condition. Move 1 is refused with a shot out and allowed
    // without; move 3 needs the fighter in the air; move 4 needs the air and no shot; move 5 needs
    // 56 of meter and no shot; move 9 needs the air and the meter; move 11 needs 168. Numbers 16
    // and 300 lie past the last move, 15, and must answer 0.
    const Case cases[] = {
        {0, 0, 1, 0, 1},    {1, 0, 1, 0, 0},    {1, 0, 0, 0, 1},     {2, 1, 1, 0, 1},  {3, 0, 0, 0, 0},
        {3, 1, 0, 0, 1},    {4, 1, 1, 0, 0},    {4, 1, 0, 0, 1},     {5, 0, 0, 56, 1}, {5, 0, 1, 56, 0},
        {5, 0, 0, 0, 0},    {6, 0, 0, 168, 0},  {7, 0, 1, 56, 1},    {9, 1, 0, 56, 1}, {9, 0, 0, 56, 0},
        {10, 0, 1, 0, 0},   {11, 0, 0, 168, 1}, {11, 0, 0, 167, 0},  {12, 0, 0, 0, 1}, {13, 0, 0, 0, 0},
        {14, 0, 0, 168, 0}, {16, 0, 0, 168, 0}, {300, 0, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << int(c.airborne) << " shots "
                                        << int(c.projectiles) << " meter " << c.meter);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter13_cpu_move_ready(f13()), c.answer);
    }
    // For these two moves the answer also prepares the move: it writes the direction and the
    // button form and clears attacking. The loops cover the four pairs of walk direction and
    // facing.
    for (uint16_t move : {8, 15}) {
        for (int walk = 0; walk < 2; ++walk) {
            for (int facing = 0; facing < 2; ++facing) {
                SCOPED_TRACE(testing::Message()
                             << "move " << move << " walk " << walk << " facing " << facing);
                v()->move_number = move;
                v()->computer_walk_direction = uint8_t(walk);
                v()->faces_right = uint8_t(facing);
                // The strength follows the facing so that both forms are seen without another
                // loop: facing left tests strength 0, the kick form, and facing right tests
                // strength 1, the punch form.
                v()->attack_strength = uint8_t(facing); // 0: the kick form
                v()->attack_is_kick = 0;
                v()->attacking = 1;
                EXPECT_EQ(fighter13_cpu_move_ready(f13()), 1);
                // The walk direction is relative to the facing: 0 is ahead and 1 is behind. Facing
                // right and walking ahead gives 0 ^ 1 = 1, toward larger x; facing right and
                // walking back gives 1 ^ 1 = 0.
                EXPECT_EQ(v()->direction, walk ^ facing);
                EXPECT_EQ(v()->attack_is_kick, facing ? 0 : 1);
                EXPECT_EQ(v()->attacking, 0);
            }
        }
    }
}

// The top super from its start: the flash at the cue, the dash's 4-frame delay and 48-frame
// limit, the failed dash's stand after 8.
TEST_F(Fighter13, TheTopSupersDashFailsAfter48FramesOrAtItsWallAndStandsAfter8) {
    struct Case {
        const char* name;
        uint8_t facing, wall;
        int dash_frames;
    };
    // The 5 in the third row is the four frames of delay plus the first frame that looks at the
    // wall. In the fourth row the same wall is behind the fighter, so the dash runs its whole 48
    // frames.
    const Case cases[] = {
        {"nobody in reach", 1, 0, 48},
        {"facing left, nobody in reach", 0, 0, 48},
        {"the wall it runs to", 1, 2, 5},
        {"the wall behind it", 0, 2, 48},
    };
    SoundCues cues;
    cues.install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is 768 pixels away. At the dash's 4.5 pixels a frame, 48 frames cover 216, so the
        // dash cannot connect and has to fail by time or wall.
        fighter(1)->x_fixed = 0x3000000; // far out of reach
        start_move(8, 11, 2);
        v()->faces_right = c.facing;
        v()->at_wall = c.wall;
        v()->meter = 168;
        v()->x_fixed = 0;
        step();
        EXPECT_EQ(v()->direction, c.facing);
        // The first step already takes the meter, before the flash, so a dash that fails later has
        // still cost it.
        EXPECT_LT(v()->meter, 168);
        while_step(1);
        EXPECT_EQ(v()->super_flash, 1);
        EXPECT_EQ(v()->speed_x, c.facing ? 0x48000 : -0x48000);
        while_step(2);
        EXPECT_EQ(v()->super_flash, 0);
        EXPECT_EQ(v()->in_special, 1);
        cues.mark();
        EXPECT_EQ(while_step(3), c.dash_frames);
        EXPECT_EQ(v()->state[3], 7);
        // Either of the two sounds may play, but exactly one must. The mark above keeps sounds
        // from the start of the move out of the count.
        EXPECT_EQ(cues.count(64) + cues.count(65), 1);
        EXPECT_EQ(v()->animation_bank, 0);
        EXPECT_EQ(while_step(7), 8);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    }
}

// The finish (step 5) draws two numbers for a spark's place and one for the hit's entry every
// fourth frame, and two more for the last spark; a knock-out enters the win pose's last step with
// the glow on list 0 and the screen on list 2.
TEST_F(Fighter13, TheFinishDrawsThreeNumbersEveryFourthFrameAndAKnockOutEntersTheWinPose) {
    for (int knocked_out = 0; knocked_out < 2; ++knocked_out) {
        SCOPED_TRACE(knocked_out ? "a knock-out" : "the opponent stands");
        obj_pool_init();
        // Enters the move at step 5 directly, so the fields that earlier steps would have set, the
        // two timers among them, are given by hand below.
        start_move(8, 11, 2, 5);
        // This is the length of the finish. Sparks come at frames 4, 8 and so on up to 56, which
        // makes 14. Frame 60 would be the fifteenth, but there the timer has run out and the step
        // draws the last spark and leaves.
        v()->action_timer_2 = 60;
        v()->wait_timer = 0;
        fighter(1)->health = knocked_out ? -1 : 100;
        int frames = 0, draws = 0, sparks = 0, last = 0;
        while (v()->state[3] == 5 && v()->state[1] == 0 && frames < 100) {
            // Keeps the generator's state before the step, so that draws_since can tell how many
            // numbers this one frame took.
            const uint16_t kept = random_pair();
            step();
            ++frames;
            last = draws_since(kept);
            // The frame that leaves step 5 is kept out of the totals, because its draws belong to
            // the last spark. They stay in last, which is checked on its own after the loop.
            if (v()->state[3] != 5) break;
            draws += last;
            sparks += last == 3;
        }
        EXPECT_EQ(frames, 60);
        EXPECT_EQ(sparks, 14) << "at 4, 8 ... 56";
        EXPECT_EQ(draws, 14 * 3) << "no other draw";
        EXPECT_GE(last, 2) << "the last spark's place";
        EXPECT_EQ(fighter(1)->reaction_extra, 1);
        if (!knocked_out) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x08\x06", 4), 0);
            EXPECT_EQ(kit_live_objects(0, 0, 79), 1) << "the fade";
            EXPECT_EQ(kit_live_objects(0, 2, 83), 0);
            continue;
        }
        EXPECT_EQ(memcmp(v()->state, "\x01\x04\x02\x03", 4), 0);
        EXPECT_EQ(v()->animation_bank, 2);
        EXPECT_EQ(v()->animation_number, 43);
        EXPECT_EQ(kit_live_objects(0, 0, 81), 1) << "the glow on list 0";
        ASSERT_EQ(kit_live_objects(0, 2, 83), 1) << "the screen on list 2";
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        Object* screen = lists->first[2];
        // The list may hold other objects too, so the screen is found by its kind and not taken
        // from the head.
        while (screen && view(screen)->routine != 83)
            screen = view(screen)->next;
        ASSERT_NE(screen, nullptr);
        StageScreenView* stage = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
        stage->scroll = 40;
        stage->shake_y = 6;
        v()->floor_y = 10;
        game()->clock_hold = 1;
        kit_module_run_kind(screen); // the init
        EXPECT_EQ(view(screen)->draw_group, 7);
        EXPECT_EQ(int32_t(view(screen)->place_x) >> 16, 40);
        EXPECT_EQ(int32_t(view(screen)->place_y) >> 16, 3 + 88 + 10);
        EXPECT_EQ(view(screen)->blend_destination, 5);
        int shown = 0;
        // Thirty runs are well past the 9 frames the screen lasts by itself, so staying in
        // substate 1 shows that the held clock is what keeps it.
        for (int i = 0; i < 30 && view(screen)->substate == 1; ++i) {
            kit_module_run_kind(screen);
            shown += view(screen)->active;
        }
        EXPECT_EQ(view(screen)->substate, 1) << "waits while the clock is held";
        game()->clock_hold = 0;
        kit_module_run_kind(screen);
        EXPECT_EQ(view(screen)->substate, 2);
        EXPECT_EQ(view(screen)->active, 0);
        EXPECT_GT(shown, 0);
    }
}

// Follows a shot from its spawn through its init, an optional hit, its flight and the first stage
// of its end, for variants of the five kinds in both facings. Variants 2 to 4 are kind 76, 5 to 7
// are kind 77, and 8 to 10 are kind 78.
TEST_F(Fighter13, TheShotsHitCountsPausesAndEnds) {
    struct Case {
        uint8_t variant, strength;
        uint32_t kind;
        int16_t health;
        int32_t speed_x, speed_y;
        int falls; // ends below the floor with its sound
    };
    // Health holds the hits left after the first, so 0 is a shot of one hit and 7 one of eight.
    // Variants 2, 3 and 4 go with strengths 0, 1 and 2 at 3.0, 4.0 and 5.0 pixels a frame. The
    // rows with a downward speed end at the floor and play its sound.
    const Case cases[] = {
        {0, 2, 74, 0, 0x50000, 0, 0},         {1, 0, 75, 0, 0x28000, -0x30000, 1},
        {2, 0, 76, 0, 0x30000, 0, 0},         {3, 1, 76, 1, 0x40000, 0, 0},
        {4, 2, 76, 2, 0x50000, 0, 0},         {5, 0, 77, 3, 0x30000, 0, 0},
        {7, 2, 77, 7, 0x50000, 0, 0},         {8, 0, 78, 3, 0x50000, -0x40000, 1},
        {10, 2, 78, 7, 0x50000, -0x40000, 1},
    };
    SoundCues cues;
    cues.install();
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " strength " << int(c.strength)
                                            << (facing ? " facing right" : " facing left"));
            // Empties the pool and, with the count below, forgets the shot of the row before, so
            // each spawn starts with a free pool and no shot out.
            obj_shot_pool_init();
            v()->projectiles = 0;
            v()->faces_right = uint8_t(facing);
            v()->attack_strength = c.strength;
            v()->x_fixed = 0;
            v()->y_fixed = 0;
            v()->floor_y = 0;
            Fighter* shot = fighter13_spawn_projectile(f13(), c.variant);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(view(shot)->routine, c.kind);
            EXPECT_EQ(v()->projectiles, 1);
            EXPECT_EQ(v()->projectile, shot);
            run_shot(shot); // the init
            FighterView* s = view(shot);
            EXPECT_EQ(s->health, c.health);
            EXPECT_EQ(s->speed_x, facing ? c.speed_x : -c.speed_x);
            EXPECT_EQ(s->speed_y, c.speed_y);
            EXPECT_EQ(s->action_timer, 180);
            if (c.health > 0 && facing) {
                // A hit that left hits: two frames of pause, then armed again.
                s->state[1] = 1;
                // Together with the state byte above, this puts the shot where a hit would have
                // left it, without needing an opponent to strike.
                s->collides = 0;
                int paused = 0;
                while (s->collides == 0 && paused < 10) {
                    run_shot(shot);
                    ++paused;
                }
                EXPECT_EQ(paused, 3) << "the pause's first frame, two of waiting";
                EXPECT_EQ(memcmp(s->state, "\x01\x00\x00\x00", 4), 0);
            }
            cues.mark();
            int frames = 0;
            while (s->state[0] == 1 && frames < 400) {
                run_shot(shot);
                ++frames;
            }
            EXPECT_EQ(cues.count(42), c.falls);
            if (c.falls) {
                EXPECT_LT(frames, 40) << "below the floor soon";
            } else {
                // 181 is the longest possible case: 180 frames of life and the frame that finds it
                // used up. In this narrow view a shot may leave the screen earlier, so just the
                // upper limit is checked.
                EXPECT_LE(frames, 181) << "after its life or off screen";
            }
            const float scale = v()->scale[0];
            run_shot(shot); // the end's first stage
            // The fighter's count and pointer are given back in the first stage of the end, while
            // the vanish animation is still showing. A shot that kept them longer would hold back
            // moves that ask for no shot out.
            EXPECT_EQ(v()->projectiles, 0);
            EXPECT_EQ(v()->projectile, nullptr);
            EXPECT_EQ(s->frame_model, 300 + 15 + (c.kind - 74)) << "the kind's vanish";
            EXPECT_FLOAT_EQ(s->scale[0], c.kind == 75 ? scale * 0.8f : scale);
        }
    }
    // The life: 180 frames in view, ending on the frame after it ran out.
    obj_shot_pool_init();
    // With the view this wide the shot cannot leave it in 180 frames, so the life alone decides
    // the end.
    kit_module_screen(-30000, 30000);
    v()->faces_right = 1;
    v()->attack_strength = 0;
    Fighter* shot = fighter13_spawn_projectile(f13(), 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    int frames = 0;
    while (view(shot)->state[0] == 1 && frames < 400) {
        run_shot(shot);
        ++frames;
    }
    EXPECT_EQ(frames, 181);
}

// Move 14's fall (step 3): a human's new punch or kick grabs only with forward or back held and
// the opponent away from the walls (the punch: step 6, animation 47, 4.0 up and -0.34375; the
// kick: step 12, animation 60, 5.5 up and -0.09375; both 2.0 toward the facing); otherwise the
// follow-up attack plays (the punch: step 17, animation 63 + strength; the kick: step 9, 55 +
// strength). Rising, a press does nothing.
TEST_F(Fighter13, TheLeapsFallGrabsOnlyWithADirectionHeldAndTheOpponentOffTheWalls) {
    KitFighter k = fighter13();
    // Lengthens the table so that entries 113 to 118 exist before they are changed. The opponent
    // stands 30 pixels ahead and 80 below, inside the 100 given to both half sizes, so range never
    // decides a row.
    k.hits.resize(121, k.hits[1]);
    for (int n = 113; n <= 118; ++n) { // the grabs' ranges reach 100 either way
        k.hits[size_t(n)].half_width = 100;
        k.hits[size_t(n)].half_height = 100;
    }
    load(k);
    struct Case {
        const char* name;
        uint16_t button, held;
        uint8_t strength, faces_right, wall, rising;
        uint8_t step;
        uint32_t animation;
    };
    // The follow-up animation adds the strength: a heavy punch gives 63 + 2 = 65 and a medium kick
    // 55 + 1 = 56. The last row holds a direction and presses a punch while rising, and must stay
    // in step 3 with animation 46.
    const Case cases[] = {
        {"punch, forward held", LIGHT_PUNCH, FORWARD, 0, 1, 0, 0, 6, 47},
        {"punch, back held, facing left", MEDIUM_PUNCH, BACK, 1, 0, 0, 0, 6, 47},
        {"punch, nothing held", HEAVY_PUNCH, 0, 2, 1, 0, 0, 17, 65},
        {"punch, the opponent at a wall", LIGHT_PUNCH, FORWARD, 0, 1, 1, 0, 17, 63},
        {"kick, back held", MEDIUM_KICK, BACK, 1, 1, 0, 0, 12, 60},
        {"kick, forward held, facing left", LIGHT_KICK, FORWARD, 0, 0, 0, 0, 12, 60},
        {"kick, nothing held", HEAVY_KICK, 0, 2, 0, 0, 0, 9, 57},
        {"kick, the opponent at a wall", MEDIUM_KICK, BACK, 1, 1, 2, 0, 9, 56},
        {"a punch while rising", LIGHT_PUNCH, FORWARD, 0, 1, 0, 1, 3, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 14, c.strength, 3);
        anim_set_fighter(f13(), 2, 46);
        v()->faces_right = v()->opponent_on_right = c.faces_right;
        v()->airborne = 1;
        v()->floor_y = 0;
        v()->x_fixed = 0;
        v()->y_fixed = 80 << 16;
        // A positive speed is upward, and its sign is what separates the rising row from the
        // falling ones.
        v()->speed_y = c.rising ? 0x10000 : -0x10000;
        v()->accel_y = v()->speed_x = v()->accel_x = 0;
        v()->attacking = 0;
        v()->throw_role = 0;
        v()->computer = 0;
        // A grab in the row before leaves the opponent held. Its state, role and throw protection
        // are cleared so that the wall is the one thing about it that differs between rows.
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->x_fixed = (c.faces_right ? 30 : -30) << 16;
        fighter(1)->y_fixed = 0;
        fighter(1)->airborne = 0;
        fighter(1)->throw_role = 0;
        fighter(1)->throw_invulnerable_time = 0;
        fighter(1)->at_wall = c.wall;
        kit_module_buttons(uint16_t(c.held | c.button), c.held, 0);
        step();
        EXPECT_EQ(v()->state[3], c.step);
        EXPECT_EQ(v()->animation_number, c.animation);
        const int grabbed = c.step == 6 || c.step == 12;
        EXPECT_EQ(fighter(1)->throw_role != 0, grabbed != 0) << "held only by a grab";
        if (!grabbed) {
            if (!c.rising) {
                EXPECT_EQ(v()->attacking, 1);
            }
            continue;
        }
        EXPECT_EQ(v()->speed_y, c.step == 6 ? 0x40000 : 0x58000);
        EXPECT_EQ(v()->accel_y, c.step == 6 ? -0x5800 : -0x1800);
        EXPECT_EQ(v()->speed_x, c.faces_right ? 0x20000 : -0x20000);
        EXPECT_EQ(v()->accel_x, 0);
    }
}

// The effects 79 to 83: the followers 21 pixels (times the scale) in front of the fighter with
// object animation 1 (79 fading out from 1.0 by 0.1 on frames without a cue, with the draw
// flags plus 0x20; 80 fading in from 0.0 to 1.0; 81 taking the fighter's colour); 82 showing
// object animation 17 at the fighter until its animation ends; 83 at the screen (its scroll, 88
// above the floor plus half the shake, draw group 7) for 9 frames, then until the clock runs.
TEST_F(Fighter13, TheEffectsFadeFollowAndWaitByTheirKinds) {
    obj_pool_init();
    // The two scales differ on purpose: the distance ahead uses the first, 21 * 2.0 = 42 pixels,
    // and the second would give 21.
    v()->scale[0] = 2.0f;
    v()->scale[1] = 1.0f;
    v()->x_fixed = 100 << 16;
    v()->y_fixed = 0;
    v()->floor_y = 10;
    v()->faces_right = 1;
    v()->draw_mode = 0x04;
    v()->frame_cue = 0;
    auto run = [](Object* o) { kit_module_run_kind(o); };
    const int32_t ahead = (100 + 42) << 16;
    // 79: the fade.
    Object* fade = fighter_object_spawn(f13(), 79, 0);
    ASSERT_NE(fade, nullptr);
    run(fade);
    EXPECT_EQ(int32_t(view(fade)->place_x), ahead);
    EXPECT_EQ(view(fade)->draw_flags, 0x24u);
    EXPECT_EQ(view(fade)->frame_model, 301) << "object animation 1";
    for (float c : view(fade)->colour)
        EXPECT_FLOAT_EQ(c, 1.0f);
    v()->frame_cue = 1;
    run(fade);
    EXPECT_FLOAT_EQ(view(fade)->colour[0], 1.0f) << "held on a cued frame";
    v()->frame_cue = 0;
    // The number of steps is found with the same float subtraction the fade makes. 0.1 has no
    // exact float value, so rounding decides whether ten steps reach 0 or one more is needed, and
    // a written count could be off by one.
    float expected = 1.0f;
    int fading = 0;
    while (expected > 0.0f) {
        expected -= 0.1f;
        ++fading;
    }
    for (int i = 0; i < fading; ++i) {
        EXPECT_EQ(view(fade)->substate, 1) << i;
        run(fade);
    }
    EXPECT_EQ(view(fade)->substate, 2) << "ended after its 0.1 steps to 0";
    EXPECT_EQ(view(fade)->active, 0);
    // 80: the win glow.
    Object* glow = fighter_object_spawn(f13(), 80, 1);
    ASSERT_NE(glow, nullptr);
    run(glow);
    EXPECT_FLOAT_EQ(view(glow)->colour[0], 0.0f);
    // More runs than the rise should need, so the check also shows that the value stops at 1.0 and
    // does not climb past it.
    for (int i = 0; i < 15; ++i)
        run(glow);
    EXPECT_FLOAT_EQ(view(glow)->colour[0], 1.0f) << "up to 1.0";
    v()->x_fixed = 50 << 16;
    run(glow);
    EXPECT_EQ(int32_t(view(glow)->place_x), (50 + 42) << 16) << "it follows";
    // 81: the knock-out glow takes the fighter's colour.
    Object* knockout = fighter_object_spawn(f13(), 81, 5);
    ASSERT_NE(knockout, nullptr);
    run(knockout);
    const float tint[3] = {0.25f, 0.5f, 0.75f};
    // The tint's three values go to colour[1] to colour[3], since colour[0] holds the fade value.
    // That is why tint[0], 0.25, is looked for in colour[1].
    memcpy(v()->tint, tint, sizeof tint);
    run(knockout);
    EXPECT_FLOAT_EQ(view(knockout)->colour[1], 0.25f);
    EXPECT_FLOAT_EQ(view(knockout)->colour[3], 0.75f);
    // 82: the intro's effect until the fighter's animation ends.
    anim_set_fighter(f13(), 2, 10);
    Object* intro = fighter_object_spawn(f13(), 82, 3);
    ASSERT_NE(intro, nullptr);
    run(intro);
    EXPECT_EQ(view(intro)->frame_model, 317) << "object animation 17";
    // Turned after the init, so the check below shows that the effect copies the facing on every
    // run and not just when it starts.
    v()->faces_right = 0;
    run(intro);
    EXPECT_EQ(view(intro)->faces_right, 0);
    EXPECT_EQ(int32_t(view(intro)->place_x), v()->x_fixed);
    int frames = 0;
    // The fighter's animation is stepped here, not the effect's: the effect is still in its show
    // step until it sees the fighter's animation ended. The limit of 20 keeps a fault from hanging
    // the test.
    while (!fighter_animation_ended(f13()) && frames++ < 20)
        anim_step_fighter(f13());
    run(intro);
    EXPECT_EQ(view(intro)->substate, 2);
    EXPECT_EQ(view(intro)->active, 0);
    // 83: the knock-out screen.
    StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    screen->scroll = 320;
    screen->shake_y = 6;
    game()->clock_hold = 1;
    Object* dark = fighter_object_spawn_in(f13(), 2, 83, 4);
    ASSERT_NE(dark, nullptr);
    run(dark);
    EXPECT_EQ(view(dark)->draw_group, 7);
    EXPECT_EQ(view(dark)->whole_x, 320);
    EXPECT_EQ(view(dark)->whole_y, 3 + 88 + 10);
    for (int i = 0; i < 12; ++i)
        run(dark);
    EXPECT_EQ(view(dark)->substate, 1) << "waits for the clock";
    game()->clock_hold = 0;
    run(dark);
    EXPECT_EQ(view(dark)->substate, 2);
    EXPECT_EQ(view(dark)->active, 0);
    // Its 9 frames: a fresh one ends on its tenth main frame with the clock running.
    Object* again = fighter_object_spawn_in(f13(), 2, 83, 4);
    ASSERT_NE(again, nullptr);
    run(again);
    frames = 0;
    // Counts runs exactly: once the substate changes, the && skips the increment. The init above
    // is not counted, so 10 means nine frames shown and the tenth run ending it.
    while (view(again)->substate == 1 && frames++ < 20)
        run(again);
    EXPECT_EQ(frames, 10);
}

TEST_F(Fighter13, AFullShotPoolAndAVariantPastTheTableMakeNoShot) {
    v()->projectiles = 0;
    // Variants 0 to 10 are the table, so 11 is the first number past it. It must give no shot and
    // leave the fighter's count alone.
    EXPECT_EQ(fighter13_spawn_projectile(f13(), 11), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    kit_fill_shot_pool();
    start_move(7, 1, 0);
    // With the pool full the spawn fails, yet the move still plays to its end in 5 frames rather
    // than waiting for a free shot.
    EXPECT_EQ(run_while_in_move(fighter13_special_steps, 20), 5);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter13, TheDiveKickNeedsAMediumKickAForwardJumpDownHeldAndMoreThan80Up) {
    struct Case {
        const char* name;
        uint8_t kick, strength, direction;
        uint16_t held;
        int16_t height;
        int dive;
    };
    // Held is a set of bits: 2 is down and 4 is forward, so 6 passes because the down bit is set,
    // and 4 alone does not. The height must be above 80, so 81 dives and 80 does not.
    const Case cases[] = {
        {"the dive kick", 1, 1, 1, 2, 81, 1},
        {"at exactly 80", 1, 1, 1, 2, 80, 0},
        {"down-forward counts as down", 1, 1, 1, 6, 100, 1},
        {"no down", 1, 1, 1, 4, 100, 0},
        {"a straight jump", 1, 1, 0, 2, 100, 0},
        {"a heavy kick", 1, 2, 1, 2, 100, 0},
        {"a medium punch", 0, 1, 1, 2, 100, 0},
    };
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (facing ? ", facing right" : ", facing left"));
            fighter_set_levels(f13(), 1, 0, 3, 1);
            v()->faces_right = uint8_t(facing);
            set_attack(0, c.kick, c.strength);
            v()->direction = c.direction;
            v()->held_for_moves = c.held;
            v()->floor_y = 0;
            v()->y_fixed = c.height * 0x10000;
            fighter13_jump_attack_start(f13());
            if (!c.dive) {
                EXPECT_NE(v()->attack_posture, 2);
                continue;
            }
            // The dive kick leaves the jump for level 5, the level of ground attacks, although the
            // fighter is in the air. Its movement is therefore set by fighter13_ground_attack,
            // called next, and not by the jump attack's steps.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x05\x00", 4), 0);
            EXPECT_EQ(v()->animation_bank, 3);
            EXPECT_EQ(v()->animation_number, 31);
            fighter13_ground_attack(f13());
            EXPECT_EQ(v()->speed_y, -0x4C000);
            EXPECT_EQ(v()->speed_x, facing ? 0x40000 : -0x40000);
            // No acceleration on either axis keeps the dive on a straight line, 4.0 across and
            // 4.75 down each frame.
            EXPECT_EQ(v()->accel_x, 0);
            EXPECT_EQ(v()->accel_y, 0);
        }
    }
}

// The two parts of the set-up follow the fighter's frames: kind 85 shows the object animation
// byte 18 names (started again each frame), kind 84 shows while byte 12 is set; both end with a
// team change.
TEST_F(Fighter13, TheSetUpsPartsFollowTheFramesBytesAndEndWithATeamChange) {
    KitFighter k = fighter13();
    // The tail begins at byte 12 of the frame, so tail[6] is byte 18. The first frame shows both
    // parts and the second hides both, which lets one flag, byte 12, tell what to expect of
    // either.
    KitAnimation& stand = k.banks[0][0];
    stand.frames[0].tail[0] = 1; // byte 12: the front part shows
    stand.frames[0].tail[6] = 4; // byte 18: the back part's animation 4
    stand.frames[1].tail[0] = 0;
    stand.frames[1].tail[6] = 0;
    load(k);
    obj_pool_init();
    fighter13_setup(f13());
    ASSERT_EQ(kit_live_objects(0, 0, 85), 1);
    ASSERT_EQ(kit_live_objects(0, 0, 84), 1);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    Object* back = nullptr;
    Object* front = nullptr;
    for (Object* o = lists->first[0]; o; o = view(o)->next) {
        if (view(o)->routine == 85) back = o;
        if (view(o)->routine == 84) front = o;
    }
    ASSERT_TRUE(back && front);
    EXPECT_EQ(view(front)->number, 2);
    anim_set_fighter(f13(), 0, 0);
    int back_shown = 0, back_hidden = 0, front_shown = 0, front_hidden = 0;
    for (int frame = 0; frame < 16; ++frame) {
        // Read before the parts run and before the fighter is stepped, so the expectation and the
        // parts look at the same frame.
        const int marked = hit_frame_byte(f13(), 12) != 0;
        kit_module_run_kind(back);
        kit_module_run_kind(front);
        // The first run of a part is its init, so what it shows is checked from the second run on.
        if (frame > 0) {
            if (marked) {
                back_shown += view(back)->active && view(back)->frame_model == 304;
                front_shown += view(front)->active;
            } else {
                back_hidden += !view(back)->active;
                front_hidden += !view(front)->active;
            }
        }
        anim_step_fighter(f13());
    }
    EXPECT_GT(back_shown, 4);
    EXPECT_GT(back_hidden, 4);
    EXPECT_GT(front_shown, 4);
    EXPECT_GT(front_hidden, 4);
    // A different character number in the record is how the parts notice a team change.
    v()->character = 9;
    kit_module_run_kind(back);
    kit_module_run_kind(back);
    kit_module_run_kind(front);
    EXPECT_EQ(kit_live_objects(0, 0, 85), 0);
    EXPECT_EQ(kit_live_objects(0, 0, 84), 0);
}

TEST_F(Fighter13, TheIntroSkipsForTheWinnerSideAndTheWinPoseReadsItsTable) {
    for (int winner = 0; winner < 2; ++winner) {
        fighter_set_levels(f13(), 1, 4, 0, 0);
        // A winner side equal to the fighter's own skips the intro straight to standing; -1
        // matches no side, so the intro plays.
        game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
        const uint16_t kept = random_pair();
        fighter13_intro_pose(f13());
        EXPECT_EQ(draws_since(kept), 0);
        if (winner) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        } else {
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_number, 36);
        }
    }
    struct Case {
        uint8_t draw;
        uint32_t animation;
    };
    // Draw 6 gives 44 again, so the entries repeat animations. Entry 15 is the last and holds 47;
    // 16 and 255 must read that entry instead of memory past the table.
    for (const Case& c : {Case{0, 44}, Case{5, 49}, Case{6, 44}, Case{15, 47}, Case{16, 47}, Case{255, 47}}) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f13(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        fighter13_win_pose(f13());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, c.animation) << "past the 16 entries: the last";
    }
    // The end mark's glow at the cue.
    obj_pool_init();
    fighter_set_levels(f13(), 1, 4, 2, 3);
    anim_set_fighter(f13(), 2, 0);
    // Six calls cover the animation's three frames of 2, with the cue on the middle one. That
    // frame lasts more than one call, so the count of 1 also shows that the glow is not made
    // twice.
    for (int i = 0; i < 6; ++i)
        fighter13_win_pose(f13());
    EXPECT_EQ(kit_live_objects(0, 0, 80), 1);
}

// The moves are numbered 0 to 15, so 16 is the first past the directory. Both the state bytes and
// the model must stay as they were, for a bad move number as for a bad step of a good move.
TEST_F(Fighter13, AMoveNumberPastTheDirectoryRunsNothing) {
    start_move(7, 16, 0);
    const uint32_t model = v()->frame_model;
    step();
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v()->frame_model, model);
    start_move(7, 8, 0, 9); // a step past the teleport's four
    step();
    EXPECT_EQ(v()->state[3], 9);
    EXPECT_EQ(v()->frame_model, model);
}

} // namespace

namespace {

// The teleport sets cancel_blocked (and at a wall pass_through); the engine's reset clears both
// once the move has ended.
TEST(Fighter13Commands, TheTeleportsMarksAreClearedTheFrameAfterTheMove) {
    // Runs a whole fight rather than the module's steps, because the marks are cleared by the
    // engine's frame and not by the move.
    kit_reset();
    KitFight fight(fighter13(), kit_fighter_standard(12), kit_module_fight_options());
    ASSERT_EQ(fight.ready(), 1);
    FighterView* f = fight.fighter(0);
    f->move_number = 0xFFFF;
    fight.press(0, kit_motion("b d db+PP", fight.faces_right(0)));
    int in_move = 0, blocked = 0, frames = 0;
    for (; frames < 200; ++frames) {
        fight.run(1);
        if (f->state[2] == 7 && f->move_number == 8) {
            ++in_move;
            // Collects the mark over the whole move, since it need not be set on the first frame
            // seen in it.
            blocked |= f->cancel_blocked;
        } else if (in_move) {
            break;
        }
    }
    // If the motion were not recognised, the loop would run out with no frame in the move and the
    // cleared marks below would prove nothing.
    ASSERT_GT(in_move, 10);
    EXPECT_EQ(blocked, 1);
    // The loop stopped on the first frame outside the move; the engine gets one more frame to
    // clear the marks.
    fight.run(1);
    EXPECT_EQ(f->cancel_blocked, 0);
    EXPECT_EQ(f->pass_through, 0);
    EXPECT_EQ(f->counts_as_crouching, 0);
    kit_reset();
}

} // namespace
