// Fighter 16: a slide with up to two follow-ups chosen by commands and buttons during it, a
// running grab that holds the opponent, rising and leaping attacks, a somersault kick, a slide
// and leap with an extra attack, a super whose shot rides with the fighter and a super whose
// finish depends on how often the player changed buttons during it. Its body parts and its two
// shots are fighter 37's kinds, made through fighter 37's spawners; this module counts its shots
// itself, once one was made.
#include "game/fighters/modules/fighter16.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter17.h"
#include "game/fighters/modules/fighter37.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"

namespace {

// Values of Fighter.fighter16_next, the one remembered follow-up request of a slide. NEXT_OTHER
// comes from a kick press in the light slide's second stage, but also from back_command, which is
// done with a punch, so it doesn't mean a kick was pressed. NEXT_NONE doubles as the test that a
// new request may still be stored.
enum : uint8_t { NEXT_NONE = 0, NEXT_PUNCH = 1, NEXT_OTHER = 255 };

ModuleTableLog strength_log{"fighter 16's strengths", 0};

// The three-row tables below are indexed with this value without another check, so it has to come
// back as 0, 1 or 2. It is also added to animation numbers, where a larger value would run into
// the next group: 4 + strength uses 4-6, and 7 is already the leap.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data

const uint16_t rise_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};                // 1
const uint16_t leap_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};                        // 2
// Read in two ways: as the command that starts the slide, and, while move 3 is already sliding, as
// the request for its punch follow-up.
const uint16_t slide_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};               // 3
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS}; // 4
const uint16_t riding_command[] = {DOWN,   DOWN_BACK, BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                   PUNCHES}; // 5
// The last three entries are rise_command's whole sequence (forward, down, down-forward with a
// punch). A finished super input therefore satisfies move 1 as well, which is why
// fighter16_command_check has to test this one first.
const uint16_t mash_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                 PUNCHES};                                                     // 6
const uint16_t somersault_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS}; // 8
const uint16_t slide_leap_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS}; // 9
// Starts no move by itself. It is matched only during a slide, on command record 15, to ask for a
// follow-up; the move directory ends at 11.
const uint16_t back_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
                                 PUNCHES}; // 15

// ---------------------------------------------------------------- constant tables

const int32_t launch[][2] = {{0x10000, 0x50000}, {0x18000, 0x70000}, {0x20000, 0x90000}};
// Pairs of forward and upward speed in 16.16 fixed point, by strength. With leap_off's pull of
// 0x8000 (half a unit per frame), the light leap's 8 up gives about 32 frames in the air and, at
// 2.5 forward, about 80 units across; the strong one gives about 40 frames and 120 units.
const int32_t leap[][2] = {{0x28000, 0x80000}, {0x2C000, 0x90000}, {0x30000, 0xA0000}};
// Frames of the grab's run by strength. grab_run leaves only when the count drops below 0, so 32
// allows 33 steps; at 6 units a frame that is at most 198 units for the light grab and 390 for the
// strong one.
const int16_t run_times[] = {32, 48, 64};
const int32_t somersault_fall[] = {-0x6000, -0x4000, -0x2000};
const int32_t slide_leap_slide[] = {0x8000, 0xC000, 0x10000};
const int32_t slide_leap_leap[][2] = {{0x38000, 0x50000}, {0x40000, 0x58000}, {0x48000, 0x60000}};
// The distance from which the far version of a normal is used, by strength. The limit itself
// counts as far: a medium punch at 44 is far, at 43 it is near.
const uint16_t stand_punch_reach[] = {32, 44, 58};
const uint16_t stand_kick_reach[] = {48, 48, 52};
ModuleTableLog reach_log{"fighter 16's normals' reach", 0};

// ---------------------------------------------------------------- small steps

void nudge(Fighter* fighter) {
    fighter_apply_frame_nudge(fighter);
}

// The usual landing with animation (2, n).
void land(Fighter* fighter, uint32_t n) {
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, n);
}

// For the supers the level sits in the same field as a special's strength, since their commands
// are taken with cmd_take_punch_level, so 0-2 here means the first to the third level.
int level_of(Fighter* fighter) {
    return int(strength(fighter));
}

// The parameters run speed x, speed y, acceleration x, acceleration y, while FighterMotion is
// filled speed and acceleration per axis; the reordering happens here. Callers give forward speeds
// as positive and the mirroring afterwards turns them to the fighter's facing, so it must come
// after the motion is set.
void start_with(Fighter* fighter, int32_t speed_x, int32_t speed_y, int32_t accel_x, int32_t accel_y) {
    fighter_set_motion(fighter, FighterMotion{speed_x, accel_x, speed_y, accel_y});
    fighter_mirror_speed_x(fighter);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    // Punches use attacks 0-5, two for each strength with the far one second: a strong punch (2)
    // at distance 60 is past 58 and starts attack 5. Forward with a strong punch replaces this by
    // attack 33 at any distance. The step has already advanced when a strength above 2 returns, so
    // in that case no attack is started here.
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength == 2 && (f->held_for_moves & FORWARD)) {
        fighter_start_attack(fighter, 33);
        return;
    }
    const int far = f->distance >= fighter_table_value(stand_punch_reach, f->attack_strength, &reach_log);
    fighter_start_attack(fighter, 2 * f->attack_strength + (far ? 1 : 0));
}

void stand_kick_choice(Fighter* fighter) {
    // The same scheme as the punches, six numbers higher: a medium kick (1) at distance 40 is
    // below 48 and starts attack 8, the near one. Here the medium button, not the strong one, has
    // the forward version, attack 30.
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        fighter_start_attack(fighter, 30);
        return;
    }
    const int far = f->distance >= fighter_table_value(stand_kick_reach, f->attack_strength, &reach_log);
    fighter_start_attack(fighter, 6 + 2 * f->attack_strength + (far ? 1 : 0));
}

void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The step is advanced only inside this branch. The other path leaves the whole step to
    // fighter_crouch_kick_choice, so a next() in front of both would change its sequence.
    if (f->attack_strength == 2 && (f->held_for_moves & FORWARD)) {
        next(fighter);
        fighter_start_attack(fighter, 31);
        return;
    }
    fighter_crouch_kick_choice(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step};
