// Fighter 26, a grappler: a ground kick and its air form, a punch dash and a punch run-and-grab
// with follow-ups entered while they connect, a punch grab, a kick catch, a kick grab, the taunt,
// the guard counter's dash, two supers that end in holds (a leaping grab and a leap that grabs on
// landing), the throw, intros that answer fighters 12, 13, 15 and 25, a win pose that may walk
// up to the opponent first, and one object kind: 195 (effect pieces made by codes, some by the
// animation frames' marks).
#include "game/fighters/modules/fighter26.h"
#include "game/effects/effects.h"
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
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The same number registers the pieces' routine in the kinds table and is passed to
// fighter_object_spawn, so the two uses must stay equal or a spawned piece would not reach its
// routine.
enum : uint32_t { EFFECT_KIND = 195 };
// 99 also lies in the range from 43 up that fighter26_effect_by_code accepts as a piece number, so
// code that reads a frame mark must rule out MARK_USED before passing it on.
enum : uint8_t {
    MARK_USED = 99,  // a frame mark already acted on
    MARK_PIECES = 43 // pieces from this number up follow the owner's kept effect
};

ModuleTableLog strength_log{"fighter 26's strengths", 0};
// The input records are taken as one array of CommandInput and n is not checked. This module asks
// for record 0 (the two kick moves), 11 and 12 (the two follow-ups).
CommandInput* move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}
// The result is added to a base number to pick an animation, a grab or a blow, so each base owns a
// run of consecutive numbers. The animations at 21 + strength, for example, are followed directly
// by those at 24 + strength.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
Fighter* opponent(Fighter* fighter) {
    return fighter_other(fighter);
}
// A row by strength; a strength above 2 leaves the value as it was.
template <typename T, uint32_t N> void by_strength(T& value, const T (&row)[N], Fighter* fighter) {
    // T is deduced from both the value and the row, so a table must have exactly the type of the
    // field it fills: run_frames and dash_frames are uint8_t because fighter26_count is. A table
    // of another type does not compile.
    if (fv(fighter)->attack_strength < N) value = row[fv(fighter)->attack_strength];
}

