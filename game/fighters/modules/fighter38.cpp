// Fighter 38: a fighter of crystal shots. Six specials (a shot, a rising attack on the ground or
// in the air, a jump into a ground-slam shot, an air dive, a command grab, a dash through the
// opponent), three supers (move 6 swings two shots around it, kept in Fighter.crystal_bits;
// move 7, entered inside move 6, fires one charged shot; move 8 dives again and again from the
// air), the taunt and the guard counter; a lunging kick, its follow-up from the close medium
// punch and a dive kick. Kind 259 is its fourteen effects, kind 260 its five shots.
#include "game/fighters/modules/fighter38.h"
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
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// HELD_CUE is written by fighter38_flash_hold into the fighter's frame_cue and read back by
// charge_held, so the two must agree on it. The shot stays fixed to the fighter while the cue
// still has this value and is let go on the first update that finds another one.
enum : uint32_t {
    EFFECT_KIND = 259,
    SHOT_KIND = 260,
    HELD_CUE = 119, // move 7's charge frame once its shot is made: the shot stays while it lasts
    VIEW_REACH = 0x20201010,
    SWING_REACH = 0x40401010,
};

ModuleTableLog strength_log{"fighter 38's strengths", 0};
ModuleTableLog shot_strength_log{"fighter 38's shot strengths", 0};

uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// The level of a super (Fighter.attack_strength), 2 the top one.
int top_level(Fighter* fighter) {
    return strength_of(fighter) == 2;
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// Takes a speed written with "ahead" as positive and gives the signed x speed for the side the
// fighter faces: 0xA0000, ten pixels a frame in 16.16, becomes -0xA0000 when it faces left. A
// negative argument means backward, as in air_throw_grab and dash_run.
int32_t forward(Fighter* fighter, int32_t speed) {
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}

// ---------------------------------------------------------------- command data and tables

// Move 6: forward, down-forward, down, down-back, back, down-forward, down, down-back, back +
// any punch.
const uint16_t swing_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
// Move 8: down, down-forward, forward, down, down-forward + any kick.
const uint16_t dive_super_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                       KICKS};
// Moves 0 and 7: down, down-back, back + any punch.
const uint16_t quarter_back_punch[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// Move 1: forward, down, down-forward + any punch.
const uint16_t rising_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// Move 5: down, down-forward, forward + any kick.
const uint16_t quarter_forward_kick[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
// Move 2: forward, down-forward, down, down-back, back + any kick.
const uint16_t half_back_kick[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Move 4: back, down-back, down, down-forward + any punch.
const uint16_t half_forward_punch[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// Move 3: down, down-back, back + any kick.
const uint16_t quarter_back_kick[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};

// The distance from which the far version of a standing normal is used, by strength. The
// comparison in stand_choice is "at or past", so a medium punch at distance 43 is the close one
// and at 44 the far one.
const uint8_t stand_punch_far[] = {32, 44, 54};
const uint8_t stand_kick_far[] = {48, 48, 52};
// The lunging kick's step by frame mark (attack 30).
const int32_t lunge_steps[] = {0, 0x180000, 0x80000, 0};
ModuleTableLog lunge_log{"fighter 38's lunge steps", 0};
// Each of these tables is indexed by the strength 0-2. The rise and dive speeds are y and x speeds
// in 16.16 (5, 6 and 7 pixels a frame for the rise), while the hit tables are budgets that the
// steps keep in Fighter.action_timer and spend one connection at a time.
const int32_t rise_speeds[] = {0x50000, 0x60000, 0x70000};
const int16_t rise_hits[] = {2, 5, 7};
const int32_t dive_speeds[] = {0x30000, 0x50000, 0x70000};
const int16_t dive_hits[] = {2, 3, 3};
// Frames of running at the ten pixels a frame set in dash_on_cue, so the three strengths cover at
// most about 120, 240 and 360 pixels before the timer ends the run.
const int16_t dash_frames[] = {12, 24, 36};
const uint8_t win_poses[] = {0, 1, 2, 3, 4, 5};
ModuleTableLog win_log{"fighter 38's win poses", 0};

// Shot 0's speed by strength; shot 4's second flight by the follow-up's level.
const int32_t shot0_speeds[] = {0x30000, 0x40000, 0x50000};
// charge_turn reads just speed_x and speed_y from these rows, indexed by the follow-up's level.
// From the ground, level 0 flies on level at 5 pixels a frame, level 1 climbs at 4 across and 4
// up, and level 2 climbs more steeply at 3 across and 5 up.
const FighterMotion ground_launches[] = {
    {0x50000, 0, 0, 0}, {0x40000, 0, 0x40000, 0}, {0x30000, 0, 0x50000, 0}};
// The same for a shot made in the air: 5 pixels across at each level, and half a pixel, one pixel
// or one and a half pixels up. The shot comes down first, so this turn makes it skim away just
// above the floor.
const FighterMotion air_launches[] = {
    {0x50000, 0, 0x8000, 0}, {0x50000, 0, 0x10000, 0}, {0x50000, 0, 0x18000, 0}};

// Places by the fighter's frame mark: dx, dy.
struct Place {
    // dx counts pixels behind the owner, so a negative dx lies ahead of it, and dy counts pixels
    // up. With a dx of -76 the place is 76 pixels to the right of an owner that faces right and 76
    // to the left of one that faces left.
    int16_t dx, dy;
};
const Place rise_places[] = {{0, 0},   {-18, 54}, {-20, 78}, {20, 82},
                             {18, 86}, {-2, 90},  {-76, 54}, {-54, 54}};
const Place throw_places[] = {{-66, 66}, {-50, 61}, {-37, 73}, {-15, 81}, {29, 85}, {67, 48}};
const Place charge_places[] = {{0, 128}, {-8, 104}, {-48, 52}, {0, 136}, {-4, 114}, {-40, 82}};
ModuleTableLog rise_places_log{"fighter 38's jump effect places", 0};
ModuleTableLog throw_places_log{"fighter 38's throw effect places", 0};
ModuleTableLog charge_places_log{"fighter 38's charged shot places", 0};

// The table's length is deduced from the array itself, so a table can grow without a second number
// to keep in step. The mark is read but not cleared here, which lets effect 1 and the charged shot
// look it up again on each of their updates and follow the pose.
template <uint32_t N> Place place_by_mark(const Place (&table)[N], Fighter* owner, ModuleTableLog* log) {
    return fighter_table_value(table, uint8_t(fv(owner)->frame_mark), log);
}

// ---------------------------------------------------------------- normals

template <int KICK> void stand_choice(Fighter* fighter) {
    // KICK picks the button family. The step is moved on first, so an ordinary normal continues at
    // step 1, fighter_attack_step; the two cases that need their own step replace that with
    // go(fighter, 2), which is punch_follow_up in the punch table and lunge_step in the kick
    // table.
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    // The strength indexes the three-entry distance tables below, so a larger value must leave
    // before it is used. The step has already moved on by then, but no attack is started.
    if (s > 2) return;
    if (KICK && s == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        fighter_start_attack(fighter, 30);
        return;
    }
    // Attack numbers come in pairs, close then far, with punches at 0-5 and kicks at 6-11. A heavy
    // punch at distance 60 gives 2 * 2 + 1 = 5, and a medium kick at distance 40 gives 6 + 2 + 0 =
    // 8.
    const uint8_t far = KICK ? stand_kick_far[s] : stand_punch_far[s];
    const uint32_t attack = (KICK ? 6u : 0u) + 2u * s + (f->distance >= far ? 1u : 0u);
    if (attack == 2) go(fighter, 2); // the close medium punch and its follow-up
    fighter_start_attack(fighter, attack);
}

// The close medium punch: a human's connected punch follows up into the lunging kick on a medium
// kick with forward alone held, on a frame with a mark.
void punch_follow_up(Fighter* fighter) {
    // The ended test comes before the follow-up test, so a press on the frame the animation runs
    // out is too late and the fighter simply stands.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The held directions are compared as a whole and not bit by bit, so down-forward does not
    // count as forward. The frame mark limits the follow-up to the frames of the punch that carry
    // one.
    if (!(fighter_connected_press(fighter) & MEDIUM_KICK) || f->frame_mark == 0 ||
        (fighter_held(fighter) & DIRECTIONS) != FORWARD)
        return;
    anim_set_fighter(fighter, 3, 30);
    // The punch's connection is cleared so that it isn't taken for one made by the kick. With
    // attack_is_kick set, step 2 belongs to the standing kick table, where it is lunge_step, so
    // the flag and the step have to change together.
    f->connected = 0;
    f->attack_is_kick = 1;
    go(fighter, 2);
}

// The lunge (attack 30): x by the step of the frame's mark.
void lunge_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // Mark 1 gives a step of 24 pixels and mark 2 one of 8, while marks 0 and 3 give none.
    // Clearing the mark afterwards makes each marked frame push once: while the same frame is
    // still shown the next update reads mark 0 and gets speed 0.
    f->speed_x = forward(fighter, fighter_table_value(lunge_steps, uint8_t(f->frame_mark), &lunge_log));
    f->frame_mark = 0;
    fighter_move_x(fighter);
}

// The dive kick on its way down. Movement and the landing test run first, but a connection is
// looked at before the landing, so a kick that hits on the very frame it reaches the floor bounces
// and does not land.
void dive_kick_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const int landed = fighter_move_and_land_test(fighter);
    if (f->connected) {
        f->connected = 0;
        // Speed and acceleration are both turned round, so the fighter springs back along the way
        // it came, with 8 pixels a frame upward. The timer of 8 is the length of dive_kick_bounce
        // in updates.
        f->speed_x = -f->speed_x;
        f->accel_x = -f->accel_x;
        go(fighter, 1);
        f->action_timer = 8;
        f->direction = 0xFF; // -1: no second dive kick in this jump
        f->speed_y = 0x80000;
        anim_set_fighter(fighter, 3, 32);
        return;
    }
    if (!landed) return;
    fighter_enter_landing(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

// Runs the bounce for the eight updates set by dive_kick_fall, with no landing test of its own,
// then hands the fighter over to another state through its four levels. The timer is decreased
// before the test, so the eighth call is the one that leaves.
void dive_kick_bounce(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (--f->action_timer > 0) return;
    fighter_set_levels(fighter, 1, 0, 3, 1);
}

// Run by state[3], which fighter38_jump_attack_start sets to 0 through fighter_set_levels when it
// starts attack 31. The first entry changes to the second when the kick connects.
const FighterRoutine dive_kick_steps[] = {dive_kick_fall, dive_kick_bounce};
ModuleTableLog dive_kick_log{"fighter 38's dive kick", 0};
void dive_kick(Fighter* fighter) {
    fighter_run_table(dive_kick_steps, fv(fighter)->state[3], &dive_kick_log, fighter);
}

// Step 0 chooses the attack, step 1 plays an ordinary one, and step 2 is the special case that
// stand_choice and punch_follow_up reach by number. Reordering a row would break those go(fighter,
// 2) calls.
const FighterRoutine stand_punch_steps[] = {stand_choice<0>, fighter_attack_step, punch_follow_up};
const FighterRoutine stand_kick_steps[] = {stand_choice<1>, fighter_attack_step, lunge_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), dive_kick};
ModuleTableLog ground_log{"fighter 38's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the shot

void shot_on_cue(Fighter* fighter) {
    // The shot is made before effect 11, because the effect's init looks for the shot to follow in
    // Fighter.projectile. The cue is taken and the step moved on in the same call, so one throw of
    // the move makes one shot.
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    next(fighter);
    fighter38_spawn_shot(fighter, 0);
    fighter38_spawn_effect(fighter, 11, 0);
}

const FighterRoutine shot_steps[] = {fighter_start_special_step<6, &strength_log>, shot_on_cue,
                                     fighter_step_then_stand};

// ---------------------------------------------------------------- moves 1 and 10: the rising attack

// A connection counts a hit; the last spends the attack.
void count_rise_hit(Fighter* fighter) {
    // Here action_timer holds hits left and not frames. With the light rise's budget of 2 the
    // first connection leaves 1 and the second leaves 0 and sets attack_spent. connected is
    // cleared so that one connection is counted once, even though several steps in a row call
    // this.
    FighterView* f = fv(fighter);
    if (!f->connected) return;
    f->connected = 0;
    f->contact = 1;
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer <= 0) f->attack_spent = 1;
}

// Starts the special in the air or on the ground with its own animation, 66 or 9 plus the
// strength, and leaves the speeds for rise_launch to set.
void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    fighter_meter_gain(fighter, 4);
    next(fighter);
    if (f->airborne) {
        anim_set_fighter(fighter, 2, 66 + s);
        return;
    }
    anim_set_fighter(fighter, 2, 9 + s);
    // The animation's first frame can already carry a mark. rise_launch steps the animation before
    // it looks at the mark, so a mark on that first frame has to be used up here. The nudge is 4
    // for the medium strength and 6 for the other two.
    if (f->frame_mark != 0) {
        f->frame_mark = 0;
        fighter_nudge_forward(fighter, s == 1 ? 4 : 6);
    }
}

// Into the air (once the cue has cleared) with the take-off sound when still on the ground.
void lift_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->airborne) return;
    f->airborne = 1;
    gsnd_common58_61(fighter);
}

