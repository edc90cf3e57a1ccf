// Fighter 4, a grappler: two grabs by stick rotation (1 on one circle and a punch, 7 on one
// circle and a kick, whose miss becomes the running grab 6), a rushing punch with a riding hit
// shot (2, and the guard counter 9), two spins on pairs of buttons (3, 4), the two-circle super
// (5) and the air grab super (8), the taunt (0), two punch throws and a kick hold, three intros
// and a win pose. Its objects: kind 119 (the spin effect) and kind 120 (the punch's hit shot,
// never counted). Slot 0 is the engine's part object of kind 118.
#include "game/fighters/modules/fighter04.h"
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
#include "game/fighters/modules/fighter08.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The spawn helpers ask for objects by these numbers and the kinds table near the end ties them to
// their step routines, so a number changed in one place must stay the same in the other.
enum : uint32_t {
    SPIN_KIND = 119,
    PUNCH_SHOT_KIND = 120,
};
enum : uint16_t { // the pad's own words (not by facing)
    PAD_LEFT = 0x4,
    PAD_RIGHT = 0x8,
};
// Shared by strength_of, by the table reads indexed with attack_strength, and by the punch shot's
// choice of animation.
ModuleTableLog strength_log{"fighter 4's strengths", 0};

// The result is added to animation and hit entry numbers (74 + s) and also indexes three-row
// tables directly, as in run_leaps[strength_of(fighter)], so it has to stay within 0 to 2.
uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// Whole pixels to 16.16 fixed point. The shift is done on the unsigned value because the argument
// may be negative: -96 becomes 0xFFA00000, which reads back as -0x600000.
int32_t fixed_of(int32_t pixels) {
    return int32_t(uint32_t(pixels) << 16);
}
// A landing of the steps: the test answered 1; airborne 0 and on the floor.
void landed_on_floor(Fighter* fighter) {
    // For moves that set airborne when they left the ground. The rotation super's two falls call
    // fighter_snap_to_floor alone, since none of its steps before super_release sets airborne.
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
}
// The hit sound: common sound 52 (or 53), then common sound 5.
void hit_sound(Fighter* fighter, int first) {
    gsnd_fighter_common_sound(fighter, first);
    gsnd_fighter_common_sound(fighter, 5);
}
// The victim held and the sounds of a grab that took.
void grab_took(Fighter* fighter) {
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
}
// The order matters: the mirror works on the speed_x that fighter_set_motion has just stored.
// Facing must therefore be settled before this is called.
void throw_off(Fighter* fighter, const FighterMotion& m) {
    fighter_set_motion(fighter, m);
    fighter_mirror_speed_x(fighter);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t one_circle_punch[] = {2, PUNCHES};                                          // R1
const uint16_t two_circles_punch[] = {6, PUNCHES};                                         // R2
const uint16_t one_circle_kick[] = {2, KICKS};                                             // R3
// Forward, down, then down-forward with a punch. The last step carries the STEP_THEN_BUTTON flag
// and is followed by its button mask.
const uint16_t rush_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES}; // L1
// This command ends with the same forward, down, down-forward as the rush, so the button is what
// tells the two apart: a kick here, a punch there.
const uint16_t air_grab_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                     KICKS}; // L2

// Distances by strength from which the far version of the attack is chosen; the reach itself
// already counts as far.
const uint16_t stand_punch_reach[] = {32, 44, 58};
const uint16_t stand_kick_reach[] = {48, 48, 52};
// A motion row is speed_x, accel_x, speed_y, accel_y in 16.16 pixels per step. The weakest leap
// starts at 9.5 pixels a step and loses half a pixel each step, so it peaks after 19 steps; the
// strongest starts at 10.5 and loses a quarter, which takes 42.
const FighterMotion grab_leaps[] = {
    {0, 0, 0x98000, -0x8000}, {0, 0, 0xA0000, -0x6000}, {0, 0, 0xA8000, -0x4000}};
// The downward pull that replaces the leap's accel_y once the fighter starts to fall. It grows
// with strength, so the stronger grab hangs longer but comes down harder.
const int32_t grab_falls[] = {-0x9000, -0xA800, -0xC000};
const FighterMotion grab_throw_offs[] = {
    {-0x38000, 0, 0x60000, -0x8000}, {-0x40000, 0, 0x70000, -0x8400}, {-0x48000, 0, 0x80000, -0x8800}};
// Pixels forward, by strength and then by frame cue 0 to 4. Column 0 is 0, so a step without a cue
// moves nothing; strength 1 on cue 3 moves 24. An animation cue above 4 would have no column here.
const int8_t rush_nudges[3][5] = {{0, 1, 3, 22, 8}, {0, 3, 5, 24, 16}, {0, 7, 9, 28, 24}};
ModuleTableLog rush_nudge_log{"fighter 4's rush nudges", 0};
// Hit entries of the rotation super by level. The zeros fill places that are never read: level 0
// skips the second round of hits, and super_hit_3 is dealt at level 2 alone. Level 0 deals 99 and
// 104, level 1 deals 100, 102 and 105, and level 2 deals 101, 103, 107 and 106.
const int16_t super_hit_1[] = {99, 100, 101};
const int16_t super_hit_2[] = {0, 102, 103};
const int16_t super_hit_3[] = {0, 0, 107};
const int16_t super_landing_hit[] = {104, 105, 106};
const int32_t super_rise_speeds[] = {0x98000, 0xAC000, 0xAC000};
const int32_t super_rise_accels[] = {-0x8000, -0x6000, -0x6000};
ModuleTableLog level_log{"fighter 4's super levels", 0};
const FighterMotion run_rows[] = {{0x30000, -0x800, 0, 0}, {0x38000, -0x800, 0, 0}, {0x40000, -0x800, 0, 0}};
// Length of the run in steps. run_grab tests the timer before lowering it, so 24 gives 25 grab
// attempts before the run is given up.
const int16_t run_lengths[] = {24, 25, 32};
const FighterMotion run_leaps[] = {
    {0x38000, 0, 0x80000, -0x6C00}, {0x40000, 0, 0x88000, -0x6E00}, {0x48000, 0, 0x90000, -0x7000}};
const int32_t run_falls[] = {-0x12000, -0x15000, -0x18000};
const FighterMotion run_throw_offs[] = {
    {-0x38000, 0, 0x80000, -0x8000}, {-0x40000, 0, 0x80000, -0x8000}, {-0x48000, 0, 0x80000, -0x8800}};
const FighterMotion kick_grab_leaps[] = {
    {0x24000, 0, 0x90000, -0x8000}, {0x24000, 0, 0xA0000, -0x8000}, {0x24000, 0, 0xB0000, -0x8800}};
const int32_t kick_grab_falls[] = {-0x9000, -0x10800, -0x18000};
const FighterMotion kick_grab_throw_offs[] = {
    {0x40000, 0, 0x70000, -0x8000}, {0x44000, 0, 0x70000, -0x8000}, {0x48000, 0, 0x70000, -0x8000}};
const FighterMotion air_grab_jumps[] = {{0x30000, -0x1000, 0x78000, -0x5000},
                                        {0x60000, -0x2000, 0x78000, -0x5000},
                                        {0xA0000, -0x4000, 0x78000, -0x5000}};
// The win draw 0 to 7 turned into one of three animations: four of the eight draws give row 0, two
// give row 1 and two give row 2.
const uint8_t win_rows[] = {0, 1, 2, 0, 1, 2, 0, 0};
ModuleTableLog win_rows_log{"fighter 4's win rows", 0};
// Where the special intros leave the fighter, by side: 100 pixels left or right of the origin
// (0x64 is 100).
const int32_t landing_x[] = {-0x640000, 0x640000};

