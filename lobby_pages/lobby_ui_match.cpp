// Matchmaking as the player sees it: the offer card on the lobby page or over the running
// training, how an ended offer is explained, the set's results card, searching again, and
// waiting in training while the search goes on.
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_ui.h"
#include "online/lobby_udp.h"
#include "online/netset.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"

namespace {

constexpr uint32_t STOP_HOLD_MS = 3000;
constexpr uint32_t SEARCH_AGAIN_MS = 1000;

int offer_pending(void) {
    return lobby_ui_snapshot.offer.state != LOBBY_OFFER_NONE;
}

// Ticks compared across the wrap: at or past mark.
int reached(uint32_t now, uint32_t mark) {
    // The difference is read as signed: with mark 5 and now 0xFFFFFFF0 it is 0xFFFFFFEB, negative,
    // so not reached; at now 5 it is 0 and reached. This works for marks less than 2^31 ms away.
    return (int32_t)(now - mark) >= 0;
}

void back_to_online_page(void) {
    if (menu_state.page != MENU_PAGE_ONLINE) menu_set_page(MENU_PAGE_ONLINE, 0);
}

// The selection on the first item of the kind it was on, else clamped.
void rebuild_keeping_kind(void) {
    OnlineMenuState& m = online_menu;
    int32_t& selection = *lobby_selection();
    // The kind is remembered, not the index, because a rebuild may add or drop items above the
    // selected one.
    const int was = selection >= 0 && selection < m.item_count ? m.items[selection].kind : -1;
    lobby_build_card_items();
    int at = selection;
    for (int i = 0; i < m.item_count; i++)
        if (m.items[i].kind == was) {
            at = i;
            break;
        }
    // When the kind is gone the old index is kept within the list: index 4 with three items left
    // becomes 2, and an empty list gives 0.
    selection = m.item_count <= 0 ? 0 : at < 0 ? 0 : at >= m.item_count ? m.item_count - 1 : at;
}

// offer_card_shown is what later lets offer_step recognise an input delay card lying over the
// offer card.
void note_offer_seen(void) {
    lobby_update.offer_seconds_shown = lobby_offer_seconds_left();
    lobby_update.offer_card_shown = 1;
    lobby_ui.offer_first_seen = lobby_clock_ms();
}

void forget_results(void) {
    lobby_clear_set_result();
    lobby_clear_result_seen();
    // The snapshot is cleared along with the lobby's own copy; otherwise results_step would see
    // the old flag again before the next snapshot arrives.
    memset(&lobby_ui_snapshot.set_result, 0, sizeof lobby_ui_snapshot.set_result);
    lobby_ui_snapshot.result_seen = 0;
}

// Step 1: an offer brings LOBBY_CARD_OFFER wherever the page is.
void offer_step(void) {
    OnlineMenuState& m = online_menu;
    const LobbyOffer& offer = lobby_ui_snapshot.offer;
    // With no offer left the card closes by itself, whatever ended the offer; offer_end_step then
    // gives the reason.
    if (!offer_pending()) {
        if (m.card == LOBBY_CARD_OFFER) lobby_card_close();
        lobby_update.offer_card_shown = 0;
        return;
    }
    // Without this exception, opening the delay card from the offer would make the next step close
    // it and announce the same offer anew.
    const int over_offer = m.card == LOBBY_CARD_INPUT_DELAY &&
                           lobby_update.offer_card_shown; // the delay card over the offer card
    // An offer refused late still counts as pending, so a card already open stays, but it does not
    // bring up a new one.
    if (m.card != LOBBY_CARD_OFFER && m.card != LOBBY_CARD_SET_STARTING && !over_offer &&
        offer.state != LOBBY_OFFER_REFUSED_LATE) {
        // The online page comes first and any other card is closed before the offer's opens, so
        // the offer replaces what the player was looking at.
        back_to_online_page();
        if (m.card != LOBBY_CARD_NONE) lobby_card_close();
        // The sound plays only on the home and room pages; on other pages the card appears
        // silently. A rematch gets the plain confirm sound.
        if (m.lobby_state == LOBBY_PAGE_HOME || m.lobby_state == LOBBY_PAGE_ROOM) {
            if (offer.rematch)
                menu_play_sound(MENU_SOUND_CONFIRM);
            else
                lobby_play_notice_sound("MatchFound");
        }
        note_offer_seen();
        lobby_card_open(LOBBY_CARD_OFFER, 0);
        return;
    }
    // The card is already up, so only its items are refreshed and the player's selection stays on
    // the same kind of item.
    if (m.card == LOBBY_CARD_OFFER) rebuild_keeping_kind();
}

// Step 2: why an offer ended, once for each end.
void offer_end_step(void) {
    const LobbyState& s = lobby_ui_snapshot;
    // The counter is compared rather than the reason, so two ends in a row with the same reason
    // are both reported. If it moved by more than one since the last step, only the latest reason
    // is shown.
    if (s.offer_end_count == lobby_update.offer_end_seen) return;
    lobby_update.offer_end_seen = s.offer_end_count;
    const char* reason = s.offer_end_reason;
    static const struct {
        const char* reason;
        const char* text;
    } TEXTS[] = {{"refused", "%s declined."},
                 {"their_timeout", "%s didn't answer."},
                 {"gone", "%s left."},
                 {"timeout", "You didn't answer, so the search stopped."}};
    const int rematch = s.offer.rematch;
    for (const auto& t : TEXTS) {
        if (strcmp(reason, t.reason) != 0) continue;
        // An unanswered rematch gets no text, because the message says the search stopped while
        // the code below resumes it.
        if (rematch && strcmp(reason, "timeout") == 0) break;
        char text[LOBBY_MESSAGE_SIZE];
        lobby_text_with_name(text, sizeof text, t.text, s.offer.opponent);
        lobby_show_message(text, 0);
        break;
    }
    if (rematch) {
        // The lobby's texts are stored with control characters as '?': printed as they stand.
        log_line("online: matchmaking: the rematch is over (%s): searching again", reason);
        lobby_search_resume();
    }
}

// Step 3: the results card after a ranked set.
void results_step(void) {
    const LobbyState& s = lobby_ui_snapshot;
    // Until all of this holds, result_seen stays set, so the card is only put off: it waits for
    // the home page, no other card, no set and no fade.
    if (!s.result_seen || online_menu.lobby_state != LOBBY_PAGE_HOME || online_menu.card != LOBBY_CARD_NONE ||
        netset_state() != 0 || menu_state.page != MENU_PAGE_ONLINE || lobby_white_fade.state != 0)
        return;
    const int with_results = s.set_result.known;
    lobby_clear_result_seen();
    lobby_ui_snapshot.result_seen = 0;
    // Nothing is known to show, so no card opens and the search goes straight on.
    if (!with_results) {
        lobby_search_resume();
        return;
    }
    menu_play_sound(MENU_SOUND_CONFIRM);
    // The search pauses while the results are up; lobby_results_search_again or
    // lobby_results_leave_ranked decides what follows.
    if (s.seeking) lobby_send("seek\t%d", 0);
    lobby_card_open(LOBBY_CARD_RANKED_RESULTS, 0);
    log_line("online: matchmaking: the set's results shown, the search paused");
}

// Step 4: searching again a second after the results card.
void search_again_step(void) {
    TrainingMatchState& t = training_match_state;
    if (t.search_again_at == 0 || !reached(lobby_tick(), t.search_again_at)) return;
    // Cleared before the page is checked, so if the player has left the home page by then the new
    // search is dropped, not kept for later.
    t.search_again_at = 0;
    if (lobby_page_shown() && online_menu.lobby_state == LOBBY_PAGE_HOME && !lobby_ui_snapshot.seeking) {
        log_line("online: matchmaking: searching again after the set's results");
        lobby_search_resume();
    }
}

// Overwrites seeking in the snapshot while the stop is fresh, so a snapshot taken before the lobby
// handled the stop does not show the search as running again.
void forced_stop_step(uint32_t now) {
    TrainingMatchState& t = training_match_state;
    if (t.stop_time == 0) return;
    if (now - t.stop_time < STOP_HOLD_MS)
        lobby_ui_snapshot.seeking = 0;
    else
        t.stop_time = 0;
}

int training_runs(void) {
    const GameState* g = game_state();
    return g && g->mode[0] == 2 && g->play_mode == 3;
}

// No game state counts as the title here but not as training in training_runs, so
// lobby_over_training_step then ends the waiting.
int game_at_title(void) {
    const GameState* g = game_state();
    return !g || g->mode[0] == 1;
}

// Leaves an open card alone; the caller closes it where needed.
void end_waiting(const char* why) {
    training_match_state.waiting = 0;
    lobby_disconnect();
    log_line("online: matchmaking: no longer waiting in training (%s)", why);
}

} // namespace

