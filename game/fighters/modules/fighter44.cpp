// Fighter 44: a rushing punch, a rising punch, a leaping kick, a punch that makes a shot of its
// frames' own reach, a command grab, the taunt, the guard counter, two supers and a top super on
// the ground (one of them a bouncing shot) and an air super that grabs and ends in a hold; chains
// of its standing punches, an air dive kick, the throws, intros (one waiting for fighter 2's
// signal), win poses, and two object kinds: 225 (effect objects of six types, among them the
// after-image layer that lives all round) and 226 (the shots of three types).
#include "game/fighters/modules/fighter44.h"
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
#include "game/fighters/modules/fighter40.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Three places must agree on these numbers: the spawners, the rows of kinds that map a number to
// its step routine, and own_shot_lives, which compares SHOT_KIND with a record's routine.
enum : uint32_t { EFFECT_KIND = 225, SHOT_KIND = 226 };
// The two counts size effect_steps and shot_tables and are also the bounds tested when an object
// is spawned and again at each step. Raising one without adding a table row would let a type
// through whose row has no routines.
enum : uint8_t {
    EFFECT_TYPES = 6,
    SHOT_TYPES = 3,
    FRAME_AFTER_IMAGE = 12, // the frame byte that picks an after-image
    FRAME_SHOT_HITS = 9,    // a shot frame's byte: 0 for a frame that hits again
    FRAME_SHOT_SOUND = 15,  // a shot frame's byte: its sound, 1-8
};

ModuleTableLog strength_log{"fighter 44's strengths", 0};
// The result is used unchecked as an index into three-entry rows such as rush_mark2_speeds and as
// an offset from an animation base (15 + strength gives 15 to 17), so everything below counts on 0
// to 2.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t super_punch_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                        PUNCHES};
// The directions are the same as in the punch row above, so the button word alone decides between
// move 5 and move 8.
const uint16_t super_kick_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                       KICKS};
const uint16_t top_punch_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t top_kick_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// These three steps are also the last three of super_punch_command, so one input can satisfy both;
// the order of tests in fighter44_command_check decides which move comes out.
const uint16_t rush_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t rise_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Same directions as rise_command with kicks in place of punches; the button alone separates the
// leaping kick from the rising punch.
const uint16_t leap_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t shot_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};

const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t KICK_DISTANCE = 48;
// Indexed by the frame's mark, in 16.16 pixels: mark 1 moves 10, mark 2 moves 6, mark 3 moves 8.
// Entry 0 must stay 0, because marked_speed also runs on unmarked frames and would otherwise make
// the fighter drift.
const int32_t hop_kick_speeds[] = {0, 0xA0000, 0x60000, 0x80000};
// Two users share this row: the heavy crouching kick indexes it by frame mark, and the dive kick
// reads entries 12 to 14 through DIVE_SPEEDS. Inserting or removing an entry shifts both.
const int32_t crouch_kick_speeds[] = {0,       0xA0000, 0x20000, 0x1C0000, 0x100000, 0x30000,
                                      0x40000, -0x8000, 0x10000, 0x38000,  -0x6000,  -0x20000,
                                      0x20000, 0x40000, 0x60000, -0x4000,  0x100000, 0xA4000};
// Strengths 0, 1 and 2 therefore read 0x20000, 0x40000 and 0x60000, which is 2, 4 and 6 pixels a
// step.
const uint32_t DIVE_SPEEDS = 12; // the dive kick's forward speeds by strength: entries 12 to 14
// Indexed by the frame's mark: 1 moves 16 pixels, 3 moves 12, 4 moves 11 and 5 moves 24. The 0 at
// mark 2 only keeps the places, since rush handles that mark itself with the row below.
const int32_t rush_speeds[] = {0, 0x100000, 0, 0xC0000, 0xB0000, 0x180000, 0, 0};
// Mark 2 of the rush by strength: 16, 43 and 36 pixels, so the medium punch takes the longest
// single step.
const int32_t rush_mark2_speeds[] = {0x100000, 0x2B0000, 0x240000};
const int32_t rising_speeds[] = {0x50000, 0x70000, 0x90000};
// Gravity weakens as the strength grows. With the common take-off speed of 0x20000 the light punch
// rises for about 10.7 steps (0x20000 / 0x3000) and the heavy one for about 14.2 (0x20000 /
// 0x2400), so the heavy one flies longer as well as faster.
const int32_t rising_gravities[] = {-0x3000, -0x2800, -0x2400};
const int32_t leap_speeds_x[] = {0, 0x10000, 0x20000};
const int32_t leap_speeds_y[] = {0x50000, 0x70000, 0x90000};
// The places where the jump-in intro ends, by side: x -100 for side 0 and x 100 for side 1.
const int32_t intro_landings[] = {-0x640000, 0x640000};
// Sixteen draws over six poses: poses 0 to 3 stand three times each and poses 4 and 5 twice, so
// the last two come up less often.
const uint8_t win_poses[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
// How far behind the owner the bouncing shot starts, by strength. As its fall takes the same time
// for all three, a smaller offset means a landing farther in front; bounce_init has the numbers.
const int16_t shot_start_offsets[] = {160, 128, 96};
const uint8_t shot_sounds[] = {32, 33, 34, 35, 36, 37, 63, 84}; // by frame byte 1-8
// The offsets are written for a fighter facing left: after_image_main uses dx as it stands for
// that facing and negates it for the other, so a negative dx lies ahead of the fighter.
struct AfterImage {
    uint8_t animation;
    int16_t dx, dy;
};
const AfterImage after_images[] = {{8, -48, 0},  {8, -76, 0},   {9, -64, -2}, {9, -42, -1}, {9, -16, 0},
                                   {9, -64, 0},  {10, -48, -3}, {8, -44, -2}, {8, -58, -2}, {8, -36, -1},
                                   {8, -32, -1}, {10, -68, -3}, {9, -64, -2}, {9, -86, -1}, {8, -50, -1},
                                   {8, -24, -1}, {8, -36, -1}}; // by frame byte 1-17
// Written for the opposite facing to after_images: shot_after_image_main uses these as they stand
// when the shot faces right and negates them when it faces left.
const int16_t shot_after_dx[] = {-44, -54, -36, -32, -43};      // by the shot's frame byte 1-5
const int16_t shot_after_dy[] = {-2, -1, -1, 1, -3};
ModuleTableLog step_speed_log{"fighter 44's step speeds", 0};
ModuleTableLog win_log{"fighter 44's win poses", 0};
ModuleTableLog after_image_log{"fighter 44's after-images", 0};
ModuleTableLog shot_after_image_log{"fighter 44's shot after-images", 0};

// The byte n of an animation frame (of a fighter or a shot, both in the fighter layout).
uint8_t frame_byte(Fighter* work, uint32_t n) {
    // With no frame the answer is 0, and each reader gives that its own meaning: no after-image,
    // silence for shot_sound, but "hits again" for hold_shot_mirror.
    const uint8_t* frame = static_cast<const uint8_t*>(fv(work)->frame);
    return frame ? frame[n] : 0;
}
// A button press: the saved word when there is one (taken), else this frame's.
uint16_t take_press(Fighter* fighter) {
    // Asking uses the saved press up, whether or not it is the wanted button. Callers therefore
    // put this test behind the conditions that must hold first, so that a press is not spent on a
    // frame that could not have accepted it.
    FighterView* f = fv(fighter);
    if (const uint16_t saved = f->pressed_saved) {
        f->pressed_saved = 0;
        return saved;
    }
    return fighter_pressed(fighter);
}
uint16_t held_direction(Fighter* fighter) {
    return fighter_held(fighter) & DIRECTIONS;
}
int32_t by_facing(Fighter* fighter, int32_t speed) {
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}
// The speed of a marked step from a row by the frame's mark, toward the facing; the mark taken.
template <uint32_t N> void marked_speed(Fighter* fighter, const int32_t (&row)[N]) {
    // A frame may last several steps, so the mark is cleared once used and the distance is moved
    // one time. On the steps after that the mark is 0, entry 0 is read and speed_x becomes 0.
    FighterView* f = fv(fighter);
    f->speed_x = by_facing(fighter, fighter_table_value(row, uint8_t(f->frame_mark), &step_speed_log));
    f->frame_mark = 0;
    fighter_move_x(fighter);
}
// On the floor, out of the air; the landing's sound and stars.
void land_with_sound(Fighter* fighter) {
    // For landings that go on in a new animation or level. close_heavy_kick_fall and rising_fall
    // touch down by themselves, with the stars but without this sound.
    fighter_touch_down(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}
// One step; 1 once the frame's cue is 0 (the cue cleared).
int step_until_cue_clears(Fighter* fighter) {
    anim_step_fighter(fighter);
    return fv(fighter)->frame_cue == 0;
}
// One step; at the animation's end the fighter stands (1 then).
int step_or_stand(Fighter* fighter) {
    // A result of 1 means the fighter has already been sent back to standing, so callers must
    // return at once; any further go or speed would act on the stand.
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return 0;
    fighter_return_to_stand(fighter);
    return 1;
}
// The moves' landing with an animation: 1 when it landed (r3 + 1, the landing, animation (2, n)).
int fighter44_land_and_play(Fighter* fighter, uint32_t n) {
    // While in the air the move comes before the animation step. On the landing step the old
    // animation is not stepped any more, because the landing animation replaces it.
    if (fighter_move_and_land_test(fighter) != 1) {
        anim_step_fighter(fighter);
        return 0;
    }
    next(fighter);
    land_with_sound(fighter);
    anim_set_fighter(fighter, 2, n);
    return 1;
}
// The 32-pixel step forward of the leaps.
void step_forward_32(Fighter* fighter) {
    // The distance is moved once, here, but speed_x is left at 32 pixels. Both callers,
    // fighter44_leap and hop, must set speed_x again before the next move or the fighter would
    // cross the stage at that speed.
    FighterView* f = fv(fighter);
    f->speed_x = by_facing(fighter, 0x200000);
    f->accel_x = 0;
    fighter_move_x(fighter);
}
// The leap of move 2 (and the guard counter's, by strength 1): once the cue clears, the step
// forward and the leap's speeds for the strength.
void fighter44_leap(Fighter* fighter, uint32_t s) {
    FighterView* f = fv(fighter);
    if (!step_until_cue_clears(fighter)) return;
    next(fighter);
    f->airborne = 1;
    step_forward_32(fighter);
    // With a gravity of 3/8 pixel the medium leap (7 up) rises for about 18.7 steps and the heavy
    // one (9 up) for 24. The row's speed_x has no facing, which is why the mirror call comes last,
    // after the row's value has replaced the 32-pixel step.
    f->accel_y = -0x6000;
    f->speed_x = leap_speeds_x[s];
    f->speed_y = leap_speeds_y[s];
    fighter_mirror_speed_x(fighter);
}

// ---------------------------------------------------------------- normals

// A standing punch's chain step: steps, and at the end stands; 1 for a human whose attack
// connected (the chain may go on).
int chain_step(Fighter* fighter) {
    // connected is only read here, not cleared. The window therefore stays open on every following
    // step until the chain that accepts a press clears it or the animation ends.
    if (step_or_stand(fighter)) return 0;
    FighterView* f = fv(fighter);
    return !f->computer && f->connected;
}

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // next puts r3 at 1 before the strength is tested, so a strength above 2 starts no attack and
    // falls to fighter_attack_step instead of choosing again on each step.
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // Two attacks a strength, the near one even and the far one odd. A medium punch at distance 43
    // starts attack 2, and at 44, the row's limit, attack 3.
    fighter_start_attack(fighter, 2u * s + (f->distance >= punch_distances[s] ? 1 : 0));
    // Light goes to light_punch_chain, medium to medium_punch_chain and heavy to the plain
    // fighter_attack_step, so a heavy punch started here opens no chain.
    go(fighter, s == 0 ? 5 : s == 1 ? 2 : 1);
}
// The medium punch: a heavy punch with no direction chains into (3, 33).
void medium_punch_chain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!chain_step(fighter)) return;
    if (!(take_press(fighter) & HEAVY_PUNCH) || held_direction(fighter)) return;
    // The next link tests connected again, so it has to land a hit of its own; left set, the first
    // hit would open the whole chain.
    f->connected = 0;
    go(fighter, 3);
    anim_set_fighter(fighter, 3, 33);
}
// Then a heavy punch with back held: a 28-pixel step and (3, 34), with its effect.
void heavy_punch_chain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!chain_step(fighter)) return;
    if (!(take_press(fighter) & HEAVY_PUNCH) || held_direction(fighter) != BACK) return;
    go(fighter, 7);
    // The flash spawned below also reads the owner's connected and shows itself once that is set.
    // Clearing it makes the flash wait for the hit of (3, 34) instead of reacting to the one
    // before.
    f->connected = 0;
    f->speed_x = 0x1C0000;
    f->accel_x = 0;
    fighter_move_x_facing(fighter);
    fighter44_spawn_effect(fighter, 2, 0);
    anim_set_fighter(fighter, 3, 34);
}
void stand_until_end(Fighter* fighter) {
    step_or_stand(fighter);
}
// The light punch: a light kick with no direction chains into (3, 6); a cue's top bit with the
// light chain's press starts the light attack again.
void light_punch_chain(Fighter* fighter) {
    // The two follow-ups have different conditions: the light kick needs a hit, while the restart
    // of the light punch needs only the cue's top bit and the press. The computer gets neither.
    FighterView* f = fv(fighter);
    if (step_or_stand(fighter) || f->computer) return;
    if (f->connected && (take_press(fighter) & LIGHT_KICK) && !held_direction(fighter)) {
        go(fighter, 6);
        f->connected = 0;
        anim_set_fighter(fighter, 3, 6);
    }
    if ((f->frame_cue & 0x80) && fighter_light_chain_pressed(fighter) == 1) go(fighter, 0);
}
// Reached only from the light punch's light kick. A medium punch with no direction starts attack
// 35 and hands over to stand_until_end, which accepts nothing more, so this branch of the chain
// stops there.
void kick_chain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!chain_step(fighter)) return;
    if (!(take_press(fighter) & MEDIUM_PUNCH) || held_direction(fighter)) return;
    go(fighter, 4);
    f->connected = 0;
    fighter_start_attack(fighter, 35);
}
// Unlike chain_step this does not exclude the computer. Clearing connected means that
// attack_window_b is set once for a hit and not renewed on every step after it.
void last_chain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (step_or_stand(fighter) || !f->connected) return;
    f->connected = 0;
    f->attack_window_b = 6;
}
// Indexed by r3. The numbers given to go in stand_punch_choice and in the chains are places in
// this table, so reordering it breaks them: 3 waits for the back heavy punch, 6 for the medium
// punch, and 7 is the end of the chain.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, medium_punch_chain,
                                            heavy_punch_chain,  stand_until_end,     light_punch_chain,
                                            kick_chain,         last_chain};

