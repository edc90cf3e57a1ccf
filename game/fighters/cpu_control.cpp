// The computer player's control: the per-frame step with its four modes and their scripts, the
// action step table, answers and decisions, the ends of actions and the returns to the base
// script, the level tables; and the computer block's bounds and the reading's budget that every
// file of the computer player shares.
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_views.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

// Base wait by computer level, falling from 36 at level 0 to 0 from level 28 on.
// cpu_set_level_wait adds the jitter below, and cpu_level_wait returns it bare.
const int16_t cpu_wait_base[32] = {36, 36, 35, 35, 34, 34, 33, 33, 32, 30, 28, 26, 24, 22, 20, 18,
                                   16, 14, 13, 12, 10, 8,  6,  4,  3,  2,  1,  1,  0,  0,  0,  0};
// Indexed by a random draw of 0 to 31, not by level. Repeated entries act as weights: -1 and 0
// fill eight places each, while -4 and 4 have one each.
const int16_t cpu_wait_jitter[32] = {-4, -3, -3, -3, -2, -2, -2, -2, -1, -1, -1, -1, -1, -1, -1, -1,
                                     0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  2,  2,  3,  3,  4};
// Chances out of 32, by level, that cpu_maybe_back_to_base only ends the action instead of
// returning to the base script: 4 at level 0, 28 at level 31.
const uint8_t cpu_return_odds[32] = {4,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 14, 15, 15, 16,
                                     16, 16, 16, 17, 17, 17, 18, 20, 22, 24, 24, 25, 25, 26, 27, 28};
// Chances out of 32, by level, for test condition 43. A draw of 0 to 31 must be below the entry,
// so the 32s from level 25 on hold for every draw.
const uint8_t cpu_call_odds[32] = {2,  3,  4,  5,  6,  7,  8,  10, 12, 14, 16, 18, 20, 22, 23, 24,
                                   25, 26, 27, 28, 29, 30, 30, 31, 31, 32, 32, 32, 32, 32, 32, 32};

namespace {

enum : uint32_t {
    COMPUTER_FILE = 0x167000, // the computer block's offset in a side's place
    NEST_LIMIT = 24,          // nested restarts, command routines and answers of one reading
    // These are table numbers as cpu_table takes them. TABLE_ODDS differs from the others in
    // holding a 32-bit mask for each level, where they hold signed offsets to scripts or records.
    TABLE_BASE = 0,
    TABLE_PLAY = 1,
    TABLE_ANSWER = 2,
    TABLE_DECISION = 3,
    TABLE_ODDS = 4,
    TABLE_PLAY_22 = 6,
    URGENCIES = 4,
    DECISIONS = 4,
    FIGHTER_OWN_PLAY_TABLE = 22,
};

// The counter belongs to the caller, so each kind of problem is logged the first time only and a
// bad script met every frame cannot flood the log.
void once(int* logged, const char* text, int value) {
    if (!(*logged)++) log_line("computer: %s (%d); kept in bounds", text, value);
}

// Copied bytewise because a place in the block need not be aligned for a 32-bit read.
int32_t i32_at(const uint8_t* at) {
    int32_t v;
    memcpy(&v, at, 4);
    return v;
}

// The frame's reading budget: words left, the nesting depth, the side whose reading it is and
// whether it ran out. Only meaningful during one top-level call; never part of a state.
struct Reading {
    int words;
    int depth;
    int halted;
    // One flag for each side, shared by the word limit and the nesting limit. cpu_nest_enter does
    // not clear it, so a side is reported once, not once per reading.
    int logged[2];
};
Reading g_reading = {CPU_READING_WORDS, 0, 0, {0, 0}};

void (*g_step_watch)(Fighter* fighter);

// Passes 0, 1, 2, 4, 6 and everything from 20 up.
int level2_qualifies(uint8_t r2) {
    return !(r2 == 3 || r2 == 5 || (r2 >= 7 && r2 <= 19));
}

int levels_are(const FighterView* f, uint8_t r0, uint8_t r1) {
    return f->state[0] == r0 && f->state[1] == r1;
}

// The opponent's current frame has a hurt-box set.
int opponent_hurtable(Fighter* fighter) {
    const uint8_t* frame = static_cast<const uint8_t*>(fv(fighter_other(fighter))->frame);
    // Twenty bytes must be held before byte 8 is looked at. A frame that is null or not held
    // counts as having no hurt box.
    return frame && gmem_holds_data(frame, 20) && frame[8] != 0;
}

// The opponent's answer class: byte 3 of its current move record (negative: none).
int answer_class(Fighter* fighter) {
    const uint8_t* move = static_cast<const uint8_t*>(fv(fighter_other(fighter))->move);
    // A missing move record gives the same kind of answer as a negative class, so callers need
    // only test for below zero.
    if (!move || !gmem_holds_data(move, 4)) return -1;
    return int8_t(move[3]);
}

// A script of an offset table: the table's place plus a signed offset, inside the block or null.
uint8_t* script_at(const Fighter* fighter, const uint8_t* table, int32_t offset) {
    static int outside;
    if (!table) return nullptr;
    // The sum is made on integers because a bad offset may point anywhere, and pointer arithmetic
    // outside the block would be undefined before the check could refuse it. Two bytes are
    // required so that the header word fits.
    const uint8_t* at =
        reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(table) + uintptr_t(intptr_t(offset)));
    if (!cpu_block_holds(fighter, at, 2)) {
        once(&outside, "a script outside the computer block", offset);
        return nullptr;
    }
    return const_cast<uint8_t*>(at);
}

