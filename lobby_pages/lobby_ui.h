#pragma once
// The lobby logic's model of the online pages beside the frame's lobby snapshot: the typed
// fields, the message lines, the sorted index lists and the answers about the player's place in
// the room. The page state, the card, the tab, the item list and the selection are the menu's
// view of it (OnlineMenuState, online/online_menu.h), which the lobby logic fills. Frame loop
// thread only.
#include <stddef.h>
#include <stdint.h>

#include "online/lobby_state.h"
#include "online/online_menu.h"
#include "replays/replay.h"

enum {
    LOBBY_LOGIN_SIZE = 16,
    LOBBY_PASSWORD_SIZE = 72,
    LOBBY_CODE_FIELD_SIZE = 24,
    LOBBY_ROOM_CODE_SIZE = 8,
    LOBBY_MESSAGE_SIZE = 256,
    LOBBY_CARD_MESSAGE_SIZE = 200,
    LOBBY_ITEMS_MAX = ONLINE_CARD_ITEMS, // 560
};

// The item kinds of the online pages' lists, as the pages draw them.
enum LobbyItemKind : int32_t {
    LOBBY_ITEM_CONNECT_AGAIN = 101,
    LOBBY_ITEM_LEAVE_PAGES = 102,
    LOBBY_ITEM_DND = 103,
    LOBBY_ITEM_CREATE_ROOM = 104,
    LOBBY_ITEM_PERSON = 105,
    LOBBY_ITEM_ROOM = 106,
    LOBBY_ITEM_ROOM_SETTING = 108,
    LOBBY_ITEM_MEMBER = 109,
    LOBBY_ITEM_READY = 110,
    LOBBY_ITEM_SKIP = 111,
    LOBBY_ITEM_SPECTATE = 112,
    LOBBY_ITEM_LEAVE_ROOM = 113,
    LOBBY_ITEM_ACCEPT = 114,
    LOBBY_ITEM_DECLINE = 115,
    LOBBY_ITEM_JOIN_PASSWORD = 116,
    LOBBY_ITEM_JOIN_WITH_PASSWORD = 117,
    LOBBY_ITEM_YES = 118,
    LOBBY_ITEM_NO = 119,
    LOBBY_ITEM_FIRST_PLAYER = 120,
    LOBBY_ITEM_PASS_TURN = 121,
    LOBBY_ITEM_KICK = 122,
    LOBBY_ITEM_DELAY_OK = 123,
    LOBBY_ITEM_ROOM_CODE = 124,
    LOBBY_ITEM_SUBMIT_CODE = 125,
    LOBBY_ITEM_LOGIN = 126,
    LOBBY_ITEM_PASSWORD = 127,
    LOBBY_ITEM_PASSWORD_AGAIN = 128,
    LOBBY_ITEM_DISPLAY_NAME = 129,
    LOBBY_ITEM_RECOVERY_CODE = 130,
    LOBBY_ITEM_AUTO_SIGN_IN = 131,
    LOBBY_ITEM_TO_CREATE_ACCOUNT = 132,
    LOBBY_ITEM_TO_FORGOT_PASSWORD = 133,
    LOBBY_ITEM_RENAME = 134,
    LOBBY_ITEM_SEE_RECOVERY_CODE = 135,
    LOBBY_ITEM_SIGN_OUT = 136,
    LOBBY_ITEM_DELETE_ACCOUNT = 137,
    LOBBY_ITEM_RECOVERY_OK = 138,
    LOBBY_ITEM_FRIEND = 139,
    LOBBY_ITEM_FRIEND_ACTION = 140,
    LOBBY_ITEM_SEARCH_NOW = 141,
    LOBBY_ITEM_WAIT_IN_TRAINING = 142,
    LOBBY_ITEM_JOIN_THEIR_ROOM = 143,
    LOBBY_ITEM_INVITE = 144,
    LOBBY_ITEM_SUBMIT_FORM = 151,
    LOBBY_ITEM_MESSAGE_OK = 152,
    LOBBY_ITEM_CLOSE = 153,
    LOBBY_ITEM_SEARCH_AGAIN = 154,
    LOBBY_ITEM_LEAVE_RANKED = 155,
    LOBBY_ITEM_RANKING = 156,
    LOBBY_ITEM_FIND_NAME = 157,
    LOBBY_ITEM_REPLAYS = 158,
    LOBBY_ITEM_FOUND = 159,
};

