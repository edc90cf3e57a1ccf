// The frame's hit resolution: every touch of an attack box on a hurt box is decided, then its
// damage with all its scalings, hit-stop, contact point, shake, effects and sounds, combo counts
// and groove points are applied. Rows of the engine's tables chosen by bytes of the fighters'
// data are bounded by the tables: a row outside gives no damage, no freeze or no points (logged
// once a table).
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : int32_t {
    DEMO_PLAY = 64,
    CROWD_SPACING = 300,
    CROWD_PAN = 8,
    CROWD_NO_HIT = 140,
    CROWD_COMBO_DAMAGE = 142,
    CROWD_LONG_COMBO = 143,
    COMBO_HITS_MAX = 100,
    DAMAGE_ROWS = 128,
    DAMAGE_COLUMNS = 32,
    FREEZE_ROWS = 128,
    CLASS_SUPER = 2,
    CLASS_NO_KNOCKOUT = 3,
    GUARDED = 0xFF,
};

int side_of(const Fighter* fighter) {
    return fighter_side_of(fighter);
}

// The field is unsigned but holds a signed value. The scaling functions hand the working damage to
// one another through it, so each must read it first and store it last.
int16_t battle_damage(void) {
    return int16_t(battle_view()->damage);
}
void set_battle_damage(int32_t d) {
    battle_view()->damage = uint16_t(int16_t(d));
}

// Demo play is the attract task's fight: mode_flags exactly 64 (a game runs at 96, which has
// the same bit).
int demo_play(void) {
    return game_state_view()->mode_flags == DEMO_PLAY;
}

// The product is taken in 64 bits and the fraction is dropped: 105 percent of 150 is 157. Because
// each step truncates, reordering the scalings can change the result.
int32_t percent(int32_t d, int32_t p) {
    return int32_t(int64_t(d) * p / 100);
}

// A non-zero damage of 100 or less becomes 100.
int32_t at_least_100(int32_t d) {
    return d != 0 && d <= 100 ? 100 : d;
}

int computer_fighter_silences_crowd(void) {
    for (int side = 0; side < 2; ++side) {
        const FighterView* f = fv(fighter_of_side(side));
        if (f->computer &&
            (f->character == 13 || f->character == 25 || f->character == 45 || f->character == 46))
            return 1;
    }
    return 0;
}

int knockout_running(void) {
    return fv(fighter_of_side(0))->knockout_stage || fv(fighter_of_side(1))->knockout_stage;
}

// Distance 0xFFFF marks a contact as farthest, so that a real touch wins when hit_process looks
// for the nearest. Only the attack point, the first four bytes of each record, is overwritten.
void reset_contacts(Fighter* fighter) {
    FighterView* f = fv(fighter);
    uint8_t* records = reinterpret_cast<uint8_t*>(f->contacts);
    for (int k = 0; k < 3; ++k) {
        memset(records + 8 * k, 0xFF, 4);
        f->contact_distance[k] = 0xFFFF;
    }
}

// Byte i (0-5) of a side's attack record.
uint8_t* record_byte(int side, int i) {
    // Bytes 0 to 3 lie in the side's own element. Bytes 4 and 5 of both sides are packed into
    // element 2, so side 1's byte 5 is at offset 2 + 1 = 3 there.
    BattleView* b = battle_view();
    if (i < 4) return reinterpret_cast<uint8_t*>(&b->attack_record[side & 1]) + i;
    return reinterpret_cast<uint8_t*>(&b->attack_record[2]) + 2 * (side & 1) + (i - 4);
}

// The damage table's value of a row and column, or 0 outside the table.
int32_t damage_value(uint32_t row, uint32_t column) {
    static int bad;
    const uint8_t* table = game_table_damage_table();
    // Row 5 and column 3 give cell 5 * 32 + 3 = 163. The column is bounded separately because one
    // past 31 would land in the next row.
    const uint64_t at = uint64_t(row) * DAMAGE_COLUMNS + column;
    if (row >= uint32_t(DAMAGE_ROWS) || column >= uint32_t(DAMAGE_COLUMNS) || at >= game_table_size(table)) {
        once(&bad, "a damage table cell past the table", int(row * 100 + column));
        return 0;
    }
    return table[at];
}

