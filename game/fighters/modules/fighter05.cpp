// Fighter 5: a projectile and two hit objects that ride in front of it (moves 0, 1, 2), a
// teleport forward and back in punch and kick forms on the ground and once a jump (moves 3 and
// 7; the computer's 11 and 12), the ground taunt (4) and a steerable floating air taunt (5),
// three supers whose hits ride with it (8, 9, 10), a super table nothing starts (6), the guard
// counter (13), a holding punch throw and a kick throw, an intro that drops a fading object and
// bobbing or still win poses; normals chosen by holding back, and dives from a jump. Its object
// kinds: 116 (the intro object) and 117 (every shot and hit object, counted while out).
#include "game/fighters/modules/fighter05.h"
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
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t {
    INTRO_KIND = 116,
    SHOT_KIND = 117,
};

ModuleTableLog strength_log{"fighter 5's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
int back_held(Fighter* fighter) {
    return (fv(fighter)->held_for_moves & BACK) != 0;
}
int down_held(Fighter* fighter) {
    return (fv(fighter)->held_for_moves & DOWN) != 0;
}
int no_shot_out(Fighter* fighter) {
    return fv(fighter)->projectiles == 0;
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}

// ---------------------------------------------------------------- command data and tables

// Super 9: forward, down-forward, down, down-back, back, down-forward, down, down-back, back + a punch.
const uint16_t super9_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
// Supers 8 and 10: down, down-forward, forward, down, down-forward + a punch (a kick).
const uint16_t super8_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                   PUNCHES};
const uint16_t super10_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                    KICKS};
// The teleports: forward, down, down-forward (move 3) or back, down, down-back (move 7), with
// two punches or two kicks pressed together.
const uint16_t forward_punch_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t forward_kick_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t back_punch_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t back_kick_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
// Moves 1 and 2: forward, down-forward, down, down-back, back + a punch (a kick).
const uint16_t rider_punch_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
                                        PUNCHES};
const uint16_t rider_kick_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
                                       KICKS};
// Move 0: down, down-forward, forward + a punch.
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};

const int32_t slide_speeds[] = {0x80000, 0x98000, 0xB0000};
const FighterMotion dive_motions[] = {
    {0x54000, 0, -0x1F000, 0}, {0x34000, 0, -0x2E000, 0}, {0x14000, 0, -0x3D000, 0}};
// The teleports' travel speed_x by Fighter.attack_is_kick (punch, kick).
const int32_t forward_travel[] = {0x40000, 0x80000};
const int32_t back_travel[] = {-0x700000, -0xF00000};
ModuleTableLog travel_log{"fighter 5's teleport speeds", 0};
enum : uint8_t {
    FORWARD_TRAVEL_FRAMES = 32,
    BACK_TRAVEL_FRAMES = 22,
    DIVE_HEIGHT = 48, // a dive needs more than this above floor_y
};

// Kind 117's tables (by strength, or the super's level).
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};
const int16_t rider_lives[2][3] = {{30, 45, 60}, {16, 24, 32}}; // numbers 1 and 2
const int16_t super_rider_lives[] = {30, 60, 90};
const int16_t super_rider_health[] = {2, 3, 4};
// The end animations by number x 2 + action_timer_2 (1: the object ended by running out).
const uint8_t shot_end_animations[] = {24, 3, 7, 7, 11, 11, 15, 15, 19, 19, 23, 23};
ModuleTableLog shot_end_animations_log{"fighter 5's shot end animations", 0};
ModuleTableLog shot_table_log{"fighter 5's shot tables", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    next(fighter);
    const uint8_t s = fv(fighter)->attack_strength;
    if (s > 2) return;
    fighter_start_attack(fighter, 2u * s + (back_held(fighter) ? 0 : 1));
}
void stand_kick_choice(Fighter* fighter) {
    next(fighter);
    const uint8_t s = fv(fighter)->attack_strength;
    if (s > 2) return;
    fighter_start_attack(fighter, 6u + 2u * s + (back_held(fighter) ? 0 : 1));
}
void crouch_punch_choice(Fighter* fighter) {
    next(fighter);
    const uint8_t s = fv(fighter)->attack_strength;
    if (s > 2) return;
    fighter_start_attack(fighter, (back_held(fighter) ? 12u : 30u) + s);
}
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (back_held(fighter)) {
        fighter_start_attack(fighter, 15u + s);
        return;
    }
    go(fighter, 2);
    f->speed_x = slide_speeds[s];
    f->accel_x = -0x10000;
    fighter_start_attack(fighter, 33u + s);
    effect_dash_dust(fighter, f->faces_right);
}

