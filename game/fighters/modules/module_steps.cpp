/*
 * Holds the steps, table runners and object and shot helpers that several fighters' modules share.
 * A fighter's routine is picked by numbers in its record, such as move_number and then state[3]
 * for the step, and the step either raises state[3] or leaves the move by standing or crouching.
 * Objects and shots run in a similar way through init, main, end and free steps. Table runners
 * check an index before using it, and a refusal is logged once per log record. A counted shot
 * raises its fighter's projectile count when spawned, and fighter_shot_release gives it back.
 */
#include "game/fighters/modules/module_steps.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

ModuleTableLog crouch_strength_log{"the crouching choices' strengths", 0};

} // namespace

// ---------------------------------------------------------------- bounded tables

void fighter_table_index_refused(ModuleTableLog* log, uint32_t index, uint32_t count, const char* what) {
    // A null log keeps the refusal silent. The logged mark keeps a step that is refused on every
    // run from filling the log.
    if (!log || log->logged) return;
    log->logged = 1;
    log_line("fighters: %s has no entry %u (it has %u); %s", log->name ? log->name : "a module table",
             unsigned(index), unsigned(count), what);
}

// An index past the end and an empty slot are treated alike: nothing runs and the fighter's state
// is left as it is, so the same index comes up again until something else changes it.
void fighter_run_table(const FighterRoutine* table, uint32_t count, uint32_t index, ModuleTableLog* log,
                       Fighter* fighter) {
    if (index >= count || !table[index]) {
        fighter_table_index_refused(log, index, count, "nothing runs");
        return;
    }
    table[index](fighter);
}

// Posture 0 stands, 1 crouches, and 2 goes whole to normals.air, which may be null and has to pick
// its own step. Within a posture attack_is_kick picks the table and state[3] the step: posture 1
// with a kick and state[3] at 2 runs crouch_kick.steps[2].
void fighter_run_normals(const FighterNormals& normals, ModuleTableLog* log, Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_posture > 2) {
        fighter_table_index_refused(log, f->attack_posture, 3, "nothing runs");
        return;
    }
    if (f->attack_posture == 2) {
        if (normals.air) normals.air(fighter);
        return;
    }
    // Only postures 0 and 1 get this far, so the posture itself serves as the flag. An air attack
    // has returned above and leaves crouching untouched.
    f->crouching = f->attack_posture;
    const FighterMove& table = f->attack_posture == 0
                                   ? (f->attack_is_kick ? normals.stand_kick : normals.stand_punch)
                                   : (f->attack_is_kick ? normals.crouch_kick : normals.crouch_punch);
    fighter_run_table(table.steps, table.count, f->state[3], log, fighter);
}

// Takes a nonzero posture of whatever value as crouching, so posture 2 runs the crouching tables
// here, where fighter_run_normals would go to the air routine.
void fighter_run_ground_normals(const FighterNormals& normals, ModuleTableLog* log, Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->crouching = f->attack_posture ? 1 : 0;
    const FighterMove& table = f->attack_posture == 0
                                   ? (f->attack_is_kick ? normals.stand_kick : normals.stand_punch)
                                   : (f->attack_is_kick ? normals.crouch_kick : normals.crouch_punch);
    fighter_run_table(table.steps, table.count, f->state[3], log, fighter);
}

// Counts in whole CommandInput records and takes n as given, so the caller has to keep it inside
// move_inputs; fighter_move_record limits it by itself.
CommandInput* fighter_move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}

// READY_NEVER is compared as a whole value, while the rest are bits that can be combined. Each is
// one more condition for the answer 1, except READY_STOPS_ATTACK, which acts on the fighter. A
// move number past the rows answers 0.
int fighter_cpu_ready(const uint8_t* rows, uint32_t count, ModuleTableLog* log, Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number >= count) {
        fighter_table_index_refused(log, f->move_number, count, "the computer waits");
        return 0;
    }
    const uint8_t row = rows[f->move_number];
    if (row == READY_NEVER) return 0;
    // Comes before the conditions, so attacking is cleared even when a later test then answers 0.
    if (row & READY_STOPS_ATTACK) f->attacking = 0;
    if ((row & READY_ON_GROUND) && f->airborne) return 0;
    if ((row & READY_IN_AIR) && !f->airborne) return 0;
    if ((row & READY_NO_SHOT) && f->projectiles != 0) return 0;
    if ((row & READY_SUPER) && !fighter_meter_super_at_strength(fighter)) return 0;
    if ((row & READY_TOP_SUPER) && !fighter_meter_allows_top_super(fighter)) return 0;
    return 1;
}

// The table maps 0, 1 and 2 to themselves; its use is that the strength goes through
// fighter_table_value with a log instead of being added to an animation number raw.
uint32_t fighter_strength_index(Fighter* fighter, ModuleTableLog* log) {
    static const uint8_t strengths[] = {0, 1, 2};
    return fighter_table_value(strengths, fv(fighter)->attack_strength, log);
}

// Two numbers pick the routine: move_number the move and state[3] the step within it. An unknown
// move is logged once per log record, a missing step once per move by way of moves_logged.
void fighter_run_move(const FighterMove* moves, uint32_t count, FighterMovesLog* log, Fighter* fighter) {
    const uint32_t n = fv(fighter)->move_number;
    const uint32_t step = fv(fighter)->state[3];
    const char* who = log && log->fighter ? log->fighter : "a fighter";
    if (n >= count) {
        if (log && !log->logged) {
            log->logged = 1;
            log_line("fighters: %s's moves has no entry %u (it has %u); nothing runs", who, unsigned(n),
                     unsigned(count));
        }
        return;
    }
    const FighterMove& move = moves[n];
    if (step < move.count && move.steps[step]) {
        move.steps[step](fighter);
        return;
    }
    // One bit per move: move 5 marks bit 5. Moves from 63 up share bit 63, because shifting a
    // 64-bit value by 64 or more is undefined, so of those only the first missing step is logged.
    const uint64_t mark = uint64_t(1) << (n < 63 ? n : 63);
    if (!log || (log->moves_logged & mark)) return;
    log->moves_logged |= mark;
    log_line("fighters: %s's move %u has no entry %u (it has %u); nothing runs", who, unsigned(n),
             unsigned(step), unsigned(move.count));
}

// The substate is the slot number: 0 init, 1 main, 2 end, 3 free. Steps move the object on by
// raising it. A null slot or a level past 3 runs nothing and leaves the object where it is.
void obj_run_step_table(const ObjectStepTable* table, Object* object, ModuleTableLog* log) {
    const uint32_t level = view(object)->substate;
    const ObjectStep slots[4] = {table->init, table->main, table->end, table->free};
    if (level >= 4 || !slots[level]) {
        fighter_table_index_refused(log, level, 4, "nothing runs");
        return;
    }
    slots[level](object);
}

