// The room panel of the room page: the action buttons, the next-match banner with its ready
// animation and VS disc, the queue and the spectators with their own row motion, and the
// empty places.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_header.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "online/online_menu.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Draws the room page from the lobby state: lobbypage_room_panel places the buttons, the banner,
// the queued players, the spectators and the free places from top to bottom. Two globals carry
// animation state between frames, this one for the rows and the next for the banner. A row passes
// through lobbypage_queue_row_place, which matches it by name with the previous frame, and
// lobbypage_queue_rows_end must follow once all rows are placed, as it finds the rows that left
// and stores the current ones. Motion is computed from start stamps, where 0 means no animation,
// and lobbypage_animate is called while one runs.
LobbyQueueMotion lobbypage_queue_motion;
// Holds the name, ready state and clock last seen for each seat, so that the banner can tell a
// change of readiness from a change of player.
LobbyBannerState lobbypage_banner_state;

namespace {

constexpr uint32_t LIGHT_ORANGE = 0xFFC46B, READY_BLUE = 0x5EA8FF, DEEP_BLUE = 0x3D8BFF,
                   READY_GREEN = 0x3FD877, EDITING = 0x9AA0A8, DARK = 0x1C1306;
// Durations in milliseconds. Rows move over GLIDE_MS and fade over APPEAR_MS; the banner uses
// SWEEP_MS for its change of look, TAG_MS for the tag and FILL_MS for a seat's fill.
constexpr double GLIDE_MS = 280, APPEAR_MS = 220, SWEEP_MS = 380, TAG_MS = 260, FILL_MS = 340;
const char* const DASH = "\xE2\x80\x94";

// A stamp of 0 stands for "no animation", so a frame time of 0 is stored as 1.
uint64_t now_stamp(void) {
    return lobbypage_frame.now ? lobbypage_frame.now : 1;
}

// Turns a design x into a canvas position: with origin 100 and scale 1.5, 58 becomes 187. py does
// the same for y, and units scales a length without the origin.
double px(double x) {
    return lobbypage_frame.canvas.origin_x + x * lobbypage_frame.canvas.scale;
}
double py(double y) {
    return lobbypage_frame.canvas.origin_y + y * lobbypage_frame.canvas.scale;
}
double units(double v) {
    return v * lobbypage_frame.canvas.scale;
}

const LobbyState* lobby(void) {
    return lobbypage_frame.view ? lobbypage_frame.view->lobby : nullptr;
}

double text(double size, int style, const char* t, double x, double y, uint32_t colour, int align,
            int shadow = UI_SHADOW_DARK, double spacing = 0) {
    return lobbypage_text(size, style, t, x, y, colour, 255, align, shadow, spacing);
}

// Sets the opacity relative to the frame's own instead of stacking on the last value, so
// set_opacity(1) returns to the frame's opacity.
void set_opacity(double factor) {
    ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity * lobbypage_clamp01(factor));
}

// Keeps at most 15 bytes, and turns null into an empty name. Stored names are cut this way, so a
// name must go through here before it is compared with them by strcmp.
void copy_name(char out[17], const char* name) {
    snprintf(out, 17, "%.15s", name ? name : "");
}

int is_ready_name(const LobbyRoom& room, const char* name) {
    for (int i = 0; i < lobbypage_clamp(room.ready_count, 0, LOBBY_ROOM_READY_MAX); i++)
        if (strncmp(room.ready[i], name, LOBBY_NAME_SIZE) == 0) return 1;
    return 0;
}

// ---- The action row.

void action_row(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    struct Button {
        int key;
        const char* label;
    } buttons[4];
    int n = 0;
    // Ready and Watch share key 8, and Ready wins when both are offered. That leaves at most four
    // buttons, the size of the array.
    if (v->ready_offered)
        buttons[n++] = {8, "Ready"};
    else if (v->watch_offered)
        buttons[n++] = {8, "Watch"};
    buttons[n++] = {3, "Input Delay"};
    if (v->spectate_offered) buttons[n++] = {2, v->not_a_member ? "Join Queue" : "Spectate"};
    if (v->skip_offered) buttons[n++] = {6, "Skip Turn"};
    // The buttons share 900 units with gaps of 12: four are 216 wide each, and a single one takes
    // all 900. n is at least 1 because Input Delay is added unconditionally.
    const double w = (900 - (n - 1) * 12.0) / n;
    for (int i = 0; i < n; i++)
        lobbypage_key_row(58 + i * (w + 12), 192, w, buttons[i].key, buttons[i].label, 23);
}

