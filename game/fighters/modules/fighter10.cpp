// Fighter 10: charge moves (a kick jump, a punch roll, a leap that dives, a leap that strikes and
// rebounds), four moves that fade out and reappear across the screen, a punch with a hit box
// riding on the fighter, the taunt, the guard counter, two supers (a rolling kick and the top
// super's roll of up to nine hits), two throws, intros that answer fighters 22, 17 and 25, and
// two object kinds: 128 (after-images and a thrown-off piece) and 129 (the ride-on hit box, not
// counted as a shot).
#include "game/fighters/modules/fighter10.h"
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
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// These numbers tie both ends together: the spawn calls ask for a kind by them, and the kinds
// table at the end of the file registers the routine that runs it.
enum : uint32_t {
    EFFECT_KIND = 128,
    HIT_BOX_KIND = 129,
};

ModuleTableLog strength_log{"fighter 10's strengths", 0};
// Treats the fighter's input storage as an array of CommandInput with one entry for each move
// number. The index isn't checked here, so callers must pass a real move number.
CommandInput* move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
FighterView* opponent(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
// A value stored for facing left: negated when the fighter faces right.
int32_t by_facing_left(Fighter* fighter, int32_t value) {
    // Right is the direction of growing x, so a negative stored value means forward for a fighter
    // facing left. A roll speed of -0x50000 stays -5.0 when facing left and becomes +5.0 when
    // facing right; a positive stored speed moves the fighter backward either way.
    return fv(fighter)->faces_right ? -value : value;
}
// Copies the float's bytes into the field unconverted. The warp moves use it as their fade level,
// 1.0 for fully shown and 0.0 for gone, so anything that lowers it must put 1.0 back.
void set_rate(FighterView* f, float rate) {
    memcpy(&f->animation_rate, &rate, sizeof rate);
}
// The landing effects: small impact stars at the fighter and the landing sound.
void landing_effects(Fighter* fighter) {
    effect_impact_small(fighter, 0, 0);
    gsnd_common64_65(fighter);
}
int32_t fixed_pixels(int32_t pixels) {
    // Makes a 16.16 value from whole pixels. The shift is done on the unsigned type so that
    // negative pixels work too: -64 becomes -0x400000.
    return int32_t(uint32_t(pixels) << 16);
}
// The fighter's whole y above its floor by 64 or more.
int high_above_floor(const FighterView* f) {
    // The shift drops the fraction, so a fighter 63.9 pixels above a floor at 0 counts as 63 and
    // the answer is no. The dive and strike follow-ups both wait for this height.
    return int32_t(f->y_fixed >> 16) >= int32_t(f->floor_y) + 64;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t top_super_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The same steps as the top super with kicks for punches. Its last two steps are also the whole of
// jump_command, as the top super's are of roll_command, so the supers have to be checked before
// those moves.
const uint16_t kick_super_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t back_kicks_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t back_punches_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// Shared by moves 4 and 9. Move 4 also wants two punches pressed, which is what tells the two
// apart.
const uint16_t forward_punches_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t forward_kicks_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t dive_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
const uint16_t strike_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
const uint16_t roll_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t jump_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};

// The distance from which a standing punch takes its far version, by strength.
const uint16_t punch_distances[] = {40, 48, 56};
// Each row is x speed, x acceleration, y speed, y acceleration, in 16.16 and by strength. The x
// values are positive for forward here, unlike the other motions in this file, so they go through
// fighter_mirror_speed_x and not by_facing_left. Row 0 rises at 1.5 and loses 0.1875 a step, so it
// peaks after 8 steps.
const FighterMotion jump_rows[] = {{0x60000, -0x1800, 0x18000, -0x3000},
                                   {0x90000, -0x2000, 0x20000, -0x3000},
                                   {0xB0000, -0x2800, 0x28000, -0x3000}};
// Speeds -5.0, -7.0 and -9.0 by strength; the next two tables give the same strengths their frame
// count and their hit limit. All three must keep the same number of rows, since
// punch_roll_take_off reads them with one index.
const int32_t roll_speeds[] = {-0x50000, -0x70000, -0x90000};
const int16_t roll_frames[] = {32, 64, 96};
const int16_t roll_hits[] = {3, 3, 3};
// The kick super's first flight: 7.0 forward slowing by 0.25, and 2.0 up falling by 0.25, so it
// peaks after 8 steps. The rebound below uses the same vertical values with a faster and
// longer-lasting forward speed.
const FighterMotion super_launch = {-0x70000, 0x4000, 0x20000, -0x4000};
const FighterMotion super_rebound = {-0x90000, 0x1000, 0x20000, -0x4000};
// Speed and acceleration for the guard counter's two phases, stored for facing left. The second
// one starts at -4.0 and loses 0.0625 a step, so it reaches zero after 64 moves.
const int32_t counter_first[] = {-0x80000, 0x3800};
const int32_t counter_second[] = {-0x40000, 0x1000};
struct SparkPlace {
    int16_t x, y;
};
// Read from the last entry to the first, because the intro indexes it with a timer that counts
// down from 8. The number of entries and that start value have to change together.
const SparkPlace spark_places[] = {{14, 89}, {45, 85}, {28, 74}, {17, 54},
                                   {35, 40}, {18, 61}, {47, 59}, {29, 82}};
// The x each side stands at, -100.0 for side 0 and 100.0 for side 1; the intro against 17 leaps
// back to it.
const int32_t intro_places[] = {-0x640000, 0x640000};
// Added to animation 44 and picked by win_pose_draw: four of the eight draws give 44, two give 45
// and two give 46.
const uint8_t win_animations[] = {0, 1, 2, 0, 1, 2, 0, 0};
ModuleTableLog roll_log{"fighter 10's rolls", 0};
ModuleTableLog jump_log{"fighter 10's jump rows", 0};
ModuleTableLog spark_log{"fighter 10's intro sparks", 0};
ModuleTableLog win_log{"fighter 10's win poses", 0};
ModuleTableLog place_log{"fighter 10's intro places", 0};

// Speeds stored for facing left, both x values negated when facing right.
void set_motion_facing_left(Fighter* fighter, const FighterMotion& m) {
    fighter_set_motion(fighter, {by_facing_left(fighter, m.speed_x), by_facing_left(fighter, m.accel_x),
                                 m.speed_y, m.accel_y});
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The step moves on before the strength is checked, so a strength above 2 starts no attack but
    // still leaves this step. The check also keeps the index inside punch_distances.
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // Attacks 0-5 come in pairs, the near one even and the far one odd. Strength 1 at distance 47
    // gives attack 2, and at 48 gives attack 3.
    fighter_start_attack(fighter, 2u * s + (f->distance >= punch_distances[s] ? 1 : 0));
}
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // Attacks 6-11 in the same near and far pairs, but with one threshold of 50 for all strengths.
    // Strength 2 at distance 50 gives 6 + 4 + 1 = 11.
    fighter_start_attack(fighter, 6u + 2u * s + (f->distance >= 50 ? 1 : 0));
}
void crouch_kick_choice(Fighter* fighter) {
    const uint8_t s = fv(fighter)->attack_strength;
    // Light and medium run the plain attack step (1). Heavy goes to step 2, from where the sweep
    // runs through its slide (3) and its recovery (4).
    go(fighter, s == 2 ? 2 : 1);
    if (s < 2) fighter_start_attack(fighter, 15u + s);
    if (s == 2) fighter_start_attack(fighter, 17);
}
// The heavy sweep: at a cue the slide (-14.0, slowing by 0.5), the animation held while it runs.
void sweep_start(Fighter* fighter) {
    if (!fighter_attack_step_runs(fighter) || !fv(fighter)->frame_cue) return;
    go(fighter, 3);
    // The start speed has to be an exact multiple of the slowing, here 14.0 / 0.5 = 28 steps,
    // because sweep_slide waits for a speed of exactly zero. A pair that steps over zero would
    // leave the fighter sliding backward without an end.
    fv(fighter)->speed_x = by_facing_left(fighter, -0xE0000);
    fv(fighter)->accel_x = by_facing_left(fighter, 0x8000);
}
void sweep_slide(Fighter* fighter) {
    fighter_move_x(fighter);
    if (fv(fighter)->speed_x != 0) return;
    go(fighter, 4);
    fighter_stop_x(fighter);
    // The slide held the animation on the cue frame. This moves it on once before the ordinary
    // attack step takes over.
    anim_step_fighter(fighter);
}
// The jump attack turned ground state: a human's medium punch at a frame without a cue starts
// attack 30; else it lands.
void air_attack_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    // Both the saved presses and this frame's are tested below, so a press kept from an earlier
    // frame also counts once the cue is gone.
    const uint16_t pressed = fighter_button_word(f->buttons, 2);
    if (fighter_is_human(fighter) && f->frame_cue == 0 && ((f->pressed_saved | pressed) & MEDIUM_PUNCH)) {
        // Step 1 is the air move that runs until landing, so the new attack keeps the jump's
        // flight. The return skips this frame's landing check and leaves it to that step.
        go(fighter, 1);
        fighter_start_attack(fighter, 30);
        return;
    }
    if (!fighter_landed(fighter)) return;
    fighter_enter_landing(fighter);
    landing_effects(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
// The order is fixed by the go calls: 0 chooses, 1 is the light and medium kick, and 2, 3 and 4
// are the heavy sweep's start, slide and end.
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, sweep_start, sweep_slide,
                                            fighter_attack_step};
