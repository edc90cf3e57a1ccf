// Counts that a module's steps run down and that end "when the count was already 0": a state can
// carry any bytes, so a count loaded below 0 ends its wait on the next frame as 0 does, instead
// of running on through the 16-bit wrap. One table of steps of several fighters, each on a
// builder fighter of its number.
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter02.h"
#include "game/fighters/modules/fighter05.h"
#include "game/fighters/modules/fighter06.h"
#include "game/fighters/modules/fighter11.h"
#include "game/fighters/modules/fighter22.h"
#include "game/fighters/modules/fighter29.h"
#include "game/fighters/modules/fighter35.h"
#include "game/fighters/modules/fighter36.h"
#include "game/fighters/modules/fighter37.h"
#include "game/fighters/modules/fighter40.h"
#include "game/fighters/modules/fighter42.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"

namespace {

// A builder fighter of the number whose poses (bank 0, up to 90) end instead of looping, with
// special animations and object animations for the steps' spawns.
KitFighter counting_fighter(int number) {
    KitFighter k = kit_fighter_standard(number);
    // Pads bank 0 with copies of its first pose, so indexes 0 to 89 all exist; a bank that is
    // already longer is left alone. The bank must hold at least one pose, since entry 0 is read.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    // Runs after the padding, so the added copies get the same end as the poses that were there
    // before.
    for (KitAnimation& a : k.banks[0])
        a.loop_to = -1;
    k.banks[2] = kit_animations(60, 3, 1, 200);
    k.object_animations = kit_animations(4, 2, 1, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class LoadedCounts : public KitModuleTest {};

FighterView* side0(void) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
}
// Gives 0 or 1 from bit 0 alone. The test clears the whole field before each row, so a bit left by
// an earlier row can't pass for this one's.
int pose_ended(void) {
    return view(game_state())->poses_ended & 1;
}
// Side 0 in a pose whose animation has played to its end.
void at_pose_end(void) {
    Fighter* fighter = reinterpret_cast<Fighter*>(gmem_fighter(0));
    // Pose 40 is there because counting_fighter pads the bank to 90, and it can end because
    // loop_to is -1 there.
    anim_set_fighter(fighter, 0, 40);
    // The bound of 40 steps keeps a pose that never ends from hanging the test; the helper then
    // returns without reporting it.
    for (int i = 0; i < 40 && !fighter_animation_ended(fighter); ++i)
        anim_step_fighter(fighter);
}

TEST_F(LoadedCounts, ACountLoadedBelowZeroEndsItsWaitOnTheNextFrame) {
    struct Row {
        const char* name;
        int fighter;
        FighterRoutine slot;
        // Handed to fighter_set_levels after a leading 1. The rows that check state[3] expect a
        // value other than their r3, such as 3 going to 5 for fighter 6, so a step that stays
        // where it is fails.
        uint8_t r1, r2, r3;
        uint16_t move;
        // A plain function pointer, so the lambdas can't capture anything: they work through f or,
        // like at_pose_end, through side 0's record in game memory.
        void (*prepare)(FighterView* f); // the count and what the step needs besides
        int (*ended)(const FighterView* f);
    };
    const Row rows[] = {
        {"fighter 2's intro, its first wait", 2, fighter02_intro_pose, 4, 0, 1, 0,
         [](FighterView* f) {
             f->number = 2;
             f->fighter02_part = 1;
             // As an unsigned 16-bit value -5 is 65531, so a step that ended only on exactly 0
             // would need that many more decrements; the row allows one call.
             f->action_timer = -5;
         },
         [](const FighterView* f) { return int(f->fighter02_part == 2); }},
        {"fighter 2's intro, its second wait", 2, fighter02_intro_pose, 4, 0, 1, 0,
         [](FighterView* f) {
             f->number = 2;
             f->fighter02_part = 2;
             f->action_timer = -5;
         },
         [](const FighterView* f) { return int(f->fighter02_part == 3); }},
        {"fighter 2's intro, its voice's wait", 2, fighter02_intro_pose, 4, 0, 1, 0,
         [](FighterView* f) {
             f->number = 2;
             f->fighter02_part = 3;
             // Further below 0 than a signed byte reaches, so this row also covers a count that
             // needs its full 16 bits.
             f->action_timer = -300;
         },
         [](const FighterView* f) { return int(f->fighter02_part == 4); }},
        {"fighter 5's win pose", 5, fighter05_win_pose, 4, 0, 2, 0,
         [](FighterView* f) {
             f->pose_stage = 1;
             f->action_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
        {"fighter 6's flying rush", 6, fighter06_special_steps, 0, 7, 3, 0,
         [](FighterView* f) { f->action_timer = -5; },
         [](const FighterView* f) { return int(f->state[3] == 5); }},
        {"fighter 11's first win pose", 11, fighter11_win_pose, 4, 0, 3, 0,
         [](FighterView* f) {
             f->win_pose_draw = 0;
             f->fighter11_stage = 1;
             f->action_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
        {"fighter 22's rush", 22, fighter22_special_steps, 0, 7, 2, 4,
         [](FighterView* f) {
             f->distance = 200;
             f->action_timer = -5;
         },
         [](const FighterView* f) { return int(f->state[3] == 4); }},
        {"fighter 22's rave rush", 22, fighter22_special_steps, 0, 8, 4, 7,
         [](FighterView* f) { f->action_timer = -5; },
         [](const FighterView* f) { return int(f->state[3] == 6); }},
        {"fighter 29's win pose", 29, fighter29_win_pose, 4, 0, 4, 0,
         [](FighterView* f) {
             at_pose_end();
             // This row loads wait_timer, where the others load action_timer.
             f->wait_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
        {"fighter 35's win pose", 35, fighter35_win_pose, 4, 0, 4, 0,
         [](FighterView* f) {
             at_pose_end();
             f->action_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
        {"fighter 36's win pose", 36, fighter36_win_pose, 4, 0, 4, 0,
         [](FighterView* f) {
             at_pose_end();
             f->action_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
        {"fighter 37's win pose", 37, fighter37_win_pose, 4, 0, 3, 0,
         [](FighterView* f) {
             at_pose_end();
             f->action_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
        {"fighter 40's intro after its voice", 40, fighter40_intro_pose, 4, 0, 2, 0,
         [](FighterView* f) {
             at_pose_end();
             f->action_timer = -5;
         },
         [](const FighterView* f) { return int(f->state[3] == 3); }},
        {"fighter 42's win voice", 42, fighter42_win_pose, 4, 0, 4, 0,
         [](FighterView* f) { f->action_timer = -5; },
         [](const FighterView* f) { return int(f->state[3] == 6); }},
        {"fighter 42's win hold", 42, fighter42_win_pose, 4, 0, 5, 0,
         [](FighterView* f) {
             // The same routine as the row above, entered at 5 instead of 4. Here the pose must
             // have played out too, and the end shows in poses_ended instead of state[3].
             at_pose_end();
             f->action_timer = -5;
         },
         [](const FighterView*) { return pose_ended(); }},
    };
    for (const Row& row : rows) {
        // Puts the row's name in a failure message, since all rows share one expectation.
        SCOPED_TRACE(row.name);
        load(counting_fighter(row.fighter));
        // Both pools start afresh for each row, so what an earlier row's step spawned doesn't
        // carry over.
        obj_pool_init();
        obj_shot_pool_init();
        Fighter* fighter = record(0);
        fighter_set_levels(fighter, 1, row.r1, row.r2, row.r3);
        FighterView* f = side0();
        f->move_number = row.move;
        // These fields and the game's holds below are zeroed so that the outcome rests on the
        // loaded count and not on leftover state.
        f->attack_strength = 0;
        f->connected = 0;
        f->pushing = 0;
        f->at_wall = 0;
        game()->intros_held = 0;
        game()->clock_hold = 0;
        game()->poses_ended = 0;
        // Comes after the load and the clearing, so the row's own values stand and at_pose_end
        // finds this fighter's animations.
        row.prepare(f);
        // Called once and directly, which stands for a single frame: a wait that needs a second
        // call fails.
        row.slot(fighter);
        EXPECT_TRUE(row.ended(f)) << "the wait ends on the frame after the load";
    }
}

} // namespace
