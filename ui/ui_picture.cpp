// Pictures: the table of 1024 records, the sheet's pictures and the own textures.
#include "ui/ui_picture.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_sheet.h"
#include <stdlib.h>
#include <string.h>

struct UiPictureRecord {
    int32_t used;
    int32_t width, height;
    int32_t own_slot; // 0: in the sheet, else its UI texture slot 1-127
    int32_t sheet_x, sheet_y;
    uint32_t* pixels; // a sheet picture's copy, kept to put it back after a restart
};

static UiPictureRecord g_pictures[UI_PICTURES];
static uint8_t g_own_used[UI_OWN_TEXTURES + 1]; // by slot; 0 is the sheet

static UiPictureRecord* record_of(UiPicture handle) {
    if (handle < 1 || handle > UI_PICTURES || !g_pictures[handle - 1].used) return nullptr;
    return &g_pictures[handle - 1];
}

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
            ui_sheet_restart();
            if (!ui_sheet_place(width, height, &r.sheet_x, &r.sheet_y)) return 0;
        }
        const size_t bytes = size_t(width) * size_t(height) * 4;
        r.pixels = static_cast<uint32_t*>(malloc(bytes));
        if (!r.pixels) return 0;
        memcpy(r.pixels, pixels, bytes);
        hooks->update(0, r.sheet_x, r.sheet_y, width, height, r.pixels);
    } else {
        int32_t slot = 1;
        while (slot <= UI_OWN_TEXTURES && g_own_used[slot])
            ++slot;
        if (slot > UI_OWN_TEXTURES || !hooks->create(slot, width, height)) return 0;
        g_own_used[slot] = 1;
        r.own_slot = slot;
        hooks->update(slot, 0, 0, width, height, pixels);
    }
    r.used = 1;
    return index + 1;
}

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

void ui_draw_picture_quad(UiDrawList* list, UiPicture handle, const double xs[4], const double ys[4],
                          const double us[4], const double vs[4], uint32_t colour) {
    const UiPictureRecord* r = record_of(handle);
    if (!r || !list) return;
    const double texture_width = r->own_slot ? r->width : UI_SHEET_SIZE;
    const double texture_height = r->own_slot ? r->height : UI_SHEET_SIZE;
    UiCorner corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = UiCorner{xs[i], ys[i], (r->sheet_x + us[i] * r->width) / texture_width,
                              (r->sheet_y + vs[i] * r->height) / texture_height};
    const uint32_t params[4] = {};
    ui_emit_quad(list, r->own_slot, corners, params, colour, 0, UI_SHAPE_PICTURE);
}

void ui_sheet_refill_pictures(void) {
    const UiTextureHooks* hooks = ui_texture_hooks();
    for (UiPictureRecord& r : g_pictures) {
        if (!r.used || r.own_slot || !r.pixels) continue;
        if (r.width + 2 > UI_SHEET_SIZE || r.height + 2 > UI_SHEET_SIZE) continue;
        if (!hooks) return;
        int32_t x, y;
        if (!ui_sheet_place(r.width, r.height, &x, &y)) {
            if (!ui_glyph_sheet.texture_made) return; // the sheet's texture cannot be made
            continue;
        }
        r.sheet_x = x;
        r.sheet_y = y;
        hooks->update(0, x, y, r.width, r.height, r.pixels);
    }
}

void ui_pictures_reset_for_tests(void) {
    for (UiPicture handle = 1; handle <= UI_PICTURES; ++handle)
        ui_picture_free(handle);
    memset(g_own_used, 0, sizeof g_own_used);
}
