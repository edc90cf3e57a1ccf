// The lobby pages' cards: frame, animation, the card table and the cards drawn here.
#include "lobby_pages/lobby_cards.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "lobby_pages/lobby_account.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_offers.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_report.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "online/online_menu.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Draws the dialog cards that lie over a lobby page, rebuilt each frame from the view in
// lobbypage_frame and the frame's time. lobbypage_cards works out which card is opening and which
// is closing, dims the page, and draws them through draw_moved into lobbypage_draw_card, which
// picks the drawer by card number. A drawer works out its height first, because
// lobbypage_card_frame needs it to place the panel; the frame then hands back the y where content
// starts. Buttons take their enabled and selected looks from the view's item list. While a closing
// card is drawn, the view pointer is swapped for a copy with that card's own items.
LobbyCardAnimation lobbypage_card_animation;

namespace {

// The items of the card that is closing, frozen when the close begins. The live view may already
// carry another card's items by then, so the closing card would otherwise lose its buttons and
// highlight.
OnlineCardItem g_closing_items[LOBBY_CLOSING_ITEMS];
// The items, selection and subject of the last frame drawn, refreshed by keep_current at the end
// of lobbypage_cards. A card change is noticed one frame late, when the view has moved on, so
// these copies are the source for the closing card.
OnlineCardItem g_kept_items[LOBBY_CLOSING_ITEMS];
int g_kept_count, g_kept_selected;
char g_kept_subject[64];

// Read the view through this at each use and don't keep the pointer between frames: during a
// closing redraw it leads to a copy on the stack of lobbypage_cards.
const LobbyPageView* view(void) {
    return lobbypage_frame.view;
}

// Covers the whole frame, not just the card's box. The level from 0 to 1 scales an alpha of 153
// and is rounded to the nearest step: 1 gives 153 and 0.5 gives 77.
void dim_rect(double level) {
    const LobbyDraw& d = lobbypage_frame;
    ui_fill_rect(d.list, d.frame_left, d.frame_top, d.frame_left + d.width, d.frame_top + d.height,
                 ui_rgba(0x060402, (uint32_t)floor(153 * level + 0.5)));
}

// A design-unit rectangle's pixels on a canvas.
double text_on(const UiCanvas* c, double size, int style, const char* text, double x, double y,
               uint32_t colour, int align, uint32_t alpha = 255) {
    // The returned value is used as the drawn width in design units: lobbypage_card_header places
    // a label right after its value with it.
    return lobbypage_text_on(c, size, style, text, x, y, colour, alpha, align, UI_SHADOW_DARK, 0);
}

// Measures on the canvas that lobbypage_ascii_canvas picks for this text. The spacing given must
// be the one the text is later drawn with, or centring and whatever follows the text will be off.
double width_on(const UiCanvas* c, const char* text, double size, int style, double spacing = 0) {
    const UiCanvas a = lobbypage_ascii_canvas(c, text);
    return ui_text_width(&a, size, style, lobbypage_str(text), spacing);
}

void button(const LobbyCardCanvas& card, double x, double y, double w, double h, double size,
            const char* label, int kind, int flags = 0) {
    // The view's item list decides whether a button is live. A kind with no item at index 0 is
    // still drawn, but disabled and without highlight, so a card keeps its layout when an action
    // isn't offered.
    const int there = lobbypage_has_item(kind, 0);
    lobbypage_button(&card.canvas, x, y, w, h, size, label, there && lobbypage_is_selected(kind, 0),
                     flags | (there ? 0 : LOBBY_BUTTON_DISABLED));
}

// The Wi-Fi sign of the card lines (three arcs) and the CGNAT chip after a text ending at e.
double connection_marks(const UiCanvas* c, double e, double y, int wifi, int cgnat) {
    if (wifi) {
        // Three rings around one centre, 11 units right of the text's end and 6 below its middle
        // line, with radii of 4, 8 and 12 units.
        for (double r : {4.0, 8.0, 12.0})
            ui_ring(c->list, lobbypage_px(*c, e + 11), lobbypage_py(*c, y + 6), r * c->scale, 1.8 * c->scale,
                    2, ui_rgba(LOBBY_MUTED, 179));
        // Moves the start of the chip past the arcs, so the two marks can stand side by side;
        // without Wi-Fi the chip starts at e itself.
        e += 32;
    }
    if (cgnat) {
        // The 12 is 6 units of padding on each side of the word. The 0.06 letter spacing has to
        // match the drawing call below, or the outline won't fit the text.
        const double w = width_on(c, "CGNAT", 13, UI_STYLE_BOLD, 0.06) + 12;
        ui_rounded_outline(c->list, lobbypage_px(*c, e), lobbypage_py(*c, y - 10), lobbypage_px(*c, e + w),
                           lobbypage_py(*c, y + 10), 2 * c->scale, c->scale, ui_rgba(LOBBY_MUTED, 179));
        // Calls lobbypage_text_on directly because text_on has a fixed spacing of 0 and a dark
        // shadow, and the chip needs neither.
        lobbypage_text_on(c, 13, UI_STYLE_BOLD, "CGNAT", e + w / 2, y + 0.5, LOBBY_MUTED, 179,
                          UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0.06);
        lobbypage_restore_clip();
        e += w;
    }
    return e;
}

} // namespace

// Finds the first item with this kind and index and tells whether the selection is on it. If two
// items share both, a selection on the second gives 0. A selection outside the list, such as -1,
// matches nothing.
int lobbypage_is_selected(int kind, int index) {
    const LobbyPageView* v = view();
    if (!v || !v->items || v->selected < 0 || v->selected >= v->item_count) return 0;
    for (int i = 0; i < v->item_count; i++)
        if (v->items[i].kind == kind && v->items[i].index == index) return i == v->selected;
    return 0;
}

// Tells whether the view offers this item at all; button uses it to choose between a live and a
// disabled look.
int lobbypage_has_item(int kind, int index) {
    const LobbyPageView* v = view();
    if (!v || !v->items) return 0;
    for (int i = 0; i < v->item_count; i++)
        if (v->items[i].kind == kind && v->items[i].index == index) return 1;
    return 0;
}

// ---- The frame.

