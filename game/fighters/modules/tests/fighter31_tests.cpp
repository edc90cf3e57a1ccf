// Fighter 31's module on builder fighters: fighter 17's steps run on its record (the far heavy
// punch by its own distance, the shared moves' objects carrying its number), its command check
// and computer answers (the rising rush with a shot out, no command grab), the rush's second part
// marks, the rising rush's rise and effects, the intro and the win pose with its draw, a team
// change with both fighters out, and the tables' bounds; a fight with its moves gives the same
// bytes twice and through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter17.h"
#include "game/fighters/modules/fighter31.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

// A fighter of number character with 70 special animations (four frames of 2 that end, model
// 200 + n), bank 0 up to pose 90, 8 object and boxed animations. The rising rush's start (62-64)
// flashes at a cue on its second frame, its dash (the same animations on) lifts off at a cue of
// bit 7 on its fourth; the grab super's start (39) flashes at a mark on its second; the projectile's (6-8)
// cue the shot on their second frame.
KitFighter builder(int character) {
    KitFighter k = kit_fighter_standard(character);
    k.banks[2] = kit_animations(70, 4, 2, 200);
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(kit_animations(1, 4, 2)[0]);
    for (int n = 62; n <= 64; ++n) {
        KitAnimation a = kit_animations(1, 8, 2)[0];
        a.frames[1].cue = 1;
        a.frames[4].cue = 0x80;
        a.frames[3].mark = 2;
        k.banks[2][size_t(n)] = a;
    }
    k.banks[2][39].frames[1].mark = 1; // the grab super's flash
    for (int n : {6, 7, 8})            // the projectile's, its shot at the second frame's cue
        k.banks[2][size_t(n)].frames[1].cue = 1;
    k.object_animations = kit_animations(8, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter31 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(builder(31));
        set_random(0x3131);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f31() { return record(0); }
    static void step() { fighter31_special_steps(f31()); }
};

TEST_F(Fighter31, TheModuleIsRegisteredWithFighter17sJumpAttackAndItsOneKind) {
    EXPECT_EQ(fighter_descriptors[31]->setup, fighter31_setup);
    EXPECT_EQ(fighter_descriptors[31]->jump_attack_start, fighter17_jump_attack_start);
    EXPECT_EQ(fighter_descriptors[31]->throw_steps, fighter31_throw_steps);
    EXPECT_EQ(fighter_descriptors[31]->cpu_special_steps, nullptr);
    EXPECT_NE(ObjectKindTable[233], nullptr);
}

// The shared normals read the running fighter's distances: a heavy punch at 62-65 is far for 31
// and close for 17.
TEST_F(Fighter31, AHeavyPunchAt62To65IsFarFor31AndCloseFor17) {
    struct Case {
        int character;
        uint16_t distance;
        uint32_t attack;
    };
    const Case cases[] = {{31, 61, 4}, {31, 62, 5}, {31, 65, 5}, {17, 62, 4},
                          {17, 65, 4}, {17, 66, 5}, {31, 44, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " at " << c.distance);
        load(builder(c.character));
        fighter_set_levels(record(0), 1, 0, 5, 0);
        set_attack(0, 0, 2);
        v()->distance = c.distance;
        fighter_descriptors[c.character]->ground_attack(record(0));
        EXPECT_EQ(v()->animation_number, c.attack);
    }
}

// Each shared move run on both fighters goes the same way where their numbers agree, and makes
// fighter 17's kinds with the runner's number.
TEST_F(Fighter31, TheSharedMovesRunOnBothFightersAndTheirObjectsCarryTheRunnersNumber) {
    struct Case {
        uint16_t move;
        uint8_t r2;
        uint32_t kind; // the kind the move makes
    };
    const Case cases[] = {{0, 7, 159}, {1, 7, 165}, {4, 7, 0}, {5, 7, 0}, {6, 8, 164}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        std::vector<int32_t> paths[2];
        int made[2] = {0, 0};
        for (int who = 0; who < 2; ++who) {
            const int character = who ? 31 : 17;
            load(builder(character));
            obj_pool_init();
            obj_shot_pool_init();
            kit_module_screen(-400, 400);
            v()->meter = 168;
            start_move(c.r2, c.move, 1);
            fighter(1)->x_fixed = 40 << 16;
            for (int frame = 0; frame < 80 && v()->state[2] == c.r2; ++frame) {
                if (c.move == 0 && v()->state[3] == 1) v()->frame_cue = 2; // the take-off pair's cue
                if (c.move == 6 && v()->state[3] == 3) v()->connected = 1;
                if (c.move == 6 && v()->state[3] == 5) v()->frame_cue = 1; // the finish's last hit
                fighter_descriptors[character]->special_steps(record(0));
                paths[who].push_back(v()->x_fixed);
                paths[who].push_back(int32_t(v()->state[3]));
            }
            if (c.kind >= 165) {
                for (Fighter* s : shots(c.kind)) {
                    ++made[who];
                    EXPECT_EQ(view(s)->character, character);
                }
            } else if (c.kind) {
                for (Object* o : objects_of_kind(c.kind)) {
                    ++made[who];
                    EXPECT_EQ(view(o)->character, character);
                }
            }
        }
        EXPECT_EQ(paths[0], paths[1]);
        if (c.kind) {
            EXPECT_GT(made[0], 0);
            EXPECT_EQ(made[0], made[1]);
        }
    }
}

// Where the numbers differ the shared step does too: the running grab's throw entry is 80 + the
// strength for 17 and 79 + the strength for 31.
TEST_F(Fighter31, TheSharedRunningGrabTakesTheRunnersOwnThrowEntry) {
    struct Case {
        int character;
        uint8_t strength;
        uint32_t entry;
    };
    const Case cases[] = {{17, 0, 80}, {17, 2, 82}, {31, 0, 79}, {31, 2, 81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " strength " << int(c.strength));
        KitFighter k = builder(c.character);
        k.hits.resize(84);
        for (size_t i = 1; i < k.hits.size(); ++i)
            k.hits[i].damage = uint8_t(i);
        load(k);
        start_move(7, 5, c.strength, 6);
        v()->frame_timer = 50;
        v()->frame_cue = 1;
        fighter(1)->hit = nullptr;
        fighter_descriptors[c.character]->special_steps(record(0));
        EXPECT_EQ(v()->state[3], 7);
        ASSERT_NE(hit_data_row(record(0), c.entry), nullptr);
        EXPECT_EQ(static_cast<const void*>(fighter(1)->hit),
                  static_cast<const void*>(hit_data_row(record(0), c.entry)));
    }
}

TEST(Fighter31Commands, TheRisingRushStartsWithAShotOutFor31AndNotFor17) {
    struct Case {
        int character;
        uint8_t out;
        uint16_t move;
    };
    // Fighter 17's super 7 is its own command (down, down-back, back, down-back, down,
    // down-forward); refused with a shot out, the same words give its rush (move 4).
    const Case cases[] = {{31, 0, 7}, {31, 1, 7}, {17, 0, 7}, {17, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << (c.out ? " with a shot out" : ""));
        kit_reset();
        kit_module_begin();
        kit_module_load(builder(c.character), 12);
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
        f->meter = 168;
        f->groove = 0;
        f->projectiles = c.out;
        f->move_number = 0xFFFF;
        const std::vector<uint16_t> motion =
            c.character == 31
                ? std::vector<uint16_t>{DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD | LIGHT_PUNCH}
                : std::vector<uint16_t>{DOWN, DOWN_BACK, BACK, DOWN_BACK, DOWN, DOWN_FORWARD | LIGHT_PUNCH};
        kit_module_feed_held(motion, fighter_descriptors[c.character]->command_check);
        EXPECT_EQ(f->move_number, c.move);
        // The computer's answer likewise.
        f->move_number = 7;
        f->attack_strength = 0;
        f->meter = 168;
        EXPECT_EQ(
            fighter_descriptors[c.character]->cpu_move_ready(reinterpret_cast<Fighter*>(gmem_fighter(0))),
            c.out && c.character == 17 ? 0 : 1);
    }
    kit_reset();
}

TEST_F(Fighter31, Move3RunsNothingAndTheComputerNeverAsksForIt) {
    LogWatch log("fighter 31's move 3");
    start_move(7, 3, 0);
    anim_set_fighter(f31(), 0, 7);
    step();
    step();
    EXPECT_EQ(v()->state[3], 0);
    EXPECT_EQ(v()->animation_number, 7u);
    EXPECT_EQ(log.count("fighter 31's move 3 has no entry 0"), 1) << "logged once";
    struct Ready {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    const Ready rows[] = {{0, 1, 0, 1}, {1, 1, 0, 0},   {2, 1, 0, 1},  {3, 0, 0, 0},
                          {4, 1, 0, 1}, {5, 1, 0, 1},   {6, 1, 56, 1}, {7, 1, 56, 1},
                          {7, 0, 0, 0}, {8, 0, 168, 0}, {9, 0, 168, 0}};
    for (const Ready& r : rows) {
        SCOPED_TRACE(r.move);
        v()->move_number = r.move;
        v()->projectiles = r.projectiles;
        v()->meter = r.meter;
        v()->attack_strength = 0;
        EXPECT_EQ(fighter31_cpu_move_ready(f31()), r.answer);
    }
}

TEST_F(Fighter31, TheRushsSecondPartClearsTheConnectionAtItsSlideAndLetsTheOpponentBeJuggledAfresh) {
    for (int character : {31, 17}) {
        SCOPED_TRACE(character);
        load(builder(character));
        start_move(7, 4, 0, 2);
        v()->fighter17_stage = 0;
        v()->connected = 1;
        v()->frame_timer = 50;
        v()->frame_cue = 1;
        fighter_descriptors[character]->special_steps(record(0));
        EXPECT_EQ(v()->connected, character == 31 ? 0 : 1) << "the slide's cue";
        EXPECT_EQ(v()->fighter17_stage, 1);
        fighter(1)->juggle_count = 4;
        v()->connected = 1;
        v()->frame_cue = 0;
        fighter_descriptors[character]->special_steps(record(0));
        EXPECT_EQ(v()->fighter17_stage, 2);
        EXPECT_EQ(fighter(1)->juggle_count, character == 31 ? 0 : 4);
    }
}

TEST_F(Fighter31, TheRisingRushRisesWhileSpeedXStaysAtOrAboveZero) {
    struct Case {
        uint8_t level;
        int32_t travelled; // whole pixels in the rise
    };
    // level 0 from 8.0, levels 1 and 2 from 12.0, falling 0.5 a frame: 8.0 + 7.5 + ... + 0.
    const Case cases[] = {{0, 68}, {1, 150}, {2, 150}};
    for (uint8_t faces_right : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "level " << int(c.level) << (faces_right ? " right" : " left"));
            load(builder(31));
            start_move(8, 7, c.level, 2);
            v()->faces_right = faces_right;
            v()->frame_timer = 50;
            v()->frame_cue = 0x80;
            step();
            ASSERT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->accel_y, -0x6000);
            v()->frame_cue = 0; // the next frames carry none: the fighter leaves the ground
            const int32_t from = v()->x_fixed;
            while (v()->state[3] == 3)
                step();
            EXPECT_EQ(v()->x_fixed - from, (faces_right ? c.travelled : -c.travelled) * 0x10000);
            EXPECT_EQ(v()->airborne, 1);
        }
    }
}

