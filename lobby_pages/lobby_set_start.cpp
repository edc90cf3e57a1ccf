// The set-starting screen over the page while the two programs meet: the dark band opening
// from its middle line, the title, both players sliding in around the VS disc as it turns into
// view, and the "Connecting…" line with the set's rules and the opponent's latency.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_offers.h"
#include "lobby_pages/lobby_page_view.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

// The screen's first frame and the frame count it was last drawn in.
uint64_t g_start_ms;
uint32_t g_last_frame;
// Needed beside g_last_frame: without it, a first draw in frame 0 or 1 would look like a continued
// showing and leave g_start_ms at 0.
int g_shown;

// A horizontal gradient of colour from alpha a0 at x0 to a1 at x1, y0 to y1 (design units).
void ramp(const UiCanvas& c, double x0, double x1, double y0, double y1, uint32_t colour, double a0,
          double a1) {
    // An empty or reversed span draws nothing, so callers may pass spans that have shrunk away.
    if (x1 <= x0) return;
    ui_rounded_box(c.list, lobbypage_px(c, x0), lobbypage_py(c, y0), lobbypage_px(c, x1), lobbypage_py(c, y1),
                   0, ui_rgba(colour, uint32_t(lround(a0))), ui_rgba(colour, uint32_t(lround(a1))), 0);
}

// The gold edge line's alpha at x: 0 at 0, 230 from 576 to 864, 0 at 1440.
double edge_alpha(double x) {
    if (x <= 576) return 230 * lobbypage_clamp01(x / 576);
    if (x <= 864) return 230;
    return 230 * lobbypage_clamp01((1440 - x) / 576);
}

// Cuts the line at the stops where edge_alpha changes slope, so a linear ramp between two end
// alphas matches it exactly. From 360 to 1080 this gives 143.75 to 230, a flat 230, then 230 to
// 143.75.
void edge_line(const UiCanvas& c, double y, double from, double to) {
    const double stops[4] = {0, 576, 864, 1440};
    for (int k = 0; k < 3; k++) {
        const double a = stops[k] > from ? stops[k] : from, b = stops[k + 1] < to ? stops[k + 1] : to;
        // Pieces that lie wholly outside from..to come out reversed or empty and are skipped.
        if (b > a) ramp(c, a, b, y, y + 2, LOBBY_GOLD, edge_alpha(a), edge_alpha(b));
    }
}

// An S-curve from 0 to 248 for t in 0..1, flat at both ends so the fade joins the band's even
// middle without a crease; t = 0.5 gives 124.
double smooth(double t) {
    return 248 * (3 - 2 * t) * t * t;
}

// The perspective turn of the VS disc by theta about its lower-left to upper-right diagonal,
// as a pixel transform about the disc's centre.
void disc_turn(const UiCanvas& c, double cx, double cy, double theta) {
    // These are the terms of a rotation about the diagonal, flattened to the screen. At theta = 0,
    // a is 1 and b is 0; at 90 degrees they are 0.5 and -0.5.
    const double a = (1 + cos(theta)) / 2, b = -(1 - cos(theta)) / 2;
    // The strength of the perspective, for a viewing distance of 900 design units. It is divided
    // by the scale because the matrix works in pixels.
    const double k = sin(theta) / (900 * sqrt(2.0)) / c.scale;
    const double X = lobbypage_px(c, cx), Y = lobbypage_py(c, cy);
    const double w[3] = {k, k, 1 - k * (X + Y)};
    // The rows give x, y and the divisor w. At the centre w is 1 and the remaining terms cancel,
    // so the disc turns in place; with theta = 0 the whole matrix is the identity.
    const double m[9] = {X * w[0] + a, X * w[1] + b, X * w[2] - a * X - b * Y,
                         Y * w[0] + b, Y * w[1] + a, Y * w[2] - b * X - a * Y,
                         w[0],         w[1],         w[2]};
    ui_list_set_transform(c.list, m);
}