// A slide's travel: x moves toward the facing on cued frames; once speed_x is below 0 the
// fighter stops, r3 = then and animation (bank, number).
void slide_travel(Fighter* fighter, uint8_t then, uint32_t bank, uint32_t number) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) fighter_move_x_facing(fighter);
    if (f->speed_x >= 0) return;
    go(fighter, then);
    fighter_stop(fighter);
    anim_set_fighter(fighter, bank, number);
}
void slide_step(Fighter* fighter) {
    slide_travel(fighter, 1, 3, 36 + strength(fighter));
}

// The dives (posture 2): the flight, then the landing with 5 more frames of its wait.
void dive_step(Fighter* fighter) {
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_enter_landing(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    fv(fighter)->wait_timer = int16_t(fv(fighter)->wait_timer + 5);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, slide_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), dive_step};
ModuleTableLog ground_log{"fighter 5's normals", 0};

// Whether the fighter is high enough for a dive.
int dive_height(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return int32_t(f->y) - int32_t(f->floor_y) > DIVE_HEIGHT;
}

// ---------------------------------------------------------------- moves 0, 1 and 2

// Step 1 of moves 0-2: at a cue the object (number) and the own sound.
template <uint8_t NUMBER, int SOUND> void release_on_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    fighter05_spawn_shot(fighter, NUMBER);
    gsnd_fighter_sound(fighter, SOUND);
}
int object_out(Fighter* fighter) {
    return fv(fighter)->newest_shot != nullptr;
}
// Step 2 of moves 1 and 2: waits for its object (stepping the animation, or not), then the
// recovery animation (2, n).
template <int STEPS, uint32_t N> void wait_for_object(Fighter* fighter) {
    if (STEPS) anim_step_fighter(fighter);
    if (object_out(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, N);
}
void low_rider_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->counts_as_crouching = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 18 + strength(fighter));
}
const FighterRoutine move0[] = {fighter_start_special_step<11, &strength_log>, release_on_cue<0, 40>,
                                fighter_step_then_stand};
const FighterRoutine move1[] = {fighter_start_special_step<14, &strength_log>, release_on_cue<1, 41>,
                                wait_for_object<1, 17>, fighter_step_then_stand};
const FighterRoutine move2[] = {low_rider_start, release_on_cue<2, 41>, wait_for_object<0, 21>,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- taunts

void taunt_start(Fighter* fighter) {
    fighter_taunt_meter_gift(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 9);
    fv(fighter)->attacking = 0;
}
const FighterRoutine move4[] = {taunt_start, fighter_step_then_stand};

void float_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    f->wait_timer = 240;
    fighter_set_motion(fighter, {0, 0, 0x8000, -0x800});
    anim_set_fighter(fighter, 2, 10);
}
// The float: falling faster than 2 a frame the fall stops gaining; a human steers it by the
// pad's left and right a quarter pixel a frame; the jump state takes over on landing or after
// its 240 frames (a wait of 1 or below, as a loaded state may carry, ends it).
void float_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    anim_step_fighter(fighter);
    if (f->speed_y < -0x20000) f->speed_y = fighter_fixed_add(f->speed_y, -f->accel_y);
    const uint16_t pad = fighter_button_word(f->pad_buttons, 0);
    if (pad & 0x4)
        f->x_fixed = fighter_fixed_add(f->x_fixed, -0x4000);
    else if (pad & 0x8)
        f->x_fixed = fighter_fixed_add(f->x_fixed, 0x4000);
    f->wait_timer = int16_t(f->wait_timer - 1);
    if (fighter_landed(fighter) || f->wait_timer <= 0) fighter_enter_air_fall(fighter);
}
const FighterRoutine move5[] = {float_start, float_step};

// ---------------------------------------------------------------- the teleports (moves 3, 7, 11, 12)

