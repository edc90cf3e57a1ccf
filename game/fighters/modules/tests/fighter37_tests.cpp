// Fighter 37's module on builder fighters: the moves a shot out refuses (human and computer),
// the leaping kick's follow-up and air forms, the pair of shots and its flag, the fan's pictures,
// the sweeps' strike offsets, the staying shot and the jump cancel, the trail objects, the
// throw's double speed, the intro and the grab that misses, and the bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/fighter37.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <set>
#include <string.h>

namespace {

// Fighter 37 with 52 special animations (three frames of 2 that end, a cue of 1 on the middle
// one) and 48 object and boxed animations (model 300 + n).
KitFighter fighter37(void) {
    KitFighter k = kit_fighter_standard(37);
    k.banks[2] = kit_animations(52, 3, 2, 200, 1);
    k.object_animations = kit_animations(48, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter37 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter37());
        set_random(0x2468);
        kit_module_screen(-400, 400);
    }
    static Fighter* f37() { return record(0); }
    static void step() { fighter37_special_steps(f37()); }
    static int while_step(uint8_t r3, int cap = 400) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < cap) {
            step();
            ++n;
        }
        return n;
    }
    static void run_all(const std::vector<Fighter*>& list) {
        for (Fighter* s : list)
            run_shot(s);
    }
};

TEST_F(Fighter37, TheRowSharesFighter15sSetUpAndKeepsEveryKind) {
    EXPECT_EQ(fighter_descriptors[37]->setup, fighter15_setup);
    EXPECT_EQ(fighter_descriptors[37]->cpu_special_steps, nullptr) << "slot 7 serves the computer";
    for (uint32_t kind = 145; kind <= 156; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
    for (uint32_t kind = 250; kind <= 258; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

// With a shot of its out, moves 0, 1, 5 and 9 do not start for a human; 3, 4, 6 and 7 do.
TEST(Fighter37Commands, AShotOutRefusesTheShotMovesAlone) {
    struct Case {
        const char* motion;
        uint16_t move;
        int refused;
    };
    const Case cases[] = {
        {"d df f+P", 0, 1}, {"f d df+P", 1, 1}, {"d df f d df+P", 5, 1}, {"d db b d db+P", 9, 1},
        {"d db b+P", 3, 0}, {"d df f+K", 4, 0}, {"d df f d df+K", 6, 0}, {"f df d db b df d db b+K", 7, 0},
    };
    for (int shot_out = 0; shot_out < 2; ++shot_out) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.motion << (shot_out ? " with a shot out" : ""));
            kit_reset();
            KitFight fight(fighter37(), kit_fighter_standard(12), kit_module_fight_options());
            ASSERT_EQ(fight.ready(), 1);
            FighterView* f = fight.fighter(0);
            f->move_number = 0xFFFF;
            f->groove = 0;
            fight.press(0, kit_motion(c.motion, fight.faces_right(0)));
            for (int i = 0; i < 30 && f->state[2] != 7 && f->state[2] != 8; ++i) {
                f->meter = 168;
                f->projectiles = uint8_t(shot_out);
                fight.run(1);
            }
            const int started = (f->state[2] == 7 || f->state[2] == 8) && f->move_number == c.move;
            EXPECT_EQ(started, shot_out && c.refused ? 0 : 1);
        }
    }
    kit_reset();
}

TEST_F(Fighter37, TheComputersAnswersByMoveWithAndWithoutAShotOut) {
    // Moves 0, 1, 2, 5 and 9 wait for no shot out; 3, 4, 6, 7 and 11 ask nothing of it.
    const std::set<uint16_t> no_shot = {0, 1, 2, 5, 9};
    for (int shot_out = 0; shot_out < 2; ++shot_out) {
        for (uint16_t move = 0; move <= 12; ++move) {
            SCOPED_TRACE(testing::Message() << "move " << move << (shot_out ? " with a shot out" : ""));
            v()->meter = 168;
            v()->groove = 0;
            v()->projectiles = uint8_t(shot_out);
            v()->move_number = move;
            v()->action_timer = 7;
            v()->airborne = 0;
            const int ready = fighter37_cpu_move_ready(f37());
            if (move >= 10 && move != 11) {
                EXPECT_EQ(ready, 0);
                continue;
            }
            if (move == 11) {
                EXPECT_EQ(ready, 0) << "never the computer's";
                continue;
            }
            EXPECT_EQ(ready, shot_out && no_shot.count(move) ? 0 : 1);
            if (ready && (move == 4 || move == 8)) {
                EXPECT_EQ(v()->action_timer, 0);
            }
        }
    }
}

