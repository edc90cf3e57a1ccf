// The power gauge: each groove's fill rules and maximum, its level cues, max mode's start and
// run-out, the super's payment, the taunt's gift, the gains of a touch and the per-side meter
// settings of training and versus. Every change of Fighter.meter outside the per-frame timers
// (the custom combo's time) goes through this file.
#include "game/effects/effects.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "base/run_words.h"
#include "sound/gsnd_fighter.h"

namespace {

// The six grooves' rules: the gauge maximum, the level cues below it (the last cue is at the
// maximum) and the gift a taunt against a fighter of the groove gives.
struct GrooveRule {
    int16_t maximum;
    int16_t cues[2]; // 0: none
    int16_t taunt_gift;
};
// The row index is the groove number. The first three numbers of each row work on one scale:
// groove 0 has cues at 56 and 112 and ends at 168, three equal levels, and fighter_meter_pay_super
// charges in the same 56s. Each taunt gift is an eighth of the maximum, rounded down (100 gives
// 12). A changed maximum has to be changed in hold_full too, which carries its own copies of these
// numbers.
const GrooveRule GROOVES[6] = {
    {168, {56, 112}, 21}, {144, {72, 0}, 18},   {192, {0, 0}, 24},
    {100, {0, 0}, 12},    {216, {72, 144}, 27}, {72, {0, 0}, 9},
};
enum : int {
    DEMO_PLAY = 64,
    SETTING_REFILL = 2,
    SETTING_FULL = 3,
    REFILL_WAIT = 120,
    CHARGE_DRAIN_WAIT = 10,
    GROOVE5_MAX_FRAMES = 1080,
    GUARDED = 0xFF,
    STATE_PARRY = 13,
    STATE_JUST_DEFEND = 18,
};

// The rules of the fighter's groove, or null for a number outside 0-5 (a state can carry any
// byte): nothing runs, logged once a run.
const GrooveRule* rules_of(const Fighter* fighter) {
    static int bad;
    const int8_t g = fv(fighter)->groove;
    if (g >= 0 && g < 6) return &GROOVES[g];
    if (!bad++) log_line("fighters: a groove past the groove rules (%d); the gauge does nothing", int(g));
    return nullptr;
}

int setting_of(const Fighter* fighter) {
    return game_state_view()->meter_setting[fighter_side_of(fighter)];
}

int demo_play(void) {
    // This is a comparison of the whole word, not a bit test, so any other flag set beside 64
    // makes it 0.
    return game_state_view()->mode_flags == DEMO_PLAY;
}

int16_t clamp_meter(int32_t m, int32_t maximum) {
    // The sum arrives in 32 bits and is cut to 16 only after the clamp, so it cannot wrap first:
    // 160 + 27 against a maximum of 168 gives 168.
    return int16_t(m < 0 ? 0 : m > maximum ? maximum : m);
}

// The gate of fighter_meter_add: 1 when the add does nothing now.
int add_blocked(const Fighter* fighter) {
    const GameStateView* g = game_state_view();
    const FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    const int combo = f->custom_combo_time != 0;
    // Under RULE_CURRENT_METER the add is blocked only when all of these hold at once. Otherwise
    // any single one is enough, and not_fighting is not looked at. A running custom combo
    // therefore stops adds without the rule but usually not with it.
    if (port_rules & RULE_CURRENT_METER)
        return g->not_fighting && g->controls_frozen && f->round_result && f->knockout_stage &&
               o->knockout_stage && combo && g->logic_paused;
    return g->controls_frozen || f->round_result || f->knockout_stage || o->knockout_stage || combo ||
           g->logic_paused;
}

// The cues of the levels between m (not reached) and n (reached).
void level_cues(Fighter* fighter, const GrooveRule& rule, int32_t m, int32_t n, void (*cue)(Fighter*)) {
    for (int16_t level : rule.cues)
        if (level && m < level && n >= level) cue(fighter);
}

int in_max_mode(const Fighter* fighter) {
    // max_mode is a plain flag of 1 for groove 3 but a count of frames for groove 5, so callers
    // test it against 0 and do not compare its size.
    return fv(fighter)->max_mode != 0;
}

} // namespace

int32_t fighter_meter_maximum(int32_t groove) {
    return groove >= 0 && groove < 6 ? GROOVES[groove].maximum : 0;
}

