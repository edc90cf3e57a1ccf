// Ranks on the lobby pages: medallions, badges, pips and rows, the rank change, the
// leaderboard and the places of the Ranks popup.
#include "lobby_pages/lobby_ranks.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_faces.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_list.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"

namespace {

// Looks up what rank a name has and how far that rank is from the next, and draws it as
// medallions, pip rows, the rank change and the leaderboard. The ladder table decides the pip
// counts, and the rows' sizes follow from the same lookup. Drawing goes through the shared
// lobbypage_frame, so it belongs inside a running frame. Routines that change the list's opacity
// multiply it by the frame's own and put that back at the end. The leaderboard keeps its rows and
// scroll position between frames, so that an outgoing tab can still be drawn.
struct RankStep {
    int last, buffer, wins;
};
// Each entry covers the ranks after the previous entry's last up to its own, so the order must
// stay ascending. Rank 20 falls to the entry ending at 24: a buffer of 7 and 5 wins.
const RankStep RANK_STEPS[10] = {{1, 0, 5},   {8, 15, 5},  {16, 10, 5}, {24, 7, 5},  {32, 5, 7},
                                 {40, 5, 10}, {44, 5, 15}, {45, 5, 20}, {46, 5, 30}, {47, 5, 50}};

constexpr uint32_t UP_BLUE = 0x4FA8FF, DOWN_RED = 0xFF6B5E, TOP_PURPLE = 0xB46CFF;

int clampi(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The ladder runs from 1 to 48; lookups treat a number outside it as unknown.
int valid_rank(int r) {
    return r >= 1 && r <= 48;
}

// Takes pixels, not design units, so callers scale by the canvas first.
void disc(double cx, double cy, double r, uint32_t colour) {
    ui_disc(lobbypage_frame.list, cx, cy, r, colour, 0, 0, 0, 0);
}

} // namespace

// The outline and the glow grow with the radius: at c = 8 they are 1.5 and 10 design units, at c =
// 4 half that. An empty pip keeps a fainter outline over a half-dark fill, so its place stays
// visible.
void lobbypage_pip(const UiCanvas* canvas, double x, double y, double c, uint32_t colour, int filled,
                   int fresh) {
    const double s = canvas->scale;
    ui_disc(canvas->list, canvas->origin_x + x * s, canvas->origin_y + y * s, c * s,
            filled ? ui_rgba(colour, 255) : ui_rgba(0, 120), 1.5 * c / 8 * s,
            ui_rgba(colour, filled ? 255 : 150), fresh ? 10 * c / 8 * s : 0, fresh ? 0.8 : 0);
}

// Both results are zeroed before the search, so a rank past the table's last entry (48) gives 0
// and 0. A rank below 1 matches the first entry and is read as rank 1.
void lobbypage_rank_step(int rank, int* buffer, int* wins) {
    *buffer = *wins = 0;
    for (const RankStep& step : RANK_STEPS) {
        if (step.last >= rank) {
            *buffer = step.buffer;
            *wins = step.wins;
            return;
        }
    }
}

const LobbyPerson* lobbypage_person_of(const LobbyState* s, const char* name) {
    if (!s || !name) return nullptr;
    // Bounded by the array's size as well as by the count, so a count that is too large cannot run
    // past the rows.
    for (int i = 0; i < s->people_count && i < LOBBY_PEOPLE_MAX; i++)
        if (strcmp(s->people[i].name, name) == 0) return &s->people[i];
    return nullptr;
}

// Sources are tried in a fixed order: the own record, the people, the friends, the ranking, the
// last stats, then the cached stats. The first hit in the people, friends or ranking settles it,
// and a rank out of range there becomes 1 without looking further. The two stats sources are
// passed over when their rank is out of range.
int lobbypage_rank_of(const LobbyState* s, const char* name) {
    if (!s) return 1;
    if (!name || !name[0] || strcmp(name, s->own_name) == 0)
        return s->rank.known && valid_rank(s->rank.rank) ? s->rank.rank : 1;
    auto list_rank = [](int r) { return valid_rank(r) ? r : 1; };
    if (const LobbyPerson* p = lobbypage_person_of(s, name)) return list_rank(p->rank);
    for (int i = 0; i < s->friend_count && i < LOBBY_FRIENDS_MAX; i++)
        if (strcmp(s->friends[i].name, name) == 0) return list_rank(s->friends[i].rank);
    // From here on names match without regard to case, while people and friends must match
    // exactly.
    for (int i = 0; i < s->ranking.count && i < LOBBY_RANKING_MAX; i++)
        if (strcasecmp(s->ranking.entries[i].name, name) == 0) return list_rank(s->ranking.entries[i].rank);
    if (strcasecmp(s->stats.name, name) == 0 && valid_rank(s->stats.rank)) return s->stats.rank;
    for (const LobbyStatsCacheEntry& e : s->stats_cache)
        if (e.name[0] && strcasecmp(e.name, name) == 0 && valid_rank(e.rank)) return e.rank;
    return 1;
}

// Layers from the back: a black disc, a white one that leaves a thin black rim, then the face.
// Without a face picture a gold disc fills the same inner circle.
void lobbypage_rank_medallion(double cx, double cy, double r, int rank) {
    disc(cx, cy, r, ui_rgba(0, 255));
    disc(cx, cy, 0.935 * r, ui_rgba(0xFFFFFF, 255));
    const double q = 0.88 * r;
    // The face is a square whose corners touch the circle of radius q, so its side is 2q /
    // sqrt(2). For r = 100, q is 88 and the side about 124.5.
    const UiPicture face = lobbypage_rank_face(rank, 2 * q / sqrt(2.0));
    if (!face) {
        disc(cx, cy, q, ui_rgba(0xFFC814, 255));
        return;
    }
    // Corners run top, right, bottom, left while the texture runs from its top left corner
    // clockwise, which turns the picture by 45 degrees.
    const double xs[4] = {cx, cx + q, cx, cx - q}, ys[4] = {cy - q, cy, cy + q, cy};
    const double us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    ui_draw_picture_quad(lobbypage_frame.list, face, xs, ys, us, vs, 0);
}

// k is the disc's radius as a share of size, and the centre sits (k + 0.36) * size below y. With
// size 50 and k 0.3 the radius is 15 and the centre 33 below.
void lobbypage_rank_badge(const UiCanvas* c, int rank, double x, double y, double size, double k) {
    const double m = size * k;
    const double cx = c->origin_x + x * c->scale, cy = c->origin_y + (y + (k + 0.36) * size) * c->scale;
    disc(cx, cy, m * c->scale, ui_rgba(0, 255));
    disc(cx, cy, (m - 0.065 * size) * c->scale, ui_rgba(0xFFFFFF, 255));
    char text[8];
    snprintf(text, sizeof text, "%d", rank);
    const UiCanvas latin = lobbypage_ascii_canvas(c, text);
    ui_label_centred(&latin, 0.92 * m, UI_STYLE_ITALIC, text, x, y + (k + 0.36) * size, 0, 255);
    lobbypage_restore_clip();
}

// Turns design units into the pixels the medallion wants. Without a view the snapshot is null and
// the rank comes out as 1.
void lobbypage_face(double x, double y, double diameter, const char* name) {
    const UiCanvas& c = lobbypage_frame.canvas;
    const LobbyState* s = lobbypage_frame.view ? lobbypage_frame.view->lobby : nullptr;
    lobbypage_rank_medallion(c.origin_x + x * c.scale, c.origin_y + y * c.scale, diameter / 2 * c.scale,
                             lobbypage_rank_of(s, name));
}

// Keeps the newest point at the tenth pip once there are ten: 25 points start the row at 16, while
// 5 points start it at 1.
int lobbypage_top_rank_first(int points) {
    return points - 9 < 1 ? 1 : points - 9;
}

// Pip i stands for point s + i, so change is a point's number here, not an amount. With 25 points
// the row covers 16 to 28, the first ten filled.
double lobbypage_top_rank_pips(const UiCanvas* canvas, double x, double y, int points, int change) {
    const LobbyDraw& d = lobbypage_frame;
    const int s = lobbypage_top_rank_first(points);
    for (int i = 0; i < 13; i++) {
        double a = 1;
        // The left end fades in at 0.25, 0.5, 0.75 only when earlier points are cut off; the last
        // three pips fade out in every case.
        if (s >= 2 && i < 3) a = 0.25 * (i + 1);
        if (i >= 10) a = 0.25 * (13 - i);
        ui_list_set_opacity(d.list, d.opacity * a);
        lobbypage_pip(canvas, x - 144 + i * 24, y, 8, TOP_PURPLE, points >= s + i, change == s + i);
    }
    ui_list_set_opacity(d.list, d.opacity);
    char text[16];
    snprintf(text, sizeof text, "%d", points);
    const UiCanvas latin = lobbypage_ascii_canvas(canvas, text);
    ui_label_centred(&latin, 20, UI_STYLE_ITALIC, text, x - 144 + 322, y, TOP_PURPLE, 255);
    lobbypage_restore_clip();
    return 288;
}

// For rank 48 up carries the points and down is ignored. Below that, counts are clamped to the
// row's length, and the sign of change picks the row that gets the mark.
void lobbypage_rank_progress(const UiCanvas* canvas, double x, double y, int rank, int up, int down,
                             int change) {
    if (rank >= 48) {
        lobbypage_top_rank_pips(canvas, x, y, up, change);
        return;
    }
    int buffer, wins;
    lobbypage_rank_step(rank < 1 ? 1 : rank, &buffer, &wins);
    // Two rows stand 15 above and below y; a single row is centred on y.
    const int up_y = buffer ? -15 : 0;
    lobbypage_pips(canvas, x, y + up_y, clampi(up, 0, wins), wins, change > 0 ? change : 0, UP_BLUE);
    if (buffer)
        lobbypage_pips(canvas, x, y + 15, clampi(down, 0, buffer), buffer, change < 0 ? -change : 0,
                       DOWN_RED);
}

// Looks at both ranks so the block keeps one height through a rank change: from rank 1 to 2 it is
// 54 throughout, though rank 1 alone needs 24.
int lobbypage_rank_progress_height(int before, int after) {
    int b1, w1, b2, w2;
    lobbypage_rank_step(before, &b1, &w1);
    lobbypage_rank_step(after, &b2, &w2);
    return b1 || b2 ? 54 : 24;
}

// The wider row counts, at 24 units a gap. Rank 2 has 5 wins (96) and a buffer of 15 (336), so the
// result is 336; from 16 wins on, the up row has a fixed width of 356.
int lobbypage_rank_progress_width(int rank) {
    if (rank >= 48) return 392;
    int buffer, wins;
    lobbypage_rank_step(rank < 1 ? 1 : rank, &buffer, &wins);
    const int up = wins >= 16 ? 356 : (wins - 1) * 24;
    const int down = buffer ? (buffer - 1) * 24 : 0;
    return up > down ? up : down;
}

// Up to t = 0.4 the old rank is covered, by white when rising and by red when falling; after that
// the new rank appears from under it. The badge changes its number at the same moment. The turn
// set for scaling and the opacity are shared state, so both are reset before returning.
void lobbypage_rank_change(const UiCanvas* c, double x, double y, double size, double fraction, int up,
                           int old_rank, int new_rank, double t) {
    const LobbyDraw& d = lobbypage_frame;
    const double px = c->origin_x + x * c->scale, py = c->origin_y + y * c->scale, r = size * c->scale;
    auto scaled = [&](double k) { lobbypage_set_turn(px, py, 0, k); };
    if (t < 0.4) {
        // h runs evenly from 0 to 1 and e starts fast and slows down: at t = 0.2, h is 0.5 and e
        // is 0.75.
        const double h = t / 0.4, e = 1 - (1 - h) * (1 - h);
        if (up) {
            // Drawn before the scale is set, so the glow grows by its own factors only.
            ui_radial_gradient(d.list, px - 2 * r, py - 2 * r, px + 2 * r, py + 2 * r, px, py,
                               (1.06 + 0.12 * e) * r, (1.06 + 0.12 * e) * r, 1 + 0.45 * e,
                               ui_rgba(LOBBY_GOLD, (uint32_t)(200 * e)));
            scaled(1 + 0.06 * e);
            lobbypage_rank_medallion(px, py, r, old_rank);
            lobbypage_rank_badge(c, old_rank, x, y, size, fraction);
            ui_list_set_opacity(d.list, d.opacity * 0.9 * e);
            disc(px, py, r, ui_rgba(0xFFFFFF, 255));
        } else {
            scaled(1 - 0.1 * h);
            lobbypage_rank_medallion(px, py, r, old_rank);
            // The clip's lower edge moves down with h, so the red pours over the face from above:
            // at h = 0.5 it reaches the centre.
            const UiRect clip = {(int32_t)floor(px - 2 * r), (int32_t)floor(py - 1.2 * r),
                                 (int32_t)ceil(px + 2 * r), (int32_t)ceil(py - 1.2 * r + 2.4 * r * h)};
            ui_list_set_opacity(d.list, d.opacity * 0.85);
            ui_list_set_clip(d.list, &clip);
            disc(px, py, r, ui_rgba(0xD8261C, 255));
            lobbypage_restore_clip();
            ui_list_set_opacity(d.list, d.opacity);
            // Drawn after the clip and opacity are put back, so the red does not tint the old
            // number.
            lobbypage_rank_badge(c, old_rank, x, y, size, fraction);
        }
    } else {
        // u covers the rest of the time, and v ends the ring early: it widens to 1.8 r and is gone
        // at u = 0.55, which is t = 0.73.
        const double u = (t - 0.4) / 0.6, v = u / 0.55;
        if (v < 1) {
            ui_list_set_opacity(d.list, d.opacity * (1 - v));
            ui_ring(d.list, px, py, r * (1 + 0.8 * v), 4 * c->scale, 0,
                    ui_rgba(up ? (uint32_t)LOBBY_GOLD : 0xFF4A3Au, 255));
            ui_list_set_opacity(d.list, d.opacity);
        }
        const double m = u < 1 ? u : 1;
        if (up) {
            // Grows from 0.55 to 1 with an overshoot: the scale peaks near 1.05 at about u = 0.56
            // and then settles.
            scaled(0.55 + 0.45 * (1 + (u - 1) * (u - 1) * (2.9 * (u - 1) + 1.9)));
            lobbypage_rank_medallion(px, py, r, new_rank);
        } else {
            // Starts at the scale of 0.9 and the red of 0.85 where the first part ended, so there
            // is no jump at t = 0.4.
            scaled(0.9 + 0.1 * m);
            lobbypage_rank_medallion(px, py, r, new_rank);
            ui_list_set_opacity(d.list, d.opacity * 0.85 * (1 - m));
            disc(px, py, r, ui_rgba(0xD8261C, 255));
        }
        ui_list_set_opacity(d.list, d.opacity);
        lobbypage_rank_badge(c, new_rank, x, y, size, fraction);
    }
    ui_list_set_opacity(d.list, d.opacity);
    lobbypage_clear_turn();
}

// ---- The leaderboard.

namespace {

LobbyListMotion g_leaderboard;
LobbyListRow g_rows[LOBBY_RANKING_MAX];
int g_first; // the first visible row, kept across frames

// Packed into a row's data right behind the name; the writer and leaderboard_row must agree on
// this layout.
struct LeaderboardData {
    int32_t place, rank, points;
};

void leaderboard_row(const LobbyListRow* row, double x_offset, double y, int selected, void*) {
    const LobbyDraw& d = lobbypage_frame;
    const UiCanvas& c = d.canvas;
    LeaderboardData data;
    // Copied out, since the byte buffer promises no alignment for these integers.
    memcpy(&data, row->data + LOBBY_NAME_SIZE, sizeof data);
    char name[LOBBY_NAME_SIZE];
    memcpy(name, row->data, LOBBY_NAME_SIZE);
    name[LOBBY_NAME_SIZE - 1] = 0;
    const int own = d.view && d.view->lobby && strcmp(name, d.view->lobby->own_name) == 0;
    const double x = x_offset;
    ui_row_box(&c, 58 + x, y, 1324, 62, 0);
    lobbypage_restore_clip();
    char text[24];
    snprintf(text, sizeof text, "%d", data.place);
    lobbypage_text(24, UI_STYLE_REGULAR, text, 115 + x, y + 31,
                   selected ? LOBBY_WHITE
                   : own    ? LOBBY_AMBER
                            : LOBBY_MUTED,
                   255, UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
    lobbypage_rank_medallion(c.origin_x + (186 + x) * c.scale, c.origin_y + (y + 31) * c.scale, 27 * c.scale,
                             data.rank);
    char shown[64];
    lobbypage_ellipsis(name, 24, UI_STYLE_REGULAR, 270, shown, sizeof shown);
    lobbypage_text(24, UI_STYLE_REGULAR, shown, 227 + x, y + 31,
                   selected || own ? LOBBY_WHITE : LOBBY_WARM_WHITE, 255, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
    snprintf(text, sizeof text, "%d", data.rank);
    lobbypage_text(24, UI_STYLE_REGULAR, text, 860 + x, y + 31, selected ? LOBBY_WHITE : LOBBY_WARM_WHITE,
                   255, UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
    snprintf(text, sizeof text, "%d", data.points);
    lobbypage_text(24, UI_STYLE_REGULAR, text, 1293 + x, y + 31, selected ? LOBBY_WHITE : LOBBY_MUTED, 255,
                   UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
}

} // namespace

void lobbypage_leaderboard_list(double left, double width, double top, double) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyState* s = d.view ? d.view->lobby : nullptr;
    if (!s) return;
    lobbypage_column_head("PLAYER", 227, 271, UI_ALIGN_LEFT);
    lobbypage_column_head("RANK", 860, 271, UI_ALIGN_CENTRE);
    lobbypage_column_head("MATCHES", 1293, 271, UI_ALIGN_CENTRE);
    const LobbyListRow* rows = g_rows;
    int count = 0, selected = -1, first = g_first;
    // The rows come from the list's own record and g_first stays untouched, so new ranking data
    // cannot alter the tab while it leaves. No row counts as selected.
    if (lobbypage_drawing_frozen) {
        // The outgoing tab: the rows drawn last, where they stood.
        rows = g_leaderboard.previous;
        count = clampi(g_leaderboard.row_count, 0, LOBBY_RANKING_MAX);
    } else {
        count = clampi(s->ranking.count, 0, LOBBY_RANKING_MAX);
        int32_t map[LOBBY_LIST_ROWS];
        lobbypage_item_rows(156, map);
        for (int i = 0; i < count; i++) {
            const LobbyRankingEntry& e = s->ranking.entries[i];
            LobbyListRow& r = g_rows[i];
            // Cleared first, so nothing of last frame's longer name or data remains.
            r = LobbyListRow{};
            r.item_position = map[i];
            snprintf(r.key, sizeof r.key, "%s", e.name);
            memcpy(r.data, e.name, LOBBY_NAME_SIZE);
            const LeaderboardData data = {i + 1, e.rank, e.points};
            memcpy(r.data + LOBBY_NAME_SIZE, &data, sizeof data);
            // A negative item position means the row can't be the selected one, even when the
            // view's selection is negative too.
            if (r.item_position >= 0 && r.item_position == d.view->selected) selected = i;
        }
        // The selected row kept in view by the lists' rule: a row from either edge.
        first = g_first = lobbypage_first_row(selected, g_first, 10, count);
    }
    // Says so only once the ranking is known; before that the list is drawn empty without a
    // message.
    if (s->ranking.known && count == 0) {
        lobbypage_text(21, UI_STYLE_REGULAR, lobbypage_tr("No ranked players yet."), 720 + d.shift_x, 330,
                       LOBBY_MUTED, lobbypage_alpha(255), UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
        return;
    }
    lobbypage_list(&g_leaderboard, rows, count, selected, left, width, top, 10, first, leaderboard_row,
                   nullptr, 156);
}

// Ranks climb from the bottom row in a winding path, eight a row, odd rows running right to left.
// k = 7 is at x 1182 in the lowest row, k = 8 straight above it, and k = 47 ends at the top left,
// x 258.
void lobbypage_ranks_place(int k, double top, double* x, double* y) {
    const int q = k / 8, e = k % 8;
    *x = 258 + 132 * (q % 2 == 0 ? e : 7 - e);
    *y = top + 58 + (5 - q) * 138;
}
