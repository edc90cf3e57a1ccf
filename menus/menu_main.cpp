// The program's main menu drawn over the game's own mode select: the title, six mode tiles, the
// team-kind choice that opens on ARCADE and VERSUS, the description box, the version and the
// report notice, into a list of its own shown as placed layer 13; and the menus' random music.
// The game's mode select keeps the choice (its cursor, sounds and hand-over). Main thread.
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_main.h"
#include "menus/menu_game.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menus_hooks.h"
#include "records_views.h"
#include "menus/menu_replays.h"
#include "base/cfg.h"
#include "base/log.h"
#include "ui/ui_canvas.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"
#include "version.h"

MenuMainState menu_main_state;

namespace {

const double PI = 3.14159265358979323846;
const char* const LABELS[9] = {"ARCADE", "VERSUS", "TRAINING", "OPTIONS", "REPLAYS",
                               "ONLINE", "RATIO",  "3 ON 3",   "SINGLE"};
const int TILE_MODES[6] = {0, 2, 3, 8, 7, 5};
const int POSITION_TILES[6] = {0, 2, 1, 5, 3, 4}; // screen positions 0-5 hold these tiles

// The program's English descriptions by row (play modes 0-8, team kinds 9-11); rows not used
// are empty.
const char* const ENGLISH[16][2] = {
    {"Play a perfect conversion of the", "arcade game."},
    {"", ""},
    {"Play a head-to-head battle between", "two players."},
    {"Practice your combos and", "special moves."},
    {"", ""},
    {"Join the Global Lobby and face other", "Vexalon fans around the world!"},
    {"", ""},
    {"Watch your recent Versus and Online", "matches, and the ones you saved."},
    {"Change the game settings.", ""},
    {"This game mode allows players to create", "teams by allocating their RATIO points."},
    {"This game mode allows players to create", "a team with exactly three characters."},
    {"This mode uses the round system and is", "a single character vs. character fight."},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
};
const char* const JAPANESE_ROW5[2] = {"グローバルロビーに参加して、", "世界中のプレイヤーと対戦しよう！"};
const char* const JAPANESE_ROW7[2] = {"最近のVERSUSやオンラインの試合と、", "保存したリプレイを見よう！"};

double smoothstep(double x) {
    x = x < 0 ? 0 : x > 1 ? 1 : x;
    return x * x * (3 - 2 * x);
}
double clamp01(double x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

int tile_of_mode(int play_mode) {
    for (int t = 0; t < 6; t++)
        if (TILE_MODES[t] == play_mode) return t;
    return 0; // a play mode without a tile highlights ARCADE
}

int position_of_tile(int tile) {
    for (int p = 0; p < 6; p++)
        if (POSITION_TILES[p] == tile) return p;
    return 0;
}

int16_t screen_word(const GameStateView* g, int n) {
    int16_t w;
    memcpy(&w, g->screen + 2 * n, 2);
    return w;
}

void hide(void) {
    MenuMainState& s = menu_main_state;
    if (!s.shown) return;
    if (menu_game_hooks.set_placed_layer) menu_game_hooks.set_placed_layer(13, nullptr, 0, 3, 0, 0);
    if (s.frames_drawn > 0)
        log_line("main menu: %d frames drawn, on average in %.2f ms, the longest in %.2f ms",
                 (int)s.frames_drawn, s.total_ms / s.frames_drawn, s.longest_ms);
    ui_list_drop_kept(&s.list);
    s.shown = 0;
    s.frames_drawn = 0;
    s.total_ms = s.longest_ms = 0;
    s.counter = 0;
    s.last_tile = -1;
    s.last_kind = -1;
    s.kind_moved = 0;
}

// Text in face 1 (or the Japanese face) at a pixel size, centred on x with its line's middle at y.
void centred(UiDrawList* list, int face, double px, const char* text, double x, double y, uint32_t colour,
             double outline, double scale = 1) {
    if (!text || !text[0]) return;
    wchar_t wide[128];
    const int n = ui_utf8_to_wide(text, wide, 128);
    const UiFont font = ui_font(face, (int)lround(px), 1);
    ui_draw_text_centred_wide(list, font, wide, n, x, y, scale, colour, outline, ui_rgba(0, 255));
}

void draw_frame(UiDrawList* list, double s, double w, int row) {
    auto X = [s](double v) { return lround(v * s); };
    const uint32_t white = ui_rgba(0xFFFFFF, 255), black = ui_rgba(0, 255);
    centred(list, 1, 92 * s, "MODE SELECT", X(640), X(114) - 46 * s * 0.5, white, 0);
    ui_rounded_box(list, 0, X(126), w, X(132), 0, white, white, 0);
    const uint32_t box = ui_rgba(0, 108);
    ui_rounded_box(list, X(114), X(762), X(1166), X(906), 0, box, box, 0);
    ui_rounded_box(list, X(106), X(738), X(1174), X(762), 0, black, black, 0);
    ui_rounded_box(list, X(106), X(906), X(1174), X(914), 0, black, black, 0);
    ui_rounded_box(list, X(106), X(762), X(114), X(906), 0, black, black, 0);
    ui_rounded_box(list, X(1166), X(762), X(1174), X(906), 0, black, black, 0);
    if (menu_main_state.corner) {
        int32_t rect[4];
        if (menu_main_corner_pixels(s, rect, nullptr, 0) > 0)
            ui_draw_picture(list, menu_main_state.corner, rect[0], rect[1], rect[2], rect[3], 0xFFFFFFFFu, 0);
    }
    centred(list, 1, 26 * s, "MODE SELECT", X(1088), X(922), ui_rgba(0x878787, 255), 0);
    const char* lines[2] = {nullptr, nullptr};
    menu_main_description(row, port_settings.japanese, lines);
    const int face = port_settings.japanese ? 3 : 2;
    const double size = (port_settings.japanese ? 38 : 46) * s;
    const int count = (lines[0] && lines[0][0]) + (lines[1] && lines[1][0]);
    if (count == 1) {
        centred(list, face, size, lines[0] && lines[0][0] ? lines[0] : lines[1], X(640), X(834), white, 0);
    } else if (count == 2) {
        centred(list, face, size, lines[0], X(640), X(806), white, 0);
        centred(list, face, size, lines[1], X(640), X(862), white, 0);
    }
    char version[64];
    menu_main_version_text(VEXA_VERSION_TEXT, version, sizeof version);
    wchar_t wide[160];
    const uint32_t soft = ui_rgba(0xFFFFFF, 200);
    const UiFont small = ui_font(2, (int)lround(17 * s), 1);
    int n = ui_utf8_to_wide(version, wide, 160);
    const double vw = ui_text_advance(small, wide, n);
    ui_draw_text_wide(list, small, wide, n, X(1266) - vw, X(956) - ui_font_line_height(small), soft, 2,
                      black);
    const char* notice = port_settings.japanese
                             ? "F1キーでいつでも不具合を報告できます。ご協力ありがとうございます。"
                             : "Press F1 at any time to report an issue. Thank you.";
    const UiFont nf = port_settings.japanese ? ui_font(3, (int)lround(12.75 * s), 1) : small;
    n = ui_utf8_to_wide(notice, wide, 160);
    ui_draw_text_wide(list, nf, wide, n, X(14), X(956) - ui_font_line_height(nf), soft, 2, black);
}

// A plain tile's label in the 54 lettering: its ink box centred across the tile, moved left by
// 3% of the ink's height (the italic's lean puts the ink's middle right of the letters' body),
// and its capitals' middle on the tile's centre line. Until the letters are in the sheet (no
// ink yet) the advance is centred instead.
void plain_label(UiDrawList* list, double s, const char* text, double cx, double cy, uint32_t colour) {
    wchar_t wide[32];
    const int n = ui_utf8_to_wide(text, wide, 32);
    const UiFont font = ui_font(1, (int)lround(54 * s), 1);
    UiRect ink = {};
    ui_text_ink_rect(font, wide, n, 0, &ink);
    const double x = ink.right > ink.left ? cx - 0.03 * (ink.bottom - ink.top) - (ink.left + ink.right) / 2.0
                                          : cx - ui_text_advance(font, wide, n) / 2;
    const double top = floor(cy + menu_main_state.label_offset[0] - ui_font_line_height(font) / 2.0 + 0.5);
    ui_draw_text_wide(list, font, wide, n, x, top, colour, 5 * s, ui_rgba(0, 255));
}

void draw_tile(UiDrawList* list, double s, const MenuMainTile& t, int position) {
    const double cx = ((position - 2.5) * 158 + 640) * s, cy = (position % 2 == 0 ? 343 : 501) * s;
    const uint32_t black = ui_rgba(0, 255);
    if (t.style == 2) {
        const double h = t.glow * t.pulse;
        const double radius = 158 * s * (1 + t.glow * (0.18 + 0.1 * t.pulse));
        const uint32_t border = h > 0 ? ui_rgba(0xFFFFFF, (uint32_t)lround(255 * h)) : black;
        ui_diamond(list, cx, cy, radius, ui_rgba(t.fill, 255), 12 * s, border, h > 0 ? 26 * s : 0, h);
        // The 66 lettering scaled down, so that the glow's sizes share one lettering.
        const double scale = (54 + 12 * t.glow) / 66;
        centred(list, 1, 66 * s, LABELS[t.label], cx, cy + menu_main_state.label_offset[1] * scale,
                ui_rgba(0xFFFFFF, 255), 5 * s, scale);
        return;
    }
    // Plain, dimmed towards darker colours; a turning tile is a plain one seen through the turn.
    const double dim = t.style == 0 ? t.amount : 0;
    const uint32_t fill = ui_colour_lerp(0xBD9000, 0x684F00, t.label < 6 ? dim : 0);
    const uint32_t text = ui_colour_lerp(0xFFFFFF, 0x969696, t.label < 6 ? dim : 0);
    int label = t.label;
    if (t.style == 1) {
        // The first half of the turn shows the old label's face; the second half the new one's,
        // turned on by a half turn less, so that it reads the right way round (the diamond is
        // the same either way).
        double angle = PI * t.amount;
        if (t.amount >= 0.5 && t.second_label >= 0) {
            label = t.second_label;
            angle -= PI;
        }
        double m[9];
        menu_main_turn_matrix(cx, cy, angle, 632 * s * 1.41421356237309505, m);
        ui_list_set_transform(list, m);
    }
    ui_diamond(list, cx, cy, 158 * s, ui_rgba(fill, 255), 12 * s, black, 0, 0);
    if (label >= 0 && label < 9) plain_label(list, s, LABELS[label], cx, cy, ui_rgba(text, 255));
    if (t.style == 1) ui_list_set_transform(list, nullptr);
}

// The corner picture for this size, made again after a size change. Until the renderer takes
// pictures it is tried again each frame; one that cannot be made (no room) is logged and not
// tried again at this size, since each try may restart the letters' sheet.
void make_corner(double s) {
    MenuMainState& m = menu_main_state;
    if (m.corner_width == m.width && m.corner_height == m.height) return;
    if (!ui_texture_hooks()) return;
    if (m.corner) ui_picture_free(m.corner);
    m.corner = menu_main_corner_picture(s);
    m.corner_width = m.width, m.corner_height = m.height;
    if (!m.corner)
        log_line("main menu: the corner picture could not be made at %d x %d", (int)m.width, (int)m.height);
}

// The two label letterings' offsets at this scale; logged once both are measured.
void measure_label_offsets(double s) {
    MenuMainState& m = menu_main_state;
    if (m.offsets_measured) return;
    const UiFont fonts[2] = {ui_font(1, (int)lround(54 * s), 1), ui_font(1, (int)lround(66 * s), 1)};
    for (int i = 0; i < 2; i++) {
        UiRect ink = {};
        ui_text_ink_rect(fonts[i], L"H", 1, 0, &ink);
        if (ink.bottom <= ink.top) return; // not in the sheet yet: the next frame measures again
        m.label_offset[i] = menu_main_label_offset(fonts[i]);
    }
    m.offsets_measured = 1;
    log_line("main menu: drawn at %d x %d (the words %.1f and %.1f lower)", (int)m.width, (int)m.height,
             m.label_offset[0], m.label_offset[1]);
}

// The game's screen-fade request tints the whole menu with the fade's colour: a fade (count
// set, kind 0 to 3) whose colour word carries an alpha above 0.
void tint_by_game_fade(UiDrawList* list) {
    const uint8_t* request = menu_game_port_request();
    if (!request) return;
    int32_t count = 0, kind = 0;
    uint32_t colour = 0;
    memcpy(&count, request, 4);
    memcpy(&kind, request + 4, 4);
    memcpy(&colour, request + 8, 4);
    if (count == 0 || kind < 0 || kind > 3 || (colour >> 24) == 0) return;
    ui_list_set_tint(list, colour & 0xFFFFFF, colour >> 24);
}

} // namespace

int menu_main_corner_pixels(double s, int32_t rect[4], uint32_t* pixels, int capacity) {
    // Its top, bottom and right edge sit on the pixels the box's bars end on; only the slant is
    // anti-aliased, by its covered share of each pixel over eight rows within it.
    const double x0 = 988 * s, y0 = 914 * s, slope = 0.75;
    const int32_t top = (int32_t)lround(y0), bottom = (int32_t)lround(938 * s),
                  right = (int32_t)lround(1174 * s);
    const int32_t left = (int32_t)floor(x0 + (top - y0) * slope);
    rect[0] = left, rect[1] = top, rect[2] = right, rect[3] = bottom;
    const int64_t w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return 0;
    const int count = (int)(w * h);
    if (!pixels) return count;
    if (count > capacity) return 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            double cover = 0;
            for (int k = 0; k < 8; k++) {
                const double edge = x0 + (top + j + (k + 0.5) / 8 - y0) * slope;
                const double c = left + i + 1 - edge;
                cover += c < 0 ? 0 : c > 1 ? 1 : c;
            }
            pixels[j * w + i] = (uint32_t)lround(cover / 8 * 255) << 24; // black, premultiplied
        }
    return count;
}

