// The matchmaking popups: the match offer, the ranked rematch and the ranked results, with
// their countdown bar, their answer buttons and the score block of the ranked ones.
#include "lobby_pages/lobby_offers.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_page_view.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

// Draws three popups from the lobby state in lobbypage_frame.view. lobbypage_offer_card handles a
// plain offer and passes a rematch on to lobbypage_ranked_rematch_card. Both ranked cards go
// through ranked_popup, which sizes the frame and draws the score header and rank progress, then
// they add their own lower part from the y and p it returns. The cards test the view and its lobby
// before calling helpers that use them unchecked. Nothing is stored here between frames, so each
// call lays the popup out afresh.
const LobbyPageView* view(void) {
    return lobbypage_frame.view;
}

double text_at(const UiCanvas* c, double size, int style, const char* text, double x, double y,
               uint32_t colour, double spacing = 0) {
    return lobbypage_text_on(c, size, style, text, x, y, colour, 255, UI_ALIGN_CENTRE, UI_SHADOW_DARK,
                             spacing);
}

// The offer's answer time left as a bar from the popup's left + 40 to its right - 40.
void countdown_bar(const LobbyCardCanvas& card, double y) {
    const UiCanvas& c = card.canvas;
    const double x0 = card.left + 40, x1 = card.left + card.width - 40;
    ui_fill_rect(c.list, lobbypage_px(c, x0), lobbypage_py(c, y), lobbypage_px(c, x1), lobbypage_py(c, y + 6),
                 ui_rgba(LOBBY_AMBER, 41));
    // The filled part grows from the left: on a 440 wide card the bar is 360 wide, and a fraction
    // of 0.25 fills 90. At 0 no box is drawn.
    const double f = lobbypage_clamp01(view()->offer_fraction);
    if (f > 0)
        ui_rounded_box(c.list, lobbypage_px(c, x0), lobbypage_py(c, y), lobbypage_px(c, x0 + f * (x1 - x0)),
                       lobbypage_py(c, y + 6), 0, ui_rgba(LOBBY_AMBER, 255), ui_rgba(LOBBY_GOLD, 255), 0);
}

// The two answers at y and 46 lower, by the offer's state.
void answer_buttons(const LobbyCardCanvas& card, double y, const LobbyOffer& offer) {
    const UiCanvas& c = card.canvas;
    const double x = card.left + 40, w = card.width - 80;
    // A button can be selected only if the page has an item of its kind at index 0. Without one it
    // is drawn disabled.
    auto item_button = [&](double by, const char* label, int kind, int flags) {
        const int there = lobbypage_has_item(kind, 0);
        lobbypage_button(&c, x, by, w, 36, 19, label, there && lobbypage_is_selected(kind, 0),
                         flags | (there ? 0 : LOBBY_BUTTON_DISABLED));
    };
    if (offer.state == LOBBY_OFFER_OFFERED) {
        item_button(y, offer.rematch ? "Rematch" : "Accept", 114, 0);
        item_button(y + 46, offer.rematch ? "Leave" : "Decline", 115, 0);
        return;
    }
    // The translated rematch text is itself the format, so each translation must keep its one %s
    // for the opponent. A long name is cut to fit the 96 bytes.
    char waiting[96];
    if (offer.rematch)
        snprintf(waiting, sizeof waiting, lobbypage_tr("Waiting for %s\xE2\x80\xA6"), offer.opponent);
    else
        snprintf(waiting, sizeof waiting, "%s", lobbypage_tr("Waiting for opponent\xE2\x80\xA6"));
    if (offer.state == LOBBY_OFFER_REFUSED_LATE) {
        // Being cancelled: neither answer can be chosen.
        lobbypage_button(&c, x, y, w, 36, 19, waiting, 0, LOBBY_BUTTON_PRIMARY | LOBBY_BUTTON_DISABLED);
        lobbypage_button(&c, x, y + 46, w, 36, 19, "Cancelling...", 0, LOBBY_BUTTON_DISABLED);
        return;
    }
    lobbypage_button(&c, x, y, w, 36, 19, waiting, 0, LOBBY_BUTTON_PRIMARY);
    // Shares kind 115 with Decline and Leave, so refusing and cancelling are the same item to the
    // page.
    item_button(y + 46, "Cancel", 115, 0);
}