// Holds the fighter on the start-up frames while the cue is set, nudging it forward on marked
// frames if it is on the ground. When the cue clears it gets its speeds and its hit budget, and
// the climb begins on the next update.
void rise_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const uint32_t s = strength_of(fighter);
    if (f->frame_cue != 0) {
        if (!f->airborne && f->frame_mark != 0) {
            f->frame_mark = 0;
            fighter_nudge_forward(fighter, s == 1 ? 4 : 6);
        }
        return;
    }
    // The forward speed of 4 pixels loses half a pixel a frame, so it is gone after about eight
    // frames whatever the strength. Strength changes just the upward speed and the number of hits.
    fighter_launch(fighter, FighterMotion{0x40000, -0x8000, rise_speeds[s], -0x6000});
    f->action_timer = rise_hits[s];
    lift_off(fighter);
    next(fighter);
}

// The part of the climb that still moves forward. It lasts until the deceleration has brought
// speed_x to zero or past it, judged by the side faced. The steps after it move in y alone, since
// the same deceleration would otherwise begin to pull the fighter backward.
void rise_forward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    count_rise_hit(fighter);
    if (f->faces_right ? f->speed_x <= 0 : f->speed_x >= 0) next(fighter);
}

// The top of the rise: effect 7 and the fall's animation once speed_y is below 0.
template <int COUNTER> void rise_top(Fighter* fighter) {
    // Shared by the special and the guard counter; COUNTER chooses the falling animation and
    // nothing else. Hits go on being counted here against the budget set at launch, until the
    // fighter begins to fall.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    count_rise_hit(fighter);
    if (f->speed_y >= 0) return;
    fighter38_spawn_effect(fighter, 7, 0);
    anim_set_fighter(fighter, 2, COUNTER ? 61 : 12 + strength_of(fighter));
    next(fighter);
}

template <int COUNTER> void rise_fall(Fighter* fighter) {
    // The fall does no more hit counting. On touching the floor the attack flag is dropped before
    // the recovery animation starts, and the last step of the table plays that animation out.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_touch_down(fighter);
    f->attacking = 0;
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, COUNTER ? 62 : 15 + strength_of(fighter));
    next(fighter);
}

const FighterRoutine rise_steps[] = {rise_start,  rise_launch,  rise_forward,
                                     rise_top<0>, rise_fall<0>, fighter_step_then_stand};

// The guard counter's version sets its speeds and hits at the start, not when the cue clears. It
// has no strength: it uses the light rise's 5 pixels a frame upward and a budget of 3 hits.
// counter_launch calls no movement routine, so the speeds wait there unused.
void counter_start(Fighter* fighter) {
    fighter_launch(fighter, FighterMotion{0x40000, -0x8000, 0x50000, -0x6000});
    fv(fighter)->action_timer = 3;
    anim_set_fighter(fighter, 2, 60);
    next(fighter);
}

void counter_launch(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) return;
    lift_off(fighter);
    next(fighter);
}

const FighterRoutine counter_steps[] = {counter_start, counter_launch, rise_forward,
                                        rise_top<1>,   rise_fall<1>,   fighter_step_then_stand};

// ---------------------------------------------------------------- move 2: the jump and the ground slam

void slam_jump(Fighter* fighter) {
    // The light version has no jump: on cue 1 it makes effect 1 and goes straight to step 3, the
    // slam. The other two make the same effect, then wait for the frame with mark 3 and leave the
    // ground at 1.5 or 3 pixels ahead and 4 up.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const uint32_t s = strength_of(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        fighter38_spawn_effect(fighter, 1, 0);
        if (s == 0) {
            go(fighter, 3);
            return;
        }
    }
    if (s == 0 || f->frame_mark != 3) return;
    fighter_launch(fighter, FighterMotion{s == 1 ? 0x18000 : 0x30000, 0, 0x40000, -0x8000});
    f->airborne = 1;
    go(fighter, 2);
}

// The frame with mark 4 is the falling pose. The animation is not stepped while it shows, so the
// pose is held however long the fall takes, and slam resumes it after the landing.
void slam_fall(Fighter* fighter) {
    if (fv(fighter)->frame_mark != 4) anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fv(fighter)->airborne = 0;
    gsnd_common64_65(fighter);
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    go(fighter, 3);
}

void slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Cue 2 is the moment of impact. It is cleared at once so that the two effects and the shot
    // are made a single time.
    if (f->frame_cue != 2) return;
    f->frame_cue = 0;
    fighter38_spawn_effect(fighter, 0, 0);
    fighter38_spawn_effect(fighter, 2, 0);
    fighter38_spawn_shot(fighter, 1);
    next(fighter);
}

// Waits for the newest shot's end: shot 1's, or, when it could not be made, the one before it
// (at once when none is out).
void slam_wait(Fighter* fighter) {
    // newest_shot is cleared by release(), which shot 1 calls at the start of its fade and not at
    // its end, so the fighter begins to recover while the shot is still shrinking away.
    anim_step_fighter(fighter);
    if (fv(fighter)->newest_shot) return;
    anim_set_fighter(fighter, 2, 63 + strength_of(fighter));
    next(fighter);
}

const FighterRoutine slam_steps[] = {fighter_start_special_step<18, &strength_log>,
                                     slam_jump,
                                     slam_fall,
                                     slam,
                                     slam_wait,
                                     fighter_step_then_stand};

// ---------------------------------------------------------------- move 3: the air dive

void dive_start(Fighter* fighter) {
    // action_timer takes the number of hits allowed, as in the rising attack. fighter_set_motion
    // is given an x speed already signed by forward(), along with 5 pixels a frame downward.
    // Effect 6 is made twice, and its argument 0 or 1 picks the animation and strength of colour
    // of each copy.
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    fighter_meter_gain(fighter, 4);
    fighter_set_motion(fighter, FighterMotion{forward(fighter, dive_speeds[s]), 0, -0x50000, 0});
    f->action_timer = dive_hits[s];
    fighter38_spawn_effect(fighter, 6, 0);
    fighter38_spawn_effect(fighter, 6, 1);
    anim_set_fighter(fighter, 2, 21 + s);
    next(fighter);
}

// In the air, connections are counted until the budget is gone and the attack is spent. Once the
// floor is reached the same call sets up the slide and returns no more to this step.
void dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) {
        if (!f->connected) return;
        f->connected = 0;
        if (f->action_timer > 0) --f->action_timer;
        if (f->action_timer <= 0) f->attack_spent = 1;
        return;
    }
    const uint32_t s = strength_of(fighter);
    f->airborne = 0;
    // The slide's speed is stored without a sign for facing, because slide_then_crouch moves with
    // fighter_move_x_facing. One pixel a frame losing a sixteenth of a pixel each time would take
    // 16 moving frames to stop.
    f->speed_x = 0x10000;
    f->accel_x = -0x1000;
    fighter_snap_to_floor(fighter);
    f->attack_spent = 0;
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 24 + s);
    // Just the heavy dive turns toward the opponent on landing. The slide follows the facing, so
    // after passing over the opponent the heavy version slides back toward it.
    if (s == 2) face_opponent(fighter);
    next(fighter);
}

