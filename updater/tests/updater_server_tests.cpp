// The updater against the online tests' stand-in lobby on loopback: the manifest's paths and
// statuses, the checked downloads and what a damaged one leaves, and whole runs of the built
// program without a window.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <string.h>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "online/tests/online_test_support.h"
#include "setup/tests/first_start_support.h"
#include "base/tests/test_files.h"
#include "shell/tests/player_input.h"
#include "updater/upd.h"
#include "version.h"

namespace {

using online_test::Lobby;

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[32] = {};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    BCryptHashData(hash, (PUCHAR)bytes.data(), (ULONG)bytes.size(), 0);
    BCryptFinishHash(hash, digest, 32, 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    char text[65];
    for (int i = 0; i < 32; i++)
        snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

struct Published {
    std::string name, bytes;  // what the server's file holds
    std::string listed_bytes; // what the manifest describes (empty: the same as bytes)
    bool uppercase_digest = false;
};

// The stand-in lobby serving a folder of update files, and a game folder the updater works on.
struct UpdateServer : ::testing::Test {
    test_files::TempFolder served{"served"}, game{"game"};
    Lobby lobby;

    void SetUp() override {
        WSADATA sockets;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &sockets), 0); // for the control requests
        ASSERT_TRUE(lobby.start_lobby(served));
        ASSERT_TRUE(lobby.control("/update_files?folder=" + test_files::unix_path(served.path)));
        upd_reset();
        snprintf(upd_run.folder, sizeof upd_run.folder, "%s", game.path.c_str());
        snprintf(upd_run.server, sizeof upd_run.server, "%s", lobby.address().c_str());
        upd_run.folder_is_game = 1;
        wchar_t log[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, (game / "update.log").c_str(), -1, log, MAX_PATH);
        upd_run.log = _wfopen(log, L"w");
    }
    void TearDown() override {
        if (upd_run.log) fclose(upd_run.log);
        upd_run.log = nullptr;
        upd_reset();
    }
    std::string log() const { return test_files::read(game / "update.log"); }

    // Writes the manifest (as manifest2 unless only_old) and the files.
    void publish(const std::string& version, const std::vector<Published>& files, bool only_old = false) {
        CreateDirectoryA((served / "files").c_str(), nullptr);
        std::string manifest = "{\"version\": \"" + version + "\", \"files\": [";
        for (size_t i = 0; i < files.size(); i++) {
            const Published& f = files[i];
            const std::string& listed = f.listed_bytes.empty() ? f.bytes : f.listed_bytes;
            std::string digest = sha256_hex(listed);
            if (f.uppercase_digest)
                for (char& c : digest)
                    c = (char)toupper((unsigned char)c);
            manifest += std::string(i ? ", " : "") + "{\"name\": \"" + f.name +
                        "\", \"size\": " + std::to_string(listed.size()) + ", \"sha256\": \"" + digest +
                        "\"}";
            std::string path = f.name;
            for (char& c : path)
                if (c == '/') c = '\\';
            for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
                CreateDirectoryA((served / ("files\\" + path.substr(0, at))).c_str(), nullptr);
            test_files::write(served / ("files\\" + path), f.bytes);
        }
        test_files::write(served / (only_old ? "manifest.json" : "manifest2.json"), manifest + "]}");
    }
    int requests(const std::string& path) const {
        int n = 0;
        for (const auto& e : lobby.events())
            if (e.kind == "http" && e.text == "GET " + path) n++;
        return n;
    }
};

TEST_F(UpdateServer, ManifestPathsAndStatuses) {
    struct Case {
        const char* what;
        std::string knobs;
        bool only_old;
        int result;
        const char* failure;
        int old_asked;
    } cases[] = {
        {"manifest2", "", false, 1, "", 0},
        {"manifest2 500 asks no more", "manifest2=500", false, 0, "no connection to the server", 0},
        {"manifest2 404, manifest 200", "", true, 1, "", 1},
        {"404 twice", "manifest2=404&manifest=404", false, 0, "nothing is published yet", 1},
        {"manifest 503", "manifest2=404&manifest=503", false, 0, "no connection to the server", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::remove_tree(served.path);
        CreateDirectoryA(served.path.c_str(), nullptr);
        test_files::remove_tree(game.path);
        CreateDirectoryA(game.path.c_str(), nullptr);
        const int before_old = requests("/update/manifest");
        ASSERT_TRUE(lobby.control("/update_knobs?" + c.knobs));
        publish("2026.11.08", {{"VEXA+.exe", "a program", "", false}}, c.only_old);
        upd_run.failure[0] = 0;
        EXPECT_EQ(upd_run_update(), c.result);
        EXPECT_STREQ(upd_run.failure, c.failure);
        EXPECT_EQ(requests("/update/manifest") - before_old, c.old_asked);
        EXPECT_EQ(test_files::exists(game / "VEXA+.exe"), c.result == 1);
    }
}

TEST_F(UpdateServer, APlainAddressToAnotherHostIsNeverAsked) {
    snprintf(upd_run.server, sizeof upd_run.server, "ws://updates.example.invalid:%d", lobby["lobby"]);
    EXPECT_EQ(upd_run_update(), 0);
    EXPECT_STREQ(upd_run.failure, "no connection to the server");
    EXPECT_EQ(requests("/update/manifest2"), 0);
}

TEST_F(UpdateServer, WhatDiffersIsDownloadedCheckedAndInstalled) {
    CreateDirectoryA((game / "data").c_str(), nullptr);
    test_files::write(game / "same.bin", "unchanged");
    test_files::write(game / "data\\swap.pak", "AAAA"); // same size, other digest
    const std::string big(700000, 'b');                 // several blocks
    publish("2026.11.08", {{"same.bin", "unchanged", "", false},
                           {"data/swap.pak", "BBBB", "", false},
                           {"data/new dir/a+b c.bin", big, "", false}});
    snprintf(upd_run.from, sizeof upd_run.from, "2026.10.01");
    ASSERT_EQ(upd_run_update(), 1) << log();
    EXPECT_EQ(test_files::read(game / "data\\swap.pak"), "BBBB");
    EXPECT_EQ(test_files::read(game / "data\\new dir\\a+b c.bin"), big);
    EXPECT_EQ(requests("/update/file/same.bin"), 0);
    EXPECT_EQ(requests("/update/file/data/new%20dir/a%2Bb%20c.bin"), 1);
    EXPECT_EQ(upd_run.bytes_to_download, 4u + big.size());
    EXPECT_EQ(upd_run.bytes_downloaded, upd_run.bytes_to_download);
    const std::string text = log();
    EXPECT_NE(text.find("the newest version: 2026.11.08, 3 files (the player's: 2026.10.01)"),
              std::string::npos);
    EXPECT_NE(text.find("  same.bin                     the same"), std::string::npos) << text;
    EXPECT_NE(text.find("data/swap.pak: downloaded, 4 bytes, checked"), std::string::npos);
    EXPECT_NE(text.find("version 2026.11.08 installed"), std::string::npos);
    for (const char* left :
         {"data\\swap.pak.old", "data\\swap.pak.download", "data\\new dir\\a+b c.bin.download"})
        EXPECT_FALSE(test_files::exists(game / left)) << left;
    // Each line stamped with the local time and two spaces.
    int year, month, day, hour, minute, second;
    char spaces[3] = {};
    ASSERT_EQ(sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%2c", &year, &month, &day, &hour, &minute, &second,
                     spaces),
              7);
    EXPECT_STREQ(spaces, "  ");

    // Again at the same version: nothing to download, up to date.
    upd_run.failure[0] = 0;
    snprintf(upd_run.from, sizeof upd_run.from, "2026.11.08");
    EXPECT_EQ(upd_run_update(), 1);
    EXPECT_EQ(upd_run.up_to_date, 1);
    EXPECT_NE(log().find("the game is up to date"), std::string::npos);
}

