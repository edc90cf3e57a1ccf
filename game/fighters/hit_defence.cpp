// The answers a victim may give a touch before it hurts: parry and just defend (their input
// windows, the checks at the touch and what each does) and the special defensive frames of the
// victim's animation (deflects, counter throws, auto counters, the shot catch). The outcome
// order that calls them is in hit_guard.cpp.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"

namespace {

// GUARD_LOW to GUARD_NO_AIR_PARRY are bits of a hit row's guard flags, while UP to BACK are bits
// of a button word. STANDING, LOW and AIR index the three-entry window and lock arrays; the kinds
// the checks return are these plus one, which leaves 0 free to mean no answer.
enum : int32_t {
    CLASS_SUPER = 2,
    GUARD_LOW = 1,
    GUARD_OVERHEAD = 2,
    GUARD_NO_AIR_PARRY = 4,
    BUTTONS = 0x770,    // the attack buttons of a button word
    DIRECTIONS = 0x77F, // the attack buttons and the four directions
    UP = 1,
    DOWN = 2,
    FORWARD = 4,
    BACK = 8,
    DOWN_BACK = DOWN | BACK,
    PLAY_VERSUS = 2,
    FREEZE_ROWS = 128,
    CONTACT_TAKEN = 0xFF,
    PARRY_CONNECTED = 0xFE,
    STANDING = 0,
    LOW = 1,
    AIR = 2,
};

// The six words of the human's buttons by the opponent's side.
typedef FighterButtonWords Buttons;
Buttons buttons_of(const FighterView* f) {
    return fighter_button_words(f->buttons_by_position);
}

int low_hit(const uint8_t* row) {
    return (row[HIT_GUARD_FLAGS] & GUARD_LOW) != 0;
}
int overhead_hit(const uint8_t* row) {
    return (row[HIT_GUARD_FLAGS] & GUARD_OVERHEAD) != 0;
}
int super_hit(const uint8_t* row) {
    return row[HIT_CLASS] == CLASS_SUPER;
}

// One parry window: a tap of exactly the direction opens it for 6 frames with a 24-frame lock;
// while both run, a new press of the direction or back held closes it, a release of the
// direction with nothing held lengthens it, and the held directions of the mask close it.
void parry_window(Fighter* fighter, int which, uint16_t direction, uint16_t closing, uint8_t lengthen) {
    FighterView* f = fv(fighter);
    const Buttons b = buttons_of(f);
    uint8_t& time = f->parry_time[which];
    uint8_t& lock = f->parry_lock_time[which];
    // With the lock running and the time at 0, neither branch fits, so a closed window stays
    // closed until its lock has run out too.
    if (lock && time) {
        // A second press of the direction closes the window, and a release needs a press before
        // it, so one window is lengthened at most once. A release of forward with 4 frames left
        // gives 9 on the ground and 7 in the air.
        if ((b.pressed & direction) || (b.held & BACK))
            time = 0;
        else if ((b.released & direction) && !(b.held & DIRECTIONS))
            time = uint8_t(time + lengthen);
        else if (b.held & closing)
            time = 0;
    } else if (!lock && !time && fighter_pad_shows_exactly(fighter, direction)) {
        // Opening needs both counters at 0, so a tap that meets no hit also costs the frames by
        // which the lock outlasts the window.
        time = 6;
        lock = 24;
    }
}

// The training dummy's choice of a technique: its auto time 1 for the always mode, or for the
// random mode on an odd draw.
struct Technique {
    int parry; // 1 parry, 0 just defend
    // Exactly 1 lets the training pick run, while any nonzero value lets the computer's roll and
    // the human's windows count.
    uint8_t has;
    uint8_t always, random;
    // Points into the fighter itself, so the training pick writes straight to the fighter and the
    // value outlives this struct.
    uint8_t* auto_time;
    const uint8_t* windows;
};
// The numbers 4 to 7 are the training guard modes that fighter_training_guard_pick compares:
// always and random for the parry, then the same pair for just defend.
Technique technique_of(FighterView* v, int parry) {
    if (parry) return Technique{1, v->has_parry, 4, 5, &v->parry_auto_time, v->parry_time};
    return Technique{0, v->has_just_defend, 6, 7, &v->just_defend_auto_time, v->just_defend_time};
}

// The air answer: the parry wants a jump or the parry state at the touch and a hit without the
// no-air-parry flag; just defend a jump or its own state.
int air_state_ok(const FighterView* v, const Technique& t, Fighter* victim, const uint8_t* row) {
    // Entry 1 of the saved state is state[2] as it was at the touch. 13 and 18 are the values
    // parry_succeed and just_defend_succeed set there, so a second air hit can be answered from
    // the state the first answer left.
    const uint8_t r2 = v->state_when_hit[1];
    if (t.parry)
        return (hit_state_is_jump(victim) || r2 == 13) && !(row[HIT_GUARD_FLAGS] & GUARD_NO_AIR_PARRY);
    return hit_state_is_jump(victim) || r2 == 18;
}

// Picks the answer's height when no input tells it. A hit with neither flag, or overhead only,
// gives 1 (standing); low only gives 2 (crouching); a hit with both flags gives 0 and cannot be
// answered this way.
int by_height(const uint8_t* row) {
    if (!low_hit(row)) return 1;
    if (!overhead_hit(row)) return 2;
    return 0;
}

// Shared by both techniques; returns 1 standing, 2 crouching, 3 in the air or 0 for no answer. The
// sources are tried in the order auto time, computer's roll, human's windows, and the first that
// applies decides alone. It reads state_when_hit, so hit_decide_outcome must have saved the state
// before the call.
int guard_tech_check(Fighter* victim, const uint8_t* row, int parry) {
    FighterView* v = fv(victim);
    if (!row || !fighter_state_allows_guard_tech(victim)) return 0;
    v->dummy_counter_asked = 0;
    const Technique t = technique_of(v, parry);
    // The pick comes before the test of the fight's state, so an auto time set here remains even
    // when the next line refuses this touch.
    if (t.has == 1) fighter_training_guard_pick(victim, t.auto_time, t.always, t.random);
    if (!fighter_guard_tech_allowed(victim)) return 0;
    // A running auto time needs neither an open window nor the technique itself, as it is tested
    // before t.has.
    if (*t.auto_time) {
        if (v->airborne) return air_state_ok(v, t, victim, row) ? 3 : 0;
        return fighter_hit_state_allows_tech(victim) ? by_height(row) : 0;
    }
    if (!t.has) return 0;
    if (v->computer) {
        // The draw is made anew at each call, so a computer with both techniques rolls once for
        // the parry and, if that gives no answer, again for just defend.
        if (!cpu_guard_tech_roll(victim, row)) return 0;
        if (v->airborne) return air_state_ok(v, t, victim, row) ? 3 : 0;
        return by_height(row);
    }
    if (v->airborne) {
        // The air parry needs both an open window and a fitting state, even from state 13.
        if (t.parry) return t.windows[AIR] && air_state_ok(v, t, victim, row) ? 3 : 0;
        if (t.windows[AIR]) return hit_state_is_jump(victim) ? 3 : 0;
        // With no window open, just defend still answers from its own state 18, so the later hits
        // of an air string need no new tap.
        return v->state_when_hit[1] == 18 ? 3 : 0;
    }
    if (!fighter_hit_state_allows_tech(victim)) return 0;
    // The standing window takes whatever is not low, the low window below whatever is not
    // overhead. A plain mid hit fits both, and standing wins.
    if (t.windows[STANDING] && !low_hit(row)) return 1;
    if (t.windows[LOW] && !overhead_hit(row)) return 2;
    return 0;
}

// The victim turns to the attacker's side.
void face_attacker(FighterView* v) {
    v->faces_right = v->opponent_on_right;
}

// Marks the touch as used up for the attacker. The value in connected tells a parry (0xFE) from a
// just defend (0xFF). For a shot the victim's own contact is marked as well, and the signed byte
// there then holds -1.
void contact_taken(Fighter* attacker, Fighter* victim, uint8_t connected) {
    fv(attacker)->connected = connected;
    gmem_set_contact(attacker, CONTACT_TAKEN);
    if (hit_is_shot(attacker)) fv(victim)->contact = int8_t(CONTACT_TAKEN);
}

// The three deflect places of strengths 0-2 (other strengths show none).
void deflect_by_strength(Fighter* fighter, const int16_t (*places)[2]) {
    const uint8_t s = fv(fighter)->attack_strength;
    // The bound also protects the read, as the callers' tables have just three rows.
    if (s <= 2) effect_deflect_at(fighter, places[s][0], places[s][1]);
}

// Used by defensive frames 7 to 9, which refuse shots, so the other fighter is the one who
// touched. The roles swap here: the victim becomes the holder in throw_hold_start and is frozen
// for 8 against the opponent's 16. Strengths 0 to 2 play animations 6 to 8.
void counter_throw(Fighter* victim) {
    static const int16_t PLACES[3][2] = {{-35, 99}, {-26, 73}, {-31, 34}};
    FighterView* v = fv(victim);
    Fighter* opponent = fighter_other(victim);
    v->invulnerable = 1;
    fighter_mark_special_start(victim);
    v->state[3] = 6;
    v->move_number = 1;
    v->attacking = 1;
    v->hold_freeze = 8;
    fv(opponent)->hold_freeze = 16;
    gsnd_own54_guard_sounds(opponent);
    gsnd_own54_common79_43(victim);
    throw_hold_start(victim, opponent);
    anim_set_fighter(victim, 2, uint32_t(v->attack_strength) + 6);
    deflect_by_strength(victim, PLACES);
}

// A shot caught or reflected ends when it is live.
void end_shot(Fighter* shot) {
    FighterView* s = fv(shot);
    // A shot with both live marks already down keeps its state and health, so ending it twice does
    // no harm.
    if (!s->projectile_live_a && !s->projectile_live_b) return;
    s->projectile_live_a = 0;
    s->projectile_live_b = 0;
    s->state[0] = 2;
    s->health = -1;
}

} // namespace