// A short slide forward on cued frames; crouching at the end.
void slide_then_crouch(Fighter* fighter) {
    // Shared by the air dive and the repeated dives. Both set speed_x and accel_x on landing and
    // rely on the cue in the recovery animation to say which frames move.
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) fighter_move_x_facing(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

const FighterRoutine dive_steps[] = {dive_start, fighter_step_until_cue_clear, dive, slide_then_crouch};

// ---------------------------------------------------------------- move 4: the command grab

void grab_start(Fighter* fighter) {
    anim_set_fighter(fighter, 2, 58);
    next(fighter);
}

// The throw is tested on each cued frame until it succeeds. If the animation runs out first the
// fighter stands up again, with no meter gained, since the gain is given on success and not at the
// start as in the rise and the dive.
void grab_reach(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0 && throw_check_ground(fighter, 44)) {
        Fighter* opponent = fighter_other(fighter);
        fighter_meter_gain(fighter, 4);
        fighter38_spawn_effect(fighter, 8, 55);
        // The holding animation is set before the victim is placed, so that the placing already
        // finds the thrower in its new pose on this frame.
        anim_set_fighter(fighter, 2, 59);
        throw_hold_start(fighter, opponent);
        gsnd_own54(opponent);
        gsnd_common22(opponent);
        throw_place_victim(fighter);
        go(fighter, 2);
        return;
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// The victim is placed on each update, after the animation step, so it stays with the thrower's
// current frame. This includes the update on which the cue carries out the throw.
void grab_throw(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_take_cue(fighter)) {
        throw_grab(fighter, 44);
        next(fighter);
    }
    throw_place_victim(fighter);
}

void grab_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // The opponent's juggle count is cleared when the thrower has finished its animation, not when
    // the throw itself is carried out.
    fv(fighter_other(fighter))->juggle_count = 0;
    fighter_return_to_stand(fighter);
}

const FighterRoutine grab_steps[] = {grab_start, grab_reach, grab_throw, grab_end};

// ---------------------------------------------------------------- move 5: the dash through

void dash_start(Fighter* fighter) {
    fv(fighter)->cancel_blocked = 1;
    anim_set_fighter(fighter, 2, 55);
    next(fighter);
}

// Waits for the cue, then sets the whole run up: a constant ten pixels a frame with no
// acceleration, the length by strength, and the attack flag off.
void dash_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    f->speed_x = forward(fighter, 0xA0000);
    f->accel_x = 0;
    // 127 is longer than the longest run of 36 frames, so the protection lasts for the whole dash.
    // dash_run sets it back to 0 itself at the end and doesn't leave it to run out.
    f->strike_invulnerable_time = 127;
    f->action_timer = fighter_table_value(dash_frames, f->attack_strength, &strength_log);
    fighter38_spawn_effect(fighter, 3, 0);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 56);
    next(fighter);
}

void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    --f->action_timer;
    // The test comes after the countdown, so the timer reaching 0 leaves a trail too. A run of 12
    // makes two (at 8 and 0), 24 makes three and 36 makes five, unless the wall ends it sooner.
    if (f->action_timer % 8 == 0) fighter38_spawn_effect(fighter, 9, 56); // its trail
    // at_wall equals faces_right + 1 when the wall is the one being run at: 1 for a fighter facing
    // left, 2 for one facing right. The wall behind the fighter doesn't match, so a dash can start
    // from a corner.
    const int at_edge = f->at_wall == f->faces_right + 1;
    if (at_edge) { // the opponent is put back a pixel against the dash
        FighterView* o = fv(fighter_other(fighter));
        o->x_fixed = fighter_fixed_add(o->x_fixed, forward(fighter, -fighter_whole_pixels(1)));
    }
    // Either the wall or the timer ends the run. Invulnerability goes off at the same moment as
    // pass_through is set and the closing animation starts.
    if (!at_edge && f->action_timer > 0) return;
    f->pass_through = 1;
    f->strike_invulnerable_time = 0;
    anim_set_fighter(fighter, 2, 57);
    next(fighter);
}

const FighterRoutine dash_steps[] = {dash_start, dash_on_cue, dash_run, fighter_step_then_stand};

// ---------------------------------------------------------------- move 6: the swinging shots

int l2(Fighter* fighter) {
    return top_level(fighter);
}

// The follow-up window is closed first, since wait_timer may hold something from an earlier move
// and fighter38_command_check takes the value 1 as an open window.
void swing_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->wait_timer = 0;
    fighter_meter_pay_super(fighter);
    next(fighter);
    if (!f->airborne) {
        anim_set_fighter(fighter, 2, l2(fighter) ? 31 : 27);
        return;
    }
    // An airborne fighter that is below the floor line is lifted to it before the pose, because
    // the super hangs in place and has no landing test until super_land.
    if (f->y < f->floor_y) f->y_fixed = fighter_whole_pixels(f->floor_y);
    anim_set_fighter(fighter, 2, l2(fighter) ? 40 : 35);
}

void swing_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    f->super_flash = 1;
    if (f->airborne)
        effect_super_flash(fighter, 4, 88);
    else
        effect_super_flash(fighter, 0, 80);
    next(fighter);
}

// Sets up everything the two swinging shots read from their owner, then makes them. direction 0
// means "keep swinging" and action_timer_2 is the shared angle, so both must be reset before shots
// 2 and 3 exist.
void swing_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) return;
    // The swing lasts 128, 160 or 192 frames by level. The angle takes 32 frames for a full turn,
    // so that is 4, 5 or 6 whole turns.
    f->action_timer = int16_t((strength_of(fighter) + 4) * 32);
    f->super_flash = 0;
    f->wait_timer = 1; // the follow-up's window opens
    hit_set_stop_long(fighter);
    f->direction = 0;
    f->action_timer_2 = 0;
    if (l2(fighter)) fighter38_spawn_effect(fighter, 4, 0);
    fighter38_spawn_shot(fighter, 2);
    fighter38_spawn_shot(fighter, 3);
    next(fighter);
}

// Two punches pressed together (any two of the three).
int two_punches_pressed(Fighter* fighter) {
    const uint16_t pressed = fighter_pressed(fighter);
    static const uint16_t pairs[] = {0x500, 0x600, 0x300};
    for (uint16_t pair : pairs)
        if ((pressed & pair) == pair) return 1;
    return 0;
}

void swing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // From the middle level up, two punches end the swing early. The timer is set to 1 and not 0
    // so that the ordinary countdown just below brings it to 0 in this same call and the normal
    // ending runs.
    if (strength_of(fighter) >= 1 && two_punches_pressed(fighter)) f->action_timer = 1;
    if (f->action_timer > 0) --f->action_timer;
    // The ending splits by where the super was done: in the air it goes on to the fall at step 4,
    // on the ground straight to the recovery at step 6.
    if (f->action_timer <= 0) {
        gsnd_fighter_sound(fighter, 53);
        if (f->airborne) {
            anim_set_fighter(fighter, 2, l2(fighter) ? 42 : 37);
            go(fighter, 4);
        } else {
            anim_set_fighter(fighter, 2, l2(fighter) ? 33 : 29);
            go(fighter, 6);
        }
        return;
    }
    // The window for move 7 ends with the last 32 frames. The shots' own timer is 32 frames
    // shorter than this one, so the window closes at about the time they leave the swing.
    if (f->action_timer < 32) f->wait_timer = 0; // the window closes
    // The angle counts 65536 to a turn, so 2048 a frame comes back to exactly 0 every 32 frames.
    // swing_around tests for that exact 0 to arm the shots again, so a step that doesn't divide
    // 65536 evenly would lose the repeated hits.
    f->action_timer_2 = int16_t(uint16_t(f->action_timer_2) + 2048);
}

// The fall of a super in the air: on the cue the speeds stop and it falls.
void swing_fall_on_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 0) return;
    fighter_set_motion(fighter, FighterMotion{0, 0, 0, -0x6000});
    next(fighter);
}

// The landing shared by moves 6 and 7. NEXT is the index of the recovery step in the table this is
// placed in, 6 for the swing and 5 for the charge. It has to be given because charge_steps has its
// ground step in between.
template <uint8_t NEXT> void super_land(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_touch_down(fighter);
    fv(fighter)->attacking = 0;
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, l2(fighter) ? 44 : 39);
    go(fighter, NEXT);
}

// A super on the ground runs steps 0, 1, 2, 3 and 6; one in the air runs all seven. swing must
// stay at index 3, since fighter38_command_check accepts the follow-up on that step, and
// shot_c_main keeps its shots while the index is above 1.
const FighterRoutine swing_steps[] = {swing_start,       swing_flash,   swing_release,          swing,
                                      swing_fall_on_cue, super_land<6>, fighter_step_then_stand};

// ---------------------------------------------------------------- move 7: the charged shot

void charge_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->direction = 1; // the swinging shots end on it
    // The longest the shot can be held once its flash is over, counted down in
    // fighter38_flash_hold.
    f->wait_timer = 90;
    if (f->airborne) {
        anim_set_fighter(fighter, 2, l2(fighter) ? 41 : 36);
        go(fighter, 1);
    } else {
        anim_set_fighter(fighter, 2, l2(fighter) ? 32 : 28);
        go(fighter, 4);
    }
}

// The step index is moved on inside fighter38_flash_hold when it returns 1, so all that remains
// here is to choose the release animation. Until then the call is repeated on each update.
void charge_air(Fighter* fighter) {
    if (fighter38_flash_hold(fighter, 4)) anim_set_fighter(fighter, 2, l2(fighter) ? 43 : 38);
}

void charge_air_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    fighter_set_motion(fighter, FighterMotion{0, 0, 0, -0x6000});
    next(fighter);
}

void charge_ground(Fighter* fighter) {
    if (fighter38_flash_hold(fighter, -4)) anim_set_fighter(fighter, 2, l2(fighter) ? 34 : 30);
}

// From the air the path is 0, 1, 2, 3, 5 and from the ground 0, 4, 5. charge_start picks the
// branch and super_land<5> jumps over the ground step.
const FighterRoutine charge_steps[] = {charge_start,  charge_air,    charge_air_fall,
                                       super_land<5>, charge_ground, fighter_step_then_stand};

