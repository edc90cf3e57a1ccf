// The HUD's frame driver: the placed slots' redraw rule, the corner panel's banner and the FPS
// counter with its panel.
#include "hud/hud.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <vector>

#include "base/cfg.h"
#include "base/log.h"
#include "game/training/training.h"
#include "hud/hud_game.h"
#include "replays/replay_watch.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"

// Drives the HUD once per pass: hud_run_frame runs the data panels, then the FPS panel, the
// notices and the corner panel. The FPS panel shows how a placed slot works: it asks
// hud_panel_needs_redraw with a key made from its figures, and only on 1 rebuilds its list and
// passes it on through a hook. The corner has a single list shared by the banner and the rank
// panel, and a running banner goes first. hud_draw_text depends on the current hud_font and
// hud_alpha, so these must be set before it is called.
HudPanel hud_panels[HUD_PANELS];
HudCorner hud_corner = {{}, 0, -1, 0, {}};
HudFpsRecord hud_fps = {0, {}, 0, -1, -1, {}, 0};
HudGameHooks hud_game_hooks;
int32_t hud_keep_case;
int32_t hud_rank_panel_on;
int32_t hud_timing_log;
int32_t hud_alpha = 255;
UiFont hud_font;
void (*hud_text_watch)(const char* text, uint32_t bgr, const UiRect* rect, UiFont font);

namespace {

void set_placed(int slot, UiDrawList* list, int shown, int anchor, int position, int alignment) {
    if (hud_game_hooks.set_placed_layer)
        hud_game_hooks.set_placed_layer(slot, list, shown, anchor, position, alignment);
}

void set_corner(UiDrawList* list, int shown) {
    if (hud_game_hooks.set_corner_layer) hud_game_hooks.set_corner_layer(list, shown);
}

int hud_wide(const char* text, wchar_t* out) {
    // 127 units plus the terminator fill the callers' buffers of 128.
    return hud_text_wide(text, out, 127);
}

std::vector<uint8_t> g_band;

int whole_advance(UiFont font, const char* text) {
    wchar_t wide[128];
    const int n = hud_wide(text, wide);
    return int(ceil(ui_text_advance(font, wide, n)));
}

void text_at(UiDrawList* list, UiFont font, const char* text, double x, double y, uint32_t colour,
             double shadow) {
    wchar_t wide[128];
    const int n = hud_wide(text, wide);
    if (shadow > 0) ui_draw_text_wide(list, font, wide, n, x + shadow, y + shadow, ui_rgba(0, 255), 0, 0);
    ui_draw_text_wide(list, font, wide, n, x, y, colour, 0, 0);
}

} // namespace

int hud_text_wide(const char* text, wchar_t* out, int most) {
    wchar_t all[1024];
    // The count includes the terminator, hence the minus one below. A null text, or one that does
    // not fit in 1024 units, gives 0 and so an empty string.
    int n = text ? MultiByteToWideChar(CP_UTF8, 0, text, -1, all, 1024) : 0;
    n = n > 0 ? n - 1 : 0;
    if (most > 1023) most = 1023;
    if (n > most) n = most;
    if (n > 0 && all[n - 1] >= 0xD800 && all[n - 1] <= 0xDBFF) n--; // never half a pair
    if (n < 0) n = 0;
    memcpy(out, all, size_t(n) * sizeof(wchar_t));
    out[n] = 0;
    if (!hud_keep_case) CharUpperBuffW(out, DWORD(n));
    return n;
}

int hud_text_width(UiDrawList*, UiFont font, const char* text) {
    return whole_advance(font, text);
}

UiFont hud_label_font(int size) {
    const int magnitude = size < 0 ? -size : size;
    if (port_settings.japanese) {
        const int s = int(lround(size * 0.9));
        // The supersampling limit is tested on the reduced size: 30 becomes 27 here and is
        // supersampled, while face 0 at 30 is not.
        return ui_font(3, s, (s < 0 ? -s : s) < 28);
    }
    return ui_font(0, size, magnitude < 28);
}

