// The settings pages' values: the DISPLAY steps, the training rows with what the game refuses
// for a fighter, the Logic Speed row and the widths of the value column (the game's own
// options: menus/menu_game_options.cpp). Every change is saved by the caller or here at once,
// except the training rows (the training keeps them when the menu closes) and the logic rate
// (never written). Main thread.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "game/training/training.h"
#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "records_views.h"
#include "base/cfg.h"
#include "textures/tex_hd.h"
#include "textures/wall.h"

// ---- DISPLAY.

namespace {

struct Size {
    int width, height;
};
// Kept in ascending height: step_window_size relies on this order when the window matches no
// entry. The 6 is repeated as a literal in its loops and its wrap-around.
const Size PRESETS[6] = {{640, 480}, {960, 720}, {1280, 960}, {1440, 1080}, {1920, 1440}, {2560, 1920}};

// Moves to the neighbouring preset and wraps at both ends. A size that is not in the table first
// snaps to the nearest preset in the direction of the step: from 800 x 600, right gives 960 x 720
// and left gives 640 x 480.
void step_window_size(PortSettings& s, int delta) {
    int index = -1;
    for (int i = 0; i < 6; i++)
        if (PRESETS[i].width == s.window_width && PRESETS[i].height == s.window_height) index = i;
    if (index >= 0) {
        // The added 6 keeps the remainder from going negative: index 0 with delta -1 gives 5, the
        // largest preset.
        index = (index + delta + 6) % 6;
    } else if (delta > 0) {
        index = 0; // the smallest preset taller than the window, else the smallest
        // Runs downwards so that the last match, which is the one kept, is the smallest taller
        // preset. The loop for the other direction runs upwards for the same reason.
        for (int i = 5; i >= 0; i--)
            if (PRESETS[i].height > s.window_height) index = i;
    } else {
        index = 5; // the tallest preset shorter than the window, else the tallest
        for (int i = 0; i < 6; i++)
            if (PRESETS[i].height < s.window_height) index = i;
    }
    s.window_width = PRESETS[index].width;
    s.window_height = PRESETS[index].height;
}

enum { WALLPAPERS_MAX = 64 };
// Refilled from wall_list on each step of the wallpaper row, so an index into it is good only
// within that step.
char g_wallpapers[WALLPAPERS_MAX][260];

// Steps through n + 1 positions: -1 for no wallpaper, then the n listed names. Returns 0 only when
// there is neither a list nor a stored name, so nothing could change.
int step_wallpaper(PortSettings& s, int delta) {
    const int n = wall_list(g_wallpapers, WALLPAPERS_MAX);
    if (n <= 0 && !s.wallpaper[0]) return 0;
    int p = -1;
    // The name is compared without regard to case. A stored name that is no longer listed leaves p
    // at -1, so a step right from it goes to the first name.
    for (int i = 0; i < n && p < 0; i++)
        if (s.wallpaper[0] && lstrcmpiA(g_wallpapers[i], s.wallpaper) == 0) p = i;
    // Shifts the positions up by one so that "none" becomes 0, wraps over n + 1, and shifts back.
    // With n = 3, right from the last name (p = 2) gives 8 % 4 - 1 = -1, none; left from none
    // gives 3 % 4 - 1 = 2, the last name. With n = 0 the result is -1, which clears a leftover
    // name.
    p = (delta + 2 + p + n) % (n + 1) - 1;
    if (p < 0)
        s.wallpaper[0] = 0;
    else
        snprintf(s.wallpaper, sizeof s.wallpaper, "%.259s", g_wallpapers[p]);
    return 1;
}

} // namespace