void lobbypage_card_frame(LobbyCardCanvas* out, double width, double height, const char* title,
                          int title_style) {
    LobbyDraw& d = lobbypage_frame;
    LobbyCardAnimation& a = lobbypage_card_animation;
    // Cards are enlarged by 1.25 unless that would make them taller than 1040 of the 1080 page
    // units. The limit is reached at a height of 832; the ranks card at 956.4 gets about 1.087. A
    // height of 0 or less skips the division and uses 1.25.
    const double zoom = height > 0 && 1040 / height < 1.25 ? 1040 / height : 1.25;
    // lobbypage_cards has already drawn the dimming with its own fade. A second layer here would
    // darken the page twice, so a card dims the page itself only when it is drawn outside that
    // path.
    if (!a.drawn_by_cards) dim_rect(1);
    ui_canvas_begin(&out->canvas, d.list, d.box_left, d.frame_top, d.box_width, d.height, zoom,
                    d.view ? d.view->japanese : 0);
    out->width = width;
    out->height = height;
    // 720 is the horizontal middle of the page in design units, so a width of 440 starts at 500.
    // The top is floored to a whole unit: a height of 272 gives 404.
    out->left = 720 - width / 2;
    out->top = floor((1080 - height) / 2);
    ui_panel(&out->canvas, out->left, out->top, width, height, 1);
    lobbypage_restore_clip();
    const char* text = lobbypage_str(title);
    // A null or empty title leaves out the title strip, and content then starts 26 units below the
    // top instead of 62. The drawers' height sums use the same two numbers and must change with
    // them.
    if (text[0]) {
        char caps[96];
        lobbypage_copy_cut(caps, 95, lobbypage_tr(text));
        // Capitalises the ASCII letters alone. The bytes of multi-byte UTF-8 characters lie
        // outside a to z, so translated titles pass through unharmed.
        for (char* p = caps; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
        // Style 0 draws a standing title with ui_page_title. The title_shift and title_alpha set
        // by lobbypage_cards have an effect in the other branch alone.
        if (title_style == 0) {
            const UiCanvas latin = lobbypage_ascii_canvas(&out->canvas, caps);
            ui_page_title(&latin, out->left, out->top, width, caps, 1);
            lobbypage_restore_clip();
            const int style = latin.japanese ? UI_STYLE_REGULAR : UI_STYLE_ITALIC;
            lobbypage_text_told(&out->canvas, caps, 32, style, 720, out->top + 32, UI_GOLD, 255,
                                UI_ALIGN_CENTRE, UI_SHADOW_SOFT,
                                ui_text_width(&latin, 32, style, caps, 0.05));
        } else {
            const int japanese = d.view && d.view->japanese;
            // Inside lobbypage_cards the title slides and fades with the opening card; a
            // title_alpha of 0.5 becomes 128 of 255. Drawn from elsewhere, it stands at its place
            // at full strength.
            lobbypage_text_on(
                &out->canvas, 32, japanese ? UI_STYLE_REGULAR : UI_STYLE_ITALIC, caps,
                720 + (a.drawn_by_cards ? a.title_shift : 0), out->top + 32, UI_GOLD,
                (uint32_t)floor(255 * (a.drawn_by_cards ? lobbypage_clamp01(a.title_alpha) : 1) + 0.5),
                UI_ALIGN_CENTRE, UI_SHADOW_SOFT, 0.05);
        }
        out->y = out->top + 62;
    } else {
        out->y = out->top + 26;
    }
    // Drops a focus still pending from anything drawn earlier. lobbypage_draw_card calls
    // lobbypage_focus after the card's content, so this has to come before the first control of
    // the card.
    lobbypage_focus_state.pending = 0;
    lobbypage_focus_card_begins();
}

// Adds up the height to hand to lobbypage_card_frame: title strip or top padding, the blocks with
// 12 between them, the buttons, and 24 at the bottom. With a title, blocks of 30 and 50 and one
// button row it gives 62 + 30 + 12 + 50 + 66 + 24 = 244; with two stacked buttons the 66 becomes 2
// * 46 + 12, giving 282.
double lobbypage_card_height(int has_title, const double* blocks, int count, int buttons, int stacked) {
    double h = has_title ? 62 : 26;
    for (int i = 0; i < count; i++)
        h += blocks[i] + (i > 0 ? 12 : 0);
    if (stacked)
        h += buttons * 46 + 12;
    else if (buttons)
        h += 66;
    return h + 24;
}

// Draws a question card with two answers. The text is wrapped twice, first with a last argument of
// 0 for its height and then with 1 to draw it, since the panel must be sized and drawn before the
// text goes on it. Both passes need the same size and width.
void lobbypage_question(const char* title, const char* text, const char* first, const char* second,
                        int first_kind, int second_kind, double width, int first_red) {
    const UiCanvas& page = lobbypage_frame.canvas;
    const char* line = text ? lobbypage_tr(text) : nullptr;
    const double text_h = line ? lobbypage_wrap_text(&page, line, 17, LOBBY_MUTED, 0, width - 48, 0) : 0;
    LobbyCardCanvas card;
    // The 66 is the gap of 10 + 12 above the buttons plus their height of 44, and 24 is left below
    // them. A text 40 units high gives 192.
    lobbypage_card_frame(&card, width, 62 + text_h + 66 + 24, title, 0);
    double y = card.y;
    if (line) {
        lobbypage_wrap_text(&card.canvas, line, 17, LOBBY_MUTED, y, width - 48, 1);
        y += text_h + 10 + 12;
    } else {
        y += 10;
    }
    // The pair sits evenly about the middle at 720: 553 to 703 and 737 to 887, with a gap of 34.
    button(card, 553, y, 150, 44, 21, first, first_kind, first_red ? LOBBY_BUTTON_RED : 0);
    button(card, 737, y, 150, 44, 21, second, second_kind);
}

// ---- The simple cards.

namespace {

void header_of(const LobbyCardCanvas& card, const char* name) {
    LobbyStatPair pairs[2];
    const int n = lobbypage_player_numbers(view()->lobby, name, pairs);
    lobbypage_card_header(&card.canvas, card.y, name, pairs, n, nullptr, 0, 0, 0);
}

// Kinds 118 and 119 are the first and second answer on several cards, such as kick, leave room and
// update. The kind alone therefore doesn't tell which question was answered.
void two_buttons(const LobbyCardCanvas& card, double y, const char* a, const char* b, int red) {
    button(card, 573, y, 130, 44, 21, a, 118, red ? LOBBY_BUTTON_RED : 0);
    button(card, 737, y, 130, 44, 21, b, 119);
}

void invitation(void) {
    const LobbyPageView* v = view();
    // Without a lobby the card is still drawn, with an empty inviter, the first game type and
    // "Endless".
    const LobbyInvitation* inv = v->lobby ? &v->lobby->invitation : nullptr;
    const char* types[3] = {"Ratio Match", "3 on 3", "Single Match"};
    // The invitation's own numbers: its room's game type and first-to.
    const int game_type = inv ? inv->number3 : 0, first_to = inv ? inv->number4 : 0;
    char ft[16];
    // A first-to of 0 means no limit and is shown as "Endless"; 5 is shown as "FT5".
    if (first_to)
        snprintf(ft, sizeof ft, "FT%d", first_to);
    else
        snprintf(ft, sizeof ft, "%s", lobbypage_tr("Endless"));
    char line[256], cut[160];
    // The double remainder brings any game type into 0 to 2, negative ones too: -1 % 3 is -1 in
    // C++, and -1 + 3 gives 2. The index therefore can't leave the three-entry table.
    snprintf(line, sizeof line, "%s \xC2\xB7 %s \xC2\xB7 %s", lobbypage_tr("Sent you an invitation"),
             lobbypage_tr(types[((game_type % 3) + 3) % 3]), ft);
    lobbypage_copy_cut(cut, 159, line);
    LobbyCardCanvas card;
    // The fixed 272 is 62 for the title, 100 for the header, 42 down to the buttons, their 44, and
    // 24 at the bottom. Moving a row means changing this sum.
    lobbypage_card_frame(&card, 440, 272, "Invitation", 0);
    header_of(card, inv ? inv->inviter : "");
    const double y = card.y + 100;
    text_on(&card.canvas, 15, UI_STYLE_REGULAR, cut, 720, y + 10, LOBBY_MUTED, UI_ALIGN_CENTRE);
    button(card, 573, y + 42, 130, 44, 21, "Accept", 114);
    button(card, 737, y + 42, 130, 44, 21, "Refuse", 115);
}

void join_password(void) {
    const LobbyPageView* v = view();
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 480, 172, "Password", 0);
    text_on(&card.canvas, 17, UI_STYLE_REGULAR, lobbypage_tr("Please input the password to join this room."),
            720, card.y + 11, LOBBY_MUTED, UI_ALIGN_CENTRE);
    // This card has no buttons; its one control is the field, highlighted when item 116 is
    // selected.
    lobbypage_field(&card.canvas, 720, card.y + 36, 300, nullptr, v->join_password, 1,
                    lobbypage_is_selected(116, 0), 24, 0);
}

// Shared by the kick and friend request cards: a title, the player's header, one line and two
// buttons. The caller gives both item kinds, because the two cards answer with different ones.
void subject_question(const char* title, const char* name, const char* line, const char* first,
                      int first_kind, const char* second, int second_kind, int red) {
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 400, 272, title, 0);
    header_of(card, name);
    const double y = card.y + 100;
    text_on(&card.canvas, 15, UI_STYLE_REGULAR, lobbypage_tr(line), 720, y + 10, LOBBY_MUTED,
            UI_ALIGN_CENTRE);
    button(card, 573, y + 30, 130, 44, 21, first, first_kind, red ? LOBBY_BUTTON_RED : 0);
    button(card, 737, y + 30, 130, 44, 21, second, second_kind);
}

