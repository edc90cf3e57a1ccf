// Fighter 19: an agile fighter of hops and leaps. Specials: a shot thrown on the ground or in
// the air (1), a catching grab (2), a forward hop (3), a charged lunge that bounces off a hit (4),
// a leap that ends crouching (5) and a hit with a super-jump cancel (9); the taunt (6) and the
// guard counter (11); supers: a large growing shot after a long flash (0), a vaulting catch that
// ends in one or two further jumps by level (7) and the top-level grab (8). Move 10 has no steps
// of its own. A punch throw and a kick throw; an intro with a joint version against fighter 0; a
// win pose of six animations. Two shot kinds: 173 (the small shots of move 1) and 174 (the
// growing shot of super 0).
#include "game/fighters/modules/fighter19.h"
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

// The kind numbers link two tables: shot_kinds picks one when a shot is spawned, and kinds hands
// the module the routine that runs objects of that kind. A number changed in one place only would
// leave its shots with no matching routine.
enum : uint32_t { SHOT_KIND = 173, BIG_SHOT_KIND = 174 };
// Shared by the strength lookups of the fighter and of her shots, and by the lunge and leap
// tables, which are also indexed by strength.
ModuleTableLog strength_log{"fighter 19's strengths", 0};

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_super_command[] = {
    FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Directions come in the order they are entered. The last one carries STEP_THEN_BUTTON, and the
// entry after it is the button mask that completes the command.
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t grab_command[] = {FORWARD, BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t hop_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// Down-back held (exactly) 60 frames, then forward and any kick.
const uint16_t lunge_command[] = {60, DOWN_BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t leap_command[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t vault_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t top_super_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                      PUNCHES};
const uint16_t cancel_hit_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
                                       PUNCHES};

const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {48, 56, 52};
// One row of a jump. Both speeds come first here, while the motion that fighter_set_motion takes
// pairs each speed with its acceleration, so a row can't be passed on as it stands; set_arc does
// the reordering.
struct Arc {
    int32_t speed_x, speed_y, accel_y;
};
// The third number is 0 because hop_start ignores it and gives every strength the pull of -0x6000.
// At that pull a rise of 0x50000 is spent on the 14th frame, 0x68000 on the 18th and 0x80000 on
// the 22nd.
const Arc hop_speeds[] = {{0x18000, 0x50000, 0}, {0x20000, 0x68000, 0}, {0x28000, 0x80000, 0}};
// By strength. The pull grows along with the upward speed, so all three lunges rise for about 15
// or 16 frames (0x20000 / 0x2000 = 16), and the forward speed makes nearly all the difference in
// reach.
const Arc lunge_table[] = {
    {0x48000, 0x1D000, -0x1F00}, {0x64000, 0x1E800, -0x1F80}, {0x80000, 0x20000, -0x2000}};
// By strength. Here the pull weakens as the speed grows, so the stronger leaps also stay up
// longer: 0x68000 / 0x8000 is 13 frames of rise, 0x70000 / 0x7000 is 16.
const Arc leap_table[] = {
    {0x30000, 0x68000, -0x8000}, {0x3E000, 0x6C000, -0x7800}, {0x4C000, 0x70000, -0x7000}};
// By level, slowed by 0x3000 a frame in vault_take_off. Read with vault_frames, each speed is
// still forward at the time limit: 0x80000 less 26 times 0x3000 leaves 0x32000, and the top
// level's 0xB8000 less 60 times leaves 0x4000. A longer limit or a stronger slowing could carry
// her backward.
const int32_t vault_speeds[] = {0x80000, 0x9C000, 0xB8000};
// The first number of each row is unused, since the forward speed comes from vault_speeds. The
// rises last about 8, 13 and 18 frames (0x30000 / 0x6000 = 8).
const Arc vault_arcs[] = {{0, 0x30000, -0x6000}, {0, 0x1D89D, -0x245A}, {0, 0x15555, -0x12F6}};
// The most frames each level's vault may fly before vault_fly gives up the catch.
const int16_t vault_frames[] = {26, 48, 60};
// Indexed by Fighter.side: 0 lands on the negative side, 1 on the positive, the same signs that
// joint_start uses for its starting places.
const int32_t intro_spots[] = {-0x640000, 0x640000};
// Sixteen draws over six animations, so the shares are uneven: 0 to 3 stand three times each, 4
// and 5 only twice.
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
// By shot variant: 0 the ground shot, 1 the air shot, 2 the super's. shot_offsets follows the same
// order, so a new variant needs an entry in both.
const uint32_t shot_kinds[] = {SHOT_KIND, SHOT_KIND, BIG_SHOT_KIND};
// Where a shot appears, measured from its owner: dx ahead of her by facing, dy upward, both before
// her scale is applied.
struct Offset {
    int16_t dx, dy;
};
const Offset shot_offsets[] = {{96, 64}, {56, 42}, {96, 60}};
struct Speeds {
    int32_t speed_x, speed_y;
};
// First index the variant (ground, air), second the strength. The air shot drops one unit for
// every two it goes forward at each strength, so its angle stays the same and only its pace
// changes. The speeds are for facing right; fighter19_place_shot turns them.
const Speeds shot_speeds[2][3] = {{{0x30000, 0}, {0x40000, 0}, {0x50000, 0}},
                                  {{0x30000, -0x18000}, {0x40000, -0x20000}, {0x50000, -0x28000}}};
// By level, for facing right, as in shot_speeds.
const int32_t big_shot_speeds[] = {0x48000, 0x58000, 0x68000};
ModuleTableLog spots_log{"fighter 19's intro spots", 0};
ModuleTableLog win_log{"fighter 19's win row", 0};
ModuleTableLog shot_kinds_log{"fighter 19's shot kinds", 0};
ModuleTableLog shot_offsets_log{"fighter 19's shot offsets", 0};
ModuleTableLog shot_speeds_log{"fighter 19's shot speeds", 0};

// The result goes straight into three-entry arrays such as hop_speeds and vault_speeds, with no
// further check, so those callers rely on it being 0 to 2. It is also added to a base number to
// pick one of three neighbouring animations.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// Called by the starts that set themselves up without fighter_start_special: the hop and the air
// version of the shot.
void meter4(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
}

// A jump's speeds by the facing of the row (the move then moves by facing, unmirrored).
void set_arc(Fighter* fighter, const Arc& arc, int32_t accel_x) {
    // The order is speed and acceleration for x, then for y, which differs from the order of the
    // fields in Arc.
    fighter_set_motion(fighter, {arc.speed_x, accel_x, arc.speed_y, arc.accel_y});
}

// Off the floor: airborne, the dust and the jump's sound.
void take_off(Fighter* fighter, uint32_t sound) {
    // Shared by the lunge and by both jumps of super 7. The hops and the vault itself do the same
    // work inline.
    fv(fighter)->airborne = 1;
    effect_jump_dust(fighter);
    gsnd_fighter_common_sound(fighter, sound);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice_forward(fighter, 0, punch_distances, 30);
}

void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}

// A normal is two steps: the choice picks the attack's animation, then the shared attack step
// plays it.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 19's normals", 0};

// ---------------------------------------------------------------- super 0: the growing shot

void big_shot_start(Fighter* fighter) {
    // The level's cost is paid on the first frame, so a super that is interrupted before its shot
    // appears has still been paid for.
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 0);
}

