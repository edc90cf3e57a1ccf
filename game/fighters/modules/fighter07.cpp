// Fighter 7: charge commands for almost every move (a rolling dash, a hop back into a leap, a
// rising leap, and three supers: a held crouch that releases into a rush, a dash with trailing
// effects and a hit series sped up by presses), a punch flurry kept going by presses, hops on two
// kicks, the taunt, the guard counter, command normals, a held punch throw and a turning kick
// throw, and one object kind: 114 (the dash's effects). The engine plays this fighter's own sound
// 53 at every attack, special and super start; the module plays it only at the flurry's and the
// hit series' ends.
#include "game/fighters/modules/fighter07.h"
#include "game/effects/effects.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"

namespace {

enum : uint32_t {
    // The same number goes to fighter_object_spawn in effect() and to the kinds table that ties it
    // to fighter07_effect; the two must agree or the spawned objects get no routine of this
    // module.
    EFFECT_KIND = 114,
    DASH_EFFECT = 78, // the dash's trail, while the dash runs
    WIN_ANIMATIONS = 44,
};

ModuleTableLog strength_log{"fighter 7's strengths", 0};
ModuleTableLog level_log{"fighter 7's super levels", 0};

// ---------------------------------------------------------------- command data

// Back held 60 frames, forward + any punch (move 0) or kick (move 1).
const uint16_t roll_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t hop_leap_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
// Down held 60 frames, any up + any kick.
const uint16_t rising_leap_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// Back held 60 frames, forward, back, forward + any kick (super 4) or punch (super 6).
const uint16_t rush_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t dash_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Down-back held 60 frames, down-forward, down-back, any up + any punch.
const uint16_t series_command[] = {
    60, DOWN_BACK, DOWN_FORWARD, DOWN_BACK, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
// Punches pressed, counted in windows of 16 frames (count 4) and 14 frames (count 4).
const uint16_t flurry_mash[] = {PUNCHES, 16, 4, 14, 4};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 48, 58};
const uint16_t stand_kick_reach[] = {48, 50, 52};
// Rolling speed by strength; roll_start loads it with zero acceleration, so the strength's pace
// holds for the whole roll and roll_frames below sets how long it may last.
const int32_t roll_speeds[] = {0x60000, 0x80000, 0xA0000};
const uint8_t roll_frames[] = {25, 32, 40};
// One row per strength: x speed, x acceleration, y speed, y acceleration. Positive y speed rises,
// and the negative acceleration turns it into a fall. In the first row 0x60000 loses 0x6800 an
// update, so the speed drops below zero on the 15th update, which is when falling_landed can first
// answer yes.
const FighterMotion second_leap[] = {{0x58000, -0x1C00, 0x60000, -0x6800},
                                     {0x74000, -0x2600, 0x80000, -0x7E00},
                                     {0x90000, -0x3000, 0xA0000, -0x9400}};
// Same layout as second_leap. rising_climb waits for the y speed to go below zero, not merely
// reach it: in the first row 0x88000 / 0x8000 is exactly 17 updates to zero, so the fall begins on
// the 18th.
const FighterMotion rising_leap[] = {{0x40000, -0x4000, 0x88000, -0x8000},
                                     {0xC0000, -0xA000, 0xB4000, -0xB400},
                                     {0x140000, -0x10000, 0xE0000, -0xE800}};
// The held rush's opening jump by super level. Level 0 has no x speed and goes straight up; the
// higher levels drift forward and rise faster.
const int32_t take_off_x[] = {0, 0x8000, 0x10000};
const int32_t take_off_y[] = {0x60000, 0x80000, 0xA0000};
// The rush's speed by the hold's row (frames of the 90 left at the release: more than 60, 31 to
// 60, 30 or fewer) and the level.
const int32_t rush_speeds[3][3] = {
    {0x70000, 0x90000, 0xC0000}, {0x80000, 0xA0000, 0xD0000}, {0x90000, 0xB0000, 0xE0000}};
// Indexed by strength in flurry_first and searched the other way round in fighter07_thunder_end,
// where the index found is added to an animation base. The order must therefore stay light,
// medium, heavy.
const uint16_t thunder_buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
const int32_t dash_speeds[] = {0x80000, 0xA0000, 0xC0000};
// Connections by super level that end the hit series early; series_flash_end loads the value and
// series_hits_step counts it down.
const int16_t series_hits[] = {6, 10, 14};
// The rebounds after a connection: of the rushes (moves 0, 4 and 6), the rising leap and the
// second leap.
const FighterMotion rush_rebound = {-0x28000, 0, 0x90000, -0x8000};
const FighterMotion rising_rebound = {-0x20000, 0, 0x90000, -0x8000};
const FighterMotion hop_rebound = {-0x20000, 0x400, 0x48000, -0x5000};
ModuleTableLog thunder_log{"fighter 7's flurry punches", 0};
ModuleTableLog rush_frames_log{"fighter 7's rush frames", 0};

// Strength and level both come from the same index function; they differ in the log passed, so a
// bad index is recorded under the name of the table user that met it.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
uint32_t level(Fighter* fighter) {
    return fighter_strength_index(fighter, &level_log);
}
// At the screen edge the fighter faces: bit (1 << faces_right) of Fighter.at_wall.
int facing_wall(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // A fighter facing right (1) tests bit 2, one facing left (0) tests bit 1. Masking faces_right
    // with 1 keeps the shift within those two bits whatever the byte holds.
    return (f->at_wall & (1u << (f->faces_right & 1))) != 0;
}
// The rebound of a rush or a leap that connected: its speeds, and the push off the screen edge.
void rebound(Fighter* fighter, const FighterMotion& motion) {
    fighter_launch(fighter, motion);
    fv(fighter)->air_edge_push = 1;
}
// The rebound's landing test: falling and on the floor.
int falling_landed(Fighter* fighter) {
    // The speed test matters because a rebound can start on the floor: without it the fighter
    // would count as landed while still on the way up.
    return fv(fighter)->speed_y < 0 && fighter_landed(fighter);
}
// Moves on to the next frame at once (its timer runs out on the next step) and steps to it.
void step_now(Fighter* fighter) {
    fv(fighter)->frame_timer = 1;
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The step advances before the range check, so a strength above 2 starts no attack yet still
    // leaves step 0.
    next(fighter);
    if (f->attack_strength > 2) return;
    const uint32_t s = f->attack_strength;
    // The even numbers are the close punches and the odd ones the far punches, with the reach
    // itself already far. Medium punch (s = 1) at distance 48 starts attack 3; at 47 it starts
    // attack 2, or the command normal 31 with forward or back held.
    if (f->distance >= stand_punch_reach[s]) {
        fighter_start_attack(fighter, 2 * s + 1);
        return;
    }
    fighter_start_attack(fighter, s == 1 && (f->held_for_moves & (FORWARD | BACK)) ? 31 : 2 * s);
}

void stand_kick_choice(Fighter* fighter) {
    // Kick attack numbers start at 6 because the standing punches take 0 to 5.
    fighter_close_far_choice(fighter, 6, stand_kick_reach);
}

// Light and medium start attacks 12 and 13. Heavy starts 14, or with forward held the slide 30,
// which needs its speed set up here because crouch_punch_step later just applies it.
void crouch_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength < 2) {
        fighter_start_attack(fighter, 12 + f->attack_strength);
        return;
    }
    if (!(f->held_for_moves & FORWARD)) {
        fighter_start_attack(fighter, 14);
        return;
    }
    // The speed is written as if moving forward and then mirrored for the facing, so the mirror
    // call must come after both values and before the first move. At 0x9000 a move, 0x90000 runs
    // out after 16 moves.
    f->speed_x = 0x90000;
    f->accel_x = -0x9000;
    fighter_mirror_speed_x(fighter);
    fighter_move_x(fighter);
    fighter_start_attack(fighter, 30);
}

