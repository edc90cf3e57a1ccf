// Fighter 30: a fighter with a hawk. The hawk (kind 244) is a part object that lives all round
// beside her and carries out the orders her moves write into Fighter.hawk_order; she rides it
// (move 6) and attacks or dives from it (moves 7 and 8), sends it to dive, swoop and peck, sweep
// or strike (moves 3, 5, 9 and 11), heals while it flies off (super 2), dashes, leaps and slashes
// with a follow-up press (moves 1, 4 and 10); a ground and an air throw, two intros and six win
// poses. Kinds 245 (effects) and 246 (shots, the hawk's and the slash's).
#include "game/fighters/modules/fighter30.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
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
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The spawning helpers below write these numbers into the objects they make, and the kinds table
// near the end maps each to the routine that runs it, so a number changed here must still agree
// with that table and with the module list.
enum : uint32_t {
    HAWK_KIND = 244,
    EFFECT_KIND = 245,
    SHOT_KIND = 246,
};
// An order is written into Fighter.hawk_order by her moves and cleared by take_order, so each is
// carried out once; 0 means none waiting. Order numbers are not stage numbers: 1-5 go through
// stage_of_order (order 2, the swoop, runs stage 3, because stage 2 is the flight home), and the
// rest are tested by name in stage_hover.
enum : uint8_t {
    ORDER_DIVE = 1,
    ORDER_SWOOP = 2,
    ORDER_RIDE = 3,
    ORDER_SWEEP = 4,
    ORDER_AWAY = 5,
    ORDER_WIN_PERCH = 6,
    ORDER_INTRO_PERCH = 7,
    ORDER_IDLE_PERCH = 8,
    ORDER_STRIKE = 9,
    ORDER_MEET = 10,
};
ModuleTableLog strength_log{"fighter 30's strengths", 0};

uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// A speed given facing left (the table's sign), turned by the facing.
int32_t facing_left_speed(uint8_t faces_right, int32_t speed) {
    // Facing left, forward is negative x. The table value -0x78000 (7.5 pixels in 16.16) stays
    // negative facing left and becomes +0x78000 facing right. fighter_toward_facing takes the
    // opposite convention, positive for forward, so the two must not be swapped without changing
    // the sign.
    return faces_right ? -speed : speed;
}
// The hawk (or any object record) in the Fighter layout, for its speeds and its frame.
FighterView* as_work(Object* object) {
    // This relies on both records sharing their layout for the fields used through it: speeds,
    // state levels, frame cue and frame mark. It is a view of the same memory, not a copy, so
    // writes through it change the object.
    return fv(reinterpret_cast<Fighter*>(object));
}
// Null when the object pool was empty at fighter30_attach_hawk, so callers test it before use.
Object* hawk_of(Fighter* fighter) {
    return fv(fighter)->hawk_object;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t dash_command[] = {BACK, DOWN_BACK, STEP_THEN_BUTTON | DOWN, PUNCHES};
// Every list has the same form: directions in order, the last one marked with STEP_THEN_BUTTON,
// then one button mask. cmd_match is given the pointer without a length, so a list must keep this
// form.
const uint16_t prayer_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t send_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t leap_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t ride_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// The directions are those of ride_command and only the button differs. The ride starts beside a
// near hawk, while this list counts for move 7 once she is already hanging from it.
const uint16_t dive_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// The first five directions are the whole of send_command, also with punches, so a finished sweep
// input can contain a finished send. fighter30_command_check therefore tests the sweep before the
// send.
const uint16_t sweep_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
const uint16_t slash_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// The sweep's directions with kicks instead of punches, so the button alone decides between moves
// 9 and 11.
const uint16_t strike_command[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    KICKS};

// The least distance, by strength, at which a standing punch takes its far form.
const uint16_t punch_distances[] = {32, 50, 58};
// Forward speeds as if facing left: 7.5, 8.5 and 9.5 pixels, turned by facing_left_speed.
const int32_t dash_speeds[] = {-0x78000, -0x88000, -0x98000};
const uint8_t dash_frames[] = {18, 23, 28};
// The order of the fields is x speed, x acceleration, y speed, y acceleration. Forward is positive
// here, unlike in dash_speeds, because the leap moves through the facing-aware routines. With no y
// acceleration she climbs at a steady 6.5 pixels until leap_rise adds gravity.
const FighterMotion leap_speeds[] = {
    {0x68000, 0, 0x68000, 0}, {0x80000, 0, 0x68000, 0}, {0x98000, 0, 0x68000, 0}};
const uint8_t leap_frames[] = {10, 12, 14};
struct Speeds {
    int32_t x, y;
};
// Rows 0-2 are the three strengths of move 7 and rows 3-5 those of super 11, which adds 3 to its
// strength. The x is signed for facing left and a negative y goes down.
const Speeds dive_speeds[] = {{-0x68000, -0x50000}, {-0x80000, -0x4C000}, {-0x98000, -0x48000},
                              {-0x57C00, -0x43800}, {-0x6C000, -0x40200}, {-0x80400, -0x3CC00}};
const uint8_t strike_counts[] = {2, 2, 4};
// The index is the low four direction bits and the value a heading in 32nds of a turn for a
// fighter facing left: 0 up, 8 right, 16 down, 24 left. 255 stands for no direction and also
// covers impossible pairs such as index 3, up with down.
const uint8_t ride_directions[] = {255, 0, 16, 255, 24, 28, 20, 255, 8, 4, 12, 255, 255, 255, 255, 255};
// Whole pixels added to her height, indexed by the hawk's frame mark. Entry 0 must stay 0, because
// ride_fly resets the mark to 0 and reads this table on every frame.
const int16_t ride_bob[] = {0, 1, 0, 1, 1, -1, -1, -1, 0, 1, 0, 0, 2, 0, -2, -1};
ModuleTableLog bob_log{"fighter 30's ride bob", 0};
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5};
ModuleTableLog win_log{"fighter 30's win animations", 0};

// The quick sine of a heading (32nds of a turn), or its cosine, as 16.16.
int32_t heading_sine(uint8_t heading) {
    // One step of heading is 8 of 256, shifted up to a 16-bit angle. Heading 4 gives 32, then
    // 0x2000, an eighth of a turn.
    return gmath_quick_sine(BinaryAngle(((heading * 8u) & 255u) << 8));
}
// The cosine drives y and the sine drives x throughout, which is what makes heading 0 point
// straight up.
int32_t heading_cosine(uint8_t heading) {
    return gmath_quick_cosine(BinaryAngle(((heading * 8u) & 255u) << 8));
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    next(fighter);
    const uint32_t s = strength(fighter);
    // Attack numbers 0-5 are pairs by strength, near then far. A medium punch (s = 1) at distance
    // 49 starts attack 2, and at distance 50 it starts attack 3.
    fighter_start_attack(fighter, 2u * s + (fv(fighter)->distance >= punch_distances[s] ? 1u : 0u));
}

// Attacks 6-11, again near and far by strength, with one limit of 48 for all three. The heavy kick
// goes to step 2 of its table, heavy_kick_step, which adds a ground impact; the others run the
// plain attack step.
void stand_kick_choice(Fighter* fighter) {
    const uint32_t s = strength(fighter);
    go(fighter, s == 2 ? 2 : 1);
    fighter_start_attack(fighter, 6u + 2u * s + (fv(fighter)->distance >= 48 ? 1u : 0u));
}

void heavy_kick_step(Fighter* fighter) {
    // The cue bit is taken before the animation is stepped, so it belongs to the frame now showing
    // and one mark gives one impact.
    if (fighter_take_cue_bit(fighter, 0)) {
        effect_impact_small(fighter, 0, 0);
        gsnd_common64_65(fighter);
    }
    fighter_attack_step(fighter);
}

void crouch_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    // Forward held with the heavy punch turns it into the slide, attack 30. go replaces the step
    // already chosen by next, so slide_step runs from the following frame, with a forward speed of
    // 4 pixels and no braking.
    if (s == 2 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        f->accel_x = 0;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x40000);
        fighter_start_attack(fighter, 30);
        return;
    }
    // The plain crouching punches are attacks 12-14.
    fighter_start_attack(fighter, 12 + s);
}

void slide_step(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_crouch(fighter);
        return;
    }
    // She slides while the frames carry no cue. A marked frame holds her in place, so the slide's
    // length is set by the animation data and not by a timer.
    if (fv(fighter)->frame_cue == 0) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
// Step 2 is reached through go in stand_kick_choice; entries cannot be reordered without changing
// the numbers passed there. The same holds for the slide in the next table.
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, heavy_kick_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step, slide_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 30's ground attacks", 0};

// ---------------------------------------------------------------- shared steps

// Steps the animation; on a non-zero cue r3 + 1 and the order.
template <uint8_t ORDER> void order_on_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    // The hawk reads the order while it hovers (the strike order also on its way home).
    // stage_hover clears any order on its first frame, so one given while the hawk is busy
    // elsewhere is lost.
    fv(fighter)->hawk_order = ORDER;
}

// Moves while speed and acceleration have opposite signs (the slide slows to a stop); at the
// animation's end crouching.
void slow_to_crouch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A dash speed of 0x78000 against -0x8000 lasts 15 moves and lands exactly on 0. The separate
    // test for zero is needed because 0 counts as not negative: with a negative acceleration the
    // signs would still differ and she would begin to slide backwards.
    if ((f->speed_x < 0) != (f->accel_x < 0) && f->speed_x != 0) fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

void step_then_crouch_at_end(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

// The landing shared by the leap, the ride and the hop off the hawk. It moves on by one step, so
// the caller's table must hold the recovery step right after the falling one. Speeds are left as
// they are; a caller that needs them gone stops her itself, as hop_off_fall does.
void land_here(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    anim_set_fighter(fighter, 2, animation);
    effect_impact_small(fighter, 0, 0);
    gsnd_common64_65(fighter);
}

// Common start of the ride and of super 11. on_hawk is cleared because stage_carry waits for it to
// become 1 before it takes hold of her. She rises at 8 pixels slowed by 0x5000 a step, and the
// mounting step catches her 80 pixels above the floor.
void jump_to_hawk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->hawk_order = ORDER_RIDE;
    f->on_hawk = 0;
    fighter_stop(fighter);
    f->speed_y = 0x80000;
    f->accel_y = -0x5000;
    f->airborne = 1;
    // The ride's time limit, counted down by ride_fly for a human player and by ride_air_attack.
    f->action_timer = 360;
    gsnd_common58_61(fighter);
    anim_set_fighter(fighter, 2, 24);
    // The computer waits 30 frames of flight before ride_fly looks at its planned attack.
    if (!fighter_is_human(fighter)) f->action_timer_2 = 30;
}

// Ends the dive of move 7 and a super 11 dive that touched nobody. Only the vertical speed is
// stopped: the forward speed is kept and given an opposing acceleration, because the next step in
// both move tables is slow_to_crouch, which needs the two signs to differ.
void dive_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    anim_set_fighter(fighter, 2, 36 + strength(fighter));
    fighter_stop_y(fighter);
    f->accel_x = fighter_toward_facing(f->faces_right, -0x8000);
    effect_impact_small(fighter, 0, 0);
    gsnd_common64_65(fighter);
}

// Takes a frame's mark as a nudge after the animation's end test: at the end stands (one step
// on when standing should start a frame later), else steps.
void stand_one_step_on(Fighter* fighter) {
    fighter_return_to_stand(fighter);
    next(fighter);
    fv(fighter)->frame_timer = 1;
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- moves

void dash_start(Fighter* fighter) {
    fv(fighter)->counts_as_crouching = 1;
    fighter_stop(fighter);
    fighter_start_special(fighter, 4, &strength_log);
}

// Nothing moves until the animation reaches a marked frame. The trail effect (variant 2) is made
// on that same frame, and it lives just as long as her frames go on carrying a cue.
void dash_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->speed_x = facing_left_speed(f->faces_right,
                                   fighter_table_value(dash_speeds, f->attack_strength, &strength_log));
    f->action_timer = fighter_table_value(dash_frames, f->attack_strength, &strength_log);
    fighter30_spawn_effect_245(fighter, 2);
}

void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    // The starting count is read again from attack_strength so the sound can fall at the halfway
    // point: 18 gives 9, 23 gives 11, 28 gives 14. The timer passes each value once, so the sound
    // plays once. The strength must not change during the dash.
    const uint8_t start = fighter_table_value(dash_frames, f->attack_strength, &strength_log);
    if (f->action_timer == start / 2) gsnd_common48(fighter);
    // The frame that finds the timer at 0 has moved her too, so a light dash of 18 makes 19 moves.
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 7 + strength(fighter));
    // Acceleration against the dash hands over to slow_to_crouch, which brakes her and ends the
    // move.
    f->accel_x = fighter_toward_facing(f->faces_right, -0x8000);
}

void leap_start(Fighter* fighter) {
    fighter_stop(fighter);
    fighter_start_special(fighter, 15, &strength_log);
}

// Waits for the marked frame, then leaves the ground and makes the leap's trail, variant 3.
void leap_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    fighter_set_motion(fighter, fighter_table_value(leap_speeds, f->attack_strength, &strength_log));
    f->action_timer = fighter_table_value(leap_frames, f->attack_strength, &strength_log);
    fighter30_spawn_effect_245(fighter, 3);
}

