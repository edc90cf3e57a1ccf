#pragma once
// Interim: the lobby pages' stand-ins until they land; tests drive them here. The frame loop's
// calls of the online set are answered by a test-only double (online/tests/netset_double.h)
// from the same record's fields.
#include <stdint.h>

// The frame loop's calls of the online set (in the test double) and of the lobby pages: answers
// set by tests and the calls received. A test scripts a set by changing the answers between
// passes.
struct NetsetInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int state;                       // netset_state
    int update;                      // netset_update's answer, given once (then 0)
    int refresh;                     // netset_refresh's answer
    int fade_active;
    int return_fade_done; // given once
    int lost_to_wait;
    int left_by_request;
    int was_left;
    int team_kind;
    int arcade_select;
    int first_to;
    int runs_unseen;
    int wait_query;
    int no_present;
    int is_watching;
    int winner_side; // netset_round_winner (-1 none)
    int score_side;  // the local side netset_score_info gives (1 or 2)
    int show_room_backdrop;
    int start_session_runs; // netset_start_session makes the set run (state 3)
    double time_sync_frames;
    int unseen_note; // the last netset_own_slow flag, -1 none
    // A match's entry facts and score.
    int matched;
    int shown_first_to;
    int series_match;
    int match_number;
    int wins[2];
    int matches_finished;
    int delays[2]; // netset_score_info's two delays
    uint32_t random_start;
    int drawn_note; // the last netset_pictures_lost flag, -1 none
};
extern NetsetInterim netset_interim;

// The menus' calls of the online pages and the lobby: answers set by tests and the calls
// received.
struct OnlineMenuInterim {
    int updates;     // lobby_page_update calls
    int left_set;    // the last netset_leave argument, -1 none
    int field_steps; // the sum of lobby_field_step directions
    char typed[64];  // what lobby_field_type_char typed
    int stop_searches;
    int back_to_lobby;
    // The lobby pages' white fade step (lobby_page_fade_step), which the per-frame update runs
    // after the overlay; set by the start-up, as the pages lie beside this library.
    void (*fade_step)(void);
};
extern OnlineMenuInterim online_menu_interim;

// The matchmaking of training as the HUD reads it: training waits for a match, the lobby's
// last state says it is searching, a match offer card is shown over training. Filled by tests.
struct TrainingMatchState {
    int32_t waiting;
    int32_t searching;
    int32_t offer_open;
};
extern TrainingMatchState training_match_state;
