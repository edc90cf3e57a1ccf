// The online pages' per-frame step: what the lobby client received turned into page states,
// cards, texts and sounds, with the selection kept on the same row while the lists change.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_testmode_hooks.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "lobby_pages/lobby_ui.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "online/netset.h"
#include "base/log.h"

// Runs the online pages once a frame, turning the lobby's news into cards, messages, sounds and
// page changes. Steps that depend on time or on the running set come first and work on the last
// snapshot; a new snapshot is taken when the lobby's change count has moved. The steps after it
// compare its counters and room with what this record remembers, so that each event is acted on
// once. The room is remembered after those steps, then the items are rebuilt and the selection is
// put back on the row it was on. Many steps open a card just when none is open, so their order
// decides which one wins.
LobbyUpdateState lobby_update;
LobbyTestModeHooks lobby_testmode_hooks;

namespace {

constexpr uint32_t READY_HOLD_MS = 1000;
constexpr uint32_t PLAYER_CARD_WAIT_MS = 700;
constexpr uint32_t SET_CARD_MS = 2000;
constexpr uint32_t RECONNECT_EVERY_MS = 3000;
// At one try every 3 seconds this gives up after about a minute and a half.
constexpr int RECONNECT_TRIES = 30;

// Another name for the pages' shared snapshot, not a copy: a field changed here is changed for the
// drawing and the cards too.
LobbyState& S = lobby_ui_snapshot;
// A step of this frame put the selection where it belongs (the find results).
int selection_placed;

// The signed difference keeps the answer right across the tick's wrap: mark 0xFFFFFF00 and now
// 0x10 differ by 0x110, so the mark is reached. It holds for marks less than about 24 days away.
int reached(uint32_t now, uint32_t mark) {
    return (int32_t)(now - mark) >= 0;
}

// The counts in the snapshot are bounded here before they limit a loop or an index, so a negative
// or too large one cannot lead outside its array.
int clamp_count(int32_t count, int max) {
    return count < 0 ? 0 : count > max ? max : count;
}

int connected(void) {
    return S.connection == LOBBY_IN;
}

int card_is(int card) {
    return online_menu.card == card;
}

void redraw(void) {
    menu_state.redraw = 1;
}

void wipe_fields(void) {
    lobby_wipe(lobby_ui.password, sizeof lobby_ui.password, "the password field");
    lobby_wipe(lobby_ui.password_again, sizeof lobby_ui.password_again, "the password-again field");
    lobby_wipe(lobby_ui.recovery_code, sizeof lobby_ui.recovery_code, "the recovery code field");
}

int in_names(const LobbyRoom& room, const char* name) {
    const int m = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    const int w = clamp_count(room.watcher_count, LOBBY_ROOM_MEMBERS_MAX);
    for (int i = 0; i < m; i++)
        if (strcmp(room.members[i], name) == 0) return 1;
    for (int i = 0; i < w; i++)
        if (strcmp(room.watchers[i], name) == 0) return 1;
    return 0;
}

// The place among the members, or -1 for a watcher or someone outside the room. Places 0 and 1 are
// the two who play.
int own_seat(const LobbyRoom& room) {
    const int m = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    for (int i = 0; i < m; i++)
        if (strcmp(room.members[i], S.own_name) == 0) return i;
    return -1;
}

// The player is one of the two players of a set that runs.
int plays_the_set(void) {
    // Either source is enough: the set running on this machine and not merely watched, or the
    // room's word that a set runs while one of its first two places is the player's own.
    const int seat = own_seat(S.room);
    return (netset_state() == 3 && !netset_is_watching()) || (S.room.set_running && (seat == 0 || seat == 1));
}

// ---- Steps before the snapshot.

void firewall_step(void) {
    LobbyUpdateState& u = lobby_update;
    const int state = nat_firewall_state();
    // The card is offered once, over the bare home page, while connected and with no fade under
    // way. Until all of that holds, the offer stays open for a later frame.
    if (state == 4 && online_menu.lobby_state == LOBBY_PAGE_HOME && card_is(LOBBY_CARD_NONE) && connected() &&
        lobby_white_fade.state == 0 && !u.firewall_offered) {
        u.firewall_offered = 1;
        lobby_card_open(LOBBY_CARD_FIREWALL, 0);
    }
    // State 5 arms the message again, so the next result is told even if an earlier one was.
    if (state == 5) u.firewall_told = 0;
    if ((state == 6 || state == 7) && !u.firewall_told) {
        u.firewall_told = 1;
        if (state == 6)
            lobby_show_message(menu_translate("Windows Firewall lets the game through now."), 0);
        else
            lobby_show_message(menu_translate("Windows Firewall still keeps other players' games out."), 1);
    }
}

void pending_card_step(uint32_t now) {
    LobbyActionState& a = lobby_actions;
    // Opens the player card late, so that it can appear with its statistics: as soon as they
    // arrive, or after 700 ms without them.
    if (!a.player_card_pending) return;
    // Another card or another subject in the meantime means the player has moved on, and the
    // waiting card is dropped.
    if (!card_is(LOBBY_CARD_NONE) || strcmp(lobby_ui.subject, a.player_card_name) != 0) {
        a.player_card_pending = 0;
        return;
    }
    if (strcmp(S.stats.name, a.player_card_name) == 0 ||
        now - a.player_card_asked_at >= PLAYER_CARD_WAIT_MS) {
        a.player_card_pending = 0;
        lobby_ui.relation = lobby_friend_relation(lobby_ui.subject);
        lobby_card_open(LOBBY_CARD_PLAYER, 0);
    }
}

// Card 5 turns white once the set met its peer, and closes when no set came.
void set_card_step(uint32_t now) {
    LobbyUpdateState& u = lobby_update;
    if (!card_is(LOBBY_CARD_SET_STARTING)) return;
    redraw();
    // Nothing is decided in the first two seconds, so the card stays readable even when the set
    // meets its peer or fails at once.
    const int since = now - u.set_card_opened_at >= SET_CARD_MS;
    if (since && netset_state() == 2) lobby_white_fade.target = 255;
    if (since && netset_state() == 0) {
        lobby_card_close();
        char name[16] = "";
        // A name is filled in when a peer could not be reached. The set's card is closed by then;
        // while it was up the text would have gone to the message line.
        if (netset_unreached_name(name)) {
            char text[LOBBY_CARD_MESSAGE_SIZE];
            lobby_text_with_name(
                text, sizeof text,
                "Couldn't connect to %s. One of your routers may be blocking the connection.", name);
            lobby_show_card_message(text);
        }
    }
}

// Counters are compared in whole seconds, so a running clock costs one redraw a second and not one
// a frame.
void redraw_on_seconds(void) {
    LobbyUpdateState& u = lobby_update;
    if (card_is(LOBBY_CARD_OFFER)) {
        const int left = lobby_offer_seconds_left();
        if (left != u.offer_seconds_shown) u.offer_seconds_shown = left, redraw();
    }
    if (S.seeking) {
        const uint64_t now = lobby_clock_ms();
        // The start can lie ahead of the clock, and the unsigned subtraction would then give a
        // huge number; 0 is shown instead.
        const int seconds = now > S.seeking_since ? (int)((now - S.seeking_since) / 1000) : 0;
        if (seconds != u.search_seconds_shown) u.search_seconds_shown = seconds, redraw();
    }
    if (u.restart_known) {
        const int32_t left = (int32_t)(u.restart_at - lobby_tick());
        // Rounded up: 1500 ms left shows 2, and 0 appears when the time has come.
        const int seconds = left > 0 ? (left + 999) / 1000 : 0;
        if (seconds != u.restart_seconds_shown) u.restart_seconds_shown = seconds, redraw();
    }
}

// The newest version, once known: LOBBY_CARD_UPDATE when it is not this build's. 1 when the frame stops.
int update_check_step(void) {
    LobbyUpdateState& u = lobby_update;
    OnlineMenuState& m = online_menu;
    if (m.update_check == UPDATE_CHECK_RUNNING && lobby_page_shown()) {
        char newest[ONLINE_UPDATE_TEXT_SIZE] = "";
        const int answer = lobby_update_check_result(newest, sizeof newest);
        // 0 means that no answer is in yet; the check goes on running and is asked again next
        // frame.
        if (answer == 0) return 0;
        u.update_told = 0;
        if (answer != 1)
            m.update_check = UPDATE_CHECK_FAILED;
        else if (!newest[0] || strcmp(newest, lobby_version_text()) == 0)
            m.update_check = UPDATE_CHECK_UP_TO_DATE;
        else
            m.update_check = UPDATE_CHECK_FOUND;
        snprintf(m.update_text, sizeof m.update_text, "%s", newest);
    }
    // Kept apart from the answer above, because the card may have to wait: a found version is
    // remembered until no card is open and the page is at or before the connecting state.
    if (m.update_check != UPDATE_CHECK_FOUND || u.update_told || !card_is(LOBBY_CARD_NONE) ||
        m.lobby_state > LOBBY_PAGE_CONNECTING)
        return 0;
    u.update_told = 1;
    // The connection ends and the typed secrets are wiped before the card opens. The page state is
    // set first because setting it closes any card.
    lobby_disconnect();
    wipe_fields();
    lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
    lobby_card_open(LOBBY_CARD_UPDATE, 0);
    return 1;
}

void reconnect_step(uint32_t now) {
    LobbyUpdateState& u = lobby_update;
    // Tries are made after an announced restart, on the bare connecting page and when the next one
    // is due. An end for the reason "build" rules them out.
    if (!u.restart_known || S.connection != LOBBY_ENDED || strcmp(S.end_reason, "build") == 0 ||
        online_menu.lobby_state != LOBBY_PAGE_CONNECTING || !card_is(LOBBY_CARD_NONE) ||
        !reached(now, u.reconnect_at))
        return;
    if (u.reconnect_tries >= RECONNECT_TRIES || !lobby_saved_account(nullptr, nullptr)) {
        u.restart_known = 0;
        log_line("online: no more tries to reach the restarted lobby");
        return;
    }
    u.reconnect_tries++;
    // The next try is timed before this one starts, so the following frames do not start it again.
    u.reconnect_at = now + RECONNECT_EVERY_MS;
    log_line("online: the restarted lobby tried again (%d of %d)", u.reconnect_tries, RECONNECT_TRIES);
    lobby_session_resume();
}

void set_card_stats_step(void) {
    LobbyUpdateState& u = lobby_update;
    if (!card_is(LOBBY_CARD_SET_STARTING) || !connected()) return;
    // Each name is asked for once per card: the request is noted in stats_asked, which
    // open_set_card clears. The own name and names whose statistics are already known are passed
    // over.
    for (int i = 0; i < 2; i++) {
        const char* name = lobby_ui.set_names[i];
        if (!name[0] || strcmp(name, S.own_name) == 0 || strcmp(u.stats_asked[i], name) == 0) continue;
        int32_t matches, counted, disconnects;
        if (lobby_find_stats(&S, name, &matches, &counted, &disconnects)) continue;
        snprintf(u.stats_asked[i], sizeof u.stats_asked[i], "%s", name);
        lobby_send("stats\t%s", name);
    }
}

void editing_step(void) {
    LobbyUpdateState& u = lobby_update;
    // Outside a room the sent value goes back to 0, so the next room starts from not editing.
    if (S.room.id == 0) {
        u.editing_sent = 0; // forgotten without a word
        return;
    }
    const int editing = lobby_is_room_host() && online_menu.lobby_state == LOBBY_PAGE_ROOM &&
                        lobby_ui.room_settings_shown && !S.room.set_running && !S.room.home_flag;
    // The state is worked out every frame but sent when it changes, so opening the settings sends
    // one line and closing them another.
    if (editing == u.editing_sent) return;
    u.editing_sent = editing;
    lobby_send("editing\t%d", editing);
}

// ---- Steps after a new snapshot.

struct Selected {
    // What the selection stood on before the lists changed. Player rows are known by name because
    // their index shifts as others come and go; other rows by kind and index.
    int32_t kind, index;
    char name[LOBBY_NAME_SIZE];
    int on_player_row;
};

// Has to run before the new snapshot is taken, since the row's index is looked up in the old
// lists. Kind -1 means that nothing was selected.
Selected remember_selection(void) {
    Selected s = {-1, -1, "", 0};
    const OnlineMenuState& m = online_menu;
    const int32_t at = *lobby_selection();
    if (at < 0 || at >= m.item_count) return s;
    s.kind = m.items[at].kind;
    s.index = m.items[at].index;
    if (s.kind == LOBBY_ITEM_PERSON && s.index >= 0 &&
        s.index < clamp_count(S.people_count, LOBBY_PEOPLE_MAX))
        snprintf(s.name, sizeof s.name, "%s", S.people[s.index].name);
    if (s.kind == LOBBY_ITEM_FRIEND && s.index >= 0 &&
        s.index < clamp_count(S.friend_count, LOBBY_FRIENDS_MAX))
        snprintf(s.name, sizeof s.name, "%s", S.friends[s.index].name);
    s.on_player_row = s.kind == LOBBY_ITEM_PERSON || s.kind == LOBBY_ITEM_FRIEND;
    return s;
}

// Null for a row that is no player or whose index lies outside the list, so that restore_selection
// passes over it.
const char* row_name(const OnlineCardItem& item) {
    if (item.kind == LOBBY_ITEM_PERSON && item.index >= 0 &&
        item.index < clamp_count(S.people_count, LOBBY_PEOPLE_MAX))
        return S.people[item.index].name;
    if (item.kind == LOBBY_ITEM_FRIEND && item.index >= 0 &&
        item.index < clamp_count(S.friend_count, LOBBY_FRIENDS_MAX))
        return S.friends[item.index].name;
    return nullptr;
}

// The menus' clamp on the online list's selection, which is the menu's own only while the menu
// shows page 14.
void clamp_selection(int keep_on_player_rows) {
    menu_clamp_selection_of(lobby_selection(), keep_on_player_rows);
}

// Looks for the same row in the rebuilt items. If the selected player moved from row 4 to row 2,
// the selection becomes 2 and stays on that player.
void restore_selection(const Selected& was) {
    OnlineMenuState& m = online_menu;
    int32_t& selection = *lobby_selection();
    for (int i = 0; i < m.item_count; i++) {
        if (m.items[i].kind != was.kind) continue;
        const char* name = was.on_player_row ? row_name(m.items[i]) : nullptr;
        if (was.on_player_row ? (name && strcmp(name, was.name) == 0) : m.items[i].index == was.index) {
            selection = i;
            return;
        }
    }
    // The row is gone: the place it had, by the menus' rule (off the player rows unless it was
    // one of them).
    clamp_selection(was.on_player_row);
}

// Stores the room for comparison with the next snapshot. It must run after the steps that look for
// joined players and started sets, or they would compare the room with itself.
void remember_room(void) {
    LobbyUpdateState& u = lobby_update;
    const LobbyRoom& room = S.room;
    u.last_room_id = room.id;
    u.last_set_running = room.set_running;
    u.last_name_count = 0;
    const int m = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    const int w = clamp_count(room.watcher_count, LOBBY_ROOM_MEMBERS_MAX);
    // Members come first and watchers after them, up to the 16 names that are kept.
    for (int i = 0; i < m + w && u.last_name_count < 16; i++)
        snprintf(u.last_names[u.last_name_count++], LOBBY_NAME_SIZE, "%s",
                 i < m ? room.members[i] : room.watchers[i - m]);
}

int was_in_room(const char* name) {
    for (int i = 0; i < lobby_update.last_name_count; i++)
        if (strcmp(lobby_update.last_names[i], name) == 0) return 1;
    return 0;
}

// Sounds once for a snapshot, however many came in. The room must be the same as last time, so
// entering a room full of strangers is silent, and so is the player's own set.
void join_tone_step(void) {
    const LobbyRoom& room = S.room;
    if (room.id == 0 || room.id != lobby_update.last_room_id || room.home_flag || plays_the_set()) return;
    const int m = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    const int w = clamp_count(room.watcher_count, LOBBY_ROOM_MEMBERS_MAX);
    for (int i = 0; i < m + w; i++) {
        const char* name = i < m ? room.members[i] : room.watchers[i - m];
        if (name[0] && strcmp(name, S.own_name) != 0 && !was_in_room(name)) {
            lobby_play_join_tone();
            return;
        }
    }
}

void both_ready_step(void) {
    LobbyUpdateState& u = lobby_update;
    const LobbyRoom& room = S.room;
    const int both = room.id != 0 && room.member_count >= 2 && !room.no_ready &&
                     lobby_is_ready_name(&room, room.members[0]) &&
                     lobby_is_ready_name(&room, room.members[1]);
    // Sounds on the change to both ready, not while it lasts. Another room counts as a change even
    // if its two were ready from the start.
    if (both && (!u.both_ready_last || u.both_ready_room != room.id)) lobby_play_notice_sound("BothReady");
    u.both_ready_last = both;
    u.both_ready_room = room.id;
}

// Reasons that concern the account. For these the connecting page gives way to a form instead of
// staying up with the message.
int is_account_error(const char* reason) {
    static const char* const CODES[] = {"wrong",     "wrong_code",  "bad_login",  "bad_password",
                                        "bad_name",  "login_taken", "name_taken", "session",
                                        "slow_down", "no_account",  "locked"};
    for (const char* c : CODES)
        if (strcmp(reason, c) == 0) return 1;
    return 0;
}

// 1 when the frame stops here.
int connection_step(void) {
    OnlineMenuState& m = online_menu;
    const int state = m.lobby_state;
    // Checked before the ended connection below, so that a wanted sign-out or deletion gets its
    // own message and not the one for a lost connection.
    if ((S.deleted || S.signed_out) && !connected() && state >= LOBBY_PAGE_CONNECTING) {
        lobby_account_read();
        lobby_page_state_set(LOBBY_PAGE_SIGN_IN, 0);
        lobby_show_message(menu_translate(S.deleted ? "Account deleted." : "Signed out."), 0);
        return 0;
    }
    if (S.connection == LOBBY_ENDED) {
        const char* reason = S.end_reason;
        if (state == LOBBY_PAGE_CONNECTING && is_account_error(reason)) {
            lobby_account_read();
            // A refused session leads to signing in; any other account error returns to the form
            // kept in hello_form. The message follows the page change because it is stamped with
            // the page state.
            lobby_page_state_set(strcmp(reason, "session") == 0 ? LOBBY_PAGE_SIGN_IN : lobby_ui.hello_form,
                                 0);
            char text[LOBBY_MESSAGE_SIZE];
            const int error = lobby_error_text(reason, "", text, sizeof text);
            lobby_show_message(text, error);
            return 0;
        }
        // With the update card already up this is skipped; otherwise each later snapshot of the
        // ended connection would open it again.
        if ((strcmp(reason, "build") == 0 || strcmp(reason, "restart") == 0) && !card_is(LOBBY_CARD_UPDATE)) {
            wipe_fields();
            if (state == LOBBY_PAGE_HOME || state == LOBBY_PAGE_ROOM) menu_play_sound(MENU_SOUND_CONFIRM);
            lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
            lobby_card_open(LOBBY_CARD_UPDATE, 0);
        } else if (state == LOBBY_PAGE_HOME || state == LOBBY_PAGE_ROOM) {
            lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
        }
        // Reads the page state afresh, because the branches above may just have changed it. The
        // comparison with the shown text keeps repeated snapshots from showing the same message
        // again.
        if (m.lobby_state == LOBBY_PAGE_CONNECTING && reason[0]) {
            char text[LOBBY_MESSAGE_SIZE];
            const int error = lobby_error_text(reason, "", text, sizeof text);
            if (strcmp(text, lobby_ui.message) != 0) lobby_show_message(text, error);
        }
        return 0;
    }
    if (S.connection == LOBBY_IN) {
        if (lobby_update.reconnect_tries > 0) { // back after the restart: no more tries
            lobby_update.reconnect_tries = 0;
            lobby_update.restart_known = 0;
        }
        if (state <= LOBBY_PAGE_CONNECTING) {
            // During fade states 1 and 2 the page changes without the confirm sound.
            if (lobby_white_fade.state != 1 && lobby_white_fade.state != 2)
                menu_play_sound(MENU_SOUND_CONFIRM);
            lobby_ui.message[0] = 0;
            // A player who is still in a room lands on its page directly, unless the room carries
            // the home flag.
            lobby_page_state_set(S.room.id != 0 && !S.room.home_flag ? LOBBY_PAGE_ROOM : LOBBY_PAGE_HOME, 0);
        }
        return 0;
    }
    if (S.connection == LOBBY_CONNECTING && (state == LOBBY_PAGE_HOME || state == LOBBY_PAGE_ROOM))
        lobby_page_state_set(LOBBY_PAGE_CONNECTING, 0);
    return 0;
}

void recovery_step(void) {
    LobbyUpdateState& u = lobby_update;
    // The count tells a new code from one already handled, so one code opens the card at most
    // once.
    if (S.recovery_count == u.recovery_seen) return;
    u.recovery_seen = S.recovery_count;
    const int state = online_menu.lobby_state;
    if (S.recovery_code[0] && (state == LOBBY_PAGE_HOME || state == LOBBY_PAGE_ROOM) &&
        (card_is(LOBBY_CARD_NONE) || card_is(LOBBY_CARD_ACCOUNT) || card_is(LOBBY_CARD_RECOVERY_PASSWORD))) {
        menu_play_sound(MENU_SOUND_CONFIRM);
        log_line("online: the recovery code shown");
        lobby_card_open(LOBBY_CARD_RECOVERY_CODE, 0);
    }
}

void room_step(int last_room_id) {
    OnlineMenuState& m = online_menu;
    const LobbyRoom& room = S.room;
    if (room.id == 0 && m.lobby_state == LOBBY_PAGE_ROOM) lobby_page_state_set(LOBBY_PAGE_HOME, 0);
    if (room.id != 0 && room.id != last_room_id) {
        // Being in a room answers the room code card, so it closes.
        if (card_is(LOBBY_CARD_ROOM_CODE)) lobby_card_close();
        // Entering a room that does not bear the player's own name starts the Ready hold, which
        // lobby_page_update ends after a second.
        if (!room.home_flag && strcmp(room.name, S.own_name) != 0) lobby_ready_hold_start(lobby_tick());
    }
    // An open invitation or set card would be closed by the page change, so the home page stays
    // until that card is gone; a later snapshot then makes the move.
    if (room.id != 0 && !room.home_flag && m.lobby_state == LOBBY_PAGE_HOME &&
        !card_is(LOBBY_CARD_INVITATION) && !card_is(LOBBY_CARD_SET_STARTING))
        lobby_page_state_set(LOBBY_PAGE_ROOM, LOBBY_ITEM_ROOM_SETTING);
}

// Brings the player to the set's card from wherever they are: the online page is shown and the
// typing focus dropped first. The opening time starts the two seconds of set_card_step, and
// clearing stats_asked lets both players be asked for again.
void open_set_card(const char* first, const char* second, int from_room) {
    LobbyUpdateState& u = lobby_update;
    if (menu_state.page != MENU_PAGE_ONLINE) menu_set_page(MENU_PAGE_ONLINE, 0);
    lobby_drop_focus();
    menu_state.field_text = nullptr;
    snprintf(lobby_ui.set_names[0], LOBBY_NAME_SIZE, "%s", first);
    snprintf(lobby_ui.set_names[1], LOBBY_NAME_SIZE, "%s", second);
    u.set_names_from_room = from_room;
    u.set_card_opened_at = lobby_tick();
    memset(u.stats_asked, 0, sizeof u.stats_asked);
    lobby_card_open(LOBBY_CARD_SET_STARTING, 0);
}

void set_start_step(int last_set_running) {
    LobbyUpdateState& u = lobby_update;
    // A moved count means a set of the player's own, or one being watched, has been announced to
    // this client; names and length then come from the set itself.
    if (S.set_messages != u.set_messages_seen) {
        u.set_messages_seen = S.set_messages;
        char first[16] = "", second[16] = "";
        int32_t first_to = 0;
        netset_names(first, second, &first_to);
        lobby_ui.set_first_to = first_to;
        open_set_card(first, second, 0);
        return;
    }
    const LobbyRoom& room = S.room;
    const int seat = own_seat(room);
    // The other way is a set between two others in the room. It must have begun since the last
    // snapshot in the same room, so coming into a room where a set already runs opens no card.
    if (room.set_running && !last_set_running && room.id == lobby_update.last_room_id && seat != 0 &&
        seat != 1 && card_is(LOBBY_CARD_NONE) && !lobby_ui.focused && lobby_page_shown() &&
        room.member_count >= 2) {
        lobby_ui.set_first_to = room.settings.first_to;
        open_set_card(room.members[0], room.members[1], 1);
    }
}

// The ranking is searched as well, because a player card can be opened from there for someone who
// is not online.
int listed_or_friend(const char* name) {
    if (lobby_find_person(name) || lobby_friend_relation(name) != 0) return 1;
    const int n = clamp_count(S.ranking.count, LOBBY_RANKING_MAX);
    for (int i = 0; i < n; i++)
        if (strcmp(S.ranking.entries[i].name, name) == 0) return 1;
    return 0;
}

void subject_cards_step(void) {
    // These cards act on someone in the room and close once that player is neither member nor
    // watcher.
    if ((card_is(LOBBY_CARD_KICK) || card_is(LOBBY_CARD_MEMBER)) && !in_names(S.room, lobby_ui.subject))
        lobby_card_close();
    // A card opened from the ranking has its subject there.
    if (card_is(LOBBY_CARD_PLAYER) && !listed_or_friend(lobby_ui.subject)) lobby_card_close();
}

void found_step(void) {
    LobbyUpdateState& u = lobby_update;
    if (S.found.serial == u.found_seen) return;
    u.found_seen = S.found.serial;
    // An answer to an earlier query, or one that comes after the card was closed, is marked as
    // seen and dropped.
    if (!card_is(LOBBY_CARD_FIND_PLAYER) || strcmp(S.found.query, lobby_ui.find_name) != 0) return;
    const int n = clamp_count(S.found.count, LOBBY_FOUND_MAX);
    if (n == 0) {
        lobby_show_card_message(
            menu_translate(lobby_ui.friends_only ? "No friend has that name." : "No player has that name."));
    } else if (n == 1) {
        char name[LOBBY_NAME_SIZE];
        snprintf(name, sizeof name, "%s", S.found.entries[0].name);
        lobby_card_close();
        lobby_open_player_card(name);
    } else {
        lobby_ui.results_shown = 1;
        lobby_build_card_items();
        for (int i = 0; i < online_menu.item_count; i++)
            if (online_menu.items[i].kind == LOBBY_ITEM_FOUND) {
                *lobby_selection() = i;
                break;
            }
        // The card stays the same here, so without this mark lobby_page_update would put the
        // selection back on the old row and off the first result.
        selection_placed = 1;
        redraw();
    }
}

// The codes shown on the message card; the others go to the message line.
int goes_to_card(const char* code) {
    static const char* const CODES[] = {
        "room_full", "password",     "no_room",    "build",   "busy",     "gone",
        "not_host",  "invite_gone",  "slow_down",  "in_room", "too_soon", "name_taken",
        "bad_name",  "friends_full", "their_full", "wrong",   "locked",   "kicked"};
    for (const char* c : CODES)
        if (strcmp(code, c) == 0) return 1;
    return 0;
}

void notice_step(void) {
    LobbyUpdateState& u = lobby_update;
    // A notice is told once, when the count moves. If several came between two snapshots, the one
    // the snapshot holds is told.
    if (S.notice_count == u.notice_seen) return;
    u.notice_seen = S.notice_count;
    const char* code = S.notice_kind;
    // This notice shows no message; it empties the typed room password and ends there.
    if (strcmp(code, "host") == 0) {
        lobby_wipe(lobby_ui.room_password, sizeof lobby_ui.room_password, "the room password field");
        return;
    }
    if (strcmp(code, "restart") == 0) {
        const long seconds = strtol(S.notice_text, nullptr, 10);
        // The wait is held between 0 and a day, which keeps the tick sums within the range reached
        // can compare. Text that is no number gives 0. A notice of 90 seconds sets the restart
        // 90000 ms ahead and the first try 93000 ms ahead.
        const uint32_t ms = seconds <= 0 ? 0 : seconds > 86400 ? 86400000u : (uint32_t)seconds * 1000u;
        u.restart_known = 1;
        u.restart_at = lobby_tick() + ms;
        u.reconnect_at = u.restart_at + RECONNECT_EVERY_MS;
        u.reconnect_tries = 0;
        redraw();
        return;
    }
    char text[LOBBY_MESSAGE_SIZE];
    int error = 1;
    // The mark is used up by the first such notice, which gets a wording about the code; later
    // ones get the general text.
    if (strcmp(code, "no_room") == 0 && lobby_actions.no_room_mark) {
        lobby_actions.no_room_mark = 0;
        snprintf(text, sizeof text, "%s", menu_translate("No room has that code."));
    } else {
        if (strcmp(code, "renamed") == 0 && card_is(LOBBY_CARD_RENAME)) lobby_card_close();
        error = lobby_error_text(code, S.notice_text, text, sizeof text);
    }
    if (goes_to_card(code))
        lobby_show_card_message(text);
    else
        lobby_show_message(text, error);
}

void friend_cards_step(void) {
    // A request card lives as long as the relation is 3, the same value friend_request_step asks
    // for before opening it. An answer given elsewhere therefore closes the card.
    if (card_is(LOBBY_CARD_FRIEND_REQUEST) && lobby_friend_relation(lobby_ui.friend_request_name) != 3)
        lobby_card_close();
    if (card_is(LOBBY_CARD_REMOVE_FRIEND) && lobby_friend_relation(lobby_ui.friend_request_name) == 0)
        lobby_card_close();
}

void friend_request_step(void) {
    const int state = online_menu.lobby_state;
    if (!S.friend_asker[0] || !card_is(LOBBY_CARD_NONE) || lobby_ui.focused ||
        menu_state.page != MENU_PAGE_ONLINE || (state != LOBBY_PAGE_HOME && state != LOBBY_PAGE_ROOM))
        return;
    snprintf(lobby_ui.friend_request_name, sizeof lobby_ui.friend_request_name, "%s", S.friend_asker);
    // The name is copied first, then cleared both in the lobby's record and in this snapshot, so
    // the request is not taken up a second time.
    lobby_clear_friend_asker();
    S.friend_asker[0] = 0;
    // A request that no longer stands is dropped here without a card, having been cleared above.
    if (lobby_friend_relation(lobby_ui.friend_request_name) != 3) return;
    // With own_dnd set the card still opens, but silently.
    if (!S.own_dnd) lobby_play_notice_sound("FriendRequest");
    lobby_card_open(LOBBY_CARD_FRIEND_REQUEST, 0);
}

// An invitation waits until no card is open and no field has the focus.
void invitation_step(void) {
    if (S.invitation.room_id == 0 || !card_is(LOBBY_CARD_NONE) || lobby_ui.focused) return;
    menu_play_sound(MENU_SOUND_CONFIRM);
    lobby_card_open(LOBBY_CARD_INVITATION, 0);
}

void after_snapshot(int last_room_id, int last_set_running) {
    // The sounds come first and need no connection. Of the steps below, a recovery code or a
    // starting set takes the card before an invitation, and an invitation before a friend request,
    // which waits for a later snapshot.
    join_tone_step();
    both_ready_step();
    if (connection_step()) return;
    if (connected()) {
        recovery_step();
        room_step(last_room_id);
        set_start_step(last_set_running);
        subject_cards_step();
        found_step();
        notice_step();
        invitation_step();
        lobby_matchmaking_step();
        friend_cards_step();
        friend_request_step();
    }
}

} // namespace