uint32_t lobby_tick(void) {
    return (uint32_t)lobby_clock_ms();
}

// Only the menu side is closed. The connection and the waiting flag are untouched, so a search in
// training goes on; callers that need it reset lobby_state themselves.
void lobby_close_pages(void) {
    menu_state.open = 0;
    menu_state.ctx_online_pages = 0;
    menu_state.field_text = nullptr;
    menu_state.redraw = 1;
    online_menu.page_open = 0;
    training_match_state.card_over_game = 0;
    lobby_drop_focus();
}

int lobby_page_shown(void) {
    return menu_state.open && menu_state.page == MENU_PAGE_ONLINE && online_menu.page_open;
}

int lobby_offer_seconds_left(void) {
    const LobbyOffer& offer = lobby_ui_snapshot.offer;
    const uint64_t now = lobby_clock_ms();
    // Tested before the subtraction, which is unsigned and would turn a passed deadline into a
    // huge number of seconds.
    if (!offer_pending() || offer.deadline <= now) return 0;
    // Rounded up, so the count reaches 0 only at the deadline: 1500 ms left gives 2, 1000 gives 1,
    // and 1 ms still gives 1.
    const uint64_t left = (offer.deadline - now + 999) / 1000;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : (int)left;
}

// The waiting flag decides where the search continues: on the page with a plain request, or back
// in training.
void lobby_search_resume(void) {
    if (!training_match_state.waiting) {
        lobby_send("seek\t%d", 1);
        return;
    }
    log_line("online: matchmaking: back into training, still searching");
    lobby_wait_in_training();
}

