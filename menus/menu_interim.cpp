// Interim: the least of the report card, the main menu, the state slots, the settings rows'
// value rules, the training rows, the pages with drawings of their own and the online pages'
// glue, until they land.
#include "menus/menu.h"
#include "menus/menu_interim.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_replays.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "online/online_menu.h"
#include "shell/cfg.h"

MenuInterim menu_interim;
MenuLoopInterim menu_loop_interim = {nullptr, 0, 0, -1, 0, "", 0, 0};
MenuPagesInterim menu_pages_interim;
MenuNotesView menu_notes_view;

static void loop_told(const char* call) {
    if (menu_loop_interim.trace) menu_loop_interim.trace(call);
}

// ---- The report card.

int report_card_is_open(void) {
    return menu_interim.card_open;
}
int report_card_key(int) {
    menu_interim.card_key_calls++;
    return menu_interim.card_key_takes;
}
int report_card_char(int character) {
    menu_interim.card_char_calls++;
    menu_interim.card_char_last = character;
    return menu_interim.card_char_takes;
}
void report_card_step(int) {
    loop_told("report_card_step");
}
void report_card_draw(void) {}
void report_card_open(uint32_t* picture, int width, int height, const char* place) {
    // No card to show it on: the picture is let go at once, as an open card would.
    free(picture);
    menu_loop_interim.card_place_calls++;
    menu_loop_interim.card_width = width;
    menu_loop_interim.card_height = height;
    snprintf(menu_loop_interim.card_place, sizeof menu_loop_interim.card_place, "%s", place ? place : "");
    loop_told("report_card_open");
}

// ---- The frame loop's other calls.

uint32_t menu_background_actions(void) {
    loop_told("menu_background_actions");
    uint32_t actions = menu_loop_interim.background_actions;
    menu_loop_interim.background_actions = 0;
    return actions;
}
int menu_selected_slot(void) {
    return menu_loop_interim.selected_slot;
}
void main_menu_build(void) {
    loop_told("main_menu_build");
}
void main_menu_step(void) {
    loop_told("main_menu_step");
}
void lobby_page_hold_2s(void) {
    loop_told("lobby_page_hold_2s");
}
void menu_note_slot_saved(int slot) {
    menu_loop_interim.slot_saved = slot;
    loop_told("menu_note_slot_saved");
}
void menu_play_random_music(void) {
    loop_told("menu_play_random_music");
}

// ---- Settings rows.

int menu_display_step(int kind, int delta) {
    PortSettings& s = port_settings;
    switch (kind) {
    case MENU_ITEM_MODE:
        s.borderless = s.borderless ? 0 : 1;
        break;
    case MENU_ITEM_VSYNC:
        if (!s.borderless) return 0;
        s.vsync = s.vsync ? 0 : 1;
        break;
    case MENU_ITEM_RANK_PANEL:
        s.rank_panel = s.rank_panel ? 0 : 1;
        break;
    case MENU_ITEM_FPS_COUNTER:
        s.fps_counter = s.fps_counter ? 0 : 1;
        break;
    case MENU_ITEM_CRT_FILTERS:
        s.crt_filter = ((s.crt_filter + 4 + delta) % 4 + 4) % 4;
        break;
    default:
        return 0; // the monitor, window size and wallpaper steps come with the settings pages
    }
    menu_pages_interim.display_changes++;
    return 1;
}

void menu_preload_text(int mode, char* out, int size) {
    if (mode == 1) {
        snprintf(out, (size_t)size, "HDD");
        return;
    }
    if (mode == 2) {
        snprintf(out, (size_t)size, "SSD / NVMe");
        return;
    }
    static const char* const kinds[4] = {"?", "HDD", "SSD", "NVMe"};
    const int32_t drive = menu_game_replacement_drive();
    const int kind = drive >= 0 && drive < 4 ? drive : 0;
    snprintf(out, (size_t)size, "%s (%s)", menu_translate("Auto"), kinds[kind]);
}

static const char* const GAME_OPTION_LABELS[MENU_GAME_OPTION_ROWS] = {
    "Difficulty", "Time limit",   "Rounds (single mode)", "Damage level",
    "Game speed", "Quick select", "Quick continue",       "Versus Human/CPU"};
static const int GAME_OPTION_COUNTS[MENU_GAME_OPTION_ROWS] = {8, 4, 3, 4, 5, 2, 2, 3};

