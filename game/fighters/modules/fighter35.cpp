// Fighter 35: a multi-hit advance, a hop kick, a dash into a multi-hit, a stance that catches
// shots (the engine's catch test throws them back as this fighter's own shot), a held stance
// that parries, two supers (a strike that grabs at level 2, a surge), the taunt, the guard
// counter, two throws, intros against fighters 4 and 39 and a win pose; three object kinds: 100
// (a part picture chosen by the fighter's frames), 101 (super 5's object) and 102 (the
// thrown-back shot, counted as the fighter's projectile until its end). Many steps play each
// frame's own sound once as the frame comes up (the frame voice, byte 12 of the frame).
#include "game/fighters/modules/fighter35.h"
#include "game/effects/effects.h"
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
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// These numbers tie the spawn calls to the kinds table at the end: setup spawns the part,
// strike_blows the super's object and fighter35_spawn_shot the shot. A kind missing from that
// table would have no routine here to run it.
enum : uint32_t {
    PART_KIND = 100,
    SUPER_OBJECT_KIND = 101,
    SHOT_KIND = 102,
};
// Offsets read with hit_frame_byte from the frame now showing. A voice of 0 is silence. A picture
// of 0 hides the part, 4 keeps super 5's object in its first animation, and 7 or more switches the
// part's blend and draw group.
enum : uint32_t {
    FRAME_VOICE_BYTE = 12,
    FRAME_PICTURE_BYTE = 18,
};

ModuleTableLog strength_log{"fighter 35's strengths", 0};

// Callers index three-entry arrays with the result and add it to animation numbers without a check
// of their own, so it has to stay within 0 to 2.
uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// The signed byte of a cue or a mark as whole pixels toward the facing.
void nudge(Fighter* fighter, uint8_t amount) {
    // The cast makes the byte signed: a cue of 0xFE is -2 and moves the fighter two pixels back,
    // where the plain byte would throw it 254 pixels forward.
    fighter_nudge_forward(fighter, int8_t(amount));
}
// fighter35_frame_voice stays silent while the frame matches the remembered one. Clearing the
// memory at a move's start lets the move sound even when it opens on the frame that was voiced
// last.
void forget_voice(Fighter* fighter) {
    fv(fighter)->voiced_frame = 0;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t surge_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                  PUNCHES};
// The last direction carries STEP_THEN_BUTTON and the word after it gives the buttons. This is the
// surge's command with back in place of forward.
const uint16_t strike_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t catch_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t parry_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t advance_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t hop_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t dash_command[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};

const uint16_t stand_punch_reach[] = {32, 44, 66};
const uint16_t stand_kick_reach[] = {48, 48, 70};
const int32_t advance_speeds[] = {0, 0x10000, 0x18000};
// The horizontal speeds are written without regard to facing; hop_leave mirrors them after loading
// a row.
const FighterMotion hop_speeds[] = {
    {0x3C000, 0, 0x60000, -0x7000}, {0x4C000, 0, 0x68000, -0x7000}, {0x60000, 0, 0x80000, -0x8000}};
// 6 pixels a frame for the light kick and 12 for both the medium and the heavy.
const int32_t dash_speeds[] = {0x60000, 0xC0000, 0xC0000};
// Indexed by strength, so the parry is prolonged by the button of the strength it was started with
// and not by another punch.
const uint16_t parry_buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
// Sixteen draws share six poses: entries 0 to 3 appear three times, 4 and 5 twice, so the last two
// poses have fewer draws leading to them.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
const int32_t intro_start_x[] = {-0x640000, 0x640000}; // by Fighter.side
struct ShotSpeed {
    int32_t x, y; // x toward the facing
};
// Looked up by the shot's number. All three go forward at 8 pixels a frame, while the second
// climbs 2 and the third 5 pixels a frame.
const ShotSpeed shot_speeds[] = {{0x80000, 0}, {0x80000, 0x20000}, {0x80000, 0x50000}};
ModuleTableLog win_log{"fighter 35's win poses", 0};
ModuleTableLog intro_side_log{"fighter 35's intro places", 0};
ModuleTableLog shot_speeds_log{"fighter 35's shot speeds", 0};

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
ModuleTableLog ground_log{"fighter 35's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the multi-hit advance

void advance_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    next(fighter);
    // This timer counts hits and not frames: advance_hits lowers it on a cue, so strength 2 stores
    // 3 and the third cue brings on the finish.
    f->action_timer = int16_t(s + 1);
    f->speed_x = advance_speeds[s];
    f->accel_x = 0;
    // The level tested is the opponent's, not this fighter's own.
    if (fv(fighter_other(fighter))->level >= 18) f->counts_as_crouching = 1;
    fighter_meter_gain(fighter, 4);
    // Animation group 2 is laid out in runs of three by strength: 0-2 here, 3-5 for the finish,
    // 9-11 for the hop's landing, 12-14 for the dash, 15-17 for the catch and 18-23 for the parry.
    // A change to one base number must not run into the next group.
    anim_set_fighter(fighter, 2, s);
    forget_voice(fighter);
}

