// The groove techniques: the hop dash and the run, the roll and the dodge with its attack, the
// safe fall, the manual charge, the recoveries after a parry and a just defend, the custom combo
// and max mode activations and the counter movement out of guard, with the starts and tests that
// the human control step, the action-pair lists and the attack states use.
//
// Each state runs its step by routine level 3 from a table; a level past the table (a state or a
// replay can carry any byte) runs nothing and is logged once a table. The counter movement runs
// the roll's steps as its levels 2 and 3 and the dodge's as 4 to 8; the parry runs the dodge's
// later steps as its levels 1 to 4: a step that moves on writes its level from that base.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/action_pairs.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_techniques.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "runtime/anim.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The button masks are used in two ways: HEAVY_PAIR is compared whole, so both of its bits must be
// held, while LIGHTS, PUNCHES and ATTACK_BUTTONS are tested for a single bit being enough.
enum : uint16_t {
    UP = 1,
    DOWN = 2,
    FORWARD = 4,
    BACK = 8,
    DIRECTIONS = 0xF,
    LIGHTS = 0x110,
    PUNCHES = 0x700,
    ATTACK_BUTTONS = 0x770,
    HEAVY_PAIR = 0x440,
};

// BACKWARD, RUN_DASH and SMALL_JUMP share the value 255 but belong to different fields (direction,
// dash_type and jump_kind), so they are not interchangeable if one of them changes.
enum : uint8_t {
    ANIM_ROLL = 30,
    ANIM_DASH_FORWARD = 32,
    ANIM_DASH_BACK = 33,
    ANIM_DASH_FORWARD_LANDING = 34,
    ANIM_DASH_BACK_LANDING = 35,
    ANIM_RUN = 37,
    ANIM_RUN_STOP = 38,
    ANIM_CHARGE = 39,
    ANIM_CHARGE_END = 40,
    ANIM_DODGE = 61,
    ANIM_SAFE_FALL_LANDING = 62,
    ANIM_CUSTOM_COMBO_GROUND = 67,
    ANIM_CUSTOM_COMBO_AIR = 68,
    ANIM_MAX_MODE_END = 70,
    ANIM_DODGE_PUNCH = 71,
    ANIM_DODGE_KICK = 72,
    BACKWARD = 255,
    RUN_DASH = 255,
    ROLL_TYPE_ROLL = 1,
    SMALL_JUMP = 255,
};

// The after-image kinds of the techniques (effect_after_images' n).
enum : int32_t {
    AFTER_ROLL = 2,
    AFTER_CUSTOM_COMBO = 5,
    AFTER_DODGE = 7,
    AFTER_COUNTER_DASH = 9,
    AFTER_COUNTER_ROLL = 10,
};

// Where the shared steps sit in the tables of the states that borrow them.
enum : uint8_t {
    COUNTER_ROLL_BASE = 2,
    COUNTER_DODGE_BASE = 4,
    COUNTER_MOVE = 19,
};

// The manual charge's waits by charge_stage, out of danger and in danger.
const uint8_t CHARGE_WAITS[2][16] = {{4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1},
                                     {6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1}};

FighterView* other_of(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
void step(Fighter* fighter) {
    anim_step_fighter(fighter);
}
// Freezes the animation on a frame that carries a cue, which lets a timer decide how long that
// pose is held.
void step_unless_cue(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) step(fighter);
}
// Subtracts in unsigned arithmetic, because negating the lowest int32_t value as a signed number
// would overflow.
int32_t negate(int32_t v) {
    return int32_t(0u - uint32_t(v));
}
// Turns whole pixels into 16.16 fixed point, so 3 becomes 0x30000. The shift is done unsigned so
// that negative pixel counts are shifted without undefined behaviour.
int32_t whole(int32_t pixels) {
    return int32_t(uint32_t(pixels) << 16);
}
void move_x_by(FighterView* f, int32_t fixed) {
    f->x_fixed = int32_t(uint32_t(f->x_fixed) + uint32_t(fixed));
}
// The result must stay exactly 0 or 1: fighter_meter_charge_step uses it as the row number into
// CHARGE_WAITS.
int in_danger(const FighterView* f) {
    return f->health <= f->danger_health;
}
int free_of_pauses(void) {
    const GameStateView* g = game_state_view();
    return !g->controls_frozen && !g->not_fighting && !g->logic_paused;
}
// The address of action_started is taken as the start of a byte for each side, so those bytes must
// lie next to each other in the battle view.
void action_started(Fighter* fighter) {
    reinterpret_cast<uint8_t*>(&battle_view()->action_started)[fighter_side_of(fighter)] = 1;
}
int in_normal_situation(const FighterView* f) {
    return f->state[0] == 1 && f->state[1] == 0;
}
// Packs the four level bytes into one word so that a change in any of them shows in a single
// comparison. The copy avoids reading the bytes through a pointer of another type.
uint32_t levels_word(const FighterView* f) {
    uint32_t w;
    memcpy(&w, f->state, 4);
    return w;
}
void count_windows_down(FighterView* f) {
    if (f->attack_window_a) --f->attack_window_a;
    if (f->attack_window_b) --f->attack_window_b;
}
// Back to standing, and straight into standing idle's step so that the given animation goes on
// playing there.
void stand_playing(Fighter* fighter, uint32_t animation) {
    fighter_return_to_stand(fighter);
    fv(fighter)->state[3] = 1;
    anim_set_fighter(fighter, 0, animation);
}
void stand_or_crouch(Fighter* fighter, int crouched) {
    if (crouched)
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}

