// The start check and the updater hand-off: in this process for the lines and the command
// line, and through VEXA+.exe for the whole start. The updater is a stand-in that records its
// command line, so nothing goes to any lobby.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string>

#include "setup/setup.h"
#include "setup/tests/setup_test_support.h"
#include "base/cfg.h"
#include "version.h"

namespace {

using namespace setup_test;

// The start check's own list (setup/port_files.txt).
const char* const SEVEN[] = {
#include "setup_port_files.inc"
};
// The expected texts further down count on this length, such as "6 of the port's own files
// missing" when one of the seven is there. A name added to the list stops the build here, before
// those tests fail with a puzzling count.
static_assert(sizeof SEVEN / sizeof SEVEN[0] == 7, "the port's seven own files");

// Keeps the length of the log at construction and gives only what was added after it. Make it
// after ProgramFolder, which opens the log, and right before the call under test. It counts on the
// log only growing: substr throws if the text has become shorter than start.
struct LogSince {
    size_t start = test_log_text().size();
    std::string text() const { return test_log_text().substr(start); }
    bool has(const std::string& line) const { return text().find(line) != std::string::npos; }
};

std::string tests_folder(void) {
    return test_files::program_folder();
}

// The relative part comes from a build macro and may be written with forward slashes, so the whole
// path is turned to backslashes before it goes to the Windows calls.
std::string built(const char* relative, const char* name) {
    std::string path = tests_folder() + "\\" + relative + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

void put_standin(const std::string& folder) {
    ASSERT_TRUE(CopyFileA(built(UPDATER_STANDIN_FROM_TESTS, "updater_standin.exe").c_str(),
                          (folder + "\\VEXA+ Updater.exe").c_str(), FALSE));
}

// The stand-in's record of its command line, once it is there (at most 30 s). The record is moved
// into place whole, but the mover may still hold it for a moment: it is read until it reads.
std::string standin_record(const std::string& folder) {
    const std::string path = folder + "\\updater_started.txt";
    std::string record;
    // 3000 rounds of 10 ms make the 30 s. When they run out the record is still empty, and the
    // caller's comparison with the whole command line fails.
    for (int i = 0; i < 3000 && record.empty(); i++) {
        record = test_files::read(path);
        if (record.empty()) Sleep(10);
    }
    return record;
}

// port_settings belongs to the whole process, so it is cleared on both sides of a test: an address
// left behind would change the command lines that later tests expect. The cleared state gives the
// built-in lobby address and "--language english".
struct Settings {
    Settings() {
        port_settings.lobby_address[0] = 0;
        port_settings.japanese = 0;
    }
    ~Settings() {
        port_settings.lobby_address[0] = 0;
        port_settings.japanese = 0;
    }
};

TEST(StartCheck, NoFinishAnywhereMeansNoCheck) {
    ProgramFolder program;
    put_standin(program.path);
    // The option stands after another argument, so a check that looked at the first argument alone
    // would fail here. The list ends in a null pointer as main's does, and the count of 3 leaves
    // that out.
    const char* argv[] = {"VEXA+.exe", "folder", "--no-finish", nullptr};
    LogSince log;
    EXPECT_EQ(setup_check_files_or_update(3, const_cast<char**>(argv)), 0);
    EXPECT_EQ(log.text(), "");
    Sleep(200);
    EXPECT_FALSE(test_files::exists(program / "updater_started.txt"));
}

TEST(StartCheck, WithAllSevenFilesNothingIsLogged) {
    ProgramFolder program;
    put_standin(program.path);
    // One byte each is enough: the check asks whether the files are there, not what they hold.
    for (const char* file : SEVEN)
        test_files::write(program / file, "x");
    const char* argv[] = {"VEXA+.exe", nullptr};
    LogSince log;
    EXPECT_EQ(setup_check_files_or_update(1, const_cast<char**>(argv)), 0);
    EXPECT_EQ(log.text(), "");
}

TEST(StartCheck, MissingFilesAreLoggedAndWithoutAnUpdaterTheStartGoesOn) {
    ProgramFolder program;
    test_files::write(program / SEVEN[1], "x");
    const char* argv[] = {"VEXA+.exe", nullptr};
    LogSince log;
    EXPECT_EQ(setup_check_files_or_update(1, const_cast<char**>(argv)), 0);
    std::string expected;
    for (const char* file : SEVEN)
        if (file != SEVEN[1]) expected += std::string("files: ") + file + " missing\n";
    expected += "files: the update finished by the updater (6 of the port's own files missing)\n";
    expected += "online: the updater is not beside the game (VEXA+ Updater.exe)\n";
    EXPECT_EQ(test_files::without_cr(log.text()), expected);
}

TEST(StartCheck, TheUpdaterFinishesTheUpdateWithItsWholeCommandLine) {
    ProgramFolder program;
    Settings settings;
    put_standin(program.path);
    const char* argv[] = {"VEXA+.exe", nullptr};
    // 1 tells the caller that the updater was started and the game has to quit; 0, as in the tests
    // above, lets the start go on.
    EXPECT_EQ(setup_check_files_or_update(1, const_cast<char**>(argv)), 1);
    char pid[16];
    snprintf(pid, sizeof pid, "%lu", GetCurrentProcessId());
    EXPECT_EQ(standin_record(program.path), "\"" + program.path +
                                                "\\VEXA+ Updater.exe\" --server "
                                                "lobby.vexa-plus.invalid --folder \"" +
                                                program.path + "\" --wait " + pid +
                                                " --language english --from " VEXA_VERSION_TEXT " --finish");
}

TEST(StartCheck, TheCommandLineCarriesOnlyAnAddressTheLobbyReadingAccepts) {
    ProgramFolder program;
    Settings settings;
    struct Case {
        const char* address;
        int japanese, finish;
        const char* server;
        const char* tail;
    } cases[] = {
        {"", 0, 1, "lobby.vexa-plus.invalid", " --language english --from " VEXA_VERSION_TEXT " --finish"},
        {"ws://127.0.0.1:7341", 0, 1, "ws://127.0.0.1:7341",
         " --language english --from " VEXA_VERSION_TEXT " --game-server ws://127.0.0.1:7341 --finish"},
        {"wss://lobby.example:443/path", 1, 0, "wss://lobby.example:443/path",
         " --language japanese --from " VEXA_VERSION_TEXT " --game-server wss://lobby.example:443/path"},
        {"ws://a b --folder x", 0, 0, "lobby.vexa-plus.invalid",
         " --language english --from " VEXA_VERSION_TEXT},
        {"ws://host\" --x", 0, 0, "lobby.vexa-plus.invalid", " --language english --from " VEXA_VERSION_TEXT},
        {"user@host", 0, 0, "lobby.vexa-plus.invalid", " --language english --from " VEXA_VERSION_TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s", c.address);
        port_settings.japanese = c.japanese;
        LogSince log;
        char line[SETUP_UPDATER_LINE_MAX + 1];
        ASSERT_EQ(setup_updater_command_line(c.finish, 42, line, sizeof line), 1);
        EXPECT_EQ(std::string(line), "\"" + program.path + "\\VEXA+ Updater.exe\" --server " + c.server +
                                         " --folder \"" + program.path + "\" --wait 42" + c.tail);
        // An empty address also ends with the built-in server, but nothing was refused, so the
        // second condition keeps it out: "" gives false, "user@host" gives true. EXPECT_EQ then
        // also checks that the line is absent for the addresses accepted.
        const bool refused = std::string(c.server) != c.address && c.address[0];
        EXPECT_EQ(log.has("online: the updater is given the built-in lobby address instead"), refused);
    }
}

TEST(StartCheck, TheFolderNeverEndsInABackslashThatEscapesItsQuote) {
    Settings settings;
    test_files::TempFolder folder("slash");
    // Set by hand and not through ProgramFolder, because the trailing backslash is the point of
    // the test.
    snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s\\", folder.path.c_str());
    char line[SETUP_UPDATER_LINE_MAX + 1];
    ASSERT_EQ(setup_updater_command_line(0, 7, line, sizeof line), 1);
    // The setting outlives this test and its folder, so it is cleared before the assertions below,
    // which can leave the test early.
    port_settings.program_folder[0] = 0;
    const std::string text = line;
    // The literal stands for two backslashes and a quote. The C runtime reads that pair as one
    // backslash and the quote as the closing one. With a single backslash the quote would be taken
    // as text, and --wait would be swallowed into the folder.
    EXPECT_NE(text.find("--folder \"" + folder.path + "\\\\\" --wait 7"), std::string::npos) << text;
    // As the updater's C runtime reads it: the folder whole, then --wait.
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(wide(text).c_str(), &count);
    ASSERT_NE(argv, nullptr);
    // Program, --server, its address, --folder, the folder, --wait and 7 make seven arguments, so
    // the indexes 4 and 5 used below exist.
    ASSERT_GE(count, 7);
    EXPECT_EQ(narrow(argv[4]), folder.path + "\\");
    EXPECT_EQ(narrow(argv[5]), "--wait");
    LocalFree(argv);
}

TEST(StartCheck, LeftoversGoAndMovedFilesOnlyOnceTheirNewPlaceExists) {
    ProgramFolder program;
    const char* leftovers[] = {"vexa.exe.old",           "vexa_updater.exe.old",
                               "data\\vexa_updater.exe", "data\\vexa_updater.exe.old",
                               "data\\fonts.pak",        "VEXA+ Updater.exe.old"};
    for (const char* file : leftovers)
        test_files::write(program / file, "x");
    test_files::write(program / "data\\textures.pak", "old");
    // SDL3.dll gets no new place at any point in this test, so it must outlast both passes. That
    // shows each moved file is judged by its own new place, not by that of textures.pak.
    test_files::write(program / "SDL3.dll", "old");
    LogSince log;
    setup_remove_leftovers();
    for (const char* file : leftovers) {
        EXPECT_FALSE(test_files::exists(program / file)) << file;
        EXPECT_TRUE(log.has(std::string("files: the leftover ") + file + " taken away")) << file;
    }
    EXPECT_TRUE(test_files::exists(program / "data\\textures.pak")) << "no new place yet";
    EXPECT_TRUE(test_files::exists(program / "SDL3.dll"));
    test_files::write(program / "data\\ASSETS\\textures.pak", "new");
    // A second mark, so that the line looked for below can only come from the second pass.
    LogSince again;
    setup_remove_leftovers();
    EXPECT_FALSE(test_files::exists(program / "data\\textures.pak"));
    EXPECT_TRUE(test_files::exists(program / "SDL3.dll"));
    EXPECT_TRUE(
        again.has("files: the old data\\textures.pak taken away (data\\ASSETS\\textures.pak in its place)"));
}

// VEXA+.exe copied into a fresh folder with the updater's stand-in beside it.
struct ProgramRun {
    test_files::TempFolder folder{"vexa"};
    // Stays -1 if the process could not be started, so a caller's check for 0 fails then too.
    long code = -1;
    unsigned long pid = 0;
    ProgramRun() {
        EXPECT_TRUE(CopyFileA(built(VEXA_BIN_FROM_TESTS, "VEXA+.exe").c_str(), (folder / "VEXA+.exe").c_str(),
                              FALSE));
        put_standin(folder.path);
        // Settles the language, which the test expects to find again as "--language english" in
        // the updater's command line.
        test_files::write(folder / "vexa.ini", "[game]\nversion = english\n");
    }
    void run(const std::string& arguments) {
        std::string command = "\"" + (folder / "VEXA+.exe") + "\" " + arguments;
        // CreateProcess takes its command line as a writable buffer, so the string is copied into
        // a vector and ended with a zero.
        std::vector<char> line(command.begin(), command.end());
        line.push_back(0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA((folder / "VEXA+.exe").c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, folder.path.c_str(), &startup, &process));
        pid = process.dwProcessId;
        // A program that hangs is ended after 60 s with a code other than 0, so the test fails
        // instead of standing still.
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        DWORD exit_code = 99;
        GetExitCodeProcess(process.hProcess, &exit_code);
        code = long(exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
};

TEST(StartCheckProgram, AMissingFileHandsOverToTheUpdaterBeforeTheGameFolderIsLookedAt) {
    ProgramRun program;
    // None of the seven files is in the fresh folder, so the hand-over is certain. The address
    // comes from the command line alone, not from vexa.ini, and must still reach the updater both
    // as --server and as --game-server.
    program.run("--online-server ws://127.0.0.1:7341 --notes-shown");
    EXPECT_EQ(program.code, 0);
    char pid[16];
    // The process to wait for is the program that was run, not this test, so its id is the one
    // kept by run().
    snprintf(pid, sizeof pid, "%lu", program.pid);
    EXPECT_EQ(standin_record(program.folder.path),
              "\"" + program.folder.path + "\\VEXA+ Updater.exe\" --server ws://127.0.0.1:7341 --folder \"" +
                  program.folder.path + "\" --wait " + pid +
                  " --language english --from " VEXA_VERSION_TEXT
                  " --game-server ws://127.0.0.1:7341 --finish");
    // The port log tells why the run ended, and that the game's start never came.
    const std::string log = test_files::read(program.folder / "logs\\port.log");
    EXPECT_NE(log.find("files: data\\ASSETS\\SDL3.dll missing"), std::string::npos) << log;
    EXPECT_NE(log.find("online: the updater started (the game quits)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Vexalon for PC, built "), std::string::npos) << "the game's start never came";
    EXPECT_FALSE(test_files::exists(program.folder / "data\\ORIG_GAME"));
    // The settings must be written although the run ends at the hand-over: that the notes were
    // shown is kept, the address given for this run is not. Looking for the port number alone
    // finds the address in whatever form it might be stored.
    const std::string settings = test_files::read(program.folder / "vexa.ini");
    EXPECT_NE(settings.find("notes_seen = " VEXA_VERSION_TEXT), std::string::npos) << settings;
    EXPECT_EQ(settings.find("7341"), std::string::npos) << "the run's lobby address is never kept";
}

} // namespace
