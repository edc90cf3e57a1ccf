#pragma once
// The REPLAYS page inside the port's menu: its state the menu reads, its answer to the menu's
// presses, its drawing and its list reading. Main thread.
#include <stdint.h>

enum { REPLAY_PAGE_PATH_SIZE = 260 };

struct ReplayListEntry;

// The REPLAYS page's state.
struct ReplayPageState {
    int32_t transition;        // 0-4
    int32_t transition_frames; // frames in the transition state
    int32_t list_kind;         // 0 recent, 1 saved
    ReplayListEntry* entries;  // owned by the page
    int32_t count;
    int32_t next_read;   // the next entry whose head is read
    int32_t selected[2]; // the selected entry of each list
    int32_t delete_card;
    int32_t view_choice;
    int32_t busy;
    int32_t notice;
    uint32_t notice_until; // GetTickCount milliseconds
    char chosen[REPLAY_PAGE_PATH_SIZE];
};
extern ReplayPageState replay_page;

// Opens the REPLAYS page in the menu (its context and page 15); _plain without a fade,
// keeping the menu's button-prompt style, _faded out of white (back from a replay).
void replay_page_open(void);
void replay_page_open_plain(void);
void replay_page_open_faded(void);
// Closes the page: its choice and cards cleared, its list freed.
void replay_page_close(void);
// 1 while the menu is open and the page is open.
int replay_page_active(void);
// At start-up: tells want the name of every picture the page shows, to be read ahead.
void replay_page_prefetch_pictures(void (*want)(const char* name));
// The page's reaction to new MenuButtons: the menu's result bits.
uint32_t replay_page_on_buttons(uint32_t buttons);
// Draws the page for one frame into the menu's draw list.
void replay_page_draw(void);
// Reads the head of the list's next entry (from .. to); 1 when the entry had to be removed or
// changed (the list shrank).
int replay_list_read_entry(int list, ReplayListEntry* entries, int32_t* count, int from, int to);
// Rebuilds the page's view after its list changed; frees the list.
void replay_page_refresh(void);
void replay_page_free_list(void);
