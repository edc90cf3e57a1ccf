// Fighter 13: a rising attack, a projectile and its air form, a hop and its air form, a
// multi-hit projectile, a glide, a leap whose punch or kick grabs in the air, a teleport forward
// or back (two punches or two kicks), three supers (a burst of shots, a dashing leap, an air
// super with a falling shot), a top super from a five-press sequence (a dash that grabs into a
// finish with its own win-pose ending), the taunt and the guard counter; a dive kick, one throw,
// and twelve object kinds: the shots (74-78) and the effect and part objects (79-85). Fighter
// 15 runs many of these steps as its own, and the boss built on this fighter reuses the shots'
// rows and main step.
#include "game/fighters/modules/fighter13.h"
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

// Kind numbers here must agree with the kinds table near the end, which pairs each one with its
// routine. The spawn calls use the same names.
enum : uint32_t {
    FADE_KIND = 79,
    WIN_GLOW_KIND = 80,
    KNOCKOUT_GLOW_KIND = 81,
    INTRO_EFFECT_KIND = 82,
    KNOCKOUT_SCREEN_KIND = 83,
    FRONT_PART_KIND = 84,
    BACK_PART_KIND = 85,
    WIN_ANIMATIONS = 44,   // bank 0: the win poses from here
    FRAME_FRONT_PART = 12, // the frame byte that shows the front part
    FRAME_BACK_PART = 18,  // the frame byte that names the back part's animation
};

// Its address is also a template argument in move1, so it must stay an object of static storage.
ModuleTableLog strength_log{"fighter 13's strengths", 0};

// ---------------------------------------------------------------- command data

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The glide, move 13. These directions are also the tail of list_h, so fighter13_command_check
// asks for move 10 before it asks for this one.
const uint16_t list_b[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// The kick twin of list_b: the hop (2) on the ground, the air hop attack (3) in the air.
const uint16_t list_c[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Read twice: with two punches it is the forward teleport, with one the rising attack (0). The
// two-punch reading has to be tried first, since two punches also satisfy a one-punch test.
const uint16_t list_d[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// The kick twin of list_d: two kicks teleport forward, one kick starts the leap and grab (14),
// which is tried later for the same reason.
const uint16_t list_e[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
// The backward teleport by two punches; list_g is the same by two kicks.
const uint16_t list_f[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t list_g[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
// The multi-hit shot, move 10. It ends in list_b's whole motion.
const uint16_t list_h[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// Serves two supers, told apart by where the fighter is: 9 in the air, 7 on the ground. Its last
// three directions are list_d's, so both supers must be tested before the teleports and the rising
// attack.
const uint16_t list_i[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// The burst super, move 5. It ends in down, down-back, back, as list_h and list_b do, and so is
// tested before both.
const uint16_t list_j[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
// Light punch, light punch, forward, light kick, heavy punch, pressed in that order.
const uint16_t list_k[] = {LIGHT_PUNCH, LIGHT_PUNCH, FORWARD, LIGHT_KICK, STEP_THEN_BUTTON | HEAVY_PUNCH};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 48, 58};
// Opponent distances by strength at which the far kick takes over: strength 1 at distance 50 is
// already far, at 49 still close.
const uint16_t stand_kick_reach[] = {48, 50, 52};
// Speed_x and speed_y by strength in 16.16 fixed point: 4.0 and 5.0, 6.0 and 7.0, 8.0 and 9.0.
// Written for one facing and mirrored after loading.
const int32_t rise_launch[][2] = {{0x40000, 0x50000}, {0x60000, 0x70000}, {0x80000, 0x90000}};
// 2.5, 3.125 and 3.75 pixels a frame.
const int32_t hop_speeds[] = {0x28000, 0x32000, 0x3C000};
const int16_t hop_cues[] = {0, 2, 3};
// Speed_x and speed_y by strength; the upper two strengths take off alike. Each speed_x must be a
// multiple of the 0x8000 slowdown, because fighter13_leap_rise waits for a speed of exactly 0:
// 0x80000 gets there in 16 frames, 0xC0000 in 24.
const int32_t leap_launch[][2] = {{0x80000, 0x80000}, {0xC0000, 0xA0000}, {0xC0000, 0xA0000}};
// 2.0, 3.0 and 4.0 pixels a frame, kept through the whole arc because the take-off sets no
// horizontal acceleration.
const int32_t grab_leap_speeds[] = {0x20000, 0x30000, 0x40000};
// Braking against the 3.0 landing speed: about 14, 11 and 9 frames of slide, so a stronger leap
// stops sooner.
const int32_t slide_after_leap[] = {-0x3800, -0x4800, -0x5800};
const int32_t slide_after_kick[] = {-0x2800, -0x3800, -0x4800};
// Maps 16 draws onto six poses: poses 0 to 3 have three entries each, 4 and 5 only two, so the
// last two come up less often on an even draw.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
// The shots' group by variant.
const uint8_t shot_groups[] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
// One row per shot group, read by fighter13_shot_init. The animation bases 0, 3, 6, 9 and 12 leave
// three animations to each group, one per strength, so group 2 at strength 1 flies with animation
// 7. The speed pairs are also by strength, x first.
const Fighter13ShotRow shot_rows[FIGHTER13_SHOT_GROUPS] = {
    {1, 0, 0, 0, {{0x30000, 0}, {0x40000, 0}, {0x50000, 0}}, 87.0f, 64.0f},
    {1, 0, 0, 3, {{0x28000, -0x30000}, {0x30000, -0x38000}, {0x38000, -0x40000}}, 58.0f, 54.0f},
    {1, 1, 1, 6, {{0x30000, 0}, {0x40000, 0}, {0x50000, 0}}, 87.0f, 64.0f},
    {0, 0, 2, 9, {{0x30000, 0}, {0x40000, 0}, {0x50000, 0}}, 87.0f, 64.0f},
    {0, 0, 2, 12, {{0x50000, -0x40000}, {0x50000, -0x40000}, {0x50000, -0x40000}}, 62.0f, 49.0f},
};
// The vanishing animations by group; they begin at 15, right after the last flying one (12 + 2).
const uint8_t shot_vanish[FIGHTER13_SHOT_GROUPS] = {15, 16, 17, 18, 19};

ModuleTableLog reach_log{"fighter 13's normals' reach", 0};
ModuleTableLog win_animations_log{"fighter 13's win animations", 0};
ModuleTableLog shot_variants_log{"fighter 13's shot variants", 0};
// Serves the look-ups in both shot_rows and shot_vanish, so a message under this name can come
// from either table.
ModuleTableLog shot_rows_log{"fighter 13's shot rows", 0};

// The result indexes three-entry tables such as rise_launch and hop_speeds with no further test,
// so it has to stay within 0 to 2.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// Whether speed_x has come to 0: it is 0, or it has crossed 0 against its acceleration.
int speed_x_spent(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // Testing for exactly 0 would miss most slides: 0x30000 less 0x4800 a frame is 0x3000 after
    // ten frames and -0x1800 after eleven. The sign of the acceleration tells from which side 0 is
    // crossed, so both facings work.
    if (f->accel_x < 0) return f->speed_x <= 0;
    if (f->accel_x > 0) return f->speed_x >= 0;
    return f->speed_x == 0;
}
// Whole pixels, negative when the fighter is below its floor.
int height_above_floor(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return int(f->y) - int(f->floor_y);
}
// Changes the facing only; speeds already set keep their sign, so call it before deriving a speed
// from the facing.
void face_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->faces_right = f->opponent_on_right;
}

// ---------------------------------------------------------------- ground and air normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Strength 1 with forward held is a separate attack, number 30, that slides at 2.0 pixels a
    // frame. It jumps to step 2, past the ordinary attack step.
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        fighter_set_speed_x_mirrored(fighter, 0x20000, 0);
        fighter_start_attack(fighter, 30);
        return;
    }
    next(fighter);
    // Punches are attacks 0 to 5, even when close and odd when far. Strength 2 at distance 60 is
    // past its reach of 58, giving 2 * 2 + 1 = 5.
    const int far = f->distance >= fighter_table_value(stand_punch_reach, f->attack_strength, &reach_log);
    fighter_start_attack(fighter, 2 * strength(fighter) + (far ? 1 : 0));
}

void stand_kick_choice(Fighter* fighter) {
    fighter13_kick_choice(fighter, stand_kick_reach, &reach_log, &strength_log);
}

// The dive kick (posture 2) every frame: its start at r3 0 (speed_y -4.75, speed_x 4.0 toward
// the facing, no accelerations), then the dive.
void dive_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 0 runs once, since next moves r3 on. It then falls through to the shared step, so the
    // dive already moves in its first frame.
    if (f->state[3] == 0) {
        next(fighter);
        f->speed_y = -0x4C000;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x40000);
        f->accel_x = f->accel_y = 0;
    }
    fighter13_dive_kick_step(fighter);
}

// Indexed by r3: stand_punch_choice reaches the sliding punch with go(fighter, 2), so that entry
// must stay third.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step,
                                            fighter_slide_punch_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
// The last entry is the routine for posture 2, which fighter13_jump_attack_start selects.
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), dive_kick};
ModuleTableLog ground_log{"fighter 13's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the rising attack

void rise_start(Fighter* fighter) {
    // Loads speeds and animation only. The fighter is marked as jumping in step 1 and first moves
    // in step 2.
    fighter13_rise_launch(fighter, rise_launch, &strength_log);
}

void rise_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Only the height changes here: step 2 has used up the horizontal speed, and applying the
    // remainder could carry the fighter backwards.
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        effect_impact_small(fighter, 0, 0);
        f->attacking = 0;
        // Landing animations 3 to 5 follow the rising ones, 0 to 2, in the same order of strength.
        anim_set_fighter(fighter, 2, 3 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- moves 1 and 10: shots

void shot_at_cue(Fighter* fighter) { // move 1
    // The routine that makes the shot is a parameter, so another fighter can run the same timing
    // with a projectile of its own.
    fighter13_shot_at_cue(fighter, fighter13_spawn_projectile);
}

void many_hits_start(Fighter* fighter) { // move 10
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 37);
}

void many_hits_wind_up(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        // The new animation is stepped in the same frame, because control falls through to the
        // call below.
        anim_set_fighter(fighter, 2, 38 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

void many_hits_release(Fighter* fighter) {
    fighter13_many_hits_release(fighter, fighter13_spawn_projectile);
}

// ---------------------------------------------------------------- move 2: the hop

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->airborne = 1;
    f->counts_as_crouching = 1;
    effect_jump_dust(fighter);
    // The length of hop_rise in frames. At 0x2EC00, about 2.92 pixels a frame, the hop gains some
    // 23 pixels before the glide.
    f->action_timer_2 = 8;
    f->speed_y = 0x2EC00;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    f->speed_x = hop_speeds[s];
    f->action_timer = hop_cues[s];
    // The table speed is for one facing, so the mirroring must come after speed_x is assigned.
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 9);
}

void hop_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // Height is added by hand and accel_y is left out, so the hop rises at a steady speed; the
    // gravity set in hop_start is not applied in this step.
    f->y_fixed = fighter_fixed_add(f->y_fixed, f->speed_y);
    if (fighter_count_down(&f->action_timer_2)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 10 + strength(fighter));
        return;
    }
    anim_step_fighter(fighter);
}

