// The updater's window and pictures: the pictures the built program writes, read back with
// ImageMagick at probe points; the window's closing rules, its fitted title, its bar, its
// fonts and its wait for the started game.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "setup/tests/first_start_support.h"
#include "base/tests/test_files.h"
#include "updater/upd.h"
#include "updater/upd_window.h"

namespace {

using test_files::built_path;

// A game folder with the project's fonts pack, as the updater finds it beside the game.
struct PictureFolder : test_files::TempFolder {
    // CreateDirectoryA makes one level at a time, so data has to exist before data\ASSETS, and
    // both before the copy.
    PictureFolder() : test_files::TempFolder("picture") {
        CreateDirectoryA((*this / "data").c_str(), nullptr);
        CreateDirectoryA((*this / "data\\ASSETS").c_str(), nullptr);
        CopyFileA(built_path(VEXA_BIN_FROM_TESTS, "data\\ASSETS\\fonts.pak").c_str(),
                  (*this / "data\\ASSETS\\fonts.pak").c_str(), FALSE);
    }
};

// ImageMagick's reading of a picture: its size, and the colour at each probe point as 0xRRGGBB.
struct Reading {
    // The size stays 0 by 0 and colours stays empty when the command fails. Otherwise colours
    // follows the order of the points asked for.
    int width = 0, height = 0;
    std::vector<uint32_t> colours;
};
// The whole reading is one shell line: identify creates probes.txt with the size, then each point
// adds one line to it. Joining with && stops the chain when identify fails.
Reading read_with_imagemagick(const std::string& picture, const std::vector<std::pair<int, int>>& points,
                              const std::string& folder) {
    Reading r;
    const std::string unix_picture = test_files::unix_path(picture), out = folder + "\\probes.txt";
    std::string command =
        "identify -format '%w %h\\n' '" + unix_picture + "' > '" + test_files::unix_path(out) + "'";
    // The crop leaves one pixel, which txt: prints as a header line and a pixel line, and tail
    // keeps the second. A depth of 8 gives two hex digits for each channel.
    for (const auto& p : points)
        command += " && convert '" + unix_picture + "' -crop 1x1+" + std::to_string(p.first) + "+" +
                   std::to_string(p.second) + " -depth 8 txt:- | tail -n 1 >> '" +
                   test_files::unix_path(out) + "'";
    // A failed command gives the empty Reading, which the callers' ASSERT on the number of colours
    // turns into a failure before they index it.
    if (test_files::run_unix(command, folder) != 0) return r;
    const std::string text = test_files::read(out);
    sscanf(text.c_str(), "%d %d", &r.width, &r.height);
    // A pixel line looks like "0,0: (255,220,40)  #FFDC28  ...", so the six characters after '#'
    // give 0xFFDC28. The size line holds no '#', so the search begins with the first probe.
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1))
        r.colours.push_back((uint32_t)strtoul(text.substr(at + 1, 6).c_str(), nullptr, 16));
    return r;
}

long run_updater(const std::string& folder, const std::string& arguments) {
    return test_files::run(built_path(VEXA_BIN_FROM_TESTS, "VEXA+ Updater.exe"), arguments, folder);
}

