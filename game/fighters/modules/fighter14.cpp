// Fighter 14: a ground and an air shot, a rising attack, a command grab with a diving finish, an
// air attack for the computer, four supers (ground and air shots, a dash across the screen and
// back, a rising super) and the top super, a dash that binds the opponent while an illusion
// strikes from its far side; three throws, an intro and a win pose. Eight followers (kind 135)
// accompany the fighter: byte 12 of its animation frame picks one of fourteen patterns of
// placement and motion, frame by frame. The air shots divide the fighter's speeds by 8, so that
// it hangs in the air while it shoots.
#include "game/fighters/modules/fighter14.h"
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
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The four shot kinds 139 to 142 must stay consecutive and in this order: form_of subtracts
// GROUND_SHOT_KIND to index shot_forms, and companion_shot accepts the range from the first to the
// last of them. The illusion at 143 lies just outside that range, so no companion can take it for
// its shot.
enum : uint32_t {
    FOLLOWER_KIND = 135,
    ECHO_KIND = 136,
    PIECE_KIND = 137,
    COMPANION_KIND = 138,
    GROUND_SHOT_KIND = 139,
    GROUND_SUPER_SHOT_KIND = 140,
    AIR_SHOT_KIND = 141,
    AIR_SUPER_SHOT_KIND = 142,
    ILLUSION_KIND = 143,
};
// Layer values also come straight from the data rows and circle points. layer_rule compares them
// with LAYER_BEHIND alone, so a value other than 4 draws in front of the fighter.
enum : uint32_t {
    FRAME_PATTERN = 12, // the frame byte that picks the followers' pattern
    FRAME_PLACE = 18,   // the frame byte of pattern 4's rows and the companions' picture
    PATTERNS = 14,
    LAYER_BEHIND = 4,
    LAYER_FRONT = 8,
    CIRCLE_ENTRY = 6, // a circle point: dx, dy (16-bit), the layer (a byte), one byte of padding
    AURA_CIRCLE_ROW = 32,
};
// One pixel in the 16.16 fixed point of places, speeds and accelerations: 0x18000 is 1.5 pixels a
// frame, and 0x1000 is a sixteenth of a pixel.
enum : int32_t {
    ONE = 0x10000,
};

ModuleTableLog strength_log{"fighter 14's strengths", 0};
// Takes a fighter or a shot, since shots carry their own attack_strength. The result is added to
// animation numbers and indexes the three-entry shot rows directly, so it has to stay within 0 to
// 2.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
FighterView* opponent(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// The air forms turn to the opponent only in the engine's routine level 2 = 16.
void face_opponent_at_16(Fighter* fighter) {
    if (fv(fighter)->state[2] == 16) face_opponent(fighter);
}
// A positive speed goes forward and a negative one backward, whichever way the fighter faces. The
// facing is read at the moment of the call, so a step that turns the fighter must turn it before
// it sets a speed with this.
int32_t by_facing(Fighter* fighter, int32_t speed) {
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}
// Cues from 0x80 up have the top bit set and mark the main event of a step, such as a take-off or
// a release. Lower nonzero cues are smaller events, which the steps handle and clear apart from
// these.
int high_cue(Fighter* fighter) {
    return fv(fighter)->frame_cue >= 0x80;
}
void set_y_pixels(FighterView* f, int32_t y) {
    f->y_fixed = fighter_whole_pixels(y);
}
// x and accel_x both set toward the facing.
void set_x_motion(Fighter* fighter, int32_t speed, int32_t accel) {
    fv(fighter)->speed_x = by_facing(fighter, speed);
    fv(fighter)->accel_x = by_facing(fighter, accel);
}

// ---------------------------------------------------------------- command data and tables

// Move 6: light punch, light punch, forward, light kick, heavy punch, pressed in that order.
const uint16_t bind_sequence[] = {LIGHT_PUNCH, LIGHT_PUNCH, FORWARD, LIGHT_KICK,
                                  STEP_THEN_BUTTON | HEAVY_PUNCH};
// The directions are the same as in rising_super_command, and the button mask in the last entry
// tells the two apart. The entry marked STEP_THEN_BUTTON is the direction that the button has to
// go with.
const uint16_t shot_super_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                       PUNCHES};
const uint16_t rising_super_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                         KICKS};
const uint16_t dash_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// The last three directions of shot_super_command are this list, with the same buttons. A full
// super input therefore contains this command too, which is why fighter14_command_check tries the
// super first.
const uint16_t rising_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// These are the first three directions of shot_super_command with the same buttons, so this
// command also has to be tested after that super.
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};

// Pixels to the opponent, indexed by strength 0 to 2, where fighter_close_far_choice changes from
// the close form of a standing normal to the far one.
const uint16_t punch_distances[] = {36, 44, 56};
const uint16_t kick_distances[] = {48, 48, 54};
const FighterMotion rising_launches[] = {{0x38000, -0x3000, 0x48000, -0x6800},
                                         {0x50000, -0x5800, 0x7C000, -0x6C00},
                                         {0x78000, -0x6400, 0xB0000, -0x7000}};
const FighterMotion rising_super_launches[] = {{0x70000, -0x5000, 0xA0000, -0x7000},
                                               {0x90000, -0x6000, 0xA0000, -0x7000},
                                               {0xB0000, -0x7000, 0xA0000, -0x7000}};

// ---------------------------------------------------------------- shared helpers of the moves

// Moves and tests the floor; on landing: out of the air with the landing sound, on the floor,
// small impact stars and animation (0, 17); 1 then.
int land_test(Fighter* fighter) {
    // This call is the frame's movement as well as the floor test. A step that uses land_test must
    // not also call fighter_move_and_land_test, or the fighter moves twice in one frame.
    if (!fighter_move_and_land_test(fighter)) return 0;
    FighterView* f = fv(fighter);
    f->airborne = 0;
    gsnd_common64_65(fighter);
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 0, 17);
    return 1;
}
// The landing of the air attacks into their last step: on the floor, out of every attack state,
// animation (2, 42); after a jump of kind 255 a wait of 7 frames.
void air_land_reset(Fighter* fighter, int sound) {
    FighterView* f = fv(fighter);
    // dive_hits passes 0 because land_test has already played the landing sound. dive_after_hits
    // tests the floor with the plain move and passes 1.
    if (sound) gsnd_common64_65(fighter);
    // 3 is the index of the landing wait in dive_steps. Setting it outright lets both flight steps
    // come here, so the number has to change if a step is added to that table.
    go(fighter, 3);
    f->crouching = 0;
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->pressed_saved = 0;
    f->in_chain = 0;
    f->attacking = 0;
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->super_jump_input));
    fighter_reset_action_state(fighter);
    // The wait is worked out before jump_kind is cleared on the next line: a kind of 255 gives 7
    // frames and another kind gives 0. With the two lines swapped the wait would come out as 0 for
    // every jump.
    f->wait_timer = f->jump_kind == 255 ? 7 : 0;
    f->jump_kind = 0;
    anim_set_fighter(fighter, 2, 42);
}
// The air shots' hang: speeds and accelerations each divided by 8.
void slow_air(Fighter* fighter) {
    // Since speeds and accelerations shrink by the same factor, the fighter keeps the shape of its
    // path but covers an eighth of the distance in the same time. A speed_y of 0x40000 with
    // accel_y -0x6800 becomes 0x8000 with -0xD00.
    FighterView* f = fv(fighter);
    f->speed_x = gmath_div(f->speed_x, 8);
    f->accel_x = gmath_div(f->accel_x, 8);
    f->speed_y = gmath_div(f->speed_y, 8);
    f->accel_y = gmath_div(f->accel_y, 8);
}
void stop_x_at_top(FighterView* f) {
    // Up is positive, so a speed_y of zero or below means the rise is over. Callers move the
    // fighter first, which means the x motion of the frame that reaches the top is still applied.
    if (f->speed_y <= 0) {
        f->speed_x = 0;
        f->accel_x = 0;
    }
}
// The step after a rise: the flight with its x stopped at the top; at the cue the next step,
// speed_x / 64 and accel_x the old speed_x / -64, animation (2, animation).
void rise_stop(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    stop_x_at_top(f);
    anim_step_fighter(fighter);
    // The animation was stepped just above, so this is the cue of the frame now showing and the
    // change takes effect in the same frame.
    if (!f->frame_cue) return;
    next(fighter);
    // The old speed is kept because both new values come from it. From 0x40000 they are 0x1000 and
    // -0x1000, so the drift is gone after one frame of acceleration. If stop_x_at_top has already
    // cleared the speed, both are 0.
    const int32_t old = f->speed_x;
    f->speed_x = gmath_div(old, 64);
    f->accel_x = gmath_div(old, -64);
    anim_set_fighter(fighter, 2, animation);
}
// The dive's impact at 32 above the floor: the hit of throw entry `entry`, the impact and its
// sounds, and the rebound's count of 14.
void dive_impact(Fighter* fighter, uint32_t entry) {
    FighterView* f = fv(fighter);
    next(fighter);
    effect_impact_pair(fighter, 0, 32);
    effect_impact_large(fighter, 0, 32);
    f->frame_timer = 1;
    throw_hit(fighter, int32_t(entry));
    anim_set_fighter(fighter, 2, 16);
    // dive_rebound counts this down in the next step, and the two fighters stay in the impact
    // until it runs out.
    f->fighter14_count = 14;
    gsnd_fighter_common_sound(fighter, 52);
    gsnd_fighter_common_sound(fighter_other(fighter), 5);
}
// The rebound once the count runs out: the grab of entry `entry`, both on the floor, the jump
// back.
void dive_rebound(Fighter* fighter, uint32_t entry) {
    FighterView* f = fv(fighter);
    // Until the count runs out the step does nothing else, so neither the animation nor the place
    // changes here. The body below then runs once, because it moves to the next step.
    if (!fighter_count_out(&f->fighter14_count)) return;
    next(fighter);
    throw_grab(fighter, entry);
    fighter_snap_to_floor(fighter);
    fighter_snap_to_floor(fighter_other(fighter));
    anim_set_fighter(fighter, 2, 17);
    // The rebound goes up at 5.94 pixels a frame and back at 2.5, with 0.3125 taken from the rise
    // each frame. It tops out after about 19 frames and is back at the floor after about 38.
    f->speed_y = 0x5F000;
    f->accel_x = 0;
    f->speed_x = by_facing(fighter, -0x28000);
    f->accel_y = -0x5000;
}
// The dive down to 32 above the floor, then the impact.
void dive_down(Fighter* fighter, uint32_t entry) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    // y grows upward, so the limit lies 32 pixels below floor_y: with a floor at 0 the dive goes
    // on while y is above -32 and is then set to exactly -32. The result of the land test is
    // ignored on purpose of this limit, and dive_rebound later puts both fighters back on the
    // floor.
    if (f->y > f->floor_y - 32) {
        anim_step_fighter(fighter);
        return;
    }
    set_y_pixels(f, f->floor_y - 32);
    dive_impact(fighter, entry);
}
// Landing into the next step with the attack over.
void land_then_next(Fighter* fighter) {
    if (land_test(fighter)) {
        next(fighter);
        fv(fighter)->attacking = 0;
    }
    // The animation is stepped on the landing frame too, after land_test has set animation (0,
    // 17), so the landing picture advances at once.
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- normals and the dive

void stand_punch_choice(Fighter* fighter) {
    // The number is the first attack of the group: punches begin at 0 and kicks at 6, which leaves
    // room for three strengths with a close and a far form.
    fighter_close_far_choice(fighter, 0, punch_distances);
}
void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}

// The air attacks' start: halved speeds with a push of 1.0 in x, the hits counted from 0.
void air_hit_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    f->speed_y >>= 1;
    // count_air_hits works up from this, so a start that left the old count standing would cut the
    // attack short.
    f->fighter14_hits = 0;
    f->accel_y = -0x6800;
    // The speed is halved and then moved one pixel further from zero: 0x40000 becomes 0x20000 and
    // then 0x30000. A jump straight up has nothing to halve and gets one pixel a frame backward,
    // against the facing.
    int32_t sx = f->speed_x >> 1;
    if (sx > 0)
        sx += ONE;
    else if (sx < 0)
        sx -= ONE;
    else
        sx = f->faces_right ? -ONE : ONE;
    f->speed_x = sx;
}
// A hit counted: after the third the next step with animation (2, 41); a frame that counts a hit
// does not step the animation.
void count_air_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->connected) {
        anim_step_fighter(fighter);
        return;
    }
    ++f->fighter14_hits;
    // Clearing connected arms the count for the next contact. Left set, the same contact would be
    // counted again on the following frames and the step would end after three frames instead of
    // three hits.
    f->connected = 0;
    if (f->fighter14_hits >= 3) {
        next(fighter);
        anim_set_fighter(fighter, 2, 41);
    }
}
void dive_hits(Fighter* fighter) {
    // land_test has already moved the fighter and set its own landing animation. air_land_reset
    // then replaces that with (2, 42) and jumps to the landing wait, so dive_after_hits is passed
    // over when the floor comes before the third hit.
    if (land_test(fighter)) {
        air_land_reset(fighter, 0);
        return;
    }
    count_air_hits(fighter);
}
void dive_after_hits(Fighter* fighter) {
    if (fighter_move_and_land_test(fighter)) {
        air_land_reset(fighter, 1);
        return;
    }
    anim_step_fighter(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
// A run of three hits goes through the steps in order, while a landing in step 1 or 2 goes
// straight to step 3 through air_land_reset. fighter14_jump_attack_start enters this table by
// setting posture 2.
const FighterRoutine dive_steps[] = {air_hit_start, dive_hits, dive_after_hits,
                                     fighter_air_attack_landing_wait};
ModuleTableLog dive_log{"fighter 14's dive", 0};
void dive_step(Fighter* fighter) {
    fighter_run_table(dive_steps, fv(fighter)->state[3], &dive_log, fighter);
}
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), dive_step};
ModuleTableLog ground_log{"fighter 14's normals", 0};