// Reached when a medium punch in a directional jump sets posture 2; see
// fighter10_jump_attack_start. The fighter is still in the air here although the normals' table
// runs it.
const FighterRoutine posture2_steps[] = {air_attack_step, fighter_air_move_until_landing};
ModuleTableLog ground_log{"fighter 10's normals", 0};

// ---------------------------------------------------------------- moves

// Move 0, the charge kick jump.
void jump_take_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 2);
    // The cue has done its work as the take-off signal, so it is cleared before the flight begins.
    fv(fighter)->frame_cue = 0;
    fv(fighter)->airborne = 1;
    fighter_set_motion(fighter, fighter_table_value(jump_rows, fv(fighter)->attack_strength, &jump_log));
    fighter_mirror_speed_x(fighter);
}
void jump_fly(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 3);
    fighter_snap_to_floor(fighter);
    // Landing animations 3-5 of bank 2, by strength. The last step plays the chosen one out and
    // then stands.
    anim_set_fighter(fighter, 2, 3 + strength(fighter));
    fv(fighter)->airborne = 0;
    landing_effects(fighter);
}
const FighterRoutine move0[] = {fighter_begin_special_0, jump_take_off, jump_fly, fighter_step_then_stand};

// Move 2, the taunt.
void taunt_start(Fighter* fighter) {
    go(fighter, 1);
    // The taunt runs through the special moves' table but isn't an attack, so the attacking mark
    // is taken off before its first frame.
    fv(fighter)->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 6);
}
const FighterRoutine move2[] = {taunt_start, fighter_step_then_stand};

// Moves 1, 3, 4 and 13: fade out, reappear elsewhere, fade in.
void warp_start(Fighter* fighter) {
    go(fighter, 1);
    // The fade level counts in tenths: 10 is fully shown. warp_out takes it down to 0 and warp_in
    // brings it back to 10.
    fv(fighter)->warp_fade = 10;
    anim_set_fighter(fighter, 2, 59);
    fighter_apply_frame_nudge(fighter);
}
void warp_leave(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 2);
    // Twelve calls of warp_out, enough for the ten fade steps and two more at zero before the
    // fighter is moved.
    fv(fighter)->action_timer = 12;
    // Two after-images that differ in their item: effect_init sends item 1 to the left and item 0
    // to the right. With no object to be had, that image is left out and the move goes on.
    for (uint8_t item = 0; item < 2; ++item) {
        Object* o = fighter_object_spawn(fighter, EFFECT_KIND, 2);
        if (o) view(o)->item = item;
    }
}
void warp_fade_step(FighterView* f, int delta) {
    // Level 5 gives 0.5. Callers check the range first, so the level stays between 0 and 10; the
    // unsigned field would wrap if it were taken below zero.
    f->warp_fade = uint16_t(f->warp_fade + delta);
    f->draw_mode = 0x20;
    set_rate(f, float(f->warp_fade) / 10.0f);
}
void warp_out(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (f->warp_fade > 0) warp_fade_step(f, -1);
    if (--f->action_timer > 0) return;
    // The move to the new place happens on the frame the timer reaches 0, when the fighter has
    // already faded out fully. Before that, only the fade and the animation run.
    go(fighter, 3);
    set_rate(f, 0.0f);
    f->action_timer = 16;
    const StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    // Both targets lie 64 pixels outside the visible screen, measured from where the screen is at
    // this moment.
    const int32_t left = fixed_pixels(screen->screen_left - 64),
                  right = fixed_pixels(screen->screen_right + 64);
    // One step table serves four moves, and this is where they part. Move 1 goes to the edge
    // behind the fighter, 13 to the edge ahead, 3 goes 96 pixels back and 4 goes 96 pixels
    // forward. Ahead and behind follow the facing, which start_warp has set toward the opponent.
    switch (f->move_number) {
    case 1:
        f->x_fixed = f->faces_right ? left : right;
        break;
    case 13:
        f->x_fixed = f->faces_right ? right : left;
        break;
    case 3:
        fighter_nudge_forward(fighter, -96);
        break;
    default: // 4
        fighter_nudge_forward(fighter, 96);
        break;
    }
    // The jump may have crossed the opponent, so the facing is worked out again from the new
    // place. With equal x the fighter faces left.
    f->faces_right = f->x_fixed < opponent(fighter)->x_fixed;
    // The reappearing animation is set while the fighter can't be seen. Neither the wait nor the
    // fade-in steps it, so it starts to run in warp_end.
    anim_set_fighter(fighter, 2, 60);
    fighter_apply_frame_nudge(fighter);
}
void warp_wait(Fighter* fighter) {
    if (--fv(fighter)->action_timer <= 0) go(fighter, 4);
}
void warp_in(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Ten calls raise the level from 0 to 10. The next call puts back the normal draw mode and
    // 1.0, which must happen before the move ends or the fighter would stay in the fade's draw
    // mode.
    if (f->warp_fade < 10) {
        warp_fade_step(f, 1);
        return;
    }
    go(fighter, 5);
    f->draw_mode = 0;
    set_rate(f, 1.0f);
}
void warp_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
// Used for moves 1, 3, 4 and 13, so a change to any of these steps changes all four.
const FighterRoutine warp_move[] = {warp_start, warp_leave, warp_out, warp_wait, warp_in, warp_end};