// Near and far differ by one in the attack number, as with the punches: a light kick is 6 or 7, a
// medium 8 or 9, a heavy 10 or 11. Forward with the medium kick is tested before the plain medium
// kick, so it takes attack 30 at either distance.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const uint32_t far = f->distance >= KICK_DISTANCE ? 1 : 0;
    if (s == 0) {
        fighter_start_attack(fighter, 6 + far);
    } else if (s == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        // Only the vertical speeds are set here, because hop_kick takes the horizontal one from
        // the frame marks. 4 pixels up against a gravity of half a pixel reaches the top after 8
        // steps.
        f->speed_y = 0x40000;
        f->accel_y = -0x8000;
        fighter_start_attack(fighter, 30);
    } else if (s == 1) {
        go(fighter, 6);
        f->jump_kind = 0;
        fighter_start_attack(fighter, 8 + far);
    } else {
        // The far heavy kick stays on the ground and steps by its marks (step 3); the near one
        // leaves the ground and needs the pair of steps 4 and 5.
        go(fighter, far ? 3 : 4);
        fighter_start_attack(fighter, 10 + far);
    }
}
// The cue decides between ground and air: frames with a cue are pinned to the floor and marked as
// not airborne, frames without one follow the vertical speeds. No landing test is needed, since
// the first cued frame after the flight puts the fighter down.
void hop_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (step_or_stand(fighter)) return;
    marked_speed(fighter, hop_kick_speeds);
    if (f->frame_cue) {
        // The floor goes through uint16_t and an unsigned shift so that a negative one is well
        // defined: -16 becomes 0xFFF0, then 0xFFF00000, which read as signed is -16 pixels again.
        f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y)) << 16);
        f->airborne = 0;
    } else {
        f->airborne = 1;
        fighter_move_y(fighter);
    }
}
void far_heavy_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (step_or_stand(fighter) || !f->frame_mark) return;
    f->speed_x = by_facing(fighter, 0x100000);
    f->frame_mark = 0;
    fighter_move_x(fighter);
}
// Waits on the ground until the cue clears, then takes off at 1 pixel forward and 3.5 up. At a
// gravity of 3/8 the top comes after about 9 steps, and the next routine handles the whole flight.
void close_heavy_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!step_until_cue_clears(fighter)) return;
    next(fighter);
    f->airborne = 1;
    f->speed_x = by_facing(fighter, 0x10000);
    f->speed_y = 0x38000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
}
void close_heavy_kick_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter) == 1) {
        // Back to step 1, where fighter_attack_step plays the rest of the kick on the ground.
        go(fighter, 1);
        fighter_touch_down(fighter);
        f->attacking = 0;
        effect_impact_small(fighter, 0, 0);
        // The flight may have been holding a cued frame. Cutting its timer to 1 lets the step
        // below leave that frame on the landing itself rather than after its remaining time.
        f->frame_timer = 1;
        anim_step_fighter(fighter);
        return;
    }
    // The animation runs until a frame with a cue and then freezes on it, however long the fall
    // still lasts, so the pose fits any height.
    if (!f->frame_cue) anim_step_fighter(fighter);
}
const FighterRoutine stand_kick_steps[] = {stand_kick_choice,
                                           fighter_attack_step,
                                           hop_kick,
                                           far_heavy_kick,
                                           close_heavy_kick,
                                           close_heavy_kick_fall,
                                           fighter_medium_kick_jump_cancel};

const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (s == 2) {
        go(fighter, 2);
        f->speed_x = by_facing(fighter, 0x30000);
        f->accel_x = 0;
    }
    // Attacks 15, 16 and 17 by strength. Light and medium are left to fighter_attack_step; the
    // heavy one has its own step because it slides by marks and ends crouching.
    fighter_start_attack(fighter, 15u + s);
}
void crouch_heavy_kick(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_crouch(fighter);
        // Leaves before marked_speed, so a fighter already back in the crouch gets no further
        // slide from the old frame's mark.
        return;
    }
    marked_speed(fighter, crouch_kick_speeds);
}
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, crouch_heavy_kick};

// The sound and stars of land_with_sound without its touch-down, because both callers have just
// put the fighter on the floor through a routine of their own.
void air_landing(Fighter* fighter) {
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}
// The dive kick: it flies between its marked frames, and lands into attack 32 a step forward.
void dive_kick(Fighter* fighter) {
    // Entered from fighter44_jump_attack_start, which sets the speeds. On a marked frame the
    // movement is skipped and the fighter hangs in place with those speeds kept. Landing moves r3
    // on to fighter_attack_step, which then plays attack 32.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_mark) fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_air_attack_touch_down(fighter);
    // 16 pixels, moved once at the landing and not kept up as a slide.
    f->speed_x = 0x100000;
    fighter_move_x_facing(fighter);
    fighter_start_attack(fighter, 32);
    air_landing(fighter);
}
// The light air punch: connected, a heavy punch with forward alone on a marked frame goes on
// into attack 36.
void air_punch(Fighter* fighter) {
    // The press is asked for last, after the hit, the mark and the direction, so a saved press
    // survives until a step on which it can count.
    FighterView* f = fv(fighter);
    if (f->attack_strength == 0 && f->connected && f->frame_mark && held_direction(fighter) == FORWARD &&
        (take_press(fighter) & HEAVY_PUNCH)) {
        // Raising the strength to 2 also shuts this branch, which asks for strength 0, so attack
        // 36 cannot restart itself. The flight keeps its speeds, as only the attack changes.
        f->attack_strength = 2;
        f->connected = 0;
        fighter_start_attack(fighter, 36);
        return;
    }
    anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter) != 1) return;
    fighter_enter_landing(fighter);
    air_landing(fighter);
}
const FighterRoutine air_kick_steps[] = {dive_kick, fighter_attack_step};
const FighterRoutine air_punch_steps[] = {air_punch, fighter_attack_step};
ModuleTableLog ground_log{"fighter 44's normals", 0};