// ---------------------------------------------------------------- command data and tables

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// cmd_match gets a bare pointer with no length, so each list must carry its own end: the last
// direction has STEP_THEN_BUTTON set and the button group follows it. The last three directions
// and the button here are the whole of list_f, which is why this list has to be tried first.
const uint16_t list_b[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    KICKS};
const uint16_t list_c[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t list_d[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// Serves two commands through separate input records: move 9 from the ground, and the follow-up
// that turns a connected move 4 into move 11.
const uint16_t list_e[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_f[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_g[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t list_h[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// Turns a connected move 5 into move 12. It is matched on record 12 while move 5 runs and starts
// nothing by itself.
const uint16_t list_i[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};

// At or beyond the distance for the strength the far version of the punch is chosen, nearer than
// that the close one.
const uint16_t punch_distances[] = {32, 46, 56};
const uint16_t kick_distances[] = {48, 48, 52};
// Speeds are in 16.16 fixed point, as positions are (x_fixed >> 16 is the whole coordinate), so
// these are 8, 9 and 10 units a frame.
const int32_t dash_speeds[] = {0x80000, 0x90000, 0xA0000};
const uint8_t dash_frames[] = {20, 23, 26};
const int32_t run_speeds[] = {0x70000, 0x78000, 0x80000};
const uint8_t run_frames[] = {52, 55, 58};
const int32_t leap_speeds[] = {0x50000, 0x70000, 0x90000};
// Sixteen draws onto six poses: 0 to 3 come up three times each, 4 and 5 twice. Poses 0, 2 and 4
// walk up to the opponent first, which makes eight of the sixteen draws.
const uint8_t win_poses[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_log{"fighter 26's win poses", 0};

// Shared by the special moves that catch the opponent, at the moment their check or blow succeeds.
// Move 10 calls it a second time at the top of its jump.
void hold_start(Fighter* fighter) {
    throw_hold_start(fighter, opponent(fighter));
    gsnd_own54_common79_43(fighter);
}
// The leap: speeds stored for facing right, then mirrored; airborne when told.
void leap(Fighter* fighter, int32_t vx, int32_t vy, int32_t ay, int airborne) {
    // The motion is given as x speed, x acceleration, y speed, y acceleration. Mirroring must come
    // after it is stored, since it works on the stored x speed; a negative vx is therefore a leap
    // backward whichever way the fighter faces.
    fighter_set_motion(fighter, {vx, 0, vy, ay});
    if (airborne) fv(fighter)->airborne = 1;
    fighter_mirror_speed_x(fighter);
}
// Tests for one cue and clears it, so an animation frame that lasts several game frames acts once.
// The clearing also matters to steps that advance the animation only while frame_cue is 0: a cue
// left in place would hold them on that frame.
int take_cue(Fighter* fighter, uint8_t cue) {
    if (fv(fighter)->frame_cue != cue) return 0;
    fv(fighter)->frame_cue = 0;
    return 1;
}
void land_on_floor(Fighter* fighter) {
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
}
void turn_round(Fighter* fighter) {
    // The flip relies on faces_right being exactly 0 or 1.
    fv(fighter)->faces_right ^= 1;
}
// The piece of the frame's mark, made once (the mark is then set to 99).
void effect_by_mark(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t mark = f->frame_mark;
    // A frame without a mark clears the shown effect; a used mark leaves it alone. With mark 50,
    // the first call makes piece 50, stores 50 as shown and turns the mark into 99; later calls on
    // that frame see 99 and make nothing, and the shown number stays 50.
    if (!mark) {
        f->fighter26_effect_shown = 0;
        return;
    }
    if (mark != MARK_USED) {
        fighter26_effect_by_code(fighter, mark);
        f->fighter26_effect_shown = mark;
    }
    f->frame_mark = MARK_USED;
}
// next moves on to the following routine of the move's step table, while go(fighter, n) jumps to
// entry n. The special moves and the throw take their animations from set 2, the intros and the
// win pose from set 0.
void start_animation(Fighter* fighter, uint32_t n) {
    next(fighter);
    anim_set_fighter(fighter, 2, n);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    // The step advances before the strength is tested, so a strength above 2 starts no new attack
    // but still reaches the attack step.
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // Attacks are numbered in pairs, close then far. Strength 1 at distance 45 gives 2, at
    // distance 46 it gives 3; the three punches take 0 to 5.
    fighter_start_attack(fighter, 2u * s + (f->distance >= punch_distances[s] ? 1 : 0));
}
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // The kicks follow the punches, from 6 to 11: strength 2 at distance 52 gives 6 + 4 + 1 = 11.
    fighter_start_attack(fighter, 6u + 2u * s + (f->distance >= kick_distances[s] ? 1 : 0));
}
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 26's normals", 0};

// ---------------------------------------------------------------- moves 0-2

void kick_start(Fighter* fighter) {
    // Sets how many times the kick's animation plays, strength + 1, and where the move goes:
    // strength 2 goes through the hop (steps 1 and 2), the others jump straight to kick_wait at
    // step 3.
    FighterView* f = fv(fighter);
    fighter_meter_gain(fighter, 4);
    f->action_timer = int16_t(f->attack_strength + 1);
    anim_set_fighter(fighter, 2, strength(fighter));
    go(fighter, f->attack_strength == 2 ? 1 : 3);
}
void kick_hop(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    fv(fighter)->airborne = 1;
    // 4 units a frame forward with a slight drag, and 4 up losing half a unit a frame. The step
    // that follows flies this motion until the floor is reached.
    fighter_set_motion(fighter, {0x40000, -0x1000, 0x40000, -0x8000});
    fighter_mirror_speed_x(fighter);
    next(fighter);
}
void kick_hop_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The animation moves on in the air just while the frame carries cue 1; any other frame is
    // held until the landing.
    if (f->frame_cue == 1) anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->airborne = 0;
    gsnd_common64_65(fighter);
    fighter_snap_to_floor(fighter);
    // Cutting the frame's time to 1 just before the step below keeps the frame held in the air
    // from running out its full time on the ground.
    f->frame_timer = 1;
    fighter_nudge_forward(fighter, 18);
    anim_step_fighter(fighter);
}
void kick_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The timer drops only on frames where the animation has ended, since && skips the decrement
    // otherwise. Strength 0 starts at 1 and leaves at the first end; strength 2 starts at 3 and
    // leaves at the third. The closing animation gets its first step in the same frame.
    if (fighter_animation_ended(fighter) && --f->action_timer <= 0)
        start_animation(fighter, strength(fighter) + 3);
    anim_step_fighter(fighter);
}
// Strength 2 runs steps 0, 1, 2, 3, 4; the other strengths run 0, 3, 4.
const FighterRoutine move0[] = {kick_start, kick_hop, kick_hop_fall, kick_wait, fighter_step_then_stand};

// No motion is set here: the move is started in the air, and air_kick_fall goes on with the speeds
// the fighter already has.
void air_kick_start(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
    start_animation(fighter, strength(fighter) + 6);
}
// The animation is stepped before the landing test, so the landing frame leaves with the landing
// animation (12 + strength) set and not yet stepped.
void air_kick_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    land_on_floor(fighter);
    start_animation(fighter, strength(fighter) + 12);
}
const FighterRoutine move1[] = {air_kick_start, fighter_step_until_cue_clear, air_kick_fall,
                                fighter_step_then_stand};

void taunt_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    fv(fighter)->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    start_animation(fighter, 15);
}
const FighterRoutine move2[] = {taunt_start, fighter_step_then_stand};

// ---------------------------------------------------------------- move 3, the leaping grab super

void super_start_anim(Fighter* fighter, uint32_t n) {
    fv(fighter)->attacking = 0;
    // The meter is paid at the super's first step, so a grab that later misses has still cost it.
    fighter_meter_pay_super(fighter);
    start_animation(fighter, n);
}
void leap_grab_start(Fighter* fighter) {
    super_start_anim(fighter, strength(fighter) + 16);
}
// Stays on this step for as long as the frame shows cue 2, then takes down the flash that the step
// before put up and sets the long hit stop before the reach begins.
void flash_off_cue_2(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 2) return;
    next(fighter);
    fv(fighter)->super_flash = 0;
    hit_set_stop_long(fighter);
}
void leap_grab_reach(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    // The grab is tested once, on the frame where the cue is reached. A catch goes to the hold at
    // step 5; a miss goes to step 4, which hops back with animation 19 and stands up by itself
    // without running on into the hold.
    if (throw_check_ground(fighter, 39)) {
        hold_start(fighter);
        go(fighter, 5);
        return;
    }
    go(fighter, 4);
    anim_set_fighter(fighter, 2, 19);
    leap(fighter, -0x60000, 0x44000, -0x8000, 1);
}
// A backward hop after a miss: flies on frames of cue 16, else on the floor.
void hop_back(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 16) {
        fighter_update_object_move(fighter);
    } else {
        fighter_mark_nudge_backward(fighter);
        land_on_floor(fighter);
    }
    if (!fighter_animation_ended(fighter)) return;
    // The last frame may still be a cue 16 frame, on which the branch above has not cleared
    // airborne, so it is cleared again before standing.
    fv(fighter)->airborne = 0;
    fighter_return_to_stand(fighter);
}
void leap_grab_blow(Fighter* fighter) {
    stage_shake(0);
    // Blows 65 up by strength; the fall in leap_grab_drop uses 71 up, and the super of move 10
    // uses 68 up in between, so three strengths fit each run without overlap.
    throw_hit(fighter, int32_t(strength(fighter)) + 65);
    effect_impact_pair(fighter, 0, 0);
}
void leap_grab_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (take_cue(fighter, 1)) leap_grab_blow(fighter);
    // Starts the lift at 3.5 units a frame, straight up, with airborne left as it is. The rest of
    // this step still runs on the same frame, so the backward nudge and a cue 8 are not lost.
    if (take_cue(fighter, 10)) {
        next(fighter);
        leap(fighter, 0, 0x38000, -0x4000, 0);
    }
    fighter_mark_nudge_backward(fighter);
    if (take_cue(fighter, 8)) fighter_snap_to_floor(fighter);
}
void leap_grab_rise(Fighter* fighter) {
    // Motion first, then the animation, then the cues, so the cues acted on are those of the frame
    // just stepped to. Landing during the lift only snaps the fighter to the floor; it is cue 3
    // that ends the step, with a real leap that sets airborne.
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) fighter_snap_to_floor(fighter);
    anim_step_fighter(fighter);
    if (take_cue(fighter, 1)) leap_grab_blow(fighter);
    if (take_cue(fighter, 3)) {
        next(fighter);
        leap(fighter, -0x20000, 0x88000, -0x8000, 1);
    }
    if (take_cue(fighter, 8)) {
        fighter_snap_to_floor(fighter);
        leap_grab_blow(fighter);
    }
}
void leap_grab_drop(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        land_on_floor(fighter);
        effect_impact_pair(fighter, 0, 0);
        stage_shake(1);
        throw_hit(fighter, int32_t(strength(fighter)) + 71);
    }
    // A frame with any cue is held, also on the landing frame. If that cue is 5, it is still there
    // for leap_grab_toss, which looks for it before stepping the animation.
    if (fv(fighter)->frame_cue == 0) anim_step_fighter(fighter);
}
void leap_grab_toss(Fighter* fighter) {
    // take_cue clears the cue, which lets leap_grab_fall move the animation on: that step advances
    // only while the cue is 0.
    if (take_cue(fighter, 5)) {
        next(fighter);
        leap(fighter, 0x30000, 0xA0000, -0x8000, 1);
        throw_grab(fighter, strength(fighter) + 82);
    }
    anim_step_fighter(fighter);
}
void leap_grab_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) anim_step_fighter(fighter);
    effect_by_mark(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 20);
    // Cleared with the change to the landing animation, so the effect shown by the last airborne
    // frame does not carry over.
    f->fighter26_effect_shown = 0;
}
// A catch runs 0-3 and then 5-10; a miss runs 0-4. The go calls in leap_grab_reach name these
// positions, so inserting a step means changing them too.
const FighterRoutine move3[] = {leap_grab_start,
                                fighter_flash_at_cue_2_step<0, 58>,
                                flash_off_cue_2,
                                leap_grab_reach,
                                hop_back,
                                leap_grab_hold,
                                leap_grab_rise,
                                leap_grab_drop,
                                leap_grab_toss,
                                leap_grab_fall,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- the dashes and the follow-ups

// The follow-up of a connected move whose follow-up command came: the special state again, at
// its first step, strength 1.
void follow_up_switch(Fighter* fighter, uint16_t move) {
    FighterView* f = fv(fighter);
    // Both halves are needed: the flag is raised by fighter26_command_check when the command
    // comes, and connected must still be 1 when the move's own step asks. The fixed strength makes
    // the numbers of move 11 the same after any dash: its start animation is 64 + 1 = 65.
    if (!f->fighter26_follow_up || f->connected != 1) return;
    fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    f->attack_strength = 1;
}
void dust(Fighter* fighter, int32_t frames) {
    effect_slide_dust(fighter, frames);
    effect_dash_dust(fighter, fv(fighter)->faces_right);
}
// A dash (moves 4 and 13): slows at 6 frames left; ends when its frames ran out, or after more
// than 5 at the wall or pushing.
void dash_step(Fighter* fighter, uint32_t end_animation, int lands) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_mark_nudge_forward(fighter)) dust(fighter, 8);
    // Frames with a cue do not move the fighter and do not count against the dash's length.
    if (f->frame_cue) return;
    fighter_update_object_move(fighter);
    if (!f->fighter26_dust_done) dust(fighter, 8);
    // Counts the moving frames up while fighter26_count runs down. With 20 loaded, the 14th moving
    // frame leaves 6 and starts the braking, and the 20th ends the dash. A wall or the opponent
    // can end it from the sixth moving frame on.
    ++f->fighter26_steps;
    if (f->fighter26_count) --f->fighter26_count; // ends at 1 or below: a loaded state can carry 0
    // The dust above is laid on the first moving frame; this flag stops it from being laid again
    // on each later one.
    f->fighter26_dust_done = 1;
    if (f->fighter26_count == 6) {
        fighter_set_motion(fighter, {0x60000, -0x4000, 0, 0});
        fighter_mirror_speed_x(fighter);
        effect_slide_dust(fighter, 8);
    }
    if (f->fighter26_count != 0 && !(f->fighter26_steps > 5 && (f->at_wall || f->pushing))) return;
    next(fighter);
    // The punch dash clears airborne here, while the counter's dash passes 0 and leaves it as it
    // was.
    if (lands) f->airborne = 0;
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 2, end_animation);
}
void punch_dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->fighter26_steps = 0;
    f->fighter26_dust_done = f->fighter26_follow_up = 0;
    fighter_meter_gain(fighter, 4);
    // Seeded with the current speed because by_strength may leave it untouched; the whole motion
    // is then rewritten and mirrored for the facing.
    int32_t speed = f->speed_x;
    by_strength(speed, dash_speeds, fighter);
    fighter_set_motion(fighter, {speed, 0, 0, 0});
    by_strength(f->fighter26_count, dash_frames, fighter);
    fighter_mirror_speed_x(fighter);
    start_animation(fighter, strength(fighter) + 21);
}
void punch_dash(Fighter* fighter) {
    dash_step(fighter, strength(fighter) + 24, 1);
    // Asked after the dash step so that the switch to move 11 has the last word, even on the frame
    // where the dash ended and moved to its recovery.
    follow_up_switch(fighter, 11);
}
void punch_dash_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        // The request is dropped at the end of the recovery, and the return skips the switch
        // below, so a follow-up must come before the animation has ended.
        fv(fighter)->fighter26_follow_up = 0;
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    follow_up_switch(fighter, 11);
}
const FighterRoutine move4[] = {punch_dash_start, punch_dash, punch_dash_end};