void hud_draw_text(UiDrawList* list, const UiRect* rect, const char* text, uint32_t bgr, int flags,
                   int shadow) {
    if (hud_text_watch) hud_text_watch(text ? text : "", bgr, rect, hud_font);
    wchar_t wide[128];
    const int n = hud_wide(text, wide);
    const double width = ui_text_advance(hud_font, wide, n);
    double x = rect->left;
    // With both flags set right alignment wins, since it overwrites x. The width is fractional, so
    // centred text can start between two pixels.
    if (flags & 1) x = rect->left + (rect->right - rect->left - width) / 2;
    if (flags & 2) x = rect->right - width;
    const double y = rect->top + (rect->bottom - rect->top - ui_font_line_height(hud_font)) / 2;
    const uint32_t alpha = hud_alpha < 0 ? 0 : hud_alpha > 255 ? 255 : uint32_t(hud_alpha);
    const uint32_t rgb = hud_swap_rb(bgr);
    if (shadow) ui_draw_text_wide(list, hud_font, wide, n, x + shadow, y + shadow, ui_rgba(0, alpha), 0, 0);
    ui_draw_text_wide(list, hud_font, wide, n, x, y, ui_rgba(rgb, alpha), 0, 0);
}

double hud_font_ink_middle(UiFont font) {
    const bool japanese = ui_font_face(font) == 3;
    const wchar_t* sample = japanese ? L"\x767A\x751F\x6301\x7D9A\x786C\x76F4" : L"0123456789";
    UiRect ink{};
    ui_text_ink_rect(font, sample, -1, 0, &ink);
    if (ink.bottom <= ink.top) return ui_font_line_height(font) / 2.0;
    return (ink.top + ink.bottom) / 2.0;
}

void hud_draw_text_baseline(UiDrawList* list, const UiRect* rect, UiFont font, const char* text, uint32_t bgr,
                            int flags, int shadow) {
    UiRect r = *rect;
    if (ui_font_face(font) != ui_font_face(hud_font)) {
        // hud_draw_text centres on hud_font's line height, so a rectangle of exactly that height
        // makes it draw at r.top. Example: a rectangle from 0 to 40, font with line height 30 and
        // ink middle 16, hud_font with 36 and 20. The top becomes 16 - 20 + 5 = 1 and the ink
        // middle lands at 21, where font's own would be (5 + 16).
        r.top += int32_t(lround(hud_font_ink_middle(font) - hud_font_ink_middle(hud_font))) +
                 (rect->bottom - rect->top - ui_font_line_height(font)) / 2;
        r.bottom = r.top + ui_font_line_height(hud_font);
    }
    hud_draw_text(list, &r, text, bgr, flags, shadow);
}

const uint8_t* hud_band_profile(int length, int centre, int peak, int plateau_percent) {
    if (length < 1) length = 1;
    if (length > 1 << 16) length = 1 << 16;
    g_band.assign(size_t(length), 0);
    const double p = plateau_percent / 100.0;
    for (int x = 0; x < length; x++) {
        // Each side is measured against its own length, so an off-centre band fades over the whole
        // of both sides. On a side of no length only the centre column counts.
        const double reach = x <= centre ? centre : length - centre - 1;
        const double t = reach > 0 ? fabs(double(x - centre)) / reach : (x == centre ? 0 : 1);
        if (t >= 1) continue;
        const double f = p < 1 ? (t - p) / (1 - p) : 0;
        // A smoothstep falls from the plateau to the end. With length 81, centre 40, peak 200 and
        // plateau 50, x 60 gives t 0.5, f 0 and alpha 200; x 70 gives t 0.75, f 0.5 and alpha 100;
        // x 80 gives t 1 and stays 0.
        const double a = f <= 0 ? peak : peak * (1 - (3 - 2 * f) * f * f);
        g_band[size_t(x)] = uint8_t(a < 0 ? 0 : a > 255 ? 255 : a);
    }
    return g_band.data();
}

// One alpha is read for each column of the canvas, so the array must be at least canvas_width
// long.
void hud_draw_band(HudPanel* panel, const uint8_t* alphas, uint32_t bgr, int top, int bottom) {
    const int width = panel->list.canvas_width;
    if (width <= 0 || !alphas) return;
    int32_t key = int32_t(bgr);
    for (int x = 0; x < width; x++)
        key = int32_t(uint32_t(key) * 31u + alphas[x]);
    // The key folds the colour and each alpha into one number to compare with the picture's. While
    // band is 0 nothing is drawn and the picture is tried again at the next call.
    if (!panel->band || panel->band_length != width || panel->band_key != key) {
        if (panel->band) ui_picture_free(panel->band);
        std::vector<uint32_t> pixels(static_cast<size_t>(width));
        const uint32_t rgb = hud_swap_rb(bgr);
        for (int x = 0; x < width; x++)
            pixels[size_t(x)] = ui_rgba(rgb, alphas[x]);
        panel->band = ui_picture_add(width, 1, pixels.data());
        panel->band_length = width;
        panel->band_key = key;
    }
    if (panel->band) hud_draw_row_picture(&panel->list, panel->band, 0, top, width, bottom);
}

