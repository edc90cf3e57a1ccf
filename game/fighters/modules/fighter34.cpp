// Fighter 34: a rising attack, a projectile that can fire twice, a fast low hop that stops
// near the opponent, a punch series kept up by presses, a jumping attack, two supers (a burst of
// projectiles; a stepping combination ending in a leap), a top super (a standing barrage of
// eleven hits), the taunt and a rising guard counter; two standing kicks that go on into a second
// attack when they connect and a sliding crouching heavy kick; a punch throw and a held kick
// throw, intros by opponent, and six object kinds: the shots (240-243) and the trails and
// flashes that follow them or the fighter (238, 239). Its slot 0 is fighter15_setup.
#include "game/fighters/modules/fighter34.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The four shot kinds must stay consecutive, because followed_shot accepts a record whose routine
// lies between TRAVELLING_SHOT_KIND and BARRAGE_KIND. SHOT_VARIANTS is the length of shot_kinds.
// EFFECT_VARIANTS is one more than the rows of effect_variants, since variants 5 and 6 share a
// row.
enum : uint32_t {
    EFFECT_KIND = 238,
    FLASH_KIND = 239,
    TRAVELLING_SHOT_KIND = 240,
    BLAST_KIND = 241,
    MANY_HITS_KIND = 242,
    BARRAGE_KIND = 243,
    WIN_ANIMATIONS = 44,
    SHOT_VARIANTS = 12,
    EFFECT_VARIANTS = 7,
};

ModuleTableLog strength_log{"fighter 34's strengths", 0};

// The result indexes the three-row tables below without a further check (rise_launch, hop_launch,
// series_waits and others), so it has to stay within 0-2.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data

const uint16_t list_a[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_b[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_c[] = {DOWN_BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t list_d[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_e[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_f[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK,
                           PUNCHES};
const uint16_t list_g[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// Any punch pressed five times, each within 16 frames of the last (second counter: 14).
const uint16_t list_h[] = {PUNCHES, 16, 4, 14, 4};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 44, 58};
const uint16_t stand_kick_reach[] = {48, 48, 56};
// Rows are by strength, columns speed_x and speed_y. With rise_start's accel_x of -0x8000 the
// forward speed is used up after 8, 12 or 16 additions (0x40000 / 0x8000 = 8), and that moment
// ends the climb.
const int32_t rise_launch[][2] = {{0x40000, 0x50000}, {0x60000, 0x70000}, {0x80000, 0x90000}};
// Columns are speed_x and speed_y. The hop stays low because speed_y is small against its accel_y
// of -0x1000: a light hop's 0xA000 is spent after 10 additions, a heavy one's 0x10000 after 16.
const int32_t hop_launch[][2] = {{0x70000, 0xA000}, {0x80000, 0xB000}, {0x90000, 0x10000}};
// Columns are speed_x and speed_y of the leap that ends move 4. combo_blows pairs them with an
// accel_x of -0x8000, so the forward part lasts 10, 13 or 16 additions by strength.
const int32_t leap_launch[][2] = {{0x50000, 0x60000}, {0x68000, 0x78000}, {0x80000, 0x90000}};
const int32_t series_start[][2] = {{0, 0}, {0x54000, -0x6000}, {0x84000, -0x8000}}; // speed_x, accel_x
// Frames without a press that the series waits before it ends, by the last blow's strength. A
// stronger blow leaves less time for the next press.
const int16_t series_waits[] = {16, 14, 12};
const uint16_t series_buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
const int32_t jump_launch[][3] = {{0x40000, 0x6C000, -0x7000},
                                  {0x50000, 0x70000, -0x8000},
                                  {0x60000, 0x78000, -0x8000}}; // speed_x, speed_y, accel_y
// Sixteen entries for a draw masked with 15: variants 1 and 2 come up five times each and variant
// 3 six times. Variant 0 is not in the draw; intro_choose gives it against fighter 33.
const uint8_t intro_variants[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 3, 2, 3};
const int16_t intro_waits[] = {180, 78, 156};
const uint8_t intro_voices[] = {57, 56, 59};
// Indexed by win_pose_draw and added to WIN_ANIMATIONS, which gives animations 44-49. Over sixteen
// draws the values 0-3 appear three times each, 4 and 5 twice each.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
// Indexed by the variant given to fighter34_spawn_projectile, which the shot keeps as its number.
// Move 1 makes 0 and 7, the burst 1-3 and then 4-6, the stepping combination 8 and 9, the barrage
// 11.
const uint16_t shot_kinds[SHOT_VARIANTS] = {240, 241, 241, 241, 242, 242, 242, 240, 240, 240, 240, 243};
const int32_t travelling_speeds[] = {0x30000, 0x40000, 0x50000};
const int16_t travelling_lives[] = {32, 32, 240};
const int32_t many_hits_speeds[] = {0, 0x14000, 0x30000};
ModuleTableLog reach_log{"fighter 34's normals' reach", 0};
ModuleTableLog intro_variants_log{"fighter 34's intro variants", 0};
ModuleTableLog win_animations_log{"fighter 34's win animations", 0};
ModuleTableLog shot_variants_log{"fighter 34's shot variants", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const int far = f->distance >= fighter_table_value(stand_punch_reach, f->attack_strength, &reach_log);
    fighter_start_attack(fighter, 2 * strength(fighter) + (far ? 1 : 0));
}

// Animations run from 6 in near and far pairs. A medium kick, near or far, goes to step 3 and a
// far heavy kick to step 2, where a connected hit leads into a second attack. Light kicks and the
// near heavy kick stay on the plain attack step.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Keeps the unchecked index into stand_kick_reach below within its three entries.
    if (f->attack_strength > 2) return;
    const int far = f->distance >= stand_kick_reach[f->attack_strength];
    fighter_start_attack(fighter, 6 + 2 * f->attack_strength + (far ? 1 : 0));
    if (f->attack_strength == 1)
        go(fighter, 3);
    else if (f->attack_strength == 2 && far)
        go(fighter, 2);
}

// The connected kick's second attack at a cue.
template <uint32_t SECOND> void kick_follow_up(Fighter* fighter) {
    if (!fighter_attack_step_runs(fighter)) return;
    FighterView* f = fv(fighter);
    // The cue is left standing when nothing has connected, so a hit that lands while the cue is
    // still up can start the second attack. Once it starts, the cue is cleared so that the same
    // one does not start it again on the next frame.
    if (!f->frame_cue || !f->connected) return;
    anim_set_fighter(fighter, 3, SECOND);
    f->frame_cue = 0;
}

void crouch_punch_choice(Fighter* fighter) {
    next(fighter);
    const uint8_t s = fv(fighter)->attack_strength;
    fighter_start_attack(fighter, s == 0 ? 12 : s == 1 ? 13 : 14);
}

// Light and medium kicks use animations 15 and 16 and the plain attack step. A higher strength
// starts 17 and goes to step 2, with a forward speed that slide_kick_step spends.
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength < 2) {
        fighter_start_attack(fighter, 15 + f->attack_strength);
        return;
    }
    fighter_start_attack(fighter, 17);
    go(fighter, 2);
    // The speed is kept as for facing right and turned by the facing when it is applied, so it is
    // positive on both sides. At -0x6000 a time, 0x80000 stays above zero for 21 additions and
    // drops below on the 22nd.
    f->speed_x = 0x80000;
    f->accel_x = -0x6000;
    effect_dash_dust(fighter, f->faces_right);
}

void slide_kick_step(Fighter* fighter) {
    if (!fighter_attack_step_runs(fighter)) return;
    // The slide moves on cued frames alone, so the animation decides when it runs. The test for a
    // positive speed stops it before the deceleration turns the speed around and draws the fighter
    // backwards.
    if (fighter_frame_cued(fighter) && fv(fighter)->speed_x > 0) fighter_move_x_facing(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, kick_follow_up<30>,
                                           kick_follow_up<31>};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, slide_kick_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 34's ground attacks", 0};

// ---------------------------------------------------------------- moves 0 and 9: rising attacks

// The rising attacks keep their speeds for facing right and move by the facing.
void rise_start(Fighter* fighter) { // move 0
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    f->speed_x = rise_launch[s][0];
    f->speed_y = rise_launch[s][1];
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 5 + s);
}

// Waits for the animation's cue to drop, not to rise: the fighter stays on the ground while
// frame_cue is set and is marked airborne on the frame it clears. The guard counter (move 9) uses
// this step too.
void rise_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
}

// The climb lasts until the forward speed is used up. A cue holds the animation on its frame
// meanwhile; clearing it at the end lets the same frame's step below move the animation on into
// the fall.
void rise_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (f->speed_x <= 0) {
        next(fighter);
        f->frame_cue = 0;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}

// The rising attacks' landing; 1 when it landed (the frame's step follows).
int rise_landed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return 0;
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    // Set just before the animation step so that the frame held during the fall gives way on the
    // landing frame itself.
    f->frame_timer = 1;
    anim_step_fighter(fighter);
    return 1;
}

