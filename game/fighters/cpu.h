#pragma once
// The computer player: the control layer (modes, the per-frame step, answers, decisions, the
// level tables), the script reader with its skips and restarts, the basic actions, the script
// conditions, and the movement, attack and air attack words with their per-frame steps.
//
// A computer fighter's behaviour is the data of its computer block (the fighter's fourth file,
// bound into entries 8 to 15 of its graphics record): every read of a script, a table or a
// choice record stays inside that block, and a place outside it reads as a malformed word. Every
// chance is drawn from matchobj_random, in the order the routines below give; the reader's
// state lives in Battle and Fighter, so states and rollback repeat the computer's choices.
// Game fiber only; every routine takes one of the two Fighter records of game memory.
#include <stdint.h>

struct Fighter;

enum : uint32_t {
    CPU_COMMAND_FIRST = 0xFF00, // command 0; command n is 0xFF00 + n
    CPU_COMMANDS = 35,          // routines of the command table
    CPU_GROUPS = 13,            // group words 0x0000 to 0x0CFF
    CPU_BASIC_ACTIONS = 19,     // group 0 kinds
    CPU_WALK_KINDS = 13,        // group 1 kinds
    CPU_SETTING_KINDS = 4,      // group 9 kinds
    CPU_BLOCK_CONDITIONS = 31,  // group 10's conditions
    CPU_TEST_CONDITIONS = 44,   // group 6's conditions
    CPU_STEPS = 29,             // the action steps S0 to S28
    CPU_TABLES = 8,             // tables of a computer block
    CPU_CHOICE_PICKS = 96,      // pick bytes of a choice record; its offsets follow
    CPU_READING_WORDS = 4096,   // the most words one frame's readings of a fighter take
};

// ---- Control.
void cpu_step(Fighter* fighter);
int cpu_decision_due(Fighter* fighter);
void cpu_start_decision(Fighter* fighter);
int cpu_free_to_act(Fighter* fighter);
void cpu_plan_step(Fighter* fighter);
int cpu_answer_due(Fighter* fighter);
void cpu_action_end(Fighter* fighter);
void cpu_back_to_base(Fighter* fighter);
void cpu_maybe_back_to_base(Fighter* fighter);
void cpu_load_base_script(Fighter* fighter);
void cpu_load_play_script(Fighter* fighter);
void cpu_set_level_wait(Fighter* fighter);
// The computer's wait at a level 0-31 (0 outside); the HUD's rank panel shows it.
int16_t cpu_level_wait(int level);
// The action ends: the three bytes of Fighter.computer_choice become 0 (the state is kept).
void cpu_end_action(Fighter* fighter);
// The choice bytes (computer_choice_extra, computer_choice, computer_mode) cleared: the next
// step loads the base script afresh, as at a fighter's set-up and after a hit's recovery.
void cpu_clear_choices(Fighter* fighter);
// For tests: a routine told after each outermost cpu_step (null: none; the kit's reset clears
// it), where a test puts what the step should also do.
void cpu_set_step_watch(void (*watch)(Fighter* fighter));
// The action (group, kind) named in bytes 1 and 2 of Fighter.computer_choice.
void cpu_start_action(Fighter* fighter, uint8_t group, uint8_t kind);
// The steps' "timer -1": computer_timer decreased, and at 0 or below set to 0 and the action
// ended (1).
int cpu_count_down(Fighter* fighter);
// The action ended when the condition holds.
void cpu_end_if(Fighter* fighter, int condition);
// An action step's hand-over to an answer: mode 2, its script chosen and read now.
void cpu_take_answer(Fighter* fighter);

// The level tables (by level 0-31, or by matchobj_random & 31 for the jitter).
extern const int16_t cpu_wait_base[32];
extern const int16_t cpu_wait_jitter[32];
extern const uint8_t cpu_return_odds[32];
extern const uint8_t cpu_call_odds[32];
// Fighter.level as the tables' index: a level past 31 counts as 31 (logged once).
int cpu_level_index(const Fighter* fighter);

