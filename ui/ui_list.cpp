// Draw lists: their life, drawing state, reordering and copying, the quad writer and packed
// colours.
#include "ui/ui_list.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_sheet.h"
#include "base/log.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>

// The list begun last: the one that letters not yet in the sheet are charged to.
static UiDrawList* g_current_list;
// A list could not grow (logged once a run).
static int g_growth_failed;

uint32_t ui_generation(void) {
    return ui_glyph_sheet.generation;
}

void ui_list_begin(UiDrawList* list, int32_t width, int32_t height) {
    if (!list) return;
    // Complete content of this generation goes aside: the records swap their buffers.
    if (list->vertex_count > 0 && list->missing_letters == 0 && list->generation == ui_generation()) {
        // The kept record is made once and reused. When calloc fails, the old content is simply
        // overwritten below and there is nothing to fall back on while letters are missing.
        if (!list->kept) list->kept = static_cast<UiDrawList*>(calloc(1, sizeof(UiDrawList)));
        if (UiDrawList* kept = list->kept) {
            // The kept record's own arrays are saved before the whole-record copy overwrites them,
            // and then go to the list. Without this they would be lost and both records would
            // write into the same memory. A new kept record gives null arrays with capacity 0,
            // which the next ui_list_push grows.
            UiVertex* vertices = kept->vertices;
            UiDrawCommand* commands = kept->commands;
            const int32_t vertex_capacity = kept->vertex_capacity, command_capacity = kept->command_capacity;
            *kept = *list;
            // The copy also took list->kept, which points at this very record; a kept copy has
            // none of its own.
            kept->kept = nullptr;
            list->vertices = vertices;
            list->vertex_capacity = vertex_capacity;
            list->commands = commands;
            list->command_capacity = command_capacity;
        }
    }
    // Remembers how many letters the sheet had drawn before this content is written, so
    // ui_list_is_stale can tell whether more came since.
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

// A list that waits for letters is not redrawn every frame: begun at stamp 40 with 2 letters
// missing, it stays as it is while letters_drawn is 40 and turns stale once that changes.
int ui_list_is_stale(const UiDrawList* list) {
    if (!list) return 0;
    if (list->generation != ui_generation()) return 1;
    return list->missing_letters > 0 && list->letters_stamp != ui_glyph_sheet.letters_drawn;
}

void ui_list_drop_kept(UiDrawList* list) {
    // A vertex count of 0 is enough for ui_list_to_draw to pass the copy over, and its arrays stay
    // for the next swap in ui_list_begin.
    if (list && list->kept) list->kept->vertex_count = 0;
}

void ui_list_reset_for_tests(void) {
    g_current_list = nullptr;
    g_growth_failed = 0;
}

void ui_list_count_missing_letter(void) {
    if (g_current_list) g_current_list->missing_letters++;
}

void ui_list_set_clip(UiDrawList* list, const UiRect* rect) {
    if (!list) return;
    if (!rect) {
        list->clip_on = 0;
        return;
    }
    list->clip_left = rect->left;
    list->clip_top = rect->top;
    list->clip_right = rect->right;
    list->clip_bottom = rect->bottom;
    list->clip_on = 1;
}

void ui_list_set_transform(UiDrawList* list, const double* matrix) {
    if (!list) return;
    if (!matrix) {
        list->transform_on = 0;
        return;
    }
    // The matrix is applied as each quad is written, so changing it later leaves earlier vertices
    // alone.
    memcpy(list->transform, matrix, sizeof list->transform);
    list->transform_on = 1;
}

void ui_list_set_opacity(UiDrawList* list, double opacity) {
    if (!list) return;
    if (!(opacity > 0)) opacity = 0; // also NaN
    if (opacity > 1) opacity = 1;
    // The state is stored as what is taken away, so a zeroed list is fully opaque. Opacity 0.5
    // gives a loss of 0.5 and a fade of 255 - 128 = 127. This overwrites the fade of an earlier
    // ui_list_set_alpha, which therefore has to be called after it.
    list->opacity_loss = float(1.0 - opacity);
    list->fade = 255 - uint32_t((1.0 - list->opacity_loss) * 255.0 + 0.5);
}

void ui_list_set_alpha(UiDrawList* list, uint32_t alpha) {
    if (!list) return;
    if (alpha > 255) alpha = 255;
    // Starts from the stored opacity and not from the previous fade, so calls do not pile up. With
    // opacity 0.5, alpha 128 gives 64.5, cut to 64, and a fade of 191; alpha 255 brings back the
    // plain opacity.
    list->fade = 255 - uint32_t((1.0 - list->opacity_loss) * alpha + 0.5);
}

void ui_list_set_tint(UiDrawList* list, uint32_t rgb, uint32_t alpha) {
    if (list) list->tint = alpha << 24 | (rgb & 0xFFFFFFu);
}

void ui_list_set_edge_fade(UiDrawList* list, double top, double top_length, double bottom,
                           double bottom_length) {
    if (!list) return;
    // These numbers exist once per list, while a quad carries only a flag, so the last values set
    // count for every flagged quad, also those written earlier.
    list->band[0] = float(top);
    list->band[1] = float(top_length > 0 ? top_length : 0);
    list->band[2] = float(bottom);
    list->band[3] = float(bottom_length > 0 ? bottom_length : 0);
}

void ui_list_edge_fade_on(UiDrawList* list, int on) {
    if (list) list->band_on = on ? 1 : 0;
}

const UiDrawList* ui_list_to_draw(const UiDrawList* list) {
    if (!list) return nullptr;
    const uint32_t generation = ui_generation();
    // A complete list of the current generation is returned even when it is empty; the kept copy
    // only stands in for one that waits for letters.
    if (list->missing_letters <= 0) return list->generation == generation ? list : nullptr;
    const UiDrawList* kept = list->kept;
    if (kept && kept->vertex_count > 0 && kept->generation == generation) return kept;
    return nullptr;
}

// Grows an array of count items to hold n more: new capacity = n + grow(capacity). 0 when it
// cannot (the array is left as it was).
template <typename T>
static int grow_to_fit(T** array, int32_t* capacity, int32_t count, int32_t n, int64_t grown) {
    // Added in 64 bits so that the sum cannot overflow. The caller's grown must be at least count
    // + n, which both formulas in ui_list_push meet because count never exceeds the capacity.
    if (int64_t(count) + n <= *capacity) return 1;
    // Keeps the array's size in bytes, and with it the new capacity, within 32 bits.
    if (grown > INT32_MAX / int64_t(sizeof(T))) return 0;
    T* bigger = static_cast<T*>(realloc(*array, size_t(grown) * sizeof(T)));
    if (!bigger) return 0;
    *array = bigger;
    *capacity = int32_t(grown);
    return 1;
}

static void growth_failed(const UiDrawList* list, int32_t n) {
    if (g_growth_failed) return;
    g_growth_failed = 1;
    log_line("overlays: a draw list of %d vertices could not grow by %d; what did not fit is left out",
             list->vertex_count, n);
}

UiVertex* ui_list_push(UiDrawList* list, int32_t picture, int32_t n) {
    if (!list || n <= 0) return nullptr;
    // More than doubling keeps reallocations rare: pushes of 6 take an empty list to 1030
    // vertices, then to 3090. Growing may move the array, so a pointer from an earlier push must
    // not be used after the next one.
    const int64_t vertices_grown = int64_t(n) + 2 * int64_t(list->vertex_capacity) + 1024;
    if (!grow_to_fit(&list->vertices, &list->vertex_capacity, list->vertex_count, n, vertices_grown)) {
        growth_failed(list, n);
        return nullptr;
    }
    // Commands cover the vertices from 0 to vertex_count in order and without gaps, so only the
    // last one can grow. Drawing order is kept because an earlier command with the same slot is
    // never reopened.
    UiDrawCommand* last = list->command_count > 0 ? &list->commands[list->command_count - 1] : nullptr;
    if (!last || last->picture != picture) {
        const int64_t commands_grown = 2 * int64_t(list->command_capacity) + 16;
        if (!grow_to_fit(&list->commands, &list->command_capacity, list->command_count, 1, commands_grown)) {
            // The vertex array may already be larger here, but no count has changed, so the
            // content is still whole.
            growth_failed(list, n);
            return nullptr;
        }
        // Taken afresh because growing may have moved the commands. The new command starts empty
        // at the present end and gets its n vertices below, like one that is continued.
        last = &list->commands[list->command_count++];
        *last = UiDrawCommand{picture, list->vertex_count, 0};
    }
    UiVertex* out = list->vertices + list->vertex_count;
    last->vertex_count += n;
    list->vertex_count += n;
    return out;
}

uint32_t ui_list_faded(const UiDrawList* list, uint32_t colour) {
    const uint32_t fade = list ? list->fade : 0;
    if (fade == 0) return colour;
    // All four bytes shrink alike, alpha included, so the colour stays premultiplied. With fade
    // 127 a byte of 255 becomes (255 x 128 + 127) / 255 = 128.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((colour >> shift) & 0xFF) * (255 - fade) + 127) / 255 << shift;
    return out;
}

void ui_emit_quad(UiDrawList* list, int32_t picture, const UiCorner corners[4], const uint32_t params[4],
                  uint32_t colour1, uint32_t colour2, uint32_t kind) {
    if (!list) return;
    UiCorner c[4] = {corners[0], corners[1], corners[2], corners[3]};
    // Exact comparison: a corner that is off by the smallest amount makes the quad count as
    // turned, and it is then written unclipped.
    const bool axis_aligned = c[0].y == c[1].y && c[3].y == c[2].y && c[0].x == c[3].x && c[1].x == c[2].x;
    if (list->clip_on && !list->transform_on && axis_aligned) {
        const double x0 = c[0].x, x1 = c[1].x, y0 = c[0].y, y1 = c[3].y;
        const double left = fmax(double(list->clip_left), x0), right = fmin(double(list->clip_right), x1);
        const double top = fmax(double(list->clip_top), y0), bottom = fmin(double(list->clip_bottom), y1);
        // Also drops quads without width or height, so the divisions below never meet a zero. With
        // the clip on, corners must run left to right and top to bottom; a quad mirrored by its
        // positions would vanish here.
        if (left >= right || bottom <= top) return;
        if (left != x0 || right != x1 || top != y0 || bottom != y1) {
            // Both u and v may change along either side, as they do for a picture drawn with
            // UI_PICTURE_TURN, so four slopes are needed. A quad from x 10 to 30 cut at 15 has fx
            // = 0.25 there and starts a quarter of the way along its coordinates.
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
    colour1 = ui_list_faded(list, colour1);
    colour2 = ui_list_faded(list, colour2);
    UiVertex* out = ui_list_push(list, picture, 6);
    if (!out) return;
    const uint32_t flags = (kind & UI_VERTEX_SHAPE_MASK) | (list->band_on ? UI_VERTEX_BAND : 0u);
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    const double* m = list->transform;
    for (int i = 0; i < 6; ++i) {
        const UiCorner& k = c[order[i]];
        UiVertex& v = out[i];
        if (list->transform_on) {
            // The division happens here and w goes along in the vertex. A matrix must not make w
            // zero at any corner.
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
    // The top byte of rgb is ignored. For example 0xFF8000 at alpha 128 gives 0x80804000: red 128,
    // green 64, blue 0, alpha 128.
    const uint32_t opaque = rgb | 0xFF000000u;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((opaque >> shift) & 0xFF) * alpha + 127) / 255 << shift;
    return out;
}

uint32_t ui_colour_from_bgr(uint32_t bgr) {
    // Swaps the outer bytes and leaves green in place: 0x332211 becomes 0xFF112233.
    return 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

uint32_t ui_colour_mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double from = double((a >> shift) & 0xFF), to = double((b >> shift) & 0xFF);
        const double value = from + (to - from) * t;
        // Clamped before the conversion, since t may lie outside 0 to 1 and a negative double has
        // no valid unsigned value. From 0 to 255 at t = 0.25 the value 63.75 becomes 64.
        const uint32_t byte = value < 0 ? 0 : value > 255 ? 255 : uint32_t(value + 0.5);
        out |= byte << shift;
    }
    return out;
}

// ---- Copying and reordering.

void ui_list_copy_from(UiDrawList* dst, const UiDrawList* src, int32_t from) {
    if (!dst || !src || dst == src) return;
    dst->canvas_width = src->canvas_width;
    dst->canvas_height = src->canvas_height;
    dst->generation = src->generation;
    dst->letters_stamp = src->letters_stamp;
    // Copied vertices may carry the edge-fade flag, so the numbers must come along. Clip,
    // transform and fade are already worked into the vertices and start at zero.
    memcpy(dst->band, src->band, sizeof dst->band);
    dst->vertex_count = 0;
    dst->command_count = 0;
    dst->clip_on = dst->clip_left = dst->clip_top = dst->clip_right = dst->clip_bottom = 0;
    memset(dst->transform, 0, sizeof dst->transform);
    dst->transform_on = 0;
    dst->tint = 0;
    dst->fade = 0;
    dst->opacity_loss = 0.0f;
    // The copy counts as complete even when src still waits for letters, so new letters alone do
    // not make it stale; its owner has to follow src.
    dst->missing_letters = 0;
    dst->split = 0;
    dst->band_on = 0;
    if (from < 0) from = 0;
    for (int32_t i = 0; i < src->command_count; ++i) {
        const UiDrawCommand& c = src->commands[i];
        // Cuts a command that straddles from: with from = 10, a command over vertices 6 to 18
        // gives 8 vertices, and ui_list_push numbers them anew from 0.
        const int32_t first = c.first_vertex > from ? c.first_vertex : from;
        const int32_t end = c.first_vertex + c.vertex_count;
        if (end <= first) continue;
        UiVertex* out = ui_list_push(dst, c.picture, end - first);
        if (!out) return;
        memcpy(out, src->vertices + first, size_t(end - first) * sizeof(UiVertex));
    }
}

namespace {

// Half-open: end is not included, and first == end is an empty range, as [0, a) is in
// ui_list_move_back when a is 0.
struct VertexRange {
    int32_t first, end;
};

// Puts the list's vertices in the order of the ranges (which cover [0, vertex count) once),
// its commands cut to the ranges and joined where neighbours share a picture slot. Nothing
// changes when the working copies cannot be had.
void reorder(UiDrawList* list, const VertexRange* ranges, int count) {
    const int32_t n = list->vertex_count;
    // Each range can cut at most two commands in addition to those it holds whole.
    const int64_t most = int64_t(list->command_count) + 2 * count;
    if (most > INT32_MAX / int64_t(sizeof(UiDrawCommand))) return;
    UiVertex* vertices = static_cast<UiVertex*>(malloc(size_t(n) * sizeof(UiVertex)));
    UiDrawCommand* commands = static_cast<UiDrawCommand*>(malloc(size_t(most) * sizeof(UiDrawCommand)));
    int32_t at = 0, made = 0;
    if (vertices && commands) {
        for (int r = 0; r < count; ++r) {
            const VertexRange range = ranges[r];
            for (int32_t i = 0; i < list->command_count; ++i) {
                const UiDrawCommand& c = list->commands[i];
                const int32_t c_end = c.first_vertex + c.vertex_count;
                const int32_t first = c.first_vertex > range.first ? c.first_vertex : range.first;
                const int32_t end = c_end < range.end ? c_end : range.end;
                if (end <= first) continue;
                // The vertex's new index: at is where this range begins in the new order. With one
                // command over 12 vertices and ranges [6, 12) and [0, 6), the pieces land at 0 and
                // 6 and join into one command again.
                const int32_t placed = at + (first - range.first);
                UiDrawCommand* last = made > 0 ? &commands[made - 1] : nullptr;
                if (last && last->picture == c.picture && last->first_vertex + last->vertex_count == placed)
                    last->vertex_count += end - first;
                else
                    commands[made++] = UiDrawCommand{c.picture, placed, end - first};
            }
            at += range.end - range.first;
        }
    }
    // Cutting can leave more commands than the array holds. When growing fails, the capacity stays
    // too small and the test below skips the whole change.
    if (vertices && commands && made > list->command_capacity) {
        UiDrawCommand* bigger =
            static_cast<UiDrawCommand*>(realloc(list->commands, size_t(made) * sizeof(UiDrawCommand)));
        if (bigger) {
            list->commands = bigger;
            list->command_capacity = made;
        }
    }
    if (vertices && commands && made <= list->command_capacity) {
        at = 0;
        for (int r = 0; r < count; ++r) {
            const int32_t length = ranges[r].end - ranges[r].first;
            // Gathered in a separate buffer because the ranges trade places within the same array.
            memcpy(vertices + at, list->vertices + ranges[r].first, size_t(length) * sizeof(UiVertex));
            at += length;
        }
        memcpy(list->vertices, vertices, size_t(n) * sizeof(UiVertex));
        memcpy(list->commands, commands, size_t(made) * sizeof(UiDrawCommand));
        list->command_count = made;
    }
    free(vertices);
    free(commands);
}

} // namespace

// With 18 vertices, a = 6 and b = 12, the last six move to index 6 and the middle six to 12.
// Indices held elsewhere, including the list's split, are not adjusted.
void ui_list_move_back(UiDrawList* list, int32_t a, int32_t b) {
    if (!list) return;
    const int32_t end = list->vertex_count;
    if (end - b <= 0 || b - a <= 0 || a < 0) return;
    const VertexRange ranges[3] = {{0, a}, {b, end}, {a, b}};
    reorder(list, ranges, 3);
}

void ui_list_send_to_back(UiDrawList* list, int32_t a) {
    if (!list) return;
    const int32_t end = list->vertex_count;
    // With a at 0 or at the end, one of the two ranges would be empty and the order would not
    // change.
    if (end - a <= 0 || a <= 0) return;
    const VertexRange ranges[2] = {{a, end}, {0, a}};
    reorder(list, ranges, 2);
}
