// Fighter 15's module on builder fighters: its set-up's two parts, the teleports' forms and the
// steps it shares with fighter 13 on its own record, the hop's cue counts, the shots by variant,
// the close punch's chain, the random draws of the computer, the intro and the win, and the
// bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 15 with 52 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), the hop's glides (13-15) looping with a cue each round, bank 3 up to the
// chain's follow-up (35), and 12 object and boxed animations (model 300 + n).
KitFighter fighter15(void) {
    KitFighter k = kit_fighter_standard(15);
    k.banks[2] = kit_animations(52, 3, 2, 200, 1);
    // Each glide goes back to its first frame instead of ending, so its cue comes round again and
    // the hop test can wait for a fourth or fifth one.
    for (int n = 13; n <= 15; ++n)
        k.banks[2][size_t(n)].loop_to = 0;
    // The standard bank is padded with copies of its first animation until index 35, the chain's
    // follow-up, exists.
    while (k.banks[3].size() < 36)
        k.banks[3].push_back(k.banks[3][0]);
    k.object_animations = kit_animations(12, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Drives the module's functions directly on one fighter record, without a running fight. step()
// calls the special moves' steps once and stands for one frame; the command test below uses a
// whole KitFight instead, because it needs input to be read.
class Fighter15 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter15());
        // The fixed seed gives every run the same random sequence.
        set_random(0x1357);
        kit_module_screen(-192, 400);
    }
    static Fighter* f15() { return record(0); }
    static void step() { fighter15_special_steps(f15()); }
    // Counts the steps spent while state[3] stays at r3 within a special (state[2] at 7 or more).
    // The test comes before each step, so the result is 0 when the move is already elsewhere, and
    // the limit of 400 ends a phase that never finishes.
    static int while_step(uint8_t r3) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < 400) {
            step();
            ++n;
        }
        return n;
    }
};

TEST_F(Fighter15, TheSetUpMakesExactlyTheTwoFollowingParts) {
    EXPECT_EQ(fighter_descriptors[15]->setup, fighter15_setup);
    EXPECT_EQ(fighter_descriptors[15]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[72], nullptr);
    EXPECT_NE(ObjectKindTable[73], nullptr);
    obj_pool_init();
    // Counted after the pool is emptied and before the set-up, so the rise of two belongs to the
    // set-up alone. One object each for 269 and 270 then leaves no room for a third kind.
    const int before = kit_live_objects(0, 0, 0);
    fighter15_setup(f15());
    EXPECT_EQ(kit_live_objects(0, 0, 0), before + 2);
    EXPECT_EQ(kit_live_objects(0, 0, 269), 1);
    EXPECT_EQ(kit_live_objects(0, 0, 270), 1);
}