// Draws one player's name, up to two number lines and the rank medallion, growing outwards from
// the VS disc. The anchor is the inner edge of the text, 94 units from the middle at 720, and
// slide pushes it further out: 90 gives 536 on the left and 904 on the right.
void player(const UiCanvas& c, const LobbyState* s, const char* name, int left, double slide) {
    if (!name || !name[0]) return;
    const double anchor = left ? 626 - slide : 814 + slide;
    const int align = left ? UI_ALIGN_RIGHT : UI_ALIGN_LEFT;
    char shown[64];
    lobbypage_ellipsis(name, 38, UI_STYLE_REGULAR, 300, shown, sizeof shown);
    double w = lobbypage_text_on(&c, 38, UI_STYLE_REGULAR, shown, anchor, 476, LOBBY_WHITE, 255, align,
                                 UI_SHADOW_DARK, 0);
    LobbyStatPair pairs[2];
    const int n = lobbypage_player_numbers(s, name, pairs);
    // The second test keeps the loop inside pairs whatever count comes back.
    for (int i = 0; i < n && i < 2; i++) {
        char line[96];
        snprintf(line, sizeof line, "%s %s", pairs[i].value, lobbypage_tr(pairs[i].label));
        const double lw = lobbypage_text_on(&c, 19, UI_STYLE_REGULAR, line, anchor, 514 + 28 * i, LOBBY_MUTED,
                                            255, align, UI_SHADOW_DARK, 0);
        // Keeps the widest of the lines, so the medallion clears the number lines as well as the
        // name.
        if (lw > w) w = lw;
    }
    // On the left, a widest line of 200 at anchor 626 puts the medallion at 626 - 272 = 354.
    const double mx = left ? anchor - (w + 72) : anchor + w + 72;
    lobbypage_rank_medallion(lobbypage_px(c, mx), lobbypage_py(c, 504), 52 * c.scale,
                             lobbypage_rank_of(s, name));
}

} // namespace

