// Fighter 2: a charged rising kick, a short-range shot, a kick repeated while kicks come, the
// taunt, two supers (a dashing kick that can end in a super jump, a burst of hit objects), the
// guard counter, command normals, a stomp and a punch with a follow-up in the air, three
// throws, intros by opponent, and two object kinds: 110 (the intro object against fighter 23)
// and 111 (the shots). Its setup (fighter02_setup, in the modules' kit) also serves fighters 6
// and 22.
#include "game/fighters/modules/fighter02.h"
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
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The two kinds tie the spawn calls to their rows in the kinds table below, so a spawn and its row
// have to use the same number. FINISH_WIN is a whole animation number, not an offset from
// WIN_ANIMATIONS.
enum : uint32_t {
    INTRO_KIND = 110,
    SHOT_KIND = 111,
    WIN_ANIMATIONS = 44, // bank 0: the win poses from here
    FINISH_WIN = 49,     // the win after a finishing effect
    FINISH_DRAW = 5,
};
// The strength byte as a table index (a state can carry any byte): 0-2, else the last (heavy),
// logged once.
ModuleTableLog strength_log{"fighter 2's strengths", 0};
// The kick of the repeated-kick move as 0 (light), 1 (medium), 2 (heavy); another word is
// taken as heavy (logged once).
ModuleTableLog kick_shown_log{"fighter 2's repeated kicks", 0};
// Turns the button word last stored in kick_shown into a row of closing_kicks or repeated_kicks.
// The word is a button mask and not a strength, so it can't index those tables itself.
uint32_t kick_index(Fighter* fighter) {
    const uint16_t kick = fv(fighter)->kick_shown;
    if (kick == LIGHT_KICK) return 0;
    if (kick == MEDIUM_KICK) return 1;
    if (kick != HEAVY_KICK) fighter_table_index_refused(&kick_shown_log, kick, 3, "the heavy kick is used");
    return 2;
}
// The usual landing of the air normals.
void air_landing(Fighter* fighter) {
    fighter_enter_landing(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- command data

const uint16_t super_kick_steps[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                     KICKS};
// The same motion as the super kick; only the button group at the end tells the two supers apart.
const uint16_t super_punch_steps[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                      PUNCHES};
const uint16_t shot_command[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// Down (any of down-back, down, down-forward) held 60 frames, then up + any kick.
const uint16_t charge_steps[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// Any kick pressed more than four times, each within 16 frames (second counter: 14) of the last.
const uint16_t mash_steps[] = {KICKS, 16, 4, 14, 4};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 44, 64};
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};
// Frames of flight by strength, counted down in shot_main. The stronger shots fly faster but end
// sooner: the light one expires on its 57th frame, the heavy one on its 9th.
const uint8_t shot_life[] = {56, 24, 8};
// One entry for each value of win_pose_draw, added to WIN_ANIMATIONS. Draws 4 and 5 share the last
// pose, so both give animation 48.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 4};
ModuleTableLog reach_log{"fighter 2's punch reach", 0};
ModuleTableLog shot_speeds_log{"fighter 2's shot speeds", 0};
ModuleTableLog shot_life_log{"fighter 2's shot life", 0};
ModuleTableLog win_animations_log{"fighter 2's win animations", 0};

// ---------------------------------------------------------------- ground and air normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = f->attack_strength;
    const int far = f->distance >= fighter_table_value(stand_punch_reach, s, &reach_log);
    // Attacks 0-5 are near and far pairs by strength. A medium punch at distance 44 is far and
    // starts attack 3 (2 * 1 + 1); at 43 it starts attack 2.
    fighter_start_attack(fighter, 2 * fighter_strength_index(fighter, &strength_log) + (far ? 1 : 0));
}

// Picks the kick by strength, then distance and the forward direction. The next() at the top
// selects the plain attack step; the kicks that need a step of their own replace it with go(),
// whose number is a row of stand_kick_steps.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const int forward = (f->held_for_moves & FORWARD) != 0;
    switch (fighter_strength_index(fighter, &strength_log)) {
    case 0:
        if (f->distance < 48) {
            fighter_start_attack(fighter, 6);
            return;
        }
        go(fighter, 2);
        // Here the timer is a flag for "another kick was asked for", not a count. It has to start
        // clear, or the string would go on without a press.
        f->action_timer = 0;
        fighter_start_attack(fighter, 7);
        return;
    case 1:
        // Forward wins over distance for the medium kick: with forward held it is attack 30 from
        // anywhere, otherwise attack 9 from distance 52 and attack 8 below that.
        fighter_start_attack(fighter, forward ? 30 : f->distance >= 52 ? 9 : 8);
        return;
    default:
        // The near test comes before the forward test, so a heavy kick at distance 51 with forward
        // held is still attack 10. It runs in step 5, where the kick can be cancelled into a jump.
        if (f->distance < 52) {
            go(fighter, 5);
            fighter_start_attack(fighter, 10);
            return;
        }
        if (forward) {
            go(fighter, 4);
            f->speed_x = 0x60000;
            f->speed_y = 0;
            f->accel_x = 0;
            f->accel_y = 0;
            // The speed above is written as if facing right, so the mirroring has to come after
            // it. sliding_kick_step then uses it.
            fighter_mirror_speed_x(fighter);
            fighter_start_attack(fighter, 38);
            return;
        }
        fighter_start_attack(fighter, 11);
        return;
    }
}