// True only for a tap from neutral: the word must be all that was pressed, and no direction or
// attack button may have been held before. Rolling from down to down-back does not count as a
// press of down-back, since down was already held.
int fighter_pad_shows_exactly(Fighter* fighter, uint16_t word) {
    const Buttons b = buttons_of(fv(fighter));
    return (b.pressed & DIRECTIONS) == word && !(b.held_before & DIRECTIONS);
}

void parry_read_input(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A change of an attack button closes the windows but leaves the locks running, so a tap
    // followed by an attack does not allow a new tap at once.
    if (!f->has_parry || (buttons_of(f).changed & BUTTONS)) {
        f->parry_time[STANDING] = f->parry_time[LOW] = f->parry_time[AIR] = 0;
        return;
    }
    // One forward tap arms the standing and the air window together; which one counts is settled
    // at the touch by whether the victim is airborne. Each closing mask leaves out the window's
    // own direction, so holding that direction does not close it.
    parry_window(fighter, STANDING, FORWARD, UP | DOWN | BACK, 5);
    parry_window(fighter, LOW, DOWN, UP | FORWARD | BACK, 5);
    parry_window(fighter, AIR, FORWARD, UP | DOWN | BACK, 3);
}

void just_defend_read_input(Fighter* fighter) {
    FighterView* f = fv(fighter);
    uint8_t* time = f->just_defend_time;
    uint8_t* lock = f->just_defend_lock_time;
    const Buttons b = buttons_of(f);
    // As with the parry, an attack button shuts the windows and leaves the locks alone.
    if (!f->has_just_defend || (b.changed & BUTTONS)) {
        time[STANDING] = time[LOW] = time[AIR] = 0;
        return;
    }
    const uint16_t held = b.held & DIRECTIONS;
    // Sliding between back and down-back moves the remaining time to the other height and does not
    // renew it: with 5 frames left standing, down-back gives 5 frames low. The move cannot be
    // undone in the same call, because the low step wants back alone. A held attack button stops
    // the move, as the held word then matches neither.
    if (time[STANDING]) {
        if (held == DOWN_BACK) {
            time[LOW] = time[STANDING];
            time[STANDING] = 0;
        }
    } else if (!lock[STANDING] && fighter_pad_shows_exactly(fighter, BACK)) {
        time[STANDING] = 8;
    }
    if (time[LOW]) {
        if (held == BACK) {
            time[STANDING] = time[LOW];
            time[LOW] = 0;
        }
    } else if (!lock[LOW] && fighter_pad_shows_exactly(fighter, DOWN_BACK)) {
        time[LOW] = 8;
    }
    // Either tap arms the air window, since height makes no difference there, and it has no slide
    // to handle.
    if (!time[AIR] && !lock[AIR] &&
        (fighter_pad_shows_exactly(fighter, BACK) || fighter_pad_shows_exactly(fighter, DOWN_BACK)))
        time[AIR] = 8;
    // Unlike the parry, the lock starts at the release of back, not at the tap. Letting go of down
    // alone, from down-back, does not end the windows.
    if (b.released & BACK) {
        time[STANDING] = time[LOW] = time[AIR] = 0;
        lock[STANDING] = lock[LOW] = lock[AIR] = 8;
    }
}