// ---------------------------------------------------------------- moves

// Move 0, the rushing punch: each marked frame moves it once by the mark's distance.
void rush_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->accel_x = 0;
    // Acts on the opponent's record, not on the fighter's own.
    fv(fighter_other(fighter))->juggle_free_time = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 15 + strength(fighter));
}
void rush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (step_or_stand(fighter)) return;
    // Mark 2 is taken out before the shared row because its distance depends on the strength. It
    // clears the mark and returns, or marked_speed would move the fighter a second time in the
    // same step.
    if (f->frame_mark == 2) {
        f->speed_x = by_facing(fighter, rush_mark2_speeds[strength(fighter)]);
        f->frame_mark = 0;
        fighter_move_x(fighter);
        return;
    }
    marked_speed(fighter, rush_speeds);
}
const FighterRoutine move0[] = {rush_start, rush, fighter_step_then_stand};

// Move 1, the rising punch.
void rising_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->accel_x = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 3 + strength(fighter));
}
void rising_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Steps taken on the ground before the take-off: mark 1 moves 6 pixels and any other mark 26,
    // once each because the mark is cleared.
    if (f->frame_mark) {
        f->speed_x = f->frame_mark == 1 ? 0x60000 : 0x1A0000;
        f->frame_mark = 0;
        fighter_move_x_facing(fighter);
    }
    if (f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    f->accel_x = 0;
    // attack_strength indexes the rows directly here, so this test is their bound; a larger value
    // takes off with whatever speeds the fighter already has.
    if (f->attack_strength <= 2) {
        f->speed_y = 0x20000;
        f->speed_x = rising_speeds[f->attack_strength];
        f->accel_y = rising_gravities[f->attack_strength];
    }
    f->speed_x = by_facing(fighter, f->speed_x);
}
// Falls like the near heavy kick: the animation freezes on a cued frame and is released by the
// landing. Here next leads to the step that plays the recovery and stands.
void rising_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter) == 1) {
        next(fighter);
        fighter_touch_down(fighter);
        f->attacking = 0;
        effect_impact_small(fighter, 0, 0);
        f->frame_timer = 1;
        anim_step_fighter(fighter);
        return;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}
const FighterRoutine move1[] = {rising_start, rising_take_off, rising_fall, fighter_step_then_stand};

// Move 2, the leaping kick (the light one a short hop of its own).
void leap_start(Fighter* fighter) {
    if (fv(fighter)->attack_strength == 0)
        go(fighter, 4);
    else
        next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 6 + strength(fighter));
}
void leap(Fighter* fighter) {
    fighter44_leap(fighter, strength(fighter));
}
// Rising until the speed turns down, then the falling animation (2, base + strength, or base).
template <uint32_t BASE, int BY_STRENGTH> void leap_rise(Fighter* fighter) {
    // The landing result is dropped on purpose: the take-off speed is upward, so the step that
    // matters is the one where speed_y turns negative. From there leap_fall does the landing test.
    fighter_move_and_land_test(fighter);
    if (fv(fighter)->speed_y >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // For move 2 this gives animations 10 and 11. Number 9, the place of strength 0, is the
    // landing of the light hop, which never comes through this step.
    anim_set_fighter(fighter, 2, BASE + (BY_STRENGTH ? strength(fighter) : 0));
}
void leap_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter) != 1) {
        anim_step_fighter(fighter);
        return;
    }
    // Skips the hop's steps 4 to 6 and goes to the last one, which plays the landing (13 or 14)
    // and stands.
    go(fighter, 7);
    f->effect_mark = 0;
    land_with_sound(fighter);
    anim_set_fighter(fighter, 2, 12 + strength(fighter));
}
void hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!step_until_cue_clears(fighter)) return;
    next(fighter);
    step_forward_32(fighter);
    f->airborne = 1;
    // The 32-pixel step has already been moved, so the speed is cleared and the hop goes straight
    // up: 5 pixels a step against half a pixel of gravity, about 10 steps to the top.
    f->speed_x = 0;
    f->speed_y = 0x50000;
    f->accel_y = -0x8000;
}
template <uint32_t N> void land_and_play(Fighter* fighter) {
    fighter44_land_and_play(fighter, N);
}
// Two paths share the table. Medium and heavy go 1, 2, 3 and then jump to 7; light starts at 4 and
// goes 5, 6, so it ends through the crouch step. Moving an entry breaks the go calls in leap_start
// and leap_fall.
const FighterRoutine move2[] = {leap_start,
                                leap,
                                leap_rise<9, 1>,
                                leap_fall,
                                hop,
                                land_and_play<9>,
                                fighter_step_until_crouch,
                                fighter_step_then_stand};

// Move 3, the punch whose shot takes its reach from the fighter's frames (both punches: no
// meter).
void shot_punch_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter44_spawn_effect(fighter, 2, 0);
    fighter44_spawn_shot(fighter, 2);
    // fighter44_command_check sets action_timer to 1 when two punches were pressed: that form
    // plays animation 21 and leaves before the meter gain. The flash and the shot are made in both
    // forms.
    if (f->action_timer) {
        anim_set_fighter(fighter, 2, 21);
        return;
    }
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 18 + strength(fighter));
}
// A frame whose animation flags are exactly 1 shakes the stage (the flag taken).
int take_shake_flag(Fighter* fighter) {
    // Clearing the flag makes a frame that lasts several steps answer 1 only once. air_super_throw
    // uses the same flag for its throw and not for a shake.
    FighterView* f = fv(fighter);
    if (f->animation_flags != 1) return 0;
    f->animation_flags = 0;
    return 1;
}
void shot_punch(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (take_shake_flag(fighter)) stage_shake(0);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}
const FighterRoutine move3[] = {shot_punch_start, shot_punch};

// Move 4, the command grab.
void grab_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 29);
}
void grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->attacking = 0;
    // Must be cleared on a successful grab: grab_throw releases the victim at a cue, so the cue of
    // the reach, still set, would throw on the very next step.
    f->frame_cue = 0;
    if (throw_check_ground(fighter, 47) == 1) {
        next(fighter);
        fighter_meter_gain(fighter, 4);
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        gsnd_fighter_sound(fighter, 8);
        throw_place_thrower(fighter);
    } else {
        // A miss skips the throw step and plays the recovery, animation 30, to the stand.
        go(fighter, 3);
        anim_set_fighter(fighter, 2, 30);
    }
}
void grab_throw(Fighter* fighter) {
    // Holds the thrower in place on every step until the next cue. Throw number 47 must match the
    // one tested in grab_reach. The fighter turns round only after throw_grab has run, so the
    // throw itself still works with the old facing.
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        throw_place_thrower(fighter);
        return;
    }
    next(fighter);
    f->keeps_victim_facing = 1;
    throw_grab(fighter, 47);
    hit_count_combo_hit(fighter, fighter_other(fighter));
    f->faces_right ^= 1;
    anim_step_fighter(fighter);
}
const FighterRoutine move4[] = {grab_start, grab_reach, grab_throw, fighter_step_then_stand};

// The supers' flash, tested before the step: at a cue r3 + 1 and the flash; then one step.
template <int32_t BACK, int32_t UP, int VOICE> void flash_on_cue(Fighter* fighter) {
    // Since the cue is tested before the step, the flash starts one step after the cued frame came
    // up. The routine that follows ends it when the cue clears, so the flash lasts as long as the
    // animation's cued frames. A VOICE below 0 means no voice.
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, BACK, UP);
        if (VOICE >= 0) gsnd_fighter_sound(fighter, VOICE);
    }
    anim_step_fighter(fighter);
}
// Once the cue clears the flash ends (a long stop) and the rush of 20 begins.
void flash_end_rush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!step_until_cue_clears(fighter)) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    // Kept without a facing, because the users of this speed (mark 1 in super_rush, each cue in
    // top_rush) go through fighter_move_x_facing. Nothing moves here; the speed is applied once
    // for each mark or cue.
    f->speed_x = 0x140000;
    f->accel_x = 0;
}