// The crouching punches' attack: the slide (30) moves on its cued frames.
void crouch_punch_step(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) fighter_move_x(fighter);
    fighter_attack_step(fighter);
}

// In these four tables step 0 picks and starts the attack and step 1 carries it on during the
// later frames.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, crouch_punch_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 7's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};

// ---------------------------------------------------------------- move 0: the rolling dash

void roll_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->airborne = 1;
    fighter_meter_gain(fighter, 4);
    f->speed_x = roll_speeds[s];
    // The roll's remaining frames, counted down in roll_run. The one x move made here in the start
    // step is on top of that count.
    f->roll_count = roll_frames[s];
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    fighter_move_x(fighter);
    // Roll and landing animations come in pairs by strength: 6 and 7, 8 and 9, 10 and 11.
    // roll_land picks the odd one of the pair.
    anim_set_fighter(fighter, 2, 2 * s + 6);
}

void roll_wind_up(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_frame_cued(fighter)) return;
    // The wind-up's cue ends it. step_now then forces the next animation frame in the same call,
    // so rolling begins on a new picture and not on the rest of the cued one.
    go(fighter, 2);
    step_now(fighter);
}

// The end of a roll or a rush on the floor: the usual landing and the landing animation.
void roll_land(Fighter* fighter, uint8_t step) {
    go(fighter, step);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 2 * strength(fighter) + 7);
}

// A connection is looked at first, so a hit on the last roll frame or at the screen edge still
// rebounds and does not land. After that the edge, a push contact or a spent count ends the roll.
void roll_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected) {
        go(fighter, 3);
        rebound(fighter, rush_rebound);
        return;
    }
    // The roll frames left are counted before the frame rolls: a state that carries 0 stops.
    if (!facing_wall(fighter) && !f->pushing && f->roll_count > 0) {
        // With 25 loaded, 25 calls roll and take the count to 0; the 26th lands.
        --f->roll_count;
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    roll_land(fighter, 4);
}

void roll_rebound(Fighter* fighter) {
    fighter_update_object_move(fighter);
    // The landing returns before the animation step, so the landing animation just set starts from
    // its beginning.
    if (falling_landed(fighter)) {
        roll_land(fighter, 4);
        return;
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 1: the hop back and leap

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->in_special = 0;
    f->airborne = 1;
    fighter_meter_gain(fighter, 4);
    // Negative x is backward relative to the facing, and the positive x acceleration brakes the
    // hop.
    fighter_launch(fighter, FighterMotion{-0x50000, 0x3000, 0x30000, -0x7000});
    // One x move is taken here. hop_lift moves nothing while it waits for its cue, so the rest of
    // this launch, the rise included, is played out in hop_flight.
    fighter_move_x(fighter);
    anim_set_fighter(fighter, 2, 2 * strength(fighter) + 21);
}

void hop_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 2);
    f->airborne = 1;
    // The cue is used up because hop_flight holds the animation on a cued frame; left set, it
    // would freeze the flight on the lift's own picture.
    f->frame_cue = 0;
    effect_jump_dust(fighter);
}

