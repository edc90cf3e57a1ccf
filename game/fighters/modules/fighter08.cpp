// Fighter 8: every special and super on a charge. A rush in hops (move 1), wall jumps with three
// endings (a dive that can grab, move 2, going on in the air grab, move 3; a claw dash, move 4;
// the super dive, move 6, going on in the super air grab, move 7), a somersault kick (5), the
// super rush (8), the super grab that needs the claw (9), two backward hops (11, 12), the taunt
// (0) and the guard counter (14); four throws, four intros by opponent, five win poses. It wears
// a mask and a claw (kinds 122 and 124) that its hits' marks can knock off (kinds 123 and 125,
// lying where they fell until it walks or crouches over them); without the claw its light
// punches change and its box tables are those of the claw-less set. Kind 126: its poses'
// effects.
#include "game/fighters/modules/fighter08.h"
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
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <initializer_list>
#include <string.h>

namespace {

enum : uint32_t {
    WORN_MASK_KIND = 122,
    FALLING_MASK_KIND = 123,
    WORN_CLAW_KIND = 124,
    FALLING_CLAW_KIND = 125,
    EFFECT_KIND = 126,
};
enum : uint8_t {
    PIECE_CLAW = 0,
    PIECE_MASK = 1,
    THROWN_PIECE = 0, // kind 126's numbers
    INTRO_EFFECT = 1,
    PAD_LEFT = 0x4, // the raw pad's directions (Fighter.pad_buttons)
    PAD_RIGHT = 0x8,
    GRAB_ENTRY = 46,
    MARK_KNOCKS_MASK = 16, // the marks a worn piece takes before it can fall
    MARK_KNOCKS_CLAW = 8,
};
enum : uint32_t {
    CLAW_BOXES = 2, // the box file's header entries of the claw set and the claw-less set
    CLAWLESS_BOXES = 8,
    PART_FRAME_BYTE = 18, // the owner's frame byte of the claw's picture; the mask's is the next
};

ModuleTableLog strength_log{"fighter 8's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
FighterView* opponent(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
const StageScreenView* screen() {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}
uint16_t pad_held(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->pad_buttons, 0);
}
int punch_pressed(Fighter* fighter) {
    return (fighter_pressed_word(fighter) & PUNCHES) != 0;
}
// Whether the frame's cue has cleared after one step of the animation (the moves' "when the cue
// clears").
int step_to_cue_clear(Fighter* fighter) {
    anim_step_fighter(fighter);
    return fv(fighter)->frame_cue == 0;
}
// Falling and on the floor: speed_y below 0 and the landing test of the current frame.
int falling_landed(Fighter* fighter) {
    return fv(fighter)->speed_y < 0 && fighter_landed(fighter);
}
// The cue taken when the current frame carries one (after one step of the animation).
int step_take_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    return fighter_take_cue(fighter);
}
// The opponent's answer to a throw hit: its own 54 and common 5.
void opponent_groans(Fighter* fighter) {
    gsnd_own54_common05(fighter_other(fighter));
}

// ---------------------------------------------------------------- command data and tables

// Back held 60 frames, forward + any punch.
const uint16_t rush_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Down held 60 frames, any up + any kick (the dive) or any punch (the claw dash).
const uint16_t dive_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
const uint16_t dash_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
// Down-back held 60 frames, forward + any kick.
const uint16_t somersault_command[] = {60, DOWN_BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
// Down-back held 60 frames, down-forward, down-back, any up + any kick.
const uint16_t super_dive_command[] = {
    60, DOWN_BACK, DOWN_FORWARD, DOWN_BACK, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// Back held 60 frames, forward, back, forward + any kick (the super rush) or punch (the grab).
const uint16_t super_rush_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t super_grab_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};

const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {48, 48, 52};
ModuleTableLog distance_log{"fighter 8's distances", 0};

// The claw dash by strength (facing right) and its lowest height.
const FighterMotion dash_motions[] = {{0x100000, 0x5800, -0x20000, 0x1000},
                                      {0x100000, 0x5800, -0x40000, 0x2100},
                                      {0x100000, 0x5800, -0x60000, 0x3200}};
const int16_t dash_heights[] = {56, 24, 8};
// The somersault kick by strength, the super rush's run and jump by level (facing right).
const FighterMotion somersault_motions[] = {{0x20000, -0x800, 0x60000, -0x6000},
                                            {0x30000, -0xE00, 0x70000, -0x7000},
                                            {0x40000, -0x1400, 0x80000, -0x8000}};
// (the runs' y words are not used)
const FighterMotion super_rush_runs[] = {
    {0x20000, -0x800, 0, 0}, {0x30000, -0xC00, 0, 0}, {0x40000, -0x1400, 0, 0}};
const FighterMotion super_rush_jumps[] = {{0x20000, -0x800, 0x60000, -0x6000},
                                          {0x30000, -0xC00, 0x70000, -0x7000},
                                          {0x40000, -0x1400, 0x80000, -0x8000}};
ModuleTableLog motion_log{"fighter 8's motions", 0};
// The super air grab's four hits by level (-1: none).
struct GrabHits {
    int16_t entries[4];
};
const GrabHits super_grab_hits[] = {{{57, -1, -1, 58}}, {{59, 59, -1, 60}}, {{61, 61, 61, 62}}};
ModuleTableLog grab_hits_log{"fighter 8's super grab hits", 0};

// ---------------------------------------------------------------- normals

int claw_on(Fighter* fighter) {
    return fv(fighter)->claw_worn != 0;
}
int far_at(Fighter* fighter, const uint16_t (&distances)[3], uint32_t s) {
    return fv(fighter)->distance >= fighter_table_value(distances, s, &distance_log);
}

void stand_punch_choice(Fighter* fighter) {
    const uint32_t s = fv(fighter)->attack_strength;
    next(fighter);
    if (s > 2) return;
    const int far = far_at(fighter, punch_distances, s);
    if (s == 0 && !claw_on(fighter))
        fighter_start_attack(fighter, far ? 33 : 32);
    else
        fighter_start_attack(fighter, 2 * s + (far ? 1 : 0));
}

void stand_kick_choice(Fighter* fighter) {
    const uint32_t s = fv(fighter)->attack_strength;
    const int forward = (fv(fighter)->held_for_moves & FORWARD) != 0;
    next(fighter);
    if (s > 2) return;
    const uint32_t plain = 6 + 2 * s + (far_at(fighter, kick_distances, s) ? 1 : 0);
    if (s == 0) {
        fighter_start_attack(fighter, plain);
    } else if (s == 1) {
        go(fighter, forward ? 2 : 1);
        fighter_start_attack(fighter, forward ? 31 : plain);
    } else {
        go(fighter, forward ? 5 : 2);
        fighter_start_attack(fighter, forward ? 30 : plain);
    }
}
// Step 2: the hop at the first cue, the attack stepping every frame.
void kick_hop(Fighter* fighter) {
    if (fighter_take_cue(fighter)) {
        fv(fighter)->airborne = 1;
        fighter_launch(fighter, {0x20000, 0, 0x60000, -0xA800});
        go(fighter, 3);
    }
    fighter_attack_step(fighter);
}
// Steps 3 and 6: in the air until the landing (then the next step); the animation steps only on
// frames without a cue.
void kick_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        f->frame_timer = 1;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}
// Step 5: attack 30's lunge at its cue.
void kick_lunge(Fighter* fighter) {
    fighter_attack_step(fighter);
    if (!fighter_take_cue(fighter)) return;
    fv(fighter)->airborne = 1;
    fighter_launch(fighter, {0x50000, -0x1000, 0x2E000, -0x5400});
    fighter_nudge_forward(fighter, 24);
    go(fighter, 6);
}

void crouch_punch_choice(Fighter* fighter) {
    const uint32_t s = fv(fighter)->attack_strength;
    next(fighter);
    if (s > 2) return;
    fighter_start_attack(fighter, s == 0 && !claw_on(fighter) ? 34 : 12 + s);
}
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_strength != 2) {
        fighter_crouch_kick_choice(fighter);
        return;
    }
    go(fighter, 2);
    fighter_start_attack(fighter, 17);
    f->speed_x = 0x80000;
    f->accel_x = -0x2000;
}
// The crouching heavy kick's slide: while the frame carries a cue and speed_x is above 0.
void crouch_kick_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_attack_step(fighter);
    if (f->frame_cue && f->speed_x > 0) fighter_move_x_facing(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step,     kick_hop,
                                           kick_fly,          fighter_step_then_stand, kick_lunge,
                                           kick_fly,          fighter_step_then_stand};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, crouch_kick_slide};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 8's normals", 0};

