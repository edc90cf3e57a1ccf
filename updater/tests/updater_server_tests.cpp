// The updater against the online tests' stand-in lobby on loopback: the manifest's paths and
// statuses, the checked downloads and what a damaged one leaves, and whole runs of the built
// program without a window.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "online/tests/online_test_support.h"
#include "setup/tests/first_start_support.h"
#include "shell/tests/test_files.h"
#include "updater/upd.h"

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

HWND find_window_of_class(const wchar_t* class_name) {
    struct Find {
        const wchar_t* name;
        HWND found;
    } find = {class_name, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            Find* f = reinterpret_cast<Find*>(param);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (wcscmp(name, f->name) != 0 || !IsWindowVisible(window)) return TRUE;
            f->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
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

} // namespace