// ---------------------------------------------------------------- move 8: the repeated dives

void dives_start(Fighter* fighter) {
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 45);
    next(fighter);
}

void dives_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    f->super_flash = 1;
    effect_super_flash(fighter, 16, 64);
    next(fighter);
}

// Waits for the cue to clear, then starts the series. action_timer counts the dives, 3, 4 or 5 by
// level, and action_timer_2 the frames to wait before the first one.
void dives_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) return;
    const uint32_t level = strength_of(fighter);
    f->super_flash = 0;
    f->effect_mark = 1; // the camera holds still
    hit_set_stop_long(fighter);
    f->action_timer_2 = 6;
    f->action_timer = int16_t(level + 3);
    // The acceleration fields are borrowed to remember where the dives start. That is why
    // dives_fly adds the speeds to the position itself: a movement routine that applied
    // acceleration would take these coordinates for one.
    f->accel_x = f->x_fixed; // the dives' start point
    f->accel_y = f->y_fixed;
    f->connected = 0;
    f->speed_x = forward(fighter, 0x80000);
    f->speed_y = -0x40000;
    fighter38_spawn_effect(fighter, 6, 0);
    fighter38_spawn_effect(fighter, 6, 1);
    anim_set_fighter(fighter, 2, 46 + level);
    next(fighter);
}

// action_timer_2 has two uses in turn: here it counts the pause down, and on leaving it is loaded
// with the hit budget for the coming dive. attack_spent is cleared so that the new dive can hit
// although the last one used its budget up.
void dives_pause(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer_2 > 0) {
        --f->action_timer_2;
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) return;
    next(fighter);
    f->attack_spent = 0;
    f->action_timer_2 = 5; // the hits of this dive
    // action_timer still has its first value just before the first dive, and is 1 before the last,
    // so those two get a sound and the ones between are silent.
    if (f->action_timer == int16_t(strength_of(fighter) + 3))
        gsnd_fighter_sound(fighter, 31);
    else if (f->action_timer == 1)
        gsnd_fighter_sound(fighter, 32);
}

void dives_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    f->x_fixed = fighter_fixed_add(f->x_fixed, f->speed_x);
    f->y_fixed = fighter_fixed_add(f->y_fixed, f->speed_y);
    // Each connection turns the opponent to face against the fighter and takes one hit from the
    // dive's five. Being sent back to the start each time, the fighter can't rely on the sides the
    // two stand on.
    if (f->connected) {
        f->keeps_victim_facing = 1;
        fv(fighter_other(fighter))->faces_right = !f->faces_right;
        f->connected = 0;
        if (f->action_timer_2 > 0) --f->action_timer_2;
        if (f->action_timer_2 <= 0) f->attack_spent = 1;
    }
    if (!fighter_landed(fighter)) return;
    const uint32_t level = strength_of(fighter);
    // A landing uses up one dive. When none are left the fighter stays down and slides as after
    // move 3; otherwise the series goes round again from step 3.
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer <= 0) {
        f->airborne = 0;
        f->effect_mark = 0;
        f->speed_x = 0x10000;
        f->accel_x = -0x1000;
        fighter_snap_to_floor(fighter);
        f->attack_spent = 0;
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, 49 + level);
        go(fighter, 5);
        return;
    }
    // The order matters: effect 5 takes the fighter's place when it is made, so it has to come
    // before the position is put back. Effect 9 comes after, and so appears at the start point.
    fighter38_spawn_effect(fighter, 5, 0);
    f->x_fixed = f->accel_x;
    f->y_fixed = f->accel_y;
    // The dives left also serve as the next pause, so the rhythm speeds up. A level 2 series of
    // five dives waits 4, 3, 2 and then 1 frames between them, and the last dive gets its own
    // animation, 52 plus the level.
    f->action_timer_2 = f->action_timer;
    anim_set_fighter(fighter, 2, (f->action_timer == 1 ? 52 : 46) + level);
    fighter38_spawn_effect(fighter, 9, 59);
    go(fighter, 3);
}

const FighterRoutine dives_steps[] = {dives_start, dives_flash, dives_begin,
                                      dives_pause, dives_fly,   slide_then_crouch};

const FighterRoutine taunt_steps[] = {fighter_start_taunt_step<0>, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 38", 0, 0};
// Indexed by Fighter.move_number, so the order must match the numbers that fighter38_command_check
// sets: 9 is the taunt and 10 the guard counter. cpu_ready lists the same moves in the same order.
const FighterMove moves[] = {fighter_move(shot_steps),  fighter_move(rise_steps),   fighter_move(slam_steps),
                             fighter_move(dive_steps),  fighter_move(grab_steps),   fighter_move(dash_steps),
                             fighter_move(swing_steps), fighter_move(charge_steps), fighter_move(dives_steps),
                             fighter_move(taunt_steps), fighter_move(counter_steps)};

// ---------------------------------------------------------------- throws

void ground_throw_start(Fighter* fighter) {
    fv(fighter)->effect_mark = 1;
    if (fv(fighter)->throw_kind != 0) fighter38_spawn_effect(fighter, 13, 54);
    fighter_throw_begin(fighter);
}

// The cue is looked at before the animation is stepped, so the throw is carried out on the update
// after the cued frame first appears.
void ground_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 0) {
        go(fighter, 2);
        f->effect_mark = 0;
        throw_grab(fighter, f->throw_kind == 0 ? 32 : 33);
        return;
    }
    anim_step_fighter(fighter);
    // This flag marks the frame for effect 12. It is cleared when used, since the same frame may
    // be shown for several updates and would make an effect on each.
    if (f->animation_flags != 1) return;
    f->animation_flags = 0;
    fighter38_spawn_effect(fighter, 12, 0);
}

void air_throw_start(Fighter* fighter) {
    fv(fighter)->effect_mark = 1;
    anim_set_fighter(fighter, 2, 3);
    next(fighter);
}

// The air throw's grab: the thrower springs backward, whichever way it faces.
void air_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    f->effect_mark = 0;
    throw_grab(fighter, 31);
    fighter_set_motion(fighter, FighterMotion{forward(fighter, -0x40000), 0, 0x60000, -0x6000});
}

void air_throw_land(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    fighter_snap_to_floor(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 4);
    next(fighter);
}

const FighterRoutine ground_throw_steps[] = {ground_throw_start, ground_throw_grab, fighter_throw_end_stand};
const FighterRoutine air_throw_steps[] = {air_throw_start, air_throw_grab, air_throw_land,
                                          fighter_end_then_stand};
ModuleTableLog throw_steps_log{"fighter 38's throws", 0};

// ---------------------------------------------------------------- intro and win pose

void intro_start(Fighter* fighter) {
    // The side that won the last round skips its intro and simply stands, except against fighter
    // 11, where animation 80 is played for either side.
    FighterView* f = fv(fighter);
    const int against_11 = fighter_opponent_is(fighter, 11);
    if (game_state_view()->winner_side == int8_t(f->side) && !against_11) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_set_fighter(fighter, 0, against_11 ? 80 : 36);
    next(fighter);
}

void intro_wait(Fighter* fighter) {
    go(fighter, 2);
}

void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The end is tested before the step, so the last frame is shown for a full update before the
    // intro is closed.
    if (fighter_animation_ended(fighter)) {
        fighter_end_intro_at_end(fighter);
        return;
    }
    anim_step_fighter(fighter);
    // Marks 1 and 2 each throw off effect 10, with animation 60 or 61 passed as its argument.
    // Clearing the mark keeps a frame that lasts several updates from making more than one.
    if (f->frame_mark == 1 || f->frame_mark == 2) {
        fighter38_spawn_effect(fighter, 10, f->frame_mark == 1 ? 60 : 61);
        f->frame_mark = 0;
    }
}

const FighterRoutine intro_steps[] = {intro_start, fighter_unless_intros_held<intro_wait>, intro_play};
ModuleTableLog intro_log{"fighter 38's intro", 0};

void win_choose(Fighter* fighter) {
    go(fighter, 3);
    anim_set_fighter(fighter, 0, 44u + fighter_table_value(win_poses, fv(fighter)->win_pose_draw, &win_log));
}
ModuleTableLog win_steps_log{"fighter 38's win pose", 0};

// When the computer may start each move, in the order of the moves table. Moves 3 and 8 need the
// air. Moves 7 and 10 are ruled out here because they aren't started freely: one is entered from
// inside move 6 and the other is the guard counter.
const uint8_t cpu_ready[] = {READY_NO_SHOT,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_IN_AIR,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_SUPER,
                             READY_NEVER,
                             READY_IN_AIR | READY_SUPER,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 38's computer moves", 0};

// ---------------------------------------------------------------- the shots' shared work

// Whether a record is a shot of this kind still out for this owner.
int live_shot_of(const void* record, Fighter* owner) {
    // The pointer may be stale, so it is compared with the records in the live list before
    // anything is read through it. A match isn't enough either: the record may since have been
    // used for another shot, which is why the kind and the owner are checked too.
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); s;
         s = static_cast<Shot*>(view(reinterpret_cast<Fighter*>(s))->next))
        if (s == record) {
            const FighterView* v = fv(reinterpret_cast<Fighter*>(s));
            return v->routine == SHOT_KIND && v->parent == owner;
        }
    return 0;
}

// The count given back at a shot's end, and the owner's newest shot forgotten when it is this.
void release(Fighter* shot) {
    // To be done once in a shot's life, since it gives back one count. The end stages do it first
    // and set state[1] to 1; the main steps that end a shot at once do it themselves and set
    // state[1] the same way, so the end stage that would release again is skipped.
    fighter_shot_release(shot);
    fighter_shot_forget_newest(shot);
}