// Move 5, the super: a rush by its marks, then a leap at its cue.
void super_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 22 + strength(fighter));
}
void super_rush(Fighter* fighter) {
    // Mark 1 moves by the speed already set, 20 pixels when it comes straight from the flash, and
    // mark 2 moves 41 pixels backwards. Every mark is cleared after its one use, and the first cue
    // turns the rush into the leap.
    FighterView* f = fv(fighter);
    if (step_or_stand(fighter)) return;
    if (f->frame_mark == 1) {
        fighter_move_x_facing(fighter);
    } else if (f->frame_mark == 2) {
        f->speed_x = -0x290000;
        f->accel_x = 0;
        fighter_move_x_facing(fighter);
    }
    f->frame_mark = 0;
    if (!f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    f->speed_x = by_facing(fighter, 0x60000);
    f->speed_y = 0x60000;
    f->accel_x = 0;
    // Gravity is a quarter pixel, so 6 pixels up means about 24 steps to the top.
    f->accel_y = -0x4000;
}
void super_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter) == 1) {
        next(fighter);
        anim_set_fighter(fighter, 2, 25 + strength(fighter));
        land_with_sound(fighter);
        return;
    }
    // Once the air animation has run out the forward speed drops from 6 to 4 pixels a step for the
    // rest of the fall.
    if (fighter_animation_ended(fighter)) {
        f->speed_x = by_facing(fighter, 0x40000);
        f->accel_x = 0;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move5[] = {super_start, flash_on_cue<-20, 68, -1>, flash_end_rush, super_rush,
                                super_fall,  fighter_step_then_stand};

// Move 6, the top super: 20 forward at each cue.
void top_start(Fighter* fighter) {
    next(fighter);
    // fighter44_cpu_move_ready sets no strength for move 6, so it is fixed here for a computer's
    // start too.
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 28);
}
void top_rush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The end is tested before the cue, so the last step makes no further move. The opponent's
    // juggle_count is reset only here, when the whole rush has played out.
    if (fighter_animation_ended(fighter)) {
        fv(fighter_other(fighter))->juggle_count = 0;
        fighter_return_to_stand(fighter);
        return;
    }
    if (!f->frame_cue) return;
    // Taken at once, so that each cued frame gives a single 20-pixel step whatever its length.
    f->frame_cue = 0;
    fighter_move_x_facing(fighter);
}
const FighterRoutine move6[] = {top_start, flash_on_cue<-16, 72, -1>, flash_end_rush, top_rush};

// Move 7, the taunt with one of two voices.
void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    // The low bit of the random number picks sound 16 or 17.
    gsnd_fighter_sound(fighter, 16 + (matchobj_random() & 1));
    anim_set_fighter(fighter, 2, 0);
}
const FighterRoutine move7[] = {taunt_start, fighter_step_then_stand};

// Whether the fighter's Fighter.projectile still names a live shot of its own kind 226 (an empty
// one, or a record reused since, is a shot that has ended).
int own_shot_lives(Fighter* fighter, Fighter* shot) {
    // The first entries of a shot's step table are its init and its main, so a state[0] below 2
    // means it is still in play; hide_and_end raises it to 2. The owner, kind and character tests
    // reject a pooled record that now holds something else.
    if (!shot) return 0;
    const FighterView* s = fv(shot);
    return s->routine == SHOT_KIND && s->parent == fighter && s->character == fv(fighter)->character &&
           s->state[0] < 2;
}

// Move 8, the bouncing shot super: it ends only when its shot has.
void shot_super_fire(Fighter* fighter) {
    // The shot leaves on the same step that ends the flash. If none could be made, shot_super_wait
    // finds nothing alive and the move goes on to its recovery instead of hanging.
    FighterView* f = fv(fighter);
    if (!step_until_cue_clears(fighter)) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    fighter44_spawn_shot(fighter, 0);
}
void shot_super_wait(Fighter* fighter) {
    // The animation is not stepped while waiting, so the fighter holds the firing pose for as long
    // as the shot lives.
    if (!own_shot_lives(fighter, static_cast<Fighter*>(fv(fighter)->projectile))) next(fighter);
}
const FighterRoutine move8[] = {fighter_pay_super_anim31, flash_on_cue<32, 96, 32>, shot_super_fire,
                                shot_super_wait, fighter_step_then_stand};

// Move 9, the air super: a dive that grabs, the hold while its shot comes down, the throw.
void air_super_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!step_until_cue_clears(fighter)) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    // The dive starts level: no vertical speed, half a pixel of gravity and 4 pixels forward a
    // step, so it curves down faster and faster.
    f->accel_y = -0x8000;
    f->speed_y = 0;
    f->accel_x = 0;
    f->speed_x = by_facing(fighter, 0x40000);
    gsnd_fighter_sound(fighter, 11);
}
void air_super_contact(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Three ways out, tested in this order: the top bit of connected sends the fighter back off
    // the opponent (step 4), exactly 1 starts the hold (step 6), and landing without either goes
    // to the recovery (step 5). The contacts come first, so a hit on the landing step still
    // counts.
    if (f->connected & 0x80) {
        next(fighter);
        f->speed_x = by_facing(fighter, -0x30000);
        f->speed_y = 0x60000;
        f->accel_x = 0;
        f->accel_y = -0x6000;
        anim_set_fighter(fighter, 2, 33);
        return;
    }
    if (f->connected == 1) {
        go(fighter, 6);
        throw_hold_start(fighter, fighter_other(fighter));
        land_with_sound(fighter);
        fighter_hold_opponent(fighter);
        // The shot is spawned before effect 5, its after-image layer, because that layer ends
        // itself as soon as Fighter.projectile names no live shot.
        fighter44_spawn_shot(fighter, 1);
        fighter44_spawn_effect(fighter, 5, 0);
        gsnd_fighter_sound(fighter, 31);
        anim_set_fighter(fighter, 2, 35);
        // Placed after animation 35 is set, so that the victim is put where the new pose holds
        // him.
        throw_place_victim(fighter);
        return;
    }
    if (fighter_move_and_land_test(fighter) != 1) return;
    go(fighter, 5);
    land_with_sound(fighter);
    anim_set_fighter(fighter, 2, 34);
}
void air_super_bounce(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter) != 1) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 34);
    land_with_sound(fighter);
}
// The hold waits for its shot to come down to the fighter's floor; a shot that has already
// ended (or was never made, the pool being full) lets the hold go on.
void air_super_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* shot = static_cast<Fighter*>(f->projectile);
    // An exact comparison works because hold_shot_fall snaps the shot to the floor and then gives
    // it the owner's height, and the owner has just landed on that floor. The pose is not stepped
    // while the hold waits.
    if (own_shot_lives(fighter, shot) && fv(shot)->y != f->floor_y) return;
    next(fighter);
}
void air_super_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // In this animation the flag marks the moment of the throw, number 75, and shakes nothing. The
    // cue tested next is a separate sign that starts the step back.
    if (take_shake_flag(fighter)) throw_grab(fighter, 75);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->speed_x = by_facing(fighter, -0x30000);
    f->accel_x = 0;
}
// Slides back 3 pixels a step for as long as the cue stays at 1; the speed already has its facing
// from air_super_throw. The first other cue leads on to the jump.
void air_super_back(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 1)
        fighter_move_x(fighter);
    else
        next(fighter);
}
void air_super_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->airborne = 1;
    f->speed_x = by_facing(fighter, 0x80000);
    // 8 pixels up against a gravity of 3/8 takes about 21 steps to the top, while the fighter goes
    // 8 pixels forward on each.
    f->speed_y = 0x80000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
}
void air_super_land(Fighter* fighter) {
    // The opposite of rising_fall: here the animation runs on cued frames and freezes on the first
    // one without a cue until the landing.
    if (fv(fighter)->frame_cue) anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter) != 1) return;
    next(fighter);
    land_with_sound(fighter);
}
// Step 3 is the fork. A contact with the top bit goes through 4 and then 5, a miss goes straight
// to 5 and stands, and the hold runs from 6 to 11. The go calls in air_super_contact depend on
// these places.
const FighterRoutine move9[] = {fighter_pay_top_super, flash_on_cue<-20, 44, -1>,
                                air_super_dive,        air_super_contact,
                                air_super_bounce,      fighter_step_until_stand,
                                air_super_hold,        air_super_throw,
                                air_super_back,        air_super_jump,
                                air_super_land,        fighter_step_then_stand};

// Move 10, the guard counter: the medium leap.
void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 36);
}
void counter_leap(Fighter* fighter) {
    // The strength is passed as a constant, so the counter rises 7 and drifts 1 pixel a step
    // whatever attack_strength was left by an earlier move.
    fighter44_leap(fighter, 1);
}
const FighterRoutine move10[] = {counter_start, counter_leap, leap_rise<37, 0>, land_and_play<38>,
                                 fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 44", 0, 0};
// The place in this row is the move number that fighter44_command_check and
// fighter44_cpu_move_ready use, so a new move belongs at the end.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move8),
                             fighter_move(move9), fighter_move(move10)};

// ---------------------------------------------------------------- throws

void throw_start(Fighter* fighter) {
    // Any throw_kind other than 0 turns the fighter round before the animation starts, which sends
    // the victim the other way. The same test picks throw 48 or 49 in the next step.
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->throw_kind == 0) {
        anim_set_fighter(fighter, 2, 2);
        return;
    }
    f->faces_right ^= 1;
    anim_set_fighter(fighter, 2, 1);
}
void throw_grab_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is tested before stepping, so the victim leaves one step after the cued frame came
    // up, and no animation step is taken on the step of the throw.
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    if (f->throw_kind != 0) {
        throw_grab(fighter, 48);
        return;
    }
    throw_grab(fighter, 49);
    // Done after throw_grab so that its value stands, and for throw_kind 0 only.
    fv(fighter_other(fighter))->keep_invulnerable = 0;
}
const FighterRoutine throw_steps[] = {throw_start, throw_grab_on_cue, fighter_end_then_stand};
ModuleTableLog throw_steps_log{"fighter 44's throw steps", 0};

// ---------------------------------------------------------------- the win

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t pose = fighter_table_value(win_poses, f->win_pose_draw, &win_log);
    f->action_timer = 0;
    next(fighter);
    // Pose 2 begins with the falling figure and leaves the fighter's pose alone for 35 steps. The
    // second next passes win_voice, so r3 goes from 2 to 4, where win_figure sets animation 46,
    // the 44 + 2 that the other poses get at once.
    if (pose == 2) {
        f->action_timer = 35;
        next(fighter);
        fighter44_spawn_effect(fighter, 1, 0);
        return;
    }
    anim_set_fighter(fighter, 0, 44u + pose);
}
void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (take_shake_flag(fighter)) stage_shake(0);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        switch (f->win_pose_draw) {
        case 0:
        case 4:
            gsnd_fighter_table_sound(fighter, 6);
            f->action_timer = 30;
            break;
        case 1:
        case 3:
        case 5:
            if (matchobj_random() & 1) {
                gsnd_fighter_table_sound(fighter, 5);
                f->action_timer = 72;
            } else {
                gsnd_fighter_table_sound(fighter, 7);
                f->action_timer = 54;
            }
            break;
        default:
            break;
        }
    }
    // The animation goes on while the voice's time runs down. The end mark needs both, the time
    // used up and the animation over, so a short pose does not cut off its voice.
    if (f->action_timer > 0 && --f->action_timer > 0) return;
    if (fighter_animation_ended(fighter)) fighter_mark_pose_end(fighter);
}
void win_figure(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) {
        if (--f->action_timer == 0) anim_set_fighter(fighter, 0, 46);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_voice, win_figure};
