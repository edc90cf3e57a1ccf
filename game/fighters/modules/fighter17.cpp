// Fighter 17: a rising attack, a projectile, the taunt, a command grab, a rush in three parts
// that a repeated command continues, a running grab, a grab super with a finish by level, a
// projectile super that leaves a catching shot (at levels 1 and 2 an emitter that sets off a row
// of them), the guard counter, one throw, three intros and a win pose; object kinds 159-164
// (effect objects) and 165-168 (the shots). Fighter 31's module runs most of these steps on its
// own record: each shared step reads the running fighter's numbers (fighter17_data_of).
#include "game/fighters/modules/fighter17.h"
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
#include "game/fighters/modules/fighter31.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The numbers are used as ranges as well as names. effect_init treats FOLLOW_KIND to START_KIND
// (160 to 162) as one run, so those three must stay adjacent and in this order. Several switches
// below name only some kinds and let the default case take the rest, so a new kind needs a case of
// its own there.
enum : uint32_t {
    TAKE_OFF_KIND = 159,
    FOLLOW_KIND = 160,
    INTRO_KIND = 161,
    START_KIND = 162,
    TRAIL_KIND = 163,
    SPARK_KIND = 164,
    SHOT_KIND = 165,
    SUPER_SHOT_KIND = 166,
    CATCH_KIND = 167,
    EMITTER_KIND = 168,
};

ModuleTableLog strength_log{"fighter 17's strengths", 0};
// The index 0 to 2 into the three-entry tables and animation groups. It is read anew at each use,
// so a move whose strength is taken again halfway, as the rush does, goes on with the new one.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
FighterView* opponent(Fighter* fighter) {
    return fv(fighter_other(fighter));
}
// A speed given for facing right, turned toward the fighter's facing.
int32_t forward(Fighter* fighter, int32_t speed) {
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}
// Whether speed_x has come to 0: it is 0, or it has crossed 0 against its acceleration.
int speed_x_run_out(const FighterView* f) {
    // The side of 0 that is tested follows the acceleration, because a speed can step over 0
    // without touching it: 0x1000 with an acceleration of -0x2000 becomes -0x1000, which an
    // equality test would pass by.
    if (f->accel_x < 0) return f->speed_x <= 0;
    if (f->accel_x > 0) return f->speed_x >= 0;
    return f->speed_x == 0;
}
// The fighter's x moved toward its facing by a frame mark (a signed byte), the mark cleared.
void nudge_by_mark(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Clearing the mark makes it count once. A frame that stays up for several calls would
    // otherwise push the fighter again at each of them.
    if (!f->frame_mark) return;
    fighter_nudge_forward(fighter, f->frame_mark);
    f->frame_mark = 0;
}
// A shot record's count byte (the object layout's).
uint8_t& shot_count(Fighter* shot) {
    return view(reinterpret_cast<Object*>(shot))->count;
}
// Stops at 255 instead of wrapping: 254 becomes 255 and 255 stays 255. A wrap to 0 would make a
// full count read as none.
uint8_t count_up(uint8_t n) {
    return n < 0xFF ? uint8_t(n + 1) : n;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Each list holds the directions in order, the last one joined to STEP_THEN_BUTTON, and then the
// buttons. The lists overlap: this one's down, down-back, back also lies inside the grab's and the
// projectile super's, all with punches, so the order of the tests in fighter17_command_check
// decides which move comes out.
const uint16_t rush_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t rise_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// The first five directions are the same as the command grab's. The two are told apart by the
// buttons, kicks here and punches there, and by the grab's closing forward.
const uint16_t run_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                 PUNCHES};
const uint16_t grab_super_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t shot_super_command[] = {
    DOWN, DOWN_BACK, BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};

// In 16.16 fixed point 0x640000 is 100 pixels, so the two sides stand at -100 and 100.
const int32_t intro_places[] = {-0x640000, 0x640000}; // by Fighter.side
ModuleTableLog intro_place_log{"fighter 17's intro places", 0};
ModuleTableLog win_log{"fighter 17's win poses", 0};
const uint8_t win_poses[] = {0, 1, 2, 3, 4, 5};

// ---------------------------------------------------------------- normals

void stand_punch_start(Fighter* fighter) {
    // The attack number is twice the strength plus 1 when far: light gives 0 or 1, medium 2 or 3,
    // heavy 4 or 5. A distance equal to the table's value already counts as far. Step 1 is set
    // first and the medium punch alone changes it to 2 afterwards.
    FighterView* f = fv(fighter);
    const Fighter17Data& d = fighter17_data_of(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    // A strength above 2 has no entry in the distance table, so it leaves before the read, with
    // step 1 set and no attack started.
    if (s > 2) return;
    const uint32_t far = f->distance >= d.punch_distances[s] ? 1 : 0;
    if (s == 1) {
        // With forward held, attack 32 starts and step 1 stays, so this version never reaches
        // stand_punch_chain.
        if (f->held_for_moves & FORWARD) {
            fighter_start_attack(fighter, 32);
            return;
        }
        // Stage 0 means that no follow-up has been asked for yet. The field is shared with the
        // rush and its leap, so a value left by them would start attack 33 at the first cue.
        f->fighter17_stage = 0;
        go(fighter, 2);
    }
    fighter_start_attack(fighter, 2u * s + far);
}

// The standing medium punch's chain: after a connection, a human's medium punch with forward
// alone held asks for attack 33, which starts at the next frame with a cue.
void stand_punch_chain(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_attack_step_runs(fighter)) return;
    if (f->connected && !f->computer) {
        // A saved press is taken before this frame's and cleared, so that one press asks once.
        // This frame's buttons are read only when nothing was saved.
        uint16_t pressed = f->pressed_saved;
        if (pressed)
            f->pressed_saved = 0;
        else
            pressed = fighter_pressed(fighter);
        // The whole direction field must equal forward, so down-forward does not ask for the
        // follow-up. The request stays in fighter17_stage until a frame with a cue comes, so the
        // press may come well before the cue.
        if ((pressed & MEDIUM_PUNCH) && (fighter_held(fighter) & DIRECTIONS) == FORWARD)
            f->fighter17_stage = 1;
    }
    if (f->frame_cue && f->fighter17_stage) {
        // Going back to step 1 hands attack 33 to fighter_attack_step. The chain test no longer
        // runs there, so the follow-up can't ask for itself again.
        go(fighter, 1);
        fighter_start_attack(fighter, 33);
    }
}

void stand_kick_start(Fighter* fighter) {
    fighter_close_far_choice_forward(fighter, 6, fighter17_data_of(fighter).kick_distances, 31);
}