void hop_flight(Fighter* fighter) {
    // The animation runs until it meets a cued frame and then waits there until the landing,
    // however long the flight lasts.
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!falling_landed(fighter)) return;
    go(fighter, 3);
    fighter_land_on_floor(fighter);
    // The held frame would otherwise keep its remaining time; a timer of 1 makes the first
    // animation step of leap_lift move past it.
    fv(fighter)->frame_timer = 1;
}

void leap_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 4);
    f->airborne = 1;
    effect_jump_dust(fighter);
    f->frame_cue = 0;
    // The leap starts from a fixed height of 40 pixels, assigned and not added, so its arc does
    // not depend on where the hop came down.
    f->y_fixed = fighter_whole_pixels(40);
    fighter_launch(fighter, second_leap[strength(fighter)]);
}

// The shared ending of leap_flight and leap_rebound: step 6 plays the animation out and returns to
// standing. It uses the same landing animations as the roll, 7, 9 or 11 by strength.
void leap_land(Fighter* fighter) {
    go(fighter, 6);
    fighter_land_on_floor(fighter);
    fv(fighter)->frame_timer = 1;
    anim_set_fighter(fighter, 2, 2 * strength(fighter) + 7);
}

void leap_flight(Fighter* fighter) {
    // A connection swaps the leap's speeds for the backward hop_rebound. This launches directly
    // and does not go through rebound(), so air_edge_push is left alone. The new speeds first move
    // the fighter on the next frame.
    if (fv(fighter)->connected) {
        go(fighter, 5);
        fighter_launch(fighter, hop_rebound);
        return;
    }
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (falling_landed(fighter)) leap_land(fighter);
}

// The same flight as leap_flight but without the connection test, so the hit that caused the
// rebound cannot launch it a second time.
void leap_rebound(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (falling_landed(fighter)) leap_land(fighter);
}

// ---------------------------------------------------------------- moves 2, 3 and 10

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    // The taunt borrows the roll's frame counter to count cues, which works because one move runs
    // at a time. From 2 the first two cues take it to 1 and 0, and the next one finds 0.
    f->roll_count = 2;
    anim_set_fighter(fighter, 2, 50);
}

// Each cue counts down; the cue that finds the count at 0 (the third) ends the taunt.
void taunt_cues(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    if (f->roll_count == 0) {
        fighter_return_to_stand(fighter);
        return;
    }
    --f->roll_count;
}

void rising_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->airborne = 1;
    effect_jump_dust(fighter);
    fighter_meter_gain(fighter, 4);
    fighter_launch(fighter, rising_leap[s]);
    fighter_move_x(fighter);
    gsnd_fighter_sound(fighter, 25);
    // Climb and fall animations alternate by strength: 27 and 28, 29 and 30, 31 and 32. The
    // landings follow as 33 to 35.
    anim_set_fighter(fighter, 2, 2 * s + 27);
}

void rising_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected) {
        go(fighter, 2);
        // The rebound shares step 2 with the ordinary fall but keeps the climb's animation, since
        // this path sets no new one.
        rebound(fighter, rising_rebound);
        return;
    }
    fighter_update_object_move(fighter);
    if (f->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    // At the top the x speed and acceleration are dropped, so a leap that missed comes straight
    // down, starting from zero y speed.
    fighter_launch(fighter, FighterMotion{0, 0, 0, -0x7000});
    fighter_move_x(fighter);
    anim_set_fighter(fighter, 2, 2 * strength(fighter) + 28);
}

// The fall moves on its cued frames only.
void rising_fall(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 3);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 33);
}

// Move 10 is a single animation with no motion or meter change of its own; the next step plays it
// out and returns to standing.
void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 82);
}

// ---------------------------------------------------------------- move 4: the held rush

void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    fighter_meter_pay_super(fighter);
    // Animations pair up by level: 51, 53 and 55 are the opening, and the rush itself is the
    // following number, 52, 54 or 56, entered in rush_hold.
    anim_set_fighter(fighter, 2, 2 * level(fighter) + 51);
}

void rush_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Bit 0x80 of the cue brackets the flash: the first frame that carries it turns super_flash
    // on, and fighter07_flash_end turns it off at the first frame without it. The bit is tested
    // before the animation steps, so it is the frame already showing that decides.
    if (f->frame_cue & 0x80) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, -32, 40);
    }
    anim_step_fighter(fighter);
}

void rush_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Frames with a non-zero mark keep the fighter on the ground; the first frame whose mark is 0
    // is the take-off.
    if (f->frame_mark == 0) {
        const uint32_t l = level(fighter);
        next(fighter);
        f->airborne = 1;
        fighter_launch(fighter, FighterMotion{take_off_x[l], 0, take_off_y[l], -0xA800});
        fighter_move_x(fighter);
        gsnd_fighter_common_sound(fighter, 61);
        gsnd_fighter_sound(fighter, 27);
    }
    anim_step_fighter(fighter);
}