void rise_fall(Fighter* fighter) {
    // Landing has already stepped the animation, so returning here keeps it from being stepped
    // twice in one frame.
    if (rise_landed(fighter)) return;
    const FighterView* f = fv(fighter);
    // While the fighter still goes up, or a cue is set, the frame is held; the falling frames play
    // only once speed_y is negative.
    if (!f->frame_cue && f->speed_y < 0) anim_step_fighter(fighter);
}

// The guard counter takes fixed speeds instead of a row by strength, and gains no meter. Its
// 0x60000 of forward speed is used up after 12 additions of -0x8000, the same as a medium rising
// attack.
void counter_start(Fighter* fighter) { // move 9
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = 0x60000;
    f->speed_y = 0x70000;
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    anim_set_fighter(fighter, 2, 51);
}

// Unlike rise_climb, this leaves the animation alone until the forward speed is gone and then
// steps it once. counter_fall does not step it either, so that frame is held down to the landing.
void counter_climb(Fighter* fighter) {
    fighter_move_facing(fighter);
    if (fv(fighter)->speed_x > 0) return;
    next(fighter);
    anim_step_fighter(fighter);
}

void counter_fall(Fighter* fighter) {
    rise_landed(fighter);
}

// ---------------------------------------------------------------- move 1: the projectile

void shot_fire(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        const uint8_t variant = f->frame_cue == 2 ? 7 : 0;
        f->frame_cue = 0;
        fighter34_spawn_projectile(fighter, variant);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 2: the low hop

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->airborne = 1;
    f->counts_as_crouching = 1;
    effect_jump_dust(fighter);
    f->accel_x = 0;
    f->accel_y = -0x1000;
    f->speed_x = hop_launch[s][0];
    f->speed_y = hop_launch[s][1];
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 8 + s);
}

void hop_take_off(Fighter* fighter) {
    if (!fighter_frame_cued(fighter)) {
        next(fighter);
        fv(fighter)->airborne = 1;
    }
    anim_step_fighter(fighter);
}

// The hop's landing into animation (2, 15 + strength) at step; 1 when it landed.
int hop_landed(Fighter* fighter, uint8_t step) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return 0;
    go(fighter, step);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 15 + strength(fighter));
    return 1;
}

// The hop's animation holds until the fighter is within 112 pixels of its opponent.
void hop_close_in(Fighter* fighter) {
    // A hop that comes down before it gets near goes straight to step 4 and skips hop_fall;
    // returning here leaves its landing animation as it was just set.
    if (hop_landed(fighter, 4)) return;
    const int gap = int(fv(fighter)->x) - int(fv(fighter_other(fighter))->x);
    // The gap is measured in either direction, so the sides do not matter. With the fighter at 500
    // and the opponent at 380 the gap is 120 and the frame is held; at 390 it is 110 and the
    // animation goes on.
    if ((gap < 0 ? -gap : gap) >= 112) return;
    next(fighter);
    anim_step_fighter(fighter);
}

void hop_fall(Fighter* fighter) {
    hop_landed(fighter, 4);
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 3: the burst

void flash_at_mark(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 0, 58);
}

void flash_end_short(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_short);
}