TEST(Fighter15Commands, TheTeleportsFourFormsComeBeforeTheSpecialsOnTheirLists) {
    struct Case {
        const char* motion;
        uint16_t move;
        uint8_t kick, forward;
    };
    // Two punches also contain a single punch, so the same motion could match either entry: f d df
    // with PP must give move 12, and with P move 0. The kick and forward columns are read only for
    // move 12.
    const Case cases[] = {
        {"f d df+PP", 12, 0, 1}, {"f d df+P", 0, 0, 0},   {"f d df+KK", 12, 1, 1},
        {"b d db+PP", 12, 0, 0}, {"b d db+KK", 12, 1, 0}, {"qcf+P", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        kit_reset();
        KitFight fight(fighter15(), kit_fighter_standard(12), kit_module_fight_options());
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        // Move 0 is a valid result here, so the field starts at a value no row expects.
        f->move_number = 0xFFFF;
        fight.press(0, kit_motion(c.motion, fight.faces_right(0)));
        // Waits up to 30 frames for the special to start; the assertion after the loop tells a
        // start from a timeout.
        for (int i = 0; i < 30 && f->state[2] != 7; ++i)
            fight.run(1);
        ASSERT_EQ(f->state[2], 7);
        EXPECT_EQ(f->move_number, c.move);
        if (c.move != 12) continue;
        EXPECT_EQ(f->attack_is_kick, c.kick);
        // Direction is absolute, not relative to facing: a forward teleport takes the opponent's
        // side and a backward one the opposite.
        EXPECT_EQ(f->direction, c.forward ? f->opponent_on_right : !f->opponent_on_right);
    }
    kit_reset();
}

// The teleport on fighter 15's record runs fighter 13's steps with its own start (animation 42).
TEST_F(Fighter15, TheTeleportRunsTheSharedStepsWithItsOwnStart) {
    for (uint8_t kick : {0, 1}) {
        SCOPED_TRACE(kick ? "kicks" : "punches");
        start_move(7, 12, 0);
        v()->attack_is_kick = kick;
        v()->direction = 1;
        v()->at_wall = 0;
        step();
        EXPECT_EQ(v()->animation_number, 42);
        // Speeds are fixed point with 0x10000 as one unit, so kicks travel at 8 units a frame and
        // punches at 11.5.
        EXPECT_EQ(v()->speed_x, kick ? 0x80000 : 0xB8000);
        while_step(1);
        // The step that moves state[3] from 1 to 2 is the last one run by the call above, so the
        // added 1 counts it as part of this phase.
        EXPECT_EQ(1 + while_step(2), kick ? 31 : 46);
        EXPECT_EQ(while_step(3), 10);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    }
}

TEST_F(Fighter15, TheHopsCueCountsBringItDownAtTheFirstFourthOrFifthCue) {
    for (uint8_t strength = 0; strength < 3; ++strength) {
        SCOPED_TRACE(int(strength));
        start_move(7, 2, strength);
        v()->y_fixed = 0;
        v()->floor_y = 0;
        step();
        EXPECT_EQ(v()->speed_y, 0x40000);
        while_step(1);
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 13u + strength);
        int cues = 0, frames = 0;
        while (v()->state[3] == 2 && frames < 200) {
            // The cue is read before the step that answers it, so the cue that ends the glide is
            // counted too.
            cues += v()->frame_cue != 0;
            step();
            ++frames;
        }
        // Strength 0 comes down at cue 1, strength 1 at cue 4 and strength 2 at cue 5; the step is
        // not even, hence the special case.
        EXPECT_EQ(cues, strength == 0 ? 1 : strength + 3);
        EXPECT_EQ(v()->animation_number, 16);
    }
}

TEST_F(Fighter15, TheShotsBySpeedPlaceAndHits) {
    struct Case {
        uint8_t variant, strength;
        int32_t speed;
        int16_t health;
        uint8_t marks;
        uint32_t model;
    };
    // The model shows which object animation was chosen, as 300 plus its number: variant 1 at
    // strength 1 gives 304, animation 4. Variant 0 gains speed with strength, 3 units to 5, while
    // variant 5 keeps 8 units and model 310 at both strengths.
    const Case cases[] = {
        {0, 0, 0x30000, 0, 1, 300}, {0, 2, 0x50000, 0, 1, 302}, {1, 1, 0x40000, 0, 1, 304},
        {2, 0, 0x50000, 2, 0, 306}, {4, 2, 0x50000, 4, 0, 306}, {5, 0, 0x80000, 4, 0, 310},
        {5, 2, 0x80000, 4, 0, 310},
    };
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " strength " << int(c.strength)
                                            << (facing ? " facing right" : " facing left"));
            // The pool and the owner's count are cleared for each case, so the count of 1 below
            // comes from this spawn. It is already 1 before the shot has run once.
            obj_shot_pool_init();
            v()->projectiles = 0;
            v()->faces_right = uint8_t(facing);
            v()->attack_strength = c.strength;
            v()->x_fixed = 0;
            v()->y_fixed = 0;
            // A scale other than 1 proves that the spawn offsets are scaled: 87 becomes 130.5
            // units ahead and 64 becomes 96 up. The fighter stands at zero, so the shot's position
            // is the offset itself.
            v()->scale[0] = v()->scale[1] = 1.5f;
            Fighter* shot = fighter15_spawn_projectile(f15(), c.variant);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(v()->projectiles, 1);
            run_shot(shot);
            FighterView* s = view(shot);
            EXPECT_EQ(s->speed_x, facing ? c.speed : -c.speed);
            EXPECT_EQ(s->health, c.health) << "the engine's rule: health + 1 hits";
            EXPECT_EQ(s->projectile_marks[0], c.marks);
            EXPECT_EQ(s->frame_model, c.model);
            const int32_t ahead = int32_t(87.0f * 1.5f * 65536.0f);
            // Checked after the shot's first run, so that run must place the shot without yet
            // adding its speed.
            EXPECT_EQ(s->x_fixed, facing ? ahead : -ahead);
            EXPECT_EQ(s->y_fixed, int32_t(64.0f * 1.5f * 65536.0f));
            if (c.health) {
                // Puts the shot by hand into the state with collision off. It must turn collision
                // back on in its third run, counting the run that does so.
                s->state[1] = 1;
                s->collides = 0;
                int paused = 0;
                while (s->collides == 0 && paused < 10) {
                    run_shot(shot);
                    ++paused;
                }
                EXPECT_EQ(paused, 3);
            }
            int frames = 0;
            while (s->state[0] == 1 && frames < 400) {
                run_shot(shot);
                ++frames;
            }
            // The loop stops as soon as state[0] leaves 1; the owner's count is checked only after
            // this further run, which completes the shot's end.
            run_shot(shot);
            EXPECT_EQ(v()->projectiles, 0);
        }
    }
    // A variant past the six runs nothing.
    obj_shot_pool_init();
    Fighter* odd = fighter15_spawn_projectile(f15(), 6);
    ASSERT_NE(odd, nullptr);
    run_shot(odd);
    EXPECT_EQ(view(odd)->state[0], 0);
}

