// The account pages of the lobby.
#include "lobby_pages/lobby_account.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_cards.h"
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

// Apart from measure_canvas and lobbypage_day_bar, the functions here use the result without a
// null test, so the frame's view must be set before a page is drawn.
const LobbyPageView* view(void) {
    return lobbypage_frame.view;
}

// The measuring canvas of the forms: the page canvas at zoom 1.25.
UiCanvas measure_canvas(void) {
    const LobbyDraw& d = lobbypage_frame;
    UiCanvas c;
    // A card's height must be known before its frame is drawn, and the card's own canvas comes
    // only with the frame. Texts are therefore measured on this one first. Its zoom and language
    // must match the card's, or the lines would wrap differently and the height would be wrong.
    ui_canvas_begin(&c, d.list, d.box_left, d.frame_top, d.box_width, d.height, 1.25,
                    d.view ? d.view->japanese : 0);
    return c;
}

// Callers look at the first character to learn whether there is a message, so an empty string
// means none.
const char* message_text(void) {
    return lobbypage_str(view()->message);
}

// A row with a value between arrows at its right end (area wide), as "Sign In Automatically".
void value_row(const UiCanvas& c, double x0, double x1, double y, const char* label, const char* value,
               int kind, double area) {
    // The kind is the row's item number in the selection; it decides the box drawn and the colours
    // of the text and the arrows.
    const int selected = lobbypage_is_selected(kind, 0);
    if (selected)
        lobbypage_selected_row(&c, kind, x0, y, x1 - x0, 36, 0);
    else
        ui_row_box(&c, x0, y, x1 - x0, 36, 0);
    lobbypage_restore_clip();
    const uint32_t colour = selected ? LOBBY_WHITE : LOBBY_WARM_WHITE;
    lobbypage_text_on(&c, 19, UI_STYLE_REGULAR, lobbypage_tr(label), x0 + 19, y + 18, colour, 255,
                      UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
    // A row without a value is a plain action, such as "Create Account", and gets no arrows.
    if (!value) return;
    // The area ends 12 before the row's end. With x1 = 956 and area = 170 it runs from 774 to 944,
    // the value is centred on 859 and the arrows stand at 777.5 and 928.5.
    const double a0 = x1 - 12 - area, a1 = x1 - 12;
    lobbypage_text_on(&c, 19, UI_STYLE_REGULAR, lobbypage_tr(value), (a0 + a1) / 2, y + 18, colour, 255,
                      UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
    const uint32_t arrows = selected ? LOBBY_WHITE : LOBBY_AMBER;
    ui_chevron(&c, a0 + 3.5, y + 18, 12, 3, 1, arrows, 255);
    ui_chevron(&c, a1 - 15.5, y + 18, 12, 3, 0, arrows, 255);
    lobbypage_restore_clip();
}

} // namespace

// Works in two rounds: the texts are wrapped with a last argument of 0 to get their heights, the
// card is framed with the sum, and the same texts are wrapped again with 1 to draw them. Font size
// and width must be the same in both rounds, or text and card no longer fit.
void lobbypage_form(const char* title, const LobbyFormField* fields, int field_count, const char* explanation,
                    const int* actions, int action_count, double width) {
    const LobbyPageView* v = view();
    const UiCanvas m = measure_canvas();
    const char* explain = explanation ? lobbypage_tr(explanation) : nullptr;
    const double explain_h =
        explain ? lobbypage_wrap_text(&m, explain, 16, LOBBY_MUTED, 0, width - 60, 0) + 6 : 0;
    const char* msg = message_text();
    const uint32_t msg_colour = v->message_is_error ? LOBBY_RED : LOBBY_GOLD;
    const double msg_h = msg[0] ? lobbypage_wrap_text(&m, msg, 16, msg_colour, 0, width - 60, 0) + 30 : 0;
    // For the sign-in form without a message: 2 * 80 for the fields, 62, 14, 4 * 44 for the rows
    // and 18 make 430. A change to a step of y below needs the same change here.
    const double height =
        field_count * 80 + explain_h + 62 + (action_count ? 14 : 0) + action_count * 44 + msg_h + 18;
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, width, height, title, 0);
    const UiCanvas& c = card.canvas;
    double y = card.y;
    if (explain) {
        lobbypage_wrap_text(&c, explain, 16, LOBBY_MUTED, y - 4, width - 60, 1);
        y += explain_h;
    }
    // An error marks only the masked fields, those with three bytes a character, and only while
    // there is a message to explain it.
    const int error = v->message_is_error && msg[0];
    for (int i = 0; i < field_count; i++) {
        const LobbyFormField& f = fields[i];
        lobbypage_field(&c, 720, y, width - 48, f.label, f.text, f.bytes_per_character,
                        lobbypage_is_selected(f.kind, 0), 22, error && f.bytes_per_character == 3);
        y += 80;
    }
    y += 14;
    // Labels for the stacked rows only. A kind that isn't listed would be drawn with an empty
    // label.
    static const struct {
        int kind;
        const char* label;
    } LABELS[] = {{151, "Sign In"},
                  {131, "Sign In Automatically"},
                  {132, "Create Account"},
                  {133, "Forgot Your Password?"}};
    // The three forms share item 151 for their button, so the label can't be looked up by kind,
    // which would give "Sign In" on each; the page state picks it.
    if (action_count == 1) {
        // One action: the form's button, its label by the form.
        const char* label = v->page_state == LOBBY_PAGE_CREATE_ACCOUNT    ? "Create Account"
                            : v->page_state == LOBBY_PAGE_FORGOT_PASSWORD ? "Reset Password"
                                                                          : "Sign In";
        lobbypage_button(&c, 610, y, 220, 44, 21, label, lobbypage_is_selected(actions[0], 0), 0);
        y += 44;
    } else {
        for (int i = 0; i < action_count; i++) {
            const char* label = "";
            for (const auto& l : LABELS)
                if (l.kind == actions[i]) label = l.label;
            // Only item 131 is a setting with a value; the others pass null and are drawn as plain
            // rows.
            value_row(c, card.left + 24, card.left + card.width - 24, y, label,
                      actions[i] == 131 ? (v->automatic_sign_in ? "On" : "Off") : nullptr, actions[i], 170);
            y += 44;
        }
    }
    if (msg[0]) lobbypage_wrap_text(&c, msg, 16, msg_colour, y + 12, width - 60, 1);
}

