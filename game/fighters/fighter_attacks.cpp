// Normal attacks: the button and its strength, the start on the ground and in the air, the
// cancel windows, the attack's step with the light repeat, and chains into a stronger attack.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint16_t {
    ATTACK_BUTTONS = 0x770,
    LIGHTS = 0x110,
    LIGHT_PUNCH = 0x100,
    DOWN = 2,
};

enum : uint32_t {
    ATTACK_BANK = 3,
    // Highest place in CHAIN_ORDER, so an attack there has no stronger button to chain into.
    HEAVY_KICK_PLACE = 5,
};

// The buttons in the order they are taken: strength, kick.
struct Button {
    uint16_t bit;
    uint8_t strength, kick;
};
// The first match wins, so heavier buttons beat lighter ones and a kick beats the punch of its
// strength: 0x140 gives strength 2, kick 1.
const Button BUTTONS[6] = {{0x40, 2, 1},  {0x400, 2, 0}, {0x20, 1, 1},
                           {0x200, 1, 0}, {0x10, 0, 1},  {0x100, 0, 0}};
// The chain order: light punch, light kick, medium punch, medium kick, heavy punch, heavy kick.
const uint16_t CHAIN_ORDER[6] = {0x100, 0x10, 0x200, 0x20, 0x400, 0x40};

// The cancel windows (special, super) by the attack's first-frame flags & 15.
const uint8_t WINDOWS[16][2] = {{5, 8},   {8, 9},   {15, 16}, {7, 8}, {6, 8}, {9, 10}, {2, 8},   {2, 2},
                                {23, 24}, {10, 11}, {4, 8},   {3, 8}, {5, 6}, {5, 7},  {15, 15}, {0, 0}};

uint16_t pressed(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 2);
}
uint16_t held(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 0);
}
void action_started(Fighter* fighter) {
    reinterpret_cast<uint8_t*>(&battle_view()->action_started)[fighter_side_of(fighter)] = 1;
}
void own_sound(Fighter* fighter) {
    if (fv(fighter)->character == 7) gsnd_own53(fighter);
}

// The light repeat: a light button pressed restarts the attack. 1 when it did.
int light_repeat(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint16_t p = pressed(fighter);
    if (!(p & LIGHTS)) {
        f->in_special = 0;
        return 0;
    }
    f->faces_right = f->opponent_on_right;
    // With both lights pressed (0x110) the punch wins here, the reverse of the BUTTONS order. The
    // strength is not touched.
    f->attack_is_kick = !(p & LIGHT_PUNCH);
    f->attack_posture = (held(fighter) & DOWN) ? 1 : 0;
    f->in_special = 1;
    return 1;
}

int repeat_blocked(Fighter* fighter) {
    const GameStateView* g = game_state_view();
    return g->controls_frozen || g->logic_paused || fv(fighter_other(fighter))->knockout_stage != 0;
}

} // namespace

void fighter_take_attack_button(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->computer) return;
    // A buffered press comes before this frame's buttons and is used up here. A word without an
    // attack button leaves strength and kick as they were.
    uint16_t w = f->pressed_saved;
    if (w)
        f->pressed_saved = 0;
    else
        w = pressed(fighter);
    for (const Button& b : BUTTONS) {
        if (w & b.bit) {
            f->attack_strength = b.strength;
            f->attack_is_kick = b.kick;
            break;
        }
    }
    const int8_t groove = int8_t(f->groove);
    // Medium and heavy buttons earn this point at the start of the attack, whether or not it
    // touches the opponent.
    if ((groove == 0 || groove == 1 || groove == 2 || groove == 4) && f->attack_strength >= 1)
        fighter_meter_add(fighter, 1);
}

void fighter_start_attack(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    fighters_hooks.training_count_attack(fighter, int32_t(animation));
    // Has to come before the windows are chosen below, as their row is read from the flags of the
    // new animation.
    anim_set_fighter(fighter, ATTACK_BANK, animation);
    f->pressed_saved = 0;
    own_sound(fighter);
    f->connected = f->contact = f->no_throw_escape = f->counts_as_crouching = f->plain_hit = 0;
    f->throw_invulnerable_time = 0;
    f->draw_mode = 0;
    f->attacking = 1;
    fighter_rate_one(f);
    // A chained attack keeps the windows already counting down, unless chain_air_extra is set.
    // Otherwise the low four flag bits pick the row: flags 0x83 give row 3, so 7 for specials and
    // 8 for supers.
    if (!(f->chained && !f->chain_air_extra)) {
        const uint8_t* w = WINDOWS[f->animation_flags & 15];
        f->attack_window_a = w[0];
        f->attack_window_b = w[1];
    }
    if (f->character == 37 && !f->chain_air_extra) fv(fighter_other(fighter))->juggle_free_time = 0;
    fighter_apply_frame_nudge(fighter);
}

