// Fighter 18's module on builder fighters: the normals and the close heavy punch's follow-up, the
// command check's order and the charge, the geysers' places and dust, the leaping kick's hit run
// and miss, the shots' counts (a full pool, a shot taken over), the intros by opponent and their
// wait, the effects' holds, the computer's answers and the tables' bounds; a fight with its
// moves gives the same bytes twice and through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter18.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <algorithm>
#include <string.h>
#include <vector>

namespace {

// Fighter 18 with 50 special animations of four frames of 2 that end (model 200 + n), bank 0 up
// to pose 86, and 20 object and boxed animations. The geysers' animation (21) flashes at cue 2
// on its second frame and cues a geyser on frames 4, 6 and 8; the leaping kick's (24) flashes
// the same way and takes off at cue 1 on frame 4; its hit run (27) stops at cue 2 on frame 2.
KitFighter fighter18(void) {
    // Builds the data that the tests' numbers rest on. A changed frame count, length or cue here
    // moves the frames on which geysers appear, the leap takes off and the hit run stops, so the
    // loops and expected counts below must change with it.
    KitFighter k = kit_fighter_standard(18);
    k.banks[2] = kit_animations(50, 4, 2, 200);
    // Copies of animation 0 fill bank 0 up to index 89. The writes to 81 to 85 just below need
    // those entries to exist, and so does pose 86, which the win test expects against opponent 41.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : {81, 82, 83, 84, 85})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2)[0];
    k.object_animations = kit_animations(20, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    // The reference points into the bank's own storage, so the bank must not grow while it is in
    // use. The whole animation is replaced because the bank's standard four frames have no frame 8
    // to carry the last geyser cue.
    KitAnimation& geysers = k.banks[2][21];
    geysers = kit_animations(1, 10, 2)[0];
    geysers.frames[1].cue = 2;
    for (int i : {4, 6, 8})
        geysers.frames[size_t(i)].cue = 1;
    KitAnimation& leap = k.banks[2][24];
    leap = kit_animations(1, 6, 2)[0];
    leap.frames[1].cue = 2;
    leap.frames[4].cue = 1;
    // Animation 27 keeps its standard four frames and only gains the cue, so the hit run meets one
    // stop, which the leap test counts as 1.
    k.banks[2][27].frames[2].cue = 2;
    return k;
}

// Fixture for tests that drive one fighter by hand. Record 0 is fighter 18, and v() reads and
// writes that same record, so a test can set a field, call a module function and look at the
// result at once. The opponent is fighter(1).
class Fighter18 : public KitModuleTest {
  protected:
    // The base set-up comes first because load() and the later lines write into what it prepares.
    // The fixed random seed gives each test the same draws on every run.
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter18());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f18() { return record(0); }
    static void step() { fighter18_special_steps(f18()); }
    // Narrows the base's list to kind 171, so other objects do not disturb the counts. The geyser
    // test takes front() as the newest shot.
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(171); }
    // One game frame of the move and then of every shot of the fighter.
    static void frame() {
        // The move steps before the list of shots is taken, so a shot made in this frame also runs
        // in it. The list is taken once, so a shot made by another shot's run waits for the next
        // frame.
        step();
        for (Fighter* s : shots())
            run_shot(s);
    }
};

