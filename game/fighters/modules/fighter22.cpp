// Fighter 22: a projectile, a catching stance that turns into a throw, an air shot that hops
// the fighter back, a rush that ends in a blow, the taunt, the guard counter, two supers (a
// standing storm of repeated hits, and a rush that opens the rave: eight exact presses, each
// playing the next blow, closed by the finisher, move 8), two throws, five intros and a win
// pose, and two object kinds: 179 (effect pieces drawn with the fighter) and 180 (the shots:
// the air shot, the projectile, the hand glow and the storm). Every shot counts as the
// fighter's projectile until its end.
#include "game/fighters/modules/fighter22.h"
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
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The spawn helpers near the end pass these numbers and the kinds table registers the routines
// under them, so a changed number takes effect in both places only through this enum.
enum : uint32_t {
    EFFECT_KIND = 179,
    SHOT_KIND = 180,
};
// The variant is kept in the shot's number. shot_init and shot_main treat whatever is not one of
// the first three as the storm, and fighter22_projectile refuses numbers above STORM, so a new
// variant needs its own cases and a new upper bound.
enum : uint8_t { // the shots' variants
    AIR_SHOT = 0,
    PROJECTILE = 1,
    GLOW = 2,
    STORM = 3,
};

ModuleTableLog strength_log{"fighter 22's strengths", 0};
// The move number picks the entry, so two moves can share one command and still be matched apart:
// air_command is followed in entry 2 for the air shot and in entry 8 for the finisher.
CommandInput* move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}
uint16_t pressed_word(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 2);
}
uint16_t changed_word(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 5);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t catch_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t air_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES}; // also the finisher's
const uint16_t storm_command[] = {
    DOWN_BACK, FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// The directions are those of catch_command; only the button class, kicks instead of punches,
// tells the rush from the catching stance.
const uint16_t rush_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Begins with the same four directions as the rush. fighter22_command_check tests this one earlier
// and returns on success, so the longer input wins when both would match.
const uint16_t rave_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                 KICKS};

// One row per strength, in 16.16 fixed point: the first values are -2, -2.5 and -3 and the third
// ones 4, 5 and 6, so the recoil grows with strength. The rows are written for one facing;
// air_release mirrors the horizontal speed afterwards.
const FighterMotion hops[] = {{-0x20000, 0x600, 0x40000, -0x5000},
                              {-0x28000, 0x700, 0x50000, -0x5000},
                              {-0x30000, 0x800, 0x60000, -0x5000}};
// Read together with rush_frames by the same strength. rush_run moves once more on the frame that
// finds the timer at zero, so a rush that never gets close makes 21 moves of 7 pixels at strength
// 0, 147 in all, and 29 moves of 8 at strength 2, 232 in all.
const int32_t rush_speeds[] = {0x70000, 0x78000, 0x80000};
const int16_t rush_frames[] = {20, 24, 28};
// How many frame cues the storm lasts by strength: at strength 0 the third cue counted by
// storm_count ends it.
const uint8_t storm_cues[] = {3, 4, 5};
// Indexed by fighter22_rave_step. The closing zero is not a button word: it marks that all eight
// blows are done and that the finisher is the only thing left to ask for.
const uint16_t rave_buttons[] = {0x0100, 0x0100, 0x0010, 0x0010, 0x0200, 0x0020, 0x0400, 0x0040, 0};
// Runs parallel to the first eight rave_buttons, so step 0 plays 32 and step 7 plays 39. There is
// no entry for step 8, because the zero word there keeps a further press from being recorded.
const uint8_t rave_animations[] = {32, 33, 34, 35, 36, 37, 38, 39};
// Written for a fighter facing left; shot_init negates the horizontal speed for the other facing.
// The vertical speeds stay negative for both, so the shot falls until shot_main finds it at the
// floor.
const int32_t air_shot_speed_x[] = {-0x28000, -0x30000, -0x38000};
const int32_t air_shot_speed_y[] = {-0x30000, -0x38000, -0x40000};
const int32_t projectile_speeds[] = {-0x40000, -0x50000, -0x60000};
const int32_t intro_shot_limits[] = {-0x640000, 0x640000}; // by the opponent's side
// Sixteen draws fold onto six poses, not evenly: offsets 0 to 3 appear three times and 4 and 5
// twice, so animations 44 to 47 come up more often than 48 and 49. A draw of 13 reads offset 1 and
// plays 45.
const uint8_t win_pose_offsets[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
const uint8_t effect_starts[] = {0, 0, 3, 2, 4, 5, 6, 8}; // by variant x 2 + flag
ModuleTableLog rave_log{"fighter 22's rave", 0};
ModuleTableLog win_log{"fighter 22's win poses", 0};
ModuleTableLog shot_speeds_log{"fighter 22's shot speeds", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 1, the plain attack step, is the default. The two heavy punches that move the fighter
    // on their cues choose step 2 or 3 further down, which replaces it. A strength above 2 leaves
    // the step at 1 with no attack started.
    go(fighter, 1);
    if (f->attack_strength > 2) return;
    switch (f->attack_strength) {
    case 0:
        // The limits belong to the far version: at a distance of exactly 32 attack 1 starts, at 31
        // attack 0.
        fighter_start_attack(fighter, f->distance >= 32 ? 1 : 0);
        return;
    case 1:
        fighter_start_attack(fighter, f->distance >= 46 ? 3 : 2);
        return;
    default:
        // Holding forward is tested before the distance, so attack 30 comes out at close range
        // too.
        if (f->held_for_moves & FORWARD) {
            go(fighter, 3);
            fighter_start_attack(fighter, 30);
        } else if (f->distance >= 58) {
            fighter_start_attack(fighter, 5);
        } else {
            go(fighter, 2);
            fighter_start_attack(fighter, 4);
        }
        return;
    }
}

// The cue is cleared as it is used; left standing, it would push the fighter another 16 on the
// next call.
void close_heavy_punch_step(Fighter* fighter) {
    if (!fighter_attack_step_runs(fighter)) return;
    FighterView* f = fv(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    fighter_nudge_forward(fighter, 16);
}

// Two separate cue bits give two nudges, 32 and then 16. Each bit is taken on reading, so each
// nudge happens once per cue, and both can fall on the same frame.
void forward_heavy_punch_step(Fighter* fighter) {
    if (!fighter_attack_step_runs(fighter)) return;
    if (fighter_take_cue_bit(fighter, 0)) fighter_nudge_forward(fighter, 32);
    if (fighter_take_cue_bit(fighter, 1)) fighter_nudge_forward(fighter, 16);
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    switch (f->attack_strength) {
    case 0:
        fighter_start_attack(fighter, f->distance >= 52 ? 7 : 6);
        return;
    case 1:
        fighter_start_attack(fighter, f->distance >= 48 ? 9 : 8);
        return;
    case 2:
        if (f->distance < 56) {
            fighter_start_attack(fighter, 10);
            return;
        }
        // The far heavy kick alone needs step 2, where far_heavy_kick_step slides it. The speed is
        // set without regard to facing because that step moves by facing: 6 pixels a frame, losing
        // 1/8 each time, reaches zero after 48 moves.
        go(fighter, 2);
        f->speed_x = 0x60000;
        f->accel_x = -0x2000;
        fighter_start_attack(fighter, 11);
        return;
    default:
        return;
    }
}

void far_heavy_kick_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // This bit is only read, not taken, so the slide goes on for as long as the animation keeps it
    // set. Bit 1 below is taken, so the impact effect and the sound come once.
    if (f->frame_cue & 1) {
        fighter_move_x_facing(fighter);
        // Speed is relative to facing here, so below zero means the slide has run out on either
        // side. Without the stop the deceleration would start to pull the fighter backwards.
        if (f->speed_x < 0) fighter_stop(fighter);
    }
    if (fighter_take_cue_bit(fighter, 1)) {
        effect_impact_small(fighter, 0, 0);
        gsnd_common64_65(fighter);
    }
    fighter_attack_step(fighter);
}

void crouch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    if (f->attack_strength > 2) return;
    // Punches take attacks 12 to 14 and kicks 15 to 17: a heavy crouching kick is 15 + 2 = 17.
    fighter_start_attack(fighter, (f->attack_is_kick ? 15u : 12u) + f->attack_strength);
}