ModuleTableLog win_steps_log{"fighter 44's win pose", 0};

// ---------------------------------------------------------------- the intros

// The intro's end: standing, its timers and choice cleared.
void intro_done(Fighter* fighter) {
    // Clears what the intros borrowed: both timers serve as counters and phase flags there, and
    // number holds the drawn choice.
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->action_timer = f->action_timer_2 = 0;
    f->in_intro = 0;
    f->number = 0;
    anim_set_fighter(fighter, 0, 0);
}
void intro_play_out(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    intro_done(fighter);
}

void intro_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The side that won the last round gets no intro and stands at once, so nothing below is set
    // up for it.
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    f->action_timer_2 = 0;
    // The cast to unsigned before the remainder keeps a negative random number from giving a
    // negative choice.
    f->number = uint8_t(uint32_t(matchobj_random()) % 3);
    switch (f->number) {
    case 0:
        f->action_timer = 0;
        anim_set_fighter(fighter, 0, 36);
        return;
    case 1: {
        f->faces_right ^= 1;
        f->action_timer = 16;
        f->edge_free = f->effect_mark = 1;
        // Starts the jump-in 356 pixels to the side, to the right for side 0 and to the left
        // otherwise, and 80 above the floor. The fighter has already been turned round, so the
        // mirror call below sends the flight the right way.
        f->x_fixed = fighter_fixed_add(f->x_fixed, f->side == 0 ? 0x1640000 : -0x1640000);
        f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y + 80)) << 16);
        // Across at 10.25 pixels a step and slowing by 1/8, up at 5.5 with a gravity of 5/16. The
        // 16 counted in action_timer hold the flight back first.
        fighter_set_motion(fighter, {0xA4000, -0x2000, 0x58000, -0x5000});
        f->airborne = 1;
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 0, 81);
        gsnd_fighter_common_sound(fighter, 84);
        return;
    }
    default:
        f->action_timer = 0;
        fighter44_spawn_effect(fighter, 0, 0);
        anim_set_fighter(fighter, 0, 82);
        return;
    }
}
// Choices 0 and 2: the pose plays until its voice's cue, then for the voice's length.
void intro_voiced(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // action_timer_2 is the phase: 0 until the voice has started, 1 while action_timer counts its
    // length down. Choice 0 draws one of three voices from the round and a random number; choice 2
    // uses entry 1.
    if (f->action_timer_2 == 0) {
        anim_step_fighter(fighter);
        if (f->frame_cue != 1) return;
        f->action_timer_2 = 1;
        const int row =
            f->number == 0 ? int((uint32_t(game_state_view()->round) + uint32_t(matchobj_random())) % 3) : 1;
        f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, row));
        return;
    }
    anim_step_fighter(fighter);
    // Decremented before the test, so a voice with a length of 0 gives -1 and the pose goes on at
    // the next step instead of waiting.
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 0, f->number == 0 ? 80 : 83);
}
// Choice 1, the jump-in: a wait, the flight (its effect at cue 2), the landing 24 short of the
// place, then the place itself at the pose's end.
void intro_jump_in(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Side 0 lands at x -76 (-100 + 24) and the other at 76, and both are set on -100 or 100 when
    // the landing pose ends. The flight's own x is overwritten, so small changes to its speeds do
    // not move the final place.
    const int32_t place = intro_landings[f->side & 1];
    if (f->action_timer_2 == 0) {
        if (f->action_timer > 0) {
            --f->action_timer;
            return;
        }
        fighter_update_object_move(fighter);
        if (fighter_landed(fighter)) {
            f->action_timer_2 = 1;
            f->action_timer = 0;
            fighter_touch_down(fighter);
            f->x_fixed = fighter_fixed_add(place, (f->side & 1) ? -0x180000 : 0x180000);
            f->frame_timer = 1;
            anim_step_fighter(fighter);
            return;
        }
        anim_step_fighter(fighter);
        if (f->frame_cue == 2) {
            // Taken, so that the dust is made once and not on every step of the frame.
            f->frame_cue = 0;
            fighter44_spawn_effect(fighter, 3, 0);
        }
        return;
    }
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // Undoes the turn made in intro_choose. The place is set in the same step, as the facing and
    // the x of the landing pose belong together.
    f->faces_right ^= 1;
    f->x_fixed = place;
    f->edge_free = f->effect_mark = 0;
    intro_done(fighter);
}
const FighterRoutine intro_choices[] = {intro_voiced, intro_jump_in, intro_voiced};
ModuleTableLog intro_choice_log{"fighter 44's intro choices", 0};
void intro_by_choice(Fighter* fighter) {
    // While the intros are held nothing moves or counts, so the wait and the voices pause
    // together.
    if (fighter_intros_held()) return;
    fighter_run_table(intro_choices, fv(fighter)->number, &intro_choice_log, fighter);
}
const FighterRoutine intro_steps[] = {intro_choose, intro_by_choice, intro_play_out};

// Against fighter 2: a rise and fall that waits for 2's signal (or for 2 to have left its
// intro), then the voice of its cue.
void intro2_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = 0;
    fighter_set_motion(fighter, {0, 0, 0x40000, -0x4000});
    anim_set_fighter(fighter, 0, 84);
}
void intro2_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    if (fighter_intros_held() || (o->action_timer_2 <= 0 && o->in_intro)) return;
    // A timer other than 0 means that the voice has started: from then on only its length is
    // counted and the pose is frozen. That is why the timer must be 0 when this step is entered,
    // as intro2_start leaves it.
    if (f->action_timer != 0) {
        if (--f->action_timer <= 0) {
            next(fighter);
            anim_set_fighter(fighter, 0, 85);
        }
        return;
    }
    // Marked frames stand on the floor; the others follow the rise of 4 pixels a step against a
    // quarter pixel of gravity.
    if (f->frame_mark)
        fighter_snap_to_floor(fighter);
    else
        fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 0));
    // A voice of no length ends the wait at once (else the pose would wait for ever).
    if (f->action_timer <= 0) {
        next(fighter);
        anim_set_fighter(fighter, 0, 85);
    }
}
const FighterRoutine intro2_steps[] = {intro2_start, intro2_wait, intro_play_out};
ModuleTableLog intro_log{"fighter 44's intro steps", 0};

// ---------------------------------------------------------------- kind 225: effect objects

Fighter* as_fighter(Object* object) {
    // Gives an effect object the fighter's field names. flash_main keeps its phase in state[3]
    // this way, and dust_init writes the speeds that fighter_update_object_move uses.
    return reinterpret_cast<Fighter*>(object);
}

// The shared init: the owner's graphics, object animation n, its look, draw order d.
void fighter44_effect_init(Object* object, Fighter* owner, uint32_t n, int8_t d) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    // Leaves the init level, so the main routine of the type runs from the next step on.
    ++o->substate;
    o->stage = 0;
    o->graphics = p->graphics;
    fighter_object_animation(object, owner, n);
    o->draw_flags = p->draw_mode;
    memcpy(o->scale, p->scale, sizeof o->scale);
    // Copied as raw bytes because the fighter and the object name these fields differently; the
    // sizes come from the object's first colour and from the fighter's tint.
    memcpy(&o->colour[0], &p->animation_rate, sizeof o->colour[0]);
    memcpy(&o->colour[1], p->tint, sizeof p->tint);
    o->draw_group = p->draw_group;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    // Replaces the draw order that fighter44_spawn_effect gave the object, so the value passed by
    // each type's init is the one that lasts.
    o->draw_order = d;
    o->draw_mark = 1;
}
void blend(ObjectView* o, uint8_t destination) {
    // The types differ only in the destination: the flash and the after-image layers pass 1, the
    // figures and the dust 5.
    fighter_set_view_reach(o->view_reach, 0x20201010);
    o->blend_source = 4;
    o->blend_destination = destination;
}

// Type 0, the intro's figure with its voice.
void voice_figure_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    fighter44_effect_init(object, owner, 5, int8_t(fv(owner)->draw_order + 1));
    view(object)->active = 1;
    fighter_object_take_place(object, owner);
    blend(view(object), 5);
}
void voice_figure_main(Object* object) {
    ObjectView* o = view(object);
    if (fighter_object_animation_ended(object)) {
        // Moves on to the freeing level; nothing is stepped or sounded after the animation's end.
        ++o->substate;
        return;
    }
    anim_step_object(object);
    if (o->frame_cue != 1) return;
    o->frame_cue = 0;
    gsnd_fighter_table_sound(fighter_object_owner(object), 4);
}

// Type 1, the win's falling figure, settling on the floor.
void falling_figure_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    fighter44_effect_init(object, owner, 6, int8_t(p->draw_order + 1));
    o->active = 1;
    // Starts 104 pixels times the x scale behind the owner and 209 above him at a scale of 1.
    // Falling 8 a step it is below the floor after 27 steps, having moved 108 forward, so it
    // settles 4 pixels in front of him, before the fighter's own wait of 35 is over.
    const int32_t back = fighter_whole_pixels(int32_t(104.0f * p->scale[0]));
    o->place_x = uint32_t(fighter_fixed_add(p->x_fixed, p->faces_right ? -back : back));
    o->place_y = uint32_t(fighter_fixed_add(p->y_fixed, fighter_whole_pixels(int32_t(p->scale[1] + 208.0f))));
    o->effect_speed_x = p->faces_right ? 0x40000 : -0x40000;
    o->effect_speed_y = -0x80000;
    o->effect_accel_x = o->effect_accel_y = 0;
    blend(o, 5);
}
void falling_figure_main(Object* object) {
    ObjectView* o = view(object);
    // The fall is one still frame; animation 7 is stepped only after the figure has settled. The
    // routine never raises substate, so the figure remains once its animation is over.
    if (o->stage != 0) {
        anim_step_object(object);
        return;
    }
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->effect_speed_x));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), o->effect_speed_y));
    Fighter* owner = fighter_object_owner(object);
    // The figure must be strictly below the floor to settle, and it is then put back on it
    // exactly, which removes the overshoot of up to one fall step.
    if (o->whole_y >= fv(owner)->floor_y) return;
    o->stage = 1;
    o->place_y = uint32_t(fighter_whole_pixels(fv(owner)->floor_y));
    fighter_object_animation(object, owner, 7);
}

