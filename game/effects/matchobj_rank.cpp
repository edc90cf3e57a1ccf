// The computer rank: a hidden score (Battle.rank, 0-255) that rises with the fight's length and
// the human player's moves and falls with the rounds' outcomes and the continues; rank / 8 is
// the computer's level. Also each fighter's urgency and the computer's play group.
#include "game/effects/matchobj.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

namespace {

// Keeps one hidden score in the battle record and turns it into the level that computer fighters
// play at. Start, stage and continue calls set or cut the score; frame, move and round-end calls
// shift it through a clamping add. The score divided by 8 goes to the game state's computer_level,
// and a separate step copies that to the fighters. Most entry points first ask
// matchobj_rank_applies, which also writes the fixed level in some modes, so the copying has to
// come after it. Random draws come from the shared generator, so their number and order affect
// later draws.
enum : int32_t {
    RANK_TOP = 255,
    RANK_TIMER = 1920, // frames between the timed rises (32 seconds)
    RANK_RISE = 8,
    FIXED_LEVEL = 16, // the fighters' level where the rank does not apply
    STAGE_ROWS = 6,
    PLAY_STORY = 1,
    PLAY_VERSUS_GAME = 2,
    PLAY_TRAINING_GAME = 3,
    PLAY_VERSUS_OTHER = 7,
    ATTRACT = 0x40,
    GROUP_FIRST = 0x00,
    GROUP_MIDDLE = 0x20,
    GROUP_LAST = 0x40,
    GROUP_SLOTS = 32,
    LEVELS = 32,
    MIX_DIFFICULTY_ROW = 48, // computer_play_group_mix: rows of 2 bytes by difficulty,
    MIX_ROUND_ROW = 12,      // round & 3 and min(stage, 5)
};

// Each computer level's chances out of 256 of play group 0 and of group 0x20.
struct GroupChances {
    // The two chances need not add up to 256: what they leave goes to group 0x40. The last row,
    // {6, 43}, leaves 207.
    int16_t zero, middle;
};
const GroupChances rank_play_group_chances[LEVELS] = {
    {256, 0},   {256, 0},   {256, 0},   {256, 0},   {256, 0},   {256, 0},  {256, 0},  {250, 6},
    {250, 6},   {244, 12},  {244, 12},  {244, 12},  {226, 29},  {226, 29}, {216, 31}, {211, 36},
    {205, 42},  {200, 47},  {172, 62},  {172, 62},  {172, 62},  {150, 76}, {125, 95}, {109, 109},
    {109, 109}, {103, 106}, {103, 106}, {103, 106}, {103, 106}, {44, 108}, {44, 108}, {6, 43},
};

GameStateView* game(void) {
    return view(game_state());
}
BattleView* battle(void) {
    return view(reinterpret_cast<Battle*>(gmem_battle()));
}
FighterView* fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

void clamp_rank(void) {
    BattleView* b = battle();
    if (b->rank < 0) b->rank = 0;
    if (b->rank > RANK_TOP) b->rank = RANK_TOP;
}

// The level of the rank into GameState.computer_level.
void level_from_rank(void) {
    // Expects a clamped rank: 0 to 255 gives levels 0 to 31, which also fit the 32 rows of
    // rank_play_group_chances.
    game()->computer_level = uint8_t(battle()->rank / 8);
}

// Row index of a table (by GameState.difficulty, a drawn number, ...); null past the table's end
// (logged once a table: nothing is taken from it).
const uint8_t* row_of(const uint8_t* table, uint32_t row_bytes, uint32_t index, int* logged,
                      const char* name) {
    // The whole row has to fit, not just its first byte: with 12-byte rows, index 3 needs a table
    // of at least 48 bytes. The product is taken in 64 bits so that a large index cannot wrap it
    // into range.
    if ((index + 1) * uint64_t(row_bytes) <= game_table_size(table)) return table + index * row_bytes;
    if (!(*logged)++) log_line("rank: no row %u of %s; nothing taken from it", index, name);
    return nullptr;
}

int16_t i16_at(const uint8_t* p) {
    // Copied bytewise because a table row is a plain byte pointer with no promise of 16-bit
    // alignment.
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}

// The computer flag of a round's winner: Fighter.computer of side 0 or 1; for no side (a
// negative winner_side) the byte that stands for it.
uint8_t winner_computer(int8_t side) {
    if (side == 0 || side == 1) return fighter(side)->computer;
    if (side > 1) {
        static int logged;
        if (!logged++) log_line("rank: no winner side %d; taken as none", int(side));
    }
    return gmem_last_shot_no_winner_computer();
}

int32_t time_level(int16_t seconds) {
    if (seconds >= 80) return 0;
    if (seconds >= 60) return 1;
    return seconds >= 40 ? 2 : 3;
}
int32_t health_level(int16_t health) {
    if (health >= 11200) return 0;
    if (health >= 7200) return 1;
    return health >= 3200 ? 2 : 3;
}

// A move's rise of the rank, for a human fighter while the rank applies without rank_switch.
void move_rise(Fighter* fighter, int32_t n) {
    // In training the rank applies only with rank_switch set, and that same switch stops the rise
    // here, so moves never raise the rank in that mode.
    if (!matchobj_rank_applies() || game()->rank_switch || view(fighter)->computer) return;
    matchobj_rank_add(n);
}

} // namespace

