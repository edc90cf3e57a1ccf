// A module's own steps and move starts face the opponent by the plain rule (faces_right =
// opponent_on_right): the opponent's keeps_victim_facing holds only a victim's facing in the
// engine's hit and guard reactions, not a fighter that turns in a move of its own.
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter08.h"
#include "game/fighters/modules/fighter36.h"
#include "game/fighters/modules/fighter42.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"

namespace {

KitFighter turning_fighter(int number) {
    KitFighter k = kit_fighter_standard(number);
    k.banks[2] = kit_animations(70, 2, 1, 200);
    k.object_animations = kit_animations(4, 2, 1, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class ModuleFacing : public KitModuleTest {};

TEST_F(ModuleFacing, OwnStepsTurnToTheOpponentWhateverItsKeepsVictimFacing) {
    struct Row {
        const char* name;
        int fighter;
        FighterRoutine slot;
        uint8_t r2, r3;
        uint16_t move;
        int pressed_two_kicks; // the command check's two kicks pressed again
        int ended;             // the step's animation at its end
    };
    const Row rows[] = {
        {"fighter 8's dive landing", 8, fighter08_special_steps, 7, 6, 2, 0, 0},
        {"fighter 36's move 4 start", 36, fighter36_command_check, 0, 0, 0, 1, 0},
        {"fighter 42's catch, at its end", 42, fighter42_special_steps, 7, 5, 3, 0, 1},
        {"fighter 42's drive, at its end", 42, fighter42_special_steps, 8, 8, 5, 0, 1},
        {"fighter 42's move 4 start", 42, fighter42_command_check, 0, 0, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(turning_fighter(row.fighter));
        obj_pool_init();
        obj_shot_pool_init();
        Fighter* turner = record(0);
        fighter_set_levels(turner, 1, 0, row.r2, row.r3);
        if (row.ended) {
            anim_set_fighter(turner, 2, 1);
            for (int i = 0; i < 10 && !fighter_animation_ended(turner); ++i)
                anim_step_fighter(turner);
        }
        v()->move_number = row.move;
        v()->airborne = row.r2 == 7 && row.move == 2 ? 1 : 0;
        v()->speed_y = -0x10000;
        v()->y_fixed = v()->airborne ? -(40 << 16) : 0; // a falling dive 40 below the floor: it lands
        v()->health = 1000;
        v()->attacking = 0;
        v()->faces_right = 0;
        v()->opponent_on_right = 1;
        fighter(1)->keeps_victim_facing = 1;
        kit_module_buttons(row.pressed_two_kicks ? LIGHT_KICK | MEDIUM_KICK : 0, 0, 0);
        row.slot(turner);
        if (row.pressed_two_kicks) {
            EXPECT_EQ(v()->state[2], 7) << "the move started";
            EXPECT_EQ(v()->move_number, 4);
        }
        EXPECT_EQ(v()->faces_right, 1) << "turned to the opponent";
    }
}

} // namespace