// ---------------------------------------------------------------- move 1: the rush in hops

void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer_2 = int16_t(f->attack_strength);
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 1 + strength(fighter));
}
void rush_take_off(Fighter* fighter) {
    if (!step_to_cue_clear(fighter)) return;
    fv(fighter)->airborne = 1;
    fighter_launch(fighter, {0x50000, 0, 0x80000, -0x10000});
    go(fighter, 2);
}
// A frame with a cue counts as a landing without moving.
void rush_hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue && !fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    --f->action_timer_2;
    go(fighter, f->action_timer_2 >= 0 ? 1 : 3);
    fighter_land_on_floor(fighter);
}
const FighterRoutine move1[] = {rush_start, rush_take_off, rush_hop, fighter_step_then_crouch};

// ---------------------------------------------------------------- moves 2, 4 and 6: the wall jump

// The jump toward a wall (1 the right one, 0 the left one).
void wall_jump(Fighter* fighter, int right) {
    FighterView* f = fv(fighter);
    const int32_t wall = fighter_whole_pixels(screen()->scroll + (right ? 192 : -192));
    f->speed_x = int32_t((int64_t(wall) - f->x_fixed) / 256) * 12;
    f->speed_y = 0x4E666;
    f->accel_x = 0;
    f->accel_y = -0x3000;
    f->faces_right = f->speed_x >= 0 ? 1 : 0;
}
// Step 1: the take-off once the cue clears, toward the wall a human holds, else toward the one
// beyond the scroll's place from the fighter.
void wall_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!step_to_cue_clear(fighter)) return;
    go(fighter, 2);
    f->airborne = 1;
    gsnd_fighter_common_sound(fighter, 59);
    const uint16_t held = f->computer ? 0 : pad_held(fighter);
    if (held & PAD_LEFT)
        wall_jump(fighter, 0);
    else if (held & PAD_RIGHT)
        wall_jump(fighter, 1);
    else
        wall_jump(fighter, screen()->scroll < f->x ? 1 : 0);
}
// Step 2: the jump until it falls back on the floor (crouching, with the impact when asked) or
// reaches the screen's edge ahead higher than 24 above the floor, where it clings with animation
// (2, clinging).
void wall_cling_test(Fighter* fighter, int impact, uint32_t clinging) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter) && f->speed_y < 0) {
        if (impact) effect_impact_small(fighter, 0, 0);
        gsnd_common64_65(fighter);
        fighter_return_to_crouch(fighter);
        return;
    }
    if (!fighter_below_floor_by(fighter, -24) && f->at_wall == (f->speed_x >= 0 ? 2 : 1)) {
        next(fighter);
        f->wait_timer = 4;
        f->effect_mark = 1;
        anim_set_fighter(fighter, 2, clinging);
    }
    anim_step_fighter(fighter);
}
template <int IMPACT, uint32_t CLINGING> void wall_cling_step(Fighter* fighter) {
    wall_cling_test(fighter, IMPACT, CLINGING);
}
// The cling's place at the wall.
void cling_at_wall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->x_fixed = fighter_whole_pixels(screen()->scroll + (f->faces_right ? 160 : -160));
}
// Step 3 of moves 2 and 4.
void wall_cling(Fighter* fighter) {
    cling_at_wall(fighter);
    if (!fighter_step_to_end(fighter)) return;
    go(fighter, 4);
    fv(fighter)->effect_mark = 0;
    gsnd_fighter_common_sound(fighter, 61);
}

template <uint32_t ANIMATION> void wall_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->in_special = 1;
    anim_set_fighter(fighter, 2, ANIMATION);
}

// The dive toward the opponent from the wall: its speeds, 19 up, animation (2, 5).
void dive_toward_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = opponent(fighter);
    f->speed_x = gmath_div(int32_t(uint32_t(fighter_fixed_add(o->x_fixed, -f->x_fixed)) * 4u), 256);
    f->speed_y = fighter_fixed_add(
        gmath_div(int32_t(uint32_t(fighter_fixed_add(o->y_fixed, -f->y_fixed)) * 6u), 256), 0x8C000);
    f->y_fixed = fighter_fixed_add(f->y_fixed, fighter_whole_pixels(19));
    f->accel_x = 0;
    f->accel_y = -0x7000;
    f->faces_right = f->speed_x >= 0 ? 1 : 0;
    anim_set_fighter(fighter, 2, 5);
    go(fighter, 5);
}
void dive_start(Fighter* fighter) {
    fv(fighter)->attacking = 1;
    fighter_meter_gain(fighter, 4);
    dive_toward_opponent(fighter);
}

// The landing after a dive: step 7 and a hop away from the opponent (with the impact stars
// unless quiet).
void dive_land_as(Fighter* fighter, int quiet) {
    go(fighter, 7);
    fighter_touch_down(fighter);
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
    fighter_launch(fighter, {-0x30000, 0, 0xC0000, -0x1C000});
    anim_set_fighter(fighter, 2, 11);
    gsnd_common64_65(fighter);
    if (!quiet) effect_impact_small(fighter, 0, 0);
}
void fighter08_dive_land(Fighter* fighter) {
    dive_land_as(fighter, 0);
}
void fighter08_dive_land_quiet(Fighter* fighter) {
    dive_land_as(fighter, 1);
}
// The dive's drift: the computer toward the opponent, a human by the side it holds; then the
// move and, within 32 of the floor, the landing routine.
void fighter08_dive_drift(Fighter* fighter, FighterRoutine landing) {
    FighterView* f = fv(fighter);
    int32_t dx = 0;
    if (f->computer) {
        const int32_t apart = opponent(fighter)->x - f->x;
        dx = apart > 8 ? 4 : apart < 8 ? -4 : 0;
    } else {
        const uint16_t held = pad_held(fighter);
        if (held & PAD_LEFT) dx -= 4;
        if (held & PAD_RIGHT) dx += 4;
    }
    f->x_fixed = fighter_fixed_add(f->x_fixed, fighter_whole_pixels(dx));
    fighter_move_and_land_test(fighter);
    if (fighter_below_floor_by(fighter, 32))
        landing(fighter);
    else
        anim_step_fighter(fighter);
}
template <FighterRoutine LANDING> void dive_drift_step(Fighter* fighter) {
    fighter08_dive_drift(fighter, LANDING);
}

