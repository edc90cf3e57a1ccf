// Start-up and the run, end to end: VEXA+.exe (and the scripted host of the start-up tests)
// copied into a fresh temporary folder with a synthetic game folder and run there, under Xvfb.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/tests/test_files.h"
#include "shell/tests/test_png.h"
#include "shell/tests/window_test_support.h"
#include "version.h"

namespace {

struct ProgramFolder : test_files::TempFolder {
    ProgramFolder() : test_files::TempFolder("app") {}
};

std::string built_program() {
    std::string relative = VEXA_BIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative + "\\VEXA+.exe";
}

std::string start_up_host() {
    return test_files::program_folder() + "\\app_host.exe";
}

// The updater's stand-in of the start check's tests (it records its command line).
std::string updater_standin() {
    std::string relative = UPDATER_STANDIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative + "\\updater_standin.exe";
}

void make_folders(const std::string& base, const char* const* names) {
    for (; *names; names++)
        CreateDirectoryA((base + "\\" + *names).c_str(), nullptr);
}

const char ENGLISH_SETTINGS[] = "[game]\nversion = english\n";

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

std::vector<std::string> trace_of(const ProgramFolder& folder) {
    return test_files::lines(test_files::read(folder / "trace.txt"));
}

bool traced(const std::vector<std::string>& trace, const std::string& call) {
    for (const std::string& line : trace)
        if (line == call) return true;
    return false;
}

// A started program, ended when the holder goes if it did not end by itself.
struct Started {
    PROCESS_INFORMATION process = {};
    Started(const std::string& program, const std::string& arguments, const std::string& folder) {
        std::string command = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        std::vector<char> line(command.begin(), command.end());
        line.push_back(0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &process))
            process = PROCESS_INFORMATION{};
    }
    ~Started() {
        if (!process.hProcess) return;
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The process's exit code once it ended (at most timeout_ms), else -1.
    long wait(DWORD timeout_ms) {
        if (!process.hProcess || WaitForSingleObject(process.hProcess, timeout_ms) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return (long)code;
    }
    // A top-level window of the process with this class (null: any) and title (null: any),
    // looked for during at most timeout_ms.
    HWND find_window(const char* window_class, const char* title, DWORD timeout_ms) {
        return test_process_window(process.dwProcessId, window_class, title, timeout_ms);
    }
};

// VEXA+.exe run on a synthetic game folder for about 4 s and closed like a player would: its
// port.log once it ended with 0. The port's own files are missing here, so the start check is
// skipped ("--no-finish").
std::string run_the_game(const ProgramFolder& folder) {
    DesktopTestLock desktop; // its window takes the front
    EXPECT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();
    EXPECT_TRUE(test_files::write(folder / "vexa.ini", ENGLISH_SETTINGS));
    test_files::make_game_folder(folder / "disc");
    Started run(folder / "VEXA+.exe", "\"" + (folder / "disc") + "\" --no-finish", folder.path);
    HWND window = run.find_window("vexaport", "Vexalon", 60000);
    EXPECT_NE(window, nullptr);
    if (!window) return "";
    Sleep(4000); // well past the first 60 frames, after which shown frames are counted
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.wait(60000), 0);
    return test_files::read(folder / "logs\\port.log");
}

TEST(AppRun, GivenAGameFolderRunsAtItsClockAndLogsTheRunsEnd) {
    ProgramFolder folder;
    const std::string log = run_the_game(folder);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(contains(log, "Vexalon for PC, built " VEXA_VERSION_TEXT "; game files in ")) << log;
    // The program opens the Vulkan renderer and shows its pictures through the window's images.
    EXPECT_TRUE(contains(log, "Vulkan 1.3 on ")) << log;
    EXPECT_TRUE(contains(log, "renderer: Vulkan")) << log;
    EXPECT_TRUE(contains(log, " window images of ")) << log;
    unsigned long long ended = 0;
    const size_t at = log.find("the session ended at frame ");
    ASSERT_NE(at, std::string::npos) << log;
    sscanf(log.c_str() + at, "the session ended at frame %llu", &ended);
    EXPECT_GT(ended, 60u);
    long long frames = 0;
    double seconds = 0, rate = 0;
    const size_t clock = log.find("the game's clock: ");
    ASSERT_NE(clock, std::string::npos) << log;
    ASSERT_EQ(sscanf(log.c_str() + clock, "the game's clock: %lld frames in %lf s (%lf a second)", &frames,
                     &seconds, &rate),
              3)
        << log.substr(clock, 200);
    EXPECT_GT(frames, 0); // the rate itself is the clock tests' (over a driven counter)
    EXPECT_TRUE(contains(log, "the game's clock: ") &&
                contains(log, " frames caught up unseen after a stop"));
    EXPECT_TRUE(contains(log, "frames; time between frames: mean ")) << log;
    EXPECT_LT(log.find("the session ended at frame "), log.find("frames; time between frames: mean "));
}

// Run by CTest with ALSA's null device as the only sound device (VEXA_TEST_NULL_SOUND set, see
// app_sound.cmake): Wine's audio drivers read the device from the environment the process
// starts with, so only a test started that way can give the game a device.
TEST(AppRunSoundChild, TheSoundModuleStartsOnTheDeviceAndReportsAtTheEnd) {
    if (!getenv("VEXA_TEST_NULL_SOUND")) GTEST_SKIP() << "runs only with ALSA's null device";
    ProgramFolder folder;
    const std::string log = run_the_game(folder);
    EXPECT_TRUE(contains(log, "sound: WASAPI output, ")) << log;
    ASSERT_TRUE(contains(log, "sound output: refilled ")) << log;
    EXPECT_LT(log.find("the session ended at frame "), log.find("sound output: refilled ")) << log;
}

// A window minimised by the system command at the run's first pump (before anything was
// shown), then hidden, is waited for: the run goes on, shows its pictures once the window is
// back, and the system command of Alt+F4 ends it with its reason and end-of-run lines.
TEST(AppRun, AMinimisedOrHiddenWindowIsWaitedForAndAltF4EndsTheRun) {
    DesktopTestLock desktop;
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE));
    ASSERT_TRUE(test_files::write(folder / "vexa.ini", ENGLISH_SETTINGS));
    test_files::make_game_folder(folder / "disc");
    Started run(folder / "VEXA+.exe", "\"" + (folder / "disc") + "\"", folder.path);
    HWND window = run.find_window("vexaport", "Vexalon", 60000);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); // taken by the first pass's pump
    Sleep(2500);
    EXPECT_EQ(run.wait(0), -1) << "a minimised window is no reason to end";
    EXPECT_TRUE(IsIconic(window));
    PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    Sleep(1500);
    ShowWindowAsync(window, SW_HIDE);
    Sleep(1000);
    EXPECT_EQ(run.wait(0), -1) << "nor a hidden one";
    ShowWindowAsync(window, SW_SHOW);
    Sleep(1500);
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_EQ(run.wait(60000), 0);
    const std::string log = test_files::read(folder / "logs\\port.log");
    const size_t no_size =
        log.find("Vulkan: the window has no size (minimised?): nothing shown until it has");
    ASSERT_NE(no_size, std::string::npos) << log;
    EXPECT_NE(log.find(" window images of ", no_size), std::string::npos) << "shown once back: " << log;
    const size_t asked = log.find("window: asked to close: the run ends");
    ASSERT_NE(asked, std::string::npos) << log;
    EXPECT_LT(asked, log.find("the session ended at frame ")) << log;
    EXPECT_NE(log.find("frames; time between frames: mean "), std::string::npos) << log;
    EXPECT_EQ(log.find("surface cannot be read"), std::string::npos) << log;
    unsigned long long ended = 0;
    sscanf(log.c_str() + log.find("the session ended at frame "), "the session ended at frame %llu", &ended);
    EXPECT_GT(ended, 240u) << "the frames ran on while the window was away";
}

