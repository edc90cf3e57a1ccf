// The side skills in a training fight: the answers to the fighter code's guard, counter,
// recovery, tech, stun and life questions, and the per-side counters behind them. The
// counters and the random source live outside the game's memory and are in no state.
#include <stdio.h>
#include <string.h>

#include "game/fighters/engine.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"

namespace {

// Answers questions about a side's guard, counter, recovery, tech, life and stun from its settings
// and from what it has been doing. training_count_skill_frames advances the frame count and
// updates both sides' SkillCounters from the fighters' state; the question functions read them, so
// their answers are only as current as its last call. training_counter_allowed also writes one
// counter, the mark its delay is measured from. The life functions use none of these: their
// settings, refill delay and last seen health are in the training record.
struct SkillCounters {
    int32_t block_run;
    int32_t quiet_frames;
    int32_t counter_blocks;
    int32_t counter_quiet_frames;
    int32_t counter_mark; // training frame at which counter_blocks reached counter_count; -1 none
    int32_t tech_bit;
    int32_t recovery_bit;
};

const SkillCounters FRESH = {0, 0, 0, 0, -1, 0, 0};
SkillCounters g_counters[2] = {FRESH, FRESH};
uint32_t g_frame;
uint32_t g_random = 32452;

int random_bit(void) {
    g_random = g_random * 1103515245u + 12345u;
    // Bit 16 is used because the low bits of such a generator repeat quickly; bit 0 merely
    // alternates. Recovery and tech draws share g_random, so each draw shifts the later results of
    // both.
    return int((g_random >> 16) & 1);
}

GameStateView* game(void) {
    return view(game_state());
}

// The human's skills (side bit in chosen_by) or the dummy's.
int8_t* skills_of(Fighter* fighter) {
    const int side = training_side_of(fighter);
    return training_side_skills((game()->chosen_by >> side) & 1);
}

// The side's life or stun slot: the dummy's when it is the dummy's side.
uint8_t slot_of(int side, int dummy_slot, int player_slot) {
    // Only bit 0 of chosen_by is read: with 1, side 0 uses player_slot and side 1 dummy_slot; with
    // 2 it is the other way round.
    const int dummy = (game()->chosen_by & 1) == (side & 1);
    return gmem_training()[dummy ? dummy_slot : player_slot];
}

bool guarding(const FighterView* f) {
    return f->state[1] == 0 && (f->state[2] == 13 || f->state[2] == 18);
}

// Frames that are not quiet: a contact, being hit, lying down or guarding.
bool busy_for_quiet(const FighterView* f) {
    return f->hit || f->state[1] == 1 || f->state[1] == 3 || guarding(f);
}

bool counting_on(void) {
    return training_fight_questions_on() && game()->phase[0] == 4;
}

} // namespace

Fighter* training_fighter(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side & 1));
}

int training_side_of(Fighter* fighter) {
    return view(fighter)->side & 1;
}

int training_fight_questions_on(void) {
    if (!gmem_base()) return 0;
    const GameStateView* g = game();
    return g->play_mode == 3 && g->mode[0] == 2 && g->mode[2] == 2;
}

void training_skills_forget(void) {
    g_counters[0] = g_counters[1] = FRESH;
    g_frame = 0;
    g_random = 32452;
}