// Besides the low numbers, this admits 13 and 18, the states a parry and a just defend leave, so a
// string can be answered hit after hit. 5, 7 to 12, 14, 16, 17 and 19 are refused.
int fighter_state_allows_guard_tech(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const uint8_t r2 = f->state[2];
    return f->state[0] == 1 && f->state[1] == 0 &&
           (r2 < 5 || r2 >= 20 || r2 == 6 || r2 == 13 || r2 == 15 || r2 == 18);
}

// A custom combo of the victim's own, a paused or finished fight, or a knockout of either fighter
// rules out both techniques.
int fighter_guard_tech_allowed(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const GameStateView* g = game_state_view();
    return !f->custom_combo_time && !g->not_fighting && !g->controls_frozen && !g->logic_paused &&
           !f->round_result && !f->knockout_stage && !fv(fighter_other(fighter))->knockout_stage;
}

// Judges the saved state, not the current one. Only the pair 0, 3 is refused, and even that passes
// when its third level is 2 and the wait timer has run out.
int fighter_hit_state_allows_tech(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return f->state_when_hit[0] != 0 || f->state_when_hit[1] != 3 ||
           (f->state_when_hit[2] == 2 && f->wait_timer == 0);
}

int fighter_state_code_grounded(int32_t code) {
    return code == 1 || (code >= 4 && code <= 6);
}

