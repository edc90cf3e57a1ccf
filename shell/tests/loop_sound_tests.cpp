// The frame loop's calls of the sound module, seen in the real module's state: which passes
// end the game's sounds (and spare the kept ones), when the game's sounds are frozen, and how
// long sounds started over the REPLAYS page are kept.
#include "shell/tests/loop_fixture.h"
#include "replays/page/replay_page.h"

#include "shell/loop_internal.h"
#include "shell/tests/loop_replay_files.h"
#include "base/tests/test_files.h"
#include "sound/snd_internal.h"
#include "game/training/tests/training_scene.h"

namespace {

class LoopSoundTest : public LoopTest {
  protected:
    void SetUp() override {
        LoopTest::SetUp();
        snd_set_game_frozen(0);
        snd_set_keep_new_sounds(0);
    }
    void TearDown() override {
        snd_set_game_frozen(0);
        snd_set_keep_new_sounds(0);
        LoopTest::TearDown();
    }
};

// Two voices and two sequence slots that play for the test, one of each kept: planted under
// the sound lock, which stays taken until they go, so the output thread never mixes them (the
// main thread's own calls take the lock again freely).
struct PlantedSounds {
    PlantedSounds() {
        snd_lock();
        clear();
        SoundModule& m = snd_module;
        for (int i = 0; i < 2; i++) {
            m.voices[i].active = 1;
            m.voices[i].keep = i;
            m.sequences[i].active = 1;
            m.sequences[i].keep = i;
        }
    }
    ~PlantedSounds() {
        clear();
        snd_unlock();
    }
    static void clear(void) {
        memset(snd_module.voices, 0, 2 * sizeof(SoundVoice));
        memset(snd_module.sequences, 0, 2 * sizeof(SoundSequence));
    }
    // Slot 0 is the game's sound, slot 1 the kept one.
    static bool voice_plays(int slot) { return snd_module.voices[slot].active != 0; }
    static bool sequence_plays(int slot) { return snd_module.sequences[slot].active != 0; }
};

// A replay the recorder made of a match left after its first round (undecided).
std::string g_one_round;

// Records that replay, then puts the game's mode back as start_game left it.
void record_one_round(LoopReplayDisc& disc) {
    const GameState before = *game_state();
    g_one_round = loop_record_replay(disc, 6, true);
    ASSERT_FALSE(g_one_round.empty());
    memcpy(game_state()->mode, before.mode, sizeof before.mode);
    game_state()->play_mode = before.play_mode;
    game_state()->players_in = before.players_in;
    app_loop_pass();
}

// Watches that replay until it holds at its end.
void watch_a_replay_to_its_end(void) {
    replay_watch.watching = 1;
    replay_watch.playback = 1;
    ASSERT_EQ(replay_read_body(g_one_round.c_str(), &replay_watch.head), 1);
    for (uint32_t i = 0; i < replay_watch.head.frames + 3; i++)
        app_loop_pass();
    ASSERT_TRUE(replay_watch.end_frame != 0 && replay_watch.paused) << "held at its end";
}

// Opens the menu over the running game, slot 5 selected.
void open_menu_over_running_game(void) {
    test_menu_open(1);
    menu_state.state_slot = 5;
    app_loop_pass();
}

void close_menu(void) {
    test_menu_close();
    app_loop_pass();
}

TEST_F(LoopSoundTest, PassesThatStartAfreshEndTheGameSoundsButNotTheKeptOnes) {
    struct Case {
        const char* what;
        void (*arrange)(void);
        void (*act)(void);
        bool game_sound_ends, kept_sound_ends;
        bool kept_sequence_ends = kept_sound_ends;
    };
    // In order on one game, each case from where the one before left it; the sounds are
    // planted after the arrangement, then the act's passes run.
    const Case cases[] = {
        {"an ordinary pass", [] {}, [] { app_loop_pass(); }, false, false},
        {"a load from a slot that holds no state", open_menu_over_running_game,
         [] {
             test_menu_answer(MENU_RESULT_LOAD_STATE);
             app_loop_pass();
             EXPECT_STREQ(hud_corner.banner, "no state to load");
         },
         false, false},
        {"a state loaded (its sounds start afresh, kept ones too)",
         [] {
             test_menu_answer(MENU_RESULT_SAVE_STATE);
             app_loop_pass();
             EXPECT_STREQ(hud_corner.banner, "slot 5 saved");
         },
         [] {
             test_menu_answer(MENU_RESULT_LOAD_STATE);
             app_loop_pass();
             EXPECT_STREQ(hud_corner.banner, "slot 5 loaded");
         },
         true, true},
        {"the soft reset", [] {},
         [] {
             test_menu_answer(MENU_RESULT_TO_TITLE);
             app_loop_pass();
             EXPECT_EQ(game_state()->mode[0], 1) << "the soft reset: the attract task again";
         },
         // The game's own soft reset stops all its sounds: the module's release ends every
         // sequence, kept ones too, and lets kept voices play on.
         true, false, true},
        {"to the online lobby", [] {},
         [] {
             test_menu_answer(MENU_RESULT_MAIN_MENU);
             app_loop_pass();
         },
         true, false},
        {"frames run unseen and go on running unseen",
         [] {
             close_menu();
             netset_double.runs_unseen = 1;
             app_loop_pass();
         },
         [] { app_loop_pass(); }, false, false},
        {"frames stop running unseen", [] {},
         [] {
             netset_double.runs_unseen = 0;
             app_loop_pass();
         },
         true, false},
        {"a watched replay held at its end stays held", [] { watch_a_replay_to_its_end(); },
         [] { app_loop_pass(); }, false, false},
        {"the held replay's leave begins", [] {},
         [] {
             replay_watch.leaving = 1;
             app_loop_pass();
         },
         true, false},
    };
    test_files::remove_tree(std::string(port_settings.saves_folder) + "\\states");
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    record_one_round(disc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        loop_calls().clear();
        PlantedSounds sounds;
        c.act();
        EXPECT_EQ(PlantedSounds::voice_plays(0), !c.game_sound_ends);
        EXPECT_EQ(PlantedSounds::sequence_plays(0), !c.game_sound_ends);
        EXPECT_EQ(PlantedSounds::voice_plays(1), !c.kept_sound_ends);
        EXPECT_EQ(PlantedSounds::sequence_plays(1), !c.kept_sequence_ends);
    }
}

// Presses the training shortcut with medium kick in player 1's word, as the port buttons'
// step of a training pass sees it.
void press_freeze_shortcut(void) {
    GameState kept;
    memcpy(&kept, game_state(), sizeof kept);
    training_scene(TRAINING_SCENE_FIGHT);
    LoopPass p = {};
    p.in_front = 1;
    app_step_port_buttons(p); // released first
    p.words[0] = PORT_SHORTCUT | PORT_MK;
    app_step_port_buttons(p);
    memcpy(game_state(), &kept, sizeof kept);
}

TEST_F(LoopSoundTest, GameSoundsFreezeWithTheFightUnseenRunsAndAHeldReplay) {
    struct Step {
        const char* what;
        void (*act)(void);
        int frozen; // the module's game-frozen flag after the step
    };
    const Step steps[] = {
        {"an ordinary pass", [] { app_loop_pass(); }, 0},
        {"the freeze shortcut", press_freeze_shortcut, 1},
        {"passes of the frozen fight",
         [] {
             for (int i = 0; i < 3; i++)
                 app_loop_pass();
         },
         1},
        {"the freeze shortcut again", press_freeze_shortcut, 0},
        {"frozen again", press_freeze_shortcut, 1},
        {"the menu opens over the frozen fight (the freeze ends)",
         [] {
             test_menu_open();
             app_loop_pass();
             EXPECT_EQ(app_loop.fight_frozen, 0);
         },
         0},
        {"the menu closes",
         [] {
             test_menu_close();
             app_loop_pass();
         },
         0},
        {"frames run unseen for the set",
         [] {
             netset_double.runs_unseen = 1;
             app_loop_pass();
         },
         1},
        {"they run seen again",
         [] {
             netset_double.runs_unseen = 0;
             app_loop_pass();
         },
         0},
        {"a watched replay held at its end", [] { watch_a_replay_to_its_end(); }, 1},
        {"its leave begins",
         [] {
             replay_watch.leaving = 1;
             app_loop_pass();
         },
         0},
    };
    LoopReplayDisc disc;
    start_game(2, 3, 1);
    record_one_round(disc);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(snd_controls.game_frozen, s.frozen);
    }
    EXPECT_EQ(test_count(log(), "the fight frozen"), 2);
    EXPECT_EQ(test_count(log(), "the fight goes on"), 1);
}