void training_count_skill_frames(void) {
    g_frame++;
    const bool on = counting_on();
    for (int side = 0; side < 2; side++) {
        SkillCounters& c = g_counters[side];
        if (!on) {
            c = FRESH;
            continue;
        }
        const FighterView* f = view(training_fighter(side));
        const bool guarded = f->hit && (f->hit_reaction == 0xFF || guarding(f));
        if (guarded) {
            c.block_run++;
            c.counter_blocks++;
            // A guarded contact drops the mark, so the counter delay is measured anew after the
            // latest one.
            c.counter_mark = -1;
        }
        const bool busy = busy_for_quiet(f);
        if (busy) {
            if (f->hit && !guarded) c.recovery_bit = random_bit();
            c.quiet_frames = 0;
        } else if (++c.quiet_frames == 25) {
            // Testing for exactly 25 is enough: block_run rises only on a guarded contact, which
            // also sets quiet_frames to 0, so later quiet frames have nothing to clear.
            c.block_run = 0;
        }
        c.counter_quiet_frames = busy ? 0 : c.counter_quiet_frames + 1;
        // The counter's blocks are dropped on the 31st quiet frame in a row, or earlier by the
        // state test below.
        if (c.counter_quiet_frames > 30) {
            c.counter_blocks = 0;
            continue;
        }
        const uint8_t level = f->state[2];
        if (f->state[1] == 0 && (level == 5 || level == 7 || level == 8 || level == 10 || level == 19))
            c.counter_blocks = 0;
    }
}

int training_block_times_reached(Fighter* fighter) {
    if (!training_fight_questions_on()) return 0;
    const int8_t* s = skills_of(fighter);
    return s[TRAINING_SKILL_BLOCK_TIMES] &&
           g_counters[training_side_of(fighter)].block_run >= s[TRAINING_SKILL_BLOCK_COUNT];
}

// Answers -1 when the kind does not fit the setting, 0 for not yet and 1 for allowed. Kind 0 needs
// setting 1, kind 1 a setting other than 0 and 1; other kinds pass with any nonzero setting.
int training_counter_allowed(Fighter* fighter, int kind) {
    if (!training_fight_questions_on()) return -1;
    const int8_t* s = skills_of(fighter);
    const int counter = s[TRAINING_SKILL_COUNTER];
    if (counter == 0 || (kind == 0 && counter != 1) || (kind == 1 && counter == 1)) return -1;
    SkillCounters& c = g_counters[training_side_of(fighter)];
    if (c.counter_blocks < s[TRAINING_SKILL_COUNTER_COUNT]) return 0;
    if (training_game_hooks.fighter_guard_cancel_possible &&
        !training_game_hooks.fighter_guard_cancel_possible(fighter))
        return 0;
    // The mark is set by the first question that passes both tests above. If that happens at frame
    // 100 with a delay of 5, the answer turns 1 at frame 105; with a delay of 0 it is 1 at once.
    if (c.counter_mark < 0) c.counter_mark = int32_t(g_frame);
    return int32_t(g_frame - uint32_t(c.counter_mark)) >= s[TRAINING_SKILL_COUNTER_DELAY];
}

int training_counter_direction(Fighter* fighter) {
    if (!training_fight_questions_on()) return 0;
    switch (skills_of(fighter)[TRAINING_SKILL_COUNTER]) {
    case 2:
        return 1;
    case 3:
        return -1;
    default:
        return 0;
    }
}

// Setting 1 wants a recovery every time, 2 only when the bit drawn on the last unguarded hit frame
// is 1. A safe fall (1) goes before a tactical recovery (3).
int training_recovery(Fighter* fighter) {
    const int side = training_side_of(fighter);
    if (!training_fight_questions_on())
        return reinterpret_cast<const uint8_t*>(&game()->recovery_setting)[side];
    const int recovery = skills_of(fighter)[TRAINING_SKILL_RECOVERY];
    if (recovery == 1 || (recovery == 2 && g_counters[side].recovery_bit)) {
        const FighterView* f = view(fighter);
        if (f->has_safe_fall == 1) return 1;
        if (f->has_tactical_recovery == 1) return 3;
    }
    return 0;
}

// Drawing is kept apart from training_tech, which only reads the bit, so repeated questions agree
// until the next draw or a reset of the counters.
void training_draw_tech_bit(Fighter* fighter) {
    g_counters[training_side_of(fighter)].tech_bit = random_bit();
}

int training_tech(Fighter* fighter) {
    if (!training_fight_questions_on()) return -1;
    switch (skills_of(fighter)[TRAINING_SKILL_TECH]) {
    case 0:
        return -1;
    case 1:
        return 1;
    default:
        return g_counters[training_side_of(fighter)].tech_bit;
    }
}

