#pragma once
// Boxes and hit detection: the box data of a fighter's or a shot's files read in place, the
// box-set selectors the fighter modules call, the attack test of an attack box against a
// victim's hurt boxes, shot against shot, and the per-frame pushing apart of the two fighters.
// Every routine takes records of game memory (a Fighter, or a shot record, which has the
// Fighter layout's first 496 bytes) and runs on the game's fiber.
#include <stdint.h>

struct Fighter;

enum : uint32_t {
    HIT_BOX_BYTES = 8,       // a Box: dx, dy, half width, half height (i16 each)
    HIT_BOX_SET_BYTES = 12,  // a BoxSet row: three i32 offsets from the box block's start
    HIT_HURT_SET_BYTES = 8,  // a hurt-box set row
    HIT_DATA_BYTES = 32,     // a HitData row
    HIT_BOX_GRAPHICS = 6,    // the box block's entry in a FighterGraphics record
    HIT_SET_TABLE_AT = 0x1C, // the box block's i32 offset of its box-set table
};

// The fields of a HitData row the combat code reads.
enum : uint32_t {
    HIT_DAMAGE = 8,
    HIT_STUN_CLASS = 9,
    HIT_AIR_REACTION = 10,
    HIT_FACING = 11,
    HIT_STUN_POINTS = 12,
    HIT_REACTION = 13,
    HIT_ID = 14,
    HIT_SOUND = 15,
    HIT_FREEZE_ROW = 16,
    HIT_METER = 17,
    HIT_CHIP = 18,
    HIT_CLASS = 19,
    HIT_SPARK = 20,
    HIT_GUARD_FLAGS = 21,
    HIT_NO_SAFE_FALL = 23,
    HIT_NO_AIR_GUARD = 24,
    HIT_JUGGLE_FREE = 25,
    HIT_GUARD_DAMAGE = 26,
    HIT_SHAKE = 27,
    HIT_DOWN_TIME = 28,
    HIT_FINISH = 29,
    HIT_JUGGLE_LIMIT = 31,
};

// The animation frame's bytes: hurt-box set index (0 unhittable), attack index (0 no attack),
// defence kind (0 plain, 1-3 guards, 4-18 defensive frames, 0xFF untouchable).
enum : uint32_t {
    HIT_FRAME_HURT_SET = 8,
    HIT_FRAME_ATTACK = 9,
    HIT_FRAME_DEFENCE = 13,
    HIT_DEFENCE_UNTOUCHABLE = 0xFF,
};

// 1 when n bytes at p lie inside the side's box file (file 2 of its load place), where its box
// block and every table the block's offsets name lie: an offset of that data which points
// elsewhere (a state or a file can carry any) is never followed.
int hit_in_box_file(int side, const void* p, uint64_t n);
// Box set n of the work's box block: Fighter.hurt_box_sets, the first hurt-box table and
// Fighter.hit_data from the set's first BoxSet row. A set or a row outside the box file, or a
// row whose offsets point outside it, changes nothing (logged once).
void hit_select_box_set(Fighter* work, int32_t n);
// The same with row n of the set given by the work's Fighter.health word (a shot's or an
// object's variant).
void hit_select_box_set_row(Fighter* work, int32_t n);
// 1 (and Fighter.hold_freeze counted down) while the work's hold freeze runs, else 0.
int hit_hold_freeze_tick(Fighter* work);
// 1 when the work is a shot (its Fighter.fighter_mark is not 0xFF).
int hit_is_shot(const Fighter* work);
// 1 when the victim can be hit on this frame.
int hit_can_be_hit(Fighter* victim);
// The attacker's attack box against the victim's hurt boxes: Fighter.boxes_touched of the
// attacker, and on a touch the victim's Fighter.hit (the HitData row) and Fighter.hit_by.
void hit_test_attack(Fighter* attacker, Fighter* victim);
// Plain overlap of two Boxes, each placed and mirrored by its owner; the two centres go into
// the other's contact point words (attack x, hurt x, attack y, hurt y). 1 on overlap.
int hit_boxes_touch(Fighter* work, const void* box_a, Fighter* other, const void* box_b);
// The fighters pushed apart (battle mode, before the hit resolution).
void hit_push_fighters(void);
// Shot against shot: both lose a hit, or a reflector takes a plain shot.
void hit_shot_clash(Fighter* a, Fighter* b);
void hit_shot_reflect(Fighter* reflector, Fighter* shot);
// Every ordered pair of active shots of the shot list whose first hurt boxes overlap clashes
// (the frame's resolution runs it between its contact resets).
void hit_clash_shots(void);
// The first hurt box of a shot's current hurt-box set (the box the clash and the strikes on
// shots test), or null without one or outside the shot's data.
const uint8_t* hit_first_hurt_box(const Fighter* shot);

