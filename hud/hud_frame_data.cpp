// The frame data panel: both fighters' last 80 frames as cells, their marks and run lengths,
// and the six figures per fighter the training hooks work out; the HELP page's sample cells;
// the HUD's label table.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"

// Turns the training ring into a drawn panel, and byte triples into sample strips, through one
// shared cell painter. The panel is rebuilt only when its key, height or visibility calls for it;
// cells go down first, then digits, then the marks that overhang a cell, then the figures. The
// hatch, triangle and dot are computed pixel by pixel and cached per cell size. Their pixel
// functions take no scale argument and read this global instead, so hud_frame_icons_prepare sets
// it before making any picture. Both drawing routines also borrow the shared hud_font and put it
// back at the end.
double hud_pixel_scale = 1;

namespace {

enum { SLOT = 1, CELLS = TRAINING_RING_FRAMES };

double clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// A premultiplied word of colour bytes already scaled by the alpha.
uint32_t premultiplied(double alpha, double r, double g, double b) {
    auto byte = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : lround(v)); };
    return byte(alpha) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The kinds' fills (0xRRGGBB); 11 and 13 are pictures, 12 a white bar.
const uint32_t KIND_COLOUR[14] = {0x181B24, 0x181B24, 0x19BE73, 0xE43048, 0x7A808C, 0x2369D2, 0x965828,
                                  0x46BEEB, 0xF08C1E, 0xFFFF0A, 0x9646C8, 0x181B24, 0xFFFFFF, 0x181B24};
const uint32_t YELLOW = 0xFFFF0A;

HudFrameIcons g_icons;

// The hooks' frame ring; null while none is connected.
const TrainingFrameRing* ring_or_null(void) {
    return hud_game_hooks.training_frame_ring ? hud_game_hooks.training_frame_ring() : nullptr;
}

void draw_digit_text(UiDrawList* list, int left, int top, int right, int bottom, const char* text,
                     int shadow) {
    const UiRect box{left, top, right, bottom};
    hud_draw_text(list, &box, text, 0xFFFFFF, 1, shadow);
}

// The panel's sizes for its scale x.
struct Geometry {
    double x;
    int W, H, P, E, G, T, S;
};

// Each size is rounded on its own, so positions must be built from these integers, not from x
// again. The pitch P exceeds the width W by 4 units, which leaves the black backing visible
// between cells. S stays at least 1, so the shadow survives small scales.
Geometry geometry(double x) {
    return {x,
            hud_px(27 * x),
            hud_px(46 * x),
            hud_px(31 * x),
            hud_px(5 * x),
            hud_px(8 * x),
            hud_px(62 * x),
            hud_px(3 * x) > 1 ? hud_px(3 * x) : 1};
}

// The run-length digits of one row: each cell that ends a run writes its number backwards
// over the run, one digit a cell, hatched frames taking none.
void draw_run_lengths(UiDrawList* list, const Geometry& g, const TrainingFrameEntry* row, int row_top,
                      int gap) {
    // A run of 12 ending at cell 5 puts "2" in cell 5 and "1" in cell 4; from cell 0 the walk
    // wraps to the last cell. A hatched cell is stepped over without using up a digit, so a run
    // keeps its number across a freeze. The gap or another kind ends the walk, and digits still
    // unwritten are dropped.
    for (int j = 0; j < CELLS; j++) {
        const int kind = row[j].code;
        if (j == gap || row[j].run == 0 || !((kind >= 2 && kind <= 10) || kind > 13)) continue;
        char digits[8];
        int left = snprintf(digits, sizeof digits, "%d", row[j].run);
        int cell = j;
        for (int visited = 0; visited < CELLS && left > 0; visited++, cell = (cell + CELLS - 1) % CELLS) {
            if (cell == gap) break;
            if (row[cell].code == 11) continue;
            if (row[cell].code != kind) break;
            const char digit[2] = {digits[--left], 0};
            const int cx = g.E + cell * g.P;
            // The box reaches one pitch past the cell on both sides, so a digit wider than its
            // cell still has room.
            draw_digit_text(list, cx - g.P, row_top, cx + g.W + g.P, row_top + g.H, digit, g.S);
        }
    }
}

} // namespace

