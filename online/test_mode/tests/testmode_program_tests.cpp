// VEXA+.exe under the session's display with the online test mode: each run shows one made-up
// screen or account page, its command file saves the picture ("shot"), and the pictures are
// compared at probe regions (the tab row, the card, the list rows, the language).
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "base/tests/test_files.h"
#include "shell/tests/window_test_support.h"

namespace {

std::string built_program() {
    return test_files::built_path(VEXA_BIN_FROM_TESTS, "VEXA+.exe");
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // top row first, 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture read_bmp(const std::string& path) {
    Picture p;
    const std::string bytes = test_files::read(path);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return p;
    int32_t w, h;
    uint16_t bits;
    memcpy(&w, bytes.data() + 18, 4);
    memcpy(&h, bytes.data() + 22, 4);
    memcpy(&bits, bytes.data() + 28, 2);
    const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
    if (bits != 24 || w <= 0 || h <= 0 || bytes.size() < 54 + row * size_t(h)) return p;
    p.width = w, p.height = h;
    p.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++) {
        const uint8_t* line = reinterpret_cast<const uint8_t*>(bytes.data()) + 54 + row * size_t(h - 1 - y);
        for (int x = 0; x < w; x++)
            p.pixels[size_t(y) * size_t(w) + size_t(x)] =
                uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
    }
    return p;
}

// The share of pixels of the region (fractions of the picture) that differ between a and b.
double differing(const Picture& a, const Picture& b, double x0, double y0, double x1, double y1) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
    const int l = int(x0 * a.width), t = int(y0 * a.height), r = int(x1 * a.width), bo = int(y1 * a.height);
    size_t n = 0, d = 0;
    for (int y = t; y < bo; y++)
        for (int x = l; x < r; x++, n++)
            d += a.at(x, y) != b.at(x, y);
    return n ? double(d) / double(n) : -1;
}

size_t colours(const Picture& p) {
    std::map<uint32_t, int> seen;
    for (uint32_t c : p.pixels)
        if (seen.size() < 100000) seen[c]++;
    return seen.size();
}

// Two pictures compared over a region (fractions of the picture): they differ in more than
// least of its pixels (or, where a test asks them to be the same, in fewer).
struct Probe {
    const char *a, *b, *what;
    double x0, y0, x1, y1, least;
};

// Pictures whose page was not whole yet when they were asked for, and the pictures shown
// while they waited (the program's log lines).
int g_shots_waited, g_pictures_waited;

struct ProgramRun {
    const char* name;
    int english, screen, account, long_names;
};

// One run of the program: the picture its command file's shot saved (empty when none came).
Picture run_program(const ProgramRun& run) {
    test_files::TempFolder folder("testmode");
    EXPECT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();
    // The packs the program ships beside it: without its fonts the pages would be drawn in
    // whatever faces the system has.
    const std::string program_folder = built_program().substr(0, built_program().rfind('\\'));
    CreateDirectoryA((folder / "data").c_str(), nullptr);
    CreateDirectoryA((folder / "data\\ASSETS").c_str(), nullptr);
    for (const char* pack : {"fonts.pak", "icons.pak", "sounds.pak"}) {
        const std::string from = program_folder + "\\data\\ASSETS\\" + pack;
        EXPECT_TRUE(CopyFileA(from.c_str(), (folder / ("data\\ASSETS\\" + std::string(pack))).c_str(), FALSE))
            << from;
    }
    EXPECT_TRUE(test_files::write(folder / "vexa.ini", run.english ? "[game]\nversion = english\n"
                                                                   : "[game]\nversion = japanese\n"));
    {
        KitDisc disc(folder / "disc");
        disc.put_start_up_files();
    }
    EXPECT_TRUE(test_files::write(folder / "commands.txt", "log\nlog\nshot\n"));
    const std::string screen = std::to_string(run.screen), account = std::to_string(run.account);
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_SCREEN", run.screen >= 0 ? screen.c_str() : nullptr);
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_ACCOUNT_PAGE", run.account >= 0 ? account.c_str() : nullptr);
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_LONG_NAMES", run.long_names ? "1" : nullptr);
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_COMMANDS", "commands.txt");

    const std::string program = folder / "VEXA+.exe";
    std::string command = "\"" + program + "\" \"" + (folder / "disc") + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        folder.path.c_str(), &startup, &process);
    for (const char* name : {"VEXA_ONLINE_TEST_SCREEN", "VEXA_ONLINE_TEST_ACCOUNT_PAGE",
                             "VEXA_ONLINE_TEST_LONG_NAMES", "VEXA_ONLINE_TEST_COMMANDS"})
        SetEnvironmentVariableA(name, nullptr);
    EXPECT_TRUE(started);
    if (!started) return {};
    // A page is shown once all its letters are made (until then the menu shows its last
    // complete list, here none), which a loaded machine can make take longer than the command
    // file's waits: the program takes the picture once the page is whole, so the first one is
    // the page.
    const std::string shot = folder / "logs\\shot_0001.bmp";
    const ULONGLONG end = GetTickCount64() + 90000;
    while (!test_files::exists(shot) && GetTickCount64() < end &&
           WaitForSingleObject(process.hProcess, 200) == WAIT_TIMEOUT) {
    }
    Sleep(300); // the durable write's move done
    const Picture picture = read_bmp(shot);
    // Closed as a player would: the window's close.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == DWORD(data)) PostMessageA(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        LPARAM(process.dwProcessId));
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string log = test_files::read(folder / "logs\\port.log");
    EXPECT_NE(log.find("online test: build ["), std::string::npos) << run.name;
    EXPECT_NE(log.find("online test: screen "), std::string::npos) << run.name << ": the state lines";
    EXPECT_NE(log.find("online test: picture 1 saved"), std::string::npos) << run.name;
    EXPECT_EQ(log.find("taken before its page was whole"), std::string::npos) << run.name;
    const size_t waited = log.find("online test: picture 1 waited ");
    if (waited != std::string::npos) {
        g_shots_waited++;
        g_pictures_waited += atoi(log.c_str() + waited + strlen("online test: picture 1 waited "));
    }
    EXPECT_EQ(log.find("crash"), std::string::npos) << log;
    EXPECT_EQ(log.find("no fonts in data\\ASSETS\\fonts.pak"), std::string::npos) << run.name;
    // Kept beside the tests for a look.
    CopyFileA(shot.c_str(), (std::string("testmode_") + run.name + ".bmp").c_str(), FALSE);
    CopyFileA((folder / "logs\\port.log").c_str(), (std::string("testmode_") + run.name + ".log").c_str(),
              FALSE);
    return picture;
}

