/*
 * Turns the strip data of a model into screen vertices for the batcher. Each strip's entries are
 * resolved to vertices inside the model's region, shaded through the context's callback, cut at
 * the near plane where asked, then projected and packed by draw_emit_vertex. From there a vertex
 * goes straight to the batcher or, in collect mode, into lists that are flushed later. The strip
 * functions return the place after the data they used, or null when it cannot be read. The entry
 * table and the ring of shaded vertices are shared by all strips, so a shading callback must not
 * start another strip.
 */
#include "draw/clipper.h"
#include "runtime/gmath.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "runtime/gmem.h"
#include <bit>
#include <math.h>
#include <string.h>

DrawMeshModes draw_mesh_modes;
DrawGaugeRecords draw_gauge_records;
DrawCollected draw_collected;
DrawSplashRecord draw_splash_record;
float draw_circle_centre[2];

namespace {

// A vertex entry is either a whole vertex of VERTEX_BYTES or a reference of ENTRY_BYTES to one
// elsewhere. CIRCLE_OUTPUT times TEN_DEGREES makes the full turn, so the two must change together.
enum : uint32_t {
    VERTEX_BYTES = 32,
    ENTRY_BYTES = 8,
    QUAD_VERTICES = 4,
    CIRCLE_VERTICES = 12,
    CIRCLE_OUTPUT = 36,
    STRIP_WORD_TRIANGLES = 0x8,
    STRIP_WORD_CONTINUATION = 0x80,
};

const float PI = 3.14159265f;
const float TEN_DEGREES = 0.17453292f;

struct CollectMark {
    uint32_t vertices, headers, points;
    int32_t full;
};
CollectMark g_collect_mark;

// The table of vertex places of the strip being clipped, and the ring of shaded vertices.
const uint8_t* g_entries[DRAW_CLIP_ENTRIES];
// Vertex k lives in slot k % 4, so vertices k - 2, k - 1 and k are in different slots, and slots
// (k + 2) % 4 and (k + 3) % 4 are the two before k.
ShadedVertex g_ring[4];

// Compares the distance left with n instead of forming p + n, which might lie outside the region.
// A p beyond high gives a negative distance and fails.
int readable(const DrawStripContext* ctx, const uint8_t* p, uint32_t n) {
    return p >= ctx->low && ctx->high - p >= ptrdiff_t(n);
}

// The word at p, or 0 with the context's out_of_bounds set.
uint32_t read_word(DrawStripContext* ctx, const uint8_t* p, int* ok) {
    // ok is only ever cleared, so the caller sets it to 1 first. It also tells a failed read from
    // a stored word of 0.
    if (!readable(ctx, p, 4)) {
        ctx->out_of_bounds = 1;
        *ok = 0;
        return 0;
    }
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

// The vertex a vertex entry names, and the entry's size; null (out_of_bounds set) when either
// the entry or its vertex does not lie in the model's region.
const uint8_t* resolve_entry(DrawStripContext* ctx, const uint8_t* entry, uint32_t* size) {
    if (!readable(ctx, entry, 1)) {
        ctx->out_of_bounds = 1;
        return nullptr;
    }
    // Bit 0 of the first byte marks a vertex stored in place. Otherwise the entry holds a signed
    // offset counted from its own end: with -40, an entry at E names the vertex at E + 8 - 40,
    // which is 32 bytes before the entry.
    if (entry[0] & 1) {
        *size = VERTEX_BYTES;
        if (readable(ctx, entry, VERTEX_BYTES)) return entry;
        ctx->out_of_bounds = 1;
        return nullptr;
    }
    *size = ENTRY_BYTES;
    if (!readable(ctx, entry, ENTRY_BYTES)) {
        ctx->out_of_bounds = 1;
        return nullptr;
    }
    int32_t offset;
    memcpy(&offset, entry + 4, 4);
    // Worked out as integers, so that a wild offset cannot make a pointer outside any object.
    const intptr_t place = intptr_t(entry) + ENTRY_BYTES + intptr_t(offset);
    const intptr_t low = intptr_t(ctx->low), high = intptr_t(ctx->high);
    if (place < low || place > high - intptr_t(VERTEX_BYTES)) {
        ctx->out_of_bounds = 1;
        return nullptr;
    }
    return ctx->low + (place - low);
}

// The view depth of a vertex as the shading works it out (column 3 of the transform).
float view_depth(const DrawStripContext* ctx, const uint8_t* vertex) {
    float p[3];
    memcpy(p, vertex, sizeof p);
    const float* m = ctx->matrix;
    return p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
}

// Cleared first, so that whatever the callback leaves unwritten reads as zero and not as stack
// contents or the ring slot's earlier vertex.
void shade(const DrawStripContext* ctx, const uint8_t* vertex, ShadedVertex* out) {
    memset(out, 0, sizeof *out);
    ctx->shade(ctx->shader, vertex, out);
}

int behind(const DrawStripContext* ctx, const ShadedVertex& v) {
    return draw_vertex_behind(v.c, ctx->near_value);
}

void batch(const RenderState* state, const CaptureVertex* v, int end) {
    draw_batch_vertex(state, v, end);
}

// Sends the held vertices in the order they came, each with the state its strip was collected
// with. The screen points and the full flag are left alone; draw_flush_collected clears the flag.
void flush_collected_lists(void) {
    for (uint32_t i = 0; i < draw_collected.vertex_count; ++i) {
        const CollectedVertex& c = draw_collected.vertices[i];
        if (!c.skip) batch(&draw_collected.headers[c.header], &c.vertex, c.end);
    }
    draw_collected.vertex_count = 0;
    draw_collected.header_count = 0;
}

// ---------------------------------------------------------------- quad and circle modes

// The packed 16-bit UV pair as two floats, and back.
void unpack_uv16(uint32_t word, float* u, float* v) {
    *u = std::bit_cast<float>(word & 0xFFFF0000u);
    *v = std::bit_cast<float>(word << 16);
}
// Keeps the upper half of each float, so the low 16 mantissa bits are lost. For u 0.5 (0x3F000000)
// and v 1.0 (0x3F800000) the word is 0x3F003F80.
uint32_t pack_uv16(float u, float v) {
    return (std::bit_cast<uint32_t>(u) & 0xFFFF0000u) | (std::bit_cast<uint32_t>(v) >> 16);
}

// Adjusts four shaded corners in screen space: first an optional linear remapping of x, then an
// optional cut along a slanted edge. A negative quad_mode uses the records of side 0, a positive
// one those of side 1. Results are multiplied by w again because draw_emit_vertex divides it out.
void quad_rule(const DrawStripContext* ctx, ShadedVertex* q) {
    const int side = draw_mesh_modes.quad_mode < 0 ? 0 : 1;
    const DrawGaugeRange& range = draw_gauge_records.range[side];
    if (range.set && range.groove == draw_mesh_modes.quad_groove) {
        for (uint32_t i = 0; i < QUAD_VERTICES; ++i) {
            const float x = q[i].x * q[i].inverse_w;
            // With from 100 to 300 and to 100 to 200, an x of 200 becomes 100 + 100 * 100 / 200 =
            // 150. from_low and from_high must differ.
            const float mapped = range.to_low + (x - range.from_low) * (range.to_high - range.to_low) /
                                                    (range.from_high - range.from_low);
            q[i].x = mapped * q[i].w;
        }
    }
    const DrawGaugeEdge& edge = draw_gauge_records.edge[side];
    if (!edge.set) return;
    const int uv16 = ctx->state.uv16;
    for (uint32_t i = 0; i < QUAD_VERTICES; ++i) {
        // Worked out again for each corner, so that a corner already moved is seen at its new
        // place.
        float x[QUAD_VERTICES], y[QUAD_VERTICES], h[QUAD_VERTICES];
        int beyond[QUAD_VERTICES];
        for (uint32_t j = 0; j < QUAD_VERTICES; ++j) {
            x[j] = q[j].x * q[j].inverse_w;
            y[j] = q[j].y * q[j].inverse_w;
            // The x of the edge's line at the height of this corner: x1 at y1 and x2 at y2. The
            // two heights must differ.
            h[j] = edge.x1 + (edge.y1 - y[j]) * (edge.x2 - edge.x1) / (edge.y1 - edge.y2);
            beyond[j] = draw_mesh_modes.quad_mode < 0 ? x[j] > h[j] : x[j] < h[j];
        }
        if (!beyond[i]) continue;
        int partner = -1;
        for (uint32_t j = 0; j < QUAD_VERTICES; ++j) {
            // The partner is the corner at the same screen height, within 0.01, that lies farthest
            // away in x: the other end of a horizontal side. The negated test also turns away a
            // NaN height.
            if (j == i || !(fabsf(y[j] - y[i]) <= 0.01f)) continue;
            if (partner < 0 || fabsf(x[j] - x[i]) > fabsf(x[partner] - x[i])) partner = int(j);
        }
        // With both ends beyond the edge there is no crossing on this side, so the corner stays as
        // it is.
        if (partner < 0 || beyond[partner]) continue;
        const ShadedVertex& p = q[partner];
        // The share of the side that remains, measured from the partner. With the partner at 100,
        // the corner at 200 and the edge at 150, t is 0.5, so the UV moves halfway to the
        // partner's and the texture is cut rather than squeezed.
        const float t = (h[i] - x[partner]) / (x[i] - x[partner]);
        float pu, pv, u, v;
        if (uv16) {
            unpack_uv16(p.u, &pu, &pv);
            unpack_uv16(q[i].u, &u, &v);
        } else {
            pu = std::bit_cast<float>(p.u);
            pv = std::bit_cast<float>(p.v);
            u = std::bit_cast<float>(q[i].u);
            v = std::bit_cast<float>(q[i].v);
        }
        u = pu + (u - pu) * t;
        v = pv + (v - pv) * t;
        if (uv16) {
            q[i].u = pack_uv16(u, v);
        } else {
            q[i].u = std::bit_cast<uint32_t>(u);
            q[i].v = std::bit_cast<uint32_t>(v);
        }
        q[i].x = h[i] * q[i].w;
    }
}

// Replaces a ring of 12 by 36 vertices on a true circle: 1 when it did (and emitted them).
int circle_rule(const DrawStripContext* ctx, const ShadedVertex* ring) {
    float x[CIRCLE_VERTICES], y[CIRCLE_VERTICES];
    for (uint32_t i = 0; i < CIRCLE_VERTICES; ++i) {
        x[i] = ring[i].x * ring[i].inverse_w;
        y[i] = ring[i].y * ring[i].inverse_w;
    }
    // Mode 1 takes the centre from the mean of this ring and switches to mode 2, in which later
    // rings share that centre. The switch happens even if the ring is then turned down below.
    if (draw_mesh_modes.circle_mode == 1) {
        float sx = 0.0f, sy = 0.0f;
        for (uint32_t i = 0; i < CIRCLE_VERTICES; ++i) {
            sx = sx + x[i];
            sy = sy + y[i];
        }
        draw_circle_centre[0] = sx / float(CIRCLE_VERTICES);
        draw_circle_centre[1] = sy / float(CIRCLE_VERTICES);
        draw_mesh_modes.circle_mode = 2;
    }
    float smallest = 0.0f, largest = 0.0f, total = 0.0f;
    for (uint32_t i = 0; i < CIRCLE_VERTICES; ++i) {
        const float dx = x[i] - draw_circle_centre[0], dy = y[i] - draw_circle_centre[1];
        const float d = sqrtf(dx * dx + dy * dy);
        if (i == 0 || d < smallest) smallest = d;
        if (i == 0 || d > largest) largest = d;
        total = total + d;
    }
    // Only a ring that is nearly round about the centre is replaced. Distances from 10 to 10.9
    // pass, 10 to 11.5 do not, and the caller then emits the 12 vertices unchanged.
    if (smallest <= 0.0f || largest > 1.1f * smallest) return 0;
    const float radius = total / float(CIRCLE_VERTICES);
    for (uint32_t k = 0; k < CIRCLE_OUTPUT; ++k) {
        // The angles alternate about 180 degrees, as 180, 190, 170, 200, 160 and so on to 360, so
        // that a single triangle strip zigzags across and fills the disc.
        const float s = k % 2 == 0 ? -1.0f : 1.0f;
        const float angle = PI + s * float((k + 1) / 2) * TEN_DEGREES;
        float sine, cosine;
        gmath_sin_cos_radians(angle, &sine, &cosine);
        // Every output vertex takes its depth, colours and UV from ring[0]; only the position
        // differs.
        ShadedVertex v = ring[0];
        v.x = (draw_circle_centre[0] + radius * cosine) * ring[0].w;
        v.y = (draw_circle_centre[1] + radius * sine) * ring[0].w;
        draw_emit_vertex(ctx, &v, k == CIRCLE_OUTPUT - 1);
    }
    return 1;
}

// ---------------------------------------------------------------- the clipped strip

enum StripStep { STEP_RING, STEP_FAST, STEP_SKIP };

void ring_shade(const DrawStripContext* ctx, uint32_t k) {
    shade(ctx, g_entries[k], &g_ring[k % 4]);
}

// The flat colour of vertex k given to the two before it, so that near-plane vertices carry it.
void copy_flat_colours(const DrawStripContext* ctx, uint32_t k) {
    // A cut triangle may end on a vertex made from a or b, so under flat shading all three must
    // carry the colours of the triangle's last vertex.
    if (!ctx->flat) return;
    const ShadedVertex& c = g_ring[k % 4];
    memcpy(g_ring[(k + 3) % 4].colours, c.colours, sizeof c.colours);
    memcpy(g_ring[(k + 2) % 4].colours, c.colours, sizeof c.colours);
}

// Emits the clipped triangle (k - 2, k - 1, k) by its mask and gives the next step.
StripStep ring_table(const DrawStripContext* ctx, uint32_t k, uint32_t mask, int last) {
    // Mask bit 4 stands for a, 2 for b and 1 for c, set when that vertex is behind. Except for
    // mask 6, the last two vertices already emitted must be a and b, or the near-plane points
    // standing in for them. Each case leaves the same condition for the next triangle, or ends the
    // strip.
    const ShadedVertex& a = g_ring[(k + 2) % 4];
    const ShadedVertex& b = g_ring[(k + 3) % 4];
    const ShadedVertex& c = g_ring[k % 4];
    switch (mask) {
    case 1:
        // The two visible corners leave a quad. After a and b this makes the triangles a, b, near
        // ac and near ac, b, near bc, with a flat one between them. Three vertices in place of one
        // keep the winding parity of what follows.
        draw_emit_near_vertex(ctx, &a, &c, 0);
        draw_emit_vertex(ctx, &b, 0);
        draw_emit_near_vertex(ctx, &b, &c, last);
        return STEP_RING;
    case 2:
        draw_emit_vertex(ctx, &c, 0);
        draw_emit_near_vertex(ctx, &b, &c, 0);
        draw_emit_vertex(ctx, &c, last);
        return STEP_RING;
    case 3:
        // Only the corner at a is visible, and the next triangle starts with two vertices behind.
        // The strip is therefore ended here whatever last says, because skipping emits nothing
        // that could end it.
        draw_emit_near_vertex(ctx, &a, &c, 1);
        return STEP_SKIP;
    case 4:
        draw_emit_near_vertex(ctx, &a, &c, 0);
        draw_emit_vertex(ctx, &b, 0);
        draw_emit_vertex(ctx, &c, last);
        return STEP_FAST;
    case 5:
        draw_emit_near_vertex(ctx, &b, &c, last);
        return STEP_RING;
    case 6:
        // A fresh strip starts here, and its first triangle has even winding. For an odd k one
        // extra vertex makes a flat triangle first, which moves the visible one to an odd place
        // and keeps its facing.
        if (k % 2 == 1) draw_emit_near_vertex(ctx, &b, &c, 0);
        draw_emit_near_vertex(ctx, &a, &c, 0);
        draw_emit_near_vertex(ctx, &b, &c, 0);
        draw_emit_vertex(ctx, &c, last);
        return STEP_RING;
    case 0: // not reached from the steps that lead here; kept whole
        draw_emit_vertex(ctx, &c, last);
        return STEP_FAST;
    default: // 7: wholly behind
        return STEP_SKIP;
    }
}

// Steps 1 to 4 over the strip of count vertices in g_entries.
void clip_strip(const DrawStripContext* ctx, uint32_t count) {
    const uint32_t last_vertex = count - 1;
    ring_shade(ctx, 0);
    ring_shade(ctx, 1);
    const int b0 = behind(ctx, g_ring[0]), b1 = behind(ctx, g_ring[1]);
    // The mask holds the behind bits of the latest three vertices, the newest lowest. Only two are
    // known so far; each step shifts one in and keeps three.
    uint32_t mask = uint32_t(b0 << 1 | b1);
    StripStep step;
    // The opening pair is emitted as the first two vertices of a strip, with a near-plane point in
    // place of the one that is behind. If both are behind nothing is emitted until a vertex comes
    // in front.
    if (!b0 && !b1) {
        draw_emit_vertex(ctx, &g_ring[0], 0);
        draw_emit_vertex(ctx, &g_ring[1], 0);
        step = STEP_FAST;
    } else if (!b0) {
        draw_emit_vertex(ctx, &g_ring[0], 0);
        draw_emit_near_vertex(ctx, &g_ring[0], &g_ring[1], 0);
        step = STEP_RING;
    } else if (!b1) {
        draw_emit_near_vertex(ctx, &g_ring[0], &g_ring[1], 0);
        draw_emit_vertex(ctx, &g_ring[1], 0);
        step = STEP_RING;
    } else {
        step = STEP_SKIP;
    }
    for (uint32_t k = 2; k < count; ++k) {
        const int last = k == last_vertex;
        if (step == STEP_RING) {
            ring_shade(ctx, k);
            mask = (mask << 1 | uint32_t(behind(ctx, g_ring[k % 4]))) & 7;
            copy_flat_colours(ctx, k);
            step = ring_table(ctx, k, mask, last);
            continue;
        }
        if (step == STEP_FAST) {
            ring_shade(ctx, k);
            const int b = behind(ctx, g_ring[k % 4]);
            mask = (mask << 1 | uint32_t(b)) & 7;
            if (!b) {
                // With all three in front, the strip goes on with one vertex a triangle, as it
                // would without clipping.
                draw_emit_vertex(ctx, &g_ring[k % 4], last);
                continue;
            }
        } else {
            // Skipping: the vertices are only tested until one lies in front.
            const int b = draw_vertex_behind(view_depth(ctx, g_entries[k]), ctx->near_value);
            // Updated before the skip, so that the mask is 6 when the first vertex in front
            // arrives.
            mask = (mask << 1 | uint32_t(b)) & 7;
            if (b) continue;
            ring_shade(ctx, k);
        }
        // While skipping, vertices are tested for depth but not shaded, so the ring may not hold
        // the two before k. Both are shaded here before ring_table reads them; k starts at 2, so
        // the indices cannot go below 0.
        ring_shade(ctx, k - 1);
        ring_shade(ctx, k - 2);
        copy_flat_colours(ctx, k);
        step = ring_table(ctx, k, mask, last);
    }
}

// Reads count entries from p into g_entries; the place after them, or null.
const uint8_t* gather_entries(DrawStripContext* ctx, const uint8_t* p, uint32_t count) {
    // The table holds DRAW_CLIP_ENTRIES places and count is not tested here: each caller limits it
    // first.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size;
        g_entries[i] = resolve_entry(ctx, p, &size);
        if (!g_entries[i]) return nullptr;
        p += size;
    }
    return p;
}

// Shades and emits count vertex entries from p, the end flag on every group-th; the place after
// them, or null when an entry lies outside the model.
const uint8_t* emit_entries(DrawStripContext* ctx, const uint8_t* p, uint64_t count, uint64_t group) {
    // A count of 0 never reaches the modulo, so a group of 0 does no harm. Vertices before an
    // unreadable entry have already been emitted when null is returned.
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t size;
        const uint8_t* vertex = resolve_entry(ctx, p, &size);
        if (!vertex) return nullptr;
        p += size;
        ShadedVertex v;
        shade(ctx, vertex, &v);
        draw_emit_vertex(ctx, &v, i % group == group - 1);
    }
    return p;
}

