// Fighter 37: thrown shots (an arcing pair, a burst in front, a diagonal air shot, a fan of four
// to six, a multi-hit shot that stays while the fighter stays on the ground), leaping kicks that
// start as follow-ups of other moves, a top super that grabs, throws the opponent up and strikes
// it with two sweeping objects, a forward heavy kick that jump-cancels, and trails left by its
// leaps. The file also keeps the part objects and the two shots fighter 16 makes through the
// spawners (kinds 145-156): their counting is fighter 16's, while fighter 37's own shots count
// at the spawn.
#include "game/fighters/modules/fighter37.h"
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
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Runs the fighter and its objects as tables of small steps: a slot function picks a table, a
// state byte picks the step in it, and the step moves on with next or go when a cue, a landing or
// a timer allows. The command check tries the inputs in a fixed order and leaves the move number,
// the strength and sometimes a variant in action_timer for the move's first steps. Steps make
// shots, trails and parts through the spawners, and these then run their own tables, reading the
// owner's state every frame. Shots write back to the owner through fields such as twinfang_out,
// projectiles and keeps_victim_facing, so moves and objects have to agree on when those are set
// and cleared.
enum : uint32_t {
    SHOT_INDEXES = 8,
    FAN_SHOT_INDEX = 7,
    WIN_ANIMATIONS = 44,
    FIRST_SHOT_KIND = FIGHTER37_PAIR_SHOT_KIND,
    PARTS = 10,
    FRAME_PART_BYTE = 12, // the part animation a frame of fighter 16 names
    FRAME_CUE_BYTE = 3,
};

ModuleTableLog strength_log{"fighter 37's strengths", 0};

// Many callers index three-entry arrays directly with this result, so it has to stay within 0 to
// 2; the log is there for a strength byte that does not fit.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// Gives a forward speed the sign of the facing. Steps that move with fighter_move_x_facing store
// an unturned forward speed, while steps that move with fighter_move_and_land_test turn it here
// first. Mixing the two would send the fighter backward on one of its facings.
int32_t toward(Fighter* fighter, int32_t speed) {
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}

// ---------------------------------------------------------------- command data

const uint16_t pair_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Directions stand in input order. The last one carries STEP_THEN_BUTTON and the button group
// follows it, so each command array has to end in that pair.
const uint16_t burst_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t leap_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t kick_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
// The first three directions are those of the pair and the last three are those of the burst, with
// the same buttons. An input for the fan can therefore match the smaller moves too, which is why
// the command check asks for the fan first.
const uint16_t fan_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t double_leap_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                        KICKS};
// Two sweeps from the front to the back. The second begins at down-forward, so the player need not
// return to full forward between them.
const uint16_t grab_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    KICKS};
const uint16_t staying_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};

// ---------------------------------------------------------------- small steps

// A landing: off the air, on the floor, small impact stars and the landing animation.
void land(Fighter* fighter, uint32_t animation) {
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    // The callers have already moved on with next or go, so the animation started here is the one
    // their recovery step plays out.
    anim_set_fighter(fighter, 2, animation);
}

void motion(Fighter* fighter, int32_t speed_x, int32_t speed_y, int32_t accel_y) {
    fighter_set_motion(fighter, FighterMotion{speed_x, 0, speed_y, accel_y});
}

// The 40-pixel shift forward of the leaping kicks at a frame mark.
void shift_forward_40(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // 0x280000 is 40 pixels in Fixed16, used as a speed for a single move. It stays in speed_x
    // afterwards, so a motion has to be set before the fighter moves again or it would jump
    // another 40 pixels.
    f->speed_x = 0x280000;
    f->accel_x = 0;
    fighter_move_x_facing(fighter);
}

// The hop after a shot thrown in the air.
void hop(Fighter* fighter) {
    // Straight up at 5 pixels a frame, losing 0.3125 each frame, so the rise is spent after 16
    // frames. The old forward speed is dropped, and the fighter comes down where it threw the
    // shot.
    motion(fighter, 0, 0x50000, -0x5000);
}

void super_flash_end(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_long);
}

// The falling step of the leaping kicks (landing animation n).
void leap_step(Fighter* fighter, uint32_t n) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x_facing(fighter);
    fighter_move_y(fighter);
    // The forward speed lasts only for the rise: once speed_y is negative the fighter drops
    // straight down.
    if (f->speed_y < 0) f->speed_x = f->accel_x = 0;
    if (f->frame_mark) {
        // The mark is cleared as it is used, so a frame that lasts several steps leaves one trail
        // and not one for each step.
        f->frame_mark = 0;
        fighter37_spawn_trail(fighter, 1, 20);
    }
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land(fighter, n);
}

// The jump cancel of the forward heavy kick and of the staying shot.
void jump_cancel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The opponent's juggle count starts again, so hits landed after the jump are not counted
    // together with those that led to it.
    fv(fighter_other(fighter))->juggle_count = 0;
    f->airborne = 1;
    f->jump_kind = 1;
    f->chain_air_extra = 1;
    fighter_start_jump(fighter);
}

// A jump_kind of 1 counts as a jump already asked for, and up held counts as one asked for now.
// The two moves that use this test clear jump_kind at their start; a 1 left from an earlier jump
// would otherwise cancel them at the first hit without any input.
int wants_jump_cancel(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return f->jump_kind == 1 || (f->held_for_moves & UP);
}

// ---------------------------------------------------------------- normals

const uint16_t stand_punch_reach[] = {32, 46, 58};

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, stand_punch_reach);
}

// Distance picks the near or far attack: strength 0 starts attack 6 at distance 47 and attack 7 at
// 48, strength 1 changes from 8 to 9 at 50. Strength 2 has one attack, 11, at every distance;
// number 10 belongs to the crouching kick with forward held.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    switch (f->attack_strength) {
    case 0:
        fighter_start_attack(fighter, f->distance >= 48 ? 7 : 6);
        return;
    case 1:
        fighter_start_attack(fighter, f->distance >= 50 ? 9 : 8);
        return;
    case 2:
        fighter_start_attack(fighter, 11);
        return;
    default:
        return;
    }
}

void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->attack_strength == 2 && (f->held_for_moves & FORWARD)) {
        // forward_kick_step tests both of these for its jump cancel, so values left by an earlier
        // attack have to go before the kick starts.
        f->connected = 0;
        f->jump_kind = 0;
        fv(fighter_other(fighter))->juggle_free_time = 0;
        // Step 2 is forward_kick_step. The other crouching kicks go through the shared choice and
        // never reach the jump cancel.
        go(fighter, 2);
        fighter_start_attack(fighter, 10);
        return;
    }
    fighter_crouch_kick_choice(fighter);
}

void forward_kick_step(Fighter* fighter) { // attack 10
    if (!fighter_attack_step_runs(fighter)) return;
    // The cancel is tried only while the attack is still running; once the attack step reports its
    // end, this line is not reached.
    if (fv(fighter)->connected == 1 && wants_jump_cancel(fighter)) jump_cancel(fighter);
}

// In each of these tables step 0 chooses the attack and later steps play it. The third entry of
// the crouching kicks is entered only by the go in crouch_kick_choice.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, forward_kick_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 37's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the shot pair

void pair_throw(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // Index 0 makes both shots of the pair in one call. The step has already moved on, so a cue
    // that lasts several frames cannot throw a second pair.
    fighter37_spawn_shot(fighter, 0, 0);
}

// ---------------------------------------------------------------- move 1: the burst

void burst_start(Fighter* fighter) {
    fighter_start_special(fighter, 24, &strength_log);
}

void burst_throw(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->frame_cue = 0;
    fighter37_spawn_shot(fighter, 1, 0);
}

// ---------------------------------------------------------------- move 2: the air shot

void air_shot_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The floor is tested before the cue, so a fighter that lands early throws nothing. It then
    // skips the fall of step 2 and goes straight to the recovery, with the same landing animations
    // 9 to 11 that a normal fall uses.
    if (fighter_move_and_land_test(fighter)) {
        go(fighter, 2);
        land(fighter, 9 + strength(fighter));
        return;
    }
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    fighter37_spawn_shot(fighter, 2, 0);
    hop(fighter);
}

void air_shot_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    land(fighter, 9 + strength(fighter));
}

// ---------------------------------------------------------------- move 3: the rising leap

const int32_t rising_leap_speeds[] = {0x20000, 0x30000, 0x40000};

void rising_leap_start(Fighter* fighter) {
    fighter_start_special(fighter, 12, &strength_log);
}

void rising_leap_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The test is the reverse of the throwing steps: the fighter stays on the ground while the cue
    // is set and leaps on the first step without it.
    if (fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    f->connected = 0;
    f->airborne = 1;
    // Sub-kind 2 is the marker under the opponent. It ends itself when the owner is not airborne
    // and shows itself once connected is not 0, so airborne has to be set and the old connected
    // value cleared before it first runs.
    fighter37_spawn_trail(fighter, 2, 0);
    motion(fighter, rising_leap_speeds[strength(fighter)], 0x60000, -0x5800);
}

void rising_leap_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x_facing(fighter);
    // Forward speed may run down to zero but not below, so the leap never drifts backward.
    if (f->speed_x < 0) f->speed_x = f->accel_x = 0;
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    land(fighter, 15 + strength(fighter));
}

// ---------------------------------------------------------------- move 4: the leaping kick

enum : uint8_t { KICK_GROUND = 0, KICK_AFTER_BURST = 1, KICK_AFTER_SUPER = 2, KICK_IN_AIR = 3 };
ModuleTableLog kick_variants_log{"fighter 37's leaping kick variants", 0};
// Rows by strength, as forward speed and upward speed: 0 and 6 pixels a frame, 0.5 and 7, 1 and 8.
// Only the plain ground variant reads them; the follow-ups have fixed speeds.
const int32_t kick_speeds[3][2] = {{0, 0x60000}, {0x8000, 0x70000}, {0x10000, 0x80000}};
const int32_t air_kick_speeds_y[] = {0x40000, 0x58000, 0x70000};

void kick_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The command check leaves the variant in action_timer. Read as unsigned, a negative word such
    // as -1 becomes 65535, so the single upper bound refuses it as well.
    const uint16_t variant = uint16_t(f->action_timer);
    if (variant > KICK_IN_AIR) {
        // Not a variant of the move (a loaded state can carry any word): it ends at once.
        fighter_table_index_refused(&kick_variants_log, variant, 4, "the fighter stands");
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    fighter_meter_gain(fighter, 4);
    switch (variant) {
    case KICK_GROUND:
        anim_set_fighter(fighter, 2, 18 + strength(fighter));
        return;
    case KICK_AFTER_BURST:
        anim_set_fighter(fighter, 2, 43);
        return;
    case KICK_AFTER_SUPER:
        anim_set_fighter(fighter, 2, 44);
        return;
    default:
        // This overrides the next above: the variant begun in the air has its own step 4 and joins
        // the others later, in the fall of step 2.
        go(fighter, 4);
        anim_set_fighter(fighter, 2, 45 + strength(fighter));
        return;
    }
}

// Step 1 of the ground kicks and of the guard counter: the shift at a mark, then the leap once
// the cue is clear. 1 when it leapt.
int kick_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        shift_forward_40(fighter);
    }
    // The cue holds the fighter on the ground. A mark on an earlier frame may already have shifted
    // it, so the leap starts from the shifted place.
    if (f->frame_cue) return 0;
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    return 1;
}

