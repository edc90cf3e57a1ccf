// The main window under the X server the tests run with: its class and placement, the
// requests its messages make, and the loading splash read back from its pixels.
#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <string>

#include "menus/report_card.h"
#include "shell/tests/menu_test_support.h"
#include "lobby_pages/lobby_ui.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/tests/window_test_support.h"
#include "shell/window.h"
#include "draw/renderer.h"
#include "textures/tex_hd.h"
#include "textures/tests/set_fixture.h"
#include "online/tests/netset_double.h"
#include "online/netset.h"
#include "hud/hud.h"

namespace {

struct Window : ::testing::Test {
    HWND window = nullptr;
    DesktopTestLock desktop;
    void SetUp() override {
        app_window = AppWindow{};
        app_running = 1;
        app_connect_pages(); // the chat's parts: the set's double, the chat key, the hold-back
        hud_chat = HudChatHistory{};
        netset_double = NetsetDouble{};
        report_card_reset_for_tests();
        port_settings.chat_key = 13;
        port_settings.monitor = 1;
        port_settings.borderless = 0;
        port_settings.window_width = 640;
        port_settings.window_height = 480;
    }
    void TearDown() override {
        if (window && IsWindow(window)) DestroyWindow(window);
    }
    void make() {
        window = app_create_window(640, 480, 1);
        ASSERT_NE(window, nullptr);
    }
    static MenuMonitorRect primary() {
        return MenuMonitorRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    SIZE client() const {
        RECT r;
        GetClientRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    LRESULT key(UINT message, WPARAM vk, LPARAM lparam = 1) {
        return SendMessageA(window, message, vk, lparam);
    }
};

const LPARAM REPEAT = 1 << 30, EXTENDED = 1 << 24, ALT = 1 << 29;

TEST_F(Window, ItsClassTitleAndPlaceOnThePrimaryMonitor) {
    for (int monitor : {0, 1, 9}) { // 0 and a number above the monitors' count mean the primary
        port_settings.monitor = monitor;
        make();
        char text[64];
        GetClassNameA(window, text, sizeof text);
        EXPECT_STREQ(text, "vexaport");
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, "Vexalon");
        EXPECT_EQ(client().cx, 640);
        EXPECT_EQ(client().cy, 480);
        RECT outer;
        GetWindowRect(window, &outer);
        const MenuMonitorRect m = primary();
        EXPECT_EQ(outer.left, m.left + (m.right - m.left - (outer.right - outer.left)) / 2) << monitor;
        EXPECT_EQ(outer.top, m.top + (m.bottom - m.top - (outer.bottom - outer.top)) / 2) << monitor;
        EXPECT_EQ(app_window.window, window);
        DestroyWindow(window);
    }
}

TEST_F(Window, TheSettingsMonitorAmongThoseListed) {
    const MenuMonitorRect rects[3] = {{0, 0, 1920, 1080}, {-1280, -300, 0, 724}, {1920, 0, 4480, 1440}};
    struct Case {
        int setting, want;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {-1, 0}};
    for (const Case& c : cases) {
        MenuMonitorRect m = app_pick_monitor(rects, 3, c.setting);
        EXPECT_EQ(m.left, rects[c.want].left) << c.setting;
        EXPECT_EQ(m.top, rects[c.want].top) << c.setting;
    }
}

TEST_F(Window, AWindowedWindowIsNeverAboveItsMonitorsTop) {
    const MenuMonitorRect above = {0, -1080, 1920, 0};
    struct Case {
        int width, height, x, y;
    } cases[] = {
        {1296, 999, 312, -1080 + 40}, // fits: centred
        {1296, 1300, 312, -1080},     // taller than the monitor: at its top, not above it
        {2000, 1080, -40, -1080},     // wider: centred across (only the top is held)
    };
    for (const Case& c : cases) {
        int x, y;
        app_windowed_place(above, c.width, c.height, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(Window, FittingTheDisplayModes) {
    make();
    port_settings.window_width = 800;
    port_settings.window_height = 600;
    app_window.resize_request = 0;
    app_fit_client_size(window);
    EXPECT_EQ(client().cx, 800);
    EXPECT_EQ(client().cy, 600);
    EXPECT_EQ(app_window.mode_applied, 0);
    EXPECT_EQ(app_window.resize_request, 1);
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION);

    port_settings.borderless = 1;
    app_fit_client_size(window);
    RECT outer;
    GetWindowRect(window, &outer);
    const MenuMonitorRect m = primary();
    EXPECT_EQ(outer.left, m.left);
    EXPECT_EQ(outer.top, m.top);
    EXPECT_EQ(outer.right, m.right);
    EXPECT_EQ(outer.bottom, m.bottom);
    EXPECT_EQ(app_window.mode_applied, 1);
    EXPECT_FALSE(GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION);
}

// The system never makes a window larger than its largest tracking size: placed by the size
// it asked for, a window far larger than the monitor would be centred off the screen.
TEST_F(Window, AWindowFarLargerThanItsMonitorIsPlacedOnIt) {
    struct Case {
        int width, height, most_width, most_height, want_width, want_height;
    } cases[] = {
        {6012, 4032, 1292, 732, 1292, 732}, // both cut
        {800, 4032, 1292, 732, 800, 732},   // one
        {800, 600, 1292, 732, 800, 600},    // within: as asked
        {6012, 4032, 0, 0, 6012, 4032},     // no limit known
    };
    for (const Case& c : cases) {
        int width = c.width, height = c.height;
        app_windowed_fit_system_limit(&width, &height, c.most_width, c.most_height);
        EXPECT_EQ(width, c.want_width);
        EXPECT_EQ(height, c.want_height);
    }

    make();
    port_settings.window_width = 6000;
    port_settings.window_height = 4000;
    app_fit_client_size(window);
    RECT outer;
    ASSERT_TRUE(GetWindowRect(window, &outer));
    const MenuMonitorRect m = primary();
    const long shown = std::min<long>(outer.right, m.right) - std::max<long>(outer.left, m.left);
    EXPECT_GE(shown, (m.right - m.left) / 2) << "the window from " << outer.left << " to " << outer.right;
    EXPECT_GE(outer.top, m.top);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Window, SwapIntervalFromItsMonitor) {
    make();
    // The X server here reports no rate: 60 Hz is taken.
    port_settings.vsync = 1;
    port_settings.borderless = 1;
    const int32_t interval = app_refresh_rate(window);
    EXPECT_EQ(interval, app_swap_interval_for((int32_t)app_monitor_rate_hz(), 1, 1));
    EXPECT_GE(app_monitor_rate_hz(), 2.0);
    EXPECT_EQ(app_swap_interval(), interval);
    port_settings.borderless = 0; // windowed: never vsync
    EXPECT_EQ(app_refresh_rate(window), 0);
}

TEST_F(Window, AltEnterIsARequestWithoutDefaultHandling) {
    make();
    EXPECT_EQ(key(WM_SYSKEYDOWN, VK_RETURN, ALT | 1), 0);
    EXPECT_EQ(app_window.alt_enter_request, 1);
    app_window.alt_enter_request = 0;
    key(WM_SYSKEYDOWN, 'A', ALT | 1);
    EXPECT_EQ(app_window.alt_enter_request, 0);
}

TEST_F(Window, HeldF5AsksEachRepeatAndHeldF1Once) {
    make();
    int saves = 0, cards = 0;
    for (int i = 0; i < 5; i++) {
        const LPARAM flags = i ? REPEAT | 1 : 1;
        key(WM_KEYDOWN, VK_F5, flags);
        saves += app_window.save_slot_request;
        EXPECT_EQ(app_window.save_slot_request, 1); // slot 0, as slot + 1
        app_window.save_slot_request = 0;
        key(WM_KEYDOWN, VK_F1, flags);
        cards += app_window.report_card_request;
        app_window.report_card_request = 0;
    }
    EXPECT_EQ(saves, 5);
    EXPECT_EQ(cards, 1);
    key(WM_KEYDOWN, VK_F9, 1);
    EXPECT_EQ(app_window.load_slot_request, 1);
}

TEST_F(Window, TheChatKeyOpensTheBoxAndItsCharacterIsDropped) {
    make();
    netset_double.state = NETSET_RUNNING; // the set's frames run: the chat key opens the box
    MSG m;
    while (PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    }
    // A repeat never reaches the chat key; it goes on to the card, a text field and the chat.
    key(WM_KEYDOWN, VK_RETURN, REPEAT | 1);
    EXPECT_EQ(hud_chat_is_typing(), 0);
    // The keypad's Enter comes as 269, which is not the chat key (13): it does not open.
    key(WM_KEYDOWN, VK_RETURN, EXTENDED | 1);
    EXPECT_EQ(hud_chat_is_typing(), 0);
    // The chat key opens the box; the character queued behind it is dropped.
    PostMessageA(window, WM_CHAR, '\r', 1);
    EXPECT_EQ(key(WM_KEYDOWN, VK_RETURN, 1), 0);
    EXPECT_EQ(hud_chat_is_typing(), 1);
    EXPECT_FALSE(PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE));
    // Open: the chat key types (Enter sends), so its character stays queued.
    PostMessageA(window, WM_CHAR, '\r', 1);
    key(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE));
    // The open chat's own keys come after the card's and the field's.
    EXPECT_EQ(key(WM_KEYDOWN, VK_UP, 1), 0);
    EXPECT_EQ(hud_chat.scroll, 1);
    hud_chat = HudChatHistory{};
    input_set_keyboard_hold_back(0);
}

TEST_F(Window, CharactersGoToTheCardTheLobbyPageAndTheChat) {
    make();
    struct Case {
        int card_typing, field_active, lobby_field, chat_open, repeat;
        int ch;
        const char* card_text;
        const char* lobby_typed;
        const char* typed; // the chat's text after it
    } cases[] = {
        {1, 0, 1, 0, 0, 'a', "a", "", "q"}, // the card's text field takes it first
        {0, 1, 0, 0, 1, '\r', "", "", "q"}, // a repeated Return while a field is edited: swallowed
        {0, 1, 0, 0, 0, '\r', "", "", "q"}, // not repeated: passed on (no lobby field, no chat)
        {0, 0, 1, 0, 0, 'a', "", "a", "q"}, // the lobby page's focused field takes it
        {0, 0, 0, 1, 1, '\r', "", "", "q"}, // a repeated Return while the chat is open
        {0, 0, 0, 1, 0, 'x', "", "", "qx"}, // the chat
        {0, 0, 0, 0, 0, 'x', "", "", "q"},  // the chat, closed, takes nothing
    };
    for (const Case& c : cases) {
        report_card_reset_for_tests();
        if (c.card_typing) {
            report_card_open(nullptr, 0, 0, "test");
            report_card_set_cursor(0, 0);
        }
        hud_chat = HudChatHistory{};
        strcpy(hud_chat.typed, "q");
        hud_chat.cursor = UiTextCursor{1, 1};
        hud_chat.typing = c.chat_open;
        static char field[8];
        test_menu_reset();
        lobby_ui = LobbyUiState{};
        online_menu.page_open = c.lobby_field;
        if (c.lobby_field) { // the sign-in form's login field, focused
            online_menu.items[0] = {126, 0};
            online_menu.item_count = 1;
            online_menu.selection = 0;
            lobby_focus_item_field(1);
        }
        if (c.field_active) {
            test_menu_open();
            menu_state.field_text = field;
        }
        key(WM_CHAR, (WPARAM)c.ch, c.repeat ? REPEAT | 1 : 1);
        EXPECT_STREQ(report_card.text, c.card_text) << c.ch;
        EXPECT_STREQ(lobby_ui.login, c.lobby_typed) << c.ch;
        EXPECT_STREQ(hud_chat.typed, c.typed) << c.ch;
        EXPECT_EQ(hud_chat.typing, c.chat_open) << c.ch;
        lobby_drop_focus();
        online_menu.page_open = 0;
    }
    report_card_reset_for_tests();
    hud_chat = HudChatHistory{};
    test_menu_reset();
}

TEST_F(Window, SizeMovesAndResizesBecomeRequests) {
    make();
    app_window.resize_request = 0;
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    EXPECT_EQ(app_window.resize_request, 1);
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(app_window.size_move_width, 640);
    EXPECT_EQ(app_window.size_move_height, 480);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(app_window.size_move_end_request, 1);
    DestroyWindow(window);
    EXPECT_EQ(app_running, 0);
}

TEST_F(Window, DescriptionsOfWindows) {
    make();
    char text[300];
    app_describe_window(nullptr, text, sizeof text);
    EXPECT_STREQ(text, "no window");
    app_describe_window(window, text, sizeof text);
    EXPECT_STREQ(text, "this game's own (its kind vexaport)");
    app_describe_window(GetDesktopWindow(), text, sizeof text);
    EXPECT_STREQ(text, "another program's");
    app_describe_window(window, text, 9);
    EXPECT_STREQ(text, "this gam");
}

// ---- the splash ----

struct Pixels {
    int width = 0, height = 0;
    std::string bgr; // 32-bit rows, top first
    COLORREF at(int x, int y) const {
        const unsigned char* p = (const unsigned char*)bgr.data() + 4 * ((size_t)y * width + x);
        return RGB(p[2], p[1], p[0]);
    }
};

static Pixels read_window(HWND window) {
    Pixels px;
    RECT r;
    GetClientRect(window, &r);
    px.width = r.right;
    px.height = r.bottom;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = px.width;
    info.bmiHeader.biHeight = -px.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, px.width, px.height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    px.bgr.assign((const char*)bits, (size_t)px.width * px.height * 4);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return px;
}

static HWND splash_window;
static Pixels splash_seen;
static int splash_uploads;

// A renderer with nothing but texture uploads, which the preload makes: at the ninth (the
// second preload step's first) it reads the window, which shows 8 pictures done, and closes it.
static int splash_upload(ConvertedSlot* slot, const uint32_t*, uint32_t, uint32_t, uint32_t) {
    static uint8_t texture;
    if (++splash_uploads == 9 && splash_window) {
        splash_seen = read_window(splash_window);
        PostMessageA(splash_window, WM_CLOSE, 0, 0);
    }
    slot->texture = &texture;
    return 1;
}
static int yes(void*) {
    return 1;
}
static const RendererOps SPLASH_RENDERER = {"Vulkan", yes,     nullptr, splash_upload, nullptr, nullptr,
                                            nullptr,  nullptr, nullptr, nullptr,       nullptr, nullptr,
                                            nullptr,  nullptr, nullptr, nullptr};

// The renderer above over a set of count pictures whose workers have decoded them all.
struct SplashSet {
    set_fixture::Set set;
    explicit SplashSet(int count) {
        splash_uploads = 0;
        for (int i = 0; i < count; ++i)
            set.png_file("tex_2x2_" + set_fixture::key_text(0x500 + uint64_t(i)) + ".png",
                         set_fixture::picture(2, 2, uint32_t(i)), 2, 2);
        tex_load_replacements(set.base.c_str(), set.names.c_str());
        paint_backend = &SPLASH_RENDERER;
        EXPECT_EQ(paint_open_renderer(nullptr, 0), 1);
        tex_hd_pool_start();
        for (int wait = 0; wait < 10000 && tex_hd_entries_done() < count; ++wait)
            Sleep(1);
        EXPECT_EQ(tex_hd_entries_done(), count);
    }
    ~SplashSet() {
        paint_reset_renderer_for_tests();
        tex_reset_for_tests();
    }
};

TEST_F(Window, SplashDrawsItsLineAndBarAndEndsWhenTheWindowCloses) {
    make();
    splash_window = window;
    SplashSet preload(20);
    tex_preload_chosen = 1;
    app_splash(window);
    splash_window = nullptr;
    EXPECT_EQ(app_running, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_LT(splash_uploads, 20) << "the preload ended with the window";

    const Pixels& px = splash_seen;
    ASSERT_EQ(px.width, 640);
    ASSERT_EQ(px.height, 480);
    const int bar_top = 480 / 30 + 480 / 2, bar_height = 4; // 480 / 120
    const int bar_end = 640 / 4 + (640 / 2) * 8 / 20;       // 8 of 20 done
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    for (int y = bar_top; y < bar_top + bar_height; y++) {
        EXPECT_EQ(px.at(640 / 4, y), white);
        EXPECT_EQ(px.at(bar_end - 1, y), white);
        EXPECT_EQ(px.at(bar_end + 1, y), black);
        EXPECT_EQ(px.at(640 / 4 - 1, y), black);
    }
    EXPECT_EQ(px.at(320, bar_top - 2), black);
    EXPECT_EQ(px.at(320, bar_top + bar_height + 1), black);
    // The line of text is light on black, centred in the part above the bottom twelfth.
    const int text_middle = (480 - 480 / 12) / 2;
    int light = 0, left = 640, right = 0;
    for (int y = text_middle - 14; y <= text_middle + 14; y++)
        for (int x = 0; x < 640; x++) {
            COLORREF c = px.at(x, y);
            if (GetRValue(c) > 128 && GetGValue(c) > 128 && GetBValue(c) > 128) {
                light++;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(light, 100);
    EXPECT_NEAR((left + right) / 2, 320, 12);
    EXPECT_GT(right - left, 120); // "Loading textures   8 / 20" is a long line
}

TEST_F(Window, SplashDoesNothingOnceTheWindowIsClosedOrWithoutPreload) {
    make();
    SplashSet pictures(5);
    tex_preload_chosen = 0;
    app_splash(window);
    EXPECT_EQ(splash_uploads, 0) << "without preload the pictures wait for the frames";
    app_running = 0;
    tex_preload_chosen = 1;
    app_splash(window);
    EXPECT_EQ(splash_uploads, 0) << "the program is ending";
    app_running = 1;
    app_splash(window);
    EXPECT_EQ(splash_uploads, 5) << "every picture up before the splash ends";
}

} // namespace