void boxed(Fighter* shot, uint32_t n) {
    fighter_shot_animation(shot, fighter_shot_owner(shot), n);
}
void step_boxed(Fighter* shot) {
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
void scale_one(FighterView* s, int values) {
    for (int i = 0; i < values; ++i)
        s->scale[i] = 1.0f;
}
// The look every shot takes at its init: the owner's palette and facing, tint and rate 1.0,
// draw mode 0, draw mark 1, active, blend (4, 1), the view reach.
void shot_look(Fighter* shot, Fighter* owner, uint32_t reach) {
    FighterView* s = fv(shot);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    s->blend_source = 4;
    s->blend_destination = 1;
    fighter_set_view_reach(s->view_reach, reach);
}
uint32_t shot_strength(Fighter* shot) {
    return fighter_strength_index(shot, &shot_strength_log);
}
void opacity(FighterView* s, float value) {
    // Copies the bytes of the float into animation_rate as they are, so no numeric conversion
    // takes place, whatever type the field is declared with.
    memcpy(&s->animation_rate, &value, sizeof value);
}
// The shot at its owner's place plus a table's (dx, dy) in whole pixels, dx behind by facing.
void place_at(Fighter* shot, Fighter* owner, Place at, float sx, float sy) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const int32_t dx = fighter_scaled_pixels(float(at.dx), sx);
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? -dx : dx);
    s->y_fixed = fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(float(at.dy), sy));
}

ModuleTableLog shot_end_log{"fighter 38's shot ends", 0};

// ---------------------------------------------------------------- shot A (variant 0): move 0's shot

void shot_a_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = shot_strength(shot);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    s->health = s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    boxed(shot, st);
    s->speed_y = 0;
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right, shot0_speeds[st]);
    fighter_shot_place(shot, owner, 36.0f, 52.0f);
    shot_look(shot, owner, VIEW_REACH);
    scale_one(s, 2);
    s->action_timer = 180;
}

void shot_a_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    // Hit-stop comes first and then the re-arming after a hit. Either one ends the update, so the
    // shot neither ages, animates nor moves on those frames.
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, s->number)) return;
    fighter_shot_count_life(shot);
    step_boxed(shot);
    // A frame with a cue holds the shot in place while its animation goes on; it travels on the
    // frames without one.
    if (s->frame_cue == 0) fighter_move_x(shot);
}

// The vanish of shots A and D: the count given back and animation 12 played out.
void vanish_begin(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // Moves the end on to its second stage, so that the release below happens once and later
    // updates play the animation until it is over.
    s->state[1] = 1;
    if (s->number == 0) s->draw_mode |= 0x20;
    if (s->number == 4) s->action_timer = 1;
    release(shot);
    boxed(shot, 12);
}
const ObjectStep vanish_stages[] = {vanish_begin, obj_step_boxed_until_end};
void vanish_end(Object* object) {
    obj_run_stage(vanish_stages, object, &shot_end_log);
}

// ---------------------------------------------------------------- shot B (variant 1): the ground slam

void shot_b_init(Fighter* shot, Fighter* owner) {
    // This shot has no speed: it stands where the slam put it for 30 frames and is drawn just
    // behind the owner, in the owner's group. Strengths 0-2 give it 1, 2 or 3 hits, with the same
    // number as its health.
    FighterView* s = fv(shot);
    const uint32_t st = shot_strength(shot);
    s->projectile_marks[0] = 255;
    s->projectile_marks[1] = s->projectile_marks[2] = 0;
    s->health = s->health_shown = int16_t(st + 1);
    hit_select_box_set_row(shot, 1);
    boxed(shot, st + 3);
    fighter_shot_place(shot, owner, 54.0f, 60.0f);
    shot_look(shot, owner, VIEW_REACH);
    scale_one(s, 3);
    s->draw_group = fv(owner)->draw_group;
    s->draw_order = -1;
    s->action_timer = 30;
    s->action_timer_2 = int16_t(st + 1); // its hits
}

void shot_b_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    // state[1] is set after a hit. fighter_shot_rearm is called until it brings state[1] back to
    // 0, and in that same call one hit is taken off. The lifetime isn't counted down while this
    // goes on.
    if (s->state[1] != 0) {
        fighter_shot_rearm(shot, 4, 1);
        if (s->state[1] == 0) { // re-armed: one hit used, and it hits again only while some remain
            if (s->action_timer_2 > 0) --s->action_timer_2;
            // With no hits left the shot is kept from colliding but remains on screen. Its health
            // is held at 1 or more, so it finishes its 30 frames like a shot that hit nothing.
            if (s->action_timer_2 <= 0) s->collides = 2;
            if (s->health < 1) s->health = 1;
        }
        return;
    }
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        ++s->state[0];
    } else if (s->action_timer <= 0) {
        s->collides = 2;
        ++s->state[0];
    } else {
        --s->action_timer;
    }
    // The owner being interrupted ends the slam whatever the tests above decided. state[0] is
    // assigned and not increased, because one of those branches may already have moved it on to 2.
    if (owner && fv(owner)->special_move_flag) {
        s->active = 0;
        s->collides = 2;
        s->state[0] = 2;
    }
    step_boxed(shot);
    if (owner) s->draw_group = fv(owner)->draw_group;
    s->draw_order = -1;
}

// The end of the slam shot: it gives its count back at once, which lets slam_wait go on, and then
// shrinks. Ten frames at 0.1 each take the scale from 1.0 to about nothing, and the record is
// freed on the tenth.
void shot_b_fade_begin(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    s->state[1] = 1;
    s->draw_mode |= 0x20;
    s->action_timer = 10;
    release(shot);
    opacity(s, 0.5f);
}
void shot_b_fade(Object* object) {
    FighterView* s = fv(fighter_as_shot(object));
    s->scale[0] -= 0.1f;
    s->scale[1] -= 0.1f;
    step_boxed(fighter_as_shot(object));
    if (--s->action_timer <= 0) obj_step_free_shot(object);
}
const ObjectStep shot_b_end_stages[] = {shot_b_fade_begin, shot_b_fade};
void shot_b_end(Object* object) {
    obj_run_stage(shot_b_end_stages, object, &shot_end_log);
}

// ---------------------------------------------------------------- shots C (variants 2, 3): move 6's pair

int slot_of(Fighter* shot) {
    // Variant 2 has slot 0 and variant 3 slot 1. The slot is both the index into the owner's
    // crystal_bits and the side: the two shots do the same sums with x mirrored.
    return fv(shot)->number == 3;
}
void forget_slot(Fighter* shot) {
    // The owner's slot is emptied only if it still names this shot. A later super may have put a
    // new shot there, and that one must not be forgotten.
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && fv(owner)->crystal_bits[slot_of(shot)] == shot)
        fv(owner)->crystal_bits[slot_of(shot)] = nullptr;
}
int32_t swing_row(Fighter* shot) {
    return fv(shot)->custom_combo_time ? 4 : 2;
}
// A 16.16 value times n (the product wraps as the game's 32-bit one does).
int32_t times(int32_t n, int32_t value) {
    return int32_t(uint32_t(int64_t(n) * int64_t(value)));
}

// Records itself in the owner's slot, which is how fighter38_special_steps finds the pair. It
// starts at the owner's x, 64 scaled pixels up, the place swing_around gives for angle 0.
void shot_c_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const uint32_t st = shot_strength(shot);
    fv(owner)->crystal_bits[slot_of(shot)] = shot;
    s->collides = 1;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = 3;
    hit_select_box_set_row(shot, swing_row(shot));
    boxed(shot, (slot_of(shot) ? 13 : 6) + st);
    s->x_fixed = p->x_fixed;
    s->y_fixed = fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(64.0f, p->scale[1]));
    shot_look(shot, owner, SWING_REACH);
    scale_one(s, 3);
    if (slot_of(shot)) s->faces_right = !p->faces_right;
    s->action_timer_2 = 0;
    // 96, 128 or 160 frames by strength, which is 3, 4 or 5 turns of the owner's angle and one
    // turn less than the owner's own swing.
    s->action_timer = int16_t((st + 3) * 32);
}

void converge(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->state[3] = 2;
    // The speed is an eighth of the way to a point above the owner, 128 scaled pixels up. The y
    // difference is taken in 64 bits, so it can't overflow before the division.
    s->speed_x = gmath_div(int32_t(uint32_t(p->x_fixed) - uint32_t(s->x_fixed)), 8);
    const int32_t above = fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(128.0f, p->scale[1]));
    s->speed_y = int32_t((int64_t(above) - int64_t(s->y_fixed)) / 8);
    s->action_timer = 1;
    s->accel_x = s->accel_y = 0;
}

// The place is worked out afresh from the owner's angle, so nothing drifts. x and y use the same
// sine, so each shot runs along a slanting line and the two cross at the middle. After 8 frames, a
// quarter turn, both are about 64 pixels higher, one 64 to the right and one 64 to the left; after
// 24 they are as far below.
void swing_around(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const int32_t sine = times(64, gmath_quick_sine(BinaryAngle(p->action_timer_2)));
    s->x_fixed = fighter_fixed_add(p->x_fixed, slot_of(shot) ? sine : -sine);
    s->y_fixed =
        fighter_fixed_add(fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(64.0f, p->scale[1])), sine);
    if (p->action_timer_2 == 0) { // once a turn
        s->collides = 1;
        s->attack_spent = 0;
    }
    if (p->direction) {
        converge(shot, owner);
        return;
    }
    if (s->action_timer > 0) --s->action_timer;
    // The shot leaves when its own time is up or when the owner's swing has ended, which covers
    // the early end by two punches.
    if (s->action_timer > 0 && p->action_timer != 0) return;
    s->state[3] = 1;
    // From here the shot uses its own fields: action_timer_2 is its own angle, and projectile_wait
    // is the distance to move each frame, both from 0. It is also kept from hitting while it
    // leaves.
    s->action_timer = 36;
    s->action_timer_2 = 0;
    s->projectile_wait = 0;
    s->collides = 2;
    s->attack_spent = 1;
}