void find_room(void) {
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 440, 166, "Find room", 0);
    lobbypage_field(&card.canvas, 720, card.y + 4, 300, "Room code", view()->room_code, 1,
                    lobbypage_is_selected(124, 0), 24, 0);
}

void remove_friend(void) {
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 400, 240, "Remove friend?", 0);
    header_of(card, view()->subject);
    two_buttons(card, card.y + 98, "Yes", "No", 0);
}

void ranked_play(void) {
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 560, 212, "Ranked Play", 0);
    // These two call lobbypage_button directly instead of button, so they look enabled even when
    // the view has no item of kind 141 or 142.
    lobbypage_button(&card.canvas, card.left + 30, card.top + 66, card.width - 60, 54, 24,
                     "Wait in the Global Lobby", lobbypage_is_selected(141, 0), 0);
    lobbypage_button(&card.canvas, card.left + 30, card.top + 130, card.width - 60, 54, 24,
                     "Wait in Training mode", lobbypage_is_selected(142, 0), 0);
}

void message(void) {
    const char* text = lobbypage_str(view()->card_message);
    // The message is drawn as given, without a translation lookup. It is measured at 432, the
    // card's 480 less 24 on each side, and has to be drawn at that same width.
    const double h = lobbypage_wrap_text(&lobbypage_frame.canvas, text, 19, LOBBY_WARM_WHITE, 0, 432, 0);
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 480, 26 + h + 66 + 24, nullptr, 0);
    lobbypage_wrap_text(&card.canvas, text, 19, LOBBY_WARM_WHITE, card.y, 432, 1);
    // Starts 22 units below the text and is 44 high, which together make the 66 in the frame's
    // height.
    button(card, 645, card.y + h + 22, 150, 44, 21, "OK", 152);
}

void create_room(void) {
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 640, 594, "Create Room", 0);
    const UiCanvas& c = card.canvas;
    // Without settings the rows are left out and the card keeps its size. The rows are told only
    // whether a password is set, through its first character, and don't receive the text.
    if (const LobbyRoomSettings* room = view()->new_room_settings)
        lobbypage_settings_rows(&c, card.left + 30, card.y, 580, 58, room,
                                lobbypage_str(view()->room_password)[0], 1);
    const char* label = lobbypage_tr("Create Room");
    // key_cap is called with a null list to get the key's width before anything is placed, and
    // again with the real list to draw it. It works in pixels, hence the division by the canvas
    // scale. Without a key_cap the label is centred with no key.
    const double cap = view()->key_cap ? view()->key_cap(nullptr, 8, 0, 0, 28 * c.scale) / c.scale : 0;
    // Key, a gap of 10 and label are centred as one group: a key of 28 and a label of 100 make
    // 138, so the key starts at 651 and the label at 689.
    const double w = cap + 10 + width_on(&c, label, 20, UI_STYLE_REGULAR);
    const double x = 720 - w / 2, y = card.y + 468 + 20;
    if (view()->key_cap) view()->key_cap(c.list, 8, lobbypage_px(c, x), lobbypage_py(c, y), 28 * c.scale);
    text_on(&c, 20, UI_STYLE_REGULAR, label, x + cap + 10, y, LOBBY_WARM_WHITE, UI_ALIGN_LEFT);
}

void find_player(void) {
    const LobbyPageView* v = view();
    // The row count is the smallest of the rows to show, the entries found and LOBBY_FOUND_MAX,
    // and at least 0. Without a lobby the found count is 0, so the loop below doesn't run and
    // can't touch the null pointer.
    int n = v->results_shown;
    const int found = v->lobby ? v->lobby->found.count : 0;
    if (found < n) n = found;
    if (n > LOBBY_FOUND_MAX) n = LOBBY_FOUND_MAX;
    if (n < 0) n = 0;
    // Rows are 36 high and 46 apart, so the 10 after the last one is taken off again. Three rows
    // give 62 + 80 + 12 + 138 - 10 + 24 = 306; with none, the 12 above them goes too.
    const double h = 62 + 80 + (n > 0 ? 12 + n * 46 - 10 : 0) + 24;
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 480, h, v->friends_only ? "Find Friend" : "Find Player", 0);
    lobbypage_field(&card.canvas, 720, card.y + 4, 360, v->friends_only ? "Friend name" : "Player name",
                    v->find_name, 1, lobbypage_is_selected(157, 0), 24, 0);
    const UiCanvas& c = card.canvas;
    for (int j = 0; j < n; j++) {
        const LobbyFoundEntry& e = v->lobby->found.entries[j];
        const double x0 = card.left + 40, x1 = card.left + card.width - 40, y = card.y + 92 + 46 * j;
        const int selected = lobbypage_is_selected(159, j);
        if (selected)
            lobbypage_selected_row(&c, 159, x0, y, x1 - x0, 36, 0);
        else
            ui_row_box(&c, x0, y, x1 - x0, 36, 0);
        lobbypage_restore_clip();
        // The medallion and name start at a fixed distance from the row's middle instead of being
        // centred by name length, so the names line up. Here the group starts at 610, the
        // medallion's centre is at 625 and the name at 650.
        const double group = (x0 + x1) / 2 - 110;
        lobbypage_rank_medallion(lobbypage_px(c, group + 15), lobbypage_py(c, y + 18), 15 * c.scale, e.rank);
        text_on(&c, 19, UI_STYLE_REGULAR, e.name, group + 40, y + 18,
                selected ? LOBBY_WHITE : LOBBY_WARM_WHITE, UI_ALIGN_LEFT);
    }
}

