#pragma once
// The wallpaper in the bars beside the 4:3 game picture: a picture the user chose from the
// "Wallpapers" folder beside the program, drawn to cover the window into a draw list that
// paint shows as overlay layer 26 (under the game picture, so only the bars show it), with an
// optional soft shadow along the picture's edges. At the first start the folder is made and
// a wallpaper of the program's own, "Diamonds.png", written into it by a thread of its own.
// Everything but that writer runs on the main thread.
#include <stdint.h>
#include "ui/ui_draw_list.h"
#include "ui/ui_picture.h"

enum : int32_t {
    WALL_DIAMONDS_WIDTH = 3840,
    WALL_DIAMONDS_HEIGHT = 2160,
    WALL_DIAMONDS_CELL = 216,
    WALL_DIAMONDS_LINE = 24,
    WALL_CHECKED_ROWS = 48, // rows compared to recognise an earlier version's diamonds
    WALL_NAME_MAX = 260,    // a listed name holds at most 259 characters
};

// The pattern parameters of the diamonds that earlier versions wrote (never centred): a
// Diamonds.png that matches one of them is made again; any other is the user's and is kept.
struct WallPattern {
    double cell, line_width;
};
inline constexpr WallPattern WALL_EARLIER_PATTERNS[2] = {{192, 20}, {240, 28}};

// The wallpaper's state (main thread).
struct WallState {
    char current[WALL_NAME_MAX] = "\x01"; // the name loaded for; at start equal to no setting
    UiPicture picture;                    // 0: none
    int32_t width, height;                // after shrinking
    UiDrawList list;
    int32_t drawn; // the last drawing drew at least one bar: layer 26 is shown
    // The last layout drawn for (laid_out 0: none, draw again).
    int32_t laid_out;
    int32_t window_width, window_height;
    int32_t picture_left, picture_top, picture_width, picture_height;
    int32_t shadow;
};
extern WallState wall_state;

// At start, right after the settings are read: makes the Wallpapers folder and writes
// Diamonds.png into it when the folder is new; when the folder exists and holds a
// Diamonds.png, checks whether an earlier version wrote it and makes it again if so. The
// writer runs on a thread of its own; the program does not wait for it.
void wall_init(void);

// The file names in the Wallpapers folder that can be chosen (".png", ".jpg", ".jpeg",
// ".bmp", without regard to case; no folders), sorted without regard to case, at most
// capacity of them: the count. 0 when the folder is missing.
int32_t wall_list(char (*names)[WALL_NAME_MAX], int32_t capacity);

// Before every present: loads the chosen wallpaper when the setting changed (or the window
// grew past what the shrunk picture serves) and draws the list again when the layout, the
// shadow setting or the list's freshness changed.
void wall_update(void);

// The two steps of wall_update. wall_load frees the picture and loads the chosen one (only a
// bare file name inside the folder is read); wall_draw draws the bars and the shadow for the
// window's size.
void wall_load(void);
void wall_draw(void);

// The wallpaper's draw list when its last drawing drew a bar, else null (overlay layer 26).
UiDrawList* wall_shown_list(void);

// One pixel of the diamonds (x, y in a 3840 x 2160 picture; centred puts a crossing of the
// lines at its middle) in the order blue, green, red.
void wall_pattern_pixel(int32_t x, int32_t y, double cell, double line_width, int centred, uint8_t bgr[3]);

// For tests: waits up to timeout_ms for a running Diamonds writer (1 when none runs), and
// forgets the wallpaper (its picture freed, the list emptied).
int wall_wait_for_writer(uint32_t timeout_ms);
void wall_reset_for_tests(void);
