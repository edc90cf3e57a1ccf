// The problem report end to end: VEXA+.exe under Xvfb pointed at the stand-in lobby on
// 127.0.0.1; F1, a typed text and Enter send
// a report that the stand-in checks part by part (the JPEG decoded by ImageMagick, the log's sections,
// nothing of the player's names left, a signed-in player's session token in its own part only).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "online/tests/online_test_support.h"
#include "base/tests/test_files.h"
#include "shell/tests/window_test_support.h"

namespace {

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string built_program() {
    std::string relative = VEXA_BIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative + "\\VEXA+.exe";
}

// A key held for a moment through the system's input (its raw input reaches the program in
// front, whose frames read the keys held).
void held_key(int vk) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = (WORD)MapVirtualKeyA((UINT)vk, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = KEYEVENTF_SCANCODE;
    SendInput(1, &input, sizeof input);
    Sleep(150);
    input.ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    Sleep(60);
}

bool log_has(const std::string& path, const char* piece, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    do {
        if (test_files::read(path).find(piece) != std::string::npos) return true;
        Sleep(100);
    } while (GetTickCount64() < end);
    return false;
}

// One report sent by the program. Signed in, the program shows the test mode's sign-in page
// (its made-up login and password, which the stand-in is given as an account), its command
// file moves to the form's submit and presses it, and the report follows the welcome.
void send_report(bool signed_in) {
    DesktopTestLock desktop; // its window takes the front and is sent keys
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0); // the stand-in's control requests
    test_files::TempFolder folder("report");
    online_test::Lobby lobby;
    ASSERT_TRUE(lobby.start_lobby(folder));
    ASSERT_TRUE(test_files::write(folder / "vexa.ini", "[game]\nversion = english\n"));
    const std::string disc = folder / "disc";
    if (signed_in) {
        KitDisc kit(disc); // the game starts, and the test mode's page shows over it
        kit.put_start_up_files();
    } else {
        test_files::make_game_folder(disc);
    }

    // What must not be left in the log: the names and folders past their lengths.
    std::string hidden = json_text(disc);
    const struct {
        const char* name;
        size_t longer_than;
    } names[] = {{"USERNAME", 5}, {"COMPUTERNAME", 3}, {"USERPROFILE", 5}};
    for (const auto& n : names) {
        const char* value = getenv(n.name);
        if (value && strlen(value) > n.longer_than) hidden += "," + json_text(value);
    }
    const std::string text = signed_in ? "the lobby froze" : "the round froze";
    const std::string token_part = signed_in ? "\"token\", " : "";
    ASSERT_TRUE(lobby.control("/report_check",
                              "{\"parts\": [\"text\", \"version\", \"language\", \"where\", " + token_part +
                                  "\"shot.jpg\", \"replay.vexareplay\", \"log.txt\"], \"text\": " +
                                  json_text(text) + ", \"hidden\": [" + hidden + "], \"crash\": false}"));
    if (signed_in) {
        ASSERT_TRUE(lobby.account("quillfern", "lanterns42", "Quillfern"));
        ASSERT_TRUE(test_files::write(folder / "commands.txt", "down\ndown\na\n"));
        SetEnvironmentVariableA("VEXA_ONLINE_TEST_ACCOUNT_PAGE", "0");
        SetEnvironmentVariableA("VEXA_ONLINE_TEST_COMMANDS", "commands.txt");
    }
    // Signed in, the program looks for its router, its public address and its route: on
    // loopback only.
    const char* const loopback[][2] = {{"VEXA_ONLINE_TEST_GATEWAY", "none"},
                                       {"VEXA_ONLINE_TEST_NO_MULTICAST", "1"},
                                       {"VEXA_ONLINE_TEST_TARGET", "127.0.0.1"},
                                       {"VEXA_ONLINE_TEST_STUN_HOST", "127.0.0.1"}};
    for (const auto& v : loopback)
        SetEnvironmentVariableA(v[0], signed_in ? v[1] : nullptr);

    CreateDirectoryA((folder / "data").c_str(), nullptr);
    CreateDirectoryA((folder / "data\\PORT_SAVES").c_str(), nullptr);
    CreateDirectoryA((folder / "data\\PORT_SAVES\\replays").c_str(), nullptr);
    test_files::write(folder / "data\\PORT_SAVES\\replays\\20261219-2200.vexareplay", "VXR replay bytes");
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();
    const std::string program = folder / "VEXA+.exe";
    std::string command =
        "\"" + program + "\" \"" + disc + "\" --no-finish --online-server " + lobby.address();
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        folder.path.c_str(), &startup, &process);
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_ACCOUNT_PAGE", nullptr);
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_COMMANDS", nullptr);
    for (const auto& v : loopback)
        SetEnvironmentVariableA(v[0], nullptr);
    ASSERT_TRUE(started);
    const std::string log_path = folder / "logs\\port.log";
    HWND window = test_process_window(process.dwProcessId, "vexaport", nullptr, 60000);
    EXPECT_NE(window, nullptr) << test_files::read(log_path);
    if (window && signed_in) {
        EXPECT_TRUE(log_has(log_path, "online: signed in as Quillfern (login quillfern)", 60000))
            << test_files::read(log_path);
    }
    std::string checked;
    if (window) {
        Sleep(3000);
        // The window's messages bring F1 and the typed characters; the card's buttons read the
        // keys held (Enter into the text field).
        PostMessageA(window, WM_KEYDOWN, VK_F1, 0x003B0001);
        PostMessageA(window, WM_KEYUP, VK_F1, 0xC03B0001);
        EXPECT_TRUE(log_has(log_path, "report: the card opened (", 10000));
        SetForegroundWindow(window);
        held_key(VK_RETURN);
        Sleep(300);
        for (char c : text + "\r")
            PostMessageA(window, WM_CHAR, (WPARAM)(unsigned char)c, 1);
        const ULONGLONG end = GetTickCount64() + 30000;
        while (checked.empty() && GetTickCount64() < end) {
            for (const online_test::Event& e : lobby.events())
                if (e.kind == "report_check") checked = e.text;
            if (checked.empty()) Sleep(200);
        }
        EXPECT_TRUE(log_has(log_path, ": 200 ok", 10000));
        Sleep(2000); // the card closes 1.5 s after "Sent. Thank you."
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
    const std::string log = test_files::read(log_path);
    EXPECT_EQ(checked, "ok") << log;
    EXPECT_NE(log.find("report: the screenshot made ("), std::string::npos);
    EXPECT_EQ(lobby.count_events("report"), 1);
    // The token the report carried, in no log of the program's.
    std::vector<std::string> tokens;
    for (const online_test::Event& e : lobby.events())
        if (e.kind == "report_token") tokens.push_back(e.text);
    ASSERT_EQ(tokens.size(), signed_in ? 1u : 0u);
    for (const std::string& token : tokens) {
        EXPECT_EQ(token.size(), 64u);
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder / "logs\\*").c_str(), &found);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        int files = 0;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            files++;
            EXPECT_EQ(test_files::read(folder / ("logs\\" + std::string(found.cFileName))).find(token),
                      std::string::npos)
                << found.cFileName;
        } while (FindNextFileA(h, &found));
        FindClose(h);
        EXPECT_GT(files, 0);
    }
}

TEST(AppReport, F1TypingAndEnterSendTheReportWithItsPartsToTheLobbyHost) {
    send_report(false);
}

TEST(AppReport, SignedInTheReportCarriesTheSessionTokenInItsOwnPart) {
    send_report(true);
}

} // namespace