// Move 4 during move 1 after contact, at a frame mark: variant 1 with no permission and no turn,
// the opponent's juggle count reset; from the air variant 3 keeps the facing.
TEST_F(Fighter37, TheLeapingKickFollowsTheBurstWithoutTurningAndStartsInTheAir) {
    struct Case {
        const char* name;
        uint8_t r2;
        uint16_t move;
        uint8_t contact, mark, airborne;
        int16_t variant;
        uint8_t turns;
    };
    const Case cases[] = {
        {"after the burst", 7, 1, 1, 1, 0, 1, 0},
        {"after the kick super in the air", 8, 6, 1, 1, 1, 2, 0},
        {"in the air", 1, 0, 0, 0, 1, 3, 0},
        {"on the ground", 1, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_records();
        load(fighter37());
        FighterView* f = v();
        fighter_set_levels(f37(), 1, 0, c.r2, 2);
        f->move_number = c.move;
        f->contact = c.contact;
        f->frame_mark = c.mark;
        f->airborne = c.airborne;
        f->y_fixed = c.airborne ? 100 << 16 : 0;
        f->floor_y = 0;
        f->faces_right = 0; // facing away from the opponent on its right
        f->opponent_on_right = 1;
        fighter(1)->juggle_count = 5;
        uint16_t before = 0;
        for (uint16_t w :
             {uint16_t(DOWN), uint16_t(DOWN_FORWARD), uint16_t(FORWARD), uint16_t(FORWARD | LIGHT_KICK)}) {
            kit_module_buttons(w, before, uint16_t(w & ~before));
            f->held_for_moves = w;
            before = w;
            fighter37_command_check(f37());
            if (f->move_number == 4) break;
        }
        ASSERT_EQ(f->move_number, 4);
        EXPECT_EQ(f->action_timer, c.variant);
        EXPECT_EQ(f->faces_right, c.turns);
        if (c.variant == 1 || c.variant == 2) {
            EXPECT_EQ(fighter(1)->juggle_count, 0);
        }
    }
    // Variant 3 skips steps 1 and 2 until its cue.
    reset_records();
    load(fighter37());
    start_move(7, 4, 1);
    v()->action_timer = 3;
    v()->airborne = 1;
    v()->y_fixed = 100 << 16;
    step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->animation_number, 46);
    step(); // the first frame's cue is 0: the leap
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->speed_y, 0x58000);
    // A variant past the four stands at once (logged).
    start_move(7, 4, 0);
    v()->action_timer = 9;
    step();
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
}

// The pair: counted, the flag while the upper lives; the lower vanishes on its way up while the
// upper is out, and flies on once it ended; with one free record only the upper is made.
TEST_F(Fighter37, ThePairsLowerShotVanishesWhileTheUpperIsOut) {
    for (int upper_gone = 0; upper_gone < 2; ++upper_gone) {
        SCOPED_TRACE(upper_gone ? "the upper ended" : "the upper out");
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = 0;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        fighter37_spawn_shot(f37(), 0, 0);
        std::vector<Fighter*> pair = shots(251);
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_EQ(v()->projectiles, 2);
        EXPECT_EQ(v()->twinfang_out, 1);
        Fighter* upper = view(pair[0])->item == 0 ? pair[0] : pair[1];
        Fighter* lower = upper == pair[0] ? pair[1] : pair[0];
        run_shot(upper);
        run_shot(lower);
        EXPECT_GT(view(upper)->speed_y, 0);
        EXPECT_EQ(view(lower)->speed_y, -view(upper)->speed_y) << "the lower mirrors the upper's climb";
        if (upper_gone) {
            view(upper)->state[0] = 2; // the hit ended it
            run_shot(upper);
            EXPECT_EQ(v()->twinfang_out, 0);
            EXPECT_EQ(v()->projectiles, 1);
        }
        int frames = 0;
        while (view(lower)->state[0] == 1 && view(lower)->state[3] == 0 && frames < 200) {
            run_shot(lower);
            ++frames;
        }
        EXPECT_LT(frames, 200);
        if (upper_gone) {
            EXPECT_EQ(view(lower)->state[3], 1) << "flies on";
            EXPECT_EQ(view(lower)->speed_x, 0x70000);
        } else {
            EXPECT_EQ(view(lower)->state[0], 2) << "vanished";
            EXPECT_EQ(view(lower)->active, 0);
        }
    }
    // One free record: only the upper.
    obj_shot_pool_init();
    v()->projectiles = 0;
    v()->twinfang_out = 0;
    kit_fill_shot_pool();
    obj_free_shot(obj_first_shot(SHOT_LIST_BYTE));
    fighter37_spawn_shot(f37(), 0, 0);
    const std::vector<Fighter*> one = shots(251);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(view(one[0])->item, 0);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->twinfang_out, 1);
}

