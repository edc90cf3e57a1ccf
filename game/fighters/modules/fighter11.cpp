// Fighter 11: a standing wave that the move waits out (move 10), a rising uppercut (1) and its
// guard-counter twin (13), a hop kick (2) that repeats in the air into a follow-up (11), an air
// hop kick (4), an air dive that hits at most twice (12), a leap with up to three plunging
// punches or a kick-out (14), three supers (5 a travelling wave, 6 a dashing leap, 7 a slide),
// the taunt (3), a held punch throw and a kick throw, three intros and six win poses. Its shots
// are kinds 133 (the super's wave) and 134 (move 10's wave); slot 0 is the engine's part object
// of kind 130.
#include "game/fighters/modules/fighter11.h"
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

// The first two are object kinds, matched against a shot's routine and registered at the end of
// the file. STANDING_WAVE is a variant, counted from 1: fighter11_spawn_projectile(fighter, 4)
// reads entry 3 of shot_kinds and gets kind 134.
enum : uint32_t {
    WAVE_KIND = 133,
    STANDING_WAVE_KIND = 134,
    STANDING_WAVE = 4, // move 10's variant
};
ModuleTableLog strength_log{"fighter 11's strengths", 0};
ModuleTableLog level_log{"fighter 11's super levels", 0};

// ---------------------------------------------------------------- command data and tables

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t list_b[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
// Used by three checks in fighter11_command_check: move 2, its repeat as move 11, and the air move
// 4. Each passes the input of its own move number, so a change to this list alters all three
// moves.
const uint16_t list_c[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_d[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_e[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
// Holds the steps of list_a as its first three directions and those of list_d as its last three,
// so a finished super motion also contains both punch specials. The supers are therefore asked
// first.
const uint16_t list_f[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_g[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_h[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};

const uint16_t stand_punch_reach[] = {32, 44, 68};
const uint16_t stand_kick_reach[] = {48, 48, 54};
// Speeds are 16.16 fixed point, pixels in the upper half: 0x78000 is 7.5. These three tables are
// indexed by strength, light to heavy, so the uppercut rises at 5.0, 6.0 or 7.5.
const int32_t rise_speeds[] = {0x50000, 0x60000, 0x78000};
const int32_t hop_speeds[] = {0x30000, 0x48000, 0x60000};
const int32_t air_hop_added[] = {0xC000, 0x14000, 0x1C000};
const int32_t leap_speeds[] = {0x80000, 0x90000, 0xA0000}; // move 6, x and y alike, by level
const int32_t dive_speeds[] = {0x34000, 0x42000, 0x50000};
// Field order is x speed, x acceleration, y speed, y acceleration. The middle strength leaves the
// ground at 2.0 forward and 7.0 up and loses 0.375 of the upward speed a frame.
const FighterMotion plunge_leaps[] = {
    {0x18000, 0, 0x60000, -0x6000}, {0x20000, 0, 0x70000, -0x6000}, {0x28000, 0, 0x80000, -0x6000}};
const uint32_t shot_kinds[] = {WAVE_KIND, WAVE_KIND, WAVE_KIND, STANDING_WAVE_KIND}; // variants 1-4
ModuleTableLog shot_kinds_log{"fighter 11's shot variants", 0};

// The result is a row from 0 (light) to 2 (heavy), mostly added to the first animation number of a
// move: the heavy hop kick plays 85 + 2 = 87. The three animations of a move must therefore stay
// consecutive.
uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, stand_punch_reach);
}

void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice_forward(fighter, 6, stand_kick_reach, 30);
}

// The kick's step: 2 pixels forward on every cued frame, then the attack's step.
void stand_kick_step(Fighter* fighter) {
    if (fv(fighter)->frame_cue) fighter_nudge_forward(fighter, 2);
    fighter_attack_step(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, stand_kick_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 11's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};

// ---------------------------------------------------------------- shared air steps

// Falling: the heavier pull.
void fall_faster(Fighter* fighter) {
    // Acts only once the vertical speed is negative. The rise keeps the pull its move set, -0x6000
    // for the uppercuts and the plunge, and the fall runs on -0x5000, which is 0.3125 a frame
    // instead of 0.375.
    if (fv(fighter)->speed_y < 0) fv(fighter)->accel_y = -0x5000;
}

// Whether the speed points against the facing (speeds are kept for facing right).
int speed_backward(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // A speed of exactly 0 is not backward for either facing. The dash steps use this to notice
    // that braking has carried the speed past zero, and then they stop the fighter before it
    // slides back.
    return f->faces_right ? f->speed_x < 0 : f->speed_x > 0;
}

// Whether a shot of the fighter's own kinds is still in the shot list.
int own_wave_out(Fighter* fighter) {
    // Walks the linked shot list and stops after SHOT_COUNT entries, so a damaged chain cannot
    // keep the loop running. Either kind counts, as long as its parent is this fighter.
    Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
    for (uint32_t i = 0; shot && i < SHOT_COUNT; ++i) {
        Fighter* s = fighter_as_shot(reinterpret_cast<Object*>(shot));
        const FighterView* sv = fv(s);
        if (sv->parent == fighter && (sv->routine == WAVE_KIND || sv->routine == STANDING_WAVE_KIND))
            return 1;
        shot = reinterpret_cast<Shot*>(sv->next);
    }
    return 0;
}

// ---------------------------------------------------------------- moves 1 and 13: the uppercut

template <uint32_t ANIMATION> void uppercut_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    // The forward speed of 6.0 is for the slide on the ground and is replaced at take-off. The
    // vertical speed is passed back unchanged because the fighter has not left the floor yet.
    fighter_set_motion(fighter, {0x60000, 0, f->speed_y, -0x6000});
    fighter_mirror_speed_x(fighter);
    // Move 1 plays 10, 11 or 12 by strength. Move 13 is instantiated with 0 and plays animation 0
    // whatever the strength, so 0 here doubles as the sign that strength is to be ignored.
    anim_set_fighter(fighter, 2, ANIMATION + (ANIMATION ? strength_of(fighter) : 0));
}

// Slides on cues with bit 7; another cue takes off (move 13 always at 5.0).
template <int COUNTER> void uppercut_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // This test has to come before the one for a plain cue: a slide cue is nonzero too and would
    // otherwise start the jump on the first sliding frame.
    if (f->frame_cue & 0x80) {
        fighter_move_x(fighter);
        return;
    }
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    fighter_mark_jump_start(fighter);
    const int32_t speed_y =
        COUNTER ? 0x50000 : fighter_table_value(rise_speeds, f->attack_strength, &strength_log);
    fighter_set_motion(fighter, {0x18000, 0, speed_y, -0x6000});
    fighter_mirror_speed_x(fighter);
}

// Binds the landing animation at compile time, since a step table entry takes only the fighter: 13
// for move 1 and 1 for move 13.
template <uint32_t N> void air_land_step(Fighter* fighter) {
    fighter11_air_land(fighter, N);
}

// ---------------------------------------------------------------- move 2: the hop kick

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    // Cleared on every new hop kick, so that a repeat asked for during an earlier one cannot turn
    // this landing into move 11.
    f->fighter11_galekick_again = 0;
    anim_set_fighter(fighter, 2, 85 + strength_of(fighter));
}

// Waits for the cue, then leaps at 3.5 forward and 3.0, 4.5 or 6.0 up. With a pull of 0.375 the
// light kick stops rising after 8 frames (3.0 / 0.375) and the heavy one after 16.
void hop_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    fighter_set_motion(
        fighter, {0x38000, 0, fighter_table_value(hop_speeds, f->attack_strength, &strength_log), -0x6000});
    fighter_mirror_speed_x(fighter);
    fighter_mark_jump_start(fighter);
}

// The height is moved and tested first; the sideways step and the animation run only while still
// in the air. On landing the move either recovers with animation 24 or, if fighter11_command_check
// recorded a repeat, becomes move 11.
void hop_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    if (!f->fighter11_galekick_again) {
        anim_set_fighter(fighter, 2, 24);
        return;
    }
    // The hop turns into the follow-up without returning to the stand. The special start is marked
    // before the strength and move number are written, the same order fighter11_command_check
    // uses, and the strength is that of the repeated button, not of the first kick.
    fighter_mark_special_start(fighter);
    f->attack_strength = f->fighter11_galekick_strength;
    f->move_number = 11;
}

