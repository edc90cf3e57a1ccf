#pragma once
// The training: what the frame loop, the game's code, the menus and the HUD ask of it (below),
// and first its settings kept in vexa.ini: the two sides' skills ([training] dummy_* and player_*
// lines) and the dummy's reversal rows ([reversals]). Both live for the whole run outside the
// game's memory; only the main thread (the settings file and the menus) changes them.
#include <stdint.h>
#include <stdio.h>

enum {
    TRAINING_FIGHTERS = 48,
    TRAINING_SITUATIONS = 3, // 0 wake-up, 1 block, 2 after damage
    TRAINING_REVERSAL_ROWS = 5,
    TRAINING_SIDE_SKILL_BYTES = 8,
};

// One reversal row of the dummy: the move it answers a situation with.
struct ReversalRow {
    int8_t on;          // 0/1: the row may be drawn
    int8_t kind;        // 0 none, 1 normals, 2 specials, 3 supers, 4 basic actions
    int8_t move;        // 0-127, by kind
    int8_t variant;     // 0-2
    int8_t roll_cancel; // 0/1
    int8_t delay;       // 0-30 frames once the dummy can act
    int8_t count;       // 0-30 guarded contacts first (block rows)
};
static_assert(sizeof(ReversalRow) == 7, "a reversal row is seven bytes");

// The three-character codes that name the fighters in [reversals], indexed by fighter
// number ("F00" to "F47"). A fighter whose code is empty has no [reversals] line and none is
// read for it.
extern char fighter_code_table[TRAINING_FIGHTERS][4];

// A side's skills (side & 1: 0 the dummy, 1 the player): block_times (0/1), block_count
// (1-30), counter (0-3), counter_count (1-30), counter_delay (0-5), recovery (0-2), tech
// (0-2), life_locked (0/1). The pointer stays valid for the run.
int8_t* training_side_skills(int side);

// Puts a side's skills (side & 1) back to 0, 3, 0, 1, 0, 0, 0, 1.
void training_side_skills_reset(int side);

// The reversal row of (fighter, situation, row); a fighter outside 0-47 gives fighter 0's, the
// situation is taken modulo 3 and the row modulo 5. Valid for the run.
ReversalRow* training_reversal_entry(int fighter, int situation, int row);

// Reads one [training] line whose key is "dummy_" or "player_" and a skill's name (without
// regard to case) into that side's skills, then clamps the side's eight bytes. Returns 1 when
// the key was a skill key, else 0.
int training_side_skills_read_key(const char* key, const char* value);

// Writes the sixteen lines "%s_%s = %d", the dummy's first.
void training_side_skills_write(FILE* stream);

// Reads one [reversals] line: key a fighter's code (without regard to case), value items
// "situation.row:on,kind,move,variant,roll_cancel,delay,count" separated by blanks. Items out
// of range or short of nine numbers are skipped; the others' fields are clamped.
void training_reversals_read(const char* key, const char* value);

// Writes the [reversals] section: a line for each fighter with rows that are on or have a kind.
void training_reversals_write(FILE* stream);

// ---- The training mode: what the frame loop, the game's code, the menus and the HUD ask of it.
// The live settings, the tape and the readouts live in the game's memory (so states,
// rollback and replays carry them); the kept copy, the side skills, their counters, the
// requests and the panels' records live here, outside it. Main thread only, like the game.

struct Fighter;

enum {
    TRAINING_SLOTS = 24,         // the settings' slots (bytes 0-23 of the live record)
    TRAINING_RECORD_SIZE = 64,   // the live record (gmem_training)
    TRAINING_TAPE_WORDS = 640,   // the tape's words at the start of the tape area
    TRAINING_TAPE_LONGEST = 600, // the longest recording, one word a frame
    TRAINING_HISTORY_ENTRIES = 10,
    TRAINING_HISTORY_OFFSET = 1280, // the input history inside the tape area
};

// ---- Settings (the live record's slots, the stored defaults and the kept copy).

// The port's kept copy of the slots, outside the game's memory: what a training start lays
// over the stored defaults. The frame loop fills it at start from the settings file and keeps
// a changed copy back in vexa.ini; the clock reads starts (a training start sets its rate).
struct TrainingKept {
    uint8_t slots[TRAINING_SLOTS];
    int32_t present;       // the file had slot keys, or a change was seen
    int32_t changed;       // the live slots differ from the kept ones; cleared once saved
    uint32_t put_in_place; // times the kept slots were laid over a training start's settings
    int32_t keep;          // on in every normal run; off only for a scripted input run
    uint32_t starts;       // training starts counted
};
extern TrainingKept training_kept;