int training_life_cap(Fighter* fighter) {
    const uint8_t v = slot_of(training_side_of(fighter), 0, 8);
    // Values 2 to 11 mean 10 down to 1 tenths, others the full bar: 7 gives 12 - 7 = 5, half of
    // max_health.
    const int f = v >= 2 && v <= 11 ? 12 - v : 10;
    return view(fighter)->max_health * f / 10;
}

void training_cap_life(Fighter* fighter) {
    if (!(port_rules & RULE_TRAINING_LIFE) || slot_of(training_side_of(fighter), 0, 8) <= 1) return;
    FighterView* f = view(fighter);
    const int cap = training_life_cap(fighter);
    if (f->health > cap) f->health = f->health_shown = int16_t(cap);
}

int training_life_managed(int side) {
    if (!gmem_base()) return 0;
    return (port_rules & RULE_TRAINING_LIFE) && game()->play_mode == 3 && slot_of(side, 0, 8) >= 2;
}

// A loss starts a wait, the wait runs down while the fighter is not busy, then life climbs to the
// cap. Neither the rule nor the play mode is tested here; training_life_managed does that.
void training_refill_life(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int side = training_side_of(fighter);
    const int cap = training_life_cap(fighter);
    uint8_t& delay = gmem_training()[TRAINING_REFILL_DELAY + side];
    const int seen_at = TRAINING_LIFE_SEEN + 2 * side;
    const bool busy = f->state[1] == 1 || f->state[1] == 3 || f->state[1] == 6 ||
                      (f->state[1] == 0 && (f->state[2] == 6 || f->state[2] == 18));
    if (skills_of(fighter)[TRAINING_SKILL_LIFE_LOCKED]) {
        if (f->health != cap) f->health = f->health_shown = int16_t(cap);
        delay = 0;
    } else {
        if (f->health > cap) f->health = f->health_shown = int16_t(cap);
        bool refill = true;
        // Compared with the health stored at the end of the previous call, so any drop, even one
        // made by the cap just above, restarts the wait of 90 calls that are not busy.
        if (f->health < training_record_s16(seen_at)) {
            delay = 90;
            refill = false;
        } else if (delay != 0) {
            if (busy) {
                refill = false;
            } else {
                --delay;
                refill = delay == 0;
            }
        }
        const bool flash = fighter_super_flash_active();
        // The call that brings the delay to 0 already refills. A super flash holds back the refill
        // but not the countdown.
        if (refill && delay == 0 && !busy && f->health < cap && !flash) {
            // With max_health 1000 each call adds 13; from 995 with a cap of 1000 the sum 1008 is
            // cut to 1000.
            const int raised = f->health + f->max_health / 75;
            f->health = int16_t(raised < cap ? raised : cap);
        }
    }
    training_record_set_s16(seen_at, f->health);
}

int training_stun_setting(int side) {
    if (!gmem_base() || !(port_rules & RULE_TRAINING_STUN) || game()->play_mode != 3) return 0;
    return slot_of(side, TRAINING_DUMMY_STUN, TRAINING_PLAYER_STUN);
}

void training_spawn_hook(Fighter*) {}

int16_t training_record_s16(int offset) {
    int16_t value;
    // memcpy works at any alignment; offset counts bytes and must leave two of them inside the
    // record.
    memcpy(&value, gmem_training() + offset, 2);
    return value;
}

void training_record_set_s16(int offset, int16_t value) {
    memcpy(gmem_training() + offset, &value, 2);
}

void training_reset_for_tests(void) {
    training_skills_forget();
    training_kept = TrainingKept{};
    training_kept.keep = 1;
    training_return_action = -1;
    training_versus_human_side = 0;
    training_requests_forget();
    training_reversals_forget();
    training_panels_forget();
    training_side_skills_reset(0);
    training_side_skills_reset(1);
}