void hud_draw_row_picture(UiDrawList* list, UiPicture picture, double x0, double y0, double x1, double y1) {
    // Sampled at the row's middle: stretched from its edges, the filtering would blend in the
    // transparent neighbours of its place in the sheet and fade the band towards its top and
    // bottom.
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const double us[4] = {0, 1, 1, 0}, vs[4] = {0.5, 0.5, 0.5, 0.5};
    ui_draw_picture_quad(list, picture, xs, ys, us, vs, 0xFFFFFFFFu);
}

// The new key is stored here, before anything is drawn, so a caller that gets 1 must really
// rebuild the list: the next call with the same values answers 0 unless the list is stale. Hiding
// clears shown, so the next showing asks for a rebuild whatever the key.
int hud_panel_needs_redraw(int slot, int shown, int32_t key, int32_t height) {
    if (slot < 0 || slot >= HUD_PANELS) return 0;
    HudPanel& p = hud_panels[slot];
    if (!shown) {
        if (p.shown) set_placed(slot, nullptr, 0, 0, 0, 0);
        p.shown = 0;
        return 0;
    }
    if (p.shown && p.key == key && p.height == height && !ui_list_is_stale(&p.list)) return 0;
    p.key = key;
    p.height = height;
    p.shown = 1;
    return 1;
}

int hud_show_banner(const char* text) {
    // A null text gives an empty banner, which still holds the corner for its full time.
    snprintf(hud_corner.banner, sizeof hud_corner.banner, "%.63s", text ? text : "");
    hud_corner.banner_frames = HUD_BANNER_FRAMES;
    return int(strlen(hud_corner.banner));
}

void hud_fps_note_frame(double ms) {
    HudFpsRecord& r = hud_fps;
    if (!port_settings.fps_counter) {
        r.noted = r.graph_count = 0;
        return;
    }
    const int n = r.noted;
    double cumulative = 0;
    // The first noted frame only sets the zero point: its ms reaches back before the counting
    // began, so it is neither summed nor put in the graph.
    if (n > 0) {
        r.graph[r.graph_count % HUD_FPS_GRAPH] = float(ms);
        r.graph_count++;
        cumulative = r.ring[(n - 1) % HUD_FPS_RING] + ms;
    }
    r.ring[n % HUD_FPS_RING] = cumulative;
    r.noted = n + 1;
    const int most = r.noted < HUD_FPS_RING ? r.noted : HUD_FPS_RING;
    // Goes back from the newest time until at least 1000 ms are covered: at 20 ms a frame k stops
    // at 50. Before a full second has been noted it ends at the number of noted frames, and it
    // cannot pass the ring's 512.
    int k = 1;
    while (k < most && cumulative - r.ring[(r.noted - 1 - k) % HUD_FPS_RING] < 1000)
        k++;
    r.fps = k;
}

void hud_corner_panel_draw(const char* const* texts, const int* styles, int count, int height) {
    static const uint32_t STYLE[3] = {0xFFC80C, 0x96D2FF, 0xE1E1E1};
    // The row height a sets the rest: at height 1080 it is 20, with a font size of 16 and a margin
    // m of 10, so 16 lines make a list 330 pixels high.
    const int a = height / 52 > 12 ? height / 52 : 12;
    const UiFont font = ui_font(6, 4 * a / 5, 0);
    int w = 0;
    for (int i = 0; i < count; i++) {
        const int t = whole_advance(font, texts[i]);
        if (t > w) w = t;
    }
    const int m = a / 2;
    UiDrawList* list = &hud_corner.list;
    ui_list_begin(list, w + 2 * m, m + count * a);
    ui_fill_rect(list, 0, 0, w + 2 * m, m + count * a, ui_rgba(0x0C0C14, 216));
    const int line = ui_font_line_height(font);
    for (int i = 0; i < count; i++) {
        const int style = styles[i] >= 0 && styles[i] <= 2 ? styles[i] : 2;
        text_at(list, font, texts[i], m, (a - line) / 2 + m / 2 + i * a, ui_rgba(STYLE[style], 216), 0);
    }
    set_corner(list, 1);
}