TEST_F(Fighter15, TheCloseMediumPunchChainsForAHumanOnHeavyPunchWithNoDirection) {
    struct Case {
        const char* name;
        uint8_t computer, connected;
        uint16_t saved, pressed, held;
        int chains;
    };
    // A non-zero saved press replaces this frame's buttons altogether: 0x100 saved blocks the
    // chain even though 0x400 is newly pressed. With nothing saved, 0x404 held fails because of
    // the direction bit beside the punch.
    const Case cases[] = {
        {"pressed now", 0, 1, 0, 0x400, 0x400, 1},
        {"from the saved press", 0, 1, 0x400, 0, 0, 1},
        {"the saved press wins over this frame's", 0, 1, 0x100, 0x400, 0x400, 0},
        {"with a direction held", 0, 1, 0, 0x400, 0x404, 0},
        {"not connected", 0, 0, 0, 0x400, 0x400, 0},
        {"a computer", 1, 1, 0, 0x400, 0x400, 0},
        {"a medium punch", 0, 1, 0, 0x200, 0x200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f15(), 1, 0, 5, 0);
        set_attack(0, 0, 1);
        // 47 is the last distance that gives the close punch, animation 2; the end of this test
        // shows 48 giving animation 3.
        v()->distance = 47;
        v()->held_for_moves = 0;
        // The first call starts the punch and the second decides on the chain, so the case's
        // inputs are set between the two.
        fighter15_ground_attack(f15());
        ASSERT_EQ(v()->state[3], 3);
        ASSERT_EQ(v()->animation_number, 2);
        v()->computer = c.computer;
        v()->connected = c.connected;
        v()->pressed_saved = c.saved;
        // The second value is what was held without the new presses: 0x404 held with 0x400 pressed
        // leaves 0x004, a direction held before the punch came.
        kit_module_buttons(c.held, uint16_t(c.held & ~c.pressed), 0);
        fighter15_ground_attack(f15());
        if (c.chains) {
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_bank, 3);
            EXPECT_EQ(v()->animation_number, 35);
            // The hit and the saved press are both used up, so neither carries over into the
            // follow-up.
            EXPECT_EQ(v()->connected, 0);
            EXPECT_EQ(v()->pressed_saved, 0);
        } else {
            EXPECT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->animation_number, 2);
        }
    }
    // At 48 the far medium punch, which never chains.
    fighter_set_levels(f15(), 1, 0, 5, 0);
    set_attack(0, 0, 1);
    v()->distance = 48;
    fighter15_ground_attack(f15());
    EXPECT_EQ(v()->state[3], 1);
    EXPECT_EQ(v()->animation_number, 3);
}

