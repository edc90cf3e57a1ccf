// Fighter 29: a kick fighter with a projectile and a double projectile, a hop kick, a dash, a
// lunge that grabs, a rising arc that dives back down, two supers (a backward hop into a
// vertical rise, a leap that grabs and plays a row of animations by level), the taunt, the guard
// counter, a crouching slide, two ground throws and an air throw, an intro, a win pose with a
// falling effect, and six object kinds: 214-216 (effect objects) and 217-219 (the shots,
// counted while they live).
#include "game/fighters/modules/fighter29.h"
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
#include "sound/gsnd.h"
#include <string.h>

namespace {

// The two counts bound the indexes that the spawners accept, so effect_kinds, effect_places and
// effect_steps need one entry per effect, and shot_kinds one per shot. LAUNCH is an end marker in
// grab_sequences as well as an animation number.
enum : uint8_t {
    EFFECT_INDEXES = 3, // 0 the win pose's, 1 the intro's, 2 move 7's
    SHOT_INDEXES = 3,   // 0 move 0's, 1 and 2 move 5's
    LAUNCH = 61,        // the leap grab's last animation of its row: the launch
};
// The position in each array is the index the spawners take, and kinds at the end of the namespace
// has to list the same numbers, with effect_kind's INDEX equal to the position here.
const uint32_t effect_kinds[] = {214, 215, 216};
const uint32_t shot_kinds[] = {217, 218, 219};

ModuleTableLog strength_log{"fighter 29's strengths", 0};
// The result goes unchecked into three-entry tables and is added to the first animation of a run
// of three, one per strength or super level. A new table indexed by it needs three entries, and a
// new animation base needs three consecutive numbers.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t hop_rise_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t leap_grab_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
// It ends in forward, down, then down-forward with a kick, which is arc_command complete, so it
// too is checked before the shorter motion.
const uint16_t double_shot_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                        KICKS};
const uint16_t hop_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t arc_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t lunge_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t dash_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};

// One distance per strength for the close or far choice of the standing normals.
const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {48, 52, 48};
// Speeds and accelerations are 16.16 fixed point, in units per frame: 0x28000 is 2.5, 0x36000 is
// 3.375 and 0x44000 is 4.25.
const int32_t hop_speeds[] = {0x28000, 0x36000, 0x44000};
const int32_t hop_accels[] = {0x200, 0x220, 0x240};
const int32_t dash_speeds[] = {0x40000, 0x50000, 0x60000};
// The light lunge has speed 0, so it grabs only from where it stands; the others advance 2.25 and
// 4.5 on each cued frame.
const int32_t lunge_speeds[] = {0, 0x24000, 0x48000};
const int32_t arc_rise_speeds[] = {0xB0000, 0xB8000, 0xC0000};
const int32_t arc_dive_speeds[] = {0x30000, 0x48000, 0x60000};
// Each speed is about 21 times its deceleration, so all three levels reach the top after about 21
// frames and differ in height: roughly 72, 96 and 128 units. For the first, 6.857 / 0.3265 is 21
// frames, and 6.857 * 21 / 2 is 72. Change a speed together with its acceleration to keep that
// timing.
const int32_t rise_speeds_y[] = {0x6DB6D, 0x92492, 0xC30C3};
const int32_t rise_accels_y[] = {-0x5397, -0x6F74, -0x949B};
const int32_t leap_speeds[] = {0x64000, 0x74000, 0x84000};
// The leap grab's animations after the grab by level, ending with the launch; the rest of each
// row 0.
const uint32_t grab_sequences[3][10] = {
    {53, 54, 56, 57, 61}, {62, 64, 66, 68, 70, 58, 61}, {63, 65, 67, 69, 71, 72, 59, 60, 61}};
// Played at the end of a grab row by level. Each row ends in 61 as a marker, but only level 0
// plays animation 61; the other two play 73 and 74.
const uint32_t launch_animations[] = {61, 73, 74};
// Sixteen draws over six poses: 0 to 3 come up three times each, 4 and 5 twice. The odd poses are
// the ones with the falling effect and the shorter wait.
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_log{"fighter 29's win poses", 0};
// The effects' offsets (dx, dy) by item: dx toward the owner's back, dy up.
const int16_t effect_places[][2] = {{-40, 56}, {-84, 80}, {0, 0}};
ModuleTableLog effect_place_log{"fighter 29's effect places", 0};
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};

