// Crash and invalid-parameter reports. Each report runs in a fresh child process (rotation and
// the program-ended flag are once a run) in a temporary folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <regex>
#include <string>
#include <vector>

#include "base/crash.h"
#include "base/tests/test_files.h"
#include "version.h"

namespace {

// The text as a regular expression that matches it alone (its dots escaped).
std::string escaped(const char* text) {
    return std::regex_replace(text, std::regex(R"(\.)"), R"(\.)");
}

struct TempFolder : test_files::TempFolder {
    TempFolder() : test_files::TempFolder("crash") {}
};

long run_child(const std::string& mode, const std::string& argument, const std::string& folder) {
    return test_files::run(test_files::program_folder() + "\\crash_child.exe", mode + " \"" + argument + "\"",
                           folder);
}

const char* HEADER =
    R"(The game stopped \d{4}-\d\d-\d\d \d\d:\d\d:\d\d; version 2026\.12\.07\.2 \(built 2026\.12\.07\.2\))";

// Lines that a stack walk wrote: a name (or "?" without symbols), with its source line or not.
bool is_stack_line(const std::string& line) {
    static const std::regex pattern(R"(  [^ ].*)");
    return std::regex_match(line, pattern);
}

// The text after the log-tail heading, without CRs; "<none>" when the heading is missing.
std::string log_tail(const std::string& report) {
    std::string text = test_files::without_cr(report);
    const std::string heading = "\nthe log's last lines:\n";
    size_t at = text.find(heading);
    return at == std::string::npos ? "<none>" : text.substr(at + heading.size());
}

// Every report line is "\r\n"-terminated and no CR is doubled.
void expect_crlf_lines(const std::string& report) {
    EXPECT_EQ(report.find("\r\r"), std::string::npos);
    for (size_t i = 0; i < report.size(); i++)
        if (report[i] == '\n') {
            ASSERT_TRUE(i > 0 && report[i - 1] == '\r') << "a bare LF at byte " << i;
        }
}

// Checks what every report holds: the header, the line that says what happened (a pattern),
// 1 to max_stack stack lines, the log's last lines as the ring held them and CRLF line ends.
// Returns the lines after the stack lines.
std::vector<std::string> expect_report(const TempFolder& folder, const char* what, size_t max_stack) {
    std::string report = test_files::read(folder / "crash.log");
    std::vector<std::string> lines = test_files::lines(report);
    if (lines.size() < 3) {
        ADD_FAILURE() << "a short report: " << report;
        return {};
    }
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(HEADER))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(what))) << lines[1];
    size_t end = 2;
    while (end < lines.size() && is_stack_line(lines[end]))
        end++;
    EXPECT_GE(end - 2, 1u) << "the walk wrote stack lines";
    EXPECT_LE(end - 2, max_stack);
    EXPECT_EQ(log_tail(report), test_files::read(folder / "ring.txt"));
    expect_crlf_lines(report);
    return std::vector<std::string>(lines.begin() + (long)end, lines.end());
}

TEST(CrashHeader, VersionTimeAndCut) {
    struct Case {
        const char* version;
        const char* shown;
    } cases[] = {{"2026.12.01.3", "2026.12.01.3"}, {"", "a test build"}, {nullptr, "a test build"}};
    for (const Case& c : cases) {
        char header[200];
        crash_header_for(header, sizeof header, c.version);
        std::string expected = std::string(R"(The game stopped \d{4}-\d\d-\d\d \d\d:\d\d:\d\d; version )") +
                               escaped(c.shown) + R"( \(built )" + escaped(VEXA_VERSION_TEXT) + R"(\)\r\n)";
        EXPECT_TRUE(std::regex_match(header, std::regex(expected))) << header;
    }
    char full[200];
    crash_header_for(full, sizeof full, "2026.12.01.3");
    char cut[21];
    memset(cut, 'x', sizeof cut);
    crash_header_for(cut, 20, "2026.12.01.3");
    EXPECT_EQ(std::string(cut), std::string(full, 19));
    EXPECT_EQ(cut[20], 'x');
    char one[1] = {'x'};
    crash_header_for(one, 1, "2026.12.01.3");
    EXPECT_EQ(one[0], 0);
}

