// The training settings: the live record in the game's memory, its stored defaults, the port's
// kept copy (vexa.ini) and their application to the game's state at a training fight's start.
#include <string.h>

#include <initializer_list>

#include "game/effects/matchobj.h"
#include "game/fighters/fighter.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"

// Moves the training settings between four places: stored defaults, the live record, a kept copy
// and the game's own state. At a start the defaults fill the live record, accepted kept values go
// over them, and the result is applied to both sides and to the shared speed, difficulty and
// damage settings. During the fight the watch compares the live slots with the kept copy and marks
// it changed when they differ. Slots are bytes addressed by index, so the tables and the enum must
// agree on the order.
TrainingKept training_kept = {{}, 0, 0, 0, 1, 0};
// Choices per slot. A count of 0 marks a slot without a key: it is not loaded from the kept copy
// and is zeroed before comparing.
const uint8_t training_slot_counts[TRAINING_SLOTS] = {12, 4, 5, 13, 3, 3, 6, 3, 12, 4, 3, 8,
                                                      3,  3, 0, 0,  2, 2, 8, 4, 0,  0, 0, 0};
// Indexed by the speed setting 0-4; setting 2 gives level 5.
const uint8_t training_speed_levels[5] = {0, 3, 5, 6, 7};
TrainingGameHooks training_game_hooks;
// The action to go back to after a tape action; -1 when there is none.
int8_t training_return_action = -1;

namespace {

// The slots by name (bytes of the live record).
enum {
    DUMMY_LIFE = 0,
    DUMMY_GROOVE = 1,
    DUMMY_GUARD = 3,
    DUMMY_GUARD_CRUSH = 4,
    DUMMY_COUNTER_HIT = 5,
    DUMMY_STANDING = 6,
    DUMMY_STUN = 7,
    PLAYER_LIFE = 8,
    PLAYER_GROOVE = 9,
    PLAYER_ACTION = 10,
    PLAYER_GUARD = 11,
    PLAYER_GUARD_CRUSH = 12,
    READOUT_OFF = 16,
    CPU_DIFFICULTY = 18,
    DAMAGE_LEVEL = 19,
    GAME_SPEED = 20,
    GUARD_PASSED_ON = 13, // a guard value the game handles itself
};

// Reads a two-byte field as one byte for each side; the mask keeps the offset at 0 or 1.
uint8_t* side_byte(void* word_pair, int side) {
    return static_cast<uint8_t*>(word_pair) + (side & 1);
}

// The live slots as the kept copy compares them: a tape action put back to the action it
// returns to, and the slots without a key zeroed.
void comparable_slots(uint8_t out[TRAINING_SLOTS], const uint8_t* live, const uint8_t* stored) {
    memcpy(out, live, TRAINING_SLOTS);
    // Recording and playback are passing states and must not be kept. The action to return to
    // comes first, then the kept one, then the stored default.
    if (out[TRAINING_DUMMY_ACTION] >= TRAINING_ACTION_RECORD) {
        if (training_return_action >= 0)
            out[TRAINING_DUMMY_ACTION] = uint8_t(training_return_action);
        else if (training_kept.present)
            out[TRAINING_DUMMY_ACTION] = training_kept.slots[TRAINING_DUMMY_ACTION];
        else
            out[TRAINING_DUMMY_ACTION] = stored[TRAINING_DUMMY_ACTION];
    }
    for (int i = 0; i < TRAINING_SLOTS; i++)
        if (!training_slot_counts[i]) out[i] = 0;
}

} // namespace

