// DirectWrite faces made from GDI's font data through an isolated factory and its in-memory
// font file loader; glyph advances, kerning pairs and greyscale rasters of single glyphs.
#include "ui/ui_dwrite.h"
#include "ui/ui_fonts.h"
#include "base/log.h"
#include <dwrite_3.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// One looked-up GDI font, keyed by the face name, weight and slant that were asked for, not by
// what Windows chose. A null face is remembered as well, so a font DirectWrite cannot draw is not
// tried again at each lookup.
struct FaceEntry {
    wchar_t name[LF_FACESIZE];
    LONG weight;
    uint8_t italic;
    UiDirectWriteFace* face; // null: GDI draws this font
};

// The factory and loader are set together or not at all, so a non-null factory means the loader is
// registered too. Entries 0 to count - 1 are in use and are handed out in order.
struct DWriteState {
    int tried;   // the factory was asked for once
    int allowed; // 0 only when a test switched DirectWrite off
    IDWriteFactory5* factory;
    IDWriteInMemoryFontFileLoader* loader;
    FaceEntry entries[UI_DWRITE_FACES];
    int count;
};

// Positional values: not tried yet, allowed, no factory or loader, empty table.
DWriteState g_dwrite = {0, 1, nullptr, nullptr, {}, 0};

// Starts DirectWrite on first need and answers 1 when it is usable. The allowed check comes before
// tried is set, so a call made while DirectWrite is switched off does not use up the single
// attempt.
int ui_dwrite_start(void) {
    DWriteState& s = g_dwrite;
    if (!s.allowed) return 0;
    if (s.tried) return s.factory != nullptr;
    // Set before the attempt, so a failure at any step below is final and later calls answer 0
    // from the null factory.
    s.tried = 1;
    IDWriteFactory5* factory = nullptr;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_ISOLATED, __uuidof(IDWriteFactory5),
                                   reinterpret_cast<IUnknown**>(&factory))) ||
        !factory)
        return 0;
    IDWriteInMemoryFontFileLoader* loader = nullptr;
    if (FAILED(factory->CreateInMemoryFontFileLoader(&loader)) || !loader) {
        factory->Release();
        return 0;
    }
    // A font file reference can only be made through a loader registered with the factory, so a
    // refused registration counts as no DirectWrite at all and both objects are released.
    if (FAILED(factory->RegisterFontFileLoader(loader))) {
        loader->Release();
        factory->Release();
        return 0;
    }
    s.factory = factory;
    s.loader = loader;
    return 1;
}

// Logs the system's text rendering parameters for information only; ui_dwrite_raster passes none
// of them on.
void ui_dwrite_log_params(void) {
    if (!g_dwrite.factory) return;
    IDWriteRenderingParams* params = nullptr;
    if (FAILED(g_dwrite.factory->CreateRenderingParams(&params)) || !params) return;
    // Stays 1.0 in the log line when the newer parameters interface is not there.
    double grey = 1.0;
    IDWriteRenderingParams1* params1 = nullptr;
    if (SUCCEEDED(
            params->QueryInterface(__uuidof(IDWriteRenderingParams1), reinterpret_cast<void**>(&params1))) &&
        params1) {
        grey = params1->GetGrayscaleEnhancedContrast();
        params1->Release();
    }
    log_line("letters: Windows' own text drawing here: gamma %.2f, contrast %.2f, grayscale contrast %.2f",
             double(params->GetGamma()), double(params->GetEnhancedContrast()), grey);
    params->Release();
}

