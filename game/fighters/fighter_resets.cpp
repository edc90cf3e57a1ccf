// The common resets every state and every fighter module uses, the routine levels, the guard
// meter's recovery and the life refill's wait, and the blank-screen helpers of super moves.
#include "draw/draw2d.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/snd_glue.h"
#include <string.h>

namespace {

// Takes a fighter out of whatever it was doing and into standing, crouching or an air fall, and
// keeps both sides consistent while doing so. A pose function sets the four levels, clears the
// action flags and starts the matching animation. Clearing also looks at the opponent: one that
// still has a throw role is let go and given its own pose, so resetting one side can move the
// other. The rest keeps the guard recovery time, the refill mark of each side, and the active
// flags and clock hold that hide and show both fighters.
FighterView* other_of(const Fighter* fighter) {
    return fv(fighter_other(fighter));
}

// A held fighter let go: its throw role cleared and its sounds of this frame dropped when it
// was free to act.
void release_held(FighterView* other) {
    other->throw_role = 0;
    if (other->state[1] == 0 && (port_switches & SWITCH_ENGINE_4000)) snd_queue_drop_side(other->side & 1);
}

// The index is used as it stands, so the caller passes 0 or 1; fighter_side_of supplies it here.
uint16_t* refill_wait(int side) {
    return &battle_view()->life_refill_wait[side];
}
// The mark field is addressed as bytes, one for each side: side 1 is the byte after side 0's.
uint8_t* refill_mark(int side) {
    return reinterpret_cast<uint8_t*>(&battle_view()->life_refill_mark) + side;
}

} // namespace

Fighter* fighter_of_side(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side & 1));
}

Fighter* fighter_other(const Fighter* fighter) {
    return fighter_of_side(fighter_side_of(fighter) ^ 1);
}

void fighter_set_levels(Fighter* fighter, uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
    uint8_t* s = fv(fighter)->state;
    s[0] = r0;
    s[1] = r1;
    s[2] = r2;
    s[3] = r3;
}

// One flash on either side is enough, so a caller need not know which fighter started it.
int fighter_super_flash_active(void) {
    return fv(fighter_of_side(0))->super_flash || fv(fighter_of_side(1))->super_flash;
}

void fighter_guard_recovery_next(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A meter at half or more takes the fixed 31 frames, as does a fighter with either guard
    // ability. With a maximum of 48, a meter of 24 gets 31 and a meter of 23 goes on to the table.
    if (f->has_parry || f->has_just_defend || int8_t(f->guard_meter) >= int8_t(f->guard_meter_max) / 2) {
        f->guard_recovery_time = 31;
        return;
    }
    // The character's row: a pointer into the constant image, one byte per meter value.
    static int bad;
    const uint8_t* row = nullptr;
    // The table holds 8-byte pointers, so character 3's row pointer lies at byte 24. A character
    // past the table leaves the row null and takes the fallback below.
    if (f->character < FIGHTER_CHARACTERS)
        memcpy(&row, game_table_guard_recovery_frames() + 8 * f->character, 8);
    // A negative meter reads the row's first entry, since the value is used as an index.
    const int meter = int8_t(f->guard_meter) < 0 ? 0 : int8_t(f->guard_meter);
    if (!row || !gmem_holds_data(row + meter, 1)) {
        if (!bad++) log_line("fighters: no guard recovery row for fighter %d; 31 frames", f->character);
        f->guard_recovery_time = 31;
        return;
    }
    f->guard_recovery_time = row[meter];
}

void fighter_guard_meter_reset(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->after_hit_time = 0;
    // Plain fighters get 48 and parry fighters 38. The just-defend cut is a tenth with the
    // fraction dropped: 48 * 9 / 10 gives 43.
    int32_t max = f->has_parry ? 38 : 48;
    if (f->has_just_defend) max = max * 9 / 10;
    f->guard_meter_max = int8_t(max);
    f->guard_meter = int8_t(max);
    f->guard_recovery_time = 0;
}

void fighter_life_refill_wait(Fighter* fighter) {
    const int side = fighter_side_of(fighter);
    uint16_t* wait = refill_wait(side);
    // A wait of 0 marks at once, and otherwise the call that counts down to 0 marks. A wait of 3
    // therefore marks on the third call, and the counter never wraps below 0.
    if (*wait == 0) {
        *refill_mark(side) = 1;
        return;
    }
    if (--*wait == 0) *refill_mark(side) = 1;
}