void rush_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        // The longest time the kicks may be held after landing. What is left of it at the release
        // chooses the rush's speed in rush_hold.
        f->action_timer = 90;
        fighter_land_on_floor(fighter);
    }
    anim_step_fighter(fighter);
}

// Animation (2, number) entered at frame n (its frame pointer moved on by n frames, the frame
// timer kept): a frame past the animation's last takes the last (logged once).
void enter_animation_at(Fighter* fighter, uint32_t number, uint32_t n) {
    FighterView* f = fv(fighter);
    // Setting an animation replaces the frame timer, so the old value is saved and put back at the
    // end; the picture changes without restarting its time.
    const uint8_t timer = f->frame_timer;
    anim_set_fighter(fighter, 2, number);
    const uint8_t* frame = static_cast<const uint8_t*>(f->frame);
    uint32_t i = 0;
    for (; i < n; ++i) {
        // A frame flagged as loop or end is the last one, and nothing is read beyond it or beyond
        // valid game memory. With n = 3 and a two-frame animation, the loop moves on once, stops
        // at i = 1 on the end flag, and logs index 3 against a count of 2. A null frame pointer
        // stops it at once and stays null.
        if (!frame || !gmem_holds_data(frame, ANIM_FIGHTER_FRAME) || (frame[1] & (ANIM_LOOP | ANIM_END)) ||
            !gmem_holds_data(frame + ANIM_FIGHTER_FRAME, ANIM_FIGHTER_FRAME))
            break;
        frame += ANIM_FIGHTER_FRAME;
    }
    if (i < n) fighter_table_index_refused(&rush_frames_log, n, i + 1, "the last frame is used");
    f->frame = const_cast<uint8_t*>(frame);
    f->frame_timer = timer;
}

void rush_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Holding means a human player, no push contact, and at least one of the kicks that started
    // the super still down. A computer player never counts as holding, so it releases on the first
    // call.
    const int held =
        !f->pushing && fighter_is_human(fighter) && (fighter_held_by_position(fighter) & f->shave_kicks);
    // The timer runs just while held, so at a release it keeps the value that picks the row. A
    // release with 61 or more left gives row 0, the slowest; 60 gives row 1; 30, or a hold that
    // runs out at 0, gives row 2, the fastest. The computer's immediate release leaves 90 and so
    // takes row 0.
    if (held && --f->action_timer > 0) return;
    const uint32_t l = level(fighter);
    const int left = f->action_timer;
    const uint32_t row = left > 60 ? 0 : left > 30 ? 1 : 2;
    next(fighter);
    gsnd_fighter_common_sound(fighter, 48);
    gsnd_fighter_sound(fighter, 24);
    // The facing is refreshed before the speed is mirrored below, so the rush heads for the side
    // the opponent is on now and not the side of the jump.
    f->faces_right = f->opponent_on_right;
    // Any earlier connection is forgotten here, so that rush_run counts just the rush's own hits.
    f->connected = 0;
    f->speed_y = 0;
    f->accel_y = 0;
    // The hold animation's cue tells at which frame of the rush animation to enter. It is passed
    // by value, so it is read before the new animation is set.
    enter_animation_at(fighter, 2 * l + 52, f->frame_cue);
    // rush_run takes one off per connection and rebounds below zero. Level 0 starts at 1, so its
    // second connection rebounds; level 2 starts at 3 and rebounds on its fourth.
    f->action_timer_2 = int16_t(l + 1);
    f->speed_x = rush_speeds[row][l];
    f->accel_x = -0x1000;
    fighter_mirror_speed_x(fighter);
    fighter_move_x(fighter);
    f->action_timer = 30;
}

void rush_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The edge or the time limit wins over a hit on the same frame. The 30 set at the release
    // gives at most 29 rushing calls; the 30th goes to the ending, whose wait of 14 is longer than
    // the 4 after a rebound.
    if (facing_wall(fighter) || --f->action_timer <= 0) {
        go(fighter, 8);
        f->action_timer = 14;
        anim_set_fighter(fighter, 2, 2 * level(fighter) + 7);
        return;
    }
    if (f->connected) {
        --f->action_timer_2;
        // The flag is cleared after counting so that the next hit can be seen as a new one and the
        // same hit is not counted again.
        f->connected = 0;
    }
    if (f->action_timer_2 < 0) {
        go(fighter, 7);
        f->attack_spent = 1;
        f->airborne = 1;
        rebound(fighter, rush_rebound);
    } else {
        fighter_move_x(fighter);
    }
    anim_step_fighter(fighter);
}

void rush_rebound_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 8);
    fighter_land_on_floor(fighter);
    f->action_timer = 4;
    anim_set_fighter(fighter, 2, 2 * level(fighter) + 7);
}

// After the animation's end the timer counts down; at 0 (or below, from a state) the crouch.
void rush_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The timer is not touched until the animation has ended, so 14 or 4 is a wait added after the
    // last frame and not the length of the whole step.
    if (fighter_animation_ended(fighter) && --fv(fighter)->action_timer <= 0)
        fighter_return_to_crouch(fighter);
}

// ---------------------------------------------------------------- move 5: the punch flurry

void flurry_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    // The flurry's animations by strength or button: 12 to 14 for the opening, 15 to 17 for a
    // repeat and 18 to 20 for the close.
    anim_set_fighter(fighter, 2, strength(fighter) + 12);
}

