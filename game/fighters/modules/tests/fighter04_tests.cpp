// Fighter 4's module on builder fighters: the rotations by the engine's matcher, the grabs'
// entries by the fighter's own throw invulnerability, move 7's miss into move 6, the spins read
// from the pad's own words, the super's hits by level and its falling voice, the air grab super by
// level, the grabs' landings, the forward throw and the kick hold with mashing, the punch shot
// that is never counted, the intros against 24 and 35, the computer's answers, the tables read by
// record bytes, and a fight twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter04.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 4 with 50 special animations of four frames of 1 that end (model 200 + n), bank 0 up
// to 90 ending, 16 object and boxed animations, and hit rows up to 120 whose range boxes are
// empty except the rows a test gives one.
KitFighter fighter4(void) {
    KitFighter k = kit_fighter_standard(4);
    k.banks[2] = kit_animations(50, 4, 1, 200);
    std::vector<KitAnimation> poses = kit_animations(90, 3, 1, 100);
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    for (int n : {36, 44, 45, 46, 80, 81})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    k.object_animations = kit_animations(16, 3, 1, 0);
    k.boxed_animations = k.object_animations;
    k.hits.resize(121, KitHit{});
    return k;
}
// Hit row n made a range box that reaches 100 either way.
void reaching(KitFighter& k, int n) {
    k.hits[size_t(n)].half_width = 100;
    k.hits[size_t(n)].half_height = 100;
}
void set_cues(KitFighter& k, int bank, int n, std::initializer_list<uint8_t> cues) {
    KitAnimation& a = k.banks[size_t(bank)][size_t(n)];
    a.frames.clear();
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = c;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
}

class Fighter04 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter4());
        set_random(0x1234);
        kit_module_screen(-400, 400);
    }
    static Fighter* f4() { return record(0); }
    static void step() { fighter04_special_steps(f4()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    static void close_by(void) {
        v()->x_fixed = 0;
        v()->y_fixed = fighter(1)->y_fixed = 0;
        fighter(1)->x_fixed = 30 << 16;
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->throw_invulnerable_time = 0;
        fighter(1)->throw_role = 0;
        v()->throw_role = 0;
        fighter(1)->airborne = 0;
    }
};

TEST_F(Fighter04, RotationsNeedFourOrEightRingDirectionsAndTheTwoCircleSuperComesFirst) {
    const uint16_t ring[4] = {8, 2, 4, 1}; // right, down, left, up (the pad's own words)
    struct Case {
        const char* name;
        int directions;
        uint16_t buttons, meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"three directions and a punch: nothing", 3, 0x100, 0, 0, 0xFFFF},
        {"four and a punch: move 1", 4, 0x100, 0, 7, 1},
        {"four and a kick: move 7", 4, 0x10, 0, 7, 7},
        {"eight and a punch with a level's gauge: super 5", 8, 0x100, 56, 8, 5},
        {"eight without it: move 1", 8, 0x100, 55, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter4());
        v()->groove = 0;
        v()->meter = c.meter;
        v()->move_number = 0xFFFF;
        cmd_reset_inputs(f4());
        std::vector<uint16_t> held;
        for (int i = 0; i < c.directions; ++i)
            held.insert(held.end(), 2, ring[i % 4]);
        held.insert(held.end(), 2, uint16_t(ring[(c.directions - 1) % 4] | c.buttons));
        feed_held(held, fighter04_command_check);
        if (c.move == 0xFFFF) {
            EXPECT_EQ(v()->state[2], 0);
            continue;
        }
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

TEST_F(Fighter04, TheGrabsPickTheirEntryByTheirOwnThrowInvulnerabilityAndMove7sMissBecomesMove6) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t strength, own_invulnerable;
        int reaching_row;
        uint8_t r3; // after the grab's step
        uint16_t move_after;
    };
    const Case cases[] = {
        {"move 1, entry 74 + s", 1, 1, 0, 75, 1, 1},
        {"move 1, invulnerable: 77 + s", 1, 1, 3, 78, 1, 1},
        {"move 1 misses with 77 alone", 1, 1, 0, 78, 6, 1},
        {"move 7, entry 80", 7, 2, 0, 80, 2, 7},
        {"move 7, invulnerable: 81", 7, 2, 3, 81, 2, 7},
        {"move 7 misses: move 6", 7, 2, 0, 81, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter4();
        reaching(k, c.reaching_row);
        load(k);
        close_by();
        start_move(7, c.move, c.strength, c.move == 7 ? 1 : 0);
        v()->throw_invulnerable_time = c.own_invulnerable;
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->move_number, c.move_after);
        EXPECT_EQ(v()->attack_strength, c.strength) << "the strength kept";
        if (c.move_after == 6) {
            step();
            EXPECT_EQ(v()->animation_number, 22u + c.strength) << "move 6's steps from its start";
        }
    }
}