// Moves on marked frames; each cue is a hit, and after strength + 1 of them the finish.
void advance_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The mark is tested before the animation steps, so the movement belongs to the frame that was
    // already showing and not to the one about to come up.
    if (f->frame_mark != 0) fighter_move_x_facing(fighter);
    anim_step_fighter(fighter);
    fighter35_frame_voice(fighter);
    if (f->frame_cue == 0) return;
    // Cleared at once, since a cue left standing through a frame that lasts several ticks would be
    // counted as further hits.
    f->frame_cue = 0;
    if (f->action_timer > 0) --f->action_timer;
    // With strength 0 the timer starts at 1, so the first cue brings it to 0 and the finish starts
    // in the same call.
    if (f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 3 + strength_of(fighter));
}

const FighterRoutine advance_steps[] = {advance_start, advance_hits, fighter_step_then_stand};

// ---------------------------------------------------------------- move 1: the hop kick

void hop_start(Fighter* fighter) {
    fighter_start_special(fighter, 6, &strength_log);
}

// The fighter stays on the ground until the first cue. Then the airborne state, the motion and the
// sounds all start in one call, so hop_fly never runs without a speed loaded.
void hop_leave(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 0) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    effect_jump_dust(fighter);
    fighter_set_motion(fighter, hop_speeds[strength_of(fighter)]);
    // Has to follow fighter_set_motion, which loads the unmirrored row; mirroring first would be
    // overwritten and a fighter facing the other way would hop backward.
    fighter_mirror_speed_x(fighter);
    gsnd_fighter_common_sound(fighter, 60);
    gsnd_fighter_sound(fighter, 27);
}

// Moves first and tests for the floor afterwards, so a landing is handled on the tick it happens.
// On that tick the flying animation isn't stepped, because the landing one replaces it.
void hop_fly(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 9 + strength_of(fighter));
    gsnd_fighter_sound(fighter, 42);
}

const FighterRoutine hop_steps[] = {hop_start, hop_leave, hop_fly, fighter_step_then_stand};

// ---------------------------------------------------------------- move 2: the dash

void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    next(fighter);
    f->speed_x = dash_speeds[s];
    f->accel_x = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 12 + s);
}

// The test is the reverse of the usual one: a non-zero cue means the wind-up is still showing, and
// the first frame without a cue starts the run. For that reason the cue isn't cleared here.
void dash_wind_up(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) return;
    next(fighter);
    gsnd_fighter_common_sound(fighter, 62);
    gsnd_fighter_sound(fighter, 12);
    gsnd_fighter_sound(fighter, 40);
}

// The move comes before the cue test, so the fighter also travels on the tick that brings cue 1.
// That cue is left set, and dash_hits clears it through its default case.
void dash_run(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_x_facing(fighter);
    if (fv(fighter)->frame_cue == 1) next(fighter);
}

// Cues 2 and 3 only play sounds; cue 4 also leaves the step. The clear after the switch covers
// every value, so a sound isn't repeated while its frame stays up and no cue is handed on to the
// recovery step.
void dash_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    switch (f->frame_cue) {
    case 2:
        gsnd_fighter_sound(fighter, 25);
        gsnd_fighter_sound(fighter, 40);
        break;
    case 3:
        gsnd_fighter_sound(fighter, 40);
        break;
    case 4:
        next(fighter);
        gsnd_fighter_sound(fighter, 25);
        gsnd_fighter_sound(fighter, 42);
        break;
    default:
        break;
    }
    f->frame_cue = 0;
}

const FighterRoutine dash_steps[] = {dash_start, dash_wind_up, dash_run, dash_hits, fighter_step_then_stand};

// ---------------------------------------------------------------- moves 3 and 4: the stances
// The engine's catch test writes character_count (a shot caught and thrown back) and
// character_flag (an attack parried or a shot stopped) on the catching frames.

void catch_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    // The parry uses this same field to remember that its sounds were played, so a leftover 1
    // would be taken here for a caught shot.
    f->character_count = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 15 + strength_of(fighter));
}

// Cue 2 is a sound and cue 3 ends the wait. Only at cue 3 is the catch looked up, so a shot caught
// on any earlier frame of the stance still gets its sound 28.
void catch_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        gsnd_fighter_sound(fighter, 42);
    }
    if (f->frame_cue != 3) return;
    next(fighter);
    f->frame_cue = 0;
    if (f->character_count != 1) return;
    gsnd_fighter_sound(fighter, 28);
    f->character_count = 0;
}

