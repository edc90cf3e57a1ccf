// The home and room pages' tab bar, the switch between tab bodies, the header rows with the
// ranked-play bar, and the restart notice.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"

// Each page function gathers its counts, draws the tab bar, then the tab body, and the restart
// notice last. While the frame record's switch_ms is recent, lobbypage_tab_switch draws the body
// twice, first as the old tab on an altered copy of the view and then as the new one. Bodies learn
// which pass they are in from shared state: the view pointer, the opacity, the shift and two
// flags. Each step that changes one of these must put it back before the next. The tab bar and the
// ranked bar keep their own start times, so their motion runs apart from the switch.
LobbyTabBarState lobbypage_tab_bar_state = {-1, 0, 0, 0, 0, 0, 0};

namespace {

// Durations in milliseconds, held as doubles so that elapsed time divided by them keeps its
// fraction. The old body is gone at 110 while the new one is still arriving until 170.
constexpr double SWITCH_MS = 170, OLD_BODY_MS = 110, GLIDE_MS = 150, MORPH_MS = 260;
constexpr uint32_t LIGHT_ORANGE = 0xFFC46B;

struct RankedBarState {
    int32_t seen; // -1 never drawn
    // When the flag last flipped; 0 means no morph has been started and the bar is at rest.
    uint64_t changed;
};
RankedBarState g_ranked = {-1, 0};

double text(double size, int style, const char* t, double x, double y, uint32_t colour, int align,
            int shadow = UI_SHADOW_DARK, double spacing = 0) {
    return lobbypage_text(size, style, t, x, y, colour, 255, align, shadow, spacing);
}

double width_of(const char* t, double size, int style = UI_STYLE_REGULAR, double spacing = 0) {
    return lobbypage_text_width(t, size, style, spacing);
}

// A switch_ms of 0 means that no switch has happened, whatever the clock says.
int switch_running(void) {
    const LobbyFrameRecord& r = lobbypage_frame_record;
    return r.switch_ms && lobbypage_since(r.switch_ms) < SWITCH_MS;
}

// Scales the frame's opacity without storing the result, so a fade set by lobbypage_tab_switch
// carries through and set_opacity(1) returns to it.
void set_opacity(double factor) {
    ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity * lobbypage_clamp01(factor));
}

const LobbyState* lobby(void) {
    return lobbypage_frame.view ? lobbypage_frame.view->lobby : nullptr;
}

// The counts of the three list tabs: people, friends online, the leaderboard's total.
void list_counts(char people[16], char friends[16], char ranking[16]) {
    const LobbyState* s = lobby();
    // Counts that can't be given stay empty strings, which the tab bar takes as no count at all.
    people[0] = friends[0] = ranking[0] = 0;
    if (!s) return;
    snprintf(people, 16, "%d", lobbypage_clamp(s->people_count, 0, LOBBY_PEOPLE_MAX));
    int online = 0;
    for (int i = 0; i < lobbypage_clamp(s->friend_count, 0, LOBBY_FRIENDS_MAX); i++)
        online += s->friends[i].status >= LOBBY_FRIEND_FREE && s->friends[i].status <= LOBBY_FRIEND_DND;
    snprintf(friends, 16, "%d", online);
    // The total is left empty until the ranking is known, rather than shown as 0.
    if (s->ranking.known) snprintf(ranking, 16, "%d", s->ranking.total);
}

// "Your Place", the place and "/ total", centred together on x.
void your_place(double x, double y) {
    const LobbyState* s = lobby();
    if (!s || !s->ranking.known || s->ranking.own_place <= 0) return;
    const char* label = lobbypage_tr("Your Place");
    char place[16], total[24];
    snprintf(place, sizeof place, "%d", s->ranking.own_place);
    snprintf(total, sizeof total, "/ %d", s->ranking.total);
    const double a = width_of(label, 22), b = width_of(place, 34, UI_STYLE_BOLD), c = width_of(total, 22);
    // With a = 100, b = 40 and c = 60 the group is 228 wide; around x = 1054.5 it starts at 940.5,
    // the place stands at 1056.5 and the total at 1108.5.
    const double left = x - (a + 16 + b + 12 + c) / 2;
    text(22, UI_STYLE_REGULAR, label, left, y, LOBBY_MUTED, UI_ALIGN_LEFT);
    text(34, UI_STYLE_BOLD, place, left + a + 16, y, LIGHT_ORANGE, UI_ALIGN_LEFT);
    text(22, UI_STYLE_REGULAR, total, left + a + 16 + b + 12, y, LOBBY_MUTED, UI_ALIGN_LEFT);
}

} // namespace