TEST_F(Fighter31, TheRisingRushsEffectsComeInPairsAndEndWithTheSuper) {
    v()->draw_group = 3;
    fighter31_rush_effects(f31(), 3);
    EXPECT_TRUE(objects_of_kind(233).empty()) << "only type 4";
    fighter31_rush_effects(f31(), 4);
    std::vector<Object*> pair = objects_of_kind(233);
    ASSERT_EQ(pair.size(), 2u);
    int orders = 0;
    for (Object* o : pair) {
        EXPECT_EQ(view(o)->draw_group, 3);
        orders += view(o)->number == 1 ? view(o)->draw_order == -1 : view(o)->draw_order == 1;
    }
    EXPECT_EQ(orders, 2) << "number 1 at 255, number 2 at 1";
    fighter_set_levels(f31(), 1, 0, 8, 2);
    for (Object* o : pair)
        kit_module_run_kind(o);
    EXPECT_EQ(view(pair[0])->active, 1);
    fighter_set_levels(f31(), 1, 0, 0, 0); // the super is over
    for (int i = 0; i < 3; ++i)
        for (Object* o : objects_of_kind(233))
            kit_module_run_kind(o);
    EXPECT_TRUE(objects_of_kind(233).empty());
    // An empty pool makes nothing.
    kit_fill_object_pool(0);
    fighter31_rush_effects(f31(), 4);
    EXPECT_TRUE(objects_of_kind(233).empty());
}