TEST_F(UpdateServer, ADamagedFileLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        Published bad;
        std::string knobs;
        const char* logged;
    } cases[] = {
        {"wrong size", {"b.bin", "short", "longer bytes", false}, "", "b.bin: came 5 bytes, "},
        {"wrong digest", {"b.bin", "xxxxx", "yyyyy", false}, "", "(the manifest: 5, "},
        {"uppercase digest never matches", {"b.bin", "bytes", "", true}, "", "b.bin: came 5 bytes, "},
        // (the knobs hold for every file: the first one fails)
        {"not found", {"b.bin", "bytes", "", false}, "file=404", "a.bin: the server answered 404"},
        {"overlong body", {"b.bin", "bytes", "", false}, "extra=3000000", "a.bin: came more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::remove_tree(game.path);
        CreateDirectoryA(game.path.c_str(), nullptr);
        test_files::write(game / "a.bin", "old a");
        test_files::write(game / "b.bin", "old b");
        ASSERT_TRUE(lobby.control("/update_knobs?" + c.knobs));
        publish("2026.11.08", {{"a.bin", "new a", "", false}, c.bad});
        upd_run.failure[0] = 0;
        EXPECT_EQ(upd_run_update(), 0);
        EXPECT_STREQ(upd_run.failure, "a file came damaged");
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        EXPECT_EQ(test_files::read(game / "a.bin"), "old a");
        EXPECT_EQ(test_files::read(game / "b.bin"), "old b");
        EXPECT_FALSE(test_files::exists(game / "a.bin.download"));
        EXPECT_FALSE(test_files::exists(game / "b.bin.download"));
    }
}

// Every file and folder under folder (its update.log aside) with its bytes; a folder as
// "name\\" with no bytes.
std::map<std::string, std::string> folder_bytes(const std::string& folder, const std::string& below = "") {
    std::map<std::string, std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + below + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
        const std::string name = below + found.cFileName;
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0 || name == "update.log")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[name + "\\"] = "";
            for (const auto& inner : folder_bytes(folder, name + "\\"))
                out.insert(inner);
        } else {
            out[name] = test_files::read(folder + "\\" + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return out;
}

// A server on another host of this computer (127.0.0.2) that serves the same update: whatever
// a redirect there would fetch, it records.
struct Elsewhere {
    Lobby lobby;
    std::string url;
    bool start(const test_files::TempFolder& folder, const test_files::TempFolder& served) {
        if (!lobby.start_lobby(folder, false, 0, "127.0.0.2")) return false;
        url = "http://127.0.0.2:" + std::to_string(lobby["lobby"]);
        return lobby.control("/update_files?folder=" + test_files::unix_path(served.path));
    }
};

// A redirect is a failed request, whatever its status: the update never reaches the address it
// names, and the folder is as a failure of that request leaves it.
TEST_F(UpdateServer, ARedirectIsAFailedRequest) {
    test_files::TempFolder other("elsewhere");
    Elsewhere elsewhere;
    ASSERT_TRUE(elsewhere.start(other, served));
    test_files::write(served / "notes.txt", "## 2026.11.08\n- new\n");
    struct Case {
        const char* what;
        const char* path;
        bool notes_mode;
        int result;
        const char* failure;
        bool installed; // the new version in place (a notes failure is not the run's)
    } cases[] = {
        {"the manifest", "/update/manifest2", false, 0, "no connection to the server", false},
        {"the second file", "/update/file/b.bin", false, 0, "a file came damaged", false},
        {"the notes after the install", "/update/notes", false, 1, "", true},
        {"the notes of notes mode", "/update/notes", true, 0, "", false},
    };
    const std::map<std::string, std::string> old_version = {{"a.bin", "old a"}, {"b.bin", "old b"}};
    const std::map<std::string, std::string> new_version = {{"a.bin", "new a"}, {"b.bin", "new b"}};
    for (const Case& c : cases) {
        for (const int status : {301, 302, 303, 307, 308}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(status));
            test_files::remove_tree(game.path);
            CreateDirectoryA(game.path.c_str(), nullptr);
            for (const auto& file : old_version)
                test_files::write(game / file.first, file.second);
            publish("2026.11.08", {{"a.bin", "new a", "", false}, {"b.bin", "new b", "", false}});
            ASSERT_TRUE(lobby.control("/redirect?path=" + std::string(c.path) +
                                      "&status=" + std::to_string(status) + "&to=" + elsewhere.url + c.path));
            const int asked = requests(c.path);
            const size_t logged = log().size();
            upd_run.failure[0] = 0;
            free(upd_run.notes);
            upd_run.notes = nullptr;
            upd_run.notes_run = c.notes_mode;
            if (c.notes_mode) {
                EXPECT_FALSE(upd_fetch_notes_for("2026.11.08"));
            } else {
                EXPECT_EQ(upd_run_update(), c.result);
                EXPECT_STREQ(upd_run.failure, c.failure);
                EXPECT_NE(log().find(std::string(c.path) + ": the server answered " + std::to_string(status) +
                                         ", a redirect, which is not followed",
                                     logged),
                          std::string::npos)
                    << log();
            }
            EXPECT_EQ(upd_run.notes, nullptr);
            EXPECT_EQ(requests(c.path) - asked, 1) << "the server was asked";
            EXPECT_TRUE(elsewhere.lobby.events().empty()) << "nothing reached 127.0.0.2";
            EXPECT_EQ(folder_bytes(game.path), c.installed ? new_version : old_version);
            ASSERT_TRUE(lobby.control(std::string("/redirect?path=") + c.path + "&status=0"));
        }
    }
    // 127.0.0.2 is reached from here, and records what it is asked.
    EXPECT_EQ(online_test::http("127.0.0.2", elsewhere.lobby["lobby"], "GET", "/update/manifest2", ""), 200);
    EXPECT_EQ(elsewhere.lobby.events().size(), 1u);
}

