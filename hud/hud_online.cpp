// The online panels over the game picture during an online set or a set's watched replay: the
// score panel along the top, each side's status line, the line-quality line, the waiting or
// restart notice and the white flash.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <vector>

#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "online/lobby_state.h"
#include "online/netset.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_prompts.h"
#include "ui/ui_shapes.h"

// Builds the online HUD's draw lists from the score, line marks and countdowns of a running set or
// replay; hud_online_panels is the entry that runs the rest in order. Each panel folds what it
// would show into a key, lets hud_panel_needs_redraw decide whether to go on, then refills its
// list in hud_panels and hands it to the set_placed_layer hook. Anything newly drawn must
// therefore enter the key too, or a change in it alone goes unseen. The held ping reading and the
// two icon sets last from call to call.
HudPingShown hud_ping_shown = {-1, -1, 0};
void (*hud_trace)(const char* call);

namespace {

// The slots index hud_panels and name the layer handed to the hook, so two panels must not share
// one. SLOT_LINE also selects the icon set in hud_status_lines_panel. Text colours pass through
// hud_swap_rb on their way out, while ui_rgba takes these values as they stand.
enum {
    SLOT_SIDE_1 = 8,
    SLOT_SIDE_2 = 9,
    SLOT_LINE = 10,
    SLOT_NOTICE = 11,
    SLOT_FLASH = 12,
    ORANGE = 0xFFB020, // 0xRRGGBB, as the colours below
    RED = 0xFF3C32,
    NAVY = 0x0A1648,
    GOLD = 0xFFC80C,
    LIGHT = 0xEBEBF0,
    DARK = 0x14141E,
};
// Entry 0 goes with the loss mark and entry 1 with the latency mark; add_marks passes these
// numbers as the icon index.
const char* const* const ICON_NAMES = ui_icon_names::ONLINE;

void told(const char* call) {
    if (hud_trace) hud_trace(call);
}

void placed(int slot, UiDrawList* list, int shown, int anchor, int position, int alignment) {
    if (hud_game_hooks.set_placed_layer)
        hud_game_hooks.set_placed_layer(slot, list, shown, anchor, position, alignment);
}

// The game picture's size (the window's height at 4:3 while nothing tells it).
void picture_size(int height, int32_t* w, int32_t* h) {
    int32_t x = 0, y = 0;
    *w = *h = 0;
    if (hud_game_hooks.picture_rect) hud_game_hooks.picture_rect(&x, &y, w, h);
    // Covers a missing hook as well as one that reports an empty picture: a height of 720 then
    // gives 960 x 720. Callers can thus scale by the result without meeting a zero size, given a
    // positive height.
    if (*w <= 0 || *h <= 0) *w = height * 4 / 3, *h = height;
}

// Multiplies as unsigned because the key is expected to wrap, which signed arithmetic must not do.
// From key 0, "AB" gives 65 * 31 + 66 = 2081, so the order of the letters counts as well.
int32_t fold_text(int32_t key, const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
        key = int32_t(uint32_t(key) * 31u + *p);
    return key;
}

// Looks for a byte outside ASCII, so one accented letter in UTF-8 is enough to choose the Japanese
// face.
bool has_japanese(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
        if (*p >= 0x80) return true;
    return false;
}

void watch(const char* text, uint32_t bgr, double x0, double y0, double x1, double y1, UiFont font) {
    if (!hud_text_watch) return;
    const UiRect r{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
    hud_text_watch(text, bgr, &r, font);
}

// A 640 x 480 text through hud_text_640, told to the text watch (its design-space middle).
double text_640(UiDrawList* list, const HudScale640* s, int face, double size, double x, double y,
                const char* text, uint32_t rgb, int alignment, int shadow, double most) {
    watch(text, hud_swap_rb(rgb), x, y, x, y, ui_font(face, int(lround(size * s->y)), 1));
    return hud_text_640(list, s, face, size, x, y, text, hud_swap_rb(rgb), alignment, shadow, most);
}

void quad(UiDrawList* list, const HudScale640* s, double x0, double y0, double x1, double y1, double x2,
          double y2, double x3, double y3, uint32_t colour) {
    const double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    hud_quad_640(list, s, xs, ys, colour);
}

// The endless mark in face 5 as wide as "FT3" in face 7 at 15, centred on its ink at (x, y).
void endless_mark(UiDrawList* list, const HudScale640* s, double x, double y, uint32_t rgb) {
    const wchar_t mark[2] = {0x221E, 0};
    const UiFont probe = ui_font(5, int(lround(15 * s->y)), 1);
    const double probe_width = ui_text_advance(probe, mark, 1);
    const double want = hud_text_width_640(s, 7, 15, "FT3") * s->x;
    // Text width grows about in line with font size, so the size is scaled by wanted over measured
    // width: with 15 * s->y = 30, a probe 20 wide and 40 wanted, it becomes 60. A probe without
    // width keeps the plain size and avoids dividing by zero.
    const int size = probe_width > 0 ? int(lround(15 * s->y * want / probe_width)) : int(lround(15 * s->y));
    const UiFont font = ui_font(5, size < 1 ? 1 : size, 1);
    UiRect ink{};
    ui_text_ink_rect(font, mark, 1, 0, &ink);
    const double cx = x * s->x + s->offset, cy = y * s->y;
    double left = cx - ui_text_advance(font, mark, 1) / 2, top = cy - ui_font_line_height(font) / 2.0;
    // Centres on the ink box rather than on advance and line height, as the mark doesn't fill its
    // cell evenly. The values set above stay in use when the font reports no ink.
    if (ink.right > ink.left && ink.bottom > ink.top) {
        left = cx - (ink.left + ink.right) / 2.0;
        top = cy - (ink.top + ink.bottom) / 2.0;
    }
    watch("\xE2\x88\x9E", hud_swap_rb(rgb), x, y, x, y, font);
    ui_draw_text_wide(list, font, mark, 1, left, top, ui_rgba(rgb, 255), 0, 0);
}

// ---- The status icons: one set for the side lines, one for the line-quality line.
struct IconSet {
    HudIcon icons[2];
    int32_t size;
    double outline;
};
IconSet g_side_icons, g_line_icons;

void icon_set_prepare(IconSet* set, int size, double outline) {
    // Rebuilding an icon walks a neighbourhood for each pixel, so a set is kept until its size or
    // outline changes. A zeroed set has outline 0, which never matches the panel's outline of at
    // least 2, so the first use builds it.
    if (set->size == size && set->outline == outline) return;
    for (int i = 0; i < 2; i++) {
        hud_outlined_icon(&set->icons[i], ICON_NAMES[i], size, outline);
        hud_icon_register(&set->icons[i]);
    }
    set->size = size;
    set->outline = outline;
}

void add_item(HudStatusItem* items, int* count, int line, int icon, const char* text, uint32_t rgb) {
    // Items past the caller's array of HUD_STATUS_ITEMS are dropped without notice. An icon of -1
    // means text alone.
    if (*count >= HUD_STATUS_ITEMS) return;
    HudStatusItem& it = items[(*count)++];
    it.line = line;
    it.icon = icon;
    snprintf(it.text, sizeof it.text, "%s", text ? text : "");
    it.colour = hud_swap_rb(rgb);
}

// The loss and latency marks of a flags word on one line.
void add_marks(HudStatusItem* items, int* count, int line, int flags, int loss) {
    // Bit 1 is loss, bit 2 latency, and bit 4 only turns the latency mark red. A loss below 1
    // still reads "1%", since the flag says there is some; 4 is orange and 5 is red.
    if (flags & 1) {
        char text[16];
        snprintf(text, sizeof text, "%d%%", loss < 1 ? 1 : loss);
        add_item(items, count, line, 0, text, loss < 5 ? ORANGE : RED);
    }
    if (flags & 2) add_item(items, count, line, 1, "", (flags & 4) ? RED : ORANGE);
}

} // namespace

// ---- The icons.

void hud_outlined_icon(HudIcon* out, const char* name, int size, double outline) {
    // Frees the earlier picture first, so the icon passed in must be zeroed or hold a result of
    // this function. On each early return it is left empty, with null pixels and zero sizes.
    if (out->pixels) free(out->pixels);
    out->pixels = nullptr;
    out->width = out->height = 0;
    out->offset_x = out->offset_y = 0;
    int32_t w = 0, h = 0;
    const uint32_t* pixels = name ? ui_button_picture_pixels(name, &w, &h) : nullptr;
    if (!pixels || size <= 0 || size > 1024) return;
    if (outline < 0) outline = 0;
    if (outline > 64) outline = 64;
    HudIcon scaled{};
    hud_icon_scale(&scaled, pixels, w, h, size);
    if (!scaled.pixels) return;
    // One pixel more than the outline on each side leaves room for its soft edge: size 20 with
    // outline 2 gives pad 3 and a picture 26 wide. hud_status_lines_panel repeats this sum to
    // place the icon, so the two must stay alike.
    const int pad = int(ceil(outline)) + 1, n = size + 2 * pad;
    out->pixels = static_cast<uint32_t*>(malloc(size_t(n) * size_t(n) * 4));
    if (!out->pixels) {
        free(scaled.pixels);
        return;
    }
    out->width = out->height = n;
    std::vector<float> alpha(size_t(n) * size_t(n), 0.0f);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            alpha[size_t(y + pad) * size_t(n) + size_t(x + pad)] =
                float(scaled.pixels[y * size + x] >> 24) / 255.0f;
    free(scaled.pixels);
    const double reach = outline + 0.5;
    const int r = int(ceil(reach));
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const double m = alpha[size_t(y) * size_t(n) + size_t(x)];
            double o = 0;
            for (int dy = -r; dy <= r; dy++)
                for (int dx = -r; dx <= r; dx++) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= n || qy >= n) continue;
                    const double a = alpha[size_t(qy) * size_t(n) + size_t(qx)];
                    if (a <= 0) continue;
                    const double d = sqrt(double(dx * dx + dy * dy));
                    // The outline's strength falls from 1 to 0 over the last pixel of its reach.
                    // With outline 2, a solid pixel at distance 1 counts fully, at 2 it gives 0.5
                    // and at 2.5 nothing; the strongest neighbour wins.
                    double c = outline + 0.5 - d;
                    if (c <= 0) continue;
                    if (c > 1) c = 1;
                    if (c * a > o) o = c * a;
                }
            // Lays the icon, as white, over its black outline. The grey is divided by the joint
            // alpha because the colour is stored unmultiplied: m 0.5 over o 1 gives alpha 255 and
            // grey 128. The test for t > 0 keeps empty pixels from dividing by zero.
            const double t = (1 - m) * o + m;
            const uint32_t grey = t > 0 ? uint32_t(lround(255 * m / t)) : 0;
            const uint32_t a = uint32_t(lround(255 * t));
            out->pixels[y * n + x] = a << 24 | grey << 16 | grey << 8 | grey;
        }
}

