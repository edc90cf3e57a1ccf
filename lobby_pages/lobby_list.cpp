// The lobby pages' list row motion and the scrolling list drawer.
#include "lobby_pages/lobby_list.h"

#include <math.h>
#include <string.h>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/online_menu.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Animates and draws a vertical list whose rows may change from frame to frame. lobbypage_list
// first has lobbypage_list_track match the new rows to the previous ones by key, which starts
// glides, fade-ins, leaving copies and scroll easing in the caller's LobbyListMotion. It then
// reads the eased positions and scroll and hands the rows in view to the caller's drawer. Time
// comes from lobbypage_frame.now, and a start time of 0 means no motion. Tracking must run on
// consecutive frames, or the motion is dropped and the list stands in place.
int32_t lobbypage_drawing_frozen;
int32_t lobbypage_slide_rows;
LobbyListDrawn lobbypage_list_drawn;

namespace {

constexpr double GLIDE_MS = 280, APPEAR_MS = 220, SCROLL_MS = 160, STAGGER_MS = 170;

// A start still in the future gives 0, where the unsigned subtraction would wrap to a huge age.
double since(uint64_t start) {
    const uint64_t now = lobbypage_frame.now;
    return now > start ? (double)(now - start) : 0;
}

// The new rows' arrays while matching (the old ones are still read).
double g_origin[LOBBY_LIST_ROWS];
uint64_t g_start[LOBBY_LIST_ROWS], g_appear[LOBBY_LIST_ROWS];
// Indexed by old row, while g_origin, g_start and g_appear are indexed by new row.
uint8_t g_matched[LOBBY_LIST_ROWS];

int same_key(const LobbyListRow& a, const LobbyListRow& b) {
    return strncmp(a.key, b.key, LOBBY_ROW_KEY_SIZE) == 0;
}

} // namespace

// Eases from move_origin to the row's own index: origin 3, row 5 and an eased value of 0.5 give
// 4.0.
double lobbypage_list_row_position(LobbyListMotion* m, int row) {
    if (row < 0 || row >= LOBBY_LIST_ROWS || !m->move_start[row]) return row;
    const double t = lobbypage_clamp01(since(m->move_start[row]) / GLIDE_MS);
    if (t < 1) lobbypage_animate();
    return m->move_origin[row] + (row - m->move_origin[row]) * ui_ease_out(t);
}

double lobbypage_list_scroll(LobbyListMotion* m) {
    if (!m->scroll_start) return m->scroll_to;
    const double t = since(m->scroll_start) / SCROLL_MS;
    if (t >= 1) return m->scroll_to;
    lobbypage_animate();
    return m->scroll_from + (m->scroll_to - m->scroll_from) * ui_ease_out(t);
}

void lobbypage_list_track(LobbyListMotion* m, const LobbyListRow* rows, int count, double wanted_first) {
    if (lobbypage_drawing_frozen) return;
    count = count < 0 ? 0 : count > LOBBY_LIST_ROWS ? LOBBY_LIST_ROWS : count;
    // A clock of 0 is stored as 1, because 0 in the start arrays means no motion.
    const uint64_t now = lobbypage_frame.now ? lobbypage_frame.now : 1;
    const uint32_t frame = lobbypage_frame_record.frames;
    const int old_count = m->row_count < 0                 ? 0
                          : m->row_count > LOBBY_LIST_ROWS ? LOBBY_LIST_ROWS
                                                           : m->row_count;
    // The stamp must be exactly one behind, so a second call within the same frame also lands here
    // and ends all motion.
    if (m->frame_stamp == 0 || m->frame_stamp + 1 != frame) {
        // Not drawn last frame: everything in place at once.
        memset(m->move_start, 0, sizeof m->move_start);
        memset(m->appear_start, 0, sizeof m->appear_start);
        m->leaving_count = 0;
        m->scroll_from = m->scroll_to = wanted_first;
        m->scroll_start = 0;
    } else {
        memset(g_matched, 0, sizeof g_matched);
        for (int i = 0; i < count; i++) {
            int j = -1;
            // The same index is tried first, so with duplicate keys each unmoved row keeps its own
            // record. g_matched lets an old row be claimed once.
            if (i < old_count && !g_matched[i] && same_key(rows[i], m->previous[i])) j = i;
            for (int k = 0; k < old_count && j < 0; k++)
                if (!g_matched[k] && same_key(rows[i], m->previous[k])) j = k;
            if (j >= 0) {
                g_matched[j] = 1;
                g_appear[i] = m->appear_start[j];
                if (j == i) {
                    g_origin[i] = m->move_origin[j];
                    g_start[i] = m->move_start[j];
                } else {
                    // A moved row starts from where it is seen now, even in mid-glide, so it
                    // doesn't jump. At rest in row 3 and pushed to row 4, it gets origin 3.
                    g_origin[i] = lobbypage_list_row_position(m, j);
                    g_start[i] = now;
                }
            } else {
                g_origin[i] = i;
                g_start[i] = 0;
                g_appear[i] = now;
            }
        }
        for (int j = 0; j < old_count; j++) {
            if (g_matched[j]) continue;
            // When all 24 slots are taken, the last one is overwritten, so the list stays in
            // bounds and the newest leaver is shown.
            const int at =
                m->leaving_count < LOBBY_LIST_LEAVING ? m->leaving_count++ : LOBBY_LIST_LEAVING - 1;
            LobbyLeavingRow& l = m->leaving[at];
            l.row = m->previous[j];
            l.row.item_position = -1;
            // Needs the old origin and start arrays, so this loop must come before the copies
            // below.
            l.position = lobbypage_list_row_position(m, j);
            l.time = now;
        }
        memcpy(m->move_origin, g_origin, sizeof(double) * (size_t)count);
        memcpy(m->move_start, g_start, sizeof(uint64_t) * (size_t)count);
        memcpy(m->appear_start, g_appear, sizeof(uint64_t) * (size_t)count);
        if (wanted_first != m->scroll_to) {
            // Reads the old scroll_to and scroll_start, so it must come before both are replaced.
            // A new target in mid-scroll then continues from the current place.
            m->scroll_from = lobbypage_list_scroll(m);
            m->scroll_to = wanted_first;
            m->scroll_start = now;
        }
    }
    // Compacts in place: kept never passes i, so no entry is overwritten before it is read.
    int kept = 0;
    for (int i = 0; i < m->leaving_count; i++)
        if (since(m->leaving[i].time) < GLIDE_MS) m->leaving[kept++] = m->leaving[i];
    m->leaving_count = kept;
    if (count > 0) memcpy(m->previous, rows, sizeof(LobbyListRow) * (size_t)count);
    m->row_count = count;
    m->frame_stamp = frame;
}