// Entry i of a table of signed offsets (0 when outside the block).
int32_t entry_of(const Fighter* fighter, const uint8_t* table, uint32_t i) {
    static int outside;
    // The 64-bit multiplication keeps a large index from wrapping round to a place that would pass
    // the check.
    if (!table || !cpu_block_holds(fighter, table + 4ull * i, 4)) {
        once(&outside, "a computer table entry outside the block", int(i));
        return 0;
    }
    return i32_at(table + 4ull * i);
}

// A past-the-end index becomes the last entry. The count must not be zero, since count - 1 would
// then wrap; clamped_entry handles an empty list itself for that reason.
uint32_t bounded(uint32_t index, uint32_t count, int* logged, const char* what) {
    if (index < count) return index;
    once(logged, what, int(index));
    return count - 1;
}

// The common part of every load: the header word into computer_plan, the place after it kept as
// the mode's entry.
void load_script(Fighter* fighter, uint8_t* script, int mode) {
    FighterView* f = fv(fighter);
    f->computer_answers_off = 0;
    cpu_move_reading_to(script);
    f->computer_plan = cpu_read_word(fighter);
    f->computer_condition_depth = 0;
    f->computer_block_depth = 0;
    // Saved after the header word has been read, so a resumed script starts at its first word past
    // the header and does not take the header for a command.
    f->computer_scripts[mode] = cpu_reading_place();
}

// The length of a list of signed offsets as its data gives it: a list's entries come before
// every place they name (counted from origin), so it ends at the first place one of them names
// past the list, or at the block's end; at most cap entries.
uint32_t list_length(const Fighter* fighter, const uint8_t* list, const uint8_t* origin, uint32_t cap) {
    if (!list || !origin) return 0;
    const CpuBlock block = cpu_block_of(fighter);
    uintptr_t end = reinterpret_cast<uintptr_t>(block.start) + block.size;
    const uintptr_t first = reinterpret_cast<uintptr_t>(list);
    uint32_t n = 0;
    // The end moves closer as entries are read. With list and origin both at 0x100 and a first
    // offset of 12, the end becomes 0x10C; unless a later entry names a nearer place, entries at
    // 0x100, 0x104 and 0x108 fit and the length is 3.
    while (n < cap && first + 4ull * (n + 1) <= end) {
        const uintptr_t target =
            reinterpret_cast<uintptr_t>(origin) + uintptr_t(intptr_t(i32_at(list + 4ull * n)));
        ++n;
        // A target before the entries already counted is ignored, so a backward offset cannot cut
        // the list short.
        if (target >= first + 4ull * n && target < end) end = target;
    }
    return n;
}

