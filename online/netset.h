#pragma once
// Online sets: a series of matches between two programs that the lobby paired, played over the
// rollback session, and watching a room's set from the players' feeds. Everything runs on the
// main thread (called by the frame loop's online glue once a pass) unless a comment says
// otherwise; the lobby's dispatcher calls its entries after releasing the lobby lock, and the
// UDP thread hands every set datagram to netset_test_filter. The set lock guards the record;
// it is never held together with the lobby lock.
#include <stdint.h>

struct sockaddr_in;

// The online score record the score panel draws, filled for an online set by the set
// (netset_score_info) and for a set's replay by the frame loop (app_replay_panel_info): both
// names (15 characters and a NUL each), both sides' wins, both input delays (frames, -1 none),
// the first-to (0 endless, -1 none), the ping in ms (-1 none), the last rollback's depth (-1
// none) and the own side (1 or 2; 0 when only watching or for a replay).
struct NetScoreInfo {
    char names[2][16];
    int32_t wins[2];
    int32_t delays[2];
    int32_t first_to;
    int32_t ping;
    int32_t rollback_depth;
    int32_t own_side;
};
static_assert(sizeof(NetScoreInfo) == 64 && __builtin_offsetof(NetScoreInfo, wins) == 32 &&
                  __builtin_offsetof(NetScoreInfo, delays) == 40 &&
                  __builtin_offsetof(NetScoreInfo, first_to) == 48 &&
                  __builtin_offsetof(NetScoreInfo, ping) == 52,
              "the online score record");

// 1 from the start of an online set's rollback session until the set ends, else 0: the
// program-wide flag the game runtime reads.
extern uint32_t netset_session_running;

// ---- The set's life.

// The set's state: 0 none, 1 meeting the other player, 2 met, 3 frames running, 4 left or ended.
enum { NETSET_NONE, NETSET_MEETING, NETSET_MET, NETSET_RUNNING, NETSET_ENDED };
int netset_state(void);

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

// From the lobby's "set": begins meeting the other player. Refused (with a line) while a
// played set is in states 1 to 4; a watch running ends first.
void netset_begin(const NetSetStart* start);
// Once a pass: 0 nothing to report, 1 the other player was met this pass, 2 the set ended
// (returned once).
int netset_update(void);
// In state 2, when the glue is ready: opens the rollback session (no session while watching).
void netset_start_session(void);
// Leaves the running set (or stops watching); stay_in_room 1 passes the turn on in the room.
void netset_leave(int stay_in_room);
// The window is closing: a matched set is left with the room, and the lobby connection closes.
void netset_window_closed(void);

// ---- What the glue, the HUD and the pages read (lock-free single fields unless noted).
int netset_is_playing(void);
int netset_is_watching(void);
int netset_arcade_select(void);
uint32_t netset_random_start(void);
int netset_game_type(void); // 1 three on three, 2 single, else ratio
uint32_t netset_set_frame(void);
uint32_t netset_frames_run(void);
// 0 while watching, else the matches finished + 1.
int32_t netset_match_number(void);
// Both sides' wins in the set and the matches finished.
void netset_score(int32_t* wins1, int32_t* wins2, int32_t* matches_finished);
// Both names (15 characters and a NUL each) and the shown first-to (under the set lock).
void netset_names(char name1[16], char name2[16], int32_t* shown_first_to);
// Whether the lobby matched the set, the shown first-to, and the series' match number.
void netset_entry_info(int32_t* matched, int32_t* shown_first_to, int32_t* series_match);
int netset_is_ranked(void);
int netset_left_room(void);
int netset_is_over(void);
int netset_count_ran_out(void);
void netset_clear_count_ran_out(void);
// When a set could not reach the other player and none runs: copies its name, returns 1 once.
int netset_unreached_name(char name[16]);
// The waiting dialog's count: -1 none, 5 down to 1, 0 ran out.
int netset_waiting_countdown(void);
// The score panel's record; 0 unless frames run.
int netset_score_info(NetScoreInfo* record);
// The set screen's cover and its fade-out (22 steps; netset_fade_step gives 1 once, at its end).
int netset_cover_alpha(void);
void netset_fade_start(void);
int netset_fade_step(void);
int netset_fade_active(void);
// Whether the last set was left by request (either side), answered from the record.
int netset_was_left(void);
// Clears the set's end counters once the glue left the set.
void netset_reset_counters(void);
// 1 while the frames run without being shown (a watcher far behind its feed): nothing presented.
int netset_no_present(void);

// ---- Per refresh and frame (the frame loop).
// Before the game's frame: 1 a frame runs with pad_words replaced by the synchronized words,
// 0 the refresh is held. controls_read 0: the loop did not read the controls this refresh.
int netset_refresh(uint32_t pad_words[2], int controls_read);
// The fraction of a frame (0 to 0.02) by which the loop lengthens the coming frame.
double netset_frame_stretch(void);
// The frame's start (a performance-counter value), before the frame.
void netset_frame_started(int64_t stamp);
void netset_own_slow(int flag);
int netset_warning(int side);
int netset_held_frame(void);
int netset_ko_held(void);
// After every frame that ran in state 3.
void netset_after_frame(void);
void netset_check_decided(void);
void netset_check_ending(void);
// As a set's first match is entered: 1 when the winner's kept team was applied.
int netset_apply_kept_team(void);
void netset_end_after_match(void);
// 0 or 1, the side that won the round just decided while its end shows, else -1.
int netset_round_winner(void);

// ---- Control packets, chat and line quality.
// Every datagram of the set ('G' or the tag), from the UDP thread (through the test filter).
void netset_packet_in(const uint8_t* bytes, int length, const sockaddr_in* source);
int netset_chat_send(const char* text);
// The oldest received text (101 bytes) when one waits: 1.
int netset_chat_take(char text[101]);
void netset_pictures_lost(int lost);
int netset_line_marks(int side, int* pictures_lost, int* flags, int* loss);
int netset_link_marks(int* loss);

// ---- Spectator feeds and watching (the lobby's dispatcher, the glue).
void netset_watch(const NetSetStart* start);
// The lobby's count of spectators; returns the previous count.
int netset_watchers(int count);
void netset_feed_send(int final);
void netset_feed_from(int side, uint32_t frame);
void netset_feed_in(int side, uint32_t first_frame, uint32_t end_frame, int round_trip, const char* numbers,
                    const char* presses);
void netset_feed_entry_in(int side, uint32_t entry_frame, int wins_1, int wins_2, int matches_before,
                          const char* setup);
void netset_watch_end(void);
void netset_watch_restart(void);
int netset_watch_far_behind(void);

// ---- The set-end panels (the glue and the loop).
void netset_panels_watch(void);
int netset_panels_capture(void);
int netset_panels_open(void);
void netset_panels_step(void);

// ---- The test line (UDP thread) and the inputs trace.
void netset_test_filter(const uint8_t* bytes, int length, const sockaddr_in* source);
void netset_test_deliver(void);
