// The online pages' typed fields: which buffer an item edits, the characters each takes and the
// step of the focus from one field to the next.
#include <string.h>

#include "menus/menu_state.h"
#include "online/lobby_internal.h"
#include "lobby_pages/lobby_ui.h"
#include "ui/ui_field.h"

namespace {

enum Rule { ANY_PRINTABLE, ROOM_CODE, DIGITS, RECOVERY, NAME };

Rule rule_of(const char* field) {
    LobbyUiState& u = lobby_ui;
    if (field == u.password || field == u.password_again) return ANY_PRINTABLE;
    if (field == u.room_code) return ROOM_CODE;
    if (field == u.join_password || field == u.room_password) return DIGITS;
    if (field == u.recovery_code) return RECOVERY;
    return NAME;
}

// The character as stored (capitals where the field wants them), or 0 when refused.
int taken(Rule rule, int c) {
    const int upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    switch (rule) {
    case ANY_PRINTABLE:
        return c >= 0x20 && c <= 0x7E ? c : 0;
    case ROOM_CODE:
        // No 0, 1, I or O: they read alike.
        if (upper >= '2' && upper <= '9') return upper;
        return upper >= 'A' && upper <= 'Z' && upper != 'I' && upper != 'O' ? upper : 0;
    case DIGITS:
        return c >= '0' && c <= '9' ? c : 0;
    case RECOVERY:
        return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '-' ? upper : 0;
    case NAME:
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_'
                   ? c
                   : 0;
    }
    return 0;
}

int limit_of(Rule rule, int size) {
    switch (rule) {
    case ANY_PRINTABLE:
        return 22;
    case ROOM_CODE:
    case DIGITS:
        return 4;
    case RECOVERY:
        return size - 1;
    case NAME:
        return 15;
    }
    return 0;
}

} // namespace

void lobby_drop_focus(void) {
    if (lobby_ui.focused && menu_state.field_text == lobby_ui.focused) menu_state.field_text = nullptr;
    lobby_ui.focused = nullptr;
    lobby_actions.focused_item = {0, 0};
    lobby_ui.focused_size = 0;
    online_menu.field_password = 0;
    lobby_wipe(lobby_ui.focused_copy, sizeof lobby_ui.focused_copy, "the focused field's copy");
}

void lobby_focus_field(char* buffer, int size, int quiet) {
    lobby_drop_focus();
    if (!buffer || size <= 0) return;
    lobby_ui.focused = buffer;
    lobby_ui.focused_size = size;
    // The menu's input types into the field it holds; the focus follows the item selected now.
    menu_state.field_text = buffer;
    const int s = *lobby_selection();
    if (s >= 0 && s < online_menu.item_count && s < LOBBY_ITEMS_MAX)
        lobby_actions.focused_item = online_menu.items[s];
    online_menu.field_password = rule_of(buffer) == ANY_PRINTABLE;
    strncpy(lobby_ui.focused_copy, buffer, sizeof lobby_ui.focused_copy - 1);
    ui_field_end(&online_menu.field_cursor, buffer);
    if (!quiet && !lobby_ui.opening) menu_play_sound(MENU_SOUND_CONFIRM);
}

namespace {

// The buffer an item of that kind edits and the size typing may fill (the room code's four and
// the end); null for an item that is no field.
char* field_of_kind(int kind, int* size) {
    LobbyUiState& u = lobby_ui;
    const struct {
        int kind;
        char* buffer;
        int size;
    } fields[] = {
        {LOBBY_ITEM_JOIN_PASSWORD, u.join_password, (int)sizeof u.join_password},
        {LOBBY_ITEM_ROOM_CODE, u.room_code, 5},
        {LOBBY_ITEM_LOGIN, u.login, (int)sizeof u.login},
        {LOBBY_ITEM_PASSWORD, u.password, (int)sizeof u.password},
        {LOBBY_ITEM_PASSWORD_AGAIN, u.password_again, (int)sizeof u.password_again},
        {LOBBY_ITEM_DISPLAY_NAME, u.display_name, (int)sizeof u.display_name},
        {LOBBY_ITEM_RECOVERY_CODE, u.recovery_code, (int)sizeof u.recovery_code},
        {LOBBY_ITEM_FIND_NAME, u.find_name, (int)sizeof u.find_name},
    };
    for (const auto& f : fields)
        if (f.kind == kind) {
            *size = f.size;
            return f.buffer;
        }
    return nullptr;
}

int item_count(void) {
    const int n = online_menu.item_count;
    return n < 0 ? 0 : n > LOBBY_ITEMS_MAX ? LOBBY_ITEMS_MAX : n;
}

} // namespace

int lobby_focus_item_field(int quiet) {
    const int s = *lobby_selection();
    if (s < 0 || s >= item_count()) return 0;
    int size = 0;
    char* buffer = field_of_kind(online_menu.items[s].kind, &size);
    if (!buffer) return 0;
    lobby_focus_field(buffer, size, quiet);
    return 1;
}

void lobby_field_step(int direction) {
    lobby_focus_follow_selection();
    if (!lobby_ui.focused || direction == 0) return;
    // Only the text fields of the list count; past the first or the last the focus stays.
    const int step = direction < 0 ? -1 : 1;
    int32_t* selection = lobby_selection();
    int size = 0;
    for (int at = *selection + step; at >= 0 && at < item_count(); at += step) {
        if (!field_of_kind(online_menu.items[at].kind, &size)) continue;
        // One sound for the key, as Enter moving on to the next field: the move's.
        menu_play_sound(MENU_SOUND_MOVE);
        *selection = at;
        lobby_focus_item_field(1);
        menu_state.redraw = 1;
        return;
    }
}

int lobby_field_type_char(int character) {
    char* field = lobby_ui.focused;
    if (!field) return 0;
    const Rule rule = rule_of(field);
    const int c = taken(rule, character);
    if (!c) return 0;
    const char text[2] = {(char)c, 0};
    ui_field_clamp(&online_menu.field_cursor, field);
    return ui_field_insert(&online_menu.field_cursor, field, lobby_ui.focused_size, text,
                           limit_of(rule, lobby_ui.focused_size));
}