UiPicture menu_main_corner_picture(double s) {
    int32_t rect[4];
    const int count = menu_main_corner_pixels(s, rect, nullptr, 0);
    if (count <= 0) return 0;
    uint32_t* pixels = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)count);
    if (!pixels) return 0;
    menu_main_corner_pixels(s, rect, pixels, count);
    const UiPicture picture = ui_picture_add(rect[2] - rect[0], rect[3] - rect[1], pixels);
    free(pixels);
    return picture;
}

void menu_main_turn_matrix(double cx, double cy, double angle, double distance, double m[9]) {
    // A point dx right of the axis moves to dx cos(angle) across and dx sin(angle) away; seen
    // from distance it is scaled by distance / (distance + depth), the weight W = 1 + depth /
    // distance.
    const double c = cos(angle), k = sin(angle) / distance;
    m[0] = cx * k + c, m[1] = 0, m[2] = cx * (1 - c - k * cx);
    m[3] = cy * k, m[4] = 1, m[5] = -cy * k * cx;
    m[6] = k, m[7] = 0, m[8] = 1 - k * cx;
}

double menu_main_label_offset(UiFont font) {
    UiRect ink = {};
    ui_text_ink_rect(font, L"H", 1, 0, &ink);
    if (ink.bottom <= ink.top) return 0;
    return ui_font_line_height(font) / 2 - (ink.top + ink.bottom) / 2.0;
}