// A non-zero frame mark is taken with small impact stars at the fighter.
void mark_impact(Fighter* fighter) {
    // Unlike impact_on_mark this leaves r3 alone, so a step can show several impacts, one per
    // marked frame. Clearing the mark keeps a frame that is held for some time from repeating its
    // impact.
    FighterView* f = fv(fighter);
    if (!f->frame_mark) return;
    f->frame_mark = 0;
    effect_impact_small(fighter, 0, 0);
}
// At a non-zero cue: r3 + 1 and the cue taken; 1 then.
int take_cue(Fighter* fighter) {
    if (!fighter_take_cue(fighter)) return 0;
    next(fighter);
    return 1;
}
// At the animation's end the fighter crouches; one step in either case.
void crouch_at_end_then_step(Fighter* fighter) {
    // The end is tested before the step, so the last frame is shown for its full time before the
    // fighter crouches.
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, punch_distances);
}
void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}
// The crouching kick: heavy with forward held slides (attack 30, step 2).
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 1 is the plain attack and is set first as the default; the slide below overrides it
    // with step 2. A strength above 2 leaves step 1 set without starting an attack.
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (s == 2 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        fighter_start_attack(fighter, 30);
        return;
    }
    // Attacks 15, 16 and 17 for light, medium and heavy.
    fighter_start_attack(fighter, 15u + s);
}
// Step 2 of the crouching kick. It only prepares the speed: the fighter stays in place through
// slide_until_cue and starts to travel in slide_move, on the frame after the cue.
void slide_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Speed 12 with a deceleration of 1 comes to exactly zero after 12 frames. slide_move tests
    // for equality with zero, so the speed must stay a whole multiple of the deceleration or the
    // slide would step over zero and run on backward.
    f->speed_x = fighter_toward_facing(f->faces_right, 0xC0000);
    f->accel_x = fighter_toward_facing(f->faces_right, -0x10000);
    effect_dash_dust(fighter, f->faces_right);
    anim_step_fighter(fighter);
}
void slide_until_cue(Fighter* fighter) {
    if (fv(fighter)->frame_cue) next(fighter);
    anim_step_fighter(fighter);
}
void slide_move(Fighter* fighter) {
    fighter_move_x(fighter);
    if (fv(fighter)->speed_x == 0) next(fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
// The steps are reached by position: 0 chooses, 1 is the plain attack, and 2 to 5 are the slide,
// which ends crouching. crouch_kick_choice jumps to 1 or 2 by number, so inserting a step means
// changing it there too.
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step,
                                            slide_start,        slide_until_cue,
                                            slide_move,         fighter_step_then_crouch};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 29's normals", 0};

// ---------------------------------------------------------------- moves

// At a non-zero cue the shot of index; then one step.
template <uint8_t INDEX> void shoot_on_cue(Fighter* fighter) {
    // The cue is taken and r3 moved on before the spawn, and the spawner's result is ignored. One
    // cue therefore fires one shot at most, and the move plays to its end even when no shot could
    // be made.
    if (take_cue(fighter)) fighter29_shoot(fighter, INDEX);
    anim_step_fighter(fighter);
}
// At a non-zero mark r3 + 1 and the impact; then one step.
void impact_on_mark(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        next(fighter);
        f->frame_mark = 0;
        effect_impact_small(fighter, 0, 0);
    }
    anim_step_fighter(fighter);
}

// Move 0, the projectile.
void shot_recover(Fighter* fighter) {
    mark_impact(fighter);
    fighter_end_check_then_step(fighter);
}
const FighterRoutine move0[] = {fighter_begin_special_0, shoot_on_cue<0>, shot_recover};

// Move 1, the hop kick: it lands with its feet within 24 above the floor, and steps its
// animation twice a frame while it comes down.
void hop_take_off(Fighter* fighter) {
    // The fighter stays on the floor until the wind-up animation ends. Only then is it launched
    // and marked airborne, and the new animation gets its first step in the same frame.
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        const uint32_t s = strength(fighter);
        // The rise starts at 4.5 and loses 0.25 a frame, which alone would take 18 frames to reach
        // the top; hop_top cuts it short at the end of the animation.
        fighter_launch(fighter, {hop_speeds[s], hop_accels[s], 0x48000, -0x4000});
        anim_set_fighter(fighter, 2, 6 + s);
        f->airborne = 1;
        effect_jump_dust(fighter);
    }
    anim_step_fighter(fighter);
}
// Shared by the hop kick and the super's launch (move 8, step 6). The animation, not the height,
// decides when the rise is over: the upward speed is dropped to 0 and a strong pull of 2.5 a frame
// begins. The step that follows in either table must handle the landing.
void hop_top(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        f->speed_y = 0;
        f->accel_y = -0x28000;
    }
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
}
void hop_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (fighter_below_floor_by(fighter, -24) == 1) {
        next(fighter);
        fighter_touch_down(fighter);
        gsnd_fighter_common_sound(fighter, 64);
        effect_impact_small(fighter, 0, 0);
        // The landing animation is set between the two animation steps, so it is already stepped
        // once in the frame of the landing.
        anim_set_fighter(fighter, 2, 9 + strength(fighter));
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move1[] = {fighter_begin_special_3, hop_take_off, hop_top, hop_fall,
                                crouch_at_end_then_step};

// Moves 3 and 4 rush forward on their cued frames, unable to be cancelled.
void rush_start(Fighter* fighter, const int32_t (&speeds)[3], uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, speeds[s]);
    f->accel_x = 0;
    f->cancel_blocked = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, animation + s);
}
void move_on_cue(Fighter* fighter) {
    // The cue is left in place, so the fighter moves again on every frame for which the animation
    // holds a cued picture. Clearing it would cut the rush to one frame of travel per cue.
    if (fv(fighter)->frame_cue) fighter_move_x(fighter);
}

// Move 3, the dash.
void dash_start(Fighter* fighter) {
    rush_start(fighter, dash_speeds, 12);
}
void dash(Fighter* fighter) {
    // The animation steps before the cue is read, so the picture now shown decides whether the
    // fighter moves this frame. lunge does it the other way round and moves by the cue of the
    // picture before.
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) next(fighter);
    move_on_cue(fighter);
}
const FighterRoutine move3[] = {dash_start, dash, fighter_step_then_stand};

