/*
 * Mirrors a slice of SDL3's C interface that is called through pointers fetched at run time. The
 * enum values, struct layout and parameter lists must match the DLL's binary interface, since no
 * import library checks them when the program is built. One list, SDL3_FUNCTIONS, describes each
 * function once, and Sdl3Api expands it into a typed pointer per entry, so a new entry brings its
 * member with it. Calls go through a filled Sdl3Api, so loading has to come before the first of
 * them.
 */
#pragma once
// The part of SDL3 the controls use, declared for this program: SDL3.dll is loaded by name at
// run time and each function is fetched by name into Sdl3Api. Only the types, numbers and
// functions the controls need are here.
#include <stddef.h>
#include <stdint.h>

// A device that is unplugged and comes back gets a new id, so an id can't recognise a device
// across reconnections.
typedef uint32_t SDL_JoystickID; // 0 is never a valid id
// Left incomplete, since only the library creates these and looks inside them. A joystick got with
// SDL_GetGamepadJoystick belongs to its gamepad and goes with it; one from SDL_OpenJoystick needs
// its own SDL_CloseJoystick.
struct SDL_Gamepad;
struct SDL_Joystick;
struct SDL_IOStream;

// Travels by value through SDL_GetJoystickGUIDForID and SDL_GUIDToString, so its 16 bytes are part
// of the call's layout. Its text is 32 hex digits and a closing zero, which needs a capacity of
// 33.
struct SDL_GUID {
    uint8_t data[16];
};

// SDL3 starts its joystick subsystem along with this one, so the joystick functions need no flag
// of their own.
enum : uint32_t { SDL_INIT_GAMEPAD = 0x2000 };

// The face buttons are named by position, not label: SOUTH is A on an Xbox pad and the cross on a
// PlayStation pad.
enum SDL_GamepadButton : int {
    SDL_GAMEPAD_BUTTON_SOUTH = 0,
    SDL_GAMEPAD_BUTTON_EAST = 1,
    SDL_GAMEPAD_BUTTON_WEST = 2,
    SDL_GAMEPAD_BUTTON_NORTH = 3,
    SDL_GAMEPAD_BUTTON_BACK = 4,
    SDL_GAMEPAD_BUTTON_GUIDE = 5,
    SDL_GAMEPAD_BUTTON_START = 6,
    SDL_GAMEPAD_BUTTON_LEFT_STICK = 7,
    SDL_GAMEPAD_BUTTON_RIGHT_STICK = 8,
    SDL_GAMEPAD_BUTTON_LEFT_SHOULDER = 9,
    SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER = 10,
    SDL_GAMEPAD_BUTTON_DPAD_UP = 11,
    SDL_GAMEPAD_BUTTON_DPAD_DOWN = 12,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT = 13,
    SDL_GAMEPAD_BUTTON_DPAD_RIGHT = 14,
};

// Sticks read -32768 to 32767 with down and right positive; triggers rest at 0 and reach 32767, so
// they have no negative half.
enum SDL_GamepadAxis : int {
    SDL_GAMEPAD_AXIS_LEFTX = 0,
    SDL_GAMEPAD_AXIS_LEFTY = 1,
    SDL_GAMEPAD_AXIS_RIGHTX = 2,
    SDL_GAMEPAD_AXIS_RIGHTY = 3,
    SDL_GAMEPAD_AXIS_LEFT_TRIGGER = 4,
    SDL_GAMEPAD_AXIS_RIGHT_TRIGGER = 5,
};

// SDL3 knows further types above these, so a value outside the list can come back; the fixed int
// type keeps that well defined.
enum SDL_GamepadType : int {
    SDL_GAMEPAD_TYPE_UNKNOWN = 0,
    SDL_GAMEPAD_TYPE_STANDARD = 1,
    SDL_GAMEPAD_TYPE_XBOX360 = 2,
    SDL_GAMEPAD_TYPE_XBOXONE = 3,
    SDL_GAMEPAD_TYPE_PS3 = 4,
    SDL_GAMEPAD_TYPE_PS4 = 5,
    SDL_GAMEPAD_TYPE_PS5 = 6,
};