// A saved light kick of a human asks for the next kick of the far light kick's string.
void note_saved_light_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_is_human(fighter) && (f->pressed_saved & LIGHT_KICK)) f->action_timer = 1;
}

// Plays the first kick of the string. The press is noted before the cue is tested, so a press on
// the cue frame still counts. At the cue the string either goes on to attack 35 or drops to the
// plain attack step, which finishes this kick.
void far_light_kick_step(Fighter* fighter) { // attack 7
    if (!fighter_attack_step_runs(fighter)) return;
    FighterView* f = fv(fighter);
    note_saved_light_kick(fighter);
    if (!fighter_frame_cued(fighter)) return;
    if (f->action_timer) {
        go(fighter, 3);
        // Clears the request that was just used, so the third kick needs a new press during the
        // second.
        f->action_timer = 0;
        fighter_start_attack(fighter, 35);
        return;
    }
    go(fighter, 1);
}

// Like the first kick's step, but both outcomes go to the plain attack step: attack 36 is the last
// of the string and takes no further request.
void second_light_kick_step(Fighter* fighter) { // attack 35
    if (!fighter_attack_step_runs(fighter)) return;
    FighterView* f = fv(fighter);
    note_saved_light_kick(fighter);
    if (!fighter_frame_cued(fighter)) return;
    go(fighter, 1);
    if (f->action_timer) fighter_start_attack(fighter, 36);
}

void sliding_kick_step(Fighter* fighter) { // attack 38
    if (!fighter_attack_step_runs(fighter)) return;
    FighterView* f = fv(fighter);
    if (!f->frame_cue) return;
    // Each cue is used up by one move, so the slide advances only on the frames the animation
    // marks, even when a frame is held for several steps.
    f->frame_cue = 0;
    fighter_move_x(fighter);
}

// Heavy with forward held leaves the ground as attack 31; the rest are attacks 15, 16 and 17 by
// strength.
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = fighter_strength_index(fighter, &strength_log);
    if (s == 2 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        // This kick starts from a crouch but travels through the air, so the posture flags are
        // changed by hand. The upward speed 0xA0000 loses 0x8000 an update and reaches zero after
        // 20.
        f->airborne = 1;
        f->crouching = 0;
        f->speed_x = 0x20000;
        f->speed_y = 0xA0000;
        f->accel_x = 0;
        f->accel_y = -0x8000;
        fighter_mirror_speed_x(fighter);
        fighter_start_attack(fighter, 31);
        return;
    }
    next(fighter);
    fighter_start_attack(fighter, 15 + s);
}

// Carries the fighter through the air until the land test passes. Only then does the fighter turn
// round, so the whole flight keeps the facing it started with; rising_kick_end plays the landing
// animation set here.
void rising_kick_step(Fighter* fighter) { // attack 31
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_snap_to_floor(fighter);
    next(fighter);
    f->faces_right ^= 1;
    f->airborne = 0;
    f->crouching = 0;
    anim_set_fighter(fighter, 3, 34);
    gsnd_common64_65(fighter);
}

void rising_kick_end(Fighter* fighter) {
    fv(fighter)->crouching = 0;
    fighter_step_then_stand(fighter);
}

// Falls with the kick out and bounces off whatever it hits. A hit changes the levels to 1, 0, 3,
// 1, which leaves the air attack, so the bounce is set up once. If the kick hits and lands on one
// frame, the landing is applied last.
void stomp_step(Fighter* fighter) { // attack 32
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const int landed = fighter_move_and_land_test(fighter);
    if (f->connected) {
        f->speed_y = 0x60000;
        f->accel_x = 0;
        f->accel_y = -0x6000;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x40000);
        // With either fighter at a wall the bounce goes toward x = 0 and away from the wall,
        // whatever the facing. At a positive x the speed becomes -0x40000.
        if (f->at_wall || fv(fighter_other(fighter))->at_wall)
            f->speed_x = f->x_fixed > 0 ? -0x40000 : 0x40000;
        // The direction byte must agree with the speed chosen above: 1 for forward and 255 for
        // backward. A fighter facing right who is sent left by the wall rule gets 255.
        const int behind = f->faces_right ? f->speed_x < 0 : f->speed_x > 0;
        f->direction = behind ? 255 : 1;
        fighter_set_levels(fighter, 1, 0, 3, 1);
    }
    if (landed) air_landing(fighter);
}

