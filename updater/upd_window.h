#pragma once
// The updater's window (window thread only) and its pictures.
#include <windows.h>
#include <stdint.h>

// Modes: 0 progress, 1 failed, 2 notes, 3 starting the game, 4 up to date.
struct UpdWindow {
    HWND window, button, notes;
    int mode;
    int dpi;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    uint32_t* pixels;
    uint32_t* clean;
    int width, height;
    HFONT title_font, small_font, notes_font;
    HBRUSH black;
    uint64_t started_at; // when the game program was started (ms)
};
extern UpdWindow upd_window;

// Fonts, canvas, class, window and children; mode 0; shown in front when show.
bool upd_create_window(bool show);
// Destroys the window and frees what it holds.
void upd_destroy_window(void);
void upd_show_mode(int mode);
void upd_paint(void);
void upd_make_canvas(int width, int height);
void upd_make_fonts(void);
void upd_start_game_and_close(void);
// The closing timer's question at now (ms): 1 while the started game is alive without a
// visible window and at most 20 s passed; 0 when the updater closes.
int upd_close_tick(uint64_t now);
// The line's font: the title font, or a smaller one made for it when the line is wider than
// the canvas less 48 pixels (*made set: the caller deletes it); the line's height.
void upd_fit_text(const wchar_t* text, HFONT* font, int* made, int* line_height);
void upd_draw_button(const DRAWITEMSTRUCT* item, bool focused);
// The fonts of the pack at path, added to the process and filed by role into faces (first,
// second, Japanese; a face the pack does not give is left as it was): the number added.
int upd_load_fonts_pack(const wchar_t* path, wchar_t faces[3][32]);
// Renders kind 0 (progress), 1 (notes) or 2 (up to date) with its sample state into a BMP.
bool upd_render_picture(const wchar_t* path, int kind);
