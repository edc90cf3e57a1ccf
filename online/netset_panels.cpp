// The set-end panels: the game's closed panels captured at a set's end and slid open over the
// room page; the set screen's cover and its fade; the score panel's record.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "draw/renderer.h"
#include "online/lobby_state.h"
#include "online/netset_hooks.h"
#include "online/netset_internal.h"
#include "runtime/gmem.h"
#include "base/log.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"

// The triangle limit is per panel and sizes the coordinate arrays, at three corners a triangle.
// The picture size is the coordinate space those corners are in, whatever size the captured pixels
// have.
enum { PANELS = 7, PANEL_TRIANGLES = 1024, OPENING_STEPS = 32, PICTURE_W = 640, PICTURE_H = 480 };

// The corners are in picture pixels, while centre, position and velocity are in the game's own
// units; the fitted scale joins the two. Phase 1 waits, 2 slides and 3 has arrived.
struct Panel {
    double xs[PANEL_TRIANGLES * 3], ys[PANEL_TRIANGLES * 3];
    int32_t count;
    double centre, position, velocity;
    int32_t wait, steps, phase;
};

static struct {
    UiPicture picture;
    int32_t captured;
    Panel panels[PANELS];
    double scale;
    // The initialiser goes by position, so a field added above must be added here too, or the -1
    // lands in the wrong one and an opening seems to be running.
    int32_t counter; // -1 when not opening
} panels = {0, 0, {}, 0.0, -1};
static UiDrawList panel_list;

// Also true between capture and opening, when the counter is still -1.
int netset_panels_running(void) {
    return panels.counter >= 0 || panels.captured;
}

// Takes the pixels once for all panels, then each panel's triangles, and fits how many pixels one
// game unit covers. Returns 0 if the pixels can't be read or the picture can't be made.
int netset_panels_capture(void) {
    int32_t width = 0, height = 0;
    uint32_t* pixels = paint_read_panels(&width, &height);
    if (!pixels || width <= 0 || height <= 0) {
        free(pixels);
        return 0;
    }
    if (panels.picture) ui_picture_free(panels.picture);
    panels.picture = ui_picture_add(width, height, pixels);
    free(pixels);
    if (!panels.picture) return 0;
    panels.captured = 1;
    double sum_c = 0, sum_m = 0;
    double centres[PANELS], means[PANELS];
    int with = 0;
    for (int i = 0; i < PANELS; ++i) {
        Panel& p = panels.panels[i];
        p.count = paint_panel_triangles(i, p.xs, p.ys, PANEL_TRIANGLES);
        if (p.count <= 0) continue;
        float x = 0, target = 0;
        int32_t wait = 0, steps = 0;
        if (netset_hooks.panel_geometry) netset_hooks.panel_geometry(i, &x, &wait, &steps, &target);
        double mean = 0;
        for (int k = 0; k < p.count * 3; ++k)
            mean += p.xs[k];
        mean /= p.count * 3;
        // Panels without triangles are skipped, so these arrays are packed by the running count
        // and not by panel number.
        centres[with] = x;
        means[with] = mean;
        sum_c += x;
        sum_m += mean;
        with++;
    }
    // The slope of a least-squares line from game centre to mean pixel x. Centres -1, 0, 1 with
    // means 120, 320, 520 give 400 / 2 = 200 pixels a unit. With fewer than two panels, or all
    // centres equal, it stays 0 and the panels don't move.
    panels.scale = 0;
    if (with > 1) {
        const double ac = sum_c / with, am = sum_m / with;
        double num = 0, den = 0;
        for (int i = 0; i < with; ++i) {
            num += (centres[i] - ac) * (means[i] - am);
            den += (centres[i] - ac) * (centres[i] - ac);
        }
        panels.scale = den == 0 ? 0 : num / den;
    }
    log_line("the game's panels taken (%dx%d; %d panels, %.1f pixels a unit)", width, height, with,
             panels.scale);
    return 1;
}