// The table maps each level to itself; its use is to take attack_strength through
// fighter_table_value and its log before the callers index three-entry arrays with the result.
uint32_t level_of(Fighter* fighter) {
    static const uint8_t levels[] = {0, 1, 2};
    return fighter_table_value(levels, fv(fighter)->attack_strength, &level_log);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // r3 moves on before the strength is looked at, so a strength above 2 starts no attack yet
    // still leaves this step for fighter_attack_step.
    next(fighter);
    if (f->attack_strength > 2) return;
    // Near and far attacks alternate, giving numbers 0 to 5. With strength 1, a distance of 43
    // starts attack 2 and a distance of 44 starts attack 3.
    const int far = f->distance >= stand_punch_reach[f->attack_strength];
    fighter_start_attack(fighter, 2u * f->attack_strength + (far ? 1 : 0));
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    // The same scheme as the punches but from attack 6: strength 2 at a distance of 52 or more
    // starts 6 + 4 + 1 = 11.
    const int far = f->distance >= stand_kick_reach[f->attack_strength];
    fighter_start_attack(fighter, 6u + 2u * f->attack_strength + (far ? 1 : 0));
}

void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // Holding back changes the two stronger kicks alone: strengths 1 and 2 become attacks 34 and
    // 35 instead of 16 and 17. Strength 0 is attack 15 either way.
    fighter_start_attack(fighter, (s > 0 && (f->held_for_moves & BACK)) ? 33u + s : 15u + s);
}

// Each table is indexed by r3: the first step picks the attack and moves on, the second carries it
// out until it ends.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 4's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};

// ---------------------------------------------------------------- move 0: the taunt

// The taunt's pose (also the end of the intro against fighter 35): animation (2, 0), own sound
// 16 and 49 frames.
void taunt_pose(Fighter* fighter) {
    anim_set_fighter(fighter, 2, 0);
    gsnd_fighter_sound(fighter, 16);
    fv(fighter)->action_timer = 49;
}

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    taunt_pose(fighter);
}

// The timer's countdown: one step; once it goes below 0 r3 + 1 and animation (2, 1).
void countdown_then_anim1(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The timer is lowered before the test, so from 49 the first 49 calls just animate and the
    // 50th, which brings it to -1, changes the animation.
    if (--fv(fighter)->action_timer >= 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 1);
}

// ---------------------------------------------------------------- move 1: the rotation grab

void rotation_grab_try(Fighter* fighter) {
    // The grab is tried once, in the move's very first step. The entry is 74 + strength, or 77 +
    // strength while this fighter's own throw_invulnerable_time is running: strength 2 uses 76 or
    // 79. A miss goes to the last step, which plays out the animation set here.
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 2 + s);
    const uint8_t entry = uint8_t((f->throw_invulnerable_time == 0 ? 74 : 77) + s);
    if (!throw_check_ground(fighter, entry)) {
        go(fighter, 6);
        return;
    }
    fighter_meter_gain(fighter, 4);
    grab_took(fighter);
    gsnd_fighter_sound(fighter, 8);
    next(fighter);
    anim_set_fighter(fighter, 2, 5);
    // The victim is placed after the new animation is set, here and in the steps that follow, so
    // that its position goes with the frame now shown.
    throw_place_victim(fighter);
}

void rotation_grab_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        f->airborne = 1;
        // The cue is cleared as it is used so that a later step, which also waits on frame_cue,
        // does not act on it again.
        f->frame_cue = 0;
        gsnd_fighter_sound(fighter, 27);
        gsnd_common58_61(fighter);
        // No mirroring is needed for this leap because every row of grab_leaps has a speed_x of 0.
        fighter_set_motion(fighter, fighter_table_value(grab_leaps, f->attack_strength, &strength_log));
    } else {
        anim_step_fighter(fighter);
    }
    throw_place_victim(fighter);
}

void rotation_grab_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The landing answer is not used while rising. This step ends when speed_y turns negative, and
    // the slam step that follows is the one that acts on the floor test.
    fighter_move_and_land_test(fighter);
    if (f->speed_y < 0) {
        next(fighter);
        f->accel_x = 0;
        f->accel_y = fighter_table_value(grab_falls, f->attack_strength, &strength_log);
    }
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
}

void rotation_grab_slam(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        throw_place_victim(fighter);
        return;
    }
    landed_on_floor(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 6);
    throw_place_victim(fighter);
    // The damage entry is 74 + strength whichever of the two grab entries caught the victim.
    throw_hit(fighter, int32_t(74 + strength_of(fighter)));
    hit_sound(fighter, 53);
    effect_impact_pair(fighter, -32, 0);
}

void rotation_grab_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
    } else {
        // The cue is copied before it is cleared. Cue 15 is used up and the animation plays on,
        // while another nonzero cue releases the victim and sends the fighter off in its own leap.
        const uint8_t cue = f->frame_cue;
        f->frame_cue = 0;
        if (cue == 15) {
            anim_step_fighter(fighter);
        } else {
            next(fighter);
            f->airborne = 1;
            throw_grab(fighter, 57);
            throw_off(fighter, fighter_table_value(grab_throw_offs, f->attack_strength, &strength_log));
        }
    }
    throw_place_victim(fighter);
}

// A grab's landing: animation (2, n), the landing sound and small stars.
void landing(Fighter* fighter, uint32_t n) {
    // This already moves r3 on, so a step that lands through here must not call next itself or it
    // would skip a step.
    landed_on_floor(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, n);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// The super's and the air grab super's landings: one animation step, then the floor test (with
// the new frame's foot).
void land_with(Fighter* fighter, uint32_t n) {
    anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter)) landing(fighter, n);
}

// The rotation grab's landing tests the floor first and steps the animation only in the air.
void rotation_grab_land(Fighter* fighter) {
    // Landing goes straight to animation 7 without first stepping the old one, and the victim is
    // placed once more on that frame.
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    landing(fighter, 7);
    throw_place_victim(fighter);
}

// ---------------------------------------------------------------- moves 2 and 9: the rush

void rush_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 8 + strength_of(fighter));
}

void counter_start(Fighter* fighter) {
    next(fighter);
    // The counter shares the rush's later steps, which read the strength for their nudges, so
    // setting it to 0 gives the counter the shortest row whatever button started it.
    fv(fighter)->attack_strength = 0;
    anim_set_fighter(fighter, 2, 48);
}

// x forward by the rush nudge of the strength for the frame's cue; the cue cleared.
void rush_nudge(Fighter* fighter) {
    // Called on every rush step, cue or no cue; the 0 in the first column makes the steps without
    // a cue harmless. Clearing the cue afterwards keeps one cue from moving the fighter twice.
    FighterView* f = fv(fighter);
    fighter_nudge_forward(
        fighter, fighter_table_value(rush_nudges[strength_of(fighter)], f->frame_cue, &rush_nudge_log));
    f->frame_cue = 0;
}

void rush_punch(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The hit shot is made on the first marked frame, and r3 moves on in the same step so that it
    // is made once. The shot then lasts for as long as this fighter's frame_mark stays set.
    if (fv(fighter)->frame_mark) {
        next(fighter);
        fighter04_spawn_punch_shot(fighter);
    }
    rush_nudge(fighter);
}

void rush_follow(Fighter* fighter) {
    anim_step_fighter(fighter);
    // Cue 4 has to be tested before rush_nudge, which clears it. The nudge for cue 4 still happens
    // in this step.
    if (fv(fighter)->frame_cue == 4) next(fighter);
    rush_nudge(fighter);
}

