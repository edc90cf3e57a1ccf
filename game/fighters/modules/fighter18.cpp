// Fighter 18: a thrown projectile, a low rush, a rise on a held-down charge (and the guard
// counter's copy of it), a kick jump and a rising kick, the taunt, two supers (a row of geysers
// that stand further out each time, and a leaping kick that plays a hit run when it connects),
// the ground and air throws, four answering intros and a win pose, and two object kinds: 170
// (effect objects) and 171 (the geysers and the projectile, counted while they live).
#include "game/fighters/modules/fighter18.h"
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
#include <string.h>

namespace {

// These kinds are what the spawners below pass and what the kinds table at the end registers, so
// each number has to agree in both places for a spawned object to reach its routine.
enum : uint32_t {
    EFFECT_KIND = 170,
    SHOT_KIND = 171,
};
// PROJECTILE_FIRST splits the one shot kind in two. fighter18_shot sends a number below it to the
// geyser steps and the rest to the projectile steps, so a heavy geyser is 0 + 2 = 2 and a heavy
// projectile 6 + 2 = 8.
enum : uint8_t {
    EFFECT_COUNT = 6,     // effect numbers 0-5
    PROJECTILE_FIRST = 6, // shot numbers 0-2 the geysers, 6-8 the projectile
};

ModuleTableLog strength_log{"fighter 18's strengths", 0};
// The command matcher's record for command n, found by treating the fighter's raw move_inputs
// memory as an array of CommandInput. The index used below for the charge is its move number, 2.
CommandInput* move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

// Any down held 60 frames, then any up with a punch.
const uint16_t charge_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
const uint16_t geyser_command[] = {DOWN, BACK, DOWN_BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The last three steps here (forward, down, down-forward with a kick) are the whole of
// rising_command. Input that completes this super therefore completes the rising kick too, and the
// order of checks in fighter18_command_check decides between them.
const uint16_t leap_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t rising_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t rush_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t jump_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};

const uint16_t punch_distances[] = {32, 46, 58};
const uint16_t kick_distances[] = {48, 48, 52};
// Sixteen draws spread over six poses: 0 to 3 appear three times each, 4 and 5 twice, so the last
// two come up a little less often.
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
const int32_t rush_rise[] = {0x5000, 0x7800, 0xA000};
// One row per strength: speed_x, accel_x, speed_y, accel_y in 16.16 fixed point. Heavy is 1 pixel
// a frame forward and 9 up, losing 0.375 a frame, so its climb lasts 24 frames.
const FighterMotion charge_rises[] = {
    {0, 0, 0x50000, -0x6000}, {0x8000, 0, 0x70000, -0x6000}, {0x10000, 0, 0x90000, -0x6000}};
const int32_t jump_rise[] = {0x60000, 0x70000, 0x80000};
const int32_t leap_rise[] = {0x5000, 0x8000, 0xA000};
const int32_t rising_rise[] = {0x60000, 0x6C000, 0x78000};
const int32_t projectile_speeds[] = {0x30000, 0x40000, 0x50000};
const uint8_t effect_animations[] = {6, 10, 8}; // effects 3, 4, 5
ModuleTableLog win_log{"fighter 18's win poses", 0};

// The landing action: on the floor, not attacking, and the landing animation (2, n).
void land(Fighter* fighter, uint32_t n) {
    FighterView* f = fv(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, n);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const int far = f->distance >= punch_distances[s];
    // The close heavy punch replaces step 1 with step 2, because close_heavy_punch_step is where
    // the follow-up into attack 30 is watched for. Every other standing punch keeps the common
    // attack step.
    if (s == 2 && !far) go(fighter, 2);
    fighter_start_attack(fighter, 2u * s + (far ? 1 : 0));
}

// The close heavy punch: a connected hit followed by heavy punch alone with down-forward held
// (a human's press) goes on into attack 30 at once, as the crouching punch's forward form.
void close_heavy_punch_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_attack_step(fighter);
    if (!f->connected || f->computer) return;
    // Equality, not a bit test: heavy punch pressed together with another punch does not count.
    // The direction test below is just as exact, so plain down or plain forward fails.
    if ((f->pressed_saved & PUNCHES) != HEAVY_PUNCH) return;
    if ((fighter_button_word(f->buttons, 0) & DIRECTIONS) != DOWN_FORWARD) return;
    // Attack 30 is a standing punch of heavy strength, so posture, button kind and strength are
    // all set to match before it starts.
    f->crouching = 0;
    f->attack_posture = 1;
    f->attack_is_kick = 0;
    f->attack_strength = 2;
    fighter_start_attack(fighter, 30);
}