TEST(AppRun, MissingGameFilesShowTheirMessageAndEndWithOne) {
    DesktopTestLock desktop;
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE));
    ASSERT_TRUE(test_files::write(folder / "vexa.ini", ENGLISH_SETTINGS));
    const std::string empty = folder / "no game here";
    CreateDirectoryA(empty.c_str(), nullptr);
    Started run(folder / "VEXA+.exe", "\"" + empty + "\" --no-finish", folder.path);
    HWND box = run.find_window("#32770", "Vexalon", 60000);
    ASSERT_NE(box, nullptr);
    char text[800] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_EQ(std::string(text),
              "The game's files were not found in\n" + empty +
                  "\n\n(1ST_READ.BIN and the other files of the disc are expected there.)");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.wait(60000), 1);
}

// The scripted start-up host copied as name into a fresh folder, with the scenario given.
struct HostRun {
    ProgramFolder folder;
    long code = -1;
    HostRun(const char* name, const std::string& scenario) {
        EXPECT_TRUE(CopyFileA(start_up_host().c_str(), (folder / name).c_str(), FALSE)) << start_up_host();
        test_files::write(folder / "app_host.txt", scenario);
    }
    void run(const char* name, const std::string& arguments) {
        code = test_files::run(folder / name, arguments, folder.path);
    }
};

TEST(AppStart, UpdaterHandOffEndsBeforeTheGameFolderIsLookedAt) {
    HostRun host("VEXA+.exe", "");
    ASSERT_TRUE(CopyFileA(updater_standin().c_str(), (host.folder / "VEXA+ Updater.exe").c_str(), FALSE));
    host.run("VEXA+.exe", "--online-server ws://127.0.0.1:7341"); // the port's own files are missing
    EXPECT_EQ(host.code, 0);
    EXPECT_TRUE(trace_of(host.folder).empty()) << "nothing of the first start ran";
    EXPECT_TRUE(test_files::exists(host.folder / "Wallpapers")) << "the wallpapers folder comes first";
    const std::string log = test_files::read(host.folder / "logs\\port.log");
    EXPECT_TRUE(contains(log, "online: the updater started (the game quits)")) << "why the run ended:\n"
                                                                               << log;
    EXPECT_FALSE(contains(log, "Vexalon for PC, built ")) << "the game's start never came";
    std::string record;
    for (int i = 0; i < 3000 && record.empty(); i++) {
        record = test_files::read(host.folder / "updater_started.txt");
        if (record.empty()) Sleep(10);
    }
    EXPECT_TRUE(contains(record, " --server ws://127.0.0.1:7341 ")) << record;
    EXPECT_TRUE(contains(record, " --finish")) << record;
}

TEST(AppStart, LanguageQuestionClosedEndsWithZeroAndKeepsNoLanguage) {
    HostRun host("VEXA+.exe", "language = -1\n");
    host.run("VEXA+.exe", "");
    EXPECT_EQ(host.code, 0);
    const std::vector<std::string> trace = trace_of(host.folder);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "setup_ask_language");
    EXPECT_FALSE(contains(test_files::read(host.folder / "vexa.ini"), "version ="));
}