// Cue 1 gives variants 1-3 (kind 241) and a later cue value 4-6 (kind 242), by strength: a medium
// burst makes 2 on cue 1 and 5 on cue 2. The end of the animation is tested first, so nothing is
// fired on that frame.
void burst_fire(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->animation_flags != 0 || !f->frame_cue) return;
    const uint8_t variant = uint8_t((f->frame_cue == 1 ? 1 : 4) + strength(fighter));
    f->frame_cue = 0;
    fighter34_spawn_projectile(fighter, variant);
}

// ---------------------------------------------------------------- move 4: the stepping combination

void combo_flash(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    next(fighter);
    fv(fighter)->super_flash = 1;
    effect_super_flash(fighter, -48, 48);
}

// Ends the super flash when the cue drops and prepares the walk: action_timer holds the number of
// steps to take, 1, 2 or 3 by strength, and speed_x is already turned toward the facing.
void combo_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    f->action_timer = int16_t(strength(fighter) + 1);
    f->accel_x = 0;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x28000);
}

// A cue of 1 marks the end of one step; the other frames carry the fighter forward. For a medium
// super action_timer starts at 2: the first cue leaves 1 and walks on, the second leaves 0 and
// starts animation 38.
void combo_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) {
        fighter_move_x(fighter);
        return;
    }
    f->frame_cue = 0;
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 37 + strength(fighter));
}

// The frame's mark is the distance to nudge forward, and a cue fires variant 9 (cue 2) or 8. When
// the blows end, the leap's speeds are set for facing right, since combo_rise and combo_fall move
// by the facing.
void combo_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) fighter_nudge_forward(fighter, f->frame_mark);
    if (f->frame_cue) {
        const uint8_t variant = f->frame_cue == 2 ? 9 : 8;
        f->frame_cue = 0;
        fighter34_spawn_projectile(fighter, variant);
    }
    if (!fighter_animation_ended(fighter)) return;
    const uint32_t s = strength(fighter);
    next(fighter);
    // The fighter counts as airborne from here, although combo_take_off still waits for the cue to
    // drop before any movement starts.
    f->airborne = 1;
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    f->speed_x = leap_launch[s][0];
    f->speed_y = leap_launch[s][1];
    anim_set_fighter(fighter, 2, 43 + s);
}

void combo_take_off(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) return;
    next(fighter);
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
}

void combo_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (f->speed_x > 0) return;
    next(fighter);
    // Clearing both the horizontal speed and its deceleration makes combo_fall go straight down.
    // With accel_x left at -0x8000 the fighter would drift backwards as it fell.
    f->speed_x = f->accel_x = 0;
    anim_set_fighter(fighter, 2, 46 + strength(fighter));
    // The opponent's count starts again from 0 for the falling part of the super, whatever the
    // blows and the rise have added to it.
    fv(fighter_other(fighter))->juggle_count = 0;
}

void combo_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        fighter34_spawn_effect(fighter, 4, 0);
    }
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->attacking = 0;
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 53);
}

// ---------------------------------------------------------------- moves 5 and 6

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 14);
}

// A light series starts on the spot. Medium and heavy ones slide in until the speed is used up:
// 0x54000 at -0x6000 takes 14 additions, 0x84000 at -0x8000 takes 17.
void series_start_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    f->speed_x = series_start[s][0];
    f->accel_x = series_start[s][1];
    anim_set_fighter(fighter, 2, 25 + s);
}

// Sets up what series_blows reads: the button of the last blow, the frames left to press again, no
// press waiting, and six presses to spend. The values have to be in place before the step changes
// hands.
void series_first_blow(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    const uint32_t s = strength(fighter);
    next(fighter);
    f->volley_button = series_buttons[s];
    f->action_timer = series_waits[s];
    f->volley_again = 0;
    f->volley_presses = 6;
}

// The blow for a punch word: 0-2 for light, medium and heavy punch, 3 for any other word.
uint32_t series_blow(uint16_t punch) {
    return punch == LIGHT_PUNCH ? 0 : punch == MEDIUM_PUNCH ? 1 : punch == HEAVY_PUNCH ? 2 : 3;
}

// A press is stored in volley_again and used when the current blow's animation ends, so pressing
// early does not cut a blow short. A follow-up spends one of the six presses, and with none left
// new presses are no longer taken. The series ends after a run of frames without one.
void series_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->speed_x > 0)
        fighter_move_x_facing(fighter);
    else
        fighter_stop_x(fighter);
    uint16_t press;
    if (fighter_is_human(fighter))
        press = fighter_pressed_by_position(fighter) & PUNCHES;
    else
        press = (matchobj_random() & 31) < f->level ? HEAVY_PUNCH : 0;
    // Drops the press once the opponent's health is below zero, so the timer runs down and the
    // series comes to its end.
    if (fv(fighter_other(fighter))->health < 0) press = 0;
    f->volley_pressed = press;
    if (!press) {
        // The timer is tested before it is lowered: with a light blow's 16, sixteen frames without
        // a press bring it to 0 and the seventeenth ends the series. The ending animation, 31-33,
        // follows the last button.
        if (f->action_timer <= 0) {
            next(fighter);
            const uint32_t blow = series_blow(f->volley_button);
            if (blow < 3) anim_set_fighter(fighter, 2, 31 + blow);
            return;
        }
        --f->action_timer;
    } else if (f->volley_presses) {
        const uint32_t blow = series_blow(press);
        if (blow < 3) f->action_timer = series_waits[blow]; // two punches keep the timer
        f->volley_again = 1;
        f->volley_button = press;
    }
    if (!fighter_animation_ended(fighter) || !f->volley_again) return;
    f->volley_again = 0;
    if (f->volley_presses) --f->volley_presses;
    // Light, medium and heavy follow-ups are animations 28, 29 and 30. volley_button holds the
    // latest press, so of two presses during one blow the later decides.
    const uint32_t blow = series_blow(f->volley_button);
    if (blow < 3) anim_set_fighter(fighter, 2, 28 + blow);
}

void series_end(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 7: the jumping attack

void jump_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    const uint32_t s = strength(fighter);
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    effect_jump_dust(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, jump_launch[s][0]);
    f->speed_y = jump_launch[s][1];
    f->accel_y = jump_launch[s][2];
    f->accel_x = 0;
}