void fighter_meter_add(Fighter* fighter, int32_t amount) {
    FighterView* f = fv(fighter);
    // The amount is cut to 16 bits before its sign is read, and that sign chooses between the loss
    // path and the groove's fill rules.
    const int16_t a = int16_t(amount);
    if (add_blocked(fighter)) return;
    const int32_t m = f->meter;
    // Losses come before the groove lookup, so they work for any groove number and stop at 0. They
    // sound no cue and do not touch max mode.
    if (a <= 0) {
        f->meter = int16_t(m + a < 0 ? 0 : m + a);
        // A real loss restarts the wait that fighter_meter_apply_setting counts down before
        // setting 2 refills the gauge. An add of 0 leaves the wait alone.
        if (a != 0 && setting_of(fighter) != 0) f->meter_refill_time = REFILL_WAIT;
        return;
    }
    const GrooveRule* rule = rules_of(fighter);
    if (!rule) return;
    const int32_t n = m + a;
    switch (f->groove) {
    case 1:
        // Without RULE_CURRENT_METER add_blocked has already returned during a custom combo; with
        // the rule the add can get this far, and this line keeps the gauge from filling while the
        // combo runs.
        if (f->custom_combo_time) return;
        [[fallthrough]];
    case 0:
    case 2:
        // Leaving early on a full gauge keeps the cue at the maximum from sounding again on every
        // later add.
        if (m >= rule->maximum) return;
        level_cues(fighter, *rule, m, n, gsnd_common112_114_side);
        f->meter = int16_t(n);
        // Groove 0 at 110 with 70 added makes 180: level_cues sounds for 112, then the meter is
        // cut to 168 and the cue of the maximum sounds.
        if (n >= rule->maximum) {
            f->meter = rule->maximum;
            gsnd_common112_114_side(fighter);
        }
        return;
    case 4:
        // No gain is taken while max mode runs, which is why hold_full writes the meter itself in
        // that case.
        if (in_max_mode(fighter) || m > rule->maximum - 1) return;
        level_cues(fighter, *rule, m, n, gsnd_common116_side);
        f->meter = int16_t(n);
        if (n > rule->maximum - 1) {
            f->meter = rule->maximum;
            gsnd_common112_114_side(fighter);
            gsnd_common116_side(fighter);
        }
        return;
    case 3:
    case 5: // filled to the top: max mode starts
        if (m >= rule->maximum) return;
        f->meter = int16_t(n);
        if (n > rule->maximum - 1) {
            // The maximum must be stored before the call, because fighter_meter_check_full reads
            // the meter to decide whether max mode starts. For groove 5 that call also empties the
            // gauge again.
            f->meter = rule->maximum;
            fighter_meter_check_full(fighter);
            gsnd_common112_114_side(fighter);
        }
        return;
    }
}

void fighter_meter_gain(Fighter* fighter, int32_t amount) {
    const int8_t g = fv(fighter)->groove;
    // Grooves 3 and 5 take no gain by this route, but a loss still goes through. The amount is cut
    // to 16 bits as in fighter_meter_add, so both agree on its sign.
    if (int16_t(amount) > 0 && (g == 3 || g == 5)) return;
    fighter_meter_add(fighter, amount);
}

void fighter_meter_check_full(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A running max mode is never restarted, so calling this after every add is harmless to its
    // count.
    if (in_max_mode(fighter)) return;
    if (f->groove == 3 && f->meter >= GROOVES[3].maximum) {
        // Groove 3 keeps its full gauge, and the gauge itself is the clock: fighter_meter_tick
        // drains it and ends max mode at 0.
        f->meter = GROOVES[3].maximum;
        f->charge_wait = CHARGE_DRAIN_WAIT;
        f->max_mode = 1;
        if (!demo_play()) gsnd_common112_114_side(fighter);
    } else if (f->groove == 5 && f->meter >= GROOVES[5].maximum) {
        // Groove 5 trades the gauge for a count of frames. The gauge is emptied even when health
        // is below 0, but max mode then does not start.
        f->meter = 0;
        if (f->health >= 0) {
            effect_burst(fighter, 0, 64);
            gsnd_own71(fighter);
            if (!demo_play()) gsnd_common112_114_side(fighter);
            f->max_mode = GROOVE5_MAX_FRAMES;
        }
    }
}

void fighter_meter_tick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A super flash of either fighter holds the count, so max mode loses no time during it.
    if (game_state_view()->time_up || !in_max_mode(fighter) || f->super_flash ||
        fv(fighter_other(fighter))->super_flash)
        return;
    if (!rules_of(fighter)) return;
    const int full = setting_of(fighter) == SETTING_FULL;
    if (f->groove == 3) {
        // The test reads the value before the decrement, so a wait of 10 lets every tenth call
        // through. A full gauge of 100 lasts 1000 counted frames.
        if (f->charge_wait-- != 1) return;
        f->charge_wait = CHARGE_DRAIN_WAIT;
        // Under setting 3 the wait still reloads but the gauge keeps its value, so max mode does
        // not run out.
        if (!full) --f->meter;
        if (f->meter <= 0) {
            f->meter = 0;
            f->max_mode = 0;
            f->meter_refill_time = 0;
        }
    } else if ((f->groove == 4 || f->groove == 5) && !full) {
        // A count loaded below 0 has run out (it would otherwise wrap after 65,535 frames).
        f->max_mode = int16_t(f->max_mode > 0 ? f->max_mode - 1 : 0);
        // Groove 5's gauge starts from 0 after max mode; groove 4 keeps what it has.
        if (f->max_mode == 0 && f->groove == 5) f->meter = 0;
    }
}

