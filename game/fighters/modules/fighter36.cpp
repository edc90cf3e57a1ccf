// Fighter 36, a grappler: a chain of ground punches that can end in a grab, a forward run
// (move 1) and a backward run (move 10) that switch into each other and branch by the kick
// pressed, an air grab that carries the opponent to the screen edge (move 2), wall moves started
// in the air at the screen edge (move 3), a sacrifice burst that costs health (move 4), a kick
// hold throw with mashing, three supers (a rushing uppercut 5, a wall-bounce grab 6, a running
// combination 7), the taunt (8) and the guard counter (9); one object kind (249) in two
// variants: number 0 the crash effect of move 6, number 1 the aura of moves 4 and 9.
#include "game/fighters/modules/fighter36.h"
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
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// fighter36_spawn_effect makes objects under this number and the kinds table near the end
// registers fighter36_effect for it, so the two only meet while both use this constant.
enum : uint32_t { EFFECT_KIND = 249 };
// The number picks the row of effect_steps that an effect object runs, so these values have to
// stay in step with the order of the rows there.
enum : uint8_t { CRASH_EFFECT = 0, AURA_EFFECT = 1 };
// aura_main reads this byte of the owner's current frame to decide whether the aura goes on
// playing or closes.
enum : uint32_t { FRAME_PICTURE_BYTE = 18 };

ModuleTableLog strength_log{"fighter 36's strengths", 0};

// Callers index three-entry tables such as step_speeds, grab_reach and rise_speeds directly with
// the result, and add it to animation and hit numbers, so it has to stay within 0 to 2.
uint32_t strength_of(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// A speed given for facing right, toward the fighter's facing.
int32_t forward(Fighter* fighter, int32_t speed) {
    // fighter_move_x takes speeds already turned this way, while fighter_move_x_facing is given
    // them unturned. Passing a turned speed to the second, or an unturned one to the first, would
    // send a left-facing fighter the wrong way.
    return fighter_toward_facing(fv(fighter)->faces_right, speed);
}
// The record number is usually the move number, but not everywhere: record 11 holds the punch form
// of move 3, and record 3 serves both the backward run (move 10) and the kick form of move 3.
CommandInput* move_input(Fighter* fighter, uint32_t n) {
    return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
}
Fighter* other_of(Fighter* fighter) {
    return fighter_other(fighter);
}
// Clearing the cue after acting on it keeps the following calls from acting on the same cue again.
// Steps that should act on each call while a cue lasts leave it set instead.
void take_cue(Fighter* fighter) {
    fv(fighter)->frame_cue = 0;
}
void take_mark(Fighter* fighter) {
    fv(fighter)->frame_mark = 0;
}
// The landing of a carry or a hop: on the floor with its sound and small impact stars.
void land(Fighter* fighter) {
    // The step number and the animation are left to the caller, because some landings go on to a
    // recovery animation and others return straight to standing.
    fv(fighter)->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}
// The grab that holds the opponent: throw_hold_start, its sound, the grab's animation.
void hold_grab(Fighter* fighter, uint32_t animation) {
    // Placing the pair is left to the caller: ground catches follow this with throw_place_thrower
    // and air catches with throw_place_victim.
    throw_hold_start(fighter, other_of(fighter));
    gsnd_own54_common79_43(fighter);
    anim_set_fighter(fighter, 2, animation);
}
// A hit of the carry on a wall or the floor: the thud and the opponent's cry.
void thud(Fighter* fighter) {
    gsnd_fighter_common_sound(fighter, 52);
    gsnd_own54_common06(other_of(fighter));
}
// Whether the fighter or the opponent touches the wall numbered wall (1 at smaller x, 2 at
// larger x, as Fighter.at_wall counts them).
int either_at_wall(Fighter* fighter, uint8_t wall) {
    // Both fighters are tested because the carried opponent may touch the wall before the one who
    // carries, and testing the carrier alone could leave the flight without an end.
    return fv(fighter)->at_wall == wall || fv(other_of(fighter))->at_wall == wall;
}
// The wall the fighter faces: 2 facing right, 1 facing left.
uint8_t wall_ahead(Fighter* fighter) {
    return fv(fighter)->faces_right ? 2 : 1;
}
// A human whose attack has connected presses the button alone (of the group of buttons) with
// no direction held: the link of the punch chain.
int chain_link(Fighter* fighter, uint16_t group, uint16_t button) {
    const FighterView* f = fv(fighter);
    // The pressed buttons of the group must equal the button exactly, so pressing medium and heavy
    // punch together links nothing. A blocked or missed attack, or one whose connected value is
    // anything but 1, does not link either.
    return fighter_is_human(fighter) && f->connected == 1 && (fighter_pressed(fighter) & group) == button &&
           (fighter_held(fighter) & DIRECTIONS) == 0;
}
// Speeds and accelerations all at once (given for facing right: x turned toward the facing).
void set_flight(Fighter* fighter, int32_t speed_x, int32_t speed_y, int32_t accel_y) {
    FighterView* f = fv(fighter);
    // Only x depends on the facing. Positive y speed rises and a negative accel_y pulls down: with
    // (-0x30000, 0x40000, -0x6000) a fighter facing right goes left at 3 pixels a frame and rises
    // at 4, losing 0.375 a frame, so the rise is spent after about 11 frames.
    f->speed_x = forward(fighter, speed_x);
    f->speed_y = speed_y;
    f->accel_x = 0;
    f->accel_y = accel_y;
}
// The 32-bit value at byte at of the fighter's jump table, or 0 outside the game's data.
int32_t jump_table_value(Fighter* fighter, uint32_t at) {
    const uint8_t* table = static_cast<const uint8_t*>(static_cast<const void*>(fv(fighter)->jump_speeds));
    // All four bytes have to lie in the game's data before any is read. The memcpy then reads them
    // without asking anything of the address's alignment.
    if (!table || !gmem_holds_data(table + at, 4)) return 0;
    int32_t v;
    memcpy(&v, table + at, 4);
    return v;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t wall_bounce_command[] = {6, PUNCHES}; // two full turns, the last with a punch
// This is the same motion as run_super_command and differs only in the closing button group, so
// punches give super 5 and kicks super 7. Its first part also contains the motion of run_command
// and step_punch_command, which is why the supers are tested before those.
const uint16_t rush_super_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                       PUNCHES};
const uint16_t run_super_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                      KICKS};
const uint16_t run_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t step_punch_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t wall_punch_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t air_grab_command[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t back_run_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};

// The distance, by strength, from which the far version of the standing attack is used. The value
// itself counts as far: a medium punch is near at 45 and far at 46.
const uint8_t punch_distances[] = {32, 46, 58};
const uint8_t kick_distances[] = {48, 48, 42};
// One row for each strength, starting at 4, 6 and 8 pixels a move. Each brake is a sixteenth of
// its speed (0x40000 / 0x4000 = 16), so each strength would come to rest after the same 16 moves,
// the stronger ones further on.
const FighterMotion step_speeds[] = {
    {0x40000, -0x4000, 0, 0}, {0x60000, -0x6000, 0, 0}, {0x80000, -0x8000, 0, 0}};
// Pixels the fighter is nudged forward just before an air grab is tested, by strength. Moves 2 and
// 6 share it, so a change here alters the reach of both.
const int8_t grab_reach[] = {4, 8, 12};
struct WallKickSpeed {
    int32_t x, y;
};
// Only medium and heavy have rows, because wall_start sends the light form to wall_light. The
// readers therefore index with the strength less one: medium 1 reads row 0, heavy 2 reads row 1.
const WallKickSpeed wall_kick_speeds[] = {{0x20000, -0x20000}, {0x80000, -0x10000}}; // medium, heavy
const int32_t wall_punch_speeds[] = {0x40000, 0x80000};                              // medium, heavy
// The upward speed of super 5 by strength: 4, 6 or 8 pixels a frame. Against the pull of 0x6000
// set in rush_run these rise for about 11, 16 and 21 frames.
const int32_t rise_speeds[] = {0x40000, 0x60000, 0x80000};
ModuleTableLog wall_speeds_log{"fighter 36's wall speeds", 0};

enum : int32_t {
    // Points in 16.16 fixed point, measured on a screen whose centre is 640. fighter36_aim_speed
    // takes the centre off again and adds the scroll, so what counts is the offset of 192 to
    // either side.
    AIM_RIGHT = 0x3400000, // 832.0: 192 pixels right of the screen's centre
    AIM_LEFT = 0x1C00000,  // 448.0: 192 pixels left of it
    SCREEN_CENTRE = 0x2800000,
};

} // namespace

// ---------------------------------------------------------------- the shared steps

