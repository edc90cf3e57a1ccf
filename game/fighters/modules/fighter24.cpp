// Fighter 24: a shot that rides with her, a charged rush, three leaps made by holding a pair of
// kicks (the longer the hold, the stronger), a hop that grabs at its peak, a one-turn grab with a
// leap and a slam, a dash with two follow-ups (a second dash, a dash that grabs), the taunt, the
// guard counter; supers: a larger riding shot, a two-turn grab and a long slide; a punch throw
// and a held kick throw; an intro (its own against fighter 4) and a win pose. Her slot 10 keeps
// the held-kick records charging through the moves she makes meanwhile; her slot 8 gives the
// computer its own leap level and dashes before its follow-ups. One object kind: 190, the riding
// shot.
#include "game/fighters/modules/fighter24.h"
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
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Runs the fighter's moves, throws, intros and riding shot as tables of small steps, the current
// one picked by state[3] (r3). The command check settles move_number, strength and facing; the
// step tables then carry the move on, and a step moves r3 with next or go, mostly when an
// animation ends or a frame shows a cue or mark. Steps hand over through shared fields such as
// frame_cue, speed_x and the fighter24_ ones, so each must leave them as the following step
// expects. The shot is a separate object that copies her position, and her shot moves wait until
// it has let go of newest_shot.
enum : uint32_t { SHOT_KIND = 190 };
ModuleTableLog strength_log{"fighter 24's strengths", 0};
ModuleTableLog level_log{"fighter 24's leap levels", 0};

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// Ends in the same four directions and the same punch as the plain shot's command, so one input
// can satisfy both; fighter24_command_check therefore tries this one first.
const uint16_t big_shot_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
// The last three steps (FORWARD, DOWN, DOWN_FORWARD with a punch) are the whole of hop_command.
// The slide has to be checked before the hop, or its input would come out as a hop.
const uint16_t slide_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                  PUNCHES};
const uint16_t hop_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t dash_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// Same directions as dash_grab_command below; only the button class, punch or kick, tells the two
// follow-ups apart.
const uint16_t dash_again_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t dash_grab_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Turns: the directions passed after the first two before the last (one turn, two), any kick.
const uint16_t grab_command[] = {2, KICKS};
const uint16_t super_grab_command[] = {6, KICKS};
const uint16_t rush_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};

// The held kicks, tried in this order: the move and its pair.
struct HoldCommand {
    // Serves twice in hold_check: as the number of the input record that keeps the charge, and as
    // the move_number to start. The three moves run the same leap steps, so the pair decides the
    // record while the length of the hold decides the leap.
    uint16_t move;
    uint16_t buttons[1];
};
const HoldCommand hold_commands[] = {
    {13, {MEDIUM_KICK | HEAVY_KICK}}, {11, {LIGHT_KICK | HEAVY_KICK}}, {4, {LIGHT_KICK | MEDIUM_KICK}}};
// The hold level (1-10) as the leap's strength.
const uint8_t hold_strengths[] = {0, 0, 0, 1, 1, 2, 2, 2, 2, 3, 3};
ModuleTableLog hold_log{"fighter 24's hold levels", 0};

// The records a move's start clears: all but the held kicks' (4, 11, 13) and 15-23.
const uint8_t kept_inputs[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 14};

// Light, medium and heavy in turn: at this distance or beyond, the far version of the standing
// punch is used. The table is indexed directly by strength, so the index must stay within 0-2.
const uint16_t punch_distances[] = {32, 50, 58};
// Light and medium only. The heavy kick has its own limit of 52 in stand_kick_choice, which must
// return for strengths 0 and 1 before it gets there.
const uint16_t kick_distances[] = {48, 48};
// Speeds are 16.16 fixed point: 12.5, 13.5 and 14.5 pixels a frame. rush_start pairs them with a
// slowdown of half a pixel a frame, so 0xC8000 is used up after 25 moves and the test for a speed
// below zero in rush_slide holds on the 26th.
const int32_t rush_speeds[] = {0xC8000, 0xD8000, 0xE8000};
// One leap: forward and upward speed in 16.16 fixed point, and the frames before the strong fall
// sets in. The frames are cast to uint8_t when loaded, so they must stay below 256.
struct LeapRow {
    int32_t speed_x, speed_y, frames;
};
// Stronger leaps go flatter and farther: the forward speed climbs from 8 to 14 pixels a frame and
// the slow phase from 8 to 14 frames, while the upward speed drops from 1.5 to 1.125.
const LeapRow leap_table[] = {
    {0x80000, 0x18000, 8}, {0xA0000, 0x16000, 10}, {0xC0000, 0x14000, 12}, {0xE0000, 0x12000, 14}};
const int32_t hop_speeds[] = {0x48000, 0x68000, 0x90000};
const int32_t lift_speeds[] = {0x80000, 0x90000, 0xA0000};
// The whole distance of a dash, 48, 56 or 64 pixels in 16.16 fixed point, not a speed; dash_go
// divides it by 9.
const int32_t dash_reach[] = {0x300000, 0x380000, 0x400000};
// 100 pixels left of the origin for side 0 and 100 right of it for side 1, in 16.16 fixed point.
const int32_t intro_spots_x[] = {-0x640000, 0x640000};
// Sixteen draws spread over six animations, 44 to 49 once win_choose has added its base. Values
// 0-3 stand three times and 4-5 twice, so the last two poses come up less often.
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_log{"fighter 24's win row", 0};
ModuleTableLog spots_log{"fighter 24's intro spots", 0};

uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// The leaps' animations run by strengths 0-3 (a hold's level 9 or 10 gives 3).
uint32_t leap_strength(Fighter* fighter) {
    // A lookup apart from strength(), because a leap's attack_strength may be 3 while the other
    // moves' tables stop at 2. The result is added to animation bases four apart (14 and 18), so a
    // larger value would run into the next set.
    static const uint8_t strengths[] = {0, 1, 2, 3};
    return fighter_table_value(strengths, fv(fighter)->attack_strength, &level_log);
}

void meter4(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
}

