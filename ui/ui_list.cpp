// Draw lists: their life, the quad writer, packed colours and the filled rectangle.
#include "ui/ui_list.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_sheet.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>

// The list begun last: the one that letters not yet in the sheet are charged to.
static UiDrawList* g_current_list;

uint32_t ui_generation(void) {
    return ui_glyph_sheet.generation;
}

void ui_list_begin(UiDrawList* list, int32_t width, int32_t height) {
    if (!list) return;
    // Complete content of this generation goes aside: the records swap their buffers.
    if (list->vertex_count > 0 && list->missing_letters == 0 && list->generation == ui_generation()) {
        if (!list->kept) list->kept = static_cast<UiDrawList*>(calloc(1, sizeof(UiDrawList)));
        if (UiDrawList* kept = list->kept) {
            UiVertex* vertices = kept->vertices;
            UiDrawCommand* commands = kept->commands;
            const int32_t vertex_capacity = kept->vertex_capacity, command_capacity = kept->command_capacity;
            *kept = *list;
            kept->kept = nullptr;
            list->vertices = vertices;
            list->vertex_capacity = vertex_capacity;
            list->commands = commands;
            list->command_capacity = command_capacity;
        }
    }
    list->letters_stamp = ui_glyph_sheet.letters_drawn;
    list->missing_letters = 0;
    list->canvas_width = width;
    list->canvas_height = height;
    list->vertex_count = 0;
    list->command_count = 0;
    list->clip_on = 0;
    list->transform_on = 0;
    list->tint = 0;
    list->fade = 0;
    list->opacity_loss = 0.0f;
    list->band_on = 0;
    memset(list->band, 0, sizeof list->band);
    list->split = 0;
    list->generation = ui_generation();
    g_current_list = list;
}

int ui_list_is_stale(const UiDrawList* list) {
    if (!list) return 0;
    if (list->generation != ui_generation()) return 1;
    return list->missing_letters > 0 && list->letters_stamp != ui_glyph_sheet.letters_drawn;
}

const UiDrawList* ui_list_to_draw(const UiDrawList* list) {
    if (!list) return nullptr;
    const uint32_t generation = ui_generation();
    if (list->missing_letters <= 0) return list->generation == generation ? list : nullptr;
    const UiDrawList* kept = list->kept;
    if (kept && kept->vertex_count > 0 && kept->generation == generation) return kept;
    return nullptr;
}

// Grows an array of count items to hold n more: new capacity = n + grow(capacity). 0 when it
// cannot (the array is left as it was).
template <typename T>
static int grow_to_fit(T** array, int32_t* capacity, int32_t count, int32_t n, int64_t grown) {
    if (int64_t(count) + n <= *capacity) return 1;
    if (grown > INT32_MAX / int64_t(sizeof(T))) return 0;
    T* bigger = static_cast<T*>(realloc(*array, size_t(grown) * sizeof(T)));
    if (!bigger) return 0;
    *array = bigger;
    *capacity = int32_t(grown);
    return 1;
}

UiVertex* ui_list_push(UiDrawList* list, int32_t picture, int32_t n) {
    if (!list || n <= 0) return nullptr;
    const int64_t vertices_grown = int64_t(n) + 2 * int64_t(list->vertex_capacity) + 1024;
    if (!grow_to_fit(&list->vertices, &list->vertex_capacity, list->vertex_count, n, vertices_grown))
        return nullptr;
    UiDrawCommand* last = list->command_count > 0 ? &list->commands[list->command_count - 1] : nullptr;
    if (!last || last->picture != picture) {
        const int64_t commands_grown = 2 * int64_t(list->command_capacity) + 16;
        if (!grow_to_fit(&list->commands, &list->command_capacity, list->command_count, 1, commands_grown))
            return nullptr;
        last = &list->commands[list->command_count++];
        *last = UiDrawCommand{picture, list->vertex_count, 0};
    }
    UiVertex* out = list->vertices + list->vertex_count;
    last->vertex_count += n;
    list->vertex_count += n;
    return out;
}

