#pragma once
// The lobby home page (LOBBY_PAGE_HOME) and the room page (LOBBY_PAGE_ROOM): the tab bar with its
// gliding highlight, the animated switch between tab bodies, each tab's row of wide key
// buttons, the ranked-play bar, the restart notice; the rooms, global lobby and friends lists;
// the room panel (action buttons, next-match banner, queue and spectators with their own row
// motion) and the room settings panel with the room code, whose eight rows the create-room
// card draws too. Design units of the page canvas (1440 x 1080). Main thread, inside
// lobbypage_draw; the animation records are static and kept across frames.
#include <stdint.h>

#include "lobby_pages/lobby_list.h"

struct LobbyRoomSettings;
struct UiCanvas;

// ---- Tabs, header rows and the restart notice.

// The page bodies of LOBBY_PAGE_HOME and LOBBY_PAGE_ROOM (tab bar, the tab's body, the restart notice).
void lobbypage_home_page(void);
void lobbypage_room_page(void);
// The tab bar at left x, width and top: n labels (English, translated when drawn) with their
// counts (null or "" for none) and the selected tab (negative: no highlight).
void lobbypage_tab_bar(double left, double width, double top, const char* const* labels,
                       const char* const* counts, int n, int selected);
// Draws a tab body with the switch animation: stagger set, the body's header slides and its
// rows stagger themselves (home page); else the new body is slid as one block (room page).
typedef void (*LobbyTabBodyDrawer)(void);
void lobbypage_tab_switch(LobbyTabBodyDrawer body, int stagger);
// The list tabs' body: header row, then the tab's list.
void lobbypage_tab_body(void);
// The room page's body: the ROOM tab (room panel and settings) or lobbypage_tab_body.
void lobbypage_room_tab_body(void);
// The current tab's row of wide key buttons; returns 1.
int lobbypage_tab_header(void);
// The GLOBAL LOBBY tab's bar on the home page at left x, width, opacity factor f.
void lobbypage_ranked_bar(double left, double width, double f);
// The server-restart line, when the view counts seconds down.
void lobbypage_restart_notice(void);
// The restart line's text for seconds (at least 1), translated, cut as shown.
void lobbypage_restart_text(int seconds, char* out, int size);
// The header's slide and fade this frame: offset c (design units) and opacity t.
void lobbypage_header_slide(double* offset, double* opacity);

// What the tab bar draws, for tests.
struct LobbyTabBarState {
    int32_t page; // the page state the highlight belongs to, -1 none
    double from, to;
    uint64_t start;
    double shown_x; // the highlight's x drawn last
    double tab_width, first_x;
};
extern LobbyTabBarState lobbypage_tab_bar_state;

// ---- The lists.

// The ROOMS tab's body below the header row.
void lobbypage_rooms_list(void);
// GLOBAL LOBBY (friends 0) or FRIENDS (friends 1) between top and bottom.
void lobbypage_people_list(double left, double width, double top, double bottom, int friends);
// The first visible row that keeps row selected (-1 none) in view of visible rows.
int lobbypage_first_row(int selected, int first, int visible, int count);

// The people lists' columns for a list's left and width.
struct LobbyPeopleColumns {
    double left, width;
    double latency_right, face_x, name_x, name_width;
    double status_x, status_width; // the status column's centre and width
    double matches_x, rate_x;      // centres
};
LobbyPeopleColumns lobbypage_people_columns(double left, double width);
// The numbers of a row: matches ("—" below 0) and the disconnect rate ("—" under 10 counted).
void lobbypage_row_numbers(int matches, int counted, int disconnects, char* matches_out, char* rate_out,
                           int size);
// A friend's status text (English) and colour by its code; a person's by its status word.
const char* lobbypage_friend_status(int code, uint32_t* colour);
const char* lobbypage_person_status(const char* word, uint32_t* colour);
// The rooms list's game type, set, latency limit and access texts (translated where shown so).
const char* lobbypage_game_type_text(int type, int japanese, int long_names);
void lobbypage_first_to_text(int first_to, char* out, int size);

// The lists' records, for tests.
struct LobbyListsState {
    LobbyListMotion rooms, people, friends;
    int32_t rooms_first, people_first, friends_first;
};
extern LobbyListsState lobbypage_lists;

// ---- The room panel.

void lobbypage_room_panel(void);
// The next-match banner at a top y: its bottom (top + 142).
double lobbypage_room_banner(double top);
// The fill of one seat's half of the banner area (left, width, top).
void lobbypage_seat_fill(double left, double width, double top, int seat, double fraction, double opacity,
                         uint32_t colour);
// The queue's row motion: a row of this frame at its target y with its queue number; its
// animated y, slide offset and opacity factor.
void lobbypage_queue_row_place(const char* name, double target_y, int number, double* y, double* slide,
                               double* opacity);
// A previous row's current animated y.
double lobbypage_queue_row_y(int previous_row);
// After all rows: draws the leaving rows and makes this frame's rows the previous ones.
void lobbypage_queue_rows_end(void);
// One queue (number above 0) or spectator row at a y; item is its (109, index) item.
void lobbypage_queue_row(const char* name, double slide, double y, int number, int item_index);
void lobbypage_queue_row_animated(const char* name, double target_y, int number, int item_index);

enum { LOBBY_QUEUE_ROWS = 18, LOBBY_QUEUE_LEAVING = 8 };
struct LobbyQueueRow {
    char name[17];
    double target, origin;
    int32_t number;
    uint64_t glide_start, appear_start;
};
struct LobbyQueueLeaving {
    char name[17];
    int32_t number;
    double y;
    uint64_t time;
};
struct LobbyQueueMotion {
    LobbyQueueRow rows[LOBBY_QUEUE_ROWS], previous[LOBBY_QUEUE_ROWS];
    int32_t row_count, previous_count;
    LobbyQueueLeaving leaving[LOBBY_QUEUE_LEAVING];
    int32_t leaving_count;
    uint32_t frame_stamp;
    int32_t fresh; // this frame's rows came without a frame before them
};
struct LobbySeatClock {
    char name[17];
    int32_t ready;
    uint64_t clock; // 0 clear
};
struct LobbyBannerState {
    LobbySeatClock seats[2];
    int32_t both;
    uint64_t both_clock;
    double sweep; // m of the last banner: 1 at rest
};
extern LobbyQueueMotion lobbypage_queue_motion;
extern LobbyBannerState lobbypage_banner_state;

// ---- Room settings.

// The settings panel right of the room panel; editable when the own name is the host's.
void lobbypage_room_settings(int editable);
// The eight rows at (x, top, width, step) on canvas for a room's settings.
void lobbypage_settings_rows(const UiCanvas* canvas, double x, double top, double width, double step,
                             const LobbyRoomSettings* room, int password_set, int editable);
// The value shown on row 0-7 (before shortening), into out.
void lobbypage_setting_value(const LobbyRoomSettings* room, int row, int password_set, int editable,
                             char* out, int size);
// The room code line at (x, top, width), only when the room has a code.
void lobbypage_room_code(double x, double top, double width);

// Forgets every record above (for tests).
void lobbypage_home_reset_for_tests(void);