// The third entry is reached only by the go to step 2 that stand_punch_start makes for the medium
// punch; the other punches stay on the second.
const FighterRoutine stand_punch_steps[] = {stand_punch_start, fighter_attack_step, stand_punch_chain};
const FighterRoutine stand_kick_steps[] = {stand_kick_start, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 17's normals", 0};

// ---------------------------------------------------------------- move 0 (and 8): the rise

void rise_start(Fighter* fighter) {
    // Speeds come from the running fighter's record. With fighter 17's light numbers the forward
    // speed 0x10000 loses 0x2000 a frame and is used up after 8 frames, when the upward speed has
    // fallen from 0x50000 to 0x20000. The glide therefore hands over to the landing step while the
    // fighter still rises, and that step goes on with y alone.
    const uint32_t s = strength(fighter);
    const Fighter17Speeds rise = fighter17_data_of(fighter).rise_speeds[s];
    go(fighter, 1);
    fighter_set_motion(fighter, {rise.first, -0x2000, rise.second, -0x6000});
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    // Animations of bank 2 that depend on strength lie in threes and are reached by adding the
    // strength to a base: 0 to 2 here, 3 to 5 for the landing, 6 to 8 for the projectile. A
    // changed base must keep three consecutive entries.
    anim_set_fighter(fighter, 2, s);
}
// The guard counter flies like the rise but with fixed numbers, the same as the medium rise in
// fighter 17's own record. It reads neither the strength nor the record, gains no meter, and has
// its own start and landing animations, 62 and 63.
void counter_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_set_motion(fighter, {0x18000, -0x2000, 0x70000, -0x6000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 62);
}
// Step 1: marks move the fighter 16 forward; cue 0 takes off, cue 2 (made 1) the take-off pair.
void rise_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) {
        fighter_nudge_forward(fighter, 16);
        f->frame_mark = 0;
    }
    // The ground frames must carry a nonzero cue, since the first frame with cue 0 is the
    // take-off.
    if (f->frame_cue == 0) {
        next(fighter);
        f->airborne = 1;
        gsnd_common58_61(fighter);
        effect_jump_dust(fighter);
    } else if (f->frame_cue == 2) {
        // Cue 2 becomes 1 and not 0: 1 stops the burst from being made again on the next call,
        // while 0 would make that call take off at once.
        f->frame_cue = 1;
        fighter17_effect_burst(fighter, 0);
    }
}
void rise_glide(Fighter* fighter) {
    fighter_update_object_move(fighter);
    // The test comes after the move, so it sees this frame's speed. The animation is still stepped
    // on the frame that hands over, so no picture is lost between the steps.
    if (speed_x_run_out(fv(fighter))) next(fighter);
    anim_step_fighter(fighter);
}
void rise_land(Fighter* fighter) {
    fighter17_land_step(fighter, 3 + strength(fighter));
}
void counter_land(Fighter* fighter) {
    fighter17_land_step(fighter, 63);
}
// The rise's five steps with only the start and the landing exchanged. The take-off and the glide
// are shared, so a change to them changes the guard counter too.
const FighterRoutine move8[] = {counter_start, rise_take_off, rise_glide, counter_land,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- move 1: the projectile

void shot_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 6 + strength(fighter));
}
// Shoots index 0 and counts the shot when one was made.
void shoot_counted(Fighter* fighter) {
    // fighter17_shoot does not count the shot, so it is done here, and only when a record was
    // given. Counting a shot that was never made would leave a count that no shot gives back.
    FighterView* f = fv(fighter);
    if (fighter17_shoot(fighter, 0)) f->projectiles = count_up(f->projectiles);
}
void shot_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter) || !fv(fighter)->frame_cue) return;
    shoot_counted(fighter);
    next(fighter);
}

// ---------------------------------------------------------------- move 2: the taunt

void taunt_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // One random bit picks the line, and each line has its own hold time, 104 or 99 frames, which
    // taunt_hold counts down.
    if (matchobj_random() & 1) {
        gsnd_own17(fighter);
        f->wait_timer = 104;
    } else {
        gsnd_own16(fighter);
        f->wait_timer = 99;
    }
}
// The held pose: the wait counts down (a wait of 1 or below, as a loaded state can carry, ends).
void taunt_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The value is compared before it is lowered: a wait of 104 returns 103 times and ends on the
    // 104th call.
    if (f->wait_timer-- > 1) return;
    f->wait_timer = 0;
    next(fighter);
    // One frame left on the timer lets the step that follows leave the held picture at once, where
    // the animation would otherwise sit out its own time.
    f->frame_timer = 1;
    anim_step_fighter(fighter);
}
const FighterRoutine move2[] = {fighter17_taunt_start, taunt_voice, taunt_hold, fighter_step_then_stand};

// ---------------------------------------------------------------- move 3: the command grab

void grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->attacking = 0;
    f->crouching = 0;
    anim_set_fighter(fighter, 2, 10);
}
void grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    // When nobody can be grabbed the move goes to step 4, which plays the rest of the reaching
    // animation and stands. Entry 32 is both the one tested here and the one grab_throw grabs
    // with; the two have to be changed together.
    if (!throw_check_ground(fighter, 32)) {
        go(fighter, 4);
        return;
    }
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 11);
    gsnd_own54_common79_43(fighter);
    // The hold starts after the new animation is set. From here fighter17_special_steps places the
    // victim after each step, so the opponent follows this animation's frames until grab_throw's
    // cue.
    throw_hold_start(fighter, fighter_other(fighter));
}
void grab_throw(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    throw_grab(fighter, 32);
    hit_count_combo_hit(fighter, fighter_other(fighter));
}
const FighterRoutine move3[] = {grab_start, grab_reach, grab_throw, fighter_step_turn_stand,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- move 4: the rush

// Stages 0 and 1 of a slide: at a cue the slide's speeds, then it slides while the frames carry
// cues.
void rush_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Stage 0 waits for the first frame with a cue and only sets the speeds; the sliding starts
    // with the next call. In fighter 17's record 0x60000 over 0x3000, 0x78000 over 0x3C00 and
    // 0x90000 over 0x4800 all run out in 32 frames, so a stronger rush goes farther and not
    // longer.
    if (f->fighter17_stage == 0) {
        if (f->frame_cue) {
            f->fighter17_stage = 1;
            const Fighter17Speeds rush = fighter17_data_of(fighter).rush_speeds[strength(fighter)];
            f->speed_x = rush.first;
            f->accel_x = rush.second;
            fighter_mirror_speed_x(fighter);
        }
        anim_step_fighter(fighter);
        return;
    }
    // The cues end the slide and not the speed: the first frame without a cue moves to stage 2,
    // and nothing moves the fighter from then on.
    if (f->frame_cue) {
        fighter_move_x(fighter);
    } else {
        f->fighter17_stage = 2;
    }
    anim_step_fighter(fighter);
}
// Stage 2 of a part: at the end the fighter stands; at a mark the next part starts when asked
// for (a computer asks by its plan, wait_timer), with animation (2, base + the strength).
void rush_follow(Fighter* fighter, int second, uint32_t base) {
    FighterView* f = fv(fighter);
    // The end of the animation is tested before the mark, so a request that has met no mark by
    // then is dropped and the fighter stands.
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        anim_step_fighter(fighter);
        return;
    }
    if (f->frame_mark) {
        // The plan set in fighter17_rush_start decides for the computer: 0 stops after the first
        // part, any value above 0 runs the second, and exactly 2 runs the leap as well. A plan of
        // 3 therefore ends after the second part.
        if (f->computer) f->fighter17_next = second ? f->wait_timer == 2 : f->wait_timer > 0;
        if (f->fighter17_next) {
            next(fighter);
            f->fighter17_stage = 0;
            // The request is used up after the first part, so a human has to enter the command
            // again for the leap. After the second part it may stay set, because
            // fighter17_rush_start clears it before it is read again.
            if (!second) f->fighter17_next = 0;
            // The strength is the latest one: fighter17_rush_command takes it from each repeated
            // command, so a light first part can lead to a heavy second one.
            anim_set_fighter(fighter, 2, base + strength(fighter));
            return;
        }
    }
    anim_step_fighter(fighter);
}
ModuleTableLog rush_stage_log{"fighter 17's rush stages", 0};
void rush_part(Fighter* fighter, int second, uint32_t base) {
    const uint8_t stage = fv(fighter)->fighter17_stage;
    if (stage < 2) {
        rush_slide(fighter);
    } else if (stage == 2) {
        rush_follow(fighter, second, base);
    } else {
        fighter_table_index_refused(&rush_stage_log, stage, 3, "nothing runs");
    }
}
void rush_leap_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->fighter17_stage = 1;
    f->airborne = 1;
    // The forward speed has no deceleration and holds through the leap. Upward, 0x40000 losing
    // 0x6000 a frame first falls below 0 on the 11th frame, which is when rush_leap_rise ends.
    fighter_set_motion(fighter,
                       {fighter17_data_of(fighter).leap_speeds[strength(fighter)], 0, 0x40000, -0x6000});
    fighter_mirror_speed_x(fighter);
    effect_jump_dust(fighter);
    anim_step_fighter(fighter);
}
void rush_leap_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y < 0) {
        f->fighter17_stage = 2;
        f->frame_timer = 1;
        anim_step_fighter(fighter);
    } else if (f->frame_cue == 0) {
        anim_step_fighter(fighter);
    }
}
void rush_leap_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    // Stage 3 plays the landing animation and stands. The four leap stages count in
    // fighter17_stage while r3 stays at 3, which is why rush_follow has to set the stage back to 0
    // before the leap.
    f->fighter17_stage = 3;
    anim_set_fighter(fighter, 2, 21 + strength(fighter));
}
const FighterRoutine leap_stages[] = {rush_leap_up, rush_leap_rise, rush_leap_fall, fighter_step_then_stand};
ModuleTableLog leap_stage_log{"fighter 17's leap stages", 0};