// The index is the fighter's step, so the order is tied to the go() calls in the choice routines:
// 2 must stay the close heavy punch and 3 the forward one. The kick and crouch tables below follow
// the same rule.
const FighterRoutine punch_steps[] = {stand_punch_choice, fighter_attack_step, close_heavy_punch_step,
                                      forward_heavy_punch_step};
const FighterRoutine kick_steps[] = {stand_kick_choice, fighter_attack_step, far_heavy_kick_step};
const FighterRoutine crouch_steps[] = {crouch_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 22's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the projectile

void shot_start(Fighter* fighter) {
    fighter_start_special(fighter, 0, &strength_log);
    // The hand glow ends as soon as it finds this set, so it must be cleared before a new glow is
    // spawned; shot_cues sets it again when the projectile leaves.
    fv(fighter)->fighter22_shot = 0;
}

// The animation decides when everything happens: cue bit 0 releases the projectile and with it
// ends the glow, bit 1 lights the glow, bits 2 and 3 add the two effect pieces. The return to
// standing is tested last, so cues on the final frame still count.
void shot_cues(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 0)) {
        fighter22_spawn_projectile(fighter, PROJECTILE, 0);
        fv(fighter)->fighter22_shot = 1;
    }
    if (fighter_take_cue_bit(fighter, 1)) fighter22_spawn_projectile(fighter, GLOW, 0);
    if (fighter_take_cue_bit(fighter, 2)) fighter22_spawn_effect(fighter, 1, 0);
    if (fighter_take_cue_bit(fighter, 3)) fighter22_spawn_effect(fighter, 1, 1);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 1: the catching stance

uint32_t stance_strength(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The computer's strength comes from the low four bits of its script value: 0x12 gives 2. A
    // value of 3 to 15 there is ignored and the strength already set stays.
    if (!fighter_is_human(fighter)) {
        const uint32_t s = f->computer_script_value & 0x0F;
        if (s <= 2) f->attack_strength = uint8_t(s);
    }
    return fighter_strength_index(fighter, &strength_log);
}

void stance_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_meter_gain(fighter, 4);
    go(fighter, 1);
    f->attacking = 0;
    // Animations 3 to 5 are the stance by strength; stance_catch goes on with 6 to 8 in the same
    // order.
    anim_set_fighter(fighter, 2, 3 + stance_strength(fighter));
}

// The cue only moves the step on to 2, which plays the rest of the same animation and then stands.
// That is the course of a stance that catches nobody.
void stance_wait(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) go(fighter, 2);
}