// ---------------------------------------------------------------- move 11: the follow-up

void follow_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 66 + strength_of(fighter));
    f->counts_as_crouching = 1;
}

// There are two ways out. Touching the floor during the kick jumps to step 3, the standing
// recovery, and skips the fall; an animation that ends in the air leads to follow_fall with the
// falling animation 51.
void follow_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        go(fighter, 3);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        return;
    }
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 51);
}

void follow_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    f->airborne = 0;
    gsnd_common64_65(fighter);
    fighter_snap_to_floor(fighter);
    // The light follow-up (row 0) ends standing, the medium and heavy ones end crouching. This
    // step leaves the move itself, so the table's last step is reached only from follow_kick.
    if (strength_of(fighter) != 0)
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 4: the air hop kick

void air_hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    f->crouching = 0;
    // The move keeps the arc of the jump it started from. Only when still rising and more than 40
    // pixels above the floor is the pull lightened to 0.15625 a frame, which stretches the arc;
    // otherwise the jump's own pull stays.
    if (f->speed_y > 0 && int32_t(f->y_fixed >> 16) - int32_t(f->floor_y) > 40) f->accel_y = -0x2800;
    if (int8_t(f->direction) < 0) f->speed_x >>= 1; // a back jump's speed halved
    const int32_t added = fighter_table_value(air_hop_added, f->attack_strength, &strength_log);
    // The added speed goes the way the fighter already travels, and toward its facing when it has
    // no sideways speed. Example: a back jump at -0x30000 is halved to -0x18000, and the light
    // kick makes it -0x24000, so it drifts further back.
    const int forward = f->speed_x == 0 ? f->faces_right : f->speed_x > 0;
    f->speed_x = fighter_fixed_add(f->speed_x, forward ? added : -added);
    f->accel_x = 0;
    anim_set_fighter(fighter, 2, 47);
}

// Both axes move before the landing test, so unlike hop_fly the landing frame still travels
// sideways.
void air_hop_fly(Fighter* fighter) {
    fighter_move_x(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 48);
}

// ---------------------------------------------------------------- move 3: the taunt

void taunt_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 9);
}

// ---------------------------------------------------------------- move 10: the standing wave

void wave_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 14);
}

// Lets the wind-up animation run to its end, then loads 60, 61 or 62 by strength; wave_release
// waits for the cue in that one.
void wave_wind_up(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    fv(fighter)->counter_attack_mark = 1;
    anim_set_fighter(fighter, 2, 60 + strength_of(fighter));
}

void wave_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    gsnd_fighter_sound(fighter, 40);
    // Must be cleared before the shot is made: a report left from an earlier wave would end
    // wave_wait on its first frame.
    f->fighter11_waveshot_over = 0;
    fighter11_spawn_projectile(fighter, STANDING_WAVE);
}

// Waits for the wave's end report; with no wave of the fighter's out (none was made, or it was
// freed at once) there is nothing to report, and the move goes on as if it had ended.
void wave_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Either condition ends the wait: the report that standing_wave_end writes, or an empty search
    // of the shot list. The list is walked only while no report has come.
    if (!f->fighter11_waveshot_over && own_wave_out(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 63 + strength_of(fighter));
}

// ---------------------------------------------------------------- move 12: the air dive