void netset_panels_watch(void) {
    if (!netset.panels_flag) {
        // With the flag down, a capture that was never opened is dropped, but one being opened is
        // kept until its last step.
        panels.captured = panels.counter >= 0 ? panels.captured : 0;
        return;
    }
    paint_set_panel_mode(1);
    const uint8_t* request = gmem_port_request();
    int32_t active, kind, frames_left, step;
    // The game's transition record: active, kind, colour, frames left, frames total, step.
    memcpy(&active, request, 4);
    memcpy(&kind, request + 4, 4);
    memcpy(&frames_left, request + 12, 4);
    memcpy(&step, request + 20, 4);
    // Closed means step 2, or the last three frames of step 1. A failed capture leaves the
    // captured flag down, so the next call tries again while this still holds.
    const int closed = active && kind == 6 && (step == 2 || (step == 1 && frames_left <= 3));
    if (closed && !panels.captured) netset_panels_capture();
}

// Starts the slide from freshly read geometry. Returns 0, with no opening running, when there is
// no captured picture to show.
int netset_panels_open(void) {
    paint_set_panel_mode(0);
    if (!panels.captured || !panels.picture) {
        panels.counter = -1;
        return 0;
    }
    panels.counter = 0;
    for (int i = 0; i < PANELS; ++i) {
        Panel& p = panels.panels[i];
        float x = 0, target = 0;
        int32_t wait = 0, steps = 0;
        if (netset_hooks.panel_geometry) netset_hooks.panel_geometry(i, &x, &wait, &steps, &target);
        p.centre = p.position = x;
        p.wait = wait;
        p.steps = steps;
        // With 10 steps from 0 to 5 the panel moves 0.5 a step. With no steps the huge velocity
        // throws it past the drawing limit in its single move.
        p.velocity = steps <= 0 ? (target - x) * 1e9 : (target - x) / steps;
        p.phase = 1;
    }
    return 1;
}

void netset_ask_set_aside_again(int panels_opening);

void netset_panels_step(void) {
    netset_ask_set_aside_again(panels.counter >= 0);
    if (panels.counter < 0) return;
    if (panels.counter >= OPENING_STEPS) {
        // The layer's draw list refers to the picture, so it is taken down before the picture is
        // freed.
        paint_set_over_layer(nullptr, 0);
        if (panels.picture) ui_picture_free(panels.picture);
        panels.picture = 0;
        panels.counter = -1;
        panels.captured = 0;
        return;
    }
    // At counter 0 the panels are drawn where they were captured; movement starts with the next
    // step.
    if (panels.counter > 0) {
        for (Panel& p : panels.panels) {
            // A wait of 0 starts sliding on the first moving step, and a wait of 3 on the fourth.
            // The slide's first move happens in the same step.
            if (p.phase == 1 && --p.wait <= -1) p.phase = 2;
            if (p.phase == 2) {
                p.position += p.velocity;
                if (--p.steps <= 0) p.phase = 3;
            }
        }
    }
    {
        ui_list_begin(&panel_list, PICTURE_W, PICTURE_H);
        for (const Panel& p : panels.panels) {
            const double offset = (p.position - p.centre) * panels.scale;
            if (offset < -2000 || offset > 2000) continue;
            for (int t = 0; t < p.count; ++t) {
                double xs[3], us[3], vs[3];
                for (int k = 0; k < 3; ++k) {
                    xs[k] = p.xs[t * 3 + k] + offset;
                    // Texture coordinates come from the unshifted corners, so a panel carries its
                    // own part of the picture along as it slides. Only x is shifted.
                    us[k] = p.xs[t * 3 + k] / double(PICTURE_W);
                    vs[k] = p.ys[t * 3 + k] / double(PICTURE_H);
                }
                ui_draw_picture_triangle(&panel_list, panels.picture, xs, p.ys + t * 3, us, vs);
            }
        }
        paint_set_over_layer(&panel_list, 1);
    }
    panels.counter++;
}

// For tests: the opening's counter and the scale.
int netset_panels_counter(void) {
    return panels.counter;
}
double netset_panels_scale(void) {
    return panels.scale;
}

// ---- The set screen's cover.
static int32_t fade_step_count = -1; // -1 no fade

