// Fighter 39's module on builder fighters: the command check's order, the companion's post
// (turning, walking back, stopping), the orders refused while it is busy (and without one), its
// knock-downs, the orders by the fighter's frames and the hold, the punch stance's length and
// slide, the hold hits and the dash grab's finishers, the flash hold, the normals, the computer's
// answers and the bounds of its tables; a fight with its moves gives the same bytes twice and
// through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter39.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

enum : uint32_t { EFFECT_KIND = 261, COMPANION_KIND = 262 };

// Fighter 39 with 50 special animations of four frames of 3 that end, each frame's model naming
// its animation (200 + n), 16 object and 50 boxed animations.
KitFighter fighter39(void) {
    KitFighter k = kit_fighter_standard(39);
    k.banks[2] = kit_animations(50, 4, 3, 200);
    k.object_animations = kit_animations(16, 2);
    k.boxed_animations = kit_animations(50, 2);
    k.hits.resize(80, k.hits[1]);
    return k;
}
// Special animation n as frames of one tick with the cues given.
void cue_frames(KitFighter& k, int n, std::vector<uint8_t> cues) {
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.assign(cues.size(), KitFrame{});
    for (size_t i = 0; i < cues.size(); ++i) {
        a.frames[i].duration = 1;
        a.frames[i].model = uint16_t(200 + n);
        a.frames[i].cue = cues[i];
    }
}

