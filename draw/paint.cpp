/*
 * Turns one frame's captured strips and vertices into a single set of vertices, indices and
 * batches, and passes it to the renderer. paint_frame works in a fixed order: it sizes the working
 * arrays from upper bounds, resolves textures while copying vertices, lists the strips by pass,
 * cuts and culls triangles, sorts the translucent ones and merges neighbours into batches. The
 * vertex flags and batch keys need the resolved slot, and the constants need the depth scale found
 * from the copied vertices. The working arrays are shared file-level state without locking,
 * overwritten by the next paint.
 */
#include "draw/paint_frame.h"
#include "draw/draw_hooks.h"
#include "draw/front_end.h"
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include "base/cfg.h"
#include "base/log.h"
#include <algorithm>
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Paint's working record of one triangle.
struct DrawTriangle {
    // From sort_key. Despite that name it is never ordered by, only compared for equality when
    // batches are formed, and its bit 63 gives the late flag.
    uint64_t key;
    uint32_t index[3];
    float depth;       // the smallest 1/z of the three (the farthest point)
    // Breaks ties between equal depths in the std::sort fallback, which is not stable by itself.
    uint32_t sequence; // running number in the frame
    int32_t slot;
    // Points into the frame list and is read again by make_batch, so the list must stay unchanged
    // until the batches are built.
    const FrameStrip* strip;
    int32_t list_type;
};

// Working arrays, grown by half plus 4096 entries and never shrunk.
template <typename T> struct Grown {
    T* items = nullptr;
    size_t capacity = 0;
    // Room for n entries; 0 when it cannot be had (the old array is gone then).
    int reserve(size_t n) {
        // Growing throws away the old contents and moves the array, so reserve must come before
        // filling and before taking a pointer to items. A first reserve(1000) allocates 1000 + 500
        // + 4096 = 5596 entries.
        if (n <= capacity) return 1;
        free(items);
        // Zeroed before the allocation, so that after a failure the next call tries again instead
        // of trusting a null array.
        capacity = 0;
        size_t want = n + n / 2 + 4096;
        items = static_cast<T*>(malloc(sizeof(T) * want));
        if (!items) return 0;
        capacity = want;
        return 1;
    }
};

Grown<DrawTriangle> g_triangles;
// Source and destination of the byte passes in depth_order, which swap roles after each pass that
// moves keys.
Grown<uint64_t> g_sort_keys[2];
Grown<DrawVertex> g_vertices;
Grown<uint32_t> g_indices;
Grown<DrawBatch> g_batches;
// Indexed by a strip's place in the frame list; -1 where no slot was resolved.
Grown<int32_t> g_strip_slots;
Grown<uint32_t> g_pass_strips; // the strips of each pass, pass by pass
FrameConstants g_constants;
// Emptied only when a late strip turns up, so a frame without one leaves the previous positions
// readable through paint_panel_list.
PanelTriangles g_panels[PANEL_LISTS];
uint64_t g_picture_number;
uint32_t g_no_memory_lines;

enum : uint32_t {
    CRT_OFF = 0,
    CRT_SCANLINES_LIGHT = 1,
    CRT_SCANLINES_DARK = 2,
    CRT_SLOT_MASK = 3,
    NO_MEMORY_LINES = 20,
};

const uint32_t PASS_LISTS[3] = {LIST_OPAQUE, LIST_PUNCH_THROUGH, LIST_TRANSLUCENT};

// Clamp wins when both bits are set.
uint32_t address_mode(uint8_t clamp, uint8_t flip) {
    return clamp ? 2 : flip ? 1 : 0;
}