// Steps 3-7 of the damage for an attacker P (a shot's owner), a victim and a row: the working
// damage, left in Battle.damage.
void work_out_damage(Fighter* owner, Fighter* victim, const uint8_t* row) {
    const FighterView* p = fv(owner);
    const FighterView* v = fv(victim);
    const uint8_t attack_class = row[HIT_CLASS];
    // The top bit of the damage byte is a flag, tested in hit_apply_damage, and is masked off
    // here. The table value times 100 is in the same unit as health, so 100 is the least damage a
    // hit keeps.
    int32_t d = damage_value(row[HIT_DAMAGE] & 0x7F, p->level) * 100;
    // Later hits of a combo are weakened, except for supers. In a custom combo 2000 at 3 hits
    // becomes 7 * 2000 / 10 = 1400; otherwise the loss begins at 6 hits, where 2400 becomes 23 *
    // 2400 / 24 = 2300. Long combos bring the factor to zero or below, and the floor of 100
    // catches that.
    if (attack_class != CLASS_SUPER && d != 0) {
        const int32_t n = v->combo_hits;
        if (p->custom_combo_time)
            d = (10 - n) * d / 10;
        else if (n >= 6)
            d = (29 - n) * d / 24;
        if (d < 100) d = 100;
    }
    if (v->counter_hit) d = percent(d, 120);
    switch (p->groove) {
    case 0:
        // The highest threshold is tested first, since a meter of 168 also passes the two lower
        // ones.
        if (p->meter >= 168)
            d = percent(d, 105);
        else if (p->meter >= 112)
            d = percent(d, 102);
        else if (p->meter >= 56)
            d = percent(d, 101);
        break;
    case 3:
        if (p->max_mode) d = percent(d, 115);
        break;
    case 4:
        if (p->max_mode) d = percent(d, 120);
        break;
    case 5:
        // The super bonus here does not depend on max mode, unlike the bonuses for classes 0 and
        // 1.
        if (attack_class == CLASS_SUPER)
            d = percent(d, 110);
        else if (p->max_mode && attack_class == 0)
            d = percent(d, 135);
        else if (p->max_mode && attack_class == 1)
            d = percent(d, 130);
        break;
    default:
        break;
    }
    // The value has to be stored before the scaling functions run, as they take their input from
    // the battle record.
    set_battle_damage(d);
    if (d == 0) return;
    if (v->groove == 5 && v->max_mode) {
        // The victim's max mode takes off an eighth: 2000 becomes 1750.
        d -= d / 8;
        if (d < 100) d = 100;
        set_battle_damage(d);
    }
    // The chip reduction runs last, so a guarded hit costs an eighth of the fully scaled damage.
    hit_scale_by_attacker(owner, victim);
    hit_scale_by_victim_health(victim);
    if (v->hit_reaction == GUARDED) hit_chip_damage(owner, victim);
}

// The kind is noted only for a human player, and not while rank_switch is set or in play mode 3.
void note_points_kind(Fighter* fighter, int32_t kind) {
    const FighterView* f = fv(fighter);
    if (f->computer || game_state_view()->rank_switch || game_state_view()->play_mode == 3) return;
    uint8_t* score = gmem_score_values();
    score[0] = 1;
    score[1] = uint8_t(kind);
}

// The display kind goes through note_points_kind, so the flow is asked to show none.
void add_points(Fighter* fighter, int32_t points) {
    if (fighters_hooks.flow_add_groove_points) fighters_hooks.flow_add_groove_points(fighter, points, -1);
}

// A cell of one of the points tables (i32 rows of columns), or 0 outside it.
int32_t points_cell(const uint8_t* table, uint32_t columns, uint32_t row, uint32_t column, int* logged) {
    // Cells are four bytes: with 3 columns, row 3 and column 1 lie at (3 * 3 + 1) * 4 = 40. The
    // row is bounded only through the table's size, but the column needs its own test or it would
    // read from the next row.
    const uint64_t at = (uint64_t(row) * columns + column) * 4;
    if (column >= columns || at + 4 > game_table_size(table)) {
        once(logged, "a points table cell past the table", int(row * 10 + column));
        return 0;
    }
    int32_t v;
    memcpy(&v, table + at, 4);
    return v;
}

} // namespace