// The grab of the dive (move 2 goes on in move 3).
void dive_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->move_number = 3;
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
}
// The super dive's grab (move 6 goes on in move 7).
void fighter08_super_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_mark_super_start(fighter);
    f->move_number = 7;
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
    gsnd_fighter_sound(fighter, 19);
}

// Step 5 of the dives: drifting while rising; once falling, the grab (a human: a punch pressed
// with a direction but up held; the computer whenever the test allows), else the dive attack
// (animation (2, attack + strength): a human on its punch, the computer within 40 of the floor),
// else drifting on.
void dive_choose(Fighter* fighter, FighterRoutine grab, FighterRoutine landing, uint32_t attack, int arm) {
    FighterView* f = fv(fighter);
    if (f->speed_y >= 0) {
        fighter08_dive_drift(fighter, landing);
        return;
    }
    int attacks;
    if (f->computer) {
        if (throw_check_any(fighter, GRAB_ENTRY)) {
            grab(fighter);
            return;
        }
        attacks = fighter_below_floor_by(fighter, -40);
    } else {
        attacks = punch_pressed(fighter);
        if (attacks && (f->held_for_moves & (DIRECTIONS & ~UP)) && throw_check_any(fighter, GRAB_ENTRY)) {
            grab(fighter);
            return;
        }
    }
    if (!attacks) {
        fighter08_dive_drift(fighter, landing);
        return;
    }
    go(fighter, 6);
    if (arm) f->attacking = 1;
    anim_set_fighter(fighter, 2, attack + strength(fighter));
}
void dive_choose_step(Fighter* fighter) {
    dive_choose(fighter, dive_grab, fighter08_dive_land, 8, 0);
}
void super_dive_choose_step(Fighter* fighter) {
    dive_choose(fighter, fighter08_super_grab, fighter08_dive_land_quiet, 29, 1);
}

// Step 8 of the dives: the fall after the hop, landing within 32 of the floor.
int dive_hop_lands(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (fv(fighter)->speed_y >= 0 || !fighter_below_floor_by(fighter, 32)) return 0;
    fighter_touch_down(fighter);
    fv(fighter)->crouching = 0;
    gsnd_common64_65(fighter);
    return 1;
}
void dive_hop_fall(Fighter* fighter) {
    if (!dive_hop_lands(fighter)) return;
    effect_impact_small(fighter, 0, 0);
    go(fighter, 9);
    anim_set_fighter(fighter, 2, 61);
}
void super_dive_hop_fall(Fighter* fighter) {
    if (dive_hop_lands(fighter)) fighter_return_to_stand(fighter);
}

const FighterRoutine move2[] = {wall_start<4>,
                                wall_take_off,
                                wall_cling_step<1, 7>,
                                wall_cling,
                                dive_start,
                                dive_choose_step,
                                dive_drift_step<fighter08_dive_land>,
                                fighter_lift_off_on_cue,
                                dive_hop_fall,
                                fighter_step_then_stand};

// Move 4's claw dash from the wall.
void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = f->attack_strength;
    f->faces_right ^= 1;
    f->claw_slash = 0;
    f->attacking = 1;
    fighter_launch(fighter, fighter_table_value(dash_motions, s, &motion_log));
    f->claw_height = fighter_table_value(dash_heights, s, &motion_log);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 13);
    go(fighter, 5);
}
void dash_after(Fighter* fighter, const FighterMotion& motion, uint32_t animation) {
    fighter_launch(fighter, motion);
    anim_set_fighter(fighter, 2, animation);
    go(fighter, 6);
}
void dash_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->y < f->claw_height) fighter_stop_y(fighter);
    if (!f->claw_slash && (f->computer || punch_pressed(fighter))) {
        f->claw_slash = 1;
        anim_set_fighter(fighter, 2, 14 + strength(fighter));
    }
    fighter_update_object_move(fighter);
    if (f->connected) {
        dash_after(fighter, {-0x10000, 0, 0x60000, -0x4800}, 17);
    } else if (f->pushing || fighter_at_edge_ahead(fighter)) {
        dash_after(fighter, {0, 0, 0, -0x4800}, 18);
    } else if (f->speed_x >= -0x50000 && f->speed_x <= 0x50000) {
        dash_after(fighter, {0x30000, 0, 0, -0x4800}, 17);
    }
}
// The end of a jump of a move: in the air until falling onto the floor; then the landing
// animation (2, animation) and the next step.
void fall_to_landing(Fighter* fighter, uint32_t animation) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!falling_landed(fighter)) return;
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, animation);
}
template <uint32_t ANIMATION> void fall_to_landing_step(Fighter* fighter) {
    fall_to_landing(fighter, ANIMATION);
}
const FighterRoutine move4[] = {
    wall_start<6>, wall_take_off, wall_cling_step<1, 7>,    wall_cling,
    dash_start,    dash_fly,      fall_to_landing_step<19>, fighter_step_then_crouch};

// Move 6, the super dive.
void super_wall_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->in_special = 1;
    anim_set_fighter(fighter, 2, 4);
}
void super_wall_cling(Fighter* fighter) {
    FighterView* f = fv(fighter);
    cling_at_wall(fighter);
    anim_step_fighter(fighter);
    if (fighter_take_cue(fighter)) {
        f->super_flash = 1;
        effect_super_flash(fighter, 35, 96);
        fighter_meter_pay_super(fighter);
        gsnd_fighter_sound(fighter, 18);
    }
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 4);
    f->effect_mark = 0;
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    gsnd_fighter_common_sound(fighter, 61);
}
const FighterRoutine move6[] = {super_wall_start,
                                wall_take_off,
                                wall_cling_step<0, 26>,
                                super_wall_cling,
                                dive_toward_opponent,
                                super_dive_choose_step,
                                dive_drift_step<fighter08_dive_land_quiet>,
                                fighter_lift_off_on_cue,
                                super_dive_hop_fall};

// ---------------------------------------------------------------- moves 3 and 7: the air grabs

// Step 0: facing by the scroll or the side held; near the floor a hop first (step 1), else the
// fall at once (step 3).
void air_grab_start(Fighter* fighter, uint32_t animation, int sounds) {
    FighterView* f = fv(fighter);
    const uint16_t held = f->computer ? 0 : pad_held(fighter);
    if (held & (PAD_LEFT | PAD_RIGHT))
        f->faces_right = (held & PAD_LEFT) ? 1 : 0;
    else
        f->faces_right = screen()->scroll < f->x ? 1 : 0;
    if (fighter_below_floor_by(fighter, -24)) {
        fighter_snap_to_floor(fighter);
        if (sounds) {
            gsnd_common64_65(fighter);
            effect_impact_small(fighter, 0, 0);
        }
        go(fighter, 1);
        f->speed_x = -0x1000;
        f->speed_y = 0x60000;
        if (sounds) f->accel_x = 0;
        f->accel_y = -0x8000;
        f->action_timer_2 = 8;
    } else {
        go(fighter, 3);
    }
    anim_set_fighter(fighter, 2, animation);
}
void air_grab_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (--fv(fighter)->action_timer_2 <= 0) go(fighter, 2);
}
void air_grab_rise(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (fv(fighter)->speed_y < 0) go(fighter, 3);
}
// The fall's set-up: accel_y -0.5, no x motion.
void air_grab_fall_motion(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->accel_y = -0x8000;
    f->speed_x = 0;
    f->accel_x = 0;
}
void air_grab_drop(Fighter* fighter) {
    fv(fighter)->y_fixed = fighter_fixed_add(fv(fighter)->y_fixed, fighter_whole_pixels(72));
    go(fighter, 4);
}
// The slam's hit on landing: throw entry `entry`, the sounds and the impact.
void slam_hit(Fighter* fighter, int32_t entry, int common53) {
    if (entry >= 0) throw_hit(fighter, entry);
    if (common53)
        gsnd_common53(fighter);
    else
        gsnd_common52(fighter);
    opponent_groans(fighter);
}

