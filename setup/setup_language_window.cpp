// The language question of the very first start: two flags under a line in each language.
#include "setup/setup.h"
#include "setup/setup_window.h"
#include "ui/ui_fonts.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_prompts.h"

#include <wchar.h>

// Asks for the language with two flags and returns the choice from a message loop of its own.
// setup_ask_language measures the text to size the canvas, paints it, opens the window and runs
// until setup_language_window_proc writes an answer. A change of selection repaints the whole
// canvas, and that painting also sets the rectangles the mouse is tested against. The measuring
// and the painting must use the same fonts and gaps, since the flags are placed below the measured
// text height.
SetupLanguage setup_language = {nullptr, 0, -1, 0, {}, ui_button_picture_pixels};

static const wchar_t ENGLISH_LINE[] = L"Pick a version. You can change it in the Options menu in-game.";
static const wchar_t JAPANESE_LINE[] =
    L"バージョンを選んでください。ゲーム中のオプションメニューで変更できます。";

// A failed measurement leaves the size at 0, which line_font takes as a line that needs no
// shrinking.
static int line_width(HDC dc, const wchar_t* text) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, (int)wcslen(text), &size);
    return size.cx;
}

// The line's font: its face at its size, shrunk in proportion when the line is too wide for
// the canvas less its margins. The caller deletes it.
static HFONT line_font(HDC dc, const wchar_t* text, bool japanese, int canvas_width) {
    const int h = setup_units(japanese ? 21 : 23);
    HFONT font = japanese ? ui_japanese_font(-h) : ui_menu_font(-h, 0);
    if (!font) return nullptr;
    HGDIOBJ old = SelectObject(dc, font);
    const int room = canvas_width - setup_units(48);
    const int w = line_width(dc, text);
    // The old font goes back first, because GDI does not delete a font that is still selected into
    // a context.
    SelectObject(dc, old);
    if (w <= room || w <= 0) return font;
    DeleteObject(font);
    const int smaller = (int)((int64_t)h * room / w);
    return japanese ? ui_japanese_font(-(smaller < 1 ? 1 : smaller))
                    : ui_menu_font(-(smaller < 1 ? 1 : smaller), 0);
}

static void english_line(wchar_t* out, size_t capacity) {
    wcsncpy(out, ENGLISH_LINE, capacity - 1);
    out[capacity - 1] = 0;
    CharUpperBuffW(out, (DWORD)wcslen(out));
}

// The text block's height on a context, for a canvas of the given width.
static int text_height_on(HDC dc, int canvas_width) {
    wchar_t english[128];
    english_line(english, 128);
    int total = setup_units(16);
    for (int line = 0; line < 2; line++) {
        HFONT font = line_font(dc, line == 0 ? english : JAPANESE_LINE, line == 1, canvas_width);
        if (!font) continue;
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        DeleteObject(font);
        total += metrics.tmHeight + setup_units(4);
    }
    return total;
}

int setup_language_text_height(void) {
    if (!setup_canvas.dc) return 0;
    return text_height_on(setup_canvas.dc, setup_canvas.width);
}

bool setup_make_language_canvas(void) {
    const int w = setup_units(640);
    // The canvas height depends on the text, so the text is measured on a temporary context before
    // there is a canvas.
    HDC probe = CreateCompatibleDC(nullptr);
    if (!probe) return false;
    const int t = text_height_on(probe, w);
    DeleteDC(probe);
    // Margin, gap below the text, text, flags and bottom margin: with a text of 68 pixels at 96
    // DPI, 30 + 28 + 68 + 115 + 34 = 275. Each part is rounded by itself, as in the painting, so
    // the positions add up.
    const int h = setup_units(30) + setup_units(28) + t + setup_units(115) + setup_units(34);
    if (!setup_make_language_canvas_of(w, h)) return false;
    // Stored before the painting, which centres the tint and places the flags by it.
    setup_language.text_height = t;
    setup_paint_language();
    return true;
}

void setup_free_language_canvas(void) {
    setup_free_canvas();
}

// Right and bottom are exclusive, and the rectangle is cut to the canvas so that no pixel outside
// the buffer is written.
static void fill(int left, int top, int right, int bottom, uint32_t colour) {
    SetupCanvas& c = setup_canvas;
    for (int y = top < 0 ? 0 : top; y < bottom && y < c.height; y++)
        for (int x = left < 0 ? 0 : left; x < right && x < c.width; x++)
            c.pixels[(size_t)y * (size_t)c.width + (size_t)x] = colour;
}

