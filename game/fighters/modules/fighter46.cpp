// Fighter 46: a projectile, one charged by holding the punch, a reflector, a rising kick, a rush
// that carries the grabbed opponent to the screen edge, a dive from the air in an aura, a sliding
// grab, four supers (the carry into the edge and back, a rising super kick, a glide and beating
// in the dark entered as five presses, a grab with blasts), a dash, the taunt, the guard counter,
// the throws, an intro and a win pose; its object kinds 228 (the knock-out picture), 229 (the
// slide's pieces) and 230 (the shots). Fighter 25 runs many of these steps from its own tables:
// they read the fighter's record and shot kind only through the record.
#include "game/fighters/modules/fighter46.h"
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
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t {
    SCREEN_KIND = 228,
    EFFECT_KIND = 229,
    SHOT_KIND = 230,
};

// Shared by the strength lookups throughout these steps, for both the fighter and its shots, so a
// bad strength is reported under this one name whichever table met it.
ModuleTableLog strength_log{"fighter 46's strengths", 0};
ModuleTableLog blast_pictures_log{"fighter 46's blast pictures", 0};
// The result is added to a base animation number in many steps: with base 14, strengths 0, 1 and 2
// pick animations 14, 15 and 16. Those three animations must therefore stay consecutive and in
// strength order.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
FighterView* opponent(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// The screen edge the fighter faces: x 272 or more facing right, -272 or less facing left,
// worked on 16 bits as the game does (x + 384 against 656 and 112).
int at_screen_edge(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const int16_t place = int16_t(uint16_t(f->x) + 384u);
    return f->faces_right ? place >= 656 : place <= 112;
}
// Cue cleared where speed_y is 0 (the carry's floor frames).
void clear_cue_1_on_floor(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The carry and the drag move only while the cue is 0. On the floor a cue of 1 would stop the
    // slide, so it is dropped here. In the air, where speed_y is not 0, the cue stays and holds
    // the fighter in place for that picture.
    if (f->speed_y == 0 && f->frame_cue == 1) f->frame_cue = 0;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Its last four entries are the whole of shot_command, so an input that completes this one
// completes the plain shot as well. The command check must keep testing move 1 before move 0.
const uint16_t charge_command[] = {FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD,
                                   PUNCHES};
const uint16_t reflector_command[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t rising_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t rush_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t wall_rush_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t slide_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Ends in the same three directions and kick as rising_command, so super 9 has to be tested before
// move 3 or the rising kick would take the input.
const uint16_t super_kick_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                       KICKS};
// Single presses in a fixed order rather than a stick motion, which is why the command check
// matches it with cmd_match_sequence and not through the usual super check.
const uint16_t glide_sequence[] = {LIGHT_PUNCH, LIGHT_PUNCH, FORWARD, LIGHT_KICK,
                                   STEP_THEN_BUTTON | HEAVY_PUNCH};
const uint16_t blasts_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
const uint16_t dash_forward_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t dash_back_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t dash_forward_kick_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t dash_back_kick_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};

const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {48, 48, 46};
// Indexed by attack_strength: the button that began the charge is the one that has to stay held,
// and holding another punch does not keep the charge going.
const uint16_t charge_buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
// Rows are speed_x, accel_x, speed_y and accel_y in 16.16 fixed point, one row per strength. Row 0
// rises at 5.0 pixels a frame and loses 0.375 a frame, so its climb ends after 14 moves. Row 2
// loses only 0.25 and takes 20.
const FighterMotion rising_take_offs[] = {
    {0x8000, 0, 0x50000, -0x6000}, {0xC000, 0, 0x70000, -0x6000}, {0x10000, 0, 0x50000, -0x4000}};
// Used by move 4 and super 7 together with rush_frames, so a change here alters both. The speeds
// are 6, 7 and 8 pixels a frame; over 30, 45 and 60 frames the runs cover about 180, 315 and 480
// pixels when nothing stops them.
const int32_t rush_speeds[] = {0x60000, 0x70000, 0x80000};
const uint8_t rush_frames[] = {30, 45, 60};
// 7, 8.5 and 10 pixels a frame. With slide_frames the reach is about 70, 255 and 300 pixels, so
// the light slide is short mainly through its 10 frames and not through its speed.
const int32_t slide_speeds[] = {0x70000, 0x88000, 0xA0000};
const uint8_t slide_frames[] = {10, 30, 30};
// The throw numbers are not consecutive, so they need a table where the other throws add the
// strength to a base number.
const uint32_t slide_throws[] = {67, 98, 68};
const int32_t projectile_speeds[] = {0x40000, 0x50000, 0x60000};
// Indexed by the charge level, not by the punch used: charge_release copies the level into
// attack_strength before the shot is made.
const int32_t charged_speeds[] = {0x50000, 0x60000, 0x70000};
// Frames the grown reflector stays out, counted down by fighter46_reflector_hold. The time it
// takes to grow and to shrink comes on top.
const int32_t reflector_holds[] = {30, 60, 75};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, punch_distances);
}
void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 46's normals", 0};

// ---------------------------------------------------------------- moves 0-3

void shot_release(Fighter* fighter) {
    // The shared step takes the spawner as an argument, so another fighter's table can run the
    // same release and get shots of its own kind. The wrappers here bind it to this module's
    // spawner.
    fighter46_shot_release(fighter, fighter46_spawn_shot);
}
const FighterRoutine move0[] = {fighter_begin_special_0, shot_release};

// Move 1: charged while the punch is held, 25 frames a level.
void charge_start(Fighter* fighter) {
    // The fighter does not count as attacking while charging; fighter46_charge_release sets the
    // mark again when the punch is let go.
    fv(fighter)->attacking = 0;
    fighter46_charge_start(fighter);
}
void charge_hold(Fighter* fighter) {
    // On the frame the charge ends the release animation has just been set, so the early return
    // leaves its first step to the next frame's charged_release.
    if (fighter46_charge_count(fighter, 25)) {
        fighter46_charge_release(fighter);
        return;
    }
    anim_step_fighter(fighter);
}
void charged_release(Fighter* fighter) {
    fighter46_charged_release(fighter, fighter46_spawn_shot);
}
// The routines are indexed by r3, and the shared steps jump by number: charge_begin goes to 2,
// charge_release to 3 and charged_release to 4. Reordering this table breaks those jumps.
const FighterRoutine move1[] = {charge_start, fighter46_charge_begin, charge_hold, charged_release,
                                fighter_step_then_stand};

// Move 2: the reflector at cue 2; the move waits for its end.
void reflector_release(Fighter* fighter) {
    fighter46_reflector_release(fighter, fighter46_spawn_shot);
}
const FighterRoutine move2[] = {fighter_start_special_step<8, &strength_log>, reflector_release,
                                fighter46_reflector_wait, fighter_step_then_stand};

// Move 3: the rising kick; the heavy one rises a second time.
void rising_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    // The speed is left unmirrored because the climb uses fighter_move_facing, which applies it
    // toward the facing. Super 9 moves by the speeds as they are and has to mirror its own.
    f->speed_x = fighter_table_value(rising_take_offs, f->attack_strength, &strength_log).speed_x;
    f->speed_y = fighter_table_value(rising_take_offs, f->attack_strength, &strength_log).speed_y;
    f->accel_y = fighter_table_value(rising_take_offs, f->attack_strength, &strength_log).accel_y;
    f->accel_x = 0;
    anim_set_fighter(fighter, 2, 14 + strength(fighter));
}
// At the top of the climb strengths 0 and 1 go straight to the fall at step 2. Strength 2 goes to
// step 4 instead, with a new upward speed of 4.5 pixels losing 0.25 a frame, which is 18 more
// frames of rise before it joins the same fall.
void rising_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter46_climb(fighter, 0)) return;
    if (strength(fighter) == 2) {
        go(fighter, 4);
        fighter_set_motion(fighter, {0x38000, 0, 0x48000, -0x4000});
        anim_set_fighter(fighter, 2, 77);
        return;
    }
    go(fighter, 2);
    f->speed_x = 0x8000;
    anim_set_fighter(fighter, 2, 17 + strength(fighter));
}
// Moves on every frame without looking at the cue, unlike the first climb. No animation is set
// when the fall begins, so animation 77 goes on playing until the landing.
void rising_second(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (f->speed_y > 0) return;
    go(fighter, 2);
    f->speed_x = 0x10000;
    f->accel_x = 0;
}
const FighterRoutine move3[] = {rising_start, rising_climb, fighter46_rising_kick_fall,
                                fighter_step_then_stand, rising_second};

