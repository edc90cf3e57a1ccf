// Letterings: the table of letterings, the advance and kerning caches, the glyph table's
// lookups and deferral, the text drawing and measuring, half-width folding and the frame's
// calls.
#include "ui/ui_letters.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_dwrite.h"
#include "ui/ui_fonts.h"
#include "ui/ui_list.h"
#include "ui/ui_sheet.h"
#include "base/log.h"
#include <math.h>
#include <string.h>
#include <wchar.h>

namespace {

// last points into entries, so the two must be cleared together; empty_letterings does that with
// one memset.
struct LetteringTable {
    UiLettering entries[UI_LETTERINGS];
    int count;
    UiLettering* last; // the entry looked up last
};

// A slot of an open-addressing hash table; used 0 marks it free. The advance is in the lettering's
// advance_unit, not in pixels.
struct AdvanceSlot {
    int32_t used;
    UiFont font;
    uint16_t code;
    int32_t advance;
};

// As AdvanceSlot, but keyed by an ordered pair: the kerning of left before right is kept apart
// from that of right before left.
struct KerningSlot {
    int32_t used;
    UiFont font;
    uint16_t left, right;
    int32_t kerning;
};

LetteringTable g_letterings;

int64_t performance_counter(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Replaceable through ui_letters_set_clock, so that time can be supplied from outside.
int64_t (*g_clock)(void) = performance_counter;
int64_t g_clock_frequency; // 0: the performance counter's, asked for on first use
AdvanceSlot g_advances[UI_CACHE_SLOTS];
int g_advance_count;
KerningSlot g_kernings[UI_CACHE_SLOTS];
int g_kerning_count;
UiLetterCounts g_counts;

// The table sizes are powers of two, so masking with size - 1 both cuts a hash to a slot and wraps
// a probe from the last slot to the first.
const uint32_t SLOT_MASK = UI_GLYPH_SLOTS - 1;
const uint32_t CACHE_MASK = UI_CACHE_SLOTS - 1;
static_assert(UI_GLYPH_SLOTS == 16384 && UI_CACHE_SLOTS == 16384, "the hashes mask 14 bits");

// A handle has bit 30 set and the sign bit clear; anything else becomes the default font. The mask
// keeps the face (bits 0-3), the supersample bit (4) and the size (5-19), so handles that differ
// only in other bits share cache entries.
UiFont normal(UiFont font) {
    if (font < 0 || !(font & 0x40000000)) return UI_FONT_DEFAULT;
    return font & 0x400FFFFF;
}

int face_of(UiFont font) {
    return font & 15;
}

// The size is stored with 0x4000 added, so that negative heights fit the field: -24 is kept as
// 16360 and comes back as -24.
int size_of(UiFont font) {
    return ((font >> 5) & 0x7FFF) - 0x4000;
}

// A negative count means that the text is NUL-terminated. Null text has length 0 whatever the
// count.
int text_length(const wchar_t* text, int count) {
    if (!text) return 0;
    return count < 0 ? int(wcslen(text)) : count;
}

void empty_letterings(void) {
    for (int i = 0; i < g_letterings.count; ++i) {
        UiLettering& l = g_letterings.entries[i];
        // The DC goes first, since GDI does not delete a font that is still selected into one.
        if (l.dc) DeleteDC(l.dc);
        if (l.font) DeleteObject(l.font);
    }
    memset(&g_letterings, 0, sizeof g_letterings);
}

// Fills the next free entry for a normalised handle. A full table is emptied first, which makes
// every UiLettering pointer handed out earlier stale; callers that hold one across lookups must
// fetch it again.
UiLettering* ui_lettering_make(UiFont handle) {
    g_counts.letterings_made++;
    if (g_letterings.count >= UI_LETTERINGS) {
        // The remembered entry goes too: it would hand out a deleted DC and font.
        empty_letterings();
        log_line("letters: the letterings' table was full (%d): started again", int(UI_LETTERINGS));
    }
    UiLettering& l = g_letterings.entries[g_letterings.count++];
    l = UiLettering{};
    l.face = face_of(handle);
    l.size = size_of(handle);
    l.supersample = (handle >> 4) & 1;
    l.handle = handle;
    l.font = ui_gdi_font(l.face, l.size);
    l.dc = CreateCompatibleDC(nullptr);
    // Selected before the DC is passed on and measured, so that both see this font and not the
    // DC's default one.
    if (l.dc && l.font) SelectObject(l.dc, l.font);
    l.dwrite = ui_dwrite_face_for(l.font, l.dc);
    // Without a dwrite face, supersampling uses a GDI font of twice the size. It is selected
    // before the old font is deleted, because a selected font cannot be deleted. If it cannot be
    // made, the single-size font stays and drawn_double remains 0.
    if (l.supersample && !l.dwrite) {
        HFONT twice = ui_gdi_font(l.face, 2 * l.size);
        if (twice) {
            if (l.dc) SelectObject(l.dc, twice);
            if (l.font) DeleteObject(l.font);
            l.font = twice;
            l.drawn_double = 1;
        }
    }
    // Advance units in a pixel: 64ths with dwrite, halves for a doubled font, else whole pixels.
    // An advance of 21 from a doubled font is thus 10.5 pixels.
    l.advance_unit = l.dwrite ? 64 : l.drawn_double ? 2 : 1;
    if (l.dc) {
        SetBkMode(l.dc, TRANSPARENT);
        SetTextColor(l.dc, RGB(255, 255, 255));
        GetTextMetricsW(l.dc, &l.metrics);
    }
    l.x_phases = 1;
    if (l.dwrite) {
        // Small letters get more sub-pixel positions: an em up to 23 pixels has four, 24 to 47
        // two, from 48 one. More phases mean more separate glyphs of the same letter in the table.
        const LONG em = l.metrics.tmHeight - l.metrics.tmInternalLeading;
        l.x_phases = em <= 23 ? 4 : em < 48 ? 2 : 1;
    }
    return &l;
}

uint32_t advance_slot(UiFont font, uint16_t code) {
    return (uint32_t(font) * 7735u ^ uint32_t(code) * uint32_t(-1615)) & CACHE_MASK;
}

uint32_t kerning_slot(UiFont font, uint16_t left, uint16_t right) {
    return (uint32_t(left) * uint32_t(-1615) ^ uint32_t(right) * 7735u ^ uint32_t(font) * 131u) & CACHE_MASK;
}

// Hashes all four parts of a glyph's key, since a letter is kept separately for each font, effect
// and phase. Collisions are settled by the full comparison in ui_glyph.
uint32_t glyph_slot(UiFont font, uint16_t code, int32_t key, int phase) {
    return (uint32_t(phase) * 7919u ^ uint32_t(code) * uint32_t(-1615) ^ uint32_t(font) * 7735u ^
            uint32_t(key) * 131u) &
           SLOT_MASK;
}

// Rounds to 64ths, so effects that round to the same step share one glyph: 1.5 gives key 96.
int32_t effect_key(double effect) {
    return int32_t(effect * 64 + 0.5);
}

// The pen's whole pixel and sub-pixel phase for a pen at x pixels with p phases.
void pen_place(double x, int p, int64_t* pixel, int* phase) {
    // Rounds to the nearest phase step. For x = 10.3 and p = 4, o is 41, which gives pixel 10 and
    // phase 1.
    const int64_t o = int64_t(floor(x * p + 0.5));
    // Division rounded down, also below zero, so that the phase stays within 0..p-1. With o = -1
    // and p = 4 this gives pixel -1 and phase 3, where plain division would give 0 and -1.
    const int64_t n = o >= 0 ? o / p : -((-o + p - 1) / p);
    *pixel = n;
    *phase = int(o - int64_t(p) * n);
}

// One pass of letters of one kind; the pen's sum in advance units is returned.
int64_t text_pass(UiDrawList* list, UiFont font, const UiLettering* l, const wchar_t* text, int n, double x,
                  double y, double scale, double start, uint32_t colour, double effect, uint32_t kind) {
    const int p = ui_lettering_phases(l);
    const double unit = l->advance_unit;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t code = uint16_t(text[i]);
        // Kerning moves the pen before this letter is placed. The pen is summed as an integer in
        // advance units, so rounding does not build up along the text.
        if (i > 0) sum += ui_kerning(font, uint16_t(text[i - 1]), code);
        int64_t pixel;
        int phase;
        pen_place(double(sum) / unit + start, p, &pixel, &phase);
        const UiGlyph* g = ui_glyph(font, code, effect, phase);
        // A letter that is not drawn yet, or has no width, emits no quad. With a null list the
        // loop only adds up the advances.
        if (g && g->width > 0 && list) {
            double left = double(pixel + g->x_offset), top = g->y_offset * scale + y;
            // At scale 1 start already holds x, so the pen's phase includes its fraction.
            // Otherwise the pen runs from 0 and is scaled and moved here: 20 at scale 0.5 with x =
            // 100 lands on 110.
            if (scale != 1) left = left * scale + x;
            const double right = left + g->width * scale, bottom = top + g->height * scale;
            // The glyph's pixel rectangle in the sheet, as fractions of the sheet's size.
            const double u0 = g->sheet_x / double(UI_SHEET_SIZE),
                         u1 = (g->sheet_x + g->width) / double(UI_SHEET_SIZE);
            const double v0 = g->sheet_y / double(UI_SHEET_SIZE),
                         v1 = (g->sheet_y + g->height) / double(UI_SHEET_SIZE);
            const UiCorner corners[4] = {
                {left, top, u0, v0}, {right, top, u1, v0}, {right, bottom, u1, v1}, {left, bottom, u0, v1}};
            const uint32_t params[4] = {};
            ui_emit_quad(list, 0, corners, params, colour, 0, kind);
        }
        // A missing letter still moves the pen by its measured advance, so the letters after it
        // keep their places.
        sum += g ? g->advance : ui_advance(font, code);
    }
    return sum;
}

} // namespace