// ---------------------------------------------------------------- moves 1 and 2: the shots

// Step, and at the cue the shot of kind (counted by the spawner when made).
void shot_at_cue(Fighter* fighter, uint32_t kind) {
    // Stepping first means the cue tested is that of the new frame. The move goes on to its next
    // step even when no shot could be made, so a full shot pool cannot leave the fighter stuck in
    // the release.
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    fighter14_spawn_shot(fighter, kind);
}
void ground_shot_release(Fighter* fighter) {
    shot_at_cue(fighter, GROUND_SHOT_KIND);
}
const FighterRoutine move1[] = {fighter_begin_special_3, ground_shot_release, fighter_step_then_stand};

// The air shots' hang until the cue, then the shot and the recoil backward.
void air_shot_release(Fighter* fighter, uint32_t kind) {
    FighterView* f = fv(fighter);
    // The cue is tested before the animation is stepped, so the shot leaves on the call after the
    // cue's frame came up. A fighter that reaches the floor while it hangs is stopped there but
    // stays in this step until the cue.
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        if (fighter_move_and_land_test(fighter)) {
            fighter_snap_to_floor(fighter);
            fighter_stop(fighter);
        }
        return;
    }
    next(fighter);
    f->frame_cue = 0;
    fighter14_spawn_shot(fighter, kind);
    // These values replace the eighth speeds left by slow_air, so the fighter falls at a normal
    // pace again. It drifts back at one pixel a frame, and the 0x400 of acceleration would bring
    // that to rest after 64 frames.
    set_x_motion(fighter, -ONE, 0x400);
    f->speed_y = 0x38000;
    f->accel_y = -0x3000;
}
void air_shot_start(Fighter* fighter) {
    next(fighter);
    // The hang is set up once here and lasts until the release overwrites the speeds.
    // fighter14_jump_attack_start also calls this step directly for the computer, so it must not
    // depend on a command record.
    slow_air(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 6 + strength(fighter));
}
void air_shot_hang(Fighter* fighter) {
    air_shot_release(fighter, AIR_SHOT_KIND);
}
void air_shot_fall(Fighter* fighter) {
    if (land_test(fighter)) {
        go(fighter, 3);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move2[] = {air_shot_start, air_shot_hang, air_shot_fall, fighter_step_then_stand};

// ---------------------------------------------------------------- move 3 (8, 11) and 14: the rise

void rising_start(Fighter* fighter) {
    // Moves 3, 8 and 11 share this step and its table. The strength picks the launch row and one
    // of the animations 9 to 11, and rising_stop later adds the same strength to 12.
    next(fighter);
    fighter_launch(fighter,
                   fighter_table_value(rising_launches, fv(fighter)->attack_strength, &strength_log));
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 9 + strength(fighter));
    gsnd_fighter_common_sound(fighter, 61);
}
// Step, and at a high cue off the floor (take-off dust, x moved `ahead` pixels toward the
// facing); another cue is cleared.
void take_off_at_high_cue(Fighter* fighter, int32_t ahead) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The high cue is left set when the step changes, because the climb that follows uses it to
    // tell how long to last. Only a lower cue is cleared here.
    if (high_cue(fighter)) {
        next(fighter);
        f->airborne = 1;
        effect_jump_dust(fighter);
        if (ahead) fighter_nudge_forward(fighter, ahead);
    } else if (f->frame_cue) {
        f->frame_cue = 0;
    }
}
void rising_take_off(Fighter* fighter) {
    take_off_at_high_cue(fighter, 29);
}
void rising_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Take-off left its high cue standing, so the climb lasts as long as the frames carry a cue
    // and ends at the first one without. The test comes before the animation step and sees the cue
    // of the previous call.
    if (!f->frame_cue) next(fighter);
    fighter_move_and_land_test(fighter);
    stop_x_at_top(f);
    anim_step_fighter(fighter);
}
void rising_stop(Fighter* fighter) {
    rise_stop(fighter, 12 + strength(fighter));
}
void rising_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (land_test(fighter)) {
        next(fighter);
        f->action_timer = 6;
        f->attacking = 0;
        return;
    }
    anim_step_fighter(fighter);
    // This ends the small drift that rise_stop left, as soon as the fighter is no longer rising.
    stop_x_at_top(f);
}
void rising_recover(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The timer starts at 6 and the step ends at 1, so the recovery takes five frames: 5, 4, 3, 2,
    // 1. The animation is not stepped here, so the landing picture holds for that time.
    --f->action_timer;
    if (f->action_timer <= 1) fighter_return_to_stand(fighter);
}
const FighterRoutine move3[] = {rising_start, rising_take_off, rising_climb,
                                rising_stop,  rising_fall,     rising_recover};

// The guard counter borrows the take-off, climb, fall and recovery of the rising attack. It has
// one launch and one animation for all strengths, and unlike rising_start it gains no meter.
void counter_start(Fighter* fighter) {
    next(fighter);
    fighter_launch(fighter, {0x7C000, -0x6C00, 0x78000, -0x6400});
    anim_set_fighter(fighter, 2, 49);
    gsnd_fighter_common_sound(fighter, 61);
}
void counter_stop(Fighter* fighter) {
    rise_stop(fighter, 50);
}
const FighterRoutine move14[] = {counter_start, rising_take_off, rising_climb,
                                 counter_stop,  rising_fall,     rising_recover};

// ---------------------------------------------------------------- move 4: the grab and its dive

void grab_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 0, 54);
}
void grab_try(Fighter* fighter) {
    if (!fighter_step_to_end(fighter) || !fighter_animation_ended(fighter)) return;
    // The reach is tested once, on the frame where the opening animation ends.
    // fighter14_cpu_move_ready asks with the same entry 23, so the computer judges the grab by the
    // reach it will really have.
    if (throw_check_ground(fighter, 23)) {
        // A hit jumps over step 2, the missed grab, which is reached by the plain next step below.
        go(fighter, 3);
        fighter_meter_gain(fighter, 4);
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 56);
    gsnd_own14(fighter);
}
void grab_missed(Fighter* fighter) {
    if (!fighter_step_to_end(fighter) || !fighter_animation_ended(fighter)) return;
    // The miss ends in step 12, at the back of the table, so that steps 3 to 11 can follow one
    // another for a successful grab. The timer of 10 then gives ten frames before the fighter
    // stands.
    go(fighter, 12);
    fv(fighter)->action_timer = 10;
}
void grab_miss_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    --f->action_timer;
    if (f->action_timer < 1) fighter_return_to_stand(fighter);
}
void grab_held(Fighter* fighter) {
    if (!fighter_step_to_end(fighter) || !fighter_animation_ended(fighter)) return;
    next(fighter);
    // Piece 6 is the image drawn by dive_image. It takes its place from the fighter once, so it
    // has to be made here, before the leap moves the fighter away.
    fighter14_spawn_piece(fighter, 6, 0);
    anim_set_fighter(fighter, 2, 15);
}
void grab_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    set_x_motion(fighter, 0x40000, -0x1000);
    f->speed_y = 0x34000;
    f->accel_y = -0x1000;
    fighter_move_and_land_test(fighter);
}
// The flight's three stages (the grab's steps 5-7, the air throw's 1-3).
void flight_hover(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The frame's cue alone drives the three stages: the hover waits for 2, the turn for a high
    // cue and the dive for no cue. An animation that lacks one of these in that order would leave
    // the fighter in the stage before it.
    if (f->frame_cue == 2) {
        next(fighter);
        f->speed_y = 0x4000;
        f->accel_x = 0;
        f->speed_x = by_facing(fighter, 0x8000);
        f->accel_y = 0;
    }
    // The move comes after the change of speeds, so the new stage already shows in this frame's
    // movement. The turn and the dive are built the same way.
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
}
void flight_turn(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (high_cue(fighter)) {
        next(fighter);
        f->speed_x = 0;
        // The turn lifts the fighter at 1.94 pixels a frame and pulls it backward by a quarter of
        // a pixel a frame from a standstill, so the path curls back before the dive.
        f->speed_y = 0x1F000;
        f->accel_x = by_facing(fighter, -0x4000);
        f->accel_y = -0x1000;
        gsnd_fighter_sound(fighter, 27);
    }
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
}
void flight_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        next(fighter);
        // The x motion is cleared so that the dive goes straight down, starting at 2.5 pixels a
        // frame and gaining a quarter of a pixel each frame.
        f->speed_y = -0x28000;
        f->speed_x = 0;
        f->accel_x = 0;
        f->accel_y = -0x4000;
    }
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
}
void grab_dive(Fighter* fighter) {
    dive_down(fighter, 65);
}
void grab_rebound(Fighter* fighter) {
    dive_rebound(fighter, 66);
}
// Steps 5 to 7 are shared with the air throw, so a change to them alters both moves. Steps 3 and
// 12 are targets of a go with a fixed number, and have to keep their index.
const FighterRoutine move4[] = {grab_start,    grab_try,     grab_missed,    grab_held,
                                grab_leap,     flight_hover, flight_turn,    flight_dive,
                                grab_dive,     grab_rebound, land_then_next, fighter_step_then_stand,
                                grab_miss_wait};

// ---------------------------------------------------------------- move 5: the computer's air attack

void cpu_air_start(Fighter* fighter) {
    // The start used by the dive sets speeds and the hit count but no animation, so the animation
    // is chosen here.
    air_hit_start(fighter);
    anim_set_fighter(fighter, 2, 40);
}
void cpu_air_hits(Fighter* fighter) {
    if (land_test(fighter)) {
        // A landing before the third hit skips the fall and goes to the last step. The animation
        // is set after land_test because that has just put in its own.
        go(fighter, 3);
        fv(fighter)->attacking = 0;
        anim_set_fighter(fighter, 2, 42);
        return;
    }
    count_air_hits(fighter);
}
void cpu_air_fall(Fighter* fighter) {
    if (land_test(fighter)) {
        next(fighter);
        fv(fighter)->attacking = 0;
        anim_set_fighter(fighter, 2, 42);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move5[] = {cpu_air_start, cpu_air_hits, cpu_air_fall, fighter_step_then_stand};

// ---------------------------------------------------------------- move 10: the taunt

void taunt_start(Fighter* fighter) {
    fighter_start_taunt(fighter, 27);
    gsnd_fighter_sound(fighter, 17);
}
void taunt_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->animation_flags) {
        next(fighter);
        f->airborne = 1;
        f->speed_x = 0;
        // The float rises at 1.25 pixels a frame and loses 0x600 of that each frame, so it peaks
        // after about 53 frames. By the 72nd it is sinking at 0.44 pixels a frame.
        f->action_timer = 72;
        f->speed_y = 0x14000;
        f->accel_x = 0;
        f->accel_y = -0x600;
    }
    anim_step_fighter(fighter);
}
void taunt_float(Fighter* fighter) {
    FighterView* f = fv(fighter);
    --f->action_timer;
    if (f->action_timer <= 0) {
        next(fighter);
        // The speed is cleared so that the fall begins from rest, and the much stronger
        // acceleration of -0x6800 ends the slow float.
        f->speed_y = 0;
        f->accel_y = -0x6800;
        anim_set_fighter(fighter, 2, 28);
    }
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
}
void taunt_fall(Fighter* fighter) {
    if (fighter_move_and_land_test(fighter)) {
        fv(fighter)->airborne = 0;
        gsnd_common64_65(fighter);
        fighter_snap_to_floor(fighter);
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move10[] = {taunt_start, taunt_rise, taunt_float, taunt_fall};

// ---------------------------------------------------------------- supers 0 and 9: the shots

void end_flash_short(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_short);
}
void super_shot_start(Fighter* fighter) {
    next(fighter);
    // The command check only tests the gauge. The payment is made here in step 0, before the
    // flash, so a super that is interrupted later has still been paid for.
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 51 + strength(fighter));
}
void super_shot_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 42, 78);
}
void super_shot_release(Fighter* fighter) {
    shot_at_cue(fighter, GROUND_SUPER_SHOT_KIND);
}
const FighterRoutine move0[] = {super_shot_start, super_shot_flash, end_flash_short, super_shot_release,
                                fighter_step_then_stand};