// Moves 5 and 14: the roll, hitting at most action_timer_2 times, stopped at the wall ahead or
// once its frames ran out.
void roll_begin(Fighter* fighter, int32_t speed, int16_t frames, int16_t hits) {
    FighterView* f = fv(fighter);
    // Moves on by one instead of to a fixed step, since the roll is step 2 of move 5 but step 4 of
    // move 14. In both tables the take-off, the roll and the landing must stay next to each other.
    next(fighter);
    f->airborne = 1;
    f->action_timer = frames;
    f->action_timer_2 = hits;
    f->edge_push_mark = 1;
    // Pushing is off while the roll runs, and roll() turns it back on when the roll ends.
    f->pushing = 0;
    f->speed_x = by_facing_left(fighter, speed);
    f->accel_x = 0;
}
void punch_roll_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_stop(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 7 + strength(fighter));
}
void punch_roll_take_off(Fighter* fighter) {
    const uint8_t s = fv(fighter)->attack_strength;
    if (!fighter_step_to_cue(fighter)) return;
    // The roll's speed, length and hit limit all come from the same strength and share one log.
    roll_begin(fighter, fighter_table_value(roll_speeds, s, &roll_log),
               fighter_table_value(roll_frames, s, &roll_log), fighter_table_value(roll_hits, s, &roll_log));
}
void roll(Fighter* fighter, uint32_t end_animation) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    // The connected mark is cleared so that the next contact counts as a new hit. With a limit of
    // 3, the third contact brings the count to 0 and marks the attack spent; the roll itself
    // carries on.
    if (f->connected) {
        f->connected = 0;
        if (--f->action_timer_2 <= 0) f->attack_spent = 1; // at 1 or below: a loaded state can carry 0
    }
    // The timer is tested before it is lowered, so a count of 32 gives 33 moves unless the edge
    // ends the roll first. At the edge the timer isn't touched.
    if (!fighter_at_edge_ahead(fighter) && f->action_timer-- > 0) return;
    next(fighter);
    f->pushing = 1;
    anim_set_fighter(fighter, 2, end_animation);
    f->accel_x = by_facing_left(fighter, f->accel_x);
}
void punch_roll(Fighter* fighter) {
    roll(fighter, 10);
}
void top_roll(Fighter* fighter) {
    roll(fighter, 62);
}
void roll_landing(Fighter* fighter) {
    // The fighter keeps gliding and stays airborne until cue bit 0, which is the touch-down. Only
    // that cue stops the motion and snaps to the floor, so the landing animations 10 and 62 need
    // it.
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 0)) {
        f->airborne = 0;
        effect_impact_small(fighter, 0, 0);
        fighter_stop(fighter);
        gsnd_common64_65(fighter);
        fighter_snap_to_floor(fighter);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
const FighterRoutine move5[] = {punch_roll_start, punch_roll_take_off, punch_roll, roll_landing};

void top_start(Fighter* fighter) {
    go(fighter, 1);
    // Set here as well as in the command check, so the move runs at strength 2 however it was
    // started.
    fv(fighter)->attack_strength = 2;
    fv(fighter)->airborne = 0;
    anim_set_fighter(fighter, 2, 61);
    fighter_meter_pay_super(fighter);
}
// Turns the two offsets into a routine with the plain step signature, so that it can stand in a
// step table. Inside it BACK and UP are these numbers and not the command directions of the same
// names.
template <int32_t BACK, int32_t UP> void flash_at_cue(Fighter* fighter) {
    fighter_flash_at_cue(fighter, BACK, UP);
}
void top_take_off(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    // Uses the strongest punch roll's speed and length, -9.0 and 96, but allows nine hits where
    // that one allows three.
    roll_begin(fighter, -0x90000, 96, 9);
}
const FighterRoutine move14[] = {top_start, flash_at_cue<21, 61>, fighter_flash_end_step, top_take_off,
                                 top_roll,  roll_landing};

// Move 6, the kick super: a launch, a rebound, and the ending of its level.
void kick_super_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->airborne = 0;
    // Animations 11-13 by level. The level also picks the flight animation in kick_super_fly and
    // the ending in kick_super_rebound, so it has to stay unchanged through the move.
    anim_set_fighter(fighter, 2, 11 + strength(fighter));
    fighter_meter_pay_super(fighter);
}
void kick_super_launch(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 4);
    fv(fighter)->frame_cue = 0;
    fv(fighter)->airborne = 1;
    set_motion_facing_left(fighter, super_launch);
}
void kick_super_fly(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    // The first landing doesn't end the flight: airborne stays set and the second motion is loaded
    // at once.
    go(fighter, 5);
    fighter_snap_to_floor(fighter);
    landing_effects(fighter);
    anim_set_fighter(fighter, 2, 14 + strength(fighter));
    set_motion_facing_left(fighter, super_rebound);
}
void kick_super_rebound(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // While the frame shows a cue the fighter stays where it landed and only the animation runs.
    // The rebound's motion starts with the first frame that has no cue.
    if (f->frame_cue) return;
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    landing_effects(fighter);
    f->airborne = 0;
    // Each level ends in its own way. Level 0 goes straight to the last step, level 1 slides
    // through steps 6 and 7 while counted as crouching, and the top level is airborne again for
    // the hop in steps 8 and 9. All of them finish in step 10.
    switch (strength(fighter)) {
    case 0:
        go(fighter, 10);
        anim_set_fighter(fighter, 2, 17);
        return;
    case 1:
        go(fighter, 6);
        f->counts_as_crouching = 1;
        anim_set_fighter(fighter, 2, 18);
        return;
    default:
        f->airborne = 1;
        go(fighter, 8);
        anim_set_fighter(fighter, 2, 19);
        // A slow creep forward of 0.5 while the hop winds up. The hop's own motion replaces it at
        // the cue.
        f->speed_x = by_facing_left(fighter, -0x8000);
        return;
    }
}
void kick_super_slide(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 7);
    fv(fighter)->frame_cue = 0;
    // 8.0 forward, slowing by 0.25. The slide is ended by the next cue in the animation and not by
    // the speed running out, which would take 32 moves.
    fv(fighter)->speed_x = by_facing_left(fighter, -0x80000);
    fv(fighter)->accel_x = by_facing_left(fighter, 0x4000);
}
void kick_super_slide_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (!fv(fighter)->frame_cue) return;
    fv(fighter)->frame_cue = 0;
    go(fighter, 10);
}
void kick_super_hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (!f->frame_cue) return;
    go(fighter, 9);
    f->frame_cue = 0;
    // A positive x stored for facing left points backward, so the hop carries the fighter away at
    // 2.25, rising at 7.0 and losing 0.3125 a step.
    fighter_set_motion(fighter, {by_facing_left(fighter, 0x24000), 0, 0x70000, -0x5000});
}
void kick_super_hop_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // The animation stops on the frame with a cue and waits there while the fall goes on, so its
    // length needn't match the time in the air.
    if (f->frame_cue == 0) anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 10);
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 2, 20);
    f->airborne = 0;
    landing_effects(fighter);
}
const FighterRoutine move6[] = {kick_super_start,    flash_at_cue<-28, 53>,  fighter_flash_end_step,
                                kick_super_launch,   kick_super_fly,         kick_super_rebound,
                                kick_super_slide,    kick_super_slide_end,   kick_super_hop,
                                kick_super_hop_fall, fighter_step_then_stand};

