// The canvas of the first start's windows and its drawing: the diamond lattice, the bands of
// the buttons and the progress bar, the tick box, outlined texts with their haze, and the
// first-start window's layout per state.
#include "setup/setup_window.h"
#include "base/log.h"
#include "ui/ui_fonts.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// The one canvas shared by the first-start window and the language window: making either frees
// what was there before. setup_draw_pattern draws the lattice and keeps it in clean; setup_compose
// adds the haze to that and keeps the result in haze, then puts bands and texts on top;
// setup_paint_window copies the finished pixels to the window. GDI calls and direct writes to
// pixels take turns on the same memory, so a GdiFlush has to stand between GDI drawing and the
// direct access that follows it.
SetupCanvas setup_canvas = {};

static uint64_t clock_ms(void) {
    return GetTickCount64();
}
// Code that reads the time through this pointer follows whichever clock is assigned to it; at
// first that is the milliseconds since Windows started.
uint64_t (*setup_clock_ms)(void) = clock_ms;

// Where the texts are drawn: the canvas, or the haze's mask while it is drawn.
static HDC g_target;

// COLORREF keeps red in its lowest byte, the reverse of the 0xRRGGBB used here: 0xFF8000 becomes
// 0x000080FF.
static COLORREF gdi_colour(uint32_t rgb) {
    return RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

// Looks GetDpiForSystem up at run time because older Windows versions lack it; there, or when the
// answer is out of range, 96 stays. Call it before a canvas is made, as the sizes and fonts are
// computed from dpi at that moment.
void setup_read_dpi(void) {
    setup_canvas.dpi = 96;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    typedef UINT(WINAPI * DpiForSystem)(void);
    DpiForSystem get =
        reinterpret_cast<DpiForSystem>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
    if (get) {
        UINT dpi = get();
        if (dpi > 0 && dpi < 10000) setup_canvas.dpi = (int)dpi;
    }
}

// Turns units, which are pixels at 96 dpi, into pixels at the canvas's dpi, rounded to the
// nearest: 23 units at 144 dpi are 34.5 and give 35. A dpi not read yet counts as 96.
int setup_units(int n) {
    return MulDiv(n, setup_canvas.dpi > 0 ? setup_canvas.dpi : 96, 96);
}

// n units times zoom, rounded, at least 1 pixel.
static int zoomed(int n, double zoom) {
    // The units are rounded to pixels first and the zoom is applied to that: 33 units at 96 dpi
    // and zoom 1.08 are 35.64, so 36.
    int v = (int)lround(setup_units(n) * zoom);
    return v < 1 ? 1 : v;
}

// Client heights in units, not pixels, by the window's state; a state outside 0 to 3 gets the
// height of state 0, the one setup_make_canvas starts with.
int setup_state_height(int state) {
    static const int heights[4] = {205, 167, 222, 144};
    return state >= 0 && state < 4 ? heights[state] : heights[0];
}

BITMAPINFO setup_section_info(int w, int h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory. With 32 bits a pixel the rows have no
    // padding either, so pixel (x, y) is at y * width + x, which the direct drawing relies on.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void setup_paint_window(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Without a canvas nothing is copied, but BeginPaint and EndPaint still run: they mark the
    // window as painted, and without them Windows would keep sending WM_PAINT.
    if (setup_canvas.dc)
        BitBlt(dc, 0, 0, setup_canvas.width, setup_canvas.height, setup_canvas.dc, 0, 0, SRCCOPY);
    EndPaint(window, &paint);
}

// A 32-bit top-down section of w × h pixels selected into a new memory context.
static bool make_section(int w, int h, HDC* dc, HBITMAP* bitmap, HGDIOBJ* old, uint32_t** pixels) {
    // On success the caller owns the context and the bitmap, and has to select old back before
    // deleting the bitmap. The pixels belong to the bitmap and are gone with it.
    BITMAPINFO info = setup_section_info(w, h);
    void* bits = nullptr;
    *dc = CreateCompatibleDC(nullptr);
    if (!*dc) return false;
    *bitmap = CreateDIBSection(*dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!*bitmap || !bits) {
        if (*bitmap) DeleteObject(*bitmap);
        DeleteDC(*dc);
        *dc = nullptr;
        return false;
    }
    *old = SelectObject(*dc, *bitmap);
    *pixels = static_cast<uint32_t*>(bits);
    return true;
}

static uint32_t* new_buffer(int w, int h) {
    // The buffer starts zeroed, which is black, and is released with free().
    return static_cast<uint32_t*>(calloc((size_t)w * (size_t)h, sizeof(uint32_t)));
}

// Works on a half-made canvas and may be called twice, since each part is tested and the struct is
// cleared afterwards. The context goes first: it holds the bitmap and a font, and GDI objects
// should not be deleted while selected.
void setup_free_canvas(void) {
    SetupCanvas& c = setup_canvas;
    if (c.dc) {
        SelectObject(c.dc, c.old_bitmap);
        DeleteDC(c.dc);
    }
    if (c.bitmap) DeleteObject(c.bitmap);
    if (c.menu_font) DeleteObject(c.menu_font);
    if (c.japanese_font) DeleteObject(c.japanese_font);
    free(c.clean);
    free(c.haze);
    // These two outlive the canvas: dpi is read separately by setup_read_dpi, and haze_made goes
    // on counting across canvases.
    const int dpi = c.dpi;
    const int made = c.haze_made;
    c = SetupCanvas{};
    c.dpi = dpi;
    c.haze_made = made;
    g_target = nullptr;
}

// The canvas at w × h pixels with the pattern's settings; the haze cache when haze.
static bool make_canvas(int w, int h, uint32_t pattern, int diamond, int edge, bool haze) {
    setup_free_canvas();
    SetupCanvas& c = setup_canvas;
    c.width = w;
    c.height = h;
    c.pattern_colour = pattern;
    c.diamond_units = diamond;
    c.edge_units = edge;
    c.text_zoom = 1.0;
    c.menu_font = ui_menu_font(-setup_units(23), 0);
    c.japanese_font = ui_japanese_font(-setup_units(21));
    c.clean = new_buffer(w, h);
    c.haze = haze ? new_buffer(w, h) : nullptr;
    // The canvas is all or nothing: if one part is missing, the parts already made are released
    // and dc is null again, which the drawing functions test.
    if (!c.menu_font || !c.japanese_font || !c.clean || (haze && !c.haze) ||
        !make_section(w, h, &c.dc, &c.bitmap, &c.old_bitmap, &c.pixels)) {
        log_line("setup: the first start's canvas could not be made (%d x %d pixels)", w, h);
        setup_free_canvas();
        return false;
    }
    g_target = c.dc;
    // This is the resting font, which done_with selects again after each text so that the text's
    // own font can be deleted.
    SelectObject(c.dc, c.menu_font);
    SetBkMode(c.dc, TRANSPARENT);
    setup_draw_pattern();
    // The haze cannot be made yet, as it follows the texts and their layout; the next
    // setup_compose builds it.
    c.haze_dirty = 1;
    return true;
}

bool setup_make_canvas(void) {
    if (!make_canvas(setup_units(SETUP_FIRST_START_WIDTH), setup_units(205), SETUP_ACCENT, 44, 3, true))
        return false;
    // The first item starts enlarged by 8 percent and the second at its plain size.
    setup_window.zoom[0] = 1.08;
    setup_window.zoom[1] = 1.0;
    return true;
}

bool setup_make_language_canvas_of(int w, int h) {
    // No haze buffer is made here, so setup_compose returns at once on this canvas, and the
    // language window has to be drawn by other calls.
    return make_canvas(w, h, SETUP_LANGUAGE_PATTERN, 36, 4, false);
}

// Makes each new part before giving up an old one, so that a failure leaves the canvas usable at
// its old height. The width never changes here.
void setup_resize_canvas(int height_units) {
    SetupCanvas& c = setup_canvas;
    const int h = setup_units(height_units);
    // With the same height nothing is redrawn and haze_dirty is not set, so this call alone does
    // not refresh the haze after a change of text.
    if (h == c.height || !c.dc) return;
    HBITMAP bitmap = nullptr;
    HDC scratch = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    uint32_t* clean = new_buffer(c.width, h);
    uint32_t* haze = c.haze ? new_buffer(c.width, h) : nullptr;
    bool made = clean && (!c.haze || haze) && make_section(c.width, h, &scratch, &bitmap, &old, &pixels);
    if (!made) {
        free(clean);
        free(haze);
        log_line(
            "setup: the first start's canvas could not take its new height (%d pixels): the old one stays",
            h);
        return;
    }
    // The new section goes into the canvas's own context, which keeps its fonts.
    SelectObject(scratch, old);
    DeleteDC(scratch);
    // A bitmap can be selected into one context at a time, hence the release from scratch first.
    // Selecting it here also frees the previous section for deletion, while c.old_bitmap stays the
    // context's original bitmap for setup_free_canvas.
    SelectObject(c.dc, bitmap);
    DeleteObject(c.bitmap);
    c.bitmap = bitmap;
    c.pixels = pixels;
    free(c.clean);
    free(c.haze);
    c.clean = clean;
    c.haze = haze;
    c.height = h;
    setup_draw_pattern();
    c.haze_dirty = 1;
    HWND window = setup_window.window;
    if (window) {
        RECT outer;
        GetWindowRect(window, &outer);
        RECT client = {0, 0, c.width, h};
        AdjustWindowRect(&client, (DWORD)GetWindowLongW(window, GWL_STYLE), FALSE);
        // AdjustWindowRect moves top above 0 to make room for the title bar, so the height is the
        // difference and not bottom alone.
        const int outer_h = client.bottom - client.top;
        // Keeps the vertical centre where it was: a window from 100 to 300 that becomes 160 high
        // moves to 120. Its left edge and width stay.
        const int y = (outer.top + outer.bottom) / 2 - outer_h / 2;
        SetWindowPos(window, nullptr, outer.left, y, outer.right - outer.left, outer_h,
                     SWP_NOACTIVATE | SWP_NOZORDER);
    }
}

void setup_draw_pattern(void) {
    SetupCanvas& c = setup_canvas;
    if (!c.dc) return;
    for (size_t i = 0; i < (size_t)c.width * (size_t)c.height; i++)
        c.pixels[i] = 0;
    HBRUSH brush = CreateSolidBrush(gdi_colour(c.pattern_colour));
    HPEN pen = CreatePen(PS_SOLID, setup_units(c.edge_units), RGB(0, 0, 0));
    HGDIOBJ old_brush = SelectObject(c.dc, brush);
    HGDIOBJ old_pen = SelectObject(c.dc, pen);
    // a is half a diamond's diagonal. Rows lie a apart and odd rows are shifted by a, so the
    // diamonds meet edge to edge: with a = 44, row 0 has centres at x = -88, 0, 88 and row 1, 44
    // pixels lower, at -44, 44, 132. Starting outside the canvas and ending beyond it fills the
    // borders with cut diamonds.
    const int a = setup_units(c.diamond_units);
    for (int m = -1; m * a < c.height + 2 * a; m++) {
        const int y = m * a;
        for (int o = -2 * a; o < c.width + 2 * a; o += 2 * a) {
            const int cx = (m & 1) ? o + a : o;
            POINT p[4] = {{cx, y - a}, {cx + a, y}, {cx, y + a}, {cx - a, y}};
            Polygon(c.dc, p, 4);
        }
    }
    SelectObject(c.dc, old_brush);
    SelectObject(c.dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
    // GDI may still hold the polygons in its batch; without the flush, clean could be copied
    // before they are drawn.
    GdiFlush();
    memcpy(c.clean, c.pixels, (size_t)c.width * (size_t)c.height * sizeof(uint32_t));
}

void setup_darken_row(int y, double factor) {
    SetupCanvas& c = setup_canvas;
    if (y < 0 || y >= c.height) return;
    // b is the part taken away in 256ths: a factor of 0.66 gives 87, and a channel of 200 becomes
    // 200 * 169 / 256 = 132. A factor of 1 or more leaves the row alone.
    const int b = (int)((1.0 - factor) * 256.0);
    if (b <= 0) return;
    uint32_t* row = c.pixels + (size_t)y * (size_t)c.width;
    for (int x = 0; x < c.width; x++) {
        const uint32_t p = row[x];
        const uint32_t r = ((p >> 16) & 255) * (uint32_t)(256 - b) / 256;
        const uint32_t g = ((p >> 8) & 255) * (uint32_t)(256 - b) / 256;
        const uint32_t bl = (p & 255) * (uint32_t)(256 - b) / 256;
        row[x] = (r << 16) | (g << 8) | bl;
    }
}

static void fill_row(int y, uint32_t colour) {
    SetupCanvas& c = setup_canvas;
    if (y < 0 || y >= c.height) return;
    uint32_t* row = c.pixels + (size_t)y * (size_t)c.width;
    for (int x = 0; x < c.width; x++)
        row[x] = colour;
}

static void fill_rect(int left, int top, int right, int bottom, uint32_t colour) {
    // Left and top are inside the rectangle, right and bottom are not. Clipping to the canvas
    // first keeps the direct writes within the buffer, and a rectangle wholly outside draws
    // nothing.
    SetupCanvas& c = setup_canvas;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > c.width) right = c.width;
    if (bottom > c.height) bottom = c.height;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            c.pixels[(size_t)y * (size_t)c.width + (size_t)x] = colour;
}

static HFONT face_font(int height_pixels) {
    // The window's language chooses the face. The caller owns the font and deletes it.
    return setup_window.japanese ? ui_japanese_font(-height_pixels) : ui_menu_font(-height_pixels, 0);
}

static int text_width(HDC dc, const wchar_t* text) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, (int)wcslen(text), &size);
    return size.cx;
}