// ---- The status lines.

int hud_side_status_items(int side, HudStatusItem* items) {
    int count = 0, line = 0;
    if (netset_warning(side)) {
        add_item(items, &count, line++, -1,
                 port_settings.japanese ? "\xE8\xBF\xBD\xE3\x81\x84\xE3\x81\xA4\xE3\x81\x8D\xE4\xB8\xAD"
                                        : "Catching Up",
                 ORANGE);
    }
    int rate = 0, flags = 0, loss = 0;
    netset_line_marks(side, &rate, &flags, &loss);
    // The rate is in tenths of a frame per second, and 0 means there is nothing to report.
    if (rate != 0) {
        char text[32];
        // Whole numbers are used only below 59.5, as rounding above that would show a slowed game
        // as 60: 594 reads "59fps avg", but 597 reads "59.7fps avg".
        if (rate < 595)
            snprintf(text, sizeof text, "%dfps avg", (rate + 5) / 10);
        else
            snprintf(text, sizeof text, "%d.%dfps avg", rate / 10, rate % 10);
        add_item(items, &count, line++, -1, text, rate < 450 ? RED : ORANGE);
    }
    if (flags & 1) add_marks(items, &count, line++, flags & 1, loss);
    // Passes bit 4 along with bit 2 so that the latency mark keeps its severity, and leaves bit 1
    // out so that the loss isn't added a second time.
    if (flags & 2) add_marks(items, &count, line++, flags & 6, loss);
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (items[i].line <= 2) items[kept++] = items[i];
    return kept;
}

