#pragma once
// The test-only stand-in for SDL3.dll: it exports the SDL3 functions the controls call and
// plays devices that a test scripts through the standin_* exports (fetched with
// GetProcAddress from the loaded DLL). Never shipped.
#include <stdint.h>

struct StandinDevice {
    uint32_t id;   // SDL joystick id, not 0
    int gamepad;   // SDL knows it as a gamepad
    int type;      // its gamepad type
    char name[64]; // empty: SDL gives no name
    char path[64];
    uint8_t guid[16];
    uint16_t vendor;
    uint16_t product;
    int buttons, axes, hats; // the joystick's raw elements
    char mapping[512];       // a gamepad's mapping text
    int fail_open;           // opening fails
};

// The control exports, by name.
#define STANDIN_CONTROLS(X)                                                                                  \
    X(void, standin_reset, (void))                                                                           \
    X(void, standin_set_init_error, (const char* error))                                                     \
    X(int, standin_plug, (const StandinDevice* device))                                                      \
    X(void, standin_unplug, (uint32_t id))                                                                   \
    X(void, standin_set_button, (uint32_t id, int button, int down))                                         \
    X(void, standin_set_axis, (uint32_t id, int axis, int value))                                            \
    X(void, standin_set_hat, (uint32_t id, int hat, int value))                                              \
    X(void, standin_set_gamepad_button, (uint32_t id, int button, int down))                                 \
    X(void, standin_set_gamepad_axis, (uint32_t id, int axis, int value))                                    \
    X(int, standin_mapping_adds, (void))                                                                     \
    X(void, standin_last_added_mapping, (char* out, int capacity))                                           \
    X(int, standin_open_calls, (uint32_t id))                                                                \
    X(int, standin_hint_set, (const char* name, const char* value))