void teleport_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->cancel_blocked = 1;
    f->teleport_from = fv(fighter_other(fighter))->x;
    f->teleport_fade = 10;
    anim_set_fighter(fighter, 2, 7);
}

// Travel speed from a two-entry table by the punch or kick form, turned to the facing.
void teleport_set_travel(Fighter* fighter, const int32_t (&speeds)[2]) {
    FighterView* f = fv(fighter);
    f->accel_x = 0;
    f->speed_x = fighter_table_value(speeds, f->attack_is_kick, &travel_log);
    fighter_mirror_speed_x(fighter);
}
void forward_vanish(Fighter* fighter) {
    if (!fighter05_teleport_vanish(fighter, FORWARD_TRAVEL_FRAMES)) return;
    teleport_set_travel(fighter, forward_travel);
}
void back_vanish(Fighter* fighter) {
    if (!fighter05_teleport_vanish(fighter, BACK_TRAVEL_FRAMES)) return;
    teleport_set_travel(fighter, back_travel);
    fighter_move_x(fighter);
}
// Invisible travel; on the frame the count was already 0 the reappearing begins, turned to
// the opponent.
void teleport_travel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    if (f->fighter05_frames-- != 0) return;
    next(fighter);
    f->draw_mode = 32;
    fighter_set_rate(f, 0.0f);
    anim_set_fighter(fighter, 2, 8);
    fighter_move_x(fighter);
    f->faces_right = f->x < fv(fighter_other(fighter))->x ? 1 : 0;
}
// Fading in; at the animation's end the ground finish, or in the air the fall of the jump
// state (levels (1, 0, 3, 1)).
void teleport_appear(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->teleport_fade < 20) {
        ++f->teleport_fade;
        f->draw_mode = 32;
        fighter_set_rate(f, float(f->teleport_fade) / 20.0f);
    }
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    if (!f->airborne) {
        next(fighter);
        f->draw_mode = 0;
        fighter_rate_one(f);
        gsnd_common64_65(fighter);
        anim_set_fighter(fighter, 2, 44);
        return;
    }
    f->direction = 0;
    fighter_set_motion(fighter, {0, 0, 0, -0x5000});
    fighter_enter_air_fall(fighter);
    f->cancel_blocked = 0;
    go(fighter, 1);
}
const FighterRoutine move3[] = {teleport_start, forward_vanish, teleport_travel, teleport_appear,
                                fighter_step_then_stand};
const FighterRoutine move7[] = {teleport_start, back_vanish, teleport_travel, teleport_appear,
                                fighter_step_then_stand};
int is_teleport(uint16_t move) {
    return move == 3 || move == 7 || move == 11 || move == 12;
}

// ---------------------------------------------------------------- move 6, the super nothing starts

// A super's start (move 6's and supers 8-10's): r3 + 1, edge_push_mark 1, animation (2, n) and
// the payment.
template <uint32_t ANIMATION> void super_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->edge_push_mark = 1;
    anim_set_fighter(fighter, 2, ANIMATION);
    fighter_meter_pay_super(fighter);
}
void move6_start(Fighter* fighter) {
    fv(fighter)->fighter05_frames = 50;
    super_start<25>(fighter);
}

void move6_flash(Fighter* fighter) {
    --fv(fighter)->fighter05_frames;
    fighter_flash_before_step(fighter, 36, 90, 29);
}
void move6_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter05_frames-- != 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    f->direction = 16;
    anim_set_fighter(fighter, 2, 26 + strength(fighter));
}
template <int SOUND> void sound_on_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    gsnd_fighter_sound(fighter, SOUND);
}
void move6_recover(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    fv(fighter)->edge_push_mark = 0;
    anim_set_fighter(fighter, 2, 39 + strength(fighter));
}
const FighterRoutine move6[] = {move6_start,      move6_flash,   move6_hold,
                                sound_on_cue<30>, move6_recover, fighter_step_then_stand};

// ---------------------------------------------------------------- supers 8, 9 and 10