// The fan's picture counter stands on the table's last entry at 31: the entry after it is the
// last one, never the byte past the table.
TEST_F(Fighter37, TheFansPictureAtItsLastCounterReadsTheLastEntry) {
    LogWatch watch("fighter 37's fan pictures");
    obj_shot_pool_init();
    v()->attack_strength = 0;
    fighter37_spawn_shot(f37(), 7, 0); // level 0 piece 0: the rising table
    std::vector<Fighter*> fan = shots(258);
    ASSERT_EQ(fan.size(), 1u);
    FighterView* s = view(fan[0]);
    run_shot(fan[0]); // init and its first main frame
    EXPECT_EQ(s->shot_picture, 32) << "entry 1 of the rising table";
    s->action_timer_2 = 31;
    s->shot_picture = 0;
    s->action_timer = 20;
    run_shot(fan[0]);
    EXPECT_EQ(s->shot_picture, 36) << "the rising table's last entry";
    EXPECT_EQ(s->frame_model, 336u);
    EXPECT_EQ(watch.count("fighter 37's shot pictures"), 1)
        << "one line: the entry past the table is not read";
    // The pieces by level: four, five, six, with their vertical speeds.
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = level;
        for (uint8_t item = 0; item <= level + 3; ++item)
            fighter37_spawn_shot(f37(), 7, item);
        const std::vector<Fighter*> pieces = shots(258);
        ASSERT_EQ(pieces.size(), level + 4u);
        EXPECT_EQ(v()->projectiles, level + 4);
        std::set<int32_t> speeds;
        for (Fighter* p : pieces) {
            run_shot(p);
            speeds.insert(view(p)->speed_y - view(p)->accel_y); // the speed before the first frame's gain
        }
        EXPECT_EQ(speeds.size(), level + 4u);
    }
}

// The second sweep's strike offsets cover marks 0-12; a larger mark moves nothing (logged once).
TEST_F(Fighter37, TheSecondSweepsStrikeMovesByItsMarkAndALargerMarkMovesNothing) {
    const struct {
        uint8_t mark;
        int pixels; // toward the sweep's back (it faces away from its owner)
    } cases[] = {{3, 15}, {5, -22}, {12, 16}, {13, 0}, {200, 0}};
    LogWatch watch("fighter 37's strikes");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mark));
        KitFighter k = fighter37();
        k.boxed_animations[13] = KitAnimation{};
        k.boxed_animations[13].frames.resize(4);
        for (KitFrame& frame : k.boxed_animations[13].frames)
            frame.duration = 1;
        k.boxed_animations[13].frames[1].mark = c.mark;
        reset_records();
        load(k);
        obj_shot_pool_init();
        fighter37_spawn_shot(f37(), 4, 0);
        Fighter* sweep = shots(255).at(0);
        run_shot(sweep); // init
        FighterView* s = view(sweep);
        EXPECT_EQ(s->faces_right, 0) << "facing away from its owner";
        s->state[3] = 1;
        const int32_t before = s->x_fixed;
        for (int i = 0; i < 2; ++i)
            run_shot(sweep);
        EXPECT_EQ(s->x_fixed - before, c.pixels << 16);
        EXPECT_EQ(s->frame_mark, 0);
    }
    EXPECT_EQ(watch.count("fighter 37's strike offsets"), 1) << "one line for the table";
}

} // namespace