// Picks by stage instead of substate, so a step chosen by obj_run_step_table can divide its own
// work further.
void obj_run_stage(const ObjectStep* table, uint32_t count, Object* object, ModuleTableLog* log) {
    const uint32_t stage = view(object)->stage;
    if (stage >= count || !table[stage]) {
        fighter_table_index_refused(log, stage, count, "nothing runs");
        return;
    }
    table[stage](object);
}

// ---------------------------------------------------------------- the fighter's own steps

namespace {

// r3 + 1, then the crouching attack base + strength for strengths 0-2 only.
void crouch_choice(Fighter* fighter, uint32_t base) {
    // Raised before the strength is looked at, so a refused strength still leaves this step and
    // the choice is not made again.
    next(fighter);
    const uint8_t s = fv(fighter)->attack_strength;
    if (s <= 2)
        fighter_start_attack(fighter, base + s);
    else
        fighter_table_index_refused(&crouch_strength_log, s, 3, "no attack starts");
}

} // namespace

// Crouching attacks 12, 13 and 14 are the punches of strength 0, 1 and 2; the kicks follow
// directly from 15.
void fighter_crouch_punch_choice(Fighter* fighter) {
    crouch_choice(fighter, 12);
}

void fighter_crouch_kick_choice(Fighter* fighter) {
    crouch_choice(fighter, 15);
}

// The test sees the flags as the previous run's step left them, so the return to the crouch comes
// one run after the animation reaches its end. fighter_step_until_crouch steps first and returns
// in the same run.
void fighter_step_then_crouch(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_crouch(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

void fighter_stand_at_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

void fighter_end_intro_at_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // The levels go back to 1, 0, 0, 0 and the fighter leaves the intro for animation 0. Clearing
    // in_intro is also seen from the other side: fighter_opponent_signalled answers 1 from then
    // on.
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fv(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}

// The side equal to winner_side skips the pose and stands at once; the other one begins pose
// animation 36.
void fighter_plain_intro_start(Fighter* fighter) {
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    fighter_pose_anim_36(fighter);
}

// Keeps the animation playing while action_timer counts down. A timer of 3 gives three such runs
// and the fourth goes to fighter_step_mark_pose_end; a timer at 0 or below goes there at once.
void fighter_hold_then_mark_pose_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) {
        --f->action_timer;
        anim_step_fighter(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}

// A special has its animations in a row, one per strength: base 6 with strength 2 plays animation
// 8. The meter gain of 4 comes with the start, whether or not the move connects later.
void fighter_start_special(Fighter* fighter, uint32_t base, ModuleTableLog* log) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, base + fighter_strength_index(fighter, log));
}

// Picks its animation as fighter_start_special does, but pays meter where that one gains it.
void fighter_start_super(Fighter* fighter, uint32_t base, ModuleTableLog* log) {
    next(fighter);
    anim_set_fighter(fighter, 2, base + fighter_strength_index(fighter, log));
    fighter_meter_pay_super(fighter);
}

// ---------------------------------------------------------------- object steps

void obj_step_free(Object* object) {
    ObjectView* o = view(object);
    // Written before the free, because after obj_free the record no longer belongs to this step.
    ++o->substate;
    obj_free(object);
}

// Raises the level and clears active but keeps the record allocated, so a later step still has to
// free it.
void obj_step_hide_end(Object* object) {
    ObjectView* o = view(object);
    ++o->substate;
    o->active = 0;
}

void obj_step_boxed_until_end(Object* object) {
    anim_step_boxed(reinterpret_cast<Shot*>(object));
    FighterView* s = fv(reinterpret_cast<Fighter*>(object));
    // Bit 0x80 marks the animation's end, the same bit fighter_object_animation_ended reads. Until
    // it is set the shot stays at this level.
    if (!(s->animation_flags & 0x80)) return;
    ++s->state[0];
    // The next level starts with its own sub-step at 0; steps that switch on state[1], such as
    // fighter_shot_end_vanishing, count on that.
    s->state[1] = 0;
}

// Clears active while the record is still held, then gives it back through obj_free_shot, since
// shots come from obj_alloc_shot and not from the plain objects' allocation.
void obj_step_free_shot(Object* object) {
    fv(reinterpret_cast<Fighter*>(object))->active = 0;
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

// ---------------------------------------------------------------- poses and set-up

void fighter_run_win_pose(Fighter* fighter, FighterRoutine choose, ModuleTableLog* log) {
    // Only the third step is the module's own. choose runs at state[3] 2 and has to raise it, or
    // it is run again instead of the closing step.
    const FighterRoutine steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, choose,
                                    fighter_step_mark_pose_end};
    fighter_run_table(steps, fv(fighter)->state[3], log, fighter);
}

// Step 0 asks choose first and stops on a 0 answer; step 1 goes straight on. The variants are
// indexed by the fighter's number and not by the step, so one variant is called at both steps and
// has to tell them apart by state[3].
void fighter_run_intro(Fighter* fighter, FighterAnswer choose, const FighterRoutine* variants, uint32_t count,
                       ModuleTableLog* steps_log, ModuleTableLog* variants_log) {
    const uint32_t step = fv(fighter)->state[3];
    if (step > 1) {
        fighter_table_index_refused(steps_log, step, 2, "nothing runs");
        return;
    }
    if (step == 0 && !choose(fighter)) return;
    fighter_run_table(variants, count, fv(fighter)->number, variants_log, fighter);
}

void fighter_run_throw_steps(const FighterRoutine* steps, uint32_t count, ModuleTableLog* log,
                             Fighter* fighter) {
    fighter_run_table(steps, count, fv(fighter)->state[3], log, fighter);
    // Placed after the step, so the victim follows the position and frame the step has just set.
    // This also happens when the table refused the step.
    throw_place_victim(fighter);
}

// Posture 0 runs the ground table whatever the throw kind is. In another posture only kind 0 has
// steps; a different kind ends the throw by standing, so the fighter does not stay in a throw that
// no table can carry on.
void fighter_run_ground_or_air_throw(const FighterRoutine* ground, uint32_t ground_count,
                                     const FighterRoutine* air, uint32_t air_count, ModuleTableLog* log,
                                     ModuleTableLog* kick_log, Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_posture == 0) {
        fighter_run_table(ground, ground_count, f->state[3], log, fighter);
    } else if (f->throw_kind == 0) {
        fighter_run_table(air, air_count, f->state[3], log, fighter);
    } else {
        fighter_table_index_refused(kick_log, f->throw_kind, 1, "the fighter stands");
        fighter_return_to_stand(fighter);
        return;
    }
    throw_place_victim(fighter);
}