// The flight toward a point of the screen: 12/256 of the distance a frame, with no limit.
void fighter36_aim_speed(Fighter* fighter, int32_t target) {
    FighterView* f = fv(fighter);
    // The speed is worked out once, from the scroll at this moment. A camera that moves during the
    // flight does not bend it, which is why the carries end on touching a wall and not on reaching
    // the point.
    const StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    // The sums are done unsigned so that an overflow wraps instead of being undefined. Example:
    // aiming right with the scroll at 1000.0, the point is 832 - 640 + 1000 = 1192; a fighter at x
    // 936 is 256 pixels short, and 256 / 256 * 12 gives 12 pixels a frame. From 64 pixels away it
    // would be 3.
    const int32_t distance = int32_t(uint32_t(target) - uint32_t(SCREEN_CENTRE) +
                                     uint32_t(screen->scroll_fixed) - uint32_t(f->x_fixed));
    // The upward speed and pull are a default for move 2. The first pass of super 6 calls this and
    // then overwrites both, so these lines have to run before its own values are set.
    f->speed_y = 0x30000;
    f->accel_x = 0;
    f->accel_y = -0x2000;
    f->speed_x = int32_t(uint32_t(gmath_div(distance, 256)) * 12u);
}

// Runs on each frame of a fall and does nothing more than move until the floor is met. The next
// step is given as a number, not as the following one, because several chains share one closing
// step further down their table.
void fighter36_land_step(Fighter* fighter, uint8_t next_level, uint32_t animation) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    go(fighter, next_level);
    anim_set_fighter(fighter, 2, animation);
    land(fighter);
}

// The first step after a ground catch. While the frame has its mark the opponent stays put and the
// thrower is fitted to them; on the first frame without it the thrower jumps forward and from then
// on the victim is fitted to the thrower.
void fighter36_carry_hop(Fighter* fighter, int32_t speed_y) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 0) {
        throw_place_thrower(fighter);
        return;
    }
    // The step advances together with the launch, so the speeds are set once and the following
    // landing step does the moving.
    next(fighter);
    f->airborne = 1;
    f->speed_x = forward(fighter, 0x30000);
    f->accel_x = 0;
    f->speed_y = speed_y;
    f->accel_y = -0x6000;
    throw_place_victim(fighter);
}

// The release after a slam. The cue applies the throw entry once and the mark starts the backward
// hop, and the two are tested apart because they may come on different frames or on the same one.
void fighter36_hop_back(Fighter* fighter, uint32_t entry) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) {
        take_cue(fighter);
        throw_grab(fighter, entry);
    }
    if (f->frame_mark != 0) {
        next(fighter);
        f->airborne = 1;
        set_flight(fighter, -0x30000, 0x40000, -0x6000);
    }
    // Still placed on the frame the hop begins, so the victim keeps the position of this frame.
    // The landing step that follows no longer places anyone.
    throw_place_victim(fighter);
}

void fighter36_spawn_effect(Fighter* fighter, uint8_t number) {
    fighter_object_spawn(fighter, EFFECT_KIND, number);
}

namespace {

// The step tables hold plain routines that take only the fighter. Making the step, animation,
// speed or throw entry a template argument gives each use its own routine without extra state in
// the fighter.
template <uint8_t LEVEL, uint32_t ANIMATION> void land_step(Fighter* fighter) {
    fighter36_land_step(fighter, LEVEL, ANIMATION);
}
template <int32_t SPEED_Y> void carry_hop(Fighter* fighter) {
    fighter36_carry_hop(fighter, SPEED_Y);
}
template <uint32_t ENTRY> void hop_back(Fighter* fighter) {
    fighter36_hop_back(fighter, ENTRY);
}
// The usual ending: at the end stand; on frames with a cue fighter_move_x; step the animation.
void stand_or_move_on_cue(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (fv(fighter)->frame_cue != 0) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    // Light punch goes to step 2, where it can chain; medium and heavy stay on step 1, the
    // ordinary attack step. The chain's own medium and heavy punches are steps 3 and 4, so a
    // medium punch pressed from standing has no link into the heavy one.
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    // Near and far versions lie side by side, two for each strength. A medium punch at distance 50
    // starts attack 2 * 1 + 1 = 3, and at distance 40 attack 2.
    fighter_start_attack(fighter, 2u * s + (f->distance >= punch_distances[s] ? 1u : 0u));
    if (s == 0) go(fighter, 2);
}

// The chain's links: a 16-pixel step forward into the next punch.
void chain_into(Fighter* fighter, uint8_t strength, uint32_t animation) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The connected flag of the previous punch has to go, or the link after this one would open
    // before the new punch has landed.
    f->connected = 0;
    f->attack_strength = strength;
    // The step is 16 pixels whatever the facing, since fighter_move_x_facing does the turning. It
    // is made once, here, and not on each frame of the punch.
    f->speed_x = 0x100000;
    f->accel_x = 0;
    fighter_move_x_facing(fighter);
    anim_set_fighter(fighter, 3, animation);
}

void light_punch_link(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // On frames whose cue has the top bit, another light punch restarts the attack from step 0,
    // which measures the distance again. This is tested before the medium link and needs no hit,
    // as the medium link does.
    if ((f->frame_cue & 0x80) && fighter_light_chain_pressed(fighter)) {
        go(fighter, 0);
        f->chained = 0;
        return;
    }
    if (chain_link(fighter, PUNCHES, MEDIUM_PUNCH)) {
        chain_into(fighter, 1, 31);
        return;
    }
    anim_step_fighter(fighter);
}

// Here the animation steps before the end test, where the light punch tests first. The link is
// only looked for while the animation is still running, so a press on its last frame comes too
// late.
void medium_punch_link(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (chain_link(fighter, PUNCHES, HEAVY_PUNCH)) chain_into(fighter, 2, 32);
}

// The last link has two ways on: heavy kick with no direction held, or heavy punch with down alone
// held. Both need a human player and a heavy punch that connected.
void heavy_punch_link(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!fighter_is_human(fighter) || f->connected != 1) return;
    if ((fighter_pressed(fighter) & KICKS) == HEAVY_KICK && (fighter_held(fighter) & DIRECTIONS) == 0) {
        go(fighter, 2);
        f->connected = 0;
        f->attack_is_kick = 1; // the standing kick table's step 2 runs from the next frame
        // The kick steps in 8 pixels at once. The speed is then kept, because kick_step_in moves
        // by it again on the frames with a mark.
        f->speed_x = forward(fighter, 0x80000);
        f->accel_x = 0;
        fighter_move_x(fighter);
        anim_set_fighter(fighter, 3, 33);
        return;
    }
    if ((fighter_pressed(fighter) & PUNCHES) != HEAVY_PUNCH || (fighter_held(fighter) & DIRECTIONS) != DOWN)
        return;
    // The throw check runs first and connected is read again after it, so the grab needs both to
    // hold at that point. On success the chain goes on to step 5, chain_grab_hold; otherwise it
    // goes to step 6 with animation 56, so a failed try still plays out to its end.
    if (throw_check_air_open(fighter, 40) == 1 && f->connected == 1) {
        next(fighter);
        throw_hold_start(fighter, other_of(fighter));
        gsnd_own54_common79_43(fighter);
        anim_set_fighter(fighter, 2, 1);
        throw_place_thrower(fighter);
    } else {
        go(fighter, 6);
        anim_set_fighter(fighter, 0, 56);
    }
    // Cleared on both ways out, so the hit that opened this grab cannot open another link.
    f->connected = 0;
}

// Holds the opponent in place until the animation's cue, then applies throw entry 40. The victim
// is not placed on that last frame, because throw_grab takes over.
void chain_grab_hold(Fighter* fighter) {
    if (fv(fighter)->frame_cue != 0) {
        next(fighter);
        throw_grab(fighter, 40);
        return;
    }
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    // A strength outside the tables starts no attack, and the early return keeps it from reading
    // past kick_distances.
    if (s > 2) return;
    // Kicks take the attacks after the six punches: 6 and 7 light, 8 and 9 medium, 10 and 11
    // heavy. A heavy kick at distance 42 or more is 6 + 4 + 1 = 11.
    const uint32_t far = f->distance >= kick_distances[s] ? 1u : 0u;
    if (s == 2 && far) { // the far heavy kick steps in
        go(fighter, 2);
        f->speed_x = forward(fighter, 0x80000);
        f->accel_x = 0;
    }
    fighter_start_attack(fighter, 6u + 2u * s + far);
}