TEST(UpdaterPicture, TheProgressPictureWithItsBar) {
    PictureFolder folder;
    const std::string picture = folder / "progress.bmp";
    ASSERT_EQ(run_updater(folder.path, "--folder \"" + folder.path + "\" --picture \"" + picture + "\""), 0);
    // 640 * 270 pixels of 4 bytes are 691200, and the headers before them add 54.
    EXPECT_EQ(test_files::read(picture).size(), 691254u);
    // The bar from x 120 to 520 at rows 178 to 190: white over 467/1000 of its inside.
    const int white_end = 122 + 396 * 467 / 1000;
    // The bar has an edge of 2 pixels, so its inside runs from x 122 to 518, 396 wide. 396 * 467 /
    // 1000 is 184 in whole numbers, which puts white_end at 306: the probes at 305 and 308 stand
    // on the two sides of it. The probe at (300, 178) lies in the white part's columns but on the
    // top edge row, so it must be black.
    const Reading r = read_with_imagemagick(
        picture, {{121, 184}, {124, 184}, {white_end - 1, 184}, {white_end + 2, 184}, {300, 178}, {5, 5}},
        folder.path);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 270);
    ASSERT_EQ(r.colours.size(), 6u);
    EXPECT_EQ(r.colours[0], 0x000000u) << "the bar's edge";
    EXPECT_EQ(r.colours[1], 0xFFFFFFu);
    EXPECT_EQ(r.colours[2], 0xFFFFFFu);
    EXPECT_EQ(r.colours[3], 0x000000u) << "what is still to come";
    EXPECT_EQ(r.colours[4], 0x000000u);
    // The status line: white letters in the middle rows.
    const std::string bytes = test_files::read(picture);
    int white = 0;
    // Rows 100 to 169 mirror onto themselves in a picture 270 high (269 - 100 = 169), so the count
    // is the same whether the file stores its rows from the top or from the bottom.
    for (int y = 100; y < 170; y++)
        for (int x = 0; x < 640; x++) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 54 + (y * 640 + x) * 4;
            // Only pure white counts, so the grey pixels of smoothed letter edges are left out.
            // The fourth byte is not looked at.
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    EXPECT_GT(white, 300);
}

TEST(UpdaterPicture, TheNotesAndUpToDatePictures) {
    PictureFolder folder;
    test_files::write(folder / "notes.txt", "## 2026.12.01\n- Word: a line of notes\n- another line\n");
    struct Case {
        const char* what;
        std::string options;
        int width, height;
        bool notes;
    } cases[] = {
        {"notes, sample", "--picture-notes", 936, 660, true},
        {"notes, from a file", "--notes-from \"" + (folder / "notes.txt") + "\" --picture-notes", 936, 660,
         true},
        {"up to date", "--picture-up-to-date", 640, 270, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = folder / "shot.bmp";
        // The cases share one file name. Without the deletion, a run that wrote nothing could pass
        // on the picture of the case before it.
        DeleteFileA(picture.c_str());
        ASSERT_EQ(run_updater(folder.path,
                              "--folder \"" + folder.path + "\" " + c.options + " \"" + picture + "\""),
                  0);
        EXPECT_EQ(test_files::read(picture).size(), (size_t)c.width * c.height * 4 + 54);
        // The frame of the notes, 2 pixels around (24, 62)-(w-24, h-62); the button's outline.
        const int button_left = (c.width - 200) / 2, button_top = c.notes ? c.height - 47 : 214;
        // For the notes the first two probes are x 23 and 913, just outside the area from 24 to
        // 912. The small picture is only 270 high, so row 300 means nothing there and those two
        // colours are compared for the notes alone.
        const Reading r = read_with_imagemagick(
            picture, {{23, 300}, {c.width - 23, 300}, {button_left + 1, button_top + 18}}, folder.path);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        ASSERT_EQ(r.colours.size(), 3u);
        if (c.notes) {
            EXPECT_EQ(r.colours[0], 0xFFDC28u) << "the bright gold frame";
            EXPECT_EQ(r.colours[1], 0xFFDC28u);
        }
        EXPECT_EQ(r.colours[2], 0xFFDC28u) << "the focused button's outline";
        // Letters inside the notes area, printed by the rich-text control.
        const std::string bytes = test_files::read(picture);
        int lit = 0;
        // Starting 2 pixels inside the area keeps the gold frame out of the count. The rows 64 to
        // 595 also mirror onto themselves in a height of 660, so the row order of the file does
        // not matter.
        for (int y = 64; y < c.height - 64 && c.notes; y++)
            for (int x = 26; x < c.width - 26; x++) {
                const uint8_t* p =
                    reinterpret_cast<const uint8_t*>(bytes.data()) + 54 + (y * c.width + x) * 4;
                // The three channels add up to 765 at most. A limit of 300 takes in coloured and
                // partly smoothed letters and leaves out the dark background.
                lit += p[0] + p[1] + p[2] > 300;
            }
        if (c.notes) {
            EXPECT_GT(lit, 200);
        }
    }
}

// ---- The window in this process.

struct WindowRun {
    // As a member, the folder is made before the constructor's body uses its path and removed
    // after the destructor's body has destroyed the window.
    PictureFolder folder;
    // upd_reset clears the whole run state, so the folder and no_start are set after it. With
    // no_start the closing rules can be tried without a game program being started.
    WindowRun() {
        upd_reset();
        snprintf(upd_run.folder, sizeof upd_run.folder, "%s", folder.path.c_str());
        upd_run.no_start = 1;
    }
    // The window goes first, while the run state it was made with still stands.
    ~WindowRun() {
        upd_destroy_window();
        upd_reset();
    }
    // Bottom and right are not included. The mask drops the top byte of each pixel, so colours are
    // given as 0xRRGGBB.
    int count(uint32_t colour, int top, int bottom, int left, int right) const {
        int n = 0;
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++)
                n += (upd_window.pixels[y * upd_window.width + x] & 0xFFFFFF) == colour;
        return n;
    }
};