TEST_F(Fighter18, TheModuleIsRegisteredForItsRowAndItsTwoKinds) {
    // The descriptor table is indexed by the fighter's number, so a module entered on the wrong
    // row would fail here before the behaviour tests could mislead.
    EXPECT_EQ(fighter_descriptors[18]->command_check, fighter18_command_check);
    EXPECT_EQ(fighter_descriptors[18]->intro_pose, fighter18_intro_pose);
    EXPECT_EQ(fighter_descriptors[18]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    EXPECT_EQ(fighter_descriptors[18]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[170], nullptr);
    EXPECT_NE(ObjectKindTable[171], nullptr);
}

TEST_F(Fighter18, TheNormalsChooseByDistanceAndStrength) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack; // -1: nothing starts
    };
    // Rows stand in pairs on both sides of a limit where distance decides: a light punch gives
    // attack 0 at 31 and 1 at 32, a heavy punch 4 at 57 and 5 at 58. The crouching medium kick
    // holds 4 as well, yet still gets 16, so that direction changes the heavy punch alone here.
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1},
        {"medium punch at 46", 0, 0, 1, 46, 0, 1, 3},
        {"heavy punch close", 0, 0, 2, 57, 0, 2, 4},
        {"heavy punch far", 0, 0, 2, 58, 0, 1, 5},
        {"light kick at 47", 0, 1, 0, 47, 0, 1, 6},
        {"medium kick at 48", 0, 1, 1, 48, 0, 1, 9},
        {"heavy kick at 52", 0, 1, 2, 52, 0, 1, 11},
        {"crouching heavy punch", 1, 0, 2, 0, 0, 1, 14},
        {"crouching heavy with forward", 1, 0, 2, 0, 4, 2, 30},
        {"crouching medium kick", 1, 1, 1, 0, 4, 1, 16},
        {"a strength past heavy", 0, 0, 3, 0, 0, 1, -1},
        {"crouching past heavy", 1, 1, 9, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last value goes to state[3], the step inside the attack. It must return to 0 for
        // each row, or the call would continue the previous row's attack and not choose a new one.
        fighter_set_levels(f18(), 1, 0, 5, 0);
        // Animation 7 is a marker: no row expects it as an attack, so finding it still there
        // proves that nothing started.
        anim_set_fighter(f18(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter18_ground_attack(f18());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        // Attack 30 is chosen from the crouching list but stands. A crouching strength past heavy
        // starts no attack and still sets crouching to 1.
        EXPECT_EQ(v()->crouching, c.posture && c.attack != 30 ? 1 : 0);
    }
}

TEST_F(Fighter18, AConnectedCloseHeavyPunchGoesOnIntoAttack30OnlyForAHumansPress) {
    struct Case {
        const char* name;
        uint8_t connected, computer;
        uint16_t pressed, held;
        int follows;
    };
    // Each row after the first changes one condition of the working case, so a failure names the
    // condition that is no longer checked.
    const Case cases[] = {
        {"connected, heavy punch with down-forward", 1, 0, HEAVY_PUNCH, DOWN_FORWARD, 1},
        {"no hit", 0, 0, HEAVY_PUNCH, DOWN_FORWARD, 0},
        {"a computer", 1, 1, HEAVY_PUNCH, DOWN_FORWARD, 0},
        {"down alone", 1, 0, HEAVY_PUNCH, DOWN, 0},
        {"two punches", 1, 0, HEAVY_PUNCH | LIGHT_PUNCH, DOWN_FORWARD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f18(), 1, 0, 5, 0);
        // Posture has to be set again for each row, because a follow-up leaves attack_posture at 1
        // and the next row would begin in the crouching list.
        set_attack(0, 0, 2);
        v()->distance = 40;
        // The first call starts the close heavy punch, since 40 is within its limit of 57, and
        // leaves state[3] at 2. The follow-up is tested only from that step, so the connection and
        // the press are written between the two calls.
        fighter18_ground_attack(f18());
        ASSERT_EQ(v()->state[3], 2);
        v()->connected = c.connected;
        v()->computer = c.computer;
        v()->pressed_saved = c.pressed;
        v()->buttons[0] = c.held;
        fighter18_ground_attack(f18());
        EXPECT_EQ(v()->animation_number, c.follows ? 30u : 4u);
        EXPECT_EQ(v()->attack_posture, c.follows ? 1 : 0);
        if (!c.follows) continue;
        // The next frame runs the crouching list's step 2: standing, attack 30 going on.
        fighter18_ground_attack(f18());
        EXPECT_EQ(v()->crouching, 0);
        EXPECT_EQ(v()->animation_number, 30u);
    }
}

TEST(Fighter18Commands, TheChargeTheSupersAndTheSpecialsStartInTheirOrder) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // Specials are expected with state[2] at 7 and supers with 8. Each super row has a gauge of 56
    // while the specials have 0, so no special here depends on the gauge. The geysers' motion
    // begins with the low rush's directions and must still come out as move 5.
    const Case cases[] = {
        {"the charge rise", "charge d u+P", 0, 7, 2},
        {"the geysers with a level's gauge", "d b db f+P", 56, 8, 5},
        {"the leap with a level's gauge", "d df f d df+K", 56, 8, 6},
        {"the projectile", "qcf+P", 0, 7, 0},
        {"the rising kick", "f d df+K", 0, 7, 7},
        {"the low rush", "d db b+P", 0, 7, 1},
        {"the kick jump", "d db b+K", 0, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter18(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // A plain TEST has no fixture, so the body resets the kit itself and leaves nothing behind for
    // the next test.
    kit_reset();
}

TEST_F(Fighter18, TheChargeIsBlindToShotsWhileTheProjectileWaitsForNone) {
    auto charge = [] {
        // Sixty-one frames of down-back build the charge, and the release puts up and the heavy
        // punch in one frame. The frames pass through the real command check, so the charge is
        // counted there and not set by hand.
        std::vector<uint16_t> held(61, DOWN_BACK);
        held.push_back(UP | HEAVY_PUNCH);
        feed_held(held, fighter18_command_check);
    };
    for (int out = 0; out < 2; ++out) {
        SCOPED_TRACE(out ? "a shot out" : "no shot");
        fighter_set_levels(f18(), 1, 0, 0, 0);
        cmd_reset_inputs(f18());
        v()->projectiles = uint8_t(out);
        // 0xFFFF marks that no move was chosen. Zero would not do, because 0 is the projectile's
        // own move number.
        v()->move_number = 0xFFFF;
        charge();
        EXPECT_EQ(v()->state[2], 7) << "down-back counts as a down";
        EXPECT_EQ(v()->move_number, 2);
        EXPECT_EQ(v()->attack_strength, 2);
        // State and input history are both cleared, so neither the started charge move nor its
        // long down-back can affect the quarter circle that follows.
        fighter_set_levels(f18(), 1, 0, 0, 0);
        cmd_reset_inputs(f18());
        v()->move_number = 0xFFFF;
        feed_held({DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH},
                  fighter18_command_check);
        EXPECT_EQ(v()->move_number, out ? 0xFFFF : 0);
    }
}

TEST_F(Fighter18, EachGeyserStandsFortyFurtherOutAndIsCounted) {
    start_move(8, 5, 0);
    v()->meter = 168;
    std::vector<int32_t> places;
    // The limit of 40 stops a move that never ends. The geysers' ten frames of 2 take about 20
    // game frames, so all three cues fall inside it.
    for (int i = 0; i < 40 && v()->state[2] == 8; ++i) {
        const size_t before = shots().size();
        frame();
        // A larger count means a new geyser, and its distance is taken from the fighter in 16.16
        // fixed point. The three places come out at 88, 128 and 168: 40 + 48 for the first, then
        // 40 more each time.
        if (shots().size() > before) places.push_back(view(shots().front())->x_fixed - v()->x_fixed);
    }
    EXPECT_EQ(v()->fighter18_geysers, 3);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1] - places[0], 40 << 16);
    EXPECT_EQ(places[2] - places[1], 40 << 16);
    EXPECT_EQ(places[0], (40 + 48) << 16) << "the first stands 40 + 48 x the scale out";
}

TEST_F(Fighter18, AFullShotPoolMakesNoShotAndCountsNothing) {
    // With no free slot the spawn must return null before it touches the fighter. A count raised
    // without a shot would have no shot to lower it again, and the projectile would then stay
    // blocked.
    kit_fill_shot_pool();
    v()->projectiles = 0;
    for (uint8_t number : {0, 6}) {
        EXPECT_EQ(fighter18_spawn_shot(f18(), number), nullptr);
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, nullptr);
    }
}

