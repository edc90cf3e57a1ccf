// VEXA+.exe on a kit-made game folder: copied into a fresh folder with English settings, run
// under the session's display for a while (VEXA_KIT_RUN_SECONDS, 8 by default; 60 for the
// minute's run) and closed as a player would: power-on and the boot run and the program ends
// with 0.
#include "game/testkit/kit.h"
#include "shell/tests/test_files.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

std::string built_program() {
    return test_files::built_path(VEXA_BIN_FROM_TESTS, "VEXA+.exe");
}

// The window tests' desktop: one test at a time may have the front.
struct Desktop {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "vexa_window_desktop_tests");
    Desktop() {
        if (mutex) WaitForSingleObject(mutex, INFINITE);
    }
    ~Desktop() {
        if (!mutex) return;
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
};

struct FoundWindow {
    DWORD pid;
    HWND window;
};

HWND program_window(DWORD pid, DWORD timeout_ms) {
    FoundWindow found = {pid, nullptr};
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (!found.window && GetTickCount64() < end) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                FoundWindow* f = reinterpret_cast<FoundWindow*>(data);
                DWORD pid = 0;
                char name[64] = "";
                GetWindowThreadProcessId(window, &pid);
                if (pid != f->pid || !GetClassNameA(window, name, sizeof name) || strcmp(name, "vexaport"))
                    return TRUE;
                f->window = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (!found.window) Sleep(50);
    }
    return found.window;
}

TEST(KitProgram, VexaOnAKitMadeFolderRunsPowerOnAndTheBootAndEndsCleanly) {
    Desktop desktop;
    test_files::TempFolder folder("kit-program");
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();
    ASSERT_TRUE(test_files::write(folder / "vexa.ini", "[game]\nversion = english\n"));
    {
        KitDisc disc(folder / "disc");
        disc.put_start_up_files();
    }
    const char* seconds_text = getenv("VEXA_KIT_RUN_SECONDS");
    const int seconds = seconds_text && atoi(seconds_text) > 0 ? atoi(seconds_text) : 8;

    const std::string program = folder / "VEXA+.exe";
    std::string command = "\"" + program + "\" \"" + (folder / "disc") + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.path.c_str(), &startup, &process));
    HWND window = program_window(process.dwProcessId, 60000);
    EXPECT_NE(window, nullptr);
    if (window) {
        Sleep(DWORD(seconds) * 1000);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    DWORD code = 99;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);

    const std::string log = test_files::read(folder / "logs\\port.log");
    EXPECT_NE(log.find("the main loop: the C's, from the start-up's frame"), std::string::npos) << log;
    const size_t ended = log.find("the session ended at frame ");
    ASSERT_NE(ended, std::string::npos) << log;
    unsigned long long frames = 0;
    sscanf(log.c_str() + ended, "the session ended at frame %llu", &frames);
    EXPECT_GT(frames, uint64_t(seconds) * 30) << "the game ran on";
    EXPECT_EQ(log.find("the game's thread has nothing to run"), std::string::npos) << log;
    EXPECT_EQ(log.find("crash"), std::string::npos) << log;
}

} // namespace