void stance_catch(Fighter* fighter) { // step 3, from the engine's catch test
    go(fighter, 4);
    anim_set_fighter(fighter, 2, 6 + fighter_strength_index(fighter, &strength_log));
    // The victim is placed already on the frame of the catch, and stance_throw repeats it after
    // each animation step, so the victim follows the pose being shown.
    throw_place_victim(fighter);
}

void stance_throw(Fighter* fighter) { // step 4
    anim_step_fighter(fighter);
    const uint32_t s = fighter_strength_index(fighter, &strength_log);
    // The cue is taken before the strength is tested, so at strength 2 it is used up without a
    // hit. Strengths 0 and 1 hit here with 50 and 51, and the impact shows 64 to one side or the
    // other.
    if (fighter_take_cue_bit(fighter, 1) && s < 2) {
        stage_shake(0);
        throw_hit(fighter, s == 0 ? 50 : 51);
        effect_impact_pair(fighter, s == 0 ? 64 : -64, 0);
        gsnd_common52(fighter);
    }
    // This cue ends the hold: throw_grab gets 23, 24 or 25 by strength and the step becomes 5. The
    // victim is still placed once more below on this frame.
    if (fighter_take_cue_bit(fighter, 0)) {
        go(fighter, 5);
        throw_grab(fighter, 23 + s);
    }
    throw_place_victim(fighter);
}

void stance_end(Fighter* fighter) { // step 5
    if (!fighter_step_to_end(fighter)) return;
    // Only the strength 0 throw ends with the fighter turned round. The flip comes after the end
    // test, so it happens once and before the standing state begins.
    if (fighter_strength_index(fighter, &strength_log) == 0) fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

// Waits until the animation's cue falls to zero, then joins the throw at step 4. Unlike
// stance_catch it sets no new animation, so the current one carries on into stance_throw.
void stance_held(Fighter* fighter) { // step 6, the catch start's hold
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) return;
    go(fighter, 4);
    throw_place_victim(fighter);
}

// ---------------------------------------------------------------- move 2: the air shot

void air_release(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 1)) fighter22_spawn_effect(fighter, 0, 0);
    if (!fighter_take_cue_bit(fighter, 0)) return;
    go(fighter, 2);
    fighter22_spawn_projectile(fighter, AIR_SHOT, 0);
    // The hop starts on the very frame the shot leaves. The motion has to be loaded before the
    // mirroring, which turns the loaded speed to the fighter's facing.
    fighter_set_motion(fighter, hops[fighter_strength_index(fighter, &strength_log)]);
    fighter_mirror_speed_x(fighter);
}

// Nothing but the landing ends the hop. The fighter is then set on the floor and animation 47
// plays as the landing, in step 3.
void air_hop(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 3);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 47);
}

// ---------------------------------------------------------------- move 4: the rush

void rush_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 2);
    // The cue that started the run is cleared here because rush_blow reads the same field; left
    // set, it would stop the blow's advance at once.
    f->frame_cue = 0;
    f->speed_x = rush_speeds[fighter_strength_index(fighter, &strength_log)];
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    f->action_timer = rush_frames[fighter_strength_index(fighter, &strength_log)];
    gsnd_fighter_common_sound(fighter, 82);
}

void rush_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // Range is tested before the timer, so reaching 56 on the last frame still gives the blow. The
    // blow keeps half the running speed, 3.5 pixels a frame at strength 0.
    if (f->distance < 56) {
        go(fighter, 3);
        f->speed_x = f->speed_x / 2;
        anim_set_fighter(fighter, 2, 18 + fighter_strength_index(fighter, &strength_log));
        return;
    }
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    // The timer ran out with the opponent still out of range: animations 21 to 23 play the miss
    // and step 4 returns to standing.
    f->frame_cue = 0;
    anim_set_fighter(fighter, 2, 21 + fighter_strength_index(fighter, &strength_log));
    gsnd_common64_65(fighter);
    go(fighter, 4);
}

// The fighter drifts on at the halved speed until the cue stops it and pushes it 16 forward. The
// second stop, at the end of the animation, covers a blow that still has speed, and the recovery
// 48 to 50 plays in the shared step 4.
void rush_blow(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter_stop(fighter);
        fighter_nudge_forward(fighter, 16);
    }
    if (!fighter_animation_ended(fighter)) return;
    fighter_stop(fighter);
    anim_set_fighter(fighter, 2, 48 + fighter_strength_index(fighter, &strength_log));
    go(fighter, 4);
}

// ---------------------------------------------------------------- moves 6 and 9

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 27);
}

void taunt_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter_voice_own16_or_17(fighter);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

void counter_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 43);
}

// ---------------------------------------------------------------- super 3: the storm

void storm_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The storm's shot and its two effect pieces watch this flag to know when to finish, so it has
    // to be down before storm_begin spawns them; otherwise the mark of an earlier storm would end
    // them at once.
    f->fighter22_storm_over = 0;
    fighter_start_super(fighter, 12, &strength_log);
}

void storm_flash_end(Fighter* fighter) {
    if (fighter_flash_end(fighter)) fv(fighter)->plain_hit = 1;
}

void storm_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 4);
    f->frame_cue = 0;
    // The same variant twice: without the flag the piece is drawn behind the fighter, with it in
    // front, so the pair encloses him.
    fighter22_spawn_effect(fighter, 3, 0);
    fighter22_spawn_effect(fighter, 3, 1);
    fighter22_spawn_projectile(fighter, STORM, 0);
    f->fighter22_storm_cues = storm_cues[fighter_strength_index(fighter, &strength_log)];
    f->action_timer_2 = 0;
}