// The simulations GDI applies to the font selected into dc as asked by lf: oblique when a
// slant is asked of an upright font, bold when weight 600 or more is asked of a lighter one.
int32_t simulations_of(HDC dc, const LOGFONTW& lf) {
    // Big-endian start of the OS/2 table: bytes 4 and 5 are the weight class, so 0x02 0xBC reads
    // as 700. If the table cannot be read, the font counts as upright with weight 400.
    uint8_t os2[8] = {};
    const DWORD got =
        GetFontData(dc, 0x322F534F /* "OS/2" read as a little-endian word */, 0, os2, sizeof os2);
    int32_t fs_selection = 0, weight_class = 400;
    if (got != GDI_ERROR && got >= 6) weight_class = os2[4] << 8 | os2[5];
    uint8_t selection[2] = {};
    // Bit 0 of this word, at offset 62 of the table, marks a font that is italic by design.
    if (GetFontData(dc, 0x322F534F, 62, selection, 2) == 2) fs_selection = selection[0] << 8 | selection[1];
    int32_t s = 0;
    if (lf.lfItalic && !(fs_selection & 1)) s |= UI_DWRITE_SIMULATE_OBLIQUE;
    // Asking for 700 from a font of weight 400 adds bold; asking for 700 from one of weight 600
    // adds nothing, as does asking for 500 from one of 400.
    if (lf.lfWeight >= 600 && weight_class < 600) s |= UI_DWRITE_SIMULATE_BOLD;
    return s;
}

// The face of the font selected into dc, or null when DirectWrite cannot draw it.
UiDirectWriteFace* ui_dwrite_face_make(HDC dc, int32_t simulations) {
    // Copies the selected font's whole file out of GDI, hands it to the in-memory loader and
    // builds a face with the given simulations. Every failure ends in null, and whatever was
    // created on the way is released at the end.
    DWriteState& s = g_dwrite;
    if (!ui_dwrite_start()) return nullptr;
    // This tag answers something other than GDI_ERROR only when the font comes from a collection.
    // Such fonts are refused, as the face below is always made from index 0 of a single-font file.
    if (GetFontData(dc, 0x66637474 /* "ttcf" */, 0, nullptr, 0) != GDI_ERROR) return nullptr;
    // Table 0 with no buffer asks for the size of the font data.
    const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0 || size > 0xFFFFFFFEu) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size));
    if (!bytes) return nullptr;
    UiDirectWriteFace* made = nullptr;
    IDWriteFontFile* file = nullptr;
    IDWriteFontFace* face = nullptr;
    BOOL supported = FALSE;
    DWRITE_FONT_FILE_TYPE file_type;
    DWRITE_FONT_FACE_TYPE face_type;
    UINT32 faces = 0;
    // The loader copies the bytes (no owner is given), so they are freed below.
    if (GetFontData(dc, 0, 0, bytes, size) == size &&
        SUCCEEDED(s.loader->CreateInMemoryFontFileReference(s.factory, bytes, size, nullptr, &file)) &&
        file && SUCCEEDED(file->Analyze(&supported, &file_type, &face_type, &faces)) && supported &&
        SUCCEEDED(
            s.factory->CreateFontFace(face_type, 1, &file, 0, DWRITE_FONT_SIMULATIONS(simulations), &face)) &&
        face) {
        made = static_cast<UiDirectWriteFace*>(calloc(1, sizeof(UiDirectWriteFace)));
        if (made) {
            DWRITE_FONT_METRICS metrics = {};
            face->GetMetrics(&metrics);
            made->face = face;
            // Advances and kerning are divided by this, so it must never be 0.
            made->units_per_em = metrics.designUnitsPerEm ? metrics.designUnitsPerEm : 2048;
            made->simulations = simulations;
            IDWriteFontFace1* face1 = nullptr;
            if (SUCCEEDED(
                    face->QueryInterface(__uuidof(IDWriteFontFace1), reinterpret_cast<void**>(&face1))) &&
                face1) {
                // The reference gained from QueryInterface is kept only when there are pairs to
                // read; otherwise it is dropped at once and kerning stays null.
                if (face1->HasKerningPairs())
                    made->kerning = face1;
                else
                    face1->Release();
            }
            // The reference now belongs to made, so the release below must not touch it. If calloc
            // failed, face is still set and is released there.
            face = nullptr;
        }
    }
    if (face) face->Release();
    if (file) file->Release();
    free(bytes);
    return made;
}