void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}

// The plain crouching punches are attacks 12, 13 and 14 by strength. Heavy with forward held
// leaves the crouch and takes step 2, so that standing_attack_step runs attack 30 from inside the
// crouching table.
void crouch_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (s == 2 && (f->held_for_moves & FORWARD)) {
        f->crouching = 0;
        go(fighter, 2);
        fighter_start_attack(fighter, 30);
        return;
    }
    fighter_start_attack(fighter, 12u + s);
}

// Clears crouching on every frame before the common step, since attack 30 stands although it was
// begun from the crouching punch's table.
void standing_attack_step(Fighter* fighter) {
    fv(fighter)->crouching = 0;
    fighter_attack_step(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, close_heavy_punch_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step, standing_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 18's normals", 0};

// ---------------------------------------------------------------- moves

// Move 0, the thrown projectile.
void shot_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 2);
    fighter18_spawn_shot(fighter, uint8_t(PROJECTILE_FIRST + strength(fighter)));
}
const FighterRoutine move0[] = {fighter_begin_special_2, shot_release, fighter_step_then_stand};

// Move 1, the low rush.
void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    if (f->attack_strength <= 2)
        fighter_launch(fighter, {0xC0000, 0, rush_rise[f->attack_strength], -0x1000});
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 5 + strength(fighter));
}
void rush_take_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 2);
    fv(fighter)->airborne = 1;
    fighter18_spawn_effect(fighter, 3);
}
// Step, fly; on landing step 3 and the landing animation (2, base, plus the strength when
// BY_STRENGTH).
template <uint32_t BASE, int BY_STRENGTH> void fly_until_landing(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 3);
    land(fighter, BASE + (BY_STRENGTH ? strength(fighter) : 0));
}
const FighterRoutine move1[] = {rush_start, rush_take_off, fly_until_landing<8, 1>, fighter_step_then_stand};

// Move 2, the charge rise, and move 9, the guard counter's rise (its own start, no dust).
void rise_start(Fighter* fighter) {
    go(fighter, 1);
    if (fv(fighter)->attack_strength <= 2)
        fighter_launch(fighter, charge_rises[fv(fighter)->attack_strength]);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 11 + strength(fighter));
}
// Uses the light rise's speeds whatever the strength and gains no meter. From the take-off on it
// runs the same steps as move 2, so the step numbers of the two tables have to stay in line.
void counter_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_launch(fighter, {0, 0, 0x50000, -0x6000});
    anim_set_fighter(fighter, 2, 45);
}
// The test runs the opposite way to the other take-offs: the fighter stays down while frame_cue is
// set and leaves on the first frame without one. An animation given to this step must therefore
// open with a cue, or the take-off comes at once.
template <int DUST> void rise_take_off(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (fv(fighter)->frame_cue) return;
    go(fighter, 2);
    fv(fighter)->airborne = 1;
    if (DUST) effect_jump_dust(fighter);
}
void rise_climb(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    fighter_update_object_move(fighter);
    // The switch comes at the top of the arc, when speed_y is no longer positive. rise_fall then
    // moves y alone, so the forward drift of the medium and heavy rises ends here.
    if (fv(fighter)->speed_y > 0) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 14);
}
void rise_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 4);
    land(fighter, 15);
}
const FighterRoutine move2[] = {rise_start, rise_take_off<1>, rise_climb, rise_fall, fighter_step_then_stand};
const FighterRoutine move9[] = {counter_start, rise_take_off<0>, rise_climb, rise_fall,
                                fighter_step_then_stand};