// The order is standing punch, standing kick, crouching punch, crouching kick, then the air entry.
// The last one carries attack 32, which fighter16_jump_attack_start begins with attack_posture 2
// and which runs until the landing.
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                fighter_air_move_until_landing};
ModuleTableLog ground_log{"fighter 16's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    // One random bit picks both the voice and the wait that goes with it, so the two must change
    // together: 0 plays sound 16 and waits 81, 1 plays sound 17 and waits 47.
    const uint32_t r = matchobj_random() & 1;
    gsnd_fighter_sound(fighter, int(16 + r));
    f->wait_timer = r ? 47 : 81;
    anim_set_fighter(fighter, 2, 0);
}

// Runs once the voice's wait is over: the first animation is played to its end before the closing
// one, 81, which fighter_step_then_stand finishes.
void taunt_after(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 81);
}

// ---------------------------------------------------------------- moves 1 and 10: the rising attack

void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Moves 1 and 10 share these steps. The guard counter ignores the strength table, always rises
    // with 1.5 forward and 7 up, uses its own animation and gains no meter.
    const int counter = f->move_number == 10;
    const uint32_t s = strength(fighter);
    next(fighter);
    // The motion is only stored here; the fighter first moves by it in rise_climb, after the
    // take-off. The forward speeds are whole multiples of the 0x2000 slowdown because rise_climb
    // waits for a speed of exactly 0: 0x10000 takes 8 steps, 0x18000 takes 12 and 0x20000 takes
    // 16.
    start_with(fighter, counter ? 0x18000 : launch[s][0], counter ? 0x70000 : launch[s][1], -0x2000, -0x6000);
    if (!counter) fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, counter ? 84 : 1 + s);
    nudge(fighter);
    effect_dash_dust(fighter, f->faces_right);
}

// Step 1 of the rising attacks: the parts at cue 2, the take-off once the cue is clear.
void rise_take_off(Fighter* fighter, int sound) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    nudge(fighter);
    // Cue 2 is rewritten to 1 so that the part is spawned once even if the frame stays up for
    // several calls. The 1 still counts as set, so the take-off below waits until the animation
    // itself clears the cue.
    if (f->frame_cue == 2) {
        f->frame_cue = 1;
        fighter37_spawn_part(fighter, 0);
    }
    if (f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    effect_jump_dust(fighter);
    // The mashing super borrows this step for its own take-off with sound 0, so that the jump
    // voice isn't played there.
    if (sound) gsnd_common58_61(fighter);
}

void rise_off(Fighter* fighter) {
    rise_take_off(fighter, 1);
}

// Shared by the rising attacks, the strong slide's leap and the top mashing super; it ends when
// the forward speed has run out. The landing result can be ignored because the fighter is still
// going up then: the light attack's 5 up less 8 steps of 0.375 leaves 2. New speeds must keep this
// true, or the floor would be reached in a step that doesn't handle it.
void rise_climb(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    if (fv(fighter)->speed_x == 0) next(fighter);
    anim_step_fighter(fighter);
}

void rise_land(Fighter* fighter) {
    // The landing animations follow the start animations: 1-3 start the attack and 4-6 land it,
    // while the guard counter uses 84 and 85.
    fighter17_land_step(fighter, fv(fighter)->move_number == 10 ? 85 : 4 + strength(fighter));
}

// ---------------------------------------------------------------- move 2: the leap

void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The fighter counts as airborne from the first frame of the leap, before leap_off gives it
    // any speed. The rising attacks differ: they become airborne only at their take-off.
    f->airborne = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 7 + strength(fighter));
    effect_dash_dust(fighter, f->faces_right);
    gsnd_common58_61(fighter);
}

void leap_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    const uint32_t s = strength(fighter);
    start_with(fighter, leap[s][0], leap[s][1], 0, -0x8000);
}

void leap_flight(Fighter* fighter) {
    // Height is moved and tested before the sideways movement, so on the landing frame the fighter
    // doesn't slide on and the landing animation isn't stepped in the same call.
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        land(fighter, 10 + strength(fighter));
        return;
    }
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- moves 3 and 11: the slides

void slide_start(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Both fields must be cleared at the start. fighter16_command_check accepts a follow-up only
    // while nothing is asked and none was used, so values left from an earlier slide would lock
    // this one out or start a follow-up nobody asked for.
    f->fighter16_next = NEXT_NONE;
    f->fighter16_follow_ups = 0;
    // 6.75 units a frame, the same for all strengths. The run steps apply it only on frames whose
    // cue is 1, so the animation decides how far the slide goes.
    f->speed_x = 0x6C000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    effect_slide_dust(fighter, 16);
    anim_set_fighter(fighter, 2, animation);
}

void fighter16_kick_follow_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Reached from step 2 or 3 with the count at 1, so this makes it 2 and closes the chain. The
    // speed is set again from the current facing, since kick_follow_up_flight moves the fighter
    // with it.
    ++f->fighter16_follow_ups;
    go(fighter, 5);
    f->fighter16_next = NEXT_NONE;
    anim_set_fighter(fighter, 2, 22 + strength(fighter));
    f->speed_x = fighter_toward_facing(f->faces_right, 0x6C000);
    f->accel_x = 0;
}

// The slides' shared frame: standing at the animation's end (1), else a step and the nudge.
int slide_frame_ends(Fighter* fighter) {
    // The end is tested before the step, so the last frame is shown for its full time. Callers
    // must return at once on 1, because the fighter has already gone back to standing and any
    // later change would disturb that state.
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return 1;
    }
    anim_step_fighter(fighter);
    nudge(fighter);
    return 0;
}

void slide_light_start(Fighter* fighter) {
    // Move 3 uses 13 and 14 for the light and medium slide; the strong one normally runs as move
    // 11, whose start plays 15 directly.
    slide_start(fighter, 13 + strength(fighter));
}