void jump_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // The landing is handled before the animation step and returns, so the landing animation
    // starts from its first frame and no flash is made on the floor.
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        anim_set_fighter(fighter, 2, 22 + strength(fighter));
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    f->frame_cue = 0;
    fighter34_spawn_effect(fighter, 4, 0);
}

// ---------------------------------------------------------------- move 8: the barrage

void barrage_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 49);
}

void barrage_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
    f->invulnerable_time = uint8_t(f->invulnerable_time + 4);
}

// Stays in this step until cue 1. Cue 2 makes the flash and may come before it; cue 1 fires the
// shot, starts the 88 frames that barrage_hold counts and moves on.
void barrage_fire(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        f->frame_cue = 0;
        f->action_timer = 88;
        fighter34_spawn_projectile(fighter, 11);
    } else if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter34_spawn_flash(fighter, 0);
    }
}

// The barrage's shot, when the fighter's Fighter.projectile names a live shot.
Fighter* live_projectile(Fighter* fighter) {
    void* named = fv(fighter)->projectile;
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); named && s; s = s->next)
        if (s == named) return reinterpret_cast<Fighter*>(s);
    return nullptr;
}

// At least 88 frames, and on until the shot has ended; held while the shot is in a hit freeze.
// With no shot made (the pool was full) nothing is waited for but the frames.
void barrage_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const Fighter* shot = live_projectile(fighter);
    if (shot && view(shot)->hold_freeze) return;
    anim_step_fighter(fighter);
    if (--f->action_timer > 0 || live_projectile(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 50);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rise_start, rise_take_off, rise_climb, rise_fall, fighter_step_then_stand};
const FighterRoutine move1[] = {fighter_start_special_step<2, &strength_log>, shot_fire};
const FighterRoutine move2[] = {hop_start, hop_take_off, hop_close_in, hop_fall, fighter_step_then_stand};
const FighterRoutine move3[] = {fighter_start_super_step<11, &strength_log>, flash_at_mark, flash_end_short,
                                burst_fire};
const FighterRoutine move4[] = {fighter_start_super_step<34, &strength_log>,
                                combo_flash,
                                combo_flash_end,
                                combo_steps,
                                combo_blows,
                                combo_take_off,
                                combo_rise,
                                combo_fall,
                                fighter_step_then_stand};
const FighterRoutine move5[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine move6[] = {series_start_step, series_first_blow, series_blows, series_end};
const FighterRoutine move7[] = {fighter_start_special_step<19, &strength_log>, jump_take_off, jump_flight,
                                fighter_step_then_stand};
const FighterRoutine move8[] = {barrage_start, flash_at_mark, barrage_flash_end,
                                barrage_fire,  barrage_hold,  fighter_step_then_stand};
const FighterRoutine move9[] = {counter_start, rise_take_off, counter_climb, counter_fall,
                                fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 34", 0, 0};
// The position is the move number that fighter34_command_check starts and cpu_ready is indexed by,
// so the three must be changed together.
const FighterMove moves[] = {
    fighter_move(move0), fighter_move(move1), fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5), fighter_move(move6), fighter_move(move7), fighter_move(move8), fighter_move(move9)};

// ---------------------------------------------------------------- throws

void punch_throw_begin(Fighter* fighter) {
    next(fighter);
    fv(fighter)->faces_right ^= 1;
    anim_set_fighter(fighter, 2, 0);
}

void punch_throw_grab(Fighter* fighter) {
    if (!fighter_frame_cued(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 21);
}

// A cue is one hit of the hold. action_timer tells the first (hit 33) from the later ones (34),
// and action_timer_2 records that the hold has run out. The throw then still waits for the next
// hit before it ends, unless a hit leaves the victim with no health.
void kick_throw_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* victim = fighter_other(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        effect_hit_sparks_light(fighter, -80, 64);
        if (f->action_timer == 0) {
            f->action_timer = 1;
            throw_hit_no_meter(fighter, 33);
        } else {
            throw_hit_no_meter(fighter, 34);
        }
        if (fv(victim)->health <= 0 || f->action_timer_2) {
            next(fighter);
            anim_set_fighter(fighter, 2, 18);
            return;
        }
    }
    throw_hold_mash_animate(fighter);
    // The hold is not counted until the first hit has set action_timer, so it cannot run out
    // before the victim has been hit.
    if (f->action_timer && throw_hold_tick(fighter, victim)) f->action_timer_2 = 1;
}

// Clears both markers before the first call of kick_throw_hits; values left from another move
// would make the first hit count as a later one or end the hold at once. That call is made in the
// same frame, so the hold starts without delay.
void kick_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = f->action_timer_2 = 0;
    f->wait_timer = 180;
    anim_set_fighter(fighter, 2, 1);
    kick_throw_hits(fighter);
}

void kick_throw_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        throw_grab(fighter, 22);
        effect_hit_sparks_light(fighter, -103, 70);
    }
    if (!fighter_animation_ended(fighter)) return;
    fighter_nudge_forward(fighter, 32);
    fighter_return_to_stand(fighter);
}

const FighterRoutine punch_throw[] = {punch_throw_begin, punch_throw_grab, fighter_end_turn_then_stand};
const FighterRoutine kick_throw[] = {kick_throw_begin, kick_throw_hits, kick_throw_end};
ModuleTableLog throws_log{"fighter 34's throws", 0};
ModuleTableLog throw_steps_log{"fighter 34's throw steps", 0};

// ---------------------------------------------------------------- intros and win

void intro_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fv(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
    fv(fighter)->item = 0;
}

// Opponents 33, 9 and 29 are looked at before the winner side, so their intros play even for the
// side that won. Against others the winner side stands at once and the other side draws a variant,
// kept in item for the later steps.
void intro_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    uint8_t variant;
    switch (fv(fighter_other(fighter))->character) {
    case 33:
        variant = 0;
        break;
    case 9:
    case 29:
        variant = 2;
        break;
    default:
        if (game_state_view()->winner_side == int8_t(f->side)) {
            fighter_return_to_stand(fighter);
            return;
        }
        variant = intro_variants[matchobj_random() & 15];
        break;
    }
    f->item = variant;
    next(fighter);
    anim_set_fighter(fighter, 0, variant < 3 ? 81 : 36);
}

