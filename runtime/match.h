#pragma once
// Match entry and match set-up records: a match started from a record instead of through the
// game's menus (replays, online watching, the game flow's restarts).
//
// The match-entry record is a snapshot of the game's own records at a match's start; the
// match set-up record holds only what chooses a match. Both are little-endian byte layouts
// kept outside GameMemory by their users. Main thread; a set-up record is applied on the
// game's fiber (its options may move the screen, which ends frames inside itself).

#include <stddef.h>
#include <stdint.h>

#include "runtime/records.h"

enum : uint32_t {
    MATCH_FIGHTER_TAIL = 0x5A0, // the Fighter's choices, team entries and pad words from here
    MATCH_FIGHTER_TAIL_SIZE = 272,
    MATCH_TRAINING_SIZE = 64,
    MATCH_ROUTES_SIZE = 80,
    MATCH_PADS = 8,
};

struct MatchEntryRecord {
    uint8_t game_state[512]; // GameState, the match's passing fields zeroed
    uint8_t settings[132];
    RandomState random;
    uint16_t match_entry_word;
    uint16_t stage_number;
    uint8_t routes[MATCH_ROUTES_SIZE]; // both sides' route records
    uint16_t rank;
    uint16_t rank_timer;
    uint8_t fighters[2][MATCH_FIGHTER_TAIL_SIZE]; // each Fighter's bytes 0x5A0 to 0x6AF
    Pad pads[MATCH_PADS];
    uint8_t training[MATCH_TRAINING_SIZE];
    uint16_t zero;
};
static_assert(sizeof(MatchEntryRecord) == 1504 && offsetof(MatchEntryRecord, random) == 644 &&
                  offsetof(MatchEntryRecord, routes) == 650 && offsetof(MatchEntryRecord, rank) == 730 &&
                  offsetof(MatchEntryRecord, fighters) == 734 && offsetof(MatchEntryRecord, pads) == 1278 &&
                  offsetof(MatchEntryRecord, training) == 1438,
              "MatchEntryRecord");

// One side's choices in a set-up record.
struct MatchSetupSide {
    uint8_t team[4];
    uint8_t team_order[4];
    uint8_t team_size;
    uint8_t team_groove;
    uint8_t ratio_extra[4];
    uint8_t colour[4];
    uint8_t present;     // the side's bit of GameState.players_in, as 0 or 1
    uint8_t versus_life; // its byte of GameState.versus_life
};
static_assert(sizeof(MatchSetupSide) == 20, "MatchSetupSide");

struct MatchSetupButtons {
    uint32_t buttons[3];
    uint32_t buttons_by_position[3];
    uint32_t pad_buttons[3];
};

// Bytes that no field names are zero.
struct MatchSetupRecord {
    uint8_t play_mode;
    uint8_t team_mode;
    uint8_t chosen_by;
    uint8_t stage; // the stage number's low byte
    MatchSetupSide sides[2];
    uint8_t settings[132];
    RandomState random;
    uint16_t match_entry_word;
    uint8_t stages_cleared[2];
    uint8_t unused_182[2];
    uint32_t groove_points[2];
    uint16_t rank;
    uint16_t rank_timer;
    uint32_t play_frames;
    uint8_t rank_kept_mark;
    uint8_t versus_matches;
    uint8_t last_winner;
    uint8_t had_time_over[2];
    uint8_t ranking_stat_1[2];
    uint8_t route[2];
    uint8_t route_template[2];
    uint8_t unread_random[2];
    uint8_t routes[MATCH_ROUTES_SIZE];
    uint8_t unused_293[3];
    uint8_t training[MATCH_TRAINING_SIZE];
    uint32_t refreshes;
    Pad pads[MATCH_PADS];
    uint8_t entry_step[2];
    uint16_t entry_count[2];
    uint16_t entry_timer[2];
    uint8_t team_character;
    uint8_t unused_535;
    MatchSetupButtons buttons[2];
};
static_assert(sizeof(MatchSetupRecord) == 608 && offsetof(MatchSetupRecord, sides) == 4 &&
                  offsetof(MatchSetupRecord, settings) == 44 && offsetof(MatchSetupRecord, random) == 176 &&
                  offsetof(MatchSetupRecord, groove_points) == 184 &&
                  offsetof(MatchSetupRecord, rank) == 192 && offsetof(MatchSetupRecord, play_frames) == 196 &&
                  offsetof(MatchSetupRecord, unread_random) == 211 &&
                  offsetof(MatchSetupRecord, routes) == 213 && offsetof(MatchSetupRecord, training) == 296 &&
                  offsetof(MatchSetupRecord, refreshes) == 360 && offsetof(MatchSetupRecord, pads) == 364 &&
                  offsetof(MatchSetupRecord, entry_step) == 524 &&
                  offsetof(MatchSetupRecord, entry_timer) == 530 &&
                  offsetof(MatchSetupRecord, team_character) == 534 &&
                  offsetof(MatchSetupRecord, buttons) == 536,
              "MatchSetupRecord");

// Fills an entry record from the running game.
void game_make_entry(MatchEntryRecord* entry);

// Fills a set-up record from an entry record.
void game_entry_to_setup(const MatchEntryRecord* entry, MatchSetupRecord* setup);

// Starts a match from an entry record.
void game_apply_entry(const MatchEntryRecord* entry);

// Starts a match from a set-up record. On the game's fiber only (refused, logged, elsewhere):
// queue it with game_queue_match_setup from outside the game's frame.
void game_apply_match_setup(const MatchSetupRecord* setup);


// Keeps a copy of a set-up record to be applied at the next game_apply_pending; a later call
// replaces an earlier one. The caller's record may go at once.
void game_queue_match_setup(const MatchSetupRecord* setup);

// Applies the kept set-up record once and forgets it; called by the main loop after the
// top-level task.
void game_apply_pending(void);

// Told every entry record a match starts from (the application shell notes the match's start
// for the replays); null for none.
typedef void (*GameMatchEntryHook)(const MatchEntryRecord* entry);
void game_set_match_entry_hook(GameMatchEntryHook hook);
