#pragma once
// The program's settings: one process-wide record, read from and written to "vexa.ini"
// beside the program. Only the main thread writes it; other threads read single 32-bit
// fields through cfg_read_int (the controls' poll thread reads keys, pads, chat_key and
// deadzones while the menus may change them).

#include <stdint.h>
#include <stdio.h>

enum {
    CFG_PLAYERS = 2,
    CFG_ACTIONS = 14,
    CFG_GAME_OPTIONS = 8,
    CFG_TRAINING_TABLE = 24,
    CFG_DEADZONES = 4,
    CFG_OPTION_NOT_SET = 0xFF,
};

// Indexes into PortSettings.keys and .pads, in the file's and the menus' order.
enum CfgAction {
    CFG_UP,
    CFG_DOWN,
    CFG_LEFT,
    CFG_RIGHT,
    CFG_START,
    CFG_LP,
    CFG_MP,
    CFG_HP,
    CFG_LK,
    CFG_MK,
    CFG_HK,
    CFG_PAUSE,
    CFG_RESTART,
    CFG_SHORTCUT,
};

// Indexes into PortSettings.game_options.
enum CfgGameOption {
    CFG_OPT_DIFFICULTY,
    CFG_OPT_TIME_LIMIT,
    CFG_OPT_ROUNDS,
    CFG_OPT_DAMAGE_LEVEL,
    CFG_OPT_GAME_SPEED,
    CFG_OPT_QUICK_SELECT,
    CFG_OPT_QUICK_CONTINUE,
    CFG_OPT_VERSUS,
};

// PadButtons codes of the bindings: a controller's buttons in an Xbox pad's layout, plus the
// triggers and the left stick's directions.
enum PadButtonCode {
    PAD_UP = 0x1,
    PAD_DOWN = 0x2,
    PAD_LEFT = 0x4,
    PAD_RIGHT = 0x8,
    PAD_START = 0x10,
    PAD_BACK = 0x20,
    PAD_LS = 0x40,
    PAD_RS = 0x80,
    PAD_LB = 0x100,
    PAD_RB = 0x200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
    PAD_LT = 0x10000,
    PAD_RT = 0x10001,
    PAD_LS_UP = 0x10002,
    PAD_LS_DOWN = 0x10003,
    PAD_LS_LEFT = 0x10004,
    PAD_LS_RIGHT = 0x10005,
};

struct PortSettings {
    char program_folder[300];
    char saves_folder[320];
    char game_folder[300];
    char logs_folder[320];
    int32_t monitor;
    int32_t borderless;
    int32_t window_width;
    int32_t window_height;
    int32_t integer_scaling;
    int32_t picture_height;
    int32_t vsync;
    char renderer[16];
    int32_t hd_pictures;
    int32_t rank_panel;
    int32_t fps_counter;
    int32_t crt_filter;
    char wallpaper[260];
    int32_t wallpaper_shadow;
    int32_t button_prompts;
    int32_t preload;
    int32_t online_delay;
    int32_t training_overlays[5]; // frame_data, attack_data, inputs, hitboxes, cancel_tint
    int32_t replay_overlays[4];   // frame_data, attack_data, inputs, hitboxes
    int32_t input_delay;
    int32_t clock_rate_mhz;
    int32_t logic_speed_percent;
    uint8_t game_options[CFG_GAME_OPTIONS];
    int32_t training_table_set;
    uint8_t training_table[CFG_TRAINING_TABLE];
    int32_t english;
    int32_t japanese;
    int32_t language_chosen;
    int32_t shortcut_asked;
    char notes_seen[32];
    int32_t music;
    int32_t sound_effects;
    int32_t menu_sounds;
    int32_t mono;
    char textures_folder[300];
    char device[CFG_PLAYERS][100];
    int32_t keys[CFG_PLAYERS][CFG_ACTIONS];        // virtual-key codes, 0 = none
    int32_t pads[CFG_PLAYERS][CFG_ACTIONS];        // PadButtons codes, 0 = none
    int32_t chat_key;                              // virtual-key code, 0 = none
    int32_t deadzones[CFG_PLAYERS][CFG_DEADZONES]; // lt, rt, left stick, right stick: 0-100
    // Run-time only, never written to vexa.ini: the lobby address of this run ("--online-server"),
    // empty for the built-in one (online/lobby_address.h).
    char lobby_address[128];
    // Run-time only as well: the STUN server's host (port 3478; empty for the lobby's own host)
    // and the public IPv4 address that picks the route to the internet and answers the router
    // test's echoes (empty for the built-in one, online/nat.h). The online tests set them.
    char stun_host[128];
    char route_target[16];
};

extern PortSettings port_settings;

// A single settings word read or written whole, for fields other threads read.
inline int32_t cfg_read_int(const int32_t* field) {
    return __atomic_load_n(field, __ATOMIC_RELAXED);
}
inline void cfg_write_int(int32_t* field, int32_t value) {
    __atomic_store_n(field, value, __ATOMIC_RELAXED);
}

