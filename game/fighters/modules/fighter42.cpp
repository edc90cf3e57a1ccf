// Fighter 42, a rushdown fighter: a punch rush with a cross-up form (move 0), a run that stops
// short with a blow or passes through the opponent (move 1), a kick whose hits open cancels
// (move 2), a catching stance that turns a caught attack into a throw (move 3), a stance of two
// kicks with a forward dash and a back hop (move 4), three supers (an accelerating rush that
// grabs and drives the opponent 5, a grab finished in the dark 6, a chain of up to ten blows in
// three routes 7), the taunt (8) and the guard counter (9). Two part objects follow the fighter
// and show the pictures its frames name (kinds 220 behind and 221 in front); its effect pieces
// are kind 222.
#include "game/fighters/modules/fighter42.h"
#include "game/effects/effects.h"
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

// Kinds 220 and 221 are spawned as a pair by fighter42_attach_parts, and 222 by
// fighter42_spawn_effect. The kinds table near the end pairs the same three numbers with their
// routines, so a number changed here reaches both the spawning and the registration.
enum : uint32_t { PART_BACK_KIND = 220, PART_FRONT_KIND = 221, EFFECT_KIND = 222 };
// A piece's number picks its row in piece_steps. Number 2 has a row of nulls there, and
// fighter42_effect returns before that row could be run.
enum : uint8_t { GRAB_PIECE = 0, MOVE_PIECE = 1, FINAL_PIECE = 3 };
// 39 is also the animation of the first blow in each route. The two meanings don't clash because
// chain_blow looks up the next blow's index, which is at least 1 once chain_next_blow has counted
// the first.
enum : uint8_t { CHAIN_END = 39 }; // a blow table's entry that ends the chain

ModuleTableLog strength_log{"fighter 42's strengths", 0};

// The result is added to animation and attack numbers and indexes the three-entry run_frames and
// hold_frames directly, so it has to stay within 0 to 2.
uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// A speed given for facing right, toward the fighter's facing.
int32_t forward(Fighter* fighter, int32_t speed) {
    // Speeds are 16.16 fixed point: 0x60000 is 6 pixels a frame and 0x8000 half a pixel. Callers
    // write them as if facing right, so a positive value is forward and a negative one backward on
    // either side of the opponent.
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}
Fighter* other_of(Fighter* fighter) {
    return fighter_other(fighter);
}
// True once the fighter has gone through the opponent and its facing hasn't been turned yet. The
// cross-up cancels depend on that gap, which face_opponent closes.
int faces_away(Fighter* fighter) {
    return fv(fighter)->faces_right != fv(fighter)->opponent_on_right;
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// Either screen edge (Fighter.at_wall set).
int at_edge(Fighter* fighter) {
    return fv(fighter)->at_wall != 0;
}
void stand_at_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t rush_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Each command lists its directions in order, and the last entry joins the final direction to the
// button group that completes it. Which record of the fighter tracks a command is chosen at the
// check, not here.
const uint16_t run_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t kick_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t catch_command[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t drive_command[] = {DOWN, BACK, DOWN_BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The last three steps, down, down-forward and forward with a punch, are the whole of
// rush_command. The command check therefore has to try this super before move 0, or the rush would
// take the input.
const uint16_t dark_command[] = {FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD,
                                 PUNCHES};
const uint16_t chain_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                  KICKS};
const uint16_t kick_finisher_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};

// Distances in pixels by strength from which the far attack is used. The limit itself counts as
// far: a medium punch at 54 is far, at 53 close.
const uint16_t punch_limits[] = {32, 54, 58};
const uint16_t kick_limits[] = {48, 52, 52};
// Indexed by the frame's mark. Entry 0 is 0, so a frame with no mark doesn't move the fighter;
// mark 1 is 26 pixels forward and mark 3 the same distance back.
const int32_t kick_nudges[] = {0, 26 << 16, 24 << 16, -26 << 16, -24 << 16};
// By strength. At the run's 6 pixels a frame, 10, 20 and 30 frames carry the fighter at most 60,
// 120 and 180 pixels, before the extra steps that marked frames add.
const int16_t run_frames[] = {10, 20, 30};
const int16_t hold_frames[] = {60, 90, 120};
const int32_t throw_nudges[] = {0, 8 << 16, 16 << 16, 32 << 16}; // backward
const int32_t intro_nudges[] = {0, 8 << 16, 16 << 16};
// By side: 100 pixels left of the origin for side 0, 100 to the right for side 1.
const int32_t intro_landing_x[] = {-0x640000, 0x640000};
const int16_t win_nudges[] = {0, -16, -2, 0};
const int16_t win_nudges_2[] = {0, -16, -8, 0};

// Each log names its table and goes along with the lookups into it, so an index outside the table
// is reported under that name.
ModuleTableLog kick_nudges_log{"fighter 42's kick nudges", 0};
ModuleTableLog throw_nudges_log{"fighter 42's throw nudges", 0};
ModuleTableLog intro_nudges_log{"fighter 42's intro nudges", 0};
ModuleTableLog landing_log{"fighter 42's intro landings", 0};
ModuleTableLog win_nudges_log{"fighter 42's win nudges", 0};

// Super 7: the button that continues the chain with blow i, and blow i's animation, by route.
const uint16_t chain_buttons[3][10] = {
    {0, LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH, LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH, LIGHT_PUNCH,
     MEDIUM_PUNCH, 0},
    {0, LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH, LIGHT_KICK, MEDIUM_KICK, LIGHT_KICK, HEAVY_KICK, 0, 0},
    {0, LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH, LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH, LIGHT_KICK,
     MEDIUM_KICK, 0},
};
// Rows are read with the index of the blow about to start. The routes share their opening, 39 to
// 42, so a change of route keeps the index and simply reads on in another row: from route 0 at
// index 4 a light kick leads to 50 in row 1, and at index 7 to 54 in row 2.
const uint8_t chain_animations[3][11] = {
    {39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 39},
    {39, 40, 41, 42, 50, 51, 52, 53, 39, 39, 39},
    {39, 40, 41, 42, 43, 44, 45, 54, 55, 56, 39},
};
ModuleTableLog blow_index_log{"fighter 42's blows", 0};

// The chain's route (Fighter.action_timer) and the next blow's index (action_timer_2).
uint16_t chain_route(Fighter* fighter) {
    // action_timer holds the route only from step 4 of super 7 on. Before that chain_approach uses
    // the same field as its countdown and overwrites it with the route as it leaves.
    return uint16_t(fv(fighter)->action_timer);
}
uint16_t chain_index(Fighter* fighter) {
    return uint16_t(fv(fighter)->action_timer_2);
}
// A button of 0 means that no single press goes on from here. At index 9 of routes 0 and 2 only
// the finisher commands do.
uint16_t chain_button(uint16_t route, uint16_t index) {
    return fighter_table_value(chain_buttons[route], index, &blow_index_log);
}
uint8_t chain_animation(uint16_t route, uint16_t index) {
    return fighter_table_value(chain_animations[route], index, &blow_index_log);
}
// Super 7's chain: levels (1, 0, 8, 5) with move 7.
int in_chain(Fighter* fighter) {
    // Step 5 is chain_blow, so presses count only while a blow is playing. Once go has set step 4
    // this is false, and a second continuation can't be taken in the same check.
    return fighter_levels_are(fighter, 0, 8) && fv(fighter)->state[3] == 5 && fv(fighter)->move_number == 7;
}
// The special state's cancels: move 2 connecting, or move 1 past the opponent (step 5 on)
// connecting while the fighter faces away.
int in_special(Fighter* fighter) {
    return fighter_levels_are(fighter, 0, 7) && fv(fighter)->connected == 1;
}
int kick_connects(Fighter* fighter) {
    return in_special(fighter) && fv(fighter)->move_number == 2;
}
int pass_connects_away(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // Steps 5 to 7 of run_steps are the pass, the slide and its end. The facing test shows that
    // the fighter really came out on the far side; slide_end turns it round, which closes this
    // cancel.
    return in_special(fighter) && f->move_number == 1 && f->state[3] >= 5 && faces_away(fighter);
}

// A kind-222 piece of number 1 at a marked frame: the piece of index mark - 1, the mark taken.
void pieces_by_mark(Fighter* fighter) {
    // Mark 1 gives piece index 0, so animation 56 at (38, 30) from move_pieces. Taking the mark
    // matters because a picture can last several game frames, and each of them would otherwise
    // spawn the piece again.
    FighterView* f = fv(fighter);
    if (f->frame_mark == 0) return;
    fighter42_spawn_effect(fighter, MOVE_PIECE, uint8_t(f->frame_mark - 1));
    f->frame_mark = 0;
}
// speed_x from a nudge table by the frame's mark (toward the facing, or backward), the mark
// taken, then x by it.
template <uint32_t N>
void nudge_by_mark(Fighter* fighter, const int32_t (&table)[N], ModuleTableLog* log, int backward) {
    // speed_x is written even with no mark, where it becomes 0, so a step using this can't keep a
    // running speed of its own. With throw_nudges and backward set, mark 2 on a fighter facing
    // right gives -16 pixels for this one frame.
    FighterView* f = fv(fighter);
    const int32_t nudge = fighter_table_value(table, f->frame_mark, log);
    f->speed_x = forward(fighter, backward ? -nudge : nudge);
    f->frame_mark = 0;
    fighter_move_x(fighter);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    // Step 1 is set first as the usual follower, and only the close heavy punch replaces it with
    // step 2, where holding the button is watched. At distance 57 a heavy punch is under its limit
    // of 58: attack 2 * 2 + 0 = 4, then heavy_follow_up. At 58 it is attack 5 with the plain step.
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const uint32_t far = f->distance >= punch_limits[s] ? 1u : 0u;
    fighter_start_attack(fighter, 2u * s + far);
    if (s == 2 && !far) go(fighter, 2);
}

// The close heavy punch: a human holding it at a marked frame goes on with animation 30.
void heavy_follow_up(Fighter* fighter) {
    // The animation is stepped before the mark is read, so the test sees the frame now showing.
    // Going back to step 1 hands animation 30 to fighter_attack_step, and the follow-up can't
    // start a second time from itself.
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (fv(fighter)->frame_mark != 0 && fighter_is_human(fighter) && (fighter_held(fighter) & HEAVY_PUNCH)) {
        go(fighter, 1);
        fighter_start_attack(fighter, 30);
    }
}

// Kicks follow the six punch attacks, two for each strength. A medium kick at distance 60 is past
// its limit of 52, so it is attack 6 + 2 + 1 = 9, and being the one that moves by marks it goes to
// step 2, kick_nudge_step.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const uint32_t far = f->distance >= kick_limits[s] ? 1u : 0u;
    fighter_start_attack(fighter, 6u + 2u * s + far);
    if (s == 1 && far) go(fighter, 2);
}

