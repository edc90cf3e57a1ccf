// Button prompts drawn into the menu's draw list: an icon's copy with the menu's drop shadows.
#include <math.h>

#include "menus/menu_draw.h"
#include "menus/menu_text.h"
#include "ui/ui_list.h"
#include "ui/ui_prompts.h"

void ui_icon_draw(const UiIcon* icon, double x, double y, double width, double height, int flags) {
    if (width <= 0 || height <= 0) return;
    const UiPicture picture = ui_icon_picture(icon, int32_t(lround(width)), int32_t(lround(height)), flags);
    if (!picture) return;
    UiDrawList* list = &menu_draw_state.list;
    if (menu_icon_shadow) {
        const double s = height / 28;
        ui_draw_picture(list, picture, x - 2 * s, y - s, x + width + 2 * s, y + height + 3 * s,
                        ui_rgba(0, 60), 0);
        ui_draw_picture(list, picture, x, y + s, x + width, y + height + s, ui_rgba(0, 150), 0);
    }
    ui_draw_picture(list, picture, x, y, x + width, y + height, 0xFFFFFFFFu, 0);
}