// Returns a font in which text is at most about max_width pixels wide and leaves it selected in
// g_target, so the text can be measured or drawn at once; done_with has to follow. The starting
// size is multiplied by text_zoom, which the bands set for their labels.
HFONT setup_fit_font(const wchar_t* text, int english_units, int japanese_units, int max_width) {
    SetupCanvas& c = setup_canvas;
    int h = (int)lround(setup_units(setup_window.japanese ? japanese_units : english_units) * c.text_zoom);
    if (h < 1) h = 1;
    HFONT font = face_font(h);
    if (!font) return nullptr;
    SelectObject(g_target, font);
    const int w = text_width(g_target, text);
    if (w > max_width && w > 0) {
        // One step in proportion, without a second measurement: height 24 with a width of 600 for
        // a room of 552 gives 22. If the smaller font cannot be made, the larger one is kept.
        int smaller = (int)((int64_t)h * max_width / w);
        if (smaller < 1) smaller = 1;
        HFONT again = face_font(smaller);
        if (again) {
            SelectObject(g_target, again);
            DeleteObject(font);
            font = again;
        }
    }
    return font;
}

// Puts the resting font back and deletes font.
static void done_with(HFONT font) {
    // The resting font goes back first, because a font should not be deleted while it is selected.
    SelectObject(g_target, setup_canvas.menu_font);
    if (font) DeleteObject(font);
}

