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
    uint32_t buttons_answer; // lobby_page_on_buttons' answer
    uint32_t last_buttons;   // the buttons it was last given
    int updates;             // lobby_page_update calls
    int left_set;            // the last netset_leave argument, -1 none
    int field_steps;         // the sum of lobby_field_step directions
    char typed[64];          // what lobby_field_type_char typed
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

// ---- The lobby logic's records that the lobby pages read, under their own names, until the
// lobby logic lands. Tests fill them; the interim changes them only where said.
#include "online/lobby_state.h"

enum {
    LOBBY_LOGIN_SIZE = 16,
    LOBBY_PASSWORD_SIZE = 72,
    LOBBY_CODE_FIELD_SIZE = 24,
    LOBBY_ROOM_CODE_SIZE = 8,
    LOBBY_MESSAGE_SIZE = 256,
    LOBBY_CARD_MESSAGE_SIZE = 200,
};

// The lobby logic's model beside the snapshot. The page state, the card, the item list, the
// tab and the focused field's cursor are OnlineMenuState's (online/online_menu.h); the
// selection is the menu's while page 14 is shown.
struct LobbyUiState {
    int32_t friends_tab;
    int32_t room_settings_shown;
    int32_t people_order[LOBBY_PEOPLE_MAX], people_order_count;
    int32_t room_order[LOBBY_ROOMS_MAX], room_order_count;
    int32_t friend_order[LOBBY_FRIENDS_MAX], friend_order_count;
    char login[LOBBY_LOGIN_SIZE];
    char display_name[LOBBY_NAME_SIZE];
    char password[LOBBY_PASSWORD_SIZE];
    char password_again[LOBBY_PASSWORD_SIZE];
    char recovery_code[LOBBY_CODE_FIELD_SIZE];
    char join_password[LOBBY_NAME_SIZE];
    char room_password[LOBBY_NAME_SIZE];
    char room_code[LOBBY_ROOM_CODE_SIZE];
    char find_name[LOBBY_NAME_SIZE];
    char subject[LOBBY_NAME_SIZE];
    char friend_request_name[LOBBY_NAME_SIZE];
    char message[LOBBY_MESSAGE_SIZE];
    int32_t message_page_state; // -1 none
    int32_t message_is_error;
    char card_message[LOBBY_CARD_MESSAGE_SIZE];
    int32_t automatic_sign_in;
    int32_t results_shown, friends_only;
    int32_t relation;    // to the subject: 0 none, 1 request sent, 2 friend, 3 the subject asks
    int32_t input_delay; // the setting edited on the input-delay card: 0-3, -1 dynamic
    char set_names[2][LOBBY_NAME_SIZE]; // the set-starting card's two names
    int32_t set_first_to;
    // The offers and the room predicates of the lobby logic.
    int32_t host, ready_offered, own_ready, spectate_offered, not_a_member, skip_offered, watch_offered;
    // Matchmaking: the offer's first-seen time and the search's start (lobby_clock_ms ticks),
    // waiting in training.
    uint64_t offer_first_seen;
    uint64_t search_started;
    int32_t waiting_in_training;
    // The room being filled by the create-room card.
    LobbyRoomSettings new_room;
    int32_t sets_played; // sets played in the online test
};
extern LobbyUiState lobby_ui;
// The lobby logic's snapshot of this frame (lobby_snapshot's copy).
extern LobbyState lobby_ui_snapshot;

// The lobby logic's calls the menus' online glue makes: recorded.
struct LobbyCallsInterim {
    int notices;
    char last_notice[160];
    int actions;
    int last_action; // the id of the last lobby_page_action
};
extern LobbyCallsInterim lobby_calls_interim;
