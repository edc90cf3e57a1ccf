// The match set-up table and its checks (see replay_setup.h).
#include "replays/replay_setup.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "replays/replay.h"
#include "replays/replay_text.h"
#include "replays/statename.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "base/log.h"

// The rows below reach the record by byte offsets, so a changed size stops the build here. Fields
// that trade places within the same size are not caught and need their offsets changed by hand.
static_assert(sizeof(MatchSetupRecord) == 608, "the set-up table names the 608 bytes of MatchSetupRecord");

namespace {

// offset counts from the start of the field's own record, and the base is added when its row is
// made. That lets one list serve several copies, such as the eight pads.
struct ListedField {
    const char* name;
    uint16_t offset;
    uint16_t size;
};

// The Settings record's fields, in the table's order (its gaps follow).
const ListedField SETTINGS_FIELDS[] = {
    {"difficulty", 0, 1},
    {"time_limit", 1, 1},
    {"damage_level", 2, 1},
    {"game_speed", 3, 1},
    {"stereo", 5, 1},
    {"auto_save", 6, 1},
    {"vibration", 7, 1},
    {"quick_select", 8, 1},
    {"quick_continue", 9, 1},
    {"ex_groove", 10, 1},
    {"music", 11, 1},
    {"sound_effects", 12, 1},
    {"groove_edit_unlocked", 13, 1},
    {"screen_x", 16, 4},
    {"option_1d", 29, 1},
    {"sound_test_tracks", 31, 1},
    {"single_rounds_one_player", 64, 1},
    {"single_rounds_versus", 65, 1},
    {"versus_computer", 66, 2},
    {"extra_options", 68, 10},
    {"extra_option_unlocked", 78, 1},
    {"groove_edit_unlimited", 79, 1},
    {"boss_battle_unlocked", 80, 1},
    {"training_dummy", 130, 1},
    {"screen_y", 20, 4},
};

// The training record's first 64 bytes.
const ListedField TRAINING_FIELDS[] = {
    {"dummy_life", 0, 1},
    {"dummy_meter", 1, 1},
    {"dummy_action", 2, 1},
    {"dummy_guard", 3, 1},
    {"dummy_guard_meter", 4, 1},
    {"dummy_counter_hit", 5, 1},
    {"dummy_recovery", 6, 1},
    {"dummy_stun", 7, 1},
    {"player_life", 8, 1},
    {"player_meter", 9, 1},
    {"player_action", 10, 1},
    {"player_guard", 11, 1},
    {"player_guard_meter", 12, 1},
    {"player_stun", 13, 1},
    {"readout_hidden", 16, 1},
    {"input_display_hidden", 17, 1},
    {"difficulty", 18, 1},
    {"damage_level", 19, 1},
    {"game_speed", 20, 1},
    {"tape_state", 24, 1},
    {"recording", 25, 1},
    {"finish_wait", 26, 1},
    {"pads_swapped", 27, 1},
    {"tape_frames", 28, 2},
    {"tape_at", 30, 2},
    {"damage", 32, 4},
    {"combo_damage", 36, 4},
    {"max_damage", 40, 4},
    {"max_combo", 44, 4},
    {"recorded", 48, 1},
    {"stun_points", 49, 2},
    {"stun_limit", 51, 2},
    {"recovery_health", 54, 4},
    {"recovery_wait", 58, 2},
};

// The order here is the order of the written lines. Reading goes by name, and the gap search by
// byte, so stick_y may stand last though its bytes come before repeat. These fields cover all 20
// bytes, so a pad has no gap rows.
const ListedField PAD_FIELDS[] = {
    {"held", 0, 2},          {"held_before", 2, 2},   {"pressed", 4, 2},  {"released", 6, 2},
    {"right_trigger", 8, 2}, {"left_trigger", 10, 2}, {"stick_x", 12, 2}, {"repeat", 16, 2},
    {"repeat_timer", 18, 2}, {"stick_y", 14, 2},
};

const ListedField BUTTON_FIELDS[] = {
    {"held", 0, 2},           {"held_before", 2, 2}, {"pressed", 4, 2},
    {"pressed_before", 6, 2}, {"released", 8, 2},    {"changed", 10, 2},
};

const ListedField RANDOM_FIELDS[] = {{"high", 0, 1}, {"low", 1, 1}};

// Indexed by place in build, so the order must follow that of the three button records in memory.
const char* const BUTTON_NAMES[3] = {"facing", "by_position", "pad"};

// Byte offsets in MatchSetupRecord, then sizes and the number of fighters. build writes some of
// the same offsets as plain numbers, such as 180 and 524, and both must change together, or a row
// and its check would look at different bytes.
enum : uint16_t {
    SETUP_SETTINGS = 44,
    SETUP_RANDOM = 176,
    SETUP_STAGE_RANDOM = 178,
    SETUP_STAGES_CLEARED = 180,
    SETUP_LAST_WINNER = 202,
    SETUP_ROUTE = 207,
    SETUP_ROUTE_TEMPLATE = 209,
    SETUP_TEAMS = 213,
    SETUP_TRAINING = 296,
    SETUP_PADS = 364,
    SETUP_ENTRY_STEP = 524,
    SETUP_LAST_OPPONENT = 534,
    SETUP_BUTTONS = 536,
    SETTINGS_SIZE = 132,
    TRAINING_SIZE = 64,
    ROUTES_SIZE = 80,
    FIGHTERS = 48,
};

// A row's index here is also its index in the present array of replay_setup_read, so rows must not
// move once the table is built.
ReplaySetupRow g_rows[REPLAY_SETUP_ROWS_MAX];
int g_row_count;
int g_built;

// size is the row's whole length in bytes and width that of one element, so size / width is the
// number of values on its line. A row past the table's limit is dropped without a word, so
// REPLAY_SETUP_ROWS_MAX must grow with the lists.
void row(const char* name, uint16_t offset, uint16_t size, uint8_t width, uint8_t is_signed) {
    if (g_row_count >= int(REPLAY_SETUP_ROWS_MAX)) return;
    ReplaySetupRow& r = g_rows[g_row_count++];
    snprintf(r.name, sizeof r.name, "%s", name);
    r.offset = offset;
    r.size = size;
    r.width = width;
    r.is_signed = is_signed;
}

// A record's fields, then a row for each run of its bytes that no field covers.
void replay_setup_table_add_record(const char* prefix, uint16_t base, const ListedField* fields, int count,
                                   uint16_t record_size) {
    char name[REPLAY_SETUP_NAME_MAX + 1];
    // A larger record would need a larger array here, as the gap search reads covered up to
    // record_size.
    uint8_t covered[SETTINGS_SIZE] = {}; // no listed record is larger than Settings
    for (int i = 0; i < count; ++i) {
        const ListedField& f = fields[i];
        snprintf(name, sizeof name, "%s%s", prefix, f.name);
        // A field of 1, 2 or 4 bytes is one number, and another size is a run of single bytes:
        // extra_options, with 10 bytes, gives ten values. Record fields are written unsigned.
        row(name, uint16_t(base + f.offset), f.size,
            uint8_t(f.size == 1 || f.size == 2 || f.size == 4 ? f.size : 1), 0);
        for (uint16_t b = f.offset; b < f.offset + f.size && b < record_size; ++b)
            covered[b] = 1;
    }
    for (uint16_t b = 0; b < record_size;) {
        if (covered[b]) {
            ++b;
            continue;
        }
        uint16_t end = b;
        while (end < record_size && !covered[end])
            ++end;
        // A gap is named after the field that covers the byte just before it, wherever that field
        // stands in the list. In Settings byte 4 is free after game_speed, which gives
        // settings.gap_after_game_speed at offset 48, and bytes 24 to 28 give
        // settings.gap_after_screen_y at 68. A gap at byte 0 would be named after "start".
        const char* before = "start";
        for (int i = 0; i < count && b > 0; ++i)
            if (fields[i].offset <= b - 1 && b - 1 < fields[i].offset + fields[i].size)
                before = fields[i].name;
        snprintf(name, sizeof name, "%sgap_after_%s", prefix, before);
        row(name, uint16_t(base + b), uint16_t(end - b), 1, 0);
        b = end;
    }
}

// Builds the rows in the order their lines are written. The names are the replay's format:
// renaming one makes older text count it as unknown and the new name as missing. Bytes 182, 183,
// 293 to 295 and 535 lie between rows, so they are not written and read back as 0.
void build(void) {
    g_row_count = 0;
    row("mode", 0, 1, 1, 1);
    row("team_mode", 1, 1, 1, 1);
    row("chosen_by", 2, 1, 1, 1);
    row("stage", 3, 1, 1, 1);
    static const ListedField SIDE[] = {{"team", 0, 4},    {"order", 4, 4},   {"size", 8, 1},
                                       {"groove", 9, 1},  {"ratios", 10, 4}, {"colours", 14, 4},
                                       {"player", 18, 1}, {"life", 19, 1}};
    char name[REPLAY_SETUP_NAME_MAX + 1];
    for (int side = 0; side < 2; ++side)
        for (const ListedField& f : SIDE) {
            snprintf(name, sizeof name, "side[%d].%s", side, f.name);
            // Each side takes 20 bytes from offset 4, so side[1].groove is at 4 + 20 + 9 = 33.
            // replay_setup_validate uses the same places.
            row(name, uint16_t(4 + 20 * side + f.offset), f.size, 1, 1);
        }
    row("run.stages_cleared", 180, 2, 1, 1);
    row("run.points", 184, 8, 4, 1);
    row("run.rank", 192, 2, 2, 1);
    row("run.rank_timer", 194, 2, 2, 1);
    row("run.time", 196, 4, 4, 0);
    row("run.clean_wins", 200, 1, 1, 1);
    row("run.versus_matches", 201, 1, 1, 1);
    row("run.last_winner", 202, 1, 1, 1);
    row("run.had_time_over", 203, 2, 1, 0);
    row("run.rounds_counted", 205, 2, 1, 1);
    row("run.route", 207, 2, 1, 0);
    row("run.route_template", 209, 2, 1, 1);
    row("run.unread_random", 211, 2, 1, 0);
    // Two halves of 40 bytes, as replay_routes_validate splits them. At 80 values this is the
    // longest row, which sets the line buffer's size in replay_setup_write.
    row("run.teams", 213, 80, 1, 1);
    replay_setup_table_add_record("settings.", SETUP_SETTINGS, SETTINGS_FIELDS,
                                  int(sizeof SETTINGS_FIELDS / sizeof *SETTINGS_FIELDS), SETTINGS_SIZE);
    replay_setup_table_add_record("random.", SETUP_RANDOM, RANDOM_FIELDS, 2, 2);
    replay_setup_table_add_record("stage_random.", SETUP_STAGE_RANDOM, RANDOM_FIELDS, 2, 2);
    replay_setup_table_add_record("training.", SETUP_TRAINING, TRAINING_FIELDS,
                                  int(sizeof TRAINING_FIELDS / sizeof *TRAINING_FIELDS), TRAINING_SIZE);
    row("kept.refreshes", 360, 4, 4, 0);
    for (int pad = 0; pad < 8; ++pad) {
        snprintf(name, sizeof name, "kept.pads[%d].", pad);
        replay_setup_table_add_record(name, uint16_t(SETUP_PADS + 20 * pad), PAD_FIELDS, 10, 20);
    }
    row("kept.entry_step", 524, 2, 1, 1);
    row("kept.entry_count", 526, 4, 2, 1);
    row("kept.entry_timer", 530, 4, 2, 1);
    row("kept.last_opponent", 534, 1, 1, 0);
    for (int record = 0; record < 2; ++record)
        for (int place = 0; place < 3; ++place) {
            snprintf(name, sizeof name, "kept.buttons[%d].%s.", record, BUTTON_NAMES[place]);
            // Two records of three 12-byte parts. The last, record 1 and place 2, starts at 536 +
            // 60 = 596 and ends at 608, the end of MatchSetupRecord.
            replay_setup_table_add_record(name, uint16_t(SETUP_BUTTONS + 12 * (3 * record + place)),
                                          BUTTON_FIELDS, 6, 12);
        }
}

// name is a piece of a longer line with no terminator, so n characters are compared and the row's
// name must end right there. Without that last test a shortened name would match the first row
// that begins with it.
const ReplaySetupRow* row_named(const char* name, size_t n) {
    for (int i = 0; i < g_row_count; ++i)
        if (strncmp(g_rows[i].name, name, n) == 0 && g_rows[i].name[n] == 0) return &g_rows[i];
    return nullptr;
}

const uint8_t* bytes_of(const MatchSetupRecord* record) {
    return reinterpret_cast<const uint8_t*>(record);
}

// Returns 0 through replay_value_refused, so a check can write its message and refuse in one
// return statement.
int fail(char* message, size_t size, const char* subject, int value) {
    return replay_value_refused(message, size, subject, value);
}

// One "[setup]" line: a known name's elements, or a count of an unknown name.
void read_line(const char* line, size_t n, uint8_t* record, uint8_t* present, int* unknown) {
    // A line without an equals sign, or with an empty or overlong name or an overlong value, is
    // passed over and not counted as unknown. If it was meant for a known row, that row shows up
    // as missing.
    const char* eq = static_cast<const char*>(memchr(line, '=', n));
    if (!eq) return;
    const size_t name_n = size_t(eq - line), value_n = n - name_n - 1;
    if (name_n == 0 || name_n > REPLAY_SETUP_NAME_MAX || value_n > REPLAY_SETUP_VALUE_MAX) return;
    const ReplaySetupRow* r = row_named(line, name_n);
    if (!r) {
        // The log stops after REPLAY_SETUP_NAMES_LOGGED names, but the count goes on.
        if (*unknown < int(REPLAY_SETUP_NAMES_LOGGED))
            log_line("replays: its set-up names %.*s, which this build does not know", int(name_n), line);
        ++*unknown;
        return;
    }
    const int elements = r->size / r->width;
    const char* p = eq + 1;
    const char* end = line + n;
    int read = 0;
    // Values past the row's number of elements are ignored, and something that is not a number
    // ends the reading. If a name comes twice, the later line overwrites the earlier.
    while (read < elements && p < end) {
        const bool negative = *p == '-';
        const char* digits = negative ? p + 1 : p;
        if (digits >= end || *digits < '0' || *digits > '9') break;
        unsigned long long v = 0;
        while (digits < end && *digits >= '0' && *digits <= '9')
            v = v * 10 + unsigned(*digits++ - '0');
        // Negation wraps in 64 bits, and the low bytes are then the two's complement number: -1 in
        // a 2-byte element is stored as FF FF. A value too large for its width loses its high
        // bytes here, so ranges are left to replay_setup_validate.
        if (negative) v = 0 - v;
        for (int b = 0; b < r->width; ++b)
            record[r->offset + read * r->width + b] = uint8_t(v >> (8 * b));
        ++read;
        p = digits;
        if (p < end && *p == ',') ++p;
    }
    // A short line leaves the elements it did give in the record, but its row still counts as
    // missing.
    if (read == elements) present[r - g_rows] = 1;
}

} // namespace