// ---------------------------------------------------------------- moves 3 and 4: the spins

template <int32_t SPEED, uint32_t ANIMATION> void spin_start(Fighter* fighter) {
    // SPEED is negative and deliberately not mirrored, because spin_drift steers by the screen's
    // left and right, not by facing: 1.5 pixels a step for move 3 and 1 pixel for move 4. No steps
    // of the spin besides spin_drift move by it.
    FighterView* f = fv(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    fighter_meter_gain(fighter, 4);
    f->speed_x = SPEED;
    anim_set_fighter(fighter, 2, ANIMATION);
}

void spin_wind_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    // r3 becomes 2 before the effect object is made; the object keeps going only while it finds
    // its owner in step 2 or 3 of a spin.
    next(fighter);
    f->frame_cue = 0;
    fighter04_spawn_spin(fighter);
    // A computer player tosses its direction once here and keeps it for the whole spin. A human's
    // action_timer is left alone since spin_drift does not read it for them.
    if (!fighter_is_human(fighter)) f->action_timer = int16_t(matchobj_random() & 1);
}

// The spin's drift: a human by the pad's own left and right (right wins with both held), the
// computer by its coin.
void spin_drift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        return;
    }
    // A positive way adds speed_x, which is negative, and so moves left; a negative way moves
    // right. With move 3, left held gives x - 0x18000. The computer's coin 1 goes left and 0 goes
    // right.
    int way = 0;
    if (fighter_is_human(fighter)) {
        const uint16_t held = fighter_button_word(f->pad_buttons, 0);
        if (held & PAD_LEFT) way = 1;
        if (held & PAD_RIGHT) way = -1;
    } else {
        way = f->action_timer == 1 ? 1 : f->action_timer == 0 ? -1 : 0;
    }
    if (way) f->x_fixed = fighter_fixed_add(f->x_fixed, way > 0 ? f->speed_x : -f->speed_x);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 5: the rotation super

void super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    fighter_stop(fighter);
    anim_set_fighter(fighter, 2, 13);
    fighter_meter_pay_super(fighter);
    // Reset at the start of each super so that falling_voice can speak once in it; both falls of
    // the level 2 version share this mark.
    f->fighter04_voiced = 0;
}

void super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The mark is tested before the animation steps, so the flash starts in the step after the
    // marked frame appears. super_grab then holds until the mark goes away.
    if (f->frame_mark) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, -19, 90);
        gsnd_fighter_sound(fighter, level_of(fighter) == 0 ? 30 : 29);
    }
    anim_step_fighter(fighter);
}

void super_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flash lasts while frame_mark stays set. The first step without it ends the flash and
    // makes the move's single grab attempt.
    if (f->frame_mark) return;
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    if (throw_check_ground(fighter, 68)) {
        throw_hold_start(fighter, fighter_other(fighter));
        next(fighter);
        anim_set_fighter(fighter, 2, 14);
        gsnd_own54_common79_43(fighter);
        return;
    }
    anim_set_fighter(fighter, 2, 21);
    // Step 11 plays the miss animation out and stands, passing over the whole throw part.
    go(fighter, 11);
}

void super_rise_row(Fighter* fighter) {
    const uint32_t level = level_of(fighter);
    // The rise's speed and pull by level: level 0 peaks after 19 steps, levels 1 and 2 after about
    // 29. It is set at the end of both rounds of hits, and movement begins only in super_fall.
    fv(fighter)->speed_y = super_rise_speeds[level];
    fv(fighter)->accel_y = super_rise_accels[level];
    fighter_mirror_speed_x(fighter);
}

// Steps 4 and 5: the held hits, the nudge on cue 2, and the rise at the animation's end.
template <int SECOND> void super_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t level = level_of(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        // The 88 pixel nudge belongs to cue 2, and cue 1 deals the hit. Either cue is cleared as
        // it is used, so the animation may carry several of them in one step of the move.
        fighter_nudge_forward(fighter, 88);
    } else if (f->frame_cue == 1) {
        f->frame_cue = 0;
        throw_hit(fighter, SECOND ? super_hit_2[level] : super_hit_1[level]);
        hit_sound(fighter, 52);
        effect_impact_pair(fighter, -80, 0);
        // The voices follow the level. Level 0 speaks 30 at the flash, 31 here and 33 in the fall;
        // level 1 speaks 29, 30, 31 and 33; level 2 speaks 29, 30, 31, then 32 at its first
        // landing and 33 in its last fall.
        gsnd_fighter_sound(fighter, SECOND || level == 0 ? 31 : 30);
    }
    if (!fighter_animation_ended(fighter)) return;
    super_rise_row(fighter);
    if (SECOND) {
        next(fighter);
        anim_set_fighter(fighter, 2, 16);
        gsnd_common58_61(fighter);
        return;
    }
    if (level == 0) {
        // Level 0 has no second round, so it jumps over step 4 straight to the fall with animation
        // 16.
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 16);
    } else {
        next(fighter);
        anim_set_fighter(fighter, 2, 15);
    }
}

// The falling voice, once a super.
void falling_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Speaks in the first step in which the fighter is moving down; while speed_y is still 0 or
    // more it waits.
    if (f->fighter04_voiced || f->speed_y >= 0) return;
    gsnd_fighter_sound(fighter, 33);
    f->fighter04_voiced = 1;
}

void super_fall(Fighter* fighter) {
    // Covers the rise as well as the fall, as it runs until the floor test answers. At level 2 the
    // landing is followed by another leap; levels 0 and 1 deal their landing hit here and go to
    // step 8, the release.
    const uint32_t level = level_of(fighter);
    anim_step_fighter(fighter);
    const int landed = fighter_move_and_land_test(fighter);
    // Level 2 keeps its falling voice for super_last_fall. The voice is tested before the landing
    // return, so the step that lands can still speak it.
    if (level != 2) falling_voice(fighter);
    if (!landed) return;
    fighter_snap_to_floor(fighter);
    effect_impact_pair(fighter, -32, 0);
    if (level == 2) {
        next(fighter);
        anim_set_fighter(fighter, 2, 17);
        throw_hit(fighter, super_hit_3[level]);
        hit_sound(fighter, 53);
        gsnd_fighter_sound(fighter, 32);
        return;
    }
    go(fighter, 8);
    anim_set_fighter(fighter, 2, 18);
    throw_hit(fighter, super_landing_hit[level]);
    hit_sound(fighter, 53);
}

void super_third_rise(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 16);
    // The last leap, reached at level 2 alone, is the highest: 10.5 pixels a step losing a quarter
    // of a pixel, so 42 steps to the top against about 29 for the first.
    fv(fighter)->speed_y = 0xA8000;
    fv(fighter)->accel_y = -0x4000;
    gsnd_common58_61(fighter);
}

void super_last_fall(Fighter* fighter) {
    const uint32_t level = level_of(fighter);
    anim_step_fighter(fighter);
    const int landed = fighter_move_and_land_test(fighter);
    falling_voice(fighter);
    if (!landed) return;
    fighter_snap_to_floor(fighter);
    next(fighter);
    throw_hit(fighter, super_landing_hit[level]);
    hit_sound(fighter, 53);
    effect_impact_pair(fighter, -32, 0);
    if (level == 2) {
        // The stage shakes for the full version, which also has its own landing animation.
        stage_shake(1);
        anim_set_fighter(fighter, 2, 20);
    } else {
        anim_set_fighter(fighter, 2, 18);
    }
}