void hud_fps_panel_draw(int height, const HudFpsRecord* r) {
    // The layout is built on b: height 1080 gives b 31, a margin m of 15, a first row R of 45, a
    // graph G of 62 and a width of 216. Heights up to 475 use 14.
    const int b = height > 475 ? height / 34 : 14;
    const int m = b / 2, q = b / 4, R = 5 * b / 4 + b / 4, G = 2 * b;
    const int y3 = R + m + q + G;
    const int32_t key = r->cpu * 17 + r->graph_count * 7 + r->fps * 131 + r->gpu;
    if (!hud_panel_needs_redraw(HUD_SLOT_FPS, 1, key, height)) return;
    UiDrawList* list = &hud_panels[HUD_SLOT_FPS].list;
    const int width = 6 * b + 2 * m;
    ui_list_begin(list, width, m + y3 + 3 * b / 4);
    // The integer division comes first, so the shadow offset is 1 up to b 47 and 2 from b 48.
    const double s = b / 24 > 1 ? b / 24 : 1;
    const int big_size = 5 * b / 4, small_size = 3 * b / 4;
    const UiFont big = ui_font(0, big_size, big_size < 28), small = ui_font(0, small_size, small_size < 28);
    const uint32_t light = ui_rgba(0xEBEBF0, 255), gold = ui_rgba(0xFFC80C, 255);
    char text[32];
    snprintf(text, sizeof text, "%d", r->fps);
    const int top1 = m + (R - ui_font_line_height(big)) / 2;
    text_at(list, big, text, m, top1, light, s);
    const int after = m + whole_advance(big, text) + q;
    text_at(list, small, "FPS", after, top1 + R / 6, gold, s);
    const double newest = r->graph_count > 0 ? r->graph[(r->graph_count - 1) % HUD_FPS_GRAPH] : 0;
    snprintf(text, sizeof text, "%.1f ms", newest);
    text_at(list, small, text, m + 6 * b - whole_advance(small, text), top1 + R / 6, light, s);

    const int box_top = m + R, box_bottom = m + R + G;
    ui_fill_rect(list, m, box_top, m + 6 * b, box_bottom, ui_rgba(0, 90));
    const int bars = r->graph_count < HUD_FPS_GRAPH ? r->graph_count : HUD_FPS_GRAPH;
    // Once the ring is full, start is its oldest entry: after 130 frames it is 10, and the newest
    // frame, in place 9, is drawn last at the right.
    const int start = r->graph_count > HUD_FPS_GRAPH ? (r->graph_count - HUD_FPS_GRAPH) % HUD_FPS_GRAPH : 0;
    for (int i = 0; i < bars; i++) {
        const float t = r->graph[(start + i) % HUD_FPS_GRAPH];
        // A frame of 33.3 ms fills the graph: with G 62, 16.7 ms rises 31 pixels, level with the
        // gold mark. Longer frames are cut at G.
        int rise = int(lround(t * G / 33.3));
        if (rise > G) rise = G;
        ui_fill_rect(list, m + i * 6 * b / 120.0, box_bottom - rise, m + (i + 1) * 6 * b / 120.0, box_bottom,
                     t > 17.5f ? ui_rgba(0xFF5046, 255) : light);
    }
    const int mark = int(lround(16.7 * G / 33.3)), thick = b >= 32 ? b / 16 : 1;
    ui_fill_rect(list, m, box_bottom - mark, m + 6 * b, box_bottom - mark + thick, gold);

    const int row3 = m + y3;
    int x = m;
    for (int k = 0; k < 2; k++) {
        const int value = k == 0 ? r->cpu : r->gpu;
        const char* name = k == 0 ? "CPU" : "GPU";
        text_at(list, small, name, x, row3, gold, s);
        x += whole_advance(small, name) + q;
        if (value < 0)
            snprintf(text, sizeof text, "--%%");
        else
            snprintf(text, sizeof text, "%d%%", value);
        text_at(list, small, text, x, row3, light, s);
        x += whole_advance(small, text) + b;
    }
    // The background is added last, once the content is in the list. The vertex count has to be
    // read before that fill, because it tells ui_list_send_to_back where the background begins.
    const int32_t drawn = list->vertex_count;
    ui_fill_rect(list, 0, 0, width, m + y3 + 3 * b / 4, ui_rgba(0x0A1648, 170));
    ui_list_send_to_back(list, drawn);
    set_placed(HUD_SLOT_FPS, list, 1, 6, 0, 0);
}