TEST(CrashReport, FaultInGameMemoryNamesTheOffsetStackAndLastLines) {
    TempFolder folder;
    long code = run_child("fault", folder.path, folder.path);
    EXPECT_EQ(code & 0xFF, 5) << "the access violation ends the child; it ended with " << std::hex << code
                              << (test_files::exists(folder / "port.log") ? "" : ", before it opened its log");
    std::vector<std::string> rest = expect_report(
        folder, R"(exception C0000005 at \S+, frame 0 \(console frames\), thread \d+)", CRASH_STACK_LINES);
    ASSERT_GE(rest.size(), 3u);
    EXPECT_EQ(rest[0], "touched: the game's memory at offset 256");
    EXPECT_EQ(rest[1], "");
    EXPECT_EQ(rest[2], "the log's last lines:");
    EXPECT_NE(test_files::read(folder / "port.log").find("crash: written to crash.log"), std::string::npos);
}

TEST(CrashReport, FaultWhileTheLogIsHeldStillWritesTheReport) {
    TempFolder folder;
    // Another thread, stuck inside log_line, holds the log: the report waits for it only
    // briefly, and the filter then logs nothing (else the child would never end).
    long code = run_child("log-held", folder.path, folder.path);
    if (code == test_files::CHILD_LOG_NEVER_HELD) GTEST_SKIP() << "this log never holds a lock";
    EXPECT_EQ(code & 0xFF, 5) << "the child ended by its fault, not by a timeout";
    std::vector<std::string> lines = test_files::lines(test_files::read(folder / "crash.log"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(HEADER))) << lines[0];
    EXPECT_EQ(lines[1].rfind("exception C0000005 at ", 0), 0u) << lines[1];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "touched: the game's memory at offset 256"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "the log's last lines:"), lines.end());
}

TEST(CrashReport, FirstReportRotatesOnceAndTheSecondReplacesIt) {
    TempFolder folder;
    ASSERT_TRUE(test_files::write(folder / "crash.log", "report before\r\n"));
    ASSERT_TRUE(test_files::write(folder / "crash.1.log", "report two before\r\n"));
    ASSERT_TRUE(test_files::write(folder / "crash.2.log", "report three before\r\n"));
    EXPECT_EQ(run_child("twice", folder.path, folder.path), 0);
    EXPECT_EQ(test_files::read(folder / "crash.1.log"), "report before\r\n");
    EXPECT_EQ(test_files::read(folder / "crash.2.log"), "report two before\r\n");
    EXPECT_FALSE(test_files::exists(folder / "crash.3.log"));
    std::string report = test_files::read(folder / "crash.log");
    EXPECT_NE(report.find("\r\nsecond report E0000002 at "), std::string::npos) << report;
    EXPECT_EQ(report.find("first report"), std::string::npos) << "replaced, not appended";
}

TEST(CrashReport, PathWithoutExtensionIsNotRotated) {
    struct Case {
        const char* name;
        const char* report;               // relative to the folder
        std::vector<const char*> folders; // made first
        std::vector<const char*> before;  // files made first ("old" inside)
        std::vector<const char*> missing; // after the report
    } cases[] = {
        {"no dot", "crashreport", {}, {"crashreport"}, {"crashreport.1", "crashreport.2"}},
        {"dot in a folder only",
         "dir.x\\crashreport",
         {"dir.x", "dir.1.x", "dir.2.x"},
         {"dir.x\\crashreport", "dir.2.x\\crashreport"},
         {"dir.1.x\\crashreport"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const char* name : c.folders)
            ASSERT_TRUE(CreateDirectoryA((folder / name).c_str(), nullptr));
        for (const char* name : c.before)
            ASSERT_TRUE(test_files::write(folder / name, "old"));
        EXPECT_EQ(run_child("path", folder / c.report, folder.path), 0);
        std::string report = test_files::read(folder / c.report);
        EXPECT_NE(report.find("only report E0000003"), std::string::npos) << report;
        for (const char* name : c.missing)
            EXPECT_FALSE(test_files::exists(folder / name)) << name;
        for (const char* name : c.before)
            if (folder / name != folder / c.report) {
                EXPECT_EQ(test_files::read(folder / name), "old") << name;
            }
    }
}

TEST(CrashReport, InvalidParameterWritesItsReportThenFastFails) {
    TempFolder folder;
    long code = run_child("invalid", folder.path, folder.path);
    EXPECT_EQ(code & 0xFF, 0x09) << "a fast fail (0xC0000409), not a crash";
    expect_report(folder, R"(invalid parameter, ending 0, thread \d+)", CRASH_INVALID_LINES);
}

TEST(CrashReport, VectoredHandlerIsSilentUntilTheProgramEnded) {
    TempFolder folder;
    // The child checks that nothing is written before the flag or for other exceptions.
    EXPECT_EQ(run_child("vectored", folder.path, folder.path), 0);
    expect_report(folder,
                  R"(exception as the program ended C00000FD at \S+, frame 0 \(console frames\), thread \d+)",
                  CRASH_STACK_LINES);
}

} // namespace