TEST(AppStart, FirstArgumentNamesTheGameFolderUnlessAnOption) {
    struct Case {
        const char* arguments; // %s: the program's folder
        bool first_start_steps;
        bool fatal;
    } cases[] = {
        {"", true, false}, // the port's files are missing, but no updater is beside it
        {"--no-finish", true, false},
        {"\"%s\\elsewhere\"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        HostRun host("VEXA+.exe", "");
        test_files::write(host.folder / "vexa.ini", ENGLISH_SETTINGS);
        CreateDirectoryA((host.folder / "elsewhere").c_str(), nullptr);
        char arguments[600];
        snprintf(arguments, sizeof arguments, c.arguments, host.folder.path.c_str());
        host.run("VEXA+.exe", arguments);
        EXPECT_EQ(host.code, 1); // the game's files are nowhere
        const std::vector<std::string> trace = trace_of(host.folder);
        EXPECT_EQ(traced(trace, "setup_first_start"), c.first_start_steps);
        const std::string expected_fatal = "fatal: The game's files were not found in|" + host.folder.path +
                                           "\\elsewhere||(1ST_READ.BIN and the other files of the disc are "
                                           "expected there.)";
        EXPECT_EQ(traced(trace, expected_fatal), c.fatal);
    }
}

// A run that cannot draw says so in its message and its log, and its exit code is no success.
TEST(AppStart, ARendererThatCannotStartEndsWithItsMessageItsReasonAndOne) {
    DesktopTestLock desktop;
    HostRun host("VEXA+.exe", "no_renderer = 1\n");
    test_files::write(host.folder / "vexa.ini", ENGLISH_SETTINGS);
    test_files::make_game_folder(host.folder / "disc");
    host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
    EXPECT_EQ(host.code, 1);
    EXPECT_TRUE(traced(trace_of(host.folder),
                       "fatal: The game could not start Vulkan, which it draws with.||Please "
                       "install your graphics card's latest driver (NVIDIA, AMD or Intel) "
                       "and start the game again."));
    const std::string log = test_files::read(host.folder / "logs\\port.log");
    EXPECT_TRUE(contains(log, "renderer: it could not start (its message shown): the run ends")) << log;
}

TEST(AppStart, ShortcutAndPatchNotesOnlyUnderTheShippedNameAndOncePerVersion) {
    struct Case {
        const char* name;
        const char* newest; // the notes' newest heading
        const char* arguments;
        bool offered, shown;
        const char* seen_after;
    } cases[] = {
        {"VEXA+.exe", VEXA_VERSION_TEXT, "", true, true, "notes_seen = " VEXA_VERSION_TEXT},
        {"Other.exe", VEXA_VERSION_TEXT, "", false, false, "notes_seen = 2026.01.01.1"},
        {"VEXA+.exe", "2026.01.01.1", "", true, false, "notes_seen = " VEXA_VERSION_TEXT},
        // The updater showed this version's notes: none now, and none at the next start.
        {"VEXA+.exe", VEXA_VERSION_TEXT, "--notes-shown", true, false, "notes_seen = " VEXA_VERSION_TEXT},
    };
    DesktopTestLock desktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.newest + " " + c.arguments);
        HostRun host(c.name, "mode = 1.5.1\nquit_after = 30\n");
        test_files::write(host.folder / "vexa.ini", "[game]\nversion = english\nnotes_seen = 2026.01.01.1\n");
        static const char* const folders[] = {"data", "data\\ASSETS", nullptr};
        make_folders(host.folder.path, folders);
        test_files::make_game_folder(host.folder / "data\\ORIG_GAME");
        test_files::write(host.folder / "data\\ASSETS\\patch_notes.txt",
                          std::string("## ") + c.newest + "\n- what is new\n\n## 2026.01.01.1\n- what was\n");
        host.run(c.name, c.arguments);
        EXPECT_EQ(host.code, 0);
        const std::vector<std::string> trace = trace_of(host.folder);
        EXPECT_EQ(traced(trace, "setup_offer_shortcut"), c.offered);
        EXPECT_EQ(traced(trace, "menu_open_patch_notes"), c.shown);
        const std::string settings = test_files::read(host.folder / "vexa.ini");
        EXPECT_TRUE(contains(settings, c.seen_after)) << settings;
        EXPECT_EQ(contains(settings, "shortcut_asked = 1"), c.offered) << settings;
        // The port's own files are missing and no updater is beside it: the start went on.
        const std::string log = test_files::read(host.folder / "logs\\port.log");
        EXPECT_TRUE(contains(log, "files: data\\ASSETS\\SDL3.dll missing")) << log;
        EXPECT_TRUE(contains(log, "online: the updater is not beside the game (VEXA+ Updater.exe)")) << log;
        if (c.arguments[0]) {
            host.run(c.name, "");
            EXPECT_FALSE(traced(trace_of(host.folder), "menu_open_patch_notes")) << "nor at the next start";
        }
    }
}

TEST(AppStart, TheShippedNotesShowOnceAndTheMainMenuIsMadeReady) {
    DesktopTestLock desktop;
    HostRun host("VEXA+.exe", "mode = 1.5.1\nquit_after = 30\n");
    test_files::write(host.folder / "vexa.ini", "[game]\nversion = english\nnotes_seen = 2000.01.01.1\n");
    static const char* const folders[] = {"data", "data\\ASSETS", nullptr};
    make_folders(host.folder.path, folders);
    test_files::make_game_folder(host.folder / "data\\ORIG_GAME");
    std::string built = built_program();
    built.resize(built.size() - strlen("VEXA+.exe"));
    const std::string shipped = test_files::read(built + "data\\ASSETS\\patch_notes.txt");
    ASSERT_FALSE(shipped.empty()) << "the build copies the notes beside the program";
    test_files::write(host.folder / "data\\ASSETS\\patch_notes.txt", shipped);
    host.run("VEXA+.exe", "");
    EXPECT_TRUE(traced(trace_of(host.folder), "menu_open_patch_notes")) << "the first start shows them";
    const std::string log = test_files::read(host.folder / "logs\\port.log");
    EXPECT_TRUE(contains(log, "main menu: made ready in ")) << log;
    host.run("VEXA+.exe", "");
    EXPECT_FALSE(traced(trace_of(host.folder), "menu_open_patch_notes")) << "the next start does not";
}

} // namespace

