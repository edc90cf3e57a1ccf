// The online set's test double (see netset_double.h).
#include "online/tests/netset_double.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "online/lobby_state.h"
#include "online/netset_hooks.h"
#include "online/online_menu.h"
#include "hud/hud.h"

uint32_t netset_session_running;
NetsetHooks netset_hooks;
// The state behind most answers below: a test sets fields here to choose what the set says, and
// reads back what was noted. It starts zeroed, so a field's zero is its default answer.
NetsetDouble netset_double = {};
// -1 marks that netset_leave has not been called, since 0 is a value a caller may pass.
NetsetLeaveCall netset_leave_call = {-1};
NetsetFrameMoments netset_frame_moments;

// Gives the name of the call to the test's trace, if there is one, which lets a test check the
// order of calls.
static void set_told(const char* call) {
    if (netset_double.trace) netset_double.trace(call);
}
// Hands out an answer and clears it, so an event set by a test is seen by one call and the next
// gets 0.
static int once(int* answer) {
    int a = *answer;
    *answer = 0;
    return a;
}

int netset_state(void) {
    // The relaxed load keeps a read from another thread whole, but puts no order between the state
    // and the other fields.
    return __atomic_load_n(&netset_double.state, __ATOMIC_RELAXED);
}
int netset_update(void) {
    set_told("netset_update");
    return once(&netset_double.update);
}
void netset_start_session(void) {
    set_told("netset_start_session");
    // The trace hears of the call while the state is still the old one. Without start_session_runs
    // the state stays as it was, so a test can hold the set before its start.
    if (netset_double.start_session_runs) netset_double.state = NETSET_RUNNING;
}
void netset_leave(int stay_in_room) {
    // Stored before the trace is told, so a trace can already read it.
    netset_leave_call.left_set = stay_in_room;
    set_told("netset_leave");
}
void netset_window_closed(void) {
    set_told("netset_window_closed");
}
int netset_is_playing(void) {
    // Playing and watching exclude each other: a running set that is watched does not count as
    // played.
    return netset_double.state == NETSET_RUNNING && !netset_double.is_watching;
}
int netset_is_watching(void) {
    return netset_double.is_watching;
}
int netset_arcade_select(void) {
    return netset_double.arcade_select;
}
uint32_t netset_random_start(void) {
    return netset_double.random_start;
}
int netset_game_type(void) {
    return netset_double.team_kind;
}
uint32_t netset_set_frame(void) {
    return 0;
}
uint32_t netset_frames_run(void) {
    return 0;
}
int32_t netset_match_number(void) {
    // A watcher gets 0 whatever match number the test has set.
    return netset_double.is_watching ? 0 : netset_double.match_number;
}
void netset_score(int32_t* wins1, int32_t* wins2, int32_t* matches_finished) {
    *wins1 = netset_double.wins[0];
    *wins2 = netset_double.wins[1];
    *matches_finished = netset_double.matches_finished;
}
// Both names come back empty, and the third pointer may be null, unlike the first two.
void netset_names(char name1[16], char name2[16], int32_t* shown_first_to) {
    strcpy(name1, "");
    strcpy(name2, "");
    if (shown_first_to) *shown_first_to = netset_double.first_to;
}
void netset_entry_info(int32_t* matched, int32_t* shown_first_to, int32_t* series_match) {
    *matched = netset_double.matched;
    *shown_first_to = netset_double.shown_first_to;
    *series_match = netset_double.series_match;
}
int netset_is_ranked(void) {
    return 0;
}
int netset_left_room(void) {
    return netset_double.left_by_request;
}
int netset_is_over(void) {
    return 0;
}
int netset_count_ran_out(void) {
    return netset_double.lost_to_wait;
}
void netset_clear_count_ran_out(void) {
    netset_double.lost_to_wait = 0;
    set_told("netset_clear_count_ran_out");
}
int netset_unreached_name(char name[16]) {
    // An empty name means there is none to report. Clearing the first byte after the copy makes
    // each name reported once.
    if (!netset_double.unreached_name[0]) return 0;
    memcpy(name, netset_double.unreached_name, 16);
    netset_double.unreached_name[0] = 0;
    return 1;
}
int netset_waiting_countdown(void) {
    // The field holds the answer plus one, so that a zeroed double says -1 and not a countdown at
    // 0. A field of 4 gives 3.
    return netset_double.waiting_countdown_plus_1 - 1;
}
int netset_score_info(NetScoreInfo* record) {
    // With state 0 the caller's record is left untouched, so it must look at the return value
    // first.
    if (netset_double.state == 0) return 0;
    // Fields not filled in below read as zero and not as what the caller had there.
    memset(record, 0, sizeof *record);
    record->own_side = netset_double.score_side;
    record->wins[0] = netset_double.wins[0];
    record->wins[1] = netset_double.wins[1];
    record->delays[0] = netset_double.delays[0];
    record->delays[1] = netset_double.delays[1];
    record->first_to = netset_double.shown_first_to;
    memcpy(record->names, netset_double.names, sizeof record->names);
    record->ping = netset_double.ping;
    record->rollback_depth = netset_double.rollback_depth;
    return 1;
}
int netset_cover_alpha(void) {
    return netset_double.cover_alpha;
}
void netset_fade_start(void) {
    set_told("netset_fade_start");
}
int netset_fade_step(void) {
    // A finished fade is reported once, then 0 again until the test sets it anew.
    return once(&netset_double.return_fade_done);
}
int netset_fade_active(void) {
    return netset_double.fade_active;
}
int netset_was_left(void) {
    return netset_double.was_left;
}
void netset_reset_counters(void) {
    set_told("netset_reset_counters");
}
int netset_no_present(void) {
    return netset_double.no_present;
}
int netset_refresh(uint32_t*, int) {
    set_told("netset_refresh");
    // Unlike netset_update's answer this one is kept, so it repeats until the test changes it.
    return netset_double.refresh;
}
double netset_frame_stretch(void) {
    return netset_double.time_sync_frames;
}
void netset_frame_started(int64_t stamp) {
    // Keeps the latest stamp and a count of the calls, so a test can tell a repeated stamp from a
    // call that never came.
    netset_frame_moments.frame_moment = stamp;
    netset_frame_moments.frame_moment_calls++;
}
void netset_own_slow(int flag) {
    netset_double.unseen_note = flag;
}
int netset_warning(int side) {
    // The side is checked before it is used as an index; any other value gets 0.
    return side == 0 || side == 1 ? netset_double.warning[side] : 0;
}
int netset_held_frame(void) {
    return netset_double.wait_query;
}
int netset_ko_held(void) {
    return 0;
}
void netset_after_frame(void) {
    set_told("netset_after_frame");
}
void netset_check_decided(void) {}
void netset_check_ending(void) {}
int netset_apply_kept_team(void) {
    set_told("netset_apply_kept_team");
    return 0;
}
int netset_round_winner(void) {
    return netset_double.winner_side;
}
void netset_packet_in(const uint8_t*, int, const sockaddr_in*) {}
int netset_chat_send(const char* text) {
    NetsetDouble& n = netset_double;
    // Nothing is stored for a null or empty text, a refusal asked for by the test, a set not
    // running or a ninth message. Eight are kept, in slots 0 to 7.
    if (!text || !text[0] || n.chat_refuses || n.state != NETSET_RUNNING || n.chat_sent_count >= 8) return 0;
    snprintf(n.chat_sent[n.chat_sent_count++], sizeof n.chat_sent[0], "%s", text);
    return 1;
}
int netset_chat_take(char* text) {
    NetsetDouble& n = netset_double;
    if (n.chat_inbox_count <= 0) return 0;
    // Copies a whole row whatever the text's length, so the caller's buffer must have room for
    // one.
    memcpy(text, n.chat_inbox[0], sizeof n.chat_inbox[0]);
    // Moves the remaining rows up so that messages leave in the order they came. The rows overlap,
    // hence memmove; with one message left the size is 0 and nothing moves.
    memmove(n.chat_inbox[0], n.chat_inbox[1], sizeof n.chat_inbox[0] * size_t(n.chat_inbox_count - 1));
    n.chat_inbox_count--;
    return 1;
}
void netset_pictures_lost(int lost) {
    netset_double.drawn_note = lost;
}
int netset_line_marks(int side, int* rate, int* flags, int* loss) {
    const NetsetDouble& n = netset_double;
    // Anything but 1 is read as side 0, where netset_warning answers 0 for a side it doesn't know.
    const int s = side == 1 ? 1 : 0;
    if (rate) *rate = n.line_rate[s];
    if (flags) *flags = n.line_flags[s];
    if (loss) *loss = n.line_loss[s];
    // Says whether there is a mark to show. Loss alone does not count as one, though it is still
    // written out.
    return n.line_rate[s] || n.line_flags[s];
}
int netset_link_marks(int* loss) {
    if (loss) *loss = netset_double.link_loss;
    return netset_double.link_flags;
}
void netset_feed_send(int) {}
int netset_watch_far_behind(void) {
    return netset_double.runs_unseen;
}
void netset_panels_watch(void) {
    set_told("netset_panels_watch");
}
int netset_panels_capture(void) {
    set_told("netset_panels_capture");
    return 1;
}
int netset_panels_open(void) {
    return netset_double.show_room_backdrop;
}
void netset_panels_step(void) {
    set_told("netset_panels_step");
}
void netset_test_deliver(void) {}