// The far medium kick moves by its frames' marks.
void kick_nudge_step(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    nudge_by_mark(fighter, kick_nudges, &kick_nudges_log, 0);
}

// The numbers given to go are positions in these tables, as in every step table below. An entry
// inserted or moved shifts the meaning of each go that names a later step.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, heavy_follow_up};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, kick_nudge_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 42's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the punch rush

void rush_start(Fighter* fighter) {
    // action_timer isn't a timer here: fighter42_check_move0 leaves the form in it, 0 for the
    // plain rush and 1 for the cross-up. Strength 2 plays animation 12 in the plain form and 22 in
    // the other, and only the plain heavy one counts as crouching.
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    if (f->action_timer == 0) { // the plain form
        gsnd_fighter_sound(fighter, s == 2 ? 25 : 24);
        if (s == 2) f->counts_as_crouching = 1;
        anim_set_fighter(fighter, 2, 10 + s);
        return;
    }
    gsnd_fighter_sound(fighter, 25); // the cross-up form
    anim_set_fighter(fighter, 2, 20 + s);
}

// Standing up at the animation's end comes before the marks, so the last frame can't leave a piece
// behind on a fighter who is already free.
void step_with_pieces(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    pieces_by_mark(fighter);
}

const FighterRoutine rush_steps[] = {rush_start, step_with_pieces};

// ---------------------------------------------------------------- move 1: the run

void run_start(Fighter* fighter) {
    // Both counters are loaded at once and used in turn: action_timer limits run_step,
    // action_timer_2 how long run_hold may be drawn out. A medium run gets 20 and 90 frames.
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    f->accel_x = 0;
    f->speed_x = forward(fighter, 0x60000);
    f->action_timer = run_frames[s];
    f->action_timer_2 = hold_frames[s];
    anim_set_fighter(fighter, 2, 13);
}

// The run's frames; a human who lets go of every punch loses the hold frames.
void run_step(Fighter* fighter) {
    // A marked frame adds 18 pixels at once for medium and heavy runs. The run is cut short as
    // soon as the opponent is nearer than 32 pixels. Hold frames dropped by letting go aren't
    // given back, so pressing again later in the run doesn't bring the hold back.
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) fighter_move_x(fighter);
    if (f->frame_mark != 0) {
        f->frame_mark = 0;
        if (f->attack_strength > 0) f->x_fixed = fighter_fixed_add(f->x_fixed, forward(fighter, 0x120000));
    }
    if (--f->action_timer <= 0 || f->distance < 32)
        go(fighter, 2);
    else if (fighter_is_human(fighter) && !(fighter_held(fighter) & PUNCHES))
        f->action_timer_2 = 0;
    anim_step_fighter(fighter);
}

// Runs on while a held punch has hold frames left; then stops short with a blow, or within 32
// pixels passes through the opponent.
void run_hold(Fighter* fighter) {
    // The counter drops before it is tested, so a light run's 60 hold frames allow 59 more running
    // frames and the 60th decides. A computer player fails the human test and decides on the first
    // call. At a distance of 33 the blow follows, at 32 the pass.
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    if (f->action_timer_2 > 0) --f->action_timer_2;
    if (fighter_is_human(fighter) && (fighter_held(fighter) & PUNCHES) && f->action_timer_2 > 0) {
        anim_step_fighter(fighter);
        return;
    }
    const uint32_t s = strength_of(fighter);
    if (f->distance > 32) {
        go(fighter, 3);
        // An eighth of a pixel a frame against the run, so the blow glides on rather than stopping
        // dead.
        f->accel_x = forward(fighter, -0x2000);
        anim_set_fighter(fighter, 2, 14 + s);
        return;
    }
    go(fighter, 5);
    f->speed_x = forward(fighter, 0xA0000);
    f->pass_through = 1;
    anim_set_fighter(fighter, 2, 17 + s);
}

