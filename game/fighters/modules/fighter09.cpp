// Fighter 9: a rising attack and its counter-attack twin, a standing and a crouching
// projectile, a high leap, the taunt, four supers (a leaping attack that leaps a second time at
// level 2; a fast low glide; two that fire a shot at every cue 2 of their animations), a punch
// throw and a held kick throw the victim can shorten, intros by opponent and six win poses; a
// part object (kind 65) shows over the fighter the part animation each frame names, and its
// shots are kind 66 in eight numbers. Its shots' main step is fighter 15's.
#include "game/fighters/modules/fighter09.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// WIN_ANIMATIONS is the base that win_choose adds its drawn value to. SHOT_NUMBERS sizes the two
// shot tables and is also the bound fighter09_projectile checks, so a new shot number needs a row
// in both tables.
enum : uint32_t {
    PART_KIND = 65,
    SHOT_KIND = 66,
    WIN_ANIMATIONS = 44,
    SHOT_NUMBERS = 8,
    FRAME_PART = 18, // the frame byte that names the part animation
};

ModuleTableLog strength_log{"fighter 9's strengths", 0};

// The answer indexes rise_launch, leap_launch and the columns of shot_speeds with no further bound
// check, so it has to stay within 0 to 2. It is also added to a base animation number, which is
// why the animations come in runs of three, such as 12 to 14 for the high leap.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t list_b[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t list_c[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_d[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
// The last three directions and the button are exactly list_c, so a player who completes this
// super has also completed the special of move 0. list_f contains list_d in the same way.
// fighter09_command_check therefore has to try the supers first.
const uint16_t list_e[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_f[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_g[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t list_h[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 44, 58};
const uint16_t stand_kick_reach[] = {48, 48, 52};
// Rows go by strength, each holding speed_x then speed_y. With the accel_x of -0x8000 set in
// rise_start, a speed_x of 0x40000 is used up in 8 steps and one of 0x80000 in 16, so the stronger
// rises also travel forward for longer.
const int32_t rise_launch[][2] = {{0x40000, 0x60000}, {0x60000, 0x78000}, {0x80000, 0x90000}};
// Rows go by strength, speed_x then speed_y. A stronger leap trades distance for height: forward
// speed falls from 0x90000 to 0x80000 while upward speed grows from 0xB0000 to 0xD0000.
const int32_t leap_launch[][2] = {{0x90000, 0xB0000}, {0x88000, 0xC0000}, {0x80000, 0xD0000}};
// The leaping super's second stage by attack_strength (3: the level-2 second leap).
const FighterMotion second_stage[] = {{0x70000, -0x8000, 0x70000, -0x6000},
                                      {0xC0000, -0x8000, 0x90000, -0x6000},
                                      {0x50000, -0x8000, 0x50000, -0x8000},
                                      {0xC0000, -0x8000, 0x90000, -0x6000}};
// Rows go by shot number, columns by strength. Numbers 0 and 1 are the shots of moves 1 and 2,
// which differ in speed by strength. Numbers 2 to 4 belong to move 7 and 5 to 7 to move 8; there
// the strength is already part of the number, so the three columns are equal.
const int32_t shot_speeds[SHOT_NUMBERS][3] = {{0x34000, 0x44000, 0x54000}, {0x34000, 0x44000, 0x54000},
                                              {0x70000, 0x70000, 0x70000}, {0x70000, 0x70000, 0x70000},
                                              {0x70000, 0x70000, 0x70000}, {0x58000, 0x58000, 0x58000},
                                              {0x58000, 0x58000, 0x58000}, {0x58000, 0x58000, 0x58000}};
// The shots' start offsets (ahead, up) by number.
const float shot_offsets[SHOT_NUMBERS][2] = {{120, 86}, {106, 51}, {120, 86}, {120, 86},
                                             {120, 86}, {106, 51}, {106, 51}, {106, 51}};
// Indexed by win_pose_draw. Of the 16 entries, values 0 to 3 fill three each and 4 and 5 only two
// each.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog second_stage_log{"fighter 9's second-stage leaps", 0};
ModuleTableLog win_animations_log{"fighter 9's win animations", 0};
ModuleTableLog shot_numbers_log{"fighter 9's shot numbers", 0};

// Several moves share one step table, and their steps use this test to tell which move is running.
int is_move(Fighter* fighter, uint16_t move) {
    return fv(fighter)->move_number == move;
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, stand_punch_reach);
}

void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, stand_kick_reach);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 9's ground attacks", 0};

// ---------------------------------------------------------------- moves 0 and 9: rising attacks

void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Speeds and accelerations of this move are written relative to the facing, positive being
    // forward, because its later steps move with fighter_move_facing. The negative accel_x is thus
    // a brake on either side. Do not mirror them here as leap_start does.
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    // The counter attack uses one fixed launch, equal to the middle row of rise_launch, and
    // returns before the strength is read and before the meter gain, so only move 0 earns the 4.
    if (is_move(fighter, 9)) { // the counter attack
        f->speed_x = 0x60000;
        f->speed_y = 0x78000;
        anim_set_fighter(fighter, 2, 43);
        return;
    }
    const uint32_t s = strength(fighter);
    f->speed_x = rise_launch[s][0];
    f->speed_y = rise_launch[s][1];
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, s);
}