// ---- The built program without a window.

std::wstring built_program(const char* name) {
    std::string path = test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end());
}

// Runs the updater in folder with arguments: its exit code and what it printed.
long run_updater(const std::string& folder, const std::string& arguments, std::string* printed) {
    // Beside the folder, named after it: the cases of this program run side by side.
    const std::string out_path = folder + ".printed.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out =
        CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    const std::wstring program = built_program("VEXA+ Updater.exe");
    std::wstring line = L"\"" + program + L"\" " + std::wstring(arguments.begin(), arguments.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    const std::wstring wfolder(folder.begin(), folder.end());
    long code = -1;
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, wfolder.c_str(),
                       &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            DWORD exit = 0;
            GetExitCodeProcess(process.hProcess, &exit);
            code = (long)exit;
        } else {
            TerminateProcess(process.hProcess, 9);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    *printed = test_files::read(out_path);
    printed->erase(std::remove(printed->begin(), printed->end(), '\r'), printed->end());
    DeleteFileA(out_path.c_str());
    return code;
}

TEST_F(UpdateServer, TheProgramRunsWithoutAWindow) {
    struct Case {
        const char* what;
        bool game_files;
        std::string arguments;
        long code;
        const char* printed;
    } cases[] = {
        {"an empty folder with no options", false, "--no-window", 1,
         "stopped: the game is not in this folder\n"},
        {"--server skips the folder test", false,
         "--no-window --no-start --from 2026.11.08 --server " + lobby.address(), 0,
         "up to date: version 2026.11.08\n"},
        {"notes of a version", true, "--no-window --notes 2026.11.08 --server " + lobby.address(), 0,
         "patch notes:\n## 2026.11.08\n- Word: new\n"},
        {"no notes of that version", true, "--no-window --notes 2026.01.01 --server " + lobby.address(), 1,
         "no notes for version 2026.01.01\n"},
        {"Japanese notes", true,
         "--no-window --language japanese --notes 2026.11.08 --server " + lobby.address(), 0,
         "patch notes:\n## 2026.11.08\n- 新しい\n"},
    };
    publish("2026.11.08", {});
    test_files::write(served / "manifest2.json",
                      "{\"version\": \"2026.11.08\", \"files\": [{\"name\": \"a.bin\", "
                      "\"size\": 5, \"sha256\": \"" +
                          sha256_hex("bytes") + "\"}]}");
    test_files::write(served / "files\\a.bin", "bytes");
    test_files::write(served / "notes.txt",
                      "## 2026.11.30\n- newer\n\n## 2026.11.08\n- Word: new\n\n## 2026.10.01\n");
    test_files::write(served / "notes_ja.txt", "## 2026.11.08\n- 新しい\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::TempFolder folder("run");
        if (c.game_files) test_files::write(folder / "vexa.ini", "[game]\nversion = english\n");
        if (std::string(c.what).find("--server skips") != std::string::npos)
            test_files::write(folder / "a.bin", "bytes");
        std::string printed; // (the standard output's line ends are CR LF)
        EXPECT_EQ(run_updater(folder.path, "--folder \"" + folder.path + "\" " + c.arguments, &printed),
                  c.code);
        EXPECT_EQ(printed.rfind(c.printed, 0) == 0 ||
                      printed.find(std::string("\n") + c.printed) != std::string::npos,
                  true)
            << printed;
        EXPECT_FALSE(test_files::exists(folder / "updater_started.txt"));
    }
}

// A list where one file is another's kept ".old" or its ".download" is refused: the folder stays
// byte for byte as it was, the program ends with 1 and its log says why.
TEST_F(UpdateServer, AListThatMixesAFileWithTheUpdatersOwnNamesLeavesTheFolder) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;
        std::vector<Published> published;
    } cases[] = {
        {"a file and its .old, the .old the same",
         {{"x.bin", "old x"}, {"x.bin.old", "a file of its own"}, {"vexa.ini", "[game]\n"}},
         {{"x.bin", "new x", "", false}, {"x.bin.old", "a file of its own", "", false}}},
        {"a file and its .download, the .download the same",
         {{"x.bin", "old x"}, {"x.bin.download", "a file of its own"}, {"vexa.ini", "[game]\n"}},
         {{"x.bin", "new x", "", false}, {"x.bin.download", "a file of its own", "", false}}},
        {"a file and its .download, which comes damaged",
         {{"x.bin", "old x"}, {"x.bin.download", "a file of its own"}, {"vexa.ini", "[game]\n"}},
         {{"x.bin", "new x", "", false}, {"x.bin.download", "new bytes", "other bytes", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::TempFolder folder("run");
        for (const auto& file : c.before)
            test_files::write(folder / file.first, file.second);
        test_files::remove_tree(served.path);
        CreateDirectoryA(served.path.c_str(), nullptr);
        publish("2026.11.08", c.published);
        std::string printed;
        EXPECT_EQ(run_updater(folder.path,
                              "--folder \"" + folder.path +
                                  "\" --no-window --no-start --from 2026.10.01 --server " + lobby.address(),
                              &printed),
                  1);
        EXPECT_NE(printed.find("stopped: the server's list of files is damaged\n"), std::string::npos)
            << printed;
        const std::string logged = test_files::without_cr(test_files::read(folder / "update.log"));
        EXPECT_NE(logged.find("  the list names both x.bin and x.bin."), std::string::npos) << logged;
        EXPECT_NE(logged.find("  stopped: the server's list of files is damaged\n"), std::string::npos)
            << logged;
        EXPECT_EQ(logged.find("installed"), std::string::npos) << logged;
        EXPECT_EQ(folder_bytes(folder.path), c.before);
        EXPECT_EQ(requests("/update/file/x.bin"), 0);
    }
}

std::string built_path(const char* relative, const char* name) {
    std::string path = test_files::program_folder() + "\\" + relative + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The game program is started again with what the run earned; the stand-in in its place
// writes the line it was started with.
TEST_F(UpdateServer, TheGameStartsAgainWithTheRunsOptions) {
    struct Case {
        const char* what;
        bool damaged, finish;
        std::string game_server;
        const char* tail;
    } cases[] = {
        {"notes kept", false, false, "", " --notes-shown"},
        {"a failed finishing run", true, true, "", " --no-finish"},
        {"the game server handed back", false, true, lobby.address(), ""},
    };
    test_files::write(served / "notes.txt", "## 2026.11.08\n- new\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::remove_tree(game.path);
        CreateDirectoryA(game.path.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(built_path(STANDIN_FROM_TESTS, "updater_standin.exe").c_str(),
                              (game / "VEXA+.exe").c_str(), FALSE));
        publish("2026.11.08", {{"a.bin", "bytes", c.damaged ? "other" : "", false}});
        upd_run.failure[0] = 0;
        upd_run.game_started = 0;
        upd_run.finish = c.finish;
        free(upd_run.notes);
        upd_run.notes = nullptr;
        snprintf(upd_run.game_server, sizeof upd_run.game_server, "%s", c.game_server.c_str());
        EXPECT_EQ(upd_run_update(), c.damaged ? 0 : 1);
        upd_start_game();
        ASSERT_NE(upd_run.game_process, nullptr);
        WaitForSingleObject(upd_run.game_process, 20000);
        CloseHandle(upd_run.game_process);
        upd_run.game_process = nullptr;
        const std::string line = test_files::read(game / "updater_started.txt");
        std::string want = "\"" + game.path + "\\VEXA+.exe\"";
        if (!c.game_server.empty()) want += " --online-server " + c.game_server + " --notes-shown";
        want += c.tail;
        EXPECT_EQ(line, want);
    }
}

// The wait for the game relies on the system refusing to open a running program for writing.
TEST_F(UpdateServer, ARunningGameIsWaitedFor) {
    ASSERT_TRUE(CopyFileW(built_program("VEXA+ Updater.exe").c_str(),
                          std::wstring(game.path.begin(), game.path.end()).append(L"\\VEXA+.exe").c_str(),
                          FALSE));
    EXPECT_FALSE(upd_game_is_running());
    // A copy that runs: it waits for this process, which does not end while it is looked at.
    test_files::TempFolder other("other");
    test_files::write(other / "vexa.ini", "[game]\n");
    const std::string program = game / "VEXA+.exe";
    std::string line = "\"" + program + "\" --no-window --no-start --folder \"" + other.path +
                       "\" --server " + lobby.address() + " --wait " + std::to_string(GetCurrentProcessId());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               other.path.c_str(), &startup, &process));
    Sleep(300);
    EXPECT_TRUE(upd_game_is_running()) << "a running program cannot be opened for writing";
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Sleep(100);
    EXPECT_FALSE(upd_game_is_running());
}

TEST(UpdaterVersion, TheBuiltGamesProductVersion) {
    std::string path = test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS;
    for (char& c : path)
        if (c == '/') c = '\\';
    char version[32];
    ASSERT_EQ(upd_game_version(path.c_str(), version, sizeof version), 1);
    EXPECT_STREQ(version, "2026.12.07.2");
    test_files::TempFolder empty("empty");
    EXPECT_EQ(upd_game_version(empty.path.c_str(), version, sizeof version), 0);
}

} // namespace

