// The menu's glue of the online pages and the REPLAYS page: the online card's item helpers,
// the hold of A/LT that opens the account card, the Ready hold-back, the online pages' key
// hints, the release of the REPLAYS list, the menu's step while the window is behind; and the
// shared row values (the input-delay text, the player rows). The lobby pages' own routines it
// calls go through menus_hooks.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "menus/menu.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "menus/menus_hooks.h"
#include "online/lobby_state.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "replays/replay_page_state.h"

namespace {

// The held time is a double, so dividing it by this gives a fraction for the progress bar without
// integer truncation.
constexpr double HOLD_MS = 500;
constexpr uint64_t READY_HOLD_MS = 2000;

// Every index into the items array is checked against this clamped count, so a negative or
// oversized item_count cannot lead past ONLINE_CARD_ITEMS.
int item_count(void) {
    const int n = online_menu.item_count;
    return n < 0 ? 0 : n > ONLINE_CARD_ITEMS ? ONLINE_CARD_ITEMS : n;
}

int is_player_kind(int kind) {
    return kind == 105 || kind == 139;
}

// Null when the card is empty or the selection is out of range, so callers test it before reading.
// It points into online_menu.items, not at a copy.
const OnlineCardItem* selected_item(void) {
    const int s = menu_state.selection;
    return s >= 0 && s < item_count() ? &online_menu.items[s] : nullptr;
}

} // namespace

// ---- The online card's items.

void menu_clamp_selection_of(int32_t* selection, int keep_on_header) {
    // With 5 items, a selection of 9 first becomes 4. If row 4 is a player row and the first
    // player row is 2, it then moves to 1, the row just above the players. keep_on_header skips
    // that second move.
    int32_t& s = *selection;
    const int count = item_count();
    if (s >= count) s = count > 0 ? count - 1 : 0;
    if (s < 0) s = 0;
    if (keep_on_header || count <= 0) return;
    if (!is_player_kind(online_menu.items[s].kind)) return;
    int first = -1;
    for (int i = 0; i < count && first < 0; i++)
        if (is_player_kind(online_menu.items[i].kind)) first = i;
    // When the players start at row 0 there is no row above them, so the selection stays where it
    // is.
    if (first > 0) s = first - 1;
}

void menu_clamp_selection(int keep_on_header) {
    menu_clamp_selection_of(&menu_state.selection, keep_on_header);
}

// Gives the first matching row, or -1 when the card has no item of that kind.
int lobby_find_card_item(int kind) {
    for (int i = 0; i < item_count(); i++)
        if (online_menu.items[i].kind == kind) return i;
    return -1;
}

int lobby_card_steps_sideways(int card) {
    switch (card) {
    case LOBBY_CARD_INVITATION:
    case LOBBY_CARD_KICK:
    case LOBBY_CARD_LEAVE_ROOM:
    case LOBBY_CARD_FIREWALL:
    case LOBBY_CARD_UPDATE:
    case LOBBY_CARD_FRIEND_REQUEST:
    case LOBBY_CARD_REMOVE_FRIEND:
    case LOBBY_CARD_STOP_SEARCHING:
    case LOBBY_CARD_SERVER_RESTART:
        return 1;
    default:
        return 0;
    }
}

void lobby_page_hold_ready(void) {
    // While this flag is set, the room hints withhold Ready. They test the flag and not the
    // deadline, so the deadline passing does not by itself bring the hint back.
    online_menu.ready_held_back = 1;
    online_menu.ready_hold_until = menu_now_ms() + READY_HOLD_MS;
    menu_state.redraw = 1;
}

// Needs one of the two playing seats, no set in progress and at least a third member. The key hint
// and the short press of A/LT both ask here, so they agree on when a turn can be skipped.
int lobby_can_skip_turn(void) {
    const int seat = menus_hooks.lobby_own_seat_index();
    return (seat == 0 || seat == 1) && !online_menu.room_set_running && online_menu.member_count >= 3;
}

// ---- The REPLAYS list.

void menu_free_replays_list(void) {
    // The page's library frees its list and empties it; without the page there is none to free.
    if (menus_hooks.replay_page_free_list)
        menus_hooks.replay_page_free_list();
    else
        replay_page.count = 0;
    // The view state is reset on both paths, since it refers to a list that is now empty.
    replay_page.view_choice = 0;
    replay_page.busy = 0;
    replay_page.transition = 0;
}