// The place after a continuation word that follows at p, or null when none does.
const uint8_t* continuation(DrawStripContext* ctx, const uint8_t* p, int* ok) {
    const uint32_t word = read_word(ctx, p, ok);
    if (!*ok) return nullptr;
    // The word must be positive as a signed number and have the continuation bit: 0x88 continues,
    // 0x80000080 does not. A null with ok still 1 means the strip ended normally, and the caller's
    // p then stays on this word for whoever reads on.
    return int32_t(word) > 0 && (word & STRIP_WORD_CONTINUATION) ? p + 4 : nullptr;
}

} // namespace

// ---------------------------------------------------------------- output

void draw_emit_vertex(const DrawStripContext* ctx, const ShadedVertex* v, int end) {
    const RenderState& state = ctx->state;
    CaptureVertex out;
    out.inverse_depth = v->inverse_w;
    // The perspective divide. x and y stay undivided until here so that near-plane points can be
    // interpolated linearly.
    out.x = v->x * v->inverse_w;
    out.y = v->y * v->inverse_w;
    const int with_offset = state.textured && state.offset;
    // In intensity mode the shader gives one factor each for base and offset, which scales the
    // last three components of the list's face colour; the first is passed unscaled.
    if (state.intensity) {
        const float* face = draw_face_colour(uint32_t(state.list_type));
        const float i = v->colours[0];
        out.base_colour = draw_pack_colour(face[0], i * face[1], i * face[2], i * face[3]);
        out.offset_colour = 0;
        if (with_offset) {
            const float* off = draw_face_offset_colour(uint32_t(state.list_type));
            const float i2 = v->colours[1];
            out.offset_colour = draw_pack_colour(off[0], i2 * off[1], i2 * off[2], i2 * off[3]);
        }
    } else {
        const float* c = v->colours;
        out.base_colour = draw_pack_colour(c[0], c[1], c[2], c[3]);
        out.offset_colour = with_offset ? draw_pack_colour(c[4], c[5], c[6], c[7]) : 0;
    }
    const uint32_t uv[2] = {v->u, v->v};
    draw_vertex_uv(&state, uv, &out.u, &out.v);

    if (!draw_mesh_modes.collect_mode) {
        batch(&state, &out, end);
        return;
    }
    DrawCollected& c = draw_collected;
    // Points are noted even after the lists have filled up, until their own limit is reached.
    if (state.list_type == LIST_OPAQUE && c.point_count < DRAW_COLLECT_POINTS) {
        c.points[c.point_count][0] = out.x;
        c.points[c.point_count][1] = out.y;
        ++c.point_count;
    }
    if (c.full) {
        batch(&state, &out, end);
        return;
    }
    // A new strip begins when nothing is held or the last held vertex ended its strip; only then
    // is a header needed.
    const int new_header = c.vertex_count == 0 || c.vertices[c.vertex_count - 1].end;
    if (c.vertex_count >= DRAW_COLLECT_VERTICES || (new_header && c.header_count >= DRAW_COLLECT_HEADERS)) {
        // What is held must reach the batcher before this vertex, or the order would change. In
        // mid-strip the held part has no end flag yet, so this vertex carries the same strip on.
        // From then on full sends vertices straight through.
        flush_collected_lists();
        c.full = 1;
        batch(&state, &out, end);
        return;
    }
    if (new_header) c.headers[c.header_count++] = state;
    c.vertices[c.vertex_count++] = CollectedVertex{out, end, int32_t(c.header_count) - 1, 0};
}