void lobbypage_account_form(void) {
    const LobbyPageView* v = view();
    switch (v->page_state) {
    case LOBBY_PAGE_SIGN_IN: {
        // The last number of each field is its item in the selection. The same field keeps its
        // number on each page: 126 the account name, 127 the password.
        const LobbyFormField fields[2] = {{"Account Name", v->login, 1, 126},
                                          {"Password", lobbypage_mask_password(v->password), 3, 127}};
        const int actions[4] = {151, 131, 132, 133};
        lobbypage_form("Sign in", fields, 2, nullptr, actions, 4, 520);
        break;
    }
    case LOBBY_PAGE_CREATE_ACCOUNT: {
        // Both masked texts are read only after the second call to lobbypage_mask_password, so the
        // first result must still hold then. The same goes for the form below.
        const LobbyFormField fields[4] = {
            {"Account Name", v->login, 1, 126},
            {"Password", lobbypage_mask_password(v->password), 3, 127},
            {"Confirm Password", lobbypage_mask_password(v->password_again), 3, 128},
            {"Username", v->display_name, 1, 129}};
        const int actions[1] = {151};
        lobbypage_form("Create account", fields, 4, nullptr, actions, 1, 520);
        break;
    }
    case LOBBY_PAGE_FORGOT_PASSWORD: {
        // The password fields keep items 127 and 128 here although they come after the recovery
        // code's 130: the numbers don't follow the order on the page.
        const LobbyFormField fields[4] = {
            {"Account Name", v->login, 1, 126},
            {"Recovery Code", v->recovery_code, 1, 130},
            {"New Password", lobbypage_mask_password(v->password), 3, 127},
            {"New Password Again", lobbypage_mask_password(v->password_again), 3, 128}};
        const int actions[1] = {151};
        lobbypage_form(
            "Forgot your password?", fields, 4,
            "Your account name and recovery code, then a new password.\nYou'll get a new recovery code.",
            actions, 1, 560);
        break;
    }
    // Other page states draw nothing here.
    default:
        break;
    }
}

namespace {

// Without a lobby state the connection counts as not ended, so the card shows that it is
// connecting.
int connection_ended(void) {
    return view()->lobby && view()->lobby->connection == LOBBY_ENDED;
}

} // namespace

double lobbypage_connecting_height(void) {
    if (!connection_ended()) return 150;
    const UiCanvas m = measure_canvas();
    const char* msg = message_text();
    const double h = msg[0] ? lobbypage_wrap_text(&m, msg, 16, LOBBY_RED, 0, 300, 0) + 14 : 0;
    // The message starts 88 below the card's top and the button 68 above its end, which leaves at
    // least 34 between them. A message 40 high gives h = 54 and a card of 210: the text ends at
    // 128 and the button starts at 142, the 14 added above.
    return 156 + (h > 34 ? h : 34);
}

