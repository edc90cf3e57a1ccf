// Fighter 11's module on builder fighters: the normals, the uppercut's slide, the dive's two hits,
// the leap's punches, bounces and kick-out, the standing wave's wait (and its way out with no
// wave made), the super wave's hit rows, the hop kick's repeat into the follow-up, the held
// throw's mashing, the computer's answers, the intros by opponent, the win poses' draws and the
// tables read by record bytes; the super checked before the uppercut its motion contains.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter11.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 11 with 90 special animations of four frames of 1 that end, each frame's model naming
// its animation (200 + n); bank 0 up to animation 89 (ending, model 100 + n); 24 object and
// boxed animations.
KitFighter fighter11(void) {
    // The standard fighter supplies whatever this builder does not set. The tests tell which
    // animation ran by animation number or by model, so the model numbers of the banks must stay
    // apart: 100 + n for bank 0's added poses, 200 + n for bank 2, and plain n for objects.
    KitFighter k = kit_fighter_standard(11);
    k.banks[2] = kit_animations(90, 4, 1, 200);
    std::vector<KitAnimation> poses = kit_animations(90, 3, 1, 100);
    // Appends only the poses the standard bank lacks, so its own entries keep their place and
    // number. The bank then holds at least 90, which makes the fixed indices below valid.
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    // These poses are replaced even where the standard fighter already has them, because the intro
    // and win pose tests wait for their ends and count their three frames of 1.
    for (int n : {36, 44, 45, 46, 47, 48, 49, 84, 85})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    // Win pose n plays animation 44 + n, so pose 2 is animation 46. The cue sits on its second
    // frame, after the pose has visibly started.
    k.banks[0][46].frames[1].cue = 1; // win pose 2's part
    // Models start from 0 here, so an object's frame_model is its animation number. The super wave
    // test reads 3, 9 and 21 straight from it.
    k.object_animations = kit_animations(24, 3, 4, 0);
    k.boxed_animations = k.object_animations;
    return k;
}
// Animation n of bank 2 as frames of 1 with these cues.
void set_cues(KitFighter& k, int n, std::initializer_list<uint8_t> cues) {
    // Only the frames are replaced; the animation's other fields, such as where it loops to, stay
    // as the builder set them. The number of cues is therefore also the animation's length in game
    // frames.
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.clear();
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = c;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
}

// The fixture loads a fresh fighter 11 with a fixed random state and a screen from -400 to 400
// before every test. The helpers then put side 0's record straight into a given move and step, so
// a test can begin in the middle of a move without playing what leads up to it. A test that does
// this must set by hand the timers and heights the skipped steps would have left.
class Fighter11 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter11());
        set_random(0x1234);
        kit_module_screen(-400, 400);
    }
    static Fighter* f11() { return record(0); }
    static void step() { fighter11_special_steps(f11()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        // Many tests start several moves in a loop on the same record. A connection left from the
        // previous case would be read by the new move as a hit of its own.
        v()->connected = 0;
    }
    static int while_step(uint8_t s, int n = 200) {
        int frames = 0;
        // Three ways out: the move goes to another step, the record leaves the special levels (7
        // and 8), or n frames pass. The last one turns a move that hangs into a failed expectation
        // instead of an endless loop.
        while (v()->state[3] == s && v()->state[2] >= 7 && frames < n) {
            step();
            ++frames;
        }
        return frames;
    }
    // Side 0's command check fed the held words a frame at a time, whatever state it is in.
    static void feed_all(const std::vector<uint16_t>& held) {
        // Two histories are kept because the input words need both last frame's held buttons and
        // last frame's new presses. With BACK followed by BACK and a kick, the second frame's new
        // press is the kick alone, since BACK is masked out by before.
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t w : held) {
            kit_module_buttons(w, before, pressed_before);
            v()->held_for_moves = w;
            // Must come before the next line, which overwrites the held word this mask needs.
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter11_command_check(f11());
        }
    }
    // In the air, high above the floor.
    static void in_the_air(int32_t height = 150) {
        v()->floor_y = 0;
        // Positions are 16.16 fixed point: the whole pixels are in the upper half, so 150 is
        // stored as 0x960000.
        v()->y_fixed = height << 16;
        v()->airborne = 1;
    }
};