// Carries to the shader the strip state that is missing from the batch key, such as the shading
// instruction and the fog mode. Strips differing only in these can therefore share a batch.
uint32_t vertex_flags(const FrameStrip& strip, const ConvertedSlot* slot) {
    const StripState& s = strip.state;
    uint32_t flags = 0;
    if (s.textured) flags |= DRAW_VERTEX_TEXTURED;
    if (s.use_alpha) flags |= DRAW_VERTEX_USE_ALPHA;
    if (s.ignore_texture_alpha) flags |= DRAW_VERTEX_IGNORE_TEXTURE_ALPHA;
    if (s.offset) flags |= DRAW_VERTEX_OFFSET;
    flags |= uint32_t(s.shading_instruction & 3) << DRAW_VERTEX_INSTRUCTION_SHIFT;
    if (strip.list_type == LIST_PUNCH_THROUGH) flags |= DRAW_VERTEX_PUNCH_THROUGH;
    if (s.gouraud && !strip.sprite_quad) flags |= DRAW_VERTEX_GOURAUD;
    flags |= uint32_t(s.fog_mode & 3) << DRAW_VERTEX_FOG_SHIFT;
    // A transparent replacement picture is filtered in the shader with the console's
    // addressing wherever its alpha shows: decal shading, or a blended list (a translucent
    // strip that blends one over zero does not blend).
    const int blends =
        strip.list_type == LIST_PUNCH_THROUGH ||
        (strip.list_type == LIST_TRANSLUCENT && !(s.source_blend == 1 && s.destination_blend == 0));
    // The slot is null for an untextured strip or a failed resolve, and the addressing bits then
    // stay 0.
    if (slot && slot->transparency && !s.ignore_texture_alpha && (s.shading_instruction == 2 || blends)) {
        flags |= DRAW_VERTEX_TRANSPARENT_PICTURE;
        flags |= address_mode(s.clamp_u, s.flip_u) << DRAW_VERTEX_U_ADDRESS_SHIFT;
        flags |= address_mode(s.clamp_v, s.flip_v) << DRAW_VERTEX_V_ADDRESS_SHIFT;
    }
    return flags;
}

// Packs what make_batch reads, plus the cull mode, into one word: list kind in bits 0-1, depth and
// cull state in 2-7, filter, addressing and blend in 28-39, slot + 1 in 40-62, late in 63. Slot -1
// becomes 0, and slot 5 becomes 6. State newly used by make_batch must be added here as well, or
// triangles that differ in it would be merged under the first one's state.
uint64_t sort_key(const FrameStrip& strip, int32_t slot, int late) {
    const StripState& s = strip.state;
    uint64_t kind = strip.list_type == LIST_TRANSLUCENT ? 1 : strip.list_type == LIST_PUNCH_THROUGH ? 2 : 0;
    return kind | uint64_t(s.z_write_disable & 1) << 2 | uint64_t(s.cull_mode & 3) << 3 |
           uint64_t(s.depth_compare & 7) << 5 | uint64_t(s.filter & 3) << 28 | uint64_t(s.clamp_v & 1) << 30 |
           uint64_t(s.clamp_u & 1) << 31 | uint64_t(s.flip_v & 1) << 32 | uint64_t(s.flip_u & 1) << 33 |
           uint64_t(s.destination_blend & 7) << 34 | uint64_t(s.source_blend & 7) << 37 |
           (uint64_t(uint32_t(slot + 1)) & 0x7FFFFF) << 40 | uint64_t(late ? 1 : 0) << 63;
}

// index_count stays 0 here; paint_frame fills it in once it knows where the next batch starts.
DrawBatch make_batch(const DrawTriangle& t, uint32_t first_index, int late) {
    const StripState& s = t.strip->state;
    const ConvertedSlot* slot = t.slot >= 0 ? tex_slot(t.slot) : nullptr;
    DrawBatch b = {};
    b.first_index = first_index;
    b.slot = t.slot;
    b.filter = slot && slot->levels ? 2 : s.filter ? 1 : 0;
    b.u_address = int32_t(address_mode(s.clamp_u, s.flip_u));
    b.v_address = int32_t(address_mode(s.clamp_v, s.flip_v));
    const int translucent = t.list_type == int32_t(LIST_TRANSLUCENT);
    const int punch = t.list_type == int32_t(LIST_PUNCH_THROUGH);
    // Source blend 4 with destination blend 5 gives 4 * 8 + 5 = 37.
    b.blend = translucent ? int32_t(s.source_blend) * 8 + int32_t(s.destination_blend) : -1;
    // Only opaque strips keep their own depth compare and write setting. Translucent batches never
    // write depth and punch-through ones do, whatever the strip says.
    b.depth_compare = translucent || punch ? 6 : int32_t(s.depth_compare);
    b.depth_write = translucent ? 0 : punch ? 1 : s.z_write_disable == 0;
    b.late = late;
    return b;
}