const FighterRoutine catch_steps[] = {catch_start, catch_wait, fighter_step_then_stand};

// In this move character_count is the stance's own note that its opening sounds were played, while
// character_flag records a parry for parry_end. Both start from zero so that an earlier move can't
// answer for this one.
void parry_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = 16;
    f->action_timer_2 = 60;
    fighter_meter_gain(fighter, 4);
    f->character_count = 0;
    f->character_flag = 0;
    anim_set_fighter(fighter, 2, 18 + strength_of(fighter));
}

// 16 frames, and up to 60 more while the move's punch stays held.
void parry_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    anim_step_fighter(fighter);
    // The count and the cue together keep the two opening sounds to one playing, even if the
    // stance's animation comes round to cue 1 again.
    if (f->character_count == 0 && f->frame_cue == 1) {
        f->frame_cue = 0;
        f->character_count = 1; // played once
        gsnd_fighter_sound(fighter, 43);
        gsnd_fighter_sound(fighter, 6);
    }
    // Letting go clears the extension for good, even during the first 16 frames, and pressing
    // again doesn't restore it. Released early, the stance ends on call 16; held throughout, calls
    // 1-16 empty the first timer and 17-76 the second, so it ends on call 76.
    if (!(f->held_for_moves & parry_buttons[s])) f->action_timer_2 = 0;
    if (f->action_timer > 0)
        --f->action_timer;
    else if (f->action_timer_2 > 0)
        --f->action_timer_2;
    if (f->action_timer > 0 || f->action_timer_2 > 0) return;
    next(fighter);
    f->action_timer = 0;
    f->action_timer_2 = 0;
    gsnd_fighter_sound(fighter, 44);
    anim_set_fighter(fighter, 2, 21 + s);
}

// The stand step runs first, so a cue on the frame it brings up is handled in the same call. Sound
// 10 is added only when nothing was parried, and both fields are then cleared for the next stance.
void parry_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_step_then_stand(fighter);
    if (f->frame_cue != 1) return;
    gsnd_fighter_sound(fighter, 42);
    if (f->character_flag == 0) gsnd_fighter_sound(fighter, 10);
    f->frame_cue = 0;
    f->character_count = 0;
    f->character_flag = 0;
}

const FighterRoutine parry_steps[] = {parry_start, parry_hold, parry_end};

// ---------------------------------------------------------------- super 5: the strike that grabs

void flash_at_mark(Fighter* fighter, int only_one, int32_t back, int32_t up) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // With only_one set, the surge waits for mark 1 exactly and passes over other values; without
    // it, the strike takes the first non-zero mark.
    if (only_one ? f->frame_mark != 1 : f->frame_mark == 0) return;
    next(fighter);
    // Set together with the effect. This file's objects stop running their steps while
    // fighter_super_flash_active reports a flash.
    f->super_flash = 1;
    effect_super_flash(fighter, back, up);
}

// Third step of both supers, so it must directly follow the step that calls flash_at_mark.
void flash_end(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_long);
}

void strike_start(Fighter* fighter) {
    fighter_start_super(fighter, 28, &strength_log);
    // Counts blows, as in the advance: levels 0, 1 and 2 need three, four and five cues of 1
    // before strike_blows moves on.
    fv(fighter)->action_timer = int16_t(strength_of(fighter) + 3);
    forget_voice(fighter);
}

void strike_flash(Fighter* fighter) {
    flash_at_mark(fighter, 0, -40, 96);
}

// Cue 2 brings out the super's object and doesn't count as a blow; cue 1 counts one. After the
// last blow, level 2 goes to the grab test and the lower levels go straight to the closing step.
void strike_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter_object_spawn(fighter, SUPER_OBJECT_KIND, 0);
    }
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer > 0) return;
    const uint32_t level = strength_of(fighter);
    // The earlier blows may have set this. Without the clear, strike_grab_test could take one of
    // them for the grabbing strike and seize an opponent it never touched.
    f->connected = 0;
    go(fighter, level == 2 ? 4 : 6);
    anim_set_fighter(fighter, 2, 31 + level);
}

// A cue of 2 discards contact made so far, and a cue of 1 decides: with contact the hold starts,
// without it the move goes to step 6 and plays out.
void strike_grab_test(Fighter* fighter) { // level 2
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        if (f->connected == 1) {
            next(fighter);
            Fighter* other = fighter_other(fighter);
            fv(other)->juggle_count = 0;
            throw_hold_start(fighter, other);
            anim_set_fighter(fighter, 2, 34);
            // The victim is placed as soon as the hold animation is set; from the next call on,
            // strike_hold places it after each animation step.
            throw_place_victim(fighter);
            gsnd_fighter_sound(fighter, 25);
        } else {
            go(fighter, 6);
        }
    }
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        f->connected = 0;
    }
    // Reached on every path, so the hold animation chosen above is already stepped once in the
    // call that set it.
    anim_step_fighter(fighter);
}