void lobbypage_connecting(void) {
    const LobbyPageView* v = view();
    // Taken from the function that others can call too, so the card drawn and the height they are
    // told stay the same.
    const double height = lobbypage_connecting_height();
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 340, height, nullptr, 0);
    const UiCanvas& c = card.canvas;
    char name[64];
    // The name is cut to 220 wide at its drawn size, which keeps it and the medallion inside the
    // card's 340.
    lobbypage_ellipsis(v->account_shown, 28, UI_STYLE_REGULAR, 220, name, sizeof name);
    const UiCanvas latin = lobbypage_ascii_canvas(&c, name);
    // Medallion and name are centred as one: 56 is the medallion's 44 and a gap of 12. A name 100
    // wide gives w = 156 and u = 642, the medallion centred on 664 and the text starting at 698.
    const double w = ui_text_width(&latin, 28, UI_STYLE_REGULAR, name, 0) + 56, u = 720 - w / 2;
    lobbypage_rank_medallion(lobbypage_px(c, u + 22), lobbypage_py(c, card.top + 52), 22 * c.scale,
                             lobbypage_rank_of(v->lobby, nullptr));
    lobbypage_text_on(&c, 28, UI_STYLE_REGULAR, name, u + 56, card.top + 52, LOBBY_WHITE, 255, UI_ALIGN_LEFT,
                      UI_SHADOW_DARK, 0);
    if (!connection_ended()) {
        const char* text = lobbypage_tr("Connecting\xE2\x80\xA6");
        const UiCanvas t = lobbypage_ascii_canvas(&c, text);
        const double tw = ui_text_width(&t, 18, UI_STYLE_REGULAR, text, 0);
        // The dot and the text are centred together, the text 20 to the right of the dot's
        // position.
        const double left = 720 - (tw + 20) / 2;
        // A pulse of 0 is replaced by 255, so the dot is then drawn at full strength and not left
        // invisible.
        ui_glow_dot(&c, left, card.top + 99, v->pulse ? v->pulse : 255);
        lobbypage_restore_clip();
        lobbypage_text_on(&c, 18, UI_STYLE_REGULAR, text, left + 20, card.top + 99, LOBBY_MUTED, 255,
                          UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
        // The message and the button below belong to an ended connection only.
        return;
    }
    lobbypage_wrap_text(&c, message_text(), 16, LOBBY_RED, card.top + 88, 300, 1);
    lobbypage_button(&c, 620, card.top + card.height - 68, 200, 44, 21, "Try again",
                     lobbypage_is_selected(101, 0), 0);
}

double lobbypage_day_bar(int* purple) {
    const LobbyState* s = view() ? view()->lobby : nullptr;
    *purple = 0;
    // Without a lobby state or with the flag off the bar is full and not purple.
    if (!s || !s->rank.flag) return 1;
    *purple = 1;
    const uint64_t now = lobbypage_frame.lobby_now;
    // Both times are unsigned, so a period already over must be caught before the subtraction,
    // which would otherwise wrap to a huge number.
    const double left = s->rank.until > now ? (double)(s->rank.until - now) : 0;
    // The times are in milliseconds, 86400000 to a day. Six hours left give 0.25; 36 hours would
    // give 1.5 and are held at 1.
    return left / 86400000.0 < 1 ? left / 86400000.0 : 1;
}