uint32_t ui_colour_lerp(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (uint32_t)lround(ca + (cb - ca) * t) << shift;
    }
    return out;
}

void menu_main_version_text(const char* version, char* out, int size) {
    if (version && version[0])
        snprintf(out, (size_t)size, "Ver. %s", version);
    else
        snprintf(out, (size_t)size, "Test build");
}

void menu_main_description(int row, int japanese, const char* lines[2]) {
    lines[0] = lines[1] = nullptr;
    if (row < 0 || row >= 16) return;
    if (japanese && row == 5) {
        lines[0] = JAPANESE_ROW5[0], lines[1] = JAPANESE_ROW5[1];
        return;
    }
    if (japanese && row == 7) {
        lines[0] = JAPANESE_ROW7[0], lines[1] = JAPANESE_ROW7[1];
        return;
    }
    // The game's own Japanese rows are its data (none here): the English rows stand in.
    lines[0] = ENGLISH[row][0];
    lines[1] = ENGLISH[row][1];
}

int menu_main_hidden_by_online(void) {
    // Under the white before the pages (1) and the white clearing after them (4) the menu still
    // shows; the pages themselves, and the white over them, cover it.
    const int fade = menus_hooks.lobby_white_fade_state ? *menus_hooks.lobby_white_fade_state : 0;
    return menu_state.open && menu_state.page == MENU_PAGE_ONLINE && fade != 1 && fade != 4;
}
int menu_main_hidden_by_replays(void) {
    const int transition = menu_replay_page()->transition;
    return menu_state.open && menu_state.page == MENU_PAGE_REPLAYS && transition != 1 && transition != 4;
}

