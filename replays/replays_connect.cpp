// The replays' routines and words in the lower libraries' tables (training_game_hooks).
#include "replays/replays_connect.h"

#include "game/training/training_game.h"
#include "replays/replay_watch.h"

void replays_connect(void) {
    training_game_hooks.replay_watch_playback = &replay_watch.playback;
}