// Both buffers must hold 32 bytes. The percentage is cut to a whole number: number7 at 12 and
// number8 at 1 give 8%. Below 10 a dash is shown, which also rules out a division by zero.
void offer_numbers(const LobbyOffer& o, char latency[32], char dc[32]) {
    lobbypage_latency_text(o.latency, latency, 32);
    // The offer's numbers: matches, counted matches, disconnects.
    if (o.number7 >= 10)
        snprintf(dc, 32, "%d%%", o.number8 * 100 / o.number7);
    else
        snprintf(dc, 32, "\xE2\x80\x94");
}

// An unknown rank, or one outside 1 to 48, is shown as rank 1.
int own_rank(const LobbyState* s) {
    return s && s->rank.known && s->rank.rank >= 1 && s->rank.rank <= 48 ? s->rank.rank : 1;
}

// A ranked popup: its frame sized for the own ranks shown (the progress height p + extra
// tall), its score block with the other side and the score, the own rank's progress below it.
struct RankedPopup {
    LobbyCardCanvas card;
    // y is the content top as the frame set it, kept apart from card.y because the rematch card
    // moves that one down.
    double y, p;
};
// The caller must have checked the view and its lobby.
void ranked_popup(RankedPopup* out, const char* title, int title_style, double extra, int other_rank,
                  const char* other_name, int own_wins, int other_wins, int first_to) {
    const LobbyState* s = view()->lobby;
    int r0, r1;
    lobbypage_popup_ranks(&r0, &r1);
    // The wider of the two ranks decides, so the popup fits both the old and the new one. Widths
    // of 300 and 420 give 492, and the card is never narrower than 440.
    const int a = lobbypage_rank_progress_width(r0), b = lobbypage_rank_progress_width(r1);
    const double w = (a > b ? a : b) + 72.0;
    out->p = lobbypage_rank_progress_height(r0, r1);
    lobbypage_card_frame(&out->card, w > 440 ? w : 440, out->p + extra, title, title_style);
    out->y = out->card.y;
    // Read once and given to both the header and the progress view, so that the two show the same
    // moment of the change.
    const double progress = lobbypage_rank_change_time(s);
    lobbypage_versus_header(&out->card, out->y, r0, r1, progress, s->own_name, other_rank, other_name,
                            own_wins, other_wins, first_to);
    lobbypage_rank_change_view(&out->card, 720, out->y + 162 + out->p / 2, s, progress);
}

} // namespace

// A first_to below 1 is shown as 2.
void lobbypage_first_to_line(int first_to, char* out, int size) {
    snprintf(out, (size_t)size, lobbypage_tr("FIRST TO %d"), first_to < 1 ? 2 : first_to);
}

// Gives a differing pair just for a valid, counted change between two ranks within 1 to 48.
// Otherwise both are the own rank, so equal values mean there is no change to show.
void lobbypage_popup_ranks(int* r0, int* r1) {
    const LobbyState* s = view() ? view()->lobby : nullptr;
    *r0 = *r1 = own_rank(s);
    if (!s) return;
    const LobbyRankChange& r = s->rank_change;
    if (r.valid && r.counted && r.old_rank != r.new_rank && r.old_rank >= 1 && r.old_rank <= 48 &&
        r.new_rank >= 1 && r.new_rank <= 48) {
        *r0 = r.old_rank;
        *r1 = r.new_rank;
    }
}