// Fills port_settings: defaults, then vexa.ini beside the program, which is written again
// when this version would write it differently. Called once, first thing after the crash
// handlers.
void cfg_load(void);

// cfg_load for a program at program_path (the full path of its .exe); cfg_load passes the
// running program's own path. Tests give a path in a folder of their own.
void cfg_load_for(const char* program_path);

// Writes vexa.ini from port_settings (cfg_write's text, lines ending in CR LF) durably
// (base/file.h), so a failed save leaves the old settings in place.
// Returns 1 when the file was written, 0 otherwise (nothing is written while this run could
// not read an existing vexa.ini). Main thread only.
int cfg_save(void);

// Writes the whole settings text to stream, each line ending in '\n'.
void cfg_write(FILE* stream);

// Reads a settings file's text into port_settings over what it holds; the text is changed in
// place. Keys, sections and words are compared without regard to case.
void cfg_parse(char* text);

// Skips leading blanks and tabs, cuts trailing blanks, tabs, CR and LF (in place); returns
// the start.
char* cfg_trim(char* text);

// A number as the settings file writes it: optional blanks and tabs, an optional sign, decimal
// digits (the value saturates at the int32 range); 0 when the text holds no number. When end
// is given it receives the first character after the number (text itself when none).
int32_t cfg_parse_int(const char* text, const char** end);

// A relative path (non-empty, second character not ':', not beginning with '\' or '/') joined
// to the program folder; any other path as it is. The result lives in one of four 500-byte
// buffers used in turn: at most four results are valid at once. Main thread only.
const char* cfg_exe_path(const char* path);

// Makes the logs folder when missing and joins it with name; one of four 400-byte buffers used
// in turn, as cfg_exe_path.
const char* cfg_logs_path(const char* name);

// The internal picture height (1920, 1440 or 960) for the monitor chosen in the settings.
int32_t cfg_picture_height(void);

struct MenuMonitorRect;
// The parts of the settings that other layers own, set by the start-up (app_connect_base)
// before the settings are read: the training sides ([training] keys "dummy_..." and
// "player_...") and the reversals section, read and written by the training, and the monitor
// list of the menus (the primary first). A null part reads and writes nothing; without a
// monitor list the picture height is that of no monitor. Main thread.
struct CfgHooks {
    int (*training_side_skills_read_key)(const char* key, const char* value);
    void (*training_side_skills_write)(FILE* stream);
    void (*training_reversals_read)(const char* key, const char* value);
    void (*training_reversals_write)(FILE* stream);
    int (*list_monitors)(MenuMonitorRect* rects, int n);
};
extern CfgHooks cfg_hooks;

// cfg_picture_height over a given monitor list (the primary first): the monitor-th one
// (counting from 1) when it is in the list, else the first.
int32_t cfg_picture_height_of(const MenuMonitorRect* monitors, int count, int32_t monitor);

// The default bindings of one player (0 or 1); also clears every key of the other player that
// equals one of those defaults, and empties this player's device.
void cfg_default_bindings(int player);

// Reads one binding value ("key:enter, pad:start") into a player's action: the action's key
// and pad code are cleared, then the last valid "key:" and "pad:" pieces bind. Names that are
// not in their tables, and other pieces, are ignored.
void input_parse_binding(int player, int action, const char* value);

// The 14 actions of a player in binding order: the key of their vexa.ini line, the label the
// menus show and the console pad bit the action stands for.
struct CfgActionInfo {
    const char* key;
    const char* label;
    uint32_t console_bit;
};
extern const CfgActionInfo cfg_actions[CFG_ACTIONS];

enum {
    INPUT_KEY_NAME_COUNT = 57,    // named keys besides the digits and letters
    INPUT_PAD_NAME_COUNT = 20,    // named pad codes
    INPUT_KEY_NUMPAD_ENTER = 269, // the numeric pad's Enter: Enter's code + 0x100
};

// Key and pad names, compared without regard to case. input_key_code takes a single digit or
// letter (its own code, letters in upper case) or one of the named keys; input_pad_code one of
// the pad names; both give -1 for anything else.
int32_t input_key_code(const char* name);
int32_t input_pad_code(const char* name);

// The name shown and written for a key: "-" for 0, the key's name, else the one character
// whose code it is ("?" for a code above 255 without a name). The text is static.
const char* input_key_name(int32_t code);

// The name of a PadButtons code: "-" for 0, its name, else "?". The text is static.
const char* input_pad_button_name(int32_t code);

// The fixed key (virtual-key code) and pad button (PadButtons bits) of a menu prompt kind
// (0-13): 0 up, 1 down, 2 left, 3 right, 4 Space (Start), 5 R, 6 F (Y), 7 E, 8 Enter,
// 9 Backspace, 10 D, 11 Esc, 12 Q, 13 A; 0 for none.
int32_t input_prompt_key(int kind);
int32_t input_prompt_pad_button(int kind);