void super9_start(Fighter* fighter) {
    fv(fighter)->attack_strength = 2; // before the payment, which takes the level
    super_start<35>(fighter);
}
void super10_start(Fighter* fighter) {
    fv(fighter)->counts_as_crouching = 1;
    super_start<42>(fighter);
}
// The flash, tested on the frame's cue before the step, with own 29.
template <int32_t BACK, int32_t UP> void super_flash(Fighter* fighter) {
    fighter_flash_before_step(fighter, BACK, UP, 29);
}
// At a cue the super's riding hit object (number) and its sounds (super 8 also own 31 and
// common 48 before own 44).
template <uint8_t NUMBER> void super_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    fighter05_spawn_shot(fighter, NUMBER);
    if (NUMBER == 3) {
        gsnd_fighter_sound(fighter, 31);
        gsnd_common48(fighter);
    }
    gsnd_fighter_sound(fighter, 44);
}
template <uint32_t N> void super_wait(Fighter* fighter) {
    if (object_out(fighter)) return;
    next(fighter);
    fv(fighter)->edge_push_mark = 0;
    anim_set_fighter(fighter, 2, N);
}
const FighterRoutine move8[] = {super_start<37>,  super_flash<36, 90>, fighter_flash_end_step,
                                super_release<3>, super_wait<38>,      fighter_step_then_stand};
const FighterRoutine move9[] = {super9_start,     super_flash<36, 90>, fighter_flash_end_step,
                                super_release<5>, super_wait<36>,      fighter_step_then_stand};
const FighterRoutine move10[] = {super10_start,    super_flash<59, 41>, fighter_flash_end_step,
                                 super_release<4>, super_wait<43>,      fighter_step_then_stand};

// ---------------------------------------------------------------- move 13, the guard counter

void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = 0xB0000;
    f->accel_x = -0x10000;
    effect_dash_dust(fighter, f->faces_right);
    anim_set_fighter(fighter, 2, 45);
}
void counter_slide(Fighter* fighter) {
    slide_travel(fighter, 2, 2, 46);
}
const FighterRoutine move13[] = {counter_start, counter_slide, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 5", 0, 0};
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(move1), fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5),  fighter_move(move6), fighter_move(move7), fighter_move(move8), fighter_move(move9),
    fighter_move(move10), fighter_move(move3), fighter_move(move3), fighter_move(move13)};

// The computer's answers; the teleports (3, 7, 11, 12) and the taunts (4, 5) are answered apart.
const uint8_t cpu_ready[] = {READY_ON_GROUND | READY_NO_SHOT,
                             READY_ON_GROUND | READY_NO_SHOT,
                             READY_ON_GROUND | READY_NO_SHOT,
                             READY_ANY_TIME,
                             READY_ON_GROUND,
                             READY_IN_AIR,
                             READY_NEVER,
                             READY_ANY_TIME,
                             READY_ON_GROUND | READY_NO_SHOT | READY_SUPER,
                             READY_ON_GROUND | READY_NO_SHOT | READY_TOP_SUPER,
                             READY_ON_GROUND | READY_NO_SHOT | READY_SUPER,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 5's computer answers", 0};

// ---------------------------------------------------------------- throws

// The punch throw: hits on each cue (entry 2 the first, 3 the later ones) while the victim's
// mashing shortens the hold; the last hit at the hold's end or a knockout.
void punch_throw_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* victim = fighter_other(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        effect_hit_sparks_light(fighter, -46, 70);
        throw_hit_no_meter(fighter, f->action_timer ? 3 : 2);
        f->action_timer = 1;
        if (fv(victim)->health <= 0 || f->action_timer_2) {
            next(fighter);
            anim_set_fighter(fighter, 2, 5);
            return;
        }
    }
    throw_hold_mash_animate(fighter);
    if (f->action_timer && throw_hold_tick(fighter, victim)) f->action_timer_2 = 1;
}
void punch_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = 0;
    f->action_timer_2 = 0;
    f->wait_timer = 180;
    anim_set_fighter(fighter, 2, 4);
    punch_throw_hits(fighter);
}
void punch_throw_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        throw_grab(fighter, 1);
        effect_hit_sparks_light(fighter, -46, 70);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
