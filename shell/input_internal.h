#pragma once
// What the controls' own files share: the controller slots, the locks and SDL's functions.
#include <windows.h>
#include <stdint.h>

#include "shell/input.h"
#include "shell/sdl3.h"

enum {
    INPUT_LOG_BUTTONS = 32,
    INPUT_LOG_AXES = 8,
    INPUT_LOG_CHANGES = 4, // lines a run per element
};

struct ControllerSlot {
    SDL_JoystickID id; // 0 = empty
    SDL_Gamepad* gamepad;
    SDL_Joystick* joystick; // the gamepad's joystick, or the device opened as a joystick
    ControllerState state;
    char name[64];
    char device[100]; // SDL's GUID string, '|', the device path
    int32_t prompt_style;
    // For the event log: the last seen element states and the changes logged per element.
    uint8_t buttons_seen[INPUT_LOG_BUTTONS];
    uint8_t hat_seen;
    int8_t axes_seen[INPUT_LOG_AXES]; // -1 low, 0 middle, 1 high
    uint8_t button_lines[INPUT_LOG_BUTTONS];
    uint8_t hat_lines;
    uint8_t axis_lines[INPUT_LOG_AXES];
};

// Under the controller lock.
extern ControllerSlot input_slots[INPUT_SLOTS];
extern int input_assigned[INPUT_PLAYERS]; // slot of each player, -1 none

// Made by the first input_load_sdl, before SDL's state leaves 1; valid while SDL runs.
extern CRITICAL_SECTION input_controller_lock;
extern Sdl3Api input_sdl;

// Taken around slots and SDL calls; does nothing unless SDL runs.
int input_lock_controllers(void); // 1 when taken
void input_unlock_controllers(void);

// The player's assigned controller after a scan: 1 and its state, else 0 and a cleared state
// (SDL not running, or no controller given to the player).
int input_player_controller(int player, ControllerState* out);

// The system's performance counter, for durations the controls measure themselves.
int64_t input_system_counter(void);

// The controller used last (slot 0-3) and the last-press-was-a-controller flag.
extern int32_t input_last_slot;
extern int32_t input_last_press_pad;
