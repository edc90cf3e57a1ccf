// Letterings drawn with GDI into a top-down 32-bit section: the characters one by one at
// positions of their own (fixed cells for the Japanese kind, stretched and spaced for names),
// coloured by runs, names given a black outline, then made a pinned port texture. A cache of 24
// keeps them by request and picture scale. Main thread.
#include "textures/lang_lettering.h"
#include "textures/tex_hooks.h"
#include "draw/renderer.h"
#include "base/log.h"
#include "base/run_words.h"
#include "textures/tex.h"
#include "ui/ui_fonts.h"
#include "ui/ui_letters.h"
#include <windows.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <vector>

namespace {

// World transform and span arithmetic share this factor: the transform widens the glyphs, while
// text widths come back in unstretched units and are multiplied by it separately. Changing one use
// alone would pull letters and positions apart.
const double NAME_STRETCH = 1.081; // the names' horizontal stretch
const int FONT_HEIGHT_MAX = 1024;  // letterings of larger fonts are made at this height

// A zero metrics.texture marks an empty record, which is why clearing one with memset is enough to
// retire it. The struct must stay plain data for that to hold.
struct LetteringRecord {
    char text[LANG_LETTERING_TEXT];
    uint32_t length;
    LangColourRun runs[LANG_LETTERING_RUNS];
    int32_t run_count;
    float size;
    int32_t kind;
    double scale;
    uint64_t stamp; // the loop frame of its last use
    LangLetteringMetrics metrics;
    // One entry per byte of text and one for the end. metrics.positions points into this array, so
    // a caller's copy of the metrics is good only until the record is reused.
    float positions[LANG_LETTERING_TEXT + 1];
};

LetteringRecord g_cache[LANG_LETTERING_CACHE];

// One character of the text: its UTF-16 form and its bytes.
struct Character {
    wchar_t code;
    uint32_t first, next; // its first byte and the byte after it
    int japanese;         // drawn with the Japanese face
    int start, end;       // its span in pixels from the text's start
    int offset;           // the Japanese kind's centring in its cell
};

// Cuts the Shift-JIS bytes into characters: a lead byte takes the next byte with it, unless it is
// the last byte and stands alone. There is at most one character per byte, so out needs room for
// r.length entries.
uint32_t split_characters(const LetteringRecord& r, Character* out) {
    uint32_t n = 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(r.text);
    for (uint32_t i = 0; i < r.length; ++n) {
        const uint8_t b = t[i];
        const uint32_t bytes =
            ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < r.length ? 2 : 1;
        Character& c = out[n];
        c = Character{};
        c.first = i;
        c.next = i + bytes;
        wchar_t wide[4];
        const int got = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, r.text + i, int(bytes), wide, 4);
        // Bytes the code page rejects still occupy their place and show as a question mark, so
        // byte offsets and colour runs after them stay right.
        c.code = got == 1 ? wide[0] : L'?';
        if (r.kind != LANG_LETTERING_JAPANESE) {
            // Full-width forms become their ASCII twins, which lie 0xFEE0 lower: U+FF21 gives
            // U+0041, the letter A. The main face can then draw them instead of the Japanese one.
            if (c.code >= 0xFF01 && c.code <= 0xFF5E) c.code = wchar_t(c.code - 0xFEE0);
            if (c.code == 0x3000) c.code = L' ';
        }
        i += bytes;
    }
    return n;
}

// Measures with whatever font is selected in dc, so the caller must select the character's face
// first. The result is in logical units, without a name's stretch; a failed measure counts as 0.
int width_of(HDC dc, wchar_t code) {
    SIZE size = {};
    return GetTextExtentPoint32W(dc, &code, 1, &size) ? int(size.cx) : 0;
}

// The column's character: the one whose span holds x (the first left of all spans, the last
// right of them).
uint32_t character_at(const Character* chars, uint32_t n, int x) {
    // Tests the ends alone, which suffices because the spans follow one another without gaps. n
    // must not be 0, or the fallback index would wrap.
    for (uint32_t i = 0; i < n; ++i)
        if (x < chars[i].end) return i;
    return n - 1;
}