// a and b must lie on opposite sides of the near plane, which also keeps the divisor from being
// zero. With near 1, a at depth 3 and b at 0.5, t is -2 / -2.5 = 0.8, so an x going from 0 to 10
// gives 8. The point's w is still a's, as draw_emit_vertex uses only inverse_w.
void draw_emit_near_vertex(const DrawStripContext* ctx, const ShadedVertex* a, const ShadedVertex* b,
                           int end) {
    const float t = (ctx->near_value - a->c) / (b->c - a->c);
    ShadedVertex n = *a;
    for (int i = 0; i < 8; ++i)
        n.colours[i] = a->colours[i] + (b->colours[i] - a->colours[i]) * t;
    // The stored UV words are interpolated as floats (a packed 16-bit pair too).
    n.u = std::bit_cast<uint32_t>(std::bit_cast<float>(a->u) +
                                  (std::bit_cast<float>(b->u) - std::bit_cast<float>(a->u)) * t);
    n.v = std::bit_cast<uint32_t>(std::bit_cast<float>(a->v) +
                                  (std::bit_cast<float>(b->v) - std::bit_cast<float>(a->v)) * t);
    n.x = a->x + (b->x - a->x) * t;
    n.y = a->y + (b->y - a->y) * t;
    n.c = ctx->near_value;
    n.inverse_w = ctx->inverse_near;
    draw_emit_vertex(ctx, &n, end);
}

