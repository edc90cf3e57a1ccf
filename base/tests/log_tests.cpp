// The port log: scrubbing, the early buffer, rotation, the file's cap, the ring, the lock (the
// addresses' masking, which the start-up connects, in shell/tests/log_scrub_tests.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/tests/log_fixture.h"
#include "base/tests/test_files.h"

namespace {

using namespace log_fixture;

// The folder keeps its closing backslash, because the cases below append names straight to it.
std::string program_folder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    return folder.substr(0, folder.rfind('\\') + 1);
}

// The cast to unsigned char matters: toupper has no defined result for a negative char, and folder
// names may hold bytes above 127.
std::string upper(std::string text) {
    for (char& c : text)
        c = char(toupper((unsigned char)c));
    return text;
}

TEST_F(LogScrub, PathsKeepOnlyTheirLastPart) {
    // The odd cases mark where a path may begin. A letter right before the drive letter or the
    // double backslash prevents the cut, so "abc:\x" stays, while a digit does not, so
    // "7C:\x\y.bin" loses all but "7" and "y.bin".
    const Case cases[] = {
        {"file: C:\\Users\\someone\\Documents\\file.txt\n", "file: file.txt\n"},
        {"C:\\games\\x.bin at the start\n", "x.bin at the start\n"},
        {"file: d:/games/disc/1ST_READ.BIN\n", "file: 1ST_READ.BIN\n"},
        {"share: \\\\server\\share\\x.bin\n", "share: x.bin\n"},
        {"odd: abc:\\x stays\n", "odd: abc:\\x stays\n"},
        {"odd: a\\\\server\\x stays\n", "odd: a\\\\server\\x stays\n"},
        {"odd: 7C:\\x\\y.bin\n", "odd: 7y.bin\n"},
        // Blanks do not end a path: the cut goes to the last separator of the sentence.
        {"copy: C:\\a b\\c.txt to data/d.txt\n", "copy: d.txt\n"},
        // ... but a quote, a ';' or the line's end does.
        {"open: \"C:\\a\\b.txt\" failed (x/y)\n", "open: \"b.txt\" failed (x/y)\n"},
        {"open: 'C:\\a\\b.txt' failed (x/y)\n", "open: 'b.txt' failed (x/y)\n"},
        {"open: C:\\a\\b.txt; then x/y\n", "open: b.txt; then x/y\n"},
        {"open: C:\\a\\b.txt\nsecond/line\n", "open: b.txt\nsecond/line\n"},
        {"two: C:\\a\\b.txt\" and D:\\c\\d.txt\n", "two: b.txt\" and d.txt\n"},
        {"folder: C:\\games\\\n", "folder: \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrub(c.in), c.out) << c.in;
}

TEST_F(LogScrub, PathsInsideTheProgramFolderBecomeRelative) {
    const std::string folder = program_folder();
    // A bare drive root such as "C:\" has 3 characters. The cases need a folder below it, and an
    // empty name from a failed lookup stops here too.
    ASSERT_GT(folder.size(), 3u);
    // The second case changes the folder's case only, so the comparison must ignore case. The
    // third has two paths in one sentence: the rule for outside paths would cut through to the
    // last separator and leave "two: x", but here each folder is taken out on its own.
    const struct {
        std::string in, out;
    } cases[] = {
        {"textures: " + folder + "data\\ASSETS\\textures.pak opened\n",
         "textures: data\\ASSETS\\textures.pak opened\n"},
        {"textures: " + upper(folder) + "data\\ASSETS\\x.pak\n", "textures: data\\ASSETS\\x.pak\n"},
        {"two: " + folder + "vexa.ini, " + folder + "data\\x\n", "two: vexa.ini, data\\x\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scrub(c.in), c.out) << c.in;
}

TEST(LogNames, LongEnoughNamesAreReplacedInAnyCase) {
    // Three letters are enough for a name to be replaced, two are not. A match need not end at a
    // word's end: with the name "bob", "bobby" becomes "<user>by".
    const struct {
        const char* user;
        const char* pc;
        const char* in;
        const char* out;
    } cases[] = {
        {"Quillfeather", "FENMARROW", "online: quillfeather on FenMarrow (QUILLFEATHER)\n",
         "online: <user> on <pc> (<user>)\n"},
        {"bob", "pcx", "state: bob bobby BOB pcx\n", "state: <user> <user>by <user> <pc>\n"},
        {"ab", "xy", "state: ab abab xy\n", "state: ab abab xy\n"},
        {"a", "x", "state: a x\n", "state: a x\n"},
    };
    for (const auto& c : cases) {
        // The names change with every round within one process, so scrub must go by the current
        // pair and not by one kept from an earlier round.
        ScopedVariable user("USERNAME", c.user), pc("COMPUTERNAME", c.pc);
        EXPECT_EQ(scrub(c.in), c.out) << c.in;
    }
}

TEST(LogNames, MissingOrOverlongNamesAreSkipped) {
    const std::string overlong(300, 'q');
    // One name is absent and the other has 300 characters. The line contains the long name whole,
    // so replacing even a shortened piece of it would change the line and show up here.
    ScopedVariable user("USERNAME", nullptr), pc("COMPUTERNAME", overlong.c_str());
    const std::string line = "state: " + overlong + "\n";
    EXPECT_EQ(scrub(line), line);
}

// A line at its longest still loses every name: it gives up bytes at its end instead.
TEST(LogNames, LongestLinesStillLoseTheName) {
    // The longest text without its newline. With "bob" the marker is 3 bytes longer than the name,
    // so of the text - 3 letters after it only text - 6 remain.
    const size_t text = LOG_LINE_MAX;
    const struct {
        const char* user;
        std::string in;
        std::string out;
    } cases[] = {
        // A marker as long as the name fits as is.
        {"Zephyr", "Zephyr" + std::string(text - 6, 'a') + "\n",
         "<user>" + std::string(text - 6, 'a') + "\n"},
        // A longer marker takes its room from the line's end.
        {"bob", "bob" + std::string(text - 3, 'a') + "\n", "<user>" + std::string(text - 6, 'a') + "\n"},
        // A name at the very end is cut off with what follows it.
        {"bob", std::string(text - 3, 'a') + "bob\n", std::string(text - 3, 'a') + "\n"},
    };
    for (const auto& c : cases) {
        // Without a computer name, only the user's marker can change the length.
        ScopedVariable user("USERNAME", c.user), pc("COMPUTERNAME", nullptr);
        std::string out = scrub(c.in);
        EXPECT_EQ(out, c.out) << c.user;
        // The one byte above LOG_LINE_MAX is the newline, which must survive the cut.
        EXPECT_LE(out.size(), size_t(LOG_LINE_MAX + 1));
    }
}

// Paths go first, so a name inside a removed folder never turns into a marker there.
TEST_F(LogScrub, PathsGoBeforeNames) {
    // The fixture has to supply the user name, as nothing here sets it. Were names replaced first,
    // the result would be the same only if the path cut also coped with a marker inside the
    // folder.
    EXPECT_EQ(scrub("save: C:\\Users\\Quillfeather\\save.bin by quillfeather\n"),
              "save: save.bin by <user>\n");
}

// ---- The file, the early buffer and the ring ----

void write_file(const std::string& path, const char* text) {
    // Binary mode keeps "\n" as one byte, so the contents compare exactly after rotation. A failed
    // ASSERT leaves only this function; the calling test goes on.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fputs(text, f);
    fclose(f);
}

bool is_session_line(const std::string& line, const std::string& first, const std::string& second) {
    // The date and time can be checked for their shape only. regex_match must cover the whole
    // line, so text before or after the sentence fails too.
    std::regex session("log: this session started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(the two "
                       "before it: (.*), (.*)\\)");
    std::smatch m;
    return std::regex_match(line, m, session) && m[1] == first && m[2] == second;
}

TEST_F(LogFile, EarlyLinesFollowTheSessionLine) {
    // 13 + 4000 + 4000 bytes; then a line that would make 8,192 bytes is dropped, while a
    // shorter one that makes 8,191 is kept.
    log_line("early: first");
    log_line("early: a%s", std::string(3991, 'a').c_str());
    log_line("early: b%s", std::string(3991, 'b').c_str());
    // The prefix and the newline add 9 bytes to the letters: 8,013 + 179 = 8,192 here, and 8,013 +
    // 178 = 8,191 for the next line. Dropping one line must not close the buffer to shorter ones
    // after it.
    log_line("early: c%s", std::string(170, 'c').c_str());
    log_line("early: d%s", std::string(169, 'd').c_str());
    log_open(path("port.log").c_str());
    log_line("after: open");
    log_flush();

    std::vector<std::string> lines = file_lines(path("port.log"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(is_session_line(lines[0], "port.1.log", "port.2.log")) << lines[0];
    EXPECT_EQ(lines[1], "early: first");
    EXPECT_EQ(lines[2], "early: a" + std::string(3991, 'a'));
    EXPECT_EQ(lines[3], "early: b" + std::string(3991, 'b'));
    EXPECT_EQ(lines[4], "early: d" + std::string(169, 'd'));
    EXPECT_EQ(lines[5], "after: open");
    EXPECT_EQ(ring_text(), "after: open\n"); // early lines never enter the ring
}

TEST_F(LogFile, RotationKeepsTheTwoRunsBefore) {
    // The dot in the folder's name is deliberate: the number belongs before the extension of the
    // file's own name, so "logs.d\port" gives "logs.d\port.1". With several dots in the name, the
    // last one counts.
    ASSERT_TRUE(CreateDirectoryA(path("logs.d").c_str(), nullptr));
    const struct {
        const char* log;
        const char* first;
        const char* second;
    } cases[] = {
        {"port.log", "port.1.log", "port.2.log"},
        {"portlog", "portlog.1", "portlog.2"},
        {"logs.d\\port", "logs.d\\port.1", "logs.d\\port.2"},
        {"logs.d\\port.old.log", "logs.d\\port.old.1.log", "logs.d\\port.old.2.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        // A second log_open has no effect in the same run, so each case needs the log put back to
        // its unopened state.
        log_reset_for_tests();
        write_file(path(c.log), "zero\n");
        write_file(path(c.first), "one\n");
        write_file(path(c.second), "two\n");
        log_open(path(c.log).c_str());
        log_flush();

        // Each file moves up one place, and the oldest content, "two", is gone.
        EXPECT_EQ(read_file(path(c.second)), "one\n");
        EXPECT_EQ(read_file(path(c.first)), "zero\n");
        std::vector<std::string> lines = file_lines(path(c.log));
        // Only the session line: the new run starts an empty file and does not append to "zero".
        ASSERT_EQ(lines.size(), 1u);
        std::string first_name = c.first, second_name = c.second;
        EXPECT_TRUE(is_session_line(lines[0], first_name.substr(first_name.rfind('\\') + 1),
                                    second_name.substr(second_name.rfind('\\') + 1)))
            << lines[0];
        EXPECT_EQ(log_file_path(), path(c.log));
        // The file's path is compared as it was passed in, the previous log's path in its full
        // form.
        char full[MAX_PATH];
        GetFullPathNameA(path(c.first).c_str(), sizeof full, full, nullptr);
        EXPECT_STREQ(log_previous_path(), full);
    }
}

TEST_F(LogFile, FirstRunHasNoPreviousLog) {
    log_open(path("port.log").c_str());
    EXPECT_EQ(log_file_path(), path("port.log"));
    EXPECT_STREQ(log_previous_path(), "");
    EXPECT_EQ(read_file(path("port.1.log")), "<missing>");
}

TEST_F(LogFile, OpenHappensOnce) {
    log_open(path("port.log").c_str());
    log_line("state: one");
    // Opening the same name again would move the running log to port.1.log if it were not ignored;
    // the next call would start a second file.
    log_open(path("port.log").c_str());
    log_open(path("other.log").c_str());
    log_line("state: two");
    log_flush();
    std::vector<std::string> lines = file_lines(path("port.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "state: two");
    EXPECT_EQ(read_file(path("port.1.log")), "<missing>");
    EXPECT_EQ(read_file(path("other.log")), "<missing>");
}

// Without a file the reports still get the last lines from the ring.
TEST_F(LogFile, FailedOpenKeepsLinesInMemory) {
    const std::string cases[] = {path("missing\\port.log"), path(std::string(700, 'x') + ".log"), ""};
    for (const std::string& log : cases) {
        // Shortened so that the 700-character name does not fill the failure message.
        SCOPED_TRACE(log.substr(0, 80));
        log_reset_for_tests();
        log_line("early: lost");
        log_open(log.c_str());
        EXPECT_STREQ(log_file_path(), "");
        EXPECT_STREQ(log_previous_path(), "");
        log_line("after: kept");
        log_flush();
        // The early line is lost: it has no file to go to, and a failed open does not move it into
        // the ring.
        EXPECT_EQ(ring_text(), "after: kept\n");
    }
}

TEST_F(LogFile, FileTakesTwentyThousandLines) {
    log_line("early: not counted");
    log_open(path("port.log").c_str());
    for (int i = 1; i <= LOG_FILE_LINE_CAP + 3; i++)
        log_line("cap: line %d", i);
    log_flush();

    std::vector<std::string> lines = file_lines(path("port.log"));
    // The session line, the early line and the closing notice come on top of the counted lines.
    // Line n of the loop therefore stands at index n + 1.
    ASSERT_EQ(lines.size(), size_t(LOG_FILE_LINE_CAP) + 3);
    EXPECT_EQ(lines[1], "early: not counted");
    EXPECT_EQ(lines[2], "cap: line 1");
    EXPECT_EQ(lines[LOG_FILE_LINE_CAP + 1], "cap: line 20000");
    EXPECT_EQ(lines[LOG_FILE_LINE_CAP + 2],
              "log: 20,000 lines; the rest kept in memory only (a report or a crash takes its last lines)");

    std::string ring = ring_text();
    // The leading newline makes the search match whole lines only.
    EXPECT_NE(ring.find("\ncap: line 20001\ncap: line 20002\ncap: line 20003\n"), std::string::npos);
    EXPECT_EQ(ring.size() - ring.rfind("\ncap: line 20003\n"), strlen("\ncap: line 20003\n"));
    // The notice goes to the file alone and takes no room in the ring.
    EXPECT_EQ(ring.find("log: 20,000"), std::string::npos);
}

TEST_F(LogFile, LongLinesAreCut) {
    log_open(path("port.log").c_str());
    const std::string long_text(5000, 'a');
    // The return value counts the bytes kept, newline included, not the 5,000 that were asked for.
    EXPECT_EQ(log_line("%s", long_text.c_str()), LOG_LINE_MAX + 1);
    // 13 characters before the NUL and the newline make 14.
    EXPECT_EQ(log_line("cut: at a nul%c, not here", 0), 14); // the text ends at an embedded NUL
    log_flush();

    std::vector<std::string> lines = file_lines(path("port.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(LOG_LINE_MAX, 'a'));
    EXPECT_EQ(lines[2], "cut: at a nul");
    EXPECT_EQ(ring_text(), std::string(LOG_LINE_MAX, 'a') + "\ncut: at a nul\n");
}

TEST_F(LogFile, FormattingErrorLogsNothing) {
    log_open(path("port.log").c_str());
    log_line("state: before");
    // volatile keeps the compiler from seeing the null format while building.
    const char* volatile no_format = nullptr;
    EXPECT_EQ(log_line(no_format), -1);
    log_flush();
    EXPECT_EQ(file_lines(path("port.log")).size(), 2u);
    EXPECT_EQ(ring_text(), "state: before\n");
}

TEST_F(LogFile, FlushesReachTheDisk) {
    log_open(path("port.log").c_str());
    log_line("state: buffered");
    // An empty text, not "<missing>": the file exists already, but even the session line is still
    // in the buffer.
    EXPECT_EQ(read_file(path("port.log")), ""); // held in the stream's buffer
    log_flush();
    EXPECT_EQ(file_lines(path("port.log")).size(), 2u);

    log_line("state: flushed by the loop");
    // The wait must outlast the interval that log_flush_if_due keeps between flushes, or the call
    // may rightly do nothing.
    Sleep(1100);
    log_flush_if_due();
    EXPECT_EQ(file_lines(path("port.log")).size(), 3u);
}

TEST_F(LogFile, RingReadsBeforeWrapping) {
    log_open(path("port.log").c_str());
    log_line("state: one");
    log_line("state: two");
    EXPECT_EQ(ring_text(), "state: one\nstate: two\n");
    // Eight bytes hold seven characters and the terminator. The text starts at a line's beginning;
    // the last seven bytes of the ring would be "e: two\n".
    EXPECT_EQ(ring_text(8), "state: ");
    EXPECT_EQ(ring_text(1), "");
    char untouched = '#';
    // With no room at all, not even the terminator may be written.
    EXPECT_EQ(log_ring_read(&untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST_F(LogFile, RingAfterWrapBeginsWithAWholeLineAndEndsWithTheNewest) {
    log_open(path("port.log").c_str());
    const int count = 2000; // about 90 KB: the ring wraps more than twice
    // The padding runs through every length from 0 to 60, so the wrap falls at varying places
    // within a line.
    for (int i = 0; i < count; i++)
        log_line("ring: line %05d %s", i, std::string(i * 7 % 61, 'r').c_str());

    std::string ring = ring_text();
    EXPECT_LT(ring.size(), size_t(LOG_RING_SIZE));
    // The longest line takes 78 bytes with its newline, so leaving out one broken line at the
    // start costs less than 100.
    EXPECT_GT(ring.size(), size_t(LOG_RING_SIZE - 100));
    // Which line comes first depends on the ring's size, so the first number is taken as found and
    // only the ones after it must follow on.
    int expected = -1;
    size_t start = 0;
    for (size_t end; (end = ring.find('\n', start)) != std::string::npos; start = end + 1) {
        int number = -1;
        ASSERT_EQ(sscanf(ring.c_str() + start, "ring: line %d", &number), 1) << ring.substr(start, 40);
        if (expected >= 0) {
            EXPECT_EQ(number, expected);
        }
        // The line is rebuilt from its number alone: 1234 gives "01234" and, as 8638 % 61 is 37,
        // 37 letters.
        EXPECT_EQ(ring.substr(start, end - start),
                  "ring: line " + std::string(5 - std::to_string(number).size(), '0') +
                      std::to_string(number) + " " + std::string(number * 7 % 61, 'r'));
        expected = number + 1;
    }
    // Equal only when the text ends in a newline, so the newest line is not cut.
    EXPECT_EQ(start, ring.size());
    EXPECT_EQ(expected, count);
}

// A crash report raised while the log is held (here: on this very thread) must not wait for it.
TEST_F(LogFile, ReportReadsGiveUpWhileTheLogIsHeld) {
    log_open(path("port.log").c_str());
    log_line("state: before the fault");
    // From here to the release the checks are EXPECTs: a failing ASSERT would leave the test with
    // the log still held.
    log_hold_for_tests(1);
    char text[64] = "stale";
    EXPECT_EQ(log_ring_read_within(text, sizeof text, 30), 0u);
    // Giving up must also empty the buffer, or a report would print the stale text.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(log_flush_within(30), 0);
    EXPECT_EQ(read_file(path("port.log")), "");
    log_hold_for_tests(0);

    EXPECT_EQ(log_flush_within(30), 1);
    EXPECT_EQ(file_lines(path("port.log")).size(), 2u);
    EXPECT_EQ(log_ring_read_within(text, sizeof text, 30), strlen("state: before the fault\n"));
    EXPECT_STREQ(text, "state: before the fault\n");
}

TEST_F(LogFile, ReportReadsWaitForAShortHold) {
    log_open(path("port.log").c_str());
    log_line("state: held briefly");
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([held] {
        log_hold_for_tests(1);
        SetEvent(held);
        Sleep(50);
        log_hold_for_tests(0);
    });
    // Without this wait the read could come before the hold and prove nothing.
    WaitForSingleObject(held, INFINITE);
    char text[64];
    EXPECT_EQ(log_ring_read_within(text, sizeof text, 10000), strlen("state: held briefly\n"));
    // The join comes before CloseHandle because the thread uses the event.
    holder.join();
    CloseHandle(held);
}

// ---- Threads ----

TEST_F(LogFile, ConcurrentWritersLeaveWholeLines) {
    log_open(path("port.log").c_str());
    // 16,000 lines stay below the file's cap of 20,000, so the file takes each of them and no
    // notice.
    const int writers = 8, per_writer = 2000;
    // Length and letter depend on the writer, so mixed bytes show: writer 2 at i = 10 pads with
    // 132 % 60 = 12 letters 'c'.
    auto padding = [](int writer, int i) { return std::string((i * 13 + writer) % 60, char('a' + writer)); };
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; w++) {
        // w is copied because the loop changes it while threads run; padding may be a reference
        // since the threads are joined before it goes.
        threads.emplace_back([w, &padding] {
            for (int i = 0; i < per_writer; i++)
                log_line("threads: writer %d line %05d %s", w, i, padding(w, i).c_str());
        });
    }
    for (std::thread& t : threads)
        t.join();
    log_flush();

    // Every line is one writer's whole line, and each writer's lines come in order.
    auto check = [&padding](const std::string& line, std::vector<int>& next) {
        int w = -1, i = -1, used = 0;
        // %n stores where the padding begins and is not counted in sscanf's result, hence 2.
        ASSERT_EQ(sscanf(line.c_str(), "threads: writer %d line %d %n", &w, &i, &used), 2) << line;
        // Checked before w serves as an index into next.
        ASSERT_TRUE(w >= 0 && w < writers) << line;
        EXPECT_EQ(line.substr(used), padding(w, i)) << line;
        if (next[w] >= 0) {
            EXPECT_EQ(i, next[w]) << line;
        }
        next[w] = i + 1;
    };
    std::vector<std::string> lines = file_lines(path("port.log"));
    ASSERT_EQ(lines.size(), size_t(writers * per_writer) + 1);
    // Starting at 0 demands each writer's very first line; the ring's check starts at -1, as its
    // older lines are overwritten.
    std::vector<int> next(writers, 0);
    for (size_t k = 1; k < lines.size(); k++)
        check(lines[k], next);
    for (int w = 0; w < writers; w++)
        EXPECT_EQ(next[w], per_writer);

    std::string ring = ring_text();
    std::vector<int> ring_next(writers, -1);
    size_t start = 0, ring_lines = 0;
    for (size_t end; (end = ring.find('\n', start)) != std::string::npos; start = end + 1, ring_lines++) {
        check(ring.substr(start, end - start), ring_next);
    }
    EXPECT_EQ(start, ring.size());
    // The loop would pass on an empty ring. A line takes at most 89 bytes, so 300 need less than
    // 27 KB.
    EXPECT_GT(ring_lines, 300u);
}

} // namespace
