// Special and super move starts: whether a matched command may start its move now (a free
// state, a cancel, a reversal window, the groove's meter), the marks of the start, the cancel
// kinds, the guard cancel, and the helpers moves use (hit-stop, the super flash). The moves
// themselves are the fighter modules' (their special-steps slots, run by the special state).
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/anim.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Gates each move start and writes its opening marks. A command check first matches the input,
// then tries the cheap refusals (a shot out, the meter), then permission, and only then sets the
// state levels and hands over to the module's start routine. Permission comes late because it is
// not a pure question: it clears counters, uses up the reversal window and records cancel_kind,
// which the start marks then read. The readout variants answer without those writes. The groove
// switches for testing, levelling and paying hold the same thresholds in several places and have
// to agree.
enum : uint8_t {
    R2_JUMP = 3,
    R2_GROUND_ATTACK = 5,
    R2_SPECIAL = 7,
    R2_SUPER = 8,
    R2_DASH = 9,
    R2_ROLL = 10,
    R2_DODGE = 14,
    R2_CUSTOM_COMBO_START = 15,
    R2_RUN = 16,
    SMALL_JUMP = 255,
    HIT_CANCEL_BYTE = 30,
    GUARDED = 0xFF,
};

FighterView* opponent_of(const Fighter* fighter) {
    return fv(fighter_other(fighter));
}

// Specials and supers also run under levels (1, 0), so passing here does not mean the fighter is
// idle; callers look at state[2] as well.
int in_normal(const FighterView* f) {
    return f->state[0] == 1 && f->state[1] == 0;
}

int small_jump(const FighterView* f) {
    return f->jump_kind == SMALL_JUMP;
}

// Both sides are asked, since either fighter of a throw may hold the role; one nonzero role is
// enough to stop a cancel.
int no_throw_roles(const Fighter* fighter) {
    return fv(fighter)->throw_role == 0 && opponent_of(fighter)->throw_role == 0;
}

int fight_frozen(void) {
    const GameStateView* g = game_state_view();
    return g->controls_frozen || g->not_fighting || g->logic_paused;
}

int rate_is_one(const FighterView* f) {
    float rate;
    // The field's bits are copied into a float, and the comparison is exact: a rate slightly off
    // 1.0 already fails.
    memcpy(&rate, &f->animation_rate, 4);
    return rate == 1.0f;
}

int in_danger(const FighterView* f) {
    return int32_t(f->health) <= int32_t(f->danger_health);
}

void started_allowed(FighterView* f) {
    f->crouching = 0;
    f->invulnerable = 0;
    f->counts_as_crouching = 0;
}

// The refusals every start shares after its clears: a small jump, a frozen fight, a result.
int refused(FighterView* f) {
    // These two clears happen before the tests, so a refused start has also zeroed the counts.
    // Call this only when a start is really being tried.
    f->juggle_count = 0;
    f->combo_hits = 0;
    return small_jump(f) || fight_frozen() || f->round_result;
}

int hit_row_allows_cancel(const Fighter* fighter) {
    const uint8_t* row = hit_current_row(fighter);
    return row && row[HIT_CANCEL_BYTE] == 1;
}

int super_after_special(const Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // Any nonzero contact will do here, while the chain below wants contact to be exactly 2. The
    // level test limits this rule to a running special; a running super goes through the chain
    // rule.
    return f->can_super_cancel == 1 && (f->connected || f->contact) && no_throw_roles(fighter) &&
           f->state[2] == R2_SPECIAL;
}

int groove0_super_chain(const Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return f->groove == 0 && f->state[2] == R2_SUPER && f->attack_strength == 1 &&
           (f->connected == 1 || f->contact == 2) && no_throw_roles(fighter);
}

CommandInput* move_input(Fighter* fighter, uint32_t n) {
    static int bad;
    // n is unsigned, so a negative number from a caller turns into a huge one and is refused here
    // instead of indexing before the records.
    if (n < CMD_MOVE_INPUTS) return reinterpret_cast<CommandInput*>(fv(fighter)->move_inputs) + n;
    if (!bad++) log_line("fighters: a move input past the 24 records (%u); nothing starts", n);
    return nullptr;
}