void dive_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    // The speed is left unmirrored because both flying steps use fighter_move_facing, which goes
    // toward the facing. The dive starts downward at 3.0 and goes forward at 3.25, 4.125 or 5.0 by
    // strength.
    fighter_set_motion(
        fighter, {fighter_table_value(dive_speeds, f->attack_strength, &strength_log), 0, -0x30000, -0x6000});
    f->fighter11_hits = 0;
    anim_set_fighter(fighter, 2, 82 + strength_of(fighter));
}

// The step argument chooses the recovery: 3 ends the move crouching and 4 ends it standing, by
// position in move12. Bank and number choose the landing animation.
void dive_land(Fighter* fighter, uint8_t step, uint32_t bank, uint32_t n) {
    go(fighter, step);
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    anim_set_fighter(fighter, bank, n);
}

void dive_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The dive advances only on cued frames, so the animation decides when the fighter starts to
    // move.
    if (f->frame_cue) fighter_move_facing(fighter);
    if (fighter_landed(fighter)) {
        // The landing test comes before the hit count below, so connected still being set here
        // means a hit from this very moment, not an earlier one already counted and cleared.
        dive_land(fighter, 3, 2, f->connected ? 77 : 78);
        return;
    }
    if (!f->connected) return;
    ++f->fighter11_hits;
    // Clearing the mark lets the next hit be noticed. The first hit leaves the count at 1 and the
    // attack live; the second brings it to 2 and spends the attack.
    f->connected = 0;
    if (f->fighter11_hits >= 2) f->attack_spent = 1;
}

void dive_drop(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (fighter_landed(fighter)) dive_land(fighter, 4, 0, 17);
}

// ---------------------------------------------------------------- move 14: leap and plunge

enum : uint8_t {
    // These are positions in move14's table, used with go(), so the table and this list must
    // change together. Step 7 has no name because plunge_back_off reaches it with next().
    PLUNGE_AIR = 2,
    PLUNGE_RECOVER = 3,
    PLUNGE_PUNCH = 4,
    PLUNGE_BACK_OFF = 6,
    PLUNGE_BOUNCE = 8,
    PLUNGE_KICK_OUT = 9,
};

void plunge_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    // In this move action_timer is the delay before a kick-out is accepted, counted down in
    // plunge_air, and action_timer_2 is the number of punches left. The flag records that at least
    // one punch was thrown, which decides both the kick-out and the landing.
    f->action_timer = 10;
    f->action_timer_2 = 3;
    f->fighter11_plunge_punch = 0;
    anim_set_fighter(fighter, 2, 36);
}

void plunge_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    fighter_mark_jump_start(fighter);
    fighter_set_motion(fighter, fighter_table_value(plunge_leaps, f->attack_strength, &strength_log));
    fighter_mirror_speed_x(fighter);
}

// The air motion of the leap's steps; on landing fighter11_plunge_land. 1 when it landed.
int plunge_air_motion(Fighter* fighter) {
    fall_faster(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        fighter11_plunge_land(fighter);
        return 1;
    }
    fighter_move_x(fighter);
    return 0;
}

// Reads the buttons while punches are left. A punch is accepted at once; a kick only after 10
// frames without a punch press, and only if no punch has been thrown in this leap. With no punches
// left only the motion runs.
void plunge_air(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer_2 > 0) {
        const uint16_t pressed = fighter_pressed_by_position(fighter);
        if (pressed & PUNCHES) {
            f->fighter11_plunge_punch = 1;
            --f->action_timer_2;
            // No animation is set here. This step does not advance the animation, so plunge_punch
            // carries on the one already loaded: 36 for the first punch, or the one plunge_bounce
            // chose for a later punch.
            go(fighter, PLUNGE_PUNCH);
        } else if (f->action_timer > 0) {
            --f->action_timer;
        } else if ((pressed & KICKS) && !f->fighter11_plunge_punch) {
            go(fighter, PLUNGE_KICK_OUT);
            // All speed is dropped, so the kick-out falls straight down from where the button was
            // pressed.
            fighter_set_motion(fighter, {0, 0, 0, -0x5000});
            gsnd_fighter_sound(fighter, 7);
            anim_set_fighter(fighter, 0, 51);
        }
    }
    // Runs even in the frame that changed the step. If that frame touches the floor,
    // fighter11_plunge_land sets the step again and the landing wins over the punch or kick-out.
    plunge_air_motion(fighter);
}

void plunge_recover(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) fighter_return_to_stand(fighter);
}

// Whether the current frame's attack box touches the hurt box of a shot in play (active, not
// invulnerable, in its main step).
int punch_strikes_a_shot(Fighter* fighter) {
    // An index of 0 means the frame has no attack box, so there is nothing to compare. The loop
    // does not ask who owns a shot; being active, vulnerable and in its main step is enough.
    const uint8_t index = hit_frame_byte(fighter, HIT_FRAME_ATTACK);
    if (index == 0) return 0;
    const uint8_t* row = hit_data_row(fighter, index);
    if (!row) return 0;
    Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
    for (uint32_t i = 0; shot && i < SHOT_COUNT; ++i) {
        Fighter* s = fighter_as_shot(reinterpret_cast<Object*>(shot));
        const FighterView* sv = fv(s);
        if (sv->active && !sv->invulnerable && sv->state[0] == 1 &&
            hit_boxes_touch(fighter, row, s, hit_first_hurt_box(s)))
            return 1;
        shot = reinterpret_cast<Shot*>(sv->next);
    }
    return 0;
}

void plunge_punch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Hitting the opponent and hitting a shot count alike: both throw the fighter upward at 5.5. A
    // punch that meets neither stays in this step and falls until plunge_air_motion lands it.
    if (f->connected || punch_strikes_a_shot(fighter)) {
        go(fighter, PLUNGE_BOUNCE);
        f->speed_y = 0x58000;
    }
    plunge_air_motion(fighter);
}