// Move 4, the lunge that grabs on a connection.
void lunge_start(Fighter* fighter) {
    rush_start(fighter, lunge_speeds, 15);
}
void lunge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    mark_impact(fighter);
    move_on_cue(fighter);
    // Only exactly 1 counts. A non-zero value such as 255, which arc_rebound also treats as no
    // positive hit, lets the lunge run on to its end and stand.
    if (f->connected == 1) {
        next(fighter);
        // The hold is started before the victim is placed and the opponent held. From here on the
        // fighter cannot be hit while lunge_hold plays out the current animation.
        throw_hold_start(fighter, fighter_other(fighter));
        throw_place_victim(fighter);
        fighter_hold_opponent(fighter);
        f->invulnerable = 1;
        f->no_stun = 1;
    }
    fighter_step_then_stand(fighter);
}
void lunge_hold(Fighter* fighter) {
    mark_impact(fighter);
    // The victim stays held until the current animation ends; only then is the grab carried out
    // and the throw animation (18-20 by strength) begun, which the last step plays through to
    // standing.
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        throw_grab(fighter, 88);
        anim_set_fighter(fighter, 2, 18 + strength(fighter));
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move4[] = {lunge_start, lunge, lunge_hold, fighter_step_then_stand};

// Move 5, the double projectile.
ModuleTableLog special_log{"fighter 29's specials", 0};
// Shots 1 and 2 alternate with steps that wait for a mark, so the second shot needs a mark and
// then a fresh cue after the first.
const FighterRoutine move5[] = {fighter_start_special_step<21, &special_log>,
                                shoot_on_cue<1>,
                                impact_on_mark,
                                shoot_on_cue<2>,
                                impact_on_mark,
                                fighter_step_then_stand};

// Move 6, the rising arc that dives back down, and its rebound after a hit.
void arc_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The fighter leaves the floor on the animation's cue. Upward speeds of 11, 11.5 and 12
    // against a pull of 0.5 last 22, 23 and 24 frames before they reach zero.
    if (f->frame_cue) {
        next(fighter);
        f->airborne = 1;
        fighter_launch(fighter, {0x30000, 0, arc_rise_speeds[strength(fighter)], -0x8000});
        effect_jump_dust(fighter);
    }
    anim_step_fighter(fighter);
}
void arc_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // A speed of exactly 0 still counts as rising, so the turn into the dive comes one frame after
    // the top: with the light strength on the 23rd frame of the flight.
    if (f->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // A contact during the rise must not count for the dive: arc_dive goes to the rebound on any
    // non-zero value, so a leftover one would end the dive on its first frame.
    f->connected = 0;
    const uint32_t s = strength(fighter);
    fighter_launch(fighter, {arc_dive_speeds[s], 0, -0x50000, -0x4700});
    anim_set_fighter(fighter, 2, 27 + s);
}
// Shared by the dive (step 3) and the rebound's fall (step 6). Because it goes on with next, both
// need a step that plays out the landing right behind them, which is why move6 has
// fighter_step_then_stand at 4 and at 7.
void land_in(Fighter* fighter, uint32_t animation) {
    next(fighter);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, animation + strength(fighter));
    effect_impact_small(fighter, 0, 0);
}
void arc_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Any non-zero connection, hit or not, leaves for step 5. arc_rebound tells the two apart by
    // the sign.
    if (f->connected) {
        go(fighter, 5);
        f->speed_x = f->accel_x = 0;
        // arc_rebound springs back at once on a cue, so one left over from the dive's picture
        // would end its wait before it began.
        f->frame_cue = 0;
        return;
    }
    if (fighter_landed(fighter)) {
        land_in(fighter, 30);
        return;
    }
    // The animation stops on a cued picture, which holds the dive pose for however long the fall
    // takes.
    if (!f->frame_cue) anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
}
// The spring back: at once from a cue (-3.125) or without a positive connection (-1.125, the
// byte read signed: 255 is not positive); else the fighter waits.
void arc_rebound(Fighter* fighter) {
    FighterView* f = fv(fighter);
    int32_t speed_x;
    // The cue is tested first. With connected at 1 the fighter hangs while the animation steps,
    // until a cue throws it back at 3.125; with 255, read as -1, it leaves on the first frame at
    // 1.125.
    if (f->frame_cue) {
        speed_x = -0x32000;
    } else if (int8_t(f->connected) <= 0) {
        speed_x = -0x12000;
    } else {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_launch(fighter, {speed_x, 0, 0x60000, -0x6000});
    anim_set_fighter(fighter, 2, 33 + strength(fighter));
    // The fighter already rises in this frame; its sideways travel begins with arc_rebound_fall.
    fighter_move_y(fighter);
}
void arc_rebound_fall(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        land_in(fighter, 30);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move6[] = {fighter_start_special_step<24, &special_log>,
                                arc_take_off,
                                arc_rise,
                                arc_dive,
                                fighter_step_then_stand,
                                arc_rebound,
                                arc_rebound_fall,
                                fighter_step_then_stand};

// Move 7, the super's backward hop into a vertical rise (its x never moves).
void hop_rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The meter is paid as the move starts, so the super costs the same whether or not its hop
    // connects.
    fighter_meter_pay_super(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, -0x34000);
    f->accel_x = 0;
    // hop_rise_hop decides between the rise and the recovery by this flag, so it must begin at 0
    // for the move's own contact to count.
    f->connected = 0;
    anim_set_fighter(fighter, 2, 36 + strength(fighter));
    f->airborne = 1;
}
// Inside this template BACK is the offset argument and hides the stick direction of the same name
// used in the command tables. The flash set here stays on until the following step sees a mark of
// 1.
template <int32_t BACK, int32_t UP> void flash_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (take_cue(fighter)) {
        f->super_flash = 1;
        effect_super_flash(fighter, BACK, UP);
    }
    anim_step_fighter(fighter);
}
void hop_rise_hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cue 2 is where the small hop comes down: the animation, not the height, ends the airborne
    // state.
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        f->airborne = 0;
        effect_impact_small(fighter, 0, 0);
        gsnd_fighter_common_sound(fighter, 64);
    }
    if (f->frame_mark == 1) {
        f->frame_mark = 0;
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    f->speed_x = fighter_fixed_add(f->speed_x, f->accel_x);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    const uint32_t level = strength(fighter);
    // Only a connection of 1 earns the vertical rise, at animation 42-44. Otherwise the move skips
    // the effect and the flight and recovers in step 5 with 39-41.
    if (f->connected == 1) {
        next(fighter);
        f->airborne = 1;
        // The speed is only stored here. hop_rise_effect does not move the fighter, so it stays on
        // the floor until that step's cue lets hop_rise_fly begin.
        f->speed_y = rise_speeds_y[level];
        f->accel_y = rise_accels_y[level];
        anim_set_fighter(fighter, 2, 42 + level);
    } else {
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 39 + level);
    }
}
void hop_rise_effect(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        next(fighter);
        // The effect object is made here but waits, unplaced, until this fighter's picture carries
        // a mark of 2.
        fighter29_spawn_effect(fighter, 2);
        effect_jump_dust(fighter);
        gsnd_fighter_common_sound(fighter, 84);
    }
    anim_step_fighter(fighter);
}
void hop_rise_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    // Only a mark of 1 is cleared. A mark of 2 has to stay for the effect object, whose init reads
    // it from this fighter; clearing every mark here could leave the effect waiting.
    if (f->frame_mark == 1) f->frame_mark = 0;
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 0, 17);
    effect_impact_small(fighter, 0, 0);
    gsnd_fighter_common_sound(fighter, 64);
}
const FighterRoutine move7[] = {hop_rise_start,  flash_on_cue<-23, 77>, hop_rise_hop,
                                hop_rise_effect, hop_rise_fly,          fighter_step_then_stand};

