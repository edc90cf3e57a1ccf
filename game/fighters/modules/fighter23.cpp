// Fighter 23, a grappler: a held punch (with its follow-up from the kick swipe), a counter
// stance, a dash, a command grab, a catch that turns a stopped attack into gauge or a shot, a
// charged rush that grabs, two supers that end in holds (a leaping grab with a slide of hits and
// a grab whose finish grows with the presses made during it), the taunt, the guard counter, the
// throws, intros that answer fighters 2, 18 and 36, a win pose that may hold the loser, and six
// object kinds: 183-187 (effect objects that follow the fighter) and 188 (the shot).
#include "game/fighters/modules/fighter23.h"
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
#include "game/fighters/modules/fighter10.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Kinds 183 to 187 run through run_effect with a step table by kind, and 185 and 187 share the
// table steps_185. Kind 188 goes through fighter23_shot_step, because a shot is handled as a
// Fighter record and not as a plain object.
enum : uint32_t {
    KIND_183 = 183,
    KIND_184 = 184,
    KIND_185 = 185,
    KIND_186 = 186,
    KIND_187 = 187,
    SHOT_KIND = 188,
};
enum : uint32_t {
    // The longest rows of finishes hold 12 animations, so with 13 bytes at least one 0 is left at
    // the end of every row. That 0 is what tells fighter23_finish_step to stop, so a longer row
    // needs a larger value here.
    FINISH_ROW = 13,   // bytes of a finishing sequence row
    // The value also divides the rush's speed gain in rush_start, so changing it alters the
    // acceleration of move 8 as well as the longest hold.
    HOLD_FRAMES = 480, // the held punch's and the charge's most frames
    SHOT_LIFE = 60,    // the shot's frames, counted down to below 0
    WIN_HOLD_STEP = 6, // the win pose's steps of the grab
};

