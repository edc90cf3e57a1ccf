// The SDL3.dll stand-in for the controls' tests: devices live in a fixed table that the test
// scripts; handles point into that table, so they stay valid after an unplug.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "shell/sdl3.h"
#include "shell/tests/sdl3_standin/sdl3_standin.h"

// C linkage keeps the exported names undecorated, so a caller that looks a function up by its
// plain name finds it.
#define EXPORT extern "C" __declspec(dllexport)

enum { DEVICES = 16, GAMEPAD_BUTTONS = 15, GAMEPAD_AXES = 6 };

// One slot of the table: d is the test's description, copied in, and the rest is what the test
// changes while it runs. A slot with an id but not plugged held a device that has been unplugged.
struct Device {
    StandinDevice d;
    int plugged;
    int open_calls;
    uint8_t buttons[32];
    int16_t axes[8];
    uint8_t hats[4];
    uint8_t pad_buttons[GAMEPAD_BUTTONS];
    int16_t pad_axes[GAMEPAD_AXES];
    // Two separate bytes, so that a device's gamepad and joystick handles differ. Only their
    // addresses matter; the values are never read.
    char gamepad_handle; // the addresses of these two are the handles given out
    char joystick_handle;
};

struct Hint {
    char name[64];
    char value[16];
};

static CRITICAL_SECTION lock;
static INIT_ONCE lock_once = INIT_ONCE_STATIC_INIT;
static Device devices[DEVICES];
static char init_error[128];
static char last_error[128];
static int mapping_adds;
static char last_mapping[2100];
static Hint hints[8];

// Mappings added at run time, by the GUID text they begin with: they apply to every device
// of that GUID, also one plugged later.
struct AddedMapping {
    // 32 hex digits and the terminator.
    char guid[33];
    char text[2100];
};
static AddedMapping added[8];

// Returning TRUE marks the initialization done, so it runs once even when several threads make the
// first call together.
static BOOL CALLBACK make_lock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&lock);
    return TRUE;
}

// Holds the lock for the enclosing scope, so early returns release it too. The first one made also
// creates the critical section, so no export has to be called before the others.
struct Locked {
    Locked() {
        InitOnceExecuteOnce(&lock_once, make_lock, nullptr, nullptr);
        EnterCriticalSection(&lock);
    }
    ~Locked() { LeaveCriticalSection(&lock); }
};

// Finds plugged devices only, so an id stops resolving at the unplug.
static Device* by_id(SDL_JoystickID id) {
    for (Device& d : devices)
        if (d.plugged && d.d.id == id) return &d;
    return nullptr;
}

// Compares addresses without reading through the handle, so null or an unknown pointer just finds
// nothing. An unplugged device is still found: the functions that read input must check plugged
// themselves.
static Device* by_gamepad(SDL_Gamepad* g) {
    for (Device& d : devices)
        if ((void*)&d.gamepad_handle == (void*)g) return &d;
    return nullptr;
}

static Device* by_joystick(SDL_Joystick* j) {
    for (Device& d : devices)
        if ((void*)&d.joystick_handle == (void*)j) return &d;
    return nullptr;
}

static void guid_text(const uint8_t* guid, char* out, int capacity) {
    char text[33];
    // Each step writes two digits and a terminator that the next step overwrites: bytes 03 and 1a
    // give "031a". The last terminator lands at index 32.
    for (int i = 0; i < 16; i++)
        snprintf(text + 2 * i, 3, "%02x", guid[i]);
    snprintf(out, (size_t)capacity, "%s", text);
}

// ---- the control exports ----

EXPORT void standin_reset(void) {
    Locked l;
    // Clears the devices in place, so a handle from before the reset still matches its slot but
    // finds nothing plugged there.
    memset(devices, 0, sizeof devices);
    init_error[0] = 0;
    mapping_adds = 0;
    last_mapping[0] = 0;
    memset(hints, 0, sizeof hints);
    memset(added, 0, sizeof added);
}

EXPORT void standin_set_init_error(const char* error) {
    Locked l;
    snprintf(init_error, sizeof init_error, "%s", error ? error : "");
}