void super_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    // This is where the super first counts as airborne, now that the fighter leaps away by itself
    // and lands through landing, which clears it again.
    f->airborne = 1;
    throw_grab(fighter, 98);
    throw_off(fighter, {0x48000, 0, 0x60000, -0x8000});
}

void super_land(Fighter* fighter) {
    land_with(fighter, 19);
}

// ---------------------------------------------------------------- move 6: the running grab

void run_start(Fighter* fighter) {
    // No command starts this move; a missed kick grab hands over to it. No meter is gained here,
    // as kick_grab_start already gave it, and the animation is the same 22 + strength that the
    // kick grab had begun.
    next(fighter);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 22 + strength_of(fighter));
}

void run_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    const FighterMotion m = fighter_table_value(run_rows, f->attack_strength, &strength_log);
    // Just the horizontal half of the row is taken, since the run stays on the floor and its
    // vertical entries are 0.
    f->speed_x = m.speed_x;
    f->accel_x = m.accel_x;
    fighter_mirror_speed_x(fighter);
    f->action_timer = fighter_table_value(run_lengths, f->attack_strength, &strength_log);
}

void run_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    // The grab is tried on each step after the fighter has moved and animated, so it is tested
    // from the new position.
    if (throw_check_ground(fighter, 88)) {
        // The running speed is not stopped on a catch. The next step does not move the fighter,
        // and its throw_off replaces the speed when the leap begins.
        next(fighter);
        grab_took(fighter);
        gsnd_fighter_sound(fighter, 8);
        anim_set_fighter(fighter, 2, 28);
        return;
    }
    // Tested first and lowered after, so a timer of 24 survives 24 steps and the 25th ends the run
    // with the stumble animation and step 8.
    if (f->action_timer-- > 0) return;
    go(fighter, 8);
    fighter_stop_x(fighter);
    anim_set_fighter(fighter, 2, 25 + strength_of(fighter));
}

// LEAPS is a three-row table indexed directly with the strength, and SOUND is the voice of the
// leap. Any nonzero cue starts the leap.
template <const FighterMotion* LEAPS, int SOUND> void leap_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    gsnd_fighter_sound(fighter, SOUND);
    gsnd_common58_61(fighter);
    throw_off(fighter, LEAPS[strength_of(fighter)]);
}

void run_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // Only the turn into falling is watched here, not the floor. The heavier pull is set once, and
    // run_slam waits for the landing.
    if (f->speed_y >= 0) return;
    next(fighter);
    f->accel_y = fighter_table_value(run_falls, f->attack_strength, &strength_log);
}

void run_slam(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    next(fighter);
    fv(fighter)->airborne = 0;
    anim_set_fighter(fighter, 2, 29);
    // The hit entries run from 89 to 91 by strength. The hit is dealt after the fighter stands on
    // the floor in the new animation.
    throw_hit(fighter, int32_t(89 + strength_of(fighter)));
    effect_impact_pair(fighter, -80, 0);
    gsnd_common52(fighter);
}

template <const FighterMotion* OFFS, uint32_t ENTRY, int CUE> void throw_off_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // A CUE of 0 accepts any nonzero cue, which the running grab uses; another value waits for
    // exactly that cue, as the kick grab does with cue 1.
    if (CUE ? f->frame_cue != CUE : !f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    throw_grab(fighter, ENTRY);
    throw_off(fighter, OFFS[strength_of(fighter)]);
}

// The shared landing of moves 6 and 7, where N is the landing animation. The step after it
// differs: move 7 ends with a turn, move 6 does not.
template <uint32_t N> void land_after_throw(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    next(fighter);
    fv(fighter)->airborne = 0;
    anim_set_fighter(fighter, 2, N);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- move 7: the kick rotation grab

void kick_grab_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    fighter_meter_gain(fighter, 4);
    // The grab itself is tried one step later. Animation 22 + strength is also the running grab's,
    // so a miss passes into the run without a change of pose.
    anim_set_fighter(fighter, 2, 22 + strength_of(fighter));
}

// The grab; its miss becomes the running grab at the same strength from the next frame.
void kick_grab_try(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Unlike the punch grab, the entry does not depend on strength: 80, or 81 while this fighter's
    // own throw_invulnerable_time runs.
    if (!throw_check_ground(fighter, f->throw_invulnerable_time ? 81 : 80)) {
        // r3 goes back to 0 and the move number changes in the same step, so the next dispatch
        // enters run_start. attack_strength is kept and sets the speed and length of the run.
        go(fighter, 0);
        f->move_number = 6;
        return;
    }
    next(fighter);
    grab_took(fighter);
    gsnd_fighter_sound(fighter, 8);
    anim_set_fighter(fighter, 2, 31);
}

void kick_grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Cue 1 may come more than once and deals a hit each time; cue 2 ends the hold and shifts the
    // fighter 96 pixels towards the side where the opponent is flagged.
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        throw_hit(fighter, int32_t(82 + strength_of(fighter)));
        gsnd_common52(fighter);
        effect_impact_pair(fighter, -80, 0);
    } else if (f->frame_cue == 2) {
        next(fighter);
        f->frame_cue = 0;
        f->x_fixed = fighter_fixed_add(f->x_fixed, fixed_of(f->opponent_on_right ? 96 : -96));
    }
}

void kick_grab_fall_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // No animation step is taken during the rise, so the pose of the leap is held until the fall
    // sets animation 32 and the heavier pull.
    fighter_update_object_move(fighter);
    if (f->speed_y >= 0) return;
    next(fighter);
    f->accel_y = fighter_table_value(kick_grab_falls, f->attack_strength, &strength_log);
    anim_set_fighter(fighter, 2, 32);
}

void kick_grab_slam(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    anim_set_fighter(fighter, 2, 33);
    throw_hit(fighter, int32_t(85 + strength_of(fighter)));
    gsnd_common53(fighter);
    effect_impact_pair(fighter, -48, 0);
}

// The kick grab's leap on cue 3.
void kick_grab_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Exactly cue 3 is awaited, which leaves the hold's cues 1 and 2 without effect here.
    if (f->frame_cue != 3) return;
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    gsnd_common58_61(fighter);
    gsnd_fighter_sound(fighter, 28);
    throw_off(fighter, kick_grab_leaps[strength_of(fighter)]);
}

// ---------------------------------------------------------------- move 8: the air grab super

void air_super_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 35);
    fighter_meter_pay_super(fighter);
    next(fighter);
}

void air_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 1) return;
    // Jumps to the end of the table, where the step that plays out the flash and starts the leap
    // stands; that step comes back to entry 2.
    go(fighter, 15);
    f->super_flash = 1;
    effect_super_flash(fighter, -71, 59);
}

void air_super_jump(Fighter* fighter) { // entry 15
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // super_flash doubles as a once-only mark: the first step in which frame_mark is back at 0
    // ends the flash and sets the long stop, and later steps skip this.
    if (f->super_flash == 1 && f->frame_mark == 0) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    go(fighter, 2);
    f->airborne = 1;
    gsnd_fighter_sound(fighter, 34);
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
    throw_off(fighter, air_grab_jumps[level_of(fighter)]);
}