TEST_F(Fighter04, TheSpinsReadThePadsOwnLeftAndRightInBothFacings) {
    struct Case {
        const char* name;
        uint16_t pad;
        int way; // 1: by speed_x, -1: by minus speed_x
    };
    const Case cases[] = {
        {"left", 0x4, 1}, {"right", 0x8, -1}, {"both: right wins", 0xC, -1}, {"nothing", 0, 0}};
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (facing ? " facing right" : " facing left"));
            v()->computer = 0;
            v()->faces_right = uint8_t(facing);
            start_move(7, 3, 0, 2);
            v()->speed_x = -0x18000;
            v()->frame_cue = 0;
            const uint16_t words[6] = {c.pad, 0, 0, 0, 0, 0};
            memcpy(v()->pad_buttons, words, sizeof words);
            v()->x_fixed = 0;
            step();
            EXPECT_EQ(v()->x_fixed, c.way * -0x18000);
        }
    }
}

TEST_F(Fighter04, TheSupersHitsByLevelAndItsFallingVoiceOnce) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    KitFighter k = fighter4();
    for (int n : {14, 15, 17})
        set_cues(k, 2, n, {0, 1, 0});
    set_cues(k, 2, 16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    set_cues(k, 2, 18, {0, 1, 0});
    set_cues(k, 2, 20, {0, 1, 0});
    load(k);
    struct Case {
        uint8_t level;
        std::vector<uint8_t> steps;
        int voices;
    };
    const Case cases[] = {{0, {3, 5, 8, 9}, 1}, {1, {3, 4, 5, 8, 9}, 1}, {2, {3, 4, 5, 6, 7, 8, 9}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        close_by();
        v()->floor_y = 0;
        start_move(8, 5, c.level, 3);
        v()->fighter04_voiced = 0; // as the super's start leaves it
        throw_hold_start(f4(), record(1));
        anim_set_fighter(f4(), 2, 14);
        cues.mark();
        std::vector<uint8_t> visited;
        for (int i = 0; i < 300 && v()->state[2] == 8 && v()->state[3] < 10; ++i) {
            if (visited.empty() || visited.back() != v()->state[3]) visited.push_back(v()->state[3]);
            step();
        }
        EXPECT_EQ(visited, c.steps);
        EXPECT_EQ(cues.count_own(33), c.voices) << "the falling voice once";
    }
}

TEST_F(Fighter04, ThePunchShotIsNeverCountedAndTheProjectileStillNamesItAfterItEnds) {
    KitFighter k = fighter4();
    k.banks[2][9].frames[1].mark = 1;
    load(k);
    v()->projectiles = 0;
    start_move(7, 2, 1);
    step();
    step();
    ASSERT_EQ(shots(120).size(), 1u);
    Fighter* shot = shots(120)[0];
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, shot);
    run_shot(shot); // rides while the owner's frame carries a mark
    v()->frame_mark = 0;
    for (int i = 0; i < 4; ++i)
        run_shot(shot);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, shot) << "left naming the ended shot";
    EXPECT_TRUE(shots(120).empty()) << "freed";
}