void fighter_reset_action_state(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->dash_forward = f->dash_back = f->chained = f->attacking = 0;
    f->pressed_saved = 0;
    f->jump_kind = 0;
    f->airborne = 0;
    f->juggle_count = f->super_flash = f->in_intro = f->in_special = f->connected = 0;
    f->special_move_flag = f->edge_push_mark = 0;
    f->contact = 0;
    f->stun_effect = f->juggle_reset_mark = f->attack_spent = f->hits_any_frame = 0;
    f->no_throw_escape = f->in_chain = 0;
    f->chain_air_extra = 0;
    f->attack_window_a = f->attack_window_b = 0;
    f->draw_priority_hint = f->roll_cancel = f->reversal_window = f->cancel_kind = 0;
    f->draw_order_override = 0;
    f->action_unread_mark_2 = f->cancel_blocked = f->counter_attack_mark = f->counts_as_crouching = 0;
    f->push_held = f->plain_hit = f->no_stun = f->no_safe_fall = f->invulnerable = 0;
    f->invulnerable_time = f->strike_invulnerable_time = 0;
    f->reaction_extra = f->pushed = f->guard_crushed = f->guard_crush_time = 0;
    f->keeps_victim_facing = f->unread_flag_2 = f->action_unread_mark = f->edge_free = 0;
    f->effect_mark = f->air_edge_push = 0;
    f->shake = 0;
    // The own role first: the released opponent's reset must not release this fighter again.
    f->throw_role = 0;
    FighterView* o = other_of(fighter);
    if (o->throw_role != 0) {
        // The release comes before the opponent is stood up, because it tests the opponent's
        // second level, which fighter_return_to_stand sets to 0.
        release_held(o);
        fighter_return_to_stand(fighter_other(fighter));
    }
    if (f->character == 8) f->reaction_marks = 0;
    if (f->character == 5) f->air_move_used = 0;
}

void fighter_return_to_stand(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The floor height goes into the upper 16 bits and the fraction is cleared. Going through
    // unsigned types keeps a negative floor right: -3 becomes 0xFFFD0000.
    f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y)) << 16);
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fighter_reset_action_state(fighter);
    f->crouching = 0;
    anim_set_fighter(fighter, 0, 0);
}

void fighter_return_to_crouch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y)) << 16);
    fighter_set_levels(fighter, 1, 0, 0, 2);
    fighter_reset_action_state(fighter);
    f->crouching = 1;
    anim_set_fighter(fighter, 0, 1);
}

void fighter_step_then_stand(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The flag is read after the step, so the fighter stands in the same frame in which the
    // animation ends.
    if (fv(fighter)->animation_flags & 0x80) fighter_return_to_stand(fighter);
}

namespace {

// Unlike fighter_return_to_stand, this leaves the height and the airborne flag alone, so the fall
// goes on from where the fighter is. It also doesn't look at the opponent; the caller handles
// that.
void air_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 3, 3);
    anim_set_fighter(fighter, 0, 51);
    f->dash_forward = f->dash_back = f->chained = f->attacking = 0;
    f->jump_kind = 0;
    f->reaction_extra = f->pushed = f->super_flash = 0;
    f->juggle_reset_mark = 0;
    f->stun_effect = f->connected = 0;
    f->attack_window_a = f->attack_window_b = 0;
    f->roll_cancel = f->draw_priority_hint = f->push_held = f->plain_hit = 0;
    f->invulnerable = f->invulnerable_time = f->strike_invulnerable_time = 0;
    f->edge_free = f->effect_mark = f->special_move_flag = f->unread_flag_2 = 0;
    f->shake = 0;
    f->knockout_stage = f->cancel_kind = f->no_throw_escape = f->in_chain = 0;
    f->pressed_saved = 0;
    f->juggle_count = f->no_safe_fall = 0;
    f->throw_role = 0;
    f->guard_crush_time = f->reversal_window = f->action_unread_mark_2 = f->cancel_blocked = 0;
    f->chain_air_extra = 0;
    f->crouching = 0;
}

} // namespace

void fighter_enter_air_fall(Fighter* fighter) {
    air_fall(fighter);
    FighterView* o = other_of(fighter);
    if (o->throw_role == 0) return;
    // The opponent's levels are still its old ones here; air_fall would overwrite the one that
    // release_held tests.
    release_held(o);
    Fighter* other = fighter_other(fighter);
    air_fall(other);
    o->direction = 0;
    o->speed_x = 0;
    o->accel_x = 0;
    o->accel_y = -20480;
}

void fighter_hide_both(Fighter*) {
    // The pose marks in mark_side are taken only while this is 0, so no side can be marked while
    // the fighters are hidden.
    game_state_view()->clock_hold = -1;
    fv(fighter_of_side(0))->active = 0;
    fv(fighter_of_side(1))->active = 0;
}

void fighter_show_both(Fighter* fighter) {
    GameStateView* game = game_state_view();
    // Only a negative hold is lifted, and only if the given fighter's health isn't below 0. A
    // positive hold stays, and both fighters become active either way.
    if (game->clock_hold < 0 && fv(fighter)->health >= 0) game->clock_hold = 0;
    fv(fighter_of_side(0))->active = 1;
    fv(fighter_of_side(1))->active = 1;
}

void fighter_show_both_colour(Fighter* fighter) {
    fighter_show_both(fighter);
    int32_t index;
    memcpy(&index, gmem_display_mode_index(), 4);
    fighters_hooks.scene_set_background_colour(index);
}

// Leaves the clock hold as it is, unlike fighter_show_both.
void fighter_show_both_plane(Fighter*) {
    draw_set_background_plane_depth(-1, -1, -1, 10000000);
    fv(fighter_of_side(0))->active = 1;
    fv(fighter_of_side(1))->active = 1;
}