void air_super_catch(Fighter* fighter) { // entry 2
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    // The catch is tried on every step of the rise, before the test for falling, so the step that
    // passes the peak still gets its attempt.
    if (throw_check_air(fighter, 32)) {
        grab_took(fighter);
        // The fighter faces the side where the opponent was, and the opponent is then flagged on
        // the other side. With the opponent on the right, faces_right becomes 1 and
        // opponent_on_right 0.
        const uint8_t side = f->opponent_on_right & 1;
        f->opponent_on_right = uint8_t(1 - side);
        f->faces_right = side;
        // Each level takes its own way through the table. Level 0 runs entries 5, 6, 3, 4; level 1
        // runs 7, 8, 9, 10, 11; level 2 runs 12, 13, 14, 3, 4.
        switch (level_of(fighter)) {
        case 0:
            go(fighter, 5);
            anim_set_fighter(fighter, 2, 36);
            return;
        case 1:
            go(fighter, 7);
            anim_set_fighter(fighter, 2, 39);
            return;
        default:
            gsnd_own15(fighter);
            go(fighter, 12);
            anim_set_fighter(fighter, 2, 42);
            return;
        }
    }
    if (f->speed_y >= 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 37);
    // Past the peak the forward speed is no longer slowed, and the fighter falls with what is left
    // of it.
    f->accel_x = 0;
}

void air_super_miss_land(Fighter* fighter) { // entry 3
    // Besides the miss, this is also the landing for level 0 after its drop and for level 2 after
    // its throw, both of which go to entry 3.
    land_with(fighter, 49);
}

void air_super_grab0(Fighter* fighter) { // entry 5
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    throw_grab(fighter, 93);
    gsnd_fighter_sound(fighter, 35);
}

void air_super_drop(Fighter* fighter, uint8_t step) {
    FighterView* f = fv(fighter);
    // Ends the jump's motion and lets the fighter fall straight down from rest; the pull is set
    // after the stop. With 0x5000 a step the fall reaches 5 pixels a step after 16 steps.
    fighter_stop(fighter);
    f->speed_y = 0;
    f->accel_y = -0x5000;
    go(fighter, step);
}

void air_super_turn0(Fighter* fighter) { // entry 6
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // Facing is turned here, then the drop leads to the common landing with the same falling
    // animation that a miss uses.
    fv(fighter)->faces_right ^= 1;
    air_super_drop(fighter, 3);
    anim_set_fighter(fighter, 2, 37);
}

void air_super_hold1(Fighter* fighter) { // entry 7
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // The next entry is worked out from state[3], which is r3, because air_super_drop sets the
    // step by number instead of advancing it.
    air_super_drop(fighter, uint8_t(fv(fighter)->state[3] + 1));
}

void fighter04_land_hit(Fighter* fighter, uint32_t animation, int32_t entry, int32_t dx, int sound) {
    // In the air this just moves the fighter and leaves the animation standing still. The dx
    // argument shifts the impact effect alone, not the hit.
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    landed_on_floor(fighter);
    anim_set_fighter(fighter, 2, animation);
    throw_hit(fighter, entry);
    hit_sound(fighter, sound);
    gsnd_fighter_sound(fighter, 35);
    effect_impact_pair(fighter, dx, 0);
}

void air_super_land1(Fighter* fighter) { // entry 8
    fighter04_land_hit(fighter, 40, 94, 0, 52);
}

void air_super_throw1(Fighter* fighter) { // entry 9
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    throw_grab(fighter, 95);
    throw_off(fighter, {0x40000, 0x1000, 0x48000, -0x5000});
}

void air_super_land_after1(Fighter* fighter) { // entry 10
    land_with(fighter, 41);
}

void air_super_stand1(Fighter* fighter) { // entry 11
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // Undoes the swap that air_super_catch made to both fields before the fighter goes back to
    // standing.
    fv(fighter)->faces_right ^= 1;
    fv(fighter)->opponent_on_right ^= 1;
    fighter_return_to_stand(fighter);
}

void air_super_hold2(Fighter* fighter) { // entry 12
    // Level 2 does not call air_super_drop, so entry 13 carries on with the speed left from the
    // jump.
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) next(fighter);
}

void air_super_land2(Fighter* fighter) { // entry 13
    fighter04_land_hit(fighter, 43, 96, -64, 53);
}

void air_super_throw2(Fighter* fighter) { // entry 14
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 3) return;
    f->frame_cue = 0;
    // Returns to entry 3, the landing shared with the miss, instead of having one of its own.
    go(fighter, 3);
    throw_grab(fighter, 97);
    throw_off(fighter, {-0x40000, 0x1000, 0x48000, -0x5000});
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {taunt_start, countdown_then_anim1, fighter_step_then_stand};
// Steps are found by position and named by number in the go calls, so adding or moving one means
// changing those numbers too. Here go(fighter, 6) is the end of a missed grab.
const FighterRoutine move1[] = {rotation_grab_try,          rotation_grab_leap,  rotation_grab_rise,
                                rotation_grab_slam,         rotation_grab_throw, rotation_grab_land,
                                fighter_end_check_then_step};
const FighterRoutine move2[] = {rush_start, rush_punch, rush_follow, fighter_step_then_stand};
const FighterRoutine move3[] = {spin_start<-0x18000, 11>, spin_wind_up, spin_drift, fighter_step_then_stand};
const FighterRoutine move4[] = {spin_start<-0x10000, 12>, spin_wind_up, spin_drift, fighter_step_then_stand};
// super_hits goes to entry 5, super_fall to 8 and a missed grab to 11, all by number.
const FighterRoutine move5[] = {super_start,
                                super_flash,
                                super_grab,
                                super_hits<0>,
                                super_hits<1>,
                                super_fall,
                                super_third_rise,
                                super_last_fall,
                                super_release,
                                super_land,
                                fighter_step_turn_stand,
                                fighter_step_then_stand};
// A run that catches nobody goes to entry 8, which is also where a finished throw ends.
const FighterRoutine move6[] = {run_start,
                                run_off,
                                run_grab,
                                leap_on_cue<run_leaps, 29>,
                                run_rise,
                                run_slam,
                                throw_off_on_cue<run_throw_offs, 88, 0>,
                                land_after_throw<30>,
                                fighter_step_until_stand};
const FighterRoutine move7[] = {kick_grab_start,
                                kick_grab_try,
                                kick_grab_hold,
                                kick_grab_leap,
                                kick_grab_fall_start,
                                kick_grab_slam,
                                throw_off_on_cue<kick_grab_throw_offs, 80, 1>,
                                land_after_throw<34>,
                                fighter_step_turn_stand};
// Sixteen entries: entry 1 (the flash) goes on to entry 15 (the jump), which goes to entry 2.
const FighterRoutine move8[] = {
    air_super_start,          air_super_flash,  air_super_catch,       air_super_miss_land,
    fighter_step_until_stand, air_super_grab0,  air_super_turn0,       air_super_hold1,
    air_super_land1,          air_super_throw1, air_super_land_after1, air_super_stand1,
    air_super_hold2,          air_super_land2,  air_super_throw2,      air_super_jump};
// The counter is the rush with another first step. The steps that follow are the same routines.
const FighterRoutine move9[] = {counter_start, rush_punch, rush_follow, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 4", 0, 0};
// The index is move_number, the same numbers that the command check starts, that the computer's
// readiness test switches on, and that the spin effect looks for as 3 and 4.
const FighterMove moves[] = {
    fighter_move(move0), fighter_move(move1), fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5), fighter_move(move6), fighter_move(move7), fighter_move(move8), fighter_move(move9)};
