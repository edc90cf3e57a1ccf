// Fighter 27: specials whose hit areas are shots held in front of the fighter (moves 0, 1 and the
// held discharge 3), a kick with a follow-up jump kick asked by a second command after a hit
// (move 2), a kick flurry (6), a jumping kick (8), a command grab with repeated hits (9), a rush
// that carries the opponent (7) and a long grab (10); its effect objects, a background figure
// with its shadow that watches the match against fighter 16, and its three held shots.
#include "game/fighters/modules/fighter27.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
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
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The order of these values carries meaning. The shot code takes routine minus PALM_KIND as its
// table index, so 206, 207 and 208 must stay consecutive and in the order of shot_kinds, shot_rows
// and shot_offsets. The effect routine tests for THROW_KIND or above to pick out the kinds that
// set their own draw order.
enum : uint32_t {
    RUSH_KIND = 198,     // follows the owner's move animation
    STAY_KIND = 199,     // stays where it was made
    GRAB_KIND = 200,     // at the opponent while the owner throws
    FLIGHT_KIND = 201,   // flies to a place above the owner
    THROW_KIND = 202,    // follows the owner until its animation ends
    FRAME_KIND = 203,    // placed and shown by byte 12 of the owner's frame
    FIGURE_KIND = 204,   // the background figure
    SHADOW_KIND = 205,   // its shadow
    PALM_KIND = 206,     // move 0's hit area
    LOW_KIND = 207,      // move 1's
    DISCHARGE_KIND = 208 // move 3's
};
// ALL_CUES is compared with the whole cue byte in shot_held, so a frame with just some of the bits
// set does not hold a shot out.
enum : uint8_t { WATCHED_OPPONENT = 16, OPPONENT_WITH_VOICE = 37, ALL_CUES = 0xFF };

ModuleTableLog strength_log{"fighter 27's strengths", 0};

// Callers use the result unchecked as an index into three-entry tables such as jump_speeds,
// rush_times and hold_times, so it must stay within 0 to 2. Elsewhere it is added to the first
// number of a run of three: the command grab starts animation 36 + 1 = 37 at the middle strength.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

FighterView* opponent_of(Fighter* fighter) {
    return fv(fighter_other(fighter));
}

// ---------------------------------------------------------------- command data

const uint16_t palm_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};          // 0
// A command is a row of directions, the last one flagged STEP_THEN_BUTTON, closed by the mask of
// buttons that may finish it. This one has the same motion as palm_command, so the button mask
// alone tells moves 0 and 2 apart.
const uint16_t kick_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};            // 2
const uint16_t low_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};           // 1
const uint16_t jump_kick_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};       // 8
const uint16_t flurry_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, // 6
                                   KICKS};
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                 PUNCHES}; // 9
// The last three directions are exactly low_command, with the same buttons. Input that completes
// this super therefore also completes move 1, which is why fighter27_command_check has to ask for
// the super first.
const uint16_t discharge_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                      PUNCHES}; // 3
// Ends in the whole of jump_kick_command, buttons included, so move 7 has to be asked before move
// 8 for the same reason as moves 3 and 1.
const uint16_t rush_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                 KICKS}; // 7
// The second sweep begins at DOWN_FORWARD, not FORWARD, so the motion is a little shorter than two
// full copies of the flurry's.
const uint16_t long_grab_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES}; // 10
// Move 2's follow-up, on record 12: any down, then any up with a kick.
const uint16_t follow_up_command[] = {STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// The number lies past the directory's moves 0 to 11, which keeps the follow-up's progress apart
// from a record numbered after one of those moves.
enum : uint32_t { FOLLOW_UP_RECORD = 12 };

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 44, 58};
// Indexed by attack strength. A distance equal to the entry already counts as far: at strength 1,
// distance 49 gives the close kick and 50 the far one.
const uint16_t stand_kick_reach[] = {48, 50, 52};
ModuleTableLog reach_log{"fighter 27's normals' reach", 0};
const int32_t jump_speeds[] = {0x48000, 0x58000, 0x68000}; // moves 2 and 8 by strength
enum : int32_t { JUMP_ACCEL = -0x4800, COUNTER_JUMP = 0x58000 };
// Frames before a rush that has not connected gives up. The count is lowered before it is tested,
// so 28 gives 27 moving frames and the 28th ends the run.
const int16_t rush_times[] = {28, 32, 36};                                     // move 7 by level
const int16_t hold_times[] = {60, 90, 102};                                    // move 10 by level
// Folds a draw of 0 to 15 onto six poses. Values 0 to 3 have three draws each and 4 and 5 have
// two. win_choose changes some draws before it looks here.
const uint8_t win_values[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3}; // by the draw
ModuleTableLog win_log{"fighter 27's win poses", 0};

// ---------------------------------------------------------------- small steps

// The jump of moves 2, 8 and 11: y speed and the common acceleration.
void set_jump(Fighter* fighter, int32_t speed_y) {
    FighterView* f = fv(fighter);
    f->speed_y = speed_y;
    f->accel_y = JUMP_ACCEL;
}

// The opacity is kept as the bits of a float in animation_rate, so it must be written here and
// read with opacity_of; a plain assignment to the field would convert the number instead of
// storing its bits. The background figure and its shadow read the same value from their owner, so
// a fade of the fighter fades them too.
void set_opacity(FighterView* f, float opacity) {
    memcpy(&f->animation_rate, &opacity, sizeof opacity);
}
float opacity_of(const FighterView* f) {
    float opacity;
    memcpy(&opacity, &f->animation_rate, sizeof opacity);
    return opacity;
}

// The frame carries a mark: it is taken (cleared) and 1 returned.
int take_mark(Fighter* fighter) {
    // Clearing the mark makes it count once. If it stayed set, a caller that remains in its step,
    // such as punch_throw_slam, could play its sound and effects again while the same frame is
    // shown.
    FighterView* f = fv(fighter);
    if (!f->frame_mark) return 0;
    f->frame_mark = 0;
    return 1;
}

// One step of the animation, then whether the frame carries a mark.
int step_to_mark(Fighter* fighter) {
    // Unlike take_mark this leaves the mark set. rush_flash and rush_flash_end depend on that: the
    // first waits for a marked frame, the second for the first frame without a mark.
    anim_step_fighter(fighter);
    return fv(fighter)->frame_mark != 0;
}

// The hit of a grab's hold: the first one with the victim's meter gain, later ones without it.
void grab_hit(Fighter* fighter, int32_t entry) {
    FighterView* f = fv(fighter);
    // The flag is cleared by grab_reach and long_grab_reach when they take hold. A new grab that
    // uses this helper must clear it as well, or its first hit is taken for a later one and gives
    // the victim no meter.
    if (!f->fighter27_hit_counted) {
        f->fighter27_hit_counted = 1;
        throw_hit(fighter, entry);
        return;
    }
    throw_hit_plain(fighter, entry);
}

// A grab takes hold: the victim held and placed, its stun display kept at 3.
void grab_takes_hold(Fighter* fighter) {
    // The hold has to be started before the victim can be placed. The stun display set here is
    // written again on each frame of the hold, and the step that throws the victim sets it back to
    // 0.
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
    throw_place_victim(fighter);
    opponent_of(fighter)->stun_effect_shown = 3;
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, stand_punch_reach);
}

// Chooses by strength, distance and held direction, and the choice also picks the step that plays
// the kick: step 1 for ordinary kicks, step 2 for the heavy far kick, step 3 for the forward
// medium kick. Strengths above 2 move on before the reach table is read and start no attack.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_strength > 2) {
        next(fighter);
        return;
    }
    const int far = f->distance >= fighter_table_value(stand_kick_reach, f->attack_strength, &reach_log);
    // Tested before the distance matters, so holding forward gives this kick both close and far.
    // It starts at 3.0 pixels a frame and loses 0x1800 a frame, which would bring it to rest after
    // 32 moving frames.
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 3);
        fighter_start_attack(fighter, 32);
        fighter_launch(fighter, FighterMotion{0x30000, -0x1800, 0, 0});
        return;
    }
    if (f->attack_strength == 2 && far) {
        go(fighter, 2);
        fighter_start_attack(fighter, 11);
        // The held direction steers the kick: forward or back at 3.0 with a matching slowdown, or
        // no drift at all. The vertical speed and acceleration are handed back unchanged because a
        // launch takes all four values.
        if (f->held_for_moves & FORWARD)
            fighter_launch(fighter, FighterMotion{0x30000, -0x1800, f->speed_y, f->accel_y});
        else if (f->held_for_moves & BACK)
            fighter_launch(fighter, FighterMotion{-0x30000, 0x1800, f->speed_y, f->accel_y});
        else
            fighter_launch(fighter, FighterMotion{0, 0, f->speed_y, f->accel_y});
        return;
    }
    next(fighter);
    // Close and far kicks alternate: 6 and 7 for light, 8 and 9 for medium, 10 for the heavy close
    // kick. The heavy far one would come out as 11, the number the branch above starts itself
    // because it needs a different step.
    fighter_start_attack(fighter, 6 + 2 * f->attack_strength + (far ? 1 : 0));
}