ModuleTableLog strength_log{"fighter 23's strengths", 0};
// The result is added to a first animation number, and the groups of three lie side by side: the
// held punch's releases are 1 to 3 and its cancels 4 to 6. An index above 2 would therefore play
// an animation of the next group. fighter23_finish_step also uses it as a direct table index.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
Fighter* opponent(Fighter* fighter) {
    return fighter_other(fighter);
}
// Moves on to the following step and starts animation n of bank 2 for it. A routine whose next
// step is not the following one calls go and anim_set_fighter itself.
void start_animation(Fighter* fighter, uint32_t n) {
    next(fighter);
    anim_set_fighter(fighter, 2, n);
}
void voice(Fighter* fighter, int n) {
    gsnd_fighter_sound(fighter, n);
}
void common_sound(Fighter* fighter, int n) {
    gsnd_fighter_common_sound(fighter, n);
}
// The frame's cue or mark, acted on once (cleared).
int take_cue_of(Fighter* fighter, uint8_t cue) {
    FighterView* f = fv(fighter);
    // A cue of another value is left in place, so a later test in the same frame can still take
    // it.
    if (f->frame_cue != cue) return 0;
    f->frame_cue = 0;
    return 1;
}
int take_mark(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_mark) return 0;
    // Clearing the mark stops a frame that lasts several ticks from repeating its sound or its
    // grab test.
    f->frame_mark = 0;
    return 1;
}
// A speed stored for facing right, turned toward the facing.
void speed_toward_facing(Fighter* fighter, int32_t speed_x, int32_t accel_x) {
    // Both values are overwritten, so passing an acceleration of 0 also removes what an earlier
    // move left there.
    FighterView* f = fv(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, speed_x);
    f->accel_x = fighter_toward_facing(f->faces_right, accel_x);
}
// The leap of a grab's finish or of the super's jump: airborne, speeds for facing right turned
// toward the facing, the jump's dust.
void leap(Fighter* fighter, int32_t speed_x, int32_t speed_y, int32_t accel_y) {
    // Speeds are 16.16 fixed point with up as positive, so accel_y is passed negative. A rise of
    // 0x50000 (5.0) against -0x4800 (about -0.28) is used up after about 18 frames, and then the
    // fall begins.
    FighterView* f = fv(fighter);
    f->airborne = 1;
    speed_toward_facing(fighter, speed_x, 0);
    f->speed_y = speed_y;
    f->accel_y = accel_y;
    effect_jump_dust(fighter);
}
// At the animation's end (tested before the step) the fighter stands and 0 is answered; else one
// step and 1.
int stepped_unless_ended(Fighter* fighter) {
    // Testing before the step lets the last frame be shown in full. On 0 the fighter has already
    // left the move, so the caller must return at once and not touch the move's cues or fields.
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return 0;
    }
    anim_step_fighter(fighter);
    return 1;
}
void hold_start(Fighter* fighter) {
    // Takes hold of the opponent with the hold's sounds. The finish of move 10 uses it when a row
    // reaches animation 67, 81 or 90, so that the blows that follow land on a held victim.
    throw_hold_start(fighter, opponent(fighter));
    gsnd_own54_common79_43(fighter);
}
// A held victim let down: on the floor, no reaction extra, standing; the holder invulnerable.
void victim_let_down(Fighter* fighter) {
    FighterView* o = fv(opponent(fighter));
    o->airborne = 0;
    o->reaction_extra = 0;
    o->crouching = 0;
    fv(fighter)->invulnerable = 1;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t list_a[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
// fighter23_command_check ties the lists to moves: a to 10, b to 9, c to 5, d to 7, e to 3, f to
// 2, g to 4, h to 6 and i to 0. Lists d and e have the same directions and differ in the button,
// as do g and i. The last direction carries STEP_THEN_BUTTON and the accepted buttons follow it.
const uint16_t list_b[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_c[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t list_d[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_e[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_f[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t list_g[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_h[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t list_i[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};

const uint16_t punch_distances[] = {32, 48, 58};
const uint16_t kick_distances[] = {48, 48, 52};
const uint16_t hold_buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
const uint8_t catch_meter[] = {11, 10, 13, 7, 14, 5}; // by groove
// Frames of the leaping super's slide by level. At the 0x34000 (3.25) a frame of slide_rows, 40
// frames cover 130 and 60 frames cover 195.
const int16_t slide_frames[] = {40, 60, 60};
const FighterMotion slide_rows[] = {{0x34000, 0, 0, 0}, {0x34000, 0, 0, 0}, {0x34000, 0, 0, 0}};
// The counts are running totals: after the 10 that end phase 0, phase 1 needs 10 more and phase 2
// another 15.
const int16_t press_thresholds[] = {10, 20, 35};  // by phase, counted from phase 0's start
// One value is spent in each phase the computer plays and once more in finish_wait, which brings
// the whole to about 100 frames, the length of the human's timer. Result 1 takes 2 x 50, result 2
// takes 3 x 33 = 99, result 3 takes 4 x 25, and result 0 waits 100 in finish_wait alone.
const int16_t phase_timers[] = {100, 50, 33, 25}; // by the computer's result
// Sixteen entries for the draw: pose 0 comes up 5 times, 1, 2 and 3 three times each, and 5 twice.
// Pose 4 is not drawn; its animation would be 44 + 4 = 48, the one win_choose plays against
// fighter 28.
const uint8_t win_poses[] = {0, 1, 2, 3, 0, 5, 0, 1, 2, 3, 0, 5, 0, 1, 2, 3};
// Move 10's finishes: animations of bank 2 in order, 0 ending them; by level, then by result.
const uint8_t finishes[3][4][FINISH_ROW] = {
    {{60, 61, 62}, {63, 64, 65, 66}, {67, 68, 68, 68, 68, 68, 69}, {70, 71, 72, 70, 71, 73}},
    {{74, 75, 76},
     {77, 78, 79, 80},
     {81, 82, 82, 82, 82, 82, 83},
     {108, 109, 110, 108, 109, 110, 108, 109, 111}},
    {{84, 85, 86, 96, 87, 88, 89},
     {90, 91, 91, 91, 91, 91, 91, 92},
     {93, 93, 93, 93, 93, 94, 95},
     {108, 109, 110, 108, 109, 110, 97, 98, 99, 97, 98, 100}},
};
// 1 where voice 18 is spoken as the finish begins, by level and then by result. At level 0, for
// example, results 0 and 2 speak and results 1 and 3 do not.
const uint8_t finish_voices[3][4] = {{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}};
ModuleTableLog hold_log{"fighter 23's hold buttons", 0};
ModuleTableLog slide_log{"fighter 23's slides", 0};
ModuleTableLog phase_log{"fighter 23's press phases", 0};
ModuleTableLog win_log{"fighter 23's win poses", 0};
ModuleTableLog finish_levels_log{"fighter 23's finishing levels", 0};
ModuleTableLog finish_results_log{"fighter 23's finishing results", 0};
ModuleTableLog voice_levels_log{"fighter 23's finishing voices", 0};
ModuleTableLog voice_results_log{"fighter 23's finishing voice results", 0};

// A row of a by-level table of rows, both indexes read bounded.
template <typename T, uint32_t L, uint32_t N>
T level_value(const T (&rows)[L][N], uint32_t level, uint32_t n, ModuleTableLog* levels, ModuleTableLog* ns) {
    // An index past the table is logged and moved to the last row, so the read stays inside the
    // table: a level of 3 reads row 2.
    if (level >= L) {
        fighter_table_index_refused(levels, level, L, "the last entry is used");
        level = L - 1;
    }
    return fighter_table_value(rows[level], n, ns);
}
// Byte `at` of the finishing row of (level, result); a place past the row ends the sequence as
// its 0 does.
uint8_t finish_byte(uint32_t level, uint32_t result, uint32_t at) {
    if (level >= 3) {
        fighter_table_index_refused(&finish_levels_log, level, 3, "the last entry is used");
        level = 2;
    }
    if (result >= 4) {
        fighter_table_index_refused(&finish_results_log, result, 4, "the last entry is used");
        result = 3;
    }
    // With level 1, result 2 and place 5 the byte is 82, and at place 7 it is 0 and the row ends.
    // The caller passes its place as uint16_t, so a negative one becomes a large number and ends
    // the sequence here too.
    return at < FINISH_ROW ? finishes[level][result][at] : 0;
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice_forward(fighter, 0, punch_distances, 30);
}
void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}
// Each normal has two steps: the first picks the attack, by distance for the standing ones, and
// fighter_attack_step then runs it. The normals table below joins posture and button to these
// pairs.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 23's normals", 0};

// ---------------------------------------------------------------- move 0, the held punch

void held_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 1;
    f->in_special = 1;
    f->counts_as_crouching = 1;
    // The two timers run in opposite directions: action_timer counts the frames left to hold, and
    // action_timer_2 counts the frames held, to time the voices.
    f->action_timer = int16_t(HOLD_FRAMES);
    f->action_timer_2 = 0;
    anim_set_fighter(fighter, 2, 0);
}
// The hold: a human's kick cancels it; letting go of the strength's punch, or its frames running
// out, releases it.
void held_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // While the wind-up frames carry a cue, neither the kick nor the release of the punch is
    // looked at. A punch let go during the wind-up is therefore noticed on the first frame without
    // a cue.
    if (f->frame_cue) return;
    if (fighter_is_human(fighter) && (fighter_pressed_word(fighter) & KICKS)) {
        // Step 3 just plays the animation out, so going there passes over held_release and the
        // punch does not come out. Animations 4 to 6 are the cancels by strength.
        go(fighter, 3);
        anim_set_fighter(fighter, 2, strength(fighter) + 4);
        return;
    }
    f->in_special = 0;
    f->attacking = 1;
    // The button comes from attack_strength and not from the button now pressed, so holding
    // another punch does not keep the charge going.
    const uint16_t button = fighter_table_value(hold_buttons, f->attack_strength, &hold_log);
    // The timer starts at 480, so the 480th counted frame brings it to 0 and releases the punch
    // even with the button still down.
    const int16_t left = --f->action_timer;
    if (!(f->held_for_moves & button) || left <= 0) go(fighter, 2);
    // The voices are tested by equality on a rising count, so each is spoken once, at 12, 120 and
    // 240 frames held. A hold of 130 frames speaks the first two.
    const int16_t held = ++f->action_timer_2;
    if (held == 12) voice(fighter, 25);
    if (held == 120) voice(fighter, 26);
    if (held == 240) voice(fighter, 27);
}
void held_release(Fighter* fighter) {
    start_animation(fighter, strength(fighter) + 1);
    // The gauge is gained at the release and not in held_start, so a hold cancelled by a kick
    // gains nothing.
    fighter_meter_gain(fighter, 4);
    voice(fighter, 43);
}
const FighterRoutine move0[] = {held_start, held_wait, held_release, fighter_step_then_stand};

// ---------------------------------------------------------------- move 1, the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    // Holding forward, or being the computer, selects the taunt of fixed length: animation 7,
    // played out in step 3. Otherwise animation 8 starts and taunt_hold keeps it going for as long
    // as the button is held.
    if ((f->held_for_moves & FORWARD) || f->computer) {
        go(fighter, 3);
        anim_set_fighter(fighter, 2, 7);
        return;
    }
    anim_set_fighter(fighter, 2, 8);
}
void taunt_hold(Fighter* fighter) {
    const GameStateView* g = game_state_view();
    // The button is listened to only while the fight is running. Once the round stops, the
    // controls freeze or the logic pauses, the taunt goes on to its ending even with the button
    // still down.
    if (!g->not_fighting && !g->controls_frozen && !g->logic_paused &&
        (fv(fighter)->held_for_moves & 0x8000)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
}
void taunt_end(Fighter* fighter) {
    // The held animation is first played to its end, so that the closing animation 9 does not cut
    // into it.
    if (fighter_step_to_end(fighter)) start_animation(fighter, 9);
}
const FighterRoutine move1[] = {taunt_start, taunt_hold, taunt_end, fighter_step_then_stand};

// ---------------------------------------------------------------- move 2, the counter stance

void stance_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The stance stays open for 3, 4 or 5 frames by strength after its animation has ended. With
    // 3, stance_wait reads 3, 2 and 1, and the frame that reads 1 starts the recovery.
    f->wait_timer = int16_t(f->attack_strength + 3);
    f->attacking = 0;
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + 10);
}
// Once the stance's animation has ended, its wait; a wait of 1 or below (a loaded state can
// carry 0) ends it.
void stance_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        const int16_t was = f->wait_timer;
        f->wait_timer = int16_t(was - 1);
        if (was <= 1) start_animation(fighter, strength(fighter) + 13);
    }
    anim_step_fighter(fighter);
}
// Steps 3 and 4, entered by the engine when an attack touches the stance's catching frame.
void stance_counter(Fighter* fighter) {
    // The stance owns three groups of animations by strength: 10 to 12 for the stance, 13 to 15
    // for the recovery and 16 to 18 for the counter.
    start_animation(fighter, strength(fighter) + 16);
}
void stance_counter_end(Fighter* fighter) {
    if (!fighter_step_to_end(fighter)) return;
    // The opponent's juggle count starts again only when the counter connected with the value 1.
    // Elsewhere a negative value of connected marks a guarded attack, and that leaves the count as
    // it was.
    if (fv(fighter)->connected == 1) fv(opponent(fighter))->juggle_count = 0;
    fighter_return_to_stand(fighter);
}
const FighterRoutine move2[] = {stance_start, stance_wait, fighter_step_then_stand, stance_counter,
                                stance_counter_end};

// ---------------------------------------------------------------- moves 3, 4, 7 and 11

void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    speed_toward_facing(fighter, 0x38000, 0);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + 19);
    effect_dash_dust(fighter, f->faces_right);
}
void dash_run(Fighter* fighter) {
    // The cue is read and not cleared, so the frames of the animation that carry one are the
    // frames that travel, at 0x38000 (3.5) each. The dash's distance is thus set by the animation
    // data together with the speed.
    if (fv(fighter)->frame_cue) fighter_move_x(fighter);
    fighter_end_then_stand(fighter);
}
const FighterRoutine move3[] = {dash_start, dash_run};

void swipe_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    // Cleared at the start, so that a follow-up asked for during an earlier swipe cannot start by
    // itself in this one. fighter23_command_check sets it while the swipe runs.
    f->fighter23_serpent_asked = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + 22);
}
// At a mark of a connected swipe whose follow-up was asked: the held punch from its first step
// at the asked strength.
void swipe(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!stepped_unless_ended(fighter)) return;
    if (fighter_take_cue(fighter)) {
        fighter23_spawn_effect(fighter, 0);
        voice(fighter, 42);
    }
    // Any nonzero connected is enough here, so a guarded swipe, whose value is negative, leads on
    // to the held punch as well. The mark is not cleared, and without a request the swipe simply
    // plays on.
    if (!f->frame_mark || !f->connected || !f->fighter23_serpent_asked) return;
    fighter_mark_special_start(fighter);
    f->attacking = 1;
    f->move_number = 0;
    // The facing is read again because the opponent may have changed sides during the swipe.
    f->faces_right = f->opponent_on_right;
    // The held punch takes the strength of its own command. A heavy swipe followed by a light
    // punch command gives the light punch, with its own button to hold and its own animations.
    f->attack_strength = f->fighter23_serpent_strength;
}
const FighterRoutine move4[] = {swipe_start, swipe};

