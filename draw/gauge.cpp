// The power gauges' pixel alignment.
#include "draw/gauge.h"
#include "draw/clipper.h"
#include "draw/renderer.h"
#include <math.h>
#include <string.h>
#include <algorithm>

namespace {

// The spacing is in the vertices' own units; draw_gauge_snap multiplies it by the render scale to
// get pixels.
struct Layout {
    int32_t segments;
    float spacing;
};

// The grooves whose gauges have a fixed layout of segments; others have none.
int fixed_layout(int32_t groove, Layout* out) {
    switch (groove) {
    case 3:
        *out = {25, 10.0f};
        return 1;
    case 4:
        *out = {25, 8.0f};
        return 1;
    case 5:
        *out = {24, 9.0f};
        return 1;
    default:
        return 0;
    }
}

// The nearest whole number, halves going up.
float whole(float v) {
    return floorf(v + 0.5f);
}

// A half-open range of collected vertices: end is one past the last.
struct Group {
    uint32_t first, end;
};

// The cast turns a negative header index into a huge one, so it fails the range test too. The
// value returned then matches no list type tested here.
uint32_t list_of(uint32_t first) {
    const uint32_t h = uint32_t(draw_collected.vertices[first].header);
    return h < draw_collected.header_count ? draw_collected.headers[h].list_type : 0xFFFFFFFFu;
}

// Groups end after each vertex with its end flag set (and at the list's end).
uint32_t collect_groups(Group* groups, uint32_t limit) {
    // Each group starts where the last one ended, so groups are never empty, and a final strip
    // without an end flag still forms one.
    uint32_t n = 0, first = 0;
    const uint32_t count = std::min(draw_collected.vertex_count, uint32_t(DRAW_COLLECT_VERTICES));
    for (uint32_t i = 0; i < count && n < limit; ++i)
        if (draw_collected.vertices[i].end || i + 1 == count) {
            groups[n++] = {first, i + 1};
            first = i + 1;
        }
    return n;
}

int nearer_left(float x, const float box[4]) {
    return x - box[0] <= box[1] - x;
}

} // namespace

// The order is least x, greatest x, least y, greatest y. An empty range leaves the starting
// values, with the least above the greatest.
void draw_group_box(uint32_t first, uint32_t end, float box[4]) {
    box[0] = 1e9f;
    box[1] = -1e9f;
    box[2] = 1e9f;
    box[3] = -1e9f;
    for (uint32_t i = first; i < end && i < DRAW_COLLECT_VERTICES; ++i) {
        const CaptureVertex& v = draw_collected.vertices[i].vertex;
        box[0] = std::min(box[0], v.x);
        box[1] = std::max(box[1], v.x);
        box[2] = std::min(box[2], v.y);
        box[3] = std::max(box[3], v.y);
    }
}

// A bar is an opaque quad less than 1.5 units wide and more than 5 high.
int draw_group_is_bar(uint32_t first, uint32_t end) {
    if (end - first != 4 || end > DRAW_COLLECT_VERTICES || list_of(first) != 0) return 0;
    float box[4];
    draw_group_box(first, end, box);
    return box[1] - box[0] < 1.5f && box[3] - box[2] > 5.0f;
}