// The attack number doubles as the animation number, so one value shows which normal was chosen.
// Cases sit on both sides of a limit: the light punch is close at 31 and far at 32, the heavy
// punch close at 67 and far at 68. A held word of 4 is forward, which turns the medium kick into
// attack 30 but leaves the heavy kick at its close attack 10.
TEST_F(Fighter11, TheNormalsChooseByDistanceAndTheForwardMediumKick) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint32_t attack;
    };
    const Case cases[] = {
        {"light punch close at 31", 0, 0, 0, 31, 0, 0},   {"light punch far at 32", 0, 0, 0, 32, 0, 1},
        {"heavy punch close at 67", 0, 0, 2, 67, 0, 4},   {"heavy punch far at 68", 0, 0, 2, 68, 0, 5},
        {"medium kick close at 47", 0, 1, 1, 47, 0, 8},   {"heavy kick far at 54", 0, 1, 2, 54, 0, 11},
        {"medium kick with forward", 0, 1, 1, 10, 4, 30}, {"heavy kick with forward", 0, 1, 2, 10, 4, 10},
        {"crouching medium punch", 1, 0, 1, 10, 0, 13},   {"a crouching posture of 2", 2, 1, 0, 10, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the attack back to step 0, since the case before left it in step 1 and a started
        // attack would not choose again.
        fighter_set_levels(f11(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter11_ground_attack(f11());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack);
        // The posture may be 2, but crouching is stored as 0 or 1, so any posture other than 0 has
        // to give 1.
        EXPECT_EQ(v()->crouching, c.posture ? 1 : 0);
    }
    // The standing kick moves 2 pixels forward on its cued frames only.
    for (int facing = 0; facing < 2; ++facing) {
        // Step 1 this time: the attack is already running, so the call carries out the movement of
        // a frame instead of choosing a normal. The cue is written by hand to make this a cued
        // frame.
        fighter_set_levels(f11(), 1, 0, 5, 1);
        set_attack(0, 1, 0);
        v()->faces_right = uint8_t(facing);
        v()->x_fixed = 0;
        v()->frame_cue = 1;
        fighter11_ground_attack(f11());
        EXPECT_EQ(v()->x_fixed, (facing ? 2 : -2) << 16);
    }
}

// Animations 10, 11 and 12 belong to the three strengths and get the same cues, so the slide can
// be compared while the rise differs. The start shows the first frame; the next four steps then
// meet cues 0x80, 0x81, 0 and 1. The first two slide 6 pixels each, the third stays, and the
// fourth leaves step 1 for the rise. That gives positions 6, 12, 12, 12, negated when facing left.
TEST_F(Fighter11, TheUppercutSlidesOnlyOnCuesWithBit7ThenRisesByStrength) {
    KitFighter k = fighter11();
    for (int n : {10, 11, 12})
        set_cues(k, n, {0, 0x80, 0x81, 0, 0x01, 0});
    load(k);
    // In 16.16 these are 5, 6 and 7.5 pixels a frame upwards for light, medium and heavy.
    const int32_t rises[] = {0x50000, 0x60000, 0x78000};
    for (uint8_t s = 0; s < 3; ++s) {
        for (int facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message()
                         << "strength " << int(s) << (facing ? " facing right" : " facing left"));
            v()->faces_right = uint8_t(facing);
            v()->x_fixed = 0;
            start_move(7, 1, s);
            step();
            EXPECT_EQ(v()->speed_x, facing ? 0x60000 : -0x60000);
            std::vector<int32_t> xs;
            while (v()->state[3] == 1) {
                step();
                // Shifting out the fraction leaves whole pixels. The position is stored after the
                // step, so the frame that starts the rise is part of the list too.
                xs.push_back(v()->x_fixed >> 16);
            }
            const int32_t d = facing ? 6 : -6;
            // Frames with cues 0x80 and 0x81 slide; the plain frame and the cue of 1 do not.
            EXPECT_EQ(xs, (std::vector<int32_t>{d, 2 * d, 2 * d, 2 * d}));
            EXPECT_EQ(v()->speed_y, rises[s]);
            // The forward speed drops from the slide's 6 pixels a frame to 1.5 for the rise, and
            // the pull of 0x6000 is three eighths of a pixel per frame.
            EXPECT_EQ(v()->speed_x, facing ? 0x18000 : -0x18000);
            EXPECT_EQ(v()->accel_y, -0x6000);
        }
    }
}

