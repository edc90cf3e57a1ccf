#pragma once
// Online sets: what the frame clock and the game runtime ask of the running set. Main thread.
#include <stdint.h>

// Keeps the frame's moment on the clock (a performance-counter value).
void netset_set_frame_moment(int64_t moment);

// 1 from the start of an online set's rollback session until the set ends, else 0.
extern uint32_t netset_session_running;

// ---- What the frame loop and its online glue ask of the online set (main thread).

struct ScorePanelRecord;
struct MatchEntryRecord;

// The set's state: 0 none, 1 meeting, 2 met, 3 frames running, 4 left or ended.
enum { NETSET_NONE, NETSET_MEETING, NETSET_MET, NETSET_RUNNING, NETSET_ENDED };
int netset_state(void);

// Per pass: 0, 1 when the two players have just met, 2 when the set has just ended.
int netset_update(void);
// The working input delay of a set (from the settings' [online] delay; -1: chosen by the line).
extern int32_t netset_delay;

void netset_after_frame(void);
int netset_arcade_select(void);
int netset_team_kind(void); // 1 three on three, 2 single, else ratio
int netset_first_to(void);
uint32_t netset_random_start(void);
void netset_begin_return_fade(void);
int netset_return_fade_done(void); // 1 once, when the fade ends
void netset_bookkeeping(void);
void netset_close_on_exit(void);
void netset_count_drawn(int not_drawn);
void netset_entered(void);
int netset_fade_active(void);
int netset_is_watching(void);
void netset_keep_last_picture(void);
int netset_lost_to_wait(void);
int netset_left_by_request(void);
int netset_was_left(void);
void netset_clear_lost(void);
int netset_match_winner_side(void); // 0 or 1, else -1
int netset_no_present(void);
void netset_note_unseen(int flag);
void netset_panel_step(void);
// The two players' names (15 characters each and a NUL) and the set's frame.
void netset_player_names(char name1[16], char name2[16], uint32_t* set_frame);
// Per refresh of a running set: adds the local input and synchronizes both words; 0 when
// the refresh is held.
int netset_refresh(uint32_t words[2], int in_front);
void netset_reset_counters(void);
int netset_runs_unseen(void);
int netset_score_info(ScorePanelRecord* record);
// The facts of a match's entry: whether the lobby matched the set, the shown first-to, and the
// series' match number (0 none).
void netset_entry_info(int32_t* matched, int32_t* shown_first_to, int32_t* series_match);
// The match's number for the upload: 0 while watching, else the matches finished + 1.
int32_t netset_match_number(void);
// Both sides' wins in the set and the matches finished.
void netset_score(int32_t* wins1, int32_t* wins2, int32_t* matches_finished);
int netset_show_room_backdrop(void);
void netset_start_session(void);
double netset_time_sync_frames(void);
int netset_wait_query(void);

// ---- What the lobby's dispatcher and the UDP thread hand to the online set. Never called
// under the lobby lock.

// The decoded "set" or "watch" message of the lobby.
struct NetSetStart {
    int32_t set_number;
    int32_t side; // 1 or 2 ("set": 2 for side 2, anything else side 1)
    int32_t peer_port;
    int32_t first_to;     // 0 endless, 1 to 10 (above 10 counts as 1)
    int32_t game_type;    // 1 three on three, 2 single, else ratio
    int32_t quick_select; // 0: the arcade-style character select
    char peer_name[16];
    char peer_address[48];
    char set_key[65]; // 64 hexadecimal digits: a secret, never stored
    char second_address[48];
    int32_t second_port;
    char text[65];
    int32_t random_start; // 0 to 65535
    int32_t shown_first_to;
    int32_t shown_wins[2];
    int32_t ranked;
    int32_t kept_side; // 1 or 2, 0 none
    char kept_team[128];
    int32_t series_first_match; // 1 to 9999, 0 none
    char names[2][16];          // "watch": side 1's and side 2's names
};

struct sockaddr_in;

void netset_begin(const NetSetStart* start);
void netset_watch(const NetSetStart* start);
// The lobby's count of spectators; returns the previous count.
int netset_watchers(int count);
void netset_feed_from(int side, uint32_t frame);
void netset_feed_in(int side, uint32_t first_frame, uint32_t end_frame, int round_trip, const char* numbers,
                    const char* presses);
void netset_feed_entry_in(int side, uint32_t entry_frame, int wins_1, int wins_2, int matches_before,
                          const char* setup);
void netset_watch_end(void);
void netset_watch_restart(void);
// The running set ends after its current match.
void netset_end_after_match(void);
// Every 'G' and "VQ" datagram of the UDP socket (UDP thread).
void netset_test_filter(const uint8_t* bytes, int length, const sockaddr_in* source);