void hop_glide(Fighter* fighter) {
    fighter_hop_glide(fighter, 13);
}

// ---------------------------------------------------------------- move 3: the air hop attack

// The landing of the air hop attack's steps 1 and 2; 1 when it landed (the step ends).
int air_hop_landed(Fighter* fighter) {
    // Moves the fighter before testing for the floor, so a step calls it once a frame and does no
    // moving itself. On 1 the caller must return at once, or it could replace the landing
    // animation and step just set.
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return 0;
    go(fighter, 4);
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    f->airborne = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 17);
    return 1;
}

void air_hop_start(Fighter* fighter) {
    fighter_air_hop_start(fighter, 14, strength(fighter));
}

void air_hop_strike(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (air_hop_landed(fighter)) return;
    // The timer counts cues, not frames: each cue is cleared once counted, or a cue that stays up
    // would be counted again on the next frame.
    if (f->frame_cue) {
        f->frame_cue = 0;
        if (fighter_count_down(&f->action_timer)) {
            next(fighter);
            anim_set_fighter(fighter, 2, 13);
        }
    }
    anim_step_fighter(fighter);
}

void air_hop_after(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (air_hop_landed(fighter)) return;
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        // The fall gets its own gravity, -0.3125 a frame. The attack mark stays on until the
        // fighter lands.
        f->accel_y = -0x5000;
        anim_set_fighter(fighter, 0, 51);
    }
    anim_step_fighter(fighter);
}

void air_hop_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Does its own landing instead of calling air_hop_landed, since this one adds the landing
    // sound. All three airborne steps still meet in step 4 with animation 17.
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    go(fighter, 4);
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    f->airborne = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 17);
}

// ---------------------------------------------------------------- move 4: the air projectile

// The landing of the air projectile's steps 1 to 3; 1 when it landed (the step ends).
int air_shot_landed(Fighter* fighter) {
    // Like air_hop_landed it both moves and tests, so each airborne step begins with it and leaves
    // the movement to it. The landing animation, 21 to 23, depends on strength.
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) return 0;
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    f->airborne = 0;
    f->attacking = 0;
    go(fighter, 4);
    anim_set_fighter(fighter, 2, 21 + strength(fighter));
    return 1;
}

void air_shot_start(Fighter* fighter) {
    next(fighter);
    // Only the horizontal acceleration is dropped: the jump's speeds and gravity are left as they
    // are, so the shot is thrown along the arc already under way.
    fv(fighter)->accel_x = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 18 + strength(fighter));
}

void air_shot_release(Fighter* fighter) {
    // The landing test comes before the cue, so a fighter that reaches the floor first goes to
    // recovery and no shot is made.
    if (air_shot_landed(fighter)) return;
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    next(fighter);
    // Variant 1 is group 1, the shot that flies downwards.
    fighter13_spawn_projectile(fighter, 1);
}

void air_shot_after(Fighter* fighter) {
    if (air_shot_landed(fighter)) return;
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        // The attack is over although the fighter is still in the air; step 3 only waits for the
        // floor.
        fv(fighter)->attacking = 0;
        anim_set_fighter(fighter, 0, 51);
    }
    anim_step_fighter(fighter);
}

void air_shot_fall(Fighter* fighter) {
    if (air_shot_landed(fighter)) return;
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 5: the burst super

void burst_start(Fighter* fighter) {
    next(fighter);
    // The meter is paid in step 0, before the flash begins, so a super cut short has already cost
    // its price.
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 24);
}

void burst_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        // The flash lasts as long as this timer, which burst_flash_end counts down. The flag
        // raised below has to be lowered there, because the back part object stands still while a
        // flash is active.
        f->wait_timer = 50;
        f->super_flash = 1;
        effect_super_flash(fighter, 30, 48);
    }
    anim_step_fighter(fighter);
}

void burst_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_count_down(&f->wait_timer)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
    // Animations 25 to 27 carry the firing cues that burst_fire turns into shots.
    anim_set_fighter(fighter, 2, 25 + strength(fighter));
}

void burst_fire(Fighter* fighter) {
    fighter13_burst_fire(fighter, fighter13_spawn_projectile);
}

// ---------------------------------------------------------------- moves 6, 12 and 13

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 68);
}

void taunt_step(Fighter* fighter) {
    fighter13_taunt_step(fighter, 1);
}

// ---------------------------------------------------------------- move 7: the dashing leap

void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->direction = 1;
    // 8.0 pixels a frame, braked by 0.5. The speed waits unused through the flash in step 1 and is
    // first applied in leap_dash.
    fighter_set_speed_x_mirrored(fighter, 0x80000, -0x8000);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 28 + strength(fighter));
}

void leap_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The animation steers this step through its cue: bit 0x80 takes off, 2 gives another push,
    // another nonzero value holds the fighter in place, and 0 lets it slide. The take-off test
    // comes first and returns.
    if (f->frame_cue & 0x80) {
        const uint32_t s = strength(fighter);
        next(fighter);
        f->accel_y = -0x6000;
        fighter_set_speed_x_mirrored(fighter, leap_launch[s][0], -0x8000);
        f->speed_y = leap_launch[s][1];
        f->jump_kind = 1; // the take-off sound of a jump of kind 1
        gsnd_common58_61(fighter);
        f->jump_kind = 0;
        effect_jump_dust(fighter);
        return;
    }
    if (f->frame_cue == 2) {
        // Cleared so that one cue gives one push, one sound and one puff of dust.
        f->frame_cue = 0;
        fighter_set_speed_x_mirrored(fighter, 0x80000, -0x8000);
        gsnd_common58_61(fighter);
        effect_jump_dust(fighter);
        return;
    }
    if (f->frame_cue) return;
    // The flag was raised in step 1. The first frame without a cue lowers it and starts the hit
    // stop; testing the flag makes that happen once.
    if (f->super_flash) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    fighter_move_x(fighter);
    // 0x80000 less 0x8000 a frame reaches exactly 0 after 16 frames. With the acceleration left
    // on, the next frame would push the fighter backwards.
    if (f->speed_x == 0) f->accel_x = 0;
}