// A state's step by level 3 from its table (base: the table's first step is that level).
void run_steps(Fighter* fighter, const FighterRoutine* table, uint32_t count, int* logged, const char* name) {
    const uint8_t r3 = fv(fighter)->state[3];
    if (r3 < count) {
        // A step that writes state[3] only chooses what runs the next time the state is run; it
        // does not fall through to the new step in this call.
        table[r3](fighter);
        return;
    }
    // The counter's old value is tested, so only the first bad level for this table is logged. The
    // level itself is left as it was.
    if (!(*logged)++) log_line("fighters: a step %d past the %s's table; nothing runs", r3, name);
}
// Takes the count from the array itself, so adding or removing a step cannot leave the bounds
// check behind.
template <size_t N>
void run_steps(Fighter* fighter, const FighterRoutine (&table)[N], int* logged, const char* name) {
    run_steps(fighter, table, uint32_t(N), logged, name);
}
template <size_t N> int run_pairs(Fighter* fighter, const ActionPair (&list)[N]) {
    return fighter_run_action_pairs(fighter, list, uint32_t(N));
}

// ---------------------------------------------------------------- the lists

// The parry's buffered inputs (Fighter.pressed_saved).
const ActionPair BUFFERED_THROW = {throw_check_buffered, throw_start_attempt};
const ActionPair BUFFERED_ATTACK = {fighter_buffered_attack, fighter_start_ground_attack};
const ActionPair BUFFERED_AIR_ATTACK = {fighter_buffered_attack, fighter_start_jump_attack};

// Jump is missing here because running() tests UP itself, so that it can set jump_kind before the
// jump starts.
const ActionPair RUNNING[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_CHAIN};
const ActionPair RUN_STOPPING[] = {PAIR_ROLL, PAIR_CHARGE, PAIR_CHAIN, PAIR_JUMP};
const ActionPair DODGE_EXIT[] = {PAIR_ROLL,  PAIR_CHARGE, PAIR_THROW,  PAIR_CHAIN, PAIR_JUMP,
                                 PAIR_GUARD, PAIR_WALK,   PAIR_DASH_F, PAIR_DASH_B};
const ActionPair TURN[] = {PAIR_TURN};
// The throw and the attack are the buffered ones, since fighter_parry_step gathers presses into
// pressed_saved while the fighter is held and they may be several steps old by now.
const ActionPair PARRY_EXIT[] = {PAIR_ROLL, PAIR_CHARGE, BUFFERED_THROW, BUFFERED_ATTACK, PAIR_CROUCH,
                                 PAIR_JUMP, PAIR_GUARD,  PAIR_WALK,      PAIR_DASH_F,     PAIR_DASH_B};
const ActionPair PARRY_AIR[] = {BUFFERED_THROW, BUFFERED_AIR_ATTACK, PAIR_GUARD, PAIR_WALL_JUMP};
const ActionPair JUST_DEFEND_AIR[] = {PAIR_THROW, PAIR_AIR_CHAIN, PAIR_GUARD, PAIR_WALL_JUMP};
const ActionPair JUST_DEFEND_GROUND[] = {PAIR_THROW, PAIR_CHAIN, PAIR_GUARD};

// ---------------------------------------------------------------- the hop dash (r2 9)

int dashes_forward(const FighterView* f) {
    return f->direction == 1;
}

void dash_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = 1;
    f->crouching = 0;
    f->airborne = 0;
    // dash_take_off counts down before it tests, so a forward dash leaves the ground on its second
    // call (2, 1, 0) and a back dash on its third.
    f->action_timer = int16_t(dashes_forward(f) ? 2 : 3);
}

void dash_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer <= 0) {
        f->state[3] = 2;
        f->airborne = 1;
        const int forward = dashes_forward(f);
        // The dash speeds lie in two groups of four: entries 0 to 3 for forward and 4 to 7 for
        // back, each in the order speed x, speed y, acceleration x, acceleration y.
        const uint32_t row = forward ? 0 : 4;
        f->speed_x = fighter_speed_entry(f->dash_speeds, row);
        f->speed_y = fighter_speed_entry(f->dash_speeds, row + 1);
        f->accel_x = fighter_speed_entry(f->dash_speeds, row + 2);
        f->accel_y = fighter_speed_entry(f->dash_speeds, row + 3);
        if (forward)
            gsnd_common62(fighter);
        else
            gsnd_common63(fighter);
        // Mirroring comes after both dashes have loaded their table values, so one set of entries
        // serves both facings.
        fighter_mirror_speed_x(fighter);
    }
    step(fighter);
}

void dash_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    fighter_apply_frame_nudge(fighter);
    fighter_update_object_move(fighter);
    // Height grows upwards, so above the floor means still flying. Once down, the fighter is
    // snapped to the floor on each call but stays in this step until the flight animation has
    // ended.
    if (f->y > int16_t(f->floor_y)) return;
    fighter_snap_to_floor(fighter);
    if (!fighter_animation_ended(fighter)) return;
    effect_impact_small(fighter, 0, 0);
    f->airborne = 0;
    f->invulnerable = 0;
    // The two dashes land differently: the forward one goes straight to standing with its landing
    // animation, while the back one is held in dash_landing_wait for three more calls.
    if (dashes_forward(f)) {
        fighter_return_to_stand(fighter);
        f->state[3] = 1;
        gsnd_common54(fighter);
        anim_set_fighter(fighter, 0, ANIM_DASH_FORWARD_LANDING);
        return;
    }
    f->state[3] = 3;
    f->action_timer = 3;
    gsnd_common55(fighter);
    anim_set_fighter(fighter, 0, ANIM_DASH_BACK_LANDING);
}