// ---- Letterings.

UiLettering* ui_lettering(UiFont font) {
    // Normalised first, because entries are compared by handle. Runs of calls for one font are
    // answered by the remembered entry without a scan.
    const UiFont handle = normal(font);
    if (g_letterings.last && g_letterings.last->handle == handle) return g_letterings.last;
    UiLettering* found = nullptr;
    for (int i = 0; i < g_letterings.count && !found; ++i)
        if (g_letterings.entries[i].handle == handle) found = &g_letterings.entries[i];
    if (!found) found = ui_lettering_make(handle);
    g_letterings.last = found;
    return found;
}

UiFont ui_font(int face, int size, int supersample) {
    if (size > UI_FONT_SIZE_MAX) size = UI_FONT_SIZE_MAX;
    if (size < -UI_FONT_SIZE_MAX) size = -UI_FONT_SIZE_MAX;
    // Face 1 at size -24 with supersampling gives 0x4007FD11; face_of and size_of take the parts
    // out again.
    const UiFont handle = 0x40000000 | (size + 0x4000) << 5 | (supersample ? 16 : 0) | (face & 15);
    // Makes the lettering now, so its cost does not fall on the first text drawn with it.
    ui_lettering(handle);
    return handle;
}

int ui_font_line_height(UiFont font) {
    const UiLettering* l = ui_lettering(font);
    // The metrics of a doubled font are twice the size asked for, so they are halved (rounded
    // down) for the caller.
    return l->drawn_double ? l->metrics.tmHeight / 2 : l->metrics.tmHeight;
}