void kick_leap(Fighter* fighter) {
    if (!kick_take_off(fighter)) return;
    // action_timer still holds the variant here, so no earlier step of this move may use the field
    // as a countdown. The follow-ups ignore the strength for their speeds. The one after the super
    // rises at only 2 pixels a frame, as it begins from a fighter already in the air.
    switch (fv(fighter)->action_timer) {
    case KICK_AFTER_BURST:
        motion(fighter, 0x8000, 0x70000, -0x6000);
        return;
    case KICK_AFTER_SUPER:
        motion(fighter, 0x8000, 0x20000, -0x6000);
        return;
    default: {
        const uint32_t s = strength(fighter);
        motion(fighter, kick_speeds[s][0], kick_speeds[s][1], -0x6000);
        return;
    }
    }
}

void kick_fall(Fighter* fighter) {
    leap_step(fighter, 21 + strength(fighter));
}

void air_kick(Fighter* fighter) { // step 4, the variant begun in the air
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // A landing before the cue clears ends the move without a kick: step 3 is the recovery, and
    // the leap of step 2 is passed over.
    if (fighter_move_and_land_test(fighter)) {
        go(fighter, 3);
        land(fighter, 21 + strength(fighter));
        return;
    }
    if (f->frame_cue) return;
    // Joins kick_fall, the step the ground variants fall with, so the trail at the mark and the
    // landing are shared. The forward speed is 0, so this kick goes straight up from where it
    // began.
    go(fighter, 2);
    f->airborne = 1;
    motion(fighter, 0, air_kick_speeds_y[strength(fighter)], -0x6000);
}

// ---------------------------------------------------------------- move 8: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    // One random bit picks both the voice and the time that goes with it: 0 gives sound 16 and a
    // count of 96 frames, 1 gives sound 17 and 78.
    const uint32_t r = matchobj_random() & 1;
    gsnd_fighter_sound(fighter, int(16 + r));
    f->action_timer = r ? 78 : 96;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 0);
}

void taunt_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The animation's end is looked at only after the count has run out. The fighter therefore
    // stands up when both the timer and the animation are done, whichever takes longer.
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 10: the guard counter

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 41);
}

void counter_leap(Fighter* fighter) {
    // The same speeds as the kick that follows the burst, but written out here. This move does not
    // pass through kick_start, so action_timer holds no variant to choose by.
    if (kick_take_off(fighter)) motion(fighter, 0x8000, 0x70000, -0x6000);
}

void counter_fall(Fighter* fighter) {
    leap_step(fighter, 42);
}

// ---------------------------------------------------------------- move 5: the shot fan

void fan_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 27);
}

void fan_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, -34, 54);
}

void fan_throw(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    const uint8_t level = fv(fighter)->attack_strength;
    // The step has already advanced, so a level past the three fans throws nothing and still plays
    // on to the recovery.
    if (level > 2) return;
    // Level 0 makes items 0 to 3, level 1 items 0 to 4 and level 2 items 0 to 5. These counts
    // match the rows of the three fan tables; with more items than rows, the extra shots would
    // repeat the last row and fly on top of it.
    for (uint8_t item = 0; item <= level + 3; ++item)
        fighter37_spawn_shot(fighter, FAN_SHOT_INDEX, item);
}

// ---------------------------------------------------------------- moves 6 and 11: the double leap

uint32_t level_of(Fighter* fighter) {
    return strength(fighter);
}

void double_leap_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    // Moves 6 and 11 share this step and take their level's animation from different runs: 33 to
    // 35 on the ground, 48 to 50 in the air.
    anim_set_fighter(fighter, 2, (fv(fighter)->move_number == 11 ? 48 : 33) + level_of(fighter));
}

void double_leap_flash(Fighter* fighter) {
    // The mark is read before the flash routine below gets to see it, and contact is dropped in
    // the same step the flash begins.
    if (fv(fighter)->frame_mark) fv(fighter)->contact = 0;
    if (fv(fighter)->move_number == 11)
        fighter_begin_flash_at_mark(fighter, -24, 80);
    else
        fighter_begin_flash_at_mark(fighter, 24, 14);
}

void ground_leap_off(Fighter* fighter) { // move 6 step 3
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->airborne = 1;
    f->frame_cue = 0;
    // The follow-up kick asks for contact during this super. Clearing it at take-off means a hit
    // from before the leap cannot open that follow-up.
    f->contact = 0;
    motion(fighter, toward(fighter, 0x20000), 0x40000, -0x8000);
    fighter37_spawn_trail(fighter, 1, 27);
}

// The landing of the leaps whose animation holds on a cue (move 6 step 4 clears the cue, move 7
// step 8 keeps it): the animation steps only while the cue is 0; on landing r3 + 1, on the floor
// with small stars and one step.
template <bool CLEAR_CUE> void land_and_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Once a cue is reached the animation stands still on that frame, however long the fall takes,
    // while the movement below goes on.
    if (!f->frame_cue) anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    f->airborne = 0;
    // In move 6 the next step waits for a cue of its own, so the one that held the fall has to be
    // cleared first. Move 7 goes on to its recovery instead.
    if (CLEAR_CUE) f->frame_cue = 0;
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    // One step right away takes the animation off the frame it was held on, so the landing shows
    // in the same frame as the touch.
    anim_step_fighter(fighter);
}

void ground_leap_again(Fighter* fighter) { // move 6 step 5
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->airborne = 1;
    f->frame_cue = 0;
    // The shift borrows speed_x and moves at once, so it has to come before the motion below,
    // which then gives the second leap its own 3 pixels forward and 6 up.
    shift_forward_40(fighter);
    motion(fighter, toward(fighter, 0x30000), 0x60000, -0x4000);
    fighter37_spawn_trail(fighter, 1, 36);
}

// Nothing sets airborne here, since the command check gives move 11 only to a fighter already in
// the air. The old fall continues until the cue, and the new motion then replaces it.
void air_leap_off(Fighter* fighter) { // move 11 step 3
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    f->contact = 0;
    motion(fighter, toward(fighter, 0x10000), 0x30000, -0x3000);
    fighter37_spawn_trail(fighter, 1, 27);
}

const int32_t air_leap_again_speeds_y[] = {0x50000, 0x58000, 0x60000};

void air_leap_again(Fighter* fighter) { // move 11 step 4
    FighterView* f = fv(fighter);
    // Only the movement is wanted here; the landing result is left for the next step, which tests
    // again every frame.
    fighter_move_and_land_test(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    // The step has advanced already, so a level past the table keeps the motion of the first leap
    // and still reaches the landing.
    if (f->attack_strength > 2) return;
    motion(fighter, toward(fighter, 0x10000), air_leap_again_speeds_y[f->attack_strength], -0x3000);
    fighter37_spawn_trail(fighter, 1, 36);
}

// The last leap of either: the shot at the cue with a hop, then the landing.
void throw_and_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The shot is made before the fighter moves, so it leaves from the place shown at the cue, and
    // the hop then takes effect in the same frame. A landing before the cue throws no shot.
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter37_spawn_shot(fighter, 6, 0);
        hop(fighter);
    }
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    land(fighter, 36 + level_of(fighter));
}

// ---------------------------------------------------------------- move 7: the grab-and-strike super

const int32_t SCREEN_WORD_128 = 128 << 16, SCREEN_WORD_80 = 80 << 16;

// The screen's scroll place in Fixed16. The grab super measures from it, so the carry and the
// throw end at set places of the screen wherever the grab was made.
int32_t scroll_fixed(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll_fixed;
}

void grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    FighterView* o = fv(fighter_other(fighter));
    next(fighter);
    // The top super has no levels. The strength is fixed so that whatever reads it during the move
    // does not depend on the button pressed.
    f->attack_strength = 2;
    if (o->juggle_free_time) {
        o->juggle_free_time = 0;
        o->juggle_count = 1;
    }
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 39);
}

void grab_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 32, 88);
}

void grab_reach(Fighter* fighter) { // step 3
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter); // missed: nothing is paid back
        return;
    }
    // Both are needed: a hit that connects before the cue waits for it, and a cue without a hit
    // lets the animation run to its end, where the move stops.
    if (!f->frame_cue || f->connected != 1) return;
    Fighter* other = fighter_other(fighter);
    FighterView* o = fv(other);
    next(fighter);
    throw_hold_start(fighter, other);
    f->effect_mark = 1;
    // The opponent may be caught crouching, in the air or in the middle of a reaction. Its state
    // is cleared and it is put on the floor before the carry, so the later steps begin from the
    // same stance each time.
    o->airborne = 0;
    o->reaction_extra = 0;
    o->crouching = 0;
    o->juggle_count = 0;
    fighter_snap_to_floor(other);
    anim_set_fighter(fighter, 2, 40);
    f->speed_x = toward(fighter, 0x20000);
}

void grab_lift(Fighter* fighter) { // step 4
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    const int32_t aim =
        fighter_fixed_add(scroll_fixed(), f->faces_right ? -SCREEN_WORD_128 : SCREEN_WORD_128);
    // The aim lies 128 pixels behind the scroll place, and a 32nd of the way there is covered each
    // frame: 160 pixels away gives 5 a frame. The rise of 10 pixels a frame loses 0.625 each
    // frame, so it turns after 16 and comes back after about 32, when the distance is used up. The
    // unsigned subtraction wraps where a signed one could overflow.
    f->speed_x = gmath_div(int32_t(uint32_t(aim) - uint32_t(f->x_fixed)), 32);
    f->speed_y = 0xA0000;
    f->accel_x = 0;
    f->accel_y = -0xA000;
    effect_hit_sparks_heavy(fighter, -104, 110);
    gsnd_own54_common04(fighter_other(fighter));
    throw_grab(fighter, 31);
}

int32_t launch_place(Fighter* fighter) {
    return fighter_fixed_add(scroll_fixed(), fv(fighter)->faces_right ? SCREEN_WORD_80 : -SCREEN_WORD_80);
}

void grab_throw_up(Fighter* fighter) { // step 5
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    FighterView* o = fv(other);
    anim_step_fighter(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        // The opponent drifts toward a place 80 pixels ahead of the scroll place at a 64th of the
        // distance a frame. This flight need not be exact, since the place is set outright when
        // the cue clears.
        o->speed_x = int32_t(uint32_t(launch_place(fighter)) - uint32_t(o->x_fixed)) / 64;
        o->speed_y = 0xC0000;
        o->accel_x = 0;
        o->accel_y = -0x5000;
    }
    // The fighter flies on while the cue is set, and the first frame without it ends the carry.
    // The landing result is not used, because both fighters are put on the floor below.
    if (f->frame_cue) {
        fighter_move_and_land_test(fighter);
        return;
    }
    next(fighter);
    fighter_snap_to_floor(fighter);
    fighter_snap_to_floor(other);
    // 0xD00000 is 208 pixels. It is added after the snap to the floor, so the opponent always
    // starts its fall 208 pixels above the floor, however high the flight took it.
    o->y_fixed = fighter_fixed_add(o->y_fixed, 0xD00000);
    o->x_fixed = launch_place(fighter);
    o->accel_y = -0x6000;
    // With every speed at zero and only the downward pull left, the opponent falls straight from
    // the set place, where the two sweeps are timed to meet it.
    o->speed_x = o->speed_y = o->accel_x = 0;
    fighter37_spawn_shot(fighter, 3, 0);
}