void leap_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    // The steady climb is over. Drag and gravity are set here, while the 6.5 pixels of upward
    // speed are kept, so she curves over instead of dropping at once.
    next(fighter);
    anim_set_fighter(fighter, 2, 18);
    f->accel_x = -0x3000;
    f->accel_y = -0x6000;
}

void leap_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    // Speeds are relative to her facing here, so a positive x speed is forward. The test stops her
    // drift once the drag of 0x3000 has used it up and keeps her from floating backwards.
    if (fv(fighter)->speed_x > 0) fighter_move_x_facing(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) land_here(fighter, 19);
}

// ---- move 6: the ride

void ride_start(Fighter* fighter) {
    next(fighter);
    // The jump up to the hawk is not an attack; attacking is set again when she strikes from it.
    fv(fighter)->attacking = 0;
    jump_to_hawk(fighter);
}

void ride_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    anim_step_fighter(fighter);
    // True while she is still lower than 80 pixels above the floor. Once she is high enough she is
    // shifted 32 pixels down, with the change to the hanging animation, and on_hawk tells
    // stage_carry to fix the hawk above her.
    if (fighter_below_floor_by(fighter, -80)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 25);
    f->y_fixed = fighter_fixed_add(f->y_fixed, -32 << 16);
    f->on_hawk = 1;
    gsnd_fighter_sound(fighter, 46);
}

void ride_mount(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 26);
}

// Lets go of the hawk and continues at step 4, ride_fall. With slash she attacks on the way down,
// starts 24 pixels higher and drifts 3 pixels forward or back as held; positive is forward because
// ride_fall moves by the facing. Clearing on_hawk is what sends the hawk home.
void ride_drop(Fighter* fighter, int slash) {
    FighterView* f = fv(fighter);
    go(fighter, 4);
    fighter_stop(fighter);
    f->accel_y = -0x5000;
    if (slash) {
        f->attacking = 1;
        f->y_fixed = fighter_fixed_add(f->y_fixed, 24 << 16);
        const uint16_t held = f->held_for_moves;
        f->speed_x = held & FORWARD ? 0x30000 : held & BACK ? -0x30000 : 0;
        anim_set_fighter(fighter, 2, 30);
    } else {
        anim_set_fighter(fighter, 2, 24);
    }
    f->on_hawk = 0;
}

void ride_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    face_opponent(fighter);
    uint8_t d = ride_directions[f->held_for_moves & 0xF];
    // The table is written for facing left. Facing right, heading 24 becomes 8, while up (0) and
    // down (16) map to themselves; the mask turns 32 back into 0.
    if (d != 255 && f->faces_right) d = uint8_t((32 - d) & 31);
    f->direction = d;
    if (d != 255) {
        // 130 percent of a unit step, so 1.3 pixels straight and about 0.9 on each axis on a
        // diagonal.
        f->y_fixed = fighter_fixed_add(f->y_fixed, gmath_div(heading_cosine(d) * 130, 100));
        f->x_fixed = fighter_fixed_add(f->x_fixed, gmath_div(heading_sine(d) * 130, 100));
        // Flight is kept between the floor and 128 pixels above it. The upper limit is set by
        // snapping to the floor and adding 128, which gives the same height whatever she overshot
        // by.
        if (fighter_landed(fighter)) fighter_snap_to_floor(fighter);
        if (!fighter_below_floor_by(fighter, -128)) {
            fighter_snap_to_floor(fighter);
            f->y_fixed = fighter_fixed_add(f->y_fixed, 128 << 16);
        }
    }
    // The hawk's frame mark bobs her; without a hawk (none was made) mark 0.
    if (Object* hawk = hawk_of(fighter)) {
        f->y_fixed = fighter_fixed_add(
            f->y_fixed, int32_t(fighter_table_value(ride_bob, uint8_t(as_work(hawk)->frame_mark), &bob_log))
                            << 16);
        // The mark is used up, so one marked hawk frame gives one nudge.
        as_work(hawk)->frame_mark = 0;
    }
    // Every path for the computer returns inside this block, so the 360-frame limit and the button
    // tests below apply to human players alone.
    if (!fighter_is_human(fighter)) {
        // When the fight stops, the computer lets go at once, half of the time with the falling
        // slash. next leads from step 3 to ride_fall.
        if (fighter30_fight_suspended(fighter)) {
            next(fighter);
            const int slash = matchobj_random() & 1;
            if (slash) f->attacking = 1;
            anim_set_fighter(fighter, 2, slash ? 30 : 24);
            f->on_hawk = 0;
            fighter_stop(fighter);
            f->accel_y = -0x5000;
            return;
        }
        if (f->action_timer_2 > 0) {
            --f->action_timer_2;
            return;
        }
        // The low four bits choose the attack from the hawk, 1 for move 7 and 2 for move 8, and
        // the bits from 13 up give its strength: 0x4001 means move 7 at strength 2. Another value
        // keeps her flying.
        const uint8_t wanted = uint8_t(f->computer_script_value & 0xF);
        if (wanted != 1 && wanted != 2) return;
        f->move_number = wanted == 1 ? 7 : 8;
        f->attack_strength = uint8_t(f->computer_script_value >> 13);
        // The move number has just changed, so the step must go back to 0 for the new move's table
        // to start at its first routine.
        go(fighter, 0);
        f->attacking = 1;
        return;
    }
    // A beaten opponent ends the ride: the timer set to 1 runs out in the countdown below, on this
    // same frame.
    if (fv(fighter_other(fighter))->health < 0) f->action_timer = 1;
    const uint16_t pressed = fighter_pressed_word(fighter);
    const int heavy = (pressed & (HEAVY_PUNCH | HEAVY_KICK)) != 0;
    if (!heavy) {
        --f->action_timer;
        // While time remains, light and medium buttons attack without leaving the hawk. The loop
        // stops at the first match, so a light punch wins over buttons pressed together with it.
        if (f->action_timer > 0 && !fighter30_fight_suspended(fighter)) {
            static const uint16_t buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, LIGHT_KICK, MEDIUM_KICK};
            static const uint8_t attacks[] = {28, 29, 31, 32};
            for (int i = 0; i < 4; ++i)
                if (pressed & buttons[i]) {
                    go(fighter, 6);
                    f->attacking = 1;
                    anim_set_fighter(fighter, 2, attacks[i]);
                    return;
                }
            return;
        }
    }
    // Reached by a heavy button, by the time running out or by a stopped fight. The slash needs
    // the heavy punch; the heavy kick and the other two cases give a plain drop.
    ride_drop(fighter, (pressed & HEAVY_PUNCH) != 0);
}

void ride_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (fighter_landed(fighter)) land_here(fighter, 27);
}

void ride_landed(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_crouch(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// An attack made while hanging. The ride's timer goes on counting, so attacking does not lengthen
// the ride, and on_hawk stays set, so the hawk keeps its place. At the end she returns to step 3
// and ride_fly.
void ride_air_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    --f->action_timer;
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    anim_set_fighter(fighter, 2, 26);
    go(fighter, 3);
    f->attacking = 0;
}

// ---- moves 7 and 8: off the hawk

void dive_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 33 + strength(fighter));
    // With no order given, stage_carry sees on_hawk cleared and sends the hawk home. fighter_stop
    // comes before the speeds because it would wipe them.
    f->on_hawk = 0;
    fighter_meter_gain(fighter, 4);
    fighter_stop(fighter);
    // A straight line, since no acceleration is set. A light dive facing right moves 6.5 pixels
    // forward and 5 down each frame.
    const Speeds s = dive_speeds[strength(fighter)];
    f->speed_x = facing_left_speed(f->faces_right, s.x);
    f->speed_y = s.y;
    f->y_fixed = fighter_fixed_add(f->y_fixed, 48 << 16);
    gsnd_fighter_sound(fighter, 24);
    gsnd_fighter_sound(fighter, 40);
}

void dive_fly(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) dive_landing(fighter);
}

// She hops backwards off the hawk while it dives in her place. The order and the cleared on_hawk
// are written on the same frame; stage_carry tests the order first, so the hawk dives instead of
// going home.
void hop_off_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 39);
    f->on_hawk = 0;
    f->hawk_order = ORDER_DIVE;
    fighter_stop(fighter);
    f->speed_x = facing_left_speed(f->faces_right, 0x10000);
    // Drag against a backward speed of 1 pixel; 0x10000 against 0x400 lasts 64 moves.
    f->accel_x = facing_left_speed(f->faces_right, -0x400);
    f->speed_y = 0x50000;
    f->accel_y = -0x5000;
    gsnd_fighter_sound(fighter, 30);
}

void hop_off_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The sign test of slow_to_crouch, so her backward drift stops at zero and does not turn
    // forward.
    if ((f->speed_x < 0) != (f->accel_x < 0) && f->speed_x != 0) fighter_move_x(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    land_here(fighter, 40);
    // land_here has left the speeds untouched, and the recovery step that follows does not move
    // her.
    fighter_stop(fighter);
}

// ---- move 10 and move 12: the slash

void slash_start(Fighter* fighter) {
    // connected is cleared so that a touch from an earlier attack cannot open the follow-up in
    // slash_cut.
    FighterView* f = fv(fighter);
    f->connected = 0;
    f->dance_shot = nullptr;
    f->dance_press = 0;
    fighter_start_special(fighter, 42, &strength_log);
}

// The cue bits steer the cut: bit 0 sends out the bound shot, bit 1 opens the window for a second
// punch, bit 2 closes it. A press is remembered in dance_press, but the follow-up animation also
// needs the cut to have connected; otherwise the current animation runs on to its end.
void slash_cut(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 0)) fighter30_spawn_bound_shot(fighter, 3, 0);
    if ((f->frame_cue & 2) && f->dance_press == 0 && (fighter_pressed_word(fighter) & PUNCHES))
        f->dance_press = 1;
    if (f->frame_cue & 4) {
        next(fighter);
        if (f->dance_press == 1 && f->connected) anim_set_fighter(fighter, 2, 45 + strength(fighter));
    }
    fighter_apply_frame_nudge(fighter);
}

void slash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        // A player who pressed returns to standing the plain way, whether or not the follow-up
        // came out; without a press the standing animation is also moved on by a step.
        if (f->dance_press == 0)
            stand_one_step_on(fighter);
        else
            fighter_return_to_stand(fighter);
        f->dance_press = 0;
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

// Move 12, started by the counter attack check. It uses the slash shot with item 1, which selects
// that shot's own animation, and it has no follow-up window.
void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 61);
}

void counter_cut(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_take_cue_bit(fighter, 0)) {
        next(fighter);
        fighter30_spawn_bound_shot(fighter, 3, 1);
    }
    fighter_apply_frame_nudge(fighter);
}

void counter_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        stand_one_step_on(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

// ---- super 2: the prayer

void prayer_start(Fighter* fighter) {
    // prayer_wait is set above 0 here because stage_away keeps the hawk aloft until it reads 0;
    // prayer_over is cleared because both auras close as soon as it is set. Both must be ready
    // before the hawk and the auras look at them.
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->prayer_wait = 40;
    f->prayer_over = 0;
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 10);
    f->hawk_order = ORDER_AWAY;
}

void prayer_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The marked frame starts the super flash. The order is withdrawn here, so a hawk that could
    // not take it by now does not fly off late.
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash_object(fighter, -1, 67);
        f->hawk_order = 0;
    }
    anim_step_fighter(fighter);
}

void prayer_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flash lasts as long as the cue. The auras are made when it ends, so they do not appear
    // during the flash.
    if (f->frame_cue) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    // A timer of 1 makes the first portion of health arrive on the first call of prayer_heal. 130
    // is the length of the whole prayer.
    f->action_timer = 1;
    f->action_timer_2 = 130;
    fighter30_spawn_effect_245(fighter, 0);
    fighter30_spawn_effect_245(fighter, 1);
    gsnd_fighter_sound(fighter, 44);
}

void prayer_heal(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const GameStateView* g = game_state_view();
    anim_step_fighter(fighter);
    // Pressing two kicks again, or the fight stopping, sets the length to 1, and the countdown
    // just below ends the prayer on this same frame.
    if (cmd_two_kicks_again_pressed(fighter) || g->not_fighting || g->controls_frozen || g->logic_paused)
        f->action_timer_2 = 1;
    if (--f->action_timer_2 <= 0) {
        next(fighter);
        return;
    }
    if (--f->action_timer > 0) return;
    // Health comes on calls 1, 11, 21 and so on; call 130 ends the prayer before healing. A full
    // prayer therefore gives 13 portions of 300, 3900 in all, unless the limit comes first.
    f->action_timer = 10;
    const int32_t cap = g->play_mode == 2 || g->play_mode == 7 ? f->refill_most_versus : f->max_health;
    // The sum is made in 32 bits and compared with the limit before it is narrowed to the 16-bit
    // field. Passing the limit sets health to it and ends the prayer; reaching it exactly does
    // not, and the next portion then ends it.
    const int32_t health = int32_t(f->health) + 300;
    if (health > cap) {
        f->health = int16_t(cap);
        next(fighter);
        return;
    }
    f->health = int16_t(health);
}

// prayer_over makes both auras begin their closing, which takes 40 frames, and the same 40 frames
// are counted by prayer_wait before she moves on.
void prayer_close(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->prayer_wait = 40;
    f->prayer_over = 1;
}

void prayer_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // When this reaches 0 the hawk, watching the same field in stage_away, starts home as well.
    if (f->prayer_wait > 0) {
        --f->prayer_wait;
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 11);
}

// ---- super 9: the sweep