void move3_start(Fighter* fighter) {
    air_grab_start(fighter, 12, 1);
}
void move3_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    air_grab_fall_motion(fighter);
    if (fv(fighter)->frame_cue) air_grab_drop(fighter);
}
void move3_slam(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_touch_down(fighter);
    opponent(fighter)->reaction_extra = 1;
    slam_hit(fighter, int32_t(92 + strength(fighter)), 0);
    effect_impact_pair(fighter, 48, 0);
    go(fighter, 5);
}
void move3_release(Fighter* fighter) {
    if (!step_to_cue_clear(fighter)) return;
    opponent(fighter)->reaction_extra = 1;
    throw_grab(fighter, GRAB_ENTRY);
    go(fighter, 6);
}
const FighterRoutine move3[] = {move3_start, air_grab_hold, air_grab_rise,          move3_fall,
                                move3_slam,  move3_release, fighter_step_then_stand};

int32_t super_grab_hit(Fighter* fighter, uint32_t n) {
    return fighter_table_value(super_grab_hits, fv(fighter)->attack_strength, &grab_hits_log).entries[n & 3];
}
void move7_start(Fighter* fighter) {
    air_grab_start(fighter, 27, 0);
}
void move7_fall(Fighter* fighter) {
    if (!step_take_cue(fighter)) return;
    air_grab_fall_motion(fighter);
    air_grab_drop(fighter);
}
void move7_slam(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_snap_to_floor(fighter);
    slam_hit(fighter, super_grab_hit(fighter, 0), 0);
    throw_place_victim(fighter);
    effect_impact_pair(fighter, 48, 0);
    go(fighter, 5);
}
// At the animation's end: on to the leap (step 8) at the level that has no more hits, else the
// animation again and the next hit's step.
void super_grab_again(Fighter* fighter, uint8_t last_level) {
    if (!fighter_animation_ended(fighter)) return;
    if (fv(fighter)->attack_strength == last_level) {
        go(fighter, 8);
        return;
    }
    anim_set_fighter(fighter, 2, 27);
    next(fighter);
}
void move7_first_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    super_grab_again(fighter, 0);
}
void move7_second(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue >= 0x80) {
        f->frame_cue = 0;
        slam_hit(fighter, super_grab_hit(fighter, 1), 0);
        effect_impact_pair(fighter, 48, 0);
    }
    super_grab_again(fighter, 1);
}
void move7_third(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue >= 0x80) {
        f->frame_cue = 0;
        slam_hit(fighter, super_grab_hit(fighter, 2), 0);
        throw_place_victim(fighter);
        effect_impact_pair(fighter, 48, 0);
    }
    if (fighter_animation_ended(fighter)) go(fighter, 8);
}
void move7_leap(Fighter* fighter) {
    anim_set_fighter(fighter, 2, 28);
    fighter_launch(fighter, {-0x10000, 0, 0xA0000, -0x6800});
    gsnd_fighter_common_sound(fighter, 61);
    go(fighter, 9);
}
void move7_leap_fall(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_snap_to_floor(fighter);
    go(fighter, 10);
}
void move7_last_hit(Fighter* fighter) {
    if (!step_take_cue(fighter)) return;
    slam_hit(fighter, super_grab_hit(fighter, 3), 1);
    throw_place_victim(fighter);
    effect_impact_pair(fighter, 48, 0);
    go(fighter, 11);
}
void move7_release(Fighter* fighter) {
    if (!step_to_cue_clear(fighter)) return;
    opponent(fighter)->reaction_extra = 1;
    throw_grab(fighter, 63);
    go(fighter, 12);
}
const FighterRoutine move7[] = {move7_start,
                                air_grab_hold,
                                air_grab_rise,
                                move7_fall,
                                move7_slam,
                                move7_first_end,
                                move7_second,
                                move7_third,
                                move7_leap,
                                move7_leap_fall,
                                move7_last_hit,
                                move7_release,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- moves 5, 8, 9, 11, 12, 14

// A take-off once the cue clears: airborne and the motion (facing right); then step 2.
void take_off(Fighter* fighter, const FighterMotion& motion) {
    if (!step_to_cue_clear(fighter)) return;
    fv(fighter)->airborne = 1;
    fighter_launch(fighter, motion);
    go(fighter, 2);
}

void somersault_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 20 + strength(fighter));
}
void somersault_take_off(Fighter* fighter) {
    take_off(fighter, fighter_table_value(somersault_motions, fv(fighter)->attack_strength, &motion_log));
}
void somersault_fall(Fighter* fighter) {
    fall_to_landing(fighter, 23 + strength(fighter));
}
const FighterRoutine move5[] = {somersault_start, somersault_take_off, somersault_fall,
                                fighter_step_then_crouch};

void super_rush_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->crouching = 0;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 32 + strength(fighter));
}
void super_rush_flash_end(Fighter* fighter) {
    if (!fighter_flash_end(fighter)) return;
    FighterView* f = fv(fighter);
    const FighterMotion run = fighter_table_value(super_rush_runs, f->attack_strength, &motion_log);
    f->speed_x = run.speed_x;
    f->accel_x = run.accel_x;
    fighter_mirror_speed_x(fighter);
}
void super_rush_run(Fighter* fighter) {
    fighter_move_x(fighter);
    if (!step_take_cue(fighter)) return;
    fv(fighter)->airborne = 1;
    fighter_launch(fighter, fighter_table_value(super_rush_jumps, fv(fighter)->attack_strength, &motion_log));
    go(fighter, 4);
}
void super_rush_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 35 + strength(fighter));
    go(fighter, 5);
}
const FighterRoutine move8[] = {super_rush_start,     fighter_flash_step<12, 55>,
                                super_rush_flash_end, super_rush_run,
                                super_rush_fall,      fighter_step_then_crouch};