// Move 3, the kick jump.
void jump_start(Fighter* fighter) {
    go(fighter, 1);
    if (fv(fighter)->attack_strength <= 2)
        fighter_launch(fighter, {0x40000, 0, jump_rise[fv(fighter)->attack_strength], -0x8000});
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 16 + strength(fighter));
}
const FighterRoutine move3[] = {jump_start, fighter_lift_off_on_cue, fly_until_landing<19, 0>,
                                fighter_step_then_stand};

// Move 4, the taunt.
void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 20);
}
const FighterRoutine move4[] = {taunt_start, fighter_step_then_stand};

// Move 5, the geysers: one at each cue, each standing further out; the second's dust closer.
void geysers_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    fv(fighter)->fighter18_geysers = 0;
    anim_set_fighter(fighter, 2, 21 + strength(fighter));
}
void geysers_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue is cleared as soon as it is used. An animation frame can last several game frames,
    // and a cue left set would raise another geyser on each of them.
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter18_spawn_shot(fighter, uint8_t(strength(fighter)));
        // The count still holds the geysers made before this one, so 1 picks out the second. It
        // goes up after the dust is placed.
        effect_dust_clouds(fighter, f->fighter18_geysers == 1 ? -16 : -80, 0);
        stage_shake(1);
        ++f->fighter18_geysers;
    }
    if (fighter_animation_ended(fighter)) go(fighter, 4);
}
const FighterRoutine move5[] = {geysers_start, fighter_flash_at_cue_2_step<0, 112>, fighter_flash_end_step,
                                geysers_rise, fighter_step_then_stand};

// Move 6, the leaping kick: a connection stops it at the floor for its hit run.
void leap_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    if (fv(fighter)->attack_strength <= 2)
        fighter_launch(fighter, {0xC0000, 0, leap_rise[fv(fighter)->attack_strength], -0x1000});
    fv(fighter)->fighter18_wolf_stops = 0;
    anim_set_fighter(fighter, 2, 24 + strength(fighter));
}
void leap_take_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 4);
    fv(fighter)->airborne = 1;
    fighter18_spawn_effect(fighter, 5);
}
// The landing answer is the flight's own: a connection in the air goes on to the hit run, one on
// the landing frame goes on past it.
void leap_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const int landed = fighter_move_and_land_test(fighter);
    if (f->connected) {
        go(fighter, 6);
        f->accel_y = f->speed_y = 0;
        // Cleared so that a connection made from here on can be told from the one that began the
        // hit run. leap_end looks at the flag again.
        f->connected = 0;
        f->airborne = 0;
        // The run starts at 2 pixels a frame and slows by a sixteenth each frame. The values are
        // written as for one facing, so the mirroring must come after them.
        f->speed_x = 0x20000;
        f->accel_x = -0x1000;
        fighter_mirror_speed_x(fighter);
        fighter_snap_to_floor(fighter);
        stage_shake(2);
        anim_set_fighter(fighter, 2, 27 + strength(fighter));
    }
    if (!landed) return;
    next(fighter);
    land(fighter, 30 + strength(fighter));
}
// The fighter is already on the floor, so the landing answer is not used and the call serves for
// the slide. Cue 2 stops the slide dead, shakes the stage and adds to the stop count; clearing it
// keeps this to once per cue.
void leap_hit_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        f->speed_x = f->accel_x = 0;
        stage_shake(1);
        ++f->fighter18_wolf_stops;
    }
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 7);
    anim_set_fighter(fighter, 2, 33 + strength(fighter));
}
void leap_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // leap_fly cleared the flag when it switched to the hit run, so on that path it is set here
    // when something connected afterwards. The opponent's juggle count is then put back to 0
    // before this fighter stands.
    if (f->connected) fv(fighter_other(fighter))->juggle_count = 0;
    fighter_return_to_stand(fighter);
}
const FighterRoutine move6[] = {leap_start,
                                fighter_flash_at_cue_2_step<0, 52>,
                                fighter_flash_end_step,
                                leap_take_off,
                                leap_fly,
                                fighter_step_then_stand,
                                leap_hit_run,
                                leap_end};