void air_super_start(Fighter* fighter) {
    next(fighter);
    // The hang begins before the flash, so the speeds the fighter takes out of the flash are
    // already an eighth of its jump's.
    slow_air(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 54 + strength(fighter));
}
void air_super_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 9, 105);
}
void air_super_hang(Fighter* fighter) {
    air_shot_release(fighter, AIR_SUPER_SHOT_KIND);
}
void air_super_fall(Fighter* fighter) {
    if (land_test(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 58);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move9[] = {air_super_start, air_super_flash, end_flash_short,
                                air_super_hang,  air_super_fall,  fighter_step_then_stand};

// ---------------------------------------------------------------- super 6: the binding dash

void bind_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // This super has one strength. The command check sets 2 as well, but the step sets it again
    // for a start that does not come from there.
    f->attack_strength = 2;
    f->connected = 0;
    // The value is the base of the animations of the whole move: the later steps show base + 1 for
    // the hold, + 2 for the leap, + 3 for the rebound and + 4 for the fall. It also tells the
    // ground form, 29, from the air form, 34. It has to be read from airborne before the next line
    // overwrites that.
    f->fighter14_illusion = f->airborne ? 34 : 29;
    f->airborne = 1;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, f->fighter14_illusion);
}
void bind_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_flash_at_cue(fighter, -24, 72)) return;
    // The dash runs flat at 7 pixels a frame for a count of 48, so it reaches about 336 pixels
    // before bind_dash gives up.
    f->fighter14_count = 48;
    f->speed_x = by_facing(fighter, 0x70000);
    f->accel_x = 0;
    f->accel_y = 0;
    f->speed_y = 0;
}
// The place beside the bound opponent.
void keep_beside(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // fighter14_beside is 64 pixels with the sign of the facing. With the opponent at 200, a
    // fighter facing right stands at 136 and one facing left at 264, so it looks toward the
    // opponent in both cases.
    f->x_fixed = fighter_fixed_add(opponent(fighter)->x_fixed, -f->fighter14_beside);
}
void bind_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    FighterView* o = opponent(fighter);
    if (f->connected) {
        gsnd_own53(fighter);
        // A connected value of 255 does not bind: the fighter bounces off, back at 1.5 pixels a
        // frame and up at 7, and goes to the landing in step 6. Another nonzero value starts the
        // hold.
        if (f->connected != 255) {
            next(fighter);
            f->hit_freeze = 60;
            o->hit_freeze = 60;
            // The facing has to be settled before fighter14_beside is computed, since the side on
            // which the fighter is placed follows from it.
            face_opponent(fighter);
            f->invulnerable = 1;
            f->at_wall = 0;
            f->fighter14_beside = f->faces_right ? 64 * ONE : -64 * ONE;
            f->fighter14_count = 10;
            keep_beside(fighter);
            f->y_fixed = o->y_fixed;
            // The ground set 29 is kept only when the move began on the ground and the opponent
            // stands. In the other cases the air set 34 is used, which also decides the leap and
            // the form of the echo.
            f->fighter14_illusion = !o->airborne && f->fighter14_illusion == 29 ? 29 : 34;
            anim_set_fighter(fighter, 2, f->fighter14_illusion + 1u);
            // The illusion made on the next line reads this flag. It stays at work until bind_leap
            // clears it.
            f->fighter14_striking = 1;
            fighter14_spawn_bind_shot(fighter);
            return;
        }
        go(fighter, 6);
        f->speed_y = 0x70000;
        f->accel_x = 0;
        f->speed_x = by_facing(fighter, -0x18000);
        f->accel_y = -0x5000;
        anim_set_fighter(fighter, 2, f->fighter14_illusion + 3u);
        return;
    }
    if (!fighter_count_out(&f->fighter14_count)) {
        fighter_move_and_land_test(fighter);
        anim_step_fighter(fighter);
        return;
    }
    // Step 6 is the choice for a dash that ends in the air, where the fighter falls from rest. If
    // the dash ended at floor height, step 7 overrides it and the fighter lands at once.
    go(fighter, 6);
    gsnd_own53(fighter);
    if (f->y <= f->floor_y) {
        go(fighter, 7);
        fighter_land_on_floor(fighter);
        anim_set_fighter(fighter, 0, 17);
        return;
    }
    f->speed_x = 0;
    f->speed_y = 0;
    f->accel_x = 0;
    f->accel_y = -0x5000;
    anim_set_fighter(fighter, 2, f->fighter14_illusion + 4u);
}
void bind_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_count_out(&f->fighter14_count)) {
        next(fighter);
        f->airborne = 0;
        anim_set_fighter(fighter, 2, f->fighter14_illusion + 2u);
    }
    // Both calls run on each frame of the hold. The fighter's x follows the opponent while the
    // opponent's y follows the fighter, so the pair stays level and 64 pixels apart even if one of
    // them is moved.
    keep_beside(fighter);
    opponent(fighter)->y_fixed = f->y_fixed;
    anim_step_fighter(fighter);
}
void bind_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (high_cue(fighter)) {
        next(fighter);
        // Clearing the flag lets illusion_main leave its waiting state and begin to fade, so the
        // illusion goes when the fighter leaps.
        f->fighter14_striking = 0;
        f->airborne = 1;
        const int far_side = f->fighter14_illusion != 29;
        // The values are written for a fighter facing left and turned over for one facing right.
        // The ground form leaps backward at 4.125 pixels a frame, the air form forward at 3.5, and
        // both lose about 0.02 a frame.
        int32_t sx = far_side ? -0x38000 : 0x42000;
        int32_t ax = far_side ? 1280 : -1280;
        if (f->faces_right) {
            sx = -sx;
            ax = -ax;
        }
        f->speed_x = sx;
        f->accel_x = ax;
        f->speed_y = 0x78000;
        f->accel_y = -0x5800;
        fighter14_spawn_echo(fighter, fighter, uint8_t(far_side));
    }
    // The two low bits of the cue are exchanged into the facing and then cleared, so a turn is
    // made once per cue. This comes after the leap: with a cue of 0x81 the fighter leaps by its
    // old facing, turns, and keeps 0x80.
    if (f->frame_cue & 3) {
        f->faces_right ^= uint8_t(f->frame_cue & 3);
        f->frame_cue &= 0x8C;
    }
}
void land_then_next_only(Fighter* fighter) {
    if (land_test(fighter)) {
        next(fighter);
        return;
    }
    anim_step_fighter(fighter);
}
// bind_dash jumps to steps 6 and 7 by number, for the rebound or fall and for a landing on the
// spot. Those two entries have to stay where they are.
const FighterRoutine move6[] = {bind_start, bind_flash, fighter_flash_end_step, bind_dash,
                                bind_hold,  bind_leap,  land_then_next_only,    fighter_step_then_stand};

// ---------------------------------------------------------------- supers 7 and 12: the dash across

void cross_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The fighter is lifted 32 pixels before the flash. cross_gather aims for the same height
    // above the floor, so a start from the ground needs no vertical motion there.
    f->y_fixed = fighter_fixed_add(f->y_fixed, 32 * ONE);
    face_opponent(fighter);
    f->action_timer_2 = 0;
    // direction serves as a flag in this move, not as a side: dash_image follows the fighter while
    // it is 0 and plays out once it is set, and cross_back uses it to end the protection.
    f->direction = 0;
    f->effect_mark = 1;
    f->cancel_blocked = 1;
    anim_set_fighter(fighter, 2, 18);
    f->airborne = 1;
    fighter_meter_pay_super(fighter);
}
void cross_flash(Fighter* fighter) {
    fighter_flash_at_cue(fighter, -16, 58);
}
void cross_gather(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter) || !fighter_animation_ended(fighter)) return;
    next(fighter);
    f->action_timer = 8;
    f->edge_free = 1;
    const int32_t scroll = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll_fixed;
    // The gathering point is 128 pixels behind the scroll position, seen from the facing, and an
    // eighth of the way is covered per frame. Facing right with scroll 0 and x at 40, the target
    // is -128 and the speed -21 pixels a frame.
    const int32_t target = fighter_fixed_add(scroll, f->faces_right ? -128 * ONE : 128 * ONE);
    f->speed_x = gmath_div(fighter_fixed_add(target, -f->x_fixed), 8);
    f->accel_x = 0;
    f->accel_y = 0;
    // The height wanted is 32 pixels above the floor. From 80 above it the result is (-80 + 32) /
    // 8, or -6 pixels a frame. The division is in whole pixels, so a remainder under 8 is dropped.
    f->speed_y = fighter_whole_pixels((f->floor_y - f->y + 32) / 8);
}
void cross_run_in(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The timer of 8 runs out on the eighth call, and the run's speed is set before that call's
    // move. Seven moves are therefore made at the gathering speed, and the eighth is the first at
    // 16 pixels a frame.
    --f->action_timer;
    if (f->action_timer <= 0) {
        next(fighter);
        fighter14_spawn_piece(fighter, 0, 0);
        f->action_timer = 8;
        f->at_wall = 0;
        f->speed_x = by_facing(fighter, 0x100000);
        f->speed_y = 0;
        gsnd_fighter_sound(fighter, 40);
        gsnd_fighter_sound(fighter, 26);
    }
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
}
void cross_pause(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The pause steps the animation but does not move the fighter. The speed stays set through
    // these eight frames, and cross_run picks it up again.
    --f->action_timer;
    if (f->action_timer <= 0) next(fighter);
    anim_step_fighter(fighter);
}
void cross_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    const int32_t scroll = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll_fixed;
    // The difference is taken in 64 bits so that two far apart places cannot overflow before the
    // sign is removed.
    int64_t d = int64_t(f->x_fixed) - scroll;
    if (d < 0) d = -d;
    // Past 160 pixels the dash image is let go, and past 384 the flag returns to 0 for the turn.
    // At 16 pixels a frame the 224 pixels between the two take 14 frames, long enough for the
    // image to see the flag.
    if (d > int64_t(160) * ONE) f->direction = 1;
    if (d > int64_t(384) * ONE) {
        next(fighter);
        f->direction = 0;
        f->action_timer = 4;
    }
    anim_step_fighter(fighter);
}
// The turn at the far side: its rise by the form (variant 0 move 7, 1 the computer's move 12),
// the strength and the direction held.
void dash_turn(Fighter* fighter, int variant) {
    FighterView* f = fv(fighter);
    --f->action_timer;
    if (f->action_timer <= 0) {
        next(fighter);
        fighter_stop(fighter);
        f->action_timer = 12;
        fighter_snap_to_floor(fighter);
        // The rise sets how high above the floor the way back begins. A player gets 128 with up
        // held, 33 with down held and a faster fall, and 80 otherwise; a computer fighter gets 80
        // in this form. In variant 1 the strength decides: 24 for strength 0 and 48 with the
        // faster fall above that.
        int32_t rise = 80, accel = -2048;
        if (variant) {
            rise = f->attack_strength ? 48 : 24;
            accel = f->attack_strength ? -3456 : -2048;
        } else if (!f->computer) {
            if (f->held_for_moves & UP) {
                rise = 128;
            } else if (f->held_for_moves & DOWN) {
                rise = 33;
                accel = -3456;
            }
        }
        f->y_fixed = fighter_fixed_add(f->y_fixed, rise * ONE);
        f->accel_y = accel;
        // The turn has to come before the speeds, because set_x_motion reads the facing. That is
        // what sends the fighter back across the screen at 8 pixels a frame.
        f->faces_right ^= 1;
        set_x_motion(fighter, 0x80000, -0x1000);
        fighter_move_and_land_test(fighter);
        if (!variant) {
            anim_set_fighter(fighter, 2, 57);
        } else if (!f->direction && !f->computer && (fighter_pressed_by_position(fighter) & KICKS)) {
            f->direction = 1;
            anim_set_fighter(fighter, 2, 24 + strength(fighter));
        }
    }
    anim_step_fighter(fighter);
}
void cross_turn(Fighter* fighter) {
    dash_turn(fighter, 0);
}
void cpu_cross_turn(Fighter* fighter) {
    dash_turn(fighter, 1);
}
void cross_back(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The turn left 12 in the timer. When it runs out, the old contact is cleared so that the way
    // back can connect anew, cancelling is allowed again, and direction is set, which ends the
    // protection at the bottom of this step.
    if (f->action_timer > 0) {
        --f->action_timer;
        if (!f->action_timer) {
            f->counts_as_crouching = 1;
            f->connected = 0;
            f->cancel_blocked = 0;
            f->direction = 1;
        }
    }
    // The computer goes into the kick on the first call, while a player needs a kick press. In
    // that frame neither the move nor the animation is stepped, because land_test and the step are
    // on the other branches.
    if (f->computer || (fighter_pressed_by_position(fighter) & KICKS)) {
        next(fighter);
        f->connected = 0;
        f->direction = 1;
        anim_set_fighter(fighter, 2, 24 + strength(fighter));
    } else if (land_test(fighter)) {
        // A landing without a kick skips step 9. This way out and the landing in cross_kick both
        // clear effect_mark, which cross_start set, and a new way out would have to do the same.
        go(fighter, 10);
        f->effect_mark = 0;
        gsnd_own53(fighter);
    } else {
        anim_step_fighter(fighter);
    }
    if (f->direction) f->invulnerable = 0;
}
void cross_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (land_test(fighter)) {
        next(fighter);
        f->attacking = 0;
        gsnd_own53(fighter);
        f->effect_mark = 0;
    }
    anim_step_fighter(fighter);
}
// Move 12 below differs from this table in step 7 alone. The others are shared, so a change in one
// of them reaches both the player's and the computer's form, and step 10 has to stay the last
// because cross_back names it.
const FighterRoutine move7[] = {cross_start,
                                cross_flash,
                                fighter_flash_end_step,
                                cross_gather,
                                cross_run_in,
                                cross_pause,
                                cross_run,
                                cross_turn,
                                cross_back,
                                cross_kick,
                                fighter_step_then_stand};
const FighterRoutine move12[] = {cross_start,
                                 cross_flash,
                                 fighter_flash_end_step,
                                 cross_gather,
                                 cross_run_in,
                                 cross_pause,
                                 cross_run,
                                 cpu_cross_turn,
                                 cross_back,
                                 cross_kick,
                                 fighter_step_then_stand};