void ranks_table(void) {
    const LobbyPageView* v = view();
    const LobbyState* s = v->lobby;
    // The highest rank to uncover. An unknown or out-of-range rank counts as 1, and a known second
    // rank of up to 48 takes over when it is higher.
    int own = s && s->rank.known && s->rank.rank >= 1 && s->rank.rank <= 48 ? s->rank.rank : 1;
    if (s && s->rank.known && s->rank.second_rank > own && s->rank.second_rank <= 48)
        own = s->rank.second_rank;
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 1132, 956.4, "Ranks", 0);
    const UiCanvas& c = card.canvas;
    double x[48], y[48];
    // All places are worked out first because each connecting line needs the next rank's place as
    // well.
    for (int k = 0; k < 48; k++)
        lobbypage_ranks_place(k, card.y, &x[k], &y[k]);
    // The lines are drawn before the medallions, which then cover the ends. The loop stops one
    // short because the last rank has no successor.
    for (int k = 0; k + 1 < 48; k++) {
        ui_line(c.list, lobbypage_px(c, x[k]), lobbypage_py(c, y[k]), lobbypage_px(c, x[k + 1]),
                lobbypage_py(c, y[k + 1]), 3 * c.scale, ui_rgba(LOBBY_AMBER, 150));
        // Marks the turn after each eighth rank, between k = 7 and 8, 15 and 16, and so on up to
        // 39 and 40. There is none after the last rank.
        if (k % 8 == 7) ui_chevron(&c, x[k], (y[k] + y[k + 1]) / 2, 15, 3.4, 2, LOBBY_GOLD, 255);
    }
    for (int k = 0; k < 48; k++) {
        const double cx = lobbypage_px(c, x[k]), cy = lobbypage_py(c, y[k]), r = 40 * c.scale;
        // k counts from 0 and ranks from 1. With own at 10, k from 0 to 9 shows medallions and the
        // rest show a question mark.
        if (k + 1 <= own) {
            lobbypage_rank_medallion(cx, cy, r, k + 1);
        } else {
            // Three discs drawn over each other leave a black rim of 2.6 units, a white ring of
            // 2.2 and a dark face of radius 35.2. The order matters, since each covers the middle
            // of the one before.
            ui_disc(c.list, cx, cy, r, ui_rgba(0, 255), 0, 0, 0, 0);
            ui_disc(c.list, cx, cy, 37.4 * c.scale, ui_rgba(0xFFFFFF, 255), 0, 0, 0, 0);
            ui_disc(c.list, cx, cy, 35.2 * c.scale, ui_rgba(0x241A0C, 255), 0, 0, 0, 0);
            ui_label_centred(&c, 42, UI_STYLE_ITALIC, "?", x[k], y[k], LOBBY_GOLD, 255);
            lobbypage_restore_clip();
        }
        // The badge is drawn for hidden ranks too, after the disc so that it stays on top.
        lobbypage_rank_badge(&c, k + 1, x[k], y[k], 40, 0.6);
    }
    const char* back = lobbypage_tr("Back");
    const double cap = v->key_cap ? v->key_cap(nullptr, 1, 0, 0, 30 * c.scale) / c.scale : 0;
    const double w = cap + 8 + width_on(&c, back, 18, UI_STYLE_REGULAR);
    const double bx = 720 - w / 2, by = card.top + 923.4;
    if (v->key_cap) v->key_cap(c.list, 1, lobbypage_px(c, bx), lobbypage_py(c, by), 30 * c.scale);
    text_on(&c, 18, UI_STYLE_REGULAR, back, bx + cap + 8, by, LOBBY_MUTED, UI_ALIGN_LEFT);
}

// The room carries its host's name, so being host is an exact match of that name with one's own. A
// room id of 0 means being in no room and gives false.
int own_is_host(const LobbyPageView* v) {
    return v->lobby && v->lobby->room.id && strcmp(v->lobby->room.name, v->lobby->own_name) == 0;
}

} // namespace

// Draws a card's content at the current opacity and shift, which draw_moved sets for the
// animation. The view must not be null. An unknown number draws no card, but lobbypage_focus still
// runs.
void lobbypage_draw_card(int number) {
    const LobbyPageView* v = view();
    switch (number) {
    case LOBBY_CARD_INVITATION:
        invitation();
        break;
    case LOBBY_CARD_JOIN_PASSWORD:
        join_password();
        break;
    case LOBBY_CARD_KICK:
        subject_question("Kick?", v->subject, "They can't rejoin this room.", "Kick", 118, "Cancel", 119, 1);
        break;
    case LOBBY_CARD_DELETE_ACCOUNT:
        lobbypage_delete_account();
        break;
    case LOBBY_CARD_ACCOUNT:
        lobbypage_account_card();
        break;
    case LOBBY_CARD_RENAME:
        lobbypage_field_form("Rename", "You can change your username once a day.", "Username",
                             v->display_name, 1, 129, 520);
        break;
    case LOBBY_CARD_RECOVERY_PASSWORD:
        lobbypage_field_form("Recovery Code", "Type in your password to see your recovery code.", "Password",
                             lobbypage_mask_password(v->password), 3, 127, 560);
        break;
    case LOBBY_CARD_RECOVERY_CODE:
        lobbypage_recovery_code();
        break;
    case LOBBY_CARD_LEAVE_ROOM: {
        // Members and watchers both count, oneself included. The line about passing the host role
        // appears only when the host leaves someone behind; a host alone, with a count of 1, gets
        // the bare question.
        const int names = v->lobby ? v->lobby->room.member_count + v->lobby->room.watcher_count : 0;
        lobbypage_question("Leave the room?",
                           own_is_host(v) && names > 1
                               ? "You're the host. Hosting passes to the next player in the queue."
                               : nullptr,
                           "Yes", "No", 118, 119, 600, 0);
        break;
    }
    case LOBBY_CARD_MEMBER:
        lobbypage_member_card();
        break;
    case LOBBY_CARD_INPUT_DELAY:
        lobbypage_input_delay();
        break;
    case LOBBY_CARD_FIREWALL:
        lobbypage_question(
            "Windows Firewall",
            "Windows Firewall stops other players from reaching you. Allow this app through? Windows "
            "will ask for your permission.",
            "Allow", "Not Now", 118, 119, 640, 0);
        break;
    case LOBBY_CARD_UPDATE:
        lobbypage_question("Update", "Your version is out of date.\nWould you like to update?", "Yes", "No",
                           118, 119, 460, 0);
        break;
    case LOBBY_CARD_ROOM_CODE:
        find_room();
        break;
    case LOBBY_CARD_FRIEND_REQUEST:
        subject_question("Friend request", v->friend_request_name, "Wants to be your friend.", "Accept", 114,
                         "Refuse", 115, 0);
        break;
    case LOBBY_CARD_REMOVE_FRIEND:
        remove_friend();
        break;
    case LOBBY_CARD_RANKED:
        ranked_play();
        break;
    case LOBBY_CARD_STOP_SEARCHING:
        lobbypage_question("Stop searching?", nullptr, "Yes", "No", 118, 119, 400, 0);
        break;
    case LOBBY_CARD_PLAYER:
        lobbypage_player_card();
        break;
    case LOBBY_CARD_MESSAGE:
        message();
        break;
    case LOBBY_CARD_CREATE_ROOM:
        create_room();
        break;
    case LOBBY_CARD_SERVER_RESTART:
        lobbypage_question("Server needs to restart", nullptr, "Stay", "Leave", 118, 119, 560, 0);
        break;
    case LOBBY_CARD_RANKS:
        ranks_table();
        break;
    case LOBBY_CARD_FIND_PLAYER:
        find_player();
        break;
    case LOBBY_CARD_SET_STARTING:
        lobbypage_set_starting();
        break;
    case LOBBY_CARD_OFFER:
        lobbypage_offer_card();
        break;
    case LOBBY_CARD_REPORT:
        lobbypage_report_form();
        break;
    case LOBBY_CARD_RANKED_RESULTS:
        lobbypage_ranked_results_card();
        break;
    case LOBBY_CARD_REPLAYS: {
        // Drawn in place of the page; here only while it closes over the card it came from.
        const LobbyDraw& d = lobbypage_frame;
        lobbypage_replays_card(d.list, d.frame_left, d.frame_top, d.width, d.height, v);
        lobbypage_restore_clip();
        break;
    }
    default:
        break;
    }
    lobbypage_focus();
}