void hit_scale_by_attacker(Fighter* attacker, Fighter* victim) {
    const FighterView* a = fv(attacker);
    const FighterView* v = fv(victim);
    int32_t d = battle_damage();
    // Value 1 and others not listed leave the damage as it is. Two fighters both at 3 get 130 and
    // then 80 percent, so 1000 becomes 1040.
    switch (a->current_ratio_extra) {
    case 0:
        d = percent(d, 82);
        break;
    case 2:
        d = percent(d, 117);
        break;
    case 3:
        d = percent(d, 130);
        if (v->current_ratio_extra == 3) d = percent(d, 80);
        break;
    default:
        break;
    }
    if (v->character == 8 && v->mask_worn == 0) d = percent(d, 125);
    if (a->character == 8 && a->mask_worn == 0) d = percent(d, 105);
    if ((a->character == 45 || a->character == 46) && a->computer) d = percent(d, 150);
    // The 15 percent test comes first because such a fighter also passes the 30 percent one. With
    // a maximum of 14400 the limits are 2160 and 4320.
    if (a->health <= a->max_health * 15 / 100)
        d = percent(d, 110);
    else if (a->health <= a->max_health * 30 / 100)
        d = percent(d, 105);
    switch (game_state_view()->damage_level_setting) {
    case 0:
        d = percent(d, 80);
        break;
    case 2:
        d = percent(d, 120);
        break;
    case 3:
        d = percent(d, 140);
        break;
    default:
        break;
    }
    // This comes on top of the per-hit loss that work_out_damage already applied to custom combos.
    if (a->custom_combo_time) d = percent(d, 80);
    if (a->character == 8) d = percent(d, 95);
    // A zero stays zero here; the floor lifts only real damage.
    set_battle_damage(at_least_100(d));
}

// A victim low on health takes less: 75 percent at 15 percent of the maximum or below, 90 percent
// up to 30 percent.
void hit_scale_by_victim_health(Fighter* victim) {
    const FighterView* v = fv(victim);
    int32_t d = battle_damage();
    if (v->health <= v->max_health * 15 / 100)
        d = percent(d, 75);
    else if (v->health <= v->max_health * 30 / 100)
        d = percent(d, 90);
    set_battle_damage(at_least_100(d));
}

void hit_chip_damage(Fighter* attacker, Fighter* victim) {
    const FighterView* a = fv(attacker);
    // With a throw role set the attacker's damage is left whole, guard or not.
    if (a->throw_role) return;
    const uint8_t* row = static_cast<const uint8_t*>(fv(victim)->hit);
    int32_t d = battle_damage();
    if (!row || row[HIT_CHIP] == 0)
        d = 0;
    else if (d != 0) {
        // 4000 becomes 500, while 500 would become 62 and is raised to 100.
        d /= 8;
        if (d < 100) d = 100;
    }
    set_battle_damage(d);
}

void hit_apply_damage(Fighter* attacker, Fighter* victim) {
    GameStateView* g = game_state_view();
    BattleView* b = battle_view();
    FighterView* v = fv(victim);
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    // A victim already below zero takes no more damage, so the knock-out below can't start again
    // for the same fighter.
    if (!row || g->controls_frozen || g->not_fighting || g->logic_paused || v->health < 0) return;
    const int side = side_of(victim);
    b->last_damage[side] = 0;
    b->damage_mark = 1;
    set_battle_damage(0);
    Fighter* owner = hit_owner(attacker);
    work_out_damage(owner, victim, row);
    const int32_t d = battle_damage();
    b->last_damage[side] = uint16_t(int16_t(d));
    // In demo play and at life setting 3 the damage is still recorded and added to the combo, but
    // health doesn't move.
    if (!demo_play() && g->life_setting[side] != 3) v->health = int16_t(v->health - d);
    int32_t combo = int32_t(int16_t(b->combo_damage[side])) + d;
    // The total is kept in 16 bits and read back as signed, so it is held at 32767 instead of
    // turning negative.
    if (combo > 0x7FFF) combo = 0x7FFF;
    b->combo_damage[side] = uint16_t(int16_t(combo));
    if (combo > v->max_health / 4 && g->crowd_timer == 0) hit_crowd_sound(CROWD_COMBO_DAMAGE);
    const uint8_t life = g->life_setting[side];
    // Health 0 is still alive and below zero is knocked out. These cases stop the victim at 0: the
    // damage byte's top bit, the no_knockouts switch, life settings 1 to 3, and class 3.
    if (v->health < 0 && ((row[HIT_DAMAGE] & 0x80) || g->no_knockouts || (life >= 1 && life <= 3) ||
                          row[HIT_CLASS] == CLASS_NO_KNOCKOUT))
        v->health = 0;
    if (v->health < 0 && v->throw_role == 0) {
        // Overkill is discarded: health 300 less 1000 ends at -1, not -700.
        v->health = -1;
        v->health_shown = -1;
        v->guard_crushed = 0;
        fighter_set_levels(victim, 1, 1, 0, 0);
        // hit_react counts the guarded hit and then reaches hit_knockout itself, on seeing the
        // negative health.
        if (v->hit_reaction == GUARDED)
            hit_react(attacker, victim);
        else
            hit_knockout(victim);
    }
}