// ---------------------------------------------------------------- super 13: the rising super

void rising_super_start(Fighter* fighter) {
    next(fighter);
    fighter_launch(fighter,
                   fighter_table_value(rising_super_launches, fv(fighter)->attack_strength, &strength_log));
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 44 + strength(fighter));
    gsnd_fighter_common_sound(fighter, 61);
}
void rising_super_take_off(Fighter* fighter) {
    take_off_at_high_cue(fighter, 0);
}
void rising_super_climb(Fighter* fighter) {
    // As in rising_climb, the high cue of the take-off holds the step until a frame without a cue.
    // The x motion is not stopped at the top here, so the super keeps travelling forward.
    if (!fv(fighter)->frame_cue) next(fighter);
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
}
void rising_super_top(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    // The cue is tested before the animation is stepped, so the change comes a call later than in
    // rise_stop. The slow drift set below is ended by rising_fall once the fighter sinks.
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    const int32_t old = f->speed_x;
    f->speed_x = gmath_div(old, 64);
    f->accel_x = gmath_div(old, -64);
    anim_set_fighter(fighter, 2, 12);
}
const FighterRoutine move13[] = {rising_super_start,
                                 fighter_flash_step<-24, 72>,
                                 fighter_flash_end_step,
                                 rising_super_take_off,
                                 rising_super_climb,
                                 rising_super_top,
                                 rising_fall,
                                 rising_recover};

// The index is Fighter.move_number, and it has to agree with the numbers used in
// fighter14_command_check and fighter14_cpu_move_ready. Entries 3, 8 and 11 run the same rising
// attack.
const FighterMove moves[] = {fighter_move(move0),  fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3),  fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6),  fighter_move(move7),  fighter_move(move3),
                             fighter_move(move9),  fighter_move(move10), fighter_move(move3),
                             fighter_move(move12), fighter_move(move13), fighter_move(move14)};
FighterMovesLog moves_log{"fighter 14", 0, 0};

// ---------------------------------------------------------------- the computer's answers

const uint8_t cpu_ready[] = {READY_NEVER,
                             READY_NO_SHOT,
                             READY_NEVER,
                             READY_ANY_TIME,
                             READY_NEVER,
                             READY_NEVER,
                             READY_TOP_SUPER,
                             READY_SUPER,
                             READY_NEVER,
                             READY_NEVER,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_NEVER,
                             READY_NEVER,
                             READY_NEVER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 14's computer moves", 0};

// ---------------------------------------------------------------- throws

void throw_fly_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    gsnd_fighter_sound(fighter, 40);
    anim_set_fighter(fighter, 2, 43);
    set_x_motion(fighter, 0x40000, -0x1000);
    f->speed_y = 0x20000;
    f->accel_y = -0x1000;
    // The first move is made in the same call, so the flight starts without a frame at rest.
    fighter_move_and_land_test(fighter);
}
void air_throw_dive(Fighter* fighter) {
    dive_down(fighter, 104);
}
void air_throw_rebound(Fighter* fighter) {
    dive_rebound(fighter, 74);
}
// From step 1 on this is the flight of the command grab, with its own throw entries: 104 for the
// impact and 74 for the rebound. The victim is placed by the runner that fighter14_throw_steps
// uses.
const FighterRoutine air_throw_steps[] = {throw_fly_start, flight_hover,           flight_turn,
                                          flight_dive,     air_throw_dive,         air_throw_rebound,
                                          land_then_next,  fighter_step_then_stand};
ModuleTableLog air_throw_log{"fighter 14's air throw", 0};

void kick_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 1);
}
void kick_throw_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The high cue is tested first because it is nonzero as well, and the test for a low cue below
    // would take it otherwise. The return leaves out the placing at the end, so from this frame
    // the victim is free of the thrower.
    if (high_cue(fighter)) {
        next(fighter);
        Fighter* victim = fighter_other(fighter);
        FighterView* o = fv(victim);
        o->accel_y = 0;
        o->speed_y = 0;
        o->airborne = 1;
        // The victim starts 96 pixels ahead and is driven forward at 2 pixels a frame, gaining one
        // more pixel a frame, so it soon reaches the wall that kick_throw_carry waits for.
        o->speed_x = by_facing(fighter, 0x20000);
        o->accel_x = by_facing(fighter, ONE);
        o->x_fixed = fighter_fixed_add(f->x_fixed, by_facing(fighter, 96 * ONE));
        return;
    }
    if (f->frame_cue) {
        // The cue is cleared so that it makes one image. Left set, it would be seen again on the
        // next call if the animation still showed the same frame.
        f->frame_cue = 0;
        fighter14_spawn_piece(fighter, 8, 0);
    }
    throw_place_victim(fighter);
}
void kick_throw_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* victim = fighter_other(fighter);
    anim_step_fighter(fighter);
    // The thrower's step moves the victim. Its speeds were set at the release, and without this
    // call it would not travel by them here.
    fighter_move_and_land_test(victim);
    // The wall wanted is the one ahead of the thrower: at_wall 2 when it faces right and 1 when it
    // faces left. The step goes on until the victim is there.
    if (fv(victim)->at_wall != (f->faces_right ? 2 : 1)) return;
    next(fighter);
    f->effect_mark = 1;
    f->action_timer_2 = 10;
    gsnd_fighter_common_sound(fighter, 52);
    gsnd_fighter_common_sound(victim, 5);
    throw_grab(fighter, 22);
}
void kick_throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // effect_mark stays set for this count of 10 and is cleared together with the start of the
    // next wait of 32 frames.
    if (fighter_count_down(&f->action_timer_2)) {
        next(fighter);
        f->action_timer_2 = 32;
        f->effect_mark = 0;
    }
    anim_step_fighter(fighter);
}
void kick_throw_wait(Fighter* fighter) {
    // The animation is not stepped during the 32 frames, so the thrower holds its pose until
    // animation (2, 39) starts.
    FighterView* f = fv(fighter);
    --f->action_timer_2;
    if (f->action_timer_2 > 0) return;
    next(fighter);
    f->direction = 1;
    anim_set_fighter(fighter, 2, 39);
}
const FighterRoutine kick_throw_steps[] = {kick_throw_start, kick_throw_release, kick_throw_carry,
                                           kick_throw_hold,  kick_throw_wait,    fighter_step_then_stand};
ModuleTableLog kick_throw_log{"fighter 14's kick throw", 0};

void punch_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 0);
}
void punch_throw_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is read before the animation is stepped, so the hit falls on the call after the
    // cue's frame came up. The 14 set below are counted by the next step.
    if (f->frame_cue) {
        next(fighter);
        throw_hit(fighter, 67);
        f->frame_timer = 2;
        f->action_timer_2 = 14;
        f->effect_mark = 0;
        stage_shake(0);
        effect_impact_pair(fighter, -48, 0);
        gsnd_fighter_common_sound(fighter_other(fighter), 5);
    }
    anim_step_fighter(fighter);
}
void punch_throw_wait(Fighter* fighter) {
    // The pose holds for 14 frames, since nothing is stepped here. Then entry 21 is applied and
    // the victim is put on its floor, which ends the throw's hold on its place.
    FighterView* f = fv(fighter);
    --f->action_timer_2;
    if (f->action_timer_2 > 0) return;
    next(fighter);
    throw_grab(fighter, 21);
    fighter_snap_to_floor(fighter_other(fighter));
}
const FighterRoutine punch_throw_steps[] = {punch_throw_start, punch_throw_hit, punch_throw_wait,
                                            fighter_step_then_stand};
ModuleTableLog punch_throw_log{"fighter 14's punch throw", 0};

// ---------------------------------------------------------------- poses

void attach_followers_4_to_7(Fighter* fighter) {
    // These join followers 0 to 3 from fighter14_setup. A pattern named in shows_first_four_only
    // hides and frees them, so the intro and the win pose have to attach their own set.
    for (uint8_t n = 4; n < 8; ++n)
        fighter14_attach_follower(fighter, n);
}
void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The winner's side of the last round stands at once and gets neither the intro nor its extra
    // followers. The cast makes the comparison signed, so a negative winner_side matches no
    // fighter.
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    attach_followers_4_to_7(fighter);
    anim_set_fighter(fighter, 0, 36);
    f->action_timer = 30;
}
void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        fighter_set_levels(fighter, 1, 0, 0, 0);
        f->in_intro = 0;
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
    // The random draw is taken at a cue and not on other frames. Drawing on each frame would shift
    // the shared sequence for whatever draws after it.
    if (fighter_take_cue(fighter)) gsnd_fighter_table_sound(fighter, (matchobj_random() & 1) ? 1 : 0);
}
void intro_show(Fighter* fighter) {
    next(fighter);
    // The fighter is shown one call after intro_start has set its animation, and the first play
    // step runs in the same call.
    fv(fighter)->active = 1;
    intro_play(fighter);
}
const FighterRoutine intro_steps[] = {intro_start, intro_show, intro_play};
ModuleTableLog intro_log{"fighter 14's intro", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The draw is brought into 0 to 5, which gives animations 44 to 49: a draw of 8 shows 46.
    anim_set_fighter(fighter, 0, 44 + f->win_pose_draw % 6u);
    fighter_set_motion(fighter, {0, 0, 0, 0});
    f->fighter14_stage = 0;
    attach_followers_4_to_7(fighter);
}
void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->win_pose_draw == 3) {
        switch (f->fighter14_stage) {
        case 0:
            if (f->animation_flags) {
                // The float lasts 48 frames after the one that starts it, and gains about 33
                // pixels while its speed drops from 1.25 to near zero.
                f->action_timer_2 = 48;
                f->speed_y = 0x14000;
                f->accel_x = 0;
                f->speed_x = 0;
                f->accel_y = -0x600;
                f->fighter14_stage = 1;
            }
            fighter_move_and_land_test(fighter);
            break;
        case 1:
            --f->action_timer_2;
            // From stage 2 on the move is no longer called, so the fighter hangs at that height
            // although a little speed is left.
            if (f->action_timer_2 <= 0) f->fighter14_stage = 2;
            fighter_move_and_land_test(fighter);
            break;
        default:
            break;
        }
    }
    fighter_step_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_hold};
ModuleTableLog win_log{"fighter 14's win pose", 0};

// ---------------------------------------------------------------- kind 135: the followers

ObjectView* ov(Object* object) {
    return view(object);
}
// The object's routine levels (Object.substate and the three bytes after it).
uint8_t* levels(Object* object) {
    return &view(object)->substate;
}
int32_t& obj_speed_x(Object* object) {
    // An object's speeds and accelerations lie where a fighter record has them, so they are read
    // through the fighter's view. This holds for the four accessors here, and depends on both
    // views lying over the same record layout.
    return view(reinterpret_cast<Fighter*>(object))->speed_x;
}
int32_t& obj_speed_y(Object* object) {
    return view(reinterpret_cast<Fighter*>(object))->speed_y;
}
int32_t& obj_accel_x(Object* object) {
    return view(reinterpret_cast<Fighter*>(object))->accel_x;
}
int32_t& obj_accel_y(Object* object) {
    return view(reinterpret_cast<Fighter*>(object))->accel_y;
}
int32_t obj_x(Object* object) {
    return int32_t(ov(object)->place_x);
}
int32_t obj_y(Object* object) {
    return int32_t(ov(object)->place_y);
}
void set_obj_x(Object* object, int32_t x) {
    ov(object)->place_x = uint32_t(x);
}
void set_obj_y(Object* object, int32_t y) {
    ov(object)->place_y = uint32_t(y);
}
// Pixels in the fighter's scale, x by scale_x and y by scale_y.
int32_t scaled_x(Fighter* owner, int32_t pixels) {
    // The result is fixed point, ready to be added to x_fixed or place_x. Passing a value that is
    // already fixed point would scale it twice over.
    return fighter_scaled_pixels(float(pixels), fv(owner)->scale[0]);
}
int32_t scaled_y(Fighter* owner, int32_t pixels) {
    return fighter_scaled_pixels(float(pixels), fv(owner)->scale[1]);
}
// The layer rule: just behind the fighter for layer 4, just in front otherwise.
void layer_rule(Object* object, Fighter* owner) {
    ObjectView* o = ov(object);
    o->draw_group = fv(owner)->draw_group;
    // The order is set from the fighter's each time, so followers keep their layer when the
    // fighter's own order changes. Order one below draws behind, one above in front.
    o->draw_order = int8_t(fv(owner)->draw_order + (o->aura_in_front == LAYER_BEHIND ? -1 : 1));
}
void show(Object* object, Fighter* owner, uint8_t layer, uint32_t animation) {
    ObjectView* o = ov(object);
    o->active = 1;
    o->aura_in_front = layer;
    // The value 0xFFFFFFFF leaves the animation alone. piece_place uses it because it starts its
    // animation after the circle has been read.
    if (animation != 0xFFFFFFFFu) fighter_object_animation(object, owner, animation);
}
void at_owner(Object* object, Fighter* owner, int32_t dx, int32_t dy) {
    set_obj_x(object, fighter_fixed_add(fv(owner)->x_fixed, dx));
    set_obj_y(object, fighter_fixed_add(fv(owner)->y_fixed, dy));
}