// Holds the launch until the animation's cue, then shifts the fighter 10 forward;
// fighter13_rise_take_off is the step that follows.
void rise_step_in(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter_nudge_forward(fighter, 10);
}

// Steps by facing until speed_x passes below 0, then the speed is dropped.
void rise_by_facing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The test comes before the move, so the step that finds speed_x below 0 does not move the
    // fighter. Clearing accel_x along with speed_x matters, as the brake would otherwise go on to
    // pull the fighter backwards. The vertical speed is left alone and carries into the next step.
    // Move 5's second leap uses this step too.
    if (f->speed_x < 0) {
        next(fighter);
        f->speed_x = f->accel_x = 0;
    } else {
        fighter_move_facing(fighter);
    }
    anim_step_fighter(fighter);
}

// Moves first and tests for the floor after, so the landing is noticed on the same frame it
// happens. The attack ends at the landing, while the recovery animation still has to play.
void rise_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    f->attacking = 0;
    // Animation 44 is the counter attack's landing; move 0 lands with 3 to 5 by strength.
    anim_set_fighter(fighter, 2, is_move(fighter, 9) ? 44 : 3 + strength(fighter));
}

// ---------------------------------------------------------------- moves 1 and 2: the shots

// Move 1 is fired standing, move 2 crouching, every frame of the move.
void shot_posture(Fighter* fighter) {
    fv(fighter)->crouching = is_move(fighter, 2);
}

// Standing shots animate from 6 and crouching ones from 9, each base followed by its strengths.
// Only the standing move sets counts_as_crouching, since shot_posture has already made move 2
// really crouch.
void shot_start(Fighter* fighter) {
    shot_posture(fighter);
    if (is_move(fighter, 1)) {
        fv(fighter)->counts_as_crouching = 1;
        fighter_start_special(fighter, 6, &strength_log);
        return;
    }
    fighter_start_special(fighter, 9, &strength_log);
}

// Waits for cue 2 and leaves the step before firing, so a cue frame that lasts several frames
// still gives a single shot. The answer of is_move serves as the shot number: 0 for move 1, 1 for
// move 2.
void shot_release(Fighter* fighter) {
    shot_posture(fighter);
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 2) return;
    next(fighter);
    fighter09_spawn_projectile(fighter, is_move(fighter, 2));
}

// Each shot ends in the posture it was fired from, so a crouching shot does not pass through
// standing.
void shot_end(Fighter* fighter) {
    shot_posture(fighter);
    if (!fighter_step_to_end(fighter)) return;
    if (is_move(fighter, 2))
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 3: the high leap

void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    // Unlike the rising attack, this speed is given its sign now, because leap_rise and leap_fall
    // move with fighter_update_object_move instead of by facing.
    f->speed_x = fighter_toward_facing(f->faces_right, leap_launch[s][0]);
    f->speed_y = leap_launch[s][1];
    f->accel_x = 0;
    // This strong pull makes the rise short. Applied once a step, it turns the upward speeds
    // 0xB0000, 0xC0000 and 0xD0000 negative after 7, 8 and 9 steps.
    f->accel_y = -0x1A000;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 12 + s);
}