EXPORT int standin_plug(const StandinDevice* device) {
    Locked l;
    // Slots that never held a device are taken first, so an unplugged device keeps its slot, its
    // handles and its count of opens for as long as possible.
    for (Device& d : devices)
        if (!d.plugged && !d.d.id) {
            d = Device{};
            d.d = *device;
            d.plugged = 1;
            return 1;
        }
    // No unused slot is left: an unplugged device's slot is taken over, and the handles it gave
    // out now reach the new device. With all 16 plugged the answer is 0.
    for (Device& d : devices)
        if (!d.plugged) {
            d = Device{};
            d.d = *device;
            d.plugged = 1;
            return 1;
        }
    return 0;
}

EXPORT void standin_unplug(uint32_t id) {
    Locked l;
    // Only the flag changes. The handles still match, but input reads as released or centred, and
    // the setters ignore this id from now on.
    if (Device* d = by_id(id)) d->plugged = 0;
}

EXPORT void standin_set_button(uint32_t id, int button, int down) {
    Locked l;
    if (Device* d = by_id(id); d && button >= 0 && button < 32) d->buttons[button] = down ? 1 : 0;
}

EXPORT void standin_set_axis(uint32_t id, int axis, int value) {
    Locked l;
    // The value must fit a signed 16-bit integer, -32768 to 32767; an axis outside the table is
    // ignored.
    if (Device* d = by_id(id); d && axis >= 0 && axis < 8) d->axes[axis] = (int16_t)value;
}

EXPORT void standin_set_hat(uint32_t id, int hat, int value) {
    Locked l;
    if (Device* d = by_id(id); d && hat >= 0 && hat < 4) d->hats[hat] = (uint8_t)value;
}

EXPORT void standin_set_gamepad_button(uint32_t id, int button, int down) {
    Locked l;
    // The gamepad's buttons are kept apart from the joystick's: setting one here does not press a
    // raw button, so a test that needs both sets both.
    if (Device* d = by_id(id); d && (int)button >= 0 && (int)button < (int)GAMEPAD_BUTTONS)
        d->pad_buttons[button] = down ? 1 : 0;
}

EXPORT void standin_set_gamepad_axis(uint32_t id, int axis, int value) {
    Locked l;
    if (Device* d = by_id(id); d && axis >= 0 && axis < GAMEPAD_AXES) d->pad_axes[axis] = (int16_t)value;
}

EXPORT int standin_mapping_adds(void) {
    Locked l;
    return mapping_adds;
}

EXPORT void standin_last_added_mapping(char* out, int capacity) {
    Locked l;
    snprintf(out, (size_t)capacity, "%s", last_mapping);
}

EXPORT int standin_open_calls(uint32_t id) {
    Locked l;
    // Searches unplugged slots too, unlike by_id, so the count can still be asked after the
    // unplug.
    for (Device& d : devices)
        if (d.d.id == id) return d.open_calls;
    return 0;
}

EXPORT int standin_hint_set(const char* name, const char* value) {
    Locked l;
    for (const Hint& h : hints)
        if (!strcmp(h.name, name)) return !strcmp(h.value, value);
    return 0;
}

// ---- SDL3's functions ----

EXPORT bool SDL_SetHint(const char* name, const char* value) {
    Locked l;
    // Slots fill in order and only the reset empties them, so the first empty one proves that the
    // name is not stored further on. A ninth different name is refused.
    for (Hint& h : hints)
        if (!h.name[0] || !strcmp(h.name, name)) {
            snprintf(h.name, sizeof h.name, "%s", name);
            snprintf(h.value, sizeof h.value, "%s", value);
            return true;
        }
    return false;
}

EXPORT bool SDL_Init(uint32_t) {
    Locked l;
    // An empty text, as after a reset, lets the initialization succeed.
    if (init_error[0]) {
        snprintf(last_error, sizeof last_error, "%s", init_error);
        return false;
    }
    return true;
}

EXPORT int SDL_GetVersion(void) {
    // SDL packs its version as major * 1000000 + minor * 1000 + micro: this is 3002010, for
    // 3.2.10.
    return 3 * 1000000 + 2 * 1000 + 10;
}

EXPORT const char* SDL_GetError(void) {
    return last_error;
}

struct MemoryStream {
    const char* bytes;
    size_t size;
};