void dash_landing_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) return;
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fighter_reset_action_state(fighter);
    // Set after the levels are written, since that call puts level 3 at 0. Level 1 of standing
    // lets the landing animation go on playing.
    f->state[3] = 1;
    f->crouching = 0;
}

// ---------------------------------------------------------------- the run (r2 16)

void run_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    // The starting animation holds the fighter in place until it reaches a frame without a cue;
    // only then does the run get its speed.
    if (f->frame_cue != 0) return;
    f->state[3] = 1;
    f->crouching = 0;
    f->speed_x = fighter_speed_entry(f->run_speeds, 0);
    f->speed_y = f->accel_x = f->accel_y = 0;
    // With the timer at 0 a human run has no least length: unless something raises it, letting go
    // of forward ends the run on the next step.
    f->action_timer = 0;
    fighter_mirror_speed_x(fighter);
    gsnd_common62(fighter);
    anim_set_fighter(fighter, 0, ANIM_RUN);
}

void run_stop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = 2;
    // Slows by a twelfth of the speed each step, so 0x60000 gets -0x8000 and reaches 0 after
    // twelve steps. The negation is done in 64 bits so that the lowest int32_t speed cannot
    // overflow.
    f->accel_x = int32_t(-int64_t(f->speed_x) / 12);
    gsnd_common75(fighter);
    anim_set_fighter(fighter, 0, ANIM_RUN_STOP);
}

void running(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    if (!fighter_is_human(fighter)) {
        // The computer has no held direction to read, so its timer alone sets the length of the
        // run.
        if (--f->action_timer <= 0) {
            run_stop(fighter);
            return;
        }
        step(fighter);
        return;
    }
    // A timer a state carried below 0 counts as run out.
    if (f->action_timer > 0) --f->action_timer;
    // For a human the timer is only a least length: after it has run out, holding forward keeps
    // the run going without limit.
    if (f->action_timer <= 0 && !(fighter_held_by_position(fighter) & FORWARD)) {
        run_stop(fighter);
        return;
    }
    if (run_pairs(fighter, RUNNING)) return;
    if (fighter_held(fighter) & UP) {
        f->jump_kind = 1;
        fighter_start_jump(fighter);
        return;
    }
    step(fighter);
}

// 1 while the speed and the slowing point opposite ways.
int slowing(const FighterView* f) {
    return (f->speed_x > 0 && f->accel_x < 0) || (f->speed_x < 0 && f->accel_x > 0);
}

void run_stopping(Fighter* fighter) {
    step(fighter);
    fighter_move_x(fighter);
    if (fighter_is_human(fighter) && run_pairs(fighter, RUN_STOPPING)) return;
    // The test also fails when speed or slowing is 0. A speed below 12 units gives a slowing of 0
    // by integer division, and without this the fighter would slide on without ever stopping.
    if (!slowing(fv(fighter))) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- the roll (r2 10)

uint8_t roll_base(const FighterView* f) {
    return f->state[2] == COUNTER_MOVE ? COUNTER_ROLL_BASE : 0;
}

// The roll's speed by direction (the rows are given for facing left).
void set_roll_speed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int32_t speed = fighter_speed_entry(f->roll_speeds, f->direction == 1 ? 0 : 1);
    f->speed_x = f->faces_right ? negate(speed) : speed;
}

void roll_moving(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // A marked frame moves the fighter once by whole pixels, and the mark is cleared so the same
    // frame does not push again. A frame with a cue but no mark stands still, and other frames
    // move by the roll's speed.
    const int32_t mark = f->frame_mark;
    if (mark) {
        // The nudge goes along the roll: forward for a forward roll, else back.
        const int32_t toward = f->faces_right ? mark : -mark;
        // Facing right with a mark of 4, a forward roll moves by +4 pixels and a backward one by
        // -4; facing left both signs turn round.
        move_x_by(f, whole(f->direction == 1 ? toward : -toward));
        f->frame_mark = 0;
    } else if (!f->frame_cue) {
        move_x_by(f, f->speed_x);
    }
}

void roll_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Gives level 1 in the roll's own table and 2 + 1 = 3 in the counter movement's. Both are
    // roll_moving, so the tables and the bases must be changed together.
    f->state[3] = uint8_t(roll_base(f) + 1);
    set_roll_speed(fighter);
    f->crouching = 0;
    // roll_moving steps the animation too, so this first call advances it twice.
    step(fighter);
    roll_moving(fighter);
}

// ---------------------------------------------------------------- the dodge (r2 14)

uint8_t dodge_base(const FighterView* f) {
    return f->state[2] == COUNTER_MOVE ? COUNTER_DODGE_BASE : 0;
}

void dodge_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Each dodge step sets this again, so the protection lasts as long as the dodge does and is
    // not tied to one long count.
    f->strike_invulnerable_time = 3;
    step_unless_cue(fighter);
    if (--f->action_timer > 0) return;
    f->state[3] = uint8_t(dodge_base(f) + 1);
    // dodge_open ends on its 28th call. The second timer reaches 0 on the 15th, which is the first
    // call where an attack may follow, and the 28th goes to recovery before any button is looked
    // at.
    f->action_timer = 28;
    f->action_timer_2 = 15;
}