// The fall toward the facing of moves 3 and 11: on landing r3 = step, on the floor, animation
// (2, landing) and small impact stars.
// A fall (toward the facing, or with object_move by the speeds as they are); on landing r3 =
// step, on the floor, animation (2, landing) and, with impact, small impact stars.
void fall_then_land(Fighter* fighter, int object_move, uint8_t step, uint32_t landing, int impact) {
    if (object_move)
        fighter_update_object_move(fighter);
    else
        fighter_move_facing(fighter);
    // The landing is tested after this frame's move, so the touchdown happens on the frame the
    // floor is reached. The old animation steps only while still in the air; on landing the new
    // one is set and its first step comes from the next routine.
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, step);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, landing);
    if (impact) effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- moves 4, 6 and 8

const FighterRoutine move4[] = {fighter46_rush_start,    fighter46_rush_run_in,   fighter46_rush,
                                fighter_step_then_stand, fighter_step_then_stand, fighter46_rush_carry,
                                fighter46_rush_throw};

// Move 6: the dive, wrapped in its aura from the start.
void dive_start(Fighter* fighter) {
    fighter_start_special(fighter, 30, &strength_log);
    // Variant 4 is the aura. It watches its owner and lets go as soon as the owner is no longer in
    // move 6, so the dive's own steps never have to end it.
    fighter46_spawn_shot(fighter, 4);
}
void dive_fall(Fighter* fighter) {
    fall_then_land(fighter, 1, 3, 33, 0);
}
const FighterRoutine move6[] = {dive_start, fighter46_dive_take_off, dive_fall, fighter_step_then_stand};

// Move 8: the sliding grab.
void slide_start(Fighter* fighter) {
    fv(fighter)->attacking = 0;
    fighter_start_special(fighter, 68, &strength_log);
}
// The slide's count, speed and animation are all set on the frame the wind-up ends, and the slide
// itself moves from the next frame. The speed is mirrored here because fighter_set_motion is given
// a value for one direction only.
void slide_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    f->fighter25_count = fighter_table_value(slide_frames, f->attack_strength, &strength_log);
    fighter_set_motion(fighter,
                       {fighter_table_value(slide_speeds, f->attack_strength, &strength_log), 0, 0, 0});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 71 + strength(fighter));
    // A grounded opponent nearer than 64 gets no nudge. Farther away, or with the opponent in the
    // air, the fighter jumps 63 forward, one short of that limit, before the slide begins.
    if (opponent(fighter)->airborne || f->distance >= 64) fighter_nudge_forward(fighter, 63);
    fighter46_spawn_effect(fighter, 5);
}
void slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // The count is tested before the grab, so the frame on which it runs out cannot catch the
    // opponent any more.
    if (fighter_count_out(&f->fighter25_count)) {
        go(fighter, 3);
        anim_set_fighter(fighter, 2, 75);
        return;
    }
    // A successful grab does not return: the animation step below then plays the first step of
    // animation 74 on the same frame. The victim is placed afterwards by fighter46_special_steps.
    if (throw_check_ground(fighter, 38)) {
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        go(fighter, 4);
        anim_set_fighter(fighter, 2, 74);
    }
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    f->frame_cue = 0;
    fighter46_spawn_effect(fighter, 6);
}
void slide_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    // Two different cues of one animation: 2 makes the effect piece, 1 does the throw. Each is
    // cleared as it is used so that one cue gives one effect or one throw.
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter46_spawn_effect(fighter, 4);
    } else if (f->frame_cue == 1) {
        f->frame_cue = 0;
        throw_grab(fighter, fighter_table_value(slide_throws, f->attack_strength, &strength_log));
        effect_dust_clouds(fighter, -66, 131);
    }
}
// Step 4 is reached only by a grab in slide. A slide that runs out goes to step 3 and plays its
// ending animation before standing.
const FighterRoutine move8[] = {slide_start, slide_off, slide, fighter_step_then_stand, slide_throw};

// ---------------------------------------------------------------- taunt, guard counter and dash

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 57);
    // The same take-off as the medium rising kick, row 1 of rising_take_offs: 0.75 forward and 7.0
    // up, losing 0.375 a frame.
    fighter_set_motion(fighter, {0xC000, 0, 0x70000, -0x6000});
}

void counter_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter46_climb(fighter, 0)) return;
    go(fighter, 2);
    anim_set_fighter(fighter, 2, 58);
    f->speed_x = 0x8000;
}

void counter_fall(Fighter* fighter) {
    fall_then_land(fighter, 0, 3, 59, 1);
}

void dash_start(Fighter* fighter) {
    fighter13_teleport_begin(fighter, 76);
}
void dash_run_in(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    // The dash's motion runs once on the cue's own frame, so the start loses no frame of movement;
    // from the next frame the table runs it directly.
    next(fighter);
    fighter46_dash_motion(fighter);
}
// One table serves moves 14 to 17. What tells those four apart is kept in the fighter's record,
// set by the command check or by fighter46_cpu_move_ready before the first step.
const FighterRoutine dash[] = {dash_start, dash_run_in, fighter46_dash_motion};

// ---------------------------------------------------------------- super 7

void wall_rush_hit(Fighter* fighter) {
    fighter46_wall_rush_hit(fighter, fighter46_spawn_shot);
}
void wall_rush_throw(Fighter* fighter) {
    fighter46_wall_rush_throw(fighter, fighter46_spawn_shot);
}
// Steps 0 to 3 start, flash and run in; step 4 is the rush, which ends in 5 when it misses and 6
// when guarded. A hit of strength 1 or 2 goes through 7 carry, 8 hit, 9 turn, 10 drag and 11
// throw. Strength 0 jumps from 4 straight to 10, so it has no hit at the edge and no way back.
const FighterRoutine super7[] = {
    fighter46_wall_rush_start,  fighter46_wall_rush_flash, fighter_flash_end_step,
    fighter46_wall_rush_run_in, fighter46_wall_rush,       fighter_step_then_stand,
    fighter_step_then_stand,    fighter46_wall_rush_carry, wall_rush_hit,
    fighter46_wall_rush_turn,   fighter46_wall_rush_drag,  wall_rush_throw};

// ---------------------------------------------------------------- super 9

void super_kick_start(Fighter* fighter) {
    fighter_start_super(fighter, 45, &strength_log);
}
void super_kick_flash(Fighter* fighter) {
    fighter_flash_at_cue_2(fighter, -42, 118);
}
void super_kick_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 3) f->frame_cue = 2;
    // The step waits through cues 3 and 2 alike. The flash is taken off on the first frame whose
    // cue is 0, and the take-off step begins on the frame after.
    if (f->frame_cue) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}
void super_kick_take_off(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // Strength 2 leaves the ground slower, 5.0 against 6.0 pixels a frame, because it gets a
    // second rise. Losing 0.25 a frame, its first climb takes 20 moves and the others take 24.
    fighter_launch(fighter, {0x10000, 0, strength(fighter) == 2 ? 0x50000 : 0x60000, -0x4000});
    anim_set_fighter(fighter, 2, 48 + strength(fighter));
}
// The same branch as the rising kick, but in this table step 7 is the second rise and step 5 the
// fall.
void super_kick_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter46_climb(fighter, 1)) return;
    if (strength(fighter) == 2) {
        go(fighter, 7);
        anim_set_fighter(fighter, 2, 53);
        fighter_launch(fighter, {0x38000, 0, 0x48000, -0x4000});
        return;
    }
    go(fighter, 5);
    f->speed_x = 0x10000;
    f->accel_x = 0;
    // The fall is run with object_move set, which uses speed_x as it stands, so a value just
    // written for facing right has to be mirrored before it is used.
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 51);
}
void super_kick_fall(Fighter* fighter) {
    fall_then_land(fighter, 1, 6, 52, 1);
}
// Both ways into the fall write the same forward speed of 1.0, so all strengths drop alike. This
// one leaves animation 53 running through the fall.
void super_kick_second_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y > 0) return;
    go(fighter, 5);
    f->speed_x = 0x10000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
}

