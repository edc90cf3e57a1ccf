// The keyboard: raw input on a thread of its own, read by physical keys, or Windows' key state
// by name when raw input is refused.
#include "shell/input.h"
#include "shell/keyboard.h"

#include "base/log.h"

// The table has two halves of 256: plain scan codes, then the same codes with the E0 prefix.
enum { RAW_TABLE = 512, KEYBOARD_START_WAIT_MS = 200 };

// 1 while a key is held, by scan code (+ 256 with the E0 prefix); written by the keyboard
// thread by atomic exchange, read by every thread.
static uint32_t raw_keys[RAW_TABLE];
static int32_t keyboard_state; // 0 not started, 1 raw input running, -1 refused
// Set by the first caller to claim the start, while keyboard_state tells how the start ended.
// Between the two, keys are read by name.
static int32_t keyboard_started;

static int16_t vk_map[INPUT_KEYS];
// A reader that sees 2 also sees the complete vk_map, through the release store and acquire load.
// Entries must not change after that.
static int32_t vk_map_state; // 0 none, 1 being built, 2 published

static SHORT WINAPI system_key_state(int vk) {
    return GetAsyncKeyState(vk);
}
static UINT WINAPI system_map_vk(UINT code, UINT kind) {
    return MapVirtualKeyA(code, kind);
}
static BOOL WINAPI system_register(PCRAWINPUTDEVICE devices, UINT count, UINT size) {
    return RegisterRawInputDevices(devices, count, size);
}

static const KeyboardPlatform SYSTEM_KEYBOARD = {system_key_state, system_map_vk, system_register};
static KeyboardPlatform keyboard = SYSTEM_KEYBOARD;

void input_keyboard_set_platform(const KeyboardPlatform* platform) {
    // The virtual key map is built once from the platform in force at that time; a later change
    // doesn't rebuild it.
    keyboard = platform ? *platform : SYSTEM_KEYBOARD;
}
const KeyboardPlatform* input_keyboard_system_platform(void) {
    return &SYSTEM_KEYBOARD;
}

int input_keyboard_state(void) {
    return __atomic_load_n(&keyboard_state, __ATOMIC_ACQUIRE);
}

#ifndef MAPVK_VK_TO_VSC_EX
#define MAPVK_VK_TO_VSC_EX 4
#endif

// The numeric pad's keys have the same scan codes on every keyboard; some emulation layers
// map their virtual keys to no scan code at all, which would leave keys bound to them dead.
static int keypad_scan(int vk) {
    // Indexed by the digit: keypad 0 is 0x52 and keypad 7 is 0x47.
    static const int16_t DIGITS[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return DIGITS[vk - VK_NUMPAD0];
    switch (vk) {
    case VK_MULTIPLY:
        return 0x37;
    case VK_ADD:
        return 0x4E;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_DECIMAL:
        return 0x53;
    case VK_DIVIDE:
        // 0x35 with the E0 prefix (+ 256). Plain 0x35 is the slash key of the main block.
        return 0x135;
    default:
        return -1;
    }
}

static int vk_to_scan_now(int vk) {
    // 269 is no virtual key of Windows, so it has to be answered before map_vk is asked. The main
    // Enter is 0x1C; this is the same code in the prefixed half.
    if (vk == 269) return 0x11C; // the keypad's Enter
    if (vk < 1 || vk >= INPUT_KEYS) return -1;
    const UINT mapped = keyboard.map_vk((UINT)vk, MAPVK_VK_TO_VSC_EX);
    const int low = (int)(mapped & 0xFF);
    if (!mapped || !low) return keypad_scan(vk);
    // Many of these keys share their low code with another key: Left and keypad 4 are both 0x4B.
    // They go to the prefixed half whatever prefix the mapping reports, so Left is 0x14B and
    // keypad 4 stays 0x4B.
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_DIVIDE:
    case VK_RCONTROL:
    case VK_RMENU:
        return 0x100 + low;
    default:
        break;
    }
    // The extended mapping puts the prefix in the byte above the scan code: 0xE020 splits into
    // 0xE0 and 0x20, giving index 0x120.
    const UINT prefix = (mapped >> 8) & 0xFF;
    if (prefix == 0xE0 || prefix == 0xE1 || vk == VK_APPS) return 0x100 + low;
    return low;
}

int input_vk_to_scan(int vk) {
    if (vk < 1 || vk >= INPUT_KEYS) return -1;
    if (__atomic_load_n(&vk_map_state, __ATOMIC_ACQUIRE) == 2) return vk_map[vk];
    int32_t expected = 0;
    // Exactly one thread moves the state from 0 to 1 and fills the map. Others don't wait for it
    // but work out their single key directly.
    if (__atomic_compare_exchange_n(&vk_map_state, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        for (int k = 0; k < INPUT_KEYS; k++)
            vk_map[k] = (int16_t)vk_to_scan_now(k);
        __atomic_store_n(&vk_map_state, 2, __ATOMIC_RELEASE);
        return vk_map[vk];
    }
    return vk_to_scan_now(vk); // another thread is building the map
}

static LRESULT CALLBACK keyboard_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INPUT) {
        RAWINPUT raw;
        UINT size = sizeof raw;
        if (GetRawInputData((HRAWINPUT)lparam, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) != (UINT)-1 &&
            size >= sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD) && raw.header.dwType == RIM_TYPEKEYBOARD) {
            const RAWKEYBOARD& k = raw.data.keyboard;
            // The range keeps the index inside the table. Pause sends an E1 sequence that begins
            // with Ctrl's code 0x1D, so counting it would show Ctrl as held.
            if (k.MakeCode >= 1 && k.MakeCode <= 255 && !(k.Flags & RI_KEY_E1)) {
                // Left Ctrl arrives as 0x1D and lands at 0x1D; right Ctrl has the same code with
                // E0 and lands at 0x11D.
                const int index = k.MakeCode + ((k.Flags & RI_KEY_E0) ? 256 : 0);
                __atomic_exchange_n(&raw_keys[index], (k.Flags & RI_KEY_BREAK) ? 0u : 1u, __ATOMIC_ACQ_REL);
            }
        }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