// ---- The calls of the lobby's dispatcher and the UDP thread: recorded.
static SRWLOCK calls_lock = SRWLOCK_INIT;
// Written by the calls below, which may come from more than one thread, so it is touched just
// while calls_lock is held.
static NetsetCalls calls;

// Runs the change under calls_lock, so a call's count and its values are stored together. The
// change must not call record or netset_double_calls itself: an SRW lock can't be taken twice by
// one thread and would hang.
template <typename F> static void record(F change) {
    // Asked before calls_lock is taken. The count lets a test find set calls made with the lobby's
    // lock held.
    const int held = lobby_lock_is_held();
    AcquireSRWLockExclusive(&calls_lock);
    if (held) calls.under_lobby_lock++;
    change(calls);
    ReleaseSRWLockExclusive(&calls_lock);
}

static void keep_text(char* out, const char* text) {
    // 128 must match the rows of last_text; longer text is cut to 127 characters and null becomes
    // empty.
    snprintf(out, 128, "%s", text ? text : "");
}

// Copies the whole record under the lock, so the caller can look at it at leisure while other
// calls come in.
void netset_double_calls(NetsetCalls* out) {
    AcquireSRWLockExclusive(&calls_lock);
    *out = calls;
    ReleaseSRWLockExclusive(&calls_lock);
}