// Supers are never answered. For other hits the draw is 0 to 127, so level 32 answers about one
// hit in four and level 0 none.
int cpu_guard_tech_roll(Fighter* fighter, const uint8_t* row) {
    if (super_hit(row)) return 0;
    return (matchobj_random() & 0x7F) < fv(fighter)->level;
}

// Only ever sets the auto time: an even draw or another mode leaves the old value, so a time that
// is still running keeps answering.
void fighter_training_guard_pick(Fighter* fighter, uint8_t* auto_time, uint8_t always, uint8_t random) {
    const uint8_t mode = game_state_view()->guard_mode[fighter_side_of(fighter)];
    if (mode == always)
        *auto_time = 1;
    else if (mode == random && (matchobj_random() & 1))
        *auto_time = 1;
}

// Run after either technique succeeds. Clearing the locks along with the windows lets the next hit
// of a string be met with a fresh tap at once, and clearing the dash inputs keeps the same taps
// from counting towards a dash.
void fighter_clear_guard_tech_inputs(Fighter* fighter) {
    FighterView* f = fv(fighter);
    for (int i = 0; i < 3; ++i)
        f->parry_time[i] = f->parry_lock_time[i] = f->just_defend_time[i] = f->just_defend_lock_time[i] = 0;
    f->dash_forward = 0;
    f->dash_back = 0;
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->dash_forward_input));
    cmd_clear_input(reinterpret_cast<CommandInput*>(f->dash_back_input));
}

void fighter_meter_add_guarded(Fighter* fighter, int32_t amount, int gain_only) {
    const FighterView* f = fv(fighter);
    // Read as unsigned, so a negative groove becomes a large number and is refused along with
    // those above 5.
    const uint8_t groove = uint8_t(f->groove);
    if (groove > 5) return;
    // Groove 1 gains nothing during its custom combo, and grooves 3 to 5 nothing during max mode.
    if (groove == 1 && f->custom_combo_time) return;
    if (groove >= 3 && f->max_mode) return;
    if (gain_only)
        fighter_meter_gain(fighter, amount);
    else
        fighter_meter_add(fighter, amount);
}