static void draw_flag(const char* name, const RECT& place) {
    int32_t w = 0, h = 0;
    const uint32_t* pixels = setup_language.flag_pixels ? setup_language.flag_pixels(name, &w, &h) : nullptr;
    if (!pixels || w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
    // The pictures' words are blue first in memory, as the section wants them.
    BITMAPINFO info = setup_section_info(w, h);
    HDC dc = setup_canvas.dc;
    SetStretchBltMode(dc, HALFTONE);
    // HALFTONE stretching wants the brush origin set again after the mode, or its pattern may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, 0, 0, w, h,
                  pixels, &info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
}

void setup_paint_language(void) {
    SetupCanvas& c = setup_canvas;
    if (!c.dc) return;
    const int w = c.width, h = c.height;
    // Each painting starts from the clean background; the tint blends with what is there and would
    // otherwise grow stronger with every change of selection.
    memcpy(c.pixels, c.clean, (size_t)w * (size_t)h * sizeof(uint32_t));
    const int t = setup_language.text_height;
    const int centre = setup_units(30) + t / 2;
    for (int y = 0; y < h; y++) {
        const int d = y < centre ? centre - y : y - centre;
        const int e = y < centre ? centre : h - centre - 1;
        if (e <= 0) continue;
        // The tint falls off as a parabola from the middle of the text to the top and bottom
        // edges. With a height of 275 and a text of 68 the centre is 64: row 64 gets 205, row 32
        // gets 153 and row 0 gets 0.
        const int u = (int)(205.0 * (1.0 - (double)d * d / ((double)e * e)));
        if (u <= 0) continue;
        uint32_t* row = c.pixels + (size_t)y * (size_t)w;
        for (int x = 0; x < w; x++) {
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int ch = (int)((row[x] >> shift) & 255), p = (int)((c.pattern_colour >> shift) & 255);
                // Blends one colour channel u/256 of the way to the pattern: from 100 towards 200
                // with u = 205, 20500 >> 8 = 80 gives 180.
                out |= (uint32_t)(ch + ((u * (p - ch)) >> 8)) << shift;
            }
            row[x] = out;
        }
    }
    wchar_t english[128];
    english_line(english, 128);
    int y = setup_units(30);
    for (int line = 0; line < 2; line++) {
        const wchar_t* text = line == 0 ? english : JAPANESE_LINE;
        HFONT font = line_font(c.dc, text, line == 1, w);
        if (!font) continue;
        HGDIOBJ old = SelectObject(c.dc, font);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(c.dc, &metrics);
        if (line == 1) y += setup_units(16);
        setup_draw_outlined_text(c.dc, text, -1, y, 0xFFFFFF, 0x000000, setup_units(2));
        y += metrics.tmHeight + setup_units(4);
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
    // GDI may still hold the text drawing in its batch; it must be finished before fill writes to
    // the pixels directly.
    GdiFlush();
    const int fw = setup_units(190), fh = setup_units(115), gap = setup_units(44), grow = setup_units(3);
    // Centres the pair: on 640 pixels, (640 - 380 - 44) / 2 = 108, so the flags start at 108 and
    // 342.
    const int left = (w - 2 * fw - gap) / 2;
    const int top = setup_units(30) + t + setup_units(28);
    for (int i = 0; i < 2; i++) {
        const RECT place = {left + i * (fw + gap), top, left + i * (fw + gap) + fw, top + fh};
        const RECT frame = {place.left - grow, place.top - grow, place.right + grow, place.bottom + grow};
        // The frame is a solid block with the flag drawn over it, so a flag without a picture
        // still shows as a coloured choice.
        fill(frame.left, frame.top, frame.right, frame.bottom,
             setup_language.selected == i ? SETUP_FRAME_SELECTED : SETUP_FRAME_OTHER);
        draw_flag(ui_icon_names::FLAGS[i], place);
        setup_language.hit[i] = frame;
    }
}

static void select_flag(int flag) {
    // Mouse moves over the same flag arrive constantly; they must not repaint the canvas each
    // time.
    if (flag == setup_language.selected) return;
    setup_language.selected = flag;
    setup_paint_language();
    if (setup_language.window) InvalidateRect(setup_language.window, nullptr, FALSE);
}

static int flag_at(LPARAM lparam) {
    const POINT p = {(short)LOWORD(lparam), (short)HIWORD(lparam)};
    for (int i = 0; i < 2; i++)
        if (PtInRect(&setup_language.hit[i], p)) return i;
    return -1;
}

LRESULT CALLBACK setup_language_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        setup_paint_window(window);
        return 0;
    case WM_CLOSE:
        // Only the answer is set; the loop in setup_ask_language then ends and destroys the window
        // itself.
        setup_language.answer = 2;
        return 0;
    case WM_KEYDOWN:
        switch (wparam) {
        case VK_LEFT:
            select_flag(0);
            break;
        case VK_RIGHT:
            select_flag(1);
            break;
        case VK_TAB:
            select_flag(1 - setup_language.selected);
            break;
        case VK_RETURN:
        case VK_SPACE:
            setup_language.answer = setup_language.selected;
            break;
        case VK_ESCAPE:
            setup_language.answer = 2;
            break;
        default:
            break;
        }
        return 0;
    case WM_MOUSEMOVE: {
        const int flag = flag_at(lparam);
        if (flag >= 0) select_flag(flag);
        return 0;
    }
    case WM_LBUTTONUP: {
        const int flag = flag_at(lparam);
        if (flag >= 0) setup_language.answer = flag;
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Gives 0 for Japanese, 1 for English and -1 when closed. A canvas or window that cannot be made
// counts as 0, not as closed.
int setup_ask_language(void) {
    setup_read_dpi();
    setup_language.selected = 0;
    setup_language.answer = -1;
    if (!setup_make_language_canvas()) return 0;
    HWND window = setup_make_window(L"VexaVersion", setup_language_window_proc);
    if (!window) {
        setup_free_language_canvas();
        return 0;
    }
    setup_language.window = window;
    setup_dark_title_bar(window);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    MSG message;
    // GetMessageW gives 0 on a quit and -1 on an error; either ends the loop with the answer still
    // -1, which is returned as closed.
    while (setup_language.answer < 0 && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
    setup_language.window = nullptr;
    setup_free_language_canvas();
    const int answer = setup_language.answer;
    return answer < 0 || answer == 2 ? -1 : answer;
}