// The message names the subject and the value refused, cut to size. The 0 is the answer the
// validators pass on to their callers.
int replay_value_refused(char* message, size_t size, const char* subject, int value) {
    snprintf(message, size, "%s %d is not one the game makes", subject, value);
    return 0;
}

// The table is built on first use. The functions here that read or write a whole set-up call this
// first, as row_named and the loops over g_row_count would find no rows without it.
void replay_setup_table_build(void) {
    if (g_built) return;
    build();
    g_built = 1;
}

// The rows are the table itself, not a copy, so the caller must not free them.
const ReplaySetupRow* replay_setup_rows(int* count) {
    replay_setup_table_build();
    if (count) *count = g_row_count;
    return g_rows;
}

// A row's elements, comma-separated, written into line from at; returns the new end. line has
// room for every row of the table (replay_setup_write's buffer).
static size_t replay_setup_write_values(char* line, size_t size, size_t at, const ReplaySetupRow& r,
                                        const uint8_t* bytes) {
    // Elements are put together from their bytes, lowest first, the same order in which read_line
    // stores them.
    for (int e = 0; e < r.size / r.width; ++e) {
        unsigned long long v = 0;
        for (int b = 0; b < r.width; ++b)
            v |= (unsigned long long)bytes[r.offset + e * r.width + b] << (8 * b);
        const char* comma = e ? "," : "";
        if (r.is_signed) {
            // Moves the element's top bit to bit 63 and back, which spreads its sign. For one byte
            // of FF the shift is 56 and the value is -1, while an unsigned row writes 255.
            const int shift = 64 - 8 * r.width;
            const long long s = (long long)(v << shift) >> shift;
            at += size_t(snprintf(line + at, size - at, "%s%lld", comma, s));
        } else {
            at += size_t(snprintf(line + at, size - at, "%s%llu", comma, v));
        }
    }
    return at;
}