// The rule's values go into the stored defaults before the copy, so a later
// training_settings_take_group brings back the same ones.
void training_settings_init(void) {
    uint8_t* live = gmem_training();
    uint8_t* stored = gmem_training_extra();
    memset(live, 0, TRAINING_RECORD_SIZE);
    stored[GAME_SPEED] = gmem_settings()[3]; // Settings.game_speed
    if (port_rules & RULE_TRAINING_DEFAULTS) {
        stored[DUMMY_GROOVE] = 2;
        stored[PLAYER_GROOVE] = 2;
        stored[DUMMY_GUARD] = 1;
        stored[DUMMY_STUN] = 2;
        stored[CPU_DIFFICULTY] = 7;
    }
    memcpy(live, stored, TRAINING_SLOTS);
}

// The order matters: defaults first, kept values over them, then bytes 24 to 52 cleared, and only
// then is the record applied to the game.
void training_start(void) {
    training_settings_init();
    training_settings_take_kept();
    memset(gmem_training() + 24, 0, 52 - 24 + 1);
    training_apply_settings();
}

void training_reset(void) {
    training_start();
}

// Group 1 copies slots 8-15. Only the live record changes; the game's state follows at the next
// training_apply_settings.
void training_settings_take_group(int group) {
    if (group < 0 || group > 2) return;
    memcpy(gmem_training() + group * 8, gmem_training_extra() + group * 8, 8);
}

void training_settings_take_kept(void) {
    // Counted even when nothing is kept, unlike put_in_place below.
    training_kept.starts++;
    if (!training_kept.keep || !training_kept.present) return;
    uint8_t* live = gmem_training();
    for (int i = 0; i < TRAINING_SLOTS; i++) {
        const bool named = i <= 13 || (i >= 16 && i <= 19);
        if (!named) continue;
        // For the dummy's action the limit is the first tape action, so a kept copy cannot start a
        // fight in recording or playback.
        const int count =
            i == TRAINING_DUMMY_ACTION ? int(TRAINING_ACTION_RECORD) : int(training_slot_counts[i]);
        // A value out of range leaves the default in place: slot 19 has 4 choices and takes 0-3.
        if (training_kept.slots[i] <= count - 1) live[i] = training_kept.slots[i];
    }
    training_kept.put_in_place++;
}

// skills picks the skill record (0 dummy, 1 player) and is separate from side, since the dummy may
// stand on either side. life_slot can be rewritten, so the live record shows what was really
// applied.
void training_apply_life_setting(int side, int skills, uint8_t* life_slot) {
    GameStateView* g = view(game_state());
    int8_t* skill = training_side_skills(skills);
    uint8_t& setting = *side_byte(g->life_setting, side);
    // Under the rule, slot value 0 becomes 2 plus the locked skill. A later call then finds 2 and
    // still gives setting 3 while the lock stands.
    if ((port_rules & RULE_TRAINING_LIFE) && *life_slot != 1) {
        if (*life_slot == 0) {
            *life_slot = 2;
            skill[TRAINING_SKILL_LIFE_LOCKED] = 1;
        }
        setting = skill[TRAINING_SKILL_LIFE_LOCKED] ? 3 : 2;
        return;
    }
    if (*life_slot == 0) {
        setting = 2;
    } else if (view(training_fighter(side))->groove == 3) {
        // Setting 1 is granted only in groove 3; in other grooves the slot falls back to 0 with
        // setting 2.
        setting = 1;
    } else {
        *life_slot = 0;
        setting = 2;
    }
}

