// The online test mode's drivers: the automatic player, the command file and the form word.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "menus/menu_state.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_ui.h"
#include "online/lobby_udp.h"
#include "online/test_mode/testmode.h"
#include "base/cfg.h"
#include "base/log.h"
#include "base/run_words.h"

// These drivers work the online lobby with nobody at the controls. testmode_auto_player takes a
// step at most once a second and sends or presses what its role needs; testmode_command_file does
// at most one thing per call, either finishing a wait or running one line of a text file;
// testmode_form fills in and submits an account form once. They decide from testmode_switches and
// from the lobby and menu state. Step numbers, start times and the file position are kept in
// testmode_state, where a time of 0 means not started.
TestModeState testmode_state;

namespace {

// Lobby messages of the test mode go only to a stand-in lobby on this computer.
int may_send(void) {
    // Static and outside testmode_state, so the refusal is logged once per process even when the
    // state is reset.
    static int refused_logged;
    if (lobby_is_local()) return 1;
    if (!refused_logged) {
        refused_logged = 1;
        log_line("online test: the lobby is not on this computer: nothing is sent");
    }
    return 0;
}

// An empty name gives null without a lookup, so an unset partner matches nobody.
const LobbyPerson* own_person(const char* name) {
    return name[0] ? lobby_find_person(name) : nullptr;
}

// Changes the input delay once, before the first set: it notes the time when the room has a second
// member, opens the card at least 1500 ms later and confirms at least 3000 ms after that. With
// steps exactly a second apart, counted from the first, the card opens at 2000 ms and is confirmed
// at 5000 ms. Step 3 matches no branch, so nothing more happens until the state is reset.
void delay_test_step(uint64_t now) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    if (!testmode_switches.delay_test || room.id == 0 || room.member_count <= 1 || lobby_ui.sets_played > 0)
        return;
    TestModeState& st = testmode_state;
    if (st.delay_test_step == 0) {
        st.delay_test_step = 1;
        st.delay_test_at = now;
    } else if (st.delay_test_step == 1 && now - st.delay_test_at >= 1500) {
        st.delay_test_step = 2;
        st.delay_test_at = now;
        lobby_ui.input_delay = 2;
        lobby_card_open(LOBBY_CARD_INPUT_DELAY, 0);
    } else if (st.delay_test_step == 2 && now - st.delay_test_at >= 3000) {
        st.delay_test_step = 3;
        const OnlineCardItem confirm = {LOBBY_ITEM_DELAY_OK, 0};
        lobby_item_activate(&confirm);
    }
}

// Each pass looks at the snapshot afresh and makes at most one move. Nothing records that a
// request was sent, so it is repeated on the next step for as long as the snapshot still shows the
// same situation.
void role_step(uint64_t now) {
    const TestModeSwitches& d = testmode_switches;
    const LobbyState& s = lobby_ui_snapshot;
    const LobbyPerson* partner = own_person(d.partner);
    // A partner who is not found counts as not free; the null test must come before the status is
    // read.
    const int partner_free = partner && strcmp(partner->status, "free") == 0;
    switch (d.role) {
    case 1:
        // Outside a room it creates one; alone in a room it invites the partner, again on each
        // step until a second member is in or the partner's status is no longer "free".
        if (s.room.id == 0)
            lobby_send("create\t%d\t%d\t%d\t%d\t%d\t%d\t%d", 2, int(d.first_to), 3, int(d.select_type), 0, 0,
                       int(d.team_change));
        else if (s.room.member_count <= 1 && partner_free)
            lobby_send("invite\t%s", d.partner);
        break;
    case 2:
        if (s.invitation.room_id != 0) {
            // The answer takes its room number from the snapshot, so it has to go out before the
            // invitation is cleared. Both the lobby's invitation and the snapshot's copy are
            // cleared, or code reading the snapshot would still find it.
            lobby_send("answer\t%d\t1", int(s.invitation.room_id));
            lobby_clear_invitation();
            lobby_ui_snapshot.invitation = LobbyInvitation{};
            if (online_menu.card == LOBBY_CARD_INVITATION) lobby_card_close();
        }
        break;
    case 3:
    case 4:
        if (s.room.id == 0) {
            // The count is held between 0 and the array's size, so the loop stays inside rooms
            // whatever number came in.
            const int n = s.room_count < 0                 ? 0
                          : s.room_count > LOBBY_ROOMS_MAX ? LOBBY_ROOMS_MAX
                                                           : s.room_count;
            for (int i = 0; i < n; i++) {
                const LobbyRoomRow& r = s.rooms[i];
                // A room with one member is passed over, so by the snapshot the joiner comes in as
                // the third member or later.
                if (!d.partner[0] || strcmp(r.name, d.partner) != 0 || r.members_in <= 1) continue;
                if (d.role == 4) {
                    // Role 4 starts its wait when it first sees a fitting room. With the default
                    // of 25000 ms, a room seen at 10000 is joined on the first step at 35000 or
                    // later.
                    if (testmode_state.join_seen_at == 0) testmode_state.join_seen_at = now;
                    if (now - testmode_state.join_seen_at < d.join_delay_ms) continue;
                }
                lobby_send("join\t%d", int(r.id));
                break;
            }
        } else if (lobby_own_seat_index() >= 2) {
            // Seats 0 and 1 are the ones ready_step acts for; a member with a later index asks to
            // watch instead.
            lobby_send("spectate\t%d", 1);
        } else if (lobby_can_offer_watch()) {
            const OnlineCardItem watch = {LOBBY_ITEM_SPECTATE, 0};
            lobby_item_activate(&watch);
        }
        break;
    default:
        break;
    }
}