void big_shot_flash(Fighter* fighter) {
    // Waits for the animation's cue, then opens the flash. super_flash stays set until
    // big_shot_hold clears it, and action_timer carries the length of the flash over to that step.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, 0, 68);
    f->action_timer = 50;
}

// The long flash: 50 frames, then the throw's animation by level and its voices.
void big_shot_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the timer runs the animation goes on stepping; the level's throwing animation (1 to 3)
    // is set only once it has run out.
    if (!fighter_count_down(&f->action_timer)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
    anim_set_fighter(fighter, 2, 1 + strength(fighter));
    gsnd_fighter_sound(fighter, 30);
    gsnd_fighter_sound(fighter, 41);
}

void big_shot_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is cleared as it is used, because this step stays current until the animation ends.
    // Left set, a cue frame shown for several frames would spawn a shot on each of them.
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter19_spawn_shot(fighter, 2);
    }
    fighter_step_then_stand(fighter);
}

const FighterRoutine move0[] = {big_shot_start, big_shot_flash, big_shot_hold, big_shot_release};

// ---------------------------------------------------------------- move 1: the shot

void shot_start(Fighter* fighter) {
    // One move, two paths. In the air it jumps to step 4 with animations 7 to 9; on the ground it
    // goes on to step 1 with the three that begin at 4.
    if (fv(fighter)->airborne) {
        go(fighter, 4);
        meter4(fighter);
        anim_set_fighter(fighter, 2, 7 + strength(fighter));
        return;
    }
    fighter_start_special(fighter, 4, &strength_log);
}

void shot_release(Fighter* fighter) {
    // Both tests must pass before the step advances, so one shot comes out per move.
    if (!fighter_step_to_cue(fighter) || !fv(fighter)->frame_cue) return;
    next(fighter);
    fighter19_spawn_shot(fighter, 0);
}

void air_shot_release(Fighter* fighter) {
    // Nothing here moves her, so a jump stops in the air from the start of the move. Only accel_x
    // is cleared: the jump's speed_x, speed_y and pull are kept, and air_shot_fall takes them up
    // again.
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->action_timer = 8;
    fighter19_spawn_shot(fighter, 1);
    f->accel_x = 0;
}

// She hangs in the air for the shot's frames, then falls to her landing.
void air_shot_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // With the timer at 8, eight calls only count down and the ninth is the first to move her. The
    // animation steps in both cases.
    if (f->action_timer > 0) {
        --f->action_timer;
    } else {
        fighter_move_and_land_test(fighter);
        if (fighter_landed(fighter)) {
            next(fighter);
            fighter_land_on_floor(fighter);
            anim_set_fighter(fighter, 2, 10);
        }
    }
    anim_step_fighter(fighter);
}

// go() numbers are indexes into this row. The ground shot uses steps 0 to 2, the air shot enters
// at 4, and the null at 3 separates them. Adding or removing a step means changing the number in
// shot_start.
const FighterRoutine move1[] = {shot_start,       shot_release,  fighter_step_then_stand, nullptr,
                                air_shot_release, air_shot_fall, fighter_step_then_stand};

// ---------------------------------------------------------------- move 2: the catching grab

void grab_start(Fighter* fighter) {
    // Cleared first, so that a hit from an earlier attack isn't taken for a catch by grab_try.
    fv(fighter)->connected = 0;
    fighter_start_special(fighter, 11, &strength_log);
}

void grab_try(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The catch is tested before the end of the animation, so one made on the last frame still
    // counts. It jumps to step 3 with animations 17 to 19, while a miss goes on to step 2 and
    // plays out 14 to 16. cancel_blocked stays set until grab_hold lets go.
    if (f->connected == 1) {
        go(fighter, 3);
        throw_hold_start(fighter, fighter_other(fighter));
        fighter_hold_opponent(fighter);
        f->cancel_blocked = 1;
        anim_set_fighter(fighter, 2, 17 + strength(fighter));
        return;
    }
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 14 + strength(fighter));
}