// Each cue takes one off the count, and clearing it is what stops one cue from being counted
// twice. At strength 1 the count goes 4, 3, 2, 1, 0 and the fourth cue closes the storm.
void storm_count(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    f->frame_cue = 0;
    if (f->fighter22_storm_cues) --f->fighter22_storm_cues;
    if (f->fighter22_storm_cues != 0) return;
    go(fighter, 5);
    // The one signal that ends the storm's shot and turns both effect pieces to their closing
    // animations; they read it from the owner on their own steps.
    f->fighter22_storm_over = 1;
    anim_set_fighter(fighter, 2, 44 + fighter_strength_index(fighter, &strength_log));
}

// ---------------------------------------------------------------- super 7: the rush and the rave

void rave_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    fighter_stop(fighter);
    anim_set_fighter(fighter, 2, 29);
    // The rave has a single strength, whichever way it was started.
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    // Both fields must be reset for each rave: an old step would start the chain in the middle,
    // and an old press would play a blow that nobody asked for.
    f->fighter22_rave_step = 0;
    f->fighter22_rave_pressed = 0;
}

void rave_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 4);
    f->frame_cue = 0;
    f->speed_x = 0x70000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    f->action_timer = 40;
    gsnd_fighter_common_sound(fighter, 82);
}

void rave_rush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // A real hit is needed here, not just closeness as in the rush. It opens step 5 at a quarter
    // of the speed, 1.75 pixels a frame; when the 40 frame timer runs out first, step 6 plays the
    // miss and no blows can follow.
    if (f->connected) {
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 31);
        f->speed_x = f->speed_x / 4;
        return;
    }
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    anim_set_fighter(fighter, 2, 30);
    gsnd_common64_65(fighter);
    go(fighter, 6);
}

uint16_t rave_word(Fighter* fighter) {
    return fighter_table_value(rave_buttons, fv(fighter)->fighter22_rave_step, &rave_log);
}

// The chain lives on the current animation: a press recorded by fighter22_command_check replaces
// it with the next blow, and an animation that reaches its end without one returns the fighter to
// standing.
void rave_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The computer makes no presses: at mark 2 each blow counts as answered. After the eighth the
    // word is zero, and it goes straight to move 8 from its first step.
    if (!fighter_is_human(fighter) && f->frame_mark == 2) {
        if (rave_word(fighter) == 0) {
            go(fighter, 0);
            f->move_number = 8;
            return;
        }
        f->fighter22_rave_pressed = 1;
    }
    if (!f->fighter22_rave_pressed) return;
    f->fighter22_rave_pressed = 0;
    // The animation is looked up before the step advances, so the first press plays entry 0,
    // animation 32, and leaves the step at 1, where the second button word is waiting.
    anim_set_fighter(fighter, 2, fighter_table_value(rave_animations, f->fighter22_rave_step, &rave_log));
    // Held at 255 so that it can never wrap round to 0 and begin the chain again.
    if (f->fighter22_rave_step < 0xFF) ++f->fighter22_rave_step;
}

void finisher_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 40);
}

void finisher_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The cue is compared as a whole value here, not by bits. Until it reads 14, speed left over
    // from before keeps carrying the fighter.
    if (f->frame_cue == 14) {
        f->frame_cue = 0;
        fighter_stop(fighter);
    }
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {shot_start, shot_cues};
// Steps 0 to 2 are the stance that catches nobody; the rest is the throw, entered from outside at
// 3 or at 6, both of which lead to step 4. Their places must not shift, since the routines name
// them by number.
const FighterRoutine move1[] = {
    stance_start, stance_wait, fighter_step_then_stand, stance_catch, stance_throw, stance_end, stance_held};
const FighterRoutine move2[] = {fighter_start_special_step<9, &strength_log>, air_release, air_hop,
                                fighter_attack_step};
const FighterRoutine move3[] = {storm_start, fighter_flash_step<1, 126>, storm_flash_end, storm_begin,
                                storm_count, fighter_step_then_stand};
const FighterRoutine move4[] = {fighter_start_special_step<15, &strength_log>, rush_go, rush_run, rush_blow,
                                fighter_step_then_stand};
const FighterRoutine move6[] = {taunt_start, taunt_voice};
// Step 4 branches: contact leads to the blows in step 5, a miss to step 6. The finisher is a move
// of its own, so leaving the chain changes the move number and not only the step.
const FighterRoutine move7[] = {
    rave_start, fighter_flash_step<7, 80>, fighter_flash_end_step, rave_launch, rave_rush,
    rave_blows, fighter_step_then_stand};