void fill_constants(float depth_scale) {
    FrameConstants& c = g_constants;
    memset(&c, 0, sizeof c);
    // Maps a 640 by 480 screen with y downwards: x 0..640 goes to -1..1, and y 0..480 goes to
    // 1..-1.
    c.screen_map[0] = 0.003125f;
    c.screen_map[1] = -0.0041666669f;
    c.screen_map[2] = -1.0f;
    c.screen_map[3] = 1.0f;
    c.depth_scale = depth_scale;
    // Copied as bits to get this exact float, about 0.998039.
    const uint32_t threshold = 0x3F7F7F7F;
    memcpy(&c.alpha_threshold, &threshold, 4);
    const uint32_t fog = draw_fog_colour();
    c.fog_colour[0] = float((fog >> 16) & 0xFF) / 255.0f;
    c.fog_colour[1] = float((fog >> 8) & 0xFF) / 255.0f;
    c.fog_colour[2] = float(fog & 0xFF) / 255.0f;
    const uint32_t density = draw_fog_density();
    // The high byte is the mantissa and the low byte a signed power of two, with 0x80 in the high
    // byte standing for one: 0x8000 gives 128 / 128 = 1.0, and 0x80FF gives 0.5.
    c.fog_density = ldexpf(float((density >> 8) & 0xFF), int(int8_t(density & 0xFF))) / 128.0f;
    const uint32_t vertex_fog = 0x3EFEFEFF;
    for (float& channel : c.vertex_fog)
        memcpy(&channel, &vertex_fog, 4);
    const uint32_t* table = draw_fog_table();
    for (uint32_t i = 0; i < DRAW_FOG_TABLE_WORDS; ++i) {
        c.fog_table[i][0] = float((table[i] >> 8) & 0xFF) / 255.0f;
        c.fog_table[i][1] = float(table[i] & 0xFF) / 255.0f;
    }
}

// A depth's 32 bits ordered as the depths are (-0 taken as 0), above them the triangle's place.
uint64_t depth_key(float depth, uint32_t place) {
    // Not a no-op: -0 compares equal to 0, so this replaces its bits. Otherwise -0 would get a
    // smaller key than 0 and the two would not count as equal depths.
    if (depth == 0.0f) depth = 0.0f;
    uint32_t bits;
    memcpy(&bits, &depth, 4);
    // Makes an unsigned compare follow the float order. Positive values get the top bit set and
    // negative ones are inverted, since their bits grow as the value falls: -1.0 becomes
    // 0x407FFFFF, 0.5 becomes 0xBF000000 and 1.0 becomes 0xBF800000.
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return uint64_t(bits) << 32 | place;
}

// The order of n triangles sorted by depth, farthest first, equal depths in their order: a
// stable sort of their depth keys by the keys' four bytes, low byte first; the low half of each
// key returned is a triangle's place. Null on no memory for the sort's arrays.
const uint64_t* depth_order(const DrawTriangle* triangles, uint32_t n) {
    if (!g_sort_keys[0].reserve(n) || !g_sort_keys[1].reserve(n)) return nullptr;
    uint64_t* keys = g_sort_keys[0].items;
    uint64_t* other = g_sort_keys[1].items;
    for (uint32_t i = 0; i < n; ++i)
        keys[i] = depth_key(triangles[i].depth, i);
    // Starts at bit 32 because the low half, the place, is already ascending and each pass is
    // stable. The n > 1 test also keeps keys[0] from being read for an empty list.
    for (uint32_t shift = 32; shift < 64 && n > 1; shift += 8) {
        uint32_t counts[256] = {};
        for (uint32_t i = 0; i < n; ++i)
            ++counts[(keys[i] >> shift) & 0xFF];
        if (counts[(keys[0] >> shift) & 0xFF] == n) continue; // every key has this byte
        uint32_t at = 0;
        // Turns the counts into start positions: counts of 3, 2, 4 become 0, 3, 5.
        for (uint32_t& c : counts) {
            const uint32_t here = c;
            c = at;
            at += here;
        }
        for (uint32_t i = 0; i < n; ++i)
            other[counts[(keys[i] >> shift) & 0xFF]++] = keys[i];
        uint64_t* was = keys;
        keys = other;
        other = was;
    }
    // Skipped passes do not swap, so the result may be in either array. It stays valid until the
    // next call.
    return keys;
}

// A zeroed frame with no batches, so only the clear colour matters.
int draw_only_clear(void) {
    DrawFrame frame = {};
    frame.clear_colour = draw_plane_clear_colour();
    const RendererOps* ops = paint_renderer();
    return ops ? ops->draw_frame(&frame) : 0;
}

} // namespace