// A row of a pattern table (rows of row_bytes); a row past the table's end reads its last row,
// logged once for the table.
ModuleTableLog pattern4_log{"fighter 14's pattern 4 rows", 0};
ModuleTableLog pattern5_log{"fighter 14's pattern 5 and 6 rows", 0};
ModuleTableLog pattern7_log{"fighter 14's pattern 7 rows", 0};
ModuleTableLog pattern8_log{"fighter 14's pattern 8 rows", 0};
ModuleTableLog pattern10_log{"fighter 14's pattern 10 rows", 0};
ModuleTableLog pattern11_log{"fighter 14's pattern 11 rows", 0};
ModuleTableLog pattern12_log{"fighter 14's pattern 12 rows", 0};
ModuleTableLog pattern13_log{"fighter 14's pattern 13 rows", 0};
ModuleTableLog circles_log{"fighter 14's follower circles", 0};
const uint8_t* pattern_row(const uint8_t* table, uint32_t row_bytes, uint32_t row, ModuleTableLog* log) {
    // The row count comes from the table's real size, and a remainder shorter than a row is not
    // counted. With 96 bytes and rows of 24 there are four rows, so row 6 gives row 3. A table
    // without a full row gives null, which callers have to test.
    const uint32_t rows = uint32_t(game_table_size(table) / row_bytes);
    if (!rows) return nullptr;
    if (row < rows) return table + uint64_t(row) * row_bytes;
    fighter_table_index_refused(log, row, rows, "the last row is used");
    return table + uint64_t(rows - 1) * row_bytes;
}
int32_t word_at(const uint8_t* row, uint32_t at) {
    int32_t w;
    // The rows are plain bytes, so a word need not lie on an aligned address. Copying it out works
    // at any offset, and half_at does the same for two bytes.
    memcpy(&w, row + at, 4);
    return w;
}
int16_t half_at(const uint8_t* row, uint32_t at) {
    int16_t h;
    memcpy(&h, row + at, 2);
    return h;
}

// The points are given for a fighter facing left; scatter turns x over for one facing right and
// lowers y by 16. There have to be 32 of them, because the draw is masked with 31.
const int8_t scatter_points[32][2] = {
    {-31, 1}, {-28, 1},  {-26, 2},  {-22, 2},  {-18, 3},  {-14, 4},  {-7, 4},   {-4, 4},
    {0, 4},   {5, 4},    {10, 3},   {14, 2},   {18, 2},   {20, 1},   {23, 1},   {24, 0},
    {23, -1}, {20, -2},  {19, -3},  {15, -3},  {11, -4},  {6, -5},   {1, -5},   {-4, -5},
    {-9, -5}, {-14, -5}, {-19, -4}, {-23, -3}, {-27, -3}, {-29, -2}, {-31, -1}, {-32, 0}};
// Four entries to match the mask of 3, from 0.59 to 0.72 pixels a frame. The two faster values
// come up in half of the draws.
const int32_t scatter_rises[4] = {0x9800, 0xB800, 0xB800, 0x9800};

void rise_main(Object* object);
// A scatter: a new start near the fighter with a rise, a layer, a life and a start point drawn
// in that order (four draws).
void scatter(Object* object, uint32_t animation) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->active = 1;
    o->faces_right = p->faces_right;
    obj_speed_x(object) = 0;
    obj_accel_x(object) = 0;
    // The order of the four draws is part of the game's random sequence. Moving one of them
    // changes the results of the others and of later draws elsewhere.
    obj_speed_y(object) = scatter_rises[matchobj_random() & 3];
    obj_accel_y(object) = 0x80;
    if (matchobj_random() & 1)
        show(object, owner, LAYER_FRONT, 3);
    else
        show(object, owner, LAYER_BEHIND, animation);
    // This gives a life of 80 to 111 frames. rise_main is called at the end of this routine and
    // uses up the first of them.
    o->timer = int16_t(80 + (matchobj_random() & 31));
    const int8_t* point = scatter_points[matchobj_random() & 31];
    // For the point (-31, 1) a fighter facing right gets x 31 and y -15. The unscaled offset is
    // kept, so that rise_main can follow the fighter's x at its current scale.
    o->aura_x = int16_t(p->faces_right ? -point[0] : point[0]);
    o->aura_y = int16_t(point[1] - 16);
    at_owner(object, owner, scaled_x(owner, o->aura_x), scaled_y(owner, o->aura_y));
    rise_main(object);
}
void scatter_2(Object* object) {
    scatter(object, 2);
}
void scatter_3(Object* object) {
    scatter(object, 3);
}
// The rise: x with the fighter, y up by its speed, until the life ends; then a new scatter.
void rise_main(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    if (o->timer <= 0) {
        // Level 0 makes the step table run the pattern's start again on the next call, which draws
        // a new place and life.
        o->substate = 0;
        return;
    }
    --o->timer;
    set_obj_x(object, fighter_fixed_add(fv(owner)->x_fixed, scaled_x(owner, o->aura_x)));
    set_obj_y(object, fighter_fixed_add(obj_y(object), obj_speed_y(object)));
    obj_speed_y(object) += obj_accel_y(object);
    anim_step_object(object);
    layer_rule(object, owner);
}

// The circle's current point, only where the whole point lies inside the static table the circle
// points into (else none). A point past that table's end is not read, even where another table
// follows it.
const uint8_t* circle_point(Object* object) {
    const uint8_t* circle = static_cast<const uint8_t*>(ov(object)->aura_circle);
    if (!circle) return nullptr;
    // aura_point counts in fours, so a value of 20 is point 5 and lies at byte 30. The bytes 30 to
    // 35 then have to be inside the table.
    const uint64_t at = uint64_t(ov(object)->aura_point / 4u) * CIRCLE_ENTRY;
    const uint64_t room = game_table_room(circle);
    if (at + CIRCLE_ENTRY > room) {
        fighter_table_index_refused(&circles_log, ov(object)->aura_point, uint32_t(room / CIRCLE_ENTRY),
                                    "the middle point is kept");
        return nullptr;
    }
    return circle + at;
}
void circle_main(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    const uint8_t* entry = circle_point(object);
    int32_t middle_x = o->aura_middle_x, middle_y = o->aura_middle_y;
    int32_t dx = 0, dy = 0;
    if (entry) {
        dx = half_at(entry, 0);
        dy = half_at(entry, 2);
        o->aura_in_front = entry[4];
        o->aura_target_x = fighter_whole_pixels(middle_x + dx);
        o->aura_target_y = fighter_whole_pixels(middle_y + dy);
        // The sense of the vertical swing may change only where the point has no height, so the
        // turn causes no jump. At or above 100 scaled pixels it is turned over, at or below 56 it
        // is set back, and in between it stays as it was.
        if (dy == 0) {
            const int32_t y = int32_t(o->whole_y);
            if (y >= int32_t(100.0f * p->scale[1])) o->aura_flipped = 1;
            if (y <= int32_t(56.0f * p->scale[1])) o->aura_flipped = 0;
        }
        if (o->aura_flipped) dy = -dy;
    }
    // The points are laid out for a fighter facing left. The middle and the offset are both turned
    // over, so the whole circle is mirrored about the fighter.
    if (p->faces_right) {
        middle_x = -middle_x;
        dx = -dx;
    }
    set_obj_x(object, fighter_fixed_add(p->x_fixed, scaled_x(owner, middle_x + dx)));
    // Followers 0 and 1 get their height from the fighter on each frame. The others add the
    // point's dy to their own height, so their path builds up from where piece_place started them.
    if (o->number < 2)
        set_obj_y(object, fighter_fixed_add(p->y_fixed, scaled_y(owner, middle_y + dy)));
    else if (entry)
        set_obj_y(object, fighter_fixed_add(obj_y(object), scaled_y(owner, dy)));
    if (entry) {
        o->aura_point =
            uint16_t((o->aura_backward ? o->aura_point - 4u : o->aura_point + 4u) & o->aura_point_mask);
        anim_step_object(object);
    }
    layer_rule(object, owner);
}
// The circle's start from the follower's entry of fighter14_aura_circles (followers 0 to 3).
void piece_place(Object* object, int mirrored) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    if (o->number > 3) {
        o->active = 0;
        return;
    }
    const uint8_t* entry =
        pattern_row(game_table_fighter14_aura_circles(), AURA_CIRCLE_ROW, o->number, &circles_log);
    if (!entry) return;
    show(object, owner, LAYER_FRONT, 0xFFFFFFFFu);
    o->faces_right = fv(owner)->faces_right;
    // The 32-byte entry holds the middle as two fixed-point words, the first point at byte 8, the
    // circle's pointer at 16, the backward flag at 24 and the mask at 26. The first place uses the
    // full fractions, while the middle is kept in whole pixels.
    const int32_t x = word_at(entry, 0), y = word_at(entry, 4);
    at_owner(object, owner, int32_t(int64_t(x) * fv(owner)->scale[0]),
             int32_t(int64_t(y) * fv(owner)->scale[1]));
    o->aura_middle_x = int16_t(x >> 16);
    o->aura_middle_y = int16_t(y >> 16);
    o->aura_point = uint16_t(half_at(entry, 8));
    const uint8_t* circle;
    memcpy(&circle, entry + 16, sizeof circle);
    // Only a circle inside the game's static tables is kept (the save takes no other pointer).
    o->aura_circle = circle && game_table_room(circle) ? const_cast<uint8_t*>(circle) : nullptr;
    o->aura_backward = entry[24];
    o->aura_point_mask = uint16_t(uint16_t(half_at(entry, 26)) ^ (mirrored ? 1u : 0u));
    fighter_object_animation(object, owner, 1);
    // The first frame of the circle is run at once, which places the follower on its first point
    // before it is drawn.
    circle_main(object);
}
void place_2(Object* object) {
    piece_place(object, 0);
}
void place_3(Object* object) {
    piece_place(object, 1);
}

void hide_init(Object* object) {
    ++ov(object)->substate;
    ov(object)->active = 0;
}
void layer_only(Object* object) {
    layer_rule(object, fighter_object_owner(object));
}
void step_and_layer(Object* object) {
    anim_step_object(object);
    layer_only(object);
}

// Pattern 4: placed every frame from its rows by byte 18 of the fighter's frame and the number.
void pattern4_init(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    if (o->number > 3) {
        // Followers 4 to 7 are hidden in this pattern but stay alive, so they can show again when
        // a later pattern uses them.
        o->active = 0;
        return;
    }
    show(object, owner, LAYER_FRONT, 1);
    o->faces_right = fv(owner)->faces_right;
}
void pattern4_main(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    if (o->number <= 3) {
        // Each value of the frame byte owns four rows, one per follower: byte 5 and follower 2
        // give row 22. A row holds dx, dy, a bit that turns the facing over, and the layer.
        const uint32_t n = uint32_t(hit_frame_byte(owner, FRAME_PLACE)) * 4u + o->number;
        if (const uint8_t* row = pattern_row(game_table_fighter14_pattern4_rows(), 4, n, &pattern4_log)) {
            const int32_t dx = int8_t(row[0]), dy = int8_t(row[1]);
            at_owner(object, owner, by_facing(owner, scaled_x(owner, dx)), scaled_y(owner, dy));
            o->faces_right = uint8_t(fv(owner)->faces_right ^ row[2]);
            o->aura_in_front = row[3];
        }
        anim_step_object(object);
    }
    layer_rule(object, owner);
}
// Patterns 5 and 6 (numbers 0 to 2) and 7: an offset and a layer from a three-byte row.
void offset_init(Object* object, const uint8_t* table, ModuleTableLog* log, uint8_t numbers) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    if (o->number >= numbers) {
        o->active = 0;
        return;
    }
    const uint8_t* row = pattern_row(table, 3, o->number, log);
    if (!row) return;
    show(object, owner, row[2], 1);
    // The offset is turned by the facing once, at the start. The main steps add it as it is, so a
    // fighter that turns during the pattern keeps its followers on the same side of the screen.
    o->aura_x = int16_t(by_facing(owner, int8_t(row[0])));
    o->aura_y = int8_t(row[1]);
    at_owner(object, owner, scaled_x(owner, o->aura_x), scaled_y(owner, o->aura_y));
}
void pattern5_init(Object* object) {
    offset_init(object, game_table_fighter14_pattern5_rows(), &pattern5_log, 3);
}
void pattern5_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    if (ov(object)->active) {
        // Only x follows the fighter here. The height stays where offset_init put it, while
        // pattern 7 renews both and the facing as well.
        set_obj_x(object, fighter_fixed_add(fv(owner)->x_fixed, scaled_x(owner, ov(object)->aura_x)));
        anim_step_object(object);
    }
    layer_rule(object, owner);
}
void pattern7_init(Object* object) {
    offset_init(object, game_table_fighter14_pattern7_rows(), &pattern7_log, 8);
}
void pattern7_main(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    o->faces_right = fv(owner)->faces_right;
    at_owner(object, owner, scaled_x(owner, o->aura_x), scaled_y(owner, o->aura_y));
    anim_step_object(object);
    layer_rule(object, owner);
}
// Pattern 10: an offset from a two-byte row; layer 4, or 8 for numbers below 6.
void pattern10_init(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    // The place is set once. The pattern's main step animates and sets the layer, so these
    // followers stay where they were put when the fighter moves away.
    const uint8_t* row = pattern_row(game_table_fighter14_pattern10_rows(), 2, o->number, &pattern10_log);
    show(object, owner, o->number < 6 ? LAYER_FRONT : LAYER_BEHIND, 1);
    if (row)
        at_owner(object, owner, by_facing(owner, scaled_x(owner, int8_t(row[0]))),
                 scaled_y(owner, int8_t(row[1])));
}
// Pattern 12 (numbers 0 and 1): an offset, speeds and a layer from a 16-byte row.
void pattern12_init(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    if (o->number > 1) {
        o->active = 0;
        return;
    }
    // The 16-byte row has dx and dy in its first two bytes, the speeds as words at 4 and 8, and
    // the layer at 12. The speeds stay constant, so the followers fly in a straight line, free of
    // the fighter.
    const uint8_t* row = pattern_row(game_table_fighter14_pattern12_rows(), 16, o->number, &pattern12_log);
    if (!row) return;
    show(object, owner, row[12], 1);
    at_owner(object, owner, by_facing(owner, scaled_x(owner, int8_t(row[0]))),
             scaled_y(owner, int8_t(row[1])));
    obj_speed_x(object) = by_facing(owner, word_at(row, 4));
    obj_speed_y(object) = word_at(row, 8);
    obj_accel_x(object) = 0;
    obj_accel_y(object) = 0;
}
void pattern12_main(Object* object) {
    if (ov(object)->active) {
        set_obj_x(object, fighter_fixed_add(obj_x(object), obj_speed_x(object)));
        set_obj_y(object, fighter_fixed_add(obj_y(object), obj_speed_y(object)));
        anim_step_object(object);
    }
    layer_only(object);
}