// Move 7, the rising kick.
void rising_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 36 + strength(fighter));
}
// The start-up plays to its end on the ground, and the speeds are written at that moment instead
// of in rising_start. They give 4 pixels a frame forward and 6, 6.75 or 7.5 up, under gravity of a
// quarter pixel.
void rising_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    go(fighter, 2);
    f->airborne = 1;
    f->speed_x = 0x40000;
    f->accel_x = 0;
    if (f->attack_strength <= 2) {
        f->accel_y = -0x4000;
        f->speed_y = rising_rise[f->attack_strength];
    }
    fighter_mirror_speed_x(fighter);
}
// The climb ends when speed_y drops under 5.625. Losing 0.25 a frame, light goes 6, 5.75, 5.5 and
// changes after 2 frames; medium takes 5 and heavy 8. Strength thus sets the length of this part
// and not the speed at which the next begins.
void rising_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    if (f->speed_y < 0x5A000) {
        go(fighter, 3);
        // Lets the second part of the kick register a connection of its own.
        f->connected = 0;
        anim_set_fighter(fighter, 2, 39 + strength(fighter));
    }
    anim_step_fighter(fighter);
}
void rising_turn(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    // Below 2.25 the arc is replaced: 5 pixels a frame forward, 1.5 up, and gravity doubled to
    // 0.5. From here the path is the same for every strength; only the height at which it starts
    // differs.
    if (fv(fighter)->speed_y < 0x24000) {
        go(fighter, 4);
        fighter_launch(fighter, {0x50000, 0, 0x18000, -0x8000});
    }
    anim_step_fighter(fighter);
}
// The animation is stepped after the landing test, so on the landing frame it is the landing
// animation that advances and its cue that is read. The cue that spawns effect 4 works in the air
// and on that frame alike.
void rising_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    if (fighter_landed(fighter)) {
        go(fighter, 5);
        land(fighter, 42 + strength(fighter));
    }
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter18_spawn_effect(fighter, 4);
    }
}
const FighterRoutine move7[] = {rising_start, rising_take_off, rising_climb,
                                rising_turn,  rising_fall,     fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 18", 0, 0};
// Indexed by Fighter.move_number, so the order is fixed by the numbers that
// fighter18_command_check hands out. Number 8 is an empty place that keeps the guard counter at 9.
const FighterMove moves[] = {
    fighter_move(move0), fighter_move(move1), fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5), fighter_move(move6), fighter_move(move7), FIGHTER_NO_MOVE,     fighter_move(move9)};

// The computer's answers: moves 0, 5 and 6 wait for no shot out, the supers for the meter.
const uint8_t cpu_ready[] = {READY_NO_SHOT,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK,
                             READY_NO_SHOT | READY_SUPER,
                             READY_NO_SHOT | READY_SUPER,
                             READY_ANY_TIME};
ModuleTableLog cpu_ready_log{"fighter 18's computer answers", 0};

// ---------------------------------------------------------------- throws

void turn_with_victim(Fighter* fighter) {
    fv(fighter)->faces_right ^= 1;
    fv(fighter)->opponent_on_right ^= 1;
}
void ground_throw_start(Fighter* fighter) {
    go(fighter, 1);
    if (fv(fighter)->throw_kind) turn_with_victim(fighter);
    anim_set_fighter(fighter, 2, fv(fighter)->throw_kind ? 1 : 0);
}
// The cue is tested before the animation is stepped, so the grab happens on the frame after cue 1
// appears, and the animation is not advanced on that frame. Kind 0 adds light sparks and the other
// ground kind does not.
void ground_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 1) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    if (f->throw_kind == 0) {
        effect_hit_sparks_light(fighter, -53, 72);
        throw_grab(fighter, 35);
    } else {
        throw_grab(fighter, 36);
    }
}
void ground_throw_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    if (fv(fighter)->throw_kind) turn_with_victim(fighter);
    fighter_return_to_stand(fighter);
}
void air_throw_fall(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    fighter_return_to_stand(fighter);
}
const FighterRoutine ground_throw[] = {ground_throw_start, ground_throw_grab, ground_throw_end};
const FighterRoutine air_throw[] = {fighter_grab_on_cue_4, air_throw_fall};
ModuleTableLog throw_steps_log{"fighter 18's throw steps", 0};