// The sweep's start plays animation 41 whatever the level (the level only sets the sweep's shot).
void sweep_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 41);
}

void sweep_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        f->super_flash = 1;
        // At the hawk (at her own place without one).
        int32_t dx = 0, dy = 0;
        // The flash is placed relative to her, with distance behind her as positive. Facing right
        // at x 200 with the hawk at 180, dx is 20; facing left the subtraction is turned round.
        if (Object* hawk = hawk_of(fighter)) {
            const int32_t hx = view(hawk)->whole_x, hy = view(hawk)->whole_y;
            dx = f->faces_right ? int32_t(f->x) - hx : hx - int32_t(f->x);
            dy = hy - int32_t(f->y);
        }
        effect_super_flash(fighter, dx - 5, dy + 34);
    }
    anim_step_fighter(fighter);
}

// Waits for the animation to leave the frame marked 1, then ends the flash and starts the hit
// stop.
void cue_one_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}

void sweep_order(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    next(fighter);
    // The mark is cleared so that it is not read again by a later step, and the hawk takes the
    // order from its hovering place.
    f->frame_cue = 0;
    f->hawk_order = ORDER_SWEEP;
}

// ---- super 11: grab and strike

void strike_start(Fighter* fighter) {
    // Unlike ride_start, this leaves attacking as the command check set it.
    next(fighter);
    jump_to_hawk(fighter);
}

// One step with two phases. First she rises to the hawk and takes hold of it; then, once animation
// 48 shows cue 2, she waits for that cue to pass, which starts the flash and moves on. The on_hawk
// test keeps her from taking hold twice.
void strike_mount(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 2) {
        anim_step_fighter(fighter);
        if (f->frame_cue == 2) return;
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, 16, 76);
        return;
    }
    fighter_move_y(fighter);
    anim_step_fighter(fighter);
    if (fighter_below_floor_by(fighter, -80) || f->on_hawk) return;
    anim_set_fighter(fighter, 2, 48);
    f->y_fixed = fighter_fixed_add(f->y_fixed, -32 << 16);
    f->on_hawk = 1;
    gsnd_fighter_sound(fighter, 46);
    // The super is paid for here, when she takes hold of the hawk, and not when the jump starts.
    fighter_meter_pay_super(fighter);
}

void strike_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flash ends on the first frame without a cue; the frame marked 2 then releases her into
    // the dive.
    if (f->frame_cue == 0) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    if (f->frame_cue != 2) return;
    next(fighter);
    // Cleared just before the dive, because strike_fly takes a non-zero value to mean that this
    // dive touched the opponent.
    f->connected = 0;
    f->on_hawk = 0;
    anim_set_fighter(fighter, 2, 49 + strength(fighter));
    fighter_stop(fighter);
    const Speeds s = dive_speeds[3 + strength(fighter)];
    f->speed_x = facing_left_speed(f->faces_right, s.x);
    f->speed_y = s.y;
    f->y_fixed = fighter_fixed_add(f->y_fixed, 48 << 16);
    gsnd_fighter_sound(fighter, 40);
    gsnd_fighter_sound(fighter, 30);
}

void strike_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // Contact is tested before landing, so a hit made on the frame she reaches the floor still
    // counts as a hit.
    if (f->connected) {
        go(fighter, 5);
        // She bounces slightly backwards and 4.5 pixels up from the touch.
        fighter_set_motion(fighter, {fighter_toward_facing(f->faces_right, -0x3000), 0, 0x48000, -0x9000});
        anim_set_fighter(fighter, 0, 20);
        Fighter* other = fighter_other(fighter);
        // The hold is taken when connected is exactly 1 and the opponent is on the ground and not
        // beaten. strike_ready later tests throw_role before it grabs.
        if (f->connected == 1 && !fv(other)->airborne && fv(other)->health >= 0)
            throw_hold_start(fighter, other);
        return;
    }
    if (fighter_landed(fighter)) dive_landing(fighter);
}

// Falls back to the floor after the bounce, then plays a landing whose end strike_ready waits for.
void strike_bounce(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    fighter_stop_y(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 0, 17);
}

void strike_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // connected is read as signed here, so values such as 255 count as negative and end the super,
    // as does a beaten opponent.
    if (int8_t(f->connected) < 0 || fv(fighter_other(fighter))->health < 0) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    // How many marked blows strike_blows counts: 2, 2 or 4 by level.
    f->action_timer = fighter_table_value(strike_counts, f->attack_strength, &strength_log);
    anim_set_fighter(fighter, 2, 52 + strength(fighter));
    if (f->throw_role) throw_grab(fighter, 78);
}

void strike_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Each frame marked 1 is one blow, and clearing the mark keeps a held frame from counting
    // twice. With a count of 2 the second mark goes on to step 8 at the lowest level, where she
    // simply finishes, or to step 9 at the others, which lead to the hawk's strike.
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        if (--f->action_timer <= 0) {
            go(fighter, strength(fighter) == 0 ? 8 : 9);
            anim_set_fighter(fighter, 2, 55 + strength(fighter));
        }
    }
    fighter_apply_frame_nudge(fighter);
}

void stand_at_end_nudged(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

// Its next step is order_on_cue with the strike order, which waits for a mark in the animation
// chosen here, so the two highest levels end with the hawk.
void strike_finish(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 58 + strength(fighter));
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {fighter_start_taunt_step<2>, fighter_step_then_stand};
const FighterRoutine move1[] = {dash_start, dash_go, dash_run, slow_to_crouch};
const FighterRoutine move2[] = {prayer_start, prayer_flash, prayer_flash_end,       prayer_heal,
                                prayer_close, prayer_wait,  fighter_step_then_stand};
const FighterRoutine move3[] = {fighter_start_special_step<12, &strength_log>, order_on_cue<ORDER_DIVE>,
                                fighter_step_then_stand};
const FighterRoutine move4[] = {leap_start, leap_go, leap_rise, leap_fall, step_then_crouch_at_end};
const FighterRoutine move5[] = {fighter_start_special_step<21, &strength_log>, order_on_cue<ORDER_SWOOP>,
                                fighter_step_then_stand};
// ride_fly and its helpers jump to places 3, 4 and 6 of this list by number, so its order is part
// of the move.
const FighterRoutine move6[] = {ride_start, ride_jump,   ride_mount,     ride_fly,
                                ride_fall,  ride_landed, ride_air_attack};
const FighterRoutine move7[] = {dive_start, dive_fly, slow_to_crouch};
const FighterRoutine move8[] = {hop_off_start, hop_off_fall, step_then_crouch_at_end};
const FighterRoutine move9[] = {sweep_start, sweep_flash, cue_one_flash_end, sweep_order,
                                fighter_step_then_stand};
const FighterRoutine move10[] = {slash_start, slash_cut, slash_end};
// Place 4 is the recovery from a missed dive, reached by next from strike_fly, while a hit jumps
// to 5. strike_blows jumps to 8 or 9. New steps cannot be inserted without changing those numbers.
const FighterRoutine move11[] = {strike_start,
                                 strike_mount,
                                 strike_dive,
                                 strike_fly,
                                 slow_to_crouch,
                                 strike_bounce,
                                 strike_ready,
                                 strike_blows,
                                 stand_at_end_nudged,
                                 strike_finish,
                                 order_on_cue<ORDER_STRIKE>,
                                 fighter_step_then_stand};
const FighterRoutine move12[] = {counter_start, counter_cut, counter_end};

FighterMovesLog moves_log{"fighter 30", 0, 0};
// Indexed by Fighter.move_number. Move 5 has no command list in fighter30_command_check, though
// fighter30_cpu_move_ready answers for it.
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(move1),  fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5),  fighter_move(move6),  fighter_move(move7), fighter_move(move8), fighter_move(move9),
    fighter_move(move10), fighter_move(move11), fighter_move(move12)};

// ---------------------------------------------------------------- throws

void throw_start(Fighter* fighter) {
    // number is set to 1 for the air throw and 0 for the ground throw; it selects both the opening
    // animation and the part table in throw_part. The part counter is reset so a throw does not
    // start in the middle.
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter30_throw_part = 0;
    f->number = f->throw_kind ? 1 : 0;
    anim_set_fighter(fighter, 2, f->number);
}

void ground_throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cue bit 1 is the hit with its spray, and bit 0 the final grab, which also sends her 3 pixels
    // back and 6 up and makes ground_throw_rise the next part.
    if (fighter_take_cue_bit(fighter, 1)) {
        throw_hit(fighter, 40);
        effect_spray_at_opponent(fighter_other(fighter), -16, 22);
    }
    if (fighter_take_cue_bit(fighter, 0)) {
        f->fighter30_throw_part = 1;
        throw_grab(fighter, 41);
        fighter_set_motion(fighter, {fighter_toward_facing(f->faces_right, -0x30000), 0, 0x60000, -0x5000});
    }
    anim_step_fighter(fighter);
}

void ground_throw_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // The falling test is needed because she is below this height at the start of the jump too. On
    // the way down, closer than 44 pixels to the floor, she changes to the landing animation.
    if (f->speed_y < 0 && fighter_below_floor_by(fighter, -44)) {
        f->fighter30_throw_part = 2;
        anim_set_fighter(fighter, 2, 3);
    }
}

// Shared landing of both throws, and the end of the move. The argument decides whether her speeds
// are stopped, which the air throw asks for.
void throw_land(Fighter* fighter, int stop) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    if (stop) fighter_stop(fighter);
    effect_impact_small(fighter, 0, 0);
    gsnd_common64_65(fighter);
    fighter_return_to_stand(fighter);
}
void ground_throw_land(Fighter* fighter) {
    throw_land(fighter, 0);
}
void air_throw_land(Fighter* fighter) {
    throw_land(fighter, 1);
}

void air_throw_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The frame mark is itself the number handed to throw_hit, with sparks at a place of their own
    // for 42, 43 and 44. Clearing it gives one hit per mark.
    if (const int8_t mark = f->frame_mark) {
        if (mark == 42) effect_hit_sparks_light(fighter, -71, 55);
        if (mark == 43) effect_hit_sparks_light(fighter, -102, 56);
        if (mark == 44) effect_hit_sparks_light(fighter, -18, 2);
        throw_hit(fighter, mark);
        f->frame_mark = 0;
    }
    if (fighter_take_cue_bit(fighter, 0)) {
        f->fighter30_throw_part = 1;
        throw_grab(fighter, 45);
        fighter_set_motion(fighter, {fighter_toward_facing(f->faces_right, -0x18000), 0, 0x60000, -0x5000});
    }
    anim_step_fighter(fighter);
}

const FighterRoutine ground_throw_parts[] = {ground_throw_hold, ground_throw_rise, ground_throw_land};
const FighterRoutine air_throw_parts[] = {air_throw_hold, air_throw_land};
ModuleTableLog throw_parts_log{"fighter 30's throw parts", 0};

// A second level of steps: r3 stays at 1 for the rest of the throw while fighter30_throw_part
// chooses the routine.
void throw_part(Fighter* fighter) {
    const uint8_t part = fv(fighter)->fighter30_throw_part;
    if (fv(fighter)->number)
        fighter_run_table(air_throw_parts, part, &throw_parts_log, fighter);
    else
        fighter_run_table(ground_throw_parts, part, &throw_parts_log, fighter);
}

const FighterRoutine throw_steps[] = {throw_start, throw_part};
ModuleTableLog throw_steps_log{"fighter 30's throw steps", 0};

// ---------------------------------------------------------------- poses

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The side that won the last round skips the intro.
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // One of two intros at even odds. In the first the hawk perches on her; in the second it flies
    // off as an effect, and hawk_intro = 1 records this so win_choose can bring it back for the
    // last win.
    if (matchobj_random() & 1) {
        go(fighter, 1);
        f->hawk_order = ORDER_INTRO_PERCH;
        anim_set_fighter(fighter, 0, 36);
        f->hawk_intro = 0;
        if (!fighter_intros_held()) {
            anim_step_fighter(fighter);
            if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
        }
        return;
    }
    go(fighter, 2);
    anim_set_fighter(fighter, 0, 80);
    fighter30_spawn_effect_245(fighter, 4);
    f->hawk_intro = 1;
}

void intro_perched(Fighter* fighter) {
    // Written on every frame, because stage_hover clears the order on its first frame and a single
    // early write could be lost.
    fv(fighter)->hawk_order = ORDER_INTRO_PERCH;
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

void intro_sent(Fighter* fighter) {
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 1) fv(fighter)->frame_cue = 0;
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

const FighterRoutine intro_steps[] = {intro_start, intro_perched, intro_sent};
ModuleTableLog intro_steps_log{"fighter 30's intro", 0};

// Whether this win closes the match, which win pose 3 needs. The tests run in order: a final round
// counts at once, play mode 1 does not count, team mode 1 compares the rounds won with the number
// needed, and otherwise the opponent's current member is compared with the one noted at setup.
int last_win(Fighter* fighter) {
    const GameStateView* g = game_state_view();
    const FighterView* f = fv(fighter);
    if (g->final_round) return 1;
    if (g->play_mode == 1) return 0;
    if (g->team_mode == 1) return g->single_rounds == f->rounds_won;
    return fv(fighter_other(fighter))->team_current == f->opponent_member;
}

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Pose 3 is tied to the intro in which the hawk flew off and is forced for that last win; a
    // drawn 3 without it becomes 1. Pose 0 needs the hawk close by to perch and otherwise becomes
    // 1 as well.
    if (f->hawk_intro == 1 && last_win(fighter))
        f->win_pose_draw = 3;
    else if (f->win_pose_draw == 3 || (f->win_pose_draw == 0 && f->hawk_near == 0))
        f->win_pose_draw = 1;
    anim_set_fighter(fighter, 0, 44u + fighter_table_value(win_animations, f->win_pose_draw, &win_log));
    if (f->win_pose_draw == 0) f->hawk_order = ORDER_WIN_PERCH;
    if (f->win_pose_draw != 3) return;
    // A second next skips the plain pose step, so pose 3 goes from step 2 to step 4,
    // win_wait_hawk.
    next(fighter);
    // Set before the effect is made, because the returning hawk takes its starting side and its
    // direction from her facing.
    f->faces_right = f->x > stage_screen_view()->scroll ? 1 : 0;
    f->hawk_order = ORDER_MEET;
    f->win_hawk_done = 0;
    f->win_hawk = fighter30_spawn_effect_245(fighter, 5);
}