// The slide lasts only until the cue: step 4 plays the animation out without moving the fighter.
void run_blow(Fighter* fighter) {
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) go(fighter, 4);
    pieces_by_mark(fighter);
}

// The slide after the pass (speeds for fighter_move_x_facing); the next step at cue_step.
void pass_slide(Fighter* fighter, uint8_t slide_step) {
    // These speeds carry no sign for the facing, since slide_step moves with
    // fighter_move_x_facing; passing them through forward would mirror them twice. From 11 pixels
    // a frame, losing half a pixel each frame, the slide stops after about 22 frames. In both
    // tables that use it, slide_step must be followed directly by slide_end.
    FighterView* f = fv(fighter);
    go(fighter, slide_step);
    f->speed_x = 0xB0000;
    f->accel_x = -0x8000;
    gsnd_common75(fighter);
}

void run_pass(Fighter* fighter) {
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    pieces_by_mark(fighter);
    if (fighter_frame_cued(fighter)) pass_slide(fighter, 6);
}

void slide_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x_facing(fighter);
    // The slowing acceleration would go on below zero and pull the fighter back toward where it
    // came from, so the speed and the acceleration are cleared together.
    if (f->speed_x < 0) {
        f->speed_x = 0;
        f->accel_x = 0;
    }
    if (!fighter_frame_cued(fighter)) next(fighter);
}

// The turn waits for the animation's end. Until then the fighter still has its back to the
// opponent, which is what pass_connects_away needs to allow a cancel out of the slide.
void slide_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    face_opponent(fighter);
    fighter_return_to_stand(fighter);
}

const FighterRoutine run_steps[] = {run_start, run_step,   run_hold, run_blow, fighter_step_then_stand,
                                    run_pass,  slide_step, slide_end};

// ---------------------------------------------------------------- move 2: the kick

void kick_start(Fighter* fighter) {
    fighter_start_special(fighter, 7, &strength_log);
}
const FighterRoutine kick_steps[] = {kick_start, fighter_step_then_stand};

// ---------------------------------------------------------------- move 3: the catching stance

void catch_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 23);
}

// The engine's catch test moves the stance on to step 2 when an attack touches a catching frame.
void catch_grab(Fighter* fighter) {
    // The meter is gained here and not in catch_start, so a stance that catches nothing earns
    // nothing.
    next(fighter);
    fighter_meter_gain(fighter, 4);
    throw_hold_start(fighter, other_of(fighter));
    gsnd_own54_common79_43(fighter);
    anim_set_fighter(fighter, 2, 24);
    effect_deflect_at(fighter, -50, 64);
}

void catch_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) return;
    next(fighter);
    throw_place_victim(fighter);
}

// The fighter is nudged before the victim is placed, so the victim is set against the new position
// and doesn't trail by a frame. On the cue the throw's damage is dealt first and the opponent's
// two freezes are cleared after it, so they end at 0 whatever the grab left in them.
void catch_carry(Fighter* fighter) {
    anim_step_fighter(fighter);
    nudge_by_mark(fighter, throw_nudges, &throw_nudges_log, 1);
    throw_place_victim(fighter);
    if (!fighter_frame_cued(fighter)) return;
    next(fighter);
    throw_grab(fighter, 49);
    fv(other_of(fighter))->hit_freeze = 0;
    fv(other_of(fighter))->hold_freeze = 0;
}

// The opponent's juggle count and kept invulnerability are cleared just before standing, so
// neither outlasts the throw.
void catch_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    face_opponent(fighter);
    fv(other_of(fighter))->juggle_count = 0;
    fv(other_of(fighter))->keep_invulnerable = 0;
    fighter_return_to_stand(fighter);
}

// Step 1 plays the stance out and stands, which is how an uncaught stance ends. No routine here
// leads from it to step 2; that change comes from outside, so catch_grab must stay at position 2.
const FighterRoutine catch_steps[] = {
    catch_start, fighter_step_then_stand, catch_grab, catch_hold, catch_carry, catch_end};

// ---------------------------------------------------------------- move 4: the stance

void stance_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->draw_order_override = 255;
    anim_set_fighter(fighter, 2, 3);
}

// Up to 30 frames at 6 pixels, 180 pixels at the most. The motion is set in full here because
// dash_step only moves and counts.
void dash_forward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 2);
    f->accel_x = 0;
    f->speed_x = forward(fighter, 0x60000);
    f->action_timer = 30;
    anim_set_fighter(fighter, 2, 4);
    effect_after_images(fighter, 6);
}

// Speeds are loaded before the feet leave the floor: step 4 waits for the lift-off cue and step 5
// flies. Rising at 6.5 pixels a frame and losing half a pixel each frame, the hop peaks after
// about 13 frames while drifting back at 4.5 pixels, a little slower each frame.
void hop_back(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 4);
    f->speed_x = forward(fighter, -0x48000);
    f->speed_y = 0x68000;
    f->accel_x = forward(fighter, 0x1000); // against the motion
    f->accel_y = -0x8000;
    anim_set_fighter(fighter, 2, 6);
    effect_after_images(fighter, 6);
}

// A kick pressed in the stance dashes forward or hops back by the direction held (a computer by
// its script value's low four bits: 1 the dash, 2 the hop).
void stance_step(Fighter* fighter) {
    // The kick has to be newly pressed while the direction need only be held. With neither
    // direction held the kick does nothing and the stance goes on, so the player may try again
    // until the animation ends. A computer's other script values likewise let it run out.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!fighter_is_human(fighter)) {
        const uint32_t plan = f->computer_script_value & 0x0F;
        if (plan == 1)
            dash_forward(fighter);
        else if (plan == 2)
            hop_back(fighter);
        return;
    }
    if (!(fighter_pressed(fighter) & KICKS)) return;
    const uint16_t held = fighter_held_by_position(fighter);
    if (held & FORWARD)
        dash_forward(fighter);
    else if (held & BACK)
        hop_back(fighter);
}

// The dash lasts its 30 frames while a human holds forward alone.
void dash_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) --f->action_timer;
    if (f->frame_cue == 0) fighter_move_x(fighter);
    anim_step_fighter(fighter);
    // The whole direction word is compared, so a diagonal ends the dash as surely as letting go. A
    // computer player fails the second test and goes to the slowing step on its first call.
    if (f->action_timer <= 0 || !fighter_is_human(fighter) ||
        (fighter_held(fighter) & DIRECTIONS) != FORWARD) {
        go(fighter, 3);
        f->accel_x = forward(fighter, -0x6000);
        anim_set_fighter(fighter, 2, 5);
    }
}

void dash_end(Fighter* fighter) {
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    stand_at_end(fighter);
}

