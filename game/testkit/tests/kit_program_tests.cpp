// VEXA+.exe on a kit-made game folder: copied into a fresh folder with English settings, run
// under the session's display for a minute (VEXA_KIT_RUN_SECONDS, 60 by default, shortens it for
// a quick look) and closed with Alt+F4 as a player closes it: power-on and the boot run, the game
// keeps up with at least 95 % of the minute's refreshes (60 a second) and the program ends with 0.
#include "game/testkit/kit.h"
#include "base/tests/test_files.h"
#include "shell/tests/player_input.h"
#include "shell/tests/window_test_support.h"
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

TEST(KitProgram, VexaOnAKitMadeFolderRunsPowerOnAndTheBootAndEndsCleanly) {
    DesktopTestLock desktop; // its window takes the front
    test_files::TempFolder folder("kit-program");
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();
    ASSERT_TRUE(test_files::write(folder / "vexa.ini", "[game]\nversion = english\n"));
    {
        KitDisc disc(folder / "disc");
        disc.put_start_up_files();
    }
    const char* seconds_text = getenv("VEXA_KIT_RUN_SECONDS");
    const int seconds = seconds_text && atoi(seconds_text) > 0 ? atoi(seconds_text) : 60;

    const std::string program = folder / "VEXA+.exe";
    std::string command = "\"" + program + "\" \"" + (folder / "disc") + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.path.c_str(), &startup, &process));
    HWND window = test_process_window(process.dwProcessId, "vexaport", nullptr, 60000);
    EXPECT_NE(window, nullptr);
    if (window) {
        Sleep(DWORD(seconds) * 1000);
        EXPECT_TRUE(player_keys(window, "alt+F4", folder.path)) << "Alt+F4 through the X server";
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
    const uint64_t refreshes = uint64_t(seconds) * 60, asked = refreshes * 95 / 100;
    printf("figures: the kit-made folder's run: %d s, %llu frames (at least %llu asked, 95 %% of its %llu "
           "refreshes)\n",
           seconds, frames, (unsigned long long)asked, (unsigned long long)refreshes);
    EXPECT_GE(frames, asked) << "the game kept up with the refreshes";
    // The frame loop's pacing as the program logged it at its end.
    const size_t pacing = log.find(" frames; time between frames: ", ended);
    ASSERT_NE(pacing, std::string::npos) << log;
    const size_t from = log.rfind('\n', pacing) + 1, to = log.find_first_of("\r\n", pacing);
    printf("figures: the kit-made folder's run: %s\n", log.substr(from, to - from).c_str());
    EXPECT_EQ(log.find("the game's thread has nothing to run"), std::string::npos) << log;
    EXPECT_EQ(log.find("crash"), std::string::npos) << log;
}

} // namespace
