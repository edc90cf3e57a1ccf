// Ranks on the lobby pages.
#include "lobby_pages/lobby_ranks.h"

#include "ui/ui_canvas.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

void lobbypage_pip(const UiCanvas* canvas, double x, double y, double c, uint32_t colour, int filled,
                   int fresh) {
    const double s = canvas->scale;
    ui_diamond(canvas->list, canvas->origin_x + x * s, canvas->origin_y + y * s, c * s,
               filled ? ui_rgba(colour, 255) : ui_rgba(0, 120), 1.5 * c / 8 * s,
               ui_rgba(colour, filled ? 255 : 150), fresh ? 10 * c / 8 * s : 0, fresh ? 0.8 : 0);
}