// The answer comes from the same calculation as a real hit, without touching health. It overwrites
// the working damage in the battle record, so a caller must not expect an earlier value to
// survive.
int hit_would_knock_out(Fighter* attacker, uint32_t index) {
    const uint8_t* row = hit_data_row(attacker, index);
    Fighter* victim = fighter_other(attacker);
    if (!row || (row[HIT_DAMAGE] & 0x80) || demo_play()) return 0;
    const uint8_t life = game_state_view()->life_setting[side_of(attacker)];
    if (life >= 1 && life <= 3) return 0;
    set_battle_damage(0);
    // The scalings read the victim's row: the asked row stands in for it while they run.
    FighterView* v = fv(victim);
    void* kept = v->hit;
    v->hit = const_cast<uint8_t*>(row);
    work_out_damage(attacker, victim, row);
    v->hit = kept;
    // Damage equal to the health would leave 0, which is alive, so the comparison is strict: 500
    // against 500 is no knock-out.
    return v->health < battle_damage();
}

void hit_crowd_sound(int32_t n) {
    // The timer starts even when the sound is then suppressed, so a silenced call still holds back
    // the next ones.
    game_state_view()->crowd_timer = CROWD_SPACING;
    if (demo_play() || knockout_running() || computer_fighter_silences_crowd()) return;
    gsnd_common_sound(n, CROWD_PAN);
}

void hit_count_combo_hit(Fighter* attacker, Fighter* victim) {
    FighterView* v = fv(victim);
    // At 100 hits the function stops entirely, so the count, the best combo and the crowd stay as
    // they are.
    if (v->combo_hits == COMBO_HITS_MAX) return;
    BattleView* b = battle_view();
    // The damage total restarts with a new combo, or when the victim's last reaction was a guard.
    // This must precede the increment, which would hide a count of 0.
    if (v->combo_hits == 0 || v->hit_reaction == GUARDED) b->combo_damage[side_of(victim)] = 0;
    ++v->combo_hits;
    matchobj_rank_touch();
    FighterView* a = fv(hit_owner(attacker));
    if (a->best_combo < v->combo_hits) a->best_combo = v->combo_hits;
    const GameStateView* g = game_state_view();
    // The crowd answers from the fifth hit on, and only after frame 300.
    if (v->combo_hits > 4 && g->crowd_timer == 0 && g->match_frames_capped > 300)
        hit_crowd_sound(CROWD_LONG_COMBO);
}

void hit_mark_shot_contact(Fighter* attacker, Fighter* victim) {
    if (!hit_is_shot(attacker)) return;
    FighterView* v = fv(victim);
    FighterView* owner = fv(hit_owner(attacker));
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    // The owner gets a positive mark, 1 or 2 for a super, and the victim the matching negative
    // one, -1 or -2. hit_process later turns the owner's mark negative if the hit was guarded.
    v->contact_mark = 1;
    if (row && row[HIT_CLASS] == CLASS_SUPER) {
        owner->contact = 2;
        v->contact = int8_t(0xFE);
    } else {
        owner->contact = 1;
        v->contact = int8_t(0xFF);
    }
}