void super_grab_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->crouching = 0;
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 38);
}
void super_grab_reach(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (int8_t(fv(fighter)->connected) > 0) {
        throw_hold_start(fighter, fighter_other(fighter));
        anim_set_fighter(fighter, 2, 39);
        throw_place_victim(fighter);
        go(fighter, 4);
        return;
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
void super_grab_throw(Fighter* fighter) {
    if (!step_take_cue(fighter)) {
        throw_place_victim(fighter);
        return;
    }
    throw_grab(fighter, 97);
    opponent(fighter)->keep_invulnerable = 0;
    go(fighter, 5);
}
void super_grab_step_back(Fighter* fighter) {
    if (!step_take_cue(fighter)) return;
    fighter_nudge_forward(fighter, -28);
    go(fighter, 6);
}
void super_grab_end(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    fighter_stop(fighter);
    fighter_return_to_stand(fighter);
}
const FighterRoutine move9[] = {super_grab_start, fighter_flash_step<13, 66>, fighter_flash_end_step,
                                super_grab_reach, super_grab_throw,           super_grab_step_back,
                                super_grab_end};

// Moves 11 and 12: the backward hops.
void hop_back_start(Fighter* fighter, uint32_t animation, const FighterMotion& motion) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, animation);
    fighter_launch(fighter, motion);
}
void hop_back_take_off(Fighter* fighter) {
    if (!step_to_cue_clear(fighter)) return;
    fv(fighter)->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
    next(fighter);
}
void hop11_start(Fighter* fighter) {
    hop_back_start(fighter, 45, {-0x30000, 0, 0xA0000, -0xA000});
}
void hop11_land_test(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_land_on_floor(fighter);
    go(fighter, 3);
}
void hop11_fly(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) go(fighter, 3);
    hop11_land_test(fighter);
}
void hop11_landed(Fighter* fighter) {
    anim_step_fighter(fighter);
    hop11_land_test(fighter);
    go(fighter, 4);
}
void hop11_again(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    f->frame_cue = 0;
    f->speed_y = 0x50000;
    f->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
    go(fighter, 5);
}
void hop11_last(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_land_on_floor(fighter);
    f->frame_timer = 1;
    go(fighter, 6);
}
const FighterRoutine move11[] = {hop11_start, hop_back_take_off,      hop11_fly, hop11_landed, hop11_again,
                                 hop11_last,  fighter_step_then_stand};

void hop12_start(Fighter* fighter) {
    hop_back_start(fighter, 46, {-0x1C000, 0, 0x8C000, -0xA000});
}
void hop12_fly(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_stop(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 47);
    go(fighter, 3);
}
const FighterRoutine move12[] = {hop12_start, hop_back_take_off, hop12_fly, fighter_step_then_stand};

void counter_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->crouching = 0;
    anim_set_fighter(fighter, 2, 52);
}
void counter_take_off(Fighter* fighter) {
    take_off(fighter, {0x30000, -0xE00, 0x70000, -0x7000});
}
const FighterRoutine move14[] = {counter_start, counter_take_off, fall_to_landing_step<53>,
                                 fighter_step_then_crouch};

const FighterRoutine move0[] = {fighter_begin_taunt, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 8", 0, 0};
const FighterMove moves[] = {fighter_move(move0),  fighter_move(move1), fighter_move(move2),
                             fighter_move(move3),  fighter_move(move4), fighter_move(move5),
                             fighter_move(move6),  fighter_move(move7), fighter_move(move8),
                             fighter_move(move9),  FIGHTER_NO_MOVE,     fighter_move(move11),
                             fighter_move(move12), FIGHTER_NO_MOVE,     fighter_move(move14)};

// ---------------------------------------------------------------- the computer

const uint8_t cpu_ready[] = {
    READY_STOPS_ATTACK | READY_ANY_TIME,                // 0 the taunt
    READY_ANY_TIME,                                     // 1 the rush
    READY_STOPS_ATTACK | READY_ANY_TIME,                // 2 the dive
    READY_STOPS_ATTACK | READY_ANY_TIME,                // 3 the air grab
    READY_STOPS_ATTACK | READY_ANY_TIME,                // 4 the claw dash
    READY_ANY_TIME,                                     // 5 the somersault kick
    READY_STOPS_ATTACK | READY_ON_GROUND | READY_SUPER, // 6 the super dive
    READY_STOPS_ATTACK | READY_ON_GROUND | READY_SUPER, // 7 the super air grab
    READY_ON_GROUND | READY_SUPER,                      // 8 the super rush
    READY_ON_GROUND | READY_TOP_SUPER,                  // 9 the super grab, with the claw on
    READY_NEVER,                                        // 10
    READY_STOPS_ATTACK | READY_ANY_TIME,                // 11 the backward hops
    READY_STOPS_ATTACK | READY_ANY_TIME,                // 12
    READY_NEVER,                                        // 13: asked as move 7 (its slot renames it)
    READY_NEVER,                                        // 14 the guard counter
};
ModuleTableLog cpu_ready_log{"fighter 8's computer moves", 0};

// ---------------------------------------------------------------- throws

// Ground punch (variant 0).
void throw_ground_punch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter08_stage == 0) {
        anim_step_fighter(fighter);
        if (fighter_take_cue_bit(fighter, 2)) {
            throw_hit(fighter, 95);
            gsnd_common51(fighter);
            opponent_groans(fighter);
            effect_impact_pair(fighter, 64, 0);
        }
        if (fighter_take_cue_bit(fighter, 0)) {
            f->fighter08_stage = 1;
            throw_grab(fighter, 45);
        }
        return;
    }
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
    }
}
// The air throws' fall to the floor.
void throw_air_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_land_on_floor(fighter);
    fighter_return_to_stand(fighter);
}
// The air throws: at their cue (the punch's is 1, the kick's any) the grab with entry `entry`,
// then the fall.
void throw_in_air(Fighter* fighter, int any_cue, uint32_t entry) {
    FighterView* f = fv(fighter);
    if (f->fighter08_stage != 0) {
        throw_air_fall(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (any_cue ? f->frame_cue == 0 : f->frame_cue != 1) return;
    f->fighter08_stage = 1;
    throw_grab(fighter, entry);
}
// Air punch (variant 1).
void throw_air_punch(Fighter* fighter) {
    throw_in_air(fighter, 0, 47);
}
// Air kick (variant 2): the opponent invulnerable after the grab.
void throw_air_kick(Fighter* fighter) {
    const uint8_t stage = fv(fighter)->fighter08_stage;
    throw_in_air(fighter, 1, 64);
    if (stage == 0 && fv(fighter)->fighter08_stage == 1) opponent(fighter)->invulnerable = 1;
}
// Ground kick (variant 3).
void throw_ground_kick(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 0)) {
        throw_grab(fighter, 139);
        effect_impact_pair(fighter, -80, 0);
    }
    if (fighter_take_cue_bit(fighter, 1)) {
        effect_impact_small(fighter, 0, 0);
        gsnd_common64_65(fighter);
    }
    if (fighter_take_cue_bit(fighter, 2)) fighter_snap_to_floor(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
const FighterRoutine throw_variants[] = {throw_ground_punch, throw_air_punch, throw_air_kick,
                                         throw_ground_kick};
ModuleTableLog throw_variants_log{"fighter 8's throws", 0};

void throw_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->fighter08_stage = 0;
    const int air = f->attack_posture != 0, kick = f->throw_kind != 0;
    f->number = uint8_t(air ? (kick ? 2 : 1) : (kick ? 3 : 0));
    anim_set_fighter(fighter, 2, air ? (kick ? 51 : 50) : (kick ? 49 : 48));
    if (!air && !kick) {
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
    }
    next(fighter);
}
void throw_variant(Fighter* fighter) {
    fighter_run_table(throw_variants, fv(fighter)->number, &throw_variants_log, fighter);
}
const FighterRoutine throw_steps[] = {throw_choose, throw_variant};
ModuleTableLog throw_steps_log{"fighter 8's throw steps", 0};

// ---------------------------------------------------------------- intros

void stage_next(Fighter* fighter) {
    ++fv(fighter)->fighter08_stage;
}
// Variant 0: the pose, then (once the intros go on) the intro effect.
void intro_plain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->fighter08_stage) {
    case 0:
        anim_set_fighter(fighter, 0, 36);
        stage_next(fighter);
        return;
    case 1:
        if (fighter_intros_held()) return;
        fighter08_spawn_effect(fighter, INTRO_EFFECT, 0);
        stage_next(fighter);
        return;
    default:
        fighter_step_then_stand(fighter);
        return;
    }
}
// The wait of variants 1 and 2: the current animation steps until the intros go on; then the
// pose (0, animation).
void intro_wait_then(Fighter* fighter, uint32_t animation) {
    anim_step_fighter(fighter);
    if (fighter_intros_held()) return;
    anim_set_fighter(fighter, 0, animation);
    stage_next(fighter);
}
void intro_against_marked(Fighter* fighter) {
    if (fv(fighter)->fighter08_stage == 0)
        intro_wait_then(fighter, 80);
    else
        fighter_step_then_stand(fighter);
}
void intro_throwing(Fighter* fighter) {
    if (fv(fighter)->fighter08_stage == 0) {
        intro_wait_then(fighter, 81);
        return;
    }
    anim_step_fighter(fighter);
    if (fighter_take_cue(fighter)) fighter08_spawn_effect(fighter, THROWN_PIECE, 0);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
void intro_posing(Fighter* fighter) {
    if (fv(fighter)->fighter08_stage == 0) {
        anim_set_fighter(fighter, 0, 82);
        stage_next(fighter);
        return;
    }
    if (!fighter_intros_held()) fighter_step_then_stand(fighter);
}
const FighterRoutine intro_variants[] = {intro_plain, intro_against_marked, intro_throwing, intro_posing};
ModuleTableLog intro_steps_log{"fighter 8's intro steps", 0};
ModuleTableLog intro_variants_log{"fighter 8's intros", 0};

int intro_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = opponent(fighter);
    f->fighter08_stage = 0;
    uint8_t variant = 0;
    if (o->character_mark == 1) {
        variant = 1;
    } else {
        switch (o->character) {
        case 4:
        case 5:
        case 6:
        case 7:
        case 23:
        case 24:
        case 32:
        case 39:
            variant = 3;
            break;
        case 8:
        case 10:
        case 27:
        case 37:
            variant = 2;
            break;
        default:
            if (game_state_view()->winner_side == int8_t(f->side)) {
                fighter_return_to_stand(fighter);
                return 0;
            }
            break;
        }
    }
    f->number = variant;
    next(fighter);
    return 1;
}