// The hop's flight: an attack button turns it into a jump attack.
void hop_flight(Fighter* fighter) {
    // The landing is tested before the animation is stepped and returns at once, so no jump attack
    // can start on the frame that touches the floor. Airborne is cleared and the fighter put
    // exactly on the floor before the landing animation begins.
    FighterView* f = fv(fighter);
    if (fighter_move_and_land_test(fighter)) {
        go(fighter, 6);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        anim_set_fighter(fighter, 0, 17);
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
    if (fighter_chain_button_ready(fighter)) fighter_start_jump_attack(fighter);
}

const FighterRoutine stance_steps[] = {
    stance_start,           stance_step, dash_step, dash_end, fighter_lift_off_on_cue, hop_flight,
    fighter_step_then_stand};

// ---------------------------------------------------------------- moves 8 and 9

const FighterRoutine taunt_steps[] = {fighter_begin_taunt, fighter_step_then_stand};

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 62);
}
const FighterRoutine counter_steps[] = {counter_start, fighter_step_then_stand};

// ---------------------------------------------------------------- super 5: the rush and drive

void drive_start(Fighter* fighter) {
    // The meter is paid as the super starts, before the flash, so a rush that misses costs as much
    // as one that grabs.
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 25);
}

// connected has to be cleared before the rush: this super can cancel a kick that has just
// connected, and the old hit would otherwise count as the rush's grab on its first frame.
void drive_wind_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 0) {
        go(fighter, 4);
        f->action_timer = 16;
        f->connected = 0;
        f->speed_x = forward(fighter, 0x40000);
        f->accel_x = forward(fighter, 0x8000);
        fighter42_spawn_effect(fighter, MOVE_PIECE, 6);
    }
    f->frame_cue = 0;
}

// The rush: a connected hit grabs the opponent and carries it; else it misses after 16 frames.
void drive_rush(Fighter* fighter) {
    // The hit is tested before the countdown, so one that lands on the last of the 16 frames still
    // grabs. The rush starts at 4 pixels a frame and gains half a pixel each frame, to about 12 by
    // its end. A miss skips the carry and goes straight to the brake of step 7.
    FighterView* f = fv(fighter);
    const uint32_t level = strength_of(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (f->connected != 1) {
        if (--f->action_timer > 0) return;
        go(fighter, 7);
        f->accel_x = forward(fighter, -0x10000);
        anim_set_fighter(fighter, 2, 34 + level);
        return;
    }
    Fighter* other = other_of(fighter);
    FighterView* o = fv(other);
    go(fighter, 5);
    throw_hold_start(fighter, other);
    f->action_timer = 40;
    f->accel_x = 0;
    f->speed_x = forward(fighter, 0x10000);
    // An opponent caught in the air or crouching is made a standing one on the floor before the
    // carry. floor_y is in whole pixels, hence the multiplication to fixed point, and both
    // fighters get the same height.
    o->airborne = 0;
    o->reaction_extra = 0;
    o->crouching = 0;
    fighter42_spawn_effect(fighter, MOVE_PIECE, 5);
    anim_set_fighter(fighter, 2, 28 + level);
    throw_place_thrower(fighter);
    o->x_fixed = f->x_fixed;
    o->y_fixed = f->floor_y * 0x10000;
    f->y_fixed = f->floor_y * 0x10000;
}

// The carry is 40 frames at 1 pixel; the dash that follows is 4 frames at 18 pixels, so nearly
// twice the distance in a tenth of the time.
void drive_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0) return;
    go(fighter, 6);
    f->action_timer = 4;
    f->speed_x = forward(fighter, 0x120000);
    f->accel_x = 0;
    gsnd_fighter_sound(fighter, 45);
    anim_set_fighter(fighter, 2, 31 + strength_of(fighter));
}

// Called ahead of the move so that the frame at the edge already stands still. The acceleration
// goes too, since the brake's pulls backward and would drag the fighter off the edge again.
void stop_at_edge(Fighter* fighter) {
    if (!at_edge(fighter)) return;
    fv(fighter)->speed_x = 0;
    fv(fighter)->accel_x = 0;
}

void drive_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    stop_at_edge(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0) return;
    go(fighter, 7);
    f->speed_x = forward(fighter, 0x90000);
    f->accel_x = forward(fighter, -0x8000);
}

// Here the mark is a condition and isn't taken: the fighter slides for as long as the frames carry
// one, and the first frame without a mark moves on to drive_finish.
void drive_brake(Fighter* fighter) {
    stop_at_edge(fighter);
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_mark != 0)
        fighter_move_x(fighter);
    else
        go(fighter, 8);
}

// The cue is taken before the grab so that one cued frame deals its damage once. The victim's
// facing flag is set before throw_grab, which uses attack 73, 74 or 75 by strength.
void drive_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        face_opponent(fighter);
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_cue == 0) return;
    f->frame_cue = 0;
    f->keeps_victim_facing = 1;
    throw_grab(fighter, 73 + strength_of(fighter));
    fighter42_spawn_effect(fighter, FINAL_PIECE, 0);
}

const FighterRoutine drive_steps[] = {drive_start,
                                      fighter_flash_step<40, 29>,
                                      fighter_flash_end_step,
                                      drive_wind_up,
                                      drive_rush,
                                      drive_carry,
                                      drive_dash,
                                      drive_brake,
                                      drive_finish};

// ---------------------------------------------------------------- super 6: the grab in the dark

void dark_start(Fighter* fighter) {
    // The strength is set to 2 because the top supers' check isn't given a routine that would take
    // it from the button; steps that ask for a strength then find a valid one.
    next(fighter);
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 57);
}

// connected is cleared as the flash ends, so only a hit made by the grab itself satisfies
// dark_grab.
void dark_flash_end(Fighter* fighter) {
    if (!fighter_flash_end(fighter)) return;
    fv(fighter)->connected = 0;
    fighter42_spawn_effect(fighter, MOVE_PIECE, 4);
}

// At a marked frame with the grab connected the screen goes dark; animation 60 (and 61 after)
// when the grab's damage would knock out, else 58 and 59.
void dark_grab(Fighter* fighter) {
    // Mark and hit are needed on the same frame, and they are tested before the animation is
    // stepped, so a marked frame isn't left before it has been judged. Without both the animation
    // plays on, and a miss ends standing.
    FighterView* f = fv(fighter);
    if (f->frame_mark == 0 || f->connected != 1) {
        anim_step_fighter(fighter);
        stand_at_end(fighter);
        return;
    }
    Fighter* other = other_of(fighter);
    FighterView* o = fv(other);
    go(fighter, 4);
    throw_hold_start(fighter, other);
    fighter_hide_both(fighter);
    gsnd_music_level(0);
    fighter42_spawn_effect(fighter, GRAB_PIECE, 0);
    // The outcome is worked out before any damage is dealt and kept in action_timer_2, since
    // dark_wait needs it to choose between 61 and 59. The 69 must be the same attack that
    // dark_blow deals, or the pictures and the result could disagree.
    f->action_timer_2 = hit_would_knock_out(fighter, 69) == 1 ? 1 : 0;
    anim_set_fighter(fighter, 2, f->action_timer_2 == 1 ? 60 : 58);
    o->airborne = 0;
    o->reaction_extra = 0;
    o->crouching = 0;
    throw_place_victim(fighter);
}