// ---- The two pages.

void lobbypage_home_page(void) {
    // A missing lobby just leaves the counts empty, but the view itself must be set, as its tab is
    // read below.
    const LobbyState* s = lobby();
    char rooms[16] = "", people[16], friends[16], ranking[16];
    if (s) snprintf(rooms, sizeof rooms, "%d", lobbypage_clamp(s->room_count, 0, LOBBY_ROOMS_MAX));
    list_counts(people, friends, ranking);
    const char* labels[4] = {"ROOMS", "GLOBAL LOBBY", "FRIENDS", "LEADERBOARD"};
    const char* counts[4] = {rooms, people, friends, ranking};
    lobbypage_tab_bar(58, 1324, 116, labels, counts, 4, lobbypage_frame.view->tab);
    // The 1 asks for a staggered switch, where header and rows slide themselves; the room page
    // passes 0 and has its whole body moved as one.
    lobbypage_tab_switch(lobbypage_tab_body, 1);
    lobbypage_restart_notice();
}

void lobbypage_room_page(void) {
    const LobbyState* s = lobby();
    char room[24] = "", people[16], friends[16], ranking[16];
    // Members and watchers are clamped one by one, then added: 5 members and 2 watchers in a room
    // of 8 read "7/8".
    if (s)
        snprintf(room, sizeof room, "%d/%d",
                 lobbypage_clamp(s->room.member_count, 0, LOBBY_ROOM_MEMBERS_MAX) +
                     lobbypage_clamp(s->room.watcher_count, 0, LOBBY_ROOM_MEMBERS_MAX),
                 s->room.settings.room_size);
    list_counts(people, friends, ranking);
    const char* labels[4] = {"ROOM", "GLOBAL LOBBY", "FRIENDS", "LEADERBOARD"};
    const char* counts[4] = {room, people, friends, ranking};
    lobbypage_tab_bar(58, 1324, 116, labels, counts, 4, lobbypage_frame.view->tab);
    if (switch_running())
        lobbypage_tab_switch(lobbypage_room_tab_body, 0);
    else
        lobbypage_room_tab_body();
    lobbypage_restart_notice();
}

// ---- The tab bar.

void lobbypage_tab_bar(double L, double W, double T, const char* const* labels, const char* const* counts,
                       int n, int selected) {
    LobbyDraw& d = lobbypage_frame;
    const UiCanvas& c = d.canvas;
    if (n <= 0) return;
    const double q = lobbypage_action_key_width(4, 34), e = lobbypage_action_key_width(5, 34);
    lobbypage_action_key(4, L + 10, T + 28, 34);
    lobbypage_action_key(5, L + W - 10 - e, T + 28, 34);
    const double first = L + 10 + q + 14, right = L + W - 10 - e;
    // The tabs share what is left between the two key caps, with 14 units beside each cap and 10
    // between tabs. For L = 58, W = 1324 and caps of 40, first is 122, right is 1332 and each of
    // four tabs is 291.5 wide.
    const double m = (right - 14 - first - (n - 1) * 10) / n;
    LobbyTabBarState& st = lobbypage_tab_bar_state;
    st.tab_width = m;
    st.first_x = first;
    for (int i = 0; i < n; i++) {
        ui_row_box(&c, first + i * (m + 10), T + 2, m, 52, 0);
        lobbypage_restore_clip();
    }
    // An index outside the tabs draws no highlight and leaves the glide state alone.
    if (selected >= 0 && selected < n) {
        const double x = first + selected * (m + 10);
        const int page = d.view->page_state;
        // Reads the glide state at the moment of the call, so it gives both the place a new glide
        // starts from and the place to draw at.
        auto eased = [&]() {
            const double t = st.start ? lobbypage_clamp01(lobbypage_since(st.start) / GLIDE_MS) : 1;
            return st.from + (st.to - st.from) * ui_ease_out(t);
        };
        // On a change of page the highlight jumps straight to its tab, since a glide from the
        // other page's position would mean nothing. The starting page of -1 leads here on the
        // first draw as well.
        if (st.page != page) {
            st.page = page;
            st.from = st.to = x;
            st.start = 0;
        } else if (x != st.to) {
            // Must come before to and start are overwritten, because eased reads both. A highlight
            // caught at 250 on its way to 400 then sets off from 250 instead of jumping.
            st.from = eased();
            st.to = x;
            // A start of 0 means no glide, so a clock reading of 0 is stored as 1.
            st.start = d.now ? d.now : 1;
        }
        if (st.start && lobbypage_since(st.start) < GLIDE_MS) lobbypage_animate();
        st.shown_x = eased();
        // Drawn after the plain boxes and before the labels, so it covers the first and stays
        // under the second.
        ui_button_box(&c, st.shown_x, T + 2, m, 52, 0);
        lobbypage_restore_clip();
    }
    for (int i = 0; i < n; i++) {
        const int on = i == selected;
        const char* count = counts ? lobbypage_str(counts[i]) : "";
        const double cw = count[0] ? width_of(count, 20) : 0;
        char label[128];
        // The label gives way to the count: in a tab 291.5 wide with a count of 30, it gets 291.5
        // - 40 - 40 = 211.5 units before it is cut.
        lobbypage_ellipsis_spaced(lobbypage_tr(labels[i]), 26, UI_STYLE_REGULAR, 0.06,
                                  m - 40 - (count[0] ? cw + 10 : 0), label, sizeof label);
        const double lw = width_of(label, 26, UI_STYLE_REGULAR, 0.06);
        // Centres label, gap and count as one group within the tab.
        const double x0 = first + i * (m + 10) + m / 2 - (lw + (count[0] ? 10 + cw : 0)) / 2;
        text(26, UI_STYLE_REGULAR, label, x0, T + 28, on ? LOBBY_WHITE : LOBBY_MUTED, UI_ALIGN_LEFT,
             on ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0.06);
        if (count[0])
            text(20, UI_STYLE_REGULAR, count, x0 + lw + 10, T + 29, on ? LOBBY_WHITE : LOBBY_DIM,
                 UI_ALIGN_LEFT);
    }
    ui_separator(&c, L, L + W, T + 60);
    lobbypage_restore_clip();
}