class Fighter39 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        setup(fighter39());
    }
    // The fighter loaded at x 0 facing right, its companion made and run once (its init).
    void setup(const KitFighter& k, int opponent = 12) {
        load(k, opponent);
        set_random(0x1234);
        kit_module_screen(-400, 400);
        obj_shot_pool_init();
        obj_pool_init();
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        fighter(1)->x_fixed = 0x800000;
        fighter39_setup(f39());
        if (record_of_companion()) run_shot(record_of_companion());
    }
    static Fighter* f39() { return record(0); }
    static void step() { fighter39_special_steps(f39()); }
    static Fighter* record_of_companion() { return static_cast<Fighter*>(v()->projectile); }
    static FighterView* companion() { return view(record_of_companion()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // The order byte (19) of the fighter's current frame.
    static void order(uint8_t n) { static_cast<uint8_t*>(v()->frame)[19] = n; }
    static void action(uint8_t a, uint8_t step = 0) {
        companion()->shot_picture = a;
        companion()->state[3] = step;
    }
    // A human standing, its command records clear, with the gauge given, facing away from the
    // opponent on its right (a start that faces the opponent turns).
    static void ready_for_command(uint16_t meter) {
        fighter_set_levels(f39(), 1, 0, 0, 0);
        cmd_reset_inputs(f39());
        v()->computer = 0;
        v()->move_number = 0xFFFF;
        v()->attacking = 0;
        v()->groove = 0;
        v()->meter = meter;
        v()->faces_right = 0;
        v()->opponent_on_right = 1;
    }
    // A motion's held words: each direction two frames, the last with the button.
    static std::vector<uint16_t> held_motion(const std::vector<uint16_t>& directions, uint16_t button) {
        std::vector<uint16_t> held;
        for (uint16_t d : directions)
            held.insert(held.end(), 2, d);
        held.insert(held.end(), 2, uint16_t(directions.back() | button));
        return held;
    }
};

TEST_F(Fighter39, TheCompanionKeepsItsPostBehindTurningFirstAndStoppingNearIt) {
    ASSERT_NE(record_of_companion(), nullptr);
    EXPECT_EQ(companion()->x, -64) << "made 64 behind";
    EXPECT_EQ(companion()->goes_on, 1);
    EXPECT_EQ(v()->projectiles, 0) << "never counted";
    struct Case {
        const char* name;
        uint8_t action;
        int16_t from_post; // the companion's x minus its post
        uint8_t faces_right;
        uint8_t after;
    };
    const Case cases[] = {
        {"facing the other way: turns first", 0, 80, 0, 2},
        {"idle 64 away: walks back", 0, 64, 1, 7},
        {"idle 63 away: walks", 0, -63, 1, 1},
        {"idle 49 away: walks", 0, 49, 1, 1},
        {"idle 48 away: stays", 0, 48, 1, 0},
        {"walking 33 away: walks on", 1, -33, 1, 1},
        {"walking 32 away: stops", 1, 32, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        action(c.action, 1);
        companion()->x_fixed = int32_t(uint32_t(uint16_t(-64 + c.from_post)) << 16);
        companion()->faces_right = c.faces_right;
        companion()->speed_x = c.from_post < 0 ? 0x18000 : -0x18000;
        run_shot(record_of_companion());
        EXPECT_EQ(companion()->shot_picture, c.after);
        if (c.after == 2) {
            EXPECT_EQ(companion()->faces_right, 1);
        }
        if (c.after == 1) {
            EXPECT_EQ(companion()->speed_x, c.from_post < 0 ? 0x18000 : -0x18000);
        }
    }
}

// Moves 3, 4, 5 and super 7 are orders: refused while the companion acts (action 2 or more)
// or when there is none (a full shot pool at set-up), for a human and a computer. Move 4
// keeps the facing, 3 and 5 turn to the opponent.
// The command check in its order: super 7 before the order its end spells (move 3), which starts
// in its place without a gauge; super 6; the hold grab 2; the charged dash 1; the orders 3, 4
// (facing kept) and 5; the punch stance 0 by five presses.
TEST_F(Fighter39, TheCommandCheckTriesItsCommandsInItsOrder) {
    std::vector<uint16_t> charge(60, BACK);
    charge.insert(charge.end(), 2, uint16_t(FORWARD | LIGHT_PUNCH));
    std::vector<uint16_t> presses;
    for (int i = 0; i < 5; ++i) {
        presses.push_back(LIGHT_PUNCH);
        presses.insert(presses.end(), 3, 0);
    }
    const std::vector<uint16_t> super7 = {FORWARD,      DOWN_FORWARD, DOWN,      DOWN_BACK, BACK,
                                          DOWN_FORWARD, DOWN,         DOWN_BACK, BACK};
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        uint16_t meter;
        uint8_t r2;
        uint16_t move; // 0xFFFF: nothing starts
        uint8_t turns;
    };
    const Case cases[] = {
        {"super 7", held_motion(super7, LIGHT_KICK), 56, 8, 7, 1},
        {"super 7's motion without a gauge: move 3", held_motion(super7, LIGHT_KICK), 0, 7, 3, 1},
        {"super 6", held_motion({DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK}, LIGHT_PUNCH),
         56, 8, 6, 1},
        {"super 6's motion without a gauge",
         held_motion({DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK}, LIGHT_PUNCH), 0, 0, 0xFFFF,
         0},
        {"the hold grab", held_motion({FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, FORWARD}, LIGHT_PUNCH),
         0, 7, 2, 1},
        {"the charged dash", charge, 0, 7, 1, 1},
        {"order 3", held_motion({FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK}, LIGHT_KICK), 0, 7, 3, 1},
        {"order 4", held_motion({FORWARD, DOWN, DOWN_FORWARD}, LIGHT_KICK), 0, 7, 4, 0},
        {"order 5", held_motion({BACK, DOWN_BACK, DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK), 0, 7, 5, 1},
        {"the punch stance", presses, 0, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        action(0);
        ready_for_command(c.meter);
        feed_held(c.held, fighter39_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move == 0xFFFF) continue;
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->faces_right, c.turns);
    }
}

TEST_F(Fighter39, TheOrdersWaitForAFreeCompanionAndMove4KeepsTheFacing) {
    struct Order {
        uint16_t move;
        std::vector<uint16_t> held; // by facing: the fighter faces left, the opponent on its right
        uint8_t turns;
    };
    const Order orders[] = {
        {3, held_motion({4, 6, 2, 0xA, 8}, 0x10), 1},
        {4, held_motion({4, 2, 6}, 0x10), 0},
        {5, held_motion({8, 0xA, 2, 6, 4}, 0x10), 1},
        {7, held_motion({4, 6, 2, 0xA, 8, 6, 2, 0xA, 8}, 0x10), 1},
    };
    for (int none = 0; none < 2; ++none) {
        if (none) {
            load(fighter39());
            obj_shot_pool_init();
            kit_fill_shot_pool();
            fighter39_setup(f39());
            ASSERT_EQ(v()->projectile, nullptr) << "no companion";
        }
        for (const Order& o : orders) {
            for (uint8_t busy : {0, 1, 2, 8}) {
                if (none && busy) continue;
                SCOPED_TRACE(testing::Message() << "move " << o.move << (none ? ", no companion" : "")
                                                << ", action " << int(busy));
                if (!none) action(busy);
                const int allowed = !none && busy <= 1;
                ready_for_command(168);
                feed_held(o.held, fighter39_command_check);
                EXPECT_EQ(v()->move_number == o.move, allowed);
                if (allowed) {
                    EXPECT_EQ(v()->faces_right, o.turns);
                }
                v()->computer = 1;
                v()->move_number = o.move;
                v()->meter = 168;
                EXPECT_EQ(fighter39_cpu_move_ready(f39()), allowed) << "the computer";
            }
        }
    }
}

// A clash with a shot (connected -3) or the fighter's special flag knocks the companion down
// (action 8) in its acts; goes_on 1 keeps it in play, and it walks back.
TEST_F(Fighter39, AClashOrTheFightersSpecialFlagKnocksTheCompanionDown) {
    struct Case {
        const char* name;
        int8_t connected;
        uint8_t special;
    };
    for (const Case& c : {Case{"a clash", -3, 0}, Case{"the special flag", 0, 1}}) {
        SCOPED_TRACE(c.name);
        action(3, 1);
        companion()->action_timer = 20;
        companion()->connected = uint8_t(c.connected);
        v()->special_move_flag = c.special;
        run_shot(record_of_companion());
        EXPECT_EQ(companion()->shot_picture, 8);
        EXPECT_EQ(companion()->connected, 0);
        v()->special_move_flag = 0;
        for (int i = 0; i < 60 && companion()->shot_picture == 8; ++i)
            run_shot(record_of_companion());
        EXPECT_EQ(companion()->shot_picture, 7) << "landed, then walks back";
        EXPECT_EQ(companion()->state[0], 1) << "still in play";
    }
}

// The opponent's attack box over the companion's hurt box knocks it down, with the common
// sound of the striking row; away from it, or without an attack, the act goes on.
TEST_F(Fighter39, AStrikeOnTheCompanionKnocksItDown) {
    KitFighter k = boxer(39);
    KitFighter plain = fighter39();
    k.banks[2] = plain.banks[2];
    k.object_animations = plain.object_animations;
    k.boxed_animations = plain.boxed_animations;
    for (KitAnimation& a : k.boxed_animations)
        for (KitFrame& f : a.frames)
            f.hurt_set = 1;
    struct Case {
        const char* name;
        int16_t opponent_x; // facing right, its box 30 ahead
        uint8_t attacking;
        uint8_t knocked;
    };
    const Case cases[] = {{"struck", -94, 1, 1}, {"out of reach", -200, 1, 0}, {"no attack", -94, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(k);
        kit_load_fighter(1, boxer(12));
        FighterView* o = fighter(1);
        anim_set_fighter(record(1), 0, c.attacking ? uint32_t(ANIM_ATTACKS) : 0u);
        o->faces_right = 1;
        o->x_fixed = int32_t(uint32_t(uint16_t(c.opponent_x)) << 16);
        o->y_fixed = 30 * 0x10000; // its box at the height of the companion's first hurt box (80)
        action(3, 1);
        companion()->action_timer = 20;
        companion()->x_fixed = -64 * 0x10000;
        companion()->y_fixed = 0;
        run_shot(record_of_companion());
        EXPECT_EQ(companion()->shot_picture == 8, c.knocked);
    }
}

TEST_F(Fighter39, OrdersByTheFightersFramesAndTheHoldAtItsTableOffset) {
    // Order 12 acts only while the fighter's health is negative.
    for (int16_t health : {0, -1}) {
        action(0, 1);
        companion()->x_fixed = -64 * 0x10000;
        order(12);
        v()->health = health;
        run_shot(record_of_companion());
        EXPECT_EQ(companion()->shot_picture, health < 0 ? 11 : 0) << health;
    }
    v()->health = 100;
    // Order 10 holds: the opponent kept at its number's offset in front of the companion.
    LogWatch log("fighter 39's hold");
    struct Case {
        uint8_t character;
        int16_t dx, dy;
    };
    for (const Case& c : {Case{12, -61, 11}, Case{47, -48, 5}, Case{60, -48, 5}}) {
        SCOPED_TRACE(int(c.character));
        action(0, 1);
        order(10);
        run_shot(record_of_companion());
        ASSERT_EQ(companion()->shot_picture, 17);
        order(0);
        fighter(1)->character = c.character;
        companion()->connected = 1;
        run_shot(record_of_companion());
        EXPECT_EQ(fighter(1)->x, companion()->x - c.dx);
        EXPECT_EQ(fighter(1)->y, companion()->y - c.dy);
        EXPECT_EQ(companion()->connected, 0);
    }
    EXPECT_EQ(log.count("fighter 39's hold places has no entry 60"), 1);
}

// Actions 5 and 6 re-arm a connected hit on cued frames while their extra hits last.
TEST_F(Fighter39, TheLungeAndTheChargeHitAgainUpToTheirExtraHits) {
    KitFighter k = fighter39();
    for (int n = 21; n < 30; ++n) {
        k.boxed_animations[size_t(n)].frames.resize(40);
        for (KitFrame& f : k.boxed_animations[size_t(n)].frames) {
            f.duration = 1;
            f.cue = 1;
        }
        k.boxed_animations[size_t(n)].loop_to = 0;
    }
    setup(k);
    struct Case {
        uint8_t act, strength;
        int extra;
    };
    const Case cases[] = {{5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {6, 0, 3}, {6, 1, 5}, {6, 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << int(c.act) << " strength " << int(c.strength));
        action(c.act, 0);
        companion()->attack_strength = c.strength;
        run_shot(record_of_companion()); // its start
        companion()->state[3] = c.act == 5 ? 1 : 2;
        companion()->action_timer = 100;
        int rearmed = 0;
        for (int i = 0; i < 12; ++i) {
            companion()->connected = 1;
            companion()->collides = 2;
            run_shot(record_of_companion());
            if (companion()->connected == 0 && companion()->collides == 1) ++rearmed;
            if (c.act == 5) {
                companion()->state[3] = 1;
                companion()->action_timer = 100;
            }
        }
        EXPECT_EQ(rearmed, c.extra);
    }
}

TEST_F(Fighter39, ThePunchStanceLastsItsCountsAndSlidesByThePad) {
    KitFighter k = fighter39();
    for (int n = 3; n < 6; ++n) {
        cue_frames(k, n, {0, 1, 0, 0});
        k.banks[2][size_t(n)].loop_to = 2;
    }
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(int(s));
        setup(k);
        start_move(7, 0, s);
        v()->computer = 1;
        step();
        step();
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(shots(COMPANION_KIND, 1).size(), 1u) << "the double";
        ASSERT_EQ(shots(COMPANION_KIND, 0).size(), 1u);
        EXPECT_EQ(record_of_companion(), shots(COMPANION_KIND, 0)[0]) << "the companion stays the projectile";
        int frames = 0;
        while (v()->state[3] == 2 && frames < 400) {
            step();
            ++frames;
        }
        EXPECT_EQ(frames, 31 * 2 * (s + 2));
    }
    // A human slides 0.5 a frame by the pad's left (4) or right (8), whatever the facing.
    struct Slide {
        uint16_t pad;
        uint8_t faces_right;
        int32_t by;
    };
    for (const Slide& c :
         {Slide{4, 1, -0x8000}, Slide{8, 1, 0x8000}, Slide{8, 0, 0x8000}, Slide{4, 0, -0x8000}}) {
        start_move(7, 0, 0, 2);
        v()->computer = 0;
        v()->faces_right = c.faces_right;
        v()->speed_x = 0x8000;
        v()->action_timer = 4;
        v()->action_timer_2 = 31;
        feed(c.pad, c.pad);
        const int32_t x = v()->x_fixed;
        step();
        EXPECT_EQ(v()->x_fixed - x, c.by) << c.pad << " facing " << int(c.faces_right);
    }
}

// A human's two punches pressed again end the stance at once.
TEST_F(Fighter39, TwoPunchesAgainEndThePunchStance) {
    start_move(7, 0, 1, 2);
    v()->computer = 0;
    v()->action_timer = 6;
    v()->action_timer_2 = 31;
    int frames = 0;
    for (uint16_t before = 0; frames < 4 && v()->state[3] == 2; ++frames) {
        const uint16_t held = frames % 2 ? 0 : 0x300;
        feed(held, before);
        before = held;
        step();
    }
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_LE(frames, 3);
    EXPECT_EQ(v()->animation_number, 7u) << "the stance's end, (2, 6 + strength)";
}

// Move 2's hold hits 7 times, super 6's level-2 finish 3 times, one a cued frame.
TEST_F(Fighter39, TheHoldHitsOnceACuedFrame) {
    KitFighter k = fighter39();
    cue_frames(k, 9, std::vector<uint8_t>(20, 1));
    cue_frames(k, 35, std::vector<uint8_t>(20, 1));
    setup(k);
    struct Case {
        uint16_t move;
        uint8_t r3, strength;
        uint32_t animation;
        int16_t timer;
        uint32_t entry, finish_animation;
        int hits;
    };
    const Case cases[] = {{2, 2, 1, 9, 8, 35, 210, 7}, {6, 11, 2, 35, 4, 73, 236, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        start_move(c.move == 2 ? 7 : 8, c.move, c.strength, c.r3);
        anim_set_fighter(f39(), 2, c.animation);
        v()->action_timer = c.timer;
        int hits = 0;
        for (int i = 0; i < 20 && v()->state[3] == c.r3; ++i) {
            fighter(1)->hit = nullptr;
            step();
            hits += fighter(1)->hit == hit_data_row(f39(), c.entry);
        }
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(v()->frame_model, c.finish_animation);
    }
}

// The dash grab's finish at the animation's end: at level 2 with the opponent knocked out, the
// plain finish (2, 38) and no draw; at levels 0 and 1 one of four drawn.
TEST_F(Fighter39, TheDashGrabsFinishersByLevelAndDraw) {
    KitFighter k = fighter39();
    cue_frames(k, 24, {0});
    setup(k);
    fighter(1)->health = -1;
    start_move(8, 6, 2, 6);
    anim_set_fighter(f39(), 2, 24);
    uint16_t kept = random_pair();
    step();
    EXPECT_EQ(v()->state[3], 9);
    EXPECT_EQ(v()->frame_model, 238u);
    EXPECT_EQ(draws_since(kept), 0);
    fighter(1)->health = 100;
    const uint8_t steps_by_draw[4] = {7, 8, 9, 10};
    const uint32_t first_by_draw[4] = {27, 29, 31, 33};
    for (uint8_t level = 0; level < 2; ++level) {
        for (uint16_t pair : {0x1234, 0x0101, 0xBEEF, 0x7777}) {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << " pair " << pair);
            set_random(pair);
            const uint32_t draw = matchobj_random() & 3;
            set_random(pair);
            start_move(8, 6, level, 6);
            anim_set_fighter(f39(), 2, 24);
            step();
            EXPECT_EQ(draws_since(pair), 1);
            EXPECT_EQ(v()->state[3], steps_by_draw[draw]);
            EXPECT_EQ(v()->frame_model, 200u + first_by_draw[draw] + level);
        }
    }
}

// During the opponent's super flash the companion, the double and the effects stand still.
TEST_F(Fighter39, EverythingOfItsHoldsDuringTheOpponentsFlash) {
    action(7, 1);
    companion()->x_fixed = 0x100000;
    Fighter* double_ = fighter39_spawn_companion(f39(), 1);
    ASSERT_NE(double_, nullptr);
    Object* effect = fighter39_spawn_effect(f39(), 5, 0);
    ASSERT_NE(effect, nullptr);
    fighter(1)->super_flash = 1;
    const int32_t x = companion()->x_fixed;
    for (int i = 0; i < 3; ++i) {
        run_shot(record_of_companion());
        run_shot(double_);
        kit_module_run_kind(effect);
    }
    EXPECT_EQ(companion()->x_fixed, x);
    EXPECT_EQ(view(double_)->state[0], 0) << "the double's init has not run";
    EXPECT_EQ(view(effect)->substate, 0) << "nor the effect's";
    fighter(1)->super_flash = 0;
    for (int i = 0; i < 3; ++i)
        run_shot(record_of_companion());
    run_shot(double_);
    EXPECT_NE(companion()->x_fixed, x);
    EXPECT_EQ(view(double_)->state[0], 1);
}

// The double circles while the fighter's special runs in (1, 0, 7) with a negative mark; in the
// super's state, or without the mark, it ends at once.
TEST_F(Fighter39, TheDoubleCirclesOnlyInTheSpecialsState) {
    KitFighter k = fighter39();
    for (KitFrame& f : k.banks[2][3].frames)
        f.mark = 0xFF;
    setup(k);
    struct Case {
        uint8_t r2;
        int marked;
        int lives;
    };
    for (const Case& c : {Case{7, 1, 1}, Case{8, 1, 0}, Case{7, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "r2 " << int(c.r2) << (c.marked ? " marked" : ""));
        obj_shot_pool_init();
        start_move(c.r2, 0, 0, 2);
        anim_set_fighter(f39(), 2, c.marked ? 3 : 4);
        Fighter* double_ = fighter39_spawn_companion(f39(), 1);
        ASSERT_NE(double_, nullptr);
        run_shot(double_);
        run_shot(double_);
        EXPECT_EQ(view(double_)->state[0], c.lives ? 1 : 2);
        if (c.lives) {
            EXPECT_EQ(view(double_)->collides, 1) << "armed at its first turn";
        }
    }
}

// The companion's end gives back a count it never raised: the count stays at 0.
TEST_F(Fighter39, TheCompanionsEndLeavesTheCountAtZero) {
    v()->projectiles = 0;
    companion()->state[0] = 2;
    companion()->state[1] = 0;
    run_shot(record_of_companion());
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// A team change (another character in the fighter's record) frees the companion, the double and
// the effects on their next frame.
TEST_F(Fighter39, ATeamChangeFreesTheCompanionTheDoubleAndTheEffects) {
    Fighter* double_ = fighter39_spawn_companion(f39(), 1);
    ASSERT_NE(double_, nullptr);
    Object* effect = fighter39_spawn_effect(f39(), 5, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(shots(COMPANION_KIND).size(), 2u);
    v()->character = 12;
    run_shot(record_of_companion());
    run_shot(double_);
    kit_module_run_kind(effect);
    EXPECT_EQ(shots(COMPANION_KIND).size(), 0u);
    EXPECT_EQ(reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0], nullptr);
}

TEST_F(Fighter39, TheNormalsMediumOnesMoveAndTheForwardHeavyCrouchingPunchDashes) {
    struct Case {
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        uint32_t attack;
        int32_t speed_x;
    };
    const Case cases[] = {
        {0, 0, 0, 37, 0, 1, 0, 0}, {0, 0, 0, 38, 0, 1, 1, 0},       {0, 0, 1, 44, 0, 2, 3, 0x60000},
        {0, 0, 2, 57, 0, 1, 4, 0}, {0, 1, 1, 47, 0, 2, 8, 0x60000}, {0, 1, 2, 56, 0, 1, 11, 0},
        {1, 0, 2, 0, 0, 1, 14, 0}, {1, 0, 2, 0, 4, 2, 30, 0xB0000}, {1, 1, 0, 0, 4, 1, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "posture " << int(c.posture) << " kick " << int(c.kick)
                                        << " strength " << int(c.strength));
        fighter_set_levels(f39(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        v()->speed_x = 0;
        fighter39_ground_attack(f39());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->speed_x, c.speed_x);
    }
}

TEST_F(Fighter39, ItsTablesAreBoundedAndLoggedOnce) {
    LogWatch log("fighter 39");
    for (int i = 0; i < 2; ++i) {
        start_move(7, 10, 0);
        const uint32_t model = v()->frame_model;
        step();
        EXPECT_EQ(v()->frame_model, model);
        fighter_set_levels(f39(), 1, 4, 0, 2);
        v()->win_pose_draw = 8;
        fighter39_win_pose(f39());
        EXPECT_EQ(v()->animation_number, 44u) << "the last entry";
        action(18);
        const int32_t x = companion()->x_fixed;
        run_shot(record_of_companion());
        EXPECT_EQ(companion()->x_fixed, x);
    }
    EXPECT_EQ(log.count("fighter 39's moves has no entry 10"), 1);
    EXPECT_EQ(log.count("fighter 39's win poses has no entry 8"), 1);
    EXPECT_EQ(log.count("fighter 39's companion's actions has no entry 18"), 1);
    // The computer's answers past its moves.
    v()->move_number = 8;
    v()->attacking = 1;
    EXPECT_EQ(fighter39_cpu_move_ready(f39()), 1);
    EXPECT_EQ(v()->attacking, 0) << "the taunt clears the attack";
    for (uint16_t move : {9, 10}) {
        v()->move_number = move;
        EXPECT_EQ(fighter39_cpu_move_ready(f39()), 0) << move;
    }
}

TEST(Fighter39Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter39(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+K", 1), kit_motion("n", 1, 40),
                       kit_motion("b db d df f+K", 1), kit_motion("n", 1, 40),
                       kit_motion("f df d db b f+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 60, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