// On a cued frame a human's heavy punch, new or saved, turns this attack into the follow-up,
// attack 33. The return there skips the landing test, so a landing is left for the follow-up's
// step to find.
void air_punch_step(Fighter* fighter) { // attack 26
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (fighter_is_human(fighter) && fighter_frame_cued(fighter) &&
        ((fighter_pressed(fighter) & HEAVY_PUNCH) || (f->pressed_saved & HEAVY_PUNCH))) {
        next(fighter);
        fighter_start_attack(fighter, 33);
        return;
    }
    if (fighter_landed(fighter)) air_landing(fighter);
}

void air_follow_up_step(Fighter* fighter) { // attack 33
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (fighter_landed(fighter)) air_landing(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice,   fighter_attack_step,
                                           far_light_kick_step, second_light_kick_step,
                                           sliding_kick_step,   fighter_medium_kick_jump_cancel};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, rising_kick_step,
                                            rising_kick_end};
// Indexed by state[3], the last number fighter02_jump_attack_start gives to fighter_set_levels: 0
// for the stomp, 1 for the punch. The follow-up is reached by next() from the punch, so it has to
// stay right after it.
const FighterRoutine air_steps[] = {stomp_step, air_punch_step, air_follow_up_step};
ModuleTableLog ground_log{"fighter 2's ground attacks", 0};
void air_normals(Fighter* fighter) {
    fighter_run_table(air_steps, fv(fighter)->state[3], &ground_log, fighter);
}
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                air_normals};

// ---------------------------------------------------------------- move 0: charged rising kick

void charge_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->counts_as_crouching = 1;
    fighter_start_special(fighter, 4, &strength_log);
    fighter_apply_frame_nudge(fighter);
}

void charge_wind_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->airborne = 1;
    // Not mirrored here, because charge_carry and charge_finish move with fighter_move_x_facing,
    // which takes the facing into account.
    f->speed_x = 0x38000;
    f->accel_x = 0;
    // A count of animation ends and not of frames: 1 for light, 2 for medium, 3 for heavy.
    // Strength therefore decides how long the kick carries the fighter.
    f->action_timer = int16_t(fighter_strength_index(fighter, &strength_log) + 1);
    anim_set_fighter(fighter, 2, 7 + fighter_strength_index(fighter, &strength_log));
}

// Moves forward every frame, and counts only when the animation reports its end. After the last
// one the fighter is put on the floor and the slower closing speed is set for charge_finish.
void charge_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x_facing(fighter);
    if (!fighter_animation_ended(fighter)) return;
    if (--f->action_timer > 0) return; // at 1 or below: a loaded state can carry 0
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 2, 10 + fighter_strength_index(fighter, &strength_log));
    fighter_apply_frame_nudge(fighter);
    f->speed_x = 0x20000;
}

// Goes on sliding at the speed charge_carry left until the closing animation ends. The end is
// tested before the animation is stepped, so the last frame is shown in full before the fighter
// stands.
void charge_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    if (f->frame_cue) {
        f->airborne = 0;
        f->frame_cue = 0;
    }
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

// ---------------------------------------------------------------- moves 1, 2 and 6

void taunt_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 16);
}

// Holds the throwing animation until its cue, then makes the flying shot (variant 0). The step
// after it only plays out the recovery.
void shot_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter02_spawn_projectile(fighter, 0);
}

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 37);
}

// ---------------------------------------------------------------- move 3: the dashing kick

void dash_kick_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    // The launch waits for cue 2 exactly. The frame that carries it stays on screen through the
    // dash, since dash_kick_run doesn't step the animation.
    if (f->frame_cue != 2) return;
    next(fighter);
    // The dash lasts 4, 5 or 6 frames by strength, unless it runs into the opponent first.
    f->action_timer = int16_t(fighter_strength_index(fighter, &strength_log) + 4);
    f->speed_x = 0xC0000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
}

// Moves before it tests, so the dash covers at least one frame's distance even when already
// pushing the opponent. The single animation step at the end moves on from the held frame.
void dash_kick_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    --f->action_timer;
    if (f->action_timer > 0 && !f->pushing) return;
    next(fighter);
    anim_step_fighter(fighter);
}

void dash_kick_last_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    // Forgets the contact of the earlier hits and any super jump input entered before this point.
    // Only what happens from the last hit on can count for the jump cancel in dash_kick_end.
    f->connected = 0;
    f->jump_kind = 0;
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->super_jump_input));
}

void dash_kick_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
    // Tested last on every frame, including the one on which the animation ends and the fighter is
    // returned to standing.
    fighter_jump_cancel(fighter);
}

// ---------------------------------------------------------------- move 4: the repeated kick

const uint8_t closing_kicks[] = {23, 24, 25};
const uint8_t repeated_kicks[] = {20, 21, 22};

