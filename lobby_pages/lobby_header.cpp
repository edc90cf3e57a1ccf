// The lobby pages' header, seats and empty places.
#include "lobby_pages/lobby_header.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

// Draws the top line of the lobby pages and the two kinds of place a room page shows: an occupied
// or empty seat, and the dashed outline of a free queue place. Everything reads the current frame
// from lobbypage_frame, whose view and lobby may both be null, so most paths carry a fallback.
// Positions are in design units and become pixels in px and py just before a shape is drawn. The
// summary is laid out from right to left: text is drawn against a running x, which then moves left
// by the width returned plus a gap.
constexpr double PI = 3.14159265358979323846;
constexpr uint32_t LIGHT_ORANGE = 0xFFC46B, READY_BLUE = 0x5EA8FF, READY_GREEN = 0x3FD877, EDITING = 0x9AA0A8;

const LobbyState* lobby(void) {
    return lobbypage_frame.view ? lobbypage_frame.view->lobby : nullptr;
}

double px(double x) {
    return lobbypage_frame.canvas.origin_x + x * lobbypage_frame.canvas.scale;
}
// Same mapping as px with the vertical origin. Lengths that have no position, such as radii and
// line widths, must be multiplied by canvas.scale by the caller instead.
double py(double y) {
    return lobbypage_frame.canvas.origin_y + y * lobbypage_frame.canvas.scale;
}

// Returns what lobbypage_text returns, which the callers use as the drawn width in design units to
// place the next item.
double text(double size, int style, const char* t, double x, double y, uint32_t colour, int align,
            double spacing = 0, double alpha = 255) {
    return lobbypage_text(size, style, t, x, y, colour, lobbypage_alpha(alpha), align, UI_SHADOW_DARK,
                          spacing);
}

int in_room(const LobbyState* s) {
    return s && s->room.id != 0;
}

} // namespace

void lobbypage_disconnect_rate(char* out, int size) {
    const LobbyState* s = lobby();
    if (s && s->own_stats_known && s->own_stats[0] > 9)
        snprintf(out, (size_t)size, "%d%%", s->own_stats[2] * 100 / s->own_stats[0]);
    else
        snprintf(out, (size_t)size, "\xE2\x80\x94");
}

// The order of the tests is the priority: the own away flag wins even inside a room, and a room
// wins over searching. The colour is written on each path, so the caller may pass an uninitialised
// variable. The text is English and the header translates it.
const char* lobbypage_status_chip(uint32_t* colour) {
    const LobbyState* s = lobby();
    *colour = LOBBY_WARM_WHITE;
    if (s && s->own_dnd) {
        *colour = LOBBY_ORANGE;
        return "Away";
    }
    if (in_room(s)) {
        if (s->room.set_running && s->room.flag17) return "Ranked (Playing)";
        // The first two members are the ones playing, so the own name must be in place 0 or 1 to
        // count as playing. With fewer than two members nobody does, and further down the list the
        // chip says queued even while a set runs.
        const int first_two = s->room.member_count > 1 && (strcmp(s->room.members[0], s->own_name) == 0 ||
                                                           strcmp(s->room.members[1], s->own_name) == 0);
        if (s->room.set_running && first_two) return "Room (Playing)";
        return "Room (Queued)";
    }
    if (s && s->seeking) {
        *colour = LIGHT_ORANGE;
        return "Ranked (Searching)";
    }
    *colour = LOBBY_GREEN;
    return "Available";
}

int lobbypage_hold_arcs(double p) {
    // Written as a negated comparison so that a NaN progress also gives no arcs. Above 1 the
    // progress counts as 1, and the product is cut down to a whole number: 0.5 gives 24 arcs, 0.99
    // gives 47, and the full 48 need a progress of 1.
    if (!(p > 0)) return 0;
    const int n = (int)(48 * (p > 1 ? 1 : p));
    return n;
}

