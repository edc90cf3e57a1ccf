// Drawing a letter into the sheet: its coverage rastered by DirectWrite or GDI, its outline
// or glow by a distance transform, reduced 2:1 for letterings drawn double, boxed, and
// written into the sheet's texture.
#include "ui/ui_dwrite.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_sheet.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// A raster larger than this many pixels is not made: the letter is kept without pixels (it
// could never fit the sheet anyway).
const int64_t RASTER_MAX_PIXELS = int64_t(UI_SHEET_SIZE) * UI_SHEET_SIZE;

bool small_katakana(uint16_t code) {
    return ui_full_size_katakana(code) != code;
}

// The letter's coverage by GDI: white on black into a 32-bit DIB, the green bytes kept.
void ui_glyph_draw_gdi(const UiLettering* l, uint16_t code, int32_t advance, int t, int32_t u, int32_t top,
                       uint8_t* out, int w, int h) {
    if (!l->dc) return;
    void* bits = nullptr;
    HBITMAP dib = ui_dib_section(l->dc, w, h, &bits);
    if (!dib) return;
    HGDIOBJ old_bitmap = SelectObject(l->dc, dib);
    if (small_katakana(code)) {
        // The full-size form at 7/10 of the lettering, centred in its advance, on its baseline.
        const wchar_t full = wchar_t(ui_full_size_katakana(code));
        LOGFONTW lf = {};
        GetObjectW(l->font, sizeof lf, &lf);
        lf.lfHeight = lf.lfHeight * 7 / 10;
        lf.lfWidth = lf.lfWidth * 7 / 10;
        HFONT small = CreateFontIndirectW(&lf);
        HGDIOBJ old_font = small ? SelectObject(l->dc, small) : nullptr;
        TEXTMETRICW small_metrics = {};
        GetTextMetricsW(l->dc, &small_metrics);
        SIZE extent = {0, 0};
        GetTextExtentPoint32W(l->dc, &full, 1, &extent);
        const double advance_px = l->dwrite ? advance / double(l->advance_unit) : double(advance);
        const int x = t * u + int(floor((advance_px - extent.cx) / 2));
        const int y = top + int(l->metrics.tmAscent - small_metrics.tmAscent);
        TextOutW(l->dc, x, y, &full, 1);
        if (old_font) SelectObject(l->dc, old_font);
        if (small) DeleteObject(small);
    } else {
        const wchar_t unit = wchar_t(code);
        TextOutW(l->dc, t * u, top, &unit, 1);
    }
    GdiFlush();
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
        out[i] = uint8_t(pixels[i] >> 8);
    SelectObject(l->dc, old_bitmap);
    DeleteObject(dib);
}

// The letter's coverage by DirectWrite: one glyph at the lettering's em height, its origin at
// the pen's sub-pixel phase on the baseline; 0 when DirectWrite cannot draw it.
int ui_glyph_draw_dwrite(const UiLettering* l, const UiGlyph* g, int32_t u, int32_t top, uint8_t* out, int w,
                         int h);

// The Japanese face's thin strokes raised towards their brightest neighbour.
void thicken(uint8_t* c, int w, int h) {
    std::vector<uint8_t> copy(c, c + size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = copy[size_t(y) * w + x];
            uint8_t m = 0;
            if (x > 0) m = copy[size_t(y) * w + x - 1] > m ? copy[size_t(y) * w + x - 1] : m;
            if (x + 1 < w) m = copy[size_t(y) * w + x + 1] > m ? copy[size_t(y) * w + x + 1] : m;
            if (y > 0) m = copy[size_t(y - 1) * w + x] > m ? copy[size_t(y - 1) * w + x] : m;
            if (y + 1 < h) m = copy[size_t(y + 1) * w + x] > m ? copy[size_t(y + 1) * w + x] : m;
            if (v < m) {
                const int raised = v + int((m - v) * 0.2 + 0.5);
                c[size_t(y) * w + x] = uint8_t(raised > 255 ? 255 : raised);
            }
        }
}

int ui_glyph_draw_dwrite(const UiLettering* l, const UiGlyph* g, int32_t u, int32_t top, uint8_t* out, int w,
                         int h) {
    const double em = double(l->metrics.tmHeight - l->metrics.tmInternalLeading);
    const double x = double(u) + double(g->phase) / l->x_phases;
    if (!ui_dwrite_raster(l->dwrite, g->code, em, x, double(top + l->metrics.tmAscent), out, w, h)) return 0;
    if (l->face == 3) thicken(out, w, h);
    return 1;
}