// ---- The switch.

void lobbypage_header_slide(double* offset, double* opacity) {
    const LobbyFrameRecord& r = lobbypage_frame_record;
    *offset = 0;
    *opacity = 1;
    // The header moves only in the staggered pass for the new tab. The frozen old body, the
    // unstaggered switch and a page at rest all keep offset 0 and opacity 1.
    if (!lobbypage_slide_rows || lobbypage_drawing_frozen || !r.switch_ms) return;
    // With a direction of 1 the header starts 28 units to the right at opacity 0 and eases to its
    // place; -1 comes from the left.
    const double t = lobbypage_clamp01(lobbypage_since(r.switch_ms) / SWITCH_MS);
    if (t < 1) lobbypage_animate();
    *offset = r.switch_direction * 28 * (1 - ui_ease_out(t));
    *opacity = t;
}

// Draws the body once at rest, or the old and new tabs over each other during a switch. Halfway
// through the 170 ms, at 85, the old body is at about 0.23 of the opacity and an unstaggered new
// one at 0.5.
void lobbypage_tab_switch(LobbyTabBodyDrawer body, int stagger) {
    LobbyDraw& d = lobbypage_frame;
    const LobbyFrameRecord& r = lobbypage_frame_record;
    if (!switch_running()) {
        body();
        return;
    }
    lobbypage_animate();
    const double elapsed = lobbypage_since(r.switch_ms);
    // Both passes fade from this saved value; reading d.opacity again after changing it would
    // compound the fades.
    const double base = d.opacity;
    const double e = elapsed / OLD_BODY_MS;
    if (e < 1) {
        // The old tab on a copy of the view, its lists frozen on their previous rows.
        const LobbyPageView* view = d.view;
        // The copy lives only in this block, so d.view must point back to the real view before the
        // block ends.
        LobbyPageView old = *view;
        old.tab = r.old_tab;
        old.friends_tab = r.old_friends;
        // The two friends fields are opposites and have to be set together.
        old.not_friends_tab = !r.old_friends;
        old.selected = -1;
        d.view = &old;
        lobbypage_drawing_frozen = 1;
        d.opacity = base * (1 - e);
        ui_list_set_opacity(d.list, d.opacity);
        // The old body leaves against the side the new one enters from: with a direction of 1 it
        // moves from 0 to -28 while the new one comes in from 28.
        lobbypage_shift(ui_ease_out(e) * r.switch_direction * -28, 0);
        body();
        lobbypage_shift(0, 0);
        lobbypage_drawing_frozen = 0;
        d.view = view;
        d.opacity = base;
        ui_list_set_opacity(d.list, d.opacity);
    }
    // Here the body is drawn at the base opacity, and the flag lets lobbypage_header_slide work
    // out offset and fade. It must be cleared again, or later draws would go on treating
    // themselves as part of a switch.
    if (stagger) {
        lobbypage_slide_rows = 1;
        body();
        lobbypage_slide_rows = 0;
        return;
    }
    const double t = lobbypage_clamp01(elapsed / SWITCH_MS);
    d.opacity = base * t;
    ui_list_set_opacity(d.list, d.opacity);
    lobbypage_shift(r.switch_direction * 28 * (1 - ui_ease_out(t)), 0);
    body();
    lobbypage_shift(0, 0);
    d.opacity = base;
    ui_list_set_opacity(d.list, d.opacity);
}

