// The human fighters' pads turned into the three button records each frame, the human control
// step (the module's command check, the groove inputs, dashes and the super jump) and the game
// speed's counters.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include <string.h>

namespace {

// The six words of a button record, in their order in the Fighter.
struct Buttons {
    // The pressed word holds only buttons that went down this frame. Keeping the frame before's
    // word as well lets a two-button test accept presses one frame apart.
    uint16_t held, held_before, pressed, pressed_before, released, changed;
};
// The struct is laid over the Fighter's own words, and clear_all wipes 12 bytes for each record,
// so its size must not change.
static_assert(sizeof(Buttons) == 12, "Buttons");

Buttons* record(uint32_t* words) {
    return reinterpret_cast<Buttons*>(words);
}

// 4 and 8 swapped when exactly one of them is set.
uint16_t mirrored(uint16_t word) {
    const uint16_t h = word & 0xC;
    // 0x14 becomes 0x18 and back; with both bits or neither set the word stays as it is.
    return h == 4 || h == 8 ? uint16_t(word ^ 0xC) : word;
}

// The earlier words come from this record, not from raw. If mirror flips while raw 4 stays held,
// held goes from 4 to 8 and changed is 0xC, though pressed and released remain 0.
void from_raw(Buttons* out, const Buttons& raw, int mirror) {
    out->held_before = out->held;
    out->pressed_before = out->pressed;
    out->held = mirror ? mirrored(raw.held) : raw.held;
    out->pressed = mirror ? mirrored(raw.pressed) : raw.pressed;
    out->released = mirror ? mirrored(raw.released) : raw.released;
    out->changed = uint16_t(out->held ^ out->held_before);
}

int knocked_out(const FighterView* f) {
    return f->state[1] == 6 && f->state[2] == 1;
}

// The history goes too, so a button still down when reading resumes counts as newly pressed.
void clear_all(FighterView* f) {
    f->held_for_moves = 0;
    memset(f->pad_buttons, 0, 12);
    memset(f->buttons, 0, 12);
    memset(f->buttons_by_position, 0, 12);
}

// The training dummy's counter on the second time it is asked (cleared at a touch), with a
// random bit; the first ask only marks it.
int second_ask(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Guard modes 9 and 12 share this mark, so an ask from either one counts as the first for
    // both.
    if (!f->dummy_counter_asked) {
        f->dummy_counter_asked = 1;
        return 0;
    }
    return matchobj_random() & 1;
}

} // namespace

void fighter_read_pad(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->computer) {
        clear_all(f);
        return;
    }
    const Pad* pad = f->pad;
    // Without a readable pad nothing is held, and buttons held before come out as released.
    const uint16_t now = pad && gmem_holds(pad, sizeof(Pad)) ? pad->held : 0;
    Buttons* raw = record(f->pad_buttons);
    // Taken before held is overwritten, as the edges need both frames: old 0x11 and now 0x30 give
    // pressed 0x20, released 0x01 and changed 0x21.
    const uint16_t old = raw->held;
    raw->held_before = old;
    raw->pressed_before = raw->pressed;
    raw->pressed = uint16_t(now & ~old);
    raw->released = uint16_t(old & ~now);
    raw->changed = uint16_t(old ^ now);
    raw->held = now;
    from_raw(record(f->buttons), *raw, f->faces_right);
    from_raw(record(f->buttons_by_position), *raw, f->opponent_on_right);
    f->held_for_moves = record(f->buttons)->held;
    // This comes last so that it also wipes the words just filled in, held_for_moves included.
    if (knocked_out(fv(fighter_other(fighter))) || game_state_view()->controls_frozen) clear_all(f);
}