void grab_second_sweep(Fighter* fighter) { // step 6
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // The next step waits for a cue too; clearing this one keeps it from starting the leap at
    // once.
    fv(fighter)->frame_cue = 0;
    fighter37_spawn_shot(fighter, 4, 0);
}

void grab_leap(Fighter* fighter) { // step 7
    FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->airborne = 0;
    f->frame_cue = 0;
    const int32_t short_of = int32_t(float(f->faces_right ? 64 : -64) * f->scale[0] * 65536.0f);
    const int32_t apart = int32_t(uint32_t(o->x_fixed) - uint32_t(f->x_fixed));
    // The leap aims to stop 64 pixels, times the fighter's scale, short of the opponent. At scale
    // 1, facing right, with the opponent 234 pixels ahead, it is (234 - 64) / 34, or 5 pixels a
    // frame. Facing left both terms are negative and the result is -5.
    f->speed_x = int32_t(uint32_t(apart) - uint32_t(short_of)) / 34;
    f->speed_y = 0x80000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
}

// ---------------------------------------------------------------- move 9: the staying shot

void staying_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // staying_hold cancels into a jump on contact 2 together with a wanted jump, so both fields
    // have to start at zero or an older hit could cancel this move.
    f->contact = 0;
    f->jump_kind = 0;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 30);
}

void staying_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, -10, 58);
}

void staying_throw(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter37_spawn_shot(fighter, 5, 0);
}

void staying_hold(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The jump also ends the shot: it dies when it sees its owner airborne, so no separate call is
    // needed here.
    if (fv(fighter)->contact == 2 && wants_jump_cancel(fighter)) jump_cancel(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {fighter_begin_special_3, pair_throw, fighter_step_then_stand};
const FighterRoutine move1[] = {burst_start, burst_throw, fighter_step_until_stand};
const FighterRoutine move2[] = {fighter_begin_special_6, air_shot_throw, air_shot_fall,
                                fighter_step_then_stand};
const FighterRoutine move3[] = {rising_leap_start, rising_leap_off, rising_leap_flight,
                                fighter_step_then_stand};
// Entry 4 is reached only through the go in kick_start. It leaves again to entry 2 or 3, so
// entries 0 to 3 must keep these places.
const FighterRoutine move4[] = {kick_start, kick_leap, kick_fall, fighter_step_then_stand, air_kick};
const FighterRoutine move5[] = {fan_start, fan_flash, super_flash_end, fan_throw, fighter_step_then_stand};
const FighterRoutine move6[] = {double_leap_start, double_leap_flash,      super_flash_end,
                                ground_leap_off,   land_and_step<true>,    ground_leap_again,
                                throw_and_land,    fighter_step_then_stand};
const FighterRoutine move7[] = {
    grab_start,    grab_flash,        super_flash_end, grab_reach,           grab_lift,
    grab_throw_up, grab_second_sweep, grab_leap,       land_and_step<false>, fighter_step_then_stand};
const FighterRoutine move8[] = {taunt_start, taunt_step};
const FighterRoutine move9[] = {staying_start, staying_flash, super_flash_end,
                                staying_throw, staying_hold,  fighter_step_then_stand};
const FighterRoutine move10[] = {counter_start, counter_leap, counter_fall, fighter_step_then_stand};
const FighterRoutine move11[] = {double_leap_start, double_leap_flash, super_flash_end,        air_leap_off,
                                 air_leap_again,    throw_and_land,    fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 37", 0, 0};
// The index is the move_number written by the command check, and cpu_ready is laid out by the same
// numbers, so a new move needs a row in both.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3), fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6), fighter_move(move7),  fighter_move(move8),
                             fighter_move(move9), fighter_move(move10), fighter_move(move11)};

// ---------------------------------------------------------------- the throw

void throw_grab_at_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A cue of 2 adds the sparks and clears the mark, and the grab below then follows for any cue.
    // The mark matters beyond this step: fighter37_throw_steps reads it right afterwards to decide
    // which of the two is placed.
    if (f->frame_cue == 2) {
        f->frame_mark = 0;
        effect_hit_sparks_light(fighter, -94, 78);
    }
    if (f->frame_cue) {
        next(fighter);
        throw_grab(fighter, f->throw_kind ? 35 : 34);
        return;
    }
    anim_step_fighter(fighter);
}

// The last step plays its animation at double speed.
void throw_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter_snap_to_floor(fighter);
    }
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The second step comes after the end test, so when the throw is over the standing animation
    // is not pushed forward in its first frame.
    anim_step_fighter(fighter);
}

const FighterRoutine throw_steps[] = {fighter_throw_begin, throw_grab_at_cue, throw_finish};
ModuleTableLog throw_steps_log{"fighter 37's throw steps", 0};

// ---------------------------------------------------------------- the computer's moves

const uint8_t cpu_ready[] = {
    READY_NO_SHOT,                       // 0
    READY_NO_SHOT,                       // 1
    READY_NO_SHOT,                       // 2
    READY_ANY_TIME,                      // 3
    READY_ANY_TIME,                      // 4 (its variant set apart)
    READY_NO_SHOT | READY_SUPER,         // 5
    READY_SUPER,                         // 6
    READY_TOP_SUPER,                     // 7
    READY_STOPS_ATTACK | READY_ANY_TIME, // 8 (its timer cleared apart)
    READY_NO_SHOT | READY_SUPER,         // 9
    READY_NEVER,                         // 10
    READY_NEVER,                         // 11
};
ModuleTableLog cpu_ready_log{"fighter 37's computer moves", 0};

// ---------------------------------------------------------------- intro and win

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The side that won before skips its intro and stands at once, except against character 27,
    // for which the intro is played whoever won.
    if (game_state_view()->winner_side == int8_t(f->side) && fv(fighter_other(fighter))->character != 27) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 36);
}

void intro_voice(Fighter* fighter) {
    // While the intros are held the fighter stays on the first frame in silence, so the voice
    // begins together with the movement.
    if (fighter_intros_held()) return;
    next(fighter);
    gsnd_fighter_table_sound(fighter, 0);
    anim_step_fighter(fighter);
}

void intro_end(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fv(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}

const FighterRoutine intro_steps[] = {intro_start, intro_voice, intro_end};
ModuleTableLog intro_steps_log{"fighter 37's intro steps", 0};

const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 5};
ModuleTableLog win_animations_log{"fighter 37's win animations", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // One bit decides voice and length together: 1 takes entry 1 and 186 frames, 0 takes entry 2
    // and 162. The pose itself comes from win_pose_draw, so any pose can meet either voice.
    const uint32_t r = matchobj_random() & 1;
    gsnd_fighter_table_sound(fighter, r ? 1 : 2);
    f->action_timer = r ? 186 : 162;
    next(fighter);
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS +
                         fighter_table_value(win_pose_animations, f->win_pose_draw, &win_animations_log));
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    fighter_hold_then_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 37's win pose", 0};

// ================================================================ the object kinds

// The routine levels of an object (or a shot) in the Fighter layout's state bytes.
uint8_t* levels_of(Object* object) {
    return fv(reinterpret_cast<Fighter*>(object))->state;
}

// An object's Fixed16 place words.
void set_place_x(Object* object, int32_t x) {
    view(object)->place_x = uint32_t(x);
}
void set_place_y(Object* object, int32_t y) {
    view(object)->place_y = uint32_t(y);
}

// Pixels times the owner's x or y scale, toward its back (+) or its facing (-) for x.
int32_t owner_scaled_x(Fighter* owner, float pixels) {
    // Offsets are written for scale 1 and multiplied by the owner's own scale, so parts and shots
    // stay on the right spot of a fighter drawn larger or smaller.
    return fighter_scaled_pixels(pixels, fv(owner)->scale[0]);
}
int32_t owner_scaled_y(Fighter* owner, float pixels) {
    return fighter_scaled_pixels(pixels, fv(owner)->scale[1]);
}
int32_t ahead_of(Fighter* owner, float pixels) {
    return fighter_fixed_add(fv(owner)->x_fixed, toward(owner, owner_scaled_x(owner, pixels)));
}

// ---------------------------------------------------------------- the part objects (145-154)

ModuleTableLog part_steps_log{"fighter 37's part objects", 0};
ModuleTableLog part_offsets_log{"fighter 37's part offsets", 0};

// The offset rows (dx, dy) by the owner's cue: a positive dx lies behind the owner.
struct PartOffset {
    int16_t dx, dy;
};
// by_cue_row reads the table from row 0 with the bare cue, while follow_frame starts at row 4. A
// cue of 0 there gives (26, 102), and cue 15 reaches the last row.
const PartOffset part_offsets[20] = {{-48, 81},  {-53, 89},  {-33, 96},  {-34, 95},  {26, 102},
                                     {25, 102},  {20, 106},  {5, 112},   {-1, 116},  {-17, 117},
                                     {-18, 114}, {-21, 112}, {-21, 109}, {-22, 103}, {-20, 84},
                                     {25, 100},  {-20, 74},  {-39, 86},  {-21, 92},  {-8, 92}};

// The part at the owner's place moved by offset row `row`: x toward the back, y = dy x scale
// (the row's height alone, not added to the owner's).
void place_by_row(Object* part, Fighter* owner, uint32_t row) {
    const PartOffset offset = fighter_table_value(part_offsets, row, &part_offsets_log);
    // The turned offset is negated so that a positive dx goes toward the back: with dx 26, scale 1
    // and the owner facing right, the part stands 26 pixels to the owner's rear.
    set_place_x(part,
                fighter_fixed_add(fv(owner)->x_fixed, -toward(owner, owner_scaled_x(owner, offset.dx))));
    set_place_y(part, owner_scaled_y(owner, offset.dy));
    view(part)->depth_fixed = fv(owner)->depth_fixed;
}

void take_owner_x(Object* part, Fighter* owner) {
    set_place_x(part, fv(owner)->x_fixed);
}

// A part's end: on to its end slot, hidden.
void part_end(Object* part) {
    obj_step_hide_end(part);
}

void part_step(Object* part) {
    anim_step_object(part);
}

// The common part init: graphics, animation `number`, mark, palette, facing, shown, reach and
// blend; the place is each kind's.
void part_start(Object* part, Fighter* owner) {
    ObjectView* o = view(part);
    const FighterView* p = fv(owner);
    // Moves the part on to its main routine, so this start runs once. part_init returns before it
    // when there is no owner, and the part then stays in its init step.
    ++o->substate;
    o->graphics = p->graphics;
    // For parts the spawner passes the animation as the object's number. For trails the same field
    // is the sub-kind, and their animation travels in item instead.
    fighter_object_animation(part, owner, o->number);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    // This ends the hidden state a part may have been spawned with: until its first run it has no
    // animation or place of its own to show.
    o->active = 1;
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
    o->blend_source = 4;
    o->blend_destination = 1;
}

int owner_in(Fighter* owner, uint8_t r2) {
    return fighter_levels_are(owner, 0, r2);
}