void netset_fade_start(void) {
    fade_step_count = 0;
}
// Returns 1 just once, on the 22nd call after the start, and ends the fade there.
int netset_fade_step(void) {
    if (fade_step_count < 0) return 0;
    if (++fade_step_count >= 22) {
        fade_step_count = -1;
        return 1;
    }
    return 0;
}
int netset_fade_active(void) {
    return fade_step_count >= 0;
}
// A running fade comes first: 13 a step, so step 19 gives 247 and step 20 is capped at 255.
// Otherwise the cover is full for 9 set frames and then clears, from 255 at frame 9 to 34 at frame
// 26, then 0.
int netset_cover_alpha(void) {
    if (fade_step_count >= 0) return 13 * fade_step_count > 255 ? 255 : 13 * fade_step_count;
    if (netset_state() != NETSET_RUNNING) return 0;
    const uint32_t since = netset.set_frame - netset.cover_from;
    if (since < 9) return 255;
    if (since < 27) return int(372 - 13 * since);
    return 0;
}

// ---- The score panel's record.
int32_t netset_score_delay_of_other(void);
void netset_roll_stats(int32_t* rollbacks, int32_t* deepest, int32_t* last, int32_t* again);
int netset_round_winner(void);

// Fills the caller's record only on success; outside a running set it returns 0 and leaves it
// untouched. The shared set fields are copied under the lock, which is released before the helpers
// below are called.
int netset_score_info(NetScoreInfo* out) {
    if (netset_state() != NETSET_RUNNING || !out) return 0;
    NetScoreInfo r = {};
    netset_lock();
    const NetSet& n = netset;
    memcpy(r.names, n.names, sizeof r.names);
    r.names[0][15] = r.names[1][15] = 0;
    r.wins[0] = n.shown_wins_1 + int32_t(n.counters[C_WINS_1]);
    r.wins[1] = n.shown_wins_2 + int32_t(n.counters[C_WINS_2]);
    const int watching = n.counters[C_WATCHING] != 0;
    const int end_screen = n.counters[C_END_SCREEN] != 0;
    const int side = n.side;
    const int own_delay = int(n.counters[C_OWN_DELAY]);
    const int told = n.line.peer_delay_plus_1;
    r.first_to = n.shown_first_to;
    r.ping = watching ? int32_t(n.counters[C_WATCH_RTT]) : n.round_trip_ms;
    netset_unlock();
    // Until the end screen counter is set, the winner of the round is added on top of the stored
    // wins.
    if (!end_screen) {
        const int w = netset_round_winner();
        if (w == 0 || w == 1) r.wins[w]++;
    }
    if (watching) {
        r.delays[0] = r.delays[1] = -1;
        r.rollback_depth = -1;
        r.own_side = 0;
    } else {
        int32_t last = 0;
        netset_roll_stats(nullptr, nullptr, &last, nullptr);
        int other = netset_score_delay_of_other();
        // The room's listing is preferred. The peer's own figure is stored plus one so that 0
        // means not told: 4 means a delay of 3.
        if (other < 0) other = told ? told - 1 : -1;
        // Side is 1 or 2: side 1 fills slot 0 and puts the other player in slot 1, side 2 the
        // reverse.
        r.delays[side - 1] = own_delay;
        r.delays[2 - side] = other;
        r.rollback_depth = last;
        r.own_side = side;
    }
    *out = r;
    return 1;
}

// The other player's delay setting as the room lists it, looked up once a set.
static uint32_t looked_up_for = 0xFFFFFFFFu;
static int32_t looked_up_delay = -1;

int32_t netset_score_delay_of_other(void) {
    const uint32_t key = netset.begun_at;
    if (looked_up_for != key) {
        // The key is stored before the lookup, so a player who isn't found is also remembered and
        // not searched for again in the same set.
        looked_up_for = key;
        static LobbyState snapshot;
        lobby_snapshot(&snapshot);
        looked_up_delay = lobby_room_delay(&snapshot.room, netset.peer_name);
    }
    return looked_up_delay < 0 ? -1 : looked_up_delay;
}