// While no cue is up, the victim is placed again after the animation steps, so it follows the
// frame now showing. Any non-zero cue ends the hold and turns it into a grab.
void strike_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) {
        throw_place_victim(fighter);
        return;
    }
    go(fighter, 7);
    f->frame_cue = 0;
    f->connected = 0;
    throw_grab(fighter, 56);
}

// The sparks belong to the frame that carries cue 1; clearing the cue keeps them from being
// spawned again on every tick that frame lasts.
void strike_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_step_then_stand(fighter);
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    effect_hit_sparks_heavy(fighter, 8, 190);
}

// The go calls name steps by their place here: 4 the grab test, 5 the hold, 6 the end without a
// grab, 7 the end after one. Inserting or moving a step means changing those numbers as well.
const FighterRoutine strike_steps[] = {strike_start,
                                       strike_flash,
                                       flash_end,
                                       strike_blows,
                                       strike_grab_test,
                                       strike_hold,
                                       fighter_step_then_stand,
                                       strike_finish};

// ---------------------------------------------------------------- super 6: the surge

void surge_start(Fighter* fighter) {
    fighter_start_super(fighter, 35, &strength_log);
    forget_voice(fighter);
}

void surge_flash(Fighter* fighter) {
    flash_at_mark(fighter, 1, 12, 68);
}

// Here the cue is a signed distance in pixels and not an event number, so it is spent once and
// cleared; left standing, it would shift the fighter again on the next tick.
void surge_gather(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter35_frame_voice(fighter);
    if (f->frame_cue != 0) {
        nudge(fighter, f->frame_cue);
        f->frame_cue = 0;
    }
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 38 + strength_of(fighter));
}

// Mark 1 sets a speed of 18 pixels a frame. The same mark value later stops the drive, so it must
// be cleared here, or surge_drive could stop on its first call.
void surge_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 1) return;
    next(fighter);
    f->frame_mark = 0;
    f->speed_x = 0x120000;
    f->accel_x = 0;
}

// Moving precedes the mark test, so the tick that brings the stopping mark still travels the full
// 18 pixels before the speed is set to zero.
void surge_drive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x_facing(fighter);
    if (f->frame_mark != 1) return;
    next(fighter);
    f->frame_mark = 0;
    f->speed_x = 0;
    f->accel_x = 0;
}

// The recovery still takes signed distances from the cue, read after the stand step has moved the
// animation on.
void surge_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_step_then_stand(fighter);
    if (f->frame_cue != 0) {
        nudge(fighter, f->frame_cue);
        f->frame_cue = 0;
    }
    fighter35_frame_voice(fighter);
}

const FighterRoutine surge_steps[] = {surge_start,  surge_flash, flash_end, surge_gather,
                                      surge_launch, surge_drive, surge_end};

// ---------------------------------------------------------------- moves 7 and 8

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    f->action_timer = 102;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 24);
}

// A wait: the animation steps until the timer has run out, then animation (2, ANIMATION) and the
// next step. The pose wait (the taunt's, and two intros') goes on to the pose's second animation.
template <uint32_t ANIMATION> void wait_then(Fighter* fighter) {
    // The timer drops before it is tested, so a start value of 102 gives 101 animation steps and
    // the change on call 102. A timer of 0 changes the animation at once.
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, ANIMATION);
}
constexpr FighterRoutine pose_wait = wait_then<25>;

const FighterRoutine taunt_steps[] = {taunt_start, pose_wait, fighter_step_then_stand};

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 41);
    forget_voice(fighter);
}

void counter_blow(Fighter* fighter) {
    fighter_step_then_stand(fighter);
    fighter35_frame_voice(fighter);
}

const FighterRoutine counter_steps[] = {counter_start, counter_blow};

FighterMovesLog moves_log{"fighter 35", 0, 0};
// The position is the move number. fighter35_command_check passes the same numbers and cpu_ready
// lists its entries in the same order, so a move added or moved here has to be changed in all
// three.
const FighterMove moves[] = {
    fighter_move(advance_steps), fighter_move(hop_steps),   fighter_move(dash_steps),
    fighter_move(catch_steps),   fighter_move(parry_steps), fighter_move(strike_steps),
    fighter_move(surge_steps),   fighter_move(taunt_steps), fighter_move(counter_steps)};

// ---------------------------------------------------------------- throws

void throw_start(Fighter* fighter) {
    next(fighter);
    // Animation 26 goes with throw kind 0, which continues at steps 3 and 4 of throw_steps, and 27
    // with the others, which end at step 2.
    anim_set_fighter(fighter, 2, fv(fighter)->throw_kind == 0 ? 26 : 27);
}