// ---------------------------------------------------------------- super 12

void glide_start(Fighter* fighter) {
    fighter13_grab_dash_begin(fighter, 61);
}
void glide_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, -14, 106);
    // The glide's speed is stored at the moment the flash begins; the flash's own steps follow
    // before the glide step uses it.
    f->speed_x = 0x48000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
}
void glide(Fighter* fighter) {
    fighter13_grab_dash_run(fighter, 62, 30, 87);
}
void glide_beating(Fighter* fighter) {
    // The steps below run only on the frame on which the finishing hits are reported done; until
    // then the beating simply goes on.
    if (!fighter13_grab_finish_hits(fighter, 85, 87, 1)) return;
    gsnd_fighter_sound(fighter, 25);
    // Only a health below 0 counts as a knock-out; an opponent left with exactly 0 gets no picture
    // and the move ends through its normal steps.
    if (opponent(fighter)->health >= 0) return;
    // The fighter's four routine levels are overwritten, which takes it out of the special move's
    // steps at once. The knock-out picture is made after that, in the same frame.
    fighter_set_levels(fighter, 1, 4, 2, 3);
    fighter46_spawn_effect(fighter, 0);
}
const FighterRoutine super12[] = {
    glide_start,         glide_flash,   fighter13_grab_dash_flash_end, glide,
    fighter13_grab_hold, glide_beating, fighter_step_then_stand,       fighter13_grab_dash_stand};

// ---------------------------------------------------------------- super 13

void blasts_start(Fighter* fighter) {
    next(fighter);
    // The strength is fixed at 2 whichever punch was pressed, so every later lookup by strength in
    // this super uses its last entry.
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 65);
}
void blasts_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    // The mark is read as signed: above 0 is a hit, 0 a miss and below 0 a guarded grab. A miss
    // and a guard both go to step 4, which plays out the grab animation and stands.
    if (int8_t(f->connected) <= 0) {
        go(fighter, 4);
        return;
    }
    go(fighter, 5);
    f->action_timer = 0;
    // The count is lowered before it is tested, so cues 1 to 11 each give a blast and a hit, and
    // cue 12 brings it to 0 and moves on to the last blast.
    f->action_timer_2 = 12;
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_fighter_sound(fighter, 57);
    anim_set_fighter(fighter, 2, 66);
}
void blasts(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    if (--f->action_timer_2 <= 0) {
        go(fighter, 6);
        anim_set_fighter(fighter, 2, 67);
        return;
    }
    f->frame_cue = 0;
    // The blast reads this value for its picture, so it must stay 0 or 1. It starts at 0 and is
    // flipped before the spawn: the first blast finds 1 and gets picture 13, the next finds 0 and
    // gets 12.
    f->action_timer = f->action_timer ? 0 : 1;
    fighter46_spawn_shot(fighter, 6);
    throw_hit(fighter, 93);
}
// The twelfth blast ends the hold: it uses throw_grab with row 96 where the earlier ones used
// throw_hit with row 93.
void blasts_last(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 7);
    fighter46_spawn_shot(fighter, 6);
    f->action_timer = f->action_timer ? 0 : 1;
    throw_grab(fighter, 96);
}
const FighterRoutine super13[] = {blasts_start, fighter_flash_step<-20, 108>, fighter_flash_end_step,
                                  blasts_grab,  fighter_step_then_stand,      blasts,
                                  blasts_last,  fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 46", 0, 0};
// The index is Fighter.move_number, so the order is tied to the numbers in the command check, in
// the computer's answers and in the switch of fighter46_special_steps. Number 5 has no steps but
// keeps its place so the later numbers hold.
const FighterMove moves[] = {fighter_move(move0),
                             fighter_move(move1),
                             fighter_move(move2),
                             fighter_move(move3),
                             fighter_move(move4),
                             FIGHTER_NO_MOVE,
                             fighter_move(move6),
                             fighter_move(super7),
                             fighter_move(move8),
                             fighter_move(fighter46_super_kick_steps),
                             fighter_move(fighter46_taunt_steps),
                             fighter_move(fighter46_counter_steps),
                             fighter_move(super12),
                             fighter_move(super13),
                             fighter_move(dash),
                             fighter_move(dash),
                             fighter_move(dash),
                             fighter_move(dash)};

// The computer's answers by move number; the dashes (14-17) are answered in the slot.
const uint8_t cpu_ready[] = {READY_NO_SHOT,      READY_NO_SHOT,  READY_NO_SHOT,      READY_ANY_TIME,
                             READY_ANY_TIME,     READY_NEVER,    READY_IN_AIR,       READY_SUPER,
                             READY_STOPS_ATTACK, READY_SUPER,    READY_STOPS_ATTACK, READY_NEVER,
                             READY_TOP_SUPER,    READY_TOP_SUPER};
ModuleTableLog cpu_ready_log{"fighter 46's computer answers", 0};

// ---------------------------------------------------------------- throws

void turn_with_victim(Fighter* fighter) {
    // Both flags flip together, so the fighter still faces the opponent it holds, now with the
    // throw going the other way.
    fv(fighter)->faces_right ^= 1;
    fv(fighter)->opponent_on_right ^= 1;
}
// Throw kind 0 throws forward with animation 55. The other ground throw first turns the fighter
// round and then plays animation 56, so the turn must come before the animation is set.
void ground_throw_start(Fighter* fighter) {
    next(fighter);
    if (fv(fighter)->throw_kind == 0) {
        anim_set_fighter(fighter, 2, 55);
        return;
    }
    turn_with_victim(fighter);
    anim_set_fighter(fighter, 2, 56);
}
void ground_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The mark and the cue are separate signals of the same animation: the mark plays the victim's
    // two sounds, the cue does the throw and ends the step.
    if (f->frame_mark) {
        f->frame_mark = 0;
        gsnd_own54_common19(fighter_other(fighter));
        gsnd_own54_common21(fighter_other(fighter));
    }
    if (!f->frame_cue) return;
    next(fighter);
    throw_grab(fighter, f->throw_kind == 0 ? 65 : 66);
}
void ground_throw_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // Turns the facing back after the throw that began with a turn. The opponent's side is left as
    // it was set at the start.
    if (fv(fighter)->throw_kind) fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}
void air_throw_fall(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_touch_down(fighter);
    fighter_return_to_stand(fighter);
}
ModuleTableLog throw_steps_log{"fighter 46's throw steps", 0};

// ---------------------------------------------------------------- intro and win

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The side that won the last round skips the intro and goes straight to standing, before any
    // step or animation is chosen.
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // A player goes through steps 1 and 2. A computer's fighter goes through 3 and 4 and then
    // joins at step 2 with animation 81, so the end of the intro is the same routine for both.
    go(fighter, f->computer ? 3 : 1);
    anim_set_fighter(fighter, 0, f->computer ? 80 : 36);
}
void intro_wait(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    anim_step_fighter(fighter);
}
// Here the animation also runs while the intros are held, unlike intro_wait, which stands on its
// first picture until they are let go. The 30 frames are counted only from the release.
void intro_computer_wait(Fighter* fighter) {
    if (!fighter_intros_held()) {
        next(fighter);
        fv(fighter)->action_timer = 30;
    }
    anim_step_fighter(fighter);
}
void intro_computer_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0) return;
    go(fighter, 2);
    anim_set_fighter(fighter, 0, 81);
}
const FighterRoutine intro_steps[] = {intro_start, intro_wait, fighter_end_intro_at_end, intro_computer_wait,
                                      intro_computer_pose};
ModuleTableLog intro_log{"fighter 46's intro steps", 0};

// The last-win pose: the final round, a won match of single rounds, or the opponent's team
// still on the member it began with.
void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const GameStateView* g = game_state_view();
    next(fighter);
    int last = g->final_round != 0;
    if (g->team_mode == 1)
        last |= f->rounds_won == g->single_rounds;
    else
        last |= opponent(fighter)->team_current == f->fighter46_opponent_member;
    // Pose 44 gets no hold and pose 47 gets 108 frames; the last win step reads action_timer for
    // how long to hold before it marks the end of the pose.
    anim_set_fighter(fighter, 0, last ? 44 : 47);
    f->action_timer = last ? 0 : 108;
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    fighter_hold_then_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 46's win pose", 0};