// ---------------------------------------------------------------- move 6: the grab super

struct SparkAt {
    // drawn_with is 0 for behind the fighter and 1 for in front. dx counts toward the fighter's
    // back, so -30 lies 30 pixels ahead of it at scale 1, and dy counts upward.
    uint8_t drawn_with;
    int16_t dx, dy;
};
// The finish's sparks by level: at its last hit, then at cues 1 and 2 of the last step.
const SparkAt finish_sparks[] = {{0, -30, 75}, {0, -79, 9}, {1, 28, 14}};
const SparkAt finish_sparks_1[] = {{0, -62, 91}, {0, -111, 25}, {1, 4, 46}};
const SparkAt finish_sparks_2[] = {{0, 2, 107}, {0, -47, 41}, {1, 60, 30}};
const int32_t finish_impacts[] = {0, -85, 24}; // the impact pair's x by level (none at level 0)
const uint8_t finish_hits[] = {0, 57, 56};     // throw_hit at the bit-7 cue by level (1 and 2)
const uint8_t finish_grabs[] = {42, 54, 55};   // throw_grab at cue 1 by level
ModuleTableLog finish_log{"fighter 17's grab super finishes", 0};

// A super's level lies where a special's strength does: cmd_check_super is given
// cmd_take_punch_level for these moves. Level 0 to 2 therefore indexes the same kind of
// three-entry table.
uint32_t level(Fighter* fighter) {
    return strength(fighter);
}
void spark(Fighter* fighter, const SparkAt& at) {
    fighter17_spark(fighter, at.drawn_with, at.dx, at.dy);
}

void grab_super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->direction = f->faces_right;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 39);
}
void grab_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flash lasts as long as the animation's frames carry a mark: the first mark starts it
    // here, and the first frame without one ends it in the next step. The speed set here is not
    // used until the rush.
    if (!f->frame_mark) return;
    next(fighter);
    f->super_flash = 1;
    f->accel_x = 0;
    f->speed_x = forward(fighter, 0x70000);
    effect_super_flash(fighter, 0, 108);
}
void grab_super_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    anim_set_fighter(fighter, 2, 40 + level(fighter));
    // Levels 0, 1 and 2 get 16, 32 and 48 calls of grab_super_rush. At 7.0 pixels a frame that is
    // a reach of 112, 224 or 336 pixels when nothing connects.
    f->action_timer = int16_t((level(fighter) + 1) * 16);
}
// The rush: a clean connection (1) holds the opponent; another one recovers with (2, 43) at the
// rush's speed; none ends the rush after its time, sliding on at 3.0.
void grab_super_rush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A frame with a cue stops the animation, so the fighter holds the running picture for however
    // long the level's time is.
    if (f->frame_cue == 0) anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (f->connected == 1) {
        next(fighter);
        FighterView* o = opponent(fighter);
        throw_hold_start(fighter, fighter_other(fighter));
        // The opponent is put on the ground, upright and out of any extra reaction, so that the
        // hold starts from the same state however it was hit. The invulnerability set next is
        // taken off at cue 1 of grab_super_finish.
        o->airborne = o->reaction_extra = o->crouching = 0;
        f->invulnerable = 1;
        anim_set_fighter(fighter, 2, 44 + level(fighter));
    } else if (f->connected) {
        // Both misses share step 6, grab_super_recover, which slides on at whatever speed it
        // finds: 7.0 from here, 3.0 when the time ran out.
        go(fighter, 6);
        anim_set_fighter(fighter, 2, 43);
    } else if (--f->action_timer <= 0) {
        f->action_timer = 0;
        go(fighter, 6);
        f->frame_timer = 1;
        anim_step_fighter(fighter);
        f->accel_x = 0;
        f->speed_x = forward(fighter, 0x30000);
    }
}
void grab_super_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        throw_grab(fighter, 45);
    }
    if (!fighter_animation_ended(fighter)) return;
    // Only a health below 0 takes the short way, with animation 47 plus the level and no finish. A
    // health of exactly 0 still goes on to the finish.
    if (opponent(fighter)->health < 0) {
        go(fighter, 8);
        anim_set_fighter(fighter, 2, 47 + level(fighter));
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 50 + level(fighter));
}
void grab_super_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t l = level(fighter);
    anim_step_fighter(fighter);
    if (f->throw_role == 0 && f->frame_cue == 2) {
        f->frame_cue = 0;
        throw_hold_start(fighter, fighter_other(fighter));
    }
    nudge_by_mark(fighter);
    // Level 0 never enters here, so the leading 0 in finish_impacts and finish_hits is never read
    // and only keeps the level usable as the index.
    if (l >= 1 && (f->frame_cue & 0x80)) {
        f->frame_cue = 0;
        f->effect_mark = 0;
        stage_shake(0);
        effect_impact_pair(fighter, fighter_table_value(finish_impacts, l, &finish_log), 0);
        spark(fighter, fighter_table_value(finish_sparks, l, &finish_log));
        throw_hit(fighter, fighter_table_value(finish_hits, l, &finish_log));
    }
    if (f->frame_cue == 1) {
        go(fighter, 7);
        // The cue is cleared because grab_super_last also acts on cue 1. If the same frame were
        // still up on its first call, the next spark would come too early.
        f->frame_cue = 0;
        stage_shake(1);
        f->invulnerable = 0;
        if (l >= 1) effect_impact_pair(fighter, fighter_table_value(finish_impacts, l, &finish_log), 0);
        spark(fighter, fighter_table_value(finish_sparks, l, &finish_log));
        throw_grab(fighter, fighter_table_value(finish_grabs, l, &finish_log));
    }
}
void grab_super_recover(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The fighter slides only on frames without a cue, so the animation chooses where the recovery
    // comes to rest.
    if (fv(fighter)->frame_cue == 0) fighter_move_x(fighter);
}
void grab_super_last(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t l = level(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        spark(fighter, fighter_table_value(finish_sparks_1, l, &finish_log));
    } else if (f->frame_cue == 2) {
        f->frame_cue = 0;
        spark(fighter, fighter_table_value(finish_sparks_2, l, &finish_log));
    }
    nudge_by_mark(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // Level 2 ends with the fighter turned round. This has to come before the return to standing,
    // which then starts from the new facing.
    if (l == 2) f->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 7: the projectile super

void shot_super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Written once, before any shot exists: 58, 59 or 60 by level, in the opponent's record and
    // not in the fighter's own.
    opponent(fighter)->hold_release_hit = uint8_t(58 + level(fighter));
    go(fighter, 1);
    // No shot holds the opponent yet. A 1 left from an earlier super would make catch_end refuse
    // to hold anyone, since it lets one shot hold at a time.
    f->fighter17_caught = 0;
    f->fighter17_blast_mark = 1;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 53);
}
void shot_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        next(fighter);
        f->super_flash = 1;
        f->action_timer = 50;
        // The start object made here lives only while this fighter's frames carry a mark, so the
        // animation decides when it goes and not the 50-frame timer.
        fighter17_effect_burst(fighter, 3);
        effect_super_flash(fighter, 29, 79);
    }
    anim_step_fighter(fighter);
}
void shot_super_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer > 0) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    anim_set_fighter(fighter, 2, 54 + level(fighter));
    f->action_timer = 60;
}
// A held punch keeps the release back, 60 frames at most.
void shot_super_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Letting go of the punches releases at once, whatever is left of the timer. With a punch
    // held, 59 calls keep the pose and the 60th releases.
    if (f->held_for_moves & PUNCHES) {
        if (--f->action_timer > 0) {
            anim_step_fighter(fighter);
            return;
        }
        f->action_timer = 0;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 57 + level(fighter));
}
void shot_super_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->animation_flags != 0 || f->frame_cue == 0) return;
    f->frame_cue = 0;
    Fighter* shot = fighter17_shoot(fighter, 1);
    // Only the level-0 shot is counted, and its count passes on to the one catching shot it
    // leaves. At levels 1 and 2 the emitter counts each catching shot as it is made, so counting
    // this one too would leave one count over.
    if (shot && level(fighter) == 0) f->projectiles = count_up(f->projectiles);
}
const FighterRoutine move7[] = {shot_super_start, shot_super_flash, shot_super_flash_end, shot_super_hold,
                                shot_super_release};