// ---------------------------------------------------------------- intros and the win

void intro_stand(Fighter* fighter) {
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fv(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}

// Against fighter 1: a leaping effect at cue 1 over the opponent's own effect.
void intro1_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 0, 81);
    fighter18_spawn_effect(fighter, 2);
}
void intro1_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        intro_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        fighter18_spawn_effect(fighter, 1);
    }
}
const FighterRoutine intro_against_1[] = {intro1_start, intro1_play};
const FighterRoutine intro_against_22[] = {fighter_pose_anim_80, fighter_intro_step};

// Against fighter 23: the pose waits for the opponent's cue 2, or for the opponent to have left
// its intro (an intro without that cue would otherwise hold the round for ever).
void intro23_first(Fighter* fighter) {
    if (fighter_intros_held()) return;
    if (!fighter_step_to_end(fighter)) return;
    go(fighter, 2);
    anim_set_fighter(fighter, 0, 83);
}
// The opponent's cue is read but left alone, as it belongs to the opponent's own steps. This pose
// keeps animating while it waits.
void intro23_wait(Fighter* fighter) {
    anim_step_fighter(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    if (o->frame_cue != 2 && o->in_intro) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 0, 84);
}
const FighterRoutine intro_against_23[] = {fighter_pose_anim_82, intro23_first, intro23_wait,
                                           fighter_intro_step_free};
void intro41_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 0, 85);
}
const FighterRoutine intro_against_41[] = {intro41_start, fighter_intro_step};
const FighterRoutine intro_plain[] = {fighter_pose_anim_36, fighter_intro_step};
ModuleTableLog intro_log{"fighter 18's intro steps", 0};

void win_choose(Fighter* fighter) {
    go(fighter, 3);
    if (fighter_opponent_is(fighter, 41)) {
        anim_set_fighter(fighter, 0, 86);
        return;
    }
    // Ordinary win poses are animations 44 to 49. A draw of 7, for example, looks up 1 and plays
    // 45.
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log));
}
void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is read before the pose is stepped, so the effect comes one frame after the
    // animation sets it, and clearing it keeps it to one effect.
    if (f->frame_cue == 5) {
        f->frame_cue = 0;
        fighter18_spawn_effect(fighter, 0);
    }
    fighter_step_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_hold};
ModuleTableLog win_steps_log{"fighter 18's win pose", 0};

// ---------------------------------------------------------------- kind 170: effect objects

int32_t scaled(float scale, float pixels) {
    return int32_t(scale * pixels);
}
// The object's place is stored unsigned. Reading it back as signed is needed for the additions and
// left-right comparisons below, since a place can be negative.
int32_t place_x(const ObjectView* o) {
    return int32_t(o->place_x);
}
int32_t place_y(const ObjectView* o) {
    return int32_t(o->place_y);
}
// Whether the owner still plays (routine level 0 or level 1 is 1).
int owner_plays(const FighterView* p) {
    return p->state[0] == 1 || p->state[1] == 1;
}

// Graphics, palette and animation come from the owner, while place and facing come from `at`,
// which may be the opponent. It also moves the object on to effect_main. Callers that want another
// place or depth write it afterwards, because the place is taken here.
void effect_begin(Object* object, Fighter* at, uint32_t animation, uint8_t blend) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->active = 1;
    memset(o->view_reach, 0x20, sizeof o->view_reach);
    fighter_object_take_place(object, at);
    o->faces_right = fv(at)->faces_right;
    fighter_object_animation(object, owner, animation);
    o->blend_source = 4;
    o->blend_destination = blend;
}