const char* menu_game_option_label(int row) {
    return row >= 0 && row < MENU_GAME_OPTION_ROWS ? GAME_OPTION_LABELS[row] : "?";
}
int menu_game_option_get(int row) {
    if (row < 0 || row >= MENU_GAME_OPTION_ROWS) return 0;
    const int v = port_settings.game_options[row];
    return v < GAME_OPTION_COUNTS[row] ? v : 0;
}
void menu_game_option_set(int row, int value) {
    if (row >= 0 && row < MENU_GAME_OPTION_ROWS) port_settings.game_options[row] = (uint8_t)value;
}
void menu_game_option_step(int row, int delta) {
    if (row < 0 || row >= MENU_GAME_OPTION_ROWS) return;
    const int n = GAME_OPTION_COUNTS[row];
    menu_game_option_set(row, ((menu_game_option_get(row) + delta) % n + n) % n);
}
void menu_game_options_reset(void) {
    static const uint8_t defaults[MENU_GAME_OPTION_ROWS] = {7, 2, 1, 1, 2, 0, 0, 0};
    memcpy(port_settings.game_options, defaults, sizeof defaults);
}
void menu_game_option_text(int row, int value, char* out, int size) {
    out[0] = 0;
    switch (row) {
    case 0:
    case 3:
    case 4: {
        const int places = GAME_OPTION_COUNTS[row];
        for (int j = 0; j < places; j++)
            strncat(out, j <= value ? "★" : "☆", (size_t)(size - 1) - strlen(out));
        return;
    }
    case 1: {
        static const char* const limits[4] = {"300", "600", "999", "∞"};
        snprintf(out, (size_t)size, "%s", limits[value & 3]);
        return;
    }
    case 2:
        snprintf(out, (size_t)size, "%d", value * 2 + 1);
        return;
    case 5:
    case 6:
        snprintf(out, (size_t)size, "%s", menu_translate(value ? "On" : "Off"));
        return;
    case 7: {
        static const char* const versus[3] = {"Humans", "1 CPU", "2 CPU"};
        snprintf(out, (size_t)size, "%s", menu_translate(versus[value % 3]));
        return;
    }
    default:
        snprintf(out, (size_t)size, "?");
        return;
    }
}

// The training rows: their byte of the training record and value texts.
struct SideRow {
    const char* label;
    int byte;
    const char* const* values;
    int count;
};
static const char* const LIFE[] = {"Locked", "Low", "100%", "90%", "80%", "70%",
                                   "60%",    "50%", "40%",  "30%", "20%", "10%"};
static const char* const GROOVE[] = {"Normal", "Max Start", "Recover", "Infinite"};
static const char* const DUMMY_STATE[] = {"Stand", "Crouch", "Jump", "CPU", "Player 2", "Record", "Playback"};
static const char* const GUARD[] = {"No Guard",         "Auto Guard",          "All Guard",
                                    "Random Guard",     "All Parry",           "Random Parry",
                                    "All Just Defense", "Random Just Defense", "Block # Times"};
static const char* const CRUSH[] = {"Normal", "Minimum", "Off"};
static const char* const COUNTER_HIT[] = {"Off", "On", "Random"};
static const SideRow DUMMY_ROWS[] = {
    {"Life gauge", 0, LIFE, 12},        {"Groove gauge", 1, GROOVE, 4},
    {"Dummy state", 2, DUMMY_STATE, 7}, {"Guard", 3, GUARD, 9},
    {"Guard crush", 4, CRUSH, 3},       {"Stun", 7, CRUSH, 3},
    {"Counter hit", 5, COUNTER_HIT, 3},
};
static const SideRow PLAYER_ROWS[] = {
    {"Life gauge", 8, LIFE, 12},   {"Groove gauge", 9, GROOVE, 4}, {"Guard", 11, GUARD, 9},
    {"Guard crush", 12, CRUSH, 3}, {"Stun", 13, CRUSH, 3},
};

static const SideRow* side_row(const MenuItem* item) {
    if (!item || item->kind != MENU_ITEM_TRAINING_ROW) return nullptr;
    const int page = menu_state.page;
    if (page == MENU_PAGE_DUMMY_SETTINGS && item->index >= 0 && item->index < 7)
        return &DUMMY_ROWS[item->index];
    if (page == MENU_PAGE_PLAYER_SETTINGS && item->index >= 0 && item->index < 5)
        return &PLAYER_ROWS[item->index];
    return nullptr;
}

static int training_byte(int byte) {
    const uint8_t* training = menu_game_training();
    return training ? training[byte] : 0;
}

void menu_side_rows_build(int side) {
    const SideRow* rows = side ? PLAYER_ROWS : DUMMY_ROWS;
    const int count = side ? 5 : 7;
    for (int i = 0; i < count; i++) {
        const SideRow& r = rows[i];
        if (r.values == DUMMY_STATE || r.values == GUARD) menu_state.gap_next = 1;
        const int v = training_byte(r.byte);
        menu_add_item(MENU_ITEM_TRAINING_ROW, i, menu_translate(r.label),
                      v < r.count ? menu_translate(r.values[v]) : "?", nullptr);
    }
    menu_state.gap_next = 1;
    menu_add_item(MENU_ITEM_DEFAULT_SETTINGS, 0, menu_translate("Default settings"), nullptr, nullptr);
}