void lobbypage_header(const char* title, int) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    const int japanese = v && v->japanese;
    lobbypage_text(38, japanese ? UI_STYLE_REGULAR : UI_STYLE_ITALIC, lobbypage_tr(title), 40, 56, UI_GOLD,
                   lobbypage_alpha(255), UI_ALIGN_LEFT, UI_SHADOW_SOFT, 0.05);
    // Other pages show the title alone. Past this line v is known to be set, but its lobby may
    // still be null.
    if (!v || (v->page_state != LOBBY_PAGE_HOME && v->page_state != LOBBY_PAGE_ROOM)) return;
    const LobbyState* s = v->lobby;
    // The right edge of the summary. From here x is the right end of whatever is drawn next, so
    // the order of the blocks below is their order from right to left, and changing a gap moves
    // everything drawn after it.
    double x = 1400;
    char value[24];
    lobbypage_disconnect_rate(value, sizeof value);
    x -= text(26, UI_STYLE_BOLD, value, x, 56, LOBBY_WHITE, UI_ALIGN_RIGHT) + 9;
    x -= text(21, UI_STYLE_REGULAR, lobbypage_tr("Disconnects"), x, 56, LOBBY_MUTED, UI_ALIGN_RIGHT, 0.06) +
         20;
    // The buffer is used again here, which works because the rate has already been drawn.
    if (s && s->own_stats_known)
        snprintf(value, sizeof value, "%d", s->own_stats[0]);
    else
        snprintf(value, sizeof value, "\xE2\x80\x94");
    x -= text(26, UI_STYLE_BOLD, value, x, 56, LOBBY_WHITE, UI_ALIGN_RIGHT) + 9;
    x -= text(21, UI_STYLE_REGULAR, lobbypage_tr("Matches"), x, 56, LOBBY_MUTED, UI_ALIGN_RIGHT, 0.06) + 24;
    // A divider one unit wide and 30 units high, from 41 to 71, centred on the line at 56 that the
    // texts share.
    ui_fill_rect(d.list, px(x - 1), py(41), px(x), py(71), ui_rgba(LOBBY_AMBER, lobbypage_alpha(56)));
    x -= 25;
    uint32_t colour;
    const char* chip = lobbypage_tr(lobbypage_status_chip(&colour));
    // The 46 extra units are the chip's padding: the text starts 32 in from the left edge, leaving
    // room for the dot at 14, and 14 units remain on the right.
    const double w = lobbypage_text_width(chip, 20, UI_STYLE_REGULAR, 0) + 46;
    const double left = x - w;
    const UiCanvas& c = d.canvas;
    ui_rounded_outline(d.list, px(left), py(39), px(x), py(73), 3 * c.scale, c.scale,
                       ui_rgba(colour, lobbypage_alpha(128)));
    // The dot is centred on the middle of the chip text's ink and not on the line at 56, so it
    // follows the glyphs actually shown, including translated ones.
    const double ink = ui_text_ink_middle(&c, 20, UI_STYLE_REGULAR, chip, 56);
    ui_disc(d.list, px(left + 14), py(ink), 4.5 * c.scale, ui_rgba(colour, lobbypage_alpha(255)), 0, 0, 0, 0);
    text(20, UI_STYLE_REGULAR, chip, left + 32, 56, colour, UI_ALIGN_LEFT);
    lobbypage_restore_clip();
    x = left - 20;
    char name[64];
    lobbypage_ellipsis(s ? s->own_name : "", 30, UI_STYLE_REGULAR, 300, name, sizeof name);
    x -= text(30, UI_STYLE_REGULAR, name, x, 56, LOBBY_WHITE, UI_ALIGN_RIGHT) + 12;
    // The key cap's size is passed in pixels and its result divided by the scale, giving a width
    // in design units. Without a key_cap callback the width is 0 and the ring is centred on x
    // itself.
    const double cap = v->key_cap ? v->key_cap(nullptr, 6, 0, 0, 34 * c.scale) / c.scale : 0;
    lobbypage_action_key(6, x - cap, 56, 34);
    const int arcs = lobbypage_hold_arcs(v->hold_progress);
    const double cx = x - cap / 2, cy = 56;
    for (int i = 0; i < arcs; i++) {
        // Each arc is a straight line spanning 7.5 degrees. Subtracting a quarter turn starts the
        // ring at the top, and since y grows downward it fills clockwise: a progress of 0.25 gives
        // 12 arcs, ending at the right-hand side.
        const double a0 = 2 * PI * i / 48 - PI / 2, a1 = 2 * PI * (i + 1) / 48 - PI / 2;
        ui_line(d.list, px(cx + 22 * cos(a0)), py(cy + 22 * sin(a0)), px(cx + 22 * cos(a1)),
                py(cy + 22 * sin(a1)), 3 * c.scale, ui_rgba(UI_GOLD, lobbypage_alpha(255)));
    }
    text(18, UI_STYLE_REGULAR, lobbypage_tr("Hold"), x - cap - 8, 56, LOBBY_MUTED, UI_ALIGN_RIGHT);
}

