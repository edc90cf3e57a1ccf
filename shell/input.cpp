// The controls: SDL3 controllers in four slots, the poll thread and its rings, frame reads.
#include "shell/input.h"
#include "shell/input_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "setup/setup.h"
#include "base/cfg.h"
#include "shell/clock.h"
#include "base/log.h"

// Turns keyboard keys and SDL controllers into one word of held actions per player.
// input_read_player does a whole reading: it scans the controllers, matches slots to players,
// reads bound keys and merges both sources. While controls are wanted, a poll thread takes such
// readings about every millisecond and notes each change in the player's ring; input_read_frame
// takes its own reading and, when it runs late, answers from the ring with what was held at the
// frame's moment. input_lock guards the rings and is taken before input_controller_lock, which
// guards slots and assignments; keep that order. SDL loads once, on first use, and its absence
// leaves the keyboard working.
InputRing input_rings[INPUT_PLAYERS];
ControllerSlot input_slots[INPUT_SLOTS];
// Slot held by each player, -1 for none. input_assign_controllers resets and refills it at every
// reading, so it is read under the controller lock; otherwise a reader could catch the passing -1.
int input_assigned[INPUT_PLAYERS] = {-1, -1};
CRITICAL_SECTION input_controller_lock;
Sdl3Api input_sdl;
int32_t input_last_slot;
// 1 when the newest press came from a controller, 0 when it came from the keyboard; releases leave
// it alone.
int32_t input_last_press_pad;

static int32_t sdl_state;           // INPUT_SDL_*
static CRITICAL_SECTION input_lock; // the rings
static int32_t poll_started;        // 0, 1 starting, 2 started
// Set from outside through input_set_controls_wanted; the poll thread looks at it on each turn and
// stops reading 100 ms after it was last seen set.
static int32_t controls_wanted;
static int32_t keyboard_ignored;
// 0 lets the keyboard into the word, any other value keeps it out. 2 also ends by itself: a
// reading that finds none of its player's bound keys held sets it back to 0.
static int32_t keyboard_hold_back;

// Per player: the keyboard and controller parts of the last word read.
static uint32_t previous_keyboard[INPUT_PLAYERS];
// Holds only the bound actions, without the right stick's bits, so moving that stick never counts
// as a press.
static uint32_t previous_controller[INPUT_PLAYERS];

// Statistics and caps of repeated lines.
static uint32_t late_frames;
// The greatest lateness seen, not the most recent one.
static double latest_late_ms;
// Each counter stops its own kind of line at a fixed number, since these readings repeat up to a
// thousand times a second.
static uint32_t held_then_lines, not_covered_lines, slow_read_lines, slow_scan_lines;

// Ids whose opening failed and was logged: they are tried again at each scan, logged once.
static SDL_JoystickID failed_ids[8];

// Indexed by action, with the same index as port_settings.keys[player] and
// port_settings.pads[player]: the first action gives 0x10, the fifth 0x8. Changing the order here
// would move every binding to another action.
static const uint32_t ACTION_BITS[CFG_ACTIONS] = {0x10,  0x20, 0x40, 0x80, 0x8,   0x400,    0x200,
                                                  0x100, 0x4,  0x2,  0x1,  0x800, 0x100000, 0x200000};

// Counts of the system's own clock, used to time how long work took. Ring entries and frame
// moments use app_counter instead; the two must not be mixed, as each has its own frequency and
// converter.
int64_t input_system_counter(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

static double system_ms(int64_t counts) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)counts * 1000.0 / (double)f.QuadPart;
}

// Converts differences of app_counter values; a negative difference gives negative milliseconds,
// which input_read_frame relies on for moments still ahead.
static double clock_ms(int64_t counts) {
    return (double)counts * 1000.0 / (double)app_counter_frequency();
}

// Guards every array that is indexed by player; the public calls return 0 or do nothing for other
// numbers.
static bool valid_player(int player) {
    return player == 0 || player == 1;
}

// ---- loading SDL ----

