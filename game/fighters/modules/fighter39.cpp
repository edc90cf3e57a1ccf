// Fighter 39: a fighter beside a companion creature. The companion (a shot record of kind 262,
// never counted as a projectile) keeps a post behind the fighter and acts on orders written in
// byte 19 of the fighter's animation frames: moves 3, 4 and 5 and super 7 only play such
// animations, and are refused while it is busy. Move 0 is a punch stance in which a second copy
// of it circles the fighter; move 2 and super 6 hold the opponent for a series of hits. Kind 261
// serves six small effects (after-images, a growing shadow, a spark trail, a circling piece).
#include "game/fighters/modules/fighter39.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Two sets of step routines run side by side: the fighter's own, picked by move or pose and then
// by step number, and the companion's, picked by an action byte and run from a separate shot
// object. They meet in a few fields: the fighter's projectile holds the companion, a byte of the
// fighter's current animation frame carries orders to it, and the companion's action byte tells
// the fighter whether it may be ordered. Setup spawns the companion, a command check or the
// computer picks a move, the move's animation gives the order, and the companion acts and walks
// back to its post. The effects read both records to decide where to stand and when to fade.
// Speeds and places are 16.16 fixed point, so 0x10000 is one pixel.
enum : uint32_t {
    EFFECT_KIND = 261,
    COMPANION_KIND = 262,
    ORDER_BYTE = 19,
};
// The values are positions in the actions table, so the two change together. Actions without a
// name here appear as plain numbers, because companion_react uses orders 3, 4, 5, 6 and 9 directly
// as action numbers.
enum : uint8_t { // the companion's actions (its shot_picture byte)
    IDLE = 0,
    WALK = 1,
    SHORT_ACT = 2,
    KNOCKED = 8,
    WALK_BACK = 7,
    HOLD = 17,
};

ModuleTableLog strength_log{"fighter 39's strengths", 0};

// Used as an index into dashes with no further check, and added to animation and throw entry
// numbers, so the result has to stay within 0 to 2.
uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// The storage in the fighter's record is taken as an array with one entry for a move number; n is
// not checked against its size.
CommandInput* move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// Takes a speed where positive means forward and gives it the sign the screen needs. Speeds in
// this code come in both forms, so check which mover reads a speed before changing how it is set.
int32_t by_facing(int faces_right, int32_t speed) {
    return fighter_toward_facing(faces_right, speed);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t mash_command[] = {PUNCHES, 0x10, 4, 0xE, 4};
// Matched by cmd_match_charge, unlike the direction lists below it that go through cmd_match, so
// it starts with a number instead of a direction.
const uint16_t charge_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                 PUNCHES};
const uint16_t order3_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t order4_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t order5_command[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t grab_super_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// The steps of order3_command all occur here in the same order and both end on kicks, so one input
// could fit both. fighter39_command_check therefore has to test this command before move 3.
const uint16_t companion_super_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    KICKS};

// Distances from which the far version of a normal is used, by strength; a distance equal to the
// entry already counts as far.
const uint8_t stand_punch_reach[] = {38, 44, 58};
const uint8_t stand_kick_reach[] = {48, 48, 56};
// By strength, with speeds signed as forward. The first row is all zero, so the weakest dash plays
// its animation without travelling.
const FighterMotion dashes[] = {{0, 0, 0, 0}, {0x80000, -0x10000, 0, 0}, {0x100000, -0x20000, 0, 0}};
const int16_t super_dash_frames[] = {10, 20, 30};
// Eight draws share six poses: draws 6 and 7 fall back on pose 0, which therefore comes up for
// three of the eight values.
const uint8_t win_pose_offsets[] = {0, 1, 2, 3, 4, 5, 0, 0};
ModuleTableLog win_log{"fighter 39's win poses", 0};

// ---------------------------------------------------------------- normals

// The standing normals: 2s (punch) or 6 + 2s (kick), far by the reach of s; the medium ones
// move (step 2).
template <int KICK> void stand_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 1 is set before the strength is tested, so an unexpected strength leaves this choosing
    // step without starting an attack.
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const uint8_t reach = KICK ? stand_kick_reach[s] : stand_punch_reach[s];
    // A medium kick at distance 50 has s = 1 and reach 48, so it is far: 6 + 2 + 1 gives attack 9.
    // At distance 47 it would be attack 8.
    const uint32_t attack = (KICK ? 6u : 0u) + 2u * s + (f->distance >= reach ? 1u : 0u);
    // Step 2 replaces the step 1 set above. The speed of 6 pixels loses 0.375 at a time and so is
    // used up after 16 moves; it is mirrored here because stand_medium_step moves with
    // fighter_move_x, which is given a speed already signed for the screen.
    if (s == 1) {
        go(fighter, 2);
        f->speed_x = 0x60000;
        f->accel_x = -0x6000;
        fighter_mirror_speed_x(fighter);
    }
    fighter_start_attack(fighter, attack);
}

// The animation is stepped first, so the marks and cues tested belong to the frame now shown.
// Movement happens just on marked frames, and the punch alone adds a nudge of 16 on cue 1 or 2.
template <int KICK> void stand_medium_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 0) fighter_move_x(fighter);
    if (!KICK && (f->frame_cue == 1 || f->frame_cue == 2)) {
        fighter_nudge_forward(fighter, 16);
        // Cleared so that a frame lasting several ticks nudges the fighter once.
        f->frame_cue = 0;
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// Heavy punch with forward held becomes attack 30, a sliding punch run by step 2; all other
// crouching punches go to the engine's choice.
void crouch_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_strength != 2 || !(f->held_for_moves & FORWARD)) {
        fighter_crouch_punch_choice(fighter);
        return;
    }
    go(fighter, 2);
    // Left signed as forward and not mirrored, because crouch_dash_step moves with
    // fighter_move_x_facing. Mirroring it here as well would apply the facing twice.
    f->speed_x = 0xB0000;
    f->accel_x = -0x10000;
    effect_dash_dust(fighter, f->faces_right);
    fighter_start_attack(fighter, 30);
}

void crouch_dash_step(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) fighter_move_x_facing(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

// The position in the table is the number given to go: 0 chooses, 1 plays an attack that stays in
// place, 2 plays the one that moves.
const FighterRoutine stand_punch_steps[] = {stand_choice<0>, fighter_attack_step, stand_medium_step<0>};
const FighterRoutine stand_kick_steps[] = {stand_choice<1>, fighter_attack_step, stand_medium_step<1>};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step, crouch_dash_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 39's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the punch stance

void stance_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    f->action_timer_2 = 31;
    // Strengths 0, 1 and 2 give 4, 6 and 8 counts. With 31 ticks to a count, an undisturbed stance
    // holds for 124, 186 or 248 ticks.
    f->action_timer = int16_t((s + 2) * 2);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 3 + s);
    go(fighter, 1);
}

// Waits for the animation's cue, then brings out the circling double. Going to step 2 in the same
// tick keeps a second double from being spawned.
void stance_call(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 0) return;
    // Half a pixel a tick for stance_hold, which picks the sign from the pad, so it is neither
    // mirrored nor applied here.
    fv(fighter)->speed_x = 0x8000;
    fighter39_spawn_companion(fighter, 1);
    go(fighter, 2);
}

// 31 frames a count of 4, 6 or 8; a human ends it by two punches again and slides by the pad's
// left (4) or right (8) whatever the facing.
void stance_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer_2 > 0) --f->action_timer_2;
    // The tick on which a count runs out is spent on counting: the pad is not read and the
    // animation is not stepped, whether the stance goes on or ends.
    if (f->action_timer_2 <= 0) {
        if (f->action_timer > 0) --f->action_timer;
        if (f->action_timer <= 0) {
            anim_set_fighter(fighter, 2, 6 + strength_of(fighter));
            go(fighter, 3);
        } else {
            f->action_timer_2 = 31;
        }
        return;
    }
    // A computer fighter skips this block, so its stance neither slides nor ends before the counts
    // run out.
    if (fighter_is_human(fighter)) {
        if (cmd_two_punches_again_pressed(fighter)) {
            anim_set_fighter(fighter, 2, 6 + strength_of(fighter));
            gsnd_fighter_sound(fighter, 52);
            go(fighter, 3);
            return;
        }
        const uint16_t pad = fighter_button_word(f->pad_buttons, 0);
        // The two bits are tested separately, so with both set the slides cancel out.
        if (pad & 4) f->x_fixed = fighter_fixed_add(f->x_fixed, -f->speed_x);
        if (pad & 8) f->x_fixed = fighter_fixed_add(f->x_fixed, f->speed_x);
    }
    anim_step_fighter(fighter);
}

// Steps 0 to 2 are the start, the call and the hold. Both ways out of the hold set the closing
// animation first and then go to step 3, which plays it out.
const FighterRoutine stance_steps[] = {stance_start, stance_call, stance_hold, fighter_step_then_stand};

// ---------------------------------------------------------------- move 1: the charged dash

void dash_start(Fighter* fighter) {
    // The table's speeds are signed as forward, so the mirroring has to come after they are
    // loaded; dash_run then adds them as they stand.
    fighter_set_motion(fighter, dashes[strength_of(fighter)]);
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 12 + strength_of(fighter));
    go(fighter, 1);
}

// Frames without a cue play on the spot. The end is tested before the move, so the fighter does
// not slide on the tick it returns to standing.
void dash_run(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (fv(fighter)->frame_cue != 0) fighter_move_x(fighter);
}

const FighterRoutine dash_steps[] = {dash_start, dash_run};

// ---------------------------------------------------------------- move 2: the command grab

void grab_start(Fighter* fighter) {
    anim_set_fighter(fighter, 2, 11);
    go(fighter, 1);
}