// The hit count and the spent mark are separate: a third connecting frame still raises the count
// to 3, while the attack is already spent from the second. The second half checks the landing,
// which picks animation 77 after a hit and 78 without one.
TEST_F(Fighter11, TheDiveHitsAtMostTwiceAndLandsByWhetherItConnected) {
    for (int hits : {1, 2, 3}) {
        SCOPED_TRACE(hits);
        in_the_air();
        start_move(7, 12, 1);
        step();
        EXPECT_EQ(v()->speed_x, 0x42000);
        EXPECT_EQ(v()->speed_y, -0x30000);
        for (int i = 0; i < hits; ++i) {
            // Set again before each step, as a new connection on that frame, so one pass of the
            // loop is one hit.
            v()->connected = 1;
            step();
        }
        EXPECT_EQ(v()->fighter11_hits, hits);
        EXPECT_EQ(v()->attack_spent, hits >= 2 ? 1 : 0) << "the second hit spends the attack";
        // Cleared by hand so that the next round does not begin with the mark a second hit left
        // behind.
        v()->attack_spent = 0;
    }
    // Landing after a hit (connected still set) or without one; the dive moves on cued frames.
    KitFighter k = fighter11();
    set_cues(k, 82, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    load(k);
    for (int connected : {0, 1}) {
        // Two pixels above the floor with a fall of 4 pixels a frame, so the landing comes well
        // within the loop's limit of 20.
        in_the_air(2);
        start_move(7, 12, 0);
        step();
        v()->speed_y = -0x40000;
        // Chosen after the start step, because that step picks its own animation. This restarts
        // the fall on the one whose frames are cued.
        anim_set_fighter(f11(), 2, 82);
        v()->connected = uint8_t(connected);
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 20) {
            step();
            // Written again after every step so that the landing reads the case's own value,
            // whichever frame it falls on.
            v()->connected = uint8_t(connected);
        }
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->animation_number, connected ? 77u : 78u);
    }
}

TEST_F(Fighter11, TheLeapsPunchesBounceAndAKickAfterTenFramesIsTheKickOut) {
    KitFighter k = fighter11();
    // Step 1 of the leap waits in animation 36; the cue on its second frame is what gives the
    // take-off something to react to.
    set_cues(k, 36, {0, 1, 0});
    load(k);
    // Fills the six button words with one word set and the others 0, so a press carries no other
    // button with it. The word stays until the next call, hence the press(0) after each step that
    // should see it once.
    auto press = [](uint16_t word) {
        const uint16_t words[6] = {0, 0, word, 0, 0, 0};
        memcpy(v()->buttons_by_position, words, sizeof words);
    };
    // Three punches: each connection bounces up 5.5; the first two return to the air step with
    // animations 44 and 45 (46 less the punches left), the last falls from its bounce.
    v()->floor_y = 0;
    v()->y_fixed = 0;
    start_move(7, 14, 1);
    step();
    while_step(1);
    ASSERT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->speed_y, 0x70000);
    std::vector<uint32_t> returns;
    // The count starts at 3 and drops at each punch. After the first, 2 are left and the return
    // uses 46 - 2 = 44; after the second, 1 is left and it uses 45; after the third, none are left
    // and the move stays in step 8.
    for (int punch = 0; punch < 3; ++punch) {
        SCOPED_TRACE(punch);
        press(MEDIUM_PUNCH);
        step();
        // Released before the connection steps, so the same press cannot start another punch when
        // the move is back in the air step.
        press(0);
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->action_timer_2, 2 - punch);
        v()->connected = 1;
        step();
        EXPECT_EQ(v()->state[3], 8);
        EXPECT_EQ(v()->speed_y, 0x58000 + v()->accel_y) << "the bounce, then one frame's pull";
        // The step before this one entered 8 and bounced; this one shows whether 8 gives way to
        // the air step or goes on falling.
        step();
        if (v()->state[3] == 2) returns.push_back(v()->animation_number);
    }
    EXPECT_EQ(returns, (std::vector<uint32_t>{44, 45}));
    EXPECT_EQ(v()->state[3], 8);
    int frames = 0;
    while (v()->state[3] == 8 && frames++ < 400)
        step();
    EXPECT_EQ(v()->state[3], 3) << "landed after a punch";
    EXPECT_EQ(v()->animation_number, 39u);

    // A kick in the first ten frames of the air step does nothing; from the eleventh it is the
    // kick-out; after a punch it is never one.
    struct Case {
        int kick_frame;
        int punch_first;
        uint8_t step;
    };
    // The timer of 10 must run out first, so the kick on frame 10 finds the leap still in step 2
    // and the one on frame 11 enters step 9. The third case kicks equally late but has a punch
    // behind it.
    for (const Case& c : {Case{10, 0, 2}, Case{11, 0, 9}, Case{11, 1, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << "kick on frame " << c.kick_frame << (c.punch_first ? " after a punch" : ""));
        in_the_air(300);
        start_move(7, 14, 0, 2);
        // The start and take-off are skipped here, so the delay before a kick counts and the
        // number of punches left are set by hand.
        v()->action_timer = 10;
        v()->action_timer_2 = 3;
        v()->speed_y = 0x10000;
        v()->fighter11_plunge_punch = uint8_t(c.punch_first);
        for (int f = 1; f <= c.kick_frame; ++f) {
            press(f == c.kick_frame ? LIGHT_KICK : 0);
            // Stepped only while in the air step, so the result is the step the kick itself led to
            // and not something that followed it.
            if (v()->state[3] == 2) step();
        }
        press(0);
        // A table value of 4 marks the case after a punch, where the kick is ignored: the step
        // expected there is 2.
        EXPECT_EQ(v()->state[3], c.step == 4 ? 2 : c.step);
        if (c.step == 9) {
            // The kick-out drops the forward speed altogether and falls under its own pull of five
            // sixteenths of a pixel per frame.
            EXPECT_EQ(v()->speed_x, 0);
            EXPECT_EQ(v()->accel_y, -0x5000);
            EXPECT_EQ(v()->animation_number, 51u);
        }
    }
}

