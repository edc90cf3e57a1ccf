// Interim: the online set's words until online play is built.
#include "online/netset.h"
#include "online/roll.h"
#include "online/online_interim.h"
#include "online/online_words.h"

uint32_t netset_session_running;

// ---- The frame loop's calls of the online set and the lobby.
#include "online/lobby.h"
#include "online/lobby_page.h"
#include "online/online_menu.h"
#include "ui/hud.h"
#include <stdio.h>
#include <string.h>

NetsetInterim netset_interim = {};
int32_t netset_delay = -1;

static void set_told(const char* call) {
    if (netset_interim.trace) netset_interim.trace(call);
}
static int once(int* answer) {
    int a = *answer;
    *answer = 0;
    return a;
}

int netset_state(void) {
    return __atomic_load_n(&netset_interim.state, __ATOMIC_RELAXED);
}
int netset_update(void) {
    set_told("netset_update");
    return once(&netset_interim.update);
}
void netset_after_frame(void) {
    set_told("netset_after_frame");
}
int netset_arcade_select(void) {
    return netset_interim.arcade_select;
}
int netset_team_kind(void) {
    return netset_interim.team_kind;
}
int netset_first_to(void) {
    return netset_interim.first_to;
}
uint32_t netset_random_start(void) {
    return netset_interim.random_start;
}
void netset_begin_return_fade(void) {
    set_told("netset_begin_return_fade");
}
int netset_return_fade_done(void) {
    return once(&netset_interim.return_fade_done);
}
void netset_bookkeeping(void) {
    set_told("netset_bookkeeping");
}
void netset_close_on_exit(void) {
    set_told("netset_close_on_exit");
}
void netset_count_drawn(int not_drawn) {
    netset_interim.drawn_note = not_drawn;
}
void netset_entered(void) {
    set_told("netset_entered");
}
int netset_fade_active(void) {
    return netset_interim.fade_active;
}
int netset_is_watching(void) {
    return netset_interim.is_watching;
}
void netset_keep_last_picture(void) {
    set_told("netset_keep_last_picture");
}
int netset_lost_to_wait(void) {
    return netset_interim.lost_to_wait;
}
int netset_left_by_request(void) {
    return netset_interim.left_by_request;
}
int netset_was_left(void) {
    return netset_interim.was_left;
}
void netset_clear_lost(void) {
    netset_interim.lost_to_wait = 0;
    set_told("netset_clear_lost");
}
int netset_match_winner_side(void) {
    return netset_interim.winner_side;
}
int netset_no_present(void) {
    return netset_interim.no_present;
}
void netset_note_unseen(int flag) {
    netset_interim.unseen_note = flag;
}
void netset_panel_step(void) {
    set_told("netset_panel_step");
}
void netset_player_names(char name1[16], char name2[16], uint32_t* set_frame) {
    strcpy(name1, "");
    strcpy(name2, "");
    if (set_frame) *set_frame = 0;
}
int netset_refresh(uint32_t*, int) {
    set_told("netset_refresh");
    return netset_interim.refresh;
}
void netset_reset_counters(void) {
    set_told("netset_reset_counters");
}
int netset_runs_unseen(void) {
    return netset_interim.runs_unseen;
}
int netset_score_info(ScorePanelRecord* record) {
    if (netset_interim.state == 0) return 0;
    memset(record, 0, sizeof *record);
    record->local_side = netset_interim.score_side;
    record->wins[0] = netset_interim.wins[0];
    record->wins[1] = netset_interim.wins[1];
    record->marks[0] = netset_interim.delays[0];
    record->marks[1] = netset_interim.delays[1];
    record->first_to = netset_interim.shown_first_to;
    return 1;
}
void netset_entry_info(int32_t* matched, int32_t* shown_first_to, int32_t* series_match) {
    *matched = netset_interim.matched;
    *shown_first_to = netset_interim.shown_first_to;
    *series_match = netset_interim.series_match;
}
int32_t netset_match_number(void) {
    return netset_interim.is_watching ? 0 : netset_interim.match_number;
}
void netset_score(int32_t* wins1, int32_t* wins2, int32_t* matches_finished) {
    *wins1 = netset_interim.wins[0];
    *wins2 = netset_interim.wins[1];
    *matches_finished = netset_interim.matches_finished;
}
int netset_show_room_backdrop(void) {
    return netset_interim.show_room_backdrop;
}
void netset_start_session(void) {
    set_told("netset_start_session");
    if (netset_interim.start_session_runs) netset_interim.state = NETSET_RUNNING;
}
double netset_time_sync_frames(void) {
    return netset_interim.time_sync_frames;
}
int netset_wait_query(void) {
    return netset_interim.wait_query;
}

void lobby_events_over_training(void) {
    set_told("lobby_events_over_training");
}
void lobby_page_open(void) {
    online_menu.page_open = 1;
    set_told("lobby_page_open");
}

// ---- The online set's side of the lobby: recorded.
#include <windows.h>
#include "online/lobby_state.h"

static SRWLOCK calls_lock = SRWLOCK_INIT;
static NetsetCalls calls;

template <typename F> static void record(F change) {
    const int held = lobby_lock_is_held();
    AcquireSRWLockExclusive(&calls_lock);
    if (held) calls.under_lobby_lock++;
    change(calls);
    ReleaseSRWLockExclusive(&calls_lock);
}

static void keep_text(char* out, const char* text) {
    snprintf(out, 128, "%s", text ? text : "");
}