void plunge_drop(Fighter* fighter) {
    anim_step_fighter(fighter);
    plunge_air_motion(fighter);
}

void plunge_back_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Cued frames hold the fighter in place; only frames without a cue slide.
    if (f->frame_cue) return;
    fighter_move_x(fighter);
    // Braking works against the slide, so different signs mean it is still moving. Facing right it
    // starts at -2.0 and gains 0.125 a frame, reaches 0 after 16 frames, and the signs then agree.
    if ((f->speed_x < 0) != (f->accel_x < 0)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 42);
}

void plunge_face_and_stand(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    // The landing turned the fighter round, so the facing is taken afresh from the opponent's side
    // before it stands.
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
    fighter_return_to_stand(fighter);
}

void plunge_bounce(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // On landing fighter11_plunge_land has already chosen the next step; going on would overwrite
    // it with PLUNGE_AIR.
    if (plunge_air_motion(fighter)) return;
    // With punches left the bounce lasts one frame and returns to plunge_air, still rising. After
    // the third punch the count is 0 and this step stays until the landing.
    if (f->action_timer_2 <= 0) return;
    go(fighter, PLUNGE_AIR);
    f->connected = 0;
    // The count picks the next punch's animation: with 2 left it is 44, with 1 left it is 45.
    anim_set_fighter(fighter, 2, uint32_t(46 - f->action_timer_2));
}

// Moves only vertically and bypasses plunge_air_motion, so its landing never runs
// fighter11_plunge_land. It has its own recovery, which stands up on the fifth frame.
void kick_out(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->action_timer = 5;
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 0, 17);
}

void kick_out_recover(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (--fv(fighter)->action_timer <= 0) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 5: the travelling wave

uint32_t level_of(Fighter* fighter) {
    // For the supers attack_strength holds the level, stored by the take-level callbacks in
    // fighter11_command_check. Reading it through this table yields 0, 1 or 2, which the callers
    // add to animation numbers or use as an index.
    static const uint8_t levels[] = {0, 1, 2};
    return fighter_table_value(levels, fv(fighter)->attack_strength, &level_log);
}

void super_wave_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 28);
}

void super_wave_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is looked at before the animation is stepped, so the flash begins the frame after
    // the cued frame came up. dash_flash works the same way.
    if (f->frame_cue) {
        next(fighter);
        f->action_timer = 50;
        f->super_flash = 1;
        effect_super_flash(fighter, 16, 58);
    }
    anim_step_fighter(fighter);
}

void super_wave_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The count is lowered before the test: from 50 it steps the animation on 49 frames and
    // releases on the 50th. The flash flag set by the step before must be cleared here, as nothing
    // later in the move does it.
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
    anim_set_fighter(fighter, 2, 29);
}

void super_wave_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // Levels 0, 1 and 2 become variants 1, 2 and 3, which all map to kind 133. One more would be
    // variant 4, the standing wave.
    fighter11_spawn_projectile(fighter, uint8_t(level_of(fighter) + 1));
}

// ---------------------------------------------------------------- move 6: the dashing leap

void dash_start(Fighter* fighter) {
    go(fighter, 1);
    // Loads the dash of 8.0 that loses 0.5 a frame, enough for 16 frames. Nothing moves until
    // dash_run; the vertical values are handed back as they were.
    fighter_set_motion(fighter, {0x80000, -0x8000, fv(fighter)->speed_y, fv(fighter)->accel_y});
    fighter_mirror_speed_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 30 + level_of(fighter));
}

void dash_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, 15, 68);
        effect_slide_dust(fighter, 16);
    }
    anim_step_fighter(fighter);
}

void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The order of the cue tests matters. Bit 7 starts the leap, exactly 2 renews the dash at 8.0,
    // another nonzero cue holds the fighter still, and only frames without a cue move it.
    if (f->frame_cue & 0x80) {
        next(fighter);
        const int32_t speed = leap_speeds[level_of(fighter)];
        fighter_set_motion(fighter, {speed, -0x8000, speed, -0x6000});
        fighter_mirror_speed_x(fighter);
        return;
    }
    if (f->frame_cue == 2) {
        // Clearing the cue makes the renewal happen once, so the following frames can brake from
        // the new speed.
        f->frame_cue = 0;
        f->speed_x = 0x80000;
        f->accel_x = -0x8000;
        fighter_mirror_speed_x(fighter);
        return;
    }
    if (f->frame_cue) return;
    // The first frame without a cue ends the flash. Testing the flag keeps the long stop from
    // being set again on later frames.
    if (f->super_flash) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    fighter_move_x(fighter);
    // Once braking has passed zero both values are cleared; with the acceleration left in place
    // the fighter would speed up backward.
    if (speed_backward(fighter)) f->speed_x = f->accel_x = 0;
}

void dash_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The forward part of the leap ends when braking turns the speed round. At level 0, with no
    // cued frames, 8.0 forward is below zero after 17 frames while the upward speed is still 8.0 -
    // 17 x 0.375 = 1.625, so dash_top carries on the rise.
    if (speed_backward(fighter)) {
        next(fighter);
        f->speed_x = f->accel_x = 0;
    } else {
        // The fighter stays on the floor through cued frames, moving forward only, and is marked
        // airborne with its first vertical move.
        if (!f->frame_cue) {
            f->airborne = 1;
            fighter_move_y(fighter);
        }
        fighter_move_x(fighter);
    }
    anim_step_fighter(fighter);
}

void dash_top(Fighter* fighter) {
    fighter_move_y(fighter);
    if (fv(fighter)->speed_y < 0) next(fighter);
    anim_step_fighter(fighter);
}

void dash_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->attacking = 0;
        fighter_land_on_floor(fighter);
    } else if (f->frame_cue) {
        // Returning without a step freezes the animation on its cued frame until the fighter
        // lands. The landing then ends the attack and lets the animation go on.
        return;
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 7: the slide

void slide_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->crouching = 1;
    f->counts_as_crouching = 1;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 33 + level_of(fighter));
}