// Serves both the far heavy kick and the kick linked from the heavy punch. Each mark gives a
// single move at the speed the starter stored, so a starter that set no speed would leave a stale
// one in use here.
void kick_step_in(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_mark != 0) {
        take_mark(fighter);
        fighter_move_x(fighter);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

// The position in this table is the step number that go and next count with. Steps 0 to 2 start
// and run plain punches, 3 and 4 are reached by chain_into, 5 is the grab and 6 the closing step
// of both the grab and the failed try.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice,     fighter_attack_step, light_punch_link,
                                            medium_punch_link,      heavy_punch_link,    chain_grab_hold,
                                            fighter_step_then_stand};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, kick_step_in};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 36's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the stepping punch

void step_punch_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength_of(fighter);
    next(fighter);
    // Stored unturned, because step_punch_step moves with fighter_move_x_facing. The timer is used
    // as a flag: 0 means the dust has not been made yet.
    f->speed_x = step_speeds[s].speed_x;
    f->accel_x = step_speeds[s].accel_x;
    f->action_timer = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 5 + s);
}

// Moves on each frame that has a cue, without clearing it, so the length of the step forward is
// set by the animation's frames. The dust comes only with the first of these moves.
void step_punch_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_cue == 0) return;
    fighter_move_x_facing(fighter);
    if (f->action_timer != 0) return;
    f->action_timer = 1;
    effect_dash_dust(fighter, f->faces_right);
}

const FighterRoutine step_punch_steps[] = {step_punch_start, step_punch_step, fighter_step_then_stand};

// ---------------------------------------------------------------- move 1: the forward run

void run_stop(Fighter* fighter) {
    // The speed is left as the run had it and only a brake is added. At 8 pixels less 0.5 a move
    // it would take 16 moves to come to rest, and step 2 moves only on frames with a cue.
    FighterView* f = fv(fighter);
    go(fighter, 2);
    f->accel_x = forward(fighter, -0x8000);
    anim_set_fighter(fighter, 2, 12);
    gsnd_common75(fighter);
}

void run_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // Marks the fighter as crouching for the length of the slide, while the speed starts again at
    // 8 pixels and drops by a quarter of a pixel a move.
    f->counts_as_crouching = 1;
    f->speed_x = forward(fighter, 0x80000);
    f->accel_x = forward(fighter, -0x4000);
    anim_set_fighter(fighter, 2, 13);
}

void run_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 4);
    // Rises at 7.5 pixels a frame against a pull of half a pixel, so the top comes after 15
    // frames. The forward speed, 4 pixels, fades by a sixteenth of a pixel a frame.
    f->airborne = 1;
    f->speed_x = forward(fighter, 0x40000);
    f->accel_x = forward(fighter, -0x1000);
    f->speed_y = 0x78000;
    f->accel_y = -0x8000;
    anim_set_fighter(fighter, 2, 14);
}

// The run proper: 60 frames at 8 pixels a frame.
void run_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_meter_gain(fighter, 4);
    f->action_timer = 60;
    f->speed_x = forward(fighter, 0x80000);
    f->accel_x = 0;
}

// direction tells where the run came from. It is 0 from standing and 1 from the backward run; in
// the second case the old backward speed is kept and an opposite acceleration turns it round
// during step 14.
void run_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->direction != 0) { // entered from the backward run: turn first
        go(fighter, 14);
        f->accel_x = forward(fighter, 0x8000);
        anim_set_fighter(fighter, 2, 62);
        return;
    }
    next(fighter);
    run_begin(fighter);
    anim_set_fighter(fighter, 2, 11);
    gsnd_common62(fighter);
}

// Moves on while the turning frames have their cue, then joins step 1 with a full 60-frame count.
// No new animation is set, so the turning animation carries on into the run.
void run_turn(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (fv(fighter)->frame_cue != 0) return;
    go(fighter, 1);
    run_begin(fighter);
    gsnd_common62(fighter);
}

// Runs out after its time, or (a computer's) once past the opponent and 128 or more away.
void run_on(Fighter* fighter, int computer) {
    FighterView* f = fv(fighter);
    // The count drops before the test, so a start of 60 gives 59 moving frames and the stop comes
    // on the 60th call.
    if (--f->action_timer <= 0) {
        run_stop(fighter);
        return;
    }
    // The two face the same way once the runner has passed the opponent. Without this a computer's
    // fighter would run on for its whole count with its back to the opponent.
    if (computer && f->faces_right == fv(other_of(fighter))->faces_right && f->distance >= 128) {
        run_stop(fighter);
        return;
    }
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

void run_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_is_human(fighter)) {
        // When several kicks are pressed on one frame the lightest wins. The branch replaces the
        // frame's movement, and the new step moves from the next frame on.
        const uint16_t pressed = fighter_pressed(fighter);
        if (pressed & LIGHT_KICK)
            run_stop(fighter);
        else if (pressed & MEDIUM_KICK)
            run_slide(fighter);
        else if (pressed & HEAVY_KICK)
            run_leap(fighter);
        else
            run_on(fighter, 0);
        return;
    }
    // The low four bits of the script value hold the plan: 0 and 1 stop, 2 slides, 3 leaps, 4 to 6
    // turn into the backward run, each once the opponent is near enough. Larger plans just run
    // until the count or the distance ends it.
    const uint32_t plan = f->computer_script_value & 0x0F;
    if (plan <= 1 && f->distance < 48) {
        run_stop(fighter);
    } else if (plan == 2 && f->distance < 112) {
        run_slide(fighter);
    } else if (plan == 3 && f->distance < 96) {
        run_leap(fighter);
    } else if (plan >= 4 && plan <= 6 && f->distance < 64) {
        // Taking off 3 turns the plan into one that back_run_step understands: 4 becomes 1, the
        // forward jump-off, 5 becomes 2, the backward one, and 6 becomes 3, which matches no
        // branch there and so runs until the count ends.
        f->computer_script_value = uint16_t(f->computer_script_value - 3);
        f->move_number = 10;
        f->attacking = 0;
        // Makes back_run_start take its turning step. The move number has to change together with
        // the step, because step 0 is looked up in the table of whichever move is set.
        f->direction = 1;
        go(fighter, 0);
    } else {
        run_on(fighter, 1);
    }
}

// The end of the animation is tested first, so a hit seen only after the last frame does not start
// the carry. From a catch the steps run 5 hop, 6 slam, 7 release, 8 landing and then 13.
void run_slide_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->connected == 1) { // the slide has caught the opponent
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 19);
        throw_hold_start(fighter, other_of(fighter));
        gsnd_own54_common79_43(fighter);
        throw_place_thrower(fighter);
        return;
    }
    if (f->frame_cue != 0) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

void run_leap_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The landing does not return, so on a frame that both lands and connects the catch below
    // replaces step 13 with step 9 and its animation. From there the steps run 9 to 12 and end at
    // 13.
    if (fighter_move_and_land_test(fighter)) {
        go(fighter, 13);
        land(fighter);
        anim_set_fighter(fighter, 2, 15);
    }
    if (f->connected == 1) { // caught in the air
        go(fighter, 9);
        anim_set_fighter(fighter, 2, 16);
        throw_hold_start(fighter, other_of(fighter));
        gsnd_own54_common79_43(fighter);
        throw_place_thrower(fighter);
    }
}

// The carried landing of the slide (ANIMATION 20, pair at -28) or of the leap (17, -46, with
// its hit 41).
template <uint32_t ANIMATION, int32_t PAIR_X, int HIT> void carried_landing(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter)) {
        next(fighter);
        fv(fighter)->airborne = 0;
        fighter_snap_to_floor(fighter);
        gsnd_common64_65(fighter);
        anim_set_fighter(fighter, 2, ANIMATION);
        effect_impact_small(fighter, 0, 0);
        effect_impact_pair(fighter, PAIR_X, 0);
        gsnd_common52(fighter);
        gsnd_own54_common06(other_of(fighter));
        if (HIT) {
            // The victim is moved to the landing position before the hit is applied, because the
            // placement at the end of the routine would come only after it. Only the leap has a
            // hit here; the slide leaves its damage to entry 42 of the release.
            throw_place_victim(fighter);
            throw_hit(fighter, 41);
        }
    }
    throw_place_victim(fighter);
}

// Steps 1, 5, 9, 13 and 14 are named by number elsewhere: the command check tests for step 1 to
// let one run turn into the other, and wall_punch_fall enters at 9. Moving a row means changing
// those places too.
const FighterRoutine run_steps[] = {run_start,
                                    run_step,
                                    stand_or_move_on_cue,
                                    run_slide_step,
                                    run_leap_step,
                                    carry_hop<0x60000>,
                                    carried_landing<20, -28, 0>,
                                    hop_back<42>,
                                    land_step<13, 21>,
                                    carry_hop<0x40000>,
                                    carried_landing<17, -46, 1>,
                                    hop_back<83>,
                                    land_step<13, 18>,
                                    fighter_step_then_stand,
                                    run_turn};