void menu_training_row_step(int, int, int) {
    menu_pages_interim.row_steps++;
    menu_state.training_changed = 1;
}
int menu_guard_count_step(const MenuItem*, int) {
    return 0;
}
int menu_dummy_state_is_cpu(const MenuItem* item) {
    const SideRow* r = side_row(item);
    return r && r->values == DUMMY_STATE && menu_state.page == MENU_PAGE_DUMMY_SETTINGS &&
           training_byte(r->byte) == 3;
}
int menu_row_shows_dummy_state(const MenuItem* item) {
    const SideRow* r = side_row(item);
    return r && r->values == DUMMY_STATE;
}
int menu_row_is_life(const MenuItem* item) {
    const SideRow* r = side_row(item);
    return r && r->values == LIFE;
}
int menu_row_is_guard(const MenuItem* item) {
    const SideRow* r = side_row(item);
    return r && r->values == GUARD;
}
void menu_life_lock_toggle(int side) {
    int8_t* skills = menu_training_side_skills(side);
    skills[7] = skills[7] ? 0 : 1;
    menu_state.training_changed = 1;
}
void menu_skill_step(int, int, int) {
    menu_pages_interim.skill_steps++;
}
int menu_skill_locked(int, int) {
    return 0;
}

int menu_value_width(int width, const char* text) {
    char shown[MENU_VALUE_SIZE + 8];
    snprintf(shown, sizeof shown, "<  %s  >", text ? text : "");
    const int w = menu_text_width(shown);
    return w > width ? w : width;
}
int menu_item_value_width(const MenuItem* item) {
    if (!item || !item->value[0] || item->kind == MENU_ITEM_WALLPAPER) return 0;
    return menu_value_width(0, item->value);
}

void menu_logic_speed_text(char* out, int size) {
    int rate = cfg_read_int(&port_settings.clock_rate_mhz);
    if (rate <= 0) rate = 60000;
    if (port_settings.logic_speed_percent) {
        const int v = (rate * 5 + 1) / 3;
        snprintf(out, (size_t)size, "%d.%03d%%", v / 1000, v % 1000);
    } else {
        snprintf(out, (size_t)size, "%d.%03d FPS", rate / 1000, rate % 1000);
    }
}

int menu_logic_speed_keys(uint32_t presses, uint32_t* result) {
    MenuState& m = menu_state;
    *result = 0;
    const MenuItem* item = m.selection >= 0 && m.selection < m.item_count ? &m.items[m.selection] : nullptr;
    if (m.logic_edit) {
        const int percent = port_settings.logic_speed_percent;
        const int last = percent ? 5 : 4;
        if (presses & (MENU_CONFIRM | MENU_BACK)) {
            menu_play_sound((presses & MENU_CONFIRM) ? MENU_SOUND_CONFIRM : MENU_SOUND_BACK);
            menu_commit_number();
        } else if (presses & (MENU_LEFT | MENU_RIGHT)) {
            const int digit = m.logic_edit_digit + ((presses & MENU_LEFT) ? -1 : 1);
            m.logic_edit_digit = digit < 0 ? 0 : digit > last ? last : digit;
            menu_play_sound(MENU_SOUND_MOVE);
        } else if (presses & (MENU_UP | MENU_DOWN)) {
            int power = 1;
            for (int i = m.logic_edit_digit; i < last; i++)
                power *= 10;
            int v = m.logic_edit_value + ((presses & MENU_UP) ? power : -power);
            const int low = percent ? 80000 : 48000, high = percent ? 115000 : 69000;
            v = v < low ? low : v > high ? high : v;
            if (v != m.logic_edit_value) menu_play_sound(MENU_SOUND_MOVE);
            m.logic_edit_value = v;
        }
        return 1; // other presses on the page wait for the editing's end
    }
    if (!item || item->kind != MENU_ITEM_LOGIC_SPEED) return 0;
    if (presses & MENU_EXTRA) {
        menu_play_sound(MENU_SOUND_MOVE);
        port_settings.logic_speed_percent = port_settings.logic_speed_percent ? 0 : 1;
        cfg_save();
        return 1;
    }
    if ((presses & MENU_SECOND_EXTRA) == MENU_SECOND_EXTRA) {
        if (cfg_read_int(&port_settings.clock_rate_mhz) == 60000) return 1;
        menu_play_sound(MENU_SOUND_CONFIRM);
        shell_blind_test_start();
        *result = (uint32_t)menu_back_or_close(0);
        return 1;
    }
    if (presses & MENU_CONFIRM) {
        const int rate = cfg_read_int(&port_settings.clock_rate_mhz);
        m.logic_edit = 1;
        m.logic_edit_value = port_settings.logic_speed_percent ? (rate * 5 + 1) / 3 : rate;
        m.logic_edit_digit = port_settings.logic_speed_percent ? 2 : 1;
        return 1;
    }
    return 0;
}

