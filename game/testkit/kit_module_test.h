#pragma once
// The fighter modules' test fixture: a fresh program with the modules registered, both fighter
// records reset and the object and shot pools empty, side 0 a builder fighter of the module's
// number playing its module, facing right with the opponent on its right, and side 1 a builder
// fighter on its plain row; the module's slots are then called a frame at a time. A module's
// test file derives its own fixture from it:
//
//   class Fighter09 : public KitModuleTest {
//     protected:
//       void SetUp() override {
//           KitModuleTest::SetUp();
//           load(fighter9());           // a KitFighter of number 9 with the animations it needs
//           set_random(0x1234);
//       }
//   };
//   TEST_F(Fighter09, TheShotFliesByStrength) {
//       start_move(7, 2, 1);            // levels (1, 0, 7, 0), move 2, strength 1
//       run_while_in_move(fighter09_special_steps, 40);  // the frames it ran
//       EXPECT_EQ(shots(66).size(), 1u);
//   }
//
// Rounds through battle mode come from the two-fighter harness (game/testkit/kit_fight.h: a
// KitFightScript with options.module[0] = 1, kit_fight_check_twice and _save_load for the
// determinism check); kit_fill_shot_pool and kit_fill_object_pool take every free record;
// draws_since counts the random draws a step made. Main thread only, like the game.
#include "game/testkit/kit_module.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>

class KitModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        kit_module_begin();
    }
    void TearDown() override { kit_reset(); }

    // The module fighter (side 0) against a builder fighter of number opponent.
    static void load(const KitFighter& fighter, int opponent = 12) { kit_module_load(fighter, opponent); }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side & 1)); }
    static FighterView* fighter(int side) { return view(record(side)); }
    static FighterView* v() { return fighter(0); }
    static GameStateView* game() { return view(game_state()); }
    static void reset_records() {
        obj_fighter_reset(0);
        obj_fighter_reset(1);
    }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        kit_module_start_move(r2, move, strength, r3);
    }
    static int run_while_in_move(void (*slot)(Fighter*), int frames) {
        return kit_module_run_while_in_move(slot, frames);
    }
    // Side 0's normal: Fighter.attack_posture (0 standing, 1 crouching, 2 in the air),
    // attack_is_kick and attack_strength.
    static void set_attack(uint8_t posture, uint8_t kick, uint8_t strength) {
        v()->attack_posture = posture;
        v()->attack_is_kick = kick;
        v()->attack_strength = strength;
    }
    static void feed(uint16_t held, uint16_t before) { kit_module_buttons(held, before, 0); }
    static void feed_held(const std::vector<uint16_t>& held, void (*check)(Fighter*)) {
        kit_module_feed_held(held, check);
    }
    // A command typed into the check: each direction held two frames, the last with the button.
    static void feed_command(const std::vector<uint16_t>& directions, uint16_t button,
                             void (*check)(Fighter*)) {
        std::vector<uint16_t> held;
        for (size_t i = 0; i + 1 < directions.size(); ++i)
            held.insert(held.end(), 2, directions[i]);
        held.insert(held.end(), 2, uint16_t(directions.back() | button));
        kit_module_feed_held(held, check);
    }
    static std::vector<Fighter*> shots(uint32_t kind, int variant = -1) {
        return kit_module_shots(kind, variant);
    }
    static void run_shot(Fighter* shot) { kit_module_run_kind(shot); }
    static int effects_of_kind(uint32_t kind) { return kit_module_effects(kind); }
    // The objects of a kind on any of the object lists (a fighter's effect objects are on list 0).
    static std::vector<Object*> objects_of_kind(uint32_t kind) {
        std::vector<Object*> found;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* first : lists->first)
            for (Object* o = first; o && found.size() < OBJECT_COUNT; o = view(o)->next)
                if (view(o)->routine == kind) found.push_back(o);
        return found;
    }
    static uint16_t random_pair() { return kit_random_pair(); }
    static void set_random(uint16_t pair) { kit_set_random(pair); }
    static int draws_since(uint16_t kept) { return kit_draws_since(kept, 64); }
};