TEST_F(Fighter04, TheIntroAgainst24And35PlaysForTheWinnerSideToo) {
    struct Case {
        int opponent, winner;
        uint8_t number;
        int stands;
    };
    const Case cases[] = {{12, 0, 0, 0}, {12, 1, 0, 1}, {24, 1, 1, 0}, {35, 1, 2, 0}, {24, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter4(), c.opponent);
        fighter_set_levels(f4(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter04_intro_pose(f4());
        if (c.stands) {
            EXPECT_EQ(v()->state[1], 0);
            continue;
        }
        EXPECT_EQ(v()->number, c.number);
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->fighter04_stage, 1) << "the variant's first step ran at once";
    }
}

// The landings that end the super's throw and the air grab super's falls step the animation
// first and then test the floor with the new frame's foot; the rotation grab's landing tests
// first and steps only in the air. A fall whose second frame lowers the foot by 30 pixels, 19
// pixels above the floor: the first lands on its first frame, the second on its second.
TEST_F(Fighter04, TheGrabsLandingsStepTheirAnimationBeforeOrAfterTheFloorTest) {
    KitFighter k = fighter4();
    for (int n : {6, 18, 37, 40}) {
        set_cues(k, 2, n, {0, 0, 0, 0});
        for (size_t i = 1; i < 4; ++i)
            k.banks[2][size_t(n)].frames[i].foot = -30;
    }
    load(k);
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t r2, r3;
        uint32_t falling, landing;
        int landed_on;
    };
    const Case cases[] = {{"the super's last landing", 5, 8, 9, 18, 19, 1},
                          {"the air grab's miss", 8, 8, 3, 37, 49, 1},
                          {"the air grab's level-1 landing", 8, 8, 10, 40, 41, 1},
                          {"the rotation grab's landing", 1, 7, 5, 6, 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(c.r2, c.move, 1, c.r3);
        anim_set_fighter(f4(), 2, c.falling);
        v()->airborne = 1;
        v()->floor_y = 0;
        v()->y_fixed = 20 << 16;
        v()->speed_y = -0x10000;
        v()->speed_x = v()->accel_x = v()->accel_y = 0;
        int frames = 0;
        while (v()->state[3] == c.r3 && frames++ < 10)
            step();
        EXPECT_EQ(frames, c.landed_on);
        EXPECT_EQ(v()->state[3], c.r3 + 1);
        EXPECT_EQ(v()->animation_number, c.landing);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->y_fixed, 0) << "snapped";
    }
}

