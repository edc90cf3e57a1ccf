#pragma once
// The training hooks: what the frame loop, the clock and the online set glue ask of them.
// Main thread only.
#include <stdint.h>

enum {
    TRAINING_STATE_SIZE = 3152, // the hooks' state record
    TRAINING_TABLE_SIZE = 24,
};

// What the hooks share with the frame loop.
struct TrainingHooks {
    uint8_t live_table[TRAINING_TABLE_SIZE]; // the training table in force
    int32_t live_table_set;
    int32_t restore_last_left; // put the settings last left in place as training starts
    uint32_t restores;         // times they were put in place
    int32_t table_changed;     // the live table changed: the loop keeps it in vexa.ini
    uint32_t sessions_begun;   // training sessions begun (the clock's rate goes back to 60)
};
extern TrainingHooks training_hooks;

// The frame ring the HUD's frame data panel reads: each fighter's last 80 gathered frames.
// version changes whenever anything in the record changes; count is the frames added since the
// last clear (a frame's slot is count mod 80). An entry's code is the frame's kind (1 neutral,
// 2 startup, 3 active, 4 recovery, 5 block stun, 6 hit stun, 7 dash, 8 run, 9 roll, 10 guard,
// 11 hit stop, 12 a super flash's start, 13 answered by a super flash), flags its marks and run
// the length of the run it ends (0 inside a run). figures: startup, active, recovery,
// advantage, movement, each for side 0 then side 1, then the movement advantage of side 0 and
// side 1; -9999 none. Any byte may stand in any field (a replay's snapshot restores it).
enum { TRAINING_RING_FRAMES = 80, TRAINING_FIGURES = 12, TRAINING_NO_FIGURE = -9999 };
struct TrainingFrameEntry {
    uint8_t code;
    uint8_t zero;
    uint16_t flags;
    uint16_t run;
};
static_assert(sizeof(TrainingFrameEntry) == 6, "a frame entry is six bytes");
struct TrainingFrameRing {
    int32_t version;
    int32_t count;
    TrainingFrameEntry rows[2][TRAINING_RING_FRAMES];
    int32_t figures[TRAINING_FIGURES];
};
static_assert(__builtin_offsetof(TrainingFrameRing, figures) == 968, "the frame ring's layout");

// The throw ranges a side's throws tested this frame, in stage units: count (at most 4; any
// word may stand here) and four boxes {left, right, top, bottom}.
struct TrainingThrowBoxes {
    int32_t count;
    int32_t boxes[4][4];
};
static_assert(sizeof(TrainingThrowBoxes) == 68, "17 words");
// A side's throw ranges (side & 1), valid for the run.
const TrainingThrowBoxes* training_throw_boxes(int side);

// A side's attack data: version, the last hit's damage and its percentage of the attack's
// base damage, the combo's damage and hits, the largest combo damage, the stun points and the
// stun limit of the side hit, a hit seen (0/1), the hit kind's bits (1 low, 2 overhead) and the
// attack strength's word (its bits 0 and 1 are the HUD's guard bits). Any word may stand here.
struct TrainingAttackData {
    int32_t version;
    int32_t damage, damage_percent;
    int32_t combo_damage, combo_hits, combo_damage_most;
    int32_t stun, stun_limit;
    int32_t hit_seen;
    int32_t hit_kind;
    int32_t attack_strength;
};
static_assert(sizeof(TrainingAttackData) == 44, "11 words");
// A side's input log: version, the entries in use (at most 20; any word may stand here) and
// 20 entries newest first: the pad word (0xC77F bits), frames held (at most 9999), frames the
// game's logic ran, the two-button press mark and the throw tech mark.
enum { TRAINING_INPUT_ENTRIES = 20 };
struct TrainingInputEntry {
    int32_t buttons, held, logic_frames, two_button_mark, tech_mark;
};
struct TrainingInputLog {
    int32_t version;
    int32_t count;
    TrainingInputEntry entries[TRAINING_INPUT_ENTRIES];
};
static_assert(sizeof(TrainingInputLog) == 408, "102 words");
// A side's attack data and input log (side & 1), valid for the run.
const TrainingAttackData* training_attack_data(int side);
const TrainingInputLog* training_input_log(int side);
// The cancel-tint switch: set by the HUD every pass (on in a training fight with [training]
// cancel_tint), read by the training's cancel tint.
extern int32_t training_cancel_tint_on;