// Both fighters get the same value so that they match: dark_plane sets 5 and dark_wait puts it
// back to 0.
void both_stunned(Fighter* fighter, uint8_t shown) {
    fv(fighter)->stun_effect_shown = shown;
    fv(other_of(fighter))->stun_effect_shown = shown;
}

void dark_plane(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_frame_cued(fighter)) return;
    go(fighter, 5);
    fighter_show_both_plane(fighter);
    both_stunned(fighter, 5);
    fv(fighter)->action_timer = 72;
}

// Ends what dark_grab and dark_plane began: the stun effect is taken off both fighters, the music
// comes back over 30 frames and the colours are shown again. The 72 frames counted here were set
// by dark_plane.
void dark_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0) return;
    go(fighter, 6);
    both_stunned(fighter, 0);
    anim_set_fighter(fighter, 2, f->action_timer_2 == 1 ? 61 : 59);
    gsnd_music_fade_in(30);
    fighter_show_both_colour(other_of(fighter));
}

// The blow: a knock-out goes straight to the win pose's wait (1, 4, 2, 5) for 120 frames.
void dark_blow(Fighter* fighter) {
    // The cue is taken before the grab so that the damage falls once. Health below 0 is the
    // knock-out; exactly 0 is not. In that case the routine returns without its end test, because
    // the new levels already belong to win_hold, which uses the 120 as its countdown.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    f->frame_mark = 0;
    if (f->frame_cue != 0) {
        f->frame_cue = 0;
        throw_grab(fighter, 69);
        fighter42_spawn_effect(fighter, FINAL_PIECE, 0);
        if (fv(other_of(fighter))->health < 0) {
            fighter_set_levels(fighter, 1, 4, 2, 5);
            f->action_timer = 120;
            return;
        }
    }
    stand_at_end(fighter);
}

const FighterRoutine dark_steps[] = {
    dark_start, fighter_flash_step<40, 29>, dark_flash_end, dark_grab, dark_plane, dark_wait, dark_blow};

// ---------------------------------------------------------------- super 7: the chain

void chain_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 38);
}

void chain_flash_end(Fighter* fighter) {
    // 8 pixels a frame for at most 72 frames. The acceleration is cleared so that nothing left
    // from an earlier move bends the approach.
    FighterView* f = fv(fighter);
    if (!fighter_flash_end(fighter)) return;
    f->accel_x = 0;
    f->action_timer = 72;
    f->speed_x = forward(fighter, 0x80000);
}

// The approach; a computer's route is its script value's low four bits, a human's route 0.
void chain_approach(Fighter* fighter) {
    // Running out of time doesn't cancel the super: the first blow is then struck wherever the
    // fighter stands. action_timer turns from countdown into route here and action_timer_2 into
    // the blow index, so both must be set before step 4 reads them.
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0 && f->distance >= 32) return;
    go(fighter, 4);
    f->action_timer = fighter_is_human(fighter) ? 0 : int16_t(f->computer_script_value & 0x0F);
    f->action_timer_2 = 0;
    f->speed_x = forward(fighter, 0x10000);
    f->accel_x = 0;
}

void chain_next_blow(Fighter* fighter) {
    // Clearing connected makes each blow earn the next one. The index is raised after its
    // animation is chosen: the first call plays 39 and leaves 1, whose button is the light punch
    // and whose animation is 40. A computer's script value can give a route above 2, which has no
    // row, so no new animation is set for it.
    FighterView* f = fv(fighter);
    const uint16_t route = chain_route(fighter);
    go(fighter, 5);
    f->connected = 0;
    if (route <= 2) anim_set_fighter(fighter, 2, chain_animation(route, chain_index(fighter)));
    ++f->action_timer_2;
}

// A blow of the chain; a computer goes on as each blow connects, a human through the command
// check's presses.
void chain_blow(Fighter* fighter) {
    // Index 9 has to be tested before the table, because rows 0 and 2 still hold an animation
    // there and the chain would go on instead of reaching its finisher. On route 1 the lookup at
    // index 8 gives 39, the end mark, so the eighth blow plays out and the fighter stands.
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (!fighter_is_human(fighter) && f->connected != 0) {
        const uint16_t route = chain_route(fighter), index = chain_index(fighter);
        if (route == 0 && index == 9) {
            go(fighter, 6);
            return;
        }
        if (route == 2 && index == 9) {
            go(fighter, 10);
            return;
        }
        if (route <= 2 && chain_animation(route, index) != CHAIN_END) {
            go(fighter, 4);
            return;
        }
    }
    stand_at_end(fighter);
}

// The finisher runs at 10 pixels a frame until its cue and then shares pass_slide with move 1,
// which leads into steps 8 and 9.
void punch_finisher(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 7);
    f->accel_x = 0;
    f->speed_x = forward(fighter, 0xA0000);
    anim_set_fighter(fighter, 2, 49);
}

void punch_finisher_step(Fighter* fighter) {
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) pass_slide(fighter, 8);
}

void kick_finisher(Fighter* fighter) {
    go(fighter, 11);
    anim_set_fighter(fighter, 2, 56);
}

// Steps 6 and 10 are also entered from fighter42_check_move0 and the command check, which name
// them by number.
const FighterRoutine chain_steps[] = {chain_start,     fighter_flash_step<32, 52>,
                                      chain_flash_end, chain_approach,
                                      chain_next_blow, chain_blow,
                                      punch_finisher,  punch_finisher_step,
                                      slide_step,      slide_end,
                                      kick_finisher,   fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 42", 0, 0};
// Indexed by move_number, so the order must match the numbers that the checks write, 0 to 4 for
// the specials, 5 to 7 for the supers, 8 and 9 for taunt and counter, and also the rows of
// cpu_ready.
const FighterMove moves[] = {fighter_move(rush_steps),   fighter_move(run_steps),
                             fighter_move(kick_steps),   fighter_move(catch_steps),
                             fighter_move(stance_steps), fighter_move(drive_steps),
                             fighter_move(dark_steps),   fighter_move(chain_steps),
                             fighter_move(taunt_steps),  fighter_move(counter_steps)};

// ---------------------------------------------------------------- throws

// A frame mark of 0x77 is the throw's hit spark; other marks nudge the fighter backward.
void throw_hold(Fighter* fighter) {
    // The spark's mark must be cleared before nudge_by_mark runs, since 0x77 lies far outside the
    // four entries of throw_nudges. The cue is read before the animation is stepped, so the grab
    // comes one call after the cued frame appears. Kind 0 uses attack 44; the other counts its hit
    // by hand and ends the victim's invulnerability.
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) {
        anim_step_fighter(fighter);
        if (f->frame_mark == 0x77) {
            f->frame_mark = 0;
            effect_hit_sparks_light(fighter, -36, 50);
            gsnd_own54_common04(other_of(fighter));
        }
        nudge_by_mark(fighter, throw_nudges, &throw_nudges_log, 1);
        return;
    }
    next(fighter);
    if (f->throw_kind == 0) {
        throw_grab(fighter, 44);
        return;
    }
    throw_grab(fighter, 45);
    hit_count_combo_hit(fighter, other_of(fighter));
    fv(other_of(fighter))->keep_invulnerable = 0;
}