void netset_double_reset_calls(void) {
    AcquireSRWLockExclusive(&calls_lock);
    calls = NetsetCalls{};
    ReleaseSRWLockExclusive(&calls_lock);
}

// Copies what start points to, so a test can read it after the caller's is gone. last_start is
// shared with netset_watch; the two counts tell which was called.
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
        // Returns the count from the call before and keeps the new one: after a call with 2, a
        // call with 3 returns 2. Both steps are in one record, so no other call gets in between.
        previous = c.last_count;
        c.last_count = count;
    });
    return previous;
}
void netset_feed_from(int side, uint32_t frame) {
    record([&](NetsetCalls& c) {
        c.feed_froms++;
        c.last_side = side;
        // Sets the first frame and leaves last_frames[1] as an earlier netset_feed_in had it.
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
        // The texts are copied, as the caller's may not outlive the call.
        keep_text(c.last_text[0], numbers);
        keep_text(c.last_text[1], presses);
    });
}
// Shares last_side, last_frames and last_numbers with netset_feed_in, so each overwrites the
// other's. The setup goes to last_text[1] and last_text[0] keeps its earlier text: look at the
// values before the next feed call.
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
        // Notes the length and ignores the bytes and the sender, so a test can tell that a packet
        // came this way but not what was in it.
        c.filtered_length = length;
    });
}