void grab_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // Cleared because grab_hold reads the same field next: a cue left over from this frame would
    // be taken as a lift.
    f->frame_cue = 0;
    throw_grab(fighter, 21);
}

// Cue 2 lets the opponent go; another cue lifts it three pixels.
void grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        next(fighter);
        f->cancel_blocked = 0;
    } else if (f->frame_cue) {
        // Clearing the cue afterwards makes it three pixels per cue, not per frame that the cue is
        // shown.
        FighterView* o = fv(fighter_other(fighter));
        o->y_fixed = fighter_fixed_add(o->y_fixed, fighter_whole_pixels(3));
        f->frame_cue = 0;
    }
}

// Steps 0 to 2 are the try and its miss; 3 to 5 are reached only by the go(3) in grab_try.
const FighterRoutine move2[] = {grab_start, grab_try,  fighter_step_then_stand,
                                grab_throw, grab_hold, fighter_step_then_stand};

// ---------------------------------------------------------------- moves 3 and 11: the hops

// A hop's rise and fall by facing, through its animations: the take-off at the end of the
// crouch, the top, the landing.
void hop_take_off(Fighter* fighter, uint32_t animation) {
    // The step at the bottom runs on either branch, so a newly set animation takes its first step
    // in the same frame. hop_rise and hop_fall work the same way. She doesn't move until hop_rise,
    // though her speeds are already set.
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        fv(fighter)->airborne = 1;
        effect_jump_dust(fighter);
        anim_set_fighter(fighter, 2, animation);
        gsnd_fighter_common_sound(fighter, 58);
    }
    anim_step_fighter(fighter);
}

void hop_rise(Fighter* fighter, uint32_t animation) {
    // Moves first and tests after, so the top is the first frame on which speed_y is no longer
    // positive. Clearing accel_x there ends the slowing, and what is left of the forward speed
    // carries her through the fall.
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (f->speed_y <= 0) {
        next(fighter);
        f->accel_x = 0;
        anim_set_fighter(fighter, 2, animation);
    }
    anim_step_fighter(fighter);
}

void hop_fall(Fighter* fighter, uint32_t animation) {
    // Lands and sets the closing animation; the last step of the row plays it and stands her up.
    fighter_move_facing(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        anim_set_fighter(fighter, 2, animation);
    }
    anim_step_fighter(fighter);
}

// The speeds are set a step before she leaves the floor and stay positive for either facing,
// because fighter_move_facing applies the facing as she moves. The slowing of 0x1000 takes 0xE000
// off the weakest hop's 0x18000 in its 14 frames of rise, leaving 0xA000 for the fall.
void hop_start(Fighter* fighter) {
    const uint32_t s = strength(fighter);
    next(fighter);
    fighter_set_motion(fighter, {hop_speeds[s].speed_x, -0x1000, hop_speeds[s].speed_y, -0x6000});
    meter4(fighter);
    anim_set_fighter(fighter, 2, 20 + s);
}
void hop_take_off_3(Fighter* fighter) {
    hop_take_off(fighter, 23 + strength(fighter));
}
void hop_rise_3(Fighter* fighter) {
    hop_rise(fighter, 26 + strength(fighter));
}
// One landing animation serves all three strengths, unlike the rise and the fall.
void hop_fall_3(Fighter* fighter) {
    hop_fall(fighter, 29);
}
const FighterRoutine move3[] = {hop_start, hop_take_off_3, hop_rise_3, hop_fall_3, fighter_step_then_stand};

// The guard counter is the middle strength's hop (0x20000 and 0x68000) with its own animations. It
// doesn't read the strength and takes no meter4.
void counter_start(Fighter* fighter) {
    next(fighter);
    fighter_set_motion(fighter, {0x20000, -0x1000, 0x68000, -0x6000});
    anim_set_fighter(fighter, 2, 93);
}
void counter_take_off(Fighter* fighter) {
    hop_take_off(fighter, 94);
}
void counter_rise(Fighter* fighter) {
    hop_rise(fighter, 95);
}
void counter_fall(Fighter* fighter) {
    hop_fall(fighter, 96);
}
const FighterRoutine move11[] = {counter_start, counter_take_off, counter_rise, counter_fall,
                                 fighter_step_then_stand};

// ---------------------------------------------------------------- move 4: the charged lunge

void lunge_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const Arc& arc = fighter_table_value(lunge_table, f->attack_strength, &strength_log);
    f->connected = 0;
    set_arc(fighter, arc, 0);
    // The lunge moves by fighter_update_object_move, which takes the speeds as they are, so they
    // must be mirrored to her facing. The hops and the leap move by facing and must not be. The
    // call has to follow set_arc, which writes the unmirrored speed.
    fighter_mirror_speed_x(fighter);
    fighter_start_special(fighter, 30, &strength_log);
}

void lunge_take_off(Fighter* fighter) {
    // The crouch before the lunge; the speeds set in lunge_start aren't used until lunge_fly.
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    take_off(fighter, 84);
    anim_set_fighter(fighter, 2, 33 + strength(fighter));
}