// ---- The banner's looks.

void base_box(double top) {
    ui_rounded_box(lobbypage_frame.list, px(58), py(top + 22), px(958), py(top + 142), units(3),
                   ui_rgba(0xFFC83C, 8), ui_rgba(0xFFC83C, 8), 0);
}
void base_outline(double top) {
    ui_rounded_outline(lobbypage_frame.list, px(58), py(top + 22), px(958), py(top + 142), units(3), units(1),
                       ui_rgba(LOBBY_AMBER, 87));
}

// The blue look of both seats ready; reveal 0..1 opens the gradient halves from the outer ends.
void blue_look(double top, double reveal) {
    UiDrawList* list = lobbypage_frame.list;
    ui_rounded_glow(list, px(58), py(top + 22), px(958), py(top + 142), units(3), units(22),
                    ui_rgba(DEEP_BLUE, 40), 0);
    // Each half grows to 450, half of the banner. At reveal 0.5 they cover 58 to 283 and 733 to
    // 958; at 1 they meet at 508. The glow and the outline ignore reveal, so during the sweep they
    // come in through the list's opacity.
    const double half = 450 * lobbypage_clamp01(reveal);
    if (half > 0) {
        ui_rounded_box(list, px(58), py(top + 22), px(58 + half), py(top + 142), units(3),
                       ui_rgba(DEEP_BLUE, 66), ui_rgba(DEEP_BLUE, 15), 0);
        ui_rounded_box(list, px(958 - half), py(top + 22), px(958), py(top + 142), units(3),
                       ui_rgba(DEEP_BLUE, 15), ui_rgba(DEEP_BLUE, 66), 0);
    }
    ui_rounded_outline(list, px(58), py(top + 22), px(958), py(top + 142), units(3), units(1),
                       ui_rgba(READY_BLUE, 255));
}

// How far a seat's green fill has opened: rising from 0 to 1 after the seat becomes ready and
// falling back after it stops. A clock of 0 gives the end state at once.
double seat_fraction(const LobbySeatClock& seat) {
    const double t = seat.clock ? lobbypage_clamp01(lobbypage_since(seat.clock) / FILL_MS) : 1;
    if (t < 1) lobbypage_animate();
    return seat.ready ? ui_ease_out(t) : 1 - ui_ease_out(t);
}

void green_fills(double top) {
    const LobbyBannerState& b = lobbypage_banner_state;
    for (int seat = 0; seat < 2; seat++)
        lobbypage_seat_fill(58, 900, top + 22, seat, seat_fraction(b.seats[seat]), 1, READY_GREEN);
}

void vs_disc(double top) {
    const LobbyDraw& d = lobbypage_frame;
    // 508 is the middle of the banner, which spans 58 to 958, and top + 82 the middle of its
    // 120-high seat area.
    const double X = px(508), Y = py(top + 82);
    const double radii[3] = {units(43.84), units(41.01), units(36.77)};
    lobbypage_vs_disc(X, Y, radii);
    ui_label_centred_shifted(&d.canvas, 34, UI_STYLE_ITALIC, "VS", 508, top + 82, DARK, 255);
    lobbypage_restore_clip();
}

// ---- Queue rows.

int starts_with_hash(const char* name) {
    return name && name[0] == '#';
}

// Makes sure this frame's rows are begun: at the first placement of a frame the rows of the
// frame before become the previous ones (or none when the panel was not drawn then).
void queue_frame_begins(void) {
    LobbyQueueMotion& m = lobbypage_queue_motion;
    const uint32_t frame = lobbypage_frame_record.frames;
    // Both placing a row and ending the rows call this, so it must act once per frame; a second
    // run would throw away the rows placed so far.
    if (m.frame_stamp == frame) return;
    // Not drawn the frame before: the rows stand at their places at once.
    m.fresh = m.frame_stamp == 0 || m.frame_stamp + 1 != frame;
    // Old rows and leavers are dropped, so nothing glides from or fades out of a position the
    // panel had before it was hidden.
    if (m.fresh) {
        m.previous_count = 0;
        m.leaving_count = 0;
    }
    // The last frame's rows are already in previous, copied there by lobbypage_queue_rows_end, so
    // the list can be reused from the start.
    m.row_count = 0;
    m.frame_stamp = frame;
}

