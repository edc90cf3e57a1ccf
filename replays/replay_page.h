#pragma once
// The REPLAYS page inside the port's menu: its state the menu reads, its answer to the menu's
// presses, its drawing and its list reading. Main thread.
#include <stdint.h>

#include "replays/replay.h"

struct UiDrawList;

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

// What the list drawing needs for one frame, filled by the page or by the online pages (a
// lobby player's replays); every pointer is borrowed for the call.
struct ReplayListView {
    int32_t tab; // 0 Recent, 1 Saved
    const ReplayListEntry* entries;
    int32_t count;
    int32_t selection;
    int32_t first_visible;
    int32_t card_open;
    int32_t english;
    const char* title;   // the online pages' own title in place of the tabs, or null
    const char* message; // the message line, or null / "" for none
    int32_t card_button; // the card's selected button: 0 View Replay, 1 the result
    // The menus' fixed action keys (menu_draw_action_key): a cap drawn, or measured with no
    // list; null draws no caps.
    double (*key_cap)(UiDrawList* list, int action, double x, double y, double height);
    int32_t list_coming; // the list is still on its way: no "no replays" line yet
};

// The page's pictures' halving: how often a picture w pixels wide is halved (0-4) to cover
// size pixels on screen.
int replay_page_halvings(int32_t width, double size);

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
// The page's reaction to the menu's new presses (0x1 up, 0x2 down, 0x4 left, 0x8 right, 0x10
// confirm, 0x20 back, 0x40 result, 0x100 delete, 0x200 save, 0x400 and 0x2000 tab, 0x1000
// settings): the menu's result bits (0).
uint32_t replay_page_input(uint32_t presses);
// Draws the page for one frame into the menu's draw list.
void replay_page_draw(void);
// Draws the list of view (the page, or the online pages' list with its title) into the pixel
// rectangle x, y, width, height of list, with the card when it is open: *out_x, *out_y the pixel
// of the design space's point (0, 0) and *out_size pixels a design unit, where the caller draws
// what goes over it (each may be null).
void replay_page_frame(UiDrawList* list, double x, double y, double width, double height,
                       const ReplayListView* view, double* out_x, double* out_y, double* out_size);
// A two-button confirmation card over a veil, fitted to the pixel rectangle x, y, width, height
// (the 1440 x 1080 design space): its title, a line under it (null or "" none), the buttons'
// texts (already translated), the selected one (0 or 1) and whether the first is a dangerous one
// (drawn red).
void ui_confirm_card(UiDrawList* list, double x, double y, double width, double height, const char* title,
                     const char* line, const char* first, const char* second, int selected,
                     int first_dangerous);
// The card's height: 420 + 44 a round of the head when the result is shown and the head holds
// rounds (at most REPLAY_CARD_LINES of them), else 408.
double replay_card_height(const ReplayListEntry* entry);
// Reads the heads of entries [first, end) not read yet; an entry whose file holds no replay of
// this build is removed (the rows behind move up, *count drops). 1 when one was removed.
int replay_list_read_heads(int tab, ReplayListEntry* entries, int32_t* count, int first, int end);
// Settles the view after a load or a move: the selection and first row clamped, the visible
// rows' heads read (again until none is removed).
void replay_page_settle_view(void);
void replay_page_free_list(void);

// The list of a tab loaded afresh into the page (newest first): the count.
int replay_list_load(int tab);
// Keeps a copy of a Recent entry among the saved: 0 saved, 1 already saved, 2 failed.
int replay_save_copy(ReplayListEntry* entry);
// Flips the entry's shown flag and writes shown.txt.
void replay_toggle_shown(ReplayListEntry* entry);
// 1 when the file was deleted.
int replay_delete_file(const char* path);
// The texts of a row: the date ("%s %d, %02d:%02d", Japanese "%d月%d日 %d:%02d"), the mode
// ("%s // %s", Japanese "%s / %s"), the set's match line ("" without one) and the delete card's
// title ("%s vs %s · %s").
void replay_format_date(const ReplayHead* head, int english, char* out, size_t size);
void replay_mode_text(const ReplayHead* head, int english, char* out, size_t size);
void replay_set_line(const ReplayHead* head, int english, char* out, size_t size);
void replay_row_title(const ReplayListEntry* entry, int english, char* out, size_t size);
// A side's name, or "%dP" when empty.
void replay_side_name(const ReplayHead* head, int side, char* out, size_t size);
// The scroll bar's thumb (design units) over count entries from the first row: 0 with 4 or
// fewer entries.
int replay_page_thumb(int count, int first, double* top, double* bottom);
// The delete card's size from its texts' widths (design units).
void replay_delete_card_size(double title_width, double line_width, int has_line, double* width,
                             double* height);