int ui_font_ascent(UiFont font) {
    const UiLettering* l = ui_lettering(font);
    return l->drawn_double ? l->metrics.tmAscent / 2 : l->metrics.tmAscent;
}

int ui_font_face(UiFont font) {
    return face_of(normal(font));
}

// x_phases counts only with dwrite. A doubled font has two phases, matching its half-pixel
// advances, and a plain GDI font one.
int ui_lettering_phases(const UiLettering* l) {
    if (l->dwrite) return l->x_phases;
    return l->drawn_double ? 2 : 1;
}

// ---- Advances and kerning.

uint16_t ui_full_size_katakana(uint16_t code) {
    // Indexed from 0x31F0, the small phonetic katakana: 0x31F5 is entry 5, 0x30CF. Other codes
    // come back unchanged.
    static const uint16_t FULL_SIZE[16] = {0x30AF, 0x30B7, 0x30B9, 0x30C8, 0x30CC, 0x30CF, 0x30D2, 0x30D5,
                                           0x30D8, 0x30DB, 0x30E0, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED};
    return code >= 0x31F0 && code <= 0x31FF ? FULL_SIZE[code - 0x31F0] : code;
}

// Measures without caching, in the lettering's advance units. Small phonetic katakana take the
// advance of their full-size letter. GDI steps in when there is no dwrite face or it gives no
// advance; without a DC either, the result is 0.
int32_t ui_advance_measure(UiLettering* l, uint16_t code) {
    g_counts.advances_measured++;
    code = ui_full_size_katakana(code);
    if (l->dwrite) {
        double advance = 0;
        g_counts.kernings_measured++;
        const double em = double(l->metrics.tmHeight - l->metrics.tmInternalLeading);
        if (ui_dwrite_advance(l->dwrite, code, em, &advance))
            return int32_t(floor(l->advance_unit * advance + 0.5));
    }
    SIZE extent = {0, 0};
    const wchar_t unit = wchar_t(code);
    if (l->dc) GetTextExtentPoint32W(l->dc, &unit, 1, &extent);
    // GDI answers in pixels of the selected font. Under dwrite they are converted to 64ths; a
    // doubled font's pixels are already the half-pixel units.
    return l->dwrite ? int32_t(extent.cx) * l->advance_unit : int32_t(extent.cx);
}