// The punch has to bounce from a shot as well as from the opponent. The shot is given fighter 11's
// own hurt boxes and put at the same position, so the boxes overlap and the cases differ only in
// the shot's state.
TEST_F(Fighter11, APunchStrikingAShotsHurtBoxBouncesAsAConnectionDoes) {
    KitFighter k = fighter11();
    KitHit hit;
    hit.half_width = 40;
    hit.half_height = 40;
    k.hits.resize(2);
    k.hits[1] = hit;
    // Every frame of the punch uses hit row 1, the box of 40 by 40 above, so the result does not
    // depend on which frame is showing.
    for (KitFrame& f : k.banks[2][43].frames)
        f.attack = 1;
    load(k);
    in_the_air(100);
    v()->x_fixed = 0;
    start_move(7, 14, 0, 4);
    anim_set_fighter(f11(), 2, 43);
    // The opponent's shot at the fighter: its first hurt box under the punch.
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
    ASSERT_NE(shot, nullptr);
    // The shot's parent is the other side's fighter, which makes it an enemy shot for the punch.
    view(shot)->parent = record(1);
    view(shot)->routine = 0;
    view(shot)->state[0] = 1;
    view(shot)->active = 1;
    view(shot)->x_fixed = v()->x_fixed;
    view(shot)->y_fixed = v()->y_fixed;
    view(shot)->faces_right = 0;
    hit_select_box_set(shot, 0);
    // An allocated shot has no box data of its own here, so it borrows the fighter's tables and
    // current set.
    view(shot)->hurt_box_tables[0] = view(f11())->hurt_box_tables[0];
    view(shot)->hurt_boxes = view(f11())->hurt_boxes;
    // Without a hurt box the three cases that expect no bounce would pass for the wrong reason.
    ASSERT_NE(hit_first_hurt_box(shot), nullptr) << "the shot carries the builder's hurt box set";
    struct Case {
        const char* name;
        uint8_t active, invulnerable, level0;
        uint8_t step;
    };
    const Case cases[] = {{"a shot in play", 1, 0, 1, 8},
                          {"an inactive shot", 0, 0, 1, 4},
                          {"an invulnerable shot", 1, 1, 1, 4},
                          {"a shot at its end", 1, 0, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends in step 8, so the punch is put back to step 4 and its animation
        // restarted before every case.
        go(f11(), 4);
        anim_set_fighter(f11(), 2, 43);
        view(shot)->active = c.active;
        view(shot)->invulnerable = c.invulnerable;
        view(shot)->state[0] = c.level0;
        step();
        EXPECT_EQ(v()->state[3], c.step);
    }
}

// Step 3 has two ways out. With a wave made, the fighter waits until the wave itself reports its
// end through fighter11_waveshot_over. With none made there is nobody to report, so the move looks
// at whether a wave is out and goes on. Animations 63 and 65 are 63 + strength for strengths 0 and
// 2.
TEST_F(Fighter11, TheStandingWaveWaitsForItsEndReportOrGoesOnWithNoWaveOut) {
    KitFighter k = fighter11();
    set_cues(k, 60, {0, 1, 0});
    load(k);
    // A wave made: the move holds in step 3 until the wave's end animation has played.
    start_move(7, 10, 0);
    v()->projectiles = 0;
    step();
    while_step(1);
    while_step(2);
    ASSERT_EQ(v()->state[3], 3);
    ASSERT_EQ(shots(134).size(), 1u);
    EXPECT_EQ(v()->projectiles, 1);
    Fighter* wave = shots(134)[0];
    // The wave and the fighter are run separately in this test; this first run is the wave's own
    // start.
    run_shot(wave);
    for (int i = 0; i < 20; ++i) {
        step();
        EXPECT_EQ(v()->state[3], 3) << "held while the wave plays";
    }
    v()->special_move_flag = 1; // the owner's next move cuts the wave short
    int frames = 0;
    // Only the wave is run here, so the report and the count going back to 0 can come from nothing
    // but the wave.
    while (v()->fighter11_waveshot_over == 0 && frames++ < 40)
        run_shot(wave);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(view(wave)->active, 0);
    step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->animation_number, 63u);

    // With the shot pool full no wave is made: the move leaves step 3 the next frame.
    obj_shot_pool_init();
    // Every slot is taken, so the allocation for the wave fails and the projectile pointer stays
    // null.
    kit_fill_shot_pool();
    v()->projectiles = 0;
    // Starts in step 2, past the step that chooses the animation, so animation 60 with its cue is
    // set by hand next.
    start_move(7, 10, 2, 2);
    anim_set_fighter(f11(), 2, 60);
    while_step(2);
    ASSERT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    step();
    EXPECT_EQ(v()->state[3], 4) << "no wave of the fighter's is out";
    EXPECT_EQ(v()->animation_number, 65u);
}