void lobbypage_account_card(void) {
    const LobbyPageView* v = view();
    const LobbyState* s = v->lobby;
    // A rank that is unknown or outside 1 to 48 is shown as 1, so the calls below get a number in
    // that range.
    const int rank = s && s->rank.known && s->rank.rank >= 1 && s->rank.rank <= 48 ? s->rank.rank : 1;
    const double b = lobbypage_rank_progress_height(rank, rank);
    const UiCanvas m = measure_canvas();
    const char* msg = message_text();
    const uint32_t msg_colour = v->message_is_error ? LOBBY_RED : LOBBY_GOLD;
    const double msg_h = msg[0] ? lobbypage_wrap_text(&m, msg, 16, msg_colour, 0, 380, 0) : 0;
    // The heights of the blocks from top to bottom, at most four: header, rank progress, day bar
    // and message. Each one after the first adds a gap of 12. At rank 48 with a message 20 high
    // the sum is 128 + b + 6 + 20 + 36 = 190 + b.
    double blocks[4] = {128, b};
    int n = 2;
    if (rank >= 48) blocks[n++] = 6;
    if (msg[0]) blocks[n++] = msg_h;
    double content = 0;
    for (int i = 0; i < n; i++)
        content += blocks[i] + (i ? 12 : 0);
    // The progress drawing with its margins may widen the card; it never gets narrower than 440.
    const double pw = lobbypage_rank_progress_width(rank) + 72;
    LobbyCardCanvas card;
    // The 242 is what follows the last block: its gap of 12, 10 more, then the status row and four
    // buttons, which end 4 * 46 + 36 = 220 further down. The 24 is the margin below.
    lobbypage_card_frame(&card, pw > 440 ? pw : 440, 62 + content + 242 + 24, "Account", 0);
    const UiCanvas& c = card.canvas;
    LobbyStatPair pair = {"", "", 1};
    lobbypage_copy_cut(pair.value, 23, v->login);
    lobbypage_card_header(&c, card.y, s ? s->own_name : "", &pair, 1, nullptr, 0, 0, 0);
    // The header's 128 and the gap of 12.
    double y = card.y + 140;
    lobbypage_rank_progress(&c, 720, y + b / 2, rank, s ? s->rank.up_points : 0, s ? s->rank.down_points : 0,
                            0);
    y += b + 12;
    if (rank >= 48) {
        int purple;
        const double f = lobbypage_day_bar(&purple);
        // The faint track, 288 wide about the middle at 720. The fill is drawn over it, so it has
        // to come second.
        ui_rounded_box(c.list, lobbypage_px(c, 576), lobbypage_py(c, y), lobbypage_px(c, 864),
                       lobbypage_py(c, y + 6), 3 * c.scale, ui_rgba(LOBBY_AMBER, 41),
                       ui_rgba(LOBBY_AMBER, 41), 0);
        // Purple fills only the part of the day that is left: at 0.25 it ends at 576 + 72 = 648.
        // Otherwise the whole bar is red.
        if (purple)
            ui_rounded_box(c.list, lobbypage_px(c, 576), lobbypage_py(c, y), lobbypage_px(c, 576 + 288 * f),
                           lobbypage_py(c, y + 6), 3 * c.scale, ui_rgba(0xD7B0FF, 255),
                           ui_rgba(0xB46CFF, 255), 0);
        else
            ui_rounded_box(c.list, lobbypage_px(c, 576), lobbypage_py(c, y), lobbypage_px(c, 864),
                           lobbypage_py(c, y + 6), 3 * c.scale, ui_rgba(0xFFB0A0, 255),
                           ui_rgba(LOBBY_RED, 255), 0);
        // The bar's 6 and the gap of 12, as counted in the blocks above.
        y += 18;
    }
    if (msg[0]) {
        lobbypage_wrap_text(&c, msg, 16, msg_colour, y, card.width - 60, 1);
        y += msg_h + 12;
    }
    y += 10;
    const double x0 = card.left + 40, x1 = card.left + card.width - 40;
    value_row(c, x0, x1, y, "Status", s && s->own_dnd ? "Away" : "Available", 103, 160);
    // Renaming that isn't allowed disables its button but doesn't remove it, so the buttons below
    // keep their places.
    const struct {
        const char* label;
        int kind, flags;
    } rows[4] = {{"Rename", 134, v->renaming_allowed ? 0 : LOBBY_BUTTON_DISABLED},
                 {"Recovery Code", 135, 0},
                 {"Sign Out", 136, 0},
                 {"Delete Account", 137, LOBBY_BUTTON_RED}};
    // The i + 1 steps past the status row, which takes the first place; rows 36 high at steps of
    // 46 leave 10 between them.
    for (int i = 0; i < 4; i++)
        lobbypage_button(&c, x0, y + 46 * (i + 1), x1 - x0, 36, 19, rows[i].label,
                         lobbypage_is_selected(rows[i].kind, 0), rows[i].flags);
}