void leap_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Vertical movement only: fighter13_leap_rise has already used up the horizontal speed.
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        effect_impact_small(fighter, 0, 0);
        f->attacking = 0;
        anim_set_fighter(fighter, 2, 31 + strength(fighter));
        return;
    }
    // A cued frame is held until the floor is reached, so the falling pose can last for any
    // height.
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 8: the teleport

void teleport_begin(Fighter* fighter) {
    fighter13_teleport_begin(fighter, 34);
}

// ---------------------------------------------------------------- move 9: the air super

// The air super's landing check; 1 when it landed (the step ends).
int air_super_landed(Fighter* fighter) {
    // Moves and tests, like the other landing helpers. It is handed to fighter13_air_super_recoil
    // as a callback, so the shared step can end in another fighter's landing.
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) return 0;
    go(fighter, 5);
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 36);
    return 1;
}

void air_super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->counter_attack_mark = 1;
    f->accel_x = 0;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 35);
}

void air_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flag doubles as a guard, so the flash effect starts once even if the cue stays at 1 for
    // several frames.
    if (f->frame_cue == 1 && !f->super_flash) {
        f->super_flash = 1;
        effect_super_flash(fighter, -52, 44);
    }
    // The flash lasts while the cue is nonzero. Animation 35 must therefore show a cue on the
    // first call: a 0 there would end the step without any flash.
    if (f->frame_cue) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
}

void air_super_release(Fighter* fighter) {
    fighter13_air_super_release(fighter, fighter13_spawn_projectile);
}

void air_super_recoil(Fighter* fighter) {
    fighter13_air_super_recoil(fighter, air_super_landed);
}

void air_super_fall(Fighter* fighter) {
    // The check also moves the fighter, so the call is the whole step; its answer is not needed
    // because nothing follows.
    air_super_landed(fighter);
}

// ---------------------------------------------------------------- move 11: the top super

void grab_dash_start(Fighter* fighter) {
    fighter13_grab_dash_begin(fighter, 41);
}

// Whether the fighter stands at the wall it travels to (Fighter.direction 1: the wall at larger
// x, at_wall 2; 0: at smaller x, at_wall 1).
int at_travel_wall(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return f->direction ? f->at_wall == 2 : f->at_wall == 1;
}

void grab_dash_fail(Fighter* fighter) {
    // Step 7 must be the standing step in every move table that runs fighter13_grab_dash_run,
    // since running out of time and reaching the wall both end here. The fighter then waits 8
    // frames before it may act.
    go(fighter, 7);
    fv(fighter)->wait_timer = 8;
    gsnd_common64_65(fighter);
    anim_set_fighter(fighter, 0, 0);
}

void grab_dash_run(Fighter* fighter) {
    fighter13_grab_dash_run(fighter, 42, 30);
}

// A spark of the finish at a drawn place ahead of the fighter (two draws).
void finish_spark(Fighter* fighter) {
    // Two separate statements fix the order of the draws; inside one argument list C++ leaves that
    // order open. The offsets run from -48 to -79 and from 32 to 63.
    const int32_t a = matchobj_random() & 31;
    const int32_t b = matchobj_random() & 31;
    effect_hit_sparks_light(fighter, -48 - a, 32 + b);
}

void grab_finish(Fighter* fighter) {
    // Returns 0 through the hits and 1 once, on the frame of the final grab, so the ending below
    // is chosen a single time.
    if (!fighter13_grab_finish_hits(fighter, 89)) return;
    // Only a health below 0 counts as a knockout; exactly 0 takes the ordinary ending.
    if (fv(fighter_other(fighter))->health < 0) {
        fighter_object_spawn(fighter, KNOCKOUT_GLOW_KIND, 5);
        // Replaces the step that the hits routine has just advanced. The last level, 3, is
        // win_end's place in win_steps, so the knockout pose skips win_choose and keeps animation
        // 43.
        fighter_set_levels(fighter, 1, 4, 2, 3);
        anim_set_fighter(fighter, 2, 43);
        fighter_object_spawn_in(fighter, 2, KNOCKOUT_SCREEN_KIND, 4);
        return;
    }
    fighter_object_spawn(fighter, FADE_KIND, 0);
    gsnd_fighter_sound(fighter, 18);
}

// ---------------------------------------------------------------- move 14: the leap and grab

void grab_leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 46);
}

void grab_leap_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // Cleared so that grab_leap_rise cannot take the same cue for its own and pass on at once.
    f->frame_cue = 0;
    f->airborne = 1;
    // Up at 7.0 with gravity of about 0.34 a frame: roughly 20 frames to the top of the arc.
    f->speed_y = 0x70000;
    f->accel_y = -0x5800;
    fighter_set_speed_x_mirrored(fighter, grab_leap_speeds[strength(fighter)], 0);
}

void grab_leap_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->frame_cue = 0;
    }
    // Moves without looking for the floor; landing is first tested in grab_leap_fall.
    fighter_update_object_move(fighter);
}

void grab_leap_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // Landing is tested before the buttons, so a press on the landing frame no longer grabs.
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        f->crouching = 1;
        fighter_snap_to_floor(fighter);
        effect_impact_small(fighter, 0, 0);
        // Landing without a grab turns into a sliding attack, animations 50 to 52, which
        // grab_leap_slide brakes to a stop.
        f->attacking = 1;
        fighter_set_speed_x_mirrored(fighter, 0x30000, slide_after_leap[s]);
        anim_set_fighter(fighter, 2, 50 + s);
        return;
    }
    // The grabs are for human players and only on the way down. A computer fighter falls straight
    // through to the slide.
    if (!fighter_is_human(fighter) || f->speed_y >= 0) return;
    const uint16_t pressed = fighter_pressed_by_position(fighter);
    if (pressed & PUNCHES) {
        // Punch is tried before kick when both are pressed. A caught opponent sends the move to
        // step 6; a miss goes to step 17, an air attack with animation 63 to 65.
        if (fighter13_air_grab(fighter, 113, 6, 0x40000, -0x5800, 47)) return;
        go(fighter, 17);
        f->attacking = 1;
        anim_set_fighter(fighter, 2, 63 + s);
        return;
    }
    if (pressed & KICKS) {
        // The kick grab goes to step 12 and rises higher, 5.5 pixels a frame under weak gravity. A
        // miss goes to step 9 with animation 55 to 57.
        if (fighter13_air_grab(fighter, 116, 12, 0x58000, -0x1800, 60)) return;
        go(fighter, 9);
        f->attacking = 1;
        anim_set_fighter(fighter, 2, 55 + s);
    }
}

void grab_leap_slide(Fighter* fighter) {
    // The pose is held on a cued frame while the slide goes on, so the animation need not match
    // the length of the slide.
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (!speed_x_spent(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 53);
}

void punch_grab_fall(Fighter* fighter) { // step 6
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // While the cue is up the animation places the thrower and no speed is applied; the fall
    // begins on the first uncued frame.
    if (f->frame_cue) {
        throw_place_thrower(fighter);
        return;
    }
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    effect_impact_pair(fighter, 0, 0);
    gsnd_common64_65(fighter);
    // The same numbers, 113 to 115, with which the grab was checked: strength picks both.
    throw_hit(fighter, int32_t(113 + strength(fighter)));
    anim_set_fighter(fighter, 2, 48);
}

void punch_grab_throw(Fighter* fighter) { // step 7
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        // Set on the opponent before the throw starts; kick_grab_throw and the dash finish keep
        // the same order.
        fv(fighter_other(fighter))->reaction_extra = 1;
        throw_grab(fighter, 120);
        anim_set_fighter(fighter, 2, 54);
        return;
    }
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    GameStateView* g = game_state_view();
    // A slowdown already running is left alone, so the throw does not restart or lengthen it.
    if (g->slow_frames) return;
    g->slow_frames = 10;
    g->slow_countdown = 2;
    g->slow_every = 2;
}

void kick_miss_fall(Fighter* fighter) { // step 9
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    // Speed and braking for the recovery after a missed kick; the braking is opposite to the speed
    // and grows with strength.
    fighter_set_speed_x_mirrored(fighter, 0x20000, slide_after_kick[strength(fighter)]);
    anim_set_fighter(fighter, 2, 58);
}

void kick_grab_turn(Fighter* fighter) { // step 12
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // Turns the fighter round but leaves speed_x as the grab set it, so from the next step on it
    // travels with its back to the movement.
    f->faces_right ^= 1;
    f->frame_cue = 0;
}