// Type 2, the shot punch's and the chain's flash, shown once the owner connects.
void flash_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    fighter44_effect_init(object, owner, 0, int8_t(fv(owner)->draw_order + 1));
    view(object)->active = 0;
    fighter_object_take_place(object, owner);
    blend(view(object), 1);
}
void flash_main(Object* object) {
    ObjectView* o = view(object);
    FighterView* levels = fv(as_fighter(object));
    const FighterView* p = fv(fighter_object_owner(object));
    // Waits unseen while the owner's frames carry mark 17. The hit is tested first, so a hit on
    // the step where the mark goes still shows the flash; without a hit the flash ends unshown.
    if (levels->state[3] == 0) {
        if (p->connected) {
            levels->state[3] = 1;
            o->active = 1;
        } else if (p->frame_mark != 17) {
            ++o->substate;
            o->active = 0;
        }
        return;
    }
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    ++o->substate;
    o->active = 0;
}

// Type 3, the jump-in's dust, sliding on along the floor until out of view.
void dust_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    // int8_t(255) is -1.
    fighter44_effect_init(object, owner, 4, int8_t(255));
    o->active = 1;
    FighterView* d = fv(as_fighter(object));
    d->speed_x = p->speed_x;
    d->accel_x = p->accel_x;
    d->speed_y = p->speed_y;
    d->accel_y = p->accel_y;
    fighter_object_take_place(object, owner);
    // 40 pixels toward the owner's facing and 39 below his point, added after the object has taken
    // his place.
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), p->faces_right ? fighter_whole_pixels(40)
                                                                                : -fighter_whole_pixels(40)));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), -fighter_whole_pixels(39)));
    blend(o, 5);
}
void dust_main(Object* object) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    if (o->stage == 0) {
        fighter_update_object_move(object);
        // Until the floor is reached the dust shares the jump's motion. After that only the
        // horizontal speed is applied, and the timer of 1 makes the step at the end leave the
        // falling frame at once.
        if (o->whole_y <= p->floor_y) {
            o->stage = 1;
            o->place_y = uint32_t(fighter_whole_pixels(p->floor_y));
            o->frame_timer = 1;
        }
    } else {
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->effect_speed_x));
        if (!stage_object_in_view(object)) {
            ++o->substate;
            o->stage = 0;
        }
    }
    anim_step_object(object);
}

// Types 4 and 5, the after-image layers of the fighter and of the air super's shot.
void after_image_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    fighter44_effect_init(object, owner, 8, 1);
    // Starts hidden: the layer becomes active only when after_image_show picks an image, and hides
    // again after it.
    view(object)->active = 0;
    blend(view(object), 1);
}
// Level 1 = 1: the after-image plays out and hides.
int after_image_playing(Object* object) {
    // Also answers 1 on the step that ends the image, so the next one can start a step later at
    // the earliest. Frame bytes that pass while an image plays are ignored, so images do not
    // restart or overlap.
    ObjectView* o = view(object);
    if (o->stage != 1) return 0;
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) {
        o->stage = 0;
        o->active = 0;
    }
    return 1;
}
void after_image_show(Object* object, Fighter* at, int32_t dx, int32_t dy, uint32_t animation) {
    // The place and facing come from at, which may be the shot, but the animation belongs to the
    // object's owner. Callers pass dx with its sign already set for the facing.
    ObjectView* o = view(object);
    o->stage = 1;
    o->active = 1;
    fighter_object_take_place(object, at);
    o->faces_right = fv(at)->faces_right;
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), fighter_whole_pixels(dx)));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_whole_pixels(dy)));
    fighter_object_animation(object, fighter_object_owner(object), animation);
}
void after_image_main(Object* object) {
    if (after_image_playing(object)) return;
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    if (p->special_move_flag) return;
    const uint8_t v = frame_byte(owner, FRAME_AFTER_IMAGE);
    if (v == 0) return;
    // Byte 1 is the first entry. For a fighter facing right it gives animation 8 with dx turned
    // from -48 to 48, so the image stands 48 pixels to his right.
    const AfterImage& a = fighter_table_value(after_images, uint32_t(v - 1), &after_image_log);
    after_image_show(object, owner, p->faces_right ? -a.dx : a.dx, a.dy, a.animation);
}
void shot_after_image_main(Object* object) {
    if (after_image_playing(object)) return;
    Fighter* owner = fighter_object_owner(object);
    Fighter* shot = static_cast<Fighter*>(fv(owner)->projectile);
    // A shot that has ended (or was never made) ends the layer as its ending level would.
    if (!own_shot_lives(owner, shot)) {
        // Moves to the freeing level. Without this the layer would go on reading a record that may
        // already serve another object.
        ++view(object)->substate;
        view(object)->active = 0;
        return;
    }
    const uint8_t v = frame_byte(shot, FRAME_AFTER_IMAGE);
    if (v == 0) return;
    const int16_t dx = fighter_table_value(shot_after_dx, uint32_t(v - 1), &shot_after_image_log);
    const int16_t dy = fighter_table_value(shot_after_dy, uint32_t(v - 1), &shot_after_image_log);
    after_image_show(object, shot, fv(shot)->faces_right ? dx : -dx, dy, 8);
}

// The columns are the levels that substate walks through: init, main, then freeing. Types 4 and 5
// share an init and differ only in whose frames they read.
const ObjectStepTable effect_steps[EFFECT_TYPES] = {
    {voice_figure_init, voice_figure_main, obj_step_free, obj_free_only},
    {falling_figure_init, falling_figure_main, obj_step_free, obj_free_only},
    {flash_init, flash_main, obj_step_free, obj_free_only},
    {dust_init, dust_main, obj_step_free, obj_free_only},
    {after_image_init, after_image_main, obj_step_free, obj_free_only},
    {after_image_init, shot_after_image_main, obj_step_free, obj_free_only},
};
ModuleTableLog effect_log{"fighter 44's effect objects", 0};
ModuleTableLog effect_types_log{"fighter 44's effect types", 0};

void fighter44_effect_step(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    // An owner who is gone means that there is nothing to run, and a super flash freezes the
    // effect where it is, animation and movement included.
    if (!owner || fighter_flash_holds(owner)) return;
    const uint8_t type = view(object)->number;
    if (type >= EFFECT_TYPES) {
        fighter_table_index_refused(&effect_types_log, type, EFFECT_TYPES, "nothing runs");
        return;
    }
    obj_run_step_table(&effect_steps[type], object, &effect_log);
}

// ---------------------------------------------------------------- kind 226: the shots

