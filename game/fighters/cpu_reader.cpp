// The computer script reader: words and bytes at the reading place, commands and group words,
// the script switches, sub-scripts, blocks and tests with the byte-level skips over their untaken
// parts, and the restart that follows a malformed word.
//
// The reader is written as a loop: a routine that "reads on" returns 1 and the loop reads the
// next word, so a reading is bounded by the frame's word budget (cpu_reading_take_word) and the
// nesting of the routines that read inside another reading (restarts, command routines).
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_views.h"
#include "runtime/records.h"
#include "base/log.h"
#include <stdint.h>
#include <string.h>

// Runs a computer fighter's script: words come from a reading place kept in the battle view, the
// high byte picks a group routine, the low byte gives the kind, and the loop goes on while
// routines return 1. A reading starts in cpu_resume_script, which returns to the saved place and
// saves the new one when the reading stops. Failed conditions hand over to byte-level skips, which
// follow the fighter's nesting depth and need the operand sizes in these tables to stay in step
// with the words. A malformed word loads the base script again, within a limited nesting.
const uint8_t cpu_action_operands[19] = {2, 0, 0, 0, 2, 0, 2, 2, 0, 0, 0, 0, 0, 2, 4, 4, 0, 0, 0};
// Operand bytes after the kind byte. They must match what cpu_walk_word reads: kinds 5 to 7 take a
// distance and a timer, hence 4. A wrong size would make a skip take operand bytes for words.
const uint8_t cpu_walk_operands[13] = {2, 2, 2, 2, 2, 4, 4, 4, 0, 0, 0, 2, 2};
const uint8_t cpu_setting_operands[4] = {4, 4, 0, 0};
// The skips measure the conditions of blocks with this table as well as those of tests.
const uint8_t cpu_condition_operands[44] = {2, 2, 0, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 2, 2, 0, 2, 0, 0, 0,
                                            2, 2, 0, 0, 2, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0};
// Indexed by character: the first one accepts sub-script numbers 0 to 27.
const uint8_t cpu_subscript_counts[48] = {28, 15, 20, 12, 8,  4,  4,  12, 15, 17, 18, 5,  4,  26, 13, 22,
                                          12, 4,  4,  5,  4,  21, 21, 21, 20, 19, 3,  18, 19, 22, 19, 18,
                                          3,  20, 19, 21, 22, 21, 20, 21, 12, 21, 14, 14, 21, 28, 23, 17};

namespace {

enum : uint8_t {
    OUTSIDE_BYTE = 0xFE, // what a place outside the computer block reads as: never a valid word
};

int is_command(uint16_t word) {
    return (word & 0xFF00) == CPU_COMMAND_FIRST;
}

// The place is a byte offset from the script's start, kept together with its word number and its
// odd bit: place 5 is word 2, second byte. Changing the place without going through here would
// leave the three fields in disagreement.
void set_place(uint16_t place) {
    BattleView* b = battle_view();
    b->script_place = place;
    b->script_word = uint16_t(place / 2);
    b->script_low_byte = uint16_t(place & 1);
}

// A command routine's run inside a reading, with the reading that it starts when it reads on.
void run_nested_command(Fighter* fighter) {
    // A refused entry returns before anything runs and must not be paired with a leave.
    if (!cpu_nest_enter(fighter)) return;
    if (cpu_run_command(fighter)) cpu_next_word(fighter);
    cpu_nest_leave();
}

// Steps 2 and 3 of reading a word: a command runs, then the word as it now is runs as a group
// word. 1: the reading goes on.
int obey_word(Fighter* fighter) {
    if (is_command(fv(fighter)->computer_script_word)) {
        run_nested_command(fighter);
        // The command may have used up the reading, in which case the word it left behind must not
        // be run.
        if (cpu_reading_halted()) return 0;
    }
    return cpu_run_group_word(fighter);
}

// The reading moves to a place kept outside it and the first word there is read (commands 0
// and 1, the sub-script return).
void read_first_word_at(Fighter* fighter, void* place) {
    FighterView* f = fv(fighter);
    // The saved place stays at the start of the script while the reading moves past its first
    // word.
    f->computer_script_resumed = place;
    cpu_move_reading_to(place);
    f->computer_script_word = cpu_read_word(fighter);
}

int command_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->computer_mode == 0) cpu_load_base_script(fighter);
    f->computer_mode = 1;
    cpu_load_play_script(fighter);
    read_first_word_at(fighter, f->computer_scripts[1]);
    // Returning 0 does not end the reading here: back in obey_word, the word just read is run as a
    // group word.
    return 0;
}