void replay_setup_write(ReplayText* text, const MatchSetupRecord* record) {
    replay_setup_table_build();
    const uint8_t* bytes = bytes_of(record);
    for (int i = 0; i < g_row_count; ++i) {
        const ReplaySetupRow& r = g_rows[i];
        // Room for a name, the equals sign, 80 values of up to 24 characters, the newline and a
        // terminator. A row with more than 80 values would need a larger buffer.
        char line[REPLAY_SETUP_NAME_MAX + 1 + 80 * 24 + 2];
        size_t at = size_t(snprintf(line, sizeof line, "%s=", r.name));
        at = replay_setup_write_values(line, sizeof line, at, r, bytes);
        // The newline takes the terminator's place, which is fine because the text is appended by
        // length.
        line[at++] = '\n';
        replay_text_append(text, line, at);
    }
}

void replay_setup_read(const char* text, size_t length, MatchSetupRecord* record, int* unknown,
                       int* missing) {
    replay_setup_table_build();
    // Zeroed first, so rows the text lacks and bytes that no row names are 0.
    memset(record, 0, sizeof *record);
    uint8_t present[REPLAY_SETUP_ROWS_MAX] = {};
    int unknown_n = 0, missing_n = 0;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(record);
    size_t n = 0;
    for (size_t at = 0;;) {
        const char* line = replay_text_line(text, length, &at, &n);
        if (!line) break;
        // A line that starts with a bracket begins the next section, so text may run on past the
        // set-up.
        if (n > 0 && line[0] == '[') break;
        read_line(line, n, bytes, present, &unknown_n);
    }
    // Missing rows do not make the reading fail. They are counted, the first few are logged, and
    // the caller decides what the two counts mean.
    for (int i = 0; i < g_row_count; ++i) {
        if (present[i]) continue;
        if (missing_n < int(REPLAY_SETUP_NAMES_LOGGED))
            log_line("replays: its set-up has no %s (left at 0)", g_rows[i].name);
        ++missing_n;
    }
    if (unknown) *unknown = unknown_n;
    if (missing) *missing = missing_n;
}