// ---------------------------------------------------------------- strips

const uint8_t* draw_strip_unclipped(DrawStripContext* ctx, uint32_t strip_word, const uint8_t* data) {
    const uint8_t* p = data;
    for (;;) {
        int ok = 1;
        const uint32_t count = read_word(ctx, p, &ok);
        if (!ok) return nullptr;
        p += 4;
        // Here count is a number of triangles, and no continuation follows. The product is taken
        // in 64 bits because three times a large count would wrap in 32.
        if (strip_word & STRIP_WORD_TRIANGLES) return emit_entries(ctx, p, uint64_t(count) * 3, 3);
        const int quad = draw_mesh_modes.quad_mode != 0 && count == QUAD_VERTICES;
        const int circle = draw_mesh_modes.circle_mode != 0 && count == CIRCLE_VERTICES;
        // Both rules need the whole outline, so all corners are shaded before any is emitted. They
        // apply to strips of exactly 4 or 12 vertices, so at most one can hold.
        if (quad || circle) {
            p = gather_entries(ctx, p, count);
            if (!p) return nullptr;
            ShadedVertex whole[CIRCLE_VERTICES];
            for (uint32_t i = 0; i < count; ++i)
                shade(ctx, g_entries[i], &whole[i]);
            if (quad) quad_rule(ctx, whole);
            if (!circle || !circle_rule(ctx, whole))
                for (uint32_t i = 0; i < count; ++i)
                    draw_emit_vertex(ctx, &whole[i], i == count - 1);
        } else {
            p = emit_entries(ctx, p, count, count);
            if (!p) return nullptr;
        }
        const uint8_t* next = continuation(ctx, p, &ok);
        if (!ok) return nullptr;
        if (!next) return p;
        p = next;
    }
}

