// The movement states and their pair lists, and normal attacks and chains, on two builder
// fighters stepped by the fighters' frame with per-frame pad words.
#include "game/fighters/tests/fighter_fixture.h"
#include "runtime/objects.h"
#include "game/testkit/kit_fight.h"
#include "game/fighters/fighter_techniques.h"
#include "game/fighters/hit.h"

namespace {

enum : uint16_t {
    UP = 1,
    DOWN = 2,
    LEFT = 4,
    RIGHT = 8,
    LP = 0x100,
    MP = 0x200,
    HP = 0x400,
    LK = 0x10,
    MK = 0x20,
    HK = 0x40,
};

class FighterStates : public FighterTest {
  public:
    void SetUp() override { start(3, 12); }
    // Two fighters standing, side 0 (human, facing right) at -100 and side 1 at 100.
    void start(int first, int second, uint8_t groove = 0) {
        kit_reset();
        fighter_calls().clear();
        reset_records();
        for (int side = 0; side < 2; ++side) {
            fighter(side)->next_ratio_extra = 1;
            fighter(side)->team_groove = groove;
            fighter(side)->pad = pad(side);
        }
        kit_load_fighter(0, kit_fighter_standard(first));
        kit_load_fighter(1, kit_fighter_standard(second));
        gmem_random_state()[0] = 0x12;
        gmem_random_state()[1] = 0x34;
        frame(0); // the intros end at once
        frame(0);
        fighter_calls().clear();
    }
    static Pad* pad(int side) { return reinterpret_cast<Pad*>(gmem_pad(4 + side)); }
    // One fighters' frame with side 0's pad held so (side 1 holds nothing).
    static void frame(uint16_t held, uint16_t other = 0) {
        pad(0)->held = held;
        pad(1)->held = other;
        fighter_update_both();
    }
    static void frames(int n, uint16_t held) {
        for (int i = 0; i < n; ++i)
            frame(held);
    }
    static std::string levels(int side) {
        char text[32];
        const uint8_t* s = fighter(side)->state;
        snprintf(text, sizeof text, "%d.%d.%d.%d", s[0], s[1], s[2], s[3]);
        return text;
    }
};

TEST_F(FighterStates, WalkingForwardAndBackAndAnAttackWhileWalking) {
    const int16_t x = fighter(0)->x;
    frames(3, RIGHT);
    EXPECT_EQ(levels(0), "1.0.2.1") << "walking";
    EXPECT_EQ(fighter(0)->direction, 0) << "forward";
    EXPECT_GT(fighter(0)->x, x) << "toward the opponent";
    frames(2, LEFT);
    EXPECT_EQ(fighter(0)->direction, 1) << "turned round into a walk back";
    const int16_t back = fighter(0)->x;
    frame(LEFT);
    EXPECT_LT(fighter(0)->x, back);
    // The attack is tried before the walk looks at the directions.
    frame(LEFT | MP);
    EXPECT_EQ(levels(0).substr(0, 5), "1.0.5") << "a ground attack at once";
    EXPECT_EQ(fighter(0)->attack_strength, 1);
    EXPECT_EQ(fighter(0)->attacking, 1);
    frames(2, 0);
    EXPECT_EQ(levels(0).substr(0, 5), "1.0.5") << "the module's empty slot 3 keeps it there";
}

TEST_F(FighterStates, CrouchingStaysWhileDownIsHeldAndGuardsOnlyThen) {
    frames(12, DOWN);
    EXPECT_EQ(levels(0), "1.0.0.2") << "crouching idle after the crouch down";
    EXPECT_EQ(fighter(0)->crouching, 1);
    frames(5, DOWN);
    EXPECT_EQ(levels(0), "1.0.0.2") << "no standing up while down is held";
    // The opponent attacks: holding down-back guards low.
    fighter(1)->attacking = 1;
    frame(DOWN | LEFT);
    EXPECT_EQ(levels(0), "1.0.6.2") << "the crouching guard";
    fighter(1)->attacking = 0;
    frames(20, 0);
    EXPECT_EQ(levels(0).substr(0, 5), "1.0.0") << "standing again";
    EXPECT_EQ(fighter(0)->crouching, 0);
}

TEST_F(FighterStates, TheGuardWishAnswersALiveProjectile) {
    fighter(0)->opponent_on_right = 1;
    frame(LEFT); // back, nothing coming: a walk back
    EXPECT_EQ(fighter(0)->state[2], 2);
    frames(3, 0);
    // A live shot of side 1, its frame attacking.
    obj_shot_pool_init();
    Shot* shot = obj_alloc_shot(nullptr, SHOT_LIST_BYTE, 0);
    ASSERT_NE(shot, nullptr);
    FighterView* s = view(reinterpret_cast<Fighter*>(shot));
    s->active = 1;
    s->collides = 1;
    s->owner_side = 1;
    s->frame = fighter(1)->frame;
    // The shot shows an attacking frame: the first frame of side 1's light punch.
    anim_set_fighter(record(1), 3, 18);
    for (int i = 0; i < 9; ++i) // to its third frame, which attacks
        anim_step_fighter(record(1));
    s->frame = fighter(1)->frame;
    fighter_set_levels(record(1), 1, 0, 0, 1);
    fighter(1)->attacking = 0;
    frame(LEFT);
    EXPECT_EQ(levels(0), "1.0.6.0") << "guarding the projectile";
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&battle()->back_held_time)[0], 1);
}