void slide_light_run(Fighter* fighter) { // move 3 step 1
    FighterView* f = fv(fighter);
    if (slide_frame_ends(fighter)) return;
    if (f->frame_cue == 1) fighter_move_x(fighter);
    // A request may have been stored many frames earlier by fighter16_command_check; it is acted
    // on only at the frame marked 0xFF. Without a request by then, the slide plays on to its end
    // and the fighter stands.
    if (f->frame_cue != 0xFF) return;
    if (f->fighter16_next == NEXT_PUNCH) {
        ++f->fighter16_follow_ups;
        go(fighter, 2);
        f->fighter16_next = NEXT_NONE;
        // The strength is read again here, and the follow-up's command has taken it anew, so a
        // light slide followed by a strong punch motion plays 18 and not 16.
        anim_set_fighter(fighter, 2, 16 + strength(fighter));
        fighter_nudge_forward(fighter, 10);
        gsnd_fighter_sound(fighter, 33);
    } else if (f->fighter16_next == NEXT_OTHER) {
        ++f->fighter16_follow_ups;
        go(fighter, 3);
        f->fighter16_next = NEXT_NONE;
        anim_set_fighter(fighter, 2, 19 + strength(fighter));
        gsnd_fighter_sound(fighter, 32);
    }
}

// Steps 2 and 3: the second follow-up asked by a press of either kind.
void slide_light_second(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (slide_frame_ends(fighter)) return;
    const uint16_t pressed = fighter_pressed_word(fighter) & (PUNCHES | KICKS);
    // The first press wins and is kept until a cue allows it, so pressing early works. If a punch
    // and a kick arrive on the same frame the punch is chosen.
    if (pressed && f->fighter16_next == NEXT_NONE)
        f->fighter16_next = (pressed & PUNCHES) ? NEXT_PUNCH : NEXT_OTHER;
    // The count is 1 while the first follow-up plays and 2 after the second began, so this line is
    // what limits a slide to two follow-ups, although step 3 can be entered as either the first or
    // the second.
    if (!f->frame_cue || f->fighter16_follow_ups != 1) return;
    if (f->fighter16_next == NEXT_PUNCH) {
        // Steps 2 and 3 share this routine, so the step number tells which follow-up is playing.
        // From step 2 a punch leads to step 3's attack; from step 3 it leads to the finisher in
        // step 4. A kick leads to step 5 from both.
        if (f->state[3] == 2) {
            go(fighter, 3);
            anim_set_fighter(fighter, 2, 19 + strength(fighter));
            fighter_nudge_forward(fighter, 29);
        } else {
            go(fighter, 4);
            f->hits_any_frame = 1;
            // Clears the result of the hit before, so the finisher is judged as an attack of its
            // own.
            f->connected = 0;
            anim_set_fighter(fighter, 2, 25 + strength(fighter));
        }
        f->fighter16_next = NEXT_NONE;
        f->fighter16_follow_ups = 2;
    } else if (f->fighter16_next == NEXT_OTHER) {
        fighter16_kick_follow_up(fighter);
    }
}

void kick_follow_up_off(Fighter* fighter) { // step 5
    FighterView* f = fv(fighter);
    // The animation is stepped only while the cue is clear, and the cue is tested again straight
    // after, so the take-off happens in the same call that reaches the marked frame.
    if (!f->frame_cue) anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    effect_jump_dust(fighter);
    // The flight is timed, not ended by a floor test. The count ends it when it falls below 0, so
    // 16 gives 17 moves of 6.75 units, about 115 units in all.
    f->action_timer = 16;
    fighter_nudge_forward(fighter, 20);
}

void kick_follow_up_flight(Fighter* fighter) { // step 6
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // There is no vertical movement in this step, so the end of the count stands in for a landing:
    // the fighter is put on the floor and made grounded here. Leaving out either would carry an
    // airborne fighter into the closing step.
    if (--f->action_timer < 0) {
        next(fighter);
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        effect_impact_small(fighter, 0, 0);
        // Cuts the held frame's remaining time to one, so the step right after it moves on to the
        // landing part of the same animation.
        f->frame_timer = 1;
        anim_step_fighter(fighter);
        return;
    }
    // Only cued frames advance. The first frame without a cue is held until the count runs out,
    // which fits the pose to the length of the flight.
    if (f->frame_cue) anim_step_fighter(fighter);
}

void slide_heavy_start(Fighter* fighter) {
    slide_start(fighter, 15);
    nudge(fighter);
}

void slide_heavy_run(Fighter* fighter) { // move 11 step 1
    FighterView* f = fv(fighter);
    if (slide_frame_ends(fighter)) return;
    if (f->frame_cue == 1) fighter_move_x(fighter);
    // Any stored request will do here, unlike in the light slide. During move 11 only back_command
    // can store one, and it is stored as NEXT_PUNCH.
    if (f->frame_cue != 0xFF || f->fighter16_next == NEXT_NONE) return;
    ++f->fighter16_follow_ups;
    go(fighter, 2);
    f->fighter16_next = NEXT_NONE;
    anim_set_fighter(fighter, 2, 86);
    fighter_nudge_forward(fighter, 10);
}

void slide_heavy_second(Fighter* fighter) { // move 11 step 2: a punch with forward alone held
    FighterView* f = fv(fighter);
    if (slide_frame_ends(fighter)) return;
    // The other directions must be free: holding down-forward fails the comparison with FORWARD.
    // The request is kept until the cue, so the punch may be pressed before the frame on which the
    // leap can start.
    if ((fighter_pressed_word(fighter) & PUNCHES) && (f->held_for_moves & DIRECTIONS) == FORWARD &&
        f->fighter16_next == NEXT_NONE)
        f->fighter16_next = NEXT_PUNCH;
    if (!f->frame_cue || f->fighter16_follow_ups != 1 || f->fighter16_next == NEXT_NONE) return;
    go(fighter, 3);
    f->fighter16_next = NEXT_NONE;
    // The count isn't tested again in this move after this point, but fighter16_command_check
    // reads it, and at 2 it takes no more slide requests.
    f->fighter16_follow_ups = 2;
    anim_set_fighter(fighter, 2, 87);
    fighter_nudge_forward(fighter, 29);
}

void slide_heavy_rise(Fighter* fighter) { // move 11 step 3
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->airborne = 1;
    effect_jump_dust(fighter);
    gsnd_common58_61(fighter);
    // 4 forward with a slowdown of 0.5 reaches exactly 0 after 8 steps, which is what rise_climb
    // in the next step waits for. The upward speed is then still 4 of its 7, so the fall is left
    // to slide_heavy_land.
    start_with(fighter, 0x40000, 0x70000, -0x8000, -0x6000);
}