// The row's height at this moment, eased between origin and target. From 450 to 520 with the
// easing at 0.5 it is 485. Without a glide it is the target.
double row_y(const LobbyQueueRow& r) {
    if (!r.glide_start) return r.target;
    const double t = lobbypage_clamp01(lobbypage_since(r.glide_start) / GLIDE_MS);
    if (t < 1) lobbypage_animate();
    return r.origin + (r.target - r.origin) * ui_ease_out(t);
}

} // namespace

// ---- The panel.

void lobbypage_room_panel(void) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyState* s = lobby();
    // lobbypage_room_banner reads the lobby state without a check of its own, so this return has
    // to come before it.
    if (!s) return;
    const LobbyRoom& room = s->room;
    action_row();
    double y = lobbypage_room_banner(268) + 18; // 428
    const int players = lobbypage_clamp(room.member_count, 0, LOBBY_ROOM_MEMBERS_MAX);
    const int watchers = lobbypage_clamp(room.watcher_count, 0, LOBBY_ROOM_MEMBERS_MAX);
    lobbypage_focus_card_begins();
    // The y of the lowest row placed, or -1 while there is none; the free places below are bounded
    // by it.
    double last = -1;
    // The first two members sit in the banner. The queue therefore starts at index 2, which shows
    // as number 1, while the item index stays the member's own index.
    if (players > 2) {
        text(13, UI_STYLE_REGULAR, lobbypage_tr("PLAYER QUEUE"), 84, y + 6.5, LIGHT_ORANGE, UI_ALIGN_LEFT,
             UI_SHADOW_DARK, 0.16);
        text(13, UI_STYLE_REGULAR, lobbypage_tr("MATCHES"), 601, y + 6.5, LOBBY_DIM, UI_ALIGN_CENTRE,
             UI_SHADOW_DARK, 0.16);
        text(13, UI_STYLE_REGULAR, lobbypage_tr("DC RATE"), 709, y + 6.5, LOBBY_DIM, UI_ALIGN_CENTRE,
             UI_SHADOW_DARK, 0.16);
        text(13, UI_STYLE_REGULAR, lobbypage_tr("LATENCY"), 939, y + 6.5, LOBBY_DIM, UI_ALIGN_RIGHT,
             UI_SHADOW_DARK, 0.16);
        y += 22;
        // Rows are 62 high and 70 apart, leaving 8 units between them.
        for (int i = 2; i < players; i++, y += 70) {
            lobbypage_queue_row_animated(room.members[i], y, i - 1, i);
            last = y;
        }
    }
    if (watchers > 0) {
        y += 4;
        text(13, UI_STYLE_REGULAR, lobbypage_tr("SPECTATING"), 84, y + 6.5, LIGHT_ORANGE, UI_ALIGN_LEFT,
             UI_SHADOW_DARK, 0.16);
        y += 22;
        for (int i = 0; i < watchers; i++, y += 70) {
            // Spectators get number 0, which draws no number, and item indices from 8 up to keep
            // them apart from the members.
            lobbypage_queue_row_animated(room.watchers[i], y, 0, 8 + i);
            last = y;
        }
    }
    // The free places, from the bottom up.
    double places[LOBBY_ROOM_MEMBERS_MAX];
    int place_count = 0;
    // Zero or less when the room is full, in which case the loop does not run.
    int free = room.settings.room_size - players - watchers;
    // Counting up from 978 in steps of 70, the last place above the limit of 418 is 488, so at
    // most eight are shown. The loop also stops on reaching the last row.
    for (double at = 978;
         at > 418 && (last < 0 || at >= last) && free > 0 && place_count < LOBBY_ROOM_MEMBERS_MAX;
         at -= 70, free--) {
        char key[16];
        // Numbered from the bottom, so a given key keeps the same target from frame to frame when
        // the number of free places changes.
        snprintf(key, sizeof key, "#empty%d", place_count);
        double shown, slide, opacity;
        // Only the height matters here: for a '#' key slide stays 0 and opacity stays 1.
        lobbypage_queue_row_place(key, at, 0, &shown, &slide, &opacity);
        places[place_count++] = shown;
    }
    // Runs after all placements, since a row not yet placed would be taken for one that left. The
    // free places are drawn after it, on top of the rows fading out.
    lobbypage_queue_rows_end();
    for (int i = 0; i < place_count; i++)
        lobbypage_empty_seat(places[i]);
    lobbypage_focus();
    ui_list_set_opacity(d.list, d.opacity);
}

