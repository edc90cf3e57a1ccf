// The room settings panel beside the room panel, the eight settings rows it shares with the
// create-room card, and the room code line.
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "online/lobby_state.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

// Settings are turned into text and laid out at fixed design-unit positions, with nothing stored
// between calls. lobbypage_room_settings reads the current view from lobbypage_frame, draws the
// heading, then passes the room's settings and password flag to lobbypage_settings_rows, which
// asks lobbypage_setting_value for the text of each row. A row number from 0 to 7 ties the parts
// together: it picks the label, the value and the focus item in group 108, so these must keep the
// same order. The room code line is drawn last, below the rows.
constexpr uint32_t LIGHT_ORANGE = 0xFFC46B;

// Fixes the alpha at 255; callers use the returned width to place whatever stands beside the text.
double text(double size, int style, const char* t, double x, double y, uint32_t colour, int align,
            int shadow = UI_SHADOW_DARK, double spacing = 0) {
    return lobbypage_text(size, style, t, x, y, colour, 255, align, shadow, spacing);
}

// The current room's password flag: its row in the rooms list (the room record has none).
int current_room_locked(const LobbyState* s) {
    // A room id of 0 means there is no current room.
    if (!s || s->room.id == 0) return 0;
    // The count is held to 0..LOBBY_ROOMS_MAX before it bounds the loop, so a bad count cannot run
    // the index out of that range.
    const int count = s->room_count < 0                 ? 0
                      : s->room_count > LOBBY_ROOMS_MAX ? LOBBY_ROOMS_MAX
                                                        : s->room_count;
    for (int i = 0; i < count; i++)
        if (s->rooms[i].id == s->room.id) return s->rooms[i].access != 0;
    // A room that is missing from the list counts as having no password.
    return 0;
}

// The order must match the cases of lobbypage_setting_value. The strings are also the keys handed
// to lobbypage_tr, so changing one changes its lookup.
const char* const LABELS[8] = {"Game Type",   "Set",   "Room Size",     "Character Select",
                               "Team Change", "Turns", "Latency Limit", "Password"};

} // namespace

// Writes one row's value as text, cut to size. The caller must pass a room and a buffer of at
// least one byte, as neither is checked; a row outside 0 to 7 leaves an empty string.
void lobbypage_setting_value(const LobbyRoomSettings* room, int row, int password_set, int editable,
                             char* out, int size) {
    const LobbyPageView* v = lobbypage_frame.view;
    out[0] = 0;
    switch (row) {
    case 0: {
        static const char* const SHORT[3] = {"Ratio", "3on3", "Single"};
        static const char* const LONG[3] = {"Ratio Match", "3 on 3", "Single Match"};
        // Wraps any integer into 0..2, negative ones included: -1 % 3 is -1, plus 3 is 2, so -1
        // picks the third name, and 4 picks the second.
        const int t = ((room->game_type % 3) + 3) % 3;
        // Only the long names go through lobbypage_tr; the short ones are printed as they stand.
        snprintf(out, (size_t)size, "%s", v && v->japanese ? lobbypage_tr(LONG[t]) : SHORT[t]);
        break;
    }
    case 1:
        if (room->first_to == 0)
            snprintf(out, (size_t)size, "%s", lobbypage_tr("Endless"));
        else
            snprintf(out, (size_t)size, "FT%d", room->first_to);
        break;
    case 2:
        lobbypage_put_number(lobbypage_tr("%d people"), room->room_size, out, size);
        break;
    case 3:
        snprintf(out, (size_t)size, "%s", lobbypage_tr(room->select_type ? "Quick" : "Arcade"));
        break;
    case 4:
        snprintf(out, (size_t)size, "%s", lobbypage_tr(room->team_change ? "Both Free" : "Winner's Locked"));
        break;
    case 5:
        // Only the value 1 means that both rotate; any other number reads as the winner staying.
        snprintf(out, (size_t)size, "%s", lobbypage_tr(room->turns == 1 ? "Both rotate" : "Winner stays"));
        break;
    case 6:
        if (room->latency_allowed > 0)
            snprintf(out, (size_t)size, "<%dms", room->latency_allowed);
        else
            snprintf(out, (size_t)size, "%s", lobbypage_tr("None"));
        break;
    case 7: {
        const char* typed = v ? lobbypage_str(v->room_password) : "";
        // While the password row is being typed in, an empty password still counts as typed text,
        // so the row doesn't fall back to "None" under the caret.
        const int shows_typed = editable && (typed[0] || (lobbypage_is_selected(108, 7) && v->typing));
        // Someone who can't edit sees just "On" or "None", never the masked text, whose length
        // would show. Text already typed counts as "On" even when password_set is 0.
        if (shows_typed)
            snprintf(out, (size_t)size, "%s", lobbypage_mask_password(typed));
        else
            snprintf(out, (size_t)size, "%s", lobbypage_tr(password_set || typed[0] ? "On" : "None"));
        break;
    }
    default:
        break;
    }
}

