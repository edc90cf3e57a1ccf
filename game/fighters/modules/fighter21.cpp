// Fighter 21: a kick fighter with a stance held on heavy kick (from the heavy standing kick or
// the heavy double-tap kick) and five follow-ups from it, a hop kick, a rising kick with a
// follow-up, a double-tap kick whose hit box rides with it, an air dive, an arc kick, a sliding
// leap, the taunt and the guard counter; three supers (a running grab, which the double-tap kick
// can also fire when asked during it, an air grab and a launcher), two throws, intros by
// opponent, a win pose and the computer's own stance (slot 8). One object kind: 178, the hit box.
#include "game/fighters/modules/fighter21.h"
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
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t { HIT_BOX_KIND = 178 };
enum : uint8_t {
    KICK_WITH_FORWARD = 8, // the bank-2 animations that lead into the stance
    KICK_PLAIN = 9,
    KICK_FROM_TAP = 29,
};

ModuleTableLog strength_log{"fighter 21's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

// Move 8 (in the air): down, down-forward, forward, down-forward, down, down-back + any kick.
const uint16_t air_super_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
// Move 7: down, back, down-back, forward + any kick.
const uint16_t run_command[] = {DOWN, BACK, DOWN_BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
// Move 10: down, down-forward, forward, down, down-forward + any kick.
const uint16_t launch_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
// Move 1: down, down-back, back + any kick.
const uint16_t hop_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Move 4 (in the air): down, down-forward, forward + any kick.
const uint16_t dive_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
// Move 12: any back held 60 frames, then forward + any kick.
const uint16_t slide_charge[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
// Moves 2 and 6: any down held 60 frames, then any up + any kick (2) or punch (6).
const uint16_t rise_charge[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
const uint16_t arc_charge[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
// Move 3: neutral, down, neutral, down + any kick (the matcher compares the direction nibble).
const uint16_t tap_command[] = {0, STEP_ANY | DOWN, 0, STEP_ANY | STEP_THEN_BUTTON | DOWN, KICKS};

const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {42, 48, 52};
enum : uint16_t { HEAVY_KICK_FAR = 52, CPU_HEAVY_KICK_FAR = 48 };

struct Speeds {
    int32_t x, y;
};
const Speeds hop_speeds[] = {{0x36000, 0x30000}, {0x51000, 0x38000}, {0x6C000, 0x40000}};
const int32_t rise_speeds[] = {0x60000, 0x70000, 0x80000};
const int32_t dive_speeds[] = {0x30000, 0x40000, 0x50000};
const Speeds arc_speeds[] = {{0x30000, 0x50000}, {0x38000, 0x54000}, {0x40000, 0x58000}};
const int32_t run_speeds[] = {0x80000, 0x9C000, 0xB8000};
const int16_t run_times[] = {26, 48, 60};
const int32_t lift_speeds[] = {0x20000, 0x18000, 0x1A000};
const int32_t slide_speeds[] = {0x30000, 0x48000, 0x60000};
const int16_t slide_times[] = {9, 14, 18};
const Speeds leap_speeds[] = {{0x28000, 0x40000}, {0x30000, 0x48000}, {0x38000, 0x50000}};
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_log{"fighter 21's win poses", 0};

int holds_kick_button(const FighterView* f) {
    return (f->held_for_moves & f->fighter21_kick_button) == f->fighter21_kick_button;
}

// Into the stance (move 0) from a kick that leads into it: its animation, the special's mark.
void enter_stance(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_set_fighter(fighter, 2, f->fighter21_kick_animation);
    fighter_mark_special_start(fighter);
    f->move_number = 0;
    f->attacking = 0;
    f->crouching = 0;
}

// Turned to the opponent (the turn's animation (2, 7)) when the fighter faces away.
void turn_to_opponent(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->faces_right == f->opponent_on_right) return;
    f->faces_right = f->opponent_on_right;
    anim_set_fighter(fighter, 2, 7);
}

// A landing of this module: on the floor with the landing sound and the small impact stars, then
// animation (2, n).
void land(Fighter* fighter, uint32_t n) {
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, n);
}

// ---------------------------------------------------------------- normals

// The heavy standing kick that leads into the stance: with forward held attack 30 (the stance's
// lead-in 8), else 10, or 11 from distance far (lead-in 9); heavy kick keeps the stance.
void heavy_kick_start(Fighter* fighter, uint16_t far_from) {
    FighterView* f = fv(fighter);
    if (f->held_for_moves & FORWARD) {
        fighter_start_attack(fighter, 30);
        f->fighter21_kick_animation = KICK_WITH_FORWARD;
    } else {
        fighter_start_attack(fighter, f->distance >= far_from ? 11 : 10);
        f->fighter21_kick_animation = KICK_PLAIN;
    }
    f->fighter21_kick_button = HEAVY_KICK;
}

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, punch_distances);
}

// The heavy standing kick goes on at step 2, where heavy kick held leads into the stance.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t s = f->attack_strength;
    if (s != 2) {
        go(fighter, 1);
        if (s < 2) fighter_start_attack(fighter, 6u + 2u * s + (f->distance >= kick_distances[s] ? 1 : 0));
        return;
    }
    go(fighter, 2);
    heavy_kick_start(fighter, HEAVY_KICK_FAR);
}