int command_back(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Kept because the mode is cleared before the test. A nonzero mode goes back to the place and
    // plan that cpu_play_call_word saved; mode 0 starts from a freshly loaded base script.
    const uint8_t m = f->computer_mode;
    f->computer_mode = 0;
    if (m) {
        f->computer_plan = f->computer_next_plan;
        read_first_word_at(fighter, f->computer_scripts[0]);
        if (is_command(f->computer_script_word)) {
            cpu_load_base_script(fighter);
            run_nested_command(fighter);
        }
    } else {
        cpu_load_base_script(fighter);
        read_first_word_at(fighter, f->computer_scripts[0]);
        if (is_command(f->computer_script_word)) run_nested_command(fighter);
    }
    return 0;
}

int command_by_chance(Fighter* fighter) {
    // The draw is 0 to 31, so an odds entry of 8 goes back for 8 of the 32 values, and an entry of
    // 32 or more would do so for all of them.
    if ((uint32_t(matchobj_random()) & 31) < cpu_return_odds[cpu_level_index(fighter)])
        return command_back(fighter);
    return command_play(fighter);
}

typedef int (*CpuWordRoutine)(Fighter* fighter);
// The order is the script format: the index is a word's high byte, and commands 3 to 15 use the
// same table shifted by three.
const CpuWordRoutine GROUP_ROUTINES[CPU_GROUPS] = {
    cpu_run_basic_action, cpu_walk_word,  cpu_jump_word,      cpu_attack_word, cpu_special_word,
    cpu_super_word,       cpu_test_word,  cpu_play_call_word, cpu_guard_word,  cpu_setting_word,
    cpu_block_word,       cpu_throw_word, cpu_subscript_word,
};

} // namespace

// ---- The reading place.

void cpu_move_reading_to(void* place) {
    // A null place is accepted: cpu_reading_place then gives null and cpu_read_byte gives
    // OUTSIDE_BYTE.
    battle_view()->script = place;
    set_place(0);
}

void* cpu_reading_place(void) {
    BattleView* b = battle_view();
    if (!b->script) return nullptr;
    // Built from the word number, so an odd byte offset is rounded down: offset 7 gives the
    // address 6 bytes past the start.
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(b->script) + 2u * b->script_word);
}

uint8_t cpu_read_byte(Fighter* fighter) {
    static int outside;
    BattleView* b = battle_view();
    const uint16_t place = b->script_place;
    const uintptr_t word = reinterpret_cast<uintptr_t>(b->script) + 2u * (place / 2);
    // Moves on before the bounds check, so a read outside the block still advances and a skip
    // cannot stand still on one byte.
    set_place(uint16_t(place + 1));
    const uint8_t* at = reinterpret_cast<const uint8_t*>(word);
    if (!b->script || !cpu_block_holds(fighter, at, 2)) {
        if (!outside++)
            log_line("computer: a script read outside the computer block; read as a malformed word");
        // This byte exceeds the group limits that the skips test, so a skip that runs off the
        // block ends in a restart.
        return OUTSIDE_BYTE;
    }
    // The byte view: a word's high byte comes first although the word is little-endian.
    return (place & 1) ? at[0] : at[1];
}

uint16_t cpu_read_word(Fighter* fighter) {
    // Two separate statements fix the order of the reads, which a single expression would leave
    // open. The word 0x1234 lies in memory as 34 12; the first read gives 0x12 and the second
    // 0x34.
    const uint8_t high = cpu_read_byte(fighter);
    const uint8_t low = cpu_read_byte(fighter);
    return uint16_t(high << 8 | low);
}

void cpu_skip_bytes(int n) {
    // n may be negative: the branch skip steps back by 2 to have a word read again.
    set_place(uint16_t(battle_view()->script_place + n));
}

// ---- Reading.