// The heavy far kick: it moves on frames without a cue.
void far_kick_step(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!fv(fighter)->frame_cue) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

// The forward medium kick: it moves on frames with a cue, and the marks nudge it.
void forward_kick_step(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (fv(fighter)->frame_cue) fighter_move_x(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

// The dive kick (posture 2). Step 0: down and forward at 4.0 each, on into step 1 at once.
void dive_start(Fighter* fighter) {
    next(fighter);
    fighter_launch(fighter, FighterMotion{0x40000, 0, -0x40000, 0});
}

// Moves first and tests for the floor afterwards, so the landing is handled on the frame the floor
// is reached and the falling animation is not stepped again. On frames with a cue the fighter
// hangs in place, yet the landing test still runs.
void dive_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_air_attack_touch_down(fighter);
    anim_set_fighter(fighter, 3, 31);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    go(fighter, 2);
}

// The step table runs one routine a call, so step 0 is handled apart to launch and fall on the
// same frame. dive_start keeps its place in the table so that step 1 is still the fall and step 2
// the landing, the number dive_fall goes to.
void dive_kick_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->state[3] == 0) {
        dive_start(fighter);
        dive_fall(fighter);
        return;
    }
    static const FighterRoutine steps[] = {dive_start, dive_fall, fighter_air_attack_landing_wait};
    static ModuleTableLog steps_log{"fighter 27's dive kick", 0};
    fighter_run_table(steps, f->state[3], &steps_log, fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
// The positions are the step numbers stand_kick_choice jumps to: far_kick_step must stay at 2 and
// forward_kick_step at 3.
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, far_kick_step,
                                           forward_kick_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
// The last entry serves attack posture 2, which fighter27_jump_attack_start sets when it turns a
// jumping heavy kick into the dive.
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                dive_kick_step};
ModuleTableLog ground_log{"fighter 27's ground attacks", 0};

// ---------------------------------------------------------------- moves 0, 1 and 3: the held shots

// The closing animation once the shot the fighter waits on is gone (Fighter.newest_shot none).
void wait_for_shot(Fighter* fighter, uint32_t animation) {
    // The fighter keeps animating while its shot lives. newest_shot is given up by shot_end as the
    // shot begins its end animation, so the closing animation starts while the shot is still
    // playing out, not after the object is freed.
    anim_step_fighter(fighter);
    if (fv(fighter)->newest_shot) return;
    next(fighter);
    anim_set_fighter(fighter, 2, animation);
}

// Move 0 runs start, shot at the mark, wait for the shot, then closing animation 66, 67 or 68 by
// strength. The hit area belongs to the shot, which in turn ends when the fighter's frame no
// longer has all cues set, so the two watch each other.
void palm_start(Fighter* fighter) {
    fighter_start_special(fighter, 0, &strength_log);
}
// The shot number is a template argument so that each instance has the plain signature a step
// table needs: 0 makes the palm's shot and 1 the low one's.
template <uint8_t INDEX> void shot_at_mark(Fighter* fighter) {
    if (!step_to_mark(fighter)) return;
    fighter27_spawn_shot(fighter, INDEX);
    next(fighter);
}
void palm_wait(Fighter* fighter) {
    wait_for_shot(fighter, 66 + strength(fighter));
}

// Animation 5 is used at all strengths. The strength shows later, in the shot's animation and life
// and in closing animations 69 to 71. Effect case 10 makes a piece that is placed from the owner's
// frame data.
void low_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 5);
    fighter27_spawn_effect(fighter, 10);
}
void low_wait(Fighter* fighter) {
    wait_for_shot(fighter, 69 + strength(fighter));
}

// The super goes through start, flash, end of flash, release and wait. The release makes shot 2,
// and wait_for_shot then holds the fighter until that shot starts to end. Effect case 11 uses the
// same frame-placed kind as move 1 with a different row of places.
void discharge_start(Fighter* fighter) {
    fv(fighter)->counts_as_crouching = 1;
    fighter_start_super(fighter, 11, &strength_log);
    fighter27_spawn_effect(fighter, 11);
}
void discharge_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 37, 88);
}
// Handed to fighter_step_then_end_flash as the work to do when the flash ends. The timer becomes
// 4, 8 or 12 by level.
void discharge_stop(Fighter* fighter) {
    hit_set_stop_long(fighter);
    fv(fighter)->wait_timer = int16_t((strength(fighter) + 1) * 4);
}
void discharge_flash_end(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, discharge_stop);
}
// The mark is cleared before moving on, so the wait step does not begin with a mark that has
// already been used.
void discharge_release(Fighter* fighter) {
    if (!step_to_mark(fighter)) return;
    take_mark(fighter);
    fighter27_spawn_shot(fighter, 2);
    next(fighter);
}
void discharge_wait(Fighter* fighter) {
    wait_for_shot(fighter, 14);
}

// ---------------------------------------------------------------- move 2: the kick and its follow-up

void kick_start(Fighter* fighter) {
    // A request kept from an earlier kick would otherwise start the follow-up at once.
    // fighter27_command_check sets the flag again only when this kick has connected and the second
    // command is matched.
    fv(fighter)->fighter27_follow_up = 0;
    fighter_start_special(fighter, 8, &strength_log);
}

// The end of the animation is tested before the request, so a follow-up has to be asked while the
// kick is still playing.
void kick_follow(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!f->fighter27_follow_up) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // The kept strength takes over here and not when it was asked, so the first kick finishes with
    // its own. From now on strength() gives the follow-up's value, which picks the dash 60 to 62,
    // the jump 63 to 65, the jump speed and the landing 75 to 77.
    f->attack_strength = f->fighter27_follow_up_strength;
    fighter_launch(fighter, FighterMotion{0x38000, 0, f->speed_y, f->accel_y});
    anim_set_fighter(fighter, 2, 60 + strength(fighter));
}

// Dashes until its animation ends, then sets up the jump but does not lift off; kick_off waits for
// the cue. The direction is taken from the facing again, so the jump follows the side the fighter
// faces by then.
void kick_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->direction = f->faces_right;
    const uint32_t s = strength(fighter);
    anim_set_fighter(fighter, 2, 63 + s);
    set_jump(fighter, jump_speeds[s]);
    fighter27_spawn_effect(fighter, 6);
    effect_jump_dust(fighter);
}

// The fighter is marked airborne and rises on the cue frame itself, so it has already left the
// floor when kick_land runs for the first time.
void kick_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    gsnd_fighter_sound(fighter, 40);
    fighter_move_y(fighter);
}

void kick_land(Fighter* fighter) {
    fighter27_land_step(fighter, 75 + strength(fighter));
}

// ---------------------------------------------------------------- move 5: the taunt

void taunt_start(Fighter* fighter) {
    // Any mark other than 0 picks the second taunt here, while the intro and the win pose react to
    // a mark of exactly 1.
    fighter_start_taunt(fighter, opponent_of(fighter)->character_mark ? 20 : 19);
}

// ---------------------------------------------------------------- move 6: the kick flurry

void flurry_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->crouching = 0;
    // The number of cues the flurry lasts: 2, 4 or 6 by strength. It must be set before the first
    // flurry_kicks, which counts it down.
    f->wait_timer = int16_t(2 * strength(fighter) + 2);
    fighter_start_special(fighter, 21, &strength_log);
}

// Each cue uses one kick; two kicks pressed again make the next cue the last.
void flurry_kicks(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Setting the count to 1 before the cue is looked at means a press on a cue frame ends the
    // flurry on that very cue. Pressing again before the next cue just writes the same 1 and does
    // not shorten it further.
    if (cmd_two_kicks_again_pressed(fighter)) f->wait_timer = 1;
    if (!fighter_take_cue(fighter)) return;
    if (--f->wait_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 24 + strength(fighter));
}

void flurry_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_mark_nudge_forward(fighter);
}

// ---------------------------------------------------------------- moves 8 and 11: the jumping kicks

void jump_kick_start(Fighter* fighter) {
    // Aims the jump by the current facing and takes its speed from the same table as move 2's
    // follow-up. The fighter stays on the ground until jump_kick_off sees the cue.
    FighterView* f = fv(fighter);
    f->direction = f->faces_right;
    fighter_start_special(fighter, 33, &strength_log);
    set_jump(fighter, jump_speeds[strength(fighter)]);
    fighter27_spawn_effect(fighter, 6);
}

void jump_kick_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    effect_jump_dust(fighter);
    fighter_move_y(fighter);
}

void jump_kick_land(Fighter* fighter) {
    fighter27_land_step(fighter, 72 + strength(fighter));
}