// ---- Pictures.

UiPicture hud_picture_from_pixels(int width, int height,
                                  uint32_t (*pixel)(int x, int y, int width, int height)) {
    // Bad sizes or a null callback give 0, the same value the icons use for no picture. The 4096
    // limit also bounds the buffer, at 64 MiB for the largest picture.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || !pixel) return 0;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y, width, height);
    return ui_picture_add(width, height, pixels.data());
}

// Diagonal grey stripes on opaque black. The phase t counts from the bottom left corner, and e is
// the pixel's coverage by a stripe centred in each period. At scale 1 the period is 9 and the half
// width about 2.12: t = 4 is full grey, while the corner pixel has t = 1 and stays black.
uint32_t hud_pixel_frozen_hatch(int x, int y, int, int h) {
    const double s = 9 * hud_pixel_scale;
    if (s <= 0) return 0xFF000000u;
    double t = fmod((h - y - 1 + 0.5) + (x + 0.5), s);
    if (t < 0) t += s;
    double e = 3 * hud_pixel_scale * 0.7071 - fabs(t - s / 2) + 0.5;
    if (e > 1) e = 1;
    if (e <= 0) return 0xFF000000u;
    return premultiplied(255, 150 * e, 156 * e, 170 * e);
}

// A triangle pointing down, yellow within a black edge. e is the distance inside the slanted side,
// measured along the row; f is the outer coverage and g the yellow's, which starts a pixel further
// in. For 27 by 19, the top row's half width is about 13.14: its middle pixel is full yellow, its
// first has f near 0.64 and g 0, so it is translucent black.
uint32_t hud_pixel_cancel_triangle(int x, int y, int w, int h) {
    const double e = (1 - (y + 0.5) / h) * w / 2 - fabs(x + 0.5 - w / 2.0);
    const double f = clamp01(e + 0.5), g = clamp01(e - 1);
    if (f <= 0) return 0;
    return premultiplied(255 * f, 255 * g * f, 200 * g * f, 12 * g * f);
}

// h covers the whole disc and m the red part, smaller by a rim of 2 scaled pixels but never under
// 1, so the black outline lasts at small sizes. The colours are multiplied by h as well because
// the word is premultiplied.
uint32_t hud_pixel_red_dot(int x, int y, int d, int) {
    const double c = (d - 1) / 2.0;
    const double r = hypot(x - c, y - c);
    const double inner = 2 * hud_pixel_scale > 1 ? 2 * hud_pixel_scale : 1;
    const double h = clamp01(d / 2.0 - r + 0.5), m = clamp01(d / 2.0 - inner - r + 0.5);
    if (h <= 0) return 0;
    return premultiplied(255 * h, 255 * m * h, 40 * m * h, 40 * m * h);
}

void hud_frame_icons_prepare(HudFrameIcons* icons, int cell_width, int cell_height, double scale) {
    hud_pixel_scale = scale;
    // A handle no longer in use (the pictures were all dropped) is made again too.
    int32_t w = 0, h = 0;
    // Only the hatch is asked for its size; it stands for all three pictures. The scale is not
    // compared, so two scales that round to the same cell size share the pictures already made.
    ui_picture_size(icons->hatch, &w, &h);
    if (w > 0 && icons->cell_width == cell_width && icons->cell_height == cell_height) return;
    for (UiPicture* p : {&icons->hatch, &icons->cancel, &icons->dot}) {
        if (*p) ui_picture_free(*p);
        *p = 0;
    }
    icons->cell_width = cell_width;
    icons->cell_height = cell_height;
    // The low bit is set to make the diameter odd, which puts the dot's centre on a pixel: 18
    // becomes 19, matching the 2R + 1 square it is drawn into when R is 9.
    const int d = hud_px(18 * scale) | 1;
    icons->hatch = hud_picture_from_pixels(cell_width, cell_height, hud_pixel_frozen_hatch);
    icons->cancel = hud_picture_from_pixels(cell_width, hud_px(19 * scale), hud_pixel_cancel_triangle);
    icons->dot = hud_picture_from_pixels(d, d, hud_pixel_red_dot);
}