// Both sides share one layout, mirrored: f is the texts' outer edge, 108 units in from the seat's
// own edge, and m is the direction toward the middle, 1 for the left seat and -1 for the right.
void lobbypage_seat(double x, double y, double w, const char* name, int side, int blue, double t) {
    const LobbyState* s = lobby();
    const double g = y + 60, m = side == 0 ? 1 : -1, f = side == 0 ? x + 108 : x + w - 108;
    const int align = side == 0 ? UI_ALIGN_LEFT : UI_ALIGN_RIGHT;
    if (!name || !name[0]) {
        text(24, UI_STYLE_REGULAR, lobbypage_tr("Empty Seat"), f, g, LOBBY_DIM, align);
        return;
    }
    lobbypage_face(side == 0 ? x + 57 : x + w - 57, g, 70, name);
    char shown[64];
    lobbypage_ellipsis(name, 28, UI_STYLE_REGULAR, w - 178, shown, sizeof shown);
    const double nw = text(28, UI_STYLE_REGULAR, shown, f, g - 30, LOBBY_WHITE, align);
    // The room carries its host's name, so a match marks the host. The tag takes a left edge,
    // which is why the right-hand seat subtracts the tag's own width as well.
    if (s && strcmp(s->room.name, name) == 0) {
        const double tw = lobbypage_text_width("HOST", 14, UI_STYLE_REGULAR, 0.1) + 14;
        lobbypage_tag("HOST", side == 0 ? f + nw + 10 : f - nw - 10 - tw, g - 30, LIGHT_ORANGE,
                      lobbypage_alpha(255), 0);
    }
    // Where the state text stops on the side toward the middle. Each branch below sets it, and the
    // delay text is placed 12 units beyond it.
    double end = f;
    if (s && s->room.no_ready && !s->room.set_running) {
        const double tw =
            text(20, UI_STYLE_REGULAR, lobbypage_tr("Host making changes"), f, g, EDITING, align);
        end = f + m * tw;
    } else {
        const uint32_t colour = blue ? READY_BLUE : READY_GREEN;
        // Draws a dot and label and returns their joint width, 19 units more than the label. It
        // always draws from left to right, so for the right-hand seat the start is moved back by
        // that width to end at f. The list opacity is changed for the fade and must be put back
        // before returning.
        auto ready = [&](const char* label, double size, double alpha, double shift) {
            const double tw = lobbypage_text_width(label, size, UI_STYLE_REGULAR, 0.04);
            const double sx = (side == 0 ? f : f - (tw + 19)) + shift;
            ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity * alpha);
            ui_glow_dot(&lobbypage_frame.canvas, sx + 5, g - 1.5, 255);
            ui_disc(lobbypage_frame.list, px(sx + 5), py(g - 1.5), 5 * lobbypage_frame.canvas.scale,
                    ui_rgba(colour, 255), 0, 0, 0, 0);
            lobbypage_restore_clip();
            text(size, UI_STYLE_REGULAR, label, sx + 19, g, colour, UI_ALIGN_LEFT, 0.04);
            ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity);
            return tw + 19;
        };
        if (s && s->room.set_running) {
            end = f + m * ready(lobbypage_tr("Playing"), 22, 1, 0);
        } else {
            int listed = 0;
            // Without a lobby the loop does not run and the player counts as not ready.
            for (int i = 0; s && i < s->room.ready_count && i < LOBBY_ROOM_READY_MAX; i++)
                listed |= strcmp(s->room.ready[i], name) == 0;
            const double e = ui_ease_out(t < 0 ? 0 : t > 1 ? 1 : t);
            // The text coming in (alpha t) slides from 12 units toward the seat's outer edge,
            // the text going (alpha 1 - t) moves 12 units toward the middle: "Ready" comes in
            // for a ready player, "Not ready" for anyone else.
            const double coming = -m * 12 * (1 - e), going = m * 12 * e;
            const double ready_alpha = listed ? t : 1 - t, not_alpha = listed ? 1 - t : t;
            const double ready_shift = listed ? coming : going, not_shift = listed ? going : coming;
            const double rw = ready(lobbypage_tr("Ready"), 22, ready_alpha, ready_shift);
            ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity * not_alpha);
            const double nw2 =
                text(20, UI_STYLE_REGULAR, lobbypage_tr("Not ready"), f + not_shift, g, LOBBY_DIM, align);
            ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity);
            // Uses the width of the state that now holds, without its shift, so the delay text
            // does not slide along with the change.
            end = f + m * (listed ? rw : nw2);
        }
    }
    // A value of 0 or more is a number of frames, -1 means dynamic, and anything lower, like the
    // -2 used without a lobby, draws no delay.
    const int delay = s ? lobby_room_delay(&s->room, name) : -2;
    if (delay >= -1) {
        char line[64];
        if (delay >= 0)
            snprintf(line, sizeof line, "%s %df", lobbypage_tr("Delay"), delay);
        else
            snprintf(line, sizeof line, "%s %s", lobbypage_tr("Delay"), lobbypage_tr("Dynamic"));
        text(17, UI_STYLE_REGULAR, line, end + m * 12, g, LOBBY_MUTED, align);
    }
    // The own seat has no latency line, nor has a player who is not found or whose latency is
    // negative.
    if (s && strcmp(name, s->own_name) != 0) {
        const LobbyPerson* p = lobbypage_person_of(s, name);
        if (p && p->latency >= 0) {
            char ms[24];
            snprintf(ms, sizeof ms, "%d ms", p->latency);
            text(16, UI_STYLE_REGULAR, ms, f, g + 30, LOBBY_MUTED, align);
        }
    }
}