void kick_grab_rise(Fighter* fighter) { // step 13
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // With the 5.5 launch and a gravity of 0x1800 the climb lasts about 59 frames.
    if (f->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // All horizontal motion stops at the top, so the pair drops straight down, at a much stronger
    // gravity of 0.5625 a frame.
    f->speed_x = f->speed_y = f->accel_x = 0;
    f->accel_y = -0x9000;
    anim_set_fighter(fighter, 2, 61);
}

void kick_grab_fall(Fighter* fighter) { // step 14
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    effect_impact_pair(fighter, 0, 0);
    gsnd_common64_65(fighter);
    throw_hit(fighter, int32_t(116 + strength(fighter)));
    anim_set_fighter(fighter, 2, 62);
}

void kick_grab_throw(Fighter* fighter) { // step 15
    anim_step_fighter(fighter);
    if (!fighter_frame_cued(fighter)) return;
    next(fighter);
    FighterView* o = fv(fighter_other(fighter));
    o->reaction_extra = 1;
    throw_grab(fighter, 119);
    // The opponent becomes invulnerable after the throw is applied, not before it.
    o->invulnerable = 1;
}

void punch_miss_fall(Fighter* fighter) { // step 17
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 66);
}

// The glide (move 13): the shared glide steps with animations 70-72.
void glide_start(Fighter* fighter) {
    fighter_glide_start(fighter, 70, strength(fighter));
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rise_start, fighter13_rise_take_off, fighter13_rise_climb, rise_fall,
                                fighter_step_then_stand};
const FighterRoutine move1[] = {fighter_start_special_step<6, &strength_log>, shot_at_cue,
                                fighter_step_then_stand};
const FighterRoutine move2[] = {hop_start, hop_rise, hop_glide, fighter13_hop_land, fighter_step_then_crouch};
// The order is fixed by the steps' code: air_hop_landed and air_hop_fall jump to step 4 from any
// of the airborne steps.
const FighterRoutine move3[] = {air_hop_start, air_hop_strike, air_hop_after, air_hop_fall,
                                fighter_step_then_crouch};
const FighterRoutine move4[] = {air_shot_start, air_shot_release, air_shot_after, air_shot_fall,
                                fighter_step_then_crouch};
// No closing step is needed: burst_fire returns to standing itself when its animation ends.
const FighterRoutine move5[] = {burst_start, burst_flash, burst_flash_end, burst_fire};
const FighterRoutine move6[] = {counter_start, fighter_step_then_stand};
const FighterRoutine move7[] = {
    leap_start, fighter13_leap_flash,   leap_dash, fighter13_leap_rise, fighter13_leap_top,
    leap_land,  fighter_step_then_stand};
const FighterRoutine move8[] = {teleport_begin, fighter13_teleport_start, fighter13_teleport_travel,
                                fighter13_teleport_stand};
// Step 5 is the target of go in air_super_landed, reached from step 3 or 4.
const FighterRoutine move9[] = {air_super_start,  air_super_flash, air_super_release,
                                air_super_recoil, air_super_fall,  fighter_step_then_crouch};
const FighterRoutine move10[] = {many_hits_start, many_hits_wind_up, many_hits_release,
                                 fighter_step_then_stand};
// A successful grab runs on through steps 4, 5 and 6; a failed dash jumps from step 3 to step 7.
const FighterRoutine move11[] = {fighter_placing_victim<grab_dash_start>,
                                 fighter_placing_victim<fighter13_grab_dash_flash>,
                                 fighter_placing_victim<fighter13_grab_dash_flash_end>,
                                 fighter_placing_victim<grab_dash_run>,
                                 fighter_placing_victim<fighter13_grab_hold>,
                                 fighter_placing_victim<grab_finish>,
                                 fighter_placing_victim<fighter_step_then_stand>,
                                 fighter_placing_victim<fighter13_grab_dash_stand>};
const FighterRoutine move12[] = {fighter_start_taunt_step<44>, taunt_step};
const FighterRoutine move13[] = {glide_start, fighter_glide_step};
// Several branches in one list, joined by fixed numbers: 0 to 5 the leap and its slide, from 6 the
// punch grab, from 9 the missed kick, from 12 the kick grab, from 17 the missed punch. Adding or
// removing an entry shifts the targets in grab_leap_fall and its fighter13_air_grab calls.
const FighterRoutine move14[] = {grab_leap_start,
                                 grab_leap_take_off,
                                 grab_leap_rise,
                                 grab_leap_fall,
                                 grab_leap_slide,
                                 fighter_step_then_crouch,
                                 fighter_placing_victim<punch_grab_fall>,
                                 fighter_placing_victim<punch_grab_throw>,
                                 fighter_placing_victim<fighter_step_then_crouch>,
                                 fighter_placing_victim<kick_miss_fall>,
                                 fighter_placing_victim<fighter_step_then_stand>,
                                 fighter_placing_victim<fighter_step_then_stand>,
                                 fighter_placing_victim<kick_grab_turn>,
                                 fighter_placing_victim<kick_grab_rise>,
                                 fighter_placing_victim<kick_grab_fall>,
                                 fighter_placing_victim<kick_grab_throw>,
                                 fighter_placing_victim<fighter_step_then_stand>,
                                 punch_miss_fall,
                                 fighter_step_then_crouch};

FighterMovesLog moves_log{"fighter 13", 0, 0};
ModuleTableLog run_step_log{"fighter 13's steps run by another fighter", 0};
// Move 15 is the computer's teleport: move 8's steps.
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(move1),  fighter_move(move2),  fighter_move(move3),
    fighter_move(move4),  fighter_move(move5),  fighter_move(move6),  fighter_move(move7),
    fighter_move(move8),  fighter_move(move9),  fighter_move(move10), fighter_move(move11),
    fighter_move(move12), fighter_move(move13), fighter_move(move14), fighter_move(move8)};

// ---------------------------------------------------------------- the throw

void throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->faces_right ^= 1;
    // fighter13_throw_grab repeats this test on throw_kind to pick its entry, so the two choices
    // must be changed together.
    anim_set_fighter(fighter, 2, f->throw_kind == 1 ? 67 : 45);
}

const FighterRoutine throw_steps[] = {throw_begin, fighter13_throw_grab, fighter_end_turn_then_stand};
ModuleTableLog throw_steps_log{"fighter 13's throw steps", 0};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move (8 and 15, the teleports, are answered apart).
const uint8_t cpu_ready[] = {
    READY_ANY_TIME,                             // 0
    READY_NO_SHOT,                              // 1
    READY_ANY_TIME,                             // 2
    READY_IN_AIR,                               // 3
    READY_NO_SHOT | READY_IN_AIR,               // 4
    READY_NO_SHOT | READY_SUPER,                // 5
    READY_NEVER,                                // 6
    READY_SUPER,                                // 7
    READY_ANY_TIME,                             // 8
    READY_NO_SHOT | READY_IN_AIR | READY_SUPER, // 9
    READY_NO_SHOT,                              // 10
    READY_STOPS_ATTACK | READY_TOP_SUPER,       // 11
    READY_STOPS_ATTACK | READY_ANY_TIME,        // 12
    READY_NEVER,                                // 13
    READY_NEVER,                                // 14
    READY_ANY_TIME,                             // 15
};
ModuleTableLog cpu_ready_log{"fighter 13's computer moves", 0};

// ---------------------------------------------------------------- intro and win

// The second form of the intro (steps 2 and 3); nothing enters it.
void intro_second_start(Fighter* fighter) {
    // The side that won the last round skips the pose and stands at once.
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    fighter_pose_anim_80(fighter);
}
void intro_second_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the intros are held nothing advances, neither the animation nor its cue.
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        fighter_set_levels(fighter, 1, 0, 0, 0);
        f->in_intro = 0;
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    // Cleared before the effect is made, so one cue makes one object.
    f->frame_cue = 0;
    fighter_object_spawn(fighter, INTRO_EFFECT_KIND, 3);
}

const FighterRoutine intro_steps[] = {fighter_plain_intro_start, fighter_intro_step, intro_second_start,
                                      intro_second_step};
ModuleTableLog intro_steps_log{"fighter 13's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    // A draw of 14 reads pose 2 from the table and plays animation 44 + 2 = 46.
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS + fighter_table_value(win_pose_animations, fv(fighter)->win_pose_draw,
                                                          &win_animations_log));
}

void win_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_step_mark_pose_end(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    // Makes one glow for each cue of the pose; the object then brightens on its own.
    fighter_object_spawn(fighter, WIN_GLOW_KIND, 1);
}