TEST_F(FighterStates, ASmallJumpAtThreeQuartersWithItsLandingWaits) {
    start(3, 12, 2); // groove 2: small jumps
    frame(UP);
    EXPECT_EQ(levels(0), "1.0.3.0") << "the pre-jump";
    EXPECT_EQ(fighter(0)->wait_timer, 6);
    frames(5, 0); // up released before the take-off
    frame(0);
    EXPECT_EQ(fighter(0)->state[3], 1) << "in the air";
    EXPECT_EQ(fighter(0)->jump_kind, 255);
    EXPECT_EQ(fighter(0)->speed_y, 0x40000 * 75 / 100) << "75 %";
    int frames_up = 0;
    while (fighter(0)->state[3] == 1 && frames_up < 200) {
        frame(0);
        ++frames_up;
    }
    EXPECT_EQ(levels(0), "1.0.3.2") << "the landing";
    EXPECT_EQ(fighter(0)->wait_timer, 5);
    // A small jump with an attack lands with 7.
    start(3, 12, 2);
    frame(UP);
    frames(6, 0);
    frames(3, 0);
    frame(LP);
    EXPECT_EQ(fighter(0)->state[3], 3) << "the jump attack";
    int n = 0;
    while (fighter(0)->state[3] == 3 && n < 200) {
        frame(0);
        ++n;
    }
    EXPECT_EQ(fighter(0)->state[3], 2);
    EXPECT_EQ(fighter(0)->wait_timer, 7);
}

TEST_F(FighterStates, AComputerFighterSkipsTheLists) {
    fighter(0)->computer = 1;
    frames(3, RIGHT | LP);
    EXPECT_EQ(levels(0), "1.0.0.1") << "no walk, no attack";
    // Only the always list: facing away turns it.
    fighter(0)->faces_right = 0;
    frame(0);
    EXPECT_EQ(fighter(0)->state[2], 4) << "the turn";
}

// Fighter c in the air at a height, moving back into the left wall, holding up and right.
int wall_jumps(FighterStates* test, int c, int height) {
    test->start(c, 12);
    FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    fighter_set_levels(reinterpret_cast<Fighter*>(gmem_fighter(0)), 1, 0, 3, 1);
    f->airborne = 1;
    f->direction = 255;
    f->y_fixed = height << 16;
    f->speed_x = -0x10000;
    f->speed_y = 0;
    f->accel_y = 0;
    f->at_wall = 1;
    test->frame(UP | RIGHT);
    return f->state[3] == 5;
}

TEST_F(FighterStates, WallJumpsForFighters2_8_20And38Only) {
    for (int c : {2, 8, 20, 38, 3, 21})
        EXPECT_EQ(wall_jumps(this, c, 60), c == 2 || c == 8 || c == 20 || c == 38) << "fighter " << c;
    EXPECT_EQ(wall_jumps(this, 2, 30), 0) << "not within 32 of the floor";
}

// A module's slot 3 as modules write it: the attack of the strength started at step 0, then
// stepped.
void module_ground_attack(Fighter* fighter) {
    FighterView* f = view(fighter);
    if (f->state[3] == 0) {
        f->state[3] = 1;
        fighter_start_attack(fighter, 18u + f->attack_strength + 3u * f->attack_is_kick);
        return;
    }
    fighter_attack_step(fighter);
}
const FighterDescriptor* const* stepping_table(void) {
    static FighterDescriptor row;
    static const FighterDescriptor* table[FIGHTER_CHARACTERS];
    row = *kit_plain_row(3); // the plain row
    row.ground_attack = module_ground_attack;
    std::copy(fighter_descriptors, fighter_descriptors + FIGHTER_CHARACTERS, table);
    table[3] = &row;
    return table;
}

