// Pictures: the table of 1024 records, the sheet's pictures and the own textures.
#include "ui/ui_picture.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_sheet.h"
#include "base/log.h"
#include <stdlib.h>
#include <string.h>

// Keeps up to UI_PICTURES pictures and turns drawing calls into textured quads for ui_emit_quad.
// ui_picture_add puts a picture whose sides are both within UI_PICTURE_IN_SHEET_MAX into the
// shared sheet, keeping a copy of its pixels, and gives a larger one a texture of its own. A
// handle is the table index plus 1, so 0 means no picture. Drawing maps fractions of the picture
// to texture coordinates and writes vertices that carry the slot and place of that moment. After a
// sheet restart, ui_sheet_refill_pictures must place the kept copies again, which can change a
// record's place or slot.
struct UiPictureRecord {
    int32_t used;
    int32_t width, height;
    int32_t own_slot; // 0: in the sheet, else its UI texture slot 1-127
    int32_t sheet_x, sheet_y;
    uint32_t* pixels; // a sheet picture's copy, kept to put it back after a restart
    int32_t unplaced; // a sheet picture that found no place after a restart: drawn as nothing
};

static UiPictureRecord g_pictures[UI_PICTURES];
static uint8_t g_own_used[UI_OWN_TEXTURES + 1]; // by slot; 0 is the sheet
static int g_unplaced_logged;                   // the line of a picture without a place, once

// The lowest free own slot 1-127, 0 when none.
static int32_t free_own_slot(void) {
    for (int32_t slot = 1; slot <= UI_OWN_TEXTURES; ++slot)
        if (!g_own_used[slot]) return slot;
    return 0;
}

static UiPictureRecord* record_of(UiPicture handle) {
    if (handle < 1 || handle > UI_PICTURES || !g_pictures[handle - 1].used) return nullptr;
    return &g_pictures[handle - 1];
}

// Returns 0 for bad sizes, null pixels, missing hooks, a full table, or no place, memory or
// texture. The record is marked used only at the very end, so a failed attempt leaves it free for
// the next call.
UiPicture ui_picture_add(int32_t width, int32_t height, const uint32_t* pixels) {
    const UiTextureHooks* hooks = ui_texture_hooks();
    if (width <= 0 || height <= 0 || !pixels || !hooks) return 0;
    int32_t index = 0;
    while (index < UI_PICTURES && g_pictures[index].used)
        ++index;
    if (index == UI_PICTURES) return 0;
    UiPictureRecord& r = g_pictures[index];
    r = UiPictureRecord{};
    r.width = width;
    r.height = height;
    if (width <= UI_PICTURE_IN_SHEET_MAX && height <= UI_PICTURE_IN_SHEET_MAX) {
        if (!ui_sheet_place(width, height, &r.sheet_x, &r.sheet_y)) {
            // One restart is tried to make room. This record is not marked used yet, so
            // ui_sheet_refill_pictures passes over it, and the picture is placed by the second
            // attempt.
            ui_sheet_restart();
            if (!ui_sheet_place(width, height, &r.sheet_x, &r.sheet_y)) return 0;
        }
        const size_t bytes = size_t(width) * size_t(height) * 4;
        r.pixels = static_cast<uint32_t*>(malloc(bytes));
        if (!r.pixels) return 0;
        memcpy(r.pixels, pixels, bytes);
        hooks->update(0, r.sheet_x, r.sheet_y, width, height, r.pixels);
    } else {
        const int32_t slot = free_own_slot();
        if (!slot || !hooks->create(slot, width, height)) return 0;
        // Taken only after the texture was made, so a failed create does not use up a slot. No
        // copy of the pixels is kept, as a sheet restart does not touch own textures.
        g_own_used[slot] = 1;
        r.own_slot = slot;
        hooks->update(slot, 0, 0, width, height, pixels);
    }
    r.used = 1;
    return index + 1;
}

// Unknown and already freed handles do nothing. The number can be given out again by the next
// ui_picture_add, so owners must forget it.
void ui_picture_free(UiPicture handle) {
    UiPictureRecord* r = record_of(handle);
    if (!r) return;
    if (r->own_slot) {
        if (const UiTextureHooks* hooks = ui_texture_hooks()) hooks->destroy(r->own_slot);
        g_own_used[r->own_slot] = 0;
    }
    free(r->pixels);
    *r = UiPictureRecord{};
}