void turn_with_victim(Fighter* fighter) {
    fv(fighter)->faces_right ^= 1;
    fv(fighter)->opponent_on_right ^= 1;
}
void kick_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 6);
    turn_with_victim(fighter);
}
void kick_throw_grab(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 4);
}
const FighterRoutine punch_throw[] = {punch_throw_start, punch_throw_hits, punch_throw_finish};
const FighterRoutine kick_throw[] = {kick_throw_start, kick_throw_grab, fighter_step_turn_stand};
const FighterMove throws[] = {fighter_move(punch_throw), fighter_move(kick_throw)};
ModuleTableLog throw_kinds_log{"fighter 5's throws", 0};
ModuleTableLog throw_steps_log{"fighter 5's throw steps", 0};

// ---------------------------------------------------------------- intro and win

void intro_choose(Fighter* fighter) {
    next(fighter);
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_set_fighter(fighter, 0, (matchobj_random() & 1) ? 36 : 80);
}
void intro_play(Fighter* fighter) {
    if (fighter_intros_held()) return;
    if (fighter_take_cue_bit(fighter, 0)) fighter_object_spawn(fighter, INTRO_KIND, 0);
    fighter_step_then_stand(fighter);
}
const FighterRoutine intro_steps[] = {intro_choose, intro_play};
ModuleTableLog intro_log{"fighter 5's intro steps", 0};

// The win poses by Fighter.number (the win draw): animation (0, 44 + number); 1 and 3 stand
// still, the others bob 10 pixels about the floor line on the pose's cued frames.
struct WinPose {
    uint8_t animation;
    uint8_t bobs;
};
const WinPose win_poses[] = {{44, 1}, {45, 0}, {46, 1}, {47, 0}, {48, 1}, {49, 1}};
ModuleTableLog win_poses_log{"fighter 5's win poses", 0};

void win_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (game_state_view()->slow_frames) return;
    next(fighter);
    f->number = f->win_pose_draw;
    f->pose_stage = 0;
}
void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const WinPose pose = fighter_table_value(win_poses, f->number, &win_poses_log);
    if (f->pose_stage == 0) {
        anim_set_fighter(fighter, 0, pose.animation);
        f->pose_stage = 1;
        f->action_timer = 120;
        f->speed_y = 0;
        return;
    }
    anim_step_fighter(fighter);
    if (pose.bobs && f->frame_cue) {
        f->speed_y = fighter_fixed_add(f->speed_y, 0x400);
        f->y_fixed = int32_t(uint32_t(gmath_quick_cosine(BinaryAngle(f->speed_y))) * 10u);
    }
    if (f->action_timer-- <= 0) fighter_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, win_wait, win_hold};
ModuleTableLog win_steps_log{"fighter 5's win pose", 0};

// ---------------------------------------------------------------- kind 116: the intro object

void intro_object_init(Object* object);
void intro_object_main(Object* object);
const ObjectStepTable intro_object_steps = {intro_object_init, intro_object_main, obj_step_free, obj_free};
ModuleTableLog intro_object_log{"fighter 5's intro object", 0};
ModuleTableLog intro_object_stages_log{"fighter 5's intro object stages", 0};

void intro_object_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    fighter_object_start(object, owner, 0, 1);
    view(object)->active = 1;
    intro_object_main(object);
}
// It plays its animation at the fighter's place, then sinks an eighth of a pixel a frame and
// fades out over 30 frames.
void intro_object_play(Object* object) {
    ObjectView* o = view(object);
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    o->stage = 1;
    fighter_set_motion(fighter_as_shot(object), {0, 0, -0x2000, 0});
    o->colour[0] = 1.0f;
    o->timer = 30;
}
void intro_object_sink(Object* object) {
    ObjectView* o = view(object);
    fighter_update_object_move(object);
    o->draw_flags = 32;
    o->colour[0] -= 1.0f / 30.0f;
    if (o->timer-- > 0) return;
    ++o->substate;
    o->active = 0;
}
const ObjectStep intro_object_stages[] = {intro_object_play, intro_object_sink};
void intro_object_main(Object* object) {
    obj_run_stage(intro_object_stages, object, &intro_object_stages_log);
}

// Drawn one behind its owner in its group and scale; it holds while the opponent flashes.
void fighter05_intro_object(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order - 1);
    memcpy(o->scale, p->scale, sizeof o->scale);
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&intro_object_steps, object, &intro_object_log);
}