// Move 8, the air grab super, by level and facing: the flash at mark 1 (entry 15), the jump at
// cue 1 with the level's row (3.0/-0.0625, 6.0/-0.125, 10.0/-0.25 forward; 7.5 up, -0.3125),
// the grab (entry 32) that swaps sides and goes on by level (0: entries 5, 6, the throw 93, the
// turn and the fall through 3 and 4; 1: entries 7 to 11, the landing hit 94, the throw 95 and the
// stand turned; 2: entries 12 to 14, the landing hit 96, the throw 97 with the hop back), and the
// miss that falls (3) and lands (4, animation 49).
TEST_F(Fighter04, TheAirGrabSuperJumpsGrabsAndFinishesByLevel) {
    KitFighter k = fighter4();
    k.hits[32].half_width = k.hits[32].half_height = 100;
    KitAnimation& flash = k.banks[2][35];
    flash.frames.assign(4, KitFrame{});
    const uint8_t marks[4] = {0, 1, 0, 0}, cues[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        flash.frames[i].duration = 1;
        flash.frames[i].mark = marks[i];
        flash.frames[i].cue = cues[i];
    }
    set_cues(k, 2, 36, {0, 1, 0, 0});
    set_cues(k, 2, 40, {0, 1, 0, 0});
    set_cues(k, 2, 43, {0, 3, 0, 0});
    load(k);
    struct Case {
        const char* name;
        uint8_t level, faces_right, near;
        std::vector<uint8_t> entries;
        std::vector<int> rows; // the throw rows dealt, in order
    };
    const Case cases[] = {
        {"level 0, facing right", 0, 1, 1, {0, 1, 15, 2, 5, 6, 3, 4}, {93}},
        {"level 1, facing left", 1, 0, 1, {0, 1, 15, 2, 7, 8, 9, 10, 11}, {94, 95}},
        {"level 2, facing right", 2, 1, 1, {0, 1, 15, 2, 12, 13, 14, 3, 4}, {96, 97}},
        {"level 2, facing left", 2, 0, 1, {0, 1, 15, 2, 12, 13, 14, 3, 4}, {96, 97}},
        {"a miss", 1, 1, 0, {0, 1, 15, 2, 3, 4}, {}},
    };
    const int32_t jump_x[3] = {0x30000, 0x60000, 0xA0000};
    const int32_t jump_ax[3] = {-0x1000, -0x2000, -0x4000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(k); // a fresh opponent, never thrown
        kit_module_screen(-400, 400);
        const int32_t forward = c.faces_right ? 1 : -1;
        v()->meter = 300;
        start_move(8, 8, c.level);
        v()->faces_right = v()->opponent_on_right = c.faces_right;
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->airborne = 0;
        v()->throw_role = 0;
        fighter_set_levels(record(1), 1, 0, 3, 1);
        fighter(1)->airborne = 1;
        fighter(1)->throw_role = 0;
        fighter(1)->throw_invulnerable_time = 0;
        fighter(1)->x_fixed = (c.near ? forward * 20 : forward * 300) << 16;
        fighter(1)->y_fixed = 10 << 16;
        std::vector<uint8_t> visited;
        std::vector<int> rows;
        int frames = 0;
        while (v()->state[2] == 8 && frames++ < 300) {
            const uint8_t was = v()->state[3];
            if (visited.empty() || visited.back() != was) visited.push_back(was);
            fighter(1)->hit = nullptr;
            step();
            for (int row : {93, 94, 95, 96, 97})
                if (fighter(1)->hit == hit_data_row(f4(), uint32_t(row))) rows.push_back(row);
            const uint8_t now = v()->state[3];
            if (now == was) continue;
            if (was == 1) {
                EXPECT_EQ(v()->super_flash, 1);
            } else if (was == 15) {
                EXPECT_EQ(v()->speed_x, forward * jump_x[c.level]);
                EXPECT_EQ(v()->accel_x, forward * jump_ax[c.level]);
                EXPECT_EQ(v()->speed_y, 0x78000);
                EXPECT_EQ(v()->accel_y, -0x5000);
                EXPECT_EQ(v()->airborne, 1);
            } else if (was == 2 && now != 3) {
                EXPECT_EQ(v()->animation_number, c.level == 0 ? 36u : c.level == 1 ? 39u : 42u);
                EXPECT_EQ(v()->opponent_on_right, 1 - c.faces_right) << "the sides swapped";
                EXPECT_EQ(v()->faces_right, c.faces_right);
                EXPECT_NE(fighter(1)->throw_role, 0) << "held";
            } else if (was == 6) {
                EXPECT_EQ(v()->faces_right, 1 - c.faces_right) << "turned";
                EXPECT_EQ(v()->animation_number, 37u);
                EXPECT_EQ(v()->speed_y, 0);
            } else if (was == 9) {
                EXPECT_EQ(v()->speed_x, forward * 0x40000);
                EXPECT_EQ(v()->speed_y, 0x48000);
            } else if (was == 14) {
                EXPECT_EQ(v()->speed_x, forward * -0x40000) << "the hop back";
                EXPECT_EQ(v()->speed_y, 0x48000);
                EXPECT_EQ(v()->accel_y, -0x5000);
            } else if (was == 3) {
                EXPECT_EQ(v()->animation_number, 49u);
                EXPECT_EQ(v()->airborne, 0);
            }
        }
        EXPECT_EQ(visited, c.entries);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(v()->state[2], 0) << "back on its feet";
    }
}

