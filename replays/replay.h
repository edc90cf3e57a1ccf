#pragma once
// Replays: what start-up and the frame loop ask of the recorder, the playback, the viewer and
// the REPLAYS page. The viewing state the loop shares with them is ReplayWatch
// (shell/loop.h). Main thread only.
#include <stdint.h>

enum {
    REPLAY_NAME_SIZE = 16,     // a player's name: 15 characters and a NUL
    REPLAY_MARKS = 64,         // (frame, two values) marks a head holds
    REPLAY_POSITION_SIZE = 56, // the recorder's position record
    REPLAY_PATH_SIZE = 260,
};

// A point of a replay where the score panel's two values change.
struct ReplayMark {
    uint32_t frame;
    int32_t values[2];
};

// What the frame loop reads of a replay's head.
struct ReplayHead {
    int32_t has_players; // the names and win counts below are the players'
    char names[2][REPLAY_NAME_SIZE];
    int32_t wins[2];
    int32_t first_to; // -1 when the replay has none
    ReplayMark marks[REPLAY_MARKS];
    int32_t mark_count;
    uint32_t rules;  // the rules word it was recorded under
    int32_t english; // the game's language flag it was recorded in
};

void replay_after_frame(void);
void replay_back_from_takeover(void);
int replay_before_first_shown(void);
void replay_compare_checks(void);
void replay_drop_recording(const char* reason);
void replay_leave(void);
void replay_menu_opened(void);
void replay_menu_closed(void);
// 1 with the next frame's two words when the replay has them.
int replay_next_buttons(uint32_t words[2]);
struct MatchEntryRecord;
void replay_on_match_entry(const MatchEntryRecord* entry, int versus);
int replay_one_player_game(void);
void replay_online_begin(const char* name1, const char* name2, uint32_t unused, const char* version);
void replay_online_end(int left);
void replay_playback_begin(void);
uint32_t replay_playback_frame(void);
int replay_read_body(const char* path, ReplayHead* head);
// Puts the edition values of a replay's head in place for the game; answers the first of
// them (the fade-hold state is restored when it is set).
int replay_apply_edition(const ReplayHead* head);
void replay_record_pads(uint32_t word1, uint32_t word2);
void replay_recorder_position_save(uint8_t record[REPLAY_POSITION_SIZE]);
void replay_recorder_position_restore(const uint8_t record[REPLAY_POSITION_SIZE]);
void replay_recorder_stop(void);
void replay_seek_step(void);
void replay_seek_stop(uint32_t frame);
void replay_speed_step(void);
int replay_versus_mode_active(void);
// The exit routine: waits while replay writers run, 10 ms a step, at most 500 steps.
void replay_wait_writers(void);
void replay_watch_step(int in_front);
// The menu closed while a replay is watched (its fast-forward lets go).
void replay_watch_menu_closed(void);

void replays_back_to_page(int flag);
void replays_page_open(void);
void replays_page_close(void);
int replays_page_is_open(void);
// Tells want the name of every picture the REPLAYS page shows.
void replays_page_pictures(void (*want)(const char* name));
// The path of a replay chosen on the REPLAYS page, once (then null).
const char* replays_page_take_chosen(void);

// Set by the game's menu when it asks for the REPLAYS page; the frame loop takes it.
extern int32_t replays_page_requested;
// Raised when the REPLAYS page is returned to: the buttons held then stay out of the game
// until released. The frame loop takes it.
extern int32_t replays_held_buttons_request;

// Draw layer 12: the replays' and training's screens' pictures (through draw_sprite_rect).
void replays_screen_layer(int32_t layer);