// The variant passed to the spawn is strength + 1, giving routine 133 with 2, 3 or 4 hits held in
// health. A wave ended by a hit and one that ran out of time show different end animations, 21 +
// strength and 9 + strength, and both ways are followed here.
TEST_F(Fighter11, TheSuperWaveTakesStrengthPlusTwoHitRowsAndEndsByHowItEnded) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        // Removes the wave of the level before, so each level starts with an empty pool and a
        // count of 0.
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = level;
        Fighter* wave = fighter11_spawn_projectile(f11(), uint8_t(level + 1));
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(view(wave)->routine, 133u);
        EXPECT_EQ(v()->projectiles, 1);
        run_shot(wave);
        EXPECT_EQ(view(wave)->health, level + 2);
        EXPECT_EQ(view(wave)->speed_x, 0x30000);
        EXPECT_EQ(view(wave)->action_timer, 180);
        EXPECT_EQ(view(wave)->frame_model, 0u + 3 + level) << "boxed animation 3 + strength";
        // A hit that ended it (the engine's end): animation 21 + strength, the count given back.
        view(wave)->state[0] = 2;
        run_shot(wave);
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(view(wave)->collides, 2);
        EXPECT_EQ(view(wave)->frame_model, 0u + 21 + level);
    }
    // A wave that ran its 180 frames out ends with animation 9 + strength.
    obj_shot_pool_init();
    v()->attack_strength = 0;
    KitFighter k = fighter11();
    // The usual boxed animation lasts 3 frames of 4, just 12 in all. This one has 250 frames of 1
    // and the same model, 3.
    k.boxed_animations[3] = kit_animations(1, 250, 1, 3)[0]; // longer than its 180 frames
    load(k);
    // At 3 pixels a frame the wave covers 540 in its 180 frames, more than the usual edge at 400.
    // The wider screen lets the timer end it first.
    kit_module_screen(-1000, 1000);
    Fighter* wave = fighter11_spawn_projectile(f11(), 1);
    ASSERT_NE(wave, nullptr);
    int frames = 0;
    while (view(wave)->state[0] <= 1 && frames++ < 300)
        run_shot(wave);
    EXPECT_EQ(frames, 182) << "the init, 180 frames and the one it was already 0";
    run_shot(wave);
    EXPECT_EQ(view(wave)->frame_model, 9u);
}