// Finds the box of the pixels a text really marks, relative to the point where it is drawn, with
// right and bottom just past the last pixel. It draws the text white on black in a scratch
// section, using the font now selected in g_target, and scans the result. When the section cannot
// be made or nothing is marked, the text's plain extent is returned instead.
RECT setup_ink_rect(const wchar_t* text) {
    SIZE size = {};
    const int n = (int)wcslen(text);
    GetTextExtentPoint32W(g_target, text, n, &size);
    RECT none = {0, 0, size.cx, size.cy};
    // Glyphs can reach outside their measured extent; the margin keeps such ink within the
    // section.
    const int margin = setup_units(8);
    const int w = size.cx + 2 * margin, h = size.cy + 2 * margin;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    if (w <= 0 || h <= 0 || !make_section(w, h, &dc, &bitmap, &old, &pixels)) return none;
    HGDIOBJ old_font = SelectObject(dc, GetCurrentObject(g_target, OBJ_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, margin, margin, text, n);
    GdiFlush();
    // Starts inside out so that the first marked pixel sets all four sides; right still at -1
    // afterwards means no ink. Pixels of 95 or less, the faint edge of smoothed glyphs, do not
    // count.
    RECT ink = {w, h, -1, -1};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (((pixels[(size_t)y * (size_t)w + (size_t)x] >> 16) & 255) > 95) {
                if (x < ink.left) ink.left = x;
                if (y < ink.top) ink.top = y;
                if (x + 1 > ink.right) ink.right = x + 1;
                if (y + 1 > ink.bottom) ink.bottom = y + 1;
            }
    SelectObject(dc, old_font);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (ink.right < 0) return none;
    // Takes the margin off again: ink found at x = 10 with a margin of 8 begins 2 pixels right of
    // the text's origin.
    OffsetRect(&ink, -margin, -margin);
    return ink;
}

// The offsets of an outline of radius r, then the text itself.
static void outlined(HDC dc, int r, uint32_t colour, uint32_t outline,
                     void (*draw)(HDC, int, int, const void*), const void* what) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, gdi_colour(outline));
    // Draws a copy at each offset within a rounded disc. The limit r * (r + 1) makes it fuller
    // than r * r would: for r = 2 it is 6, so (1, 2) with 5 is in and the corner (2, 2) with 8 is
    // out, 21 copies in all. The text itself comes last to lie on top of them.
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++)
            if (dx * dx + dy * dy <= r * (r + 1)) draw(dc, dx, dy, what);
    SetTextColor(dc, gdi_colour(colour));
    draw(dc, 0, 0, what);
}