// ---- Cells.

void hud_cell_stripes(UiDrawList* list, int x, int y, int w, int h, double scale, uint32_t colour,
                      int groups) {
    // With scale 1 and h = 46, l is 2, the margin g is 7 and q is 6; 46 - 14 = 32 just fits l +
    // 5q, so the pitch stays 6. m0 becomes 9, and the stripes end at 9, 15, 21, 27, 33 and 39,
    // leaving 7 free above and below. A shorter cell squeezes the pitch, though never below l + 1,
    // so stripes cannot merge.
    const int l = hud_px(2 * scale) > 1 ? hud_px(2 * scale) : 1;
    const int g = hud_px(7 * scale) > hud_px(4 * scale) + 1 ? hud_px(7 * scale) : hud_px(4 * scale) + 1;
    int q = hud_px(6 * scale);
    if (h - 2 * g < l + 5 * q) q = (h - 2 * g - l) / 5;
    const int p = q > l + 1 ? q : l + 1;
    const int m0 = l + ((h - 5 * p - l) / 2 > 0 ? (h - 5 * p - l) / 2 : 0);
    static const int PAIR_BIT[3] = {1, 8, 2};
    for (int k = 0; k < 6; k++) {
        const int m = m0 + k * p;
        if (m > h) break;
        // Bit 4 draws all six stripes; otherwise bits 1, 8 and 2 pick the top, middle and bottom
        // pair.
        if (!(groups & 4) && !(groups & PAIR_BIT[k / 2])) continue;
        ui_fill_rect(list, x, y + m - l, x + w, y + m, colour);
    }
}

// Paints only what lies inside the cell. Marks 0x20 and 0x40 reach beyond it, so the callers draw
// those themselves. A kind outside the colour table gets the empty cell's fill.
void hud_frame_cell_draw(UiDrawList* list, const HudFrameIcons* icons, int x, int y, int w, int h,
                         double scale, int kind, int marks) {
    const int r = hud_px(8 * scale);
    if (kind == 12)
        ui_fill_rect(list, x + r, y, x + w - r, y + h, ui_rgba(0xFFFFFF, 255));
    else if (kind == 13)
        ui_draw_picture(list, icons->hatch, x + r, y, x + w - r, y + h, 0xFFFFFFFFu, 0);
    else if (kind == 11)
        ui_draw_picture(list, icons->hatch, x, y, x + w, y + h, 0xFFFFFFFFu, 0);
    else
        ui_fill_rect(list, x, y, x + w, y + h, ui_rgba(KIND_COLOUR[kind >= 0 && kind < 14 ? kind : 0], 255));

    // The full set of stripes wins over the pairs, and 0x8 turns it yellow even when 0x4 is set
    // too.
    if (marks & (0x4 | 0x8))
        hud_cell_stripes(list, x, y, w, h, scale, ui_rgba(marks & 0x8 ? YELLOW : 0, 255), 4);
    else if (marks & (0x80 | 0x100 | 0x200))
        hud_cell_stripes(list, x, y, w, h, scale, ui_rgba(0, 255),
                         (marks & 0x80 ? 1 : 0) | (marks & 0x200 ? 8 : 0) | (marks & 0x100 ? 2 : 0));
    if (marks & 0x10) ui_fill_rect(list, x, y + h - r, x + w, y + h, ui_rgba(0xFFFFFF, 255));
    // The outline comes last so it stays visible over the stripes and the bottom band; with both
    // bits set, 0x2's thicker yellow one is used.
    if (marks & (0x1 | 0x2)) {
        const int t = marks & 0x2 ? hud_px(4 * scale) : hud_px(3 * scale);
        const uint32_t c = ui_rgba(marks & 0x2 ? YELLOW : 0xFFFFFF, 255);
        ui_fill_rect(list, x, y, x + w, y + t, c);
        ui_fill_rect(list, x, y + h - t, x + w, y + h, c);
        ui_fill_rect(list, x, y + t, x + t, y + h - t, c);
        ui_fill_rect(list, x + w - t, y + t, x + w, y + h - t, c);
    }
}

