// The first-start window's input rules, its outcomes and the progress repaints, the flow with
// its real folder picker and message box found by title, a whole import through the window,
// and the desktop shortcut read back.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "setup/import.h"
#include "setup/import_internal.h"
#include "setup/setup.h"
#include "setup/setup_window.h"
#include "setup/tests/first_start_support.h"
#include "setup/tests/setup_test_support.h"
#include "shell/tests/player_input.h"
#include "ui/ui_icon_names.h"

namespace {

using namespace setup_test;

// The first-start window open in a state, with the record as the flow leaves it.
struct OpenWindow {
    explicit OpenWindow(int state, int japanese = 0) {
        setup_window = SetupWindow{};
        setup_window.pending = -1;
        setup_window.progress = -1;
        setup_window.ticked = 1;
        setup_window.japanese = japanese;
        setup_window.offer_mode = state == 3;
        window = setup_open_window();
        if (state == 2) setup_show_result(1);
        if (state == 1) {
            setup_window.busy = 1;
            setup_set_state(1);
        }
    }
    ~OpenWindow() { setup_close_window(); }
    HWND window = nullptr;
};

LPARAM middle(const RECT& r) {
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(FirstStartWindow, InputFollowsTheStateAndBusyIgnoresAll) {
    enum Kind { KEY, CLOSE, MOVE, CLICK };
    struct Step {
        Kind kind;
        WPARAM value; // a key, or the item under the mouse
    };
    struct Case {
        const char* name;
        int state;
        std::vector<Step> steps;
        int pending, ticked, selected;
    } cases[] = {
        {"ask: Enter", 0, {{KEY, VK_RETURN}}, 0, 1, 0},
        {"ask: Space", 0, {{KEY, VK_SPACE}}, 0, 1, 0},
        {"ask: Escape", 0, {{KEY, VK_ESCAPE}}, 2, 1, 0},
        {"ask: close", 0, {{CLOSE, 0}}, 2, 1, 0},
        {"ask: Down and Tab stay", 0, {{KEY, VK_DOWN}, {KEY, VK_TAB}}, -1, 1, 0},
        {"ask: click", 0, {{CLICK, 0}}, 0, 1, 0},
        {"done: Enter on Play", 2, {{KEY, VK_RETURN}}, 3, 1, 0},
        {"done: Escape", 2, {{KEY, VK_ESCAPE}}, 3, 1, 0},
        {"done: close", 2, {{CLOSE, 0}}, 3, 1, 0},
        {"done: Down, Enter flips the tick", 2, {{KEY, VK_DOWN}, {KEY, VK_RETURN}}, -1, 0, 1},
        {"done: Tab, Space twice", 2, {{KEY, VK_TAB}, {KEY, VK_SPACE}, {KEY, VK_SPACE}}, -1, 1, 1},
        {"done: Tab, Tab, Up", 2, {{KEY, VK_TAB}, {KEY, VK_TAB}, {KEY, VK_UP}}, -1, 1, 0},
        {"done: mouse over the box", 2, {{MOVE, 1}}, -1, 1, 1},
        {"done: click on the box", 2, {{CLICK, 1}}, -1, 0, -1},
        {"done: click on Play", 2, {{CLICK, 0}}, 3, 1, 0},
        {"offer: close", 3, {{CLOSE, 0}}, 3, 1, 0},
        {"offer: Escape after unticking", 3, {{KEY, VK_DOWN}, {KEY, VK_SPACE}, {KEY, VK_ESCAPE}}, 3, 0, 1},
        {"busy: everything", 1, {{KEY, VK_RETURN}, {KEY, VK_ESCAPE}, {CLOSE, 0}, {CLICK, 0}}, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow open(c.state);
        ASSERT_NE(open.window, nullptr);
        ASSERT_EQ(setup_window.state, c.state);
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case KEY:
                SendMessageW(open.window, WM_KEYDOWN, s.value, 0);
                break;
            case CLOSE:
                SendMessageW(open.window, WM_CLOSE, 0, 0);
                break;
            case MOVE:
                SendMessageW(open.window, WM_MOUSEMOVE, 0, middle(setup_canvas.hit[s.value]));
                break;
            case CLICK:
                SendMessageW(open.window, WM_LBUTTONUP, 0, middle(setup_canvas.hit[s.value]));
                break;
            }
        }
        EXPECT_EQ(setup_window.pending, c.pending);
        EXPECT_EQ(setup_window.ticked, c.ticked);
        if (c.selected >= 0) {
            EXPECT_EQ(setup_window.selected, c.selected);
        }
        EXPECT_TRUE(IsWindow(open.window)) << "no input closes the window itself";
    }
}

TEST(FirstStartWindow, AResizeKeepsTheVerticalCentre) {
    OpenWindow open(0);
    ASSERT_NE(open.window, nullptr);
    RECT before, after, client;
    GetWindowRect(open.window, &before);
    setup_show_result(1); // the done state is taller
    GetWindowRect(open.window, &after);
    GetClientRect(open.window, &client);
    EXPECT_EQ(client.bottom, 222);
    EXPECT_EQ(client.right, 776);
    EXPECT_NEAR((after.top + after.bottom) / 2.0, (before.top + before.bottom) / 2.0, 1.0);
    EXPECT_EQ(after.left, before.left);
}

// The window as the screen shows it: exactly the canvas, and at probe points the pattern, the
// bands with their accent edges, the texts and the bar of each state.
TEST(FirstStartWindow, ScreenShotsOfEachStateShowTheCanvasAtItsProbePoints) {
    struct Case {
        const char* name;
        int state;
        const wchar_t* status; // English status
        int progress;          // per mille, for state 1
    } cases[] = {
        {"ask", 0, L"", -1},
        {"not enough room", 0, L"Not enough disk space (1234 MB needed).", -1},
        {"importing at about half", 1, L"", 467},
        {"done", 2, L"", -1},
        {"shortcut offer", 3, L"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCursorPos(0, 0);
        OpenWindow open(c.state);
        ASSERT_NE(open.window, nullptr);
        if (c.state == 0) setup_set_texts(c.status, L"This game requires Kestrova on Steam.", L"", L"");
        if (c.state == 1) {
            setup_window.caption[0] = L"Copying and converting KSTR files:";
            setup_window.progress = 0;
            setup_import_progress(467ull << 20, 1000ull << 20);
            ASSERT_EQ(setup_window.progress, c.progress);
        }
        UpdateWindow(open.window);
        GdiFlush();
        Sleep(150);
        const int w = setup_canvas.width, h = setup_canvas.height;
        const std::vector<uint32_t> shot = client_shot(open.window, w, h);
        auto px = [&](int x, int y) { return shot[(size_t)y * w + x]; };
        size_t differ = 0;
        for (size_t i = 0; i < shot.size(); i++)
            differ += shot[i] != (setup_canvas.pixels[i] & 0xFFFFFF);
        EXPECT_EQ(differ, 0u) << "the screen shows the canvas";
        // The pattern stands untouched in the last rows, far from the texts' haze.
        for (int x = 0; x < w; x++)
            ASSERT_EQ(px(x, h - 2), setup_canvas.clean[(size_t)(h - 2) * w + x]) << x;
        int accent = 0, white_ink = 0, red_ink = 0;
        for (uint32_t p : shot) {
            accent += p == SETUP_ACCENT;
            white_ink += p == 0xFFFFFF;
            red_ink += p == SETUP_STATUS_RED;
        }
        EXPECT_GT(accent, w * 4);
        EXPECT_EQ(red_ink > 100, c.status[0] != 0);
        if (c.state != 3) {
            EXPECT_GT(white_ink + red_ink, 100) << "the texts";
        }
        // Each item's band: an accent edge over the whole width (the lower one: the upper item's
        // shadow falls on the lower item's upper edge), black inside, accent label ink.
        const int items = c.state == 0 ? 1 : (c.state == 1 ? 0 : 2);
        for (int i = 0; i < items; i++) {
            const RECT band = setup_canvas.hit[i];
            for (int x = 0; x < w; x += 7)
                EXPECT_EQ(px(x, band.bottom - 1), SETUP_ACCENT) << i << " " << x;
            EXPECT_EQ(px(3, (band.top + band.bottom) / 2), 0u) << i;
            int label = 0;
            for (int y = band.top + 4; y < band.bottom - 4; y++)
                for (int x = 40; x < w - 40; x++)
                    label += px(x, y) == SETUP_ACCENT;
            EXPECT_GT(label, 30) << "the label or the tick box of item " << i;
        }
        if (c.state == 1) {
            // The bar: accent up to 467/1000 of its run from 60 to the width less 60.
            const int y = setup_canvas.band_top + 33 / 2;
            const int end = 60 + 467 * (w - 120) / 1000;
            EXPECT_EQ(px(61, y), SETUP_ACCENT);
            EXPECT_EQ(px(end - 1, y), SETUP_ACCENT);
            EXPECT_EQ(px(end + 1, y), 0u);
            EXPECT_STREQ(setup_window.counters[0], L"467 of 1000");
        }
        if (c.state == 2) {
            EXPECT_STREQ(setup_window.texts[1], L"Done.");
            // The tick: accent strokes inside the box's black inside.
            const RECT box = setup_canvas.hit[1];
            int tick = 0;
            for (int y = box.top; y < box.bottom; y++)
                for (int x = 0; x < w / 3 + 60; x++)
                    tick += px(x, y) != 0 && px(x, y) != SETUP_ACCENT;
            EXPECT_GT(tick, 0) << "the check mark's smoothed edges";
        }
    }
}

struct ResultCase {
    const char* name;
    int result, reason;
    uint64_t needed;
    int japanese;
    int state, height;
    const wchar_t* status; // of the display language
    const wchar_t* box;    // the message box's text, or null when none
};

TEST(FirstStartWindow, EachImportResultGivesItsStateAndTexts) {
    const ResultCase cases[] = {
        {"done", 1, 0, 0, 0, 2, 222, L"", nullptr},
        {"not the game's source", 0, 0, 0, 0, 0, 205, L"Invalid game source.", nullptr},
        {"no room", -1, 1, 5ull * 1048576 + 1048575, 0, 0, 205, L"Not enough disk space (5 MB needed).",
         nullptr},
        {"no room, Japanese", -1, 1, 3ull * 1048576, 1, 0, 205, L"空き容量が足りません（3MB必要です）。",
         nullptr},
        {"copying failed", -1, 0, 0, 0, 0, 205, L"Copying the game's files failed.", nullptr},
        {"modified", -1, 2, 0, 0, 0, 205, L"",
         L"The Steam files have been modified. Please verify their integrity in the game's properties on "
         L"Steam to "
         L"restore the game's files and try again."},
        {"modified, Japanese", -1, 2, 0, 1, 0, 205, L"",
         L"Steamのファイルが変更されています。Steamのゲームのプロパティからファイルの整合性を確認して元に戻し"
         L"、もう一"
         L"度お試しください。"},
    };
    const DWORD main_thread = GetCurrentThreadId();
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow open(1, c.japanese);
        ASSERT_NE(open.window, nullptr);
        setup_window.reason = c.reason;
        setup_window.needed = c.needed;
        std::wstring box_text;
        Driver driver([&](Driver& d) {
            if (!c.box) return;
            HWND box = wait_window(main_thread, L"#32770", L"Vexalon");
            if (!box) {
                d.failed = "no message box";
                return;
            }
            HWND label = FindWindowExW(box, nullptr, L"Static", nullptr);
            wchar_t text[600] = {};
            while (label && !text[0]) {
                GetWindowTextW(label, text, 600);
                if (!text[0]) label = FindWindowExW(box, label, L"Static", nullptr);
            }
            box_text = text;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        setup_show_result(c.result);
        driver.worker.join();
        EXPECT_EQ(driver.failed, "");
        if (c.box) {
            EXPECT_EQ(box_text, c.box);
        }
        EXPECT_EQ(setup_window.state, c.state);
        EXPECT_EQ(setup_canvas.height, c.height);
        EXPECT_EQ(setup_window.busy, 0);
        EXPECT_EQ(setup_window.progress, -1);
        EXPECT_EQ(std::wstring(setup_window.texts[c.japanese * 2]), c.status);
        if (c.result == 1) {
            EXPECT_STREQ(setup_window.texts[1], L"Done.");
            EXPECT_EQ(setup_window.zoom[0], 1.08);
            EXPECT_EQ(setup_window.ticked, 1);
        } else {
            EXPECT_EQ(std::wstring(setup_window.texts[1]).rfind(L"This game requires Kestrova on Steam.", 0),
                      0u);
        }
    }
}

uint64_t g_now;
uint64_t test_clock(void) {
    return g_now;
}

TEST(FirstStartWindow, ProgressRepaintsAtMostEveryTenthOfASecondButAlwaysAtTheEnd) {
    OpenWindow open(1);
    ASSERT_NE(open.window, nullptr);
    setup_clock_ms = test_clock;
    setup_window.caption[0] = L"Copying and converting KSTR files:";
    struct Step {
        uint64_t now, done, total;
        int repaints;
        const wchar_t* counter;
        int progress;
    } steps[] = {
        {10000, 1048575, 10ull << 20, 1, L"0 of 10", 99},
        {10050, 2ull << 20, 10ull << 20, 1, L"0 of 10", 99}, // 50 ms after: none
        {10099, 3ull << 20, 10ull << 20, 1, L"0 of 10", 99},
        {10100, 4ull << 20, 10ull << 20, 2, L"4 of 10", 400},
        {10120, 10ull << 20, 10ull << 20, 3, L"10 of 10", 1000}, // the end always
        {10130, 0, 0, 4, L"0 of 0", 0},                          // 0 of 0 is also an end
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        g_now = s.now;
        setup_import_progress(s.done, s.total);
        EXPECT_EQ(setup_window.repaints, s.repaints);
        EXPECT_STREQ(setup_window.counters[0], s.counter);
        EXPECT_EQ(setup_window.progress, s.progress);
    }
    EXPECT_STREQ(setup_window.counters[1], L"0 / 0");
    setup_clock_ms = GetTickCount64;
}

// ---- The flow.

TEST(FirstStartFlow, ATooLongFolderIsRefusedWithoutAWindow) {
    const std::string folder = "C:\\" + std::string(300, 'a');
    const size_t mark = test_log_text().size();
    EXPECT_EQ(setup_first_start(folder.c_str(), 0), 0);
    EXPECT_NE(test_log_text().substr(mark).find("setup: the game folder is longer than 260 characters"),
              std::string::npos);
    EXPECT_EQ(setup_window.window, nullptr);
}

TEST(FirstStartFlow, NotFoundOpensThePickerWhichCancelledLeavesTheButtonWorking) {
    test_files::TempFolder folder("game");
    CreateDirectoryA((folder / "home").c_str(), nullptr);
    // No Steam value and no Proton variables: nothing is found (the Linux home has no collection).
    const DWORD main_thread = GetCurrentThreadId();
    struct Seen {
        std::wstring status, main;
        int state = -1, busy = -1;
        int pickers = 0;
    } seen;
    Driver driver([&](Driver& d) {
        HWND window = wait_window(main_thread, L"VexaFirstStart", L"Vexalon");
        if (!window) {
            d.failed = "no first-start window";
            return;
        }
        for (int round = 0; round < 2; round++) {
            PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
            HWND picker = wait_window(main_thread, L"#32770", L"Pick the Kestrova folder");
            if (!picker) {
                d.failed = "no picker";
                return;
            }
            seen.pickers++;
            seen.status = setup_window.texts[0];
            seen.state = setup_window.state;
            seen.busy = setup_window.busy;
            PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
            wait_for([&] { return !IsWindow(picker); });
            Sleep(50);
        }
        seen.main = setup_window.texts[1];
        PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(setup_first_start((folder / "ORIG_GAME").c_str(), 0), 0);
    driver.worker.join();
    ASSERT_EQ(driver.failed, "");
    EXPECT_EQ(seen.pickers, 2) << "after a cancel the button searches again";
    EXPECT_EQ(seen.status, L"Kestrova was not found.");
    EXPECT_EQ(seen.state, 0);
    EXPECT_EQ(seen.busy, 0);
    EXPECT_EQ(seen.main.rfind(L"This game requires Kestrova on Steam.", 0), 0u);
    EXPECT_EQ(setup_window.window, nullptr);
}

// The folder picked: the users' shared folder, which holds no collection and neither do the
// folders above it. The picker's tree opens every folder on the way to a selection and lists all
// of its entries, a few milliseconds each under Wine: a folder under the temporary folder, which
// every test program of the prefix shares (and which holds what any of them left behind), would
// make the pick take as long as that folder is crowded.
std::wstring shared_folder(void) {
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Public, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

TEST(FirstStartFlow, APickedFolderWithoutTheCollectionIsRefused) {
    test_files::TempFolder folder("game");
    const std::wstring elsewhere = shared_folder();
    ASSERT_NE(elsewhere, L"");
    const DWORD main_thread = GetCurrentThreadId();
    std::wstring status_after;
    Driver driver([&](Driver& d) {
        HWND window = wait_window(main_thread, L"VexaFirstStart", L"Vexalon");
        if (!window) {
            d.failed = "no first-start window";
            return;
        }
        PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
        HWND picker = wait_window(main_thread, L"#32770", L"「ケストローバ」のフォルダを選択してください");
        if (!picker) {
            d.failed = "no picker";
            return;
        }
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(elsewhere.c_str()));
        Sleep(100);
        PostMessageW(picker, WM_COMMAND, IDOK, 0);
        wait_for([&] { return !IsWindow(picker); });
        Sleep(100);
        status_after = setup_window.texts[2];
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(setup_first_start((folder / "ORIG_GAME").c_str(), 1), 0);
    driver.worker.join();
    ASSERT_EQ(driver.failed, "");
    EXPECT_EQ(status_after, L"無効なゲームソースです。");
}

// Without room the import ends right after the search, so the window would be busy only for a
// moment that a loaded machine's driver can miss. The room answer therefore waits (on the window's
// thread, still busy) until the driver has seen the busy window and sent its input, and lets the
// window take that input before answering, as the import's progress does.
HANDLE g_input_sent = nullptr;

int little_room(const wchar_t*, uint64_t* bytes) {
    if (g_input_sent) {
        WaitForSingleObject(g_input_sent, 30000);
        setup_pump_messages();
    }
    *bytes = 1000;
    return 1;
}

// The collection under a Steam folder named by the registry, imported through the window.
TEST(FirstStartFlow, AFoundCollectionIsImportedWithProgressThenPlayContinues) {
    struct Case {
        const char* name;
        bool no_room;
        int result;
    } cases[] = {{"imported", false, 1}, {"no room, then quit", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program;
        test_files::TempFolder steam("steam"), parent("dest");
        const std::string collection_folder = steam / "steamapps\\common\\KESTROVA";
        for (const char* part : {"steamapps", "steamapps\\common", "steamapps\\common\\KESTROVA"})
            CreateDirectoryA((steam / part).c_str(), nullptr);
        TestCollection collection = standard_collection();
        collection.write(collection_folder, program.path);
        SteamPathValue value(steam.path);
        import_test_hooks.free_space = c.no_room ? little_room : nullptr;
        g_input_sent = c.no_room ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
        const DWORD main_thread = GetCurrentThreadId();
        struct Seen {
            int busy_seen = 0, done_state = -1, repaints = 0;
            std::wstring status;
        } seen;
        Driver driver([&](Driver& d) {
            HWND window = wait_window(main_thread, L"VexaFirstStart", L"Vexalon");
            if (!window) {
                d.failed = "no first-start window";
                return;
            }
            PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
            wait_for([] { return setup_window.busy == 1; }, 10000);
            seen.busy_seen = setup_window.busy;
            // Input while busy does nothing: a second search or a close would show.
            PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
            PostMessageW(window, WM_CLOSE, 0, 0);
            if (g_input_sent) SetEvent(g_input_sent);
            if (!wait_for([] { return setup_window.busy == 0; }, 120000)) {
                d.failed = "the import did not end";
                return;
            }
            Sleep(50);
            seen.done_state = setup_window.state;
            seen.repaints = setup_window.repaints;
            seen.status = setup_window.texts[0];
            if (setup_window.state == 2) {
                // Untick the shortcut (the desktop stays as it is), then Play.
                PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
                PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
                PostMessageW(window, WM_KEYDOWN, VK_UP, 0);
                PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
            } else {
                PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        });
        const std::string destination = parent / "ORIG_GAME";
        EXPECT_EQ(setup_first_start(destination.c_str(), 0), c.result);
        driver.worker.join();
        import_test_hooks.free_space = nullptr;
        if (g_input_sent) CloseHandle(g_input_sent);
        g_input_sent = nullptr;
        place_file_table({});
        ASSERT_EQ(driver.failed, "");
        EXPECT_EQ(seen.busy_seen, 1);
        if (c.no_room) {
            wchar_t want[200];
            swprintf(want, 200, L"Not enough disk space (%llu MB needed).",
                     (unsigned long long)(import_bytes_needed() / 1048576));
            EXPECT_EQ(seen.status, want);
            EXPECT_EQ(seen.done_state, 0);
        } else {
            EXPECT_EQ(seen.done_state, 2);
            EXPECT_GE(seen.repaints, 1);
            EXPECT_EQ(setup_game_files_present(destination.c_str()), 1);
            EXPECT_EQ(setup_window.ticked, 0);
        }
    }
}

// A window of a process, by class, waited for up to ms.
HWND wait_process_window(DWORD process, const wchar_t* class_name, int ms = 30000) {
    struct Find {
        DWORD id;
        const wchar_t* name;
        HWND found;
    } find = {process, class_name, nullptr};
    for (int waited = 0; waited < ms && !find.found; waited += 10) {
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                Find* f = reinterpret_cast<Find*>(param);
                DWORD owner = 0;
                wchar_t name[64] = {};
                GetWindowThreadProcessId(window, &owner);
                GetClassNameW(window, name, 64);
                if (owner != f->id || wcscmp(name, f->name) != 0 || !IsWindowVisible(window)) return TRUE;
                f->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        if (!find.found) Sleep(10);
    }
    return find.found;
}

// The exit code of a started program once it ended (ended after 30 s when it has not); its
// handles closed.
DWORD process_end(PROCESS_INFORMATION& process) {
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 9);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = PROCESS_INFORMATION{};
    return code;
}

// The built program copied into a fresh folder, with the shipped files of its data\ASSETS
// folder when assets is set, and started there as a new user starts it (no vexa.ini); its
// language question waited for.
struct BuiltFirstStart {
    test_files::TempFolder folder;
    PROCESS_INFORMATION process = {};
    bool started = false;
    HWND language = nullptr;

    BuiltFirstStart(const char* tag, bool assets) : folder(tag) {
        SetCursorPos(0, 0);
        started = start(assets);
        if (started) language = wait_process_window(process.dwProcessId, L"VexaVersion");
    }
    bool start(bool assets) {
        std::string built = test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS;
        for (char& c : built)
            if (c == '/') c = '\\';
        const std::string program = folder / "VEXA+.exe";
        if (!CopyFileA((built + "\\VEXA+.exe").c_str(), program.c_str(), FALSE)) return false;
        if (assets) {
            CreateDirectoryA((folder / "data").c_str(), nullptr);
            CreateDirectoryA((folder / "data\\ASSETS").c_str(), nullptr);
            WIN32_FIND_DATAA found;
            HANDLE find = FindFirstFileA((built + "\\data\\ASSETS\\*").c_str(), &found);
            if (find == INVALID_HANDLE_VALUE) return false;
            do {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                const std::string name = std::string("data\\ASSETS\\") + found.cFileName;
                if (!CopyFileA((built + "\\" + name).c_str(), (folder / name).c_str(), FALSE)) return false;
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        std::string line = "\"" + program + "\" --no-finish";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        return CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.path.c_str(), &startup, &process);
    }
    // The exit code once the program ended (ended after 30 s when it has not).
    DWORD exit_code() {
        if (!started) return DWORD(-1);
        started = false;
        return process_end(process);
    }
    ~BuiltFirstStart() { exit_code(); }
};

// The built program's very first start in a folder without the game's files: the language
// question, its answer kept, then the first-start window; quitting there ends with 1.
TEST(FirstStartFlow, TheBuiltProgramAsksTheLanguageThenOpensTheFirstStartWindow) {
    BuiltFirstStart run("first", false);
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.language, nullptr) << "the language question";
    if (run.language) PostMessageW(run.language, WM_KEYDOWN, VK_RETURN, 0);
    HWND first = wait_process_window(run.process.dwProcessId, L"VexaFirstStart");
    EXPECT_NE(first, nullptr) << "the first-start window";
    if (first) {
        RECT client;
        GetClientRect(first, &client);
        EXPECT_EQ(client.right, 776);
        EXPECT_EQ(client.bottom, 205);
        wchar_t title[32] = {};
        GetWindowTextW(first, title, 32);
        EXPECT_STREQ(title, L"Vexalon");
        PostMessageW(first, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    EXPECT_EQ(run.exit_code(), 1u) << "quitting the first start ends the program with 1";
    const std::string settings = test_files::read(run.folder / "vexa.ini");
    EXPECT_NE(settings.find("version = japanese"), std::string::npos) << "Enter at once: Japanese\n"
                                                                      << settings;
}

// A flag's place in a picture of the language question: the rectangle its frame colour
// surrounds. The frame's top and bottom are the rows that hold at least 100 pixels of that
// colour (the text above holds no such run); the picture starts as many rows below the top.
struct FlagPlace {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
FlagPlace flag_place(const std::vector<uint32_t>& shot, int w, int h, uint32_t frame) {
    int first = -1, last = -1, band = 0, left = 0, right = 0;
    for (int y = 0; y < h; y++) {
        int count = 0, row_left = w, row_right = 0;
        for (int x = 0; x < w; x++)
            if (shot[size_t(y) * w + x] == frame) {
                count++;
                row_left = std::min(row_left, x);
                row_right = x + 1;
            }
        if (count < 100) continue;
        if (first < 0) {
            first = y;
            left = row_left;
            right = row_right;
        }
        if (y == first + band) band++;
        last = y;
    }
    if (first < 0) return FlagPlace{};
    return FlagPlace{left + band, first + band, right - band, last + 1 - band};
}

// The built program's language question, with the shipped packs beside it, shows both flags:
// each flag's rectangle holds more than one colour (a missing picture leaves it the frame's
// colour), the Japanese one red in its middle and white in its corner.
TEST(FirstStartFlow, TheBuiltProgramsLanguageQuestionShowsBothFlags) {
    BuiltFirstStart run("flags", true);
    ASSERT_TRUE(run.started);
    HWND language = run.language;
    EXPECT_NE(language, nullptr) << "the language question";
    if (language) {
        RECT client;
        GetClientRect(language, &client);
        const int w = client.right, h = client.bottom;
        const uint32_t selected = 0xFFDC28, other = 0x969696; // the frames' colours
        std::vector<uint32_t> shot;
        EXPECT_TRUE(wait_for([&] {
            shot = client_shot(language, w, h);
            return std::count(shot.begin(), shot.end(), other) > 100;
        }));
        const char* const* names = ui_icon_names::FLAGS;
        for (int i = 0; i < 2; i++) {
            const FlagPlace f = flag_place(shot, w, h, i == 0 ? selected : other);
            EXPECT_FALSE(f.empty()) << names[i] << ": no picture inside its frame";
            if (f.empty()) continue;
            uint32_t seen = shot[size_t(f.top) * w + f.left];
            int colours = 1;
            for (int y = f.top; y < f.bottom; y++)
                for (int x = f.left; x < f.right; x++)
                    if (shot[size_t(y) * w + x] != seen) colours++, seen = shot[size_t(y) * w + x];
            EXPECT_GT(colours, 1) << names[i] << ": its rectangle is all one colour";
            if (i != 0) continue;
            const uint32_t middle = shot[size_t((f.top + f.bottom) / 2) * w + (f.left + f.right) / 2];
            const uint32_t corner = shot[size_t(f.top + 1) * w + f.left + 1];
            const auto channel = [](uint32_t p, int shift) { return int(p >> shift & 255); };
            EXPECT_TRUE(channel(middle, 16) > 150 && channel(middle, 8) < 70 && channel(middle, 0) < 90)
                << names[i] << ": the middle is not red but " << std::hex << middle;
            EXPECT_TRUE(channel(corner, 16) > 230 && channel(corner, 8) > 230 && channel(corner, 0) > 230)
                << names[i] << ": the corner is not white but " << std::hex << corner;
        }
        PostMessageW(language, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    EXPECT_EQ(run.exit_code(), 0u) << "no answer: the program ends";
}

// ---- The shortcut.

struct LinkFacts {
    std::wstring target, folder, icon, description;
    int icon_index = -1;
};
LinkFacts read_link(const std::wstring& path) {
    LinkFacts facts;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
                wchar_t text[MAX_PATH] = {};
                link->GetPath(text, MAX_PATH, nullptr, 0);
                facts.target = text;
                link->GetWorkingDirectory(text, MAX_PATH);
                facts.folder = text;
                link->GetIconLocation(text, MAX_PATH, &facts.icon_index);
                facts.icon = text;
                link->GetDescription(text, MAX_PATH);
                facts.description = text;
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return facts;
}

TEST(Shortcut, TheLinkOnTheDesktopNamesTheProgramItsFolderIconAndDescription) {
    // The desktop belongs to the shared test prefix: under the registry tests' lock, and the
    // link taken away after.
    SteamPathValue lock("");
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring program_folder = program;
    program_folder.resize(program_folder.rfind(L'\\'));
    wchar_t* desktop = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &desktop)));
    const std::wstring link = std::wstring(desktop) + L"\\VEXA+.lnk";
    CoTaskMemFree(desktop);
    DeleteFileW(link.c_str());
    const size_t mark = test_log_text().size();
    ASSERT_TRUE(setup_make_shortcut(nullptr));
    EXPECT_NE(test_log_text().substr(mark).find("shortcut: VEXA+ made on the desktop"), std::string::npos);
    const LinkFacts facts = read_link(link);
    EXPECT_EQ(facts.target, program);
    EXPECT_EQ(facts.folder, program_folder);
    EXPECT_EQ(facts.icon, program);
    EXPECT_EQ(facts.icon_index, 0);
    EXPECT_EQ(facts.description, L"VEXA+");
    EXPECT_TRUE(DeleteFileW(link.c_str()));

    // A folder that cannot hold it: false and its line.
    const size_t again = test_log_text().size();
    EXPECT_FALSE(setup_make_shortcut(L"C:\\no such folder here\\deeper"));
    EXPECT_NE(test_log_text().substr(again).find("shortcut: the desktop's shortcut could not be made"),
              std::string::npos);
}

TEST(Shortcut, TheOfferMakesItUnlessUntickedAndShowsNoText) {
    SteamPathValue lock("");
    wchar_t* desktop = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &desktop)));
    const std::wstring link = std::wstring(desktop) + L"\\VEXA+.lnk";
    CoTaskMemFree(desktop);
    struct Case {
        const char* name;
        std::vector<UINT> keys; // 0: the close button
        bool made;
    } cases[] = {
        {"closed", {0}, true},
        {"Enter on Play", {VK_RETURN}, true},
        {"unticked, then closed", {VK_DOWN, VK_SPACE, 0}, false},
        {"unticked, ticked, Escape", {VK_TAB, VK_SPACE, VK_SPACE, VK_ESCAPE}, true},
    };
    const DWORD main_thread = GetCurrentThreadId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(link.c_str());
        int state = -1, height = -1;
        std::wstring texts;
        Driver driver([&](Driver& d) {
            HWND window = wait_window(main_thread, L"VexaFirstStart", L"Vexalon");
            if (!window) {
                d.failed = "no offer window";
                return;
            }
            state = setup_window.state;
            height = setup_canvas.height;
            for (int i = 0; i < 4; i++)
                texts += setup_window.texts[i];
            for (UINT key : c.keys) {
                if (key)
                    PostMessageW(window, WM_KEYDOWN, key, 0);
                else
                    PostMessageW(window, WM_CLOSE, 0, 0);
                Sleep(20);
            }
        });
        EXPECT_EQ(setup_offer_shortcut(0), 1);
        driver.worker.join();
        ASSERT_EQ(driver.failed, "");
        EXPECT_EQ(state, 3);
        EXPECT_EQ(height, 144);
        EXPECT_EQ(texts, L"");
        EXPECT_EQ(GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES, c.made);
        DeleteFileW(link.c_str());
    }
}

// ---- The built program's first start as a player meets it: its windows found by class and
// title, answered with clicks and keys typed through XTEST (never a window message).

// A program folder as the player unpacks it (the program, the files the build ships in
// data\ASSETS and the port's other files) with no settings and no game files; the program started
// there without options, as a player starts it.
struct PlayerStart {
    test_files::TempFolder folder{"player-start"};
    PROCESS_INFORMATION process = {};
    ULONGLONG started_at = 0;

    PlayerStart() {
        SetCursorPos(0, 0);
        std::string built = test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS;
        for (char& c : built)
            if (c == '/') c = '\\';
        EXPECT_TRUE(CopyFileA((built + "\\VEXA+.exe").c_str(), (folder / "VEXA+.exe").c_str(), FALSE));
        CreateDirectoryA((folder / "data").c_str(), nullptr);
        CreateDirectoryA((folder / "data\\ASSETS").c_str(), nullptr);
        for (const char* name :
             {"fonts.pak", "icons.pak", "sounds.pak", "patch_notes.txt", "patch_notes_ja.txt"})
            EXPECT_TRUE(CopyFileA((built + "\\data\\ASSETS\\" + name).c_str(),
                                  (folder / (std::string("data\\ASSETS\\") + name)).c_str(), FALSE))
                << name;
        test_files::write(folder / "data\\ASSETS\\SDL3.dll", "not a library: no controllers here");
        test_files::write(folder / "data\\ASSETS\\gamecontrollerdb.txt", "# the controllers' names\n");
        test_files::write(folder / "data\\ASSETS\\fighter14_PL0EPAK.BIN", std::string(4096, '\x0E'));
        test_files::write(folder / "data\\ASSETS\\kstr_sounds.bin", "the recipe, once a collection is made");
    }
    ~PlayerStart() { end(); }
    bool start() {
        end();
        const std::string program = folder / "VEXA+.exe";
        std::string line = "\"" + program + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started_at = GetTickCount64();
        return CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.path.c_str(), &startup, &process);
    }
    // A visible top-level window of the run with this class and the title "Vexalon".
    HWND window(const wchar_t* class_name, int ms = 30000) {
        HWND w = wait_process_window(process.dwProcessId, class_name, ms);
        wchar_t title[32] = {};
        if (w) GetWindowTextW(w, title, 32);
        return w && wcscmp(title, L"Vexalon") == 0 ? w : nullptr;
    }
    double seconds() const { return double(GetTickCount64() - started_at) / 1000.0; }
    // The exit code once the run ended (ended after 30 s when it has not); -1 when none ran.
    long end() { return process.hProcess ? long(process_end(process)) : -1; }
    // The game folder's files that an import writes: none may be there, half made or whole.
    std::vector<std::string> game_files() const { return list_files(folder / "data\\ORIG_GAME"); }
    std::string log() const { return test_files::read(folder / "logs\\port.log"); }
};

// The red of a status text in a shot of the first-start window.
int status_pixels(HWND window) {
    const std::vector<uint32_t> shot = client_shot(window, 776, 205);
    return int(std::count(shot.begin(), shot.end(), 0xFF3C3Cu));
}

// The language question answered with a click on the English flag (the unselected one at the
// start, its frame grey): true when the click was sent.
bool click_english(HWND language, const std::string& folder) {
    RECT client;
    GetClientRect(language, &client);
    std::vector<uint32_t> shot;
    if (!wait_for([&] {
            shot = client_shot(language, client.right, client.bottom);
            return std::count(shot.begin(), shot.end(), 0x969696u) > 100;
        }))
        return false;
    const FlagPlace english = flag_place(shot, client.right, client.bottom, 0x969696);
    if (english.empty()) return false;
    return player_click(language, (english.left + english.right) / 2, (english.top + english.bottom) / 2,
                        folder);
}

// The first-start window's button, "Auto-Detect Kestrova installation", in the ask state at 96
// DPI: its band is centred at 136 + 33 / 2 units across the whole width.
bool click_auto_detect(HWND first, const std::string& folder) {
    return player_click(first, 776 / 2, 136 + 33 / 2, folder);
}

// The very first start with the collection where Steam's registry says: the English flag clicked,
// the first-start window's button clicked, the collection found and its import run from the
// window. The shipped build's file table of the game's disc is not whole (the console game's data
// is not in this project: the rows past those the game's own tables give are empty), so the import
// refuses to begin and the window says the source cannot be used (the log says why);
// the player quits with Escape (exit code 1), nothing of the game's files is written, and the
// next start goes straight to the first-start window in English.
TEST(FirstStartProgram, AsAPlayerTheLanguageIsClickedAndTheFoundCollectionsImportRunsFromTheWindow) {
    PlayerStart run;
    test_files::TempFolder steam("steam");
    const std::string collection_folder = steam / "steamapps\\common\\KESTROVA";
    for (const char* part : {"steamapps", "steamapps\\common", "steamapps\\common\\KESTROVA"})
        CreateDirectoryA((steam / part).c_str(), nullptr);
    TestCollection collection = standard_collection();
    collection.write(collection_folder, run.folder.path);
    place_file_table({}); // (the collection's writer gives this process the table; the program has its own)
    SteamPathValue value(steam.path);
    ASSERT_TRUE(run.start());
    HWND language = run.window(L"VexaVersion");
    ASSERT_NE(language, nullptr) << "the language question";
    const double to_question = run.seconds();
    ASSERT_TRUE(click_english(language, run.folder.path)) << "the click on the English flag";
    HWND first = run.window(L"VexaFirstStart");
    ASSERT_NE(first, nullptr) << "the first-start window";
    const double to_window = run.seconds();
    RECT client;
    GetClientRect(first, &client);
    EXPECT_EQ(client.right, 776);
    EXPECT_EQ(client.bottom, 205);
    ASSERT_TRUE(wait_for([&] { return IsWindowVisible(first) && status_pixels(first) == 0; }, 10000));
    ASSERT_TRUE(click_auto_detect(first, run.folder.path));
    // The search, then the import: the window shows the outcome in red.
    EXPECT_TRUE(wait_for([&] { return status_pixels(first) > 100; }, 120000)) << "the outcome's status";
    Sleep(300);
    EXPECT_TRUE(player_keys(first, "Escape", run.folder.path));
    EXPECT_EQ(run.end(), 1) << "quitting the first start ends the program with 1";
    printf("figures: the first start: %.1f s to the language question, %.1f s to the first-start window; "
           "0 bytes imported (the build's file table is not whole)\n",
           to_question, to_window);
    const std::string settings = test_files::read(run.folder / "vexa.ini");
    EXPECT_NE(settings.find("version = english"), std::string::npos) << "the flag clicked\n" << settings;
    const std::string log = run.log();
    // (the log keeps only the last part of a path: the collection's folder is named by it)
    EXPECT_NE(log.find("the collection: the import from KESTROVA ended with 0: The game's file table "),
              std::string::npos)
        << log;
    EXPECT_TRUE(run.game_files().empty()) << "nothing of the game's files written";
    // The next start resumes: no question, the first-start window at once.
    ASSERT_TRUE(run.start());
    HWND again = run.window(L"VexaFirstStart");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(wait_process_window(run.process.dwProcessId, L"VexaVersion", 200), nullptr) << "asked once";
    EXPECT_TRUE(player_keys(again, "Escape", run.folder.path));
    EXPECT_EQ(run.end(), 1);
}

// Each way a player can leave the first start ends the program as it should, writes none of the
// game's files, and lets the next start go on from where the player left: closing the language
// question (0, nothing kept: the question comes again), and cancelling the folder picker that a
// search which found nothing opens (back in the window with the not-found status, then 1).
TEST(FirstStartProgram, EachCancelEndsAsItShouldAndTheNextStartResumes) {
    {
        SCOPED_TRACE("the language question closed");
        PlayerStart run;
        ASSERT_TRUE(run.start());
        HWND language = run.window(L"VexaVersion");
        ASSERT_NE(language, nullptr);
        Sleep(300);
        EXPECT_TRUE(player_keys(language, "Escape", run.folder.path));
        EXPECT_EQ(run.end(), 0);
        EXPECT_EQ(test_files::read(run.folder / "vexa.ini").find("version ="), std::string::npos);
        EXPECT_TRUE(run.game_files().empty());
        ASSERT_TRUE(run.start());
        language = run.window(L"VexaVersion");
        EXPECT_NE(language, nullptr) << "asked again";
        if (language) {
            EXPECT_TRUE(player_keys(language, "Escape", run.folder.path));
        }
        EXPECT_EQ(run.end(), 0);
    }
    {
        SCOPED_TRACE("the folder picker cancelled");
        PlayerStart run;
        ASSERT_TRUE(run.start());
        HWND language = run.window(L"VexaVersion");
        ASSERT_NE(language, nullptr);
        ASSERT_TRUE(click_english(language, run.folder.path));
        HWND first = run.window(L"VexaFirstStart");
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(wait_for([&] { return status_pixels(first) == 0; }, 10000));
        ASSERT_TRUE(click_auto_detect(first, run.folder.path));
        HWND picker = wait_process_window(run.process.dwProcessId, L"#32770", 60000);
        ASSERT_NE(picker, nullptr) << "the folder picker, as nothing was found";
        EXPECT_GT(status_pixels(first), 100) << "the not-found status behind it";
        Sleep(500);
        EXPECT_TRUE(player_keys(picker, "Escape", run.folder.path));
        EXPECT_TRUE(wait_for([&] { return !IsWindow(picker); }, 10000)) << "the picker closed";
        EXPECT_TRUE(IsWindow(first)) << "the first-start window stays";
        EXPECT_GT(status_pixels(first), 100);
        Sleep(300);
        EXPECT_TRUE(player_keys(first, "Escape", run.folder.path));
        EXPECT_EQ(run.end(), 1);
        EXPECT_TRUE(run.game_files().empty());
        ASSERT_TRUE(run.start());
        HWND again = run.window(L"VexaFirstStart");
        EXPECT_NE(again, nullptr) << "the first-start window at once";
        if (again) {
            EXPECT_TRUE(player_keys(again, "Escape", run.folder.path));
        }
        EXPECT_EQ(run.end(), 1);
    }
}

} // namespace