// Tests the cue left by the previous tick before stepping the animation. The first cue settles the
// grab one way or the other, to step 2 when it holds and to step 4 when it misses, so the reach is
// tested once.
void grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 0) {
        if (throw_check_ground(fighter, uint8_t(34 + strength_of(fighter)))) {
            // Cleared before the hold starts, since fighter39_hold_hits counts whatever cue it
            // finds.
            f->frame_cue = 0;
            fighter_meter_gain(fighter, 4);
            // Cues to count in fighter39_hold_hits: seven of them hit and the eighth ends the
            // hold.
            f->action_timer = 8;
            throw_hold_start(fighter, fighter_other(fighter));
            gsnd_own54_common79_43(fighter);
            gsnd_fighter_sound(fighter, 8);
            anim_set_fighter(fighter, 2, 9);
            throw_place_victim(fighter);
            go(fighter, 2);
        } else {
            go(fighter, 4);
        }
    }
    anim_step_fighter(fighter);
}

// Step, then place the victim, then count the hit. Entry 34 + s, the one the grab was tested with,
// also serves the hits of the hold; the closing throw uses 37 + s.
void grab_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    const uint32_t s = strength_of(fighter);
    // On a result of 1 the helper has already moved on to step 3, so just the closing animation
    // and the throw remain to be set here.
    if (!fighter39_hold_hits(fighter, int32_t(34 + s))) return;
    anim_set_fighter(fighter, 2, 10);
    throw_grab(fighter, 37 + s);
}

// fighter39_hold_hits advances by one step from the hold at 2, so the routine that plays the
// closing animation has to stay at 3. A missed grab jumps to 4.
const FighterRoutine grab_steps[] = {grab_start, grab_reach, grab_hold, fighter_step_then_crouch,
                                     fighter_step_then_stand};

// ---------------------------------------------------------------- moves 3, 4, 5: the orders

template <uint32_t ANIMATION> void order_start(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, ANIMATION);
    go(fighter, 1);
}

const FighterRoutine order3_steps[] = {order_start<19>, fighter_step_then_stand};
const FighterRoutine order4_steps[] = {order_start<17>, fighter_step_then_stand};
const FighterRoutine order5_steps[] = {order_start<18>, fighter_step_then_stand};

// ---------------------------------------------------------------- supers 6 and 7

void super_start(Fighter* fighter, uint32_t animation) {
    // The meter is paid in step 0, ahead of the flash, so a super broken off before its cue has
    // already cost its meter.
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, animation);
    go(fighter, 1);
}

// The flash on the frame's cue, tested before the step.
void flash_at_cue(Fighter* fighter, int32_t up) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 0) {
        f->super_flash = 1;
        effect_super_flash(fighter, 0, up);
        // The step number changes at once, but the animation is still stepped below for this tick;
        // the next call goes to the routine that waits for the flash to end.
        go(fighter, 2);
    }
    anim_step_fighter(fighter);
}

void grab_super_start(Fighter* fighter) {
    super_start(fighter, 20);
}

void grab_super_flash(Fighter* fighter) {
    flash_at_cue(fighter, 146);
}

// Does nothing until the flash is over, then prepares the dash. There is no go here, so the
// advance to step 3 is left to fighter_flash_end.
void grab_super_flash_end(Fighter* fighter) {
    if (!fighter_flash_end(fighter)) return;
    FighterView* f = fv(fighter);
    f->action_timer = fighter_table_value(super_dash_frames, f->attack_strength, &strength_log);
    // Signed for the screen, because grab_super_dash moves with fighter_move_x; with no
    // acceleration the speed stays at 6 pixels a tick.
    f->speed_x = f->faces_right ? 0x60000 : -0x60000;
    f->accel_x = 0;
}

// Ends in one of two ways: a connect of 1 takes hold of the opponent and goes to the finishers at
// step 6, while running out of frames or a negative connect turns into a small forward hop at step
// 4.
void grab_super_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t level = strength_of(fighter);
    if (f->connected == 1) {
        anim_set_fighter(fighter, 2, 24 + level);
        throw_hold_start(fighter, fighter_other(fighter));
        throw_place_victim(fighter);
        go(fighter, 6);
        return;
    }
    // connected is read as a signed byte, so 253 counts as -3 and ends the dash. The timer drops
    // before it is tested: from 10 it allows nine moves, and the tenth tick starts the hop.
    if (int8_t(f->connected) >= 0 && --f->action_timer > 0) {
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    f->speed_y = 0x40000;
    f->accel_y = -0x6000;
    f->speed_x = f->faces_right ? 0x20000 : -0x20000;
    f->accel_x = 0;
    f->airborne = 1;
    anim_set_fighter(fighter, 2, 21);
    go(fighter, 4);
}

// Serves two steps: the missed dash's hop at step 4, landing with animation 22, and the leaping
// finisher at step 8, landing with 23. Both go on to step 5, which stands up at the end of the
// animation.
template <uint32_t ANIMATION> void fall_then_land(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, ANIMATION);
    go(fighter, 5);
}

// The finishers after the dash's grab: at level 2 the hold (when the opponent is alive and an
// air throw is open), else one of four drawn.
void grab_super_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The hold taken in grab_super_dash becomes throw entry 76 before the animation is stepped.
    if (f->throw_role) throw_grab(fighter, 76);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) {
        // The cue is cleared so that one cue spawns one circling piece.
        f->frame_cue = 0;
        f->action_timer_2 = 0;
        fighter39_spawn_effect(fighter, 4, 0);
    }
    if (!fighter_animation_ended(fighter)) return;
    const uint32_t level = strength_of(fighter);
    if (level == 2) {
        // Health below zero means beaten, so zero still counts as alive. When either test fails,
        // animation 38 plays out at step 9 with no second hold.
        if (fv(fighter_other(fighter))->health >= 0 && throw_check_air_open(fighter, 78)) {
            // Three hits and then the closing throw on the fourth cue, counted by
            // fighter39_hold_hits.
            f->action_timer = 4;
            throw_hold_start(fighter, fighter_other(fighter));
            anim_set_fighter(fighter, 2, 35);
            throw_place_victim(fighter);
            go(fighter, 11);
        } else {
            anim_set_fighter(fighter, 2, 38);
            go(fighter, 9);
        }
        return;
    }
    // Level is 0 or 1 here, since level 2 has returned above. Each draw therefore owns a pair of
    // animations, 27-28, 29-30, 31-32 or 33-34, and adding a level would make the pairs overlap.
    switch (matchobj_random() & 3) {
    case 0:
        f->speed_x = 0xB0000;
        f->accel_x = -0x10000;
        effect_dash_dust(fighter, f->faces_right);
        anim_set_fighter(fighter, 2, 27 + level);
        go(fighter, 7);
        return;
    case 1:
        f->speed_y = 0x80000;
        f->accel_y = -0x6000;
        // Signed for the screen because step 8 falls through fighter_move_and_land_test. The
        // speeds of draws 0 and 3 are left as forward speeds, since rush_on_cues applies the
        // facing itself.
        f->speed_x = f->faces_right ? 0x40000 : -0x40000;
        f->accel_x = 0;
        f->airborne = 1;
        anim_set_fighter(fighter, 2, 29 + level);
        go(fighter, 8);
        return;
    case 2:
        anim_set_fighter(fighter, 2, 31 + level);
        go(fighter, 9);
        return;
    default:
        f->speed_x = 0x80000;
        f->accel_x = 0;
        anim_set_fighter(fighter, 2, 33 + level);
        go(fighter, 10);
        return;
    }
}

// Steps; moves by the facing on cued frames; stands at the end.
void rush_on_cues(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) fighter_move_x_facing(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// The level 2 hold, built like grab_hold: hits use entry 73 and the closing throw 74. The helper's
// advance leads from step 11 to 12, which stands up when animation 36 ends.
void grab_super_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    if (!fighter39_hold_hits(fighter, 73)) return;
    anim_set_fighter(fighter, 2, 36);
    throw_grab(fighter, 74);
}

// The numbers given to go are positions in this table. The hold at 11 also relies on its
// neighbour, because fighter39_hold_hits simply moves to the following step, so inserting a
// routine means checking the numbers and that pair.
const FighterRoutine grab_super_steps[] = {grab_super_start,     grab_super_flash,       grab_super_flash_end,
                                           grab_super_dash,      fall_then_land<22>,     fighter_stand_at_end,
                                           grab_super_finish,    rush_on_cues,           fall_then_land<23>,
                                           fighter_stand_at_end, rush_on_cues,           grab_super_hold,
                                           fighter_stand_at_end, fighter_step_then_stand};

void companion_super_start(Fighter* fighter) {
    super_start(fighter, 15);
}

void companion_super_flash(Fighter* fighter) {
    flash_at_cue(fighter, 64);
}

void companion_super_flash_end(Fighter* fighter) {
    // A wait of 120 ticks, started once the flash is over and counted down by
    // companion_super_wait.
    if (fighter_flash_end(fighter)) fv(fighter)->action_timer = 120;
}

// Keeps the fighter in its animation until the timer reaches zero on the 120th tick, then plays
// closing animation 16. The companion's attack has its own timers and is not consulted here.
void companion_super_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer > 0) return;
    anim_set_fighter(fighter, 2, 16);
    go(fighter, 4);
}

const FighterRoutine companion_super_steps[] = {companion_super_start, companion_super_flash,
                                                companion_super_flash_end, companion_super_wait,
                                                fighter_step_then_stand};

// ---------------------------------------------------------------- moves 8 and 9

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The taunt is not an attack and is played standing, so both flags are put down before its
    // animation is set.
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 0);
    go(fighter, 1);
}

void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A forward speed with no mirroring, as counter_rush applies the facing when it moves on cued
    // frames. At 11 pixels losing 1 a move, it is used up after 11 moves.
    f->speed_x = 0xB0000;
    f->accel_x = -0x10000;
    effect_dash_dust(fighter, f->faces_right);
    anim_set_fighter(fighter, 2, 37);
    go(fighter, 1);
}