void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Fixed values in place of the strength tables: 20 frames at 8 units, the same as the strength
    // 0 punch dash, with no meter gained.
    f->fighter26_count = 20;
    f->fighter26_steps = 0;
    f->fighter26_dust_done = 0;
    fighter_set_motion(fighter, {0x80000, 0, 0, 0});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 79);
}
void counter_dash(Fighter* fighter) {
    dash_step(fighter, 80, 0);
}
const FighterRoutine move13[] = {counter_start, counter_dash, fighter_step_then_stand};

// Move 5, the run-and-grab.
void run_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    fv(fighter)->fighter26_follow_up = 0;
    start_animation(fighter, strength(fighter) + 27);
}
void run_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Reset on each frame of the reach, so on the catch the dust counter starts at 0 and the run's
    // length is loaded over a clean count.
    f->fighter26_count = f->fighter26_steps = 0;
    if (!fighter_step_to_cue(fighter)) return;
    if (!throw_check_ground(fighter, uint8_t(strength(fighter) + 96))) {
        next(fighter);
        return;
    }
    go(fighter, 3);
    // Meter is gained on the catch, not on the attempt; a miss goes on to step 2 and recovers
    // without it.
    fighter_meter_gain(fighter, 4);
    hold_start(fighter);
    int32_t speed = f->speed_x;
    by_strength(speed, run_speeds, fighter);
    // Left unmirrored on purpose: the run moves through fighter_move_x_facing, which takes the
    // speed relative to the facing. Mirroring it as the dashes do would send a left-facing run the
    // wrong way.
    fighter_set_motion(fighter, {speed, 0, 0, 0});
    by_strength(f->fighter26_count, run_frames, fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 30);
}
void run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_mark_nudge_forward(fighter)) dust(fighter, 16);
    if (f->frame_cue != 2) return;
    fighter_move_x_facing(fighter);
    // Dust is laid again after each 12 moving frames.
    if (++f->fighter26_steps == 12) {
        f->fighter26_steps = 0;
        dust(fighter, 16);
    }
    // The old value is tested so that a count of 0 neither wraps to 255 nor runs on. Loaded with
    // 52, the 52nd moving frame finds 1 and ends the run; a wall ends it at once, with no minimum
    // as in dash_step.
    const uint8_t was = f->fighter26_count;
    if (was) --f->fighter26_count;
    if (was > 1 && !f->at_wall) return;
    next(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 33);
    // The slide into the throw: 5 units a frame losing a quarter each frame, so about 20 frames to
    // a stop. Again relative to the facing and not mirrored.
    f->speed_x = 0x50000;
    f->accel_x = -0x4000;
}
void run_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_mark_nudge_forward(fighter);
    // Once the braking has passed zero, speed and acceleration are both cleared before the move,
    // so the slide stops and does not turn into a growing drift backward.
    if (f->speed_x < 0) f->speed_x = f->accel_x = 0;
    fighter_move_x_facing(fighter);
    if (take_cue(fighter, 1)) {
        // Set by hand because the follow-up is accepted just while connected is 1: both the
        // command check and follow_up_switch test it. Until this cue, the command for move 12
        // raises no flag.
        f->connected = 1;
        throw_grab(fighter, strength(fighter) + 96);
        fv(opponent(fighter))->invulnerable = 1;
    }
    if (fighter_animation_ended(fighter)) {
        // Must be cleared before the switch below, which still runs on this frame; with the flag
        // left up, a fighter already sent back to standing would be thrown into move 12.
        f->fighter26_follow_up = 0;
        fighter_return_to_stand(fighter);
    }
    follow_up_switch(fighter, 12);
}
const FighterRoutine move5[] = {run_start, run_reach, fighter_step_then_stand, run, run_throw};