// What the shots of types 0 and 1 take at their init.
void shot_begin(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->connected = 0;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    // state[3] numbers the steps of the type's own table, so each shot begins at its falling step.
    s->state[3] = 0;
    s->goes_on = 1;
    s->health = s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    fighter_shot_take_look(shot, owner);
    // Set after the look has been taken, so the shot is drawn at its natural size. The owner's
    // scale still counts in the start offsets.
    for (float& v : s->scale)
        v = 1.0f;
    s->draw_group = p->draw_group;
    s->active = 1;
    fighter_set_view_reach(s->view_reach, 0x40401010);
    s->blend_source = 4;
    s->blend_destination = 5;
}
// The height of the shots' start over the owner: its y scale plus 208, whole.
int32_t start_height(const FighterView* p) {
    return fighter_whole_pixels(int32_t(p->scale[1] + 208.0f));
}
void floor_snap(Fighter* shot, Fighter* owner) {
    fv(shot)->y_fixed = fighter_whole_pixels(fv(owner)->floor_y);
}
int below_floor(Fighter* shot, Fighter* owner) {
    // Strict: a shot exactly on the floor is not below it yet. The callers snap it back right
    // afterwards, so the overshoot does not show.
    return fv(shot)->y < fv(owner)->floor_y;
}
void move_by_speeds(FighterView* s) {
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
}
void hide_and_end(Fighter* shot) {
    FighterView* s = fv(shot);
    // Raising state[0] to 2 starts the ending and also makes own_shot_lives answer 0, which is
    // what lets the waiting super go on.
    ++s->state[0];
    s->state[3] = 0;
    s->active = 0;
}
void boxed_step(Fighter* shot) {
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

// Type 0, the bouncing shot of move 8.
void bounce_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    shot_begin(shot, owner);
    fighter_shot_animation(shot, owner, 0);
    s->draw_order = int8_t(255);
    // At a scale of 1 the shot starts 209 above the floor and falls 9 a step, so it lands after 24
    // steps and 192 pixels: 32 in front of the owner for the light start of 160 behind, 64 for
    // medium and 96 for heavy.
    const uint8_t st = p->attack_strength;
    const int32_t offset =
        fighter_whole_pixels(int32_t(float(st <= 2 ? shot_start_offsets[st] : 0) * p->scale[0]));
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? -offset : offset);
    s->y_fixed = fighter_fixed_add(p->y_fixed, start_height(p));
    s->speed_x = p->faces_right ? 0x80000 : -0x80000;
    s->speed_y = -0x90000;
    s->accel_y = 0;
    s->connected = 0;
    s->action_timer_2 = 0;
}
void bounce_fall(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    boxed_step(shot);
    // A shot that has hit stops going forward and only drops, which keeps it over the opponent for
    // the hits on the floor.
    if (!s->connected) s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    // This flag of the owner breaks the attack off: the shot is thrown back and up (6 and 8
    // pixels) into bounce_drop, whatever it has hit.
    if (p->special_move_flag) {
        s->state[3] = 4;
        s->speed_x = s->faces_right ? -0x60000 : 0x60000;
        s->speed_y = 0x80000;
        s->accel_y = -0x6000;
        fighter_shot_animation(shot, owner, 3);
        return;
    }
    if (!below_floor(shot, owner)) return;
    floor_snap(shot, owner);
    // Only a shot that hit on the way down, with its owner still in the same levels, stays for the
    // repeated hits. Clearing attack_spent and connected lets it strike again and lets the new hit
    // be told from the old one.
    if (s->connected == 1 && fighter_levels_are(owner, 0, 8)) {
        s->collides = 1;
        s->attack_spent = 0;
        s->connected = 0;
        s->state[3] = 3;
        fighter_shot_animation(shot, owner, 8 + fighter_strength_index(shot, &strength_log));
        return;
    }
    ++s->state[3];
    fighter_shot_animation(shot, owner, 2);
}
void bounce_turn(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    boxed_step(shot);
    if (!s->frame_cue) return;
    ++s->state[3];
    // Both speeds are turned round, so a shot that missed goes back the way it came. bounce_hits
    // turns only the vertical one, and its shot bounces onward.
    s->speed_x = -s->speed_x;
    s->speed_y = -s->speed_y;
    s->action_timer = 30;
}
void bounce_away(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    boxed_step(shot);
    move_by_speeds(s);
    // 30 steps at 8 across and 9 up carry the shot 240 pixels and 270 high before it is hidden.
    if (--s->action_timer <= 0) hide_and_end(shot);
}
void bounce_hits(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    boxed_step(shot);
    // On a marked frame the attack is armed again and the shot creeps on by half its speed, 4
    // pixels a step.
    if (s->frame_mark) {
        s->collides = 1;
        s->attack_spent = 0;
        s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x / 2);
        if (s->connected) {
            s->connected = 0;
            // action_timer_2 flips between 0 and 1 with each hit, so sound 41 comes with the
            // first, third and fifth hit and not with those between.
            if (s->action_timer_2 == 0) gsnd_side_bank_sound(reinterpret_cast<Object*>(shot), 41);
            s->action_timer_2 = int16_t(s->action_timer_2 ? 0 : 1);
        }
    }
    if (s->frame_cue == 2) {
        s->frame_cue = 0;
        // Cue 2 is the check between hits: if the last one did not connect, the shot gives up and
        // turns back through steps 1 and 2.
        if (s->connected != 1) {
            s->state[3] = 1;
            fighter_shot_animation(shot, owner, 2);
        }
    }
    if (!s->frame_cue) return;
    s->state[3] = 2;
    s->speed_y = -s->speed_y;
    s->action_timer = 30;
    if (stage_object_in_view(shot)) gsnd_side_bank_sound(reinterpret_cast<Object*>(shot), 22);
}
void bounce_drop(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    boxed_step(shot);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    // The speed changes after it has been used, so the first step rises the full 8 pixels; gravity
    // then takes 3/8 off each step.
    s->speed_y = fighter_fixed_add(s->speed_y, s->accel_y);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    if (!below_floor(shot, owner)) return;
    ++s->state[3];
    s->attack_spent = 0;
    floor_snap(shot, owner);
    fighter_shot_animation(shot, owner, 4);
}
void bounce_out(Fighter* shot, Fighter*) {
    boxed_step(shot);
    if (fighter_animation_ended(shot)) hide_and_end(shot);
}
const FighterShotStep bounce_steps[] = {bounce_fall, bounce_turn, bounce_away,
                                        bounce_hits, bounce_drop, bounce_out};

// The shot's sound by its frame's byte, once a change, at the owner's opponent.
void shot_sound(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // action_timer_2 remembers the byte last sounded, so a held frame sounds once, and a byte of 0
    // forgets it so that the same sound can follow again. Byte 7, for example, plays sound 63.
    const uint8_t v = frame_byte(shot, FRAME_SHOT_SOUND);
    if (v > 8) return;
    if (v == 0) {
        s->action_timer_2 = 0;
        return;
    }
    if (v == s->action_timer_2) return;
    s->action_timer_2 = v;
    gsnd_fighter_common_sound(fighter_other(owner), shot_sounds[v - 1]);
}
// The mirror placement: the shot plays the owner's marked animation, mirrored through the
// opponent (2 x its x less the owner's), at the owner's height.
void fighter44_mirror_shot(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const uint8_t mark = uint8_t(p->frame_mark);
    // direction holds the mark last used. The animation is set only when the mark changes, since
    // setting it on every step would keep it at its first frame.
    if (mark != 0 && mark != s->direction) {
        fighter_shot_animation(shot, owner, mark);
        s->direction = mark;
    } else if (mark == 0) {
        s->direction = 0;
    }
    const int32_t opponent_x = fv(fighter_other(owner))->x_fixed;
    // With the opponent at 50 and the owner at 20 the shot stands at 80. The sum is done unsigned
    // because doubling a fixed-point x could overflow a signed value.
    s->x_fixed = int32_t(2u * uint32_t(opponent_x) - uint32_t(p->x_fixed));
    s->y_fixed = p->y_fixed;
}

// Type 1, the air super's shot: down to the floor, then the hold's mirrored animation.
void hold_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    shot_begin(shot, owner);
    fighter_shot_animation(shot, owner, 5);
    s->draw_order = 1;
    s->direction = 0;
    s->action_timer_2 = 0;
    // Starts 256 pixels ahead at a scale of 1 and comes toward the owner at 4 while falling 8 a
    // step. It lands after 27 steps, having covered 108, and the mirror placement then takes over
    // its x.
    const int32_t ahead = fighter_whole_pixels(int32_t(256.0f * p->scale[0]));
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? ahead : -ahead);
    s->y_fixed = fighter_fixed_add(p->y_fixed, start_height(p));
    s->speed_x = p->faces_right ? -0x40000 : 0x40000;
    s->speed_y = -0x80000;
    s->accel_y = 0;
    shot_sound(shot, owner);
}
void hold_shot_fall(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    boxed_step(shot);
    move_by_speeds(s);
    if (!below_floor(shot, owner)) return;
    ++s->state[3];
    s->attack_spent = 0;
    floor_snap(shot, owner);
    // Mirrored on the landing step itself, so the shot does not stand a step at the place where it
    // fell. This also gives it the height that air_super_hold waits for.
    fighter44_mirror_shot(shot, owner);
}
void hold_shot_mirror(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // The owner's marks drive this step and the shot's animation is not stepped on its own. When
    // the marks stop, the shot leaves upward and away from its facing.
    if (fv(owner)->frame_mark) {
        fighter44_mirror_shot(shot, owner);
        // Read after the mirror call, so the byte belongs to the frame just chosen; a 0 arms the
        // attack again.
        if (frame_byte(shot, FRAME_SHOT_HITS) == 0) {
            s->attack_spent = 0;
            s->collides = 1;
        }
        shot_sound(shot, owner);
        return;
    }
    ++s->state[3];
    s->action_timer = 30;
    s->speed_x = s->faces_right ? -0x40000 : 0x40000;
    s->speed_y = 0x80000;
    s->accel_y = 0;
    fighter_shot_animation(shot, owner, 80);
    if (stage_object_in_view(shot)) gsnd_side_bank_sound(reinterpret_cast<Object*>(shot), 21);
}
void hold_shot_away(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    boxed_step(shot);
    shot_sound(shot, owner);
    // On a cued frame the shot stays where it is, but the timer below still counts, so it may
    // travel fewer than 30 steps.
    if (!s->frame_cue) move_by_speeds(s);
    if (--s->action_timer <= 0) hide_and_end(shot);
}
const FighterShotStep hold_shot_steps[] = {hold_shot_fall, hold_shot_mirror, hold_shot_away};

ModuleTableLog shot_steps_log{"fighter 44's shot steps", 0};
template <uint32_t N> void run_shot_step(const FighterShotStep (&steps)[N], Fighter* shot, Fighter* owner) {
    // N comes from the table passed in, so the bound follows when a step is added.
    const uint8_t step = fv(shot)->state[3];
    if (step >= N) {
        fighter_table_index_refused(&shot_steps_log, step, N, "nothing runs");
        return;
    }
    steps[step](shot, owner);
}
void bounce_main(Fighter* shot, Fighter* owner) {
    // Must come before the step: hide_and_end clears active inside it, and copying afterwards
    // would show the ended shot again.
    fv(shot)->active = fv(owner)->active;
    run_shot_step(bounce_steps, shot, owner);
}
void hold_shot_main(Fighter* shot, Fighter* owner) {
    fv(shot)->active = fv(owner)->active;
    run_shot_step(hold_shot_steps, shot, owner);
}
const ObjectStep shot_end_stages[] = {shot_end_count, shot_play_out};
ModuleTableLog shot_end_log{"fighter 44's shot ends", 0};
void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}

