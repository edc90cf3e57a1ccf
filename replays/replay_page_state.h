#pragma once
// The REPLAYS page's state, a record of the page (replays/page/, above the menus) that the menus
// read and write too: the menu's input driver runs its fades and reads one head ahead a refresh,
// and the menus free its list when they close it. Its storage is the replays' own, so that both
// reach it without the menus linking the page. Main thread.
#include <stdint.h>

#include "replays/replay.h"

enum {
    REPLAY_PAGE_PATH_SIZE = 260,
    REPLAY_PAGE_ROWS = 4,          // rows shown at a time
    REPLAY_PAGE_FADE_STEP = 25,    // refreshes of a fade state
    REPLAY_PAGE_MESSAGE_MS = 2500, // how long a message line stays
    REPLAY_LIST_MAX = 100000,      // entries a list takes at most
    REPLAY_CARD_LINES = 15,        // round lines a card shows at most: its height stays within 1080
};

// One file of a list: its path, its head once read, and whether its result is shown and it is
// among the saved.
struct ReplayListEntry {
    char path[REPLAY_PAGE_PATH_SIZE];
    ReplayHead head;
    int32_t shown;
    int32_t saved;
    int32_t head_read;
};

// The REPLAYS page's state. The menu's input driver runs the fades (transition 1 white before
// the page, 2 the page out of white, 3 white when leaving, 4 white clearing after leaving, each
// REPLAY_PAGE_FADE_STEP refreshes) and reads one head ahead a refresh from next_read.
struct ReplayPageState {
    int32_t transition;        // 0-4
    int32_t transition_frames; // frames in the transition state
    int32_t list_kind;         // 0 Recent, 1 Saved
    ReplayListEntry* entries;  // owned by the page
    int32_t count;
    int32_t next_read;   // the next entry whose head is read
    int32_t selected[2]; // the selected entry of each list
    int32_t delete_card;
    int32_t view_choice; // the card's button: 0 View Replay, 1 the result
    int32_t busy;        // a replay was chosen to watch
    int32_t notice;
    uint32_t notice_until; // menu clock milliseconds
    char chosen[REPLAY_PAGE_PATH_SIZE];
    // The page's own.
    int32_t open;
    int32_t capacity;
    int32_t first_visible[2];
    int32_t card_open;
    int32_t delete_button; // 0 Delete, 1 Keep
    char message[96];
};
extern ReplayPageState replay_page;