// In flight: a hit (or a guard) halves the speed and bounces her off; else on to the landing.
void lunge_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // Tested before the landing, so contact on the frame she reaches the floor still bounces her.
    // The strongest lunge drops from 0x80000 to 0x40000. Only a value of 1 brings the bounce
    // animation (36 to 38); other contact keeps the flight animation.
    if (f->connected) {
        go(fighter, 4);
        f->speed_x /= 2;
        if (f->connected == 1) anim_set_fighter(fighter, 2, 36 + strength(fighter));
        return;
    }
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        anim_set_fighter(fighter, 2, 42 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

void lunge_slide(Fighter* fighter) {
    // lunge_fly lands without calling fighter_stop, so the lunge's speed still carries her along
    // the floor while the landing animation plays.
    fighter_move_x(fighter);
    fighter_step_then_stand(fighter);
}

void lunge_bounce(Fighter* fighter) {
    // While the animation shows a cue she moves only sideways and neither rises nor falls. On
    // frames without one the whole arc runs and the landing is tested. On landing fighter_stop
    // ends the movement, so the recovery plays in place.
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) {
        fighter_move_x(fighter);
        return;
    }
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_stop(fighter);
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 45);
}

void lunge_recover(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fv(fighter)->airborne = 0;
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

// Steps 2 and 3 finish a lunge that met nothing; the go(4) in lunge_fly leads to the bounce and
// its recovery.
const FighterRoutine move4[] = {lunge_start, lunge_take_off, lunge_fly,
                                lunge_slide, lunge_bounce,   lunge_recover};

// ---------------------------------------------------------------- move 5: the leap

void leap_start(Fighter* fighter) {
    // There is no crouch step: she is airborne from the first frame, and leap_rise moves her from
    // the next step on.
    FighterView* f = fv(fighter);
    const Arc& arc = fighter_table_value(leap_table, f->attack_strength, &strength_log);
    f->airborne = 1;
    effect_jump_dust(fighter);
    set_arc(fighter, arc, 0);
    fighter_start_special(fighter, 46, &strength_log);
}

void leap_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cues hold back one half of the work each: on cue 1 the animation plays while she stays
    // in place, on cue 2 she rises while the picture is held. A cue 2 ends here only when speed_y
    // runs out, which the test below sees.
    if (f->frame_cue != 1) fighter_move_facing(fighter);
    if (f->speed_y <= 0) {
        next(fighter);
        return;
    }
    if (f->frame_cue != 2) anim_step_fighter(fighter);
}

void leap_fall(Fighter* fighter) {
    // The rising animation keeps running through the fall, since leap_rise sets no new one; the
    // first change is on landing, to 49 to 51 by strength.
    fighter_move_facing(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 49 + strength(fighter));
}

const FighterRoutine move5[] = {leap_start, leap_rise, leap_fall, fighter_step_then_crouch};

// ---------------------------------------------------------------- move 6: the taunt

void taunt_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue is cleared so that one voice plays per cue. A random number is drawn only then, and
    // its lowest bit chooses between sounds 16 and 17.
    if (f->frame_cue) {
        f->frame_cue = 0;
        gsnd_fighter_sound(fighter, (matchobj_random() & 1) ? 16 : 17);
    }
    fighter_step_then_stand(fighter);
}

const FighterRoutine move6[] = {fighter_start_taunt_step<52>, taunt_voice};

// ---------------------------------------------------------------- super 7: the vaulting catch

void vault_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 53);
}

// Takes the speed, arc and time limit of the level. The mirroring comes after fighter_set_motion
// because it works on the speed just written, and the vault moves by fighter_update_object_move.
void vault_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    const uint32_t l = strength(fighter);
    next(fighter);
    f->airborne = 1;
    anim_set_fighter(fighter, 2, 54 + l);
    fighter_set_motion(fighter, {vault_speeds[l], -0x3000, vault_arcs[l].speed_y, vault_arcs[l].accel_y});
    f->action_timer = vault_frames[l];
    fighter_mirror_speed_x(fighter);
    effect_jump_dust(fighter);
    gsnd_fighter_common_sound(fighter, 84);
}

// The vault: a catch (1, or 254 without a hold), the time limit or the wall ahead ends it; each
// touch of the floor on the way plays the landing animation.
void vault_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Both values bring her to the floor and go on to vault_grab. With 1 the victim is put in a
    // throw hold. With 254 it is only snapped to the floor, and vault_grab, which tests the same
    // value, then leaves out throw_grab; connected must therefore keep its value until that step.
    if (f->connected == 1 || f->connected == 254) {
        next(fighter);
        f->airborne = 0;
        anim_set_fighter(fighter, 2, 57);
        Fighter* other = fighter_other(fighter);
        fighter_hold_opponent(fighter);
        fighter_snap_to_floor(fighter);
        if (f->connected == 254)
            fighter_snap_to_floor(other);
        else
            throw_hold_start(fighter, other);
        return;
    }
    // The countdown stands first, so it runs on every frame without a catch, at the wall or not.
    // Either ending jumps to step 13, past all the catch steps.
    if (fighter_count_down(&f->action_timer) || fighter_at_edge_ahead(fighter)) {
        go(fighter, 13);
        anim_set_fighter(fighter, 2, 92);
        fighter_touch_down(fighter);
        gsnd_fighter_common_sound(fighter, 54);
        return;
    }
    fighter_update_object_move(fighter);
    // A landing doesn't end the vault. From the floor the first one falls at about frame 16, 26 or
    // 36 by level, within the limits of 26, 48 and 60, so she goes on and can still catch.
    if (fighter_landed(fighter)) {
        fighter_touch_down(fighter);
        anim_set_fighter(fighter, 2, 58);
    }
    anim_step_fighter(fighter);
}

void vault_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    // The step advances for both kinds of catch; only the throw itself is left out for 254.
    if (f->connected != 254) throw_grab(fighter, 50);
}