void fighter_meter_pay_super(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Set before the setting is looked at, so a super that costs nothing still gets it.
    f->invulnerable_time = 2;
    if (setting_of(fighter) == SETTING_FULL) return;
    const GrooveRule* rule = rules_of(fighter);
    if (!rule) return;
    switch (f->groove) {
    case 0:
        // The price rises with the strength: 0 costs 56, 1 costs 112 and 2 costs the whole 168.
        fighter_meter_add(fighter, -56 * (f->attack_strength + 1));
        break;
    case 1:
        // Inside a custom combo the fields are written directly, since add_blocked can refuse an
        // add while the combo time runs.
        if (f->custom_combo_time) {
            f->custom_combo_time = 1;
            f->meter = 0;
        } else {
            fighter_meter_add(fighter, -72);
        }
        break;
    case 2:
        fighter_meter_add(fighter, -192);
        break;
    case 4:
        // Max mode ends and the 72 is charged as well; outside max mode only the 72 is charged.
        if (in_max_mode(fighter)) f->max_mode = 0;
        fighter_meter_add(fighter, -72);
        break;
    default: // 3 and 5
        if (in_max_mode(fighter)) {
            f->max_mode = 0;
            f->meter = 0;
        }
        break;
    }
    // This also mends a meter loaded out of range: groove 0 at 300 pays 56, has 244 left and ends
    // at 168.
    f->meter = clamp_meter(f->meter, rule->maximum);
}

void fighter_taunt_meter_gift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->action_unread_mark_2 = 1;
    if (!f->computer && !game_state_view()->rank_switch && f->taunts < 99) ++f->taunts;
    Fighter* opponent = fighter_other(fighter);
    FighterView* o = fv(opponent);
    const GrooveRule* rule = rules_of(opponent);
    if (!rule) return;
    // Groove 1 refuses the gift during a custom combo, grooves 3 to 5 during max mode; grooves 0
    // and 2 have no such bar.
    const int blocked = o->groove == 1 ? o->custom_combo_time != 0 : o->groove >= 3 && in_max_mode(opponent);
    // The gift is written directly, so neither add_blocked nor the level cues apply. The check
    // below is then what starts max mode: groove 5 at 65 gets 9, is cut to 72 and starts it.
    if (!blocked) o->meter = clamp_meter(int32_t(o->meter) + rule->taunt_gift, rule->maximum);
    fighter_meter_check_full(opponent);
}

// ---- The gains of a touch.

int32_t fighter_meter_victim_gain(Fighter* victim) {
    const FighterView* v = fv(victim);
    const int current = (port_rules & RULE_CURRENT_METER) != 0;
    const int guarded = v->hit_reaction == GUARDED;
    // -1 differs from 0 for the callers: both add nothing, but only 0 still leads to the full
    // check. A parry counts as -1 only without RULE_CURRENT_METER.
    if ((guarded && v->groove == 5) || v->state[2] == STATE_JUST_DEFEND ||
        (v->state[2] == STATE_PARRY && !current))
        return -1;
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    const int32_t damage_row = row ? row[HIT_DAMAGE] : 0;
    if (damage_row == 0 || in_max_mode(victim)) return 0;
    if (v->groove != 5) return 2;
    int32_t d = damage_row & 0x7F;
    // Without the rule 126 and 127 stay as they are, because adding 2 would pass 127 and the mask
    // would bring them back to 0 and 1.
    if (current || d < 126) d = (d + 2) & 0x7F;
    // Groove 5 gains more as health falls. A damage byte of 20 becomes 22 above half health, 24
    // above a quarter and 27 at a quarter or less.
    if (v->health > v->max_health / 2) return d;
    if (v->health > v->max_health / 4) return (d * 110 / 100) & 0x7F;
    return (d * 125 / 100) & 0x7F;
}