// ---------------------------------------------------------------- the throw

void throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // A throw kind other than 0 starts with a forward speed of 4.0, used only on the frames with
    // cue 2. The same field picks the grab entry in throw_hold, 44 or 43.
    if (f->throw_kind) fighter_set_motion(fighter, {forward(fighter, 0x40000), 0, 0, 0});
    anim_set_fighter(fighter, 2, 60);
}
// Cue 1 grabs (the animation holds that frame); a frame of cue 2 moves the fighter.
void throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        throw_grab(fighter, f->throw_kind ? 44 : 43);
        effect_spray_at_opponent(fighter_other(fighter), -30, 67);
        return;
    }
    // The move belongs to the frame shown before the step below. fighter17_throw_steps looks at
    // the cue again after the step to choose which of the two fighters is placed.
    if (f->frame_cue == 2) fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
}
const FighterRoutine throw_steps[] = {throw_start, throw_hold, fighter_step_then_stand};
ModuleTableLog throw_steps_log{"fighter 17's throw steps", 0};

FighterMovesLog moves_log{"fighter 17", 0, 0};

// ---------------------------------------------------------------- intros and the win

// The opponent has signalled, or has left its intro (an intro without the signal would
// otherwise hold the round for ever).
int opponent_gone_on(Fighter* fighter, int signalled) {
    return signalled || !opponent(fighter)->in_intro;
}
int32_t side_place(Fighter* fighter) {
    return fighter_table_value(intro_places, fv(fighter)->side, &intro_place_log);
}

void intro_plain_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const int b = matchobj_random() & 1;
    gsnd_fighter_table_sound(fighter, b);
    // Each of the two voice lines has its own wait, 120 frames for the first and 30 for the
    // second, counted by intro_plain_wait.
    f->action_timer = b ? 30 : 120;
    anim_step_fighter(fighter);
}
void intro_plain_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer-- <= 1) {
        f->action_timer = 0;
        next(fighter);
    }
    // The animation stops on a frame with a cue even after the wait is over; moving past it is
    // left to the next step.
    if (f->frame_cue == 0) anim_step_fighter(fighter);
}
const FighterRoutine intro_plain[] = {fighter_plain_intro_start,
                                      fighter_unless_intros_held<intro_plain_voice>, intro_plain_wait,
                                      fighter_end_intro_at_end};

// Against fighter 16: waits for 16's step 3, then the effects at the marks.
void intro16_wait(Fighter* fighter) {
    if (fighter_intros_held()) return;
    if (!opponent_gone_on(fighter, opponent(fighter)->state[3] == 3)) return;
    next(fighter);
}
void intro16_marks(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cast is needed because the mark is a signed byte: 0xFF would arrive as -1 and match no
    // case. Marks 1 and 2 are cleared so that each makes its effect once. 0xFF is left standing,
    // since the step changes with it.
    switch (uint8_t(f->frame_mark)) {
    case 0xFF:
        next(fighter);
        // The value the sound call returns is used as the number of frames that intro16_hold
        // waits.
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, 2));
        break;
    case 2:
        f->frame_mark = 0;
        fighter17_effect_burst(fighter, 2);
        break;
    case 1:
        f->frame_mark = 0;
        fighter17_effect_burst(fighter, 1);
        break;
    default:
        break;
    }
    anim_step_fighter(fighter);
}
void intro16_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->wait_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    f->wait_timer = 0;
    next(fighter);
    anim_set_fighter(fighter, 0, 81);
}
const FighterRoutine intro_against_16[] = {fighter_pose_anim_80, intro16_wait, intro16_marks, intro16_hold,
                                           fighter_end_intro_at_end};

// Against fighter 10: from its far place it waits for 10's signal, shoots, and leaps back.
void intro10_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 0, 84);
    f->effect_mark = 1;
    // Places the fighter 128 pixels beyond its own place, past the middle: side 0 goes from -100
    // to 28, side 1 from 100 to -28. intro10_leap later covers the same 128 pixels backward.
    f->x_fixed = fighter_fixed_add(side_place(fighter), f->side == 0 ? 0x800000 : -0x800000);
}
void intro10_wait(Fighter* fighter) {
    if (fighter_intros_held()) return;
    if (!opponent_gone_on(fighter, opponent(fighter)->action_timer_2 != 0)) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 85);
}
// Step, and at the end r3 + 1, a turn (when turn) and animation (bank, n).
template <int TURN, uint32_t BANK, uint32_t N> void intro10_then(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    if (TURN) fv(fighter)->faces_right ^= 1;
    anim_set_fighter(fighter, BANK, N);
}
void intro10_shoot(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    shoot_counted(fighter);
}
void intro10_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 33);
    // The way back is spread over 20 frames and cut to 15/16: for side 0, -128 pixels over 20 is
    // -6.4, and 15/16 of that is -6.0 a frame. The product is made in 64 bits so that it can't
    // overflow. The speed need not hit the place exactly, because intro10_land sets x on landing.
    const int64_t way = int64_t(gmath_div(side_place(fighter) - f->x_fixed, 20)) * 15 / 16;
    fighter_set_motion(fighter, {int32_t(way), 0, 0x3E000, -0x6000});
}
void intro10_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Frames with a cue stay in place, so the leap begins only when the animation reaches its
    // first frame without one.
    if (f->frame_cue == 0) fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    f->x_fixed = side_place(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    next(fighter);
    anim_set_fighter(fighter, 0, 35);
    f->effect_mark = 0;
}
void intro10_bow(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 0);
    f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 1));
}
void intro10_stand(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The value is compared before it is lowered, so a time of n gives n + 1 calls, and a returned
    // time of 0 ends on the first.
    if (f->action_timer-- <= 0) {
        f->action_timer = 0;
        fighter_return_to_stand(fighter);
    }
}
// r3 is the index. The two turning steps cancel each other: the fighter turns before the shot and
// turns back after it, so it leaps with the facing it started with.
const FighterRoutine intro_against_10[] = {
    intro10_start, intro10_wait, intro10_then<1, 2, 6>, intro10_shoot, intro10_then<1, 0, 10>,
    intro10_leap,  intro10_land, intro10_bow,           intro10_stand};
ModuleTableLog intro_log{"fighter 17's intro steps", 0};

void win_start(Fighter* fighter) {
    fv(fighter)->fighter17_win_stage = 0;
    fighter_next_face_opponent(fighter);
}
// The long win pose: an odd draw holds three more poses, each for its time.
void win_stages(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->fighter17_win_stage) {
    case 0: {
        // The entries equal their indexes, so draws 0 to 5 come through unchanged and the pose
        // shown is animation 44 to 49. An even draw goes to the last step at once; an odd one, 1,
        // 3 or 5, stays in this step while fighter17_win_stage counts.
        const uint8_t n = fighter_table_value(win_poses, f->win_pose_draw, &win_log);
        if (n & 1) {
            f->fighter17_win_stage = 1;
            f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, 3));
        } else {
            go(fighter, 3);
        }
        anim_set_fighter(fighter, 0, 44u + n);
        return;
    }
    case 1:
        if (--f->wait_timer > 0) {
            anim_step_fighter(fighter);
            return;
        }
        f->fighter17_win_stage = 2;
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, 7));
        anim_set_fighter(fighter, 0, 82);
        return;
    case 2:
        if (--f->wait_timer > 0) {
            anim_step_fighter(fighter);
            return;
        }
        f->fighter17_win_stage = 3;
        gsnd_fighter_sound(fighter, 61);
        f->wait_timer = 136;
        anim_set_fighter(fighter, 0, 83);
        return;
    case 3:
        // Stages 1 to 3 all run inside r3 2, and this is where the long pose leaves it. The first
        // two waits are the values their sounds return; this one is fixed at 136 frames.
        if (--f->wait_timer <= 0) go(fighter, 3);
        anim_step_fighter(fighter);
        return;
    default:
        fighter_table_index_refused(&win_log, f->fighter17_win_stage, 4, "nothing runs");
        return;
    }
}
const FighterRoutine win_steps[] = {win_start, fighter_next_unless_slowed, win_stages,
                                    fighter_step_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 17's win pose", 0};

// The computer's answers by move.
const uint8_t cpu_ready[] = {READY_ANY_TIME, READY_NO_SHOT,  READY_STOPS_ATTACK, READY_STOPS_ATTACK,
                             READY_ANY_TIME, READY_ANY_TIME, READY_SUPER,        READY_NO_SHOT | READY_SUPER};
ModuleTableLog cpu_ready_log{"fighter 17's computer answers", 0};

// ---------------------------------------------------------------- effect objects (kinds 159-164)

struct FollowPlace {
    // dx counts toward the owner's back and dy upward, before the owner's scale. Only the first
    // row lies behind the owner; the others are in front.
    int8_t dx, dy;
};
const FollowPlace follow_places[] = {{9, 94}, {-2, 91}, {-8, 87}, {-13, 81}, {-14, 68}}; // by the owner's cue
ModuleTableLog follow_log{"fighter 17's follow places", 0};
ModuleTableLog effect_log{"fighter 17's effect objects", 0};

// x at dx toward the owner's back and y at dy up, each in the owner's scale and truncated toward
// zero to whole pixels; the fractions and the depth the owner's.
void place_from_owner(Object* object, Fighter* owner, int32_t dx, int32_t dy) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    // The owner's whole place is taken first and the whole pixels are written over it afterwards;
    // the other way round the offsets would be lost. For an owner at x 200 facing right, dx 14 at
    // scale 1.5 becomes 21 and gives 179; facing left it gives 221.
    fighter_object_take_place(object, owner);
    const int32_t across = int32_t(float(dx) * p->scale[0]);
    o->whole_x = int16_t(p->x + (p->faces_right ? -across : across));
    o->whole_y = int16_t(p->y + int32_t(float(dy) * p->scale[1]));
}