// The repeat is noted in the air and used at the landing. The command check stores the request and
// the kick's strength without changing the move, and the step that touches the floor then switches
// to move 11 at step 0. The animation, 66 + strength, is chosen one step later. The hop starts at
// strength 0, so a result of 1 or 2 must come from the second kick.
TEST_F(Fighter11, TheHopKickRepeatedInTheAirBecomesTheFollowUpAtTheRepeatsStrength) {
    struct Case {
        uint16_t kick;
        uint8_t strength;
    };
    for (const Case& c : {Case{LIGHT_KICK, 0}, Case{MEDIUM_KICK, 1}, Case{HEAVY_KICK, 2}}) {
        SCOPED_TRACE(c.kick);
        start_move(7, 2, 0, 2);
        v()->fighter11_galekick_again = 0;
        in_the_air(30);
        // Down, down-back, back + the kick, by facing (the fighter faces right: back is left).
        feed_all({DOWN, DOWN_BACK, BACK, uint16_t(BACK | c.kick)});
        EXPECT_EQ(v()->fighter11_galekick_again, 1);
        EXPECT_EQ(v()->fighter11_galekick_strength, c.strength);
        EXPECT_EQ(v()->move_number, 2) << "the check went on without starting a move";
        // A fall of 32 pixels a frame from a height of 30 reaches the floor in the single step
        // that follows.
        v()->speed_y = -0x200000;
        step();
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->move_number, 11);
        EXPECT_EQ(v()->attack_strength, c.strength);
        EXPECT_EQ(v()->state[3], 0);
        step();
        EXPECT_EQ(v()->animation_number, 66u + c.strength);
        EXPECT_EQ(v()->counts_as_crouching, 1);
    }
    // On the ground the repeat is not taken.
    start_move(7, 2, 0, 1);
    // The same input as above, but with the fighter on the floor, so the height is the one thing
    // that can refuse it.
    v()->airborne = 0;
    v()->fighter11_galekick_again = 0;
    feed_all({DOWN, DOWN_BACK, BACK, uint16_t(BACK | LIGHT_KICK)});
    EXPECT_EQ(v()->fighter11_galekick_again, 0);
}

TEST_F(Fighter11, ThePunchThrowIsShortenedByMashingAndEndsAtTheVictimsKnockOut) {
    KitFighter k = fighter11();
    // The throw uses hit rows 2 and 3, so the table is lengthened to four with copies of row 1.
    // The test compares row addresses and not their contents.
    k.hits.resize(4, k.hits[1]);
    set_cues(k, 2, {1, 0, 1, 0});
    // With the loop back to the first frame the cues 1, 0, 1, 0 repeat for the whole hold, which
    // gives a cue every second frame.
    k.banks[2][2].loop_to = 0;
    load(k);
    struct Run {
        int frames;
        std::vector<const void*> hits;
        const void* last; // the release frame's hit
    };
    // Plays one hold from start to release and returns its length and hits. A knock_out_at of -1
    // matches no frame, so the victim stays in; a mash of 0 is the run without mashing.
    auto hold = [](int mash, int knock_out_at) {
        Run run{0, {}, nullptr};
        fighter_set_levels(f11(), 1, 2, 3, 0);
        v()->throw_kind = 0;
        v()->faces_right = 1;
        fighter(1)->health = 12000;
        fighter11_throw_steps(f11()); // the start: the hold of 180, both turned
        EXPECT_EQ(v()->faces_right, 0);
        EXPECT_EQ(v()->wait_timer, 180);
        while (v()->state[3] == 1 && run.frames < 400) {
            if (run.frames == knock_out_at) fighter(1)->health = 0;
            // Cleared before each step so that a hit found afterwards belongs to this frame. A
            // frame without one leaves run.last null, which is how the release frame is checked.
            fighter(1)->hit = nullptr;
            side1_mash_frame(mash, run.frames);
            fighter11_throw_steps(f11());
            if (fighter(1)->hit) run.hits.push_back(fighter(1)->hit);
            run.last = fighter(1)->hit;
            ++run.frames;
        }
        return run;
    };
    const Run plain = hold(0, -1);
    ASSERT_GE(plain.hits.size(), 2u);
    EXPECT_EQ(plain.hits[0], hit_data_row(f11(), 3)) << "the first cue's hit";
    for (size_t i = 1; i < plain.hits.size(); ++i)
        EXPECT_EQ(plain.hits[i], hit_data_row(f11(), 2)) << i;
    EXPECT_GT(plain.frames, 170) << "the hold's 180 frames";
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->airborne, 1);
    EXPECT_EQ(v()->frame_model, 203) << "the lift";
    // The count is raised after the step, so a release on frame 31 gives 32. An even count
    // therefore means an odd frame, one with a cue.
    EXPECT_EQ(plain.frames % 2, 0) << "released on a cue (its frames 1, 3, 5 ...)";
    EXPECT_EQ(plain.last, hit_data_row(f11(), 2)) << "the release's cue hits";
    const Run mashed = hold(1, -1);
    EXPECT_LT(mashed.frames, plain.frames - 40) << "mashing shortens the hold";
    EXPECT_EQ(mashed.frames % 2, 0);
    EXPECT_EQ(mashed.last, hit_data_row(f11(), 2));
    // Knocked out on frame 30, between two cues: the next cue (frame 31) hits and releases.
    const Run knocked_out = hold(0, 30);
    // Frame 30 has no cue, so the hold outlasts the knock-out by one frame and ends on frame 31.
    // The cues on 1, 3 and so on up to 31 make 16 hits.
    EXPECT_EQ(knocked_out.frames, 32) << "released on the first cue after the knock-out";
    EXPECT_EQ(knocked_out.last, hit_data_row(f11(), 2));
    EXPECT_EQ(knocked_out.hits.size(), 16u) << "the cues of frames 1, 3 ... 31";
}