// Puts a name into a translated text. The translation is searched for %s and not used as a format,
// so other percent signs in it print as they are. Without a %s the name is left out, and too long
// a result is cut to the buffer.
void lobby_text_with_name(char* out, size_t size, const char* text, const char* name) {
    if (!out || size == 0) return;
    const char* format = menu_translate(text ? text : "");
    char plain[LOBBY_MESSAGE_SIZE];
    size_t n = 0;
    // Control characters in the name become question marks, so a line break or tab cannot upset
    // the one-line text.
    for (const char* c = name ? name : ""; *c && n + 1 < sizeof plain; c++)
        plain[n++] = (unsigned char)*c < 0x20 ? '?' : *c;
    plain[n] = 0;
    const char* at = strstr(format, "%s");
    if (!at)
        snprintf(out, size, "%s", format);
    else
        snprintf(out, size, "%.*s%s%s", (int)(at - format), format, plain, at + 2);
}

void lobby_update_reset(void) {
    lobby_update = LobbyUpdateState{};
}

void lobby_page_update(void) {
    LobbyUpdateState& u = lobby_update;
    const uint32_t now = lobby_tick();
    // Runs ahead of the returns below, as does the replays card's update, so both are looked at in
    // each frame this function is called.
    firewall_step();
    lobby_replays_card_update();
    // A plain age test on unsigned ticks: the hold ends in the first frame a full second after it
    // began.
    if (lobby_ui.ready_hold && now - lobby_ui.ready_hold_from >= READY_HOLD_MS) {
        lobby_ui.ready_hold = 0;
        redraw();
    }
    // The Ready hold-back after a set ends at its deadline.
    if (online_menu.ready_held_back && menu_now_ms() >= online_menu.ready_hold_until) {
        online_menu.ready_held_back = 0;
        redraw();
    }
    if (lobby_testmode_hooks.testmode_auto_player) lobby_testmode_hooks.testmode_auto_player();
    pending_card_step(now);
    lobby_page_fade_step();
    // Counts a set once, in the first frame of state 3; the flag is cleared when the state is
    // left. Watched sets are not counted.
    if (netset_state() != 3) {
        lobby_ui.set_frames_seen = 0;
    } else if (!lobby_ui.set_frames_seen) {
        lobby_ui.set_frames_seen = 1;
        if (!netset_is_watching()) lobby_ui.sets_played++;
    }
    // Comes after the counting, since it ends the frame. The card is cleared directly and not
    // through lobby_card_close, because no list has to be rebuilt for pages that are closing.
    if (netset_state() == 3 && lobby_page_shown()) {
        if (!card_is(LOBBY_CARD_SET_STARTING))
            log_line("online: the room's page closed as the set's frames run (its card %d up, not the set's)",
                     online_menu.card);
        online_menu.card = LOBBY_CARD_NONE;
        lobby_white_fade.state = 0;
        lobby_white_fade.overlay = lobby_white_fade.target = 0;
        lobby_close_pages();
        return;
    }
    // In fade states 3 and 4 the timed steps are left out, so none of them opens a card or starts
    // a connection. A changed snapshot is still taken in below.
    const int leaving = lobby_white_fade.state == 3 || lobby_white_fade.state == 4;
    if (!leaving) {
        set_card_step(now);
        redraw_on_seconds();
        if (update_check_step()) return;
        reconnect_step(now);
        if (lobby_testmode_hooks.testmode_command_file) lobby_testmode_hooks.testmode_command_file();
        if (connected()) lobby_matchmaking_step();
        set_card_stats_step();
        editing_step();
    }
    const uint32_t changes = lobby_changes();
    // With nothing new from the lobby the list is not rebuilt and the selection stays untouched.
    // The first frame goes on regardless, to get its starting values.
    if (u.started && changes == u.changes_seen) {
        // An invitation is looked at every frame too, so that it shows as soon as the card over
        // it closes (after the snapshot: an answered one is gone from the next snapshot).
        if (!leaving && connected()) invitation_step();
        return;
    }
    u.changes_seen = changes;
    // Must stand before lobby_snapshot, which replaces the lists that the selected row's name is
    // read from.
    const Selected was = remember_selection();
    const int last_room_id = u.last_room_id, last_set_running = u.last_set_running;
    lobby_snapshot(&S);
    if (!u.started) {
        // What the lobby told before the pages opened is not told again.
        u.started = 1;
        u.set_messages_seen = S.set_messages;
        u.offer_end_seen = S.offer_end_count;
        u.recovery_seen = S.recovery_count;
        u.notice_seen = S.notice_count;
        u.found_seen = S.found.serial;
    }
    TrainingMatchState& t = training_match_state;
    // For three seconds after the player stops a search, a snapshot that still says seeking is
    // overruled, so the search display does not come back. A stop time of 0 means there was none.
    if (t.stop_time && now - t.stop_time < 3000) S.seeking = 0;
    lobby_ui.search_started = S.seeking_since; // the searching animation's start
    // Kept so that the end of the frame can tell whether a step changed the card or the page.
    const int card_before = online_menu.card, state_before = online_menu.lobby_state;
    selection_placed = 0;
    after_snapshot(last_room_id, last_set_running);
    // After the steps, which needed the previous room, and before the next frame, which will need
    // this one.
    remember_room();
    // The items are rebuilt from the new lists before the selection is settled, because
    // restore_selection searches them for the old row.
    lobby_build_card_items();
    // A card or page state opened this frame keeps the selection it opened at.
    if (!selection_placed && online_menu.card == card_before && online_menu.lobby_state == state_before)
        restore_selection(was);
    else
        clamp_selection(1);
    redraw();
}