// Moves 7 and 8: a leap toward the opponent; high above the floor a press (a computer: its
// count) asks for the dive or the strike.
int16_t computer_wait(Fighter* fighter, int16_t first, int16_t second) {
    const uint8_t v = fv(fighter)->computer_script_value & 0xF;
    return v == 1 ? first : v == 2 ? second : 255;
}
void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 21);
    // The two leaps keep their follow-up request in different fields. They are cleared here
    // because a request left from an earlier leap would start the follow-up without a press.
    if (f->move_number == 7) {
        f->reverse_punch = f->reverse_turned = 0;
        if (f->computer) f->action_timer = computer_wait(fighter, 10, 24);
    } else {
        f->press_punch = f->press_unread = 0;
        if (f->computer) f->action_timer = computer_wait(fighter, 32, 255);
    }
}
// speed_x = gmath_div(the way to the opponent, divisor) x times / 16, toward zero.
void leap_launch(Fighter* fighter, int32_t divisor, int32_t times) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    go(fighter, 2);
    f->airborne = 1;
    anim_set_fighter(fighter, 2, 22);
    gsnd_common58_61(fighter);
    // The speed follows the opponent's side and not the facing, and an opponent at the same x
    // gives a leap straight up. With the opponent 160 pixels away, the dive gets 160 / 80 x 24 /
    // 16 = 3.0 a step and the strike 160 / 40 x 15 / 16 = 3.75. The product is held in 64 bits so
    // that it can't overflow.
    const int64_t way = int64_t(gmath_div(opponent(fighter)->x_fixed - f->x_fixed, divisor)) * times;
    fighter_set_motion(fighter, {int32_t(way / 16), 0, 0x90000, -0x6000});
}
void dive_launch(Fighter* fighter) {
    leap_launch(fighter, 80, 24);
}
void strike_launch(Fighter* fighter) {
    leap_launch(fighter, 40, 15);
}
// Whether the press that asks for the follow-up comes this frame: a human's punch changed, a
// computer's count run out.
int follow_up_pressed(Fighter* fighter) {
    // For a computer each call uses up one count, so this must be called at most once a frame. The
    // callers test the height first, so the count runs only while the fighter is high above the
    // floor.
    FighterView* f = fv(fighter);
    if (!f->computer) return (fighter_button_word(f->buttons, 5) & PUNCHES) != 0;
    return f->action_timer-- <= 0;
}
// The caller names the last step of its own table, 4 for move 7 and 7 for move 8. Both of these
// are the step that plays animation 23 out and then stands.
void leap_land(Fighter* fighter, uint8_t step) {
    go(fighter, step);
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    anim_set_fighter(fighter, 2, 23);
    landing_effects(fighter);
}
void dive_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // Landing is tested before the press, so a leap that reaches the floor without a follow-up
    // goes past the dive to the recovery.
    if (fighter_landed(fighter)) {
        leap_land(fighter, 4);
        return;
    }
    anim_step_fighter(fighter);
    if (high_above_floor(f) && follow_up_pressed(fighter)) f->reverse_punch = 1;
    if (!f->reverse_punch) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 24 + strength(fighter));
    // The fighter turns its facing away from the opponent and also springs away, at 5.0. The
    // acceleration of 0.125 points back toward the opponent, so the path slows and would turn
    // around after 40 steps if nobody steers.
    const int right_of = f->x_fixed >= opponent(fighter)->x_fixed;
    f->faces_right = uint8_t(right_of);
    fighter_set_motion(fighter,
                       {right_of ? 0x50000 : -0x50000, right_of ? -0x2000 : 0x2000, 0x60000, -0x6000});
}
// Held forward or back at a frame without a cue: speed toward or away from the facing.
void steer(Fighter* fighter, int32_t speed) {
    FighterView* f = fv(fighter);
    // With neither direction held, the speed is left as it was and the motion's own acceleration
    // goes on working on it.
    if (f->held_for_moves & FORWARD) f->speed_x = fighter_toward_facing(f->faces_right, speed);
    if (f->held_for_moves & BACK) f->speed_x = fighter_toward_facing(f->faces_right, -speed);
}
void dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The mark is cleared after use so that one mark turns the fighter once, even if the frame
    // stays up.
    if (f->frame_mark) {
        f->faces_right ^= 1;
        f->frame_mark = 0;
    }
    if (f->frame_cue == 0) steer(fighter, 0x30000);
    // Once in each dive, on the way down below 64 pixels, the facing is set away from the
    // opponent. The flip after leap_land then turns it around, so the fighter stands up facing the
    // opponent.
    if (!f->reverse_turned && !high_above_floor(f)) {
        f->reverse_turned = 1;
        f->faces_right = f->x_fixed >= opponent(fighter)->x_fixed;
    }
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    leap_land(fighter, 4);
    f->faces_right ^= 1;
}
const FighterRoutine move7[] = {leap_start, dive_launch, dive_fly, dive, fighter_step_then_stand};