void hit_set_facing(Fighter* attacker, Fighter* victim) {
    FighterView* a = fv(attacker);
    FighterView* v = fv(victim);
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    if (!row) return;
    // Read as signed, so a byte of 255 is -1 and selects facing by position.
    int32_t h = int8_t(row[HIT_FACING]);
    if (h == 4) {
        // A shot has no distance of its own: its owner's stands for it.
        if (fv(hit_owner(attacker))->distance > 24) v->air_hit_animation = 5;
        h = -1;
    }
    // Value 3 and the negative values compare positions in opposite directions: an attacker at 100
    // and a victim at 160 give 0 for 3 and 1 for -1. Values between take the attacker's facing,
    // and 1 flips it.
    if (h == 3)
        v->hit_facing = a->x >= v->x;
    else if (h >= 0)
        v->hit_facing = uint8_t(a->faces_right ^ h);
    else
        v->hit_facing = v->x >= a->x;
}

void hit_process(Fighter* attacker, Fighter* victim) {
    static int bad_freeze;
    BattleView* b = battle_view();
    FighterView* a = fv(attacker);
    FighterView* v = fv(victim);
    b->hit_guarded = 0;
    // The outcome must be decided first: it can set hit_guarded, and everything down to the meter
    // is skipped then.
    hit_decide_outcome(attacker, victim);
    const int current_rules = (port_rules & RULE_CURRENT_METER) != 0;
    FighterMeterGains gains = {};
    // The gains are worked out before the damage is applied and handed over at the end, so the
    // calculation sees the victim as it was before this hit lost it health.
    if (current_rules) fighter_meter_hit_gains(victim, &gains);
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    if (!b->hit_guarded && row) {
        hit_apply_damage(attacker, victim);
        // Read after the damage on purpose of order: a guarded hit that knocks out has had its
        // reaction replaced by then, and shows the sparks and sound of a clean hit.
        const int guarded = v->hit_reaction == GUARDED;
        const int8_t freeze_row = int8_t(row[HIT_FREEZE_ROW]);
        int32_t first = 0, second = 0;
        if (freeze_row >= 0) {
            const uint8_t* table = game_table_hit_freeze_table();
            // A row holds four bytes: attacker and victim freeze for a hit, then the same pair for
            // a guard. Row 5 when guarded reads bytes 22 and 23. A negative row means no freeze.
            const uint64_t at = uint64_t(freeze_row) * 4;
            if (int32_t(freeze_row) < FREEZE_ROWS && at + 4 <= game_table_size(table)) {
                first = table[at + (guarded ? 2 : 0)];
                second = table[at + (guarded ? 3 : 1)];
                // A guard crush freezes both sides for at least 16, unless the custom combo below
                // halves it to 8.
                if (v->guard_crushed) {
                    if (first < 16) first = 16;
                    if (second < 16) second = 16;
                }
            } else {
                once(&bad_freeze, "a freeze row past the table", freeze_row);
            }
        }
        if (a->custom_combo_time) {
            first /= 2;
            second /= 2;
        }
        a->hit_freeze = uint8_t(first);
        v->hit_freeze = uint8_t(second);
        hit_mark_shot_contact(attacker, victim);
        hit_set_facing(attacker, victim);
        const uint16_t* d = v->contact_distance;
        // The nearest of the three contacts is used, and a tie goes to the later one: distances 5,
        // 5 and 9 choose contact 1.
        const int k = d[0] < d[1] && d[0] < d[2] ? 0 : d[1] < d[2] ? 1 : 2;
        uint16_t c[4];
        memcpy(c, reinterpret_cast<uint8_t*>(v->contacts) + 8 * k, 8);
        const uint16_t words[4] = {c[0], c[2], c[1], c[3]}; // attack x, hurt x, attack y, hurt y
        memcpy(v->box_test, words, 8);
        // The point lies halfway between the two boxes' points, measured from the hurt box: 100
        // and 131 give 100 + 31 / 2 = 115.
        v->contact_point_x = uint16_t(int16_t(c[2]) + (int16_t(c[0]) - int16_t(c[2])) / 2);
        v->contact_point_y = uint16_t(int16_t(c[3]) + (int16_t(c[1]) - int16_t(c[3])) / 2);
        const int8_t shake = int8_t(row[HIT_SHAKE]);
        if (shake >= 0) stage_shake(uint8_t(shake));
        const int8_t spark = int8_t(row[HIT_SPARK]);
        if (!guarded) {
            if (spark >= 0) effect_hit_sparks(victim);
            if (row[HIT_SOUND] != 255) gsnd_hit_sound_by_kind(victim, row[HIT_SOUND]);
        } else if (v->guard_crushed) {
            effect_guard_crush_pieces(victim);
        } else {
            if (spark >= 0) effect_guard_hit_pieces(victim);
            gsnd_own54_guard_sounds(victim);
        }
        ++v->impacts;
        if (guarded) {
            // This follows hit_mark_shot_contact, which has just stored a positive mark in the
            // shot's owner, and replaces it with the guarded one.
            a->connected = 0xFF;
            if (hit_is_shot(attacker))
                fv(hit_owner(attacker))->contact = int8_t(row[HIT_CLASS] == CLASS_SUPER ? 0xFE : 0xFF);
        }
    }
    if (current_rules)
        fighter_meter_apply_gains(victim, &gains);
    else
        fighter_meter_on_hit(victim);
}