// Reads the one-line form that replay_set_entry_for_frame makes. Unlike replay_setup_read it is
// strict: 1 means that each row was complete and no name was unknown. The values' ranges are not
// checked here.
int replay_setup_from_text(const char* text, MatchSetupRecord* record) {
    const size_t n = strlen(text);
    char* lines = static_cast<char*>(malloc(n + 1));
    if (!lines) {
        memset(record, 0, sizeof *record);
        return 0;
    }
    // Runs through i = n so that the terminator is copied too.
    for (size_t i = 0; i <= n; ++i)
        lines[i] = text[i] == ';' ? '\n' : text[i];
    int unknown = 0, missing = 0;
    replay_setup_read(lines, n, record, &unknown, &missing);
    free(lines);
    return unknown == 0 && missing == 0 ? 1 : 0;
}

int replay_team_validate(const int8_t* team, const int8_t* order, const int8_t* ratios, const int8_t* colours,
                         int groove, int team_size, char* message, size_t size) {
    // The four places are checked whatever the team's size, so unused ones must also hold a number
    // in range. -1 is accepted in each of these lists and for the groove, but not for the size.
    for (int m = 0; m < 4; ++m) {
        if (team[m] < -1 || team[m] > 47) return fail(message, size, "a member's character", team[m]);
        if (order[m] < -1 || order[m] > 3) return fail(message, size, "a member's place", order[m]);
        if (ratios[m] < -1 || ratios[m] > 3) return fail(message, size, "a member's ratio", ratios[m]);
        if (colours[m] < -1 || colours[m] > 7) return fail(message, size, "a member's colour", colours[m]);
    }
    if (groove < -1 || groove > 5) return fail(message, size, "a team's groove", groove);
    if (team_size < 0 || team_size > 4) return fail(message, size, "a team's size", team_size);
    return 1;
}