void strike_rise(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        leap_land(fighter, 7);
        return;
    }
    // The rise ends when the vertical speed turns negative. From then on the falling animations
    // 27-29 run, by strength.
    if (fv(fighter)->speed_y >= 0) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 27 + strength(fighter));
}
void strike_fall(Fighter* fighter) {
    // The landing is tested before the hit, so a contact on the frame of landing doesn't lead to
    // the rebound.
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        leap_land(fighter, 7);
        return;
    }
    if (!fv(fighter)->connected) return;
    go(fighter, 4);
    // The opponent is held for 16 while animation 30 plays; the fighter leaves for the rebound
    // when that animation ends.
    opponent(fighter)->hit_freeze = 16;
    anim_set_fighter(fighter, 2, 30);
}
void strike_rebound(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    go(fighter, 5);
    // The rebound without a held direction goes straight up. A held direction replaces this motion
    // as a whole, so every call below has to repeat the vertical values.
    fighter_set_motion(fighter, {0, 0, 0x60000, -0x5000});
    const int32_t sign = f->faces_right ? -1 : 1;
    if (f->held_for_moves & FORWARD)
        fighter_set_motion(fighter, {sign * 0x80000, sign * -0x5000, 0x60000, -0x5000});
    if (f->held_for_moves & BACK)
        fighter_set_motion(fighter, {sign * -0x80000, sign * 0x5000, 0x60000, -0x5000});
    anim_set_fighter(fighter, 2, 31);
}
void strike_after(Fighter* fighter) {
    FighterView* f = fv(fighter);
    steer(fighter, 0x40000);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        leap_land(fighter, 7);
        return;
    }
    anim_step_fighter(fighter);
    // The request is remembered. A press during a frame with a cue isn't lost, and the follow-up
    // starts on the first frame without one.
    if (high_above_floor(f) && follow_up_pressed(fighter)) f->press_punch = 1;
    if (!f->press_punch || f->frame_cue != 0) return;
    go(fighter, 6);
    anim_set_fighter(fighter, 2, 32 + strength(fighter));
    // Set opposite to the way the opponent faces, whichever side of the opponent the fighter is
    // on.
    f->faces_right = opponent(fighter)->faces_right ^ 1;
}
void strike_press(Fighter* fighter) {
    steer(fighter, 0x40000);
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (fighter_landed(fighter)) leap_land(fighter, 7);
}
const FighterRoutine move8[] = {leap_start,     strike_launch, strike_rise,  strike_fall,
                                strike_rebound, strike_after,  strike_press, fighter_step_then_stand};

// Move 9, the punch with a hit box riding on the fighter.
void ride_box(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    // Leaving this step on the cue is what keeps it to one hit box; staying would spawn another on
    // each frame that shows the cue.
    go(fighter, 2);
    // Not counted, so the box doesn't take up the fighter's shot allowance. It ends by itself as
    // soon as its owner no longer shows cue 1.
    fighter_shot_spawn_with(fighter, HIT_BOX_KIND, 0, FighterShotOptions{.counted = 0});
}
void ride_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 35 + strength(fighter));
}
const FighterRoutine move9[] = {ride_start, ride_box, fighter_step_then_stand};