struct LineAt {
    const wchar_t* text;
    int x, y;
};
static void draw_line_at(HDC dc, int dx, int dy, const void* what) {
    const LineAt* l = static_cast<const LineAt*>(what);
    TextOutW(dc, l->x + dx, l->y + dy, l->text, (int)wcslen(l->text));
}

void setup_draw_outlined_text(HDC dc, const wchar_t* text, int x, int y, uint32_t colour, uint32_t outline,
                              int r) {
    // A negative x asks for the text to be centred on the canvas, by its measured extent in the
    // font selected in dc.
    if (x < 0) x = (setup_canvas.width - text_width(dc, text)) / 2;
    LineAt l = {text, x, y};
    outlined(dc, r, colour, outline, draw_line_at, &l);
}

struct BlockAt {
    const wchar_t* text;
    RECT box;
    UINT flags;
};
static void draw_block_at(HDC dc, int dx, int dy, const void* what) {
    const BlockAt* b = static_cast<const BlockAt*>(what);
    RECT r = b->box;
    // The box is moved as a whole and keeps its width, so the lines break at the same words in
    // each copy of the outline and in the text.
    OffsetRect(&r, dx, dy);
    DrawTextW(dc, b->text, -1, &r, b->flags);
}

// English texts are shown in capitals.
static void shown_text(const wchar_t* text, wchar_t* out, size_t capacity) {
    // wcsncpy leaves a text that fills the buffer without a terminator, so the next line sets it;
    // longer texts are cut at capacity - 1 characters.
    wcsncpy(out, text, capacity - 1);
    out[capacity - 1] = 0;
    if (!setup_window.japanese) CharUpperBuffW(out, (DWORD)wcslen(out));
}

