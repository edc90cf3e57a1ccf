// The updater's window: progress, failure, notes, the start of the game and the up-to-date
// notice, drawn with GDI over a diamond pattern, with one owner-drawn button and a read-only
// rich-text control for the notes; and the same drawing rendered into BMP pictures.
#include "updater/upd.h"
#include "updater/upd_window.h"
#include "ui/pak.h"
#include "ui/ui_fonts.h"

#include <richedit.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <initializer_list>

// Runs an update on a worker thread while the main thread owns the window and does its drawing.
// upd_window holds the shared state: upd_create_window fills it, upd_show_mode switches between
// modes 0 to 4, and upd_destroy_window returns it to zeros. upd_paint composes each mode into an
// off-screen canvas, which WM_PAINT just copies to the screen. The worker reports by posted
// messages, whose handlers pick the next mode. The fonts and the canvas depend on the DPI, so it
// must be settled first, and text can be measured only once a canvas exists.
UpdWindow upd_window = {};

// Both are posted rather than sent, so their handlers run on the window's own thread. MSG_RESULT
// carries the worker's result in wParam, 0 for failure.
enum : UINT { MSG_STATUS = WM_APP + 1, MSG_RESULT = WM_APP + 2 };
// 1 and 2 are also IDOK and IDCANCEL, which IsDialogMessageW sends for Enter and Esc. Enter
// therefore acts as the button, while Esc arrives as NOTES_ID with notification 0 and matches no
// branch. The timer may share the value 1 because it arrives through WM_TIMER.
enum : int { BUTTON_ID = 1, NOTES_ID = 2, CLOSE_TIMER = 1 };

static const COLORREF GOLD = RGB(214, 166, 10), BRIGHT_GOLD = RGB(255, 220, 40), GREY = RGB(150, 150, 150),
                      RED = RGB(255, 60, 60), WHITE = RGB(255, 255, 255), DISABLED = RGB(130, 130, 130);

// Sizes are written for 96 DPI and scaled here, rounded to the nearest pixel: px(36) is 54 at 144
// DPI. A DPI of zero, as before the window is created, counts as 96.
static int px(int n) {
    return MulDiv(n, upd_window.dpi > 0 ? upd_window.dpi : 96, 96);
}

// ---- Fonts.

int upd_load_fonts_pack(const wchar_t* path, wchar_t faces[3][32]) {
    // Reads the whole pack into memory, registers its fonts for this process and sorts their
    // family names into three slots: 0 the main face, 1 a light one, 2 a Japanese one. A slot with
    // no match keeps what the caller put there. Returns the number of fonts added, 0 when the pack
    // can't be read.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size = {};
    uint8_t* pack = nullptr;
    DWORD got = 0;
    // The limit of 256 MiB keeps the size within the DWORD that ReadFile takes. An empty or larger
    // file leaves pack null and ends in a return of 0.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= (256ll << 20)) {
        pack = static_cast<uint8_t*>(malloc((size_t)size.QuadPart));
        // A short read counts as a failure, since the directory reader is told that the full size
        // is valid.
        if (pack &&
            (!ReadFile(file, pack, (DWORD)size.QuadPart, &got, nullptr) || got != (DWORD)size.QuadPart)) {
            free(pack);
            pack = nullptr;
        }
    }
    CloseHandle(file);
    if (!pack) return 0;
    PakEntry entries[16];
    const int listed = pak_read_directory(pack, (size_t)size.QuadPart, entries, 16);
    int added = 0;
    for (int i = 0; i < listed; i++) {
        const PakEntry& e = entries[i];
        const char* dot = strrchr(e.name, '.');
        // An sfnt font starts with a 12-byte header, so an entry under 13 bytes can't hold a font.
        // The extension is compared without regard to case.
        if (!dot || (_stricmp(dot, ".otf") != 0 && _stricmp(dot, ".ttf") != 0) || e.size < 13) continue;
        wchar_t family[UI_FACE_NAME];
        ui_font_family_name(e.bytes, e.size, family);
        DWORD fonts = 0;
        // The pack's bytes are freed below: the system keeps its own copy of a memory font.
        HANDLE font = AddFontMemResourceEx((void*)e.bytes, e.size, nullptr, &fonts);
        // A font the system refuses must not claim a slot, or the later CreateFontW would ask for
        // a family that isn't there.
        if (!font || fonts == 0) continue;
        added += (int)fonts;
        if (!family[0]) continue;
        size_t os2 = 0, os2_length = 0;
        // Fields of the OS/2 table are big-endian: the version at offset 0, the weight class at 4
        // and the first code page mask at 78. Each is read only when the table is long enough for
        // it and is otherwise taken as 0.
        const bool has_os2 = ui_font_table(e.bytes, e.size, 0x4F532F32 /* OS/2 */, &os2, &os2_length);
        const uint8_t* t = e.bytes + os2;
        const unsigned version = has_os2 && os2_length >= 2 ? (unsigned)(t[0] << 8 | t[1]) : 0;
        const unsigned weight = has_os2 && os2_length >= 6 ? (unsigned)(t[4] << 8 | t[5]) : 0;
        const uint32_t pages = has_os2 && os2_length >= 82
                                   ? (uint32_t)t[78] << 24 | (uint32_t)t[79] << 16 | t[80] << 8 | t[81]
                                   : 0;
        // Bit 17 of the mask marks Japanese support, and version 0 tables lack the field. This
        // test comes before the weight so that a light Japanese font lands in slot 2, not 1. With
        // several matches the last one stays.
        if (version >= 1 && os2_length >= 82 && (pages & (1u << 17))) {
            wcsncpy(faces[2], family, 31);
            faces[2][31] = 0;
        } else if (weight >= 1 && weight <= 399) {
            // Weights 1 to 399 are lighter than Regular, which is 400. A weight of 0 means it is
            // unknown and falls through to the main slot.
            wcsncpy(faces[1], family, 31);
            faces[1][31] = 0;
        } else if (!faces[0][0] || wcslen(family) < wcslen(faces[0])) {
            // The shortest family name wins whatever the order in the pack: "Abc" replaces "Abc
            // Bold" but not the reverse. On equal lengths the first stays.
            wcsncpy(faces[0], family, 31);
            faces[0][31] = 0;
        }
    }
    free(pack);
    return added;
}

