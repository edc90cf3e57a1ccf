#pragma once
// Interim: online play's stand-ins until the online set lands; tests drive them here.
#include <stdint.h>

// The frame loop's calls of the online set and the lobby: answers set by tests and the calls
// received. A test scripts a set by changing the answers between passes.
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
    int winner_side; // netset_match_winner_side (-1 none)
    int score_side;  // the local side netset_score_info gives (1 or 2)
    int show_room_backdrop;
    int start_session_runs; // netset_start_session makes the set run (state 3)
    double time_sync_frames;
    int unseen_note; // the last netset_note_unseen flag, -1 none
    // A match's entry facts and score.
    int matched;
    int shown_first_to;
    int series_match;
    int match_number;
    int wins[2];
    int matches_finished;
    int delays[2]; // netset_score_info's two delays
    uint32_t random_start;
    int drawn_note; // the last netset_count_drawn flag, -1 none
    // The lobby pages.
    int page_open;
    int page_ready;
};
extern NetsetInterim netset_interim;

// The menus' calls of the online pages and the lobby: answers set by tests and the calls
// received.
struct OnlineMenuInterim {
    uint32_t buttons_answer; // lobby_page_on_buttons' answer
    uint32_t last_buttons;   // the buttons it was last given
    int updates;             // lobby_page_update calls
    int draws;               // lobby_page_draw calls
    int left_set;            // the last netset_leave argument, -1 none
    int field_steps;         // the sum of lobby_field_step directions
    char typed[64];          // what lobby_field_type_char typed
    int stop_searches;
    int back_to_lobby;
};
extern OnlineMenuInterim online_menu_interim;

// What the lobby's dispatcher and the UDP thread handed to the online set (the calls come from
// the connection's threads: read them with netset_interim_calls).
#include "online/netset.h"
struct NetsetCalls {
    int begins, watches, watchers, feed_froms, feeds, feed_entries, watch_ends, watch_restarts;
    int ends_after_match;
    int filtered;           // datagrams through netset_test_filter
    int filtered_length;    // the last one's length
    int under_lobby_lock;   // calls made while the lobby lock was held: must stay 0
    NetSetStart last_start; // of the last begin or watch
    int last_count;         // netset_watchers' count
    int last_side;
    uint32_t last_frames[2];
    int last_numbers[4];
    char last_text[2][128]; // the last feed's numbers and presses, or the entry's set-up
};
void netset_interim_calls(NetsetCalls* out);
void netset_interim_reset_calls(void);

// The matchmaking of training as the HUD reads it: training waits for a match, the lobby's
// last state says it is searching, a match offer card is shown over training. Filled by tests.
struct TrainingMatchState {
    int32_t waiting;
    int32_t searching;
    int32_t offer_open;
};
extern TrainingMatchState training_match_state;