void fighter_attack_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->animation_flags & 0x80) {
        if (f->attack_posture)
            fighter_return_to_crouch(fighter);
        else
            fighter_return_to_stand(fighter);
        return;
    }
    // The repeat is taken only on frames whose cue has bit 0x80. Resetting state[3] sends the
    // attack back to its first step, while the current animation still steps once below.
    if (f->frame_cue & 0x80) {
        if (repeat_blocked(fighter))
            f->in_special = 0;
        else if (light_repeat(fighter))
            f->state[3] = 0;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

int fighter_light_chain_pressed(Fighter* fighter) {
    // Sets only the repeat's fields: the reset of state[3] and the repeat_blocked test that
    // fighter_attack_step adds are not done here.
    return light_repeat(fighter);
}

int fighter_chain_allowed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int allowed = f->airborne ? (f->chain_air || f->chain_air_extra) : f->chain_ground;
    if (!allowed || !f->pressed_saved) return 0;
    // Merged before the test of connected, so that buttons pressed ahead of the hit are still in
    // the word once the attack connects.
    f->pressed_saved = uint16_t(f->pressed_saved | pressed(fighter));
    if (f->computer || !f->connected) return 0;
    // Index of the current attack in CHAIN_ORDER: medium punch is 0 + 2 * 1 = 2, so only places 3
    // to 5 can follow.
    const uint32_t place = uint32_t(f->attack_is_kick) + 2u * f->attack_strength;
    if (place >= HEAVY_KICK_PLACE) return 0;
    const uint16_t saved = f->pressed_saved & ATTACK_BUTTONS;
    for (uint32_t later = place + 1; later < 6; ++later)
        if (saved == CHAIN_ORDER[later]) return 1;
    return 0;
}

void fighter_open_roll_cancel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The count drops before each test in fighter_state_ground_attack, so 2 allows two tests; a
    // ground start uses the first at once.
    if (!f->chained) f->roll_cancel = 2;
}

void fighter_start_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    action_started(fighter);
    fighter_open_roll_cancel(fighter);
    fighter_set_levels(fighter, 1, 0, 5, 0);
    own_sound(fighter);
    f->faces_right = f->opponent_on_right;
    f->connected = f->contact = f->counts_as_crouching = f->plain_hit = 0;
    f->throw_invulnerable_time = 0;
    f->attack_spent = 0;
    f->draw_mode = 0;
    f->attacking = 1;
    fighter_rate_one(f);
    fighter_take_attack_button(fighter);
    const int down = !f->computer && (held(fighter) & DOWN);
    // A computer fighter gets 0 here, whatever its buttons hold.
    f->crouching = f->attack_posture = uint8_t(down ? 1 : 0);
    // Runs the first step in the same frame. It cannot chain again from here: a human's
    // pressed_saved was just cleared, and fighter_chain_allowed refuses a computer fighter.
    fighter_state_ground_attack(fighter);
}

void fighter_start_jump_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    action_started(fighter);
    // Unlike the ground start, this leaves state[3] and the facing alone.
    f->state[0] = 1;
    f->state[1] = 0;
    f->state[2] = 3;
    own_sound(fighter);
    fighter_open_roll_cancel(fighter);
    f->connected = f->draw_mode = 0;
    f->contact = 0;
    f->no_safe_fall = f->counts_as_crouching = f->plain_hit = 0;
    f->throw_invulnerable_time = 0;
    f->attack_spent = 0;
    f->attacking = 1;
    fighter_rate_one(f);
    fighter_take_attack_button(fighter);
    // Needed for a computer fighter too, since fighter_take_attack_button returns before clearing
    // it.
    f->pressed_saved = 0;
    fighter_call_jump_attack_start(fighter);
}

void fighter_state_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->no_throw_escape = 0;
    if (f->roll_cancel) {
        --f->roll_cancel;
        // A roll is tried before a charge, and either one ends the attack before the windows count
        // down.
        if (fighter_roll_input(fighter)) {
            fighter_enter_roll(fighter);
            return;
        }
        if (fighter_charge_input(fighter)) {
            fighter_enter_charge(fighter);
            return;
        }
    }
    if (f->attack_window_a) --f->attack_window_a;
    if (f->attack_window_b) --f->attack_window_b;
    if (f->airborne) {
        if (f->attack_posture > 1 && fighter_chain_allowed(fighter)) {
            // Set before the start, because fighter_open_roll_cancel and fighter_start_attack both
            // read it, to open no new roll cancel and to keep the windows.
            f->chained = 1;
            f->in_chain = 1;
            fighter_start_jump_attack(fighter);
            matchobj_rank_touch();
        } else {
            fighter_call_ground_attack(fighter);
        }
    } else if (fighter_chain_allowed(fighter)) {
        f->state[3] = 0;
        f->chained = 1;
        f->in_chain = 1;
        fighter_start_ground_attack(fighter);
        matchobj_rank_touch();
        // fighter_start_ground_attack has already run this routine once more, including the custom
        // combo call below, so falling through would make that call twice. Unless a roll or charge
        // cut in, that inner run also took a second count off each running window.
        return;
    } else {
        fighter_call_ground_attack(fighter);
    }
    fighter_custom_combo_chain(fighter, 0);
}