// ---------------------------------------------------------------- win poses

void win_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->slow_frames) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    f->fighter08_stage = 0;
    if (opponent(fighter)->character_mark == 1) {
        f->number = 4;
        return;
    }
    f->number = uint8_t(matchobj_random() & 3);
    if (f->number == 2 && !f->mask_worn) f->number = 1;
    if (f->number == 1) fighter_attach_part_kind121(fighter);
}
// Variants 0 to 2: the pose once, then its end.
void win_plain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter08_stage == 0) {
        anim_set_fighter(fighter, 0, 44 + f->number);
        stage_next(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}
// Variant 3: a jump toward the opponent at the pose's cue.
void win_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->fighter08_stage) {
    case 0:
        anim_set_fighter(fighter, 0, 47);
        stage_next(fighter);
        return;
    case 1:
        if (!step_take_cue(fighter)) return;
        fighter_set_motion(fighter, {gmath_div(int32_t(uint32_t(opponent(fighter)->x - f->x) * 0x8000u), 50),
                                     0, 0x80000, -0x5000});
        stage_next(fighter);
        return;
    case 2:
        fighter_update_object_move(fighter);
        if (!f->frame_cue) anim_step_fighter(fighter);
        if (!fighter_landed(fighter)) return;
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        gsnd_common64_65(fighter);
        stage_next(fighter);
        return;
    default:
        fighter_step_mark_pose_end(fighter);
        return;
    }
}
// Variant 4: against a marked opponent, the piece thrown at the pose's cue.
void win_throwing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter08_stage == 0) {
        anim_set_fighter(fighter, 0, 48);
        stage_next(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
    if (fighter_take_cue(fighter)) fighter08_spawn_effect(fighter, THROWN_PIECE, 0);
}
const FighterRoutine win_variants[] = {win_plain, win_plain, win_plain, win_leap, win_throwing};
ModuleTableLog win_variants_log{"fighter 8's win poses", 0};
void win_variant(Fighter* fighter) {
    fighter_run_table(win_variants, fv(fighter)->number, &win_variants_log, fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, win_wait, win_variant};
ModuleTableLog win_steps_log{"fighter 8's win steps", 0};

// ---------------------------------------------------------------- kinds 122 and 124: the worn pieces

const FighterObjectLook worn_look = {-1, 0, 0};
void set_piece_drawing(ObjectView* o, const FighterView* p) {
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->blend_source = 4;
    o->blend_destination = 5;
    fighter_set_view_reach(o->view_reach, 0x20201010);
}

// The worn piece's picture: object animation n of the owner's table, n the owner's frame byte of
// the piece (the claw's, then the mask's); a new n starts its animation, the same one steps it,
// 0 shows nothing.
void fighter08_part_frame(Object* piece, Fighter* owner, uint8_t which) {
    ObjectView* o = view(piece);
    const uint8_t n = hit_frame_byte(owner, PART_FRAME_BYTE + which);
    if (n == 0) {
        o->active = 0;
        o->picture_shown = 0;
        return;
    }
    if (n == o->picture_shown) {
        anim_step_object(piece);
        return;
    }
    o->picture_shown = n;
    fighter_object_animation(piece, owner, n);
}

// The worn piece's test of a mark: the marks left count down, then each mark draws once and on
// a draw & 3 of 0 the piece falls: its falling piece made (when an object is free) with the
// falls' consequences. A fall whose piece cannot be made changes nothing (the piece stays worn,
// its claw usable) and the next mark draws again.
void worn_take_mark(Object* object, Fighter* owner, uint8_t which) {
    ObjectView* o = view(object);
    FighterView* p = fv(owner);
    const uint16_t mark_bit = which == PIECE_CLAW ? 0x00FF : 0xFF00;
    if (!(p->reaction_marks & mark_bit)) return;
    p->reaction_marks = uint16_t(p->reaction_marks & ~mark_bit);
    if (o->knocks_left > 0) {
        --o->knocks_left;
        return;
    }
    if ((matchobj_random() & 3) != 0) return;
    if (!fighter_object_spawn(owner, which == PIECE_CLAW ? FALLING_CLAW_KIND : FALLING_MASK_KIND, 0)) return;
    gsnd_fighter_sound(owner, 2);
    if (which == PIECE_MASK) {
        o->knocks_left = MARK_KNOCKS_MASK;
        return;
    }
    o->knocks_left = MARK_KNOCKS_CLAW;
    gsnd_fighter_sound(owner, 45);
    p->armed = 0;
    fighter_bind_box_tables(owner, CLAWLESS_BOXES);
}

void worn_step(Object* object, uint8_t which) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    FighterView* p = fv(owner);
    o->active = 0;
    if ((which == PIECE_CLAW ? p->claw_worn : p->mask_worn) != 0) {
        worn_take_mark(object, owner, which);
        o->active = p->active;
    }
    fighter08_part_frame(object, owner, which);
    o->faces_right = p->faces_right;
    fighter_object_take_place(object, owner);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), fighter_whole_pixels(int16_t(p->shake))));
}
void worn_mask_main(Object* object) {
    worn_step(object, PIECE_MASK);
}
void worn_claw_main(Object* object) {
    worn_step(object, PIECE_CLAW);
}
template <uint8_t ACTIVE, uint8_t KNOCKS, ObjectStep MAIN> void worn_start(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    o->substate = 1;
    o->graphics = p->graphics;
    fighter_object_take_place(object, owner);
    set_piece_drawing(o, p);
    o->timer = 180;
    o->active = ACTIVE;
    o->knocks_left = KNOCKS;
    MAIN(object);
}
const ObjectStepTable worn_mask_steps = {worn_start<1, MARK_KNOCKS_MASK, worn_mask_main>, worn_mask_main,
                                         obj_step_free, obj_free};
