#pragma once
// Replay files for the frame loop's tests, made by the program's own recorder: a short match of
// the replays' scripted game (replays/tests/scripted_match.h) played through the loop's passes
// from the game's title, nothing pressed. The game is at its title again afterwards.
#include <string.h>
#include <string>

#include "game/testkit/kit.h"
#include "replays/replay.h"
#include "replays/tests/scripted_match.h"
#include "runtime/game.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "shell/app.h"
#include "shell/loop.h"

// A game folder with the start-up files, made before the game starts (start_game) in a test that
// records a replay: the recorded match's scenes find the start-up pictures (without them each
// scene's reset logs a line for every one of thousands of pictures, and the log fills).
struct LoopReplayDisc {
    KitDisc disc;
    LoopReplayDisc() { disc.put_start_up_files(); }
    explicit LoopReplayDisc(const std::string& folder) : disc(folder) { disc.put_start_up_files(); }
};

// The match is left after its first round when undecided is set, else played to its end, its
// fighters' files on the test's disc.
// Returns the replay's path ("" when none was written); the game must have started. The
// scripted match's stand-ins are taken away again afterwards. A test that records on a game
// folder of other files changes them in before_match, once the fighters' files are on the disc.
inline std::string loop_record_replay(LoopReplayDisc& disc, uint16_t seed, bool undecided,
                                      void (*before_match)(KitDisc&) = nullptr) {
    scripted_plan = scripted_default_plan();
    if (undecided) scripted_plan.leave_after_rounds = 1;
    scripted_install(disc.disc); // the fighters' files on it
    if (before_match) before_match(disc.disc);
    game_set_match_entry_hook(app_on_match_entry);
    GameState* state = game_state();
    memset(state->mode, 0, sizeof state->mode);
    state->mode[0] = 3;
    app_loop_pass();
    char before[REPLAY_PATH_SIZE];
    replay_newest_written(before, sizeof before);
    scripted_enter(seed);
    bool began = false;
    for (int i = 0; i < 3000; ++i) {
        app_loop_pass();
        if (replay_recording()) began = true;
        if (began && !replay_recording()) break;
    }
    replay_wait_writers();
    game_set_match_entry_hook(nullptr);
    scripted_uninstall();
    scripted_plan = scripted_default_plan();
    memset(state->mode, 0, sizeof state->mode);
    state->mode[0] = 3;
    char path[REPLAY_PATH_SIZE];
    replay_newest_written(path, sizeof path);
    return strcmp(path, before) == 0 ? std::string() : std::string(path);
}