void heavy_kick_step(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    if (f->frame_cue && holds_kick_button(f)) enter_stance(fighter);
    fighter_attack_step(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, heavy_kick_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 21's normals", 0};

// ---------------------------------------------------------------- the stance (move 0)

// The follow-ups' last step: at the animation's end the fighter stands; else a step, the nudge
// and, on cued frames, the move toward the facing.
void stance_follow_through(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (fv(fighter)->frame_cue) fighter_move_facing(fighter);
}

void stance_entry(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        fighter_apply_frame_nudge(fighter);
        return;
    }
    next(fighter);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 0);
}

// A follow-up of the stance's own animation (2, n), standing still.
void stance_follow_up(Fighter* fighter, uint32_t n) {
    go(fighter, 2);
    fv(fighter)->attacking = 1;
    anim_set_fighter(fighter, 2, n);
    fighter_stop(fighter);
}

// The human's stance: kept while heavy kick is held; the buttons pressed this frame, in this
// order, start its follow-ups.
void stance_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!holds_kick_button(f)) {
        go(fighter, 2);
        anim_set_fighter(fighter, 2, 1);
        return;
    }
    const uint16_t pressed = fighter_pressed_word(fighter);
    if (pressed & MEDIUM_PUNCH) {
        go(fighter, 2);
        f->attacking = 1;
        fighter21_stance_slide(fighter);
    } else if (pressed & LIGHT_PUNCH) {
        fighter21_stance_attack(fighter, 11, 11);
    } else if (pressed & MEDIUM_KICK) {
        stance_follow_up(fighter, 4);
    } else if (pressed & HEAVY_PUNCH) {
        stance_follow_up(fighter, 5);
    } else if (pressed & LIGHT_KICK) {
        stance_follow_up(fighter, 6);
    } else {
        turn_to_opponent(fighter);
        anim_step_fighter(fighter);
    }
}

const FighterRoutine human_stance[] = {stance_entry, stance_hold, stance_follow_through};

// The computer's stance, started by its script: the kick, the stance for two frames, then a
// follow-up by its script's value.
void cpu_stance_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->faces_right = f->opponent_on_right;
    f->attacking = 1;
    heavy_kick_start(fighter, CPU_HEAVY_KICK_FAR);
}

void cpu_stance_lead_in(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (!f->frame_cue) return;
    anim_set_fighter(fighter, 2, f->fighter21_kick_animation);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
}

void cpu_stance_entry(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        fighter_apply_frame_nudge(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 0);
    fv(fighter)->action_timer = 2;
}

void cpu_stance_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    turn_to_opponent(fighter);
    anim_step_fighter(fighter);
    fighter_stop(fighter);
    if (--f->action_timer > 0) return;
    go(fighter, 4);
    f->attacking = 1;
    switch (f->computer_script_value & 0x0F) {
    case 1:
        fighter21_stance_attack(fighter, 5, 8);
        return;
    case 2:
        fighter21_stance_slide(fighter);
        return;
    case 3:
        anim_set_fighter(fighter, 2, 5);
        fighter_stop(fighter);
        return;
    case 4:
        anim_set_fighter(fighter, 2, 6);
        fighter_stop(fighter);
        return;
    case 5:
        anim_set_fighter(fighter, 2, 4);
        fighter_stop(fighter);
        return;
    default:
        if (matchobj_random() & 1) {
            turn_to_opponent(fighter);
        } else {
            anim_set_fighter(fighter, 2, 1);
            f->attacking = 0;
        }
        return;
    }
}