// Draws each row as a 50-unit box with its label and value. Label, value and chevrons sit at fixed
// offsets from x, so width changes nothing but the box.
void lobbypage_settings_rows(const UiCanvas* c, double x, double top, double width, double step,
                             const LobbyRoomSettings* room, int password_set, int editable) {
    const LobbyPageView* v = lobbypage_frame.view;
    if (!room) return;
    for (int i = 0; i < 8; i++) {
        const double y = top + step * i;
        const int selected = lobbypage_is_selected(108, i);
        if (selected)
            lobbypage_selected_row(c, 108, x, y, width, 50, 0);
        else
            ui_row_box(c, x, y, width, 50, 0);
        // The page's clip is put back after the box and before the text; the other shape calls
        // here follow the same pattern.
        lobbypage_restore_clip();
        const int shadow = selected ? UI_SHADOW_WARM : UI_SHADOW_DARK;
        // The label shrinks to fit 162 units (down to size 15), then is cut.
        const char* label = i == 3 && v && v->japanese
                                ? "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9\xE3\x82\xBB\xE3\x83"
                                  "\xAC\xE3\x82\xAF\xE3\x83\x88"
                                : lobbypage_tr(LABELS[i]);
        double size = 21;
        const double full = lobbypage_text_width(label, 21, UI_STYLE_REGULAR, 0);
        // A label 200 units wide at size 21 gets 21 * 162 / 200, about 17. One 300 wide would need
        // 11.3, so it stays at 15 and the ellipsis does the rest.
        if (full > 162) size = 21 * 162 / full < 15 ? 15 : 21 * 162 / full;
        char shown[128];
        lobbypage_ellipsis(label, size, UI_STYLE_REGULAR, 162, shown, sizeof shown);
        lobbypage_text_on(c, size, UI_STYLE_REGULAR, shown, x + 23, y + 25,
                          selected   ? LOBBY_WHITE
                          : editable ? LOBBY_WARM_WHITE
                                     : LOBBY_MUTED,
                          255, UI_ALIGN_LEFT, shadow, 0);
        char value[256];
        lobbypage_setting_value(room, i, password_set, editable, value, sizeof value);
        const int typing_here = i == 7 && editable && selected && v && v->typing;
        if (typing_here) {
            // The masked password being typed, with its caret.
            const double w = lobbypage_text_on(c, 21, UI_STYLE_REGULAR, value, x + 290, y + 25, LOBBY_WHITE,
                                               255, UI_ALIGN_CENTRE, UI_SHADOW_WARM, 0);
            // Centred text of width w ends at x + 290 + w / 2, and the caret starts 2 units after
            // that. With x = 982 and w = 60 it stands at 1304.
            const double caret = x + 290 + w / 2 + 2;
            ui_fill_rect(c->list, lobbypage_px(*c, caret), lobbypage_py(*c, y + 14),
                         lobbypage_px(*c, caret + 2), lobbypage_py(*c, y + 36), ui_rgba(LOBBY_GOLD, 255));
        } else {
            // 150 units centred on x + 290 span x + 215 to x + 365, which keeps the value 16 units
            // clear of the chevron centres at x + 199 and x + 381.
            lobbypage_ellipsis(value, 21, UI_STYLE_REGULAR, 150, shown, sizeof shown);
            lobbypage_text_on(c, 21, UI_STYLE_REGULAR, shown, x + 290, y + 25,
                              selected ? LOBBY_WHITE : LOBBY_WARM_WHITE, 255, UI_ALIGN_CENTRE, shadow, 0);
        }
        // The password in row 7 is typed rather than stepped through, so it gets no chevrons.
        if (editable && i < 7) {
            const uint32_t colour = selected ? LOBBY_WHITE : LOBBY_AMBER;
            ui_chevron(c, x + 199, y + 25, 14, 2.2, 1, colour, 255);
            ui_chevron(c, x + 381, y + 25, 14, 2.2, 0, colour, 255);
            lobbypage_restore_clip();
        }
    }
}