// An index of such a list clamped into it (logged once); the list's entry.
int32_t clamped_entry(const Fighter* fighter, const uint8_t* list, const uint8_t* origin, uint32_t i,
                      uint32_t cap, int* logged, const char* what) {
    const uint32_t n = list_length(fighter, list, origin, cap);
    if (n == 0) return entry_of(fighter, list, 0);
    return entry_of(fighter, list, bounded(i, n, logged, what));
}

// A pick from a choice record (entry i of table t, counted from the start of table origin),
// the picked script (counted from origin too) loaded for the mode.
void load_choice(Fighter* fighter, int t, int origin_table, uint32_t i, int mode) {
    // The choice takes two steps. Entry i leads to a record whose leading bytes are picks, one of
    // which is drawn at random; the pick then indexes the offset list that starts CPU_CHOICE_PICKS
    // bytes into the record.
    static int bad_group, bad_class, bad_pick;
    FighterView* f = fv(fighter);
    const uint8_t* origin = cpu_table(fighter, origin_table);
    const uint8_t* list = cpu_table(fighter, t);
    // Only the answer table is measured, because its index comes from the opponent's move data and
    // can be anything from 0 to 127. The play tables get an urgency already bounded by the caller.
    const int32_t chosen = t == TABLE_ANSWER ? clamped_entry(fighter, list, origin, i, 128, &bad_class,
                                                             "an answer class past the table")
                                             : entry_of(fighter, list, i);
    uint8_t* record = script_at(fighter, origin, chosen);
    const uint32_t group = f->computer_play_group <= 0x40 ? f->computer_play_group : 0x40;
    if (group != f->computer_play_group)
        once(&bad_group, "a play group past the picks", f->computer_play_group);
    // The group selects a run of 32 picks and the draw one of them: group 0x20 with draw 5 reads
    // byte 37. With the group held to 0x40, byte 95 is the furthest reached.
    const uint32_t at = group + (uint32_t(matchobj_random()) & 31);
    // Stays 0, the first script of the list, when the pick byte cannot be read.
    uint8_t pick = 0;
    if (record && cpu_block_holds(fighter, record + at, 1)) pick = record[at];
    f->computer_play_picked = pick;
    uint8_t* offsets = record ? record + CPU_CHOICE_PICKS : nullptr;
    const int32_t script =
        clamped_entry(fighter, offsets, origin, pick, 256, &bad_pick, "a pick past its record");
    load_script(fighter, script_at(fighter, origin, script), mode);
}

void load_mode_script(Fighter* fighter) {
    static int bad_next;
    FighterView* f = fv(fighter);
    switch (f->computer_mode) {
    case 0:
        cpu_load_base_script(fighter);
        break;
    case 1:
        cpu_load_play_script(fighter);
        break;
    case 2: {
        const int c = answer_class(fighter);
        // The class is read afresh here, separately from the check in cpu_answer_due, so a
        // negative one is still possible and falls back to entry 0.
        load_choice(fighter, TABLE_ANSWER, TABLE_ANSWER, c < 0 ? 0 : uint32_t(c), 2);
        break;
    }
    // Mode 3, as cpu_step masks the mode to 0 to 3 before the load. Its script comes straight from
    // the decision table, with no random pick.
    default: {
        const uint32_t n = bounded(f->computer_play_next, DECISIONS, &bad_next, "a decision past the table");
        const uint8_t* table = cpu_table(fighter, TABLE_DECISION);
        f->computer_play_picked = f->computer_play_next;
        load_script(fighter, script_at(fighter, table, entry_of(fighter, table, n)), 3);
        break;
    }
    }
}