void leap_take_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter_mark_jump_start(fighter);
    fighter_nudge_forward(fighter, 40);
}

// Rises until speed_y turns negative, then swaps the motion for a gentle descent: the fall starts
// again from speed 0, the pull drops from 0x1A000 to 0x6000 and the forward speed becomes 0x10000
// for every strength. The new animation is set before the common step at the end, so it is stepped
// in the same frame.
void leap_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y < 0) {
        next(fighter);
        f->accel_y = -0x6000;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x10000);
        f->speed_y = f->accel_x = 0;
        anim_set_fighter(fighter, 2, 15 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

// While falling, the animation runs only until a frame with a cue and is held there, however long
// the drop lasts. The landing then steps it once by hand to get past that held frame, and
// fighter_step_then_crouch plays the rest.
void leap_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        anim_step_fighter(fighter);
        return;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 4: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 18);
}

// ---------------------------------------------------------------- move 5: the leaping super

void pounce_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = 0x80000;
    f->speed_y = 0x20000;
    // With no forward braking the leap keeps its full speed until pounce_rise stops it. The upward
    // 0x20000 against a pull of 0x3000 turns negative after 11 steps.
    f->accel_x = 0;
    f->accel_y = -0x3000;
    // Has to come after speed_x is set, since it gives that value its sign. From here on this leap
    // moves by its signed speed, not by facing.
    fighter_mirror_speed_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 19 + strength(fighter));
}

// The offsets are template arguments because a step table holds plain routines that take only the
// fighter; each pair of offsets makes its own routine.
template <int32_t BACK_, int32_t UP_> void flash_at_mark(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, BACK_, UP_);
}
// Wraps the flash's end so it fits a step table. Moves 5 and 6 use this long stop, while moves 7
// and 8 use the short one below.
void flash_end_long(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_long);
}
void flash_end_short(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_short);
}

// At a cue of cue: r3 + 1, the jump's start and x 40 pixels forward.
template <uint8_t CUE> void jump_at_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != CUE) return;
    next(fighter);
    fighter_mark_jump_start(fighter);
    fighter_nudge_forward(fighter, 40);
}

// At the top of the leap the forward speed is dropped and the pull raised from 0x3000 to 0x8000,
// so the fighter comes straight down from where the rise ended.
void pounce_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->speed_x = 0;
    f->accel_y = -0x8000;
    anim_set_fighter(fighter, 2, 22 + strength(fighter));
}

// On the way down the animation advances only from a frame of cue 4; any other frame is held until
// the landing, which then sets animation 25 to 27 by strength.
void pounce_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        anim_set_fighter(fighter, 2, 25 + strength(fighter));
        return;
    }
    if (f->frame_cue == 4) anim_step_fighter(fighter);
}

// The second stage's leap at cue 6, by the row of attack_strength (read directly: 3 is the
// level-2 second leap; a later byte reads row 3, logged once).
void second_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is read before the animation is stepped, so this acts on the frame left by the
    // previous step. Rows 1 and 3 of second_stage are equal, which gives both leaps of level 2 the
    // same motion.
    if (f->frame_cue == 6) {
        next(fighter);
        fighter_mark_jump_start(fighter);
        fighter_set_motion(fighter, fighter_table_value(second_stage, f->attack_strength, &second_stage_log));
    }
    anim_step_fighter(fighter);
}

// Reached after rise_by_facing has cleared speed_x, so the descent is vertical. It either sends
// the move back for one more leap or finishes it.
void second_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // At level 2 the first landing goes back to step 6, second_leap, with attack_strength 3. That
    // value marks the extra leap as taken: the next landing no longer finds 2 here, so there is no
    // third leap. Animation 28 must reach cue 6, or second_leap waits without leaving.
    if (f->attack_strength == 2) { // level 2 leaps again
        go(fighter, 6);
        f->attack_strength = 3;
        anim_set_fighter(fighter, 2, 28);
        return;
    }
    next(fighter);
    // The marker is turned back into the real level before strength is read below, so a level 2
    // super ends with animation 31.
    if (f->attack_strength == 3) f->attack_strength = 2;
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 29 + strength(fighter));
}