// The follow rule of kinds 149 and 152: the place by row cue + 4; hidden on a frame whose cue
// byte has bit 7; else shown with the part animation the frame's byte 12 names.
void follow_frame(Object* part, Fighter* owner) {
    ObjectView* o = view(part);
    place_by_row(part, owner, uint32_t(fv(owner)->frame_cue) + 4);
    if (hit_frame_byte(owner, FRAME_CUE_BYTE) & 0x80) {
        o->active = 0;
        // Forgetting the picture makes the next visible frame start its animation afresh, even
        // when it names the same one as before the gap.
        o->picture_shown = 0;
        return;
    }
    o->active = 1;
    const uint8_t wanted = hit_frame_byte(owner, FRAME_PART_BYTE);
    // The same number on the following frame lets the animation run on; only a change restarts it.
    // Without the comparison a part would stay on its first frame for as long as the owner holds
    // one picture.
    if (wanted != o->picture_shown) {
        o->picture_shown = wanted;
        fighter_object_animation(part, owner, wanted);
        return;
    }
    anim_step_object(part);
}

Fighter* part_owner(Object* part) {
    return fighter_object_owner(part);
}

// PLACE runs last because it may undo what the common start did: by_frame can hide the part again,
// and fading_in replaces the colour and the draw flags.
template <void (*PLACE)(Object*, Fighter*)> void part_init(Object* part) {
    Fighter* owner = part_owner(part);
    if (!owner) return;
    part_start(part, owner);
    PLACE(part, owner);
}

void at_owner(Object* part, Fighter* owner) {
    fighter_object_take_place(part, owner);
}
template <int AHEAD, int UP> void at_offset(Object* part, Fighter* owner) {
    fighter_object_take_place(part, owner);
    set_place_x(part, ahead_of(owner, float(AHEAD)));
    set_place_y(part, fighter_fixed_add(fv(owner)->y_fixed, owner_scaled_y(owner, float(UP))));
}
void by_cue_row(Object* part, Fighter* owner) {
    place_by_row(part, owner, fv(owner)->frame_cue);
}
void by_frame(Object* part, Fighter* owner) {
    // part_start has already begun the animation of this number. Recording it as shown keeps
    // follow_frame from starting it a second time in the same frame.
    view(part)->picture_shown = view(part)->number;
    follow_frame(part, owner);
}
void fading_in(Object* part, Fighter* owner) {
    fighter_object_take_place(part, owner);
    view(part)->colour[0] = 0.0f;
    view(part)->draw_flags = 0x20;
}
// The piece is the only part whose place depends on the spawner's arguments, so its init leaves
// the place alone.
void placed_by_spawner(Object*, Fighter*) {}

void follow_in_move_main(Object* part) { // 145
    // part_kind has returned before this point when there is no owner, so the main routines use
    // the owner without a test.
    Fighter* owner = part_owner(part);
    if (!fighter_object_animation_ended(part) && (owner_in(owner, 7) || owner_in(owner, 8))) {
        part_step(part);
        take_owner_x(part, owner);
        return;
    }
    part_end(part);
}

void follow_rows_main(Object* part) { // 146
    Fighter* owner = part_owner(part);
    if (owner_in(owner, 8) && fv(owner)->state[3] <= 3) {
        part_step(part);
        by_cue_row(part, owner);
        return;
    }
    part_end(part);
}

void follow_step_4_main(Object* part) { // 147
    Fighter* owner = part_owner(part);
    if (owner_in(owner, 8) && fv(owner)->state[3] == 4) {
        // Held intros stop the part but do not end it, so it is still there when the owner goes
        // on.
        if (!fighter_intros_held()) {
            part_step(part);
            take_owner_x(part, owner);
        }
        return;
    }
    part_end(part);
}

void follow_step_5_main(Object* part) { // 148
    Fighter* owner = part_owner(part);
    ObjectView* o = view(part);
    // Stage 0 lasts as long as the owner's step 5. When the owner leaves it, the part changes to
    // animation 19 and plays that out, so it does not vanish in mid-motion; from then on the
    // owner's state no longer matters to it.
    if (o->stage == 0) {
        if (owner_in(owner, 8) && fv(owner)->state[3] == 5) {
            part_step(part);
            return;
        }
        o->stage = 1;
        fighter_object_animation(part, owner, 19);
        return;
    }
    part_step(part);
    if (fighter_object_animation_ended(part)) part_end(part);
}

void follow_frame_main(Object* part) { // 149
    Fighter* owner = part_owner(part);
    // A cue of 0x80 or more is the owner's signal to let go: the part moves to its end slot, where
    // animation 23 plays out and the object is freed. Below that the cue still picks an offset
    // row.
    if (fv(owner)->frame_cue < 0x80) {
        follow_frame(part, owner);
        return;
    }
    ObjectView* o = view(part);
    ++o->substate;
    fighter_object_animation(part, owner, 23);
    // The closing animation runs unseen in this state of the owner. The part still needs it to
    // finish, because its end slot frees it only then.
    if (fv(owner)->state[1] == 7) o->active = 0;
}

void pose_main(Object* part) { // 150
    Fighter* owner = part_owner(part);
    if (fv(owner)->state[1] != 7) {
        part_end(part);
        return;
    }
    // When the owner's cue drops to 0 this part hands over to part 8, the kind 151 object, so only
    // one of the two plays at a time.
    if (fv(owner)->frame_cue == 0) {
        part_end(part);
        fighter37_spawn_part(owner, 8);
        return;
    }
    if (!fighter_intros_held()) part_step(part);
}

void pose_second_main(Object* part) { // 151
    Fighter* owner = part_owner(part);
    if (fv(owner)->state[1] != 7) {
        part_end(part);
        return;
    }
    if (!fighter_intros_held()) part_step(part);
}

void follow_frame_once_main(Object* part) { // 152
    if (fighter_object_animation_ended(part)) {
        part_end(part);
        return;
    }
    follow_frame(part, part_owner(part));
}

void fade_in_main(Object* part) { // 153
    Fighter* owner = part_owner(part);
    ObjectView* o = view(part);
    if (!(owner_in(owner, 8) && fv(owner)->state[3] <= 3)) {
        part_end(part);
        return;
    }
    // A non-zero draw flag means the fade is still running. colour[0] climbs by 0.01 a frame, so
    // it takes about 100 frames to pass 1; it is then set to exactly 1 and the flag ends the fade.
    // This works because the kind's row does not copy the owner's colour, which would overwrite
    // the value every frame.
    if (o->draw_flags) {
        o->colour[0] += 0.01f;
        if (o->colour[0] > 1.0f) {
            o->colour[0] = 1.0f;
            o->draw_flags = 0;
        }
    }
    part_step(part);
    take_owner_x(part, owner);
}

void piece_main(Object* part) { // 154
    part_step(part);
    if (fighter_object_animation_ended(part)) part_end(part);
}

struct PartKind {
    ObjectStepTable steps;
    uint8_t looks_like_owner; // copies the owner's draw flags and colour (all but 153)
    uint8_t holds_in_freeze;  // still while the owner's hold freeze runs
};
// Rows are found by kind minus the first part kind, so they must stay in kind order. The four
// routines of a row are init, main, end and free.
const PartKind part_kinds[PARTS] = {
    {{part_init<at_owner>, follow_in_move_main, obj_step_free, obj_free}, 1, 1},         // 145
    {{part_init<by_cue_row>, follow_rows_main, obj_step_free, obj_free}, 1, 1},          // 146
    {{part_init<at_offset<12, 40>>, follow_step_4_main, obj_step_free, obj_free}, 1, 1}, // 147
    {{part_init<at_offset<56, 0>>, follow_step_5_main, obj_step_free, obj_free}, 1, 1},  // 148
    {{part_init<by_frame>, follow_frame_main, obj_play_out_and_free, obj_free}, 1, 0},   // 149
    {{part_init<at_offset<33, 96>>, pose_main, obj_step_free, obj_free}, 1, 0},          // 150
    {{part_init<at_offset<12, 40>>, pose_second_main, obj_step_free, obj_free}, 1, 0},   // 151
    {{part_init<by_frame>, follow_frame_once_main, obj_step_free, obj_free}, 1, 0},      // 152
    {{part_init<fading_in>, fade_in_main, obj_step_free, obj_free}, 0, 1},               // 153
    {{part_init<placed_by_spawner>, piece_main, obj_step_free, obj_free}, 1, 0},         // 154
};

void part_kind(Object* part, uint32_t kind) {
    Fighter* owner = fighter_object_kept(part);
    if (!owner) return;
    const PartKind& k = part_kinds[kind - FIGHTER37_FIRST_PART_KIND];
    ObjectView* o = view(part);
    const FighterView* p = fv(owner);
    // 0 puts the part one place before the owner in the draw order and 1 one place after it: an
    // owner at 5 gives 4 or 6. Other values, such as the 2 of the kind 152 row, leave the group
    // and the order as they are.
    if (o->drawn_with <= 1) {
        o->draw_group = p->draw_group;
        o->draw_order = int8_t(p->draw_order + (o->drawn_with ? 1 : -1));
    }
    if (k.looks_like_owner) {
        o->draw_flags = p->draw_mode;
        memcpy(o->colour, view(reinterpret_cast<Object*>(owner))->colour, sizeof o->colour);
    }
    o->scale[0] = p->scale[0] * 2.0f;
    o->scale[1] = p->scale[1] * 2.0f;
    o->scale[2] = p->scale[2];
    // The holds come after the look has been copied, so a part that stands still keeps taking its
    // owner's scale, colour and draw order during the flash or the freeze.
    if (fighter_flash_holds(owner)) return;
    if (k.holds_in_freeze && p->hold_freeze) return;
    obj_run_step_table(&k.steps, part, &part_steps_log);
}

// ---------------------------------------------------------------- kind 250: the trail objects

ModuleTableLog trail_steps_log{"fighter 37's trail objects", 0};
ModuleTableLog trail_kinds_log{"fighter 37's trail sub-kinds", 0};

void trail_start(Object* trail, Fighter* owner, uint32_t animation) {
    ObjectView* o = view(trail);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    memcpy(o->scale, p->scale, sizeof o->scale);
    // Colour, scale, facing and place are taken once. Nothing refreshes them later, so the trail
    // stays behind as the fighter looked at that moment while the fighter moves on.
    memcpy(o->colour, view(reinterpret_cast<Object*>(owner))->colour, sizeof o->colour);
    o->draw_flags = p->draw_mode;
    fighter_object_animation(trail, owner, animation);
    o->picture_shown = 0;
    o->draw_group = 2;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->active = 1;
    fighter_object_take_place(trail, owner);
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
    o->blend_source = 4;
    o->blend_destination = 1;
}

void leap_trail_init(Object* trail) {
    trail_start(trail, part_owner(trail), view(trail)->item);
}

void trail_play_main(Object* trail) {
    anim_step_object(trail);
    if (!fighter_object_animation_ended(trail)) return;
    part_end(trail);
}

// The marker on the floor under the opponent.
void marker_place(Object* marker, Fighter* owner) {
    const FighterView* o = fv(fighter_other(owner));
    set_place_x(marker, o->x_fixed);
    // The height is the owner's floor, while x and depth are the opponent's, so the marker lies on
    // the ground even under an opponent in the air. The cast keeps the sign through the shift: a
    // floor of -1 becomes 0xFFFF0000, which is -1 in Fixed16.
    set_place_y(marker, int32_t(uint32_t(uint16_t(fv(owner)->floor_y)) << 16));
    view(marker)->depth_fixed = o->depth_fixed;
}

void marker_init(Object* marker) {
    Fighter* owner = part_owner(marker);
    trail_start(marker, owner, 25);
    levels_of(marker)[3] = 0;
    // This has to follow trail_start, which shows every trail. The marker waits unseen until the
    // leap hits.
    view(marker)->active = 0;
    marker_place(marker, owner);
}