// ---------------------------------------------------------------- move 10: the backward run

void back_run_branch(Fighter* fighter, uint8_t level, uint32_t animation) {
    go(fighter, level);
    // The speed is still backward at this point, so an acceleration toward the facing acts as a
    // brake. The branches move on frames with a cue only.
    fv(fighter)->accel_x = forward(fighter, 0x8000);
    anim_set_fighter(fighter, 2, animation);
    gsnd_common75(fighter);
}

// Shares its values with the turn from the forward run, so both entries get the full 60 frames at
// 8 pixels backward.
void back_run_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->action_timer = 60;
    f->speed_x = forward(fighter, -0x80000);
    f->accel_x = 0;
}

void back_run_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // From the forward run the speed is still 8 pixels forward, and the acceleration of half a
    // pixel backward wears it down while step 6 plays.
    if (f->direction != 0) { // entered from the forward run: turn first
        go(fighter, 6);
        f->accel_x = forward(fighter, -0x8000);
        anim_set_fighter(fighter, 2, 61);
        return;
    }
    next(fighter);
    back_run_begin(fighter);
    anim_set_fighter(fighter, 2, 61);
}

void back_run_turn(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (fv(fighter)->frame_cue != 0) return;
    go(fighter, 1);
    back_run_begin(fighter);
    gsnd_common62(fighter);
}

void back_run_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    int branch = -1; // 0 the stop, 1 the forward jump-off, 2 the backward one
    if (fighter_is_human(fighter)) {
        const uint16_t pressed = fighter_pressed(fighter);
        branch = (pressed & LIGHT_KICK) ? 0 : (pressed & MEDIUM_KICK) ? 1 : (pressed & HEAVY_KICK) ? 2 : -1;
    } else if (f->action_timer < 20) {
        const uint32_t plan = f->computer_script_value & 0x0F;
        if (plan <= 2) branch = int(plan);
    }
    if (branch < 0) {
        if (--f->action_timer <= 0) {
            branch = 0;
        } else {
            anim_step_fighter(fighter);
            // The opposite of the stopping steps: here a frame with a cue stands still and the
            // others move.
            if (f->frame_cue == 0) fighter_move_x(fighter);
            return;
        }
    }
    static const uint32_t animations[] = {60, 63, 64};
    // The branch picks both the step and the animation: 0 gives step 2 with animation 60, 1 step 3
    // with 63, 2 step 4 with 64. Running out of time counts as branch 0.
    back_run_branch(fighter, uint8_t(2 + branch), animations[branch]);
}

// The jump-offs: a super jump forward (DIRECTION 1) or back (255) at the animation's end.
template <uint8_t DIRECTION> void back_run_jump_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        // The jump is set up in a fixed order: its kind and the airborne flag first, then the
        // start, then the direction, and last the speeds. Moving direction above
        // fighter_start_jump or below fighter_set_jump_speeds changes what each of them works
        // from.
        f->jump_kind = 1;
        f->airborne = 1;
        fighter_start_jump(fighter);
        f->direction = DIRECTION;
        fighter_set_jump_speeds(fighter);
        return;
    }
    if (f->frame_cue != 0) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine back_run_steps[] = {
    back_run_start,         back_run_step,           stand_or_move_on_cue, back_run_jump_off<1>,
    back_run_jump_off<255>, fighter_step_then_stand, back_run_turn};

// ---------------------------------------------------------------- moves 4 and 9: the bursts

void burst_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Three cues have to pass before the burst, counted in burst_cues, and item 1 means that the
    // aura is still to be made.
    f->action_timer = 3;
    f->item = 1;
    f->connected = 0;
    if (game_state_view()->life_setting[fighter_side_of(fighter)] != 3) {
        // The cost is worked out in 32 bits and held at 0: 1000 leaves 400 and 500 leaves 0, not
        // -100. A side whose life setting is 3 pays nothing.
        const int32_t left = int32_t(f->health) - 600;
        f->health = int16_t(left < 0 ? 0 : left);
    }
    anim_set_fighter(fighter, 2, 8);
}

// Three cues, then the burst's animation; the aura at the first cue (made first, then item
// cleared).
template <uint32_t ANIMATION> void burst_cues(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    take_cue(fighter);
    if (f->item == 1) {
        fighter36_spawn_effect(fighter, AURA_EFFECT);
        f->item = 0;
    }
    // The count goes 3, 2, 1, 0, so the first two cues return here and the third moves on.
    // take_cue above makes sure that each cue is counted once however long its frame lasts.
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, ANIMATION);
}

// Waits for the burst's cue to end before hopping back at 4 pixels a frame, so the burst itself is
// played on the spot.
void burst_hop(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    set_flight(fighter, -0x40000, 0x40000, -0x6000);
}

// The guard counter shares burst_cues and burst_hop with move 4, so it has to set the same count
// and item. It takes no health.
void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 55);
    f->action_timer = 3;
    f->item = 1;
}

void counter_land(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 57);
    fv(fighter)->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

const FighterRoutine burst_steps[] = {burst_start, burst_cues<9>, burst_hop, land_step<4, 10>,
                                      fighter_step_then_stand};
// The same shape as burst_steps, with animation 56 for the burst and its own landing.
const FighterRoutine counter_steps[] = {counter_start, burst_cues<56>, burst_hop, counter_land,
                                        fighter_step_then_stand};

// ---------------------------------------------------------------- move 8: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The taunt is not an attack, so the flag is cleared here as well, whatever the way in had
    // set.
    f->attacking = 0;
    f->crouching = 0;
    gsnd_fighter_sound(fighter, 17);
    f->action_timer = 84;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 0);
}

void taunt_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The animation runs while the 84 frames count down, but its end is not looked at until they
    // are over. A short animation therefore does not cut the taunt off early.
    if (f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 58);
}

const FighterRoutine taunt_steps[] = {taunt_start, taunt_wait, fighter_step_then_stand};

// ---------------------------------------------------------------- move 2: the air grab

void air_grab_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 4);
}

void air_grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Meeting the floor before a catch ends the whole move, and a grab is not tried on that frame.
    if (fighter_move_and_land_test(fighter)) {
        land(fighter);
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_cue == 0) return;
    take_cue(fighter);
    const uint32_t s = strength_of(fighter);
    // The nudge comes before the test, so it adds to the reach. A miss leaves the fighter moved by
    // 4, 8 or 12 pixels and the fall goes on, with another try if the animation gives another cue.
    fighter_nudge_forward(fighter, grab_reach[s]);
    if (throw_check_air(fighter, uint8_t(77 + s)) != 1) return;
    next(fighter);
    fighter_meter_gain(fighter, 4);
    hold_grab(fighter, 22);
    throw_place_victim(fighter);
}

void air_grab_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark == 0) {
        next(fighter);
        // Set for the length of the carry and cleared by air_grab_slam when the pair lands.
        f->effect_mark = 1;
        fighter36_aim_speed(fighter, f->faces_right ? AIM_RIGHT : AIM_LEFT);
        gsnd_fighter_sound(fighter, 8);
        gsnd_fighter_common_sound(fighter, 84);
    }
    throw_place_victim(fighter);
}

// The flight ends only when either fighter touches the wall ahead.
void air_grab_fly(Fighter* fighter) {
    // The animation is held on its first frame with a cue, since the flight lasts as long as the
    // way to the wall does. The result of the landing test is not used: only the wall ends this
    // step.
    if (fv(fighter)->frame_cue == 0) anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (either_at_wall(fighter, wall_ahead(fighter))) {
        next(fighter);
        // The strength picks the hit: 71 to 73 at the wall, and later 77 to 79 for the slam, so a
        // heavy grab uses 73 and then 79.
        throw_hit(fighter, int32_t(71 + strength_of(fighter)));
        effect_impact_wall(fighter, -32, 62);
        thud(fighter);
    }
    throw_place_victim(fighter);
}

void air_grab_rebound(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_mark == 0) {
        next(fighter);
        // Sends the pair back from the wall, rising at 4 pixels a frame against half a pixel of
        // pull, so they begin to fall after 8 frames.
        set_flight(fighter, -0x40000, 0x40000, -0x8000);
        gsnd_common49(fighter);
        gsnd_fighter_sound(fighter, 25);
    }
    throw_place_victim(fighter);
}

void air_grab_slam(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter)) {
        next(fighter);
        // The carry is over once the floor is met. The hit comes after land, so the pair is
        // already on the floor when it is applied.
        fv(fighter)->effect_mark = 0;
        land(fighter);
        anim_set_fighter(fighter, 2, 23);
        throw_hit(fighter, int32_t(77 + strength_of(fighter)));
        effect_impact_pair(fighter, -24, 0);
        gsnd_common52(fighter);
        gsnd_own54_common06(other_of(fighter));
    }
    throw_place_victim(fighter);
}

