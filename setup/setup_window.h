#pragma once
// The first start's two windows (the language question and the first-start window) and the
// canvas they paint into: plain windows painted with GDI into one off-screen bitmap. Lengths
// are units of 1/96 inch scaled to the canvas's DPI (setup_units). Main thread only, before
// the game window exists; the two windows never exist at the same time.
#include <windows.h>
#include <stdint.h>

enum : unsigned {
    SETUP_TEXT_MAX = 400,   // a text slot of the first-start window, terminator included
    SETUP_COUNTER_MAX = 40, // a progress counter, terminator included
    SETUP_FOLDER_MAX = 260, // the game folder in UTF-16 characters, terminator excluded
    SETUP_FIRST_START_WIDTH = 776,
};
// Colours as the canvas's pixels hold them (0x00RRGGBB).
enum : uint32_t {
    SETUP_ACCENT = 0xFECA08,
    SETUP_STATUS_RED = 0xFF3C3C,
    SETUP_FRAME_SELECTED = 0xFFDC28,
    SETUP_FRAME_OTHER = 0x969696,
    SETUP_LANGUAGE_PATTERN = 0xD6A60A,
};

// The shared canvas: a memory context holding a 32-bit top-down section of width × height
// pixels, a copy of its clean background and, for the first-start window, the haze cache.
struct SetupCanvas {
    int dpi; // set before a canvas is made (setup_read_dpi, or a test's value)
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    uint32_t* pixels;
    int width, height;
    uint32_t* clean;
    uint32_t* haze; // null for the language window
    HFONT menu_font, japanese_font;
    uint32_t pattern_colour;
    int diamond_units, edge_units;
    int haze_dirty;
    double text_zoom;
    int line1, line2, band_top;
    RECT hit[2];
    int haze_made; // how often the haze was computed (it is costly: only when a text changes)
};
extern SetupCanvas setup_canvas;

// The first-start window's record (one a process).
struct SetupWindow {
    HWND window;
    int state;    // 0 ask, 1 working, 2 done, 3 shortcut offer
    int selected; // 0 or 1
    int busy;     // while a search or an import runs: all input is ignored
    int pending;  // -1 none, 0 auto-detect, 2 quit, 3 continue
    double zoom[2];
    int ticked;
    int offer_mode;
    int japanese;
    wchar_t texts[4][SETUP_TEXT_MAX]; // English status, English main, Japanese status, Japanese main
    const wchar_t* caption[2];        // English, Japanese; null when none
    wchar_t counters[2][SETUP_COUNTER_MAX];
    int progress; // thousandths, -1 no bar
    uint64_t done, total;
    uint64_t last_repaint;
    int reason; // 0 copying failed, 1 not enough room, 2 collection modified
    uint64_t needed;
    uint64_t last_tick; // of the zoom animation, ms
    int timer_on;
    int repaints; // progress repaints made, for the tests
};
extern SetupWindow setup_window;

// The millisecond clock of the progress repaints and the zoom animation (GetTickCount64; a test
// may put its own).
extern uint64_t (*setup_clock_ms)(void);

// ---- The canvas and its drawing (setup_canvas.cpp).

// The system DPI into setup_canvas.dpi: GetDpiForSystem when user32 has it, else 96.
void setup_read_dpi(void);
// n units in pixels at the canvas's DPI (MulDiv, rounded).
int setup_units(int n);
// Canvas 776 × 205 units for the first-start window: fonts, pattern, clean background, haze
// cache, item zooms 1.08 and 1.0. False (nothing kept) when GDI refuses any part.
bool setup_make_canvas(void);
// Frees the canvas, its fonts and buffers (either window's).
void setup_free_canvas(void);
// A canvas of w × h pixels with the language window's pattern, no haze cache.
bool setup_make_language_canvas_of(int w, int h);
void setup_resize_canvas(int height_units);
// Height in units of the first-start canvas in each state.
int setup_state_height(int state);
void setup_draw_pattern(void);
void setup_compose(void);
void setup_draw_band(int y, double zoom, const wchar_t* label, int progress, RECT* out);
void setup_draw_checkbox_item(int y, double zoom, int ticked, RECT* out);
void setup_draw_texts(int mask);
void setup_draw_glow(void);
void setup_draw_smooth_line(double x1, double y1, double x2, double y2, double w, uint32_t colour);
void setup_darken_row(int y, double factor);
// Outlined text: every offset within radius r in the outline colour, then the text. A negative
// x centres it across the canvas. Draws into the context's current font.
void setup_draw_outlined_text(HDC dc, const wchar_t* text, int x, int y, uint32_t colour, uint32_t outline,
                              int r);
// A font of the face of the display language at size units × the text zoom, made smaller so
// that text fits max_width; selected into the canvas's context (the caller deletes it after
// selecting the resting font back).
HFONT setup_fit_font(const wchar_t* text, int english_units, int japanese_units, int max_width);
// The ink of text in the current font, relative to the drawing origin.
RECT setup_ink_rect(const wchar_t* text);
// A window titled "Vexalon" of the class (registered once, the program's icon 1) whose client
// area is the canvas, centred on the primary screen; null when it cannot be made.
HWND setup_make_window(const wchar_t* class_name, WNDPROC procedure);
void setup_dark_title_bar(HWND window);
// The header of a 32-bit top-down section of w × h pixels.
BITMAPINFO setup_section_info(int w, int h);
// Answers a paint message with a copy of the canvas.
void setup_paint_window(HWND window);

// ---- The first-start window (setup_first_start_window.cpp).

HWND setup_open_window(void);
void setup_close_window(void);
LRESULT CALLBACK setup_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int setup_hit_item(POINT point);
void setup_select_item(int item);
// One step of the zoom animation at now (ms): 1 while an item still moves.
int setup_zoom_tick(uint64_t now);
void setup_toggle_shortcut(void);
void setup_pump_messages(void);
// Rewrites the four texts (English status, English main, Japanese status, Japanese main),
// marks the haze, composes and repaints.
void setup_set_texts(const wchar_t* english_status, const wchar_t* english_main,
                     const wchar_t* japanese_status, const wchar_t* japanese_main);
// Changes the state and the canvas height with it.
void setup_set_state(int state);

// ---- The language question (setup_language_window.cpp).

struct SetupLanguage {
    HWND window;
    int selected; // 0 the Japanese flag, 1 the English one
    int answer;   // -1 none, 0 or 1 chosen, 2 closed
    int text_height;
    RECT hit[2];
    // The flags' pixels, 0xAARRGGBB words (ui_button_picture_pixels unless a test puts its own).
    const uint32_t* (*flag_pixels)(const char* name, int32_t* width, int32_t* height);
};
extern SetupLanguage setup_language;
bool setup_make_language_canvas(void);
void setup_free_language_canvas(void);
void setup_paint_language(void);
int setup_language_text_height(void);
LRESULT CALLBACK setup_language_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