// Numbers 0 and 1: a leap with speeds (stored for facing right) under gravity.
void effect_leap(Object* object, int32_t x, int32_t speed_x, int32_t speed_y) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    o->place_x = uint32_t(x);
    o->place_y = uint32_t(fighter_fixed_add(p->y_fixed, fighter_whole_pixels(scaled(p->scale[1], 107.0f))));
    o->effect_speed_x = speed_x;
    o->effect_speed_y = speed_y;
    o->effect_accel_x = 0;
    o->effect_accel_y = -0x4000;
}

void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    Fighter* opponent = fighter_other(owner);
    const FighterView* p = fv(owner);
    switch (o->number) {
    case 0: {
        effect_begin(object, owner, 16, 5);
        o->depth_fixed = fighter_fixed_add(p->depth_fixed, -0x40000);
        const int32_t ahead = fighter_whole_pixels(scaled(p->scale[0], 32.0f));
        effect_leap(object, fighter_fixed_add(p->x_fixed, p->faces_right ? ahead : -ahead), 0x30000, 0x50000);
        return;
    }
    case 1: {
        effect_begin(object, owner, 16, 5);
        o->depth_fixed = fighter_fixed_add(p->depth_fixed, -0x40000);
        // Number 1 starts 64 scaled pixels from the opponent, against the owner's facing, and its
        // negative speed carries it back toward the owner. With the owner at 100 facing right and
        // the opponent at 300, at scale 1, it starts at 236.
        const int32_t back = fighter_whole_pixels(scaled(p->scale[0], 64.0f));
        effect_leap(object, fighter_fixed_add(fv(opponent)->x_fixed, p->faces_right ? -back : back), -0x20000,
                    0x40000);
        return;
    }
    case 2:
        effect_begin(object, opponent, 18, 5);
        return;
    default: // 3, 4, 5
        // The subtraction relies on number being 3, 4 or 5 here. fighter18_effect turns away
        // numbers of 6 and up before the steps run.
        effect_begin(object, owner, effect_animations[o->number - 3], 1);
        return;
    }
}

// The leap's flight, x toward the object's facing.
void effect_fly(ObjectView* o) {
    o->effect_speed_x = fighter_fixed_add(o->effect_speed_x, o->effect_accel_x);
    o->place_x =
        uint32_t(fighter_fixed_add(place_x(o), o->faces_right ? o->effect_speed_x : -o->effect_speed_x));
    o->effect_speed_y = fighter_fixed_add(o->effect_speed_y, o->effect_accel_y);
    o->place_y = uint32_t(fighter_fixed_add(place_y(o), o->effect_speed_y));
}

void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    if (o->number >= 3) {
        obj_step_until_end(object);
        return;
    }
    if (o->number == 2) {
        o->draw_group = 2;
        o->draw_order = int8_t(255);
        if (fighter_intros_held()) return;
    }
    // Stage 1 means the flight is over. The object then stands still without animating until it is
    // out of view, and the substate moves on to the steps that free it.
    if (o->stage != 0) {
        if (!stage_object_in_view(object)) ++o->substate;
        return;
    }
    if (o->number != 2) effect_fly(o);
    if (!stage_object_in_view(object)) {
        o->stage = 1;
    } else if (o->number == 0) {
        // Number 0 comes down when it passes below the floor, or at once if its owner has stopped
        // playing. It is set exactly on the floor line and changes to its landed animation.
        if (!(owner_plays(p) && o->whole_y >= p->floor_y)) {
            o->stage = 1;
            o->place_y = uint32_t(fighter_whole_pixels(p->floor_y));
            fighter_object_animation(object, owner, 17);
        }
    } else if (o->number == 1) {
        // Number 1 ends on coming within 72 scaled pixels of its owner. With the owner at 100
        // facing right and a start at 236, it flies 2 pixels a frame and ends on reaching 172,
        // after 32 frames.
        const int32_t reach = fighter_whole_pixels(scaled(p->scale[0], 72.0f));
        const int beyond = p->faces_right ? place_x(o) > fighter_fixed_add(p->x_fixed, reach)
                                          : place_x(o) < fighter_fixed_add(p->x_fixed, -reach);
        if (!(owner_plays(p) && beyond)) ++o->substate;
    } else if (!(owner_plays(p) && !fighter_object_animation_ended(object))) {
        ++o->substate;
    }
    anim_step_object(object);
}