// The three marks of a hit landed in a throw: the effect mark cleared and a shake.
void slam(Fighter* fighter, int32_t dx, int32_t dy, uint8_t shake) {
    effect_impact_pair(fighter, dx, dy);
    fv(fighter)->effect_mark = 0;
    stage_shake(shake);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    // Close and far versions sit side by side, two attacks per strength. A medium punch (1) at
    // distance 50 gives 2 + 1 = 3, the far one; at 49 it gives 2.
    fighter_start_attack(fighter, 2u * s + (f->distance >= punch_distances[s] ? 1u : 0u));
}

// The fourth speed of her jump-speed record (its first row's fall), 0 without a record.
int32_t jump_fall(Fighter* fighter) {
    const uint8_t* row = static_cast<const uint8_t*>(fv(fighter)->jump_speeds);
    // Both tests must come before the copy: a null record, or one whose fourth value lies outside
    // game data, gives 0 instead of a bad read. With 0 the heavy kick simply has no downward pull.
    if (!row || !gmem_holds_data(row + 12, 4)) return 0;
    int32_t v;
    memcpy(&v, row + 12, 4);
    return v;
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    if (s < 2) {
        // Attacks 6 to 9, in pairs of close and far. A medium kick (1) at distance 48 gives 6 + 2
        // + 1 = 9.
        fighter_start_attack(fighter, 6u + 2u * s + (f->distance >= kick_distances[s] ? 1u : 0u));
        return;
    }
    // Overrides the next above: the heavy kick goes on in step 2, heavy_kick_step, which keeps
    // airborne in step with the frame cues, while the light and medium kicks stay in step 1.
    go(fighter, 2);
    // The four values are speed_x, accel_x, speed_y and accel_y, in that order, here and in every
    // other fighter_set_motion call of these moves. The heavy kick starts at rest and gets only
    // the fall of her own jump.
    fighter_set_motion(fighter, {0, 0, 0, jump_fall(fighter)});
    fighter_start_attack(fighter, f->distance >= 52 ? 11 : 10);
}

// The heavy kick's hop: airborne while its frames carry a cue.
void heavy_kick_step(Fighter* fighter) {
    fighter_attack_step(fighter);
    fv(fighter)->airborne = fv(fighter)->frame_cue;
}

void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    // The three crouching kicks are attacks 15 to 17; holding FORWARD turns the heavy one into
    // attack 31. For light and medium the direction makes no difference.
    fighter_start_attack(fighter, s == 2 && (f->held_for_moves & FORWARD) ? 31 : 15 + s);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, heavy_kick_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 24's ground attacks", 0};

// ---------------------------------------------------------------- move 0 and super 1: the riding shot

void shot_start(Fighter* fighter) {
    fv(fighter)->counts_as_crouching = 1;
    fighter_start_special(fighter, 0, &strength_log);
}

void shot_release(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    // The result is not looked at. When no shot could be made the step still moves on, and
    // shot_wait goes to the recovery as soon as newest_shot is empty, so a full pool cannot hold
    // her in the pose.
    fighter24_spawn_shot(fighter, 0);
    next(fighter);
}

// Waits while the riding shot is out, then the recovery animation (2, base + strength).
void shot_wait(Fighter* fighter, uint32_t base) {
    anim_step_fighter(fighter);
    // newest_shot is let go by the shot itself, in shot_to_free at the end of its life. She
    // therefore keeps this pose exactly as long as the shot lasts, and for the larger shot that
    // includes its vanishing animation.
    if (fv(fighter)->newest_shot) return;
    next(fighter);
    anim_set_fighter(fighter, 2, base + strength(fighter));
}
void shot_wait_59(Fighter* fighter) {
    shot_wait(fighter, 59);
}
void shot_wait_56(Fighter* fighter) {
    shot_wait(fighter, 56);
}

void big_shot_start(Fighter* fighter) {
    fv(fighter)->plain_hit = 1;
    fighter_start_super(fighter, 3, &strength_log);
}

// The flash of a frame of cue c (tested before the step): r3 + 1, super_flash 1 and its effect.
void flash_on_cue(Fighter* fighter, uint8_t c, int32_t back, int32_t up) {
    FighterView* f = fv(fighter);
    // A c of 0 accepts a frame with any cue, as the slide wants; another value must match exactly.
    // Since the test comes before the animation step, it sees the cue left by the previous frame's
    // step.
    if (c ? f->frame_cue == c : f->frame_cue != 0) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, back, up);
    }
    anim_step_fighter(fighter);
}

void big_shot_flash(Fighter* fighter) {
    flash_on_cue(fighter, 2, 0, 96);
}

void big_shot_release(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    fighter24_spawn_shot(fighter, 1);
    next(fighter);
    fv(fighter)->edge_push_mark = 1;
}

// ---------------------------------------------------------------- move 2: the taunt

// ---------------------------------------------------------------- move 3: the rush

void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_x = fighter_table_value(rush_speeds, f->attack_strength, &strength_log);
    f->accel_x = -0x8000;
    fighter_start_special(fighter, 7, &strength_log);
}

void rush_dust(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        next(fighter);
        gsnd_fighter_common_sound(fighter, 61);
        effect_slide_dust(fighter, 16);
    }
    anim_step_fighter(fighter);
}