// Says ready only from seat 0 or 1, with another member present and no set running. ready_sets
// limits how often: with 1, it is sent while sets_played is 0 and no more once that reaches 1.
void ready_step(void) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    if (testmode_switches.no_ready || room.id == 0 || room.member_count <= 1 || room.set_running) return;
    const int seat = lobby_own_seat_index();
    if (seat != 0 && seat != 1) return;
    // The room already lists this player as ready, so the message is not repeated on each step.
    if (lobby_is_ready_name(&room, lobby_ui_snapshot.own_name)) return;
    if (lobby_ui.sets_played >= testmode_switches.ready_sets) return;
    lobby_send("ready\t%d", 1);
}

// The selected item's row name: the person, friend, room, member or entry it shows.
const char* selected_name(void) {
    const int at = *lobby_selection();
    // The selection is tested against both the item count and the array's size, since either could
    // be the smaller.
    if (at < 0 || at >= online_menu.item_count || at >= LOBBY_ITEMS_MAX) return "";
    const OnlineCardItem& item = online_menu.items[at];
    const LobbyState& s = lobby_ui_snapshot;
    const int i = item.index;
    switch (item.kind) {
    case LOBBY_ITEM_PERSON:
        return i >= 0 && i < LOBBY_PEOPLE_MAX ? s.people[i].name : "";
    case LOBBY_ITEM_FRIEND:
        return i >= 0 && i < LOBBY_FRIENDS_MAX ? s.friends[i].name : "";
    case LOBBY_ITEM_ROOM:
        return i >= 0 && i < LOBBY_ROOMS_MAX ? s.rooms[i].name : "";
    case LOBBY_ITEM_MEMBER:
        // Members and watchers share one index range: an index outside the members' range but from
        // 8 on means watchers[i - 8], so the first watcher has index 8.
        return i >= 0 && i < LOBBY_ROOM_MEMBERS_MAX       ? s.room.members[i]
               : i >= 8 && i < 8 + LOBBY_ROOM_MEMBERS_MAX ? s.room.watchers[i - 8]
                                                          : "";
    case LOBBY_ITEM_RANKING:
        return i >= 0 && i < LOBBY_RANKING_MAX ? s.ranking.entries[i].name : "";
    case LOBBY_ITEM_FOUND:
        return i >= 0 && i < LOBBY_FOUND_MAX ? s.found.entries[i].name : "";
    default:
        return "";
    }
}