// Move 12, the guard counter: a dash that moves on cue frames, then a slower one.
void counter_motion(Fighter* fighter, const int32_t (&row)[2]) {
    // The row is taken as an array of exactly two, speed and acceleration, so a table of another
    // length won't compile.
    fv(fighter)->speed_x = by_facing_left(fighter, row[0]);
    fv(fighter)->accel_x = by_facing_left(fighter, row[1]);
}
void counter_start(Fighter* fighter) {
    go(fighter, 1);
    counter_motion(fighter, counter_first);
    fv(fighter)->action_timer = 12;
    anim_set_fighter(fighter, 2, 56);
    gsnd_fighter_sound(fighter, 6);
    gsnd_fighter_common_sound(fighter, 61);
}
void counter_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Frames without a cue neither move the fighter nor use up the timer, so the wind-up's length
    // comes from the animation alone.
    if (!f->frame_cue) return;
    fighter_move_x(fighter);
    // The dash ends when the count of 12 has run out or the opponent is nearer than 56, whichever
    // comes first. The timer is lowered in both cases.
    if (f->action_timer-- > 0 && f->distance >= 56) return;
    go(fighter, 2);
    anim_set_fighter(fighter, 2, 57);
    counter_motion(fighter, counter_second);
}
// Moves while the speed and its slowing have opposite signs (until it has stopped).
void counter_glide(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // Once the speed reaches zero or passes it, the product is no longer negative and the fighter
    // stands still instead of sliding back. The product is 64 bits wide because two 16.16 values
    // soon pass 32: 0x80000 x 0x3800 already does.
    if (int64_t(f->speed_x) * int64_t(f->accel_x) < 0) fighter_move_x(fighter);
}
void counter_slow(Fighter* fighter) {
    anim_step_fighter(fighter);
    counter_glide(fighter);
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 58);
}
void counter_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) {
        // On frames with a cue the glide pauses, and cue bit 1 moves the fighter 32 pixels forward
        // in one go.
        if (fighter_take_cue_bit(fighter, 1)) fighter_nudge_forward(fighter, 32);
    } else {
        counter_glide(fighter);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
const FighterRoutine move12[] = {counter_start, counter_dash, counter_slow, counter_end};

FighterMovesLog moves_log{"fighter 10", 0, 0};
// Indexed by move_number, so the order is fixed. Numbers 10 and 11 have no steps, and the four
// warp entries share one table.
const FighterMove moves[] = {fighter_move(move0),     fighter_move(warp_move), fighter_move(move2),
                             fighter_move(warp_move), fighter_move(warp_move), fighter_move(move5),
                             fighter_move(move6),     fighter_move(move7),     fighter_move(move8),
                             fighter_move(move9),     FIGHTER_NO_MOVE,         FIGHTER_NO_MOVE,
                             fighter_move(move12),    fighter_move(warp_move), fighter_move(move14)};

// One entry for each move number, in the order of the moves table. Besides the two empty numbers,
// the guard counter (12) is also marked as one the computer's plan can't start.
const uint8_t cpu_ready[] = {READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_ON_GROUND | READY_SUPER,
                             READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_NEVER,
                             READY_NEVER,
                             READY_NEVER,
                             READY_ON_GROUND,
                             READY_ON_GROUND | READY_TOP_SUPER};
ModuleTableLog cpu_ready_log{"fighter 10's computer answers", 0};

// ---------------------------------------------------------------- throws

void throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->fighter10_stage = 0;
    // Any throw kind but 0 becomes 1, so the animation is 54 or 55.
    f->number = f->throw_kind ? 1 : 0;
    anim_set_fighter(fighter, 2, 54u + f->number);
    // The throw begins turned around. Cue bit 1 in throw_hold turns the fighter back, so both
    // animations need that cue once.
    f->faces_right ^= 1;
}
ModuleTableLog throw_kinds_log{"fighter 10's throws", 0};
void throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->number == 0) {
        // In this throw the cues are read before the animation steps, so a cue acts one call after
        // its frame came up. The other throw steps first and acts on the same call.
        if (fighter_take_cue_bit(fighter, 0)) throw_grab(fighter, 22);
        if (fighter_take_cue_bit(fighter, 1)) f->faces_right ^= 1;
        fighter_step_then_stand(fighter);
        return;
    }
    if (f->number != 1) {
        fighter_table_index_refused(&throw_kinds_log, f->number, 2, "nothing runs");
        return;
    }
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 0)) throw_grab(fighter, 23);
    if (fighter_take_cue_bit(fighter, 1)) f->faces_right ^= 1;
    // The second throw hits twice, at cue bits 2 and 3, each with its own sparks and hit number.
    // Taking the bits one by one lets several cues on one frame all work.
    if (fighter_take_cue_bit(fighter, 2)) {
        effect_hit_sparks_light(fighter, -87, 23);
        throw_hit(fighter, 73);
    }
    if (fighter_take_cue_bit(fighter, 3)) {
        effect_hit_sparks_light(fighter, -61, 122);
        throw_hit(fighter, 74);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
const FighterRoutine throw_steps[] = {throw_start, throw_hold};
ModuleTableLog throw_steps_log{"fighter 10's throw steps", 0};

// ---------------------------------------------------------------- intros and the win

void next_stage(Fighter* fighter) {
    // The intros count their stages in this field and leave the step in state alone, so an intro
    // can have more stages than the step table has entries.
    ++fv(fighter)->fighter10_stage;
}

void intro_plain(Fighter* fighter) { // numbers 0 and 3
    FighterView* f = fv(fighter);
    switch (f->fighter10_stage) {
    case 0:
        next_stage(fighter);
        anim_set_fighter(fighter, 0, 36);
        return;
    case 1:
        anim_step_fighter(fighter);
        if (fighter_intros_held()) return;
        // Against fighter 25 the intro waits here for the opponent's signal, even after the intros
        // are released. If that signal didn't come, the stage would not move on.
        if (opponent(fighter)->character == 25 && !fighter_opponent_signalled(fighter)) return;
        next_stage(fighter);
        // Each of the two voices has its own wait, 84 or 138, so the timer has to be changed
        // together with the sound.
        if (matchobj_random() & 1) {
            gsnd_fighter_table_sound(fighter, 0);
            f->action_timer = 84;
        } else {
            gsnd_fighter_table_sound(fighter, 1);
            f->action_timer = 138;
        }
        return;
    case 2:
        anim_step_fighter(fighter);
        if (f->action_timer-- > 0) return;
        next_stage(fighter);
        anim_set_fighter(fighter, 0, 84);
        return;
    case 3:
        anim_step_fighter(fighter);
        // The piece thrown off is effect number 1, which effect_init starts behind the fighter at
        // a height of 92 pixels.
        if (fighter_take_cue_bit(fighter, 0)) fighter_object_spawn(fighter, EFFECT_KIND, 1);
        if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
        return;
    default:
        return;
    }
}

void intro_against_22(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->fighter10_stage) {
    case 0:
        next_stage(fighter);
        anim_set_fighter(fighter, 0, 81);
        return;
    case 1:
        anim_step_fighter(fighter);
        if (!fighter_intros_held()) next_stage(fighter);
        return;
    case 2:
        anim_step_fighter(fighter);
        // The opponent's signal sets off the reaction: a first spark at once, then eight more from
        // the next stage.
        if (!fighter_opponent_signalled(fighter)) return;
        effect_hit_sparks_medium(fighter, 26, 0);
        anim_set_fighter(fighter, 0, 82);
        next_stage(fighter);
        f->action_timer = 8;
        return;
    case 3:
        if (f->action_timer != 0) {
            const int16_t t = f->action_timer--;
            // The timer runs from 8 to 1, so the index runs from 7 to 0: the first spark is at 29,
            // 82 and the last at 14, 89. The check for 0 above stops the index from wrapping to a
            // huge number.
            const SparkPlace at = fighter_table_value(spark_places, uint32_t(int32_t(t) - 1), &spark_log);
            effect_hit_sparks_medium(fighter, at.x, at.y);
        }
        fighter_step_then_stand(fighter);
        return;
    default:
        return;
    }
}