void netset_interim_calls(NetsetCalls* out) {
    AcquireSRWLockExclusive(&calls_lock);
    *out = calls;
    ReleaseSRWLockExclusive(&calls_lock);
}

void netset_interim_reset_calls(void) {
    AcquireSRWLockExclusive(&calls_lock);
    calls = NetsetCalls{};
    ReleaseSRWLockExclusive(&calls_lock);
}

void netset_begin(const NetSetStart* start) {
    record([&](NetsetCalls& c) {
        c.begins++;
        c.last_start = *start;
    });
}
void netset_watch(const NetSetStart* start) {
    record([&](NetsetCalls& c) {
        c.watches++;
        c.last_start = *start;
    });
}
int netset_watchers(int count) {
    int previous = 0;
    record([&](NetsetCalls& c) {
        c.watchers++;
        previous = c.last_count;
        c.last_count = count;
    });
    return previous;
}
void netset_feed_from(int side, uint32_t frame) {
    record([&](NetsetCalls& c) {
        c.feed_froms++;
        c.last_side = side;
        c.last_frames[0] = frame;
    });
}
void netset_feed_in(int side, uint32_t first_frame, uint32_t end_frame, int round_trip, const char* numbers,
                    const char* presses) {
    record([&](NetsetCalls& c) {
        c.feeds++;
        c.last_side = side;
        c.last_frames[0] = first_frame;
        c.last_frames[1] = end_frame;
        c.last_numbers[0] = round_trip;
        keep_text(c.last_text[0], numbers);
        keep_text(c.last_text[1], presses);
    });
}
void netset_feed_entry_in(int side, uint32_t entry_frame, int wins_1, int wins_2, int matches_before,
                          const char* setup) {
    record([&](NetsetCalls& c) {
        c.feed_entries++;
        c.last_side = side;
        c.last_frames[0] = entry_frame;
        c.last_numbers[0] = wins_1;
        c.last_numbers[1] = wins_2;
        c.last_numbers[2] = matches_before;
        keep_text(c.last_text[1], setup);
    });
}
void netset_watch_end(void) {
    record([](NetsetCalls& c) { c.watch_ends++; });
}
void netset_watch_restart(void) {
    record([](NetsetCalls& c) { c.watch_restarts++; });
}
void netset_end_after_match(void) {
    record([](NetsetCalls& c) { c.ends_after_match++; });
}
void netset_test_filter(const uint8_t*, int length, const sockaddr_in*) {
    record([&](NetsetCalls& c) {
        c.filtered++;
        c.filtered_length = length;
    });
}

// ---- The online set's switch words (online/online_words.h): what the set code will write;
// tests set them.
int32_t online_arcade_select;
int32_t online_kept_side = -1;
int32_t online_match;
int32_t online_reselect;
int32_t online_set_over;

// ---- The menus' calls of the online pages and the lobby.
#include <stdio.h>

#include "online/online_menu.h"

OnlineMenuState online_menu;
OnlineMenuInterim online_menu_interim = {0, 0, 0, -1, 0, "", 0, 0, nullptr};

OnlineCardItem* lobby_build_card_items(void) {
    set_told("lobby_build_card_items");
    return online_menu.item_count > 0 ? &online_menu.items[online_menu.item_count - 1] : nullptr;
}
void lobby_page_update(void) {
    online_menu_interim.updates++;
    if (online_menu_interim.fade_step) online_menu_interim.fade_step();
}
uint32_t lobby_page_on_buttons(uint32_t buttons) {
    online_menu_interim.last_buttons = buttons;
    set_told("lobby_page_on_buttons");
    return online_menu_interim.buttons_answer;
}
void lobby_page_scroll_into_view(int) {}
void lobby_field_step(int direction) {
    online_menu_interim.field_steps += direction;
}
void lobby_field_type_char(int character) {
    size_t n = strlen(online_menu_interim.typed);
    if (n + 1 < sizeof online_menu_interim.typed) {
        online_menu_interim.typed[n] = (char)character;
        online_menu_interim.typed[n + 1] = 0;
    }
}
void netset_leave(int pass_turn) {
    online_menu_interim.left_set = pass_turn;
    set_told("netset_leave");
}
void lobby_training_stop_search(void) {
    online_menu.searching = 0;
    online_menu_interim.stop_searches++;
    set_told("lobby_training_stop_search");
}
void lobby_training_back_to_lobby(void) {
    online_menu_interim.back_to_lobby++;
    set_told("lobby_training_back_to_lobby");
}

// ---- The matchmaking state the HUD's notices read: none.
TrainingMatchState training_match_state;

// ---- The lobby logic's records the lobby pages read: filled by tests.
LobbyUiState lobby_ui = {};
LobbyState lobby_ui_snapshot;

// ---- The lobby logic's calls of the menus' online glue: recorded.
#include "online/lobby_logic.h"

LobbyCallsInterim lobby_calls_interim;

void lobby_page_notice(const char* text) {
    lobby_calls_interim.notices++;
    snprintf(lobby_calls_interim.last_notice, sizeof lobby_calls_interim.last_notice, "%s", text ? text : "");
    set_told("lobby_page_notice");
}
void lobby_page_action(const OnlineCardItem* action) {
    lobby_calls_interim.actions++;
    lobby_calls_interim.last_action = action ? action->kind : -1;
    set_told("lobby_page_action");
}
int lobby_own_seat_index(void) {
    for (int i = 0; i < online_menu.member_count && i < ONLINE_MEMBERS; ++i)
        if (strcmp(online_menu.members[i], lobby_ui_snapshot.own_name) == 0) return i;
    return -1;
}