void face_and_mark(Fighter* fighter, uint32_t n, int attacking) {
    FighterView* f = fv(fighter);
    // Runs after the start marks, because fighter_start_move_state has just set attacking to 1 and
    // the taunt needs its 0 to be the last write.
    f->faces_right = f->opponent_on_right;
    f->move_number = uint16_t(n);
    f->attacking = uint8_t(attacking);
}

void side_action_started(Fighter* fighter) {
    // action_started is addressed as bytes, one for each side, so the other side's mark stays
    // untouched.
    reinterpret_cast<uint8_t*>(&battle_view()->action_started)[fighter_side_of(fighter)] = 1;
}

// The groove of the fighter for the groove tables, -1 (logged once a run) outside 0-5.
int groove_row(const Fighter* fighter) {
    static int bad;
    // -1 matches no case in the groove switches, so tests answer 0 and payments take nothing.
    const int8_t g = fv(fighter)->groove;
    if (g >= 0 && g < 6) return g;
    if (!bad++) log_line("fighters: a groove past the meter tests (%d); they answer 0", int(g));
    return -1;
}

} // namespace

// ---- Command checks.

int cmd_check_special(Fighter* fighter, uint32_t n, const uint16_t* steps, int no_projectile,
                      FighterMoveStart start) {
    CommandInput* record = move_input(fighter, n);
    if (!record || !cmd_match(fighter, record, steps)) return 0;
    if (no_projectile && fv(fighter)->projectiles) return 0;
    // Last of the tests, since it writes to the fighter when it agrees. A test added after it
    // could refuse a move whose reversal window is already used up.
    if (!fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    face_and_mark(fighter, n, 1);
    // The routine runs last and finds the levels, the facing and the move number already set, so
    // it can override any of them.
    start(fighter, record);
    return 1;
}

int cmd_check_special_custom(Fighter* fighter, uint32_t n, FighterMatcher matcher, const uint16_t* steps,
                             FighterMoveStart start) {
    CommandInput* record = move_input(fighter, n);
    // The module's own matcher stands in for cmd_match, and there is no shot test on this path;
    // the rest is as in cmd_check_special.
    if (!record || !matcher(fighter, record, steps)) return 0;
    if (!fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    face_and_mark(fighter, n, 1);
    start(fighter, record);
    return 1;
}

int cmd_check_super(Fighter* fighter, uint32_t n, const uint16_t* steps, int no_projectile,
                    FighterMoveStart start) {
    CommandInput* record = move_input(fighter, n);
    if (!record || !cmd_match(fighter, record, steps)) return 0;
    // Tested before permission, so that a super without meter leaves the counters and the reversal
    // window as they were. Nothing is paid here.
    if (!fighter_meter_allows_super(fighter)) return 0;
    if (no_projectile && fv(fighter)->projectiles) return 0;
    if (!fighter_may_start_super(fighter)) return 0;
    fighter_mark_super_start(fighter);
    face_and_mark(fighter, n, 1);
    start(fighter, record);
    return 1;
}

int cmd_check_taunt(Fighter* fighter, uint32_t n) {
    // A taunt needs the same permission as a special, cancels included, but ends up with attacking
    // at 0.
    if (!cmd_taunt_pressed(fighter) || !fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    face_and_mark(fighter, n, 0);
    return 1;
}

int cmd_check_counter_attack(Fighter* fighter, uint32_t n) {
    FighterView* f = fv(fighter);
    // The allowed test stands last because a yes from it marks a reversal and clears the window.
    if (f->has_counter_attack != 1 || !fighter_counter_attack_input(fighter) ||
        !fighter_guard_cancel_allowed(fighter))
        return 0;
    face_and_mark(fighter, n, 1);
    f->attack_strength = 1;
    fighter_start_counter_attack(fighter);
    return 1;
}

// ---- Start marks.

void fighter_start_move_state(Fighter* fighter, uint8_t r2) {
    FighterView* f = fv(fighter);
    side_action_started(fighter);
    fighter_set_levels(fighter, 1, 0, r2, 0);
    f->reversal_window = f->plain_hit = f->throw_invulnerable_time = f->attack_spent = 0;
    f->draw_mode = 0;
    f->connected = 0;
    f->contact = 0;
    f->pressed_saved = 0;
    f->crouching = 0;
    f->edge_free = 0;
    // The custom combo rule of cancel_test asks for this mark to be 0, so setting it keeps a super
    // from being cancelled under that rule.
    if (r2 == R2_SUPER) f->cancel_blocked = 1;
    fighter_rate_one(f);
    f->attacking = 1;
    // cancel_kind was left by the cancel test that gave permission: 1 for the groove 0 chain, 2
    // for a super out of a special. Either one starts the opponent's juggle count afresh.
    if (f->cancel_kind) {
        opponent_of(fighter)->juggle_count = 0;
        gsnd_own54(fighter);
        gsnd_own53(fighter);
    }
    if (f->character == 7) gsnd_own53(fighter);
}

void fighter_mark_special_start(Fighter* fighter) {
    fighter_start_move_state(fighter, R2_SPECIAL);
    matchobj_rank_special_start(fighter);
}

void fighter_mark_super_start(Fighter* fighter) {
    fighter_start_move_state(fighter, R2_SUPER);
    matchobj_rank_super_start(fighter);
}

void fighter_start_counter_attack(Fighter* fighter) {
    FighterView* f = fv(fighter);
    side_action_started(fighter);
    f->guard_counter_mark = 1;
    // Mode 0 takes 15 and stops at 0, as an unsigned byte would wrap: 40 becomes 25, 10 becomes 0.
    // Mode 1 empties the meter, and other modes cost nothing.
    const uint8_t mode = game_state_view()->guard_meter_mode[fighter_side_of(fighter)];
    if (mode == 0)
        f->guard_meter = uint8_t(f->guard_meter > 15 ? f->guard_meter - 15 : 0);
    else if (mode == 1)
        f->guard_meter = 0;
    fighter_set_levels(fighter, 1, 0, R2_SPECIAL, 0);
    f->pressed_saved = 0;
    f->edge_free = f->reversal_window = f->plain_hit = f->throw_invulnerable_time = f->attack_spent = 0;
    f->connected = 0;
    f->contact = 0;
    f->crouching = 0;
    f->invulnerable_time = 18;
    f->attacking = 1;
    matchobj_rank_guard_counter(fighter);
    // The attacker is held twice as long as the opponent, 16 against 8.
    f->hold_freeze = 16;
    opponent_of(fighter)->hold_freeze = 8;
    // Charges what guard_cancel_test asked for. That test has to have passed earlier in the same
    // start, because nothing here checks the meter again.
    fighter_pay_guard_cancel(fighter);
    effect_deflect_at_contact(fighter);
}

// ---- Permission and cancel tests.

int fighter_may_start_special(Fighter* fighter) {
    return fighter_move_permission(fighter, 0);
}

int fighter_may_start_super(Fighter* fighter) {
    return fighter_move_permission(fighter, 1);
}

int fighter_move_permission(Fighter* fighter, int kind) {
    FighterView* f = fv(fighter);
    // An open reversal window skips both the airborne and the cancel test; only the shared
    // refusals can stop the move, and then the window stays open.
    if (f->reversal_window) {
        if (refused(f)) return 0;
        f->reversal = 1;
        f->reversal_window = 0;
        started_allowed(f);
        return 1;
    }
    if (f->airborne) return 0;
    // Asked before refused(), so that a fighter who cannot cancel keeps his juggle and combo
    // counts.
    if (!fighter_cancel_test(fighter, kind)) return 0;
    if (refused(f)) return 0;
    started_allowed(f);
    return 1;
}

int fighter_move_start_allowed(Fighter* fighter, int reversal) {
    FighterView* f = fv(fighter);
    if (refused(f)) return 0;
    if (reversal) {
        f->reversal = 1;
        f->reversal_window = 0;
    }
    started_allowed(f);
    return 1;
}

namespace {

int air_move_allowed(Fighter* fighter, int kind) {
    FighterView* f = fv(fighter);
    const uint8_t* s = f->state;
    // Level 3 of a jump at 2 is turned away before any cancel rule is tried; at 3 it is the jump
    // attack that cancel_test knows. Fighters on the ground and small jumps are refused too.
    if ((s[0] == 1 && s[1] == 0 && s[2] == R2_JUMP && s[3] == 2) || !f->airborne || small_jump(f)) return 0;
    if (!fighter_cancel_test(fighter, kind)) return 0;
    return fighter_move_start_allowed(fighter, 0);
}

// The cancel of a move in (1, 0): the rules that need no free state, else a free state's start.
int cancel_allowed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The three cancels that answer 1 directly go round refused() and started_allowed(), so the
    // counts and the crouch flags stay as they are. Only the free state at the end makes those
    // clears.
    if (super_after_special(fighter)) return 1;
    if (groove0_super_chain(fighter)) {
        f->cancel_kind = 1;
        return 1;
    }
    if (hit_row_allows_cancel(fighter)) return 1;
    return fighter_in_free_state(fighter) && fighter_move_start_allowed(fighter, 0);
}

} // namespace

int cmd_air_special_allowed(Fighter* fighter) {
    return air_move_allowed(fighter, 0);
}

int cmd_air_super_allowed(Fighter* fighter) {
    return air_move_allowed(fighter, 1);
}

int cmd_ground_cancel_allowed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // With the window open the fighter's height and state are not looked at, so the ground and the
    // air entry answer alike.
    if (f->reversal_window) return fighter_move_start_allowed(fighter, 1);
    if (f->airborne || !in_normal(f)) return 0;
    return cancel_allowed(fighter);
}

int cmd_air_cancel_allowed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->reversal_window) return fighter_move_start_allowed(fighter, 1);
    if (!f->airborne || !in_normal(f) || small_jump(f)) return 0;
    return cancel_allowed(fighter);
}