TEST_F(Fighter18, AProjectileTakenOverIsCountedOffTheOpponent) {
    for (int taken = 0; taken < 2; ++taken) {
        SCOPED_TRACE(taken ? "taken over" : "its own");
        // Emptying the pool removes the shot of the round before, so each round has exactly one
        // shot to follow.
        obj_shot_pool_init();
        v()->projectiles = 0;
        fighter(1)->projectiles = 0;
        v()->attack_strength = 1;
        Fighter* shot = fighter18_spawn_shot(f18(), 7);
        ASSERT_NE(shot, nullptr);
        // The first run must come before the end is forced, since it sets the speed checked next.
        // 0x40000 is 4 << 16, positive for a fighter facing right.
        run_shot(shot); // its init
        EXPECT_EQ(view(shot)->speed_x, 0x40000) << "medium, facing right";
        if (taken) {
            // These three writes imitate a takeover: the shot is flagged, and the opponent holds
            // both the count and the pointer.
            view(shot)->projectile_taken = 1;
            fighter(1)->projectiles = 1;
            fighter(1)->projectile = shot;
        }
        view(shot)->state[0] = 2; // its end
        run_shot(shot);
        // The spawn counted one for fighter 18. At the end of its own shot that returns to 0. When
        // the shot was taken over, the opponent's 1 drops to 0 and fighter 18's count stays as it
        // was.
        EXPECT_EQ(v()->projectiles, taken ? 1 : 0);
        EXPECT_EQ(fighter(1)->projectiles, 0);
    }
}