void marker_main(Object* marker) {
    Fighter* owner = part_owner(marker);
    // In the waiting state the marker ends quietly if the owner lands without a hit. At the first
    // hit it takes the opponent's place anew, because the opponent has moved since the leap began,
    // and then it plays like any other trail.
    if (levels_of(marker)[3] == 0) {
        if (!fv(owner)->airborne) {
            part_end(marker);
            return;
        }
        if (fv(owner)->connected == 0) return;
        levels_of(marker)[3] = 1;
        view(marker)->active = 1;
        marker_place(marker, owner);
        gsnd_side_bank_sound(marker, 42);
        return;
    }
    trail_play_main(marker);
}

const ObjectStepTable trail_kinds[] = {
    {nullptr, nullptr, nullptr, nullptr}, // sub-kind 0 is not made
    {leap_trail_init, trail_play_main, obj_step_free, obj_free},
    {marker_init, marker_main, obj_step_free, obj_free},
};

void trail_kind(Object* trail, uint32_t) {
    Fighter* owner = fighter_object_kept(trail);
    if (!owner) return;
    // This comes before the flash test, so the trail of an interrupted fighter is freed even while
    // a flash holds everything else. It is freed directly, without its end step.
    if (fv(owner)->special_move_flag) { // the owner was hit or thrown
        obj_free(trail);
        return;
    }
    if (fighter_flash_holds(owner)) return;
    const uint8_t sub_kind = view(trail)->number;
    // Row 0 of the table holds no routines, so 0 is refused along with the numbers past the end.
    if (sub_kind == 0 || sub_kind >= 3) {
        fighter_table_index_refused(&trail_kinds_log, sub_kind, 3, "nothing runs");
        return;
    }
    obj_run_step_table(&trail_kinds[sub_kind], trail, &trail_steps_log);
}

// ---------------------------------------------------------------- the shots: shared parts

ModuleTableLog shot_steps_log{"fighter 37's shots", 0};
ModuleTableLog shot_stages_log{"fighter 37's shot steps", 0};
ModuleTableLog shot_end_log{"fighter 37's shot ends", 0};
ModuleTableLog pictures_log{"fighter 37's shot pictures", 0};
ModuleTableLog fan_pieces_log{"fighter 37's fan pieces", 0};
ModuleTableLog strikes_log{"fighter 37's strike offsets", 0};

Fighter* shot_of(Object* object) {
    return fighter_as_shot(object);
}

// What every shot of these kinds takes at its init: rate, tint, draw mode, the owner's scale,
// palette and facing, the mark, shown, and the glow of reach 16 (blend 4, 1).
void shot_look(Fighter* shot, Fighter* owner) {
    fighter_shot_take_look(shot, owner);
    fv(shot)->active = 1;
    fighter_shot_glow(shot, 0x10);
}

void shot_marks(Fighter* shot, uint8_t mark) {
    memset(fv(shot)->projectile_marks, mark, sizeof fv(shot)->projectile_marks);
}

// This has to be called after shot_look, which gives the shot the owner's plain scale and would
// undo the factor.
void shot_scale(Fighter* shot, Fighter* owner, float times) {
    fv(shot)->scale[0] = fv(owner)->scale[0] * times;
    fv(shot)->scale[1] = fv(owner)->scale[1] * times;
}

void shot_shrink(Fighter* shot) {
    // Ten calls take a shot from scale 1 to 0. shrink_away makes six of them and the fade in
    // arcing_end the other four.
    fv(shot)->scale[0] -= 0.1f;
    fv(shot)->scale[1] -= 0.1f;
}

void shot_move_x(Fighter* shot) {
    fv(shot)->x_fixed = fighter_fixed_add(fv(shot)->x_fixed, fv(shot)->speed_x);
}

void shot_to_end(Fighter* shot) {
    fighter_set_levels(shot, 2, 0, 0, 0);
}

// A countdown of Fighter.action_timer that ends at 1 or below (a loaded state can carry 0).
int count_down(Fighter* shot) {
    FighterView* s = fv(shot);
    // A timer of 3 answers 0, 0 and then 1, so a count of n ends on the nth call. Values of 1, 0
    // or below all end at once instead of counting down through the negatives.
    if (s->action_timer <= 1) {
        s->action_timer = 0;
        return 1;
    }
    --s->action_timer;
    return 0;
}

int32_t floor_place(Fighter* owner, float up) {
    return fighter_fixed_add(int32_t(uint32_t(uint16_t(fv(owner)->floor_y)) << 16),
                             owner_scaled_y(owner, up));
}

int whole_y(const Fighter* shot) {
    return int(fv(const_cast<Fighter*>(shot))->y_fixed >> 16);
}

// The end of the burst, the diagonal shots and the sweeps (vanish -1: the boxed animation goes
// on) and of the staying shot (its vanish animation): the count given back, then the animation
// played out and the shot hidden.
void end_play_out_as(Object* object, int vanish) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    switch (s->state[1]) {
    case 0:
        // The count is given back in this first step only. If the step did not advance, each
        // further frame would release the shot again and the owner could throw too early.
        ++s->state[1];
        fighter_shot_release(shot);
        if (vanish < 0)
            anim_step_boxed(reinterpret_cast<Shot*>(shot));
        else
            fighter_shot_animation(shot, fighter_shot_owner(shot), uint32_t(vanish));
        return;
    case 1:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        if (!(s->animation_flags & 0x80)) return;
        // The first state byte moves the shot on to its last slot, which frees it. It is hidden
        // first, so the finished animation does not show in between.
        ++s->state[0];
        s->active = 0;
        return;
    default:
        fighter_table_index_refused(&shot_end_log, s->state[1], 2, "nothing runs");
        return;
    }
}

void end_play_out(Object* object) {
    end_play_out_as(object, -1);
}

// ---------------------------------------------------------------- kinds 251 and 258: the pair and the fan

// The start by strength: speed_x, speed_y, accel_y; the first timer and picture counter.
struct PairStart {
    int32_t speed_x, speed_y, accel_y;
    // The timer does not run during the arc. It is the number of full-size frames after it, 2, 4
    // or 6 by strength, counted in straight_on. The picture is where the counter starts in the
    // picture table, which makes a flatter arc begin further along.
    int16_t timer, picture;
};
const PairStart pair_starts[] = {{0x18000, 0x5A000, -0x5600, 2, 8},
                                 {0x28000, 0x54000, -0x5700, 4, 12},
                                 {0x38000, 0x48000, -0x5800, 6, 14}};

const uint8_t upper_pictures[48] = {32, 32, 32, 32, 32, 32, 32, 32, 33, 33, 33, 33, 34, 34, 34, 34,
                                    35, 35, 35, 35, 36, 36, 36, 36, 36, 36, 36, 36, 37, 37, 37, 37,
                                    38, 38, 38, 38, 39, 39, 39, 39, 40, 40, 40, 40, 40, 40, 40, 40};
const uint8_t lower_pictures[48] = {40, 40, 40, 40, 40, 40, 40, 40, 39, 39, 39, 39, 38, 38, 38, 38,
                                    37, 37, 37, 37, 36, 36, 36, 36, 36, 36, 36, 36, 35, 35, 35, 35,
                                    34, 34, 34, 34, 33, 33, 33, 33, 32, 32, 32, 32, 32, 32, 32, 32};
const uint8_t rising_pictures[32] = {32, 32, 32, 32, 33, 33, 33, 33, 34, 34, 34, 35, 35, 36, 36, 36,
                                     36, 36, 36, 36, 37, 37, 38, 38, 39, 39, 39, 39, 38, 38, 37, 36};
const uint8_t level_pictures[32] = {36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36,
                                    36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36};
const uint8_t falling_pictures[32] = {40, 40, 40, 40, 39, 39, 39, 39, 38, 38, 38, 37, 37, 36, 36, 36,
                                      36, 36, 36, 36, 35, 35, 34, 34, 33, 33, 33, 33, 34, 34, 35, 36};

// The fan's pieces by level: speed_y, accel_y and the picture table.
struct FanPiece {
    int32_t speed_y, accel_y;
    const uint8_t* pictures;
};
// In each row the acceleration is a sixteenth of the speed and opposes it, so each moving piece
// turns after about 16 frames. They all come back to the common line together, near the end of the
// 31 frames that fan_arc counts. A new row should keep this ratio or its piece will jump when the
// straight flight begins.
const FanPiece fan_level0[] = {{0x60000, -0x6000, rising_pictures},
                               {0x20000, -0x2000, rising_pictures},
                               {-0x20000, 0x2000, falling_pictures},
                               {-0x60000, 0x6000, falling_pictures}};
const FanPiece fan_level1[] = {{0x60000, -0x6000, rising_pictures},
                               {0x30000, -0x3000, rising_pictures},
                               {0, 0, level_pictures},
                               {-0x30000, 0x3000, falling_pictures},
                               {-0x60000, 0x6000, falling_pictures}};
const FanPiece fan_level2[] = {{0x60000, -0x6000, rising_pictures},  {0x40000, -0x4000, rising_pictures},
                               {0x20000, -0x2000, rising_pictures},  {-0x20000, 0x2000, falling_pictures},
                               {-0x40000, 0x4000, falling_pictures}, {-0x60000, 0x6000, falling_pictures}};

// The piece of the shot's item at its level; an item past the level's pieces reads the last.
FanPiece fan_piece(Fighter* shot) {
    const uint8_t item = fv(shot)->item;
    switch (strength(shot)) {
    case 0:
        return fighter_table_value(fan_level0, item, &fan_pieces_log);
    case 1:
        return fighter_table_value(fan_level1, item, &fan_pieces_log);
    default:
        return fighter_table_value(fan_level2, item, &fan_pieces_log);
    }
}

const uint8_t* shot_pictures(Fighter* shot, uint32_t* count) {
    if (fv(shot)->routine == FIRST_SHOT_KIND) {
        *count = 48;
        return fv(shot)->item ? lower_pictures : upper_pictures;
    }
    *count = 32;
    return fan_piece(shot).pictures;
}

// The arc's picture: the counter (Fighter.action_timer_2) clamped to the table's next-to-last
// entry for the pair and to its last for the fan; when the entry there differs from the picture
// shown, the entry after it starts (the last entry when the counter stands on it).
void arc_picture(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    uint32_t count = 0;
    const uint8_t* pictures = shot_pictures(shot, &count);
    const uint32_t last = count - 1;
    // The entry after the clamped one must exist. The pair stops one short of the end for that
    // reason, while the fan can stand on its last entry and then uses it twice.
    const uint32_t clamp = s->routine == FIRST_SHOT_KIND ? last - 1 : last;
    uint32_t at = s->action_timer_2 < 0 ? 0 : uint32_t(s->action_timer_2);
    if (at > clamp) at = clamp;
    // With the counter at 8 and picture 32 shown, the upper shot's entry 8 is 33. The two differ,
    // so entry 9, also 33, is started and the counter goes to 9. It then rests until the table
    // names another picture.
    if (pictures[at] != s->shot_picture) {
        uint32_t after = at + 1;
        if (after > last) {
            fighter_table_index_refused(&pictures_log, after, count, "the last entry is used");
            after = last;
        }
        s->shot_picture = pictures[after];
        fighter_shot_animation(shot, owner, s->shot_picture);
    }
    // Stored from the clamped value, so the counter can pass the table by one at most and never
    // grows until it overflows, however long the arc lasts.
    s->action_timer_2 = int16_t(at + 1);
}