// Move 11 is entered from the guard counter check. It has no strengths: one animation, one landing
// animation and a fixed speed of 5.5, equal to the middle entry of jump_speeds.
void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->direction = f->faces_right;
    anim_set_fighter(fighter, 2, 59);
    set_jump(fighter, COUNTER_JUMP);
    fighter27_spawn_effect(fighter, 6);
    effect_jump_dust(fighter);
}

void counter_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    fighter_move_y(fighter);
}

void counter_land(Fighter* fighter) {
    fighter27_land_step(fighter, 78);
}

// ---------------------------------------------------------------- move 9: the command grab

void grab_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 36 + strength(fighter));
}

// The mark gives the grab its single chance. A miss goes to step 4 with animations 42 to 44; a
// catch goes to step 2 for the hold. Steps 3 and 4 run the same routine and differ just in the
// animation set before them.
void grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!take_mark(fighter)) return;
    const uint32_t s = strength(fighter);
    if (!throw_check_ground(fighter, uint8_t(52 + s))) {
        go(fighter, 4);
        anim_set_fighter(fighter, 2, 42 + s);
        gsnd_fighter_sound(fighter, 14);
        return;
    }
    go(fighter, 2);
    // grab_hold lowers this on each call and throws when it reaches 0, so the hold is 60 calls
    // long, however many cues its animation gives.
    f->action_timer = 60;
    fighter_meter_gain(fighter, 4);
    grab_takes_hold(fighter);
    fighter27_spawn_effect(fighter, 6);
    fighter27_spawn_effect(fighter, 13);
    gsnd_fighter_sound(fighter, 42);
    f->fighter27_hit_counted = 0;
}

// A hit on each cue of the hold's animation; the throw entry once the 60 frames are out.
void grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    throw_place_victim(fighter);
    opponent_of(fighter)->stun_effect_shown = 3;
    anim_step_fighter(fighter);
    const uint32_t s = strength(fighter);
    // The cue is looked at before the time runs out, so a cue on the last frame of the hold still
    // lands its hit before the victim is thrown.
    if (fighter_take_cue(fighter)) grab_hit(fighter, int32_t(81 + s));
    if (--f->action_timer > 0) return;
    go(fighter, 3);
    throw_grab(fighter, 39 + s);
    anim_set_fighter(fighter, 2, 39 + s);
    // Ends the display that the hold kept at 3. Left alone it would stay on after the victim is
    // released.
    opponent_of(fighter)->stun_effect_shown = 0;
}

// ---------------------------------------------------------------- move 7: the rush that carries

void rush_start(Fighter* fighter) {
    // The rush pays its meter here and turns its own flash on and off in the next two steps. The
    // level does not change the animations; it sets the running time, the number of hits and the
    // throw entries.
    FighterView* f = fv(fighter);
    next(fighter);
    f->direction = f->faces_right;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 27);
}

void rush_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The mark is tested but not cleared. rush_flash_end stays in its step while marked frames go
    // by, so the length of the flash is the length of the marked stretch of the animation.
    if (!step_to_mark(fighter)) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, 7, 35);
    // The run speed of 8.0 pixels a frame is set now, but the position is first advanced in
    // rush_run, once the flash is over.
    fighter_launch(fighter, FighterMotion{0x80000, 0, f->speed_y, f->accel_y});
    gsnd_fighter_sound(fighter, 43);
}

void rush_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (step_to_mark(fighter)) return;
    next(fighter);
    f->super_flash = 0;
    const uint32_t level = strength(fighter);
    // The number of hits while carrying: 2, 3 or 4 by level. rush_carry counts it down.
    f->action_timer_2 = int16_t(level + 2);
    f->wait_timer = rush_times[level];
    hit_set_stop_long(fighter);
    fighter27_spawn_effect(fighter, 1);
}

// Until it connects or its time is out: on, with a rush effect 1 frame in 8 (one draw a frame).
void rush_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Any connection ends the run and starts the fade, but only the value 1 takes hold of the
    // opponent. With another value the fighter fades through alone, and rush_carry and rush_finish
    // test for 1 again to leave out the hits and the throw.
    if (f->connected) {
        next(fighter);
        f->draw_mode = 0x20;
        // The fade starts from a full 1.0 whatever the field held before, since rush_carry only
        // subtracts from it.
        set_opacity(f, 1.0f);
        if (f->connected == 1) {
            // Set to 3 so that the first carried hit comes on the third call of rush_carry, not on
            // the frame of contact.
            f->action_timer = 3;
            fighter_hold_opponent(fighter);
            f->invulnerable = 1;
            f->keeps_victim_facing = 1;
            throw_hold_start(fighter, fighter_other(fighter));
            throw_place_victim(fighter);
        }
        anim_set_fighter(fighter, 2, 28);
        return;
    }
    if (--f->wait_timer < 1) {
        // A rush that runs out skips the carrying step and plays animation 29. rush_finish then
        // sees no hold and goes on through 31 and 32.
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 29);
        gsnd_fighter_common_sound(fighter, 64);
        return;
    }
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    // Reached only on frames that neither connect nor run out. When the draw succeeds, case 3
    // takes a second draw to choose the piece's number.
    if ((matchobj_random() & 7) == 0) fighter27_spawn_effect(fighter, 3);
}

// Carrying: the fighter fades 0.05 a frame; a holding connection gives its hits 3 frames apart.
void rush_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    f->draw_mode = 0x20;
    // Starting from 1.0, the opacity drops below 0 after about 20 calls, which is what ends this
    // step. The hits need 12 calls at most, so they are all given before the fade is over.
    set_opacity(f, opacity_of(f) - 0.05f);
    const int holding = f->connected == 1;
    // With two hits to give, they land on calls 3 and 6. The count is then 0 and the timer is set
    // to 100, longer than the fade lasts, so no further hit comes.
    if (holding && --f->action_timer <= 0) {
        if (f->action_timer_2 > 0) {
            --f->action_timer_2;
            f->action_timer = 3;
            throw_hit(fighter, int32_t(75 + strength(fighter)));
            effect_hit_sparks_heavy(fighter, -43, 43);
        }
        if (f->action_timer_2 <= 0) f->action_timer = 100;
    }
    if (!(opacity_of(f) < 0.0f)) {
        fighter_move_x(fighter);
        return;
    }
    // The draw mode and the opacity must both be put back here, or the fighter would stay
    // invisible for the rest of the move. Effect case 2 makes two objects at once.
    go(fighter, 5);
    f->draw_mode = 0;
    set_opacity(f, 1.0f);
    anim_set_fighter(fighter, 2, 30);
    if (!holding) return;
    fighter27_spawn_effect(fighter, 2);
    gsnd_fighter_sound(fighter, 33);
    gsnd_fighter_sound(fighter, 44);
}

// Both endings of the rush meet here. With the opponent held, animation 30 is played again and the
// victim is thrown by entry 78 to 80; otherwise the fighter recovers through 31. The next step
// then leads to 32 in either case.
void rush_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    if (f->connected != 1) {
        anim_set_fighter(fighter, 2, 31);
        return;
    }
    anim_set_fighter(fighter, 2, 30);
    throw_grab(fighter, 78 + strength(fighter));
}

void rush_recover(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 32);
}

// ---------------------------------------------------------------- move 10: the long grab

void long_grab_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    fighter_start_super(fighter, 45, &strength_log);
}

void long_grab_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    f->super_flash = 1;
    // Level 2 shows a different flash position from the other two levels.
    if (strength(fighter) == 2)
        effect_super_flash(fighter, 0, 65);
    else
        effect_super_flash(fighter, 23, 76);
    next(fighter);
}

void long_grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The mark ends the flash and the cue tries the grab. They are tested one after the other, so
    // a frame with both ends the flash first and then reaches out on the same call.
    if (take_mark(fighter)) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    // The cue need not be cleared, because both outcomes leave this step: a miss for step 5 with
    // animations 51 to 53, a catch for step 3.
    if (!f->frame_cue) return;
    const uint32_t level = strength(fighter);
    if (!throw_check_ground(fighter, uint8_t(48 + level))) {
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 51 + level);
        gsnd_fighter_sound(fighter, 14);
        return;
    }
    go(fighter, 3);
    // A count of 1 makes the first call of long_grab_hold give a hit. number and item are used
    // here as the sound's countdown and the count of sounds played, and have to be reset for each
    // hold.
    f->action_timer_2 = 1;
    f->number = 15;
    f->item = 0;
    f->action_timer = hold_times[level];
    grab_takes_hold(fighter);
    fighter27_spawn_effect(fighter, 13);
    fighter27_spawn_effect(fighter, 6);
    gsnd_fighter_sound(fighter, 44);
    f->fighter27_hit_counted = 0;
}