int32_t side_place(Fighter* fighter) {
    return fighter_table_value(intro_places, fv(fighter)->side, &place_log);
}
void intro_against_17(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->fighter10_stage) {
    case 0:
        next_stage(fighter);
        anim_set_fighter(fighter, 0, 83);
        f->effect_mark = 1;
        // Starts 176 pixels from the fighter's own place, past the middle: side 0 at -100 + 176 =
        // 76 and side 1 at -76. Stage 4 leaps back from there.
        f->x_fixed = fighter_fixed_add(side_place(fighter), f->side == 0 ? 0xB00000 : -0xB00000);
        f->faces_right ^= 1;
        f->action_timer_2 = 0;
        return;
    case 1:
        f->faces_right = f->side != 0;
        anim_step_fighter(fighter);
        if (fighter_intros_held()) return;
        next_stage(fighter);
        // The voice call's return value is used as the wait, so the stage follows the chosen line
        // without a fixed count.
        f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 0));
        return;
    case 2:
        anim_step_fighter(fighter);
        if (f->action_timer-- > 0) return;
        next_stage(fighter);
        f->action_timer = 30;
        f->action_timer_2 = 1;
        return;
    case 3:
        anim_step_fighter(fighter);
        if (f->action_timer-- > 0) return;
        next_stage(fighter);
        anim_set_fighter(fighter, 2, 21);
        return;
    case 4:
        if (!fighter_step_to_end(fighter)) return;
        next_stage(fighter);
        anim_set_fighter(fighter, 2, 22);
        // Rising at 9.0 and losing 0.375 a step takes 24 steps up and 24 down, which is why the
        // way is divided by 48. The 176 pixels make about 3.67 a step.
        fighter_set_motion(fighter, {gmath_div(side_place(fighter) - f->x_fixed, 48), 0, 0x90000, -0x6000});
        return;
    case 5:
        fighter_update_object_move(fighter);
        anim_step_fighter(fighter);
        if (!fighter_landed(fighter)) return;
        fighter_snap_to_floor(fighter);
        next_stage(fighter);
        // The division drops a remainder and the landing step needn't fall exactly on the place,
        // so x is set outright to where the round expects the fighter.
        f->x_fixed = side_place(fighter);
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, 23);
        f->effect_mark = 0;
        return;
    case 6:
        fighter_step_turn_stand(fighter);
        return;
    default:
        return;
    }
}

// Indexed by the number intro_choose stores. Number 3, against fighter 25, runs the plain intro
// again, and that routine tests for 25 itself.
const FighterRoutine intro_variants[] = {intro_plain, intro_against_22, intro_against_17, intro_plain};
ModuleTableLog intro_variants_log{"fighter 10's intros", 0};
ModuleTableLog intro_steps_log{"fighter 10's intro steps", 0};

int intro_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->fighter10_stage = 0;
    // The three special opponents are tested first, so these intros play even when this side is
    // the winner side. Against others, the winner side goes straight to its stance, and the 0 says
    // there is no intro to run.
    switch (opponent(fighter)->character) {
    case 22:
        f->number = 1;
        return 1;
    case 17:
        f->number = 2;
        return 1;
    case 25:
        f->number = 3;
        return 1;
    default:
        if (game_state_view()->winner_side == int8_t(f->side)) {
            fighter_return_to_stand(fighter);
            return 0;
        }
        f->number = 0;
        return 1;
    }
}

void win_wait(Fighter* fighter) {
    // The animation goes on during the slow frames; only the choice of the win pose waits for them
    // to end.
    if (game_state_view()->slow_frames == 0) go(fighter, 2);
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}
void win_choose(Fighter* fighter) {
    go(fighter, 3);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log));
    fighter_apply_frame_nudge(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, win_wait, win_choose, fighter_pose_end_nudge};
ModuleTableLog win_steps_log{"fighter 10's win pose", 0};

// ---------------------------------------------------------------- kind 128: effect objects

void set_opacity(ObjectView* o, float opacity) {
    o->colour[0] = opacity;
}
void effect_init_common(Object* object, Fighter* owner, uint32_t animation) {
    ObjectView* o = view(object);
    fighter_object_start(object, owner, animation, 5);
    set_opacity(o, 1.0f);
    o->draw_flags = 0x20;
    o->active = 1;
}
void effect_main(Object* object) {
    ObjectView* o = view(object);
    // The place moves before the speed changes, so the first step uses the full starting speed.
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->effect_speed_x));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), o->effect_speed_y));
    o->effect_speed_x = fighter_fixed_add(o->effect_speed_x, o->effect_accel_x);
    o->effect_speed_y = fighter_fixed_add(o->effect_speed_y, o->effect_accel_y);
    const int16_t was = o->timer--;
    // The loss per step matches the timer set in effect_init: 1/30 for the 30 steps of number 1
    // and 1/16 for the 16 of number 2. Changing one without the other makes the object vanish
    // early or end while still visible.
    o->colour[0] -= o->number == 1 ? 0.033333335f : 0.0625f;
    if (was > 0) return;
    ++o->substate;
    o->active = 0;
}
void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    if (o->number == 1) {
        effect_init_common(object, owner, 1);
        // 25 pixels behind the owner and 92 above its y, both scaled with the owner. The cast
        // drops the fraction before the shift, so the offset is in whole pixels: a scale of 0.5
        // gives 12.
        const int32_t back = fixed_pixels(int32_t(p->scale[0] * 25.0f));
        o->place_x = uint32_t(fighter_fixed_add(p->x_fixed, p->faces_right ? -back : back));
        o->place_y = uint32_t(fighter_fixed_add(p->y_fixed, fixed_pixels(int32_t(p->scale[1] * 92.0f))));
        o->effect_speed_x = p->faces_right ? -0x30000 : 0x30000;
        o->effect_speed_y = 0;
        o->effect_accel_x = 0;
        o->effect_accel_y = -0x2000;
        o->timer = 30;
    } else {
        effect_init_common(object, owner, 0);
        // The images part at 3.0 and lose 0.1875 a step, so they come to rest after 16 steps, just
        // as their timer and opacity run out.
        o->effect_speed_x = o->item == 1 ? -0x30000 : 0x30000;
        o->effect_accel_x = o->item == 1 ? 0x3000 : -0x3000;
        o->timer = 16;
    }
    // Runs the first step at once, so the object already moves and fades on the frame it appears.
    effect_main(object);
}
const ObjectStepTable effect_steps = {effect_init, effect_main, obj_step_hide_end, obj_free};
ModuleTableLog effect_log{"fighter 10's effect objects", 0};
ModuleTableLog effect_numbers_log{"fighter 10's effect numbers", 0};

void fighter10_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // Nothing runs during the flash hold, not even the timer, so the effect freezes and later goes
    // on from where it was.
    if (fighter_flash_holds(owner)) return;
    if (o->number != 1 && o->number != 2) {
        fighter_table_index_refused(&effect_numbers_log, o->number, 3, "nothing runs");
        return;
    }
    const FighterView* p = fv(owner);
    // Taken from the owner on each run, so the effect follows changes in its group, order and
    // scale. The order is one more than the owner's.
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order + 1);
    memcpy(o->scale, p->scale, sizeof o->scale);
    obj_run_step_table(&effect_steps, object, &effect_log);
}

// ---------------------------------------------------------------- kind 129: the ride-on hit box