// At the cue of the opening kick, sets the time allowed for the next press and records the
// starting button as the kick to show. The times are 16, 12 and 8 frames; later presses are given
// 16, 14 and 12.
void repeat_first_kick(Fighter* fighter) {
    static const int16_t timers[] = {16, 12, 8};
    static const uint16_t kicks[] = {LIGHT_KICK, MEDIUM_KICK, HEAVY_KICK};
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->kicks_again = 0;
    const uint32_t s = fighter_strength_index(fighter, &strength_log);
    f->action_timer = timers[s];
    f->kick_shown = kicks[s];
}

void repeat_close(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, closing_kicks[kick_index(fighter)]);
}

// The computer gets one pass of the animation and then the closing kick. A human keeps the move
// going by pressing kicks: each press refills the timer and names the next kick, and when the
// timer runs out the move closes.
void repeat_kicks(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_is_human(fighter)) {
        if (fighter_animation_ended(fighter)) repeat_close(fighter);
    } else {
        f->kicks_pressed = fighter_pressed_by_position(fighter) & KICKS;
        if (fighter_presses_held_off(fighter)) f->kicks_pressed = 0;
        if (!f->kicks_pressed) {
            // Counts only the frames without a press. After a light start the timer is 16, so the
            // 16th such frame starts the closing kick.
            if (--f->action_timer <= 0) repeat_close(fighter);
        } else {
            f->in_special = 1;
            f->kicks_again = 1;
            // These tests are separate and go from light to heavy, so the heaviest of several
            // kicks pressed together wins. Light and heavy on one frame leave the timer at 12 and
            // show the heavy kick.
            if (f->kicks_pressed & LIGHT_KICK) {
                f->action_timer = 16;
                f->kick_shown = LIGHT_KICK;
            }
            if (f->kicks_pressed & MEDIUM_KICK) {
                f->action_timer = 14;
                f->kick_shown = MEDIUM_KICK;
            }
            if (f->kicks_pressed & HEAVY_KICK) {
                f->action_timer = 12;
                f->kick_shown = HEAVY_KICK;
            }
        }
    }
    // A press doesn't cut the current kick short. It is remembered in kicks_again and used when
    // the animation ends, with the kick pressed last deciding which one is shown.
    if (fighter_animation_ended(fighter) && f->kicks_again) {
        f->kicks_again = 0;
        anim_set_fighter(fighter, 2, repeated_kicks[kick_index(fighter)]);
    }
}

// ---------------------------------------------------------------- move 5: the burst

void burst_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 26);
    f->plain_hit = 1;
    f->edge_push_mark = 1;
    // Paid in the opening step, which next() has already left behind, so the super is charged
    // once.
    fighter_meter_pay_super(fighter);
}

// The opening plays to its end, then the first hit object appears together with the first burst
// animation: 27, 28 or 29 by strength.
void burst_first(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    fighter02_spawn_projectile(fighter, 1);
    anim_set_fighter(fighter, 2, 27 + fighter_strength_index(fighter, &strength_log));
}

// A mark of the burst's frames makes one more hit object.
void burst_mark(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_mark) return;
    // Cleared so that one mark makes one object, even if its frame stays up for several steps.
    f->frame_mark = 0;
    fighter02_spawn_projectile(fighter, 1);
}

// The end of the first burst animation makes an object of its own and starts animation 30, 31 or
// 32. The early return keeps burst_mark from adding another on the same frame.
void burst_second(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        fighter02_spawn_projectile(fighter, 1);
        anim_set_fighter(fighter, 2, 30 + fighter_strength_index(fighter, &strength_log));
        return;
    }
    burst_mark(fighter);
}