// ---------------------------------------------------------------- move 6: the low glide

void glide_start(Fighter* fighter) {
    // The glide has no vertical speed or acceleration, and its steps move x alone. It creeps at
    // 0x20000 through the wind-up until glide_launch raises the speed to 0xA0000.
    FighterView* f = fv(fighter);
    next(fighter);
    f->accel_x = f->accel_y = 0;
    f->counts_as_crouching = 1;
    f->speed_x = 0x20000;
    f->speed_y = 0;
    fighter_mirror_speed_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 32 + strength(fighter));
}

// Steps the animation first and keeps creeping until cue 3. On the launch frame itself the fighter
// does not move; glide_run applies the new speed from the next step.
void glide_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 3) {
        fighter_move_x(fighter);
        return;
    }
    next(fighter);
    // The fighter is flagged airborne although the glide never rises. glide_end clears the flag,
    // so any new way out of the move between the two steps has to clear it as well.
    f->airborne = 1;
    gsnd_common58_61(fighter);
    effect_slide_dust(fighter, 16);
    f->speed_x = fighter_toward_facing(f->faces_right, 0xA0000);
}

// Moves before looking at the cue, so the frame that shows cue 22 still travels once more before
// glide_end takes over.
void glide_run(Fighter* fighter) {
    fighter_move_x(fighter);
    if (fv(fighter)->frame_cue == 22) next(fighter);
    anim_step_fighter(fighter);
}

// Plays out the rest of the glide animation without moving x, then clears airborne and starts the
// recovery, 35 to 37 by strength.
void glide_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    f->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 35 + strength(fighter));
}

// ---------------------------------------------------------------- moves 7 and 8: the supers' shots

void volley_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->counts_as_crouching = 1;
    fighter_meter_pay_super(fighter);
    // The animation depends on the move alone, 38 for move 7 and 39 for move 8. The level shows
    // only in the shot numbers that volley_fire picks.
    anim_set_fighter(fighter, 2, is_move(fighter, 8) ? 39 : 38);
}

// Both moves run one step table, so the flash's offsets are chosen while running instead of
// through flash_at_mark.
void volley_flash(Fighter* fighter) {
    if (is_move(fighter, 8))
        fighter_begin_flash_at_mark(fighter, 40, 52);
    else
        fighter_begin_flash_at_mark(fighter, 24, 72);
}

// A shot at every frame whose cue is 2, so that the animation may fire several.
void volley_fire(Fighter* fighter) {
    // This step stays current for the whole volley, and the end of the animation is tested before
    // the cue, so a cue 2 on the ending step fires nothing.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_cue != 2) return;
    // Clearing the cue keeps a frame that lasts several steps from firing on each of them; only a
    // newly entered cue frame sets it again.
    f->frame_cue = 0;
    // The level is folded into the shot number: move 7 gives 2 to 4 and move 8 gives 5 to 7. A
    // move 8 of strength 1, for example, fires number 6.
    fighter09_spawn_projectile(fighter, uint8_t((is_move(fighter, 8) ? 5 : 2) + strength(fighter)));
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine rise_moves[] = {rise_start,     rise_step_in, fighter13_rise_take_off,
                                     rise_by_facing, rise_fall,    fighter_step_then_crouch};
const FighterRoutine shot_moves[] = {shot_start, shot_release, shot_end};
const FighterRoutine move3[] = {leap_start, leap_take_off, leap_rise, leap_fall, fighter_step_then_crouch};
const FighterRoutine move4[] = {taunt_start, fighter_step_then_stand};
// second_land jumps back to entry 6 by number, so adding or removing a step before second_leap
// means changing that number too.
const FighterRoutine move5[] = {
    pounce_start, flash_at_mark<-40, 98>, flash_end_long, jump_at_cue<2>,          pounce_rise, pounce_land,
    second_leap,  rise_by_facing,         second_land,    fighter_step_then_crouch};
const FighterRoutine move6[] = {glide_start, flash_at_mark<-40, 97>,  flash_end_long, glide_launch, glide_run,
                                glide_end,   fighter_step_then_crouch};
const FighterRoutine volley_moves[] = {volley_start, volley_flash, flash_end_short, volley_fire};

FighterMovesLog moves_log{"fighter 9", 0, 0};
// The position is the move_number, so the order has to agree with the numbers in
// fighter09_command_check and the rows of cpu_ready. Moves 1 and 2, 7 and 8, and 0 and 9 share
// tables and part ways inside their steps.
const FighterMove moves[] = {fighter_move(rise_moves), fighter_move(shot_moves),   fighter_move(shot_moves),
                             fighter_move(move3),      fighter_move(move4),        fighter_move(move5),
                             fighter_move(move6),      fighter_move(volley_moves), fighter_move(volley_moves),
                             fighter_move(rise_moves)};

// ---------------------------------------------------------------- throws

void punch_throw_begin(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 40);
}