// ---------------------------------------------------------------- moves 6, 8, 9 and 11

void grab_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    // The strength does not change this move's animations (36, then 37); it picks the grab number,
    // 44 up, used for both the check and the throw.
    start_animation(fighter, 36);
}
void grab_reach(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    if (!throw_check_ground(fighter, uint8_t(strength(fighter) + 44))) {
        next(fighter);
        return;
    }
    fighter_meter_gain(fighter, 4);
    hold_start(fighter);
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 37);
}
void grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (take_cue(fighter, 1)) {
        next(fighter);
        // Marking the frame as used here keeps the block at the end from touching the shown effect
        // on the frame of the throw.
        f->frame_mark = MARK_USED;
        throw_grab(fighter, strength(fighter) + 44);
    }
    if (take_cue(fighter, 2)) fighter26_effect_by_code(fighter, 7);
    if (take_cue(fighter, 4)) {
        // Codes are not piece numbers below 4: code 2 makes piece 3, while code 6 makes piece 6.
        // These two sit on opposite sides of the opponent.
        fighter26_effect_by_code(fighter, 2);
        fighter26_effect_by_code(fighter, 6);
    }
    // Unlike effect_by_mark, this records the mark as shown without making a piece for it.
    if (f->frame_mark && f->frame_mark != MARK_USED) {
        f->fighter26_effect_shown = f->frame_mark;
        f->frame_mark = MARK_USED;
    } else if (!f->frame_mark) {
        f->fighter26_effect_shown = 0;
    }
}
const FighterRoutine move6[] = {grab_start, grab_reach, fighter_step_then_stand, grab_hold,
                                fighter_step_then_stand};

void catch_start(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
    fv(fighter)->counts_as_crouching = 1;
    start_animation(fighter, strength(fighter) + 38);
}
void catch_wait(Fighter* fighter) {
    // This catch is a blow that connects, not a throw check: the hit is seen through connected,
    // then turned into a hold at step 3. Without a hit the animation plays out and step 2
    // recovers.
    if (fv(fighter)->connected == 1) {
        hold_start(fighter);
        go(fighter, 3);
        anim_set_fighter(fighter, 2, 41);
    } else if (fighter_animation_ended(fighter)) {
        start_animation(fighter, 42);
    } else {
        anim_step_fighter(fighter);
        fighter_mark_nudge_forward(fighter);
    }
}
template <uint32_t GRAB, int BY_STRENGTH> void grab_on_cue(Fighter* fighter) {
    // Any cue will do, and it is not cleared. The animation is stepped on the same frame, so
    // hold_end begins on what follows the throw.
    if (fv(fighter)->frame_cue) {
        next(fighter);
        throw_grab(fighter, GRAB + (BY_STRENGTH ? strength(fighter) : 0));
    }
    anim_step_fighter(fighter);
}
// The hold's end: at the animation's end standing; else a step, cue 2 turning the fighter.
template <int BACK_NUDGE> void hold_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (take_cue(fighter, 2)) turn_round(fighter);
    if (BACK_NUDGE) fighter_mark_nudge_backward(fighter);
}
const FighterRoutine move8[] = {catch_start, catch_wait, fighter_step_then_stand, grab_on_cue<49, 1>,
                                hold_end<0>};