void rush_slide(Fighter* fighter) {
    fighter_move_x_facing(fighter);
    // The rush's speed is kept relative to her facing and never mirrored, so below zero means it
    // has run out on either side. With a mirrored speed, as the dashes and leaps use, this test
    // would end the rush at once when she moves left.
    if (fv(fighter)->speed_x < 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 10 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- the leaps (4, 11, 13, 15, 16)

void leap_start_human(Fighter* fighter) {
    fighter24_leap_start(fighter, fv(fighter)->attack_strength);
}
void leap_start_computer(Fighter* fighter) {
    // Only the low four bits of the script value give the level, 0 to 15. It picks the row of
    // speeds and frames in leap_table; the flying and landing animations still go by
    // attack_strength.
    fighter24_leap_start(fighter, fv(fighter)->computer_script_value & 0xF);
}

void leap_take_off(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // She counts as airborne only from here, once the crouching start has played out; until then
    // the leap's speeds are loaded but not applied.
    fv(fighter)->airborne = 1;
    effect_jump_dust(fighter);
    anim_set_fighter(fighter, 2, 14 + leap_strength(fighter));
}

void leap_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The count ends at 1 or below (a loaded state can carry 0): the fall quickens.
    if (fighter_count_out(&f->fighter24_count)) f->accel_y = -0x8000;
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_snap_to_floor(fighter);
        // Puts her 32 pixels above the floor again, so that the landing animation still has a
        // short drop to play in leap_land; airborne stays set until then. It has to follow the
        // snap, which would otherwise undo it.
        f->y_fixed = fighter_fixed_add(f->y_fixed, 32 << 16);
        anim_set_fighter(fighter, 2, 18 + leap_strength(fighter));
        stage_shake(0);
    }
    anim_step_fighter(fighter);
}

void leap_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cue 1 marks the frames on which she still drops. Touching down on one of those brings the
    // impact effect, while on other frames she is only checked against the floor. Either way
    // airborne is cleared here, before she can go back to standing.
    if (f->frame_cue == 1) {
        fighter_update_object_move(fighter);
        if (fighter_landed(fighter)) {
            fighter_snap_to_floor(fighter);
            f->airborne = 0;
            effect_impact_large(fighter, 0, 0);
        }
    } else if (fighter_landed(fighter)) {
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
    }
    fighter_step_then_stand(fighter);
}

// ---------------------------------------------------------------- move 5: the hop grab

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    fighter_set_motion(
        fighter, {fighter_table_value(hop_speeds, f->attack_strength, &strength_log), 0, 0x60000, -0x8000});
    // The table holds forward speeds, so the mirroring to her facing must come after the motion is
    // set. The same order is kept wherever the speed is later used by the plain, unmirrored
    // movement.
    fighter_mirror_speed_x(fighter);
    meter4(fighter);
    anim_set_fighter(fighter, 2, 22);
}

void hop_take_off(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fv(fighter)->airborne = 1;
    anim_set_fighter(fighter, 2, 24);
    gsnd_fighter_common_sound(fighter, 61);
}

void hop_rise(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // The upward speed of 0x60000 loses 0x8000 a move, so the top comes after 12 moves. The grab
    // is tried once, on that frame: caught leads to the held fall in step 3, missed to step 5.
    if (fv(fighter)->speed_y > 0) return;
    if (!throw_check_standing(fighter, 25)) {
        go(fighter, 5);
        return;
    }
    next(fighter);
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
    gsnd_fighter_sound(fighter, 31);
    anim_set_fighter(fighter, 2, 25);
}

void hop_held_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    next(fighter);
    f->airborne = 0;
    // The animation is not stepped while the two of them fall, so the holding frame stays up. On
    // landing its timer is cut to 1 just before the step, so that the frame runs out now and the
    // slam pose follows.
    f->frame_timer = 1;
    anim_step_fighter(fighter);
    slam(fighter, 0, -10, 0);
}

void hop_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 2) {
        throw_grab(fighter, 85 + strength(fighter));
        // A cue stays up as long as its frame is shown. Clearing it makes sure the release is done
        // once and not again on the following frames.
        f->frame_cue = 0;
    }
    fighter_step_then_stand(fighter);
}

void hop_missed(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 2, 23);
    gsnd_fighter_common_sound(fighter, 51);
}

// ---------------------------------------------------------------- move 6: the one-turn grab

void grab_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 26);
}

void grab_try(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
    } else if (throw_check_ground(fighter, uint8_t(43 + strength(fighter)))) {
        meter4(fighter);
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        go(fighter, 3);
        anim_set_fighter(fighter, 2, 28);
    } else {
        next(fighter);
        anim_set_fighter(fighter, 2, 40);
    }
    throw_place_victim(fighter);
}

void grab_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        slam(fighter, -64, -8, 0);
        throw_hit(fighter, 67 + int32_t(strength(fighter)));
    }
    if (fighter_animation_ended(fighter))
        fighter24_jump_up(fighter);
    else
        anim_step_fighter(fighter);
    // Placed last, after the animation has been stepped or changed, so that the victim is set
    // against the frame now showing and not the one before.
    throw_place_victim(fighter);
}

// Rises until the top of the leap; the animation holds on cued frames.
void rise_to_top(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fv(fighter)->speed_y <= 0) next(fighter);
    if (!fv(fighter)->frame_cue) anim_step_fighter(fighter);
}

void grab_rise(Fighter* fighter) {
    rise_to_top(fighter);
    throw_place_victim(fighter);
}

void grab_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 2) {
        anim_step_fighter(fighter);
        throw_place_victim(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 89);
    fighter_set_motion(fighter, {-0x30000, 0, 0x50000, -0x4000});
    // From here the victim is no longer placed but falls by its own speeds, down and away from
    // her, while she drifts back. The flag must be reset now, because thrown_lands does nothing
    // while it is set.
    f->fighter24_landed = 0;
    fighter_set_motion(fighter_other(fighter),
                       {fighter_toward_facing(f->faces_right, 0x50000), 0, -0x20000, -0x8000});
}

// The thrown opponent falls until it is down; then its landing hit (once).
void thrown_lands(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Called from three steps in a row, since her landing and the victim's may come in either
    // order. Besides limiting the hit to one, the flag tells grab_landed and grab_wait that she
    // may stand up.
    if (f->fighter24_landed) return;
    Fighter* other = fighter_other(fighter);
    fighter_move_and_land_test(other);
    if (!fighter_landed(other)) return;
    ++f->fighter24_landed;
    throw_grab(fighter, 43 + strength(fighter));
}

void grab_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    thrown_lands(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 0, 17);
}

void grab_landed(Fighter* fighter) {
    thrown_lands(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // Her landing animation is over. If the victim is already down she stands; otherwise she takes
    // the standing animation and waits in step 8, because leaving the move now would end the calls
    // that move the victim.
    if (fv(fighter)->fighter24_landed) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 0);
}