// ---------------------------------------------------------------- kind 117: shots and hit objects

// The place (a in front, b up) in the fighter's scale, each product whole pixels.
void ride_at(Fighter* shot, Fighter* owner, float ahead, float up) {
    fighter_shot_place_whole(shot, owner, ahead, up);
    fv(shot)->faces_right = fv(owner)->faces_right;
}
struct RidePlace {
    float ahead, up;
};
const RidePlace ride_places[] = {{89, 54}, {112, 54}, {82, 115}, {64, 0}, {82, 115}, {124, 54}};
void ride(Fighter* shot, Fighter* owner) {
    const RidePlace at = fighter_table_value(ride_places, fv(shot)->number, &shot_table_log);
    ride_at(shot, owner, at.ahead, at.up);
}

// The look every number shares, the glow (view reach 16 all round, blend 4 and 1), in play.
void shot_look(Fighter* shot, Fighter* owner) {
    fighter_shot_take_look(shot, owner);
    fv(shot)->active = 1;
    fighter_shot_glow(shot, 16);
    fv(shot)->action_timer_2 = 0;
}

void projectile_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    hit_select_box_set_row(shot, 0);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    fighter_shot_animation(shot, owner, strength(shot));
    shot_look(shot, owner);
    s->scale[1] *= 0.6f;
    ride(shot, owner);
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right,
                                       fighter_table_value(shot_speeds, s->attack_strength, &shot_table_log));
}
void projectile_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    fighter_move_x(shot);
    if (stage_object_in_view(shot)) return;
    fighter_shot_finish(shot);
    s->state[1] = 0;
}

// Numbers 1 and 2 ride while the fighter stays in its special (1, 0, 7); their life counts down
// there. Number 1 always ends with action_timer_2 1, number 2 when its life ran out or the
// fighter was hit.
void rider_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    ride(shot, owner);
    const int in_special = fighter_levels_are(owner, 0, 7);
    if (in_special && !p->special_move_flag) {
        if (s->action_timer-- > 0) return;
        s->action_timer_2 = 1;
    } else {
        s->active = 0;
        s->action_timer_2 = (s->number == 1 || p->special_move_flag) ? 1 : 0;
    }
    ++s->state[0];
    s->state[1] = 0;
    s->collides = 2;
}
void rider_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = strength(shot);
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, (s->number == 1 ? 4 : 8) + st);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    shot_look(shot, owner);
    s->action_timer = rider_lives[s->number == 1 ? 0 : 1][st];
    rider_main(shot, owner);
}

// Numbers 3, 4 and 5, the supers' hit objects: several hits, each followed by an 8-frame
// pause before the object takes hits again; they end at once once the fighter leaves its super
// or is hit.
uint32_t super_level(Fighter* shot) {
    return strength(shot);
}
void super_rider_end(FighterView* s, int hidden) {
    ++s->state[0];
    if (hidden) s->active = 0;
    s->collides = 2;
}
void super_rider_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    ride(shot, owner);
    if (hit_hold_freeze_tick(shot)) return;
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    const int32_t box_set = int32_t(super_level(shot)) + 1;
    const int in_super = fighter_levels_are(owner, 0, 8);
    if (s->number != 5) {
        if (in_super && !p->special_move_flag) {
            if (s->action_timer-- <= 0) {
                super_rider_end(s, 0);
                s->action_timer_2 = 1;
                return;
            }
            fighter_shot_rearm_unstepped(shot, 8, box_set);
            return;
        }
        if (p->special_move_flag) {
            s->action_timer_2 = 1;
            s->state[1] = 0;
        }
        super_rider_end(s, 1);
        return;
    }
    if (p->special_move_flag) {
        super_rider_end(s, 1);
        return;
    }
    if (fighter_shot_rearm_unstepped(shot, 8, box_set)) return;
    if (!in_super) {
        super_rider_end(s, 1);
        return;
    }
    if (s->action_timer-- > 0) return;
    ++s->state[0];
    s->action_timer_2 = 1;
    s->collides = 2;
}
void super_rider_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t level = super_level(shot);
    s->health = s->health_shown = super_rider_health[level];
    hit_select_box_set_row(shot, int32_t(level) + 1);
    const uint32_t first = s->number == 3 ? 12 : s->number == 4 ? 16 : 20;
    fighter_shot_animation(shot, owner, first + level);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    shot_look(shot, owner);
    s->action_timer = super_rider_lives[level];
    super_rider_main(shot, owner);
}