void flurry_first(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_frame_cued(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    f->action_timer = 15;
    f->thunder_again = 0;
    // The starting strength stands in for a press, so fighter07_thunder_end finds a button to
    // match even when the player never presses again.
    f->thunder_button = thunder_buttons[strength(fighter)];
}

void flurry_close(Fighter* fighter) {
    go(fighter, 3);
    gsnd_own53(fighter);
    fighter07_thunder_end(fighter, 18);
}

// A human player's press refreshes the timer and marks a repeat, which begins when the current
// animation ends. Without a press the timer runs down and closes the flurry. The computer gets no
// presses, so its flurry closes at the first animation's end.
void flurry_presses(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const int human = fighter_is_human(fighter);
    f->thunder_pressed = human && !fighter_presses_held_off(fighter)
                             ? uint16_t(fighter_pressed_by_position(fighter) & PUNCHES)
                             : 0;
    if (!human) {
        if (fighter_animation_ended(fighter)) flurry_close(fighter);
    } else if (f->thunder_pressed) {
        f->in_special = 1;
        f->thunder_again = 1;
        if (f->thunder_pressed & LIGHT_PUNCH) {
            f->action_timer = 16;
            f->thunder_button = LIGHT_PUNCH;
        }
        if (f->thunder_pressed & MEDIUM_PUNCH) {
            f->action_timer = 14;
            f->thunder_button = MEDIUM_PUNCH;
        }
        // The three tests run from light to heavy and overwrite each other, so with several
        // punches at once the heaviest decides. Heavier punches also leave a shorter time to press
        // again: 16, 14 or 12 frames.
        if (f->thunder_pressed & HEAVY_PUNCH) {
            f->action_timer = 12;
            f->thunder_button = HEAVY_PUNCH;
        }
    } else if (--f->action_timer <= 0) {
        flurry_close(fighter);
    }
    if (fighter_animation_ended(fighter) && f->thunder_again) {
        // Clearing the mark means a further repeat needs a fresh press during the animation
        // started here.
        f->thunder_again = 0;
        fighter07_thunder_end(fighter, 15);
    }
}

// ---------------------------------------------------------------- moves 6 to 9

// An effect of kind 114 (none with the object pool full).
void effect(Fighter* fighter, uint8_t number) {
    fighter_object_spawn(fighter, EFFECT_KIND, number);
}

void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t l = level(fighter);
    next(fighter);
    f->airborne = 1;
    // Loaded at the start but not counted until dash_run, so the flash and the wind-up do not eat
    // into the dash's time.
    f->action_timer = 30;
    f->speed_x = dash_speeds[l];
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    fighter_move_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, l + 69);
}

void dash_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_mark) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, -16, 48);
}

void dash_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 4);
    // The cued frame is cut short, so the first animation step of dash_run already brings the next
    // picture.
    f->frame_timer = 1;
    effect(fighter, DASH_EFFECT);
    gsnd_fighter_sound(fighter, 24);
    gsnd_fighter_sound(fighter, 41);
    effect_dash_dust(fighter, f->faces_right);
}

void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (f->frame_cue >= 2 && f->frame_cue <= 4) {
        effect(fighter, uint8_t(70 + f->frame_cue)); // cues 2, 3, 4: effects 72, 73, 74
        // An animation frame can last several game frames; clearing its cue keeps the effect from
        // being spawned again on each of them.
        f->frame_cue = 0;
    }
    // The edge and the time limit come before the connection, so a hit on the dash's last frame
    // lands normally and does not rebound. From 30, 29 calls can go on dashing and the 30th ends
    // it.
    if (!facing_wall(fighter) && --f->action_timer > 0) {
        if (!f->connected) return;
        go(fighter, 5);
        rebound(fighter, rush_rebound);
        anim_set_fighter(fighter, 2, level(fighter) + 75);
        return;
    }
    go(fighter, 6);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 0, 17);
}

void dash_rebound(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        go(fighter, 6);
        fighter_land_on_floor(fighter);
        // The landing after a rebound has its own animations, 78 to 80 by level, while a dash that
        // ran out uses animation 17 of bank 0. Both finish in step 6.
        anim_set_fighter(fighter, 2, level(fighter) + 78);
    }
    anim_step_fighter(fighter);
}

void series_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, level(fighter) + 63);
}

void series_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash_object(fighter, 8, 104);
}

void series_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    next(fighter);
    f->action_timer = 50;
    // The series is limited twice: 50 frames of time and the level's 6, 10 or 14 connections,
    // whichever runs out first.
    f->action_timer_2 = series_hits[level(fighter)];
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    gsnd_fighter_sound(fighter, 57);
}

void series_hits_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // A change in the punch or kick buttons gives the animation a second step in this frame, so
    // its hits arrive sooner and more of them fit into the 50 frames. The computer gets no such
    // step.
    if (fighter_is_human(fighter) && (fighter_changed_word(fighter) & (PUNCHES | KICKS))) step_now(fighter);
    if (f->connected) {
        f->connected = 0;
        --f->action_timer_2;
    }
    // The time is counted on each call, hit or not. At level 0 the sixth connection ends the
    // series; without enough hits the 50th call does.
    if (--f->action_timer > 0 && f->action_timer_2 > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, level(fighter) + 66);
    gsnd_own53(fighter);
}

// The hops on two kicks: forward (move 8) and back (move 9).
template <uint32_t ANIMATION> void hop_two_kicks_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, ANIMATION);
}