static DWORD WINAPI input_keyboard_thread(void*) {
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = keyboard_window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "vexa keys";
    RegisterClassExA(&wc);
    // Windows delivers a window's messages to the thread that created it, so the window, the
    // registration and the message loop all stay on this thread.
    HWND window =
        CreateWindowExA(0, "vexa keys", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    DWORD error = 0;
    if (window) {
        // The input sink keeps keys coming while another window has the focus; it needs the
        // message-only window as its target.
        RAWINPUTDEVICE device = {1, 6, RIDEV_INPUTSINK, window};
        // An error code of 0 becomes 1, so that a failed call is still seen as a failure below.
        if (!keyboard.register_raw(&device, 1, sizeof device)) error = GetLastError() ? GetLastError() : 1;
    } else {
        error = GetLastError() ? GetLastError() : 1;
    }
    if (error) {
        log_line("keyboard: raw input not had (error %lu): keys read by name, Num Lock changes the numpad's",
                 error);
        __atomic_store_n(&keyboard_state, -1, __ATOMIC_RELEASE);
        if (window) DestroyWindow(window);
        return 0;
    }
    log_line("keyboard: read by its physical keys (raw input)");
    // Published only after the registration succeeded, because from here on input_key_held trusts
    // the table instead of asking Windows.
    __atomic_store_n(&keyboard_state, 1, __ATOMIC_RELEASE);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}

static void start_keyboard(void) {
    int32_t expected = 0;
    if (!__atomic_compare_exchange_n(&keyboard_started, &expected, 1, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
        return;
    HANDLE thread = CreateThread(nullptr, 0, input_keyboard_thread, nullptr, 0, nullptr);
    if (!thread) {
        log_line("keyboard: raw input not had (error %lu): keys read by name, Num Lock changes the numpad's",
                 GetLastError());
        __atomic_store_n(&keyboard_state, -1, __ATOMIC_RELEASE);
        return;
    }
    CloseHandle(thread);
    // Gives the thread up to 200 short sleeps to settle, so the first query can usually use raw
    // input. If that runs out, keys are read by name until the state becomes 1. Only the thread
    // that started the keyboard waits.
    for (int waited = 0; waited < KEYBOARD_START_WAIT_MS && input_keyboard_state() == 0; waited++)
        Sleep(1);
}

static bool raw_held(int index) {
    return __atomic_load_n(&raw_keys[index], __ATOMIC_ACQUIRE) == 1;
}

int input_key_held(int vk) {
    if (vk < 1 || vk >= INPUT_KEYS) return 0;
    start_keyboard();
    // The top bit means the key is down now. Windows has no state for codes from 256 up, so the
    // keypad's own Enter (269) reads as up in this mode.
    if (input_keyboard_state() != 1) return vk < 256 && (keyboard.key_state(vk) & 0x8000) != 0;
    // The keys without a side would map to a single scan code, so both physical keys are tested:
    // left and right Shift, Ctrl and Alt.
    switch (vk) {
    case VK_SHIFT:
        return raw_held(0x2A) || raw_held(0x36);
    case VK_CONTROL:
        return raw_held(0x1D) || raw_held(0x11D);
    case VK_MENU:
        return raw_held(0x38) || raw_held(0x138);
    default: {
        int index = input_vk_to_scan(vk);
        return index >= 0 && raw_held(index);
    }
    }
}

// Builds the set of indexes Windows reports down, then clears each table entry outside it.
void input_release_stale_keys(void) {
    if (input_keyboard_state() != 1) return;
    bool down[RAW_TABLE] = {};
    for (int vk = 1; vk < 256; vk++) {
        if (!(keyboard.key_state(vk) & 0x8000)) continue;
        const int low = (int)(keyboard.map_vk((UINT)vk, MAPVK_VK_TO_VSC_EX) & 0xFF);
        if (!low) continue;
        // Marks both halves, so a held key is kept whichever half it sits in. Windows reports the
        // keypad's Enter as plain Enter, 0x1C, and this also spares its entry at 0x11C.
        down[low] = down[0x100 + low] = true;
    }
    int released = 0;
    for (int index = 0; index < RAW_TABLE; index++) {
        if (down[index]) continue;
        uint32_t expected = 1;
        // Swaps only a 1 for a 0, so the count covers just the entries that were really held.
        if (__atomic_compare_exchange_n(&raw_keys[index], &expected, 0u, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            released++;
    }
    if (released)
        log_line("keyboard: %d key%s held in the game but up in Windows let go (the window back in front)",
                 released, released > 1 ? "s" : "");
}

// An index outside the table is ignored. input_key_held looks at the table only while raw input is
// running, so the entry doesn't show in other states.
void input_keyboard_set_raw(int index, int held) {
    if (index >= 0 && index < RAW_TABLE)
        __atomic_exchange_n(&raw_keys[index], held ? 1u : 0u, __ATOMIC_ACQ_REL);
}