// Brings the seat clocks up to date, derives the progress of each animation from them and then
// draws from back to front. Returns the banner's lower edge, from which the panel continues.
double lobbypage_room_banner(double T) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    const LobbyState* s = lobby();
    LobbyBannerState& b = lobbypage_banner_state;
    const LobbyRoom& room = s->room;
    const int players = lobbypage_clamp(room.member_count, 0, LOBBY_ROOM_MEMBERS_MAX);
    // An empty string stands for a free seat; it can't be ready or show a selection frame.
    const char* names[2] = {players > 0 ? room.members[0] : "", players > 1 ? room.members[1] : ""};
    // P is a running match, in which each occupied seat counts as ready. L is a room without
    // readying and with no match running: it gets grey fills, no tag and no blue look.
    const int P = room.set_running != 0;
    const int L = room.no_ready && !P;
    int ready[2];
    for (int i = 0; i < 2; i++)
        ready[i] = names[i][0] && (is_ready_name(room, names[i]) || P);
    const int both = ready[0] && ready[1];
    // While drawing is frozen the stored state is left alone, so the change is noticed by the
    // first frame that is not frozen.
    if (!lobbypage_drawing_frozen) {
        for (int i = 0; i < 2; i++) {
            LobbySeatClock& seat = b.seats[i];
            char name[17];
            copy_name(name, names[i]);
            // Another player in the seat takes over that player's ready state at once, with the
            // clock at 0. Only a change under the same name starts the fill, so a swap in the
            // order does not look like someone readying.
            if (strcmp(name, seat.name) != 0) {
                memcpy(seat.name, name, sizeof name);
                seat.ready = ready[i];
                seat.clock = 0;
            } else if (ready[i] != seat.ready) {
                seat.ready = ready[i];
                seat.clock = now_stamp();
            }
        }
        if (both != b.both) {
            b.both = both;
            // A change of names alone starts no animation.
            b.both_clock = b.seats[0].clock || b.seats[1].clock ? now_stamp() : 0;
        }
    }
    // Progress of the change between the two looks; 1 means settled, also when no animation was
    // started.
    const double m = b.both_clock ? lobbypage_clamp01(lobbypage_since(b.both_clock) / SWEEP_MS) : 1;
    if (m < 1) lobbypage_animate();
    b.sweep = m;
    const double N = ui_ease_out(m);
    // The title, and the both-ready tag beside it.
    const char* title = lobbypage_tr(P ? "MATCH CURRENTLY IN PLAY" : "NEXT MATCH");
    const double tw =
        text(13, UI_STYLE_REGULAR, title, 84, T + 6.5, LIGHT_ORANGE, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0.16);
    // The tag outlives both by the length of the sweep so that it can fade out.
    if (!P && !L && (both || m < 1)) {
        const double a0 = b.both_clock ? lobbypage_clamp01(lobbypage_since(b.both_clock) / TAG_MS) : 1;
        // 130 ms after the change the opacity is 0.5 in either direction. Fading in, the tag also
        // moves left into place from 10 units to the right; fading out, it moves back.
        const double a = both ? a0 : 1 - a0;
        set_opacity(a);
        text(13, UI_STYLE_REGULAR, lobbypage_tr("BOTH READY \xC2\xB7 STARTING"),
             84 + tw + 14 + (1 - ui_ease_out(a)) * 10, T + 6.5, READY_BLUE, UI_ALIGN_LEFT, UI_SHADOW_DARK,
             0.16);
        set_opacity(1);
    }
    // The seat area.
    base_box(T);
    if (L) {
        base_outline(T);
        for (int i = 0; i < 2; i++)
            if (ready[i]) lobbypage_seat_fill(58, 900, T + 22, i, 1, 1, EDITING);
    } else if (m >= 1 && both) {
        blue_look(T, 1);
    } else if (m >= 1) {
        base_outline(T);
        green_fills(T);
    } else {
        // The share of the blue look: 0 to 1 when both become ready, 1 to 0 when that ends. Amber
        // and green are drawn at 1 - u and blue over them at u, which also opens its halves.
        const double u = both ? N : 1 - N;
        set_opacity(1 - u);
        base_outline(T);
        green_fills(T);
        set_opacity(u);
        blue_look(T, u);
        set_opacity(1);
    }
    lobbypage_restore_clip();
    // The selected seat's gold frame, fading towards the middle.
    for (int i = 0; i < 2; i++) {
        if (!names[i][0] || !lobbypage_is_selected(109, i)) continue;
        // Each seat is 404 wide, 58 to 462 and 554 to 958, which leaves 92 units in the middle for
        // the VS disc.
        const double x0 = i == 0 ? 58 : 554, x1 = i == 0 ? 462 : 958;
        const uint32_t solid = ui_rgba(LOBBY_GOLD, 255), clear = ui_rgba(LOBBY_GOLD, 0);
        ui_rounded_outline_two(d.list, px(x0), py(T + 22), px(x1), py(T + 142), units(3), units(2),
                               i == 0 ? solid : clear, i == 0 ? clear : solid);
    }
    const int blue = both && !L;
    for (int i = 0; i < 2; i++) {
        // The plain progress of the seat's clock, neither eased nor reversed for a seat that stops
        // being ready, unlike seat_fraction.
        const double t =
            b.seats[i].clock ? lobbypage_clamp01(lobbypage_since(b.seats[i].clock) / FILL_MS) : 1;
        lobbypage_seat(i == 0 ? 58 : 554, T + 22, 404, names[i], i, blue, t);
    }
    // Drawn last, so the disc lies over the fills and the seats.
    vs_disc(T);
    (void)v;
    return T + 142;
}