TEST(UpdaterWindow, ClosingFollowsTheMode) {
    struct Case {
        int mode;
        bool notes_mode;
        // stays tells whether the window outlives WM_CLOSE, starts whether the close moves it to
        // mode 3. Mode 2 differs with notes_mode: after an update the close leads to the game, in
        // notes mode it just closes.
        bool stays, starts;
    } cases[] = {{0, false, true, false}, {3, false, true, false}, {1, false, true, true},
                 {2, false, true, true},  {2, true, false, false}, {4, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WindowRun run;
        // This is set after WindowRun is made, because its constructor resets the run state.
        upd_run.notes_mode = c.notes_mode;
        snprintf(upd_run.failure, sizeof upd_run.failure, "a file is in use");
        ASSERT_TRUE(upd_create_window(false));
        upd_show_mode(c.mode);
        HWND window = upd_window.window;
        // The window belongs to this thread, so SendMessageW returns only after the close has been
        // handled and the checks can follow at once.
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(IsWindow(window) != 0, c.stays);
        // Mode 3 is left out because it is 3 before the close as well, so the comparison would
        // show nothing.
        if (c.stays && c.mode != 3) {
            EXPECT_EQ(upd_window.mode == 3, c.starts) << "the game is being started";
        }
    }
}

TEST(UpdaterWindow, ATooWideTitleFitsInsideTheEdgesAndNoBarWithoutDownloads) {
    WindowRun run;
    snprintf(upd_run.failure, sizeof upd_run.failure, "%s",
             "a failure text that goes on for far longer than any line of this window could ever hold");
    ASSERT_TRUE(upd_create_window(false));
    upd_show_mode(1);
    // These start values are beyond both ends: with no red pixel found, right stays -1 and the
    // ASSERT below stops the test.
    int left = upd_window.width, right = -1;
    for (int y = 0; y < upd_window.height; y++)
        for (int x = 0; x < upd_window.width; x++)
            if ((upd_window.pixels[y * upd_window.width + x] & 0xFFFFFF) == 0xFF3C3C) {
                if (x < left) left = x;
                if (x > right) right = x;
            }
    ASSERT_GE(right, 0) << "the red title";
    // The title has a margin of 24 pixels on both sides, with 2 pixels of allowance.
    EXPECT_GE(left, 24 - 2);
    EXPECT_LE(right, upd_window.width - 24 + 2);

    upd_run.bytes_to_download = 0;
    upd_show_mode(0);
    EXPECT_EQ(run.count(0xFFFFFF, 180, 188, 122, 518), 0) << "no bar";
    upd_run.bytes_to_download = 1000;
    upd_run.bytes_downloaded = 500;
    upd_show_mode(0);
    // Half of the 396 columns inside the bar is 198, over the 8 rows from 180 to 187.
    EXPECT_EQ(run.count(0xFFFFFF, 180, 188, 122, 518), 198 * 8);
}

// A pack of the given files, as the pack format lays it out.
std::string pack_of(const std::vector<std::pair<std::string, std::string>>& files) {
    // The pack is a head of 16 bytes, the directory, then the data of the files end to end. A
    // directory entry is an 8-byte offset, a 4-byte size, a 1-byte name length, the name and 2
    // zero bytes, which makes 15 bytes besides the name.
    std::string directory;
    size_t offset = 16;
    // Offsets count from the start of the pack, so the directory's full length must be known
    // before the first entry is written. Three names of 5 letters give 16 + 3 * 20 = 76 for the
    // first file.
    for (const auto& f : files)
        offset += 15 + f.first.size();
    std::string data;
    for (const auto& f : files) {
        // The offset is taken before this file's bytes are added, so it points at their beginning.
        const uint64_t at = offset + data.size();
        directory.append(reinterpret_cast<const char*>(&at), 8);
        const uint32_t size = (uint32_t)f.second.size();
        directory.append(reinterpret_cast<const char*>(&size), 4);
        directory += (char)f.first.size();
        directory += f.first;
        directory.append(2, '\0');
        data += f.second;
    }
    std::string head = "ZEZ3";
    const uint32_t count = (uint32_t)files.size(), length = (uint32_t)directory.size();
    head.append(reinterpret_cast<const char*>(&count), 4);
    head.append(reinterpret_cast<const char*>(&length), 4);
    head.append(4, '\0');
    return head + directory + data;
}

TEST(UpdaterWindow, FontsOfThePackByRoleAndTheJapaneseDefaultKept) {
    test_files::TempFolder folder("fonts");
    // Wine shows the Unix root as drive Z:, which is how the system's fonts are reached.
    const std::string dejavu =
        test_files::read("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansCondensed.ttf");
    const std::string light =
        test_files::read("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans-ExtraLight.ttf");
    ASSERT_FALSE(dejavu.empty());
    ASSERT_FALSE(light.empty());
    test_files::write(folder / "fonts.pak",
                      pack_of({{"a.ttf", dejavu}, {"b.TTF", light}, {"c.txt", "not a font"}}));
    // The third face is set beforehand to show that a pack without a Japanese font leaves it
    // alone.
    wchar_t faces[3][32] = {{}, {}, L"Yu Gothic UI"};
    const std::string pack = folder / "fonts.pak";
    const std::wstring path(pack.begin(), pack.end());
    // Two fonts are counted: the ending is matched whatever its case, and the text file is passed
    // over.
    EXPECT_EQ(upd_load_fonts_pack(path.c_str(), faces), 2);
    EXPECT_STREQ(faces[0], L"DejaVu Sans Condensed");
    EXPECT_STREQ(faces[1], L"DejaVu Sans Light"); // its family name (name 1)
    EXPECT_STREQ(faces[2], L"Yu Gothic UI");
    // The project's pack gives a Japanese face.
    wchar_t project[3][32] = {};
    const std::string built = built_path(VEXA_BIN_FROM_TESTS, "data\\ASSETS\\fonts.pak");
    const std::wstring built_wide(built.begin(), built.end());
    EXPECT_GT(upd_load_fonts_pack(built_wide.c_str(), project), 0);
    EXPECT_STRNE(project[2], L"");
}

// upd_close_tick gets the time as an argument and returns 1 while the window should go on waiting,
// so the 20 seconds are tried without passing.
TEST(UpdaterWindow, AGameWithoutAWindowIsWaitedForAtMostTwentySeconds) {
    WindowRun run;
    EXPECT_EQ(upd_close_tick(1000), 0) << "no game started: the first tick closes";
    // A game that shows no window: a copy of the updater waiting for this process.
    test_files::write(run.folder / "vexa.ini", "[game]\n");
    const std::string program = built_path(VEXA_BIN_FROM_TESTS, "VEXA+ Updater.exe");
    // The copy waits for this test's own process, which outlives it, so it keeps running without a
    // window until it is terminated below.
    std::string line = "\"" + program + "\" --no-window --no-start --folder \"" + run.folder.path +
                       "\" --server ws://127.0.0.1:9 --wait " + std::to_string(GetCurrentProcessId());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               run.folder.path.c_str(), &startup, &process));
    upd_run.game_process = process.hProcess;
    upd_window.started_at = 5000;
    EXPECT_EQ(upd_close_tick(5100), 1);
    // 25000 - 5000 is exactly 20000 ms and still waits; one millisecond more ends the wait.
    EXPECT_EQ(upd_close_tick(25000), 1);
    EXPECT_EQ(upd_close_tick(25001), 0) << "20 s passed";
    TerminateProcess(process.hProcess, 0);
    // TerminateProcess only begins the end, so the handle is waited on first. The tick at 5100 is
    // well within the time limit, so its 0 can come only from the ended process.
    WaitForSingleObject(process.hProcess, 10000);
    EXPECT_EQ(upd_close_tick(5100), 0) << "the game ended";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The handle is closed, so the run state must not keep it when WindowRun's destructor runs.
    upd_run.game_process = nullptr;
}