void air_grab_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Only the value 1 applies the throw, and 255 then takes its place, so it is applied once
    // although the cue stays nonzero.
    if (f->frame_cue == 1) {
        f->frame_cue = 255;
        throw_grab(fighter, 45);
    }
    if (f->frame_mark == 0) {
        next(fighter);
        f->airborne = 1;
        set_flight(fighter, 0x30000, 0x40000, -0x6000);
    }
    throw_place_victim(fighter);
}

void air_grab_turn(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    // The facing is 0 or 1, so the exclusive or turns the fighter round. It waits for the end of
    // the animation, since turning earlier would mirror the frames still being shown.
    fv(fighter)->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

const FighterRoutine air_grab_steps[] = {
    air_grab_start, air_grab_reach,   air_grab_lift,    air_grab_fly,  air_grab_rebound,
    air_grab_slam,  air_grab_release, land_step<8, 24>, air_grab_turn, fighter_step_then_stand};

// ---------------------------------------------------------------- move 3: the wall moves

void wall_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->faces_right = f->at_wall == 1 ? 1 : 0; // away from the wall
    // The strength chooses the way through the table. Light takes steps 1 to 3 and gains no meter;
    // medium and heavy go to step 4 as a kick or step 6 as a punch, with the gain for a special.
    const uint8_t s = f->attack_strength;
    if (s == 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 29);
        return;
    }
    if (s > 2) return;
    go(fighter, f->attack_is_kick ? 4 : 6);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, f->attack_is_kick ? 25 : 27);
}

// The light form: once the cue ends it falls; the punch form jumps off at a mark.
void wall_light(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Clearing both speeds makes the fall straight down, which land_step then follows to the
    // floor.
    if (f->frame_cue == 0) {
        next(fighter);
        f->speed_x = f->speed_y = f->accel_x = 0;
        f->accel_y = -0x6000;
    }
    // Tested after the fall so that it can overrule it: a light punch whose frame has a mark
    // leaves the wall in a jump even if the cue ended on the same frame.
    if (f->attack_is_kick || f->frame_mark == 0) return;
    f->airborne = 1;
    f->jump_kind = 0;
    fighter_start_jump(fighter);
    f->direction = 1;
    go(fighter, 1);
    f->speed_x = forward(fighter, 0x78000);
    // Takes half the upward speed of the jump table's entry, while the pull is used whole, so this
    // jump stays lower than the entry's own.
    f->speed_y = jump_table_value(fighter, 20) >> 1;
    const int32_t accel_x = jump_table_value(fighter, 24);
    // The table's sideways acceleration is negated when facing right. The subtraction is unsigned
    // so that the smallest negative value wraps instead of overflowing.
    f->accel_x = f->faces_right ? int32_t(0u - uint32_t(accel_x)) : accel_x;
    f->accel_y = jump_table_value(fighter, 28);
    anim_set_fighter(fighter, 0, 19);
    gsnd_common49(fighter);
}

void wall_kick_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) return;
    next(fighter);
    const WallKickSpeed speed =
        fighter_table_value(wall_kick_speeds, strength_of(fighter) - 1, &wall_speeds_log);
    // Both dives start downward: medium at 2 pixels forward and 2 down, heavy at 8 forward and 1
    // down, so the heavy one travels much flatter.
    f->accel_x = 0;
    f->accel_y = -0x8000;
    f->speed_x = forward(fighter, speed.x);
    f->speed_y = speed.y;
}

void wall_punch_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) return;
    next(fighter);
    f->speed_y = 0;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    // The punch dive starts level at 4 or 8 pixels a frame and only the pull brings it down, so it
    // covers more ground than the kick before landing.
    f->speed_x =
        forward(fighter, fighter_table_value(wall_punch_speeds, strength_of(fighter) - 1, &wall_speeds_log));
}

// The punch dive: a landing slides on; a catch at a mark goes on as move 1's leap carry.
void wall_punch_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_move_and_land_test(fighter)) {
        next(fighter);
        f->airborne = 0;
        // The landing turns into a slide at 6 pixels that loses 0.375 a move, which would be spent
        // after 16 moves; step 8 moves on frames with a cue.
        f->speed_x = forward(fighter, 0x60000);
        f->accel_x = forward(fighter, -0x6000);
        f->speed_y = 0;
        f->accel_y = -0x6000;
        anim_set_fighter(fighter, 2, 28);
        gsnd_common64_65(fighter);
        fighter_snap_to_floor(fighter);
        effect_impact_small(fighter, 0, 0);
        return;
    }
    if (f->frame_mark == 0 || throw_check_grounded_air_range(fighter, 47) != 1) return;
    // Move number and step change together: step 9 of move 1 is the leap's carry, while step 9 of
    // this move is the closing step. The slam, release and landing then come from run_steps.
    f->move_number = 1;
    go(fighter, 9);
    hold_grab(fighter, 16);
    gsnd_fighter_sound(fighter, 38);
    throw_place_thrower(fighter);
}

const FighterRoutine wall_steps[] = {
    wall_start,       wall_light,      land_step<3, 30>, fighter_step_then_stand, wall_kick_dive,
    land_step<3, 26>, wall_punch_dive, wall_punch_fall,  stand_or_move_on_cue,    fighter_step_then_stand};

// ---------------------------------------------------------------- super 5: the rushing uppercut

void flash_end(Fighter* fighter) {
    fighter_flash_end(fighter);
}

void rush_start(Fighter* fighter) {
    fighter_start_super(fighter, 49, &strength_log);
}

void rush_flash_end(Fighter* fighter) {
    if (!fighter_flash_end(fighter)) return;
    fv(fighter)->accel_x = 0;
    // Kept unturned, because rush_run moves with fighter_move_x_facing: each cue of 1 is a jump of
    // 16 pixels.
    fv(fighter)->speed_x = 0x100000;
}

// Moves only on frames with cue 1; cue 2 rises.
void rush_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        take_cue(fighter);
        fighter_move_x_facing(fighter);
    } else if (f->frame_cue == 2) {
        next(fighter);
        take_cue(fighter);
        // The forward speed is dropped, so the uppercut goes straight up. The landing step that
        // follows brings it down to animation 52.
        f->speed_x = f->accel_x = 0;
        f->accel_y = -0x6000;
        f->speed_y = rise_speeds[strength_of(fighter)];
        f->airborne = 1;
    }
}

// A super's flash at the frame's cue, tested before the animation steps.
void rush_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 0) {
        next(fighter);
        // Set on entering the flash; the next step waits for the flash to end before the move goes
        // on.
        f->super_flash = 1;
        effect_super_flash(fighter, 32, 80);
    }
    anim_step_fighter(fighter);
}

const FighterRoutine rush_steps[] = {rush_start, rush_flash,       rush_flash_end,
                                     rush_run,   land_step<5, 52>, fighter_step_then_stand};

// ---------------------------------------------------------------- super 6: the wall-bounce grab

uint32_t level_of(Fighter* fighter) {
    return strength_of(fighter);
}

void bounce_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // One further pass between the walls is in store; only level 2 ever spends it. item stays 0
    // until bounce_fall asks for the crash effect.
    f->action_timer_2 = 1;
    f->item = 0;
    fighter_meter_pay_super(fighter);
    // Remembers how the super began, because bounce_launch sets airborne for both forms and
    // bounce_release still has to choose between two sets of throws.
    f->skyfall_in_air = f->airborne ? 1 : 0;
    anim_set_fighter(fighter, 2, f->airborne ? 38 : 3);
}

void bounce_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 0) {
        next(fighter);
        f->super_flash = 1;
        if (f->airborne) {
            // In the air the fighter is stopped for the flash and given only a pull, so after it
            // the fall starts from rest.
            fighter_stop(fighter);
            f->accel_y = -0x6000;
            effect_super_flash(fighter, 30, 64);
        } else {
            effect_super_flash(fighter, 32, 48);
        }
    }
    anim_step_fighter(fighter);
}

// A ground miss stands at the animation's end, an air miss ends on landing.
void bounce_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    const uint32_t level = level_of(fighter);
    if (!f->airborne) {
        if (fighter_animation_ended(fighter)) {
            fighter_return_to_stand(fighter);
            return;
        }
    } else if (f->frame_cue != 0 && fighter_move_and_land_test(fighter)) {
        land(fighter);
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_mark == 0) return;
    // Taken before the test, so each mark gives one try whether it catches or not.
    take_mark(fighter);
    if (!f->airborne) {
        // The ground form tests entries 74 to 76 and the air form 48 to 50. bounce_release applies
        // the same numbers, so the two places have to change together.
        if (throw_check_ground(fighter, uint8_t(74 + level)) != 1) return;
        next(fighter);
        hold_grab(fighter, 31);
        throw_place_thrower(fighter);
        return;
    }
    fighter_nudge_forward(fighter, grab_reach[level]);
    if (throw_check_air(fighter, uint8_t(48 + level)) != 1) return;
    next(fighter);
    hold_grab(fighter, 39);
    throw_place_victim(fighter);
}