const FighterRoutine throw_steps[] = {fighter_throw_begin, throw_hold, fighter_throw_end_stand};
ModuleTableLog throw_steps_log{"fighter 42's throws", 0};

// ---------------------------------------------------------------- intros and the win pose

void intro_over(Fighter* fighter) {
    // Takes back what the intro's start set: effect_mark is raised in both first steps and must
    // not stay on into the fight.
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->in_intro = 0;
    f->effect_mark = 0;
}

// The side that won the last round stands at once and plays no intro. The others start 24 pixels
// back, and the marks of the walk bring them forward by 8 or 16 pixels at a time.
void short_intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    f->effect_mark = 1;
    fighter_nudge_forward(fighter, -24);
    anim_set_fighter(fighter, 0, 36);
}

void short_intro_go(Fighter* fighter) {
    next(fighter);
    anim_step_fighter(fighter);
}

void short_intro_walk(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        intro_over(fighter);
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    nudge_by_mark(fighter, intro_nudges, &intro_nudges_log, 0);
}

const FighterRoutine short_intro[] = {short_intro_start, fighter_unless_intros_held<short_intro_go>,
                                      short_intro_walk};

// Starts about 89 pixels further forward than its place and waits 111 frames there before the jump
// back.
void long_intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->effect_mark = 1;
    f->action_timer = 111;
    f->x_fixed = fighter_fixed_add(f->x_fixed, forward(fighter, 0x592000));
    anim_set_fighter(fighter, 0, 81);
}

void long_intro_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_set_motion(fighter, FighterMotion{-0x58000, 0x1000, 0x48000, -0x8000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 0, 82);
}

// After the landing x is replaced by the side's fixed place, so the flight needn't end on the
// exact pixel and the round starts from the same distance each time.
void long_intro_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->x_fixed = fighter_table_value(intro_landing_x, f->side, &landing_log);
    anim_set_fighter(fighter, 0, 17);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

void long_intro_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->action_timer = 40;
    f->action_timer_2 = 0;
    anim_set_fighter(fighter, 0, 0);
}

// A voice of the sound table's row 1 after 40 frames, then 32 more frames.
void long_intro_voice(Fighter* fighter) {
    // action_timer_2 tells the two waits apart. long_intro_land sets it to 0 with 40 frames; when
    // these run out the voice plays, the flag becomes 1 and 32 frames are loaded; the next time
    // out ends the intro.
    FighterView* f = fv(fighter);
    if (--f->action_timer <= 0) {
        if (f->action_timer_2 == 0) {
            gsnd_fighter_table_sound(fighter, 1);
            f->action_timer_2 = 1;
            f->action_timer = 32;
        } else {
            intro_over(fighter);
        }
    }
    anim_step_fighter(fighter);
}

const FighterRoutine long_intro[] = {long_intro_start,        fighter_unless_intros_held<long_intro_wait>,
                                     fighter_lift_off_on_cue, long_intro_fall,
                                     long_intro_land,         long_intro_voice};
ModuleTableLog intro_log{"fighter 42's intro", 0};

// Poses 1, 2, 4 and 5 say lines of the sound table and wait; any other pose plays its animation
// to the end and waits 36 frames.
int voiced_pose(Fighter* fighter) {
    const uint8_t w = fv(fighter)->win_pose_draw;
    return w == 1 || w == 2 || w == 4 || w == 5;
}

void win_nudge(Fighter* fighter, const int16_t (&table)[4]) {
    FighterView* f = fv(fighter);
    if (f->frame_mark == 0) return;
    fighter_nudge_forward(fighter, fighter_table_value(table, f->frame_mark, &win_nudges_log));
    f->frame_mark = 0;
}

// The pose drawn is added to 44, so pose 2 plays animation 46. voiced_pose reads the same draw
// later, which means it has to stay unchanged until the pose is over.
void win_choose(Fighter* fighter) {
    next(fighter);
    fv(fighter)->effect_mark = 1;
    anim_set_fighter(fighter, 0, 44u + fv(fighter)->win_pose_draw);
}

void win_play(Fighter* fighter) {
    // Voiced poses leave at a cue, speak and pass through steps 4 and 6 before the hold. The
    // others leave only at the animation's end and go directly to the hold with 36 frames.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    win_nudge(fighter, win_nudges);
    if (voiced_pose(fighter)) {
        if (!fighter_frame_cued(fighter)) return;
        go(fighter, 4);
        gsnd_fighter_table_sound(fighter, 4);
        f->action_timer = 54;
        return;
    }
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 5);
    f->action_timer = 36;
}

// After the 54 frames of the first line animation 80 starts, and its cue brings the second line in
// step 6.
void win_voice_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    go(fighter, 6);
    anim_set_fighter(fighter, 0, 80);
}

void win_hold(Fighter* fighter) {
    // Counts down whatever its caller loaded: 36 frames after a silent pose, 150 after the second
    // line, 120 after super 6's knock-out. Marks are still obeyed here, from a table whose second
    // step back is 8 pixels and not 2.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    win_nudge(fighter, win_nudges_2);
    if (f->action_timer <= 0) {
        fighter_step_mark_pose_end(fighter);
        return;
    }
    --f->action_timer;
}

void win_second_voice(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_frame_cued(fighter)) return;
    go(fighter, 5);
    if (!voiced_pose(fighter)) return;
    gsnd_fighter_table_sound(fighter, 5);
    fv(fighter)->action_timer = 150;
}

// The hold must stay at position 5, because dark_blow enters it by setting the levels directly.
const FighterRoutine win_steps[] = {fighter_next_face_opponent,
                                    fighter_next_unless_slowed,
                                    win_choose,
                                    win_play,
                                    win_voice_wait,
                                    win_hold,
                                    win_second_voice};
ModuleTableLog win_steps_log{"fighter 42's win pose", 0};

// One entry for each move, in the order of the moves table. The counter is marked as never ready,
// so it isn't offered as a planned move.
const uint8_t cpu_ready[] = {READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME | READY_STOPS_ATTACK,
                             READY_SUPER,
                             READY_TOP_SUPER,
                             READY_TOP_SUPER,
                             READY_ANY_TIME | READY_STOPS_ATTACK,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 42's computer moves", 0};

// ---------------------------------------------------------------- kinds 220 and 221: the parts

// What an object takes from its owner every frame: the four colour values (the animation rate
// and the tint), the draw mode as its draw flags, and the scale.
void take_owner_look(Object* object, Fighter* owner) {
    // The colour values are read by viewing the fighter as an object, which relies on a Fighter
    // and an Object having them at the same place. The draw mode and the scale come from the
    // fighter's own view.
    ObjectView* o = view(object);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(owner));
    memcpy(o->colour, as_object->colour, sizeof o->colour);
    o->draw_flags = fv(owner)->draw_mode;
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
}