// ---- The port's menu as a player meets it.

struct Shot {
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    double panel[4] = {}, title[4] = {}, row[4] = {}, gem[2] = {}, picture[4] = {};
    int page = -1, selection = -1, japanese = -1, open = -1;
    unsigned long long frames = 0; // the game's frame count
    int slots[22][5] = {};         // the HUD's slots: shown, x, y, w, h
    bool read(const ProgramFolder& folder, const char* name) {
        int channels = 0;
        if (!test_png::read(folder / (std::string(name) + ".png"), &rgb, &width, &height, &channels) ||
            channels != 3)
            return false;
        FILE* f = fopen((folder / (std::string(name) + ".txt")).c_str(), "r");
        if (!f) return false;
        char line[200];
        while (fgets(line, sizeof line, f)) {
            sscanf(line, "picture %lf %lf %lf %lf", &picture[0], &picture[1], &picture[2], &picture[3]);
            sscanf(line, "panel %lf %lf %lf %lf", &panel[0], &panel[1], &panel[2], &panel[3]);
            sscanf(line, "title %lf %lf %lf %lf", &title[0], &title[1], &title[2], &title[3]);
            sscanf(line, "row %lf %lf %lf %lf", &row[0], &row[1], &row[2], &row[3]);
            sscanf(line, "gem %lf %lf", &gem[0], &gem[1]);
            sscanf(line, "game frames %llu", &frames);
            sscanf(line, "page %d selection %d japanese %d open %d", &page, &selection, &japanese, &open);
            int n = -1, v[5];
            if (sscanf(line, "slot %d %d %d %d %d %d", &n, &v[0], &v[1], &v[2], &v[3], &v[4]) == 6 &&
                n >= 0 && n < 22)
                memcpy(slots[n], v, sizeof v);
        }
        fclose(f);
        return true;
    }
    const uint8_t* at(double x, double y) const {
        const uint32_t px = uint32_t(x < 0 ? 0 : x), py = uint32_t(y < 0 ? 0 : y);
        return &rgb[(size_t(py < height ? py : height - 1) * width + (px < width ? px : width - 1)) * 3];
    }
    // Gold letters (the titles' 0xFFD200) in a box, as a mask of rows of columns.
    std::vector<std::vector<bool>> gold(const double box[4]) const {
        std::vector<std::vector<bool>> mask;
        for (int y = int(box[1]); y < int(box[3]); y++) {
            std::vector<bool> line;
            for (int x = int(box[0]); x < int(box[2]); x++) {
                const uint8_t* p = at(x, y);
                line.push_back(p[0] > 180 && p[1] > 130 && p[2] < 110);
            }
            mask.push_back(line);
        }
        return mask;
    }
};

// The probes of a shot of the open pause menu: the panel's gold border over its dark body, the
// gold title, the selected row's warm body with the gem at its left, and the veil over the
// game's picture outside the panel.
void expect_menu_probes(const Shot& s, const char* what) {
    SCOPED_TRACE(what);
    const double mid_y = (s.panel[1] + s.panel[3]) / 2;
    const uint8_t* border = s.at(s.panel[0] + 0.5, mid_y);
    const uint8_t* inside = s.at(s.panel[0] + 6, mid_y);
    EXPECT_GT(border[0], inside[0] + 25) << "the border is lighter than the body";
    EXPECT_GT(border[0], border[2] + 25) << "and gold";
    EXPECT_LT(inside[0], 70) << "the panel's body is dark";
    int gold = 0;
    for (const auto& line : s.gold(s.title))
        for (bool b : line)
            gold += b;
    EXPECT_GT(gold, 30) << "the title is gold";
    const uint8_t* body = s.at(s.row[0] + (s.row[2] - s.row[0]) * 0.75, s.row[1] + 3);
    EXPECT_GT(body[0], 90) << "the selected row's warm body";
    EXPECT_GT(body[0], body[1] + 25);
    EXPECT_LT(body[2], 70);
    const uint8_t* gem = s.at(s.gem[0], s.gem[1]);
    EXPECT_GT(gem[0], 180) << "the gem's gold centre";
    EXPECT_GT(gem[1], 120);
    const uint8_t* veil = s.at(s.picture[0] + 3, s.picture[1] + s.picture[3] / 2);
    EXPECT_LT(veil[0] + veil[1] + veil[2], 60) << "the veil over the game's picture";
}