namespace {

// The whole hand-off: the built game program, missing one of its own files, hands the update to
// the built updater, which waits for it, installs the new version (whose game program is the
// stand-in that writes its command line), shows the notes and starts the game program again.
struct UpdaterHandOff : UpdateServer {};

HWND window_of_program(const wchar_t* class_name, const std::string& program, DWORD timeout_ms, DWORD* pid);

HWND find_window_of_class(const wchar_t* class_name) {
    return window_of_program(class_name, "", 0, nullptr);
}

TEST_F(UpdaterHandOff, TheGameHandsTheUpdateOverAndIsStartedAgain) {
    SetCursorPos(0, 0);
    // The game folder: the game program and the updater as built, settings, and data\ASSETS
    // without the recipe.
    ASSERT_TRUE(CopyFileW(built_program("VEXA+.exe").c_str(),
                          std::wstring(game.path.begin(), game.path.end()).append(L"\\VEXA+.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(CopyFileW(
        built_program("VEXA+ Updater.exe").c_str(),
        std::wstring(game.path.begin(), game.path.end()).append(L"\\VEXA+ Updater.exe").c_str(), FALSE));
    test_files::write(game / "vexa.ini", "[game]\nversion = english\n");
    CreateDirectoryA((game / "data").c_str(), nullptr);
    CreateDirectoryA((game / "data\\ASSETS").c_str(), nullptr);
    const std::string standin = test_files::read(built_path(STANDIN_FROM_TESTS, "updater_standin.exe"));
    ASSERT_FALSE(standin.empty());
    publish("2026.12.08.1", {{"VEXA+.exe", standin, "", false},
                             {"data/ASSETS/kstr_sounds.bin", std::string(300000, 'k'), "", false}});
    test_files::write(served / "notes.txt",
                      "## 2026.12.08.1\n- Lobby: a new line\n\n## 2026.12.07.2\n- older\n");
    // The stand-in lobby paces the files so that the progress shows.
    ASSERT_TRUE(lobby.control("/update_knobs?slow_ms=300"));
    const std::string address = lobby.address();
    const long handed = test_files::run(game / "VEXA+.exe", "--online-server " + address, game.path);
    EXPECT_EQ(handed, 0) << "the game ends once the updater is started";
    HWND window = nullptr;
    for (int i = 0; i < 3000 && !window; i++) {
        window = find_window_of_class(L"VexaUpdate");
        if (!window) Sleep(10);
    }
    ASSERT_NE(window, nullptr) << "the updater's window";
    // Mode 0 while the paced files come: the bar, white over what came, in its black frame.
    // Then mode 2 once the install is done: the window grows to the notes' size.
    RECT client = {};
    int bar_seen = 0;
    for (int i = 0; i < 3000; i++) {
        GetClientRect(window, &client);
        if (client.right == 936) break;
        if (client.right == 640 && !bar_seen) {
            const std::vector<uint32_t> progress = setup_test::client_shot(window, 640, 270);
            if (progress[184 * 640 + 121] == 0 && progress[184 * 640 + 123] == 0xFFFFFFu &&
                progress[184 * 640 + 517] == 0)
                bar_seen = 1;
        }
        Sleep(10);
    }
    EXPECT_EQ(bar_seen, 1) << "a shot of the download's bar";
    ASSERT_EQ(client.right, 936);
    ASSERT_EQ(client.bottom, 660);
    Sleep(300);
    const std::vector<uint32_t> shot = setup_test::client_shot(window, 936, 660);
    EXPECT_EQ(shot[300 * 936 + 23], 0xFFDC28u) << "the notes' frame";
    int lit = 0;
    for (int y = 64; y < 600; y++)
        for (int x = 26; x < 910; x++)
            lit += (shot[y * 936 + x] & 0xFF) > 100;
    EXPECT_GT(lit, 100) << "the notes";
    EXPECT_EQ(test_files::read(game / "data\\ASSETS\\kstr_sounds.bin"), std::string(300000, 'k'));
    EXPECT_EQ(test_files::read(game / "VEXA+.exe"), standin);
    const std::string log = test_files::read(game / "update.log");
    EXPECT_NE(log.find("version 2026.12.08.1 installed"), std::string::npos) << log;
    EXPECT_NE(log.find("(the player's: 2026.12.07.2)"), std::string::npos) << log;
    // The button starts the game again with what the run earned.
    HWND button = FindWindowExW(window, nullptr, L"BUTTON", nullptr);
    ASSERT_NE(button, nullptr);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    std::string line;
    for (int i = 0; i < 2000 && line.empty(); i++) {
        line = test_files::read(game / "updater_started.txt");
        if (line.empty()) Sleep(10);
    }
    EXPECT_EQ(line, "\"" + game.path + "\\VEXA+.exe\" --online-server " + address + " --notes-shown");
    for (int i = 0; i < 1000 && IsWindow(window); i++)
        Sleep(10);
    EXPECT_FALSE(IsWindow(window)) << "the updater closes once the game it started has ended";
}

// ---- The game program as built and the updater handing over to each other, driven as a player
// drives them (the updater's button clicked and the game closed through XTEST).

// A visible top-level window of the class whose process runs the program file (its full path, any
// case; empty: any program), looked for during at most timeout_ms; its process id in *pid.
HWND window_of_program(const wchar_t* class_name, const std::string& program, DWORD timeout_ms, DWORD* pid) {
    struct Find {
        const wchar_t* name;
        const std::string* program;
        HWND found;
        DWORD pid;
    } find = {class_name, &program, nullptr, 0};
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    do {
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                Find* f = reinterpret_cast<Find*>(param);
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                if (wcscmp(name, f->name) != 0 || !IsWindowVisible(window)) return TRUE;
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (f->program->empty()) {
                    f->found = window;
                    f->pid = owner;
                    return FALSE;
                }
                HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
                char path[MAX_PATH] = "";
                DWORD length = sizeof path;
                const BOOL named = process && QueryFullProcessImageNameA(process, 0, path, &length);
                if (process) CloseHandle(process);
                if (!named || _stricmp(path, f->program->c_str()) != 0) return TRUE;
                f->found = window;
                f->pid = owner;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        if (!find.found) Sleep(20);
    } while (!find.found && GetTickCount64() < end);
    if (pid) *pid = find.pid;
    return find.found;
}

// Every file under the folder with its bytes, by its path relative to the folder; the updater's
// own log and its ".download" files left out.
std::map<std::string, std::string> folder_files(const std::string& folder, const std::string& under = "") {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + under + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        const std::string name = found.cFileName, relative = under + name;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const auto& f : folder_files(folder, relative + "\\"))
                files.insert(f);
        } else if (relative != "update.log" &&
                   !(name.size() > 9 && name.compare(name.size() - 9, 9, ".download") == 0)) {
            files[relative] = test_files::read(folder + "\\" + relative);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

double seconds_since(ULONGLONG start_ms) {
    return double(GetTickCount64() - start_ms) / 1000.0;
}

// The game folder as the player has it: the game program and the updater as built, the packs and
// patch notes they ship, the port's other files (data\ASSETS\kstr_sounds.bin as each test has it:
// missing, the game's start hands over to finish an update), and a kit-made game folder in its
// default place (with the import's source note).
struct UpdaterAndTheGame : UpdateServer {
    std::string program;

    void SetUp() override {
        UpdateServer::SetUp();
        if (HasFatalFailure()) return;
        program = game / "VEXA+.exe";
        for (const char* name : {"VEXA+.exe", "VEXA+ Updater.exe"})
            ASSERT_TRUE(
                CopyFileA(built_path(VEXA_BIN_FROM_TESTS, name).c_str(), (game / name).c_str(), FALSE));
        CreateDirectoryA((game / "data").c_str(), nullptr);
        CreateDirectoryA((game / "data\\ASSETS").c_str(), nullptr);
        for (const char* name :
             {"fonts.pak", "icons.pak", "sounds.pak", "patch_notes.txt", "patch_notes_ja.txt"})
            ASSERT_TRUE(CopyFileA(
                built_path(VEXA_BIN_FROM_TESTS, (std::string("data\\ASSETS\\") + name).c_str()).c_str(),
                (game / (std::string("data\\ASSETS\\") + name)).c_str(), FALSE))
                << name;
        test_files::write(game / "data\\ASSETS\\SDL3.dll", "not a library: no controllers here");
        test_files::write(game / "data\\ASSETS\\gamecontrollerdb.txt", "# the controllers' names\n");
        test_files::write(game / "data\\ASSETS\\fighter14_PL0EPAK.BIN", std::string(4096, '\x0E'));
        ASSERT_EQ(test_files::run(built_path(KIT_FOLDER_FROM_TESTS, "kit_folder.exe"),
                                  "\"" + (game / "data\\ORIG_GAME") + "\"", game.path),
                  0);
        CreateDirectoryA((game / "data\\ORIG_GAME\\KSTR").c_str(), nullptr);
        test_files::write(game / "data\\ORIG_GAME\\KSTR\\SOURCE.TXT", "made by the tests\r\n");
        test_files::write(served / "notes.txt",
                          "## 2026.12.08.1\n- Lobby: a new line\n\n## " VEXA_VERSION_TEXT "\n- older\n");
        SetCursorPos(0, 0);
    }

    // The game's port.log, as the game running now writes it.
    std::string game_log() const { return test_files::without_cr(test_files::read(game / "logs\\port.log")); }
    // Waits at most ms for the game's port.log to hold text.
    bool game_logs(const std::string& text, unsigned ms) const {
        return online_test::wait_until(
            [&] {
                if (game_log().find(text) != std::string::npos) return true;
                Sleep(100); // the log is read whole: not too often
                return false;
            },
            ms);
    }
    // The key pressed, each press held 0.3 s (on a loaded machine a pass of the game can outlast
    // a shorter press), until the game shows what it should: a press that came while the game
    // took none is pressed again (at most three times).
    bool press_until(HWND game_window, const char* key, const std::function<bool()>& shown) const {
        for (int press = 0; press < 3; press++) {
            if (!player_keys(game_window, key, served.path, 350, 300)) return false;
            if (online_test::wait_until(shown, 10000)) return true;
        }
        return false;
    }
    // The player asks for the update in the game's menus, each step once the game shows it is
    // there: at the title, its menus' letters made, Esc opens the port's menu; Options, down to
    // Check For Updates, Enter; once the lobby's answer is in, Yes on "Update found.".
    void ask_for_the_update_in_the_menus(HWND game_window, HANDLE game_process) {
        ASSERT_TRUE(game_logs("menu: its letters made ahead", 60000)) << game_log();
        ASSERT_TRUE(press_until(
            game_window, "Escape",
            [&] { return game_log().find("the pause button opened the port's menu") != std::string::npos; }))
            << "the port's menu\n"
            << game_log();
        ASSERT_TRUE(
            player_keys(game_window, "Return Down Down Down Down Down Down Return", served.path, 350, 300));
        ASSERT_TRUE(online_test::wait_until([&] { return requests("/update/latest") > 0; }, 20000))
            << "the update check";
        ASSERT_TRUE(game_logs("online: the newest published version is 2026.12.08.1", 20000)) << game_log();
        const auto quits = [&] {
            return WaitForSingleObject(game_process, 0) == WAIT_OBJECT_0 ||
                   game_log().find("online: the updater started (the game quits)") != std::string::npos;
        };
        ASSERT_TRUE(press_until(game_window, "Return", quits)) << "Yes\n" << game_log();
    }

    // The game started as the player starts it, against the stand-in lobby. With by_menu the
    // player asks for the update in its menus (Esc opens the port's menu, Options, down to Check
    // For Updates; the lobby names a newer version; Yes): the game starts the updater and quits.
    // Without it the game's start finds the port's file missing and hands over. The game ends
    // with 0; the updater's window and process are given back.
    void hand_over(bool by_menu, HWND* window, HANDLE* updater) {
        std::string line = "\"" + program + "\" --online-server " + lobby.address();
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION game_process = {};
        ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   game.path.c_str(), &startup, &game_process));
        if (by_menu) {
            HWND game_window = window_of_program(L"vexaport", program, 60000, nullptr);
            EXPECT_NE(game_window, nullptr) << "the game's window";
            if (game_window) ask_for_the_update_in_the_menus(game_window, game_process.hProcess);
        }
        if (WaitForSingleObject(game_process.hProcess, 60000) != WAIT_OBJECT_0)
            TerminateProcess(game_process.hProcess, 99);
        DWORD handed = 99;
        GetExitCodeProcess(game_process.hProcess, &handed);
        CloseHandle(game_process.hThread);
        CloseHandle(game_process.hProcess);
        EXPECT_EQ(handed, 0u) << "the game ends once the updater is started";
        const std::string log = test_files::read(game / "logs\\port.log");
        EXPECT_NE(log.find("online: the updater started (the game quits)"), std::string::npos) << log;
        EXPECT_EQ(log.find("files: data\\ASSETS\\kstr_sounds.bin missing") != std::string::npos, !by_menu)
            << log;
        DWORD pid = 0;
        *window = window_of_program(L"VexaUpdate", game / "VEXA+ Updater.exe", 30000, &pid);
        ASSERT_NE(*window, nullptr) << "the updater's window";
        *updater = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        ASSERT_NE(*updater, nullptr);
    }

