#pragma once
// Letterings and text: every text of the program's own screens is drawn from the letters'
// sheet (ui_sheet.h). A lettering (a face at a size) is made once; each of its letters is
// drawn once into the sheet (by DirectWrite where it can, else by GDI) and every text is then
// a run of letter quads (shape kinds 2 and 3) in a draw list.
//
// How to draw text: take a handle with ui_font (face 0-8 of ui_fonts.h, size as a GDI
// height: negative a character height in pixels) and call ui_draw_text_wide (or the centred
// or scaled forms) between ui_list_begin and the list's end; measure with ui_text_advance
// and ui_text_ink_rect. Texts are UTF-16 (wchar_t); a count below 0 means up to the
// terminating 0. Japanese texts are folded with ui_fold_halfwidth before drawing or measuring
// (the page kit does so itself).
//
// Letters take time to draw, so a loop pass spends at most 2 ms on them: letters asked for
// beyond that wait in a ring and are drawn by ui_letters_work at the start of later passes.
// A list that asked for a waiting letter counts it as missing, shows its last complete
// content (ui_list_to_draw) and goes stale once letters were drawn; its owner then draws it
// again. The frame loop drives this with ui_letters_frame_begin, ui_letters_work and
// ui_menu_letters_ahead.
//
// Main thread only; the renderer's texture hooks are called from it.
#include <windows.h>
#include <stdint.h>

struct UiDrawList;
struct UiGlyph;
struct UiDirectWriteFace;
struct UiRect;

// A lettering handle: bit 30 set, bits 5-19 the size + 0x4000, bit 4 the supersample
// request, bits 0-3 the face. A value without bit 30, or a negative one, stands for
// UI_FONT_DEFAULT.
typedef int32_t UiFont;

enum : int32_t {
    UI_FONT_DEFAULT = 0x4007FD00, // face 0, size -24, no supersampling
    UI_FONT_SIZE_MAX = 16383,     // sizes are clamped to -16383..16383
    UI_LETTERINGS = 256,          // letterings at once; a full table is emptied and made anew
    UI_CACHE_SLOTS = 16384,       // the advance and kerning caches
    UI_CACHE_FULL = 12288,        // entries at which a cache is emptied
};

// One lettering of the table.
struct UiLettering {
    int32_t face, size, supersample;
    UiFont handle;
    int32_t drawn_double; // no DirectWrite face and supersampling asked: made at twice the
                          // size, letters reduced 2:1
    int32_t advance_unit; // advances are in 1/64 pixel (DirectWrite), 1/2 (double) or pixels
    HFONT font;
    HDC dc; // memory DC with the font selected, transparent background, white text
    TEXTMETRICW metrics;
    UiDirectWriteFace* dwrite; // null: GDI draws the letters
    int32_t x_phases;          // sub-pixel positions letters are made for (DirectWrite: 4, 2, 1)
};

// ---- Letterings.

// The handle of face at size (clamped), supersampled below the size where that reads better
// when asked; the lettering is made at once if it does not exist yet.
UiFont ui_font(int face, int size, int supersample);

// The lettering of a handle, made when missing. The last one looked up is remembered. The
// pointer stays valid until the table is emptied (at its 257th lettering).
UiLettering* ui_lettering(UiFont font);

// The GDI text height and ascent in pixels (halved for letterings drawn double); the face.
int ui_font_line_height(UiFont font);
int ui_font_ascent(UiFont font);
int ui_font_face(UiFont font);

// ---- Text. Positions are list pixels; y is the top of the text line. effect is 0 for none,
// a positive outline width or a negative glow radius (pixels) drawn first in effect_colour.

// Draws text at (x, y), x at a whole pixel unless DirectWrite draws the lettering, y always:
// the width in pixels.
double ui_draw_text_wide(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x, double y,
                         uint32_t colour, double effect, uint32_t effect_colour);

// Draws text centred on (x, y), scaled by scale.
void ui_draw_text_centred_wide(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x,
                               double y, double scale, uint32_t colour, double effect,
                               uint32_t effect_colour);

// Draws text with its letters scaled by scale from (x, y): the unscaled width in pixels.
double ui_draw_text_scaled(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x, double y,
                           double scale, uint32_t colour, double effect, uint32_t effect_colour);

// The width of text in pixels: advances and kerning.
double ui_text_advance(UiFont font, const wchar_t* text, int count);

// The kerning between two units in pixels (0 for GDI letterings, face 3 and around spaces).
double ui_text_kerning_px(UiFont font, wchar_t left, wchar_t right);