const FighterRoutine move8[] = {finisher_start, finisher_run};
const FighterRoutine move9[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 22", 0, 0};
// Move 5 has no steps (no command starts it and the computer is never allowed it).
const FighterMove moves[] = {
    fighter_move(move0), fighter_move(move1), fighter_move(move2), fighter_move(move3), fighter_move(move4),
    FIGHTER_NO_MOVE,     fighter_move(move6), fighter_move(move7), fighter_move(move8), fighter_move(move9)};

// The computer's answers by move (5 has no steps; 9, the counter, answers no).
const uint8_t cpu_ready[] = {READY_NO_SHOT,      READY_STOPS_ATTACK, READY_IN_AIR | READY_NO_SHOT,
                             READY_SUPER,        READY_ANY_TIME,     READY_NEVER,
                             READY_STOPS_ATTACK, READY_TOP_SUPER,    READY_TOP_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 22's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void throw_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // Either throw becomes 0 or 1 here: the number picks animation 41 or 42, and in throw_run the
    // grab value and whether there is an early hit.
    f->number = f->throw_kind != 0 ? 1 : 0;
    f->fighter22_stage = 0;
    // The fighter turns round for the length of the throw. The facing and the opponent's side are
    // flipped together so that they stay in agreement, and throw_run flips both back before
    // standing.
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
    anim_set_fighter(fighter, 2, 41u + f->number);
}

void throw_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Stage 0 lasts until the grab cue. Until then the end of the animation is not even tested; on
    // the grab frame itself the code falls through, so a grab on the last frame still finishes the
    // throw.
    if (f->fighter22_stage == 0) {
        const int grab = fighter_take_cue_bit(fighter, 0);
        if (grab) {
            f->fighter22_stage = 1;
            throw_grab(fighter, f->number ? 22 : 21);
        }
        // Only the throw with number 1 has this extra hit before its grab.
        if (f->number && fighter_take_cue_bit(fighter, 1)) {
            throw_hit(fighter, 47);
            effect_impact_pair(fighter, 64, 0);
            gsnd_common52(fighter);
            stage_shake(0);
        }
        if (!grab) return;
    }
    if (!fighter_animation_ended(fighter)) return;
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
    fighter_return_to_stand(fighter);
}

const FighterRoutine throw_steps[] = {throw_choose, throw_run};
ModuleTableLog throw_steps_log{"fighter 22's throw steps", 0};

// ---------------------------------------------------------------- intros

void next_stage(Fighter* fighter) {
    ++fv(fighter)->fighter22_stage;
}

void intro_plain(Fighter* fighter) { // variant 0
    FighterView* f = fv(fighter);
    switch (f->fighter22_stage) {
    case 0:
        anim_set_fighter(fighter, 0, 36);
        next_stage(fighter);
        return;
    case 1: {
        if (fighter_intros_held()) return;
        next_stage(fighter);
        // One random bit chooses the sound and the wait that goes with it, 132 frames for sound 0
        // and 138 for sound 1, so the two must be changed as a pair.
        const int first = matchobj_random() & 1;
        gsnd_fighter_table_sound(fighter, first ? 0 : 1);
        f->action_timer = first ? 132 : 138;
        return;
    }
    default:
        // The animation set in stage 0 is not stepped while this runs down, so the opening pose
        // stands still through the wait.
        if (f->action_timer > 0) {
            --f->action_timer;
            return;
        }
        anim_step_fighter(fighter);
        if (fighter_take_cue_bit(fighter, 0)) fighter22_spawn_effect(fighter, 4, 0);
        if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
        return;
    }
}

void intro_against_10(Fighter* fighter) { // variant 1
    FighterView* f = fv(fighter);
    switch (f->fighter22_stage) {
    case 0:
        f->action_timer_2 = 0;
        f->fighter22_shot = 0;
        next_stage(fighter);
        return;
    case 1:
        anim_step_fighter(fighter);
        if (fighter_intros_held()) return;
        next_stage(fighter);
        anim_set_fighter(fighter, 2, 2);
        return;
    case 2:
        anim_step_fighter(fighter);
        if (fighter_take_cue_bit(fighter, 0)) {
            // The flag marks an intro shot: shot_main gives it a limit on the stage to end at,
            // which a projectile from a fight does not have.
            fighter22_spawn_projectile(fighter, PROJECTILE, 1);
            f->fighter22_shot = 1;
        }
        if (fighter_take_cue_bit(fighter, 1)) {
            f->attack_strength = 1;
            fighter22_spawn_projectile(fighter, GLOW, 1);
        }
        if (fighter_take_cue_bit(fighter, 2)) fighter22_spawn_effect(fighter, 1, 0);
        if (fighter_take_cue_bit(fighter, 3)) fighter22_spawn_effect(fighter, 1, 1);
        if (!fighter_animation_ended(fighter)) return;
        next_stage(fighter);
        anim_set_fighter(fighter, 0, 81);
        return;
    default:
        anim_step_fighter(fighter);
        if (fighter_take_cue_bit(fighter, 0)) gsnd_own16(fighter);
        if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
        return;
    }
}

// Variants 2 (against fighter 18, animation 81) and 4 (against fighter 41, 82): the animation,
// a wait, then one more animation to its end.
template <uint32_t ANIMATION> void intro_answer(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter22_stage == 0) {
        anim_step_fighter(fighter);
        if (fighter_intros_held()) return;
        next_stage(fighter);
        anim_set_fighter(fighter, 0, ANIMATION);
        return;
    }
    fighter_step_then_stand(fighter);
}

void intro_computer(Fighter* fighter) { // variant 3
    FighterView* f = fv(fighter);
    switch (f->fighter22_stage) {
    case 0:
        anim_set_fighter(fighter, 0, 80);
        next_stage(fighter);
        return;
    case 1:
        if (fighter_intros_held()) return;
        next_stage(fighter);
        f->action_timer = 138;
        return;
    default:
        fighter_step_then_stand(fighter);
        return;
    }
}

// The order is that of the numbers set by intro_choose: 1, 2 and 4 answer certain opponents, 0 is
// a human's and 3 the computer's intro against the others.
const FighterRoutine intro_variants[] = {intro_plain, intro_against_10, intro_answer<81>, intro_computer,
                                         intro_answer<82>};