// ---- The panel.

int hud_frame_data_area(double* top, double* bottom) {
    // The outputs are left untouched when the panel is hidden, and either pointer may be null. The
    // bottom is the top plus the panel's height: 62 + 8 + 2 * 46 + 60 = 222 units, times 0.9 /
    // 2123, is about 0.0941. A change to the panel's sizes or its position 796 must be carried
    // over here.
    if (!hud_training_panel_shown(0)) return 0;
    if (top) *top = 0.796;
    if (bottom) *bottom = 0.8901121055110692;
    return 1;
}

void hud_frame_data_panel(int height) {
    const TrainingFrameRing* ring = ring_or_null();
    const int shown = ring && hud_training_panel_shown(0);
    // The ring's version, and the language its labels are drawn in.
    const int32_t key =
        ring ? int32_t(uint32_t(ring->version) * 31u + (port_settings.japanese ? 1u : 0u)) : 0;
    // The ring is read without a null check from here on, so a panel that is not shown must leave
    // at this line.
    if (!hud_panel_needs_redraw(SLOT, shown, key, height)) return;
    const Geometry g = geometry(height / 2123.0 * 0.9);
    const double x = g.x;
    UiDrawList* list = &hud_panels[SLOT].list;
    const int width = g.W + 79 * g.P + 2 * g.E;
    ui_list_begin(list, width, g.T + (g.G + 2 * g.H) + hud_px(60 * x));
    hud_frame_icons_prepare(&g_icons, g.W, g.H, x);
    ui_fill_rect(list, 0, g.T - g.E, width, g.T + g.G + 2 * g.H + g.E, ui_rgba(0, 255));

    // A count below 0 (any word may come back with a replay's snapshot) is a cleared ring.
    const int32_t count = ring->count > 0 ? ring->count : 0;
    // Once the ring is full, the slot due to be overwritten next is shown blank to part new frames
    // from old. With a count of 85 the gap is 5 and the newest cell 4, so cells 6 to 79 belong to
    // the previous lap and are darkened. Before that, -1 matches no cell.
    const int gap = count >= CELLS ? count % CELLS : -1;
    const int newest = (count + CELLS - 1) % CELLS;
    const int row_top[2] = {g.T, g.T + g.H + g.G};
    const UiFont before = hud_font;
    for (int side = 0; side < 2; side++) {
        const TrainingFrameEntry* row = ring->rows[side];
        for (int i = 0; i < CELLS; i++) {
            const int cx = g.E + i * g.P;
            if (i == gap) {
                hud_frame_cell_draw(list, &g_icons, cx, row_top[side], g.W, g.H, x, 0, 0);
                continue;
            }
            hud_frame_cell_draw(list, &g_icons, cx, row_top[side], g.W, g.H, x, row[i].code, row[i].flags);
            if (count > CELLS && i > newest && row[i].code != 0)
                ui_fill_rect(list, cx, row_top[side], cx + g.W, row_top[side] + g.H, ui_rgba(0, 140));
        }
    }
    // Digits wait until both rows are painted, since a digit's box spans the neighbouring cells,
    // whose fills would otherwise cover it.
    hud_font = ui_font(0, -hud_px(34 * x), hud_px(34 * x) < 28);
    for (int side = 0; side < 2; side++)
        draw_run_lengths(list, g, ring->rows[side], row_top[side], gap);

    const int R = hud_px(9 * x);
    for (int side = 0; side < 2; side++) {
        for (int i = 0; i < CELLS; i++) {
            if (i == gap) continue;
            const int marks = ring->rows[side][i].flags, cx = g.E + i * g.P;
            if (marks & 0x20)
                ui_draw_picture(list, g_icons.cancel, cx, row_top[side] - g.E, cx + g.W,
                                row_top[side] + hud_px(14 * x), 0xFFFFFFFFu, 0);
            // The dot sits midway between the rows and serves both fighters, so player 2's mark is
            // skipped when player 1's has already drawn it in that column.
            if ((marks & 0x40) && (side == 0 || !(ring->rows[0][i].flags & 0x40))) {
                const int mx = cx + g.W / 2, my = g.T + g.H + g.G / 2;
                ui_draw_picture(list, g_icons.dot, mx - R, my - R, mx + R + 1, my + R + 1, 0xFFFFFFFFu, 0);
            }
        }
    }

    // The figures: above the rows for player 1, below them for player 2.
    static const char* const LABELS[6] = {"Startup",   "Active",   "Recovery",
                                          "Advantage", "Movement", "M. Advantage"};
    const int size = hud_px(40 * x);
    const UiFont value_font = ui_font(0, -size, size < 28), label_font = hud_label_font(-size);
    const int lift = hud_px(0.7 * size) / 2 - ui_font_ascent(value_font);
    const int line_top[2] = {g.T - hud_px(37 * x) + lift, g.T + g.G + 2 * g.H + hud_px(35 * x) + lift};
    const int line = ui_font_line_height(value_font);
    const uint32_t light = hud_swap_rb(0xEBEBF0);
    for (int side = 0; side < 2; side++) {
        int at = g.E;
        const int top = line_top[side];
        for (int k = 0; k < 6; k++) {
            const char* label = hud_translate_label(LABELS[k]);
            const UiRect label_box{at, top, at + 4 * width, top + line};
            hud_font = label_font;
            hud_draw_text_baseline(list, &label_box, value_font, label, hud_swap_rb(0xFFC80C), 0, 0);
            at += hud_text_width(list, value_font, "  ") + hud_text_width(list, label_font, label);
            // The figures alternate by side, so player 2's Advantage (k = 3) is figures[7].
            const int32_t v = ring->figures[2 * k + side];
            const bool advantage = k == 3 || k == 5;
            char text[16];
            uint32_t colour = light;
            // Tested before the signs, so the marker for no figure is never coloured or printed as
            // a number.
            if (v == TRAINING_NO_FIGURE)
                snprintf(text, sizeof text, "-");
            else if (advantage && v > 0)
                snprintf(text, sizeof text, "%+d", v), colour = hud_swap_rb(0x5AE66E);
            else if (advantage && v < 0)
                snprintf(text, sizeof text, "%d", v), colour = hud_swap_rb(0xFF5046);
            else
                snprintf(text, sizeof text, "%d", v);
            hud_font = value_font;
            const UiRect value_box{at, top, at + 4 * width, top + line};
            hud_draw_text(list, &value_box, text, colour, 0, 0);
            char column[32];
            // The step is the width of a widest expected value plus spaces, not of the text drawn,
            // so the labels further right hold still as the figures change.
            snprintf(column, sizeof column, "%s        ", advantage ? "-999" : "999");
            at += hud_text_width(list, value_font, column);
        }
        hud_font = value_font;
        const UiRect side_box{g.E, top, g.E + g.W + 79 * g.P, top + line};
        hud_draw_text(list, &side_box, side == 0 ? "1P" : "2P", light, 2, 0);
    }
    hud_font = before;
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(SLOT, list, 1, 1, 796, 0);
}