int hud_line_quality_items(HudStatusItem* items) {
    int count = 0, loss = 0;
    const int flags = netset_link_marks(&loss);
    add_marks(items, &count, 0, flags, loss);
    return count;
}

void hud_status_lines_panel(int slot, const HudStatusItem* items, int count, int alignment, int y_per_mille,
                            int valign, int size, int height) {
    if (count < 0) count = 0;
    if (count > HUD_STATUS_ITEMS) count = HUD_STATUS_ITEMS;
    int32_t key = count;
    for (int i = 0; i < count; i++) {
        key = fold_text(key, items[i].text);
        // Only the low 16 bits of the swapped colour enter the key; they still tell orange
        // (0xB0FF) from red (0x3CFF). A colour differing from another only in its blue part would
        // not cause a redraw.
        key = int32_t(uint32_t(key) * 7u + uint32_t(items[i].line * 5 + items[i].icon * 3) +
                      (items[i].colour & 0xFFFF));
    }
    if (!hud_panel_needs_redraw(slot, count > 0, key, height)) return;
    int32_t pw = 0, ph = 0;
    picture_size(height, &pw, &ph);
    // Sizes are given for a picture 480 high: size 15 at 960 gives g = 30 and rows of 37.5. All
    // gaps below derive from g, so the lines keep their proportions at other heights.
    const double g = double(size) * ph / 480;
    const double row = 5 * g / 4;
    const double margin = alignment == 1 ? 0 : pw * 33.0 / 640 - pw / 90.0;
    const int gi = int(lround(g)) < 1 ? 1 : int(lround(g));
    const UiFont latin = ui_font(0, gi, gi < 28);
    const int js = int(lround(0.9 * (9 * g / 10)));
    const UiFont japanese = ui_font(3, js < 1 ? 1 : js, js < 28);
    UiRect ink{};
    ui_text_ink_rect(latin, L"0", 1, 0, &ink);
    // The icon's side is 8/5 of the height of a drawn "0", so ink 20 high gives 32. When the font
    // has no ink, the text size stands in, which keeps the icon from being built at size 0.
    const int w = int(lround((ink.bottom - ink.top) * 8.0 / 5)) > 0
                      ? int(lround((ink.bottom - ink.top) * 8.0 / 5))
                      : gi;
    const double outline = g / 11 > 2 ? g / 11 : 2;
    // The side lines and the line-quality line use different text sizes within one frame. Sharing
    // one set would rebuild the icons each time the panels take turns.
    IconSet* set = slot == SLOT_LINE ? &g_line_icons : &g_side_icons;
    icon_set_prepare(set, w, outline);
    const int pad = int(ceil(outline)) + 1;

    double widths[3] = {0, 0, 0};
    int lines = 0;
    // This pass measures with the same fonts and gaps as the drawing pass below: g / 2 between
    // items and g / 4 between a text and its icon. A gap changed in one must change in the other,
    // or centred and right-aligned lines shift.
    for (int i = 0; i < count; i++) {
        const HudStatusItem& it = items[i];
        if (it.line < 0 || it.line > 2) continue;
        if (it.line + 1 > lines) lines = it.line + 1;
        const UiFont font = has_japanese(it.text) ? japanese : latin;
        double& lw = widths[it.line];
        if (lw > 0) lw += g / 2;
        const double tw = it.text[0] ? hud_text_width(nullptr, font, it.text) : 0;
        lw += tw;
        if (it.icon >= 0) lw += it.text[0] ? g / 4 + w : w;
    }
    double widest = 0;
    for (double lw : widths)
        if (lw > widest) widest = lw;
    const double list_width = widest + g + (margin > 0 ? margin : g);
    const double list_height = lines * row;
    UiDrawList* list = &hud_panels[slot].list;
    ui_list_begin(list, int32_t(ceil(list_width)), int32_t(ceil(list_height)));
    const int shadow = int(outline);
    // hud_font is shared with the rest of the HUD, so it is put back after the last line.
    const UiFont before = hud_font;
    for (int k = 0; k < lines; k++) {
        double x = alignment == 0   ? margin
                   : alignment == 1 ? (list_width - widths[k]) / 2
                                    : list_width - widths[k] - margin;
        bool first = true;
        const double top = k * row, bottom = (k + 1) * row;
        for (int i = 0; i < count; i++) {
            const HudStatusItem& it = items[i];
            if (it.line != k) continue;
            if (!first) x += g / 2;
            first = false;
            const UiFont font = has_japanese(it.text) ? japanese : latin;
            hud_font = font;
            if (it.text[0]) {
                const double tw = hud_text_width(nullptr, font, it.text);
                const UiRect r{int32_t(lround(x)), int32_t(lround(top)), int32_t(lround(x + tw + 1)),
                               int32_t(lround(bottom))};
                hud_draw_text(list, &r, it.text, it.colour, 0, shadow);
                x += tw;
                if (it.icon >= 0) x += g / 4;
            }
            if (it.icon >= 0 && it.icon <= 1) {
                const double text_top = top + (row - ui_font_line_height(latin)) / 2;
                const double middle = text_top + hud_font_ink_middle(latin);
                const HudIcon& icon = set->icons[it.icon];
                // The picture has pad pixels of outline around the icon, so it starts that much
                // further left to put the icon itself at x. The step after it is w, without the
                // padding, to match the measured width.
                hud_icon_draw(list, int(lround(x)) - pad, int(lround(middle - icon.height / 2.0)), &icon,
                              it.colour);
                x += w;
            }
        }
    }
    hud_font = before;
    placed(slot, list, 1, alignment, y_per_mille, valign);
}