TEST_F(LoopSoundTest, SoundsStartedOverTheReplaysPageAreKeptUntilThePlaybackIsSeen) {
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    record_one_round(disc);
    static std::string chosen;
    chosen = g_one_round;
    snprintf(replay_page.chosen, sizeof replay_page.chosen, "%s", chosen.c_str());
    close_panels(); // the panels closing
    struct Step {
        const char* what;
        void (*act)(void);
        int keep; // the module's keep-new-sounds flag after the step
    };
    const Step steps[] = {
        {"the replay chosen: the panels closing", [] { app_loop_pass(); }, 1},
        {"the panels closed: watching, its playback not begun",
         [] {
             memset(scene_fade(), 0, sizeof(ScreenFade));
             app_loop_pass();
             EXPECT_EQ(replay_watch.watching, 1);
         },
         1},
        {"the playback begins, its frames run unseen up to a seek's target",
         [] {
             replay_watch.seek_target = 3;
             game_state()->mode[0] = 3;
             app_loop_pass();
             EXPECT_EQ(replay_watch.playback, 1);
             EXPECT_EQ(replay_watch.running_unseen, 1);
         },
         1},
        {"its frames run unseen", [] { app_loop_pass(); }, 1},
        {"the seek's target is reached",
         [] {
             app_loop_pass();
             EXPECT_EQ(replay_watch.running_unseen, 0);
         },
         1},
        {"the playback seen", [] { app_loop_pass(); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(snd_module.keep_new, s.keep);
    }
}

} // namespace