// Differs from rush_on_cues in its end: the counter leaves the fighter crouching, not standing.
void counter_rush(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) fighter_move_x_facing(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

const FighterRoutine taunt_steps[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine counter_steps[] = {counter_start, counter_rush};

FighterMovesLog moves_log{"fighter 39", 0, 0};
// The index is the move number that fighter39_command_check stores, 0 to 9; cpu_ready has to keep
// the same order.
const FighterMove moves[] = {fighter_move(stance_steps),     fighter_move(dash_steps),
                             fighter_move(grab_steps),       fighter_move(order3_steps),
                             fighter_move(order4_steps),     fighter_move(order5_steps),
                             fighter_move(grab_super_steps), fighter_move(companion_super_steps),
                             fighter_move(taunt_steps),      fighter_move(counter_steps)};

// ---------------------------------------------------------------- throws

void throw_start(Fighter* fighter) {
    // Throw kind 1 turns to the opponent before its animation is set; the other kind keeps the
    // facing it has.
    if (fv(fighter)->throw_kind == 1) {
        face_opponent(fighter);
        anim_set_fighter(fighter, 2, 2);
    } else {
        anim_set_fighter(fighter, 2, 1);
    }
    go(fighter, 1);
}

// Nothing is thrown until the cue. Step 2 is set before the throw, so the cue is acted on once,
// and fighter_stand_at_end then finishes the animation.
void throw_grab_at_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    go(fighter, 2);
    if (f->throw_kind == 1) {
        f->draw_order_override = 255;
        throw_grab(fighter, 33);
        fv(fighter_other(fighter))->keep_invulnerable = 0;
    } else {
        throw_grab(fighter, 32);
        effect_hit_sparks_light(fighter, -80, 76);
    }
}

const FighterRoutine throw_steps[] = {throw_start, throw_grab_at_cue, fighter_stand_at_end};
ModuleTableLog throw_steps_log{"fighter 39's throws", 0};

// ---------------------------------------------------------------- intros and the win pose

void intro21_start(Fighter* fighter) {
    anim_set_fighter(fighter, 0, 80);
    go(fighter, 1);
}

// Steps once and leaves, so a routine that calls it, such as intro35_voice, plays its sound a
// single time.
void step_and_go_2(Fighter* fighter) {
    anim_step_fighter(fighter);
    go(fighter, 2);
}

// Until the end a cued frame plays a row of the fighter's table sounds.
template <int ROW> void intro_voice_until_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The end is tested before stepping, so the ended animation is not stepped again on the tick
    // that closes the intro.
    if (fighter_animation_ended(fighter)) {
        fighter_end_intro_at_end(fighter);
        return;
    }
    if (f->frame_cue != 0) {
        // Cleared so a frame that stays up for several ticks speaks once.
        f->frame_cue = 0;
        gsnd_fighter_table_sound(fighter, ROW);
    }
    anim_step_fighter(fighter);
}

// Step 1 is wrapped by fighter_unless_intros_held: the first animation step waits until the intros
// are let go.
const FighterRoutine intro21[] = {intro21_start, fighter_unless_intros_held<step_and_go_2>,
                                  intro_voice_until_end<4>};

void intro35_start(Fighter* fighter) {
    anim_set_fighter(fighter, 0, 83);
    go(fighter, 1);
}

void intro35_voice(Fighter* fighter) {
    gsnd_fighter_table_sound(fighter, 0);
    step_and_go_2(fighter);
}

void intro35_first_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // intro_wait_then lowers the timer before testing it, so 0 becomes -1 and the wait at step 3
    // lasts a single tick.
    fv(fighter)->action_timer = 0;
    anim_set_fighter(fighter, 0, 0);
    go(fighter, 3);
}

// A wait of action_timer ticks with the animation running, then the next animation and step. A
// timer of 72 changes over on the 72nd call; zero changes over on the first.
template <uint32_t BANK, uint32_t ANIMATION, uint8_t NEXT> void intro_wait_then(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    --f->action_timer;
    if (f->action_timer > 0) return;
    anim_set_fighter(fighter, BANK, ANIMATION);
    go(fighter, NEXT);
}

void step_then_end_intro(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    fighter_end_intro_at_end(fighter);
}

// The animation set by step 3, number 0 of bank 2, is the one taunt_start plays, so this intro
// ends on the taunt's animation.
const FighterRoutine intro35[] = {intro35_start, fighter_unless_intros_held<intro35_voice>, intro35_first_end,
                                  intro_wait_then<2, 0, 4>, step_then_end_intro};

// Chooses among three paths: the side that won the last round just stands, an opponent with
// character_mark 1 gets the spoken intro of steps 1 and 2, and the rest get the timed one of steps
// 4 and 5.
void plain_intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (fv(fighter_other(fighter))->character_mark == 1) {
        anim_set_fighter(fighter, 0, 36);
        go(fighter, 1);
        return;
    }
    f->action_timer = 72;
    anim_set_fighter(fighter, 0, 81);
    go(fighter, 4);
}

void plain_intro_voice(Fighter* fighter) {
    // The low bit of the draw picks table sound 0 or 1; the second line, in plain_intro_pose,
    // draws between 5 and 6.
    gsnd_fighter_table_sound(fighter, matchobj_random() & 1);
    step_and_go_2(fighter);
}

// Speaks its second line on the animation's cue and starts a wait_timer of 90 along with it, then
// ends the intro when the animation does.
void plain_intro_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_end_intro_at_end(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    f->frame_cue = 0;
    f->wait_timer = 90;
    gsnd_fighter_table_sound(fighter, 5 + int(matchobj_random() & 1));
}

// Two separate paths share the table, 0-1-2 and 0-4-5. The empty entry at 3 lies between them, and
// no routine here goes to it.
const FighterRoutine plain_intro[] = {
    plain_intro_start,         fighter_unless_intros_held<plain_intro_voice>,
    plain_intro_pose,          nullptr,
    intro_wait_then<0, 82, 5>, step_then_end_intro};
ModuleTableLog intro_log{"fighter 39's intro", 0};

// Step 3 is set together with the chosen animation. A draw of 4 gives animation 48, while a draw
// of 6 has offset 0 and gives 44.
void win_choose(Fighter* fighter) {
    go(fighter, 3);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_pose_offsets, fv(fighter)->win_pose_draw, &win_log));
}

ModuleTableLog win_steps_log{"fighter 39's win pose", 0};

