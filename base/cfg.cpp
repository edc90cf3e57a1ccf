// The settings file "vexa.ini": defaults, reading, the rewrite of files this version would
// write differently, and saving.
#include "base/cfg.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "base/file.h"
#include "base/log.h"
#include "base/monitors.h"

// Keeps the program's settings in one global record and moves them to and from "vexa.ini". A load
// zeroes the record, derives the folders from the program's path, sets the defaults and parses the
// file over them, each line going through the section table to a reader that stores its value. Old
// layouts are then moved, values clamped and doubled bindings cleared, in that order. Last, the
// text a save would give is compared with the text read, and the file is written again when they
// differ. Loading and saving share one writer, so its format also decides which files count as up
// to date.
PortSettings port_settings;
// Calls into other parts of the program, each tested for null before use. Set them before
// cfg_load_for: lines whose reading hook is null are dropped, and the rewrite at the end of a load
// can then remove them from the file.
CfgHooks cfg_hooks;

// A row's place is the action number, which also indexes keys, pads, action_seen and both default
// tables, so a row moved here must move there too. The first word is the key in the file; the last
// column gives each action one bit of its own.
const CfgActionInfo cfg_actions[CFG_ACTIONS] = {
    {"up", "Up", 0x10},
    {"down", "Down", 0x20},
    {"left", "Left", 0x40},
    {"right", "Right", 0x80},
    {"start", "Start", 0x8},
    {"lp", "Light Punch", 0x400},
    {"mp", "Medium Punch", 0x200},
    {"hp", "Heavy Punch", 0x100},
    {"lk", "Light Kick", 0x4},
    {"mk", "Medium Kick", 0x2},
    {"hk", "Heavy Kick", 0x1},
    {"pause", "Pause menu", 0x800},
    {"restart", "Restart (training)", 0x100000},
    {"shortcut", "Training shortcut", 0x200000},
};