    // The player clicks the updater's button (client point x, y); the updater starts the game
    // again and closes once the game's window shows: the window is seen first, then the updater's
    // end. Each look asks first whether the updater has ended and then for the window, so a
    // window that showed before the end is always seen by the look that sees the end. Returns the
    // game's window.
    HWND start_the_game(HWND window, HANDLE updater, int x, int y) {
        const ULONGLONG clicked = GetTickCount64();
        EXPECT_TRUE(player_click(window, x, y, served.path)) << "the click through XTEST";
        HWND game_window = nullptr;
        double to_window = -1, to_close = -1;
        // A click that came before the button took clicks is clicked again after 15 s without the
        // game (the updater starts the game once, however often its button is clicked).
        int clicks = 1;
        while (seconds_since(clicked) < 90 && (to_close < 0 || !game_window)) {
            const bool ended = to_close < 0 && WaitForSingleObject(updater, 0) == WAIT_OBJECT_0;
            if (!ended && !game_window && clicks < 3 && seconds_since(clicked) > 15.0 * clicks) {
                EXPECT_TRUE(player_click(window, x, y, served.path)) << "the click again";
                clicks++;
            }
            if (!game_window) {
                game_window = window_of_program(L"vexaport", program, 0, nullptr);
                if (game_window) to_window = seconds_since(clicked);
            }
            if (ended) {
                to_close = seconds_since(clicked);
                EXPECT_NE(game_window, nullptr) << "the updater ended before the game's window showed";
            }
            if (to_close < 0 || !game_window) Sleep(10);
        }
        EXPECT_NE(game_window, nullptr) << "the game's window";
        EXPECT_GE(to_close, 0) << "the updater closes";
        if (!game_window) return nullptr;
        DWORD code = 99;
        GetExitCodeProcess(updater, &code);
        EXPECT_TRUE(IsWindow(game_window)) << "the game's window still there as the updater ended";
        printf("figures: the updater's hand-back: %.1f s from the click to the game's window, the updater "
               "ended %.1f s after the click (exit code %lu; clicked %d times)\n",
               to_window, to_close, code, clicks);
        return game_window;
    }