void lobbypage_row_stagger(int k, double* factor, double* x_offset) {
    const LobbyFrameRecord& r = lobbypage_frame_record;
    *factor = 1;
    *x_offset = 0;
    if (!r.switch_ms || !lobbypage_slide_rows) return;
    if (k < 0) k = 0;
    // Each row starts 20 ms after the one above. Row 3 starts 60 ms after the switch and is in
    // place at 230 ms.
    const uint64_t start = r.switch_ms + 20 * (uint64_t)k;
    const double t = lobbypage_clamp01(
        lobbypage_frame.now > start ? (double)(lobbypage_frame.now - start) / STAGGER_MS : 0);
    if (t < 1) lobbypage_animate();
    *factor = t;
    *x_offset = r.switch_direction * 28 * (1 - ui_ease_out(t));
}

// Entries without an item stay -1. If two items share kind and index, the later one wins.
void lobbypage_item_rows(int kind, int32_t map[LOBBY_LIST_ROWS]) {
    for (int i = 0; i < LOBBY_LIST_ROWS; i++)
        map[i] = -1;
    const LobbyPageView* v = lobbypage_frame.view;
    if (!v || !v->items) return;
    for (int p = 0; p < v->item_count && p < ONLINE_CARD_ITEMS; p++) {
        const OnlineCardItem& item = v->items[p];
        if (item.kind == kind && item.index >= 0 && item.index < LOBBY_LIST_ROWS) map[item.index] = p;
    }
}