void fighter_human_control(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->computer) return;
    // Called ahead of the freeze tests, so the command check also runs during hit stop and a super
    // flash.
    fighter_call_command_check(fighter);
    const int hit_stop = f->hit_freeze != 0 || f->hold_freeze != 0;
    if (!fighter_super_flash_active() && !hit_stop) {
        if (f->groove == 1) {
            // Needs the meter at exactly 144, while groove 4 below starts from 72. Either start
            // returns at once, skipping the defence inputs, counter movement and dashes for this
            // frame.
            if (cmd_pair_hp_hk(fighter) && f->meter == 144 && fighter_custom_combo_start_allowed(fighter)) {
                fighter_set_levels(fighter, 1, 0, 15, 0);
                f->crouching = 0;
                f->pass_through = 1;
                f->attacking = 1;
                return;
            }
        } else if (f->groove == 4 && f->max_mode == 0) {
            if (cmd_pair_hp_hk(fighter) && f->meter > 71 && fighter_max_mode_start_allowed(fighter)) {
                fighter_enter_max_mode_start(fighter);
                return;
            }
        }
        parry_read_input(fighter);
        just_defend_read_input(fighter);
    }
    if (f->has_counter_movement) {
        // A negative answer leaves the choice to the guard mode; otherwise only 1 tries the
        // counter.
        const int forced = fighters_hooks.training_counter_allowed(fighter, 1);
        const uint8_t mode = game_state_view()->guard_mode[fighter_side_of(fighter)];
        int tries;
        if (forced >= 0) {
            tries = forced == 1;
        } else if (mode == 10 || mode == 11) {
            tries = 1;
        } else if (mode == 12) {
            tries = second_ask(fighter);
        } else {
            const uint16_t* b = reinterpret_cast<const uint16_t*>(f->buttons);
            // Words 2 and 3 are pressed and pressed_before: 0x100 last frame and 0x10 now make
            // 0x110. Held bits 1 and 2 must both be clear.
            const uint16_t in = uint16_t(b[2] | b[3]);
            tries = (in & 0x110) == 0x110 && !(b[0] & 3);
        }
        if (tries && fighter_guard_cancel_allowed(fighter)) fighter_start_counter_move(fighter);
    }
    f->dash_forward = uint8_t(cmd_dash_forward_matched(fighter));
    f->dash_back = uint8_t(cmd_dash_back_matched(fighter));
    if (cmd_super_jump_matched(fighter)) {
        // The input is used up even when the state test below refuses the jump.
        cmd_clear_input(reinterpret_cast<CommandInput*>(f->super_jump_input));
        if (!(f->state[1] == 0 && f->state[2] == 3)) f->jump_kind = 1;
    }
}

int fighter_round_over_check(Fighter* fighter) {
    return knocked_out(fv(fighter_other(fighter))) || game_state_view()->controls_frozen;
}

void fighter_enter_max_mode_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 17, 0);
    f->crouching = 0;
    f->pass_through = 1;
    f->direction = 1;
    anim_set_fighter(fighter, 0, 69);
}

void fighter_game_speed_reset(void) {
    GameStateView* g = game_state_view();
    g->extra_logic_frame = 0;
    g->last_logic_frame = 1;
    // Level 3 gives 6, so every sixth frame is an extra one; level 0 turns extras off.
    const uint8_t every = g->speed_level ? uint8_t(9 - g->speed_level) : 0;
    g->extra_every = g->extra_countdown = every;
}

void fighter_game_speed_frame(void) {
    GameStateView* g = game_state_view();
    g->extra_logic_frame = 0;
    g->last_logic_frame = 1;
    if (!g->speed_level) return;
    if (g->extra_countdown) --g->extra_countdown;
    if (g->extra_countdown == 0) {
        g->extra_countdown = g->extra_every;
        g->extra_logic_frame = 1;
        g->last_logic_frame = 0;
    }
}

int fighter_roll_input(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return f->roll_type != 0 && !f->computer && !f->airborne && cmd_pair_lp_lk(fighter);
}

int fighter_charge_input(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return !f->computer && f->groove == 3 && cmd_pair_hp_hk(fighter) && !f->airborne && f->max_mode == 0;
}

int fighter_counter_attack_input(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int forced = fighters_hooks.training_counter_allowed(fighter, 0);
    // Any answer from 0 up is final, ahead of the guard mode and the computer test.
    if (forced >= 0) return forced;
    const uint8_t mode = game_state_view()->guard_mode[fighter_side_of(fighter)];
    if (mode == 8) return 1;
    if (mode == 9) return second_ask(fighter);
    // Modes 8 and 9 are settled above, so they work for a computer fighter too.
    if (f->computer) return 0;
    Buttons by_position;
    memcpy(&by_position, f->buttons_by_position, sizeof by_position);
    const uint16_t in = uint16_t(by_position.pressed | by_position.pressed_before);
    // The low four held bits must be exactly 4, so 6 fails; 0x200 and 0x20 may arrive one frame
    // apart.
    return (by_position.held & 0xF) == 4 && (in & 0x220) == 0x220;
}
