// The training settings that vexa.ini keeps: side skills and reversal rows.
#include "game/training/training.h"

#include <string.h>

#include "base/cfg.h"

// The keys of the [reversals] lines: one distinct code a fighter, "F" and its two-digit number.
char fighter_code_table[TRAINING_FIGHTERS][4] = {
    "F00", "F01", "F02", "F03", "F04", "F05", "F06", "F07", "F08", "F09", "F10", "F11",
    "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23",
    "F24", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35",
    "F36", "F37", "F38", "F39", "F40", "F41", "F42", "F43", "F44", "F45", "F46", "F47"};

namespace {

// The position in this table is the byte's index in a side's skills; the ranges and defaults below
// use the same order, so the three must change together.
const char* const SKILL_NAMES[TRAINING_SIDE_SKILL_BYTES] = {
    "block_times",   "block_count", "counter", "counter_count",
    "counter_delay", "recovery",    "tech",    "life_locked",
};
// Used for writing. The reader compares its own "dummy_" and "player_" literals, so a changed name
// has to change there as well.
const char* const SIDE_NAMES[2] = {"dummy", "player"};

// The range each skill byte is clamped to; a flag range (0, 1) turns any non-zero into 1.
struct Range {
    int low, high;
};
const Range SKILL_RANGES[TRAINING_SIDE_SKILL_BYTES] = {
    {0, 1}, {1, 30}, {0, 3}, {1, 30}, {0, 5}, {0, 2}, {0, 2}, {0, 1},
};
const int8_t SKILL_DEFAULTS[TRAINING_SIDE_SKILL_BYTES] = {0, 3, 0, 1, 0, 0, 0, 1};

// Starts equal to the defaults, so the skills are usable before any reset.
int8_t g_side_skills[2][TRAINING_SIDE_SKILL_BYTES] = {
    {0, 3, 0, 1, 0, 0, 0, 1},
    {0, 3, 0, 1, 0, 0, 0, 1},
};

// Zeroed at start, which means off and of no kind, so nothing is written for a row until it is
// set.
ReversalRow g_reversals[TRAINING_FIGHTERS][TRAINING_SITUATIONS][TRAINING_REVERSAL_ROWS];
static_assert(sizeof g_reversals == 5040, "48 x 3 x 5 rows of seven bytes, fighter-major");

int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

int clamp_skill(int value, const Range& range) {
    if (range.low == 0 && range.high == 1) return value != 0;
    return clamp(value, range.low, range.high);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A fighter's code length: 0 when it has none (or the entry is not a code of at most three
// characters).
size_t code_length(int fighter) {
    // The search stops at the entry's four bytes, so an entry without a terminator gives 4 and
    // counts as no code.
    size_t n = strnlen(fighter_code_table[fighter], sizeof fighter_code_table[fighter]);
    return n < sizeof fighter_code_table[fighter] ? n : 0;
}

// One item "s.r:a,b,c,d,e,f,g" at text: its nine numbers, each right after its separator.
bool read_item(const char* text, int numbers[9]) {
    static const char SEPARATORS[8] = {'.', ':', ',', ',', ',', ',', ',', ','};
    const char* p = text;
    for (int i = 0; i < 9; i++) {
        // A blank ends an item, so one in front of a number makes the item invalid, whatever the
        // number parser would do with it.
        if (is_blank(*p)) return false;
        const char* end;
        numbers[i] = cfg_parse_int(p, &end);
        // Nothing was consumed, so there is no number here, as after a trailing comma.
        if (end == p) return false;
        p = end;
        if (i < 8) {
            if (*p != SEPARATORS[i]) return false;
            p++;
        }
    }
    // Text after the ninth number is not checked; the caller skips it up to the next blank.
    return true;
}

} // namespace

int8_t* training_side_skills(int side) {
    return g_side_skills[side & 1];
}

void training_side_skills_reset(int side) {
    memcpy(g_side_skills[side & 1], SKILL_DEFAULTS, sizeof SKILL_DEFAULTS);
}

ReversalRow* training_reversal_entry(int fighter, int situation, int row) {
    if (fighter < 0 || fighter >= TRAINING_FIGHTERS) fighter = 0;
    // In C++ the remainder keeps the sign of the dividend, so -1 % 3 is -1 and the addition turns
    // it into 2.
    situation %= TRAINING_SITUATIONS;
    if (situation < 0) situation += TRAINING_SITUATIONS;
    row %= TRAINING_REVERSAL_ROWS;
    if (row < 0) row += TRAINING_REVERSAL_ROWS;
    return &g_reversals[fighter][situation][row];
}

int training_side_skills_read_key(const char* key, const char* value) {
    if (!key || !value) return 0;
    int side;
    const char* suffix;
    if (_strnicmp(key, "dummy_", 6) == 0) {
        side = 0;
        suffix = key + 6;
    } else if (_strnicmp(key, "player_", 7) == 0) {
        side = 1;
        suffix = key + 7;
    } else {
        return 0;
    }
    int skill = -1;
    for (int i = 0; i < TRAINING_SIDE_SKILL_BYTES; i++)
        if (_stricmp(suffix, SKILL_NAMES[i]) == 0) skill = i;
    // Other keys with a side's prefix, such as dummy_life, end here with the skills untouched, and
    // the 0 tells the caller that the line was not a skill's.
    if (skill < 0) return 0;

    // The number is clamped whole before it becomes a byte, so that 300 reads as 30 and not
    // as whatever its low byte would clamp to.
    int8_t* skills = g_side_skills[side];
    skills[skill] = static_cast<int8_t>(clamp_skill(cfg_parse_int(value, nullptr), SKILL_RANGES[skill]));
    // The other bytes may hold values put there directly through training_side_skills, so the
    // whole side is brought into range.
    for (int i = 0; i < TRAINING_SIDE_SKILL_BYTES; i++)
        skills[i] = static_cast<int8_t>(clamp_skill(skills[i], SKILL_RANGES[i]));
    return 1;
}

void training_side_skills_write(FILE* stream) {
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < TRAINING_SIDE_SKILL_BYTES; i++)
            fprintf(stream, "%s_%s = %d\n", SIDE_NAMES[side], SKILL_NAMES[i], g_side_skills[side][i]);
}