// Applies one step to a DISPLAY row, in port_settings only. Returns 1 when the caller has a change
// to act on and 0 when the row does not apply or nothing moved; nothing is saved here.
int menu_display_step(int kind, int delta) {
    PortSettings& s = port_settings;
    switch (kind) {
    case MENU_ITEM_MONITOR: {
        MenuMonitorRect rects[MENU_MONITORS_MAX];
        const int n = menu_list_monitors(rects, MENU_MONITORS_MAX);
        if (n <= 0) return 0;
        const int before = s.monitor;
        // The monitor number is stored from 1, so it is wrapped as 0 to n - 1 and shifted back.
        // With two monitors, right from 2 gives 4 % 2 + 1 = 1. The double remainder also brings a
        // stored number beyond the connected monitors into range, which is why the result is
        // compared with the old value.
        s.monitor = ((s.monitor - 1 + delta + n) % n + n) % n + 1;
        return s.monitor != before;
    }
    case MENU_ITEM_MODE:
        s.borderless = s.borderless ? 0 : 1;
        return 1;
    case MENU_ITEM_WINDOW_SIZE:
        // The size can be stepped only in windowed mode, and VSync below only in borderless mode.
        if (s.borderless) return 0;
        step_window_size(s, delta);
        return 1;
    case MENU_ITEM_VSYNC:
        if (!s.borderless) return 0;
        s.vsync = s.vsync ? 0 : 1;
        return 1;
    case MENU_ITEM_RANK_PANEL:
        s.rank_panel = s.rank_panel ? 0 : 1;
        return 1;
    case MENU_ITEM_FPS_COUNTER:
        s.fps_counter = s.fps_counter ? 0 : 1;
        return 1;
    case MENU_ITEM_CRT_FILTERS:
        // Four filter values, 0 to 3, wrapping both ways: 3 steps right to 0 and 0 steps left to
        // 3.
        s.crt_filter = ((s.crt_filter + 4 + delta) % 4 + 4) % 4;
        return 1;
    case MENU_ITEM_WALLPAPER:
        return step_wallpaper(s, delta);
    default:
        return 0;
    }
}

// Modes 1 and 2 are fixed names. Any other mode is shown as automatic with the detected drive kind
// in brackets, for example "Auto (NVMe)" for drive 3.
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
    // Copied once, so the range check and the table index use the same value. A value outside 0 to
    // 3 is shown as "?".
    const int32_t drive = tex_replacement_drive;
    const int kind = drive >= 0 && drive < 4 ? drive : 0;
    snprintf(out, (size_t)size, "%s (%s)", menu_translate("Auto"), kinds[kind]);
}

// ---- The training rows of DUMMY SETTINGS and PLAYER SETTINGS.