// One entry for each move number, in the order of moves. The table says nothing about the
// companion, so fighter39_cpu_move_ready tests that separately before reading it.
const uint8_t cpu_ready[] = {READY_ANY_TIME, READY_ANY_TIME, READY_ANY_TIME,
                             READY_ANY_TIME, READY_ANY_TIME, READY_ANY_TIME,
                             READY_SUPER,    READY_SUPER,    READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 39's computer moves", 0};

// ---------------------------------------------------------------- kind 262: the companion

const int16_t hold_offsets[][2] = {
    {-66, 7},  {-66, 7},  {-62, 11}, {-84, 11}, {-88, 5},  {-64, 1}, {-89, 1},  {-80, 15},
    {-86, 7},  {-62, 0},  {-63, 3},  {-62, 16}, {-61, 11}, {-66, 7}, {-57, 10}, {-66, 7},
    {-60, 0},  {-50, 0},  {-61, 9},  {-73, 11}, {-56, 11}, {-73, 5}, {-59, 4},  {-65, 0},
    {-52, 9},  {-64, 0},  {-70, 8},  {-52, 0},  {-66, 6},  {-48, 0}, {-44, 21}, {-50, 0},
    {-80, 10}, {-61, 15}, {-61, 0},  {-64, 0},  {-51, 3},  {-51, 0}, {-59, 20}, {-68, 0},
    {-57, 0},  {-56, 0},  {-73, 10}, {-49, 12}, {-53, 23}, {-66, 7}, {-64, 0},  {-48, 5}};
// Where a held opponent stands relative to the companion, by the opponent's character number.
// companion_main subtracts both values when facing right, so a negative dx puts the opponent in
// front and a positive dy puts it lower.
struct HoldOffset {
    int16_t dx, dy;
};
// Indexed by byte 15 of the opponent's attack row. The sounds skip 3 and 7, so a byte of 3 plays
// sound 4.
const uint8_t hit_sounds[] = {0, 1, 2, 4, 5, 6, 8, 9};
// Ticks of running by level at 6 pixels a tick, so level 0 covers at most 96 pixels before the
// leap.
const int16_t action3_frames[] = {16, 32, 48};
// Just the speeds are read; action_dash_leap sets the accelerations itself, and the zeros here
// have no effect.
const FighterMotion action3_jumps[] = {
    {0x40000, 0, 0x80000, 0}, {0x48000, 0, 0x90000, 0}, {0x50000, 0, 0xA0000, 0}};
// Ticks of flight at 8 pixels a tick: 80, 160 or 240 pixels by level before the companion starts
// to drop.
const int16_t action4_frames[] = {10, 20, 30};
const int16_t action5_frames[] = {30, 40, 50};
// Re-arms after the first hit, not hits in all: level 0 can connect twice. action6_hits counts in
// the same way.
const int16_t action5_hits[] = {1, 2, 3};
const int16_t action6_hits[] = {3, 5, 7};
// Pixels a tick while the charge strikes: none at level 0, half a pixel at level 1, one at level
// 2.
const int32_t action6_drift[] = {0, 0x8000, 0x10000};
ModuleTableLog hold_log{"fighter 39's hold places", 0};
ModuleTableLog hit_sounds_log{"fighter 39's companion's hit sounds", 0};
ModuleTableLog companion_strength_log{"fighter 39's companion's strengths", 0};

// A character past the table is logged and given the last row, so an index of 50 reads entry 47
// and not memory beyond the table.
HoldOffset hold_offset(uint8_t character) {
    static const uint32_t count = sizeof hold_offsets / sizeof hold_offsets[0];
    if (character >= count) {
        fighter_table_index_refused(&hold_log, character, count, "the last entry is used");
        character = uint8_t(count - 1);
    }
    return HoldOffset{hold_offsets[character][0], hold_offsets[character][1]};
}

// The companion's own strength as an index (0-2).
uint32_t level_of(Fighter* companion) {
    // The strength was copied from the fighter when order 3, 4, 5, 6 or 9 was taken, so a move the
    // fighter starts later does not change an attack already under way.
    return fighter_strength_index(companion, &companion_strength_log);
}
// Returned by reference so that set_action can write it. The same byte is what
// fighter39_companion_free reads from the fighter's side.
uint8_t& action_of(Fighter* companion) {
    return fv(companion)->shot_picture;
}
// Restarts at step 0 but leaves the animation alone. Actions such as the dash set their own in
// step 0; the short, hold and ordered actions have no such step, so their caller has to call boxed
// afterwards.
void set_action(Fighter* companion, uint8_t action) {
    action_of(companion) = action;
    go(companion, 0);
}
void boxed(Fighter* companion, uint32_t n) {
    fighter_shot_animation(companion, fighter_shot_owner(companion), n);
}
void step_boxed(Fighter* companion) {
    anim_step_boxed(reinterpret_cast<Shot*>(companion));
}
int boxed_ended(Fighter* companion) {
    return fighter_animation_ended(companion);
}
// The post 64 behind the fighter, in whole pixels.
int32_t post_of(Fighter* owner) {
    const FighterView* p = fv(owner);
    // A fighter at x 300 facing right has its post at 236; turning it left moves the post to 364.
    return p->faces_right ? p->x - 64 : p->x + 64;
}
int32_t floor_of(Fighter* owner) {
    return fv(owner)->floor_y;
}
// Makes the attack able to connect afresh by clearing both signs of an earlier hit. collides is 1
// here, while the idle, walk back and knocked actions set it to 2.
void arm(Fighter* companion) {
    FighterView* c = fv(companion);
    c->collides = 1;
    c->attack_spent = 0;
    c->connected = 0;
}
// Expects speed_x signed as forward and leaves it unchanged; a negative value moves the companion
// backward without turning it.
void move_by_facing(Fighter* companion) {
    FighterView* c = fv(companion);
    c->x_fixed = fighter_fixed_add(c->x_fixed, by_facing(c->faces_right, c->speed_x));
}
// Expects speed_x already signed for the screen, unlike move_by_facing. Both accelerations are
// added after the move, so they first show on the next tick.
void move_x_and_y(Fighter* companion) {
    FighterView* c = fv(companion);
    c->x_fixed = fighter_fixed_add(c->x_fixed, c->speed_x);
    c->speed_x += c->accel_x;
    c->y_fixed = fighter_fixed_add(c->y_fixed, c->speed_y);
    c->speed_y += c->accel_y;
}
// Below the fighter's floor: on it, with the animation given; 1 when it landed.
int landed(Fighter* companion, Fighter* owner, uint32_t animation) {
    FighterView* c = fv(companion);
    // Heights grow upward. A companion exactly on the floor has not landed yet; it has to pass
    // below and is then set back on the floor.
    if (c->y >= floor_of(owner)) return 0;
    // Turns whole pixels into fixed point with the fraction cleared. The unsigned casts keep the
    // shift well defined for a negative floor.
    c->y_fixed = int32_t(uint32_t(uint16_t(floor_of(owner))) << 16);
    boxed(companion, animation);
    return 1;
}
void walk_back_at_end(Fighter* companion) {
    if (boxed_ended(companion)) set_action(companion, WALK_BACK);
}
// The last step of most actions: the animation played out, then the walk back.
void step_then_walk_back(Fighter* companion) {
    step_boxed(companion);
    walk_back_at_end(companion);
}
// A fall: x by the facing, y by its speed and acceleration; landing with the animation given
// goes on to the next step.
void fall_by_facing(Fighter* companion, Fighter* owner, uint32_t animation) {
    FighterView* c = fv(companion);
    step_boxed(companion);
    move_by_facing(companion);
    c->y_fixed = fighter_fixed_add(c->y_fixed, c->speed_y);
    c->speed_y += c->accel_y;
    if (landed(companion, owner, animation)) next(companion);
}

// Orders 1 to 17 of the fighter's frame start actions; without one the companion turns to the
// fighter's facing or walks back to its post. 1 when it acted.
int companion_react(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const FighterView* p = fv(owner);
    // Read from the frame the fighter shows at this moment. This function runs just in the idle
    // and walk actions, so an order shown while the companion does something else is not
    // remembered.
    const uint8_t order = hit_frame_byte(owner, ORDER_BYTE);
    switch (order) {
    case 5:
        // The lunge does nothing while hit_freeze lasts, so a leftover count would delay its
        // start.
        c->connected = 0;
        c->hit_freeze = 0;
        [[fallthrough]];
    case 3:
    case 4:
    case 6:
    case 9:
        // Order and action share one number in this group. The strength is copied next, and
        // level_of reads it for the rest of the action.
        set_action(companion, order);
        c->attack_strength = p->attack_strength;
        return 1;
    case 1:
    case 2:
    case 7: {
        // Three one-off animations that lead back to idle: order 1 plays 4, order 2 plays 5 or,
        // against character 21, 40, and order 7 plays 6.
        set_action(companion, SHORT_ACT);
        const uint32_t against_21 = fv(fighter_other(owner))->character == 21;
        boxed(companion, order == 1 ? 4u : order == 2 ? (against_21 ? 40u : 5u) : 6u);
        return 1;
    }
    case 10:
        set_action(companion, HOLD);
        // The hold depends on connecting: companion_main places the opponent when connected is
        // set, so old hits have to be cleared first.
        arm(companion);
        boxed(companion, 41);
        return 1;
    case 11:
    case 13:
    case 14:
    case 15:
    case 17: {
        // Entries for orders 12 and 16 are fillers, as those orders have cases of their own. Order
        // 14 reads entry 3, animation 44, and becomes action 13.
        static const uint8_t animations[] = {42, 0, 39, 44, 45, 0, 47}; // orders 11 to 17
        set_action(companion, uint8_t(order - 1));
        boxed(companion, animations[order - 11]);
        return 1;
    }
    case 16:
        // No animation is set here because action_appear sets one in its step 0.
        set_action(companion, 15);
        return 1;
    case 12:
        // Answered just when the fighter is beaten, with health below zero. Otherwise the order is
        // passed over and the facing and distance tests below still run.
        if (p->health < 0) {
            set_action(companion, 11);
            boxed(companion, 43);
            return 1;
        }
        break;
    default:
        break;
    }
    // Tested before the distance because turning moves the post to the fighter's other side. After
    // a turn in place the post is 128 pixels away, so once animation 3 has played the companion
    // runs back.
    if (c->faces_right != p->faces_right) {
        c->faces_right = p->faces_right;
        set_action(companion, SHORT_ACT);
        boxed(companion, 3);
        return 1;
    }
    const int32_t d = post_of(owner) - c->x;
    // Beyond 63 pixels the faster walk back takes over at 4 pixels a tick; smaller gaps are left
    // to companion_follow at 1.5.
    if (d > 63 || d < -63) {
        set_action(companion, WALK_BACK);
        return 1;
    }
    return 0;
}

// The speed is signed for the screen, as action_walk adds it directly. Animation 1 serves walking
// the way the companion faces and 2 walking backward.
void walk_toward(Fighter* companion, int32_t d) {
    FighterView* c = fv(companion);
    c->speed_x = d < 0 ? -0x18000 : 0x18000;
    boxed(companion, (c->speed_x > 0) == (c->faces_right != 0) ? 1 : 2);
}

// Within 32 of the post (48 while idle) a walk stops; beyond it the companion walks there.
int companion_follow(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const int walking = action_of(companion) == WALK;
    const int32_t d = post_of(owner) - c->x;
    // The two limits keep it from starting and stopping at one distance: at 40 pixels an idle
    // companion stays put, while a walking one carries on until 32.
    const int32_t near = walking ? 32 : 48;
    if (d <= near && d >= -near) {
        if (walking) {
            set_action(companion, IDLE);
            c->speed_x = 0;
        }
        return 0;
    }
    if (!walking) {
        set_action(companion, WALK);
        walk_toward(companion, d);
    } else if (c->speed_x == 0 || (c->speed_x < 0) != (d < 0)) {
        walk_toward(companion, d);
    }
    return 1;
}

// A strike of the opponent's attack box, a clash with a shot (connected -3) or the fighter's
// special flag knocks the companion down; 1 then (the action's frame stops).
int companion_hit_check(Fighter* companion, Fighter* owner) {
    // Called by the attacking actions 3, 4, 5, 6 and 9; idle, walking, returning and knocked
    // companions do not make this test. After a result of 1 the action has already changed, so the
    // caller has to return without touching step, speed or animation.
    FighterView* c = fv(companion);
    Fighter* opponent = fighter_other(owner);
    const uint8_t index = hit_frame_byte(opponent, HIT_FRAME_ATTACK);
    // An attack byte of 0 means the opponent's frame has no attack row, and then no box is
    // compared.
    const uint8_t* row = index ? hit_data_row(opponent, index) : nullptr;
    const uint8_t* hurt = hit_first_hurt_box(companion);
    if (row && hurt && hit_boxes_touch(opponent, row, companion, hurt)) {
        // 0xFF in the row stands for no sound; any other value goes through hit_sounds.
        if (row[15] != 0xFF)
            gsnd_fighter_common_sound(owner, fighter_table_value(hit_sounds, row[15], &hit_sounds_log));
        set_action(companion, KNOCKED);
        c->connected = 0;
        effect_hit_sparks_light(companion, 0, 16);
        return 1;
    }
    // The cast matters: the field is compared as a signed byte, where a stored 253 reads as -3.
    if (int8_t(c->connected) == -3) {
        set_action(companion, KNOCKED);
        c->state[1] = 0;
        c->connected = 0;
        effect_hit_sparks_light(companion, 0, 16);
        gsnd_fighter_common_sound(owner, 22);
        return 1;
    }
    if (fv(owner)->special_move_flag) {
        set_action(companion, KNOCKED);
        return 1;
    }
    return 0;
}

// The dash of actions 3 and 9: after-images every eighth frame; at the end of its frames, or
// within range of the opponent, the next step with three spark trails.
void companion_dash(Fighter* companion, Fighter* owner, int32_t range, uint32_t animation) {
    FighterView* c = fv(companion);
    if (companion_hit_check(companion, owner)) return;
    step_boxed(companion);
    // Frames with a cue hold the companion in place, but the timer below still runs on them.
    if (c->frame_cue == 0) {
        move_by_facing(companion);
        // Tested before the timer drops: starting from 16 it is met at 16 and 8, giving two
        // after-images if neither tick has a cue.
        if ((c->action_timer & 7) == 0) fighter39_spawn_effect(owner, 5, 0);
    }
    --c->action_timer;
    const int32_t apart = fv(fighter_other(owner))->x - c->x;
    // The gap is measured to both sides, so the dash also ends beside or just past the opponent.
    // With a range of 32, a gap of 31 stops it and 32 does not.
    if (c->action_timer > 0 && (apart >= range || apart <= -range)) return;
    next(companion);
    boxed(companion, animation);
    // The item number spreads the three trails: effect_init places them 0, 16 and 32 pixels ahead,
    // scaled with the fighter.
    for (uint8_t item = 0; item < 3; ++item)
        fighter39_spawn_effect(owner, 3, item);
}

void companion_jump(Fighter* companion, Fighter* owner, uint32_t animation) {
    FighterView* c = fv(companion);
    c->y_fixed = fighter_fixed_add(c->y_fixed, c->speed_y);
    c->speed_y += c->accel_y;
    move_by_facing(companion);
    c->speed_x += c->accel_x;
    // Once the rise is over or the forward speed is spent, both x values are cleared and the rest
    // is a straight drop; without this the negative acceleration would carry the companion
    // backward. At level 0 the upward speed of 8 turns negative on tick 22, well before the
    // forward speed is used up.
    if (c->speed_x < 0 || c->speed_y < 0) c->speed_x = c->accel_x = 0;
    if (landed(companion, owner, animation)) next(companion);
}

// Steps the animation; a step past the action's own runs nothing (logged once).
ModuleTableLog action_steps_log{"fighter 39's companion's action steps", 0};
void past_steps(Fighter* companion) {
    fighter_table_index_refused(&action_steps_log, fv(companion)->state[3], 0, "nothing runs");
}

// Step 0 sets the resting state and falls through, so an order can be taken on the first idle
// tick. When a reaction or a walk has begun, the idle animation is not stepped.
void action_idle(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    if (c->state[3] == 0) {
        c->active = 1;
        c->collides = 2;
        boxed(companion, 0);
        go(companion, 1);
    }
    if (companion_react(companion, owner) || companion_follow(companion, owner)) return;
    step_boxed(companion);
}

void action_walk(Fighter* companion, Fighter* owner) {
    if (companion_react(companion, owner)) return;
    companion_follow(companion, owner);
    // companion_follow may just have ended the walk; moving and stepping then would belong to the
    // wrong action.
    if (action_of(companion) != WALK) return;
    fv(companion)->x_fixed = fighter_fixed_add(fv(companion)->x_fixed, fv(companion)->speed_x);
    step_boxed(companion);
}

// Takes no orders and makes no hit test until its animation, set by companion_react, has ended. It
// returns to idle in place, without the walk back.
void action_short(Fighter* companion, Fighter*) {
    step_boxed(companion);
    if (boxed_ended(companion)) set_action(companion, IDLE);
}

// Steps: prepare, dash until near or out of time, wait for the take-off, leap, land. The level
// sets the running time, the take-off animation and the height of the leap.
void action_dash_leap(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const uint32_t s = level_of(companion);
    switch (c->state[3]) {
    case 0:
        arm(companion);
        c->action_timer = action3_frames[s];
        c->speed_x = 0x60000;
        boxed(companion, 10);
        next(companion);
        return;
    case 1:
        companion_dash(companion, owner, 32, 11 + s);
        return;
    case 2:
        if (companion_hit_check(companion, owner)) return;
        step_boxed(companion);
        // The take-off waits for the first frame without a cue, so the animation decides how long
        // the crouch lasts.
        if (c->frame_cue != 0) return;
        c->accel_x = -0x2000;
        c->accel_y = -0x6000;
        c->speed_x = action3_jumps[s].speed_x;
        c->speed_y = action3_jumps[s].speed_y;
        next(companion);
        return;
    case 3:
        if (companion_hit_check(companion, owner)) return;
        step_boxed(companion);
        companion_jump(companion, owner, 14);
        return;
    case 4:
        step_then_walk_back(companion);
        return;
    default:
        past_steps(companion);
        return;
    }
}

// Leaps backward toward the edge of the screen, pauses there, then flies forward over the ground
// and drops. Landing before the edge is reached skips the forward flight.
void action_leap_back(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    // The preparing step 0 and the landing step 6 are left out, so the companion cannot be knocked
    // down there.
    if (c->state[3] >= 1 && c->state[3] <= 5 && companion_hit_check(companion, owner)) return;
    switch (c->state[3]) {
    case 0:
        arm(companion);
        c->faces_right = fv(owner)->faces_right;
        boxed(companion, 15);
        next(companion);
        return;
    case 1: {
        step_boxed(companion);
        if (c->frame_cue != 0) return;
        c->speed_y = 0x80000;
        c->accel_y = -0x6000;
        c->action_timer = 16;
        // A point 224 pixels behind the screen's scroll position, seen from the companion's
        // facing.
        const int32_t far = c->faces_right ? -0xE00000 : 0xE00000;
        // One twentieth of the way to that point each tick. With the scroll at 512, the companion
        // at 448 and facing right, the target is 288 and the speed -8 pixels. The unsigned sums
        // wrap instead of overflowing.
        c->speed_x =
            gmath_div(int32_t(uint32_t(screen->scroll_fixed) + uint32_t(far) - uint32_t(c->x_fixed)), 20);
        next(companion);
        return;
    }
    case 2: {
        step_boxed(companion);
        move_x_and_y(companion);
        if (landed(companion, owner, 20)) {
            // Jumps past the edge and flight steps straight to the landing animation.
            go(companion, 6);
            return;
        }
        // For 16 ticks the edge is not looked for, so even a companion that starts beyond it makes
        // a visible leap first.
        if (c->action_timer > 0) {
            --c->action_timer;
            return;
        }
        const int32_t scroll = int32_t(screen->scroll_fixed) >> 16;
        // The edge counts as reached at 192 pixels behind the scroll position, short of the 224
        // aimed at, so the leap passes it.
        const int beyond = c->faces_right ? c->x < scroll - 192 : c->x > scroll + 192;
        if (!beyond) return;
        boxed(companion, 16 + level_of(companion));
        next(companion);
        return;
    }
    case 3:
        step_boxed(companion);
        if (c->frame_cue != 0) return;
        c->action_timer = action4_frames[level_of(companion)];
        c->speed_x = 0x80000;
        next(companion);
        return;
    case 4:
        move_by_facing(companion);
        step_boxed(companion);
        if (c->action_timer > 0) --c->action_timer;
        if (c->action_timer > 0) return;
        // The drop starts with no vertical speed and keeps the 8 pixels of forward speed, which
        // fall_by_facing goes on using.
        c->speed_y = 0;
        c->accel_y = -0x6000;
        next(companion);
        return;
    case 5:
        fall_by_facing(companion, owner, 20);
        return;
    case 6:
        step_then_walk_back(companion);
        return;
    default:
        past_steps(companion);
        return;
    }
}

void action_lunge(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    // Freezes the whole lunge for the count, including its timers and the hit test.
    if (c->hit_freeze) {
        --c->hit_freeze;
        return;
    }
    const uint32_t s = level_of(companion);
    const int faces_right = fv(owner)->faces_right;
    // Steps that break reach the re-arming block after the switch; those that return skip it, as
    // after a knockdown, when the action has already changed.
    switch (c->state[3]) {
    case 0:
        arm(companion);
        c->action_timer = action5_frames[s];
        c->action_timer_2 = action5_hits[s];
        c->speed_x = 0x40000;
        boxed(companion, 21 + s);
        next(companion);
        break;
    case 1:
        if (companion_hit_check(companion, owner)) return;
        step_boxed(companion);
        if (c->frame_cue == 0) move_by_facing(companion);
        // The run ends when its time is up or at the first connect, and either way the companion
        // rises.
        if (--c->action_timer > 0 && !c->connected) break;
        // From here the speeds are signed for the screen, since move_x_and_y adds them unchanged.
        // The side is the fighter's current facing, while the run above used the companion's own.
        c->speed_x = by_facing(faces_right, 0x30000);
        c->accel_x = by_facing(faces_right, -0x1000);
        c->speed_y = 0x60000;
        c->accel_y = -0x2000;
        fighter39_spawn_effect(owner, 1, 0);
        gsnd_side_sound(reinterpret_cast<Object*>(companion), 84);
        next(companion);
        break;
    case 2:
        if (companion_hit_check(companion, owner)) return;
        step_boxed(companion);
        move_x_and_y(companion);
        // The upward speed of 6 pixels, losing 0.125 a tick, is zero after 48 ticks and negative
        // on the 49th. The forward speed of 3, losing 0.0625, is used up at the same point, so the
        // top of the arc is also its end forward.
        if (c->speed_y >= 0) break;
        // The fall is twice as heavy as the rise, and the next step moves y alone, so the
        // companion comes straight down.
        c->accel_y = -0x4000;
        boxed(companion, 24);
        next(companion);
        break;
    case 3:
        if (companion_hit_check(companion, owner)) return;
        step_boxed(companion);
        c->y_fixed = fighter_fixed_add(c->y_fixed, c->speed_y);
        c->speed_y += c->accel_y;
        if (landed(companion, owner, 25)) next(companion);
        break;
    case 4:
        step_then_walk_back(companion);
        break;
    default:
        past_steps(companion);
        return;
    }
    // A connected hit is armed again on a cued frame while its extra hits last.
    if (c->frame_cue != 0 && c->connected && c->action_timer_2 > 0) {
        // arm clears connected, so another hit has to land before this block runs again, and one
        // connect uses one count. The cleared frame_mark also matters to effect_main, which starts
        // fading the lunge's trail when it finds the mark at zero.
        --c->action_timer_2;
        arm(companion);
        c->frame_mark = 0;
    }
}

void action_charge(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const uint32_t s = level_of(companion);
    const int faces_right = fv(owner)->faces_right;
    // Steps 1 to 4 can be knocked out of the charge, the closing animation included; step 0 has to
    // finish setting it up first.
    if (c->state[3] >= 1 && c->state[3] <= 4 && companion_hit_check(companion, owner)) return;
    switch (c->state[3]) {
    case 0:
        // The run-up does not strike yet: collides is 2 here and becomes 1 when step 1 ends.
        c->collides = 2;
        c->attack_spent = 0;
        c->connected = 0;
        c->action_timer = 32;
        c->action_timer_2 = action6_hits[s];
        c->speed_x = by_facing(faces_right, 0x40000);
        boxed(companion, 26 + s);
        next(companion);
        return;
    case 1:
        if (c->frame_cue == 0) c->x_fixed = fighter_fixed_add(c->x_fixed, c->speed_x);
        step_boxed(companion);
        // The cue is tested first, so ticks on a cued frame do not use up the 32 of the run-up.
        if (c->frame_cue != 0 || --c->action_timer > 0) return;
        c->collides = 1;
        c->action_timer = 120;
        c->speed_x = by_facing(faces_right, action6_drift[s]);
        c->accel_x = 0;
        gsnd_fighter_sound(owner, 42);
        fighter39_spawn_effect(owner, 2, 0);
        next(companion);
        return;
    case 2: {
        // The next hit is armed on a frame that has no attack row, so one attack frame cannot
        // connect twice in a row. At level 0 three re-arms allow up to four hits.
        if (c->connected && hit_frame_byte(companion, HIT_FRAME_ATTACK) == 0 && c->action_timer_2 > 0) {
            --c->action_timer_2;
            arm(companion);
        }
        step_boxed(companion);
        const int32_t scroll =
            int32_t(view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll_fixed) >> 16;
        if (c->faces_right ? c->x > scroll - 160 : c->x < scroll + 160)
            c->x_fixed = fighter_fixed_add(c->x_fixed, c->speed_x);
        if (--c->action_timer > 0) return;
        boxed(companion, 29);
        next(companion);
        return;
    }
    case 3:
        step_boxed(companion);
        if (!boxed_ended(companion)) return;
        boxed(companion, 30);
        next(companion);
        return;
    case 4:
        step_then_walk_back(companion);
        return;
    default:
        past_steps(companion);
        return;
    }
}

// Runs at 4 pixels a tick until within 15 of the post. The window is 31 pixels wide, so beside a
// standing fighter a step of 4 cannot jump over it. The action is above WALK, so the fighter's
// orders are refused until it ends.
void action_walk_back(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const int32_t d = post_of(owner) - c->x;
    if (c->state[3] == 0) {
        // Faces the post, not the fighter's way, because move_by_facing carries it there.
        c->faces_right = d > 0;
        c->speed_x = 0x40000;
        c->action_timer = 0;
        c->collides = 2;
        boxed(companion, 7);
        go(companion, 1);
        return;
    }
    if (d <= 15 && d >= -15) {
        set_action(companion, IDLE);
        c->speed_x = 0;
        // Taking the fighter's facing on arrival spares the turn animation that companion_react
        // would play for a difference.
        c->faces_right = fv(owner)->faces_right;
        return;
    }
    if ((d > 0) != (c->faces_right != 0)) {
        go(companion, 0); // overshot: turned again
        return;
    }
    move_by_facing(companion);
    step_boxed(companion);
}

// Makes no hit test, so a falling companion cannot be knocked down again. It ends in the walk back
// like the attacks.
void action_knocked(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    switch (c->state[3]) {
    case 0: {
        Object* as_object = reinterpret_cast<Object*>(companion);
        gsnd_side_bank_sound(as_object, 35 + int(matchobj_random() & 1));
        gsnd_side_bank_sound(as_object, 37);
        // Negative as a forward speed, so it is thrown backward while still facing ahead.
        c->speed_x = -0x40000;
        c->speed_y = 0x60000;
        c->accel_y = -0x6000;
        c->collides = 2;
        boxed(companion, 8);
        next(companion);
        return;
    }
    case 1:
        fall_by_facing(companion, owner, 9);
        return;
    case 2:
        step_then_walk_back(companion);
        return;
    default:
        past_steps(companion);
        return;
    }
}

// Like action_dash_leap but the same at all strengths: up to 60 ticks of running, stopping within
// 64 pixels of the opponent instead of 32.
void action_dash_hop(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    switch (c->state[3]) {
    case 0:
        arm(companion);
        c->speed_x = 0x60000;
        c->action_timer = 60;
        boxed(companion, 31);
        next(companion);
        return;
    case 1:
        companion_dash(companion, owner, 64, 32);
        return;
    case 2:
        if (companion_hit_check(companion, owner)) return;
        step_boxed(companion);
        if (c->frame_cue != 0) return;
        c->accel_x = -0x2000;
        c->accel_y = -0x6000;
        // Both speeds last equally long: 3 pixels at 0.125 a tick and 9 at 0.375 each reach zero
        // after 24 ticks, so the hop stops going forward at its top.
        c->speed_x = 0x30000;
        c->speed_y = 0x90000;
        next(companion);
        return;
    case 3:
        // No hit test in the air here, unlike the leap of action 3, so once it has taken off the
        // hop is carried through to the landing.
        step_boxed(companion);
        companion_jump(companion, owner, 33);
        return;
    case 4:
        step_then_walk_back(companion);
        return;
    default:
        past_steps(companion);
        return;
    }
}

// Actions 10 to 14 and 16 last while the fighter's frame keeps their order (11 to 15, 17).
void action_ordered(Fighter* companion, Fighter* owner) {
    step_boxed(companion);
    // Action 13 came from order 14, so it lasts while the byte reads 14. Any other value ends it,
    // and a new order in that byte has to wait until the companion is idle or walking again.
    if (hit_frame_byte(owner, ORDER_BYTE) != action_of(companion) + 1) set_action(companion, WALK_BACK);
}

void action_appear(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const FighterView* p = fv(owner);
    switch (c->state[3]) {
    case 0:
        // Starts 112 pixels behind the fighter and walks forward 1 pixel a tick for 48 ticks,
        // which leaves it 64 behind, exactly at its post if the fighter stood still.
        c->x_fixed = fighter_fixed_add(p->x_fixed, by_facing(p->faces_right, -112 * 0x10000));
        c->y_fixed = p->y_fixed;
        c->depth_fixed = p->depth_fixed;
        c->speed_x = by_facing(p->faces_right, 0x10000);
        c->action_timer = 48;
        boxed(companion, 38);
        next(companion);
        return;
    case 1:
        step_boxed(companion);
        c->x_fixed = fighter_fixed_add(c->x_fixed, c->speed_x);
        if (--c->action_timer > 0) return;
        boxed(companion, 46);
        next(companion);
        return;
    case 2:
        step_boxed(companion);
        if (boxed_ended(companion)) set_action(companion, IDLE);
        return;
    default:
        past_steps(companion);
        return;
    }
}

// Plays the holding animation to its end; the opponent is put in place by companion_main before
// this runs.
void action_hold(Fighter* companion, Fighter*) {
    step_boxed(companion);
    if (boxed_ended(companion)) set_action(companion, IDLE);
}

typedef void (*CompanionAction)(Fighter* companion, Fighter* owner);
// The position is the action number, so entries cannot be moved without changing the orders in
// companion_react. Actions 10 to 14 and 16 share one routine and differ in the animation set when
// they start.
const CompanionAction actions[] = {
    action_idle,    action_walk,      action_short,   action_dash_leap, action_leap_back, action_lunge,
    action_charge,  action_walk_back, action_knocked, action_dash_hop,  action_ordered,   action_ordered,
    action_ordered, action_ordered,   action_ordered, action_appear,    action_ordered,   action_hold};
ModuleTableLog actions_log{"fighter 39's companion's actions", 0};

void companion_init(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    const FighterView* p = fv(owner);
    c->collides = 1;
    memset(c->projectile_marks, 0, sizeof c->projectile_marks);
    c->health = 0;
    c->goes_on = 1;
    hit_select_box_set_row(companion, 0);
    boxed(companion, level_of(companion));
    // The starting distance follows the fighter's scale, while post_of uses a plain 64.
    int32_t behind = fighter_scaled_pixels(64.0f, p->scale[0]);
    // With order 16 on the frame at this moment the companion starts 112 pixels farther back: for
    // a fighter of scale 1 at x 300 facing right, at 124 instead of 236.
    if (hit_frame_byte(owner, ORDER_BYTE) == 16) {
        behind += 112 * 0x10000;
        if (!p->faces_right) c->speed_x = -c->speed_x;
    }
    c->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? -behind : behind);
    c->y_fixed = p->y_fixed;
    fighter_shot_take_look(companion, owner);
    // Done after the look is taken from the fighter, so the scale is 1 whatever was taken over.
    for (float& v : c->scale)
        v = 1.0f;
    c->draw_group = 3;
    c->draw_order = -1; // 255
    c->active = 0;
    action_of(companion) = IDLE;
    go(companion, 0);
    c->collides = 2;
    const uint8_t reach[4] = {64, 64, 128, 128};
    memcpy(c->view_reach, reach, sizeof reach);
    c->blend_source = 4;
    c->blend_destination = 5;
}

