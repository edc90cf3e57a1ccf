// The training's routines in the lower libraries' tables (draw_hooks, effects_hooks, fighters_hooks).
#include "game/training/training_connect.h"

#include "draw/draw_hooks.h"
#include "game/effects/effects_hooks.h"
#include "game/fighters/fighters_hooks.h"
#include "game/training/training.h"
#include "game/training/training_game.h"

// Fills the training's slots in the hook tables of drawing, effects and fighters, so those
// libraries reach this code through pointers instead of naming it. The assignments don't depend on
// one another, and a second run stores the same pointers again. It calls none of the routines, so
// the training's own state is untouched here.
void training_connect(void) {
    draw_hooks.training_draw_input_history = training_draw_input_history;
    // Can stay connected outside training: training_cancel_tint answers 0 unless its switch and
    // the overlay data are both on.
    draw_hooks.training_cancel_tint = training_cancel_tint;

    effects_hooks.training_pad_step = training_pad_step;

    fighters_hooks.training_spawn_hook = training_spawn_hook;
    fighters_hooks.training_cap_life = training_cap_life;
    fighters_hooks.training_life_managed = training_life_managed;
    fighters_hooks.training_refill_life = training_refill_life;
    fighters_hooks.training_counter_allowed = training_counter_allowed;
    fighters_hooks.training_counter_direction = training_counter_direction;
    fighters_hooks.training_count_attack = training_count_attack;
    fighters_hooks.training_stun_setting = training_stun_setting;
    fighters_hooks.training_block_times_reached = training_block_times_reached;
    fighters_hooks.training_note_attack_box = training_note_attack_box;
    fighters_hooks.training_note_hit_taken = training_note_hit_taken;
    fighters_hooks.training_note_throw_hold = training_note_throw_hold;
    fighters_hooks.training_tech = training_tech;
    fighters_hooks.training_draw_tech_bit = training_draw_tech_bit;
    fighters_hooks.training_recovery = training_recovery;
}