const FighterRoutine cpu_stance[] = {cpu_stance_kick,   cpu_stance_lead_in,    cpu_stance_entry,
                                     cpu_stance_choose, stance_follow_through, fighter_step_then_stand};

// ---------------------------------------------------------------- the air steps

// The fall of the rising kick: on landing its landing step (5) and animation (2, 19 + s);
// 0 on landing, else 1.
int air_step(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) return 1;
    go(fighter, 5);
    land(fighter, 19 + strength(fighter));
    return 0;
}

// The air super's flight: nothing on cued frames; on landing its landing step (7) and animation
// (2, 54); 0 on landing, else 1.
int air_super_step(Fighter* fighter) {
    if (fv(fighter)->frame_cue) return 1;
    if (!fighter_move_and_land_test(fighter)) return 1;
    go(fighter, 7);
    land(fighter, 54);
    return 0;
}

// ---------------------------------------------------------------- move 1, the hop kick

void hop_start(Fighter* fighter) {
    next(fighter);
    const Speeds& s = hop_speeds[strength(fighter)];
    fighter_launch(fighter, {s.x, 0, s.y, -0x6000});
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 10 + strength(fighter));
}
void hop_take_off(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    effect_jump_dust(fighter);
}
void hop_flight(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, 13 + strength(fighter));
    gsnd_fighter_common_sound(fighter, 50);
    effect_impact_large(fighter, 0, 0);
}
const FighterRoutine move1[] = {hop_start, hop_take_off, hop_flight, fighter_step_then_stand};

// ---------------------------------------------------------------- moves 2 and 9, the rising kick; move 11

// The take-off on the first frame without a cue: up at speed_y, forward 1.5; a step every frame.
void rise_take_off(Fighter* fighter, int32_t speed_y) {
    if (!fv(fighter)->frame_cue) {
        next(fighter);
        fv(fighter)->airborne = 1;
        effect_jump_dust(fighter);
        gsnd_fighter_common_sound(fighter, 60);
        fighter_launch(fighter, {0x18000, 0, speed_y, -0x5000});
    }
    anim_step_fighter(fighter);
}

void rise_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->fighter21_follow_up = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 16 + strength(fighter));
}
void rise_lift(Fighter* fighter) {
    rise_take_off(fighter, rise_speeds[strength(fighter)]);
}
// While the frames carry a mark the heavy kick's follow-up may be asked for (a human: down held
// and heavy kick pressed; a computer of a level above 24); asked, a connection goes on into it.
void rise_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!air_step(fighter)) return;
    anim_step_fighter(fighter);
    if (!f->frame_mark) {
        go(fighter, 4);
        return;
    }
    if (f->attack_strength != 2) return;
    const int asked = f->computer
                          ? f->level > 24
                          : (f->held_for_moves & DOWN) && (fighter_pressed_by_position(fighter) & HEAVY_KICK);
    if (asked) f->fighter21_follow_up = 1;
    if (f->fighter21_follow_up && f->connected) {
        next(fighter);
        f->connected = 0;
    }
}
void rise_follow_up(Fighter* fighter) {
    if (!air_step(fighter)) return;
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_mark) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 22);
    fv(fighter)->accel_y = -0x8000;
}
void rise_fall(Fighter* fighter) {
    if (!air_step(fighter)) return;
    anim_step_fighter(fighter);
}
const FighterRoutine move2[] = {rise_start,     rise_lift, rise_climb,
                                rise_follow_up, rise_fall, fighter_step_then_stand};

void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter21_follow_up = 0;
    f->attack_strength = 0;
    anim_set_fighter(fighter, 2, 65);
}
void counter_lift(Fighter* fighter) {
    rise_take_off(fighter, 0x60000);
}
void counter_flight(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    land(fighter, 66);
}
const FighterRoutine move11[] = {counter_start, counter_lift, counter_flight, fighter_step_then_stand};