// Needs a view in lobbypage_frame; a view without a lobby draws nothing. The room page passes
// editable as true when the player's own name is the room's name for its host.
void lobbypage_room_settings(int editable) {
    const LobbyDraw& d = lobbypage_frame;
    const LobbyPageView* v = d.view;
    const LobbyState* s = v->lobby;
    const UiCanvas& c = d.canvas;
    if (!s) return;
    ui_fill_rect(d.list, lobbypage_px(c, 970), lobbypage_py(c, 192), lobbypage_px(c, 971),
                 lobbypage_py(c, 1034), ui_rgba(LOBBY_AMBER, 56));
    text(26, UI_STYLE_REGULAR, lobbypage_tr("ROOM SETTINGS"), 1000, 220, LOBBY_WHITE, UI_ALIGN_LEFT,
         UI_SHADOW_DARK, 0.06);
    if (editable) {
        const double w = text(18, UI_STYLE_REGULAR, lobbypage_tr(v->room_settings_shown ? "Back" : "Edit"),
                              1368, 220, LOBBY_MUTED, UI_ALIGN_RIGHT);
        // The key cap is placed leftwards from the right-aligned word: with a word 40 wide and a
        // cap 30 wide it starts at 1368 - 40 - 8 - 30 = 1290.
        lobbypage_action_key(7, 1368 - w - 8 - lobbypage_action_key_width(7, 30), 220, 30);
    } else {
        const double w =
            text(17, UI_STYLE_REGULAR, lobbypage_tr("Host only"), 1368, 220, LOBBY_DIM, UI_ALIGN_RIGHT);
        ui_lock_icon(&c, 1368 - w - 8 - 14, 220, 14, LOBBY_DIM);
        lobbypage_restore_clip();
    }
    ui_separator(&c, 982, 1382, 252);
    lobbypage_restore_clip();
    lobbypage_focus_card_begins();
    // The eighth row starts at 268 + 7 * 58 = 674 and ends at 724, 16 units above the separator at
    // 740. A larger step or another row would have to move the separator and the code line.
    lobbypage_settings_rows(&c, 982, 268, 400, 58, &s->room.settings, current_room_locked(s), editable);
    lobbypage_focus();
    ui_separator(&c, 982, 1382, 740);
    lobbypage_restore_clip();
    lobbypage_room_code(982, 752, 400);
}

// Centres the label and the code as one group; without a view, a lobby or a code it draws nothing.
void lobbypage_room_code(double x, double top, double width) {
    const LobbyState* s = lobbypage_frame.view ? lobbypage_frame.view->lobby : nullptr;
    if (!s || !s->room.code[0]) return;
    // The copy has the same size as the field, so a terminated code is never cut.
    char code[sizeof s->room.code];
    snprintf(code, sizeof code, "%s", s->room.code);
    const char* label = lobbypage_tr("Room code");
    const double a = lobbypage_text_width(label, 22, UI_STYLE_REGULAR, 0),
                 b = lobbypage_text_width(code, 34, UI_STYLE_BOLD, 0.12);
    // With a = 100 and b = 160 the group is 276 wide; for x = 982 and width = 400 it runs from
    // 1044 to 1320. The 0.12 spacing measured here must match the one drawn below, or the group
    // drifts off centre.
    const double left = x + width / 2 - (a + 16 + b) / 2;
    text(22, UI_STYLE_REGULAR, label, left, top + 27, LOBBY_MUTED, UI_ALIGN_LEFT);
    text(34, UI_STYLE_BOLD, code, left + a + 16, top + 27, LIGHT_ORANGE, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0.12);
}