// Sets the first jump's motion, the same at every level, and the crouching animation before it.
// vault_rise is the first step to use the speeds.
void vault_crouch(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    fighter_set_motion(fighter, {0x18000, 0, 0x50000, -0x6000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 59 + strength(fighter));
}

void vault_jump(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        const uint32_t l = strength(fighter);
        next(fighter);
        take_off(fighter, 60);
        anim_set_fighter(fighter, 2, 62 + l);
        // At level 0 this is the last jump, so its voices play here. The higher levels save theirs
        // for vault_jump_again.
        if (l == 0) {
            gsnd_fighter_sound(fighter, 33);
            gsnd_fighter_sound(fighter, 42);
        }
    }
    anim_step_fighter(fighter);
}

// Rises until the top, then the falling animation.
void rise_to(Fighter* fighter, uint32_t animation) {
    // The counterpart of hop_rise for speeds already mirrored: it moves by
    // fighter_update_object_move, where hop_rise applies the facing itself.
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_y <= 0) {
        next(fighter);
        f->accel_x = 0;
        anim_set_fighter(fighter, 2, animation);
    }
    anim_step_fighter(fighter);
}

void vault_rise(Fighter* fighter) {
    // Animation 26 is the one that the weakest hop falls with.
    rise_to(fighter, 26);
}

// The first landing: level 0 is over, levels 1 and 2 jump again.
void vault_first_landing(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        fighter_land_on_floor(fighter);
        // Level 0 closes with animation 65 at step 13. The others go on to step 10, with an
        // animation of group 0 as the crouch before the second jump.
        if (strength(fighter) == 0) {
            go(fighter, 13);
            anim_set_fighter(fighter, 2, 65);
        } else {
            next(fighter);
            anim_set_fighter(fighter, 0, 17);
        }
    }
    anim_step_fighter(fighter);
}

void vault_jump_again(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_end(fighter)) return;
    // Only levels 1 and 2 arrive here. speed_x is written for facing right and so mirrored again.
    // accel_y isn't written: the jump counts on the -0x6000 from vault_crouch, at which a speed of
    // 0x80000 lasts 22 frames and 0xA0000 lasts 27.
    const int high = strength(fighter) >= 2;
    next(fighter);
    take_off(fighter, 60);
    gsnd_fighter_common_sound(fighter, 17);
    f->speed_x = 0x28000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    f->speed_y = high ? 0xA0000 : 0x80000;
    anim_set_fighter(fighter, 2, high ? 69 : 68);
    gsnd_fighter_sound(fighter, 42);
}

void vault_rise_again(Fighter* fighter) {
    // The top level falls with its own animation, the middle one with the same as in the first
    // jump.
    rise_to(fighter, strength(fighter) >= 2 ? 70 : 26);
}

void vault_last_landing(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_land_on_floor(fighter);
        // Gives 66 or 67, as only levels 1 and 2 come this far; 65 is used by vault_first_landing
        // for level 0.
        anim_set_fighter(fighter, 2, 65 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

void vault_flash(Fighter* fighter) {
    fighter_flash_at_cue(fighter, -8, 76);
}

// Step 13 is the common ending, reached in order or by the go(13) in vault_fly and
// vault_first_landing. Both numbers must follow if a step is added. Level 0 leaves after step 9;
// levels 1 and 2 run steps 10 to 12 as well.
const FighterRoutine move7[] = {vault_start,
                                vault_flash,
                                fighter_flash_end_step,
                                vault_take_off,
                                vault_fly,
                                vault_grab,
                                vault_crouch,
                                vault_jump,
                                vault_rise,
                                vault_first_landing,
                                vault_jump_again,
                                vault_rise_again,
                                vault_last_landing,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- super 8: the top-level grab

void top_start(Fighter* fighter) {
    // The strength is fixed at 2 here because the command check for this super passes no routine
    // that would take a level from the punch.
    next(fighter);
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 73);
}

void top_flash(Fighter* fighter) {
    fighter_flash_at_cue(fighter, 16, 64);
}

void top_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        // A sound for each cue shown after the hit has connected; clearing the cue keeps it to
        // one.
        if (f->frame_cue && f->connected == 1) {
            f->frame_cue = 0;
            gsnd_common53(fighter);
        }
        return;
    }
    // Whether it hit is decided only when the animation ends. A hit goes on to animation 74, a
    // miss nudges her forward and stands her up at once.
    if (f->connected == 1) {
        next(fighter);
        anim_set_fighter(fighter, 2, 74);
        return;
    }
    fighter_nudge_forward(fighter, 16);
    fighter_return_to_stand(fighter);
}

const FighterRoutine move8[] = {top_start, top_flash, fighter_flash_end_step, top_hit,
                                fighter_end_then_stand};

// ---------------------------------------------------------------- move 9: the hit with a jump cancel

void cancel_hit_start(Fighter* fighter) {
    fighter_start_special(fighter, 75, &strength_log);
}

void cancel_hit_swing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue is left set on purpose of the movement: she goes 0x28000 forward on every frame that
    // shows it, so the length of the cue frames sets the distance.
    if (f->frame_cue)
        f->x_fixed = fighter_fixed_add(f->x_fixed, fighter_toward_facing(f->faces_right, 0x28000));
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 6);
    // A hit follows through with 81 to 83, anything else with 78 to 80. Both go to the same step
    // 6.
    anim_set_fighter(fighter, 2, (f->connected == 1 ? 81 : 78) + strength(fighter));
}