// Waits for the thrown opponent's landing, which goes on here too (else a fall that outlasts
// her landing would keep her waiting for good).
void grab_wait(Fighter* fighter) {
    thrown_lands(fighter);
    anim_step_fighter(fighter);
    if (fv(fighter)->fighter24_landed) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- moves 7 to 9: the dashes

void dash_start(Fighter* fighter) {
    fighter_start_special(fighter, 30, &strength_log);
}

void dash_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_mark) return;
    next(fighter);
    f->speed_x = fighter_table_value(dash_reach, f->attack_strength, &strength_log);
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    // Turns the reach into a speed for nine moves. At strength 0, 0x300000 / 9 is 0x55555, about
    // 5.33 pixels, and nine moves cover 48 pixels but for the truncated fraction. Truncation
    // toward zero keeps the left and right dashes equally long.
    f->speed_x = gmath_div(f->speed_x, 9);
    fighter_move_x(fighter);
}

void dash_run(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The marked frames of the animation decide how long she moves, and the first unmarked one
    // ends the run. The distance is therefore the speed times the marked frames, so animation and
    // divisor belong together.
    if (fv(fighter)->frame_mark)
        fighter_move_x(fighter);
    else
        next(fighter);
}

void dash_follow(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 33);
        return;
    }
    // The input may arrive earlier in the dash; fighter24_command_check only stores it, and the
    // change of move waits for the frame of cue 2. A stored 1 becomes move 8 and a 2 becomes move
    // 9.
    if (f->frame_cue == 2 && f->fighter24_follow_up) {
        fighter_mark_special_start(fighter);
        f->move_number = f->fighter24_follow_up == 1 ? 8 : 9;
        f->fighter24_follow_up = 0;
    }
    anim_step_fighter(fighter);
}

// The computer's wait for the dash's end before its follow-up.
void dash_wait_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter))
        next(fighter);
    else
        anim_step_fighter(fighter);
}

// A dash's speed: reach pixels (toward the facing) over frames, truncated toward zero.
void dash_speed(Fighter* fighter, int32_t reach, int32_t frames) {
    FighterView* f = fv(fighter);
    f->accel_x = 0;
    f->speed_x = gmath_div(fighter_toward_facing(f->faces_right, reach), frames);
}

void dash_again_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter24_follow_up = 0;
    anim_set_fighter(fighter, 2, 34 + strength(fighter));
    // 72 pixels over 6 frames, exactly 12 a frame. The strength does not alter the speed here, it
    // only selects animation 34 to 36.
    dash_speed(fighter, 0x480000, 6);
}

void dash_again_go(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_mark) return;
    next(fighter);
    fighter_move_x(fighter);
}

void dash_grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Used as a mark that the grab has been tried, so it must be 0 before dash_grab_try is
    // reached.
    f->action_timer = 0;
    f->attacking = 0;
    f->fighter24_follow_up = 0;
    anim_set_fighter(fighter, 2, 37);
}

void dash_grab_go(Fighter* fighter) {
    if (fv(fighter)->frame_mark) {
        next(fighter);
        // 64 pixels over 14 frames, about 4.57 a frame after truncation. The first move comes in
        // dash_run on the next frame.
        dash_speed(fighter, 0x400000, 14);
    }
    anim_step_fighter(fighter);
}

void dash_grab_try(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The grab is asked first on every frame (its box is noted), a spent try too.
    if (throw_check_ground(fighter, 40) && f->action_timer == 0) {
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        anim_set_fighter(fighter, 2, 38);
        // Relative on purpose: the try is step 3 in the human's table and step 7 in the
        // computer's, and two further on is dash_grab_hit in both (5 and 9). Adding or removing a
        // step between them in either table breaks this.
        go(fighter, uint8_t(f->state[3] + 2));
        return;
    }
    f->fighter24_follow_up = 0;
    // Marks the try as spent, so a catch counts only on the first frame of this step; on later
    // frames an opponent in reach is ignored and the animation runs out into the recovery.
    f->action_timer = 1;
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 27);
        return;
    }
    anim_step_fighter(fighter);
}

void dash_grab_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    throw_grab(fighter, 29);
    slam(fighter, 160, -16, 0);
}

void dash_grab_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 2) {
        // Facing and the opponent's side flip together, so she still faces the opponent after the
        // two have changed places. The cue is cleared because a second pass on the same frame
        // would turn her back again.
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
        f->frame_cue = 0;
    }
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    f->fighter24_follow_up = 0;
    fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- super 10: the two-turn grab

void super_grab_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    // super_start has only asked whether the meter allows the super; the payment is made here, in
    // the move's first step, whether or not the grab later connects.
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 39);
}

void super_grab_flash(Fighter* fighter) {
    flash_on_cue(fighter, 2, -16, 90);
}

void super_grab_try(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    const uint32_t level = strength(fighter);
    // Tried once, when the reach has played out. A catch goes to step 5 and picks animation 41 to
    // 43 by level; a miss goes to step 4 with the same recovery animation as the one-turn grab.
    if (throw_check_ground(fighter, uint8_t(55 + level))) {
        gsnd_own54_common79_43(fighter);
        throw_hold_start(fighter, fighter_other(fighter));
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 41 + level);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 40);
}

void super_grab_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter24_jump_up(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_mark) return;
    // Clearing the mark gives one hit for each marked frame of the animation, however long that
    // frame stays up.
    f->frame_mark = 0;
    effect_impact_pair(fighter, -64, 0);
    throw_hit(fighter, 58 + int32_t(strength(fighter)));
    f->effect_mark = 0;
    stage_shake(1);
}