int replay_settings_validate(const uint8_t* s, char* message, size_t size) {
    static const struct {
        uint8_t at, most;
        const char* subject;
    } BYTES[] = {{0, 7, "the difficulty"},
                 {1, 3, "the time limit"},
                 {2, 3, "the damage level"},
                 {3, 4, "the game speed"}};
    // Here most is the largest value allowed. The training table below uses below, the first value
    // refused, so limits cannot be copied from one to the other unchanged.
    for (const auto& b : BYTES)
        if (s[b.at] > b.most) return fail(message, size, b.subject, s[b.at]);
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 6; ++i) {
            // Two sets of six 2-byte numbers, low byte first, at bytes 32 and 48. The last of the
            // second set is at 48 + 10 = 58. They are read unsigned, so a negative number fails as
            // a large one.
            const int v = s[32 + 16 * set + 2 * i] | s[33 + 16 * set + 2 * i] << 8;
            if (v > 12) return fail(message, size, "a button's assignment", v);
        }
    for (int i = 64; i <= 65; ++i)
        if (s[i] > 4) return fail(message, size, "the rounds to win", s[i]);
    static const struct {
        uint8_t most;
        const char* subject;
    } KINDS[] = {{11, "a life gauge's kind"},
                 {12, "a guard's kind"},
                 {3, "a groove gauge's kind"},
                 {2, "a guard crush gauge's kind"}};
    for (int pair = 0; pair < 4; ++pair)
        for (int player = 0; player < 2; ++player) {
            // Each kind has one byte for each player, side by side: the second player's guard is
            // at 68 + 2 + 1 = 71.
            const uint8_t v = s[68 + 2 * pair + player];
            if (v > KINDS[pair].most) return fail(message, size, KINDS[pair].subject, v);
        }
    static const int SCREEN_PLACES[2] = {16, 20}; // screen_x, screen_y
    for (int at : SCREEN_PLACES) {
        float v;
        // The bytes are copied into a float because s is a byte pointer whose alignment is not
        // promised.
        memcpy(&v, s + at, 4);
        if (!(v > -1000.0f && v < 1000.0f)) { // a NaN fails too
            snprintf(message, size, "the picture's place is not one the game makes");
            return 0;
        }
    }
    return 1;
}

