// The rankings: eight tables of eleven records in GameMemory, their defaults, the file
// rankings.bin that keeps the three played tables across runs, the option screen's text page of
// a table, and the two hooks through which the port's options page drives the game's option
// screen.
#include "draw/draw2d.h"
#include "draw/lights.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "game/flow/flow_hooks.h"
#include "base/log.h"
#include <math.h>
#include <stdio.h>
#include <string.h>

// The screen last chosen through scene_leave_options. It is meaningful together with
// options_asked: leaving the options clears the flag but keeps the old number here.
int32_t options_asked_screen = -1;
// Raised by a choice of 0 or more and cleared by a leave with a negative choice;
// scene_options_state turns it into its answer of 2.
int32_t options_asked = 0;

namespace {

const char RANKINGS_FILE[] = "rankings.bin";
const char RANKINGS_MAGIC[8] = {'V', 'E', 'X', 'A', 'R', 'A', 'N', 'K'};

enum : uint32_t {
    RANKINGS_VERSION = 1,
    PLAYED_BYTES = PLAYED_RANKING_TABLES * RANKING_TABLE_BYTES, // 1056
    FILE_BYTES = 12 + PLAYED_BYTES,                             // 1068
};

// The file's layout; filled before each write.
struct RankingsFile {
    char magic[8];
    uint32_t version;
    uint8_t tables[PLAYED_BYTES];
};
static_assert(sizeof(RankingsFile) == FILE_BYTES, "RankingsFile");
// One buffer serves both directions. A read leaves the file's bytes here, whatever they are, so
// write_file fills in every field again before it writes.
RankingsFile g_file;

enum : int32_t {
    PAGE_ROWS = 5,
    PAGE_TOP = 148,
    PAGE_ROW_STEP = 65,
    EMPTY_MEMBER = 48,
    GROOVES = 8,
    LETTER_TEXTS = 54,
    NAME_LETTERS = 3,
    POINT_CHARACTERS = 16,
    MEMBER_X = 492,
    COLOUR_RANK = 8,
    COLOUR_MEMBER = 8,
    COLOUR_LETTER = 14,
    COLOUR_POINTS = 13,
    MENU_TASK = 3,
    MENU_OPTIONS_STEP = 7,
    PLAY_OPTIONS = 8,
    OPTIONS_LEAVE_AT_ONCE = 26,
};

// The groove texts' colours (the texts are the game's table ranking_groove_texts).
const int32_t ranking_groove_colours[GROOVES] = {24, 25, 26, 27, 28, 29, 30, 30};

// Faults, each logged once a run.
enum Fault { FAULT_NO_FOLDER, FAULT_TABLE, FAULT_GROOVE_TEXTS, FAULTS };
int g_logged[FAULTS];

// The count is raised after the comparison, so the answer is 1 for the first call of each fault
// and 0 for the later ones.
int first_time(Fault f) {
    return g_logged[f]++ == 0;
}

uint8_t* block(void) {
    return gmem_record_entries();
}

int32_t read_i32(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// The screen area is read as 16-bit words, so word 7 lies at byte 14. The value is unsigned: a
// page or table number read this way is never negative.
uint16_t screen_word(int n) {
    uint16_t w;
    memcpy(&w, flow_game()->screen + 2 * n, 2);
    return w;
}

void set_screen_word(int n, uint16_t w) {
    memcpy(flow_game()->screen + 2 * n, &w, 2);
}

// The played tables are the first three of the block, so one copy from its start takes them all.
// Each is 352 bytes, eleven records of 32. The result is the host's own.
int write_file(void) {
    memcpy(g_file.magic, RANKINGS_MAGIC, sizeof g_file.magic);
    g_file.version = RANKINGS_VERSION;
    memcpy(g_file.tables, block(), PLAYED_BYTES);
    return flow_hooks.host_save_write(RANKINGS_FILE, &g_file, FILE_BYTES);
}

// Without a save folder (a program that never started its host) there is no file to keep.
int have_save_folder(void) {
    const char* folder = flow_hooks.host_save_folder();
    if (folder && folder[0]) return 1;
    if (first_time(FAULT_NO_FOLDER)) log_line("save: no save folder; the rankings are kept in memory only");
    return 0;
}

// 1 while the game's option screen waits for the port's options page.
int options_waiting(void) {
    const GameStateView* game = flow_game();
    return game->mode[0] == MENU_TASK && game->mode[1] == MENU_OPTIONS_STEP &&
           flow_menu_play_mode() == PLAY_OPTIONS && game->mode[3] == 1 &&
           (game->phase[0] == 2 || game->phase[0] == 3);
}

// Compares by value, not by bytes: 0.0 and -0.0 count as the same, and a NaN equals nothing, not
// even an identical NaN, so it makes the settings count as changed.
int same_float(const uint8_t* a, const uint8_t* b) {
    float x, y;
    memcpy(&x, a, 4);
    memcpy(&y, b, 4);
    return !isnan(x) && !isnan(y) && x == y;
}

// The settings against the copy the option screen kept when it opened.
int settings_unchanged(void) {
    // Compared are bytes 0 to 12, the floats at 16 and 20, and bytes 32 to 77. Bytes 13 to 15 and
    // 24 to 31 are left out, so a difference there does not count as a change.
    const uint8_t* now = gmem_settings();
    const uint8_t* kept = gmem_records();
    return !memcmp(now, kept, 13) && same_float(now + 16, kept + 16) && same_float(now + 20, kept + 20) &&
           !memcmp(now + 64, kept + 64, 14) && *gmem_records_loaded() == 0 &&
           !memcmp(now + 32, kept + 32, 32);
}

// Groove g's text of the game's table: a reference to its text, read only inside the table (none
// for a table too short to hold it).
const char* groove_text(uint32_t g) {
    const uint8_t* table = game_table_ranking_groove_texts();
    // scene_text_reference trusts the entry count it is given, so the table's real size is tested
    // here first. Groove 7 needs 4 * 8 = 32 bytes. The 64-bit product cannot wrap for a large g.
    if (game_table_size(table) < 4 * uint64_t(g + 1)) {
        if (first_time(FAULT_GROOVE_TEXTS)) log_line("rankings: no groove text %u in the game's table", g);
        return nullptr;
    }
    return scene_text_reference(table, GROOVES, g);
}

} // namespace

uint8_t* rankings_table(int32_t table) {
    // Null for a number outside the tables; a caller must test for it before adding a record's
    // offset.
    if (table < 0 || table >= int32_t(RANKING_TABLES)) return nullptr;
    return block() + RANKING_TABLE_BYTES * uint32_t(table);
}

int32_t rankings_played_table(int32_t team_mode) {
    // Any mode other than 0 and 1 takes table 2, so the result always names one of the three
    // tables that the file keeps.
    return team_mode == 0 ? 0 : team_mode == 1 ? 1 : 2;
}

void rankings_set_defaults(void) {
    memcpy(block(), game_table_default_ranking_tables(), RANKING_BLOCK_BYTES);
}

// Returns 1 only when the tables came from the file. Otherwise the block stays as it was and may
// be written out as the new file, so it must hold proper tables, such as the defaults, before this
// call.
int rankings_read(void) {
    if (!have_save_folder()) return 0;
    const uint32_t n = flow_hooks.host_save_read(RANKINGS_FILE, &g_file, FILE_BYTES);
    if (n == FILE_BYTES && !memcmp(g_file.magic, RANKINGS_MAGIC, sizeof g_file.magic) &&
        g_file.version == RANKINGS_VERSION) {
        // Reached only after size, magic and version all match, so a short or foreign file never
        // overwrites part of the block.
        memcpy(block(), g_file.tables, PLAYED_BYTES);
        return 1;
    }
    // No bytes read means there is nothing to set aside, and the code goes straight on to write a
    // new file.
    if (n > 0) {
        log_line("save: %s is not this build's rankings; set aside as %s.old", RANKINGS_FILE, RANKINGS_FILE);
        // A file that cannot be set aside is the player's still: it is not written over.
        if (!flow_hooks.host_save_keep_old(RANKINGS_FILE)) {
            log_line("save: %s could not be set aside; it is kept and the rankings are not saved over it",
                     RANKINGS_FILE);
            return 0;
        }
    }
    write_file();
    return 0;
}

int rankings_write(void) {
    if (!have_save_folder()) return 0;
    return write_file();
}

void rankings_print_member(int32_t x, int32_t y, int32_t fighter) {
    // Number 48 marks an empty place in a record and, like anything outside 0 to 47, prints
    // nothing. The test also keeps the offset into the name table, 8 bytes a fighter, within those
    // 48 names.
    if (fighter < 0 || fighter >= EMPTY_MEMBER) return;
    char name[17];
    text_decode_name(gmem_name_table() + 8 * fighter, name);
    text_queue(x, y, COLOUR_MEMBER, "%s", name);
}

void rankings_draw_page(void) {
    // Screen word 7 chooses the table and word 6 the first record shown; whoever opens or scrolls
    // the page must set both before this draws.
    const int32_t t = screen_word(7);
    const uint8_t* table = rankings_table(t);
    if (!table) {
        if (first_time(FAULT_TABLE)) log_line("rankings: page of table %d, past the eight; nothing shown", t);
        return;
    }
    const int32_t first = screen_word(6);
    for (int k = 0; k < PAGE_ROWS; ++k) {
        const int32_t r = first + k;
        // The last page may be short: with first at 8, rows 0 to 2 show records 8 to 10, and row 3
        // would be record 11, past the end.
        if (r >= int32_t(RANKING_RECORDS)) break;
        const uint8_t* record = table + RANKING_RECORD_BYTES * uint32_t(r);
        const int32_t y = PAGE_TOP + PAGE_ROW_STEP * k;
        const uint8_t groove = record[5];
        // A groove byte of 8 or more draws neither text nor suffix. With a valid groove whose text
        // is missing, "-GROOVE" is still drawn.
        if (groove < GROOVES) {
            if (const char* text = groove_text(groove))
                text_queue(248, y, ranking_groove_colours[groove], "%s", text);
            text_queue(292, y, ranking_groove_colours[groove], "-GROOVE");
        }
        static const char* const FIRST_THREE[3] = {" 1st", " 2nd", " 3rd"};
        if (r < 3)
            text_queue(12, y - 16, COLOUR_RANK, "%s", FIRST_THREE[r]);
        else
            text_queue(12, y - 16, COLOUR_RANK, "%2dth", r + 1);
        // A letter without a usable text is skipped but keeps its place, since x depends on j
        // alone: 96, 128 and 160.
        for (int j = 0; j < NAME_LETTERS; ++j)
            if (const char* letter =
                    scene_text_reference(game_table_ranking_letter_texts(), LETTER_TEXTS, record[8 + j]))
                text_queue(96 + 32 * j, y - 25, COLOUR_LETTER, "%s", letter);
        // Points are stored in thousandths: 12345 becomes "  12.345". Each character is then
        // queued on its own, 24 apart, so the padding spaces keep the decimal points of the rows
        // in one column.
        const int32_t p = read_i32(record + 12);
        char points[32];
        snprintf(points, sizeof points, "%4d.%03d", int16_t(p / 1000), p % 1000);
        for (int i = 0; i < POINT_CHARACTERS && points[i]; ++i)
            text_queue(200 + 24 * i, y - 28, COLOUR_POINTS, "%c", points[i]);
        // Members fill the record from the front; the count stops at the first empty place or
        // after four.
        int n = 0;
        while (n < 4 && record[n] != EMPTY_MEMBER)
            ++n;
        // Row offsets by member count, so that a smaller team sits centred differently from a
        // larger one. With y at 148, two members are printed at 120 and 144. Counts of 0 and 4
        // print no names.
        static const int32_t ROWS[4][3] = {{0}, {-15}, {-28, -4}, {-35, -15, 5}};
        if (n >= 1 && n <= 3)
            for (int m = 0; m < n; ++m)
                rankings_print_member(MEMBER_X, y + ROWS[n][m], record[m]);
    }
}

// Answers 0 when the option screen is not waiting, 1 when it waits, and 2 when it waits again
// after a screen had been asked for.
int scene_options_state(void) {
    if (!options_waiting()) return 0;
    return options_asked ? 2 : 1;
}

void scene_leave_options(int32_t choice) {
    if (!options_waiting()) return;
    GameStateView* game = flow_game();
    // Stays 3 on the leaving path; a choice replaces it with 4 below. That 4 ends the waiting
    // state, so a second call does nothing until the game has put the phase back to 2 or 3.
    game->phase[0] = 3;
    if (choice >= 0) {
        options_asked_screen = choice;
        options_asked = 1;
        game->phase[0] = 4;
        game->phase[1] = 5;
        return;
    }
    options_asked = 0;
    // Both branches move mode[3] off 1, which ends options_waiting. Unchanged settings go to step
    // 4 with word 0 at 26; changed ones go to step 3 with phase[2] and word 0 starting from zero.
    if (settings_unchanged()) {
        set_screen_word(0, OPTIONS_LEAVE_AT_ONCE);
        game->mode[3] = 4;
    } else {
        game->phase[2] = 0;
        set_screen_word(0, 0);
        game->mode[3] = 3;
    }
}

// The same sequence as scene_reset_for_screen, except that the cameras are reset with CAMERAS_LOW
// and the glyph cache is reset at the end.
void scene_reset_for_options(void) {
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    scene_cancel_file_load();
    stage_reset_cameras(CAMERAS_LOW);
    scene_set_background_colour(0);
    draw_set_scene_fog(0);
    draw_set_scene_lights(0);
    text_glyph_cache_reset(0);
}