// Leaving: outward along its own angle, 0, 1, 2 ... pixels a frame, for at most 36 frames.
void swing_away(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const BinaryAngle angle = BinaryAngle(s->action_timer_2);
    const int32_t dx = times(s->projectile_wait, gmath_quick_cosine(angle));
    const int32_t dy = times(s->projectile_wait, gmath_quick_sine(angle));
    s->x_fixed = fighter_fixed_add(s->x_fixed, slot_of(shot) ? dx : -dx);
    s->y_fixed = fighter_fixed_add(s->y_fixed, slot_of(shot) ? dy : -dy);
    // 4096 a frame makes a turn in 16 frames, twice the speed of the swing. As the distance moved
    // grows by one pixel each time while the direction turns, the path opens out in a spiral.
    s->action_timer_2 = int16_t(uint16_t(s->action_timer_2) + 4096);
    ++s->projectile_wait;
    if (fv(owner)->direction) {
        converge(shot, owner);
        return;
    }
    if (--s->action_timer > 0) return;
    // state[0] 2 selects the end routine, and state[1] 0 makes it begin at shot_c_leave, which
    // does the release and empties the owner's slot.
    s->state[0] = 2;
    s->state[1] = 0;
    s->active = 0;
}

void swing_home(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (s->action_timer > 0) --s->action_timer;
    if (s->action_timer <= 0) {
        s->state[0] = 2;
        s->state[1] = 0;
        s->active = 0;
        return;
    }
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
}

// Indexed by the shot's state[3]: 0 swinging with the owner, 1 leaving, 2 after converge. A value
// past the table is refused in shot_c_main and runs nothing.
const FighterShotStep swing_phases[] = {swing_around, swing_away, swing_home};
ModuleTableLog swing_phases_log{"fighter 38's swinging shot phases", 0};

void shot_c_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    // The levels are put back to the main routine at phase 0 and the health to 3, so a hit doesn't
    // wear the shot out. The shot doesn't move on this update, but takes its right place on the
    // next, since that place comes from the owner's angle.
    if (s->state[1] != 0) { // after a hit: armed again at once, its three hits back
        fighter_set_levels(shot, 1, 0, 0, 0);
        s->health = s->health_shown = 3;
        hit_select_box_set_row(shot, swing_row(shot));
        return;
    }
    const uint8_t phase = s->state[3];
    if (phase < sizeof swing_phases / sizeof swing_phases[0])
        swing_phases[phase](shot, owner);
    else
        fighter_table_index_refused(&swing_phases_log, phase, sizeof swing_phases / sizeof swing_phases[0],
                                    "nothing runs");
    // A phase may have moved state[0] on to the end routine. The checks below would then overwrite
    // that ending with one of their own, so they are skipped.
    if (s->state[0] != 1) return; // it has ended this frame
    if (!stage_object_in_view(shot)) {
        s->state[0] = 2;
        s->state[1] = 0;
        s->active = 0;
        return;
    }
    const FighterView* p = fv(owner);
    // The pair lives on while the owner is uninterrupted, in move 6 and past its flash. Steps 4 to
    // 6 pass the test as well, so the shots can finish leaving while the owner falls or recovers.
    if (!p->special_move_flag && p->move_number == 6 && p->state[3] > 1) {
        step_boxed(shot);
        return;
    }
    // The owner was hit or left move 6: both end together, at once.
    s->state[0] = 2;
    s->collides = 2;
    s->state[3] = 0;
    s->active = 0;
    // The release is done right here, so the end routine has to start at its second stage. From
    // stage 0 it would give the count back again.
    s->state[1] = 1;
    s->action_timer = 1;
    release(shot);
    forget_slot(shot);
}

void shot_c_leave(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    s->active = 0;
    s->action_timer = 1;
    release(shot);
    forget_slot(shot);
    s->state[1] = 1;
}
void shot_c_last(Object* object) {
    FighterView* s = fv(fighter_as_shot(object));
    if (s->action_timer > 0) --s->action_timer;
    if (s->action_timer <= 0) obj_step_free_shot(object);
}
const ObjectStep shot_c_end_stages[] = {shot_c_leave, shot_c_last};
void shot_c_end(Object* object) {
    obj_run_stage(shot_c_end_stages, object, &shot_end_log);
}

// ---------------------------------------------------------------- shot D (variant 4): move 7's charged shot

int32_t charge_row(Fighter* shot) {
    return fv(shot)->custom_combo_time ? 5 : 3;
}
void charge_place(Fighter* shot, Fighter* owner) {
    const FighterView* p = fv(owner);
    place_at(shot, owner, place_by_mark(charge_places, owner, &charge_places_log), p->scale[0], p->scale[1]);
}

// The health follows the shot's strength, but the animation follows the level of the owner's
// super, 9 plus 0 to 2.
void shot_d_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->direction = 0;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = int16_t(shot_strength(shot) + 1);
    s->goes_on = 1;
    hit_select_box_set_row(shot, charge_row(shot));
    boxed(shot, fighter_strength_index(owner, &strength_log) + 9);
    shot_look(shot, owner, VIEW_REACH);
    scale_one(s, 3);
    s->action_timer = p->action_timer_2; // the follow-up's level
    // Whether the owner was in the air is stored now, because the flight still depends on it after
    // the shot is let go, and the owner may have landed by then.
    s->item = p->airborne;
    charge_place(shot, owner);
}

// The shot is put at the owner's frame each update and goes on hitting: each time its attack is
// spent it is armed again at the price of one point of health_shown, until none is left.
void charge_held(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    charge_place(shot, owner);
    if (s->attack_spent && s->health_shown > 0) {
        s->collides = 1;
        s->attack_spent = 0;
        --s->health_shown;
    }
    if (p->frame_cue == HELD_CUE) return;
    // Let go. The attack is armed once more whatever was used while held, and the shot starts from
    // a fixed offset and not from the pose's table. From the air it goes down at 4 across and 4
    // down; from the ground it flies level at 5. The 32 frames are the length of the ground
    // version's first flight.
    s->state[3] = 1;
    s->action_timer_2 = 32;
    s->goes_on = 0;
    s->attack_spent = 0;
    s->collides = 1;
    if (s->item)
        fighter_shot_place(shot, owner, 40.0f, 82.0f);
    else
        fighter_shot_place(shot, owner, 56.0f, 52.0f);
    s->speed_x = s->item ? 0x40000 : 0x50000;
    s->speed_y = s->item ? -0x40000 : 0;
    s->accel_x = 0;
    if (!s->faces_right) s->speed_x = -s->speed_x;
}

void charge_fly(Fighter* shot) {
    FighterView* s = fv(shot);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
}

// The turn into the second flight by the follow-up's level; another level keeps the speeds.
void charge_turn(Fighter* shot, const FighterMotion* by_level) {
    FighterView* s = fv(shot);
    // The phase changes before the level is tested, so a level outside 0-2 still ends the first
    // flight, and the test keeps it from indexing past the three rows.
    s->state[3] = 2;
    if (s->action_timer < 0 || s->action_timer > 2) return;
    s->speed_x = by_level[s->action_timer].speed_x;
    s->speed_y = by_level[s->action_timer].speed_y;
    if (!s->faces_right) s->speed_x = -s->speed_x;
}

// The air version turns when it is less than 64 pixels above the owner's floor, however long that
// takes; the ground version turns by time.
void charge_first_flight(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    charge_fly(shot);
    if (s->item) {
        if (s->y - 64 < fv(owner)->floor_y) charge_turn(shot, air_launches);
        return;
    }
    if (--s->action_timer_2 <= 0) charge_turn(shot, ground_launches);
}

void charge_second_flight(Fighter* shot, Fighter*) {
    charge_fly(shot);
}

const FighterShotStep charge_phases[] = {charge_held, charge_first_flight, charge_second_flight};
ModuleTableLog charge_phases_log{"fighter 38's charged shot phases", 0};

void shot_d_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    // The phase is kept across the re-arming, which resets the shot's levels. Without this a hit
    // in flight would send the shot back to phase 0, fixed to its owner again.
    const uint8_t phase = s->state[3];
    if (fighter_shot_rearm(shot, 2, charge_row(shot))) {
        s->state[3] = phase; // the flight goes on
        return;
    }
    if (phase < sizeof charge_phases / sizeof charge_phases[0])
        charge_phases[phase](shot, owner);
    else
        fighter_table_index_refused(&charge_phases_log, phase, sizeof charge_phases / sizeof charge_phases[0],
                                    "nothing runs");
    // Out of view, the shot goes to the end routine at stage 0, which gives the count back and
    // plays the vanish.
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        fighter_set_levels(shot, 2, 0, 0, s->state[3]);
    } else if (s->state[3] == 0 && fv(owner)->special_move_flag) {
        s->state[0] = 2;
        s->collides = 2;
        s->active = 0;
        s->state[1] = 1;
        s->state[2] = 0;
        s->state[3] = 0;
        s->action_timer = 1;
        release(shot);
        boxed(shot, 12);
    }
    step_boxed(shot);
}

// ---------------------------------------------------------------- kind 260

const ObjectStepTable shot_steps_by_variant[] = {
    {fighter_shot_init_step<shot_a_init>, fighter_shot_step<shot_a_main>, vanish_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_b_init>, fighter_shot_step<shot_b_main>, shot_b_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_c_init>, fighter_shot_step<shot_c_main>, shot_c_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_c_init>, fighter_shot_step<shot_c_main>, shot_c_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_d_init>, fighter_shot_step<shot_d_main>, vanish_end, obj_step_free_shot}};
ModuleTableLog shot_log{"fighter 38's shots", 0};
ModuleTableLog shot_variants_log{"fighter 38's shot variants", 0};

// The shot's number picks the row and its state the column: init, main, end, free. Variants 2 and
// 3 have equal rows and tell themselves apart by slot_of.
void fighter38_shot(Object* object, uint32_t) {
    fighter_shot_run_by_number(object, shot_steps_by_variant, &shot_variants_log, &shot_log);
}

// ---------------------------------------------------------------- kind 259: the effects

ModuleTableLog effect_log{"fighter 38's effects", 0};
ModuleTableLog effect_variants_log{"fighter 38's effect variants", 0};
ModuleTableLog effect_stages_log{"fighter 38's effect stages", 0};
// Outside the range of the signed 8-bit draw order, so it can't be mistaken for a real one.
enum : int32_t { ORDER_KEPT = 256 };