void lobbypage_list(LobbyListMotion* m, const LobbyListRow* rows, int count, int selected, double left,
                    double width, double top, int visible, double wanted_first, LobbyRowDrawer drawer,
                    void* data, int highlight_kind) {
    LobbyDraw& d = lobbypage_frame;
    LobbyListDrawn& out = lobbypage_list_drawn;
    out = LobbyListDrawn{};
    count = count < 0 ? 0 : count > LOBBY_LIST_ROWS ? LOBBY_LIST_ROWS : count;
    m->selected_row = selected;
    lobbypage_list_track(m, rows, count, wanted_first);
    // A frozen drawing skips tracking, so the record's scroll may be stale and the wanted row is
    // used directly.
    const double s = lobbypage_drawing_frozen ? wanted_first : lobbypage_list_scroll(m);
    out.scroll = s;
    const UiCanvas& c = d.canvas;
    const UiRect clip = {(int32_t)floor((left - 40) * c.scale + c.origin_x), (int32_t)floor(d.frame_top),
                         (int32_t)ceil((left + width + 40) * c.scale + c.origin_x),
                         (int32_t)ceil(d.frame_top + d.height)};
    ui_list_set_clip(d.list, &clip);
    // The 0.001 slack keeps rounding from showing a fade at either end. With 12 rows and 8
    // visible, scroll 3 fades the bottom and scroll 4 doesn't.
    out.top_band = s > 0.001 ? 22 : 0;
    out.bottom_band = count - 0.001 > visible + s ? 22 : 0;
    const double bottom_line = top + visible * 70 - 8;
    ui_list_set_edge_fade(d.list, c.origin_y + top * c.scale, out.top_band * c.scale,
                          c.origin_y + bottom_line * c.scale, out.bottom_band * c.scale);
    ui_list_edge_fade_on(d.list, 1);
    lobbypage_focus_card_begins();
    for (int i = 0; i < count; i++) {
        const double p = lobbypage_list_row_position(m, i);
        const double dy = p - s;
        // Rows partly in view count as shown. The selected row goes on even when out of view, so
        // that the highlight is still placed.
        const int shown = dy > -1 && dy < visible + 1;
        if (!shown && i != selected) continue;
        const double y = top + 70 * dy;
        double factor = 1, x_offset = 0;
        lobbypage_row_stagger((int)floor(dy + 0.5), &factor, &x_offset);
        if (m->appear_start[i]) {
            const double age = since(m->appear_start[i]);
            factor *= age / APPEAR_MS < 1 ? age / APPEAR_MS : 1;
            x_offset += (1 - ui_ease_out(lobbypage_clamp01(age / GLIDE_MS))) * 60;
            if (age < GLIDE_MS) lobbypage_animate();
        }
        // The highlight is placed by wanted_first, not by the eased scroll, so it takes its final
        // place at once and follows just the row's glide. With top 100, row 5, first row 2 and p
        // 4.5 it stands at 100 + 210 - 35 = 275.
        if (i == selected) {
            lobbypage_selected_row(&c, highlight_kind, left + x_offset, top + 70 * (i - wanted_first), width,
                                   62, 70 * (p - i));
            LobbyFocus& f = lobbypage_focus_state;
            f.alpha = factor;
            out.highlight_placed = 1;
            out.highlight_y = top + 70 * (i - wanted_first) + 70 * (p - i);
        }
        if (!shown) continue;
        ui_list_set_opacity(d.list, d.opacity * lobbypage_clamp01(factor));
        drawer(&rows[i], x_offset, y, i == selected, data);
        lobbypage_restore_list_clip(clip);
        out.rows_drawn++;
    }
    if (!lobbypage_drawing_frozen) {
        for (int i = 0; i < m->leaving_count; i++) {
            const LobbyLeavingRow& l = m->leaving[i];
            const double age = since(l.time);
            const double dy = l.position - s;
            // A leaving row fades out in 220 ms but keeps its record for 280 ms, so it is skipped
            // here in between.
            if (age >= APPEAR_MS || dy <= -1 || dy >= visible) continue;
            lobbypage_animate();
            ui_list_set_opacity(d.list, d.opacity * (1 - age / APPEAR_MS));
            drawer(&l.row, -60 * ui_ease_out(lobbypage_clamp01(age / GLIDE_MS)), top + 70 * dy, 0, data);
            lobbypage_restore_list_clip(clip);
            out.leaving_drawn++;
        }
    }
    ui_list_set_opacity(d.list, d.opacity);
    lobbypage_focus();
    ui_list_edge_fade_on(d.list, 0);
    lobbypage_restore_clip();
    // Past this point count is above visible, which also keeps count from being 0 in the divisions
    // below.
    if (count <= visible) return;
    out.scroll_bar = 1;
    const LobbyFrameRecord& r = lobbypage_frame_record;
    const double f = r.switch_ms ? lobbypage_clamp01(since(r.switch_ms) / STAGGER_MS) : 1;
    ui_list_set_opacity(d.list, d.opacity * f);
    const double x = left + width + 6, h = visible * 70 - 8;
    auto px = [&](double v) { return c.origin_x + v * c.scale; };
    auto py = [&](double v) { return c.origin_y + v * c.scale; };
    ui_line(d.list, px(x), py(top), px(x), py(top + h), 3 * c.scale, ui_rgba(LOBBY_AMBER, 41));
    // The thumb covers the visible share of the track. With 16 rows, 8 visible, h 552 and scroll 4
    // it runs from 138 to 414.
    ui_line(d.list, px(x), py(top + h * s / count), px(x), py(top + h * (visible + s) / count), 3 * c.scale,
            ui_rgba(LOBBY_AMBER, 255));
    // Each arrow fades over the last row before its end: scroll 0.5 gives 127.5, drawn as 128.
    out.up_alpha = (s < 1 ? s : 1) * 255;
    const double below = count - visible - s;
    out.down_alpha = (below < 0 ? 0 : below > 1 ? 1 : below) * 255;
    ui_chevron(&c, x, top - 13, 10, 3.6, 2, LOBBY_AMBER, (uint32_t)(out.up_alpha + 0.5));
    ui_chevron(&c, x, top + h + 11, 10, 3.6, 3, LOBBY_AMBER, (uint32_t)(out.down_alpha + 0.5));
    ui_list_set_opacity(d.list, d.opacity);
    lobbypage_restore_clip();
}
