#pragma once
// The online set's test double: every call of online/netset.h answered from netset_double
// below and the calls of the lobby's dispatcher and the UDP thread recorded. Test programs that
// script a set around the frame loop, the menus or the lobby client link it (the object library
// netset_double) in place of the real set. Test programs only.
#include <stdint.h>

#include "online/netset.h"

// The answers of the online set's calls, set by tests, with what the calls received. A test
// scripts a set by changing the answers between passes.
struct NetsetDouble {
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
extern NetsetDouble netset_double;

// What the menus' leaving of a set handed over.
struct NetsetLeaveCall {
    int left_set; // the last netset_leave argument, -1 none
};
extern NetsetLeaveCall netset_leave_call;

// The frame moments the frame loop handed to the set (netset_frame_started), for the tests of
// the clock.
struct NetsetFrameMoments {
    int64_t frame_moment; // the last moment handed over
    int frame_moment_calls;
};
extern NetsetFrameMoments netset_frame_moments;

// What the lobby's dispatcher and the UDP thread handed to the online set (the calls come from
// the connection's threads: read them with netset_double_calls).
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
void netset_double_calls(NetsetCalls* out);
void netset_double_reset_calls(void);