// The offsets are those of TRAINING_FIELDS, with the dummy's and the player's matching values
// paired. The first value out of range sets the message, and later ones are not looked at.
int replay_training_validate(const uint8_t* t, char* message, size_t size) {
    static const struct {
        uint8_t at, below;
        const char* subject;
    } BYTES[] = {
        {0, 12, "the dummy's life gauge"},  {8, 12, "the player's life gauge"},
        {1, 4, "the dummy's groove gauge"}, {9, 4, "the player's groove gauge"},
        {2, 7, "the dummy's action"},       {10, 7, "the player's action"},
        {3, 13, "the dummy's guard"},       {11, 13, "the player's guard"},
        {4, 3, "the dummy's guard crush"},  {12, 3, "the player's guard crush"},
        {5, 3, "the dummy's counter hit"},  {6, 6, "the dummy's recovery"},
        {7, 3, "the dummy's stun"},         {13, 3, "the player's stun"},
        {18, 8, "training's difficulty"},   {19, 4, "training's damage level"},
        {20, 5, "training's game speed"},   {24, 4, "the recording's state"},
    };
    for (const auto& b : BYTES)
        if (t[b.at] >= b.below) return fail(message, size, b.subject, t[b.at]);
    // A 2-byte number, low byte first, and 639 is the last one accepted.
    const int tape_at = t[30] | t[31] << 8;
    if (tape_at >= 640) return fail(message, size, "the recording's frame", tape_at);
    return 1;
}