// ---------------------------------------------------------------- kind 228: the knock-out picture

void screen_init(Object* object) {
    fighter13_knockout_screen_start(object, 10);
}
const ObjectStepTable screen_steps = {screen_init, fighter13_knockout_screen_main, obj_next_level, obj_free};
ModuleTableLog screen_log{"fighter 46's knock-out picture", 0};

void fighter46_screen_effect(Object* object, uint32_t) {
    // The picture is placed before its steps run, and on a frame where it cannot be placed no step
    // runs at all.
    if (!fighter13_knockout_screen_place(object, 81)) return;
    obj_run_step_table(&screen_steps, object, &screen_log);
}

// ---------------------------------------------------------------- kind 229: the slide's pieces

// Whether the owner still plays (its routine level 0 or 1 is 1).
int owner_plays(const FighterView* p) {
    return p->state[0] == 1 || p->state[1] == 1;
}
// Everything the pieces share at birth. The memset writes 0x20 into every byte of view_reach, so
// all sides get the same margin for the in-view test that later ends the piece.
void piece_start(Object* object, Fighter* owner, uint32_t n, uint8_t group) {
    ObjectView* o = view(object);
    fighter_object_start(object, owner, n, 1);
    memset(o->speed, 0, sizeof o->speed);
    o->draw_group = group;
    o->value = 134;
    o->active = 1;
    memset(o->view_reach, 0x20, sizeof o->view_reach);
}
void piece_init_4(Object* object) {
    piece_start(object, fighter_object_owner(object), 44, 7);
}
void piece_init_5(Object* object) {
    ObjectView* o = view(object);
    o->draw_flags |= 0x20;
    o->colour[0] = 0.75f;
    piece_start(object, fighter_object_owner(object), 45, 6);
}
void piece_init_6(Object* object) {
    ObjectView* o = view(object);
    o->draw_flags |= 0x20;
    o->colour[0] = 0.5f;
    piece_start(object, fighter_object_owner(object), 46, 7);
}
// Moves on when out of view, when the owner no longer plays, or at the end given.
void piece_leave_if(Object* object, const FighterView* p, int end) {
    // The substate moves on but the piece still finishes this frame's animation step; the next
    // entry of its step table runs on the following frame.
    if (!stage_object_in_view(object) || !owner_plays(p) || end) ++view(object)->substate;
}
void piece_main_4(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    fighter_object_take_place(object, owner);
    // Piece 4 lasts until its owner's animation sets the frame mark, so its length is decided by
    // the throw. Pieces 5 and 6 end with their own animation.
    piece_leave_if(object, fv(owner), fv(owner)->frame_mark == 1);
    anim_step_object(object);
}
void piece_main_5(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    piece_leave_if(object, fv(owner), fighter_object_animation_ended(object));
    anim_step_object(object);
    // fighter46_effect writes the owner's animation rate into this same field before every step,
    // so the value has to be set again each frame, and after the animation step has run.
    o->colour[0] = o->frame_cue == 1 ? 0.5f : 0.75f;
    // At cue 2 the piece stops following the fighter and stays where it was left, while the slide
    // goes on without it.
    if (o->frame_cue != 2) fighter_object_take_place(object, owner);
}
void piece_main_6(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    fighter_object_take_place(object, owner);
    piece_leave_if(object, fv(owner), fighter_object_animation_ended(object));
    anim_step_object(object);
}
const ObjectStepTable piece_steps[] = {{piece_init_4, piece_main_4, obj_next_level, obj_free},
                                       {piece_init_5, piece_main_5, obj_next_level, obj_free},
                                       {piece_init_6, piece_main_6, obj_next_level, obj_free}};
ModuleTableLog piece_log{"fighter 46's pieces", 0};
ModuleTableLog piece_numbers_log{"fighter 46's piece numbers", 0};

// The look is copied from the owner before the flash test, so during a super flash the piece keeps
// the owner's scale and drawing flags while its steps stand still. A piece without an owner does
// nothing.
void fighter46_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    o->draw_flags = p->draw_mode | 0x20u;
    memcpy(o->scale, p->scale, sizeof o->scale);
    memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    if (fighter_flash_holds(owner)) return;
    // Only numbers 4 to 6 have steps, and the test must come before the lookup because the table
    // is indexed by number minus 4.
    if (o->number < 4 || o->number > 6) {
        fighter_table_index_refused(&piece_numbers_log, o->number, 7, "nothing runs");
        return;
    }
    obj_run_step_table(&piece_steps[o->number - 4], object, &piece_log);
}

// ---------------------------------------------------------------- kind 230: the shots

Fighter* shot_owner(Object* object) {
    return fighter_shot_owner(fighter_as_shot(object));
}
// The drawing every shot takes at its init: tint and rate 1.0, draw mode 0, draw mark 1, the
// owner's palette, scale and facing, active, blend 4 and 1, and view reach 0x10 on all sides.
void shot_look(Fighter* shot, Fighter* owner, uint8_t reach) {
    fighter_shot_take_look(shot, owner);
    fv(shot)->active = 1;
    fighter_shot_glow(shot, reach);
}
// The factor is applied to the owner's scale and not to the shot's own, so calling it again
// replaces the size and does not multiply it up.
void scale_by(Fighter* shot, Fighter* owner, float by) {
    fv(shot)->scale[0] = fv(owner)->scale[0] * by;
    fv(shot)->scale[1] = fv(owner)->scale[1] * by;
}
// Raising state[0] selects the next entry of the shot's step table for the following frame.
// Clearing active is the separate part that the callers ending a shot in another way leave out.
void hide_and_end(Fighter* shot) {
    FighterView* s = fv(shot);
    ++s->state[0];
    s->active = 0;
}
// Variant 0 and the aura's place: x, y and depth of the owner.
void take_owner_place(Fighter* shot, Fighter* owner) {
    fv(shot)->x_fixed = fv(owner)->x_fixed;
    fv(shot)->y_fixed = fv(owner)->y_fixed;
    fv(shot)->depth_fixed = fv(owner)->depth_fixed;
}
// The owner's count and link given back by a shot ending on its own way (never below 0).
void give_count_back(Fighter* shot, int clear_projectile) {
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return;
    FighterView* p = fv(owner);
    if (p->projectiles) --p->projectiles;
    if (clear_projectile) p->projectile = nullptr;
}
// Whether the owner is in move n as a special (levels (1, 0, 7)), not hit.
int owner_in_move(Fighter* owner, uint16_t n) {
    const FighterView* p = fv(owner);
    return !p->special_move_flag && p->state[2] == 7 && p->move_number == n;
}

