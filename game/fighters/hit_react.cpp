// The reaction to a hit: the first hit and the combo, the counter hit, stun points and the
// dizzy, the reaction number from the three reaction tables (ground, air or dizzied,
// knock-out) by the hit row's reaction byte, the finish slow motion and the victim's voice.
// The victim's reaction state plays the number on its own next update.
#include "game/effects/matchobj.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"

namespace {

enum : int32_t {
    REACTIONS = 50,
    CLASS_SUPER = 2,
    GUARDED = 0xFF,
    CROWD_SPECIAL = 141,
    REACTION_JUGGLE = 12,
    REACTION_KNOCKED = 13,
    REACTION_CRUMPLE = 34,
};

// The row is null until an attack lands, because hit_resolve_frame clears hit for both fighters
// each frame; callers test it before reading.
const uint8_t* row_of(const Fighter* victim) {
    return static_cast<const uint8_t*>(fv(victim)->hit);
}

// The fighter whose attack touched the victim (a shot's owner), or the victim's opponent.
Fighter* attacker_of(Fighter* victim) {
    Fighter* by = static_cast<Fighter*>(fv(victim)->hit_by);
    return by ? hit_owner(by) : fighter_other(victim);
}

// Without a row the class reads as 0, so such a victim is handled as if by a class 0 attack.
uint8_t attack_class(const Fighter* victim) {
    const uint8_t* row = row_of(victim);
    return row ? row[HIT_CLASS] : 0;
}

// reaction_extra outlives this call: hit_react picks the victim's voice by it, and routine C reads
// it as left by an earlier hit.
void knocked(FighterView* v, uint8_t reaction) {
    v->reaction_extra = 1;
    v->hit_reaction = reaction;
}

// The reaction routines, by their letters in the tables below.
void routine(char letter, Fighter* victim, uint8_t r) {
    FighterView* v = fv(victim);
    switch (letter) {
    case 'A': {
        // Ground bytes 0 to 2 keep their value and byte 38, which also runs A, becomes 2. The base
        // is 9 when crouching, 3 when contact 0 is nearer than contact 1, otherwise 6. Byte 1 on a
        // standing victim with distances 40 and 70 gives 1 + 3 = 4.
        const uint8_t s = r == 0 ? 0 : r == 1 ? 1 : 2;
        const uint8_t place = v->crouching ? 9 : v->contact_distance[0] < v->contact_distance[1] ? 3 : 6;
        v->hit_reaction = uint8_t(s + place);
        hit_adjust_stun_class(victim);
        break;
    }
    case 'B':
        // A crouching victim has 3 to 8 folded onto 9 to 11: byte 7 gives (7 - 3) % 3 + 9 = 10.
        // Bytes 9 to 11 pass through unchanged.
        v->hit_reaction = v->crouching && r < 9 ? uint8_t((r - 3) % 3 + 9) : r;
        hit_adjust_stun_class(victim);
        break;
    case 'C':
        // During the attacker's custom combo the flag from the previous hit is kept, so a victim
        // already knocked gets 13 again and not the juggle reaction 12.
        if (!fv(attacker_of(victim))->custom_combo_time) v->reaction_extra = 0;
        if (v->dizzied || attack_class(victim) != 0 || v->health < 0 || v->reaction_extra)
            knocked(v, REACTION_KNOCKED);
        else
            v->hit_reaction = REACTION_JUGGLE;
        break;
    case 'D':
        knocked(v, REACTION_KNOCKED);
        break;
    case 'E':
        knocked(v, r);
        break;
    case 'F':
        v->hit_reaction = r;
        break;
    case 'G':
        v->crouching = 0;
        v->juggle_reset_mark = 1;
        v->invulnerable_time = 2;
        v->juggle_count = 0;
        v->hit_reaction = r;
        break;
    case 'H':
        v->crouching = 0;
        v->hit_reaction = 5;
        break;
    case 'I':
        v->crouching = 0;
        v->hit_reaction = 8;
        break;
    case 'J':
        v->crouching = 0;
        v->hit_reaction = 49;
        break;
    case 'K':
        gsnd_common56_57(victim);
        knocked(v, 26);
        break;
    case 'L':
        knocked(v, 21);
        break;
    case 'M':
        knocked(v, 24);
        break;
    case 'N':
        knocked(v, 27);
        break;
    case 'O':
        knocked(v, 42);
        break;
    // The victim is taken out of the air and set on the floor here, because both letters are also
    // reached from the air and knock-out tables.
    case 'P':
    case 'Q':
        v->hit_reaction = letter == 'P' ? 30 : 32;
        v->airborne = 0;
        v->reaction_extra = 1;
        fighter_snap_to_floor(victim);
        break;
    case 'R':
        v->hit_reaction = 33;
        v->stun_class = 0;
        v->invulnerable = 1;
        break;
    case 'S':
        v->airborne = 0;
        v->crouching = 0;
        v->reaction_extra = 0;
        fighter_snap_to_floor(victim);
        v->hit_reaction = 8;
        break;
    default:
        break;
    }
}

// The three tables of 50 routines by the reaction byte.
const char ground_reactions[] = "AAABBBBBBBBBCDEEHIEFFLFFMEKEEEPEQRRFFGAFFFOEEEEESJ";
// The position in the string is the reaction byte, so the strings must stay aligned. Byte 7 runs B
// on the ground, C in the air and D on a knock-out.
const char air_reactions[] = "CCCCCCCCCCCCCDEDDDELLLMMMEKNEDPEQDDNNGDFOOOEEEEESK";
const char knockout_reactions[] = "DDDDDDDDDDDDDDDDDDELLLMMMEKNEEPEQDDNNMDDOOOEEEEEDJ";
// The extra one is the string's terminating zero.
static_assert(sizeof ground_reactions == REACTIONS + 1 && sizeof air_reactions == REACTIONS + 1 &&
                  sizeof knockout_reactions == REACTIONS + 1,
              "fifty routines a table");

// With no row, or a byte outside the table, hit_reaction keeps whatever the caller left in it.
void dispatch(const char* table, Fighter* victim, int* logged, const char* name) {
    const uint8_t* row = row_of(victim);
    if (!row) return;
    // Read as signed, bytes from 128 up become negative and are refused by the same range test.
    const int8_t r = int8_t(row[HIT_REACTION]);
    if (r < 0 || r >= REACTIONS) {
        once(logged, name, r);
        return;
    }
    routine(table[r], victim, uint8_t(r));
}

// Without the hook the mode is 0, which gives hit_add_stun its normal counting.
int training_stun_mode_of(int side) {
    return fighters_hooks.training_stun_setting ? fighters_hooks.training_stun_setting(side) : 0;
}

// The tests run in order and the first that matches decides. States 1 and 3 refuse the counter hit
// before the setting is looked at, so even setting 1 can't force it there. Setting 2 gives it on
// an even random draw.
int counter_hit(Fighter* victim) {
    FighterView* v = fv(victim);
    const uint8_t* move = static_cast<const uint8_t*>(v->move);
    if (v->attacking && move && gmem_holds_data(move, 4) && int8_t(move[3]) >= 0) return 1;
    if (v->state_when_hit[0] == 0 && v->state_when_hit[1] == 16) return 1;
    if (v->state_when_hit[0] == 1 || v->state_when_hit[0] == 3) return 0;
    const uint8_t setting = game_state_view()->counter_hit_setting[fighter_side_of(victim)];
    if (setting == 1) return 1;
    return setting == 2 && (matchobj_random() & 1) == 0;
}

} // namespace