void log_state_line(void) {
    const LobbyState& s = lobby_ui_snapshot;
    // The row the page's keys move: the open menu's own while the pages show in it.
    const int at = *lobby_selection();
    // Kind 0 stands for no valid row, under the same bounds as in selected_name.
    const int kind =
        at >= 0 && at < online_menu.item_count && at < LOBBY_ITEMS_MAX ? online_menu.items[at].kind : 0;
    log_line("online test: screen %d card %d friends %d row %d %s (%s) managing %d seeking %d match %d %s "
             "state %d "
             "rematch %d training %d delay %d",
             int(online_menu.lobby_state), int(online_menu.card), int(lobby_ui.friends_tab), int(kind),
             selected_name(), lobby_ui.subject, 0, int(lobby_ui_snapshot.seeking), int(s.offer.id),
             s.offer.opponent[0] ? s.offer.opponent : "-", int(s.offer.state), int(s.offer.rematch),
             int(training_match_state.waiting), int(port_settings.online_delay));
}

// The bits are raw ones that menu_buttons_from_raw converts before the page gets them. An entry
// with 0 bits presses nothing.
struct PressedButton {
    const char* name;
    uint32_t bits;
};
constexpr PressedButton BUTTONS[] = {
    {"up", 0x1},      {"down", 0x2}, {"left", 0x4},  {"right", 0x8}, {"a", 0x10}, {"b", 0x20},    {"y", 0x80},
    {"start", 0x200}, {"x", 0x400},  {"lt", 0x4000}, {"lb", 0x2000}, {"log", 0},  {"pause", 0x40}};

// The whole line must match, upper and lower case included. Button names and "log" start the wait
// that ends in a state line; "shot", "film" and "account" do not, so the next call may already run
// the following command.
void run_command(const char* line, uint64_t now) {
    if (strcmp(line, "shot") == 0) {
        app_shot_request = 1;
        return;
    }
    if (strncmp(line, "film ", 5) == 0) {
        char* end = nullptr;
        const long n = strtol(line + 5, &end, 10);
        // Digits must be there and nothing may follow them: "film 12" is taken, "film 12x" and
        // "film " are refused, and the earlier count then stays.
        if (end != line + 5 && *end == 0 && n >= 0 && n <= 36000)
            app_film_count = int32_t(n);
        else
            log_line("online test: \"%s\" needs a count from 0 to 36000", line);
        return;
    }
    if (strcmp(line, "account") == 0) {
        // With the page closed or another card open, the command is used up without effect.
        if (online_menu.page_open && online_menu.card == LOBBY_CARD_NONE) {
            log_line("online test: the account's card");
            lobby_card_open(LOBBY_CARD_ACCOUNT, 0);
        }
        return;
    }
    for (const PressedButton& b : BUTTONS)
        if (strcmp(line, b.name) == 0) {
            log_line("online test: press %s", b.name);
            // The items are rebuilt first, so that the press acts on the list as it is now.
            lobby_build_card_items();
            if (b.bits) {
                testmode_state.last_press = menu_buttons_from_raw(b.bits);
                lobby_page_on_buttons(testmode_state.last_press);
            }
            // A press_at of 0 means no wait is running, so a clock reading of 0 is stored as 1.
            testmode_state.press_at = now ? now : 1;
            return;
        }
    if (line[0]) log_line("online test: the command \"%s\" is not known", line);
}

} // namespace

// Takes one line from the front of n bytes, which need no closing zero, and returns how many bytes
// are used up. 0 means the line is not complete and the same bytes must be offered again with
// more. "shot\r\n" gives "shot" and 6; a lone break gives an empty line and 1.
size_t testmode_take_line(const char* text, size_t n, char line[64], int* skipped) {
    line[0] = 0;
    *skipped = 0;
    const char* end = static_cast<const char*>(memchr(text, '\n', n));
    if (!end) {
        if (n <= 63) return 0; // the break has not come yet
        *skipped = 1;          // too long already: consumed, the rest up to the break follows
        return n;
    }
    size_t length = size_t(end - text);
    const size_t consumed = length + 1;
    // The carriage return is dropped before the length is tested, so 63 characters followed by
    // "\r\n" still fit.
    if (length > 0 && text[length - 1] == '\r') length--;
    if (length > 63) {
        *skipped = 1;
        return consumed;
    }
    memcpy(line, text, length);
    line[length] = 0;
    return consumed;
}