// ---- The score panel.

void hud_score_panel(int height, int present, const NetScoreInfo* r, int ping_shown, int depth_shown) {
    // Every value the panel prints is folded in, with unsigned arithmetic so that negative "not
    // shown" values and overflow simply wrap. A name stops at 16 bytes because a full one has no
    // terminator.
    int32_t key = 0;
    if (present && r) {
        key = 1;
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < 16 && r->names[s][i]; i++)
                key = int32_t(uint32_t(key) * 31u + uint8_t(r->names[s][i]));
        key = int32_t(uint32_t(key) * 3u + uint32_t(r->wins[0]));
        key = int32_t(uint32_t(key) * 5u + uint32_t(r->wins[1]));
        key = int32_t(uint32_t(key) * 7u + uint32_t(r->delays[0]));
        key = int32_t(uint32_t(key) * 11u + uint32_t(r->delays[1]));
        key = int32_t(uint32_t(key) * 13u + uint32_t(r->first_to));
        key = int32_t(uint32_t(key) * 17u + uint32_t(ping_shown) * 17u);
        key = int32_t(uint32_t(key) * 19u + uint32_t(depth_shown));
    }
    // The code below reads r without testing it, so it relies on getting a zero here whenever the
    // panel isn't wanted.
    if (!hud_panel_needs_redraw(HUD_SLOT_SCORE, present && r, key, height)) return;
    int32_t pw = 0, ph = 0;
    picture_size(height, &pw, &ph);
    UiDrawList* list = &hud_panels[HUD_SLOT_SCORE].list;
    ui_list_begin(list, pw, ph);
    // The top band is stretched by 21 / 19 about x 320.
    HudScale640 band = hud_scale_640(pw, ph);
    const HudScale640 plain = band;
    // The offset holds x 320 in place: 320 * 21 / 19 - 640 / 19 = 320. The band's left corner at
    // about 108.06 moves out to 85.75. The ping box at the bottom uses the unstretched scale.
    band.x = plain.x * 21 / 19;
    band.offset = -320.0 * 2 / 19 * plain.x;
    const uint32_t navy = ui_rgba(NAVY, 225), gold = ui_rgba(GOLD, 255);
    quad(list, &band, 108.05952380952382, 0, 531.9404761904761, 0, 514.9404761904761, 17, 125.05952380952382,
         17, navy);
    quad(list, &band, 125.05952380952382, 17, 514.9404761904761, 17, 512.9404761904761, 19,
         127.05952380952382, 19, gold);
    quad(list, &band, 290, 0, 350, 0, 333, 17, 307, 17, gold);
    for (int side = 0; side < 2; side++) {
        // The second side mirrors the first through x * s + base: 243 becomes 640 - 243 = 397.
        // Text alignments 0 and 2 must swap along with it.
        const double s = side == 0 ? 1 : -1, base = side == 0 ? 0 : 640;
        quad(list, &band, 243 * s + base, 0, 245 * s + base, 0, 264 * s + base, 19, 262 * s + base, 19, gold);
        char text[32];
        double delay_width = 0;
        if (r->delays[side] >= 0) {
            snprintf(text, sizeof text, "D:%d", r->delays[side]);
            delay_width =
                text_640(list, &band, 0, 11, 238 * s + base, 8.5, text, LIGHT, side == 0 ? 2 : 0, 1, 0);
        }
        // A name of 16 bytes comes without a terminator, so the copy has one more byte for it.
        char name[17];
        memcpy(name, r->names[side], 16);
        name[16] = 0;
        const int keep = hud_keep_case;
        hud_keep_case = 1;
        // The delay is drawn first because its width limits the name: a delay 20 wide leaves 238 -
        // 20 - 6 - 126.06 = 85.94. With no delay shown, that width is 0.
        text_640(list, &band, 1, 14, 126.06 * s + base, 8.5, name, GOLD, side == 0 ? 0 : 2, 0,
                 238 - delay_width - 6 - 126.06);
        hud_keep_case = keep;
        if (r->wins[side] >= 0) {
            snprintf(text, sizeof text, "%d", r->wins[side]);
            text_640(list, &band, 7, 16, 275 * s + base, 8.5, text, LIGHT, 1, 1, 41);
        }
    }
    // A first_to of 0 stands for an endless set, and a negative one leaves the middle of the band
    // without a mark.
    if (r->first_to == 0) {
        endless_mark(list, &band, 320, 8.5, DARK);
    } else if (r->first_to > 0) {
        char text[16];
        snprintf(text, sizeof text, "FT%d", r->first_to);
        text_640(list, &band, 7, 15, 320, 8.5, text, DARK, 1, 0, 31);
    }
    if (ping_shown >= 0) {
        quad(list, &plain, 291, 467, 349, 467, 362, 480, 278, 480, navy);
        char text[48];
        if (depth_shown >= 0)
            snprintf(text, sizeof text, "%dms   R:%d", ping_shown, depth_shown);
        else
            snprintf(text, sizeof text, "%dms", ping_shown);
        text_640(list, &plain, 0, 12, 320, 473.5, text, LIGHT, 1, 1, 0);
    }
    placed(HUD_SLOT_SCORE, list, 1, 3, 0, 0);
}