void dodge_open(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->strike_invulnerable_time = 3;
    step_unless_cue(fighter);
    if (--f->action_timer <= 0) {
        fighter_dodge_recover(fighter);
        return;
    }
    // The countdown sits inside the condition and runs for human and computer alike. A computer
    // gets this one chance, on the call where the timer reaches 0, while a human falls through to
    // the test below and can attack from that same call on.
    if (f->action_timer_2 > 0 && --f->action_timer_2 == 0 && !fighter_is_human(fighter)) {
        // The level is the number of passing values out of 64: at level 16 the values 0 to 15
        // attack, and at level 0 none do.
        if ((matchobj_random() & 63) < f->level) fighter_start_dodge_attack(fighter);
        return;
    }
    if (f->action_timer_2 <= 0 && fighter_is_human(fighter) && fighter_chain_button_ready(fighter))
        fighter_start_dodge_attack(fighter);
}

void dodge_prolonged(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->strike_invulnerable_time = 3;
    // The tests run from left to right, so the timer is counted down only while a human holds a
    // light button. Letting go, running out of time or being a computer fighter all go to recovery
    // at once.
    if (fighter_is_human(fighter) && (fighter_held(fighter) & LIGHTS) && --f->action_timer > 0) return;
    fighter_dodge_recover(fighter);
}

void dodge_recovery(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->strike_invulnerable_time = 3;
    step(fighter);
    if (--f->action_timer > 0) return;
    f->strike_invulnerable_time = 0;
    if (!fighter_is_human(fighter)) {
        // The computer picks its exit from the present threat and its stored posture, whereas a
        // human gets the action list first and then stands or crouches by whether down is held
        // now.
        if (fighter_threat_active(fighter))
            fighter_enter_auto_guard(fighter);
        else
            stand_or_crouch(fighter, f->crouching);
        return;
    }
    if (run_pairs(fighter, DODGE_EXIT)) return;
    stand_or_crouch(fighter, fighter_held(fighter) & DOWN);
}

// ---------------------------------------------------------------- the safe fall (r2 12)

void safe_fall_air(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // Both tests are needed: a fighter who is under the floor line but still moving up has not
    // landed yet.
    if (f->y < int16_t(f->floor_y) && f->speed_y < 0) {
        f->state[3] = 1;
        fighter_snap_to_floor(fighter);
        // Turning must come before the speed is mirrored below, so that the backward slide leads
        // away from the opponent. The value -0x40000 is 4 pixels a step.
        f->faces_right = f->opponent_on_right;
        f->speed_y = f->accel_x = f->accel_y = 0;
        f->reaction_extra = f->pushed = 0;
        f->special_move_flag = 0;
        f->edge_push_mark = 1;
        f->stun_effect = 0;
        f->airborne = 0;
        f->invulnerable = 0;
        f->invulnerable_time = 16;
        f->speed_x = -0x40000; // back, given for facing right
        fighter_mirror_speed_x(fighter);
        gsnd_own68(fighter);
        anim_set_fighter(fighter, 0, ANIM_SAFE_FALL_LANDING);
    }
    // Also runs on the landing call, so the landing animation just set is advanced at once.
    step(fighter);
}

void safe_fall_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        f->state[3] = 2;
        f->reaction_extra = f->pushed = f->special_move_flag = f->crouching = 0;
        f->invulnerable = f->invulnerable_time = 0;
        f->action_timer = 6;
        return;
    }
    step(fighter);
    // Frames with a cue take their movement from the animation, and the others slide back at the
    // speed set on landing, which is not slowed here.
    if (f->frame_cue)
        fighter_apply_frame_nudge(fighter);
    else
        move_x_by(f, f->speed_x);
}

void safe_fall_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) return;
    fighter_set_levels(fighter, 1, 1, 2, 1);
    // Opens the reversal window: a roll or charge entered while it is set is marked as a reversal,
    // and the activation tests below then skip their checks of the present state.
    f->reversal_window = 1;
}

// ---------------------------------------------------------------- the manual charge (r2 11)

void charging(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The meter step stands last so that it adds nothing once a button is up, the fight is paused
    // or the round is decided. Its own nonzero result, meaning max mode is on, ends the charge as
    // well.
    if ((fighter_held(fighter) & HEAVY_PAIR) != HEAVY_PAIR || !free_of_pauses() || f->round_result ||
        fighter_meter_charge_step(fighter)) {
        f->state[3] = 1;
        f->action_timer = 4;
    }
    step(fighter);
}

void charge_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The charging animation goes on for three calls, and the fourth plays the sounds and hands
    // over to standing.
    if (--f->action_timer > 0) {
        step(fighter);
        return;
    }
    gsnd_own52(fighter);
    gsnd_common67(fighter);
    stand_playing(fighter, ANIM_CHARGE_END);
}

// Buttons and pauses are not looked at here, unlike in charging(): only the meter step's result
// ends this one.
void charge_in_max_mode(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_meter_charge_step(fighter)) {
        f->state[3] = 1;
        f->action_timer = 4;
        return;
    }
    step(fighter);
}

// ---------------------------------------------------------------- the activations (r2 15, 17)

void custom_combo_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = 1;
    if (f->airborne) {
        anim_set_fighter(fighter, 0, ANIM_CUSTOM_COMBO_AIR);
        return;
    }
    // Only an activation on the ground turns towards the opponent; in the air the facing is kept.
    f->faces_right = f->opponent_on_right;
    anim_set_fighter(fighter, 0, ANIM_CUSTOM_COMBO_GROUND);
}

