// The keyboard: raw input by physical keys (keys sent through the system's input), the
// fallback by Windows' key state, stale keys and the capture of the bindings page.
//
// Each test starts the keyboard thread afresh, so each needs a process of its own (CTest runs
// every test that way).
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include "base/cfg.h"
#include "shell/input.h"
#include "shell/keyboard.h"
#include "shell/tests/window_test_support.h"

namespace {

// The keyboard thread starts once a process: a test that needs it afresh is skipped when an
// earlier test of the same process started it.
#define NEEDS_FRESH_KEYBOARD()                                                                               \
    if (input_keyboard_state() != 0) GTEST_SKIP() << "needs a process of its own"

bool (&held)[256] = test_keys;

void send_scan(WORD scan, bool extended, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = scan;
    in.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &in, sizeof in);
}

// The first key query waits 200 ms for the keyboard thread; under an emulation layer its
// first window may take longer. Waits (at most 5 s) until it has decided.
int keyboard_decided(void) {
    for (int i = 0; i < 500 && input_keyboard_state() == 0; i++)
        Sleep(10);
    return input_keyboard_state();
}

// Waits (at most 3 s) until the key's held state is as wanted.
bool becomes(int vk, bool want) {
    for (int i = 0; i < 300; i++) {
        if ((input_key_held(vk) != 0) == want) return true;
        Sleep(10);
    }
    return false;
}