void bounce_launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) {
        next(fighter);
        f->airborne = 1;
        f->effect_mark = 1;
        // direction holds a wall number for the length of this super: first the wall ahead, later
        // the one behind. bounce_wall_ahead and bounce_wall_behind compare at_wall with it.
        f->direction = wall_ahead(fighter);
        // The first pass is aimed at the side of the screen and so depends on the distance, while
        // the second, at level 2, crosses at a fixed 12 pixels a frame from the wall behind.
        if (f->action_timer_2 == 1) {
            fighter36_aim_speed(fighter, f->faces_right ? AIM_RIGHT : AIM_LEFT);
            f->speed_y = 0x60000;
            f->accel_y = -0x6000;
        } else {
            set_flight(fighter, 0xC0000, 0x40000, -0x4000);
            gsnd_fighter_sound(fighter, 35);
            gsnd_fighter_common_sound(fighter, 84);
        }
    }
    // A ground catch starts with frames where the thrower is fitted to the opponent; without the
    // mark it is the other way round. This is read after the launch, so the launching frame
    // follows its own mark.
    if (f->frame_mark != 0)
        throw_place_thrower(fighter);
    else
        throw_place_victim(fighter);
}

void bounce_wall_ahead(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (either_at_wall(fighter, f->direction)) {
        next(fighter);
        throw_hit(fighter, int32_t(80 + level_of(fighter)));
        effect_impact_wall(fighter, -32, 62);
        thud(fighter);
        anim_set_fighter(fighter, 2, 32);
    }
    throw_place_victim(fighter);
}

void bounce_back(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) {
        next(fighter);
        set_flight(fighter, -0xC0000, 0x40000, -0x4000);
        // Facing right, the wall behind is number 1; facing left, number 2. The fighter does not
        // turn, it flies backward.
        f->direction = f->faces_right ? 1 : 2;
        gsnd_fighter_sound(fighter, level_of(fighter) == 2 && f->action_timer_2 == 0 ? 36 : 34);
        gsnd_fighter_common_sound(fighter, 84);
    }
    throw_place_victim(fighter);
}

void bounce_wall_behind(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (either_at_wall(fighter, f->direction)) {
        // Only the effect needs the turned facing. It has to be turned back before the placement
        // below, which would otherwise put the victim on the wrong side.
        f->faces_right ^= 1; // the wall's impact made as if facing the wall behind
        effect_impact_wall(fighter, -32, 62);
        f->faces_right ^= 1;
        const uint32_t level = level_of(fighter);
        throw_hit(fighter, int32_t(80 + level));
        thud(fighter);
        // Level 0 and level 1 go on to the rise with animations 33 and 36. Level 2 goes back to
        // step 4 once, so its steps run 4, 5, 6, 7, 4, 5, 6, 7 and then 8, with four wall hits
        // instead of two.
        if (level == 0) {
            next(fighter);
            anim_set_fighter(fighter, 2, 33);
        } else if (level == 2 && f->action_timer_2 == 1) { // one more pass
            --f->action_timer_2;
            go(fighter, 4);
            anim_set_fighter(fighter, 2, 37);
        } else {
            next(fighter);
            anim_set_fighter(fighter, 2, 36);
        }
    }
    throw_place_victim(fighter);
}

void bounce_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) {
        next(fighter);
        f->speed_x = forward(fighter, 0x60000);
        f->speed_y = 0xA0000;
        // With no acceleration the rise is even: 24 frames at 10 pixels up and 6 forward come to
        // 240 up and 144 forward if nothing is in the way.
        f->accel_x = f->accel_y = 0;
        f->action_timer = 24;
        gsnd_fighter_common_sound(fighter, 84);
    }
    throw_place_victim(fighter);
}

// The fall; the crash effect (levels 1 and 2) once falling below 96.
void bounce_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    // The rise's count ends at 1 or below. A loaded state can carry it spent (0 or less) while
    // the carry still holds (effect_mark, cleared as the fall begins): the fall then starts at once.
    if (f->action_timer > 0) --f->action_timer;
    // effect_mark makes this happen once. Without it the speeds would be set again on each later
    // frame and the fall would never pick up.
    if (f->action_timer <= 0 && f->effect_mark) {
        f->speed_x = f->accel_x = 0;
        f->speed_y = -0x10000;
        f->accel_y = -0x8000;
        f->effect_mark = 0;
        const uint32_t level = level_of(fighter);
        gsnd_fighter_sound(fighter, level == 2 ? 39 : 37);
        // Level 0 leaves item at 0 and so falls without the crash effect.
        if (level >= 1) f->item = 1;
    }
    // All three have to hold: falling, effect still due, and low enough. The rise passes 96 as
    // well, so the height alone would make the effect on the way up.
    if (f->speed_y < 0 && f->item == 1 && f->y < 96) {
        fighter36_spawn_effect(fighter, CRASH_EFFECT);
        f->item = 0;
    }
    if (fighter_landed(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 34);
        f->airborne = 0;
        gsnd_common64_65(fighter);
        fighter_snap_to_floor(fighter);
        effect_impact_small(fighter, 0, 0);
        effect_impact_pair(fighter, -28, 0);
        gsnd_own54_common06(other_of(fighter));
    }
    throw_place_victim(fighter);
}

void bounce_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) {
        take_cue(fighter);
        const uint32_t level = level_of(fighter);
        // Uses the entry that caught the opponent: a level 1 super begun in the air applies 49,
        // one begun on the ground 75.
        throw_grab(fighter, (f->skyfall_in_air ? 48 : 74) + level);
    }
    if (f->frame_mark == 0) {
        next(fighter);
        set_flight(fighter, -0x40000, 0x40000, -0x6000);
    }
    throw_place_victim(fighter);
}

// bounce_wall_behind returns to step 4 by number and the landing goes on to step 12, so rows
// cannot be added or moved without changing both.
const FighterRoutine bounce_steps[] = {bounce_start,
                                       bounce_flash,
                                       flash_end,
                                       bounce_reach,
                                       bounce_launch,
                                       bounce_wall_ahead,
                                       bounce_back,
                                       bounce_wall_behind,
                                       bounce_rise,
                                       bounce_fall,
                                       bounce_release,
                                       land_step<12, 35>,
                                       fighter_step_then_stand};

// ---------------------------------------------------------------- super 7: the running combination

void combo_start(Fighter* fighter) {
    fighter_start_super(fighter, 40, &strength_log);
}

void combo_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark != 0) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, 10, 53);
    }
    anim_step_fighter(fighter);
}

void combo_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flash lasts as long as the frames have their mark. combo_flash starts it on the first
    // mark and this step ends it on the first frame without one.
    if (f->frame_mark != 0) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}

void combo_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    next(fighter);
    f->action_timer = 60;
    f->speed_x = forward(fighter, 0x60000);
    f->accel_x = 0;
    effect_dash_dust(fighter, f->faces_right);
}

// The 60-frame run: a kick pressed while it lasts starts the combination.
void combo_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The time is tested before the buttons, so a kick pressed on the last frame no longer counts.
    // The run then goes straight to the closing step with animation 65 and a brake.
    if (--f->action_timer <= 0) {
        go(fighter, 6);
        f->accel_x = forward(fighter, -0x4000);
        anim_set_fighter(fighter, 2, 65);
        return;
    }
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if ((fighter_pressed(fighter) & KICKS) == 0) return;
    next(fighter);
    f->action_timer = 24;
    f->speed_x = forward(fighter, 0x80000);
    // The strength picks the blows, 43 to 45, and later the closing animation, 46 to 48. It is the
    // strength of the super's command, not of the kick pressed here.
    anim_set_fighter(fighter, 2, 43 + strength_of(fighter));
}

void combo_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Frames with a cue stand still and do not count, so the 24 are moving frames at 8 pixels and
    // the blows last longer than 24 frames in all.
    if (f->frame_cue != 0) return;
    fighter_move_x(fighter);
    if (--f->action_timer > 0) return;
    next(fighter);
    f->accel_x = forward(fighter, -0x4000);
    anim_set_fighter(fighter, 2, 46 + strength_of(fighter));
}