void punch_throw_grab(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->frame_cue = 0;
    throw_grab(fighter, 135);
}

void kick_throw_begin(Fighter* fighter) {
    // Clears the flag for the first hold step here, while kick_throw_catch clears
    // fighter09_hold_over. Both must be fresh before kick_throw_hold runs, or a flag left from an
    // earlier throw would change the hit entry or cut the hold short.
    FighterView* f = fv(fighter);
    next(fighter);
    f->wait_timer = 100;
    f->fighter09_first_hit_done = 0;
    anim_set_fighter(fighter, 2, 41);
}

// Loops on one step while the animation repeats, hitting at each cue 2. Entry 132 is for the first
// call only and later calls use 133; the flag is set by the call itself, whether or not it hits.
void kick_throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* victim = fighter_other(fighter);
    const int32_t entry = f->fighter09_first_hit_done ? 133 : 132;
    f->fighter09_first_hit_done = 1;
    anim_step_fighter(fighter);
    // The hold can end only on a frame of cue 3, so a hold that runs out partway through the loop
    // still plays on to that frame. A victim with no health left ends it at the same point.
    if (f->frame_cue == 3 && (fv(victim)->health <= 0 || f->fighter09_hold_over)) {
        next(fighter);
        f->frame_cue = 0;
        anim_set_fighter(fighter, 2, 42);
    } else if (f->frame_cue == 2) {
        // Cleared so that a cue frame shown for several steps hits once.
        f->frame_cue = 0;
        throw_hit_no_meter(fighter, entry);
        effect_hit_sparks_light(fighter, -80, 80);
    }
    throw_hold_mash_animate(fighter);
    // Ticked after the exit test, so a hold that runs out here is acted on by a later call at the
    // earliest.
    if (throw_hold_tick(fighter, victim)) f->fighter09_hold_over = 1;
}

// Once cue 2 comes, the hold's first step runs in the same frame instead of waiting for the next
// one.
void kick_throw_catch(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 2) return;
    next(fighter);
    fv(fighter)->fighter09_hold_over = 0;
    kick_throw_hold(fighter);
}

// The release: animation 42 plays until cue 1, then the victim is handed to throw entry 131 with
// light sparks.
void kick_throw_grab(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    next(fighter);
    throw_grab(fighter, 131);
    effect_hit_sparks_light(fighter, -80, 80);
}

const FighterRoutine punch_throw[] = {punch_throw_begin, punch_throw_grab, fighter_step_then_stand};
const FighterRoutine kick_throw[] = {kick_throw_begin, kick_throw_catch, kick_throw_hold, kick_throw_grab,
                                     fighter_step_then_stand};
ModuleTableLog throws_log{"fighter 9's throws", 0};
ModuleTableLog throw_steps_log{"fighter 9's throw steps", 0};

// ---------------------------------------------------------------- intro and win

void intro_start(Fighter* fighter) {
    next(fighter);
    switch (fv(fighter_other(fighter))->character) {
    case 0:
        anim_set_fighter(fighter, 0, 81);
        return;
    case 29:
    case 34:
        anim_set_fighter(fighter, 0, 80);
        return;
    default:
        // Only opponents without an intro of their own reach this test. If winner_side is this
        // fighter's side, it simply stands; otherwise it plays animation 36.
        if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
            fighter_return_to_stand(fighter);
            return;
        }
        anim_set_fighter(fighter, 0, 36);
        return;
    }
}