void arc_move(Fighter* shot) {
    FighterView* s = fv(shot);
    // The place moves with the old speed and the speed changes afterwards. The upper shot of
    // strength 0 thus moves the full 5.625 pixels in its first frame.
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    s->speed_y = fighter_fixed_add(s->speed_y, s->accel_y);
}

// Going straight on at full size along the floor.
void go_straight(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    ++s->state[3];
    // The shot has flown at 0.6 of the owner's scale until now; this brings it to full size in one
    // frame.
    memcpy(s->scale, fv(owner)->scale, sizeof s->scale);
    // The height is set outright, so it does not matter how far the last arc step went past the
    // line.
    s->y_fixed = floor_place(owner, 64.0f);
    s->speed_x = fighter_toward_facing(s->faces_right, 0x70000);
}

void pair_arc(Fighter* shot) { // step 0 of the pair
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    arc_move(shot);
    arc_picture(shot, owner);
    const int floor = int(fv(owner)->floor_y) + 64;
    // The upper shot waits until it has come down to 64 pixels above the floor, the lower one
    // until it has come up to it. Both start on that line, but each has already made its first
    // move away from it when the test is reached, so they do not join at once.
    if (s->item == 0) {
        if (whole_y(shot) > floor) return;
    } else {
        if (whole_y(shot) < floor) return;
        if (fv(owner)->twinfang_out) { // the upper one is still out: the lower vanishes
            s->active = 0;
            shot_to_end(shot);
            return;
        }
    }
    go_straight(shot, owner);
    fighter_shot_animation(shot, owner, s->attack_strength);
}

void fan_arc(Fighter* shot) { // step 0 of the fan
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    arc_move(shot);
    arc_picture(shot, owner);
    if (!count_down(shot)) return;
    go_straight(shot, owner);
    // The pair sets no timer here, as its own was stored at the start. The fan has used its timer
    // for the arc and needs a fresh count of 10 for the straight flight.
    s->action_timer = 10;
    fighter_shot_animation(shot, owner, 19 + strength(shot));
}

void straight_on(Fighter* shot) { // step 1
    shot_move_x(shot);
    if (!count_down(shot)) return;
    ++fv(shot)->state[3];
    // The count for shrink_away, which makes six shrinking steps with it.
    fv(shot)->action_timer = 6;
}

void shrink_away(Fighter* shot) { // step 2
    shot_shrink(shot);
    shot_move_x(shot);
    if (count_down(shot)) shot_to_end(shot);
}

const FighterRoutine pair_stages[] = {pair_arc, straight_on, shrink_away};
const FighterRoutine fan_stages[] = {fan_arc, straight_on, shrink_away};

void arcing_main(Fighter* shot, const FighterRoutine (&stages)[3]) {
    FighterView* s = fv(shot);
    // While a hit holds the shot, everything stands still: the flight, the timers and the
    // animation. A hit therefore does not shorten the rest of its way.
    if (hit_hold_freeze_tick(shot)) return;
    fighter_run_table(stages, s->state[3], &shot_stages_log, shot);
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        shot_to_end(shot);
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void pair_main(Object* object) {
    arcing_main(shot_of(object), pair_stages);
}
void fan_main(Object* object) {
    arcing_main(shot_of(object), fan_stages);
}

void pair_init(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    const PairStart& start = pair_starts[strength(shot)];
    shot_marks(shot, 1);
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, s->item ? 40 : 32);
    fighter_shot_place(shot, owner, 72.0f, 64.0f);
    shot_look(shot, owner);
    // After shot_look, which sets the full scale. The arc is flown small, and go_straight restores
    // the owner's size.
    shot_scale(shot, owner, 0.6f);
    s->speed_x = toward(owner, start.speed_x);
    // The lower shot takes the same start with both signs turned, so it dips as far as the upper
    // one rises and the two meet again on the line.
    s->speed_y = s->item ? -start.speed_y : start.speed_y;
    s->accel_y = s->item ? -start.accel_y : start.accel_y;
    s->action_timer = start.timer;
    s->action_timer_2 = start.picture;
    s->shot_picture = 32;
}

void fan_init(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    static const int32_t fan_speeds[] = {0x20000, 0x30000, 0x40000};
    shot_marks(shot, 1);
    s->health = 0;
    hit_select_box_set_row(shot, int32_t(2 + strength(shot)));
    shot_look(shot, owner);
    shot_scale(shot, owner, 0.6f);
    s->speed_x = toward(owner, fan_speeds[strength(shot)]);
    const FanPiece piece = fan_piece(shot);
    s->speed_y = piece.speed_y;
    s->accel_y = piece.accel_y;
    fighter_shot_place(shot, owner, 72.0f, 64.0f);
    s->action_timer = 31;
    // This has to stay the last line, as the call uses the timer, speeds and place set above.
    // Nothing above names an animation either: arc_picture starts the first one in here. The call
    // may also already send the shot to its end if it begins out of view.
    fan_main(object); // the first main frame at once
}

// The end of the pair and the fan: the count given back (the upper piece, item 0, ends the
// pair's flag), then the hit burst or the fade.
void arcing_end(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    switch (s->state[1]) {
    case 0: {
        ++s->state[1];
        Fighter* owner = fighter_shot_owner(shot);
        // Once the upper shot is gone the flag is down, and a lower shot that reaches the line
        // afterwards flies on by itself instead of vanishing.
        if (s->item == 0 && owner) fv(owner)->twinfang_out = 0;
        fighter_shot_release(shot);
        s->active = 1;
        if (s->connected) {
            // A shot that hit skips the fade and plays animation 22 where it stands. One that
            // missed keeps moving and shrinks for four more frames.
            s->state[1] = 2;
            if (owner) fighter_shot_animation(shot, owner, 22);
            return;
        }
        shot_move_x(shot);
        s->action_timer = 4;
        return;
    }
    case 1:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        shot_shrink(shot);
        shot_move_x(shot);
        if (!count_down(shot)) return;
        ++s->state[0];
        s->active = 0;
        return;
    case 2:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        if (!(s->animation_flags & 0x80)) return;
        ++s->state[0];
        s->active = 0;
        return;
    default:
        fighter_table_index_refused(&shot_end_log, s->state[1], 3, "nothing runs");
        return;
    }
}

// ---------------------------------------------------------------- kind 252: the burst

void burst_init(Object* object) {
    Fighter* shot = shot_of(object);
    Fighter* owner = fighter_shot_start(shot);
    static const float ahead[] = {64.0f, 80.0f, 96.0f};
    shot_marks(shot, 0);
    hit_select_box_set_row(shot, 0);
    // The burst does not travel; its strength decides how far in front it appears, 64, 80 or 96
    // pixels, at the owner's own height.
    fighter_shot_place(shot, owner, ahead[strength(shot)], 0.0f);
    fighter_shot_animation(shot, owner, 6 + strength(shot));
    shot_look(shot, owner);
}

void burst_main(Object* object) {
    Fighter* shot = shot_of(object);
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot)) {
        shot_to_end(shot);
        return;
    }
    obj_step_boxed_until_end(object);
}

// ---------------------------------------------------------------- kinds 253 and 257: the diagonal shots

const int32_t diagonal_speeds[] = {0x10000, 0x14000, 0x18000};

void diagonal_start(Fighter* shot, Fighter* owner, uint32_t animation) {
    FighterView* s = fv(shot);
    shot_marks(shot, 0);
    fighter_shot_animation(shot, owner, animation);
    s->speed_x = toward(owner, diagonal_speeds[strength(shot)]);
    // The same amount on both axes gives a path of 45 degrees, forward and down, at 1, 1.25 or 1.5
    // pixels a frame on each axis.
    s->speed_y = -diagonal_speeds[strength(shot)];
    s->x_fixed = fv(owner)->x_fixed;
    s->y_fixed = fv(owner)->y_fixed;
    s->depth_fixed = fv(owner)->depth_fixed;
    shot_look(shot, owner);
}

void air_shot_init(Object* object) { // 253
    Fighter* shot = shot_of(object);
    Fighter* owner = fighter_shot_start(shot);
    hit_select_box_set_row(shot, 0);
    diagonal_start(shot, owner, 3 + strength(shot));
}

void diagonal_fly(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    // The shot ends as soon as it is below the floor or out of view. It starts at the owner's
    // place, so one thrown lower reaches the floor sooner.
    if (whole_y(shot) < int(fv(owner)->floor_y) || !stage_object_in_view(shot)) {
        s->active = 0;
        shot_to_end(shot);
        return;
    }
    obj_step_boxed_until_end(object);
}

void air_shot_main(Object* object) {
    if (hit_hold_freeze_tick(shot_of(object))) return;
    diagonal_fly(object);
}

void many_hits_init(Object* object) { // 257
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    // 3, 4 or 5 hits by strength. The shown value is set with it so that both start equal.
    s->health = s->health_shown = int16_t(strength(shot) + 3);
    hit_select_box_set_row(shot, 1);
    diagonal_start(shot, owner, 16 + strength(shot));
}

void many_hits_main(Object* object) {
    Fighter* shot = shot_of(object);
    if (hit_hold_freeze_tick(shot)) return;
    // The last argument repeats the box row chosen at init, here 1, so the two have to change
    // together. A non-zero answer skips the flight for that frame.
    if (fighter_shot_rearm(shot, 2, 1)) return;
    diagonal_fly(object);
}

// ---------------------------------------------------------------- kinds 254 and 255: the sweeps

// The sweeps' place: the opponent's x moved by pixels (times the owner's scale) toward the owner's
// facing (a negative amount against it).
int32_t ahead_of_other(Fighter* owner, float pixels) {
    return fighter_fixed_add(fv(fighter_other(owner))->x_fixed, toward(owner, owner_scaled_x(owner, pixels)));
}

// The sweeps can hit again on the next attack frame: on a frame that carries no attack.
void sweep_rearm(Fighter* shot) {
    // Each attack frame hits once. A frame without an attack between two of them makes the sweep
    // ready again, so the number of hits follows from the animation and not from a counter.
    if (hit_frame_byte(shot, HIT_FRAME_ATTACK) != 0) return;
    fv(shot)->collides = 1;
    fv(shot)->attack_spent = 0;
}

// Their common start: marks 1, no hits of their own, on after a hit, full scale, facing away from
// the owner, blend (4, 5).
void sweep_start(Fighter* shot, Fighter* owner, uint32_t animation, int16_t timer) {
    FighterView* s = fv(shot);
    shot_marks(shot, 1);
    s->health = 0;
    s->goes_on = 1;
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, animation);
    shot_look(shot, owner);
    // This and the blend below have to follow shot_look, which gives the shot the owner's facing
    // and the usual glow.
    s->faces_right = uint8_t(fv(owner)->faces_right ? 0 : 1);
    s->blend_destination = 5;
    s->y_fixed = fv(owner)->y_fixed;
    s->action_timer = timer;
}