const ObjectStepTable effect_steps = {effect_init, effect_main, obj_next_level, obj_free};
ModuleTableLog effect_log{"fighter 18's effect objects", 0};
ModuleTableLog effect_numbers_log{"fighter 18's effect numbers", 0};

// Bad numbers are refused here because the steps index a table with them. The early returns freeze
// the object for that frame: during a super flash for every number, and while the intros are held
// for number 1. Number 2 makes its own held-intro test in effect_main.
void fighter18_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (o->number >= EFFECT_COUNT) {
        fighter_table_index_refused(&effect_numbers_log, o->number, EFFECT_COUNT, "nothing runs");
        return;
    }
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0x20u, 1});
    if (fighter_flash_holds(owner)) return;
    if (o->number == 1 && fighter_intros_held()) return;
    obj_run_step_table(&effect_steps, object, &effect_log);
}

// ---------------------------------------------------------------- kind 171: geysers and the projectile

ModuleTableLog shot_log{"fighter 18's shots", 0};

void shot_look(Fighter* shot, Fighter* owner) {
    fighter_shot_take_look(shot, owner);
    fv(shot)->active = 1;
    fighter_shot_glow(shot, 0x10);
}

// The geyser, further out by 40 for each one the super has made.
void geyser_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, owner, 1 + fighter_strength_index(shot, &strength_log));
    s->faces_right = p->faces_right;
    // With scale 1 and a count of 1 this is 40 + 48 = 88 pixels out, and with a count of 2 it is
    // 128. The 48 follows the owner's scale but the 40 does not.
    const int32_t out = fighter_whole_pixels(40 * p->fighter18_geysers + scaled(p->scale[0], 48.0f));
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right == 1 ? out : -out);
    s->y_fixed = p->y_fixed;
    shot_look(shot, owner);
    // Doubled after shot_look, so that the factor applies to the finished look. The distance above
    // was worked out from the owner's own scale and is not affected.
    s->scale[0] *= 2.0f;
    s->scale[1] *= 2.0f;
    effect_impact_pair(owner, 0, 0);
}
// Leaving the view, an owner that no longer plays, or the end of the animation moves the geyser on
// to geyser_end. A hit freeze holds all of this, animation included.
void geyser_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot) || !owner_plays(fv(owner)) || fighter_animation_ended(shot))
        ++s->state[0];
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// A geyser cut short still plays its animation out, but marked spent on each frame so that it
// deals no further hit. Its place in the shot count is given back when the animation has ended.
void geyser_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (!fighter_animation_ended(shot)) {
        s->attack_spent = 1;
    } else {
        ++s->state[0];
        s->active = 0;
        fighter_shot_release(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void projectile_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, owner, 7 + fighter_strength_index(shot, &strength_log));
    s->faces_right = p->faces_right;
    if (s->attack_strength <= 2) {
        s->accel_x = 0;
        s->speed_x = projectile_speeds[s->attack_strength];
    }
    const int32_t ahead = fighter_whole_pixels(scaled(p->scale[0], 57.0f));
    // Speeds are loaded for facing right, so the sign change must follow the load. With scale 1
    // and the owner at 200, the projectile starts at 257 facing right or at 143 facing left.
    if (p->faces_right == 0) {
        s->speed_x = -s->speed_x;
        s->accel_x = -s->accel_x;
        s->x_fixed = fighter_fixed_add(p->x_fixed, -ahead);
    } else {
        s->x_fixed = fighter_fixed_add(p->x_fixed, ahead);
    }
    s->y_fixed = p->y_fixed;
    shot_look(shot, owner);
}
// Travels along x alone, 3, 4 or 5 pixels a frame by strength. Out of view it is made inactive and
// moved on to projectile_end.
void projectile_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
        s->active = 0;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// Its end: the count given back (to the opponent when it took the shot over), then the burst.