// Directions are bits that combine on diagonals: up and right together read 0x3, so test a
// direction with & rather than ==.
enum : uint8_t {
    SDL_HAT_CENTERED = 0,
    SDL_HAT_UP = 0x1,
    SDL_HAT_RIGHT = 0x2,
    SDL_HAT_DOWN = 0x4,
    SDL_HAT_LEFT = 0x8,
};

// Each entry: X(return type, name, parameter list).
#define SDL3_FUNCTIONS(X)                                                                                    \
    X(bool, SDL_SetHint, (const char* name, const char* value))                                              \
    X(bool, SDL_Init, (uint32_t flags))                                                                      \
    X(int, SDL_GetVersion, (void))                                                                           \
    X(const char*, SDL_GetError, (void))                                                                     \
    X(SDL_IOStream*, SDL_IOFromConstMem, (const void* memory, size_t size))                                  \
    X(int, SDL_AddGamepadMappingsFromIO, (SDL_IOStream * source, bool close_source))                         \
    X(int, SDL_AddGamepadMapping, (const char* mapping))                                                     \
    X(char*, SDL_GetGamepadMapping, (SDL_Gamepad * gamepad))                                                 \
    X(void, SDL_free, (void* memory))                                                                        \
    X(void, SDL_UpdateJoysticks, (void))                                                                     \
    X(SDL_JoystickID*, SDL_GetJoysticks, (int* count))                                                       \
    X(const char*, SDL_GetJoystickNameForID, (SDL_JoystickID id))                                            \
    X(const char*, SDL_GetJoystickPathForID, (SDL_JoystickID id))                                            \
    X(SDL_GUID, SDL_GetJoystickGUIDForID, (SDL_JoystickID id))                                               \
    X(void, SDL_GUIDToString, (SDL_GUID guid, char* text, int capacity))                                     \
    X(uint16_t, SDL_GetJoystickVendorForID, (SDL_JoystickID id))                                             \
    X(uint16_t, SDL_GetJoystickProductForID, (SDL_JoystickID id))                                            \
    X(bool, SDL_IsGamepad, (SDL_JoystickID id))                                                              \
    X(SDL_Gamepad*, SDL_OpenGamepad, (SDL_JoystickID id))                                                    \
    X(SDL_Joystick*, SDL_OpenJoystick, (SDL_JoystickID id))                                                  \
    X(SDL_GamepadType, SDL_GetGamepadType, (SDL_Gamepad * gamepad))                                          \
    X(SDL_Joystick*, SDL_GetGamepadJoystick, (SDL_Gamepad * gamepad))                                        \
    X(int, SDL_GetNumJoystickAxes, (SDL_Joystick * joystick))                                                \
    X(int, SDL_GetNumJoystickHats, (SDL_Joystick * joystick))                                                \
    X(int, SDL_GetNumJoystickButtons, (SDL_Joystick * joystick))                                             \
    X(bool, SDL_GetGamepadButton, (SDL_Gamepad * gamepad, SDL_GamepadButton button))                         \
    X(int16_t, SDL_GetGamepadAxis, (SDL_Gamepad * gamepad, SDL_GamepadAxis axis))                            \
    X(bool, SDL_GetJoystickButton, (SDL_Joystick * joystick, int button))                                    \
    X(uint8_t, SDL_GetJoystickHat, (SDL_Joystick * joystick, int hat))                                       \
    X(int16_t, SDL_GetJoystickAxis, (SDL_Joystick * joystick, int axis))                                     \
    X(void, SDL_CloseGamepad, (SDL_Gamepad * gamepad))                                                       \
    X(void, SDL_CloseJoystick, (SDL_Joystick * joystick))

// The loaded functions; filled once by the controls' loader and never changed afterwards.
struct Sdl3Api {
// Turns the entry for SDL_Init, for instance, into the member bool(*SDL_Init)(uint32_t flags).
#define SDL3_POINTER(ret, name, params) ret(*name) params;
    SDL3_FUNCTIONS(SDL3_POINTER)
#undef SDL3_POINTER
};