TEST_F(Fighter18, TheLeapStopsOnAConnectionForItsHitRunAndLandsOnAMiss) {
    for (int connects = 0; connects < 2; ++connects) {
        SCOPED_TRACE(connects ? "connects" : "misses");
        load(fighter18());
        start_move(8, 6, 0);
        v()->meter = 168;
        // A juggle count other than 0 is needed at the start, or the reset expected at the end
        // could not be seen.
        fighter(1)->juggle_count = 5;
        // One counter runs through all the loops of a round, so a step that never advances fails
        // an expectation and does not hang the test.
        int frames = 0;
        while (v()->state[3] < 4 && frames++ < 40)
            step();
        // Step 4 is the flight. The cue 1 on the leap's frame 4 leads into it, and from here a
        // connection leads to step 6 and a miss to step 5.
        ASSERT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->airborne, 1);
        step();
        if (connects) v()->connected = 1;
        while (v()->state[3] == 4 && frames++ < 200)
            step();
        if (!connects) {
            EXPECT_EQ(v()->state[3], 5);
            EXPECT_EQ(v()->animation_number, 30u) << "the landing (2, 30 + s)";
            continue;
        }
        EXPECT_EQ(v()->state[3], 6);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->animation_number, 27u) << "the hit run (2, 27 + s)";
        while (v()->state[3] == 6 && frames++ < 200)
            step();
        EXPECT_EQ(v()->fighter18_wolf_stops, 1) << "its one stop cue";
        EXPECT_EQ(v()->speed_x, 0);
        EXPECT_EQ(v()->state[3], 7);
        // The last part looks for a connection of its own, so the flag is set again at step 7. The
        // juggle count is cleared on that.
        v()->connected = 1;
        while (v()->state[2] == 8 && frames++ < 200)
            step();
        EXPECT_EQ(fighter(1)->juggle_count, 0) << "a connected last part";
    }
}

TEST_F(Fighter18, TheIntroByOpponentPlaysEvenForTheWinnerSideAgainstItsFour) {
    struct Case {
        int opponent;
        int winner;
        int animation; // -1: stands at once
    };
    // Opponents 1, 22, 23 and 41 each have an intro that plays on either side. Against 12 the
    // ordinary intro, animation 36, plays, but on the winner side the fighter stands at once.
    const Case cases[] = {{1, 0, 81}, {22, 0, 80}, {23, 0, 82}, {41, 0, 85}, {12, 0, 36},
                          {1, 1, 81}, {22, 1, 80}, {23, 1, 82}, {41, 1, 85}, {12, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter18(), c.opponent);
        fighter_set_levels(f18(), 1, 7, 1, 0);
        // -1 matches neither side, so it stands for a fight with no winner side.
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter18_intro_pose(f18());
        if (c.animation < 0) {
            // The state must read 1, 0, 0, 0 byte for byte. The length is given because the
            // literal contains zeros, at which a string comparison would stop.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
}

TEST_F(Fighter18, TheIntroAgainst23WaitsForItsCueOrForItToLeaveItsIntro) {
    struct Case {
        const char* name;
        uint8_t cue, in_intro;
        uint8_t r3;
    };
    // The wait ends on either of two events: the opponent's cue 2, or its leaving the intro. The
    // second keeps the fighter from waiting for ever if the cue is never shown.
    const Case cases[] = {{"waiting", 0, 1, 2}, {"the cue 2", 2, 1, 3}, {"the opponent stands", 0, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter18(), 23);
        fighter_set_levels(f18(), 1, 7, 1, 2);
        anim_set_fighter(f18(), 0, 83);
        fighter(1)->frame_cue = c.cue;
        fighter(1)->in_intro = c.in_intro;
        // Three calls show that the waiting row really stays at step 2, and that the others stop
        // at step 3 after moving on to animation 84.
        for (int i = 0; i < 3; ++i)
            fighter18_intro_pose(f18());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.r3 == 3 ? 84u : 83u);
    }
}

TEST_F(Fighter18, EffectsHoldDuringTheOpponentsFlashAndTheIntroEffectWhileIntrosAreHeld) {
    struct Case {
        uint8_t number;
        uint8_t flash, held;
        int runs;
    };
    // Effect 3 stops for the flash alone and runs on while intros are held. Effect 1 stops for
    // either.
    const Case cases[] = {{3, 0, 0, 1}, {3, 1, 0, 0}, {3, 0, 1, 1}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "effect " << int(c.number) << " flash " << int(c.flash) << " held " << int(c.held));
        obj_pool_init();
        Object* o = fighter18_spawn_effect(f18(), c.number);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(view(o)->draw_group, 3);
        fighter(1)->super_flash = c.flash;
        game()->intros_held = c.held;
        kit_module_run_kind(o);
        // An effect that runs moves its substate from 0 to 1 on its first call, and a held one
        // stays at 0, so it can still start properly later.
        EXPECT_EQ(view(o)->substate, c.runs ? 1 : 0);
        fighter(1)->super_flash = 0;
        game()->intros_held = 0;
    }
}