ModuleTableLog intro_variants_log{"fighter 22's intros", 0};

// The variant by the opponent; without an answering one the winner side stands at once.
int intro_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->fighter22_stage = 0;
    switch (fv(fighter_other(fighter))->character) {
    case 10:
        f->number = 1;
        break;
    case 18:
        f->number = 2;
        break;
    case 41:
        f->number = 4;
        break;
    default:
        // Returning 0 after the change to standing tells the caller that no variant was chosen;
        // the side that did not win goes on to the plain intros.
        if (game_state_view()->winner_side == int8_t(f->side)) {
            fighter_return_to_stand(fighter);
            return 0;
        }
        f->number = fighter_is_human(fighter) ? 0 : 3;
        break;
    }
    return 1;
}

ModuleTableLog intro_steps_log{"fighter 22's intro steps", 0};

void win_choose(Fighter* fighter) {
    go(fighter, 3);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_pose_offsets, fv(fighter)->win_pose_draw, &win_log));
}

ModuleTableLog win_steps_log{"fighter 22's win pose", 0};

// ---------------------------------------------------------------- kind 179: effect pieces

float owner_rate(const FighterView* p) {
    float rate;
    // The field is copied byte for byte, since its bits hold a float while it is declared as
    // another type; a plain conversion would give a different number.
    memcpy(&rate, &p->animation_rate, 4);
    return rate;
}

void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // Variant 3 with the flag gives 3 x 2 + 1 = 7 and so animation 8. The mask keeps the index
    // inside the eight entries for variant 4 as well, which does not use it.
    const uint32_t at = (uint32_t(o->number) * 2 + (o->item ? 1 : 0)) & 7;
    switch (o->number) {
    case 0:
        fighter22_effect_start(object, 1, 1);
        return;
    case 1:
        fighter22_effect_start(object, effect_starts[at], 1);
        return;
    case 3:
        fighter22_effect_start(object, effect_starts[at], 1);
        break; // then the main step in the same frame
    default:   // 4
        fighter22_effect_start(object, 10, 5);
        fighter_object_take_place(object, owner);
        // The timer is tested before it is lowered, so from 29 the piece passes 29 main steps and
        // ends on the 30th.
        o->timer = 29;
        o->colour[0] = o->colour[0] - 1.0f / 30.0f;
        return;
    }
}

void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    switch (o->number) {
    case 0:
    case 1:
        // The pieces of the projectile move last only while the owner is still in it. When the
        // owner is hit or done, the next substate hides them even if their animation has not
        // ended.
        if (!fighter_levels_are(owner, 0, 7)) {
            ++o->substate;
            return;
        }
        fighter_object_take_place(object, owner);
        anim_step_object(object);
        if (fighter_object_animation_ended(object)) obj_step_hide_end(object);
        return;
    case 3:
        if (!(fighter_levels_are(owner, 0, 8) && p->move_number == 3)) {
            ++o->substate;
            return;
        }
        fighter_object_take_place(object, owner);
        // The piece has already been moved to its owner above, so during a hit freeze it keeps its
        // place and only the animation waits.
        if (p->hold_freeze) return;
        anim_step_object(object);
        // Stage 0 keeps the running animation until the storm is declared over, then switches once
        // to the closing one, 9 with the flag and 7 without. Only in stage 1 does the end of the
        // animation remove the piece.
        if (o->stage == 0) {
            if (!p->fighter22_storm_over) return;
            o->stage = 1;
            fighter_object_animation(object, owner, o->item ? 9 : 7);
            return;
        }
        if (fighter_object_animation_ended(object)) obj_step_hide_end(object);
        return;
    default: // 4
        fighter_object_take_place(object, owner);
        // Computed afresh from the owner's rate each time, about 1/30 below it, so the subtraction
        // does not add up from frame to frame.
        o->colour[0] = owner_rate(p) - 0.0333333f;
        if (o->timer-- <= 0) obj_step_hide_end(object);
        return;
    }
}

void effect_init_then_main(Object* object) {
    effect_init(object);
    if (view(object)->number == 3) effect_main(object);
}

// Indexed by substate: the main step raises it by one to reach the hiding step, and the freeing
// step comes after that. The order cannot change without changing those increments.
const ObjectStepTable effect_steps = {effect_init_then_main, effect_main, obj_step_hide_end, obj_free};
ModuleTableLog effect_log{"fighter 22's effect pieces", 0};
ModuleTableLog effect_variants_log{"fighter 22's effect variants", 0};

void fighter22_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // Variants are checked before the look is applied, so an unknown one, 2 included, is logged
    // and neither drawn nor stepped.
    if (o->number != 0 && o->number != 1 && o->number != 3 && o->number != 4) {
        fighter_table_index_refused(&effect_variants_log, o->number, 5, "nothing runs");
        return;
    }
    // Drawn behind the owner, or in front (pieces of variants 1 and 3 with the flag, and 4);
    // draw flag 0x20 and the owner's animation rate as the first colour value.
    const int in_front = o->number == 4 || ((o->number == 1 || o->number == 3) && o->item);
    fighter_object_follow(object, owner, FighterObjectLook{int8_t(in_front ? 1 : -1), 0x20u, 1});
    // Placed after the follow call, so during a super's flash the piece keeps its look and its
    // attachment to the owner while its own steps stand still.
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&effect_steps, object, &effect_log);
}