void aura_main(Fighter* shot, Fighter* owner) {
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter46_aura_rearm(shot)) return;
    // The owner's cue 2 is the dive's launch: fighter46_dive_take_off launches on that cue without
    // stepping the animation. The aura changes to animation 10 while that cue stands.
    if (fv(owner)->frame_cue == 2) fighter_shot_animation(shot, owner, 10);
    if (!stage_object_in_view(shot)) {
        // Out of view the aura goes on to fighter46_aura_end, which gives the owner's count back.
        // When the owner leaves the dive, fighter46_aura_let_go does that work itself and skips
        // the end step.
        ++fv(shot)->state[0];
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    if (owner_in_move(owner, 6)) {
        take_owner_place(shot, owner);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    fighter46_aura_let_go(shot);
}

// The entries are indexed by the shot's state[0]: start, main, end and free. The number given to
// the end step is the vanishing animation, 14 here and 15 for the charged shot.
const ObjectStepTable projectile_steps = {
    fighter_shot_init_step<fighter46_projectile_init<2.0f>>, fighter46_projectile_main,
    fighter46_projectile_end_with<fighter46_shot_vanish, 14>, obj_step_free_shot};
const ObjectStepTable charged_steps = {fighter46_charged_init, fighter46_charged_main,
                                       fighter46_projectile_end_with<fighter46_shot_vanish, 15>,
                                       obj_step_free_shot};
// The share 0.2 and the end size 2.0 belong together: ten shares make 2.0, so the shrinking starts
// at the size the growth reached. Changing one alone makes the reflector jump in size.
const ObjectStepTable reflector_steps = {fighter_shot_init_step<fighter46_reflector_init<0.2f>>,
                                         fighter_shot_step<fighter46_reflector_main<0.2f>>,
                                         fighter46_reflector_end_at<2.0f>, obj_step_free_shot};
const ObjectStepTable aura_steps = {fighter_shot_init_step<fighter46_aura_init<16, 2.0f>>,
                                    fighter_shot_step<aura_main>, fighter46_aura_end, obj_step_free_shot};
const ObjectStepTable blast_steps = {fighter46_blast_init, fighter46_blast_main, fighter46_blast_end,
                                     obj_step_free_shot};
// By variant; variant 3 has no steps.
const ObjectStepTable* const shot_tables[] = {&projectile_steps, &charged_steps, &reflector_steps, nullptr,
                                              &aura_steps,       &blast_steps,   &blast_steps};
ModuleTableLog shot_log{"fighter 46's shot steps", 0};
ModuleTableLog shot_variants_log{"fighter 46's shot variants", 0};

// The variant is the shot's number and is checked against the table before use. Past the last
// entry nothing runs and the index is logged; variant 3 is inside the table but empty, so it is
// passed over silently.
void fighter46_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t variant = fv(shot)->number;
    if (variant >= sizeof shot_tables / sizeof shot_tables[0]) {
        fighter_table_index_refused(&shot_variants_log, variant, 7, "nothing runs");
        return;
    }
    if (shot_tables[variant]) obj_run_step_table(shot_tables[variant], object, &shot_log);
}

const FighterModuleKind kinds[] = {
    {SCREEN_KIND, fighter46_screen_effect}, {EFFECT_KIND, fighter46_effect}, {SHOT_KIND, fighter46_shot}};

} // namespace

// ---------------------------------------------------------------- shared steps

const FighterRoutine fighter46_super_kick_steps[8] = {
    super_kick_start, super_kick_flash, super_kick_flash_end,    super_kick_take_off,
    super_kick_rise,  super_kick_fall,  fighter_step_then_stand, super_kick_second_rise};
const FighterRoutine fighter46_taunt_steps[2] = {fighter_start_taunt_step<54>, fighter_step_then_stand};
const FighterRoutine fighter46_counter_steps[4] = {counter_start, counter_rise, counter_fall,
                                                   fighter_step_then_stand};
const FighterRoutine fighter46_ground_throw_steps[3] = {ground_throw_start, ground_throw_grab,
                                                        ground_throw_end};
const FighterRoutine fighter46_air_throw_steps[2] = {fighter_grab_on_cue_4, air_throw_fall};

// The end of the animation is tested before stepping it, so the last picture gets its frame before
// the fighter stands. The cue is cleared before the spawn so that one cue gives one shot.
void fighter46_shot_release(Fighter* fighter, Fighter46ShotSpawn spawn) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 2) return;
    fv(fighter)->frame_cue = 0;
    spawn(fighter, 0);
}

// On the end this only moves to step 4, which stands from the animation already ended; variant 1
// is the charged shot and leaves at cue 1, where the plain shot leaves at cue 2.
void fighter46_charged_release(Fighter* fighter, Fighter46ShotSpawn spawn) {
    if (fighter_animation_ended(fighter)) {
        go(fighter, 4);
        return;
    }
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    fv(fighter)->frame_cue = 0;
    spawn(fighter, 1);
}

// The move leaves this step only at cue 2, with no test for the end of the animation, so an
// animation used here has to contain that cue.
void fighter46_reflector_release(Fighter* fighter, Fighter46ShotSpawn spawn) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 2) return;
    go(fighter, 2);
    fv(fighter)->frame_cue = 0;
    spawn(fighter, 2);
}

void fighter46_rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    f->speed_x = fighter_table_value(rush_speeds, f->attack_strength, &strength_log);
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    f->fighter25_count = fighter_table_value(rush_frames, f->attack_strength, &strength_log);
    anim_set_fighter(fighter, 2, 23);
}
void fighter46_wall_rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The same speeds and lengths as move 4, but the super pays its meter where the special gains
    // some.
    f->speed_x = fighter_table_value(rush_speeds, f->attack_strength, &strength_log);
    f->fighter25_count = fighter_table_value(rush_frames, f->attack_strength, &strength_log);
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 34);
}
void fighter46_wall_rush_hit(Fighter* fighter, Fighter46ShotSpawn spawn) {
    if (fighter_animation_ended(fighter)) {
        go(fighter, 9);
        anim_set_fighter(fighter, 2, 42);
        return;
    }
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    fv(fighter)->frame_cue = 0;
    // Strength 2 adds a blast and uses hit row 70; the others use row 69 and no blast. The final
    // throw of this super makes a blast at every strength.
    if (strength(fighter) == 2) {
        spawn(fighter, 5);
        throw_hit(fighter, 70);
    } else {
        throw_hit(fighter, 69);
    }
}
void fighter46_wall_rush_throw(Fighter* fighter, Fighter46ShotSpawn spawn) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    fv(fighter)->frame_cue = 0;
    throw_grab(fighter, 31 + strength(fighter));
    spawn(fighter, 5);
    stage_shake(3);
}
void fighter46_drag_motion(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) return;
    fighter_update_object_move(fighter);
    // A speed_y of exactly 0 is taken as sliding on the floor. The fighter is snapped down and
    // raised 2 pixels on every other frame: with fighter25_bounce starting at 4 the height goes 2,
    // 0, 2, 0, which gives the shaking of the drag.
    if (f->speed_y == 0) {
        fighter_snap_to_floor(fighter);
        if (f->fighter25_bounce) f->y_fixed = fighter_fixed_add(f->y_fixed, 2 << 16);
        f->fighter25_bounce = f->fighter25_bounce ? 0 : 1;
        return;
    }
    if (!fighter_landed(fighter)) return;
    fighter_touch_down(fighter);
    // Both are cleared on touchdown so that the following frames find speed_y at 0 and take the
    // sliding branch above instead of falling on.
    f->speed_y = f->accel_y = 0;
    anim_set_fighter(fighter, 2, 40);
    effect_slide_dust(fighter, 8);
    effect_dash_dust(fighter, f->faces_right);
}

// A cue other than 0 holds the fighter in place, so the wind-up pictures stay on the ground and
// airborne is set on the first frame that moves. The result is 1 once the upward speed is used up;
// with the speed still above 0, a held frame answers 0.
int fighter46_climb(Fighter* fighter, int object_move) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) {
        f->airborne = 1;
        if (object_move)
            fighter_update_object_move(fighter);
        else
            fighter_move_facing(fighter);
    }
    return f->speed_y <= 0;
}

void fighter46_charge_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter25_count = 0; // the count and the level, one 16-bit clear
    f->fighter25_regal_level = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 3);
}

void fighter46_charge_begin(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    anim_set_fighter(fighter, 2, 4);
}

// With a period of 25, a punch held from the start reaches level 1 on call 25 and level 2 on call
// 50, and call 75 releases it by force. Letting go earlier releases at the level reached. A
// computer's fighter is released at once at level 0.
int fighter46_charge_count(Fighter* fighter, uint8_t period) {
    FighterView* f = fv(fighter);
    if (f->computer) {
        f->fighter25_regal_level = 0;
        return 1;
    }
    int forced = 0;
    if (++f->fighter25_count >= period) {
        f->fighter25_count = 0;
        if (f->fighter25_regal_level >= 2) {
            f->fighter25_regal_level = 2;
            forced = 1;
        } else {
            ++f->fighter25_regal_level;
            // Animation 5 for level 1 and 6 for level 2; level 0 uses animation 4, set when the
            // charge began.
            anim_set_fighter(fighter, 2, 4u + f->fighter25_regal_level);
        }
    }
    const uint16_t button = fighter_table_value(charge_buttons, f->attack_strength, &strength_log);
    return forced || !(f->buttons_by_position[0] & button);
}