// The lobby logic's model beside the snapshot.
struct LobbyUiState {
    int32_t friends_tab;
    int32_t room_settings_shown;
    int32_t people_order[LOBBY_PEOPLE_MAX], people_order_count;
    int32_t room_order[LOBBY_ROOMS_MAX], room_order_count;
    int32_t friend_order[LOBBY_FRIENDS_MAX], friend_order_count;
    char login[LOBBY_LOGIN_SIZE];
    char display_name[LOBBY_NAME_SIZE];
    char password[LOBBY_PASSWORD_SIZE];
    char password_again[LOBBY_PASSWORD_SIZE];
    char recovery_code[LOBBY_CODE_FIELD_SIZE];
    char join_password[LOBBY_NAME_SIZE];
    char room_password[LOBBY_NAME_SIZE];
    char room_code[LOBBY_ROOM_CODE_SIZE];
    char find_name[LOBBY_NAME_SIZE];
    char subject[LOBBY_NAME_SIZE]; // the player a player or member card shows
    char friend_request_name[LOBBY_NAME_SIZE];
    char message[LOBBY_MESSAGE_SIZE];
    int32_t message_page_state; // -1 none
    int32_t message_is_error;
    char card_message[LOBBY_CARD_MESSAGE_SIZE];
    int32_t automatic_sign_in;
    int32_t results_shown, friends_only;
    int32_t relation;    // to the subject: 0 none, 1 request sent, 2 friend, 3 the subject asks
    int32_t input_delay; // the setting edited on the input-delay card: 0-3, -1 dynamic
    char set_names[2][LOBBY_NAME_SIZE]; // the set-starting card's two names
    int32_t set_first_to;
    // The answers about the player's place, refreshed by every lobby_build_card_items.
    int32_t host, ready_offered, own_ready, spectate_offered, not_a_member, skip_offered, watch_offered;
    // Matchmaking: the offer's first-seen time and the search's start (lobby_clock_ms ticks).
    uint64_t offer_first_seen;
    uint64_t search_started;
    // The room being filled by the create-room card.
    LobbyRoomSettings new_room;
    // Sets whose frames ran with this player as one of its two (the online test's limit), and
    // whether the running set's frames were seen already.
    int32_t sets_played;
    int32_t set_frames_seen;
    // The ready hold after entering another player's room: set with the entry's tick.
    int32_t ready_hold;
    uint32_t ready_hold_from;
    // A watch ask sent and not yet answered, with its tick.
    int32_t watch_asked;
    uint32_t watch_asked_at;
    // The focused field (null none): one of the buffers above, the size typing may fill, and
    // its text when it was focused (wiped when the focus goes). Its cursor is
    // online_menu.field_cursor.
    char* focused;
    int32_t focused_size;
    char focused_copy[128];
    // The card under the message card (LOBBY_CARD_MESSAGE) and its selection, LOBBY_CARD_NONE none.
    int32_t message_under_card, message_under_selection;
    // The account forms: the form of the last hello (0 sign in, 1 create account, 2 forgot
    // password), the name shown while connecting, and the page being opened (no confirm sound).
    int32_t hello_form;
    char account_text[LOBBY_NAME_SIZE];
    int32_t opening;
};
extern LobbyUiState lobby_ui;

// ---- The lists' orders and the player's place, all over lobby_ui_snapshot.