Fighter* owner_of(Object* object) {
    return fighter_object_owner(object);
}
// The place moved by whole pixels: ahead (toward the owner's facing) and up, in the effect's scale.
void nudge(Object* object, Fighter* owner, float ahead, float up) {
    ObjectView* o = view(object);
    const int32_t dx = fighter_scaled_pixels(ahead, o->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), fv(owner)->faces_right ? dx : -dx));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_scaled_pixels(up, o->scale[1])));
}
// The owner's place plus a table's (dx, dy), dx behind by facing, in whole pixels.
void place_effect(Object* object, Fighter* owner, Place at) {
    fighter_object_take_place(object, owner);
    ObjectView* o = view(object);
    const int32_t dx = fighter_whole_pixels(at.dx);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), fv(owner)->faces_right ? -dx : dx));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_whole_pixels(at.dy)));
}
// The owner's scale, colour and (with flags_set) draw flags.
void copy_look(Object* object, Fighter* owner, uint32_t flags_set) {
    fighter_object_follow(object, owner, FighterObjectLook{0, flags_set, 0});
}
// The init most effects share before their own: routine level 0 + 1, the owner's graphics,
// object animation n, draw mark 1, the owner's palette, facing and place, active, the view reach
// and blend (4, blend).
void effect_begin(Object* object, Fighter* owner, uint32_t n, uint8_t blend) {
    fighter_object_start(object, owner, n, blend);
    view(object)->active = 1;
    fighter_set_view_reach(view(object)->view_reach, VIEW_REACH);
}
// Played once: the animation steps, and at its end routine level 0 = 2 and inactive.
void once(Object* object) {
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    view(object)->substate = 2;
    view(object)->active = 0;
}
void end_now(Object* object) {
    view(object)->substate = 2;
    view(object)->active = 0;
}
// Counts Object.timer down; 1 when it has run out.
int timer_out(Object* object) {
    // The timer stops at 0, so further calls go on answering 1. A timer of 18 first answers 1 on
    // the 18th call.
    ObjectView* o = view(object);
    if (o->timer > 0) --o->timer;
    return o->timer <= 0;
}

// The common init of several variants (animation n, draw group g, draw order o unless
// ORDER_KEPT, blend destination b).
void effect_init_as(Object* object, uint32_t n, int32_t g, int32_t order, uint8_t b) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, n, b);
    // Read between effect_begin and copy_look, so that ORDER_KEPT gives the order the effect had
    // before the owner's look was copied.
    const int8_t kept = o->draw_order;
    copy_look(object, owner, 0);
    o->draw_group = uint8_t(g);
    o->draw_order = order == ORDER_KEPT ? kept : int8_t(order);
}

void init_0(Object* object) {
    effect_init_as(object, 22, 2, -3, 1);
}
// Effect 0 plays animation 22 for 18 frames, then 23 for another 18, and ends. Its length comes
// from these timers and not from the end of the animations.
void restart_22(Object* object) {
    ObjectView* o = view(object);
    fighter_object_animation(object, owner_of(object), 22);
    o->timer = 18;
    o->stage = 1;
}
void play_22(Object* object) {
    anim_step_object(object);
    if (!timer_out(object)) return;
    fighter_object_animation(object, owner_of(object), 23);
    view(object)->timer = 18;
    view(object)->stage = 2;
}
void play_23(Object* object) {
    anim_step_object(object);
    if (timer_out(object)) end_now(object);
}
const ObjectStep main_0_stages[] = {restart_22, play_22, play_23};
void main_0(Object* object) {
    obj_run_stage(main_0_stages, object, &effect_stages_log);
}

void init_1(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, 25, 1);
    copy_look(object, owner, 0);
    // The halving has to follow copy_look, which writes the owner's scale over whatever was there.
    for (float& s : o->scale)
        s *= 0.5f;
    o->draw_group = 2;
    o->draw_order = -2;
    o->timer = 18;
    place_effect(object, owner, place_by_mark(rise_places, owner, &rise_places_log));
}
void main_1(Object* object) {
    // The place is looked up again on each update by the owner's frame mark, so the effect keeps
    // to the pose through the jump of move 2.
    Fighter* owner = owner_of(object);
    place_effect(object, owner, place_by_mark(rise_places, owner, &rise_places_log));
    anim_step_object(object);
    if (timer_out(object)) end_now(object);
}

void init_2(Object* object) {
    effect_init_as(object, 21, fv(owner_of(object))->draw_group, -1, 1);
}
void restart_21(Object* object) {
    fighter_object_animation(object, owner_of(object), 21);
    view(object)->stage = 1;
}
const ObjectStep main_2_stages[] = {restart_21, once};
void main_2(Object* object) {
    obj_run_stage(main_2_stages, object, &effect_stages_log);
}

void init_3(Object* object) {
    effect_init_as(object, 24, fv(owner_of(object))->draw_group, 1, 5);
}
void main_3(Object* object) {
    ObjectView* o = view(object);
    once(object);
    // At a cued frame the effect changes its blending and jumps 64 scaled pixels up. The cue is
    // cleared because nudge adds to the place, and a second pass would lift it again.
    if (o->frame_cue == 0) return;
    o->frame_cue = 0;
    o->blend_destination = 1;
    nudge(object, owner_of(object), 0.0f, 64.0f);
}

void init_4(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, 26, 1);
    copy_look(object, owner, 0);
    o->colour[0] = 0.5f;
    o->draw_group = 2;
    o->draw_order = -1;
    nudge(object, owner, 0.0f, 64.0f);
}
void main_4(Object* object) {
    Fighter* owner = owner_of(object);
    fighter_object_take_place(object, owner);
    nudge(object, owner, 0.0f, 64.0f);
    anim_step_object(object);
    // The effect has no length of its own: it stays on the owner until the swing's timer reaches 0
    // or move 7 takes over.
    if (fv(owner)->action_timer == 0 || fv(owner)->move_number == 7) end_now(object);
}

void init_5(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, 31, 1);
    copy_look(object, owner, 0);
    o->draw_group = 2;
    o->timer = 10;
    nudge(object, owner, 0.0f, 40.0f);
}
void main_5(Object* object) {
    ObjectView* o = view(object);
    o->scale[0] -= 0.1f;
    o->scale[1] -= 0.1f;
    once(object);
    // The effect ends with its animation or after ten frames, whichever comes first. Ten is also
    // the number of steps of 0.1 that take a scale of 1.0 down to nothing.
    if (timer_out(object)) end_now(object);
}

// Variant 6's place: 9 behind the owner, up by up, shown on the owner's frames with a mark.
void trail_place(Object* object, Fighter* owner, float up) {
    ObjectView* o = view(object);
    fighter_object_take_place(object, owner);
    nudge(object, owner, -9.0f, up);
    o->active = uint8_t(fv(owner)->frame_mark);
}
void init_6(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    // The argument tells the two copies apart: 0 uses animation 30 at full colour[0], 1 uses
    // animation 31 at 0.35. They start with blend destination 5, and main_6 changes it to 1 from
    // its first update.
    effect_begin(object, owner, 30u + o->item, 5);
    copy_look(object, owner, 0x20);
    o->draw_group = fv(owner)->draw_group;
    o->draw_order = -1;
    o->colour[0] = o->item == 0 ? 1.0f : 0.35f;
    trail_place(object, owner, 40.0f);
}
void main_6(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    o->blend_destination = 1;
    o->draw_group = p->draw_group;
    o->draw_order = -1;
    trail_place(object, owner, 38.0f);
    anim_step_object(object);
    // Both dives make this trail, so it lives while the owner is in the air in move 3 or move 8
    // and ends on landing or on any other move.
    if (!p->airborne || (p->move_number != 3 && p->move_number != 8)) end_now(object);
}

void init_7(Object* object) {
    Fighter* owner = owner_of(object);
    effect_init_as(object, 32, fv(owner)->draw_group, -1, 1);
    nudge(object, owner, 24.0f, 116.0f);
}

void init_by_argument(Object* object) {
    // Here the argument is the number of the animation itself, such as 55, 56 or 59. Variants 8
    // and 9 share this init: 8 is moved to the owner each update, 9 stays where it was made.
    effect_init_as(object, view(object)->item, 2, ORDER_KEPT, 1);
}
void main_8(Object* object) {
    fighter_object_take_place(object, owner_of(object));
    once(object);
}

void init_10(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, o->item, 5);
    copy_look(object, owner, 0x20);
    o->draw_group = 2;
    o->timer = 10;
    // Starts 50 behind the owner and 110 up, then drifts 2 pixels a frame further back and 1 down.
    // Over its ten frames main_10 takes 0.1 off colour[0] each time.
    o->effect_speed_x = fv(owner)->faces_right ? -0x20000 : 0x20000;
    o->effect_speed_y = -0x10000;
    nudge(object, owner, -50.0f, 110.0f);
}
void main_10(Object* object) {
    ObjectView* o = view(object);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->effect_speed_x));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), o->effect_speed_y));
    o->colour[0] -= 0.1f;
    anim_step_object(object);
    if (timer_out(object)) end_now(object);
}

// Variant 11 follows the shot it was made with (Object.namer); it ends with that shot.
Fighter* followed_shot(Object* object) {
    // The shot may have been freed since the last update, so the stored pointer is checked against
    // the live list on each use before it is followed.
    void* shot = view(object)->namer;
    return live_shot_of(shot, owner_of(object)) ? static_cast<Fighter*>(shot) : nullptr;
}
void init_11(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, 62, 1);
    copy_look(object, owner, 0x20);
    o->draw_group = 2;
    o->draw_order = -1;
    // If no shot could be made, the field is cleared and main_11 ends the effect on its first
    // update. The same happens as soon as the shot enters its end routine, state[0] above 1.
    o->namer = live_shot_of(fv(owner)->projectile, owner) ? fv(owner)->projectile : nullptr;
    if (Fighter* shot = followed_shot(object)) fighter_object_take_place(object, shot);
}
void main_11(Object* object) {
    ObjectView* o = view(object);
    Fighter* shot = followed_shot(object);
    if (!shot || fv(shot)->state[0] > 1) {
        end_now(object);
        return;
    }
    fighter_object_take_place(object, shot);
    o->faces_right = fv(shot)->faces_right;
    anim_step_object(object);
}

