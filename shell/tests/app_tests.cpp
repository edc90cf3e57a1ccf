// Start-up, end to end: VEXA+.exe copied into a fresh temporary folder and run there.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "shell/tests/crash_programs/test_files.h"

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

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The port log's "Vexalon for PC" line, empty when there is none.
std::string version_line(const std::string& log) {
    for (const std::string& line : test_files::lines(log))
        if (line.rfind("Vexalon for PC, built 2026.12.07.2; game files in ", 0) == 0) return line;
    return std::string();
}

uint64_t write_time(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t)data.ftLastWriteTime.dwHighDateTime << 32 | data.ftLastWriteTime.dwLowDateTime;
}

TEST(AppStart, FirstRunWritesSettingsAndLogSecondRotatesTheLogOnly) {
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();

    EXPECT_EQ(test_files::run(folder / "VEXA+.exe", "", folder.path), 0);
    ASSERT_TRUE(test_files::exists(folder / "vexa.ini"));
    std::string first_log = test_files::read(folder / "logs\\port.log");
    EXPECT_EQ(first_log.rfind("log: this session started ", 0), 0u) << first_log;
    std::string line = version_line(first_log);
    EXPECT_TRUE(ends_with(line, "ORIG_GAME; English")) << line;
    std::string settings = test_files::read(folder / "vexa.ini");
    uint64_t settings_time = write_time(folder / "vexa.ini");

    Sleep(50); // a rewrite would show in the write time
    EXPECT_EQ(test_files::run(folder / "VEXA+.exe", "", folder.path), 0);
    EXPECT_EQ(test_files::read(folder / "logs\\port.1.log"), first_log);
    EXPECT_EQ(test_files::read(folder / "logs\\port.log").rfind("log: this session started ", 0), 0u);
    EXPECT_EQ(test_files::read(folder / "vexa.ini"), settings);
    EXPECT_EQ(write_time(folder / "vexa.ini"), settings_time);
}

TEST(AppStart, FirstArgumentNamesTheGameFolderUnlessAnOption) {
    struct Case {
        const char* arguments;
        const char* line_end;
    } cases[] = {
        {"", "ORIG_GAME; English"},
        {"--no-finish", "ORIG_GAME; English"},
        {"\"D:\\games\\the disc\"", "the disc; English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramFolder folder;
        ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE));
        EXPECT_EQ(test_files::run(folder / "VEXA+.exe", c.arguments, folder.path), 0);
        std::string line = version_line(test_files::read(folder / "logs\\port.log"));
        EXPECT_TRUE(ends_with(line, c.line_end)) << line;
    }
}

} // namespace