int cmd_cancel_kind_now(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    if (!in_normal(f) || (f->airborne && small_jump(f))) return 0;
    // Follows the order of cancel_allowed but writes nothing, so it may be asked at any time. It
    // does not report a frozen fight or a finished round.
    if (super_after_special(fighter) || groove0_super_chain(fighter)) return 2;
    if (hit_row_allows_cancel(fighter)) return 3;
    return fighter_in_free_state(fighter) ? 5 : 0;
}

int fighter_in_free_state(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const uint8_t r2 = f->state[2];
    // Levels 7 to 19 are busy except 11 and the run (16). Everything below 7 counts as free, a
    // ground attack (5) and a jump (3) included.
    const int busy = r2 >= 7 && r2 <= 19 && r2 != 11 && r2 != R2_RUN;
    return in_normal(f) && !busy && !f->dizzied;
}

namespace {

// The cancel test; with writes the reported cancel's kind goes into cancel_kind.
int cancel_test(Fighter* fighter, int kind, int writes) {
    FighterView* f = fv(fighter);
    const FighterView* o = opponent_of(fighter);
    const uint8_t r2 = f->state[2], r3 = f->state[3];
    if (!in_normal(f) || small_jump(f)) return 0;
    // The custom combo rule goes first and is the widest: a ground attack passes without having
    // touched the opponent, other states need a hit or contact. The time must be above 1, so its
    // last count no longer allows it.
    if (f->custom_combo_time > 1 && !f->cancel_blocked && !f->super_flash && !o->super_flash &&
        rate_is_one(f) && r2 != R2_DASH && r2 != R2_CUSTOM_COMBO_START && no_throw_roles(fighter) &&
        (f->connected || f->contact || r2 == R2_GROUND_ATTACK))
        return 1;
    // This and the chain rule must precede the range test further down, which would turn away
    // levels 7 and 8. Only a super (kind 1) gets this one; the chain applies to both kinds.
    if (kind == 1 && super_after_special(fighter)) {
        if (writes) f->cancel_kind = 2;
        return 2;
    }
    if (groove0_super_chain(fighter)) {
        if (writes) f->cancel_kind = 1;
        return 2;
    }
    const int jump_attack = r2 == R2_JUMP && r3 == 3;
    if (f->can_special_cancel == 1 && f->connected && no_throw_roles(fighter) &&
        (r2 == R2_GROUND_ATTACK || jump_attack || (r2 == R2_DODGE && r3 == 4)))
        return 2;
    if (hit_row_allows_cancel(fighter)) return 3;
    // The roll goes on to the window test and the run counts as free. Level 11 is refused here,
    // although fighter_in_free_state lets it pass.
    if (r2 >= 7 && r2 <= 19 && r2 != R2_ROLL && r2 != R2_RUN) return 0;
    if (jump_attack || r2 == R2_GROUND_ATTACK || r2 == R2_ROLL) {
        // Supers and specials have separate windows, so an attack may be open to one and closed to
        // the other.
        const uint8_t window = kind == 1 ? f->attack_window_b : f->attack_window_a;
        return window && !f->dizzied ? 4 : 0;
    }
    return f->dizzied ? 0 : 5;
}

} // namespace