// Moves collected vertices onto whole render pixels before they are flushed. The bars define a
// mapping from the old extent to the new one, kept per side in draw_gauge_records, so a later call
// that collects only the fill can still follow the frame.
void draw_gauge_snap(void) {
    const int32_t mode = draw_mesh_modes.collect_mode;
    if (mode == 0) return;
    const int right = mode > 0;
    const int32_t groove = draw_mesh_modes.collect_groove;
    DrawGaugeRange& range = draw_gauge_records.range[right];
    const float J = float(paint_render_scale());
    CollectedVertex* vertices = draw_collected.vertices;

    // Large enough for one group per vertex. Being static, it is shared by all calls.
    static Group groups[DRAW_COLLECT_VERTICES];
    const uint32_t group_count = collect_groups(groups, DRAW_COLLECT_VERTICES);

    // 1. The bars, by their left x.
    Group bars[DRAW_GAUGE_BARS];
    uint32_t bar_count = 0;
    float last_width = 0.0f;
    int opaque_group = 0;
    for (uint32_t g = 0; g < group_count; ++g) {
        if (list_of(groups[g].first) == 0) opaque_group = 1;
        if (bar_count < DRAW_GAUGE_BARS && draw_group_is_bar(groups[g].first, groups[g].end)) {
            float box[4];
            draw_group_box(groups[g].first, groups[g].end, box);
            last_width = box[1] - box[0];
            bars[bar_count++] = groups[g];
        }
    }
    float left_of[DRAW_GAUGE_BARS];
    for (uint32_t k = 0; k < bar_count; ++k) {
        float box[4];
        draw_group_box(bars[k].first, bars[k].end, box);
        left_of[k] = box[0];
    }
    uint32_t order[DRAW_GAUGE_BARS];
    for (uint32_t k = 0; k < bar_count; ++k)
        order[k] = k;
    // Sorts indices, not bars, so bars and left_of stay matched. Bars with equal left edges keep
    // their collected order.
    std::stable_sort(order, order + bar_count,
                     [&](uint32_t p, uint32_t q) { return left_of[p] < left_of[q]; });

    Layout layout;
    // Two bars are the least that give a spacing, as the mean below divides by bar_count - 1.
    if (bar_count >= 2 && fixed_layout(groove, &layout)) {
        // 2. An even spacing of whole pixels.
        const float a = left_of[order[0]], b = left_of[order[bar_count - 1]];
        const float L = whole(layout.spacing * J), f = std::max(1.0f, whole(J));
        const float n = float(layout.segments);
        // For groove 3 at scale 2, with 24 bars one unit wide from x 100 to 330, L is 20, f is 2
        // and N is 230 / 23 = 10. The old extent then runs from 91 to 340.
        const float N = (b - a) / float(bar_count - 1);
        range.set = 1;
        range.groove = groove;
        range.from_high = b + N;
        range.from_low = a - (N - last_width);
        // The right gauge fixes its high end and the left its low end, so rounding moves the
        // opposite end. In the example above both give l = 182, hence a new extent of 91 to 340.
        const float l = right ? whole(range.from_high * J) - (n * L - f) : whole(range.from_low * J);
        range.to_low = l / J;
        range.to_high = (l + n * L - f) / J;
        const float m = range.to_low - range.from_low, o = range.to_high - range.from_high;
        for (uint32_t k = 0; k < bar_count; ++k) {
            const Group& bar = bars[order[k]];
            // The box is taken before any vertex moves, so each one is matched to an edge by its
            // old position.
            float box[4];
            draw_group_box(bar.first, bar.end, box);
            const float left_x = (float(k + 1) * L + l - f) / J, right_x = (float(k + 1) * L + l) / J;
            for (uint32_t i = bar.first; i < bar.end; ++i) {
                CollectedVertex& v = vertices[i];
                v.vertex.x = nearer_left(v.vertex.x, box) ? left_x : right_x;
                // A gauge of 25 segments has 24 dividing bars, so bars with index 24 and up are
                // flagged, and the flag is cleared on the others.
                v.skip = int32_t(k) >= layout.segments - 1;
            }
        }
        // The frame's other opaque groups follow its ends.
        for (uint32_t g = 0; g < group_count; ++g) {
            const Group& group = groups[g];
            if (list_of(group.first) != 0 || draw_group_is_bar(group.first, group.end)) continue;
            const uint32_t size = group.end - group.first;
            // A triangle keeps its shape: it moves as a whole by half the shift of the end its
            // mean x is nearer to, the high end on a tie.
            if (size == 3) {
                float mean = 0.0f;
                for (uint32_t i = group.first; i < group.end; ++i)
                    mean += vertices[i].vertex.x;
                mean /= 3.0f;
                const float shift =
                    fabsf(mean - range.from_high) > fabsf(mean - range.from_low) ? m / 2.0f : o / 2.0f;
                for (uint32_t i = group.first; i < group.end; ++i)
                    vertices[i].vertex.x += shift;
            } else if (size > 3) {
                // In larger groups only vertices near an old end move, within 2 units outside it
                // or half a unit inside. The rest of the frame stays put.
                for (uint32_t i = group.first; i < group.end; ++i) {
                    float& x = vertices[i].vertex.x;
                    if (x > range.from_low - 2.0f && x < range.from_low + 0.5f)
                        x += m;
                    else if (x > range.from_high - 0.5f && x < range.from_high + 2.0f)
                        x += o;
                }
            }
        }
    } else if (bar_count >= 1) {
        // 3. Each bar alone, on whole pixels.
        for (uint32_t k = 0; k < bar_count; ++k) {
            float box[4];
            draw_group_box(bars[k].first, bars[k].end, box);
            // At scale 2 a bar from 10.3 to 11.2 becomes pixel 21 with width 2, so 10.5 to 11.5.
            // The minimum of one pixel keeps a thin bar from vanishing.
            const float left = whole(box[0] * J), width = std::max(1.0f, whole((box[1] - box[0]) * J));
            for (uint32_t i = bars[k].first; i < bars[k].end; ++i) {
                CollectedVertex& v = vertices[i];
                v.vertex.x = nearer_left(v.vertex.x, box) ? left / J : (left + width) / J;
            }
        }
        // Drops the mapping, so fill quads are left alone until evenly spaced bars set it again.
        range.set = 0;
    } else if (opaque_group) {
        // 4. A frame without bars.
        range.set = 0;
    }

    // 5. The fill quads take the range's mapping.
    if (!range.set || range.groove != groove || range.from_high == range.from_low) return;
    const float scale = (range.to_high - range.to_low) / (range.from_high - range.from_low);
    for (uint32_t g = 0; g < group_count; ++g) {
        const Group& group = groups[g];
        if (group.end - group.first != 4 || list_of(group.first) != 2) continue;
        float box[4];
        draw_group_box(group.first, group.end, box);
        // Only translucent quads at most 100 units wide are mapped; wider ones keep their place.
        if (box[1] - box[0] > 100.0f) continue;
        const float outer = right ? box[1] : box[0];
        const int at_end = right ? outer > range.from_high - 0.5f && outer < range.from_high + 2.0f
                                 : outer > range.from_low - 2.0f && outer < range.from_low + 0.5f;
        for (uint32_t i = group.first; i < group.end; ++i) {
            float& x = vertices[i].vertex.x;
            // Compared before x is rewritten. Exact equality works because outer was copied from
            // one of these vertices. Such a vertex goes one unit further out after the mapping.
            const int outermost = at_end && x == outer;
            x = range.to_low + (x - range.from_low) * scale;
            if (outermost) x += right ? 1.0f : -1.0f;
        }
    }
}

