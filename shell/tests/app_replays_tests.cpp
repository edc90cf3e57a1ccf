// The REPLAYS page as a player meets it, under Xvfb: replays the program's recorder wrote put in
// the replays folder of the start-up tests' host, the page opened as the game's menu asks for it,
// its tabs, a card with its result shown and the delete card, in English and Japanese, each read
// back from the window and kept as a PNG beside the tests.
#include "shell/tests/loop_fixture.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "game/testkit/kit_fighter.h"
#include "shell/tests/loop_replay_files.h"
#include "base/tests/test_files.h"
#include "shell/tests/test_png.h"

namespace {

struct PageShot {
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    int open = -1, tab = -1, count = -1, card = -1, deleting = -1, fade = -1;
    bool read(const std::string& folder, const char* name) {
        int channels = 0;
        if (!test_png::read(folder + "\\" + name + ".png", &rgb, &width, &height, &channels) || channels != 3)
            return false;
        FILE* f = fopen((folder + "\\" + name + ".txt").c_str(), "r");
        if (!f) return false;
        char line[200];
        while (fgets(line, sizeof line, f))
            sscanf(line, "replays open %d tab %d count %d card %d delete %d fade %d", &open, &tab, &count,
                   &card, &deleting, &fade);
        fclose(f);
        return true;
    }
    // Gold pixels (the page's 0xFFD200 titles) in a box of design units of the 1440 x 1080 page
    // fitted to the window's height.
    int gold(double x0, double y0, double x1, double y1) const {
        const double scale = height / 1080.0, left = (width - 1440 * scale) / 2;
        int n = 0;
        for (int y = int(y0 * scale); y < int(y1 * scale) && y < int(height); ++y)
            for (int x = int(left + x0 * scale); x < int(left + x1 * scale) && x < int(width); ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + size_t(x < 0 ? 0 : x)) * 3];
                n += p[0] > 180 && p[1] > 140 && p[2] < 100;
            }
        return n;
    }
};

// The start-up tests' host copied into folder as VEXA+.exe, with the built fonts pack beside it.
bool place_host(const std::string& folder) {
    if (!CopyFileA((test_files::program_folder() + "\\app_host.exe").c_str(),
                   (folder + "\\VEXA+.exe").c_str(), FALSE))
        return false;
    CreateDirectoryA((folder + "\\data").c_str(), nullptr);
    CreateDirectoryA((folder + "\\data\\ASSETS").c_str(), nullptr);
    std::string pack =
        test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\data\\ASSETS\\fonts.pak";
    for (char& c : pack)
        if (c == '/') c = '\\';
    return CopyFileA(pack.c_str(), (folder + "\\data\\ASSETS\\fonts.pak").c_str(), FALSE) != 0;
}

class AppReplays : public LoopTest {};