// ---------------------------------------------------------------- move 3, the double-tap kick

void tap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->counts_as_crouching = 1;
    f->fighter21_crest_asked = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 26 + strength(fighter));
    f->fighter21_kick_animation = KICK_FROM_TAP;
    f->fighter21_kick_button = HEAVY_KICK;
}
// Cue 2 makes the hit box; at cue 3 the running super asked during the kick fires when the kick
// connected and the gauge allows a super; the heavy kick's cue 1 with heavy kick held leads into
// the stance.
void tap_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_mark_nudge_forward(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        effect_impact_small(fighter, -32, 0);
        fighter21_hit_box(fighter);
        f->effect_mark = 0;
        stage_shake(0);
        gsnd_fighter_common_sound(fighter, 52);
    }
    if (f->frame_cue == 3 && f->fighter21_crest_asked && f->connected &&
        fighter_meter_allows_super(fighter)) {
        fighter_mark_super_start(fighter);
        f->attack_strength = f->fighter21_crest_strength;
        f->move_number = 7;
        f->attacking = 1;
        return;
    }
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_cue == 1 && f->attack_strength == 2 && holds_kick_button(f)) enter_stance(fighter);
}
const FighterRoutine move3[] = {tap_start, tap_kick};

// ---------------------------------------------------------------- move 4, the air dive

void dive_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    fighter_launch(fighter, {dive_speeds[strength(fighter)], 0, -0x36000, 0});
    anim_set_fighter(fighter, 2, 30 + strength(fighter));
}
void dive_wind_up(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        next(fighter);
        return;
    }
    anim_step_fighter(fighter);
}
// The dive: the animation steps only once the kick has connected.
void dive_flight(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        land(fighter, 33 + strength(fighter));
        return;
    }
    if (fv(fighter)->connected) anim_step_fighter(fighter);
}
const FighterRoutine move4[] = {dive_start, dive_wind_up, dive_flight, fighter_step_then_stand};

// ---------------------------------------------------------------- move 5, the taunt; move 6, the arc kick

const FighterRoutine move5[] = {fighter_start_taunt_step<36>, fighter_step_then_stand};

void arc_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 37 + strength(fighter));
}
void arc_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter) || !f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    gsnd_common58_61(fighter);
    const Speeds& s = arc_speeds[strength(fighter)];
    fighter_launch(fighter, {s.x, 0, s.y, -0x2000});
    f->y_fixed = fighter_fixed_add(f->y_fixed, -fighter_whole_pixels(16));
}
void arc_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 9) {
        f->frame_cue = 0;
        f->accel_y = -0x8000;
    }
    fighter_move_and_land_test(fighter);
    if (f->speed_y >= 0 || !fighter_landed(fighter)) return;
    next(fighter);
    land(fighter, 40 + strength(fighter));
}
const FighterRoutine move6[] = {arc_start, arc_take_off, arc_flight, fighter_step_then_stand};

// ---------------------------------------------------------------- move 12, the sliding leap (by facing)

void slide_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    f->crouching = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 67 + strength(fighter));
}
void slide_wind_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->speed_x = slide_speeds[strength(fighter)];
        f->action_timer = slide_times[strength(fighter)];
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}
void slide_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (--f->action_timer > 0 && !f->connected) return;
    next(fighter);
    f->airborne = 1;
    anim_set_fighter(fighter, 2, 70 + strength(fighter));
    effect_jump_dust(fighter);
    const Speeds& s = leap_speeds[strength(fighter)];
    fighter_set_motion(fighter, {s.x, -0x500, s.y, -0x4800});
}
void slide_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (f->speed_y > 0) return;
    next(fighter);
    f->accel_y = -0x20000;
    anim_set_fighter(fighter, 2, 73 + strength(fighter));
}
void slide_fall(Fighter* fighter) {
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land(fighter, 76 + strength(fighter));
}
void slide_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}
const FighterRoutine move12[] = {slide_start, slide_wind_up, slide_run, slide_leap, slide_fall, slide_end};

// ---------------------------------------------------------------- move 7, the running grab super