int32_t ui_advance(UiFont font, uint16_t code) {
    const UiFont handle = normal(font);
    if (code == 0xFF08 || code == 0xFF09) {
        // The full-width parentheses' advances are trimmed when they are drawn.
        if (const UiGlyph* g = ui_glyph(handle, code, 0, 0)) return g->advance;
        // Reached while the glyph is not drawn yet. The result is not cached, so the glyph's
        // trimmed advance takes over once it exists.
        return ui_advance_measure(ui_lettering(handle), code);
    }
    // The second round follows an emptying of the cache: the slot must be searched afresh, as the
    // one found belonged to the old contents.
    for (int round = 0; round < 2; ++round) {
        uint32_t slot = advance_slot(handle, code);
        // Linear probing that stops at the key or at a free slot. It needs a free slot to end, so
        // UI_CACHE_FULL must stay below UI_CACHE_SLOTS.
        while (g_advances[slot].used && !(g_advances[slot].font == handle && g_advances[slot].code == code))
            slot = (slot + 1) & CACHE_MASK;
        if (g_advances[slot].used) return g_advances[slot].advance;
        if (g_advance_count >= UI_CACHE_FULL && round == 0) {
            g_counts.caches_emptied++;
            // Both caches go together here, while a full kerning cache in ui_kerning empties only
            // itself.
            memset(g_advances, 0, sizeof g_advances);
            memset(g_kernings, 0, sizeof g_kernings);
            g_advance_count = g_kerning_count = 0;
            continue;
        }
        const int32_t advance = ui_advance_measure(ui_lettering(handle), code);
        g_advances[slot] = AdvanceSlot{1, handle, code, advance};
        g_advance_count++;
        return advance;
    }
    return 0;
}

int32_t ui_kerning(UiFont font, uint16_t left, uint16_t right) {
    const UiFont handle = normal(font);
    UiLettering* l = ui_lettering(handle);
    // No kerning without a dwrite face, for the Japanese face, or beside a space or control
    // character. These pairs take no cache slot.
    if (!l->dwrite || l->face == 3 || left <= 32 || right <= 32) return 0;
    for (int round = 0; round < 2; ++round) {
        uint32_t slot = kerning_slot(handle, left, right);
        while (g_kernings[slot].used && !(g_kernings[slot].font == handle && g_kernings[slot].left == left &&
                                          g_kernings[slot].right == right))
            slot = (slot + 1) & CACHE_MASK;
        if (g_kernings[slot].used) return g_kernings[slot].kerning;
        if (g_kerning_count >= UI_CACHE_FULL && round == 0) {
            g_counts.caches_emptied++;
            memset(g_kernings, 0, sizeof g_kernings);
            g_kerning_count = 0;
            continue;
        }
        const double em = double(l->metrics.tmHeight - l->metrics.tmInternalLeading);
        // Rounded to the nearest unit, with floor so that negative kerning rounds the same way as
        // positive.
        const int32_t kerning =
            int32_t(floor(ui_dwrite_kerning(l->dwrite, left, right, em) * l->advance_unit + 0.5));
        g_kernings[slot] = KerningSlot{1, handle, left, right, kerning};
        g_kerning_count++;
        return kerning;
    }
    return 0;
}

