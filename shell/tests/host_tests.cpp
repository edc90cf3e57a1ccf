// The host services: the console clock and timer, game saves, pad words, pending callbacks
// and the start-up wiring.
#include "shell/host.h"
#include "base/cfg.h"
#include "shell/disc.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "draw/capture.h"
#include "runtime/gmem_places.h"
#include "runtime/records.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>

namespace {

// Checks the host services by calling them directly and comparing return values, written files,
// log lines and saved state bytes. Much of the input goes in through the state functions:
// u64_bytes makes the eight bytes of a stored number, load_part feeds them to a service, and
// save_part reads the result back. The services keep their state for the whole process, so the
// clock base, pad words, save folder and log carry over from test to test. For that reason the
// fixtures set their own starting state, and a test that needs an unused service checks for that
// first.
std::vector<uint8_t> u64_bytes(uint64_t value) {
    std::vector<uint8_t> bytes(8);
    memcpy(bytes.data(), &value, 8);
    return bytes;
}

// Sets the frame counter by loading it as a state part, so no frame has to run. A failed ASSERT
// returns from this helper only; the calling test goes on.
void set_game_frames(uint64_t frames) {
    ASSERT_EQ(load_part(game_state_frames, u64_bytes(frames)), 1);
}

// ---------------------------------------------------------------- clock and timer

TEST(HostTimer, CountsLoopFramesAndReads) {
    // A read gives loop frames times 16683 plus the number of reads so far. The count k left by
    // earlier reads is unknown, so the test compares reads with each other instead of with fixed
    // values.
    app_counters.loop_frames = 10;
    uint32_t a = host_timer_read();
    uint32_t b = host_timer_read();
    EXPECT_EQ(host_timer_diff(a, b), 1u);
    app_counters.loop_frames = 11;
    uint32_t c = host_timer_read();
    // One frame (16683) and one read (1) lie between b and c.
    EXPECT_EQ(host_timer_diff(b, c), 16683u + 1u);
    // Subtracting 10 * 16683 from a leaves k, so c must be 183513 + k + 2: two more reads and one
    // more frame than a.
    EXPECT_EQ(c, 11u * 16683u + 2u + (a - 10u * 16683u));
    // From 0xFFFFFFF0 it is 16 steps to the wrap at zero and 5 more to the second value: 21, or
    // 0x15.
    EXPECT_EQ(host_timer_diff(0xFFFFFFF0u, 5u), 0x15u) << "uint32 arithmetic";
    EXPECT_EQ(host_timer_to_units(1234u), 1234u);
}

// The frame count stays at 0, so the values differ by the read count alone. Three reads move it
// on; loading the state taken before them must make the next read repeat the first. Without the
// rewind it would come out 3 higher.
TEST(HostTimer, ItsReadCountTravelsWithStates) {
    app_counters.loop_frames = 0;
    std::vector<uint8_t> state = save_part(host_state_timer_count);
    ASSERT_EQ(state.size(), 8u);
    uint32_t first = host_timer_read();
    host_timer_read();
    host_timer_read();
    ASSERT_EQ(load_part(host_state_timer_count, state), 1);
    EXPECT_EQ(host_timer_read(), first);
}

// Turns a calendar time into the 64-bit count of 100 ns ticks that the clock base is stored as. No
// time zone is applied, so a local time stays local, and the weekday is not needed because
// SystemTimeToFileTime ignores it.
uint64_t file_time_of(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME local = {};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    local.wHour = hour;
    local.wMinute = minute;
    local.wSecond = second;
    FILETIME time;
    SystemTimeToFileTime(&local, &time);
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The base is one second before New Year, so a single second carries through every field from
// second to year. Sixty frames make a second: 59 frames still show 23:59:59, 60 reach midnight,
// and 3660 are 61 seconds, giving 00:01:00.
TEST(HostClock, RunsWithTheGamesFramesFromItsBase) {
    ASSERT_EQ(load_part(host_state_clock_base, u64_bytes(file_time_of(2025, 12, 31, 23, 59, 59))), 1);
    struct Case {
        uint64_t frames;
        uint8_t record[9];
    };
    // A record holds the year with its low byte first (0xE9, 0x07 is 0x07E9, or 2025), then month,
    // day, hour, minute, second, the weekday counted from Sunday as 0, and a zero.
    const Case cases[] = {
        {0, {0xE9, 0x07, 12, 31, 23, 59, 59, 3, 0}},  // a Wednesday
        {59, {0xE9, 0x07, 12, 31, 23, 59, 59, 3, 0}}, // 0.98 s later
        {60, {0xEA, 0x07, 1, 1, 0, 0, 0, 4, 0}},      // the next day, a Thursday, a year on
        {3660, {0xEA, 0x07, 1, 1, 0, 1, 0, 4, 0}},    // a minute later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        set_game_frames(c.frames);
        uint8_t record[10];
        // The tenth byte lies beyond the record; its 0xCC must survive, which shows that the call
        // writes no further.
        memset(record, 0xCC, sizeof record);
        EXPECT_EQ(host_console_date_time(record), 0);
        EXPECT_EQ(memcmp(record, c.record, 9), 0);
        EXPECT_EQ(record[9], 0xCC) << "9 bytes are written";
    }
    // A stored base of 0 keeps the base in force; the base is saved as it is.
    ASSERT_EQ(load_part(host_state_clock_base, u64_bytes(0)), 1);
    // The counter stands at 3660 here, yet the saved base is the one loaded: elapsed frames are
    // added when the time is asked for and are not folded into the base.
    EXPECT_EQ(save_part(host_state_clock_base), u64_bytes(file_time_of(2025, 12, 31, 23, 59, 59)));
}

// This needs a process whose clock has no base yet. Loading 0 cannot bring that state back, since
// a stored 0 keeps the base in force, so after the test above it skips; it does its work when run
// by itself.
TEST(HostClock, TheFirstRequestTakesTheLocalTime) {
    if (save_part(host_state_clock_base) != u64_bytes(0)) GTEST_SKIP() << "an earlier test started the clock";
    // A thousand frames are about 16.7 seconds. A base set back by that much would lie before now
    // and fail the first comparison below.
    set_game_frames(1000);
    SYSTEMTIME local;
    GetLocalTime(&local);
    FILETIME time;
    SystemTimeToFileTime(&local, &time);
    uint64_t now = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    uint8_t record[9];
    host_console_date_time(record);
    uint64_t base;
    std::vector<uint8_t> saved = save_part(host_state_clock_base);
    memcpy(&base, saved.data(), 8);
    EXPECT_GE(base, now);
    // In ticks of 100 ns, 600000000 is 60 seconds, which leaves room for a slow machine between
    // the two clock readings.
    EXPECT_LT(base - now, 600000000ull)
        << "within a minute of the local time, not counting the game's frames";
}

// ---------------------------------------------------------------- saves

class HostSaves : public ::testing::Test {
  protected:
    // Each test gets a save folder of its own, two levels deep and not yet made, so the first save
    // also has to create the folders. The members are built before SetUp runs, so the log mark
    // lies before anything the test does.
    void SetUp() override { ASSERT_EQ(host_set_save_folder((folder / "saves\\save").c_str()), 1); }
    std::string path(const std::string& name) { return folder / ("saves\\save\\" + name); }
    TempFolder folder;
    LogReader log;
};

TEST_F(HostSaves, WriteMakesTheFolderAndReadGivesTheBytesBack) {
    std::vector<uint8_t> bytes = patterned(1056);
    ASSERT_EQ(host_save_write("rankings.bin", bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_EQ(read_file(path("rankings.bin")), bytes);
    // A save is first written to a .new file and then moved over the real name, so after a success
    // no .new file may remain.
    EXPECT_FALSE(file_exists(path("rankings.bin.new")));
    EXPECT_NE(log.line_with("save: wrote ").find("rankings.bin (1056 bytes)"), std::string::npos);

    // The second save is much shorter than the first, 20 bytes after 1056, so an overwrite that
    // did not cut the file would leave a tail and fail the comparison.
    std::vector<uint8_t> again = patterned(20, 5);
    ASSERT_EQ(host_save_write("rankings.bin", again.data(), uint32_t(again.size())), 1);
    EXPECT_EQ(read_file(path("rankings.bin")), again) << "a save replaces the one before";

    uint8_t buffer[64];
    memset(buffer, 0xCC, sizeof buffer);
    // The result is the number of bytes read, not the capacity: 20 of a possible 64 here, 8 when
    // the buffer is smaller than the file, and 0 for a save that does not exist.
    EXPECT_EQ(host_save_read("rankings.bin", buffer, sizeof buffer), 20u);
    EXPECT_EQ(memcmp(buffer, again.data(), 20), 0);
    EXPECT_NE(log.line_with("save: read ").find("rankings.bin (20 bytes)"), std::string::npos);
    EXPECT_EQ(host_save_read("rankings.bin", buffer, 8), 8u) << "at most the capacity";
    EXPECT_EQ(host_save_read("missing.bin", buffer, sizeof buffer), 0u);
}

TEST_F(HostSaves, AFailedWriteLeavesTheOldSaveAndNoNewFile) {
    // The save's name is a folder: the move over it fails after the .new file was written.
    ASSERT_EQ(host_save_write("other.bin", "x", 1), 1);
    // CreateDirectoryA makes only the last level of a path, so the write of other.bin has to come
    // first: it brings the save folder into being.
    ASSERT_TRUE(CreateDirectoryA(path("busy.bin").c_str(), nullptr));
    EXPECT_EQ(host_save_write("busy.bin", "abc", 3), 0);
    EXPECT_FALSE(file_exists(path("busy.bin.new")));
    // The message must name the save the caller asked for; the .new file is an inner step and is
    // cleaned up without being mentioned.
    std::string line = log.line_with(" not written: ");
    EXPECT_NE(line.find("file: "), std::string::npos) << line;
    EXPECT_NE(line.find("busy.bin"), std::string::npos) << line;
    EXPECT_EQ(line.find(".new"), std::string::npos) << "the save's own path: " << line;
    EXPECT_EQ(GetFileAttributesA(path("busy.bin").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(HostSaves, ANewFileThatCannotBeOpenedIsLoggedByItsPath) {
    ASSERT_EQ(host_save_write("held.bin", "old", 3), 1);
    // A folder now holds the .new name, so the write fails at its first step, before the existing
    // save is touched. The old bytes must still be there afterwards.
    ASSERT_TRUE(CreateDirectoryA(path("held.bin.new").c_str(), nullptr));
    EXPECT_EQ(host_save_write("held.bin", "new", 3), 0);
    EXPECT_NE(log.line_with("file: ").find("held.bin not written: its .new file could not be made"),
              std::string::npos);
    EXPECT_EQ(read_file(path("held.bin")), std::vector<uint8_t>({'o', 'l', 'd'}));
    EXPECT_TRUE(file_exists(path("held.bin.new"))) << "nothing is deleted after a failed open";
}

TEST_F(HostSaves, ANameThatIsNoPlainFileNameReachesNoFile) {
    // A real save gives the names below something to hit: one that resolved to card.bin would
    // change or return these bytes, and the last check compares them.
    ASSERT_EQ(host_save_write("card.bin", "abc", 3), 1);
    uint8_t buffer[8];
    // The list covers climbing out of the folder, climbing back into it, an empty name, the parent
    // itself, a forward slash, a drive prefix and a Windows device name.
    for (const char* name : {"..\\card.bin", "save\\..\\card.bin", "", "..", "a/b", "C:card.bin", "NUL"}) {
        SCOPED_TRACE(name);
        // A new reader for each name starts its mark here, so the count of 3 is one line each from
        // the write, the read and the keep-old call.
        LogReader names;
        EXPECT_EQ(host_save_write(name, "x", 1), 0);
        EXPECT_EQ(host_save_read(name, buffer, sizeof buffer), 0u);
        EXPECT_EQ(host_save_keep_old(name), 0);
        EXPECT_EQ(names.count("is not a plain file name: no save of that name"), 3);
    }
    EXPECT_FALSE(file_exists(folder / "saves\\card.bin")) << "nothing written beside the folder";
    EXPECT_EQ(read_file(path("card.bin")), std::vector<uint8_t>({'a', 'b', 'c'}));
}

// Keeping a save moves it to the same name with .old added, so the plain name is free afterwards
// and can be written again. The second round must replace the first copy: the .old file ends as
// "two" where a move that refused an existing target would leave "one".
TEST_F(HostSaves, KeepOldMovesTheSaveAsideReplacingAnOlderCopy) {
    EXPECT_EQ(host_save_keep_old("card.bin"), 0) << "no save, nothing kept";
    ASSERT_EQ(host_save_write("card.bin", "one", 3), 1);
    EXPECT_EQ(host_save_keep_old("card.bin"), 1);
    EXPECT_FALSE(file_exists(path("card.bin")));
    EXPECT_EQ(read_file(path("card.bin.old")), std::vector<uint8_t>({'o', 'n', 'e'}));
    ASSERT_EQ(host_save_write("card.bin", "two", 3), 1);
    EXPECT_EQ(host_save_keep_old("card.bin"), 1);
    EXPECT_EQ(read_file(path("card.bin.old")), std::vector<uint8_t>({'t', 'w', 'o'}));
}

TEST_F(HostSaves, TheReplayCardFolderIsUsedAndLeft) {
    std::string card = folder / "saves\\save\\replay_card";
    // Unlike a save folder that is only set, this one must exist as soon as it is switched to,
    // before any save is written.
    host_use_save_folder(card.c_str());
    EXPECT_STREQ(host_save_folder(), card.c_str());
    EXPECT_TRUE(file_exists(card)) << "the folder is made";
    ASSERT_EQ(host_save_write("rankings.bin", "r", 1), 1);
    EXPECT_TRUE(file_exists(card + "\\rankings.bin"));
    host_use_save_folder(nullptr);
    EXPECT_STREQ(host_save_folder(), (folder / "saves\\save").c_str());
    // A second switch, to another folder, shows that the way back is not overwritten: null leads
    // to the folder set in SetUp again and not to the first card folder.
    host_use_save_folder((card + "2").c_str());
    host_use_save_folder(nullptr);
    EXPECT_STREQ(host_save_folder(), (folder / "saves\\save").c_str()) << "the default is the first switch's";
}

TEST_F(HostSaves, PathsTooLongForTheFolderAreRefused) {
    // A name of HOST_SAVE_PATH characters is too long even without a folder before it. Both calls
    // must refuse it rather than cut it short, and the folder in force stays as it was.
    std::string name(HOST_SAVE_PATH, 'n');
    EXPECT_EQ(host_save_write(name.c_str(), "x", 1), 0);
    EXPECT_EQ(host_set_save_folder(name.c_str()), 0);
    EXPECT_STREQ(host_save_folder(), (folder / "saves\\save").c_str());
}

// ---------------------------------------------------------------- pad words

class HostPads : public ::testing::Test {
  protected:
    // The memory is reserved before the game state is pointed at and cleared. Frame 3 lies outside
    // the frames on which start is pressed for the player (the first two of every eight), so the
    // other tests see no press of their host's making.
    void SetUp() override {
        host_pad_words = HostPadWords{};
        ASSERT_EQ(gmem_reserve(), 1);
        gmem_set_game_state_ref();
        memset(game_state(), 0, sizeof(GameState));
        set_game_frames(3);
    }
    // The game state is shared by the whole process; clearing it keeps a mode set here from
    // reaching later tests.
    void TearDown() override { memset(game_state(), 0, sizeof(GameState)); }
};

TEST_F(HostPads, FrameWordsReachTheGameInTheConsolesBits) {
    struct Case {
        uint32_t input, game;
    };
    // Bits 0x1 and 0x100 move to 0x10000 and 0x20000; other bits pass in place or are dropped. In
    // the last row 0xEFE is 0xFFF without 0x101, and bits 20, 21 and 23 to 26 are missing because
    // they stay with the port.
    const Case cases[] = {
        {0x100 | 0x1, 0x30000}, // heavy punch and kick become the triggers
        {0x100, 0x20000},
        {0x1, 0x10000},
        {0x10 | 0x80 | 0x400 | 0x4, 0x10 | 0x80 | 0x400 | 0x4},
        {0x100000 | 0x200000, 0}, // restart and the training shortcut stay the port's
        {0x800000 | 0x1000000 | 0x2000000 | 0x4000000, 0}, // the right stick's directions
        {0x800 | 0x8, 0x800 | 0x8},
        {0xFFFFFFFF, 0x4F0EFE | 0x30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        host_pad_words.frame_input[0] = c.input;
        host_pad_words.frame_input[1] = c.input;
        // The call moves the current words to previous before it stores new ones, so they are
        // copied first. In the second case, for example, previous must be 0x30000, the result of
        // the first.
        uint32_t before[2] = {host_pad_words.current[0], host_pad_words.current[1]};
        host_pads_to_game();
        EXPECT_EQ(host_pad_words.current[0], c.game);
        EXPECT_EQ(host_pad_words.current[1], c.game);
        EXPECT_EQ(host_pad_words.previous[0], before[0]);
        EXPECT_EQ(host_pad_words.previous[1], before[1]);
        EXPECT_EQ(host_pad_words.frame_input[0], c.input) << "the frame word itself is kept";
    }
}

TEST_F(HostPads, StartIsHeldTwoFramesInEightWhileTheBootWaitStands) {
    GameState* game = game_state();
    const uint8_t wait[4] = {1, 6, 1, 0}; // the boot wait's routine levels
    memcpy(game->mode, wait, 4);
    std::string held;
    for (uint64_t frame = 0; frame < 16; ++frame) {
        set_game_frames(frame);
        host_pad_words.frame_input[0] = 0x10;
        host_pads_to_game();
        // The player's own word is 0x10 throughout, so a 0x8 here was added by the host. It shows
        // on frames 0, 1, 8 and 9, where the frame number modulo 8 is below 2, and for the first
        // player only.
        held += (host_pad_words.current[0] & 0x8) ? 'S' : '.';
        EXPECT_EQ(host_pad_words.current[1] & 0x8, 0u);
    }
    EXPECT_EQ(held, "SS......SS......");

    // Elsewhere, the attract's demo match (step 4) and the title (5) among them, nothing is
    // pressed for the player.
    for (uint8_t step : {4, 5}) {
        game->mode[1] = step;
        // Frame 8 is one on which the boot wait would press start, so its absence here comes from
        // the step and not from the moment.
        set_game_frames(8);
        host_pads_to_game();
        EXPECT_EQ(host_pad_words.current[0] & 0x8, 0u) << int(step);
    }

    // The answer 2 (mode[2] at 5) lowers the screen timer to 1 instead.
    game->mode[1] = 6;
    game->mode[2] = 5;
    const uint16_t timer = 600;
    // The timer is the first two bytes of the screen field, so it is copied in and out as bytes.
    // The frame is still 8, which shows that this answer takes the place of the press.
    memcpy(game->screen, &timer, 2);
    host_pads_to_game();
    EXPECT_EQ(host_pad_words.current[0] & 0x8, 0u);
    uint16_t now;
    memcpy(&now, game->screen, 2);
    EXPECT_EQ(now, 1);
}

TEST_F(HostPads, OnlyPortsZeroAndOneAreConnected) {
    host_pad_words.current[0] = 0x10;
    host_pad_words.current[1] = 0x4F0FFF;
    for (int32_t port = -1; port <= 4; ++port) {
        SCOPED_TRACE(port);
        // Values no pad would give mark the outputs. A connected port must overwrite all four; any
        // other port must leave them alone, so a caller's variables keep what they held.
        uint32_t buttons = 0xDEAD;
        int32_t a = 7, b = 7, flag = 7;
        int connected = port == 0 || port == 1;
        EXPECT_EQ(host_pad_read(port, &buttons, &a, &b, &flag), connected);
        if (connected) {
            EXPECT_EQ(buttons, host_pad_words.current[port]);
            EXPECT_EQ(a | b | flag, 0);
        } else {
            EXPECT_EQ(buttons, 0xDEADu);
            EXPECT_EQ(a & b & flag, 7) << "outputs unwritten";
        }
    }
}

TEST_F(HostPads, PadWordsTravelWithStatesInTheirOrder) {
    // The six words carry 1 to 6 in member order, so a swapped pair in the saved bytes shows at
    // once. Six words of 4 bytes make the 24.
    host_pad_words = {{1, 2}, {3, 4}, {5, 6}};
    std::vector<uint8_t> state = save_part(input_pads_state_io);
    ASSERT_EQ(state.size(), 24u);
    uint32_t words[6];
    memcpy(words, state.data(), sizeof words);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(words[i], uint32_t(i + 1));
    host_pad_words = HostPadWords{};
    ASSERT_EQ(load_part(input_pads_state_io, state), 1);
    EXPECT_EQ(host_pad_words.previous[1], 6u);
    // With 20 bytes the sixth word is missing, and the stream must report the failure.
    EXPECT_EQ(load_part(input_pads_state_io, std::vector<uint8_t>(state.begin(), state.begin() + 20)), 0);
}

// ---------------------------------------------------------------- pending callbacks

TEST(HostPending, ThePartIsAFixedBlockOfZeros) {
    // Runs whatever an earlier test may have left pending, so the part starts out empty.
    host_run_pending_callback();
    std::vector<uint8_t> state = save_part(host_state_pending_callbacks);
    EXPECT_EQ(state, std::vector<uint8_t>(2444, 0));
    std::vector<uint8_t> stored(2444 + 4, 0xAB); // what another build might have queued, then a word
    // The buffer is set up by hand because load_part does not give back the read position. Reading
    // must stop at 2444 and leave the last 4 bytes, which would belong to the next part of a
    // state.
    StateBuffer buffer = {stored.data(), stored.size(), stored.size(), 0};
    StateStream stream = state_stream_for_buffer(&buffer, 0);
    host_state_pending_callbacks(&stream);
    EXPECT_EQ(stream.ok, 1);
    EXPECT_EQ(buffer.read_position, 2444u);
    EXPECT_EQ(save_part(host_state_pending_callbacks), std::vector<uint8_t>(2444, 0))
        << "nothing is left pending";
    // One byte short of the block is a failure, although the content is not used.
    EXPECT_EQ(load_part(host_state_pending_callbacks, std::vector<uint8_t>(2443, 0)), 0);
}

// ---------------------------------------------------------------- start-up wiring

// Hands the capture one strip of three vertices.
void capture_strip(uint32_t list_type) {
    // Zeroed vertices and state are enough, since the test looks only at how many strips, records
    // and vertices the capture counts.
    const CaptureVertex vertices[3] = {};
    const StripState state = {};
    paint_capture_strip(list_type, &state, vertices, 3, 0);
}

TEST(HostStartUp, PrepareNeedsTheGamesFilesThenOpensTheLogAndTheFrameLists) {
    TempFolder empty, game;
    write_file(game / "1ST_READ.BIN", patterned(10));
    // The log goes to the logs folder, which stays for the rest of the process as the open
    // log does; the working folder moves there too, so that a log path relative to it stays
    // where it was opened.
    static TempFolder* logs = new TempFolder;
    snprintf(port_settings.logs_folder, sizeof port_settings.logs_folder, "%s", logs->c_str());
    SetCurrentDirectoryA(logs->c_str());

    // A translucent strip waits in the capture until a frame list's swap empties it.
    capture_strip(LIST_TRANSLUCENT);
    // The count is kept as found, as it may include strips captured before this test.
    const uint32_t held = paint_capture_counts().strips;
    EXPECT_EQ(host_prepare_game(empty.c_str()), 0);
    EXPECT_EQ(paint_capture_counts().strips, held) << "nothing more after missing game files";
    // Ten patterned bytes are enough as the game's file: the start-up looks for its presence here,
    // not for its content.
    EXPECT_EQ(host_prepare_game(game.c_str()), 1);
    EXPECT_EQ(paint_capture_counts().strips, 0u) << "the frame lists' first swap";
    capture_strip(LIST_OPAQUE);
    EXPECT_EQ(paint_capture_counts().frame_records, 1u) << "an opaque strip goes into the frame list";
    EXPECT_EQ(paint_capture_counts().frame_vertices, 3u);
    EXPECT_NE(gmem_base(), nullptr);
    EXPECT_NE(std::string(log_file_path()).find("port.log"), std::string::npos);
    uint32_t handle = host_file_open("1ST_READ.BIN");
    EXPECT_NE(handle, 0u) << "the disc is served from the game folder";
    // The handle is closed before the test ends, since an open file could keep the temporary
    // folder from being removed.
    host_file_close(handle);
    // Drops the opaque strip again, so later tests of the capture start from nothing.
    paint_capture_reset_for_tests();
}

} // namespace