// Both tables share steps_log, so only the first missing step of either is logged. An unknown kind
// runs no step, yet the victim is still placed.
void fighter_run_punch_or_kick_throw(const FighterRoutine* punch, uint32_t punch_count,
                                     const FighterRoutine* kick, uint32_t kick_count,
                                     ModuleTableLog* steps_log, ModuleTableLog* kinds_log, Fighter* fighter) {
    const FighterView* f = fv(fighter);
    if (f->throw_kind == 0)
        fighter_run_table(punch, punch_count, f->state[3], steps_log, fighter);
    else if (f->throw_kind == 1)
        fighter_run_table(kick, kick_count, f->state[3], steps_log, fighter);
    else
        fighter_table_index_refused(kinds_log, f->throw_kind, 2, "nothing runs");
    throw_place_victim(fighter);
}

// Answers 1 once the taunt is set as the current move with the fighter turned to the opponent.
// Unlike the special and super checks further down, it does not set attacking itself.
int fighter_check_taunt_as_marked(Fighter* fighter, uint16_t move) {
    if (!cmd_taunt_pressed(fighter) || !fighter_may_start_special(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->move_number = move;
    f->faces_right = f->opponent_on_right;
    return 1;
}

void fighter02_setup(Fighter* fighter) {
    fighter_attach_part_kind112(fighter);
}

// ---------------------------------------------------------------- the animation, step by step

int fighter_step_to_cue(Fighter* fighter) {
    // Steps first and reads the cue afterwards, so the answer belongs to the frame just reached.
    anim_step_fighter(fighter);
    return fighter_frame_cued(fighter);
}

int fighter_step_to_end(Fighter* fighter) {
    // The end is seen in the same run that reaches it; routines that test before stepping act one
    // run later.
    anim_step_fighter(fighter);
    return fighter_animation_ended(fighter);
}

// Takes one bit of the cue and leaves the others for other readers. Bit 3 has the mask 8: a cue of
// 12 answers 1 and becomes 4. Only the low three bits of the argument count, which keeps the mask
// within a byte.
int fighter_take_cue_bit(Fighter* fighter, int bit) {
    FighterView* f = fv(fighter);
    const uint8_t mask = uint8_t(1u << (bit & 7));
    if (!(f->frame_cue & mask)) return 0;
    f->frame_cue = uint8_t(f->frame_cue & ~mask);
    return 1;
}

// Waits for the cue, then raises super_flash. While it is up fighter_flash_holds stops the
// opponent's objects that run through fighter_object_run_kind, and fighter_flash_end is the step
// that drops it again.
int fighter_flash_at_cue(Fighter* fighter, int32_t back, int32_t up) {
    if (!fighter_step_to_cue(fighter)) return 0;
    next(fighter);
    fv(fighter)->super_flash = 1;
    effect_super_flash(fighter, back, up);
    return 1;
}

// Tests the cue before stepping, where fighter_flash_at_cue steps first, so the flash starts one
// run after the cued frame is reached. A negative sound number plays nothing.
void fighter_flash_before_step(Fighter* fighter, int32_t back, int32_t up, int sound) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, back, up);
        if (sound >= 0) gsnd_fighter_sound(fighter, sound);
    }
    anim_step_fighter(fighter);
}

// Waits for the opposite of fighter_flash_at_cue: the first frame without a cue ends the flash and
// moves the fighter on.
int fighter_flash_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) return 0;
    next(fighter);
    fv(fighter)->super_flash = 0;
    hit_set_stop_long(fighter);
    return 1;
}

// ---------------------------------------------------------------- small helpers

void fighter_nudge_forward(Fighter* fighter, int32_t pixels) {
    FighterView* f = fv(fighter);
    // Pixels go into the upper 16 bits of the fixed-point position, so 3 pixels become 0x30000,
    // signed by the facing. A negative count moves the fighter back, which
    // fighter_mark_nudge_backward uses.
    f->x_fixed = fighter_fixed_add(f->x_fixed, fighter_toward_facing(f->faces_right, pixels << 16));
}

// The frame mark is itself the distance in pixels. Clearing it keeps one mark from moving the
// fighter again on the next run.
int fighter_mark_nudge_forward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_mark) return 0;
    fighter_nudge_forward(fighter, f->frame_mark);
    f->frame_mark = 0;
    return 1;
}

void fighter_mark_nudge_backward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_mark) return;
    fighter_nudge_forward(fighter, -int32_t(f->frame_mark));
    f->frame_mark = 0;
}

void fighter_set_motion(Fighter* fighter, const FighterMotion& motion) {
    FighterView* f = fv(fighter);
    f->speed_x = motion.speed_x;
    f->accel_x = motion.accel_x;
    f->speed_y = motion.speed_y;
    f->accel_y = motion.accel_y;
}

// The motion's speed_x is written for one facing only and has to be stored first, because
// fighter_mirror_speed_x works on the fighter's record.
void fighter_launch(Fighter* fighter, const FighterMotion& motion) {
    fighter_set_motion(fighter, motion);
    fighter_mirror_speed_x(fighter);
}

// The quiet landing; fighter_land_on_floor adds the sound and the small impact effect.
void fighter_touch_down(Fighter* fighter) {
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
}

// Writes the opponent's record, not the fighter's own: the held one counts as standing on the
// ground, whatever it was doing when caught.
void fighter_hold_opponent(Fighter* fighter) {
    FighterView* o = fv(fighter_other(fighter));
    o->airborne = 0;
    o->reaction_extra = 0;
    o->crouching = 0;
}

int fighter_opponent_is(Fighter* fighter, uint8_t character) {
    return fv(fighter_other(fighter))->character == character;
}

// Takes the whole cue whatever its value, while fighter_take_cue_bit takes a single bit.
int fighter_take_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) return 0;
    f->frame_cue = 0;
    return 1;
}

// r1 and r2 count only while state[0] is 1; at another top level the answer is 0 even if both
// match.
int fighter_levels_are(const Fighter* fighter, uint8_t r1, uint8_t r2) {
    const FighterView* f = view(fighter);
    return f->state[0] == 1 && f->state[1] == r1 && f->state[2] == r2;
}

int fighter_at_edge_ahead(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // at_wall is 1 at one wall and 2 at the other, as fighter_dash_travel also reads it. The
    // difference is 1 for wall 2 while facing right (2 - 1) and for wall 1 while facing left (1 -
    // 0). Away from the walls it is 0 or -1.
    return int(f->at_wall) - int(f->faces_right) == 1;
}

// The attack step may itself end the attack, so the levels are read again afterwards. 0 tells the
// caller that the fighter has left levels 1, 0, 5 and that nothing more may be done for this
// attack.
int fighter_attack_step_runs(Fighter* fighter) {
    fighter_attack_step(fighter);
    return fighter_levels_are(fighter, 0, 5);
}