TEST_F(FighterStates, ALightPunchChainsIntoAMediumKickAfterContact) {
    fighter_set_descriptor_table(stepping_table());
    frame(LP);
    EXPECT_EQ(fighter(0)->attack_strength, 0);
    EXPECT_EQ(fighter(0)->attack_is_kick, 0);
    EXPECT_EQ(fighter(0)->animation_number, 18u);
    // A press in the hit-stop is saved; without contact nothing chains.
    fighter(0)->chain_ground = 1;
    fighter(0)->hit_freeze = 1;
    frame(MK);
    EXPECT_EQ(fighter(0)->pressed_saved, MK);
    frame(MK);
    EXPECT_EQ(fighter(0)->chained, 0) << "not connected";
    // After contact the saved medium kick chains.
    fighter(0)->connected = 1;
    fighter(0)->hit_freeze = 1;
    frame(0);
    frame(MK);
    frame(MK);
    EXPECT_EQ(fighter(0)->chained, 1) << "light punch to medium kick after contact";
    EXPECT_EQ(fighter(0)->attack_strength, 1);
    EXPECT_EQ(fighter(0)->attack_is_kick, 1);
    EXPECT_EQ(fighter(0)->in_chain, 1);
    // Two buttons at once do not chain.
    fighter(0)->connected = 1;
    fighter(0)->chained = 0;
    fighter(0)->pressed_saved = 0;
    fighter(0)->hit_freeze = 1;
    frame(0);
    frame(HP | HK);
    frame(HP | HK);
    EXPECT_EQ(fighter(0)->chained, 0) << "the saved word must be one button";
    // Heavy kick never chains further.
    fighter(0)->attack_strength = 2;
    fighter(0)->attack_is_kick = 1;
    fighter(0)->connected = 1;
    fighter(0)->pressed_saved = 0x40;
    EXPECT_EQ(fighter_chain_allowed(record(0)), 0);
}

TEST_F(FighterStates, ButtonsStrengthAndMeterAndWindows) {
    struct Case {
        uint16_t pressed;
        uint8_t groove, strength, kick;
        int meter;
    };
    const Case cases[] = {
        {HK | LP, 0, 2, 1, 1}, {MP, 1, 1, 0, 1}, {LK, 0, 0, 1, 0},
        {HP, 3, 2, 0, 0},      {MK, 5, 1, 1, 0}, {HK, 4, 2, 1, 1},
    };
    for (const Case& c : cases) {
        FighterView* f = fighter(0);
        f->groove = int8_t(c.groove);
        f->pressed_saved = c.pressed;
        f->meter = 0;
        fighter_take_attack_button(record(0));
        EXPECT_EQ(f->attack_strength, c.strength) << std::hex << c.pressed;
        EXPECT_EQ(f->attack_is_kick, c.kick) << std::hex << c.pressed;
        EXPECT_EQ(f->meter, c.meter) << "groove " << int(c.groove);
        EXPECT_EQ(f->pressed_saved, 0);
    }
    // The windows by the first frame's flags: 0 gives (5, 8), 15 none.
    KitFighter k = kit_fighter_standard(3);
    k.banks[3][20].frames[0].flags = 15;
    start(3, 12);
    kit_load_fighter(0, k, 0);
    fighter_setup(record(0));
    fighter_start_attack(record(0), 19);
    EXPECT_EQ(fighter(0)->attack_window_a, 5);
    EXPECT_EQ(fighter(0)->attack_window_b, 8);
    fighter_start_attack(record(0), 20);
    EXPECT_EQ(fighter(0)->attack_window_a, 0);
    EXPECT_EQ(fighter(0)->attack_window_b, 0);
}

// An opponent that keeps its victim's facing (its throw or its connected dive) holds the
// facing of a fighter reacting to it; every other state that faces the opponent turns anyway.
TEST_F(FighterStates, OnlyTheReactionStatesKeepTheFacingAnOpponentHolds) {
    struct Case {
        const char* name;
        void (*enter)(Fighter* fighter);
        int turns;
    } cases[] = {
        {"the turn", fighter_enter_turn, 1},
        {"the guard", fighter_enter_guard, 1},
        {"a ground attack", fighter_start_ground_attack, 1},
        {"a throw attempt", throw_start_attempt, 1},
        {"the time-over pose", fighter_enter_time_over_pose, 1},
        {"the round-end pose", fighter_enter_round_end_pose, 1},
        {"the charge", fighter_enter_charge, 1},
        {"a dodge attack", fighter_start_dodge_attack, 1},
        {"the hit's recovery", fighter_hit_recover, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(3, 12);
        FighterView* f = fighter(0);
        f->faces_right = 0;
        f->opponent_on_right = 1;
        fighter(1)->keeps_victim_facing = 1;
        c.enter(record(0));
        EXPECT_EQ(f->faces_right, c.turns);
        if (!c.turns) {
            fighter(1)->keeps_victim_facing = 0;
            c.enter(record(0));
            EXPECT_EQ(f->faces_right, 1) << "and turns once the opponent lets go";
        }
    }
}

} // namespace
