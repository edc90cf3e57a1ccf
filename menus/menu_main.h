#pragma once
// The main menu over the game's mode select and the menus' random music (menus/menu_main.cpp).
// Main thread, once a frame from the frame loop.
#include <stdint.h>

#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_picture.h"

// One tile as this frame draws it: style 0 plain, 1 turning, 2 highlighted; its drawing layer
// (0-3); its label (0-8) and the label it turns to (-1 none); amount (the plain tile's dimming
// or the turn's fraction), glow, pulse and fill colour (0xRRGGBB).
struct MenuMainTile {
    int32_t style, layer, label, second_label;
    double amount, glow, pulse;
    uint32_t fill;
};

// What the main menu keeps between frames.
struct MenuMainState {
    int32_t last_tile, tile_frames; // the highlighted tile and its frames
    int32_t counter;                // the kind choice's open counter, 0-50
    int32_t last_kind, kind_frames; // the team kind shown (-1 none) and its frames
    int32_t kind_moved;             // the kind changed since the choice opened
    int32_t shown;
    int32_t frames_drawn;
    double total_ms, longest_ms;
    int32_t row; // the description row of the last frame
    MenuMainTile tiles[6];
    int32_t width, height; // the picture size drawn for
    // How far below the line's middle the tile labels (the 54 and the 66 lettering) are drawn so
    // that the ink of "H" is centred on a tile; measured again after each size change, and
    // again each frame until the letter is in the sheet (offsets_measured).
    double label_offset[2];
    int32_t offsets_measured;
    // The slanted corner under the description box, made for width x height (remade after a
    // size change; 0 until the renderer takes pictures).
    UiPicture corner;
    int32_t corner_width, corner_height;
    UiDrawList list;
};
extern MenuMainState menu_main_state;

// Per frame: shows the menu while the game is in its mode select (and neither the online pages
// nor REPLAYS cover it), else hides it once, logging its frame statistics.
void menu_main_frame(void);
// The frame's tile states, counters and description row (the first half of menu_main_frame):
// 0 when the menu is hidden.
int menu_main_update(void);
// At start-up and after a language switch: draws every description row and label once so their
// letters exist, and logs the time taken.
void menu_main_prepare(void);
int menu_main_hidden_by_online(void);
int menu_main_hidden_by_replays(void);
// A description row's two lines (null or "" when absent) in the language.
void menu_main_description(int row, int japanese, const char* lines[2]);
// "Ver. <version>", or "Test build" for an empty version.
void menu_main_version_text(const char* version, char* out, int size);
// Half the font's line height minus the middle of the ink of "H" (0 while the letter has no
// ink yet): drawing a text centred on its line this much lower centres its capitals.
double menu_main_label_offset(UiFont font);
// The slanted corner picture at scale s (design units to pixels): black, its left edge running
// from x 988 at y 914 to the right by 0.75 a unit down to y 938, anti-aliased, and solid to
// x 1174. Writes its pixel rectangle (left, top, right, bottom; right and bottom exclusive)
// and its premultiplied pixels, row by row, into pixels when that holds at least
// (right - left) x (bottom - top) words: that count, or 0 when the rectangle is empty or
// larger than capacity.
int menu_main_corner_pixels(double s, int32_t rect[4], uint32_t* pixels, int capacity);
// The corner picture for scale s registered (the caller keeps and frees it), 0 when it could
// not be made.
UiPicture menu_main_corner_picture(double s);
// The projective matrix (row-major 3 x 3, for ui_list_set_transform) that turns the plane
// about the vertical line through (cx, cy) by angle radians, seen from distance in front of
// that point.
void menu_main_turn_matrix(double cx, double cy, double angle, double distance, double m[9]);
// Per channel a + (b - a) x t, rounded (0xRRGGBB).
uint32_t ui_colour_lerp(uint32_t a, uint32_t b, double t);

// Picks a menu track other than the last one and starts it when the game's music is on (the
// pick advances either way): the track picked.
int menu_play_random_music(void);
// The random state and the last pick (for tests).
void menu_music_seed_for_tests(uint32_t state, int last);