TEST_F(Fighter18, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    // Moves 1 to 4 and 7 are allowed with a shot out, while moves 0 and 5 are not, even with a
    // gauge of 168. Move 5 passes with 56, move 6 is refused with an empty gauge, and 8 and 9 are
    // refused as past the moves.
    const Case cases[] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {1, 1, 0, 1},   {2, 1, 0, 1},
                          {3, 1, 0, 1}, {4, 1, 0, 1}, {5, 0, 56, 1},  {5, 1, 168, 0},
                          {6, 0, 0, 0}, {7, 1, 0, 1}, {8, 0, 168, 0}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        // Set to 1 for each row so that the taunt's clearing of it can be seen.
        v()->attacking = 1;
        EXPECT_EQ(fighter18_cpu_move_ready(f18()), c.answer);
        if (c.move == 4) {
            EXPECT_EQ(v()->attacking, 0) << "the taunt stops the attack";
        }
    }
}

TEST_F(Fighter18, BytesPastTheTablesRunOrMakeNothingOrReadTheLastEntry) {
    // A move number past the table must leave both the step and the marker animation 7 untouched,
    // for 8 just past the last move as well as for 200.
    for (uint16_t move : {8, 10, 200}) {
        start_move(7, move, 0);
        anim_set_fighter(f18(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(fighter18_spawn_effect(f18(), 6), nullptr);
    EXPECT_EQ(fighter18_spawn_effect(f18(), 255), nullptr);
    // The win row by a draw byte past its 16 entries: its last (3), animation 47.
    load(fighter18(), 12);
    fighter_set_levels(f18(), 1, 4, 2, 2);
    // A draw of 40 is held to index 15, the last of the 16 entries, and does not read beyond the
    // table.
    v()->win_pose_draw = 40;
    fighter18_win_pose(f18());
    EXPECT_EQ(v()->animation_number, 47u);
    load(fighter18(), 41);
    fighter_set_levels(f18(), 1, 4, 2, 2);
    fighter18_win_pose(f18());
    EXPECT_EQ(v()->animation_number, 86u) << "its own pose against 41";
}

TEST(Fighter18Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    // The gauge of 168 is three times the 56 with which the command test starts a super, so both
    // supers in the script can be reached.
    KitFightScript script = kit_module_fight_script(fighter18(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d b db f+P", 1), kit_motion("n", 1, 60), kit_motion("d df f d df+K", 1)});
    // Two comparisons are made: the same script run twice, and a run that passes through a save.
    // The second would differ if a move kept state that the save does not carry. The report is
    // printed only on a mismatch.
    const KitChecks checks = kit_fight_checks(script, 240, 60, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

namespace {

// The geysers' dust clouds: the second's 16 out from the fighter, the first's and the third's
// 80, each toward its facing (offsets toward the back of -16 and -80), facing either way.
TEST_F(Fighter18, TheSecondGeysersDustStandsSixteenOutAndTheOthersEighty) {
    for (int right = 0; right < 2; ++right) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        load(fighter18());
        // Both pools are emptied so that no cloud or geyser from the other facing is left to be
        // counted in this one.
        obj_pool_init();
        obj_shot_pool_init();
        start_move(8, 5, 0);
        v()->meter = 168;
        v()->faces_right = uint8_t(right);
        std::vector<int> out;
        for (int i = 0; i < 40 && v()->state[2] == 8; ++i) {
            // The clouds present before the frame are remembered, and an object not among them
            // afterwards is new. That finds each cloud even when an older one ends in the same
            // frame and the total does not grow.
            const std::vector<Object*> before = objects_of_kind(50);
            frame();
            for (Object* o : objects_of_kind(50))
                if (std::find(before.begin(), before.end(), o) == before.end()) {
                    out.push_back(view(o)->whole_x - int16_t(v()->x_fixed >> 16));
                    break; // the pair of clouds stands at one place
                }
        }
        // The sign turns the expected places round with the facing: 80, 16, 80 to the right and
        // -80, -16, -80 to the left. Comparing the whole list also fixes the order and the number
        // of clouds.
        const int way = right ? 1 : -1;
        EXPECT_EQ(out, (std::vector<int>{80 * way, 16 * way, 80 * way}));
    }
}

} // namespace