void run_start(Fighter* fighter) {
    fighter_start_super(fighter, 43, &strength_log);
}
void run_set_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter) || !f->frame_cue) return;
    next(fighter);
    const uint32_t l = strength(fighter);
    fighter_launch(fighter, {run_speeds[l], -0x3000, 0, -0x1800});
    f->action_timer = run_times[l];
    effect_slide_dust(fighter, 16);
}
// The run: out of time, or met by a deflection (connected 255), it ends; any other connection
// holds the opponent (an outcome of 254 without the hold) for the grab.
void run_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    const uint32_t l = strength(fighter);
    switch (f->connected) {
    case 0:
        if (--f->action_timer > 0) return;
        go(fighter, 9);
        anim_set_fighter(fighter, 2, 46 + l);
        return;
    case 0xFF:
        go(fighter, 9);
        f->fighter21_deflected_mark = 30;
        anim_set_fighter(fighter, 2, 46 + l);
        f->speed_y = 0x10000;
        f->accel_y = -0x1800;
        f->airborne = 1;
        return;
    default: {
        Fighter* opponent = fighter_other(fighter);
        next(fighter);
        fighter_snap_to_floor(opponent);
        if (f->connected != 0xFE) throw_hold_start(fighter, opponent);
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
        fighter_hold_opponent(fighter);
        fighter_snap_to_floor(fighter);
        anim_set_fighter(fighter, 2, 49);
        return;
    }
    }
}
void run_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter) || !f->frame_cue) return;
    next(fighter);
    if (f->connected != 0xFE) throw_grab(fighter, 156);
}
void run_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    const uint32_t l = strength(fighter);
    anim_set_fighter(fighter, 2, 50 + l);
    f->airborne = 1;
    fighter_set_motion(fighter,
                       {fighter_toward_facing(f->faces_right, l == 2 ? 0x20000 : 0), 0, lift_speeds[l], 0});
}
void run_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    if (f->frame_cue == 3) {
        f->frame_cue = 0;
        f->speed_y = 0x20000;
    }
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 51);
    f->accel_y = -0x8000;
}
void run_fall(Fighter* fighter) {
    const int landed = fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (!landed) return;
    go(fighter, 10);
    land(fighter, 79 + strength(fighter));
}
void run_drop(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 0, 17);
}
const FighterRoutine move7[] = {run_start,
                                fighter_flash_step<-8, 88>,
                                fighter_flash_end_step,
                                run_set_off,
                                run_dash,
                                run_grab,
                                run_lift,
                                run_rise,
                                run_fall,
                                run_drop,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- move 8, the air grab super

void air_grab_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 53);
}
void air_grab_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, -16, 64);
}
void air_grab_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    fighter_set_motion(fighter,
                       {fighter_toward_facing(f->faces_right, strength(fighter) == 0 ? 0x50000 : 0x58000), 0,
                        -0x36000, f->accel_y});
    f->action_timer = 3;
}
// The dive meets the opponent: a clean catch holds it; anything else bounces the fighter back.
void air_grab_catch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected == 1) {
        next(fighter);
        f->connected = 0;
        f->speed_x = 0;
        f->speed_y = 0x22000;
        f->accel_y = -0xC00;
        anim_set_fighter(fighter, 2, 55 + strength(fighter));
        gsnd_fighter_sound(fighter, 35);
        Fighter* opponent = fighter_other(fighter);
        throw_hold_start(fighter, opponent);
        fv(opponent)->juggle_count = 0;
        return;
    }
    if (f->connected) {
        f->connected = 0;
        go(fighter, 8);
        fighter_set_motion(fighter, {fighter_toward_facing(f->faces_right, -0x28000), 0, 0x54000, -0x4800});
        anim_set_fighter(fighter, 2, 58);
        return;
    }
    anim_step_fighter(fighter);
    air_super_step(fighter);
}
void air_grab_take(Fighter* fighter) {
    next(fighter);
    throw_place_thrower(fighter);
    throw_grab(fighter, 106);
}
void air_grab_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!air_super_step(fighter)) return;
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    const int top = strength(fighter) == 2;
    f->speed_x = fighter_toward_facing(f->faces_right, top ? 0x30000 : 0x20000);
    f->speed_y = top ? 0x6000 : 0xC000;
    f->accel_y = 0;
    anim_set_fighter(fighter, 2, 59 + strength(fighter));
}
void air_grab_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!air_super_step(fighter)) return;
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    f->speed_x = 0;
    f->accel_y = -0x8000;
}
void air_grab_bounce(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    go(fighter, 7);
    land(fighter, 54);
}
const FighterRoutine move8[] = {air_grab_start, air_grab_flash,          air_grab_dive,
                                air_grab_catch, air_grab_take,           air_grab_carry,
                                air_grab_throw, fighter_step_then_stand, air_grab_bounce};