void super_grab_turn(Fighter* fighter) {
    if (fv(fighter)->frame_cue != 2) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_set_motion(fighter, {0x58000, 0, 0x40000, -0x8000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 44);
}

void super_grab_drop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // On frames of cue 3 she hangs in place; on the others she falls. The landing test runs in
    // both cases.
    if (f->frame_cue != 3) fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_snap_to_floor(fighter);
    // Lifted 24 pixels after the snap, the same way as in leap_fly, so that super_grab_land has a
    // last drop to play. airborne is not cleared until that second landing.
    f->y_fixed = fighter_fixed_add(f->y_fixed, 24 << 16);
    anim_set_fighter(fighter, 2, 45);
    f->effect_mark = 0;
    stage_shake(1);
}

void super_grab_land(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
    slam(fighter, 32, 0, 1);
}

void super_grab_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 2) {
        throw_grab(fighter, 55 + strength(fighter));
        f->frame_cue = 0;
    }
    fighter_step_then_stand(fighter);
}

// ---------------------------------------------------------------- super 12: the slide

void slide_flash(Fighter* fighter) {
    flash_on_cue(fighter, 0, -24, 122);
}

void slide_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (f->frame_cue != 9) return;
    next(fighter);
    f->fighter24_stage = 0;
    // slide_dust takes any cue as its signal. Were the 9 left standing, the dust and the change to
    // slide_run would come at once, before the animation had reached its own cued frame.
    f->frame_cue = 0;
}

void slide_speed(Fighter* fighter) {
    // 16 pixels a frame, losing one a move: the speed is 0 after 16 moves and below zero after the
    // 17th, when slide_run goes to the recovery. It is relative to her facing, as that test needs.
    fighter_set_motion(fighter, {0x100000, -0x10000, 0, 0});
    fv(fighter)->fighter24_stage = 1;
}

void slide_dust(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        fv(fighter)->fighter24_stage = 2;
        gsnd_fighter_common_sound(fighter, 61);
        effect_slide_dust(fighter, 16);
    }
    anim_step_fighter(fighter);
}

void slide_run(Fighter* fighter) {
    fighter_move_facing(fighter);
    if (fv(fighter)->speed_x < 0) {
        fv(fighter)->fighter24_stage = 3;
        anim_set_fighter(fighter, 2, 49);
    }
    anim_step_fighter(fighter);
}

// The slide's second half runs inside one step of move 12: r3 stays at slide_by_stage and
// fighter24_stage picks the routine. These routines therefore advance by writing fighter24_stage,
// not with next.
const FighterRoutine slide_stages[] = {slide_speed, slide_dust, slide_run, fighter_step_then_stand};
ModuleTableLog slide_log{"fighter 24's slide stages", 0};

void slide_by_stage(Fighter* fighter) {
    fighter_run_table(slide_stages, fv(fighter)->fighter24_stage, &slide_log, fighter);
}

// ---------------------------------------------------------------- move 14: the guard counter

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 54);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {shot_start, shot_release, shot_wait_59, fighter_step_then_stand};
const FighterRoutine move1[] = {big_shot_start,   big_shot_flash, fighter_flash_end_step,
                                big_shot_release, shot_wait_56,   fighter_step_then_stand};
const FighterRoutine move2[] = {fighter_start_taunt_step<6>, fighter_step_then_stand};
const FighterRoutine move3[] = {rush_start, rush_dust, rush_slide, fighter_step_then_stand};
const FighterRoutine human_leap[] = {leap_start_human, leap_take_off, leap_fly, leap_land};
const FighterRoutine computer_leap[] = {leap_start_computer, leap_take_off, leap_fly, leap_land};
const FighterRoutine move5[] = {hop_start,  hop_take_off,           hop_rise, hop_held_fall, hop_release,
                                hop_missed, fighter_step_then_stand};
const FighterRoutine move6[] = {grab_start, grab_try,    fighter_step_then_stand,
                                grab_hit,   grab_rise,   grab_throw,
                                grab_fall,  grab_landed, grab_wait};
const FighterRoutine move7[] = {dash_start, dash_go, dash_run, dash_follow, fighter_step_then_stand};
const FighterRoutine human_move8[] = {dash_again_start, dash_again_go, dash_run, fighter_step_then_stand};
// The computer starts move 8 directly, so its table has the first dash in front. A human comes
// here out of move 7, with that dash already done. The same holds for the two tables of move 9.
const FighterRoutine computer_move8[] = {dash_start,       dash_go,       dash_run, dash_wait_end,
                                         dash_again_start, dash_again_go, dash_run, fighter_step_then_stand};
const FighterRoutine human_move9[] = {dash_grab_start,         dash_grab_go,  dash_run,     dash_grab_try,
                                      fighter_step_then_stand, dash_grab_hit, dash_grab_end};
const FighterRoutine computer_move9[] = {dash_start,    dash_go,         dash_run,
                                         dash_wait_end, dash_grab_start, dash_grab_go,
                                         dash_run,      dash_grab_try,   fighter_step_then_stand,
                                         dash_grab_hit, dash_grab_end};
const FighterRoutine move10[] = {super_grab_start, super_grab_flash,        fighter_flash_end_step,
                                 super_grab_try,   fighter_step_then_stand, super_grab_hit,
                                 rise_to_top,      super_grab_turn,         super_grab_drop,
                                 super_grab_land,  super_grab_release};
const FighterRoutine move12[] = {fighter_start_super_step<46, &strength_log>, slide_flash,
                                 fighter_flash_end_step, slide_ready, slide_by_stage};
const FighterRoutine move14[] = {counter_start, fighter_step_then_stand};

FighterMovesLog human_moves_log{"fighter 24", 0, 0};
FighterMovesLog computer_moves_log{"fighter 24's computer", 0, 0};