// Takes objects from marks alone: unlike the two steps before it, its end makes none and only
// starts the closing animation.
void burst_third(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 33);
        return;
    }
    burst_mark(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {charge_start, charge_wind_up, charge_carry, charge_finish};
const FighterRoutine move1[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine move2[] = {fighter_start_special_step<13, &strength_log>, shot_release,
                                fighter_step_then_stand};
const FighterRoutine move3[] = {fighter_start_super_step<34, &strength_log>,
                                fighter_flash_step<-41, 14>,
                                fighter_flash_end_step,
                                dash_kick_launch,
                                dash_kick_run,
                                dash_kick_last_hit,
                                dash_kick_end};
const FighterRoutine move4[] = {fighter_start_special_step<17, &strength_log>, repeat_first_kick,
                                repeat_kicks, fighter_step_then_stand};
const FighterRoutine move5[] = {
    burst_start, fighter_flash_step<32, 104>, fighter_flash_end_step, burst_first, burst_second,
    burst_third, fighter_step_then_stand};
const FighterRoutine move6[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 2", 0, 0};
// The position is the move number that fighter02_command_check hands over, and cpu_ready is in the
// same order. A move added or shifted here has to change in all three.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6)};

// The computer's answers by move (move 6, the counter, answers no).
const uint8_t cpu_ready[] = {READY_ON_GROUND,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_ON_GROUND | READY_NO_SHOT,
                             READY_ON_GROUND | READY_SUPER,
                             READY_ON_GROUND,
                             READY_ON_GROUND | READY_NO_SHOT | READY_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 2's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void throw_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The air throw uses this as its stage, falling or landed, so a value left from another
    // routine would skip the fall.
    f->fighter02_part = 0;
    if (f->attack_posture == 0) {
        const int kick = f->throw_kind == 1;
        f->number = kick ? 2 : 0;
        anim_set_fighter(fighter, 2, kick ? 3 : 0);
        return;
    }
    f->number = 1;
    anim_set_fighter(fighter, 2, 1);
    // Back held in the air turns the fighter round before the throw, so the victim goes the other
    // way.
    if (f->held_for_moves & BACK) f->faces_right ^= 1;
}

void punch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_mark_nudge_backward(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        f->draw_order_override = 1;
        throw_grab(fighter, 81);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// Stage 0 falls with the victim until the fighter has landed and the animation has ended; if the
// landing comes first, the fighter is held on the floor until then. Stage 1 plays the landing and
// does the grab.
void air_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter02_part == 0) {
        anim_step_fighter(fighter);
        // The fall pauses while the animation's cue is up, so the fighter hangs in the air for
        // those frames.
        if (!f->frame_cue) fighter_update_object_move(fighter);
        if (!fighter_landed(fighter)) return;
        fighter_snap_to_floor(fighter);
        if (!fighter_animation_ended(fighter)) return;
        f->fighter02_part = 1;
        f->airborne = 0;
        effect_impact_small(fighter, 0, 0);
        gsnd_common64_65(fighter);
        anim_set_fighter(fighter, 2, 2);
        return;
    }
    anim_step_fighter(fighter);
    if (f->throw_role) throw_grab(fighter, 83);
    fighter_mark_nudge_backward(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

void kick_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is read before the animation is stepped, so a cue raised by this frame's step takes
    // effect on the next call. The punch throw does it the other way round.
    if (f->frame_cue) {
        f->frame_cue = 0;
        throw_grab(fighter, 82);
        fv(fighter_other(fighter))->keep_invulnerable = 0;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (!fighter_animation_ended(fighter)) return;
    fighter_return_to_stand(fighter);
    // The victim is made invulnerable only once the thrower is back to standing, after the grab
    // took off the earlier protection.
    fv(fighter_other(fighter))->invulnerable = 1;
}

// The order has to match the numbers throw_choose stores: 0 punch, 1 air, 2 kick.
const FighterRoutine throws_by_number[] = {punch_throw, air_throw, kick_throw};
ModuleTableLog throws_log{"fighter 2's throws", 0};

void throw_hold(Fighter* fighter) {
    fighter_run_table(throws_by_number, fv(fighter)->number, &throws_log, fighter);
}

const FighterRoutine throw_steps[] = {throw_choose, throw_hold};
ModuleTableLog throw_steps_log{"fighter 2's throw steps", 0};

// ---------------------------------------------------------------- intros

uint8_t intro_variant(uint8_t opponent) {
    // The result is a row of intro_variants. Variant 0 has a second meaning in intro_choose, where
    // the winner side skips it.
    switch (opponent) {
    case 8:
    case 10:
    case 13:
    case 17:
    case 22:
    case 24:
    case 25:
    case 26:
    case 31:
    case 32:
    case 45:
    case 46:
    case 47:
        return 4;
    case 20:
        return 1;
    case 23:
        return 2;
    case 44:
        return 3;
    default:
        return 0;
    }
}

// A random bit picks animation 90 or 36. It is set before the hold is tested, so the fighter
// already shows the pose while the intros are held.
void intro_plain(Fighter* fighter) { // variant 0
    FighterView* f = fv(fighter);
    if (f->fighter02_part == 0) {
        f->fighter02_part = 1;
        anim_set_fighter(fighter, 0, (matchobj_random() & 1) ? 90 : 36);
        return;
    }
    if (fighter_intros_held()) return;
    if (fighter_step_to_end(fighter)) fighter_return_to_stand(fighter);
}

// Variants 1 (against fighter 20, base 80) and 3 (against fighter 44, base 85).
template <uint32_t BASE> void intro_sequence(Fighter* fighter) {
    // The base is a template argument so that each intro has the plain routine signature the
    // variants table needs.
    fighter02_intro_sequence(fighter, BASE);
}

// Three stages: play to the cue, wait for the voice started there, then play the closing
// animation. The animation goes on being stepped during the wait.
void intro_long(Fighter* fighter) { // variant 4
    FighterView* f = fv(fighter);
    if (f->fighter02_part == 0) {
        f->action_timer = 0;
        f->fighter02_part = 1;
        anim_set_fighter(fighter, 0, 88);
        return;
    }
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    switch (f->fighter02_part) {
    case 1:
        if (!fighter_frame_cued(fighter)) return;
        f->fighter02_part = 2;
        f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 6));
        return;
    case 2:
        if (--f->action_timer > 0) return;
        f->fighter02_part = 3;
        anim_set_fighter(fighter, 0, 89);
        return;
    default:
        if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
        return;
    }
}

// Plays a scene together with the intro object, which reads two fields of this fighter:
// action_timer_2 set to 1 ends its wait on the floor, and character_flag set to 1 sends it flying.
// The animation isn't stepped until stage 4, so the pose stands still through the earlier timers.
void intro_against_23(Fighter* fighter) { // variant 2
    FighterView* f = fv(fighter);
    switch (f->fighter02_part) {
    case 0:
        f->fighter02_part = 1;
        anim_set_fighter(fighter, 0, 83);
        f->character_flag = 0;
        f->action_timer = 1;
        f->action_timer_2 = 0;
        return;
    case 1:
        if (fighter_intros_held()) return;
        if (f->action_timer-- != 0) return;
        f->fighter02_part = 2;
        fighter_object_spawn(fighter, INTRO_KIND, 0); // the intro object, kind 110
        gsnd_fighter_sound(fighter, 33);
        // The timer is tested before it is lowered, so 89 takes 90 frames. The 119 below takes 120
        // in the same way.
        f->action_timer = 89;
        return;
    case 2:
        if (f->action_timer-- != 0) return;
        f->fighter02_part = 3;
        gsnd_fighter_sound(fighter, 34);
        f->action_timer = 119;
        return;
    case 3: {
        const int16_t was = f->action_timer--;
        // Comes on the 65th frame of this stage, 55 frames before the flag that strikes the
        // object. The object needs this signal first, since its stages run in order.
        if (was == 55) f->action_timer_2 = 1;
        if (was != 0) return;
        f->fighter02_part = 4;
        f->character_flag = 1;
        gsnd_fighter_sound(fighter, 35);
        f->action_timer = -1;
        return;
    }
    case 4:
        anim_step_fighter(fighter);
        // A negative timer means the voice hasn't started and the cue is still awaited; zero or
        // more is the voice's remaining length. Stage 3 leaves -1 for this reason.
        if (f->action_timer >= 0) {
            if (--f->action_timer > 0) return;
            f->fighter02_part = 5;
            anim_set_fighter(fighter, 0, 84);
            return;
        }
        if (!f->frame_cue) return;
        f->frame_cue = 0;
        f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 5));
        return;
    default:
        fighter_step_then_stand(fighter);
        return;
    }
}