TEST_F(AppReplays, ThePageItsTabsACardAndTheDeleteCardInEnglishAndJapanese) {
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    std::vector<std::string> written;
    for (uint16_t seed : {5, 6, 7}) {
        written.push_back(loop_record_replay(disc, seed, false));
        ASSERT_FALSE(written.back().empty());
    }
    for (const char* language : {"english", "japanese"}) {
        SCOPED_TRACE(language);
        test_files::TempFolder host("replays");
        const std::string program = host.path + "\\VEXA+.exe";
        ASSERT_TRUE(place_host(host.path));
        const std::string replays = host.path + "\\data\\PORT_SAVES\\replays";
        CreateDirectoryA((host.path + "\\data\\PORT_SAVES").c_str(), nullptr);
        CreateDirectoryA(replays.c_str(), nullptr);
        CreateDirectoryA((replays + "\\saved").c_str(), nullptr);
        std::vector<std::string> names;
        for (const std::string& path : written) {
            names.push_back(path.substr(path.rfind('\\') + 1));
            ASSERT_TRUE(CopyFileA(path.c_str(), (replays + "\\" + names.back()).c_str(), FALSE));
        }
        ASSERT_TRUE(CopyFileA(written[0].c_str(), (replays + "\\saved\\" + names[0]).c_str(), FALSE));
        test_files::write(host.path + "\\vexa.ini", std::string("[game]\nversion = ") + language + "\n");
        test_files::write(host.path + "\\app_host.txt",
                          "replays_page = 60\n"
                          "shot = 140 replays_recent\n"
                          "key = 150 69\n" // E: the Saved tab
                          "shot = 200 replays_saved\n"
                          "key = 210 81\n" // Q: back to Recent
                          "key = 225 13\n" // Enter: the card
                          "key = 240 40\n" // down: the result's button
                          "key = 255 13\n" // Enter: shown
                          "shot = 300 replays_card\n"
                          "key = 310 8\n"  // Backspace: the card closed
                          "key = 325 32\n" // Space: the delete card
                          "shot = 370 replays_delete\n"
                          "close_at = 390\n");
        const std::string game = host.path + "\\disc";
        test_files::make_game_folder(game);
        EXPECT_EQ(test_files::run(program, "\"" + game + "\"", host.path), 0);
        const std::string log = test_files::read(host.path + "\\logs\\port.log");
        EXPECT_NE(log.find("replays page: 3 recent replays"), std::string::npos) << log;
        PageShot recent, saved, card, deleting;
        ASSERT_TRUE(recent.read(host.path, "replays_recent")) << log;
        ASSERT_TRUE(saved.read(host.path, "replays_saved"));
        ASSERT_TRUE(card.read(host.path, "replays_card"));
        ASSERT_TRUE(deleting.read(host.path, "replays_delete"));
        EXPECT_EQ(recent.open, 1);
        EXPECT_EQ(recent.tab, 0);
        EXPECT_EQ(recent.count, 3);
        EXPECT_EQ(saved.tab, 1);
        EXPECT_EQ(saved.count, 1);
        EXPECT_EQ(card.tab, 0);
        // On a miss, the log's end tells where the keys went (the frames' lines around them).
        const std::string tail = log.size() > 6000 ? log.substr(log.size() - 6000) : log;
        EXPECT_EQ(card.card, LOBBY_CARD_INVITATION) << tail;
        EXPECT_EQ(deleting.card, LOBBY_CARD_NONE) << tail;
        EXPECT_EQ(deleting.deleting, 1) << tail;
        EXPECT_NE(test_files::read(replays + "\\shown.txt").find(names[2]), std::string::npos)
            << "the newest shown";
        EXPECT_GT(recent.gold(30, 20, 320, 90), 30) << "the page's gold title";
        EXPECT_GT(deleting.gold(470, 440, 970, 500), 30) << "the delete card's gold title";
        for (const char* name : {"replays_recent", "replays_saved", "replays_card", "replays_delete"})
            CopyFileA((host.path + "\\" + name + ".png").c_str(),
                      (std::string(name) + "_" + language + ".png").c_str(), FALSE);
    }
}