TEST(AppMenu, ThePauseKeyOpensTheMenuTheArrowsMoveItAndLanguageTurnsItJapanese) {
    DesktopTestLock desktop; // the window takes the front and is given keys
    HostRun host("VEXA+.exe",
                 "mode = 2.1.2\ntraining = 1\n"
                 "key = 150 52 open\n"                                      // '4', player 2's pause key
                 "shot = 185 menu_english\n"                                // the pause menu, English
                 "key = 195 40\nkey = 205 40\nkey = 215 40\nkey = 225 40\n" // down to Options
                 "shot = 240 menu_moved\n"
                 "key = 250 13\n"                                                         // OPTIONS
                 "key = 265 40\nkey = 275 40\nkey = 285 40\nkey = 295 40\nkey = 305 40\n" // to Language
                 "key = 320 39\n"                                                         // Japanese
                 "key = 340 8\n" // back to the pause menu
                 "shot = 400 menu_japanese\n"
                 "key = 410 27\n" // Esc closes
                 "shot = 440 menu_closed\n"
                 "close_at = 450\n");
    const std::string folder = host.folder.path;
    CreateDirectoryA((host.folder / "data").c_str(), nullptr);
    CreateDirectoryA((host.folder / "data\\ASSETS").c_str(), nullptr);
    std::string pack =
        test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\data\\ASSETS\\fonts.pak";
    for (char& c : pack)
        if (c == '/') c = '\\';
    ASSERT_TRUE(CopyFileA(pack.c_str(), (host.folder / "data\\ASSETS\\fonts.pak").c_str(), FALSE)) << pack;
    test_files::write(host.folder / "vexa.ini", ENGLISH_SETTINGS);
    test_files::make_game_folder(host.folder / "disc");
    host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
    EXPECT_EQ(host.code, 0);
    const std::string log = test_files::read(host.folder / "logs\\port.log");
    EXPECT_TRUE(contains(log, "the pause button opened the port's menu")) << log;
    Shot english, moved, japanese, closed;
    ASSERT_TRUE(english.read(host.folder, "menu_english"));
    ASSERT_TRUE(moved.read(host.folder, "menu_moved"));
    ASSERT_TRUE(japanese.read(host.folder, "menu_japanese"));
    ASSERT_TRUE(closed.read(host.folder, "menu_closed"));
    EXPECT_EQ(english.page, 0);
    EXPECT_EQ(english.selection, 0);
    EXPECT_EQ(english.japanese, 0);
    EXPECT_EQ(moved.selection, 4) << "the arrows moved the highlight to Options";
    EXPECT_EQ(japanese.japanese, 1);
    EXPECT_EQ(japanese.page, 0);
    EXPECT_EQ(japanese.selection, 4) << "back on Options";
    EXPECT_EQ(closed.open, 0) << "Esc closed the menu";
    expect_menu_probes(english, "English");
    expect_menu_probes(moved, "the highlight moved");
    expect_menu_probes(japanese, "Japanese");
    EXPECT_GT(moved.row[1], english.row[1]);
    // The Japanese title's two characters (設, 定) differ in ink.
    const auto mask = japanese.gold(japanese.title);
    int left = 1 << 30, right = -1;
    for (const auto& line : mask)
        for (int x = 0; x < int(line.size()); x++)
            if (line[x]) left = x < left ? x : left, right = x > right ? x : right;
    ASSERT_GT(right, left + 8) << "gold ink in the title";
    const int half = (right - left + 1) / 2;
    int differ = 0, inked = 0;
    for (const auto& line : mask)
        for (int x = 0; x < half; x++) {
            differ += line[left + x] != line[left + half + x];
            inked += line[left + x];
        }
    EXPECT_GT(inked, 20);
    EXPECT_GT(differ, inked / 4) << "two different characters, not one drawn twice";
    // Kept beside the tests for a look.
    for (const char* name : {"menu_english", "menu_japanese"})
        CopyFileA((host.folder / (std::string(name) + ".png")).c_str(), (std::string(name) + ".png").c_str(),
                  FALSE);
}

// The built packs copied into a program folder's data\ASSETS (made before); false when one
// could not be copied.
bool copy_packs(const ProgramFolder& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::string pack =
            test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\data\\ASSETS\\" + name;
        for (char& c : pack)
            if (c == '/') c = '\\';
        if (!CopyFileA(pack.c_str(), (folder / (std::string("data\\ASSETS\\") + name)).c_str(), FALSE)) {
            ADD_FAILURE() << pack;
            return false;
        }
    }
    return true;
}