const ObjectStepTable worn_claw_steps = {worn_start<2, MARK_KNOCKS_CLAW, worn_claw_main>, worn_claw_main,
                                         obj_step_free, obj_free};
ModuleTableLog worn_log{"fighter 8's worn pieces", 0};

void follow_and_run(Object* object, const FighterObjectLook& look, const ObjectStepTable* steps,
                    ModuleTableLog* log, int turn) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    fighter_object_follow(object, owner, look);
    if (turn) view(object)->effect_turn = fv(owner)->effect_turn;
    obj_run_step_table(steps, object, log);
}
void fighter08_worn_mask(Object* object, uint32_t) {
    follow_and_run(object, worn_look, &worn_mask_steps, &worn_log, 1);
}
void fighter08_worn_claw(Object* object, uint32_t) {
    follow_and_run(object, worn_look, &worn_claw_steps, &worn_log, 1);
}

// ---------------------------------------------------------------- kinds 123 and 125: fallen pieces

// The fall's start: object animation `animation`, 10 ahead and 85 up of the owner, flying off
// toward the middle of the stage.
void fighter08_piece_fly(Object* piece, Fighter* owner, uint32_t animation) {
    ObjectView* o = view(piece);
    const FighterView* p = fv(owner);
    o->graphics = p->graphics;
    fighter_object_animation(piece, owner, animation);
    fighter_object_take_place(piece, owner);
    o->effect_speed_x = 0x10000;
    o->effect_speed_y = 0x40000;
    o->effect_accel_x = 0;
    o->effect_accel_y = -0x2000;
    const int32_t ahead = fighter_scaled_pixels(10.0f, p->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), p->faces_right ? ahead : -ahead));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_scaled_pixels(85.0f, p->scale[1])));
    if (p->x > 0) o->effect_speed_x = -0x10000;
    set_piece_drawing(o, p);
    o->timer = 180;
    o->active = 1;
}
// The fall until it lies on the owner's floor with animation `lying`.
void fighter08_piece_fall(Object* piece, Fighter* owner, uint32_t lying) {
    ObjectView* o = view(piece);
    const FighterView* p = fv(owner);
    fighter_update_object_move(piece);
    if (o->whole_y < p->floor_y) {
        ++o->stage;
        o->place_y = uint32_t(fighter_whole_pixels(p->floor_y));
        fighter_object_animation(piece, owner, lying);
    }
    anim_step_object(piece);
}

// Whether the owner stands or crouches over the lying piece (less than 24 pixels across).
int owner_over(Object* piece, const FighterView* p) {
    const int32_t apart = int32_t(view(piece)->whole_x) - p->x;
    return !p->crouching && !p->airborne && p->state[0] == 1 && p->state[1] == 0 &&
           (p->state[2] == 0 || p->state[2] == 2) && apart > -24 && apart < 24;
}

void falling_mask_fall(Object* object) {
    fighter08_piece_fall(object, fighter_object_owner(object), 1);
}
void falling_claw_fall(Object* object) {
    fighter08_piece_fall(object, fighter_object_owner(object), 3);
}
void falling_mask_lie(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    if (!owner_over(object, fv(owner))) {
        anim_step_object(object);
        return;
    }
    view(object)->substate += 2;
    fv(owner)->mask_worn = 1;
    gsnd_fighter_common_sound(owner, 55);
    obj_free(object);
}
void falling_claw_lie(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    FighterView* p = fv(owner);
    if (!owner_over(object, p)) {
        anim_step_object(object);
        return;
    }
    view(object)->substate += 2;
    p->claw_worn = 1;
    p->armed = 1;
    gsnd_fighter_sound(owner, 15);
    gsnd_fighter_sound(owner, 45);
    fighter_bind_box_tables(owner, CLAW_BOXES);
    obj_free(object);
}
const ObjectStep falling_mask_stages[] = {falling_mask_fall, falling_mask_lie};
const ObjectStep falling_claw_stages[] = {falling_claw_fall, falling_claw_lie};
ModuleTableLog falling_stages_log{"fighter 8's fallen piece stages", 0};

// After either stage: drawn while the owner is, but not while its stun effect 5 shows. A piece
// picked up this frame (its routine level 0 moved on by 2) is free already.
void fallen_shown(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    if (o->substate != 1) return;
    const FighterView* p = fv(owner);
    o->active = p->stun_effect_shown == 5 ? 0 : p->active;
}
void falling_mask_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    obj_run_stage(falling_mask_stages, object, &falling_stages_log);
    fallen_shown(object, owner);
}
void falling_claw_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    obj_run_stage(falling_claw_stages, object, &falling_stages_log);
    fallen_shown(object, owner);
}
void falling_mask_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    view(object)->substate = 1;
    fv(owner)->mask_worn = 0;
    fighter08_piece_fly(object, owner, 0);
    falling_mask_main(object);
}
void falling_claw_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    view(object)->substate = 1;
    fv(owner)->claw_worn = 0;
    fv(owner)->armed = 0;
    fighter08_piece_fly(object, owner, 2);
    falling_claw_main(object);
}
const ObjectStepTable falling_mask_steps = {falling_mask_init, falling_mask_main, obj_step_free, obj_free};
const ObjectStepTable falling_claw_steps = {falling_claw_init, falling_claw_main, obj_step_free, obj_free};
ModuleTableLog falling_log{"fighter 8's fallen pieces", 0};

void fallen_run(Object* object, int8_t order, const ObjectStepTable* steps) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    fighter_object_follow(object, owner, FighterObjectLook{order, 0, 0});
    if (fighter_super_flash_active()) return;
    obj_run_step_table(steps, object, &falling_log);
}
void fighter08_falling_mask(Object* object, uint32_t) {
    fallen_run(object, -1, &falling_mask_steps);
}
void fighter08_falling_claw(Object* object, uint32_t) {
    fallen_run(object, -2, &falling_claw_steps);
}

// ---------------------------------------------------------------- kind 126: the poses' effects

void effect_start(Object* object, Fighter* owner, uint32_t animation) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    o->substate = 1;
    o->graphics = p->graphics;
    fighter_object_animation(object, owner, animation);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->active = 1;
    o->draw_group = 0;
    o->blend_source = 4;
    o->blend_destination = 5;
    fighter_object_take_place(object, owner);
}