// ---- The animation.

namespace {

// The set-starting and report cards count as not open, because lobbypage_cards draws them without
// the fade, slide and dimming of the others.
int card_is_open(int card) {
    return card != LOBBY_CARD_NONE && card != LOBBY_CARD_SET_STARTING && card != LOBBY_CARD_REPORT;
}

void keep_current(const LobbyPageView* v) {
    // Limits the count to the fixed arrays, so the memcpy below and the later one into
    // g_closing_items stay in bounds.
    g_kept_count = v->item_count < 0                     ? 0
                   : v->item_count > LOBBY_CLOSING_ITEMS ? LOBBY_CLOSING_ITEMS
                                                         : v->item_count;
    if (g_kept_count > 0 && v->items)
        memcpy(g_kept_items, v->items, sizeof(OnlineCardItem) * (size_t)g_kept_count);
    // A selection past the kept items draws no highlight.
    g_kept_selected = v->selected < g_kept_count ? v->selected : -1;
    // Keeps the text itself, not the pointer, since the view's subject may be another player's by
    // the next frame.
    lobbypage_copy_cut(g_kept_subject, 63, v->subject);
}

// Draws a card faded by alpha and moved down by slide. Opacity and shift are drawing state that
// outlives this call, so both are put back afterwards; otherwise whatever is drawn next would be
// faded or moved as well.
void draw_moved(int card, double alpha, double slide) {
    LobbyDraw& d = lobbypage_frame;
    ui_list_set_opacity(d.list, d.opacity * lobbypage_clamp01(alpha));
    ui_set_canvas_shift(d.shift_x, d.shift_y + slide);
    lobbypage_draw_card(card);
    ui_set_canvas_shift(0, 0);
    ui_list_set_opacity(d.list, d.opacity);
}

} // namespace

void lobbypage_cards(void) {
    LobbyDraw& d = lobbypage_frame;
    LobbyCardAnimation& a = lobbypage_card_animation;
    const LobbyPageView* v = d.view;
    if (!v) return;
    // A time of 0 stands for "not set" in opening_ms, so a frame time of 0 is taken as 1.
    const uint64_t now = d.now ? d.now : 1;
    // Tells lobbypage_card_frame not to dim the page itself. Each way out below must clear it
    // again, or a card drawn elsewhere would get no dimming.
    a.drawn_by_cards = 1;
    // These two are drawn directly and return before the bookkeeping below. For the report card,
    // last_card and the opening time stay as they were, so going back to the same card doesn't
    // replay its opening.
    if (v->card == LOBBY_CARD_SET_STARTING || v->card == LOBBY_CARD_REPORT) {
        if (v->card == LOBBY_CARD_SET_STARTING) {
            // The set-starting screen keeps the dimming a card left (its own is then left out);
            // the cards before it are gone, and none closes again after it.
            if (v->set_start_undimmed && a.dim > LOBBY_DIM_SHOWN) dim_rect(a.dim);
            a.last_card = 5;
            a.opening_ms = 0;
            a.closing_card = 0;
        }
        lobbypage_draw_card(v->card);
        a.drawn_by_cards = 0;
        return;
    }
    const int open = card_is_open(v->card);
    // True in the very frame in which the page state changed. The old card and its dimming then
    // vanish at once instead of fading out over the new page.
    const int page_changed = lobbypage_frame_record.state_changed_ms == d.now;
    if (v->card != a.last_card) {
        if (card_is_open(a.last_card) && !page_changed) {
            // The kept copies still hold the old card's items from the previous frame;
            // keep_current overwrites them at the end of this one, so they must be taken here.
            a.closing_card = a.last_card;
            memcpy(g_closing_items, g_kept_items, sizeof(OnlineCardItem) * (size_t)g_kept_count);
            a.closing_items_count = g_kept_count;
            a.closing_selected = g_kept_selected;
            snprintf(a.closing_subject, sizeof a.closing_subject, "%s", g_kept_subject);
            a.closing_ms = now;
            // Records how far the opening had got, so a card closed early fades out from where it
            // stands instead of jumping to full strength first. With the opening at 0.5, the close
            // starts at 0.5. This and the slide must be read before opening_ms is overwritten
            // below.
            a.closing_alpha = lobbypage_fade(a.opening_ms, 220);
            a.closing_slide = (1 - ui_ease_out(lobbypage_fade(a.opening_ms, 260))) * 16;
        }
        a.opening_ms = open ? now : 0;
        a.last_card = v->card;
    }
    // The dimming restarts only when cards as a whole appear or disappear. Going from one card to
    // another keeps open at 1, so the page doesn't flash brighter in between.
    if (open != a.was_open) {
        // Starting from the present level makes a reversal smooth: reopening at 0.4 with the fade
        // half done gives 0.4 + 0.6 * 0.5 = 0.7.
        a.dim_from = a.dim;
        a.dim_ms = now;
        a.was_open = open;
        if (!open) lobbypage_card_closed_ms = now;
        if (!open && page_changed) a.dim = a.dim_from = 0;
    }
    if (open)
        a.dim = a.dim_from + (1 - a.dim_from) * lobbypage_fade(a.dim_ms, 220);
    else
        a.dim = a.dim_from * (1 - lobbypage_fade(a.dim_ms, 170));
    // Drawn once and before both cards, so that it lies over the page and under the closing and
    // the opening card alike.
    if (a.dim > LOBBY_DIM_SHOWN) dim_rect(a.dim);
    if (a.closing_card) {
        const double p = lobbypage_fade(a.closing_ms, 170);
        if (p >= 1) {
            a.closing_card = 0;
        } else {
            // A shallow copy in which the card, items, item count, selection and subject are the
            // frozen ones; the rest comes from the live view. It lives in this block, so d.view
            // must point back to v before the block ends.
            LobbyPageView copy = *v;
            copy.card = a.closing_card;
            copy.items = g_closing_items;
            copy.item_count = a.closing_items_count;
            copy.selected = a.closing_selected;
            copy.subject = a.closing_subject;
            d.view = &copy;
            // Makes lobbypage_rank_change_time return its end value for this draw, so a closing
            // card neither starts nor moves the rank change clock.
            a.closing_redraw = 1;
            // Fades from the recorded alpha to nothing while sinking 10 units further, on top of
            // any slide the opening had left. It is drawn before the open card and so lies beneath
            // it.
            draw_moved(a.closing_card, (1 - p) * a.closing_alpha, 10 * ui_ease_out(p) + a.closing_slide);
            a.closing_redraw = 0;
            d.view = v;
        }
    }
    if (open) {
        // The card fades in over 220 ms and rises its last 16 units over 260 ms, while the title
        // comes in from 40 units to the left.
        a.card_alpha = lobbypage_fade(a.opening_ms, 220);
        const double q = lobbypage_fade(a.opening_ms, 260);
        a.card_slide = (1 - ui_ease_out(q)) * 16;
        a.title_shift = (1 - ui_ease_out(q)) * -40;
        a.title_alpha = q;
        draw_moved(v->card, a.card_alpha, a.card_slide);
        // Back to the resting values, since the next frame may draw this card as the closing one,
        // whose title should stand still.
        a.title_shift = 0;
        a.title_alpha = 1;
    }
    // Has to come last: it replaces the previous frame's copies, which the close handling above
    // still needed.
    keep_current(v);
    a.drawn_by_cards = 0;
}