void fighter46_charge_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // From here on the level takes the place of the punch strength, so the shot's speed,
    // animation, health and box row all follow how long the punch was held and not which punch it
    // was.
    f->attack_strength = f->fighter25_regal_level;
    f->attacking = 1;
    anim_set_fighter(fighter, 2, 7);
}

void fighter46_reflector_wait(Fighter* fighter) {
    // The move lasts as long as its reflector: newest_shot is cleared when the reflector starts to
    // shrink, not when it is gone, so the fighter's ending animation overlaps the shrinking.
    if (fv(fighter)->newest_shot) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 11 + strength(fighter));
}

void fighter46_rising_kick_fall(Fighter* fighter) {
    fall_then_land(fighter, 0, 3, 20 + strength(fighter), 1);
}

void fighter46_rush_run_in(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 24);
    fighter_move_x(fighter);
}

// The rush of move 4 and super 7: the run, its end (missed: r3 = missed_step and animation
// (2, missed)), the connection into the carry (r3 and animation of its own) or the guarded
// grab (animation (2, guarded), r3 = guarded_step).
struct RushEnds {
    uint8_t missed_step;
    uint32_t missed;
    uint8_t guarded_step;
    uint32_t guarded;
};
// 1 when the rush connected (the carry then begins), else 0.
int rush_run(Fighter* fighter, const RushEnds& ends) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // Running out, a wall and pushing are all treated as a miss, but there is no return: a hit or
    // guard seen on the same frame is handled below and overwrites the step and animation chosen
    // here.
    if (fighter_count_out(&f->fighter25_count) || f->at_wall || f->pushing) {
        go(fighter, ends.missed_step);
        anim_set_fighter(fighter, 2, ends.missed);
    }
    if (f->connected == 1) {
        throw_hold_start(fighter, fighter_other(fighter));
        f->effect_mark = 0;
        // The count now limits the carry. At 10 pixels a frame the whole way from one edge to the
        // other, 544 pixels, takes about 55 frames, so the edge is normally reached well before
        // 120.
        f->fighter25_count = 120;
        f->airborne = 1;
        f->speed_x = 0xA0000;
        f->speed_y = 0x18000;
        f->accel_y = -0x3000;
        fighter_mirror_speed_x(fighter);
        gsnd_own54_common79_43(fighter);
        return 1;
    }
    // Here a guarded rush changes step by itself and still answers 0, so the caller sets up the
    // carry for a real hit only.
    if (int8_t(f->connected) < 0) {
        anim_set_fighter(fighter, 2, ends.guarded);
        go(fighter, ends.guarded_step);
    }
    return 0;
}

void fighter46_rush(Fighter* fighter) {
    if (rush_run(fighter, {3, 25, 6, 27})) {
        anim_set_fighter(fighter, 2, 26);
        // The connection's step and animation are set by the caller because move 4 has a single
        // carry while super 7 chooses between two.
        go(fighter, 5);
    }
    anim_step_fighter(fighter);
    clear_cue_1_on_floor(fighter);
}

void fighter46_rush_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->effect_mark = 0;
    opponent(fighter)->effect_mark = 0;
    if (!f->frame_cue) fighter_update_object_move(fighter);
    // airborne was set when the rush connected, so the landing is handled once: touching down ends
    // this branch, and with speed_y and accel_y at 0 the carry then slides along the floor.
    if (f->airborne && fighter_landed(fighter)) {
        fighter_touch_down(fighter);
        f->speed_y = f->accel_y = 0;
        anim_set_fighter(fighter, 2, 29);
        effect_slide_dust(fighter, 16);
        effect_dash_dust(fighter, f->faces_right);
    }
    // The edge is tested before the count, so on a frame where both would end the carry it is the
    // edge that wins and its impact is shown. Both ways lead to the throw at step 6.
    if (at_screen_edge(fighter)) {
        go(fighter, 6);
        fighter_touch_down(fighter);
        anim_set_fighter(fighter, 2, 28);
        effect_impact_wall(fighter, -112, 72);
    } else if (fighter_count_out(&f->fighter25_count)) {
        go(fighter, 6);
        fighter_touch_down(fighter);
        anim_set_fighter(fighter, 2, 28);
    }
    anim_step_fighter(fighter);
}

void fighter46_rush_throw(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    fv(fighter)->frame_cue = 0;
    throw_grab(fighter, 25 + strength(fighter));
    effect_dust_clouds(fighter, -112, 80);
    stage_shake(3);
}

void fighter46_dive_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is looked at before the animation is stepped, so the launch comes on the frame after
    // cue 2 appeared. Any cue of 1 met on the way is dropped.
    if (f->frame_cue == 2) {
        go(fighter, 2);
        fighter_launch(fighter, {0x70000, 0, -0x30000, -0x1000});
        return;
    }
    if (f->frame_cue == 1) f->frame_cue = 0;
    anim_step_fighter(fighter);
}

void fighter46_wall_rush_flash(Fighter* fighter) {
    fighter_flash_at_cue_2(fighter, 48, 88);
}

void fighter46_wall_rush_run_in(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 35);
    fighter_move_x(fighter);
    // rush_run takes at_wall as a miss, so a mark left from the run-in would end the rush on its
    // first frame.
    fv(fighter)->at_wall = 0;
}

void fighter46_wall_rush(Fighter* fighter) {
    if (rush_run(fighter, {5, 36, 6, 39})) {
        // Any value other than 0 serves: it makes the first floor frame of the drag the raised
        // one, and after that it only flips between 0 and 1.
        fv(fighter)->fighter25_bounce = 4;
        const int drags = strength(fighter) == 0;
        go(fighter, drags ? 10 : 7);
        anim_set_fighter(fighter, 2, drags ? 37 : 38);
    }
    anim_step_fighter(fighter);
}

// The carry's and the drag's end at the screen edge (with its impact) or when the count runs
// out: r3 = step, on the floor and animation (2, animation); then 1.
int drag_ends(Fighter* fighter, uint8_t step, uint32_t animation) {
    FighterView* f = fv(fighter);
    const int edge = at_screen_edge(fighter);
    // At the edge the count is not lowered at all, since the edge test comes first; the count ends
    // the drag only away from the edge and then without shake, impact or dust.
    if (!edge && !fighter_count_out(&f->fighter25_count)) return 0;
    go(fighter, step);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, animation);
    if (edge) {
        stage_shake(2);
        effect_impact_wall(fighter, -112, 72);
        effect_dust_clouds(fighter, -112, 80);
    }
    return 1;
}

void fighter46_wall_rush_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter46_drag_motion(fighter);
    // Read before drag_ends changes the step, because the new speed below depends on whether the
    // edge or the count ended the carry.
    const int edge = at_screen_edge(fighter);
    if (drag_ends(fighter, 8, 41)) {
        // These values are for the drag at step 10; the hit and the turn in between do not move
        // the fighter. At the right edge, facing right, the speed becomes 10 pixels a frame to the
        // left. The turn then makes the fighter face left, so the drag runs forward and is ended
        // by the left edge.
        f->fighter25_count = 120;
        f->at_wall = 0;
        f->speed_x = edge ? -0xA0000 : 0xA0000; // off the edge the fighter rebounds
        f->speed_y = 0x18000;
        f->accel_y = -0x2000;
        fighter_mirror_speed_x(fighter);
    }
    anim_step_fighter(fighter);
    clear_cue_1_on_floor(fighter);
}

void fighter46_wall_rush_turn(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 10);
    f->opponent_on_right ^= 1;
    // Both flags change together so that the fighter faces the held opponent. The speed is not
    // touched here; it was already given its direction at the end of the carry.
    f->faces_right = f->opponent_on_right;
    anim_set_fighter(fighter, 2, 43);
}

void fighter46_wall_rush_drag(Fighter* fighter) {
    fighter46_drag_motion(fighter);
    drag_ends(fighter, 11, 44);
    anim_step_fighter(fighter);
    clear_cue_1_on_floor(fighter);
}

// ---------------------------------------------------------------- shared shot steps