int fighter_cancel_test(Fighter* fighter, int kind) {
    return cancel_test(fighter, kind, 1);
}

int fighter_cancel_possible(Fighter* fighter, int kind) {
    return cancel_test(fighter, kind, 0);
}

namespace {

int guard_cancel_test(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    int meter_ok = 0;
    // An unknown groove leaves meter_ok at 0. Each threshold equals the price in
    // fighter_pay_guard_cancel, for example above 35 here and 36 paid there in groove 5.
    switch (groove_row(fighter)) {
    case 0:
        meter_ok = f->meter >= 56;
        break;
    case 1:
    case 4:
        meter_ok = f->meter >= 72;
        break;
    case 2:
        meter_ok = f->meter == 192;
        break;
    case 3:
        meter_ok = f->max_mode != 0;
        break;
    case 5:
        meter_ok = f->max_mode != 0 || f->meter > 35;
        break;
    }
    const uint8_t* s = f->state;
    // Level 1 must be 1 here, unlike the 0 of in_normal, so a guard cancel and an ordinary cancel
    // cannot both be open.
    const int guarding = s[0] == 1 && s[1] == 1 && f->reaction_type == 1 && f->hit_reaction == GUARDED;
    // The stun must be nearly over: 5 frames left pass, 6 do not.
    return meter_ok && guarding && !f->airborne && !f->guard_crush_time && !f->guard_crushed &&
           f->stun_frames < 6 && !fight_frozen() && !f->round_result;
}

} // namespace

