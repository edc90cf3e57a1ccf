#pragma once
// What the training's own files share: the live record's bytes by name, the fighters by side
// and the steps one file runs for another. Main thread only.
#include <stdint.h>

struct Fighter;

enum {
    TRAINING_DUMMY_ACTION = 2,   // slot: the dummy's action
    TRAINING_DUMMY_STUN = 7,     // slot
    TRAINING_PLAYER_ACTION = 10, // slot
    TRAINING_PLAYER_STUN = 13,   // slot
    TRAINING_READOUT_OFF = 16,   // slot: game_damage_readout_off
    TRAINING_INPUT_OFF = 17,     // slot: game_input_display_off
    TRAINING_TAPE_STATE = 24,
    TRAINING_END_MARK_PENDING = 25,
    TRAINING_TAPE_COUNTDOWN = 26,
    TRAINING_CROSSED_PADS = 27,
    TRAINING_TAPE_TIMER = 28,    // s16
    TRAINING_TAPE_POSITION = 30, // s16
    TRAINING_TAPE_PRESENT = 48,
    TRAINING_LIFE_SEEN = 54,    // 2 x s16
    TRAINING_REFILL_DELAY = 58, // 2 bytes

    TRAINING_ACTION_STAND = 0,
    TRAINING_ACTION_CPU = 3,
    TRAINING_ACTION_RECORD = 5,
    TRAINING_ACTION_PLAYBACK = 6,

    TRAINING_SKILL_BLOCK_TIMES = 0,
    TRAINING_SKILL_BLOCK_COUNT = 1,
    TRAINING_SKILL_COUNTER = 2,
    TRAINING_SKILL_COUNTER_COUNT = 3,
    TRAINING_SKILL_COUNTER_DELAY = 4,
    TRAINING_SKILL_RECOVERY = 5,
    TRAINING_SKILL_TECH = 6,
    TRAINING_SKILL_LIFE_LOCKED = 7,
};

// The fighter of a side (side & 1).
Fighter* training_fighter(int side);
// The fighter's side (Fighter.side & 1).
int training_side_of(Fighter* fighter);
// 1 while a training fight runs as the fight's questions see it: play mode 3, mode bytes 0
// and 2 equal to 2.
int training_fight_questions_on(void);
// Carries out a pending placement once both fighters are in play.
void training_place_pending(void);
// 1 when the side's last gathered frame carries the action mark (a special or super started out
// of a running action): such a fighter is in no reversal situation.
int training_action_mark(int side);
// The side skills' counters and random bits back to their start (a new run's kit reset).
void training_skills_forget(void);
// The reversals' per-side state and random source back to their start.
void training_reversals_forget(void);
// The panels' records back to their start (no version raised).
void training_panels_forget(void);
// The requests' word, value and pending placement forgotten.
void training_requests_forget(void);
// A 16-bit little-endian field of the live record.
int16_t training_record_s16(int offset);
void training_record_set_s16(int offset, int16_t value);