// Move 8, the super's leap that grabs, then the level's row of animations and the launch.
void leap_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 45);
}
// The flash is driven by marks in this super, not by a cue as in move 7: the first mark starts it
// and the second, in leap_flash_end, stops it.
void leap_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        next(fighter);
        f->frame_mark = 0;
        f->super_flash = 1;
        effect_super_flash(fighter, -23, 77);
    }
    anim_step_fighter(fighter);
}
void leap_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        next(fighter);
        f->frame_mark = 0;
        f->super_flash = 0;
        hit_set_stop_long(fighter);
        // Cleared once the flash is over, so that leap_fly reacts only to a contact made after it.
        f->connected = 0;
        f->speed_x = fighter_toward_facing(f->faces_right, -0x60000);
        f->accel_x = 0;
    }
    anim_step_fighter(fighter);
}
void leap_step_back(Fighter* fighter) {
    FighterView* f = fv(fighter);
    mark_impact(fighter);
    // The fighter steps back at 6 a frame on each cued picture, including the one with cue 2 that
    // starts the leap. Its last backward step therefore comes before the speeds are replaced.
    if (f->frame_cue) fighter_move_x(fighter);
    if (f->frame_cue != 2) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // The rise of 4.57 against a pull of 0.327 tops out after about 14 frames, some 32 units up.
    // The cue is left set and the animation is not stepped, because leap_fly moves only on a cued
    // picture and needs one for its first frame.
    f->airborne = 1;
    f->speed_y = 0x49249;
    f->accel_y = -0x5397;
    f->speed_x = fighter_toward_facing(f->faces_right, leap_speeds[strength(fighter)]);
    gsnd_fighter_sound(fighter, 10);
    effect_jump_dust(fighter);
}
// The leap: a connection grabs (a landing on the same frame counts as the grab); a landing or
// the wall ahead ends it.
void leap_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) fighter_update_object_move(fighter);
    // The connection is tested before the landing and the wall, so a grab made on the frame of
    // either still counts.
    if (f->connected == 1) {
        next(fighter);
        Fighter* opponent = fighter_other(fighter);
        throw_hold_start(fighter, opponent);
        fighter_hold_opponent(fighter);
        fighter_snap_to_floor(opponent);
        f->invulnerable = 1;
        // From here action_timer is the position in the level's grab row and not a time;
        // leap_grab_row counts it up from 0.
        f->action_timer = 0;
        fighter_touch_down(fighter);
        anim_set_fighter(fighter, 2, 46);
        effect_impact_small(fighter, 0, 0);
        // The victim is placed after the fighter has touched down and taken animation 46, so the
        // placement starts from the hold on the floor and not from the leap.
        throw_place_victim(fighter);
        throw_grab(fighter, 108);
        return;
    }
    if (fighter_landed(fighter) || fighter_at_edge_ahead(fighter)) {
        // A miss skips the grab row and the launch: step 8 plays the recovery, 47-49 by level, and
        // stands.
        go(fighter, 8);
        fighter_touch_down(fighter);
        anim_set_fighter(fighter, 2, 47 + strength(fighter));
        effect_impact_small(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
}
ModuleTableLog grab_row_log{"fighter 29's grab rows", 0};
// The row's next animation by Fighter.action_timer; an index past the row's ten, or at one of
// its zeros, reads as the launch (else the row would play animation 0 and never end).
uint32_t grab_row_entry(Fighter* fighter) {
    const uint32_t level = strength(fighter);
    // As an unsigned value a negative count becomes a large index, so the one comparison with 10
    // refuses it as well.
    const uint16_t index = uint16_t(fv(fighter)->action_timer);
    if (index < 10 && grab_sequences[level][index] != 0) return grab_sequences[level][index];
    fighter_table_index_refused(&grab_row_log, index, 10, "the launch is used");
    return LAUNCH;
}
void leap_grab_row(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A new entry is taken each time an animation ends, beginning with the grab's own 46. At level
    // 0 the row gives 53, 54, 56 and 57, and the fifth entry, 61, launches; level 1 plays six
    // animations and level 2 eight before the launch.
    if (fighter_animation_ended(fighter)) {
        const uint32_t n = grab_row_entry(fighter);
        ++f->action_timer;
        if (n != LAUNCH) {
            anim_set_fighter(fighter, 2, n);
        } else {
            next(fighter);
            fighter_launch(fighter, {0x38000, -0x240, 0x48000, -0x4000});
            f->airborne = 1;
            effect_jump_dust(fighter);
            anim_set_fighter(fighter, 2, launch_animations[strength(fighter)]);
        }
    }
    anim_step_fighter(fighter);
}
void launch_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // The opposite sign to hop_fall's -24: this drop goes on until the fighter is 24 past the
    // floor, and fighter_touch_down then ends it. The animation runs at two steps a frame here
    // too.
    if (fighter_below_floor_by(fighter, 24) == 1) {
        fighter_touch_down(fighter);
        gsnd_fighter_common_sound(fighter, 64);
        effect_impact_small(fighter, 0, 0);
        next(fighter);
        anim_set_fighter(fighter, 2, 50 + strength(fighter));
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move8[] = {leap_start,    leap_flash, leap_flash_end, leap_step_back,         leap_fly,
                                leap_grab_row, hop_top,    launch_fall,    fighter_step_then_stand};

// Move 10, the taunt.
const FighterRoutine move10[] = {fighter_start_taunt_step<75>, fighter_step_then_stand};

// Move 11, the guard counter: a jump that plays a hit run when it connects.
void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 78);
}
void counter_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // Only a contact made during the counter's own jump may lead to the hit run in counter_rise.
    f->connected = 0;
    fighter_launch(fighter, {0x24000, 0, 0x78000, -0x5800});
    anim_set_fighter(fighter, 2, 79);
    f->airborne = 1;
    gsnd_fighter_sound(fighter, 31);
    effect_jump_dust(fighter);
}
void counter_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // Kept from before the animation step. The last test in this routine asks again, because the
    // step may have reached the end in the meantime.
    const int ended = fighter_animation_ended(fighter);
    if (!ended) {
        // An ended animation without a connection is not stepped, so its last picture stays up
        // until the fighter begins to fall.
        anim_step_fighter(fighter);
    } else if (f->connected == 1) {
        // Step 5 lies behind the standing step in the table and is reached only by this jump. The
        // upward speed is kept and only the forward speed becomes 2. The flag is cleared so
        // counter_fall does not take the same hit again and slow the fighter.
        go(fighter, 5);
        f->connected = 0;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x20000);
        anim_set_fighter(fighter, 2, 80);
        gsnd_fighter_common_sound(fighter, 37);
        return;
    }
    if (f->speed_y >= 0) return;
    next(fighter);
    // The fall always begins at 1 downward, whatever speed the turn was found at.
    f->speed_y = -0x10000;
    // An animation that has already ended is left to counter_fall, which changes to 81 itself when
    // it finds an end.
    if (!fighter_animation_ended(fighter)) anim_set_fighter(fighter, 2, 81);
}
void counter_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // A hit on the way down cuts the forward speed to 0.25. Clearing the flag makes this happen
    // once per contact.
    if (f->connected == 1) {
        f->connected = 0;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x4000);
    }
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_touch_down(fighter);
        gsnd_fighter_common_sound(fighter, 64);
        effect_impact_small(fighter, 0, 0);
    }
    // Animation 81 repeats for as long as the fall lasts. The landing sets no animation of its
    // own, so step 4 plays the current one to its end and then stands.
    if (fighter_animation_ended(fighter)) anim_set_fighter(fighter, 2, 81);
    anim_step_fighter(fighter);
}
void counter_hit_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y < 0) {
        // Back to counter_fall by number, so the hit run shares the landing of the plain jump.
        // Moving counter_fall in move11 means changing this 3.
        go(fighter, 3);
        f->speed_y = -0x10000;
        anim_set_fighter(fighter, 2, 81);
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move11[] = {counter_start,           counter_jump,    counter_rise, counter_fall,
                                 fighter_step_then_stand, counter_hit_rise};

FighterMovesLog moves_log{"fighter 29", 0, 0};
// Indexed by the move number that fighter29_command_check asks for; 2 and 9 are holes that keep
// the later numbers in place.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1),  FIGHTER_NO_MOVE,
                             fighter_move(move3), fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6), fighter_move(move7),  fighter_move(move8),
                             FIGHTER_NO_MOVE,     fighter_move(move10), fighter_move(move11)};

