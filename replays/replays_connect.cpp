// The replays' routines and words in the lower libraries' tables (training_game_hooks,
// netset_hooks).
#include "replays/replays_connect.h"

#include "game/training/training_game.h"
#include "online/netset_hooks.h"
#include "replays/replay.h"
#include "replays/replay_setup.h"
#include "replays/replay_watch.h"

void replays_connect(void) {
    // Hands over the address of the live word, not its value, so readers of the table see each
    // later change of playback without another call. The record has static storage, so the pointer
    // holds for the whole run.
    training_game_hooks.replay_watch_playback = &replay_watch.playback;

    netset_hooks.replay_set_put_inputs = replay_set_put_inputs;
    netset_hooks.replay_set_note_frame = replay_set_note_frame;
    netset_hooks.replay_set_confirmed = replay_set_confirmed;
    netset_hooks.replay_set_rolled_back = replay_set_rolled_back;
    netset_hooks.replay_set_entry_for_frame = replay_set_entry_for_frame;
    netset_hooks.replay_setup_from_text = replay_setup_from_text;
    netset_hooks.replay_setup_validate = replay_setup_validate;
}