// The shared body of slots 7 and 8: the directory of moves 0-17 with the given leap and
// follow-up tables; the victim placed after each step of moves 5, 9, 10 and 12.
void fighter24_move_steps(Fighter* fighter, const FighterMove& leap, const FighterMove& dash_again,
                          const FighterMove& dash_grab, int human) {
    // Indexed by move_number, so the order of the rows is fixed. Five numbers share the leap for
    // both players, and 17 is a leap for a human but the plain shot for the computer. cpu_ready
    // has to keep the same numbering.
    const FighterMove moves[] = {fighter_move(move0),
                                 fighter_move(move1),
                                 fighter_move(move2),
                                 fighter_move(move3),
                                 leap,
                                 fighter_move(move5),
                                 fighter_move(move6),
                                 fighter_move(move7),
                                 dash_again,
                                 dash_grab,
                                 fighter_move(move10),
                                 leap,
                                 fighter_move(move12),
                                 leap,
                                 fighter_move(move14),
                                 leap,
                                 leap,
                                 human ? leap : fighter_move(move0)};
    // Read before the step runs, because a step may change it: dash_follow turns move 7 into 8 or
    // 9. The placing below then goes by the move whose step was run.
    const uint16_t move = fv(fighter)->move_number;
    fighter_run_move(moves, human ? &human_moves_log : &computer_moves_log, fighter);
    // Move 6 is left out because its steps place the victim themselves, and stop doing so once the
    // victim has been thrown and falls on its own.
    if (move == 5 || move == 9 || move == 10 || move == 12) throw_place_victim(fighter);
}

// The computer's answers by move (14, the counter, and numbers past 17 answer no).
const uint8_t cpu_ready[] = {READY_NO_SHOT,
                             READY_SUPER,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_SUPER,
                             READY_ANY_TIME,
                             READY_SUPER,
                             READY_ANY_TIME,
                             READY_NEVER,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME};
ModuleTableLog cpu_ready_log{"fighter 24's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void punch_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 50);
}

void punch_throw_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The mark is handled before the cue, so a frame that carries both deals its hit first and
    // lets go afterwards.
    if (f->frame_mark) {
        f->frame_mark = 0;
        effect_impact_pair(fighter, -40, -10);
        throw_hit(fighter, 74);
        f->effect_mark = 0;
        stage_shake(0);
    }
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 24);
    anim_set_fighter(fighter, 2, 51);
}

// The held throw's spark and the victim's cry.
void kick_throw_spark(Fighter* fighter) {
    fv(fighter)->frame_cue = 0;
    effect_hit_sparks_light(fighter, -55, 108);
    gsnd_own54_common19(fighter_other(fighter));
}

void kick_throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    if (f->frame_cue) {
        kick_throw_spark(fighter);
        // The first hit of the hold uses 33 and the later ones 34; action_timer is 0 only until
        // that first hit has been dealt.
        throw_hit_no_meter(fighter, f->action_timer ? 34 : 33);
        f->action_timer = 1;
        // The release waits for a cue, so that the hold's last hit is dealt.
        if (fv(other)->health <= 0 || f->action_timer_2) {
            next(fighter);
            anim_set_fighter(fighter, 2, 53);
            return;
        }
    }
    throw_hold_mash_animate(fighter);
    // The hold's time starts to run only after the first hit. When it is up, action_timer_2 merely
    // notes it: the next cue still deals a hit, and then the throw goes to its release.
    if (f->action_timer && throw_hold_tick(fighter, other)) f->action_timer_2 = 1;
    anim_step_fighter(fighter);
}

void kick_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = 0;
    f->action_timer_2 = 0;
    f->wait_timer = 120;
    anim_set_fighter(fighter, 2, 52);
    // Runs the first frame of the hold at once. The step change, both flags and the timer must be
    // set above this call, since the hold reads the flags and may itself move on to the release.
    kick_throw_hold(fighter);
}

void kick_throw_release(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    kick_throw_spark(fighter);
    throw_grab(fighter, 108);
}

const FighterRoutine punch_throw_steps[] = {punch_throw_start, punch_throw_hit, fighter_step_then_stand};
const FighterRoutine kick_throw_steps[] = {kick_throw_start, kick_throw_hold, kick_throw_release,
                                           fighter_step_then_stand};
ModuleTableLog throw_steps_log{"fighter 24's throw steps", 0};

// ---------------------------------------------------------------- poses

void intro_start(Fighter* fighter) {
    // The side that won stands at once without an intro. Otherwise one random bit chooses between
    // animations 80 and 36.
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, (matchobj_random() & 1) ? 80 : 36);
}
const FighterRoutine intro_steps[] = {intro_start, fighter_intro_step};
ModuleTableLog intro_steps_log{"fighter 24's intro", 0};

// Against fighter 4: she waits off to the side, leaps in and lands on her spot.
void intro4_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->effect_mark = 1;
    f->draw_order_override = 255;
    // Side 0 is shifted 37 pixels to the right and side 1 as far to the left, toward the middle.
    // Multiplying by 0x10000 instead of shifting keeps the negative case well defined.
    f->x_fixed = fighter_fixed_add(f->x_fixed, (f->side ? -37 : 37) * 0x10000);
    f->fighter24_count = 156;
    f->action_timer = 0;
    anim_set_fighter(fighter, 0, 81);
}

void intro4_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the intros are held nothing happens here: the count stands still and the animation is
    // not stepped.
    if (fighter_intros_held()) return;
    // From 156 this counts down on 155 frames, and the leap starts on the 156th. A count of 0 or 1
    // starts it at once.
    if (f->fighter24_count > 1) {
        --f->fighter24_count;
        anim_step_fighter(fighter);
        return;
    }
    f->fighter24_count = 0;
    next(fighter);
    f->airborne = 1;
    // A backward hop, 2 pixels a frame, against a starting rise of 4.5 that loses half a pixel a
    // move. It lasts about 18 moves, some 36 pixels, which nearly undoes the shift made in
    // intro4_start.
    fighter_set_motion(fighter, {-0x20000, 0, 0x48000, -0x8000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 0, 33);
}

void intro4_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common55(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 0, 35);
    // The place is written outright, so the small rest left over by the hop does not carry into
    // the match.
    f->x_fixed = fighter_table_value(intro_spots_x, f->side, &spots_log);
    f->y_fixed = 0;
    f->depth_fixed = 0;
    f->draw_order_override = 0;
}

void intro4_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_set_levels(fighter, 1, 0, 0, 0);
    // This intro ends itself instead of using fighter_intro_step, so it has to clear in_intro and
    // take back the effect_mark that intro4_start set. The draw order was already given back on
    // landing.
    f->effect_mark = 0;
    f->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