void kick_start(Fighter* fighter) {
    fv(fighter)->crouching = 0;
    fighter_meter_gain(fighter, 4);
    start_animation(fighter, strength(fighter) + 37);
}
void kick(Fighter* fighter) {
    // The mark is taken before the animation is stepped, so the voices are still spoken on the
    // frame on which the move is found to have ended.
    if (take_mark(fighter)) {
        voice(fighter, 13);
        voice(fighter, 42);
    }
    if (!stepped_unless_ended(fighter)) return;
    if (!fighter_take_cue(fighter)) return;
    fighter23_spawn_effect(fighter, 2);
    stage_shake(1);
}
const FighterRoutine move7[] = {kick_start, kick};

void counter_start(Fighter* fighter) {
    // The guard counter has a single animation, gains no gauge here and has no strengths. It
    // shares effect 0 and voice 42 with the swipe of move 4 but leads to no follow-up.
    fv(fighter)->crouching = 0;
    start_animation(fighter, 107);
}
void counter_swipe(Fighter* fighter) {
    if (!stepped_unless_ended(fighter)) return;
    if (!fighter_take_cue(fighter)) return;
    fighter23_spawn_effect(fighter, 0);
    voice(fighter, 42);
}
const FighterRoutine move11[] = {counter_start, counter_swipe};

// ---------------------------------------------------------------- move 5, the command grab

void grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    start_animation(fighter, strength(fighter) + 25);
}
void grab_reach(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    // The miss is set first: step 4 plays the reach out and stands. A successful check below
    // replaces it with step 2, so the early return needs no clearing up.
    go(fighter, 4);
    // The check's row is 21, 22 or 23 by strength.
    if (!throw_check_ground(fighter, uint8_t(fv(fighter)->attack_strength + 21))) return;
    throw_hold_start(fighter, opponent(fighter));
    go(fighter, 2);
    gsnd_own54_common79_43(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 28);
    common_sound(fighter, 43);
}
void grab_slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // Sets up grab_dust: five bursts, with the second timer at 1 so that one burst comes on each
    // frame. The clouds made here at (-59, 77) are the centre around which those five are
    // scattered.
    f->action_timer = 5;
    f->action_timer_2 = 1;
    throw_grab(fighter, uint32_t(f->attack_strength) + 140);
    common_sound(fighter, 6);
    effect_dust_clouds(fighter, -59, 77);
    stage_shake(1);
}
// Five frames of dust clouds scattered by three draws a frame.
void grab_dust(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer_2 > 0) return;
    f->action_timer_2 = 1;
    // The three draws are made on every burst and in this order: the first gives the two signs,
    // the second the height and the third the distance. With r1 = 3, r2 = 5 and r3 = 20, dx is -4
    // - 59 = -63 and dy is -5 + 77 = 72. The clouds stay within -74 to -44 and 62 to 92.
    const int r1 = matchobj_random(), r2 = matchobj_random(), r3 = matchobj_random();
    const int32_t dx = (r1 & 2) ? -(r3 & 15) - 59 : (r3 & 15) - 59;
    const int32_t dy = (r1 & 1) ? -(r2 & 15) + 77 : (r2 & 15) + 77;
    effect_dust_clouds(fighter, dx, dy);
    if (--f->action_timer <= 0) next(fighter);
}
const FighterRoutine move5[] = {grab_start, grab_reach, grab_slam, grab_dust, fighter_step_then_stand};

// ---------------------------------------------------------------- move 6, the catch

void catch_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Both fields must start clear: action_timer serves here as the note that the catch sound has
    // been played, and an old character_flag would count as a catch that never happened.
    f->action_timer = 0;
    f->character_flag = 0;
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + 31);
}
// The engine's catching frames set the catch mark (character_flag); at the cue 1 after it a
// light catch turns into gauge by the groove and recovers, a medium or heavy one throws.
void catch_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The mark stays set until the cue is reached, so action_timer keeps the catch sound to a
    // single playing.
    if (f->character_flag && !f->action_timer) {
        common_sound(fighter, 42);
        f->action_timer = 1;
    }
    if (f->frame_cue != 1) {
        if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
        return;
    }
    // At the cue with nothing caught the animation just runs on, and its end leads back to
    // standing through the branch above.
    if (!f->character_flag) return;
    if (f->attack_strength == 0) {
        go(fighter, 3);
        const int8_t groove = int8_t(f->groove);
        // The groove is read as signed, and a value outside 0 to 5 adds nothing. Groove 2, for
        // example, adds 13.
        if (groove >= 0 && groove < 6) fighter_meter_add(fighter, catch_meter[groove]);
        fighter_meter_check_full(fighter);
        return;
    }
    next(fighter);
    f->attacking = 1;
    // Strength 0 has returned above, so the animations started here are 35 for medium and 36 for
    // heavy.
    anim_set_fighter(fighter, 2, strength(fighter) + 34);
}
void catch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    f->frame_cue = 0;
    // The strength is the shot's number and so its row in shot_rows: a medium catch sends shot 1
    // at 8.0 a frame, a heavy one shot 2 at 9.0.
    fighter23_spawn_shot(fighter, f->attack_strength);
    next(fighter);
}
const FighterRoutine move6[] = {catch_start, catch_wait, catch_throw, fighter_step_then_stand};

// ---------------------------------------------------------------- move 8, the charged rush

void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->action_timer = 0;
    // The rush starts at 7.0 a frame and gains 0x60000 / 480 = 819 units (about 0.0125) on each
    // cued frame. Let go after 100 of them it runs at about 8.25, and after the full 480 at about
    // 13.0. The gain is turned toward the facing like the speed, so it adds to the rush on both
    // sides.
    speed_toward_facing(fighter, 0x70000, 0x60000 / int32_t(HOLD_FRAMES));
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + 38);
}
// The charge: its speed grows at each cue until 480 of them, or until the light (light punch)
// or medium (heavy punch) charge lets go.
void rush_charge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // On frames without a cue neither the speed nor the count grows, and the button is not tested,
    // so the wind-up cannot be cut short.
    if (!f->frame_cue) return;
    f->speed_x = fighter_fixed_add(f->speed_x, f->accel_x);
    const int16_t frames = ++f->action_timer;
    // Strength 2 appears in neither test, so its charge ends at the count of 480 whatever is held.
    const int let_go = (f->attack_strength == 0 && !(f->held_for_moves & LIGHT_PUNCH)) ||
                       (f->attack_strength == 1 && !(f->held_for_moves & HEAVY_PUNCH));
    if (frames < int16_t(HOLD_FRAMES) && !let_go) return;
    go(fighter, 2);
    common_sound(fighter, 80);
    anim_set_fighter(fighter, 2, strength(fighter) + 47);
    effect_dash_dust(fighter, f->faces_right);
}
void rush_missed(Fighter* fighter) {
    // Shared by a rush that ran out and one that was guarded. Step 4 plays the recovery out and
    // stands.
    go(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + 42);
    fighter23_spawn_effect(fighter, 4);
}
void rush_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue marks the frames on which the rush can still connect. The first frame without one
    // ends it as a miss, before any further movement.
    if (!f->frame_cue) {
        rush_missed(fighter);
        return;
    }
    f->x_fixed = fighter_fixed_add(f->x_fixed, f->speed_x);
    // A value of 1 is a hit and turns the rush into the grab. The victim is taken hold of first,
    // and fighter23_move_steps places it after this step.
    if (f->connected == 1) {
        throw_hold_start(fighter, opponent(fighter));
        anim_set_fighter(fighter, 2, strength(fighter) + 40);
        go(fighter, 3);
        fighter23_spawn_effect(fighter, 3);
        voice(fighter, 128);
        gsnd_own54_common01(opponent(fighter));
    } else if (int8_t(f->connected) < 0) {
        // A negative value is a guarded rush: it ends like a miss, with the guard's pieces added.
        // With 0 the rush goes on to the next frame.
        rush_missed(fighter);
        effect_guard_pieces(fighter, -72, 73);
    }
    anim_step_fighter(fighter);
}
void rush_grab(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    throw_grab(fighter, 96);
}
const FighterRoutine move8[] = {rush_start, rush_charge, rush_run, rush_grab, fighter_step_then_stand};

// ---------------------------------------------------------------- move 9, the leaping grab super