void slide_heavy_land(Fighter* fighter) {
    fighter17_land_step(fighter, 88);
}

// ---------------------------------------------------------------- move 4: the running grab

void grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = run_times[strength(fighter)];
    f->speed_x = 0x60000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 28 + strength(fighter));
}

void grab_off(Fighter* fighter) {
    // The run begins once the cue is clear, so a cue on the opening frames works as the wind-up.
    // The slide dust is made once, on the frame that changes the step.
    if (!fv(fighter)->frame_cue) {
        next(fighter);
        effect_slide_dust(fighter, 16);
    }
    anim_step_fighter(fighter);
}

void grab_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    // Only the whole units of the positions are compared, without regard to height or to which
    // side the opponent is on. The limits are exclusive: 63 apart starts the reach, 64 keeps
    // running.
    const int apart = int(fv(fighter_other(fighter))->x_fixed >> 16) - int(f->x_fixed >> 16);
    if (apart > -64 && apart < 64) {
        go(fighter, 4);
        anim_set_fighter(fighter, 2, 34 + strength(fighter));
        nudge(fighter);
        return;
    }
    // Tested after the distance, so coming into range on the very last frame of the run still
    // starts the reach and not the miss.
    if (--f->action_timer < 0) { // the run ended: its miss
        go(fighter, 3);
        anim_set_fighter(fighter, 2, 31 + strength(fighter));
    }
}

void grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected) {
        // connected holds more than yes or no: 0 is no contact yet, values from 0x80 up mean the
        // attack was guarded, and the rest are a hit. Only a hit starts the hold, so the guarded
        // case must be tested first.
        if (f->connected >= 0x80) { // guarded
            go(fighter, 5);
            anim_set_fighter(fighter, 2, 37 + strength(fighter));
        } else {
            go(fighter, 6);
            anim_set_fighter(fighter, 2, 40 + strength(fighter));
            throw_hold_start(fighter, fighter_other(fighter));
        }
    } else if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
    } else {
        anim_step_fighter(fighter);
    }
    nudge(fighter);
}

void grab_guarded(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    nudge(fighter);
}

void grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    nudge(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // The cue is used up here because grab_finish reads the same field: an old value of 1 or 2
    // would spawn a piece there too early.
    f->frame_cue = 0;
    fighter37_spawn_piece(fighter, 0, -34, 124);
    throw_grab(fighter, 111 + strength(fighter));
}

void grab_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    nudge(fighter);
    // Each cue is cleared after use, so a frame that lasts several calls makes one piece. The two
    // cues place their pieces at different points of the same animation.
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        fighter37_spawn_piece(fighter, 0, -50, 108);
    } else if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter37_spawn_piece(fighter, 0, -18, 116);
    }
}

template <FighterRoutine STEP> void placing(Fighter* fighter) {
    // The victim is placed after the step, so it follows the position and animation frame the
    // fighter has in this very call. Placed before it, the victim would trail one frame behind
    // during the hold.
    STEP(fighter);
    throw_place_victim(fighter);
}

// ---------------------------------------------------------------- move 7: the thrown flame

void flame_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 63);
}

// A shot of fighter 16's is counted once it was made: with the pool full nothing is counted, so
// the count falls back to 0 with its last shot.
void count_shot(Fighter* fighter, Fighter* shot) {
    FighterView* f = fv(fighter);
    // The count stops at 255, so that it can't wrap to 0 and look as if no shot were out.
    if (shot && f->projectiles < 0xFF) ++f->projectiles;
}

void flame_throw(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The mark is read after the animation step, so the shot is made on the same call that reaches
    // the marked frame. Advancing the step keeps the mark from making a second one.
    if (!fv(fighter)->frame_mark) return;
    next(fighter);
    count_shot(fighter, fighter37_spawn_shot_kind155(fighter, 1));
}

// ---------------------------------------------------------------- move 8: the somersault kick

void somersault_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    FighterView* o = fv(fighter_other(fighter));
    // The opponent's juggle count is reset only if its free time is running; otherwise the count
    // it has already built up stays in force against this kick.
    if (o->juggle_free_time) {
        o->juggle_free_time = 0;
        o->juggle_count = 0;
    }
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 64 + strength(fighter));
    f->accel_x = 0;
    // Keeps a strength above 2 from reading past the three rows of somersault_fall. The speeds
    // then keep whatever they held before.
    if (f->attack_strength > 2) return;
    f->speed_x = 0x40000;
    f->speed_y = 0x40000;
    f->accel_y = somersault_fall[f->attack_strength];
}

void somersault_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    nudge(fighter);
    // The take-off happens on cue 2, which is turned into 1 so that its dust and voice come once.
    // The step itself goes on only when the animation clears the cue, so the fighter is airborne
    // for a while before any movement starts.
    if (f->frame_cue == 2) {
        f->frame_cue = 1;
        f->airborne = 1;
        effect_jump_dust(fighter);
        gsnd_common58_61(fighter);
    }
    if (f->frame_cue == 0) next(fighter);
}

// Steps 2 and 3 jump straight to the closing step 6 through this, skipping the steps meant for
// stronger kicks. Each strength has its own landing animation: 70 light, 71 medium and 72 strong.
void fighter16_land(Fighter* fighter, uint32_t animation) {
    go(fighter, 6);
    land(fighter, animation);
}

void somersault_turn(Fighter* fighter) { // step 2
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    // The light kick is over after this one turn and just waits for the floor. The others test no
    // landing in this step and go on at the animation's end with almost no pull, 0.0625 a frame,
    // so that they float into the second kick.
    if (f->attack_strength == 0) {
        if (fighter_landed(fighter)) fighter16_land(fighter, 70);
        return;
    }
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->accel_y = -0x1000;
    anim_set_fighter(fighter, 2, f->attack_strength == 1 ? 67 : 68);
}