// ---------------------------------------------------------------- move 10, the launcher super

void launch_start(Fighter* fighter) {
    fighter_start_super(fighter, 62, &strength_log);
}
// A clean hit goes on; at levels 1 and 2 it takes 1 or 2 off the opponent's juggle count, which
// stays at 0 or above (a count wrapped to 255 would leave the opponent unjugglable).
void launch_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_step_to_end(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->connected != 1) return;
    next(fighter);
    const uint8_t lowered = f->attack_strength == 1 ? 1 : f->attack_strength == 2 ? 2 : 0;
    FighterView* o = fv(fighter_other(fighter));
    o->juggle_count = o->juggle_count > lowered ? uint8_t(o->juggle_count - lowered) : 0;
}
const FighterRoutine move10[] = {launch_start, fighter_flash_step<-8, 88>, fighter_flash_end_step,
                                 launch_kick, fighter_step_then_stand};

// ---------------------------------------------------------------- the directory

FighterMovesLog human_moves_log{"fighter 21", 0, 0};
FighterMovesLog cpu_moves_log{"fighter 21's computer", 0, 0};
const FighterMove human_moves[] = {fighter_move(human_stance), fighter_move(move1),  fighter_move(move2),
                                   fighter_move(move3),        fighter_move(move4),  fighter_move(move5),
                                   fighter_move(move6),        fighter_move(move7),  fighter_move(move8),
                                   fighter_move(move2),        fighter_move(move10), fighter_move(move11),
                                   fighter_move(move12)};
const FighterMove cpu_moves[] = {fighter_move(cpu_stance), fighter_move(move1),  fighter_move(move2),
                                 fighter_move(move3),      fighter_move(move4),  fighter_move(move5),
                                 fighter_move(move6),      fighter_move(move7),  fighter_move(move8),
                                 fighter_move(move2),      fighter_move(move10), fighter_move(move11),
                                 fighter_move(move12)};

// The moves by number, then the victim placed after the running super's steps.
template <uint32_t N>
void fighter21_move_steps(Fighter* fighter, const FighterMove (&moves)[N], FighterMovesLog* log) {
    fighter_run_move(moves, log, fighter);
    if (fv(fighter)->move_number == 7) throw_place_victim(fighter);
}

// The computer's answers: moves 0-3 at any time, the dive in the air, the taunt stops the attack,
// the supers by the gauge (8 in the air); 6, 9, 11 and 12 never.
const uint8_t cpu_ready[] = {READY_ANY_TIME, READY_ANY_TIME, READY_ANY_TIME,
                             READY_ANY_TIME, READY_IN_AIR,   READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_NEVER,    READY_SUPER,    READY_IN_AIR | READY_SUPER,
                             READY_NEVER,    READY_SUPER,    READY_NEVER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 21's computer answers", 0};

// ---------------------------------------------------------------- throws

void punch_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
    anim_set_fighter(fighter, 2, 24);
}
void punch_throw_grab(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter) || !fv(fighter)->frame_cue) return;
    next(fighter);
    throw_grab(fighter, 44);
}
const FighterRoutine punch_throw[] = {punch_throw_start, punch_throw_grab, fighter_step_turn_stand};

void kick_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 25);
}
void kick_throw_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) {
        effect_hit_sparks_light(fighter, -64, 64);
        throw_hit(fighter, 77);
        f->frame_mark = 0;
    }
    if (!f->frame_cue) return;
    next(fighter);
    fighter_nudge_forward(fighter, 16);
    effect_hit_sparks_light(fighter, -64, 64);
    throw_grab(fighter, 45);
}
const FighterRoutine kick_throw[] = {kick_throw_start, kick_throw_hits, fighter_step_then_stand};
ModuleTableLog throw_steps_log{"fighter 21's throws", 0};