void lobby_wait_in_training(void) {
    lobby_send("seek\t%d", 1);
    training_match_state.waiting = 1;
    // The search and the flag are already set at this point; the fade is only for leaving the
    // normal online page, not for a card over a running game.
    if (!lobby_page_shown() || training_match_state.card_over_game) return;
    lobby_drop_focus();
    menu_state.field_text = nullptr;
    LobbyWhiteFade& f = lobby_white_fade;
    // A state other than 0 also stops lobby_matchmaking_step, so no offer or results card opens
    // during the fade.
    f.state = 3;
    f.target = 255;
    f.step = 5;
    log_line("online: matchmaking: waiting in training");
}

// The order matters: offer_step may open a card, and results_step then holds back until it is
// closed, so a new offer comes ahead of old results.
void lobby_matchmaking_step(void) {
    if (lobby_white_fade.state != 0) return;
    offer_step();
    offer_end_step();
    results_step();
    search_again_step();
}

void lobby_results_search_again(void) {
    menu_play_sound(MENU_SOUND_CONFIRM);
    forget_results();
    lobby_card_close();
    const uint32_t at = lobby_tick() + SEARCH_AGAIN_MS;
    // 0 means no timer, so a sum that wraps to 0 is stored as 1: a tick of 0xFFFFFC18 plus 1000 is
    // such a case.
    training_match_state.search_again_at = at ? at : 1;
}

// Stops the search but keeps the lobby connection, unlike end_waiting. Clearing the waiting flag
// keeps lobby_search_resume from sending the player back to training.
void lobby_results_leave_ranked(void) {
    menu_play_sound(MENU_SOUND_BACK);
    forget_results();
    lobby_card_close();
    if (lobby_ui_snapshot.seeking) lobby_send("seek\t%d", 0);
    if (training_match_state.waiting) {
        training_match_state.waiting = 0;
        log_line("online: matchmaking: ranked play left after the set's results (no longer waiting in "
                 "training)");
    } else {
        log_line("online: matchmaking: ranked play left after the set's results");
    }
}

void lobby_stop_searching(void) {
    lobby_send("seek\t%d", 0);
    lobby_ui_snapshot.seeking = 0;
    // The low bit is set so the mark is never 0, which forced_stop_step reads as no stop. The
    // waiting flag stays, as the player remains connected in training.
    training_match_state.stop_time = lobby_tick() | 1;
    log_line("online: matchmaking: the player stopped searching (in training, the lobby kept)");
}

void lobby_return_to_global_lobby(void) {
    TrainingMatchState& t = training_match_state;
    // Logged before the flag is cleared, since the text depends on it. Nothing is sent, so a
    // running search continues in the lobby.
    log_line("online: matchmaking: back to the lobby from training, %s",
             t.waiting && lobby_ui_snapshot.seeking ? "still searching" : "not searching");
    t.waiting = 0;
}