// ---- Player cards.

int lobbypage_player_numbers(const LobbyState* s, const char* name, LobbyStatPair pairs[2]) {
    // Both values start as a dash, which stays when a number isn't known. The array must hold two
    // entries; the result is 2 in either case.
    pairs[0] = LobbyStatPair{"\xE2\x80\x94", "Matches", 0};
    pairs[1] = LobbyStatPair{"\xE2\x80\x94", "DC", 0};
    if (!s || !name) return 2;
    int32_t matches = 0, counted = 0, disconnects = 0;
    int known = 0;
    // Sources are tried in order: one's own stats for one's own name, lobby_find_stats for others,
    // then the last stats received, then the cache. The own name must match exactly, while the
    // last two ignore case. One's own name without known stats falls through to those two.
    if (strcmp(name, s->own_name) == 0 && s->own_stats_known) {
        matches = s->own_stats[0];
        counted = s->own_stats[1];
        disconnects = s->own_stats[2];
        known = 1;
    } else if (strcmp(name, s->own_name) != 0 &&
               lobby_find_stats(s, name, &matches, &counted, &disconnects)) {
        known = 1;
    } else if (s->stats.name[0] && strcasecmp(s->stats.name, name) == 0) {
        matches = s->stats.matches;
        counted = s->stats.counted;
        disconnects = s->stats.disconnects;
        known = 1;
    } else {
        for (const LobbyStatsCacheEntry& e : s->stats_cache) {
            if (e.name[0] && strcasecmp(e.name, name) == 0) {
                matches = e.matches;
                counted = e.counted;
                disconnects = e.disconnects;
                known = 1;
                break;
            }
        }
    }
    if (!known) return 2;
    snprintf(pairs[0].value, sizeof pairs[0].value, "%d", matches);
    // The share is shown from 10 counted matches on, which also keeps the divisor above 0. The
    // division drops the fraction: 3 of 40 gives 7%, and 1 of 9 stays a dash.
    if (counted >= 10) snprintf(pairs[1].value, sizeof pairs[1].value, "%d%%", disconnects * 100 / counted);
    return 2;
}

void lobbypage_ordinal(int n, int japanese, char* out, int size) {
    const char* suffix = "th";
    const int tens = n % 100, last = n % 10;
    // 11, 12 and 13 take "th" in every hundred, so the last two digits are tested before the last
    // one: 21 gives "21st" but 112 gives "112th".
    if (tens < 11 || tens > 13) suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    snprintf(out, (size_t)size, "%d%s", n, japanese ? "" : suffix);
}

// Draws the medallion with the name and value lines beside it, centred together on 720, and an
// optional status line below with the connection marks. Returns the height used: 88 without a
// status, 128 with one.
double lobbypage_card_header(const UiCanvas* c, double y, const char* name, const LobbyStatPair* pairs,
                             int count, const char* status, uint32_t status_colour, int wifi, int cgnat) {
    const LobbyState* s = view() ? view()->lobby : nullptr;
    char shown[64];
    lobbypage_ellipsis(name, 29, UI_STYLE_REGULAR, 236, shown, sizeof shown);
    double e = width_on(c, shown, 29, UI_STYLE_REGULAR);
    for (int j = 0; j < count; j++) {
        // The widest of the name and the value lines sets the text width used for centring, so a
        // short name with long numbers still sits in the middle.
        const double w =
            width_on(c, pairs[j].value, 17, 0) + 5 + width_on(c, lobbypage_tr(pairs[j].label), 17, 0);
        if (w > e) e = w;
    }
    // The 102 is the medallion's 84 plus a gap of 18. For a text width of 138 the group is 240
    // wide and starts at 600, with the medallion's centre at 642 and the text at 702. The width
    // counts up to 236, the limit the name was cut to.
    const double mx = 720 - ((e < 236 ? e : 236) + 102) / 2 + 42, my = y + 42;
    lobbypage_rank_medallion(lobbypage_px(*c, mx), lobbypage_py(*c, my), 42 * c->scale,
                             lobbypage_rank_of(s, name));
    lobbypage_rank_badge(c, lobbypage_rank_of(s, name), mx, my, 42, 0.44);
    // The text block is 29 for the name and 25 per line, centred on the medallion. With two lines
    // it is 79, which puts the name at y + 17 and the lines at y + 48 and y + 73.
    const double tx = mx + 60, b = count * 25 + 29;
    text_on(c, 29, UI_STYLE_REGULAR, shown, tx, y + 42 - b / 2 + 14.5, LOBBY_WHITE, UI_ALIGN_LEFT);
    for (int j = 0; j < count; j++) {
        const double ly = y + 42 - b / 2 + 45.5 + 25 * j;
        const uint32_t colour = pairs[j].muted             ? LOBBY_MUTED
                                : pairs[j].value[0] == '#' ? LOBBY_GOLD
                                                           : LOBBY_WARM_WHITE;
        const double w = text_on(c, 17, 0, pairs[j].value, tx, ly, colour, UI_ALIGN_LEFT);
        // An empty value, as for "Spectating", has no width, so the label starts at the left edge
        // without the gap of 5.
        text_on(c, 17, 0, lobbypage_tr(pairs[j].label), tx + w + (w > 0 ? 5 : 0), ly, LOBBY_MUTED,
                UI_ALIGN_LEFT);
    }
    if (!status) return 88;
    const double w = width_on(c, status, 27, 0);
    text_on(c, 27, 0, status, 720, y + 111.5, status_colour, UI_ALIGN_CENTRE);
    connection_marks(c, 720 + w / 2 + 12, y + 111.5, wifi, cgnat);
    return 128;
}

double lobbypage_member_card_height(int buttons) {
    // Two buttons need 282: 26 + 150 down to the first, 46 to the second, its 36, and 24 at the
    // bottom. Each further button adds 46, so four give 374.
    return 46.0 * (buttons - 2) + 282;
}

namespace {

const char* friend_label(int relation) {
    switch (relation) {
    case 1:
        return "Cancel Request";
    case 2:
        return "Remove Friend";
    case 3:
        return "Accept Friend";
    default:
        return "Add Friend";
    }
}

void card_buttons(const LobbyCardCanvas& card, double y, const char* const* labels, const int* kinds, int n) {
    // The labels and kinds run in parallel and must have n entries each. The buttons are 36 high
    // and 46 apart, which lobbypage_member_card_height counts on.
    for (int i = 0; i < n; i++)
        button(card, card.left + 40, y + 46 * i, card.width - 80, 36, 19, labels[i], kinds[i]);
}

} // namespace