// More than a query: in the versus modes, and in training with rank_switch set, it resets both
// fighters' level to 16 on every call. A caller that wants the computer's level to stand must run
// matchobj_set_computer_levels afterwards.
int matchobj_rank_applies(void) {
    const GameStateView* g = game();
    switch (g->play_mode) {
    case PLAY_VERSUS_GAME:
    case PLAY_VERSUS_OTHER:
        fighter(0)->level = fighter(1)->level = FIXED_LEVEL;
        return fighter(0)->computer || fighter(1)->computer;
    case PLAY_TRAINING_GAME:
        if (!g->rank_switch) return 0;
        fighter(0)->level = fighter(1)->level = FIXED_LEVEL;
        return fighter(g->chosen_by == 1 ? 1 : 0)->computer != 0;
    default:
        return g->rank_switch == 0;
    }
}

void matchobj_rank_touch(void) {
    // Called for its writes to the fighters' levels; the answer is dropped.
    matchobj_rank_applies();
}

// Starts the rank at the lowest value of the difficulty's level: level 10 gives rank 80, which
// divides back to 10. Without a table row the rank, timer and hold all keep their old values.
void matchobj_rank_start(void) {
    static int logged;
    const uint8_t* row =
        row_of(game_table_rank_start_levels(), 1, game()->difficulty, &logged, "rank_start_levels");
    if (!row) return;
    const int8_t level = int8_t(row[0]);
    game()->computer_level = uint8_t(level);
    BattleView* b = battle();
    b->rank = int16_t(level * 8);
    b->rank_timer = RANK_TIMER;
    b->rank_hold = 0;
}

// Clamps after every addition, so a run of calls saturates step by step: 250 plus 8 stays at 255,
// and a following -8 gives 247, not 250.
void matchobj_rank_add(int32_t n) {
    battle()->rank = int16_t(battle()->rank + n);
    clamp_rank();
}

void matchobj_set_computer_levels(void) {
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        // A fighter that fails either test keeps the level it had, such as the 16 written by
        // matchobj_rank_applies.
        if (f->computer && f->collides) f->level = game()->computer_level;
    }
}

void matchobj_rank_stage_level(void) {
    if (!matchobj_rank_applies()) {
        fighter(0)->level = fighter(1)->level = FIXED_LEVEL;
        return;
    }
    BattleView* b = battle();
    const GameStateView* g = game();
    // A hold uses up one call and leaves the rank alone. matchobj_rank_continue sets it to 1, so
    // the next stage setup does not overwrite the lowered rank.
    if (b->rank_hold > 0) {
        --b->rank_hold;
    } else {
        uint32_t s = g->stage;
        int set = 1;
        if (g->play_mode == PLAY_STORY) {
            // Story stages count in tens and only the first six of each ten set the rank: stage 13
            // uses column 3, while stage 17 becomes 7 and leaves the rank as it is. In other modes
            // stage 9 uses the last column, 5.
            s %= 10;
            set = s < STAGE_ROWS;
        } else if (s >= STAGE_ROWS) {
            s = STAGE_ROWS - 1;
        }
        static int logged;
        const uint8_t* row = row_of(game_table_rank_stage_levels(), 2 * STAGE_ROWS, g->difficulty, &logged,
                                    "rank_stage_levels");
        if (set && row) b->rank = int16_t(i16_at(row + 2 * s) * 8);
    }
    // Runs on the held and unset paths too, so the level is refreshed from whatever rank stands.
    clamp_rank();
    level_from_rank();
    matchobj_set_computer_levels();
}