// A team change frees only the changed side's objects: 31's carry its number, 17's theirs.
TEST_F(Fighter31, ATeamChangeFreesOnlyThatSidesObjectsWithBothFightersOut) {
    load(builder(31), 17);
    fighter17_spark(record(0), 0, 0, 0);
    fighter17_spark(record(1), 0, 0, 0);
    ASSERT_NE(fighter17_shoot(record(0), 0), nullptr);
    ASSERT_NE(fighter17_shoot(record(1), 0), nullptr);
    fighter(1)->character = 17;
    v()->character = 4; // side 0's next member
    for (Object* o : objects_of_kind(164))
        kit_module_run_kind(o);
    for (Fighter* s : shots(165))
        run_shot(s);
    ASSERT_EQ(objects_of_kind(164).size(), 1u);
    EXPECT_EQ(view(objects_of_kind(164)[0])->character, 17);
    ASSERT_EQ(shots(165).size(), 1u);
    EXPECT_EQ(view(shots(165)[0])->character, 17);
}

TEST_F(Fighter31, TheIntroAndTheWinPoseDrawOnceForTheirVoices) {
    struct Case {
        int opponent;
        int winner;
    };
    for (const Case& c : {Case{12, 0}, Case{12, 1}, Case{16, 0}}) {
        SCOPED_TRACE(testing::Message() << c.opponent << (c.winner ? " winner side" : ""));
        load(builder(31), c.opponent);
        fighter_set_levels(f31(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter31_intro_pose(f31());
        if (c.winner) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->animation_number, 36u);
        game()->intros_held = 0;
        uint16_t kept = random_pair();
        fighter31_intro_pose(f31());
        EXPECT_EQ(draws_since(kept), 1);
        EXPECT_EQ(v()->state[3], 2);
        // The win: one draw whatever the opponent, the pose by the draw byte (its last past 5).
        for (uint8_t draw : {2, 5, 60}) {
            fighter_set_levels(f31(), 1, 4, 2, 2);
            v()->win_pose_draw = draw;
            kept = random_pair();
            fighter31_win_pose(f31());
            EXPECT_EQ(draws_since(kept), 1);
            EXPECT_EQ(v()->animation_number, 44u + (draw > 5 ? 5 : draw));
            EXPECT_EQ(v()->state[3], 3);
        }
    }
}

TEST(Fighter31Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(builder(31), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1), kit_motion("n", 1, 60), kit_motion("d db b+P", 1),
                       kit_motion("d db b+HP", 1)});
    const KitChecks checks = kit_fight_checks(script, 300, 90, 200);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