void ui_picture_size(UiPicture handle, int32_t* width, int32_t* height) {
    const UiPictureRecord* r = record_of(handle);
    *width = r ? r->width : 0;
    *height = r ? r->height : 0;
}

// A picture coordinate (a, b) in 0..1 as a coordinate of the texture it lives in.
static void texture_place(const UiPictureRecord* r, double a, double b, double* u, double* v) {
    // In the sheet, a picture 64 wide at x 1024 has its middle at (1024 + 32) / 4096 when the
    // sheet is 4096 wide. With an own texture sheet_x and sheet_y are 0, so the fractions come out
    // unchanged.
    const double texture_width = r->own_slot ? r->width : UI_SHEET_SIZE;
    const double texture_height = r->own_slot ? r->height : UI_SHEET_SIZE;
    *u = (r->sheet_x + a * r->width) / texture_width;
    *v = (r->sheet_y + b * r->height) / texture_height;
}

static const UiPictureRecord* drawable(UiPicture handle) {
    const UiPictureRecord* r = record_of(handle);
    return r && !r->unplaced ? r : nullptr;
}

void ui_draw_picture(UiDrawList* list, UiPicture handle, double x0, double y0, double x1, double y1,
                     uint32_t colour, uint32_t flags) {
    const UiPictureRecord* r = drawable(handle);
    if (!r || !list) return;
    double ul, vt, ur, vb;
    texture_place(r, 0, 0, &ul, &vt);
    texture_place(r, 1, 1, &ur, &vb);
    if (flags & UI_PICTURE_MIRROR) {
        const double swap = ul;
        ul = ur;
        ur = swap;
    }
    if (flags & UI_PICTURE_FLIP) {
        const double swap = vt;
        vt = vb;
        vb = swap;
    }
    UiCorner corners[4] = {{x0, y0, ul, vt}, {x1, y0, ur, vt}, {x1, y1, ur, vb}, {x0, y1, ul, vb}};
    // Exchanges the two off-diagonal corners, so the picture's top row runs down the left edge.
    // Mirror and flip were applied first: flip with turn gives a quarter turn clockwise, mirror
    // with turn one counter-clockwise.
    if (flags & UI_PICTURE_TURN) {
        corners[1].u = ul, corners[1].v = vb;
        corners[3].u = ur, corners[3].v = vt;
    }
    const uint32_t params[4] = {};
    ui_emit_quad(list, r->own_slot, corners, params, colour, 0, UI_SHAPE_PICTURE);
}

void ui_draw_picture_quad(UiDrawList* list, UiPicture handle, const double xs[4], const double ys[4],
                          const double us[4], const double vs[4], uint32_t colour) {
    const UiPictureRecord* r = drawable(handle);
    if (!r || !list) return;
    UiCorner corners[4];
    // Corners must come in the order top-left, top-right, bottom-right, bottom-left, since the
    // quad is split along the line from the first to the third.
    for (int i = 0; i < 4; ++i) {
        corners[i].x = xs[i];
        corners[i].y = ys[i];
        texture_place(r, us[i], vs[i], &corners[i].u, &corners[i].v);
    }
    const uint32_t params[4] = {};
    ui_emit_quad(list, r->own_slot, corners, params, colour, 0, UI_SHAPE_PICTURE);
}

void ui_draw_picture_triangle(UiDrawList* list, UiPicture handle, const double xs[3], const double ys[3],
                              const double us[3], const double vs[3]) {
    const UiPictureRecord* r = drawable(handle);
    if (!r || !list) return;
    UiCorner corners[4];
    for (int i = 0; i < 4; ++i) {
        // The third corner is used twice, so the quad's second triangle (0, 2, 3) has no area.
        const int k = i < 3 ? i : 2;
        corners[i].x = xs[k];
        corners[i].y = ys[k];
        texture_place(r, us[k], vs[k], &corners[i].u, &corners[i].v);
    }
    const uint32_t params[4] = {};
    // A triangle is never clipped as a rectangle.
    const int32_t clip_on = list->clip_on;
    list->clip_on = 0;
    ui_emit_quad(list, r->own_slot, corners, params, 0xFFFFFFFFu, 0, UI_SHAPE_PICTURE);
    // Put back so that the quads written next are clipped as before.
    list->clip_on = clip_on;
}