ModuleTableLog cpu_ready_log{"fighter 4's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The throw variants keep their own step count here while r3 stays on throw_variant, so it
    // must be 0 before the first of them runs.
    f->fighter04_stage = 0;
    gsnd_fighter_sound(fighter, 8);
    if (f->throw_kind == 0) {
        f->faces_right = f->opponent_on_right;
        // With forward held the fighter keeps facing the opponent and uses variant 1. Without it,
        // variant 0 is chosen and the facing just set is flipped for the throw behind.
        if (f->held_for_moves & FORWARD) {
            f->number = 1;
            anim_set_fighter(fighter, 2, 44);
        } else {
            f->number = 0;
            f->faces_right ^= 1;
            anim_set_fighter(fighter, 2, 45);
        }
        return;
    }
    f->number = 2;
    anim_set_fighter(fighter, 2, 46);
    f->wait_timer = 180;
    // Both are marks in the kick hold: action_timer tells that the first hit was dealt,
    // action_timer_2 that the hold has run out.
    f->action_timer = f->action_timer_2 = 0;
}

void stage_up(Fighter* fighter) {
    ++fv(fighter)->fighter04_stage;
}

void back_throw(Fighter* fighter) { // number 0
    FighterView* f = fv(fighter);
    // The stage is a plain mark here. Until cue 1 releases the victim the cues are watched;
    // afterwards the animation just plays out to the stand. The hit of cue 2 counts only before
    // that release.
    if (f->fighter04_stage) {
        fighter_step_then_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        stage_up(fighter);
        f->frame_cue = 0;
        throw_grab(fighter, 70);
    } else if (f->frame_cue == 2) {
        f->frame_cue = 0;
        throw_hit(fighter, 108);
        hit_sound(fighter, 52);
        effect_impact_pair(fighter, -128, 0);
    }
}

void forward_throw_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    stage_up(fighter);
    f->airborne = 1;
    throw_off(fighter, {0x40000, -0x1000, 0x48000, -0x5000});
    gsnd_common58_61(fighter);
}

void forward_throw_slam(Fighter* fighter) {
    // The animation is not stepped during the flight, so the pose from the leap is held until the
    // landing sets animation 6.
    if (!fighter_move_and_land_test(fighter)) return;
    stage_up(fighter);
    landed_on_floor(fighter);
    anim_set_fighter(fighter, 2, 6);
    throw_hit(fighter, 114);
    gsnd_fighter_sound(fighter, 9);
    hit_sound(fighter, 52);
    effect_impact_pair(fighter, -48, 0);
}

void forward_throw_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    stage_up(fighter);
    f->frame_cue = 0;
    throw_grab(fighter, 70);
    gsnd_common58_61(fighter);
    f->airborne = 1;
    throw_off(fighter, {-0x30000, 0x1000, 0x38000, -0x5000});
}

void forward_throw_land(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    stage_up(fighter);
    landed_on_floor(fighter);
    anim_set_fighter(fighter, 2, 7);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// Indexed by fighter04_stage, which stage_up raises, in the way the moves are indexed by r3.
const FighterRoutine forward_throw[] = {forward_throw_leap, forward_throw_slam, forward_throw_off,
                                        forward_throw_land, fighter_step_then_stand};
ModuleTableLog forward_throw_log{"fighter 4's forward throw", 0};

void kick_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        effect_hit_sparks_light(fighter, -68, 89);
        gsnd_fighter_common_sound(fighter, 20);
        // The first hit uses entry 109 and later ones 110, as action_timer is set once a hit has
        // been dealt.
        throw_hit_no_meter(fighter, f->action_timer ? 110 : 109);
        f->action_timer = 1;
        // The release waits for a cue, so that the hold's last hit is dealt.
        if (fv(other)->health <= 0 || f->action_timer_2) {
            stage_up(fighter);
            anim_set_fighter(fighter, 2, 47);
        }
    }
    throw_hold_mash_animate(fighter);
    // The tick runs after the cue block, so a hold that runs out now is released on a later cue,
    // after one more hit.
    if (throw_hold_tick(fighter, other)) f->action_timer_2 = 1;
}

void kick_hold_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        throw_grab(fighter, 117);
        gsnd_fighter_common_sound(fighter, 20);
        effect_hit_sparks_light(fighter, -68, 89);
    }
    if (!fighter_animation_ended(fighter)) return;
    // The opponent gets its invulnerable mark only at the very end, when this fighter is standing
    // again, not at the release cue.
    fighter_return_to_stand(fighter);
    fv(fighter_other(fighter))->invulnerable = 1;
}

const FighterRoutine kick_hold_steps[] = {kick_hold, kick_hold_release};
ModuleTableLog kick_hold_log{"fighter 4's kick hold", 0};

void forward_throw_stage(Fighter* fighter) {
    fighter_run_table(forward_throw, fv(fighter)->fighter04_stage, &forward_throw_log, fighter);
}
void kick_hold_stage(Fighter* fighter) {
    fighter_run_table(kick_hold_steps, fv(fighter)->fighter04_stage, &kick_hold_log, fighter);
}

const FighterRoutine throw_variants[] = {back_throw, forward_throw_stage, kick_hold_stage};
ModuleTableLog throw_variants_log{"fighter 4's throws", 0};

void throw_variant(Fighter* fighter) {
    fighter_run_table(throw_variants, fv(fighter)->number, &throw_variants_log, fighter);
}

const FighterRoutine throw_steps[] = {throw_start, throw_variant};
ModuleTableLog throw_steps_log{"fighter 4's throw steps", 0};

// ---------------------------------------------------------------- intros

void place_at_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The position is set outright, so whatever the entrance's movement added up to, the round
    // starts from the same place.
    f->x_fixed = landing_x[fighter_side_of(fighter) & 1];
    f->y_fixed = 0;
    f->depth_fixed = 0;
}

void intro_plain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The opening pose is set even while the intros are held back; it is the animation that waits
    // for the hold to end.
    if (f->fighter04_stage == 0) {
        f->fighter04_stage = 1;
        anim_set_fighter(fighter, 0, 36);
        return;
    }
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

void leap_in_start(Fighter* fighter) { // against fighter 24
    FighterView* f = fv(fighter);
    stage_up(fighter);
    f->effect_mark = 1;
    f->action_timer = 156;
    f->action_timer_2 = 1;
    // Side 0 starts 37 pixels further right and side 1 further left. place_at_landing later sets
    // the final place, so this shift does not carry into the round.
    f->x_fixed = fighter_fixed_add(f->x_fixed, fixed_of(fighter_side_of(fighter) == 0 ? 37 : -37));
    anim_set_fighter(fighter, 0, 80);
}

void leap_in_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    // Lowered before the test, so from 156 the leap comes in the 156th step that is not held.
    if (--f->action_timer <= 0) {
        stage_up(fighter);
        f->airborne = 1;
        throw_off(fighter, {-0x20000, 0, 0x48000, -0x8000});
        anim_set_fighter(fighter, 0, 33);
        return;
    }
    anim_step_fighter(fighter);
    // action_timer_2 marks the voice as still to come; clearing it keeps a cue that is seen again
    // from repeating the sound.
    if (f->frame_cue == 1 && f->action_timer_2 == 1) {
        f->action_timer_2 = 0;
        gsnd_fighter_table_sound(fighter, 1);
    }
}

void leap_in_fly(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        // A second animation step, so in the air the animation runs at twice the usual rate; the
        // step that lands takes just the one above.
        anim_step_fighter(fighter);
        return;
    }
    stage_up(fighter);
    landed_on_floor(fighter);
    gsnd_common55(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 0, 35);
    place_at_landing(fighter);
}

void leap_in_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    fv(fighter)->effect_mark = 0;
    fighter_return_to_stand(fighter);
}