EXPORT SDL_IOStream* SDL_IOFromConstMem(const void* memory, size_t size) {
    auto* s = (MemoryStream*)malloc(sizeof(MemoryStream));
    if (!s) return nullptr;
    // The bytes are borrowed, not copied: the caller's memory must outlive the stream.
    s->bytes = (const char*)memory;
    s->size = size;
    return (SDL_IOStream*)s;
}

// Counts the lines that look like mappings (not empty, not comments).
EXPORT int SDL_AddGamepadMappingsFromIO(SDL_IOStream* source, bool close_source) {
    auto* s = (MemoryStream*)source;
    int count = 0;
    size_t i = 0;
    while (i < s->size) {
        size_t start = i;
        while (i < s->size && s->bytes[i] != '\n')
            i++;
        // A blank line with a Windows ending starts with '\r' and is skipped as well:
        // "#a\n\r\nb,c\n" counts 1. The lines are only counted, not stored, so they never change
        // what SDL_GetGamepadMapping answers.
        if (i > start && s->bytes[start] != '#' && s->bytes[start] != '\r') count++;
        i++;
    }
    if (close_source) free(s);
    return count;
}

EXPORT int SDL_AddGamepadMapping(const char* mapping) {
    Locked l;
    // Counted and remembered before the checks, so refused mappings and updates show in the test's
    // count too.
    mapping_adds++;
    snprintf(last_mapping, sizeof last_mapping, "%s", mapping);
    const char* comma = strchr(mapping, ',');
    // The text must begin with a GUID of exactly 32 characters before its first comma.
    if (!comma || comma - mapping != 32) return -1;
    for (AddedMapping& a : added)
        if (!a.guid[0] || !strncmp(a.guid, mapping, 32)) {
            // Must be read before the GUID is written below, or a new mapping would be answered as
            // an update (0) and not as an addition (1).
            bool updated = a.guid[0] != 0;
            snprintf(a.guid, sizeof a.guid, "%.32s", mapping);
            snprintf(a.text, sizeof a.text, "%s", mapping);
            return updated ? 0 : 1;
        }
    return -1;
}

EXPORT char* SDL_GetGamepadMapping(SDL_Gamepad* gamepad) {
    Locked l;
    Device* d = by_gamepad(gamepad);
    if (!d) return nullptr;
    char guid[33];
    guid_text(d->d.guid, guid, sizeof guid);
    // A mapping added at run time wins over the device's own. The match is exact and guid_text
    // writes lower-case digits, so an added GUID in upper case is not found. Either answer is a
    // heap copy that the caller releases with SDL_free.
    for (const AddedMapping& a : added)
        if (a.guid[0] && !strcmp(a.guid, guid)) return _strdup(a.text);
    return _strdup(d->d.mapping);
}

EXPORT void SDL_free(void* memory) {
    // Releases the copies and lists made here with the same C runtime that allocated them.
    free(memory);
}

// Nothing to pump: what the test sets is seen by the next read.
EXPORT void SDL_UpdateJoysticks(void) {}

EXPORT SDL_JoystickID* SDL_GetJoysticks(int* count) {
    Locked l;
    // One entry more than the table holds, zeroed, so the list ends with a 0 id even with all 16
    // devices plugged.
    auto* ids = (SDL_JoystickID*)calloc(DEVICES + 1, sizeof(SDL_JoystickID));
    int n = 0;
    for (Device& d : devices)
        if (d.plugged) ids[n++] = d.d.id;
    if (count) *count = n;
    return ids;
}

EXPORT const char* SDL_GetJoystickNameForID(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    // A device described with an empty name answers null, as one without a name.
    return d && d->d.name[0] ? d->d.name : nullptr;
}

EXPORT const char* SDL_GetJoystickPathForID(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    return d ? d->d.path : nullptr;
}

EXPORT SDL_GUID SDL_GetJoystickGUIDForID(SDL_JoystickID id) {
    Locked l;
    SDL_GUID guid = {};
    if (Device* d = by_id(id)) memcpy(guid.data, d->d.guid, 16);
    return guid;
}

EXPORT void SDL_GUIDToString(SDL_GUID guid, char* text, int capacity) {
    guid_text(guid.data, text, capacity);
}

EXPORT uint16_t SDL_GetJoystickVendorForID(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    return d ? d->d.vendor : 0;
}