void custom_combo_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    if (!f->frame_cue) return;
    f->state[3] = 2;
    // Raised here and taken down in custom_combo_running, so leaving the activation any other way
    // needs the flag cleared elsewhere.
    f->super_flash = 1;
    f->action_timer = 28;
    effect_custom_combo_flash(fighter, 0, 64);
    gsnd_own53(fighter);
}

void custom_combo_running(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    // Tested against 0 or more, unlike the other timers here, so a count of 28 lasts 29 calls: it
    // must go to -1 before the combo starts.
    if (--f->action_timer >= 0) return;
    if (f->airborne) {
        fighter_enter_air_fall(fighter);
        f->state[3] = 1;
    } else {
        fighter_return_to_stand(fighter);
    }
    f->super_flash = 0;
    f->activation_invulnerable_time = 14;
    other_of(fighter)->hold_freeze = 6;
    // Must come before the combo's time is set, because that time is copied from the meter and is
    // meant to include this amount.
    fighter_meter_add(fighter, 72);
    // Made before the time is set: after-images are not made during a running custom combo.
    effect_after_images(fighter, AFTER_CUSTOM_COMBO);
    f->custom_combo_time = uint16_t(f->meter);
    f->custom_combo_wait = 3;
}

void max_mode_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = 1;
    f->action_timer = 7;
    step(fighter);
}

void max_mode_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    // Max mode is set and its meter spent only on the seventh call, so an activation broken off
    // earlier does neither.
    if (--f->action_timer > 0) return;
    f->state[3] = 2;
    f->action_timer = 12;
    gsnd_common74(fighter);
    gsnd_own66(fighter);
    f->max_mode = 900;
    fighter_meter_add(fighter, -72);
    effect_max_mode_flash(fighter, 0, 48);
}

void max_mode_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    if (--f->action_timer > 0) return;
    stand_playing(fighter, ANIM_MAX_MODE_END);
}

// ---------------------------------------------------------------- the counter movement (r2 19)

void counter_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A backward counter is handed to the ordinary back dash, which changes the levels to r2 9;
    // the rest of this state's table serves the other direction.
    if (f->direction == BACKWARD) {
        fighter_start_dash_back(fighter);
        effect_after_images(fighter, AFTER_COUNTER_DASH);
        return;
    }
    f->state[3] = 1;
    f->invulnerable = 0;
    effect_after_images(fighter, AFTER_COUNTER_ROLL);
    f->strike_invulnerable_time = 27;
    gsnd_own6_7_common63(fighter);
    anim_set_fighter(fighter, 0, ANIM_ROLL);
}

void counter_roll(Fighter* fighter) {
    FighterView* f = fv(fighter);
    other_of(fighter)->pass_through = 1;
    // Level 2 is roll_begin in this table, so unless the roll ends here the next call sets the
    // speed again and then moves on to level 3.
    f->state[3] = COUNTER_ROLL_BASE;
    set_roll_speed(fighter);
    f->crouching = 0;
    step(fighter);
    roll_moving(fighter);
}

// ---------------------------------------------------------------- the parry and just defend

// The pressed buffer kept across a change of state that clears it.
struct Buffer {
    Fighter* fighter;
    uint16_t kept;
    void restore() const { fv(fighter)->pressed_saved = kept; }
};

// The human control step run again; 1 when it changed the state (the new state has run).
int control_changed_state(Fighter* fighter, int whole_levels) {
    FighterView* f = fv(fighter);
    const uint32_t before = levels_word(f);
    const uint8_t r2 = f->state[2];
    fighter_human_control(fighter);
    // With whole_levels a change in any of the four levels counts; without it only level 2 does,
    // so going from standing step 0 to standing step 1 is not taken as a new state.
    if (whole_levels ? levels_word(f) == before : f->state[2] == r2) return 0;
    fighter_run_state_step(fighter);
    return 1;
}

// The computer's air step out of a parry or a just defend: 1 when it ended the step.
int computer_air(Fighter* fighter) {
    if (cpu_air_attack_step(fighter)) return 1;
    if (!fighter_wall_jump_ready(fighter)) return 0;
    fighter_enter_wall_jump(fighter);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- starts and tests

void fighter_start_dash_forward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Both kinds begin with the same animation; dash_type alone decides whether state 16 carries
    // it into a run or state 9 into a hop.
    fighter_set_levels(fighter, 1, 0, f->dash_type == RUN_DASH ? 16 : 9, 0);
    f->crouching = 0;
    f->direction = 1;
    anim_set_fighter(fighter, 0, ANIM_DASH_FORWARD);
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->dash_forward_input));
    effect_dash_dust(fighter, f->faces_right);
}

// dash_type is not read here, so a fighter who runs forward still hops back. The counter movement
// starts its backward form through this as well.
void fighter_start_dash_back(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 9, 0);
    f->crouching = 0;
    effect_dash_dust(fighter, !f->faces_right);
    f->direction = BACKWARD;
    anim_set_fighter(fighter, 0, ANIM_DASH_BACK);
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->dash_back_input));
}