void win_wait_hawk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Her pose is held on its first frame until returning_main sets win_hawk_done; after that it
    // plays like any other pose.
    if (!f->win_hawk_done) {
        f->frame_timer = 1;
        return;
    }
    fighter_step_mark_pose_end(fighter);
}

void win_unless_slow(Fighter* fighter) {
    if (!game_state_view()->slow_frames) next(fighter);
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, win_unless_slow, win_choose,
                                    fighter_step_mark_pose_end, win_wait_hawk};
ModuleTableLog win_steps_log{"fighter 30's win pose", 0};

// One row per move number. The rows of moves 6, 7 and 8 are not consulted, since
// fighter30_cpu_move_ready answers for those itself.
const uint8_t cpu_ready_rows[] = {READY_STOPS_ATTACK | READY_ANY_TIME,
                                  READY_ANY_TIME,
                                  READY_TOP_SUPER,
                                  READY_NO_SHOT,
                                  READY_ANY_TIME,
                                  READY_NO_SHOT,
                                  READY_ANY_TIME,
                                  READY_ANY_TIME,
                                  READY_ANY_TIME,
                                  READY_NO_SHOT | READY_SUPER,
                                  READY_ANY_TIME,
                                  READY_NO_SHOT | READY_SUPER,
                                  READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 30's answers to the computer", 0};

// ================================================================ kind 244: the hawk

ModuleTableLog hawk_log{"fighter 30's hawk", 0};
ModuleTableLog hawk_stages_log{"fighter 30's hawk stages", 0};
struct Point {
    int16_t dx, dy;
};
// Pixel offsets from her for facing left: 0 the win perch, 1 the loser's side, 2 the hovering
// place 144 above her, 3 the intro perch, 4 the idle perch.
const Point hawk_points[] = {{8, 58}, {-4, 31}, {0, 144}, {8, 68}, {3, 60}};
// Rows are the eighths of the circle as numbered by fighter30_direction_index. The column goes
// from the axis (0) to the diagonal (4), so neighbouring rows meet at the same heading, for
// example 28 in rows 0 and 1.
const uint8_t direction_table[8][5] = {{24, 25, 26, 27, 28}, {0, 31, 30, 29, 28},  {8, 7, 6, 5, 4},
                                       {0, 1, 2, 3, 4},      {24, 23, 22, 21, 20}, {16, 17, 18, 19, 20},
                                       {8, 9, 10, 11, 12},   {16, 15, 14, 13, 12}};
const Speeds hawk_dive_speeds[] = {{-0x40000, -0x40000}, {-0x50000, -0x38000}, {-0x60000, -0x30000}};
// How long the pecking lasts, by strength.
const uint8_t peck_frames[] = {40, 60, 80};
const int16_t sweep_frames[] = {23, 24, 25};
// Where the hawk sits on her, by her frame mark, so that it follows her body as she breathes.
// perch_on uses the last entry for a mark beyond the table.
const int8_t perch_offsets[][2] = {{3, 60}, {3, 62}, {3, 63}, {3, 64}, {3, 63}, {3, 61}, {3, 60}};
const uint8_t perch_pick_animations[] = {8, 17, 14, 18};
ModuleTableLog hawk_values_log{"fighter 30's hawk tables", 0};

// Turns a random number into an index of perch_pick_animations. Of 32 equal chances, 28 give entry
// 0, two give entry 1, and one each gives entries 2 and 3.
uint8_t perch_pick(uint32_t r) {
    const uint32_t n = r & 31;
    return n <= 1 ? 1 : n == 8 ? 2 : n == 16 ? 3 : 0;
}

Fighter* hawk_owner(Object* hawk) {
    return fighter_object_owner(hawk);
}
// The step inside the current stage; to_stage puts it back to 0, which is how each stage knows its
// first frame.
uint8_t& hawk_step(Object* hawk) {
    return as_work(hawk)->state[2];
}
// Does nothing when the hawk already shows this animation, so stages may call it freely without
// restarting it. The current one is kept in Fighter.hawk_picture; code that must restart the same
// animation sets both itself, as stage_idle does.
void show(Object* hawk, Fighter* owner, uint8_t n) {
    if (fv(owner)->hawk_picture == n) return;
    fv(owner)->hawk_picture = n;
    fighter_object_animation(hawk, owner, n);
}
// The new stage runs on the hawk's next frame. Clearing namer unbinds the shot, and the shot ends
// by itself when it finds the hawk in another stage.
void to_stage(Object* hawk, uint8_t s) {
    ObjectView* o = view(hawk);
    o->stage = s;
    as_work(hawk)->state[2] = 0;
    as_work(hawk)->state[3] = 0;
    o->namer = nullptr;
}
// The point's place (16.16): the owner's, moved by the point's offsets in the hawk's scale.
void point_place(Object* hawk, Fighter* owner, const Point& p, int32_t* x, int32_t* y) {
    const ObjectView* o = view(hawk);
    const FighterView* f = fv(owner);
    // The scaled offset is cut to whole pixels before it becomes 16.16: 144 at scale 0.5 is 72
    // pixels. Offsets are written for facing left, so the x is negated facing right.
    const int32_t dx = int32_t(float(p.dx) * o->scale[0]);
    const int32_t dy = int32_t(float(p.dy) * o->scale[1]);
    *x = fighter_fixed_add(f->x_fixed, (f->faces_right ? -dx : dx) * 65536);
    *y = fighter_fixed_add(f->y_fixed, dy * 65536);
}
// Compares whole pixels with a margin of 2 each way. The hawk moves in steps of up to 3.8 pixels
// along 32 headings and would seldom land on the exact point.
int within_2(int32_t x, int32_t y, int32_t tx, int32_t ty) {
    const int32_t dx = (x >> 16) - (tx >> 16), dy = (y >> 16) - (ty >> 16);
    return dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
}
// The heading is worked out afresh on each call, so the hawk curves after a moving target. p is
// the speed in hundredths of a pixel: 120 is 1.2 pixels a frame.
void head_for(Object* hawk, int32_t tx, int32_t ty, int32_t p) {
    ObjectView* o = view(hawk);
    o->heading = fighter30_direction_index(int32_t(o->place_x), int32_t(o->place_y), tx, ty);
    fighter30_move_along_heading(hawk, p);
}
void fly_toward_point(Object* hawk, Fighter* owner, uint32_t point, int32_t p) {
    int32_t x, y;
    point_place(hawk, owner, hawk_points[point], &x, &y);
    head_for(hawk, x, y, p);
}
int at_point(Object* hawk, Fighter* owner, uint32_t point) {
    int32_t x, y;
    point_place(hawk, owner, hawk_points[point], &x, &y);
    return within_2(int32_t(view(hawk)->place_x), int32_t(view(hawk)->place_y), x, y);
}
// Flies in at 1 pixel a frame, then moves to the next step with animation 12, which the caller
// waits out.
void perch_approach(Object* hawk, Fighter* owner, uint32_t point) {
    anim_step_object(hawk);
    fly_toward_point(hawk, owner, point, 100);
    if (!at_point(hawk, owner, point)) return;
    ++hawk_step(hawk);
    show(hawk, owner, 12);
}
// The hawk's shot while it is bound to it.
Fighter* bound_shot(Object* hawk) {
    Fighter* shot = static_cast<Fighter*>(view(hawk)->namer);
    if (!shot) return nullptr;
    const FighterView* s = fv(shot);
    // A shot's record can be reused once it has ended, so the pointer alone proves nothing. The
    // record must still collide, belong to the same character and side, and name this hawk as its
    // binder.
    if (!s->collides || s->character != view(hawk)->character || s->object_side != view(hawk)->side ||
        s->namer != hawk)
        return nullptr;
    return shot;
}
// Clearing hawk_near shuts out the moves that need the hawk until it hovers again. The strength is
// copied, since she may start another move while the hawk is still carrying out this one.
void take_order(Object* hawk, Fighter* owner, uint8_t stage) {
    FighterView* f = fv(owner);
    f->hawk_order = 0;
    f->hawk_near = 0;
    view(hawk)->hawk_strength = f->attack_strength;
    to_stage(hawk, stage);
}
int owner_at(Fighter* owner, uint8_t r1) {
    return fv(owner)->state[0] == 1 && fv(owner)->state[1] == r1;
}
int owner_standing(Fighter* owner) {
    return fighter_levels_are(owner, 0, 0) && !fv(owner)->crouching;
}
void hawk_facing(Object* hawk, Fighter* owner) {
    view(hawk)->faces_right = fv(owner)->faces_right;
}
// Turned by the hawk's own facing, so hawk_facing has to come first.
void hawk_speeds(Object* hawk, const Speeds& s) {
    FighterView* w = as_work(hawk);
    w->speed_x = facing_left_speed(view(hawk)->faces_right, s.x);
    w->speed_y = s.y;
}
// With the shot pool full this stores null; bound_shot then finds nothing and the stage runs on
// without a shot.
Fighter* hawk_spawn_shot(Object* hawk, Fighter* owner, uint8_t variant, uint8_t item) {
    Fighter* shot = fighter30_spawn_shot(owner, hawk, variant, item);
    view(hawk)->namer = shot;
    return shot;
}

void stage_hover(Object* hawk, Fighter* owner);

// Stage 0: at her side, taking orders.
void stage_hover(Object* hawk, Fighter* owner) {
    FighterView* f = fv(owner);
    ObjectView* o = view(hawk);
    // hawk_near becomes 1 nowhere but here, so moves that need the hawk are open from its first
    // hovering frame until it leaves. Any older order is dropped at the same time.
    if (hawk_step(hawk) == 0) {
        hawk_step(hawk) = 1;
        f->hawk_near = 1;
        f->hawk_order = 0;
        hawk_facing(hawk, owner);
        show(hawk, owner, 3);
        o->draw_order = 1;
    }
    o->faces_right = f->faces_right;
    // During win pose 3 the hawk looks the other way, towards the one coming back behind her.
    if (owner_at(owner, 4) && f->win_pose_draw == 3) o->faces_right ^= 1;
    anim_step_object(hawk);
    const uint8_t order = f->hawk_order;
    if (order == ORDER_INTRO_PERCH) return take_order(hawk, owner, 9);
    if (order == ORDER_WIN_PERCH) return take_order(hawk, owner, 7);
    // The meeting waits until the returning hawk has finished its entrance (2). Until then the
    // order stays in place and is tested again each frame.
    if (order == ORDER_MEET && f->win_hawk && f->win_hawk_done == 2) return take_order(hawk, owner, 12);
    // Level 5 takes the hawk to the loser's perch without any order.
    if (owner_at(owner, 5)) {
        f->hawk_near = 0;
        o->hawk_strength = f->attack_strength;
        to_stage(hawk, 8);
        return;
    }
    // Indexed by orders 1-5; entry 0 is a filler that the range test below keeps from being read.
    static const uint8_t stage_of_order[] = {0, 1, 3, 4, 5, 6};
    if (order == ORDER_STRIKE) return take_order(hawk, owner, 11);
    if (order >= 1 && order <= 5) return take_order(hawk, owner, stage_of_order[order]);
    if (owner_standing(owner)) {
        const uint16_t before = f->hawk_idle_time;
        ++f->hawk_idle_time;
        // After more than 300 frames of standing, the hawk gives itself the order to perch; the
        // order is taken a few lines below, on the same frame. Anything but plain standing
        // restarts the count.
        if (before > 300) f->hawk_order = ORDER_IDLE_PERCH;
    } else {
        f->hawk_idle_time = 0;
    }
    if (f->hawk_order == ORDER_IDLE_PERCH) {
        f->hawk_idle_time = 0;
        return take_order(hawk, owner, 10);
    }
    if (!at_point(hawk, owner, 2)) fly_toward_point(hawk, owner, 2, 120);
    const float reach = 96.0f * o->scale[0];
    const float apart = float(int32_t(o->whole_x) - int32_t(f->x));
    // She has moved more than 96 scaled pixels away. Stage 2 brings the hawk back, and until then
    // its moves are closed.
    if (apart > reach || apart < -reach) {
        f->hawk_near = 0;
        to_stage(hawk, 2);
    }
}

// Stage 1: the straight dive.
void stage_dive(Object* hawk, Fighter* owner) {
    FighterView* w = as_work(hawk);
    if (hawk_step(hawk) == 0) {
        hawk_step(hawk) = 1;
        hawk_facing(hawk, owner);
        show(hawk, owner, 11);
        hawk_spawn_shot(hawk, owner, 0, 0);
        gsnd_fighter_sound(owner, 41);
        fighter_stop(reinterpret_cast<Fighter*>(hawk));
        hawk_speeds(hawk, fighter_table_value(hawk_dive_speeds, view(hawk)->hawk_strength, &hawk_values_log));
    }
    Fighter* shot = bound_shot(hawk);
    // The hawk stops in the air while its shot is held by a hit, so the two stay together.
    if (shot && fv(shot)->state[0] == 1 && fv(shot)->hold_freeze) return;
    anim_step_object(hawk);
    fighter_update_object_move(hawk);
    // At the floor the height is set exactly to it before the flight home, and leaving stage 1
    // also ends the shot.
    if (fv(owner)->floor_y >= view(hawk)->whole_y) {
        w->y_fixed = int32_t(fv(owner)->floor_y) << 16;
        to_stage(hawk, 2);
    }
}

// Stage 2: home.
void stage_home(Object* hawk, Fighter* owner) {
    FighterView* f = fv(owner);
    ObjectView* o = view(hawk);
    // The strike order is accepted on the way home too: super 11 let go of the hawk at its dive,
    // and the hawk may not be back yet when the blows end.
    if (f->hawk_order == ORDER_STRIKE) return take_order(hawk, owner, 11);
    if (hawk_step(hawk) == 0) {
        hawk_step(hawk) = 1;
        show(hawk, owner, 3);
        f->hawk_fast = 0;
    }
    anim_step_object(hawk);
    fly_toward_point(hawk, owner, 2, f->hawk_fast ? 300 : 120);
    const float reach = 80.0f * o->scale[0];
    const float apart = float(int32_t(o->whole_x) - int32_t(f->x));
    // Beyond 80 scaled pixels it switches from 1.2 to 3 pixels a frame and turns to its flight
    // direction; headings 0-16 are the right half of the circle. It stays fast until it arrives.
    if (!f->hawk_fast && (apart > reach || apart < -reach)) {
        f->hawk_fast = 1;
        show(hawk, owner, 6);
        o->faces_right = o->heading <= 16 ? 1 : 0;
    }
    if (at_point(hawk, owner, 2)) to_stage(hawk, 0);
}

// Stage 3: the swoop and the pecks.
void stage_swoop(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    FighterView* w = as_work(hawk);
    FighterView* f = fv(owner);
    const uint8_t right = o->faces_right;
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        hawk_facing(hawk, owner);
        show(hawk, owner, 9);
        // Forward at 9 pixels and down at 5, both slowed by 0x2000 a step. The downward speed is
        // used up after 40 steps, and case 1 then takes a swoop that hit nothing home.
        fighter_set_motion(reinterpret_cast<Fighter*>(hawk),
                           {facing_left_speed(o->faces_right, -0x90000),
                            facing_left_speed(o->faces_right, 0x2000), -0x50000, 0x2000});
        // The number of further pecks still to give, equal to the strength: 0, 1 or 2.
        o->item = o->hawk_strength;
        hawk_spawn_shot(hawk, owner, 1, 0);
        gsnd_side_bank_sound(hawk, 42);
        gsnd_side_bank_sound(hawk, 43);
        [[fallthrough]];
    case 1: {
        anim_step_object(hawk);
        fighter_update_object_move(hawk);
        Fighter* shot = bound_shot(hawk);
        // A hit turns the swoop into pecking. The hawk first backs off upwards and behind for 20
        // frames, while hawk_attack counts to the next peck.
        if (shot && fv(shot)->state[0] == 1 && fv(shot)->connected == 1) {
            hawk_step(hawk) = 2;
            show(hawk, owner, 10);
            fighter_stop(reinterpret_cast<Fighter*>(hawk));
            o->heading = right ? 28 : 4;
            o->timer = fighter_table_value(peck_frames, o->hawk_strength, &hawk_values_log);
            o->second_timer = 20;
            f->hawk_attack = 20;
            return;
        }
        // The shot is over or its touch did not count as a hit, so there is nothing to peck.
        if (shot && (fv(shot)->state[0] >= 2 || int8_t(fv(shot)->connected) == -1)) return to_stage(hawk, 2);
        if (w->speed_y >= 0) to_stage(hawk, 2);
        return;
    }
    default: {
        anim_step_object(hawk);
        if (o->second_timer > 0) {
            --o->second_timer;
        } else {
            o->second_timer = 1;
            const FighterView* p = fv(fighter_other(owner));
            o->heading = fighter30_direction_index(
                int32_t(o->place_x), int32_t(o->place_y), p->x_fixed,
                fighter_fixed_add(p->y_fixed, fighter_scaled_pixels(64.0f, o->scale[1])));
            // Aims at a point 64 scaled pixels above the opponent's place, then bends the heading
            // one step towards straight up: 24 becomes 25 and 8 becomes 7, so the approach is
            // slightly arched.
            o->heading = uint8_t(((-o->heading) & 31) < 16 ? o->heading + 1 : o->heading - 1) & 31;
        }
        fighter30_move_along_heading(hawk, 120);
        Fighter* shot = bound_shot(hawk);
        // Each touch, or a peck that has ended, sends the hawk back up for 20 frames and restarts
        // the count to the next peck.
        if (shot && (fv(shot)->state[0] >= 2 || fv(shot)->connected)) {
            o->second_timer = 20;
            f->hawk_attack = 20;
            o->heading = right ? 28 : 4;
        }
        if (f->hawk_attack != 0) {
            // The new shot comes out as the count passes 1, if any pecks are left. With none left
            // the count still runs to 0, and the hawk circles until its timer ends.
            if (f->hawk_attack == 1 && o->item != 0) {
                if (fv(fighter_other(owner))->health < 0) return to_stage(hawk, 2);
                --o->item;
                hawk_spawn_shot(hawk, owner, 1, 1);
                gsnd_side_bank_sound(hawk, 43);
            }
            --f->hawk_attack;
        }
        if (o->timer > 0) {
            --o->timer;
            return;
        }
        to_stage(hawk, 2);
        return;
    }
    }
}