void lobbypage_delete_account(void) {
    const LobbyPageView* v = view();
    const UiCanvas m = measure_canvas();
    const char* text = lobbypage_tr("Type in your password to delete your account. This can't be undone.");
    const double text_h = lobbypage_wrap_text(&m, text, 17, LOBBY_MUTED, 0, 552, 0);
    const char* msg = message_text();
    const uint32_t msg_colour = v->message_is_error ? LOBBY_RED : LOBBY_GOLD;
    const double msg_h = msg[0] ? lobbypage_wrap_text(&m, msg, 16, msg_colour, 0, 540, 0) : 0;
    // The message's height and its gap of 12 are added here and again to y below; the two have to
    // stay in step for the buttons to end inside the card.
    const double content = text_h + 12 + 52 + (msg[0] ? 12 + msg_h : 0);
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, 600, 62 + content + 66 + 24, "Delete account", 0);
    const UiCanvas& c = card.canvas;
    lobbypage_wrap_text(&c, text, 17, LOBBY_MUTED, card.y, 552, 1);
    double y = card.y + text_h + 12 + 4;
    // Uses item 127, the same as the password on the account forms, and shows the same typed text.
    // It is marked as wrong only when there is an error message to go with it.
    lobbypage_field(&c, 720, y, 360, nullptr, lobbypage_mask_password(v->password), 3,
                    lobbypage_is_selected(127, 0), 24, v->message_is_error && msg[0]);
    y += 64;
    if (msg[0]) {
        lobbypage_wrap_text(&c, msg, 16, msg_colour, y, 540, 1);
        y += msg_h + 12;
    }
    y += 10;
    // The two buttons run from 553 to 703 and from 737 to 887, even on both sides of the middle at
    // 720.
    lobbypage_button(&c, 553, y, 150, 44, 21, "Delete", lobbypage_is_selected(118, 0), LOBBY_BUTTON_RED);
    lobbypage_button(&c, 737, y, 150, 44, 21, "Keep It", lobbypage_is_selected(119, 0), 0);
}

void lobbypage_field_form(const char* title, const char* message, const char* label, const char* text,
                          int bytes_per_character, int kind, double width) {
    const LobbyPageView* v = view();
    const UiCanvas m = measure_canvas();
    const char* line = lobbypage_tr(message);
    // The message wraps at width - 48 and the notice at width - 60; each must use the same width
    // when it is drawn below.
    const double message_h = lobbypage_wrap_text(&m, line, 17, LOBBY_MUTED, 0, width - 48, 0);
    const char* notice = message_text();
    const uint32_t notice_colour = v->message_is_error ? LOBBY_RED : LOBBY_GOLD;
    const double notice_h =
        notice[0] ? lobbypage_wrap_text(&m, notice, 16, notice_colour, 0, width - 60, 0) : 0;
    LobbyCardCanvas card;
    lobbypage_card_frame(&card, width, 62 + message_h + 12 + 80 + 24 + (notice[0] ? 12 + notice_h : 0), title,
                         0);
    const UiCanvas& c = card.canvas;
    lobbypage_wrap_text(&c, line, 17, LOBBY_MUTED, card.y, width - 48, 1);
    const double field_top = card.y + message_h + 16;
    // The field stays 360 wide whatever the card's width. The text is drawn as given, so a caller
    // with a password has to mask it first and pass 3 bytes a character.
    lobbypage_field(&c, 720, field_top, 360, label, text, bytes_per_character, lobbypage_is_selected(kind, 0),
                    24, v->message_is_error && notice[0]);
    // Starts 88 below the field's top, past the 80 that the height sets aside for the field.
    if (notice[0]) lobbypage_wrap_text(&c, notice, 16, notice_colour, field_top + 88, width - 60, 1);
}

void lobbypage_recovery_code(void) {
    const LobbyPageView* v = view();
    const UiCanvas m = measure_canvas();
    const char* message =
        lobbypage_tr("Save this code in case you forget your password or get locked out.\nYou can see "
                     "it again in the account settings within Online.");
    const double h = lobbypage_wrap_text(&m, message, 17, LOBBY_MUTED, 0, 572, 0);
    LobbyCardCanvas card;
    // The 220 is the title's 62 as on the other cards, 12 + 78 + 44 from the text's end to the
    // button's end, and 24 below.
    lobbypage_card_frame(&card, 620, h + 220, "Recovery Code", 0);
    const UiCanvas& c = card.canvas;
    lobbypage_wrap_text(&c, message, 17, LOBBY_MUTED, card.y, 572, 1);
    const double l = card.y + h + 12;
    const char* code = lobbypage_str(v->recovery_code_shown);
    // Without a code its place stays empty, while the card's height and the button don't change.
    if (code[0])
        lobbypage_text_on(&c, 44, UI_STYLE_ITALIC, code, 720, l + 28, LOBBY_GOLD, 255, UI_ALIGN_CENTRE,
                          UI_SHADOW_SOFT, 0.08);
    lobbypage_button(&c, 645, l + 78, 150, 44, 21, "OK", lobbypage_is_selected(138, 0), 0);
}