void kick_grab_start(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
    start_animation(fighter, strength(fighter) + 43);
}
void follow_grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->airborne = 0;
    // The move that led here left connected at 1. If it stayed, hold_or_recover would take the old
    // hit for a new one and start the hold on its first frame.
    f->connected = 0;
    fighter_snap_to_floor(fighter);
    fighter_meter_gain(fighter, 4);
    start_animation(fighter, strength(fighter) + 64);
}
// Shared by moves 9 and 11, which differ in their animation bases. A catch returns before
// stepping, so the hold's animation starts whole; on a miss the recovery animation is set and
// stepped once on the same frame.
template <uint32_t HOLD, uint32_t MISS> void hold_or_recover(Fighter* fighter) {
    if (fv(fighter)->connected == 1) {
        hold_start(fighter);
        go(fighter, 3);
        anim_set_fighter(fighter, 2, HOLD + strength(fighter));
        return;
    }
    if (fighter_animation_ended(fighter)) start_animation(fighter, MISS + strength(fighter));
    anim_step_fighter(fighter);
    fighter_mark_nudge_forward(fighter);
}
template <int FOLLOW_UP> void kick_grab_hold(Fighter* fighter) {
    if (take_cue(fighter, 3)) {
        // Move 9 lands a blow chosen by strength, 105 up, before the shake and the impact; the
        // follow-up lands the fixed blow 86 after them. Both then throw with grab 88 on cue 1.
        if (!FOLLOW_UP) throw_hit(fighter, int32_t(strength(fighter)) + 105);
        stage_shake(0);
        effect_impact_pair(fighter, 0, 0);
        if (FOLLOW_UP) throw_hit(fighter, 86);
    }
    if (take_cue(fighter, 1)) {
        next(fighter);
        throw_grab(fighter, 88);
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move9[] = {kick_grab_start, hold_or_recover<46, 49>, fighter_step_then_stand,
                                kick_grab_hold<0>, hold_end<1>};
const FighterRoutine move11[] = {follow_grab_start, hold_or_recover<67, 70>, fighter_step_then_stand,
                                 kick_grab_hold<1>, hold_end<1>};

// ---------------------------------------------------------------- move 10, the landing grab super

void landing_grab_start(Fighter* fighter) {
    super_start_anim(fighter, 52);
}
void landing_grab_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->airborne = 1;
    f->accel_x = 0;
    // Strength changes the forward speed alone (5, 7 or 9 units a frame), so height and time in
    // the air are the same for all three and the stronger leaps reach further. The mirroring must
    // follow the table lookup.
    by_strength(f->speed_x, leap_speeds, fighter);
    fighter_mirror_speed_x(fighter);
    f->speed_y = 0x60000;
    f->accel_y = -0x8000;
}
void landing_grab_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    // Frames with a cue play without moving the fighter, which holds the leap in place until the
    // cue has passed.
    if (fv(fighter)->frame_cue) return;
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    land_on_floor(fighter);
    // The grab is tried once, on the frame of the landing. A catch goes to step 6; a miss goes to
    // step 5, which plays animation 53 and stands.
    if (throw_check_ground(fighter, uint8_t(strength(fighter) + 57))) {
        hold_start(fighter);
        go(fighter, 6);
        anim_set_fighter(fighter, 2, strength(fighter) + 54);
        return;
    }
    go(fighter, 5);
    anim_set_fighter(fighter, 2, 53);
}
void landing_grab_hold(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        start_animation(fighter, 57);
        return;
    }
    if (take_cue(fighter, 2)) {
        stage_shake(0);
        throw_hit(fighter, int32_t(strength(fighter)) + 68);
        effect_impact_pair(fighter, -64, 0);
    }
    anim_step_fighter(fighter);
}
void landing_grab_lift(Fighter* fighter) {
    // The grab comes before the end test, so a cue on the animation's last frame still counts.
    if (fv(fighter)->frame_cue) throw_grab(fighter, strength(fighter) + 74);
    if (fighter_animation_ended(fighter)) {
        start_animation(fighter, strength(fighter) + 58);
        return;
    }
    anim_step_fighter(fighter);
}
void landing_grab_jump(Fighter* fighter) {
    if (fv(fighter)->frame_cue == 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    leap(fighter, 0x48000, 0x80000, -0x8000, 1);
}
void landing_grab_top(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    // Waits for the rise to end. The first falling frame starts a fresh hold and a second, lower
    // rise of 2 units a frame, so the jump climbs in two parts.
    if (fv(fighter)->speed_y >= 0) return;
    next(fighter);
    hold_start(fighter);
    fv(fighter)->effect_mark = 0;
    leap(fighter, 0x48000, 0x20000, -0x8000, 0);
}
void landing_grab_turn(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    // A rise of 0x20000 losing 0x8000 a frame stands at 0 after four frames, which still passes as
    // rising, and turns negative on the fifth. The vertical speed then restarts from 0 with the
    // same forward speed.
    if (fv(fighter)->speed_y >= 0) return;
    next(fighter);
    fighter_set_motion(fighter, {0x48000, 0, 0, -0x8000});
    fighter_mirror_speed_x(fighter);
}
void landing_grab_drop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    effect_by_mark(fighter);
    // Cue 3 freezes the fighter in the air while the animation and its effects go on; on other
    // frames he falls and effect_mark is kept cleared.
    if (f->frame_cue != 3) {
        f->effect_mark = 0;
        fighter_move_and_land_test(fighter);
    }
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land_on_floor(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 61);
    f->fighter26_effect_shown = 0;
}
void landing_grab_slam(Fighter* fighter) {
    if (take_cue(fighter, 1)) throw_grab(fighter, strength(fighter) + 79);
    if (take_cue(fighter, 2)) {
        // The two extra pieces come with strengths 1 and 2 alone. Codes 1 and 2 make pieces 2 and
        // 3.
        if (fv(fighter)->attack_strength >= 1) {
            fighter26_effect_by_code(fighter, 1);
            fighter26_effect_by_code(fighter, 2);
        }
        stage_shake(1);
        effect_dust_clouds(fighter, -72, 0);
        effect_impact_pair(fighter, -72, 0);
        throw_hit(fighter, int32_t(strength(fighter)) + 60);
    }
    if (take_cue(fighter, 3)) fighter26_effect_by_code(fighter, 4);
    fighter_step_then_stand(fighter);
}
// After the landing at step 4 the path splits: a miss takes step 5 and ends there, a catch starts
// at 6 and runs in order to 12. The go calls in landing_grab_fall depend on these positions.
const FighterRoutine move10[] = {landing_grab_start,     fighter_flash_at_cue_2_step<0, 58>,
                                 fighter_flash_end_step, landing_grab_leap,
                                 landing_grab_fall,      fighter_step_then_stand,
                                 landing_grab_hold,      landing_grab_lift,
                                 landing_grab_jump,      landing_grab_top,
                                 landing_grab_turn,      landing_grab_drop,
                                 landing_grab_slam};

// ---------------------------------------------------------------- move 12, the jumping grab