const FighterRoutine intro_steps[] = {intro_start, fighter_intro_step};
ModuleTableLog intro_steps_log{"fighter 9's intro steps", 0};

// A draw of 7, for example, reads 1 from the table and plays animation 45.
void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS + fighter_table_value(win_pose_animations, fv(fighter)->win_pose_draw,
                                                          &win_animations_log));
}

void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // The number returned by the sound call becomes the wait that win_end counts down. Cue 1 plays
    // sound 2 and waits just that long; any other cue plays sound 1 and waits 20 more.
    f->wait_timer = f->frame_cue == 1 ? int16_t(gsnd_fighter_table_sound(fighter, 2))
                                      : int16_t(gsnd_fighter_table_sound(fighter, 1) + 20);
}

// The animation keeps running during the wait. A wait of zero or less marks the pose's end on the
// first call.
void win_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->wait_timer > 0) {
        --f->wait_timer;
        return;
    }
    fighter_mark_pose_end(fighter);
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_voice, win_end};
ModuleTableLog win_steps_log{"fighter 9's win pose", 0};

// ---------------------------------------------------------------- kind 65: the part

ModuleTableLog part_log{"fighter 9's part", 0};

void part_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    // Has to be 0 before fighter09_part_show, which compares it with the owner's frame byte: any
    // part named on the first frame then counts as new and gets its animation loaded.
    o->option_row = 0; // the part animation shown
    fighter09_part_show(object);
    fighter_object_take_place(object, owner);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = 0;
    const uint8_t reach[] = {16, 16, 32, 32};
    memcpy(o->view_reach, reach, sizeof reach);
    o->blend_source = 4;
    o->blend_destination = 5;
}

// Shows the part before placing it, and refreshes the facing every time so that the part turns
// with its owner. With no owner answered, nothing is touched.
void part_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    fighter09_part_show(object);
    o->faces_right = fv(owner)->faces_right;
    fighter_object_take_place(object, owner);
}

const ObjectStepTable part_steps = {part_init, part_main, obj_step_free, obj_free};

// Drawn behind its owner with its look; held while either fighter flashes; its owner check is in
// its main step.
void fighter09_part(Object* object, uint32_t) {
    Fighter* owner = fighter_object_owner(object);
    if (!owner) {
        obj_free(object);
        return;
    }
    // Done before the flash test, so the part keeps its owner's look and drawing order during a
    // super flash while its animation and its steps stand still.
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    if (fighter_super_flash_active()) return;
    obj_run_step_table(&part_steps, object, &part_log);
}

// ---------------------------------------------------------------- kind 66: the shots

ModuleTableLog shot_steps_log{"fighter 9's shots", 0};
ModuleTableLog shot_end_log{"fighter 9's shot end", 0};

void shot_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    const uint8_t n = s->number;
    const uint32_t st = strength(shot);
    // Shots of the supers get a health of 3, 4 or 5 by strength, and the plain shots of moves 1
    // and 2 get 0. The strength is the shot's own, not read from the owner.
    s->health = n >= 2 ? int16_t(st + 3) : 0;
    s->health_shown = s->health;
    hit_select_box_set_row(shot, n);
    // Number 0 uses animations 0 to 2, number 1 uses 3 to 5, and the supers' shots of both moves
    // share 6 to 8.
    fighter_shot_animation(shot, owner, n == 0 ? st : n == 1 ? st + 3 : st + 6);
    s->speed_y = 0;
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right, shot_speeds[n][st]);
    memset(s->projectile_marks, n < 2 ? 1 : 0, sizeof s->projectile_marks);
    fighter_shot_place(shot, owner, shot_offsets[n][0], shot_offsets[n][1]);
    fighter_shot_take_look(shot, owner);
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 16);
}