// Kind 160's place and picture: the offset row by the owner's cue, y at dy x the scale (not
// added to the owner's y); hidden while the owner's frame carries cue bit 7, else it shows the
// object animation byte 12 of the owner's frame names.
void follow_owner_frame(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    const FollowPlace at = fighter_table_value(follow_places, p->frame_cue, &follow_log);
    const int32_t across = int32_t(float(at.dx) * p->scale[0]);
    o->whole_x = int16_t(p->x + (p->faces_right ? -across : across));
    o->whole_y = int16_t(int32_t(float(at.dy) * p->scale[1]));
    if (hit_frame_byte(owner, 3) & 0x80) {
        o->active = 0;
        // Forgetting the picture makes the next shown frame start its animation afresh, as it then
        // differs from the stored 0.
        o->picture_shown = 0;
        return;
    }
    o->active = 1;
    const uint8_t picture = hit_frame_byte(owner, 12);
    if (picture == o->picture_shown) {
        anim_step_object(object);
        return;
    }
    o->picture_shown = picture;
    fighter_object_animation(object, owner, picture);
}

void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // Read before fighter_object_start and written back for the trail alone. shot_trail has put
    // the shot's place and facing there, and the trail must stay where the shot was and not at the
    // owner.
    const uint8_t faces_right = o->faces_right;
    const uint32_t place_x = o->place_x, place_y = o->place_y;
    const int32_t depth = o->depth_fixed;
    fighter_object_start(object, owner, o->routine == TRAIL_KIND ? 0 : o->number, 1);
    // For kinds 160 to 162 the number is also the animation that was just started. Storing it lets
    // follow_owner_frame see that the picture is already running and step it instead of starting
    // it again.
    o->picture_shown = o->routine >= FOLLOW_KIND && o->routine <= START_KIND ? o->number : 0;
    o->active = 1;
    const uint8_t reach[] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
    switch (o->routine) {
    case FOLLOW_KIND:
        follow_owner_frame(object);
        return;
    case INTRO_KIND:
        place_from_owner(object, owner, 14, 97);
        return;
    case START_KIND:
        place_from_owner(object, owner, 25, 83);
        return;
    case TRAIL_KIND: // at the shot, with its facing
        o->faces_right = faces_right;
        o->place_x = place_x;
        o->place_y = place_y;
        o->depth_fixed = depth;
        return;
    case SPARK_KIND:
        place_from_owner(object, owner, o->effect_x, o->effect_y);
        return;
    default: // 159: at the owner
        return;
    }
}

// The substate is the index into effect_steps, so raising it makes the next run the freeing step.
// The object stays hidden in between.
void effect_done(ObjectView* o) {
    o->active = 0;
    ++o->substate;
}
void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    switch (o->routine) {
    case TAKE_OFF_KIND:
        // The pair goes when its animation ends, or earlier when the owner leaves levels (0, 7),
        // the state in which its special moves run.
        if (fighter_object_animation_ended(object) || !fighter_levels_are(owner, 0, 7)) {
            effect_done(o);
            return;
        }
        anim_step_object(object);
        // Only x follows the owner. y stays where it was made, so the effect remains at the
        // take-off height while the fighter rises.
        o->place_x = uint32_t(p->x_fixed);
        return;
    case FOLLOW_KIND:
        if (p->frame_cue & 0x80) {
            effect_done(o);
            return;
        }
        anim_step_object(object);
        follow_owner_frame(object);
        return;
    case START_KIND:
        if (!p->frame_mark) {
            effect_done(o);
            return;
        }
        place_from_owner(object, owner, 25, 83);
        anim_step_object(object);
        return;
    case SPARK_KIND:
        if (!fighter_object_animation_ended(object)) anim_step_object(object);
        // Tested again after the step, so the spark goes on the very frame its animation ends.
        if (fighter_object_animation_ended(object)) effect_done(o);
        return;
    default: // 161, 163: until the owner's animation ends
        if (!fighter_animation_ended(owner)) anim_step_object(object);
        if (fighter_animation_ended(owner)) effect_done(o);
        return;
    }
}
const ObjectStepTable effect_steps = {effect_init, effect_main, obj_step_free, obj_free};

// What an object takes from its owner every frame: the draw mode, the colour words and the
// scale, doubled when asked (the draw group and order stay).
void take_colours(Object* object, Fighter* owner, int doubled) {
    ObjectView* o = view(object);
    // fighter_object_follow also writes the draw group and order, so both are kept aside and put
    // back.
    const uint8_t group = o->draw_group;
    const int8_t order = o->draw_order;
    fighter_object_follow(object, owner, FighterObjectLook{0, 0, 0});
    o->draw_group = group;
    o->draw_order = order;
    if (!doubled) return;
    // Doubling every frame does not build up, because the call above has just set the scale to the
    // owner's again.
    o->scale[0] *= 2.0f;
    o->scale[1] *= 2.0f;
}
// An effect's look: the colours, its scale doubled but for the trail's, and, drawn with the
// owner (layer 0 just behind, 1 just in front), the owner's draw group and order.
void effect_look(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    take_colours(object, owner, o->routine != TRAIL_KIND);
    if (o->drawn_with > 1) return;
    o->draw_group = fv(owner)->draw_group;
    o->draw_order = int8_t(fv(owner)->draw_order + (o->drawn_with == 1 ? 1 : -1));
}

void fighter17_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // The look is taken before the tests for a flash or a freeze, so colours and scale still
    // follow the owner while the object's own steps stand still.
    effect_look(object, owner);
    if (fighter_flash_holds(owner)) return;
    if (view(object)->routine == TAKE_OFF_KIND && fv(owner)->hold_freeze) return;
    obj_run_step_table(&effect_steps, object, &effect_log);
}

// ---------------------------------------------------------------- shots (kinds 165-168)

const uint32_t shot_kinds[] = {SHOT_KIND, SUPER_SHOT_KIND}; // by fighter17_shoot's index
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};  // kind 165 by strength
// All three levels fly at 3.0 for a life of 15 frames, about 45 pixels from the starting place,
// before super_shot_end leaves something there. The level changes what follows and not the flight.
const int32_t super_shot_speeds[] = {0x30000, 0x30000, 0x30000};
const int16_t super_shot_lives[] = {15, 15, 15};
const int16_t catch_times[] = {3, 4, 5}; // the held opponent's action_timer_2 by level
ModuleTableLog shot_index_log{"fighter 17's shot kinds", 0};
ModuleTableLog shot_log{"fighter 17's shots", 0};
ModuleTableLog catch_log{"fighter 17's catch times", 0};
ModuleTableLog catch_stage_log{"fighter 17's catching shot stages", 0};
ModuleTableLog shot_strength_log{"fighter 17's shot strengths", 0};

