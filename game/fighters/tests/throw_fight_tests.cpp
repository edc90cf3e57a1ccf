// A harness fight with a hold throw and max mode: side 0 throws side 1 with a hold whose victim
// mashes, while side 1 runs groove 5's max mode; the determinism check both ways, the save
// falling inside the hold and inside max mode.
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/tests/descriptor_row.h"
#include "game/fighters/tests/throw_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

void use_hold_steps(void) {
    FighterDescriptor row = *kit_plain_row(3); // the plain row
    row.throw_steps = hold_steps;
    use_descriptor_row(3, row);
}

// Frame 0 brings the fighters within reach and gives side 0 its throws; frame 1 fills side 1's
// groove 5 gauge. The descriptor row is program state: set before every frame.
void before_frame(int frame) {
    use_hold_steps();
    FighterView* a = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    FighterView* b = view(reinterpret_cast<Fighter*>(gmem_fighter(1)));
    if (frame == 0) {
        a->x_fixed = -20 * 0x10000;
        b->x_fixed = 20 * 0x10000;
        a->throw_punch = a->throw_kick = THROW_ENTRY;
    }
    if (frame == 1) fighter_meter_add(reinterpret_cast<Fighter*>(gmem_fighter(1)), 72);
}

KitFightScript hold_script(void) {
    KitFightScript script;
    script.fighters[0] = throw_thrower(3);
    script.fighters[1] = boxer(12);
    script.options.groove[1] = 5;
    script.before_frame = before_frame;
    script.words[0] = kit_motion("n", 1, 6);
    const std::vector<uint16_t> grab = kit_motion("f+HP", 1, 1);
    script.words[0].insert(script.words[0].end(), grab.begin(), grab.end());
    // Side 1 mashes a button from frame 12 on: 2 off the hold's wait a frame.
    script.words[1] = kit_motion("n", 0, 12);
    for (int i = 0; i < 20; ++i) {
        script.words[1].push_back(0x100);
        script.words[1].push_back(0);
    }
    return script;
}

TEST(ThrowFight, AHoldThrowInMaxModeIsDeterministicBothWays) {
    kit_reset();
    throw_hold_log_reset();
    const KitFightScript script = hold_script();
    int save_frame = -1, hold_frames = 0, held_at_save = 0;
    {
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        fight.press(0, script.words[0]);
        fight.press(1, script.words[1]);
        for (int frame = 0; frame < 120; ++frame) {
            before_frame(frame);
            fight.run(1);
            const int holding = fight.fighter(0)->throw_role == 1 && fight.fighter(0)->state[2] == 3 &&
                                fight.fighter(0)->state[3] == 1;
            hold_frames += holding;
            if (holding && fight.fighter(0)->wait_timer < 30 && save_frame < 0) {
                save_frame = frame + 1;
                held_at_save = fight.fighter(1)->max_mode > 0;
            }
        }
        EXPECT_GT(hold_frames, 5);
        EXPECT_LT(hold_frames, 40) << "the mashing shortened the hold";
        EXPECT_EQ(held_at_save, 1) << "max mode runs through the hold";
        EXPECT_LT(fight.fighter(1)->health, fight.fighter(1)->max_health) << "the grab's hit landed";
        EXPECT_EQ(fight.fighter(0)->throw_role, 0);
        EXPECT_EQ(throw_hold_log()->count, 1u) << "the hold logged its step";
        kit_reset();
    }
    ASSERT_GT(save_frame, 0) << "the hold was reached";
    KitCheck check = kit_fight_check_twice(script, 120);
    EXPECT_EQ(check.equal, 1) << check.report;
    check = kit_fight_check_save_load(script, save_frame, 80);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

} // namespace