// The number of values of each slot, in slot order (0: a slot without a key, never kept).
extern const uint8_t training_slot_counts[TRAINING_SLOTS];
// Settings.game_speed 0-4 as GameState.speed_level.
extern const uint8_t training_speed_levels[5];
// The dummy action to go back to when Record or Playback ends; -1 none.
extern int8_t training_return_action;

// At boot and a full reset: the live record cleared, the stored defaults set (run flag
// 0x40000), the live slots taken from them.
void training_settings_init(void);
// A training game's start: the boot steps, the kept slots laid over, bytes 24-52 cleared and
// the settings applied. training_reset is the same steps (the game flow's name for them).
void training_start(void);
void training_reset(void);
// Copies 8 stored slots (group 0: slots 0-7, 1: 8-15, 2: 16-23) into the live record.
void training_settings_take_group(int group);
// Counts the start and lays the kept slots that fit their counts over the live record.
void training_settings_take_kept(void);
// Puts the live settings on the game's state (play mode 3 only).
void training_apply_settings(void);
// A side's life slot put on GameState.life_setting; skills picks the side skills (0 dummy).
void training_apply_life_setting(int side, int skills, uint8_t* life_slot);
// Per refresh once the game runs (the frame loop): keeps changed slots, carries out a pending
// placement, ends a finished recording. Acts only in a training fight.
void training_watch_settings(void);

// ---- The fight's questions (the fighter code asks; outside training the game decides).
// Once a game frame, both sides: the block and counter runs and the random bits.
void training_count_skill_frames(void);
// 1 when the fighter's block_times is on and its block run reached block_count.
int training_block_times_reached(Fighter* fighter);
// kind 0 a counter attack, 1 a counter movement: -1 the game decides, 0 not yet, 1 now.
int training_counter_allowed(Fighter* fighter, int kind);
// The counter movement's direction: 1 forward roll, -1 back step, 0 none.
int training_counter_direction(Fighter* fighter);
// The recovery from a fall: 0 the game's own, 1 safe fall, 3 tactical recovery (outside
// training the side's GameState.recovery_setting byte).
int training_recovery(Fighter* fighter);
// The throw tech: a new random bit drawn (a throw takes hold), and the answer (-1 the game's).
void training_draw_tech_bit(Fighter* fighter);
int training_tech(Fighter* fighter);
// The fighter's life cap by its life slot, the cap put on its health, whether training manages
// the side's life refill and the refill step itself.
int training_life_cap(Fighter* fighter);
void training_cap_life(Fighter* fighter);
int training_life_managed(int side);
void training_refill_life(Fighter* fighter);
// The side's stun slot (0 normal, 1 minimum, 2 off) under run flag 0x200 in training, else 0.
int training_stun_setting(int side);
// The training's adjustment of a fighter at its spawn (play mode 3): nothing of its own.
void training_spawn_hook(Fighter* fighter);
// The extra logic frame of a game frame (the input logs count logic frames): nothing else.
void training_extra_frame(void);

// ---- Requests (posted by the menus and the controls, carried out between frames).
enum : uint32_t {
    TRAINING_RESTART = 0x1,
    TRAINING_APPLY = 0x2,
    TRAINING_LEAVE = 0x4,
    TRAINING_RECORD = 0x8,
    TRAINING_PLAYBACK = 0x10,
    TRAINING_START_ARCADE = 0x20,
    TRAINING_START_VERSUS = 0x40,
    TRAINING_OPTIONS_BACK = 0x80,
    TRAINING_OPTIONS_SUB = 0x100,
};
void training_request(uint32_t bits);
void training_request_value(uint32_t bits, int value);
// kind: 0 none, 1 player left corner, 2 dummy right corner, 3 dummy left corner, 4 player
// right corner, 5 the two change places.
void training_request_restart(int kind);
// Once per refresh between frames: the bits carried out (0 none), their value in *value.
uint32_t training_poll_requests(int32_t* value);
// The bits posted and not yet carried out, and their value in *value (when not null).
uint32_t training_requests_pending(int32_t* value);
void training_execute_request(uint32_t bits, int32_t value);
void training_instant_restart(void);
void training_place_fighters(int kind);

// Game-state questions (false while the game's state is not reachable).
int training_fight_running(void);
int training_mode_active(void);
int training_versus_fight_running(void);
int training_replay_fight_playing(void);
int training_arcade_fight_running(void);
int training_arcade_game(void);
int training_at_select(void);
int training_versus_game(void);
int training_overlay_data_on(void);
int training_dummy_side(void);
int training_player_side(void);
// The human side of a versus game, as the frame loop chose it (Pause held 60 frames).
extern int32_t training_versus_human_side;