// Patterns 8, 11 and 13: a flight from a 24-byte row (speeds, accelerations and their slowing).
void flight_init(Object* object, const uint8_t* table, ModuleTableLog* log, int32_t up, int16_t life) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    show(object, owner, LAYER_FRONT, 1);
    at_owner(object, owner, 0, scaled_y(owner, up));
    // The six words of a row are the two speeds, the two accelerations and what each acceleration
    // loses per frame. The x values are turned by the facing at the start and then stay.
    const uint8_t* row = pattern_row(table, 24, o->number, log);
    if (row) {
        obj_speed_x(object) = by_facing(owner, word_at(row, 0));
        obj_speed_y(object) = word_at(row, 4);
        obj_accel_x(object) = by_facing(owner, word_at(row, 8));
        obj_accel_y(object) = word_at(row, 12);
        o->aura_slowing_x = by_facing(owner, word_at(row, 16));
        o->aura_slowing_y = word_at(row, 20);
    }
    o->timer = life;
}
// One frame of the flight: the accelerations slowed, the place moved by speed + acceleration in
// the fighter's scale; 1 once the life has run out.
int fly(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    // When the life is used up, the frame is neither moved nor animated. The caller changes the
    // step instead.
    if (o->timer <= 0) return 1;
    --o->timer;
    obj_accel_x(object) -= o->aura_slowing_x;
    obj_accel_y(object) -= o->aura_slowing_y;
    // The speed itself stays fixed, and the acceleration is an extra that shrinks from frame to
    // frame. With speed 2, acceleration 3 and a slowing of 0.5 the moves are 4.5, 4.0 and 3.5
    // pixels, times the fighter's scale.
    const int32_t mx = int32_t(float(obj_speed_x(object) + obj_accel_x(object)) * fv(owner)->scale[0]);
    const int32_t my = int32_t(float(obj_speed_y(object) + obj_accel_y(object)) * fv(owner)->scale[1]);
    set_obj_x(object, fighter_fixed_add(obj_x(object), mx));
    set_obj_y(object, fighter_fixed_add(obj_y(object), my));
    // In pattern 13 a follower faces the way it moves. A frame without x movement leaves the
    // facing as it was.
    if (o->aura_pattern == 13 && mx) o->faces_right = mx > 0;
    anim_step_object(object);
    layer_rule(object, owner);
    return 0;
}
// The hover's start: the point held and a swing about it (number bit 1 turns x, bit 0 y).
void hover_start(Object* object) {
    ObjectView* o = ov(object);
    ++o->substate;
    o->aura_held_x = obj_x(object);
    o->aura_held_y = obj_y(object);
    // The x swing starts at one pixel a frame and turns after 16 frames, the y swing at 0.75 and
    // turns after 24. Since the two differ, the path is no straight line. The number's two low
    // bits reverse the axes, which gives four followers four different starts.
    int32_t sx = ONE, ax = -0x1000, sy = 0xC000, ay = -0x800;
    if (o->number & 2) {
        sx = -sx;
        ax = -ax;
    }
    if (o->number & 1) {
        sy = -sy;
        ay = -ay;
    }
    obj_speed_x(object) = sx;
    obj_accel_x(object) = ax;
    obj_speed_y(object) = sy;
    obj_accel_y(object) = ay;
}
// One axis of the swing: moved by its speed; moving away past the held point turns its
// acceleration back toward it.
void swing_axis(int32_t* place, int32_t& speed, int32_t& accel, int32_t held) {
    *place = fighter_fixed_add(*place, speed);
    // The speed changes after the place, so the test below works on the new speed. The
    // acceleration is turned only when it still drives the object away, which happens just after
    // it has crossed the held point, and that keeps the swing going without an end.
    speed += accel;
    if ((*place > held && speed > 0 && accel > 0) || (*place < held && speed < 0 && accel < 0))
        accel = -accel;
}
void hover(Object* object) {
    ObjectView* o = ov(object);
    int32_t x = obj_x(object), y = obj_y(object);
    swing_axis(&x, obj_speed_x(object), obj_accel_x(object), o->aura_held_x);
    swing_axis(&y, obj_speed_y(object), obj_accel_y(object), o->aura_held_y);
    set_obj_x(object, x);
    set_obj_y(object, y);
    step_and_layer(object);
}
void pattern8_init(Object* object) {
    flight_init(object, game_table_fighter14_pattern8_rows(), &pattern8_log, 56, 60);
}
void pattern11_init(Object* object) {
    flight_init(object, game_table_fighter14_pattern11_rows(), &pattern11_log, 0, 30);
}
void pattern13_init(Object* object) {
    flight_init(object, game_table_fighter14_pattern13_rows(), &pattern13_log, 56, 60);
}
void fly_then_hover(Object* object) {
    if (fly(object)) hover_start(object);
}
void fly_then_stay(Object* object) {
    if (fly(object)) ++ov(object)->substate;
}

// The row is the pattern and the column the follower's level: start, main step, a third step, and
// the release. The third is an ending in most rows, but patterns 8, 11 and 13 do their lasting
// work there. None of these three may be added to shows_first_four_only, which sends followers to
// that column to end them.
const ObjectStepTable patterns[PATTERNS] = {
    {hide_init, layer_only, obj_step_hide_end, obj_free},          // 0
    {scatter_2, rise_main, obj_step_hide_end, obj_free},           // 1
    {place_2, circle_main, obj_step_hide_end, obj_free},           // 2
    {place_3, circle_main, obj_step_hide_end, obj_free},           // 3
    {pattern4_init, pattern4_main, obj_step_hide_end, obj_free},   // 4
    {pattern5_init, pattern5_main, obj_step_hide_end, obj_free},   // 5
    {pattern5_init, pattern5_main, obj_step_hide_end, obj_free},   // 6
    {pattern7_init, pattern7_main, obj_step_hide_end, obj_free},   // 7
    {pattern8_init, fly_then_hover, hover, obj_free},              // 8
    {scatter_3, rise_main, obj_step_hide_end, obj_free},           // 9
    {pattern10_init, step_and_layer, obj_step_hide_end, obj_free}, // 10
    {pattern11_init, fly_then_stay, step_and_layer, obj_free},     // 11
    {pattern12_init, pattern12_main, obj_step_hide_end, obj_free}, // 12
    {pattern13_init, fly_then_hover, hover, obj_free},             // 13
};
ModuleTableLog pattern_steps_log{"fighter 14's follower steps", 0};

// The patterns that show followers 0 to 3 only: a follower numbered 4 or above goes to its end
// slot, is hidden and then freed.
int shows_first_four_only(uint8_t pattern) {
    return pattern == 1 || pattern == 2 || pattern == 3 || pattern == 5 || pattern == 6 || pattern == 9;
}

void fighter14_follower(Object* object, uint32_t) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    uint8_t pattern = hit_frame_byte(owner, FRAME_PATTERN);
    // A frame byte past the table counts as pattern 0, which hides the followers.
    if (pattern >= PATTERNS) pattern = 0;
    // A change of pattern restarts the follower from level 0. This happens before the test for the
    // flash, so a change during a flash is noted and the new start runs when the flash is over.
    if (pattern != o->aura_pattern) {
        o->aura_pattern = pattern;
        o->substate = 0;
    }
    o->draw_flags = p->draw_mode;
    memcpy(o->colour, view(reinterpret_cast<const Object*>(owner))->colour, sizeof o->colour);
    memcpy(o->scale, p->scale, sizeof o->scale);
    if (fighter_flash_holds(owner) || fighter_intros_held()) return;
    // The level is raised only from below 2, so a follower that is already on its way out is not
    // sent back and reaches the step that frees it.
    if (shows_first_four_only(pattern) && o->number >= 4 && o->substate < 2) o->substate = 2;
    obj_run_step_table(&patterns[pattern], object, &pattern_steps_log);
}

// ---------------------------------------------------------------- kind 136: the echo

// The echo's source, only while it is its fighter or a live illusion of the fighter's.
Fighter* echo_source(Object* object, Fighter* owner) {
    Fighter* source = static_cast<Fighter*>(ov(object)->namer);
    // The stored pointer is compared, not read, until it has been found to be the fighter or a
    // record in the list of live shots. An illusion that has been freed is therefore not looked
    // into.
    if (source == owner) return source;
    for (Shot* shot = obj_first_shot(SHOT_LIST_BYTE); shot;
         shot = static_cast<Shot*>(view(reinterpret_cast<Fighter*>(shot))->next))
        if (reinterpret_cast<Fighter*>(shot) == source)
            return fv(source)->routine == ILLUSION_KIND && fv(source)->parent == owner ? source : nullptr;
    return nullptr;
}
void fighter14_echo(Object* object, uint32_t) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order - 1);
    memcpy(o->scale, p->scale, sizeof o->scale);
    memcpy(o->colour, view(reinterpret_cast<const Object*>(owner))->colour, sizeof o->colour);
    if (fighter_super_flash_active()) return;
    // Without a source the echo stays at its last place and plays to its end there.
    if (Fighter* source = echo_source(object, owner)) {
        set_obj_x(object, fv(source)->x_fixed);
        set_obj_y(object, fighter_fixed_add(fv(source)->y_fixed, o->number == 1 ? scaled_y(owner, 128) : 0));
    }
    switch (o->substate) {
    case 0:
        o->substate = 1;
        o->active = 1;
        fighter_object_animation(object, owner, 6);
        return;
    case 1:
        anim_step_object(object);
        if (fighter_object_animation_ended(object)) {
            o->substate = 2;
            // The echo is hidden on the frame its animation ends and freed on the next call,
            // through the default case.
            o->active = 0;
        }
        return;
    default:
        obj_free(object);
        return;
    }
}

// ---------------------------------------------------------------- kind 137: the pieces