// The frame ring, valid for the run.
const TrainingFrameRing* training_frame_ring(void);
// 1 while a replay's buttons drive a running fight.
int training_replay_fight_playing(void);

void training_after_frame(void);
uint32_t training_cancel_tint(int side);
int training_dummy_side(void);
int training_fight_running(void);
int training_mode_active(void);
int training_player_side(void);
void training_request(uint32_t bits);
// position: 0 none, 1 left, 2 right, 3 down-left, 4 down-right, 5 down.
void training_request_restart(int position);
void training_settings_init(void);
// The training record back to its defaults and applied (training entered from the lobby).
void training_reset(void);
// The fight's training hooks (each returns at once outside a training battle): the live
// settings put on both fighters at a fight's start; each logic frame's counters and combo log;
// the second logic frame of a frame.
void training_apply_settings(void);
void training_frame_counters(void);
void training_combo_log(void);
void training_extra_frame(void);
// At the game task's start in training, after the pads are bound: may swap the fighters'
// console pads (a training setting) and keeps the training display's pad statistics.
void training_pads_hook(void);
// The training readouts kept for replay seeking: the size of a copy, the copy made and put back
// (a restore raises every version), and the readouts cleared.
int training_snapshot_size(void);
void training_snapshot_save(uint8_t* record);
void training_snapshot_restore(const uint8_t* record);
void training_data_reset(void);
uint32_t training_take_request(void);
int training_versus_fight_running(void);

// ---- What the menus ask of training (main thread).

// 1 at training's character select; while the game plays an arcade game, an arcade fight, a
// versus game.
int training_select_active(void);
int training_arcade_game(void);
int training_arcade_fight_running(void);
int training_versus_game(void);
// ORs request bits with a value into the word the game-side hook reads once a frame: 0x80
// leaves the game's option screen, 0x100 opens its sub-screen given by the value.
void training_request_value(uint32_t bits, int value);
// Copies the side's stored default rows over its live rows.
void training_settings_take_group(int side);
struct Fighter;
// The training's adjustment of a fighter at its spawn, in play mode 3.
void training_spawn_hook(Fighter* fighter);
// 1 when the training's life handling takes the side's life setting over (run flag 0x800, play
// mode 3, the side's training life above 1); its per-frame step of the fighter.
int training_life_claims(int side);
void training_life_step(Fighter* fighter);
// kind 0 counter attack, 1 counter movement: -1 when the training gives no choice, else 1 once
// its settings are met, 0 before.
int training_forced_counter(Fighter* fighter, int kind);
// The counter movement's direction the training asks for: 1 forward, -1 back, 0 none (0 outside
// a training battle).
int training_counter_direction(Fighter* fighter);
// An attack started by the side (n: its animation), counted for the training display.
void training_count_attack(Fighter* fighter, int32_t n);
// The side's training stun mode: 0 ordinary, 1 a hit dizzies, 2 the stun fills to the limit
// and never dizzies (0 outside training).
int training_stun_mode(int side);
// 1 while the training holds the fighter's dummy guard back (0 outside training).
int training_guard_suspended(Fighter* fighter);
// The knocked-down fighter's recovery choice: 0 its own, 1 safe fall, 2 safe fall at random, 3
// tactical recovery, 4 and 5 at random (a training battle answers by the side's tech setting).
int training_recovery_choice(Fighter* fighter);
// The throws' notes for the training displays: a throw or attack box of this frame (air 1 for
// an air throw's), a touch taken, a side's throw.
void training_note_attack_box(Fighter* fighter, int32_t entry, int32_t air);
void training_note_hit_taken(Fighter* attacker, Fighter* victim);
void training_note_throw(Fighter* fighter);
// The training's throw escape of a thrown fighter: -1 when it gives no choice (outside training
// or its setting 0), 1 always escape, else the side's drawn bit; the draw of that bit (the
// training's own generator, not the game's random numbers).
int training_throw_escape(Fighter* fighter);
void training_throw_escape_roll(Fighter* fighter);