// A hit every 3 frames from the hold's first; sound 44 after 15, 30 and 45 frames, then not for
// 100 (the longest hold is 102 frames).
void long_grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    opponent_of(fighter)->stun_effect_shown = 3;
    throw_place_victim(fighter);
    anim_step_fighter(fighter);
    const uint32_t level = strength(fighter);
    // Hits fall on calls 1, 4, 7 and so on, so holds of 60, 90 and 102 frames give 20, 30 and 34
    // hits. Only the first goes through the meter-giving branch of grab_hit.
    if (--f->action_timer_2 <= 0) {
        f->action_timer_2 = 3;
        grab_hit(fighter, int32_t(66 + level));
    }
    // Tested after the hit, so the last frame can still give one. It returns before the sound
    // count, which therefore stops with the hold.
    if (--f->action_timer <= 0) {
        anim_set_fighter(fighter, 2, 48 + level);
        next(fighter);
        return;
    }
    if (f->number == 0 || --f->number != 0) return;
    ++f->item;
    gsnd_fighter_sound(fighter, 44);
    f->number = f->item >= 3 ? 100 : 15;
}

// The victim is placed again on each frame up to the cue, since the hold continues through this
// animation until throw_grab lets go with entry 60 to 62.
void long_grab_throw(Fighter* fighter) {
    throw_place_victim(fighter);
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    throw_grab(fighter, 60 + strength(fighter));
    opponent_of(fighter)->stun_effect_shown = 0;
    next(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {palm_start, shot_at_mark<0>, palm_wait, fighter_step_then_stand};
const FighterRoutine move1[] = {low_start, shot_at_mark<1>, low_wait, fighter_step_then_stand};
const FighterRoutine move2[] = {kick_start, kick_follow, kick_dash,
                                kick_off,   kick_land,   fighter_step_then_stand};
const FighterRoutine move3[] = {discharge_start,   discharge_flash, discharge_flash_end,
                                discharge_release, discharge_wait,  fighter_step_then_stand};
const FighterRoutine move5[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine move6[] = {flurry_start, flurry_kicks, flurry_end};
const FighterRoutine move7[] = {rush_start, rush_flash,  rush_flash_end, rush_run,
                                rush_carry, rush_finish, rush_recover,   fighter_step_then_stand};
const FighterRoutine move8[] = {jump_kick_start, jump_kick_off, jump_kick_land, fighter_step_then_stand};
// Two equal last entries let a throw (step 3) and a miss (step 4) be told apart by step while both
// just play out and stand.
const FighterRoutine move9[] = {grab_start, grab_reach, grab_hold, fighter_step_then_stand,
                                fighter_step_then_stand};
const FighterRoutine move10[] = {long_grab_start, long_grab_flash, long_grab_reach,
                                 long_grab_hold,  long_grab_throw, fighter_step_then_stand};
const FighterRoutine move11[] = {counter_start, counter_off, counter_land, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 27", 0, 0};
// Indexed by move_number. Entry 4 is empty because fighter27_cpu_move_ready turns a ready move 4
// into move 3 before it runs.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3), FIGHTER_NO_MOVE,      fighter_move(move5),
                             fighter_move(move6), fighter_move(move7),  fighter_move(move8),
                             fighter_move(move9), fighter_move(move10), fighter_move(move11)};

// ---------------------------------------------------------------- the throws

void throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The two ground throws share one step table: the punch throw uses steps 2 to 5, the kick
    // throw step 6, and both end in step 7. The turn made here is undone in punch_throw_back; a
    // new way out of steps 2 to 5 would have to turn the fighter back too.
    if (f->throw_kind == 0) { // the punch throw turns about
        go(fighter, 2);
        f->faces_right ^= 1;
        anim_set_fighter(fighter, 2, 55);
        return;
    }
    go(fighter, 6);
    anim_set_fighter(fighter, 2, 54);
}

void punch_throw_turn(Fighter* fighter) { // step 2
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    fighter27_spawn_effect(fighter, 8);
    next(fighter);
}

void punch_throw_pull(Fighter* fighter) { // step 3
    anim_step_fighter(fighter);
    fighter_mark_nudge_backward(fighter);
    if (fighter_take_cue(fighter)) next(fighter);
}

void punch_throw_slam(Fighter* fighter) { // step 4
    anim_step_fighter(fighter);
    // The mark times the impact and the cue times the throw entry, so the sound and sparks can
    // come on an earlier frame than the release.
    if (take_mark(fighter)) {
        gsnd_fighter_common_sound(fighter, 52);
        effect_impact_small(fighter, 0, 0);
        effect_impact_pair(fighter, 32, 0);
    }
    if (!fighter_take_cue(fighter)) return;
    throw_grab(fighter, 56);
    next(fighter);
}

void punch_throw_back(Fighter* fighter) { // step 5
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    fv(fighter)->faces_right ^= 1;
    go(fighter, 7);
}

void kick_throw(Fighter* fighter) { // step 6
    anim_step_fighter(fighter);
    if (take_mark(fighter)) effect_hit_sparks_light(fighter, -62, 76);
    if (!fv(fighter)->frame_cue) return;
    // The whole kick throw is this one step: sparks at the mark, the throw entry 55 at the cue,
    // then straight to the shared ending.
    throw_grab(fighter, 55);
    go(fighter, 7);
}

// The air throw starts the hold itself. From here it waits at the height of the catch, falls with
// the victim, slams, leaps back and lands, one step for each.
void air_throw_begin(Fighter* fighter) {
    go(fighter, 2);
    throw_hold_start(fighter, fighter_other(fighter));
    anim_set_fighter(fighter, 2, 56);
}

void air_throw_top(Fighter* fighter) { // step 2
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // Any upward speed left from the jump is dropped so that the fall begins at once; a downward
    // speed is kept as it is. The fighter does not move during this step.
    if (f->speed_y > 0) f->speed_y = 0;
    next(fighter);
}

void air_throw_fall(Fighter* fighter) { // step 3
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_below_floor_by(fighter, -12)) return;
    next(fighter);
    fighter_snap_to_floor(fighter);
    // The fighter is set on the floor and then raised by exactly 12 pixels, so it ends at the same
    // height however far the last frame's fall went. The impact effects below take -12 to bring
    // them back down to floor level.
    f->y_fixed = fighter_fixed_add(f->y_fixed, fighter_whole_pixels(12));
    f->airborne = 0;
    effect_impact_small(fighter, 0, -12);
    effect_impact_pair(fighter, -16, -12);
    gsnd_common52(fighter);
    gsnd_own54_common05(fighter_other(fighter));
    anim_set_fighter(fighter, 2, 57);
    throw_hit(fighter, 63);
    stage_shake(1);
}

void air_throw_grab(Fighter* fighter) { // step 4
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    throw_grab(fighter, 58);
    opponent_of(fighter)->invulnerable = 1;
    next(fighter);
}

void air_throw_leap(Fighter* fighter) { // step 5
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The mark removes the 12 pixels left by the slam, so the leap begins from the floor itself.
    if (take_mark(fighter)) {
        f->airborne = 1;
        fighter_snap_to_floor(fighter);
    }
    if (!fighter_take_cue(fighter)) return;
    f->airborne = 1;
    // Leaps away from the facing at 3.0, and up at about 9.33 with 0.78 taken off each frame, so
    // the rise lasts about 12 frames.
    fighter_set_motion(fighter,
                       FighterMotion{fighter_toward_facing(f->faces_right, -0x30000), 0, 0x95555, -0xC71C});
    next(fighter);
}

void air_throw_land(Fighter* fighter) { // step 6
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    effect_impact_small(fighter, 16, 0);
    gsnd_fighter_common_sound(fighter, 64);
    anim_set_fighter(fighter, 2, 58);
    next(fighter);
}

// Entry 1 is empty because the first step jumps to 2 or 6. The numbers used by the go calls of the
// throw steps are positions in this table.
const FighterRoutine ground_throw_steps[] = {
    throw_begin,      nullptr,          punch_throw_turn, punch_throw_pull,
    punch_throw_slam, punch_throw_back, kick_throw,       fighter_step_then_stand};
const FighterRoutine air_throw_steps[] = {
    air_throw_begin, nullptr,        air_throw_top,  air_throw_fall,
    air_throw_grab,  air_throw_leap, air_throw_land, fighter_step_then_stand};
ModuleTableLog throw_steps_log{"fighter 27's throw steps", 0};
ModuleTableLog air_kick_throw_log{"fighter 27's air kick throw", 0};

// ---------------------------------------------------------------- the computer's moves

const uint8_t cpu_ready[] = {
    READY_ANY_TIME,                      // 0
    READY_ANY_TIME,                      // 1
    READY_ANY_TIME,                      // 2
    READY_SUPER,                         // 3
    READY_SUPER,                         // 4 (move 3 runs instead)
    READY_STOPS_ATTACK | READY_ANY_TIME, // 5
    READY_ANY_TIME,                      // 6
    READY_SUPER,                         // 7
    READY_ANY_TIME,                      // 8
    READY_STOPS_ATTACK | READY_ANY_TIME, // 9
    READY_STOPS_ATTACK | READY_SUPER,    // 10
    READY_NEVER,                         // 11
};
ModuleTableLog cpu_ready_log{"fighter 27's computer moves", 0};

// ---------------------------------------------------------------- intro and win

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = opponent_of(fighter);
    // This test comes first, so a marked fighter 16 or 37 still gets animation 80. The 62 frames
    // are counted only against 37; against 16 the value stays unused until the intro clears it at
    // its end.
    if (o->character == WATCHED_OPPONENT || o->character == OPPONENT_WITH_VOICE) {
        next(fighter);
        anim_set_fighter(fighter, 0, 80);
        f->action_timer = 62;
        return;
    }
    if (o->character_mark == 1) {
        next(fighter);
        anim_set_fighter(fighter, 0, 81);
        return;
    }
    fighter_plain_intro_start(fighter);
}

