// A player's replays card (LOBBY_CARD_REPLAYS): the lobby's list of that player's replays as rows, the
// keys, and saving one among the local replays.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "online/lobby_internal.h"
#include "online/lobby_udp.h"
#include "lobby_pages/lobby_ui.h"
#include "base/log.h"

// Keeps one player's replay list as rows and lets the player scroll it, show or hide a result and
// save a replay. Opening the card asks the lobby for the list; the per-frame update then notices a
// new list serial and turns the fresh entries into rows. A save is started by a key and finishes
// later, when the update polls it, checks the files again and shows a short note. Everything is
// held in this one record, including the card to go back to and the page selection beneath it,
// both of which are stored before the card opens.
LobbyReplaysCard lobby_replays_card;

namespace {

constexpr uint32_t NOTE_MS = 2500;

// Cut to 32 bits. Ages are taken as unsigned differences, which stay right when the tick wraps
// round to 0.
uint32_t now_tick(void) {
    return (uint32_t)lobby_clock_ms();
}

void show_note(const char* text) {
    LobbyReplaysCard& c = lobby_replays_card;
    snprintf(c.note, sizeof c.note, "%s", menu_translate(text));
    c.note_since = now_tick();
    menu_state.redraw = 1;
}

int file_exists(const char* path) {
    return path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Looks for every row's file again instead of tracking which row the finished save belonged to.
void check_saved(void) {
    LobbyReplaysCard& c = lobby_replays_card;
    for (int i = 0; i < c.row_count; i++)
        c.rows[i].saved = file_exists(c.rows[i].file_name);
}

// Opens a card between the player card and this one, keeping the selection under the player
// card (lobby_card_open would take the other card's as it).
void open_keeping_under(int card, int selection) {
    LobbyReplaysCard& c = lobby_replays_card;
    lobby_card_open(card, selection);
    // Both are written after lobby_card_open, which has just overwritten them with the other
    // card's values.
    online_menu.card_return_selection = c.under_selection;
    online_menu.card_from_player_row = c.under_from_player_row;
}

// Turns the entries after those already taken into rows.
void read_list(void) {
    LobbyReplaysCard& c = lobby_replays_card;
    static LobbyReplayEntry entries[LOBBY_REPLAYS_MAX];
    int complete = 0;
    int n = lobby_replay_list(c.subject, entries, LOBBY_REPLAYS_MAX, &complete);
    n = n < 0 ? 0 : n > LOBBY_REPLAYS_MAX ? LOBBY_REPLAYS_MAX : n;
    c.complete = complete;
    // A list shorter than what was already taken cannot be a continuation of it, so the rows are
    // built anew from the first entry.
    if (n < c.entries_taken) {
        memset(c.rows, 0, sizeof c.rows);
        c.row_count = 0;
        c.entries_taken = 0;
    }
    // Entries and rows are counted apart because unreadable entries make no row. With 5 entries
    // taken and one unreadable there are 4 rows, and a list grown to 8 goes on at entry 5.
    for (int i = c.entries_taken; i < n && c.row_count < LOBBY_REPLAY_ROWS_MAX; i++) {
        LobbyReplayRow& r = c.rows[c.row_count];
        memset(&r, 0, sizeof r);
        // The summary is parsed as text, so its end is made certain first.
        entries[i].summary[sizeof entries[i].summary - 1] = 0;
        if (!replay_head_from_text(entries[i].summary, &r.head)) continue;
        snprintf(r.id, sizeof r.id, "%s", entries[i].id);
        r.date = entries[i].date;
        // Without a file name the row stays in the list; the empty name makes file_exists report
        // it as not saved.
        if (!replay_fetch_name(r.id, r.date, r.file_name, sizeof r.file_name)) r.file_name[0] = 0;
        r.saved = file_exists(r.file_name);
        r.valid = 1;
        c.row_count++;
    }
    c.entries_taken = n;
    menu_state.redraw = 1;
}

} // namespace

void lobby_replays_card_open(void) {
    LobbyReplaysCard& c = lobby_replays_card;
    menu_play_sound(MENU_SOUND_CONFIRM);
    memset(c.rows, 0, sizeof c.rows);
    c.row_count = c.entries_taken = c.selected = c.first_shown = c.complete = 0;
    c.note[0] = 0;
    // Coming from any card but the member card, going back leads to the player card.
    c.return_card = online_menu.card == LOBBY_CARD_MEMBER ? LOBBY_CARD_MEMBER : LOBBY_CARD_PLAYER;
    c.under_selection = online_menu.card_return_selection;
    c.under_from_player_row = online_menu.card_from_player_row;
    snprintf(c.subject, sizeof c.subject, "%s", lobby_ui.subject);
    lobby_ask_replays(c.subject);
    // One less than the current serial differs from it for certain, so the next update reads the
    // list even if no new one has arrived.
    c.serial_seen = lobby_replay_list_serial() - 1;
    open_keeping_under(LOBBY_CARD_REPLAYS, 0);
}

void lobby_replays_card_update(void) {
    LobbyReplaysCard& c = lobby_replays_card;
    const int on_card = online_menu.card == LOBBY_CARD_REPLAYS;
    const int fetched = replay_fetch_poll();
    // These three results mark a finished save and index both tables below. The log line is
    // written even when the card has been closed meanwhile; the note needs the card.
    if (fetched == 0 || fetched == 1 || fetched == 2) {
        static const char* const logged[] = {"saved", "there already", "not saved"};
        static const char* const notes[] = {"Saved.", "Already saved.", "The replay could not be saved."};
        log_line("online: a player's replay taken among the saved: %s", logged[fetched]);
        if (on_card) {
            check_saved();
            show_note(notes[fetched]);
        }
    }
    if (on_card && c.note[0] && now_tick() - c.note_since >= NOTE_MS) {
        c.note[0] = 0;
        menu_state.redraw = 1;
    }
    const uint32_t serial = lobby_replay_list_serial();
    if (serial != c.serial_seen) {
        c.serial_seen = serial;
        read_list();
    }
    lobby_replays_card_scroll();
}

// Clamps the selection first, then moves the window just far enough to hold it. With ten rows
// shown, selecting row 12 from a window at 0 moves the window to 3.
void lobby_replays_card_scroll(void) {
    LobbyReplaysCard& c = lobby_replays_card;
    const int n = c.row_count;
    if (c.selected >= n) c.selected = n - 1;
    if (c.selected < 0) c.selected = 0;
    if (c.first_shown < 0) c.first_shown = 0;
    if (c.selected < c.first_shown) c.first_shown = c.selected;
    if (c.selected >= c.first_shown + LOBBY_REPLAY_ROWS_SHOWN)
        c.first_shown = c.selected - (LOBBY_REPLAY_ROWS_SHOWN - 1);
    // Keeps the window full when the list has shrunk: with ten shown, 12 rows and a window at 5,
    // it goes back to 2.
    if (c.first_shown > 0 && n < c.first_shown + LOBBY_REPLAY_ROWS_SHOWN)
        c.first_shown = n > LOBBY_REPLAY_ROWS_SHOWN ? n - LOBBY_REPLAY_ROWS_SHOWN : 0;
}

void lobby_page_scroll_into_view(int) {
    // The pages' lists place their window on the selected item as they draw; the replays card's
    // rows are the one window this logic keeps.
    if (online_menu.card == LOBBY_CARD_REPLAYS) lobby_replays_card_scroll();
}

// Answers 1 when the selected row's result is shown, 0 when it is hidden and -1 when no row is
// selected, as with an empty list.
int lobby_replays_card_selected_shown(void) {
    const LobbyReplaysCard& c = lobby_replays_card;
    if (c.row_count <= 0 || c.selected < 0 || c.selected >= c.row_count) return -1;
    return c.rows[c.selected].result_shown ? 1 : 0;
}

void lobby_replays_card_keys(uint32_t buttons) {
    LobbyReplaysCard& c = lobby_replays_card;
    const int n = c.row_count;
    if (buttons & MENU_BACK) {
        menu_play_sound(MENU_SOUND_BACK);
        open_keeping_under(c.return_card, 0);
        // The selection goes to the item that led here; if the card has no such item it stays at
        // the 0 it opened with.
        const int at = lobby_find_card_item(LOBBY_ITEM_REPLAYS);
        if (at >= 0) *lobby_selection() = at;
        return;
    }
    if (buttons & (MENU_UP | MENU_DOWN)) {
        if (n > 1) {
            menu_play_sound(MENU_SOUND_MOVE);
            // Adding n - 1 is a step up without going negative: with 5 rows, up from row 0 gives
            // 4, and down from row 4 gives 0.
            c.selected = (c.selected + ((buttons & MENU_UP) ? n - 1 : 1)) % n;
            lobby_replays_card_scroll();
            menu_state.redraw = 1;
        }
        return;
    }
    // The whole mask must be down, and it is tested ahead of MENU_EXTRA, so a press that matches
    // both saves the replay and leaves the result as it was.
    if ((buttons & MENU_SECOND_EXTRA) == MENU_SECOND_EXTRA) {
        if (c.selected < 0 || c.selected >= n) return;
        LobbyReplayRow& r = c.rows[c.selected];
        if (r.saved) {
            menu_play_sound(MENU_SOUND_BACK);
            show_note("Already saved.");
        } else if (replay_fetch_start(r.id, r.date)) {
            menu_play_sound(MENU_SOUND_CONFIRM);
        } else {
            menu_play_sound(MENU_SOUND_BACK); // a save still runs, or the id is not one to fetch
        }
        return;
    }
    if (buttons & MENU_EXTRA) {
        // An empty list still has selection 0, so this check keeps the key from touching a row
        // that does not exist.
        if (c.selected < 0 || c.selected >= n) return;
        menu_play_sound(MENU_SOUND_CONFIRM);
        c.rows[c.selected].result_shown = !c.rows[c.selected].result_shown;
        menu_state.redraw = 1;
    }
}
