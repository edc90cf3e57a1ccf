#pragma once
// The lobby pages' scrolling lists: the rows of a frame, the motion record that lets a row
// glide to its new place, fade in when new and out when gone, with the eased scroll; the
// staggered slide after a tab switch; the map from rows to card items; and the drawer that
// clips, fades the edges, draws the rows, the highlight and the scroll bar. Rows are 70
// design units apart and 62 tall. Motion records are static, one per list, and used only on
// the main thread while the pages draw.
#include <stdint.h>

enum {
    LOBBY_LIST_ROWS = 512,
    LOBBY_LIST_LEAVING = 24,
    LOBBY_ROW_KEY_SIZE = 24,
    LOBBY_ROW_DATA_SIZE = 60,
};

// One row as the drawer receives it.
struct LobbyListRow {
    int32_t item_position;             // in the view's item list, -1 not selectable (and for leaving rows)
    char key[LOBBY_ROW_KEY_SIZE];      // the row's identity across frames
    uint8_t data[LOBBY_ROW_DATA_SIZE]; // the row's own record, copied from the lobby state
};

struct LobbyLeavingRow {
    LobbyListRow row;
    double position; // where it stood when it left
    uint64_t time;
};

struct LobbyListMotion {
    uint32_t frame_stamp; // the frame counter of the last update (0 never)
    int32_t row_count;
    int32_t selected_row;
    LobbyListRow previous[LOBBY_LIST_ROWS];
    double move_origin[LOBBY_LIST_ROWS];
    uint64_t move_start[LOBBY_LIST_ROWS];   // 0 not gliding
    uint64_t appear_start[LOBBY_LIST_ROWS]; // 0 fully in
    LobbyLeavingRow leaving[LOBBY_LIST_LEAVING];
    int32_t leaving_count;
    double scroll_from, scroll_to;
    uint64_t scroll_start; // 0 no easing
};

// Set while the frozen copy of an outgoing tab is drawn (its records are left alone), and
// while a list is drawn with the tab switch's slide.
extern int32_t lobbypage_drawing_frozen;
extern int32_t lobbypage_slide_rows;

// Updates the record from this frame's rows, once a frame before drawing.
void lobbypage_list_track(LobbyListMotion* motion, const LobbyListRow* rows, int count, double wanted_first);
// The row's animated position in rows.
double lobbypage_list_row_position(LobbyListMotion* motion, int row);
// The eased first visible row.
double lobbypage_list_scroll(LobbyListMotion* motion);
// The tab-switch slide of the row shown k-th from the top: its opacity factor and x offset.
void lobbypage_row_stagger(int k, double* factor, double* x_offset);
// Fills map (512 entries) from a row's index in its lobby-state list to its item position.
void lobbypage_item_rows(int kind, int32_t map[LOBBY_LIST_ROWS]);

// Draws one row at (x offset, y) of the list.
typedef void (*LobbyRowDrawer)(const LobbyListRow* row, double x_offset, double y, int selected, void* data);
// Draws the list's rows (selected -1 for none) from left, top with visible rows shown.
void lobbypage_list(LobbyListMotion* motion, const LobbyListRow* rows, int count, int selected, double left,
                    double width, double top, int visible, double wanted_first, LobbyRowDrawer drawer,
                    void* data, int highlight_kind);

// What the last lobbypage_list drew, for tests.
struct LobbyListDrawn {
    double scroll;
    double top_band, bottom_band; // design units, 0 no fade
    int32_t scroll_bar;
    double up_alpha, down_alpha;
    int32_t rows_drawn, leaving_drawn;
    int32_t highlight_placed;
    double highlight_y;
};
extern LobbyListDrawn lobbypage_list_drawn;