// The grab at cue 1; before it the cues with bit 0x10 play their sounds and effects.
void throw_grab_step(Fighter* fighter) {
    // Cue 1 is handled at the top, before the animation steps, and returns without stepping, so
    // the grab happens on the frame that raised the cue in the call before.
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        if (f->throw_kind == 0) {
            f->draw_order_override = 255;
            go(fighter, 3);
            throw_grab(fighter, 52);
        } else {
            next(fighter);
            throw_grab(fighter, 53);
        }
        return;
    }
    anim_step_fighter(fighter);
    // A cue of 1 raised by the step just above lacks this bit, so it returns here uncleared and is
    // still there for the test at the top on the next call. Cues 16 to 19 have the bit, act now
    // and are cleared below.
    if (!(f->frame_cue & 0x10)) return;
    switch (f->frame_cue) {
    case 16:
        gsnd_fighter_common_sound(fighter, 50);
        effect_impact_large(fighter, -32, 0);
        break;
    case 17:
        gsnd_fighter_sound(fighter, 42);
        gsnd_fighter_sound(fighter, 8);
        break;
    case 18:
        gsnd_fighter_common_sound(fighter, 6);
        effect_hit_sparks_light(fighter, -32, 16);
        throw_hit(fighter, 82);
        effect_impact_pair(fighter, -32, 0);
        break;
    case 19:
        effect_hit_sparks_light(fighter, -16, 64);
        break;
    default:
        break;
    }
    f->frame_cue = 0;
}

void punch_throw_carry(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 43);
}

// Reads its signed distance from the mark, where the surge uses the cue. It returns to standing by
// itself at the animation's end, since no later step exists.
void punch_throw_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 0) {
        nudge(fighter, uint8_t(f->frame_mark));
        f->frame_mark = 0;
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// Steps 0 and 1 are shared. Kind 0 jumps over step 2 to the carry at 3, while the other kind falls
// into step 2 and finishes there.
const FighterRoutine throw_steps[] = {throw_start, throw_grab_step, fighter_stand_at_end, punch_throw_carry,
                                      punch_throw_end};
ModuleTableLog throw_steps_log{"fighter 35's throws", 0};

// ---------------------------------------------------------------- intros and the win pose

void step_and_next(Fighter* fighter) {
    // The wrapper in plain_intro keeps this from running while the intros are held, so the
    // animation takes its first step only after the release.
    next(fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine plain_intro[] = {fighter_plain_intro_start, fighter_unless_intros_held<step_and_next>,
                                      fighter_end_intro_at_end};

// Against fighter 4: a walk that bumps into something and staggers back, ending in the taunt's
// pose at the side's start place.
void bump_intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Stays set for the whole walk and stagger; bump_stagger clears it.
    f->effect_mark = 1;
    f->speed_x = 0x18000;
    f->accel_x = 0;
    // Counts moving frames and not ticks, because bump_walk lowers it only on marked frames.
    // action_timer_2 is used as the phase of the walk, starting at 0.
    f->action_timer = 22;
    f->action_timer_2 = 0;
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 0);
}

void bump_sparks(Fighter* fighter) {
    effect_hit_sparks_medium_counter(fighter, -67, 88);
    gsnd_fighter_common_sound(fighter, 42);
}

void bump_walk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the timer runs, only a marked frame both moves the fighter and uses up a count, so the
    // distance depends on the counts alone and not on how long unmarked frames last.
    if (f->action_timer > 0) {
        anim_step_fighter(fighter);
        if (f->frame_mark != 0) {
            --f->action_timer;
            fighter_move_x(fighter);
        }
        return;
    }
    // The phases are 22 moves of 1.5 pixels forward, 5 of 6 pixels back after the first bump, then
    // 20 of 1.5 forward again: 33 - 30 + 30 leaves the fighter 33 pixels ahead at the second bump,
    // where the default case starts the stagger.
    switch (f->action_timer_2) {
    case 0:
        // Multiplied as unsigned so that wrapping is defined; 0x18000 becomes -0x60000. Phase 1
        // divides by the same -4 to get the walking speed back.
        f->speed_x = int32_t(uint32_t(f->speed_x) * uint32_t(-4));
        f->action_timer = 5;
        f->action_timer_2 = 1;
        bump_sparks(fighter);
        return;
    case 1:
        f->speed_x = gmath_div(f->speed_x, -4);
        f->action_timer = 20;
        f->action_timer_2 = 2;
        return;
    default:
        next(fighter);
        anim_set_fighter(fighter, 1, 2);
        f->action_timer = 7;
        // Set from the facing directly, with no mirroring afterwards: 3 pixels a frame backward,
        // 21 in all over the 7 frames.
        f->speed_x = f->faces_right ? -0x30000 : 0x30000;
        bump_sparks(fighter);
        return;
    }
}