// The forward punch throw (forward held): the hop at the first cue (4.0 forward, -0.0625, 4.5
// up, -0.3125), the landing with its hit (114, animation 6), the throw at cue 1 (70) with the hop
// back (3.0 backward, 0.0625, 3.5 up) and the landing (animation 7), by facing.
TEST_F(Fighter04, TheForwardThrowHopsSlamsThrowsAndHopsBack) {
    KitFighter k = fighter4();
    set_cues(k, 2, 44, {0, 1, 0, 0});
    set_cues(k, 2, 6, {0, 1, 0, 0});
    load(k);
    for (uint8_t faces_right : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(faces_right));
        const int32_t forward = faces_right ? 1 : -1;
        fighter_set_levels(f4(), 1, 2, 3, 0);
        v()->throw_kind = 0;
        v()->faces_right = v()->opponent_on_right = faces_right;
        v()->held_for_moves = FORWARD;
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->airborne = 0;
        fighter04_throw_steps(f4());
        EXPECT_EQ(v()->number, 1);
        EXPECT_EQ(v()->animation_number, 44u);
        std::vector<uint8_t> stages;
        std::vector<const void*> hits;
        int frames = 0;
        while (v()->state[1] == 2 && frames++ < 200) {
            const uint8_t was = v()->fighter04_stage;
            fighter(1)->hit = nullptr;
            fighter04_throw_steps(f4());
            if (fighter(1)->hit) hits.push_back(fighter(1)->hit);
            const uint8_t now = v()->fighter04_stage;
            if (now == was) continue;
            stages.push_back(now);
            if (now == 1) {
                EXPECT_EQ(v()->airborne, 1);
                EXPECT_EQ(v()->speed_x, forward * 0x40000);
                EXPECT_EQ(v()->accel_x, forward * -0x1000);
                EXPECT_EQ(v()->speed_y, 0x48000);
                EXPECT_EQ(v()->accel_y, -0x5000);
            } else if (now == 2) {
                EXPECT_EQ(v()->animation_number, 6u);
                EXPECT_EQ(v()->airborne, 0);
            } else if (now == 3) {
                EXPECT_EQ(v()->speed_x, forward * -0x30000);
                EXPECT_EQ(v()->accel_x, forward * 0x1000);
                EXPECT_EQ(v()->speed_y, 0x38000);
            } else if (now == 4) {
                EXPECT_EQ(v()->animation_number, 7u);
            }
        }
        EXPECT_EQ(stages, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(hits, (std::vector<const void*>{hit_data_row(f4(), 114), hit_data_row(f4(), 70)}));
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at the end";
    }
}