void training_apply_settings(void) {
    GameStateView* g = view(game_state());
    if (g->play_mode != 3) return;
    uint8_t* live = gmem_training();
    // Guard values above 7 become 2, except 13, which is passed on unchanged.
    for (int slot : {int(DUMMY_GUARD), int(PLAYER_GUARD)})
        if (live[slot] > 7 && live[slot] != GUARD_PASSED_ON) live[slot] = 2;

    // With chosen_by 1 the player has side 0, so the dummy is side 1; with chosen_by 2 it is side
    // 0.
    const int dummy = g->chosen_by & 1;
    const int player = dummy ^ 1;
    training_apply_life_setting(dummy, 0, &live[DUMMY_LIFE]);
    *side_byte(g->meter_setting, dummy) = live[DUMMY_GROOVE];
    *side_byte(&g->training_action, dummy) = live[TRAINING_DUMMY_ACTION];
    *side_byte(g->guard_mode, dummy) = live[DUMMY_GUARD];
    *side_byte(g->guard_meter_mode, dummy) = live[DUMMY_GUARD_CRUSH];
    *side_byte(&g->recovery_setting, dummy) = live[DUMMY_STANDING];
    *side_byte(g->counter_hit_setting, dummy) = live[DUMMY_COUNTER_HIT];

    training_apply_life_setting(player, 1, &live[PLAYER_LIFE]);
    *side_byte(g->meter_setting, player) = live[PLAYER_GROOVE];
    *side_byte(&g->training_action, player) = live[PLAYER_ACTION];
    *side_byte(g->guard_mode, player) = live[PLAYER_GUARD];
    *side_byte(g->guard_meter_mode, player) = live[PLAYER_GUARD_CRUSH];
    *side_byte(&g->recovery_setting, player) = 0;
    *side_byte(g->counter_hit_setting, player) = 0;

    live[TRAINING_TAPE_STATE] = 0;
    // Overrides the speed that training_settings_init took from the game's settings.
    if (port_rules & RULE_TRAINING_DEFAULTS) live[GAME_SPEED] = 2;
    // A spoilt record may hold any byte: a speed outside 0-4 runs at the ordinary speed.
    if (live[GAME_SPEED] > 4) live[GAME_SPEED] = 0;
    g->game_speed_setting = live[GAME_SPEED];
    g->speed_level = training_speed_levels[live[GAME_SPEED]];
    fighter_game_speed_reset();

    g->difficulty = live[CPU_DIFFICULTY];
    g->damage_level_setting = live[DAMAGE_LEVEL];
    matchobj_rank_start();

    memset(gmem_training_display() + TRAINING_HISTORY_OFFSET, 0, TRAINING_HISTORY_ENTRIES * 4);
    training_data_reset();

    // Clears bytes 32-47 and 49-52, leaving byte 48 alone, together with the damage figures of
    // both sides.
    if (!live[READOUT_OFF]) {
        memset(live + 32, 0, 16);
        memset(live + 49, 0, 4);
        BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
        b->last_damage[0] = b->last_damage[1] = 0;
        b->combo_damage[0] = b->combo_damage[1] = 0;
    }
}

void training_watch_settings(void) {
    if (!training_fight_questions_on() || view(game_state())->mode[1] != 1 ||
        view(game_state())->mode[3] != 2 || view(game_state())->phase[0] != 4)
        return;
    uint8_t* live = gmem_training();
    if (training_kept.keep) {
        uint8_t now[TRAINING_SLOTS], before[TRAINING_SLOTS];
        // Compares a cleaned copy, so a running tape or a slot without a key does not count as a
        // change.
        comparable_slots(now, live, gmem_training_extra());
        if (training_kept.present) {
            memcpy(before, training_kept.slots, TRAINING_SLOTS);
        } else {
            // With nothing kept yet the defaults are the yardstick, so no copy is made until a
            // setting departs from them.
            memcpy(before, gmem_training_extra(), TRAINING_SLOTS);
            for (int i = 0; i < TRAINING_SLOTS; i++)
                if (!training_slot_counts[i]) before[i] = 0;
        }
        if (memcmp(now, before, TRAINING_SLOTS) != 0) {
            memcpy(training_kept.slots, now, TRAINING_SLOTS);
            training_kept.present = 1;
            training_kept.changed = 1;
        }
    }
    training_place_pending();
    // Tape state 3 under the record action hands the dummy back to its earlier action, provided
    // one was remembered.
    if (training_return_action >= 0 && live[TRAINING_DUMMY_ACTION] == TRAINING_ACTION_RECORD &&
        live[TRAINING_TAPE_STATE] == 3)
        training_return_to_action();
}
