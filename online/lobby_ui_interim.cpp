// Interim: the least of the lobby logic's entries that other areas build, until they land.
#include "online/lobby_ui.h"

// ---- Actions and keys's stand-ins

// The online test mode's switch: off, as in every normal run.
int32_t demo_test_log;

// The account forms and the session sign-in.
void lobby_session_resume(void) {}
void lobby_card_submit(void) {}
int lobby_start_update(void) {
    return 0;
}
// Matchmaking.
void lobby_search_resume(void) {}
void lobby_wait_in_training(void) {}
void lobby_results_search_again(void) {}
void lobby_results_leave_ranked(void) {}
// The notification sounds.
void lobby_play_notice_sound(const char*) {}
// A player's replays card.
void lobby_replays_card_open(void) {}
void lobby_replays_card_keys(uint32_t) {}