static void draw_wrapped_text(const wchar_t* text, int english_units, int japanese_units, RECT box,
                              uint32_t colour, uint32_t outline, int r) {
    // Tries sizes from large to small, a tenth less each time (48, 43, 38, 34 pixels at 96 dpi),
    // until the wrapped text is no higher than the box. At 10 units or less it stops and draws the
    // text even if it is still too high.
    int d = setup_units(setup_window.japanese ? japanese_units : english_units);
    const int least = setup_units(10);
    HFONT font = nullptr;
    RECT measured = {};
    for (;;) {
        if (font) DeleteObject(font);
        font = face_font(d);
        if (!font) return;
        SelectObject(g_target, font);
        measured = {box.left, box.top, box.right, box.top};
        DrawTextW(g_target, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
        if (measured.bottom - measured.top <= box.bottom - box.top || d <= least) break;
        d = d * 9 / 10;
    }
    const int h = measured.bottom - measured.top;
    // Centres the wrapped block vertically in the box, using the height just measured.
    const int top = box.top + (box.bottom - box.top - h) / 2;
    BlockAt b = {text, {box.left, top, box.right, top + h}, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX};
    outlined(g_target, r, colour, outline, draw_block_at, &b);
    done_with(font);
}

static void draw_line_text(const wchar_t* text, int english_units, int japanese_units, int y, uint32_t colour,
                           uint32_t outline, int r) {
    HFONT font = setup_fit_font(text, english_units, japanese_units, setup_canvas.width - setup_units(48));
    if (!font) return;
    const RECT ink = setup_ink_rect(text);
    // Centres the ink rather than the extent: on a canvas 400 wide, ink from 3 to 103 gives x =
    // 147, and the marked pixels run from 150 to 250. In the same way y is the middle of the line,
    // not its top.
    const int x = (setup_canvas.width - (ink.right - ink.left)) / 2 - ink.left;
    LineAt l = {text, x, y - (ink.top + ink.bottom) / 2};
    outlined(g_target, r, colour, outline, draw_line_at, &l);
    done_with(font);
}

// The caption centred by its ink on line 1, and the counter ending where the template of its
// widest digits ends, so that it does not move sideways as its digits change.
static void draw_progress_text(uint32_t colour, uint32_t outline, int r) {
    SetupCanvas& c = setup_canvas;
    const int lang = setup_window.japanese ? 1 : 0;
    wchar_t caption[SETUP_TEXT_MAX], counter[SETUP_COUNTER_MAX];
    shown_text(setup_window.caption[lang] ? setup_window.caption[lang] : L"", caption, SETUP_TEXT_MAX);
    shown_text(setup_window.counters[lang], counter, SETUP_COUNTER_MAX);
    const int nominal = setup_units(lang ? 24 : 26);
    HFONT font = face_font(nominal);
    if (!font) return;
    SelectObject(g_target, font);
    const int room = c.width - setup_units(48);
    const int caption_w = text_width(g_target, caption);
    if (caption_w > room) {
        // The caption alone decides the size; the counter below is drawn in the same font, shrunk
        // or not.
        HFONT smaller = face_font((int)((int64_t)room * nominal / caption_w));
        if (smaller) {
            SelectObject(g_target, smaller);
            DeleteObject(font);
            font = smaller;
        }
    }
    RECT ink = setup_ink_rect(caption);
    LineAt line = {caption, (c.width - (ink.right - ink.left)) / 2 - ink.left,
                   c.line1 - (ink.top + ink.bottom) / 2};
    outlined(g_target, r, colour, outline, draw_line_at, &line);

    // Digits may differ in width, so the widest one in this font is looked for and stands in for
    // each digit of the template.
    wchar_t widest = L'0';
    int widest_w = -1;
    for (wchar_t digit = L'0'; digit <= L'9'; digit++) {
        SIZE s = {};
        GetTextExtentPoint32W(g_target, &digit, 1, &s);
        if (s.cx > widest_w) {
            widest_w = s.cx;
            widest = digit;
        }
    }
    // The template is the counter at its end, in units of 1,048,576 bytes: a total of 734,003,200
    // gives "700 of 700", and its digits are then swapped for the widest one.
    const unsigned long long total_mb = setup_window.total / 1048576ull;
    wchar_t shape[SETUP_COUNTER_MAX];
    swprintf(shape, SETUP_COUNTER_MAX, lang ? L"%llu / %llu" : L"%llu of %llu", total_mb, total_mb);
    wchar_t shaped[SETUP_COUNTER_MAX];
    shown_text(shape, shaped, SETUP_COUNTER_MAX);
    for (wchar_t* p = shaped; *p; p++)
        if (*p >= L'0' && *p <= L'9') *p = widest;
    const int template_w = text_width(g_target, shaped);
    const RECT template_ink = setup_ink_rect(shaped);
    // The first two terms are the right edge of the centred template; taking off the counter's own
    // width makes it end there. On a canvas 400 wide a template of 120 ends at 260, so a counter
    // of 100 starts at 160.
    LineAt count = {counter, template_w + (c.width - template_w) / 2 - text_width(g_target, counter),
                    c.line2 - (template_ink.top + template_ink.bottom) / 2};
    outlined(g_target, r, colour, outline, draw_line_at, &count);
    done_with(font);
}

// Draws the texts of the current state into g_target. setup_compose calls it with mask 0 for the
// visible texts, setup_draw_glow with 1 to get their shape, so both place them alike. States 1 and
// 2 use the lines that setup_compose lays out, which therefore has to happen first.
void setup_draw_texts(int mask) {
    SetupCanvas& c = setup_canvas;
    const uint32_t text = 0xFFFFFF;
    // For the mask the text and its outline are both white, so the haze starts from the outer edge
    // of the outline.
    const uint32_t outline = mask ? 0xFFFFFF : 0x000000;
    const uint32_t status = mask ? 0xFFFFFFu : (uint32_t)SETUP_STATUS_RED;
    const int r = setup_units(2);
    const int lang = setup_window.japanese ? 1 : 0;
    wchar_t shown[SETUP_TEXT_MAX];
    const RECT box = {setup_units(24), setup_units(18), c.width - setup_units(24), setup_units(114)};
    // Each language has two texts, English at 0 and 1, Japanese at 2 and 3. When the first is not
    // empty it replaces whatever the state would show.
    if (setup_window.texts[lang * 2][0]) {
        shown_text(setup_window.texts[lang * 2], shown, SETUP_TEXT_MAX);
        draw_wrapped_text(shown, 48, 40, box, status, outline, r);
        return;
    }
    shown_text(setup_window.texts[lang * 2 + 1], shown, SETUP_TEXT_MAX);
    switch (setup_window.state) {
    case 1:
        // The same condition makes setup_compose reserve two lines; change both together, or line2
        // no longer fits what is drawn.
        if (setup_window.caption[lang] && setup_window.progress >= 0)
            draw_progress_text(text, outline, r);
        else if (shown[0])
            draw_line_text(shown, 26, 24, c.line1, text, outline, r);
        break;
    case 2:
        if (shown[0]) draw_line_text(shown, 48, 40, c.line1, text, outline, r);
        break;
    default:
        if (shown[0]) draw_wrapped_text(shown, 24, 22, box, text, outline, r);
        break;
    }
}

// Lays a haze of the accent colour around the texts: it draws them into a mask, works out how far
// each pixel is from the nearest marked one, and blends by that distance. If memory for this runs
// out, the canvas keeps its pixels as they were.
void setup_draw_glow(void) {
    SetupCanvas& c = setup_canvas;
    const int w = c.width, h = c.height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* mask = nullptr;
    if (!make_section(w, h, &dc, &bitmap, &old, &mask)) return;
    int32_t* d = static_cast<int32_t*>(malloc((size_t)w * (size_t)h * sizeof(int32_t)));
    if (!d) {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return;
    }
    SelectObject(dc, c.menu_font);
    SetBkMode(dc, TRANSPARENT);
    // The text functions draw and measure through g_target, so it points at the mask for this one
    // call and must be set back before the canvas is drawn on again.
    g_target = dc;
    setup_draw_texts(1);
    g_target = c.dc;
    GdiFlush();
    c.haze_made++;
    // Larger than a distance across the canvas would be, yet small enough that adding a step
    // cannot overflow.
    const int32_t far_away = 0x100000;
    for (size_t i = 0; i < (size_t)w * (size_t)h; i++)
        d[i] = ((mask[i] >> 16) & 255) >= 128 ? 0 : far_away;
    auto at = [&](int x, int y) -> int32_t& { return d[(size_t)y * (size_t)w + (size_t)x]; };
    // Distances spread in two sweeps: this one carries them right and down, the next one left and
    // up. A straight step costs 10 and a diagonal 14, close to 10 times the square root of 2. A
    // pixel 3 across and 2 down from a mark gets 14 + 14 + 10 = 38, where the exact distance would
    // be about 36. The order of the loops matters, since each pixel uses neighbours already
    // updated in the same sweep.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int32_t v = at(x, y);
            if (x > 0 && at(x - 1, y) + 10 < v) v = at(x - 1, y) + 10;
            if (y > 0) {
                if (at(x, y - 1) + 10 < v) v = at(x, y - 1) + 10;
                if (x > 0 && at(x - 1, y - 1) + 14 < v) v = at(x - 1, y - 1) + 14;
                if (x + 1 < w && at(x + 1, y - 1) + 14 < v) v = at(x + 1, y - 1) + 14;
            }
            at(x, y) = v;
        }
    for (int y = h - 1; y >= 0; y--)
        for (int x = w - 1; x >= 0; x--) {
            int32_t v = at(x, y);
            if (x + 1 < w && at(x + 1, y) + 10 < v) v = at(x + 1, y) + 10;
            if (y + 1 < h) {
                if (at(x, y + 1) + 10 < v) v = at(x, y + 1) + 10;
                if (x + 1 < w && at(x + 1, y + 1) + 14 < v) v = at(x + 1, y + 1) + 14;
                if (x > 0 && at(x - 1, y + 1) + 14 < v) v = at(x - 1, y + 1) + 14;
            }
            at(x, y) = v;
        }
    // Full strength up to a, fading evenly to nothing at b; distances are in tenths of a pixel,
    // hence the factors of 10. At 96 dpi, a distance of 155 gives (290 - 155) * 256 / 270 = 128,
    // half accent and half pattern.
    const int a = setup_units(2), b = setup_units(29);
    for (size_t i = 0; i < (size_t)w * (size_t)h; i++) {
        const int32_t dist = d[i];
        if (dist >= 10 * b) continue;
        const int e = dist <= 10 * a ? 256 : (10 * b - dist) * 256 / (10 * (b - a));
        const uint32_t p = c.pixels[i];
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int ch = (int)((p >> shift) & 255), accent = (int)((SETUP_ACCENT >> shift) & 255);
            const int v = ch + (((accent - ch) * e) >> 8);
            out |= (uint32_t)v << shift;
        }
        c.pixels[i] = out;
    }
    free(d);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void setup_draw_smooth_line(double x1, double y1, double x2, double y2, double w, uint32_t colour) {
    SetupCanvas& c = setup_canvas;
    // The box reaches past the line's half width and its soft edge, so that only pixels near the
    // line are tested.
    const int left = (int)floor(fmin(x1, x2) - w - 2), right = (int)ceil(fmax(x1, x2) + w + 2);
    const int top = (int)floor(fmin(y1, y2) - w - 2), bottom = (int)ceil(fmax(y1, y2) + w + 2);
    const double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
    for (int y = top < 0 ? 0 : top; y <= bottom && y < c.height; y++)
        for (int x = left < 0 ? 0 : left; x <= right && x < c.width; x++) {
            const double px = x + 0.5, py = y + 0.5;
            // t is the place along the line nearest to the pixel's centre, held between 0 and 1,
            // which gives rounded ends. A line of no length keeps t at 0 and becomes a dot.
            double t = length2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / length2 : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double qx = x1 + t * dx - px, qy = y1 + t * dy - py;
            // w is half the line's thickness, and the edge fades over one pixel: with w = 1.5, a
            // centre 1 pixel away is fully covered and one 1.7 away gets 0.3.
            double coverage = w + 0.5 - sqrt(qx * qx + qy * qy);
            if (coverage <= 0) continue;
            if (coverage > 1) coverage = 1;
            uint32_t& p = c.pixels[(size_t)y * (size_t)c.width + (size_t)x];
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double ch = (p >> shift) & 255, col = (colour >> shift) & 255;
                out |= (uint32_t)lround(ch * (1 - coverage) + col * coverage) << shift;
            }
            p = out;
        }
}