void projectile_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // state[1] tells the first pass from the later ones. The first gives the count back and starts
    // animation 12, and the later ones play that out, so the count is returned once.
    if (s->state[1] != 0) {
        shot_play_out(object);
        return;
    }
    s->state[1] = 1;
    fighter_shot_release(shot);
    fighter_shot_animation(shot, fighter_shot_owner(shot), 12);
}

// state[0] picks the entry: setup, main, end, free. The main routines move on by adding 1 to it,
// so the order of entries matters.
const ObjectStepTable geyser_steps = {fighter_shot_init_step<geyser_init>, fighter_shot_step<geyser_main>,
                                      geyser_end, obj_step_free_shot};
const ObjectStepTable projectile_steps = {fighter_shot_init_step<projectile_init>,
                                          fighter_shot_step<projectile_main>, projectile_end,
                                          obj_step_free_shot};

void fighter18_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    obj_run_step_table(fv(shot)->number < PROJECTILE_FIRST ? &geyser_steps : &projectile_steps, object,
                       &shot_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter18_effect}, {SHOT_KIND, fighter18_shot}};

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Object* fighter18_spawn_effect(Fighter* fighter, uint8_t number) {
    if (number >= EFFECT_COUNT) return nullptr;
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, number);
    if (object) view(object)->draw_group = 3;
    return object;
}

Fighter* fighter18_spawn_shot(Fighter* fighter, uint8_t number) {
    return fighter_shot_spawn(fighter, SHOT_KIND, number);
}

void fighter18_setup(Fighter* fighter) {
    fighter_attach_part_kind169(fighter);
}

void fighter18_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The charge is matched by hand and comes before every other command. A match that may not
    // start falls through to the checks below instead of ending the routine.
    if (cmd_match_charge(fighter, move_input(fighter, 2), charge_command) &&
        fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        // Turns toward the opponent at the start, so a rise entered just after the two have
        // changed sides goes the right way.
        f->faces_right = f->opponent_on_right;
        f->move_number = 2;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, move_input(fighter, 2));
        return;
    }
    // Both supers come before the specials. The leap's input ends with the rising kick's full
    // command, so checking the rising kick first would take the input away from the super.
    if (cmd_check_super(fighter, 5, geyser_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 6, leap_command, 1, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 7, rising_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 1, rush_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, jump_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 4)) return;
    cmd_check_counter_attack(fighter, 9);
}

void fighter18_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter18_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter18_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter18_throw_steps(Fighter* fighter) {
    if (fv(fighter)->throw_kind == 2)
        fighter_run_table(air_throw, fv(fighter)->state[3], &throw_steps_log, fighter);
    else
        fighter_run_table(ground_throw, fv(fighter)->state[3], &throw_steps_log, fighter);
    // Runs after whichever step ran, so the victim is placed by the thrower's position and
    // animation as they stand at the end of this frame.
    throw_place_victim(fighter);
}

void fighter18_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // The opponent's character picks the intro. The winner-side test sits in the default case, so
    // against fighters 1, 22, 23 and 41 the answering intro plays even for the winner side.
    switch (fv(fighter_other(fighter))->character) {
    case 1:
        fighter_run_table(intro_against_1, r3, &intro_log, fighter);
        return;
    case 22:
        fighter_run_table(intro_against_22, r3, &intro_log, fighter);
        return;
    case 23:
        fighter_run_table(intro_against_23, r3, &intro_log, fighter);
        return;
    case 41:
        fighter_run_table(intro_against_41, r3, &intro_log, fighter);
        return;
    default:
        if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
            fighter_return_to_stand(fighter);
            return;
        }
        fighter_run_table(intro_plain, r3, &intro_log, fighter);
        return;
    }
}

void fighter18_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter18_descriptor =
    FIGHTER_DESCRIPTOR(18, fighter18_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter18_module = fighter_module(18, &fighter18_descriptor, kinds);