// The opponent is placed before the freeze is tested, so a hit that freezes the companion still
// puts the opponent where the hold wants it.
void companion_main(Fighter* companion, Fighter* owner) {
    FighterView* c = fv(companion);
    c->draw_group = fv(owner)->draw_group;
    if (action_of(companion) == HOLD && c->connected) {
        // Consumed here, so one connect places the opponent once.
        c->connected = 0;
        FighterView* o = fv(fighter_other(owner));
        const HoldOffset at = hold_offset(o->character);
        // A companion at x 300 facing right holding character 0, whose dx is -66, puts the
        // opponent at 366; facing left it would be 234.
        o->x = int16_t(c->faces_right ? c->x - at.dx : c->x + at.dx);
        o->y = int16_t(c->y - at.dy);
    }
    if (hit_hold_freeze_tick(companion)) return;
    const uint8_t action = action_of(companion);
    // The action byte indexes the table directly, so a value past its end is logged and no routine
    // is called.
    if (action >= sizeof actions / sizeof actions[0]) {
        fighter_table_index_refused(&actions_log, action, sizeof actions / sizeof actions[0], "nothing runs");
        return;
    }
    actions[action](companion, owner);
}

// Its end, by stage: drawn as an after-image, the count given back (never below 0: the
// companion is never counted), then its animation played out.
void companion_end(Object* object) {
    Fighter* companion = fighter_as_shot(object);
    FighterView* c = fv(companion);
    if (c->state[1] == 0) {
        c->state[1] = 1;
        c->draw_mode |= 0x20;
        fighter_shot_release(companion);
        return;
    }
    step_boxed(companion);
    // Moves on to the last routine of the step table, which frees the shot.
    if (boxed_ended(companion)) ++c->state[0];
}