struct LabelIn {
    const wchar_t* text;
    RECT box;
};

void setup_draw_band(int y, double zoom, const wchar_t* label, int progress, RECT* out) {
    SetupCanvas& c = setup_canvas;
    // y is the band's middle. At 96 dpi and zoom 1, y = 152 gives a black core from 136 up to 169,
    // with a 2-pixel accent line outside each edge.
    const int f = zoomed(33, zoom);
    const int top = y - f / 2, bottom = top + f;
    const int g = zoomed(2, zoom);
    const int s = zoomed(16, zoom), t = zoomed(19, zoom), glow = zoomed(10, zoom);
    // The shadow is strongest next to the accent line and fades with the square of the distance.
    // It darkens what is already there, so drawing a band again without restoring the background
    // would darken it twice.
    for (int i = 0; i < s; i++) {
        const double q = 1.0 - (double)i / s;
        setup_darken_row(top - g - 1 - i, 1.0 - 0.34 * q * q);
    }
    for (int j = 0; j < t; j++) {
        const double q = 1.0 - (double)j / t;
        setup_darken_row(bottom + g + j, 1.0 - 0.48 * q * q);
    }
    for (int row = top - g; row < top; row++)
        fill_row(row, SETUP_ACCENT);
    for (int row = bottom; row < bottom + g; row++)
        fill_row(row, SETUP_ACCENT);
    for (int row = top; row < bottom; row++)
        fill_row(row, 0);
    // A faint glow inside both edges, falling with the cube of the distance; the outermost rows
    // get red 68, green 54 and blue 2.
    for (int j = 0; j < glow; j++) {
        const double q = 1.0 - (double)j / glow;
        const double v = 0.27 * q * q * q;
        const uint32_t colour = ((uint32_t)(254 * v) << 16) | ((uint32_t)(202 * v) << 8) | (uint32_t)(8 * v);
        fill_row(top + j, colour);
        fill_row(bottom - 1 - j, colour);
    }
    if (progress >= 0) {
        const int left = setup_units(60), right = c.width - setup_units(60);
        // Progress is in thousandths of the bar's full width, so 500 fills half of it; values
        // above 1000 are held there, and a negative one means a band without a bar.
        const int p = progress > 1000 ? 1000 : progress;
        fill_rect(left, top + setup_units(7), left + (int)((int64_t)p * (right - left) / 1000),
                  bottom - setup_units(7), SETUP_ACCENT);
    }
    if (label) {
        GdiFlush();
        wchar_t shown[SETUP_TEXT_MAX];
        shown_text(label, shown, SETUP_TEXT_MAX);
        label = shown;
        // text_zoom is changed just for the fitting, so that the label grows with its band, and is
        // then put back for the other texts.
        const double rest = c.text_zoom;
        c.text_zoom = zoom;
        HFONT font = setup_fit_font(label, 24, 22, c.width - 2 * setup_units(24));
        c.text_zoom = rest;
        if (font) {
            RECT box = {0, top, c.width, bottom};
            SetBkMode(c.dc, TRANSPARENT);
            SetTextColor(c.dc, gdi_colour(SETUP_ACCENT));
            // setup_fit_font selected the font in g_target while this draws into c.dc, so a band
            // must not be drawn while g_target points at the haze's mask.
            DrawTextW(c.dc, label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            done_with(font);
            GdiFlush();
        }
    }
    // The area takes in the accent lines but not the shadow, over the canvas's full width;
    // setup_compose keeps it as the item's hit area.
    if (out) *out = {0, top - g, c.width, bottom + g};
}

void setup_draw_checkbox_item(int y, double zoom, int ticked, RECT* out) {
    SetupCanvas& c = setup_canvas;
    const int s = zoomed(18, zoom), l = zoomed(12, zoom), m = zoomed(33, zoom);
    wchar_t label[SETUP_TEXT_MAX];
    shown_text(setup_window.japanese ? L"デスクトップにショートカットを作成" : L"Create Shortcut in Desktop",
               label, SETUP_TEXT_MAX);
    setup_draw_band(y, zoom, nullptr, -1, out);
    const double rest = c.text_zoom;
    c.text_zoom = zoom;
    // The label gets the room left beside the tick box and the gap, so the three fit between the
    // side margins together.
    HFONT font = setup_fit_font(label, 24, 22, c.width - 2 * setup_units(24) - l - s);
    c.text_zoom = rest;
    const int label_w = font ? text_width(c.dc, label) : 0;
    // Box, gap and label are centred as one group. Without a font the label counts as 0 wide and
    // the box is drawn alone.
    const int x0 = (c.width - l - s - label_w) / 2;
    const int top = y - s / 2;
    const int inset = zoomed(2, zoom);
    fill_rect(x0, top, x0 + s, top + s, SETUP_ACCENT);
    // Blackening the inside of the accent square leaves a frame as wide as inset.
    fill_rect(x0 + inset, top + inset, x0 + s - inset, top + s - inset, 0);
    if (font) {
        GdiFlush();
        RECT box = {x0 + s + l, y - m / 2, c.width, y - m / 2 + m};
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, gdi_colour(SETUP_ACCENT));
        DrawTextW(c.dc, label, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        done_with(font);
        GdiFlush();
    }
    if (ticked) {
        const double w = zoomed(3, zoom) / 2.0;
        // The tick is two strokes that share a corner, at fractions of the box's side: for 18
        // pixels it goes from (4.32, 9.36) down to (7.74, 12.96) and up to (14.04, 5.04), measured
        // from the box's corner.
        setup_draw_smooth_line(x0 + 0.24 * s, top + 0.52 * s, x0 + 0.43 * s, top + 0.72 * s, w, SETUP_ACCENT);
        setup_draw_smooth_line(x0 + 0.43 * s, top + 0.72 * s, x0 + 0.78 * s, top + 0.28 * s, w, SETUP_ACCENT);
    }
}

// Builds a whole frame in a fixed order: layout, background with haze, bands, texts. The layout
// comes first because the haze is made from the texts at their final lines, and the texts come
// last so that no band covers them.
void setup_compose(void) {
    SetupCanvas& c = setup_canvas;
    SetupWindow& sw = setup_window;
    if (!c.dc || !c.haze) return;
    const int H = c.height;
    switch (sw.state) {
    case 1: {
        // Centres one or two lines of 32 units and, with progress, a gap and the bar. At 96 dpi
        // and a height of 167 with both lines, top is 24, the lines are at 40 and 72, and the bar
        // runs from 110 to 143, leaving 24 below as well.
        const int n = sw.caption[sw.japanese ? 1 : 0] && sw.progress >= 0 ? 2 : 1;
        const int extra = sw.progress >= 0 ? setup_units(22) + setup_units(33) : 0;
        const int top = (H - n * setup_units(32) - extra) / 2;
        c.line1 = top + setup_units(32) / 2;
        c.line2 = c.line1 + setup_units(32);
        c.band_top = top + setup_units(22) + n * setup_units(32);
        break;
    }
    case 2: {
        // One line of 44 units, a gap of 22 and two bands whose tops are 55 apart. At 96 dpi and a
        // height of 222, top is 34, the line is at 56, and the bands begin at 100 and 155.
        const int top = (H - setup_units(33) - setup_units(22) - setup_units(44) - setup_units(55)) / 2;
        c.line1 = top + setup_units(44) / 2;
        c.band_top = top + setup_units(22) + setup_units(44);
        break;
    }
    case 3:
        // Just the two bands: at 96 dpi and a height of 144 they begin at 28 and 83, with 28 left
        // below.
        c.band_top = (H - setup_units(55) - setup_units(33)) / 2;
        break;
    default:
        break;
    }
    const size_t bytes = (size_t)c.width * (size_t)H * sizeof(uint32_t);
    GdiFlush();
    // The haze takes several passes over the whole canvas, so it is made once and then copied for
    // each frame. It keeps the shape the texts had at that moment; whatever changes them has to
    // set haze_dirty to have it follow.
    if (c.haze_dirty) {
        memcpy(c.pixels, c.clean, bytes);
        setup_draw_glow();
        memcpy(c.haze, c.pixels, bytes);
        c.haze_dirty = 0;
    } else {
        memcpy(c.pixels, c.haze, bytes);
    }
    // Cleared for each frame, so an item that the current state does not draw has an empty area.
    c.hit[0] = c.hit[1] = RECT{};
    const int half_band = setup_units(33) / 2;
    switch (sw.state) {
    case 0:
        setup_draw_band(setup_units(136) + half_band, sw.zoom[0],
                        sw.japanese ? L"「ケストローバ」のインストールを自動検出"
                                    : L"Auto-Detect Kestrova installation",
                        -1, &c.hit[0]);
        break;
    case 1:
        if (sw.progress >= 0) setup_draw_band(c.band_top + half_band, 1.0, nullptr, sw.progress, nullptr);
        break;
    default:
        for (int pass = 0; pass < 2; pass++) {
            // The selected item is drawn second, so that its band and shadow lie over its
            // neighbour's where they overlap.
            const int item = pass == 0 ? 1 - sw.selected : sw.selected;
            if (item == 0)
                setup_draw_band(c.band_top + half_band, sw.zoom[0], sw.japanese ? L"プレイ" : L"Play", -1,
                                &c.hit[0]);
            else
                setup_draw_checkbox_item(c.band_top + setup_units(55) + half_band, sw.zoom[1], sw.ticked,
                                         &c.hit[1]);
        }
        break;
    }
    GdiFlush();
    setup_draw_texts(0);
    GdiFlush();
}

void setup_dark_title_bar(HWND window) {
    // Loaded from the system folder alone and looked up at run time; where the library or the
    // function is missing, the title bar keeps its usual look.
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dwm) return;
    typedef HRESULT(WINAPI * SetAttribute)(HWND, DWORD, LPCVOID, DWORD);
    SetAttribute set =
        reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    const BOOL on = TRUE;
    if (set) set(window, 20, &on, sizeof on); // what it answers changes nothing
}