// Rides on the owner while it shows cue 1 of its special; else it ends (out of the hit checks).
void hit_box_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // Both conditions are tested on each run, so an owner that is hit or leaves the cue frame ends
    // the box on the box's next run.
    if (fighter_levels_are(owner, 0, 7) && p->frame_cue == 1) {
        s->x_fixed = p->x_fixed;
        s->y_fixed = p->y_fixed;
        s->depth_fixed = p->depth_fixed;
        return;
    }
    ++s->state[0];
    s->active = 0;
    s->collides = 2;
}
void hit_box_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    s->health = 0;
    s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    // The marks are cleared because the object's memory may still hold those of an earlier use.
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    fighter_shot_animation(shot, owner, 0);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    fighter_shot_glow(shot, 0);
    // Places the box on its owner in the same frame it is set up. If the owner has already left
    // the cue, the box ends here at once.
    hit_box_main(shot, owner);
}
const ObjectStepTable hit_box_steps = {fighter_shot_init_step<hit_box_init>, fighter_shot_step<hit_box_main>,
                                       obj_step_hide_end, obj_step_free_shot};
ModuleTableLog hit_box_log{"fighter 10's hit box", 0};

void fighter10_hit_box(Object* object, uint32_t) {
    // Once the owner is gone the box's own steps no longer run.
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&hit_box_steps, object, &hit_box_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter10_effect}, {HIT_BOX_KIND, fighter10_hit_box}};

// ---------------------------------------------------------------- command check

// A cross-screen move on its motion and two buttons: started at strength 0, not attacking.
int start_warp(Fighter* fighter, uint16_t move, const uint16_t* steps, FighterAnswer two_pressed, int kick) {
    CommandInput* input = move_input(fighter, move);
    // The motion is tested first, then the two buttons, then whether a special may start. All
    // three must hold, and on a failure no field of the fighter is set here.
    if (!cmd_match(fighter, input, steps) || !two_pressed(fighter) || !fighter_may_start_special(fighter))
        return 0;
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->move_number = move;
    // Turning toward the opponent first gives warp_out its sense of ahead and behind.
    f->direction = f->faces_right = f->opponent_on_right;
    f->attacking = 0;
    // The strength reader works on the move's input, but the strength and the kick mark are both
    // set to 0 right after, so the buttons pressed make no difference to the warp.
    if (kick)
        cmd_take_kick_strength(fighter, input);
    else
        cmd_take_punch_strength(fighter, input);
    f->attack_is_kick = 0;
    f->attack_strength = 0;
    return 1;
}
} // namespace

// ---------------------------------------------------------------- the slots

void fighter_pose_end_nudge(Fighter* fighter) {
    fighter_step_mark_pose_end(fighter);
    fighter_apply_frame_nudge(fighter);
}

void fighter10_setup(Fighter* fighter) {
    fighter_attach_part_kind127(fighter);
}

void fighter10_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order of the checks decides which move wins when one input fits several. The supers come
    // first because their motions end in those of the roll (5) and the kick jump (0).
    if (fighter_check_charge_super(fighter, 14, top_super_command, fighter_meter_allows_top_super)) {
        f->attack_strength = 2;
        // Clears the stored inputs so that steps left over from this motion can't go on to
        // complete another move.
        cmd_reset_inputs(fighter);
        return;
    }
    if (fighter_check_charge_super(fighter, 6, kick_super_command, fighter_meter_allows_super)) {
        cmd_take_kick_level(fighter, move_input(fighter, 6));
        return;
    }
    // The warps come before the single-button specials: move 4 and move 9 have the same motion,
    // and with move 9 first, two punches would start the ride-on punch instead.
    if (start_warp(fighter, 1, back_kicks_command, cmd_two_kicks_pressed, 1)) return;
    if (start_warp(fighter, 3, back_punches_command, cmd_two_punches_pressed, 0)) return;
    if (start_warp(fighter, 4, forward_punches_command, cmd_two_punches_pressed, 0)) return;
    if (start_warp(fighter, 13, forward_kicks_command, cmd_two_kicks_pressed, 1)) return;
    if (cmd_check_special_custom(fighter, 9, cmd_match, forward_punches_command, cmd_take_punch_strength))
        return;
    if (cmd_check_special_custom(fighter, 7, cmd_match_charge, dive_command, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 8, cmd_match_charge, strike_command, cmd_take_kick_strength))
        return;
    if (cmd_check_special_custom(fighter, 5, cmd_match_charge, roll_command, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 0, cmd_match_charge, jump_command, cmd_take_kick_strength)) return;
    if (cmd_taunt_pressed(fighter) && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 2;
        return;
    }
    // Tried last, so a special or the taunt wins over the guard counter when both would fit.
    cmd_check_counter_attack(fighter, 12);
}

void fighter10_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    switch (f->attack_posture) {
    case 0:
        // The posture is written again on every frame of the attack, so the crouching mark can't
        // drift from the table that is running.
        f->crouching = 0;
        if (f->attack_is_kick)
            fighter_run_table(stand_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(stand_punch_steps, r3, &ground_log, fighter);
        return;
    case 1:
        f->crouching = 1;
        if (f->attack_is_kick)
            fighter_run_table(crouch_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(crouch_punch_steps, r3, &ground_log, fighter);
        return;
    case 2:
        fighter_run_table(posture2_steps, r3, &ground_log, fighter);
        return;
    default:
        fighter_table_index_refused(&ground_log, f->attack_posture, 3, "nothing runs");
        return;
    }
}

void fighter10_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (!f->direction) {
        fighter_start_attack(fighter, (f->attack_is_kick ? 21u : 18u) + s);
        // A jump straight up has punches 18-20 and kicks 21-23. Jumps with a direction have
        // punches 24-26 and kicks 27-29.
        return;
    }
    if (f->attack_is_kick) {
        fighter_start_attack(fighter, 27u + s);
        return;
    }
    // The medium punch of a directional jump leaves the ordinary jump attack: it is moved over to
    // posture 2 of the normals, where air_attack_step lets a human follow attack 25 with attack
    // 30. These levels take the place of the step set at the top, so they must be written after
    // it.
    if (s == 1) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
    }
    fighter_start_attack(fighter, 24u + s);
}

int fighter10_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter10_special_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Set on every frame of the four warps, before their step runs, because they can carry the
    // fighter across the opponent.
    if (f->move_number == 1 || f->move_number == 3 || f->move_number == 4 || f->move_number == 13)
        f->pass_through = 1;
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter10_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter10_intro_pose(Fighter* fighter) {
    fighter_run_intro(fighter, intro_choose, intro_variants, &intro_steps_log, &intro_variants_log);
}

void fighter10_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter10_descriptor =
    FIGHTER_DESCRIPTOR(10, fighter10_setup, fighter10_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter10_module = fighter_module(10, &fighter10_descriptor, kinds);
