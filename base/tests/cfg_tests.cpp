// The settings' helpers that read no file: the program folder's paths, the picture height of the
// chosen monitor and each player's default bindings.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "base/cfg.h"
#include "base/monitors.h"

namespace {

TEST(CfgPaths, ExePathJoinsOnlyRelativePaths) {
    strcpy(port_settings.program_folder, "C:\\games\\vexa");
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"data\\ORIG_GAME", "C:\\games\\vexa\\data\\ORIG_GAME"},
        {"a", "C:\\games\\vexa\\a"},
        {"D:\\game", "D:\\game"},
        {"D:game", "D:game"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"/mnt/game", "/mnt/game"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(cfg_exe_path(c.path), c.expected) << c.path;

    // Four results stay valid at once; the fifth takes the first one's buffer.
    const char* results[4];
    for (int i = 0; i < 4; i++)
        results[i] = cfg_exe_path(std::to_string(i).c_str());
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::string(results[i]), "C:\\games\\vexa\\" + std::to_string(i));
    const char* fifth = cfg_exe_path("x");
    EXPECT_EQ(fifth, results[0]);

    // Bounded to the buffer.
    std::string long_path(700, 'p');
    EXPECT_EQ(strlen(cfg_exe_path(long_path.c_str())), 499u);
}

TEST(CfgPictureHeight, FollowsTheChosenMonitorsHeight) {
    const MenuMonitorRect monitors[] = {
        {0, 0, 1920, 1080},
        {1920, 0, 3200, 720},
        {-1280, 0, 0, 719},
        {0, 1080, 640, 1080},
    };
    struct Case {
        int count;
        int32_t monitor;
        int32_t expected;
    };
    const Case cases[] = {
        {4, 1, 1920}, {4, 2, 1440}, {4, 3, 960},   {4, 4, 1440}, // a height of 0
        {4, 0, 1920}, {4, 5, 1920}, {4, -1, 1920}, {2, 3, 1920}, // out of range: the first
        {0, 1, 1440},                                            // no monitor
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfg_picture_height_of(monitors, c.count, c.monitor), c.expected)
            << "count " << c.count << " monitor " << c.monitor;
    const MenuMonitorRect tall[] = {{0, 0, 800, 961}, {0, 0, 800, 960}};
    EXPECT_EQ(cfg_picture_height_of(tall, 2, 1), 1920);
    EXPECT_EQ(cfg_picture_height_of(tall, 2, 2), 1440);
}

TEST(CfgDefaults, PlayerDefaultsTakeTheirKeysFromTheOtherPlayer) {
    PortSettings& s = port_settings;
    cfg_default_bindings(0);
    cfg_default_bindings(1);
    s.keys[0][CFG_UP] = 'E';   // one of player 2's defaults
    s.keys[0][CFG_DOWN] = 'Q'; // not one of them
    strcpy(s.device[1], "pad");
    strcpy(s.device[0], "other pad");
    s.keys[1][CFG_UP] = 0;
    s.pads[1][CFG_UP] = PAD_A;
    cfg_default_bindings(1);
    EXPECT_EQ(s.keys[0][CFG_UP], 0);
    EXPECT_EQ(s.keys[0][CFG_DOWN], 'Q');
    EXPECT_EQ(s.keys[1][CFG_UP], 39);
    EXPECT_EQ(s.pads[1][CFG_UP], 0);
    EXPECT_STREQ(s.device[1], "");
    EXPECT_STREQ(s.device[0], "other pad");

    s.keys[0][CFG_HK] = 'Z';
    s.pads[0][CFG_HK] = PAD_Y;
    cfg_default_bindings(0);
    EXPECT_EQ(s.keys[0][CFG_HK], 0);
    EXPECT_EQ(s.pads[0][CFG_HK], PAD_RT);
    EXPECT_EQ(s.keys[1][CFG_UP], 39);
}

} // namespace