void hit_set_contact_point(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint16_t* w = gmem_contact_point(fighter);
    // The four words are attack x, hurt x, attack y and hurt y. They are sign-extended before the
    // sum, so points left of zero average correctly: 65530 is read as -6, and with a hurt x of 10
    // the middle is 2.
    const int32_t attack_x = int16_t(w[0]), hurt_x = int16_t(w[1]);
    const int32_t attack_y = int16_t(w[2]), hurt_y = int16_t(w[3]);
    f->contact_point_x = uint16_t((attack_x - hurt_x) / 2 + hurt_x);
    f->contact_point_y = uint16_t(hurt_y + (attack_y - hurt_y) / 2);
}

int parry_check(Fighter* victim, const uint8_t* row) {
    return guard_tech_check(victim, row, 1);
}

int just_defend_check(Fighter* victim, const uint8_t* row) {
    return guard_tech_check(victim, row, 0);
}

void parry_succeed(Fighter* victim, Fighter* attacker, int kind) {
    FighterView* v = fv(victim);
    ++battle_view()->hit_guarded;
    face_attacker(v);
    v->no_hit_effects = 1;
    v->parry_award = 1;
    v->parry_started = 1;
    // A falling victim is turned upward at three tenths of the fall speed: a raw -1000 becomes
    // 300. This must come before fighter_set_levels, which replaces the state 3 tested here.
    if (v->state[1] == 0 && v->state[2] == 3 && v->airborne && v->speed_y < 0)
        v->speed_y = Fixed16(int32_t(v->speed_y) / 10 * -3);
    fighter_set_levels(victim, 1, 0, 13, 0);
    fighter_clear_guard_tech_inputs(victim);
    // Keeps the parry going: while this runs, guard_tech_check takes further touches as parries
    // without a new tap.
    v->parry_auto_time = 6;
    v->pressed_saved = 0;
    v->hit_reaction = 0;
    contact_taken(attacker, victim, PARRY_CONNECTED);
    v->wait_timer = 18;
    fv(attacker)->hold_freeze = 17;
    // Under this rule a parry gives 3 through the gain-only path; otherwise 5 through the plain
    // add.
    if (port_rules & RULE_CURRENT_METER)
        fighter_meter_add_guarded(victim, 3, 1);
    else
        fighter_meter_add_guarded(victim, 5, 0);
    gsnd_fighter_sound(victim, 65);
    gsnd_fighter_common_sound(victim, 73);
    // Kinds 1, 2 and 3 play animations 64, 65 and 66.
    anim_set_fighter(victim, 0, uint32_t(kind + 63));
    v->crouching = kind == 2;
    hit_set_contact_point(victim);
    effect_parry_flash(victim);
}