void hit_dispatch_reaction(Fighter* victim, int air) {
    static int bad_ground, bad_air;
    if (air)
        dispatch(air_reactions, victim, &bad_air, "an air reaction byte past its table");
    else
        dispatch(ground_reactions, victim, &bad_ground, "a ground reaction byte past its table");
}

void hit_dispatch_knockout_reaction(Fighter* victim) {
    static int bad;
    dispatch(knockout_reactions, victim, &bad, "a knock-out reaction byte past its table");
}

// A class above 2 has already been adjusted and is left alone, so a second call changes nothing.
// Class 1 from a grounded attacker on a counter hit becomes 35. An airborne attacker gives 32 at
// strength 0, which the counter hit no longer raises, and otherwise 0, which it raises to 34.
void hit_adjust_stun_class(Fighter* victim) {
    FighterView* v = fv(victim);
    if (v->stun_class > 2 || attack_class(victim) != 0) return;
    const FighterView* a = fv(attacker_of(victim));
    if (a->airborne) v->stun_class = a->attack_strength == 0 ? 32 : 0;
    if (v->counter_hit && v->stun_class < 3) v->stun_class = uint8_t(v->stun_class + 34);
}

void hit_add_stun(Fighter* victim) {
    FighterView* v = fv(victim);
    const uint8_t* row = row_of(victim);
    if (!row) return;
    const int mode = training_stun_mode_of(fighter_side_of(victim));
    // 255 means no stun at all, while 0 means the points are taken from the damage byte below, for
    // classes 0 and 1 without its top bit.
    const uint8_t points = row[HIT_STUN_POINTS];
    if (points == 255 || v->health < 0) return;
    int32_t p = points;
    if (points == 0) {
        const uint8_t damage = row[HIT_DAMAGE];
        p = !(damage & 0x80) && row[HIT_CLASS] <= 1 ? damage & 0x7F : 0;
    }
    // Whole-number division drops the fraction: 17 points become 204 / 10 = 20.
    if (v->counter_hit) p = (p * 12 / 10) & 0x1FF;
    // The shot itself is kept here for the no-stun and chained tests; its owner is asked about the
    // custom combo.
    Fighter* by = static_cast<Fighter*>(v->hit_by);
    if (!by) by = fighter_other(victim);
    if (fv(hit_owner(by))->custom_combo_time || gmem_no_stun(by) || gmem_chained(by) || v->dizzied_in_combo)
        return;
    // Mode 2 fills the gauge up to the limit and stops there without a dizzy: 55 + 10 against a
    // limit of 60 leaves 60.
    if (mode == 2) {
        const int32_t sum = v->stun_points + p;
        v->stun_points = uint8_t(sum < v->stun_limit ? sum : v->stun_limit);
        return;
    }
    // Starting one below the limit lets a single point cause the dizzy: 59 + 1 reaches 60. A limit
    // of 0 is skipped because subtracting one would wrap to 255.
    if (mode == 1 && v->stun_limit != 0) v->stun_points = uint8_t(v->stun_limit - 1);
    v->stun_points = uint8_t(v->stun_points + p);
    if (v->stun_points < v->stun_limit) return;
    v->dizzied = 1;
    const uint8_t old = v->stun_limit;
    // Each dizzy makes the next one harder by 3, so 60 becomes 63. From 147 the limit goes to 150
    // and then stays there.
    v->stun_limit = old >= 148 && old <= 252 ? 150 : uint8_t(old + 3);
    v->stun_timer = 0;
    v->stun_points = 0;
    v->no_throw_escape = 1;
    v->no_safe_fall = 1;
    // While this mark stands, the test above refuses further stun, so one combo can't dizzy twice.
    v->dizzied_in_combo = 1;
}