int replay_routes_validate(const uint8_t* routes, char* message, size_t size) {
    // Each half has 30 characters and then 10 grooves, so the second half's grooves start at byte
    // 70. A character may be -1, 0 to 47 or the character '@', which is 64 and would fail the
    // range test alone.
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 40; ++i) {
            const int8_t v = int8_t(routes[40 * half + i]);
            if (i >= 30) {
                if (v < -1 || v > 5) return fail(message, size, "a route's groove", v);
            } else if ((v < -1 || v > 47) && v != '@') {
                return fail(message, size, "a route's character", v);
            }
        }
    return 1;
}

// Checks a record before its values are used. It stops at the first one refused, with message set
// and 0 returned, and changes nothing in the record.
int replay_setup_validate(const MatchSetupRecord* record, char* message, size_t size) {
    const uint8_t* b = bytes_of(record);
    const int8_t mode = int8_t(b[0]);
    if (mode != 0 && mode != 2 && mode != 3 && mode != 5) return fail(message, size, "the mode", mode);
    // Read as signed with an upper limit alone, so a negative team mode passes, as does a negative
    // value for the sides that chose. The stage is compared unsigned, so its -1 is seen as 255 and
    // refused.
    if (int8_t(b[1]) > 2) return fail(message, size, "the team mode", int8_t(b[1]));
    if (int8_t(b[2]) > 3) return fail(message, size, "the sides that chose", int8_t(b[2]));
    if (b[3] > 10) return fail(message, size, "the stage", b[3]);
    for (int side = 0; side < 2; ++side) {
        const uint8_t* s = b + 4 + 20 * side;
        // The same 20 bytes seen as signed, so that -1 reads as -1 and not 255. The offsets passed
        // on are those of build's side rows: order at 4, size at 8, groove at 9, ratios at 10 and
        // colours at 14.
        const int8_t* signed_side = reinterpret_cast<const int8_t*>(s);
        if (!replay_team_validate(signed_side, signed_side + 4, signed_side + 10, signed_side + 14,
                                  signed_side[9], signed_side[8], message, size))
            return 0;
        if (signed_side[18] != 0 && signed_side[18] != 1)
            return fail(message, size, "a side's player", signed_side[18]);
        const struct {
            uint16_t at;
            int most;
            const char* subject;
        } BYTES[] = {{SETUP_STAGES_CLEARED, 10, "the stages cleared"},
                     {SETUP_ROUTE, 7, "a side's route"},
                     {SETUP_ROUTE_TEMPLATE, 7, "a side's route template"},
                     {SETUP_ENTRY_STEP, 2, "a side's entry step"}};
        for (const auto& v : BYTES) {
            // These fields hold one byte for each side, next to each other, so the side is added
            // to the offset. Negative values pass.
            const int8_t value = int8_t(b[v.at + side]);
            if (value > v.most) return fail(message, size, v.subject, value);
        }
    }
    const int8_t last_winner = int8_t(b[SETUP_LAST_WINNER]);
    if (last_winner < -1 || last_winner > 1) return fail(message, size, "the last winner", last_winner);
    // The last opponent is a fighter's number, an unsigned byte.
    if (b[SETUP_LAST_OPPONENT] >= FIGHTERS)
        return fail(message, size, "the last opponent", b[SETUP_LAST_OPPONENT]);
    if (!replay_settings_validate(b + SETUP_SETTINGS, message, size)) return 0;
    if (!replay_training_validate(b + SETUP_TRAINING, message, size)) return 0;
    return replay_routes_validate(b + SETUP_TEAMS, message, size);
}