// The follow-through: its mark opens the cancel window (a super jump entered after it, with a
// hit after it, cancels at cue 1).
void cancel_hit_window(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    // Everything the cancel depends on is wiped at the mark: the earlier hit, the earlier jump and
    // the stick's history, so that only what comes after it counts. The mark itself is cleared
    // too, or the wiping would repeat while its frame is shown.
    if (f->frame_mark == 1) {
        f->frame_mark = 0;
        f->connected = 0;
        f->jump_kind = 0;
        cmd_clear_input(reinterpret_cast<CommandInput*>(f->super_jump_input));
    }
    // All three must hold on the same frame: the cue, a new contact and a super jump. The
    // opponent's juggle count starts again from zero, and fighter_start_jump takes her out of this
    // move.
    if (f->frame_cue == 1 && f->connected && f->jump_kind == 1) {
        fv(fighter_other(fighter))->juggle_count = 0;
        f->airborne = 1;
        fighter_start_jump(fighter);
    }
}

// The nulls at 2 to 5 keep the follow-through at step 6, the number that cancel_hit_swing jumps
// to.
const FighterRoutine move9[] = {cancel_hit_start, cancel_hit_swing, nullptr,          nullptr,
                                nullptr,          nullptr,          cancel_hit_window};

FighterMovesLog moves_log{"fighter 19", 0, 0};
// The position is the move number set by fighter19_command_check, so the entry for move 10 must
// stay for the guard counter to remain 11.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move8),
                             fighter_move(move9), FIGHTER_NO_MOVE,     fighter_move(move11)};

// The computer's answers by move (10 and numbers past 11 answer no).
const uint8_t cpu_ready[] = {READY_NO_SHOT | READY_SUPER,
                             READY_NO_SHOT,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_SUPER,
                             READY_TOP_SUPER,
                             READY_ANY_TIME,
                             READY_NEVER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 19's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void turn_round(Fighter* fighter) {
    // Both are flipped together, so whether she faces the opponent reads the same as before. Each
    // must be 0 or 1 for the flip to work.
    FighterView* f = fv(fighter);
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
}

void throw_start(Fighter* fighter) {
    next(fighter);
    // Kind 0 throws as she stands; any other kind turns her round first and uses animation 91.
    if (fv(fighter)->throw_kind == 0) {
        anim_set_fighter(fighter, 2, 90);
        return;
    }
    turn_round(fighter);
    anim_set_fighter(fighter, 2, 91);
}

void throw_hit(Fighter* fighter) {
    // The cue is looked at before the animation steps, so a cue is acted on in the call after the
    // one that brought it up. Only kind 0 has the sparks.
    if (!fv(fighter)->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    if (fv(fighter)->throw_kind != 0) {
        throw_grab(fighter, 40);
        return;
    }
    effect_hit_sparks_light(fighter, -64, 64);
    throw_grab(fighter, 39);
}

void throw_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // Takes back the turn made in throw_start, but only for her facing; opponent_on_right stays as
    // it was flipped.
    if (f->throw_kind != 0) f->faces_right ^= 1;
    fighter_return_to_stand(fighter);
}

const FighterRoutine throw_steps[] = {throw_start, throw_hit, throw_end};
ModuleTableLog throw_steps_log{"fighter 19's throw steps", 0};

// ---------------------------------------------------------------- poses

// Against fighter 0 both wait off to the side, leap in together and land on their spots.
void joint_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->wait_timer = 10;
    // She starts 18 pixels from x zero on her own side; joint_land puts her farther out on the
    // same side.
    f->x_fixed = fighter_whole_pixels(f->side ? 18 : -18);
    anim_set_fighter(fighter, 0, 0);
}

void joint_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_intros_held()) return;
    // Read as signed, so the step below zero is seen. From 10 the animation steps for eleven calls
    // (10 down to 0), and the twelfth finds -1 and moves on. The count stands still while the
    // intros are held.
    const int16_t before = int16_t(f->wait_timer);
    f->wait_timer = int16_t(before - 1);
    if (before >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 16);
}

void joint_leap(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // She leaves the floor only when the crouching animation has ended. The upward speed of
    // 0x74000 against a pull of 0x5000 gives about 23 frames of rise.
    fv(fighter)->airborne = 1;
    fighter_launch(fighter, {-0x20000, 0x500, 0x74000, -0x5000});
    anim_set_fighter(fighter, 0, 20);
    gsnd_common58_61(fighter);
}

void joint_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    // The place is set outright, so the leap's speeds only have to bring her near the spot; height
    // and depth are put back to zero with it.
    f->x_fixed = fighter_table_value(intro_spots, f->side, &spots_log);
    f->y_fixed = 0;
    f->depth_fixed = 0;
    anim_set_fighter(fighter, 0, 17);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

const FighterRoutine joint_intro[] = {joint_start, joint_wait, joint_leap, joint_land,
                                      fighter_intro_step_free};

void intro_start(Fighter* fighter) {
    // Against fighter 28 only the opening pose differs; the second step of plain_intro is the
    // same.
    if (fighter_opponent_is(fighter, 28)) {
        fighter_pose_anim_80(fighter);
        return;
    }
    fighter_plain_intro_start(fighter);
}

const FighterRoutine plain_intro[] = {intro_start, fighter_intro_step};
ModuleTableLog intro_steps_log{"fighter 19's intro", 0};

void win_choose(Fighter* fighter) {
    // The animations are 44 to 49 of group 0: a draw of 7, for instance, reads 1 from the row and
    // gives 45.
    next(fighter);
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_animations, fv(fighter)->win_pose_draw, &win_log));
}
ModuleTableLog win_steps_log{"fighter 19's win pose", 0};

// ---------------------------------------------------------------- kinds 173 and 174: the shots

ModuleTableLog shot_log{"fighter 19's shot", 0};
ModuleTableLog shot_end_log{"fighter 19's shot's end", 0};
ModuleTableLog big_shot_log{"fighter 19's growing shot", 0};
ModuleTableLog big_shot_end_log{"fighter 19's growing shot's end", 0};