// ---- Bodies and header rows.

void lobbypage_tab_body(void) {
    lobbypage_tab_header();
    switch (lobbypage_frame.view->tab) {
    case 0:
        lobbypage_rooms_list();
        break;
    case 1:
    case 2:
        lobbypage_people_list(58, 1324, 290, 1032, lobbypage_frame.view->tab == 2);
        break;
    case 3:
        lobbypage_leaderboard_list(58, 1324, 290, 1032);
        break;
    default:
        break;
    }
}

// Tab 0 holds the room panel and settings in place of the rooms list; the other tabs are the same
// as on the home page. The tab is read from the current view, so the old-tab pass of a switch gets
// the right body.
void lobbypage_room_tab_body(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    if (v->tab != 0) {
        lobbypage_tab_body();
        return;
    }
    const LobbyState* s = v->lobby;
    lobbypage_room_panel();
    // The settings can be edited when the player's own name equals the room's name for its host.
    // The empty test stops two blank names from matching.
    lobbypage_room_settings(s && s->room.name[0] && strncmp(s->own_name, s->room.name, LOBBY_NAME_SIZE) == 0);
}

int lobbypage_tab_header(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    double c, t;
    lobbypage_header_slide(&c, &t);
    set_opacity(t);
    const int room_page = v->page_state == LOBBY_PAGE_ROOM;
    switch (v->tab) {
    case 0:
        lobbypage_key_row(58 + c, 192, 655, 3, "Create Room", 24);
        lobbypage_key_row(727 + c, 192, 655, 2, "Find Room by Code", 24);
        break;
    case 1:
        // Ranked play is offered on the home page's lobby tab; inside a room the same place holds
        // the player search.
        if (room_page)
            lobbypage_key_row(58 + c, 192, 1324, 7, "Find Player", 24);
        else
            lobbypage_ranked_bar(58 + c, 1324, t);
        break;
    case 2:
        lobbypage_key_row(58 + c, 192, 1324, 7, "Find Friend", 24);
        break;
    case 3:
        lobbypage_key_row(58 + c, 192, 655, 7, "Find Player", 24);
        // 1054.5 is the middle of the right half, 727 + 655 / 2, beside the 655-unit search row.
        your_place(1054.5 + c, 219);
        break;
    default:
        break;
    }
    set_opacity(1);
    return 1;
}