// The victim held in the sweep: turned as given, its x at the sweep's moved by `pixels` (signed,
// toward the sweep's facing) the first time the hit is seen (Fighter.action_timer_2 marks it).
void sweep_hold(Fighter* shot, Fighter* owner, uint8_t victim_faces_right, float pixels) {
    FighterView* s = fv(shot);
    if (!s->connected) return;
    FighterView* o = fv(fighter_other(owner));
    o->faces_right = victim_faces_right;
    fv(owner)->keeps_victim_facing = 1;
    // The facing is forced every frame for as long as the hit lasts, but the place is set only
    // once. After that the victim is free to be moved by the hits.
    if (s->action_timer_2) return;
    s->action_timer_2 = 1;
    o->x_fixed =
        fighter_fixed_add(s->x_fixed, fighter_toward_facing(s->faces_right, owner_scaled_x(owner, pixels)));
}

void sweep_leave(Fighter* shot) { // the last step of both
    shot_move_x(shot);
    if (!count_down(shot)) return;
    fv(shot)->active = 0;
    shot_to_end(shot);
}

void first_sweep_init(Object* object) { // 254
    Fighter* shot = shot_of(object);
    Fighter* owner = fighter_shot_start(shot);
    sweep_start(shot, owner, 14, 26);
    // The place is replaced as soon as the main routine first runs. Until then the sweep stands
    // well away from the opponent.
    fv(shot)->x_fixed = ahead_of_other(owner, 400.0f);
}

void first_sweep_main(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    const int right = fv(owner)->faces_right;
    switch (s->state[3]) {
    case 0:
        if (count_down(shot)) {
            ++s->state[3];
            // Anything that touched during the approach is forgotten, so sweep_hold takes hold of
            // the victim only through a hit of the strike itself.
            s->connected = 0;
            anim_step_boxed(reinterpret_cast<Shot*>(shot));
            return;
        }
        // The timer starts at 26 and is 25 when the place is first worked out: (25 + 9) * 16 is
        // 544 pixels ahead of the scroll place. Each frame brings it 16 closer, down to 160 at
        // timer 1. It follows the screen and not the opponent.
        s->x_fixed =
            fighter_fixed_add(scroll_fixed(), fighter_toward_facing(right, (s->action_timer + 9) * 16 << 16));
        return;
    case 1:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        sweep_hold(shot, owner, fv(owner)->faces_right, 64.0f);
        sweep_rearm(shot);
        if (!s->frame_cue) return;
        ++s->state[3];
        // The sweep faces the owner, so this creeps back toward it at one pixel a frame, while the
        // two later speeds use the owner's facing and carry it away again.
        s->speed_x = fighter_toward_facing(s->faces_right, 0x10000);
        s->action_timer = 3;
        s->frame_cue = 0;
        return;
    case 2:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        shot_move_x(shot);
        sweep_rearm(shot);
        if (!s->frame_cue) return;
        s->frame_cue = 0;
        // The timer is reached only on frames with a cue, so it counts three cues and not three
        // frames.
        if (!count_down(shot)) return;
        ++s->state[3];
        s->speed_x = fighter_toward_facing(right, 0x40000);
        fighter_shot_animation(shot, owner, 15);
        return;
    case 3:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        // The cue is not cleared here, so the sweep moves on each frame for which it is set and
        // stands still on the others.
        if (s->frame_cue) shot_move_x(shot);
        sweep_rearm(shot);
        if (!(s->animation_flags & 0x80)) return;
        ++s->state[3];
        // 30 frames at 8 pixels carry it 240 pixels away before sweep_leave hides it.
        s->action_timer = 30;
        s->speed_x = fighter_toward_facing(right, 0x80000);
        return;
    case 4:
        sweep_leave(shot);
        return;
    default:
        fighter_table_index_refused(&shot_stages_log, s->state[3], 5, "nothing runs");
        return;
    }
}

const int8_t strike_offsets[13] = {0, 3, 4, 15, -15, -22, -19, -2, -11, -5, 26, 8, 16};

void second_sweep_init(Object* object) { // 255
    Fighter* shot = shot_of(object);
    Fighter* owner = fighter_shot_start(shot);
    sweep_start(shot, owner, 13, 40);
    fv(shot)->x_fixed = ahead_of_other(owner, -384.0f);
}

void second_sweep_main(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    switch (s->state[3]) {
    case 0:
        if (count_down(shot)) {
            ++s->state[3];
            s->connected = 0;
            anim_step_boxed(reinterpret_cast<Shot*>(shot));
            return;
        }
        // The timer is 39 at the first call, which gives 10 * 39 + 64, or 454 pixels behind the
        // opponent, and closes by 10 a frame to 74. The opponent's present place is read each
        // time, so the sweep still meets it while it falls.
        s->x_fixed = ahead_of_other(owner, -float(10 * s->action_timer + 64));
        return;
    case 1:
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        sweep_hold(shot, owner, fv(owner)->faces_right ? 0 : 1, -80.0f);
        sweep_rearm(shot);
        if (s->frame_mark) {
            const uint8_t mark = s->frame_mark;
            s->frame_mark = 0;
            // The mark is the row of the offset table, and a positive offset moves the sweep
            // against its own facing. The mark is cleared before this, so each one shifts the
            // sweep only once.
            if (mark < 13) {
                s->x_fixed = fighter_fixed_add(
                    s->x_fixed,
                    -fighter_toward_facing(s->faces_right, owner_scaled_x(owner, strike_offsets[mark])));
            } else {
                // A mark past the table moves nothing that frame.
                fighter_table_index_refused(&strikes_log, mark, 13, "nothing moves");
            }
        }
        if (!(s->animation_flags & 0x80)) return;
        ++s->state[3];
        s->action_timer = 30;
        s->speed_x = fighter_toward_facing(s->faces_right, 0x80000);
        return;
    case 2:
        sweep_leave(shot);
        return;
    default:
        fighter_table_index_refused(&shot_stages_log, s->state[3], 3, "nothing runs");
        return;
    }
}

// ---------------------------------------------------------------- kind 256: the staying shot

const int16_t staying_lives[] = {40, 60, 80};

void staying_init(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    s->health = s->health_shown = int16_t(2 * strength(shot) + 3);
    shot_marks(shot, 0);
    hit_select_box_set_row(shot, 1);
    fighter_shot_animation(shot, owner, 9 + strength(shot));
    fighter_shot_place(shot, owner, 80.0f, 0.0f);
    // 40, 60 or 80 frames of life by strength, next to 3, 5 or 7 hits. The shot ends with the life
    // even when hits are left, and frames spent held by a hit do not count against it.
    s->action_timer = staying_lives[strength(shot)];
    shot_look(shot, owner);
}

void staying_main(Object* object) {
    Fighter* shot = shot_of(object);
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 8, 1)) return;
    if (!stage_object_in_view(shot)) {
        shot_to_end(shot);
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    const int life_out = count_down(shot);
    Fighter* owner = fighter_shot_owner(shot);
    // The countdown has run above before the owner is looked at, so the life does not depend on
    // this test. An owner that leaves the ground, as with the jump cancel, ends the shot at once.
    if (life_out || (owner && fv(owner)->airborne)) shot_to_end(shot);
}

void staying_end(Object* object) {
    end_play_out_as(object, 12);
}

// ---------------------------------------------------------------- kinds 155 and 156: fighter 16's shots

void riding_init(Object* object) { // 155
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    s->x_fixed = fv(owner)->x_fixed;
    s->y_fixed = fv(owner)->y_fixed;
    s->depth_fixed = fv(owner)->depth_fixed;
    s->health = int16_t(s->attack_strength);
    shot_marks(shot, 0);
    // The row depends on the number and the strength together, and the rearm in riding_main passes
    // the same sum. Changing one alone would switch boxes after the first hit.
    hit_select_box_set_row(shot, int32_t(s->number + s->attack_strength));
    fighter_shot_animation(shot, owner, 0);
    shot_look(shot, owner);
    s->speed_x = s->speed_y = s->accel_x = s->accel_y = 0;
    shot_scale(shot, owner, 2.0f);
    s->action_timer = 180;
}

void riding_main(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fv(owner)->special_move_flag) { // the owner was hit or thrown
        s->active = 0;
        shot_to_end(shot);
        return;
    }
    if (fighter_shot_rearm(shot, 2, int32_t(s->number + s->attack_strength))) return;
    // There is no return here: the shot still takes its step and its owner's place in this frame,
    // so it does not lag behind before the end routine starts.
    if (s->animation_flags & 0x80) shot_to_end(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    // Only x follows the owner. The height and the depth stay as they were at the start.
    s->x_fixed = fv(owner)->x_fixed;
}

void riding_end(Object* object) {
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return;
    switch (s->state[1]) {
    case 0: {
        ++s->state[1];
        s->attack_spent = 1;
        FighterView* p = fv(owner);
        // The count stops at zero, since it is kept by the fighter that owns the shot and may
        // already have been given back there.
        if (p->projectiles) --p->projectiles;
        s->x_fixed = p->x_fixed;
        p->projectile = nullptr;
        fighter_shot_forget_newest(shot);
        return;
    }
    case 1:
        if (s->animation_flags & 0x80) {
            ++s->state[0];
            s->state[1] = 0;
        }
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        s->x_fixed = fv(owner)->x_fixed;
        return;
    default:
        fighter_table_index_refused(&shot_end_log, s->state[1], 2, "nothing runs");
        return;
    }
}

void travelling_init(Object* object) { // 156
    Fighter* shot = shot_of(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_start(shot);
    static const int32_t speeds[] = {0x30000, 0x40000, 0x50000};
    shot_marks(shot, 1);
    hit_select_box_set_row(shot, 3);
    fighter_shot_animation(shot, owner, strength(shot) + 1);
    s->speed_x = toward(owner, speeds[strength(shot)]);
    s->speed_y = 0;
    fighter_shot_place(shot, owner, 48.0f, 0.0f);
    shot_look(shot, owner);
    shot_scale(shot, owner, 2.0f);
    s->action_timer = 180;
}

void travelling_main(Object* object) {
    Fighter* shot = shot_of(object);
    if (hit_hold_freeze_tick(shot)) return;
    fighter_shot_fly(shot);
}

void travelling_end(Object* object) {
    // Done before the shared end routine, which moves this state byte on, and only in its first
    // step, so a newer shot is not forgotten on later frames.
    if (fv(shot_of(object))->state[1] == 0) fighter_shot_forget_newest(shot_of(object));
    fighter_shot_end_vanishing(object, 3, &shot_end_log);
}

// ---------------------------------------------------------------- the shot kinds' tables

const ObjectStepTable shot_kinds[] = {
    {riding_init, riding_main, riding_end, obj_step_free_shot},               // 155
    {travelling_init, travelling_main, travelling_end, obj_step_free_shot},   // 156
    {pair_init, pair_main, arcing_end, obj_step_free_shot},                   // 251
    {burst_init, burst_main, end_play_out, obj_step_free_shot},               // 252
    {air_shot_init, air_shot_main, end_play_out, obj_step_free_shot},         // 253
    {first_sweep_init, first_sweep_main, end_play_out, obj_step_free_shot},   // 254
    {second_sweep_init, second_sweep_main, end_play_out, obj_step_free_shot}, // 255
    {staying_init, staying_main, staying_end, obj_step_free_shot},            // 256
    {many_hits_init, many_hits_main, end_play_out, obj_step_free_shot},       // 257
    {fan_init, fan_main, arcing_end, obj_step_free_shot},                     // 258
};

void shot_kind(Object* object, uint32_t kind) {
    Fighter* shot = shot_of(object);
    if (fighter_shot_owner_gone(shot)) return;
    // Kinds 155 and 156 take rows 0 and 1 and the kinds from 251 on follow from row 2: kind 256
    // gives 256 - 251 + 2, row 7, the staying shot. The gap in the kind numbers is closed here, so
    // the table has none.
    const uint32_t row =
        kind < FIRST_SHOT_KIND ? kind - FIGHTER37_RIDING_SHOT_KIND : kind - FIRST_SHOT_KIND + 2;
    obj_run_step_table(&shot_kinds[row], object, &shot_steps_log);
}

const FighterModuleKind kinds[] = {
    {145, part_kind}, {146, part_kind}, {147, part_kind},  {148, part_kind}, {149, part_kind},
    {150, part_kind}, {151, part_kind}, {152, part_kind},  {153, part_kind}, {154, part_kind},
    {155, shot_kind}, {156, shot_kind}, {250, trail_kind}, {251, shot_kind}, {252, shot_kind},
    {253, shot_kind}, {254, shot_kind}, {255, shot_kind},  {256, shot_kind}, {257, shot_kind},
    {258, shot_kind},
};

// ---------------------------------------------------------------- the spawners' tables

struct PartRow {
    uint8_t kind, animation, drawn_with, hidden;
};
// Part n's objects (n 0 makes two).
const PartRow part_rows[PARTS][2] = {
    {{145, 7, 0, 1}, {145, 8, 1, 0}},
    {{146, 12, 0, 1}, {}},
    {{147, 15, 0, 1}, {}},
    {{153, 16, 1, 0}, {}},
    {{148, 18, 0, 1}, {}},
    {{145, 20, 0, 1}, {}},
    {{149, 12, 0, 1}, {}},
    {{150, 12, 0, 1}, {}},
    {{151, 15, 0, 1}, {}},
    {{152, 12, 2, 1}, {}},
};
ModuleTableLog parts_log{"fighter 37's parts", 0};
ModuleTableLog shot_indexes_log{"fighter 37's shot indexes", 0};

} // namespace