// What a shot's init gives it after its place (which took the owner's look): its life, in play,
// in view a little past its box, drawn glowing.
void shot_live(Fighter* shot, int16_t life) {
    FighterView* s = fv(shot);
    // The life in frames of play: 100 for the small shots, 60 for the growing one.
    s->action_timer = life;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}

// The variant of a small shot as its row: 0 the ground shot, 1 the air shot (another byte reads
// as the air shot, logged once).
uint32_t shot_row(Fighter* shot) {
    const uint8_t number = fv(shot)->number;
    if (number < 2) return number;
    fighter_table_index_refused(&shot_speeds_log, number, 2, "the last entry is used");
    return 1;
}

// Starts a small shot from its own strength and variant. The animations run 0 to 2 for the ground
// shot and 3 to 5 for the air shot, so a strong air shot has 2 + 3 * 1 = 5. The speeds must be
// written before fighter19_place_shot, which reverses speed_x when the owner faces left.
void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    const uint32_t row = shot_row(shot);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, int32_t(row));
    fighter_shot_animation(shot, owner, st + 3u * row);
    const Speeds& speeds = shot_speeds[row][st];
    s->speed_x = speeds.speed_x;
    s->speed_y = speeds.speed_y;
    fighter19_place_shot(shot, owner);
    shot_live(shot, 100);
}

void shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // A frozen frame returns before the movement and the countdown, so a hit's freeze takes
    // nothing off the shot's life. A frame on which fighter_shot_rearm returns true is left out in
    // the same way.
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, int32_t(shot_row(shot)))) return;
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    // Three ways to end, of which the first that applies is taken: out of view, out of time, or at
    // the floor. Each moves state[0] on to shot_end. The countdown runs only in view: from 100 it
    // lets a hundred frames pass and ends the shot on the next. Without an owner there is no floor
    // height, so that test is skipped.
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
        s->active = 0;
    } else if (s->action_timer-- <= 0) {
        ++s->state[0];
    } else if (owner && s->y < fv(owner)->floor_y) {
        // The air shot has reached the floor.
        ++s->state[0];
        // The lower states are zeroed so that shot_end begins at its first stage, which is chosen
        // by state[1].
        s->state[1] = 0;
        s->state[2] = 0;
        s->state[3] = 0;
        gsnd_common42(reinterpret_cast<Object*>(shot));
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void shot_end_first(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // Moves the stage on first, so this runs once and the next frame plays the ending animation.
    // The ground shot ends with animation 12, the air shot with 13 at four fifths of its size;
    // with no owner the animation is left as it is.
    ++s->state[1];
    fighter_shot_release(shot);
    Fighter* owner = fighter_shot_owner(shot);
    if (shot_row(shot) == 0) {
        if (owner) fighter_shot_animation(shot, owner, 12);
        return;
    }
    if (owner) fighter_shot_animation(shot, owner, 13);
    s->scale[0] *= 0.8f;
    s->scale[1] *= 0.8f;
}

const ObjectStep shot_end_stages[] = {shot_end_first, obj_step_boxed_until_end};

void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}

// Indexed by state[0]: set up, fly, end, free. The flying step leaves by raising state[0].
const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};

void fighter19_shot(Object* object, uint32_t) {
    // Checked before any step, so a shot whose owner is gone goes no further.
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

void big_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    // Gives 1, 2 and 4 for the three levels.
    const int16_t health = st == 0 ? 1 : int16_t(2 * st);
    s->health = health;
    s->health_shown = health;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    // The variant is 2, so the levels use rows 2 to 4, after rows 0 and 1 of the small shots.
    hit_select_box_set_row(shot, int32_t(st) + s->number);
    fighter_shot_animation(shot, owner, st + 6);
    s->speed_y = 0;
    s->speed_x = big_shot_speeds[st];
    fighter19_place_shot(shot, owner);
    // Comes after fighter19_place_shot because that call gives the shot its owner's look, scale
    // included; shrinking it earlier would be overwritten.
    s->scale[0] *= 0.3f;
    s->scale[1] *= 0.3f;
    shot_live(shot, 60);
    // Growth frames by level: 7, 9 and 11. From 0.3, at a tenth a frame, the shot ends at 1.0, 1.2
    // and 1.4 times its owner's scale.
    s->action_timer_2 = int16_t(2 * st + 7);
}

void big_shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // A freeze stops the growth as well as the flight, but a frame on which fighter_shot_rearm
    // returns true still grows, because the growth stands before that test.
    if (hit_hold_freeze_tick(shot)) return;
    // The growth: a tenth of the owner's scale a frame (a loaded state's 0 or less grows no more).
    if (s->action_timer_2 > 0) {
        --s->action_timer_2;
        if (owner) {
            s->scale[0] += 0.1f * fv(owner)->scale[0];
            s->scale[1] += 0.1f * fv(owner)->scale[1];
        }
    }
    if (fighter_shot_rearm(shot, 2, int32_t(fighter_strength_index(shot, &strength_log)) + s->number)) return;
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    if (s->action_timer-- <= 0) {
        ++s->state[0];
        // Cleared here and on leaving the view, so that a shot which merely runs out doesn't sound
        // a blow in big_shot_end_first.
        s->connected = 0;
        return;
    }
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
        s->active = 0;
        s->connected = 0;
        return;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void big_shot_end_first(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // As with the small shots, the stage moves on first, so the sound and the ending animation are
    // set once.
    ++s->state[1];
    Fighter* owner = fighter_shot_owner(shot);
    if (s->connected == 1 && s->health < 0) {
        // Its last hit connected: the blow's sound at the opponent.
        s->connected = 0;
        if (owner) gsnd_fighter_common_sound(fighter_other(owner), 2);
    }
    fighter_shot_release(shot);
    if (owner) fighter_shot_animation(shot, owner, 11);
}