// Step 3 is also entered directly by grab_finish after a knockout, so win_end must stay in that
// place.
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_end};
ModuleTableLog win_steps_log{"fighter 13's win pose", 0};

// ---------------------------------------------------------------- kinds 74-78: the shots

ModuleTableLog shot_steps_log{"fighter 13's shots", 0};
ModuleTableLog shot_end_log{"fighter 13's shot end", 0};

uint32_t shot_group(Fighter* shot) {
    const uint32_t kind = fv(shot)->routine;
    // Kinds 74 to 78 give groups 0 to 4. A lower kind gives one past the last group, which the
    // table look-ups handle, instead of letting the unsigned subtraction wrap to a huge number.
    return kind >= FIGHTER13_FIRST_SHOT_KIND ? kind - FIGHTER13_FIRST_SHOT_KIND : FIGHTER13_SHOT_GROUPS;
}

void shot_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    fighter13_shot_init(shot, fighter_shot_start(shot), shot_group(shot), 0);
}

void shot_end_give_back(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    const uint32_t group = shot_group(shot);
    // Moves on to the second stage, which plays the vanishing animation to its end, so the release
    // below happens once.
    s->state[1] = 1;
    fighter_shot_release(shot);
    fighter_shot_animation(shot, fighter_shot_owner(shot),
                           fighter_table_value(shot_vanish, group, &shot_rows_log));
    if (group == 1) { // the falling shot vanishes smaller
        s->scale[0] *= 0.8f;
        s->scale[1] *= 0.8f;
    }
}

const ObjectStep shot_end_stages[] = {shot_end_give_back, obj_step_boxed_until_end};
void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}

// Indexed by the shot's first state level: fighter13_shot_main raises it by one to reach shot_end.
const ObjectStepTable shot_steps = {shot_init, fighter13_shot_main, shot_end, obj_step_free_shot};

void fighter13_projectile(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    // Tested before every step, so the steps below run only for a shot whose owner is still there.
    if (fighter_shot_owner_gone(shot)) return;
    obj_run_step_table(&shot_steps, object, &shot_steps_log);
}

// ---------------------------------------------------------------- kinds 79-85: effects and parts

ModuleTableLog effect_steps_log{"fighter 13's effects", 0};

// What kinds 79 to 81 take from their owner every frame: the draw group, a draw order one below
// and the scale (and, with colour, the colour values).
void follow_owner(Object* object, Fighter* owner, int colour) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order - 1);
    memcpy(o->scale, p->scale, sizeof o->scale);
    // Only kind 81 asks for the colour. Kinds 79 and 80 change their own colour every frame, and a
    // copy here would undo the fade.
    if (colour) memcpy(o->colour, view(reinterpret_cast<const Object*>(owner))->colour, sizeof o->colour);
}

// The object at its owner's place, then pixels x the owner's scale toward its facing.
void take_place_ahead(Object* object, Fighter* owner, float pixels) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    // Puts the object on its owner first, so the offset starts afresh each frame and never adds
    // up. At scale 1.0 and 21 pixels it lands 21 to the right or to the left, by facing.
    fighter_object_take_place(object, owner);
    const int32_t dx = fighter_scaled_pixels(pixels, p->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), p->faces_right ? dx : -dx));
}

void set_view_reach(Object* object, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t* r = view(object)->view_reach;
    r[0] = a;
    r[1] = b;
    r[2] = c;
    r[3] = d;
}

// The follower's init (kinds 79-81) with colour value c: animation 1, 21 pixels ahead.
void follower_init(Object* object, float c) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // The next frame runs the main step; everything below is therefore set once, on the first
    // frame.
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    fighter_object_animation(object, owner, 1);
    take_place_ahead(object, owner, 21.0f);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    for (float& v : o->colour)
        v = c;
    o->active = 1;
    set_view_reach(object, 16, 16, 32, 32);
    o->blend_source = 4;
    o->blend_destination = 1;
}

void fade_init(Object* object) {
    follower_init(object, 1.0f);
    view(object)->draw_flags = fv(fighter_object_owner(object))->draw_mode | 0x20u;
}
void fade_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // Full strength lasts as long as the owner's cue. After that colour 0 loses 0.1 a frame and is
    // spent in ten or eleven frames; the test is <= because repeated float subtraction need not
    // hit 0 exactly.
    if (!fv(owner)->frame_cue) {
        o->colour[0] -= 0.1f;
        if (o->colour[0] <= 0.0f) {
            ++o->substate;
            o->active = 0;
        }
    }
    take_place_ahead(object, owner, 21.0f);
}

void win_glow_init(Object* object) {
    follower_init(object, 0.0f);
}
void win_glow_main(Object* object) {
    ObjectView* o = view(object);
    o->colour[0] += 0.1f;
    // Held at full strength once reached. The glow has no end of its own in this step; it stays
    // for as long as follower_kind keeps finding its owner.
    if (o->colour[0] > 1.0f) o->colour[0] = 1.0f;
    take_place_ahead(object, fighter_object_owner(object), 21.0f);
}

void knockout_glow_init(Object* object) {
    follower_init(object, 1.0f);
}
void knockout_glow_main(Object* object) {
    take_place_ahead(object, fighter_object_owner(object), 21.0f);
}

void intro_effect_init(Object* object) {
    ObjectView* o = view(object);
    fighter_object_start(object, fighter_object_owner(object), 17, 1);
    o->active = 1;
    set_view_reach(object, 16, 16, 32, 32);
}
void intro_effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // The effect lasts exactly as long as the owner's animation and is hidden on the frame it
    // ends, one step before it is freed.
    if (fighter_animation_ended(owner)) {
        ++o->substate;
        o->active = 0;
        return;
    }
    o->active = 1;
    fighter_object_take_place(object, owner);
    o->faces_right = fv(owner)->faces_right;
    anim_step_object(object);
}

void knockout_screen_init(Object* object) {
    fighter13_knockout_screen_start(object, 9);
}

void front_part_init(Object* object) {
    ObjectView* o = view(object);
    fighter_object_start(object, fighter_object_owner(object), o->number, 1);
    // Starts hidden; front_part_main shows it only on frames whose byte asks for it.
    o->active = 0;
    set_view_reach(object, 16, 16, 32, 32);
}
void front_part_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // On a frame without the mark the part is hidden and its animation is not stepped, so it later
    // goes on from where it stopped.
    if (!hit_frame_byte(owner, FRAME_FRONT_PART)) {
        o->active = 0;
        return;
    }
    o->active = 1;
    fighter_object_take_place(object, owner);
    o->faces_right = fv(owner)->faces_right;
    anim_step_object(object);
}

// The back part shows the object animation its owner's frame names (byte 18), started again
// every frame; hidden on a frame that names none.
void back_part_show(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    // The byte is both the switch and the animation number, so animation 0 cannot be named by a
    // frame.
    const uint8_t n = hit_frame_byte(owner, FRAME_BACK_PART);
    o->active = n != 0;
    if (n) fighter_object_animation(object, owner, n);
}
void back_part_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    back_part_show(object, owner);
    fighter_object_take_place(object, owner);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    // The part is not mirrored with its owner; back_part_main shifts it 5 scaled pixels instead
    // when the owner faces right.
    o->faces_right = 0;
    set_view_reach(object, 16, 16, 32, 32);
    o->blend_source = 4;
    o->blend_destination = 1;
}
void back_part_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    back_part_show(object, owner);
    fighter_object_take_place(object, owner);
    // Applied after the part is placed anew on its owner, so the shift does not build up from
    // frame to frame.
    if (fv(owner)->faces_right) {
        const int32_t dx = fighter_scaled_pixels(5.0f, fv(owner)->scale[0]);
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), -dx));
    }
}

// The end slot of kinds 79-84: routine level 0 + 1, so that the next frame frees the object.
void effect_end(Object* object) {
    ++view(object)->substate;
}

const ObjectStepTable fade_steps = {fade_init, fade_main, effect_end, obj_free};
const ObjectStepTable win_glow_steps = {win_glow_init, win_glow_main, effect_end, obj_free};
const ObjectStepTable knockout_glow_steps = {knockout_glow_init, knockout_glow_main, effect_end, obj_free};
const ObjectStepTable intro_effect_steps = {intro_effect_init, intro_effect_main, effect_end, obj_free};
const ObjectStepTable knockout_screen_steps = {knockout_screen_init, fighter13_knockout_screen_main,
                                               effect_end, obj_free};
const ObjectStepTable front_part_steps = {front_part_init, front_part_main, effect_end, obj_free};
// Unlike the other tables, the third slot frees through obj_step_free and not effect_end.
const ObjectStepTable back_part_steps = {back_part_init, back_part_main, obj_step_free, obj_free};