ModuleTableLog piece_kinds_log{"fighter 14's piece kinds", 0};
ModuleTableLog piece_steps_log{"fighter 14's piece steps", 0};
// Pieces use the last of the four level bytes for the stage of their image, since the first one
// drives the outer step table of start, main, end and release.
uint8_t& piece_step(Object* object) {
    return levels(object)[3];
}
// The dash image's x offset by sub-kind, toward the fighter's back.
int32_t dash_image_offset(Object* object, Fighter* owner) {
    static const float offsets[] = {-16.0f, 61.0f, -16.0f, 61.0f};
    // A positive offset goes behind the fighter. Facing right, number 1 stands 61 scaled pixels to
    // the left of it, and number 0, with -16, stands 16 to the right.
    const int32_t dx = fighter_scaled_pixels(offsets[ov(object)->number & 3], fv(owner)->scale[0]);
    return fv(owner)->faces_right ? -dx : dx;
}
void dash_image_place(Object* object, Fighter* owner) {
    ObjectView* o = ov(object);
    set_obj_x(object, fighter_fixed_add(fv(owner)->x_fixed, dash_image_offset(object, owner)));
    set_obj_y(object, fighter_fixed_add(fv(owner)->y_fixed, scaled_y(owner, 5)));
    // With item set, the image is mirrored about the opponent: with the opponent at 200, an image
    // at 150 goes to 250. The same rule places the illusion.
    if (o->item) set_obj_x(object, fighter_fixed_add(2 * opponent(owner)->x_fixed, -obj_x(object)));
}
void piece_play_out(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) ++ov(object)->substate;
}
void dash_image(Object* object, Fighter* owner) {
    ObjectView* o = ov(object);
    const FighterView* p = fv(owner);
    switch (piece_step(object)) {
    case 0:
        piece_step(object) = 1;
        fighter_object_animation(object, owner, 5);
        o->faces_right = uint8_t(!p->faces_right);
        if (o->item) o->faces_right = p->faces_right;
        dash_image_place(object, owner);
        return;
    case 1:
        // The image clings to the dash, without stepping its animation, while the special move 7
        // runs and direction is 0. cross_run sets direction past 160 pixels, and the image then
        // plays out where it was last placed.
        if ((o->item || (fighter_levels_are(owner, 0, 8) && p->move_number == 7 && !p->special_move_flag)) &&
            !p->direction) {
            dash_image_place(object, owner);
            return;
        }
        piece_step(object) = 2;
        return;
    case 2:
        piece_play_out(object);
        return;
    default:
        fighter_table_index_refused(&piece_steps_log, piece_step(object), 3, "nothing runs");
        return;
    }
}
void dive_image(Object* object, Fighter* owner) {
    ObjectView* o = ov(object);
    if (piece_step(object) == 0) {
        piece_step(object) = 1;
        o->faces_right = fv(owner)->faces_right;
        // The image is set 32 scaled pixels behind the fighter once and does not follow it into
        // the leap.
        at_owner(object, owner, by_facing(owner, -scaled_x(owner, 32)), 0);
        fighter_object_animation(object, owner, 0);
        return;
    }
    piece_play_out(object);
}
void kick_throw_image(Object* object, Fighter* owner) {
    ObjectView* o = ov(object);
    const FighterView* p = fv(owner);
    if (piece_step(object) == 0) {
        piece_step(object) = 1;
        o->blend_destination = 5;
        o->faces_right = p->faces_right;
        memcpy(o->colour, view(reinterpret_cast<const Object*>(owner))->colour, sizeof o->colour);
        o->draw_group = 1;
        at_owner(object, owner, by_facing(owner, scaled_x(owner, 106)), scaled_y(owner, 69));
        fighter_object_animation(object, owner, 7);
        return;
    }
    // The throw counts as over when neither fighter has a role in it any more, so the image also
    // ends when the throw is broken off.
    if (!p->throw_role && !opponent(owner)->throw_role) {
        ++o->substate;
        return;
    }
    // Steps past 1 are those after the release, when the victim flies away from the thrower. From
    // then on the image keeps 34 pixels beyond the victim, at the thrower's height.
    if (p->state[3] > 1) {
        set_obj_x(object, fighter_fixed_add(opponent(owner)->x_fixed, by_facing(owner, scaled_x(owner, 34))));
        set_obj_y(object, fighter_fixed_add(p->y_fixed, scaled_y(owner, 69)));
    }
    anim_step_object(object);
}
void piece_init(Object* object) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_owner(object);
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    o->faces_right = 0;
    o->active = 1;
    o->blend_source = 4;
    o->blend_destination = 1;
}
void piece_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    switch (ov(object)->number) {
    case 0:
    case 1:
    case 2:
    case 3:
        dash_image(object, owner);
        return;
    case 6:
        dive_image(object, owner);
        return;
    case 8:
        kick_throw_image(object, owner);
        return;
    default:
        fighter_table_index_refused(&piece_kinds_log, ov(object)->number, 9, "nothing runs");
        return;
    }
}
const ObjectStepTable piece_steps = {piece_init, piece_main, obj_step_hide_end, obj_free};
ModuleTableLog piece_log{"fighter 14's pieces", 0};
void fighter14_piece(Object* object, uint32_t) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // Piece 8 is left out because kick_throw_image chooses a draw group of its own, and this line
    // would overwrite it on each frame.
    if (o->number != 8) o->draw_group = fv(owner)->draw_group;
    o->draw_order = int8_t(fv(owner)->draw_order + 1);
    o->draw_flags = fv(owner)->draw_mode;
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
    // The look above is renewed even while the flash holds the piece, so it stays right in scale
    // and order although its steps wait.
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&piece_steps, object, &piece_log);
}

// ---------------------------------------------------------------- kind 138: the companions

// The companion's shot: only a live shot record of kinds 139-142 of the companion's fighter that
// has not left its main step and names this companion back; else none (the companion frees
// itself, and never takes up another shot that came into the same record).
Fighter* companion_shot(Object* object) {
    Fighter* named = static_cast<Fighter*>(ov(object)->namer);
    if (!named) return nullptr;
    for (Shot* shot = obj_first_shot(SHOT_LIST_BYTE); shot;
         shot = static_cast<Shot*>(view(reinterpret_cast<Fighter*>(shot))->next)) {
        if (reinterpret_cast<Fighter*>(shot) != named) continue;
        const FighterView* s = fv(named);
        const int kind_ok = s->routine >= GROUND_SHOT_KIND && s->routine <= AIR_SUPER_SHOT_KIND;
        const int own = reinterpret_cast<uint8_t*>(s->parent) == ov(object)->parent &&
                        s->character == ov(object)->character &&
                        view(reinterpret_cast<Object*>(named))->namer == object;
        return kind_ok && own && s->state[0] <= 1 ? named : nullptr;
    }
    return nullptr;
}
// The picture the shot's frame names (byte 18; 0 hides the companion), started when it changes.
void companion_show(Object* object, Fighter* owner, Fighter* shot, int start) {
    ObjectView* o = ov(object);
    const uint8_t n = hit_frame_byte(shot, FRAME_PLACE);
    o->active = n != 0;
    // A picture is started when it changes and stepped while it stays the same. On the first call
    // start forces it, since picture_shown holds nothing useful yet. When the shot's frame names 0
    // the old number is kept, so the same picture goes on where it stopped.
    if (n && (start || n != o->picture_shown)) {
        o->picture_shown = n;
        fighter_object_animation(object, owner, n);
    } else if (n) {
        anim_step_object(object);
    }
    o->faces_right = fv(shot)->faces_right;
    set_obj_x(object, fv(shot)->x_fixed);
    set_obj_y(object, fv(shot)->y_fixed);
}
void fighter14_companion(Object* object, uint32_t) {
    ObjectView* o = ov(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    Fighter* shot = companion_shot(object);
    if (!shot) {
        // The name is cleared before the object is freed, so the record does not keep pointing at
        // a shot it no longer belongs to.
        o->namer = nullptr;
        obj_free(object);
        return;
    }
    o->draw_group = fv(shot)->draw_group;
    o->draw_order = int8_t(fv(shot)->draw_order - 1);
    memcpy(o->scale, fv(shot)->scale, sizeof o->scale);
    if (fighter_super_flash_active()) return;
    if (o->substate == 0) {
        ++o->substate;
        o->graphics = fv(owner)->graphics;
        o->palette_slot = uint16_t(fv(owner)->palette_slot);
        o->draw_mark = 1;
        fighter_set_view_reach(o->view_reach, 0x20201010u);
        o->blend_source = 4;
        o->blend_destination = 1;
        companion_show(object, owner, shot, 1);
        return;
    }
    companion_show(object, owner, shot, 0);
}

// ---------------------------------------------------------------- kinds 139-142: the shots

struct ShotRow {
    // The life is in frames and the speeds are for a shot facing right. A light ground shot lives
    // 56 frames at 4 pixels a frame, or 224 pixels, and a heavy one 88 frames at 6, or 528.
    int16_t life;
    uint8_t hits;
    int32_t speed_x, speed_y;
};
const ShotRow ground_rows[] = {{56, 0, 0x40000, 0}, {72, 0, 0x50000, 0}, {88, 0, 0x60000, 0}};
// The supers have the same speed at every strength; the strength adds life and hits. The ground
// super allows 2, 3 or 4 and the air super one less.
const ShotRow ground_super_rows[] = {{72, 2, 0x60000, 0}, {88, 3, 0x60000, 0}, {104, 4, 0x60000, 0}};
const ShotRow air_rows[] = {
    {56, 0, 0x30000, -0x20000}, {72, 0, 0x3C000, -0x28000}, {88, 0, 0x48000, -0x30000}};
const ShotRow air_super_rows[] = {
    {72, 1, 0x48000, -0x30000}, {88, 2, 0x48000, -0x30000}, {104, 3, 0x48000, -0x30000}};
struct ShotForm {
    const ShotRow* rows;
    float ahead, up;
    int32_t box_set, box_by_strength; // box set, + strength when the second is 1
    uint32_t animation;               // + strength
    uint8_t marks, falls;
    uint32_t expired, hit; // the end's animations
    float end_scale;
};
// The rows are in the order of kinds 139 to 142, since form_of finds them by that distance. Each
// kind's three rows are indexed by the strength of the shot.
const ShotForm shot_forms[] = {
    {ground_rows, 9, 54, 0, 0, 3, 1, 0, 19, 9, 0.8f},
    {ground_super_rows, 9, 54, 3, 1, 11, 0, 0, 20, 14, 1.0f},
    {air_rows, 45, 80, 2, 0, 6, 1, 1, 21, 10, 0.8f},
    // Kind 142 ends as its step table names: kind 141's end.
    {air_super_rows, 45, 80, 6, 1, 15, 0, 1, 21, 10, 0.8f},
};
const ShotForm& form_of(Fighter* shot) {
    // The mask keeps the index within the four forms. Kind 141 gives form 2, the air shot.
    return shot_forms[(fv(shot)->routine - GROUND_SHOT_KIND) & 3];
}
int32_t box_set_of(Fighter* shot) {
    const ShotForm& form = form_of(shot);
    // The supers have a box set for each strength: kind 140 at strength 2 uses 3 + 2 = 5, and kind
    // 142 uses 8. The normal shots keep one set, 0 or 2.
    return form.box_set + (form.box_by_strength ? int32_t(strength(shot)) : 0);
}
void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const ShotForm& form = form_of(shot);
    const ShotRow& row = form.rows[strength(shot)];
    s->faces_right = fv(owner)->faces_right;
    fighter_shot_place(shot, owner, form.ahead, form.up);
    s->action_timer = row.life;
    s->speed_x = fighter_toward_facing(s->faces_right, row.speed_x);
    s->speed_y = row.speed_y;
    s->health = row.hits;
    s->health_shown = row.hits;
    hit_select_box_set_row(shot, box_set_of(shot));
    fighter_shot_take_look(shot, owner);
    fighter_shot_animation(shot, owner, form.animation + strength(shot));
    // This flag picks the animation of the end. It stays 0 for a shot that hits or reaches the
    // floor, and shot_main sets it when the life runs out.
    s->action_timer_2 = 0;
    memset(s->projectile_marks, form.marks, sizeof s->projectile_marks);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}
void shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // The two early returns come before the life is counted, so a shot held by a hit or waiting to
    // be armed again loses none of its flight time.
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, box_set_of(shot))) return;
    if (!stage_object_in_view(shot)) {
        // A shot that leaves the view is hidden at once, but it still goes through shot_end, which
        // releases it from the fighter.
        s->active = 0;
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
    } else if (s->action_timer <= 0) {
        s->action_timer_2 = 1;
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
    } else {
        --s->action_timer;
        // The floor is the owner's, and a falling shot that reaches it ends like a hit, with its
        // own sound.
        if (form_of(shot).falls && owner && s->y <= fv(owner)->floor_y) {
            fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
            gsnd_common42(reinterpret_cast<Object*>(shot));
        }
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    fighter_update_object_move(reinterpret_cast<Fighter*>(shot));
}
void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    // The first call of the end sets things up and later calls play the animation. The release
    // comes first, so the fighter no longer has this shot while its end is still on the screen.
    if (s->state[1] == 0) {
        const ShotForm& form = form_of(shot);
        s->state[1] = 1;
        fighter_shot_release(shot);
        s->look_mark = 0;
        fighter_shot_animation(shot, owner, s->action_timer_2 ? form.expired : form.hit);
        // The end is drawn at the fighter's scale times the form's factor, 0.8 for three of the
        // forms and 1.0 for the ground super.
        s->scale[0] = fv(owner)->scale[0] * form.end_scale;
        s->scale[1] = fv(owner)->scale[1] * form.end_scale;
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (!fighter_object_animation_ended(object)) return;
    fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, s->state[2], s->state[3]);
    s->active = 0;
}
const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};
ModuleTableLog shot_log{"fighter 14's shot steps", 0};
void fighter14_shot(Object* object, uint32_t) {
    // The steps read the owner's scale and look without testing them again, so a shot whose owner
    // is gone must not get past this line.
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

// ---------------------------------------------------------------- kind 143: the illusion

// The illusion mirrored about the opponent, facing the other way, on the fighter's frame.
void illusion_follow(Fighter* illusion, Fighter* owner) {
    FighterView* s = fv(illusion);
    const FighterView* p = fv(owner);
    s->frame = p->frame;
    s->frame_model = p->frame_model;
    s->faces_right = uint8_t(!p->faces_right);
    s->y_fixed = p->y_fixed;
    // With the opponent at 200 and the fighter at 136, the illusion stands at 264 on the far side.
    // Copying the frame as well makes it strike at the same moment.
    s->x_fixed = fighter_fixed_add(2 * opponent(owner)->x_fixed, -p->x_fixed);
    const uint8_t attack = hit_frame_byte(illusion, HIT_FRAME_ATTACK);
    // The illusion's attack is armed when the frame's attack byte changes. A byte with the top bit
    // set arms it on each frame: 3 held for ten frames arms once, 0x83 ten times. The byte is read
    // after the frame was copied above, so it belongs to the current picture.
    if (attack != s->item || (attack & 0x80)) {
        s->collides = 1;
        s->item = attack;
    }
}
void illusion_init(Fighter* illusion, Fighter* owner) {
    FighterView* s = fv(illusion);
    illusion_follow(illusion, owner);
    s->item = hit_frame_byte(illusion, HIT_FRAME_ATTACK);
    hit_select_box_set(illusion, 1);
    for (float& t : s->tint)
        t = 1.0f;
    s->draw_mode = 0;
    // The illusion copies the fighter's frame and does not run an animation of its own.
    // animation_rate serves as a ramp from 0 to 1 instead, which illusion_main drives.
    s->animation_rate = 0.0f;
    memcpy(s->scale, fv(owner)->scale, sizeof s->scale);
    s->draw_mark = 1;
    s->palette_slot = fv(owner)->palette_slot;
    fighter_set_view_reach(s->view_reach, 0x10101010u);
    s->blend_source = 4;
    s->blend_destination = 5;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
}
void illusion_main(Fighter* illusion, Fighter* owner) {
    FighterView* s = fv(illusion);
    // Cleared on each frame, so that one hit does not use up the attack for the rest of the move.
    s->attack_spent = 0;
    switch (s->state[2]) {
    case 0:
        s->active = 1;
        s->state[2] = 1;
        s->action_timer = 0;
        break;
    case 1:
        s->draw_mode = 32;
        ++s->action_timer;
        // The ramp climbs to 1.0 in 40 frames, with 0.25 reached after ten, and the last state
        // brings it back to 0 in 20.
        s->animation_rate = float(s->action_timer) / 40.0f;
        if (s->action_timer >= 40) s->state[2] = 2;
        break;
    case 2:
        // A mark on the fighter's frame gives the moment for the echo at the illusion's place. The
        // state changes with it, so one echo is made.
        if (fv(owner)->frame_mark) {
            s->state[2] = 3;
            fighter14_spawn_echo(illusion, owner, fv(owner)->fighter14_illusion != 29);
        }
        break;
    case 3:
        // bind_leap clears this flag when the fighter takes off, and the illusion starts to fade
        // from there.
        if (!fv(owner)->fighter14_striking) {
            s->action_timer = 20;
            s->state[2] = 4;
        }
        break;
    default:
        s->draw_mode = 32;
        --s->action_timer;
        s->animation_rate = float(s->action_timer) / 20.0f;
        if (s->action_timer <= 0) {
            s->active = 0;
            ++s->state[0];
        }
        break;
    }
    // The follow comes last, so the illusion stands at the mirrored place in each state, the fade
    // included.
    illusion_follow(illusion, owner);
}
const ObjectStepTable illusion_steps = {fighter_shot_init_step<illusion_init>,
                                        fighter_shot_step<illusion_main>, obj_step_hide_end,
                                        obj_step_free_shot};
ModuleTableLog illusion_log{"fighter 14's illusion", 0};
void fighter14_illusion_kind(Object* object, uint32_t) {
    Fighter* illusion = fighter_as_shot(object);
    if (fighter_shot_owner_gone(illusion)) return;
    Fighter* owner = fighter_shot_owner(illusion);
    // If the fighter is knocked out of the move or the move ends, the illusion is freed without
    // its fade. Otherwise it would go on copying frames of an unrelated action and arm attacks
    // from them.
    if (!fighter_levels_are(owner, 0, 8) || fv(owner)->move_number != 6) {
        obj_free_shot(reinterpret_cast<Shot*>(object));
        return;
    }
    obj_run_step_table(&illusion_steps, object, &illusion_log);
}

const FighterModuleKind kinds[] = {
    {FOLLOWER_KIND, fighter14_follower},     {ECHO_KIND, fighter14_echo},
    {PIECE_KIND, fighter14_piece},           {COMPANION_KIND, fighter14_companion},
    {GROUND_SHOT_KIND, fighter14_shot},      {GROUND_SUPER_SHOT_KIND, fighter14_shot},
    {AIR_SHOT_KIND, fighter14_shot},         {AIR_SUPER_SHOT_KIND, fighter14_shot},
    {ILLUSION_KIND, fighter14_illusion_kind}};

} // namespace