// Stage 4: carrying her.
void stage_carry(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    FighterView* f = fv(owner);
    // She was hit or has otherwise left the ordinary fighting level, so the hawk lets go of her.
    if (!owner_at(owner, 0)) return to_stage(hawk, 2);
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        o->draw_order = int8_t(-1);
        hawk_facing(hawk, owner);
        [[fallthrough]];
    case 1: {
        anim_step_object(hawk);
        const int32_t tx = f->x_fixed;
        // Waits above her at 144 scaled pixels over the floor, not over her, since she is jumping
        // up to it. At 3.8 pixels a frame this is its fastest approach.
        const int32_t ty =
            fighter_fixed_add(int32_t(f->floor_y) << 16, fighter_scaled_pixels(144.0f, o->scale[1]));
        if (!within_2(int32_t(o->place_x), int32_t(o->place_y), tx, ty)) head_for(hawk, tx, ty, 380);
        if (f->on_hawk) {
            hawk_step(hawk) = 2;
            show(hawk, owner, 7);
        }
        return;
    }
    default:
        anim_step_object(hawk);
        o->faces_right = f->opponent_on_right;
        // Tested before on_hawk, because hop_off_start sets this order and clears on_hawk on the
        // same frame; the other way round the dive would be lost.
        if (f->hawk_order == ORDER_DIVE) return take_order(hawk, owner, 1);
        if (!f->on_hawk) {
            o->draw_order = 1;
            return to_stage(hawk, 2);
        }
        // From here she leads: ride_fly moves her, and the hawk is set 88 scaled pixels above her
        // on each frame.
        o->place_x = uint32_t(f->x_fixed);
        o->place_y = uint32_t(fighter_fixed_add(f->y_fixed, fighter_scaled_pixels(88.0f, o->scale[1])));
        return;
    }
}

// Stage 5: the low sweep.
void stage_sweep(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    FighterView* w = as_work(hawk);
    FighterView* f = fv(owner);
    if (!owner_at(owner, 0)) return to_stage(hawk, 2);
    const int32_t low = int32_t(f->floor_y) + int32_t(64.0f * o->scale[1]);
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        o->draw_order = int8_t(-1);
        hawk_facing(hawk, owner);
        o->hawk_strength = f->attack_strength;
        // It first swings back at 12 pixels a frame with a forward pull of 2, while it sinks. The
        // sinking speed covers the height in 10 frames: from 80 pixels above the low line it is 8
        // a frame.
        w->speed_x = facing_left_speed(o->faces_right, 0xC0000);
        w->accel_x = facing_left_speed(o->faces_right, -0x20000);
        w->accel_y = 0;
        w->speed_y = -gmath_div(int32_t(o->whole_y) - low, 10) * 65536;
        [[fallthrough]];
    case 1:
        anim_step_object(hawk);
        fighter_update_object_move(hawk);
        if (o->whole_y > low) return;
        hawk_step(hawk) = 2;
        // The sweep runs at a fixed 48 scaled pixels above the floor, however far the descent
        // overshot. It moves forward at 6 pixels for the frames given by strength.
        o->place_y = uint32_t((int32_t(f->floor_y) + int32_t(48.0f * o->scale[1])) << 16);
        show(hawk, owner, 15);
        fighter_stop(owner);
        w->speed_x = facing_left_speed(o->faces_right, -0x60000);
        o->timer = fighter_table_value(sweep_frames, o->hawk_strength, &hawk_values_log);
        hawk_spawn_shot(hawk, owner, 2, 0);
        gsnd_side_bank_sound(hawk, 41);
        o->hit_pause = 0;
        return;
    default: {
        Fighter* shot = bound_shot(hawk);
        if (shot && fv(shot)->state[0] == 1 && fv(shot)->hold_freeze) return;
        anim_step_object(hawk);
        // many_main sets this pause to 4 at each touch. During it the hawk neither moves nor uses
        // up its sweep time, so hits do not shorten the sweep.
        if (o->hit_pause) {
            --o->hit_pause;
            return;
        }
        fighter_move_x(reinterpret_cast<Fighter*>(hawk));
        if (o->timer > 0) {
            --o->timer;
            return;
        }
        fighter_stop(reinterpret_cast<Fighter*>(hawk));
        o->draw_order = 1;
        to_stage(hawk, 2);
        return;
    }
    }
}

// Stage 6: away for the prayer.
void stage_away(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    FighterView* f = fv(owner);
    // If she is interrupted, the hawk does not wait for prayer_wait, which may no longer be
    // counted down.
    if (!owner_at(owner, 0)) {
        o->active = 1;
        return to_stage(hawk, 2);
    }
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        hawk_facing(hawk, owner);
        show(hawk, owner, 3);
        fighter_stop(reinterpret_cast<Fighter*>(hawk));
        as_work(hawk)->speed_y = 0x60000;
        [[fallthrough]];
    case 1:
        anim_step_object(hawk);
        fighter_move_y(reinterpret_cast<Fighter*>(hawk));
        // Climbs 6 pixels a frame until it is 192 scaled pixels above the floor, then waits at 208
        // until prayer_wait reaches 0.
        if (o->whole_y < int32_t(f->floor_y) + int32_t(192.0f * o->scale[1])) return;
        o->active = 0;
        hawk_step(hawk) = 2;
        o->place_y = uint32_t((int32_t(f->floor_y) + int32_t(208.0f * o->scale[1])) << 16);
        return;
    default:
        anim_step_object(hawk);
        if (f->prayer_wait != 0) return;
        to_stage(hawk, 2);
        o->active = 1;
        return;
    }
}

// Stages 7 and 8: perched beside her for the win pose, or beside the loser.
void stage_perch(Object* hawk, Fighter* owner, uint32_t point, int8_t order, uint8_t last) {
    // Both perches share these steps: fly to the point, play the settling animation, then hold the
    // last one. Nothing here leaves the stage.
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        show(hawk, owner, 3);
        view(hawk)->draw_order = order;
        [[fallthrough]];
    case 1:
        perch_approach(hawk, owner, point);
        return;
    case 2:
        anim_step_object(hawk);
        if (!fighter_object_animation_ended(hawk)) return;
        hawk_step(hawk) = 3;
        show(hawk, owner, last);
        return;
    default:
        anim_step_object(hawk);
        return;
    }
}
void stage_win_perch(Object* hawk, Fighter* owner) {
    stage_perch(hawk, owner, 0, int8_t(-1), 14);
}
void stage_loser(Object* hawk, Fighter* owner) {
    stage_perch(hawk, owner, 1, 1, 13);
}

// Stage 9: the intro perch.
void stage_intro(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    const FighterView* f = fv(owner);
    switch (hawk_step(hawk)) {
    case 0: {
        hawk_step(hawk) = 1;
        hawk_facing(hawk, owner);
        show(hawk, owner, 14);
        o->draw_order = 1;
        int32_t x, y;
        // The hawk is set straight onto her instead of flying in, since it has to be there when
        // the intro begins. Whole pixels come from the perch and the fractions from her own place,
        // so both round alike.
        point_place(hawk, owner, hawk_points[3], &x, &y);
        o->whole_x = int16_t(x >> 16);
        o->whole_y = int16_t(y >> 16);
        o->x_fraction = uint16_t(f->x_fixed & 0xFFFF);
        o->y_fraction = uint16_t(f->y_fixed & 0xFFFF);
        o->depth_fixed = f->depth_fixed;
    }
        [[fallthrough]];
    case 1:
        if (fighter_intros_held()) return;
        anim_step_object(hawk);
        // Her animation leads: the hawk takes off when her cue is 0 and turns home when it becomes
        // 2.
        if (f->frame_cue != 0) return;
        hawk_step(hawk) = 2;
        show(hawk, owner, 16);
        return;
    default:
        anim_step_object(hawk);
        if (f->frame_cue == 2) to_stage(hawk, 2);
        return;
    }
}