const uint8_t* draw_strip_clipped(DrawStripContext* ctx, const uint8_t* data) {
    const uint8_t* p = data;
    for (;;) {
        int ok = 1;
        const uint32_t count = read_word(ctx, p, &ok);
        if (!ok) return nullptr;
        // Fewer than 3 vertices make no triangle, and clip_strip relies on at least two. This null
        // leaves out_of_bounds untouched, unlike one from an unreadable entry.
        if (count < 3 || count > DRAW_CLIP_ENTRIES) return nullptr;
        p = gather_entries(ctx, p + 4, count);
        if (!p) return nullptr;
        clip_strip(ctx, count);
        const uint8_t* next = continuation(ctx, p, &ok);
        if (!ok) return nullptr;
        if (!next) return p;
        p = next;
    }
}

const uint8_t* draw_triangles_clipped(DrawStripContext* ctx, const uint8_t* data) {
    int ok = 1;
    const uint32_t count = read_word(ctx, data, &ok);
    // Dividing the limit instead of multiplying count keeps the test right for counts whose triple
    // would overflow.
    if (!ok || count > DRAW_CLIP_ENTRIES / 3) return nullptr;
    const uint8_t* p = gather_entries(ctx, data + 4, count * 3);
    if (!p) return nullptr;
    for (uint32_t t = 0; t < count; ++t) {
        ShadedVertex a, b, c;
        shade(ctx, g_entries[3 * t], &a);
        shade(ctx, g_entries[3 * t + 1], &b);
        shade(ctx, g_entries[3 * t + 2], &c);
        // The same bit order as in ring_table, but each triangle stands alone and ends its own
        // strip: one corner behind leaves a quad of 4 vertices, two leave a triangle of 3.
        const uint32_t mask = uint32_t(behind(ctx, a) << 2 | behind(ctx, b) << 1 | behind(ctx, c));
        if (mask == 7) continue;
        if (mask == 0) {
            draw_emit_vertex(ctx, &a, 0);
            draw_emit_vertex(ctx, &b, 0);
            draw_emit_vertex(ctx, &c, 1);
            continue;
        }
        // Done only for cut triangles, whose last emitted vertex may be a near-plane point and not
        // c.
        if (ctx->flat) {
            memcpy(a.colours, c.colours, sizeof c.colours);
            memcpy(b.colours, c.colours, sizeof c.colours);
        }
        switch (mask) {
        case 1:
            draw_emit_vertex(ctx, &a, 0);
            draw_emit_vertex(ctx, &b, 0);
            draw_emit_near_vertex(ctx, &a, &c, 0);
            draw_emit_near_vertex(ctx, &b, &c, 1);
            break;
        case 2:
            draw_emit_vertex(ctx, &a, 0);
            draw_emit_near_vertex(ctx, &a, &b, 0);
            draw_emit_vertex(ctx, &c, 0);
            draw_emit_near_vertex(ctx, &b, &c, 1);
            break;
        case 3:
            draw_emit_vertex(ctx, &a, 0);
            draw_emit_near_vertex(ctx, &a, &b, 0);
            draw_emit_near_vertex(ctx, &a, &c, 1);
            break;
        case 4:
            draw_emit_near_vertex(ctx, &a, &b, 0);
            draw_emit_vertex(ctx, &b, 0);
            draw_emit_near_vertex(ctx, &a, &c, 0);
            draw_emit_vertex(ctx, &c, 1);
            break;
        case 5:
            draw_emit_near_vertex(ctx, &a, &b, 0);
            draw_emit_vertex(ctx, &b, 0);
            draw_emit_near_vertex(ctx, &b, &c, 1);
            break;
        default: // 6
            draw_emit_near_vertex(ctx, &a, &c, 0);
            draw_emit_near_vertex(ctx, &b, &c, 0);
            draw_emit_vertex(ctx, &c, 1);
            break;
        }
    }
    return p;
}

