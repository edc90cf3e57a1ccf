/*
 * Collects a frame's strips into a record list that paint reads. An opaque strip goes straight to
 * the current frame list, while the other kinds wait in the capture's strip array until
 * paint_sort_frame_lists appends them. A mark suspends that direct path, so strips stored since
 * can be dropped or committed together. Two frame list sets trade places at the swap, which leaves
 * the last drawn frame readable for a repaint. A frame must run in the order of strips, sort,
 * paint, swap, because the sort appends to the list that paint reads and the swap empties the
 * capture.
 */
#include "draw/capture.h"
#include "draw/paint.h"
#include "draw/renderer.h"
#include "base/log.h"
#include <stdlib.h>
#include <string.h>

namespace {

// Each record's first_vertex indexes the vertices of its own set, so a set's two arrays must trade
// places together.
struct FrameListSet {
    CaptureVertex* vertices; // FRAME_LIST_MAX_VERTICES
    FrameStrip* records;     // FRAME_LIST_MAX_RECORDS
    uint32_t vertex_count;
    uint32_t record_count;
};

struct Capture {
    CaptureStrip* strips;    // CAPTURE_MAX_STRIPS
    CaptureVertex* vertices; // CAPTURE_MAX_VERTICES
    int made;                // 1 once the arrays exist, -1 when making them failed
    uint32_t strip_count;
    uint32_t vertex_count;
    // Wider than the strip count, so that -1 cannot be mistaken for a strip index.
    int64_t mark_strip; // -1: no mark
    uint32_t mark_vertices;
    uint32_t panel_word;
    uint32_t scene_mark;
    // Never reset, so each overflow is logged once in the run.
    uint32_t strip_overflows;
    uint32_t vertex_overflows;
    uint32_t record_overflows;       // a frame list's records
    uint32_t frame_vertex_overflows; // a frame list's vertices
};

// The values go by position: the sixth, -1, is mark_strip, so a field added or moved above it must
// be matched here and in paint_capture_reset_for_tests.
Capture g_capture = {nullptr, nullptr, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
FrameListSet g_sets[2];
FrameListSet* g_current = &g_sets[0];
FrameListSet* g_previous = &g_sets[1];
int g_lists_made; // 1 made, -1 failed

int make_capture(void) {
    // A failure is remembered as -1, so later strips return at once instead of trying the
    // allocation and logging again.
    if (g_capture.made) return g_capture.made > 0;
    g_capture.strips = static_cast<CaptureStrip*>(malloc(sizeof(CaptureStrip) * CAPTURE_MAX_STRIPS));
    g_capture.vertices = static_cast<CaptureVertex*>(malloc(sizeof(CaptureVertex) * CAPTURE_MAX_VERTICES));
    if (!g_capture.strips || !g_capture.vertices) {
        free(g_capture.strips);
        free(g_capture.vertices);
        g_capture.strips = nullptr;
        g_capture.vertices = nullptr;
        g_capture.made = -1;
        log_line("drawing handed over: no memory for the capture's strips; nothing will be drawn");
        return 0;
    }
    g_capture.made = 1;
    return 1;
}

int make_frame_lists(void) {
    if (g_lists_made) return g_lists_made > 0;
    for (FrameListSet& set : g_sets) {
        set.vertices = static_cast<CaptureVertex*>(malloc(sizeof(CaptureVertex) * FRAME_LIST_MAX_VERTICES));
        set.records = static_cast<FrameStrip*>(malloc(sizeof(FrameStrip) * FRAME_LIST_MAX_RECORDS));
        set.vertex_count = 0;
        set.record_count = 0;
    }
    // All four arrays or none: after a failure both sets hold null pointers and zero counts, so
    // paint_frame_lists reports an empty list.
    if (!g_sets[0].vertices || !g_sets[0].records || !g_sets[1].vertices || !g_sets[1].records) {
        for (FrameListSet& set : g_sets) {
            free(set.vertices);
            free(set.records);
            set = FrameListSet{};
        }
        g_lists_made = -1;
        log_line("drawing handed over: no memory for the frame lists; nothing will be drawn");
        return 0;
    }
    g_lists_made = 1;
    return 1;
}

// Copies n vertices. A strip holds a few: copied here in place of a library call per strip
// (the game hands over thousands of strips a frame).
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void
copy_vertices(CaptureVertex* to, const CaptureVertex* from, uint32_t n) {
    if (n > 64) {
        memcpy(to, from, sizeof(CaptureVertex) * n);
        return;
    }
    // The attribute above stops GCC from recognising this loop as a copy and turning it back into
    // the memcpy call it avoids.
    for (uint32_t k = 0; k < n; ++k)
        to[k] = from[k];
}

// Counts one overflow; the first of the run is logged. where is "a frame" (the capture) or
// "a frame's list".
void note_overflow(uint32_t* counter, const char* what, uint32_t limit, const char* where) {
    if ((*counter)++ == 0)
        log_line("drawing handed over: more than %d %s in %s, the rest left out", int(limit), what, where);
}

} // namespace

int32_t paint_repainting;

// The caller fills in the state and vertex range of the returned record. The record is cleared
// first because its slot may hold a strip of an earlier frame, or one that was rewound or
// committed.
CaptureStrip* paint_new_strip(uint32_t list_type, uint32_t marker) {
    if (!make_capture()) return nullptr;
    if (g_capture.strip_count >= CAPTURE_MAX_STRIPS) {
        note_overflow(&g_capture.strip_overflows, "strips", CAPTURE_MAX_STRIPS, "a frame");
        return nullptr;
    }
    CaptureStrip* strip = &g_capture.strips[g_capture.strip_count++];
    *strip = CaptureStrip{};
    strip->list_type = list_type;
    strip->marker = marker;
    strip->panel_word = g_capture.panel_word;
    strip->scene_mark = g_capture.scene_mark;
    return strip;
}

static void emit_from(const CaptureStrip* strip, const CaptureVertex* from);

void paint_capture_strip(uint32_t list_type, const StripState* state, const CaptureVertex* vertices,
                         uint32_t count, uint32_t sprite_quad) {
    if (list_type == LIST_OPAQUE_MODIFIER || list_type == LIST_TRANSLUCENT_MODIFIER || count == 0) return;
    if (!make_capture()) return;
    // Written as a subtraction so that a huge count cannot wrap the sum; vertex_count never passes
    // the limit. With 0xFFFFE vertices used there is room for 2, and a strip of 3 is dropped
    // whole.
    if (count > CAPTURE_MAX_VERTICES - g_capture.vertex_count) {
        note_overflow(&g_capture.vertex_overflows, "vertices", CAPTURE_MAX_VERTICES, "a frame");
        return;
    }
    if (list_type == LIST_OPAQUE && g_capture.mark_strip < 0) {
        // Committed at once: the frame list takes the vertices from the caller, which is what
        // storing and committing the strip would hand it; the frame's vertex count still grows.
        if (g_capture.strip_count >= CAPTURE_MAX_STRIPS) {
            note_overflow(&g_capture.strip_overflows, "strips", CAPTURE_MAX_STRIPS, "a frame");
            return;
        }
        // A local record is enough here: emit_from takes the vertices by pointer and does not read
        // first_vertex, and no slot in the strip array is used.
        CaptureStrip strip = {};
        strip.list_type = list_type;
        strip.panel_word = g_capture.panel_word;
        strip.scene_mark = g_capture.scene_mark;
        strip.state = *state;
        strip.first_vertex = g_capture.vertex_count;
        strip.vertex_count = count;
        strip.sprite_quad = sprite_quad;
        g_capture.vertex_count += count;
        emit_from(&strip, vertices);
        return;
    }
    CaptureStrip* strip = paint_new_strip(list_type, 0);
    // The vertices are copied and counted only after a record was obtained, so a full strip array
    // leaves no orphaned vertices.
    if (!strip) return;
    strip->state = *state;
    strip->first_vertex = g_capture.vertex_count;
    strip->vertex_count = count;
    strip->sprite_quad = sprite_quad;
    copy_vertices(&g_capture.vertices[g_capture.vertex_count], vertices, count);
    g_capture.vertex_count += count;
    if (g_capture.mark_strip < 0) paint_commit_strips(g_capture.strip_count - 1);
}

void paint_emit_strip(const CaptureStrip* strip) {
    emit_from(strip, &g_capture.vertices[strip->first_vertex]);
}

// Appends the strip to the current frame list with its vertices from from.
static void emit_from(const CaptureStrip* strip, const CaptureVertex* from) {
    if (strip->marker) return;
    // Until the first swap has made the frame lists, emitted strips are dropped here.
    if (g_lists_made <= 0) return;
    FrameListSet* set = g_current;
    if (set->record_count >= FRAME_LIST_MAX_RECORDS) {
        note_overflow(&g_capture.record_overflows, "strips", FRAME_LIST_MAX_RECORDS, "a frame's list");
        return;
    }
    FrameStrip* record = &set->records[set->record_count++];
    record->state = strip->state;
    record->list_type = strip->list_type;
    record->first_vertex = set->vertex_count;
    record->sprite_quad = strip->sprite_quad;
    record->panel_word = strip->panel_word;
    record->scene_mark = strip->scene_mark;
    // A strip that meets the vertex limit is cut short, not dropped. With 0x3FFFE vertices in the
    // list, room is 2 and a strip of 4 keeps its first 2. With no room left the record is still
    // added, with a vertex_count of 0, so readers must accept empty records.
    uint32_t room = FRAME_LIST_MAX_VERTICES - set->vertex_count;
    uint32_t n = strip->vertex_count < room ? strip->vertex_count : room;
    copy_vertices(&set->vertices[set->vertex_count], from, n);
    set->vertex_count += n;
    record->vertex_count = n;
    if (n < strip->vertex_count)
        note_overflow(&g_capture.frame_vertex_overflows, "vertices", FRAME_LIST_MAX_VERTICES,
                      "a frame's list");
}

// Compacts in place and keeps the order. Starting at 3 with opaque, translucent, opaque,
// translucent, strips 3 and 5 are emitted, strip 6 moves to 4 and the count becomes 5. kept never
// passes i, so no unread strip is overwritten, and vertices stay where they are, so first_vertex
// remains right.
void paint_commit_strips(uint32_t start) {
    if (start >= g_capture.strip_count) return;
    uint32_t kept = start;
    for (uint32_t i = start; i < g_capture.strip_count; ++i) {
        const CaptureStrip* strip = &g_capture.strips[i];
        if (strip->list_type == LIST_OPAQUE) {
            paint_emit_strip(strip);
        } else {
            if (kept != i) g_capture.strips[kept] = *strip;
            ++kept;
        }
    }
    g_capture.strip_count = kept;
}

// There is one mark: setting it again replaces the earlier one.
void paint_capture_mark(void) {
    g_capture.mark_strip = g_capture.strip_count;
    g_capture.mark_vertices = g_capture.vertex_count;
}

// Restoring two counts is enough because paint_capture_strip sends nothing to the frame list while
// a mark is set. The panel word and scene mark keep their present values.
void paint_capture_rewind(void) {
    if (g_capture.mark_strip < 0) return;
    g_capture.strip_count = uint32_t(g_capture.mark_strip);
    g_capture.vertex_count = g_capture.mark_vertices;
    g_capture.mark_strip = -1;
}

void paint_capture_commit(void) {
    if (g_capture.mark_strip < 0) return;
    uint32_t start = uint32_t(g_capture.mark_strip);
    g_capture.mark_strip = -1;
    paint_commit_strips(start);
}

void paint_set_panel_word(uint32_t word) {
    g_capture.panel_word = word;
}

// The mark is stored first so that the marker strips carry the new value. Without a capture mark,
// the commit removes the opaque marker, which emits nothing, and the other four stay in the array
// until the swap.
void paint_set_scene_mark(uint32_t mark) {
    g_capture.scene_mark = mark;
    uint32_t first = g_capture.strip_count;
    for (uint32_t list = 0; list < LIST_TYPES; ++list)
        paint_new_strip(list, 1);
    if (g_capture.mark_strip < 0) paint_commit_strips(first);
}

// One pass over the array for each list type keeps submission order within a type. Opaque strips
// are not in the order because commits emit them, so a mark must be committed before this. The
// strips are not removed, so a second call in the same frame would append them again.
void paint_sort_frame_lists(void) {
    static const uint32_t order[] = {LIST_OPAQUE_MODIFIER, LIST_TRANSLUCENT, LIST_TRANSLUCENT_MODIFIER,
                                     LIST_PUNCH_THROUGH};
    for (uint32_t list : order)
        for (uint32_t i = 0; i < g_capture.strip_count; ++i)
            if (g_capture.strips[i].list_type == list) paint_emit_strip(&g_capture.strips[i]);
}

void paint_swap_frame_lists(void) {
    if (!make_frame_lists()) return;
    // A frame that recorded nothing does not trade places, so the previous list still holds the
    // last frame with something in it.
    if (g_current->record_count > 0) {
        FrameListSet* was = g_current;
        g_current = g_previous;
        g_previous = was;
    }
    g_current->vertex_count = 0;
    g_current->record_count = 0;
    g_capture.strip_count = 0;
    g_capture.vertex_count = 0;
}

void paint_frame_lists(const CaptureVertex** vertices, uint32_t* vertex_count, const FrameStrip** records,
                       uint32_t* record_count) {
    const FrameListSet* set = paint_repainting ? g_previous : g_current;
    *vertices = set->vertices;
    *vertex_count = set->vertex_count;
    *records = set->records;
    *record_count = set->record_count;
}

CaptureCounts paint_capture_counts(void) {
    return {g_capture.strip_count,   g_capture.vertex_count,  g_capture.mark_strip,
            g_current->record_count, g_current->vertex_count, g_previous->record_count};
}

void paint_capture_reset_for_tests(void) {
    CaptureStrip* strips = g_capture.strips;
    CaptureVertex* vertices = g_capture.vertices;
    const int made = g_capture.made;
    // The arrays and the made flag are carried over, so a reset neither leaks nor allocates again.
    g_capture = Capture{strips, vertices, made, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
    for (FrameListSet& set : g_sets)
        set.vertex_count = set.record_count = 0;
    paint_repainting = 0;
}

int32_t paint_skip;
PaintRunTotals paint_run_totals;

void paint_run(void) {
    // Skipped runs are counted too, but add no time, so paint_ms divided by runs is not the cost
    // of a painted frame when some were skipped.
    ++paint_run_totals.runs;
    if (paint_skip || !paint_routine) return;
    double start = paint_clock_ms();
    paint_routine();
    paint_run_totals.paint_ms += paint_clock_ms() - start;
}