void intro_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    // Variant 3 has no voice and no wait and goes straight to intro_end. Leaving here also keeps
    // it away from intro_waits and intro_voices, which have three entries.
    if (f->item >= 3) {
        go(fighter, 3);
        return;
    }
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    f->action_timer = fighter_table_value(intro_waits, f->item, &intro_variants_log);
    gsnd_fighter_sound(fighter, fighter_table_value(intro_voices, f->item, &intro_variants_log));
}

void intro_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 82);
}

const FighterRoutine intro_steps[] = {intro_choose, intro_voice, intro_wait, intro_end};

void wave_start(Fighter* fighter) { // against fighter 20
    next(fighter);
    anim_set_fighter(fighter, 0, 80);
}

// Cue 1 makes a pair of effects with items 0 and 1, another cue a pair with 128 and 129. wave_init
// reads bit 0 as the second look and bit 7 as the longer life. The cue is cleared so that a pair
// is made once.
void wave_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        go(fighter, 4);
        anim_set_fighter(fighter, 0, 36);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    const uint8_t items = f->frame_cue == 1 ? 0 : 128;
    fighter34_spawn_effect(fighter, 3, items);
    fighter34_spawn_effect(fighter, 3, uint8_t(items + 1));
    f->frame_cue = 0;
}

// The two empty entries are not reached: wave_start goes to step 1 and wave_step jumps from there
// to 4.
const FighterRoutine intro_against_20[] = {wave_start, wave_step, nullptr, nullptr, intro_end};
ModuleTableLog intro_steps_log{"fighter 34's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS + fighter_table_value(win_pose_animations, fv(fighter)->win_pose_draw,
                                                          &win_animations_log));
}

ModuleTableLog win_steps_log{"fighter 34's win pose", 0};

// ---------------------------------------------------------------- kinds 240-243: the shots

ModuleTableLog shot_steps_log{"fighter 34's shots", 0};
ModuleTableLog shot_end_log{"fighter 34's shot end", 0};

// The trail is owned by the fighter, so it can outlive the shot, and namer ties it to the shot it
// follows. With no object made the result is null and the shot flies without that trail.
Object* shot_trail(Fighter* shot, uint8_t variant) {
    Object* trail = fighter34_spawn_effect(fighter_shot_owner(shot), variant, 0);
    if (trail) view(trail)->namer = shot;
    return trail;
}

// What every shot's init ends with.
void shot_finish(Fighter* shot, Fighter* parent) {
    FighterView* s = fv(shot);
    s->y_fixed = fv(parent)->y_fixed;
    s->speed_y = 0;
    fighter_shot_take_look(shot, parent);
    if (!s->faces_right) s->speed_x = -s->speed_x;
    s->active = 1;
    const uint8_t reach[] = {16, 16, 32, 32};
    memcpy(s->view_reach, reach, sizeof reach);
    s->blend_source = 4;
    s->blend_destination = 1;
}

// x ahead of the parent by pixels x its scale, toward its facing.
void shot_ahead(Fighter* shot, Fighter* parent, float pixels) {
    const FighterView* p = fv(parent);
    const int32_t dx = fighter_scaled_pixels(pixels, p->scale[0]);
    fv(shot)->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? dx : -dx);
}

void travelling_init(Object* object) { // kind 240
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    const uint32_t st = strength(shot);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    s->health = 0;
    hit_select_box_set_row(shot, 0);
    const uint8_t v = s->number;
    // Number 10 has to be tested before the range from 8 up. Number 9 from a medium super gives
    // 12; numbers 0 and 7 give 0, 1 or 9 by strength.
    fighter_shot_animation(shot, parent, v == 10 ? 0 : v >= 8 ? 11 + st : st == 2 ? 9 : st);
    s->speed_x = travelling_speeds[st];
    s->action_timer = travelling_lives[st];
    shot_ahead(shot, parent, 64.0f);
    shot_finish(shot, parent);
    shot_trail(shot, 0);
    shot_trail(shot, 2);
}

void blast_init(Object* object) { // kind 241
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    const uint32_t st = strength(shot);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = 0;
    hit_select_box_set_row(shot, int32_t(st + 1));
    fighter_shot_animation(shot, parent, 3 + st);
    s->speed_x = 0;
    s->action_timer = 20;
    shot_ahead(shot, parent, 80.0f);
    shot_finish(shot, parent);
    shot_trail(shot, 0);
    shot_trail(shot, 2);
}

// Health is the shot's count of hits, 2, 3 or 4 by strength, and the box rows 4-6 follow the
// blasts' 1-3. A light one has speed 0 and stays where it was made; the stronger ones move
// forward.
void many_hits_init(Object* object) { // kind 242
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    const uint32_t st = strength(shot);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = int16_t(st + 2);
    s->health_shown = s->health;
    hit_select_box_set_row(shot, int32_t(st + 4));
    fighter_shot_animation(shot, parent, 6 + st);
    s->speed_x = many_hits_speeds[st];
    s->action_timer = 60;
    shot_ahead(shot, parent, 96.0f);
    shot_finish(shot, parent);
    shot_trail(shot, 1);
}

void barrage_init(Object* object) { // kind 243
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = 11;
    s->health_shown = 11;
    hit_select_box_set_row(shot, 7);
    s->x_fixed =
        fighter_fixed_add(fv(parent)->x_fixed, fighter_toward_facing(fv(parent)->faces_right, 0x10000));
    s->speed_x = 0;
    s->action_timer = 60;
    // Replaces the order of one below the fighter that fighter34_spawn_projectile gave it. Its two
    // trails go one above and one below the fighter's order.
    s->draw_group = fv(parent)->draw_group;
    s->draw_order = fv(parent)->draw_order;
    fighter_shot_animation(shot, parent, 14);
    shot_finish(shot, parent);
    shot_trail(shot, 5);
    shot_trail(shot, 6);
}

void travelling_main(Object* object) { // kinds 240 and 241
    Fighter* shot = fighter_as_shot(object);
    if (hit_hold_freeze_tick(shot)) return;
    fighter_shot_fly(shot);
}

void many_hits_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    if (hit_hold_freeze_tick(shot)) return;
    // The call in which the rearm reports that it handled the frame skips the flight, so the shot
    // neither moves nor has its life counted by fighter_shot_fly.
    if (fighter_shot_rearm(shot, 3, fv(shot)->number)) return;
    fighter_shot_fly(shot);
}