void somersault_second(Fighter* fighter) { // step 3
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    if (f->attack_strength == 1) {
        if (fighter_landed(fighter)) {
            fighter16_land(fighter, 71);
            return;
        }
        // The medium kick's float ends at this cue, where the pull becomes 0.375. The cue is
        // cleared so that the change is made once; the landing test above ends the step.
        if (f->frame_cue) {
            f->frame_cue = 0;
            f->accel_y = -0x6000;
        }
        return;
    }
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    // Only the strong kick gets here, for its third attack. The old hit result is cleared so that
    // this attack counts anew, and the pull is doubled to 0.125 until somersault_drop makes it
    // 0.375.
    f->connected = 0;
    f->accel_y = -0x2000;
    anim_set_fighter(fighter, 2, 69);
}

// Waits for the marked frame and then pulls the fighter down faster; the landing is left to step
// 5, as no floor test is made here.
void somersault_drop(Fighter* fighter) { // step 4
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_mark) return;
    next(fighter);
    fv(fighter)->accel_y = -0x6000;
}

void somersault_fall_step(Fighter* fighter) { // step 5
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land(fighter, 72);
}

// ---------------------------------------------------------------- move 9: the slide and leap

void slide_leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fv(fighter_other(fighter))->juggle_free_time = 0;
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 73 + strength(fighter));
    f->fighter16_extra = 0;
    // Stored as a plain forward speed without mirroring, because this move's steps go through
    // fighter_move_facing. Using start_with here would mirror the speed on top of that.
    f->speed_x = slide_leap_slide[strength(fighter)];
    f->accel_x = f->accel_y = f->speed_y = 0;
}

// The extra attack asked for while the cue is set: a computer of level 20 or more, a human's
// kick pressed this frame.
void ask_extra(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) return;
    const int asks = f->computer ? f->level >= 20 : (fighter_pressed_by_position(fighter) & KICKS) != 0;
    // Set and never cleared until the next slide_leap_start, so one press on any cued frame is
    // enough. slide_leap_flight looks at it only when its animation has ended.
    if (asks) f->fighter16_extra = 1;
}

void slide_leap_slide_step(Fighter* fighter) { // step 1
    FighterView* f = fv(fighter);
    ask_extra(fighter);
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
    nudge(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
    const uint32_t s = strength(fighter);
    // The slide's slow speed is replaced by the leap's, for the light version 3.5 forward and 5 up
    // with a pull of 0.375. The vertical motion had been held at 0 since the start, so the slide
    // stays level until here.
    f->speed_x = slide_leap_leap[s][0];
    f->speed_y = slide_leap_leap[s][1];
    f->accel_x = 0;
    f->accel_y = -0x6000;
}

void slide_leap_flight(Fighter* fighter) { // step 2
    FighterView* f = fv(fighter);
    ask_extra(fighter);
    fighter_move_facing(fighter);
    if (int(f->y) <= int(f->floor_y) - 16) {
        go(fighter, 5);
        f->airborne = 0;
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
        return;
    }
    if (!fighter_step_to_end(fighter)) return;
    // The extra attack is step 3, with the hit result cleared so it can connect after the leap
    // already did. Without it step 3 is skipped for the plain fall, animation 79.
    if (f->fighter16_extra) {
        next(fighter);
        f->connected = 0;
        anim_set_fighter(fighter, 2, 76 + strength(fighter));
        return;
    }
    go(fighter, 4);
    anim_set_fighter(fighter, 2, 79);
}

// Steps 3 and 4: the fall, landing into animation (2, 80); step 3 goes on to the fall's
// animation at its attack's end.
void slide_leap_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (fighter_landed(fighter)) {
        go(fighter, 5);
        land(fighter, 80);
        return;
    }
    anim_step_fighter(fighter);
    // Both steps run this routine, but only step 3 has an attack whose end matters. The landing
    // was tested first, so touching the floor during the extra attack cuts it off and goes
    // straight to animation 80.
    if (f->state[3] == 3 && fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 79);
    }
}

// ---------------------------------------------------------------- move 5: the riding shot

void riding_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->plain_hit = 1;
    fighter_meter_pay_super(fighter);
    // Only the third level differs at the start, in both its part and its animation; the first two
    // levels look alike until after the flash.
    const int top = level_of(fighter) == 2;
    fighter37_spawn_part(fighter, top ? 3 : 1);
    anim_set_fighter(fighter, 2, top ? 44 : 43);
}

// The flash of supers 5 and 6 (step 1) and its end by time (step 2).
void super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        next(fighter);
        // Raised here and lowered in super_flash_over. The two steps have to follow each other in
        // the move directory, as nothing else in the move clears the flag.
        f->super_flash = 1;
        f->action_timer = 50;
        effect_super_flash(fighter, -32, 101);
    }
    anim_step_fighter(fighter);
}

// 1 on the frame the flash ended.
int super_flash_over(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The count starts at 50 and ends on reaching 0, so the call that returns 1 is the fiftieth.
    // On that call the step has already advanced, and the caller only sets up what comes after the
    // flash.
    if (--f->action_timer > 0) return 0;
    next(fighter);
    f->super_flash = 0;
    return 1;
}

void riding_flash_end(Fighter* fighter) {
    if (!super_flash_over(fighter)) return;
    hit_set_stop_long(fighter);
    // Sets the limit riding_hold counts down from. It reuses the timer of the flash, so it must be
    // written after super_flash_over has finished with it.
    fv(fighter)->action_timer = 60;
    anim_set_fighter(fighter, 2, 45 + level_of(fighter));
}

void riding_hold(Fighter* fighter) { // step 3: up to 60 frames while a punch is held
    FighterView* f = fv(fighter);
    // Letting go of the punches or using up the count releases the shot, so a player who holds on
    // gets 60 waiting frames and the release on the next call. Not holding at all releases it at
    // once.
    if ((f->held_for_moves & PUNCHES) && f->action_timer > 0) {
        --f->action_timer;
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter37_spawn_part(fighter, 2);
    anim_set_fighter(fighter, 2, 48 + level_of(fighter));
}

void riding_release(Fighter* fighter) { // step 4
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0xFF) return;
    next(fighter);
    f->frame_cue = 0;
    if (f->attack_strength <= 2) {
        f->speed_x = 0x70000;
        // Takes 0.25 off a speed of 7 on each move, so the slide stops after 28 of them.
        // riding_ride moves only on marked frames, so this can take longer than 28 frames.
        f->accel_x = -0x4000;
        fighter_mirror_speed_x(fighter);
    }
    count_shot(fighter, fighter37_spawn_shot_kind155(fighter, 0));
}