TEST(Keyboard, RawInputReadsPhysicalKeys) {
    NEEDS_FRESH_KEYBOARD();
    DesktopTestLock lock;
    // Some emulation layers give raw input only to the process in front: this one is.
    HWND front = CreateWindowExA(0, "STATIC", "keys", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(front);
    size_t mark = test_log_mark();
    EXPECT_FALSE(input_key_held('A'));
    ASSERT_EQ(keyboard_decided(), 1) << test_log_since(mark);
    EXPECT_EQ(test_count(test_log_since(mark), "keyboard: read by its physical keys (raw input)"), 1);

    struct Case {
        WORD scan;
        bool extended;
        int vk;
    } cases[] = {
        {0x1E, false, 'A'},        {0x47, false, VK_NUMPAD7}, // the keypad's 7 whatever Num Lock says
        {0x1C, true, 269},                                    // the keypad's Enter
        {0x36, false, VK_SHIFT},                              // right Shift answers for Shift
        {0x1D, true, VK_RCONTROL},
    };
    for (const Case& c : cases) {
        send_scan(c.scan, c.extended, false);
        EXPECT_TRUE(becomes(c.vk, true)) << c.vk;
        send_scan(c.scan, c.extended, true);
        EXPECT_TRUE(becomes(c.vk, false)) << c.vk;
    }
    // The keypad's 7 is not Home, which has its own key.
    send_scan(0x47, false, false);
    EXPECT_TRUE(becomes(VK_NUMPAD7, true));
    EXPECT_FALSE(input_key_held(VK_HOME));
    send_scan(0x47, false, true);
    EXPECT_TRUE(becomes(VK_NUMPAD7, false));
    DestroyWindow(front);
}

TEST(Keyboard, WithoutRawInputKeysAreReadByName) {
    NEEDS_FRESH_KEYBOARD();
    test_use_key_table(false);
    size_t mark = test_log_mark();
    held[(int)'Q'] = true;
    EXPECT_TRUE(input_key_held('Q'));
    EXPECT_EQ(keyboard_decided(), -1);
    EXPECT_FALSE(input_key_held('W'));
    held[VK_RETURN] = true;
    EXPECT_FALSE(input_key_held(269)); // no name for the keypad's Enter
    EXPECT_FALSE(input_key_held(0));
    EXPECT_FALSE(input_key_held(512));
    input_release_stale_keys(); // nothing to do without raw input
    std::string log = test_log_since(mark);
    EXPECT_EQ(test_count(log,
                         "keyboard: raw input not had (error 5): keys read by name, Num Lock changes the "
                         "numpad's"),
              1)
        << log;
    EXPECT_EQ(test_count(log, "let go"), 0);
}

UINT WINAPI fake_map(UINT vk, UINT) {
    switch (vk) {
    case 'A':
        return 0x1E;
    case VK_NUMPAD7:
        return 0x47;
    case VK_HOME:
        return 0x47; // mapped without its prefix: the table of keys puts it right
    case VK_RCONTROL:
        return 0xE01D;
    case VK_DIVIDE:
        return 0x35;
    case VK_APPS:
        return 0x5D;
    case VK_RETURN:
        return 0x1C;
    case VK_F2:
        return 0xE100; // no low byte
    default:
        return 0; // among them the numeric pad's other keys, as some emulation layers map them
    }
}

TEST(Keyboard, VirtualKeysToTableIndexes) {
    NEEDS_FRESH_KEYBOARD();
    KeyboardPlatform p = *input_keyboard_system_platform();
    p.map_vk = fake_map;
    input_keyboard_set_platform(&p);
    struct Case {
        int vk, index;
    } cases[] = {{'A', 0x1E},
                 {VK_NUMPAD7, 0x47},
                 {VK_HOME, 0x147},
                 {VK_RCONTROL, 0x11D},
                 {VK_DIVIDE, 0x135},
                 {VK_APPS, 0x15D},
                 {VK_RETURN, 0x1C},
                 {269, 0x11C},
                 {VK_F2, -1},
                 {'Z', -1},
                 {0, -1},
                 {512, -1},
                 {VK_NUMPAD0, 0x52},
                 {VK_NUMPAD9, 0x49},
                 {VK_DECIMAL, 0x53},
                 {VK_SUBTRACT, 0x4A}};
    for (const Case& c : cases)
        EXPECT_EQ(input_vk_to_scan(c.vk), c.index) << c.vk;
}

TEST(Keyboard, StaleKeysAreLetGoWithTheirCount) {
    NEEDS_FRESH_KEYBOARD();
    DesktopTestLock lock;
    test_use_key_table(true);
    ASSERT_FALSE(input_key_held('A'));
    ASSERT_EQ(keyboard_decided(), 1);
    // Releases that never reached the keyboard thread: A and S; left Shift is really down.
    const int a = input_vk_to_scan('A'), s = input_vk_to_scan('S'), shift = input_vk_to_scan(VK_LSHIFT);
    input_keyboard_set_raw(a, 1);
    input_keyboard_set_raw(s, 1);
    input_keyboard_set_raw(shift, 1);
    held[VK_LSHIFT] = held[VK_SHIFT] = true;
    size_t mark = test_log_mark();
    input_release_stale_keys();
    EXPECT_FALSE(input_key_held('A'));
    EXPECT_FALSE(input_key_held('S'));
    EXPECT_TRUE(input_key_held(VK_SHIFT));
    input_keyboard_set_raw(a, 1);
    input_release_stale_keys();
    std::string log = test_log_since(mark);
    EXPECT_EQ(
        test_count(log,
                   "keyboard: 2 keys held in the game but up in Windows let go (the window back in front)"),
        1)
        << log;
    EXPECT_EQ(
        test_count(log,
                   "keyboard: 1 key held in the game but up in Windows let go (the window back in front)"),
        1)
        << log;
}

TEST(Keyboard, CaptureWaitsForAFreshPressAndKeepsTheChatKeyApart) {
    NEEDS_FRESH_KEYBOARD();
    test_use_key_table(false);
    input_key_held('A');
    ASSERT_EQ(keyboard_decided(), -1);
    port_settings.chat_key = 13;
    int is_pad = -1;
    int32_t code = 0;

    held[(int)'K'] = true; // held when the capture starts
    input_capture_start(0, 0);
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    held[(int)'K'] = false;
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    held[VK_RETURN] = true; // the chat key is not an action's
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    held[(int)'K'] = true;
    ASSERT_TRUE(input_capture_binding(&is_pad, &code));
    EXPECT_EQ(is_pad, 0);
    EXPECT_EQ(code, 'K');

    // Capturing the chat key: Esc and Backspace never, the current chat key may be taken.
    memset(held, 0, sizeof held);
    input_capture_start(0, 1);
    held[VK_ESCAPE] = held[VK_BACK] = true;
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    held[VK_RETURN] = true;
    ASSERT_TRUE(input_capture_binding(&is_pad, &code));
    EXPECT_EQ(code, VK_RETURN);
    // The generic Shift and Ctrl are not captured (their left and right keys are).
    memset(held, 0, sizeof held);
    input_capture_start(0, 0);
    held[VK_SHIFT] = true;
    EXPECT_FALSE(input_capture_binding(&is_pad, &code));
    held[VK_LSHIFT] = true;
    ASSERT_TRUE(input_capture_binding(&is_pad, &code));
    EXPECT_EQ(code, VK_LSHIFT);
}

} // namespace