void lobbypage_member_card(void) {
    const LobbyPageView* v = view();
    const LobbyState* s = v->lobby;
    const char* name = lobbypage_str(v->subject);
    LobbyStatPair pair = {"", "Spectating", 0};
    if (s) {
        for (int k = 0; k < s->room.member_count && k < LOBBY_ROOM_MEMBERS_MAX; k++) {
            if (strcmp(s->room.members[k], name) != 0) continue;
            // The first two members are those of the next match, and the queue is counted from the
            // third: k = 2 is "1st in Queue" and k = 4 is "3rd". A name that isn't among the
            // members stays "Spectating".
            if (k < 2) {
                pair.label = "Next Match";
            } else {
                lobbypage_ordinal(k - 1, v->japanese, pair.value, sizeof pair.value);
                pair.label = "in Queue";
            }
            break;
        }
    }
    const LobbyPerson* p = lobbypage_person_of(s, name);
    char status[24];
    const int latency = lobby_person_latency(name);
    snprintf(status, sizeof status, "%d ms", latency);
    const char* labels[4];
    int kinds[4], n = 0;
    // The host gets two more buttons, which makes four and just fills both arrays. Another button
    // would need larger ones.
    if (v->host) {
        labels[n] = "Pass Turn", kinds[n++] = 121;
        labels[n] = "Kick", kinds[n++] = 122;
    }
    labels[n] = friend_label(v->relation), kinds[n++] = 140;
    labels[n] = "Replays", kinds[n++] = 158;
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 440, lobbypage_member_card_height(n), nullptr, 0);
    // A negative latency means no status, and the connection marks go with it. The buttons don't
    // move, as their place doesn't depend on the header's returned height.
    lobbypage_card_header(&card.canvas, card.y, name, &pair, 1, latency >= 0 ? status : nullptr,
                          LOBBY_WARM_WHITE, p ? p->wifi : 0, p ? p->cgnat : 0);
    card_buttons(card, card.y + 150, labels, kinds, n);
}

void lobbypage_player_card(void) {
    const LobbyPageView* v = view();
    const LobbyState* s = v->lobby;
    const char* name = lobbypage_str(v->subject);
    LobbyStatPair pairs[2];
    lobbypage_player_numbers(s, name, pairs);
    const LobbyPerson* p = lobbypage_person_of(s, name);
    char status[24];
    lobbypage_latency_text(p ? p->latency : -1, status, sizeof status);
    char room_line[200] = "";
    if (p && p->room && s) {
        for (int i = 0; i < s->room_count && i < LOBBY_ROOMS_MAX; i++) {
            const LobbyRoomRow& r = s->rooms[i];
            if (r.id != p->room) continue;
            char in[96];
            const char* format = lobbypage_tr("In %s's room");
            // The translated text is split at its %s by hand instead of being used as a printf
            // format, so a translation without a placeholder is shown whole and without the name.
            // With the name Ann the English text becomes "In Ann's room".
            const char* at = strstr(format, "%s");
            snprintf(in, sizeof in, "%.*s%s%s", at ? (int)(at - format) : (int)strlen(format), format,
                     at ? r.name : "", at ? at + 2 : "");
            snprintf(room_line, sizeof room_line, "%s \xC2\xB7 #%s \xC2\xB7 %d/%d", in, r.code, r.members_in,
                     r.room_size);
        }
    }
    const int has_room = room_line[0] != 0;
    LobbyCardCanvas card;
    // 374 fits the header and four buttons. The room line takes 30 more, and the buttons start at
    // 180 instead of 150 to match.
    lobbypage_card_frame(&card, 440, 26 + 128 + 196 + 24 + (has_room ? 30 : 0), nullptr, 0);
    const double top = card.y;
    lobbypage_card_header(&card.canvas, top, name, pairs, 2, status, LOBBY_WARM_WHITE, p ? p->wifi : 0,
                          p ? p->cgnat : 0);
    if (has_room) text_on(&card.canvas, 15, 0, room_line, 720, top + 149, LOBBY_MUTED, UI_ALIGN_CENTRE);
    // All four are drawn for every player; button shows those without an item in the view as
    // disabled.
    const char* labels[4] = {"Join Room", "Invite to My Room", friend_label(v->relation), "Replays"};
    const int kinds[4] = {143, 144, 140, 158};
    card_buttons(card, top + (has_room ? 180 : 150), labels, kinds, 4);
}

// ---- The input delay.

void lobbypage_delay_text(int delay, char* out, int size) {
    // A negative delay stands for the dynamic setting; any other is shown in frames, so 3 gives
    // "3f".
    if (delay < 0)
        snprintf(out, (size_t)size, "%s", lobbypage_tr("Dynamic"));
    else
        snprintf(out, (size_t)size, "%df", delay);
}

void lobbypage_input_delay(void) {
    const LobbyPageView* v = view();
    const char* text =
        lobbypage_tr("Delays the match (and consequently your inputs) to allow more time for you to "
                     "receive the opponent's state. Trades responsiveness for reduced rollback.");
    const double f = lobbypage_wrap_text(&lobbypage_frame.canvas, text, 17, LOBBY_MUTED, 0, 552, 0);
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 600, f + 62 + 56 + 34 + 24, "Input delay", 0);
    const UiCanvas& c = card.canvas;
    lobbypage_wrap_text(&c, text, 17, LOBBY_MUTED, card.y, 552, 1);
    const double y = card.y + f + 12;
    lobbypage_draw_selected_row(&c, 610, y + 2, 220, 40);
    char value[32];
    lobbypage_delay_text(v->input_delay, value, sizeof value);
    const int dynamic = v->input_delay < 0;
    lobbypage_text_on(&c, 19, 0, value, dynamic ? 720 : 723, y + 22, LOBBY_WHITE, 255, UI_ALIGN_CENTRE,
                      UI_SHADOW_WARM, 0);
    // The arrows appear for a fixed delay alone, as there is no value to step through while the
    // setting is dynamic.
    if (!dynamic) {
        ui_chevron(&c, 632.5, y + 22, 12, 2 * 18 / 12.0, 1, LOBBY_WHITE, 255);
        ui_chevron(&c, 813.5, y + 22, 12, 2 * 18 / 12.0, 0, LOBBY_WHITE, 255);
        lobbypage_restore_clip();
    }
    double cap = 0;
    // Drawn and measured in one call, since its left edge is fixed at 850 and only the label after
    // it depends on the width.
    if (v->key_cap)
        cap = v->key_cap(c.list, 2, lobbypage_px(c, 850), lobbypage_py(c, y + 22), 30 * c.scale) / c.scale;
    // The label names the mode to switch to, not the present one, which is why it is the opposite
    // of the value shown.
    text_on(&c, 17, 0, lobbypage_tr(dynamic ? "Fixed Value" : "Dynamic"), 850 + cap + 8, y + 22, LOBBY_MUTED,
            UI_ALIGN_LEFT);
    text_on(&c, 16, 0, lobbypage_tr("This doesn't affect your opponent. It only affects you."), 720,
            y + 56 + 11, LOBBY_DIM, UI_ALIGN_CENTRE);
}

