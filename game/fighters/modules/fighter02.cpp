#include "game/fighters/modules/fighter02.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"

namespace {

enum : uint32_t {
    SHOT_KIND = 111,
    WIN_ANIMATIONS = 44, // bank 0: the win poses from here
    FINISH_WIN = 49,     // the win after a finishing effect
    FINISH_DRAW = 5,
};

// The win animation by Fighter.win_pose_draw, added to WIN_ANIMATIONS.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 4};
ModuleTableLog win_animations_log{"fighter 2's win animations", 0};
ModuleTableLog win_steps_log{"fighter 2's win pose", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = view(fighter);
    ++f->state[3];
    if (game_state_view()->finish_effect == 1) {
        f->win_pose_draw = FINISH_DRAW;
        anim_set_fighter(fighter, 0, FINISH_WIN);
        return;
    }
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS +
                         fighter_table_value(win_pose_animations, f->win_pose_draw, &win_animations_log));
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    fighter_step_mark_pose_end};

} // namespace

void fighter02_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, 4, view(fighter)->state[3], &win_steps_log, fighter);
}

void fighter02_setup(Fighter* fighter) {
    fighter_attach_part_kind112(fighter);
}

Fighter* fighter02_spawn_projectile(Fighter* fighter, uint8_t variant) {
    return fighter_shot_spawn(fighter, SHOT_KIND, variant);
}