// The base script's saved place read again: its first word, and a command there from the
// script's start (the returns of cpu_back_to_base and command 1).
void base_place_word(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Leaves the reading just past the saved place, with the word found there in
    // computer_script_word for the caller to inspect.
    f->computer_script_resumed = f->computer_scripts[0];
    cpu_move_reading_to(f->computer_scripts[0]);
    f->computer_script_word = cpu_read_word(fighter);
}

} // namespace

// ---- The block and the reading's budget.

CpuBlock cpu_block_of(const Fighter* fighter) {
    const int side = fighter_side_of(fighter);
    const int32_t distance = fighter_place_distance(side) + int32_t(COMPUTER_FILE);
    const int spot = gmem_spot_by_distance(distance);
    if (spot < 0) return {nullptr, 0};
    const LoadSpot& s = gmem_load_spots[spot];
    const uint32_t at = uint32_t(distance - s.distance);
    // The block runs from the computer data to the end of the load spot holding it. If a spot of
    // size 0x20000 starts 0x7000 before that data, the size left is 0x19000. With no spot, the
    // null start makes cpu_block_holds refuse every place.
    return {gmem_base() + s.place + at, s.size - at};
}

int cpu_block_holds(const Fighter* fighter, const void* p, uint32_t n) {
    const CpuBlock b = cpu_block_of(fighter);
    const uint8_t* q = static_cast<const uint8_t*>(p);
    // The start is compared first so that the difference cannot be negative, and the sum is 64-bit
    // so that it cannot wrap. A range ending exactly at the block's end is accepted.
    return b.start && q && q >= b.start && uint64_t(q - b.start) + n <= b.size;
}

uint8_t* cpu_table(const Fighter* fighter, int t) {
    if (t < 0 || t >= int(CPU_TABLES)) return nullptr;
    void** graphics = reinterpret_cast<void**>(gmem_fighter_aux(fighter_side_of(fighter)));
    // The computer tables sit from slot 8 of the side's pointer list, so TABLE_ODDS is slot 12. A
    // pointer outside the block comes back as null, which script_at and entry_of accept.
    uint8_t* table = static_cast<uint8_t*>(graphics[8 + t]);
    return cpu_block_holds(fighter, table, 1) ? table : nullptr;
}

int cpu_reading_take_word(Fighter* fighter) {
    if (g_reading.halted) return 0;
    // Exactly CPU_READING_WORDS words are granted; the next request halts the reading, and later
    // ones are refused without another report.
    if (g_reading.words-- > 0) return 1;
    const int side = fighter_side_of(fighter);
    if (!g_reading.logged[side]++)
        log_line("computer: side %d read %d script words without an action; its action is kept", side,
                 int(CPU_READING_WORDS));
    g_reading.halted = 1;
    return 0;
}

// The flag outlives the reading that set it and is cleared by the next outermost cpu_nest_enter.
int cpu_reading_halted(void) {
    return g_reading.halted;
}

// Entering at depth 0 starts a new reading with a full budget, while nested entries share what is
// left. Call cpu_nest_leave only after a return of 1, since a refusal does not raise the depth.
int cpu_nest_enter(Fighter* fighter) {
    if (g_reading.depth == 0) {
        g_reading.words = CPU_READING_WORDS;
        g_reading.halted = 0;
    }
    if (g_reading.halted) return 0;
    if (g_reading.depth >= int(NEST_LIMIT)) {
        const int side = fighter_side_of(fighter);
        if (!g_reading.logged[side]++)
            log_line("computer: side %d nested its script readings %d deep; its action is kept", side,
                     int(NEST_LIMIT));
        // Halting here stops the outer levels as well: they get no further words from this
        // reading.
        g_reading.halted = 1;
        return 0;
    }
    ++g_reading.depth;
    return 1;
}

void cpu_nest_leave(void) {
    // The guard keeps an unmatched leave from making the depth negative, which would stop the next
    // entry from being seen as outermost.
    if (g_reading.depth > 0) --g_reading.depth;
}