// Fills lobby_ui.people_order with the people rows in lobby_person_compare's order.
void lobby_sort_people(void);
// 0 the own row; else "seek" 1, "free" 2, "room", "playing" or "ranked" 3, any other 4.
int lobby_person_group(const LobbyPerson* row);
// qsort's comparison over indices into the snapshot's people: group, latency (unmeasured
// last), then the names without case.
int lobby_person_compare(const void* a, const void* b);
// -2 for the own room; else the latency of its host in the people list, -1 when not listed.
int lobby_room_sort_key(const LobbyRoomRow* room);
// qsort's comparison over indices into the snapshot's rooms: key (-1 last), then id.
int lobby_room_compare(const void* a, const void* b);
// Fills lobby_ui.room_order with the room rows in lobby_room_compare's order.
void lobby_sort_rooms(void);
// The first people row of exactly that name, or null.
const LobbyPerson* lobby_find_person(const char* name);
// The index of the room row with that id; -1 for id 0 or when it is not listed.
int lobby_room_index(int32_t id);
// In a room, and the room's name is the own name.
int lobby_is_room_host(void);
// From the friend list: 0 not listed, 1 a request sent, 3 the player asks, 2 a friend.
int lobby_friend_relation(const char* name);
// The name is not empty and is one of the room's two ready names.
int lobby_is_ready_name(const LobbyRoom* room, const char* name);
// Starts the ready hold on entering another player's room (the lobby_clock_ms tick).
void lobby_ready_hold_start(uint32_t now);
// Notes a watch ask sent at that tick; the watch offer is hidden until it is answered.
void lobby_watch_asked(uint32_t now);
// Ready may be offered: a seat of the next set, no set, two members, the ready hold over, the
// ready step not taken away, and not the host with the room settings shown.
int lobby_can_offer_ready(void);
// Watching may be offered: a set runs, the player has no seat in it, does not watch and has
// no ask pending (an ask is forgotten after 5 s, when the set ends or once watching).
int lobby_can_offer_watch(void);

// ---- The cards and their items.

// Whether the open LOBBY_CARD_MEMBER offers passing the turn to its member (host only).
int lobby_card_offers_pass_turn(void);
// Builds online_menu's item list from the page state, the card and the snapshot (at most 560
// items), and refreshes the answers above; the last item, or null for an empty list.
OnlineCardItem* lobby_build_card_items(void);
// The text of a lobby error code, translated, into out; "wrong" reads the tries left from the
// snapshot's error number, other codes take the argument for their name. The result is the
// error flag. An unknown code is shown as plain text (characters below 0x20 as '?').
int lobby_error_text(const char* code, const char* argument, char* out, size_t size);

// ---- Typed fields.

// Focuses a buffer of lobby_ui (one of its fields) with the size typing may fill: the cursor
// to the end, the text kept; sound 146 unless quiet (the page opening).
void lobby_focus_field(char* buffer, int size, int quiet);
// Focuses the field of the selected item (kinds 116, 124, 126-130, 157); 1 when it has one.
// quiet as above.
int lobby_focus_item_field(int quiet);
// Drops the focus and wipes the kept copy (it may hold a password).
void lobby_drop_focus(void);
// Types one character into the focused field by the field's rules; 1 when taken.
int lobby_field_type_char(int character);

// ---- The menu's calls of the online pages (through menus_hooks).

// The online pages' answer to new MenuButtons while the online page is shown and no field is focused (the
// menu's result: 1 when the room tab's keys took them, else 0).
uint32_t lobby_page_on_buttons(uint32_t buttons);
// Keeps the selected card item in view (the lists do so as they draw; the replays card's rows
// here). Each frame on the online page and after a field step.
void lobby_page_scroll_into_view(int selection);
// Moves the focus to the previous (-1) or next (+1) text field of the card or form, selecting
// it; at the first or the last field the focus stays. Nothing without a focused field.
void lobby_field_step(int direction);

// ---- Cards, page states and messages.

// 1 when a room's latency limit (ms, 0 any) lets the player in (own: the own latency to that
// player); otherwise the notice saying why, and 0.
int lobby_room_latency_ok(int limit_ms, const char* player, int own);
// The friend order of the snapshot: status code, then within codes 1-6 latency (unknown last),
// then the name without regard to case.
void lobby_sort_players(void);
int lobby_compare_players(const void* a, const void* b);
// 1 while the online test has sets left to play.
int lobby_test_sets_left(void);
// The online test's widest names: every name of the snapshot (and name) replaced by its
// placeholder, the typed fields filled at their widest. lobby_placeholder_name replaces one name.
void lobby_fill_placeholder_names(char* name);
void lobby_placeholder_name(char* name, int size);