// The double of move 0: circles the fighter while its stance lasts.
void double_init(Fighter* double_, Fighter* owner) {
    FighterView* d = fv(double_);
    const FighterView* p = fv(owner);
    memset(d->projectile_marks, 0, sizeof d->projectile_marks);
    d->health = 0;
    d->goes_on = 1;
    hit_select_box_set_row(double_, 0);
    boxed(double_, 34 + level_of(double_));
    fighter_shot_take_look(double_, owner);
    for (float& v : d->scale)
        v = 1.0f;
    d->x_fixed = p->x_fixed;
    // Just a starting height; double_main replaces it with a place on the circle from its first
    // running tick.
    d->y_fixed = fighter_fixed_add(p->y_fixed, 144 * 0x10000);
    d->depth_fixed = p->depth_fixed;
    d->draw_group = 2;
    d->active = p->active;
    const uint8_t reach[4] = {64, 64, 128, 128};
    memcpy(d->view_reach, reach, sizeof reach);
    d->blend_source = 4;
    d->blend_destination = 5;
}

// A place circling the fighter at angle: 112 to either side, 128 up and 48 more or less.
void circle_place(int32_t* x, int32_t* y, Fighter* owner, uint16_t angle) {
    // The sideways and vertical swings read the sine at different phases, which makes a loop and
    // not a line. The height of 128 follows the fighter's scale, while the swings of 112 and 48 do
    // not.
    const FighterView* p = fv(owner);
    const int32_t across = int32_t(int64_t(112) * gmath_quick_sine(angle));
    *x = fighter_fixed_add(p->x_fixed, by_facing(p->faces_right, across));
    *y = fighter_fixed_add(fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(128.0f, p->scale[1])),
                           int32_t(int64_t(48) * gmath_quick_sine(uint16_t(0x2000 - angle))));
}