// Kinds 79-81: drawn behind the owner, held during its opponent's flash.
void follower_kind(Object* object, const ObjectStepTable* steps, int colour) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // Done before the flash test, so a held effect still takes its owner's scale and draw order
    // while its animation waits.
    follow_owner(object, owner, colour);
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(steps, object, &effect_steps_log);
}
void fighter13_fade_effect(Object* object, uint32_t) {
    follower_kind(object, &fade_steps, 0);
}
void fighter13_win_effect(Object* object, uint32_t) {
    follower_kind(object, &win_glow_steps, 0);
}
void fighter13_knockout_glow(Object* object, uint32_t) {
    follower_kind(object, &knockout_glow_steps, 1);
}
void fighter13_intro_effect(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0, 0}, &intro_effect_steps, &effect_steps_log);
}
// Kind 83: on the screen in draw group 7, never held.
void fighter13_knockout_screen(Object* object, uint32_t) {
    // A null answer means the owner is gone, and no step may run after that.
    if (!fighter13_knockout_screen_place(object, 88)) return;
    obj_run_step_table(&knockout_screen_steps, object, &effect_steps_log);
}
// Kind 84: drawn in front of the owner.
void fighter13_front_part(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{1, 0, 0}, &front_part_steps, &effect_steps_log);
}
// Kind 85: drawn behind the owner, held during either fighter's flash; its owner check is in
// its main step.
void back_part_kind(Object* object, uint32_t) {
    Fighter* owner = fighter_object_owner(object);
    if (!owner) {
        obj_free(object);
        return;
    }
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    if (fighter_super_flash_active()) return;
    obj_run_step_table(&back_part_steps, object, &effect_steps_log);
}

const FighterModuleKind kinds[] = {
    {74, fighter13_projectile},
    {75, fighter13_projectile},
    {76, fighter13_projectile},
    {77, fighter13_projectile},
    {78, fighter13_projectile},
    {FADE_KIND, fighter13_fade_effect},
    {WIN_GLOW_KIND, fighter13_win_effect},
    {KNOCKOUT_GLOW_KIND, fighter13_knockout_glow},
    {INTRO_EFFECT_KIND, fighter13_intro_effect},
    {KNOCKOUT_SCREEN_KIND, fighter13_knockout_screen},
    {FRONT_PART_KIND, fighter13_front_part},
    {BACK_PART_KIND, back_part_kind},
};

} // namespace

// ---------------------------------------------------------------- steps and kinds the boss runs

void fighter13_run_step(Fighter* fighter, uint32_t move, uint32_t step) {
    // Only the move is checked here; the step is passed on with the table's own count. Move 15 is
    // valid and runs move 8's steps.
    if (move >= sizeof moves / sizeof moves[0]) {
        fighter_table_index_refused(&run_step_log, move, sizeof moves / sizeof moves[0], "nothing runs");
        return;
    }
    fighter_run_table(moves[move].steps, moves[move].count, step, &run_step_log, fighter);
}

// An outside name for a routine of the unnamed namespace, so other modules can register it.
void fighter13_back_part(Object* object, uint32_t kind) {
    back_part_kind(object, kind);
}

void fighter13_front_part_main(Object* object) {
    front_part_main(object);
}

void fighter13_shot_at_cue(Fighter* fighter, Fighter13Spawn spawn) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // Variant 0 is group 0, the plain ground shot of kind 74.
    spawn(fighter, 0);
}

void fighter13_many_hits_release(Fighter* fighter, Fighter13Spawn spawn) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // Variants 2 to 4 all map to group 2: strength 1 gives variant 3 and still kind 76.
    spawn(fighter, uint8_t(2 + strength(fighter)));
}

void fighter13_burst_fire(Fighter* fighter, Fighter13Spawn spawn) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!f->frame_cue) return;
    // Each cue fires one shot, so the number of shots in the burst is set by the animation.
    // Without the clear, a cue could fire again on the next frame.
    f->frame_cue = 0;
    spawn(fighter, uint8_t(5 + strength(fighter)));
}

void fighter13_air_super_release(Fighter* fighter, Fighter13Spawn spawn) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    next(fighter);
    // The fighter hangs in the air for these frames before fighter13_air_super_recoil throws it
    // back.
    fv(fighter)->wait_timer = 8;
    spawn(fighter, uint8_t(8 + strength(fighter)));
}

void fighter13_air_super_recoil(Fighter* fighter, FighterAnswer landed) {
    FighterView* f = fv(fighter);
    // While the timer runs the fighter is not moved. When it ends the speeds are loaded: 7.25 up
    // and 1.0 backwards, with a small forward acceleration against the drift. Movement begins on
    // the next frame.
    if (f->wait_timer > 0) {
        if (fighter_count_down(&f->wait_timer)) {
            f->speed_y = 0x74000;
            f->accel_y = -0x5000;
            f->speed_x = fighter_toward_facing(f->faces_right, -0x10000);
            f->accel_x = fighter_toward_facing(f->faces_right, 0x500);
        }
        anim_step_fighter(fighter);
        return;
    }
    // The callback must move the fighter as well as test for the floor, since no other call in
    // this step does.
    if (landed(fighter)) return;
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        f->attacking = 0;
        anim_set_fighter(fighter, 0, 51);
        return;
    }
    anim_step_fighter(fighter);
}

void fighter13_shot_init(Fighter* shot, Fighter* parent, uint32_t group, int float_offset) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(parent);
    // An index past the table still gives a row, so the pointer needs no null test.
    const Fighter13ShotRow* row = fighter13_shot_row(group);
    const uint32_t st = strength(shot);
    memset(s->projectile_marks, row->marks, sizeof s->projectile_marks);
    if (row->live) s->projectile_live_a = 1;
    // Rule 1 gives the strength itself, 0 to 2; rule 2 gives 3, 5 or 7; another rule gives 0.
    s->health = row->hit_rule == 1 ? int16_t(st) : row->hit_rule == 2 ? int16_t(2 * st + 3) : 0;
    s->health_shown = s->health;
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, parent, row->animation_base + st);
    // Only the horizontal speed turns with the parent; a falling shot has the same downward speed
    // on both sides.
    s->speed_x = fighter_toward_facing(p->faces_right, row->speeds[st][0]);
    s->speed_y = row->speeds[st][1];
    fighter_shot_place(shot, parent, row->ahead, row->up);
    // Works out x again in floating point in place of the fixed-point result and leaves y alone.
    // With the parent at x 200, scale 1.0 and 87 ahead, the shot starts at 287 or at 113. The
    // conversion back cuts toward zero.
    if (float_offset) {
        const float ahead = p->scale[0] * row->ahead;
        const float x = float(p->x_fixed) / 65536.0f + (p->faces_right ? ahead : -ahead);
        s->x_fixed = int32_t(x * 65536.0f);
    }
    fighter_shot_take_look(shot, parent);
    // The longest life in frames; the main step ends the shot when it runs out.
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 16);
}

// ---------------------------------------------------------------- routines fighter 15 runs too