void fighter_land_on_floor(Fighter* fighter) {
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// Both fields have to be exactly 1, so another nonzero value of connected does not open the jump.
// The opponent's juggle count starts again from 0 for what follows in the air.
void fighter_jump_cancel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected != 1 || f->jump_kind != 1) return;
    fv(fighter_other(fighter))->juggle_count = 0;
    f->airborne = 1;
    fighter_start_jump(fighter);
}

uint16_t fighter_pressed_by_position(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons_by_position, 2);
}

int fighter_presses_held_off(Fighter* fighter) {
    const GameStateView* g = game_state_view();
    // Health has to be below 0: an opponent at exactly 0 does not hold the presses off.
    return fv(fighter_other(fighter))->health < 0 || g->not_fighting || g->controls_frozen || g->logic_paused;
}

int fighter_intros_held(void) {
    return game_state_view()->intros_held != 0;
}

void fighter_voice_own16_or_17(Fighter* fighter) {
    if (matchobj_random() & 1)
        gsnd_own16(fighter);
    else
        gsnd_own17(fighter);
}

// The parent is compared with the two sides' fighters before anything is read through it, so a
// parent that is some other record gives null. Callers rely on this to know that the result can be
// used as a fighter.
Fighter* fighter_object_owner(Object* object) {
    Fighter* owner = fv(reinterpret_cast<Fighter*>(object))->parent;
    if (owner == fighter_of_side(0) || owner == fighter_of_side(1)) return owner;
    return nullptr;
}

// ---------------------------------------------------------------- effect objects

Object* fighter_object_spawn(Fighter* fighter, uint32_t kind, uint8_t variant) {
    return fighter_object_spawn_in(fighter, 0, kind, variant);
}

Object* fighter_object_spawn_in(Fighter* fighter, uint8_t list, uint32_t kind, uint8_t variant) {
    Object* object = fighter_alloc_owned_object_in(fighter, list, kind);
    // With no object allocated there is nothing to number, and the caller gets the null.
    if (object) view(object)->number = variant;
    return object;
}

// Gives the owner while the object still belongs to it: the parent is one of the two fighters and
// has the character the object was made for. Otherwise the object is freed here, so after a null
// the caller must not touch it again.
Fighter* fighter_object_kept(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    if (owner && fv(owner)->character == view(object)->character) return owner;
    obj_free(object);
    return nullptr;
}

// Meant to run again and again, so that the object follows changes in the owner's layer, draw mode
// and scale. look.order shifts it against the owner: an owner at 5 with an order of -1 draws the
// object at 4.
void fighter_object_follow(Object* object, Fighter* owner, const FighterObjectLook& look) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(owner));
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order + look.order);
    o->draw_flags = p->draw_mode | look.flags_set;
    // With rate_only the object keeps its own tint and takes only the first value of colour, the
    // animation rate.
    if (look.rate_only)
        memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    else
        memcpy(o->colour, as_object->colour, sizeof o->colour); // the animation rate and the tint
    memcpy(o->scale, p->scale, sizeof o->scale);
}

// Looks at the opponent's flash and not at the owner's own, so a fighter's objects go on moving
// during its own super flash.
int fighter_flash_holds(Fighter* owner) {
    return fv(fighter_other(owner))->super_flash != 0;
}

// The order matters. A freed object must not be touched, so ownership comes first; the look is
// copied next, so the object still follows its owner during the opponent's flash; only then does
// the flash keep the step from running.
void fighter_object_run_kind(Object* object, const FighterObjectLook& look, const ObjectStepTable* steps,
                             ModuleTableLog* log) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    fighter_object_follow(object, owner, look);
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(steps, object, log);
}

void fighter_object_animation(Object* object, Fighter* owner, uint32_t n) {
    // Graphics without an animation table leave the object's animation as it was.
    if (const uint32_t* table = fighter_object_animations(fv(owner)->graphics))
        anim_set_object(object, table, n);
}

// Does an object's init step and raises its substate. Graphics, palette slot, facing and place are
// taken once here, and fighter_object_follow does not refresh them, so an object that has to turn
// or travel with its owner needs them copied again.
void fighter_object_start(Object* object, Fighter* owner, uint32_t n, uint8_t blend) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    fighter_object_animation(object, owner, n);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    fighter_object_take_place(object, owner);
    o->blend_source = 4;
    o->blend_destination = blend;
}

// The coordinates are copied byte for byte, so the fraction of the fixed-point position is kept.
void fighter_object_take_place(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    memcpy(&o->place_x, &p->x_fixed, sizeof o->place_x);
    memcpy(&o->place_y, &p->y_fixed, sizeof o->place_y);
    o->depth_fixed = p->depth_fixed;
}

int fighter_object_animation_ended(Object* object) {
    return (view(reinterpret_cast<Fighter*>(object))->animation_flags & 0x80) != 0; // the same byte
}

// ---------------------------------------------------------------- shots

Fighter* fighter_shot_spawn_with(Fighter* fighter, uint32_t kind, uint8_t variant,
                                 const FighterShotOptions& options) {
    FighterView* f = fv(fighter);
    // A link other than LINK_END is treated as LINK_FRONT.
    const int link = options.link == LINK_END ? LINK_END : LINK_FRONT;
    Fighter* shot = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, link));
    if (!shot) {
        // Cleared when no shot could be made, so that projectile does not pass off an earlier shot
        // as the new one.
        f->projectile = nullptr;
        return nullptr;
    }
    FighterView* s = fv(shot);
    s->routine = kind;
    s->parent = fighter;
    s->character = f->character;
    s->object_side = f->side;
    s->number = variant;
    s->collides = 1;
    s->draw_group = options.draw_group;
    s->owner_side = f->owner_side;
    // The attack's values are copied at the moment of firing, so a later change in the fighter
    // does not alter a shot already in flight.
    s->custom_combo_time = f->custom_combo_time;
    s->attack_strength = f->attack_strength;
    s->current_ratio_extra = f->current_ratio_extra;
    // Stops at 255 instead of wrapping to 0, which tests such as READY_NO_SHOT would read as no
    // shot being out.
    if (options.counted && f->projectiles < 0xFF) ++f->projectiles;
    if (options.newest) f->newest_shot = shot;
    f->projectile = shot;
    return shot;
}

Fighter* fighter_shot_spawn(Fighter* fighter, uint32_t kind, uint8_t variant) {
    return fighter_shot_spawn_with(fighter, kind, variant, FighterShotOptions{});
}

// The shot still becomes the fighter's projectile but stays out of the count. It therefore has to
// end without fighter_shot_release, which lowers the count; fighter_hit_box_end clears only the
// pointer.
Fighter* fighter_shot_spawn_uncounted(Fighter* fighter, uint32_t kind, uint8_t variant) {
    return fighter_shot_spawn_with(fighter, kind, variant, FighterShotOptions{.counted = 0});
}