const FighterRoutine intro_variants[] = {intro_plain, intro_sequence<80>, intro_against_23,
                                         intro_sequence<85>, intro_long};
ModuleTableLog intro_variants_log{"fighter 2's intros", 0};

// The variant by the opponent; the winner side's default variant stands at once.
int intro_choose(Fighter* fighter) {
    // Returns 0 when the fighter has already been put back to standing and no variant is to run,
    // otherwise 1. The opponent's number is read here once and kept as the variant in number.
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter02_part = 0;
    f->number = intro_variant(fv(fighter_other(fighter))->character);
    if (game_state_view()->winner_side == int8_t(f->side) && f->number == 0) {
        fighter_return_to_stand(fighter);
        return 0;
    }
    return 1;
}

ModuleTableLog intro_steps_log{"fighter 2's intro steps", 0};

// ---------------------------------------------------------------- win

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (game_state_view()->finish_effect == 1) {
        // The draw is overwritten too, so that win_pose_draw agrees with the finishing win and not
        // with the earlier draw.
        f->win_pose_draw = FINISH_DRAW;
        anim_set_fighter(fighter, 0, FINISH_WIN);
        return;
    }
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS +
                         fighter_table_value(win_pose_animations, f->win_pose_draw, &win_animations_log));
}

ModuleTableLog win_steps_log{"fighter 2's win pose", 0};

// ---------------------------------------------------------------- kind 110: the intro object

ModuleTableLog intro_object_log{"fighter 2's intro object", 0};
ModuleTableLog intro_object_stages_log{"fighter 2's intro object stages", 0};

// Starts the object 128 pixels behind its owner and 64 up, both scaled, and throws it in the
// direction the owner faces. The offsets are added to the position already there, so
// fighter_object_start has to come first. The rise of 0x30000 loses 0x5000 an update and turns
// into a fall at the tenth.
void intro_object_init(Object* object) {
    ObjectView* o = view(object);
    FighterView* w = view(fighter_as_shot(object));
    Fighter* parent = fighter_object_owner(object);
    const FighterView* p = fv(parent);
    fighter_object_start(object, parent, 0, 5);
    const int32_t behind = fighter_scaled_pixels(128.0f, o->scale[0]);
    w->x_fixed = fighter_fixed_add(w->x_fixed, p->faces_right ? -behind : behind);
    w->y_fixed = fighter_fixed_add(w->y_fixed, fighter_scaled_pixels(64.0f, o->scale[1]));
    w->speed_x = p->faces_right ? 0x70000 : -0x70000;
    w->accel_x = p->faces_right ? -0x1000 : 0x1000;
    w->speed_y = 0x30000;
    w->accel_y = -0x5000;
    o->view_reach[0] = 16;
    o->view_reach[1] = 16;
    o->view_reach[2] = 32;
    o->view_reach[3] = 32;
}