    // The player closes the game with Alt+F4: it ends with 0.
    void close_the_game(HWND game_window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(game_window, &pid);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        ASSERT_NE(process, nullptr);
        // On past its start-up: its loop runs (the menus are made as it begins).
        EXPECT_TRUE(game_logs("main menu: made ready in ", 60000)) << game_log();
        // Alt+F4 again when the game took none (a window that just showed may not have the
        // keyboard yet); a game still ending is given a minute.
        const auto ended = [&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };
        const bool closed = press_until(game_window, "alt+F4", ended);
        EXPECT_TRUE(closed || WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) << "the game ends";
        DWORD code = 99;
        GetExitCodeProcess(process, &code);
        EXPECT_EQ(code, 0u);
        if (code == STILL_ACTIVE) TerminateProcess(process, 99);
        CloseHandle(process);
    }
};

// An update asked for in the game's menus, and one the game's start hands over to finish: the
// updater installs it, shows its notes and, its button clicked, starts the game again with
// --notes-shown. The game records this version's notes as seen and holds none back for its title
// screen; its start finds the port's files. Before it starts, vexa.ini holds an older version's
// notes as seen in both cases: the start's hand-over came before the game could record them, and
// the menu's player, who had seen the running version's, finds the installed one's not seen yet
// (the stand-in installs the same program again, so its version's are taken back out).
TEST_F(UpdaterAndTheGame, AnInstalledUpdateStartsTheGameAgainWhichTakesTheNotesAsSeen) {
    struct Case {
        const char* what;
        bool by_menu;
        const char* seen_before; // as the first start finds it
    } cases[] = {{"asked for in the game's menus", true, VEXA_VERSION_TEXT},
                 {"finished for the game's start", false, "2026.12.01"}};
    const std::string older_seen = "[game]\nversion = english\nshortcut_asked = 1\nnotes_seen = 2026.12.01\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::write(game / "vexa.ini",
                          std::string("[game]\nversion = english\nshortcut_asked = 1\nnotes_seen = ") +
                              c.seen_before + "\n");
        if (c.by_menu)
            test_files::write(game / "data\\ASSETS\\kstr_sounds.bin", "the sounds' recipe, older");
        else
            DeleteFileA((game / "data\\ASSETS\\kstr_sounds.bin").c_str());
        const std::string sounds(300000, c.by_menu ? 'm' : 'k'),
            pads = std::string("# names, newer ") + c.what + "\n";
        publish("2026.12.08.1", {{"VEXA+.exe", test_files::read(program), "", false},
                                 {"data/ASSETS/gamecontrollerdb.txt", pads, "", false},
                                 {"data/ASSETS/kstr_sounds.bin", sounds, "", false}});
        HWND window = nullptr;
        HANDLE updater = nullptr;
        ASSERT_NO_FATAL_FAILURE(hand_over(c.by_menu, &window, &updater));
        // The game has ended: vexa.ini as the game the updater starts again finds it.
        if (c.by_menu)
            test_files::write(game / "vexa.ini", older_seen);
        else
            ASSERT_EQ(test_files::read(game / "vexa.ini").find("notes_seen = " VEXA_VERSION_TEXT),
                      std::string::npos)
                << "no notes of this version seen before the updater starts the game again";
        // The notes once the install is done: the window grows to their size.
        RECT client = {};
        ASSERT_TRUE(online_test::wait_until(
            [&] { return GetClientRect(window, &client) && client.right == 936 && client.bottom == 660; },
            60000))
            << log();
        EXPECT_EQ(test_files::read(game / "data\\ASSETS\\kstr_sounds.bin"), sounds);
        EXPECT_EQ(test_files::read(game / "data\\ASSETS\\gamecontrollerdb.txt"), pads);
        EXPECT_NE(log().find("version 2026.12.08.1 installed"), std::string::npos) << log();
        EXPECT_NE(log().find("  VEXA+.exe                    the same"), std::string::npos) << log();
        Sleep(500);
        // The notes' button, "Start Game", in the bottom band.
        HWND game_window = start_the_game(window, updater, 936 / 2, 660 - 47 + 18);
        CloseHandle(updater);
        ASSERT_NE(game_window, nullptr);
        const std::string settings = test_files::read(game / "vexa.ini");
        const std::vector<std::string> lines = test_files::lines(settings);
        const bool seen =
            std::find(lines.begin(), lines.end(), "notes_seen = " VEXA_VERSION_TEXT) != lines.end();
        EXPECT_TRUE(seen) << settings;
        printf("figures: vexa.ini after the game's start by the updater (%s): %s (before it: notes_seen = "
               "2026.12.01; at the first start: %s)\n",
               c.what, seen ? "notes_seen = " VEXA_VERSION_TEXT : "no notes_seen of this version",
               c.seen_before);
        close_the_game(game_window);
        const std::string log = test_files::read(game / "logs\\port.log");
        EXPECT_EQ(log.find("wait for the title screen"), std::string::npos) << log;
        EXPECT_EQ(log.find(" missing"), std::string::npos) << log;
        EXPECT_EQ(log.find("the updater started"), std::string::npos) << log;
        EXPECT_NE(log.find("Vexalon for PC, built "), std::string::npos) << log;
        DeleteFileA((game / "update.log").c_str());
    }
}