void combo_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark != 0) {
        take_mark(fighter);
        effect_dash_dust(fighter, f->faces_right);
    }
    // Ends all three ways alike, moving on frames with a cue against the brake set by the previous
    // step. From 8 pixels, a quarter pixel a move would take 32 moves to stop.
    if (f->frame_cue != 0) fighter_move_x(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

const FighterRoutine combo_steps[] = {combo_start, combo_flash, combo_flash_end, combo_dash,
                                      combo_run,   combo_blows, combo_end,       fighter_step_then_stand};

// The table below is indexed by Fighter.move_number, so its order has to agree with the numbers
// that the command check and slot 6 use.
FighterMovesLog moves_log{"fighter 36", 0, 0};
// Move 11 has no steps of its own: what it was to run is unknown, and the computer never asks
// for it (slot 6 answers 0); a state that carries it runs the stepping punch.
const FighterMove moves[] = {
    fighter_move(step_punch_steps), fighter_move(run_steps),      fighter_move(air_grab_steps),
    fighter_move(wall_steps),       fighter_move(burst_steps),    fighter_move(rush_steps),
    fighter_move(bounce_steps),     fighter_move(combo_steps),    fighter_move(taunt_steps),
    fighter_move(counter_steps),    fighter_move(back_run_steps), fighter_move(step_punch_steps)};

// ---------------------------------------------------------------- throws

void punch_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 2);
}

void punch_throw_grab(Fighter* fighter) {
    if (fv(fighter)->frame_cue == 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 39);
    // Cleared as the throw lets go, so the victim does not stay invulnerable after it.
    fv(other_of(fighter))->keep_invulnerable = 0;
}

const FighterRoutine punch_throw_steps[] = {punch_throw_start, punch_throw_grab, fighter_step_then_stand};

void kick_hold_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // From step 1 this goes to step 2, kick_hold_let_go, which waits for the mark to end. With the
    // mark already gone the second next skips that wait and goes to step 3 with the toss
    // animation.
    next(fighter);
    if (f->frame_mark == 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 54);
    } else {
        anim_step_fighter(fighter);
    }
}

// 180 frames of blows and mashing; the hold's time is first asked after the first blow.
void kick_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = other_of(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 0) {
        take_cue(fighter);
        effect_hit_sparks_light(fighter, -56, 68);
        // action_timer is 0 until the first blow lands, which makes the first one hit 69 and the
        // later ones 70. After that it also lets the hold's time run.
        throw_hit_no_meter(fighter, f->action_timer == 0 ? 69 : 70);
        f->action_timer = 1;
        // A knocked-out opponent ends the hold at once instead of being struck until the time is
        // up.
        if (fv(other)->health <= 0) kick_hold_end(fighter);
        return;
    }
    throw_hold_mash_animate(fighter);
    if (f->action_timer != 0 && throw_hold_tick(fighter, other) == 1) kick_hold_end(fighter);
}

void kick_hold_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = 0;
    anim_set_fighter(fighter, 2, 53);
    // The count is set before kick_hold is called, which already runs the first frame of the hold
    // on this same call.
    f->wait_timer = 180;
    kick_hold(fighter);
}

void kick_hold_let_go(Fighter* fighter) {
    if (fv(fighter)->frame_mark != 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 54);
}

void kick_hold_toss(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 0) {
        // The toss is applied once, at the cue, and the animation then plays out to its end before
        // the fighter stands.
        take_cue(fighter);
        throw_grab(fighter, 68);
        effect_hit_sparks_light(fighter, -72, 80);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

const FighterRoutine kick_throw_steps[] = {kick_hold_start, kick_hold, kick_hold_let_go, kick_hold_toss};
ModuleTableLog throw_steps_log{"fighter 36's throws", 0};

// ---------------------------------------------------------------- intros and the win pose

void answer_intro_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 80);
}

// Waits for fighter 40's own intro (its r3 past 1 and its timer out), or for it to have left
// its intro, so that the round never hangs.
void answer_intro_wait(Fighter* fighter) {
    const FighterView* o = fv(other_of(fighter));
    const int opponent_ready = (o->state[3] > 1 && o->action_timer == 0) || !o->in_intro;
    if (!opponent_ready) return;
    next(fighter);
    anim_step_fighter(fighter);
}

void answer_intro_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 0) return;
    next(fighter);
    // What the sound call returns is used as the number of frames to hold, so the pose lasts with
    // the line spoken.
    f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 1));
}

void answer_intro_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // A count of 0 falls to -1 and passes at once, so a sound that gives no length does not hold
    // up the intro.
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 81);
}

const FighterRoutine answer_intro[] = {answer_intro_start, answer_intro_wait, answer_intro_cue,
                                       answer_intro_hold, fighter_end_intro_at_end};

void short_intro_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 82);
}

const FighterRoutine short_intro[] = {short_intro_start, fighter_intro_step};

void plain_intro_start(Fighter* fighter) {
    // The side that won the round before skips the plain intro and stands ready. The two special
    // intros do not make this test.
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 36);
}

void plain_intro_voice(Fighter* fighter) {
    next(fighter);
    gsnd_fighter_table_sound(fighter, 2);
    anim_step_fighter(fighter);
}

const FighterRoutine plain_intro[] = {plain_intro_start, fighter_unless_intros_held<plain_intro_voice>,
                                      fighter_end_intro_at_end};
ModuleTableLog intro_log{"fighter 36's intro", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    // Each drawn pose has its own animation, from 44 up: draw 3 shows 47.
    anim_set_fighter(fighter, 0, 44u + fv(fighter)->win_pose_draw);
}

// Poses 0-5 say a line of the sound table by one random bit: rows 6 or 3 for an even pose,
// 5 or 4 for an odd one; then 60 frames after row 5, 78 after the others.
void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_step_fighter(fighter);
    if (f->win_pose_draw > 5) return;
    // The draw is even or odd by the pose and the random bit picks one of two lines, so pose 2
    // with bit 1 says row 6 and pose 3 with bit 1 row 5.
    const uint32_t bit = matchobj_random() & 1;
    const int row = (f->win_pose_draw & 1) ? (bit ? 5 : 4) : (bit ? 6 : 3);
    gsnd_fighter_table_sound(fighter, row);
    f->action_timer = row == 5 ? 60 : 78;
}

void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The end of the pose is looked for only after the count has reached 0, so a short animation
    // cannot cut off the line.
    if (f->action_timer == 0) {
        fighter_step_mark_pose_end(fighter);
        return;
    }
    --f->action_timer;
    anim_step_fighter(fighter);
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_voice, win_hold};
ModuleTableLog win_steps_log{"fighter 36's win pose", 0};

ModuleTableLog cpu_ready_log{"fighter 36's computer moves", 0};

// ---------------------------------------------------------------- kind 249: the effects

void crash_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    o->active = 1;
    o->option_row = 0;
    fighter_object_start(object, owner, 28, 1);
    // Set from the floor and not from the owner's height, so the crash appears at the same level
    // wherever the falling fighter is when it is made.
    o->whole_y = int16_t(p->floor_y + 88);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(255);
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
}

void crash_main(Object* object) {
    anim_step_object(object);
    // Moving to the next substate hands the object to obj_step_free, the third entry of its row,
    // which is how the effect ends by itself.
    if (fighter_object_animation_ended(object)) ++view(object)->substate;
}

void aura_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    o->active = 1;
    o->option_row = 0;
    // Stage 0 plays the aura and stage 1 its closing animation; aura_main relies on starting from
    // 0.
    o->stage = 0;
    fighter_object_start(object, owner, 29, 1);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(255);
    const uint8_t reach[4] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
}

// Follows its owner through the special; plays while the owner's frame picture is 21-26, then
// its closing animation once.
void aura_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // Once the owner is out of the special, by being hit for example, the aura goes at once
    // without its closing animation.
    if (!fighter_levels_are(owner, 0, 7)) {
        ++o->substate;
        o->stage = 0;
        return;
    }
    fighter_object_take_place(object, owner);
    if (o->stage == 0) {
        const uint8_t picture = hit_frame_byte(owner, FRAME_PICTURE_BYTE);
        if (picture >= 21 && picture <= 26) {
            anim_step_object(object);
        } else {
            // Happens once, on the first frame whose picture is outside the range. The stage does
            // not go back, so a later picture of 21 to 26 does not start the aura again.
            o->stage = 1;
            fighter_object_animation(object, owner, 30);
        }
        return;
    }
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) {
        ++o->substate;
        o->stage = 0;
    }
}

// Each row is indexed by the object's substate: set up, run, and two entries that free it. The
// rows follow CRASH_EFFECT and AURA_EFFECT.
const ObjectStepTable effect_steps[] = {{crash_init, crash_main, obj_step_free, obj_free},
                                        {aura_init, aura_main, obj_step_free, obj_free}};
