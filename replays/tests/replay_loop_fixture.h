#pragma once
// The replays' tests that run the frame loop's passes: the loop's own test fixture, the game's
// flow fighting the scripted match (its stand-ins), and both players' pad words given through
// keys the players are bound to (so that the words reach the game the way the controls hand
// them over).
#include "shell/tests/loop_fixture.h"
#include "replays/page/replay_page.h"

#include <string>
#include <vector>

#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "game/testkit/kit.h"
#include "replays/replay.h"
#include "replays/replay_test_seams.h"
#include "replays/tests/replay_test_support.h"
#include "base/tests/test_files.h"
#include "replays/tests/scripted_match.h"
#include "runtime/match.h"
#include "shell/app.h"
#include "base/run_words.h"
#include "sound/snd_glue.h"

class ReplayLoop : public LoopTest {
  protected:
    // The bits a test's words may hold, each an action the players' keys are bound to.
    static constexpr int ACTIONS[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    static constexpr uint32_t BITS[8] = {0x10, 0x20, 0x40, 0x80, 0x400, 0x200, 0x4, 0x2};

    void before_setup(void) override {
        for (int player = 0; player < 2; ++player)
            for (int a = 0; a < CFG_ACTIONS; ++a) {
                port_settings.keys[player][a] = 0;
                port_settings.pads[player][a] = 0;
            }
        for (int i = 0; i < 8; ++i) {
            port_settings.keys[0][ACTIONS[i]] = 'G' + i;
            port_settings.keys[1][ACTIONS[i]] = '0' + i;
        }
        port_settings.chat_key = 0;
    }
    void SetUp() override {
        LoopTest::SetUp();
        disc.put_start_up_files();                     // the game's start-up frame finds its files
        game_set_match_entry_hook(app_on_match_entry); // as start-up sets it
        scripted_plan = scripted_default_plan();
        replay_recording_clear();
        replay_playback_clear();
        replay_time_checks_for_tests(0);
        language_english = 1;
    }
    void TearDown() override {
        hold(0, 0);
        replay_wait_writers();
        replay_recording_clear();
        replay_playback_clear();
        replay_clear_edition();
        replay_time_checks_for_tests(0);
        scripted_uninstall();
        scripted_plan = scripted_default_plan();
        game_set_match_entry_hook(app_on_match_entry);
        LoopTest::TearDown();
    }

    // Holds the keys of both players' words until changed.
    static void hold(uint32_t word1, uint32_t word2) {
        for (int i = 0; i < 8; ++i) {
            test_keys['G' + i] = (word1 & BITS[i]) != 0;
            test_keys['0' + i] = (word2 & BITS[i]) != 0;
        }
    }
    // A pass with the words held.
    static void pass_with(uint32_t word1, uint32_t word2) {
        hold(word1, word2);
        app_loop_pass();
    }
    // The game at its title, the scripted match's stand-ins installed.
    void to_title(void) {
        scripted_install(disc);
        if (!game_started()) start_game(3, 0, 0);
        memset(game_state()->mode, 0, 4);
        game_state()->mode[0] = 3;
        passes(1);
    }

    // Plays a match of the seed from the title, the words from scripted_word (a change every step
    // frames; 0 for words that never change) until the recording ends, at most max_passes; then
    // waits for its writer. Returns the new replay's path ("" when none was written); the passes
    // run in *ran.
    std::string record_match(uint16_t seed, int step, int max_passes = 4000, int* ran = nullptr,
                             void (*each_pass)(int pass) = nullptr) {
        to_title();
        char before[REPLAY_PATH_SIZE];
        replay_newest_written(before, sizeof before);
        scripted_enter(seed);
        int pass = 0;
        bool began = false;
        for (; pass < max_passes; ++pass) {
            const uint32_t frame = uint32_t(pass + 1);
            if (step > 0)
                pass_with(scripted_word(0, frame, seed, step), scripted_word(1, frame, seed, step));
            else
                pass_with(0, 0);
            if (each_pass) each_pass(pass);
            if (replay_recording()) began = true;
            if (began && !replay_recording()) break;
        }
        if (ran) *ran = pass + 1;
        hold(0, 0);
        replay_wait_writers();
        char path[REPLAY_PATH_SIZE];
        replay_newest_written(path, sizeof path);
        return strcmp(path, before) == 0 ? std::string() : std::string(path);
    }

    // Chooses a replay file on the REPLAYS page at the title and runs the loop's passes while the
    // game's panels close over the page (their transition runs in the game's frames): the next
    // pass begins watching and the playback. 1 when the panels closed.
    int choose(const std::string& path) {
        to_title();
        replay_watch = ReplayWatch{}; // the page's own reset when it was returned to
        replay_watch.language_before = -1;
        static std::string chosen;
        chosen = path;
        snprintf(replay_page.chosen, sizeof replay_page.chosen, "%s", chosen.c_str());
        passes(1);
        for (int i = 0; i < 300 && replay_watch.panels == 1 && panels_closing(); ++i)
            passes(1);
        return replay_watch.panels == 1 && !panels_closing();
    }
    static int panels_closing(void) {
        int kind = 0, steps = 0;
        return flow_panel_transition(&kind, &steps) && kind == FADE_PANELS_CLOSE && steps < 2;
    }
    // A replay file chosen as above, then the passes until its playback began (or was refused); 1
    // when it began.
    int watch(const std::string& path) {
        if (!choose(path)) return 0;
        for (int i = 0; i < 10 && replay_watch.playback == 0; ++i)
            passes(1);
        return replay_watch.playback == 1;
    }
    // Passes until the watched replay holds at its end (at most max); the passes run.
    int play_to_end(int max = 8000) {
        int n = 0;
        while (n < max && !(replay_watch.end_frame && replay_watch.paused)) {
            app_loop_pass();
            ++n;
        }
        return n;
    }

    static std::string body_of(const std::string& path, ReplayHead* head = nullptr) {
        ReplayHead h;
        char* body = nullptr;
        size_t n = 0;
        if (!replay_check_head(path.c_str(), head ? head : &h, &body, &n)) return "";
        std::string s(body, n);
        free(body);
        return s;
    }
    // The lines of a body's section.
    static std::vector<std::string> section(const std::string& body, const std::string& name) {
        std::vector<std::string> lines;
        size_t at = body.find(name + "\n");
        if (at == std::string::npos) return lines;
        for (at += name.size() + 1; at < body.size() && body[at] != '['; at = body.find('\n', at) + 1)
            lines.push_back(body.substr(at, body.find('\n', at) - at));
        return lines;
    }
    static std::string name_of(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

    KitDisc disc; // the game folder, made at the fixture's making

    // For record_match: the port's menu opened over the match, a menu sound played and an option
    // changed (the damage level's lowest bit) while it is open.
    static void menu_with_a_change(int pass) {
        if (pass == 30) {
            test_menu_open();
        } else if (pass == 31) {
            snd_send_message(0x00440091u);
            reinterpret_cast<Settings*>(gmem_settings())->damage_level ^= 1;
        } else if (pass == 33) {
            test_menu_close();
        }
    }
};
