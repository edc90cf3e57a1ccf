#pragma once
// What the keyboard asks of Windows, replaceable so that tests can hold keys by name and
// refuse raw input. Set it before the first key query (which starts the keyboard thread).
#include <windows.h>

struct KeyboardPlatform {
    SHORT(WINAPI* key_state)(int vk);                                    // GetAsyncKeyState
    UINT(WINAPI* map_vk)(UINT code, UINT kind);                          // MapVirtualKeyA
    BOOL(WINAPI* register_raw)(PCRAWINPUTDEVICE, UINT count, UINT size); // RegisterRawInputDevices
};

// null puts the system's back. The record is copied.
void input_keyboard_set_platform(const KeyboardPlatform* platform);
const KeyboardPlatform* input_keyboard_system_platform(void);

// Sets one entry of the raw key table (scan code, + 256 with the E0 prefix) as the keyboard
// thread would.
void input_keyboard_set_raw(int index, int held);