namespace {

// The figures of the last drawing, -1 before the first. hud_rank_panel relies on rank -1 to leave
// change at 0 for the first reading.
struct RankCache {
    int32_t rank = -1, level = -1, seconds = -1, level1 = -1, level2 = -1, height = -1;
    int32_t change = 0;
};
RankCache g_rank;

int16_t read16(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}

} // namespace

void hud_rank_panel(int height) {
    // memory is asked before game_state, and battle and fighter only once there is a state. With
    // any of them missing nothing is drawn and the corner stays as it was.
    uint8_t* state = hud_game_hooks.memory && hud_game_hooks.memory() && hud_game_hooks.game_state
                         ? hud_game_hooks.game_state()
                         : nullptr;
    uint8_t* battle = state && hud_game_hooks.battle ? hud_game_hooks.battle() : nullptr;
    uint8_t* p1 = state && hud_game_hooks.fighter ? hud_game_hooks.fighter(0) : nullptr;
    uint8_t* p2 = state && hud_game_hooks.fighter ? hud_game_hooks.fighter(1) : nullptr;
    if (!battle || !p1 || !p2) return;
    const int32_t rank = read16(battle + 256), timer = read16(battle + 258);
    const int32_t level = int8_t(state[0x102]);
    const int32_t l1 = p1[0x249], l2 = p2[0x249];
    // Rounded up to whole seconds: a timer of 61 shows 2, one of 60 shows 1.
    const int32_t seconds = timer > 0 ? (timer + 59) / 60 : 0;
    RankCache& c = g_rank;
    // The list is kept while the figures stay the same. A rank_height of -1 forces a redraw even
    // then, because a banner has been drawn into the shared list.
    if (rank == c.rank && level == c.level && seconds == c.seconds && l1 == c.level1 && l2 == c.level2 &&
        height == c.height && hud_corner.rank_height != -1 && !ui_list_is_stale(&hud_corner.list))
        return;
    // change outlives redraws at the same rank: going from 100 to 108 shows +8 until the rank
    // moves again.
    if (c.rank != -1 && rank != c.rank) c.change = rank - c.rank;
    if (rank != c.rank || level != c.level || l1 != c.level1 || l2 != c.level2)
        log_line("rank %d, level %d (change %+d); fighters' levels %d and %d", rank, level, c.change, l1, l2);
    c.rank = rank, c.level = level, c.seconds = seconds, c.level1 = l1, c.level2 = l2, c.height = height;
    hud_corner.rank_height = height;
    // The level the computer's figures use: the computer player's, else the game's.
    int32_t v = p2[0x625] ? l2 : p1[0x625] ? l1 : level;
    // v must stay within 0 to 31 because it picks a column in the damage table's rows of 32: base
    // 10 at level 16 reads entry 10 * 32 + 16 = 336.
    if (v < 0 || v > 31) v = level >= 0 && level <= 31 ? level : 16;
    const uint8_t* damage = hud_game_hooks.damage_table ? hud_game_hooks.damage_table() : nullptr;
    char lines[16][32];
    int n = 0;
    snprintf(lines[n++], 32, "RANK %d/255", rank);
    snprintf(lines[n++], 32, "level %d/31", level);
    snprintf(lines[n++], 32, "last %+d", c.change);
    snprintf(lines[n++], 32, "next +8: %d s", seconds);
    snprintf(lines[n++], 32, "P1 level %d", l1);
    snprintf(lines[n++], 32, "P2 level %d", l2);
    snprintf(lines[n++], 32, "CPU damage");
    for (int base : {10, 30, 60}) {
        const int scaled = damage ? damage[base * 32 + v] : 0;
        snprintf(lines[n++], 32, "%3d->%-3d%+4d%%", base, scaled, (scaled - base) * 100 / base);
    }
    snprintf(lines[n++], 32, "CPU odds");
    // The divisions round down: at v 16 the lines over 64 show 25% and those over 128 show 12%.
    snprintf(lines[n++], 32, "throw esc %3d%%", v * 100 / 64);
    snprintf(lines[n++], 32, "parry/JD  %3d%%", v * 100 / 128);
    snprintf(lines[n++], 32, "safe fall %3d%%", v * 100 / 128);
    snprintf(lines[n++], 32, "air guard %3d%%", v * 100 / 64);
    snprintf(lines[n++], 32, "wait %d frames",
             hud_game_hooks.cpu_wait_frames ? hud_game_hooks.cpu_wait_frames(v) : 0);
    // One style for each of the 16 lines, in the order they were written. A line added above needs
    // lines, STYLES, texts and the count passed below to grow with it.
    static const int STYLES[16] = {0, 0, 2, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 2, 2};
    const char* texts[16];
    for (int i = 0; i < 16; i++)
        texts[i] = lines[i];
    hud_corner_panel_draw(texts, STYLES, 16, height);
    hud_corner.rank_shown = 1;
}