const FighterRoutine leap_in[] = {leap_in_start, leap_in_wait, leap_in_fly, leap_in_end};
ModuleTableLog leap_in_log{"fighter 4's intro against fighter 24", 0};

void spin_in_start(Fighter* fighter) { // against fighter 35
    FighterView* f = fv(fighter);
    stage_up(fighter);
    f->effect_mark = 1;
    f->speed_x = 0x18000;
    f->accel_x = 0;
    // Counts marked frames, not steps: spin_in_turns lowers it and moves the fighter only when
    // frame_mark is set.
    f->action_timer = 22;
    f->action_timer_2 = 0;
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 0, 81);
}

void spin_in_sparks(Fighter* fighter) {
    effect_hit_sparks_medium_counter(fighter, -67, 88);
    gsnd_fighter_common_sound(fighter, 42);
}

void spin_in_turns(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (f->action_timer > 0) {
        anim_step_fighter(fighter);
        if (f->frame_mark) {
            --f->action_timer;
            fighter_move_x(fighter);
        }
        if (f->frame_cue & 1) {
            // Just bit 0 is taken off. A cue of 3 spawns the effect and leaves 2, the value the
            // spin effect looks for in its owner to stay alive during this intro.
            f->frame_cue = uint8_t(f->frame_cue & ~1u);
            fighter04_spawn_spin(fighter);
        }
        return;
    }
    switch (f->action_timer_2) {
    case 0:
        // The spin turns back at four times the speed: 1.5 pixels becomes 6 the other way. Over
        // the three parts that is 22 moves of 1.5, 5 of 6 back and 20 of 1.5 forward again, or 33,
        // 30 and 30 pixels. The unsigned product wraps cleanly for a negative speed.
        f->speed_x = int32_t(uint32_t(f->speed_x) * uint32_t(-4));
        f->action_timer_2 = 1;
        f->action_timer = 5;
        spin_in_sparks(fighter);
        return;
    case 1:
        f->speed_x = -(f->speed_x / 4);
        f->action_timer = 20;
        f->action_timer_2 = 2;
        return;
    default:
        stage_up(fighter);
        anim_set_fighter(fighter, 1, 2);
        // The slide goes against the facing at 3 pixels a step for 7 steps, 21 pixels in all.
        f->speed_x = f->faces_right ? -0x30000 : 0x30000;
        f->action_timer = 7;
        spin_in_sparks(fighter);
        return;
    }
}

void spin_in_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->action_timer > 0) {
        --f->action_timer;
        fighter_move_x(fighter);
    }
    if (!fighter_animation_ended(fighter)) return;
    stage_up(fighter);
    // The slide ends at the fixed place for the side, whatever distance the turns covered.
    f->x_fixed = landing_x[fighter_side_of(fighter) & 1];
    f->effect_mark = 0;
    // The pose also sets action_timer to 49, which the next stage counts down.
    taunt_pose(fighter);
}

void spin_in_pose(Fighter* fighter) {
    // The same countdown as the taunt's, but it raises the stage instead of r3, since the intro
    // variants are stepped by fighter04_stage.
    anim_step_fighter(fighter);
    if (--fv(fighter)->action_timer >= 0) return;
    stage_up(fighter);
    anim_set_fighter(fighter, 2, 1);
}

const FighterRoutine spin_in[] = {spin_in_start, spin_in_turns, spin_in_slide, spin_in_pose,
                                  fighter_step_until_stand};
ModuleTableLog spin_in_log{"fighter 4's intro against fighter 35", 0};

void leap_in_stage(Fighter* fighter) {
    fighter_run_table(leap_in, fv(fighter)->fighter04_stage, &leap_in_log, fighter);
}
void spin_in_stage(Fighter* fighter) {
    fighter_run_table(spin_in, fv(fighter)->fighter04_stage, &spin_in_log, fighter);
}

// Ordered by the number that intro_choose stores: 0 plain, 1 against fighter 24, 2 against fighter
// 35.
const FighterRoutine intro_variants[] = {intro_plain, leap_in_stage, spin_in_stage};
ModuleTableLog intro_variants_log{"fighter 4's intros", 0};
ModuleTableLog intro_steps_log{"fighter 4's intro steps", 0};

// The variant by the opponent (24 and 35 their own, for the winner side too); the plain one
// stands the winner side at once.
int intro_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The throws use these same two fields, so they are cleared before a variant is picked.
    f->fighter04_stage = 0;
    f->number = 0;
    const uint8_t opponent = fv(fighter_other(fighter))->character;
    if (opponent == 24) {
        f->number = 1;
    } else if (opponent == 35) {
        f->number = 2;
    } else if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        // The answer 0 goes with a fighter already put back to standing, without r3 moving on; 1
        // means that a variant was chosen.
        return 0;
    }
    next(fighter);
    return 1;
}

void win_choose(Fighter* fighter) {
    // The animation is 44 plus the row: a draw of 4 gives row 1 and animation 45.
    next(fighter);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_rows, fv(fighter)->win_pose_draw, &win_rows_log));
}
ModuleTableLog win_steps_log{"fighter 4's win pose", 0};

// ---------------------------------------------------------------- kind 119: the spin effect

ModuleTableLog spin_log{"fighter 4's spin effect", 0};

void spin_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    fighter_object_start(object, owner, 7, 1);
    FighterView* w = fv(reinterpret_cast<Fighter*>(object));
    // The effect's height is set once from the owner's floor level; afterwards only its x follows
    // the owner.
    w->y_fixed = fixed_of(fv(owner)->floor_y);
    o->active = 1;
    o->view_reach[0] = o->view_reach[1] = 0x10;
    o->view_reach[2] = o->view_reach[3] = 0x20;
}

void spin_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    anim_step_object(object);
    fv(reinterpret_cast<Fighter*>(object))->x_fixed = p->x_fixed;
    // The effect lasts while its owner is in the spinning part of the intro, with cue 2 left
    // showing, or in step 2 or 3 of move 3 or 4. It thus stays through the spin's closing
    // animation as well.
    const int intro_spin = p->state[0] == 1 && p->state[1] == 7 && p->number == 2 && p->frame_cue == 2;
    const int spinning = p->special_move_flag == 0 && fighter_levels_are(owner, 0, 7) &&
                         (p->move_number == 3 || p->move_number == 4) &&
                         (p->state[3] == 2 || p->state[3] == 3);
    if (intro_spin || spinning) return;
    ObjectView* o = view(object);
    // Once the owner has left the spin, the effect moves on to its play-out step: with
    // special_move_flag clear it takes a closing animation, otherwise it is made inactive at once.
    ++o->substate;
    if (p->special_move_flag == 0)
        fighter_object_animation(object, owner, 8);
    else
        o->active = 0;
}

const ObjectStepTable spin_steps = {spin_init, spin_main, obj_play_out_and_free, obj_free};

void fighter04_spin_effect_step(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0x40, 0}, &spin_steps, &spin_log);
}

// ---------------------------------------------------------------- kind 120: the punch shot

ModuleTableLog punch_shot_log{"fighter 4's punch shot", 0};

void punch_shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // The shot's life is tied to the owner's frame_mark, so the animation decides how long the
    // punch can hit, and an owner knocked out of the move ends it as well.
    if (!(fighter_levels_are(owner, 0, 7) && p->frame_mark != 0)) {
        fighter_shot_finish(shot);
        return;
    }
    // The fist's place scaled with the owner: at scale 1.0 it is 75 pixels ahead and 71 up, at 0.5
    // it is 37 and 35, since the cast drops the fraction.
    const int32_t ahead = int32_t(75.0f * p->scale[0]);
    const int32_t up = int32_t(71.0f * p->scale[1]);
    s->x_fixed = fighter_fixed_add(p->x_fixed, fixed_of(p->faces_right ? ahead : -ahead));
    s->y_fixed = fighter_fixed_add(p->y_fixed, fixed_of(up));
}