TEST(TestModeProgram, TheMadeUpPagesAreShownAndSavedByTheCommandFile) {
    DesktopTestLock desktop; // the program's window takes the front
    const ProgramRun runs[] = {
        {"rooms_en", 1, 18, -1, 0},           {"friends_en", 1, 0, -1, 0},
        {"leave_card_en", 1, 9, -1, 0},       {"rooms_long_names_en", 1, 18, -1, 1},
        {"offer_over_game_en", 1, 25, -1, 0}, {"wrong_password_en", 1, -1, 8, 0},
        {"rooms_ja", 0, 18, -1, 0},           {"friends_ja", 0, 0, -1, 0},
        {"friends_room_en", 1, 6, -1, 0},
    };
    std::map<std::string, Picture> shots;
    for (const ProgramRun& run : runs) {
        SCOPED_TRACE(run.name);
        Picture p = run_program(run);
        ASSERT_GT(p.width, 0) << "no picture saved";
        EXPECT_GT(colours(p), 64u) << "the page is drawn";
        shots[run.name] = p;
    }
    const Probe probes[] = {
        {"rooms_en", "friends_en", "the tab highlight moves in the tab row", 0.0, 0.0, 1.0, 0.25, 0.002},
        {"rooms_ja", "friends_ja", "... in Japanese too", 0.0, 0.0, 1.0, 0.25, 0.002},
        {"rooms_en", "rooms_ja", "the language of the page", 0.0, 0.0, 1.0, 1.0, 0.002},
        {"rooms_en", "leave_card_en", "the card and its title over the page", 0.3, 0.3, 0.7, 0.7, 0.05},
        {"rooms_en", "rooms_long_names_en", "the rows' names", 0.0, 0.25, 1.0, 0.95, 0.002},
        {"rooms_en", "offer_over_game_en", "the offer card over the game", 0.3, 0.3, 0.7, 0.7, 0.05},
        {"rooms_en", "friends_room_en", "the room's seats in place of the rooms list", 0.15, 0.3, 0.85, 0.9,
         0.05},
    };
    for (const Probe& p : probes)
        EXPECT_GT(differing(shots[p.a], shots[p.b], p.x0, p.y0, p.x1, p.y1), p.least) << p.what;
    // The rows of W end inside their column: the columns right of the host's are untouched.
    EXPECT_LT(differing(shots["rooms_en"], shots["rooms_long_names_en"], 0.355, 0.26, 0.84, 0.66), 0.0005)
        << "a long name spilled out of its column";
    printf("pictures that waited for their page to be whole: %d in %zu runs (%d pictures shown meanwhile)\n",
           g_shots_waited, shots.size(), g_pictures_waited);
}