// The slide lasts 7 ticks while the step lasts until the animation ends, so the fighter may
// stagger on the spot after the sliding is over.
void bump_stagger(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->action_timer > 0) {
        --f->action_timer;
        fighter_move_x(fighter);
    }
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->effect_mark = 0;
    f->action_timer = 102;
    // Puts the fighter 100 pixels left or right of zero by side, whatever distance the walk and
    // the slide added up to. The timer and animation 24 set around it are what pose_wait expects.
    f->x_fixed = fighter_table_value(intro_start_x, f->side, &intro_side_log);
    anim_set_fighter(fighter, 2, 24);
}

const FighterRoutine bump_intro[] = {bump_intro_start, fighter_unless_intros_held<bump_walk>, bump_stagger,
                                     pose_wait, fighter_end_intro_at_end};

// Against fighter 39.
void answer_intro_start(Fighter* fighter) {
    next(fighter);
    // Animation (0, 0) runs out this count in wait_then<17>. Animation 17 is also the catch
    // stance's at strength 2.
    fv(fighter)->action_timer = 48;
    anim_set_fighter(fighter, 0, 0);
}

// The cue is cleared on every call, so its sound plays once. At the animation's end the taunt's
// timer and animation are set up, and pose_wait finishes the intro as it does the taunt.
void answer_intro_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    switch (f->frame_cue) {
    case 1:
        gsnd_fighter_common_sound(fighter, 42);
        break;
    case 2:
        gsnd_fighter_sound(fighter, 42);
        break;
    case 3:
        gsnd_fighter_sound(fighter, 28);
        break;
    default:
        break;
    }
    f->frame_cue = 0;
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->action_timer = 102;
    anim_set_fighter(fighter, 2, 24);
}

const FighterRoutine answer_intro[] = {answer_intro_start, fighter_unless_intros_held<wait_then<17>>,
                                       answer_intro_pose, pose_wait, fighter_end_intro_at_end};
ModuleTableLog intro_log{"fighter 35's intro", 0};

// The draw picks an entry and the entry is added to 44: draw 7 reads 1 and gives animation 45,
// while draw 15 reads 3 and gives 47.
void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_pose_animations, fv(fighter)->win_pose_draw, &win_log));
}

// The first cue's value is the wait in frames.
void win_wait_for_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    next(fighter);
    // The count is left for the hold step that follows in win_steps, so the length of the pose is
    // set in the animation data.
    f->action_timer = f->frame_cue;
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_wait_for_cue, fighter_hold_then_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 35's win pose", 0};

// One entry per move number, in the order of moves. The supers have their own rule, the taunt adds
// a flag to the any-time one, and the guard counter, move 8, is never started as a planned move.
const uint8_t cpu_ready[] = {
    READY_ANY_TIME, READY_ANY_TIME, READY_ANY_TIME, READY_ANY_TIME,
    READY_ANY_TIME, READY_SUPER,    READY_SUPER,    READY_STOPS_ATTACK | READY_ANY_TIME,
    READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 35's computer moves", 0};

// ---------------------------------------------------------------- kinds 100 and 101: the objects

// Each frame both take their owner's draw group, order (one behind), draw flags, colour and
// scale, and hold still while either fighter shows a super flash.
Fighter* follow_owner(Object* object) {
    // Null means there is no owner to follow, and both object routines then return before touching
    // the object again.
    Fighter* owner = fighter_object_kept(object);
    if (owner) fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    return owner;
}

// The look is set once at init; facing and place are set here too but change with the owner, so
// the main steps refresh them on each run. The blend destination is left to the callers.
void object_look(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    o->graphics = p->graphics;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    fighter_object_take_place(object, owner);
    const uint8_t reach[4] = {16, 16, 32, 32};
    memcpy(o->view_reach, reach, sizeof reach);
    o->blend_source = 4;
}

void part_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    // Set before fighter35_part_picture, which may already start an animation; object_look repeats
    // it later.
    o->graphics = fv(owner)->graphics;
    // Holds the picture now playing, with 0 for none, so the first non-zero picture is seen as a
    // change and starts its animation.
    o->option_row = 0;
    fighter35_part_picture(object);
    object_look(object, owner);
    // fighter35_part_picture sets the blend only when a new picture starts, so this also covers a
    // part created while its owner has none.
    o->blend_destination = o->option_row >= 7 ? 5 : 1;
}

void part_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    fighter35_part_picture(object);
    o->faces_right = fv(owner)->faces_right;
    fighter_object_take_place(object, owner);
}

const ObjectStepTable part_steps = {part_init, part_main, obj_step_free, obj_free};
ModuleTableLog part_log{"fighter 35's part picture", 0};