// Kinds other than 0 and 1 leave the slow motion counters as they are. The kind is handed back
// unchanged.
int32_t hit_finish_slow_motion(Fighter* victim, int32_t kind) {
    GameStateView* g = game_state_view();
    if (kind == 1) {
        g->slow_frames = 20;
        g->slow_countdown = 3;
        g->slow_every = 3;
    } else if (kind == 0) {
        g->slow_frames = 30;
        g->slow_every = 5;
        g->slow_countdown = fv(victim)->guarded ? 5 : 60;
    }
    return kind;
}

int hit_state_is_jump(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const uint8_t r3 = f->state_when_hit[2];
    return f->state_when_hit[0] == 0 && f->state_when_hit[1] == 3 && f->jump_kind != 0xFF &&
           (r3 == 1 || (r3 >= 4 && r3 <= 6));
}

void hit_react(Fighter* attacker, Fighter* victim) {
    FighterView* v = fv(victim);
    Fighter* owner = hit_owner(attacker);
    FighterView* p = fv(owner);
    GameStateView* g = game_state_view();
    const uint8_t* row = row_of(victim);
    if (!row) return;
    if (g->first_hit == 0) {
        // Stored as side plus one so that 0 can mean no hit yet; the side is the victim's.
        g->first_hit = uint8_t(v->owner_side + 1);
        if (p->computer) ++fv(fighter_other(owner))->computer_first_hits;
    }
    hit_count_combo_hit(attacker, victim);
    v->special_move_flag = 1;
    v->reversal_window = 0;
    // This must come before hit_add_stun and the dispatch, since both the stun points and the stun
    // class read counter_hit.
    if (counter_hit(victim)) {
        v->counter_hit = 1;
        v->counter_hit_display = 1;
    }
    hit_add_stun(victim);
    // A guarded hit that takes the last health arrives from hit_apply_damage with health at -1. It
    // is still counted in the combo, hit_add_stun adds nothing, and the knock-out takes over here.
    if (v->health < 0) {
        hit_knockout(victim);
        return;
    }
    if (g->match_frames_capped < 300 && g->crowd_timer == 0 && (row[HIT_CLASS] != 0 || p->custom_combo_time))
        hit_crowd_sound(CROWD_SPECIAL);
    v->no_safe_fall = row[HIT_NO_SAFE_FALL];
    if (row[HIT_FINISH]) hit_finish_slow_motion(victim, row[HIT_FINISH]);
    if (row[HIT_CLASS] == CLASS_SUPER) v->no_safe_fall = 1;
    // A dizzied victim uses the air table even while standing; hit_add_stun may have set dizzied
    // on this very hit, so it has to run first.
    hit_dispatch_reaction(victim, v->dizzied || v->airborne);
    if (v->hit_reaction != REACTION_JUGGLE && v->reaction_extra == 0) {
        gsnd_own54_random_follow(victim);
    } else if (!v->knockout_stage) {
        gsnd_fighter_sound(victim, 54);
        gsnd_fighter_sound(victim, 2 + (matchobj_random() & 1));
    }
}