// The x motion is a template parameter so that both hops share one lift: move 8 goes forward at
// 0x70000 and move 9 back at 0x90000, each with an acceleration that brakes it. The rise is the
// same, 0x40000 less 0x7000 an update, and turns to a fall on the 10th update.
template <int32_t SPEED_X, int32_t ACCEL_X> void hop_two_kicks_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 2);
    f->airborne = 1;
    effect_jump_dust(fighter);
    gsnd_fighter_common_sound(fighter, 59);
    fighter_launch(fighter, FighterMotion{SPEED_X, ACCEL_X, 0x40000, -0x7000});
    fighter_move_x(fighter);
}

// The animation is not stepped during the rise, so the lift's picture is held until the top, where
// the falling animation replaces it.
void hop_forward_rise(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fv(fighter)->speed_y >= 0) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 3);
}

void hop_back_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y >= 0) return;
    go(fighter, 3);
    // At the top the backward hop drops to a slow drift, still backward, with a small brake; the
    // fast speed from the lift covers the rise alone.
    f->speed_x = -0x10000;
    f->accel_x = 0x1000;
    fighter_mirror_speed_x(fighter);
    fighter_move_x(fighter);
    anim_set_fighter(fighter, 2, 5);
}

// Called from the two falling steps only, which is why it needs no check of the y speed. step_now
// leaves the falling picture in the same frame as the landing.
void hop_two_kicks_landing(Fighter* fighter) {
    if (!fighter_landed(fighter)) return;
    go(fighter, 4);
    fighter_land_on_floor(fighter);
    step_now(fighter);
}

void hop_forward_fall(Fighter* fighter) {
    fighter_update_object_move(fighter);
    hop_two_kicks_landing(fighter);
}

void hop_back_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    hop_two_kicks_landing(fighter);
}

void hop_two_kicks_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // The hop can change which side the opponent is on, so the facing is set again before the
    // crouch.
    f->faces_right = f->opponent_on_right;
    fighter_return_to_crouch(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {roll_start, roll_wind_up, roll_run, roll_rebound, fighter_step_then_crouch};
// A routine's place in its table is its step number, and go() uses these numbers directly. Here 3
// is leap_lift, 5 leap_rebound and 6 the ending, so inserting or moving a routine means changing
// the go() calls too.
const FighterRoutine move1[] = {
    hop_start, hop_lift, hop_flight, leap_lift, leap_flight, leap_rebound, fighter_step_then_stand};
const FighterRoutine move2[] = {taunt_start, taunt_cues};
const FighterRoutine move3[] = {rising_start, rising_climb, rising_fall, fighter_step_then_crouch};
// next() leads through steps 0 to 6 in order. rush_run then chooses: step 7 for a rebound, or
// straight to step 8 at the edge or the time limit.
const FighterRoutine move4[] = {rush_start, rush_flash, fighter07_flash_end, rush_take_off, rush_jump,
                                rush_hold,  rush_run,   rush_rebound_fall,   rush_end};
const FighterRoutine move5[] = {flurry_start, flurry_first, flurry_presses, fighter_step_until_stand};
const FighterRoutine move6[] = {dash_start, dash_flash,   fighter07_flash_end_at_mark, dash_go,
                                dash_run,   dash_rebound, fighter_step_then_crouch};
const FighterRoutine move7[] = {series_start, series_flash, series_flash_end, series_hits_step,
                                fighter_step_then_stand};
const FighterRoutine move8[] = {hop_two_kicks_start<2>, hop_two_kicks_lift<0x70000, -0x1000>,
                                hop_forward_rise, hop_forward_fall, hop_two_kicks_end};
const FighterRoutine move9[] = {hop_two_kicks_start<4>, hop_two_kicks_lift<-0x90000, 0x2000>, hop_back_rise,
                                hop_back_fall, hop_two_kicks_end};
const FighterRoutine move10[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 7", 0, 0};
// Indexed by move_number, which fighter07_command_check sets; cpu_ready below follows the same
// order, so a new move needs an entry in both.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move8),
                             fighter_move(move9), fighter_move(move10)};

// The supers 4, 6 and 7 also carry READY_SUPER. The entries with READY_STOPS_ATTACK, 2, 8 and 9,
// are the moves whose start step clears attacking. The guard counter, move 10, is never offered to
// the computer.
const uint8_t cpu_ready[] = {READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_ON_GROUND | READY_SUPER,
                             READY_ON_GROUND,
                             READY_ON_GROUND | READY_SUPER,
                             READY_ON_GROUND | READY_SUPER,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 7's answers to the computer", 0};

// ---------------------------------------------------------------- throws

// The punch throw: hits while the victim is held, its time shortened by the victim's mashing.
void punch_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // Here action_timer is a flag, not a time: 0 until the first hit of the hold has landed, then
    // 1.
    f->action_timer = 0;
    f->wait_timer = 180;
    anim_set_fighter(fighter, 2, 0);
}

void punch_throw_release(Fighter* fighter) {
    go(fighter, 2);
    anim_set_fighter(fighter, 2, 1);
}

void punch_throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    anim_step_fighter(fighter);
    if (fighter_take_cue(fighter)) {
        effect_hit_sparks_light(fighter, -48, 72);
        // The first hit uses number 91 and the later ones 92, chosen by the flag set just below.
        const int knocked_out = throw_hit_no_meter(fighter, f->action_timer ? 92 : 91);
        f->action_timer = 1;
        if (knocked_out == 1 || fv(other)->health <= 0) { // the hit ends the hold early
            punch_throw_release(fighter);
            return;
        }
    }
    throw_hold_mash_animate(fighter);
    // The hold's time is not ticked before the first hit, so the victim cannot be let go without
    // having been struck once.
    if (f->action_timer && throw_hold_tick(fighter, other)) punch_throw_release(fighter);
}