void menu_close_replays(void) {
    menu_state.open = 0;
    menu_state.ctx_replays = 0;
    menu_free_replays_list();
}

// ---- The step while the window is behind.

int menu_inactive_step(void) {
    // A quit request is answered before the page update and whether or not the menu is open.
    if (online_menu.quit_request) return MENU_RESULT_QUIT;
    if (menu_state.open && menu_state.ctx_online_pages) menus_hooks.lobby_page_update();
    return 0;
}

// ---- The hold of A/LT.

void menu_online_hold_step(uint32_t presses) {
    // A press starts the timer, and each later call adds the time passed. Reaching HOLD_MS opens
    // the account card; an earlier release counts as a tap, which can skip the turn in a room.
    MenuState& m = menu_state;
    OnlineMenuState& o = online_menu;
    const uint64_t now = menu_now_ms();
    const int allowed = (o.lobby_state == LOBBY_PAGE_HOME || o.lobby_state == LOBBY_PAGE_ROOM) &&
                        o.card == LOBBY_CARD_NONE && !m.field_text;
    // presses starts a hold, but prev_buttons below decides whether it continues. prev_buttons
    // must already contain the new press on this call, or the hold ends at once as a tap.
    if ((presses & MENU_COUNT_DOWN) && allowed) {
        m.online_holding = 1;
        m.online_held_ms = 0;
        m.online_hold_last_ms = now;
    }
    if (!m.online_holding) return;
    m.redraw = 1;
    // Opening a card, editing a text field or leaving the page cancels the hold. Returning here
    // keeps the cancelled hold from being taken for a tap.
    if (!allowed) {
        o.hold_progress = 0;
        m.online_holding = 0;
        return;
    }
    if ((uint32_t)m.prev_buttons & MENU_COUNT_DOWN) {
        // Time is summed from the gaps between calls, so the frame rate does not matter: after 200
        // ms the progress is 200 / 500 = 0.4.
        m.online_held_ms += (double)(now - m.online_hold_last_ms);
        m.online_hold_last_ms = now;
        o.hold_progress = m.online_held_ms / HOLD_MS < 1 ? m.online_held_ms / HOLD_MS : 1;
        if (m.online_held_ms < HOLD_MS) return;
        o.hold_progress = 0;
        // Ending the hold here means that keeping the button down does not open the card again; a
        // new press is needed.
        m.online_holding = 0;
        menu_play_sound(MENU_SOUND_CONFIRM);
        // The row and its kind are read before the card changes and its items are rebuilt, so that
        // the return selection describes the page being left.
        const OnlineCardItem* item = selected_item();
        o.card_return_selection = m.selection;
        o.card_from_player_row = item && is_player_kind(item->kind);
        o.card = LOBBY_CARD_ACCOUNT;
        if (menus_hooks.lobby_show_message) menus_hooks.lobby_show_message("", 0);
        menus_hooks.lobby_build_card_items();
        m.selection = 0;
        return;
    }
    // Reached only when the button was released before HOLD_MS, for example after 120 ms.
    o.hold_progress = 0;
    m.online_holding = 0;
    if (o.lobby_state == LOBBY_PAGE_ROOM && o.tab == 0 && lobby_can_skip_turn()) {
        // This item is not in the card's list and lives only until the end of this block, so the
        // handler must not keep the pointer.
        const OnlineCardItem skip = {111, 0};
        menus_hooks.lobby_item_activate(&skip);
    }
}

// ---- The key hints.