// Against fighter 37 the animation holds while action_timer counts down; a cue of 1 gives the
// voice (its own row against 37).
void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        fighter_set_levels(fighter, 1, 0, 0, 0);
        f->action_timer = 0;
        f->in_intro = 0;
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    const int against_37 = opponent_of(fighter)->character == OPPONENT_WITH_VOICE;
    // The timer is lowered instead of stepping the animation, so the first picture stands for 62
    // calls and starts to move on the 63rd.
    if (against_37 && f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    // Clearing the cue keeps the voice from starting again while the same frame is shown.
    f->frame_cue = 0;
    gsnd_fighter_table_sound(fighter, against_37 ? 5 : 0);
}

const FighterRoutine intro_steps[] = {intro_start, intro_play};
ModuleTableLog intro_steps_log{"fighter 27's intro steps", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = opponent_of(fighter);
    next(fighter);
    // Draw 3 is kept for a marked opponent, and an ordinary draw of 3 becomes 0. Draws 9 and 15
    // still lead to the same pose through the table. The test against fighter 37 comes later and
    // so overrides the mark.
    if (o->character_mark == 1)
        f->win_pose_draw = 3;
    else if (f->win_pose_draw == 3)
        f->win_pose_draw = 0;
    const int against_37 = o->character == OPPONENT_WITH_VOICE;
    if (against_37) {
        f->win_pose_draw = 1;
        gsnd_fighter_table_sound(fighter, 6);
    }
    const uint8_t value = fighter_table_value(win_values, f->win_pose_draw, &win_log);
    // Against 37 the pose value is 1, which would play this sound as well, so it is left out in
    // favour of the voice row already started.
    if (!against_37 && (value == 1 || value == 4)) gsnd_fighter_sound(fighter, 19);
    anim_set_fighter(fighter, 0, 44u + value);
    // Poses 2 and 5 send a piece from high above the fighter down to a place near it, as
    // FLIGHT_KIND in kind_init works out.
    if (value == 2 || value == 5) fighter27_spawn_effect(fighter, 4);
}

ModuleTableLog win_steps_log{"fighter 27's win pose", 0};

// ---------------------------------------------------------------- effect objects (kinds 198-203)

struct Offset {
    int16_t dx, dy;
};
// By Object.item: dx toward the owner's back, dy up, in pixels of the owner's scale.
const Offset effect_offsets[] = {{0, 16},    {0, 54},  {0, 22}, {0, 26},  {56, 60},
                                 {-24, 256}, {-48, 0}, {0, 22}, {80, 16}, {0, 0}};
ModuleTableLog offset_log{"fighter 27's effect offsets", 0};
// Kind 203's places by byte 12 of the owner's frame plus Object.item.
const Offset frame_offsets[] = {{46, 87}, {-98, 78}, {9, 85}, {53, 78}, {-71, 115}, {11, 83},
                                {46, 87}, {-98, 78}, {9, 85}, {50, 75}, {-71, 111}, {11, 83}};
ModuleTableLog frame_offset_log{"fighter 27's frame places", 0};
ModuleTableLog effect_log{"fighter 27's effect objects", 0};
ModuleTableLog figure_log{"fighter 27's figure", 0};
ModuleTableLog figure_stage_log{"fighter 27's figure stages", 0};

// The object at its owner's place moved by an offset (x toward the owner's back).
void place_at(Object* object, Fighter* owner, const Offset& at) {
    // The owner's place is taken first and x and y are then written over it. A positive dx goes
    // behind the owner: 56 puts the piece 56 scaled pixels to the left of an owner facing right,
    // while -48 puts it 48 ahead. Both offsets follow the owner's scale.
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    fighter_object_take_place(object, owner);
    const int32_t back = fighter_scaled_pixels(float(at.dx), p->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(p->x_fixed, p->faces_right ? -back : back));
    o->place_y = uint32_t(fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(float(at.dy), p->scale[1])));
}

void follow_owner(Object* object, Fighter* owner) {
    place_at(object, owner, fighter_table_value(effect_offsets, view(object)->item, &offset_log));
}

// Shared first step of the effect pieces and of the figure pair. item has to be set before this
// runs, because follow_owner uses it as the row of offsets; new_effect sets it right after the
// spawn.
void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    fighter_object_start(object, owner, o->number, 1);
    o->effect_speed_x = o->effect_speed_y = 0;
    o->effect_accel_x = o->effect_accel_y = 0;
    follow_owner(object, owner);
    o->active = 1;
    fighter_set_view_reach(o->view_reach, 0x20201010);
    // Remembers the animation the owner was playing, so that RUSH_KIND can end as soon as it
    // changes. The figure replaces this value with its idle time.
    o->timer = int16_t(p->animation_number);
}

void effect_end(Object* object) {
    ++view(object)->substate;
    obj_free(object);
}

// States 7 and 8 are those the shots also expect of their owner, so a piece that depends on this
// ends when the fighter is hit or returns to another state.
int owner_in_move(Fighter* owner) {
    return fighter_levels_are(owner, 0, 7) || fighter_levels_are(owner, 0, 8);
}

// Kind 203 placed by byte 12 of the owner's frame: 255 ends it, 0 hides it this frame.
void place_by_frame(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const uint8_t n = hit_frame_byte(owner, 12);
    // Advancing the substate sends the object to effect_end on a later call. Hiding is different:
    // the object lives on and the next frame with a place shows it again.
    if (n == 255) {
        ++o->substate;
        return;
    }
    if (n == 0) {
        o->active = 0;
        return;
    }
    // item picks where in the table the frame byte starts counting. A byte of 1 gives row 4 for
    // move 1, whose item is 3, and row 7 for move 3, whose item is 6.
    place_at(object, owner, fighter_table_value(frame_offsets, uint32_t(n) + o->item, &frame_offset_log));
    o->draw_order = int8_t(fv(owner)->draw_order - 1);
    o->active = 1;
}

void kind_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    effect_init(object);
    switch (o->routine) {
    case FLIGHT_KIND: {
        // The flight lasts 20 frames, and its speed is the whole distance divided by 20. At scale
        // 1 an owner facing right has the piece start 24 ahead and 256 up and aims it 19 behind
        // and 134 up: -2.15 across and -6.1 down a frame. The target is fixed here, so an owner
        // that moves later is not followed.
        o->second_timer = 20;
        const int32_t target_x =
            fighter_fixed_add(p->x_fixed, fighter_whole_pixels(p->faces_right ? -19 : 19));
        const int32_t target_y = fighter_fixed_add(p->y_fixed, fighter_whole_pixels(134));
        o->effect_speed_x = gmath_div(int32_t(uint32_t(target_x) - o->place_x), 20);
        o->effect_speed_y = gmath_div(int32_t(uint32_t(target_y) - o->place_y), 20);
        o->blend_destination = 5;
        return;
    }
    case THROW_KIND:
        o->blend_destination = 5;
        // Well below the owner's order. It lasts because fighter27_effect saves and restores the
        // order for this kind and FRAME_KIND.
        o->draw_order = int8_t(p->draw_order - 20);
        return;
    case FRAME_KIND:
        place_by_frame(object, owner);
        return;
    default:
        return;
    }
}

void kind_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    switch (o->routine) {
    case RUSH_KIND:
        // timer holds the animation number as 16 bits, so it is widened without its sign before
        // the comparison. A change of number or bank ends the piece even when its own animation
        // has frames left.
        if (p->animation_number != uint32_t(uint16_t(o->timer)) || p->animation_bank != 2 ||
            fighter_object_animation_ended(object) || !owner_in_move(owner)) {
            obj_step_hide_end(object);
            return;
        }
        follow_owner(object, owner);
        anim_step_object(object);
        return;
    case STAY_KIND:
        if (fighter_object_animation_ended(object) || !owner_in_move(owner)) {
            obj_step_hide_end(object);
            return;
        }
        anim_step_object(object);
        return;
    case GRAB_KIND:
        if (p->throw_role)
            anim_step_object(object);
        else
            obj_step_hide_end(object);
        // Only x follows the opponent; y stays where effect_init put it. The copy is made on the
        // ending frame too.
        memcpy(&o->place_x, &fv(fighter_other(owner))->x_fixed, sizeof o->place_x);
        return;
    case FLIGHT_KIND:
        anim_step_object(object);
        fighter_update_object_move(object);
        // Tested after the move, so the 20th step is made in full and the piece reaches its target
        // before it is hidden.
        if (--o->second_timer <= 0) obj_step_hide_end(object);
        return;
    case THROW_KIND:
        if (fighter_object_animation_ended(object)) obj_step_hide_end(object);
        follow_owner(object, owner);
        anim_step_object(object);
        return;
    default: // 203
        if (p->state[1] != 0 || (p->state[2] != 7 && p->state[2] != 8)) {
            obj_step_hide_end(object);
            return;
        }
        place_by_frame(object, owner);
        anim_step_object(object);
        return;
    }
}