namespace {

// The throw's last step plays its animation at double speed: an animation of 12 frame-ticks ends
// in 6 frames.
TEST_F(Fighter37, TheThrowsLastStepRunsItsAnimationAtDoubleSpeed) {
    fighter_set_levels(f37(), 1, 0, 3, 2); // the throw state's last step
    anim_set_fighter(f37(), 2, 1);         // three frames of 2: six ticks
    int frames = 0;
    while (v()->state[3] == 2 && frames < 20) {
        fighter37_throw_steps(f37());
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
}

// The intro is skipped for the winner side, unless the opponent is fighter 27.
TEST_F(Fighter37, TheIntroIsSkippedForTheWinnerSideExceptAgainst27) {
    const struct {
        int opponent;
        int8_t winner;
        int plays;
    } cases[] = {{12, 0, 0}, {12, 1, 1}, {27, 0, 1}, {12, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opponent << " " << int(c.winner));
        reset_records();
        load(fighter37(), c.opponent);
        game()->winner_side = c.winner;
        fighter_set_levels(f37(), 1, 7, 1, 0);
        fighter37_intro_pose(f37());
        if (c.plays) {
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_number, 36u);
        } else {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        }
    }
}

// Move 9's jump cancel (contact 2 with up held) lifts the fighter; its staying shot ends once its
// owner is airborne. The shot takes 2 x strength + 4 hits, the re-arm 8 frames after each.
TEST_F(Fighter37, TheStayingShotEndsWithTheJumpCancelAndHitsTwiceStrengthPlusFourTimes) {
    obj_shot_pool_init();
    start_move(8, 9, 1, 4);
    fighter37_spawn_shot(f37(), 5, 0);
    Fighter* shot = shots(256).at(0);
    run_shot(shot);
    FighterView* s = view(shot);
    EXPECT_EQ(s->health, 5) << "2 x 1 + 3: six hits by the engine's rule";
    EXPECT_EQ(s->action_timer, 60);
    // A hit that left hits: the pause of 8 frames, then armed again.
    s->state[1] = 1;
    s->collides = 0;
    int paused = 0;
    while (s->collides == 0 && paused < 20) {
        run_shot(shot);
        ++paused;
    }
    EXPECT_EQ(paused, 9);
    EXPECT_EQ(s->state[0], 1);
    // The jump cancel.
    v()->contact = 2;
    v()->held_for_moves = UP;
    fighter(1)->juggle_count = 3;
    step();
    EXPECT_EQ(v()->airborne, 1);
    EXPECT_EQ(v()->jump_kind, 1);
    EXPECT_EQ(fighter(1)->juggle_count, 0);
    run_shot(shot);
    EXPECT_EQ(s->state[0], 2) << "the shot ends with its owner in the air";
    run_shot(shot);
    EXPECT_EQ(v()->projectiles, 0);
}

// Move 7's grab that never connects stands at its animation's end; nothing is paid back.
TEST_F(Fighter37, TheGrabThatMissesStandsWithNoPaymentBack) {
    start_move(8, 7, 2, 3);
    v()->meter = 40;
    v()->connected = 0;
    anim_set_fighter(f37(), 2, 39);
    int frames = 0;
    while (v()->state[2] == 8 && frames < 20) {
        step();
        ++frames;
    }
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(v()->meter, 40);
}

// A trail goes at once when its owner is hit or thrown, and holds still while the opponent
// flashes.
TEST_F(Fighter37, TheTrailGoesWhenItsOwnerIsHitAndFreezesInTheOpponentsFlash) {
    obj_pool_init();
    Object* trail = fighter37_spawn_trail(f37(), 1, 20);
    ASSERT_NE(trail, nullptr);
    kit_module_run_kind(trail);
    EXPECT_EQ(view(trail)->active, 1);
    fighter(1)->super_flash = 1;
    const uint8_t substate = view(trail)->substate;
    const uint32_t frame = view(reinterpret_cast<Fighter*>(trail))->frame_model;
    for (int i = 0; i < 5; ++i)
        kit_module_run_kind(trail);
    EXPECT_EQ(view(trail)->substate, substate);
    EXPECT_EQ(view(reinterpret_cast<Fighter*>(trail))->frame_model, frame);
    fighter(1)->super_flash = 0;
    v()->special_move_flag = 1;
    kit_module_run_kind(trail);
    EXPECT_EQ(objects_of_kind(250).size(), 0u) << "freed at once";
    // Sub-kinds 0 and 3 are not made: nothing runs.
    Object* odd = fighter_object_spawn(f37(), 250, 3);
    v()->special_move_flag = 0;
    kit_module_run_kind(odd);
    EXPECT_EQ(view(odd)->substate, 0);
}

// The forward heavy crouching kick: attack 10 with the opponent's juggle free time cleared (the
// engine's fighter_start_attack clears it too for fighter 37), and its jump cancel after a hit.
TEST_F(Fighter37, TheForwardHeavyKickClearsTheJuggleFreeTimeAndJumpCancels) {
    set_attack(1, 1, 2);
    v()->held_for_moves = FORWARD;
    fighter(1)->juggle_free_time = 9;
    fighter_set_levels(f37(), 1, 0, 5, 0);
    fighter37_ground_attack(f37());
    EXPECT_EQ(v()->state[3], 2) << "on to the jump-cancel step";
    EXPECT_EQ(v()->animation_number, 10u);
    EXPECT_EQ(fighter(1)->juggle_free_time, 0);
    // The engine's own start clears it for fighter 37 alone: a cross row.
    fighter(1)->juggle_free_time = 9;
    fighter_start_attack(f37(), 16);
    EXPECT_EQ(fighter(1)->juggle_free_time, 0);
    fighter_set_levels(f37(), 1, 0, 5, 2);
    anim_set_fighter(f37(), 3, 10);
    v()->connected = 1;
    v()->held_for_moves = UP;
    fighter37_ground_attack(f37());
    EXPECT_EQ(v()->airborne, 1);
    EXPECT_EQ(v()->chain_air_extra, 1);
    // Without forward held the heavy kick is attack 17.
    reset_records();
    load(fighter37());
    set_attack(1, 1, 2);
    fighter37_ground_attack(f37());
    EXPECT_EQ(v()->animation_number, 17u);
}

// The rising leap by strength and facing: speeds given for facing right, mirrored by the move.
TEST_F(Fighter37, TheRisingLeapByStrengthAndFacing) {
    for (int facing = 0; facing < 2; ++facing) {
        for (uint8_t s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << int(s) << (facing ? " facing right" : " facing left"));
            obj_pool_init();
            start_move(7, 3, s);
            v()->faces_right = uint8_t(facing);
            v()->x_fixed = 0;
            step();
            EXPECT_EQ(v()->animation_number, 12u + s);
            step(); // its first frame carries no cue: off at once
            ASSERT_EQ(v()->state[3], 2);
            EXPECT_EQ(v()->speed_x, int32_t(0x20000 + 0x10000 * s));
            EXPECT_EQ(v()->speed_y, 0x60000);
            EXPECT_EQ(objects_of_kind(250).size(), 1u) << "the marker under the opponent";
            step();
            EXPECT_EQ(v()->x_fixed > 0, facing == 1) << "toward its facing";
        }
    }
}