void hit_knockout(Fighter* victim) {
    FighterView* v = fv(victim);
    const uint8_t* row = row_of(victim);
    const uint8_t reaction = row ? row[HIT_REACTION] : 0;
    const uint8_t finish = row ? row[HIT_FINISH] : 0;
    // Both signs of a guard are read before hit_reaction is overwritten in either branch.
    const int guarded = v->guarded || v->hit_reaction == GUARDED;
    if (v->airborne || (!guarded && reaction != 33 && reaction != REACTION_CRUMPLE)) {
        v->reaction_extra = 1;
        v->special_move_flag = 1;
        v->guard_crushed = 0;
        // The raw byte is only a starting value: the table's routine normally replaces it, and it
        // stays when there is no row or the byte is out of range.
        v->hit_reaction = reaction;
        if (finish) hit_finish_slow_motion(victim, finish);
        hit_dispatch_knockout_reaction(victim);
        gsnd_own54_once(victim);
        return;
    }
    // A grounded victim who was guarding, or was struck with byte 33 or 34, skips the knock-out
    // table and gets reaction 34 directly.
    v->crouching = 0;
    v->reaction_extra = 1;
    v->invulnerable = 1;
    v->hit_reaction = REACTION_CRUMPLE;
    if (v->stun_class <= 2 && row && row[HIT_CLASS] == 0) hit_adjust_stun_class(victim);
    gsnd_own54_once(victim);
    if (finish) hit_finish_slow_motion(victim, finish);
}