// Fills one half of the area from its outer edge inwards, seat 0 from the left and seat 1 from the
// right. With left 58, width 900 and fraction 0.5, the fill is 225 wide: 58 to 283, or 733 to 958.
void lobbypage_seat_fill(double left, double width, double top, int seat, double fraction, double opacity,
                         uint32_t colour) {
    const LobbyDraw& d = lobbypage_frame;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(fraction > 0) || !(opacity > 0)) return;
    fraction = lobbypage_clamp01(fraction);
    const double w = width / 2 * fraction;
    const double x0 = seat == 0 ? left : left + width - w, x1 = x0 + w;
    // The colour is strongest at the outer edge and fades to nothing towards the middle. Adding
    // 0.5 rounds the alpha; opacity 0.5 gives 41 here and 128 for the bar.
    const uint32_t outer = ui_rgba(colour, (uint32_t)(82 * lobbypage_clamp01(opacity) + 0.5)),
                   inner = ui_rgba(colour, 0);
    ui_rounded_box(d.list, px(x0), py(top), px(x1), py(top + 120), units(3), seat == 0 ? outer : inner,
                   seat == 0 ? inner : outer, 0);
    const uint32_t bar = ui_rgba(colour, (uint32_t)(255 * lobbypage_clamp01(opacity) + 0.5));
    // The solid bar marks the outer edge at its full 3 units, however little the fill has opened.
    if (seat == 0)
        ui_fill_rect(d.list, px(x0), py(top), px(x0 + 3), py(top + 120), bar);
    else
        ui_fill_rect(d.list, px(x1 - 3), py(top), px(x1), py(top + 120), bar);
}

// ---- Queue row motion.