uint64_t paint_picture_number(void) {
    return g_picture_number;
}

const PanelTriangles* paint_panel_list(uint32_t n) {
    return n < PANEL_LISTS ? &g_panels[n] : nullptr;
}

int paint_cull_triangle(uint32_t cull_mode, const CaptureVertex* v, uint32_t k) {
    // The other modes, 1 included, drop triangles under the tolerance; only 2 and 3 look at the
    // sign.
    if (cull_mode == 0) return 0;
    // Swaps the first two corners of odd triangles, undoing the strip's alternating winding so
    // that one sign test serves the whole strip.
    const uint32_t odd = k & 1;
    const CaptureVertex& p = v[k + odd];
    const CaptureVertex& q = v[k + 1 - odd];
    const CaptureVertex& r = v[k + 2];
    // Twice the signed area, positive when p, q, r run clockwise on a screen with y downwards:
    // (0,0), (10,0), (0,10) gives 100, which mode 3 culls and mode 2 keeps.
    const float area = (q.y - r.y) * (p.x - r.x) - (p.y - r.y) * (q.x - r.x);
    if (fabsf(area) < draw_cull_tolerance()) return 1;
    if (cull_mode == 2) return area < 0.0f;
    if (cull_mode == 3) return area > 0.0f;
    return 0;
}