TEST_F(Fighter11, TheComputersAnswersByMoveAndMoveZeroBecomesTheStandingWave) {
    struct Case {
        uint16_t move;
        uint8_t airborne, shots;
        uint16_t meter;
        int answer;
        uint16_t move_after;
    };
    // Move 0 is a request that turns into move 10 when no shot is out and is refused when one is.
    // Super 5 is refused for the same reason with 300 on the gauge, while super 7 is ready despite
    // a shot. Move 4 is ready only in the air. Move 10 asked for directly is refused, so the
    // computer reaches it through 0.
    const Case cases[] = {
        {0, 0, 0, 0, 1, 10},    {0, 0, 1, 0, 0, 0},     {1, 0, 0, 0, 1, 1},     {2, 1, 0, 0, 1, 2},
        {4, 0, 0, 0, 0, 4},     {4, 1, 0, 0, 1, 4},     {5, 0, 0, 300, 1, 5},   {5, 0, 1, 300, 0, 5},
        {6, 0, 0, 0, 0, 6},     {7, 0, 1, 300, 1, 7},   {11, 1, 0, 300, 0, 11}, {3, 0, 0, 300, 0, 3},
        {10, 0, 0, 300, 0, 10}, {14, 0, 0, 300, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " shots " << int(c.shots));
        // Written afresh for every case, since the call may replace the number, as it does with 0.
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.shots;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        EXPECT_EQ(fighter11_cpu_move_ready(f11()), c.answer);
        EXPECT_EQ(v()->move_number, c.move_after);
    }
}

TEST_F(Fighter11, TheIntroByOpponentAndTheWinnerSide) {
    struct Case {
        int opponent, winner;
        uint32_t animation; // bank 0's, after the first step
        uint8_t r3;
    };
    // Against 12 the winner's side skips the intro and stands, while the other side plays
    // animation 36. Against 28 and 38 the winner's side goes through its intro like the other, so
    // being the winner alone must not end it.
    const Case cases[] = {{12, 0, 36, 1}, {12, 1, 0, 0}, {28, 0, 0, 1}, {28, 1, 0, 1}, {38, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter11(), c.opponent);
        fighter_set_levels(f11(), 1, 4, 0, 0);
        // -1 means neither side is the winner's; otherwise the fighter's own side is written, so
        // the test does not depend on which side it loads.
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        game()->intros_held = 0;
        fighter11_intro_pose(f11());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
        if (c.r3 == 0) {
            EXPECT_EQ(v()->state[1], 0) << "stands at once";
        }
    }
    // Against 28: 42 frames of wait, animation 84 and 40 more, then 85 to its end.
    load(fighter11(), 28);
    fighter_set_levels(f11(), 1, 4, 0, 0);
    game()->intros_held = 0;
    std::vector<uint32_t> seen;
    int frames = 0;
    while (v()->state[1] == 4 && frames++ < 200) {
        fighter11_intro_pose(f11());
        // Notes an animation only when it changes, so the list is the order shown and not the
        // frames spent on each. The closing 0 is the stand after the intro.
        if (seen.empty() || seen.back() != v()->animation_number) seen.push_back(v()->animation_number);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 84, 85, 0}));
    // The two waits of 42 and 40 frames make 82, and animation 85 still has to play after them.
    EXPECT_GT(frames, 82);
    EXPECT_EQ(v()->in_intro, 0);
}