// The union of the ink rectangles of text's letters (pixels from the pen's start and the
// line's top; right and bottom exclusive); all 0 when nothing has ink (or nothing is drawn
// yet: missing letters are asked for as drawing does).
void ui_text_ink_rect(UiFont font, const wchar_t* text, int count, double effect, UiRect* out);

// In place: the Japanese full-width punctuation and ASCII forms as their half-width forms.
void ui_fold_halfwidth(wchar_t* text, int count);

// ---- The letters underneath (the text functions use them).

// A letter's advance and a pair's kerning in the lettering's advance unit.
int32_t ui_advance(UiFont font, uint16_t code);
int32_t ui_kerning(UiFont font, uint16_t left, uint16_t right);

// The letter of (font, code, effect, phase) when it is drawn; null when it is missing (made
// now, or waiting for a later pass: then counted on the current list).
const UiGlyph* ui_glyph(UiFont font, uint16_t code, double effect, int phase);

// The small katakana U+31F0-U+31FF as their full-size forms; other codes as they are.
uint16_t ui_full_size_katakana(uint16_t code);

// A letter's advance measured afresh (not cached): small katakana as their full-size forms.
int32_t ui_advance_measure(UiLettering* lettering, uint16_t code);

// Draws a waiting letter into the sheet: 1 when it is drawn (also without pixels, when it
// has none or the sheet's texture cannot be made), 0 when the sheet has no room for it.
int ui_glyph_render(UiGlyph* glyph);

// A top-down 32-bit DIB section of width x height for GDI to draw letters into, cleared to
// black, its pixels in *bits; null when it cannot be made. The caller deletes it.
HBITMAP ui_dib_section(HDC dc, int width, int height, void** bits);

// The sub-pixel x positions the text functions use for a lettering.
int ui_lettering_phases(const UiLettering* lettering);

// ---- The sheet and the frame (the frame loop's calls).

// The budget of a pass (2 ms) and whether new letters past it wait (defer 1) or are drawn at
// once (0: while the language is being switched, so the new texts appear whole).
void ui_letters_frame_begin(int defer);

// At the start of each loop pass: the budget renewed, a grace pass counted, a requested
// restart carried out, then waiting letters drawn within the budget.
void ui_letters_work(void);

// Letters waiting; glyph entries ever made.
int ui_letters_waiting(void);
uint32_t ui_letters_requested(void);

// What the letters cost since the start, for the benchmarks: letters drawn into the sheet, advances
// and kernings measured (not found in their caches), the caches emptied, letterings made.
struct UiLetterCounts {
    uint64_t letters_drawn, advances_measured, kernings_measured, caches_emptied, letterings_made;
};
UiLetterCounts ui_letter_counts(void);

// When letters were drawn since the last report: logs "letters: %d made for <what> in %.1f ms
// (%d waiting)" and starts counting again.
void ui_log_letters(const char* what);

// The clock the letters' drawing is timed by (and the menu's walk ahead): a counter and its
// counts a second; null puts the performance counter back. For tests, which move time
// themselves; set it before letters are drawn.
void ui_letters_set_clock(int64_t (*counter)(void), int64_t frequency);
// The clock's reading, and milliseconds from a difference of readings.
int64_t ui_letters_clock(void);
double ui_letters_ms(int64_t counts);

// Empties the letterings, the caches and the sheet's letters (for tests).
void ui_letters_reset_for_tests(void);

// ---- Drawing the menu ahead: while no menu is open, the frame loop has every menu page
// drawn once a pass, page by page, row by row, in both languages, into a list nobody shows,
// so that the menu's letters are in the sheet before the menu first opens.

// What the menus give the walk. All on the main thread.
struct UiMenuAheadHooks {
    // 1 while a menu is open (nothing is drawn ahead then).
    int (*menu_open)(void);
    // The rows of page (0-23) drawn in way (page 0: 0 none, 1-4 its contexts; page 7: its
    // card's sub-states 0-8; others 0); at least one step is made for every page and way.
    int (*rows)(int page, int way);
    // Draws one frame of the menu for a window of width x height as if open on page, way and
    // row, in Japanese or English, into a list of its own, and puts the menu's state back.
    void (*draw)(int page, int way, int row, int japanese, int width, int height);
};

// Installs the menus' hooks (null: none; the record is copied). Without hooks nothing is
// drawn ahead.
void ui_set_menu_ahead_hooks(const UiMenuAheadHooks* hooks);

// One step of the walk for a window of width x height: 1 while work goes on, 0 once it
// stopped (all pages drawn in both languages without new letters, three rounds, or the sheet
// restarted meanwhile), when a menu is open or the window is below 64 pixels. A new window
// size starts the walk again.
int ui_menu_letters_ahead(int width, int height);

// Forgets the walk (for tests).
void ui_menu_ahead_reset_for_tests(void);