void fighter_enter_roll(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->reversal_window) {
        f->reversal = 1;
        f->reversal_window = 0;
    }
    f->throw_invulnerable_time = f->invulnerable = f->invulnerable_time = 0;
    // Cleared for both kinds; the roll then gets its 27 in one go below, while the dodge renews a
    // short count on each of its steps.
    f->strike_invulnerable_time = f->roll_cancel = 0;
    f->crouching = 0;
    f->pass_through = 1;
    f->direction = 1;
    if (f->roll_type == ROLL_TYPE_ROLL) {
        fighter_set_levels(fighter, 1, 0, 10, 0);
        // fighter_state_roll counts these down before its step runs, so the three calls that
        // follow see 2, 1 and 0.
        f->attack_window_a = f->attack_window_b = 3;
        f->strike_invulnerable_time = 27;
        gsnd_own6_7_common63(fighter);
        anim_set_fighter(fighter, 0, ANIM_ROLL);
        effect_after_images(fighter, AFTER_ROLL);
        return;
    }
    fighter_set_levels(fighter, 1, 0, 14, 0);
    f->attack_window_a = f->attack_window_b = 0;
    f->action_timer = 3;
    gsnd_common33_own69(fighter);
    anim_set_fighter(fighter, 0, ANIM_DODGE);
    effect_after_images(fighter, AFTER_DODGE);
}

void fighter_enter_charge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->reversal_window) f->reversal = 1;
    f->faces_right = f->opponent_on_right;
    fighter_set_levels(fighter, 1, 0, 11, 0);
    f->crouching = 0;
    f->charge_stage = 0;
    // These are the stage 0 entries of CHARGE_WAITS, written out again; a change to the first
    // column has to be made here too.
    f->charge_wait = in_danger(f) ? 6 : 4;
    gsnd_common66(fighter);
    gsnd_own15(fighter);
    anim_set_fighter(fighter, 0, ANIM_CHARGE);
    effect_charge_marks(fighter);
}

// Returns 1 when max mode is on, which tells the charge states to stop. Only groove 3 gains meter
// here: groove 5 just has its meter checked, and the others do nothing.
int fighter_meter_charge_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int8_t groove = int8_t(f->groove);
    if (groove == 5) fighter_meter_check_full(fighter);
    if (groove != 3) return 0;
    fighter_meter_check_full(fighter);
    if (f->max_mode) return 1;
    // Testing for 0 first keeps the count from wrapping below it. From a fresh charge out of
    // danger, points come on calls 4, 8, 12 and 15, and in danger on calls 6, 12, 18 and 23.
    if (f->charge_wait == 0 || --f->charge_wait == 0) {
        fighter_meter_add(fighter, 1);
        f->charge_stage = uint8_t(f->charge_stage < 15 ? f->charge_stage + 1 : 15);
        // Uses the stage just raised, so the new wait belongs to the next point. The cap of 15
        // keeps the index inside the row, whose last entry then repeats.
        f->charge_wait = CHARGE_WAITS[in_danger(f)][f->charge_stage];
    }
    // Checked again after a point may have been added, so that max mode coming on is reported in
    // this same call.
    fighter_meter_check_full(fighter);
    return f->max_mode != 0;
}

void fighter_start_counter_move(Fighter* fighter) {
    FighterView* f = fv(fighter);
    action_started(fighter);
    f->guard_counter_mark = 1;
    const int side = fighter_side_of(fighter);
    const GameStateView* g = game_state_view();
    const uint8_t meter_mode = g->guard_meter_mode[side];
    if (meter_mode == 0) {
        // The byte is read as signed and the result stops at 0: 25 becomes 15, 10 becomes 0, and a
        // stored 200 reads as -56 and also becomes 0. Meter modes other than 0 and 1 leave the
        // meter alone.
        const int8_t left = int8_t(f->guard_meter);
        f->guard_meter = uint8_t(left > 10 ? left - 10 : 0);
    } else if (meter_mode == 1) {
        f->guard_meter = 0;
    }
    fighter_set_levels(fighter, 1, 0, COUNTER_MOVE, 0);
    const uint8_t guard_mode = g->guard_mode[side];
    // The direction is settled in this order: a random pick for the computer or mode 12, a fixed
    // one for modes 10 and 11, then the training hook if it gives a nonzero answer, and last
    // whether back is held.
    if (!fighter_is_human(fighter) || guard_mode == 12) {
        f->direction = (matchobj_random() & 1) ? 1 : BACKWARD;
    } else if (guard_mode == 10 || guard_mode == 11) {
        f->direction = guard_mode == 10 ? 1 : BACKWARD;
    } else {
        const int asked = fighters_hooks.training_counter_direction(fighter);
        f->direction = asked > 0                                    ? 1
                       : asked < 0                                  ? BACKWARD
                       : (fighter_held_by_position(fighter) & BACK) ? BACKWARD
                                                                    : 1;
    }
    f->crouching = 0;
    f->pass_through = 1;
    f->roll_cancel = 0;
    f->attack_window_a = f->attack_window_b = 0;
    // The opponent gets the same freeze below, so both fighters are held for an equal time.
    f->hold_freeze = 16;
    f->strike_invulnerable_time = 27;
    other_of(fighter)->hold_freeze = 16;
    fighter_pay_guard_cancel(fighter);
    effect_deflect_at_contact(fighter);
}

// Writes level 3 in the dodge and the parry and 4 + 3 = 7 in the counter movement, each of them
// dodge_recovery. It also runs that step at once, so this call is the first of the five.
void fighter_dodge_recover(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->state[3] = uint8_t(dodge_base(f) + 3);
    f->frame_timer = 1;
    f->action_timer = 5;
    f->strike_invulnerable_time = 3;
    dodge_recovery(fighter);
}