int fighter13_teleport_form(Fighter* fighter, uint16_t move, uint32_t record, const uint16_t* list, int kicks,
                            int forward) {
    FighterView* f = fv(fighter);
    // The record is separate from the move number: four inputs lead to move 8, and each follows
    // its own motion in record 8, 15, 16 or 17.
    CommandInput* input = fighter_move_record(fighter, record);
    if (!cmd_match(fighter, input, list)) return 0;
    if (!(kicks ? cmd_two_kicks_pressed(fighter) : cmd_two_punches_pressed(fighter))) return 0;
    if (!fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    face_opponent(fighter);
    // Forward means toward the opponent and back means away, with 1 standing for larger x. It is
    // worked out from the opponent's side, not from the stick.
    f->direction = forward ? f->opponent_on_right : uint8_t(!f->opponent_on_right);
    f->move_number = move;
    f->attacking = 0;
    if (kicks)
        cmd_take_kick_strength(fighter, input);
    else
        cmd_take_punch_strength(fighter, input);
    f->attack_is_kick = uint8_t(kicks);
    // Written after the take call, so whichever buttons were pressed the teleport runs at strength
    // 0.
    f->attack_strength = 0;
    return 1;
}

void fighter13_teleport_begin(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->cancel_blocked = 1;
    f->attacking = 0;
    f->accel_x = -0x3000;
    // Kicks travel at 8.0 and punches at 11.5 pixels a frame, so the punch teleport goes farther.
    // The values are positive for both sides; the side itself is in direction.
    f->speed_x = f->attack_is_kick ? 0x80000 : 0xB8000;
    effect_after_images(fighter, 3);
    anim_set_fighter(fighter, 2, animation);
}
void fighter13_grab_dash_run(Fighter* fighter, uint32_t grab_animation, int16_t hold, uint8_t grab_entry) {
    FighterView* f = fv(fighter);
    // The time limit runs through the short wait too. With 48 frames, a wait of 4 and a speed of
    // 4.5, the dash covers about 190 pixels at most.
    if (fighter_count_down(&f->action_timer_2)) {
        grab_dash_fail(fighter);
        return;
    }
    if (f->wait_timer > 0) {
        --f->wait_timer;
        return;
    }
    fighter_move_x(fighter);
    // The wall is tested before the grab, so a dash that arrives at the wall fails even with an
    // opponent in reach.
    if (at_travel_wall(fighter)) {
        grab_dash_fail(fighter);
        return;
    }
    if (throw_check_ground(fighter, grab_entry) == 1) {
        next(fighter);
        anim_set_fighter(fighter, 2, grab_animation);
        // Reused as the length of the hold: the time limit has done its work once the grab
        // connects.
        f->action_timer_2 = hold;
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

int fighter13_grab_finish_hits(Fighter* fighter, int32_t first_entry, uint32_t hold_entry,
                               int snap_opponent) {
    FighterView* f = fv(fighter);
    Fighter* opponent = fighter_other(fighter);
    if (!fighter_count_down(&f->action_timer_2)) {
        ++f->wait_timer;
        // The wait has been counted down to 0 before the grab, so hits fall on counts 4, 8, 12 and
        // so on: 14 or 15 of them in the 60 frames set by fighter13_grab_hold. Each one picks the
        // first entry or the one after it at random.
        if (f->wait_timer % 4 == 0) {
            finish_spark(fighter);
            throw_hit(fighter, first_entry + (matchobj_random() & 1));
        }
        return 0;
    }
    next(fighter);
    anim_step_fighter(fighter);
    fv(opponent)->reaction_extra = 1;
    // Puts the opponent on the floor before the final throw takes hold, for callers that ask for
    // it.
    if (snap_opponent) fighter_snap_to_floor(opponent);
    finish_spark(fighter);
    throw_grab_hold(fighter, hold_entry);
    // Undoes fighter_hide_both from fighter13_grab_hold; without it both fighters would stay
    // hidden after the finish.
    fighter_show_both(opponent);
    return 1;
}

// ---------------------------------------------------------------- shared steps

void fighter13_kick_choice(Fighter* fighter, const uint16_t (&reach)[3], ModuleTableLog* reach_log,
                           ModuleTableLog* strength_log) {
    FighterView* f = fv(fighter);
    next(fighter);
    const int far = f->distance >= fighter_table_value(reach, f->attack_strength, reach_log);
    // Kicks are attacks 6 to 11, after the six punches. Strength 2 at distance 52 is far: 6 + 4 +
    // 1 = 11.
    fighter_start_attack(fighter, 6 + 2 * fighter_strength_index(fighter, strength_log) + (far ? 1 : 0));
}

void fighter13_dive_kick_step(Fighter* fighter) {
    anim_step_fighter(fighter);
    // A cued frame holds the fighter still in the air; it moves on the others. The speeds must
    // have been set by the caller.
    if (!fighter_frame_cued(fighter)) fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_enter_landing(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

void fighter13_rise_launch(Fighter* fighter, const int32_t (&launch)[3][2], ModuleTableLog* strength_log) {
    FighterView* f = fv(fighter);
    const uint32_t s = fighter_strength_index(fighter, strength_log);
    next(fighter);
    f->speed_x = launch[s][0];
    f->speed_y = launch[s][1];
    // Brakes the horizontal speed by 0.5 a frame, which sets the length of the climb: 8, 12 or 16
    // frames by strength.
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, s);
}

void fighter13_taunt_step(Fighter* fighter, uint8_t shake) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_cue) {
        f->frame_cue = 0;
        // The ground shakes once for each cue, since the cue is cleared first.
        stage_shake(shake);
    }
    anim_step_fighter(fighter);
}

void fighter13_rise_take_off(Fighter* fighter) {
    // Works the other way round from most steps: the take-off comes when the cue goes away, not
    // when it appears.
    if (!fighter_frame_cued(fighter)) {
        next(fighter);
        fighter_mark_jump_start(fighter);
    }
    anim_step_fighter(fighter);
}

void fighter13_rise_climb(Fighter* fighter) {
    // The landing answer is not used: at each strength the fighter is still rising when the
    // horizontal speed runs out, at 2.0, 2.5 or 3.0 pixels a frame.
    fighter_move_and_land_test(fighter);
    if (speed_x_spent(fighter)) next(fighter);
    anim_step_fighter(fighter);
}

void fighter13_hop_land(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 0, 17);
}

void fighter13_leap_flash(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        // Raised here and not lowered again in this step, so a move that uses it needs a later
        // step that clears the flag, as leap_dash does.
        fv(fighter)->super_flash = 1;
        effect_super_flash(fighter, -15, 54);
    }
    anim_step_fighter(fighter);
}

void fighter13_leap_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // An exact test, which works because the launch speeds are whole multiples of the braking. At
    // that moment the leap still rises at 2.0 or 1.0 pixels a frame, so fighter13_leap_top takes
    // over the rest.
    if (f->speed_x == 0) {
        next(fighter);
        f->accel_x = 0;
    } else if (!f->frame_cue) {
        // The fighter becomes airborne on the first uncued frame; before that it already moves
        // forward but stays on the ground.
        if (!f->airborne) {
            f->airborne = 1;
            effect_jump_dust(fighter);
        }
        fighter_move_y(fighter);
    }
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

void fighter13_leap_top(Fighter* fighter) {
    fighter_move_y(fighter);
    if (fv(fighter)->speed_y < 0) next(fighter);
    anim_step_fighter(fighter);
}

void fighter13_teleport_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        // Runs the first travel frame at once, so no frame is lost between the two steps.
        fighter13_teleport_travel(fighter);
        return;
    }
    // Here the cue is a distance: a signed byte of whole pixels added on every frame, so 0xFE
    // moves the fighter 2 pixels toward smaller x. The facing plays no part.
    f->x_fixed = fighter_fixed_add(f->x_fixed, int32_t(int8_t(f->frame_cue)) * 0x10000);
    anim_step_fighter(fighter);
}

void fighter13_teleport_travel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_dash_travel(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->wait_timer = 10;
    gsnd_common64_65(fighter);
    anim_set_fighter(fighter, 0, 0);
}

void fighter13_teleport_stand(Fighter* fighter) {
    if (!fighter_count_down(&fv(fighter)->wait_timer)) {
        anim_step_fighter(fighter);
        return;
    }
    // Turned only at the end, because a forward teleport may have carried the fighter past the
    // opponent.
    face_opponent(fighter);
    fighter_return_to_stand(fighter);
}

void fighter13_grab_dash_begin(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Remembered for at_travel_wall, which needs to know which wall lies ahead.
    f->direction = f->faces_right;
    f->attacking = 0;
    // There is a single version of this super, so the strength is fixed.
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, animation);
}

void fighter13_grab_dash_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, -13, 101);
        fighter_set_speed_x_mirrored(fighter, 0x48000, 0);
    }
    anim_step_fighter(fighter);
}

void fighter13_grab_dash_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The flash ends when the cue goes back to 0. The two timers set here are the dash's limit and
    // its short pause before moving.
    if (!f->frame_cue) {
        next(fighter);
        f->super_flash = 0;
        hit_set_stop_long(fighter);
        f->action_timer_2 = 48;
        f->wait_timer = 4;
        f->in_special = 1;
    }
    anim_step_fighter(fighter);
}

void fighter13_grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Nothing is stepped while the hold lasts, so the grab pose stands still. The same timer is
    // then loaded with 60 for the hits.
    if (!fighter_count_down(&f->action_timer_2)) return;
    next(fighter);
    f->action_timer_2 = 60;
    fighter_hide_both(fighter);
    anim_step_fighter(fighter);
}