int circling_goes_on(Fighter* owner, uint8_t r2) {
    // The fighter has to be in the expected state and on a frame with a negative mark, so its
    // animation decides when the circling stops. The special flag ends it at once.
    const FighterView* p = fv(owner);
    return fighter_levels_are(owner, 0, r2) && p->frame_mark < 0 && !p->special_move_flag;
}

void double_main(Fighter* double_, Fighter* owner) {
    FighterView* d = fv(double_);
    if (!circling_goes_on(owner, 7)) {
        // Leads to double_end on the next run, which in turn leads to the freeing step.
        ++d->state[0];
        d->state[1] = 0;
        return;
    }
    // The angle grows by 2048 a tick and wraps at 65536, so it is back at 0 after 32 ticks: the
    // double may strike once in a lap.
    if (d->action_timer == 0) {
        d->collides = 1;
        d->attack_spent = 0;
    }
    // Added as unsigned 16 bits, so the angle wraps round instead of overflowing the signed field.
    d->action_timer = int16_t(uint16_t(d->action_timer) + 2048);
    circle_place(&d->x_fixed, &d->y_fixed, owner, uint16_t(d->action_timer));
}

void double_end(Object* object) {
    ++fv(fighter_as_shot(object))->state[0];
}

// Indexed by the shot's number: 0 the companion, 1 the double. The four entries are init, main,
// end and free, and the end routines advance by raising state[0].
const ObjectStepTable companion_steps[] = {
    {fighter_shot_init_step<companion_init>, fighter_shot_step<companion_main>, companion_end,
     obj_step_free_shot},
    {fighter_shot_init_step<double_init>, fighter_shot_step<double_main>, double_end, obj_step_free_shot}};
ModuleTableLog companion_log{"fighter 39's companion", 0};
ModuleTableLog companion_numbers_log{"fighter 39's companion numbers", 0};

// The order of tests matters: the owner is checked before anything reads it, and the number before
// it picks a step table.
void fighter39_companion(Object* object, uint32_t) {
    Fighter* companion = fighter_as_shot(object);
    if (fighter_shot_owner_gone(companion)) return;
    Fighter* owner = fighter_shot_owner(companion);
    FighterView* c = fv(companion);
    if (c->number > 1) {
        fighter_table_index_refused(&companion_numbers_log, c->number, 2, "nothing runs");
        return;
    }
    // Runs ahead of the flash test, so the companion's visibility keeps up with the fighter's even
    // while a flash holds its actions. The double is left out.
    if (c->number == 0) {
        const FighterView* p = fv(owner);
        c->active = p->stun_effect_shown == 5 ? 0 : p->active;
        c->custom_combo_time = p->custom_combo_time;
    }
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&companion_steps[c->number], object, &companion_log);
}

// ---------------------------------------------------------------- kind 261: the effects

ModuleTableLog effect_log{"fighter 39's effects", 0};
ModuleTableLog effect_numbers_log{"fighter 39's effect numbers", 0};

// Relies on fighter39_spawn_companion keeping the companion in projectile when the double is made.
// It can be null, so callers test it before using it.
Fighter* companion_of(Fighter* owner) {
    return static_cast<Fighter*>(fv(owner)->projectile);
}
void free_effect(Object* object) {
    view(object)->active = 0;
    obj_free(object);
}

// The init every number shares: the fighter's graphics, a kept animation, its scale and colour.
void effect_look(Object* object, Fighter* owner, uint32_t animation) {
    ObjectView* o = view(object);
    // Moves the object from init to main. All cases of effect_init come through here; one that did
    // not would leave the effect in its init step.
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    fighter_object_animation(object, owner, animation);
    fighter_object_follow(object, owner, FighterObjectLook{0, 0, 0});
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    o->faces_right = fv(owner)->faces_right;
    o->active = 1;
    o->blend_source = 4;
    o->blend_destination = 1;
}
void reach(Object* object, uint8_t a, uint8_t b) {
    const uint8_t bytes[4] = {a, a, b, b};
    memcpy(view(object)->view_reach, bytes, sizeof bytes);
}
// The fade: 10 frames, the first colour value down 0.1 a frame, then hidden and freed.
int fade(Object* object) {
    ObjectView* o = view(object);
    // The first call starts the countdown. A stage of 1 also keeps effect_main from following the
    // companion again, so a fade once begun runs to its end.
    if (o->stage == 0) {
        o->stage = 1;
        o->timer = 10;
    }
    o->colour[0] -= 0.1f;
    // Nine calls return 0 and the tenth frees the object, after ten drops of 0.1; the object must
    // not be used after a result of 1.
    if (--o->timer > 0) return 0;
    free_effect(object);
    return 1;
}

void trail_init(Object* object, Fighter* owner, uint32_t animation) {
    effect_look(object, owner, animation);
    view(object)->draw_flags = fv(owner)->draw_mode | 0x20;
    view(object)->draw_group = 1;
    reach(object, 16, 64);
}