void barrage_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fv(fighter_shot_owner(shot))->special_move_flag) { // the fighter was hit: the barrage ends
        // Goes from the main step to shot_end. The lower levels are set to 0, which makes shot_end
        // see its first frame and tell the trails.
        fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
        return;
    }
    if (fighter_shot_rearm(shot, 4, 7)) return;
    fighter_shot_fly(shot);
}

// The trails that follow a shot are told at its end: each forgets it (and a trail of variant 1
// of a shot that never connected lingers at most 20 frames), so that none follows the record
// once another shot takes it.
void shot_tell_trails(Fighter* shot) {
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    // The count bounds the walk to the size of the object pool, so a damaged list cannot keep it
    // going for ever.
    int seen = 0;
    for (Object* o = lists->first[0]; o && seen < int(OBJECT_COUNT); o = view(o)->next, ++seen) {
        ObjectView* t = view(o);
        if (t->routine != EFFECT_KIND || t->namer != shot) continue;
        t->namer = nullptr;
        if (t->number == 1 && !fv(shot)->connected && t->timer > 20) t->timer = 20;
    }
}

void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    if (hit_hold_freeze_tick(shot)) return;
    // The trails are told on the first frame of the end, while the record still belongs to this
    // shot. This comes before fighter_shot_end_vanishing, which takes the shot through the rest of
    // its end.
    if (fv(shot)->state[1] == 0) shot_tell_trails(shot);
    fighter_shot_end_vanishing(object, 10, &shot_end_log);
}

const ObjectStepTable travelling_steps = {travelling_init, travelling_main, shot_end, obj_step_free_shot};
const ObjectStepTable blast_steps = {blast_init, travelling_main, shot_end, obj_step_free_shot};
const ObjectStepTable many_hits_steps = {many_hits_init, many_hits_main, shot_end, obj_step_free_shot};
const ObjectStepTable barrage_steps = {barrage_init, barrage_main, shot_end, obj_step_free_shot};

template <const ObjectStepTable* STEPS> void shot_kind(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    obj_run_step_table(STEPS, object, &shot_steps_log);
}

// ---------------------------------------------------------------- kind 238: trails and flashes

ModuleTableLog effect_log{"fighter 34's effects", 0};
ModuleTableLog effect_variants_log{"fighter 34's effect variants", 0};

// The shot a trail follows while it is a live shot of kinds 240-243; null once it has ended.
Fighter* followed_shot(Object* trail) {
    void* named = view(trail)->namer;
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); named && s; s = s->next) {
        if (s != named) continue;
        const uint32_t kind = view(reinterpret_cast<Fighter*>(s))->routine;
        return kind >= TRAVELLING_SHOT_KIND && kind <= BARRAGE_KIND ? reinterpret_cast<Fighter*>(s) : nullptr;
    }
    return nullptr;
}

// Whether the followed shot has ended (routine level 0 at its end), or is no longer one.
int followed_shot_ended(Object* trail) {
    const Fighter* shot = followed_shot(trail);
    return !shot || view(shot)->state[0] >= 2;
}

// Every init: level 0 + 1, stage 0, shown, the parent's graphics, look, palette and object
// animation n, blend 4 and 1.
void effect_start(Object* object, uint32_t n) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    const uint8_t faces_right = o->faces_right;
    fighter_object_start(object, parent, n, 1);
    o->faces_right = faces_right; // the variant sets its own facing
    o->stage = 0;
    o->active = 1;
}

void take_shot_place(Object* object, const Fighter* shot) {
    ObjectView* o = view(object);
    const FighterView* s = view(shot);
    o->place_x = uint32_t(s->x_fixed);
    o->place_y = uint32_t(s->y_fixed);
    o->depth_fixed = s->depth_fixed;
}

// colour[0] falls from near 1 to 0 as timer / second_timer. With both at 10 the first frame gives
// 9/10 = 0.9, the ninth 0.1, and the tenth frees the object. The caller must not touch the object
// after that.
void fade(Object* object) {
    ObjectView* o = view(object);
    if (--o->timer <= 0) {
        obj_free(object);
        return;
    }
    anim_step_object(object);
    o->draw_flags |= 0x20u;
    o->colour[0] = o->second_timer > 0 ? float(o->timer) / float(o->second_timer) : 0.0f;
}

// A second_timer of -1 means that the fade has not begun. The object plays on until its timer runs
// out, then both timers become 16 and later calls fade it.
void wait_then_fade(Object* object) {
    ObjectView* o = view(object);
    if (o->second_timer != -1) {
        fade(object);
        return;
    }
    anim_step_object(object);
    if (--o->timer > 0) return;
    o->timer = 16;
    o->second_timer = 16;
}

void trail_init(Object* object) { // variant 0
    ObjectView* o = view(object);
    o->faces_right = fv(fighter_object_owner(object))->faces_right;
    effect_start(object, 6);
    if (const Fighter* shot = followed_shot(object)) take_shot_place(object, shot);
    o->timer = o->second_timer = 10;
}

// The timer is left at its 10 while the shot lives, so the fade starts from full once the shot
// ends. With the shot gone the trail fades at its last place.
void trail_main(Object* object) {
    const Fighter* shot = followed_shot(object);
    if (shot) take_shot_place(object, shot);
    anim_step_object(object);
    if (followed_shot_ended(object)) ++view(object)->substate;
}

void glow_main(Object* object) { // variant 1
    ObjectView* o = view(object);
    const Fighter* shot = followed_shot(object);
    if (shot) take_shot_place(object, shot);
    // The glow is frozen together with its shot, life included. Without a shot there is nothing to
    // freeze with and it runs on.
    if (!shot || !view(shot)->hold_freeze) {
        anim_step_object(object);
        if (o->timer > 0) --o->timer;
    }
    if (!followed_shot_ended(object)) return;
    // A shot that ends without connecting has its glow cut short: 45 frames left become 20, while
    // 12 stay 12. When the shot is already gone, shot_tell_trails has made the same cut.
    if (shot && !view(shot)->connected && o->timer > 20) o->timer = 20;
    ++o->substate;
}