TEST_F(Fighter15, TheComputersAnswersAndItsDrawForTheAirHop) {
    for (int i = 0; i < 8; ++i) {
        const uint16_t kept = random_pair();
        v()->move_number = 3;
        EXPECT_EQ(fighter15_cpu_move_ready(f15()), 1);
        EXPECT_EQ(draws_since(kept), 1);
        // Rewinding to the kept state replays the draw the module made, so the expected move
        // follows the generator instead of a fixed list. An odd draw turns move 3 into 15.
        set_random(kept);
        const int odd = matchobj_random() & 1;
        EXPECT_EQ(v()->move_number, odd ? 15 : 3);
    }
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    // Moves 1, 9, 4 and 14 are refused while a shot is live. Moves 4 and 11 are accepted at 56 of
    // meter and moves 7 and 14 at 168, with 167 just short for move 7. Moves 8, 15 and 19 are
    // refused even at 168.
    const Case cases[] = {
        {0, 1, 0, 1},    {2, 1, 0, 1},    {1, 1, 0, 0},   {9, 1, 0, 0},    {9, 0, 0, 1},    {4, 0, 56, 1},
        {4, 1, 56, 0},   {4, 0, 0, 0},    {6, 0, 0, 1},   {7, 0, 168, 1},  {7, 0, 167, 0},  {11, 1, 56, 1},
        {14, 0, 168, 1}, {14, 1, 168, 0}, {8, 0, 168, 0}, {15, 0, 168, 0}, {19, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " shots " << int(c.projectiles) << " meter " << c.meter);
        const uint16_t kept = random_pair();
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        v()->airborne = 0;
        EXPECT_EQ(fighter15_cpu_move_ready(f15()), c.answer);
        // These answers must leave the random sequence untouched; an extra draw would shift every
        // later one.
        EXPECT_EQ(draws_since(kept), 0);
    }
    for (uint16_t move : {12, 16, 17, 18}) {
        v()->move_number = move;
        v()->computer_walk_direction = 1;
        v()->faces_right = 1;
        v()->attack_strength = 1;
        v()->attack_is_kick = 1;
        // The answer also sets the move's form: attack_is_kick goes in as 1 and must come out as
        // 0.
        EXPECT_EQ(fighter15_cpu_move_ready(f15()), 1);
        EXPECT_EQ(v()->direction, 0);
        EXPECT_EQ(v()->attack_is_kick, 0);
    }
}

TEST_F(Fighter15, TheIntroAndTheWinDrawOnceEach) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        fighter_set_levels(f15(), 1, 4, 2, 2);
        v()->win_pose_draw = uint8_t(i * 3);
        const uint16_t kept = random_pair();
        cues.mark();
        fighter15_win_pose(f15());
        // The single draw is for the voice; the pose comes from win_pose_draw and uses none.
        EXPECT_EQ(draws_since(kept), 1);
        set_random(kept);
        EXPECT_EQ(cues.count_own(19), (matchobj_random() & 1) ? 0 : 1) << "voice 19 on an even draw";
        const uint8_t entries[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
        // The values 0, 3, 6, 9, 12 and 15 reach the table's last entry and pick entries 0 and 3
        // in turn, so the animations are 44 and 47.
        EXPECT_EQ(v()->animation_number, 44u + entries[i * 3 < 16 ? i * 3 : 15]);
    }
    // The intro: the winner side stands at once; otherwise one draw once the intros are let go.
    for (int winner = 0; winner < 2; ++winner) {
        fighter_set_levels(f15(), 1, 4, 0, 0);
        // With -1 neither side is the winner, so the full intro plays; the winner goes straight to
        // standing in the first call.
        game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
        game()->intros_held = 1;
        const uint16_t kept = random_pair();
        fighter15_intro_pose(f15());
        if (winner) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->animation_number, 36);
        fighter15_intro_pose(f15());
        EXPECT_EQ(v()->state[3], 1) << "held";
        game()->intros_held = 0;
        fighter15_intro_pose(f15());
        EXPECT_EQ(v()->state[3], 2);
        // Counted over all three calls, so waiting while held must not draw again each frame.
        EXPECT_EQ(draws_since(kept), 1);
    }
}

TEST_F(Fighter15, AMoveNumberPastTheDirectoryRunsNothing) {
    start_move(7, 19, 0);
    const uint32_t model = v()->frame_model;
    step();
    // The state is still the one start_move left, with state[3] at 0: the move neither began nor
    // fell back to standing.
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v()->frame_model, model);
}

} // namespace