void matchobj_rank_round_setup(void) {
    battle()->rank_timer = RANK_TIMER;
    if (game()->rank_switch) {
        matchobj_rank_stage_level();
        return;
    }
    // Without rank_switch only one side is fixed at 16: side 1 when side 0 is the computer,
    // otherwise side 0.
    fighter(fighter(0)->computer ? 1 : 0)->level = FIXED_LEVEL;
}

void matchobj_computer_urgency(Fighter* fighter) {
    FighterView* f = view(fighter);
    const GameStateView* g = game();
    if (g->mode_flags == ATTRACT) {
        f->computer_urgency = 3;
        return;
    }
    const int32_t t = time_level(g->round_time), h = health_level(f->health);
    // The more pressing of the two wins: time 65 gives 1 and health 3000 gives 3, so the urgency
    // is 3.
    f->computer_urgency = uint8_t(t > h ? t : h);
}

void matchobj_rank_frame(void) {
    if (!matchobj_rank_applies()) return;
    matchobj_computer_urgency(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    matchobj_computer_urgency(reinterpret_cast<Fighter*>(gmem_fighter(1)));
    BattleView* b = battle();
    // Counts down before testing, so a timer of 1920 brings the rise on the 1920th call for which
    // the rank applies.
    if (--b->rank_timer <= 0) {
        b->rank_timer = RANK_TIMER;
        matchobj_rank_add(RANK_RISE);
    }
    clamp_rank();
    level_from_rank();
    // Has to come last: in the versus modes the check at the top has just put both levels back to
    // 16, and this restores the computer's.
    matchobj_set_computer_levels();
}

void matchobj_rank_round_end(void) {
    if (!matchobj_rank_applies()) return;
    const GameStateView* g = game();
    const int16_t seconds = g->round_time;
    if (seconds >= 80)
        matchobj_rank_add(16);
    else if (seconds >= 60)
        matchobj_rank_add(6);
    else if (seconds >= 40)
        matchobj_rank_add(4);
    else if (seconds >= 20)
        matchobj_rank_add(6);
    else
        matchobj_rank_add(10);

    if (!winner_computer(g->winner_side)) {
        // The mask keeps the index at 0 or 1 even for a negative winner_side: -1 ^ 1 is -2, which
        // masks to 0.
        const int16_t health = fighter((g->winner_side ^ 1) & 1)->health;
        if (health >= 11200)
            matchobj_rank_add(16);
        else if (health >= 8000)
            matchobj_rank_add(10);
        else if (health >= 4800)
            matchobj_rank_add(8);
        else if (health >= 1600)
            matchobj_rank_add(0);
        else
            matchobj_rank_add(-8);
    }
    if (g->controls_frozen) matchobj_rank_add(winner_computer(g->winner_side) ? -8 : 2);

    // The difficulty's drop and a random drop, with no clamp between them.
    BattleView* b = battle();
    static int logged_round, logged_random;
    const uint8_t* drop =
        row_of(game_table_rank_round_drops(), 2, g->difficulty, &logged_round, "rank_round_drops");
    // Held in 32 bits so the sum may pass below 0 between the two drops. With rank 5, a drop of 10
    // and a random drop of -6 the result is 1; a clamp in between would give 6.
    int32_t rank = b->rank;
    if (drop) rank -= i16_at(drop);
    // Drawn before the row is looked up, so the generator advances even when the table has no such
    // row.
    const uint32_t pick = uint32_t(matchobj_random()) & 31;
    const uint8_t* random_drop =
        row_of(game_table_rank_random_drops(), 2, pick, &logged_random, "rank_random_drops");
    if (random_drop) rank -= i16_at(random_drop);
    b->rank = int16_t(rank);
    clamp_rank();
    level_from_rank();
}

void matchobj_rank_continue(Fighter* fighter) {
    // Must precede the hold set below, since this call would otherwise use that hold up itself.
    if (!(port_rules & RULE_CONTINUE_KEEPS_RANK)) matchobj_rank_stage_level();
    BattleView* b = battle();
    b->rank_hold = 1;
    const uint16_t each = (matchobj_random() & 1) ? 48 : 64;
    // The 16-bit wrap is undone by the cast back to int16_t: rank 100 with 3 continues at 48 gives
    // 65492, which reads as -44 and, with no table change, clamps to 0.
    uint16_t rank = uint16_t(uint16_t(b->rank) - uint16_t(each * view(fighter)->continues));
    static int logged;
    const uint32_t pick = uint32_t(matchobj_random()) & 31;
    const uint8_t* change = row_of(game_table_rank_random_changes(), 2, pick, &logged, "rank_random_changes");
    if (change) rank = uint16_t(rank + uint16_t(i16_at(change)));
    b->rank = int16_t(rank);
    clamp_rank();
}

void matchobj_rank_throw(Fighter* fighter) {
    move_rise(fighter, 1);
}
void matchobj_rank_special_start(Fighter* fighter) {
    move_rise(fighter, 2);
}
void matchobj_rank_guard_counter(Fighter* fighter) {
    move_rise(fighter, 4);
}
void matchobj_rank_super_start(Fighter* fighter) {
    // Set whether or not the rank applies; only the rise below is conditional.
    view(fighter)->counter_attack_mark = 1;
    move_rise(fighter, view(fighter)->attack_strength + 3);
}

void matchobj_pick_play_group(void) {
    FighterView* f = fighter(fighter(0)->computer ? 0 : 1);
    const GameStateView* g = game();
    if (g->overseas_version || g->mode_flags == ATTRACT) {
        f->computer_play_group = GROUP_LAST;
        return;
    }
    if (port_rules & RULE_PLAY_GROUP_FROM_RANK) {
        // Between the rank's level and the next, by the rank's eighths.
        const int32_t r = battle()->rank;
        // These values serve a negative rank: with e at 0 the blend is purely the row of level 0.
        int32_t c = 0, e = 0, d = 1;
        if (r >= 0) {
            const int32_t top = r < RANK_TOP ? r : RANK_TOP;
            c = top / 8;
            e = top % 8;
            // Level 31 has no next row, so it blends with itself.
            d = c + 1 < LEVELS ? c + 1 : LEVELS - 1;
        }
        const GroupChances& low = rank_play_group_chances[c];
        const GroupChances& high = rank_play_group_chances[d];
        // Rank 180 is level 22 with 4 eighths: t0 = (125 * 4 + 109 * 4) / 8 = 117 and t1 = (95 * 4
        // + 109 * 4) / 8 = 102. A draw below 117 gives group 0, one below 219 gives 0x20, and the
        // rest give 0x40.
        const int32_t t0 = (low.zero * (8 - e) + high.zero * e) / 8;
        const int32_t t1 = (low.middle * (8 - e) + high.middle * e) / 8;
        const int32_t x = matchobj_random();
        f->computer_play_group = uint8_t(x < t0 ? GROUP_FIRST : x < t0 + t1 ? GROUP_MIDDLE : GROUP_LAST);
        return;
    }
    // The 32 slots of the difficulty's, round's and stage's row: count slots of group 0, then
    // one of group 0x20 when the row's second byte is positive, the rest 0x40.
    const uint32_t stage = g->stage < STAGE_ROWS ? g->stage : STAGE_ROWS - 1;
    // The constants are in bytes, so they are halved to count 2-byte rows: difficulty 2, round 1
    // and stage 3 give 2 * 24 + 6 + 3 = 57.
    const uint32_t row_index =
        g->difficulty * (MIX_DIFFICULTY_ROW / 2) + (g->round & 3) * (MIX_ROUND_ROW / 2) + stage;
    static int logged;
    const uint8_t* row =
        row_of(game_table_computer_play_group_mix(), 2, row_index, &logged, "computer_play_group_mix");
    // The fighter keeps its earlier group, and no random number is drawn.
    if (!row) return;
    const int32_t count = int8_t(row[0]), middle = int8_t(row[1]);
    // With count 20 and a positive second byte, slots 0 to 19 give group 0, slot 20 gives 0x20 and
    // slots 21 to 31 give 0x40. A count of 32 or more leaves only group 0.
    const int32_t slot = matchobj_random() & (GROUP_SLOTS - 1);
    uint8_t group = GROUP_LAST;
    if (slot < count)
        group = GROUP_FIRST;
    else if (slot == count && middle > 0)
        group = GROUP_MIDDLE;
    f->computer_play_group = group;
}

void matchobj_clear_script_restart(void) {
    battle()->script_restart_kind = 0;
}