ModuleTableLog effect_numbers_log{"fighter 36's effects", 0};
ModuleTableLog effect_steps_log{"fighter 36's effect steps", 0};

// No owner test: the effects end by their own steps.
void fighter36_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    if (!owner) {
        obj_free(object);
        return;
    }
    const FighterView* p = fv(owner);
    const ObjectView* as_object = view(reinterpret_cast<const Object*>(owner));
    // Copied on each call, and before the flash test below, so the effect keeps the owner's tint,
    // draw mode and scale even while a super's flash holds its steps still.
    memcpy(o->colour, as_object->colour, sizeof o->colour); // the animation rate and the tint
    o->draw_flags = p->draw_mode;
    memcpy(o->scale, p->scale, sizeof o->scale);
    if (fighter_super_flash_active()) return;
    // The number comes from the object's memory, so it is held against the table before it picks a
    // row; one outside is reported and runs nothing.
    if (o->number >= sizeof effect_steps / sizeof effect_steps[0]) {
        fighter_table_index_refused(&effect_numbers_log, o->number, 2, "nothing runs");
        return;
    }
    obj_run_step_table(&effect_steps[o->number], object, &effect_steps_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter36_effect}};

} // namespace

// ---------------------------------------------------------------- the slots

void fighter36_setup(Fighter* fighter) {
    fighter_attach_parts_kind247(fighter);
}

// Commands are tried in order of priority and the first that starts ends the check: supers 6, 5
// and 7, then the specials, the burst, the taunt and the guard counter. One that matches but may
// not start falls through to the next, so changing the order changes which move wins when one
// input fits several.
void fighter36_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Super 6: two turns and a punch, on the ground or in the air.
    if (cmd_match_rotation(fighter, move_input(fighter, 6), wall_bounce_command)) {
        const int ok = f->airborne ? fighter_meter_allows_super(fighter) && cmd_air_super_allowed(fighter)
                                   : fighter_meter_allows_super(fighter) && fighter_may_start_super(fighter);
        if (ok) {
            fighter_mark_super_start(fighter);
            // In the air the facing is kept, since turning there would reverse the way the fighter
            // is moving.
            if (!f->airborne) fighter_face_opponent(fighter);
            f->move_number = 6;
            f->attacking = 1;
            cmd_take_punch_level(fighter, move_input(fighter, 6));
            return;
        }
    }
    if (cmd_check_super(fighter, 5, rush_super_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 7, run_super_command, 0, cmd_take_kick_level)) return;
    // Move 1, the forward run; from the backward run's running step it turns into it.
    if (cmd_match(fighter, move_input(fighter, 1), run_command)) {
        int started = 0;
        // Step 1 of the backward run is its running step. direction 1 sends run_start to its turn,
        // and the fighter is not made to face the opponent, because the speed it carries belongs
        // to the present facing.
        if (f->move_number == 10 && fighter_levels_are(fighter, 0, 7) && f->state[3] == 1) {
            fighter_mark_special_start(fighter);
            f->direction = 1;
            started = 1;
        } else if (fighter_may_start_special(fighter)) {
            fighter_mark_special_start(fighter);
            fighter_face_opponent(fighter);
            f->direction = 0;
            started = 1;
        }
        if (started) {
            f->move_number = 1;
            f->attacking = 1;
            cmd_take_kick_strength(fighter, move_input(fighter, 1));
            return;
        }
    }
    if (cmd_check_special(fighter, 0, step_punch_command, 1, cmd_take_punch_strength)) return;
    // Move 3, the punch form, in the air at the screen edge.
    if (cmd_match(fighter, move_input(fighter, 11), wall_punch_command) && f->at_wall != 0 &&
        cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 3;
        f->attacking = 1;
        f->attack_is_kick = 0;
        // The strength is read from record 11, the one the command was matched on, although the
        // move is number 3.
        cmd_take_punch_strength(fighter, move_input(fighter, 11));
        return;
    }
    if (cmd_match(fighter, move_input(fighter, 2), air_grab_command) && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 2;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, move_input(fighter, 2));
        return;
    }
    // Record 3: from the forward run's running step the backward run; in the air at the edge the
    // kick form of move 3; else the backward run.
    if (cmd_match(fighter, move_input(fighter, 3), back_run_command)) {
        int back_run = 0;
        // The mirror of the test for the forward run: only from step 1 of move 1, so a slide, leap
        // or carry cannot be turned into a backward run.
        if (f->move_number == 1 && fighter_levels_are(fighter, 0, 7) && f->state[3] == 1) {
            fighter_mark_special_start(fighter);
            f->direction = 1;
            back_run = 1;
        } else if (f->at_wall != 0 && cmd_air_special_allowed(fighter)) {
            // This comes before the ground test, so in the air at the edge the same input gives
            // the wall kick. Its strength comes from record 3.
            fighter_mark_special_start(fighter);
            f->move_number = 3;
            f->attacking = 1;
            f->attack_is_kick = 1;
            cmd_take_kick_strength(fighter, move_input(fighter, 3));
            return;
        } else if (fighter_may_start_special(fighter)) {
            fighter_mark_special_start(fighter);
            fighter_face_opponent(fighter);
            f->direction = 0;
            back_run = 1;
        }
        if (back_run) {
            // The backward run does not count as an attack, unlike the forward run, which sets the
            // flag.
            f->attacking = 0;
            f->move_number = 10;
            cmd_take_kick_strength(fighter, move_input(fighter, 3));
            return;
        }
    }
    // Health has to be above 0, since the burst's cost can take it down to 0 but a fighter already
    // there must not start it.
    if (cmd_two_kicks_again_pressed(fighter) == 1 && f->health > 0 && fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        fighter_face_opponent(fighter);
        f->move_number = 4;
        f->attacking = 1;
        return;
    }
    if (cmd_check_taunt(fighter, 8)) return;
    cmd_check_counter_attack(fighter, 9);
}

// Besides answering, this sets the fields the move's first step reads, so it is not a plain test:
// move 1 gets direction 0 to run without the turn, and move 3 is always asked for in its kick
// form.
int fighter36_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int in_air_at_edge = f->airborne && f->at_wall != 0;
    switch (f->move_number) {
    case 0:
        return 1;
    case 1:
        f->direction = 0;
        f->attacking = 0;
        return 1;
    case 2:
        return f->airborne != 0;
    case 3:
        if (!in_air_at_edge) return 0;
        f->attack_is_kick = 1;
        return 1;
    case 4:
        return f->health > 0;
    case 5:
        return fighter_meter_super_at_strength(fighter);
    case 6:
        // The computer uses super 6 only in the air, although the move has a ground form for
        // players.
        return f->airborne ? fighter_meter_super_at_strength(fighter) : 0;
    case 8:
        f->attacking = 0;
        return 1;
    case 7:
    // The computer does not start these from here; it reaches the backward run through run_step,
    // when its plan is 4 to 6.
    case 9:
    case 10:
    case 11: // never: move 11 has no steps of its own
        return 0;
    default:
        fighter_table_index_refused(&cpu_ready_log, f->move_number, 12, "the answer is 0");
        return 0;
    }
}

void fighter36_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter36_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A medium punch with down held in the air is a separate attack, number 30. Each other button,
    // strength or direction takes the ordinary jump attack.
    if (f->attack_is_kick || f->attack_strength != 1 || !(f->held_for_moves & DOWN)) {
        fighter_start_normal_attack(fighter);
        return;
    }
    f->state[3] = 3;
    // A jump with a direction loses half its sideways speed for this attack; a jump straight up
    // has none worth halving and is left as it is.
    if (f->direction) f->speed_x = gmath_div(f->speed_x, 2);
    fighter_start_attack(fighter, 30);
}

void fighter36_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter36_throw_steps(Fighter* fighter) {
    // Kind 0 is the punch throw and any other value runs the kick hold, so the two share one log
    // and one way in.
    if (fv(fighter)->throw_kind == 0)
        fighter_run_throw_steps(punch_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(kick_throw_steps, &throw_steps_log, fighter);
}

void fighter36_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    // The opponent's character picks the table once a frame, and the step in state[3] is read from
    // that same table, so it has to stay the same for the length of the intro.
    switch (fv(other_of(fighter))->character) {
    case 40:
        fighter_run_table(answer_intro, r3, &intro_log, fighter);
        return;
    case 23:
        fighter_run_table(short_intro, r3, &intro_log, fighter);
        return;
    default:
        fighter_run_table(plain_intro, r3, &intro_log, fighter);
        return;
    }
}

void fighter36_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter36_descriptor =
    FIGHTER_DESCRIPTOR(36, fighter36_setup, fighter36_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter36_module = fighter_module(36, &fighter36_descriptor, kinds);