// The kick hold: a hit on every cue (109 first, 110 after), the hold's time of 180 asked every
// frame and shortened by the victim's mashing; once it is over, or the victim is knocked out, the
// next cue still hits (110) and lets go (animation 47), whose cue then throws (117).
TEST_F(Fighter04, TheKickHoldHitsOnItsCuesAndLetsGoAtTheCueAfterItsTimeOrAKnockOut) {
    KitFighter k = fighter4();
    set_cues(k, 2, 46, {1, 0, 0, 0});
    k.banks[2][46].loop_to = 0;
    set_cues(k, 2, 47, {0, 1, 0});
    load(k);
    struct Run {
        int released; // the frame of the release
        std::vector<const void*> hits;
        const void* last;
    };
    auto hold = [](int mash, int knock_out_at) {
        Run run{-1, {}, nullptr};
        fighter_set_levels(f4(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        fighter(1)->health = 12000;
        fighter04_throw_steps(f4()); // the start: the hold of 180
        EXPECT_EQ(v()->wait_timer, 180);
        for (int frame = 0; frame < 400 && run.released < 0; ++frame) {
            if (frame == knock_out_at) fighter(1)->health = 0;
            fighter(1)->hit = nullptr;
            side1_mash_frame(mash, frame);
            fighter04_throw_steps(f4());
            if (fighter(1)->hit) run.hits.push_back(fighter(1)->hit);
            if (v()->fighter04_stage == 1) {
                run.released = frame;
                run.last = fighter(1)->hit;
            }
        }
        return run;
    };
    // The cues show on frames 3, 7, 11 ... (the first loaded at the start, stepped past at once).
    const Run plain = hold(0, -1);
    ASSERT_FALSE(plain.hits.empty());
    EXPECT_EQ(plain.hits[0], hit_data_row(f4(), 109));
    for (size_t i = 1; i < plain.hits.size(); ++i)
        EXPECT_EQ(plain.hits[i], hit_data_row(f4(), 110)) << i;
    EXPECT_EQ(plain.released % 4, 3) << "released on a cue";
    EXPECT_GE(plain.released, 180) << "after its 180 frames";
    EXPECT_LT(plain.released, 184);
    EXPECT_EQ(plain.last, hit_data_row(f4(), 110)) << "the release's cue hits";
    EXPECT_EQ(v()->animation_number, 47u);
    const Run mashed = hold(1, -1);
    EXPECT_LT(mashed.released, plain.released - 40) << "mashing shortens the hold";
    EXPECT_EQ(mashed.released % 4, 3);
    EXPECT_EQ(mashed.last, hit_data_row(f4(), 110));
    const Run knocked_out = hold(0, 30);
    EXPECT_EQ(knocked_out.released, 31) << "the first cue after the knock-out";
    EXPECT_EQ(knocked_out.last, hit_data_row(f4(), 110));
    // The let-go's cue throws.
    fighter(1)->hit = nullptr;
    int frames = 0;
    while (v()->state[1] == 2 && frames++ < 10) {
        fighter04_throw_steps(f4());
        if (fighter(1)->hit) break;
    }
    EXPECT_EQ(fighter(1)->hit, hit_data_row(f4(), 117));
}

TEST_F(Fighter04, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne;
        uint16_t meter;
        int answer, clears_attack;
    };
    const Case cases[] = {{0, 0, 0, 1, 1}, {1, 1, 0, 0, 1},   {6, 0, 0, 1, 1},   {2, 0, 0, 1, 0},
                          {4, 1, 0, 0, 0}, {5, 0, 300, 1, 1}, {5, 1, 300, 0, 0}, {8, 0, 0, 0, 1},
                          {9, 0, 0, 0, 0}, {12, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter04_cpu_move_ready(f4()), c.answer);
        EXPECT_EQ(v()->attacking, c.clears_attack ? 0 : 1);
    }
}

TEST_F(Fighter04, RecordBytesPastTheTablesRunNothingOrReadTheLastEntry) {
    for (uint16_t move : {10, 200}) {
        start_move(7, move, 0);
        const uint32_t animation = v()->animation_number;
        step();
        EXPECT_EQ(v()->animation_number, animation);
        EXPECT_EQ(v()->state[3], 0);
    }
    // The rush nudge by a cue past 4: the last entry (heavy: 24 pixels forward).
    KitFighter k = fighter4();
    set_cues(k, 2, 10, {0, 9, 0});
    load(k);
    start_move(7, 2, 2, 1);
    anim_set_fighter(f4(), 2, 10);
    v()->x_fixed = 0;
    v()->faces_right = 1;
    step();
    EXPECT_EQ(v()->x_fixed, 24 << 16);
    EXPECT_EQ(v()->frame_cue, 0) << "the cue cleared";
    // The win rows past 7: the last (animation 44).
    fighter_set_levels(f4(), 1, 4, 0, 2);
    v()->win_pose_draw = 12;
    fighter04_win_pose(f4());
    EXPECT_EQ(v()->animation_number, 44u);
}

// The kit's circle motion through the two-fighter harness is the rotation grab (two circles
// held two frames a direction jump on their first up; the rotation rows above feed them).
TEST(Fighter04Commands, TheKitsCircleMotionIsTheRotationGrab) {
    const KitStartedMove started = kit_module_motion_starts(fighter4(), "360+P", 0, 60);
    ASSERT_EQ(started.ready, 1);
    EXPECT_EQ(started.r2, 7);
    EXPECT_EQ(started.move, 1);
    kit_reset();
}

// A fight of fighter 4 with its moves gives the same bytes twice and through a save.
TEST(Fighter04Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter4(), 300);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("360+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f d df+P", 1), kit_motion("n", 1, 40), kit_motion("360 360+P", 1),
                       kit_motion("n", 1, 60), kit_motion("n+PP", 1), kit_motion("n", 1, 60)});
    const KitCheck twice = kit_fight_check_twice(script, 320);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    const KitCheck saved = kit_fight_check_save_load(script, 140, 180);
    EXPECT_EQ(saved.equal, 1) << saved.report;
    kit_reset();
}

} // namespace