const ObjectStep big_shot_end_stages[] = {big_shot_end_first, obj_step_boxed_until_end};

void big_shot_end(Object* object) {
    obj_run_stage(big_shot_end_stages, object, &big_shot_end_log);
}

const ObjectStepTable big_shot_steps = {fighter_shot_init_step<big_shot_init>,
                                        fighter_shot_step<big_shot_main>, big_shot_end, obj_step_free_shot};

void fighter19_big_shot(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&big_shot_steps, object, &big_shot_log);
}

// Joins each kind number to the routine that runs it; the module's row below carries this table.
const FighterModuleKind kinds[] = {{SHOT_KIND, fighter19_shot}, {BIG_SHOT_KIND, fighter19_big_shot}};

// Move 1 on the ground, or in the air while she still rises or is more than 32 pixels up.
int shot_check(Fighter* fighter) {
    // Written out here because the move has both a ground and an air version. Any shot still
    // counted in projectiles refuses a new one, the super's included.
    FighterView* f = fv(fighter);
    CommandInput* record = fighter_move_record(fighter, 1);
    if (!cmd_match(fighter, record, shot_command) || f->projectiles) return 0;
    if (f->airborne) {
        // A falling jump 40 pixels over the floor may still throw, one at 20 may not; while rising
        // the height doesn't matter. In the air she keeps her facing, on the ground she is turned
        // to the opponent first.
        if (!(f->speed_y >= 0 || f->y - f->floor_y > 32) || !cmd_air_special_allowed(fighter)) return 0;
        fighter_mark_special_start(fighter);
    } else {
        if (!fighter_may_start_special(fighter)) return 0;
        fighter_mark_special_start(fighter);
        f->faces_right = f->opponent_on_right;
    }
    f->move_number = 1;
    f->attacking = 1;
    cmd_take_punch_strength(fighter, record);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- the slots and helpers

void fighter19_setup(Fighter* fighter) {
    fighter_attach_part_kind172(fighter);
}

Fighter* fighter19_spawn_shot(Fighter* fighter, uint8_t variant) {
    // The variant is used twice: to look up the kind, and as the number that shot_row and
    // fighter19_place_shot read later. The result is null when no shot was made.
    Fighter* shot =
        fighter_shot_spawn(fighter, fighter_table_value(shot_kinds, variant, &shot_kinds_log), variant);
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

void fighter19_place_shot(Fighter* shot, Fighter* fighter) {
    // Meant to be called once per shot, after its speed is set: facing left negates speed_x, so a
    // second call would turn the shot back. The offset follows the owner's scale and is cut to
    // whole pixels: 56 at a scale of 0.9 gives 50.
    FighterView* s = fv(shot);
    const FighterView* f = fv(fighter);
    const Offset offset = fighter_table_value(shot_offsets, s->number, &shot_offsets_log);
    const int32_t dx = int32_t(float(offset.dx) * f->scale[0]);
    if (f->faces_right) {
        s->x_fixed = fighter_fixed_add(f->x_fixed, fighter_whole_pixels(dx));
    } else {
        s->speed_x = -s->speed_x;
        s->x_fixed = fighter_fixed_add(f->x_fixed, fighter_whole_pixels(-dx));
    }
    s->y_fixed = fighter_fixed_add(f->y_fixed, fighter_whole_pixels(int32_t(float(offset.dy) * f->scale[1])));
    fighter_shot_take_look(shot, fighter);
}

void fighter19_command_check(Fighter* fighter) {
    // The first check that succeeds ends the routine, so the order decides between commands that
    // overlap. The top super ends with the hop's whole command (forward, down, down-forward), and
    // the growing shot's ends with that of the small shot. Tested after them, these supers would
    // lose to the specials.
    if (cmd_check_super(fighter, 7, vault_command, 0, cmd_take_punch_level)) return;
    if (fighter_check_top_super(fighter, 8, top_super_command)) return;
    if (cmd_check_super(fighter, 0, shot_super_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 3, hop_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, grab_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 9, cancel_hit_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 4, cmd_match_charge, lunge_command, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 5, leap_command, 0, cmd_take_punch_strength)) return;
    if (shot_check(fighter)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter19_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter19_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter19_special_steps(Fighter* fighter) {
    // Read before the steps run, because a step may end the move and change the number. The victim
    // of a catching move still has to be placed after that last step.
    const uint16_t move = fv(fighter)->move_number;
    // Move 10 has no steps of its own: whatever its step, she stands at once.
    if (move == 10) {
        fighter_return_to_stand(fighter);
        return;
    }
    fighter_run_move(moves, &moves_log, fighter);
    // Placed after the step, so the victim follows the animation and the position that the step
    // has just set.
    if (move == 2 || move == 7) throw_place_victim(fighter);
}

void fighter19_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter19_intro_pose(Fighter* fighter) {
    // Both tables are stepped by state[3] and share one log; which one is used is decided again
    // each frame from the opponent.
    if (fighter_opponent_is(fighter, 0))
        fighter_run_table(joint_intro, fv(fighter)->state[3], &intro_steps_log, fighter);
    else
        fighter_run_table(plain_intro, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter19_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter19_descriptor =
    FIGHTER_DESCRIPTOR(19, fighter19_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter19_module = fighter_module(19, &fighter19_descriptor, kinds);