int fighter_guard_cancel_allowed(Fighter* fighter) {
    if (!guard_cancel_test(fighter)) return 0;
    FighterView* f = fv(fighter);
    // Marked like a reversal, with the same clears; refused() is not called, so the juggle and
    // combo counts survive.
    f->reversal = 1;
    f->reversal_window = 0;
    started_allowed(f);
    return 1;
}

int fighter_guard_cancel_possible(Fighter* fighter) {
    return guard_cancel_test(fighter);
}

// ---- Meter tests.

int fighter_meter_allows_super(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    switch (groove_row(fighter)) {
    case 0:
        return f->meter > 55;
    case 1:
        // A running custom combo allows supers without the 72 of meter, under the same above-1
        // limit as in cancel_test.
        return f->meter > 71 || f->custom_combo_time > 1;
    case 2:
        return f->meter == 192;
    case 3:
        // Either condition opens a super in groove 3; the top super below needs both at once.
        return in_danger(f) || f->max_mode != 0;
    case 4:
        return f->meter > 71;
    case 5:
        return f->max_mode != 0;
    }
    return 0;
}

int fighter_meter_allows_top_super(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    // Groove 1 has no case and therefore no top super.
    switch (groove_row(fighter)) {
    case 0:
        return f->meter == 168;
    case 2:
        return f->meter == 192;
    case 3:
        return in_danger(f) && f->max_mode != 0;
    case 4:
        return f->meter >= 72 && f->max_mode != 0;
    case 5:
        return f->max_mode != 0;
    }
    return 0;
}

int fighter_meter_super_at_strength(Fighter* fighter) {
    FighterView* f = fv(fighter);
    int answer = 0;
    switch (groove_row(fighter)) {
    case 0:
        answer = f->meter > 55;
        break;
    case 1:
    case 4:
        answer = f->meter > 71;
        break;
    case 2:
        answer = f->meter == 192;
        break;
    case 3:
        answer = in_danger(f) || f->max_mode != 0;
        break;
    case 5:
        answer = f->max_mode != 0;
        break;
    }
    // attack_strength holds the button's strength going in and the super's level coming out. It
    // changes only on a yes, so asking twice would level an already levelled value.
    if (answer) fighter_take_super_level(fighter, f->attack_strength);
    return answer;
}