EXPORT uint16_t SDL_GetJoystickProductForID(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    return d ? d->d.product : 0;
}

EXPORT bool SDL_IsGamepad(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    return d && d->d.gamepad;
}

EXPORT SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    if (!d) return nullptr;
    // Counted before the checks, so failed attempts count too; SDL_OpenJoystick raises the same
    // counter.
    d->open_calls++;
    if (d->d.fail_open || !d->d.gamepad) {
        snprintf(last_error, sizeof last_error, "the device is busy");
        return nullptr;
    }
    // Opening the device again gives the same handle.
    return (SDL_Gamepad*)(void*)&d->gamepad_handle;
}

EXPORT SDL_Joystick* SDL_OpenJoystick(SDL_JoystickID id) {
    Locked l;
    Device* d = by_id(id);
    if (!d) return nullptr;
    d->open_calls++;
    if (d->d.fail_open) {
        snprintf(last_error, sizeof last_error, "the device is busy");
        return nullptr;
    }
    return (SDL_Joystick*)(void*)&d->joystick_handle;
}

EXPORT SDL_GamepadType SDL_GetGamepadType(SDL_Gamepad* gamepad) {
    Locked l;
    Device* d = by_gamepad(gamepad);
    return d ? (SDL_GamepadType)d->d.type : SDL_GAMEPAD_TYPE_UNKNOWN;
}

EXPORT SDL_Joystick* SDL_GetGamepadJoystick(SDL_Gamepad* gamepad) {
    Locked l;
    Device* d = by_gamepad(gamepad);
    // The same handle that SDL_OpenJoystick gives, but without counting as an open.
    return d ? (SDL_Joystick*)(void*)&d->joystick_handle : nullptr;
}

EXPORT int SDL_GetNumJoystickAxes(SDL_Joystick* joystick) {
    Locked l;
    Device* d = by_joystick(joystick);
    // The described count, still answered after an unplug; -1 means an unknown handle. It does not
    // limit the reads below, which check only the table's sizes.
    return d ? d->d.axes : -1;
}

EXPORT int SDL_GetNumJoystickHats(SDL_Joystick* joystick) {
    Locked l;
    Device* d = by_joystick(joystick);
    return d ? d->d.hats : -1;
}

EXPORT int SDL_GetNumJoystickButtons(SDL_Joystick* joystick) {
    Locked l;
    Device* d = by_joystick(joystick);
    return d ? d->d.buttons : -1;
}

EXPORT bool SDL_GetGamepadButton(SDL_Gamepad* gamepad, SDL_GamepadButton button) {
    Locked l;
    Device* d = by_gamepad(gamepad);
    // An unplugged device's buttons read as released, whatever was last set.
    return d && d->plugged && (int)button >= 0 && (int)button < (int)GAMEPAD_BUTTONS &&
           d->pad_buttons[button];
}

EXPORT int16_t SDL_GetGamepadAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis) {
    Locked l;
    Device* d = by_gamepad(gamepad);
    return d && d->plugged && (int)axis >= 0 && (int)axis < (int)GAMEPAD_AXES ? d->pad_axes[axis] : 0;
}

EXPORT bool SDL_GetJoystickButton(SDL_Joystick* joystick, int button) {
    Locked l;
    Device* d = by_joystick(joystick);
    return d && d->plugged && button >= 0 && button < 32 && d->buttons[button];
}

EXPORT uint8_t SDL_GetJoystickHat(SDL_Joystick* joystick, int hat) {
    Locked l;
    Device* d = by_joystick(joystick);
    // 0 is SDL's centred hat, so an unplugged device or a hat outside the table holds no
    // direction.
    return d && d->plugged && hat >= 0 && hat < 4 ? d->hats[hat] : 0;
}

EXPORT int16_t SDL_GetJoystickAxis(SDL_Joystick* joystick, int axis) {
    Locked l;
    Device* d = by_joystick(joystick);
    return d && d->plugged && axis >= 0 && axis < 8 ? d->axes[axis] : 0;
}

// Closing leaves the slot alone: the handle still works, and standin_open_calls counts opens made,
// not handles still open.
EXPORT void SDL_CloseGamepad(SDL_Gamepad*) {}
EXPORT void SDL_CloseJoystick(SDL_Joystick*) {}