// Opens a card at the given selection, remembering the selection under it and whether that
// was a player row (kinds 105, 139).
void lobby_card_open(int card, int selection);
// Back to the page itself (LOBBY_CARD_DELETE_ACCOUNT also empties its password), at the remembered selection.
void lobby_card_close(void);
// Back to the card under the message card at its selection; else closes.
void lobby_card_return(void);
// A page state with no card, at the first item of the kind (0: the first item); entering the
// room page from elsewhere puts the tab back to rooms and hides the room settings.
void lobby_page_state_set(int state, int kind);
// The message line, kept for the current page state; gone once the page state changes.
void lobby_show_message(const char* text, int error);
// A message on the message card (sound 147) over the lobby or room page; elsewhere the
// message line as an error.
void lobby_show_card_message(const char* text);

// ---- Opening the pages and the account forms.

// Enters the online page (menu page 14): the lobby's counters so far marked as seen, the saved
// login and name in the fields; straight to the lobby home or the room while still connected,
// else the update check started and the kept session signed in with, or the sign-in form.
void lobby_page_open(void);
// Checks one form (0 sign in, 1 create account, 2 forgot password) and sends its hello: 1 when
// sent (the page then connects and the password fields are wiped); else the reason is on the
// message line and nothing is sent.
int lobby_form_submit(int form);
// Submits the open account card (11 rename, 12 the recovery code's password, 4 on to its
// delete item) or, with no card, the form of the page state.
void lobby_card_submit(void);
// Signs in with the kept session and shows the connecting page.
void lobby_session_resume(void);
// Starts the updater for an update the player asked for: 1 when it started (the program is
// then marked to end), else 0.
int lobby_start_update(void);

// ---- A player's replays card.

enum {
    LOBBY_REPLAY_ROWS_MAX = LOBBY_REPLAYS_MAX,
    LOBBY_REPLAY_ROWS_SHOWN = 4,
    LOBBY_REPLAY_FILE_SIZE = 260,
    LOBBY_REPLAY_NOTE_SIZE = 160,
};

// One replay the lobby keeps for the subject, read from an entry whose summary is a valid
// online head.
struct LobbyReplayRow {
    char file_name[LOBBY_REPLAY_FILE_SIZE]; // where a save puts it
    ReplayHead head;
    int32_t result_shown;
    int32_t saved; // the file is there
    int32_t valid;
    char id[REPLAY_FETCH_ID + 1];
    int64_t date;
};

// The card's state (LOBBY_CARD_REPLAYS). The pages draw rows [first_shown, first_shown + 4).
struct LobbyReplaysCard {
    char subject[LOBBY_NAME_SIZE];
    LobbyReplayRow rows[LOBBY_REPLAY_ROWS_MAX];
    int32_t row_count;
    int32_t entries_taken; // entries of the lobby's list read so far, rows or not
    int32_t selected, first_shown;
    int32_t complete;     // every entry the lobby announced has come
    uint32_t serial_seen; // the lobby's replay list counter last read
    int32_t return_card;  // 7 or 21
    char note[LOBBY_REPLAY_NOTE_SIZE];
    uint32_t note_since; // lobby_clock_ms tick; the note shows 2,500 ms while note[0]
    // The selection under the player card, kept across the way to this card and back.
    int32_t under_selection, under_from_player_row;
};
extern LobbyReplaysCard lobby_replays_card;

// Opens LOBBY_CARD_REPLAYS for the subject (lobby_ui.subject) from the open player or member card: the
// rows emptied, the lobby asked, the list read on the next update.
void lobby_replays_card_open(void);
// Once a frame (from the page update): a finished save's note and saved marks, the note's
// end, new entries of the lobby's list turned into rows, the selection kept in view.
void lobby_replays_card_update(void);
// The card's keys (MenuButtons) while LOBBY_CARD_REPLAYS is open.
void lobby_replays_card_keys(uint32_t buttons);
// The selected row's result shown (1) or hidden (0), -1 without a selected row: what the card's
// key hints offer.
int lobby_replays_card_selected_shown(void);
// Keeps the selection inside the rows and within the four rows shown.
void lobby_replays_card_scroll(void);

// ---- Matchmaking, the page's per-frame update, notices and sounds.