void intro_object_fall(Object* object) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    anim_step_object(object);
    fighter_update_object_move(object);
    // The floor is the owner's, and the object has to be below it, not just level with it, to
    // count as landed.
    if (o->whole_y >= fv(parent)->floor_y) return;
    o->stage = 1;
    fighter_object_animation(object, parent, 1);
    gsnd_common64_65(parent);
}

// Lies on the floor until the owner's intro sets action_timer_2. The speeds left from the fall
// have no effect, as this stage doesn't move the object.
void intro_object_wait(Object* object) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    anim_step_object(object);
    if (!fv(parent)->action_timer_2) return;
    o->stage = 2;
    fighter_object_animation(object, parent, 3);
}

void intro_object_struck(Object* object) {
    ObjectView* o = view(object);
    FighterView* w = view(fighter_as_shot(object));
    Fighter* parent = fighter_object_owner(object);
    anim_step_object(object);
    if (fv(parent)->character_flag != 1) return;
    o->stage = 3;
    fighter_object_animation(object, parent, 2);
    effect_hit_sparks_medium(parent, 0, 48);
    gsnd_own54_common01(parent);
    // Knocked back against the owner's facing. The accelerations are cleared with it, or the
    // slowing and falling of the first flight would carry on.
    w->speed_x = fv(parent)->faces_right ? -0x40000 : 0x40000;
    w->speed_y = 0;
    w->accel_x = 0;
    w->accel_y = 0;
}

void intro_object_away(Object* object) {
    anim_step_object(object);
    fighter_update_object_move(object);
    if (!stage_object_in_view(object)) obj_step_hide_end(object);
}

// Indexed by the stage each routine sets for the next one, so the order here is the order of the
// scene.
const ObjectStep intro_object_stages[] = {intro_object_fall, intro_object_wait, intro_object_struck,
                                          intro_object_away};

void intro_object_main(Object* object) {
    obj_run_stage(intro_object_stages, object, &intro_object_stages_log);
}

const ObjectStepTable intro_object_steps = {intro_object_init, intro_object_main, obj_step_free, obj_free};

// Drawn behind its owner, with its whole look.
void fighter02_intro_object(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0, 0}, &intro_object_steps, &intro_object_log);
}

// ---------------------------------------------------------------- kind 111: the shots

ModuleTableLog shot_steps_log{"fighter 2's shots", 0};
ModuleTableLog shot_end_log{"fighter 2's shot end", 0};
ModuleTableLog shot_variants_log{"fighter 2's shot variants", 0};

// Sets up either of two objects by number: 0 is the shot that flies on its own, anything else a
// burst hit object that stays with its owner. The burst object ends at once if the owner is no
// longer at levels 0, 8.
void shot_init(Fighter* shot, Fighter* parent) {
    FighterView* s = fv(shot);
    hit_select_box_set_row(shot, 0);
    if (s->number == 0) {
        fighter_shot_animation(shot, parent, fighter_strength_index(shot, &strength_log));
        memset(s->projectile_marks, 1, sizeof s->projectile_marks);
        fighter_shot_take_look(shot, parent);
        s->speed_x = fighter_toward_facing(
            fv(parent)->faces_right, fighter_table_value(shot_speeds, s->attack_strength, &shot_speeds_log));
        s->accel_x = 0;
        fighter_shot_place(shot, parent, 88.0f, 56.0f);
        s->active = 1;
        fighter_shot_glow(shot, 16);
        s->action_timer_2 = 0;
        s->action_timer = fighter_table_value(shot_life, s->attack_strength, &shot_life_log);
        return;
    }
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    fighter_shot_animation(shot, parent, 4);
    fighter_shot_take_look(shot, parent);
    fighter_shot_glow(shot, 0);
    if (!fighter_levels_are(parent, 0, 8)) {
        fighter_shot_finish(shot);
        return;
    }
    s->action_timer = 5;
    fighter_shot_place(shot, parent, 72.0f, 58.0f);
}

// The flying shot ends when it leaves the view or its life runs out. The burst object is placed on
// its owner again every frame for five frames and ends on the sixth, or sooner if the owner leaves
// levels 0, 8.
void shot_main(Fighter* shot, Fighter* parent) {
    FighterView* s = fv(shot);
    if (s->number == 0) {
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        fighter_move_x(shot);
        if (!stage_object_in_view(shot)) {
            fighter_shot_finish(shot);
            return;
        }
        if (s->action_timer-- != 0) return;
        ++s->state[0];
        // Tells shot_end_give_back that the shot ran out of life, so it plays animation 5; for
        // other endings it plays 3.
        s->action_timer_2 = 1;
        s->collides = 2;
        return;
    }
    if (fighter_levels_are(parent, 0, 8) && s->action_timer-- > 0) {
        fighter_shot_place(shot, parent, 72.0f, 58.0f);
        return;
    }
    fighter_shot_finish(shot);
}