// Changes just the rows the line names; rows it leaves out keep their values, and if an item is
// repeated the later one wins.
void training_reversals_read(const char* key, const char* value) {
    if (!key || !key[0] || !value) return;
    int fighter = -1;
    size_t key_length = strlen(key);
    // The search runs to the end, so if two fighters share a code the higher number gets the line.
    for (int i = 0; i < TRAINING_FIGHTERS; i++) {
        size_t n = code_length(i);
        if (n && n == key_length && _strnicmp(key, fighter_code_table[i], n) == 0) fighter = i;
    }
    if (fighter < 0) return;

    const char* p = value;
    for (;;) {
        while (is_blank(*p))
            p++;
        if (!*p) break;
        int n[9];
        // read_item must come first: when it fails, the later numbers may be unset, and the short
        // circuit keeps them from being read. A kind outside 0-4 rejects the item, since clamping
        // it would select a different kind of move.
        if (read_item(p, n) && n[0] >= 0 && n[0] < TRAINING_SITUATIONS && n[1] >= 0 &&
            n[1] < TRAINING_REVERSAL_ROWS && n[3] >= 0 && n[3] <= 4) {
            ReversalRow& row = g_reversals[fighter][n[0]][n[1]];
            row.on = n[2] != 0;
            row.kind = static_cast<int8_t>(n[3]);
            row.move = static_cast<int8_t>(clamp(n[4], 0, 127));
            row.variant = static_cast<int8_t>(clamp(n[5], 0, 2));
            row.roll_cancel = n[6] != 0;
            row.delay = static_cast<int8_t>(clamp(n[7], 0, 30));
            row.count = static_cast<int8_t>(clamp(n[8], 0, 30));
        }
        // Moves past the item whether it was stored or not. At least one character is consumed,
        // since p stands on a non-blank, so the outer loop always advances.
        while (*p && !is_blank(*p))
            p++;
    }
}

void training_reversals_write(FILE* stream) {
    fputs("[reversals]\n", stream);
    for (int f = 0; f < TRAINING_FIGHTERS; f++) {
        size_t n = code_length(f);
        if (!n) continue;
        bool wrote = false;
        for (int s = 0; s < TRAINING_SITUATIONS; s++)
            for (int r = 0; r < TRAINING_REVERSAL_ROWS; r++) {
                const ReversalRow& row = g_reversals[f][s][r];
                if (!row.on && !row.kind) continue;
                // The code is printed with the first row worth writing, so a fighter without one
                // gets no line. Each item brings its own leading blank, giving "DEF =
                // 0.0:1,1,1,1,1,1,1".
                if (!wrote) fprintf(stream, "%.*s =", static_cast<int>(n), fighter_code_table[f]);
                wrote = true;
                fprintf(stream, " %d.%d:%d,%d,%d,%d,%d,%d,%d", s, r, row.on, row.kind, row.move, row.variant,
                        row.roll_cancel, row.delay, row.count);
            }
        if (wrote) fputc('\n', stream);
    }
    // An empty line closes the section, even when no fighter had a row.
    fputc('\n', stream);
}