// ---------------------------------------------------------------- kind 180: the shots

ModuleTableLog shot_log{"fighter 22's shots", 0};
ModuleTableLog shot_variants_log{"fighter 22's shot variants", 0};

// The drawing fields every shot takes from its owner, shown and drawn.
void shot_drawing(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}

// On to the end step (the stage cleared for the end's own parts).
void shot_to_end(Fighter* shot) {
    FighterView* s = fv(shot);
    // Callers clear active first when the shot should vanish unseen, as when it leaves the view;
    // when they leave it set, the end animation is shown.
    s->collides = 2;
    ++s->state[0];
    s->state[1] = 0;
}

// Animations are numbered across the variants: 0 to 2 air shot, 3 to 5 projectile, 6 glow, 15
// storm. The facing is copied once, at the start, so a shot already flying does not turn with its
// owner.
void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->faces_right = p->faces_right;
    switch (s->number) {
    case AIR_SHOT:
        memset(s->projectile_marks, 1, sizeof s->projectile_marks);
        hit_select_box_set_row(shot, 0);
        fighter_shot_animation(shot, owner, fighter_strength_index(owner, &strength_log));
        s->speed_x = fighter_table_value(air_shot_speed_x, s->attack_strength, &shot_speeds_log);
        // The table speeds point left, so a fighter facing right needs the sign changed; at
        // strength 0 that turns -2.5 into 2.5 pixels a frame.
        if (p->faces_right) s->speed_x = -s->speed_x;
        s->speed_y = fighter_table_value(air_shot_speed_y, s->attack_strength, &shot_speeds_log);
        s->accel_x = s->accel_y = 0;
        fighter_shot_place(shot, owner, 89.0f, 54.0f);
        shot_drawing(shot, owner);
        return;
    case PROJECTILE:
        memset(s->projectile_marks, 1, sizeof s->projectile_marks);
        hit_select_box_set_row(shot, 0);
        fighter_shot_animation(shot, owner, 3 + fighter_strength_index(owner, &strength_log));
        s->speed_x = fighter_table_value(projectile_speeds, s->attack_strength, &shot_speeds_log);
        if (p->faces_right) s->speed_x = -s->speed_x;
        s->accel_x = s->accel_y = 0;
        fighter_shot_place(shot, owner, 56.0f, 0.0f);
        shot_drawing(shot, owner);
        return;
    case GLOW:
        memset(s->projectile_marks, 0, sizeof s->projectile_marks);
        hit_select_box_set_row(shot, 0);
        fighter_shot_animation(shot, owner, 6);
        s->speed_x = s->speed_y = s->accel_x = s->accel_y = 0;
        fighter_shot_place(shot, owner, 56.0f, 0.0f);
        shot_drawing(shot, owner);
        return;
    default: // STORM
        memset(s->projectile_marks, 0, sizeof s->projectile_marks);
        s->health = 0;
        s->health_shown = 0;
        hit_select_box_set_row(shot, 0);
        s->health = 255;
        fighter_shot_animation(shot, owner, 15);
        s->speed_x = s->speed_y = s->accel_x = s->accel_y = 0;
        fighter_shot_place(shot, owner, 12.0f, 0.0f);
        shot_drawing(shot, owner);
        return;
    }
}

void shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // While a hit freeze lasts nothing below runs: the shot neither moves nor animates, and its
    // end tests wait as well.
    if (hit_hold_freeze_tick(shot)) return;
    switch (s->number) {
    case AIR_SHOT:
        fighter_update_object_move(shot);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        if (!stage_object_in_view(shot)) {
            s->active = 0;
            shot_to_end(shot);
            return;
        }
        // Compares whole pixels, dropping the fraction, with the owner's floor. Active stays set
        // here, unlike when the shot leaves the view, so the burst on the floor is seen.
        if (int32_t(s->y_fixed >> 16) <= int32_t(p->floor_y)) {
            shot_to_end(shot);
            gsnd_common42(reinterpret_cast<Object*>(shot));
        }
        return;
    case PROJECTILE:
        fighter_move_x(shot);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        if (!stage_object_in_view(shot)) {
            s->active = 0;
            shot_to_end(shot);
            return;
        }
        if (s->item) {
            const int owner_side = fighter_side_of(owner);
            // An owner on side 0 shoots towards +100 and the shot ends once beyond it; an owner on
            // the other side has -100. Passing the limit also shakes the stage and sets the
            // owner's action_timer_2, which intro_against_10 cleared at its start.
            const int32_t limit = intro_shot_limits[owner_side ? 0 : 1];
            const int passed = owner_side == 0 ? s->x_fixed > limit : s->x_fixed < limit;
            if (passed) {
                shot_to_end(shot);
                stage_shake(3);
                fv(owner)->action_timer_2 = 1;
            }
        }
        return;
    case GLOW: {
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        // The projectile has left the hand, so the glow disappears at once, without an end
        // animation being shown.
        if (p->fighter22_shot) {
            s->active = 0;
            shot_to_end(shot);
            return;
        }
        // An intro glow is tied to the intro state and not to a special move; tested the usual way
        // it would end on its first frame there.
        const int stays = s->item ? p->state[0] == 1 && p->state[1] == 7 : fighter_levels_are(owner, 0, 7);
        if (!stays) shot_to_end(shot);
        return;
    }
    default: // STORM
        // Three cases in this order: a storm that finished vanishes, one whose owner was knocked
        // out of the super ends, and a running one is rearmed on each step so that it can hit
        // again.
        if (p->fighter22_storm_over) {
            s->active = 0;
            shot_to_end(shot);
        } else if (!fighter_levels_are(owner, 0, 8)) {
            shot_to_end(shot);
        } else {
            fighter_shot_rearm_at_once(shot);
        }
        // Done in every case, so the storm stays 12 in front of its owner if he moves, on its last
        // main step too.
        fighter_shot_place(shot, owner, 12.0f, 0.0f);
        return;
    }
}