int hud_training_panel_shown(int overlay) {
    if (overlay < 0 || overlay > 3) return 0;
    // A training fight with the switch off does not settle the answer; the replay conditions below
    // are still tried.
    if (hud_game_hooks.training_mode_active && hud_game_hooks.training_mode_active() &&
        port_settings.training_overlays[overlay])
        return 1;
    return hud_game_hooks.training_replay_fight_playing && hud_game_hooks.training_replay_fight_playing() &&
           replay_watch.overlays && port_settings.replay_overlays[overlay];
}

void hud_run_frame(int height) {
    if (height < 64) return;
    training_cancel_tint_on = hud_game_hooks.training_mode_active && hud_game_hooks.training_mode_active() &&
                              port_settings.training_overlays[4];
    struct Row {
        const char* name;
        void (*panel)(int);
    };
    static const Row PANELS[7] = {{"hitboxes", hud_hitbox_panel},
                                  {"frame data", hud_frame_data_panel},
                                  {"attack data", hud_attack_data_panel},
                                  {"inputs", hud_input_panels},
                                  {"tape", hud_recorder_panel},
                                  {"online", hud_online_panels},
                                  {"chat", hud_chat_panel}};
    for (const Row& row : PANELS) {
        if (!hud_timing_log) {
            row.panel(height);
            continue;
        }
        const int64_t start = ui_letters_clock();
        row.panel(height);
        const double ms = ui_letters_ms(ui_letters_clock() - start);
        if (ms > 0.5) log_line("hud: the %s panel took %.2f ms", row.name, ms);
    }

    if (port_settings.fps_counter) {
        // Set to none first, so that without a usage hook the panel shows "--%" rather than old
        // figures.
        hud_fps.cpu = hud_fps.gpu = -1;
        if (hud_game_hooks.usage) hud_game_hooks.usage(&hud_fps.cpu, &hud_fps.gpu);
        hud_fps_panel_draw(height, &hud_fps);
    } else if (hud_panels[HUD_SLOT_FPS].shown) {
        hud_panel_needs_redraw(HUD_SLOT_FPS, 0, 0, height);
    }

    hud_finding_opponent_panel();
    hud_speed_text_panel(height);

    if (hud_corner.banner_frames > 0) {
        const char* line = hud_corner.banner;
        const int style = 0;
        hud_corner_panel_draw(&line, &style, 1, height);
        // On its last frame the banner gives up the corner: -1 makes the rank panel draw its own
        // figures again on the next pass, and with no rank panel on the layer is hidden at once.
        if (--hud_corner.banner_frames == 0) {
            hud_corner.rank_height = -1;
            if (!port_settings.rank_panel && !hud_rank_panel_on) set_corner(nullptr, 0);
        }
    } else if (port_settings.rank_panel || hud_rank_panel_on) {
        hud_rank_panel(height);
    } else if (hud_corner.rank_shown) {
        set_corner(nullptr, 0);
        hud_corner.rank_shown = 0;
    }
}

void hud_reset_for_tests(void) {
    for (HudPanel& p : hud_panels) {
        // Only the records are cleared: the hooks are not told that a slot is hidden, and the band
        // pictures stay.
        p.shown = 0;
        p.key = p.height = 0;
    }
    hud_corner.banner[0] = 0;
    hud_corner.banner_frames = 0;
    hud_corner.rank_height = -1;
    hud_corner.rank_shown = 0;
    hud_fps = HudFpsRecord{0, {}, 0, -1, -1, {}, 0};
    hud_keep_case = 0;
    hud_alpha = 255;
    hud_rank_panel_on = 0;
    hud_timing_log = 0;
    g_rank = RankCache{};
    hud_ping_shown = HudPingShown{-1, -1, 0};
    hud_chat = HudChatHistory{};
    hud_online_reset_for_tests();
    hud_notices_reset_for_tests();
}