void fighter_take_super_level(Fighter* fighter, int32_t level) {
    FighterView* f = fv(fighter);
    int32_t l = level;
    switch (groove_row(fighter)) {
    case 0:
        // The two steps run in sequence, so one request can drop twice. Level 2 with meter 120
        // falls to 1 and stays there, as 120 reaches 112; with meter 60 it falls to 1 and then to
        // 0.
        if (l >= 2 && f->meter < 168) l = 1;
        if (l == 1 && f->meter < 112) l = 0;
        break;
    case 1:
        l = 0;
        break;
    case 2:
    case 5:
        l = 2;
        break;
    case 3:
        l = in_danger(f) && f->max_mode != 0 ? 2 : 0;
        break;
    case 4:
        l = f->max_mode != 0 ? 2 : 0;
        break;
    default:
        return;
    }
    f->attack_strength = uint8_t(l);
}

void fighter_pay_guard_cancel(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (groove_row(fighter)) {
    case 0:
        fighter_meter_add(fighter, -56);
        break;
    case 1:
    case 4:
        fighter_meter_add(fighter, -72);
        break;
    case 2:
        fighter_meter_add(fighter, -192);
        break;
    case 3:
        f->meter = 0;
        f->max_mode = 0;
        break;
    case 5:
        // Max mode is spent first and whole, whatever the meter holds; without it a flat 36 is
        // taken.
        if (f->max_mode) {
            f->meter = 0;
            f->max_mode = 0;
        } else {
            fighter_meter_add(fighter, -36);
        }
        break;
    }
}

// ---- Move helpers.

namespace {

// All three are indexed by attack_strength 0 to 2. The opponent's freeze is shared by both
// variants, and only the fighter's own invulnerable time differs.
const uint8_t STOP_FREEZE[3] = {2, 4, 6};
const uint8_t STOP_SHORT[3] = {3, 8, 15};
const uint8_t STOP_LONG[3] = {4, 10, 18};

void set_stop(Fighter* fighter, const uint8_t* invulnerable) {
    FighterView* f = fv(fighter);
    // Protects the three-entry tables; a higher strength leaves both fighters' timers unchanged.
    if (f->attack_strength > 2) return;
    opponent_of(fighter)->hit_freeze = STOP_FREEZE[f->attack_strength];
    f->invulnerable_time = invulnerable[f->attack_strength];
}

} // namespace

void hit_set_stop_short(Fighter* fighter) {
    set_stop(fighter, STOP_SHORT);
}

void hit_set_stop_long(Fighter* fighter) {
    set_stop(fighter, STOP_LONG);
}

int32_t hit_stop_for_strength(int32_t strength) {
    return strength >= 0 && strength <= 2 ? STOP_FREEZE[strength] : 0;
}

void fighter_begin_flash_at_mark(Fighter* fighter, int32_t dx, int32_t dy) {
    FighterView* f = fv(fighter);
    // The mark is read before the animation steps, so it belongs to the frame already showing.
    // Raising state[3] moves the special on to its next step, where fighter_step_then_end_flash
    // can take over.
    if (f->frame_mark) {
        ++f->state[3];
        f->super_flash = 1;
        effect_super_flash(fighter, dx, dy);
    }
    anim_step_fighter(fighter);
}

void fighter_step_then_end_flash(Fighter* fighter, void (*next)(Fighter* fighter)) {
    FighterView* f = fv(fighter);
    // Here the step comes first, so the flash ends on the very call that reaches an unmarked
    // frame. Swapping the two would end it one call late.
    anim_step_fighter(fighter);
    if (f->frame_mark) return;
    ++f->state[3];
    f->super_flash = 0;
    if (next) next(fighter);
}

// ---- The special state (levels (1, 0, 7) and (1, 0, 8)).

void fighter_state_special(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->no_throw_escape = 1;
    // Cleared before the module's steps on each run, so a step that wants either flag has to set
    // it again each time.
    f->in_special = 0;
    f->special_move_flag = 0;
    if (f->computer) {
        fighter_call_cpu_special_steps(fighter);
        return;
    }
    fighter_call_special_steps(fighter);
    // The level is read after the steps, which may have moved the fighter to a dash or into the
    // air; then no chain is tried. The computer's path has returned before this.
    if (f->state[2] != R2_DASH && !f->airborne) fighter_custom_combo_chain(fighter, 0);
}
