// The menus' report card (menus/report_card.h) drawn through the report form: LOBBY_CARD_REPORT over the
// game picture, with its own transition, card animation and highlight records.
#include "draw/renderer.h"
#include "lobby_pages/lobby_report.h"

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_widgets.h"
#include "menus/menu_draw.h"
#include "menus/menu_translate.h"
#include "menus/report_card.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "ui/ui_field.h"

// Draws the open report card by turning its state into a LobbyPageView and running the ordinary
// lobbypage_draw on it; nothing happens while the card is closed. The page drawing keeps its
// progress in three globals, so these are swapped for the card's own static copies around the draw
// and put back afterwards.
void report_card_draw(void) {
    const ReportCard& c = report_card;
    if (!c.open) return;
    // The card's row is an index into this table, so its order must match the order in which the
    // card counts its rows.
    static const OnlineCardItem items[6] = {{LOBBY_REPORT_TEXT, 0},   {LOBBY_REPORT_SCREENSHOT, 0},
                                            {LOBBY_REPORT_REPLAY, 0}, {LOBBY_REPORT_LOG, 0},
                                            {LOBBY_REPORT_SEND, 0},   {LOBBY_REPORT_CANCEL, 0}};
    // Value-initialised, so each view field not set below is zero or null.
    LobbyPageView v{};
    v.page_state = LOBBY_PAGE_OVER_GAME;
    v.card = LOBBY_CARD_REPORT;
    v.items = items;
    v.item_count = 6;
    v.selected = c.row;
    v.typing = c.focused;
    v.cursor = c.cursor.cursor;
    int32_t a = 0, b = 0;
    ui_field_selection(&c.cursor, &a, &b);
    v.selection_start = a;
    v.selection_end = b;
    v.report_text = c.text;
    v.report_message = c.status;
    v.message_is_error = c.status_is_error;
    v.report_picture = c.thumbnail;
    v.report_options = c.attach;
    v.report_sending = c.sending;
    v.translate = menu_translate_callback;
    v.japanese = port_settings.japanese;
    v.zoom = 0.75;
    MenuDrawState& d = menu_draw_state;
    int32_t x = 0, y = 0, w = 0, h = 0;
    paint_game_picture_rect(&x, &y, &w, &h);
    // Without a usable game picture rectangle the card is laid out over the whole canvas.
    if (w <= 0 || h <= 0) {
        x = y = 0;
        w = d.list.canvas_width;
        h = d.list.canvas_height;
    }
    // The card is drawn over whatever page is shown: the card and the pages beneath each keep
    // their own transition, card animation and highlight records.
    static LobbyFrameRecord card_record = {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    static LobbyCardAnimation card_animation;
    // last_key starts at -1 rather than 0, and the lambda runs once, on the first open draw.
    static LobbyFocus card_focus = [] {
        LobbyFocus f{};
        f.last_key = -1;
        return f;
    }();
    const LobbyFrameRecord page_record = lobbypage_frame_record;
    const LobbyCardAnimation page_animation = lobbypage_card_animation;
    const LobbyFocus page_focus = lobbypage_focus_state;
    lobbypage_frame_record = card_record;
    lobbypage_card_animation = card_animation;
    lobbypage_focus_state = card_focus;
    lobbypage_draw(&d.list, x, y, w, h, &v, nullptr);
    // The flag is raised here but not cleared, so an animation reported by other drawing stays
    // noted.
    if (lobbypage_is_animating()) d.animating = 1;
    // The card's progress must be taken after the draw and before the page's records return to the
    // globals. In the other order the card would store the page's state and lose its own.
    card_record = lobbypage_frame_record;
    card_animation = lobbypage_card_animation;
    card_focus = lobbypage_focus_state;
    lobbypage_frame_record = page_record;
    lobbypage_card_animation = page_animation;
    lobbypage_focus_state = page_focus;
}