// The install's last file is held open by another program past the updater's 50 tries: the
// updater undoes what it installed, and the folder is byte for byte as the game left it. Its
// "Start Game" starts the game with --no-finish and without --notes-shown: the start goes on with
// the file still missing, and this version's notes, not seen yet, wait for the game's title screen.
TEST_F(UpdaterAndTheGame, AFailedInstallIsUndoneByteForByteAndTheGameStartsWithoutTheCheck) {
    test_files::write(game / "vexa.ini", "[game]\nversion = english\nshortcut_asked = 1\n");
    publish("2026.12.08.1", {{"data/ASSETS/gamecontrollerdb.txt", "# newer names\n", "", false},
                             {"data/ASSETS/kstr_sounds.bin", std::string(300000, 'k'), "", false},
                             {"data/ASSETS/fonts.pak", std::string(400000, 'f'), "", false}});
    // The files come slowly, so that the fonts are held before the install begins.
    ASSERT_TRUE(lobby.control("/update_knobs?slow_ms=200"));
    HWND window = nullptr;
    HANDLE updater = nullptr;
    ASSERT_NO_FATAL_FAILURE(hand_over(false, &window, &updater));
    // The game has ended (the updater waited for it): the folder as it left it.
    const std::map<std::string, std::string> before = folder_files(game.path);
    HANDLE held = CreateFileA((game / "data\\ASSETS\\fonts.pak").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool stopped = online_test::wait_until(
        [&] { return log().find("stopped: a file is in use") != std::string::npos; }, 90000);
    CloseHandle(held);
    ASSERT_TRUE(stopped) << log();
    EXPECT_NE(log().find("could not rename "), std::string::npos) << log();
    const std::map<std::string, std::string> after = folder_files(game.path);
    int same = 0;
    size_t bytes = 0;
    for (const auto& [name, content] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            ADD_FAILURE() << name << " is gone";
            continue;
        }
        EXPECT_TRUE(now->second == content) << name << " differs";
        same += now->second == content;
        bytes += content.size();
    }
    for (const auto& [name, content] : after)
        EXPECT_TRUE(before.count(name)) << name << " was added";
    EXPECT_FALSE(test_files::exists(game / "data\\ASSETS\\kstr_sounds.bin")) << "the new file taken away";
    printf("figures: the undone install: %d of %zu files byte for byte as before (%zu bytes)\n", same,
           before.size(), bytes);
    // The failure shown, "Start Game" focused under it.
    RECT client = {};
    ASSERT_TRUE(online_test::wait_until(
        [&] { return GetClientRect(window, &client) && client.right == 640 && client.bottom == 270; },
        10000));
    Sleep(500);
    HWND game_window = start_the_game(window, updater, 320, 214 + 18);
    CloseHandle(updater);
    ASSERT_NE(game_window, nullptr);
    close_the_game(game_window);
    const std::string log = test_files::read(game / "logs\\port.log");
    EXPECT_EQ(log.find("the updater started"), std::string::npos) << "no hand-over again:\n" << log;
    EXPECT_NE(log.find("menu: the patch notes of " VEXA_VERSION_TEXT " wait for the title screen"),
              std::string::npos)
        << log;
}

} // namespace