namespace {

// Collects hints in the caller's array. Once max is reached further hints are dropped, so the
// order of the calls decides which ones survive.
struct Hints {
    KeyHint* out;
    int max, n;
    void add(int32_t pad, const char* key, const char* label, int32_t pad2 = 0) {
        if (n < max) out[n++] = KeyHint{pad, key, label, pad2, 0};
    }
    void enter(const char* label) { add(PAD_A, menu_prompt_key(8), label); }
    void back(const char* label) { add(PAD_B, menu_prompt_key(9), label); }
    void sideways(const char* label) { add(PAD_LEFT, menu_prompt_keys(2, 3), label, PAD_RIGHT); }
    void r(const char* label) { add(PAD_X, menu_prompt_key(5), label); }
    void f(const char* label) { add(PAD_Y, menu_prompt_key(6), label); }
    void d(const char* label) { add(PAD_RT, menu_prompt_key(10), label); }
    void a(const char* label) { add(PAD_LT, menu_prompt_key(13), label); }
    void space(const char* label) { add(PAD_START, menu_prompt_key(4), label); }
    void tabs(void) { add(PAD_LB, menu_prompt_keys(12, 7), "Change tabs", PAD_RB); }
};

// The index is checked against both the array size and the current member count before the name is
// read. A null item or another kind gives 0.
int own_member_row(const OnlineCardItem* item) {
    return item && item->kind == 109 && item->index >= 0 && item->index < ONLINE_MEMBERS &&
           item->index < online_menu.member_count &&
           strcmp(online_menu.members[item->index], lobby_ui_snapshot.own_name) == 0;
}

// A 108 row whose setting can be changed (setting 7 is fixed).
int changeable_setting(const OnlineCardItem* item) {
    return item && item->kind == 108 && item->index != 7;
}

// The item must not be null. An index outside the friends list counts as answered, so the row
// offers Select and not Accept and Decline.
int request_answered(const OnlineCardItem* item) {
    const int i = item->index;
    if (i < 0 || i >= LOBBY_FRIENDS_MAX) return 0;
    return lobby_ui_snapshot.friends[i].status != LOBBY_FRIEND_ASKS;
}

void lobby_card_hints(Hints& h) {
    const OnlineMenuState& o = online_menu;
    const OnlineCardItem* item = selected_item();
    const int host = *menus_hooks.lobby_ui_host;
    if (item && item->kind == 139) {
        if (request_answered(item)) {
            h.enter("Select");
        } else {
            h.enter("Accept");
            h.r("Decline");
        }
    } else if (item && (item->kind == 105 || item->kind == 106 || item->kind == 109 || item->kind == 156) &&
               !own_member_row(item)) {
        // Nothing is offered on the player's own member row; on another member's row the host gets
        // Manage and everyone else Select.
        h.enter(item->kind == 109 && host ? "Manage" : "Select");
    } else if (changeable_setting(item) && host) {
        h.sideways("Change");
    }
    h.tabs();
    if (o.lobby_state == LOBBY_PAGE_HOME) {
        if (o.tab == 1) {
            h.f(lobby_ui_snapshot.seeking ? "Stop searching" : "Ranked Play");
            h.r("Ranks");
        }
        if (o.tab == 1 || o.tab == 3) h.d("Find player");
        if (o.tab == 2) h.d("Find friend");
        if (o.tab == 0) {
            h.f("Create room");
            h.r("Find room");
        }
        h.a("Account");
        h.back("Back");
        return;
    }
    if (o.tab != 0) {
        h.d(o.tab == 2 ? "Find friend" : "Find player");
        h.a("Account");
        h.back("Back");
        return;
    }
    const int seat = menus_hooks.lobby_own_seat_index();
    const int playing_seat = seat == 0 || seat == 1;
    // A player in seat 1 with two members and no set running gets Ready. During the hold-back or a
    // room edit this is 0, and Watch takes the place if it is offered.
    const int ready_allowed =
        playing_seat && !o.room_set_running && o.member_count >= 2 && !o.ready_held_back && !o.room_edit;
    if (ready_allowed)
        h.space(*menus_hooks.lobby_ui_own_ready ? "Not ready" : "Ready");
    else if (*menus_hooks.lobby_ui_watch_offered)
        h.space("Watch");
    h.f("Input delay");
    // Only a seated player in a running set loses this hint; the queue and spectators keep it.
    if (!(o.room_set_running && playing_seat))
        h.r(*menus_hooks.lobby_ui_not_a_member ? "Join queue" : "Spectate");
    // Both hints name the same button: a short press skips the turn and a hold opens the account
    // card, as menu_online_hold_step does.
    if (lobby_can_skip_turn()) h.a("Skip turn");
    h.a("Account");
    if (host) h.d(o.room_edit ? "Back" : "Edit");
    h.back(o.room_edit ? "Back" : "Leave room");
}

} // namespace