// The computer's answers: the projectiles wait for no shot out, the supers for the meter.
const uint8_t cpu_ready[] = {READY_NO_SHOT,  READY_ANY_TIME, READY_NEVER,        READY_ANY_TIME,
                             READY_ANY_TIME, READY_NO_SHOT,  READY_ANY_TIME,     READY_SUPER,
                             READY_SUPER,    READY_NEVER,    READY_STOPS_ATTACK, READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 29's computer answers", 0};

// ---------------------------------------------------------------- throws

void ground_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Kind 0 is the punch throw in step 1. Any other kind is the kick throw in step 2, which turns
    // the fighter round first; the exclusive or relies on faces_right being 0 or 1.
    if (f->throw_kind == 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 76);
        return;
    }
    f->faces_right ^= 1;
    go(fighter, 2);
    anim_set_fighter(fighter, 2, 77);
}
void punch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue's value chooses the event, high bit first: 0x80 set grabs, 3 makes the victim
    // invulnerable, and any other value shows sparks, with 1 also landing hit 109. So cue 2 gives
    // sparks alone, and 0x81 grabs without hitting.
    if (const uint8_t cue = f->frame_cue) {
        if (cue & 0x80) {
            throw_grab(fighter, 68);
        } else if (cue == 3) {
            fv(fighter_other(fighter))->invulnerable = 1;
        } else {
            effect_hit_sparks_light(fighter, -45, 81);
            if (cue == 1) throw_hit(fighter, 109);
        }
        // Cleared after its event, as a picture can stay up for several frames and would otherwise
        // hit or grab on each of them.
        f->frame_cue = 0;
    }
    if (f->frame_mark) {
        // The mark is a distance: the animation gives the number of units to shift forward on this
        // picture.
        fighter_nudge_forward(fighter, f->frame_mark);
        f->frame_mark = 0;
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
void kick_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is read before the animation steps and the mark after it, so a cue reached this
    // frame grabs on the next, while a mark takes effect at once.
    if (f->frame_cue) {
        f->frame_cue = 0;
        throw_grab(fighter, 72);
    }
    anim_step_fighter(fighter);
    // Read as a signed byte and applied backward against the new facing: a mark of 24 shifts the
    // fighter 24 back and shows the impact, while a negative one would shift it forward.
    if (const int8_t mark = f->frame_mark) {
        fighter_nudge_forward(fighter, -mark);
        f->frame_mark = 0;
        if (mark == 24) effect_impact_small(fighter, 0, 0);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
void air_throw_land(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_touch_down(fighter);
    fighter_return_to_stand(fighter);
    effect_impact_small(fighter, 0, 0);
}
const FighterRoutine ground_throw[] = {ground_throw_start, punch_throw, kick_throw};
const FighterRoutine air_throw[] = {fighter_grab_on_cue_4, air_throw_land};
ModuleTableLog throw_steps_log{"fighter 29's throw steps", 0};
ModuleTableLog no_air_kick_throw_log{"fighter 29's air kick throw", 0};

// ---------------------------------------------------------------- intro and the win

void intro_start(Fighter* fighter) {
    next(fighter);
    // This test stands before the winner side's, so against these two opponents the special intro
    // plays on either side. The intro effect belongs only to the ordinary pose.
    if (fighter_opponent_is(fighter, 9) || fighter_opponent_is(fighter, 34)) {
        anim_set_fighter(fighter, 0, 36);
    } else if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
    } else {
        anim_set_fighter(fighter, 0, 80);
        fighter29_spawn_effect(fighter, 1);
    }
}
const FighterRoutine intro_steps[] = {intro_start, fighter_intro_step};
ModuleTableLog intro_log{"fighter 29's intro steps", 0};

uint8_t win_animation(Fighter* fighter) {
    // Worked out afresh by win_choose and win_mark, so win_pose_draw has to stay unchanged between
    // them, or the wait would not match the pose.
    return fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log);
}
void win_choose(Fighter* fighter) {
    next(fighter);
    const uint8_t pose = win_animation(fighter);
    // Poses 0 to 5 are animations 44 to 49.
    anim_set_fighter(fighter, 0, 44u + pose);
    if (pose & 1) fighter29_spawn_effect(fighter, 0);
}
// At the pose's mark its wait: 70 frames for the poses with the effect, 96 for the others.
void win_mark(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_mark) return;
    next(fighter);
    f->wait_timer = (win_animation(fighter) & 1) ? 70 : 96;
}
void win_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The animation keeps stepping during the countdown; once it is at 0 the last step runs every
    // frame and marks the end of the pose.
    if (f->wait_timer > 0) {
        --f->wait_timer;
        anim_step_fighter(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_mark, win_wait};
ModuleTableLog win_steps_log{"fighter 29's win pose", 0};

// ---------------------------------------------------------------- kinds 214-216: effect objects

void set_colour(ObjectView* o, const FighterView* p) {
    // The rate's bytes are copied as they are into the first colour value, since effect_kind reads
    // the same field as a float; a plain assignment could convert the number. The tint fills the
    // values after it.
    memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    memcpy(&o->colour[1], p->tint, sizeof p->tint);
}

// The effect at its owner by its item's offset (dx toward the owner's back, dy up), in the
// owner's scale.
void place_at_owner(ObjectView* o, const FighterView* p) {
    ModuleTableLog* log = &effect_place_log;
    const int16_t* place = effect_places[2];
    // An item out of range keeps the last place, which is the owner's own position, and is logged.
    if (o->item < EFFECT_INDEXES)
        place = effect_places[o->item];
    else
        fighter_table_index_refused(log, o->item, EFFECT_INDEXES, "the last place is used");
    // A negative dx lies in front of the owner. Item 0 at scale 1 has dx -40: an owner at x 100
    // facing right gets 100 + 40 = 140, one facing left 60. The product is cut to a whole number
    // before it is used.
    const int16_t dx = int16_t(float(place[0]) * p->scale[0]);
    const int16_t dy = int16_t(float(place[1]) * p->scale[1]);
    o->whole_x = int16_t(p->faces_right ? p->x - dx : p->x + dx);
    o->whole_y = int16_t(p->y + dy);
}

// The effect's wait at its init: nothing until the owner's frame carries a mark (of 2 for
// move 7's effect).
int owner_marked(Object* object, int mark) {
    const FighterView* p = fv(fighter_object_owner(object));
    // A negative argument asks for any non-zero mark, otherwise the mark must match exactly. The
    // owner's mark is only read here, never cleared.
    return mark < 0 ? p->frame_mark != 0 : p->frame_mark == mark;
}

void win_effect_init(Object* object) {
    // fighter29_effect_place also advances the substate, so this routine runs every frame until
    // the mark appears and not again after it.
    if (owner_marked(object, -1)) fighter29_effect_place(object);
}
void win_effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    switch (o->stage) {
    case 0:
        anim_step_object(object);
        if (!o->frame_mark) return;
        o->stage = 1;
        // A slow drift of about 0.27 forward while the object sinks, starting at 0.17 down and
        // gaining about 0.02 a frame.
        o->effect_speed_x = o->faces_right ? 0x4400 : -0x4400;
        o->effect_accel_x = 0;
        o->effect_speed_y = -0x2C00;
        o->effect_accel_y = -0x580;
        return;
    case 1:
        anim_step_object(object);
        fighter_update_object_move(object);
        // Heights grow upward, so the object falls while it is above the owner's floor. It is then
        // set exactly on that floor before the landing animation 8 starts.
        if (o->whole_y > fv(owner)->floor_y) return;
        o->stage = 2;
        o->whole_y = fv(owner)->floor_y;
        fighter_object_animation(object, owner, 8);
        return;
    case 2:
        anim_step_object(object);
        if (fighter_object_animation_ended(object)) o->stage = 3;
        return;
    default: // settled where it fell
        return;
    }
}