// What the per-frame update keeps between frames. Frame loop thread only.
struct LobbyUpdateState {
    int32_t started; // a snapshot was taken since the pages opened
    uint32_t changes_seen, set_messages_seen, offer_end_seen, recovery_seen, notice_seen, found_seen;
    int32_t offer_seconds_shown, search_seconds_shown, restart_seconds_shown;
    int32_t offer_card_shown; // LOBBY_CARD_OFFER was opened for the pending offer
    // The announced restart and the reconnection after it.
    int32_t restart_known;
    uint32_t restart_at, reconnect_at;
    int32_t reconnect_tries;
    int32_t firewall_offered, firewall_told;
    // The set-starting card.
    uint32_t set_card_opened_at;
    int32_t set_names_from_room;
    char stats_asked[2][LOBBY_NAME_SIZE];
    // The room as the last frame saw it.
    int32_t last_room_id;
    int32_t last_name_count;
    char last_names[16][LOBBY_NAME_SIZE];
    int32_t last_set_running;
    int32_t both_ready_last, both_ready_room;
    int32_t editing_sent; // the value last sent in this room (0 when none was)
    int32_t update_told;  // the update check's found version was acted on
};
extern LobbyUpdateState lobby_update;

// The tick the lobby logic's times use: the lobby clock's low 32 bits.
uint32_t lobby_tick(void);
// The menu is open on the online page (page 14 with the online page flag).
int lobby_page_shown(void);
// The menu and the online page closed at once (no fade), with no focus and no card over the
// game.
void lobby_close_pages(void);
// Whole seconds left to answer the pending offer, rounded up; 0 with none or past its deadline.
int lobby_offer_seconds_left(void);
// Searches again: "seek" 1, or back into training while waiting there.
void lobby_search_resume(void);
// "seek" 1 and the waiting flag; when the online page is shown the pages leave with the white
// fade, whose end switches the game into training.
void lobby_wait_in_training(void);
// The offer card, its ending, the set's results card and searching again after it; per frame
// while the online page is shown, the lobby connected and no fade runs.
void lobby_matchmaking_step(void);
// Per frame from the frame loop; acts only while the online page is not shown and training
// waits for a match or a card is shown over the game.
void lobby_over_training_step(void);
// Opens the menu on the online page in LOBBY_PAGE_OVER_GAME over the game with that card (LOBBY_CARD_OFFER,
// LOBBY_CARD_SERVER_RESTART).
void lobby_card_over_training(int card);
// The training pause menu's "Stop Searching" (the lobby kept) and "Return to Global Lobby"
// (the waiting ends; the menu closes itself with its fade).
void lobby_stop_searching(void);
void lobby_return_to_global_lobby(void);
// The set's results card: search again (a second later) or leave ranked play.
void lobby_results_search_again(void);
void lobby_results_leave_ranked(void);
// Plays a notification sound of data\ASSETS\sounds.pak: an entry of that name, or of that name
// and one digit (picked by the tick), when the game's sound effects are on.
void lobby_play_notice_sound(const char* name);
// Plays the room's join tone (tone 4 of the game's bank SND_ST00.BIN, read once) when the
// game's sound effects are on.
void lobby_play_join_tone(void);
// Forgets the sounds read (tests give other packs and banks).
void lobby_sounds_forget(void);
// The translated text with name (as plain text) in place of its one %s.
void lobby_text_with_name(char* out, size_t size, const char* text, const char* name);
// Once a frame while the online page is open (the menu's input calls it before the keys).
void lobby_page_update(void);
// Forgets what the update kept: for the pages' opening (whatever the lobby told before is then
// not told again) and for tests.
void lobby_update_reset(void);

// ---- Actions and keys.

// The own name's place in the current room's member list (from 0), -1 when absent.
int lobby_own_seat_index(void);