// ---------------------------------------------------------------- collect mode

void draw_flush_collected(void) {
    // Clearing full lets collecting start again after an overflow.
    flush_collected_lists();
    draw_collected.full = 0;
}

// Saves counts only, not contents: collecting appends, so the entries below the counts stay as
// they were.
void draw_collect_mark(void) {
    g_collect_mark = {draw_collected.vertex_count, draw_collected.header_count, draw_collected.point_count,
                      draw_collected.full};
}

void draw_collect_rewind(void) {
    draw_collected.vertex_count = g_collect_mark.vertices;
    draw_collected.header_count = g_collect_mark.headers;
    draw_collected.point_count = g_collect_mark.points;
    draw_collected.full = g_collect_mark.full;
}

// ---------------------------------------------------------------- the splash quad

void draw_splash_quad(uint32_t texture_word, float x0, float y0, float x1, float y1, float depth_offset) {
    if (draw_splash_record.records == 0 || texture_word == 0) return;
    // Cleared at once, so a record gives at most one quad, even when there is no view matrix and
    // nothing is drawn.
    draw_splash_record.records = 0;
    const float* view = draw_matrix_stack_top(MATRIX_STACK_VIEW);
    if (!view) return;
    // From here to the pop at the end nothing returns early, so the matrix stack stays balanced.
    draw_matrix_push(nullptr);
    draw_matrix_load(reinterpret_cast<const float*>(gmem_model_pass_matrix(0)));
    draw_matrix_multiply(view);
    draw_matrix_multiply_below_top();
    const float* m = draw_matrix_current();

    // Of the two planes, the one nearer the viewer (the larger 1/w at the model's axis).
    const float za = draw_splash_record.largest_z + depth_offset,
                zb = draw_splash_record.largest_z - depth_offset;
    // Column 0 of the matrix gives w, taken here at x = y = 0. With wa 2 and wb 4, 0.5 is the
    // larger inverse and za is chosen.
    const float wa = za * m[8] + m[12], wb = zb * m[8] + m[12];
    const float z = 1.0f / wa >= 1.0f / wb ? za : zb;

    RenderState state = draw_splash_record.state;
    // The recorded state is kept except for what a textured translucent overlay needs. The
    // textured flag exists both in the strip part and beside it, and the two must agree.
    state.list_type = LIST_TRANSLUCENT;
    state.strip.textured = 1;
    state.textured = 1;
    state.strip.cull_mode = 0;
    state.strip.z_write_disable = 1;
    state.strip.source_blend = 4;
    state.strip.destination_blend = 5;
    state.strip.shading_instruction = 3;
    state.strip.texture_word = texture_word;

    // Screen x, screen y, u and v, in strip order: left pair first, then right pair.
    const float corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0], sy = corners[i][1];
        // The model-space (px, py) on the plane z whose screen x and y (column 1 and 2 over
        // column 0) are sx and sy: two linear equations in px and py.
        const float a11 = m[1] - sx * m[0], a12 = m[5] - sx * m[4];
        const float a21 = m[2] - sy * m[0], a22 = m[6] - sy * m[4];
        const float b1 = sx * (z * m[8] + m[12]) - (z * m[9] + m[13]);
        const float b2 = sy * (z * m[8] + m[12]) - (z * m[10] + m[14]);
        // Cramer's rule for the two equations. det must not be zero, which means the plane must
        // not be seen edge on.
        const float det = a11 * a22 - a12 * a21;
        const float point[3] = {(b1 * a22 - a12 * b2) / det, (a11 * b2 - a21 * b1) / det, z};
        float t[4];
        // Transforming the point again gives each corner its own depth, while its screen place
        // comes back to sx and sy.
        draw_matrix_transform_point4(point, t);
        CaptureVertex v;
        v.inverse_depth = 1.0f / t[0];
        v.x = t[1] * v.inverse_depth;
        v.y = t[2] * v.inverse_depth;
        v.u = corners[i][2];
        v.v = corners[i][3];
        v.base_colour = 0xFFFFFFFFu;
        v.offset_colour = 0;
        draw_batch_vertex(&state, &v, i == 3);
    }
    draw_matrix_pop(1);
}

// The entry table and the ring need no reset, since each strip fills the places it reads.
void draw_clipper_reset_for_tests(void) {
    draw_mesh_modes = DrawMeshModes{};
    draw_gauge_records = DrawGaugeRecords{};
    draw_collected.vertex_count = 0;
    draw_collected.header_count = 0;
    draw_collected.point_count = 0;
    draw_collected.full = 0;
    draw_splash_record = DrawSplashRecord{};
    draw_circle_centre[0] = draw_circle_centre[1] = 0.0f;
    g_collect_mark = CollectMark{};
}