// Returns the number of hints written, at most max. The tests run from specific cards to general
// ones, and the first match returns, so a card's own hints must come before the fallback at the
// end.
int menu_online_key_hints(KeyHint* hints, int max) {
    Hints h = {hints, max, 0};
    const OnlineMenuState& o = online_menu;
    const OnlineCardItem* item = selected_item();
    const int card = o.card;
    if (card == LOBBY_CARD_INPUT_DELAY) return 0;
    if (card == LOBBY_CARD_NONE && (o.lobby_state == LOBBY_PAGE_HOME || o.lobby_state == LOBBY_PAGE_ROOM)) {
        lobby_card_hints(h);
        return h.n;
    }
    if (card == LOBBY_CARD_OFFER) {
        const int mode = lobby_ui_snapshot.offer.state;
        if (mode == LOBBY_OFFER_REFUSED_LATE) return 0;
        if (mode == LOBBY_OFFER_OFFERED) {
            h.enter("Select");
            h.back(lobby_ui_snapshot.offer.rematch ? "Leave" : "Decline");
        } else {
            if (item && item->kind == 115) h.enter("Select");
            h.back("Cancel");
        }
        h.f("Input delay");
        return h.n;
    }
    if (card == LOBBY_CARD_CREATE_ROOM) {
        // The fixed setting row cannot be stepped, so it offers Select; any other row, or none,
        // offers Change.
        if (item && item->kind == 108 && !changeable_setting(item))
            h.enter("Select");
        else
            h.sideways("Change");
        h.space("Create");
        h.back("Cancel");
        return h.n;
    }
    if (card == LOBBY_CARD_RANKS) {
        h.back("Back");
        return h.n;
    }
    if (card == LOBBY_CARD_RANKED_RESULTS) {
        h.enter("Select");
        h.back("Leave Ranked");
        return h.n;
    }
    if (card == LOBBY_CARD_REPLAYS) {
        // The hook is optional. A negative value means no replay to act on, 0 that its result is
        // hidden, and a positive one that it is shown.
        const int shown = menus_hooks.lobby_replays_card_selected_shown
                              ? menus_hooks.lobby_replays_card_selected_shown()
                              : -1;
        if (shown >= 0) {
            h.r(shown ? "Hide result" : "Show result");
            h.f(menu_japanese() ? "Save replay" : "Save");
        }
        h.back("Back");
        return h.n;
    }
    // These are range tests on enum order: cards placed between ACCOUNT and RECOVERY_CODE, or page
    // states before CONNECTING, get these hints too.
    if (card == LOBBY_CARD_DELETE_ACCOUNT ||
        (card >= LOBBY_CARD_ACCOUNT && card <= LOBBY_CARD_RECOVERY_CODE) ||
        o.lobby_state < LOBBY_PAGE_CONNECTING) {
        if (card != LOBBY_CARD_RECOVERY_CODE && item && (item->kind == 103 || item->kind == 131))
            h.sideways("Change");
        else
            h.enter("Select");
        h.back("Back");
        return h.n;
    }
    // For the remaining cards both hints can appear together, when the host is on a changeable
    // setting.
    if (changeable_setting(item) && *menus_hooks.lobby_ui_host) h.sideways("Change");
    if (item_count() > 0 && !own_member_row(item))
        h.enter(item && is_player_kind(item->kind) ? "Join room" : "Select");
    h.back("Back");
    return h.n;
}

// ---- Row values and lobby list helpers.

void menu_input_delay_text(int frames, char* out, int size) {
    // A negative size would turn into a huge size_t in snprintf, so it is refused here. 3 frames
    // gives "3F"; zero or less gives the translated "Off".
    if (size <= 0) return;
    if (frames > 0)
        snprintf(out, (size_t)size, "%dF", frames);
    else
        snprintf(out, (size_t)size, "%s", menu_translate("Off"));
}

// Any row number may be passed; one outside the list gives 0.
int menu_row_is_player(int row) {
    return row >= 0 && row < item_count() && is_player_kind(online_menu.items[row].kind);
}