void jump_grab_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    fighter_meter_gain(fighter, 4);
    leap(fighter, 0x40000, 0xA0000, -0x8000, 1);
    start_animation(fighter, 73);
}
void jump_grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cue 1 frames are the crouch before the jump: the speeds set at the start are kept but not
    // yet used, and airborne waits for the first moving frame.
    if (f->frame_cue != 1) {
        fighter_update_object_move(fighter);
        f->airborne = 1;
    }
    // Tested on each frame that shows cue 2, so the grab has a window and not a single chance. A
    // catch replaces the jump by a straight rise of 7 units a frame.
    if (f->frame_cue == 2 && throw_check_special_any(fighter, 87)) {
        hold_start(fighter);
        go(fighter, 3);
        fighter_set_motion(fighter, {0, 0, 0x70000, -0x8000});
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 2, 74);
        return;
    }
    // Without a catch the jump goes on until it starts to fall. At 10 units a frame losing half,
    // 20 frames bring the speed to 0 and the next one makes it negative, which starts the miss at
    // step 2.
    if (f->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    start_animation(fighter, 75);
}
void jump_grab_miss(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 20);
    fighter_return_to_stand(fighter);
}
void jump_grab_land(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        land_on_floor(fighter);
        stage_shake(1);
        effect_impact_pair(fighter, 0, 0);
    }
    // Cue 1 holds the frame during the fall; the test runs on the landing frame as well.
    if (fv(fighter)->frame_cue != 1) anim_step_fighter(fighter);
}
void jump_grab_toss(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 3) return;
    next(fighter);
    leap(fighter, -0x60000, 0x44000, -0x8000, 0); // the hop back leaves airborne as the landing left it
    throw_grab(fighter, 87);
    anim_set_fighter(fighter, 2, 76);
}
void jump_grab_hop(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 16) {
        fighter_update_object_move(fighter);
    } else {
        fighter_mark_nudge_backward(fighter);
        fighter_snap_to_floor(fighter);
    }
    // Cue 3 frames have just been snapped to the floor by the branch above and are then moved, so
    // the hop sets off from floor level.
    if (fv(fighter)->frame_cue == 3) fighter_update_object_move(fighter);
    if (!fighter_animation_ended(fighter)) return;
    land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 20);
    fighter_return_to_stand(fighter);
}
const FighterRoutine move12[] = {jump_grab_start, jump_grab_reach, jump_grab_miss,
                                 jump_grab_land,  jump_grab_toss,  jump_grab_hop};

FighterMovesLog moves_log{"fighter 26", 0, 0};
// Indexed by Fighter.move_number, so the positions must agree with the numbers given in
// fighter26_command_check and follow_up_switch. Number 7 has no steps.
const FighterMove moves[] = {fighter_move(move0),  fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3),  fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6),  FIGHTER_NO_MOVE,      fighter_move(move8),
                             fighter_move(move9),  fighter_move(move10), fighter_move(move11),
                             fighter_move(move12), fighter_move(move13)};

// Follows the moves table row by row. The computer never plans 7, which does not exist, nor 11, 12
// and 13, which come out of another move or the guard counter.
const uint8_t cpu_ready[] = {READY_ANY_TIME, READY_IN_AIR,   READY_STOPS_ATTACK, READY_SUPER,
                             READY_ANY_TIME, READY_ANY_TIME, READY_ANY_TIME,     READY_NEVER,
                             READY_ANY_TIME, READY_ANY_TIME, READY_SUPER,        READY_NEVER,
                             READY_NEVER,    READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 26's computer answers", 0};

// ---------------------------------------------------------------- the throw

void throw_start(Fighter* fighter) {
    // A non-zero throw_kind turns the fighter round before the throw and selects animation 78 and
    // grab 64; throw_end turns him back on cue 2, so the two flips cancel.
    if (fv(fighter)->throw_kind) turn_round(fighter);
    start_animation(fighter, fv(fighter)->throw_kind ? 78 : 77);
}
void throw_grab_step(Fighter* fighter) {
    if (fv(fighter)->frame_cue == 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    if (fv(fighter)->throw_kind) {
        throw_grab(fighter, 64);
        return;
    }
    effect_hit_sparks_light(fighter, -50, 82);
    throw_grab(fighter, 63);
}
void throw_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    // throw_kind is tested first, so for the other throw a cue 2 is left unconsumed.
    if (fv(fighter)->throw_kind && take_cue(fighter, 2)) turn_round(fighter);
}
const FighterRoutine throw_steps[] = {throw_start, throw_grab_step, throw_end};
ModuleTableLog throw_steps_log{"fighter 26's throw steps", 0};

// ---------------------------------------------------------------- intros and the win

// The slide-in intros: slid back against the facing at each cue, by the cue or by a fixed step.
template <int32_t STEP> void intro_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        fighter_set_levels(fighter, 1, 0, 0, 0);
        f->in_intro = 0;
        f->effect_mark = 0;
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    // With STEP 0 the cue itself is the distance, so a cue of 6 slides the fighter 6 units back;
    // with STEP 47 any cue slides him 47. The cue is then cleared, or a frame lasting several game
    // frames would slide him on each.
    fighter_nudge_forward(fighter, -(STEP ? STEP : int32_t(f->frame_cue)));
    f->frame_cue = 0;
}
template <int32_t IN, uint32_t ANIMATION> void intro_slide_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->effect_mark = 1;
    // Sets the fighter forward of his place before the first frame; the slides at the cues then
    // carry him back.
    fighter_nudge_forward(fighter, IN);
    anim_set_fighter(fighter, 0, ANIMATION);
}
void intro25_start(Fighter* fighter) {
    next(fighter);
    fighter26_effect_by_code(fighter, 5);
    anim_set_fighter(fighter, 0, 83);
}
const FighterRoutine intro_against_12[] = {intro_slide_start<48, 85>, intro_slide<0>};
const FighterRoutine intro_against_13[] = {intro_slide_start<45, 82>, intro_slide<47>};
const FighterRoutine intro_against_25[] = {intro25_start, fighter_intro_step};
const FighterRoutine intro_plain[] = {fighter_pose_anim_36, fighter_intro_step};
ModuleTableLog intro_log{"fighter 26's intro steps", 0};