void lobbypage_queue_row_place(const char* name, double target, int number, double* y, double* slide,
                               double* opacity) {
    // The outputs get their resting values before either early return, so a caller can draw with
    // them in each case.
    LobbyQueueMotion& m = lobbypage_queue_motion;
    *y = target;
    *slide = 0;
    *opacity = 1;
    if (lobbypage_drawing_frozen) return;
    queue_frame_begins();
    if (m.row_count >= LOBBY_QUEUE_ROWS) return; // drawn at its place, without motion
    LobbyQueueRow& r = m.rows[m.row_count++];
    // The slot still holds a row of an earlier frame, whose stamps would otherwise start a false
    // motion.
    r = LobbyQueueRow{};
    copy_name(r.name, name);
    r.target = target;
    r.number = number;
    r.origin = target;
    int found = -1;
    for (int i = 0; i < m.previous_count && found < 0; i++)
        if (strcmp(m.previous[i].name, r.name) == 0) found = i;
    if (found >= 0) {
        const LobbyQueueRow& p = m.previous[found];
        // The stamp is carried along, so a fade begun in an earlier frame goes on instead of
        // restarting.
        r.appear_start = p.appear_start;
        if (p.target != target) {
            // A new target starts a new glide from where the row is now, not from its old target.
            // A row at 485 on its way to 520 that is sent back to 450 sets off from 485, without a
            // jump.
            r.origin = lobbypage_queue_row_y(found);
            r.glide_start = now_stamp();
        } else {
            r.origin = p.origin;
            r.glide_start = p.glide_start;
        }
    } else if (!starts_with_hash(r.name) && !m.fresh) {
        r.appear_start = now_stamp();
    }
    *y = row_y(r);
    if (r.appear_start) {
        const double age = lobbypage_since(r.appear_start);
        // The row comes in from 60 units to the right. It is fully opaque after 220 ms but slides
        // until 280 ms, so the longer time decides when the animation is over.
        if (age < GLIDE_MS) lobbypage_animate();
        *opacity = lobbypage_clamp01(age / APPEAR_MS);
        *slide = (1 - ui_ease_out(lobbypage_clamp01(age / GLIDE_MS))) * 60;
    }
}

// Takes an index into the previous frame's rows, not the current ones; an index outside them gives
// 0. lobbypage_queue_rows_end replaces that list.
double lobbypage_queue_row_y(int previous_row) {
    const LobbyQueueMotion& m = lobbypage_queue_motion;
    if (previous_row < 0 || previous_row >= m.previous_count) return 0;
    return row_y(m.previous[previous_row]);
}

void lobbypage_queue_rows_end(void) {
    LobbyQueueMotion& m = lobbypage_queue_motion;
    const LobbyDraw& d = lobbypage_frame;
    if (lobbypage_drawing_frozen) return;
    // Needed when no row was placed this frame: without it row_count would still describe the last
    // frame, and the rows that went would be taken as present.
    queue_frame_begins();
    for (int i = 0; i < m.previous_count; i++) {
        const LobbyQueueRow& p = m.previous[i];
        if (starts_with_hash(p.name)) continue;
        int kept = 0;
        for (int j = 0; j < m.row_count && !kept; j++)
            kept = strcmp(m.rows[j].name, p.name) == 0;
        if (kept) continue;
        // When the list is full, the newest leaver replaces the one in the last slot.
        const int at = m.leaving_count < LOBBY_QUEUE_LEAVING ? m.leaving_count++ : LOBBY_QUEUE_LEAVING - 1;
        LobbyQueueLeaving& l = m.leaving[at];
        memcpy(l.name, p.name, sizeof l.name);
        l.number = p.number;
        // The height at this moment, so a row that leaves in the middle of a glide fades out where
        // it was seen.
        l.y = row_y(p);
        l.time = now_stamp();
    }
    int kept = 0;
    for (int i = 0; i < m.leaving_count; i++) {
        const LobbyQueueLeaving& l = m.leaving[i];
        const double age = lobbypage_since(l.time);
        // A leaver ends with its fade at 220 ms, before the 280 ms slide towards -60 has finished.
        // Leavers still fading are moved to the front of the same array; kept never passes i, so
        // no unread entry is overwritten.
        if (age >= APPEAR_MS) continue;
        lobbypage_animate();
        set_opacity(1 - age / APPEAR_MS);
        // Item index -1 keeps a leaving row from being shown as selected.
        lobbypage_queue_row(l.name, ui_ease_out(lobbypage_clamp01(age / GLIDE_MS)) * -60, l.y, l.number, -1);
        m.leaving[kept++] = l;
    }
    m.leaving_count = kept;
    ui_list_set_opacity(d.list, d.opacity);
    // Comes last because the search for leavers above still needs the old list. From here on these
    // rows are what the next frame compares with.
    memcpy(m.previous, m.rows, sizeof(LobbyQueueRow) * (size_t)m.row_count);
    m.previous_count = m.row_count;
}