void intro_effect_init(Object* object) {
    if (!owner_marked(object, -1)) return;
    fighter29_effect_place(object);
    ObjectView* o = view(object);
    // These must follow the placement, which zeroes the speeds. The object starts 84 in front of
    // the owner and flies toward and past its back at 6.75, rising at 3.75 before it is pulled
    // down.
    o->effect_speed_y = 0x3C000;
    o->effect_accel_x = 0;
    o->effect_accel_y = -0x3800;
    o->effect_speed_x = fv(fighter_object_owner(object))->faces_right ? -0x6C000 : 0x6C000;
}
void intro_effect_main(Object* object) {
    fighter_update_object_move(object);
    if (stage_object_in_view(object)) return;
    ObjectView* o = view(object);
    // Out of view the object moves on to the freeing steps of its table and stops being active.
    ++o->substate;
    o->active = 0;
}

void rise_effect_init(Object* object) {
    if (!owner_marked(object, 2)) return;
    fighter29_effect_place(object);
    // Replaces the 5 that fighter29_effect_place has just set, so the order of the two lines
    // matters.
    view(object)->blend_destination = 1;
}
void rise_effect_main(Object* object) {
    ObjectView* o = view(object);
    // Placed anew every frame, so this effect follows its owner through the rise; the other two go
    // their own way once placed.
    place_at_owner(o, fv(fighter_object_owner(object)));
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    ++o->substate;
    o->active = 0;
}