void init_12(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, 58, 1);
    copy_look(object, owner, 0x20);
    o->draw_group = 2;
    place_effect(object, owner, place_by_mark(throw_places, owner, &throw_places_log));
}

void init_13(Object* object) {
    Fighter* owner = owner_of(object);
    ObjectView* o = view(object);
    effect_begin(object, owner, o->item, 1);
    copy_look(object, owner, 0);
    o->draw_group = 2;
}
void main_13(Object* object) {
    Fighter* owner = owner_of(object);
    fighter_object_take_place(object, owner);
    anim_step_object(object);
    // The effect stays until its animation is over or the thrower reaches a frame without a mark.
    // The sound belongs to that ending, so it is played once.
    if (!fighter_object_animation_ended(object) && fv(owner)->frame_mark != 0) return;
    end_now(object);
    gsnd_own53(owner);
}

const ObjectStepTable effect_steps[] = {{init_0, main_0, obj_step_free, obj_free},
                                        {init_1, main_1, obj_step_free, obj_free},
                                        {init_2, main_2, obj_step_free, obj_free},
                                        {init_3, main_3, obj_step_free, obj_free},
                                        {init_4, main_4, obj_step_free, obj_free},
                                        {init_5, main_5, obj_step_free, obj_free},
                                        {init_6, main_6, obj_step_free, obj_free},
                                        {init_7, once, obj_step_free, obj_free},
                                        {init_by_argument, main_8, obj_step_free, obj_free},
                                        {init_by_argument, once, obj_step_free, obj_free},
                                        {init_10, main_10, obj_step_free, obj_free},
                                        {init_11, main_11, obj_step_free, obj_free},
                                        {init_12, once, obj_step_free, obj_free},
                                        {init_13, main_13, obj_step_free, obj_free}};

void fighter38_effect(Object* object, uint32_t) {
    // The gates come before the variant's own step: no owner, nothing runs; an interrupted owner
    // frees the effect at once; a super flash that holds the owner holds the effect too, without
    // ageing it.
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (fv(owner)->special_move_flag) {
        obj_free(object);
        return;
    }
    if (fighter_flash_holds(owner)) return;
    const uint8_t variant = view(object)->number;
    // Effects 0, 1 and 2 belong to the ground slam and go as soon as the owner is in any move but
    // 2. The others look after their own end.
    if (variant <= 2 && fv(owner)->move_number != 2) {
        obj_free(object);
        return;
    }
    const uint32_t count = sizeof effect_steps / sizeof effect_steps[0];
    if (variant >= count) {
        fighter_table_index_refused(&effect_variants_log, variant, count, "nothing runs");
        return;
    }
    obj_run_step_table(&effect_steps[variant], object, &effect_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter38_effect}, {SHOT_KIND, fighter38_shot}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

Object* fighter38_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t argument) {
    // The argument and the place are written after the object is made, so the variant's init,
    // which reads item, depends on running later, in the object's own update.
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, variant);
    if (!object) return nullptr;
    view(object)->item = argument;
    fighter_object_take_place(object, fighter);
    return object;
}

Fighter* fighter38_spawn_shot(Fighter* fighter, uint8_t variant) {
    // The newest option asks for the shot to be noted in Fighter.newest_shot, which slam_wait
    // watches and release() clears.
    return fighter_shot_spawn_with(fighter, SHOT_KIND, variant, FighterShotOptions{.newest = 1});
}

Fighter* fighter38_crystal_shot(Fighter* fighter, int i) {
    // i & 1 keeps the index inside the two slots. The slot alone isn't proof that the shot is
    // still out, so the live list is asked before the pointer is handed on.
    void* shot = fv(fighter)->crystal_bits[i & 1];
    return shot && live_shot_of(shot, fighter) ? static_cast<Fighter*>(shot) : nullptr;
}

int fighter38_flash_hold(Fighter* fighter, int32_t a) {
    // One step of move 7's charge, for the ground and the air. It returns 0 while the fighter must
    // stay in it, and 1 on the update that moves the step on, when the caller sets the release
    // animation. Changing the animation is what ends HELD_CUE and lets the shot go.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        // Writing another value over cue 1 stops a second shot on the next update, and the value
        // itself tells the new shot to stay with the fighter.
        f->frame_cue = HELD_CUE; // fires once
        fighter38_spawn_shot(fighter, 4);
        f->action_timer = 50;
        f->super_flash = 1;
        effect_super_flash_object(fighter, a, 110);
    }
    // For 50 updates the flash holds everything below, so neither the button nor the wait timer
    // counts yet.
    if (f->super_flash == 1) {
        if (f->action_timer > 0) --f->action_timer;
        if (f->action_timer <= 0) f->super_flash = 0;
        return 0;
    }
    // The computer releases when the animation ends. A human releases at that point too if no
    // punch is held; while one is held, or the animation is still running, the wait timer runs
    // down from 90 and forces the release at 0.
    if (!fighter_is_human(fighter)) {
        if (!fighter_animation_ended(fighter)) return 0;
    } else if (!fighter_animation_ended(fighter) || (fighter_held(fighter) & PUNCHES)) {
        if (f->wait_timer > 0) --f->wait_timer;
        if (f->wait_timer > 0) return 0;
    }
    next(fighter);
    return 1;
}

void fighter38_setup(Fighter* fighter) {
    // The slots are emptied before the first move, because fighter38_crystal_shot takes a null
    // slot to mean no shot.
    fv(fighter)->crystal_bits[0] = nullptr;
    fv(fighter)->crystal_bits[1] = nullptr;
    fighter_attach_parts_kind269(fighter);
}

void fighter38_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order of the checks settles commands that overlap. Move 6's input ends in the same down,
    // down-back, back and punch as move 0's, and move 2's ends like move 3's, so the longer
    // command has to be tried first or the shorter one would take it.
    CommandInput* swing_record = fighter_move_record(fighter, 6);
    if (cmd_match(fighter, swing_record, swing_command) && fighter_meter_allows_super(fighter) &&
        (f->airborne ? cmd_air_super_allowed(fighter) : fighter_may_start_super(fighter))) {
        fighter_mark_super_start(fighter);
        if (!f->airborne) face_opponent(fighter);
        f->move_number = 6;
        f->attacking = 1;
        cmd_take_punch_level(fighter, swing_record);
        // The end of move 6's own input is also a full command for move 7. Without this clearing,
        // the motion that started the super could set off the follow-up as soon as its window
        // opens.
        cmd_clear_input(fighter_move_record(fighter, 7)); // the follow-up needs a command made in the super
        return;
    }
    CommandInput* dives_record = fighter_move_record(fighter, 8);
    if (cmd_match(fighter, dives_record, dive_super_command) && fighter_meter_allows_super(fighter) &&
        cmd_air_super_allowed(fighter)) {
        fighter_mark_super_start(fighter);
        f->move_number = 8;
        f->attacking = 1;
        cmd_take_kick_level(fighter, dives_record);
        return;
    }
    // Move 7 can be entered just from step 3 of move 6 while wait_timer is 1, the window that
    // swing_release opens and swing closes. Unlike moves 6 and 8 it makes no test of the meter.
    if (fighter_levels_are(fighter, 0, 8) && f->state[3] == 3 && f->move_number == 6 && f->wait_timer == 1 &&
        cmd_match(fighter, fighter_move_record(fighter, 7), quarter_back_punch)) {
        const uint16_t changed = fighter_changed_word(fighter);
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 7;
        // The level of the follow-up is the strongest punch that changed: heavy 2, medium 1,
        // otherwise 0. It goes in action_timer_2, where shot_d_init picks it up, and
        // attack_strength keeps the level of the super.
        f->action_timer_2 = (changed & HEAVY_PUNCH) ? 2 : (changed & MEDIUM_PUNCH) ? 1 : 0;
        return;
    }
    CommandInput* rise_record = fighter_move_record(fighter, 1);
    if (cmd_match(fighter, rise_record, rising_command) &&
        (f->airborne ? cmd_air_special_allowed(fighter) : fighter_may_start_special(fighter))) {
        fighter_mark_special_start(fighter);
        if (!f->airborne) face_opponent(fighter);
        f->move_number = 1;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, rise_record);
        return;
    }
    if (cmd_check_special(fighter, 5, quarter_forward_kick, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 2, half_back_kick, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 0, quarter_back_punch, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 4, half_forward_punch, 0, cmd_take_punch_strength)) return;
    CommandInput* dive_record = fighter_move_record(fighter, 3);
    if (cmd_match(fighter, dive_record, quarter_back_kick) && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 3;
        f->attacking = 1;
        cmd_take_kick_strength(fighter, dive_record);
        return;
    }
    if (cmd_check_taunt(fighter, 9)) return;
    cmd_check_counter_attack(fighter, 10);
}

void fighter38_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter38_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The dive kick needs a medium kick with down held, more than 32 pixels above the floor.
    // direction is read as signed, so the 0xFF left by a bounce counts as -1 and refuses a second
    // one in the same jump, which then becomes an ordinary jump attack.
    if (f->attack_is_kick && f->attack_strength == 1 && int8_t(f->direction) > 0 &&
        (f->held_for_moves & DOWN) && f->y - f->floor_y > 32) {
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        fighter_start_attack(fighter, 31);
        return;
    }
    fighter_start_normal_attack(fighter);
}

int fighter38_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter38_special_steps(Fighter* fighter) {
    // Both shots take their place from the angle this fighter advances. If one is frozen by a hit
    // and the fighter went on, the angle would run ahead and the shot would jump on waking, so the
    // whole super waits for it.
    if (fv(fighter)->move_number == 6)
        for (int i = 0; i < 2; ++i) {
            Fighter* shot = fighter38_crystal_shot(fighter, i);
            if (shot && fv(shot)->hold_freeze) return; // a swinging shot in hit-stop holds the super
        }
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter38_throw_steps(Fighter* fighter) {
    if (fv(fighter)->attack_posture == 0)
        fighter_run_throw_steps(ground_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(air_throw_steps, &throw_steps_log, fighter);
}

void fighter38_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter38_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter38_descriptor =
    FIGHTER_DESCRIPTOR(38, fighter38_setup, fighter38_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter38_module = fighter_module(38, &fighter38_descriptor, kinds);