// The training pages as a player opens them in a training fight, in both languages: the DUMMY
// rows, REVERSALS on its Block slot, CHOOSE A MOVE on its specials and COMMAND LIST, each read
// back from the window (the pictures kept beside the tests as training_<page>_<language>.png).
TEST(AppMenu, TheTrainingPagesOpenFromThePauseMenuInBothLanguages) {
    DesktopTestLock desktop;
    const char* const pages[] = {"dummy",  "reversals",       "reversals_block",
                                 "choose", "choose_specials", "cmdlist"};
    for (const char* language : {"english", "japanese"}) {
        SCOPED_TRACE(language);
        HostRun host("VEXA+.exe", "mode = 2.1.2\ntraining = 1\n"
                                  "key = 150 52 open\nshot = 185 pause\n"      // the pause menu
                                  "key = 195 13\nshot = 215 dummy\n"           // Dummy Settings
                                  "key = 225 40\nkey = 235 40\nkey = 245 40\n" // down to Reversals
                                  "key = 255 13\nshot = 275 reversals\n"       // its Wake-up slot
                                  "key = 285 69\nshot = 300 reversals_block\n" // E: the Block slot
                                  "key = 310 13\nshot = 330 choose\n"          // the first row's move
                                  "key = 340 69\nshot = 355 choose_specials\n" // E: the specials
                                  "key = 365 8\nkey = 380 8\nkey = 395 8\nshot = 410 back\n"
                                  "key = 420 40\nkey = 430 40\nkey = 440 40\n" // down to Command List
                                  "key = 450 13\nshot = 470 cmdlist\n"
                                  "key = 480 27\nclose_at = 500\n");
        CreateDirectoryA((host.folder / "data").c_str(), nullptr);
        CreateDirectoryA((host.folder / "data\\ASSETS").c_str(), nullptr);
        ASSERT_TRUE(copy_packs(host.folder, {"fonts.pak", "icons.pak"}));
        test_files::write(host.folder / "vexa.ini", std::string("[game]\nversion = ") + language + "\n");
        test_files::make_game_folder(host.folder / "disc");
        host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
        EXPECT_EQ(host.code, 0);
        Shot pause, back;
        ASSERT_TRUE(pause.read(host.folder, "pause"));
        ASSERT_EQ(pause.open, 1) << "the pause key opened the menu";
        EXPECT_EQ(pause.page, 0);
        EXPECT_EQ(pause.japanese, std::string(language) == "japanese" ? 1 : 0);
        const int want[] = {4, 17, 17, 18, 18, 8};
        // The rows' texts: the command lists are the game's data (none here), so CHOOSE A MOVE
        // shows its tabs and COMMAND LIST its title and tabs alone.
        const int texts[] = {200, 200, 200, 100, 100, 10};
        Shot shots[6];
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(pages[i]);
            ASSERT_TRUE(shots[i].read(host.folder, pages[i]));
            EXPECT_EQ(shots[i].page, want[i]);
            EXPECT_EQ(shots[i].open, 1);
            // The page's gold title and its bright texts over the veiled game picture.
            int gold = 0, bright = 0;
            for (uint32_t y = 0; y < shots[i].height; y++)
                for (uint32_t x = 0; x < shots[i].width; x++) {
                    const uint8_t* p = shots[i].at(x, y);
                    gold += p[0] > 200 && p[1] > 150 && p[2] < 90;
                    bright += p[0] > 200 && p[1] > 200 && p[2] > 200;
                }
            EXPECT_GT(gold, 100) << "a gold title";
            EXPECT_GT(bright, texts[i]) << "the rows' texts";
            const std::string kept = std::string("training_") + pages[i] + "_" + language + ".png";
            CopyFileA((host.folder / (std::string(pages[i]) + ".png")).c_str(), kept.c_str(), FALSE);
        }
        expect_menu_probes(shots[0], "the DUMMY rows");
        // The Block slot and the specials tab show other pictures than the first slot and tab.
        auto differ = [](const Shot& a, const Shot& b) {
            int n = 0;
            for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i += 3)
                n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1];
            return n;
        };
        EXPECT_GT(differ(shots[1], shots[2]), 200) << "the Block slot's tab and count column";
        EXPECT_GT(differ(shots[3], shots[4]), 200) << "the specials tab";
        ASSERT_TRUE(back.read(host.folder, "back"));
        EXPECT_EQ(back.page, 0) << "back on the pause menu";
    }
}

// ---- The HUD as a player in training meets it.

TEST(AppHud, TheTrainingPanelsTheRecorderAndTheFpsCounterShowInTheirSlots) {
    DesktopTestLock desktop; // its window takes the front, away from a test giving keys to its own
    HostRun host("VEXA+.exe", "mode = 2.1.2\ntraining = 1\nhud = 1\nshot = 90 hud_panels\nclose_at = 100\n");
    CreateDirectoryA((host.folder / "data").c_str(), nullptr);
    CreateDirectoryA((host.folder / "data\\ASSETS").c_str(), nullptr);
    ASSERT_TRUE(copy_packs(host.folder, {"fonts.pak", "icons.pak"}));
    test_files::write(host.folder / "vexa.ini",
                      std::string(ENGLISH_SETTINGS) +
                          "[display]\nfps_counter = 1\n"
                          "[training]\nframe_data = 1\nattack_data = 1\ninputs = 1\n");
    test_files::make_game_folder(host.folder / "disc");
    host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
    EXPECT_EQ(host.code, 0);
    Shot shot;
    ASSERT_TRUE(shot.read(host.folder, "hud_panels"));
    CopyFileA((host.folder / "hud_panels.png").c_str(), "hud_panels.png", FALSE);
    // The pixels of a slot's rectangle that pass a test.
    auto count_in = [&](int slot, auto test) {
        const int* r = shot.slots[slot];
        int n = 0;
        for (int y = r[2]; y < r[2] + r[4]; y++)
            for (int x = r[1]; x < r[1] + r[3]; x++) {
                const uint8_t* p = shot.at(x, y);
                n += test(p[0], p[1], p[2]);
            }
        return n;
    };
    auto reddish = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
    auto navy = [](int r, int g, int b) { return r < 16 && g > 8 && g < 26 && b > 40 && b < 70; };
    auto bright = [](int r, int g, int b) { return r + g + b > 450; };
    for (int slot : {1, 2, 3, 4, 14, 17})
        EXPECT_EQ(shot.slots[slot][0], 1) << "slot " << slot << " shown";
    EXPECT_EQ(shot.slots[18][0], 0) << "no blind test: no speed text";
    // The FPS counter at the window's top left on its navy background.
    EXPECT_LT(shot.slots[14][1], 40);
    EXPECT_LT(shot.slots[14][2], 60);
    const uint8_t* fps = shot.at(shot.slots[14][1] + 1, shot.slots[14][2] + 1);
    EXPECT_TRUE(navy(fps[0], fps[1], fps[2])) << int(fps[0]) << " " << int(fps[1]) << " " << int(fps[2]);
    EXPECT_GT(count_in(14, bright), 20) << "its figures";
    EXPECT_GT(count_in(1, reddish), 40) << "the frame data's active cells";
    EXPECT_GT(count_in(2, navy), 200) << "the attack data's band";
    EXPECT_GT(count_in(2, bright), 40) << "and its texts";
    for (int slot : {3, 17}) {
        EXPECT_GT(count_in(slot, navy), 200) << "the input band of slot " << slot;
        EXPECT_GT(count_in(slot, bright), 30) << "the pack's icons and the numbers of slot " << slot;
    }
    EXPECT_GT(count_in(4, reddish), 10) << "the recorder's red dot";
    // The X screen shows the counter at the window's top left too.
    const std::string screen = test_files::read(host.folder / "hud_panels_screen.rgb");
    ASSERT_EQ(screen.size(), size_t(shot.width) * shot.height * 3) << "an X screenshot of the window";
    const size_t at = (size_t(shot.slots[14][2] + 1) * shot.width + size_t(shot.slots[14][1] + 1)) * 3;
    EXPECT_TRUE(navy(uint8_t(screen[at]), uint8_t(screen[at + 1]), uint8_t(screen[at + 2])))
        << int(uint8_t(screen[at])) << " " << int(uint8_t(screen[at + 1])) << " "
        << int(uint8_t(screen[at + 2]));
}

