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
    // ---- read by the HUD's online panels and chat
    char names[2][16];            // netset_score_info's names
    int ping, rollback_depth;     // and its ping and depth
    int waiting_countdown_plus_1; // netset_waiting_countdown + 1 (0: none, -1)
    int cover_alpha;
    int warning[2];                                // netset_warning by side
    int line_rate[2], line_flags[2], line_loss[2]; // netset_line_marks by side
    int link_flags, link_loss;                     // netset_link_marks
    int chat_refuses;                              // netset_chat_send refuses every text
    char chat_sent[8][101];                        // the texts it took, oldest first
    int chat_sent_count;
    char chat_inbox[8][101]; // what netset_chat_take hands out, oldest first
    int chat_inbox_count;
    char unreached_name[16]; // netset_unreached_name's name, given once (empty none)
};
extern NetsetInterim netset_interim;

// The menus' calls of the online pages and the lobby: answers set by tests and the calls
// received.
struct OnlineMenuInterim {
    uint32_t buttons_answer; // lobby_page_on_buttons' answer
    uint32_t last_buttons;   // the buttons it was last given
    int left_set;            // the last netset_leave argument, -1 none
    int field_steps;         // the sum of lobby_field_step directions
    char typed[64];          // what lobby_field_type_char typed
};
extern OnlineMenuInterim online_menu_interim;

#include "online/lobby_ui.h"

// The lobby logic's calls the menus' online glue makes: recorded.
struct LobbyCallsInterim {
    int notices;
    char last_notice[160];
    int actions;
    int last_action; // the id of the last lobby_page_action
};
extern LobbyCallsInterim lobby_calls_interim;