int cpu_level_index(const Fighter* fighter) {
    static int logged;
    const uint8_t level = fv(fighter)->level;
    if (level < 32) return level;
    once(&logged, "a computer level past 31", level);
    return 31;
}

// A level out of range gives 0 here, where cpu_level_index would clamp it to 31.
int16_t cpu_level_wait(int level) {
    return level >= 0 && level < 32 ? cpu_wait_base[level] : 0;
}

// The watch is called at the end of an outermost cpu_step, not after nested ones. Null turns it
// off.
void cpu_set_step_watch(void (*watch)(Fighter* fighter)) {
    g_step_watch = watch;
}

// ---- The frame.

void cpu_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->not_fighting) return;
    if (!cpu_nest_enter(fighter)) return;
    if (f->computer_timer > 255) f->computer_timer = 255;
    if (f->computer_timer < 0) f->computer_timer = 0;
    // The mode indexes computer_scripts and selects the load, so it is cut to 0 to 3 before either
    // use.
    f->computer_mode &= 3;
    if (f->computer_mode >= 2)
        battle_view()->computer_special_start =
            f->state[0] == 1 && f->state[1] == 0 && f->state[2] == 7 && f->move_number == 0;
    int go_on = 1;
    // computer_choice_extra is 0 when the mode's script has yet to be loaded and 1 once it is. Any
    // other value skips both the script and the action step.
    if (f->computer_choice_extra == 0) {
        f->computer_choice_extra = 1;
        load_mode_script(fighter);
    } else if (f->computer_choice_extra != 1) {
        go_on = 0;
    }
    if (go_on) {
        if (f->computer_choice[0] == 0) {
            // computer_choice[0] is 0 when the script should go on and 1 while an action runs. It
            // is set before the script is resumed, so a change made to it during the script is not
            // overwritten.
            f->computer_choice[0] = 1;
            f->computer_script_resumed = f->computer_scripts[f->computer_mode & 3];
            cpu_resume_script(fighter);
        } else if (f->computer_choice[0] != 1) {
            go_on = 0;
        }
    }
    // Once a reading ran out of words only the outermost step runs: the action is kept.
    if (go_on && (!g_reading.halted || g_reading.depth == 1)) cpu_plan_step(fighter);
    cpu_nest_leave();
    // The depth is back at 0 only when the outermost step has finished, so the watch sees the
    // frame's final result.
    if (g_reading.depth == 0 && g_step_watch) g_step_watch(fighter);
}

// Clearing the load flag makes the cpu_step below load the decision script and run it at once.
// computer_play_next must already name the decision, as cpu_decision_due leaves it. Called during
// a reading, the step nests and shares its word budget.
void cpu_start_decision(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->computer_choice_extra = 0;
    memset(f->computer_choice, 0, sizeof f->computer_choice);
    f->computer_mode = 3;
    cpu_step(fighter);
}

int cpu_free_to_act(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    return levels_are(f, 1, 0) && level2_qualifies(f->state[2]);
}

// Zeroes the script flag, group and kind, so the next cpu_step resumes the current mode's script
// from its saved place. The mode and the load flag stay as they are, so nothing is reloaded.
void cpu_end_action(Fighter* fighter) {
    memset(fv(fighter)->computer_choice, 0, 3);
}

// Goes further than cpu_end_action: the mode returns to 0 and the load flag is cleared, so the
// next cpu_step loads the base script anew.
void cpu_clear_choices(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->computer_choice_extra = 0;
    memset(f->computer_choice, 0, sizeof f->computer_choice);
    f->computer_mode = 0;
}

// Only records the choice; cpu_plan_step turns the group and kind into a step when it next runs.
void cpu_start_action(Fighter* fighter, uint8_t group, uint8_t kind) {
    FighterView* f = fv(fighter);
    f->computer_choice[1] = group;
    f->computer_choice[2] = kind;
}