// ---- Reversals and move choices.

int menu_reversal_fighter(void) {
    return 0;
}
int menu_reversal_groove(void) {
    return 0;
}
ReversalRow* menu_reversal_row(int row) {
    return menu_training_reversal_entry(menu_reversal_fighter(), menu_state.reversal_tab, row);
}
void menu_reversal_row_text(int, char* out, int size) {
    snprintf(out, (size_t)size, "%s", menu_translate("Do nothing"));
}
int menu_move_choices(int, MoveChoice*) {
    return 0;
}

// ---- Save-state slots: a slot has a state when its file exists.

int menu_state_describe(int slot, char* text, int text_size, char* description, int description_size) {
    if (text_size > 0) text[0] = 0;
    if (description_size > 0) description[0] = 0;
    if (slot < 0 || slot >= MENU_STATE_SLOTS) return 0;
    if (menu_pages_interim.slot_filled[slot]) return 1;
    char path[MAX_PATH];
    if (!menu_state_slot_path(slot, ".state", path, sizeof path)) return 0;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- The pages with drawings of their own: the lists show their rows meanwhile.

static void drawn(int page) {
    if (page >= 0 && page < 24) menu_pages_interim.pages_drawn[page]++;
}

void menu_draw_input_page(double x, double y, double w, double h) {
    drawn(MENU_PAGE_INPUT);
    menu_draw_list_page(x, y, w, h);
}
void menu_draw_deadzone_tabs(MenuListLayout*, double) {}
void menu_draw_crt_preview(void) {
    menu_pages_interim.crt_previews++;
}
void menu_draw_help_page(double, double, double, double) {
    drawn(MENU_PAGE_HELP);
}
void menu_draw_confirmation(double x, double y, double w, double h) {
    menu_pages_interim.confirmations++;
    menu_draw_list_page(x, y, w, h);
}
double menu_notes_page_draw(double, double, double, double h) {
    drawn(MENU_PAGE_PATCH_NOTES);
    return h;
}
void menu_cmdlist_page_draw(double, double, double, double) {
    drawn(MENU_PAGE_COMMAND_LIST);
}
double menu_choose_move_draw(double x, double y, double w, double h) {
    drawn(MENU_PAGE_CHOOSE_A_MOVE);
    menu_draw_list_page(x, y, w, h);
    return h;
}
double menu_reversals_draw(double x, double y, double w, double h) {
    drawn(MENU_PAGE_REVERSALS);
    menu_draw_list_page(x, y, w, h);
    return h;
}
int menu_cmdlist_next_page(void) {
    return -1;
}
int menu_cmdlist_prev_page_start(int first_row) {
    return first_row - 1;
}

// ---- The online pages' glue.

void menu_clamp_selection(int keep_on_header) {
    MenuState& m = menu_state;
    const int count = online_menu.item_count;
    if (m.selection >= count) m.selection = count > 0 ? count - 1 : 0;
    if (keep_on_header || count <= 0 || m.selection < 0) return;
    const int kind = online_menu.items[m.selection].kind;
    if (kind != 105 && kind != 139) return;
    int first = -1;
    for (int i = 0; i < count && first < 0; i++)
        if (online_menu.items[i].kind == 105 || online_menu.items[i].kind == 139) first = i;
    if (first > 0) m.selection = first - 1;
}
void menu_online_hold_step(uint32_t) {
    menu_pages_interim.hold_steps++;
}
void menu_free_replays_list(void) {
    menu_replay_page_free_list();
    menu_replay_page()->count = 0;
    menu_replay_page()->view_choice = 0;
    menu_replay_page()->busy = 0;
    menu_replay_page()->transition = 0;
}
void menu_close_replays(void) {
    menu_state.open = 0;
    menu_state.ctx_replays = 0;
    menu_free_replays_list();
}
int menu_online_key_hints(KeyHint*, int) {
    return 0;
}

// Interim: the settings file's game options are the menus' (their page and keys come with
// them); until then Settings keeps the game's defaults.
void cfg_apply_game_options(void) {
    loop_told("cfg_apply_game_options");
}