static HFONT make_font(int height, const wchar_t* face, bool japanese) {
    // The negative height asks for the height of the characters rather than of the whole cell. The
    // Shift-JIS character set steers the font mapper to a face with Japanese glyphs.
    return CreateFontW(-px(height), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                       japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

void upd_make_fonts(void) {
    // Needs upd_window.dpi and upd_run.folder to be set. The three fonts and the brush made here
    // belong to upd_window until upd_destroy_window deletes them.
    wchar_t faces[3][32] = {};
    wchar_t folder[UPD_PATH_MAX + 1] = L"", path[UPD_PATH_MAX + 40];
    MultiByteToWideChar(CP_UTF8, 0, upd_run.folder, -1, folder, UPD_PATH_MAX + 1);
    _snwprintf(path, UPD_PATH_MAX + 40, L"%ls\\data\\ASSETS\\fonts.pak", folder);
    // _snwprintf writes no terminator when the text fills the buffer.
    path[UPD_PATH_MAX + 39] = 0;
    upd_load_fonts_pack(path, faces);
    // Slot 0 must be settled first, because slot 1 borrows its name when the pack has no light
    // face.
    if (!faces[0][0]) wcscpy(faces[0], L"Bahnschrift SemiBold Condensed");
    if (!faces[1][0]) wcscpy(faces[1], faces[0]);
    if (!faces[2][0]) wcscpy(faces[2], L"Yu Gothic UI");
    // The names are kept beyond this call because upd_fit_text creates smaller fonts from them
    // later.
    for (int i = 0; i < 3; i++)
        wcscpy(upd_faces[i], faces[i]);
    const bool ja = upd_run.japanese != 0;
    upd_window.title_font = ja ? make_font(21, faces[2], true) : make_font(23, faces[0], false);
    upd_window.small_font = ja ? make_font(16, faces[2], true) : make_font(15, faces[0], false);
    upd_window.notes_font = ja ? make_font(13, faces[2], true) : make_font(15, faces[1], false);
    // One brush serves the progress bar, the notes frame, the button and the background handed out
    // for WM_CTLCOLOR messages, so it has to outlive the child controls.
    upd_window.black = CreateSolidBrush(RGB(0, 0, 0));
}

// ---- The canvas.

// The header of a 32-bit top-down section of w × h pixels.
static BITMAPINFO section_info(int w, int h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory, so pixel (x, y) is at y * w + x. Rows of
    // 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

void upd_make_canvas(int w, int h) {
    // Replaces any earlier canvas, so it can be called again for a new size. On failure u.dc is
    // left null, which is what upd_create_window and upd_paint test.
    UpdWindow& u = upd_window;
    if (u.dc) {
        // A bitmap can't be deleted while it is selected into a DC, so the DC's first bitmap goes
        // back in beforehand.
        SelectObject(u.dc, u.old_bitmap);
        DeleteObject(u.bitmap);
        DeleteDC(u.dc);
    }
    free(u.clean);
    u.dc = nullptr;
    u.clean = nullptr;
    BITMAPINFO info = section_info(w, h);
    void* bits = nullptr;
    u.dc = CreateCompatibleDC(nullptr);
    u.bitmap = u.dc ? CreateDIBSection(u.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    u.clean = static_cast<uint32_t*>(malloc((size_t)w * h * 4));
    // The canvas is all or nothing: if one of the three parts is missing, the others are released
    // too.
    if (!u.bitmap || !bits || !u.clean) {
        if (u.bitmap) DeleteObject(u.bitmap);
        if (u.dc) DeleteDC(u.dc);
        free(u.clean);
        u.dc = nullptr;
        u.clean = nullptr;
        u.pixels = nullptr;
        return;
    }
    u.old_bitmap = SelectObject(u.dc, u.bitmap);
    u.pixels = static_cast<uint32_t*>(bits);
    u.width = w;
    u.height = h;
    for (size_t i = 0; i < (size_t)w * h; i++)
        u.pixels[i] = 0;
    HBRUSH brush = CreateSolidBrush(GOLD);
    HPEN pen = CreatePen(PS_SOLID, px(4), RGB(0, 0, 0));
    // This is half a diamond's diagonal. Rows lie this far apart and odd rows are shifted by the
    // same amount, so the diamonds interlock. At 96 DPI row 0 has centres at x = -72, 0, 72 and
    // row 1 at -36, 36, 108.
    const int a = px(36);
    HGDIOBJ old_brush = SelectObject(u.dc, brush), old_pen = SelectObject(u.dc, pen);
    // The loops start before the edges and run past them so that cut-off diamonds fill the
    // borders.
    for (int row = 0, y = -a; y < h + 2 * a; row++, y += a)
        for (int x = -2 * a + (row % 2 ? a : 0); x < w + 2 * a; x += 2 * a) {
            POINT p[4] = {{x, y - a}, {x + a, y}, {x, y + a}, {x - a, y}};
            Polygon(u.dc, p, 4);
        }
    SelectObject(u.dc, old_brush);
    SelectObject(u.dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
    // GDI may still hold drawing calls in a batch; they must reach the section before its memory
    // is read directly.
    GdiFlush();
    // Keeping the bare pattern lets upd_paint start each picture with a copy instead of drawing
    // the polygons again.
    memcpy(u.clean, u.pixels, (size_t)w * h * 4);
}

// A text of the table in UTF-16, upper case when not Japanese.
static void shown(const char* utf8, wchar_t* out, size_t capacity) {
    // The conversion returns 0 when the text with its terminator does not fit. The second attempt
    // takes at most capacity - 1 bytes, which can't give more than capacity - 1 UTF-16 units, as
    // no UTF-8 byte yields more than one.
    if (!MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out, (int)capacity)) {
        out[0] = 0;
        MultiByteToWideChar(CP_UTF8, 0, utf8, (int)strnlen(utf8, capacity - 1), out, (int)capacity - 1);
        out[capacity - 1] = 0;
    }
    if (!upd_run.japanese) CharUpperBuffW(out, (DWORD)wcslen(out));
}

void upd_fit_text(const wchar_t* text, HFONT* font, int* made, int* line_height) {
    // Picks the title font, or a smaller one when the text is too wide, and gives the line's
    // height. When *made is 1 the caller owns *font and must delete it; otherwise it is the shared
    // title font. Needs a live canvas DC to measure with.
    UpdWindow& u = upd_window;
    *font = u.title_font;
    *made = 0;
    SelectObject(u.dc, u.title_font);
    SIZE size = {};
    GetTextExtentPoint32W(u.dc, text, (int)wcslen(text), &size);
    // Leaves 24 units free on each side: 592 pixels of a 640-pixel canvas at 96 DPI.
    const int room = u.width - px(48);
    if (size.cx > room && size.cx > 0) {
        // These heights repeat those given to make_font for the title font, so both places must
        // change together. A text 740 pixels wide in a room of 592 takes the height from 23 down
        // to 18.
        const int title = upd_run.japanese ? 21 : 23;
        HFONT smaller = CreateFontW(-MulDiv(px(title), room, size.cx), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                    upd_run.japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET, OUT_TT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                                    upd_run.japanese ? upd_faces[2] : upd_faces[0]);
        // If no smaller font can be made, the title font stays and the line runs wider than the
        // room.
        if (smaller) {
            *font = smaller;
            *made = 1;
        }
    }
    SelectObject(u.dc, *font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(u.dc, &metrics);
    *line_height = metrics.tmHeight + px(4);
}

static void line_texts(wchar_t lines[2][320], COLORREF colours[2]) {
    UpdWindow& u = upd_window;
    char buffer[512];
    // An empty line tells upd_paint to skip it and reserve no height, so a mode fills just the
    // lines it needs.
    lines[0][0] = lines[1][0] = 0;
    colours[0] = colours[1] = WHITE;
    switch (u.mode) {
    case 0: {
        // The lock covers only the copy; changing the case, measuring and drawing then work on the
        // private text.
        EnterCriticalSection(&upd_run.status_lock);
        wcsncpy(lines[1], upd_run.status, 319);
        LeaveCriticalSection(&upd_run.status_lock);
        lines[1][319] = 0;
        if (!upd_run.japanese) CharUpperBuffW(lines[1], (DWORD)wcslen(lines[1]));
        break;
    }
    case 1:
        // The format itself comes from the text table, so a translation must keep exactly one %s.
        // The failure is looked up in the table as well.
        snprintf(buffer, sizeof buffer, upd_text("The update could not finish (%s)."),
                 upd_text(upd_run.failure));
        shown(buffer, lines[0], 320);
        colours[0] = RED;
        shown(upd_text(upd_run.undo_incomplete
                           ? "Some files could not be put back; the next update will repair them."
                           : "The game was left as it was."),
              lines[1], 320);
        break;
    case 2:
        if (upd_run.notes_mode) {
            snprintf(buffer, sizeof buffer, upd_text("Version %s"), upd_run.notes_version);
            shown(buffer, lines[0], 320);
        } else {
            shown(upd_text("Update Complete!"), lines[0], 320);
        }
        break;
    case 3:
        shown(upd_text("Starting the game..."), lines[1], 320);
        break;
    default:
        shown(upd_text("Your game is up to date."), lines[0], 320);
        snprintf(buffer, sizeof buffer, upd_text("Version %s"), upd_run.newest);
        shown(buffer, lines[1], 320);
        break;
    }
}

void upd_paint(void) {
    // Redraws the entire canvas for the current mode and then asks the window and the button to
    // copy it. Without a canvas it does nothing.
    UpdWindow& u = upd_window;
    if (!u.dc) return;
    const int w = u.width, h = u.height;
    memcpy(u.pixels, u.clean, (size_t)w * h * 4);
    wchar_t lines[2][320];
    COLORREF colours[2];
    line_texts(lines, colours);
    HFONT fonts[2] = {};
    int made[2] = {}, heights[2] = {};
    int total = 0;
    // Both lines are measured before anything is drawn, since centring the block needs its total
    // height.
    for (int i = 0; i < 2; i++) {
        if (!lines[i][0]) continue;
        upd_fit_text(lines[i], &fonts[i], &made[i], &heights[i]);
        total += heights[i];
    }
    // Mode 2 keeps its title above the notes frame. Other modes centre the block in a band of 170
    // units that starts at 24: at 96 DPI a block 60 high begins at 24 + 55 = 79.
    const int top = u.mode == 2 ? px(18) : px(24) + (px(170) - total) / 2;
    if (u.mode != 2) {
        const int centre = top + total / 2;
        for (int y = 0; y < h; y++) {
            const int x = y < centre ? centre - y : y - centre;
            // The distance to the edge is taken separately above and below the text, so the gold
            // fades to nothing at both the top and the bottom row even though the centre is off
            // the middle.
            const int t = y < centre ? centre : h - centre - 1;
            if (t <= 0) continue;
            // The strength follows a parabola from 205 of 256 at the text's centre to 0 at the
            // edge. With the centre at 109 in a height of 270, row 189 has x = 80 and t = 160,
            // which gives 153.
            const int k = (int)(205.0 * (1.0 - (double)x * x / ((double)t * t)));
            if (k <= 0) continue;
            uint32_t* row = u.pixels + (size_t)y * w;
            for (int i = 0; i < w; i++) {
                uint32_t out = 0;
                // The same colour as GOLD but in the section's order, red in the high byte,
                // whereas a COLORREF has red in the low one. Change both together.
                const uint32_t gold = 0xD6A60A;
                for (int shift = 0; shift <= 16; shift += 8) {
                    // Each channel moves towards gold by k / 256 of the difference: a black
                    // pixel's red at k = 205 becomes 214 * 205 >> 8 = 171. The blend comes before
                    // the text so that the letters keep their own colours.
                    const int ch = (int)((row[i] >> shift) & 255), g = (int)((gold >> shift) & 255);
                    out |= (uint32_t)(ch + ((g - ch) * k >> 8)) << shift;
                }
                row[i] = out;
            }
        }
    }
    SetBkMode(u.dc, TRANSPARENT);
    int y = top;
    for (int i = 0; i < 2; i++) {
        if (!lines[i][0]) continue;
        SelectObject(u.dc, fonts[i]);
        SIZE size = {};
        const int n = (int)wcslen(lines[i]);
        GetTextExtentPoint32W(u.dc, lines[i], n, &size);
        const int x = (w - size.cx) / 2;
        SetTextColor(u.dc, RGB(0, 0, 0));
        const int r = px(2);
        // Black copies of the text at each offset inside a small disc form the outline. With r = 2
        // the limit is 6, which drops just the four corners and leaves 21 of 25 copies. The
        // coloured text must come last to lie on top.
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++)
                if (dx * dx + dy * dy <= r * (r + 1)) TextOutW(u.dc, x + dx, y + dy, lines[i], n);
        SetTextColor(u.dc, colours[i]);
        TextOutW(u.dc, x, y, lines[i], n);
        y += heights[i];
        if (made[i]) DeleteObject(fonts[i]);
    }
    SelectObject(u.dc, u.title_font);
    GdiFlush();
    // The bar appears once a total is known, which also keeps the division away from zero.
    if (u.mode == 0 && upd_run.bytes_to_download > 0) {
        // Progress is in thousandths, computed in 64 bits: 115 MB of 246 gives 467, which fills
        // 184 of the 396 inner pixels at 96 DPI.
        const uint64_t progress = upd_run.bytes_downloaded * 1000 / upd_run.bytes_to_download;
        const int left = (w - px(400)) / 2, right = (w + px(400)) / 2;
        RECT bar = {left, px(178), right, px(190)};
        FillRect(u.dc, &bar, u.black);
        const int inset = px(2);
        // The cap keeps the fill within the bar when more bytes are counted than the total.
        const int inner = (right - left - 2 * inset) * (int)(progress > 1000 ? 1000 : progress) / 1000;
        RECT done = {left + inset, bar.top + inset, left + inset + inner, bar.bottom - inset};
        HBRUSH white = CreateSolidBrush(WHITE);
        FillRect(u.dc, &done, white);
        DeleteObject(white);
    }
    if (u.mode == 2) {
        // A bright rectangle with a black one inside leaves a border 2 units wide. The 24 and 62
        // repeat the position of the notes control in upd_show_mode, so the control covers exactly
        // the inside.
        const int side = px(24), top_gap = px(62), edge = px(2);
        RECT frame = {side - edge, top_gap - edge, w - side + edge, h - top_gap + edge};
        HBRUSH bright = CreateSolidBrush(BRIGHT_GOLD);
        FillRect(u.dc, &frame, bright);
        DeleteObject(bright);
        RECT inside = {side, top_gap, w - side, h - top_gap};
        FillRect(u.dc, &inside, u.black);
    }
    GdiFlush();
    if (u.window) InvalidateRect(u.window, nullptr, FALSE);
    // The button copies the canvas behind itself, so it has to be redrawn whenever the canvas
    // changes.
    if (u.button) InvalidateRect(u.button, nullptr, FALSE);
}

// Serves both WM_DRAWITEM and the pictures. With a null hwndItem the rectangle is already in
// canvas coordinates, so no mapping is done.
void upd_draw_button(const DRAWITEMSTRUCT* item, bool focused) {
    UpdWindow& u = upd_window;
    const RECT r = item->rcItem;
    POINT at = {0, 0};
    if (u.window && item->hwndItem) MapWindowPoints(item->hwndItem, u.window, &at, 1);
    // Copies the part of the canvas under the button first, so that the pattern shows around the
    // rounded corners.
    BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, u.dc, at.x + r.left, at.y + r.top,
           SRCCOPY);
    HPEN pen = CreatePen(PS_SOLID, px(2), focused ? BRIGHT_GOLD : GREY);
    HGDIOBJ old_pen = SelectObject(item->hDC, pen), old_brush = SelectObject(item->hDC, u.black);
    RoundRect(item->hDC, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, px(12), px(12));
    SelectObject(item->hDC, old_pen);
    SelectObject(item->hDC, old_brush);
    DeleteObject(pen);
    wchar_t text[64];
    // The label has to agree with close_asked, which decides what a click does.
    shown(upd_text(u.mode == 4 || upd_run.notes_mode ? "Close" : "Start Game"), text, 64);
    HGDIOBJ old_font = SelectObject(item->hDC, u.small_font);
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, (item->itemState & ODS_DISABLED) ? DISABLED : WHITE);
    RECT box = r;
    DrawTextW(item->hDC, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item->hDC, old_font);
}

// ---- Modes.

static void centre_window(int w, int h) {
    // w and h are the client size. The style must be the one given in upd_create_window, or the
    // client area would no longer match the canvas.
    RECT outer = {0, 0, w, h};
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&outer, style, FALSE);
    const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    SetWindowPos(upd_window.window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - ow) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - oh) / 2, ow, oh, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The control calls this repeatedly until it is given 0 bytes. The cookie points to the caller's
// read position, which moves on with each piece, so the zero-terminated text can be delivered in
// any piece size.
static DWORD CALLBACK rtf_in(DWORD_PTR cookie, LPBYTE buffer, LONG capacity, LONG* got) {
    const char** at = reinterpret_cast<const char**>(cookie);
    const size_t left = strlen(*at);
    const size_t n = left < (size_t)capacity ? left : (size_t)capacity;
    memcpy(buffer, *at, n);
    *at += n;
    *got = (LONG)n;
    return 0;
}

// Moves the window to a mode: size, notes, button and, last, the picture. The mode is stored first
// because upd_paint and the button's drawing read it.
void upd_show_mode(int mode) {
    UpdWindow& u = upd_window;
    u.mode = mode;
    // The width tells whether the canvas already has the size for notes. No mode shrinks it again,
    // so starting the game after the notes keeps the large window.
    if (mode == 2 && u.width != px(936)) {
        if (u.window) centre_window(px(936), px(660));
        upd_make_canvas(px(936), px(660));
    }
    const int w = u.width, h = u.height;
    if (u.notes) {
        if (mode == 2) {
            SetWindowPos(u.notes, nullptr, px(24), px(62), w - px(48), h - px(124), SWP_NOZORDER);
            char* rtf = upd_notes_to_rtf();
            if (rtf) {
                // rtf_in moves this copy along; the original pointer is still needed for free.
                const char* at = rtf;
                EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&at), 0, rtf_in};
                SendMessageW(u.notes, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
                free(rtf);
            }
            // Puts the selection and the scroll position back at the start, so the notes open at
            // their first line.
            SendMessageW(u.notes, EM_SETSEL, 0, 0);
            SendMessageW(u.notes, WM_VSCROLL, SB_TOP, 0);
            ShowWindow(u.notes, SW_SHOW);
        } else {
            ShowWindow(u.notes, SW_HIDE);
        }
    }
    if (u.button) {
        const int bw = px(200), bh = px(36);
        // With notes the button sits in the strip under the frame, from 47 to 11 units above the
        // bottom. Otherwise it lies below the progress bar, which ends at 190.
        SetWindowPos(u.button, nullptr, (w - bw) / 2, mode == 2 ? h - px(47) : px(214), bw, bh, SWP_NOZORDER);
        const bool shown_button = mode == 1 || mode == 2 || mode == 4;
        ShowWindow(u.button, shown_button ? SW_SHOW : SW_HIDE);
        // The focus lets the keyboard work the button. It is left alone while the window is
        // hidden, as when pictures are rendered.
        if (shown_button && u.window && IsWindowVisible(u.window)) SetFocus(u.button);
    }
    upd_paint();
}

