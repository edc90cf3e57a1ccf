// The two-fighter harness itself: battle mode to the fight with two builder fighters, the pads
// by facing, the motion helper, the draws and the determinism check on a scripted fight.
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

// Drives whole fights through the test kit: a KitFight is brought to the fight, pad words are
// queued for a side, frames are run, and the records are read back. Words are used up one a frame
// and then nothing is held. The tests that start a fight have no fixture, so they call kit_reset
// themselves before and after, except the scripted one, which only resets at its end.
TEST(FighterHarness, BattleModeBringsTwoBuilderFightersToTheFight) {
    kit_reset();
    KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32));
    ASSERT_EQ(fight.ready(), 1);
    EXPECT_EQ(fight.fighter(0)->character, 6);
    EXPECT_EQ(fight.fighter(1)->character, 32);
    EXPECT_EQ(fight.fighter(0)->x, -100);
    EXPECT_EQ(fight.fighter(1)->x, 100);
    EXPECT_EQ(fight.faces_right(0), 1);
    EXPECT_EQ(fight.fighter(0)->pad, reinterpret_cast<Pad*>(gmem_pad(4)));
    // Side 0 holds back (left, facing right); side 1 heavy punch.
    fight.press(0, kit_motion("b", fight.faces_right(0), 3));
    fight.hold(1, 0x400, 3);
    fight.clear_draws();
    fight.run(2);
    EXPECT_EQ(fight.fighter(0)->pad_buttons[0] & 0xFFFF, 4u) << "left, as the pad gave it";
    EXPECT_EQ(fight.fighter(0)->buttons[0] & 0xFFFF, 8u) << "back by facing";
    EXPECT_EQ(fight.fighter(1)->pad_buttons[0] & 0xFFFF, 0x400u);
    // One draw for each of the two frames run since the count was cleared; more are allowed.
    EXPECT_GE(fight.random_draws(), 2) << "at least the update order's draw each frame";
    fight.run(3);
    // Five frames have run by now and three words were queued, so the last two had no input.
    EXPECT_EQ(fight.fighter(0)->pad_buttons[0] & 0xFFFF, 0u) << "nothing held after the words";
    kit_reset();
}

TEST(FighterHarness, MotionsByFacing) {
    // The last argument is the frames each step is held. Directions are turned into left (4) or
    // right (8) by the facing, so forward is 8 here and 4 in the next line.
    EXPECT_EQ(kit_motion("qcf+P", 1, 1), (std::vector<uint16_t>{2, 2 | 8, 8 | 0x100}));
    EXPECT_EQ(kit_motion("qcf+P", 0, 1), (std::vector<uint16_t>{2, 2 | 4, 4 | 0x100}));
    EXPECT_EQ(kit_motion("dash f", 1, 1), (std::vector<uint16_t>{8, 0, 8}));
    EXPECT_EQ(kit_motion("d+HK", 1, 2), (std::vector<uint16_t>{2 | 0x40, 2 | 0x40}));
    const std::vector<uint16_t> charge = kit_motion("charge b f+KK", 1, 1);
    // 60 frames of back and one of forward with both kicks. The size is asserted first because the
    // lines below index up to 60.
    ASSERT_EQ(charge.size(), 61u);
    EXPECT_EQ(charge[59], 4);
    EXPECT_EQ(charge[60], 8 | 0x30);
    const std::vector<uint16_t> circle = kit_motion("360+HP", 0, 1);
    EXPECT_EQ(circle, (std::vector<uint16_t>{4, 4 | 2, 2, 2 | 8, 8, 8 | 1, 1, 1 | 4 | 0x400}));
    EXPECT_EQ(kit_port_word(0x8 | 0x400 | 0x8000), (8u << 4) | (1u << 8) | (1u << 3));
}

TEST(FighterHarness, CommonAttacksEndAndTheFighterStandsAgain) {
    kit_reset();
    KitFightOptions options;
    options.common_attacks = 1;
    KitFight fight(kit_fighter_standard(3), kit_fighter_standard(12), options);
    ASSERT_EQ(fight.ready(), 1);
    fight.hold(0, 0x200, 1);
    fight.run(1);
    EXPECT_EQ(fight.fighter(0)->state[2], 5);
    EXPECT_EQ(fight.fighter(0)->animation_bank, 3);
    EXPECT_EQ(fight.fighter(0)->animation_number, 19u) << "medium punch";
    fight.run(30);
    // 6 * 4 = 24 frames, so the 30 run here leave some to spare.
    EXPECT_EQ(fight.fighter(0)->state[2], 0) << "six frames of 4, then standing";
    EXPECT_EQ(fight.fighter(0)->attacking, 0);
    kit_reset();
}

TEST(FighterHarness, AScriptedFightIsDeterministicBothWays) {
    KitFightScript script;
    script.fighters[0] = kit_fighter_standard(6);
    script.fighters[1] = kit_fighter_standard(32);
    script.options.computer[1] = 1;
    script.options.common_attacks = 1;
    // Walking, jumps and attacks on side 0's pad.
    for (const char* m : {"f", "f", "uf", "n", "d+MK", "b", "u+HP", "qcf+P", "dash f", "df+HK"}) {
        // The words are made before the fight exists, so the facing is fixed as right and doesn't
        // follow a change of sides.
        const std::vector<uint16_t> w = kit_motion(m, 1, 6);
        script.words[0].insert(script.words[0].end(), w.begin(), w.end());
    }
    // One check plays the script twice, the other goes through a save and a load; a failure prints
    // the kit's report.
    KitCheck check = kit_fight_check_twice(script, 120);
    EXPECT_EQ(check.equal, 1) << check.report;
    check = kit_fight_check_save_load(script, 40, 30);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

} // namespace