// The pose is looked up again from the draw each time and not stored, so the choice and the end of
// the walk agree as long as win_pose_draw is not changed between them.
uint8_t win_pose(Fighter* fighter) {
    return fighter_table_value(win_poses, fv(fighter)->win_pose_draw, &win_log);
}
void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Forces draw 1, which is pose 1: no walk, straight to animation 45.
    if (game_state_view()->controls_frozen) f->win_pose_draw = 1;
    const uint8_t v = win_pose(fighter);
    if (v == 0 || v == 2 || v == 4) {
        go(fighter, 3);
        anim_set_fighter(fighter, 0, 2);
        return;
    }
    go(fighter, 4);
    anim_set_fighter(fighter, 0, 44u + v);
}
void win_walk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int32_t x = f->x_fixed >> 16, other = fv(opponent(fighter))->x_fixed >> 16;
    // The walk ends within 56 units of the opponent or past him. Facing right with the opponent at
    // 300, the bound is 244: from 235 the fighter goes 238, 241, 244 and the next frame starts the
    // pose.
    const int near = f->faces_right ? x >= other - 56 : x <= other + 56;
    if (near) {
        next(fighter);
        anim_set_fighter(fighter, 0, 44u + win_pose(fighter));
    } else {
        fighter_nudge_forward(fighter, 3);
    }
    anim_step_fighter(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_walk, fighter_step_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 26's win pose", 0};

// ---------------------------------------------------------------- kind 195: effect pieces

// Whether the owner still fights (its routine level 0 or level 1 is 1).
int owner_fights(const FighterView* p) {
    return p->state[0] == 1 || p->state[1] == 1;
}
int16_t truncated(float value) {
    // Cuts toward zero, so 57.6 gives 57 and -57.6 gives -57.
    return int16_t(int32_t(value));
}
void piece_end(ObjectView* o) {
    // The piece stops being active now, but is freed by the next entry of its step table the next
    // time its routine runs.
    o->active = 0;
    ++o->substate;
}

// The fields every piece below 43 takes from its owner at its first step.
void piece_common(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    // Advancing first is what makes this initialisation run once.
    ++o->substate;
    o->graphics = p->graphics;
    fighter_object_take_place(object, owner);
    // The size is taken from the piece, so the owner's scale must be at least as large.
    memcpy(o->scale, p->scale, sizeof o->scale);
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->draw_flags = p->draw_mode | 0x20u;
    o->colour[0] = 1.0f;
    o->speed[0] = o->speed[1] = 0.0f;
    o->blend_source = 4;
    o->blend_destination = 1;
    o->draw_mark = 1;
    o->active = 1;
    memset(o->view_reach, 32, sizeof o->view_reach);
}
// x at the opponent, plus the owner's scale x times by toward the owner's facing (a
// single-precision sum, truncated once).
void at_opponent(ObjectView* o, const FighterView* p, const FighterView* other, float by) {
    const float ox = float(int16_t(other->x_fixed >> 16));
    o->whole_x = truncated(p->faces_right ? ox + by * p->scale[0] : ox - by * p->scale[0]);
}

void piece_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    const FighterView* other = fv(opponent(owner));
    piece_common(object, owner);
    switch (o->number) {
    case 2:
    case 7:
        fighter_object_animation(object, owner, o->number == 7 ? 32 : p->attack_strength == 1 ? 32 : 36);
        // The lifetime in frames for pieces 2 and 7, counted down in piece_main.
        o->value = o->number == 7 ? 88 : 98;
        o->scale[0] *= o->number == 7 ? 1.2f : 1.5f;
        o->scale[1] *= o->number == 7 ? 1.2f : 1.5f;
        at_opponent(o, p, other, 16.0f);
        return;
    case 3:
    case 6:
        fighter_object_animation(object, owner, 41);
        // Not a countdown here: piece_main never lowers it for pieces 3 and 6, but it must not be
        // 0, because the shared end test there would finish the piece on its first frame.
        o->value = 30;
        // The offset is truncated before the sign is applied, so the two pieces start the same
        // whole distance from the owner's height.
        o->whole_y = int16_t(o->whole_y + (o->number == 3 ? 1 : -1) * truncated(16.0f * p->scale[1]));
        at_opponent(o, p, other, o->number == 3 ? 40.0f : -36.0f);
        return;
    case 5:
        fighter_object_animation(object, owner, 54);
        o->whole_x = int16_t(o->whole_x + (p->faces_right ? 1 : -1) * truncated(58.0f * p->scale[0]));
        // Starts ahead of the owner and flies back toward him: the speed is against his facing.
        o->effect_speed_x = p->faces_right ? -0x70000 : 0x70000;
        o->effect_speed_y = 0x58000;
        o->effect_accel_x = 0;
        o->effect_accel_y = -0x4000;
        o->draw_group = 2;
        o->blend_destination = 5;
        return;
    default: // 1, 4 and 8 have no animation of their own: shown never, ended at the first main step
        o->active = 0;
        return;
    }
}

void piece_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    switch (o->number) {
    case 5:
        if (fighter_intros_held()) return;
        // Out of view the piece moves straight on to its freeing step, without piece_end.
        if (!stage_object_in_view(object)) {
            ++o->substate;
            return;
        }
        if (!owner_fights(p)) piece_end(o);
        anim_step_object(object);
        // The piece is moved by the fighters' own motion routine, which relies on Object and
        // Fighter sharing the position and speed layout. It moves only on frames with a cue.
        if (o->frame_cue) fighter_update_object_move(reinterpret_cast<Fighter*>(object));
        return;
    case 2:
    case 3:
    case 6:
    case 7: {
        if (!stage_object_in_view(object)) {
            ++o->substate;
            anim_step_object(object);
            return;
        }
        int ends = 0;
        if (o->number == 3 || o->number == 6) {
            o->whole_y = int16_t(o->whole_y + truncated(p->scale[1] * 3.0f));
            ends = !(owner_fights(p) && !fighter_object_animation_ended(object));
        } else {
            // Piece 2 starts at 98: on its 71st frame the count is 27 and the height begins to
            // grow by a fifth each frame, on the 81st it is 17 and the width begins to shrink by a
            // fifth, and on the 98th it reaches 0 and ends. Piece 7 starts at 88, so each comes
            // ten frames sooner.
            --o->value;
            if (o->value < 28) o->scale[1] *= 1.2f;
            if (o->value < 18) o->scale[0] *= 0.8f;
        }
        if (ends || !(owner_fights(p) && o->value != 0)) piece_end(o);
        anim_step_object(object);
        return;
    }
    default: // no animation was set: nothing drawn or stepped
        piece_end(o);
        return;
    }
}

void mark_piece_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    fighter_object_take_place(object, owner);
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->speed[0] = o->speed[1] = 0.0f;
    o->draw_group = 3;
    o->draw_mark = 1;
    // The piece's number is its animation number, so a frame mark names the animation directly.
    // Scale and draw flags are not set here because the routine refreshes them before each step.
    fighter_object_animation(object, owner, o->number);
    o->blend_source = 4;
    o->blend_destination = 1;
    o->active = 1;
    memset(o->view_reach, 32, sizeof o->view_reach);
}
void mark_piece_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    // Taken again each frame, so these pieces stay on their owner; the pieces below 43 take his
    // place once and then go their own way.
    fighter_object_take_place(object, owner);
    if (!stage_object_in_view(object)) {
        ++o->substate;
        return;
    }
    // The piece lives as long as the owner's kept kind is its own number, so a change to another
    // mark, or to none, ends it.
    if (o->number != p->effect_kept_kind || !owner_fights(p)) piece_end(o);
}

// Indexed by the piece's substate: set up, run, then free. Adding 1 to substate in the main step
// is therefore how a piece asks to be freed.
const ObjectStepTable piece_steps = {piece_init, piece_main, obj_step_free, obj_free};
const ObjectStepTable mark_piece_steps = {mark_piece_init, mark_piece_main, obj_step_free, obj_free};
ModuleTableLog piece_log{"fighter 26's effect pieces", 0};
ModuleTableLog piece_numbers_log{"fighter 26's effect numbers", 0};