// The idle perch's place on her: by her frame mark, mirrored by the hawk's own facing.
void perch_on(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    const FighterView* f = fv(owner);
    uint32_t mark = uint8_t(f->frame_mark);
    // A mark beyond the seven entries is reported and the last entry used, so the table is not
    // read past its end.
    if (mark >= 7) {
        fighter_table_index_refused(&hawk_values_log, mark, 7, "the last entry is used");
        mark = 6;
    }
    const int8_t* at = perch_offsets[mark];
    const int32_t dx = int32_t(float(at[0]) * o->scale[0]);
    // Adds to the hawk's present place, so the caller must first set that to hers, as stage_idle
    // does; otherwise the offsets would pile up frame after frame.
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), (o->faces_right ? -dx : dx) * 65536));
    o->place_y =
        uint32_t(fighter_fixed_add(int32_t(o->place_y), int32_t(float(at[1]) * o->scale[1]) * 65536));
}

// Stage 10: perched on her while she stands idle.
void stage_idle(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    FighterView* f = fv(owner);
    // Any move, hit or crouch frees the hawk at once and restarts the idle count.
    if (!owner_standing(owner)) {
        f->hawk_idle_time = 0;
        return to_stage(hawk, 2);
    }
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        show(hawk, owner, 3);
        o->draw_order = 1;
        [[fallthrough]];
    case 1:
        anim_step_object(hawk);
        fly_toward_point(hawk, owner, 4, 80);
        if (!at_point(hawk, owner, 4)) return;
        hawk_step(hawk) = 2;
        show(hawk, owner, 12);
        return;
    case 2:
        anim_step_object(hawk);
        o->place_y = uint32_t(f->y_fixed);
        o->place_x = uint32_t(f->x_fixed);
        perch_on(hawk, owner);
        if (!fighter_object_animation_ended(hawk)) return;
        hawk_step(hawk) = 3;
        show(hawk, owner, 8);
        return;
    default: {
        o->place_x = uint32_t(f->x_fixed);
        o->place_y = uint32_t(f->y_fixed);
        o->depth_fixed = f->depth_fixed;
        perch_on(hawk, owner);
        anim_step_object(hawk);
        if (!fighter_object_animation_ended(hawk)) return;
        const uint8_t n = perch_pick_animations[perch_pick(matchobj_random())];
        // Sets the picture and starts the animation directly, because show would ignore a pick
        // equal to the one just finished and the hawk would stay frozen on its last frame.
        f->hawk_picture = n;
        fighter_object_animation(hawk, owner, n);
        return;
    }
    }
}

// Stage 11: the strike dive.
void stage_strike(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    if (hawk_step(hawk) == 0) {
        hawk_step(hawk) = 1;
        o->hit_pause = 0;
        hawk_facing(hawk, owner);
        show(hawk, owner, 11);
        hawk_spawn_shot(hawk, owner, 4, 0);
        gsnd_fighter_sound(owner, 41);
        fighter_stop(reinterpret_cast<Fighter*>(hawk));
        hawk_speeds(hawk, Speeds{-0x90000, -0x50000});
    }
    Fighter* shot = bound_shot(hawk);
    // Held while the shot is frozen by a hit, then for the pause that many_main gives it, so a
    // strike that hits several times stays on the opponent.
    if (shot && fv(shot)->hold_freeze) return;
    anim_step_object(hawk);
    if (o->hit_pause) {
        --o->hit_pause;
        return;
    }
    fighter_update_object_move(hawk);
    if (fv(owner)->floor_y < o->whole_y) return;
    o->place_y = uint32_t(int32_t(fv(owner)->floor_y) << 16);
    to_stage(hawk, 2);
}

// Stage 12: meeting the returning hawk of win pose 3.
void stage_meet(Object* hawk, Fighter* owner) {
    ObjectView* o = view(hawk);
    switch (hawk_step(hawk)) {
    case 0:
        hawk_step(hawk) = 1;
        show(hawk, owner, 3);
        o->draw_order = 1;
        [[fallthrough]];
    case 1: {
        anim_step_object(hawk);
        // Flies at 2 pixels a frame to a place on the returning hawk, 52 scaled pixels up,
        // following that object as it moves.
        Object* other = static_cast<Object*>(fv(owner)->win_hawk);
        if (!other) return;
        const ObjectView* r = view(other);
        const int32_t dx = int32_t(6.0f * r->scale[0]);
        const int32_t tx = fighter_fixed_add(int32_t(r->place_x), (r->faces_right ? -dx : dx) * 65536);
        const int32_t ty = fighter_fixed_add(int32_t(r->place_y), int32_t(52.0f * r->scale[1]) * 65536);
        head_for(hawk, tx, ty, 200);
        if (within_2(int32_t(o->place_x), int32_t(o->place_y), tx, ty)) {
            hawk_step(hawk) = 2;
            hawk_facing(hawk, owner);
            show(hawk, owner, 12);
            return;
        }
        const int32_t ax = (int32_t(o->place_x) >> 16) - (tx >> 16),
                      ay = (int32_t(o->place_y) >> 16) - (ty >> 16);
        // Within 15 pixels it turns to her facing, ready to settle; farther off it looks the other
        // way, towards the one it is flying to.
        const int near = ax >= -15 && ax <= 15 && ay >= -15 && ay <= 15;
        o->faces_right = near ? fv(owner)->faces_right : uint8_t(fv(owner)->faces_right ^ 1);
        return;
    }
    case 2:
        anim_step_object(hawk);
        if (!fighter_object_animation_ended(hawk)) return;
        hawk_step(hawk) = 3;
        fv(owner)->hawk_picture = 14;
        fighter_object_animation(hawk, owner, 14);
        return;
    default:
        anim_step_object(hawk);
        return;
    }
}

typedef void (*HawkStage)(Object* hawk, Fighter* owner);
// The position in this list is the stage number used by to_stage and take_order and tested by the
// shots in hawk_in_stage, so the order is fixed.
const HawkStage hawk_stages[] = {stage_hover, stage_dive,   stage_home,      stage_swoop, stage_carry,
                                 stage_sweep, stage_away,   stage_win_perch, stage_loser, stage_intro,
                                 stage_idle,  stage_strike, stage_meet};

void fighter30_hawk_main(Object* hawk) {
    Fighter* owner = hawk_owner(hawk);
    ObjectView* o = view(hawk);
    // The hawk goes when its owner's record is gone or holds another character. Nothing may touch
    // the object after it has been freed.
    if (!owner || o->character != fv(owner)->character) {
        o->active = 0;
        obj_free(hawk);
        return;
    }
    // The hawk stands still during a super flash, except on its way off for the prayer.
    if (o->stage != 6 && fighter_super_flash_active()) return;
    const FighterView* f = fv(owner);
    // Visibility is copied from her each frame, before the stage runs, so a stage may still change
    // it for that frame.
    o->active = f->stun_effect_shown == 5 ? 0 : f->active;
    o->draw_flags = f->draw_mode;
    o->draw_group = f->draw_group;
    if (o->stage >= sizeof hawk_stages / sizeof hawk_stages[0]) {
        fighter_table_index_refused(&hawk_stages_log, o->stage, sizeof hawk_stages / sizeof hawk_stages[0],
                                    "nothing runs");
        return;
    }
    hawk_stages[o->stage](hawk, owner);
}

void fighter30_hawk_init(Object* hawk) {
    ObjectView* o = view(hawk);
    Fighter* owner = hawk_owner(hawk);
    const FighterView* f = fv(owner);
    o->substate = 1;
    o->graphics = f->graphics;
    o->heading = 0;
    // Set together with the animation, so that show starts out knowing what is on screen.
    fv(owner)->hawk_picture = 3;
    fighter_object_animation(hawk, owner, 3);
    for (int i = 1; i < 4; ++i)
        o->colour[i] = 1.0f;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(f->palette_slot);
    o->faces_right = f->faces_right;
    fighter_object_take_place(hawk, owner);
    o->place_y = uint32_t(fighter_fixed_add(f->y_fixed, fighter_scaled_pixels(128.0f, o->scale[1])));
    o->active = 1;
    o->blend_source = 4;
    o->blend_destination = 5;
    memset(o->view_reach, 0, sizeof o->view_reach);
    o->view_reach[0] = o->view_reach[1] = 0x10;
    o->view_reach[2] = o->view_reach[3] = 0x20;
    fv(owner)->hawk_idle_time = 0;
    // Runs the main step at once, so the hawk has no idle first frame.
    fighter30_hawk_main(hawk);
}

void hawk_end(Object* hawk) {
    view(hawk)->active = 0;
    obj_free(hawk);
}

// Indexed by substate: 0 init, 1 main, 2 end, 3 free.
const ObjectStepTable hawk_steps = {fighter30_hawk_init, fighter30_hawk_main, hawk_end, obj_free};

void fighter30_hawk(Object* hawk, uint32_t) {
    Fighter* owner = fighter_object_kept(hawk);
    if (!owner) return;
    ObjectView* o = view(hawk);
    const FighterView* f = fv(owner);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(owner));
    o->draw_flags = f->draw_mode;
    // Copied before the stages run, because they multiply their offsets and reaches by the hawk's
    // scale; the tint follows hers the same way.
    memcpy(o->colour, as_object->colour, sizeof o->colour);
    memcpy(o->scale, f->scale, sizeof o->scale);
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&hawk_steps, hawk, &hawk_log);
}

// ================================================================ kind 245: the effects

ModuleTableLog effect_log{"fighter 30's effects", 0};
ModuleTableLog effect_variants_log{"fighter 30's effect variants", 0};

void effect_init_common(Object* object, Fighter* owner, uint32_t n) {
    ObjectView* o = view(object);
    const FighterView* f = fv(owner);
    o->substate = 1;
    o->graphics = f->graphics;
    o->heading = 0;
    fighter_object_animation(object, owner, n);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(f->palette_slot);
    o->faces_right = f->faces_right;
    fighter_object_take_place(object, owner);
    o->active = 1;
    o->view_reach[0] = o->view_reach[1] = 0x10;
    o->view_reach[2] = o->view_reach[3] = 0x20;
    o->blend_source = 4;
    o->blend_destination = 1;
}
void copy_colour(Object* object, Fighter* owner) {
    memcpy(view(object)->colour, view(reinterpret_cast<const Object*>(owner))->colour,
           sizeof view(object)->colour);
}
// Moves one substate on. Called from a main step it leads to the end slot, which for the effects
// is this same function, and that leads to the freeing slot, so a hidden effect is freed a little
// later.
void effect_end(Object* object) {
    ++view(object)->substate;
    view(object)->active = 0;
}

void inner_aura_main(Object* object);
// Starts unseen and fades in: colour[0] begins at 0 and inner_aura_main adds a sixteenth a frame.
void inner_aura_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    effect_init_common(object, owner, 0);
    o->draw_flags = fv(owner)->draw_mode;
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
    o->colour[0] = 0.0f;
    o->timer = 16;
    inner_aura_main(object);
}
void inner_aura_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    const FighterView* f = fv(owner);
    // She has left the prayer, by a hit for example, so the aura goes at once without its closing.
    if (!fighter_levels_are(owner, 0, 8)) return effect_end(object);
    fighter_object_take_place(object, owner);
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), fighter_scaled_pixels(64.0f, f->scale[1])));
    anim_step_object(object);
    if (fighter_flash_holds(owner)) return;
    switch (o->stage) {
    case 0:
        o->colour[0] += 0.0625f;
        if (o->timer-- <= 0) {
            o->stage = 1;
            // The timer runs from 16 down through 0, which makes 17 additions and a value of
            // 1.0625; copying her colour replaces it with the proper one.
            copy_colour(object, owner);
        } else if (f->prayer_over) {
            o->stage = 2;
        }
        return;
    case 1:
        if (f->prayer_over) {
            o->stage = 2;
            o->timer = 40;
        }
        return;
    default:
        // Shrinks by a fortieth of her scale each frame, so a closing of 40 frames brings it to
        // nothing.
        o->scale[0] -= f->scale[0] / 40.0f;
        o->scale[1] -= f->scale[1] / 40.0f;
        if (o->timer-- > 0) return;
        o->active = 0;
        // Goes straight to the freeing substate, skipping the end step.
        o->substate = 3;
        return;
    }
}

void outer_aura_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    effect_init_common(object, owner, 1);
    copy_colour(object, owner);
    o->draw_flags = fv(owner)->draw_mode | 0x20;
    o->scale[0] = fv(owner)->scale[0];
    o->scale[1] = fv(owner)->scale[1] * 1.1f;
}
void outer_aura_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    const FighterView* f = fv(owner);
    if (!fighter_levels_are(owner, 0, 8)) return effect_end(object);
    anim_step_object(object);
    fighter_object_take_place(object, owner);
    if (o->stage == 0) {
        if (f->prayer_over) {
            o->stage = 1;
            o->timer = 40;
        }
        return;
    }
    // On closing it widens by half of her width over 40 frames while colour[0] falls by 0.025 each
    // time, 1 in all, so it spreads and fades together.
    o->scale[0] += f->scale[0] / 40.0f * 0.5f;
    o->colour[0] -= 0.025f;
    if (o->timer-- <= 0) effect_end(object);
}