// Type 2, the shot punch's reach: it hits with the owner's cues while the punch runs.
void reach_main(Fighter* shot, Fighter* owner);
void reach_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->connected = 0;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    s->collides = 2;
    s->direction = 0;
    s->action_timer_2 = 0;
    fighter_shot_animation(shot, owner, 11);
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
    fighter_shot_take_look(shot, owner);
    for (float& v : s->scale)
        v = 1.0f;
    s->draw_group = p->draw_group;
    s->draw_order = 1;
    s->active = 1;
    fighter_set_view_reach(s->view_reach, 0x40401010);
    s->blend_source = 4;
    s->blend_destination = 1;
    // Run at once so that the owner's cue of this very step already sets collides, instead of the
    // reach starting a step late.
    reach_main(shot, owner);
}
void reach_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // A state[3] other than 0 ends the reach, with state[0] set directly to its ending level.
    if (s->state[3] != 0) {
        s->active = 0;
        s->state[0] = 2;
        s->collides = 2;
        return;
    }
    // collides takes the value of the owner's cue, so the frames decide how the reach acts as well
    // as when. The first step without a cue, or with the owner out of the punch, ends the shot for
    // good; a later cue does not bring it back.
    if (fighter_levels_are(owner, 0, 7) && p->frame_cue != 0) {
        s->collides = p->frame_cue;
        s->x_fixed = p->x_fixed;
        s->y_fixed = p->y_fixed;
        s->depth_fixed = p->depth_fixed;
        return;
    }
    ++s->state[0];
    s->active = 0;
    s->collides = 2;
}
void reach_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    ++fv(shot)->state[0];
    fv(shot)->active = 0;
    // Released before the record is freed, because the release still needs it. There is no ending
    // animation, so all of this happens in one step.
    fighter_shot_release(shot);
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

// Types 0 and 1 end through the staged shot_end, while the reach frees itself in reach_end. The
// columns follow state[0], and own_shot_lives relies on the first two being the ones in play.
const ObjectStepTable shot_tables[SHOT_TYPES] = {
    {fighter_shot_init_step<bounce_init>, fighter_shot_step<bounce_main>, shot_end, obj_step_free_shot},
    {fighter_shot_init_step<hold_shot_init>, fighter_shot_step<hold_shot_main>, shot_end, obj_step_free_shot},
    {fighter_shot_init_step<reach_init>, fighter_shot_step<reach_main>, reach_end, obj_step_free_shot},
};
ModuleTableLog shot_log{"fighter 44's shots", 0};
ModuleTableLog shot_types_log{"fighter 44's shot types", 0};

void fighter44_shot_step(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t type = fv(shot)->number;
    if (type >= SHOT_TYPES) {
        fighter_table_index_refused(&shot_types_log, type, SHOT_TYPES, "nothing runs");
        return;
    }
    obj_run_step_table(&shot_tables[type], object, &shot_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter44_effect_step}, {SHOT_KIND, fighter44_shot_step}};

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Object* fighter44_spawn_effect(Fighter* fighter, uint8_t type, uint8_t variant) {
    // Null for an unknown type and when no object could be made. The callers here ignore the
    // result, so a full pool costs only the effect.
    if (type >= EFFECT_TYPES) return nullptr;
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, type);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    const FighterView* f = fv(fighter);
    o->item = variant;
    o->palette_slot = uint16_t(f->palette_slot);
    o->draw_group = f->draw_group;
    o->draw_mark = 1;
    o->draw_order = int8_t(f->draw_order - 1);
    fighter_object_take_place(object, fighter);
    return object;
}

Fighter* fighter44_spawn_shot(Fighter* fighter, uint8_t type) {
    // May return null, and no caller here tests it: the moves that depend on their shot ask
    // own_shot_lives instead, which treats no shot as one that has ended.
    if (type >= SHOT_TYPES) return nullptr;
    FighterShotOptions options;
    options.draw_group = fv(fighter)->draw_group;
    Fighter* shot = fighter_shot_spawn_with(fighter, SHOT_KIND, type, options);
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

void fighter44_setup(Fighter* fighter) {
    fighter_attach_parts_kind269(fighter);
    // Made once, here. after_image_main never ends its layer, so it serves the fighter from then
    // on and no move has to spawn it.
    fighter44_spawn_effect(fighter, 4, 0);
}

void fighter44_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first match wins, so the supers must stay ahead of the specials: the last three steps of
    // super_punch_command with a punch are exactly rush_command, and the rush tested first would
    // take the super's input.
    if (cmd_check_super(fighter, 5, super_punch_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 8, super_kick_command, 1, cmd_take_kick_level)) return;
    if (cmd_match(fighter, fighter_move_record(fighter, 6), top_punch_command) &&
        fighter_meter_allows_top_super(fighter) == 1 && fighter_may_start_super(fighter) == 1) {
        fighter_mark_super_start(fighter);
        // Turned toward the opponent before the start. Move 9 below does without this and keeps
        // the facing the fighter has in the air.
        f->faces_right = f->opponent_on_right;
        f->move_number = 6;
        f->attack_strength = 2;
        f->attacking = 1;
        cmd_reset_inputs(fighter);
        return;
    }
    // Needs projectiles at 0 besides the meter, as the hold of move 9 is timed by a shot of its
    // own in Fighter.projectile.
    if (cmd_match(fighter, fighter_move_record(fighter, 9), top_kick_command) && f->projectiles == 0 &&
        fighter_meter_allows_top_super(fighter) == 1 && cmd_air_super_allowed(fighter) == 1) {
        fighter_mark_super_start(fighter);
        f->move_number = 9;
        f->attack_strength = 2;
        f->attacking = 1;
        cmd_reset_inputs(fighter);
        const uint16_t changed = fighter_button_word(f->buttons_by_position, 5);
        // Medium is tested first, so it wins over a heavy kick pressed with it; neither gives 0.
        f->direction = (changed & MEDIUM_KICK) ? 1 : (changed & HEAVY_KICK) ? 2 : 0;
        return;
    }
    if (cmd_check_special(fighter, 4, grab_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 0, rush_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, rise_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, leap_command, 0, cmd_take_kick_strength)) return;
    CommandInput* shot_record = fighter_move_record(fighter, 3);
    if (cmd_match(fighter, shot_record, shot_command) && fighter_may_start_special(fighter) == 1) {
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 3;
        f->attacking = 1;
        // Passed on to shot_punch_start, which reads it to choose the form without meter gain. It
        // is written on each start, so an old count left in the timer cannot pass for two punches.
        f->action_timer = cmd_two_punches_pressed(fighter) == 1 ? 1 : 0;
        cmd_take_punch_strength(fighter, shot_record);
        return;
    }
    if (cmd_check_taunt(fighter, 7)) return;
    cmd_check_counter_attack(fighter, 10);
}

int fighter44_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->move_number) {
    case 0:
    case 1:
    case 2:
        return 1;
    case 3:
        // Cleared so that the computer gets the one-punch form, which gains meter.
        f->action_timer = 0;
        return 1;
    case 4:
    case 7:
        f->attacking = 0;
        return 1;
    case 5:
        return fighter_meter_super_at_strength(fighter);
    case 6:
        return fighter_meter_allows_top_super(fighter);
    case 9:
        // The computer is refused move 9 here, and moves 8 and 10 fall to the default, so it
        // starts none of the three by this way.
        f->direction = 0;
        return 0;
    default:
        return 0;
    }
}

void fighter44_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    // Set anew on every step from the posture, so it cannot stay on after a crouching attack.
    f->crouching = f->attack_posture == 1 ? 1 : 0;
    switch (f->attack_posture) {
    case 0:
        if (f->attack_is_kick)
            fighter_run_table(stand_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(stand_punch_steps, r3, &ground_log, fighter);
        return;
    case 1:
        if (f->attack_is_kick)
            fighter_run_table(crouch_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(crouch_punch_steps, r3, &ground_log, fighter);
        return;
    case 2:
        // Posture 2 is set by fighter44_jump_attack_start for the dive kick and the light punch,
        // the two air attacks with steps of their own.
        if (f->attack_is_kick)
            fighter_run_table(air_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(air_punch_steps, r3, &ground_log, fighter);
        return;
    default:
        fighter_table_index_refused(&ground_log, f->attack_posture, 3, "nothing runs");
        return;
    }
}

void fighter44_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The common case leaves the attack at step 3. The dive kick and the light punch then replace
    // all the levels, which brings them to step 0 of the air tables in fighter44_ground_attack.
    f->state[3] = 3;
    const uint8_t s = f->attack_strength;
    const int down_forward = (f->held_for_moves & DOWN_FORWARD) == DOWN_FORWARD;
    // Both direction bits must be held, and the fighter must be more than 64 above the floor: at
    // 64 an ordinary air kick comes out.
    if (f->attack_is_kick && int8_t(f->direction) >= 0 && down_forward && f->y - f->floor_y > 64) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        f->accel_x = 0;
        f->speed_y = -0x20000;
        f->accel_y = -0x4000;
        if (s <= 2) f->speed_x = crouch_kick_speeds[DIVE_SPEEDS + s]; // above 2 keeps its speed
        fighter_mirror_speed_x(fighter);
        fighter_start_attack(fighter, 31);
        return;
    }
    if (s > 2) return;
    // Four blocks of three: punches 18 and kicks 21 with direction 0, punches 24 and kicks 27
    // otherwise. A heavy kick with a direction is 27 + 2 = 29.
    const uint32_t base = f->direction ? (f->attack_is_kick ? 27 : 24) : (f->attack_is_kick ? 21 : 18);
    fighter_start_attack(fighter, base + s);
    // The light punch goes through air_punch because that routine holds its chain into attack 36.
    if (!f->attack_is_kick && s == 0) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
    }
}

void fighter44_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter44_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter44_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // The opponent's character is read on every step, and both tables share r3 and the same last
    // routine. The table for fighter 2 has no test of the winner's side.
    if (fv(fighter_other(fighter))->character == 2)
        fighter_run_table(intro2_steps, r3, &intro_log, fighter);
    else
        fighter_run_table(intro_steps, r3, &intro_log, fighter);
}

void fighter44_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

// Filled by position, so the order is what binds a routine to its slot. fighter44_special_steps
// stands twice because two slots run the same moves table.
const FighterDescriptor fighter44_descriptor = {fighter44_setup,
                                                fighter44_win_pose,
                                                fighter44_intro_pose,
                                                fighter44_ground_attack,
                                                fighter44_jump_attack_start,
                                                fighter44_command_check,
                                                fighter44_cpu_move_ready,
                                                fighter44_special_steps,
                                                fighter44_special_steps,
                                                fighter44_throw_steps,
                                                nullptr,
                                                nullptr};

const FighterModule fighter44_module = fighter_module(44, &fighter44_descriptor, kinds);