namespace {

// A settings file larger than this is not one this program wrote; it is not read.
constexpr long MAX_FILE_BYTES = 1 << 20;

// Windows virtual-key codes, the numbering the key bindings use; 0 stands for no key.
constexpr int32_t KEY_ENTER = 13;
constexpr int32_t KEY_TAB = 9;

// One option of [game_options] and the words it accepts. The record stores a word's place in the
// list, not the number it spells; count ends the list, as the places after it are null.
struct WordList {
    const char* key;
    const char* words[8];
    int count;
};

// "time_limit = 999" is stored as 2 and "difficulty = 1" as 0. The file holds words, so reordering
// a list leaves files readable but changes the numbers that users of game_options get.
const WordList GAME_OPTIONS[CFG_GAME_OPTIONS] = {
    {"difficulty", {"1", "2", "3", "4", "5", "6", "7", "8"}, 8},
    {"time_limit", {"300", "600", "999", "infinite"}, 4},
    {"rounds", {"1", "3", "5"}, 3},
    {"damage_level", {"1", "2", "3", "4"}, 4},
    {"game_speed", {"1", "2", "3", "4", "5"}, 5},
    {"quick_select", {"off", "on"}, 2},
    {"quick_continue", {"off", "on"}, 2},
    {"versus", {"humans", "1cpu", "2cpu"}, 3},
};

// The place is the stored value. cfg_write masks it with 3 before indexing, so this table and the
// next must keep four entries.
const char* const CRT_FILTERS[4] = {"off", "scanlines_light", "scanlines_dark", "slot_mask"};
const char* const BUTTON_PROMPTS[4] = {"auto", "type1", "type2", "type3"};
// [training] has all five, [replay_overlays] the first four.
const char* const OVERLAY_KEYS[5] = {"frame_data", "attack_data", "inputs", "hitboxes", "cancel_tint"};
// In the order of DEADZONE_DEFAULTS and of deadzones[player]; values lie between 0 and 100.
const char* const DEADZONE_KEYS[CFG_DEADZONES] = {"deadzone_lt", "deadzone_rt", "deadzone_left_stick",
                                                  "deadzone_right_stick"};
const int32_t DEADZONE_DEFAULTS[CFG_DEADZONES] = {10, 10, 49, 49};

// The training table's slot names in slot order; null for the slots without a key.
const char* const TRAINING_SLOTS[CFG_TRAINING_TABLE] = {
    "dummy_life",
    "dummy_groove_gauge",
    "dummy_action",
    "dummy_guard",
    "dummy_guard_crush",
    "dummy_counter_hit",
    "dummy_standing",
    "dummy_stun",
    "player_life",
    "player_groove_gauge",
    "player_action",
    "player_guard",
    "player_guard_crush",
    "player_stun",
    nullptr,
    nullptr,
    "game_damage_readout_off",
    "game_input_display_off",
    "cpu_difficulty",
    "damage_level",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// In the order of cfg_actions, so Light Punch is PAD_X and Heavy Kick PAD_RT. Player 1 starts with
// pad buttons and no keys, player 2 with keys and no pad buttons.
const int32_t PLAYER1_DEFAULT_PADS[CFG_ACTIONS] = {
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_START, PAD_X,  PAD_Y,
    PAD_RB, PAD_A,    PAD_B,    PAD_RT,    PAD_BACK,  PAD_RS, PAD_LT,
};
// Up on the right arrow: a leverless layout.
const int32_t PLAYER2_DEFAULT_KEYS[CFG_ACTIONS] = {
    39, 'E', 'W', 'R', '5', 103, 104, 105, 100, 101, 102, '4', '3', '2',
};

// What a parse noticed beyond the record itself: which action lines were present (for the
// move of an old layout's start key) and whether a key of an older version was met.
struct ParseNotes {
    // Set for a line that is present, whatever its value binds: an empty "pause =" still counts as
    // seen and keeps migrate_old_layouts from moving the start key.
    bool action_seen[CFG_PLAYERS][CFG_ACTIONS];
    // The old key's value is not kept; the flag just asks cfg_load_for to write the file again
    // without it.
    bool old_key;
};
// Cleared by cfg_load_for, not by cfg_parse, so a separate cfg_parse call adds to what is noted
// here.
ParseNotes g_notes;

// Set when an existing vexa.ini could not be read: the run keeps the defaults and never writes
// the file, so the settings in it survive for a later run.
bool g_no_write;

// Four result buffers used in turn: a path returned by cfg_exe_path stays valid until the fourth
// call after it. The turn counter has no lock. cfg_logs_path has a ring of its own with the same
// rule.
char g_exe_paths[4][500];
unsigned g_exe_next;
char g_logs_paths[4][400];
unsigned g_logs_next;

// Keys, section names and words compare without regard to case.
bool same(const char* a, const char* b) {
    return _stricmp(a, b) == 0;
}
// Any number but 0 gives 1. A word gives 0, since it has no digits: "vsync = on" reads as off.
int32_t flag(const char* value) {
    return cfg_parse_int(value, nullptr) != 0;
}
int32_t clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// Copies at most capacity - 1 characters of text and a NUL.
void copy_text(char* out, size_t capacity, const char* text) {
    // strnlen stops at capacity - 1, so a longer text is cut and its end never looked for.
    // capacity must be at least 1, as 0 would wrap round to a huge length.
    size_t n = strnlen(text, capacity - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

// Bindings, dead zones and the chat key go through cfg_read_int and cfg_write_int here, unlike the
// plain fields; new code that touches them should do the same.
int32_t key_of(int player, int action) {
    return cfg_read_int(&port_settings.keys[player][action]);
}
void set_key(int player, int action, int32_t code) {
    cfg_write_int(&port_settings.keys[player][action], code);
}
int32_t pad_of(int player, int action) {
    return cfg_read_int(&port_settings.pads[player][action]);
}
void set_pad(int player, int action, int32_t code) {
    cfg_write_int(&port_settings.pads[player][action], code);
}

void read_game(const char* key, const char* value) {
    PortSettings& s = port_settings;
    if (same(key, "version")) {
        // Another word leaves language_chosen at 0, and cfg_write then leaves the version line
        // out.
        if (same(value, "japanese") || same(value, "english")) {
            s.japanese = same(value, "japanese");
            s.language_chosen = 1;
        }
    } else if (same(key, "shortcut_asked")) {
        s.shortcut_asked = flag(value);
    } else if (same(key, "notes_seen")) {
        copy_text(s.notes_seen, sizeof s.notes_seen, value);
    }
}

void read_game_option(const char* key, const char* value) {
    // A word not in the list changes nothing, so the option stays as it was, which after
    // set_defaults is CFG_OPTION_NOT_SET.
    for (int i = 0; i < CFG_GAME_OPTIONS; i++) {
        if (!same(key, GAME_OPTIONS[i].key)) continue;
        for (int j = 0; j < GAME_OPTIONS[i].count; j++)
            if (same(value, GAME_OPTIONS[i].words[j]))
                port_settings.game_options[i] = static_cast<uint8_t>(j);
    }
}

// The volumes are stored as read; clamp_after_reading brings them into range later, so "music =
// 25" ends as 10.
void read_sound(const char* key, const char* value) {
    PortSettings& s = port_settings;
    if (same(key, "music"))
        s.music = cfg_parse_int(value, nullptr);
    else if (same(key, "sound_effects"))
        s.sound_effects = cfg_parse_int(value, nullptr);
    else if (same(key, "mono"))
        s.mono = flag(value);
    else if (same(key, "menu_sounds"))
        s.menu_sounds = flag(value);
}

int word_index(const char* const* words, int count, const char* value) {
    for (int i = 0; i < count; i++)
        if (same(value, words[i])) return i;
    return -1;
}

void read_display(const char* key, const char* value) {
    PortSettings& s = port_settings;
    if (same(key, "monitor")) {
        // Not checked against the monitors present: cfg_picture_height_of falls back to the first
        // one for a number out of range.
        s.monitor = cfg_parse_int(value, nullptr);
    } else if (same(key, "mode")) {
        // Any word but "borderless" means a window.
        s.borderless = same(value, "borderless");
    } else if (same(key, "window_width")) {
        s.window_width = cfg_parse_int(value, nullptr);
    } else if (same(key, "window_height")) {
        s.window_height = cfg_parse_int(value, nullptr);
    } else if (same(key, "vsync")) {
        s.vsync = flag(value);
    } else if (same(key, "rank_panel")) {
        s.rank_panel = flag(value);
    } else if (same(key, "fps_counter")) {
        s.fps_counter = flag(value);
    } else if (same(key, "crt_filter")) {
        // "shadow_mask" is accepted as another word for entry 3; cfg_write gives "slot_mask" for
        // it, so such a file is rewritten.
        int i = same(value, "shadow_mask") ? 3 : word_index(CRT_FILTERS, 4, value);
        // An unknown filter turns the filter off, whereas an unknown button_prompts word below
        // leaves the value alone.
        s.crt_filter = i < 0 ? 0 : i;
    } else if (same(key, "button_prompts")) {
        int i = word_index(BUTTON_PROMPTS, 4, value);
        if (i >= 0) s.button_prompts = i;
    } else if (same(key, "preload")) {
        // 0 stands for "auto" and for any word not known.
        s.preload = same(value, "hdd") ? 1 : same(value, "ssd") ? 2 : 0;
    } else if (same(key, "wallpaper")) {
        // Only a file name inside the wallpapers folder: never a path elsewhere.
        if (!file_name_is_plain(value))
            s.wallpaper[0] = 0;
        else
            copy_text(s.wallpaper, sizeof s.wallpaper, value);
    } else if (same(key, "wallpaper_shadow")) {
        s.wallpaper_shadow = flag(value);
    } else if (same(key, "internal_scale") || same(key, "high_quality_interface")) {
        g_notes.old_key = true;
    }
}

void read_online(const char* key, const char* value) {
    PortSettings& s = port_settings;
    if (same(key, "delay")) {
        // "delay = 7" becomes 3. The lowest value, -1, is also the default.
        s.online_delay = clamp(cfg_parse_int(value, nullptr), -1, 3);
    } else if (same(key, "chat_key")) {
        // "none" stores 0, no chat key; a negative code leaves the key as it was.
        int32_t code = same(value, "none") ? 0 : input_key_code(value);
        if (code >= 0) cfg_write_int(&s.chat_key, code);
    }
}

// Looks at the first count names only, so "cancel_tint" is taken for [training] but ignored for
// [replay_overlays]. The result tells read_training whether to look further.
bool read_overlay(int32_t* overlays, int count, const char* key, const char* value) {
    for (int i = 0; i < count; i++)
        if (same(key, OVERLAY_KEYS[i])) {
            overlays[i] = flag(value);
            return true;
        }
    return false;
}

void read_training(const char* key, const char* value) {
    PortSettings& s = port_settings;
    if (read_overlay(s.training_overlays, 5, key, value)) return;
    if (same(key, "input_delay")) {
        s.input_delay = clamp(cfg_parse_int(value, nullptr), 0, 4);
    } else if (same(key, "logic_speed_percent")) {
        s.logic_speed_percent = flag(value);
    } else if (same(key, "game_speed") || same(key, "game_speed_percent")) {
        // An old key in this section only: "game_speed" under [game_options] is a current setting.
        g_notes.old_key = true;
    } else if (!cfg_hooks.training_side_skills_read_key ||
               !cfg_hooks.training_side_skills_read_key(key, value)) {
        // Reached when the side-skills hook is null or did not take the key. The hook is asked
        // first, so a key it takes never reaches a slot of the same name.
        for (int i = 0; i < CFG_TRAINING_TABLE; i++)
            if (TRAINING_SLOTS[i] && same(key, TRAINING_SLOTS[i])) {
                // A number outside a byte is not taken: its low byte could be a valid value.
                const int n = cfg_parse_int(value, nullptr);
                // Cast to a byte, 300 would be stored as 44.
                if (n < 0 || n > 255) continue;
                s.training_table[i] = static_cast<uint8_t>(n);
                // One accepted slot is enough for cfg_write to write all the named slots from then
                // on.
                s.training_table_set = 1;
            }
    }
}

void read_reversals(const char* key, const char* value) {
    if (cfg_hooks.training_reversals_read) cfg_hooks.training_reversals_read(key, value);
}

void read_player(int player, const char* key, const char* value) {
    PortSettings& s = port_settings;
    if (same(key, "device")) {
        copy_text(s.device[player], sizeof s.device[player], value);
        return;
    }
    // Noted as old and dropped; the rewritten file no longer has them.
    if (same(key, "3p") || same(key, "3k")) {
        g_notes.old_key = true;
        return;
    }
    for (int i = 0; i < CFG_DEADZONES; i++)
        if (same(key, DEADZONE_KEYS[i])) {
            cfg_write_int(&s.deadzones[player][i], clamp(cfg_parse_int(value, nullptr), 0, 100));
            return;
        }
    for (int a = 0; a < CFG_ACTIONS; a++)
        if (same(key, cfg_actions[a].key)) {
            input_parse_binding(player, a, value);
            // Set after any value, since what matters later is that the line was there.
            g_notes.action_seen[player][a] = true;
            return;
        }
}

void read_replay_overlay(const char* key, const char* value) {
    read_overlay(port_settings.replay_overlays, 4, key, value);
}
void read_player1(const char* key, const char* value) {
    read_player(0, key, value);
}
void read_player2(const char* key, const char* value) {
    read_player(1, key, value);
}

// The sections the file has and the reader of each one's lines.
struct Section {
    const char* name;
    // key and value are trimmed and point into the parsed buffer, which cfg_load_for frees after
    // the parse, so a reader must copy the text it keeps.
    void (*read)(const char* key, const char* value);
};
const Section SECTIONS[] = {
    {"game", read_game},         {"game_options", read_game_option},
    {"sound", read_sound},       {"display", read_display},
    {"online", read_online},     {"replay_overlays", read_replay_overlay},
    {"training", read_training}, {"reversals", read_reversals},
    {"player1", read_player1},   {"player2", read_player2},
};

// The section a "[name]" line starts; null for one this version does not have.
const Section* section_of(const char* line) {
    // A name is cut at 31 characters, a missing "]" is accepted and text after it is ignored.
    char name[32];
    size_t n = 0;
    for (const char* p = line + 1; *p && *p != ']' && n < sizeof name - 1; p++)
        name[n++] = *p;
    name[n] = 0;
    for (const Section& section : SECTIONS)
        if (same(name, section.name)) return &section;
    // cfg_parse then skips the lines up to the next section it knows.
    return nullptr;
}

// Sets just the values that are not 0 and relies on cfg_load_for having zeroed the record. It runs
// before the parse, so a key absent from the file keeps its default.
void set_defaults(void) {
    PortSettings& s = port_settings;
    s.monitor = 1;
    s.borderless = 1;
    s.window_width = 1280;
    s.window_height = 960;
    s.vsync = 1;
    s.hd_pictures = 1;
    s.wallpaper_shadow = 1;
    s.online_delay = -1;
    s.clock_rate_mhz = 60000;
    // Leaves each option out of the file until a word is read for it, as cfg_write skips a value
    // that is not below the option's word count.
    memset(s.game_options, CFG_OPTION_NOT_SET, sizeof s.game_options);
    s.english = 1;
    s.music = 10;
    s.sound_effects = 10;
    s.menu_sounds = 1;
    cfg_write_int(&s.chat_key, KEY_ENTER);
    for (int p = 0; p < CFG_PLAYERS; p++)
        for (int i = 0; i < CFG_DEADZONES; i++)
            cfg_write_int(&s.deadzones[p][i], DEADZONE_DEFAULTS[i]);
    copy_text(s.game_folder, sizeof s.game_folder, "data\\ORIG_GAME");
    copy_text(s.textures_folder, sizeof s.textures_folder, "data\\ASSETS\\textures");
    copy_text(s.renderer, sizeof s.renderer, "vulkan");
    cfg_default_bindings(0);
    cfg_default_bindings(1);
}

// Files of older versions: a start line without a pause line meant the pause key; Enter on
// pause with nothing on start is the old default, now Enter on start and Tab on pause.
void migrate_old_layouts(void) {
    // Only the key moves; pad buttons stay. With "start = key:5" and no pause line, 5 replaces the
    // default pause key and start is left without a key.
    for (int p = 0; p < CFG_PLAYERS; p++)
        if (g_notes.action_seen[p][CFG_START] && !g_notes.action_seen[p][CFG_PAUSE]) {
            set_key(p, CFG_PAUSE, key_of(p, CFG_START));
            set_key(p, CFG_START, 0);
        }
    // Works on the result of the first pass: Enter on start without a pause line moves to pause
    // there, then leaves here as Enter on start and Tab on pause.
    for (int p = 0; p < CFG_PLAYERS; p++)
        if (key_of(p, CFG_PAUSE) == KEY_ENTER && key_of(p, CFG_START) == 0) {
            set_key(p, CFG_START, KEY_ENTER);
            set_key(p, CFG_PAUSE, KEY_TAB);
        }
}

// Every key and pad code is bound once: the first binding keeps it, and no action keeps the
// chat key. Returns true when anything was cleared.
bool clear_doubled_bindings(void) {
    // Earlier means player 1 before player 2, then the lower action number. A code of 0 is no
    // binding and never counts as a double, so entries cleared on the way are passed over when
    // their turn comes.
    bool cleared = false;
    int32_t chat = cfg_read_int(&port_settings.chat_key);
    for (int p = 0; p < CFG_PLAYERS; p++)
        for (int a = 0; a < CFG_ACTIONS; a++) {
            int32_t key = key_of(p, a);
            if (key && key == chat) {
                set_key(p, a, 0);
                cleared = true;
            } else if (key) {
                for (int b = a + 1; b < CFG_ACTIONS; b++)
                    if (key_of(p, b) == key) {
                        set_key(p, b, 0);
                        cleared = true;
                    }
                // Player 1's keys are held against all of player 2's, so player 2's turn needs to
                // look only at its own later actions. If player 1's Heavy Kick and player 2's Up
                // share a key, player 2 loses it.
                if (p == 0)
                    for (int b = 0; b < CFG_ACTIONS; b++)
                        if (key_of(1, b) == key) {
                            set_key(1, b, 0);
                            cleared = true;
                        }
            }
            // Pad codes are compared within one player only: both players may use the same button.
            int32_t pad = pad_of(p, a);
            if (pad)
                for (int b = a + 1; b < CFG_ACTIONS; b++)
                    if (pad_of(p, b) == pad) {
                        set_pad(p, b, 0);
                        cleared = true;
                    }
        }
    return cleared;
}

// Runs before the comparison with the file, so a corrected value is also written back. The window
// has a lower limit here but no upper one.
void clamp_after_reading(void) {
    PortSettings& s = port_settings;
    s.hd_pictures = 1;
    s.music = clamp(s.music, 0, 10);
    s.sound_effects = clamp(s.sound_effects, 0, 10);
    if (s.window_width < 320) s.window_width = 320;
    if (s.window_height < 240) s.window_height = 240;
}

// What cfg_write gives now, in a new buffer of *size bytes and a NUL (the caller frees it); null
// when it cannot be made. The text passes through the scratch file "vexa.ini.check", in binary,
// so that what comes back is exactly what was written (a text-mode read would end at a Ctrl-Z).
char* settings_text(size_t* size) {
    char path[400];
    snprintf(path, sizeof path, "%s\\vexa.ini.check", port_settings.program_folder);
    FILE* check = fopen(path, "w+b");
    if (!check) return nullptr;
    cfg_write(check);
    char* text = nullptr;
    // The stream position is the length because cfg_write only appends. A failed flush or an
    // earlier write error gives -1, so a text cut short, as by a full disk, is never returned.
    const long length = fflush(check) == 0 && !ferror(check) ? ftell(check) : -1;
    if (length >= 0 && fseek(check, 0, SEEK_SET) == 0 &&
        (text = static_cast<char*>(malloc(size_t(length) + 1)))) {
        if (fread(text, 1, size_t(length), check) == size_t(length)) {
            text[length] = 0;
            *size = size_t(length);
        } else {
            free(text);
            text = nullptr;
        }
    }
    // Closed before the deletion, since Windows does not delete a file that the C runtime still
    // holds open.
    fclose(check);
    DeleteFileA(path);
    return text;
}

// Whether the text cfg_write gives now differs from text (size bytes), every CR skipped on
// both sides; false when the text cannot be made (the comparison is then not made).
bool differs_from_written(const char* text, size_t size) {
    size_t written_size = 0;
    char* written = settings_text(&written_size);
    // Also keeps cfg_load_for from logging a rewrite on the strength of a comparison that did not
    // take place.
    if (!written) return false;
    size_t i = 0, j = 0;
    bool differs = false;
    for (;;) {
        // cfg_save adds the CRs while cfg_write gives bare LFs; without this skip every saved file
        // would differ on the next load.
        while (i < size && text[i] == '\r')
            i++;
        while (j < written_size && written[j] == '\r')
            j++;
        if (i == size || j == written_size) {
            // CRs at the end are already skipped, so the texts are equal only when both are used
            // up: "a" against "a" with a line end differs.
            differs = i < size || j < written_size;
            break;
        }
        if (text[i++] != written[j++]) {
            differs = true;
            break;
        }
    }
    free(written);
    return differs;
}

// Reads vexa.ini whole. Returns 1 with a new buffer (NUL after its size bytes; the caller
// frees it), 0 when the file does not exist, -1 when it exists but cannot be read (reason set).
int read_settings_file(const char* path, char** out, size_t* size, char* reason, size_t reason_size) {
    *out = nullptr;
    *size = 0;
    // Binary, so that the size from ftell equals the bytes fread gives; text mode would turn each
    // CR LF into one character and look like a short read.
    FILE* f = fopen(path, "rb");
    if (!f) {
        // Taken at once, because GetFileAttributesA may replace the error of the failed open.
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesA(path);
        DWORD why = GetLastError();
        // Only a missing file or folder counts as absent. A file that is there but locked has
        // attributes and gives -1, which keeps cfg_load_for from writing defaults over it.
        if (attributes == INVALID_FILE_ATTRIBUTES &&
            (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND))
            return 0;
        snprintf(reason, reason_size, "error %lu", static_cast<unsigned long>(error));
        return -1;
    }
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    if (length < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        snprintf(reason, reason_size, "its size unknown");
        return -1;
    }
    // A file of exactly 1,048,576 bytes is still read.
    if (length > MAX_FILE_BYTES) {
        fclose(f);
        snprintf(reason, reason_size, "%ld bytes, over %ld", length, MAX_FILE_BYTES);
        return -1;
    }
    // The extra byte holds the NUL and also makes an empty file a valid request of one byte.
    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (!text) {
        fclose(f);
        snprintf(reason, reason_size, "no memory for %ld bytes", length);
        return -1;
    }
    size_t got = fread(text, 1, static_cast<size_t>(length), f);
    bool failed = got != static_cast<size_t>(length) || ferror(f);
    fclose(f);
    if (failed) {
        free(text);
        snprintf(reason, reason_size, "a read error");
        return -1;
    }
    text[length] = 0;
    *out = text;
    *size = static_cast<size_t>(length);
    return 1;
}

} // namespace

// Works in place: it writes a NUL into text and returns a pointer inside it, which must not be
// freed. The CR that a CR LF line keeps after cfg_parse cuts at the LF goes here.
char* cfg_trim(char* text) {
    if (!text) return text;
    while (*text == ' ' || *text == '\t')
        text++;
    size_t n = strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        n--;
    text[n] = 0;
    return text;
}

// Reads a decimal number and holds it at the int32_t limits: "99999999999" gives 2147483647 and
// "-99999999999" gives -2147483648. *end is set after the last digit, so "12px" gives 12 with end
// at "px".
int32_t cfg_parse_int(const char* text, const char** end) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    // Without a digit the result is 0 and *end stays at the start of text, which tells such text
    // from a real "0".
    if (*p < '0' || *p > '9') return 0;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // Held at 2^31 after each digit, so the next step cannot overflow 64 bits however long the
        // number is. 2^31 rather than INT32_MAX lets the lowest negative value through.
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (end) *end = p;
    if (negative) return static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Cuts the text into pieces in place, so it must be writable and end in a NUL; a caller that needs
// the text later passes a copy. When a setting is repeated, a later accepted value replaces the
// earlier one.
void cfg_parse(char* text) {
    if (!text) return;
    // A byte-order mark that an editor may put before the first section.
    if (strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
    const Section* section = nullptr;
    char* line = text;
    while (line) {
        char* next = strchr(line, '\n');
        if (next) *next++ = 0;
        char* s = cfg_trim(line);
        // Moved on before the checks below, since each continue would otherwise meet the same line
        // again. The last line has no next and ends the loop.
        line = next;
        // A ";" is a comment only at the start of a line; after a value it belongs to the value.
        if (!*s || *s == ';') continue;
        if (*s == '[') {
            section = section_of(s);
            continue;
        }
        // The first "=" divides the line, so a value may contain others.
        char* equals = strchr(s, '=');
        if (!equals || !section) continue;
        *equals = 0;
        section->read(cfg_trim(s), cfg_trim(equals + 1));
    }
}

// Its exact text is what differs_from_written compares with, so a change of order, spacing or keys
// makes existing files be written again at the next load. Comment lines added by hand are not in
// the record and go with such a rewrite.
void cfg_write(FILE* f) {
    const PortSettings& s = port_settings;
    if (s.language_chosen || s.shortcut_asked || s.notes_seen[0]) {
        fputs("[game]\n", f);
        if (s.language_chosen) fprintf(f, "version = %s\n", s.japanese ? "japanese" : "english");
        if (s.shortcut_asked) fputs("shortcut_asked = 1\n", f);
        // The precision bounds the read to the field even if its last byte is not a NUL.
        if (s.notes_seen[0])
            fprintf(f, "notes_seen = %.*s\n", static_cast<int>(sizeof s.notes_seen - 1), s.notes_seen);
        fputc('\n', f);
    }

    fputs("[game_options]\n", f);
    for (int i = 0; i < CFG_GAME_OPTIONS; i++)
        if (s.game_options[i] < GAME_OPTIONS[i].count)
            fprintf(f, "%s = %s\n", GAME_OPTIONS[i].key, GAME_OPTIONS[i].words[s.game_options[i]]);
    fputc('\n', f);

    fprintf(f, "[sound]\nmusic = %d\nsound_effects = %d\nmono = %d\nmenu_sounds = %d\n\n", s.music,
            s.sound_effects, s.mono, s.menu_sounds);

    fprintf(f,
            "[display]\nmonitor = %d\nmode = %s\nwindow_width = %d\nwindow_height = %d\nvsync = %d\n"
            "rank_panel = %d\nfps_counter = %d\ncrt_filter = %s\nbutton_prompts = %s\npreload = %s\n"
            "wallpaper = %.*s\nwallpaper_shadow = %d\n\n",
            s.monitor, s.borderless ? "borderless" : "windowed", s.window_width, s.window_height, s.vsync,
            s.rank_panel, s.fps_counter, CRT_FILTERS[s.crt_filter & 3], BUTTON_PROMPTS[s.button_prompts & 3],
            s.preload == 1   ? "hdd"
            : s.preload == 2 ? "ssd"
                             : "auto",
            static_cast<int>(sizeof s.wallpaper - 1), s.wallpaper, s.wallpaper_shadow);

    int32_t chat = cfg_read_int(&s.chat_key);
    fprintf(f, "[online]\ndelay = %d\nchat_key = %s\n\n", s.online_delay,
            chat ? input_key_name(chat) : "none");

    fputs("[replay_overlays]\n", f);
    for (int i = 0; i < 4; i++)
        fprintf(f, "%s = %d\n", OVERLAY_KEYS[i], s.replay_overlays[i]);
    fputc('\n', f);

    fputs("[training]\n", f);
    for (int i = 0; i < 5; i++)
        fprintf(f, "%s = %d\n", OVERLAY_KEYS[i], s.training_overlays[i]);
    fprintf(f, "input_delay = %d\nlogic_speed_percent = %d\n", s.input_delay, s.logic_speed_percent);
    if (s.training_table_set)
        for (int i = 0; i < CFG_TRAINING_TABLE; i++)
            if (TRAINING_SLOTS[i]) fprintf(f, "%s = %d\n", TRAINING_SLOTS[i], s.training_table[i]);
    // Called before the blank line, so what the hook writes still belongs to [training] and comes
    // back through training_side_skills_read_key.
    if (cfg_hooks.training_side_skills_write) cfg_hooks.training_side_skills_write(f);
    fputc('\n', f);

    // No header is written here: the hook must write "[reversals]" itself for its lines to reach
    // training_reversals_read.
    if (cfg_hooks.training_reversals_write) cfg_hooks.training_reversals_write(f);

    for (int p = 0; p < CFG_PLAYERS; p++) {
        fprintf(f, "[player%d]\ndevice = %.*s\n", p + 1, static_cast<int>(sizeof s.device[p] - 1),
                s.device[p]);
        for (int i = 0; i < CFG_DEADZONES; i++)
            fprintf(f, "%s = %d\n", DEADZONE_KEYS[i], cfg_read_int(&s.deadzones[p][i]));
        for (int a = 0; a < CFG_ACTIONS; a++) {
            int32_t key = key_of(p, a);
            int32_t pad = pad_of(p, a);
            // With both bound the line reads like "lp = key:K, pad:B"; with neither it is just "lp
            // =". The bare line is still needed, as it marks the action as seen when the file is
            // loaded again.
            fprintf(f, "%s =", cfg_actions[a].key);
            if (key) fprintf(f, " key:%s%s", input_key_name(key), pad ? "," : "");
            if (pad) fprintf(f, " pad:%s", input_pad_button_name(pad));
            fputc('\n', f);
        }
        fputc('\n', f);
    }
}

int cfg_save(void) {
    // Returns 0 without a log line; after a load that could not read the file, this holds for the
    // rest of the run.
    if (g_no_write || !port_settings.program_folder[0]) return 0;
    char path[400];
    snprintf(path, sizeof path, "%s\\vexa.ini", port_settings.program_folder);
    size_t size = 0;
    char* text = settings_text(&size);
    // The file's lines end in CR LF, as Windows' text files do.
    char* file = text ? static_cast<char*>(malloc(2 * size + 1)) : nullptr;
    if (!file) {
        free(text);
        log_line("settings: vexa.ini not written: its text could not be made; the file there is kept");
        return 0;
    }
    // A text of 3 bytes with one LF becomes 4. At worst every byte is an LF and the length
    // doubles, which the buffer of 2 * size + 1 covers.
    size_t n = 0;
    for (size_t i = 0; i < size; i++) {
        if (text[i] == '\n') file[n++] = '\r';
        file[n++] = text[i];
    }
    const int saved = file_write_whole(path, file, n);
    free(file);
    free(text);
    return saved;
}

void cfg_load(void) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A return equal to the buffer size means the path was cut short. It is dropped whole, and
    // cfg_load_for then uses the folder ".".
    if (n == 0 || n >= sizeof path) path[0] = 0;
    cfg_load_for(path);
}

void cfg_load_for(const char* program_path) {
    PortSettings& s = port_settings;
    // Once at start-up, before any other thread reads the record.
    memset(&s, 0, sizeof s);
    memset(&g_notes, 0, sizeof g_notes);
    g_no_write = false;

    // The folder is cut from the whole path first, so that a path too long for the field never
    // turns into a parent folder.
    const char* cut = nullptr;
    // Finds the last separator of either kind: "C:\Games\port.exe" gives the folder "C:\Games". A
    // null path or a bare file name has none and gives ".".
    for (const char* p = program_path; p && *p; p++)
        if (*p == '\\' || *p == '/') cut = p;
    if (cut) {
        size_t length = static_cast<size_t>(cut - program_path);
        if (length >= sizeof s.program_folder) length = sizeof s.program_folder - 1;
        memcpy(s.program_folder, program_path, length);
        s.program_folder[length] = 0;
    } else {
        copy_text(s.program_folder, sizeof s.program_folder, ".");
    }
    char data[320];
    snprintf(data, sizeof data, "%s\\data", s.program_folder);
    // CreateDirectoryA makes one level at a time, so data comes before PORT_SAVES. The results are
    // ignored because the folders usually exist already; the logs folder is made by cfg_logs_path
    // when first needed.
    CreateDirectoryA(data, nullptr);
    snprintf(s.saves_folder, sizeof s.saves_folder, "%s\\data\\PORT_SAVES", s.program_folder);
    CreateDirectoryA(s.saves_folder, nullptr);
    snprintf(s.logs_folder, sizeof s.logs_folder, "%s\\logs", s.program_folder);

    set_defaults();

    char path[400];
    snprintf(path, sizeof path, "%s\\vexa.ini", s.program_folder);
    char* kept = nullptr;
    size_t size = 0;
    char reason[64];
    int read = read_settings_file(path, &kept, &size, reason, sizeof reason);
    if (read <= 0) {
        // Set on each way out of this function, since set_defaults leaves it at 0.
        s.picture_height = cfg_picture_height();
        if (read == 0) {
            // The first run: the defaults become the new file.
            cfg_save();
        } else {
            g_no_write = true;
            log_line(
                "settings: vexa.ini could not be read (%s): this run keeps the defaults and leaves the file "
                "as it is",
                reason);
        }
        return;
    }

    // cfg_parse cuts up its text, while the comparison below needs the file as it was read, hence
    // a second copy.
    char* text = static_cast<char*>(malloc(size + 1));
    if (!text) {
        free(kept);
        g_no_write = true;
        s.picture_height = cfg_picture_height();
        log_line(
            "settings: vexa.ini could not be read (no memory): this run keeps the defaults and leaves the "
            "file as it is");
        return;
    }
    memcpy(text, kept, size + 1);
    cfg_parse(text);
    free(text);

    // Before the doubles are cleared, so that a clash caused by a moved key is found too.
    migrate_old_layouts();
    // After the parse, as it depends on the monitor number from the file.
    s.picture_height = cfg_picture_height();
    clamp_after_reading();
    // The call stands first because || skips its right side: the other way round, an old key in
    // the file would leave the doubled bindings uncleared.
    bool rewrite = clear_doubled_bindings() || g_notes.old_key;

    // Compares the final record, so it comes after every correction above.
    bool differs = differs_from_written(kept, size);
    free(kept);
    // rewrite still asks for a save when the comparison could not be made; the log line appears
    // only for a real difference that was saved.
    if ((rewrite || differs) && cfg_save() && differs)
        log_line("settings: vexa.ini written again as this version keeps it (an older one's settings kept)");
}

// "logs\a.txt" gets the program folder in front. A path with a leading slash or a colon as its
// second character is copied as it is, and null or an empty path gives an empty text. Results are
// cut at 499 characters.
const char* cfg_exe_path(const char* path) {
    char* out = g_exe_paths[g_exe_next++ & 3];
    if (!path) path = "";
    bool relative = path[0] && path[1] != ':' && path[0] != '\\' && path[0] != '/';
    if (relative)
        snprintf(out, sizeof g_exe_paths[0], "%s\\%s", port_settings.program_folder, path);
    else
        copy_text(out, sizeof g_exe_paths[0], path);
    return out;
}

// Makes the folder on each call, which does nothing when it exists, so callers can open the file
// straight away.
const char* cfg_logs_path(const char* name) {
    char* out = g_logs_paths[g_logs_next++ & 3];
    CreateDirectoryA(port_settings.logs_folder, nullptr);
    snprintf(out, sizeof g_logs_paths[0], "%s\\%s", port_settings.logs_folder, name ? name : "");
    return out;
}

// Monitor numbers start at 1, and one out of range means the first. A height of 1080 gives 1920,
// 960 and 720 give 1440, and 600 gives 960. No monitors, or a height below 1, gives 1440.
int32_t cfg_picture_height_of(const MenuMonitorRect* monitors, int count, int32_t monitor) {
    if (!monitors || count <= 0) return 1440;
    const MenuMonitorRect& chosen = monitors[monitor >= 1 && monitor <= count ? monitor - 1 : 0];
    int height = chosen.bottom - chosen.top;
    if (height > 960) return 1920;
    if (height >= 720) return 1440;
    if (height >= 1) return 960;
    return 1440;
}

// Without the hook the count is 0, which gives 1440.
int32_t cfg_picture_height(void) {
    MenuMonitorRect monitors[MENU_MONITORS_MAX];
    int count = cfg_hooks.list_monitors ? cfg_hooks.list_monitors(monitors, MENU_MONITORS_MAX) : 0;
    return cfg_picture_height_of(monitors, count, port_settings.monitor);
}

// Replaces all of one player's bindings and empties the device name; a player number out of range
// does nothing.
void cfg_default_bindings(int player) {
    if (player < 0 || player >= CFG_PLAYERS) return;
    int other = 1 - player;
    for (int a = 0; a < CFG_ACTIONS; a++) {
        int32_t key = player == 1 ? PLAYER2_DEFAULT_KEYS[a] : 0;
        set_key(player, a, key);
        set_pad(player, a, player == 0 ? PLAYER1_DEFAULT_PADS[a] : 0);
        // A default key is taken away from the other player, keeping each key bound once. Only
        // player 2's defaults have keys, so resetting player 1 takes nothing from player 2.
        if (key)
            for (int b = 0; b < CFG_ACTIONS; b++)
                if (key_of(other, b) == key) set_key(other, b, 0);
    }
    port_settings.device[player][0] = 0;
}