// The built program started by hand in an empty folder: its window says why it cannot update,
// its button closes it, nothing is started and it ends with 1.
TEST(UpdaterProgram, AnEmptyFolderShowsTheFailureAndStartsNothing) {
    test_files::TempFolder folder("empty");
    SetCursorPos(0, 0);
    const std::string program = built_path(VEXA_BIN_FROM_TESTS, "VEXA+ Updater.exe");
    // No --server is given on purpose: with one, the program takes the folder as the game's
    // without looking into it.
    std::string line = "\"" + program + "\" --folder \"" + folder.path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.path.c_str(), &startup, &process));
    struct Find {
        DWORD id;
        HWND found;
    } find = {process.dwProcessId, nullptr};
    // The window appears some time after the process starts, so it is looked for up to 2000 times
    // with 10 ms between, about 20 seconds.
    for (int i = 0; i < 2000 && !find.found; i++) {
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                Find* f = reinterpret_cast<Find*>(param);
                DWORD owner = 0;
                wchar_t name[64] = {};
                GetWindowThreadProcessId(window, &owner);
                GetClassNameW(window, name, 64);
                // The class name alone could match another updater's window, so the owning process
                // must match too. Returning TRUE goes on to the next window, FALSE ends the
                // search.
                if (owner != f->id || wcscmp(name, L"VexaUpdate") != 0 || !IsWindowVisible(window))
                    return TRUE;
                f->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        if (!find.found) Sleep(10);
    }
    ASSERT_NE(find.found, nullptr) << "the window";
    wchar_t title[32] = {};
    GetWindowTextW(find.found, title, 32);
    EXPECT_STREQ(title, L"Vexalon");
    Sleep(500); // the worker's result shown
    RECT client;
    GetClientRect(find.found, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 270);
    const std::vector<uint32_t> shot = setup_test::client_shot(find.found, client.right, client.bottom);
    int red = 0;
    for (uint32_t p : shot)
        red += p == 0xFF3C3Cu;
    EXPECT_GT(red, 200) << "the failure's title in red";
    // The button: "Start Game", which here starts nothing (the game is not in this folder).
    HWND button = FindWindowExW(find.found, nullptr, L"BUTTON", nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(IsWindowVisible(button));
    // This is the message a click on the button sends to its parent. It is posted, so the test
    // does not block on the other process while that handles it.
    PostMessageW(find.found, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // The exit code means something only after the process has ended, so a wait that runs out
    // stops the test here.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_FALSE(test_files::exists(folder / "update.log")) << "no log in a folder that is not the game's";
}

} // namespace