void hit_award_points(Fighter* attacker, Fighter* victim, const uint8_t* record) {
    static int bad;
    FighterView* v = fv(victim);
    if (v->no_hit_effects) return;
    Fighter* owner = hit_owner(attacker);
    FighterView* a = fv(owner);
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    const uint8_t attack_class = row ? row[HIT_CLASS] : 0;
    const uint8_t strength = a->attack_strength;
    // A copy is worked on because the guard crush case rewrites the bytes, and the caller's record
    // must stay as it was.
    uint8_t rec[6];
    memcpy(rec, record, 6);
    if (v->health >= 0) {
        // Strengths 0 to 2 use rows 0 to 2, classes 1 and 3 row 3, supers rows 4, 5 and 7, and a
        // custom combo row 6 whatever the class.
        uint32_t r;
        if (a->custom_combo_time)
            r = 6;
        else if (attack_class == CLASS_SUPER)
            r = strength == 1 ? 5 : strength == 2 ? 7 : 4;
        else if (attack_class == 1 || attack_class == 3)
            r = 3;
        else
            r = strength <= 2 ? strength : 0;
        uint32_t column;
        int32_t kind;
        if (v->guard_crush_time || v->guard_crushed) {
            for (int i = 0; i < 3; ++i)
                rec[i] = v->state[1 + i];
            rec[3] = rec[4] = rec[5] = 0;
            column = 1;
            kind = 1;
        } else if ((rec[5] || rec[1] == 13 || rec[1] == 18 || (rec[0] == 0 && rec[1] == 6)) &&
                   v->state[1] != 3) {
            // Column 0 needs one of the listed record values and a victim whose state is not 3
            // now.
            column = 0;
            kind = 2;
        } else if (rec[4]) {
            // Byte 4 is the victim's own attack byte, stored by hit_resolve_frame while it was
            // still free to act, so column 2 goes to a hit on a victim who was attacking.
            column = 2;
            kind = 0;
        } else {
            column = 1;
            kind = 1;
        }
        add_points(owner, points_cell(game_table_hit_points_table(), 3, r, column, &bad));
        note_points_kind(owner, kind);
    } else if (v->knockout_stage == 1) {
        // Moving the stage from 1 to 2 makes the knock-out points a single award, since this
        // branch requires stage 1.
        v->knockout_stage = 2;
        uint32_t r;
        if (a->custom_combo_time)
            r = 4;
        else if (attack_class == CLASS_SUPER)
            r = strength == 1 ? 3 : strength == 2 ? 5 : 2;
        else if (attack_class == 1 || attack_class == 3)
            r = 1;
        else
            r = 0;
        uint32_t column = 0;
        if (rec[1] == 8)
            column = rec[4] ? 5 : 4;
        else if (rec[1] == 7)
            column = 2;
        else if (rec[1] == 5 || (rec[1] == 3 && rec[2] == 3))
            column = 1;
        const int32_t c = points_cell(game_table_knockout_points_table(), 6, r, column, &bad);
        GameStateView* g = game_state_view();
        g->finish_effect = 0;
        // When the computer wins, the points are taken from the loser. A human winner has them set
        // as finish points instead.
        if (a->health >= 0 && a->computer)
            v->groove_points -= c;
        else if (a->health >= 0)
            matchobj_set_finish_points(owner, c);
        // Later assignments win: class 3 counts as 1, a custom combo turns the kind into 4, and
        // more than 50000 points turn it into 5.
        a->finish_kind = attack_class == CLASS_NO_KNOCKOUT ? 1 : attack_class;
        if (attack_class == CLASS_SUPER) g->finish_effect = uint8_t(a->tavrik_style_meter + 2);
        if (a->custom_combo_time) {
            a->finish_kind = 4;
            g->finish_effect = uint8_t(a->tavrik_style_meter + 2);
        }
        if (c > 50000) {
            a->finish_kind = 5;
            g->finish_effect = 1;
        }
        const uint16_t move = a->move_number;
        // This runs last and replaces the finish effect chosen above, but leaves the finish kind
        // alone.
        if (((a->character == 13 && move == 11) || (a->character == 45 && move == 11) ||
             (a->character == 15 && move == 7) || (a->character == 46 && move == 12)) &&
            a->state[2] == 8 && a->state[3] == 6)
            g->finish_effect = 4;
    }
    const uint8_t vr1 = v->state[1];
    // From here on the victim earns points for taking the hit, and only in states 1 and 3.
    if (vr1 != 1 && vr1 != 3) return;
    if (a->state[1] == 2 && !(v->special_move_flag && v->combo_hits == 1)) return;
    // The rows differ from those of the hit points table: a custom combo shares row 5 with a
    // strength 1 super, and a strength 2 super has row 6.
    uint32_t r;
    if (a->custom_combo_time)
        r = 5;
    else if (attack_class == CLASS_SUPER)
        r = strength == 1 ? 5 : strength == 2 ? 6 : 4;
    else if (attack_class == 1 || attack_class == 3)
        r = 3;
    else
        r = strength <= 2 ? strength : 0;
    uint32_t column = 0;
    int32_t kind = 2;
    if (v->hit_reaction == GUARDED && vr1 != 3 && v->health >= 0 && !v->guard_crushed) {
        // Guarding with back held for more than 8 gives column 1 and kind 1; a later press, 8 or
        // less, gives column 2 and kind 0.
        const uint8_t back = reinterpret_cast<uint8_t*>(&battle_view()->back_held_time)[side_of(victim)];
        column = back > 8 ? 1 : 2;
        kind = back > 8 ? 1 : 0;
    }
    add_points(victim, points_cell(game_table_taken_points_table(), 3, r, column, &bad));
    note_points_kind(victim, kind);
}