// Whether the riding shot this super made is in its hit stop. Only a shot still in play that
// names this fighter as its owner is waited for: with no shot made (or it already gone) the
// super goes on.
int riding_shot_holds(Fighter* fighter) {
    Fighter* shot = fv(fighter)->newest_shot;
    if (!shot) return 0;
    const FighterView* s = fv(shot);
    // newest_shot alone isn't enough, since the record may belong to another owner or another kind
    // by now. The state test accepts 1 and 2 only, so a freeze left in a free or ending record
    // can't hold the super up.
    if (s->parent != fighter || s->routine != FIGHTER37_RIDING_SHOT_KIND || s->state[0] == 0 ||
        s->state[0] > 2)
        return 0;
    return s->hold_freeze != 0;
}

void riding_ride(Fighter* fighter) { // step 5
    FighterView* f = fv(fighter);
    // Returning before everything else freezes the fighter's animation and movement together with
    // the shot, so the two stay in step when the shot hits.
    if (riding_shot_holds(fighter)) return;
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_mark) {
        fighter_move_x(fighter);
        // Drops the slowdown once the speed is used up; otherwise further moves would push the
        // fighter backwards.
        if (f->speed_x == 0) f->accel_x = 0;
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 6: the mashing super

void mash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The count must start from 0 for each super, since it is only ever added to afterwards and
    // mash_finish compares its total.
    f->fighter16_presses = 0;
    fighter_meter_pay_super(fighter);
    fighter37_spawn_part(fighter, 1);
    anim_set_fighter(fighter, 2, 51);
}

void mash_flash_end(Fighter* fighter) {
    if (!super_flash_over(fighter)) return;
    FighterView* f = fv(fighter);
    f->edge_push_mark = 1;
    hit_set_stop_long(fighter);
    f->action_timer = 60;
    fighter37_spawn_part(fighter, 2);
    anim_set_fighter(fighter, 2, 52 + level_of(fighter));
}

void mash_cue(Fighter* fighter) { // step 4
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    fighter37_spawn_part(fighter, 4);
}

// Doesn't cost a frame: the step advances and step 4's work is done in the same call, still under
// step 3's press counting, so that frame is counted once.
void mash_go(Fighter* fighter) { // step 3: on at once, into step 4
    next(fighter);
    mash_cue(fighter);
}

void mash_strike(Fighter* fighter) { // step 5
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 55 + level_of(fighter));
    nudge(fighter);
}

void mash_finish(Fighter* fighter) { // step 6
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        nudge(fighter);
        if (f->frame_cue == 1) {
            f->frame_cue = 0;
            fighter37_spawn_part(fighter, 5);
        }
        return;
    }
    // Puts the move at step 7 first; the cases below then keep that step or override it. The first
    // level never uses step 7: it either stands up or goes to the pose in step 12.
    next(fighter);
    switch (level_of(fighter)) {
    case 0: {
        // A player needs at least 16 counted frames over steps 3-6; exactly 15 isn't enough. The
        // count for this frame was added before this step ran, so a change on the last frame still
        // helps.
        const int earned = f->computer ? f->level < 10 : f->fighter16_presses > 15;
        if (!earned) {
            fighter_return_to_stand(fighter);
            return;
        }
        go(fighter, 12);
        f->wait_timer = 104;
        anim_set_fighter(fighter, 2, 58);
        return;
    }
    default:
        anim_set_fighter(fighter, 2, level_of(fighter) == 1 ? 59 : 60);
        nudge(fighter);
        // Only a clean hit goes on to the launch. A miss leaves connected at 0 and a guarded
        // attack holds 0x80 or more, and both go to step 11 with the closing animation 89.
        if (f->connected != 1) {
            go(fighter, 11);
            anim_set_fighter(fighter, 2, 89);
        }
        return;
    }
}

void mash_launch(Fighter* fighter) { // step 7
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        nudge(fighter);
        return;
    }
    // The second level ends with this attack. Only the third goes on to the leap in steps 8-10,
    // where 2 forward less 0.125 a step reaches 0 after 16 steps, as rise_climb needs.
    if (level_of(fighter) == 1) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    start_with(fighter, 0x20000, 0x90000, -0x2000, -0x6000);
    anim_set_fighter(fighter, 2, 61);
    nudge(fighter);
}

void mash_off(Fighter* fighter) { // step 8
    rise_take_off(fighter, 0);
}

void mash_land(Fighter* fighter) { // step 10
    fighter17_land_step(fighter, 62);
}

void mash_pose(Fighter* fighter) { // step 12
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The wait set by mash_finish is 104 and ends below 0, so the pose is stepped 105 times before
    // the fighter stands.
    if (--f->wait_timer >= 0) return;
    go(fighter, 11);
    fighter_return_to_stand(fighter);
}