int paint_frame(void) {
    // Advanced before textures are resolved, and also for a frame that ends as a bare clear.
    ++g_picture_number;
    draw_hooks.tex_trim_kept_chains();

    const CaptureVertex* vertices;
    const FrameStrip* strips;
    uint32_t vertex_count, strip_count;
    paint_frame_lists(&vertices, &vertex_count, &strips, &strip_count);

    const uint32_t crt = uint32_t(port_settings.crt_filter);
    int crt_scene = 0;
    size_t triangle_total = 0;
    for (uint32_t i = 0; i < strip_count; ++i) {
        // The test keeps the unsigned subtraction from wrapping for strips of 0 or 1 vertices. The
        // total is an upper bound, since culled triangles and modifier strips are counted too.
        if (strips[i].vertex_count >= 3) triangle_total += strips[i].vertex_count - 2;
        // One marked strip makes the whole frame a CRT scene, provided a filter is set.
        if (strips[i].scene_mark) crt_scene = crt != CRT_OFF;
    }
    if (strip_count == 0 || triangle_total == 0) return draw_only_clear();

    // Sized for the worst case, in which nothing is culled and each triangle starts its own batch;
    // the loops below write without bounds checks because of it.
    if (!g_triangles.reserve(triangle_total) || !g_vertices.reserve(vertex_count) ||
        !g_indices.reserve(3 * triangle_total) || !g_batches.reserve(triangle_total) ||
        !g_strip_slots.reserve(strip_count) || !g_pass_strips.reserve(strip_count)) {
        if (g_no_memory_lines++ < NO_MEMORY_LINES)
            log_line("paint: no memory for a frame of %zu triangles; only the background drawn",
                     triangle_total);
        return draw_only_clear();
    }

    // Textures and vertices.
    int32_t* slots = g_strip_slots.items;
    // Keeps the frame list's numbering, so strip vertex numbers serve directly as indices. Entries
    // of strips skipped below stay unfilled, and no index refers to them.
    DrawVertex* out = g_vertices.items;
    float nearest = 0.0f;
    for (uint32_t i = 0; i < strip_count; ++i) {
        const FrameStrip& strip = strips[i];
        slots[i] = -1;
        if (strip.list_type == LIST_OPAQUE_MODIFIER || strip.list_type == LIST_TRANSLUCENT_MODIFIER ||
            strip.vertex_count < 3)
            continue;
        const ConvertedSlot* slot = nullptr;
        if (strip.state.textured) {
            slots[i] = tex_resolve(strip.state.texture_word, strip.state.size_bits);
            slot = slots[i] >= 0 ? tex_slot(slots[i]) : nullptr;
            // The replacement field holds its index plus one; 0 or less means none.
            if (slot && slot->replacement > 0) draw_hooks.tex_replacement_mark_used(slot->replacement - 1);
        }
        const uint32_t flags = vertex_flags(strip, slot);
        for (uint32_t k = 0; k < strip.vertex_count; ++k) {
            const CaptureVertex& v = vertices[strip.first_vertex + k];
            DrawVertex& d = out[strip.first_vertex + k];
            memcpy(&d, &v, sizeof v);
            d.flags = flags;
            // The largest 1/z above 0 and below 1.0e30 (one not a number counts as none).
            const float z = v.inverse_depth < 1.0e30f ? v.inverse_depth : 0.0f;
            nearest = z > nearest ? z : nearest;
        }
    }

    // Triangles, pass by pass; the first late strip empties the panel lists.
    const uint32_t panel_mode = paint_panel_mode();
    // Without a panel mode or a CRT scene, strips with a panel word are drawn in the ordinary
    // passes.
    const int late_possible = panel_mode != 0 || crt_scene;
    // After the first round, pass p owns entries pass_first[p] up to pass_first[p + 1] of
    // pass_strips. Counts go in one place higher so that the running sum yields starts: 2, 0 and 3
    // strips give 0, 2, 2, 5.
    uint32_t pass_first[7] = {};
    uint32_t* pass_strips = g_pass_strips.items;
    for (int fill = 0; fill < 2; ++fill) {
        // Counts each pass's strips, then lists them in frame-list order.
        uint32_t at[6];
        for (uint32_t pass = 0; pass < 6; ++pass)
            at[pass] = pass_first[pass];
        for (uint32_t i = 0; i < strip_count; ++i) {
            const FrameStrip& strip = strips[i];
            if (strip.vertex_count < 3) continue;
            const uint32_t list = strip.list_type;
            uint32_t pass = list == LIST_OPAQUE          ? 0
                            : list == LIST_PUNCH_THROUGH ? 1
                            : list == LIST_TRANSLUCENT   ? 2
                                                         : 6;
            if (pass == 6) continue;
            if (late_possible && strip.panel_word != 0) pass += 3;
            if (fill)
                pass_strips[at[pass]++] = i;
            else
                ++pass_first[pass + 1];
        }
        for (uint32_t pass = 0; !fill && pass < 6; ++pass)
            pass_first[pass + 1] += pass_first[pass];
    }
    int panels_emptied = 0;
    DrawTriangle* triangles = g_triangles.items;
    uint32_t triangle_count = 0, sequence = 0;
    uint32_t translucent_first = 0, translucent_end = 0;
    const uint64_t* translucent_order = nullptr;
    for (uint32_t pass = 0; pass < 6; ++pass) {
        const int late = pass >= 3;
        // Only this pass is depth sorted; late translucent triangles keep their frame-list order.
        if (pass == 2) translucent_first = triangle_count;
        for (uint32_t n = pass_first[pass]; n < pass_first[pass + 1]; ++n) {
            const uint32_t i = pass_strips[n];
            const FrameStrip& strip = strips[i];
            if (late && !panels_emptied) {
                for (PanelTriangles& panel : g_panels)
                    panel.count = 0;
                panels_emptied = 1;
            }
            const CaptureVertex* sv = vertices + strip.first_vertex;
            const uint64_t key = sort_key(strip, slots[i], late);
            const uint32_t cull = strip.state.cull_mode;
            for (uint32_t k = 0; k + 2 < strip.vertex_count; ++k) {
                if (cull && paint_cull_triangle(cull, sv, k)) continue;
                const uint32_t e = strip.first_vertex + k;
                // A late strip's word is not 0, so the subtraction cannot wrap. Words above 8, and
                // triangles past a full list, are still drawn but not recorded.
                if (late && strip.panel_word <= PANEL_LISTS) {
                    PanelTriangles& panel = g_panels[strip.panel_word - 1];
                    if (panel.count < PANEL_MAX_TRIANGLES) {
                        for (uint32_t c = 0; c < 3; ++c) {
                            panel.x[3 * panel.count + c] = sv[k + c].x;
                            panel.y[3 * panel.count + c] = sv[k + c].y;
                        }
                        ++panel.count;
                    }
                }
                DrawTriangle& t = triangles[triangle_count++];
                t.key = key;
                // The newest vertex comes first and the other two swap on odd triangles, giving
                // one winding. With the strip at vertex 10, k = 0 gives 12, 10, 11 and k = 1 gives
                // 13, 12, 11.
                t.index[0] = e + 2;
                t.index[1] = (k & 1) ? e + 1 : e;
                t.index[2] = (k & 1) ? e : e + 1;
                // A depth that is not a number sorts as the farthest.
                float depth =
                    std::min(sv[k].inverse_depth, std::min(sv[k + 1].inverse_depth, sv[k + 2].inverse_depth));
                // Tested separately because the result of std::min with a NaN depends on the
                // argument order. It also keeps NaN out of the fallback's comparison, which needs
                // a consistent order.
                if (isnan(sv[k].inverse_depth) || isnan(sv[k + 1].inverse_depth) ||
                    isnan(sv[k + 2].inverse_depth))
                    depth = -INFINITY;
                t.depth = depth;
                t.sequence = sequence++;
                t.slot = slots[i];
                t.strip = &strip;
                t.list_type = int32_t(strip.list_type);
            }
        }
        if (pass == 2) {
            translucent_end = triangle_count;
            translucent_order =
                depth_order(triangles + translucent_first, translucent_end - translucent_first);
            // The fallback sorts the triangles in place and needs no extra arrays. A null order
            // can also mean an empty pass before the key arrays were ever allocated, where sorting
            // nothing is harmless.
            if (!translucent_order)
                std::sort(triangles + translucent_first, triangles + translucent_end,
                          [](const DrawTriangle& a, const DrawTriangle& b) {
                              return a.depth < b.depth || (a.depth == b.depth && a.sequence < b.sequence);
                          });
        }
    }

    // Indices and batches, the sorted translucent triangles in their order.
    uint32_t* indices = g_indices.items;
    DrawBatch* batches = g_batches.items;
    uint32_t batch_count = 0;
    uint64_t batch_key = 0;
    // After the in-place fallback the range is empty, so the triangles are read straight through.
    const uint32_t sorted_end = translucent_order ? translucent_end : translucent_first;
    for (uint32_t i = 0; i < triangle_count; ++i) {
        const DrawTriangle& t =
            i >= translucent_first && i < sorted_end
                ? triangles[translucent_first + uint32_t(translucent_order[i - translucent_first])]
                : triangles[i];
        indices[3 * i] = t.index[0];
        indices[3 * i + 1] = t.index[1];
        indices[3 * i + 2] = t.index[2];
        // Only neighbours merge, which preserves the draw order. The count test is needed because
        // 0 is a possible key and equals the initial batch_key.
        if (batch_count == 0 || t.key != batch_key) {
            // The start of a new batch closes the one before: a change at triangle 4 gives a batch
            // begun at index 0 a count of 12. The last batch is closed after the loop.
            if (batch_count)
                batches[batch_count - 1].index_count = 3 * i - batches[batch_count - 1].first_index;
            batches[batch_count++] = make_batch(t, 3 * i, int(t.key >> 63));
            batch_key = t.key;
        }
    }
    if (batch_count)
        batches[batch_count - 1].index_count = 3 * triangle_count - batches[batch_count - 1].first_index;

    // Halves the scale until the nearest vertex fits within 1: a largest 1/z of 3.0 gives 0.25, so
    // it lands at 0.75. The 1.0e30 limit on nearest makes the loop end.
    float depth_scale = 1.0f;
    while (depth_scale * nearest > 1.0f)
        depth_scale *= 0.5f;
    fill_constants(depth_scale);

    DrawFrame frame = {};
    frame.vertices = out;
    frame.vertex_count = vertex_count;
    frame.indices = indices;
    frame.index_count = 3 * triangle_count;
    frame.constants = &g_constants;
    frame.batches = batches;
    frame.batch_count = batch_count;
    frame.clear_colour = draw_plane_clear_colour();
    // Scaled like the vertices so that the background plane keeps its place behind or before them,
    // then capped at 1.
    frame.clear_depth = std::min(draw_plane_depth() * depth_scale, 1.0f);
    if (crt_scene) {
        frame.scanline_kind = crt == CRT_SCANLINES_LIGHT ? 1 : crt == CRT_SCANLINES_DARK ? 2 : 0;
        frame.mask = crt == CRT_SLOT_MASK;
    }
    frame.panels_over_layers = panel_mode == 2;
    frame.late_into_picture = crt_scene && panel_mode == 0;
    const RendererOps* ops = paint_renderer();
    return ops ? ops->draw_frame(&frame) : 0;
}