void slide_flash(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->super_flash = 1;
    effect_super_flash(fighter, -32, 28);
}

void slide_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Here the wait is for the cue to go away. The flash lasts as long as the cued frames, and the
    // first frame without a cue starts the slide.
    if (f->frame_cue) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    f->speed_x = 0x30000; // forward (moved toward the facing)
    f->accel_x = 0;
    effect_slide_dust(fighter, 16);
}

void slide_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->frame_cue = 0;
        // The slide runs at a steady 3.0 until this cue, then loses 0.25 a frame and is used up
        // after 12 frames. The speed is kept unmirrored, so a value below 0 means backward for
        // either facing.
        f->accel_x = -0x4000;
    }
    if (f->speed_x >= 0) fighter_move_x_facing(fighter);
}

void slide_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) fighter_apply_frame_nudge(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The braking begun in slide_run continues here. The sign test stops the movement once the
    // speed has passed zero, though the animation may still be running.
    if (f->speed_x >= 0) fighter_move_x_facing(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move1[] = {uppercut_start<10>, uppercut_rise<0>, air_land_step<13>,
                                fighter_step_then_stand};
const FighterRoutine move2[] = {hop_start, hop_take_off, hop_fly, fighter_step_then_stand};
const FighterRoutine move3[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine move4[] = {air_hop_start, air_hop_fly, fighter_step_then_stand};
const FighterRoutine move5[] = {super_wave_start, super_wave_flash, super_wave_hold, super_wave_release,
                                fighter_step_then_stand};
const FighterRoutine move6[] = {
    dash_start, dash_flash, dash_run, dash_rise, dash_top, dash_fall, fighter_step_then_stand};
const FighterRoutine move7[] = {slide_start, slide_flash, slide_flash_end, slide_run, slide_end};
const FighterRoutine move10[] = {wave_start, wave_wind_up, wave_release, wave_wait, fighter_step_then_stand};
const FighterRoutine move11[] = {follow_start, follow_kick, follow_fall, fighter_step_then_stand};
// dive_fly and dive_drop name steps 3 and 4 by number through dive_land, so the two recoveries
// must keep these places.
const FighterRoutine move12[] = {dive_start, dive_fly, dive_drop, fighter_step_then_crouch,
                                 fighter_step_then_stand};
const FighterRoutine move13[] = {uppercut_start<0>, uppercut_rise<1>, air_land_step<1>,
                                 fighter_step_then_stand};
const FighterRoutine move14[] = {plunge_start,  plunge_leap, plunge_air,      plunge_recover,
                                 plunge_punch,  plunge_drop, plunge_back_off, plunge_face_and_stand,
                                 plunge_bounce, kick_out,    kick_out_recover};

FighterMovesLog moves_log{"fighter 11", 0, 0};
// The position is the move number, so the empty entries at 0, 8 and 9 are needed to keep the later
// moves in place.
const FighterMove moves[] = {FIGHTER_NO_MOVE,      fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3),  fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6),  fighter_move(move7),  FIGHTER_NO_MOVE,
                             FIGHTER_NO_MOVE,      fighter_move(move10), fighter_move(move11),
                             fighter_move(move12), fighter_move(move13), fighter_move(move14)};

// The computer's answers by move; move 0 is answered before the rows (it becomes move 10), and
// move 11 is asked only from move 2, which never holds then.
const uint8_t cpu_ready[] = {
    READY_NEVER, READY_ANY_TIME, READY_ANY_TIME, READY_NEVER, READY_IN_AIR, READY_NO_SHOT | READY_SUPER,
    READY_SUPER, READY_SUPER,    READY_NEVER,    READY_NEVER, READY_NEVER,  READY_NEVER,
    READY_NEVER, READY_NEVER,    READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 11's answers to the computer", 0};

// ---------------------------------------------------------------- throws

// Throw A: the held punch throw.
void hold_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // The hold uses action_timer as a mark that the first hit has been dealt and action_timer_2 as
    // a mark that the hold should end; wait_timer gets the starting value of 180.
    f->action_timer = 0;
    f->action_timer_2 = 0;
    f->wait_timer = 180;
    f->faces_right ^= 1;
    // Flipped together with the facing, so that the two flags keep the same relation to each other
    // after the turn.
    f->opponent_on_right ^= 1;
    anim_set_fighter(fighter, 2, 2);
}

void hold_punches(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    throw_hold_mash_animate(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        // The first hit uses argument 3 and the later ones 2. It is dealt before the health is
        // read, so a hit that brings the opponent to 0 also ends the hold on the same cue.
        throw_hit_no_meter(fighter, f->action_timer ? 2 : 3);
        f->action_timer = 1;
        // The release waits for a cue, so that the hold's last hit is dealt.
        if (fv(other)->health <= 0 || f->action_timer_2) {
            next(fighter);
            f->airborne = 1;
            anim_set_fighter(fighter, 2, 3);
            return;
        }
    }
    // The hold's clock starts only after the first hit. When it runs out it just sets the mark;
    // the cue branch above then deals one more hit and moves on.
    if (f->action_timer && throw_hold_tick(fighter, other)) f->action_timer_2 = 1;
}

void hold_lift(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 4);
        return;
    }
    anim_step_fighter(fighter);
}

void hold_toss(Fighter* fighter) {
    FighterView* f = fv(fighter);
    FighterView* o = fv(fighter_other(fighter));
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // The toss leaves the thrower with no speed and only the pull, so hold_fall drops it straight
    // down to the floor.
    fighter_set_motion(fighter, {0, 0, 0, -0x6000});
    throw_grab(fighter, 1);
    effect_hit_sparks_light(fighter, 28, 70);
    if (o->reaction_extra) o->unread_flag_2 = 0;
}