void fighter_start_dodge_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    action_started(fighter);
    // Goes to the dodge's own state whichever state it came from; level 4 there is the attack
    // step.
    fighter_set_levels(fighter, 1, 0, 14, 4);
    if (f->character == 7) gsnd_own53(fighter);
    f->faces_right = f->opponent_on_right;
    f->attack_window_a = f->attack_window_b = f->roll_cancel = 0;
    f->connected = 0;
    f->contact = 0;
    f->strike_invulnerable_time = f->counts_as_crouching = f->plain_hit = 0;
    f->throw_invulnerable_time = f->attack_spent = 0;
    f->draw_mode = 0;
    f->attacking = 1;
    fighter_rate_one(f);
    fighter_take_attack_button(fighter);
    f->crouching = 0;
    f->attack_posture = 0;
    f->attack_strength = 2;
    // For a human any pressed punch gives the punch, even with a kick pressed too, and no punch
    // gives the kick. The computer picks by one random bit.
    const int punch =
        fighter_is_human(fighter) ? (fighter_pressed(fighter) & PUNCHES) != 0 : (matchobj_random() & 1);
    anim_set_fighter(fighter, 0, punch ? ANIM_DODGE_PUNCH : ANIM_DODGE_KICK);
    // Wipes whatever the calls since the first clearing may have written, so the attack begins
    // with all three at 0.
    f->attack_window_a = f->attack_window_b = f->roll_cancel = 0;
}

int fighter_buffered_attack(Fighter* fighter) {
    return fighter_is_human(fighter) && (fv(fighter)->pressed_saved & ATTACK_BUTTONS) != 0;
}

int fighter_custom_combo_start_allowed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A remaining time of 1 already counts as over, matching fighter_custom_combo_chain_ready,
    // which asks for at least 2.
    if (int16_t(f->custom_combo_time) > 1) return 0;
    if (f->airborne) {
        // Compares all four levels at once with 1, 0, 3, 2. The shifts put state[0] in the lowest
        // byte, which agrees with levels_word on a little-endian machine.
        const int landing = levels_word(f) == (1u | 0u << 8 | 3u << 16 | 2u << 24);
        if (landing || f->jump_kind == SMALL_JUMP) return 0;
    } else if (f->reversal_window) {
        return fighter_move_start_allowed(fighter, 1);
    }
    if (!in_normal_situation(f) || f->dizzied) return 0;
    const uint8_t r2 = f->state[2];
    const int attack_rolls_on = r2 == 5 && f->roll_cancel;
    if (!attack_rolls_on) {
        // States 5 to 19 are closed apart from the run, 16. An attack with roll_cancel set skips
        // this test and the next.
        if (r2 >= 5 && r2 <= 19 && r2 != 16) return 0;
        if (r2 == 3 && f->state[3] == 3) return 0;
    }
    return fighter_move_start_allowed(fighter, 0);
}

int fighter_max_mode_start_allowed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->max_mode || f->airborne) return 0;
    if (f->reversal_window) return fighter_move_start_allowed(fighter, 1);
    if (!in_normal_situation(f) || f->dizzied) return 0;
    const uint8_t r2 = f->state[2];
    const int attack_rolls_on = r2 == 5 && f->roll_cancel;
    // Stricter than the custom combo's test: state 3 is closed in each of its steps, not just step
    // 3, while the run stays open here too.
    if (!attack_rolls_on && (r2 == 3 || (r2 >= 5 && r2 <= 15) || (r2 >= 17 && r2 <= 19))) return 0;
    return fighter_move_start_allowed(fighter, 0);
}

int fighter_custom_combo_chain_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = other_of(fighter);
    // The rate is compared bit for bit, so only exactly 1.0 passes; a fighter whose animation is
    // slowed or sped up cannot chain.
    const float one = 1.0f;
    return fighter_is_human(fighter) && int16_t(f->custom_combo_time) >= 2 && !f->cancel_blocked &&
           (f->connected || f->contact) && !fighter_super_flash_active() &&
           memcmp(&f->animation_rate, &one, 4) == 0 && !f->throw_role && !o->throw_role;
}

void fighter_custom_combo_chain(Fighter* fighter, int air) {
    FighterView* f = fv(fighter);
    if (f->state[2] == 9 || (air ? !f->airborne : f->airborne)) return;
    if (!fighter_custom_combo_chain_ready(fighter) || !fighter_chain_button_ready(fighter)) return;
    // Replaces the buffer with the present press, where the parry adds to it.
    if (f->contact) f->pressed_saved = fighter_pressed(fighter);
    if (air)
        fighter_start_jump_attack(fighter);
    else
        fighter_start_ground_attack(fighter);
}