int menu_main_update(void) {
    MenuMainState& s = menu_main_state;
    const uint8_t* game = menu_game_state();
    const int choosing = game && menu_game_hooks.mode_select_shown && menu_game_hooks.mode_select_shown();
    if (!choosing || menu_main_hidden_by_online() || menu_main_hidden_by_replays()) {
        hide();
        return 0;
    }
    if (!s.shown) s.last_tile = s.last_kind = -1; // a new showing
    const GameStateView* g = reinterpret_cast<const GameStateView*>(game);
    const int tile = tile_of_mode(g->play_mode);
    if (tile != s.last_tile) {
        s.last_tile = tile;
        s.tile_frames = 0;
    } else {
        s.tile_frames++;
    }
    const int open = screen_word(g, 1) != 0 && (TILE_MODES[tile] == 0 || TILE_MODES[tile] == 2);
    if (open) {
        if (s.counter < 50) s.counter++;
        const int kind = g->team_mode <= 2 ? g->team_mode : 0;
        if (kind != s.last_kind) {
            if (s.last_kind >= 0) s.kind_moved = 1;
            s.last_kind = kind;
            s.kind_frames = 0;
        } else {
            s.kind_frames++;
        }
    } else {
        s.counter = s.counter > 2 ? s.counter - 2 : 0;
        s.kind_moved = 0;
        if (s.counter == 0) s.last_kind = -1;
    }
    const double e = smoothstep(s.counter / 12.0 > 1 ? 1 : s.counter / 12.0);
    const int here = position_of_tile(tile);
    for (int t = 0; t < 6; t++) {
        MenuMainTile& m = s.tiles[t];
        m = MenuMainTile{0, 0, t, -1, s.counter > 0 ? e : 0, 0, 0, 0xBD9000};
    }
    MenuMainTile& hi = s.tiles[tile];
    hi.style = 2, hi.layer = 2, hi.fill = 0xFEC70A, hi.glow = 1 - e;
    hi.pulse = (1 - cos(2 * PI * (s.tile_frames + 1) / 144)) / 2;
    if (s.last_kind >= 0)
        for (int kind = 0; kind < 3; kind++) {
            const int p = here + 1 + kind;
            if (p > 5) break;
            MenuMainTile& m = s.tiles[POSITION_TILES[p]];
            const double t = smoothstep(clamp01((s.counter - 6.0 * kind - 6) / 20));
            if (t > 0 && t < 1) {
                m.style = 1, m.layer = 1, m.amount = t, m.second_label = kind + 6;
            } else if (t >= 1) {
                m.label = kind + 6;
                m.amount = 0;
                if (kind == s.last_kind) {
                    const double glow = s.kind_moved ? 1 : smoothstep(clamp01((s.counter - 38) / 12.0));
                    if (glow > 0) {
                        m.style = 2, m.layer = 3, m.glow = glow;
                        m.fill = ui_colour_lerp(0xBD9000, 0xFEC70A, glow);
                        m.pulse = (1 - cos(2 * PI * s.kind_frames / 144)) / 2;
                    }
                }
            }
        }
    s.row = s.counter < 16 || s.last_kind < 0 ? TILE_MODES[tile] : s.last_kind + 9;
    s.shown = 1;
    return 1;
}