// The falling step of both throws. They differ only in the landing animation, 5 for the punch
// throw and 8 for the kick throw, and both go on to the last entry of their table.
void throw_fall(Fighter* fighter, uint32_t landing) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, landing);
}

void hold_fall(Fighter* fighter) {
    throw_fall(fighter, 5);
}

// Throw B: the kick throw.
void kick_throw_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 6);
}

void kick_throw_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    effect_hit_sparks_light(fighter, -72, 48);
    // The negative x speed sends the thrower backward, away from its facing, at 3.375 while it
    // rises at 4.0. It is mirrored so that this also holds when facing left.
    fighter_set_motion(fighter, {-0x36000, 0, 0x40000, -0x6000});
    fighter_mirror_speed_x(fighter);
    throw_grab(fighter, 5);
}

void kick_throw_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    // Both conditions must hold before the falling animation is loaded: already moving down, and
    // no more than 80 pixels above the floor.
    if (f->speed_y >= 0 || int32_t(f->y_fixed >> 16) - int32_t(f->floor_y) > 80) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 7);
}

void kick_throw_fall(Fighter* fighter) {
    throw_fall(fighter, 8);
}

const FighterRoutine hold_throw[] = {hold_start, hold_punches, hold_lift,
                                     hold_toss,  hold_fall,    fighter_end_turn_then_stand};
const FighterRoutine kick_throw[] = {kick_throw_start, kick_throw_leap, kick_throw_rise, kick_throw_fall,
                                     fighter_step_then_stand};
ModuleTableLog hold_throw_log{"fighter 11's punch throw", 0};
ModuleTableLog kick_throw_log{"fighter 11's kick throw", 0};

// ---------------------------------------------------------------- intros

void intro_still(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 0);
}

void intro_wait_start(Fighter* fighter) {
    intro_still(fighter);
    fv(fighter)->fighter11_intro_wait = 42;
}

// Counts the wait down (ending at 1 or below: a loaded state can carry 0); 1 when it ran out.
int intro_wait_ran_out(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t was = f->fighter11_intro_wait;
    // A loaded 0 wraps to 255 in the field, but the answer comes from the old value, so the wait
    // still ends. Started at 42 it answers 1 on the 42nd call.
    f->fighter11_intro_wait = uint8_t(was - 1);
    return was <= 1;
}

void intro_first_wait(Fighter* fighter) { // against fighter 28
    // The hold is asked first, so the count stands still while the intros are held. The 42 frames
    // start from the release.
    if (!fighter_intros_held() && intro_wait_ran_out(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 0, 84);
        fv(fighter)->fighter11_intro_wait = 40;
    }
    anim_step_fighter(fighter);
}

// Shared by both special intros. It runs out whatever count the step before stored, 40 against
// fighter 28 or 56 against fighter 38, while animation 84 plays.
void intro_second_wait(Fighter* fighter) {
    if (intro_wait_ran_out(fighter)) next(fighter);
    anim_step_fighter(fighter);
}

void intro_second_animation(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 0, 85);
    }
    anim_step_fighter(fighter);
}

// Animates in place for as long as the intros are held, and loads the wait and the next animation
// in the frame they are released.
void intro_held(Fighter* fighter) { // against fighter 38
    if (fighter_intros_held()) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fv(fighter)->fighter11_intro_wait = 56;
    anim_set_fighter(fighter, 0, 84);
}

const FighterRoutine intro_plain[] = {fighter_plain_intro_start, fighter_intro_step};
const FighterRoutine intro_against_28[] = {intro_wait_start, intro_first_wait, intro_second_wait,
                                           intro_second_animation, fighter_end_intro_at_end};
const FighterRoutine intro_against_38[] = {intro_still, intro_held, intro_second_wait,
                                           fighter_end_intro_at_end};
ModuleTableLog intro_plain_log{"fighter 11's intro", 0};
ModuleTableLog intro_28_log{"fighter 11's intro against fighter 28", 0};
ModuleTableLog intro_38_log{"fighter 11's intro against fighter 38", 0};

// ---------------------------------------------------------------- win poses

void win_start(Fighter* fighter) {
    fighter_next_face_opponent(fighter);
    // The poses keep their own progress in this field while the step stays on win_pose. It must
    // start at 0, or a pose would skip the branch that loads its animation.
    fv(fighter)->fighter11_stage = 0;
}

void win_ready(Fighter* fighter) {
    next(fighter);
}

void win_pose_0(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter11_stage == 0) {
        f->action_timer = 30;
        f->fighter11_stage = 1;
        anim_set_fighter(fighter, 0, 44);
        return;
    }
    // Each time an animation runs out, 88 or 89 is drawn at random, so the pose goes on moving for
    // as long as this step is called.
    if (fighter_animation_ended(fighter))
        anim_set_fighter(fighter, 0, 88 + (matchobj_random() & 1));
    else
        anim_step_fighter(fighter);
    // The pose's end is tied to the timer and not to the animation: 30 calls count down and the
    // next one sets the mark, while the drawing above continues.
    if (f->action_timer <= 0)
        fighter_mark_pose_end(fighter);
    else
        --f->action_timer;
}

void win_pose_plain(Fighter* fighter) { // poses 1, 3, 4 and 5
    FighterView* f = fv(fighter);
    if (f->fighter11_stage == 0) {
        f->fighter11_stage = 1;
        // Animation numbers follow the pose number from 44: pose 1 plays 45 and pose 5 plays 49.
        // The fixed 46 in pose 2 fits the same row.
        anim_set_fighter(fighter, 0, 44u + f->win_pose_draw);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}

void win_pose_2(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->fighter11_stage) {
    case 0:
        f->fighter11_stage = 1;
        anim_set_fighter(fighter, 0, 46);
        return;
    case 1:
        anim_step_fighter(fighter);
        if (!f->frame_cue) return;
        // Moving to stage 2 makes sure the part object is attached once. From then on the pose
        // only plays out and marks its end.
        f->fighter11_stage = 2;
        f->frame_cue = 0;
        fighter_attach_part_kind131(fighter);
        return;
    default:
        fighter_step_mark_pose_end(fighter);
        return;
    }
}