Fighter* fighter_shot_owner(Fighter* shot) {
    return fighter_object_owner(reinterpret_cast<Object*>(shot));
}

// Gives back the count that the spawn raised, so it has to run once for each counted shot. A shot
// without a fighter as owner changes no count, and that is logged a single time for the whole
// program.
void fighter_shot_release(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) {
        static int logged;
        if (!logged++) log_line("fighters: a shot ended whose owner is not a fighter; no count given back");
        return;
    }
    // A taken shot is counted for the opponent of its owner, so the count is lowered on that side.
    // The pointer there is cleared only while it still names this shot, since a newer one may have
    // replaced it.
    if (fv(shot)->projectile_taken) {
        FighterView* o = fv(fighter_other(owner));
        if (o->projectiles) --o->projectiles;
        if (o->projectile == shot) o->projectile = nullptr;
        return;
    }
    FighterView* f = fv(owner);
    // A count already at 0 stays there instead of wrapping round.
    if (f->projectiles) --f->projectiles;
    f->projectile = nullptr;
}

void fighter_hit_box_end(Object* object) {
    Fighter* box = fighter_as_shot(object);
    Fighter* owner = fighter_shot_owner(box);
    // Compared first, because a newer shot may have become the owner's projectile in the meantime
    // and must keep its place.
    if (owner && fv(owner)->projectile == box) fv(owner)->projectile = nullptr;
    obj_step_hide_end(object);
}

// Has to run while the shot's record is still valid; otherwise newest_shot would go on naming a
// record that may be used again for something else. A newer shot's pointer is left alone.
void fighter_shot_forget_newest(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->newest_shot == shot) fv(owner)->newest_shot = nullptr;
}

// An answer of 1 means the shot has already been freed, so the caller has to return at once. The
// character is compared too, because the same fighter record can come to hold another character
// while the shot is in flight.
int fighter_shot_owner_gone(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->character == fv(shot)->character) return 0;
    obj_free_shot(reinterpret_cast<Shot*>(shot));
    return 1;
}

// Each shot number has its own step table here, in contrast to fighter_shot_run_below, where the
// number is only checked against the limit and one table serves them all.
void fighter_shot_run_by_number(Object* object, const ObjectStepTable* tables, uint32_t count,
                                ModuleTableLog* numbers_log, ModuleTableLog* steps_log) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t number = fv(shot)->number;
    if (number >= count) {
        fighter_table_index_refused(numbers_log, number, count, "nothing runs");
        return;
    }
    obj_run_step_table(&tables[number], object, steps_log);
}

void fighter_shot_run_below(Object* object, const ObjectStepTable* steps, uint32_t count,
                            ModuleTableLog* numbers_log, ModuleTableLog* steps_log) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    if (fv(shot)->number >= count) {
        fighter_table_index_refused(numbers_log, fv(shot)->number, count, "nothing runs");
        return;
    }
    obj_run_step_table(steps, object, steps_log);
}

Fighter* fighter_shot_start(Fighter* shot) {
    // The owner is read below without a null test, so this may run only behind
    // fighter_shot_owner_gone, as it does in tables started by the two run functions above.
    Fighter* owner = fighter_shot_owner(shot);
    ++fv(shot)->state[0];
    fv(shot)->graphics = fv(owner)->graphics;
    return owner;
}

void fighter_shot_animation(Fighter* shot, Fighter* owner, uint32_t n) {
    if (const uint32_t* table = fighter_boxed_animations(fv(owner)->graphics))
        anim_set_boxed(reinterpret_cast<Shot*>(shot), table, n);
}

// Palette, scale and facing come from the owner, but tint, rate and draw mode are set to neutral
// values, so a tinted fighter still fires an untinted shot.
void fighter_shot_take_look(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    for (float& t : s->tint)
        t = 1.0f;
    fighter_rate_one(s);
    s->draw_mode = 0;
    memcpy(s->scale, p->scale, sizeof s->scale);
    s->palette_slot = p->palette_slot;
    s->faces_right = p->faces_right;
    s->draw_mark = 1;
}

void fighter_shot_glow(Fighter* shot, uint8_t reach) {
    FighterView* s = fv(shot);
    memset(s->view_reach, reach, sizeof s->view_reach);
    s->blend_source = 4;
    s->blend_destination = 1;
}

// Takes the shot out of play but keeps its record: the level is raised, and collides goes to 2 in
// place of the 1 that the spawn and the re-arm give.
void fighter_shot_finish(Fighter* shot) {
    FighterView* s = fv(shot);
    ++s->state[0];
    s->active = 0;
    s->collides = 2;
}

// The offsets are given for scale 1 and are scaled by the owner's own scale. The horizontal one is
// added when the owner faces right and subtracted when it faces left, so a positive value is in
// front either way.
void fighter_shot_place(Fighter* shot, Fighter* owner, float ahead, float up) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const int32_t dx = fighter_scaled_pixels(ahead, p->scale[0]);
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? dx : -dx);
    s->y_fixed = fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(up, p->scale[1]));
}

namespace {

// The re-arm's pause and its end; boxes picks the box row the shot takes again.
int shot_rearm(Fighter* shot, uint8_t pause, int32_t box_set, int stepped, void (*boxes)(Fighter*, int32_t)) {
    FighterView* s = fv(shot);
    // 0 tells the caller that no re-arm is under way and the flight goes on; 1 means the pause has
    // used up this run.
    if (s->state[1] == 0) return 0;
    if (s->state[2] == 0) {
        s->state[2] = 1;
        // With a pause of 3 this run stores 3, the next two lower it to 2 and 1, and the fourth
        // arms the shot again.
        s->projectile_wait = pause;
        if (stepped) anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return 1;
    }
    // A wait of 1 or below (a loaded state can carry 0) has run out.
    if (s->projectile_wait > 1) {
        --s->projectile_wait;
        return 1;
    }
    s->projectile_wait = 0;
    s->collides = 1;
    // Puts state[1] and state[2] back to 0, so the flight resumes and the next re-arm starts with
    // a full pause.
    fighter_set_levels(shot, 1, 0, 0, 0);
    boxes(shot, box_set);
    return 1;
}

} // namespace

void fighter_shot_place_whole(Fighter* shot, Fighter* owner, float ahead, float up) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // The cast drops the fraction before the pixels become fixed point: 10.5 ahead at scale 1.5 is
    // 15.75 and places the shot 15 whole pixels away.
    const int32_t dx = fighter_whole_pixels(int32_t(ahead * p->scale[0]));
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? dx : -dx);
    s->y_fixed = fighter_fixed_add(p->y_fixed, fighter_whole_pixels(int32_t(up * p->scale[1])));
}