void cpu_next_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    for (;;) {
        if (!cpu_reading_take_word(fighter)) return;
        f->computer_script_word = cpu_read_word(fighter);
        // Saved after the word but before its operands are read.
        f->computer_script_resumed = cpu_reading_place();
        if (!obey_word(fighter)) return;
    }
}

void cpu_resume_script(Fighter* fighter) {
    FighterView* f = fv(fighter);
    cpu_move_reading_to(f->computer_script_resumed);
    if (cpu_reading_take_word(fighter)) {
        f->computer_script_word = cpu_read_word(fighter);
        if (obey_word(fighter)) cpu_next_word(fighter);
    }
    // Saves where the reading stopped and makes that the new start, with offset 0. The mode is
    // looked up now because a word may have changed it: after a play call the play script's place
    // is updated, and the base script's return place in slot 0 is kept.
    void* reached = cpu_reading_place();
    f->computer_script_resumed = reached;
    cpu_move_reading_to(reached);
    if (f->computer_mode < 4) f->computer_scripts[f->computer_mode] = reached;
}

int cpu_run_command(Fighter* fighter) {
    static int logged;
    const uint8_t n = uint8_t(fv(fighter)->computer_script_word & 0xFF);
    if (n >= CPU_COMMANDS) {
        if (!logged++) log_line("a computer script command past the known ones: %d (none was ever met)", n);
        return 0;
    }
    if (n == 0) return command_play(fighter);
    if (n == 1) return command_back(fighter);
    if (n == 2) return command_by_chance(fighter);
    // The low byte is split into ranges: 0 to 2 switch scripts, 3 to 15 run a group routine and 16
    // upward a basic action. Command 5 runs cpu_jump_word and command 18 runs basic action 2.
    if (n < 16) return GROUP_ROUTINES[n - 3](fighter);
    return cpu_basic_action(fighter, n - 16);
}

int cpu_run_group_word(Fighter* fighter) {
    // 0x0102 is group 1, cpu_walk_word, with kind 2.
    const uint8_t h = uint8_t(fv(fighter)->computer_script_word >> 8);
    if (h < CPU_GROUPS) return GROUP_ROUTINES[h](fighter);
    return cpu_restart_script_noting(fighter, 1, h);
}

int cpu_run_basic_action(Fighter* fighter) {
    const uint8_t l = uint8_t(fv(fighter)->computer_script_word & 0xFF);
    if (l < CPU_BASIC_ACTIONS) return cpu_basic_action(fighter, l);
    return cpu_restart_script_noting(fighter, 2, l);
}

// ---- The restart.

int cpu_restart_script(Fighter* fighter, int kind) {
    FighterView* f = fv(fighter);
    // The field is used as one byte for each side. It is written before the nesting check, so the
    // kind is noted even when the restart itself is refused.
    reinterpret_cast<uint8_t*>(&battle_view()->script_restart_kind)[fighter_side_of(fighter)] = uint8_t(kind);
    // The reading below can meet another malformed word and come back here, so this limit is what
    // ends a base script that keeps failing. The return is 0 on both paths, which stops the
    // reading that called.
    if (!cpu_nest_enter(fighter)) return 0;
    cpu_load_base_script(fighter);
    f->computer_script_resumed = f->computer_scripts[0];
    cpu_resume_script(fighter);
    if (!cpu_reading_halted()) cpu_plan_step(fighter);
    cpu_nest_leave();
    return 0;
}

int cpu_restart_script_noting(Fighter* fighter, int kind, uint16_t value) {
    uint16_t* noted = &battle_view()->script_restart_byte[fighter_side_of(fighter)];
    // A restart may meet another bad word that notes its own value in the same field. For these
    // kinds the outer value is written last and replaces it; for the others the inner value stays.
    const int after = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8;
    if (!after) *noted = value;
    cpu_restart_script(fighter, kind);
    if (after) *noted = value;
    return 0;
}

// ---- Play calls and sub-scripts.

int cpu_play_call_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t l = uint8_t(f->computer_script_word & 0xFF);
    if (l >= 2) return cpu_restart_script_noting(fighter, 19, l);
    // Kind 1 makes the call by chance, and a draw at or above the odds reads on in the present
    // script. Kind 0 draws no number and so leaves the random sequence alone.
    if (l == 1 && (uint32_t(matchobj_random()) & 31) >= cpu_call_odds[cpu_level_index(fighter)]) return 1;
    f->computer_next_plan = f->computer_plan;
    f->computer_mode = 1;
    // Taken while the reading still stands just past this word. command_back returns here and
    // restores the plan saved above.
    f->computer_scripts[0] = cpu_reading_place();
    cpu_load_play_script(fighter);
    return 1;
}