TEST_F(Fighter11, TheWinPosesByDrawAndPoseZerosOneDrawAtEachAnimationsEnd) {
    for (uint8_t pose = 0; pose < 6; ++pose) {
        SCOPED_TRACE(int(pose));
        obj_pool_init();
        fighter_set_levels(f11(), 1, 4, 0, 0);
        v()->win_pose_draw = pose;
        game()->poses_ended = 0;
        // The random state before the pose, kept to count the pose's draws and to replay them
        // afterwards.
        const uint16_t kept = random_pair();
        std::vector<uint32_t> animations;
        for (int i = 0; i < 60; ++i) {
            fighter11_win_pose(f11());
            // At stage 0 the pose has not chosen its animation yet, and the number showing would
            // be left over from the pose before.
            if (v()->fighter11_stage != 0 &&
                (animations.empty() || animations.back() != v()->animation_number))
                animations.push_back(v()->animation_number);
        }
        EXPECT_NE(game()->poses_ended, 0) << "the pose's end mark";
        if (pose == 0) {
            // 44 (3 frames), then one of 88 and 89 at each end; the mark after 30 frames.
            EXPECT_EQ(animations.front(), 44u);
            const int draws = draws_since(kept);
            EXPECT_GE(draws, 9);
            // Goes back to the state before the pose and draws the same numbers again. Each is 88
            // or 89 by its lowest bit, and equal neighbours are joined as in the recorded list:
            // draws of odd, odd, even give 89, 88.
            set_random(kept);
            std::vector<uint32_t> expected = {44};
            for (int d = 0; d < draws; ++d) {
                const uint32_t n = 88u + (matchobj_random() & 1);
                if (expected.back() != n) expected.push_back(n);
            }
            EXPECT_EQ(animations, expected);
        } else {
            EXPECT_EQ(draws_since(kept), 0);
            EXPECT_EQ(animations.back(), 44u + pose);
        }
        if (pose == 2) {
            EXPECT_EQ(v()->fighter11_stage, 2) << "the part of kind 131 at the cue";
        }
    }
}

TEST_F(Fighter11, MoveNumbersAndWinPosesPastTheTablesRunNothing) {
    // Zero is in the list because move 0 is only the computer's request and has no steps of its
    // own. 8 and 9 are gaps inside the table, 15 is the first number past it and 200 is far
    // beyond.
    for (uint16_t move : {0, 8, 9, 15, 200}) {
        SCOPED_TRACE(move);
        start_move(7, move, 0);
        const uint32_t animation = v()->animation_number;
        step();
        EXPECT_EQ(v()->state[3], 0);
        EXPECT_EQ(v()->animation_number, animation);
    }
    fighter_set_levels(f11(), 1, 4, 0, 3);
    // The poses are 0 to 5, so 6 is the first number without one; the stage staying 0 shows that
    // nothing started.
    v()->win_pose_draw = 6;
    v()->fighter11_stage = 0;
    fighter11_win_pose(f11());
    EXPECT_EQ(v()->fighter11_stage, 0);
    // A variant past the four reads the last kind (the standing wave).
    Fighter* shot = fighter11_spawn_projectile(f11(), 9);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(view(shot)->routine, 134u);
}

// The super's motion ends with the uppercut's: the super comes first with a level's gauge.
TEST(Fighter11Commands, TheSuperWaveIsCheckedBeforeTheUppercutItsMotionContains) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // One motion with one button, where only the gauge decides: 56 is enough for the super and 55
    // is one short. The last three directions are the uppercut's, so checking the uppercut first
    // would hide the super.
    const Case cases[] = {
        {"super 5 with a level's gauge", "d df f d df+P", 56, 8, 5},
        {"the uppercut without it", "d df f d df+P", 55, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter11(), c.motion, c.meter, 40);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // This test has no fixture, so it puts the kit back itself for the tests that follow.
    kit_reset();
}

// A fight of fighter 11 with its moves gives the same bytes twice and through a save.
TEST(Fighter11Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter11(), 300);
    // The neutral entries between the motions leave time for one move to end before the next is
    // entered, so the script reaches several of the fighter's moves and not only the first.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 30),
                       kit_motion("f d df+K", 1), kit_motion("n", 1, 40), kit_motion("d db b d db+K", 1),
                       kit_motion("n", 1, 60), kit_motion("d df f d df+P", 1), kit_motion("n", 1, 60)});
    const KitCheck twice = kit_fight_check_twice(script, 300);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    const KitCheck saved = kit_fight_check_save_load(script, 120, 180);
    EXPECT_EQ(saved.equal, 1) << saved.report;
    kit_reset();
}

} // namespace