int fighter_shot_rearm(Fighter* shot, uint8_t pause, int32_t box_set) {
    return shot_rearm(shot, pause, box_set, 1, hit_select_box_set_row);
}

// Leaves out the single animation step that fighter_shot_rearm makes on the first run of the
// pause.
int fighter_shot_rearm_unstepped(Fighter* shot, uint8_t pause, int32_t box_set) {
    return shot_rearm(shot, pause, box_set, 0, hit_select_box_set_row);
}

int fighter_shot_rearm_first_row(Fighter* shot, uint8_t pause, int32_t box_set) {
    return shot_rearm(shot, pause, box_set, 1, hit_select_box_set);
}

// Has no pause: the run that finds state[1] set restores collides and health at once. The box set
// is not chosen again, and state[2] is left as it is.
int fighter_shot_rearm_at_once(Fighter* shot) {
    FighterView* s = fv(shot);
    if (s->state[1] == 0) return 0;
    s->collides = 1;
    s->health = 255;
    s->state[1] = 0;
    return 1;
}

// ---------------------------------------------------------------- command checks, effects and shots of
// several modules

CommandInput* fighter_move_record(Fighter* fighter, uint32_t n) {
    // Numbers past 23 fall on the last record, so the pointer stays within the 24 records: n 30
    // gives record 23.
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + (n < 24 ? n : 23);
}

// The inputs are reset only after the super has been accepted; a failed check leaves them for the
// other commands to match.
int fighter_check_top_super(Fighter* fighter, uint16_t move, const uint16_t* steps) {
    if (!fighter_check_top_super_keeping_inputs(fighter, move, steps)) return 0;
    cmd_reset_inputs(fighter);
    return 1;
}

int fighter_check_charge_super(Fighter* fighter, uint16_t move, const uint16_t* steps, FighterAnswer meter) {
    // The order of the tests makes cmd_match_charge run on each call, while the meter and the
    // start condition are asked only once the command is complete. The meter test is the caller's,
    // so supers with different demands can share this check.
    if (!cmd_match_charge(fighter, fighter_move_record(fighter, move), steps) || !meter(fighter) ||
        !fighter_may_start_super(fighter))
        return 0;
    FighterView* f = fv(fighter);
    fighter_mark_super_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    return 1;
}

// One command leads to two moves: ground_move on the floor and air_move in the air. Both are
// matched in the ground move's input record, and start receives that same record once the move has
// been set.
int fighter_check_ground_or_air_special(Fighter* fighter, uint16_t ground_move, const uint16_t* steps,
                                        uint16_t air_move, int no_projectile, FighterMoveStart start) {
    CommandInput* record = fighter_move_record(fighter, ground_move);
    if (!cmd_match(fighter, record, steps)) return 0;
    FighterView* f = fv(fighter);
    // Tested after cmd_match, so the input is still followed while a shot is out.
    if (no_projectile && f->projectiles) return 0;
    if (!f->airborne) {
        if (!fighter_may_start_special(fighter)) return 0;
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = ground_move;
    } else {
        // The air branch leaves faces_right alone, so a fighter does not turn round in the air for
        // its special.
        if (!cmd_air_special_allowed(fighter)) return 0;
        fighter_mark_special_start(fighter);
        f->move_number = air_move;
    }
    f->attacking = 1;
    start(fighter, record);
    return 1;
}

// The life is counted first, so in the run that ends the shot it still steps and moves once more.
void fighter_shot_fly(Fighter* shot) {
    fighter_shot_count_life(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    fighter_move_x(shot);
}

// A shot out of view loses active at once, while one whose time has run out keeps it, so that an
// ending can still be shown. A timer of 2 is lowered on two runs and ends the shot on the third.
// Either way the lower levels return to 0, which fighter_shot_end_vanishing needs.
void fighter_shot_count_life(Fighter* shot) {
    FighterView* s = fv(shot);
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
    } else if (s->action_timer <= 0) {
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
    } else {
        --s->action_timer;
    }
}

void fighter_shot_end_vanishing(Object* object, uint32_t vanish, ModuleTableLog* log) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    switch (s->state[1]) {
    case 0:
        s->state[1] = 1;
        // Done in the first sub-step only, so the count is given back once, however long the
        // vanishing animation plays.
        fighter_shot_release(shot);
        fighter_shot_animation(shot, fighter_shot_owner(shot), vanish);
        return;
    case 1:
        obj_step_boxed_until_end(object);
        return;
    default:
        fighter_table_index_refused(log, s->state[1], 2, "nothing runs");
        return;
    }
}

// ---------------------------------------------------------------- move steps of several modules

void fighter_air_hop_start(Fighter* fighter, uint32_t animation, uint32_t strength) {
    // Horizontal speed added for each strength: 1, 1.5 and 2 pixels a run in 16.16 fixed point.
    static const int32_t added[] = {0x10000, 0x18000, 0x20000};
    FighterView* f = fv(fighter);
    const uint32_t s = strength < 3 ? strength : 2;
    next(fighter);
    f->counts_as_crouching = 1;
    // Speeds are positive upwards, so only a fighter that is rising or at the top of its jump gets
    // the push; one already falling keeps its speed and gravity.
    if (f->speed_y >= 0) {
        // More than 40 above the floor, gravity becomes an eighth of a pixel a run, which
        // stretches the hop. Closer to the floor the jump's own gravity stays.
        if (int(f->y) - int(f->floor_y) > 40) f->accel_y = -0x2000;
        // The push follows the way the fighter is travelling, so a backward jump goes further
        // back. The facing decides only when there is no horizontal speed.
        const int forward = f->speed_x > 0 || (f->speed_x == 0 && f->faces_right);
        f->speed_x = fighter_fixed_add(f->speed_x, forward ? added[s] : -added[s]);
    }
    f->accel_x = 0;
    fighter_meter_gain(fighter, 4);
    f->action_timer = 2;
    anim_set_fighter(fighter, 2, animation + s);
}

void fighter_hop_glide(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    f->frame_cue = 0;
    // The timer counts cues and not runs. Started at 2 by fighter_air_hop_start, it goes to 1 and
    // 0 on the first two cues, and the third takes it to -1 and begins the descent.
    if (--f->action_timer >= 0) return;
    next(fighter);
    f->speed_y = -0x2000;
    f->accel_y = -0x6000;
    anim_set_fighter(fighter, 2, animation);
}

void fighter_glide_start(Fighter* fighter, uint32_t animation, uint32_t strength) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    // 4 pixels a run in the direction faced. With accel_x at 0 the speed stays constant through
    // fighter_glide_step.
    f->speed_x = fighter_toward_facing(f->faces_right, 0x40000);
    f->accel_x = 0;
    f->cancel_blocked = 1;
    anim_set_fighter(fighter, 2, animation + (strength < 3 ? strength : 2));
}