// Makes the window around the canvas, whose size it reads, so the canvas has to exist first. The
// style has no WS_VISIBLE, so the window stays hidden until it is shown. Returns null when the
// class or the window cannot be made.
HWND setup_make_window(const wchar_t* class_name, WNDPROC procedure) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // A class can be registered once under its name, so a later window of the same class reuses
    // it, and the procedure passed then has no effect.
    if (!GetClassInfoExW(instance, class_name, &wc)) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
        wc.lpszClassName = class_name;
        if (!RegisterClassExW(&wc)) {
            log_line("setup: the window class could not be registered (error %lu)", GetLastError());
            return nullptr;
        }
    }
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    RECT outer = {0, 0, setup_canvas.width, setup_canvas.height};
    AdjustWindowRect(&outer, style, FALSE);
    // Centres the outer window on the main screen. AdjustWindowRect made left and top negative: a
    // canvas 400 wide with borders of 3 runs from -3 to 403, and on a screen 1920 wide x is (-3 +
    // 1920 - 403) / 2 = 757.
    const int x = (outer.left + GetSystemMetrics(SM_CXSCREEN) - outer.right) / 2;
    const int y = (outer.top + GetSystemMetrics(SM_CYSCREEN) - outer.bottom) / 2;
    HWND window = CreateWindowExW(0, class_name, L"Vexalon", style, x, y, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!window) log_line("setup: the window could not be made (error %lu)", GetLastError());
    return window;
}