void fighter46_place_at_owner(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const int32_t ahead = fighter_scaled_pixels(72.0f, p->scale[0]);
    // The side is taken from the shot's own facing, copied from the owner at its start. The
    // reflector is placed again every frame while it grows and holds, at 72 pixels ahead and 52
    // up, both scaled with the owner.
    s->x_fixed = fighter_fixed_add(p->x_fixed, s->faces_right ? ahead : -ahead);
    s->y_fixed = fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(52.0f, p->scale[1]));
}

void fighter46_projectile_start(Fighter* shot, Fighter* owner, float scale) {
    FighterView* s = fv(shot);
    memset(s->projectile_marks, 1, 3);
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, fighter_strength_index(shot, &strength_log));
    // The order matters: this call copies the owner's facing and scale, so the speed can be
    // mirrored only after it, and scale_by must also come later or its size would be overwritten.
    shot_look(shot, owner, 0x10);
    fighter_set_motion(shot,
                       {fighter_table_value(projectile_speeds, s->attack_strength, &strength_log), 0, 0, 0});
    fighter_mirror_speed_x(shot);
    take_owner_place(shot, owner);
    scale_by(shot, owner, scale);
}
void fighter46_reflector_start(Fighter* shot, Fighter* owner, float share) {
    FighterView* s = fv(shot);
    s->projectile_marks[0] = 255;
    s->projectile_marks[1] = s->projectile_marks[2] = 0;
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, 6 + fighter_strength_index(shot, &strength_log));
    shot_look(shot, owner, 0x10);
    fighter46_place_at_owner(shot, owner);
    scale_by(shot, owner, share);
    // The reflector does not travel; speed_x serves as the countdown of its growth, and later of
    // its shrinking, so nothing may move this shot by its speed.
    s->speed_x = 10;
    s->action_timer = int16_t(fighter_table_value(reflector_holds, s->attack_strength, &strength_log));
}
void fighter46_aura_start(Fighter* shot, Fighter* owner, uint32_t animation, float scale) {
    FighterView* s = fv(shot);
    memset(s->projectile_marks, 0, 3);
    s->health = s->health_shown = 1;
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, animation);
    take_owner_place(shot, owner);
    shot_look(shot, owner, 0x10);
    scale_by(shot, owner, scale);
}
void fighter46_aura_let_go(Fighter* shot) {
    fv(shot)->active = 0;
    fighter_shot_forget_newest(shot);
    give_count_back(shot, 1);
    // Two levels at once: the end step would forget the shot and give the owner's count back a
    // second time, so it is skipped and the free step comes next.
    fv(shot)->state[0] = uint8_t(fv(shot)->state[0] + 2);
}

void fighter46_projectile_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    Fighter* owner = fighter_shot_owner(shot);
    if (!stage_object_in_view(shot))
        hide_and_end(shot);
    else if (!owner_plays(fv(owner)))
        ++s->state[0];
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void fighter46_projectile_end(Object* object, Fighter46Vanish vanish, uint32_t n) {
    Fighter* shot = fighter_as_shot(object);
    // The first call starts the vanishing animation, which raises state[1]; the later calls then
    // play it out. A shot has to arrive here with state[1] at 0 or the vanishing is skipped.
    if (fv(shot)->state[1] == 0) {
        vanish(shot, n);
        return;
    }
    shot_play_out_hidden(object);
}

void fighter46_reflector_step(Fighter* shot, Fighter* owner, float share) {
    if (hit_hold_freeze_tick(shot)) return;
    // state[1] is 0 while growing and 1 while holding. fighter46_reflector_grow sets the 1, and
    // the hold or a broken-off growth puts it back to 0.
    if (fv(shot)->state[1] == 0)
        fighter46_reflector_grow(shot, owner, share);
    else
        fighter46_reflector_hold(shot, owner);
}

void fighter46_reflector_end(Object* object, float scale) {
    Fighter* shot = fighter_as_shot(object);
    if (fv(shot)->state[2] == 0) {
        fighter46_reflector_end_start(shot, scale);
        return;
    }
    fighter46_reflector_shrink(object);
}

void fighter46_charged_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    const uint32_t n = fighter_strength_index(shot, &strength_log);
    memset(s->projectile_marks, 1, 3);
    s->projectile_live_b = 1;
    s->health = s->health_shown = int16_t(n);
    hit_select_box_set_row(shot, int32_t(n) + 1);
    fighter_shot_animation(shot, owner, 3 + n);
    shot_look(shot, owner, 0x10);
    // n is used here directly as an index, where the other speeds go through fighter_table_value,
    // so the three speeds must cover all that fighter_strength_index can return.
    fighter_set_motion(shot, {charged_speeds[n], 0, 0, 0});
    fighter_mirror_speed_x(shot);
    fighter_shot_place(shot, owner, 104.0f, 72.0f);
    // The charged shot lives 180 frames at most; the plain one has no such limit and flies until
    // it leaves the view, hits or loses its owner.
    s->action_timer = 180;
}

void fighter46_charged_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, int32_t(fighter_strength_index(shot, &strength_log)) + 1)) return;
    if (!stage_object_in_view(shot) || s->action_timer <= 0) {
        // The lower levels are cleared along with the step up, because the end step starts the
        // vanishing only when state[1] is 0.
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
        s->active = 0;
    } else {
        --s->action_timer;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}