// Steps 3-6 count the frames on which a punch or a kick changed.
template <FighterRoutine STEP> void counting_presses(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Several buttons changing on one frame add one, so the count can't grow faster than the
    // frames. It stops at 255 so that it can't wrap. Counting before the step lets the step see
    // the current total.
    if ((fighter_changed_word(fighter) & (PUNCHES | KICKS)) && f->fighter16_presses < 0xFF)
        ++f->fighter16_presses;
    STEP(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {taunt_start, fighter_wait_timer_step, taunt_after, fighter_step_then_stand};
const FighterRoutine move1[] = {rise_start, rise_off, rise_climb, rise_land, fighter_step_then_stand};
const FighterRoutine move2[] = {leap_start, leap_off, leap_flight, fighter_step_then_crouch};
// Step 2 is the punch follow-up, 3 the other one, 4 the finisher after step 3, and 5-7 the kick
// follow-up. The shared routine in steps 2 and 3 tells them apart by the step number.
const FighterRoutine move3[] = {slide_light_start,     slide_light_run,          slide_light_second,
                                slide_light_second,    fighter_step_until_stand, kick_follow_up_off,
                                kick_follow_up_flight, fighter_step_then_stand};
// Step 3 is the miss, 4 the reach, 5 the guarded end, and 6-7 the hold. grab_run and grab_reach
// choose among them, so the steps don't run in order.
const FighterRoutine move4[] = {
    placing<grab_start>, placing<grab_off>,     placing<grab_run>,  placing<fighter_step_then_stand>,
    placing<grab_reach>, placing<grab_guarded>, placing<grab_hold>, placing<grab_finish>};
const FighterRoutine move5[] = {riding_start, super_flash,    riding_flash_end,
                                riding_hold,  riding_release, riding_ride};
// Step 11 is a common ending: step 10 runs into it, and mash_finish jumps there after a miss or a
// guard. Step 12, the first level's pose, lies behind it and is reached only by go().
const FighterRoutine move6[] = {mash_start,
                                super_flash,
                                mash_flash_end,
                                counting_presses<mash_go>,
                                counting_presses<mash_cue>,
                                counting_presses<mash_strike>,
                                counting_presses<mash_finish>,
                                mash_launch,
                                mash_off,
                                rise_climb,
                                mash_land,
                                fighter_step_then_stand,
                                mash_pose};
const FighterRoutine move7[] = {flame_start, flame_throw, fighter_step_then_stand};
const FighterRoutine move8[] = {somersault_start,        somersault_off,  somersault_turn,
                                somersault_second,       somersault_drop, somersault_fall_step,
                                fighter_step_then_crouch};
// The flight goes to step 3 with the extra attack and to step 4 without it; step 5 is the ending
// for both.
const FighterRoutine move9[] = {slide_leap_start, slide_leap_slide_step, slide_leap_flight,
                                slide_leap_fall,  slide_leap_fall,       fighter_step_then_stand};
// Step 4 is the rising attacks' climb. It works here because step 3 sets a forward speed and
// slowdown that meet at exactly 0.
const FighterRoutine move11[] = {slide_heavy_start,      slide_heavy_run, slide_heavy_second,
                                 slide_heavy_rise,       rise_climb,      slide_heavy_land,
                                 fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 16", 0, 0};
// Move 10, the guard counter, runs move 1's steps.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move8),
                             fighter_move(move9), fighter_move(move1), fighter_move(move11)};

// ---------------------------------------------------------------- the throws

void air_throw_land(Fighter* fighter) {
    // Moves by the speeds already in the record and tests the floor in one call. The landing has
    // no animation of its own: the fighter is set on the floor, made grounded and stands.
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    fighter_return_to_stand(fighter);
}

void throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->throw_kind == 1) { // the kick throw turns round
        // Both flags are turned together, so the fighter faces the other way while the opponent
        // still counts as being in front. throw_end turns the facing back before the fighter
        // stands.
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
        anim_set_fighter(fighter, 2, 82);
        return;
    }
    anim_set_fighter(fighter, 2, 83);
}

void throw_strikes(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int kick = f->throw_kind == 1;
    // The kick throw hits twice, at marks 1 and 2, before the grab that ends it. Each mark is
    // cleared when used, because the frame can stay up for several calls and would otherwise hit
    // on each of them.
    if (kick && f->frame_mark == 1) {
        f->frame_mark = 0;
        throw_hit(fighter, 44);
        effect_impact_large(fighter, 80, 0);
    } else if (kick && f->frame_mark == 2) {
        f->frame_mark = 0;
        throw_hit(fighter, 82);
        effect_impact_pair(fighter, 80, 0);
    }
    // The cue ends this step for both throws. The punch throw has no hits before it, so its cue
    // alone brings throw_grab and the sparks.
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    if (kick) {
        throw_grab(fighter, 71);
        return;
    }
    throw_grab(fighter, 45);
    effect_hit_sparks_light(fighter, -61, 58);
}

void throw_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    if (fv(fighter)->throw_kind == 1) fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

const FighterRoutine air_throw_steps[] = {fighter_grab_on_cue_4, air_throw_land};
const FighterRoutine throw_steps[] = {throw_begin, throw_strikes, throw_end};
ModuleTableLog throw_steps_log{"fighter 16's throw steps", 0};

// ---------------------------------------------------------------- the computer's moves

const uint8_t cpu_ready[] = {
    READY_STOPS_ATTACK | READY_ANY_TIME, // 0
    READY_ANY_TIME,                      // 1
    READY_ANY_TIME,                      // 2
    READY_ANY_TIME,                      // 3
    READY_ANY_TIME,                      // 4
    READY_NO_SHOT | READY_SUPER,         // 5
    READY_NO_SHOT | READY_SUPER,         // 6
    READY_ANY_TIME,                      // 7 (the slide runs instead)
    READY_ANY_TIME,                      // 8
    READY_ANY_TIME,                      // 9
};
ModuleTableLog cpu_ready_log{"fighter 16's computer moves", 0};

// ---------------------------------------------------------------- intro and win

enum : uint8_t { OPPONENT_WHO_STARTS = 0, OPPONENT_WHO_ANSWERS = 17 };

void default_intro_start(Fighter* fighter) {
    // The side that won before skips its intro and stands at once; nothing is spawned for it.
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    fighter37_spawn_part(fighter, 7);
    anim_set_fighter(fighter, 0, 36);
}

void intro_with_part(Fighter* fighter, uint32_t animation) {
    next(fighter);
    fighter37_spawn_part(fighter, 6);
    anim_set_fighter(fighter, 0, animation);
}

void intro_0_start(Fighter* fighter) {
    intro_with_part(fighter, 82);
}

void intro_0_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the intros are held the animation isn't stepped either, so the fighter stays on its
    // current frame and can't run past the cue that starts the voice.
    if (fighter_intros_held()) return;
    if (f->frame_cue == 1) {
        next(fighter);
        gsnd_fighter_table_sound(fighter, 2);
        // A fixed wait, ended when the count reaches 0, so animation 83 starts on the 163rd call
        // of intro_0_wait. The intro against character 17 takes its wait from the sound call
        // instead.
        f->wait_timer = 163;
    }
    anim_step_fighter(fighter);
}

void intro_0_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->wait_timer <= 0) {
        next(fighter);
        anim_set_fighter(fighter, 0, 83);
    }
    anim_step_fighter(fighter);
}

void intro_17_start(Fighter* fighter) {
    intro_with_part(fighter, 80);
}