// ---- The glyph table.

const UiGlyph* ui_glyph(UiFont font, uint16_t code, double effect, int phase) {
    // Finds or claims the slot of a glyph and draws it now or queues it for ui_letters_work. Null
    // means there is nothing to draw this time; callers then use ui_advance for the width.
    GlyphSheet& s = ui_glyph_sheet;
    const UiFont handle = normal(font);
    const int32_t key = effect_key(effect);
    // With deferral off a full sheet starts again at once and the lookup is made again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t slot = glyph_slot(handle, code, key, phase);
        while (s.glyphs[slot].state != UI_GLYPH_EMPTY) {
            const UiGlyph& g = s.glyphs[slot];
            if (g.code == code && g.font == handle && g.effect_key == key && g.phase == phase) break;
            slot = (slot + 1) & SLOT_MASK;
        }
        UiGlyph& g = s.glyphs[slot];
        if (g.state == UI_GLYPH_DRAWN) return &g;
        // Already queued by an earlier lookup, so it is counted as missing but not queued twice.
        if (g.state == UI_GLYPH_WAITING) {
            ui_list_count_missing_letter();
            return nullptr;
        }
        if (s.glyph_count >= UI_GLYPHS_MAX) {
            // While deferring, the restart is only asked for here; ui_letters_work carries it out.
            if (s.defer) {
                s.restart_requested = 1;
                ui_list_count_missing_letter();
                return nullptr;
            }
            ui_sheet_restart();
            continue;
        }
        // The slot is claimed as waiting before any drawing, so the table already holds the key if
        // the letter ends up in the queue.
        g = UiGlyph{};
        g.state = UI_GLYPH_WAITING;
        g.font = handle;
        g.effect_key = key;
        g.phase = phase;
        g.code = code;
        g.effect = effect;
        s.letters_requested++;
        s.glyph_count++;
        // A letter is put off only when deferral is on, the budget is spent, no grace is left and
        // the ring has room. In all other cases it is drawn at once.
        if (s.defer && s.budget_ms <= 0 && s.grace == 0 && s.ring_count < UI_GLYPHS_MAX) {
            s.ring[(s.ring_start + s.ring_count) % UI_GLYPHS_MAX] = int32_t(slot);
            s.ring_count++;
            ui_list_count_missing_letter();
            return nullptr;
        }
        if (ui_glyph_render(&g)) return &g;
        // No room: the slot is given up and the sheet starts again.
        g.state = UI_GLYPH_EMPTY;
        // Undoes the count made when the slot was claimed, so that glyph_count matches the slots
        // in use.
        s.glyph_count--;
        if (s.defer) {
            s.restart_requested = 1;
            ui_list_count_missing_letter();
            return nullptr;
        }
        ui_sheet_restart();
    }
    // Both attempts failed to find room, even with a restart in between.
    return nullptr;
}

// ---- Text.

double ui_draw_text_scaled(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x, double y,
                           double scale, uint32_t colour, double effect, uint32_t effect_colour) {
    const UiFont handle = normal(font);
    const UiLettering* l = ui_lettering(handle);
    const int n = text_length(text, count);
    // At scale 1 the position goes into the pen, where it takes part in choosing the sub-pixel
    // phase. For other scales text_pass adds x after scaling.
    const double start = scale == 1 ? x : 0;
    const int unit = l->advance_unit;
    int64_t sum = -1;
    // The shadow pass comes first, so its quads precede the letters in the list. It is skipped
    // when the top byte of effect_colour is zero.
    if (effect != 0 && effect_colour >= 0x1000000u)
        sum = text_pass(list, handle, l, text, n, x, y, scale, start, effect_colour, effect,
                        UI_SHAPE_LETTER_SHADOW);
    if (colour != 0) {
        l = ui_lettering(handle); // the table may have been emptied meanwhile
        sum = text_pass(list, handle, l, text, n, x, y, scale, start, colour, effect, UI_SHAPE_LETTER);
    }
    // Neither pass ran, but the caller still gets the width of the text.
    if (sum < 0) return ui_text_advance(handle, text, n);
    return double(sum) / unit;
}