void lobbypage_queue_row(const char* name, double slide, double y, int number, int item_index) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyState* s = lobby();
    const double a = 58 + slide;
    const int selected = item_index >= 0 && lobbypage_is_selected(109, item_index);
    // Without a lobby state the row counts as neither the host's nor the player's own.
    const int host = s && strncmp(name, s->room.name, LOBBY_NAME_SIZE) == 0;
    const int own = s && strncmp(name, s->own_name, LOBBY_NAME_SIZE) == 0;
    if (selected)
        lobbypage_selected_row(&d.canvas, 109, a, y, 900, 62, 0);
    else
        ui_row_box(&d.canvas, a, y, 900, 62, 0);
    lobbypage_restore_clip();
    const int shadow = selected ? UI_SHADOW_WARM : UI_SHADOW_DARK;
    char value[24];
    if (number > 0) {
        snprintf(value, sizeof value, "%d", number);
        text(20, UI_STYLE_BOLD, value, a + 41, y + 31, selected ? LOBBY_WHITE : LIGHT_ORANGE, UI_ALIGN_RIGHT,
             shadow);
    }
    lobbypage_face(a + 80, y + 31, 54, name);
    char shown[64];
    // The host's name gets 60 units less, leaving space for the tag that follows it.
    lobbypage_ellipsis(name, 24, UI_STYLE_REGULAR, host ? 122 : 182, shown, sizeof shown);
    const double nw = text(24, UI_STYLE_REGULAR, shown, a + 119, y + 31,
                           selected ? LOBBY_WHITE : LOBBY_WARM_WHITE, UI_ALIGN_LEFT, shadow);
    if (host) lobbypage_tag("HOST", a + 119 + nw + 10, y + 31, selected ? LOBBY_WHITE : LIGHT_ORANGE, 255, 0);
    char matches[24], rate[24];
    // Numbers are shown for the player's own row once the stats are known; the other rows show a
    // dash.
    if (own && s->own_stats_known)
        lobbypage_row_numbers(s->own_stats[0], s->own_stats[1], s->own_stats[2], matches, rate, 24);
    else
        snprintf(matches, sizeof matches, "%s", DASH), snprintf(rate, sizeof rate, "%s", DASH);
    const uint32_t numbers = selected ? LOBBY_WHITE : LOBBY_MUTED;
    text(24, UI_STYLE_REGULAR, matches, a + 543, y + 31, numbers, UI_ALIGN_CENTRE, shadow);
    text(24, UI_STYLE_REGULAR, rate, a + 651, y + 31, numbers, UI_ALIGN_CENTRE, shadow);
    // The own row has no latency. A player with no person record is passed as -1, with both flags
    // 0.
    if (!own) {
        const LobbyPerson* p = lobbypage_person_of(s, name);
        lobbypage_latency(a + 881, y + 31, p ? p->latency : -1, p ? p->wifi : 0, p ? p->cgnat : 0, selected,
                          0, 1);
    }
}

void lobbypage_queue_row_animated(const char* name, double target_y, int number, int item_index) {
    const LobbyDraw& d = lobbypage_frame;
    double y, slide, opacity;
    // The row is drawn at the eased position, not at target_y, and the frame's opacity is restored
    // afterwards so that a fade doesn't carry over to what is drawn next.
    lobbypage_queue_row_place(name, target_y, number, &y, &slide, &opacity);
    set_opacity(opacity);
    lobbypage_queue_row(name, slide, y, number, item_index);
    ui_list_set_opacity(d.list, d.opacity);
}