void upd_start_game_and_close(void) {
    upd_show_mode(3);
    // Paints at once, because the message loop can't deliver WM_PAINT until this function returns.
    if (upd_window.window) UpdateWindow(upd_window.window);
    upd_start_game();
    // Taken after the start call, so the time spent launching doesn't count towards the limit in
    // upd_close_tick.
    upd_window.started_at = upd_run.now_ms();
    if (upd_window.window) SetTimer(upd_window.window, CLOSE_TIMER, 100, nullptr);
}

// Returns 1 to keep waiting and 0 to close: when there is no game process, when it has ended, when
// more than 20 seconds have passed, or when it shows a visible window.
int upd_close_tick(uint64_t now) {
    HANDLE process = upd_run.game_process;
    if (!process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return 0;
    if (now - upd_window.started_at > 20000) return 0;
    // The callback must convert to a plain function pointer and so can't capture; the process id
    // and the answer travel through this struct instead.
    struct Find {
        DWORD id;
        bool shown;
    } find = {GetProcessId(process), false};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            Find* f = reinterpret_cast<Find*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == f->id && IsWindowVisible(window)) {
                f->shown = true;
                // FALSE ends the enumeration, as one visible window is enough.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.shown ? 0 : 1;
}

// What the button or closing the window does in each mode.
static void close_asked(void) {
    UpdWindow& u = upd_window;
    // Modes 0 and 3 match neither branch, so the window can't be closed by the user while an
    // update runs or the game starts. After a failure, closing the window still starts the game.
    if (u.mode == 4 || (u.mode == 2 && upd_run.notes_mode)) {
        DestroyWindow(u.window);
    } else if (u.mode == 1 || u.mode == 2) {
        upd_start_game_and_close();
    }
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    UpdWindow& u = upd_window;
    switch (message) {
    case MSG_STATUS:
        // A status message may still be queued when the mode has changed; only mode 0 shows the
        // status, so others need no repaint.
        if (u.mode == 0) upd_paint();
        return 0;
    case MSG_RESULT:
        // The order matters: a failure outranks the rest, and the notes are considered only after
        // a real update. With no notes to show, the game starts directly.
        if (!wparam || upd_run.failure[0])
            upd_show_mode(1);
        else if (upd_run.up_to_date)
            upd_show_mode(4);
        else if (upd_run.notes)
            upd_show_mode(2);
        else
            upd_start_game_and_close();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == BUTTON_ID && HIWORD(wparam) == BN_CLICKED) close_asked();
        if (LOWORD(wparam) == NOTES_ID && HIWORD(wparam) == EN_SETFOCUS) HideCaret(u.notes);
        return 0;
    case WM_CLOSE:
        close_asked();
        return 0;
    case WM_TIMER:
        // Runs every 100 ms after the game's start until upd_close_tick returns 0.
        if (wparam == CLOSE_TIMER && !upd_close_tick(upd_run.now_ms())) {
            KillTimer(window, CLOSE_TIMER);
            DestroyWindow(window);
        }
        return 0;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        upd_draw_button(item, GetFocus() == item->hwndItem);
        return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wparam), WHITE);
        SetBkColor(reinterpret_cast<HDC>(wparam), RGB(0, 0, 0));
        // The brush stays the property of upd_window; the system only uses it for the control's
        // background.
        return reinterpret_cast<LRESULT>(u.black);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (u.dc) BitBlt(dc, 0, 0, u.width, u.height, u.dc, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since WM_PAINT covers it with the canvas; a separate
        // erase would flicker.
        return 1;
    case WM_DESTROY:
        // Clearing both handles stops later posts to a window that is gone, and the quit message
        // then ends message_loop.
        u.window = nullptr;
        upd_run.window = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Installed as upd_run.status_posted. It just queues a message, so the caller neither draws nor
// waits for the drawing.
static void post_status(void) {
    if (upd_window.window) PostMessageW(upd_window.window, MSG_STATUS, 0, 0);
}

// Builds everything in order of need: DPI, fonts, canvas, window, controls, then mode 0. False
// means there is no usable window. With show false the window stays hidden but can still be drawn
// from.
bool upd_create_window(bool show) {
    UpdWindow& u = upd_window;
    typedef UINT(WINAPI * DpiForSystem)(void);
    // Looked up at run time because older Windows lacks the function, and a direct import would
    // keep the program from loading there. Without it 96 is assumed.
    DpiForSystem dpi = reinterpret_cast<DpiForSystem>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
    u.dpi = dpi ? (int)dpi() : 96;
    upd_make_fonts();
    upd_make_canvas(px(640), px(270));
    if (!u.dc) return false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // The class outlives its windows, and registering the same name twice fails, so a second
    // window in this process reuses it.
    if (!GetClassInfoExW(instance, L"VexaUpdate", &wc)) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = window_proc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = L"VexaUpdate";
        if (!RegisterClassExW(&wc)) return false;
    }
    RECT outer = {0, 0, u.width, u.height};
    const DWORD style = WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&outer, style, FALSE);
    const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    u.window = CreateWindowExW(0, L"VexaUpdate", L"Vexalon", style, (GetSystemMetrics(SM_CXSCREEN) - ow) / 2,
                               (GetSystemMetrics(SM_CYSCREEN) - oh) / 2, ow, oh, nullptr, nullptr, instance,
                               nullptr);
    if (!u.window) return false;
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dwm) {
        typedef HRESULT(WINAPI * SetAttribute)(HWND, DWORD, LPCVOID, DWORD);
        SetAttribute set = reinterpret_cast<SetAttribute>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
        const BOOL on = TRUE;
        if (set) set(u.window, 20, &on, sizeof on);
    }
    u.button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, 0, 0, px(200), px(36),
                               u.window, reinterpret_cast<HMENU>(BUTTON_ID), instance, nullptr);
    // Loading this library registers the RICHEDIT50W class, so it must come before the control is
    // created. If the control can't be made u.notes is null, which its users test.
    LoadLibraryW(L"msftedit.dll");
    u.notes = CreateWindowExW(0, L"RICHEDIT50W", L"", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0,
                              0, 10, 10, u.window, reinterpret_cast<HMENU>(NOTES_ID), instance, nullptr);
    if (u.notes) {
        SendMessageW(u.notes, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0));
        SendMessageW(u.notes, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(18), px(18)));
        SendMessageW(u.notes, EM_SETEVENTMASK, 0, ENM_NONE);
        HMODULE theme = LoadLibraryW(L"uxtheme.dll");
        typedef HRESULT(WINAPI * SetTheme)(HWND, LPCWSTR, LPCWSTR);
        SetTheme set_theme =
            theme
                ? reinterpret_cast<SetTheme>(reinterpret_cast<void*>(GetProcAddress(theme, "SetWindowTheme")))
                : nullptr;
        if (set_theme) set_theme(u.notes, L"DarkMode_Explorer", nullptr);
    }
    // The update code gets the handle and the callback only once the window and its controls
    // exist.
    upd_run.window = u.window;
    upd_run.status_posted = post_status;
    // Draws the canvas before the window is shown, so the first WM_PAINT already has a finished
    // picture.
    upd_show_mode(0);
    if (show) {
        ShowWindow(u.window, SW_SHOW);
        SetForegroundWindow(u.window);
    }
    return true;
}