void shot_end_give_back(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // Selects shot_end_fade for the next frame, so this stage runs once and the owner is released
    // before the fade plays.
    s->state[1] = 1;
    fighter_shot_release(shot);
    fighter_shot_animation(shot, fighter_shot_owner(shot), s->action_timer_2 ? 5 : 3);
}

void shot_end_fade(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (fighter_animation_ended(shot)) {
        // Moves on to the freeing step once the fade has played; state[1] is the stage inside a
        // step, so it goes back to 0.
        ++s->state[0];
        s->state[1] = 0;
        s->active = 0;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

const ObjectStep shot_end_stages[] = {shot_end_give_back, shot_end_fade};

void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // Only the flying shot has an ending to show. The burst object releases its owner and goes
    // straight to the freeing step.
    if (s->number == 0) {
        obj_run_stage(shot_end_stages, object, &shot_end_log);
        return;
    }
    ++s->state[0];
    fighter_shot_release(shot);
    s->active = 0;
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};

void fighter02_projectile(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    // Only numbers 0 and 1 exist; a loaded state can hold another, which is logged and leaves the
    // object idle.
    if (fv(shot)->number > 1) {
        fighter_table_index_refused(&shot_variants_log, fv(shot)->number, 2, "nothing runs");
        return;
    }
    obj_run_step_table(&shot_steps, object, &shot_steps_log);
}

const FighterModuleKind kinds[] = {{INTRO_KIND, fighter02_intro_object}, {SHOT_KIND, fighter02_projectile}};

} // namespace

// ---------------------------------------------------------------- the slots

Fighter* fighter02_spawn_projectile(Fighter* fighter, uint8_t variant) {
    // Variant 0 is the flying shot and variant 1 a hit object of the burst.
    return fighter_shot_spawn(fighter, SHOT_KIND, variant);
}

void fighter02_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter02_intro_pose(Fighter* fighter) {
    fighter_run_intro(fighter, intro_choose, intro_variants, &intro_steps_log, &intro_variants_log);
}

// Plays three animations in a row, base to base + 2, with a voice after each of the first two. Odd
// stages wait for a cue, even ones for the voice to end. Base 80 gives animations 80, 81 and 82.
void fighter02_intro_sequence(Fighter* fighter, uint32_t base) {
    FighterView* f = fv(fighter);
    if (f->fighter02_part == 0) {
        f->fighter02_part = 1;
        f->action_timer = 0;
        f->action_timer_2 = 0;
        anim_set_fighter(fighter, 0, base);
        return;
    }
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    switch (f->fighter02_part) {
    case 1:
    case 3:
        if (!f->frame_cue) return;
        ++f->fighter02_part;
        // The cue's value also picks the voice, so the animation data decides which line is
        // spoken.
        f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, f->frame_cue));
        return;
    case 2:
    case 4:
        // The voice's length; a length of 0 (a voice the data lacks) goes on at once rather than
        // after 65,536 frames.
        if (--f->action_timer > 0) return;
        ++f->action_timer_2;
        ++f->fighter02_part;
        anim_set_fighter(fighter, 0, base + uint32_t(f->action_timer_2));
        return;
    default:
        if (!fighter_animation_ended(fighter)) return;
        f->action_timer_2 = 0;
        fighter_return_to_stand(fighter);
        return;
    }
}

void fighter02_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter02_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // The low four bits must be down alone: with down-forward held the stomp is refused and the
    // normal air kick comes out. The levels set here replace the step that go() chose above.
    if (f->attack_is_kick && f->attack_strength == 1 && (f->held_for_moves & 0xF) == DOWN) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        fighter_start_attack(fighter, 32);
        return;
    }
    // The heavy punch with a follow-up needs a jump with a direction; with direction 0 it stays
    // the normal air punch.
    if (!f->attack_is_kick && f->attack_strength == 2 && f->direction != 0) {
        f->attack_posture = 2;
        f->action_timer = 0;
        fighter_set_levels(fighter, 1, 0, 5, 1);
        fighter_start_attack(fighter, 26);
        return;
    }
    fighter_start_normal_attack(fighter);
}

// The first command that matches wins, so the order is the priority. The supers come first because
// their last steps resemble the shot's, and the repeated kick comes after the other kick commands
// because its presses could also complete them.
void fighter02_command_check(Fighter* fighter) {
    if (cmd_check_super(fighter, 3, super_kick_steps, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 5, super_punch_steps, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 2, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 0, cmd_match_charge, charge_steps, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 4, cmd_match_mash, mash_steps, cmd_take_kick_strength)) return;
    if (fighter_check_taunt_as_marked(fighter, 1)) return;
    cmd_check_counter_attack(fighter, 6);
}

int fighter02_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(02)

const FighterDescriptor fighter02_descriptor =
    FIGHTER_DESCRIPTOR(02, fighter02_setup, fighter02_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter02_module = fighter_module(2, &fighter02_descriptor, kinds);