// The HitData row of the work's current frame (null without an attack index or outside the
// data), and the same for a given index.
const uint8_t* hit_current_row(const Fighter* work);
const uint8_t* hit_data_row(const Fighter* work, uint32_t index);
// The current animation frame's byte at, or 0 without a frame.
uint8_t hit_frame_byte(const Fighter* work, uint32_t at);
// The fighter whose attack a work is: the work itself, or for a shot the fighter of its side.
Fighter* hit_owner(Fighter* work);

// ---- The frame's hit resolution and damage (hit_resolve_frame is in fighter.h).
// One touch (the attacker a fighter or a shot): decided, then its consequences.
void hit_process(Fighter* attacker, Fighter* victim);
// The damage of the victim's Fighter.hit row (also the throws' damage).
void hit_apply_damage(Fighter* attacker, Fighter* victim);
// The damage row index of the attacker would do to its opponent now, left in Battle.damage;
// 1 when it exceeds the opponent's health.
int hit_would_knock_out(Fighter* attacker, uint32_t index);
// One hit counted into the victim's combo.
void hit_count_combo_hit(Fighter* attacker, Fighter* victim);
// Crowd sound n of the common bank, at most one each 300 frames.
void hit_crowd_sound(int32_t n);
// The groove points of a touch; record is the victim's six-byte attack record.
void hit_award_points(Fighter* attacker, Fighter* victim, const uint8_t* record);
void hit_set_facing(Fighter* attacker, Fighter* victim);
void hit_mark_shot_contact(Fighter* attacker, Fighter* victim);
// Steps of the damage on Battle.damage: the attacker (a shot's owner) and victim scalings and
// a guarded hit's chip.
void hit_scale_by_attacker(Fighter* attacker, Fighter* victim);
void hit_scale_by_victim_health(Fighter* victim);
void hit_chip_damage(Fighter* attacker, Fighter* victim);
// The shots of the shot list against the fighters of the other side.
void hit_resolve_shots(void);