void leap_start(Fighter* fighter) {
    fv(fighter)->crouching = 0;
    start_animation(fighter, strength(fighter) + 40);
}
void leap_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        // Cleared so that the next step does not take the same cue again. The gauge is paid at
        // this point and not in leap_start, so the move's opening frames cost nothing.
        f->frame_cue = 0;
        f->crouching = 0;
        fighter_meter_pay_super(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, 19, 49);
    }
    anim_step_fighter(fighter);
}
void leap_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Cue 2 ends the flash and has to be taken before the general test below. Left in place, it
    // would be taken there as the cue to jump, and the leap would start on the same frame.
    if (take_cue_of(fighter, 2)) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    if (!fighter_take_cue(fighter)) return;
    next(fighter);
    leap(fighter, 0x58000, 0x55555, -0x4BDA);
}
// Declared ahead because leap_fly runs this step in the frame of the catch.
void leap_slide_start(Fighter* fighter);
void leap_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // The catch needs three things on the same frame: a cue, a hit (connected at 1) and a
    // successful throw check with row 136. If one is missing the leap goes on until it lands or
    // its animation ends.
    if (f->frame_cue && f->connected == 1 && throw_check_special_any(fighter, 136)) {
        next(fighter);
        throw_hold_start(fighter, opponent(fighter));
        f->effect_mark = 0;
        victim_let_down(fighter);
        gsnd_own54_common79_43(fighter);
        // Step 4 runs in the same frame, after the movement update above, so the fighter is
        // stepped and moved again on the frame of the catch.
        leap_slide_start(fighter);
        return;
    }
    if (fighter_animation_ended(fighter) || fighter_landed(fighter)) {
        // The leap found no one: step 11 plays the landing, animation 43, and then goes to step 10
        // to stand.
        fighter_touch_down(fighter);
        go(fighter, 11);
        anim_set_fighter(fighter, 2, 43);
        effect_impact_small(fighter, 0, 0);
        common_sound(fighter, 64);
    }
    anim_step_fighter(fighter);
}
// Step 4: down with the victim, then the slide of hits (level 2's to a stop facing right).
void leap_slide_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    // The pair stays in the air until the animation ends or the floor is reached, whichever comes
    // first. The slide's timer, animation and speed are not set before that.
    if (!fighter_animation_ended(fighter) && !fighter_landed(fighter)) return;
    go(fighter, f->attack_strength == 2 ? 7 : 5);
    f->action_timer = fighter_table_value(slide_frames, f->attack_strength, &slide_log);
    anim_set_fighter(fighter, 2, strength(fighter) + 44);
    fighter_touch_down(fighter);
    const FighterMotion slide = fighter_table_value(slide_rows, f->attack_strength, &slide_log);
    speed_toward_facing(fighter, slide.speed_x, slide.accel_x);
    voice(fighter, 37);
    common_sound(fighter, 52);
}
void slide_blow(Fighter* fighter) {
    if (!fighter_take_cue(fighter)) return;
    // The blow's row is 57, 58 or 59 by level. The cue is taken each time, so the slide lands as
    // many blows as its animation gives cues.
    throw_hit(fighter, int32_t(fv(fighter)->attack_strength) + 57);
    effect_hit_sparks_heavy(fighter, -43, 0);
}
void leap_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    slide_blow(fighter);
    // Levels 0 and 1 come this way; the timer counts the 40 or 60 frames of slide_frames, and
    // animation 47 then leads to the release in leap_let_go.
    if (--f->action_timer <= 0) start_animation(fighter, 47);
}
void leap_let_go(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The release waits for the cue to go away, the reverse of most tests here: while frames carry
    // a cue the victim is still held.
    if (fv(fighter)->frame_cue) return;
    go(fighter, 10);
    throw_grab(fighter, uint32_t(fv(fighter)->attack_strength) + 117);
}
// Level 2's slide: its last five frames accelerate by a fifth of the speed, negated only facing
// right, so that facing right it stops and facing left it speeds up.
void leap_top_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    slide_blow(fighter);
    fighter_move_x(fighter);
    if (--f->action_timer > 0) return;
    next(fighter);
    f->action_timer = 5;
    const int32_t fifth = gmath_div(f->speed_x, 5);
    f->accel_x = f->faces_right ? -fifth : fifth;
}
void leap_top_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (--f->action_timer > 0) return;
    next(fighter);
    // The victim is let down and the new animation set before it is placed, so the final grab, row
    // 112, starts with the victim at the place that the new animation gives it.
    victim_let_down(fighter);
    f->hits_any_frame = 1;
    anim_set_fighter(fighter, 2, strength(fighter) + 48);
    throw_place_victim(fighter);
    throw_grab(fighter, 112);
}
void leap_top_rise(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) start_animation(fighter, strength(fighter) + 51);
}
void leap_missed(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) go(fighter, 10);
}
// The order of the entries is the step number used by go. Levels 0 and 1 run 4, 5, 6, 10; level 2
// runs 4, 7, 8, 9, 10; a leap that misses runs 3, 11, 10. Moving an entry means changing the
// numbers in leap_fly, leap_slide_start, leap_let_go and leap_missed.
const FighterRoutine move9[] = {
    leap_start,  leap_flash,     leap_take_off, leap_fly,      leap_slide_start,        leap_slide,
    leap_let_go, leap_top_slide, leap_top_end,  leap_top_rise, fighter_step_then_stand, leap_missed};

// ---------------------------------------------------------------- move 10, the grab of presses

void finish_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->crouching = 0;
    f->attacking = 0;
    start_animation(fighter, 54);
}
void finish_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    f->frame_cue = 0;
    f->crouching = 0;
    fighter_meter_pay_super(fighter);
    f->super_flash = 1;
    effect_super_flash(fighter, -54, 109);
}
void finish_flash_end(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    fv(fighter)->frame_cue = 0;
    fv(fighter)->super_flash = 0;
    hit_set_stop_long(fighter);
    // Step 12 is the reach, finish_grab, placed at the end of the table. It returns to step 3 with
    // a victim and goes to 11 without one.
    go(fighter, 12);
}
void finish_held(Fighter* fighter) {
    next(fighter);
    anim_step_fighter(fighter);
}
// The grab's lift: a cue grabs; 1 at its end (the press phases begin).
int finish_lift(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The grab can come on an earlier frame than the end of the lift. The 1 is answered on the
    // frame that has already moved on to the first press phase, so the two callers fill in that
    // phase's counters just in time.
    if (fighter_take_cue(fighter)) throw_grab(fighter, 94);
    if (!fighter_animation_ended(fighter)) return 0;
    next(fighter);
    anim_set_fighter(fighter, 2, 56);
    voice(fighter, 39);
    return 1;
}
void finish_lift_human(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!finish_lift(fighter)) return;
    // During the phases action_timer counts presses, action_timer_2 the frames left, and number
    // holds the result so far, which picks the finishing row.
    f->action_timer = 0;
    f->action_timer_2 = 100;
    f->number = 0;
}
// The computer's result is one draw; result 0 goes to the finish at once.
void finish_lift_computer(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!finish_lift(fighter)) return;
    f->number = uint8_t(matchobj_random() & 3);
    // The phases are passed over, and the timer set below, 100 for result 0, is then waited out in
    // finish_wait.
    if (f->number == 0) go(fighter, 8);
    f->action_timer_2 = fighter_table_value(phase_timers, f->number, &phase_log);
}
// A human's press phase: the presses and releases of punches and kicks counted over all three
// phases against their thresholds, within the one 100-frame timer.
void fighter23_mash_phase(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // One routine serves steps 5, 6 and 7 and takes its phase, 0 to 2, from the step number. The
    // table's order and the 5 here must agree.
    const uint32_t phase = uint32_t(f->state[3] - 5);
    anim_step_fighter(fighter);
    // A frame adds at most 1 however many buttons change in it, and a press and its release on
    // separate frames count as 2.
    if (fighter_changed_word(fighter) & (PUNCHES | KICKS)) ++f->action_timer;
    // The time is tested before the count, so a threshold reached on the last frame no longer
    // raises the result. What is left of the 100 frames after phase 2 is spent in finish_wait.
    if (--f->action_timer_2 <= 0) {
        go(fighter, 8);
        return;
    }
    if (f->action_timer < fighter_table_value(press_thresholds, phase, &phase_log)) return;
    next(fighter);
    // Reaching 10 counts gives result 1 and animation 57, 20 gives 2 and 58, and 35 gives 3 and
    // 59. A player who stops at 15 finishes with result 1.
    f->number = uint8_t(phase + 1);
    anim_set_fighter(fighter, 2, phase + 57);
}
// The computer's phase: its timer runs out, then the next phase's animation, or the finish once
// the drawn result is reached.
void computer_phase(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t phase = uint32_t(f->state[3] - 5);
    anim_step_fighter(fighter);
    if (--f->action_timer_2 > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, phase + 57);
    // With a drawn result of 2, phase 0 moves on because 2 is greater than 1, and phase 1 goes to
    // step 8. The animation for the phase just reached has already been started by then.
    if (f->number <= phase + 1) go(fighter, 8);
    const uint32_t result = f->number > phase + 1 ? f->number : phase + 1;
    f->action_timer_2 = fighter_table_value(phase_timers, result, &phase_log);
}
void finish_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->action_timer_2 > 0) return;
    next(fighter);
    // action_timer changes its meaning here, from the count of presses to the place in the
    // finishing row. Without the reset, 35 presses would be read as place 35 and the finish would
    // end before its first animation.
    f->action_timer = 0;
    f->item = 0;
    f->hits_any_frame = 1;
    if (level_value(finish_voices, f->attack_strength, f->number, &voice_levels_log, &voice_results_log))
        voice(fighter, 18);
}
void finish_rise(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) start_animation(fighter, strength(fighter) + 101);
}
void finish_grab(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!take_mark(fighter)) return;
    // The check runs once, at the mark. With a catch the move goes back to step 3 and the lift;
    // otherwise animation 55 is played out in step 11.
    if (throw_check_ground(fighter, 93)) {
        throw_hold_start(fighter, opponent(fighter));
        go(fighter, 3);
        victim_let_down(fighter);
        return;
    }
    go(fighter, 11);
    voice(fighter, 14);
    anim_set_fighter(fighter, 2, 55);
}