// The end, by routine level 3: the count given back and the end animation, then, once it has
// played, hidden; the fighter's newest shot forgotten when it is this one.
void shot_end_start(Fighter* shot) {
    FighterView* s = fv(shot);
    ++s->state[3];
    fighter_shot_release(shot);
    const uint32_t at = uint32_t(s->number) * 2u + uint32_t(int32_t(s->action_timer_2));
    const uint32_t animation =
        s->number == 1 ? 7u : fighter_table_value(shot_end_animations, at, &shot_end_animations_log);
    fighter_shot_animation(shot, fighter_shot_owner(shot), animation);
}
void shot_end_play(Fighter* shot) {
    FighterView* s = fv(shot);
    if (fighter_animation_ended(shot)) {
        ++s->state[0];
        s->active = 0;
        fighter_shot_forget_newest(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
const FighterRoutine shot_end_steps[] = {shot_end_start, shot_end_play};
ModuleTableLog shot_end_log{"fighter 5's shot end", 0};
void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    fighter_run_table(shot_end_steps, fv(shot)->state[3], &shot_end_log, shot);
}

const ObjectStepTable projectile_steps = {fighter_shot_init_step<projectile_init>,
                                          fighter_shot_step<projectile_main>, shot_end, obj_step_free_shot};
const ObjectStepTable rider_steps = {fighter_shot_init_step<rider_init>, fighter_shot_step<rider_main>,
                                     shot_end, obj_step_free_shot};
const ObjectStepTable super_rider_steps = {fighter_shot_init_step<super_rider_init>,
                                           fighter_shot_step<super_rider_main>, shot_end, obj_step_free_shot};
const ObjectStepTable* const shot_numbers[] = {&projectile_steps,  &rider_steps,       &rider_steps,
                                               &super_rider_steps, &super_rider_steps, &super_rider_steps};
ModuleTableLog shot_numbers_log{"fighter 5's shot numbers", 0};
ModuleTableLog shot_steps_log{"fighter 5's shots", 0};

void fighter05_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t number = fv(shot)->number;
    if (number >= sizeof shot_numbers / sizeof shot_numbers[0]) {
        fighter_table_index_refused(&shot_numbers_log, number, sizeof shot_numbers / sizeof shot_numbers[0],
                                    "nothing runs");
        return;
    }
    obj_run_step_table(shot_numbers[number], object, &shot_steps_log);
}

const FighterModuleKind kinds[] = {{INTRO_KIND, fighter05_intro_object}, {SHOT_KIND, fighter05_shot}};

// ---------------------------------------------------------------- the command check's own tests

// A teleport form: its list on its record with two punches (kicks) pressed together; on the
// ground with the special's permission, facing the opponent; in the air once a jump, when the
// frame allows a special, the facing kept. The strength is always 0.
int teleport_form(Fighter* fighter, uint16_t move, uint32_t record, const uint16_t* list, int kicks) {
    FighterView* f = fv(fighter);
    CommandInput* input = fighter_move_record(fighter, record);
    if (!cmd_match(fighter, input, list)) return 0;
    if (!(kicks ? cmd_two_kicks_pressed(fighter) : cmd_two_punches_pressed(fighter))) return 0;
    const int in_air = f->airborne != 0;
    if (!in_air && !fighter_may_start_special(fighter)) return 0;
    if (in_air && (f->air_move_used || !cmd_air_special_allowed(fighter))) return 0;
    fighter_mark_special_start(fighter);
    if (!in_air) face_opponent(fighter);
    f->move_number = move;
    f->attacking = 0;
    if (kicks)
        cmd_take_kick_strength(fighter, input);
    else
        cmd_take_punch_strength(fighter, input);
    f->attack_is_kick = uint8_t(kicks);
    f->attack_strength = 0;
    if (in_air) f->air_move_used = 1;
    return 1;
}

// The taunt: move 4 on the ground, move 5 in the air (once a jump, when the frame allows a
// special); attacking as the special's mark left it.
int taunt_form(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!cmd_taunt_pressed(fighter)) return 0;
    if (!f->airborne) {
        if (!fighter_may_start_special(fighter)) return 0;
        f->move_number = 4;
    } else {
        if (f->air_move_used || !cmd_air_special_allowed(fighter)) return 0;
        f->move_number = 5;
    }
    fighter_mark_special_start(fighter);
    face_opponent(fighter);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Fighter* fighter05_spawn_shot(Fighter* fighter, uint8_t number) {
    FighterShotOptions options;
    options.newest = 1;
    return fighter_shot_spawn_with(fighter, SHOT_KIND, number, options);
}

int fighter05_teleport_vanish(Fighter* fighter, uint8_t frames) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->teleport_fade > 0) {
        f->draw_mode = 32;
        --f->teleport_fade;
        fighter_set_rate(f, float(f->teleport_fade) / 10.0f);
    }
    if (!fighter_animation_ended(fighter)) return 0;
    next(fighter);
    f->fighter05_frames = frames;
    return 1;
}