void fighter35_part(Object* object, uint32_t) {
    if (!follow_owner(object)) return;
    ObjectView* o = view(object);
    // Read before the step runs, because the step may advance it. Values 0 and 1 are the init and
    // main steps, the ones in which the part is still on show.
    const uint8_t level = o->substate; // the end slot frees the object
    if (!fighter_super_flash_active()) obj_run_step_table(&part_steps, object, &part_log);
    // follow_owner has just copied the owner's draw group, so the override has to come after it
    // and be repeated on each call, including those where a super flash keeps the steps from
    // running.
    if (level < 2 && o->option_row >= 7) o->draw_group = 2;
}

void super_object_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    o->stage = 0;
    o->active = 1;
    o->option_row = 0;
    fighter_object_animation(object, owner, 5);
    object_look(object, owner);
    o->blend_destination = 1;
}

// Plays animation 5 until the owner's frame picture leaves 4, then animation 6 once.
void super_object_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    o->faces_right = fv(owner)->faces_right;
    fighter_object_take_place(object, owner);
    anim_step_object(object);
    if (o->stage == 0) {
        // Both conditions are needed: when the owner leaves picture 4, animation 5 still plays to
        // its end before 6 begins, and while picture 4 lasts the end of the animation changes
        // nothing.
        if (hit_frame_byte(owner, FRAME_PICTURE_BYTE) != 4 && fighter_object_animation_ended(object)) {
            o->stage = 1;
            fighter_object_animation(object, owner, 6);
        }
        return;
    }
    if (fighter_object_animation_ended(object)) obj_free(object);
}

const ObjectStepTable super_object_steps = {super_object_init, super_object_main, obj_step_free, obj_free};
ModuleTableLog super_object_log{"fighter 35's super object", 0};

void fighter35_super_object(Object* object, uint32_t) {
    if (!follow_owner(object)) return;
    if (!fighter_super_flash_active()) obj_run_step_table(&super_object_steps, object, &super_object_log);
}

// ---------------------------------------------------------------- kind 102: the thrown-back shot

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->active = 1;
    s->health = 0;
    s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, 0);
    // Speed and direction are fixed now from the owner's facing, so a later turn by the owner
    // doesn't bend the shot's path.
    const ShotSpeed speed = fighter_table_value(shot_speeds, s->number, &shot_speeds_log);
    s->speed_x = p->faces_right ? speed.x : -speed.x;
    s->speed_y = speed.y;
    // The distance follows the owner's width scale: 64 pixels at scale 1, 32 at one half.
    const int32_t ahead = int32_t(64.0f * p->scale[0]);
    s->x = int16_t(p->x + (p->faces_right ? ahead : -ahead));
    fighter_shot_take_look(shot, owner);
    s->draw_mode = p->draw_mode;
    s->action_timer = 180;
    fighter_shot_glow(shot, 16);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
}

// Moves only on frames without a cue; ends out of view, after its 180 frames or below the floor.
void shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // During a hit freeze nothing below runs: the shot neither moves nor animates, and its
    // lifetime isn't used up.
    if (hit_hold_freeze_tick(shot)) return;
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (s->frame_cue == 0) {
        s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
        s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    }
    // Tested after the move, so a shot that has just left the view goes inactive at once and on to
    // its end step.
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
        s->active = 0;
        return;
    }
    // The old value is tested, so a timer of 180 lets 180 unfrozen calls pass and ends the shot on
    // the next. Falling below the owner's floor ends it sooner.
    const int16_t left = s->action_timer;
    s->action_timer = int16_t(left - 1);
    if (left <= 0 || s->y < fv(owner)->floor_y) ++s->state[0];
}

// Runs in two stages kept in state[1]. The first call releases the shot, once, and starts
// animation 1 if the owner is still there; later calls play that out, then clear the stage and
// move on to the freeing step.
void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (s->state[1] == 0) {
        s->state[1] = 1;
        fighter_shot_release(shot);
        if (Fighter* owner = fighter_shot_owner(shot)) fighter_shot_animation(shot, owner, 1);
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (!fighter_animation_ended(shot)) return;
    ++s->state[0];
    s->state[1] = 0;
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};
ModuleTableLog shot_log{"fighter 35's shot", 0};