// One row per index, and within it the substate picks the step: wait and place, run, then the two
// freeing steps. An init or main that is done adds 1 to the substate.
const ObjectStepTable effect_steps[] = {{win_effect_init, win_effect_main, obj_step_free, obj_free},
                                        {intro_effect_init, intro_effect_main, obj_step_free, obj_free},
                                        {rise_effect_init, rise_effect_main, obj_step_free, obj_free}};
ModuleTableLog effect_log{"fighter 29's effect objects", 0};

// Index 0-2 of an effect routine's kind.
template <uint8_t INDEX> void effect_kind(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    // Without an owner nothing can be read for the scale, colour or steps, so the frame is
    // skipped.
    if (!owner) return;
    const FighterView* p = fv(owner);
    o->draw_flags = p->draw_mode;
    memcpy(o->scale, p->scale, sizeof o->scale);
    o->draw_group = INDEX == 1 ? 2 : p->draw_group;
    // The intro's object draws one order below its owner; for the others 255 as a signed byte is
    // -1.
    o->draw_order = INDEX == 1 ? int8_t(p->draw_order - 1) : int8_t(255);
    if (INDEX != 2) set_colour(o, p);
    // While the owner's flash holds, the object neither moves nor animates, though its look is
    // still refreshed above.
    if (!fighter_flash_holds(owner)) obj_run_step_table(&effect_steps[INDEX], object, &effect_log);
    if (INDEX != 2) return;
    float rate;
    memcpy(&rate, &p->animation_rate, sizeof rate);
    // Done after the step because it depends on the cue of the picture now shown. On a cued
    // picture the first colour value is capped at 0.7: a rate of 1.0 gives 0.7, while 0.5 is below
    // the limit and is copied with the tint.
    if (o->frame_cue && rate >= 0.7f)
        o->colour[0] = 0.7f;
    else
        set_colour(o, p);
}