// The timer is lowered before it is tested, so 3 ends the action on the third call, and both 1 and
// 0 end it on the first. Returns 1 on the call that ends it.
int cpu_count_down(Fighter* fighter) {
    FighterView* f = fv(fighter);
    --f->computer_timer;
    if (f->computer_timer > 0) return 0;
    f->computer_timer = 0;
    cpu_end_action(fighter);
    return 1;
}

void cpu_end_if(Fighter* fighter, int condition) {
    if (condition) cpu_end_action(fighter);
}

void cpu_plan_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t g = f->computer_choice[1], k = f->computer_choice[2];
    // Groups 0, 1 and 3 map the kind onto consecutive parts of the step table, starting at 0, 14
    // and 25: group 1 with kind 2 runs step 16. A result of CPU_STEPS or more does nothing.
    switch (g) {
    case 0:
        if (k < CPU_STEPS) cpu_run_step(fighter, k);
        break;
    case 1:
        if (14 + k < int(CPU_STEPS)) cpu_run_step(fighter, 14 + k);
        break;
    case 2:
    case 4:
    case 5:
    case 7:
        // These groups have no step of their own; the action lasts until state[2] returns to 0.
        if (f->state[2] == 0) cpu_end_action(fighter);
        break;
    case 3:
        if (25 + k < int(CPU_STEPS)) cpu_run_step(fighter, 25 + k);
        break;
    case 6:
        if (f->state[0] == 1 && f->state[1] == 0 && f->state[2] == 0) cpu_end_action(fighter);
        break;
    default:
        // From group 8 up the group alone picks the step and the kind is ignored: group 8 runs
        // step 0, group 36 step 28.
        if (g <= 36) cpu_run_step(fighter, g - 8);
        break;
    }
}

int cpu_answer_due(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    if (f->computer_answers_off) return 0;
    if (o->projectiles == 0 && !o->attacking) return 0;
    if (answer_class(fighter) < 0) return 0;
    if (!cpu_free_to_act(fighter)) return 0;
    // Drawn after the state checks, so a call that fails one of them uses up no random number.
    const uint32_t bit = uint32_t(matchobj_random()) & 31;
    const uint8_t* odds = cpu_table(fighter, TABLE_ODDS);
    const uint8_t* mask = odds ? odds + 4 * cpu_level_index(fighter) : nullptr;
    if (!mask || !cpu_block_holds(fighter, mask, 4)) return 0;
    // The level's mask holds the odds as set bits, and the draw picks the bit to look at: a mask
    // of 0x000000FF would answer 8 times in 32.
    return (uint32_t(i32_at(mask)) >> bit) & 1;
}

// Switches to the answer mode and forces a load, so the opponent's current move picks a script
// that starts within this same call.
void cpu_take_answer(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->computer_mode = 2;
    f->computer_choice_extra = 0;
    memset(f->computer_choice, 0, 3);
    cpu_step(fighter);
}

int cpu_decision_due(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    FighterView* o = fv(other);
    const uint8_t bits = f->computer_decisions;
    // A decision in progress (mode 3) is not interrupted by another. Below, the bits are tried
    // from lowest to highest and the first that matches sets computer_play_next, which
    // load_mode_script uses as its table index.
    if (!bits || f->computer_mode == 3) return 0;
    const int own_ready = levels_are(f, 1, 0) && level2_qualifies(f->state[2]);
    if ((bits & 1) && own_ready && f->distance < 48 && o->attacking && levels_are(o, 1, 0) &&
        opponent_hurtable(fighter)) {
        f->computer_play_next = 0;
        return 1;
    }
    if ((bits & 2) && f->reversal_window == 1) {
        // Set as soon as the window is open, before the distance and hurt-box checks. It therefore
        // stays set when those fail and the later bits are tried.
        f->reversal = 1;
        if (f->distance < 64 && opponent_hurtable(fighter)) {
            // Done only when this decision is taken: the fighter is turned to the opponent and the
            // combo counters and invulnerability are reset before its script starts.
            f->faces_right = f->opponent_on_right;
            f->juggle_count = 0;
            f->combo_hits = 0;
            f->invulnerable = 0;
            f->throw_invulnerable_time = 6;
            f->computer_play_next = 1;
            return 1;
        }
    }
    if ((bits & 4) && f->distance < 96 && own_ready && o->state[0] == 1 && o->state[1] == 1 &&
        o->state[2] == 1 && o->state[3] == 1 && o->reaction_type == 2 && o->reaction_extra) {
        f->computer_play_next = 2;
        return 1;
    }
    // Unlike the other three decisions, this one has no distance limit.
    if ((bits & 8) && cpu_free_to_act(fighter) && levels_are(o, 1, 1) && o->reaction_type == 6) {
        f->computer_play_next = 3;
        return 1;
    }
    return 0;
}