// Snapping must come before the flush, which sends the collected vertices on. The edge is then
// searched among the collected points, and these are emptied on every call, even in mode 0.
void draw_gauge_align(void) {
    const int32_t mode = draw_mesh_modes.collect_mode;
    draw_gauge_snap();
    draw_flush_collected();
    if (mode != 0) {
        // The end edge: the outermost point B, and the point D above it that leans furthest out.
        const int right = mode > 0;
        const float f = right ? -1.0f : 1.0f;
        const uint32_t count = std::min(draw_collected.point_count, uint32_t(DRAW_COLLECT_POINTS));
        const float(*p)[2] = draw_collected.points;
        int32_t b = -1;
        // The sign f lets one comparison serve both sides: the right gauge takes the smallest x,
        // the left the largest. Among equal x the greater y wins.
        for (uint32_t i = 0; i < count; ++i)
            if (b < 0 || f * p[i][0] > f * p[b][0] || (f * p[i][0] == f * p[b][0] && p[i][1] > p[b][1]))
                b = int32_t(i);
        int32_t d = -1;
        float best = 0.0f;
        for (uint32_t i = 0; b >= 0 && i < count; ++i) {
            const float rise = p[b][1] - p[i][1];
            // Skips B itself and points less than or just one unit above it, which also keeps the
            // division below away from zero. For a left gauge with B at (100, 50), a point at
            // (104, 42) has a lean of 4 / 8 = 0.5.
            if (!(rise > 1.0f)) continue;
            const float lean = (p[i][0] - p[b][0]) * f / rise;
            if (d < 0 || lean > best) {
                d = int32_t(i);
                best = lean;
            }
        }
        // Without a suitable D the edge recorded earlier stays as it was.
        if (d >= 0) draw_gauge_records.edge[right] = {1, p[b][0], p[b][1], p[d][0], p[d][1]};
    }
    draw_collected.point_count = 0;
}