void ui_sheet_refill_pictures(void) {
    const UiTextureHooks* hooks = ui_texture_hooks();
    for (int32_t index = 0; index < UI_PICTURES; ++index) {
        UiPictureRecord& r = g_pictures[index];
        // Pictures with their own texture were not in the sheet and hold no copy to upload.
        if (!r.used || r.own_slot || !r.pixels) continue;
        if (r.width + 2 > UI_SHEET_SIZE || r.height + 2 > UI_SHEET_SIZE) continue;
        if (!hooks) return;
        int32_t x, y;
        if (ui_sheet_place(r.width, r.height, &x, &y)) {
            r.sheet_x = x;
            r.sheet_y = y;
            r.unplaced = 0;
            hooks->update(0, x, y, r.width, r.height, r.pixels);
            continue;
        }
        // Without a texture, a failed placement does not mean the sheet is full, so no picture is
        // moved to an own slot on that account.
        if (!ui_glyph_sheet.texture_made) return; // the sheet's texture cannot be made
        // No room left in the sheet: its former place now shows other content, so the picture
        // moves to a texture of its own, or shows nothing until a later restart finds it room.
        const int32_t slot = free_own_slot();
        if (slot && hooks->create(slot, r.width, r.height)) {
            g_own_used[slot] = 1;
            // The move is for good: with own_slot set, later refills skip this picture, so its
            // copy can be freed.
            r.own_slot = slot;
            r.sheet_x = r.sheet_y = 0;
            r.unplaced = 0;
            hooks->update(slot, 0, 0, r.width, r.height, r.pixels);
            free(r.pixels);
            r.pixels = nullptr;
            continue;
        }
        // The record stays in use and keeps its pixels, so ui_picture_size still answers and the
        // next refill tries again; until then drawable returns null for it.
        r.unplaced = 1;
        if (!g_unplaced_logged) {
            g_unplaced_logged = 1;
            log_line(
                "overlays: picture %d finds no room after the letters' sheet started again; it is not shown",
                index + 1);
        }
    }
}

void ui_pictures_reset_for_tests(void) {
    for (UiPicture handle = 1; handle <= UI_PICTURES; ++handle)
        ui_picture_free(handle);
    memset(g_own_used, 0, sizeof g_own_used);
    g_unplaced_logged = 0;
}

void ui_picture_premultiply_halve(uint8_t* b, int32_t* width, int32_t* height, int halvings,
                                  int swap_first_third) {
    int32_t w = *width, h = *height;
    if (!b || w <= 0 || h <= 0) return;
    // Colours are multiplied by alpha before any averaging, so fully transparent pixels add no
    // colour to their neighbours. The division rounds down: 200 at alpha 128 becomes 100.
    for (int64_t i = 0; i < (int64_t)w * h; ++i) {
        uint8_t* p = b + 4 * i;
        const uint32_t a = p[3];
        const uint8_t c0 = uint8_t(p[0] * a / 255), c1 = uint8_t(p[1] * a / 255),
                      c2 = uint8_t(p[2] * a / 255);
        p[0] = swap_first_third ? c2 : c0;
        p[1] = c1;
        p[2] = swap_first_third ? c0 : c2;
    }
    // Stops early once a side is 1. An odd last column or row is left out, so 5 x 3 becomes 2 x 1.
    for (int n = 0; n < halvings && w > 1 && h > 1; ++n) {
        const int32_t hw = w / 2, hh = h / 2;
        for (int32_t y = 0; y < hh; ++y)
            for (int32_t x = 0; x < hw; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int sum = b[4 * ((2 * y) * w + 2 * x) + c] + b[4 * ((2 * y) * w + 2 * x + 1) + c] +
                                    b[4 * ((2 * y + 1) * w + 2 * x) + c] +
                                    b[4 * ((2 * y + 1) * w + 2 * x + 1) + c];
                    // Written into the same buffer: the target never lies beyond the pixels being
                    // read, so nothing is overwritten before it is used. Adding 2 rounds to
                    // nearest: 10, 10, 11, 11 gives 11.
                    b[4 * (y * hw + x) + c] = uint8_t((sum + 2) / 4);
                }
        w = hw;
        h = hh;
    }
    *width = w;
    *height = h;
}