void fighter35_shot(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

// Pairs each kind number with the routine that runs objects of that kind; the module at the end of
// the file carries this table.
const FighterModuleKind kinds[] = {
    {PART_KIND, fighter35_part}, {SUPER_OBJECT_KIND, fighter35_super_object}, {SHOT_KIND, fighter35_shot}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

void fighter35_frame_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t sound = hit_frame_byte(fighter, FRAME_VOICE_BYTE);
    // A silent frame also clears the memory, so a looping animation that returns to a voiced frame
    // after a silent one sounds it again.
    if (sound == 0) {
        f->voiced_frame = 0;
        return;
    }
    const GameRef frame = ref_of(f->frame);
    // Compares the frame itself and not the sound number: a frame shown for five ticks sounds
    // once, while two different frames in a row with the same sound both play it.
    if (f->voiced_frame == frame) return;
    f->voiced_frame = frame;
    gsnd_fighter_sound(fighter, sound);
}

void fighter35_part_picture(Object* part) {
    ObjectView* o = view(part);
    Fighter* owner = fighter_object_owner(part);
    if (!owner) return;
    const uint8_t picture = hit_frame_byte(owner, FRAME_PICTURE_BYTE);
    // The row is reset along with hiding the part, so when the same picture returns later it
    // counts as new and starts from its beginning.
    if (picture == 0) {
        o->active = 0;
        o->option_row = 0;
        return;
    }
    o->active = 1;
    if (picture != o->option_row) {
        o->option_row = picture;
        fighter_object_animation(part, owner, picture);
        o->blend_destination = picture >= 7 ? 5 : 1;
        return;
    }
    // An unchanged picture steps on only while the owner isn't frozen, which keeps the part in
    // time with the owner's pose.
    if (!fv(owner)->hold_freeze) anim_step_object(part);
}

// The engine's catch test (a defensive frame of kind 11) throws the caught shot back: the
// fighter's own counted shot, at the caught one's height held between 32 and 64 pixels (in the
// fighter's scale) above the fighter.
void fighter35_spawn_shot(Fighter* fighter, Fighter* caught) {
    FighterView* f = fv(fighter);
    Fighter* shot = fighter_shot_spawn(fighter, SHOT_KIND, f->attack_strength);
    // Without a shot record there is nothing to place, and the caught shot isn't thrown back.
    if (!shot) return;
    const int32_t low = f->y + int32_t(32.0f * f->scale[1]);
    const int32_t high = f->y + int32_t(64.0f * f->scale[1]);
    // With the fighter at height 100 and scale 1 the limits are 132 and 164: a shot caught at 110
    // leaves at 132, one at 150 keeps its height and one at 200 leaves at 164. With no caught shot
    // the fighter's own height is used, which the lower limit raises to 132.
    int32_t y = caught ? fv(caught)->y : f->y;
    if (y < low) y = low;
    if (y > high) y = high;
    fv(shot)->y = int16_t(y);
}

// The part is spawned here and not by the moves; it stays with the fighter and shows or hides
// itself by the picture byte of the fighter's frames.
void fighter35_setup(Fighter* fighter) {
    fighter_object_spawn(fighter, PART_KIND, 0);
}

void fighter35_command_check(Fighter* fighter) {
    // The first command accepted wins, so the order matters. The surge ends in forward, down,
    // down-forward with punch, which is the whole catch command, and begins with the parry's
    // directions; tested later, it would lose to the catch. The strike likewise contains the
    // advance's directions and comes before it.
    if (cmd_check_super(fighter, 6, surge_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 5, strike_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 3, catch_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 4, parry_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 0, advance_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, hop_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 2, dash_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 7)) return;
    cmd_check_counter_attack(fighter, 8);
}

void fighter35_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 0 is the start of an attack, so the same normal done twice in a row sounds both times.
    if (f->state[3] == 0) forget_voice(fighter);
    f->crouching = f->attack_posture != 0;
    fighter_run_normals(normals, &ground_log, fighter);
    // Called after the normals have run, so it reads the frame they have just brought up.
    fighter35_frame_voice(fighter);
}

void fighter35_jump_attack_start(Fighter* fighter) {
    forget_voice(fighter);
    fighter_start_normal_attack(fighter);
}

int fighter35_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter35_special_steps(Fighter* fighter) {
    // The frame voice follows every step of super 5.
    const int strike = fv(fighter)->move_number == 5;
    // The move number was read beforehand because the step may leave the move, and the frame voice
    // should still follow that last step.
    fighter_run_move(moves, &moves_log, fighter);
    if (strike) fighter35_frame_voice(fighter);
}

void fighter35_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter35_intro_pose(Fighter* fighter) {
    // The step number within the chosen table. The opponent is looked up again on each call, so
    // the choice rests on its character number staying the same through the intro.
    const uint8_t r3 = fv(fighter)->state[3];
    switch (fv(fighter_other(fighter))->character) {
    case 4:
        fighter_run_table(bump_intro, r3, &intro_log, fighter);
        return;
    case 39:
        fighter_run_table(answer_intro, r3, &intro_log, fighter);
        return;
    default:
        fighter_run_table(plain_intro, r3, &intro_log, fighter);
        return;
    }
}

void fighter35_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

// Setup and the jump attack's start are reached through this row; the last three entries are left
// null.
const FighterDescriptor fighter35_descriptor =
    FIGHTER_DESCRIPTOR(35, fighter35_setup, fighter35_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter35_module = fighter_module(35, &fighter35_descriptor, kinds);