// ---- The notice.

void hud_online_notice_panel(int height) {
    const int japanese = port_settings.japanese != 0;
    const int restart = lobby_restart_seconds();
    int number = -1;
    const char* text;
    // A restart count takes precedence over the waiting notice, but only for a watcher. In the
    // other case a negative countdown means no notice.
    if (netset_is_watching() && restart > 0) {
        number = restart;
        text = japanese
                   ? "\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC\xE5\x86\x8D\xE8\xB5\xB7\xE5\x8B\x95"
                     "\xE3\x81\xBE\xE3\x81\xA7"
                   : "SERVER RESTARTING IN";
    } else {
        number = netset_waiting_countdown();
        text = japanese
                   ? "\xE5\xAF\xBE\xE6\x88\xA6\xE7\x9B\xB8\xE6\x89\x8B\xE3\x82\x92\xE5\xBE\x85\xE3\x81\xA3"
                     "\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99"
                   : "WAITING FOR THE OPPONENT";
    }
    // Bit 0 tells of a restart count, bit 1 the language, and the number sits above them: 5 in
    // Japanese without a restart gives 22.
    const int32_t key = (restart > 0 ? 1 : 0) | (number * 4 + japanese * 2);
    if (!hud_panel_needs_redraw(SLOT_NOTICE, number >= 0, key, height)) return;
    int32_t pw = 0, ph = 0;
    picture_size(height, &pw, &ph);
    UiDrawList* list = &hud_panels[SLOT_NOTICE].list;
    ui_list_begin(list, pw, ph);
    const HudScale640 s = hud_scale_640(pw, ph);
    const int face = japanese ? 3 : 0;
    const double size = japanese ? 14 : 15;
    const double m = hud_text_width_640(&s, face, size, text) / 2 + 14;
    const uint32_t navy = ui_rgba(NAVY, 225), gold = ui_rgba(GOLD, 255);
    quad(list, &s, 320 - m, 216, 320 + m, 216, 320 + m, 263, 320 - m, 263, navy);
    quad(list, &s, 320 - m, 216, 320 + m, 216, 320 + m, 218, 320 - m, 218, gold);
    quad(list, &s, 320 - m, 261, 320 + m, 261, 320 + m, 263, 320 - m, 263, gold);
    text_640(list, &s, face, size, 320, 230, text, GOLD, 1, 1, 0);
    char digits[16];
    snprintf(digits, sizeof digits, "%d", number);
    text_640(list, &s, 0, 22, 320, 249, digits, LIGHT, 1, 1, 0);
    placed(SLOT_NOTICE, list, 1, 3, 0, 0);
}