void fighter_parry_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    step(fighter);
    f->parry_started = 0;
    // Presses are added up over the whole hold, so a button tapped on the first step is still
    // there when the fighter is let go, as is a direction held only briefly.
    f->pressed_saved =
        uint16_t(f->pressed_saved | (fighter_held(fighter) & DIRECTIONS) | fighter_pressed(fighter));
    // The two-button windows go on counting while the parry holds the fighter.
    cmd_two_punches_pressed(fighter);
    cmd_two_kicks_pressed(fighter);
    cmd_two_punches_again_pressed(fighter);
    cmd_two_kicks_again_pressed(fighter);
    cmd_pair_lp_lk(fighter);
    cmd_pair_mp_mk(fighter);
    cmd_pair_hp_hk(fighter);
    if (--f->wait_timer > 0) return;
    // Going back to the air fall or to standing clears the buffer: it is kept across.
    const Buffer buffer = {fighter, f->pressed_saved};
    if (f->airborne) {
        fighter_enter_air_fall(fighter);
        f->state[3] = 1;
        if (!fighter_is_human(fighter)) {
            computer_air(fighter);
            return;
        }
        if (control_changed_state(fighter, 1)) return;
        // Done only after the control step has left the state alone, so the kept presses serve the
        // list below and are not put into a new state that has already run.
        buffer.restore();
        run_pairs(fighter, PARRY_AIR);
        return;
    }
    // Carried across the return to standing or crouching, so that jump_kind is the same after it
    // as before.
    const uint8_t jump_kind = f->jump_kind;
    stand_or_crouch(fighter, f->crouching);
    f->jump_kind = jump_kind;
    if (control_changed_state(fighter, 0)) return;
    buffer.restore();
    // Turning round is tried first and for the computer too; the longer list of exits is for a
    // human only.
    if (run_pairs(fighter, TURN)) return;
    if (fighter_is_human(fighter) && run_pairs(fighter, PARRY_EXIT)) return;
    step(fighter);
}

void fighter_just_defend_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    memset(f->just_defend_lock_time, 0, sizeof f->just_defend_lock_time);
    // In the air the fighter is let go on the first call. On the ground the push must finish
    // first, and until it does the step returns below without choosing an exit.
    if (f->airborne) {
        fighter_enter_air_fall(fighter);
        f->state[3] = 1;
        if (!fighter_is_human(fighter)) {
            if (!computer_air(fighter)) step(fighter);
            return;
        }
        if (control_changed_state(fighter, 1) || run_pairs(fighter, JUST_DEFEND_AIR)) return;
        step(fighter);
        return;
    }
    if (!fighter_push_step(fighter, 1)) return;
    if (!fighter_is_human(fighter)) {
        // The computer's old choices and plan are dropped before it guards or stands, so it does
        // not carry on with what it had begun before the defence.
        cpu_clear_choices(fighter);
        f->special_move_flag = 0;
        f->invulnerable = 0;
        if (f->computer_plan) cpu_action_end(fighter);
        if (fighter_threat_active(fighter))
            fighter_enter_auto_guard(fighter);
        else
            stand_or_crouch(fighter, f->crouching);
        step(fighter);
        return;
    }
    stand_or_crouch(fighter, f->crouching);
    if (control_changed_state(fighter, 0) || run_pairs(fighter, JUST_DEFEND_GROUND)) return;
    step(fighter);
}

// ---------------------------------------------------------------- the states

void fighter_state_dash(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {dash_begin, dash_take_off, dash_flight, dash_landing_wait};
    run_steps(fighter, steps, &logged, "hop dash");
}

void fighter_state_run(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {run_start, running, run_stopping};
    run_steps(fighter, steps, &logged, "run");
}

void fighter_state_roll(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {roll_begin, roll_moving};
    FighterView* f = fv(fighter);
    other_of(fighter)->pass_through = 1;
    f->no_throw_escape = 1;
    // The windows are counted before the step, so it sees the lowered values. This and the
    // pass_through flag on the opponent are done on each call, whatever the level.
    count_windows_down(f);
    run_steps(fighter, steps, &logged, "roll");
}

void fighter_state_dodge(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {dodge_start, dodge_open, dodge_prolonged, dodge_recovery,
                                           fighter_attack_step};
    run_steps(fighter, steps, &logged, "dodge");
}

void fighter_state_parry(Fighter* fighter) {
    static int logged;
    // Entries 1 to 4 must keep the places they have in the dodge's table, because the shared steps
    // use a base of 0 here and write level 3 to recover.
    static const FighterRoutine steps[] = {fighter_parry_step, dodge_open, dodge_prolonged, dodge_recovery,
                                           fighter_attack_step};
    run_steps(fighter, steps, &logged, "parry");
}

void fighter_state_air_recovery(Fighter* fighter) {
    static int logged;
    // The last entry lets a just defend run under this state too; the safe fall's own steps go
    // only as far as level 2.
    static const FighterRoutine steps[] = {safe_fall_air, safe_fall_landing, safe_fall_rise,
                                           fighter_just_defend_step};
    run_steps(fighter, steps, &logged, "safe fall");
}

void fighter_state_charge(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {charging, charge_end, charge_in_max_mode};
    run_steps(fighter, steps, &logged, "charge");
}

void fighter_state_custom_combo_start(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {custom_combo_begin, custom_combo_flash, custom_combo_running};
    run_steps(fighter, steps, &logged, "custom combo activation");
}

void fighter_state_max_mode_start(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {max_mode_begin, max_mode_flash, max_mode_end};
    run_steps(fighter, steps, &logged, "max mode activation");
}

void fighter_state_just_defend(Fighter* fighter) {
    static int logged;
    static const FighterRoutine steps[] = {fighter_just_defend_step};
    run_steps(fighter, steps, &logged, "just defend");
}

void fighter_state_counter_move(Fighter* fighter) {
    static int logged;
    // roll_begin must stay at COUNTER_ROLL_BASE and dodge_start at COUNTER_DODGE_BASE, each
    // followed by its later steps in order. An attack started by fighter_start_dodge_attack leaves
    // for the dodge's state and does not go to level 8 here.
    static const FighterRoutine steps[] = {counter_begin,   counter_roll,   roll_begin,
                                           roll_moving,     dodge_start,    dodge_open,
                                           dodge_prolonged, dodge_recovery, fighter_attack_step};
    run_steps(fighter, steps, &logged, "counter movement");
}