void fighter_meter_hit_gains(Fighter* victim, FighterMeterGains* out) {
    const FighterView* v = fv(victim);
    Fighter* attacker = fighter_other(victim);
    const FighterView* a = fv(attacker);
    *out = FighterMeterGains{0, 0, 1};
    // The gains stay marked empty here, which makes fighter_meter_apply_gains skip both fighters
    // and the full check.
    if (v->health < 0 || a->health < 0) return;
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    const int8_t meter_byte = row ? int8_t(row[HIT_METER]) : -1;
    const int guarded = v->hit_reaction == GUARDED;
    int32_t g = 0;
    // A byte other than 0 and -1 is the gain itself, and may be negative. -1, also used for a
    // missing row, gives nothing, and 0 asks for the gain by class below, so row is not null
    // there.
    if (meter_byte > 0 || meter_byte < -1) {
        g = meter_byte;
    } else if (meter_byte == 0) {
        const uint8_t attack_class = row[HIT_CLASS];
        if (attack_class == 0) {
            if (guarded)
                g = 1;
            else if (v->combo_hits == 1)
                g = a->attack_strength == 0   ? 2
                    : a->attack_strength == 1 ? 4
                    : a->attack_strength == 2 ? 6
                                              : 0;
            else
                g = 2;
        } else if (attack_class == 1) {
            g = guarded ? 1 : v->combo_hits == 1 ? 4 : 2;
        }
    }
    // The attacker gets double: a first unguarded hit of class 0 and strength 2 gives 6, so 12.
    out->attacker = 2 * g;
    out->victim = fighter_meter_victim_gain(victim);
    out->empty = 0;
}

void fighter_meter_apply_gains(Fighter* victim, const FighterMeterGains* gains) {
    if (gains->empty) return;
    Fighter* attacker = fighter_other(victim);
    const int8_t ag = fv(attacker)->groove;
    // The same exception as in fighter_meter_gain: attackers of grooves 3 and 5 gain nothing from
    // a touch but can still lose.
    if (!(gains->attacker > 0 && (ag == 3 || ag == 5))) fighter_meter_add(attacker, gains->attacker);
    if (gains->victim == -1) return;
    if (gains->victim != 0) fighter_meter_add(victim, gains->victim);
    fighter_meter_check_full(victim);
}

void fighter_meter_on_hit(Fighter* victim) {
    FighterMeterGains gains;
    fighter_meter_hit_gains(victim, &gains);
    fighter_meter_apply_gains(victim, &gains);
}

void fighter_meter_add_checked(Fighter* fighter, int32_t amount) {
    if (amount == -1) return;
    // An amount of 0 skips the add but not the check, so a gauge already at its maximum can still
    // start max mode.
    if (amount != 0) fighter_meter_add(fighter, amount);
    fighter_meter_check_full(fighter);
}

void fighter_meter_victim_gain_apply(Fighter* fighter) {
    fighter_meter_add_checked(fighter, fighter_meter_victim_gain(fighter));
}

// ---- The meter settings, once a frame of the round for side 0 then side 1.

namespace {

void hold_full(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!rules_of(fighter)) return;
    switch (f->groove) {
    case 0:
        // Adding the whole maximum fills the gauge from any level, and fighter_meter_add does the
        // capping. On a full gauge it returns at once, so running this every frame does not repeat
        // the cue.
        fighter_meter_add(fighter, 168);
        break;
    case 1:
        if (!(f->state[1] == 0 && f->state[2] == 8)) fighter_meter_add(fighter, 144);
        // The combo's time is reloaded from the meter so that it does not run down. A time of 1 or
        // 0 is left as it is.
        if (f->custom_combo_time >= 2) {
            f->custom_combo_time = uint16_t(f->meter);
            f->custom_combo_wait = 3;
        }
        break;
    case 2:
        fighter_meter_add(fighter, 192);
        break;
    case 3:
        if (f->health >= 0 && f->meter < 100) {
            fighter_meter_add(fighter, 100);
            fighter_meter_charge_step(fighter);
        }
        break;
    case 4:
        if (!in_max_mode(fighter)) {
            fighter_meter_add(fighter, 216);
        } else if (f->meter < 216) {
            f->meter = 216;
            gsnd_common112_114_side(fighter);
            gsnd_common116_side(fighter);
        }
        break;
    case 5:
        if (f->health >= 0 && f->meter < 72) {
            fighter_meter_add(fighter, 72);
            fighter_meter_charge_step(fighter);
        }
        break;
    }
}

} // namespace

void fighter_meter_apply_setting(void) {
    const int flash = fighter_super_flash_active();
    for (int side = 0; side < 2; ++side) {
        Fighter* fighter = fighter_of_side(side);
        FighterView* f = fv(fighter);
        const int setting = setting_of(fighter);
        // After a loss the wait falls from 120, and the frame that brings it to 0 already adds the
        // first point; one more follows each frame.
        if (setting == SETTING_REFILL && game_state_view()->clock_hold == 0 && !flash) {
            if (f->meter_refill_time) --f->meter_refill_time;
            if (f->meter_refill_time == 0) {
                fighter_meter_add(fighter, 1);
                if (!in_max_mode(fighter)) fighter_meter_charge_step(fighter);
            }
            continue;
        }
        if (setting == SETTING_FULL) hold_full(fighter);
        // Setting 2 also comes here while the clock is held or a super flash runs, so a wait still
        // pending is dropped then.
        f->meter_refill_time = 0;
    }
}