// What the keys and items keep between frames beside LobbyUiState.
struct LobbyActionState {
    // The action held by the stop-searching card (LOBBY_CARD_STOP_SEARCHING): kind 0 an item, 1 the room-code
    // card, 2 leaving the pages; the item; the card open under it (0 none) and that card's selection.
    int32_t held_kind;
    OnlineCardItem held_item;
    int32_t held_card, held_card_selection;
    int32_t carrying_held; // the held action runs: the check lets it through
    // Card 8: the fixed delay kept while dynamic is chosen, the delay before the card opened
    // (put back by back), and whether it was opened over the offer card with its selection.
    int32_t kept_fixed_delay;
    int32_t delay_before_card;
    int32_t delay_over_offer, offer_selection;
    // The room that asked for its password on LOBBY_CARD_JOIN_PASSWORD.
    int32_t join_room_id;
    // The new room's settings were set up this run.
    int32_t new_room_ready;
    // "leave" was sent: the room is being left.
    int32_t leaving_room;
    // The player card waiting for the statistics of its name (at most 700 ms from the tick).
    int32_t player_card_pending;
    char player_card_name[LOBBY_NAME_SIZE];
    uint32_t player_card_asked_at;
    // Card 21 was opened from the ranking; or from the find results, at that result's item.
    int32_t player_card_from_ranking;
    int32_t find_return; // the result's item + 1, 0 none
    // The find results awaited, with the found counter when asked.
    int32_t find_awaited;
    uint32_t find_serial;
    // A code join asked the lobby: its "no_room" notice shows "No room has that code." once.
    int32_t no_room_mark;
    // The item a sideways jump to the player rows came from, + 1 (0 none).
    int32_t player_row_return;
    // The focused field's item (kind and index) for the focus to follow the selection.
    OnlineCardItem focused_item;
};
extern LobbyActionState lobby_actions;

// The selected item's place in online_menu.items: the menu's own selection while it shows the
// online page (14), else the one kept for the page's return.
int32_t* lobby_selection(void);

// Carries out one item (kind and index) as confirming it does; also made-up items (the held
// action, the menus' skip, the test mode). Null does nothing.
void lobby_item_activate(const OnlineCardItem* item);
// Left (-1) or right (+1): a value of the selected item, or a sideways move.
void lobby_change_value(int step);
// The room tab's keys (D, F, Space, R); 1 when one of them acted.
int lobby_room_keys(uint32_t buttons);
// Holds an action that would take the player away from the search (kind 0 an item, 1 the
// room-code card, 2 leaving the pages) behind LOBBY_CARD_STOP_SEARCHING while searching; 1 when held.
int lobby_stop_search_first(int kind, const OnlineCardItem* item);
// The answer of LOBBY_CARD_STOP_SEARCHING: yes stops the search and carries out the held action; no goes
// back.
void lobby_stop_search_answer(int yes);
// Card 15 with an empty code.
void lobby_room_code_open(void);
// Joins the room of the typed code (four characters), locally when it is listed.
void lobby_room_code_submit(void);
// Asks the lobby for the typed name among the players or the friends.
void lobby_find_player(void);
// Card 21 for a name, once its statistics are known or 700 ms passed.
void lobby_open_player_card(const char* name);
// The host changes one setting of the current room (rows 0-6): "options" with all seven.
void lobby_send_room_options(int row, int step);
// Empties both password fields, every byte (they held a secret).
void lobby_wipe_passwords(void);
// Space on LOBBY_CARD_CREATE_ROOM: "create" with the new room's settings and its password; the card closes.
void lobby_create_room(void);
// Steps one row (0-7 in the pages' order) of settings; members are the room's members and
// watchers (0 for a new room). 1 when the setting changed.
int lobby_room_option_step(LobbyRoomSettings* settings, int row, int step, int members);
// Asks to watch the room's set when watching is offered.
void lobby_ask_watch(void);

// From the open card straight to another at the given item, the page's selection under them
// kept for the way back.
void lobby_card_switch(int card, int selection);
// The way back from a card: to the offer card when LOBBY_CARD_INPUT_DELAY was opened over it and the offer
// still waits, else the card closes.
void lobby_card_back(void);
// Up (-1) and down (+1) through the item list.
void lobby_move_selection(int step);
// Up and down on the room page's member rows; 1 when the move was theirs.
int lobby_member_row_jump(int step);
// The item of member row index (0-7 members, 8-15 watchers), -1 when not listed.
int lobby_find_member_row(int index);
// The first player row (kinds 105, 139), -1 none.
int lobby_first_player_row(void);
// The focus follows the selection: moving onto another item, or the menu letting the field go,
// drops it (the room password keeps it). Each frame before the keys.
void lobby_focus_follow_selection(void);
