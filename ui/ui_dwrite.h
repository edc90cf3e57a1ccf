#pragma once
// DirectWrite faces of GDI fonts: where DirectWrite can draw a GDI font's letters (sub-pixel
// positions, kerning, natural symmetric rendering), the letterings use the face made here
// from GDI's own font data; where it cannot (no DirectWrite, its in-memory loader refused, a
// collection font, an unsupported font, or the 24 entries of the face table used up) GDI
// draws. Every distinct GDI font (face name, weight, slant) is looked at once a run and
// logged once: "letters: <face>, weight <w> (Windows chose <face>): drawn by DirectWrite" or
// "... drawn by GDI (DirectWrite cannot)".
//
// Main thread only. Faces live for the run.
#include <windows.h>
#include <stdint.h>

struct IDWriteFontFace;
struct IDWriteFontFace1;

enum {
    UI_DWRITE_FACES = 24,        // GDI fonts that get an entry of the face table
    UI_DWRITE_SIMULATE_BOLD = 1, // simulations DirectWrite adds as GDI does
    UI_DWRITE_SIMULATE_OBLIQUE = 2,
};

struct UiDirectWriteFace {
    IDWriteFontFace* face;
    IDWriteFontFace1* kerning; // null when the font has no kerning pairs
    uint16_t units_per_em;
    int32_t simulations; // UI_DWRITE_SIMULATE_*
};

// The DirectWrite face for the GDI font selected into dc (font is that font), or null when
// GDI draws its letters. The first look at a font makes its entry and logs its line.
UiDirectWriteFace* ui_dwrite_face_for(HFONT font, HDC dc);

// The design advance of code's glyph scaled to em pixels: 1 with the advance, 0 when the face
// has no glyph for code.
int ui_dwrite_advance(const UiDirectWriteFace* face, uint16_t code, double em, double* advance);

// The kerning-pair adjustment of left then right at em pixels; 0 without kerning pairs or a
// glyph for either code.
double ui_dwrite_kerning(const UiDirectWriteFace* face, uint16_t left, uint16_t right, double em);

// Rasters code's glyph at em pixels with its baseline origin at (x, y) of a width x height
// 8-bit coverage bitmap (rows back to back), keeping the larger of old and new coverage at
// every pixel; what falls outside the bitmap is left out. 0 when the face has no glyph for
// code or DirectWrite cannot raster it.
int ui_dwrite_raster(const UiDirectWriteFace* face, uint16_t code, double em, double x, double y,
                     uint8_t* bitmap, int width, int height);

// 0 makes DirectWrite count as unavailable from now on (every font then GDI's), 1 lets it be
// tried again: for runs of the letterings' tests on GDI alone.
void ui_dwrite_allow(int allowed);

// 1 when DirectWrite was started (or could be now) and is allowed.
int ui_dwrite_available(void);

// Releases the faces and empties the face table (for tests).
void ui_dwrite_reset_for_tests(void);