void lobbypage_empty_seat(double y) {
    const LobbyDraw& d = lobbypage_frame;
    const double l = 58; // the page canvas carries the slide
    const uint32_t dash = ui_rgba(LOBBY_AMBER, lobbypage_alpha(77));
    // Dashes of 6 units with gaps of 4 along the 900 by 62 outline. The end is clamped so that a
    // dash cannot pass the corner: on the short sides the last one starts at 60 and is cut to 2
    // units.
    for (double x = 0; x < 900; x += 10) {
        const double e = x + 6 < 900 ? x + 6 : 900;
        ui_fill_rect(d.list, px(l + x), py(y), px(l + e), py(y + 1), dash);
        ui_fill_rect(d.list, px(l + x), py(y + 61), px(l + e), py(y + 62), dash);
    }
    for (double yy = 0; yy < 62; yy += 10) {
        const double e = yy + 6 < 62 ? yy + 6 : 62;
        ui_fill_rect(d.list, px(l), py(y + yy), px(l + 1), py(y + e), dash);
        ui_fill_rect(d.list, px(l + 899), py(y + yy), px(l + 900), py(y + e), dash);
    }
    // Half the diagonal of a square with sides of 34 units, about 24 units before scaling.
    const double r = 17 * sqrt(2.0) * d.canvas.scale;
    ui_diamond(d.list, px(l + 137), py(y + 31), r, 0, 2 * d.canvas.scale,
               ui_rgba(LOBBY_MUTED, lobbypage_alpha(89)), 0, 0);
    text(24, UI_STYLE_REGULAR, lobbypage_tr("Empty Seat"), l + 184, y + 31, LOBBY_DIM, UI_ALIGN_LEFT);
}