namespace {

// One row of the training pages. The values pointer also identifies the row: the code compares it
// with LIFE, GROOVE, DUMMY_STATE or GUARD to choose special handling, so those rows must keep
// their own tables. The guard crush and stun rows share CRUSH and cannot be told apart this way.
struct SideRow {
    const char* label;
    // Offset of the row's value in the block returned by menu_game_training.
    int byte;
    int kind; // handed to the game's refusal test; -1 none
    const char* const* values;
    int count;
};
// The position in each of these tables is the number stored in the training byte, so reordering
// one changes what a stored value means.
const char* const LIFE[] = {"Locked", "Low", "100%", "90%", "80%", "70%",
                            "60%",    "50%", "40%",  "30%", "20%", "10%"};
const char* const GROOVE[] = {"Normal", "Max Start", "Recover", "Infinite"};
const char* const DUMMY_STATE[] = {"Stand", "Crouch", "Jump", "CPU", "Player 2", "Record", "Playback"};
// The first eight are values of the training byte. The ninth is never stored there: it stands for
// the SKILL_BLOCK_TIMES flag and is displayed with the real count in place of the #.
const char* const GUARD[] = {"No Guard",         "Auto Guard",          "All Guard",
                             "Random Guard",     "All Parry",           "Random Parry",
                             "All Just Defense", "Random Just Defense", "Block # Times"};
const char* const CRUSH[] = {"Normal", "Minimum", "Off"};
const char* const COUNTER_HIT[] = {"Off", "On", "Random"};
const char* const CPU_LEVELS[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
// A menu item's index is its position in this table or in PLAYER_ROWS. The life row must stay
// first in both, because menu_life_lock_toggle takes entry 0.
const SideRow DUMMY_ROWS[] = {
    {"Life gauge", 0, 0, LIFE, 12},        {"Groove gauge", 1, 1, GROOVE, 4},
    {"Dummy state", 2, 2, DUMMY_STATE, 7}, {"Guard", 3, 3, GUARD, 9},
    {"Guard crush", 4, 4, CRUSH, 3},       {"Stun", 7, -1, CRUSH, 3},
    {"Counter hit", 5, 5, COUNTER_HIT, 3},
};
const SideRow PLAYER_ROWS[] = {
    {"Life gauge", 8, 0, LIFE, 12},   {"Groove gauge", 9, 1, GROOVE, 4}, {"Guard", 11, 3, GUARD, 9},
    {"Guard crush", 12, 4, CRUSH, 3}, {"Stun", 13, -1, CRUSH, 3},
};
// The same constant serves as the row number that row_of recognises and as the offset of the
// training byte.
const SideRow CPU_ROW = {"CPU difficulty", MENU_CPU_DIFFICULTY_ROW, -1, CPU_LEVELS, 8};
// These must be kept equal to the lengths of the two tables; they bound every index into them.
const int DUMMY_ROW_COUNT = 7, PLAYER_ROW_COUNT = 5;
// Positions in the array that training_side_skills returns for a side. These settings lie outside
// the training bytes.
enum {
    SKILL_BLOCK_TIMES = 0,
    SKILL_BLOCK_COUNT = 1,
    SKILL_COUNTER = 2,
    SKILL_RECOVERY = 5,
    SKILL_TECH = 6,
    SKILL_LIFE_LOCKED = 7
};

// Resolves a menu item to its row through the open page, since the same index means different rows
// on the two pages. Gives null for other item kinds, other pages and indexes out of range, which
// lets the menu_row_ tests accept any item.
const SideRow* side_row(const MenuItem* item) {
    if (!item || item->kind != MENU_ITEM_TRAINING_ROW) return nullptr;
    const int page = menu_state.page;
    if (page == MENU_PAGE_DUMMY_SETTINGS && item->index >= 0 && item->index < DUMMY_ROW_COUNT)
        return &DUMMY_ROWS[item->index];
    if (page == MENU_PAGE_PLAYER_SETTINGS && item->index >= 0 && item->index < PLAYER_ROW_COUNT)
        return &PLAYER_ROWS[item->index];
    return nullptr;
}

// The row of a side (0 the dummy's rows, 1 the player's) by its index, or the CPU difficulty.
const SideRow* row_of(int row, int side) {
    if (row == MENU_CPU_DIFFICULTY_ROW) return &CPU_ROW;
    if (side == 0 && row >= 0 && row < DUMMY_ROW_COUNT) return &DUMMY_ROWS[row];
    if (side == 1 && row >= 0 && row < PLAYER_ROW_COUNT) return &PLAYER_ROWS[row];
    return nullptr;
}

int training_byte(int byte) {
    const uint8_t* training = menu_game_training();
    return training ? training[byte] : 0;
}

// The fighter side a training side's rows judge: the dummy is side chosen_by & 1.
int fighter_side(int side) {
    // Without a game state the dummy is taken as side 1. The player is always the opposite side.
    const uint8_t* game = menu_game_state();
    const int dummy = game ? reinterpret_cast<const GameStateView*>(game)->chosen_by & 1 : 1;
    return side == 0 ? dummy : dummy ^ 1;
}

// May be null, so callers check it before reading a field.
const FighterView* side_fighter(int side) {
    return reinterpret_cast<const FighterView*>(menu_game_fighter(fighter_side(side)));
}

// A row with kind -1 is never refused. The others are judged for the fighter on that training
// side, not for the training side number itself.
int refused(const SideRow& r, int value, int side) {
    return r.kind >= 0 && menu_game_value_blocked(r.kind, value, fighter_side(side));
}

// Steps the guard row through nine positions, where 8 is blocking a set number of times. That
// position lives in the skills array, so the flag and the training byte are written together, and
// this stepper saves while the other two do not.
void guard_step(const SideRow& r, int side, int delta) {
    uint8_t* training = menu_game_training();
    int8_t* skills = training_side_skills(side);
    if (!training) return;
    // The flag wins over the byte. A byte of 8 or more is read as 2, "All Guard".
    int p = skills[SKILL_BLOCK_TIMES] ? 8 : training[r.byte] < 8 ? training[r.byte] : 2;
    for (int tries = 0; tries < 9; tries++) {
        p = (p + delta + 9) % 9;
        // Position 8 is accepted without asking the game, so steps of one always find a place to
        // stop even if every other value is refused.
        if (p == 8 || !refused(r, p, side)) break;
    }
    skills[SKILL_BLOCK_TIMES] = p == 8;
    training[r.byte] = (uint8_t)(p == 8 ? 2 : p); // "All Guard" underneath the count
    menu_state.training_changed = 1;
    cfg_save();
}

// Steps in display order, where Playback comes before Record although their stored values are 6
// and 5.
void dummy_state_step(const SideRow& r, int side, int delta) {
    static const int ORDER[7] = {0, 1, 2, 3, 4, 6, 5};
    uint8_t* training = menu_game_training();
    if (!training) return;
    const int b = training[r.byte];
    // Turns the stored value into its place in ORDER. From Player 2 (4), right gives place 5,
    // which is stored as 6, Playback. An unknown byte starts from Stand.
    int p = b == 6 ? 5 : b == 5 ? 6 : b < 5 ? b : 0;
    // Seven steps of one lead back to the start, so if the game refuses everything a valid value
    // is written back unchanged.
    for (int tries = 0; tries < 7; tries++) {
        p = (p + delta + 7) % 7;
        if (!refused(r, ORDER[p], side)) break;
    }
    training[r.byte] = (uint8_t)ORDER[p];
    menu_state.training_changed = 1;
}

// Steps a row whose stored byte is its position in the table, including the CPU difficulty, and
// skips values the game refuses.
void plain_step(const SideRow& r, int side, int delta) {
    uint8_t* training = menu_game_training();
    if (!training) return;
    const FighterView* fighter = side_fighter(side);
    // A fighter with a negative groove keeps its groove gauge setting.
    if (r.values == GROOVE && fighter && fighter->groove < 0) return;
    const int n = r.count;
    int b = training[r.byte];
    // Places an out-of-range byte so that the first step right lands on the first value and the
    // first step left on the last.
    if (b >= n) b = delta > 0 ? -1 : 0;
    for (int tries = 0; tries < n; tries++) {
        b = ((b + delta + n) % n + n) % n;
        // Skipped values still use up a try. From "10%" (11), right passes 0 and 1 and stops at 2,
        // "100%".
        if (r.values == LIFE && b < 2) continue; // "Locked" and "Low" are not stepped to
        if (!refused(r, b, side)) break;
    }
    training[r.byte] = (uint8_t)b;
    menu_state.training_changed = 1;
}

} // namespace

// Adds the rows of one training side in table order, then its skill rows and the defaults row. The
// item index is the table position, which side_row uses to find the row again.
void menu_side_rows_build(int side) {
    const SideRow* rows = side ? PLAYER_ROWS : DUMMY_ROWS;
    const int count = side ? PLAYER_ROW_COUNT : DUMMY_ROW_COUNT;
    const int8_t* skills = training_side_skills(side);
    for (int i = 0; i < count; i++) {
        const SideRow& r = rows[i];
        // Must be set before the row is added, as it asks for a gap above the next item.
        if (r.values == DUMMY_STATE || r.values == GUARD) menu_state.gap_next = 1;
        int v = training_byte(r.byte);
        // The same reading as in guard_step, so what is displayed is where the next step starts
        // from.
        if (r.values == GUARD) v = skills[SKILL_BLOCK_TIMES] ? 8 : v < 8 ? v : 2;
        char value[MENU_VALUE_SIZE], plain[MENU_VALUE_SIZE] = "";
        if (r.values == GUARD && v == 8) {
            const int times = skills[SKILL_BLOCK_COUNT];
            snprintf(value, sizeof value, menu_translate(times == 1 ? "Block %d Time" : "Block %d Times"),
                     times);
        } else if (v >= r.count) {
            // The table has no text for such a byte, so it must not be used as an index.
            snprintf(value, sizeof value, "?");
        } else if (r.values == LIFE && (v != 1 || skills[SKILL_LIFE_LOCKED])) {
            // The percentage ("Locked" itself is full life held), "Locked" after it when held.
            snprintf(plain, sizeof plain, "%s", menu_translate(v == 0 ? "100%" : r.values[v]));
            if (v == 0 || skills[SKILL_LIFE_LOCKED])
                snprintf(value, sizeof value, menu_japanese() ? "%s・%s" : "%s %s", plain,
                         menu_translate("Locked"));
            else
                snprintf(value, sizeof value, "%s", plain);
        } else {
            snprintf(value, sizeof value, "%s", menu_translate(r.values[v]));
        }
        MenuItem* item = menu_add_item(MENU_ITEM_TRAINING_ROW, i, menu_translate(r.label), value, nullptr);
        // Only life rows fill plain, so value2 holds the life text without the "Locked" part.
        if (item && plain[0]) menu_copy_text(item->value2, MENU_VALUE_SIZE - 1, plain);
    }
    menu_counter_skill_rows(side);
    menu_state.gap_next = 1;
    menu_add_item(MENU_ITEM_DEFAULT_SETTINGS, 0, menu_translate("Default settings"), nullptr, nullptr);
}

// Adds the three skill rows. The text shows what the fighter can do, not merely what is stored: a
// counter attack chosen for a fighter without one reads "None", while the stored choice is left
// alone.
int menu_counter_skill_rows(int side) {
    const int8_t* skills = training_side_skills(side);
    const FighterView* f = side_fighter(side);
    const int counter = skills[SKILL_COUNTER];
    const char* counter_text = "None";
    if (counter == 1 && f && f->has_counter_attack == 1) counter_text = "Counter Attack";
    if (counter == 2 && f && f->has_counter_movement == 1) counter_text = "Counter Movement: Front Roll";
    if (counter == 3 && f && f->has_counter_movement == 1) counter_text = "Counter Movement: Back Step";
    int locked = menu_skill_locked(side, 1);
    const int recovery = skills[SKILL_RECOVERY];
    const char* recovery_text = "None";
    if (!locked && recovery == 2) recovery_text = "Random";
    // One stored value covers both recoveries; the fighter decides which name is shown.
    if (!locked && recovery == 1)
        recovery_text = f && f->has_safe_fall == 1 ? "Safe Fall" : "Tactical Recovery";
    static const char* const TECH[3] = {"None", "Always", "Random"};
    // The double remainder keeps the index within 0 to 2 even for a negative stored value.
    const char* tech_text = TECH[((skills[SKILL_TECH] % 3) + 3) % 3];
    const char* const labels[3] = {"Counter Skill", "Recovery", "Throw tech"};
    const char* const values[3] = {counter_text, recovery_text, tech_text};
    menu_state.gap_next = 1;
    for (int n = 0; n < 3; n++) {
        locked = menu_skill_locked(side, n);
        // The index carries both skill and side: 0 to 2 for the dummy, 16 to 18 for the player.
        MenuItem* item = menu_add_item(MENU_ITEM_SKILL, n + 16 * side, menu_translate(labels[n]),
                                       menu_translate(values[n]), nullptr);
        if (item) item->locked = locked;
    }
    return locked;
}

// Picks the stepper by the row's table. An unknown row and a delta of 0 change nothing; the latter
// would otherwise still write the value back and mark the training as changed.
void menu_training_row_step(int row, int side, int delta) {
    const SideRow* r = row_of(row, side);
    if (!r || delta == 0) return;
    if (r->values == GUARD)
        guard_step(*r, side, delta);
    else if (r->values == DUMMY_STATE)
        dummy_state_step(*r, side, delta);
    else
        plain_step(*r, side, delta);
}

// Changes how many times the guard blocks. Returns 1 whenever the item is a guard row set to that
// mode, so a delta of 0 works as a plain question.
int menu_guard_count_step(const MenuItem* item, int delta) {
    const SideRow* r = side_row(item);
    if (!r || r->values != GUARD) return 0;
    const int side = menu_state.page == MENU_PAGE_PLAYER_SETTINGS ? 1 : 0;
    int8_t* skills = training_side_skills(side);
    if (!skills[SKILL_BLOCK_TIMES]) return 0;
    if (delta != 0) {
        const int count = skills[SKILL_BLOCK_COUNT];
        // Keeps the count within 1 to 30. Right from 30 gives 60 % 30 + 1 = 1, and left from 1
        // gives 29 % 30 + 1 = 30.
        skills[SKILL_BLOCK_COUNT] = (int8_t)(((count + delta + 29) % 30 + 30) % 30 + 1);
    }
    return 1;
}

// The 3 is the position of "CPU" in DUMMY_STATE.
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

// There are two forms of lock: a training byte of 0, which is full life held, and the skills flag,
// which holds any other value. Toggling "70%" only flips the flag, while toggling a byte of 0 has
// to choose a new value as well.
void menu_life_lock_toggle(int side) {
    const SideRow& r = side ? PLAYER_ROWS[0] : DUMMY_ROWS[0];
    uint8_t* training = menu_game_training();
    int8_t* skills = training_side_skills(side);
    if (!training) return;
    if (training[r.byte] != 0) {
        skills[SKILL_LIFE_LOCKED] = skills[SKILL_LIFE_LOCKED] ? 0 : 1;
    } else {
        training[r.byte] = 2; // "Locked" becomes "100%"
        skills[SKILL_LIFE_LOCKED] = 0;
    }
    menu_state.training_changed = 1;
    cfg_save();
}

// ---- Counter skills.

int menu_skill_locked(int side, int skill) {
    const FighterView* f = side_fighter(side);
    if (!f) return 0;
    if (skill == 0) return !(f->has_counter_attack == 1 || f->has_counter_movement == 1);
    if (skill == 1) return !(f->has_safe_fall == 1 || f->has_tactical_recovery == 1);
    return 0;
}

// Steps a skill and saves at once. A locked skill is left as it is, so its stored choice survives
// a change of fighter.
void menu_skill_step(int side, int skill, int delta) {
    if (delta == 0 || skill < 0 || skill > 2 || menu_skill_locked(side, skill)) return;
    int8_t* skills = training_side_skills(side);
    if (skill == 0) {
        const FighterView* f = side_fighter(side);
        // Value 1 needs the counter attack, 2 and 3 need the counter movement, and 0 is always
        // allowed, which gives the loop below a place to stop. A fighter with only the movement
        // steps 0, 2, 3, 0.
        auto has = [f](int v) {
            if (v == 0 || !f) return true;
            return v == 1 ? f->has_counter_attack == 1 : f->has_counter_movement == 1;
        };
        int v = skills[SKILL_COUNTER];
        // A stored value this fighter cannot use starts from 0, matching the "None" shown for it.
        if (v < 0 || v > 3 || !has(v)) v = 0;
        for (int steps = 0; steps < 4; steps++) {
            v = (v + delta + 4) % 4;
            if (has(v)) break;
        }
        skills[SKILL_COUNTER] = (int8_t)v;
    } else {
        const int at = skill == 1 ? SKILL_RECOVERY : SKILL_TECH;
        const int v = skills[at] >= 0 && skills[at] <= 2 ? skills[at] : 0;
        skills[at] = (int8_t)((v + delta + 3) % 3);
    }
    cfg_save();
}

// ---- Logic Speed.

void menu_logic_speed_text(char* out, int size) {
    // Shows the rate in thousandths, either of a frame per second or of a percent. While editing,
    // the whole part is padded with zeros so that each digit keeps its place under the cursor.
    const MenuState& m = menu_state;
    const int percent = port_settings.logic_speed_percent;
    if (m.logic_edit) {
        const int v = m.logic_edit_value;
        snprintf(out, (size_t)size, percent ? "%03d.%03d%%" : "%02d.%03d FPS", v / 1000, v % 1000);
        return;
    }
    int rate = cfg_read_int(&port_settings.clock_rate_mhz);
    if (rate <= 0) rate = 60000;
    // 60000 is 100%, so the percentage in thousandths is the rate times 5 / 3, and the + 1 rounds
    // to the nearest. 59940 gives 299701 / 3 = 99900, shown as "99.900%".
    const int v = percent ? (rate * 5 + 1) / 3 : rate;
    snprintf(out, (size_t)size, percent ? "%d.%03d%%" : "%d.%03d FPS", v / 1000, v % 1000);
}

// Returns 1 when the press has been used up here and 0 when the page should handle it. While a
// number is being edited, every press is used up.
int menu_logic_speed_keys(uint32_t presses, uint32_t* result) {
    MenuState& m = menu_state;
    *result = 0;
    const MenuItem* item = m.selection >= 0 && m.selection < m.item_count ? &m.items[m.selection] : nullptr;
    if (m.logic_edit) {
        const int percent = port_settings.logic_speed_percent;
        // Position of the last digit, counted from 0 on the left: six digits in a percentage, five
        // in a frame rate.
        const int last = percent ? 5 : 4;
        // Both keys hand over the number through menu_commit_number; here they differ only in the
        // sound.
        if (presses & (MENU_CONFIRM | MENU_BACK)) {
            menu_play_sound((presses & MENU_CONFIRM) ? MENU_SOUND_CONFIRM : MENU_SOUND_BACK);
            menu_commit_number();
        } else if (presses & (MENU_LEFT | MENU_RIGHT)) {
            const int digit = m.logic_edit_digit + ((presses & MENU_LEFT) ? -1 : 1);
            m.logic_edit_digit = digit < 0 ? 0 : digit > last ? last : digit;
            menu_play_sound(MENU_SOUND_MOVE);
        } else if (presses & (MENU_UP | MENU_DOWN)) {
            // The weight of the selected digit. In a frame rate with digit 1 selected, three
            // multiplications give 1000, which is one whole FPS.
            int power = 1;
            for (int i = m.logic_edit_digit; i < last; i++)
                power *= 10;
            int v = m.logic_edit_value + ((presses & MENU_UP) ? power : -power);
            // Both pairs are the same range, since 48000 and 69000 are 80% and 115% of 60000. A
            // step past a limit stops on it: 60.000 FPS raised at the first digit gives 69.000,
            // not 70.000.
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
    // Compares with the whole mask, so every bit of it must be pressed.
    if ((presses & MENU_SECOND_EXTRA) == MENU_SECOND_EXTRA) {
        // At exactly 60 FPS the blind test does not start, but the press is still used up.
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
        // Editing starts on the units digit, the last one before the point in either form.
        m.logic_edit_digit = port_settings.logic_speed_percent ? 2 : 1;
        return 1;
    }
    return 0;
}

// ---- The value column's widths.

int menu_value_width(int width, const char* text) {
    char shown[MENU_VALUE_SIZE + 8];
    snprintf(shown, sizeof shown, "<  %s  >", text ? text : "");
    int w = 0;
    bool wide = false;
    for (const char* p = text ? text : ""; *p; p++)
        if ((unsigned char)*p >= 0x80) wide = true;
    if (wide && !port_settings.japanese) {
        // English pages measure texts of other scripts in the Japanese face, at this height.
        const UiFont before = menu_pixel_text.font;
        // Without a lettering for the current font, the text is measured in that font as it is.
        const UiLettering* current = ui_lettering(before);
        if (current) menu_pixel_text.font = ui_font(3, ui_font_line_height(before), current->supersample);
        w = menu_text_width(shown);
        // The font belongs to the shared menu_pixel_text, so it must be put back before anything
        // else uses it.
        menu_pixel_text.font = before;
    } else {
        w = menu_text_width(shown);
    }
    return w > width ? w : width;
}

namespace {

// Takes the untranslated texts and measures each in the current language.
int widest(int w, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        w = menu_value_width(w, menu_translate(t));
    return w;
}

// Widens w to fit every value the row can be stepped to, so the column keeps its width as the
// value changes.
int row_widths(int w, const SideRow& r) {
    for (int i = 0; i < r.count; i++) {
        if (r.values == LIFE && i == 1) continue; // "Low" is never stepped to
        // The entry with the # is never displayed; the text with a real count is measured below.
        if (r.values == GUARD && i == 8) continue;
        w = menu_value_width(w, menu_translate(r.values[i]));
    }
    char text[MENU_VALUE_SIZE];
    if (r.values == LIFE) {
        snprintf(text, sizeof text, menu_japanese() ? "%s・%s" : "%s %s", menu_translate("100%"),
                 menu_translate("Locked"));
        w = menu_value_width(w, text);
    }
    if (r.values == GUARD) {
        // 30 is the highest count, so it covers the two-digit case.
        snprintf(text, sizeof text, menu_translate("Block %d Times"), 30);
        w = menu_value_width(w, text);
    }
    return w;
}

} // namespace

// Gives the width that holds every value the item can take, starting from the one it shows now.
// Items without a value, and the wallpaper row with its free file names, give 0.
int menu_item_value_width(const MenuItem* item) {
    if (!item || !item->value[0] || item->kind == MENU_ITEM_WALLPAPER) return 0;
    int w = menu_value_width(0, item->value);
    // Covers simple switches that have no case of their own: whichever of the two is shown, both
    // are measured.
    if (!strcmp(item->value, menu_translate("On")) || !strcmp(item->value, menu_translate("Off")))
        w = widest(w, {"On", "Off"});
    char text[MENU_VALUE_SIZE];
    switch (item->kind) {
    case MENU_ITEM_MONITOR: {
        MenuMonitorRect rects[MENU_MONITORS_MAX];
        const int n = menu_list_monitors(rects, MENU_MONITORS_MAX);
        for (int i = 0; i < n; i++) {
            snprintf(text, sizeof text, "%d  (%ld x %ld)", i + 1, (long)(rects[i].right - rects[i].left),
                     (long)(rects[i].bottom - rects[i].top));
            w = menu_value_width(w, text);
        }
        return w;
    }
    case MENU_ITEM_MODE:
        return widest(w, {"Borderless", "Windowed"});
    case MENU_ITEM_WINDOW_SIZE:
        w = widest(w, {"(fills the monitor)"});
        for (const Size& p : PRESETS) {
            snprintf(text, sizeof text, "%d x %d", p.width, p.height);
            w = menu_value_width(w, text);
        }
        // The current size may be none of the presets, so it is measured as well.
        snprintf(text, sizeof text, "%d x %d", (int)port_settings.window_width,
                 (int)port_settings.window_height);
        return menu_value_width(w, text);
    case MENU_ITEM_VSYNC:
        return widest(w, {"On", "Off (windowed)", "Off"});
    case MENU_ITEM_TRAINING_ROW: {
        const SideRow* r = side_row(item);
        return r ? row_widths(w, *r) : w;
    }
    case MENU_ITEM_MUSIC_VOLUME:
    case MENU_ITEM_SFX_VOLUME:
        return menu_value_width(w, "100%");
    case MENU_ITEM_OUTPUT:
        return widest(w, {"Stereo", "Mono"});
    case MENU_ITEM_GAME_OPTION:
        for (int v = 0; v < menu_game_option_count(item->index); v++) {
            menu_game_option_text(item->index, v, text, sizeof text);
            w = menu_value_width(w, text);
        }
        return w;
    case MENU_ITEM_ARCADE_RANKING:
        return widest(w, {"Ratio", "3 on 3", "Single"});
    case MENU_ITEM_INPUT_DELAY:
        w = widest(w, {"Off"});
        for (int d = 1; d <= 4; d++) {
            snprintf(text, sizeof text, "%dF", d);
            w = menu_value_width(w, text);
        }
        return w;
    case MENU_ITEM_LOGIC_SPEED:
        // Sample texts rather than real values. The percentage with a leading zero is the form
        // shown while editing.
        return widest(w, {"68.888 FPS", "108.888%", "088.888%"});
    case MENU_ITEM_PRELOAD:
        for (int mode = 0; mode < 3; mode++) {
            menu_preload_text(mode, text, sizeof text);
            w = menu_value_width(w, text);
        }
        return w;
    case MENU_ITEM_CRT_FILTERS:
        return widest(w, {"Off", "Scanlines Light", "Scanlines Dark", "Slot Mask"});
    case MENU_ITEM_SKILL:
        // One list for all three skill rows, so they share the same width.
        return widest(w,
                      {"None", "Counter Attack", "Counter Movement: Front Roll",
                       "Counter Movement: Back Step", "Safe Fall", "Tactical Recovery", "Always", "Random"});
    case MENU_ITEM_TAKEOVER:
        return widest(w, {"Player 1", "Player 2"});
    case MENU_ITEM_BUTTON_PROMPTS:
        return widest(w, {"Auto", "Type 1", "Type 2", "Type 3"});
    default:
        return w;
    }
}