const FighterRoutine win_poses[] = {win_pose_0,     win_pose_plain, win_pose_2,
                                    win_pose_plain, win_pose_plain, win_pose_plain};
ModuleTableLog win_poses_log{"fighter 11's win poses", 0};

void win_pose(Fighter* fighter) {
    fighter_run_table(win_poses, fv(fighter)->win_pose_draw, &win_poses_log, fighter);
}

// The last entry is never left by this table; the chosen pose runs there on every call and counts
// its own stages.
const FighterRoutine win_steps[] = {win_start, fighter_next_unless_slowed, win_ready, win_pose};
ModuleTableLog win_steps_log{"fighter 11's win pose", 0};

// ---------------------------------------------------------------- kinds 133 and 134: the waves

ModuleTableLog wave_log{"fighter 11's wave", 0};
ModuleTableLog standing_wave_log{"fighter 11's standing wave", 0};

// What both waves take at their init, with their hit rows (health) and their boxed animation.
void wave_common_init(Fighter* shot, Fighter* owner, int16_t health, uint32_t animation) {
    FighterView* s = fv(shot);
    // Health serves as the shot's strength in hits. It is written before the box row is selected,
    // the same order wave_main follows after taking a point away.
    s->health = health;
    s->health_shown = health;
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, owner, animation);
    fighter_shot_place(shot, owner, 89.0f, 54.0f);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
}

void wave_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t strength = fighter_strength_index(shot, &strength_log);
    // By level the wave gets 2, 3 or 4 health and animation 3, 4 or 5.
    wave_common_init(shot, owner, int16_t(strength + 2), 3 + strength);
    // In this shot direction holds the last cue seen, so that wave_main can react to a change of
    // cue. It is read after the animation is set, so the first frame does not count as a change.
    s->direction = s->frame_cue;
    s->speed_x = fv(owner)->faces_right ? 0x30000 : -0x30000;
    s->speed_y = 0;
    s->action_timer = 180;
}

void wave_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    // Two early returns come first: a frozen shot and one being rearmed neither move nor lose
    // lifetime in that frame.
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, s->number)) return;
    if (s->direction != s->frame_cue) {
        s->direction = s->frame_cue;
        // Each change of the cue costs one point, so the wave weakens as its animation goes on.
        // The test keeps the health from falling below 0 here.
        if (s->health > 0) {
            --s->health;
            hit_select_box_set_row(shot, s->number);
        }
    }
    if (stage_object_in_view(shot)) {
        // The timer is read before it is lowered, so 180 gives 180 moving frames. The wave also
        // ends when its animation does, or when it leaves the view, where it is made inactive as
        // well.
        if (s->action_timer-- > 0 && !fighter_animation_ended(shot)) {
            anim_step_boxed(reinterpret_cast<Shot*>(shot));
            s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
            return;
        }
    } else {
        s->active = 0;
    }
    ++s->state[0];
    // The substeps are cleared because wave_end takes state[1] equal to 0 as its first call.
    s->state[1] = s->state[2] = s->state[3] = 0;
    // Tells wave_end that the wave ran out here, which selects end animation 9 to 11; with another
    // value it plays 21 to 23.
    s->action_timer_2 = 1;
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}

void wave_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // The first call releases the shot and loads the end animation, and the later ones play it
    // until obj_step_boxed_until_end finishes the step.
    if (s->state[1] != 0) {
        obj_step_boxed_until_end(object);
        return;
    }
    s->state[1] = 1;
    fighter_shot_release(shot);
    s->collides = 2;
    const uint32_t strength = fighter_strength_index(shot, &strength_log);
    fighter_shot_animation(shot, fighter_shot_owner(shot), (s->action_timer_2 == 1 ? 9 : 21) + strength);
}

void standing_wave_init(Fighter* shot, Fighter* owner) {
    const uint32_t strength = fighter_strength_index(shot, &strength_log);
    // Health equals the strength row, so the light wave starts at 0. The animations are 15, 16 and
    // 17, and both speeds are 0 because the wave stays where it was placed.
    wave_common_init(shot, owner, int16_t(strength), 15 + strength);
    fv(shot)->speed_x = fv(shot)->speed_y = 0;
}

void standing_wave_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (s->state[1] != 0 && s->state[2] == 0) { // the first frame of the pause: no step
        s->state[2] = 1;
        s->projectile_wait = 12;
        return;
    }
    if (fighter_shot_rearm(shot, 12, s->number)) return;
    // A special_move_flag on the owner cuts the wave short: it becomes inactive and goes to its
    // end step. The owner may be null, so it is tested first.
    if (owner && fv(owner)->special_move_flag) {
        s->active = 0;
        ++s->state[0];
        return;
    }
    if (fighter_animation_ended(shot)) {
        ++s->state[0];
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void standing_wave_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // The first call only releases the shot and loads no new animation; the current one is stepped
    // from the next call on.
    if (s->state[1] == 0) {
        s->state[1] = 1;
        fighter_shot_release(shot);
        s->collides = 2;
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (!fighter_animation_ended(shot)) return;
    ++s->state[0];
    s->state[1] = 0;
    // This is the report wave_wait looks for, written when the animation has ended, so the
    // fighter's recovery begins as the wave disappears. Nothing is written if the owner is gone.
    if (Fighter* owner = fighter_shot_owner(shot)) fv(owner)->fighter11_waveshot_over = 1;
}

// The entries are taken by state[0]: init, main, end, free. Each step raises state[0] by one when
// it is done, so the order here is the life of the shot.
const ObjectStepTable wave_steps = {fighter_shot_init_step<wave_init>, fighter_shot_step<wave_main>, wave_end,
                                    obj_step_free_shot};
const ObjectStepTable standing_wave_steps = {fighter_shot_init_step<standing_wave_init>,
                                             fighter_shot_step<standing_wave_main>, standing_wave_end,
                                             obj_step_free_shot};

void fighter11_wave(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&wave_steps, object, &wave_log);
}