// The finish's routines by level and Fighter.item: the frame's work, and the work of a frame
// that starts animation c of the row.
struct FinishItem {
    // Null means that the level has no such item, as with item 2 of level 0; fighter23_finish_step
    // then logs it and runs nothing.
    void (*frame)(Fighter* fighter);
    // Called after the row's place has been raised and animation c has been set. It may change
    // Fighter.item, which takes effect on the next frame.
    void (*starts)(Fighter* fighter, uint8_t c);
    uint8_t step_first; // items 1 and 2: step, then test the end; item 0 tests the end first
    uint8_t places;     // places the victim on frames that neither start nor end
};
// Item 0 needs a routine that is not null, since null means a missing item. It is not called,
// because the finish runs frame only for items with step_first set.
void no_frame_work(Fighter*) {}
// Level 0's row for result 2 repeats animation 68 five times, and each cue taken here lands one
// blow of row 68 on the held victim.
void blow_0(Fighter* fighter) {
    if (!fighter_take_cue(fighter)) return;
    common_sound(fighter, 6);
    effect_hit_sparks_heavy(fighter, -59, 80);
    stage_shake(1);
    throw_hit(fighter, 68);
}
void blow_1(Fighter* fighter) {
    if (!fighter_take_cue(fighter)) return;
    common_sound(fighter, 81);
    effect_dust_clouds(fighter, -59, 0);
    stage_shake(1);
    throw_hit(fighter, 126);
}
void blow_2(Fighter* fighter) {
    if (!fighter_take_cue(fighter)) return;
    common_sound(fighter, 6);
    common_sound(fighter, 81);
    effect_dust_clouds(fighter, -59, 77);
    stage_shake(1);
    throw_hit(fighter, 125);
}
// Level 1 shows the landing's dust and sound as the floor is reached. Level 2 passes 0 because
// starts_2_1 makes them when the next animation starts.
template <int LANDING_EFFECTS> void flight(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_touch_down(fighter);
    if (!LANDING_EFFECTS) return;
    effect_impact_small(fighter, 0, 0);
    common_sound(fighter, 64);
}
void starts_0_0(Fighter* fighter, uint8_t c) {
    // Animation 67 opens the row for result 2, 67, 68 x 5, 69, and is the one start at this level
    // that needs a hold. The other rows need nothing done here.
    if (c != 67) return;
    fv(fighter)->item = 1;
    hold_start(fighter);
}
void starts_0_1(Fighter* fighter, uint8_t c) {
    // Each repeat of 68 puts the victim at the place for the new animation's first frame. The
    // animation after the repeats, 69, returns to item 0 and lets go with grab row 97.
    if (c == 68) {
        throw_place_victim(fighter);
        return;
    }
    fv(fighter)->item = 0;
    throw_grab(fighter, 97);
}
void starts_1_0(Fighter* fighter, uint8_t c) {
    // 79 is the leap in the row 77, 78, 79, 80, and 81 opens the row of held blows. Other
    // animations of the level change nothing and stay with item 0.
    if (c == 79) {
        fv(fighter)->item = 1;
        leap(fighter, 0x48000, 0x50000, -0x4800);
    } else if (c == 81) {
        fv(fighter)->item = 2;
        hold_start(fighter);
    }
}
void starts_1_1(Fighter* fighter, uint8_t) {
    // The flight may still be above the floor when its animation ends, so the next animation puts
    // the fighter down.
    fighter_touch_down(fighter);
    fv(fighter)->item = 0;
}
void starts_1_2(Fighter* fighter, uint8_t c) {
    if (c == 82) {
        throw_place_victim(fighter);
        return;
    }
    fv(fighter)->item = 0;
    throw_grab(fighter, 128);
    Fighter* other = opponent(fighter);
    // After the release the opponent is put on the floor and turned the other way from the
    // fighter: a fighter facing right leaves the opponent facing left.
    fighter_snap_to_floor(other);
    fv(other)->faces_right = uint8_t(fv(fighter)->faces_right ? 0 : 1);
}
void starts_2_0(Fighter* fighter, uint8_t c) {
    FighterView* f = fv(fighter);
    if (c == 86) {
        f->item = 1;
        leap(fighter, 0x48000, 0x30000, -0x4800);
    } else if (c == 90) {
        f->item = 2;
        hold_start(fighter);
    } else if (c == 93 && f->action_timer == 1) {
        throw_hold_start(fighter, opponent(fighter));
        throw_place_victim(fighter);
        throw_grab(fighter, 131);
    }
}
void starts_2_1(Fighter* fighter, uint8_t) {
    fighter_touch_down(fighter);
    effect_impact_small(fighter, 0, 0);
    common_sound(fighter, 64);
    fv(fighter)->item = 0;
}
void starts_2_2(Fighter* fighter, uint8_t c) {
    if (c == 91) {
        throw_place_victim(fighter);
        return;
    }
    fv(fighter)->item = 0;
    throw_grab(fighter, 97);
}
// Indexed by level and then by Fighter.item. Item 0 plays animations in order, item 1 is the held
// blows at level 0 and the flight at levels 1 and 2, and item 2 is the held blows there. The
// victim is placed only by the items that hold it.
const FinishItem finish_items[3][3] = {
    {{no_frame_work, starts_0_0, 0, 0}, {blow_0, starts_0_1, 1, 1}, {nullptr, nullptr, 0, 0}},
    {{no_frame_work, starts_1_0, 0, 0}, {flight<1>, starts_1_1, 1, 0}, {blow_1, starts_1_2, 1, 1}},
    {{no_frame_work, starts_2_0, 0, 0}, {flight<0>, starts_2_1, 1, 0}, {blow_2, starts_2_2, 1, 1}},
};
ModuleTableLog finish_items_log{"fighter 23's finishing steps", 0};

// The finish: at each animation's end the next animation of the row (its place in
// Fighter.action_timer, read before the frame's step), until its 0.
void fighter23_finish_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The bounded strength is used because level indexes finish_items directly below.
    const uint32_t level = strength(fighter);
    const uint8_t c = finish_byte(level, f->number, uint16_t(f->action_timer));
    const FinishItem* item = f->item < 3 ? &finish_items[level][f->item] : nullptr;
    if (!item || !item->frame) {
        fighter_table_index_refused(&finish_items_log, f->item, 3, "nothing runs");
        return;
    }
    // Blows and flights step first, so that their work sees the cue or the landing of the frame
    // now shown.
    if (item->step_first) {
        anim_step_fighter(fighter);
        item->frame(fighter);
    }
    if (!fighter_animation_ended(fighter)) {
        if (!item->step_first) anim_step_fighter(fighter);
        if (item->places) throw_place_victim(fighter);
        return;
    }
    // The row is over: the closing step runs in this same frame, so no frame passes without a step
    // of the animation.
    if (c == 0) {
        next(fighter);
        finish_rise(fighter);
        return;
    }
    // The place is raised before starts runs, and starts_2_0 depends on that to know the first 93
    // of its row. With level 0 and result 2, the first call that finds the animation ended sets 67
    // and leaves the place at 1.
    ++f->action_timer;
    anim_set_fighter(fighter, 2, c);
    item->starts(fighter, c);
    // item still points to the entry the frame began with, even if starts has changed
    // Fighter.item, so a frame steps its animation once and not twice.
    if (!item->step_first) anim_step_fighter(fighter);
}

// The order runs 0, 1, 2, 12, then 3 to 11 after a catch, or 11 alone after a miss. The computer's
// table differs in steps 4 to 7, the lift's end and the three phases, and go uses the same numbers
// in both.
const FighterRoutine move10_human[] = {
    finish_start,      finish_flash,          finish_flash_end,     finish_held,
    finish_lift_human, fighter23_mash_phase,  fighter23_mash_phase, fighter23_mash_phase,
    finish_wait,       fighter23_finish_step, finish_rise,          fighter_step_then_stand,
    finish_grab};
const FighterRoutine move10_computer[] = {
    finish_start,         finish_flash,          finish_flash_end, finish_held,
    finish_lift_computer, computer_phase,        computer_phase,   computer_phase,
    finish_wait,          fighter23_finish_step, finish_rise,      fighter_step_then_stand,
    finish_grab};