void back_part_init(Object* part) {
    // Start and main step must name the same model and the same offset, here -1 and for the front
    // part 1, or the part would jump after its first frame.
    fighter_init_part_object(part, fighter_part_follow_model1, -1);
}
void back_part_main(Object* part) {
    fighter_step_part_object(part, fighter_part_follow_model1, -1);
}
void front_part_init(Object* part) {
    fighter_init_part_object(part, fighter_part_follow_model2, 1);
}
void front_part_main(Object* part) {
    fighter_step_part_object(part, fighter_part_follow_model2, 1);
}
const ObjectStepTable back_part_steps = {back_part_init, back_part_main, obj_step_free, obj_free};
const ObjectStepTable front_part_steps = {front_part_init, front_part_main, obj_step_free, obj_free};
ModuleTableLog back_part_log{"fighter 42's back part", 0};
ModuleTableLog front_part_log{"fighter 42's front part", 0};

// A part holds still while a super flash runs; a team change frees it in its main step.
void run_part(Object* object, const ObjectStepTable* steps, ModuleTableLog* log) {
    // The look is copied before the flash test, so during a super flash a part keeps its owner's
    // colours and scale while its pose stands still. A part with no owner frees itself.
    Fighter* owner = fighter_object_owner(object);
    if (!owner) {
        obj_free(object);
        return;
    }
    take_owner_look(object, owner);
    if (fighter_super_flash_active()) return;
    obj_run_step_table(steps, object, log);
}

void fighter42_part_back(Object* object, uint32_t) {
    run_part(object, &back_part_steps, &back_part_log);
}
void fighter42_part_front(Object* object, uint32_t) {
    run_part(object, &front_part_steps, &front_part_log);
}

// ---------------------------------------------------------------- kind 222: the effect pieces

struct PieceLook {
    // Offsets are in pixels from the fighter's place; dx is written for facing right and mirrored
    // otherwise.
    uint8_t animation;
    int8_t dx, dy;
};
const PieceLook move_pieces[] = {{56, 38, 30}, {56, 44, 16}, {56, 24, 26}, {57, 24, 26},
                                 {57, 5, 46},  {58, 14, 38}, {57, 4, 39}};
ModuleTableLog move_pieces_log{"fighter 42's pieces", 0};

// Unscaled pixels from the opponent's place. dx counts toward the opponent's back, so a negative
// one lies in front of it.
struct PieceOffset {
    int8_t dx, dy;
};
// The final blow's piece on the opponent, by the opponent's fighter number.
const PieceOffset effect_offsets[48] = {
    {2, 70},  {2, 70},   {0, 64},   {12, 74},  {-24, 70}, {-2, 62}, {-10, 58}, {2, 62},   {15, 65}, {-5, 85},
    {-8, 62}, {4, 58},   {12, 62},  {2, 70},   {6, 58},   {2, 70},  {10, 70},  {-18, 76}, {0, 70},  {-4, 70},
    {8, 60},  {-4, 66},  {-2, 72},  {-20, 74}, {-6, 84},  {-6, 85}, {4, 68},   {8, 74},   {2, 64},  {-4, 72},
    {0, 62},  {-18, 76}, {-28, 69}, {2, 68},   {-6, 70},  {-6, 76}, {-12, 72}, {-4, 72},  {9, 61},  {-18, 77},
    {-8, 73}, {2, 67},   {12, 58},  {-6, 52},  {14, 64},  {2, 70},  {-6, 85},  {-16, 68},
};
ModuleTableLog effect_offsets_log{"fighter 42's effect offsets", 0};

void set_view_reach(ObjectView* o) {
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20}; // 0x20201010
    memcpy(o->view_reach, reach, sizeof reach);
}

// The piece's start: object animation n of the owner's table, the owner's look, drawn in group
// 2, facing as given, at the source fighter's place.
void effect_start(Object* object, uint32_t n, uint8_t faces_right, Fighter* source, uint8_t blend) {
    // Must run before a piece adds its offset: taking the source's place sets the position, and
    // move_piece_init reads the facing stored here. The look comes from the owner even when the
    // piece is placed on the opponent.
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    fighter_object_start(object, owner, n, blend);
    take_owner_look(object, owner);
    o->draw_group = 2;
    o->faces_right = faces_right;
    o->active = 1;
    fighter_object_take_place(object, source);
    set_view_reach(o);
}

void grab_piece_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    effect_start(object, 55, fv(owner)->faces_right, owner, 5);
}

void move_piece_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const PieceLook piece = fighter_table_value(move_pieces, o->piece_index, &move_pieces_log);
    effect_start(object, piece.animation, fv(owner)->faces_right, owner, 1);
    // Piece 6 has the offset (4, 39): with the owner facing left it appears 4 pixels to the left
    // of the fighter's place and 39 above it.
    o->whole_x = int16_t(o->whole_x + (o->faces_right ? piece.dx : -piece.dx));
    o->whole_y = int16_t(o->whole_y + piece.dy);
}

// On the opponent, by its fighter number, in the owner's scale.
void final_piece_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    Fighter* other = other_of(owner);
    const FighterView* p = fv(owner);
    effect_start(object, 62, fv(other)->faces_right, other, 1);
    const PieceOffset at = fighter_table_value(effect_offsets, fv(other)->character, &effect_offsets_log);
    // The cast drops the fraction toward zero: a dx of 15 at a scale of 0.5 gives 7. For fighter
    // 4, with (-24, 70) at full scale and facing right, the piece lands 24 pixels to the right and
    // 70 up.
    const int32_t dx = int32_t(float(at.dx) * p->scale[0]);
    o->whole_x = int16_t(o->whole_x + (fv(other)->faces_right ? -dx : dx));
    o->whole_y = int16_t(o->whole_y + int32_t(float(at.dy) * p->scale[1]));
}

// An ended piece isn't freed here. It is made inactive and its substate moves on to the freeing
// step, so the object can still be read for the rest of this call, as final_piece_play does.
void piece_play(Object* object) {
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    ++view(object)->substate;
    view(object)->active = 0;
}

// The final blow's piece holds the opponent's frame at its own cues.
void final_piece_play(Object* object) {
    // The cue isn't taken, so the timer is set back to 32 on each call while a cued picture shows,
    // and the opponent's frame can't run out during it.
    piece_play(object);
    if (view(object)->frame_cue == 0) return;
    Fighter* owner = fighter_object_owner(object);
    fv(other_of(owner))->frame_timer = 32;
}

// Rows are picked by the piece's number: 0 the grab, 1 the move pieces, 3 the final blow.
const ObjectStepTable piece_steps[] = {{grab_piece_init, piece_play, obj_step_free, obj_free},
                                       {move_piece_init, piece_play, obj_step_free, obj_free},
                                       {nullptr, nullptr, nullptr, nullptr},
                                       {final_piece_init, final_piece_play, obj_step_free, obj_free}};
ModuleTableLog piece_numbers_log{"fighter 42's effects", 0};
ModuleTableLog piece_steps_log{"fighter 42's effect steps", 0};

// A piece is freed when its owner is hit (Fighter.special_move_flag) or another team member came
// in; it holds still while the owner's opponent flashes.
void fighter42_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (fv(owner)->special_move_flag) {
        obj_free(object);
        return;
    }
    // Comes after the freeing test, so a piece whose owner is hit goes away even while a flash
    // would hold it still.
    if (fighter_flash_holds(owner)) return;
    // The number is checked against the table's size before it is used as an index. A number of 4
    // or more is reported and the object is left as it is.
    if (o->number >= sizeof piece_steps / sizeof piece_steps[0]) {
        fighter_table_index_refused(&piece_numbers_log, o->number, 4, "nothing runs");
        return;
    }
    if (o->number == 2) return; // number 2 does nothing
    obj_run_step_table(&piece_steps[o->number], object, &piece_steps_log);
}