// ---- The reader. Routines that read on return 1 (the reading goes on with the next word);
// 0 means the reading stops (an action started, a stop word, or a restart that read on its own).
void cpu_resume_script(Fighter* fighter);
void cpu_next_word(Fighter* fighter);
int cpu_run_command(Fighter* fighter);
int cpu_run_group_word(Fighter* fighter);
int cpu_run_basic_action(Fighter* fighter);
// Basic action a (0-18) of the word being obeyed: its operands read, the action started or the
// word passed over (1: read on).
int cpu_basic_action(Fighter* fighter, int action);
uint16_t cpu_read_word(Fighter* fighter);
uint8_t cpu_read_byte(Fighter* fighter);
void cpu_skip_bytes(int n);
int cpu_restart_script(Fighter* fighter, int kind);
int cpu_restart_script_noting(Fighter* fighter, int kind, uint16_t value);
int cpu_play_call_word(Fighter* fighter);
int cpu_subscript_word(Fighter* fighter);
int cpu_block_word(Fighter* fighter);
int cpu_block_condition(Fighter* fighter);
int cpu_test_word(Fighter* fighter);
int cpu_skip_failed_branch(Fighter* fighter);
int cpu_skip_to_block_end(Fighter* fighter);
int cpu_skip_failed_test(Fighter* fighter);
int cpu_skip_operands(Fighter* fighter, uint8_t group, int k1, int k2, int k3);
// The reading place moved to a word place (Battle.script = place, script_place 0).
void cpu_move_reading_to(void* place);
// The absolute word place of the reading (Battle.script + 2 x script_word).
void* cpu_reading_place(void);

// Operand bytes by basic action, walk kind, setting kind and condition; sub-scripts a fighter has.
extern const uint8_t cpu_action_operands[19];
extern const uint8_t cpu_walk_operands[13];
extern const uint8_t cpu_setting_operands[4];
extern const uint8_t cpu_condition_operands[44];
extern const uint8_t cpu_subscript_counts[48];

// ---- The computer block of a side: its bytes, table t's place (null outside the block) and
// whether n bytes at p lie inside it.
struct CpuBlock {
    const uint8_t* start;
    uint32_t size;
};
CpuBlock cpu_block_of(const Fighter* fighter);
int cpu_block_holds(const Fighter* fighter, const void* p, uint32_t n);
uint8_t* cpu_table(const Fighter* fighter, int t);

// ---- Basic actions and their helpers.
int cpu_copy_opponent_attack(Fighter* fighter);
void cpu_start_copied_attack(Fighter* fighter);
int cpu_projectile_distance(Fighter* fighter, Fighter* projectile);
// The opponent is open (the shared test of the basic actions and the conditions).
int cpu_opponent_open(Fighter* fighter);
// The opponent's projectile out (level 0 not 0) or live (level 0 is 1), or null.
Fighter* cpu_opponent_projectile(Fighter* fighter, int live);
// Step Sn (0-28) of the current action.
void cpu_run_step(Fighter* fighter, int n);
// The fighter's own projectile record, when it has one out (Fighter.projectiles not 0).
Fighter* cpu_own_projectile(Fighter* fighter);
// Stand: levels (1, 0, 0, 0) unless already (1, 0, 0).
void cpu_stand(Fighter* fighter);
void cpu_face_opponent(Fighter* fighter);

// ---- Conditions: block condition c (0-30) and test condition c (0-43), 1 holds.
int cpu_block_condition_holds(Fighter* fighter, int c);
int cpu_test_condition_holds(Fighter* fighter, int c);

// ---- Movement, attacks and air attacks.
int cpu_walk_word(Fighter* fighter);
int cpu_jump_word(Fighter* fighter);
int cpu_attack_word(Fighter* fighter);
int cpu_special_word(Fighter* fighter);
int cpu_super_word(Fighter* fighter);
int cpu_guard_word(Fighter* fighter);
int cpu_setting_word(Fighter* fighter);
int cpu_throw_word(Fighter* fighter);
void cpu_start_ground_attack(Fighter* fighter, int kind);
void cpu_decode_attack_word(Fighter* fighter, uint16_t word);
void cpu_read_air_plan(Fighter* fighter);
int cpu_air_attack_step(Fighter* fighter);
int cpu_air_window(Fighter* fighter);
int cpu_walk_target_far(Fighter* fighter);
int cpu_walking_into_wall(Fighter* fighter);

// ---- Internal to the computer player's files: the reading's word budget and nesting.
// 1 while the frame's readings of the fighter may take one more word (a word is counted); 0 when
// the budget or the nesting bound ran out (the readings then stop, logged once a side).
int cpu_reading_take_word(Fighter* fighter);
int cpu_reading_halted(void);
// Nesting of the reader's own calls (a restart, a command routine, an answer's step); 0 when
// too deep.
int cpu_nest_enter(Fighter* fighter);
void cpu_nest_leave(void);