// Maps one UTF-16 unit to its glyph. Index 0 is the font's missing-glyph box, so it counts as no
// glyph; a null face answers 0 too, which lets the callers skip that check.
int glyph_index(const UiDirectWriteFace* face, uint16_t code, UINT16* index) {
    const UINT32 point = code;
    *index = 0;
    return face && face->face && SUCCEEDED(face->face->GetGlyphIndices(&point, 1, index)) && *index != 0;
}

} // namespace

// Looks the font up by its requested properties and makes the entry on a miss. The font must
// already be selected into dc, because the font data and the chosen name are read from dc while
// the key comes from font.
UiDirectWriteFace* ui_dwrite_face_for(HFONT font, HDC dc) {
    DWriteState& s = g_dwrite;
    LOGFONTW lf = {};
    if (!font || !dc || GetObjectW(font, sizeof lf, &lf) != int(sizeof lf)) return nullptr;
    for (int i = 0; i < s.count; ++i) {
        const FaceEntry& e = s.entries[i];
        if (e.weight == lf.lfWeight && e.italic == (lf.lfItalic ? 1 : 0) &&
            wcscmp(e.name, lf.lfFaceName) == 0)
            return e.face;
    }
    // A full table answers null without a log line, so any further font goes to GDI.
    if (s.count >= UI_DWRITE_FACES) return nullptr;
    // Runs only ahead of the table's first entry, which puts the parameters line before the fonts'
    // lines.
    if (s.count == 0 && ui_dwrite_start()) ui_dwrite_log_params();
    const int32_t simulations = simulations_of(dc, lf);
    // The entry is taken before the face is made, so fonts that fail use up a place as well.
    FaceEntry& e = s.entries[s.count++];
    wcsncpy(e.name, lf.lfFaceName, LF_FACESIZE - 1);
    e.name[LF_FACESIZE - 1] = 0;
    e.weight = lf.lfWeight;
    e.italic = lf.lfItalic ? 1 : 0;
    e.face = ui_dwrite_face_make(dc, simulations);
    wchar_t chosen[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    const char* added = simulations == (UI_DWRITE_SIMULATE_BOLD | UI_DWRITE_SIMULATE_OBLIQUE) ? "bold, slant"
                        : simulations == UI_DWRITE_SIMULATE_BOLD                              ? "bold"
                        : simulations == UI_DWRITE_SIMULATE_OBLIQUE                           ? "slant"
                                                                                              : "";
    log_line("letters: %ls, weight %ld%s (Windows chose %ls): drawn by %s%s%s", e.name, long(lf.lfWeight),
             lf.lfItalic ? ", slanted" : "", chosen, e.face ? "DirectWrite" : "GDI (DirectWrite cannot)",
             simulations ? ", Windows adding " : "", added);
    return e.face;
}

// Scales linearly from design units without rounding: a width of 1024 in a 2048-unit font at 20
// pixels gives 10.0.
int ui_dwrite_advance(const UiDirectWriteFace* face, uint16_t code, double em, double* advance) {
    UINT16 index;
    if (!glyph_index(face, code, &index)) return 0;
    DWRITE_GLYPH_METRICS metrics = {};
    if (FAILED(face->face->GetDesignGlyphMetrics(&index, 1, &metrics, FALSE))) return 0;
    *advance = double(metrics.advanceWidth) * em / face->units_per_em;
    return 1;
}

double ui_dwrite_kerning(const UiDirectWriteFace* face, uint16_t left, uint16_t right, double em) {
    UINT16 indices[2];
    if (!face || !face->kerning || !glyph_index(face, left, &indices[0]) ||
        !glyph_index(face, right, &indices[1]))
        return 0;
    INT32 adjustments[2] = {0, 0};
    if (FAILED(face->kerning->GetKerningPairAdjustments(2, indices, adjustments))) return 0;
    // The first adjustment changes the advance after the left glyph. With 2048 units per em, -256
    // at 16 pixels gives -2.0.
    return double(adjustments[0]) * em / face->units_per_em;
}

// Has DirectWrite raster the glyph into a temporary texture, then merges that into the caller's
// bitmap with clipping. The bitmap is not cleared, so several glyphs can be gathered in it.
int ui_dwrite_raster(const UiDirectWriteFace* face, uint16_t code, double em, double x, double y,
                     uint8_t* bitmap, int width, int height) {
    UINT16 index;
    if (!g_dwrite.factory || !bitmap || width <= 0 || height <= 0 || !glyph_index(face, code, &index))
        return 0;
    DWRITE_GLYPH_RUN run = {};
    // The run holds a single glyph, so nothing follows that an advance could place.
    const FLOAT no_advance = 0;
    run.fontFace = face->face;
    run.fontEmSize = FLOAT(em);
    run.glyphCount = 1;
    run.glyphIndices = &index;
    run.glyphAdvances = &no_advance;
    IDWriteGlyphRunAnalysis* analysis = nullptr;
    if (FAILED(g_dwrite.factory->CreateGlyphRunAnalysis(
            &run, nullptr, DWRITE_RENDERING_MODE1_NATURAL_SYMMETRIC, DWRITE_MEASURING_MODE_NATURAL,
            DWRITE_GRID_FIT_MODE_DISABLED, DWRITE_TEXT_ANTIALIAS_MODE_GRAYSCALE, FLOAT(x), FLOAT(y),
            &analysis)) ||
        !analysis)
        return 0;
    int ok = 0;
    RECT bounds = {};
    // The bounds are relative to the same origin as x and y, so they are bitmap coordinates and
    // may be negative or reach past its edges.
    if (SUCCEEDED(analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_ALIASED_1x1, &bounds))) {
        const int64_t w = int64_t(bounds.right) - bounds.left, h = int64_t(bounds.bottom) - bounds.top;
        if (w <= 0 || h <= 0) {
            ok = 1; // nothing to draw (a space)
        } else if (w * h <= int64_t(width) * height * 4) {
            uint8_t* texture = static_cast<uint8_t*>(malloc(size_t(w * h)));
            if (texture && SUCCEEDED(analysis->CreateAlphaTexture(DWRITE_TEXTURE_ALIASED_1x1, &bounds,
                                                                  texture, UINT32(w * h)))) {
                for (int64_t row = 0; row < h; ++row) {
                    const int64_t by = bounds.top + row;
                    if (by < 0 || by >= height) continue;
                    for (int64_t col = 0; col < w; ++col) {
                        const int64_t bx = bounds.left + col;
                        if (bx < 0 || bx >= width) continue;
                        uint8_t& to = bitmap[by * width + bx];
                        const uint8_t v = texture[row * w + col];
                        // Taking the maximum keeps overlapping glyphs from erasing each other's
                        // coverage.
                        if (v > to) to = v;
                    }
                }
                ok = 1;
            }
            free(texture);
        }
    }
    analysis->Release();
    return ok;
}

// Affects only starting DirectWrite and making new faces. Entries already in the table keep
// theirs, so ui_dwrite_reset_for_tests is needed for known fonts to be looked at afresh.
void ui_dwrite_allow(int allowed) {
    g_dwrite.allowed = allowed ? 1 : 0;
}

int ui_dwrite_available(void) {
    return ui_dwrite_start();
}

// Face pointers handed out earlier are invalid after this. The factory, the loader and the tried
// mark stay, so DirectWrite is not started a second time.
void ui_dwrite_reset_for_tests(void) {
    DWriteState& s = g_dwrite;
    for (int i = 0; i < s.count; ++i) {
        UiDirectWriteFace* f = s.entries[i].face;
        if (!f) continue;
        // kerning holds its own reference to the same font face, so both are released.
        if (f->kerning) f->kerning->Release();
        if (f->face) f->face->Release();
        free(f);
    }
    memset(s.entries, 0, sizeof s.entries);
    s.count = 0;
}