// The DISPLAY and SOUND pages read back after a value is stepped, in both languages, and the
// main menu over a scripted mode select: each shown by the program as a player meets it.
TEST(AppMenu, SettingsStepsAreShownAndSavedAndTheMainMenuCoversTheModeSelect) {
    DesktopTestLock desktop;
    struct Case {
        const char* name;
        const char* settings;
        // After the menu opened on Options: each shot waits until the menu settled, so that no
        // key reaches a page still opening.
        const char* keys;
        int page, selection;
        const char* saved;
    } cases[] = {
        {"display_english", "[game]\nversion = english\n",
         "key = 265 40\nkey = 280 13\nshot = 290 page\nkey = 295 40\nkey = 305 40\nkey = 315 40\nkey = 325 "
         "40\nshot = 335 row\nkey = 340 39\n",
         1, 4, "fps_counter = 1"},
        {"display_japanese", "[game]\nversion = japanese\n",
         "key = 265 40\nkey = 280 13\nshot = 290 page\nkey = 295 40\nkey = 305 40\nkey = 315 40\nkey = 325 "
         "40\nshot = 335 row\nkey = 340 39\n",
         1, 4, "fps_counter = 1"},
        {"sound_english", "[game]\nversion = english\n",
         "key = 265 40\nkey = 275 40\nshot = 285 row\nkey = 290 13\nshot = 300 page\nkey = 340 37\n", 11, 0,
         "music = 9"},
        {"sound_japanese", "[game]\nversion = japanese\n",
         "key = 265 40\nkey = 275 40\nshot = 285 row\nkey = 290 13\nshot = 300 page\nkey = 340 37\n", 11, 0,
         "music = 9"},
    };
    std::string pack =
        test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\data\\ASSETS\\fonts.pak";
    for (char& c : pack)
        if (c == '/') c = '\\';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun host("VEXA+.exe",
                     std::string("mode = 2.1.2\ntraining = 1\nkey = 150 52 open\nshot = 185 opened\n"
                                 "key = 195 40\nkey = 205 40\nkey = 215 40\nkey = 225 40\n"
                                 "shot = 240 moved\nkey = 250 13\nshot = 260 options\n") +
                         c.keys + "shot = 380 " + c.name + "\nkey = 400 27\nclose_at = 420\n");
        CreateDirectoryA((host.folder / "data").c_str(), nullptr);
        CreateDirectoryA((host.folder / "data\\ASSETS").c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(pack.c_str(), (host.folder / "data\\ASSETS\\fonts.pak").c_str(), FALSE))
            << pack;
        test_files::write(host.folder / "vexa.ini", c.settings);
        test_files::make_game_folder(host.folder / "disc");
        host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
        EXPECT_EQ(host.code, 0);
        Shot opened, moved, options, shot;
        ASSERT_TRUE(opened.read(host.folder, "opened"));
        EXPECT_EQ(opened.open, 1) << "the pause key opened the menu";
        ASSERT_TRUE(moved.read(host.folder, "moved"));
        EXPECT_EQ(moved.selection, 4) << "the arrows moved the highlight to Options";
        ASSERT_TRUE(options.read(host.folder, "options"));
        EXPECT_EQ(options.page, 3) << "OPTIONS opened from the pause menu";
        ASSERT_TRUE(shot.read(host.folder, c.name));
        EXPECT_EQ(shot.page, c.page);
        EXPECT_EQ(shot.selection, c.selection);
        expect_menu_probes(shot, c.name);
        const std::string settings = test_files::read(host.folder / "vexa.ini");
        EXPECT_TRUE(contains(settings, c.saved)) << settings;
        CopyFileA((host.folder / (std::string(c.name) + ".png")).c_str(),
                  (std::string(c.name) + ".png").c_str(), FALSE);
    }
    // The main menu over the game's mode select: the white bar under its title across the picture.
    HostRun host("VEXA+.exe", "mode = 3.2.0\nshot = 120 main_menu\nclose_at = 140\n");
    CreateDirectoryA((host.folder / "data").c_str(), nullptr);
    CreateDirectoryA((host.folder / "data\\ASSETS").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(pack.c_str(), (host.folder / "data\\ASSETS\\fonts.pak").c_str(), FALSE));
    test_files::write(host.folder / "vexa.ini", ENGLISH_SETTINGS);
    test_files::make_game_folder(host.folder / "disc");
    host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
    Shot shot;
    ASSERT_TRUE(shot.read(host.folder, "main_menu"));
    // The 4:3 game picture centred in the window (the shot tells no picture with the menu closed).
    double ph = shot.height, pw = ph * 4 / 3;
    if (pw > shot.width) pw = shot.width, ph = pw * 3 / 4;
    const double px = (shot.width - pw) / 2, py = (shot.height - ph) / 2, scale = ph / 960;
    const uint8_t* bar = shot.at(px + pw / 2, py + 129 * scale);
    EXPECT_GT(bar[0] + bar[1] + bar[2], 600) << "the title's white bar";
    const uint8_t* frame = shot.at(px + 110 * scale, py + 830 * scale);
    EXPECT_LT(frame[0] + frame[1] + frame[2], 60) << "the description box's black frame";
    const std::string log = test_files::read(host.folder / "logs\\port.log");
    EXPECT_TRUE(contains(log, "main menu: made ready in ")) << log;
    CopyFileA((host.folder / "main_menu.png").c_str(), "main_menu.png", FALSE);
}