void fighter26_effect_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    // Copies the bits of the owner's animation rate unconverted. On a piece's first step
    // piece_common then puts 1.0 over it.
    memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    if (o->number < MARK_PIECES) {
        // Numbers 1 to 8 run; 0 and 9 to 42 are logged and skipped.
        if (o->number == 0 || o->number > 8) {
            fighter_table_index_refused(&piece_numbers_log, o->number, 9, "nothing runs");
            return;
        }
        o->draw_flags |= 0x20u;
        obj_run_step_table(&piece_steps, object, &piece_log);
        return;
    }
    o->draw_flags = p->draw_mode | 0x20u;
    memcpy(o->scale, p->scale, sizeof o->scale);
    // While the flash holds, the step is skipped, but the flags and scale above have already been
    // refreshed.
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&mark_piece_steps, object, &piece_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter26_effect_routine}};

// ---------------------------------------------------------------- command check

// The matcher of the ground specials: the command's match (made whatever the state), on the
// ground.
int match_on_ground(Fighter* fighter, CommandInput* record, const uint16_t* steps) {
    return cmd_match(fighter, record, steps) && !fv(fighter)->airborne;
}

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Object* fighter26_spawn_effect(Fighter* fighter, uint8_t number) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, number);
    if (!object) return nullptr;
    view(object)->count = 0;
    view(object)->draw_group = 2;
    // Piece 5 runs its set-up at once, so it has its place and animation before the spawner
    // returns; the others wait for their routine's turn.
    if (number == 5) fighter26_effect_routine(object, EFFECT_KIND);
    return object;
}

void fighter26_effect_by_code(Fighter* fighter, uint8_t code) {
    // Codes 0 to 3 make pieces 1 to 4, codes 5 to 8 and those from 43 up make the piece of the
    // same number, and 4 and 9 to 42 make nothing.
    if (code <= 3)
        fighter26_spawn_effect(fighter, uint8_t(code + 1));
    else if ((code >= 5 && code <= 8) || code >= MARK_PIECES)
        fighter26_spawn_effect(fighter, code);
}

void fighter26_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter_attach_part_kind194(fighter);
}

void fighter26_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order is the priority, since the first command accepted ends the check. Longer commands
    // come before the shorter ones they contain: the kick super's last inputs are those of the
    // plain kick below, which would otherwise take them.
    if (cmd_check_super(fighter, 10, list_a, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 3, list_b, 0, cmd_take_kick_level)) return;
    if (cmd_check_special_custom(fighter, 5, match_on_ground, list_c, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 6, match_on_ground, list_d, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 9, match_on_ground, list_e, cmd_take_kick_strength)) return;
    CommandInput* kick_record = move_input(fighter, 0);
    // One record serves both forms: on the ground move 0 starts and the fighter turns to the
    // opponent, in the air move 1 starts and the facing is kept. If neither may start, the check
    // goes on to the commands below.
    if (cmd_match(fighter, kick_record, list_f)) {
        if (!f->airborne && fighter_may_start_special(fighter)) {
            fighter_mark_special_start(fighter);
            f->faces_right = f->opponent_on_right;
            f->move_number = 0;
            f->attacking = 1;
            cmd_take_kick_strength(fighter, kick_record);
            return;
        }
        if (f->airborne && cmd_air_special_allowed(fighter)) {
            fighter_mark_special_start(fighter);
            f->move_number = 1;
            f->attacking = 1;
            cmd_take_kick_strength(fighter, kick_record);
            return;
        }
    }
    if (cmd_check_special_custom(fighter, 8, match_on_ground, list_g, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 4, match_on_ground, list_h, cmd_take_punch_strength)) return;
    // The match runs before connected is tested, so the input is followed even before the grab has
    // connected, but it must be completed while connected is 1. Nothing starts here: the flag is
    // picked up by run_throw.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 5 &&
        cmd_match(fighter, move_input(fighter, 12), list_i) && f->connected == 1)
        f->fighter26_follow_up = 1;
    if (cmd_check_taunt(fighter, 2)) return;
    // The same arrangement for the punch dash, picked up by punch_dash and punch_dash_end. It
    // comes after the taunt, so an accepted taunt skips it.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 4 &&
        cmd_match(fighter, move_input(fighter, 11), list_e) && f->connected == 1)
        f->fighter26_follow_up = 1;
    cmd_check_counter_attack(fighter, 13);
}

void fighter26_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    // Written again each frame from the attack's posture, which also picks the table. The posture
    // and the button must stay the same through an attack, since r3 indexes whichever table they
    // select.
    f->crouching = f->attack_posture ? 1 : 0;
    if (f->attack_posture && f->attack_is_kick)
        fighter_run_table(crouch_kick_steps, r3, &ground_log, fighter);
    else if (f->attack_posture)
        fighter_run_table(crouch_punch_steps, r3, &ground_log, fighter);
    else if (f->attack_is_kick)
        fighter_run_table(stand_kick_steps, r3, &ground_log, fighter);
    else
        fighter_run_table(stand_punch_steps, r3, &ground_log, fighter);
}

int fighter26_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter26_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
    // Read after the step has run, because the step may have switched to a follow-up: a frame that
    // turns move 5 into 12 already goes by the new number.
    const uint16_t move = fv(fighter)->move_number;
    if (move == 3) {
        // On cue 7 of the leaping grab it is the fighter who is placed; on the other frames of the
        // move it is the victim.
        if (fv(fighter)->frame_cue == 7)
            throw_place_thrower(fighter);
        else
            throw_place_victim(fighter);
        return;
    }
    // The other moves that can hold an opponent. Placing comes after the step, so it goes by the
    // animation frame the step has just chosen.
    if (move == 5 || move == 6 || (move >= 8 && move <= 12)) throw_place_victim(fighter);
}

void fighter26_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter26_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // Chosen again each frame, with the same r3 stepping whichever table is picked; this works
    // because the opponent's character stays the same during the intro.
    switch (fv(opponent(fighter))->character) {
    case 12:
        fighter_run_table(intro_against_12, r3, &intro_log, fighter);
        return;
    case 13:
    case 15:
        fighter_run_table(intro_against_13, r3, &intro_log, fighter);
        return;
    case 25:
        fighter_run_table(intro_against_25, r3, &intro_log, fighter);
        return;
    default:
        // In the plain case the side that won before skips the intro and stands at once; the
        // intros against 12, 13, 15 and 25 are played regardless.
        if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
            fighter_return_to_stand(fighter);
            return;
        }
        fighter_run_table(intro_plain, r3, &intro_log, fighter);
        return;
    }
}

void fighter26_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter26_descriptor =
    FIGHTER_DESCRIPTOR(26, fighter26_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter26_module = fighter_module(26, &fighter26_descriptor, kinds);