static uint32_t faded(uint32_t colour, uint32_t fade) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((colour >> shift) & 0xFF) * (255 - fade) + 127) / 255 << shift;
    return out;
}

void ui_emit_quad(UiDrawList* list, int32_t picture, const UiCorner corners[4], const uint32_t params[4],
                  uint32_t colour1, uint32_t colour2, uint32_t kind) {
    if (!list) return;
    UiCorner c[4] = {corners[0], corners[1], corners[2], corners[3]};
    const bool axis_aligned = c[0].y == c[1].y && c[3].y == c[2].y && c[0].x == c[3].x && c[1].x == c[2].x;
    if (list->clip_on && !list->transform_on && axis_aligned) {
        const double x0 = c[0].x, x1 = c[1].x, y0 = c[0].y, y1 = c[3].y;
        const double left = fmax(double(list->clip_left), x0), right = fmin(double(list->clip_right), x1);
        const double top = fmax(double(list->clip_top), y0), bottom = fmin(double(list->clip_bottom), y1);
        if (left >= right || bottom <= top) return;
        if (left != x0 || right != x1 || top != y0 || bottom != y1) {
            const double du = c[1].u - c[0].u, dv_x = c[1].v - c[0].v;
            const double du_y = c[3].u - c[0].u, dv = c[3].v - c[0].v, u0 = c[0].u, v0 = c[0].v;
            auto at = [&](double x, double y) {
                const double fx = (x - x0) / (x1 - x0), fy = (y - y0) / (y1 - y0);
                return UiCorner{x, y, u0 + du * fx + du_y * fy, v0 + dv_x * fx + dv * fy};
            };
            c[0] = at(left, top);
            c[1] = at(right, top);
            c[2] = at(right, bottom);
            c[3] = at(left, bottom);
        }
    }
    if (list->fade != 0) {
        colour1 = faded(colour1, list->fade);
        colour2 = faded(colour2, list->fade);
    }
    UiVertex* out = ui_list_push(list, picture, 6);
    if (!out) return;
    const uint32_t flags = (kind & UI_VERTEX_SHAPE_MASK) | (list->band_on ? UI_VERTEX_BAND : 0u);
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    const double* m = list->transform;
    for (int i = 0; i < 6; ++i) {
        const UiCorner& k = c[order[i]];
        UiVertex& v = out[i];
        if (list->transform_on) {
            const double w = m[6] * k.x + m[7] * k.y + m[8];
            v.x = float((m[0] * k.x + m[1] * k.y + m[2]) / w);
            v.y = float((m[3] * k.x + m[4] * k.y + m[5]) / w);
            v.w = float(w);
        } else {
            v.x = float(k.x);
            v.y = float(k.y);
            v.w = 1.0f;
        }
        v.u = float(k.u);
        v.v = float(k.v);
        memcpy(v.p, params, sizeof v.p);
        v.colour1 = colour1;
        v.colour2 = colour2;
        v.flags = flags;
    }
}

uint32_t ui_rgba(uint32_t rgb, uint32_t alpha) {
    if (alpha > 255) alpha = 255;
    const uint32_t opaque = rgb | 0xFF000000u;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((opaque >> shift) & 0xFF) * alpha + 127) / 255 << shift;
    return out;
}

static uint32_t float_bits(double value) {
    const float f = float(value);
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

void ui_fill_rect(UiDrawList* list, double x0, double y0, double x1, double y1, uint32_t colour) {
    if (colour < 0x1000000u || !(x0 < x1) || !(y0 < y1)) return;
    const double left = floor(x0) - 1, top = floor(y0) - 1, right = ceil(x1) + 1, bottom = ceil(y1) + 1;
    const UiCorner corners[4] = {{left, top, left, top},
                                 {right, top, right, top},
                                 {right, bottom, right, bottom},
                                 {left, bottom, left, bottom}};
    const uint32_t params[4] = {float_bits(x0), float_bits(y0), float_bits(x1), float_bits(y1)};
    ui_emit_quad(list, 0, corners, params, colour, 0, UI_SHAPE_RECTANGLE);
}