void fighter_glide_step(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // A cued frame holds the fighter in place while its animation goes on.
    if (!fighter_frame_cued(fighter)) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- button words

uint16_t fighter_pressed_word(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 2);
}

uint16_t fighter_changed_word(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 5);
}

void fighter_start_taunt(Fighter* fighter, uint32_t n) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, n);
}
// ---------------------------------------------------------------- steps more fighters' tables name

namespace {

ModuleTableLog super_level_log{"the shared supers' levels", 0};
ModuleTableLog special_strength_log{"the shared specials' strengths", 0};

// Poses pass 0 as the second argument of anim_set_fighter, where the moves pass 2.
void next_pose(Fighter* fighter, uint32_t n) {
    next(fighter);
    anim_set_fighter(fighter, 0, n);
}

} // namespace

void fighter_pose_anim_36(Fighter* fighter) {
    next_pose(fighter, 36);
}
void fighter_pose_anim_80(Fighter* fighter) {
    next_pose(fighter, 80);
}
void fighter_pose_anim_81(Fighter* fighter) {
    next_pose(fighter, 81);
}
void fighter_pose_anim_82(Fighter* fighter) {
    next_pose(fighter, 82);
}
void fighter_next_pose_anim_0(Fighter* fighter) {
    next_pose(fighter, 0);
}

void fighter_wait_timer_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int16_t was = f->wait_timer;
    f->wait_timer = int16_t(was - 1);
    // Tests the value from before the decrement: a timer of 3 moves on in the third run, and one
    // already at 0 or below moves on at once.
    if (was <= 1) next(fighter);
    anim_step_fighter(fighter);
}

void fighter_grab_on_cue_4(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        // The grab is made before the animation steps, while the cued frame is still the current
        // one.
        throw_grab(fighter, 4);
    }
    anim_step_fighter(fighter);
}

// fighter_move_and_land_test both moves the fighter and answers, so it is called once a run. The
// landing run skips the animation step, because the return to standing takes over from there.
void fighter_land_then_stand(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    effect_impact_small(fighter, 0, 0);
    fighter_return_to_stand(fighter);
}

void fighter_step_turn_stand(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    // The flip waits for the animation's end, since an earlier one would mirror the frames still
    // to be shown.
    fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

void fighter_step_until_stand(Fighter* fighter) {
    fighter_step_then_stand(fighter);
}

void fighter_end_then_stand(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// Ends as fighter_step_turn_stand does, but tests before stepping, so the turn comes one run
// later.
void fighter_end_turn_then_stand(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

// Also steps in the run that returns to standing, so the new animation has already moved on once;
// fighter_end_then_stand leaves that step out.
void fighter_end_check_then_step(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
    anim_step_fighter(fighter);
}

void fighter_step_until_crouch(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) fighter_return_to_crouch(fighter);
}

void fighter_medium_kick_jump_cancel(Fighter* fighter) {
    if (!fighter_attack_step_runs(fighter)) return;
    fighter_jump_cancel(fighter);
}

void fighter_pay_top_super(Fighter* fighter) {
    next(fighter);
    // Set before the payment, so that whatever reads attack_strength from here on finds the top
    // strength.
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 32);
}

void fighter_pay_super_anim46(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    // Strengths 0, 1 and 2 play animations 46, 47 and 48.
    anim_set_fighter(fighter, 2, 46u + fighter_strength_index(fighter, &super_level_log));
}

// These starts differ only in the base animation. They share one log, so only the first bad
// strength among them is reported.
void fighter_begin_special_0(Fighter* fighter) {
    fighter_start_special(fighter, 0, &special_strength_log);
}
void fighter_begin_special_2(Fighter* fighter) {
    fighter_start_special(fighter, 2, &special_strength_log);
}
void fighter_begin_special_3(Fighter* fighter) {
    fighter_start_special(fighter, 3, &special_strength_log);
}
void fighter_begin_special_6(Fighter* fighter) {
    fighter_start_special(fighter, 6, &special_strength_log);
}
void fighter_begin_special_9(Fighter* fighter) {
    fighter_start_special(fighter, 9, &special_strength_log);
}

// The fixed form of fighter_start_taunt with animation 0, in the one-argument shape that a step
// table takes.
void fighter_begin_taunt(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 0);
}

void fighter_throw_end_stand(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // Only kind 0 flips here. In a throw that also began with fighter_throw_begin this undoes the
    // flip made there, and the fighter ends up facing as it did before.
    if (fv(fighter)->throw_kind == 0) fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

void fighter_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->throw_kind) {
        anim_set_fighter(fighter, 2, 2);
        return;
    }
    // Kind 0 turns round before its animation 1 begins; the other kinds keep their facing and play
    // animation 2.
    f->faces_right ^= 1;
    anim_set_fighter(fighter, 2, 1);
}

// Landing goes through fighter_enter_landing, where fighter_land_then_stand puts the fighter
// straight back to standing.
void fighter_air_move_until_landing(Fighter* fighter) {
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_enter_landing(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// Stays in the step while the frame is cued and leaves the ground on the first frame without a
// cue.
void fighter_lift_off_on_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) return;
    next(fighter);
    fv(fighter)->airborne = 1;
}

void fighter_step_until_cue_clear(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_frame_cued(fighter)) next(fighter);
}

void fighter_flash_at_cue_2(Fighter* fighter, int32_t back, int32_t up) {
    FighterView* f = fv(fighter);
    // The cue has to be exactly 2, so frames with other cue values pass without a flash;
    // fighter_flash_before_step reacts to a cue of any value.
    if (f->frame_cue == 2) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, back, up);
    }
    anim_step_fighter(fighter);
}

void obj_next_level(Object* object) {
    ++view(object)->substate;
}

void obj_step_until_end(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) ++view(object)->substate;
}

// Tests before stepping, so the object is freed one run after its animation has ended.
void obj_play_out_and_free(Object* object) {
    if (!fighter_object_animation_ended(object)) {
        anim_step_object(object);
        return;
    }
    obj_step_free(object);
}

void obj_free_only(Object* object) {
    obj_free(object);
}