template <uint32_t ANIMATION> void trail_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    effect_init_common(object, owner, ANIMATION);
    copy_colour(object, owner);
    o->draw_flags = fv(owner)->draw_mode | 0x20;
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
}
void trail_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    // The trail has no timer. It lasts while her frames carry a cue, which links its length to the
    // dash or leap animation, and special_move_flag ends it early.
    if (fv(owner)->frame_cue == 0 || fv(owner)->special_move_flag) return effect_end(object);
    anim_step_object(object);
    fighter_object_take_place(object, owner);
}

void look_of(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    o->draw_flags = fv(owner)->draw_mode;
    copy_colour(object, owner);
    memcpy(o->scale, fv(owner)->scale, sizeof o->scale);
}

void departing_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    const FighterView* f = fv(owner);
    effect_init_common(object, owner, 25);
    look_of(object, owner);
    // Starts 60 scaled pixels behind her, and its speed of 4 pixels is directed backwards, so it
    // leaves behind her back.
    const int32_t back = fighter_scaled_pixels(60.0f, f->scale[0]);
    o->place_x = uint32_t(fighter_fixed_add(f->x_fixed, f->faces_right ? -back : back));
    as_work(object)->speed_x = facing_left_speed(f->faces_right, 0x40000);
    o->blend_destination = 5;
}
void departing_main(Object* object) {
    ObjectView* o = view(object);
    anim_step_object(object);
    // It moves only on its own marked frames, so it stays in place through the start of its
    // animation; it ends once out of view.
    if (as_work(object)->frame_cue)
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), as_work(object)->speed_x));
    if (!stage_object_in_view(object)) effect_end(object);
}

void returning_init(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    const FighterView* f = fv(owner);
    effect_init_common(object, owner, 26);
    o->stage = 0;
    look_of(object, owner);
    // Starts 430 pixels behind her and comes forward at 3.5 a frame. The timer of 72 gives 71
    // moves, about 248 pixels, which leaves it some 181 behind her when the next animation begins.
    o->place_x = uint32_t(fighter_fixed_add(f->x_fixed, (f->faces_right ? -430 : 430) * 65536));
    as_work(object)->speed_x = fighter_toward_facing(f->faces_right, 0x38000);
    o->timer = 72;
    o->blend_destination = 5;
}
void returning_main(Object* object) {
    Fighter* owner = fighter_object_owner(object);
    ObjectView* o = view(object);
    FighterView* w = as_work(object);
    if (o->stage == 0) {
        if (--o->timer <= 0) {
            o->stage = 1;
            // Value 1 releases her pose in win_wait_hawk; value 2, set at this effect's cue 2,
            // lets the part hawk fly over to it.
            fv(owner)->win_hawk_done = 1;
            fighter_object_animation(object, owner, 27);
            return;
        }
        anim_step_object(object);
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), w->speed_x));
        return;
    }
    anim_step_object(object);
    if (const int8_t nudge = w->frame_mark) {
        o->place_x = uint32_t(
            fighter_fixed_add(int32_t(o->place_x), fighter_toward_facing(o->faces_right, nudge << 16)));
        // Used up so that a marked frame nudges once, however long it is shown.
        w->frame_mark = 0;
    }
    if (w->frame_cue == 1) o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), w->speed_x));
    if (w->frame_cue == 2) {
        w->frame_cue = 0;
        fv(owner)->win_hawk_done = 2;
    }
}

// Indexed by the variant given to fighter30_spawn_effect_245: 0 and 1 the prayer's auras, 2 the
// dash trail, 3 the leap trail, 4 the hawk leaving in the intro, 5 the hawk returning in win pose
// 3.
const ObjectStepTable effect_tables[] = {
    {inner_aura_init, inner_aura_main, effect_end, obj_free},
    {outer_aura_init, outer_aura_main, effect_end, obj_free},
    {trail_init<19>, trail_main, effect_end, obj_free},
    {trail_init<23>, trail_main, effect_end, obj_free},
    {departing_init, departing_main, effect_end, obj_free},
    {returning_init, returning_main, effect_end, obj_free},
};

void fighter30_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    ObjectView* o = view(object);
    if (o->number >= sizeof effect_tables / sizeof effect_tables[0]) {
        fighter_table_index_refused(&effect_variants_log, o->number,
                                    sizeof effect_tables / sizeof effect_tables[0], "nothing runs");
        return;
    }
    if (o->number != 1) {
        o->draw_group = fv(owner)->draw_group;
        o->draw_order = int8_t(-1);
    }
    // The first four belong to her moves and stop with her during a flash; the intro and win
    // effects run on.
    if (o->number <= 3 && fighter_flash_holds(owner)) return;
    obj_run_step_table(&effect_tables[o->number], object, &effect_log);
}

// ================================================================ kind 246: the shots

ModuleTableLog shot_log{"fighter 30's shots", 0};
ModuleTableLog shot_variants_log{"fighter 30's shot variants", 0};

Object* shot_hawk(Fighter* shot) {
    Fighter* owner = fighter_shot_owner(shot);
    return owner ? hawk_of(owner) : nullptr;
}
void shot_common(Fighter* shot, Fighter* owner, uint32_t animation) {
    FighterView* s = fv(shot);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    s->view_reach[0] = s->view_reach[1] = 0x10;
    s->view_reach[2] = s->view_reach[3] = 0x20;
    s->blend_source = 4;
    s->blend_destination = 1;
    fighter_shot_animation(shot, owner, animation);
}
// The shot at the hawk (its own place without one).
void at_hawk(Fighter* shot, int32_t add_x, int32_t add_y) {
    Object* hawk = shot_hawk(shot);
    if (!hawk) return;
    FighterView* s = fv(shot);
    s->x_fixed = fighter_fixed_add(int32_t(view(hawk)->place_x), add_x);
    s->y_fixed = fighter_fixed_add(int32_t(view(hawk)->place_y), add_y);
}
// Moves the shot to its end step and takes it out of the hitting state. With inactive 0 it stays
// drawn until that step runs.
void shot_out(Fighter* shot, int inactive) {
    FighterView* s = fv(shot);
    ++s->state[0];
    if (inactive) s->active = 0;
    s->collides = 2;
}
// Ties a shot's life to the hawk's stage: once the hawk is ending or has gone to another stage,
// the shot ends itself.
int hawk_in_stage(Fighter* shot, uint8_t stage) {
    Object* hawk = shot_hawk(shot);
    return hawk && view(hawk)->substate < 2 && view(hawk)->stage == stage;
}

void dive_shot_main(Fighter* shot, Fighter* owner);
void dive_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    // Serves two variants. The dive uses animations 0-2 by strength; the swoop uses 10, and the
    // pecks after it, made with item 1, use 11.
    shot_common(shot, owner, s->number == 1 ? (s->item ? 11u : 10u) : st);
    s->draw_mode = 0;
    at_hawk(shot, 0, 0);
    s->connected = 0;
    if (s->number == 0) s->health = s->health_shown = 255;
    dive_shot_main(shot, owner);
}
void dive_shot_main(Fighter* shot, Fighter* owner) {
    // A shot held by a hit does nothing else this frame, not even following the hawk, which waits
    // for it in stage_dive.
    if (hit_hold_freeze_tick(shot)) return;
    FighterView* s = fv(shot);
    if (s->number == 1) {
        if (!hawk_in_stage(shot, 3)) return shot_out(shot, 1);
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        at_hawk(shot, 0, 0);
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    Object* hawk = shot_hawk(shot);
    // Placed one step ahead by the hawk's speed, so the shot leads the hawk along the dive.
    at_hawk(shot, hawk ? as_work(hawk)->speed_x : 0, hawk ? as_work(hawk)->speed_y : 0);
    if (!hawk_in_stage(shot, 1)) return shot_out(shot, 1);
    if (fv(owner)->floor_y >= s->y) shot_out(shot, 0);
}

// The shots that hit several times (sweep 2, strike 4): the hawk pauses at each touch; after a
// hit the shot waits 2 frames, then hits again.
void many_main(Fighter* shot, Fighter*, uint8_t stage, int both_speeds, int step_in_wait, int32_t box_set) {
    FighterView* s = fv(shot);
    Object* hawk = shot_hawk(shot);
    // action_timer_2 works as a latch: one touch gives the hawk one pause of 4 frames, and the
    // latch is opened again only in the re-arming part below.
    if (s->action_timer_2 == 0 && (s->hit_freeze || s->hold_freeze || int8_t(s->connected) == -2)) {
        if (hawk) view(hawk)->hit_pause = 4;
        s->action_timer_2 = 1;
    }
    if (hit_hold_freeze_tick(shot)) return;
    if (!hawk_in_stage(shot, stage)) {
        shot_out(shot, 1);
        s->hit_freeze = 0;
        return;
    }
    const int moving = hawk && view(hawk)->hit_pause < 1;
    // The shot leads by the hawk's speed only while the hawk really moves; during its pause the
    // shot sits exactly on it. The sweep leads along x alone.
    at_hawk(shot, moving ? as_work(hawk)->speed_x : 0, moving && both_speeds ? as_work(hawk)->speed_y : 0);
    if (s->state[1] == 0) {
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    // The first call after a hit clears the hit's traces and sets a wait of 2. The next call
    // lowers it to 1, and the one after restores collision, levels and hit boxes, so the shot can
    // hit again.
    if (s->state[2] == 0) {
        s->state[2] = 1;
        s->projectile_wait = 2;
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        s->hit_freeze = 0;
        s->connected = 0;
        s->action_timer_2 = 0;
        return;
    }
    if (step_in_wait) anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (s->projectile_wait > 1) {
        --s->projectile_wait;
        return;
    }
    s->projectile_wait = 0;
    s->collides = 1;
    fighter_set_levels(shot, 1, 0, 0, 0);
    hit_select_box_set_row(shot, box_set);
}

void sweep_shot_main(Fighter* shot, Fighter* owner);
void sweep_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    s->state[1] = 0;
    s->action_timer_2 = 0;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    // By strength: health 2, 3 or 4, box rows 3-5 and animations 4-6. sweep_shot_main uses the
    // same row when it arms the shot again, so both places must agree.
    s->health = s->health_shown = int16_t(st + 2);
    hit_select_box_set_row(shot, int32_t(st + 3));
    shot_common(shot, owner, 4 + st);
    s->draw_mode = 0;
    at_hawk(shot, 0, 0);
    s->connected = 0;
    s->hit_freeze = 0;
    sweep_shot_main(shot, owner);
}
void sweep_shot_main(Fighter* shot, Fighter* owner) {
    many_main(shot, owner, 5, 0, 0, int32_t(fighter_strength_index(shot, &strength_log) + 3));
}
void sweep_shot_end(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    at_hawk(shot, 0, 0);
    // A sweep that ended on a touch first plays a closing animation (7-9) from this same end step,
    // with state[1] as the flag that it has begun. Her shot count is given back after it, so move
    // 3, which needs the count at 0, stays closed until then.
    if (s->state[1] == 0 && s->connected != 0) {
        s->state[1] = 1;
        fighter_shot_animation(shot, fighter_shot_owner(shot),
                               7 + fighter_strength_index(shot, &strength_log));
        return;
    }
    if (s->state[1] != 0) {
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        if (!fighter_animation_ended(shot)) return;
    }
    Fighter* owner = fighter_shot_owner(shot);
    if (owner) {
        // The zero test keeps the count from running below 0 if it was reset meanwhile.
        if (fv(owner)->projectiles) --fv(owner)->projectiles;
        if (fv(owner)->projectile == shot) fv(owner)->projectile = nullptr;
    }
    ++s->state[0];
    s->active = 0;
}

void slash_place(Fighter* shot, Fighter* owner) {
    fighter_shot_place(shot, owner, 80.0f, 52.0f);
}
void slash_main(Fighter* shot, Fighter* owner);
void slash_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    s->state[1] = 0;
    // Lets her find this cut; slash_end clears the pointer again when it still names this shot.
    fv(owner)->dance_shot = shot;
    s->health = s->health_shown = 0;
    s->projectile_marks[0] = 255;
    s->projectile_marks[1] = s->projectile_marks[2] = 0;
    hit_select_box_set_row(shot, 0);
    shot_common(shot, owner, s->item == 1 ? 15u : 12u + st);
    s->draw_mode = fv(owner)->draw_mode;
    copy_colour(reinterpret_cast<Object*>(shot), owner); // a tinted fighter's slash is tinted
    slash_place(shot, owner);
    s->connected = 0;
    // The init also runs the first main step, so 9 gives eight placed and stepped frames before
    // the ninth ends the shot.
    s->action_timer = 9;
    slash_main(shot, owner);
}
void slash_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (fv(owner)->hold_freeze) return;
    // An interrupted fighter takes her slash with her, at once and without its remaining frames.
    if (fv(owner)->special_move_flag) {
        s->state[1] = 0;
        ++s->state[0];
        s->active = 0;
        return;
    }
    if (--s->action_timer <= 0) {
        ++s->state[0];
        return;
    }
    slash_place(shot, owner);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// Without an owner there is no count and no pointer to give back, so the substate is moved on