// ---- The HELP page's samples.

void hud_frame_strip_sample_size(int c, int n, int rows, int* width, int* height) {
    const double x = c / 46.0;
    if (width) *width = 2 * hud_px(5 * x) + (n - 1) * hud_px(31 * x) + hud_px(27 * x);
    if (height) *height = c * rows + 2 * hud_px(5 * x) + (rows - 1) * hud_px(8 * x);
}

void hud_frame_strip_sample(UiDrawList* list, int x0, int y0, int c, const uint8_t* cells, int n, int rows) {
    // Kept apart from the panel's icons, because one shared set would be rebuilt whenever drawing
    // switched between the two cell sizes.
    static HudFrameIcons sample_icons;
    if (!cells || n <= 0 || rows <= 0) return;
    const double x = c / 46.0;
    const int W = hud_px(27 * x), P = hud_px(31 * x), E = hud_px(5 * x), G = hud_px(8 * x),
              S = hud_px(3 * x) > 1 ? hud_px(3 * x) : 1;
    hud_frame_icons_prepare(&sample_icons, W, c, x);
    ui_fill_rect(list, x0, y0, x0 + 2 * E + (n - 1) * P + W, y0 + rows * c + 2 * E + (rows - 1) * G,
                 ui_rgba(0, 255));
    const UiFont before = hud_font;
    hud_font = ui_font(0, -hud_px(34 * x), hud_px(34 * x) < 28);
    for (int k = 0; k < rows; k++) {
        for (int i = 0; i < n; i++) {
            // Three bytes a cell, row after row: kind, marks, and a character or 0 for none. With
            // n = 10, cell 2 of row 1 starts at byte 36. One byte of marks cannot hold 0x100 or
            // 0x200.
            const uint8_t* cell = cells + 3 * (size_t(k) * size_t(n) + size_t(i));
            const int cx = x0 + E + i * P, cy = y0 + E + k * (c + G);
            hud_frame_cell_draw(list, &sample_icons, cx, cy, W, c, x, cell[0], cell[1]);
            if (cell[2]) {
                const char text[2] = {char(cell[2]), 0};
                draw_digit_text(list, cx - P, cy, cx + W + P, cy + c, text, S);
            }
            if (cell[1] & 0x20)
                ui_draw_picture(list, sample_icons.cancel, cx, cy - E, cx + W, cy + hud_px(14 * x),
                                0xFFFFFFFFu, 0);
            // Here only the first row's mark counts, and a single row has no space between rows to
            // put the dot in.
            if ((cell[1] & 0x40) && k == 0 && rows > 1) {
                const int R = hud_px(9 * x), mx = cx + W / 2, my = y0 + E + c + G / 2;
                ui_draw_picture(list, sample_icons.dot, mx - R, my - R, mx + R + 1, my + R + 1, 0xFFFFFFFFu,
                                0);
            }
        }
    }
    hud_font = before;
}