// Every screen and account page in both languages, with and without the long names: a run of
// several minutes, made when VEXA_TESTMODE_ALL is set. Without it (as in CI) one page of each
// kind in each language: the lobby home's three tabs, a friend's room, the player's own room
// with its settings panel, a card over the page, the connecting page, a match offer over the
// game, the sign-in and create-account forms, an account card and a sign-in error, and the
// rooms list with the long names. The probes of the fast test are made in each language
// wherever both of their pages were shown.
TEST(TestModeProgram, EveryScreenAndAccountPageInBothLanguages) {
    const char* all_text = getenv("VEXA_TESTMODE_ALL");
    const bool all = all_text && all_text[0];
    DesktopTestLock desktop; // the program's window takes the front
    std::map<std::string, Picture> shots;
    auto page = [](int i) {
        return std::string(i < 26 ? "screen_" : "account_") + std::to_string(i < 26 ? i : i - 26);
    };
    struct Shown {
        int page, long_names;
    };
    std::vector<Shown> shown;
    if (all) {
        for (int long_names = 0; long_names <= 1; long_names++)
            for (int i = 0; i < 36; i++)
                shown.push_back({i, long_names});
    } else {
        for (int i : {18, 0, 19, 6, 13, 9, 14, 25, 26 + 0, 26 + 1, 26 + 6, 26 + 8})
            shown.push_back({i, 0});
        shown.push_back({18, 1});
    }
    for (int english = 1; english >= 0; english--)
        for (const Shown& s : shown) {
            const int i = s.page;
            const std::string name = page(i) + (english ? "_en" : "_ja") + (s.long_names ? "_long" : "");
            SCOPED_TRACE(name);
            const ProgramRun run = {name.c_str(), english, i < 26 ? i : -1, i < 26 ? -1 : i - 26,
                                    s.long_names};
            const Picture p = run_program(run);
            ASSERT_GT(p.width, 0) << "no picture saved";
            EXPECT_GT(colours(p), 64u) << "the page is drawn";
            shots[name] = p;
        }
    // Pages named without their language.
    const Probe probes[] = {
        {"screen_18", "screen_0", "the tab highlight moves in the tab row", 0.0, 0.0, 1.0, 0.25, 0.002},
        {"screen_18", "screen_9", "the card and its title over the page", 0.3, 0.3, 0.7, 0.7, 0.05},
        {"screen_18", "screen_18_long", "the rows' names", 0.0, 0.25, 1.0, 0.95, 0.002},
        {"screen_18", "screen_25", "the offer card over the game", 0.3, 0.3, 0.7, 0.7, 0.05},
        {"screen_18", "screen_6", "the room's seats in place of the rooms list", 0.15, 0.3, 0.85, 0.9, 0.05},
    };
    // The rows of W end inside their column: the columns right of the names are untouched (the
    // rooms list, the friends list, the global lobby): they differ in fewer than least.
    const Probe same[] = {
        {"screen_18", "screen_18_long", "a long host name spilled out of its column", 0.355, 0.26, 0.84, 0.66,
         0.0005},
        {"screen_0", "screen_0_long", "a long friend's name spilled out of its column", 0.355, 0.26, 0.84,
         0.95, 0.0005},
        {"screen_19", "screen_19_long", "a long player's name spilled out of its column", 0.355, 0.26, 0.84,
         0.95, 0.0005},
    };
    auto in = [](const char* page_name, const char* language) {
        std::string n = page_name;
        const size_t long_at = n.find("_long");
        return long_at == std::string::npos ? n + language : n.substr(0, long_at) + language + "_long";
    };
    auto both_shown = [&](const Probe& p, const char* language) {
        return shots.count(in(p.a, language)) && shots.count(in(p.b, language));
    };
    int probed = 0;
    for (const char* language : {"_en", "_ja"}) {
        SCOPED_TRACE(language);
        for (const Probe& p : probes) {
            if (!both_shown(p, language)) continue;
            probed++;
            EXPECT_GT(differing(shots[in(p.a, language)], shots[in(p.b, language)], p.x0, p.y0, p.x1, p.y1),
                      p.least)
                << p.what;
        }
        for (const Probe& p : same) {
            if (!both_shown(p, language)) continue;
            probed++;
            const double d =
                differing(shots[in(p.a, language)], shots[in(p.b, language)], p.x0, p.y0, p.x1, p.y1);
            EXPECT_GE(d, 0) << p.what;
            EXPECT_LT(d, p.least) << p.what;
        }
    }
    printf("figures: every-screen run: pages shown %zu (%s), probes made %d\n", shots.size(),
           all ? "every page" : "one of each kind; VEXA_TESTMODE_ALL shows every page", probed);
    printf("pictures that waited for their page to be whole: %d in %zu runs (%d pictures shown meanwhile)\n",
           g_shots_waited, shots.size(), g_pictures_waited);
    // Each page in Japanese is not the English one.
    for (const Shown& s : shown) {
        if (s.long_names) continue;
        EXPECT_GT(differing(shots[page(s.page) + "_en"], shots[page(s.page) + "_ja"], 0, 0, 1, 1), 0.002)
            << page(s.page);
    }
}

} // namespace