// A state saved to slot 3 from the SAVE STATE page, the program closed and started again, and
// slot 3 loaded from the LOAD STATE page: the game goes on from the saved frame.
TEST(AppMenu, AStateSavedToSlotThreeIsLoadedAfterAStartAgainAndTheGameGoesOnFromIt) {
    DesktopTestLock desktop;
    std::string pack =
        test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\data\\ASSETS\\fonts.pak";
    for (char& c : pack)
        if (c == '/') c = '\\';
    // Open the pause menu at pass `open` on Save States, take Save (or Load), go down to
    // slot 3 and confirm it; a save is then asked on its card, answered Yes.
    auto script = [](int open, bool save) {
        // An arcade game (save states are allowed there only): Save States is the first row.
        std::string s = "mode = 2.1.2\nplayers = 1\n";
        auto key = [&](int pass, int vk) {
            s += "key = " + std::to_string(pass) + " " + std::to_string(vk) + "\n";
        };
        s += "key = " + std::to_string(open) + " 52 open\n"; // the pause key, down until the menu is open
        s += "shot = " + std::to_string(open + 80) + " on_states\n";
        key(open + 90, 13);
        if (!save) key(open + 105, 40); // Load
        s += "shot = " + std::to_string(open + 115) + " states_page\n";
        key(open + 125, 13);
        for (int i = 0; i < 3; i++)
            key(open + 140 + 10 * i, 40); // to slot 3
        s += "shot = " + std::to_string(open + 175) + " slot_chosen\n";
        if (save) {
            key(open + 185, 13);
            key(open + 200, 37); // left to the card's Yes
            s += "shot = " + std::to_string(open + 215) + " on_yes\n";
            key(open + 225, 13);
        } else {
            key(open + 225, 13);
        }
        s += "shot = " + std::to_string(open + 260) + " after\n";
        s += "close_at = " + std::to_string(open + 280) + "\n";
        return s;
    };
    HostRun host("VEXA+.exe", script(150, true));
    CreateDirectoryA((host.folder / "data").c_str(), nullptr);
    CreateDirectoryA((host.folder / "data\\ASSETS").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(pack.c_str(), (host.folder / "data\\ASSETS\\fonts.pak").c_str(), FALSE)) << pack;
    test_files::write(host.folder / "vexa.ini", ENGLISH_SETTINGS);
    test_files::make_game_folder(host.folder / "disc");
    host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
    EXPECT_EQ(host.code, 0);
    Shot on_states, states_page, slot_chosen, on_yes, saved;
    ASSERT_TRUE(on_states.read(host.folder, "on_states"));
    EXPECT_EQ(on_states.selection, 0) << "Save States first";
    ASSERT_TRUE(states_page.read(host.folder, "states_page"));
    EXPECT_EQ(states_page.page, 9);
    ASSERT_TRUE(slot_chosen.read(host.folder, "slot_chosen"));
    EXPECT_EQ(slot_chosen.page, 10);
    EXPECT_EQ(slot_chosen.selection, 3);
    ASSERT_TRUE(on_yes.read(host.folder, "on_yes"));
    EXPECT_EQ(on_yes.page, 7) << "the card asks before saving";
    EXPECT_EQ(on_yes.selection, 0);
    ASSERT_TRUE(saved.read(host.folder, "after"));
    const std::string first_log = test_files::read(host.folder / "logs\\port.log");
    ASSERT_TRUE(contains(first_log, "slot3.state saved at frame")) << first_log;
    const std::string note = test_files::read(host.folder / "data\\PORT_SAVES\\states\\slot3.txt");
    EXPECT_FALSE(note.empty()) << "the side file beside the state";
    expect_menu_probes(slot_chosen, "the slots page");

    // The second start runs longer before it loads, so that the loaded game stands earlier.
    test_files::write(host.folder / "app_host.txt", script(600, false));
    host.run("VEXA+.exe", "\"" + (host.folder / "disc") + "\"");
    EXPECT_EQ(host.code, 0);
    Shot chosen, loaded;
    ASSERT_TRUE(chosen.read(host.folder, "slot_chosen"));
    EXPECT_EQ(chosen.page, 10);
    EXPECT_EQ(chosen.selection, 3);
    ASSERT_TRUE(loaded.read(host.folder, "after"));
    EXPECT_EQ(loaded.open, 0) << "loading closes the menu";
    const std::string log = test_files::read(host.folder / "logs\\port.log");
    EXPECT_TRUE(contains(log, "slot3.state loaded at frame")) << log;
    EXPECT_GT(chosen.frames, saved.frames) << "the second start ran past the saved frame";
    EXPECT_GE(loaded.frames, on_yes.frames) << "the game went on from the saved frame";
    EXPECT_LT(loaded.frames, chosen.frames) << "and not from the frame it stood at";
    EXPECT_LE(loaded.frames, saved.frames + 60) << "a few frames past the save";
}