uint32_t shot_level(Fighter* shot) {
    return fighter_strength_index(shot, &shot_strength_log);
}

void shot_launch(Fighter* shot, Fighter* owner, const int32_t (&speeds)[3], int16_t life) {
    FighterView* s = fv(shot);
    // The owner's facing is used because the shot has not taken its look yet; that comes two calls
    // further on.
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right, speeds[shot_level(shot)]);
    s->speed_y = 0;
    fighter_shot_place(shot, owner, 48.0f, 0.0f);
    fighter_shot_take_look(shot, owner);
    s->action_timer = life;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}

// The trail object at a cue of the shot's animation, at the shot and with its facing.
void shot_trail(Fighter* shot) {
    FighterView* s = fv(shot);
    if (!s->frame_cue) return;
    // The cue is spent before the owner and the free record are tested, so a trail that can't be
    // made is left out and not tried again on the next frame.
    s->frame_cue = 0;
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return;
    Object* trail = fighter_object_spawn(owner, TRAIL_KIND, 0);
    if (!trail) return;
    ObjectView* t = view(trail);
    // The two records give the place different types. Copying the bytes keeps the bits, fraction
    // and sign included.
    memcpy(&t->place_x, &s->x_fixed, sizeof t->place_x);
    memcpy(&t->place_y, &s->y_fixed, sizeof t->place_y);
    t->depth_fixed = s->depth_fixed;
    t->faces_right = s->faces_right;
    t->count = 0;
    t->drawn_with = 0;
}

// Off the visible stage it ends at once; its life ends it on the frame it was already 0 or below;
// in every frame it steps, leaves a trail at a cue and moves on.
void shot_fly(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    // While the hit freeze holds, nothing below runs: the life does not count down and the shot
    // does not move. Otherwise the trail is made before x changes, so it appears where the shot
    // stood in this frame.
    if (hit_hold_freeze_tick(shot)) return;
    fighter_shot_count_life(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    shot_trail(shot);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 0);
    // The shots' animations by number: 0 to 2 for the projectile by strength, 3 for the super's, 4
    // and 6 for the catching shot, 5 while that one holds the opponent.
    fighter_shot_animation(shot, owner, shot_level(shot));
    shot_launch(shot, owner, shot_speeds, 180);
}
void shot_end(Object* object) {
    fighter_shot_end_vanishing(object, 7, &shot_log);
}
const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_fly>, shot_end,
                                    obj_step_free_shot};

void super_shot_init(Fighter* shot, Fighter* owner) {
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, 3);
    shot_launch(shot, owner, super_shot_speeds,
                fighter_table_value(super_shot_lives, fv(shot)->attack_strength, &shot_strength_log));
}
// A shot record taken for the emitter, at this shot's place, with its strength and facing.
void spawn_emitter(Fighter* shot, Fighter* owner) {
    Fighter* emitter = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
    // With no record free, levels 1 and 2 simply end without catching shots. No count has to be
    // given back, because the super's shot was not counted at these levels.
    if (!emitter) return;
    FighterView* e = fv(emitter);
    const FighterView* s = fv(shot);
    // The record comes bare from the allocator, so whatever the later steps read must be set here.
    // The routine decides which kind runs; strength, sides and facing come from the shot and not
    // from the owner, who may have turned or started another move by now.
    e->routine = EMITTER_KIND;
    e->parent = owner;
    e->character = fv(owner)->character;
    e->object_side = s->object_side;
    shot_count(emitter) = 0;
    e->owner_side = s->owner_side;
    e->current_ratio_extra = s->current_ratio_extra;
    e->x_fixed = s->x_fixed;
    e->y_fixed = s->y_fixed;
    e->depth_fixed = s->depth_fixed;
    e->attack_strength = s->attack_strength;
    e->custom_combo_time = s->custom_combo_time;
    e->kind_kept = s->kind_kept;
    e->faces_right = s->faces_right;
    e->number = 0;
    e->collides = 1;
    e->draw_group = 2;
}
// Its end leaves a catching shot (level 0) or the emitter (levels 1 and 2) at its place. A level-0
// shot is counted until its catching shot ends; with no record free for that catching shot the
// count is given back here.
void super_shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // The step is raised before anything can return, so this end runs once and a second catching
    // shot or emitter can't be made.
    ++s->state[0];
    s->active = 0;
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return;
    if (shot_level(shot) == 0) {
        if (!fighter17_catch_shot(shot, 0)) fighter_shot_release(shot);
        return;
    }
    spawn_emitter(shot, owner);
}
const ObjectStepTable super_shot_steps = {fighter_shot_init_step<super_shot_init>,
                                          fighter_shot_step<shot_fly>, super_shot_end, obj_step_free_shot};

void catch_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    hit_select_box_set_row(shot, 0);
    // The number picks one of two pictures. The emitter alternates between 1 and 0, so
    // neighbouring shots of its row look different.
    fighter_shot_animation(shot, owner, s->number ? 6 : 4);
    // Taking the owner's look also writes the facing. The one copied from the earlier shot is kept
    // aside and put back.
    const uint8_t faces_right = s->faces_right;
    fighter_shot_take_look(shot, owner);
    s->faces_right = faces_right;
    s->speed_x = s->speed_y = 0;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
    // The attack counts as spent while the opponent carries the mark and becomes usable again when
    // it is gone. catch_main refreshes this each frame, so a shot already standing reacts to what
    // another one did.
    s->attack_spent = opponent(owner)->juggle_reset_mark ? 1 : 0;
}
void catch_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    s->attack_spent = opponent(owner)->juggle_reset_mark ? 1 : 0;
    if (fighter_animation_ended(shot)) fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// Its end: an opponent caught in the shot's reaction (9, 0x25) is held, one at a time, for the
// level's time; the shot lets go when the reaction ends. The count is given back as it ends.
void catch_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return;
    FighterView* p = fv(owner);
    FighterView* o = opponent(owner);
    switch (s->state[1]) {
    case 0:
        if (!fighter_animation_ended(shot)) break;
        if (o->reaction_type == 9 && o->hit_reaction == 0x25 && !p->fighter17_caught) {
            // The flag lies in the owner's record, so all catching shots see it, and only the shot
            // that set it goes on to stage 1 and clears it there. The opponent's timer gets 3, 4
            // or 5 by level, and the shot jumps to the opponent's x.
            p->fighter17_caught = 1;
            o->action_timer_2 = fighter_table_value(catch_times, s->attack_strength, &catch_log);
            s->state[1] = 1;
            s->x_fixed = o->x_fixed;
            s->draw_group = 5;
            fighter_shot_animation(shot, owner, 5);
        } else {
            ++s->state[0];
            s->state[1] = 0;
            fighter_shot_release(shot);
        }
        break;
    case 1:
        // The hold lasts only while all three conditions stand. Any other reaction lets go at
        // once, clears the flag so that another shot may catch, and gives the count back; until
        // then the shot keeps to the opponent's x.
        if (o->reaction_extra == 0 && o->hit_reaction == 0x25 && o->juggle_reset_mark) {
            s->x_fixed = o->x_fixed;
            break;
        }
        ++s->state[0];
        s->state[1] = 0;
        p->fighter17_caught = 0;
        fighter_shot_release(shot);
        return;
    default:
        fighter_table_index_refused(&catch_stage_log, s->state[1], 2, "nothing runs");
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
const ObjectStepTable catch_steps = {fighter_shot_init_step<catch_init>, fighter_shot_step<catch_main>,
                                     catch_end, obj_step_free_shot};

void emitter_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // A timer of 1 falls to 0 on the first call of emitter_main, so the first catching shot
    // appears there and not 10 frames later.
    s->action_timer_2 = 1;
    s->action_timer = shot_level(shot) == 1 ? 4 : 8;
    s->draw_mark = 1;
    // The speed is 4.5 pixels a frame with 10 frames between shots, so the catching shots stand 45
    // pixels apart. The record's own facing is used, as the owner may have turned since.
    s->speed_x = fighter_toward_facing(s->faces_right, 0x48000);
    s->palette_slot = fv(owner)->palette_slot;
    s->active = 0;
    const uint8_t reach[] = {0x10, 0x10, 0x20, 0x20};
    memcpy(s->view_reach, reach, sizeof reach);
    s->blend_source = 4;
    s->blend_destination = 5;
}
// Unseen, it moves on and sets off a catching shot a frame after it starts and every 10 frames
// after, 4 at level 1 and 8 at level 2, each counted as made.
void emitter_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (s->animation_flags & 0x80) {
        ++s->state[0];
    } else if (--s->action_timer_2 <= 0) {
        // The counter is lowered before the shot is made and its lowest bit is the number. Level 1
        // goes 4 to 3, 2, 1, 0 and makes numbers 1, 0, 1, 0. At 0 the step is raised, yet the last
        // shot is still made below.
        if (--s->action_timer <= 0) {
            s->action_timer = 0;
            ++s->state[0];
        }
        // Counted only when a record was given, because catch_end gives one count back for each
        // catching shot that was made.
        if (fighter17_catch_shot(shot, uint8_t(s->action_timer & 1)))
            fv(owner)->projectiles = count_up(fv(owner)->projectiles);
        s->action_timer_2 = 10;
    }
    // The move comes after the shot, so the first one stands exactly where the super's shot ended.
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}
const ObjectStepTable emitter_steps = {fighter_shot_init_step<emitter_init>, fighter_shot_step<emitter_main>,
                                       obj_next_level, obj_step_free_shot};