double ui_draw_text_wide(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x, double y,
                         uint32_t colour, double effect, uint32_t effect_colour) {
    const UiLettering* l = ui_lettering(font);
    // Only dwrite letterings keep the fraction of x for their phases; others start on a whole
    // pixel. y is rounded for all of them, since phases exist only across.
    if (!l->dwrite) x = floor(x + 0.5);
    y = floor(y + 0.5);
    return ui_draw_text_scaled(list, font, text, count, x, y, 1, colour, effect, effect_colour);
}

void ui_draw_text_centred_wide(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x,
                               double y, double scale, uint32_t colour, double effect,
                               uint32_t effect_colour) {
    const double width = ui_text_advance(font, text, count);
    const double line = ui_font_line_height(font);
    // Scales this close to 1 take the unscaled path, where letters land on whole pixels or phases
    // and are not resampled.
    if (scale >= 0.999 && scale <= 1.001) {
        // A line of 21 pixels centred on y = 100 starts at 89.5, which is rounded to 90.
        ui_draw_text_wide(list, font, text, count, x - width / 2, floor(y - line / 2 + 0.5), colour, effect,
                          effect_colour);
        return;
    }
    ui_draw_text_scaled(list, font, text, count, x - width / 2 * scale, y - line / 2 * scale, scale, colour,
                        effect, effect_colour);
}

// Sums kerning and advances as text_pass does, without requesting glyphs except for the full-width
// parentheses, whose advance comes from theirs.
double ui_text_advance(UiFont font, const wchar_t* text, int count) {
    const UiFont handle = normal(font);
    const int n = text_length(text, count);
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) sum += ui_kerning(handle, uint16_t(text[i - 1]), uint16_t(text[i]));
        sum += ui_advance(handle, uint16_t(text[i]));
    }
    return double(sum) / ui_lettering(handle)->advance_unit;
}

double ui_text_kerning_px(UiFont font, wchar_t left, wchar_t right) {
    return double(ui_kerning(font, uint16_t(left), uint16_t(right))) / ui_lettering(font)->advance_unit;
}

// The union of the letters' ink boxes, relative to a pen that starts at 0. Letters still waiting
// add their advance but no ink, and text without ink gives the zero rectangle.
void ui_text_ink_rect(UiFont font, const wchar_t* text, int count, double effect, UiRect* out) {
    *out = UiRect{0, 0, 0, 0};
    const UiFont handle = normal(font);
    const int n = text_length(text, count);
    int any = 0;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t code = uint16_t(text[i]);
        if (i > 0) sum += ui_kerning(handle, uint16_t(text[i - 1]), code);
        const UiLettering* l = ui_lettering(handle);
        int64_t pixel;
        int phase;
        pen_place(double(sum) / l->advance_unit, ui_lettering_phases(l), &pixel, &phase);
        const UiGlyph* g = ui_glyph(handle, code, effect, phase);
        if (g && g->ink_right > g->ink_left && g->ink_bottom > g->ink_top) {
            const UiRect ink = {int32_t(g->ink_left + pixel), g->ink_top, int32_t(g->ink_right + pixel),
                                g->ink_bottom};
            // The first ink box replaces the zero rectangle; merging with it would pull the origin
            // into the result.
            if (!any) {
                *out = ink;
                any = 1;
            } else {
                if (ink.left < out->left) out->left = ink.left;
                if (ink.top < out->top) out->top = ink.top;
                if (ink.right > out->right) out->right = ink.right;
                if (ink.bottom > out->bottom) out->bottom = ink.bottom;
            }
        }
        sum += g ? g->advance : ui_advance(handle, code);
    }
}