void glow_init(Object* object) {
    ObjectView* o = view(object);
    effect_start(object, 7);
    if (const Fighter* shot = followed_shot(object)) take_shot_place(object, shot);
    o->timer = 60;
    o->second_timer = -1;
    glow_main(object);
}

void behind_main(Object* object) { // variant 2
    ObjectView* o = view(object);
    if (const Fighter* shot = followed_shot(object)) {
        take_shot_place(object, shot);
        // Starts from the shot's own place on each call, so the offset of 8 scaled pixels behind
        // does not add up from frame to frame.
        const int32_t dx = fighter_scaled_pixels(8.0f, o->scale[0]);
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->faces_right ? -dx : dx));
    }
    anim_step_object(object);
    if (followed_shot_ended(object)) ++o->substate;
}

void behind_init(Object* object) {
    ObjectView* o = view(object);
    o->faces_right = fv(fighter_object_owner(object))->faces_right;
    effect_start(object, 8);
    o->timer = o->second_timer = 10;
    behind_main(object);
}

// Keeps its speed in the fighter view of the same record, as ObjectView is not used for it here.
// wave_init calls this once itself, so an object with a timer of 16 makes its first move on the
// frame it starts.
void wave_main(Object* object) { // variant 3
    ObjectView* o = view(object);
    FighterView* w = view(fighter_as_shot(object));
    anim_step_object(object);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), w->speed_x));
    if (--o->timer > 0) return;
    ++o->substate;
    o->timer = o->second_timer;
}

void wave_init(Object* object) {
    ObjectView* o = view(object);
    FighterView* w = view(fighter_as_shot(object));
    Fighter* parent = fighter_object_owner(object);
    const FighterView* p = fv(parent);
    // Item 129 sets both bits: animation 8 at 56 pixels, with 28 moves before the fade. Item 0
    // gives animation 6 at 64 pixels and 16 moves.
    const int second_look = o->item & 1;
    effect_start(object, second_look ? 8 : 6);
    const int32_t dx = fighter_scaled_pixels(second_look ? 56.0f : 64.0f, p->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(p->x_fixed, p->faces_right ? dx : -dx));
    o->place_y = uint32_t(p->y_fixed);
    o->depth_fixed = p->depth_fixed;
    w->speed_x = fighter_toward_facing(p->faces_right, 0x30000);
    o->second_timer = 10;
    o->timer = (o->item & 0x80) ? 28 : 16;
    wave_main(object);
}

// The flash lives no longer than the move that made it: it is freed at the end of its animation or
// as soon as the fighter's levels are neither (0, 7) nor (0, 8). It holds its frame while the
// fighter is frozen.
void move_flash_main(Object* object) { // variant 4
    Fighter* parent = fighter_object_owner(object);
    const FighterView* p = fv(parent);
    const int in_move = fighter_levels_are(parent, 0, 7) || fighter_levels_are(parent, 0, 8);
    if (fighter_object_animation_ended(object) || !in_move) {
        obj_free(object);
        return;
    }
    if (!p->hit_freeze && !p->hold_freeze) anim_step_object(object);
}

void move_flash_init(Object* object) {
    ObjectView* o = view(object);
    o->faces_right = fv(fighter_object_owner(object))->faces_right;
    effect_start(object, 9);
    move_flash_main(object);
}

void barrage_trail_main(Object* object) { // variants 5 and 6
    ObjectView* o = view(object);
    if (fv(fighter_object_owner(object))->special_move_flag) {
        ++o->substate;
        // A timer of 0 makes wait_then_fade begin its fade on the next call and drop whatever was
        // left of the 60 frames.
        o->timer = 0;
        return;
    }
    const Fighter* shot = followed_shot(object);
    if (!shot || !view(shot)->hold_freeze) {
        anim_step_object(object);
        if (o->timer > 0) --o->timer;
    }
    if (followed_shot_ended(object)) ++o->substate;
}

void barrage_trail_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    const FighterView* p = fv(parent);
    const int front = o->number == 5;
    o->faces_right = front ? p->faces_right : uint8_t(!p->faces_right);
    effect_start(object, 7);
    o->draw_group = front ? 4 : 2;
    o->draw_order = int8_t(p->draw_order + (front ? 1 : -1));
    const int32_t dx = fighter_scaled_pixels(front ? 72.0f : 48.0f, p->scale[0]);
    // True means toward larger x. The front trail (5) of a fighter facing right gives 1 == 1 and
    // goes right; the back one (6) gives 0 == 1 and goes left. Facing left both results swap, so 5
    // stays in front and 6 behind.
    const int ahead = front == (p->faces_right != 0);
    o->place_x = uint32_t(fighter_fixed_add(p->x_fixed, ahead ? dx : -dx));
    o->timer = 60;
    o->second_timer = -1;
    barrage_trail_main(object);
}

// Rows are init, main, end and free, chosen by variant, with the last row serving 5 and 6. An end
// entry must suit the timers its init leaves: wait_then_fade expects a second_timer of -1, fade
// the same value in both.
const ObjectStepTable effect_variants[EFFECT_VARIANTS - 1] = {
    {trail_init, trail_main, fade, obj_free},
    {glow_init, glow_main, wait_then_fade, obj_free},
    {behind_init, behind_main, fade, obj_free},
    {wave_init, wave_main, fade, obj_free},
    {move_flash_init, move_flash_main, obj_free, obj_free},
    {barrage_trail_init, barrage_trail_main, wait_then_fade, obj_free},
};

