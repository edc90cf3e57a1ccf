// The written modules' computer answers (slot 6) reached from assembled computer scripts: each
// fighter's script asks, in turn, for moves its answer refuses in the fight's situation (on the
// ground, no gauge, no shot out) and then for one it allows; the reader reads on past each
// refusal, so the allowed move is the one the fighter plays, and no refused move ever starts.
// Fighter 2's allowed move is its shot, which its answer refuses again while the shot is out.
#include "game/fighters/fighter.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module.h"
#include "runtime/records.h"
#include <gtest/gtest.h>
#include <set>

namespace {

// A builder fighter whose 50 special animations end (four frames of 2, a cue of 1 on the second).
KitFighter with_specials(int character, const char* listing) {
    KitFighter k = kit_fighter_standard(character);
    k.banks[2] = kit_animations(50, 4, 2, -1, 1);
    k.object_animations = kit_animations(16, 2);
    k.boxed_animations = k.object_animations;
    const KitCpu cpu = kit_cpu_assemble(listing);
    EXPECT_EQ(cpu.error, "");
    k.computer = cpu.tables;
    return k;
}

// Words: special W (group 4) and super 0 W (group 5): W = 0x0800 | move << 4 | strength << 13.
const char* const FIGHTER2_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0830   ; super 3: no gauge for its level
      special 0x0860   ; move 6: never
      special 0x0870   ; move 7: never (6 and above)
      special 0x0820   ; move 2, the shot: on the ground with no shot out
      action 0 30
      command 1
)";
const char* const FIGHTER6_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0840   ; super 4: no gauge for its level
      super 0 0x0860   ; super 6: not the top gauge
      special 0x0870   ; move 7: never
      special 0x0850   ; move 5, the grab: on the ground, its attack cleared
      action 0 30
      command 1
)";
const char* const FIGHTER22_SCRIPT = R"(
    base 0
      plan 1
      special 0x0820   ; move 2, the air shot: not on the ground
      special 0x0850   ; move 5: never
      special 0x0890   ; move 9: never
      super 0 0x0830   ; super 3: no gauge for its level
      super 0 0x0870   ; super 7: not the top gauge
      special 0x0860   ; move 6, the taunt: always
      action 0 30
      command 1
)";
const char* const FIGHTER35_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      super 0 0x0860   ; super 6: no gauge for its level
      special 0x0880   ; move 8: never
      special 0x0890   ; move 9: past its answers
      special 0x0870   ; move 7, the taunt: always
      action 0 30
      command 1
)";
const char* const FIGHTER39_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0860   ; super 6: no gauge for its level
      super 0 0x0870   ; super 7: no gauge for its level
      special 0x0890   ; move 9: never
      special 0x08A0   ; move 10: past its answers
      special 0x0880   ; move 8, the taunt: always
      action 0 30
      command 1
)";
const char* const FIGHTER36_SCRIPT = R"(
    base 0
      plan 1
      super 0 0x0850   ; super 5: no gauge for its level
      special 0x0820   ; move 2, the air grab: not on the ground
      special 0x08B0   ; move 11: never (it has no steps of its own)
      special 0x0870   ; move 7: never
      special 0x0880   ; move 8, the taunt: always
      action 0 30
      command 1
)";

TEST(ModuleComputer, EachFightersScriptReachesItsRefusalsAndThenTheMoveItAllows) {
    struct Case {
        int character;
        const char* listing;
        uint16_t allowed;
        uint8_t r2;
        std::set<uint16_t> refused;
    };
    // One fighter a line.
    // clang-format off
    const Case cases[] = {
        {2, FIGHTER2_SCRIPT, 2, 7, {3, 6, 7}},
        {6, FIGHTER6_SCRIPT, 5, 7, {4, 6, 7}},
        {22, FIGHTER22_SCRIPT, 6, 7, {2, 5, 9, 3, 7}},
        {35, FIGHTER35_SCRIPT, 7, 7, {5, 6, 8, 9}},
        {39, FIGHTER39_SCRIPT, 8, 7, {6, 7, 9, 10}},
        {36, FIGHTER36_SCRIPT, 8, 7, {5, 2, 11, 7}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        kit_reset();
        KitFightOptions options = kit_module_fight_options();
        options.computer[0] = 1;
        KitFight fight(with_specials(c.character, c.listing), kit_fighter_standard(12), options);
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        f->groove = 0;
        std::set<uint16_t> played;
        int first = -1, starts = 0, was_in = 0, starts_with_a_shot_out = 0;
        for (int frame = 0; frame < 300; ++frame) {
            f->meter = 0;
            const int shots_before = f->projectiles;
            fight.run(1);
            const int in = f->state[1] == 0 && (f->state[2] == 7 || f->state[2] == 8);
            if (in) {
                played.insert(f->move_number);
                if (first < 0) {
                    first = f->move_number;
                    EXPECT_EQ(f->state[2], c.r2);
                }
                starts += !was_in;
                starts_with_a_shot_out += !was_in && shots_before != 0;
            }
            was_in = in;
        }
        EXPECT_EQ(first, c.allowed);
        EXPECT_EQ(played, std::set<uint16_t>{c.allowed}) << "no refused move ever started";
        EXPECT_GE(starts, 2) << "the script came round again to the same answers";
        EXPECT_EQ(starts_with_a_shot_out, 0) << "fighter 2's shot waits for the last one's end";
        for (uint16_t move : c.refused)
            EXPECT_EQ(played.count(move), 0u) << move;
    }
    kit_reset();
}

} // namespace

namespace {

// Fighter 39's Fighter.projectile is always its companion, so the computer's "no shot of mine
// out" condition (17) never holds for it: its script's first branch never runs.
const char* const FIGHTER39_NO_SHOT_SCRIPT = R"(
    base 0
      plan 1
      if 17
        special 0x0880   ; the taunt: only with no shot out
      else
        special 0x0830   ; move 3, an order to the companion
      end
      action 0 30
      command 1
)";

TEST(ModuleComputer, Fighter39sCompanionIsAlwaysItsProjectileSoTheNoShotConditionNeverHolds) {
    kit_reset();
    KitFightOptions options = kit_module_fight_options();
    options.computer[0] = 1;
    KitFight fight(with_specials(39, FIGHTER39_NO_SHOT_SCRIPT), kit_fighter_standard(12), options);
    ASSERT_EQ(fight.ready(), 1);
    FighterView* f = fight.fighter(0);
    ASSERT_NE(f->projectile, nullptr) << "the companion";
    std::set<uint16_t> played;
    for (int frame = 0; frame < 300; ++frame) {
        fight.run(1);
        if (f->state[1] == 0 && f->state[2] == 7) played.insert(f->move_number);
        EXPECT_EQ(f->projectiles, 0) << "the companion is never counted";
    }
    EXPECT_EQ(played, std::set<uint16_t>{3});
    kit_reset();
}

} // namespace