void fighter05_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (cmd_match(fighter, fighter_move_record(fighter, 9), super9_command) &&
        fighter_meter_allows_top_super(fighter) && no_shot_out(fighter) && fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 9;
        f->attacking = 1;
        f->attack_strength = 2;
        cmd_reset_inputs(fighter);
        return;
    }
    if (cmd_check_super(fighter, 8, super8_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 10, super10_command, 1, cmd_take_kick_level)) return;
    if (teleport_form(fighter, 3, 3, forward_punch_command, 0)) return;
    if (teleport_form(fighter, 3, 11, forward_kick_command, 1)) return;
    if (teleport_form(fighter, 7, 7, back_punch_command, 0)) return;
    if (teleport_form(fighter, 7, 12, back_kick_command, 1)) return;
    if (cmd_check_special(fighter, 1, rider_punch_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, rider_kick_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    if (taunt_form(fighter)) return;
    cmd_check_counter_attack(fighter, 13);
}

void fighter05_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter05_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    const uint8_t s = f->attack_strength;
    const int dives = down_held(fighter) && dive_height(fighter);
    if (f->attack_is_kick && dives) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        if (s > 2) return;
        fighter_launch(fighter, dive_motions[s]);
        fighter_start_attack(fighter, 52u + s);
        return;
    }
    if (!f->attack_is_kick && s == 2 && dives) {
        f->attack_posture = 2;
        fighter_launch(fighter, {0x54000, 0, -0x1F000, 0});
        fighter_set_levels(fighter, 1, 0, 5, 0);
        fighter_start_attack(fighter, 51);
        return;
    }
    if (s > 2) return;
    const uint32_t base = (f->direction ? 24u : 18u) + (f->attack_is_kick ? 3u : 0u) + s;
    fighter_start_attack(fighter, base + (back_held(fighter) ? 0u : 21u));
}

int fighter05_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (is_teleport(f->move_number)) {
        f->direction = uint8_t(f->computer_walk_direction ^ f->faces_right);
        f->attacking = 0;
        f->attack_is_kick = f->attack_strength != 0 ? 1 : 0;
        return 1;
    }
    if (f->move_number == 4 || f->move_number == 5) {
        if ((f->move_number == 4) == (f->airborne != 0)) return 0;
        f->attacking = 0;
        return 1;
    }
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter05_special_steps(Fighter* fighter) {
    if (is_teleport(fv(fighter)->move_number)) fv(fighter)->pass_through = 1;
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter05_throw_steps(Fighter* fighter) {
    const uint8_t kind = fv(fighter)->throw_kind;
    if (kind < sizeof throws / sizeof throws[0])
        fighter_run_table(throws[kind].steps, throws[kind].count, fv(fighter)->state[3], &throw_steps_log,
                          fighter);
    else
        fighter_table_index_refused(&throw_kinds_log, kind, sizeof throws / sizeof throws[0], "nothing runs");
    throw_place_victim(fighter);
}

void fighter05_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter05_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter05_descriptor =
    FIGHTER_DESCRIPTOR(05, fighter_slot_empty, fighter05_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter05_module = fighter_module(5, &fighter05_descriptor, kinds);
