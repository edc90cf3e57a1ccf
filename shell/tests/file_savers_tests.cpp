// Every file the program keeps goes through the durable write: for each saver (the settings,
// a game save, a save state, a quick save's dated copy, the Diamonds wallpaper) a refused .new
// file, a failing write, a failing flush and a failing move each leave the old file byte for
// byte and no .new file, and a success leaves exactly the new bytes.
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include "base/cfg.h"
#include "base/file.h"
#include "shell/host.h"
#include "shell/loop_internal.h"
#include "base/tests/file_fixture.h"
#include "shell/tests/host_fixtures.h"
#include "shell/tests/test_png.h"
#include "textures/wall.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

enum Saver { SETTINGS, GAME_SAVE, SAVE_STATE, DATED_COPY, DIAMONDS };

const SYSTEMTIME COPY_TIME = {2026, 12, 1, 7, 10, 11, 12, 0};

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// An earlier version's Diamonds.png (their first pattern, not centred) at path.
bool write_earlier_diamonds(const std::string& path) {
    std::vector<uint8_t> rgb(size_t(WALL_DIAMONDS_WIDTH) * WALL_DIAMONDS_HEIGHT * 3);
    for (int32_t y = 0; y < WALL_DIAMONDS_HEIGHT; ++y)
        for (int32_t x = 0; x < WALL_DIAMONDS_WIDTH; ++x) {
            uint8_t* pixel = &rgb[(size_t(y) * WALL_DIAMONDS_WIDTH + x) * 3];
            uint8_t bgr[3];
            wall_pattern_pixel(x, y, WALL_EARLIER_PATTERNS[0].cell, WALL_EARLIER_PATTERNS[0].line_width, 0,
                               bgr);
            pixel[0] = bgr[2];
            pixel[1] = bgr[1];
            pixel[2] = bgr[0];
        }
    return test_png::write(path, rgb.data(), WALL_DIAMONDS_WIDTH, WALL_DIAMONDS_HEIGHT, 3, 1) == 1;
}

// One saver in a program folder of the test's own: the file it keeps, what stands there
// before each case, one save, and the bytes a success must leave.
class Savers : public ::testing::TestWithParam<Saver> {
  protected:
    void SetUp() override {
        cfg_load_for((program / "VEXA+.exe").c_str());
        ASSERT_EQ(host_set_save_folder((program / "saves").c_str()), 1);
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        game_delete_fiber();
        game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
        CreateDirectoryA((program / "saves").c_str(), nullptr);
        CreateDirectoryA((program / "states").c_str(), nullptr);
        CreateDirectoryA((program / "Wallpapers").c_str(), nullptr);
        switch (GetParam()) {
        case SETTINGS:
            path = program / "vexa.ini";
            old = read_file(path); // as the first start wrote it
            port_settings.music = 3;
            expected = settings_file();
            break;
        case GAME_SAVE:
            path = program / "saves\\card.bin";
            old = bytes_of("an older card");
            expected = patterned(3000, 5);
            break;
        case SAVE_STATE:
            path = program / "states\\quick.state";
            old = bytes_of("an older state");
            ASSERT_EQ(state_save_file((program / "reference.state").c_str()), 1);
            expected = read_file(program / "reference.state");
            break;
        case DATED_COPY:
            path = program / "states\\2026-12-07 10.11.12.state";
            old = bytes_of("an older copy");
            expected = patterned(150000, 8);
            write_file(program / "states\\quick.state", expected);
            break;
        case DIAMONDS: {
            path = program / "Wallpapers\\Diamonds.png";
            ASSERT_TRUE(write_earlier_diamonds(path));
            old = read_file(path);
            // What this version writes, made in a folder of its own where there was none.
            TempFolder other;
            snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", other.c_str());
            wall_init();
            ASSERT_EQ(wall_wait_for_writer(120000), 1);
            expected = read_file(other / "Wallpapers\\Diamonds.png");
            snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s",
                     program.c_str());
            break;
        }
        }
        ASSERT_FALSE(expected.empty());
        ASSERT_NE(old, expected);
    }
    void TearDown() override {
        file_fail_for_tests(FILE_STEP_NONE, 0);
        EXPECT_EQ(wall_wait_for_writer(120000), 1);
        wall_reset_for_tests();
        port_settings.program_folder[0] = 0;
    }
    // The settings file cfg_save should write now: cfg_write's text with CR LF line ends.
    std::vector<uint8_t> settings_file() {
        const std::string raw = program / "raw.txt";
        FILE* f = fopen(raw.c_str(), "wb");
        if (!f) return {};
        cfg_write(f);
        fclose(f);
        std::vector<uint8_t> text = read_file(raw), file;
        DeleteFileA(raw.c_str());
        for (uint8_t c : text) {
            if (c == '\n') file.push_back('\r');
            file.push_back(c);
        }
        return file;
    }
    int save() {
        switch (GetParam()) {
        case SETTINGS:
            return cfg_save();
        case GAME_SAVE:
            return host_save_write("card.bin", expected.data(), uint32_t(expected.size()));
        case SAVE_STATE:
            return state_save_file(path.c_str());
        case DATED_COPY:
            return app_keep_dated_copy((program / "states\\quick.state").c_str(), COPY_TIME);
        case DIAMONDS: {
            LogReader log;
            wall_init();
            EXPECT_EQ(wall_wait_for_writer(120000), 1);
            return log.count("wallpaper: an earlier version's diamonds made again, Diamonds.png written");
        }
        }
        return -1;
    }
    TempFolder program;
    std::string path;
    std::vector<uint8_t> old, expected;
};

TEST_P(Savers, EveryFailingStepKeepsTheOldFileAndASuccessLeavesTheNewBytes) {
    struct Fault {
        const char* what;
        FileStep step;
        const char* reason;
    };
    const Fault faults[] = {
        {"a refused .new", FILE_STEP_CREATE, "its .new file could not be made"},
        {"a failing write", FILE_STEP_WRITE, "a write failed after 0 bytes"},
        {"a failing flush", FILE_STEP_FLUSH, "its bytes could not be flushed to the disc"},
        {"a failing move", FILE_STEP_MOVE, "the new file could not be moved into its place"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        write_file(path, old);
        LogReader log;
        file_fail_for_tests(f.step, 1);
        EXPECT_EQ(save(), 0);
        EXPECT_EQ(read_file(path), old) << "the old file byte for byte";
        EXPECT_FALSE(file_exists(path + ".new"));
        EXPECT_EQ(file_lines(log), 1) << log.since();
        EXPECT_TRUE(log.has(" not written: " + std::string(f.reason))) << log.since();
        file_fail_for_tests(FILE_STEP_NONE, 0);
    }
    write_file(path, old);
    LogReader log;
    EXPECT_EQ(save(), 1);
    EXPECT_EQ(read_file(path), expected) << "exactly the new bytes";
    EXPECT_FALSE(file_exists(path + ".new"));
    EXPECT_EQ(file_lines(log), 0) << log.since();
}

std::string saver_name(const ::testing::TestParamInfo<Saver>& info) {
    static const char* const NAMES[] = {"Settings", "GameSave", "SaveState", "DatedCopy", "Diamonds"};
    return NAMES[info.param];
}

INSTANTIATE_TEST_SUITE_P(EverySaver, Savers,
                         ::testing::Values(SETTINGS, GAME_SAVE, SAVE_STATE, DATED_COPY, DIAMONDS),
                         saver_name);

} // namespace