int cpu_subscript_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    switch (f->computer_script_word & 0x0F) {
    case 0: {
        const uint16_t n = cpu_read_word(fighter);
        f->computer_script_value = n;
        const uint8_t c = f->character;
        if (c < FIGHTER_CHARACTERS && n < cpu_subscript_counts[c]) {
            // Each side has one return place, so a sub-script that calls another loses its own way
            // back.
            battle_view()->script_returns[side] = cpu_reading_place();
            const uint8_t* table = cpu_table(fighter, 5);
            // Doubles as the mark for no script: an entry that cannot be read leaves it in place.
            // The reading then moves to null, whose bytes form a malformed word. Otherwise the
            // offset counts from the start of the table.
            uint32_t offset = 0xFFFFFFFFu;
            if (table && cpu_block_holds(fighter, table + 4u * n, 4)) memcpy(&offset, table + 4u * n, 4);
            const uint8_t* script =
                table && offset != 0xFFFFFFFFu
                    ? reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(table) + offset)
                    : nullptr;
            cpu_move_reading_to(cpu_block_holds(fighter, script, 2) ? const_cast<uint8_t*>(script) : nullptr);
        }
        // A number past the character's count reaches this too, and the reading simply goes on
        // after the operand.
        return 1;
    }
    case 1:
        f->computer_script_resumed = battle_view()->script_returns[side];
        cpu_move_reading_to(f->computer_script_resumed);
        return 1;
    default:
        return 0;
    }
}

// ---- Blocks and tests.

int cpu_block_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t l = uint8_t(f->computer_script_word & 0xFF);
    // Kind 0 opens a block, 1 tests another branch, 2 starts the branch without a condition, 3
    // leaves and 4 closes. A finished branch has to leave through kind 3, because kinds 1 and 2
    // met in normal reading go on into their own branch.
    switch (l) {
    case 0:
        ++f->computer_block_depth;
        return cpu_block_condition(fighter);
    case 1:
        return cpu_block_condition(fighter);
    case 2:
        return 1;
    case 3:
        battle_view()->script_skip_depth = f->computer_block_depth;
        return cpu_skip_to_block_end(fighter);
    case 4:
        --f->computer_block_depth;
        return 1;
    default:
        return cpu_restart_script_noting(fighter, 21, l);
    }
}

int cpu_block_condition(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint16_t c = cpu_read_word(fighter);
    if (c >= CPU_BLOCK_CONDITIONS) return cpu_restart_script_noting(fighter, 22, c);
    if (cpu_block_condition_holds(fighter, c)) return 1;
    // The depth of the failed block tells the skip which branch and end words belong to it and
    // which to blocks nested inside.
    battle_view()->script_skip_depth = f->computer_block_depth;
    return cpu_skip_failed_branch(fighter);
}

int cpu_test_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t kind = uint8_t(f->computer_script_word & 0x0F);
    switch (kind) {
    case 0: {
        ++f->computer_condition_depth;
        f->computer_script_value = cpu_read_word(fighter);
        const uint8_t c = uint8_t(f->computer_script_value & 0xFF);
        if (c >= CPU_TEST_CONDITIONS) return cpu_restart_script_noting(fighter, 10, c);
        if (cpu_test_condition_holds(fighter, c)) return 1;
        battle_view()->script_skip_depth = f->computer_condition_depth;
        return cpu_skip_failed_test(fighter);
    }
    // Normal reading meets the else word after the part for a true condition, so the else part is
    // skipped from here.
    case 1:
        battle_view()->script_skip_depth = f->computer_condition_depth;
        return cpu_skip_failed_test(fighter);
    case 2:
        --f->computer_condition_depth;
        return 1;
    default:
        return cpu_restart_script_noting(fighter, 9, kind);
    }
}

// ---- The skips. Each returns 1 when it stopped where reading goes on, 0 after a restart.