void just_defend_succeed(Fighter* victim, Fighter* attacker, int kind, const uint8_t* row) {
    FighterView* v = fv(victim);
    const FighterView* a = fv(attacker);
    const GameStateView* g = game_state_view();
    ++battle_view()->hit_guarded;
    face_attacker(v);
    v->no_hit_effects = 1;
    v->parry_award = -1;
    v->push_held = 127;
    v->hit_reaction = 0;
    // Health comes back only while the fight is live, nobody is knocked out and the attacker is
    // not in a custom combo; the rest of the just defend happens regardless.
    if (!(g->not_fighting || g->controls_frozen) && !gmem_knockout_stage(attacker) && !v->knockout_stage &&
        !a->custom_combo_time && !g->logic_paused) {
        // Back up to the top, never past it; a health already above the top is left as it is.
        const int32_t top = g->play_mode == PLAY_VERSUS ? v->refill_most_versus : v->max_health;
        const int32_t old = v->health;
        // Bits 4 to 6 of the damage byte set the refill, from 100 to 800. A damage of 0x35 has 3
        // there and gives back 400.
        int32_t health = old + ((row[HIT_DAMAGE] >> 4) & 7) * 100 + 100;
        if (health > top) health = top > old ? top : old;
        v->health = int16_t(health);
    }
    fighter_set_levels(victim, 1, 0, 18, 0);
    fighter_clear_guard_tech_inputs(victim);
    contact_taken(attacker, victim, CONTACT_TAKEN);
    v->stun_class = row[HIT_STUN_CLASS];
    v->air_hit_animation = row[HIT_AIR_REACTION];
    hit_set_facing(attacker, victim);
    if (v->airborne) {
        fighter_launch(victim, 0);
        // The cut to a quarter follows fighter_launch because it works on the speeds of the
        // launch; only the horizontal part is reduced.
        v->speed_x = Fixed16(int32_t(v->speed_x) / 4);
        v->accel_x = Fixed16(int32_t(v->accel_x) / 4);
    } else {
        hit_adjust_stun_class(victim);
    }
    v->stun_frames = 0;
    v->stun_effect = 0;
    int32_t first = 0, second = 0;
    const int8_t freeze_row = int8_t(row[HIT_FREEZE_ROW]);
    // A negative row means no table entry: the victim is then not frozen and the attacker gets
    // just the fixed 3.
    if (freeze_row >= 0) {
        static int bad_freeze;
        const uint8_t* table = game_table_hit_freeze_table();
        // Rows are 4 bytes wide and the last two are used here: row 5 starts at 20, so byte 22 is
        // the attacker's freeze and byte 23 the victim's. The size test keeps the read inside the
        // table, and a row past it is logged once and treated as zeros.
        const uint64_t at = uint64_t(freeze_row) * 4;
        if (freeze_row < FREEZE_ROWS && at + 4 <= game_table_size(table)) {
            first = table[at + 2];
            second = table[at + 3];
        } else {
            once(&bad_freeze, "a just defend's freeze row past the table", freeze_row);
        }
    }
    fv(attacker)->hold_freeze = uint8_t(first + 3);
    v->hold_freeze = uint8_t(second);
    fighter_meter_add_guarded(victim, 6, 0);
    v->crouching = kind == 2;
    // Kinds 1, 2 and 3 play animations 22, 25 and 28.
    anim_set_fighter(victim, 0, uint32_t(kind * 3 + 19));
    gsnd_own54_guard_sounds(victim);
    gsnd_fighter_common_sound(victim, 77);
    gsnd_fighter_sound(victim, 65);
    hit_set_contact_point(victim);
    effect_just_defend_flash(victim);
}

// Unlike counter_throw, this starts no hold and does not set invulnerable; frames 14 to 16 set
// that themselves before calling it.
void hit_auto_counter(Fighter* victim) {
    static const int16_t PLACES[3][2] = {{-28, 88}, {-28, 64}, {-20, 32}};
    FighterView* v = fv(victim);
    fighter_mark_special_start(victim);
    v->state[3] = 3;
    v->move_number = 5;
    v->hold_freeze = 8;
    fv(fighter_other(victim))->hold_freeze = 32;
    v->attacking = 1;
    gsnd_common76_owner54(victim);
    anim_set_fighter(victim, 2, uint32_t(v->attack_strength) + 41);
    deflect_by_strength(victim, PLACES);
}