const FighterRoutine intro4_steps[] = {intro4_start, intro4_wait, intro4_leap, intro4_end};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log));
}
ModuleTableLog win_steps_log{"fighter 24's win pose", 0};

// ---------------------------------------------------------------- kind 190: the riding shot

ModuleTableLog shot_log{"fighter 24's riding shot", 0};
ModuleTableLog shot_end_log{"fighter 24's riding shot's end", 0};

void ride_owner(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
}

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    int32_t box_set = 0;
    // Number 1 is the larger shot. At strength 2 it gets health 4, box set 3 and, through the
    // added 3, animation 5; the plain shot of the same strength gets box set 0 and animation 2.
    if (s->number == 1) {
        s->health = int16_t(st + 2);
        s->health_shown = int16_t(st + 2);
        box_set = int32_t(st + 1);
    }
    hit_select_box_set_row(shot, box_set);
    fighter_shot_animation(shot, owner, st + 3u * (s->number == 1 ? 1u : 0u));
    ride_owner(shot, owner);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
    if (s->number != 1) s->blend_destination = 5;
}

void shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // During a hit freeze nothing below runs, so the shot neither follows her nor tests for its
    // end.
    if (hit_hold_freeze_tick(shot)) return;
    const FighterView* p = fv(owner);
    const int in_view = stage_object_in_view(shot);
    // The larger shot lives only while its owner is still in move 1 with state[2] at 8; the plain
    // one does not depend on this. Both end when they leave the view, when special_move_flag is
    // set on the owner, or when their animation is over.
    const int owner_left = s->number == 1 && (p->state[2] != 8 || p->move_number != 1);
    if (!in_view || owner_left || p->special_move_flag || fighter_animation_ended(shot)) {
        // Off screen as well the stage goes to 0, so that the end gives the count back.
        s->state[1] = 0;
        if (in_view) s->active = 0;
        // On to shot_end in shot_steps. state[1] was set to 0 first because it selects the stage
        // there: a leftover 1 would skip shot_end_first, and with it the release. The shot still
        // follows her and is animated on this last frame.
        ++s->state[0];
        ride_owner(shot, owner);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    if (fighter_shot_rearm(shot, 8, int32_t(fighter_strength_index(shot, &strength_log)) + 1)) return;
    ride_owner(shot, owner);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

// On to the free slot: the owner's newest shot forgotten when it is this one.
void shot_to_free(Fighter* shot) {
    FighterView* s = fv(shot);
    ++s->state[0];
    s->state[1] = 0;
    s->active = 0;
    // This is what ends her waiting in shot_wait. Without it she would stay in the pose after the
    // shot has gone.
    fighter_shot_forget_newest(shot);
}

void shot_end_first(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    ++fv(shot)->state[1];
    fighter_shot_release(shot);
    // The plain shot is finished at once. The larger one stays for shot_end_vanish, which plays
    // the rest of its animation and then does the same. The stage must be raised before this call,
    // because shot_to_free sets it back to 0.
    if (fv(shot)->number != 1) shot_to_free(shot);
}

void shot_end_vanish(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (fighter_animation_ended(shot)) shot_to_free(shot);
}

const ObjectStep shot_end_stages[] = {shot_end_first, shot_end_vanish};

void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}

// Picked by state[0]: set up, ride, end, free. shot_main and shot_to_free each raise it by one, so
// the order of the entries matters.
const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};

void fighter24_shot(Object* object, uint32_t) {
    // Asked before any step is run, because the set-up and the ride both read the owner's fields.
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

// fighter24_spawn_shot makes objects of this kind and this row gives them their routine, so both
// have to use the same number.
const FighterModuleKind kinds[] = {{SHOT_KIND, fighter24_shot}};

// A super written out for the matchers cmd_check_super does not take: the match, the meter and
// the permission, the super's mark, facing the opponent, the move, attacking 1 and start.
int super_start(Fighter* fighter, uint16_t move, FighterMatcher matcher, const uint16_t* steps,
                FighterMoveStart start) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, move);
    // The matcher stands first so that the input record is read on every check, even while the
    // meter is short or the super is not permitted. Nothing of the fighter's move is changed until
    // all three have agreed.
    if (!matcher(fighter, record, steps) || !fighter_meter_allows_super(fighter) ||
        !fighter_may_start_super(fighter))
        return 0;
    fighter_mark_super_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    start(fighter, record);
    return 1;
}

// The dash's follow-ups, read by her own facing: the punch's (1) on record 8, the kick's (2) on
// record 9.
void follow_up_check(Fighter* fighter, uint32_t n, const uint16_t* steps, uint8_t follow_up,
                     FighterMoveStart start) {
    CommandInput* record = fighter_move_record(fighter, n);
    record->by_facing = 1;
    if (!cmd_match(fighter, record, steps)) return;
    // Only noted here; dash_follow makes the change of move. The kick's check runs after the
    // punch's, so if both match on one frame the grab replaces the second dash.
    fv(fighter)->fighter24_follow_up = follow_up;
    start(fighter, record);
    // Comes after start, which still needs the record. Clearing it keeps the same input from
    // matching again on the next frame of the dash.
    cmd_clear_input(record);
}