int cpu_skip_operands(Fighter* fighter, uint8_t group, int k1, int k2, int k3) {
    // The caller has read the group byte, so the place stands on the kind byte and the sizes
    // include it: a jump is 1 + 6 = 7 bytes. Groups 6 and 10 to 12 never get here, as the callers
    // deal with them. k1 to k3 are the restart kinds for a bad action, walk or setting.
    switch (group) {
    case 0: {
        const uint8_t a = cpu_read_byte(fighter);
        if (a >= CPU_BASIC_ACTIONS) return cpu_restart_script_noting(fighter, k1, a), 0;
        cpu_skip_bytes(cpu_action_operands[a]);
        return 1;
    }
    case 1: {
        const uint8_t k = cpu_read_byte(fighter);
        if (k >= CPU_WALK_KINDS) return cpu_restart_script_noting(fighter, k2, k), 0;
        cpu_skip_bytes(cpu_walk_operands[k]);
        return 1;
    }
    case 2:
        cpu_skip_bytes(7);
        return 1;
    case 3:
    case 4:
    case 5:
        cpu_skip_bytes(3);
        return 1;
    case 9: {
        const uint8_t k = cpu_read_byte(fighter);
        if (k >= CPU_SETTING_KINDS) return cpu_restart_script_noting(fighter, k3, k), 0;
        cpu_skip_bytes(cpu_setting_operands[k]);
        return 1;
    }
    default: // 7 and 8: the kind byte
        cpu_skip_bytes(1);
        return 1;
    }
}

namespace {

// A condition number read as signed and its operand bytes passed over: a negative number
// passes nothing, one of 44 or more restarts (noting note). 0 after the restart.
int pass_signed_condition(Fighter* fighter, int kind, int note) {
    const int16_t w = int16_t(cpu_read_word(fighter));
    if (w < 0) return 1;
    if (w >= int(CPU_TEST_CONDITIONS)) {
        cpu_restart_script_noting(fighter, kind, uint16_t(note));
        return 0;
    }
    cpu_skip_bytes(cpu_condition_operands[w]);
    return 1;
}

// The unsigned form: any number of 44 or more restarts.
int pass_unsigned_condition(Fighter* fighter, int kind) {
    const uint16_t w = cpu_read_word(fighter);
    if (w >= CPU_TEST_CONDITIONS) {
        cpu_restart_script_noting(fighter, kind, w);
        return 0;
    }
    cpu_skip_bytes(cpu_condition_operands[w]);
    return 1;
}

// An end word met by a skip: the depth one less; 1 when that closes the skipped block.
int closes(uint8_t* depth) {
    BattleView* b = battle_view();
    --*depth;
    // With a skip depth of 2, the end of a nested block goes from 3 to 2 and leaves 0; the block's
    // own end goes from 2 to 1 and leaves 1, which closes it.
    b->script_depth_left = uint8_t(b->script_skip_depth - *depth);
    return b->script_depth_left == 1;
}

// A test word met by a block skip: a test's condition passed over (read signed or unsigned,
// restart kind on a number past the conditions), its else and end passed, another kind a
// restart of kind_past. 0 after a restart.
int pass_test_in_block(Fighter* fighter, int signed_number, int kind, int kind_past) {
    const uint8_t k = cpu_read_byte(fighter);
    if (k == 0)
        return signed_number ? pass_signed_condition(fighter, kind, 0)
                             : pass_unsigned_condition(fighter, kind);
    if (k > 2) {
        cpu_restart_script_noting(fighter, kind_past, k);
        return 0;
    }
    // The else and end words have no operands. computer_condition_depth is not touched, since a
    // test that lies wholly inside the skipped part would add one and take it away again.
    return 1;
}

} // namespace