// A replay the recorder wrote, watched in the start-up host on the replays' scripted match game:
// the bar shown, paused, a jump of 300 frames back, read back with its bar and kept as a PNG.
// Recorded on the very game folder the host watches it with, every check it passes is the same
// and the bar shows no banner. Recorded where a fighter's file of the game folder held other
// bytes (nothing in the replay's head or set-up tells the game folder), the first check, at the
// first round's end, tells it apart: the log says the check differs and the bar shows "PLAYBACK DIFFERS
// FROM THE RECORDING FROM ROUND 1".
TEST_F(AppReplays, AWatchedReplayWithItsBarPausedAfterASeek) {
    test_files::TempFolder same("watch"), other("watch");
    const std::string game = same.path + "\\disc";
    std::string recorded[2];
    {
        LoopReplayDisc disc(game);
        start_game(2, 0, 1);
        // The match where side 1's fighter's animation file holds longer frames of its first
        // animations.
        recorded[1] = loop_record_replay(disc, 5, false, [](KitDisc& d) {
            MatchSetupRecord setup;
            scripted_setup(&setup, 5);
            KitFighter f = kit_fighter_standard(setup.sides[0].team[0]);
            for (KitAnimation& a : f.banks[0])
                for (KitFrame& frame : a.frames)
                    frame.duration = 7;
            kit_put_fighter(d, f);
        });
        ASSERT_FALSE(recorded[1].empty());
        // Then on the folder as the host has it (the fighters' files put back).
        recorded[0] = loop_record_replay(disc, 5, false);
        ASSERT_FALSE(recorded[0].empty());
    }
    struct Case {
        const test_files::TempFolder* host;
        int recording;
        const char* name;
    } cases[] = {
        {&same, 0, "the recording's own game folder"},
        {&other, 1, "a game folder whose file differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& folder = c.host->path;
        const std::string program = folder + "\\VEXA+.exe";
        const bool differs = c.recording == 1;
        ASSERT_TRUE(place_host(folder));
        ASSERT_TRUE(CopyFileA(recorded[c.recording].c_str(), (folder + "\\watch.vexareplay").c_str(), FALSE));
        CreateDirectoryA((folder + "\\disc").c_str(), nullptr);
        CreateDirectoryA((folder + "\\disc\\KSTR").c_str(), nullptr);
        test_files::write(folder + "\\disc\\KSTR\\SOURCE.TXT", "made by the tests\r\n");
        test_files::write(folder + "\\vexa.ini", "[game]\nversion = english\n");
        test_files::write(folder + "\\app_host.txt",
                          "watch = 40 watch.vexareplay\n"
                          "key = 300 70\n" // F: the overlays and the bar
                          "key = 400 13\n" // Enter: paused
                          "key = 420 82\n" // R held ...
                          "key = 421 81\n" // ... with Q: 300 frames back
                          "shot = 600 replay_bar\n"
                          "close_at = 620\n");
        EXPECT_EQ(test_files::run(program, "\"" + folder + "\\disc\"", folder), 0);
        const std::string log = test_files::read(folder + "\\logs\\port.log");
        EXPECT_NE(log.find("replays: watching "), std::string::npos) << log;
        EXPECT_NE(log.find("replays: at frame "), std::string::npos) << "the seek landed";
        // The first round's end is the replay's first check; a check after it is passed over by
        // the jump back or never reached.
        EXPECT_NE(log.find(differs ? "(a round decided, round 1): DIFFERS"
                                   : "(a round decided, round 1): the same"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find(differs ? "): the same" : "DIFFERS"), std::string::npos) << log;
        FILE* f = fopen((folder + "\\replay_bar.txt").c_str(), "r");
        ASSERT_NE(f, nullptr) << log;
        int watching = 0, playback = 0, paused = 0, overlays = 0, differing = -1;
        unsigned frame = 0, seek = 1;
        double px = 0, py = 0, pw = 0, ph = 0;
        std::vector<std::string> bar_texts; // the bar's texts as it drew them
        char line[200];
        while (fgets(line, sizeof line, f)) {
            sscanf(line, "viewer watching %d playback %d paused %d frame %u seek %u overlays %d differing %d",
                   &watching, &playback, &paused, &frame, &seek, &overlays, &differing);
            sscanf(line, "game picture %lf %lf %lf %lf", &px, &py, &pw, &ph);
            const std::string text = line;
            if (text.rfind("bar text ", 0) == 0) bar_texts.push_back(text.substr(9, text.find('\n') - 9));
        }
        fclose(f);
        EXPECT_EQ(watching, 1);
        EXPECT_EQ(playback, 1);
        EXPECT_EQ(paused, 1);
        EXPECT_EQ(overlays, 1);
        EXPECT_EQ(seek, 0u);
        EXPECT_GT(frame, 0u);
        EXPECT_EQ(differing, differs ? 1 : 0) << "the first round that differed";
        PageShot shot;
        ASSERT_TRUE(shot.read(folder, "replay_bar"));
        // Gold pixels in a band of design units of the 1280 x 960 bar fitted to the game picture.
        const double s = ph / 960, left = px + (pw - 1280 * s) / 2;
        const auto gold = [&](double x0, double y0, double x1, double y1) {
            int n = 0;
            for (int y = int(py + y0 * s); y < int(py + y1 * s) && y < int(shot.height); ++y)
                for (int x = int(left + x0 * s); x < int(left + x1 * s) && x < int(shot.width); ++x) {
                    const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + size_t(x)) * 3];
                    n += p[0] > 200 && p[1] > 150 && p[2] < 80;
                }
            return n;
        };
        // The bar's gold line along its top (design y 764), and the banner's letters 40 above it.
        EXPECT_GT(gold(200, 762, 1080, 769), 100)
            << "the bar's gold line; the game picture " << px << " " << py << " " << pw << " " << ph;
        if (differs) {
            EXPECT_GT(gold(200, 712, 1080, 736), 40) << "the banner's letters";
        } else {
            EXPECT_EQ(gold(200, 712, 1080, 736), 0) << "no banner";
        }
        // The banner by its words, among the bar's texts (its times and round marks besides).
        std::string texts;
        int banners = 0;
        for (const std::string& t : bar_texts) {
            texts += " \"" + t + "\"";
            banners += t.find("DIFFERS") != std::string::npos;
        }
        EXPECT_GE(bar_texts.size(), 2u) << "the bar's times:" << texts;
        EXPECT_EQ(banners, differs ? 1 : 0) << texts;
        if (differs) {
            EXPECT_EQ(bar_texts.empty() ? std::string() : bar_texts[0],
                      "PLAYBACK DIFFERS FROM THE RECORDING FROM ROUND 1")
                << texts;
        }
        CopyFileA((folder + "\\replay_bar.png").c_str(),
                  differs ? "replay_bar_differing_after_a_seek.png" : "replay_bar_paused_after_a_seek.png",
                  FALSE);
    }
}

} // namespace