// ---------------------------------------------------------------- poses

int opponent_in(Fighter* fighter, const uint8_t* list, size_t count) {
    const uint8_t o = fv(fighter_other(fighter))->character;
    for (size_t i = 0; i < count; ++i)
        if (list[i] == o) return 1;
    return 0;
}
const uint8_t pose_80_opponents[] = {8, 10, 13, 15, 17, 22, 23, 24, 25, 26, 31, 32, 45, 46, 47};

void intro_choose(Fighter* fighter) {
    next(fighter);
    if (opponent_in(fighter, pose_80_opponents, sizeof pose_80_opponents)) {
        anim_set_fighter(fighter, 0, 80);
    } else if (fighter_opponent_is(fighter, 21)) {
        anim_set_fighter(fighter, 0, 81);
    } else if (fighter_opponent_is(fighter, 39)) {
        anim_set_fighter(fighter, 0, 82);
    } else if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
    } else {
        anim_set_fighter(fighter, 0, 36);
    }
}
// The pose plays; against fighter 21 its cue 1 gives a voice (row 6 of the sound table for side
// 1, row 0 for side 0), against fighter 39 its cue 2 own sound 16.
void intro_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held() || fighter_animation_ended(fighter)) {
        fighter_intro_step(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 1 && fighter_opponent_is(fighter, 21)) {
        gsnd_fighter_table_sound(fighter, f->side == 1 ? 6 : 0);
        f->frame_cue = 0;
    } else if (f->frame_cue == 2 && fighter_opponent_is(fighter, 39)) {
        gsnd_fighter_sound(fighter, 16);
        f->frame_cue = 0;
    }
}
const FighterRoutine intro_steps[] = {intro_choose, intro_pose};
ModuleTableLog intro_log{"fighter 21's intro", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log));
}
ModuleTableLog win_steps_log{"fighter 21's win pose", 0};

// ---------------------------------------------------------------- kind 178: the riding hit box

ModuleTableLog hit_box_log{"fighter 21's hit box", 0};
ModuleTableLog hit_box_stages_log{"fighter 21's hit box stages", 0};

// Four frames at the owner's place while the owner stays in its special; a hit arms it again.
void hit_box_main(Fighter* box, Fighter* owner) {
    FighterView* b = fv(box);
    if (b->state[1] > 3) {
        fighter_table_index_refused(&hit_box_stages_log, b->state[1], 4, "nothing runs");
        return;
    }
    if (fighter_shot_rearm_at_once(box)) return;
    const FighterView* p = fv(owner);
    if (--b->action_timer <= 0 || !fighter_levels_are(owner, 0, 7)) fighter_shot_finish(box);
    b->x_fixed = p->x_fixed;
    b->y_fixed = p->y_fixed;
    b->depth_fixed = p->depth_fixed;
}

void hit_box_init(Fighter* box, Fighter* owner) {
    FighterView* b = fv(box);
    b->health = 0;
    hit_select_box_set_row(box, 0);
    b->health = 255;
    memset(b->projectile_marks, 0, sizeof b->projectile_marks);
    fighter_shot_animation(box, owner, 0);
    fighter_shot_take_look(box, owner);
    b->active = 1;
    fighter_shot_glow(box, 0);
    b->action_timer = 4;
    hit_box_main(box, owner);
}

// Hidden; the owner's Fighter.projectile given back when it still names this box (else it would
// name a freed record, and the computer's "no shot out" tests fail until its next shot).
const ObjectStepTable hit_box_steps = {fighter_shot_init_step<hit_box_init>, fighter_shot_step<hit_box_main>,
                                       fighter_hit_box_end, obj_step_free_shot};

void fighter21_hit_box_kind(Object* object, uint32_t) {
    Fighter* box = fighter_as_shot(object);
    if (fighter_shot_owner_gone(box)) return;
    obj_run_step_table(&hit_box_steps, object, &hit_box_log);
}