FighterMovesLog human_moves_log{"fighter 23", 0, 0};
FighterMovesLog computer_moves_log{"fighter 23's computer", 0, 0};
// The position in the list is the move_number set by fighter23_command_check, so entries cannot be
// reordered by themselves. computer_moves must keep the same order.
const FighterMove human_moves[] = {fighter_move(move0), fighter_move(move1),        fighter_move(move2),
                                   fighter_move(move3), fighter_move(move4),        fighter_move(move5),
                                   fighter_move(move6), fighter_move(move7),        fighter_move(move8),
                                   fighter_move(move9), fighter_move(move10_human), fighter_move(move11)};
const FighterMove computer_moves[] = {
    fighter_move(move0), fighter_move(move1), fighter_move(move2),           fighter_move(move3),
    fighter_move(move4), fighter_move(move5), fighter_move(move6),           fighter_move(move7),
    fighter_move(move8), fighter_move(move9), fighter_move(move10_computer), fighter_move(move11)};

// The moves by number, then the victim placed after the grabs' steps.
template <uint32_t N>
void fighter23_move_steps(Fighter* fighter, const FighterMove (&moves)[N], FighterMovesLog* log) {
    fighter_run_move(moves, log, fighter);
    // The number is read after the step has run, because a step can change it: the swipe sets 0
    // when it leads on to the held punch. Placing the victim last lets it follow the animation
    // frame just reached.
    const uint16_t move = fv(fighter)->move_number;
    if (move == 5 || move == 8 || move == 9 || move == 10) throw_place_victim(fighter);
}

// The computer's answers: moves 1, 2 and 10 stop the attack first; the supers need the gauge.
const uint8_t cpu_ready[] = {READY_ANY_TIME,
                             READY_STOPS_ATTACK,
                             READY_STOPS_ATTACK,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_SUPER,
                             READY_STOPS_ATTACK | READY_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 23's computer answers", 0};

// ---------------------------------------------------------------- throws

void punch_throw_start(Fighter* fighter) {
    start_animation(fighter, 104);
}
void punch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        throw_grab(fighter, 91);
        effect_impact_pair(fighter, -80, 0);
        stage_shake(1);
    }
    // Cue 2 switches to animation 105 without leaving the step, so the wait for cue 1, which makes
    // the grab, goes on in the new animation.
    if (take_cue_of(fighter, 2)) anim_set_fighter(fighter, 2, 105);
    anim_step_fighter(fighter);
}
void kick_throw_start(Fighter* fighter) {
    // The fighter turns round before the throw's animation starts, and the grab's effects are then
    // placed from the new facing.
    fv(fighter)->faces_right ^= 1;
    start_animation(fighter, 106);
}
void kick_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (take_mark(fighter)) voice(fighter, 8);
    if (f->frame_cue == 1) {
        next(fighter);
        f->draw_order_override = 255;
        throw_grab(fighter, 92);
    }
    anim_step_fighter(fighter);
}
void kick_throw_end(Fighter* fighter) {
    if (take_mark(fighter)) common_sound(fighter, 6);
    fighter_end_turn_then_stand(fighter);
}
const FighterRoutine punch_throw_steps[] = {punch_throw_start, punch_throw, fighter_step_then_stand};
const FighterRoutine kick_throw_steps[] = {kick_throw_start, kick_throw, kick_throw_end};
const FighterRoutine air_throw_steps[] = {fighter_grab_on_cue_4, fighter_land_then_stand};
ModuleTableLog throw_steps_log{"fighter 23's throw steps", 0};
ModuleTableLog throws_log{"fighter 23's throws", 0};

// ---------------------------------------------------------------- intros and the win

// Against fighter 2: the pose waits for its signal (or for it to have left its intro).
void intro2_wait(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The pose keeps moving while it waits, because the animation has been stepped above. The
    // intro against fighter 18 tests for the hold before stepping and so stands still.
    if (fighter_intros_held() || !fighter_opponent_signalled(fighter)) return;
    next(fighter);
    fv(fighter)->action_timer = 43;
    anim_set_fighter(fighter, 2, 0);
}
void intro2_count(Fighter* fighter) {
    anim_step_fighter(fighter);
    // The value is tested before it is lowered, so a start of 43 gives 43 frames of waiting and
    // animation 3 begins on the 44th.
    if (fv(fighter)->action_timer-- > 0) return;
    start_animation(fighter, 3);
}
const FighterRoutine intro_against_2[] = {fighter_next_pose_anim_0, intro2_wait, intro2_count,
                                          fighter_step_then_stand};

// Against fighter 18: the effect that waits for its cue, then the poses on the voice's length.
void intro18_first(Fighter* fighter) {
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    next(fighter);
    fighter23_spawn_effect(fighter, 5);
}
void intro18_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The cue's value is also the number of the sound, so it is kept before fighter_take_cue
    // clears it.
    const uint8_t cue = f->frame_cue;
    if (fighter_take_cue(fighter)) f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, cue));
    --f->wait_timer;
    if (!fighter_step_to_end(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 83);
    // The timer has been counting down the voice while the pose played, so what is left plus 10 is
    // waited out. A voice of 90 frames with a pose that ends 60 frames later leaves 30 + 10 = 40.
    f->wait_timer = int16_t(f->wait_timer + 10);
}
void intro18_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->wait_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 0, 82);
}
const FighterRoutine intro_against_18[] = {fighter_pose_anim_81, intro18_first, intro18_voice, intro18_wait,
                                           fighter_intro_step_free};

void intro36_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->action_timer = 168;
    anim_set_fighter(fighter, 0, 4);
}
void intro36_wait(Fighter* fighter) {
    // While the intros are held neither the count nor the animation moves. The 168 frames start
    // when the hold ends, and the pose stays on its first frame throughout.
    if (fighter_intros_held()) return;
    if (--fv(fighter)->action_timer <= 0) next(fighter);
}
void intro36_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        start_animation(fighter, 7);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine intro_against_36[] = {intro36_start, intro36_wait, intro36_end, fighter_intro_step};
const FighterRoutine intro_plain[] = {fighter_pose_anim_36, fighter_intro_step};
ModuleTableLog intro_log{"fighter 23's intro steps", 0};

uint8_t win_pose(Fighter* fighter) {
    // Worked out anew from the draw at each call, so win_choose and win_voice agree on the pose
    // without keeping it in a field.
    return fighter_table_value(win_poses, fv(fighter)->win_pose_draw, &win_log);
}
void win_choose(Fighter* fighter) {
    const FighterView* o = fv(opponent(fighter));
    const uint8_t v = win_pose(fighter);
    const int frozen = game_state_view()->controls_frozen != 0;
    next(fighter);
    fighter_apply_frame_nudge(fighter);
    // The answer to fighter 28 comes before the drawn pose and carries on with step 3. With frozen
    // controls or the opponent in reaction 34 the drawn pose is used.
    if (o->character == 28 && !frozen && o->hit_reaction != 34) {
        anim_set_fighter(fighter, 0, 48);
        return;
    }
    // Poses 2 and 5 take hold of the loser and so need the controls free. Pose 5 then plays
    // animation 49 from step 6; with the controls frozen it falls back to animation 44 and the
    // plain steps.
    if ((v == 2 || v == 5) && !frozen) go(fighter, WIN_HOLD_STEP);
    anim_set_fighter(fighter, 0, (v == 2 || v == 5) && frozen ? 44u : 44u + v);
}
void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t cue = f->frame_cue;
    if (fighter_take_cue(fighter)) {
        next(fighter);
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, cue));
        if (win_pose(fighter) == 1) fighter23_spawn_effect(fighter, 1);
    }
    anim_step_fighter(fighter);
}
void win_hold_start(Fighter* fighter) {
    if (take_mark(fighter)) {
        // The hold waits for the animation's mark, and the victim is placed at once, so the frame
        // that takes hold already shows it in the fighter's grip.
        next(fighter);
        throw_hold_start(fighter, opponent(fighter));
        throw_place_victim(fighter);
    }
    anim_step_fighter(fighter);
}
void win_hold_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t cue = f->frame_cue;
    if (fighter_take_cue(fighter)) {
        next(fighter);
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, cue));
    }
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
}
// The hold's wait; a wait of 1 or below (a loaded state can carry 0) ends it.
void win_hold_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int16_t was = f->wait_timer;
    f->wait_timer = int16_t(was - 1);
    if (was <= 1) next(fighter);
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
}
void win_hold_end(Fighter* fighter) {
    fighter_pose_end_nudge(fighter);
    // The victim is placed on every frame of the pose's end too, since the loser stays held for as
    // long as the pose is shown.
    throw_place_victim(fighter);
}
// Steps 3 to 5 are the plain pose and 6 to 9 the one that holds the loser. WIN_HOLD_STEP is the
// place of win_hold_start in this list and must change with it.
const FighterRoutine win_steps[] = {fighter_next_face_opponent,
                                    fighter_next_unless_slowed,
                                    win_choose,
                                    win_voice,
                                    fighter_wait_timer_step,
                                    fighter_pose_end_nudge,
                                    win_hold_start,
                                    win_hold_voice,
                                    win_hold_wait,
                                    win_hold_end};
