// Interim: the least of the fighter engine's parts not built yet (the pads and the fighters'
// frame, hits, grooves, attacks, poses, throws and the sprite drawer) that the game runtime,
// the drawing layers and the engine's own files call. Calls are told to fighters_interim.trace.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_sprite.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_interim.h"
#include "game/fighters/hit.h"
#include "runtime/anim.h"

FightersInterim fighters_interim;

static void told(const char* call) {
    if (fighters_interim.trace) fighters_interim.trace(call);
}

// ---- Battle mode's calls.
void fighter_meter_apply_setting(void) {
    told("fighter_meter_apply_setting");
}
// ---- The engine's other parts.
void fighter_state_win(Fighter*) {
    told("fighter_state_win");
}
void fighter_state_lose(Fighter* fighter) {
    told("fighter_state_lose");
    fighter_call_lose_pose(fighter);
}
void fighter_state_knocked_out(Fighter*) {
    told("fighter_state_knocked_out");
}
// The intro ends at once: the fighter stands.
void fighter_state_intro(Fighter* fighter) {
    told("fighter_state_intro");
    fighter_set_levels(fighter, 1, 0, 0, 0);
    view(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
void fighter_lose_common_step(Fighter*) {
    told("fighter_lose_common_step");
}
void fighter_meter_add(Fighter* fighter, int32_t amount) {
    told("fighter_meter_add");
    FighterView* f = view(fighter);
    const int side = f->side & 1;
    ++fighters_interim.meter_adds[side];
    fighters_interim.meter_added[side] += amount;
    fighters_interim.cues_silent_at_add |= meter_cues_silent;
    f->meter = int16_t(f->meter + amount);
}
void fighter_meter_gain(Fighter* fighter, int32_t amount) {
    told("fighter_meter_gain");
    const int8_t groove = int8_t(view(fighter)->groove);
    if (amount > 0 && (groove == 3 || groove == 5)) return;
    fighter_meter_add(fighter, amount);
}
void fighter_enter_time_over_pose(Fighter*) {
    told("fighter_enter_time_over_pose");
}
void fighter_enter_round_end_pose(Fighter*) {
    told("fighter_enter_round_end_pose");
}
void fighter_meter_check_full(Fighter*) {
    told("fighter_meter_check_full");
}
void fighter_meter_tick(Fighter* fighter) {
    told("fighter_meter_tick");
    if (fighters_interim.frame_rule) fighters_interim.frame_rule(fighter);
}
// ---- The special state not built yet: it steps the fighter's animation.
static void activity(Fighter* fighter, const char* call) {
    told(call);
    if (fighters_interim.activity) fighters_interim.activity(fighter);
    anim_step_fighter(fighter);
}
void fighter_state_special(Fighter* fighter) {
    activity(fighter, "fighter_state_special");
}

// ---- Throws: the steps tell their calls and do nothing.
static void throw_attempt_start(Fighter*) {
    told("throw_attempt_start");
}
static void throw_attempt(Fighter*) {
    told("throw_attempt");
}
static void throw_missed(Fighter*) {
    told("throw_missed");
}
static void thrown_start(Fighter*) {
    told("thrown_start");
}
static void thrown_escape_window(Fighter*) {
    told("thrown_escape_window");
}
static void thrown_escape_recoil(Fighter*) {
    told("thrown_escape_recoil");
}
const FighterRoutine throw_steps_throwing[4] = {throw_attempt_start, throw_attempt, throw_missed,
                                                fighter_call_throw_steps};
const FighterRoutine throw_steps_thrown[3] = {thrown_start, thrown_escape_window, thrown_escape_recoil};
int throw_check_air(Fighter*, uint8_t) {
    told("throw_check_air");
    return 0;
}
int throw_check_ground(Fighter*, uint8_t) {
    told("throw_check_ground");
    return 0;
}
void throw_hold_start(Fighter*, Fighter*) {
    told("throw_hold_start");
}
int throw_hit(Fighter*, int32_t) {
    told("throw_hit");
    return 0;
}

// ---- The computer player: never a decision; its step tells its call.
int cpu_decision_due(Fighter*) {
    told("cpu_decision_due");
    return 0;
}
void cpu_start_decision(Fighter*) {
    told("cpu_start_decision");
}
int cpu_air_attack_step(Fighter*) {
    return 0;
}
void cpu_action_end(Fighter*) {
    told("cpu_action_end");
}
void cpu_step(Fighter* fighter) {
    told("cpu_step");
    if (fighters_interim.cpu_step) fighters_interim.cpu_step(fighter);
}

// ---- Hits, grooves and guards.
int fighter_guard_cancel_allowed(Fighter*) {
    return 0;
}
void parry_read_input(Fighter*) {}
void just_defend_read_input(Fighter*) {}

// ---- Specials: a super's level taken.
void fighter_take_super_level(Fighter*, int32_t) {
    told("fighter_take_super_level");
}

// ---- The throw-sound test of the sound filter.
FighterThrowSoundInterim fighter_throw_sound_interim;
int fighter_throw_sound_test(void) {
    return fighter_throw_sound_interim.throw_sound;
}

// ---- Parry, just defend and the defensive frames: none takes a touch yet.
int parry_check(Fighter*, const uint8_t*) {
    return 0;
}
int just_defend_check(Fighter*, const uint8_t*) {
    return 0;
}
void parry_succeed(Fighter*, Fighter*, int) {
    told("parry_succeed");
}
void just_defend_succeed(Fighter*, Fighter*, int, const uint8_t*) {
    told("just_defend_succeed");
}
int hit_defensive_frame(Fighter*, Fighter*, const uint8_t*) {
    return 0;
}

// ---- The meter gains of a touch.
void fighter_meter_hit_gains(Fighter*, FighterMeterGains* out) {
    told("fighter_meter_hit_gains");
    *out = FighterMeterGains{0, 0, 1};
}
void fighter_meter_apply_gains(Fighter*, const FighterMeterGains*) {
    told("fighter_meter_apply_gains");
}
void fighter_meter_on_hit(Fighter*) {
    told("fighter_meter_on_hit");
}

// ---- The computer player's wait at a level (the HUD's rank panel shows it): the game's
// 32-entry table.
int16_t cpu_level_wait(int level) {
    static const int16_t WAITS[32] = {36, 36, 35, 35, 34, 34, 33, 33, 32, 30, 28, 26, 24, 22, 20, 18,
                                      16, 14, 13, 12, 10, 8,  6,  4,  3,  2,  1,  1,  0,  0,  0,  0};
    return level >= 0 && level < 32 ? WAITS[level] : 0;
}

// ---- (i21b) The move start test and the guard cancel's cost, which the groove techniques call.
// A move may start unless the fight is paused, the round is decided or the fighter is after a
// small jump; with the flag it reverses.
int fighter_move_start_allowed(Fighter* fighter, int32_t flag) {
    told("fighter_move_start_allowed");
    FighterView* f = view(fighter);
    const GameStateView* g = view(game_state());
    f->juggle_count = f->combo_hits = 0;
    if (f->jump_kind == 255 || g->controls_frozen || g->not_fighting || g->logic_paused || f->round_result)
        return 0;
    if (flag) {
        f->reversal = 1;
        f->reversal_window = 0;
    }
    f->crouching = f->invulnerable = f->counts_as_crouching = 0;
    return 1;
}
void fighter_pay_guard_cancel(Fighter*) {
    told("fighter_pay_guard_cancel");
}