void ui_fold_halfwidth(wchar_t* text, int count) {
    // Works in place, one unit for one, so the length does not change. The full-width forms map by
    // a fixed distance: 0xFF21 becomes 0x41, 'A'.
    const int n = text_length(text, count);
    for (int i = 0; i < n; ++i) {
        wchar_t& c = text[i];
        if (c == 0x3001)
            c = 0xFF64;
        else if (c == 0x3002)
            c = 0xFF61;
        else if (c == 0x300C)
            c = 0xFF62;
        else if (c == 0x300D)
            c = 0xFF63;
        else if (c == 0x30FB)
            c = 0xFF65;
        else if (c >= 0xFF01 && c <= 0xFF5E)
            c = wchar_t(c - 0xFF01 + 0x21);
    }
}

// ---- The clock.

void ui_letters_set_clock(int64_t (*counter)(void), int64_t frequency) {
    g_clock = counter ? counter : performance_counter;
    // 0 makes ui_letters_ms ask the system for the frequency again once the performance counter is
    // back.
    g_clock_frequency = counter ? frequency : 0;
}

int64_t ui_letters_clock(void) {
    return g_clock();
}

double ui_letters_ms(int64_t counts) {
    if (g_clock_frequency <= 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        // Never 0, as it is the divisor below. At 10,000,000 counts a second, 25,000 counts are
        // 2.5 ms.
        g_clock_frequency = f.QuadPart > 0 ? f.QuadPart : 1;
    }
    return double(counts) * 1000.0 / double(g_clock_frequency);
}

// ---- The frame.

void ui_letters_frame_begin(int defer) {
    // Each frame starts with 2 ms for drawing new letters; ui_glyph queues further ones once this
    // is spent and deferral is on.
    ui_glyph_sheet.budget_ms = 2.0;
    ui_glyph_sheet.defer = defer ? 1 : 0;
}

// Does the work put off by ui_glyph: first a requested restart, then the queued letters, oldest
// first, until the budget or the queue runs out.
void ui_letters_work(void) {
    GlyphSheet& s = ui_glyph_sheet;
    s.budget_ms = 2.0;
    if (s.grace > 0) s.grace--;
    if (s.restart_requested) ui_sheet_restart();
    // The budget is checked between letters, so one already begun is finished even if it overruns.
    while (s.budget_ms > 0 && s.ring_count > 0) {
        const int32_t slot = s.ring[s.ring_start];
        s.ring_start = (s.ring_start + 1) % UI_GLYPHS_MAX;
        s.ring_count--;
        UiGlyph& g = s.glyphs[slot];
        if (g.state != UI_GLYPH_WAITING) continue; // emptied meanwhile
        if (ui_glyph_render(&g)) continue;
        // No room: the letter gives up its slot and has left the queue, so the next lookup
        // requests it afresh. The restart waits for the next call.
        g.state = UI_GLYPH_EMPTY;
        s.glyph_count--;
        s.restart_requested = 1;
        break;
    }
}

int ui_letters_waiting(void) {
    return ui_glyph_sheet.ring_count;
}

uint32_t ui_letters_requested(void) {
    return ui_glyph_sheet.letters_requested;
}

// Returns a snapshot; letters_drawn is kept by the glyph sheet and is copied in here.
UiLetterCounts ui_letter_counts(void) {
    UiLetterCounts counts = g_counts;
    counts.letters_drawn = ui_glyph_sheet.letters_drawn;
    return counts;
}

void ui_log_letters(const char* what) {
    GlyphSheet& s = ui_glyph_sheet;
    // Silent when no letter was drawn since the last report. The totals are cleared after logging,
    // so each line covers only its own stretch.
    if (s.report_drawn == 0) return;
    log_line("letters: %d made for %s in %.1f ms (%d waiting)", int(s.report_drawn), what ? what : "",
             s.report_ms, int(s.ring_count));
    s.report_drawn = 0;
    s.report_ms = 0;
}

// Empties the letterings and both caches. The glyph sheet, the counters and a replaced clock stay
// as they are.
void ui_letters_reset_for_tests(void) {
    empty_letterings();
    memset(g_advances, 0, sizeof g_advances);
    memset(g_kernings, 0, sizeof g_kernings);
    g_advance_count = g_kerning_count = 0;
}