ModuleTableLog win_steps_log{"fighter 23's win pose", 0};

// ---------------------------------------------------------------- kinds 183-187: effect objects

float owner_rate(const FighterView* p) {
    float rate;
    // Copies the bits of the field as they are; an ordinary conversion would turn the stored
    // pattern into a different number.
    memcpy(&rate, &p->animation_rate, sizeof rate);
    return rate;
}
// A: the common init (the record comes zeroed from the pool, its kept facing 0 with it).
void fighter23_effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    fighter_object_start(object, owner, o->number, 1);
    // The object lies 0x40000 (4.0) off the owner's depth. Later frames leave that value alone
    // here, while the place and the look are written again.
    o->depth_fixed = fighter_fixed_add(p->depth_fixed, -0x40000);
    o->colour[0] = 1.0f;
    o->draw_flags = p->draw_mode | 0x20u;
    memcpy(o->scale, p->scale, sizeof o->scale);
    o->active = 1;
    o->view_reach[0] = 0x10;
    o->view_reach[1] = 0x10;
    o->view_reach[2] = 0x20;
    o->view_reach[3] = 0x20;
}
// B: A without the draw flag 0x20.
void fighter23_effect_init_plain(Object* object) {
    fighter23_effect_init(object);
    // The common start has just set the flag 0x20, so the owner's plain drawing mode has to be
    // written after it.
    view(object)->draw_flags = fv(fighter_object_owner(object))->draw_mode;
}
// C: A faded to 0.7.
void fighter23_effect_init_faded(Object* object) {
    ObjectView* o = view(object);
    // The common start writes the colour and the draw flags, so it has to run before the fading
    // below.
    fighter23_effect_init(object);
    o->draw_flags |= 0x20u;
    o->blend_source = 4;
    o->blend_destination = 1;
    o->colour[0] = 0.7f;
}
// D: follows the owner's x while its special runs and the animation lasts; then hidden, on to
// the end.
void fighter23_effect_follow(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    // The owner counts as running its special while its first two levels are 0 and 7. Leaving
    // them, by being hit for instance, ends the effect even in the middle of its animation.
    if (fighter_object_animation_ended(object) || !fighter_levels_are(owner, 0, 7)) {
        ++o->substate;
        o->active = 0;
    } else {
        anim_step_object(object);
        // Only x is copied on each frame; this routine does not make the effect follow the owner's
        // height.
        memcpy(&o->place_x, &p->x_fixed, sizeof o->place_x);
    }
    o->draw_flags = p->draw_mode;
}
// E: kind 186's init: A, then a speed of 6.25 toward the owner's facing from 59 (in its scale)
// ahead of it.
void fighter23_effect_186_init(Object* object) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    fighter23_effect_init(object);
    o->stage = 0;
    o->effect_speed_x = p->faces_right ? 0x64000 : -0x64000;
    // The scaled distance is cut to whole units before the shift: a scale of 0.9 gives 53.1 and so
    // 53. The shift is done unsigned, which keeps it well defined for a negative value.
    const int32_t ahead = int32_t(uint32_t(int32_t(p->scale[0] * 59.0f)) << 16);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), p->faces_right ? ahead : -ahead));
    o->blend_source = 4;
    o->blend_destination = 5;
}
// Entry 44 of the opponent's own bank, played as the opponent's object.
void opponent_sound_44(Object* object) {
    ObjectView* o = view(object);
    const FighterView* other = fv(opponent(fighter_object_owner(object)));
    const uint8_t side = o->side, character = o->character;
    // The sound call gets the object alone, so the object is lent the opponent's side and
    // character for its length. They must be put back: fighter23_effect_186_main frees the object
    // when its character differs from the owner's.
    o->side = other->side;
    o->character = other->character;
    gsnd_side_bank_sound(object, 44);
    o->side = side;
    o->character = character;
}
void fighter23_effect_186_travel(Object* object) {
    ObjectView* o = view(object);
    FighterView* marks = view(fighter_as_shot(object)); // the frame's mark, at the Fighter place
    if (fighter_object_animation_ended(object)) ++o->stage;
    anim_step_object(object);
    if (marks->frame_mark) {
        marks->frame_mark = 0;
        opponent_sound_44(object);
    }
    // Like the dash, the effect travels on the frames that carry a cue, and the cue is not
    // cleared. The speed was turned toward the owner's facing at the start.
    if (o->frame_cue) o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->effect_speed_x));
}
void fighter23_effect_186_wait(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // The effect waits for a cue in the opponent's animation, not its own or the owner's, so its
    // last part keeps time with the other fighter's intro.
    if (!fv(opponent(owner))->frame_cue) return;
    ++o->stage;
    fighter_object_animation(object, owner, 49);
    opponent_sound_44(object);
}
void fighter23_effect_186_end(Object* object) {
    ObjectView* o = view(object);
    if (fighter_object_animation_ended(object)) {
        ++o->substate;
        o->active = 0;
    }
    anim_step_object(object);
}
const ObjectStep effect_186_stages[] = {fighter23_effect_186_travel, fighter23_effect_186_wait,
                                        fighter23_effect_186_end};
ModuleTableLog effect_186_log{"fighter 23's travelling effect", 0};
// F: kind 186's main step.
void fighter23_effect_186_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // An owner that has changed into another character no longer has the animations this effect
    // plays, so the object is freed before it can step.
    if (o->character != fv(owner)->character) {
        obj_free(object);
        return;
    }
    obj_run_stage(effect_186_stages, object, &effect_186_log);
    o->draw_flags = fv(owner)->draw_mode;
}

// The object's substate picks the entry: start, run, end, free. Raising it by one in the run step
// therefore hands the object to obj_step_free on the next frame.
const ObjectStepTable steps_183 = {fighter23_effect_init, fighter23_effect_follow, obj_step_free, obj_free};
const ObjectStepTable steps_184 = {fighter23_effect_init_plain, fighter23_effect_follow, obj_step_free,
                                   obj_free};
const ObjectStepTable steps_185 = {fighter23_effect_init_faded, fighter23_effect_follow, obj_step_free,
                                   obj_free};
const ObjectStepTable steps_186 = {fighter23_effect_186_init, fighter23_effect_186_main, obj_step_free,
                                   obj_free};
ModuleTableLog effect_log{"fighter 23's effect objects", 0};

// The wrapper of the effect kinds: tied to the owner's drawing, held while the opponent flashes.
void run_effect(Object* object, uint32_t kind, const ObjectStepTable* steps) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // The item chosen at the spawn gives the sign: 1 draws the effect in front of the owner, 0
    // behind. Kind 186 uses 10 instead of 1.
    const int8_t order = kind == KIND_186 ? 10 : 1;
    fighter_object_follow(
        object, owner, FighterObjectLook{int8_t(o->item ? order : -order), kind == KIND_186 ? 0u : 0x20u, 1});
    // Written again on each frame, so the fade follows the owner's animation rate: a rate of 1.0
    // gives 0.7 and a rate of 0.5 gives 0.35.
    if (kind == KIND_185 || kind == KIND_187) o->colour[0] = owner_rate(fv(owner)) * 0.7f;
    if (kind == KIND_187) o->scale[1] *= 1.5f;
    // The look above is brought up to date even during the flash; what stops is the object's own
    // steps, so its animation and movement stand still.
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(steps, object, &effect_log);
}
void fighter23_effect_183(Object* object, uint32_t) {
    run_effect(object, KIND_183, &steps_183);
}
void fighter23_effect_184(Object* object, uint32_t) {
    run_effect(object, KIND_184, &steps_184);
}
void fighter23_effect_185(Object* object, uint32_t) {
    run_effect(object, KIND_185, &steps_185);
}
void fighter23_effect_186(Object* object, uint32_t) {
    run_effect(object, KIND_186, &steps_186);
}
void fighter23_effect_187(Object* object, uint32_t) {
    run_effect(object, KIND_187, &steps_185);
}

// ---------------------------------------------------------------- kind 188: the shot

struct ShotRow {
    int32_t speed_x, speed_y;
    float dx, dy;
};
// The speeds are 7.0, 8.0 and 9.0 a frame by the shot's number. The start lies 68 ahead of the
// owner and 60 up, before the owner's scale is applied.
const ShotRow shot_rows[] = {{0x70000, 0, 68, 60}, {0x80000, 0, 68, 60}, {0x90000, 0, 68, 60}};
ModuleTableLog shot_rows_log{"fighter 23's shots", 0};
ModuleTableLog shot_log{"fighter 23's shot steps", 0};
ModuleTableLog shot_end_log{"fighter 23's shot ends", 0};