// Tests before stepping, unlike obj_step_boxed_until_end, so the level rises one run after the end
// and the animation is stepped once more in that run.
void shot_play_out(Object* shot) {
    FighterView* s = fv(fighter_as_shot(shot));
    if (s->animation_flags & 0x80) {
        ++s->state[0];
        s->state[1] = 0;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void shot_play_out_hidden(Object* shot) {
    FighterView* s = fv(fighter_as_shot(shot));
    // Reads the flag before shot_play_out steps the animation, so the shot is hidden in the same
    // run that raises its level.
    if (s->animation_flags & 0x80) s->active = 0;
    shot_play_out(shot);
}

int fighter_opponent_signalled(Fighter* fighter) {
    const FighterView* o = fv(fighter_other(fighter));
    // Two things count as the signal: a nonzero action_timer_2, or an opponent no longer in its
    // intro. The second keeps a waiting fighter from being held up by an opponent that gave no
    // sign.
    return o->action_timer_2 != 0 || !o->in_intro;
}

// ---------------------------------------------------------------- dashes and the chained punch

int fighter_dash_travel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // speed_x stays unsigned by direction here and direction gives the sign, because the end test
    // below compares it with positive limits. The acceleration is added after the move, so the
    // first run travels at the full starting speed.
    f->x_fixed = fighter_fixed_add(f->x_fixed, f->direction ? f->speed_x : -f->speed_x);
    // Set again on each run, so a dash that passes the opponent turns the fighter round.
    f->faces_right = f->opponent_on_right;
    f->speed_x = fighter_fixed_add(f->speed_x, f->accel_x);
    const int at_wall = f->direction ? f->at_wall == 2 : f->at_wall == 1;
    if (at_wall) f->pass_through = 1;
    // The dash ends at a wall or once it has slowed to 3 pixels a run for a punch and 2.25 for a
    // kick, so at equal speeds the kick's dash travels longer.
    return at_wall || f->speed_x <= (f->attack_is_kick ? 0x24000 : 0x30000);
}

void fighter46_dash_motion(Fighter* fighter) {
    if (!fighter_dash_travel(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    gsnd_common64_65(fighter);
    fighter_return_to_stand(fighter);
}

void fighter_chain_punch_step(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // fighter_connected_press is 0 until the attack has connected, and for a computer fighter, so
    // neither can chain. It also uses up a saved press, even when a held direction then rules the
    // chain out.
    if (!(fighter_connected_press(fighter) & HEAVY_PUNCH) || (fighter_held(fighter) & DIRECTIONS)) return;
    go(fighter, 1);
    // Cleared so that the chained punch has to connect by itself before another follow-up is
    // accepted.
    f->connected = 0;
    anim_set_fighter(fighter, 3, animation);
}

// ---------------------------------------------------------------- the landing of an air attack

void fighter_air_attack_touch_down(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Read at the top because jump_kind is cleared further down, while the landing wait still
    // depends on it.
    const int small_jump = f->jump_kind == 255;
    f->crouching = 0;
    fighter_touch_down(fighter);
    f->pressed_saved = 0;
    f->in_chain = 0;
    f->attacking = 0;
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->super_jump_input));
    fighter_reset_action_state(fighter);
    // Set after fighter_reset_action_state, so that the reset cannot disturb it. A jump of kind
    // 255 waits 7 runs in fighter_air_attack_landing_wait; the others start the landing animation
    // at once.
    f->wait_timer = small_jump ? 7 : 0;
    f->jump_kind = 0;
}

void fighter_air_attack_landing_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The animation is not stepped while the wait lasts, so the frame shown at touchdown is held.
    if (f->wait_timer > 0) {
        --f->wait_timer;
        return;
    }
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    if (fighter_holds_down(fighter))
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- the standing normals' choice

void fighter_close_far_choice(Fighter* fighter, uint32_t base, const uint16_t* distances) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    // A strength past 2 has no entry in distances. The step has already been set by go, so the
    // fighter moves on without a new attack.
    if (s > 2) return;
    // Attacks lie in pairs by strength, the close one first. With base 0 and strength 1, a
    // distance below distances[1] starts attack 2, and one equal to it or greater starts attack 3.
    fighter_start_attack(fighter, base + 2u * s + (f->distance >= distances[s] ? 1u : 0u));
}

void fighter_close_far_choice_forward(Fighter* fighter, uint32_t base, const uint16_t* distances,
                                      uint32_t forward_attack) {
    FighterView* f = fv(fighter);
    // Forward with strength 1 goes before the distance test, and forward_attack is a full attack
    // number, not an offset from base.
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 1);
        fighter_start_attack(fighter, forward_attack);
        return;
    }
    fighter_close_far_choice(fighter, base, distances);
}

// ---------------------------------------------------------------- the fall, the top super keeping inputs

void fighter_rise_launch(Fighter* fighter, int32_t speed_x, int32_t speed_y, uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = speed_x;
    f->speed_y = speed_y;
    // Fixed for each launch: gravity takes 0.375 pixels a run from the rise, so a speed_y of 6
    // pixels a run (0x60000) reaches its top after 16 runs.
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, animation);
}

// Moves in y only. In the landing run the new animation is set first and then stepped by the
// common call at the end, so it has already moved on once.
void fighter43_fall_step(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, animation);
    }
    anim_step_fighter(fighter);
}

// Sets the fighter up for the super but leaves the matched inputs as they are;
// fighter_check_top_super adds the reset. Nothing in the record is marked until the command, the
// meter and the start condition have all agreed.
int fighter_check_top_super_keeping_inputs(Fighter* fighter, uint16_t move, const uint16_t* steps) {
    if (!cmd_match(fighter, fighter_move_record(fighter, move), steps)) return 0;
    if (!fighter_meter_allows_top_super(fighter) || !fighter_may_start_super(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_super_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    f->attack_strength = 2;
    return 1;
}

// ---------------------------------------------------------------- the follow-up of a connected attack

uint16_t fighter_connected_press(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_is_human(fighter) || !f->connected) return 0;
    // A press saved earlier goes before a fresh one and is cleared on reading, so it serves a
    // single follow-up. If the attack has not connected, the saved press is kept for a later run.
    const uint16_t saved = f->pressed_saved;
    if (!saved) return fighter_pressed(fighter);
    f->pressed_saved = 0;
    return saved;
}

// ---------------------------------------------------------------- countdowns, speeds and shared steps

int fighter_count_down(int16_t* timer) {
    // A timer of 3 answers 1 on the third call. One at 0 or below answers 1 straight away and is
    // set to 0, so a negative value does not go on falling.
    if (*timer <= 1) {
        *timer = 0;
        return 1;
    }
    --*timer;
    return 0;
}

int fighter_count_out(uint8_t* count) {
    // Tested before it is lowered, since an unsigned byte at 0 would wrap to 255 and start a long
    // count.
    if (*count <= 1) {
        *count = 0;
        return 1;
    }
    --*count;
    return 0;
}

// Leaves the vertical speed and gravity alone, where fighter_launch replaces all four values.
void fighter_set_speed_x_mirrored(Fighter* fighter, int32_t speed_x, int32_t accel_x) {
    FighterView* f = fv(fighter);
    f->speed_x = speed_x;
    f->accel_x = accel_x;
    fighter_mirror_speed_x(fighter);
}

void fighter_slide_punch_step(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The mark is a switch here and not a distance: it is not cleared, so the fighter slides at
    // its own speed on each run that finds it set.
    if (fv(fighter)->frame_mark) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}