// first and the rest skipped.
void slash_end(Fighter* shot, Fighter* owner) {
    ++fv(shot)->state[0];
    if (!owner) return;
    if (fv(owner)->projectile == shot) fv(owner)->projectile = nullptr;
    if (fv(owner)->projectiles) --fv(owner)->projectiles;
    if (fv(owner)->dance_shot == shot) fv(owner)->dance_shot = nullptr;
}

void strike_shot_main(Fighter* shot, Fighter* owner);
void strike_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    s->action_timer_2 = 0;
    s->connected = 0;
    s->hit_freeze = 0;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    // Health 2 at the two lower levels and 6 at the highest. The box rows are 0-2, and
    // strike_shot_main passes the same row for arming it again.
    s->health = s->health_shown = st == 2 ? 6 : 2;
    hit_select_box_set_row(shot, int32_t(st));
    shot_common(shot, owner, 0);
    s->draw_mode = fv(owner)->draw_mode;
    at_hawk(shot, 0, 0);
    strike_shot_main(shot, owner);
}
void strike_shot_main(Fighter* shot, Fighter* owner) {
    // Follows the hawk on both axes, since the strike comes down at a slant, and keeps animating
    // during the wait between hits.
    many_main(shot, owner, 11, 1, 1, int32_t(fighter_strength_index(shot, &strength_log)));
}

// The end of the hawk's dive, peck and strike shots: the count given back, and
// Fighter.projectile cleared only when it names this shot (a taken-over shot is not told apart).
void hawk_shot_end(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (owner) {
        if (fv(owner)->projectiles) --fv(owner)->projectiles;
        if (fv(owner)->projectile == shot) fv(owner)->projectile = nullptr;
    }
    ++s->state[0];
    s->active = 0;
}

// Adapts an end routine that takes a shot and its owner to the plain object form the step table
// needs; the owner may be null, which the routines test.
template <FighterShotStep STEP> void shot_end_step(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    STEP(shot, fighter_shot_owner(shot));
}

// Indexed by the shot's number: 0 the dive, 1 the swoop and pecks, 2 the sweep, 3 the slash, 4 the
// strike.
const ObjectStepTable shot_tables[] = {
    {fighter_shot_init_step<dive_shot_init>, fighter_shot_step<dive_shot_main>, shot_end_step<hawk_shot_end>,
     obj_step_free_shot},
    {fighter_shot_init_step<dive_shot_init>, fighter_shot_step<dive_shot_main>, shot_end_step<hawk_shot_end>,
     obj_step_free_shot},
    {fighter_shot_init_step<sweep_shot_init>, fighter_shot_step<sweep_shot_main>,
     shot_end_step<sweep_shot_end>, obj_step_free_shot},
    {fighter_shot_init_step<slash_init>, fighter_shot_step<slash_main>, shot_end_step<slash_end>,
     obj_step_free_shot},
    {fighter_shot_init_step<strike_shot_init>, fighter_shot_step<strike_shot_main>,
     shot_end_step<hawk_shot_end>, obj_step_free_shot},
};

void fighter30_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t variant = fv(shot)->number;
    if (variant >= sizeof shot_tables / sizeof shot_tables[0]) {
        fighter_table_index_refused(&shot_variants_log, variant, sizeof shot_tables / sizeof shot_tables[0],
                                    "nothing runs");
        return;
    }
    obj_run_step_table(&shot_tables[variant], object, &shot_log);
}

const FighterModuleKind kinds[] = {
    {HAWK_KIND, fighter30_hawk}, {EFFECT_KIND, fighter30_effect}, {SHOT_KIND, fighter30_shot}};

// A special of the usual form on record n: the match, the permission, the mark, facing the
// opponent, move n, attacking 1, the punch's strength.
int try_special(Fighter* fighter, uint32_t n, const uint16_t* steps) {
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, n);
    // Nothing is changed unless both tests pass, so on a 0 the caller can go on to the next
    // command.
    if (!cmd_match(fighter, record, steps) || !fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    face_opponent(fighter);
    f->move_number = uint16_t(n);
    f->attacking = 1;
    cmd_take_punch_strength(fighter, record);
    return 1;
}

// Hanging from the hawk in move 6 at the special-move level; this stands in for the usual
// permission when moves 7 and 8 cancel the ride.
int riding(Fighter* fighter) {
    return fv(fighter)->on_hawk && fighter_levels_are(fighter, 0, 7) && fv(fighter)->move_number == 6;
}

} // namespace

// ---------------------------------------------------------------- the slots and helpers

uint8_t fighter30_direction_index(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Subtracted as unsigned values, so places far apart wrap instead of overflowing a signed
    // integer.
    const int32_t dx = int32_t(uint32_t(x2) - uint32_t(x1)), dy = int32_t(uint32_t(y2) - uint32_t(y1));
    const uint32_t ax = dx < 0 ? 0u - uint32_t(dx) : uint32_t(dx),
                   ay = dy < 0 ? 0u - uint32_t(dy) : uint32_t(dy);
    // The row is built from three facts: 4 for a target below, 2 for one to the right or level in
    // x, 1 when the vertical distance is the larger.
    uint32_t row = dx >= 0 ? 2 : 0;
    if (dy < 0) row += 4;
    if (ay > ax) row += 1;
    const uint32_t major = ay > ax ? ay : ax, minor = ay > ax ? ax : ay;
    // About a quarter of the larger distance, and the loop counts how many such quarters the
    // smaller one exceeds. With dx 100 and dy 30 the step is 24, one quarter is passed, and row 2
    // column 1 gives heading 7, just above straight right. The limit of 4 keeps the index inside
    // the five columns, also when the step is 0.
    const uint32_t step = (major / 8) * 2;
    uint32_t i = 0, sum = step;
    while (sum < minor && i < 4) {
        ++i;
        sum += step;
    }
    return direction_table[row][i];
}

// p is in hundredths of a pixel. Heading 8 with p = 120 adds 1.2 pixels to x and nothing to y.
void fighter30_move_along_heading(Object* object, int32_t p) {
    ObjectView* o = view(object);
    o->place_y =
        uint32_t(fighter_fixed_add(int32_t(o->place_y), gmath_div(heading_cosine(o->heading) * p, 100)));
    o->place_x =
        uint32_t(fighter_fixed_add(int32_t(o->place_x), gmath_div(heading_sine(o->heading) * p, 100)));
}

int fighter30_fight_suspended(Fighter* fighter) {
    const GameStateView* g = game_state_view();
    return g->controls_frozen || g->not_fighting || g->logic_paused || fv(fighter)->round_result != 0;
}

Object* fighter30_attach_hawk(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Object* hawk = obj_alloc(nullptr, 0, LINK_FRONT);
    // Stored even when null, so that hawk_of tells the truth and the moves run without a hawk.
    f->hawk_object = hawk;
    if (!hawk) return nullptr;
    ObjectView* o = view(hawk);
    o->routine = HAWK_KIND;
    // The parent is how the hawk finds its owner, and character and side are what bound_shot
    // compares with a shot's.
    o->parent = reinterpret_cast<uint8_t*>(fighter);
    o->character = f->character;
    o->side = f->side;
    o->collides = 255;
    o->count = 0;
    fighter_object_follow(hawk, fighter, FighterObjectLook{1, 0, 0});
    return hawk;
}

Object* fighter30_spawn_effect_245(Fighter* fighter, uint8_t variant) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, variant);
    if (!object) return nullptr;
    view(object)->draw_group = fv(fighter)->draw_group;
    view(object)->draw_order = int8_t(-1);
    return object;
}

// The binder is kept in namer. For a hawk's shot it is the hawk, which bound_shot checks; for her
// own slash it is the fighter herself.
Fighter* fighter30_spawn_shot(Fighter* fighter, void* binder, uint8_t variant, uint8_t item) {
    Fighter* shot = fighter_shot_spawn(fighter, SHOT_KIND, variant);
    if (!shot) return nullptr;
    FighterView* s = fv(shot);
    s->namer = binder;
    s->item = item;
    s->draw_order = int8_t(-1);
    return shot;
}

Fighter* fighter30_spawn_bound_shot(Fighter* fighter, uint8_t variant, uint8_t item) {
    return fighter30_spawn_shot(fighter, fighter, variant, item);
}

void fighter30_setup(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    f->armed = 1;
    fighter30_attach_hawk(fighter);
    fighter_attach_parts_kind269(fighter);
    f->dance_shot = nullptr;
    // Noted at setup for last_win, which compares it with the opponent's member at the time of the
    // win.
    f->opponent_member = fv(other)->team_current;
    // Against these opponents and in play mode 1, the flag that leads to win pose 3 is cleared.
    if (((fv(other)->character == 45 || fv(other)->character == 46) && fv(other)->computer) ||
        game_state_view()->play_mode == 1)
        f->hawk_intro = 0;
}

// The first match wins and returns, so the order is the priority: supers first, then specials,
// then the counter attack and the taunt. hawk_near guards the moves that need the hawk beside her.
void fighter30_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* r9 = fighter_move_record(fighter, 9);
    if (cmd_match(fighter, r9, sweep_command) && f->hawk_near && fighter_meter_allows_super(fighter) &&
        fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 9;
        f->attacking = 1;
        cmd_take_punch_level(fighter, r9);
        return;
    }
    CommandInput* r11 = fighter_move_record(fighter, 11);
    if (cmd_match(fighter, r11, strike_command) && f->hawk_near && fighter_meter_allows_super(fighter) &&
        fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 11;
        f->attacking = 1;
        f->on_hawk = 0;
        // Given already with the command, so the hawk can start towards her before the jump
        // begins; jump_to_hawk writes it again.
        f->hawk_order = ORDER_RIDE;
        cmd_take_kick_level(fighter, r11);
        return;
    }
    // Needs no hawk nearby: the healing works without it, and the order is taken only if the hawk
    // is hovering.
    if (cmd_match(fighter, fighter_move_record(fighter, 2), prayer_command) &&
        fighter_meter_allows_top_super(fighter) && fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 2;
        f->attacking = 1;
        f->attack_strength = 2;
        f->hawk_order = ORDER_AWAY;
        cmd_reset_inputs(fighter);
        return;
    }
    CommandInput* r3 = fighter_move_record(fighter, 3);
    // The send also needs all her shots gone, because the hawk's dive makes one of its own.
    if (cmd_match(fighter, r3, send_command) && f->hawk_near && f->projectiles == 0 &&
        fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 3;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, r3);
        return;
    }
    if (try_special(fighter, 10, slash_command) || try_special(fighter, 1, dash_command) ||
        try_special(fighter, 4, leap_command))
        return;
    CommandInput* r6 = fighter_move_record(fighter, 6);
    if (cmd_match(fighter, r6, ride_command) && f->hawk_near && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 6;
        f->attacking = 0;
        f->on_hawk = 0;
        f->hawk_order = ORDER_RIDE;
        cmd_take_kick_strength(fighter, r6);
        return;
    }
    // Move 8 shares the leap's list but has its own input record, so the same motion can serve as
    // move 4 on the ground and move 8 on the hawk. The move number is 7 plus the position in this
    // list.
    const uint16_t* riding_lists[] = {dive_command, leap_command};
    for (uint32_t i = 0; i < 2; ++i) {
        CommandInput* r = fighter_move_record(fighter, 7 + i);
        if (cmd_match(fighter, r, riding_lists[i]) && riding(fighter)) {
            fighter_mark_special_start(fighter);
            face_opponent(fighter);
            f->move_number = uint16_t(7 + i);
            f->attacking = 1;
            cmd_take_punch_strength(fighter, r);
            return;
        }
    }
    if (cmd_check_counter_attack(fighter, 12)) return;
    cmd_check_taunt(fighter, 0);
}

void fighter30_ground_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    // The posture was fixed when the attack started; crouching follows it on each frame, whatever
    // is held now.
    f->crouching = f->attack_posture ? 1 : 0;
    if (f->attack_posture) {
        if (f->attack_is_kick)
            fighter_run_table(crouch_kick_steps, r3, &ground_log, fighter);
        else
            fighter_run_table(crouch_punch_steps, r3, &ground_log, fighter);
    } else if (f->attack_is_kick) {
        fighter_run_table(stand_kick_steps, r3, &ground_log, fighter);
    } else {
        fighter_run_table(stand_punch_steps, r3, &ground_log, fighter);
    }
}

// Moves that send the hawk need it near and must pass the table as well. The ride needs nothing
// but the near hawk, and moves 7 and 8 nothing but her hanging from it.
int fighter30_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->move_number) {
    case 3:
    case 5:
    case 9:
    case 11:
        if (!f->hawk_near) return 0;
        break;
    case 6:
        if (f->hawk_near) return 1;
        // The computer's ride is refused, so the attacking mark that came with the plan is taken
        // back.
        f->attacking = 0;
        return 0;
    case 7:
    case 8:
        return f->on_hawk ? 1 : 0;
    default:
        break;
    }
    return fighter_cpu_ready(cpu_ready_rows, &cpu_ready_log, fighter);
}

void fighter30_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter30_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_run_table(throw_steps, f->state[3], &throw_steps_log, fighter);
    // Placing comes after the step, so it uses the frame just chosen. In the air throw, or on a
    // frame carrying a mark, she is placed by the victim; otherwise the victim is placed by her.
    if (f->throw_kind || f->frame_mark)
        throw_place_thrower(fighter);
    else
        throw_place_victim(fighter);
}

void fighter30_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter30_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter30_descriptor =
    FIGHTER_DESCRIPTOR(30, fighter30_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter30_module = fighter_module(30, &fighter30_descriptor, kinds);