// ---------------------------------------------------------------- the spawners

void fighter37_spawn_shot(Fighter* fighter, uint32_t index, uint8_t item) {
    if (index >= SHOT_INDEXES) {
        fighter_table_index_refused(&shot_indexes_log, index, SHOT_INDEXES, "nothing is made");
        return;
    }
    Fighter* shot = fighter_shot_spawn(fighter, FIRST_SHOT_KIND + index, uint8_t(index));
    // The init routines read item for the arc, the picture table and the fan row, so it has to be
    // written before the shot first runs. For the pair the argument is ignored, as the two shots
    // number themselves.
    if (shot) fv(shot)->item = index == 0 ? 0 : item;
    if (index != 0) return;
    // Set only when the upper shot exists. If only the lower one could be made, the flag is not
    // raised by this throw and the lower shot goes on alone when it reaches the line.
    if (shot) fv(fighter)->twinfang_out = 1;
    Fighter* lower = fighter_shot_spawn(fighter, FIRST_SHOT_KIND, 0);
    if (lower) fv(lower)->item = 1;
}

Object* fighter37_spawn_trail(Fighter* fighter, uint8_t sub_kind, uint8_t animation) {
    Object* trail = fighter_object_spawn(fighter, FIGHTER37_TRAIL_KIND, sub_kind);
    if (!trail) return nullptr;
    // The leap trail reads its animation from item. The marker has a fixed one, so its caller
    // passes 0.
    view(trail)->item = animation;
    fighter_object_take_place(trail, fighter);
    return trail;
}

void fighter37_spawn_part(Fighter* fighter, uint32_t n) {
    if (n >= PARTS) {
        fighter_table_index_refused(&parts_log, n, PARTS, "nothing is made");
        return;
    }
    for (const PartRow& row : part_rows[n]) {
        // An empty row has kind 0 and ends the list, so most parts make one object although each
        // has two rows.
        if (!row.kind) return;
        Object* part = fighter_object_spawn(fighter, row.kind, row.animation);
        // With no object left the rest of the part is dropped, but one already made stays and runs
        // as usual.
        if (!part) return;
        view(part)->drawn_with = row.drawn_with;
        // Hidden lasts only until the part's first run, whose init shows it. It covers the time in
        // which the object has no place or animation yet.
        view(part)->active = row.hidden ? 0 : 1;
    }
}

Object* fighter37_spawn_piece(Fighter* fighter, uint8_t layer, int16_t dx, int16_t dy) {
    if (layer > 1) return nullptr;
    Object* piece = fighter_object_spawn(fighter, FIGHTER37_PIECE_KIND, 0);
    if (!piece) return nullptr;
    fighter_object_take_place(piece, fighter);
    set_place_x(piece,
                fighter_fixed_add(fv(fighter)->x_fixed, -toward(fighter, owner_scaled_x(fighter, dx))));
    // Here the height is added to the fighter's own, unlike place_by_row, which takes its row's
    // height alone. A positive dx still goes toward the back.
    set_place_y(piece, fighter_fixed_add(fv(fighter)->y_fixed, owner_scaled_y(fighter, dy)));
    view(piece)->drawn_with = layer;
    return piece;
}

Fighter* fighter37_spawn_shot_kind155(Fighter* fighter, uint8_t index) {
    if (index > 1) return nullptr;
    FighterShotOptions options;
    // The shot is made without being counted, because the fighter that calls this keeps its own
    // count; riding_end takes one off that count when the shot ends.
    options.counted = 0;
    options.newest = 1;
    Fighter* shot = fighter_shot_spawn_with(fighter, FIGHTER37_RIDING_SHOT_KIND + index, index, options);
    if (!shot) fv(fighter)->newest_shot = nullptr; // nothing made: nothing to wait for
    return shot;
}

// ---------------------------------------------------------------- the slots

void fighter37_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

void fighter37_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter37_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

namespace {

// Move 1, 0/2 and 4's forms of the command check.
int burst_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, 1);
    // One shot at a time: with any projectile still out the input is ignored. Permission is asked
    // last, after the cheap tests have passed.
    if (!cmd_match(fighter, record, burst_command) || f->projectiles || !fighter_may_start_special(fighter))
        return 0;
    fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = 1;
    f->attacking = 1;
    // The follow-up kick needs contact during this move. A value left from the attack before it
    // would let the kick out of a burst that touched nothing.
    f->contact = 0;
    cmd_take_punch_strength(fighter, record);
    return 1;
}

int high_in_air(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // Strictly more than 48 pixels: at 48 above the floor an air special is still refused, at 49
    // it is allowed.
    return int(f->y) - int(f->floor_y) > 48;
}

int pair_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, 0);
    if (!cmd_match(fighter, record, pair_command) || f->projectiles) return 0;
    if (!f->airborne) {
        if (!fighter_may_start_special(fighter)) return 0;
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 0;
    } else {
        if (!high_in_air(fighter) || !cmd_air_special_allowed(fighter)) return 0;
        fighter_mark_special_start(fighter);
        // The same input gives move 2 in the air. The fighter keeps the facing of its jump there,
        // while on the ground it turns to the opponent first.
        f->move_number = 2;
    }
    f->attacking = 1;
    cmd_take_punch_strength(fighter, record);
    return 1;
}

// The kick as a follow-up: no permission asked and no turning; the opponent's juggle count
// starts again.
void kick_follow_up(Fighter* fighter, CommandInput* record, uint8_t variant) {
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    f->move_number = 4;
    f->attacking = 1;
    fv(fighter_other(fighter))->juggle_count = 0;
    // kick_start takes the variant from here, so the field has to be written whenever move 4 is
    // chosen, on every path.
    f->action_timer = variant;
    cmd_take_kick_strength(fighter, record);
}

int kick_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, 4);
    if (!cmd_match(fighter, record, kick_command)) return 0;
    // The follow-ups are tried before the ordinary kick, because that one asks for permission and
    // would be refused in the middle of a move. The frame mark is the window: contact alone is not
    // enough if the input comes outside the marked frames.
    if (fighter_levels_are(fighter, 0, 7) && f->contact && f->frame_mark && f->move_number == 1) {
        kick_follow_up(fighter, record, KICK_AFTER_BURST);
        return 1;
    }
    if (fighter_levels_are(fighter, 0, 8) && f->contact && f->airborne && f->frame_mark &&
        (f->move_number == 6 || f->move_number == 11)) {
        kick_follow_up(fighter, record, KICK_AFTER_SUPER);
        return 1;
    }
    if (f->airborne) {
        if (!high_in_air(fighter) || !cmd_air_special_allowed(fighter)) return 0;
        fighter_mark_special_start(fighter);
        f->action_timer = KICK_IN_AIR;
    } else {
        if (!fighter_may_start_special(fighter)) return 0;
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->action_timer = KICK_GROUND;
    }
    f->move_number = 4;
    f->attacking = 1;
    cmd_take_kick_strength(fighter, record);
    return 1;
}

int double_leap_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, 6);
    // Input and meter are tested once for both forms. Which super starts, 6 or 11, depends only on
    // whether the fighter is airborne, and each has its own permission.
    if (!cmd_match(fighter, record, double_leap_command) || !fighter_meter_allows_super(fighter)) return 0;
    if (f->airborne) {
        if (!cmd_air_super_allowed(fighter)) return 0;
        fighter_mark_super_start(fighter);
        f->move_number = 11;
    } else {
        if (!fighter_may_start_super(fighter)) return 0;
        fighter_mark_super_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 6;
    }
    f->attacking = 1;
    cmd_take_kick_level(fighter, record);
    return 1;
}

} // namespace

void fighter37_command_check(Fighter* fighter) {
    // The first check that succeeds ends the search, so the order decides between inputs that
    // contain one another. The staying shot holds the whole input of the rising leap, and the
    // double leap that of the leaping kick, so each super stands before the smaller move.
    if (fighter_check_top_super(fighter, 7, grab_command)) return;
    if (cmd_check_super(fighter, 9, staying_command, 1, cmd_take_punch_level)) return;
    if (double_leap_check(fighter)) return;
    if (cmd_check_super(fighter, 5, fan_command, 1, cmd_take_punch_level)) return;
    if (burst_check(fighter)) return;
    if (pair_check(fighter)) return;
    if (cmd_check_special(fighter, 3, leap_command, 0, cmd_take_punch_strength)) return;
    if (kick_check(fighter)) return;
    if (cmd_check_taunt(fighter, 8)) return;
    cmd_check_counter_attack(fighter, 10);
}

int fighter37_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int ready = fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
    // The computer starts its move without passing through kick_check, so action_timer could hold
    // anything. For move 4 a zero means the plain ground kick; any other value would pick another
    // variant or be refused.
    if (ready && (f->move_number == 4 || f->move_number == 8)) f->action_timer = 0;
    return ready;
}

void fighter37_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter37_throw_steps(Fighter* fighter) {
    fighter_run_table(throw_steps, fv(fighter)->state[3], &throw_steps_log, fighter);
    // Tested after the step has run, so it sees the mark of this frame. The mark says which
    // fighter leads: with it the thrower is placed, without it the victim.
    if (fv(fighter)->frame_mark)
        throw_place_thrower(fighter);
    else
        throw_place_victim(fighter);
}

// The setup routine is fighter 15's, so a change there reaches this fighter as well.
const FighterDescriptor fighter37_descriptor =
    FIGHTER_DESCRIPTOR(37, fighter15_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter37_module = fighter_module(37, &fighter37_descriptor, kinds);