// ---------------------------------------------------------------- kinds 217-219: the shots

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 3);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    // Three animations per shot number, one for each strength: number 2 at medium strength is 2 *
    // 3 + 1 = 7.
    fighter_shot_animation(shot, owner, uint32_t(s->number) * 3 + st);
    s->speed_x = fighter_toward_facing(p->faces_right, shot_speeds[st]);
    s->speed_y = 0;
    // The shot starts 72 ahead and 64 up, both scaled with the owner: at scale 1, an owner at x
    // 100 facing right puts it at 172.
    const float ahead = 72.0f * p->scale[0];
    s->x = int16_t(p->faces_right ? float(p->x) + ahead : float(p->x) - ahead);
    s->y = int16_t(float(p->y) + 64.0f * p->scale[1]);
    fighter_shot_take_look(shot, owner);
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}
// The shot flies until it leaves the view or its life (180 frames) has run out.
void shot_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    // A frozen shot returns before the countdown, so freeze frames cost it neither life nor
    // distance.
    if (hit_hold_freeze_tick(shot)) return;
    // The value before the decrement is tested: the counter goes from 180 down to 1 over 180
    // moving frames, and the next one finds 0 and ends the shot.
    const int16_t life = s->action_timer--;
    if (!stage_object_in_view(shot) || life <= 0) {
        // Moves the shot to the next step of shot_steps, shot_end, with the lower levels back at
        // 0. The rest of this frame still animates and moves it.
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
        s->active = 0;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}
ModuleTableLog shot_end_log{"fighter 29's shot ends", 0};
void shot_end(Object* object) {
    fighter_shot_end_vanishing(object, 9, &shot_end_log);
}
void shot_free(Object* object) {
    // Cleared while the object is still this shot's; after the free below it must not be touched.
    fv(fighter_as_shot(object))->attack_spent = 0;
    obj_free_shot(reinterpret_cast<Shot*>(object));
}
const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    shot_free};
ModuleTableLog shot_log{"fighter 29's shots", 0};

// One routine serves all three kinds, because the shot's number alone selects its animation.
void shot_kind(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

const FighterModuleKind kinds[] = {{214, effect_kind<0>}, {215, effect_kind<1>}, {216, effect_kind<2>},
                                   {217, shot_kind},      {218, shot_kind},      {219, shot_kind}};

} // namespace

// ---------------------------------------------------------------- the slots and spawners

void fighter29_effect_place(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    // Leaves the init step for good. Callers that want a speed or another blend set it after this
    // call, since the lines below put both at their defaults.
    ++o->substate;
    o->graphics = p->graphics;
    o->picture_shown = 0;
    fighter_object_animation(object, owner, o->number);
    o->speed[0] = o->speed[1] = 0;
    place_at_owner(o, p);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->active = 1;
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
    o->blend_source = 4;
    o->blend_destination = 5;
}

Object* fighter29_spawn_effect(Fighter* fighter, uint8_t index) {
    if (index >= EFFECT_INDEXES) return nullptr;
    Object* object = fighter_object_spawn(fighter, effect_kinds[index], uint8_t(index + 5));
    // The item selects the offset in effect_places and is set only on an object that was really
    // made; the caller gets null otherwise.
    if (object) view(object)->item = index;
    return object;
}

Fighter* fighter29_shoot(Fighter* fighter, uint8_t index) {
    if (index >= SHOT_INDEXES) return nullptr;
    return fighter_shot_spawn(fighter, shot_kinds[index], index);
}

void fighter29_setup(Fighter* fighter) {
    fighter_attach_parts_kind196(fighter);
}

void fighter29_command_check(Fighter* fighter) {
    // The first check that succeeds ends the routine, so the order is the priority. Longer motions
    // come before the shorter ones they contain: tried first, the lunge could take the input of
    // super 7, and the arc that of the double shot.
    if (cmd_check_super(fighter, 7, hop_rise_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 8, leap_grab_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 5, double_shot_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 1, hop_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 6, arc_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 4, lunge_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 3, dash_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 10)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter29_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter29_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter29_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter29_throw_steps(Fighter* fighter) {
    fighter_run_ground_or_air_throw(ground_throw, air_throw, &throw_steps_log, &no_air_kick_throw_log,
                                    fighter);
}

void fighter29_intro_pose(Fighter* fighter) {
    // state[3] is the step that next and go change, here the index into the intro's own table.
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter29_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter29_descriptor =
    FIGHTER_DESCRIPTOR(29, fighter29_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter29_module = fighter_module(29, &fighter29_descriptor, kinds);