void lobbypage_delay_line(LobbyCardCanvas* card) {
    const LobbyPageView* v = view();
    const UiCanvas& c = card->canvas;
    char value[32];
    lobbypage_delay_text(v->input_delay, value, sizeof value);
    const char* label = lobbypage_tr("Input Delay");
    const double cap = v->key_cap ? v->key_cap(nullptr, 3, 0, 0, 24 * c.scale) / c.scale : 0;
    const double lw = width_on(&c, label, 16, 0), vw = width_on(&c, value, 16, 0);
    // Key, label and value are centred as one group with gaps of 9 and 6: widths of 24, 80 and 21
    // make 140, so the group starts at 650.
    const double x = 720 - (cap + 9 + lw + 6 + vw) / 2, y = card->y + 11;
    if (v->key_cap) v->key_cap(c.list, 3, lobbypage_px(c, x), lobbypage_py(c, y), 24 * c.scale);
    text_on(&c, 16, 0, label, x + cap + 9, y, LOBBY_MUTED, UI_ALIGN_LEFT);
    text_on(&c, 16, 0, value, x + cap + 9 + lw + 6, y, LOBBY_WHITE, UI_ALIGN_LEFT);
    // Moves the card's own y past this line, so the caller's next content must be placed from
    // card->y read after this call.
    card->y += 34;
}

// Draws the latency with its connection marks and the DC value below it. Unlike
// lobbypage_delay_line it leaves card->y alone and returns the 70 units it took, which the caller
// has to add.
double lobbypage_offer_line(LobbyCardCanvas* card, double y, const char* latency, const char* dc, int wifi,
                            int cgnat) {
    const UiCanvas& c = card->canvas;
    const double yy = y + 16;
    const double w = width_on(&c, latency, 27, 0);
    text_on(&c, 27, 0, latency, 720, yy, LOBBY_WARM_WHITE, UI_ALIGN_CENTRE);
    connection_marks(&c, 720 + w / 2 + 12, yy, wifi, cgnat);
    const char* label = lobbypage_tr("DC");
    const double dw = width_on(&c, dc, 17, 0), lw = width_on(&c, label, 17, 0);
    const double x = 720 - (dw + 5 + lw) / 2;
    text_on(&c, 17, 0, dc, x, yy + 36, LOBBY_WARM_WHITE, UI_ALIGN_LEFT);
    text_on(&c, 17, 0, label, x + dw + 5, yy + 36, LOBBY_MUTED, UI_ALIGN_LEFT);
    return 70;
}

// ---- The rank change.

double lobbypage_rank_change_time(const LobbyState* s) {
    LobbyCardAnimation& a = lobbypage_card_animation;
    // -1 means there is nothing to animate: no valid change, one that wasn't counted, or no
    // difference in rank.
    if (!s || !s->rank_change.valid || !s->rank_change.counted ||
        s->rank_change.old_rank == s->rank_change.new_rank)
        return -1;
    // Comes before the clock is touched, so a closing card shows the finished state and can't
    // start a new animation.
    if (a.closing_redraw) return 1;
    const uint64_t now = lobbypage_frame.now ? lobbypage_frame.now : 1;
    // A change in the count marks a new rank change. The clock starts when it is first drawn, not
    // when it arrived, so the animation is seen from its beginning.
    if (!a.rank_change_seen || a.rank_change_count != s->rank_change.count) {
        a.rank_change_seen = 1;
        a.rank_change_count = s->rank_change.count;
        a.rank_change_ms = now;
    }
    const double t = (double)(now - a.rank_change_ms);
    if (t < 600) {
        lobbypage_animate();
        return 0;
    }
    // After 600 ms at 0 the value climbs to 1 over the next 1200 ms: at 1200 ms it is 0.5.
    if (t < 1800) {
        lobbypage_animate();
        return (t - 600) / 1200;
    }
    return 1;
}

// Picks what the rank display shows at this progress: the old rank with its deciding point marked,
// then the new rank fading in. The -1 from lobbypage_rank_change_time does no harm, because each
// case that yields it returns before progress is read.
LobbyRankShown lobbypage_rank_change_shown(const LobbyState* s, double progress) {
    LobbyRankShown out = {0, 1, 0, 0, 0, 1};
    if (!s) return out;
    const LobbyRankChange& r = s->rank_change;
    // With no change to show, this is the present standing without a mark; a rank that is unknown
    // or outside 1 to 48 is shown as 1.
    if (!r.valid) {
        out.rank = s->rank.known && s->rank.rank >= 1 && s->rank.rank <= 48 ? s->rank.rank : 1;
        out.wins = s->rank.up_points;
        out.losses = s->rank.down_points;
        out.top_row = out.rank >= 48;
        return out;
    }
    out.rank = r.new_rank;
    out.wins = r.new_up;
    out.losses = r.new_down;
    out.top_row = r.new_rank >= 48;
    if (!r.counted) return out;
    // The sign of the mark tells gain from loss below the top rank: losses going from 1 to 2 give
    // -2, and wins going from 2 to 3 give 3. At rank 48 the mark is the point that changed: from 3
    // to 4 and from 4 to 3 both give 4.
    if (r.old_rank == r.new_rank) {
        if (r.new_rank >= 48)
            out.mark = r.new_up > r.old_up ? r.new_up : r.new_up < r.old_up ? r.old_up : 0;
        else
            out.mark = r.new_down > r.old_down ? -r.new_down : r.new_up > r.old_up ? r.new_up : 0;
        return out;
    }
    // From 0.4 on the new rank is shown, fading in until 0.6: progress 0.5 gives an alpha of 0.5.
    if (progress >= 0.4) {
        out.alpha = (progress - 0.4) / 0.2 < 1 ? (progress - 0.4) / 0.2 : 1;
        return out;
    }
    int buffer, wins;
    lobbypage_rank_step(r.old_rank, &buffer, &wins);
    out.rank = r.old_rank;
    out.top_row = r.old_rank >= 48;
    // A promotion shows the old rank with its wins full and the last one marked, the state that
    // led to the step up, since the new numbers already belong to the next rank.
    if (r.new_rank > r.old_rank) {
        out.wins = wins;
        out.losses = r.old_down;
        out.mark = wins;
    } else if (r.old_rank >= 48) {
        out.wins = 0;
        out.losses = 0;
        out.mark = 1;
    } else {
        out.wins = r.old_up;
        out.losses = buffer;
        out.mark = -buffer;
    }
    return out;
}

void lobbypage_rank_change_view(LobbyCardCanvas* card, double x, double y, const LobbyState* s,
                                double progress) {
    const LobbyRankShown shown = lobbypage_rank_change_shown(s, progress);
    LobbyDraw& d = lobbypage_frame;
    // The fade applies to the rank display alone, so the opacity is set back to the frame's after
    // it.
    ui_list_set_opacity(d.list, d.opacity * shown.alpha);
    if (shown.top_row)
        lobbypage_top_rank_pips(&card->canvas, x, y, shown.wins, shown.mark);
    else
        lobbypage_rank_progress(&card->canvas, x, y, shown.rank, shown.wins, shown.losses, shown.mark);
    ui_list_set_opacity(d.list, d.opacity);
}

void lobbypage_cards_reset_for_tests(void) {
    lobbypage_card_animation = LobbyCardAnimation{};
    // The zeroed state would leave titles invisible, as their resting alpha is 1. Likewise the
    // selection is set to -1, because 0 would mean the first item.
    lobbypage_card_animation.title_alpha = 1;
    g_kept_count = 0;
    g_kept_selected = -1;
    g_kept_subject[0] = 0;
    lobbypage_set_starting_reset_for_tests();
}