// ---- The dummy, its tape and the readouts.
void training_pad_step(void);
void training_reversal_hook(void);
void training_return_to_action(void);
void training_switch_dummy(int new_action, int other_tape_action);
void training_draw_readouts(void);
void training_draw_input_history(void);
// Tape words and pad words, with the facing rule (swap: left and right exchanged).
uint16_t training_tape_word(uint16_t pad_word, int swap);
uint16_t training_pad_word(uint16_t tape_word, int swap);

// ---- Reversals: the dummy's step each game frame (after its action's pad word is set), and
// the running state of a side cleared (one or both sides).
void training_reversal_step(Fighter* fighter);

// A reversal's input steps (at most 4): pad words (4 forward, 8 back) and their frames, and
// the command handed to the game's recognizer on the first step (command_kind 1 a move's
// motion number, 2 the high jump, 3 the dash, 4 the back dash; 0 none), with the button word it
// takes and, for a super, its required level.
struct TrainingStep {
    uint16_t word;
    uint16_t frames;
};
struct TrainingSteps {
    int count;
    TrainingStep steps[4];
    int command_kind;
    int motion;
    uint16_t recognizer_word;
    int level;
    int command_step; // the step that carries the command (after a roll cancel's press)
};
// Builds the steps of a row for the fighter (able: it can act now); 0 when the row cannot run.
int training_build_steps(Fighter* fighter, const ReversalRow* row, int able, TrainingSteps* out);

// The fighters' move tables: the extra actions (rows {fighter, direction group 1 forward,
// button 0-5, form}, training_extra_action_rows of them in use) and the motion table by
// fighter and command-list entry ({motion able, motion stunned, entry kind, extra pad bits},
// used where training_motion_written is set).
enum { TRAINING_EXTRA_ACTIONS = 54 };
extern const int8_t training_extra_actions[TRAINING_EXTRA_ACTIONS][4];
extern int training_extra_action_rows;
extern int8_t training_motion_table[TRAINING_FIGHTERS][48][4];
extern uint8_t training_motion_written[TRAINING_FIGHTERS][48];

// The menus' helpers: the basic actions of a groove (ids into out, at least 11 places; the
// count), the fighter's n-th extra action (null none), the actions that take a move, the
// grooves that run and small-jump, the jump variants, the super levels of a groove (kind: the
// move's level field) and the strengths a special's command names (bits 1 L, 2 M, 4 H; *kick
// set for a kick move); a command-list entry that follows another move is situational.
struct CommandList;
int training_basic_actions(int groove, int* out);
const int8_t* training_extra_action(int fighter, int n);
int training_action_takes_move(int action);
int training_groove_runs(int groove);
int training_groove_small_jump(int groove);
int training_jump_variants(int kind, int flag, int* out);
int training_super_levels(int groove, int kind, int* out);
int training_strengths_of(const CommandList* list, int entry, int* kick);
int training_move_is_situational(const CommandList* list, int entry);
// 1 when the fighter's motion row of a command-list entry is written and not {-1, -1}.
int training_motion_usable(int fighter, int entry);
void training_reversal_clear(int side);
void training_reversals_clear(void);
// The side's pad word before a running reversal's override, else word.
uint16_t training_reversal_pad(int side, uint16_t word);

// ---- The panels' records (outside the game's memory; kept by a replay's snapshots).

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

// The records, valid for the run (side & 1).
const TrainingFrameRing* training_frame_ring(void);
const TrainingThrowBoxes* training_throw_boxes(int side);
const TrainingAttackData* training_attack_data(int side);
const TrainingInputLog* training_input_log(int side);
// The cancel-tint switch: set by the HUD every pass (on in a training fight with [training]
// cancel_tint), read by the training's cancel tint.
extern int32_t training_cancel_tint_on;
// The tint of the side's cancel state (0 none) for the fighter drawing.
uint32_t training_cancel_tint(int side);

// The fighter code's notes for the panels: an attack started (n: its animation), a throw
// range tested (air 1 for an air throw's), a throw hold started, a throw's contact.
void training_count_attack(Fighter* fighter, int32_t n);
void training_note_attack_box(Fighter* fighter, int32_t entry, int32_t air);
void training_note_throw_hold(Fighter* fighter);
void training_note_hit_taken(Fighter* attacker, Fighter* victim);
// Once a game frame from the match step: the combo log and the panels' data.
void training_gather_frame(void);

enum { TRAINING_SNAPSHOT_BYTES = 3152 };
// The panels' records kept for replay seeking: the size of a copy (TRAINING_SNAPSHOT_BYTES), the copy made
// and put back (a restore raises every version), and everything cleared.
int training_snapshot_size(void);
void training_snapshot_save(uint8_t* record);
void training_snapshot_restore(const uint8_t* record);
void training_data_reset(void);

// ---- For the game-code test kit: everything the training keeps outside the game's memory
// back to a new run's. (That state is in no save state by design, so the kit's save-and-load
// check leaves it out.)
void training_reset_for_tests(void);