void fighter23_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, s->number);
    const ShotRow row = fighter_table_value(shot_rows, s->number, &shot_rows_log);
    s->speed_x = p->faces_right ? row.speed_x : -row.speed_x;
    s->speed_y = row.speed_y;
    const int32_t ahead = int32_t(uint32_t(int32_t(row.dx * p->scale[0])) << 16);
    s->x_fixed = fighter_fixed_add(p->x_fixed, p->faces_right ? ahead : -ahead);
    s->y_fixed = fighter_fixed_add(p->y_fixed, int32_t(uint32_t(int32_t(row.dy * p->scale[1])) << 16));
    fighter_shot_take_look(shot, owner);
    s->action_timer = int16_t(SHOT_LIFE);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}
void fighter23_shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    // During a hit's freeze the shot neither moves nor ages, so its 60 frames are frames of
    // flight.
    if (hit_hold_freeze_tick(shot)) return;
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    // The three endings form one chain so that the state goes up by one at most. Raised twice in a
    // frame, it would pass over fighter23_shot_end, which gives the owner's count back.
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
    } else if (s->action_timer-- <= 0) {
        ++s->state[0];
    } else if (int32_t(s->y_fixed >> 16) < int32_t(fv(owner)->floor_y)) {
        s->active = 0;
        ++s->state[0];
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// The end: the count given back (to the opponent when it took the shot over), then its last
// animation played out.
void fighter23_shot_uncount(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    // The stage moves on first, so this routine runs once and the count is given back once.
    // Animation 3 is then played out by the second stage.
    ++fv(shot)->state[1];
    fighter_shot_release(shot);
    fighter_shot_animation(shot, fighter_shot_owner(shot), 3);
}
const ObjectStep shot_end_stages[] = {fighter23_shot_uncount, shot_play_out};
void fighter23_shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}
const ObjectStepTable shot_steps = {fighter_shot_init_step<fighter23_shot_init>,
                                    fighter_shot_step<fighter23_shot_main>, fighter23_shot_end,
                                    obj_step_free_shot};

void fighter23_shot_step(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

const FighterModuleKind kinds[] = {{KIND_183, fighter23_effect_183}, {KIND_184, fighter23_effect_184},
                                   {KIND_185, fighter23_effect_185}, {KIND_186, fighter23_effect_186},
                                   {KIND_187, fighter23_effect_187}, {SHOT_KIND, fighter23_shot_step}};

// One effect object of the spawner: kind, number, in front of the owner (item 1) or behind.
Object* effect_object(Fighter* fighter, uint32_t kind, uint8_t number, uint8_t item) {
    // The spawner can give null, so the item is written only for an object that was made, and the
    // null is passed on for the caller to test.
    Object* object = fighter_object_spawn(fighter, kind, number);
    if (object) view(object)->item = item;
    return object;
}
void counted_from_zero(Object* object) {
    if (object) view(object)->count = 0;
}

} // namespace

// ---------------------------------------------------------------- the slots and spawners

void fighter23_spawn_effect(Fighter* fighter, uint32_t type) {
    // The types by caller: 0 for the swipe and the guard counter, 1 for win pose 1, 2 for the kick
    // of move 7, 3 for a rush that catches, 4 for a rush that misses, and 5 for the intro against
    // fighter 18. Another type does nothing.
    switch (type) {
    case 0:
        // The swipe's effect is a pair, one piece behind the fighter and one in front. The second
        // is tried only if the first was made, so the front piece does not appear by itself.
        if (Object* first = effect_object(fighter, KIND_187, 17, 0)) {
            counted_from_zero(first);
            counted_from_zero(effect_object(fighter, KIND_185, 18, 1));
        }
        return;
    case 1:
        counted_from_zero(effect_object(fighter, KIND_183, 18, 1));
        return;
    case 2:
        counted_from_zero(effect_object(fighter, KIND_187, 19, 0));
        return;
    case 3:
        if (Object* o = effect_object(fighter, KIND_184, 28, 1)) view(o)->star_mark = 0;
        return;
    case 4:
        // The number is 50 plus the strength, so each strength of the missed rush has its own
        // piece.
        if (Object* o = effect_object(fighter, KIND_183, uint8_t(50 + fv(fighter)->attack_strength), 0)) {
            view(o)->count = 0;
            fv(fighter)->item = 0;
        }
        return;
    case 5:
        counted_from_zero(effect_object(fighter, KIND_186, 48, 0));
        return;
    default:
        return;
    }
}

Fighter* fighter23_spawn_shot(Fighter* fighter, uint8_t number) {
    return fighter_shot_spawn(fighter, SHOT_KIND, number);
}

void fighter23_setup(Fighter* fighter) {
    fighter_attach_parts_kind181(fighter);
    fv(fighter)->armed = 1;
}

void fighter23_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The order is the priority, and the first match wins. The supers must come first: list_b ends
    // in the same directions and buttons as list_e, so testing move 3 before move 9 would turn the
    // super into the dash.
    if (cmd_check_super(fighter, 10, list_a, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 9, list_b, 0, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 5, list_c, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 7, list_d, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 3, list_e, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, list_f, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 4, list_g, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 6, list_h, 1, cmd_take_punch_strength)) return;
    // The held punch is matched by hand and not through cmd_check_special because its command has
    // two uses: starting the move, or asking for it during the swipe.
    CommandInput* held = fighter_move_record(fighter, 0);
    if (cmd_match(fighter, held, list_i)) {
        if (fighter_may_start_special(fighter)) {
            fighter_mark_special_start(fighter);
            f->attacking = 1;
            f->move_number = 0;
            f->faces_right = f->opponent_on_right;
            cmd_take_punch_strength(fighter, held);
            return;
        }
        // During the swipe (move 4) the command asks for the held punch as its follow-up.
        if (fighter_levels_are(fighter, 0, 7) && f->move_number == 4) {
            // cmd_take_punch_strength writes its answer into attack_strength, which the running
            // swipe still uses. The value is kept, the answer copied to the follow-up's own field,
            // and the swipe's strength put back.
            const uint8_t kept = f->attack_strength;
            cmd_take_punch_strength(fighter, held);
            f->fighter23_serpent_strength = f->attack_strength;
            f->fighter23_serpent_asked = 1;
            f->attack_strength = kept;
        }
    }
    if (cmd_check_taunt(fighter, 1)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter23_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter23_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter23_special_steps(Fighter* fighter) {
    // The human and the computer run the same steps apart from move 10, where one counts button
    // changes and the other follows a drawn result.
    fighter23_move_steps(fighter, human_moves, &human_moves_log);
}

void fighter23_cpu_special_steps(Fighter* fighter) {
    fighter23_move_steps(fighter, computer_moves, &computer_moves_log);
}

void fighter23_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    if (f->attack_posture == 0) {
        if (f->throw_kind == 0)
            fighter_run_table(punch_throw_steps, r3, &throw_steps_log, fighter);
        else
            fighter_run_table(kick_throw_steps, r3, &throw_steps_log, fighter);
    } else if (f->attack_posture == 1) {
        // In the air there is a table for throw kind 0. With another kind no step runs, though the
        // victim is still placed below.
        if (f->throw_kind == 0) fighter_run_table(air_throw_steps, r3, &throw_steps_log, fighter);
    } else {
        fighter_table_index_refused(&throws_log, f->attack_posture, 2, "nothing runs");
    }
    // Placed after the step, so the victim follows the animation frame that the step has just
    // reached.
    throw_place_victim(fighter);
}

void fighter23_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    switch (fv(opponent(fighter))->character) {
    case 2:
        fighter_run_table(intro_against_2, r3, &intro_log, fighter);
        return;
    case 18:
        fighter_run_table(intro_against_18, r3, &intro_log, fighter);
        return;
    case 36:
        fighter_run_table(intro_against_36, r3, &intro_log, fighter);
        return;
    default:
        // The side that won the last round skips the plain intro and stands at once. The test is
        // made at step 0 alone, so an intro that has begun is played out, and the three intros for
        // particular opponents do not look at the winner.
        if (r3 == 0 && game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
            fighter_return_to_stand(fighter);
            return;
        }
        fighter_run_table(intro_plain, r3, &intro_log, fighter);
        return;
    }
}

void fighter23_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

// The descriptor carries the computer's steps, which use computer_moves.
const FighterDescriptor fighter23_descriptor = FIGHTER_DESCRIPTOR(
    23, fighter23_setup, fighter_start_normal_attack, fighter23_cpu_special_steps, nullptr, nullptr);

const FighterModule fighter23_module = fighter_module(23, &fighter23_descriptor, kinds);