// The held kicks in order; the first whose pair was let go after its hold and that may start.
int hold_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    for (const HoldCommand& h : hold_commands) {
        CommandInput* record = fighter_move_record(fighter, h.move);
        const int level = cmd_match_button_hold(fighter, record, h.buttons);
        // A pair that was let go but may not start is passed over, and the pairs after it are
        // still read. Level 0 means no finished hold.
        if (!level || !fighter_may_start_special(fighter)) continue;
        fighter_mark_special_start(fighter);
        f->move_number = h.move;
        f->faces_right = f->opponent_on_right;
        // Levels 1-2 give strength 0, 3-4 give 1, 5-8 give 2 and 9-10 give 3. A level 9 hold thus
        // takes the last row of leap_table, 14 pixels a frame with 14 frames of glide.
        f->attack_strength = fighter_table_value(hold_strengths, uint32_t(level), &hold_log);
        f->attacking = 1;
        cmd_clear_input(record);
        return 1;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- the slots and helpers

void fighter24_setup(Fighter* fighter) {
    fighter_attach_part_kind189(fighter);
}

void fighter24_leap_start(Fighter* fighter, uint32_t level) {
    FighterView* f = fv(fighter);
    next(fighter);
    // A level past the last row leaves the speeds and the count as they were. The computer's value
    // can be as high as 15, so the test is needed before the table is read.
    if (level < sizeof leap_table / sizeof leap_table[0]) {
        f->speed_x = leap_table[level].speed_x;
        f->speed_y = leap_table[level].speed_y;
        f->fighter24_count = uint8_t(leap_table[level].frames);
    }
    f->accel_x = -0x6000;
    f->accel_y = -0x1000;
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 13);
    meter4(fighter);
}

void fighter24_jump_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Both grabs call this from their hit step, and in both tables the rising step comes right
    // after it, so one step forward suits either.
    next(fighter);
    f->airborne = 1;
    gsnd_fighter_common_sound(fighter, 61);
    // lift_speeds has three entries, hence the test; a higher strength keeps the motion already
    // set. At strength 0 the rise of 8 pixels loses half a pixel a move and reaches its top after
    // 16 moves, at strength 2 after 20.
    if (f->attack_strength <= 2)
        fighter_set_motion(fighter, {0x20000, 0, lift_speeds[f->attack_strength], -0x8000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 29);
}

Fighter* fighter24_spawn_shot(Fighter* fighter, uint8_t variant) {
    Fighter* shot = fighter_shot_spawn_with(fighter, SHOT_KIND, variant, FighterShotOptions{.newest = 1});
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

void fighter24_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first check that takes an input ends the routine, so commands that contain others come
    // first: the two-turn grab stands well before the one-turn grab, whose input it includes.
    if (super_start(fighter, 10, cmd_match_rotation, super_grab_command, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 1, big_shot_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 12, slide_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_special_custom(fighter, 6, cmd_match_rotation, grab_command, cmd_take_kick_strength))
        return;
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 5, hop_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 7, dash_command, 0, cmd_take_punch_strength)) return;
    // Follow-ups are read only in move 7 and only on frames that carry a cue; outside them the two
    // records are not looked at here. A match does not return, since it starts nothing yet.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 7 && f->frame_cue != 0) {
        follow_up_check(fighter, 8, dash_again_command, 1, cmd_take_punch_strength);
        follow_up_check(fighter, 9, dash_grab_command, 2, cmd_take_kick_strength);
    }
    if (cmd_check_special_custom(fighter, 3, cmd_match_charge, rush_command, cmd_take_punch_strength)) return;
    if (hold_check(fighter)) return;
    if (cmd_taunt_pressed(fighter)) {
        // A refused taunt ends the check too.
        if (fighter_may_start_special(fighter)) {
            fighter_mark_special_start(fighter);
            f->faces_right = f->opponent_on_right;
            f->move_number = 2;
            // The taunt is no attack, unlike the commands above, which set attacking to 1 when
            // they start.
            f->attacking = 0;
        }
        return;
    }
    cmd_check_counter_attack(fighter, 14);
}

void fighter24_reset_inputs(Fighter* fighter) {
    for (uint8_t n : kept_inputs)
        cmd_clear_input(fighter_move_record(fighter, n));
}

void fighter24_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    if (f->attack_posture) {
        f->crouching = 1;
        if (f->attack_is_kick)
            fighter_run_table(crouch_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(crouch_punch_steps, r3, &ground_log, fighter);
        return;
    }
    f->crouching = 0;
    if (f->attack_is_kick)
        fighter_run_table(stand_kick_steps, r3, &ground_log, fighter);
    else
        fighter_run_table(stand_punch_steps, r3, &ground_log, fighter);
}

void fighter24_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // The change to step 3 is already made; a strength above 2 starts no attack, because it would
    // run into the numbers of the next group.
    if (f->attack_strength > 2) return;
    const uint32_t s = f->attack_strength;
    // In a straight jump the punches are attacks 18-20 and the kicks 21-23. In a jump to either
    // side they are 24-26 and 27-29, and a heavy punch with DOWN held becomes 30.
    if (f->direction == 0) {
        fighter_start_attack(fighter, (f->attack_is_kick ? 21 : 18) + s);
        return;
    }
    if (f->attack_is_kick) {
        fighter_start_attack(fighter, 27 + s);
        return;
    }
    fighter_start_attack(fighter, s == 2 && (f->held_for_moves & DOWN) ? 30 : 24 + s);
}

int fighter24_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter24_special_steps(Fighter* fighter) {
    fighter24_move_steps(fighter, fighter_move(human_leap), fighter_move(human_move8),
                         fighter_move(human_move9), 1);
}

void fighter24_cpu_special_steps(Fighter* fighter) {
    // Differs from the human's slot in the leap's level, in the dashes put before moves 8 and 9,
    // and in move 17; all other moves run the same steps.
    fighter24_move_steps(fighter, fighter_move(computer_leap), fighter_move(computer_move8),
                         fighter_move(computer_move9), 0);
}

void fighter24_throw_steps(Fighter* fighter) {
    if (fv(fighter)->throw_kind == 0)
        fighter_run_throw_steps(punch_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(kick_throw_steps, &throw_steps_log, fighter);
}

void fighter24_intro_pose(Fighter* fighter) {
    if (fv(fighter_other(fighter))->character == 4)
        fighter_run_throw_steps(intro4_steps, &intro_steps_log, fighter);
    else
        fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter24_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter24_descriptor =
    FIGHTER_DESCRIPTOR(24, fighter24_setup, fighter24_jump_attack_start, fighter24_cpu_special_steps,
                       fighter24_reset_inputs, nullptr);

const FighterModule fighter24_module = fighter_module(24, &fighter24_descriptor, kinds);