// ---- Labels.

const char* hud_translate_label(const char* english) {
    // The size is written out, so it must change with the rows: an unfilled row would hand strcmp
    // a null pointer.
    static const char* const TABLE[30][2] = {
        {"Startup", "発生"},
        {"Active", "持続"},
        {"Recovery", "硬直"},
        {"Advantage", "硬直差"},
        {"i-Frames", "無敵"},
        {"full", "完全"},
        {"Super", "超必殺技"},
        {"No Inputs", "入力不可"},
        {"Grounded", "着地"},
        {"Kara", "空キャンセル"},
        {"RC", "RC"},
        {"Damage", "ダメージ"},
        {"Combo damage", "コンボダメージ"},
        {"Combo hits", "コンボ数"},
        {"Max damage", "最大ダメージ"},
        {"Stun", "気絶値"},
        {"Contact frame", "接触フレーム"},
        {"Attack type", "攻撃属性"},
        {"Low", "下段"},
        {"High", "上段"},
        {"Overhead", "中段"},
        {"Movement", "移動"},
        {"M. Advantage", "移動硬直差"},
        {"block", "ガード"},
        {"parry", "ブロッキング"},
        {"throw", "投げ"},
        {"hit", "ヒット"},
        {"Recording", "記録中"},
        {"Recorded", "記録完了"},
        {"Playing", "再生中"},
    };
    // Null, English and labels missing from the table all return the caller's own pointer, so the
    // result lives only as long as that string does. Matching is exact, including case.
    if (!english || !port_settings.japanese) return english;
    for (const auto& pair : TABLE)
        if (strcmp(pair[0], english) == 0) return pair[1];
    return english;
}
