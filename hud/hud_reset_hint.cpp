// The HUD's key hint drawn through the menus' key-hint bar, as the reset key's hint reads it
// (hud_game_hooks.reset_hint).
#include "hud/hud.h"

#include "menus/menu_draw.h"
#include "menus/menu_text.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"

namespace {

void swap_lists(UiDrawList* a, UiDrawList* b) {
    const UiDrawList t = *a;
    *a = *b;
    *b = t;
}

} // namespace

// One key hint of the HUD through the menus' key-hint bar: the lettering and the prompt mode
// are the caller's for the call; with a list (begun, nothing drawn in it yet), it takes the
// menu's draw list's place meanwhile.
int hud_reset_hint(UiDrawList* list, int32_t pad, const char* key, const char* label, int x, int y, int unit,
                   int japanese) {
    const KeyHint hint{pad, key, label, 0, 0};
    const UiFont lettering = menu_pixel_text.font;
    menu_pixel_text.font = ui_font(japanese ? 3 : 2, 2 * unit / 3, 0);
    const int width = menu_hints_width(&hint, 1, unit);
    if (list) {
        // The two lists change places (buffers, counts and all) and change back after, as the
        // menus' own drawing does. The hint's list is made the current one where it stands
        // meanwhile (nothing is drawn in it yet, so its last complete content stays kept), so
        // that the letters it waits for are counted on it and go back with it.
        swap_lists(&menu_draw_state.list, list);
        ui_list_begin(&menu_draw_state.list, menu_draw_state.list.canvas_width,
                      menu_draw_state.list.canvas_height);
        menu_pixel_text.colour = ui_colour_from_bgr(0xFFFFFF);
        menu_pixel_text.effect = unit / 12 > 1 ? unit / 12 : 1;
        menu_draw_hints(&hint, 1, x, y, unit);
        menu_pixel_text.colour = ui_colour_from_bgr(0xD2C8C8);
        menu_pixel_text.effect = 0;
        swap_lists(&menu_draw_state.list, list);
    }
    menu_pixel_text.font = lettering;
    return width;
}