// ---------------------------------------------------------------- spawners

Object* fighter14_attach_follower(Fighter* fighter, uint8_t number) {
    // The object may fail to be made; then null is returned and the fighter goes on without that
    // follower. The pattern is not chosen here but by the follower itself, from the fighter's
    // frame.
    Object* object = fighter_object_spawn(fighter, FOLLOWER_KIND, number);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    const FighterView* f = fv(fighter);
    o->count = 1;
    o->aura_in_front = LAYER_FRONT;
    o->draw_group = 3;
    o->graphics = f->graphics;
    o->aura_animations = const_cast<uint32_t*>(fighter_object_animations(f->graphics));
    o->draw_mark = 1;
    o->palette_slot = uint16_t(f->palette_slot);
    o->blend_source = 4;
    o->blend_destination = 5;
    return object;
}

Fighter* fighter14_spawn_shot(Fighter* fighter, uint32_t kind) {
    Fighter* shot = fighter_shot_spawn(fighter, kind, 0);
    if (!shot) return nullptr;
    fv(shot)->look_mark = 1; // Object.count
    // The shot and its companion name each other (the shot's +0x20, the companion's namer).
    if (Object* companion = fighter_object_spawn(fighter, COMPANION_KIND, 0)) {
        // Both names are needed: companion_shot checks that the shot points back, which tells this
        // shot from a later one in the same record. If no companion could be made, the shot flies
        // without one.
        view(companion)->namer = shot;
        view(reinterpret_cast<Object*>(shot))->namer = companion;
    }
    return shot;
}

Object* fighter14_spawn_piece(Fighter* fighter, uint8_t sub_kind, uint8_t item) {
    Object* object = fighter_object_spawn(fighter, PIECE_KIND, sub_kind);
    if (!object) return nullptr;
    // dash_image reads this as the order to mirror the image about the opponent.
    view(object)->item = item;
    view(reinterpret_cast<Fighter*>(object))->owner_side = fv(fighter)->owner_side;
    return object;
}

Fighter* fighter14_spawn_bind_shot(Fighter* fighter) {
    FighterView* f = fv(fighter);
    auto* const projectile = f->projectile; // the illusion is no projectile of the fighter's
    FighterShotOptions options;
    // The illusion is not counted among the fighter's shots. A count would make the test for a
    // shot already out refuse the next one, and the pointer saved above is put back for the same
    // purpose.
    options.counted = 0;
    Fighter* shot = fighter_shot_spawn_with(fighter, ILLUSION_KIND, 0, options);
    f->projectile = projectile;
    if (shot) fv(shot)->goes_on = 1;
    return shot;
}

Object* fighter14_spawn_echo(Fighter* source, Fighter* fighter, uint8_t variant) {
    Object* object = fighter_object_spawn(fighter, ECHO_KIND, variant);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    const FighterView* s = fv(source);
    o->namer = source;
    o->draw_group = fv(fighter)->draw_group;
    o->draw_order = int8_t(fv(fighter)->draw_order - 1);
    o->place_x = uint32_t(s->x_fixed);
    o->place_y = uint32_t(s->y_fixed);
    o->faces_right = s->faces_right;
    o->graphics = fv(fighter)->graphics;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(fighter)->palette_slot);
    if (variant == 1) {
        o->effect_turn = 0x8000;
        // fighter14_echo computes the same height of 128 scaled pixels on its frames, so the two
        // have to be changed together or the echo jumps after its first picture.
        o->place_y =
            uint32_t(fighter_fixed_add(s->y_fixed, fighter_scaled_pixels(128.0f, fv(fighter)->scale[1])));
    }
    o->blend_source = 4;
    o->blend_destination = 5;
    return object;
}

namespace {

// A command with a ground and an air form on the record of its ground move: the list's match, the
// gauge (supers) and, with no_projectile, no shot of the fighter's out; in the air the air test
// and the turn to the opponent only in routine level 2 = 16, on the ground the engine's permission
// and the turn; then the mark, the move, attacking 1 and the start on the record. 1 when it began.
struct GroundOrAir {
    uint16_t ground_move, air_move;
    int super, no_projectile;
    int (*air_allowed)(Fighter*);
    FighterMoveStart start;
};
const GroundOrAir super_forms[] = {{0, 9, 1, 1, cmd_air_super_allowed, cmd_take_punch_level},
                                   {7, 7, 1, 0, cmd_air_super_allowed, cmd_take_kick_level}};
const GroundOrAir special_form = {1, 2, 0, 1, cmd_air_special_allowed, cmd_take_punch_strength};
int ground_or_air_start(Fighter* fighter, const uint16_t* steps, const GroundOrAir& form) {
    FighterView* f = fv(fighter);
    const int in_air = f->airborne != 0;
    // The record belongs to the ground move even when the fighter is in the air, so input begun on
    // the ground still counts after the jump.
    CommandInput* record = fighter_move_record(fighter, form.ground_move);
    // With no_projectile set, a shot still out refuses the command. The check then goes on to the
    // later commands in the list.
    if (!cmd_match(fighter, record, steps) || (form.no_projectile && f->projectiles)) return 0;
    if (form.super && !fighter_meter_allows_super(fighter)) return 0;
    if (in_air) {
        if (!form.air_allowed(fighter)) return 0;
        face_opponent_at_16(fighter);
    } else {
        if (!(form.super ? fighter_may_start_super(fighter) : fighter_may_start_special(fighter))) return 0;
        face_opponent(fighter);
    }
    if (form.super)
        fighter_mark_super_start(fighter);
    else
        fighter_mark_special_start(fighter);
    // The move number is set before the start routine takes the strength from the record, and only
    // after all tests have passed, so a refused command leaves the fighter's move unchanged.
    f->move_number = in_air ? form.air_move : form.ground_move;
    f->attacking = 1;
    form.start(fighter, record);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- slots

void fighter14_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    // Followers 0 to 3 are made once here. They stay through changes of pattern, while 4 to 7 are
    // added for the poses.
    for (uint8_t n = 0; n < 4; ++n)
        fighter14_attach_follower(fighter, n);
}

void fighter14_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_log, fighter);
}

void fighter14_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter14_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter14_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A script value such as 0x820, with the flag 0x800 and 32 in the low byte, asks for the air
    // shot. Its first step is run here in the same call, so the next one finds the move already at
    // step 1.
    if (f->computer && (f->computer_script_value & 0x800) && (f->computer_script_value & 0xFF) == 32) {
        f->move_number = 2;
        fighter_set_levels(fighter, 1, 0, 7, 0);
        air_shot_start(fighter);
        return;
    }
    go(fighter, 3);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // The dive needs a heavy kick with down held and more than 32 pixels of height. Closer to the
    // floor the same buttons give the normal jump attack.
    if (f->attack_is_kick && s == 2 && (f->held_for_moves & DOWN) && f->y > f->floor_y + 32) {
        fighter_start_attack(fighter, 30);
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        return;
    }
    fighter_start_normal_attack(fighter);
}

void fighter14_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A match alone does not end the check. Without the gauge or the permission to cancel, control
    // falls through to the commands below, so the presses can still give another move.
    if (cmd_match_sequence(fighter, fighter_move_record(fighter, 6), bind_sequence) &&
        fighter_meter_allows_top_super(fighter)) {
        int started = 0;
        if (!f->airborne) {
            if (cmd_ground_cancel_allowed(fighter)) {
                fighter_mark_super_start(fighter);
                face_opponent(fighter);
                started = 1;
            }
        } else if (cmd_air_cancel_allowed(fighter)) {
            face_opponent_at_16(fighter);
            fighter_mark_super_start(fighter);
            started = 1;
        }
        if (started) {
            f->move_number = 6;
            f->attacking = 1;
            f->attack_strength = 2;
            // The used presses are cleared so that the other lists cannot match on them in the
            // following frames.
            cmd_reset_inputs(fighter);
            return;
        }
    }
    // The order is the priority. The supers come before the specials because their input contains
    // the shorter lists, and the taunt and the guard counter are tried when nothing else has
    // started.
    if (ground_or_air_start(fighter, shot_super_command, super_forms[0])) return;
    if (cmd_check_super(fighter, 13, rising_super_command, 0, cmd_take_kick_level)) return;
    if (ground_or_air_start(fighter, dash_command, super_forms[1])) return;
    if (cmd_check_special(fighter, 4, grab_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, rising_command, 0, cmd_take_punch_strength)) return;
    if (ground_or_air_start(fighter, shot_command, special_form)) return;
    if (cmd_check_taunt(fighter, 10)) return;
    cmd_check_counter_attack(fighter, 14);
}

int fighter14_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->move_number) {
    case 4:
        return throw_check_ground(fighter, 23);
    case 5:
        // The attack needs height for its hits, so the computer may use it only in the air and
        // more than 23 pixels above the floor.
        return f->airborne && f->y > f->floor_y + 23;
    case 7:
        if (!fighter_meter_super_at_strength(fighter)) return 0;
        // The computer's plan of move 7 is turned into move 12, which has the turn that goes by
        // strength instead of held directions.
        f->move_number = 12;
        return 1;
    default:
        return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
    }
}

void fighter14_special_steps(Fighter* fighter) {
    // The move is noted before its step runs, because the step may end the move and change the
    // number. The victim is then still placed for the frame that was just played.
    const int grab = fv(fighter)->move_number == 4;
    fighter_run_move(moves, &moves_log, fighter);
    if (grab) throw_place_victim(fighter);
}

void fighter14_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The posture is tested first, so in the air the kick or punch makes no difference and the air
    // throw runs.
    if (f->attack_posture) {
        fighter_run_throw_steps(air_throw_steps, &air_throw_log, fighter);
        return;
    }
    if (f->throw_kind) {
        // The kick throw uses the plain runner, since its step 1 places the victim itself until
        // the release. After that the victim has to fly by its own speed.
        fighter_run_table(kick_throw_steps, f->state[3], &kick_throw_log, fighter);
        return;
    }
    fighter_run_throw_steps(punch_throw_steps, &punch_throw_log, fighter);
}

const FighterDescriptor fighter14_descriptor =
    FIGHTER_DESCRIPTOR(14, fighter14_setup, fighter14_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter14_module = fighter_module(14, &fighter14_descriptor, kinds);