void intro_17_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (f->frame_mark) {
        next(fighter);
        // The wait is whatever the sound call returns. With 0 or less, intro_17_wait goes on in
        // its first call, so a voice without a length doesn't stall the intro.
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, 3));
    }
    anim_step_fighter(fighter);
}

void intro_17_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->wait_timer <= 0) next(fighter);
    anim_step_fighter(fighter);
}

// The answer waits for the opponent's step 4; it also goes on once the opponent has left its
// intro (a stand-in row, or data that never brings the step), so that the round always starts.
void intro_17_answer(Fighter* fighter) {
    const FighterView* o = fv(fighter_other(fighter));
    // The opponent's step number means something only while it is in its intro, so all three
    // conditions must hold before step 4 is waited for.
    const int opponent_in_intro = o->in_intro && o->state[0] == 1 && o->state[1] == 7;
    if (opponent_in_intro && o->state[3] != 4) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 81);
}

const FighterRoutine default_intro[] = {default_intro_start, fighter_intro_step};
const FighterRoutine intro_against_0[] = {intro_0_start, intro_0_voice, intro_0_wait,
                                          fighter_end_intro_at_end};
const FighterRoutine intro_against_17[] = {intro_17_start, intro_17_voice, intro_17_wait, intro_17_answer,
                                           fighter_end_intro_at_end};
ModuleTableLog intro_steps_log{"fighter 16's intro steps", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t draw = f->win_pose_draw;
    if (draw == 1 || draw == 3 || draw == 5) fighter37_spawn_part(fighter, 6);
    // The remainder keeps the animation within 44-49 whatever was drawn: a draw of 3 gives 47, and
    // 8 gives 46. The part above belongs to the draws 1, 3 and 5.
    anim_set_fighter(fighter, 0, 44 + draw % 6);
}

ModuleTableLog win_steps_log{"fighter 16's win pose", 0};

} // namespace

// ---------------------------------------------------------------- the slots

void fighter16_setup(Fighter* fighter) {
    fighter_attach_part_kind144(fighter);
}

void fighter16_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter16_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // The opponent's character is looked up on every call, not stored at the start, and r3 indexes
    // whichever table it picks. The three tables have different lengths, so the choice must stay
    // the same for the whole intro.
    switch (fv(fighter_other(fighter))->character) {
    case OPPONENT_WHO_STARTS:
        fighter_run_table(intro_against_0, r3, &intro_steps_log, fighter);
        return;
    case OPPONENT_WHO_ANSWERS:
        fighter_run_table(intro_against_17, r3, &intro_steps_log, fighter);
        return;
    default:
        fighter_run_table(default_intro, r3, &intro_steps_log, fighter);
        return;
    }
}

void fighter16_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter16_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 3 is for the usual jump attack. The dive below sets all the levels itself, ending in
    // step 0, so this must come before it.
    go(fighter, 3);
    // The dive is a strong punch with down held in the air. It is marked posture 2, which moves it
    // to the air entry of the normals table, and the earlier hit result is cleared.
    if (!f->attack_is_kick && f->attack_strength == 2 && (f->held_for_moves & DOWN)) {
        f->attack_posture = 2;
        f->connected = 0;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        fighter_start_attack(fighter, 32);
        return;
    }
    fighter_start_normal_attack(fighter);
}

void fighter16_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order decides which move wins when one input fits several, and the first match ends the
    // check. The supers come first: super 6's input ends in the whole of move 1's, so testing move
    // 1 earlier would take the input away from it.
    if (cmd_check_super(fighter, 5, riding_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 6, mash_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 4, grab_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 1, rise_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 8, somersault_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 2, leap_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 9, slide_leap_command, 0, cmd_take_kick_strength)) return;
    // The slides' follow-ups, asked during the slide; they never end the check.
    const int sliding =
        fighter_levels_are(fighter, 0, 7) && f->fighter16_next == NEXT_NONE && f->fighter16_follow_ups == 0;
    CommandInput* back = fighter_move_record(fighter, 15);
    if (sliding && f->move_number == 11) {
        // The record is prepared by hand here because cmd_match is called directly; the flag has
        // to be set before the match.
        back->by_facing = 1;
        if (cmd_match(fighter, back, back_command)) {
            f->fighter16_next = NEXT_PUNCH;
            // Takes the strength of the punch that asked for the follow-up. The slide is still
            // running, but its steps read the strength only when they choose the next animation.
            cmd_take_punch_strength(fighter, back);
        }
    }
    if (sliding && f->move_number == 3) {
        CommandInput* punch = fighter_move_record(fighter, 3);
        punch->by_facing = 1;
        back->by_facing = 1;
        // The forward motion is tried first, so it wins if both would match on one frame. Each has
        // its own command record, 3 and 15, so one motion's progress doesn't disturb the other's.
        if (cmd_match(fighter, punch, slide_command)) {
            f->fighter16_next = NEXT_PUNCH;
            cmd_take_punch_strength(fighter, punch);
        } else if (cmd_match(fighter, back, back_command)) {
            f->fighter16_next = NEXT_OTHER;
            cmd_take_punch_strength(fighter, back);
        }
    }
    if (cmd_check_special(fighter, 3, slide_command, 0, cmd_take_punch_strength)) {
        // The strong slide is a move of its own with other follow-ups. The change has to be made
        // here, right after the command is taken, before the first step runs.
        if (f->attack_strength == 2) f->move_number = 11;
        return;
    }
    if (cmd_check_taunt(fighter, 0)) return;
    cmd_check_counter_attack(fighter, 10);
}

int fighter16_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int ready = fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
    // Row 7 of the ready table is what was tested, and the move is swapped only after it passed.
    // When the answer is no, the planned number stays 7, so the next call tests the same row.
    if (ready && f->move_number == 7) f->move_number = 3;
    return ready;
}

void fighter16_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter16_throw_steps(Fighter* fighter) {
    // Kind 2 is the air throw with its own two steps. The ground throws share one table, where
    // kind 1 is the kick throw and the rest are handled as the punch throw.
    if (fv(fighter)->throw_kind == 2)
        fighter_run_throw_steps(air_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

const FighterDescriptor fighter16_descriptor =
    FIGHTER_DESCRIPTOR(16, fighter16_setup, fighter16_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter16_module = fighter_module(16, &fighter16_descriptor);
