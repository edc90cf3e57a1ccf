// The freeze watchdog: its watch loop on a simulated clock, the stack copy and its reader, and
// one real report that stops this thread and walks its stack.
#include <gtest/gtest.h>

#include <windows.h>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/crash.h"
#include "base/log.h"
#include "base/run_words.h"
#include "base/tests/test_files.h"

namespace {

// The log stays open until its process ends, so its folder outlives the process: the folders
// of earlier test processes that no longer run are removed here.
void remove_folders_of_ended_runs() {
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    // GetTempPathA gives 0 when it fails and the needed length when the buffer is too small; in
    // both cases temp holds no usable path, so nothing is searched or deleted.
    if (length == 0 || length >= sizeof temp) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "vexa-freeze-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // strtoul stops at the first character that is no digit, so text after the id does no
        // harm. A name without digits there gives 0, an id OpenProcess refuses, and its folder
        // then counts as an ended run's.
        unsigned long pid = strtoul(found.cFileName + strlen("vexa-freeze-"), nullptr, 10);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        // A process handle is signaled once its process has ended, so a wait of 0 ms that times
        // out means it still runs. Opening alone proves nothing: an ended process can still be
        // opened while someone holds a handle to it.
        bool running = process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        if (process) CloseHandle(process);
        // Process ids come round again: a folder with this process's id is an earlier run's.
        if (!running || pid == GetCurrentProcessId())
            test_files::remove_tree(std::string(temp) + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The port log of this test process, opened once in a temporary folder.
const std::string& test_log() {
    static std::string path;
    if (path.empty()) {
        // This has to come before make_temp_folder: the clean-up also deletes folders that carry
        // this process's own id, so in the other order it would delete the folder just made.
        remove_folders_of_ended_runs();
        path = test_files::make_temp_folder("freeze") + "\\port.log";
        log_open(path.c_str());
    }
    return path;
}

// Marks the log; lines_after gives what was logged after the mark.
std::string mark_log() {
    // The count makes every mark a different line, so lines_after finds the place of this call and
    // not that of an earlier test.
    static unsigned count;
    test_log();
    char mark[64];
    snprintf(mark, sizeof mark, "test: mark %u", ++count);
    log_line("%s", mark);
    return mark;
}

// Flushes, then reads the whole log file again and keeps what follows the line equal to mark. A
// mark that is not found gives an empty list, the same as nothing logged after it.
std::vector<std::string> lines_after(const std::string& mark) {
    log_flush();
    std::vector<std::string> lines = test_files::lines(test_files::read(test_log()));
    std::vector<std::string> after;
    bool seen = false;
    for (const std::string& line : lines) {
        // Tested before the comparison below, so that the mark's own line is not part of the
        // result.
        if (seen) after.push_back(line);
        if (line == mark) seen = true;
    }
    return after;
}

// A frame loop on a simulated clock: a new pass at every look, except during the stalls.
struct FakeLoop {
    // begin and now must start equal: the stalls and run_ms count from begin. A start far from 0
    // shows that the watch works with differences and not with the clock's bare value.
    uint64_t begin = 500000;
    uint64_t now = 500000;
    uint64_t run_ms = 0;
    std::vector<std::pair<uint64_t, uint64_t>> stalls; // start and length, ms after begin
    std::vector<uint64_t> reports;
};

uint64_t fake_now(void* user) {
    return static_cast<FakeLoop*>(user)->now;
}
void fake_sleep(void* user, uint32_t ms) {
    // Simulated time moves here and nowhere else, so a case of 70 s takes no real waiting, and a
    // watch loop that did not sleep would never end.
    static_cast<FakeLoop*>(user)->now += ms;
}
// Gives the pass count for the present time. Outside a stall it is t + 1, so it differs at every
// look. Within a stall it stays at the stall's start: for {2000, 2900} it is 2000 from t = 2000 to
// 4899, and 4901 at t = 4900, which the watch sees as the loop going on.
uint32_t fake_passes(void* user) {
    FakeLoop* loop = static_cast<FakeLoop*>(user);
    uint64_t t = loop->now - loop->begin;
    for (const auto& stall : loop->stalls)
        if (t >= stall.first && t < stall.first + stall.second) return (uint32_t)stall.first;
    return (uint32_t)t + 1;
}
void fake_write_freeze(void* user, uint64_t ms) {
    // Keeps the age of the freeze that the watch passed and logs nothing, so the log holds just
    // the watch's own lines.
    static_cast<FakeLoop*>(user)->reports.push_back(ms);
}
int fake_keep_watching(void* user) {
    FakeLoop* loop = static_cast<FakeLoop*>(user);
    // Becomes 0 once run_ms has passed, which ends crash_freeze_watch. Each case's run_ms lies
    // beyond the end of its last stall (2000 + 20000 = 22000 against 30000), so that the line
    // about going on can still come.
    return loop->now - loop->begin < loop->run_ms;
}

TEST(FreezeWatch, ReportsAt3_8_13_18SecondsThenTheLoopGoingOn) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, uint64_t>> stalls;
        uint64_t run_ms;
        // Ages of the freeze in ms, counted from the start of each stall: a second stall begins
        // again at 3000. A stall of 2900 ms stays below the first limit and gives neither a report
        // nor a line.
        std::vector<uint64_t> reports;
        std::vector<std::string> went_on;
    } cases[] = {
        {"a stall of 2.9 s", {{2000, 2900}}, 10000, {}, {}},
        {"a stall of 20 s", {{2000, 20000}}, 30000, {3000, 8000, 13000, 18000}, {"20.0"}},
        {"a stall of 60 s: four reports at most",
         {{2000, 60000}},
         70000,
         {3000, 8000, 13000, 18000},
         {"60.0"}},
        {"a second freeze starts counting again",
         {{2000, 20000}, {30000, 4000}},
         40000,
         {3000, 8000, 13000, 18000, 3000},
         {"20.0", "4.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoop loop;
        loop.stalls = c.stalls;
        loop.run_ms = c.run_ms;
        FreezeWatchHooks hooks = {&loop,       fake_now,          fake_sleep,
                                  fake_passes, fake_write_freeze, fake_keep_watching};
        // A new mark for each case keeps the lines of the cases before it out of the comparison.
        std::string mark = mark_log();
        crash_freeze_watch(&hooks);
        EXPECT_EQ(loop.reports, c.reports);
        std::vector<std::string> expected;
        for (const std::string& seconds : c.went_on)
            expected.push_back("freeze: the window's loop went on after " + seconds + " s");
        // Compares the whole list, so an additional line from the watch fails the test as well as
        // a missing one.
        EXPECT_EQ(lines_after(mark), expected);
    }
}

// A committed region of its own, filled with one byte, as a thread's stack stands for.
struct Region {
    uint8_t* base;
    size_t size;
    Region(size_t bytes, uint8_t fill, DWORD commit = MEM_COMMIT | MEM_RESERVE) : size(bytes) {
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, commit, PAGE_READWRITE));
        // Memory that is merely reserved has no pages behind it, and filling it would fault.
        if (base && (commit & MEM_COMMIT)) memset(base, fill, bytes);
    }
    // MEM_RELEASE requires a size of 0 and frees the whole reservation, whatever protection a test
    // has set on it.
    ~Region() { VirtualFree(base, 0, MEM_RELEASE); }
};

TEST(FreezeReport, StackCopyEndsAtItsRegionsEnd) {
    struct Case {
        const char* name;
        size_t region;
        size_t offset;
        DWORD allocation;
        DWORD protection;
        // The bytes from offset to the region's end, at most 0x40000: 0x10000 - 0x1000 = 0xF000,
        // but 0x100000 - 0x1000 = 0xFF000 is cut to 0x40000. Memory that cannot be read gives 0
        // and no fault.
        uint32_t copied;
    } cases[] = {
        {"a region ending within 256 KB", 0x10000, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE, 0xF000},
        {"its last 8 bytes", 0x10000, 0xFFF8, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE, 8},
        {"a longer region: 256 KB", 0x100000, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE, 0x40000},
        {"not readable", 0x10000, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS, 0},
        {"reserved only", 0x10000, 0x1000, MEM_RESERVE, PAGE_READWRITE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region(c.region, 0x5A, c.allocation);
        ASSERT_NE(region.base, nullptr);
        DWORD old;
        // The protection changes after the constructor has filled the region, since the fill needs
        // it writable.
        if (c.protection != PAGE_READWRITE) {
            ASSERT_TRUE(VirtualProtect(region.base, c.region, c.protection, &old));
        }
        uint64_t from = reinterpret_cast<uint64_t>(region.base + c.offset);
        EXPECT_EQ(crash_copy_stack(from), c.copied);
        if (c.copied) {
            std::vector<uint8_t> back(c.copied);
            unsigned long got = 0;
            // Copy and live memory hold the same byte here, so this proves the range and the
            // contents but not which of the two was read; the next test tells them apart.
            EXPECT_EQ(crash_read_stack_copy(GetCurrentProcess(), from, back.data(), c.copied, &got), 1);
            EXPECT_EQ(got, c.copied);
            EXPECT_EQ(back, std::vector<uint8_t>(c.copied, 0x5A));
        }
    }
}

TEST(FreezeReport, ReadsWhollyInsideTheCopyComeFromTheCopy) {
    Region region(0x10000, 0xAB);
    ASSERT_NE(region.base, nullptr);
    uint64_t base = reinterpret_cast<uint64_t>(region.base);
    // The cases below rest on this range: the copy covers base + 0x8000 up to the region's end at
    // base + 0x10000.
    ASSERT_EQ(crash_copy_stack(base + 0x8000), 0x8000u);
    memset(region.base, 0xCD, region.size); // the thread went on and changed its stack
    // A read counts as inside when its last byte is too: 0xFFFF + 1 ends exactly at 0x10000. The
    // one from 0x7FF8 to 0x8008 is half covered and must come from live memory entirely, 16 times
    // 0xCD, never mixed from both. Address 16 lies in the unmapped first page, so that read fails.
    struct Case {
        const char* name;
        uint64_t address;
        unsigned long size;
        int ok;
        uint8_t seen;
    } cases[] = {
        {"inside the copy", base + 0x8000, 16, 1, 0xAB},
        {"the copy's last byte", base + 0xFFFF, 1, 1, 0xAB},
        {"reaching below the copy: live memory", base + 0x7FF8, 16, 1, 0xCD},
        {"unreadable", 16, 16, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(c.size, 0);
        // A value no case expects: a failed read has to set the count to 0 itself, not leave it as
        // it was.
        unsigned long got = 12345;
        EXPECT_EQ(crash_read_stack_copy(GetCurrentProcess(), c.address, buffer.data(), c.size, &got), c.ok);
        EXPECT_EQ(got, c.ok ? c.size : 0);
        if (c.ok) {
            EXPECT_EQ(buffer, std::vector<uint8_t>(c.size, c.seen));
        }
    }
}

DWORD WINAPI write_freeze_elsewhere(void*) {
    crash_write_freeze(4321);
    return 0;
}

TEST(FreezeReport, StopsTheMainThreadAndWalksItsStack) {
    test_log();
    // Makes the calling thread the one that crash_write_freeze stops and walks, so it has to run
    // before the other thread reports.
    ASSERT_EQ(crash_take_main_thread(), 1);
    app_counters.loop_frames = 77;
    std::string mark = mark_log();
    // This thread is the watched one: it waits while another thread reports on it.
    HANDLE thread = CreateThread(nullptr, 0, write_freeze_elsewhere, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // While it waits here, this thread's stack holds the test's own frames, which is why a line of
    // base_tests.exe must turn up below. The limit turns a report that hangs into a failure.
    ASSERT_EQ(WaitForSingleObject(thread, 120000), WAIT_OBJECT_0);
    CloseHandle(thread);
    std::vector<std::string> lines = lines_after(mark);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "freeze: the window's loop stopped 4.3 s ago (frame 77); where it is:");
    // Two spaces, a module name without spaces, an offset in upper-case hex and, where there is
    // one, more text after a space, as in "  base_tests.exe+0x1A2B name".
    const std::regex frame(R"(  [^ ]+\+0x[0-9A-F]+( .+)?)");
    size_t frames = 0;
    bool in_tests = false;
    for (size_t i = 1; i < lines.size(); i++) {
        EXPECT_TRUE(std::regex_match(lines[i], frame)) << lines[i];
        frames++;
        if (lines[i].rfind("  base_tests.exe+0x", 0) == 0) in_tests = true;
    }
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, (size_t)CRASH_FREEZE_LINES);
    EXPECT_TRUE(in_tests) << "the walk reached this program's own code";

    // The watched thread cannot stop itself: no copy, no walk.
    mark = mark_log();
    crash_write_freeze(1000);
    EXPECT_EQ(lines_after(mark),
              std::vector<std::string>{
                  "freeze: the window's loop stopped 1.0 s ago (frame 77); where it is not known"});
    // The counters are shared by the whole process, so later tests get the frame count back at 0.
    app_counters.loop_frames = 0;
}

// Waits (polling, at most timeout_ms) until a line after mark matches pattern; the lines then.
std::vector<std::string> wait_for_line(const std::string& mark, const std::regex& pattern,
                                       unsigned timeout_ms) {
    // The lines are looked at before the time is, so there is a last look after the final sleep.
    // On a timeout the lines come back without a match, so callers must check for it themselves.
    // Just the sleeps count as waited; reading the log comes on top.
    for (unsigned waited = 0;; waited += 100) {
        std::vector<std::string> lines = lines_after(mark);
        for (const std::string& line : lines)
            if (std::regex_match(line, pattern)) return lines;
        if (waited >= timeout_ms) return lines;
        Sleep(100);
    }
}

TEST(FreezeWatchdog, TheRealWatchReportsAStalledLoopAndItsGoingOn) {
    std::string mark = mark_log();
    ASSERT_EQ(crash_start_freeze_watchdog(), 1);
    EXPECT_EQ(crash_start_freeze_watchdog(), 1) << "a second start changes nothing";
    // This thread makes no pass now: the watchdog's first report comes after 3 s.
    const std::regex frame(R"(  [^ ]+\+0x[0-9A-F]+( .+)?)");
    // Waits for a stack line and not for the heading: the heading is logged first, so once a stack
    // line is there, the line before the first one can be checked.
    std::vector<std::string> lines = wait_for_line(mark, frame, 30000);
    size_t at = 0;
    while (at < lines.size() && !std::regex_match(lines[at], frame))
        at++;
    ASSERT_LT(at, lines.size()) << "no freeze report with stack lines";
    ASSERT_GE(at, 1u);
    EXPECT_TRUE(std::regex_match(
        lines[at - 1],
        std::regex(R"(freeze: the window's loop stopped \d+\.\d s ago \(frame \d+\); where it is:)")))
        << lines[at - 1];
    // Atomic because the watchdog's thread reads this counter. One pass is enough, since the watch
    // looks for a change and not for a certain number.
    __atomic_add_fetch(&app_counters.passes, 1, __ATOMIC_RELAXED);
    const std::regex went_on(R"(freeze: the window's loop went on after \d+\.\d s)");
    lines = wait_for_line(mark, went_on, 30000);
    // The same mark is used, so the earlier report's lines are still in the list and back() has an
    // element even after a timeout.
    EXPECT_TRUE(std::regex_match(lines.back(), went_on)) << lines.back();
}

} // namespace