// ---- The outcome of a touch and the reaction to a hit.
// Parry, just defend, defensive frame, guard or hit; a hit runs hit_react.
void hit_decide_outcome(Fighter* attacker, Fighter* victim);
void hit_react(Fighter* attacker, Fighter* victim);
void hit_knockout(Fighter* victim);
// The reaction routine of the row's reaction byte: the ground table (air 0) or the air and
// dizzied one (air 1); the knock-out table. A byte past the tables runs nothing.
void hit_dispatch_reaction(Fighter* victim, int air);
void hit_dispatch_knockout_reaction(Fighter* victim);
// Stun points of the victim's row, and the dizzy when they reach the limit.
void hit_add_stun(Fighter* victim);
void hit_adjust_stun_class(Fighter* victim);
// 1 when the levels at the touch were a jump with a jump kind.
int hit_state_is_jump(Fighter* fighter);
// The guard: 1 when the victim guards the row (training dummy modes, the frame's defence kind,
// the air guard); the air guard's own test; the dummy's guard of the side.
int hit_guard_decision(Fighter* victim, Fighter* attacker, const uint8_t* row);
int hit_air_guard_allowed(Fighter* victim, Fighter* attacker, const uint8_t* row);
int hit_dummy_guards(Fighter* victim);
// 1 with the guard meter's damage of the row in out (at least 1), 0 when the row does none;
// the attacker is a shot's owner.
int hit_guard_meter_damage(Fighter* attacker, Fighter* victim, const uint8_t* row, int32_t* out);
// Parry and just defend at the touch: 0 none, 1 standing, 2 low, 3 in the air; and what each
// does when it takes the touch. A defensive frame of the victim: 1 when it took the touch.
int parry_check(Fighter* victim, const uint8_t* row);
int just_defend_check(Fighter* victim, const uint8_t* row);
void parry_succeed(Fighter* victim, Fighter* attacker, int kind);
void just_defend_succeed(Fighter* victim, Fighter* attacker, int kind, const uint8_t* row);
int hit_defensive_frame(Fighter* attacker, Fighter* victim, const uint8_t* row);
// The defensive frames' auto counter (the victim answers with its counter animation) and the
// contact point between the attack's and the hurt box's centres (from the fighter's contact
// point words).
void hit_auto_counter(Fighter* victim);
void hit_set_contact_point(Fighter* fighter);
// The tests and steps parry and just defend share: 1 when the pressed word (of the buttons by
// position, directions and attack buttons) is exactly word with nothing held the frame before;
// 1 when the state allows a guard technique, when the fight allows one (no custom combo, the
// fight running, no knock-out), when the state at the touch was no jump in the air; 1 for the
// grounded state codes 1 and 4-6; the computer's roll (never against a super; one draw); the
// training dummy's pick of mode always or random (random: one draw) setting *auto_time to 1;
// every window, lock and dash input cleared.
int fighter_pad_shows_exactly(Fighter* fighter, uint16_t word);
int fighter_state_allows_guard_tech(Fighter* fighter);
int fighter_guard_tech_allowed(Fighter* fighter);
int fighter_hit_state_allows_tech(Fighter* fighter);
int fighter_state_code_grounded(int32_t code);
int cpu_guard_tech_roll(Fighter* fighter, const uint8_t* row);
void fighter_training_guard_pick(Fighter* fighter, uint8_t* auto_time, uint8_t always, uint8_t random);
void fighter_clear_guard_tech_inputs(Fighter* fighter);
// A defender's gauge gain: nothing in groove 1 during a custom combo, in grooves 3-5 during max
// mode or for a groove above 5; else fighter_meter_gain (gain_only 1) or fighter_meter_add.
void fighter_meter_add_guarded(Fighter* fighter, int32_t amount, int gain_only);

// ---- The hit and guard reaction states (levels (1, 1, ...), fighter_state_hit in engine.h).
// The common clears of a fighter taken by a hit, a guard or a throw.
void fighter_reset_on_hit(Fighter* fighter);
// Under life settings 1 and 2: the side's life refill waits 60 frames again.
void fighter_life_refill_restart(Fighter* fighter);
// Under training guard mode 1: the side's dummy keeps guarding 60 frames (25 under the short
// training guard rule).
void fighter_training_guard_hold(Fighter* fighter);
// One frame of the push back of curve which (0 hit, 1 guard) by the fighter's stun_class at
// its stun_frames: 1 once the curve has ended (its negative end, or the end of its data).
int fighter_push_step(Fighter* fighter, int which);
int fighter_push_ended(Fighter* fighter, int which);
// The hit-stop's shake by the remaining hit_freeze (none while guarding), and the animation's
// step on frames that allow it.
void fighter_hit_shake(Fighter* fighter);
// The speeds of the first (0) or second (1) launch of the fighter's air_hit_animation.
void fighter_launch(Fighter* fighter, int which);
// Levels (1, 1, 2, 0) with the reversal window open: the recovery runs on the next step.
void fighter_enter_recovery(Fighter* fighter);
void fighter_guard_crush(Fighter* fighter);
// The recovery from a hit back to the normal situation (a human may reverse with a roll or a
// charge on its first frame).
void fighter_hit_recover(Fighter* fighter);