const ObjectStepTable effect_steps = {kind_init, kind_main, effect_end, obj_free};

void fighter27_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    // Kept because the call below works out a draw order for the object. The two kinds that choose
    // their own, THROW_KIND and FRAME_KIND, get it back afterwards.
    const int8_t order = o->draw_order;
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0x20, 1});
    if (o->routine >= THROW_KIND) o->draw_order = order;
    // The second of the two pieces made by case 2 is drawn wider and flatter. The factors multiply
    // in place, so this must come after the owner's look is taken.
    if (o->routine == RUSH_KIND && o->item == 2) {
        o->scale[0] *= 1.375f;
        o->scale[1] *= 0.75f;
    }
    if (o->routine == GRAB_KIND) o->draw_group = 2;
    // During a super flash the look is still refreshed but the object does not step, so its timers
    // and animation wait. STAY_KIND also waits while the owner is frozen by a hit.
    if (fighter_flash_holds(owner)) return;
    if (o->routine == STAY_KIND && p->hold_freeze) return;
    obj_run_step_table(&effect_steps, object, &effect_log);
}

// ---------------------------------------------------------------- the background figure (204, 205)

struct FigureRow {
    int16_t dx, dy;
};
// Read at the stage number minus one, so the figure may be made only on stages 1 and 2;
// fighter27_setup makes sure of that.
const FigureRow figure_rows[] = {{28, 16}, {-29, 9}}; // stages 1 and 2
// The reactions (0 idle, 1 a special while the other is hit, 2 hit, 3 a jump, 4 the idle turn)
// by the side watched.
const uint8_t reactions_watching_27[] = {22, 28, 42, 36, 33};
const uint8_t reactions_watching_opponent[] = {25, 31, 45, 39, 34};
const int16_t idle_times[] = {60, 180, 300, 420};
enum : uint8_t {
    IDLE_27 = 22,
    IDLE_OPPONENT = 25,
    REACT_SPECIAL = 1,
    REACT_HIT = 2,
    REACT_JUMP = 3,
    REACT_TURN = 4
};

int32_t stage_number(void) {
    return gmem_stage_number()[0];
}

// The figure's x before the parallax: on stage 2 one place for both sides, on stage 1 the side
// fighter 27 started on.
int32_t figure_base_x(Fighter* owner) {
    // On stage 1 the row's 28 gives 128 for side 1 and -128 for side 0, a mirrored pair. On stage
    // 2 the row's -29 gives -100 + 29 = -71 for either side.
    const int32_t stage = stage_number();
    const FigureRow row = fighter_table_value(figure_rows, uint32_t(stage - 1), &figure_log);
    if (fv(owner)->side != 0 && stage != 2) return row.dx + 100;
    return -100 - row.dx;
}

void figure_place(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    fighter_object_take_place(object, owner);
    const int32_t stage = stage_number();
    const FigureRow row = fighter_table_value(figure_rows, uint32_t(stage - 1), &figure_log);
    o->place_x = uint32_t(fighter_whole_pixels(figure_base_x(owner)));
    o->place_y = uint32_t(fighter_fixed_add(fv(owner)->y_fixed, fighter_whole_pixels(row.dy)));
}

// The x that follows the stage's scroll at a fraction of its pace.
void figure_parallax(Object* object, Fighter* owner) {
    // The shift is counted from an edge of the scroll range, so at that edge the figure stands
    // exactly at its base place. On stage 1, side 0, a scroll 73 pixels past the left edge moves
    // it by 73 / 3.65 = 20, from -128 to -108. Only x is written; y stays as figure_place set it.
    const StageScreenView* s = stage_screen_view();
    const int32_t base = figure_base_x(owner);
    float x;
    if (stage_number() == 1) {
        const int32_t edge = fv(owner)->side != 0 ? s->scroll_right : s->scroll_left;
        x = float(base) + float(s->scroll - edge) / 3.65f;
    } else {
        x = float(base) + float(s->scroll - s->scroll_left) / 5.81f;
    }
    view(object)->place_x = uint32_t(fighter_whole_pixels(int32_t(x)));
}

int clock_runs(void) {
    return game_state_view()->clock_hold == 0;
}

// The look the pair takes from its owner every frame: opacity (times rate), scale, draw flags.
void figure_look(Object* object, Fighter* owner, float rate, float scale_y, uint32_t flags, int8_t order) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    // Multiplying by the owner's opacity makes the pair fade with the fighter. The shadow passes a
    // rate of 0.4 and a small negative height, which turns the same picture over and flattens it.
    o->colour[0] = opacity_of(p) * rate;
    o->scale[0] = 0.74f;
    o->scale[1] = scale_y;
    o->scale[2] = p->scale[2];
    o->draw_flags = p->draw_mode | flags;
    o->draw_group = 7;
    o->draw_order = order;
}

// The picture table is picked by the current stage, so this must be called before the stage is
// advanced. A hit gives picture 42 from stage 1 and 45 from the stage that watches the opponent.
void figure_react(Object* object, uint8_t reaction) {
    ObjectView* o = view(object);
    const uint8_t* table = o->stage == 1 ? reactions_watching_27 : reactions_watching_opponent;
    o->number = reaction;
    o->figure_picture = table[reaction < 5 ? reaction : 4];
    fighter_object_animation(object, fighter_object_owner(object), o->figure_picture);
}

// The figure watches one fighter: its hits, its specials while the other is hit and its jumps
// bring a reaction; else it idles, now and then turning to the other side.
void figure_watch(Object* object, Fighter* watched, Fighter* other) {
    ObjectView* o = view(object);
    const FighterView* w = fv(watched);
    // figure_remembered holds the state last reacted to, so a state that lasts many frames brings
    // one reaction. It is forgotten when the watched fighter is back in state 0, after which the
    // same event counts again.
    if (w->state[2] == 0) o->figure_remembered = 0;
    if (w->state[1] == 1) {
        if (o->figure_remembered != 1) {
            o->figure_remembered = 1;
            figure_react(object, REACT_HIT);
            // One stage up is the reacting stage of the side watched: 1 to 2, or 4 to 5.
            ++o->stage;
            return;
        }
    } else if (w->state[1] == 0) {
        // A special draws a reaction only while the other fighter is in its hit state. Only state
        // 7 is tested, so moves run in state 8 do not bring this one.
        if (w->state[2] == 7 && o->figure_remembered != 7 && fv(other)->state[1] == 1) {
            o->figure_remembered = 7;
            figure_react(object, REACT_SPECIAL);
            ++o->stage;
            return;
        }
        if (w->state[2] == 3 && o->figure_remembered != 3) {
            o->figure_remembered = 3;
            figure_react(object, REACT_JUMP);
            ++o->stage;
            return;
        }
    }
    // The idle time runs down only on frames without a new reaction. It is drawn again each time
    // it runs out, and a second draw then turns the figure about half the time.
    if (--o->timer > 0) {
        anim_step_object(object);
        return;
    }
    o->timer = idle_times[matchobj_random() & 3];
    if (!(matchobj_random() & 1)) return;
    figure_react(object, REACT_TURN);
    // Two stages up is the turning stage: 1 to 3, or 4 to 6. The turning stages end by settling on
    // the other side's watching stage.
    o->stage = uint8_t(o->stage + 2);
}

// Back to a watching stage with the idle picture of the side watched.
void figure_settle(Object* object, uint8_t picture, uint8_t stage) {
    // The idle timer is left alone, so after a reaction the wait goes on from where it stopped.
    ObjectView* o = view(object);
    o->number = 0;
    o->figure_picture = picture;
    fighter_object_animation(object, fighter_object_owner(object), picture);
    o->stage = stage;
}

void figure_watch_27(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    figure_watch(object, owner, fighter_other(owner));
}
void figure_watch_opponent(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    figure_watch(object, fighter_other(owner), owner);
}
void figure_reacting_27(Object* object) { // stage 2
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) figure_settle(object, IDLE_27, 1);
}
void figure_turning_to_opponent(Object* object) { // stage 3
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    // What was remembered belongs to the fighter watched until now. Kept, it could hide the first
    // reaction to the new one.
    view(object)->figure_remembered = 0;
    figure_settle(object, IDLE_OPPONENT, 4);
}
void figure_reacting_opponent(Object* object) { // stage 5
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) figure_settle(object, IDLE_OPPONENT, 4);
}
void figure_turning_to_27(Object* object) { // stage 6
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    view(object)->figure_remembered = 0;
    figure_settle(object, IDLE_27, 1);
}