// Opens the online page just to carry one card above the running game. card_over_game marks this,
// so the other functions do not take it for the normal page.
void lobby_card_over_training(int card) {
    menu_open(MENU_PAGE_ONLINE);
    menu_state.ctx_online_pages = 1;
    online_menu.page_open = 1;
    training_match_state.card_over_game = 1;
    LobbyWhiteFade& f = lobby_white_fade;
    f.state = 0;
    f.overlay = 0;
    f.target = 0;
    lobby_drop_focus();
    menu_state.field_text = nullptr;
    // This state is neither the home nor the room page, so results_step and search_again_step do
    // nothing while the card is up.
    online_menu.lobby_state = LOBBY_PAGE_OVER_GAME;
    online_menu.card = LOBBY_CARD_NONE;
    note_offer_seen();
    lobby_card_open(card, 0);
}

void lobby_over_training_step(void) {
    TrainingMatchState& t = training_match_state;
    // Works only while waiting in training or while a card lies over the game; the normal online
    // page is left to lobby_matchmaking_step.
    if ((lobby_page_shown() && !t.card_over_game) || (!t.waiting && !t.card_over_game)) return;
    // 1. The card over the game was answered.
    if (t.card_over_game && online_menu.card == LOBBY_CARD_NONE && !t.waiting) {
        // Only for a player who is no longer waiting, as after the restart card. While waiting, an
        // answered card is closed further down, once the connection has been checked.
        lobby_close_pages();
        online_menu.lobby_state = LOBBY_PAGE_HOME;
        return;
    }
    // 2. A new snapshot when the lobby's counter moved.
    const uint32_t now = lobby_tick();
    const uint32_t changes = lobby_changes();
    if (changes != lobby_update.changes_seen) {
        const int was_seeking = lobby_ui_snapshot.seeking;
        lobby_update.changes_seen = changes;
        lobby_snapshot(&lobby_ui_snapshot);
        // Applied before the comparison, so a late seeking flag from the new snapshot does not
        // cause a needless redraw.
        forced_stop_step(now);
        if (lobby_ui_snapshot.seeking != was_seeking) menu_state.redraw = 1;
    }
    // 3. A stop in training outlives a late "seeking".
    forced_stop_step(now);
    // 4. The lobby gone.
    const uint32_t connection = lobby_ui_snapshot.connection;
    if (connection == LOBBY_OFF || connection == LOBBY_ENDED) {
        // end_waiting has already run for this loss. A restart card may still be open, and it
        // stays until the player answers it.
        if (!t.waiting) return;
        const int restart = strcmp(lobby_ui_snapshot.end_reason, "restart") == 0;
        end_waiting(restart ? "the lobby restarts for a new version" : "the lobby lost");
        if (t.card_over_game && online_menu.card != LOBBY_CARD_NONE) lobby_card_close();
        if (restart) {
            menu_play_sound(MENU_SOUND_CONFIRM);
            lobby_card_over_training(LOBBY_CARD_SERVER_RESTART);
            log_line("online: the lobby restarts for a new version: its card over training");
        }
        return;
    }
    // 5. Training (or a set) runs.
    if (!game_at_title() || netset_state() != 0) {
        const int no_set = netset_state() == 0;
        const LobbyState& s = lobby_ui_snapshot;
        // The same rule as in results_step, for a player in training: a result without known
        // details opens no card and the search simply resumes.
        if (s.result_seen && !s.set_result.known && no_set && !t.card_over_game && training_runs()) {
            lobby_clear_result_seen();
            lobby_ui_snapshot.result_seen = 0;
            lobby_send("seek\t%d", 1);
        }
        // The card needs training itself to be running and no set, so an offer never covers a
        // match being played.
        if (s.offer.state == LOBBY_OFFER_OFFERED && !t.card_over_game && no_set && training_runs()) {
            lobby_card_over_training(LOBBY_CARD_OFFER);
            lobby_play_notice_sound("MatchFound");
            log_line("online: matchmaking: an offer over training (%s)", s.offer.opponent);
        } else if (t.card_over_game && online_menu.card == LOBBY_CARD_NONE) {
            lobby_close_pages();
            online_menu.lobby_state = LOBBY_PAGE_HOME;
        }
        return;
    }
    // 6. The game back at its title.
    lobby_send("seek\t%d", 0);
    if (t.waiting) end_waiting("the game back at its title");
}