void fighter13_grab_dash_stand(Fighter* fighter) {
    if (fighter_count_down(&fv(fighter)->wait_timer)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

void fighter13_throw_grab(Fighter* fighter) {
    if (!fighter_frame_cued(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // Chosen by the same test as the animation in throw_begin.
    throw_grab(fighter, fv(fighter)->throw_kind == 1 ? 63 : 62);
}

// ---------------------------------------------------------------- shots and the screen

const Fighter13ShotRow* fighter13_shot_row(uint32_t group) {
    // Past the end it answers with the last row, because shot_init reads through the pointer at
    // once.
    if (group < FIGHTER13_SHOT_GROUPS) return &shot_rows[group];
    fighter_table_index_refused(&shot_rows_log, group, FIGHTER13_SHOT_GROUPS, "the last entry is used");
    return &shot_rows[FIGHTER13_SHOT_GROUPS - 1];
}

void fighter13_shot_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, s->number)) return;
    Fighter* parent = fighter_shot_owner(shot);
    // Three ways to end: out of view, out of time, or below the owner's floor. Only the first
    // hides the shot immediately; all three go to the end step, where the vanishing animation is
    // set.
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
    } else if (s->action_timer <= 0) {
        ++s->state[0];
    } else {
        --s->action_timer;
        // The floor is the owner's, so without an owner the shot can end only by time or by
        // leaving the view.
        if (parent && s->y < fv(parent)->floor_y) {
            ++s->state[0];
            gsnd_common42(object);
        }
    }
    // Also runs on the frame that ends the shot, which therefore makes one more move.
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
}

void fighter13_knockout_screen_start(Object* object, int16_t timer) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    o->faces_right = 0;
    fighter_object_animation(object, owner, 0);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    o->timer = timer;
    o->active = 1;
    set_view_reach(object, 16, 16, 32, 32);
    o->blend_source = 4;
    o->blend_destination = 5;
}

Fighter* fighter13_knockout_screen_place(Object* object, int16_t above_floor) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return nullptr;
    ObjectView* o = view(object);
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    // Has to follow fighter_object_follow so that this group is the one that stays.
    o->draw_group = 7;
    const StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    o->place_x = uint32_t(screen->scroll) << 16;
    // Half of the screen's shake is added to the height above the owner's floor: a shake of 4 and
    // a floor of 16 with 88 above give 106. The shift turns whole pixels into fixed point.
    o->place_y = uint32_t(screen->shake_y / 2 + above_floor + fv(owner)->floor_y) << 16;
    return owner;
}

void fighter13_knockout_screen_main(Object* object) {
    ObjectView* o = view(object);
    if (o->timer > 0) {
        --o->timer;
        return;
    }
    // After the timer the picture stays for as long as the clock is held, and ends on the first
    // frame that it is not.
    if (game_state_view()->clock_hold) return;
    ++o->substate;
    o->active = 0;
}

// ---------------------------------------------------------------- the slots

Fighter* fighter13_spawn_projectile(Fighter* fighter, uint8_t variant) {
    // The entries are bytes, so sizeof is also their number, 11. A variant past the end makes
    // nothing and gives null, which callers have to allow for.
    if (variant >= sizeof shot_groups) {
        fighter_table_index_refused(&shot_variants_log, variant, sizeof shot_groups, "nothing is made");
        return nullptr;
    }
    return fighter_shot_spawn(fighter, FIGHTER13_FIRST_SHOT_KIND + shot_groups[variant], variant);
}

int fighter13_air_grab(Fighter* fighter, uint8_t base, uint8_t step, int32_t speed_y, int32_t accel_y,
                       uint32_t animation) {
    FighterView* f = fv(fighter);
    // All the conditions stand before the first change, so on 0 the caller can start its missed
    // attack from the state it had. A direction must be held, and an opponent at either wall
    // cannot be grabbed.
    if (!(fighter_held_by_position(fighter) & (FORWARD | BACK))) return 0;
    if (fv(fighter_other(fighter))->at_wall) return 0;
    if (!throw_check_standing(fighter, uint8_t(base + strength(fighter)))) return 0;
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
    f->accel_y = accel_y;
    f->speed_y = speed_y;
    go(fighter, step);
    fighter_set_speed_x_mirrored(fighter, 0x20000, 0);
    anim_set_fighter(fighter, 2, animation);
    // Comes last, when step, speeds and animation are already those of the grab.
    throw_place_thrower(fighter);
    return 1;
}

void fighter13_setup(Fighter* fighter) {
    // Both parts are made once and follow the fighter from then on, showing themselves only on
    // frames that ask for them.
    fighter_object_spawn(fighter, BACK_PART_KIND, 0);
    fighter_object_spawn(fighter, FRONT_PART_KIND, 2);
}

void fighter13_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

void fighter13_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter13_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter13_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The dive needs a kick of strength 1, direction 1, down held and more than 80 pixels of
    // height; at exactly 80 the normal air attack starts.
    if (f->attack_is_kick && f->attack_strength == 1 && f->direction == 1 && (f->held_for_moves & DOWN) &&
        height_above_floor(fighter) > 80) {
        f->attack_posture = 2;
        // The last level is r3, and its 0 makes dive_kick run its own start on the first frame.
        fighter_set_levels(fighter, 1, 0, 5, 0);
        anim_set_fighter(fighter, 3, 31);
        return;
    }
    fighter_start_normal_attack(fighter);
}

int fighter13_check_sequence_super(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The input test stands first, so the sequence is still followed while the meter is too low or
    // the state does not allow the super.
    if (!cmd_match_sequence(fighter, fighter_move_record(fighter, 11), list_k) ||
        !fighter_meter_allows_top_super(fighter) || !cmd_ground_cancel_allowed(fighter))
        return 0;
    fighter_mark_super_start(fighter);
    face_opponent(fighter);
    f->move_number = 11;
    f->attacking = 1;
    f->attack_strength = 2;
    // Clears the inputs, so the presses that made up the sequence do not go on to start another
    // move.
    cmd_reset_inputs(fighter);
    return 1;
}

int fighter13_check_supers_and_teleports(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* air_super = fighter_move_record(fighter, 9);
    // Limited to one at a time: it is refused while the fighter has a projectile out. When a
    // condition fails, the same motion is still offered to move 7 below.
    if (cmd_match(fighter, air_super, list_i) && fighter_meter_allows_super(fighter) && f->projectiles == 0 &&
        cmd_air_super_allowed(fighter)) {
        fighter_mark_super_start(fighter);
        f->move_number = 9;
        f->attacking = 1;
        cmd_take_punch_level(fighter, air_super);
        return 1;
    }
    // The order matters, since the first match wins. The supers' motions end in those of simpler
    // moves: forward, down, down-forward closes list_i and is all of list_d. The two-button
    // teleports come before the one-punch rising attack on the same list.
    return cmd_check_super(fighter, 5, list_j, 1, cmd_take_punch_level) ||
           cmd_check_super(fighter, 7, list_i, 0, cmd_take_punch_level) ||
           fighter13_teleport_form(fighter, 8, 8, list_d, 0, 1) ||
           fighter13_teleport_form(fighter, 8, 16, list_e, 1, 1) ||
           fighter13_teleport_form(fighter, 8, 15, list_f, 0, 0) ||
           fighter13_teleport_form(fighter, 8, 17, list_g, 1, 0) ||
           cmd_check_special(fighter, 0, list_d, 0, cmd_take_punch_strength);
}

int fighter13_check_shots_and_hops(Fighter* fighter) {
    // Must come before the glide in fighter13_command_check, whose motion is the end of this one.
    return cmd_check_special(fighter, 10, list_h, 1, cmd_take_punch_strength) ||
           fighter_check_ground_or_air_special(fighter, 1, list_a, 4, 1, cmd_take_punch_strength) ||
           fighter_check_ground_or_air_special(fighter, 2, list_c, 3, 0, cmd_take_kick_strength);
}

void fighter13_command_check(Fighter* fighter) {
    if (fighter13_check_sequence_super(fighter)) return;
    if (fighter13_check_supers_and_teleports(fighter)) return;
    // After the teleports, because two kicks on the same motion would otherwise start this leap.
    if (cmd_check_special(fighter, 14, list_e, 0, cmd_take_kick_strength)) return;
    if (fighter13_check_shots_and_hops(fighter)) return;
    if (cmd_check_special(fighter, 13, list_b, 0, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 12)) return;
    cmd_check_counter_attack(fighter, 6);
}

int fighter13_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number == 8 || f->move_number == 15) { // the teleports
        // Chooses the side from the computer's walking direction and its facing. Strength 0 turns
        // the teleport into the kick version, the slower one at 8.0.
        f->direction = uint8_t(f->computer_walk_direction ^ f->faces_right);
        if (f->attack_strength == 0) f->attack_is_kick = 1;
        f->attacking = 0;
        // Answers before cpu_ready is read, so the table's entries for 8 and 15 have no effect.
        return 1;
    }
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(13)

const FighterDescriptor fighter13_descriptor =
    FIGHTER_DESCRIPTOR(13, fighter13_setup, fighter13_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter13_module = fighter_module(13, &fighter13_descriptor, kinds);