// ---- The driver's row.

void hud_online_panels(int height) {
    told("hud_online_panels");
    NetScoreInfo record{};
    int present = 0, from_set = 0;
    if (netset_score_info(&record)) {
        present = from_set = 1;
    } else if (hud_game_hooks.replay_score_info && hud_game_hooks.replay_score_info(&record)) {
        present = 1;
    }
    HudPingShown& p = hud_ping_shown;
    if (from_set) {
        // Holds the reading so that the digits don't flicker: it changes after 60 further calls,
        // or at once when the ping moves by more than 30. From 50, a ping of 80 waits while 81
        // shows immediately. The depth is only taken along with the ping.
        const int moved = record.ping - p.ping > 30 || p.ping - record.ping > 30;
        if (p.ping < 0 || moved || p.frames >= 60) {
            p.ping = record.ping;
            p.depth = record.rollback_depth;
            p.frames = 0;
        } else {
            p.frames++;
        }
    } else {
        // The -1 makes the next set show its first reading at once instead of holding an old one.
        p = HudPingShown{-1, -1, 0};
    }
    hud_score_panel(height, present, &record, from_set ? p.ping : -1, from_set ? p.depth : -1);

    HudStatusItem items[HUD_STATUS_ITEMS];
    for (int side = 0; side < 2; side++) {
        // Without a score the panels are still called, with a count of 0, so that
        // hud_panel_needs_redraw learns they are no longer wanted.
        const int n = present ? hud_side_status_items(side, items) : 0;
        hud_status_lines_panel(side == 0 ? SLOT_SIDE_1 : SLOT_SIDE_2, items, n, side == 0 ? 0 : 2, 178, 0, 15,
                               height);
    }
    const int n = present ? hud_line_quality_items(items) : 0;
    hud_status_lines_panel(SLOT_LINE, items, n, 1, 966, 2, 12, height);

    hud_online_notice_panel(height);

    const int alpha = netset_cover_alpha();
    if (hud_panel_needs_redraw(SLOT_FLASH, alpha > 0, alpha, height)) {
        UiDrawList* list = &hud_panels[SLOT_FLASH].list;
        ui_list_begin(list, 4, 3);
        ui_fill_rect(list, 0, 0, 4, 3, ui_rgba(0xFFFFFF, uint32_t(alpha > 255 ? 255 : alpha)));
        placed(SLOT_FLASH, list, 1, 3, 0, 0);
    }
}

void hud_online_reset_for_tests(void) {
    // The pictures go with the toolkit's own reset: the sets are made again at their next use.
    for (IconSet* set : {&g_side_icons, &g_line_icons}) {
        // Zeroing the set after the free matters twice: hud_outlined_icon would otherwise free the
        // same pixels again, and icon_set_prepare would take the set as still current.
        for (HudIcon& icon : set->icons)
            free(icon.pixels);
        *set = IconSet{};
    }
}

// ---- The frame loop's calls.

void hud_pass_step(void) {
    told("hud_pass_step");
}

int hud_online_overlay_open(void) {
    return hud_chat_is_typing();
}