// Cross-fades between the idle bar and the searching bar. The factor f is the header's own fade
// and multiplies into each part, so a morph during a tab switch still fades with the header.
void lobbypage_ranked_bar(double left, double width, double f) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    const UiCanvas& c = d.canvas;
    const LobbyState* s = v->lobby;
    // The && makes this exactly 0 or 1, so it can be compared with the stored flag; no lobby
    // counts as not searching.
    const int seeking = s && s->seeking;
    // The first frame only records the flag: entering while searching shows the search at once.
    if (g_ranked.seen < 0) {
        g_ranked.seen = seeking;
        g_ranked.changed = 0;
    } else if (seeking != g_ranked.seen) {
        g_ranked.seen = seeking;
        g_ranked.changed = d.now ? d.now : 1;
    }
    const double t = g_ranked.changed ? lobbypage_clamp01(lobbypage_since(g_ranked.changed) / MORPH_MS) : 1;
    if (t < 1) lobbypage_animate();
    // g is the share of the searching look: a quarter of the way into a search it is 0.25, and a
    // quarter of the way out 0.75. h is the eased progress used for the slides.
    const double g = seeking ? t : 1 - t, h = ui_ease_out(t);
    const double mid = 219, centre = left + width / 2;
    set_opacity(f);
    ui_row_box(&c, left, 192, width, 54, 0);
    lobbypage_restore_clip();
    if (g > 0) {
        set_opacity(g * f);
        ui_button_box(&c, left, 192, width, 54, v->searching_phase);
        lobbypage_restore_clip();
    }
    if (g < 1) {
        const char* label = lobbypage_tr("Ranked Play");
        const double cap = lobbypage_action_key_width(3, 38), w = cap + 14 + width_of(label, 29);
        // The idle label drifts 24 units left as a search starts and comes back from there when it
        // stops; the searching line below does the same on the right.
        const double x0 = centre - w / 2 + (seeking ? h : 1 - h) * -24;
        set_opacity((1 - g) * f);
        lobbypage_action_key(3, x0, mid, 38);
        text(29, UI_STYLE_REGULAR, label, x0 + cap + 14, mid, LOBBY_WARM_WHITE, UI_ALIGN_LEFT);
    }
    if (g > 0) {
        const char* finding = lobbypage_tr("Finding an Opponent\xE2\x80\xA6");
        const char* stop = lobbypage_tr("Stop");
        const double fw = width_of(finding, 29), cap = lobbypage_action_key_width(3, 34);
        // The total of the offsets used in the draws below; changing a gap in one place alone
        // would put the group off centre.
        const double w = 25 + fw + 36 + cap + 10 + width_of(stop, 22);
        const double x0 = centre - w / 2 + (seeking ? 1 - h : h) * 24;
        set_opacity(g * f);
        ui_glow_dot(&c, x0 + 5.5, mid, v->pulse);
        lobbypage_restore_clip();
        text(29, UI_STYLE_REGULAR, finding, x0 + 25, mid, LOBBY_WHITE, UI_ALIGN_LEFT);
        lobbypage_action_key(3, x0 + 25 + fw + 36, mid, 34);
        text(22, UI_STYLE_REGULAR, stop, x0 + 25 + fw + 36 + cap + 10, mid, LOBBY_WHITE, UI_ALIGN_LEFT);
    }
    // The two side actions lie outside the cross-fade and stay up in both states, so only the
    // header's fade applies to them.
    set_opacity(f);
    const char* ranks = lobbypage_tr("Ranks");
    const double rw = width_of(ranks, 22), rc = lobbypage_action_key_width(2, 30);
    const double right = left + width - 22;
    lobbypage_action_key(2, right - rw - 8 - rc, mid, 30);
    text(22, UI_STYLE_REGULAR, ranks, right, mid, LOBBY_WARM_WHITE, UI_ALIGN_RIGHT);
    const double pc = lobbypage_action_key_width(7, 30);
    lobbypage_action_key(7, left + 22, mid, 30);
    text(22, UI_STYLE_REGULAR, lobbypage_tr("Find Player"), left + 22 + pc + 8, mid, LOBBY_WARM_WHITE,
         UI_ALIGN_LEFT);
    set_opacity(1);
}

// ---- The restart notice.

void lobbypage_restart_text(int seconds, char* out, int size) {
    if (size <= 0) return;
    char first[256], cut[96], whole[512];
    // One second has its own sentence, as the pattern with a number is in the plural.
    if (seconds == 1)
        snprintf(first, sizeof first, "%s", lobbypage_tr("The server restarts in 1 second."));
    else
        lobbypage_put_number(lobbypage_tr("The server restarts in %d seconds."), seconds, first,
                             sizeof first);
    // The first sentence is held to 95 bytes before the apology is joined on, so a long
    // translation can't crowd it out.
    lobbypage_copy_cut(cut, 95, first);
    snprintf(whole, sizeof whole, "%s %s", cut, lobbypage_tr("Sorry for the inconvenience."));
    // The limit leaves room for the terminator and is never above 199: a buffer of 100 gets at
    // most 99 bytes, one of 200 or more gets 199.
    lobbypage_copy_cut(out, size - 1 < 199 ? size - 1 : 199, whole);
}

void lobbypage_restart_notice(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    if (!v || v->restart_seconds < 1) return;
    char line[200];
    lobbypage_restart_text(v->restart_seconds, line, sizeof line);
    // Moves up 24 units when the page is showing a message.
    const double y = lobbypage_str(v->message)[0] ? 1044 : 1068;
    text(18, UI_STYLE_REGULAR, line, 720, y, LOBBY_RED, UI_ALIGN_CENTRE);
}

// The two -1 values have to be put back by hand: zero would read as a bar already drawn idle and
// as a page already visited, and the next test would start with motion. The other shared records
// are simply zeroed.
void lobbypage_home_reset_for_tests(void) {
    lobbypage_tab_bar_state = LobbyTabBarState{-1, 0, 0, 0, 0, 0, 0};
    g_ranked = RankedBarState{-1, 0};
    memset(&lobbypage_lists, 0, sizeof lobbypage_lists);
    memset(&lobbypage_queue_motion, 0, sizeof lobbypage_queue_motion);
    memset(&lobbypage_banner_state, 0, sizeof lobbypage_banner_state);
}