// Returns 1 when the victim's frame takes the touch and 0 to let the guard or the hit go on. Each
// case tests all its conditions before its first write, so a refusal changes nothing. Frame values
// 0 to 3 fall to the default; hit_guard_decision handles those.
int hit_defensive_frame(Fighter* attacker, Fighter* victim, const uint8_t* row) {
    if (!row) return 0;
    FighterView* v = fv(victim);
    FighterView* a = fv(attacker);
    const uint8_t k = hit_frame_byte(victim, HIT_FRAME_DEFENCE);
    const int away = v->faces_right != v->opponent_on_right;
    const int shot = hit_is_shot(attacker);
    const int fighter = !shot;
    const int touched = a->boxes_touched != 0;
    // boxes_touched is a bit per box. Frames 4 and 5 insist on box 0, most others accept any box,
    // and frame 10 picks the bit by strength.
    const int first_box = (a->boxes_touched & 1) != 0;
    const int low = low_hit(row), super = super_hit(row);
    const uint8_t attack_class = row[HIT_CLASS];
    const int grounded = !a->airborne;
    // 1 sets a counter mark of 1, 2 (the frames that take shots) sets 0xFF, and 0 skips both
    // marks.
    int marks = 1; // the no-hit-effects and counter marks
    switch (k) {
    // The plain deflect takes shots as well as fighters, and the victim's state and move number
    // stay as they are.
    case 4:
        if (away || !first_box || super) return 0;
        hit_set_contact_point(victim);
        effect_deflect_at_contact(victim);
        v->hit_freeze = 0;
        v->connected = 0xFF;
        a->hold_freeze = 16;
        marks = 0;
        break;
    case 5:
        if (!fighter || away || !first_box || super) return 0;
        fighter_mark_special_start(victim);
        v->state[3] = 3;
        v->move_number = 2;
        v->attacking = 1;
        v->hold_freeze = 16;
        fv(fighter_other(victim))->hold_freeze = 32;
        effect_deflect_at(victim, -72, 80);
        // 255 in the row means the hit has no sound of its own.
        if (row[HIT_SOUND] != 255) gsnd_hit_sound_by_kind(victim, row[HIT_SOUND]);
        break;
    case 6:
        // Facing is compared with the shot's own direction, not the opponent's side, so a shot
        // must be flying against the victim. Its mark 1 must also allow this.
        if (!shot || v->faces_right == a->faces_right || !touched || a->projectile_marks[1] != 1) return 0;
        v->character_flag = 1;
        end_shot(attacker);
        marks = 2;
        break;
    case 7:
        // Frame 7 counters airborne attackers whatever the class, and grounded ones only for
        // classes 1 to 3; frames 8 and 9 cover grounded class 0.
        if (away || !touched || !fighter || !(a->airborne || (attack_class >= 1 && attack_class <= 3)))
            return 0;
        counter_throw(victim);
        break;
    case 8:
    case 9:
        // The comparison with low splits the pair: 8 takes only hits that are not low, 9 only low
        // ones. Frames 15 and 16, and 17 and 18, are split the same way.
        if (away || !touched || !fighter || (k == 9) != low || !grounded || attack_class != 0) return 0;
        counter_throw(victim);
        break;
    case 10: {
        const uint8_t s = v->attack_strength;
        // The strength chooses the box that must have touched: strength 2 needs bit 2, mask 4. The
        // limit of 7 is tested first to keep the shift within a byte's bits.
        if (away || !fighter || s > 7 || !(a->boxes_touched >> s & 1) || super) return 0;
        v->invulnerable = 1;
        v->character_flag = 1;
        v->connected = 0xFF;
        v->hit_freeze = 12;
        fv(fighter_other(victim))->hold_freeze = 22;
        effect_deflect_at_contact(victim);
        gsnd_fighter_sound(victim, 26);
        gsnd_common76_owner54(victim);
        marks = 0;
        break;
    }
    case 11:
        if (away || !shot || !touched || a->projectile_marks[2] != 1) return 0;
        v->attacking = 1;
        v->character_count = 1;
        gsnd_fighter_common_sound(victim, 42);
        // The new shot is made from the incoming one before end_shot clears that shot's live marks
        // and state.
        fighter35_spawn_shot(victim, attacker);
        end_shot(attacker);
        marks = 2;
        break;
    case 12:
    case 13:
        if (away || !touched || !fighter || attack_class > 3) return 0;
        // 13 is the narrower of the two, refusing low hits and supers that 12 accepts.
        if (k == 13 && (low || super)) return 0;
        ++v->state[3];
        v->invulnerable = 1;
        a->hold_freeze = 16;
        v->hold_freeze = k == 12 ? 8 : 0;
        if (k == 12)
            gsnd_own54_guard_sounds(attacker);
        else
            gsnd_common76_owner54(attacker);
        break;
    case 14:
        // Class 2 is already out as a super, so a grounded attacker is countered only with class 1
        // or 3.
        if (away || !touched || !fighter || super || !(a->airborne || attack_class == 1 || attack_class == 3))
            return 0;
        v->invulnerable = 1;
        hit_auto_counter(victim);
        break;
    case 15:
    case 16:
        if (away || !touched || !fighter || (k == 16) != low || !grounded || attack_class != 0) return 0;
        v->invulnerable = 1;
        hit_auto_counter(victim);
        break;
    case 17:
    case 18:
        // These two set no class limit and leave both freezes alone; they just step the move on to
        // its next part.
        if (away || !touched || !fighter || (k == 18) != low) return 0;
        ++v->state[3];
        v->invulnerable = 1;
        gsnd_own54_guard_sounds(victim);
        break;
    default:
        return 0;
    }
    ++battle_view()->hit_guarded;
    if (marks) {
        v->no_hit_effects = 1;
        v->counter_mark = marks == 2 ? 0xFF : 1;
    }
    return 1;
}