// Applies one line of text to the game's live memory, checks the result, and puts the old bytes
// back if a value is out of range. Returns 1 when the change stands.
int replay_apply_change(const char* line) {
    // Just names beginning with "T." or "W." are taken, and a line with '@' or '*' anywhere in it
    // is refused before it touches memory.
    const bool option = (strncmp(line, "T.", 2) == 0 || strncmp(line, "W.", 2) == 0) && !strchr(line, '@') &&
                        !strchr(line, '*');
    if (!option) {
        log_line("replays: a change refused (not one of the options): %.60s", line);
        return 0;
    }
    uint8_t settings[SETTINGS_SIZE], training[TRAINING_SIZE], routes[ROUTES_SIZE], stage[2];
    // Saved before the line is applied, since the checks need the new values in place. The 80
    // bytes of routes are both sides' halves, read from side 0 on.
    memcpy(settings, gmem_settings(), sizeof settings);
    memcpy(training, gmem_training(), sizeof training);
    memcpy(routes, gmem_side_routes(0), sizeof routes);
    memcpy(stage, gmem_stage_number(), sizeof stage);
    statename_apply_text(line, nullptr);
    char message[REPLAY_MESSAGE_SIZE] = "";
    int ok = replay_settings_validate(gmem_settings(), message, sizeof message) &&
             replay_training_validate(gmem_training(), message, sizeof message) &&
             replay_routes_validate(gmem_side_routes(0), message, sizeof message);
    // The stage is 2 bytes here, low byte first, while the set-up record has it in one. It is
    // tested apart because the three validators do not cover it.
    const int stage_now = gmem_stage_number()[0] | gmem_stage_number()[1] << 8;
    if (ok && stage_now > 10) {
        snprintf(message, sizeof message, "the stage is not one the game makes");
        ok = 0;
    }
    if (ok) return 1;
    // Settings' last 4 bytes are the training record's first 4: the training record goes last.
    memcpy(gmem_settings(), settings, sizeof settings);
    memcpy(gmem_side_routes(0), routes, sizeof routes);
    memcpy(gmem_stage_number(), stage, sizeof stage);
    memcpy(gmem_training(), training, sizeof training);
    log_line("replays: a change refused (%s): %.60s", message, line);
    return 0;
}

void replay_log_setup(const char* context, const ReplayHead* head) {
    char text[400];
    // snprintf returns the length it wanted, not what fitted, so at can pass the end of text. The
    // loop's test on at then stops before sizeof text - at could wrap to a huge size.
    size_t at = size_t(snprintf(text, sizeof text, "stage %d", head->stage));
    for (int side = 0; side < 2 && at < sizeof text; ++side) {
        const ReplayHeadSide& s = head->sides[side];
        at += size_t(snprintf(
            text + at, sizeof text - at,
            "; side %d team %d %d %d %d order %d %d %d groove %d ratios %d %d %d colours %d %d %d", side + 1,
            s.team[0], s.team[1], s.team[2], s.team[3], s.order[0], s.order[1], s.order[2], s.groove,
            s.ratios[0], s.ratios[1], s.ratios[2], s.colours[0], s.colours[1], s.colours[2]));
    }
    log_line("replays: %s: %s", context, text);
}

// Logs the set-up of the match as the game has it now, by way of a fresh entry record. The entry
// can be freed before logging because the head is made from setup, a record of its own. Without
// memory nothing is logged.
void replay_log_entry_setup(const char* context) {
    MatchEntryRecord* entry = static_cast<MatchEntryRecord*>(malloc(sizeof(MatchEntryRecord)));
    if (!entry) return;
    MatchSetupRecord setup;
    game_make_entry(entry);
    game_entry_to_setup(entry, &setup);
    free(entry);
    ReplayHead head;
    replay_head_init(&head, &setup, 0);
    replay_log_setup(context, &head);
}