void testmode_auto_player(void) {
    const TestModeSwitches& d = testmode_switches;
    if (d.role == 0 || d.role == 5 || lobby_ui_snapshot.connection != LOBBY_IN) return;
    const uint64_t now = lobby_clock_ms();
    if (testmode_state.last_auto_step != 0 && now - testmode_state.last_auto_step < 1000) return;
    // Stamped before the lobby is checked, so a refused step also uses up its second.
    testmode_state.last_auto_step = now ? now : 1;
    if (!may_send()) return;
    lobby_build_card_items(); // the menu's view of the room, which the seat is read from
    role_step(now);
    delay_test_step(now);
    ready_step();
}

// The file is opened anew on each read and continued from the stored offset, so lines may be added
// while the program runs. While a press is waiting nothing is read, which keeps each command
// behind the result of the one before.
void testmode_command_file(void) {
    const TestModeSwitches& d = testmode_switches;
    if (!d.command_file[0]) return;
    TestModeState& st = testmode_state;
    if (!st.started) {
        st.started = 1;
        log_line("online test: build [%s]", lobby_build_text());
    }
    const uint64_t now = lobby_clock_ms();
    if (st.press_at) {
        // A press at 1000 with a wait of 600 is logged on the first call at 1600 or later; the
        // next command is read on a call after that.
        if (now - st.press_at < d.press_wait_ms) return;
        st.press_at = 0;
        log_state_line();
        return;
    }
    FILE* file = fopen(d.command_file, "rb");
    if (!file) return;
    char text[256];
    size_t n = 0;
    // A failed seek leaves n at 0, which is treated like having no new text.
    if (_fseeki64(file, int64_t(st.offset), SEEK_SET) == 0) n = fread(text, 1, sizeof text, file);
    fclose(file);
    if (n == 0) return;
    size_t at = 0;
    // A long line's rest, consumed up to its break.
    if (st.skipping) {
        // A line of 300 characters is dropped over two reads: the first uses 256 bytes and sets
        // skipping, the second finds the break after 44 more and moves the offset to 301.
        const char* end = static_cast<const char*>(memchr(text, '\n', n));
        at = end ? size_t(end - text) + 1 : n;
        st.offset += at;
        if (end) st.skipping = 0;
        return;
    }
    char line[64];
    int skipped = 0;
    const size_t used = testmode_take_line(text + at, n - at, line, &skipped);
    if (used == 0) return;
    // The offset moves on before the command runs, so no line is run twice.
    st.offset += used;
    if (skipped) {
        log_line("online test: a command line longer than 63 characters skipped");
        // When the long line's break was among the bytes used, nothing of it is left to skip.
        st.skipping = memchr(text, '\n', used) == nullptr;
        return;
    }
    run_command(line, now);
}

void testmode_form(void) {
    TestModeSwitches& t = testmode_switches;
    const int state = online_menu.lobby_state;
    // The form word is kept until one of the account pages is up, so this can be called again and
    // again before then.
    if (!t.form[0] || state < LOBBY_PAGE_SIGN_IN || state > LOBBY_PAGE_FORGOT_PASSWORD) return;
    log_line("online test: the page %d shown (%s)", state, t.form);
    // The word "session" fills in and submits nothing; "register" creates an account and other
    // words sign in.
    if (strcmp(t.form, "session") != 0) {
        LobbyUiState& u = lobby_ui;
        snprintf(u.login, sizeof u.login, "%s", t.login);
        snprintf(u.password, sizeof u.password, "%s", t.password);
        snprintf(u.password_again, sizeof u.password_again, "%s", t.password);
        snprintf(u.display_name, sizeof u.display_name, "%s", t.display_name);
        u.automatic_sign_in = 1;
        lobby_form_submit(strcmp(t.form, "register") == 0 ? LOBBY_PAGE_CREATE_ACCOUNT : LOBBY_PAGE_SIGN_IN);
    }
    // Clearing the word makes this happen once. From then on testmode_on no longer counts the form
    // either.
    t.form[0] = 0;
}

void testmode_reset_for_tests(void) {
    // Progress only: the switches keep their values.
    testmode_state = TestModeState{};
}