void upd_destroy_window(void) {
    UpdWindow& u = upd_window;
    // The window goes first, while the canvas and the brush it draws with still exist.
    if (u.window) DestroyWindow(u.window);
    MSG message;
    // WM_DESTROY has posted a quit message; left in the queue, it would end the message loop of
    // the next window at once.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (u.dc) {
        SelectObject(u.dc, u.old_bitmap);
        DeleteObject(u.bitmap);
        DeleteDC(u.dc);
    }
    free(u.clean);
    for (HGDIOBJ o : {(HGDIOBJ)u.title_font, (HGDIOBJ)u.small_font, (HGDIOBJ)u.notes_font, (HGDIOBJ)u.black})
        if (o) DeleteObject(o);
    // Zeroing the state lets upd_create_window start afresh instead of touching freed handles.
    u = UpdWindow{};
    upd_run.window = nullptr;
    upd_run.status_posted = nullptr;
}

static void message_loop(void) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Gives a plain window the keyboard handling of a dialog, such as Tab and Enter. The
        // handle is null once the window is destroyed.
        if (upd_window.window && IsDialogMessageW(upd_window.window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

static DWORD WINAPI worker(void*) {
    const int ok = upd_run_update();
    // Posted, not called, so that the change of mode and its drawing happen on the main thread.
    if (upd_window.window) PostMessageW(upd_window.window, MSG_RESULT, ok, 0);
    return 0;
}

// Returns 1 when a failure was recorded and 0 otherwise. If the window can't be made, the update
// runs without one.
int upd_run_with_window(void) {
    if (!upd_create_window(true)) return upd_run_without_window();
    HANDLE thread = CreateThread(nullptr, 0, worker, nullptr, 0, nullptr);
    if (!thread) {
        // Without a thread no result would arrive, so the failure is recorded and posted here; the
        // user still gets the failure message and the button.
        upd_fail("no connection to the server");
        PostMessageW(upd_window.window, MSG_RESULT, 0, 0);
    }
    message_loop();
    if (thread) {
        // The worker uses the shared state, so it must have ended before upd_destroy_window clears
        // it.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    upd_destroy_window();
    return upd_run.failure[0] ? 1 : 0;
}

int upd_show_notes_window(void) {
    if (!upd_create_window(true)) return 1;
    // No worker runs here: the window goes straight to the notes and stays until it is closed.
    upd_show_mode(2);
    message_loop();
    upd_destroy_window();
    return 0;
}

// ---- Pictures.

static const char SAMPLE_NOTES_EN[] = "## 2026.11.08\n"
                                      "Matches:\n"
                                      "- Rollback: frames run again are quieter\n"
                                      "- The lobby keeps its place after a set.\n"
                                      "  - the rooms list too\n"
                                      "## 2026.10.20\n"
                                      "- Replays: the bar shows the rounds\n";
// Used when no notes file can be read. The first heading carries the version that
// upd_render_picture puts into upd_run.newest, so the two should change together.
static const char SAMPLE_NOTES_JA[] = "## 2026.11.08\n"
                                      "対戦：\n"
                                      "- ロールバック：やり直しのフレームが静かになりました\n"
                                      "- セットの後もロビーの位置が保たれます。\n"
                                      "## 2026.10.20\n"
                                      "- リプレイ：バーにラウンドが表示されます\n";

// Writes a 14-byte file header, a 40-byte info header and the pixels as they lie in memory. A
// picture of 640 × 270 gives 691200 + 54 = 691254 bytes.
static bool write_bmp(const wchar_t* path, const uint32_t* pixels, int w, int h) {
    FILE* file = _wfopen(path, L"wb");
    if (!file) return false;
    const uint32_t size = (uint32_t)w * h * 4 + 54;
    uint8_t head[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        // BMP fields are little-endian, so the low byte goes first.
        for (int i = 0; i < 4; i++)
            head[at + i] = (uint8_t)(v >> (8 * i));
    };
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    // The negative height marks the rows as running from top to bottom, as they do in the section.
    put32(22, (uint32_t)-h);
    head[26] = 1;
    head[28] = 32;
    const bool ok =
        fwrite(head, 1, 54, file) == 54 && fwrite(pixels, 4, (size_t)w * h, file) == (size_t)w * h;
    // fclose comes first in the expression so that the file is closed even after a failed write,
    // and an error while flushing also counts.
    return fclose(file) == 0 && ok;
}

// Draws one mode in a hidden window and saves it: kind 0 is the download, 1 the notes, any other
// the up-to-date notice. The fields of upd_run are filled in first because the drawing reads them.
bool upd_render_picture(const wchar_t* path, int kind) {
    if (kind == 1) {
        char* text = nullptr;
        if (upd_run.notes_from[0]) {
            wchar_t from[UPD_PATH_MAX + 1];
            MultiByteToWideChar(CP_UTF8, 0, upd_run.notes_from, -1, from, UPD_PATH_MAX + 1);
            FILE* file = _wfopen(from, L"rb");
            if (file) {
                // The extra zeroed byte keeps the text terminated even when the file fills the
                // limit; a longer file is cut there.
                text = static_cast<char*>(calloc(UPD_NOTES_MAX + 1, 1));
                if (text) fread(text, 1, UPD_NOTES_MAX, file);
                fclose(file);
            }
        }
        if (!text) {
            snprintf(upd_run.newest, sizeof upd_run.newest, "2026.11.08");
            upd_pick_notes(upd_run.japanese ? SAMPLE_NOTES_JA : SAMPLE_NOTES_EN);
        } else {
            upd_pick_notes(text);
            free(text);
        }
    } else if (kind == 0) {
        snprintf(upd_run.newest, sizeof upd_run.newest, "2026.11.08");
        // These counts are 115 and 246 MiB, so that the bar agrees with the numbers in the status
        // line below.
        upd_run.bytes_downloaded = 0x7300000;
        upd_run.bytes_to_download = 0xF600000;
    } else {
        snprintf(upd_run.newest, sizeof upd_run.newest, "2026.11.30.2");
        upd_run.up_to_date = 1;
    }
    if (!upd_create_window(false)) return false;
    if (kind == 0)
        upd_status(upd_text("Downloading version %s: %s (%llu of %llu MB)"), upd_run.newest, "textures.pak",
                   115ull, 246ull);
    upd_show_mode(kind == 0 ? 0 : (kind == 1 ? 2 : 4));
    UpdWindow& u = upd_window;
    // Read after upd_show_mode, which enlarges the canvas for the notes.
    const int w = u.width, h = u.height;
    BITMAPINFO info = section_info(w, h);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // A second section is needed because the canvas holds neither the notes nor the button; both
    // are child controls and are drawn on top here.
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool written = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, w, h, u.dc, 0, 0, SRCCOPY);
        if (kind == 1 && u.notes) {
            RECT area = {px(24), px(62), w - px(24), h - px(62)};
            FillRect(dc, &area, u.black);
            // The width of the scroll bar is left out so that the lines wrap as they do in the
            // visible control.
            const int scroll = GetSystemMetrics(SM_CXVSCROLL);
            // The control measures in twips, 1440 to the inch: 15 for each pixel at 96 DPI, so a
            // left edge of 42 pixels becomes 630.
            const int twips = 1440 / (u.dpi > 0 ? u.dpi : 96);
            FORMATRANGE range = {};
            range.hdc = range.hdcTarget = dc;
            range.rc = {(area.left + px(18)) * twips, area.top * twips,
                        (area.right - px(18) - scroll) * twips, area.bottom * twips};
            range.rcPage = {0, 0, w * twips, h * twips};
            range.chrg = {0, -1};
            SetBkMode(dc, TRANSPARENT);
            SendMessageW(u.notes, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
            // This second call makes the control release what it cached for the formatting.
            SendMessageW(u.notes, EM_FORMATRANGE, FALSE, 0);
            GdiFlush();
            // Where the control's own printing drew nothing (as under some systems for a
            // control never shown), its client drawing is taken at its place.
            bool lit = false;
            const uint32_t* shot = static_cast<const uint32_t*>(bits);
            // The area was filled with black, so any other colour means that text was drawn. The
            // mask leaves out the top byte, which carries no colour.
            for (int y = area.top; y < area.bottom && !lit; y++)
                for (int x = area.left; x < area.right && !lit; x++)
                    lit = (shot[y * w + x] & 0xFFFFFF) != 0;
            if (!lit) {
                POINT old_origin;
                // The control draws from its own corner at (0, 0), so the origin is moved to its
                // place in the picture and put back afterwards.
                SetViewportOrgEx(dc, area.left, area.top, &old_origin);
                SendMessageW(u.notes, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                             PRF_CLIENT | PRF_ERASEBKGND);
                SetViewportOrgEx(dc, old_origin.x, old_origin.y, nullptr);
            }
        }
        if ((kind == 1 || kind == 2) && u.button) {
            RECT r;
            GetWindowRect(u.button, &r);
            // Passing the rectangle as two points converts it from screen to client coordinates in
            // one call.
            MapWindowPoints(nullptr, u.window, reinterpret_cast<POINT*>(&r), 2);
            DRAWITEMSTRUCT item = {};
            item.hwndItem = nullptr; // drawn at its place on the picture
            item.hDC = dc;
            item.rcItem = r;
            upd_draw_button(&item, true);
        }
        GdiFlush();
        written = write_bmp(path, static_cast<uint32_t*>(bits), w, h);
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    upd_destroy_window();
    return written;
}

// Renders just the first picture whose path is set, in the order of the table, and returns 0 if it
// was written. With no path set it returns 1.
int upd_render_pictures(void) {
    struct Kind {
        const char* path;
        int kind;
    } kinds[] = {{upd_run.picture, 0}, {upd_run.picture_notes, 1}, {upd_run.picture_up_to_date, 2}};
    for (const Kind& k : kinds) {
        if (!k.path[0]) continue;
        wchar_t path[UPD_PATH_MAX + 1];
        MultiByteToWideChar(CP_UTF8, 0, k.path, -1, path, UPD_PATH_MAX + 1);
        return upd_render_picture(path, k.kind) ? 0 : 1;
    }
    return 1;
}