void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    Fighter* companion = companion_of(owner);
    switch (o->number) {
    case 0:
    case 1:
        trail_init(object, owner, 2);
        if (companion) fighter_object_take_place(object, companion);
        return;
    case 2:
        trail_init(object, owner, 3);
        if (companion) fighter_object_take_place(object, companion);
        // The shadow takes x from the companion but lies on the floor, also while the companion is
        // in the air.
        o->place_y = uint32_t(uint16_t(floor_of(owner))) << 16;
        // Starts flat; effect_main grows it.
        o->scale[1] = 0.0f;
        return;
    case 3: {
        // Items 0, 1 and 2 use animations 6, 7 and 8 and stand 0, 16 and 32 pixels ahead of the
        // companion, scaled with the fighter.
        effect_look(object, owner, 6 + o->item);
        if (companion) fighter_object_take_place(object, companion);
        const int32_t ahead = fighter_scaled_pixels(16.0f * float(o->item), fv(owner)->scale[0]);
        o->place_x =
            uint32_t(fighter_fixed_add(int32_t(o->place_x), by_facing(fv(owner)->faces_right, ahead)));
        return;
    }
    case 4:
        effect_look(object, owner, 1);
        o->draw_group = 3;
        o->draw_order = -1;
        // Replaces the value effect_look has just set, so it has to come after that call.
        o->blend_destination = 5;
        fighter_object_take_place(object, owner);
        o->place_y = uint32_t(
            fighter_fixed_add(int32_t(o->place_y), fighter_scaled_pixels(144.0f, fv(owner)->scale[1])));
        return;
    default: // 5
        effect_look(object, owner, 5);
        if (companion) {
            fighter_object_take_place(object, companion);
            // The after-image copies the companion's facing, which can differ from the fighter's
            // facing set by effect_look.
            o->faces_right = fv(companion)->faces_right;
        }
        return;
    }
}

void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    Fighter* companion = companion_of(owner);
    // With no companion the action reads 0xFF, which matches no test below, so the trails go
    // straight to their fade.
    const uint8_t action = companion ? action_of(companion) : 0xFF;
    const int marked = companion && fv(companion)->frame_mark != 0;
    switch (o->number) {
    case 0:
    case 1:
        // Follows the companion while it is in the lunge, action 5, on a marked frame. The first
        // tick that fails the test starts the fade, and later marks do not bring the trail back.
        if (o->stage == 0 && action == 5 && marked) {
            fighter_object_take_place(object, companion);
            anim_step_object(object);
            return;
        }
        fade(object);
        return;
    case 2:
        if (o->stage == 0 && action == 6 && marked) {
            fighter_object_take_place(object, companion);
            o->place_y = uint32_t(uint16_t(floor_of(owner))) << 16;
            anim_step_object(object);
            // Grows by 0.05 a tick on frames without a cue and stops soon after passing 1.2, some
            // 24 ticks from flat.
            if (o->frame_cue == 0 && o->scale[1] <= 1.2f) o->scale[1] += 0.05f;
            return;
        }
        fade(object);
        return;
    case 3:
        anim_step_object(object);
        if (fighter_object_animation_ended(object)) free_effect(object);
        return;
    case 4: {
        if (!circling_goes_on(owner, 8)) {
            free_effect(object);
            return;
        }
        // 4096 a tick makes a lap of 16 ticks, twice as fast as the double. The angle stands still
        // while the fighter is in hit-stop.
        if (!fv(owner)->hit_freeze) o->timer = int16_t(uint16_t(o->timer) + 4096);
        int32_t x, y;
        circle_place(&x, &y, owner, uint16_t(o->timer));
        o->place_x = uint32_t(x);
        o->place_y = uint32_t(y);
        anim_step_object(object);
        return;
    }
    default: // 5
        anim_step_object(object);
        if (fighter_object_animation_ended(object)) free_effect(object);
        return;
    }
}

const ObjectStepTable effect_steps = {effect_init, effect_main, obj_step_free, obj_free};

// Nothing runs without an owner. The special flag frees the effect at once with no fade, and a
// flash holds it still.
void fighter39_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (fv(owner)->special_move_flag) {
        obj_free(object);
        return;
    }
    // effect_init and effect_main treat their default case as number 5, so larger numbers have to
    // be turned away here.
    if (view(object)->number > 5) {
        fighter_table_index_refused(&effect_numbers_log, view(object)->number, 6, "nothing runs");
        return;
    }
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&effect_steps, object, &effect_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter39_effect}, {COMPANION_KIND, fighter39_companion}};

// An order to the companion (moves 3, 4, 5): the command, the companion free and the
// permission; facing the opponent unless told otherwise.
int order_start(Fighter* fighter, uint32_t n, const uint16_t* steps, int turns) {
    FighterView* f = fv(fighter);
    // cmd_match comes first and so runs on each call, even while the companion is busy; a busy
    // companion then refuses the move.
    if (!cmd_match(fighter, move_input(fighter, n), steps) || !fighter39_companion_free(fighter) ||
        !fighter_may_start_special(fighter))
        return 0;
    fighter_mark_special_start(fighter);
    if (turns) face_opponent(fighter);
    f->move_number = uint16_t(n);
    f->attacking = 1;
    // companion_react copies this strength to the companion when the order is taken, so it has to
    // be set before the animation shows the order.
    cmd_take_kick_strength(fighter, move_input(fighter, n));
    return 1;
}

} // namespace

// ---------------------------------------------------------------- the slots and helpers

int fighter39_hold_hits(Fighter* fighter, int32_t entry) {
    // Shared by both holds. The caller sets action_timer beforehand: with 8, seven cues hit and
    // the eighth returns 1 with the step already advanced, leaving the closing animation and throw
    // to the caller.
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) return 0;
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer <= 0) {
        next(fighter);
        gsnd_fighter_common_sound(fighter, 53);
        gsnd_fighter_common_sound(fighter, 5);
        effect_impact_pair(fighter, -48, 0);
        return 1;
    }
    // Cue 2 shows the impact at -48 and any other cue at 48, so the animation picks the side of
    // each blow.
    effect_impact_pair(fighter, f->frame_cue == 2 ? -48 : 48, 0);
    // Cleared so that one cue counts as one hit.
    f->frame_cue = 0;
    throw_hit(fighter, entry);
    gsnd_fighter_common_sound(fighter, 53);
    gsnd_fighter_common_sound(fighter, 5);
    return 0;
}

Fighter* fighter39_spawn_companion(Fighter* fighter, uint8_t number) {
    FighterView* f = fv(fighter);
    // Kept because the spawn writes the new shot into projectile. Without putting it back, the
    // double would be taken for the companion by companion_of and fighter39_companion_free.
    void* companion = f->projectile;
    Fighter* made =
        fighter_shot_spawn_with(fighter, COMPANION_KIND, number, FighterShotOptions{.counted = 0});
    if (number != 0) f->projectile = companion; // only the companion is kept as the projectile
    return made;
}

Object* fighter39_spawn_effect(Fighter* fighter, uint8_t number, uint8_t item) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, number);
    // effect_init reads the item for number 3, so it is stored before the effect first runs. With
    // no object to be had the result is null and nothing is stored.
    if (object) view(object)->item = item;
    return object;
}

// Free means idle or walking, the two lowest actions and the ones that read orders. With no
// companion at all the answer is 0, so its moves are refused.
int fighter39_companion_free(Fighter* fighter) {
    Fighter* companion = static_cast<Fighter*>(fv(fighter)->projectile);
    return companion && fv(companion)->shot_picture <= WALK;
}

void fighter39_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter39_spawn_companion(fighter, 0);
}

void fighter39_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Tested first, ahead of move 3 whose motion it contains. It needs the companion free on top
    // of the meter and the permission, and a refusal falls through to the commands below.
    if (cmd_match(fighter, move_input(fighter, 7), companion_super_command) &&
        fighter_meter_allows_super(fighter) && fighter39_companion_free(fighter) &&
        fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 7;
        f->attacking = 1;
        cmd_take_kick_level(fighter, move_input(fighter, 7));
        return;
    }
    if (cmd_check_super(fighter, 6, grab_super_command, 0, cmd_take_punch_level)) return;
    // Tested before the charged dash, since both commands finish with back, then forward and a
    // punch, and one input could fit either.
    if (cmd_check_special(fighter, 2, grab_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 1, cmd_match_charge, charge_command, cmd_take_punch_strength))
        return;
    // Moves 3 and 5 turn the fighter to the opponent; move 4 keeps its facing, as its last
    // argument says.
    if (order_start(fighter, 3, order3_command, 1)) return;
    if (order_start(fighter, 4, order4_command, 0)) return;
    if (order_start(fighter, 5, order5_command, 1)) return;
    // The last of the specials, so a punch that completes a motion goes to that motion before the
    // mash is looked at.
    if (cmd_check_special_custom(fighter, 0, cmd_match_mash, mash_command, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 8)) return;
    cmd_check_counter_attack(fighter, 9);
}

void fighter39_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

int fighter39_cpu_move_ready(Fighter* fighter) {
    const uint16_t move = fv(fighter)->move_number;
    // The same four moves that a player is refused while the companion is busy.
    if ((move == 3 || move == 4 || move == 5 || move == 7) && !fighter39_companion_free(fighter)) return 0;
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

// Nothing else here refers to moves, moves_log, throw_steps or throw_steps_log, so look at this
// macro before renaming one of them.
FIGHTER_MOVE_AND_THROW_SLOTS(39)

void fighter39_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // The opponent's character picks the table and the step number runs within it. The two special
    // intros do not test winner_side, so they play for the winner as well; the plain one skips
    // itself then.
    switch (fv(fighter_other(fighter))->character) {
    case 21:
        fighter_run_table(intro21, r3, &intro_log, fighter);
        return;
    case 35:
        fighter_run_table(intro35, r3, &intro_log, fighter);
        return;
    default:
        fighter_run_table(plain_intro, r3, &intro_log, fighter);
        return;
    }
}

void fighter39_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter39_descriptor =
    FIGHTER_DESCRIPTOR(39, fighter39_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter39_module = fighter_module(39, &fighter39_descriptor, kinds);
