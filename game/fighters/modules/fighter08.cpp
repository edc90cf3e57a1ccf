// Fighter 8: the special check of a pair pressed together.
#include "game/fighters/modules/fighter08.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/modules/module_steps.h"

int fighter08_check_pressed_special(Fighter* fighter, uint16_t move, FighterAnswer pressed) {
    if (!pressed(fighter) || !fighter_may_start_special(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    f->attack_strength = 0;
    return 1;
}
