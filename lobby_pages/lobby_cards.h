#pragma once
// The lobby pages' cards: the card frame every card starts with, the opening and closing
// animation with the page's dimming, the table from card numbers to drawers, the simple cards,
// the player cards with their shared header, and the input-delay card with the offer lines and
// the rank change view. Design units of the card's canvas. Main thread, inside lobbypage_draw.
#include <stdint.h>

#include "ui/ui_canvas.h"

struct LobbyPageView;
struct LobbyState;
struct OnlineCardItem;
struct UiDrawList;

// A card's canvas and panel, with the running content y.
struct LobbyCardCanvas {
    UiCanvas canvas;
    double left, top, width, height;
    double y;
};

// Starts a card: zoom min(1040 / height, 1.25), the panel centred, the title (style 0 the
// page title, 1 gold letters), the content 62 units below the top (26 without a title).
void lobbypage_card_frame(LobbyCardCanvas* out, double width, double height, const char* title,
                          int title_style);
// The height of a card of blocks (12 apart), a row of buttons or count stacked ones.
double lobbypage_card_height(int has_title, const double* blocks, int count, int buttons, int stacked);
// A question card with two buttons of kinds first and second.
void lobbypage_question(const char* title, const char* text, const char* first, const char* second,
                        int first_kind, int second_kind, double width, int first_red);
// The open card with its animation, once a frame after the page.
void lobbypage_cards(void);
// Draws one card by number.
void lobbypage_draw_card(int card);
// A player's replays card (LOBBY_CARD_REPLAYS) in place of the page, in the pixel rectangle of
// list: the REPLAYS page's list drawer over the card's rows.
void lobbypage_replays_card(UiDrawList* list, double x, double y, double width, double height,
                            const LobbyPageView* view);
// 1 when the view's selected item is (kind, index).
int lobbypage_is_selected(int kind, int index);
// 1 when the view's items hold (kind, index).
int lobbypage_has_item(int kind, int index);

// ---- Player cards.

struct LobbyStatPair {
    char value[24];
    const char* label; // English; translated when drawn
    int32_t muted;     // the value is a second line in the muted colour (the account's login)
};
// The card's header: medallion, name, pairs, the status line with its Wi-Fi and CGNAT marks:
// its height, 128 with a status text, 88 without.
double lobbypage_card_header(const UiCanvas* canvas, double y, const char* name, const LobbyStatPair* pairs,
                             int count, const char* status, uint32_t status_colour, int wifi, int cgnat);
// The two numbers of a name: matches and the disconnect rate ("—" when unknown or fewer than
// 10 counted). Returns 2.
int lobbypage_player_numbers(const LobbyState* lobby, const char* name, LobbyStatPair pairs[2]);
// "%d" with its English ordinal suffix ("1st", "11th"), without one on Japanese pages.
void lobbypage_ordinal(int n, int japanese, char* out, int size);
void lobbypage_member_card(void);
void lobbypage_player_card(void);
// The member card's popup height for a number of buttons.
double lobbypage_member_card_height(int buttons);

// ---- The input delay.

// "Dynamic" (translated) for a negative delay, else "%df".
void lobbypage_delay_text(int delay, char* out, int size);
void lobbypage_input_delay(void);
void lobbypage_delay_line(LobbyCardCanvas* card);
double lobbypage_offer_line(LobbyCardCanvas* card, double y, const char* latency, const char* dc, int wifi,
                            int cgnat);

// What the results card shows of the own rank around a rank change.
struct LobbyRankShown {
    int32_t top_row; // rank 48's row
    int32_t rank, wins, losses, mark;
    double alpha;
};
// -1 when no change is to be animated, else 0..1 (0 for 600 ms, then to 1 at 1800 ms).
double lobbypage_rank_change_time(const LobbyState* lobby);
LobbyRankShown lobbypage_rank_change_shown(const LobbyState* lobby, double progress);
void lobbypage_rank_change_view(LobbyCardCanvas* card, double x, double y, const LobbyState* lobby,
                                double progress);

// The card animation's state, for tests.
enum { LOBBY_CLOSING_ITEMS = 256 };
// The dim level above which the page behind the cards is dimmed.
constexpr double LOBBY_DIM_SHOWN = 0.002;
struct LobbyCardAnimation {
    int32_t last_card;
    uint64_t opening_ms;
    int32_t closing_card;
    int32_t closing_items_count, closing_selected;
    char closing_subject[64];
    uint64_t closing_ms;
    double closing_alpha, closing_slide;
    double dim, dim_from;
    uint64_t dim_ms;
    int32_t was_open;
    double title_shift, title_alpha;
    double card_alpha, card_slide; // of the open card this frame
    int32_t drawn_by_cards;        // the card frame leaves the dimming to lobbypage_cards
    int32_t closing_redraw;        // the closing copy is being drawn
    uint64_t rank_change_ms;
    uint32_t rank_change_count;
    int32_t rank_change_seen;
};
extern LobbyCardAnimation lobbypage_card_animation;
void lobbypage_cards_reset_for_tests(void);