// The taunt and the win draw one random number each; the win's pose by its draw.
TEST_F(Fighter37, TheTauntAndTheWinDrawOnceEach) {
    const uint16_t kept = random_pair();
    start_move(7, 8, 0);
    step();
    EXPECT_EQ(draws_since(kept), 1);
    EXPECT_TRUE(v()->action_timer == 78 || v()->action_timer == 96);
    for (uint8_t draw : {uint8_t(0), uint8_t(5), uint8_t(9)}) {
        SCOPED_TRACE(int(draw));
        fighter_set_levels(f37(), 1, 4, 0, 2);
        v()->win_pose_draw = draw;
        const uint16_t before = random_pair();
        fighter37_win_pose(f37());
        EXPECT_EQ(draws_since(before), 1);
        EXPECT_EQ(v()->animation_number, 44u + (draw > 5 ? 5 : draw)) << "past the six: the last";
        EXPECT_TRUE(v()->action_timer == 186 || v()->action_timer == 162);
    }
}

// Move numbers past the directory, shot indexes past 7 and part numbers past 9 run or make
// nothing.
TEST_F(Fighter37, TheBoundsOfItsTables) {
    obj_shot_pool_init();
    obj_pool_init();
    for (uint16_t move : {uint16_t(12), uint16_t(200)}) {
        start_move(7, move, 0, 0);
        step();
        EXPECT_EQ(v()->state[3], 0);
    }
    start_move(7, 0, 0, 9); // past move 0's steps
    step();
    EXPECT_EQ(v()->state[3], 9);
    v()->projectiles = 0;
    fighter37_spawn_shot(f37(), 8, 0);
    EXPECT_EQ(kit_module_shots(0, -1).size() + shots(259).size(), 0u);
    EXPECT_EQ(v()->projectiles, 0);
    fighter37_spawn_part(f37(), 10);
    EXPECT_EQ(fighter37_spawn_piece(f37(), 2, 0, 0), nullptr);
    EXPECT_EQ(fighter37_spawn_shot_kind155(f37(), 2), nullptr);
    for (uint32_t kind = 145; kind <= 154; ++kind)
        EXPECT_EQ(objects_of_kind(kind).size(), 0u) << kind;
}

} // namespace

namespace {

// The check's order: a super's list before the special whose list ends it (the fan before the
// pair, the top super before all), and the meter deciding which.
TEST(Fighter37Commands, TheSupersComeBeforeTheSpecialsTheirListsEnd) {
    const struct {
        const char* motion;
        uint16_t meter;
        uint16_t move;
    } cases[] = {
        {"d df f d df+P", 168, 5},           {"d db b d db+P", 168, 9}, {"d df f d df+K", 168, 6},
        {"f df d db b df d db b+K", 168, 7}, {"d df f+P", 168, 0},      {"d db b+P", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motion << " meter " << c.meter);
        const KitStartedMove started = kit_module_motion_starts(fighter37(), c.motion, c.meter, 30);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

} // namespace