void hit_resolve_shots(void) {
    Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
    for (uint32_t i = 0; shot && i < SHOT_COUNT; ++i) {
        Fighter* s = reinterpret_cast<Fighter*>(shot);
        FighterView* sv = fv(s);
        // The link is read before the shot is processed, so the walk doesn't depend on what the
        // hit does to it. The counter ends the loop even if the links formed a ring.
        shot = reinterpret_cast<Shot*>(sv->next);
        if (!sv->active || sv->collides != 1 || sv->attack_spent || sv->state[0] != 1) continue;
        Fighter* target = fighter_of_side(sv->owner_side == 0 ? 1 : 0);
        if (!hit_can_be_hit(target) || hit_frame_byte(s, HIT_FRAME_ATTACK) == 0) continue;
        // Cleared so that the check after the test sees only touches made by this shot now.
        sv->boxes_touched = 0;
        hit_test_attack(s, target);
        if (!sv->boxes_touched) continue;
        hit_process(s, target);
        const int target_side = side_of(target);
        uint8_t record[6];
        for (int b = 0; b < 6; ++b)
            record[b] = *record_byte(target_side, b);
        hit_award_points(fighter_other(target), target, record);
        // The value becomes 2, and the test for exactly 1 at the top then skips the shot until it
        // is set back.
        ++sv->collides;
        const FighterView* t = fv(target);
        // A shot that goes on is marked spent and remembers how it connected: 0xFF for a guard or
        // a parry award of 0xFF, 0xFE for an award of 1, otherwise 1.
        if (sv->goes_on) {
            sv->connected = t->hit_reaction == GUARDED        ? 0xFF
                            : t->parry_award == 1             ? 0xFE
                            : uint8_t(t->parry_award) == 0xFF ? 0xFF
                                                              : 1;
            sv->attack_spent = 1;
        } else {
            // Health serves as the number of further hits: at 0 the first hit brings -1 and ends
            // the shot with state 2, at 1 it survives one.
            sv->health = int16_t(sv->health - 1);
            sv->state[0] = 1;
            sv->state[1] = 1;
            if (sv->health < 0) {
                sv->state[0] = 2;
                sv->state[1] = 0;
            }
        }
    }
}