const FighterModuleKind kinds[] = {{PART_BACK_KIND, fighter42_part_back},
                                   {PART_FRONT_KIND, fighter42_part_front},
                                   {EFFECT_KIND, fighter42_effect}};

} // namespace

// ---------------------------------------------------------------- the shared routines

void fighter42_attach_parts(Fighter* fighter) {
    // Each call asks for a fresh pair, so this belongs once in a fighter's setup and not in a step
    // that repeats.
    fighter_object_spawn(fighter, PART_BACK_KIND, 0);
    fighter_object_spawn(fighter, PART_FRONT_KIND, 0);
}

Object* fighter42_spawn_effect(Fighter* fighter, uint8_t number, uint8_t piece_index) {
    // The index has to be stored before the object first runs, because move_piece_init chooses
    // picture and offset by it. When no object could be had the result is null; the callers in
    // this file ignore it, and the move goes on without its piece.
    Object* piece = fighter_object_spawn(fighter, EFFECT_KIND, number);
    if (piece) view(piece)->piece_index = piece_index;
    return piece;
}

int fighter42_check_move0(Fighter* fighter) {
    // Returns 1 when the command was used, so the caller stops looking. The cancels are tried
    // before the ordinary permission because each needs its own treatment: out of the kick the
    // facing stays, out of the pass the fighter turns and takes form 1. The chain's finisher only
    // changes the step, since move 7 must stay the current move.
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, 0);
    if (!cmd_match(fighter, record, rush_command)) return 0;
    int16_t form = 0;
    if (kick_connects(fighter)) {
        fighter_mark_special_start(fighter); // the plain form, the facing kept
    } else if (pass_connects_away(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        form = 1;
    } else if (in_chain(fighter) && f->connected == 1 && chain_route(fighter) == 0 &&
               chain_index(fighter) == 9 &&
               (fighter_changed_word(fighter) & (PUNCHES | KICKS)) == HEAVY_PUNCH) {
        go(fighter, 6); // super 7's route-0 finisher
        return 1;
    } else if (fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
    } else {
        return 0;
    }
    f->move_number = 0;
    f->action_timer = form;
    f->attacking = 1;
    cmd_take_punch_strength(fighter, record);
    return 1;
}

// ---------------------------------------------------------------- the slots

void fighter42_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter42_attach_parts(fighter);
}

void fighter42_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Super 7's chain: a light kick at blow 4 or 7 of route 0 changes the route; else the listed
    // button of the next blow continues it.
    if (in_chain(fighter) && f->connected != 0) {
        // The press is compared for equality, so two buttons pressed together don't continue the
        // chain. At index 4 of route 0, after animations 39 to 42, a light kick sets route 1 and
        // step 4 then plays 50; a light punch stays on route 0 and plays 43. The index isn't
        // touched here, as chain_next_blow counts it.
        const uint16_t route = chain_route(fighter), index = chain_index(fighter);
        const uint16_t pressed = fighter_pressed_word(fighter) & (PUNCHES | KICKS);
        if (route == 0 && index == 4 && pressed == LIGHT_KICK) {
            f->action_timer = 1;
            go(fighter, 4);
        } else if (route == 0 && index == 7 && pressed == LIGHT_KICK) {
            f->action_timer = 2;
            go(fighter, 4);
        } else if (route <= 2) {
            const uint16_t button = chain_button(route, index);
            if (button != 0 && pressed == button) go(fighter, 4);
        }
    }
    // cmd_match stands first in the condition, so it runs on each check, in the chain or out of
    // it, and the motion can be entered while the ninth blow is still playing.
    if (cmd_match(fighter, fighter_move_record(fighter, 10), kick_finisher_command) && in_chain(fighter) &&
        f->connected == 1 && chain_route(fighter) == 2 && chain_index(fighter) == 9 &&
        (fighter_changed_word(fighter) & (PUNCHES | KICKS)) == HEAVY_KICK) {
        go(fighter, 10);
        return;
    }
    // Super 5: without the permission while move 2 connects or after move 1's pass.
    CommandInput* drive = fighter_move_record(fighter, 5);
    // The meter is demanded in all cases; the two cancels replace only the permission to start.
    if (cmd_match(fighter, drive, drive_command) && fighter_meter_allows_super(fighter) &&
        (kick_connects(fighter) || pass_connects_away(fighter) || fighter_may_start_super(fighter))) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 5;
        f->attacking = 1;
        cmd_take_punch_level(fighter, drive);
        return;
    }
    // Order decides between commands that share an ending. The top supers come before the specials
    // because dark_command finishes with the rush's whole motion, and the first check that
    // succeeds ends the routine.
    if (fighter_check_top_super(fighter, 6, dark_command)) return;
    if (fighter_check_top_super(fighter, 7, chain_command)) return;
    if (cmd_check_special(fighter, 2, kick_command, 0, cmd_take_kick_strength)) return;
    if (fighter42_check_move0(fighter)) return;
    if (cmd_check_special(fighter, 1, run_command, 0, cmd_take_punch_strength)) return;
    CommandInput* stance = fighter_move_record(fighter, 3);
    if (cmd_match(fighter, stance, catch_command) &&
        (pass_connects_away(fighter) || fighter_may_start_special(fighter))) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 3;
        // The stance isn't an attack of its own, so attacking is cleared here, unlike in the other
        // moves started by this routine.
        f->attacking = 0;
        cmd_take_kick_strength(fighter, stance);
        return;
    }
    if (cmd_two_kicks_again_pressed(fighter) && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 4;
        f->attacking = 1;
        return;
    }
    if (cmd_check_taunt(fighter, 8)) return;
    cmd_check_counter_attack(fighter, 9);
}

int fighter42_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter42_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter42_special_steps(Fighter* fighter) {
    const uint16_t move = fv(fighter)->move_number;
    // Set again on each frame, ahead of the move's step, for the run, the stance and the rush
    // super, so the fighter can go through the opponent during the whole of these moves and not
    // only in the run's pass.
    if (move == 1 || move == 4 || move == 5) fv(fighter)->pass_through = 1;
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter42_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter42_intro_pose(Fighter* fighter) {
    // The table is chosen anew on each frame from the opponent's number, while state[3] counts the
    // steps of whichever table is used. The opponent's number therefore has to stay the same until
    // the intro is over.
    const uint8_t r3 = fv(fighter)->state[3];
    if (fv(other_of(fighter))->character == 47)
        fighter_run_table(long_intro, r3, &intro_log, fighter);
    else
        fighter_run_table(short_intro, r3, &intro_log, fighter);
}

void fighter42_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter42_descriptor =
    FIGHTER_DESCRIPTOR(42, fighter42_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

// Joins the descriptor to the three object kinds, so the parts and pieces can run once the module
// is registered.
const FighterModule fighter42_module = fighter_module(42, &fighter42_descriptor, kinds);