// The index is the object's stage. 1 to 3 belong to watching fighter 27 and 4 to 6 to watching the
// opponent, each in the order watch, react, turn, which the +1 and +2 in figure_watch rely on.
// Entry 0 is empty because figure_init starts at 1.
const ObjectStep figure_stages[] = {nullptr,
                                    figure_watch_27,
                                    figure_reacting_27,
                                    figure_turning_to_opponent,
                                    figure_watch_opponent,
                                    figure_reacting_opponent,
                                    figure_turning_to_27};

void figure_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // Runs first because it writes the place and the timer, both of which the lines below replace
    // with the figure's own.
    effect_init(object);
    o->faces_right = 0;
    o->blend_destination = 5;
    o->stage = 1;
    o->number = 0;
    o->item = 0;
    o->timer = 180;
    o->figure_picture = IDLE_27;
    fighter_object_animation(object, owner, IDLE_27);
    figure_place(object, owner);
    figure_parallax(object, owner);
    o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
}

void figure_main(Object* object) {
    figure_parallax(object, fighter_object_owner(object));
    obj_run_stage(figure_stages, object, &figure_stage_log);
}

const ObjectStepTable figure_steps = {figure_init, figure_main, effect_end, obj_free};

int watching_lost(Fighter* owner) {
    return fv(fighter_other(owner))->character != WATCHED_OPPONENT;
}

void fighter27_figure(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (watching_lost(owner)) {
        obj_free(object);
        return;
    }
    figure_look(object, owner, 1.0f, 0.74f, 0x20, 0);
    if (!fighter_super_flash_active()) {
        // Read before the steps run, because from level 2 on they free the object and the line
        // that sets active must not touch it afterwards. During a super flash the steps are
        // skipped but the visibility is still updated.
        const uint8_t level = view(object)->substate;
        obj_run_step_table(&figure_steps, object, &figure_log);
        if (level >= 2) return; // its end slot freed it
    }
    view(object)->active = clock_runs() ? 1 : 0;
}

void shadow_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    effect_init(object);
    o->faces_right = 0;
    // Zero red, green and blue make the picture a black shape; figure_look sets the opacity on
    // each call.
    o->colour[1] = o->colour[2] = o->colour[3] = 0.0f;
    o->blend_destination = 5;
    o->figure_picture = IDLE_27;
    fighter_object_animation(object, owner, IDLE_27);
    figure_place(object, owner);
    figure_parallax(object, owner);
}

// The shadow's partner: the figure it was made with, while that object still is it (a figure
// freed and its record taken again counts as none).
Object* shadow_partner(Object* shadow) {
    Object* partner = static_cast<Object*>(view(shadow)->namer);
    if (!partner) return nullptr;
    const ObjectView* p = view(partner);
    if (p->routine != FIGURE_KIND || p->namer != shadow || p->parent != view(shadow)->parent) return nullptr;
    return partner;
}

void shadow_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (watching_lost(owner)) {
        obj_free(object);
        return;
    }
    // Without its partner the shadow neither steps nor moves, and it is freed when the opponent is
    // no longer fighter 16.
    Object* partner = shadow_partner(object);
    if (!partner) return;
    const uint8_t picture = view(partner)->figure_picture;
    // The animation is restarted only when the figure's picture changes. Restarting it on each
    // call would hold the shadow on its first frame; in between, it steps by itself at the same
    // pace.
    if (picture != o->figure_picture) {
        o->figure_picture = picture;
        fighter_object_animation(object, owner, picture);
    }
    anim_step_object(object);
    figure_parallax(object, owner);
    o->active = clock_runs() ? 1 : 0;
}

const ObjectStepTable shadow_steps = {shadow_init, shadow_main, effect_end, obj_free};

void fighter27_shadow(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    figure_look(object, owner, 0.4f, -0.06f, 0x420, 1);
    if (!fighter_super_flash_active()) obj_run_step_table(&shadow_steps, object, &figure_log);
}

// ---------------------------------------------------------------- the held shots (206-208)

struct ShotRow {
    uint8_t pause, end_animation;
    uint8_t owner_r2;
};
// One row for each shot: the pause after a connection, the end animation, and the owner's state in
// which the shot may be held. The discharge is held in state 8, the other two in state 7.
const ShotRow shot_rows[] = {{4, 10, 7}, {2, 10, 7}, {2, 9, 8}}; // by the kind's index
const Offset shot_offsets[] = {{98, 78}, {62, 111}, {98, 78}};   // ahead and up of the owner
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};
const int16_t discharge_health[] = {4, 6, 9};
// The order must match shot_rows and shot_offsets, since a spawn uses this index while the running
// shot finds its own again from its kind.
const uint32_t shot_kinds[] = {PALM_KIND, LOW_KIND, DISCHARGE_KIND};
ModuleTableLog shot_log{"fighter 27's shots", 0};
ModuleTableLog shot_end_log{"fighter 27's shot ends", 0};
ModuleTableLog shot_index_log{"fighter 27's shot kinds", 0};
ModuleTableLog shot_strength_log{"fighter 27's shot strengths", 0};

uint32_t shot_index(Fighter* shot) {
    return fv(shot)->routine - PALM_KIND; // the kind routine runs only for 206-208
}
uint32_t shot_strength(Fighter* shot) {
    return fighter_strength_index(shot, &shot_strength_log);
}
// The discharge uses rows 0 to 2 and the palm 6 to 8 by strength; the low shot has row 9 at all
// strengths. The row is chosen at the start and passed again whenever the shot is rearmed.
int32_t shot_box_row(Fighter* shot) {
    const uint32_t s = shot_strength(shot);
    switch (shot_index(shot)) {
    case 0:
        return int32_t(s + 6);
    case 1:
        return 9;
    default:
        return int32_t(s);
    }
}

void shot_place(Fighter* shot, Fighter* owner) {
    const Offset at = shot_offsets[shot_index(shot)];
    fighter_shot_place(shot, owner, float(at.dx), float(at.dy));
}

// Whether the owner still holds the shot out: in its move's state with every cue bit set on its
// frame (and, for the discharge, in move 3 or 4).
int shot_held(Fighter* shot, Fighter* owner) {
    const FighterView* p = fv(owner);
    const ShotRow& row = shot_rows[shot_index(shot)];
    if (p->state[2] != row.owner_r2 || p->frame_cue != ALL_CUES) return 0;
    // State 8 is shared with the other supers, so the move number is checked there too.
    return row.owner_r2 != 8 || p->move_number == 3 || p->move_number == 4;
}

void shot_to_end(Fighter* shot) {
    fighter_set_levels(shot, uint8_t(fv(shot)->state[0] + 1), 0, 0, 0);
}

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t strength_index = shot_strength(shot);
    const uint32_t index = shot_index(shot);
    // The palm's health is 0, 1 or 2 by strength, the low shot's is 0, and the discharge has 4, 6
    // or 9.
    const int16_t health = index == 0   ? int16_t(strength_index)
                           : index == 1 ? int16_t(0)
                                        : discharge_health[strength_index];
    s->health = s->health_shown = health;
    hit_select_box_set_row(shot, shot_box_row(shot));
    const uint32_t animations[] = {strength_index + 3, strength_index + 6, strength_index};
    fighter_shot_animation(shot, owner, animations[index]);
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right, shot_speeds[strength_index]);
    s->speed_y = 0;
    shot_place(shot, owner);
    fighter_shot_take_look(shot, owner);
    // The longest life of the shot: 60 for the discharge, and 10, 12 or 14 by strength for the
    // other two. A change in the owner's frame usually can end it sooner through shot_held.
    s->action_timer = index == 2 ? int16_t(60) : int16_t(2 * strength_index + 10);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}

void shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const ShotRow& row = shot_rows[shot_index(shot)];
    if (hit_hold_freeze_tick(shot)) return;
    if (shot_index(shot) == 2) { // the discharge: ends at once when its owner is hit
        shot_place(shot, owner);
        if (fv(owner)->special_move_flag) {
            fighter_shot_finish(shot);
            return;
        }
        // The time is lowered before the pause is considered, so the discharge ages during its
        // pauses. Moves 0 and 1 return during the pause before their timer is reached, so theirs
        // stands still.
        if (--s->action_timer > 0 && shot_held(shot, owner)) {
            if (!fighter_shot_rearm(shot, row.pause, shot_box_row(shot)))
                anim_step_boxed(reinterpret_cast<Shot*>(shot));
            return;
        }
        shot_to_end(shot);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    // Moves 0 and 1: a pause after a connection runs out first, even when the owner is hit.
    if (fighter_shot_rearm(shot, row.pause, shot_box_row(shot))) return;
    if (fv(owner)->special_move_flag) {
        fighter_shot_finish(shot);
        return;
    }
    // The last frame is stepped and placed as well, so the shot is still at the owner's hand when
    // the end animation takes over on a later call.
    if (--s->action_timer <= 0 || !shot_held(shot, owner)) shot_to_end(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    shot_place(shot, owner);
}

// The shot's end: the count and the owner's newest shot given back at once, the end animation
// played out.
void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    // The stage is advanced first so that this setup runs once and later calls only play the
    // animation. Forgetting the newest shot is what releases the fighter from wait_for_shot.
    ++fv(shot)->state[1];
    fighter_shot_release(shot);
    fighter_shot_animation(shot, fighter_shot_owner(shot), shot_rows[shot_index(shot)].end_animation);
    fighter_shot_forget_newest(shot);
}
const ObjectStep shot_end_stages[] = {shot_end, obj_step_boxed_until_end};
void shot_end_steps(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}
void shot_free(Object* object) {
    fv(fighter_as_shot(object))->attack_spent = 0;
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>,
                                    shot_end_steps, shot_free};

void fighter27_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

const FighterModuleKind kinds[] = {
    {RUSH_KIND, fighter27_effect},   {STAY_KIND, fighter27_effect},   {GRAB_KIND, fighter27_effect},
    {FLIGHT_KIND, fighter27_effect}, {THROW_KIND, fighter27_effect},  {FRAME_KIND, fighter27_effect},
    {FIGURE_KIND, fighter27_figure}, {SHADOW_KIND, fighter27_shadow}, {PALM_KIND, fighter27_shot},
    {LOW_KIND, fighter27_shot},      {DISCHARGE_KIND, fighter27_shot}};

// ---------------------------------------------------------------- the spawners

struct EffectCase {
    uint8_t effect_case;
    uint16_t kind;
    uint8_t number, item;
};
// The whole table is searched, so a case with two rows, such as 2, makes two objects. Cases with
// no row, such as 5 and 9, make nothing, and 7 is handled apart as the figure pair. item is a row
// of effect_offsets, or for FRAME_KIND a starting point in frame_offsets.
const EffectCase effect_cases[] = {{1, RUSH_KIND, 11, 1}, {2, RUSH_KIND, 20, 7},   {2, RUSH_KIND, 12, 2},
                                   {3, STAY_KIND, 0, 4},  {4, FLIGHT_KIND, 1, 5},  {6, STAY_KIND, 2, 6},
                                   {8, THROW_KIND, 3, 9}, {10, FRAME_KIND, 54, 3}, {11, FRAME_KIND, 55, 6},
                                   {13, GRAB_KIND, 56, 6}};
// Number 14 stands twice, so it comes up half the time, and 13 and 15 a quarter each.
const uint8_t rush_numbers[] = {13, 14, 15, 14}; // case 3 by the draw's low two bits

// Returns null when no object could be made, and callers have to allow for that. The item is set
// here because the object's first step reads it.
Object* new_effect(Fighter* fighter, uint32_t kind, uint8_t number, uint8_t item, uint8_t list) {
    Object* object = fighter_object_spawn_in(fighter, list, kind, number);
    if (!object) return nullptr;
    view(object)->item = item;
    view(object)->count = 0;
    return object;
}

// The figure pair on list 1: the shadow, then the figure, each naming the other.
void spawn_figure_pair(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    Object* pair[2] = {};
    const uint32_t pair_kinds[] = {SHADOW_KIND, FIGURE_KIND};
    for (int i = 0; i < 2; ++i) {
        pair[i] = new_effect(fighter, pair_kinds[i], 21, 8, 1);
        if (!pair[i]) break;
        view(pair[i])->draw_group = f->draw_group;
        view(pair[i])->draw_order = 1;
    }
    // The two are linked only when both were made. shadow_partner needs the names to agree in both
    // directions, so a shadow without its figure finds no partner.
    if (!pair[0] || !pair[1]) return;
    view(pair[0])->namer = pair[1];
    view(pair[1])->namer = pair[0];
}

} // namespace

// ---------------------------------------------------------------- shared steps

void fighter27_land_step(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    // Shared by the landings of moves 2, 8 and 11. It moves before it tests the floor, and on
    // landing clears the vertical speed and acceleration so that nothing of the jump carries over
    // into the landing animation.
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_touch_down(fighter);
    f->speed_y = f->accel_y = 0;
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, animation);
}

void fighter27_spawn_effect(Fighter* fighter, uint32_t effect_case) {
    if (effect_case == 7) {
        spawn_figure_pair(fighter);
        return;
    }
    for (const EffectCase& c : effect_cases) {
        if (c.effect_case != effect_case) continue;
        // The draw is made only for case 3, so the other cases leave the random sequence as it
        // was.
        const uint8_t number = effect_case == 3 ? rush_numbers[matchobj_random() & 3] : c.number;
        new_effect(fighter, c.kind, number, c.item, 0);
    }
}

Fighter* fighter27_spawn_shot(Fighter* fighter, uint8_t index) {
    // A number past the table is logged and gives null instead of reading beyond shot_kinds.
    if (index >= sizeof shot_kinds / sizeof shot_kinds[0]) {
        fighter_table_index_refused(&shot_index_log, index, 3, "nothing is made");
        return nullptr;
    }
    // The newest option ties the shot to the fighter's newest_shot, the field wait_for_shot
    // watches.
    return fighter_shot_spawn_with(fighter, shot_kinds[index], index, FighterShotOptions{.newest = 1});
}

// ---------------------------------------------------------------- the slots

void fighter27_setup(Fighter* fighter) {
    fighter_attach_parts_kind196(fighter);
    const int32_t stage = stage_number();
    // The figure's places exist for stages 1 and 2 only, so the stage test also keeps the later
    // table index in range.
    if (fighter_opponent_is(fighter, WATCHED_OPPONENT) && (stage == 1 || stage == 2))
        fighter27_spawn_effect(fighter, 7);
}

void fighter27_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter27_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter27_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter27_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // The dive needs a heavy kick with down held, more than 80 pixels above the floor; at exactly
    // 80 the ordinary jump attack is used. Setting the levels to 1, 0, 5, 0 replaces the step
    // chosen by go above and leaves step 0 for dive_kick_step.
    if (f->attack_is_kick && f->attack_strength == 2 && (f->held_for_moves & DOWN) &&
        f->y - f->floor_y > 80) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        fighter_nudge_forward(fighter, 32);
        fighter_start_attack(fighter, 30);
        return;
    }
    fighter_start_normal_attack(fighter);
}

void fighter27_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first match wins, so the order decides between commands that share input: the supers
    // come before the specials whose motions they contain. The argument after the command is 1 for
    // moves 0, 1 and 3, the ones that make shots, and 0 for the others.
    if (cmd_check_super(fighter, 10, long_grab_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 7, rush_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 3, discharge_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 9, grab_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, low_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 8, jump_kick_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 6, flurry_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 0, palm_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, kick_command, 0, cmd_take_kick_strength)) return;
    // Move 2's follow-up, asked during the kick after it has connected; it never ends the check.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 2) {
        CommandInput* record = fighter_move_record(fighter, FOLLOW_UP_RECORD);
        // The command is matched before the connection is tested, so its progress is followed even
        // while the kick has not yet hit. A completed command counts only if the kick has
        // connected by then.
        if (cmd_match(fighter, record, follow_up_command) && f->connected) {
            // cmd_take_kick_strength writes attack_strength, which the running kick still uses.
            // The value is therefore moved into the follow-up's own field and the old one put
            // back.
            const uint8_t kept = f->attack_strength;
            f->fighter27_follow_up = 1;
            cmd_take_kick_strength(fighter, record);
            f->fighter27_follow_up_strength = f->attack_strength;
            f->attack_strength = kept;
        }
    }
    if (cmd_check_taunt(fighter, 5)) return;
    cmd_check_counter_attack(fighter, 11);
}

int fighter27_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int ready = fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
    // Move 4 has no steps of its own, so it must be changed before the special steps look it up.
    // This is done only when the move may start.
    if (ready && f->move_number == 4) f->move_number = 3;
    return ready;
}

void fighter27_special_steps(Fighter* fighter) {
    // Set on each frame of the rush before its step runs, so it already holds when rush_run moves
    // the fighter.
    if (fv(fighter)->move_number == 7) fv(fighter)->pass_through = 1;
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter27_throw_steps(Fighter* fighter) {
    fighter_run_ground_or_air_throw(ground_throw_steps, air_throw_steps, &throw_steps_log,
                                    &air_kick_throw_log, fighter);
}

const FighterDescriptor fighter27_descriptor =
    FIGHTER_DESCRIPTOR(27, fighter27_setup, fighter27_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter27_module = fighter_module(27, &fighter27_descriptor, kinds);