void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // The storm has no end animation: it is released and passed on to the freeing step in one go.
    if (s->number == STORM) {
        ++s->state[0];
        fighter_shot_release(shot);
        return;
    }
    // state[1] splits the end in two: the first call releases the shot and starts the end
    // animation, later calls only play it out. The guard keeps the release from being repeated on
    // each frame.
    if (s->state[1] == 0) {
        s->state[1] = 1;
        fighter_shot_release(shot);
        fighter_shot_animation(shot, fighter_shot_owner(shot), s->number == AIR_SHOT ? 14 : 13);
        if (s->number == AIR_SHOT) {
            s->scale[0] *= 0.8f;
            s->scale[1] *= 0.8f;
        }
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (fighter_animation_ended(shot)) ++s->state[0];
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};

void fighter22_projectile(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    if (fv(shot)->number > STORM) {
        fighter_table_index_refused(&shot_variants_log, fv(shot)->number, 4, "nothing runs");
        return;
    }
    obj_run_step_table(&shot_steps, object, &shot_log);
}

// The numbers must match those the spawn helpers use, since a spawned object finds its routine by
// its kind.
const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter22_effect}, {SHOT_KIND, fighter22_projectile}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

Object* fighter22_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t flag) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, variant);
    // effect_init reads the flag to choose the animation, so it is set here, before the object's
    // first step. With no object to be had nothing is set and the caller gets null.
    if (object) view(object)->item = flag;
    return object;
}

Fighter* fighter22_spawn_projectile(Fighter* fighter, uint8_t variant, uint8_t flag) {
    Fighter* shot = fighter_shot_spawn(fighter, SHOT_KIND, variant);
    // The flag stays with the shot for life: shot_main reads it to tell intro shots from those of
    // a fight.
    if (shot) fv(shot)->item = flag;
    return shot;
}

void fighter22_effect_start(Object* object, uint32_t n, uint8_t blend) {
    fighter_object_start(object, fighter_object_owner(object), n, blend);
    view(object)->active = 1;
}

void fighter22_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order is the priority, as the first check that succeeds returns. The supers come first
    // because their longer inputs contain directions of the specials below.
    if (cmd_check_super(fighter, 3, storm_command, 1, cmd_take_punch_level)) return;
    // The directions alone do not start it: light kick must be among the changed buttons, the
    // meter must allow a top super, and the fighter must be free to start one.
    if (cmd_match(fighter, move_input(fighter, 7), rave_command) && (changed_word(fighter) & LIGHT_KICK) &&
        fighter_meter_allows_top_super(fighter) && fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 7;
        f->attacking = 1;
        f->attack_strength = 2;
        cmd_reset_inputs(fighter);
        return;
    }
    // Presses count only while the current blow has a nonzero frame mark, which makes the mark the
    // timing window of the chain.
    if (fighter_levels_are(fighter, 0, 8) && f->move_number == 7 && f->frame_mark != 0) {
        const uint16_t word = rave_word(fighter);
        if (word != 0) {
            // The whole word must be equal, so the right button together with another one does not
            // count. A wrong press costs nothing by itself: the code goes on and the window stays
            // open while the mark lasts.
            if (pressed_word(fighter) == word) {
                f->fighter22_rave_pressed = 1;
                return;
            }
        } else if (cmd_match(fighter, move_input(fighter, 8), air_command) &&
                   (changed_word(fighter) & HEAVY_PUNCH)) {
            fighter_mark_super_start(fighter);
            f->faces_right = f->opponent_on_right;
            f->move_number = 8;
            f->attacking = 1;
            cmd_take_punch_level(fighter, move_input(fighter, 8));
            return;
        }
    }
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    // The air shot needs the fighter's earlier shots to be gone: one still counted in projectiles
    // blocks it.
    if (cmd_match(fighter, move_input(fighter, 2), air_command) && f->projectiles == 0 &&
        cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 2;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, move_input(fighter, 2));
        return;
    }
    if (cmd_check_special(fighter, 1, catch_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 4, rush_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 9);
}

void fighter22_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The step is read once, before the tables are chosen; a routine that changes it takes effect
    // on the next call.
    const uint8_t r3 = f->state[3];
    if (f->attack_posture) {
        f->crouching = 1;
        fighter_run_table(crouch_steps, r3, &ground_log, fighter);
        return;
    }
    f->crouching = 0;
    if (f->attack_is_kick)
        fighter_run_table(kick_steps, r3, &ground_log, fighter);
    else
        fighter_run_table(punch_steps, r3, &ground_log, fighter);
}

int fighter22_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(22)

void fighter22_intro_pose(Fighter* fighter) {
    fighter_run_intro(fighter, intro_choose, intro_variants, &intro_steps_log, &intro_variants_log);
}

void fighter22_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter22_descriptor =
    FIGHTER_DESCRIPTOR(22, fighter02_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter22_module = fighter_module(22, &fighter22_descriptor, kinds);
