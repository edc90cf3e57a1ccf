// The GAME OPTIONS page's values over the game's Settings record, each row's value kept in
// [game_options]; in a file of their own, so that the game flow applies the player's options at
// start-up and after a reset without linking the menus' pages.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_pages.h"
#include "menus/menu_translate.h"
#include "records_views.h"
#include "base/cfg.h"
#include "runtime/game_tables.h"

namespace {

// Reads, steps, resets and prints the game option rows. The row number indexes parallel tables of
// labels, value counts and Settings bytes, so their order must agree with each other and with the
// cases in menu_game_option_text. Every change goes through menu_game_option_set, which writes
// port_settings and then the Settings record if game memory is there, while reads prefer the
// record. menu_game_options_apply carries the saved choices into the record.
const char* const GAME_OPTION_LABELS[MENU_GAME_OPTION_ROWS] = {
    "Difficulty", "Time limit",   "Rounds (single mode)", "Damage level",
    "Game speed", "Quick select", "Quick continue",       "Versus Human/CPU"};
// A row's values run from 0 to its count less one. Stepping wraps at the count, and applying and
// printing refuse values that reach it.
const int GAME_OPTION_COUNTS[MENU_GAME_OPTION_ROWS] = {8, 4, 3, 4, 5, 2, 2, 3};
// The row's byte of the Settings record (Rounds: the one-player field; Versus: two bytes).
const int GAME_OPTION_FIELDS[MENU_GAME_OPTION_ROWS] = {offsetof(SettingsView, difficulty),
                                                       offsetof(SettingsView, time_limit),
                                                       offsetof(SettingsView, single_rounds_one_player),
                                                       offsetof(SettingsView, damage_level),
                                                       offsetof(SettingsView, game_speed),
                                                       offsetof(SettingsView, quick_select),
                                                       offsetof(SettingsView, quick_continue),
                                                       offsetof(SettingsView, versus_computer)};
const int ROUNDS_VERSUS_FIELD = offsetof(SettingsView, single_rounds_versus);
const int VERSUS_ROW = 7, ROUNDS_ROW = 2;

int record_option(const uint8_t* record, int row) {
    const uint8_t* field = record + GAME_OPTION_FIELDS[row];
    // Versus counts the sides set to the computer, so 1,0 and 0,1 both read as 1.
    if (row == VERSUS_ROW) return (field[0] != 0) + (field[1] != 0);
    return field[0];
}

void put_option(uint8_t* record, int row, int value) {
    uint8_t* field = record + GAME_OPTION_FIELDS[row];
    if (row == VERSUS_ROW) {
        // Value 1 gives the computer the second byte's side, value 2 both sides, and 0 clears
        // both, so record_option reads back the same number.
        field[0] = value == 2;
        field[1] = value != 0;
    } else {
        field[0] = (uint8_t)value;
        // Record reads take the one-player field alone, so both round fields must be written
        // together to stay equal.
        if (row == ROUNDS_ROW) record[ROUNDS_VERSUS_FIELD] = (uint8_t)value;
    }
}

} // namespace

const char* menu_game_option_label(int row) {
    return row >= 0 && row < MENU_GAME_OPTION_ROWS ? GAME_OPTION_LABELS[row] : "?";
}

int menu_game_option_count(int row) {
    return row >= 0 && row < MENU_GAME_OPTION_ROWS ? GAME_OPTION_COUNTS[row] : 0;
}

int menu_game_option_get(int row) {
    if (row < 0 || row >= MENU_GAME_OPTION_ROWS) return 0;
    const uint8_t* record = menu_game_settings();
    return record ? record_option(record, row) : port_settings.game_options[row];
}

// Only the row is checked here, not the value. Without game memory the choice is still kept in
// port_settings.
void menu_game_option_set(int row, int value) {
    if (row < 0 || row >= MENU_GAME_OPTION_ROWS) return;
    port_settings.game_options[row] = (uint8_t)value;
    if (uint8_t* record = menu_game_settings()) put_option(record, row, value);
}

void menu_game_option_step(int row, int delta) {
    if (row < 0 || row >= MENU_GAME_OPTION_ROWS || delta == 0) return;
    const int n = GAME_OPTION_COUNTS[row];
    int v = menu_game_option_get(row);
    // A never-set row reads 255 from port_settings while there is no record, so it counts as 0
    // before stepping.
    if (v < 0 || v >= n) v = 0;
    // Only the sign of delta matters. With four values, 3 steps forward to 0 and 0 steps back to
    // (0 + 3) % 4 = 3.
    menu_game_option_set(row, delta > 0 ? (v + 1) % n : (v + n - 1) % n);
}

void menu_game_options_reset(void) {
    uint8_t* record = menu_game_settings();
    const uint8_t* defaults = record ? game_table_default_settings() : nullptr;
    for (int row = 0; row < MENU_GAME_OPTION_ROWS; row++) {
        // Difficulty's default is the eighth star, not the game's table value.
        const int value = row == 0 ? 7 : defaults ? record_option(defaults, row) : -1;
        if (value >= 0) menu_game_option_set(row, value);
        // When no default table was given, this keeps port_settings equal to what the record
        // holds. Without a record, only difficulty changes.
        if (record) port_settings.game_options[row] = (uint8_t)record_option(record, row);
    }
}

void menu_game_options_apply(void) {
    for (int row = 0; row < MENU_GAME_OPTION_ROWS; row++) {
        const int v = port_settings.game_options[row];
        if (v < GAME_OPTION_COUNTS[row]) menu_game_option_set(row, v); // 0xFF: never set
    }
}

void menu_game_option_text(int row, int value, char* out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    // An unknown row gets a count of 0, so any value prints as "?", and the array lookups below
    // stay in range.
    const int count = row >= 0 && row < MENU_GAME_OPTION_ROWS ? GAME_OPTION_COUNTS[row] : 0;
    if (value < 0 || value >= count) {
        snprintf(out, (size_t)size, "?");
        return;
    }
    switch (row) {
    case 0:
    case 3:
    case 4:
        // Value 2 of difficulty gives three filled stars and five empty ones. In UTF-8 the eight
        // stars need 25 bytes with the terminator.
        for (int j = 0; j < count; j++)
            strncat(out, j <= value ? "★" : "☆", (size_t)(size - 1) - strlen(out));
        return;
    case 1: {
        static const char* const limits[4] = {"300", "600", "999", "∞"};
        snprintf(out, (size_t)size, "%s", limits[value]);
        return;
    }
    case 2:
        // Values 0, 1 and 2 print as 1, 3 and 5 rounds.
        snprintf(out, (size_t)size, "%d", value * 2 + 1);
        return;
    case 5:
    case 6:
        snprintf(out, (size_t)size, "%s", menu_translate(value ? "On" : "Off"));
        return;
    default: {
        static const char* const versus[3] = {"Humans", "1 CPU", "2 CPU"};
        snprintf(out, (size_t)size, "%s", menu_translate(versus[value]));
        return;
    }
    }
}