static int load_functions(HMODULE library, const char** missing) {
// Expanded once for each entry of SDL3_FUNCTIONS: it fills the pointer of the same name in
// input_sdl and leaves the function at the first name the library lacks. Pointers filled before
// that stay set, but the loading state then keeps them from being used.
#define SDL3_LOAD(ret, name, params)                                                                         \
    input_sdl.name = (ret(*) params)(void*)GetProcAddress(library, #name);                                   \
    if (!input_sdl.name) {                                                                                   \
        *missing = #name;                                                                                    \
        return 0;                                                                                            \
    }
    SDL3_FUNCTIONS(SDL3_LOAD)
#undef SDL3_LOAD
    return 1;
}

// Runs once, from input_load_sdl, and returns the final state. Each step needs the one before it:
// library, function pointers, hint, SDL_Init, then the layouts. Only the first three kinds of
// failure end it; a missing layout file just means fewer known controllers.
static int start_sdl(void) {
    char path[600];
    HMODULE library = nullptr;
    // The copy beside the program comes first; Windows' own search is used only when that one is
    // absent or does not load.
    if (setup_path_beside_program("data\\ASSETS\\SDL3.dll", path, sizeof path)) library = LoadLibraryA(path);
    if (!library) library = LoadLibraryA("SDL3.dll");
    if (!library) {
        log_line("controllers: SDL3.dll is not in data\\ASSETS: no controllers (the keyboard works)");
        return INPUT_SDL_NOT_AVAILABLE;
    }
    const char* missing = nullptr;
    if (!load_functions(library, &missing)) {
        char reason[96];
        snprintf(reason, sizeof reason, "%s is not in its SDL3.dll", missing);
        log_line("controllers: SDL could not start (%s)", reason);
        return INPUT_SDL_NOT_AVAILABLE;
    }
    // SDL by default drops controller input while the application lacks focus, which it judges by
    // its own windows. Only SDL's gamepad part is started here and no SDL window is made, so the
    // hint keeps input flowing.
    input_sdl.SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    if (!input_sdl.SDL_Init(SDL_INIT_GAMEPAD)) {
        const char* error = input_sdl.SDL_GetError();
        log_line("controllers: SDL could not start (%s)", error ? error : "");
        return INPUT_SDL_NOT_AVAILABLE;
    }
    size_t size = 0;
    unsigned char* database = setup_load_beside_program("data\\ASSETS\\gamecontrollerdb.txt", &size);
    int layouts = 0;
    if (database) {
        SDL_IOStream* stream = input_sdl.SDL_IOFromConstMem(database, size);
        // The true closes the stream, but SDL_IOFromConstMem does not own the bytes, so database
        // is freed separately, and only after SDL has read it.
        if (stream) layouts = input_sdl.SDL_AddGamepadMappingsFromIO(stream, true);
        if (layouts < 0) layouts = 0;
        free(database);
    }
    const int version = input_sdl.SDL_GetVersion();
    // SDL packs its version in one number: 1002003 would print as 1.2.3.
    log_line("controllers: SDL %d.%d.%d, %d layouts from SDL_GameControllerDB%s", version / 1000000,
             version / 1000 % 1000, version % 1000, layouts,
             database ? "" : " (data\\ASSETS\\gamecontrollerdb.txt missing)");
    return INPUT_SDL_RUNNING;
}

// The first caller moves the state from not tried to loading and does the work; callers that
// arrive meanwhile wait for its result. The outcome is final, so a failed load is not tried again
// and later calls cost one atomic read.
int input_load_sdl(void) {
    int32_t state = __atomic_load_n(&sdl_state, __ATOMIC_ACQUIRE);
    if (state >= INPUT_SDL_RUNNING) return state;
    int32_t expected = INPUT_SDL_NOT_TRIED;
    if (__atomic_compare_exchange_n(&sdl_state, &expected, INPUT_SDL_LOADING, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE)) {
        // Created before the result is published with release order, so a thread that sees the
        // running state also sees a usable lock.
        InitializeCriticalSection(&input_controller_lock);
        int result = start_sdl();
        __atomic_store_n(&sdl_state, result, __ATOMIC_RELEASE);
        return result;
    }
    while ((state = __atomic_load_n(&sdl_state, __ATOMIC_ACQUIRE)) == INPUT_SDL_LOADING)
        SwitchToThread();
    return state;
}

// Optional: reading also loads SDL, but then the first read pays for loading the library and the
// layouts.
void input_start(void) {
    input_load_sdl();
}

// Returns 1 with the lock held, or 0 without it when SDL is not running; call
// input_unlock_controllers only after a 1. Critical sections are recursive, so a holder may call
// other functions here that lock again.
int input_lock_controllers(void) {
    if (input_load_sdl() != INPUT_SDL_RUNNING) return 0;
    EnterCriticalSection(&input_controller_lock);
    return 1;
}

void input_unlock_controllers(void) {
    LeaveCriticalSection(&input_controller_lock);
}

// ---- opening, reading and logging controllers (under the controller lock) ----

// One field "name:value" of a mapping: when name (after an optional sign) is a lever of the
// left stick or the d-pad and value (after an optional sign) is an axis the device does not
// have, writes it to axis 0 (x) or 1 (y) into rewritten, keeping the signs and whatever follows
// the axis's digits. Returns 1 when rewritten.
static int mend_field(const char* field, size_t length, int axes, char* rewritten, size_t capacity,
                      size_t* written) {
    const char* limit = field + length;
    const char* colon = (const char*)memchr(field, ':', length);
    if (!colon) return 0;
    const char* name = field;
    if (*name == '+' || *name == '-') name++;
    const size_t name_length = (size_t)(colon - name);
    // The text is not ended by a zero at the colon, so lengths are compared too: "leftx" must not
    // match a longer name that starts with it.
    auto named = [&](const char* word) {
        return strlen(word) == name_length && !strncmp(name, word, name_length);
    };
    int target;
    if (named("leftx") || named("dpleft") || named("dpright"))
        target = 0;
    else if (named("lefty") || named("dpup") || named("dpdown"))
        target = 1;
    else
        return 0;
    const char* value = colon + 1;
    const char* sign = "";
    // The sign is kept because it selects half of an axis: with 2 axes, "dpup:-a5" becomes
    // "dpup:-a1".
    if (value < limit && (*value == '+' || *value == '-')) sign = *value++ == '+' ? "+" : "-";
    if (value >= limit || *value != 'a') return 0;
    const char* digits = value + 1;
    if (digits >= limit || *digits < '0' || *digits > '9') return 0;
    long n = 0;
    while (digits < limit && *digits >= '0' && *digits <= '9') {
        // The cap keeps a long run of digits from overflowing n, while digits still moves past all
        // of them so that the rest is copied from the right place.
        if (n < 1000000) n = n * 10 + (*digits - '0');
        digits++;
    }
    // Axes count from 0, so with 2 axes a1 exists and stays, while a2 is rewritten.
    if (n < axes) return 0;
    // Text after the digits is carried over: with 2 axes, "lefty:a4~" becomes "lefty:a1~" and
    // keeps its inversion mark.
    int w = snprintf(rewritten, capacity, "%.*s:%sa%d%.*s", (int)(colon - field), field, sign, target,
                     (int)(limit - digits), digits);
    // A field that would be cut short counts as not rewritten; written is left untouched, so the
    // caller copies the original field.
    if (w < 0 || (size_t)w >= capacity) return 0;
    *written = (size_t)w;
    return 1;
}

// Rewrites the lever fields of a mapping (GUID and name, the first two fields, as they are).
// Returns 1 when anything changed (out holds the new text), 0 when nothing did, -1 when the
// new text would not fit.
static int mend_mapping_text(const char* mapping, int axes, char* out, size_t capacity) {
    size_t used = 0;
    int changed = 0;
    out[0] = 0;
    const char* p = mapping;
    for (int field = 0;; field++) {
        const char* end = strchr(p, ',');
        const size_t length = end ? (size_t)(end - p) : strlen(p);
        char rewritten[320];
        const char* source = p;
        size_t source_length = length;
        // mend_field sets source_length only when it succeeds; otherwise source and length still
        // describe the original field.
        if (field >= 2 && mend_field(p, length, axes, rewritten, sizeof rewritten, &source_length)) {
            source = rewritten;
            changed = 1;
        }
        // Room is counted for the comma (before all but the first field), the field and the
        // closing zero. On -1 out holds only part of the mapping, so the caller uses the text on 1
        // alone.
        if (used + (field ? 1 : 0) + source_length + 1 > capacity) return -1;
        if (field) out[used++] = ',';
        memcpy(out + used, source, source_length);
        used += source_length;
        out[used] = 0;
        if (!end) break;
        p = end + 1;
    }
    return changed;
}

enum { MAPPING_MAX = 2048 };

// Runs under the controller lock, right after a gamepad is opened. SDL_AddGamepadMapping replaces
// the layout SDL holds for the GUID at the front of the text, so the readings that follow use the
// mended axes.
static void input_mend_mapping(int slot, SDL_Joystick* joystick) {
    ControllerSlot& s = input_slots[slot];
    const int axes = input_sdl.SDL_GetNumJoystickAxes(joystick);
    // With fewer than two axes there is no axis 0 and 1 pair to point the lever at.
    if (axes < 2 || !s.gamepad) return;
    char* mapping = input_sdl.SDL_GetGamepadMapping(s.gamepad);
    if (!mapping) return;
    if (mapping[0]) {
        char mended[MAPPING_MAX + 1];
        if (mend_mapping_text(mapping, axes, mended, sizeof mended) == 1 &&
            input_sdl.SDL_AddGamepadMapping(mended) >= 0)
            log_line("controllers: %d's layout reads its lever on axes it does not have (it has %d): mended "
                     "to axes 0 "
                     "and 1",
                     slot + 1, axes);
    }
    // SDL hands the caller its own copy of the mapping, to be released with SDL_free and not free.
    input_sdl.SDL_free(mapping);
}

// Indexed by row, in the order of input_pad_code_of_row; a name out of place would make the log
// report the wrong control.
static const char* const PAD_ROW_NAMES_FOR_LOG[INPUT_PAD_CODES] = {
    "a",  "b",    "x",    "y",     "lb", "rb", "start", "back",   "ls",     "rs",
    "up", "down", "left", "right", "lt", "rt", "lsup",  "lsdown", "lsleft", "lsright"};

// Splits an axis at about half its travel, so that the log notes a change of zone and not every
// small movement: 15000 is middle, 17000 high.
static int8_t axis_zone(int16_t value) {
    return value < -16000 ? -1 : (value > 16000 ? 1 : 0);
}

// Lists what the slot's state means once translated. Codes are tested with the first player's dead
// zones, whoever holds the slot; the stick words use the fixed 16000 limit instead.
static void held_now_text(const ControllerState& state, char* text, size_t size) {
    size_t used = 0;
    text[0] = 0;
    for (int row = 0; row < INPUT_PAD_CODES; row++)
        if (input_pad_held(&state, input_pad_code_of_row(row), 0))
            used += snprintf(text + used, size - used, " %s", PAD_ROW_NAMES_FOR_LOG[row]);
    if (state.left_y > 16000) used += snprintf(text + used, size - used, " stick-up");
    if (state.left_y < -16000) used += snprintf(text + used, size - used, " stick-down");
    if (state.left_x < -16000) used += snprintf(text + used, size - used, " stick-left");
    if (state.left_x > 16000) used += snprintf(text + used, size - used, " stick-right");
    if (!used) snprintf(text, size, " nothing");
}

// Compares the raw buttons, first hat and axes with what was last seen and logs the changes,
// beside the translated state, so a wrong layout shows up in one line. The slot's state must be
// read before this is called. With logging 0 it only records the present positions.
static void input_log_controller_events(int slot, int logging) {
    ControllerSlot& s = input_slots[slot];
    if (!s.joystick) return;
    char held[256] = "";
    bool held_made = false;
    auto line = [&](const char* element) {
        // The translated text is built at the first change of a call and reused for the others; a
        // call without changes never builds it.
        if (!held_made) {
            held_now_text(s.state, held, sizeof held);
            held_made = true;
        }
        log_line("controllers: %d's %s; read as an Xbox pad's:%s", slot + 1, element, held);
    };
    char element[64];
    int buttons = input_sdl.SDL_GetNumJoystickButtons(s.joystick);
    if (buttons > INPUT_LOG_BUTTONS) buttons = INPUT_LOG_BUTTONS;
    for (int b = 0; b < buttons; b++) {
        uint8_t down = input_sdl.SDL_GetJoystickButton(s.joystick, b) ? 1 : 0;
        if (down == s.buttons_seen[b]) continue;
        // Updated even when nothing is logged, so that a change past the cap is not compared again
        // and again with an old value.
        s.buttons_seen[b] = down;
        if (logging && s.button_lines[b] < INPUT_LOG_CHANGES) {
            s.button_lines[b]++;
            snprintf(element, sizeof element, "button %d %s", b, down ? "down" : "up");
            line(element);
        }
    }
    if (input_sdl.SDL_GetNumJoystickHats(s.joystick) > 0) {
        uint8_t hat = input_sdl.SDL_GetJoystickHat(s.joystick, 0);
        if (hat != s.hat_seen) {
            s.hat_seen = hat;
            if (logging && s.hat_lines < INPUT_LOG_CHANGES) {
                s.hat_lines++;
                snprintf(element, sizeof element, "hat%s%s%s%s%s", hat & SDL_HAT_UP ? " up" : "",
                         hat & SDL_HAT_DOWN ? " down" : "", hat & SDL_HAT_LEFT ? " left" : "",
                         hat & SDL_HAT_RIGHT ? " right" : "", hat == SDL_HAT_CENTERED ? " centered" : "");
                line(element);
            }
        }
    }
    int axes = input_sdl.SDL_GetNumJoystickAxes(s.joystick);
    if (axes > INPUT_LOG_AXES) axes = INPUT_LOG_AXES;
    for (int a = 0; a < axes; a++) {
        int16_t value = input_sdl.SDL_GetJoystickAxis(s.joystick, a);
        int8_t zone = axis_zone(value);
        if (zone == s.axes_seen[a]) continue;
        s.axes_seen[a] = zone;
        // The cap is per axis, so one that trembles around a zone's edge cannot fill the log or
        // use up the lines of others.
        if (logging && s.axis_lines[a] < INPUT_LOG_CHANGES) {
            s.axis_lines[a]++;
            snprintf(element, sizeof element, "axis %d %s (%d)", a,
                     zone < 0 ? "low" : (zone > 0 ? "high" : "middle"), value);
            line(element);
        }
    }
}

static int prompt_style_of(SDL_GamepadType type) {
    switch (type) {
    case SDL_GAMEPAD_TYPE_XBOX360:
    case SDL_GAMEPAD_TYPE_XBOXONE:
        return 0;
    case SDL_GAMEPAD_TYPE_PS3:
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
        return 1;
    default:
        return 2;
    }
}

// A zero in failed_ids marks a free entry, so id must not be 0; the scan skips zero ids before it
// opens anything.
static bool failure_logged(SDL_JoystickID id) {
    for (SDL_JoystickID failed : failed_ids)
        if (failed == id) return true;
    return false;
}

static void note_failure(SDL_JoystickID id) {
    for (SDL_JoystickID& failed : failed_ids)
        if (!failed) {
            failed = id;
            return;
        }
    // With all eight entries used the oldest is dropped and the rest move down; a dropped id that
    // still fails would be logged once more.
    memmove(failed_ids, failed_ids + 1, sizeof failed_ids - sizeof failed_ids[0]);
    failed_ids[7] = id;
}

// Builds the new slot in a local copy and stores it only when the device opened. After a failure
// the slot therefore keeps id 0 and stays free for the next device. The caller holds the
// controller lock.
static void input_open_controller(int slot, SDL_JoystickID id) {
    ControllerSlot& s = input_slots[slot];
    ControllerSlot opened = {};
    const bool is_gamepad = input_sdl.SDL_IsGamepad(id);
    if (is_gamepad) {
        opened.gamepad = input_sdl.SDL_OpenGamepad(id);
        // This joystick belongs to the gamepad and lives as long as it does; it serves for raw
        // readings and the log.
        if (opened.gamepad) opened.joystick = input_sdl.SDL_GetGamepadJoystick(opened.gamepad);
    } else {
        opened.joystick = input_sdl.SDL_OpenJoystick(id);
    }
    const char* name = input_sdl.SDL_GetJoystickNameForID(id);
    snprintf(opened.name, sizeof opened.name, "%s", name && name[0] ? name : "Controller");
    char guid[33] = "";
    input_sdl.SDL_GUIDToString(input_sdl.SDL_GetJoystickGUIDForID(id), guid, sizeof guid);
    guid[sizeof guid - 1] = 0;
    const char* path = input_sdl.SDL_GetJoystickPathForID(id);
    // GUID, a bar, then the path: input_assign_slots compares this whole text with the player's
    // setting, or only the part before the bar to find a device of the same kind.
    snprintf(opened.device, sizeof opened.device, "%s|%s", guid, path ? path : "");
    if (!opened.gamepad && !opened.joystick) {
        if (!failure_logged(id)) {
            note_failure(id);
            const char* error = input_sdl.SDL_GetError();
            log_line("controllers: %d is %s, which could not be opened (%s; SDL GUID %s)", slot + 1,
                     opened.name, error ? error : "", guid);
        }
        return;
    }
    opened.id = id;
    opened.prompt_style = opened.gamepad ? prompt_style_of(input_sdl.SDL_GetGamepadType(opened.gamepad)) : 2;
    s = opened;
    if (s.joystick) {
        log_line(
            "controllers: %d is %s (%s; maker %04x, product %04x, %d buttons, %d axes, %d hats; SDL GUID %s)",
            slot + 1, s.name, s.gamepad ? "its layout known" : "by its buttons' numbers",
            input_sdl.SDL_GetJoystickVendorForID(id), input_sdl.SDL_GetJoystickProductForID(id),
            input_sdl.SDL_GetNumJoystickButtons(s.joystick), input_sdl.SDL_GetNumJoystickAxes(s.joystick),
            input_sdl.SDL_GetNumJoystickHats(s.joystick), guid);
        if (s.gamepad) {
            input_mend_mapping(slot, s.joystick);
            // Asked for again after the mending, so the log shows the layout in force.
            char* mapping = input_sdl.SDL_GetGamepadMapping(s.gamepad);
            log_line("controllers: %d's layout: %s", slot + 1, mapping ? mapping : "");
            if (mapping) input_sdl.SDL_free(mapping);
        }
        // Takes the present positions as the starting point; without it, a trigger resting at one
        // end of its axis would be logged as a change at the first scan.
        input_log_controller_events(slot, 0);
    }
}

static void close_slot(int slot) {
    ControllerSlot& s = input_slots[slot];
    // Closing a gamepad also lets go of the joystick obtained from it, so only a device opened as
    // a plain joystick is closed as one.
    if (s.gamepad)
        input_sdl.SDL_CloseGamepad(s.gamepad);
    else if (s.joystick)
        input_sdl.SDL_CloseJoystick(s.joystick);
    s = ControllerSlot{};
}

// Negating -32768 gives 32768, which does not fit in 16 bits and would come back as -32768,
// turning full up into full down. Raising it by one keeps both ends at 32767.
static int16_t raised(int16_t value) {
    return value == -32768 ? -32767 : value;
}

// Translates the device into the shape of an Xbox pad and replaces the whole state at once, so
// nothing held earlier lingers. With a known layout SDL names the controls; otherwise they go by
// button number, hat 0 and axes 0 and 1, and the right stick stays centred.
static void read_slot(ControllerSlot& s) {
    ControllerState st = {};
    if (s.gamepad) {
        static const struct {
            SDL_GamepadButton button;
            uint16_t bit;
        } BUTTONS[] = {
            {SDL_GAMEPAD_BUTTON_SOUTH, PAD_A},          {SDL_GAMEPAD_BUTTON_EAST, PAD_B},
            {SDL_GAMEPAD_BUTTON_WEST, PAD_X},           {SDL_GAMEPAD_BUTTON_NORTH, PAD_Y},
            {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, PAD_LB}, {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, PAD_RB},
            {SDL_GAMEPAD_BUTTON_BACK, PAD_BACK},        {SDL_GAMEPAD_BUTTON_START, PAD_START},
            {SDL_GAMEPAD_BUTTON_LEFT_STICK, PAD_LS},    {SDL_GAMEPAD_BUTTON_RIGHT_STICK, PAD_RS},
            {SDL_GAMEPAD_BUTTON_DPAD_UP, PAD_UP},       {SDL_GAMEPAD_BUTTON_DPAD_DOWN, PAD_DOWN},
            {SDL_GAMEPAD_BUTTON_DPAD_LEFT, PAD_LEFT},   {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, PAD_RIGHT}};
        for (const auto& b : BUTTONS)
            if (input_sdl.SDL_GetGamepadButton(s.gamepad, b.button)) st.buttons |= b.bit;
        auto trigger = [&](SDL_GamepadAxis axis) {
            int v = input_sdl.SDL_GetGamepadAxis(s.gamepad, axis);
            if (v < 0) v = 0;
            // Scales 0..32767 to 0..255, rounding down: 16384 gives 127. Negative values were cut
            // to 0 first, as they would wrap round in eight bits.
            return (uint8_t)(v * 255 / 32767);
        };
        st.left_trigger = trigger(SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
        st.right_trigger = trigger(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
        st.left_x = raised(input_sdl.SDL_GetGamepadAxis(s.gamepad, SDL_GAMEPAD_AXIS_LEFTX));
        // SDL counts down as positive; the state counts up as positive, which is what the
        // PAD_LS_UP test expects.
        st.left_y = (int16_t)-raised(input_sdl.SDL_GetGamepadAxis(s.gamepad, SDL_GAMEPAD_AXIS_LEFTY));
        st.right_x = raised(input_sdl.SDL_GetGamepadAxis(s.gamepad, SDL_GAMEPAD_AXIS_RIGHTX));
        st.right_y = (int16_t)-raised(input_sdl.SDL_GetGamepadAxis(s.gamepad, SDL_GAMEPAD_AXIS_RIGHTY));
    } else if (s.joystick) {
        // Places 6 and 7 are 0 because those buttons are handled below as triggers, either fully
        // pressed or released.
        static const uint16_t BUTTON_BITS[12] = {PAD_A, PAD_B, PAD_X,    PAD_Y,     PAD_LB, PAD_RB,
                                                 0,     0,     PAD_BACK, PAD_START, PAD_LS, PAD_RS};
        int buttons = input_sdl.SDL_GetNumJoystickButtons(s.joystick);
        if (buttons > 12) buttons = 12;
        for (int b = 0; b < buttons; b++) {
            if (!input_sdl.SDL_GetJoystickButton(s.joystick, b)) continue;
            if (b == 6)
                st.left_trigger = 255;
            else if (b == 7)
                st.right_trigger = 255;
            else
                st.buttons |= BUTTON_BITS[b];
        }
        if (input_sdl.SDL_GetNumJoystickHats(s.joystick) > 0) {
            uint8_t hat = input_sdl.SDL_GetJoystickHat(s.joystick, 0);
            if (hat & SDL_HAT_UP) st.buttons |= PAD_UP;
            if (hat & SDL_HAT_DOWN) st.buttons |= PAD_DOWN;
            if (hat & SDL_HAT_LEFT) st.buttons |= PAD_LEFT;
            if (hat & SDL_HAT_RIGHT) st.buttons |= PAD_RIGHT;
        }
        if (input_sdl.SDL_GetNumJoystickAxes(s.joystick) >= 2) {
            st.left_x = raised(input_sdl.SDL_GetJoystickAxis(s.joystick, 0));
            st.left_y = (int16_t)-raised(input_sdl.SDL_GetJoystickAxis(s.joystick, 1));
        }
    }
    s.state = st;
}

// Refreshes SDL's view, frees the slots of unplugged devices, places new ones, then reads every
// slot in use. A device keeps its slot while it stays listed; others do not move up when one
// leaves. Devices beyond the last slot wait until one is free.
void input_scan_controllers(void) {
    if (!input_lock_controllers()) return;
    static int64_t last_scan;
    const int64_t started = input_system_counter();
    // The poll thread reads both players in one turn, so the second reading usually reuses the
    // scan of the first. last_scan is guarded by the controller lock, and 0 means no scan yet.
    if (last_scan && system_ms(started - last_scan) < 1.0) {
        input_unlock_controllers();
        return;
    }
    last_scan = started;
    input_sdl.SDL_UpdateJoysticks();
    const double took = system_ms(input_system_counter() - started);
    if (took > 1.0 && slow_scan_lines < 300) {
        slow_scan_lines++;
        log_line("controllers: SDL looked at them in %.1f ms", took);
    }
    int count = 0;
    SDL_JoystickID* ids = input_sdl.SDL_GetJoysticks(&count);
    // Without a list nothing is known about what is plugged in, so the slots are kept instead of
    // all being closed.
    if (ids) {
        if (count < 0) count = 0;
        // Unplugged devices go first, so a slot freed here can take a new device in the same scan.
        for (int slot = 0; slot < INPUT_SLOTS; slot++) {
            if (!input_slots[slot].id) continue;
            bool listed = false;
            for (int i = 0; i < count && !listed; i++)
                listed = ids[i] == input_slots[slot].id;
            if (!listed) {
                log_line("controllers: %d (%s) unplugged", slot + 1, input_slots[slot].name);
                close_slot(slot);
            }
        }
        for (int i = 0; i < count; i++) {
            if (!ids[i]) continue;
            bool placed = false;
            for (int slot = 0; slot < INPUT_SLOTS && !placed; slot++)
                placed = input_slots[slot].id == ids[i];
            if (placed) continue;
            for (int slot = 0; slot < INPUT_SLOTS; slot++)
                if (!input_slots[slot].id) {
                    input_open_controller(slot, ids[i]);
                    break;
                }
        }
        input_sdl.SDL_free(ids);
    }
    for (int slot = 0; slot < INPUT_SLOTS; slot++) {
        if (!input_slots[slot].id) continue;
        // Read before logging, because each logged change also prints the state translated here.
        read_slot(input_slots[slot]);
        input_log_controller_events(slot, 1);
    }
    input_unlock_controllers();
}

// ---- giving slots to players ----

void input_assign_slots(const char* const devices[INPUT_SLOTS], const char* const wanted[INPUT_PLAYERS],
                        const int has_pad_binding[INPUT_PLAYERS], int out[INPUT_PLAYERS]) {
    bool taken[INPUT_SLOTS] = {};
    auto usable = [&](int slot) { return !taken[slot] && devices[slot] && devices[slot][0]; };
    auto give = [&](int player, int slot) {
        out[player] = slot;
        taken[slot] = true;
    };
    out[0] = out[1] = -1;
    for (int p = 0; p < INPUT_PLAYERS; p++) {
        if (!wanted[p] || !wanted[p][0]) continue;
        for (int slot = 0; slot < INPUT_SLOTS; slot++)
            if (usable(slot) && !strcmp(devices[slot], wanted[p])) {
                give(p, slot);
                break;
            }
    }
    for (int p = 0; p < INPUT_PLAYERS; p++) {
        if (out[p] >= 0 || !wanted[p] || !wanted[p][0]) continue;
        const char* bar = strchr(wanted[p], '|');
        size_t kind = bar ? (size_t)(bar - wanted[p]) : strlen(wanted[p]);
        for (int slot = 0; slot < INPUT_SLOTS; slot++)
            if (usable(slot) && !strncmp(devices[slot], wanted[p], kind) &&
                (devices[slot][kind] == '|' || devices[slot][kind] == 0)) {
                give(p, slot);
                break;
            }
    }
    for (int p = 0; p < INPUT_PLAYERS; p++) {
        if (out[p] >= 0 || !has_pad_binding[p]) continue;
        for (int slot = 0; slot < INPUT_SLOTS; slot++)
            if (usable(slot)) {
                give(p, slot);
                break;
            }
    }
}

// Called at each reading, so a changed setting or a plugged or unplugged device takes effect at
// the next one.
void input_assign_controllers(void) {
    if (!input_lock_controllers()) return;
    const char* devices[INPUT_SLOTS];
    // An empty slot is passed as null, which input_assign_slots treats as not usable.
    for (int slot = 0; slot < INPUT_SLOTS; slot++)
        devices[slot] = input_slots[slot].id ? input_slots[slot].device : nullptr;
    const char* wanted[INPUT_PLAYERS] = {port_settings.device[0], port_settings.device[1]};
    int has_pad[INPUT_PLAYERS] = {};
    for (int p = 0; p < INPUT_PLAYERS; p++)
        for (int a = 0; a < CFG_ACTIONS; a++)
            if (cfg_read_int(&port_settings.pads[p][a])) has_pad[p] = 1;
    input_assign_slots(devices, wanted, has_pad, input_assigned);
    input_unlock_controllers();
}

int input_controller_state(int slot, ControllerState* out) {
    *out = ControllerState{};
    // out was cleared first, so on any 0 the caller holds a pad with nothing pressed.
    if (slot < 0 || slot >= INPUT_SLOTS || !input_lock_controllers()) return 0;
    int present = input_slots[slot].id != 0;
    if (present) *out = input_slots[slot].state;
    input_unlock_controllers();
    return present;
}

// ---- the word of a player ----

int input_pad_held(const ControllerState* state, int32_t code, int player) {
    if (!valid_player(player)) return 0;
    const int32_t* dz = port_settings.deadzones[player];
    // A dead zone of 50 gives a limit of 16383, so 16384 counts as held; 100 or more switches the
    // stick off.
    auto stick = [](int32_t deadzone, int value) { return deadzone < 100 && value > deadzone * 32767 / 100; };
    switch (code) {
    case PAD_LT:
        // A dead zone of 30 gives 76, so a trigger counts from 77; at 100 the limit is 255, which
        // no trigger value exceeds.
        return cfg_read_int(&dz[0]) * 255 / 100 < state->left_trigger;
    case PAD_RT:
        return cfg_read_int(&dz[1]) * 255 / 100 < state->right_trigger;
    case PAD_LS_UP:
        return stick(cfg_read_int(&dz[2]), state->left_y);
    case PAD_LS_DOWN:
        return stick(cfg_read_int(&dz[2]), -state->left_y);
    case PAD_LS_LEFT:
        return stick(cfg_read_int(&dz[2]), -state->left_x);
    case PAD_LS_RIGHT:
        return stick(cfg_read_int(&dz[2]), state->left_x);
    default:
        return (code & state->buttons) != 0;
    }
}

// Opposites remove each other in pairs, so neither wins: left, right and up together leave only
// up.
uint32_t input_cancel_opposites(uint32_t word) {
    if ((word & (INPUT_LEFT | INPUT_RIGHT)) == (INPUT_LEFT | INPUT_RIGHT))
        word &= ~(uint32_t)(INPUT_LEFT | INPUT_RIGHT);
    if ((word & (INPUT_UP | INPUT_DOWN)) == (INPUT_UP | INPUT_DOWN))
        word &= ~(uint32_t)(INPUT_UP | INPUT_DOWN);
    return word;
}

uint32_t input_controller_part(int player, const ControllerState* state) {
    if (!valid_player(player)) return 0;
    uint32_t part = 0;
    for (int a = 0; a < CFG_ACTIONS; a++) {
        int32_t code = cfg_read_int(&port_settings.pads[player][a]);
        if (code && input_pad_held(state, code, player)) part |= ACTION_BITS[a];
    }
    const int32_t deadzone = cfg_read_int(&port_settings.deadzones[player][3]);
    // 32768 is above every stick value, so a dead zone of 100 or more silences the right stick.
    // That stick has no bindings; its four directions have fixed bits.
    const int threshold = deadzone > 99 ? 32768 : deadzone * 32767 / 100;
    if (state->right_y > threshold) part |= INPUT_RS_UP;
    if (-state->right_y > threshold) part |= INPUT_RS_DOWN;
    if (-state->right_x > threshold) part |= INPUT_RS_LEFT;
    if (state->right_x > threshold) part |= INPUT_RS_RIGHT;
    return part;
}

int input_player_controller(int player, ControllerState* out) {
    *out = ControllerState{};
    if (!valid_player(player) || input_load_sdl() != INPUT_SDL_RUNNING) return 0;
    input_scan_controllers();
    input_assign_controllers();
    // Held across both steps, so the slot number and its state belong to the same assignment;
    // input_controller_state locks again inside, which the recursive lock allows. Its result needs
    // no check because SDL was found running above, and that state is final.
    input_lock_controllers();
    const int slot = input_assigned[player];
    const int present = slot >= 0 && input_controller_state(slot, out);
    input_unlock_controllers();
    return present;
}

// Makes one player's word from a fresh reading. The poll thread and input_read_frame both call it
// under input_lock, which also keeps the previous words used to detect presses consistent between
// the two.
uint32_t input_read_player(int player) {
    if (!valid_player(player)) return 0;
    ControllerState pad;
    const bool has_pad = input_player_controller(player, &pad) != 0;
    uint32_t keyboard = 0;
    if (!__atomic_load_n(&keyboard_ignored, __ATOMIC_RELAXED)) {
        const int32_t chat = cfg_read_int(&port_settings.chat_key);
        for (int a = 0; a < CFG_ACTIONS; a++) {
            int32_t key = cfg_read_int(&port_settings.keys[player][a]);
            // A key that also opens the chat is left out, so that it does not trigger an action as
            // well.
            if (key && key != chat && input_key_held(key)) keyboard |= ACTION_BITS[a];
        }
    }
    uint32_t controller = has_pad ? input_controller_part(player, &pad) : 0;
    uint32_t pad_actions =
        controller & ~(uint32_t)(INPUT_RS_UP | INPUT_RS_DOWN | INPUT_RS_LEFT | INPUT_RS_RIGHT);
    // Only bits that were clear in the last word count as presses: 0x11 after 0x10 is a press of
    // 0x01, while 0x10 after 0x11 is none. When both sources press in the same reading the
    // keyboard wins.
    if (keyboard & ~previous_keyboard[player])
        __atomic_store_n(&input_last_press_pad, 0, __ATOMIC_RELAXED);
    else if (pad_actions & ~previous_controller[player])
        __atomic_store_n(&input_last_press_pad, 1, __ATOMIC_RELAXED);
    previous_keyboard[player] = keyboard;
    previous_controller[player] = pad_actions;
    uint32_t word = pad_actions;
    int hold = __atomic_load_n(&keyboard_hold_back, __ATOMIC_RELAXED);
    if (hold == 2 && keyboard == 0) {
        int expected = 2;
        // Clears the hold only if it is still 2, so a value set by another thread since the load
        // is not overwritten.
        __atomic_compare_exchange_n(&keyboard_hold_back, &expected, 0, false, __ATOMIC_RELAXED,
                                    __ATOMIC_RELAXED);
        hold = 0;
    }
    if (hold == 0) word |= keyboard;
    if (has_pad) word |= controller & (INPUT_RS_UP | INPUT_RS_DOWN | INPUT_RS_LEFT | INPUT_RS_RIGHT);
    // Done after merging, so left on the keyboard and right on the controller cancel too.
    return input_cancel_opposites(word);
}

// ---- the rings and the poll thread ----

void input_ring_push(int player, uint32_t word, int64_t time) {
    if (!valid_player(player)) return;
    InputRing& r = input_rings[player];
    if (r.count > 0 && r.entries[(r.head + INPUT_RING - 1) % INPUT_RING].word == word) {
        r.last_poll = time;
        return;
    }
    r.entries[r.head] = InputRingEntry{time, word};
    r.head = (r.head + 1) % INPUT_RING;
    if (r.count < INPUT_RING) r.count++; // at 512 the oldest was just written over
    r.last_poll = time;
}

void input_set_controls_wanted(int wanted) {
    __atomic_store_n(&controls_wanted, wanted ? 1 : 0, __ATOMIC_RELAXED);
}
void input_set_keyboard_ignored(int ignored) {
    __atomic_store_n(&keyboard_ignored, ignored ? 1 : 0, __ATOMIC_RELAXED);
}
void input_set_keyboard_hold_back(int state) {
    __atomic_store_n(&keyboard_hold_back, state, __ATOMIC_RELAXED);
}
int input_keyboard_hold_back(void) {
    return __atomic_load_n(&keyboard_hold_back, __ATOMIC_RELAXED);
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

static DWORD WINAPI input_poll_thread(void*) {
    HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer) {
        LARGE_INTEGER due;
        due.QuadPart = -10000; // 1 ms ahead, then every 1 ms
        if (!SetWaitableTimer(timer, &due, 1, nullptr, nullptr, FALSE)) {
            CloseHandle(timer);
            timer = nullptr;
        }
    }
    // seen_wanted is needed because last_wanted starts at 0, which could otherwise look recent
    // while the clock is still low.
    bool seen_wanted = false, emptied = true;
    int64_t last_wanted = 0;
    for (;;) {
        const int64_t now = app_counter();
        if (__atomic_load_n(&controls_wanted, __ATOMIC_RELAXED)) {
            last_wanted = now;
            seen_wanted = true;
        }
        // Polling goes on for 100 ms after the controls were last wanted, so a short gap does not
        // throw away the history.
        if (seen_wanted && clock_ms(now - last_wanted) <= 100.0) {
            emptied = false;
            EnterCriticalSection(&input_lock);
            for (int p = 0; p < INPUT_PLAYERS; p++) {
                uint32_t word = input_read_player(p);
                input_ring_push(p, word, app_counter());
            }
            LeaveCriticalSection(&input_lock);
            if (timer)
                WaitForSingleObject(timer, 20);
            else
                Sleep(1);
        } else {
            // Emptied once per pause. Old entries would otherwise seem to cover a time in which
            // nobody looked. last_read is kept, so a player's moments still cannot run backwards.
            if (!emptied) {
                EnterCriticalSection(&input_lock);
                for (InputRing& r : input_rings) {
                    r.head = r.count = 0;
                    r.last_poll = 0;
                }
                LeaveCriticalSection(&input_lock);
                emptied = true;
            }
            Sleep(10);
        }
    }
    return 0;
}

// The first caller creates the lock and the thread; others wait for state 2, since entering
// input_lock before it is created would be invalid.
static void start_poll_thread(void) {
    int32_t expected = 0;
    if (__atomic_compare_exchange_n(&poll_started, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        InitializeCriticalSection(&input_lock);
        HANDLE thread = CreateThread(nullptr, 0, input_poll_thread, nullptr, 0, nullptr);
        // Closing the handle does not end the thread, which runs until the program does.
        if (thread) CloseHandle(thread);
        __atomic_store_n(&poll_started, 2, __ATOMIC_RELEASE);
        return;
    }
    while (__atomic_load_n(&poll_started, __ATOMIC_ACQUIRE) == 1)
        SwitchToThread();
}

// moment is in app_counter units, and 0 means now. The answer is the word held at that moment if
// the ring reaches back to it, otherwise the word just read. Each call also adds its own reading
// to the ring.
uint32_t input_read_frame(int player, int64_t moment) {
    if (!valid_player(player)) return 0;
    input_load_sdl();
    start_poll_thread();
    const int64_t began = input_system_counter();
    EnterCriticalSection(&input_lock);
    const uint32_t word_now = input_read_player(player);
    const int64_t now = app_counter();
    input_ring_push(player, word_now, now);
    InputRing& r = input_rings[player];
    uint32_t result = word_now;
    if (moment == 0) moment = now;
    // A moment before the last one answered is moved up to it, so a player's input is never
    // answered from further back than before.
    if (moment < r.last_read) moment = r.last_read;
    const double late_ms = clock_ms(now - moment);
    // The oldest entry lies count places behind head: head 3 with count 3 gives entry 0, and a
    // full ring gives head itself.
    const InputRingEntry& oldest = r.entries[(r.head + INPUT_RING - r.count) % INPUT_RING];
    if (late_ms >= 1.0 && r.count > 0 && oldest.time <= moment && r.last_poll >= moment) {
        // Goes from newest to oldest and stops at the first entry not after the moment. With
        // entries at 100 and 105, moment 103 gets the word noted at 100. The test on the oldest
        // entry above guarantees a find.
        for (int i = 1; i <= r.count; i++) {
            const InputRingEntry& e = r.entries[(r.head + INPUT_RING - i) % INPUT_RING];
            if (e.time <= moment) {
                result = e.word;
                break;
            }
        }
        // Counts every late read answered from the ring, also when the old word equals the present
        // one; the log line below needs a difference and at least 4 ms.
        late_frames++;
        if (late_ms > latest_late_ms) latest_late_ms = late_ms;
        if (result != word_now && late_ms >= 4.0 && held_then_lines < 200) {
            held_then_lines++;
            log_line("controls: player %d read %.1f ms past the frame's moment: given what was held then "
                     "(%08x, now "
                     "%08x)",
                     player + 1, late_ms, result, word_now);
        }
        r.last_read = moment;
    } else {
        if (late_ms >= 4.0 && not_covered_lines < 100) {
            not_covered_lines++;
            log_line("controls: player %d read %.1f ms past the frame's moment, not covered: %d noted, the "
                     "first %.1f "
                     "ms before the moment, the last look %.1f ms after it",
                     player + 1, late_ms, r.count, r.count ? clock_ms(moment - oldest.time) : 0.0,
                     clock_ms(r.last_poll - moment));
        }
        // The present word was given, so later moments may not reach back before now.
        r.last_read = now;
    }
    LeaveCriticalSection(&input_lock);
    // Measured after leaving the lock, so it includes any wait for the poll thread to let go of
    // it.
    const double took = system_ms(input_system_counter() - began);
    if (took > 1.0 && slow_read_lines < 300) {
        slow_read_lines++;
        log_line("controls: player %d read in %.1f ms", player + 1, took);
    }
    return result;
}

void input_report_late(void) {
    // Before state 2 no frame has been read, so there is nothing to report.
    if (__atomic_load_n(&poll_started, __ATOMIC_ACQUIRE) != 2) return;
    log_line("controls: %u late frames given what was held at their moment (the latest %.1f ms past it)",
             late_frames, latest_late_ms);
}