// Laid out around x 720, with the medallions and names 140 to each side and the scores 44. A
// negative progress means no change is running, and r0 is then drawn still.
void lobbypage_versus_header(LobbyCardCanvas* card, double y, int r0, int r1, double progress,
                             const char* own_name, int other_rank, const char* other_name, int own_wins,
                             int other_wins, int first_to) {
    const UiCanvas& c = card->canvas;
    char line[64];
    lobbypage_first_to_line(first_to, line, sizeof line);
    text_at(&c, 13, UI_STYLE_REGULAR, line, 720, y + 8, LOBBY_DIM, 0.14);
    // The medallions: the own one plays the rank change while it runs.
    if (progress >= 0) {
        lobbypage_rank_change(&c, 580, y + 72, 36, 0.44, r1 > r0, r0, r1, progress);
    } else {
        // The medallion takes pixel coordinates and a scaled radius, while the badge takes the
        // canvas and design units.
        lobbypage_rank_medallion(lobbypage_px(c, 580), lobbypage_py(c, y + 72), 36 * c.scale, r0);
        lobbypage_rank_badge(&c, r0, 580, y + 72, 36, 0.44);
    }
    const int other = other_rank >= 1 && other_rank <= 48 ? other_rank : 1;
    lobbypage_rank_medallion(lobbypage_px(c, 860), lobbypage_py(c, y + 72), 36 * c.scale, other);
    lobbypage_rank_badge(&c, other, 860, y + 72, 36, 0.44);
    lobbypage_restore_clip();
    char name[64];
    // The name buffer serves both sides, so each name is drawn before the next one is written.
    lobbypage_ellipsis(own_name, 17, UI_STYLE_REGULAR, 160, name, sizeof name);
    text_at(&c, 17, UI_STYLE_REGULAR, name, 580, y + 140, LOBBY_WHITE);
    lobbypage_ellipsis(other_name, 17, UI_STYLE_REGULAR, 160, name, sizeof name);
    text_at(&c, 17, UI_STYLE_REGULAR, name, 860, y + 140, LOBBY_WHITE);
    // The score: the higher number in gold, both light on a tie.
    char number[16];
    const uint32_t own_colour = own_wins > other_wins ? LOBBY_GOLD : LOBBY_WARM_WHITE;
    const uint32_t other_colour = other_wins > own_wins ? LOBBY_GOLD : LOBBY_WARM_WHITE;
    snprintf(number, sizeof number, "%d", own_wins);
    text_at(&c, 58, UI_STYLE_ITALIC, number, 676, y + 72, own_colour);
    text_at(&c, 40, UI_STYLE_ITALIC, "-", 720, y + 72, LOBBY_MUTED);
    snprintf(number, sizeof number, "%d", other_wins);
    text_at(&c, 58, UI_STYLE_ITALIC, number, 764, y + 72, other_colour);
}

void lobbypage_offer_card(void) {
    const LobbyPageView* v = view();
    if (!v || !v->lobby) return;
    const LobbyOffer& o = v->lobby->offer;
    if (o.rematch) {
        lobbypage_ranked_rematch_card();
        return;
    }
    LobbyCardCanvas card;
    // The lower button ends at y + 250, which leaves 86 of the 336 height. The ranked cards keep
    // the same 86, so content added above the buttons needs an equal rise in height.
    lobbypage_card_frame(&card, 440, 336, "Next match", 1);
    const double y = card.y;
    char latency[32], dc[32];
    offer_numbers(o, latency, dc);
    lobbypage_offer_line(&card, y, latency, dc, o.flag4, o.flag5);
    // The delay line gets no y of its own, so its place is set through card.y. The local y stays
    // the base for the rest.
    card.y = y + 82;
    lobbypage_delay_line(&card);
    countdown_bar(card, y + 140);
    answer_buttons(card, y + 168, o);
}

void lobbypage_ranked_rematch_card(void) {
    const LobbyPageView* v = view();
    if (!v || !v->lobby) return;
    const LobbyOffer& o = v->lobby->offer;
    // The rematch's numbers: the set's first-to, then the own and the other's wins.
    RankedPopup r;
    // The order changes here: entries 1 and 2 are passed as the wins and entry 0 as the first-to.
    // The extra 410 covers all but the progress height.
    ranked_popup(&r, "Rematch?", 1, 410, o.opponent_rank, o.opponent, o.rematch_numbers[1],
                 o.rematch_numbers[2], o.rematch_numbers[0]);
    // All the lower parts move down by p, so a taller rank progress pushes them along instead of
    // being overlapped.
    r.card.y = r.y + 174 + r.p;
    lobbypage_delay_line(&r.card);
    countdown_bar(r.card, r.y + 214 + r.p);
    answer_buttons(r.card, r.y + 242 + r.p, o);
}

void lobbypage_ranked_results_card(void) {
    const LobbyPageView* v = view();
    if (!v || !v->lobby) return;
    const LobbySetResult& result = v->lobby->set_result;
    RankedPopup r;
    ranked_popup(&r, "Results", 0, 352, result.winner_rank, result.winner, result.score[0], result.score[1],
                 result.number);
    const LobbyCardCanvas& card = r.card;
    const double y = r.y, p = r.p;
    const UiCanvas& c = card.canvas;
    const double x = card.left + 40, w = card.width - 80;
    for (int k = 0; k < 2; k++) {
        // Kind 154 is Search Again and 155 is Leave Ranked, with the second button 46 lower.
        // Either is disabled when the page lacks its item.
        const int kind = 154 + k;
        const int there = lobbypage_has_item(kind, 0);
        lobbypage_button(&c, x, y + 184 + p + 46 * k, w, 36, 19, k == 0 ? "Search Again" : "Leave Ranked",
                         there && lobbypage_is_selected(kind, 0), there ? 0 : LOBBY_BUTTON_DISABLED);
    }
}