// The squared distances of one line of n samples (costs f) by the lower envelope of the
// parabolas rooted at them; v and z are scratch of n and n + 1.
void distance_line(const double* f, double* d, int n, int* v, double* z) {
    int k = 0;
    v[0] = 0;
    z[0] = -1e300;
    z[1] = 1e300;
    for (int q = 1; q < n; ++q) {
        auto meet = [&](int p) {
            return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
        };
        double s = meet(v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e300;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double dq = double(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// The effect's coverage from the letter's: a hard outline (effect > 0) or a soft glow
// (effect < 0) of radius r pixels round the pixels of coverage 128 or more.
void ui_glyph_effect(const uint8_t* letter, uint8_t* out, int w, int h, double effect, double r) {
    const size_t n = size_t(w) * size_t(h);
    std::vector<double> dist(n);
    for (size_t i = 0; i < n; ++i)
        dist[i] = letter[i] >= 128 ? 0.0 : 1e12;
    const size_t longest = size_t(w > h ? w : h);
    std::vector<double> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[size_t(y)] = dist[size_t(y) * w + x];
        distance_line(f.data(), d.data(), h, v.data(), z.data());
        for (int y = 0; y < h; ++y)
            dist[size_t(y) * w + x] = d[size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        distance_line(&dist[size_t(y) * w], d.data(), w, v.data(), z.data());
        memcpy(&dist[size_t(y) * w], d.data(), size_t(w) * sizeof(double));
    }
    for (size_t i = 0; i < n; ++i) {
        const double distance = sqrt(dist[i]);
        double coverage;
        if (effect > 0) {
            const double c = r + 0.5 - distance;
            coverage = (c < 0 ? 0 : c > 1 ? 1 : c) * 255;
        } else {
            double f2 = 1 - distance / r;
            if (f2 > 0) f2 *= f2;
            coverage = f2 <= 0 ? 0 : f2 >= 1 ? 255 : f2 * 255;
        }
        out[i] = uint8_t(floor(coverage + 0.5));
    }
}

// 2:1 reduction of a coverage bitmap, the output's pixel i from the input's 2i - phase.
void reduce(const uint8_t* in, int w, int h, int phase, uint8_t* out, int ow, int oh) {
    for (int j = 0; j < oh; ++j)
        for (int i = 0; i < ow; ++i) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = 2 * i - phase + dx, y = 2 * j + dy;
                    if (x >= 0 && x < w && y >= 0 && y < h) sum += in[size_t(y) * w + x];
                }
            out[size_t(j) * ow + i] = uint8_t((sum + 2) / 4);
        }
}

// The letter counts as drawn: the stamp every list waiting for letters reads.
void count_drawn(UiGlyph* g, int64_t started) {
    GlyphSheet& s = ui_glyph_sheet;
    g->state = UI_GLYPH_DRAWN;
    s.letters_drawn++;
    const double ms = ui_letters_ms(ui_letters_clock() - started);
    s.report_drawn++;
    s.report_ms += ms;
    s.budget_ms -= ms;
}

} // namespace

HBITMAP ui_dib_section(HDC dc, int width, int height, void** bits) {
    *bits = nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (!dib || !*bits) {
        if (dib) DeleteObject(dib);
        *bits = nullptr;
        return nullptr;
    }
    memset(*bits, 0, size_t(width) * size_t(height) * 4);
    return dib;
}

int ui_glyph_render(UiGlyph* g) {
    const int64_t started = ui_letters_clock();
    UiLettering* l = ui_lettering(g->font);
    const int t = l->drawn_double ? 2 : 1;
    const int32_t e = int32_t(ceil(fabs(g->effect)));
    const int32_t a = ui_advance_measure(l, g->code);
    const int32_t text_height = l->metrics.tmHeight;
    const int32_t u = text_height / (8 * t) + 1 + e + 2;
    const int32_t line_height = text_height / t;
    const int64_t w = int64_t(t) * (2 * u + 1) + (l->dwrite ? (int64_t(a) + 63) / 64 + 1 : int64_t(a));
    const int64_t h = int64_t(t) * (int64_t(line_height) + 2 * e + 4);
    const int32_t top = (e + 2) * t;
    g->advance = a;
    g->width = g->height = 0;
    if (w <= 0 || h <= 0 || w * h > RASTER_MAX_PIXELS) {
        count_drawn(g, started);
        return 1;
    }
    const int W = int(w), H = int(h);
    std::vector<uint8_t> letter(size_t(W) * size_t(H), 0), effect;
    // DirectWrite draws where it can; a letter it cannot (no glyph, small katakana) GDI draws.
    if (!l->dwrite || small_katakana(g->code) || !ui_glyph_draw_dwrite(l, g, u, top, letter.data(), W, H))
        ui_glyph_draw_gdi(l, g->code, a, t, u, top, letter.data(), W, H);
    if (g->effect != 0) {
        effect.assign(letter.size(), 0);
        ui_glyph_effect(letter.data(), effect.data(), W, H, g->effect, fabs(g->effect) * t);
    }
    // The letter and its effect at their final size.
    int ow = W, oh = H;
    std::vector<uint8_t> out_letter, out_effect;
    if (t == 2) {
        ow = W / 2 + 1;
        oh = H / 2;
        out_letter.assign(size_t(ow) * size_t(oh), 0);
        reduce(letter.data(), W, H, g->phase, out_letter.data(), ow, oh);
        if (!effect.empty()) {
            out_effect.assign(out_letter.size(), 0);
            reduce(effect.data(), W, H, g->phase, out_effect.data(), ow, oh);
        }
    } else {
        out_letter.swap(letter);
        out_effect.swap(effect);
    }
    int box_left = ow, box_top = oh, box_right = -1, box_bottom = -1;
    int ink_left = ow, ink_top = oh, ink_right = -1, ink_bottom = -1;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            const size_t i = size_t(y) * ow + x;
            const uint8_t c = out_letter[i], fx = out_effect.empty() ? 0 : out_effect[i];
            if (c || fx) {
                box_left = x < box_left ? x : box_left;
                box_right = x > box_right ? x : box_right;
                box_top = y < box_top ? y : box_top;
                box_bottom = y > box_bottom ? y : box_bottom;
            }
            if (c > 32) {
                ink_left = x < ink_left ? x : ink_left;
                ink_right = x > ink_right ? x : ink_right;
                ink_top = y < ink_top ? y : ink_top;
                ink_bottom = y > ink_bottom ? y : ink_bottom;
            }
        }
    if (ink_right >= 0) {
        g->ink_left = ink_left - u;
        g->ink_right = ink_right + 1 - u;
        g->ink_top = ink_top - e - 2;
        g->ink_bottom = ink_bottom + 1 - e - 2;
    } else {
        g->ink_left = g->ink_right = g->ink_top = g->ink_bottom = 0;
    }
    g->x_offset = box_right >= 0 ? box_left - u : 0;
    g->y_offset = box_right >= 0 ? box_top - e - 2 : 0;
    // The full-width parentheses keep a twelfth of their advance as side room.
    const int32_t unit = l->advance_unit, whole = a / unit;
    if (ink_right >= 0 && g->code == 0xFF08) {
        const int32_t cut = g->ink_left - whole / 12;
        if (cut > 0) {
            g->x_offset -= cut;
            g->ink_left -= cut;
            g->ink_right -= cut;
            g->advance -= cut * unit;
        }
    } else if (ink_right >= 0 && g->code == 0xFF09) {
        const int32_t cut = (whole - g->ink_right) - whole / 12;
        if (cut > 0) g->advance -= cut * unit;
    }
    if (box_right >= 0 && ui_sheet_texture()) {
        const int bw = box_right - box_left + 1, bh = box_bottom - box_top + 1;
        int32_t sx = 0, sy = 0;
        if (!ui_sheet_place(bw, bh, &sx, &sy)) return 0;
        std::vector<uint32_t> texels(size_t(bw) * size_t(bh));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const size_t i = size_t(y + box_top) * ow + size_t(x + box_left);
                const uint32_t fx = out_effect.empty() ? 0 : out_effect[i];
                texels[size_t(y) * bw + x] = uint32_t(out_letter[i]) << 16 | fx << 8;
            }
        if (const UiTextureHooks* hooks = ui_texture_hooks()) hooks->update(0, sx, sy, bw, bh, texels.data());
        g->sheet_x = sx;
        g->sheet_y = sy;
        g->width = bw;
        g->height = bh;
    }
    count_drawn(g, started);
    return 1;
}
