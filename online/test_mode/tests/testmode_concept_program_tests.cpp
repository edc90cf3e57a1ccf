// VEXA+.exe under the session's display with the online test mode's concept switch: in place
// of its normal start it writes the 35 concept pictures of the online pages into the concept
// folder and ends by itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "base/tests/test_files.h"

namespace {

std::string built_program() {
    return test_files::built_path(VEXA_BIN_FROM_TESTS, "VEXA+.exe");
}

TEST(TestModeConceptProgram, TheConceptSwitchWritesTheThirtyFivePicturesInPlaceOfTheNormalStart) {
    constexpr int W = 640, H = 480;
    test_files::TempFolder folder("online-concept");
    ASSERT_TRUE(CopyFileA(built_program().c_str(), (folder / "VEXA+.exe").c_str(), FALSE)) << built_program();
    ASSERT_TRUE(test_files::write(folder / "vexa.ini", "[game]\nversion = english\n"));
    {
        KitDisc disc(folder / "disc");
        disc.put_start_up_files();
    }
    const std::string concept_folder = folder / "concept"; // made by the program
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT", concept_folder.c_str());
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT_WIDTH", std::to_string(W).c_str());
    SetEnvironmentVariableA("VEXA_ONLINE_TEST_CONCEPT_HEIGHT", std::to_string(H).c_str());
    // It ends by itself (within the minute test_files::run waits), the normal way.
    const long code = test_files::run(folder / "VEXA+.exe", "\"" + (folder / "disc") + "\"", folder.path);
    for (const char* name :
         {"VEXA_ONLINE_TEST_CONCEPT", "VEXA_ONLINE_TEST_CONCEPT_WIDTH", "VEXA_ONLINE_TEST_CONCEPT_HEIGHT"})
        SetEnvironmentVariableA(name, nullptr);
    EXPECT_EQ(code, 0) << "-1: the program did not start or did not end by itself";

    const std::string log = test_files::read(folder / "logs\\port.log");
    EXPECT_NE(log.find("online test: 35 of 35 concept pictures written"), std::string::npos) << log;
    EXPECT_NE(log.find("online test: the concept pictures drawn: the run ends"), std::string::npos);
    EXPECT_EQ(log.find("open AICADRV.BIN"), std::string::npos) << "the game was started";
    EXPECT_EQ(log.find("crash"), std::string::npos) << log;

    std::set<std::string> different;
    std::vector<std::string> pictures(36);
    int blank = 0;
    for (int n = 1; n <= 35; n++) {
        SCOPED_TRACE(n);
        const std::string name = "lobby_concept_" + std::to_string(n) + ".raw";
        const std::string bytes = test_files::read(concept_folder + "\\" + name);
        ASSERT_EQ(bytes.size(), size_t(W) * H * 4) << "width x height pixels of 4 bytes";
        // Opaque, and not blank: texts and shapes in many colours.
        size_t opaque = 0, lit = 0;
        std::set<uint32_t> colours;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + i; // blue, green, red, alpha
            opaque += p[3] == 255;
            lit += p[0] > 60 || p[1] > 60 || p[2] > 60;
            uint32_t word;
            memcpy(&word, p, 4);
            if (colours.size() < 1000) colours.insert(word);
        }
        EXPECT_EQ(opaque, size_t(W) * H);
        if (lit < size_t(W) * H / 500 || colours.size() < 64) blank++;
        different.insert(bytes);
        pictures[size_t(n)] = bytes;
        // Kept beside the tests for a look (ImageMagick: convert -size 640x480 -depth 8 bgra:<file> <png>).
        test_files::write(name, bytes);
    }
    EXPECT_EQ(blank, 0);
    // At probes (design units of the 4:3 page, 1080 high): the page under a card is dimmed, and
    // the set-starting screen's gold disc stands in the middle (above its letters).
    const auto brightness = [&](int n, double x0, double y0, double x1, double y1) {
        double sum = 0;
        size_t count = 0;
        const std::string& p = pictures[size_t(n)];
        for (int y = int(y0 * H / 1080); y < int(y1 * H / 1080); y++)
            for (int x = int(x0 * H / 1080); x < int(x1 * H / 1080); x++, count++) {
                const uint8_t* px =
                    reinterpret_cast<const uint8_t*>(p.data()) + (size_t(y) * W + size_t(x)) * 4;
                sum += px[0] + px[1] + px[2];
            }
        return count ? sum / double(count) : -1;
    };
    ASSERT_EQ(pictures[1].size(), size_t(W) * H * 4);
    ASSERT_EQ(pictures[11].size(), size_t(W) * H * 4);
    ASSERT_EQ(pictures[31].size(), size_t(W) * H * 4);
    EXPECT_LT(brightness(11, 80, 200, 300, 1000), 0.7 * brightness(1, 80, 200, 300, 1000))
        << "the rooms list dimmed under the invitation card";
    const uint8_t* disc =
        reinterpret_cast<const uint8_t*>(pictures[31].data()) + (size_t(454 * H / 1080) * W + W / 2) * 4;
    EXPECT_TRUE(disc[2] > 200 && disc[1] > 150 && disc[0] < 150)
        << "the VS disc's gold: " << int(disc[2]) << " " << int(disc[1]) << " " << int(disc[0]);
    EXPECT_EQ(different.size(), 35u) << "every picture shows another state";
}

} // namespace