int cpu_skip_failed_branch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    uint8_t* depth = &f->computer_block_depth;
    for (;;) {
        // A skip spends the same budget as reading, so a block without an end cannot hold the
        // frame. Running out also returns 0, without a restart.
        if (!cpu_reading_take_word(fighter)) return 0;
        const uint8_t b = cpu_read_byte(fighter);
        // Groups 11 and 12 restart here as well, whereas cpu_skip_failed_test passes over them.
        if (b > 10) return cpu_restart_script_noting(fighter, 24, b), 0;
        if (b == 6) {
            if (!pass_test_in_block(fighter, 0, 27, 28)) return 0;
            continue;
        }
        if (b == 10) {
            const uint8_t k = cpu_read_byte(fighter);
            const uint8_t skip = battle_view()->script_skip_depth;
            switch (k) {
            case 0:
                ++*depth;
                if (!pass_signed_condition(fighter, 30, 0)) return 0;
                continue;
            case 1:
                if (*depth == skip) {
                    // Steps back onto the branch word so that the reading loop meets it again:
                    // cpu_block_word then tests this branch's own condition.
                    cpu_skip_bytes(-2);
                    return 1;
                }
                if (!pass_signed_condition(fighter, 31, 1)) return 0;
                continue;
            case 2:
                if (*depth == skip) {
                    cpu_skip_bytes(-2);
                    return 1;
                }
                continue;
            case 3:
                continue;
            case 4:
                // Unlike a branch word, the end is not read again: closes has already lowered the
                // depth, and a second reading would lower it twice.
                if (closes(depth)) return 1;
                continue;
            default:
                return 1;
            }
        }
        if (!cpu_skip_operands(fighter, b, 25, 26, 29)) return 0;
    }
}

int cpu_skip_to_block_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    uint8_t* depth = &f->computer_block_depth;
    for (;;) {
        if (!cpu_reading_take_word(fighter)) return 0;
        const uint8_t b = cpu_read_byte(fighter);
        if (b > 10) return cpu_restart_script_noting(fighter, 32, b), 0;
        if (b == 6) {
            if (!pass_test_in_block(fighter, 1, 35, 36)) return 0;
            continue;
        }
        if (b == 10) {
            const uint8_t k = cpu_read_byte(fighter);
            switch (k) {
            case 0:
                ++*depth;
                if (!pass_signed_condition(fighter, 38, k)) return 0;
                continue;
            case 1:
                // A branch was already taken, so further branches are passed over even at the
                // block's own level, and only the end word stops the skip.
                if (!pass_signed_condition(fighter, 38, k)) return 0;
                continue;
            case 2:
            case 3:
                continue;
            case 4:
                if (closes(depth)) return 1;
                continue;
            default:
                return cpu_restart_script_noting(fighter, 39, k), 0;
            }
        }
        if (!cpu_skip_operands(fighter, b, 33, 34, 37)) return 0;
    }
}

int cpu_skip_failed_test(Fighter* fighter) {
    FighterView* f = fv(fighter);
    uint8_t* depth = &f->computer_condition_depth;
    for (;;) {
        if (!cpu_reading_take_word(fighter)) return 0;
        const uint8_t b = cpu_read_byte(fighter);
        if (b >= 13) return cpu_restart_script_noting(fighter, 11, b), 0;
        if (b == 6) {
            const uint8_t k = cpu_read_byte(fighter);
            if (k >= 3) return cpu_restart_script_noting(fighter, 14, k), 0;
            if (k == 0) {
                ++*depth;
                if (!pass_unsigned_condition(fighter, 15)) return 0;
            } else if (k == 1) {
                // Stops just after the else word, without stepping back, because reading that word
                // again would start a new skip. With a skip depth of 1, a nested test raises the
                // depth to 2, so its else word does not match.
                if (*depth == battle_view()->script_skip_depth) return 1;
            } else if (closes(depth)) {
                return 1;
            }
            continue;
        }
        if (b == 10) {
            const uint8_t k = cpu_read_byte(fighter);
            if (k >= 5) return cpu_restart_script_noting(fighter, 17, k), 0;
            // Only an opening or a further branch carries a condition. The block depth is left
            // alone, as whole blocks inside the skipped part balance out.
            if (k <= 1 && !pass_unsigned_condition(fighter, 18)) return 0;
            continue;
        }
        if (b == 11) {
            // The kind byte and the one operand word of a throw.
            cpu_skip_bytes(3);
            continue;
        }
        if (b == 12) {
            // A sub-script call has a number after its kind byte, and a return has nothing.
            if (cpu_read_byte(fighter) == 0) cpu_skip_bytes(2);
            continue;
        }
        if (!cpu_skip_operands(fighter, b, 12, 13, 16)) return 0;
    }
}