// Plain shots vanish with 9 and the supers' shots with 10, the two numbers after the flight
// animations.
void shot_vanish(Object* object) {
    fighter_shot_end_vanishing(object, fv(fighter_as_shot(object))->number < 2 ? 9 : 10, &shot_end_log);
}

const ObjectStepTable shot_steps = {shot_init, fighter15_shot_main, shot_vanish, obj_step_free_shot};

void fighter09_projectile(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    // shot_init indexes shot_speeds and shot_offsets with this number directly, so a number of 8
    // or more has to be stopped before the step table runs.
    if (fv(shot)->number >= SHOT_NUMBERS) {
        fighter_table_index_refused(&shot_numbers_log, fv(shot)->number, SHOT_NUMBERS, "nothing runs");
        return;
    }
    obj_run_step_table(&shot_steps, object, &shot_steps_log);
}

const FighterModuleKind kinds[] = {{PART_KIND, fighter09_part}, {SHOT_KIND, fighter09_projectile}};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move.
const uint8_t cpu_ready[] = {
    READY_ON_GROUND,                               // 0
    READY_ON_GROUND | READY_NO_SHOT,               // 1
    READY_ON_GROUND | READY_NO_SHOT,               // 2
    READY_ON_GROUND,                               // 3
    READY_STOPS_ATTACK | READY_ON_GROUND,          // 4
    READY_ON_GROUND | READY_SUPER,                 // 5
    READY_ON_GROUND | READY_SUPER,                 // 6
    READY_ON_GROUND | READY_NO_SHOT | READY_SUPER, // 7
    READY_ON_GROUND | READY_NO_SHOT | READY_SUPER, // 8
    READY_NEVER,                                   // 9
};
ModuleTableLog cpu_ready_log{"fighter 9's computer moves", 0};

} // namespace

// ---------------------------------------------------------------- the slots

void fighter09_setup(Fighter* fighter) {
    // The part is made once here and then follows the frame bytes by itself; no move has to start
    // or stop it.
    fighter_object_spawn(fighter, PART_KIND, 0);
}

Fighter* fighter09_spawn_projectile(Fighter* fighter, uint8_t number) {
    return fighter_shot_spawn(fighter, SHOT_KIND, number);
}

// Keeps option_row as the part now shown, so a change in the owner's frame byte starts an
// animation and an unchanged byte steps it. Frame bytes of 4, 4, 0, 4 start part 4, step it, hide
// it and start it afresh.
void fighter09_part_show(Object* part) {
    ObjectView* o = view(part);
    Fighter* owner = fighter_object_owner(part);
    if (!owner) return;
    const uint8_t n = hit_frame_byte(owner, FRAME_PART);
    if (n == 0) {
        o->active = 0;
        // Forgetting the shown part is what makes the same number start from its beginning when it
        // comes back.
        o->option_row = 0;
        return;
    }
    o->active = 1;
    o->blend_destination = n == 17 ? 5 : 1;
    if (n == o->option_row) {
        // The part's animation is held while its owner is frozen, which keeps the two in step.
        if (!fv(owner)->hold_freeze) anim_step_object(part);
        return;
    }
    o->option_row = n;
    fighter_object_animation(part, owner, n);
}

void fighter09_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

void fighter09_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter09_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter09_command_check(Fighter* fighter) {
    // The first match wins, so the order is the priority: supers, then specials, the taunt and the
    // counter attack. The 1 or 0 after each list is 1 for exactly the moves that fire shots, 1, 2,
    // 7 and 8, the same ones that carry READY_NO_SHOT in cpu_ready.
    if (cmd_check_super(fighter, 7, list_e, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 5, list_f, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 8, list_g, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 6, list_h, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 0, list_c, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, list_d, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 1, list_a, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, list_b, 1, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 4)) return;
    cmd_check_counter_attack(fighter, 9);
}

int fighter09_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter09_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter09_throw_steps(Fighter* fighter) {
    fighter_run_punch_or_kick_throw(punch_throw, kick_throw, &throw_steps_log, &throws_log, fighter);
}

const FighterDescriptor fighter09_descriptor =
    FIGHTER_DESCRIPTOR(09, fighter09_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter09_module = fighter_module(9, &fighter09_descriptor, kinds);
