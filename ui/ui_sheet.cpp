// The letters' and pictures' sheet: shelf packing, restart and generation, and the renderer's
// texture hooks the toolkit makes its textures through.
#include "ui/ui_sheet.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "base/log.h"
#include <string.h>

// Packs boxes into one shared texture, shelf by shelf, for letters and small pictures.
// ui_sheet_place makes the texture on first need through the hooks, so those must be set before it
// can succeed; a full sheet only returns 0, and ui_sheet_restart is what empties it.
GlyphSheet ui_glyph_sheet;
static const UiTextureHooks* g_texture_hooks;

// Only the pointer is kept, so the hooks must outlive their use here. Null means no texture can be
// made.
void ui_set_texture_hooks(const UiTextureHooks* hooks) {
    g_texture_hooks = hooks;
}

const UiTextureHooks* ui_texture_hooks(void) {
    return g_texture_hooks;
}

int ui_sheet_texture(void) {
    GlyphSheet& s = ui_glyph_sheet;
    if (s.texture_made) return 1;
    if (!g_texture_hooks || !g_texture_hooks->create(0, UI_SHEET_SIZE, UI_SHEET_SIZE)) return 0;
    // Set only after create succeeds, so a failed attempt is tried again at the next call.
    s.texture_made = 1;
    return 1;
}

int ui_sheet_place(int32_t w, int32_t h, int32_t* x, int32_t* y) {
    if (w < 0 || h < 0 || w + 2 > UI_SHEET_SIZE || h + 2 > UI_SHEET_SIZE || !ui_sheet_texture()) return 0;
    GlyphSheet& s = ui_glyph_sheet;
    // The lowest shelf that the box fits without wasting more than half its height again.
    UiSheetShelf* best = nullptr;
    for (int32_t i = 0; i < s.shelf_count; ++i) {
        UiSheetShelf& shelf = s.shelves[i];
        // For h 20 this accepts shelves 22 to 37 high.
        if (shelf.height < h + 2 || shelf.height > h + (h + 2) / 2 + 6) continue;
        if (shelf.used_width + w + 2 > UI_SHEET_SIZE) continue;
        if (!best || shelf.height < best->height) best = &shelf;
    }
    if (!best) {
        // Nothing has been changed yet when this fails.
        if (s.total_height + h + 2 > UI_SHEET_SIZE || s.shelf_count >= UI_SHEET_SHELVES) return 0;
        best = &s.shelves[s.shelf_count++];
        *best = UiSheetShelf{s.total_height, h + 2, 0};
        s.total_height += h + 2;
    }
    *x = best->used_width + 1;
    *y = best->y + 1;
    // The box takes its gutter with it: a width of 10 at x 1 puts the next box at x 13.
    best->used_width += w + 2;
    return 1;
}

void ui_sheet_restart(void) {
    GlyphSheet& s = ui_glyph_sheet;
    s.generation++;
    s.grace = 2;
    s.restart_requested = 0;
    s.shelf_count = 0;
    s.total_height = 0;
    memset(s.glyphs, 0, sizeof s.glyphs);
    s.glyph_count = 0;
    s.ring_start = 0;
    s.ring_count = 0;
    if (g_texture_hooks) g_texture_hooks->destroy(0);
    s.texture_made = 0;
    // Must follow the resets above, so the pictures are placed on empty shelves in a new texture.
    ui_sheet_refill_pictures();
    log_line("overlays: the letters' sheet was full and is started again");
}

// Clears the generation and counters too, but leaves the hooks set.
void ui_sheet_reset_for_tests(void) {
    memset(&ui_glyph_sheet, 0, sizeof ui_glyph_sheet);
    ui_glyph_sheet.budget_ms = 2.0;
}