void menu_main_frame(void) {
    MenuMainState& s = menu_main_state;
    if (menu_loop_trace) menu_loop_trace("menu_main_frame");
    if (!menu_main_update()) return;
    int32_t x, y, w, h;
    menu_game_picture_rect(&x, &y, &w, &h);
    if (w <= 0 || h <= 0) return;
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceCounter(&start);
    QueryPerformanceFrequency(&frequency);
    const double scale = h / 960.0;
    if (w != s.width || h != s.height) {
        s.width = w, s.height = h;
        s.offsets_measured = 0;
        s.label_offset[0] = s.label_offset[1] = 0;
    }
    measure_label_offsets(scale);
    make_corner(scale);
    ui_list_begin(&s.list, w, h);
    draw_frame(&s.list, scale, w, s.row);
    for (int layer = 0; layer < 4; layer++)
        for (int t = 0; t < 6; t++)
            if (s.tiles[t].layer == layer) draw_tile(&s.list, scale, s.tiles[t], position_of_tile(t));
    tint_by_game_fade(&s.list);
    if (menu_game_hooks.set_placed_layer) menu_game_hooks.set_placed_layer(13, &s.list, 1, 3, 0, 0);
    QueryPerformanceCounter(&end);
    const double ms = (end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    s.frames_drawn++;
    s.total_ms += ms;
    if (ms > s.longest_ms) s.longest_ms = ms;
}

void menu_main_prepare(void) {
    MenuMainState& s = menu_main_state;
    if (menu_loop_trace) menu_loop_trace("menu_main_prepare");
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceCounter(&start);
    QueryPerformanceFrequency(&frequency);
    int32_t x, y, w, h;
    menu_game_picture_rect(&x, &y, &w, &h);
    if (w <= 0 || h <= 0) w = 1280, h = 960;
    const double scale = h / 960.0;
    UiDrawList& scratch = s.list;
    ui_list_begin(&scratch, w, h);
    static const int ROWS[9] = {0, 2, 3, 8, 7, 5, 9, 10, 11};
    for (int row : ROWS)
        draw_frame(&scratch, scale, w, row);
    for (int label = 0; label < 9; label++) {
        MenuMainTile plain = {0, 0, label, -1, 0, 0, 0, 0xBD9000};
        MenuMainTile lit = {2, 2, label, -1, 0, 1, 0, 0xFEC70A};
        draw_tile(&scratch, scale, plain, 0);
        draw_tile(&scratch, scale, lit, 0);
    }
    ui_list_drop_kept(&s.list);
    s.width = s.height = 0; // the first frame draws afresh
    QueryPerformanceCounter(&end);
    log_line("main menu: made ready in %.1f ms",
             (end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart);
    ui_log_letters("the main menu");
}

// ---- The menus' random music.

namespace {
uint32_t g_music_state;
int g_music_last = -1;
} // namespace

int menu_play_random_music(void) {
    static const int TRACKS[11] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    if (!g_music_state) g_music_state = (uint32_t)GetTickCount64() | 1;
    uint32_t x = g_music_state;
    int index;
    do {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        index = (int)(x % 11);
    } while (index == g_music_last);
    g_music_state = x;
    g_music_last = index;
    const uint8_t* record = menu_game_settings();
    if (record && reinterpret_cast<const SettingsView*>(record)->music && menu_game_hooks.music_play)
        menu_game_hooks.music_play(TRACKS[index]);
    return TRACKS[index];
}

void menu_music_seed_for_tests(uint32_t state, int last) {
    g_music_state = state;
    g_music_last = last;
}