void fighter11_standing_wave(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&standing_wave_steps, object, &standing_wave_log);
}

const FighterModuleKind kinds[] = {{WAVE_KIND, fighter11_wave},
                                   {STANDING_WAVE_KIND, fighter11_standing_wave}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

Fighter* fighter11_spawn_projectile(Fighter* fighter, uint8_t variant) {
    // Variants count from 1. A 0 would wrap to the largest 32-bit number and fall outside the
    // table, so callers must pass 1 to 4. The result can be null; wave_release ignores it because
    // wave_wait copes with a missing wave.
    const uint32_t kind = fighter_table_value(shot_kinds, uint32_t(variant - 1), &shot_kinds_log);
    Fighter* shot = fighter_shot_spawn(fighter, kind, variant);
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

// The flight of moves 1 and 13 until the floor is reached; n is the landing animation. The pull is
// set before the vertical move, so the first frame with a downward speed already uses the falling
// value.
void fighter11_air_land(Fighter* fighter, uint32_t n) {
    fall_faster(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, n);
}

void fighter11_plunge_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_land_on_floor(fighter);
    // Any punch in the leap, hit or miss, ends in the plain recovery. Without one the fighter
    // turns round and slides before it can stand.
    if (f->fighter11_plunge_punch == 1) {
        go(fighter, PLUNGE_RECOVER);
        anim_set_fighter(fighter, 2, 39);
        return;
    }
    f->faces_right ^= 1;
    go(fighter, PLUNGE_BACK_OFF);
    // The speed is backward relative to the new facing, so the slide carries on in the direction
    // of the leap: after a leap to the right the fighter faces left and still moves right at 2.0.
    f->speed_x = -0x20000;
    f->accel_x = 0x2000;
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 40);
}

void fighter11_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first match wins and returns, so the order is the priority: supers, then ground
    // specials, air specials, the taunt and the guard counter.
    if (cmd_check_super(fighter, 5, list_f, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 6, list_g, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 7, list_h, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 1, list_d, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 10, list_a, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 14, list_e, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 2, list_c, 0, cmd_take_kick_strength)) return;
    // During the hop kick the same kick motion is only recorded, not started; hop_fly reads the
    // record on landing. There is no return here, so the checks below still run.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 2) {
        CommandInput* again = fighter_move_input(fighter, 11);
        again->by_facing = 1;
        // The match stands before the airborne test, so the input is followed whether or not the
        // fighter has left the floor. The air moves 4 and 12 are written the same way.
        if (cmd_match(fighter, again, list_c) && f->airborne) {
            const uint16_t changed = fighter_button_word(f->buttons, 5);
            f->fighter11_galekick_again = 1;
            // With several kicks pressed together the heaviest counts: heavy and light give 2,
            // medium and light give 1.
            f->fighter11_galekick_strength = (changed & HEAVY_KICK) ? 2 : (changed & MEDIUM_KICK) ? 1 : 0;
            cmd_clear_input(again);
        }
    }
    if (cmd_match(fighter, fighter_move_input(fighter, 4), list_c) && f->airborne &&
        cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 4;
        f->attacking = 1;
        cmd_take_kick_strength(fighter, fighter_move_input(fighter, 4));
        return;
    }
    const int32_t height = int32_t(f->y_fixed >> 16) - int32_t(f->floor_y);
    // The dive needs more height when falling: above 64 pixels while rising or level, above 88
    // while coming down. At 70 pixels a rising fighter may dive and a falling one may not.
    if (cmd_match(fighter, fighter_move_input(fighter, 12), list_b) && f->airborne &&
        height > (f->speed_y >= 0 ? 64 : 88) && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 12;
        f->attacking = 1;
        cmd_take_kick_strength(fighter, fighter_move_input(fighter, 12));
        return;
    }
    if (fighter_check_taunt_as_marked(fighter, 3)) {
        f->attacking = 1;
        return;
    }
    cmd_check_counter_attack(fighter, 13);
}

void fighter11_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter11_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number == 0) {
        if (f->projectiles) return 0;
        // The computer's plan is rewritten in place, so the move that follows is the standing
        // wave. It is refused while the fighter's projectiles field is nonzero.
        f->move_number = 10;
        return 1;
    }
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter11_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter11_throw_steps(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // Throw kind 0 is the punch throw and every other value takes the kick throw. The step was
    // read beforehand, so a step change made inside the routine takes effect at the next call.
    if (fv(fighter)->throw_kind == 0)
        fighter_run_table(hold_throw, r3, &hold_throw_log, fighter);
    else
        fighter_run_table(kick_throw, r3, &kick_throw_log, fighter);
    throw_place_thrower(fighter);
}

void fighter11_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // The opponent's character picks the table on every call, and state[3] picks the step in it.
    switch (fv(fighter_other(fighter))->character) {
    case 28:
        fighter_run_table(intro_against_28, r3, &intro_28_log, fighter);
        return;
    case 38:
        fighter_run_table(intro_against_38, r3, &intro_38_log, fighter);
        return;
    default:
        fighter_run_table(intro_plain, r3, &intro_plain_log, fighter);
        return;
    }
}

void fighter11_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

void fighter11_setup(Fighter* fighter) {
    fighter_attach_part_kind130(fighter);
}

const FighterDescriptor fighter11_descriptor =
    FIGHTER_DESCRIPTOR(11, fighter11_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter11_module = fighter_module(11, &fighter11_descriptor, kinds);