// Draws the whole screen from the time since it first appeared. The linear progress values a and b
// drive the fades, while their eased forms A, B and C drive positions and the turn. Each fade
// multiplies d.opacity without changing it, so setting d.opacity again ends the fade.
void lobbypage_set_starting(void) {
    LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    if (!v) return;
    const LobbyState* s = v->lobby;
    const uint64_t now = d.now ? d.now : 1;
    // The screen animates from the first frame it shows in.
    const uint32_t frame = lobbypage_frame_record.frames;
    // A draw in the same or the next frame continues the showing; a larger gap restarts it. After
    // frame 41, frames 41 and 42 carry on, while 44 starts again from zero.
    if (!g_shown || (frame != g_last_frame && frame != g_last_frame + 1)) g_start_ms = now;
    g_shown = 1;
    g_last_frame = frame;
    const double t = double(now - g_start_ms);
    // 560 is the longest of the three durations below, so every part has settled by the time
    // frames are no longer asked for.
    if (t < 560) lobbypage_animate();
    const double a = lobbypage_clamp01(t / 480), b = lobbypage_clamp01(t / 560),
                 cc = lobbypage_clamp01(t / 520);
    const double A = ui_ease_out(a), B = ui_ease_out(b), C = ui_ease_out(cc);
    const UiCanvas& c = d.canvas;

    if (!v->set_start_undimmed)
        ui_fill_rect(d.list, d.frame_left, d.frame_top, d.frame_left + d.width, d.frame_top + d.height,
                     ui_rgba(0x060402, 153));
    // The band, opening from its middle line.
    const double top = 540 - 202 * A, bottom = 540 + 202 * A;
    // At the very start the band has no height and is left out; when open it reaches from 338 to
    // 742.
    if (bottom > top) {
        // Forty strips of 12.6 units follow the S-curve with straight ramps. Strip 20 covers 252
        // to 264.6 and goes from alpha 124 to about 133; the right side mirrors it, so its two
        // alphas swap.
        for (int i = 0; i < 40; i++) {
            const double x0 = 504.0 * i / 40, x1 = 504.0 * (i + 1) / 40;
            const double a0 = smooth(i / 40.0), a1 = smooth((i + 1) / 40.0);
            ramp(c, x0, x1, top, bottom, 0x181106, a0, a1);
            ramp(c, 1440 - x1, 1440 - x0, top, bottom, 0x181106, a1, a0);
        }
        ramp(c, 504, 936, top, bottom, 0x181106, 248, 248);
    }
    // The edges grow both ways from 720 on B, which takes longer than the band's own opening. The
    // lower line starts at bottom - 2 because edge_line draws 2 units downwards.
    edge_line(c, top, 720 - 720 * B, 720 + 720 * B);
    edge_line(c, bottom - 2, 720 - 720 * B, 720 + 720 * B);

    ui_list_set_opacity(d.list, d.opacity * a);
    char title[96];
    lobbypage_copy_cut(title, 95, lobbypage_tr("Starting the set"));
    // Only ASCII letters are raised. The bytes of multi-byte UTF-8 characters lie outside a to z,
    // so translated titles pass through unharmed.
    for (char* p = title; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    const int style = v->japanese ? UI_STYLE_REGULAR : UI_STYLE_ITALIC;
    const UiCanvas latin = lobbypage_ascii_canvas(&c, title);
    const double tw = lobbypage_text_on(&latin, 34, style, title, 720, 402.5, LOBBY_GOLD, 255,
                                        UI_ALIGN_CENTRE, UI_SHADOW_SOFT, 0.05);
    lobbypage_restore_clip();
    const double rule_left = 720 - tw / 2 - 18.7, rule_right = 720 + tw / 2 + 18.7;
    // A title 300 wide leaves rules ending at 551.3 and starting at 888.7. One 540 wide would put
    // the left end at 431.3, short of 440, so neither rule is drawn; the right side needs no test
    // of its own, being symmetric about 720.
    if (rule_left > 440) {
        ramp(c, 440, rule_left, 400.5, 401.5, LOBBY_AMBER, 0, 140);
        ramp(c, rule_right, 1000, 400.5, 401.5, LOBBY_AMBER, 140, 0);
    }
    // Ends the title's fade, so the players slide in without fading.
    ui_list_set_opacity(d.list, d.opacity);

    // The players slide in from 90 units further out.
    player(c, s, v->first_player, 1, 90 * (1 - C));
    player(c, s, v->second_player, 0, 90 * (1 - C));

    // The VS disc behind its diamond glow, turning into view.
    ui_list_set_opacity(d.list, d.opacity * b);
    lobbypage_set_turn(lobbypage_px(c, 720), lobbypage_py(c, 504), 3.14159265358979323846 / 4, 1);
    ui_rounded_glow(d.list, lobbypage_px(c, 720 - 53), lobbypage_py(c, 504 - 53), lobbypage_px(c, 720 + 53),
                    lobbypage_py(c, 504 + 53), 2 * c.scale, 34 * c.scale, ui_rgba(0xFFC828, 110), 0);
    lobbypage_clear_turn();
    // The turn eases from 110 degrees to 0 and covers both the disc and its letters, until the
    // transform is reset below. At b = 1 it would be the identity, so it is skipped.
    if (b < 1) disc_turn(c, 720, 504, (1 - B) * 110 * 3.14159265358979323846 / 180);
    const double radii[3] = {74.95 * c.scale, 70.71 * c.scale, 66.47 * c.scale};
    lobbypage_vs_disc(lobbypage_px(c, 720), lobbypage_py(c, 504), radii);
    const double vs = lobbypage_text_width("VS", 58, UI_STYLE_ITALIC, 0);
    lobbypage_text_on(&c, 58, UI_STYLE_ITALIC, "VS", 720 + 0.05 * vs, 504, 0x1C1306, 255, UI_ALIGN_CENTRE,
                      UI_SHADOW_NONE, 0);
    ui_list_set_transform(d.list, nullptr);
    lobbypage_restore_clip();

    ui_list_set_opacity(d.list, d.opacity * a);
    const char* connecting = lobbypage_tr("Connecting\xE2\x80\xA6");
    const double cw = lobbypage_text_width(connecting, 26, UI_STYLE_REGULAR, 0);
    // Centres the dot and text together: with cw = 200 the group is 222 wide and starts at 609,
    // the dot sits at 614 and the text runs from 631 to 831.
    const double start = 720 - (22 + cw) / 2;
    // A pulse of 0 is drawn as 255, so a view that leaves it unset still shows the dot.
    ui_glow_dot(&c, start + 5, 603, v->pulse ? v->pulse : 255);
    lobbypage_text_on(&c, 26, UI_STYLE_REGULAR, connecting, start + 22, 603, LOBBY_WHITE, 255, UI_ALIGN_LEFT,
                      UI_SHADOW_DARK, 0);
    static const char* const TYPES[3] = {"Ratio Match", "3 on 3", "Single Match"};
    const int type = s ? ((s->room.settings.game_type % 3) + 3) % 3 : 0;
    char set[32], rules[128];
    // The set length comes from the view, while the game type comes from the room's settings; zero
    // or less reads as endless.
    if (v->set_first_to > 0)
        snprintf(set, sizeof set, "FT%d", v->set_first_to);
    else
        snprintf(set, sizeof set, "%s", lobbypage_tr("Endless"));
    snprintf(rules, sizeof rules, "%s \xC2\xB7 %s", lobbypage_tr(TYPES[type]), set);
    lobbypage_text_on(&c, 22, UI_STYLE_REGULAR, rules, 720, 645, LOBBY_MUTED, 255, UI_ALIGN_CENTRE,
                      UI_SHADOW_DARK, 0);
    const char* own = s ? s->own_name : "";
    // Picks the first player unless that is the user, then the second. A user who is neither
    // player gets the first player's latency.
    const char* other =
        v->first_player && strcmp(v->first_player, own) != 0 ? v->first_player : v->second_player;
    const LobbyPerson* person = s && other ? lobbypage_person_of(s, other) : nullptr;
    // A negative latency counts as not known and hides the line, while 0 is still shown.
    if (person && person->latency >= 0) {
        char latency[32];
        snprintf(latency, sizeof latency, "%d ms", person->latency);
        lobbypage_text_on(&c, 28, UI_STYLE_REGULAR, latency, 720, 682, LOBBY_WARM_WHITE, 255, UI_ALIGN_CENTRE,
                          UI_SHADOW_DARK, 0);
    }
    ui_list_set_opacity(d.list, d.opacity);
}

void lobbypage_set_starting_reset_for_tests(void) {
    g_start_ms = 0;
    g_last_frame = 0;
    g_shown = 0;
}