void fighter17_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    // This has to stay first: the emitter's case passes the owner on without testing it.
    if (fighter_shot_owner_gone(shot)) return;
    switch (fv(shot)->routine) {
    case SHOT_KIND:
        obj_run_step_table(&shot_steps, object, &shot_log);
        return;
    case SUPER_SHOT_KIND:
        obj_run_step_table(&super_shot_steps, object, &shot_log);
        return;
    case CATCH_KIND:
        obj_run_step_table(&catch_steps, object, &shot_log);
        return;
    default: // the emitter: the owner's look, held during either fighter's flash
        take_colours(object, fighter_shot_owner(shot), 0);
        if (fighter_super_flash_active()) return;
        obj_run_step_table(&emitter_steps, object, &shot_log);
        return;
    }
}

const FighterModuleKind kinds[] = {{TAKE_OFF_KIND, fighter17_effect}, {FOLLOW_KIND, fighter17_effect},
                                   {INTRO_KIND, fighter17_effect},    {START_KIND, fighter17_effect},
                                   {TRAIL_KIND, fighter17_effect},    {SPARK_KIND, fighter17_effect},
                                   {SHOT_KIND, fighter17_shot},       {SUPER_SHOT_KIND, fighter17_shot},
                                   {CATCH_KIND, fighter17_shot},      {EMITTER_KIND, fighter17_shot}};

} // namespace

// ---------------------------------------------------------------- shared steps

const Fighter17Data fighter17_data = {
    {32, 44, 66},
    {48, 48, 52},
    {{0x10000, 0x50000}, {0x18000, 0x70000}, {0x20000, 0x90000}},
    {{0x60000, -0x3000}, {0x78000, -0x3C00}, {0x90000, -0x4800}},
    {0x58000, 0x64000, 0x70000},
    {32, 48, 64},
    80,
};

const Fighter17Data& fighter17_data_of(Fighter* fighter) {
    // Only character 31 has a record of its own. Steps that fighter 31 shares must read their
    // numbers through this function; reading fighter17_data directly would give fighter 31 the
    // wrong ones.
    return fv(fighter)->character == 31 ? fighter31_data : fighter17_data;
}

void fighter17_land_step(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    // Only y moves, so the fighter comes down straight from where the forward speed ran out.
    // Landing is tested after the move, so the frame that reaches the floor is already the landing
    // frame.
    fighter_move_y(fighter);
    anim_step_fighter(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_land_on_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, animation);
}

void fighter17_taunt_start(Fighter* fighter) {
    fighter_start_taunt(fighter, 9);
}

const FighterRoutine fighter17_rise_steps[5] = {rise_start, rise_take_off, rise_glide, rise_land,
                                                fighter_step_then_stand};
const FighterRoutine fighter17_shot_steps[3] = {shot_start, shot_release, fighter_step_then_stand};
// The steps jump by position: go to 6 recovers, 7 is the last part of the finish and 8 stands.
// Putting in or taking out an entry means changing those numbers in the steps above.
const FighterRoutine fighter17_grab_super_steps[9] = {
    grab_super_start,  grab_super_flash,   grab_super_flash_end, grab_super_rush,        grab_super_hold,
    grab_super_finish, grab_super_recover, grab_super_last,      fighter_step_then_stand};

void fighter17_rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // The slides set only the x speeds, so vertical motion left from before is cleared here.
    f->speed_y = f->accel_y = 0;
    f->fighter17_next = f->fighter17_tallies = f->fighter17_stage = 0;
    fighter_meter_gain(fighter, 4);
    // The low four bits of the script value are the plan: 0x12 gives 2, which runs all three
    // parts. rush_follow reads it at the marks and nothing in the rush counts it down.
    if (f->computer) f->wait_timer = int16_t(f->computer_script_value & 0x0F);
    anim_set_fighter(fighter, 2, 12 + strength(fighter));
}
void fighter17_rush_first(Fighter* fighter) {
    rush_part(fighter, 0, 15);
}
void fighter17_rush_second(Fighter* fighter) {
    rush_part(fighter, 1, 18);
}
void fighter17_rush_leap(Fighter* fighter) {
    fighter_run_table(leap_stages, fv(fighter)->fighter17_stage, &leap_stage_log, fighter);
}

void fighter17_run_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    go(fighter, 1);
    f->action_timer = fighter17_data_of(fighter).run_times[s];
    // Only the x motion is new; the vertical speed and acceleration are passed back as they were.
    // The speed is 6.0 and the times are 32, 48 and 64 by strength in fighter 17's record.
    fighter_set_motion(fighter, {0x60000, 0, f->speed_y, f->accel_y});
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 24 + s);
}
void fighter17_run_begin(Fighter* fighter) {
    // The chase begins with the first frame without a cue; until then the fighter stays in place
    // and the run's time does not count.
    if (fv(fighter)->frame_cue == 0) next(fighter);
    anim_step_fighter(fighter);
}
// The run catches the opponent within 64 whole pixels before its time is out.
void fighter17_run_chase(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    // The difference is made in 32 bits so that two 16-bit places can't overflow it. Distances
    // from -63 to 63 catch, on either side, so an opponent just run past is caught as well.
    const int32_t apart = int32_t(f->x) - int32_t(opponent(fighter)->x);
    if (apart > -64 && apart < 64) {
        go(fighter, 4);
        anim_set_fighter(fighter, 2, 30 + strength(fighter));
        return;
    }
    // The catch is tested first, so it still works on the last frame. The run goes on while the
    // lowered timer is 0 or more: a time of 32 gives 33 calls.
    if (--f->action_timer >= 0) return;
    go(fighter, 3);
    anim_set_fighter(fighter, 2, 27 + strength(fighter));
}
void fighter17_run_catch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->connected) {
        // A connection with bit 7 set holds nobody and only plays out animation 33 plus the
        // strength. Any other one starts the hold and goes to the grab at step 6.
        if (f->connected & 0x80) {
            go(fighter, 5);
            anim_set_fighter(fighter, 2, 33 + strength(fighter));
        } else {
            go(fighter, 6);
            anim_set_fighter(fighter, 2, 36 + strength(fighter));
            throw_hold_start(fighter, fighter_other(fighter));
        }
        return;
    }
    if (fighter_animation_ended(fighter))
        fighter_return_to_stand(fighter);
    else
        anim_step_fighter(fighter);
}
void fighter17_run_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    stage_shake(1);
    fighter17_spark(fighter, 0, -82, 7);
    effect_impact_pair(fighter, -85, 0);
    // The entry is a base from the running fighter's record plus the strength: 80, 81 or 82 for
    // fighter 17.
    throw_grab(fighter, fighter17_data_of(fighter).run_grab_entry + strength(fighter));
}
void fighter17_run_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        fighter17_spark(fighter, 0, -111, 25);
    } else if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter17_spark(fighter, 0, -47, 41);
    }
}