uint32_t run_colour(const LetteringRecord& r, const Character& c) {
    if (r.run_count <= 0) return 0xFFFFFF;
    // The last run starting at or before the character's first byte wins; run 0 also covers
    // anything ahead of its own start. With runs at bytes 0 and 6, a character at byte 4 takes run
    // 0 and one at byte 6 takes run 1.
    int32_t run = 0;
    for (int32_t j = 1; j < r.run_count; ++j)
        if (r.runs[j].first <= c.first) run = j;
    return r.runs[run].colour & 0xFFFFFF;
}

int is_space(wchar_t code) {
    return code == L' ' || code == 0x3000;
}

// Draws the record's text at scale and fills its metrics; 0 when it cannot be made. Every GDI
// object is released on every path.
int lang_render_lettering(LetteringRecord* r, double scale) {
    const double wanted = double(r->size) * scale + 0.5;
    // Compared as doubles before the conversion, so a huge size cannot overflow the int. Size 20
    // at scale 2.25 gives 45.5 and so 45 pixels.
    int m = wanted >= double(FONT_HEIGHT_MAX) ? FONT_HEIGHT_MAX : wanted >= 4.0 ? int(wanted) : 4;
    // The outline is one 480-line unit thick, whatever the resolution.
    const double radius = r->kind == LANG_LETTERING_NAME ? scale : 0.0;
    Character chars[LANG_LETTERING_TEXT];
    const uint32_t n = split_characters(*r, chars);

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT main = r->kind == LANG_LETTERING_SECOND     ? ui_second_font(-m)
                 : r->kind == LANG_LETTERING_NAME     ? ui_menu_font(-m, 1)
                 : r->kind == LANG_LETTERING_JAPANESE ? ui_japanese_font(-m)
                                                      : ui_menu_font(-m, 0);
    HFONT japanese = ui_japanese_font(-m);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_font = nullptr, old_bitmap = nullptr;
    uint32_t* pixels = nullptr;
    uint8_t* coverage = nullptr;
    int ok = 0;
    // A loop that runs once: a break at any failure leads to the shared release below, with ok
    // still 0.
    do {
        if (!dc || !main || !japanese) break;
        old_font = SelectObject(dc, japanese);
        TEXTMETRICW jm = {}, mm = {};
        GetTextMetricsW(dc, &jm);
        SelectObject(dc, main);
        GetTextMetricsW(dc, &mm);
        if (r->kind == LANG_LETTERING_NAME) {
            // SetWorldTransform fails unless the context is in advanced graphics mode. The stretch
            // is horizontal only, so the vertical measures already taken still hold.
            SetGraphicsMode(dc, GM_ADVANCED);
            const XFORM stretch = {float(NAME_STRETCH), 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
            SetWorldTransform(dc, &stretch);
        }

        // Letter measures of the main face.
        double cap = 0.0, x_height = 0.0;
        // The first call only asks for the size, as the structure carries strings behind it. When
        // no measure is had, cap stays 0 and is estimated from the ascent: 40 gives 28.
        const UINT outline_size = GetOutlineTextMetricsW(dc, 0, nullptr);
        if (outline_size >= sizeof(OUTLINETEXTMETRICW)) {
            OUTLINETEXTMETRICW* otm = static_cast<OUTLINETEXTMETRICW*>(malloc(outline_size));
            if (otm && GetOutlineTextMetricsW(dc, outline_size, otm)) cap = double(otm->otmsCapEmHeight);
            free(otm);
        }
        if (cap <= 0.0) cap = 0.7 * mm.tmAscent;
        const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm = {};
        // GGO_METRICS fetches the glyph's box without a bitmap. The origin's y is the box's top
        // above the baseline, which for an x is the x-height.
        if (GetGlyphOutlineW(dc, L'x', GGO_METRICS, &gm, 0, nullptr, &identity) != GDI_ERROR &&
            gm.gmptGlyphOrigin.y > 0)
            x_height = double(gm.gmptGlyphOrigin.y);
        else
            x_height = 0.7 * cap;

        // Which face draws each character.
        int any_japanese = 0;
        for (uint32_t i = 0; i < n; ++i) {
            WORD glyph = 0;
            // The lookup asks the selected font, so the main face must still be selected here. A
            // glyph index of 0xFFFF means the face lacks the character, and the Japanese face
            // steps in for that one alone.
            chars[i].japanese =
                r->kind == LANG_LETTERING_JAPANESE ||
                GetGlyphIndicesW(dc, &chars[i].code, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != 1 ||
                glyph == 0xFFFF;
            any_japanese |= chars[i].japanese;
        }

        // Positions.
        int ascent = mm.tmAscent, descent = mm.tmDescent;
        if (r->kind == LANG_LETTERING_JAPANESE) {
            ascent = jm.tmAscent;
            descent = jm.tmDescent;
        } else if (any_japanese) {
            // Both faces stand on one baseline, so a mixed line needs the larger ascent and the
            // larger descent to avoid clipping either.
            ascent = std::max(ascent, int(jm.tmAscent));
            descent = std::max(descent, int(jm.tmDescent));
        }
        double sum = 0.0;
        for (uint32_t i = 0; i < n; ++i) {
            Character& c = chars[i];
            c.start = i ? chars[i - 1].end : 0;
            SelectObject(dc, c.japanese ? japanese : main);
            const int w = width_of(dc, c.code);
            if (r->kind == LANG_LETTERING_JAPANESE) {
                // Half the font height per byte, computed from the text's start so that rounding
                // does not add up. At m = 45, a two-byte character ends at 45 and a one-byte
                // character after it at 68.
                c.end = int(double(m) * double(c.next) * 0.5 + 0.5);
                c.offset = (c.end - c.start - w) / 2;
            } else if (r->kind == LANG_LETTERING_NAME) {
                // The unrounded sum is carried along and only each end is rounded. With m = 50 and
                // two letters 20 wide, each adds 24.62, so the ends are 25 and 49.
                sum += NAME_STRETCH * w + 0.06 * m;
                c.end = int(sum + 0.5);
            } else {
                c.end = c.start + w;
            }
        }
        // Margin on all four sides for strokes that leave their cells; names add room for the
        // outline. At m = 45 it is 7, and for a name at scale 2.25 it is 21.
        int p = m / 8 + 2;
        if (r->kind == LANG_LETTERING_NAME) p += int(radius) + m / 4 + 1;

        double middle, letter_height;
        if (r->kind == LANG_LETTERING_JAPANESE) {
            SelectObject(dc, japanese);
            GLYPHMETRICS kanji = {};
            if (GetGlyphOutlineW(dc, 0x6F22, GGO_METRICS, &kanji, 0, nullptr, &identity) != GDI_ERROR) {
                // Rows count downwards, so the box's top is the baseline row minus the glyph's
                // origin; half the box height below that is the middle.
                middle = p + ascent - kanji.gmptGlyphOrigin.y + kanji.gmBlackBoxY / 2.0;
                letter_height = kanji.gmBlackBoxY;
            } else {
                middle = p + jm.tmInternalLeading + m / 2.0;
                letter_height = 0.85 * m;
            }
        } else {
            letter_height = cap;
            // Names are centred on their capitals, the other kinds on their small letters. With p
            // = 7, ascent 40 and x-height 20 the middle is row 37.
            middle = p + ascent - (r->kind == LANG_LETTERING_NAME ? cap : x_height) / 2.0;
        }

        // The picture.
        const int text_width = n ? chars[n - 1].end : 0;
        const int W = text_width + 2 * p, H = ascent + descent + 2 * p;
        if (W <= 0 || H <= 0 || W > int(LANG_LETTERING_SIDE) || H > int(LANG_LETTERING_SIDE)) {
            log_line("lettering: %d x %d pixels is larger than a lettering can be", W, H);
            break;
        }
        void* bits = nullptr;
        bitmap = ui_dib_section(dc, W, H, &bits);
        if (!bitmap) break;
        old_bitmap = SelectObject(dc, bitmap);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        for (uint32_t i = 0; i < n; ++i) {
            const Character& c = chars[i];
            SelectObject(dc, c.japanese ? japanese : main);
            int x = p + c.start + (r->kind == LANG_LETTERING_JAPANESE ? c.offset : 0);
            // The world transform will multiply x, so the pixel position is divided first: pixel
            // 100 becomes 93, which lands back at about 100.
            if (r->kind == LANG_LETTERING_NAME) x = int(double(p + c.start) / NAME_STRETCH + 0.5);
            ExtTextOutW(dc, x, p + ascent, 0, nullptr, &c.code, 1, nullptr);
        }
        // GDI may hold drawing calls in a batch; they must be finished before the section's memory
        // is read directly.
        GdiFlush();

        // Colour and coverage: bytes R, G, B, A, straight alpha.
        pixels = static_cast<uint32_t*>(malloc(size_t(W) * size_t(H) * 4));
        coverage = static_cast<uint8_t*>(malloc(size_t(W) * size_t(H)));
        if (!pixels || !coverage) break;
        const uint8_t* drawn = static_cast<const uint8_t*>(bits);
        int ink_left = -1, ink_right = -1;
        std::vector<uint8_t> inked(size_t(W), 0);
        for (int x = 0; x < W; ++x) {
            // Colour goes by column, not by glyph: a stroke reaching into the next character's
            // span takes that character's colour. The check on n keeps an empty text away from
            // character_at.
            const uint32_t colour = n ? run_colour(*r, chars[character_at(chars, n, x - p)]) : 0xFFFFFF;
            // Turns 0xRRGGBB into red in the lowest byte: 0xFF8000 becomes 0x0080FF.
            const uint32_t rgb = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
            for (int y = 0; y < H; ++y) {
                const size_t at = size_t(y) * size_t(W) + size_t(x);
                const uint8_t* bgra = drawn + 4 * at;
                // The strongest channel counts, so smoothing that differs between channels still
                // yields one coverage value.
                const uint8_t cov = std::max(bgra[0], std::max(bgra[1], bgra[2]));
                coverage[at] = cov;
                pixels[at] = rgb | uint32_t(cov) << 24;
                if (cov) inked[size_t(x)] = 1;
            }
            if (inked[size_t(x)]) {
                if (ink_left < 0) ink_left = x;
                ink_right = x + 1;
            }
        }

        if (r->kind == LANG_LETTERING_NAME) {
            const double start = paint_clock_ms();
            // Runs after the ink columns are found, so ink_left, ink_right and the positions
            // describe the letters without their outline.
            lang_outline(pixels, coverage, W, H, radius);
            log_line("lettering: a name's outline (%d x %d) in %.2f ms", W, H, paint_clock_ms() - start);
        }

        // The last step that can fail; past it the record owns the texture, and no exit can lose
        // it.
        const uint32_t texture = tex_make_port_texture_flat(pixels, W, H);
        if (!texture) break;

        // Metrics, in 480-line units.
        const float unit = float(scale);
        LangLetteringMetrics& out = r->metrics;
        out.texture = texture;
        out.width = float(W) / unit;
        out.height = float(H) / unit;
        out.margin = float(p) / unit;
        out.middle = float(middle) / unit;
        out.letter_height = float(letter_height) / unit;
        int advance = p;
        // Trailing spaces do not count towards the advance, and a text of spaces alone has just
        // the margin. The final entry of positions does include them.
        for (uint32_t i = n; i-- > 0;)
            if (!is_space(chars[i].code)) {
                advance = p + chars[i].end;
                break;
            }
        out.advance = float(advance) / unit;
        out.ink_left = float(ink_left < 0 ? p : ink_left) / unit;
        out.ink_right = float(ink_right < 0 ? p : ink_right) / unit;
        uint32_t i = 0;
        for (uint32_t k = 0; k < r->length; ++k) {
            while (i + 1 < n && chars[i].next <= k)
                ++i;
            int column = p + chars[i].start;
            int x = column;
            // A byte's position is the first inked column from its character's start onwards, so a
            // space reports where the following ink begins. Without ink to the right it keeps its
            // own column. Both bytes of a two-byte character get the same value.
            while (x < W && !inked[size_t(x)])
                ++x;
            r->positions[k] = float(x < W ? x : column) / unit;
        }
        r->positions[r->length] = float(p + text_width) / unit;
        out.positions = r->positions;
        ok = 1;
    } while (0);

    // Objects still selected into a context cannot be properly deleted, so the old ones go back
    // first and the context goes last.
    if (dc && old_bitmap) SelectObject(dc, old_bitmap);
    if (dc && old_font) SelectObject(dc, old_font);
    if (bitmap) DeleteObject(bitmap);
    if (main) DeleteObject(main);
    if (japanese) DeleteObject(japanese);
    if (dc) DeleteDC(dc);
    free(pixels);
    free(coverage);
    return ok;
}

int same_request(const LetteringRecord& r, const char* text, uint32_t length, const LangColourRun* runs,
                 int32_t run_count, float size, int32_t kind, double scale) {
    if (!r.metrics.texture || r.run_count != run_count || r.size != size || r.kind != kind ||
        r.scale != scale || r.length != length || memcmp(r.text, text, length) != 0)
        return 0;
    for (int32_t j = 0; j < run_count; ++j)
        if (r.runs[j].first != runs[j].first || r.runs[j].colour != runs[j].colour) return 0;
    return 1;
}

} // namespace

void lang_outline(uint32_t* pixels, const uint8_t* coverage, int32_t width, int32_t height, double radius) {
    // The negated comparison also turns away a radius that is not a number.
    if (!pixels || !coverage || width <= 0 || height <= 0 || !(radius >= 0.0)) return;
    const int b = int(std::min(radius, 64.0)) + 2;
    struct Offset {
        int dx, dy;
        double weight;
    };
    std::vector<Offset> disc;
    for (int dy = -b; dy <= b; ++dy)
        for (int dx = -b; dx <= b; ++dx) {
            // Weight fades over the last pixel of the disc. For radius 2.25, a distance of 1
            // weighs 1, a distance of 2 weighs 0.75, and a distance of 3 drops out.
            const double weight = std::min(1.0, radius + 0.5 - sqrt(double(dx * dx + dy * dy)));
            if (weight > 0.0) disc.push_back({dx, dy, weight});
        }
    // Heaviest first, so the search below can stop once no remaining weight can beat the best
    // value found.
    std::stable_sort(disc.begin(), disc.end(),
                     [](const Offset& a, const Offset& c) { return a.weight > c.weight; });

    // Near ink: some inked pixel within b columns and b rows (running counts over rows, then
    // over columns).
    const size_t W = size_t(width), H = size_t(height);
    std::vector<int32_t> rows(W * H, 0);
    for (size_t y = 0; y < H; ++y) {
        int32_t count = 0;
        // The window holds columns x - 2b to x and its count belongs to the centre, x - b. The
        // loop therefore runs b columns past the edge to serve the last centres.
        for (size_t x = 0; x < W + size_t(b); ++x) {
            if (x < W && coverage[y * W + x]) ++count;
            if (x >= size_t(2 * b + 1) && coverage[y * W + x - size_t(2 * b + 1)]) --count;
            if (x >= size_t(b)) rows[y * W + x - size_t(b)] = count;
        }
    }
    std::vector<uint8_t> close_to_ink(W * H, 0);
    for (size_t x = 0; x < W; ++x) {
        int32_t count = 0;
        for (size_t y = 0; y < H + size_t(b); ++y) {
            // Counts rows whose own window held ink, which makes the two passes together test a
            // square of side 2b + 1.
            if (y < H && rows[y * W + x]) ++count;
            if (y >= size_t(2 * b + 1) && rows[(y - size_t(2 * b + 1)) * W + x]) --count;
            if (y >= size_t(b)) close_to_ink[(y - size_t(b)) * W + x] = count > 0;
        }
    }

    for (size_t y = 0; y < H; ++y)
        for (size_t x = 0; x < W; ++x) {
            const size_t at = y * W + x;
            const uint8_t c = coverage[at];
            double g = 0.0;
            // Fully covered pixels hide the outline and pixels far from ink have none, so both
            // skip the costly disc search.
            if (c < 255 && close_to_ink[at]) {
                for (const Offset& o : disc) {
                    if (!(o.weight > g)) break;
                    const long nx = long(x) + o.dx, ny = long(y) + o.dy;
                    if (nx < 0 || ny < 0 || nx >= long(W) || ny >= long(H)) continue;
                    g = std::max(g, coverage[size_t(ny) * W + size_t(nx)] / 255.0 * o.weight);
                }
            }
            // Text laid over black of alpha g. With coverage 128 and g = 1, alpha is 1 and a
            // channel of 255 drops to 128; with g = 0 the colour stays as it was.
            const double h = c / 255.0, a = (1.0 - h) * g + h;
            if (a <= 0.0) {
                pixels[at] = 0;
                continue;
            }
            const uint32_t p = pixels[at];
            uint32_t out = uint32_t(a * 255.0 + 0.5) << 24;
            for (int ch = 0; ch < 3; ++ch)
                out |= uint32_t(double(p >> (8 * ch) & 0xFF) * h / a + 0.5) << (8 * ch);
            pixels[at] = out;
        }
}

static LangLetteringHook g_hook;

void lang_set_lettering_hook_for_tests(LangLetteringHook hook) {
    g_hook = hook;
}

int lang_draw_lettering(const char* text, const LangColourRun* runs, int32_t run_count, float size,
                        int32_t kind, LangLetteringMetrics* out) {
    // The hook is asked before the checks, so it also sees requests that would be refused below.
    if (g_hook) return g_hook(text, runs, run_count, size, kind, out);
    if (!text || !out || run_count < 0 || run_count > int32_t(LANG_LETTERING_RUNS) || (run_count && !runs))
        return 0;
    const size_t length = strnlen(text, LANG_LETTERING_TEXT);
    if (length >= LANG_LETTERING_TEXT) return 0;
    const double scale = paint_render_scale();
    const uint64_t now = app_loop_frames();
    for (LetteringRecord& r : g_cache)
        if (same_request(r, text, uint32_t(length), runs, run_count, size, kind, scale)) {
            r.stamp = now;
            *out = r.metrics;
            return 1;
        }

    // The record to fill is an empty one, else the first one idle for too long, else the one used
    // longest ago.
    LetteringRecord* pick = nullptr;
    for (LetteringRecord& r : g_cache)
        if (!r.metrics.texture) {
            pick = &r;
            break;
        }
    if (!pick)
        for (LetteringRecord& r : g_cache)
            if (now - r.stamp > LANG_LETTERING_IDLE) {
                pick = &r;
                break;
            }
    if (!pick) {
        pick = &g_cache[0];
        for (LetteringRecord& r : g_cache)
            if (r.stamp < pick->stamp) pick = &r;
    }
    // Callers must not keep metrics across frames without asking again: the evicted lettering's
    // texture is freed here, before the new one is drawn.
    if (pick->metrics.texture) tex_free_port_texture(pick->metrics.texture);
    memset(pick, 0, sizeof *pick);
    memcpy(pick->text, text, length);
    pick->length = uint32_t(length);
    if (run_count) memcpy(pick->runs, runs, sizeof(LangColourRun) * size_t(run_count));
    pick->run_count = run_count;
    pick->size = size;
    pick->kind = kind;
    pick->scale = scale;
    pick->stamp = now;
    if (!lang_render_lettering(pick, scale)) {
        // Leaves the record empty, so a failure is not remembered and the same request is tried
        // afresh next time.
        memset(pick, 0, sizeof *pick);
        return 0;
    }
    *out = pick->metrics;
    return 1;
}

void lang_letterings_reset_for_tests(void) {
    for (LetteringRecord& r : g_cache) {
        if (r.metrics.texture) tex_free_port_texture(r.metrics.texture);
        memset(&r, 0, sizeof r);
    }
}