void fighter46_reflector_grow(Fighter* shot, Fighter* owner, float share) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    if (s->speed_x <= 1) { // a count of 1 or below (a loaded state can carry 0) has run out
        s->speed_x = 0;
        s->state[1] = 1;
        scale_by(shot, owner, share * 10.0f);
    } else {
        --s->speed_x;
        // Worked with share 0.2: the reflector starts at 0.2 of the owner's scale with a count of
        // 10. Nine frames add 0.2 each and reach 2.0, and the tenth sets exactly ten shares, which
        // removes the rounding of the additions.
        s->scale[0] += share * p->scale[0];
        s->scale[1] += share * p->scale[1];
    }
    // An owner that is interrupted or connects breaks off the growth. state[1] goes back to 0
    // because the branch above may have set it on this very frame.
    if (p->special_move_flag || p->connected) {
        hide_and_end(shot);
        s->state[1] = 0;
    }
    fighter46_place_at_owner(shot, owner);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void fighter46_reflector_hold(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    --s->action_timer;
    // The count is lowered first, so a hold of 30 places the reflector for 29 frames and ends on
    // the thirtieth. It also ends at once when the owner leaves move 2. active is not cleared
    // here; it stays set until the shrinking is over.
    if (s->action_timer > 0 && owner_in_move(owner, 2)) {
        fighter46_place_at_owner(shot, owner);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    ++s->state[0];
    s->state[1] = 0;
}

void fighter46_reflector_end_start(Fighter* shot, float scale) {
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    ++s->state[2];
    // The counter starts at 20 and the shrinking takes away 0.05 of the owner's scale while it is
    // above 1. That is 19 times, 0.95 in all, so from 2.0 the reflector gets down to 1.05 and is
    // then removed.
    s->speed_x = 20;
    scale_by(shot, owner, scale);
    fighter_shot_animation(shot, owner, 9);
    if (s->connected) gsnd_fighter_sound(owner, 43);
    // This clears what fighter46_reflector_wait is watching, so the fighter may go on from the
    // next frame while the reflector still shrinks.
    fighter_shot_forget_newest(shot);
}

void fighter46_reflector_shrink(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    const FighterView* p = fv(shot_owner(object));
    if (s->speed_x > 1) {
        --s->speed_x;
        s->scale[0] -= 0.05f * p->scale[0];
        s->scale[1] -= 0.05f * p->scale[1];
    } else {
        s->speed_x = 0;
        hide_and_end(shot);
        s->state[1] = s->state[2] = 0;
        fighter_shot_release(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

int fighter46_aura_rearm(Fighter* shot) {
    FighterView* s = fv(shot);
    if (!fighter_shot_rearm(shot, 2, 0)) return 0;
    if (s->state[1] == 0) { // armed again this frame: as one that never hits again
        s->collides = 2;
        s->health = s->health_shown = 1;
    }
    return 1;
}

void fighter46_aura_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    fighter_shot_forget_newest(shot);
    // state[0] is raised here and the owner's count returned in the same call, so this runs for
    // one frame only and the free step follows.
    ++fv(shot)->state[0];
    give_count_back(shot, 1);
}

void fighter46_blast_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    // Number 6 is the blast of super 13 and number 5 that of super 7. They share the timing and
    // the end, but differ in picture, tint, drawing and distance: 26 pixels ahead of the owner
    // against 80.
    const int six = s->number == 6;
    memset(s->projectile_marks, 0, 3);
    hit_select_box_set_row(shot, 0);
    // shot_look sets the tint to 1.0 and draw mode 0, so the darker look of number 6 has to be
    // written after it.
    shot_look(shot, owner, 0x20);
    if (six) {
        // Super 13 toggles the owner's action_timer between the two pictures 12 and 13.
        const int16_t picture = fv(owner)->action_timer;
        if (picture < 0 || picture > 1)
            fighter_table_index_refused(&blast_pictures_log, uint16_t(picture), 2, "the last entry is used");
        fighter_shot_animation(shot, owner, picture == 0 ? 12 : 13);
        for (float& t : s->tint)
            t = 0.35f;
        s->draw_mode = 0x400;
        s->draw_group = 2;
    } else {
        fighter_shot_animation(shot, owner, 11 + fighter_strength_index(shot, &strength_log));
    }
    const int32_t ahead = fighter_scaled_pixels(six ? 26.0f : 80.0f, fv(owner)->scale[0]);
    s->x_fixed = fighter_fixed_add(fv(owner)->x_fixed, s->faces_right ? ahead : -ahead);
    s->y_fixed = fv(owner)->y_fixed;
    scale_by(shot, owner, 1.5f);
    // A countdown of the blast's life in frames, not a speed; fighter46_blast_main lowers it and
    // times the change of shape by it.
    s->speed_x = 88;
    gsnd_fighter_sound(owner, 51);
}

void fighter46_blast_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
    } else {
        if (s->speed_x > 0) --s->speed_x;
        // The count starts at 88. From frame 41 it is below 48 and the height grows by a fifth
        // each frame; from frame 61 it is below 28 and the width also shrinks by a fifth. On frame
        // 88 it reaches 0 and the blast ends as a thin, tall streak.
        if (s->speed_x < 28) s->scale[0] *= 0.8f;
        if (s->speed_x < 48) s->scale[1] *= 1.2f;
        if (fv(shot_owner(object))->special_move_flag || s->speed_x == 0) hide_and_end(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void fighter46_blast_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    fighter_shot_forget_newest(shot);
    ++fv(shot)->state[0];
    // The blast gives back the owner's count but leaves the owner's projectile link alone, unlike
    // the aura, which clears both.
    give_count_back(shot, 0);
}

void fighter46_shot_vanish(Fighter* shot, uint32_t n) {
    Fighter* owner = fighter_shot_owner(shot);
    // Raising state[1] makes this run once: fighter46_projectile_end calls it only while the level
    // is 0. The size is set again at 2.0 times the owner's, which also applies to the charged
    // shot.
    ++fv(shot)->state[1];
    fighter_shot_release(shot);
    fighter_shot_animation(shot, owner, n);
    fighter_shot_forget_newest(shot);
    scale_by(shot, owner, 2.0f);
}

// ---------------------------------------------------------------- the slots and spawners

Fighter* fighter46_spawn_shot(Fighter* fighter, uint8_t variant) {
    FighterShotOptions options;
    // The shot is recorded as the fighter's newest one, which is what the reflector's waiting step
    // reads. With no shot made the result is null and nothing more is written.
    options.newest = 1;
    Fighter* shot = fighter_shot_spawn_with(fighter, SHOT_KIND, variant, options);
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

Object* fighter46_spawn_effect(Fighter* fighter, uint8_t type) {
    if (type == 0) return fighter_object_spawn_in(fighter, 2, SCREEN_KIND, 0);
    if (type > 6) return nullptr;
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, type);
    if (!object) return nullptr;
    view(object)->draw_group = 2;
    // The piece is run once at birth, so it is set up and shown on the frame it is made. Its start
    // step then replaces draw group 2 with its own 6 or 7; the 2 stays only if a flash holds that
    // first step back.
    fighter46_effect(object, 0);
    return object;
}

void fighter46_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    // Remembered at the start of the round so that win_choose can tell whether the opponent's team
    // has since moved on to another member.
    fv(fighter)->fighter46_opponent_member = opponent(fighter)->team_current;
    fighter_attach_part_kind227(fighter);
}

void fighter46_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The tests run in order of priority and the first match ends the check. Commands that contain
    // a shorter one stand before it: the charged shot before the plain shot, and super 9 before
    // the rising kick.
    if (cmd_match_sequence(fighter, fighter_move_record(fighter, 12), glide_sequence) &&
        fighter_meter_allows_top_super(fighter) && cmd_ground_cancel_allowed(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 12;
        f->attacking = 1;
        f->attack_strength = 2;
        // The presses are cleared by hand so that the same five inputs cannot start the super
        // again; this branch fills in the move itself because it does not go through the usual
        // check.
        cmd_reset_inputs(fighter);
        return;
    }
    if (fighter_check_top_super_keeping_inputs(fighter, 13, blasts_command)) return;
    if (cmd_check_special(fighter, 1, charge_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_super(fighter, 7, wall_rush_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 9, super_kick_command, 0, cmd_take_kick_level)) return;
    // Direction and button choose among the four dashes: forward is 14 with punch and 16 with
    // kick, back is 15 with punch and 17 with kick. The last argument is 1 for forward, the one
    // before it 1 for kick.
    if (fighter13_teleport_form(fighter, 14, 14, dash_forward_command, 0, 1)) return;
    if (fighter13_teleport_form(fighter, 14, 16, dash_forward_kick_command, 1, 1)) return;
    if (fighter13_teleport_form(fighter, 14, 15, dash_back_command, 0, 0)) return;
    if (fighter13_teleport_form(fighter, 14, 17, dash_back_kick_command, 1, 0)) return;
    if (cmd_check_special(fighter, 3, rising_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 2, reflector_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 4, rush_command, 0, cmd_take_punch_strength)) return;
    // The dive uses the plain shot's command while in the air. It also needs some 24 pixels of
    // height and no shot of the fighter's still out, because its aura is a shot and takes that
    // place.
    if (f->airborne && cmd_match(fighter, fighter_move_record(fighter, 6), shot_command) &&
        !fighter_below_floor_by(fighter, -24) && f->projectiles == 0 && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 6;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, fighter_move_record(fighter, 6));
        return;
    }
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 10)) return;
    if (cmd_check_special(fighter, 8, slide_command, 0, cmd_take_kick_strength)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter46_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter46_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Answered before the table of readiness is read, because that table ends at move 13. The
    // dash's direction is the planned walk direction relative to the facing, and strength 0 is
    // turned into the kick form.
    if (f->move_number >= 14 && f->move_number <= 17) {
        f->direction = uint8_t(f->computer_walk_direction ^ f->faces_right);
        f->attack_is_kick = f->attack_strength == 0 ? 1 : 0;
        f->attacking = 0;
        return 1;
    }
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter46_special_steps(Fighter* fighter) {
    // Read before the steps run, since a step may end the move or change the record. The victim is
    // then still placed on the frame a grabbing move finishes.
    const uint16_t move = fv(fighter)->move_number;
    fighter_run_move(moves, &moves_log, fighter);
    switch (move) {
    // The moves that hold the opponent: the two rushes, the slide and supers 12 and 13. The victim
    // is placed after the step so that it follows the fighter's position and picture of this
    // frame.
    case 4:
    case 7:
    case 8:
    case 12:
    case 13:
        throw_place_victim(fighter);
        return;
    default:
        return;
    }
}

void fighter46_throw_steps(Fighter* fighter) {
    // Kind 2 is the throw in the air, with a table of two steps; the other kinds share the ground
    // table, where the steps themselves tell forward from back.
    if (fv(fighter)->throw_kind == 2)
        fighter_run_throw_steps(fighter46_air_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(fighter46_ground_throw_steps, &throw_steps_log, fighter);
}

void fighter46_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter46_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter46_descriptor =
    FIGHTER_DESCRIPTOR(46, fighter46_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter46_module = fighter_module(46, &fighter46_descriptor, kinds);