// ---- Ends of actions and the scripts' loads.

void cpu_action_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The return to the base script reads words, so it needs a budget: a new one when called on
    // its own, the remaining one inside a reading.
    if (!cpu_nest_enter(fighter)) return;
    // Plan 0 goes on with the current script, 1 returns to the base script and 2 leaves it to
    // chance. Larger values are stored as 1 and treated so.
    if (f->computer_plan >= 3) f->computer_plan = 1;
    if (f->computer_plan == 0)
        cpu_end_action(fighter);
    else if (f->computer_plan == 1)
        cpu_back_to_base(fighter);
    else
        cpu_maybe_back_to_base(fighter);
    cpu_nest_leave();
}

void cpu_maybe_back_to_base(Fighter* fighter) {
    // A draw below the level's entry keeps the current mode and its script; otherwise the base
    // script takes over.
    if ((uint32_t(matchobj_random()) & 31) < cpu_return_odds[cpu_level_index(fighter)])
        cpu_end_action(fighter);
    else
        cpu_back_to_base(fighter);
}

void cpu_back_to_base(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->computer_plan = f->computer_next_plan;
    f->computer_condition_depth = 0;
    f->computer_block_depth = 0;
    f->computer_mode = 0;
    base_place_word(fighter);
    // The low byte is masked off, so any word with this high byte counts. The base script is then
    // loaded from its start, which also replaces the plan set above with the header's, and the
    // command is run; a nonzero result moves on to the next word.
    if ((f->computer_script_word & 0xFF00) == CPU_COMMAND_FIRST) {
        cpu_load_base_script(fighter);
        if (cpu_run_command(fighter)) cpu_next_word(fighter);
    }
}

void cpu_load_base_script(Fighter* fighter) {
    static int bad;
    FighterView* f = fv(fighter);
    const uint32_t u = bounded(f->computer_urgency, URGENCIES, &bad, "an urgency past the table");
    const uint8_t* table = cpu_table(fighter, TABLE_BASE);
    load_script(fighter, script_at(fighter, table, entry_of(fighter, table, u)), 0);
    f->computer_play_picked = 0;
    // Keeps the place just past the header as the script's start, separate from the saved place in
    // computer_scripts[0].
    f->computer_script_started = f->computer_scripts[0];
}

void cpu_load_play_script(Fighter* fighter) {
    static int bad;
    FighterView* f = fv(fighter);
    const uint32_t u = bounded(f->computer_urgency, URGENCIES, &bad, "an urgency past the table");
    if (f->character == FIGHTER_OWN_PLAY_TABLE)
        load_choice(fighter, TABLE_PLAY_22, TABLE_PLAY, u, 1);
    else
        load_choice(fighter, TABLE_PLAY, TABLE_PLAY, u, 1);
}

void cpu_set_level_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int wait = cpu_wait_base[cpu_level_index(fighter)] + cpu_wait_jitter[matchobj_random() & 31];
    // Held at 0 because the jitter can exceed a small base. Level 0 gives 32 to 40; level 31 has a
    // base of 0, so 24 of the 32 draws give no wait and the longest is 4.
    f->computer_timer = int16_t(wait < 0 ? 0 : wait);
}