void punch_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    s->health = 0;
    s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    fighter_shot_animation(shot, owner, fighter_strength_index(shot, &strength_log));
    fighter_shot_take_look(shot, owner);
    fighter_shot_glow(shot, 0);
    s->active = 1;
    // Run once at the end so that the shot is at the fist from its first step, or is finished
    // there if the owner's mark has already gone.
    punch_shot_main(shot, owner);
}

const ObjectStepTable punch_shot_steps = {fighter_shot_init_step<punch_shot_init>,
                                          fighter_shot_step<punch_shot_main>, obj_step_hide_end,
                                          obj_step_free_shot};

void fighter04_punch_shot_step(Object* object, uint32_t) {
    // Checked before the step table because the steps read the owner for the mark, position, scale
    // and facing.
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&punch_shot_steps, object, &punch_shot_log);
}

const FighterModuleKind kinds[] = {{SPIN_KIND, fighter04_spin_effect_step},
                                   {PUNCH_SHOT_KIND, fighter04_punch_shot_step}};

// A move started from its matched record: the start mark, facing, the move and the strength.
void start_move_from(Fighter* fighter, int super, uint16_t move, uint32_t n, FighterMoveStart strength) {
    // The matched record n supplies the strength or level through the routine passed in, which
    // runs last, after the move is set up. Facing is turned to the opponent before the move's
    // first step, since the later speeds are mirrored.
    FighterView* f = fv(fighter);
    if (super)
        fighter_mark_super_start(fighter);
    else
        fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    strength(fighter, fighter_move_input(fighter, n));
}

int super_ready(Fighter* fighter) {
    return fighter_meter_allows_super(fighter) && fighter_may_start_super(fighter);
}

} // namespace

// ---------------------------------------------------------------- the slots and helpers

Object* fighter04_spawn_spin(Fighter* fighter) {
    Object* spin = fighter_object_spawn(fighter, SPIN_KIND, 7);
    // Callers ignore the answer, so with no object free the spin goes on without its effect.
    if (!spin) return nullptr;
    view(spin)->count = 0;
    view(spin)->draw_group = 2;
    return spin;
}

Fighter* fighter04_spawn_punch_shot(Fighter* fighter) {
    Fighter* shot = fighter_shot_spawn_uncounted(fighter, PUNCH_SHOT_KIND, 0);
    // With no shot to be had the rush still plays, but its riding hit shot is absent.
    if (!shot) return nullptr;
    fv(shot)->item = 0;
    fv(shot)->look_mark = 0;
    return shot;
}

void fighter04_setup(Fighter* fighter) {
    fighter_attach_part_kind118(fighter);
}

void fighter04_command_check(Fighter* fighter) {
    // The first command that passes wins, so the order is the priority. The two-circle input is
    // tested before the single circle, which it also contains; when the super cannot start, the
    // later tests still run and the rotation grab may come out instead.
    if (cmd_match_rotation(fighter, fighter_move_input(fighter, 5), two_circles_punch) &&
        super_ready(fighter)) {
        start_move_from(fighter, 1, 5, 5, cmd_take_punch_level);
        return;
    }
    // Tested ahead of the specials, so a ready super is preferred over any special matched by the
    // same inputs.
    if (cmd_match(fighter, fighter_move_input(fighter, 8), air_grab_command) && super_ready(fighter)) {
        start_move_from(fighter, 1, 8, 8, cmd_take_kick_level);
        return;
    }
    if (cmd_match_rotation(fighter, fighter_move_input(fighter, 7), one_circle_kick) &&
        fighter_may_start_special(fighter)) {
        start_move_from(fighter, 0, 7, 7, cmd_take_kick_strength);
        return;
    }
    if (cmd_match_rotation(fighter, fighter_move_input(fighter, 1), one_circle_punch) &&
        fighter_may_start_special(fighter)) {
        start_move_from(fighter, 0, 1, 1, cmd_take_punch_strength);
        return;
    }
    if (cmd_match(fighter, fighter_move_input(fighter, 2), rush_command) &&
        fighter_may_start_special(fighter)) {
        start_move_from(fighter, 0, 2, 2, cmd_take_punch_strength);
        return;
    }
    // These two spins use the shared check from fighter 8's module, which takes the move number
    // and the button test and answers whether it started the move.
    if (fighter08_check_pressed_special(fighter, 3, cmd_two_punches_again_pressed)) return;
    if (fighter08_check_pressed_special(fighter, 4, cmd_two_kicks_again_pressed)) return;
    if (fighter_check_taunt_as_marked(fighter, 0)) return;
    cmd_check_counter_attack(fighter, 9);
}

void fighter04_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

void fighter04_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    const uint8_t s = f->attack_strength;
    const uint16_t held = f->held_for_moves;
    // Down with one of the two weaker kicks gives attack 32 or 33 whatever the jump's direction,
    // so it is tested before the direction is looked at.
    if (f->attack_is_kick && s <= 1 && (held & DOWN)) {
        fighter_start_attack(fighter, 32u + s);
        return;
    }
    if (s > 2) return;
    // With direction 0, kicks are 21 to 23 and punches 18 to 20, except that up held gives 36 for
    // strength 1 and 30 for strength 2. In the other directions kicks are 27 to 29 and punches 24
    // to 26, with 31 for the strongest punch with down held.
    if (f->direction == 0) {
        if (f->attack_is_kick)
            fighter_start_attack(fighter, 21u + s);
        else if (s == 1 && (held & UP))
            fighter_start_attack(fighter, 36);
        else if (s == 2 && (held & UP))
            fighter_start_attack(fighter, 30);
        else
            fighter_start_attack(fighter, 18u + s);
        return;
    }
    if (f->attack_is_kick)
        fighter_start_attack(fighter, 27u + s);
    else if (s == 2 && (held & DOWN))
        fighter_start_attack(fighter, 31);
    else
        fighter_start_attack(fighter, 24u + s);
}

int fighter04_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->move_number) {
    case 0:
    case 1:
    case 6:
    case 7:
        // The moves that clear attacking here are the ones whose first step clears it too; the
        // rush and the spins leave it set. For this group it is cleared even when the answer is
        // no.
        f->attacking = 0;
        return f->airborne == 0;
    case 2:
    case 3:
    case 4:
        return f->airborne == 0;
    case 5:
    case 8:
        // An airborne fighter is refused before anything is changed, so attacking is cleared only
        // when the meter question is really asked.
        if (f->airborne) return 0;
        f->attacking = 0;
        return fighter_meter_super_at_strength(fighter);
    default:
        // Move 9, the guard counter, is a known number and quietly answers 0; only numbers above 9
        // are reported.
        if (f->move_number > 9)
            fighter_table_index_refused(&cpu_ready_log, f->move_number, 10, "the answer is 0");
        return 0;
    }
}

FIGHTER_MOVE_AND_THROW_SLOTS(04)

void fighter04_intro_pose(Fighter* fighter) {
    fighter_run_intro(fighter, intro_choose, intro_variants, &intro_steps_log, &intro_variants_log);
}

void fighter04_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter04_descriptor =
    FIGHTER_DESCRIPTOR(04, fighter04_setup, fighter04_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter04_module = fighter_module(4, &fighter04_descriptor, kinds);