const FighterModuleKind kinds[] = {{HIT_BOX_KIND, fighter21_hit_box_kind}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

void fighter21_stance_attack(Fighter* fighter, uint8_t a, uint8_t b) {
    FighterView* f = fv(fighter);
    f->faces_right = f->opponent_on_right;
    fighter_set_levels(fighter, 1, 0, 5, 1);
    f->connected = 0;
    f->contact = 0;
    f->no_throw_escape = 0;
    f->counts_as_crouching = 0;
    f->plain_hit = 0;
    f->throw_invulnerable_time = 0;
    f->attacking = 1;
    fighter_stop(fighter);
    f->draw_mode = 0;
    fighter_rate_one(f);
    f->attack_window_a = a;
    f->attack_window_b = b;
    anim_set_fighter(fighter, 2, 3);
    fighter_state_ground_attack(fighter);
}

void fighter21_stance_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_set_fighter(fighter, 2, 2);
    fighter_stop_x(fighter);
    if (f->held_for_moves & FORWARD) {
        f->speed_x = 0x30000;
        f->accel_x = -0x1800;
    }
    if (f->held_for_moves & BACK) {
        f->speed_x = -0x28000;
        f->accel_x = 0x1800;
    }
    fighter_stop_y(fighter);
}

Fighter* fighter21_hit_box(Fighter* fighter) {
    return fighter_shot_spawn_uncounted(fighter, HIT_BOX_KIND, 0);
}

void fighter21_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Move 8, in the air with the feet 24 or more above the floor.
    CommandInput* air_super = fighter_move_record(fighter, 8);
    if (cmd_match(fighter, air_super, air_super_command) && f->airborne &&
        !fighter_below_floor_by(fighter, -24) && fighter_meter_allows_super(fighter) &&
        cmd_air_super_allowed(fighter)) {
        fighter_mark_super_start(fighter);
        f->move_number = 8;
        f->attacking = 1;
        cmd_take_kick_level(fighter, air_super);
        return;
    }
    // Move 7, or its request during the double-tap kick (which fires it at the kick's cue 3).
    CommandInput* run = fighter_move_record(fighter, 7);
    if (cmd_match(fighter, run, run_command) && fighter_meter_allows_super(fighter)) {
        if (fighter_may_start_super(fighter)) {
            fighter_mark_super_start(fighter);
            f->faces_right = f->opponent_on_right;
            f->move_number = 7;
            f->attacking = 1;
            cmd_take_kick_level(fighter, run);
            return;
        }
        if (fighter_levels_are(fighter, 0, 7) && f->move_number == 3 && !f->fighter21_crest_asked) {
            const uint8_t kept = f->attack_strength;
            f->fighter21_crest_asked = 1;
            cmd_take_kick_level(fighter, run);
            f->fighter21_crest_strength = f->attack_strength;
            f->attack_strength = kept;
        }
    }
    if (cmd_check_super(fighter, 10, launch_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 1, hop_command, 0, cmd_take_kick_strength)) return;
    // Move 4, in the air with the feet 24 or more above the floor.
    CommandInput* dive = fighter_move_record(fighter, 4);
    if (cmd_match(fighter, dive, dive_command) && f->airborne && !fighter_below_floor_by(fighter, -24) &&
        cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 4;
        f->attacking = 1;
        cmd_take_kick_strength(fighter, dive);
        return;
    }
    if (cmd_check_special_custom(fighter, 12, cmd_match_charge, slide_charge, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 2, cmd_match_charge, rise_charge, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 6, cmd_match_charge, arc_charge, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, tap_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 5)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter21_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

int fighter21_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter21_special_steps(Fighter* fighter) {
    fighter21_move_steps(fighter, human_moves, &human_moves_log);
}

void fighter21_cpu_special_steps(Fighter* fighter) {
    fighter21_move_steps(fighter, cpu_moves, &cpu_moves_log);
}

void fighter21_throw_steps(Fighter* fighter) {
    if (fv(fighter)->throw_kind == 0)
        fighter_run_throw_steps(punch_throw, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(kick_throw, &throw_steps_log, fighter);
}

void fighter21_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter21_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter21_descriptor = FIGHTER_DESCRIPTOR(
    21, fighter_slot_empty, fighter_start_normal_attack, fighter21_cpu_special_steps, nullptr, nullptr);

const FighterModule fighter21_module = fighter_module(21, &fighter21_descriptor, kinds);