void punch_throw_grab(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    go(fighter, 3);
    throw_grab(fighter, 39);
    effect_hit_sparks_light(fighter, -48, 72);
}

void punch_throw_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!f->frame_mark) return;
    // Clearing the mark makes the snap to the floor happen once for the marked frame and not
    // throughout its duration.
    f->frame_mark = 0;
    fighter_snap_to_floor(fighter);
}

// Step 0 goes on to step 1 in the same frame.
void punch_throw_begin(Fighter* fighter) {
    punch_throw_start(fighter);
    punch_throw_hold(fighter);
}

// The kick throw: the fighter turns about and backs away, the victim placed from it (the
// thrower from the victim on cue-2 frames).
void kick_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Both flags are flipped together so that the fighter still faces the side recorded for the
    // opponent. It comes before the mirroring below, so the backward speed is measured from the
    // new facing.
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
    anim_set_fighter(fighter, 2, 81);
    f->speed_x = -0x40000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    fighter_move_x(fighter);
    f->wait_timer = 120;
}

void kick_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // On cue-2 frames fighter07_throw_steps places the thrower from the victim, so the fighter's
    // own movement is left out here.
    if (f->frame_cue != 2) {
        fighter_move_x(fighter);
        fighter_snap_to_floor(fighter);
    }
    // Cue 1 is the moment of the throw. It returns without stepping the animation; the next step
    // carries on from this same frame.
    if (f->frame_cue == 1) {
        go(fighter, 2);
        throw_grab(fighter, 93);
        gsnd_fighter_sound(fighter, 9);
        return;
    }
    anim_step_fighter(fighter);
}

const FighterRoutine punch_throw_steps[] = {punch_throw_begin, punch_throw_hold, punch_throw_grab,
                                            punch_throw_end};
const FighterRoutine kick_throw_steps[] = {kick_throw_start, kick_throw_grab, fighter_step_then_stand};
ModuleTableLog throw_steps_log{"fighter 7's throw steps", 0};
ModuleTableLog throw_kinds_log{"fighter 7's throws", 0};

// ---------------------------------------------------------------- poses

void intro_start(Fighter* fighter) {
    // While intros are held back the current animation keeps running and the step stays 0, so the
    // test is made again on the next call.
    if (fighter_intros_held()) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_plain_intro_start(fighter);
}

const FighterRoutine intro_steps[] = {intro_start, fighter07_intro_end};
ModuleTableLog intro_steps_log{"fighter 7's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, WIN_ANIMATIONS + fv(fighter)->win_pose_draw);
}

ModuleTableLog win_steps_log{"fighter 7's win pose", 0};

// ---------------------------------------------------------------- kind 114: the dash's effects

ModuleTableLog effect_log{"fighter 7's effect", 0};
ModuleTableLog effect_numbers_log{"fighter 7's effect numbers", 0};

// The effect y pixels (times the owner's y scale, truncated) above the owner's.
void effect_height(Object* object, const FighterView* p, float pixels) {
    ObjectView* o = view(object);
    // The offset is scaled first and then cut to whole pixels: 16 pixels at a y scale of 1.25
    // gives 20, while at 1.1 the 17.6 becomes 17.
    o->place_y = fighter_fixed_add(p->y_fixed, fighter_whole_pixels(int32_t(pixels * p->scale[1])));
}

// The trail lives as long as its owner's dash, the other effects as long as their own animation.
// Leaving the switch moves the substate on to the freeing slots and makes the object inactive; an
// unknown number ends the same way after being logged.
void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    switch (o->number) {
    case DASH_EFFECT:
        fighter_object_take_place(object, owner);
        effect_height(object, p, 16.0f);
        // state[3] is the step number, so in move 6 the trail lasts through dash_run (step 4) and
        // ends once the dash goes on to its rebound (5) or landing (6).
        if (p->state[0] == 1 && p->state[1] == 0 && p->state[3] <= 4) {
            anim_step_object(object);
            return;
        }
        break;
    case 72:
    case 73:
    case 74:
        // These effects take just their height from the owner on each frame, 32 pixels for number
        // 73 and 56 for 72 and 74.
        effect_height(object, p, o->number == 73 ? 32.0f : 56.0f);
        if (!fighter_object_animation_ended(object)) {
            anim_step_object(object);
            return;
        }
        break;
    default:
        fighter_table_index_refused(&effect_numbers_log, o->number, 79, "the effect ends");
        break;
    }
    ++o->substate;
    o->active = 0;
}

// Indexed by the object's substate: 0 sets up, 1 runs, and 2 and 3 give the object back.
// fighter07_effect relies on that split at 2.
const ObjectStepTable effect_steps = {fighter07_effect_init, effect_main, obj_step_free, obj_free};

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter07_effect}};

} // namespace