// The thrown piece (number 0).
void thrown_init(Object* object) {
    effect_start(object, fighter_object_owner(object), 5);
}
void thrown_hold(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    anim_step_object(object);
    if (!o->frame_cue) return;
    o->frame_cue = 0;
    o->stage = 1;
    o->effect_speed_y = 0x60000;
    o->effect_accel_x = 0;
    o->effect_accel_y = -0x3000;
    o->effect_speed_x = int32_t((opponent(owner)->x - int32_t(o->whole_x)) / 32) * 0x6000;
    const int32_t ahead = fighter_scaled_pixels(35.0f, p->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), p->faces_right ? ahead : -ahead));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_scaled_pixels(127.0f, p->scale[1])));
}
void thrown_fly(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    fighter_update_object_move(object);
    if (o->whole_y >= fv(owner)->floor_y) return;
    o->stage = 2;
    o->place_y = uint32_t(fighter_whole_pixels(fv(owner)->floor_y));
    fighter_object_animation(object, owner, 6);
    o->timer = 60;
}
// A countdown of Object.timer: 1 on the frame it was already 0.
int timer_ran_out(ObjectView* o) {
    if (o->timer <= 0) return 1;
    --o->timer;
    return 0;
}
void thrown_lie(Object* object) {
    ObjectView* o = view(object);
    anim_step_object(object);
    if (!timer_ran_out(o)) return;
    o->stage = 3;
    o->timer = 30;
}
// The fade: drawn blended, the opacity down by 1/30 a frame from the owner's colour (which the
// kind's routine copies every frame).
void thrown_fade(Object* object) {
    ObjectView* o = view(object);
    o->draw_flags |= 0x20;
    o->colour[0] -= 0.033333335f * float(30 - o->timer + 1);
    if (timer_ran_out(o)) ++o->substate;
}
const ObjectStep thrown_stages[] = {thrown_hold, thrown_fly, thrown_lie, thrown_fade};

// The intro effect (number 1).
void intro_effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    effect_start(object, owner, 0);
    o->place_y =
        uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_scaled_pixels(144.0f, fv(owner)->scale[1])));
    o->effect_speed_y = -0x10000;
    o->effect_accel_y = 0;
}
void intro_effect_rise(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    anim_step_object(object);
    fighter_move_y(reinterpret_cast<Fighter*>(object));
    if (!fv(owner)->frame_cue) return;
    o->stage = 1;
    fighter_object_animation(object, owner, 1);
}
void intro_effect_end(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) obj_next_level(object);
}
const ObjectStep intro_effect_stages[] = {intro_effect_rise, intro_effect_end};
ModuleTableLog effect_stages_log{"fighter 8's effect stages", 0};

void thrown_main(Object* object) {
    obj_run_stage(thrown_stages, object, &effect_stages_log);
}
void intro_effect_main(Object* object) {
    obj_run_stage(intro_effect_stages, object, &effect_stages_log);
}
void intro_effect_start(Object* object) {
    intro_effect_init(object);
    intro_effect_main(object);
}
const ObjectStepTable effect_steps[] = {
    {thrown_init, thrown_main, obj_step_hide_end, obj_free},
    {intro_effect_start, intro_effect_main, obj_step_hide_end, obj_free},
};
ModuleTableLog effect_numbers_log{"fighter 8's effect numbers", 0};
ModuleTableLog effect_log{"fighter 8's effects", 0};

void fighter08_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(owner));
    o->draw_flags = p->draw_mode;
    memcpy(o->colour, as_object->colour, sizeof o->colour);
    memcpy(o->scale, p->scale, sizeof o->scale);
    if (fighter_flash_holds(owner)) return;
    const uint32_t numbers = sizeof effect_steps / sizeof effect_steps[0];
    if (o->number >= numbers) {
        fighter_table_index_refused(&effect_numbers_log, o->number, numbers, "nothing runs");
        return;
    }
    obj_run_step_table(&effect_steps[o->number], object, &effect_log);
}

const FighterModuleKind kinds[] = {{WORN_MASK_KIND, fighter08_worn_mask},
                                   {FALLING_MASK_KIND, fighter08_falling_mask},
                                   {WORN_CLAW_KIND, fighter08_worn_claw},
                                   {FALLING_CLAW_KIND, fighter08_falling_claw},
                                   {EFFECT_KIND, fighter08_effect}};

} // namespace

// ---------------------------------------------------------------- the slots

int fighter08_check_pressed_special(Fighter* fighter, uint16_t move, FighterAnswer pressed) {
    if (!pressed(fighter) || !fighter_may_start_special(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    f->attack_strength = 0;
    return 1;
}

Object* fighter08_spawn_effect(Fighter* fighter, uint8_t number, uint8_t argument) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, number);
    if (object) view(object)->item = argument;
    return object;
}

void fighter08_setup(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->claw_worn = 1;
    f->mask_worn = 1;
    f->armed = 1;
    fighter_object_spawn(fighter, WORN_MASK_KIND, 0);
    fighter_object_spawn(fighter, WORN_CLAW_KIND, 0);
}

void fighter08_command_check(Fighter* fighter) {
    if (fv(fighter)->armed &&
        fighter_check_charge_super(fighter, 9, super_grab_command, fighter_meter_allows_top_super)) {
        fv(fighter)->attack_strength = 2;
        cmd_reset_inputs(fighter);
        return;
    }
    for (uint16_t move : {uint16_t(6), uint16_t(8)}) {
        if (fighter_check_charge_super(fighter, move, move == 6 ? super_dive_command : super_rush_command,
                                       fighter_meter_allows_super)) {
            cmd_take_kick_level(fighter, fighter_move_record(fighter, move));
            return;
        }
    }
    if (cmd_check_special_custom(fighter, 2, cmd_match_charge, dive_command, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 4, cmd_match_charge, dash_command, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 1, cmd_match_charge, rush_command, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 5, cmd_match_charge, somersault_command, cmd_take_kick_strength))
        return;
    if (cmd_check_taunt(fighter, 0)) return;
    if (fighter08_check_pressed_special(fighter, 11, cmd_two_punches_again_pressed)) return;
    if (fighter08_check_pressed_special(fighter, 12, cmd_two_kicks_again_pressed)) return;
    cmd_check_counter_attack(fighter, 14);
}

void fighter08_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter08_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number == 13) f->move_number = 7; // the super air grab from the ground

    if (f->move_number == 9 && !f->armed) return 0;
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter08_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
    const uint16_t move = fv(fighter)->move_number;
    if (move == 3 || move == 7) throw_place_victim(fighter);
}

void fighter08_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_run_table(throw_steps, f->state[3], &throw_steps_log, fighter);
    if (f->throw_kind != 0 && f->frame_mark == 2)
        throw_place_thrower(fighter);
    else
        throw_place_victim(fighter);
}

void fighter08_intro_pose(Fighter* fighter) {
    fighter_run_intro(fighter, intro_choose, intro_variants, &intro_steps_log, &intro_variants_log);
}

void fighter08_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter08_descriptor =
    FIGHTER_DESCRIPTOR(08, fighter08_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter08_module = fighter_module(8, &fighter08_descriptor, kinds);