namespace {
const FighterRoutine move4[] = {fighter17_rush_start, fighter17_rush_first, fighter17_rush_second,
                                fighter17_rush_leap};
// The positions are the numbers given to go in the run's steps: 3 is the run that timed out, 4 the
// catch, 5 the connection without a hold, 6 and 7 the grab and its finish.
const FighterRoutine move5[] = {fighter17_run_start,     fighter17_run_begin, fighter17_run_chase,
                                fighter_step_then_stand, fighter17_run_catch, fighter_step_then_stand,
                                fighter17_run_grab,      fighter17_run_finish};
// The position is Fighter.move_number. It must agree with the numbers given in
// fighter17_command_check and with the test for moves 3, 5 and 6 in fighter17_special_steps.
const FighterMove moves[] = {fighter_move(fighter17_rise_steps),
                             fighter_move(fighter17_shot_steps),
                             fighter_move(move2),
                             fighter_move(move3),
                             fighter_move(move4),
                             fighter_move(move5),
                             fighter_move(fighter17_grab_super_steps),
                             fighter_move(move7),
                             fighter_move(move8)};
} // namespace

// ---------------------------------------------------------------- objects

Object* fighter17_spawn_effect(Fighter* fighter, uint32_t kind, uint8_t number, uint8_t drawn_with) {
    Object* object = fighter_object_spawn(fighter, kind, number);
    if (!object) return nullptr;
    view(object)->count = 0;
    view(object)->drawn_with = drawn_with;
    return object;
}

void fighter17_effect_burst(Fighter* fighter, uint8_t type) {
    switch (type) {
    case 0:
        // The take-off is a pair around the fighter: number 1 is drawn just behind it and number 2
        // just in front.
        fighter17_spawn_effect(fighter, TAKE_OFF_KIND, 1, 0);
        fighter17_spawn_effect(fighter, TAKE_OFF_KIND, 2, 1);
        return;
    case 1:
        fighter17_spawn_effect(fighter, FOLLOW_KIND, 5, 0);
        return;
    case 2:
        fighter17_spawn_effect(fighter, INTRO_KIND, 4, 0);
        return;
    case 3:
        fighter17_spawn_effect(fighter, START_KIND, 6, 0);
        return;
    default:
        return;
    }
}

Object* fighter17_spark(Fighter* fighter, uint8_t drawn_with, int16_t dx, int16_t dy) {
    // Only 0 and 1 are accepted, since effect_look would leave any higher value in its own draw
    // group, away from the fighter.
    if (drawn_with > 1) return nullptr;
    Object* object = fighter17_spawn_effect(fighter, SPARK_KIND, 3, drawn_with);
    if (!object) return nullptr;
    view(object)->effect_x = dx;
    view(object)->effect_y = dy;
    return object;
}

Fighter* fighter17_shoot(Fighter* fighter, uint8_t index) {
    const uint32_t kind = fighter_table_value(shot_kinds, index, &shot_index_log);
    // The shot is made without raising the owner's count. The caller decides that, because the
    // super's shot is counted at level 0 only.
    Fighter* shot = fighter_shot_spawn_uncounted(fighter, kind, index);
    if (shot) shot_count(shot) = 0;
    return shot;
}

Fighter* fighter17_catch_shot(Fighter* shot, uint8_t number) {
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return nullptr;
    const FighterView* s = fv(shot);
    FighterShotOptions options;
    // Not counted here, as the callers differ: super_shot_end passes on the count of the shot that
    // ends, while emitter_main adds one.
    options.counted = 0;
    options.draw_group = s->draw_group;
    Fighter* caught = fighter_shot_spawn_with(owner, CATCH_KIND, number, options);
    if (!caught) return nullptr;
    FighterView* c = fv(caught);
    // These values come from the ending shot or the emitter and are written after the spawn, so
    // they stand over what the owner would give. The catching shot keeps the strength and sides of
    // the super that made it.
    c->character = s->character;
    c->object_side = s->object_side;
    shot_count(caught) = shot_count(shot);
    c->attack_strength = s->attack_strength;
    c->owner_side = s->owner_side;
    c->current_ratio_extra = s->current_ratio_extra;
    c->custom_combo_time = s->custom_combo_time;
    c->x_fixed = s->x_fixed;
    c->y_fixed = s->y_fixed;
    c->depth_fixed = s->depth_fixed;
    c->faces_right = s->faces_right;
    return caught;
}

// ---------------------------------------------------------------- the slots

void fighter17_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter_attach_parts_kind157(fighter);
}

int fighter17_rush_command(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_input(fighter, 4);
    // While the rush runs, the command starts nothing. It asks for the next part, which
    // rush_follow takes at its mark, and may change the strength. The input is cleared so that one
    // entry counts once, and the result is 0, so the check goes on to the later moves.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 4) {
        record->by_facing = 1;
        if (!cmd_match(fighter, record, rush_command)) return 0;
        f->fighter17_tallies = count_up(f->fighter17_tallies);
        f->fighter17_next = 1;
        cmd_take_punch_strength(fighter, record);
        cmd_clear_input(record);
        return 0;
    }
    // The match comes first in the test, so the command is still followed on frames where no
    // special may start.
    if (!cmd_match(fighter, record, rush_command) || !fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = 4;
    f->attacking = 1;
    cmd_take_punch_strength(fighter, record);
    cmd_clear_input(record);
    return 1;
}

void fighter17_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order is the priority, since longer commands contain shorter ones. The grab super
    // contains the projectile's down, down-forward, forward, and the projectile super contains the
    // rush's directions; tested later, the supers could lose their input to the specials.
    if (cmd_check_super(fighter, 6, grab_super_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 7, shot_super_command, 1, cmd_take_punch_level)) return;
    CommandInput* grab = fighter_move_input(fighter, 3);
    if (cmd_match(fighter, grab, grab_command) && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 3;
        cmd_take_punch_strength(fighter, grab);
        return;
    }
    if (cmd_check_special(fighter, 5, run_command, 0, cmd_take_kick_strength)) return;
    // The rise stands before the projectile because forward, down, down-forward, forward with a
    // punch holds both commands; in this order the rise comes out.
    if (cmd_check_special(fighter, 0, rise_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, shot_command, 1, cmd_take_punch_strength)) return;
    if (fighter17_rush_command(fighter)) return;
    if (cmd_check_taunt(fighter, 2)) return;
    cmd_check_counter_attack(fighter, 8);
}

void fighter17_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

void fighter17_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // The direction must be back alone. With down-back or up-back the light kick stays the jump's
    // ordinary one.
    if (f->attack_is_kick && f->attack_strength == 0 && (f->held_for_moves & DIRECTIONS) == BACK) {
        fighter_start_attack(fighter, 30);
        return;
    }
    fighter_start_normal_attack(fighter);
}

int fighter17_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter17_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
    const uint16_t move = fv(fighter)->move_number;
    // These are the moves that hold the opponent: command grab, running grab and grab super. The
    // victim is placed after the step so that it matches the frame the step has just shown.
    if (move == 3 || move == 5 || move == 6) throw_place_victim(fighter);
}

void fighter17_throw_steps(Fighter* fighter) {
    fighter_run_table(throw_steps, fv(fighter)->state[3], &throw_steps_log, fighter);
    // On frames with cue 2 the roles turn round and the thrower is placed instead of the victim.
    // The cue is read after the step, so it belongs to the new frame.
    if (fv(fighter)->frame_cue == 2)
        throw_place_thrower(fighter);
    else
        throw_place_victim(fighter);
}

void fighter17_intro_pose(Fighter* fighter) {
    // Read before the step runs, as the step itself may raise it. The three tables have different
    // lengths, so the opponent's character must not change during the intro.
    const uint8_t r3 = fv(fighter)->state[3];
    switch (opponent(fighter)->character) {
    case 16:
        fighter_run_table(intro_against_16, r3, &intro_log, fighter);
        return;
    case 10:
        fighter_run_table(intro_against_10, r3, &intro_log, fighter);
        return;
    default:
        fighter_run_table(intro_plain, r3, &intro_log, fighter);
        return;
    }
}

void fighter17_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter17_descriptor =
    FIGHTER_DESCRIPTOR(17, fighter17_setup, fighter17_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter17_module = fighter_module(17, &fighter17_descriptor, kinds);