void fighter34_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_kept(object);
    if (!parent) return;
    // Trails and flashes stand still during a super flash: neither their steps nor their timers
    // run.
    if (fighter_super_flash_active()) return;
    if (o->number >= EFFECT_VARIANTS) {
        fighter_table_index_refused(&effect_variants_log, o->number, EFFECT_VARIANTS, "nothing runs");
        return;
    }
    const FighterView* p = fv(parent);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(parent));
    // Flags, colour and scale are taken from the fighter again on each call, before the variant's
    // step. fade depends on this order: it writes its flag and colour[0] afterwards, and a later
    // copy would undo them.
    o->draw_flags = p->draw_mode;
    memcpy(o->colour, as_object->colour, sizeof o->colour);
    memcpy(o->scale, p->scale, sizeof o->scale);
    switch (o->number) {
    case 0:
    case 2:
    case 3:
        o->draw_group = 2;
        o->draw_order = -1; // 255
        break;
    case 1:
        // Once the shot has ended the glow keeps the last group and order it took from it.
        if (const Fighter* shot = followed_shot(object)) {
            o->draw_group = view(shot)->draw_group;
            o->draw_order = view(shot)->draw_order;
        }
        break;
    case 4:
        o->draw_group = p->draw_group;
        o->draw_order = int8_t(p->draw_order - 1);
        break;
    default: // 5 and 6 keep their init's
        break;
    }
    obj_run_step_table(&effect_variants[o->number == 6 ? 5 : o->number], object, &effect_log);
}

// ---------------------------------------------------------------- kind 239: the barrage's flash

ModuleTableLog flash_log{"fighter 34's flash", 0};

void flash_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    const FighterView* p = fv(parent);
    fighter_object_start(object, parent, 2, 1);
    o->stage = 0;
    o->active = 1;
    o->faces_right = uint8_t(!p->faces_right);
    const int32_t dx = fighter_scaled_pixels(6.0f, p->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->faces_right ? dx : -dx));
}

// A timer of 0 makes fade free the object at once, so the barrage's flash disappears without
// fading.
void flash_end(Object* object) {
    view(object)->timer = 0;
    fade(object);
}

const ObjectStepTable flash_steps = {flash_init, obj_step_until_end, flash_end, obj_free};

void fighter34_flash_effect(Object* object, uint32_t) {
    Fighter* parent = fighter_object_kept(object);
    if (!parent) return;
    // Comes before the super flash test so that the flash keeps its place on the fighter while its
    // own steps are stopped.
    fighter_object_follow(object, parent, FighterObjectLook{-1, 0, 0});
    if (fighter_super_flash_active()) return;
    obj_run_step_table(&flash_steps, object, &flash_log);
}

// An effect object of the fighter drawn with it, one below.
Object* spawn_drawn_with(Fighter* fighter, uint32_t kind, uint8_t variant) {
    Object* object = fighter_object_spawn(fighter, kind, variant);
    if (!object) return nullptr;
    view(object)->draw_group = fv(fighter)->draw_group;
    view(object)->draw_order = int8_t(fv(fighter)->draw_order - 1);
    return object;
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter34_effect},
                                   {FLASH_KIND, fighter34_flash_effect},
                                   {TRAVELLING_SHOT_KIND, shot_kind<&travelling_steps>},
                                   {BLAST_KIND, shot_kind<&blast_steps>},
                                   {MANY_HITS_KIND, shot_kind<&many_hits_steps>},
                                   {BARRAGE_KIND, shot_kind<&barrage_steps>}};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move.
const uint8_t cpu_ready[] = {
    READY_ANY_TIME,                      // 0
    READY_NO_SHOT,                       // 1
    READY_ANY_TIME,                      // 2
    READY_NO_SHOT | READY_SUPER,         // 3
    READY_SUPER,                         // 4
    READY_STOPS_ATTACK | READY_ANY_TIME, // 5
    READY_NEVER,                         // 6
    READY_NEVER,                         // 7
    READY_NO_SHOT | READY_TOP_SUPER,     // 8
    READY_NEVER,                         // 9
};
ModuleTableLog cpu_ready_log{"fighter 34's computer moves", 0};

} // namespace

// ---------------------------------------------------------------- the slots

Fighter* fighter34_spawn_projectile(Fighter* fighter, uint8_t variant) {
    // A variant of 12 or more has no kind in shot_kinds; it is logged and nothing is made. Null
    // also comes back when no shot could be spawned, so callers that use the result must test it.
    if (variant >= SHOT_VARIANTS) {
        fighter_table_index_refused(&shot_variants_log, variant, SHOT_VARIANTS, "nothing is made");
        return nullptr;
    }
    Fighter* shot = fighter_shot_spawn(fighter, shot_kinds[variant], variant);
    if (shot) fv(shot)->draw_order = int8_t(fv(fighter)->draw_order - 1);
    return shot;
}

Object* fighter34_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t item) {
    Object* effect = spawn_drawn_with(fighter, EFFECT_KIND, variant);
    // The item is set after the spawn and is read by the init when the object first runs its
    // steps, as wave_init does.
    if (effect) view(effect)->item = item;
    return effect;
}

Object* fighter34_spawn_flash(Fighter* fighter, uint8_t variant) {
    return spawn_drawn_with(fighter, FLASH_KIND, variant);
}

void fighter34_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter34_intro_pose(Fighter* fighter) {
    const uint32_t r3 = fv(fighter)->state[3];
    // Opponent 20 has its own table with a different number of steps, and r3 means different steps
    // in the two. The choice is made again each frame from the opponent's character, which must
    // stay the same through the intro.
    if (fv(fighter_other(fighter))->character == 20)
        fighter_run_table(intro_against_20, r3, &intro_steps_log, fighter);
    else
        fighter_run_table(intro_steps, r3, &intro_steps_log, fighter);
}

void fighter34_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

// The first check that starts a move ends the routine, so the order settles inputs that fit
// several. The mashed series (6) comes after the motions, so a punch that completes move 1's
// motion gives the projectile even when it is also the fifth press.
void fighter34_command_check(Fighter* fighter) {
    if (cmd_check_super(fighter, 3, list_e, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 4, list_f, 0, cmd_take_punch_level)) return;
    if (fighter_check_top_super(fighter, 8, list_g)) return;
    if (cmd_check_special(fighter, 0, list_a, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 1, list_b, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, list_c, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 7, list_d, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 6, cmd_match_mash, list_h, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 5)) return;
    cmd_check_counter_attack(fighter, 9);
}

int fighter34_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter34_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter34_throw_steps(Fighter* fighter) {
    fighter_run_punch_or_kick_throw(punch_throw, kick_throw, &throw_steps_log, &throws_log, fighter);
}

const FighterDescriptor fighter34_descriptor =
    FIGHTER_DESCRIPTOR(34, fighter15_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter34_module = fighter_module(34, &fighter34_descriptor, kinds);