// ---------------------------------------------------------------- the slots and shared steps

void fighter07_thunder_end(Fighter* fighter, uint32_t a) {
    // Turns the remembered button back into 0, 1 or 2 and adds it to the base a: a medium punch
    // with a = 15 starts animation 16. A value that is not exactly one of the three buttons is
    // logged and the current animation stays.
    const uint16_t button = fv(fighter)->thunder_button;
    for (uint32_t i = 0; i < 3; ++i) {
        if (button != thunder_buttons[i]) continue;
        anim_set_fighter(fighter, 2, a + i);
        return;
    }
    fighter_table_index_refused(&thunder_log, button, 3, "no animation starts");
}

void fighter07_intro_end(Fighter* fighter) {
    fighter_end_intro_at_end(fighter);
}

void fighter07_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Waits for the cue's 0x80 bit to go away, the counterpart of the test in rush_flash. Until
    // then super_flash stays on.
    if (f->frame_cue & 0x80) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}

void fighter07_flash_end_at_mark(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_long);
}

void fighter07_effect_init(Object* object) {
    ObjectView* o = view(object);
    fighter_object_start(object, fighter_object_owner(object), o->number, 1);
    o->active = 1;
    fighter_set_view_reach(o->view_reach, 0x20201010);
}

// The owner's look; still while the owner's opponent flashes; drawn at twice its scale on its
// own cued frames.
void fighter07_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    ObjectView* o = view(object);
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    if (!fighter_flash_holds(owner)) {
        // Read before the table runs, because the substate must not be looked at once the object
        // has been given back. For the same reason the function then returns before the scaling
        // below.
        const int freed = o->substate >= 2; // the end and free slots give the object back
        obj_run_step_table(&effect_steps, object, &effect_log);
        if (freed) return;
    }
    // The doubling relies on fighter_object_follow having set the scale from the owner earlier in
    // this same call; without that it would grow from frame to frame. It also applies while a
    // flash holds the object still, so its size does not jump.
    if (o->frame_cue) {
        o->scale[0] *= 2.0f;
        o->scale[1] *= 2.0f;
    }
}

void fighter07_setup(Fighter* fighter) {
    fighter_attach_part_kind113(fighter);
}

void fighter07_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter07_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter07_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter07_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first match wins, so the order is the priority. The supers come first because commands 6
    // and 4 end on the same forward + punch or kick as the roll and the hop, which would otherwise
    // compete for the press.
    if (fighter_check_charge_super(fighter, 6, dash_command, fighter_meter_allows_super)) {
        cmd_take_punch_level(fighter, fighter_move_input(fighter, 6));
        return;
    }
    if (fighter_check_charge_super(fighter, 4, rush_command, fighter_meter_allows_super)) {
        const uint16_t changed = fighter_changed_word(fighter);
        cmd_take_kick_level(fighter, fighter_move_input(fighter, 4));
        // Remembers which kicks started the super. rush_hold goes on while any one of them is
        // still down, so after a press of two kicks letting go of one does not release the rush.
        f->shave_kicks = changed & KICKS;
        return;
    }
    if (fighter_check_charge_super(fighter, 7, series_command, fighter_meter_allows_super)) {
        cmd_take_punch_level(fighter, fighter_move_input(fighter, 7));
        return;
    }
    if (cmd_two_kicks_again_pressed(fighter) && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        // The hops come before the single-kick specials, so two kicks together are not taken for a
        // rising leap or a hop back first. Back held gives move 9; anything else, neutral
        // included, gives move 8.
        f->move_number = (f->held_for_moves & BACK) ? 9 : 8;
        f->attacking = 0;
        f->attack_strength = 0;
        f->faces_right = f->opponent_on_right;
        return;
    }
    if (cmd_check_special_custom(fighter, 3, cmd_match_charge, rising_leap_command, cmd_take_kick_strength))
        return;
    if (cmd_check_special_custom(fighter, 0, cmd_match_charge, roll_command, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 1, cmd_match_charge, hop_leap_command, cmd_take_kick_strength))
        return;
    if (cmd_check_special_custom(fighter, 5, cmd_match_mash, flurry_mash, cmd_take_punch_strength)) return;
    // The taunt and the guard counter are tried last, when no super, hop or special has claimed
    // the input.
    if (fighter_check_taunt_as_marked(fighter, 2)) return;
    cmd_check_counter_attack(fighter, 10);
}

int fighter07_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter07_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter07_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->throw_kind) {
    case 0:
        fighter_run_table(punch_throw_steps, f->state[3], &throw_steps_log, fighter);
        // Placement follows the step, so it works from the position and the animation frame that
        // the step has just left.
        throw_place_thrower(fighter);
        return;
    case 1:
        fighter_run_table(kick_throw_steps, f->state[3], &throw_steps_log, fighter);
        // The cue is read after the step has run, so a frame entered in this call already decides
        // who is placed from whom.
        if (f->frame_cue == 2)
            throw_place_thrower(fighter);
        else
            throw_place_victim(fighter);
        return;
    default:
        fighter_table_index_refused(&throw_kinds_log, f->throw_kind, 2, "nothing runs");
        return;
    }
}

const FighterDescriptor fighter07_descriptor =
    FIGHTER_DESCRIPTOR(07, fighter07_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter07_module = fighter_module(7, &fighter07_descriptor, kinds);