void hit_resolve_frame(void) {
    GameStateView* g = game_state_view();
    BattleView* b = battle_view();
    Fighter* p[2] = {fighter_of_side(0), fighter_of_side(1)};
    uint8_t* dummy = reinterpret_cast<uint8_t*>(&b->dummy_guard_time);
    for (Fighter* fighter : p) {
        FighterView* f = fv(fighter);
        // Last frame's hit must be gone before the tests, because a non-null row is what marks a
        // fighter as struck further down.
        f->hit = nullptr;
        f->hit_by = nullptr;
        f->counter_hit = 0;
        f->contact_mark = 0;
        f->no_hit_effects = 0;
    }
    for (int side = 0; side < 2; ++side)
        if (g->guard_mode[side] == 0) dummy[side] = 0;
    // During either fighter's super flash no hits are tested and the dummy's guard time stands
    // still, but the crowd timer below goes on.
    if (!fv(p[0])->super_flash && !fv(p[1])->super_flash) {
        for (int side = 0; side < 2; ++side) {
            // Mode 2 refills to 2 before the decrement, so the time stands at 1 each frame and
            // doesn't run out; in mode 1 it counts down to 0.
            if (g->guard_mode[side] == 2) dummy[side] = 2;
            if (dummy[side]) --dummy[side];
        }
        reset_contacts(p[0]);
        reset_contacts(p[1]);
        hit_clash_shots();
        // The shot clash test may leave contacts behind, and these would compete with the
        // fighters' own for the nearest.
        reset_contacts(p[0]);
        reset_contacts(p[1]);
        // Both directions are tested before either is processed, so two attacks that meet in one
        // frame can both land.
        hit_test_attack(p[0], p[1]);
        hit_test_attack(p[1], p[0]);
        for (int side = 0; side < 2; ++side) {
            const FighterView* f = fv(p[side]);
            // In states 1 and 3 the old record is kept, so hit_award_points can still see what the
            // fighter was doing before it was struck.
            if (f->state[1] == 1 || f->state[1] == 3) continue;
            *record_byte(side, 0) = f->state[1];
            *record_byte(side, 1) = f->state[2];
            *record_byte(side, 2) = f->state[3];
            *record_byte(side, 3) = f->attack_strength;
            *record_byte(side, 4) = hit_frame_byte(p[side], HIT_FRAME_ATTACK);
        }
        if (fv(p[0])->collides == 1 && fv(p[1])->collides == 1) {
            // Both flags are taken before any processing, so the first hit's effects can't cancel
            // or add the second.
            const int hit0 = fv(p[0])->hit != nullptr, hit1 = fv(p[1])->hit != nullptr;
            uint8_t rec0[6], rec1[6];
            if (hit1) hit_process(p[0], p[1]);
            if (hit0) hit_process(p[1], p[0]);
            // The records are copied after both hits are processed and before any points are
            // given, so neither award can alter what the other reads.
            for (int i = 0; i < 6; ++i) {
                rec0[i] = *record_byte(0, i);
                rec1[i] = *record_byte(1, i);
            }
            if (hit1) hit_award_points(p[0], p[1], rec1);
            if (hit0) hit_award_points(p[1], p[0], rec0);
        }
        reset_contacts(p[0]);
        reset_contacts(p[1]);
        hit_resolve_shots();
    }
    if (g->crowd_timer) {
        --g->crowd_timer;
        // While the timer runs, the check for a fight without a hit is passed over, even on frame
        // 300.
        return;
    }
    // The test is for exactly frame 300, so the crowd has a single chance to complain; hit_react
    // sets first_hit and thereby cancels it.
    if (g->match_frames_capped == 300 && g->first_hit == 0) {
        g->crowd_timer = CROWD_SPACING;
        if (!demo_play() && !knockout_running() && !computer_fighter_silences_crowd())
            gsnd_common_sound(CROWD_NO_HIT, CROWD_PAN);
    }
}
