// The lobby state and its dispatcher: every message the lobby sends lands here, under the
// lobby lock. Work that belongs to others (the online set, the account file, the upload) is
// noted while the lock is held and done once it is released.
#include "online/lobby_state.h"

#include <windows.h>

#include <string.h>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "online/lobby_udp.h"
#include "online/netset.h"
#include "base/cfg.h"
#include "base/log.h"

// Keeps the lobby's shared record and changes it as messages arrive: dispatch splits a message at
// its tabs, finds its row in KINDS, checks the field count and runs the handler with the lobby
// lock held. A handler writes to lobby_state or to the replay list beside it and marks further
// work as bits in Message::after, which run_after carries out once the lock is released. Readers
// take a copy or a single value under the same lock and can poll the change counter without it.
// Requests to the lobby are checked for sendable text where they carry a caller's text, and a
// message that can't be used is counted and logged up to a limit.
LobbyState lobby_state;
// Stands outside lobby_state, so the last reason outlives lobby_state_clear.
char lobby_last_error[24];
// Also untouched by lobby_state_clear: name, login and token stay until a handler or
// lobby_sign_out changes them.
LobbyAccount lobby_account;

// An SRW lock can't be taken twice by one thread. Code that runs under it, handlers included, must
// not call the functions here that lock for themselves, such as lobby_own_name, or the thread
// waits for itself forever.
static SRWLOCK state_lock = SRWLOCK_INIT;
// Counted per thread, so lobby_lock_is_held answers for the calling thread and says nothing of a
// lock held by another.
static thread_local int lock_depth;

void lobby_lock(void) {
    AcquireSRWLockExclusive(&state_lock);
    lock_depth++;
}

void lobby_unlock(void) {
    lock_depth--;
    ReleaseSRWLockExclusive(&state_lock);
}

int lobby_lock_is_held(void) {
    return lock_depth > 0;
}

// The stored-replays list of one player and the announced restart, beside the record.
static struct {
    // Empty until the first lobby_ask_replays; on_replays drops a list for any other name.
    char asked[LOBBY_NAME_SIZE];
    int32_t expected; // -1 unknown
    // Stays at or below expected, which on_replays holds to LOBBY_REPLAYS_MAX; that bound keeps
    // on_replay inside entries.
    int32_t count;
    // Rises on a new request, on the list's header and on each row taken or dropped while rows are
    // awaited, so a reader can tell when to fetch the list again.
    uint32_t serial;
    LobbyReplayEntry entries[LOBBY_REPLAYS_MAX];
} replays = {"", -1, 0, 0, {}};
// A time on lobby_clock_ms's scale, or 0 when no restart is announced.
static uint64_t restart_at;

// The counter is atomic because lobby_changes reads it without the lock. Relaxed order is enough
// for a mere hint that something changed, since the data itself is read under the lock.
static void changed(void) {
    __atomic_add_fetch(&lobby_state.changes, 1, __ATOMIC_RELAXED);
}

static void copy(char* out, size_t size, const char* text) {
    lobby_copy_text(out, size, text);
}

// Folds ASCII letters only; other bytes, such as those of accented UTF-8 letters, must be equal as
// they stand. Both texts have to end together: "Ana" equals "ANA" but not "Anab".
static int same_ignoring_case(const char* a, const char* b) {
    for (;; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y) return 0;
        if (!x) return 1;
    }
}

// Replaces a value outside the range rather than moving it to the nearest end: in_range(99, 1, 48,
// 1) gives 1, not 48.
static int32_t in_range(int32_t value, int32_t low, int32_t high, int32_t otherwise) {
    return value >= low && value <= high ? value : otherwise;
}

// A negative count is taken as zero, so the result is never in the past. The product is made in 64
// bits, as 32 bits would overflow above about 4.29 million seconds.
static uint64_t seconds_from_now(int32_t seconds) {
    return lobby_clock_ms() + uint64_t(seconds > 0 ? seconds : 0) * 1000;
}

void lobby_state_clear(uint32_t connection) {
    lobby_lock();
    // Read before the memset, which zeroes the counter along with the rest of the record.
    const uint32_t changes = lobby_changes();
    memset(&lobby_state, 0, sizeof lobby_state);
    lobby_state.error_number = -1;
    lobby_state.connection = connection;
    // A new connection starts its count at 1. Any other clearing goes on from the old count, so a
    // reader that remembers the last value sees a difference.
    __atomic_store_n(&lobby_state.changes, connection == LOBBY_CONNECTING ? 1 : changes + 1,
                     __ATOMIC_RELAXED);
    lobby_unlock();
}

void lobby_set_connection_for_tests(uint32_t connection) {
    lobby_lock();
    lobby_state.connection = connection;
    changed();
    lobby_unlock();
}

// ---- accessors

void lobby_snapshot(LobbyState* out) {
    // Copies the whole record at once, so its counts and rows belong together and the caller can
    // go through the copy without holding the lock.
    lobby_lock();
    memcpy(out, &lobby_state, sizeof *out);
    lobby_unlock();
}

uint32_t lobby_changes(void) {
    return __atomic_load_n(&lobby_state.changes, __ATOMIC_RELAXED);
}

int lobby_connection_state(void) {
    lobby_lock();
    const int connection = int(lobby_state.connection);
    lobby_unlock();
    return connection;
}

void lobby_own_name(char out[LOBBY_NAME_SIZE]) {
    lobby_lock();
    memcpy(out, lobby_state.own_name, LOBBY_NAME_SIZE);
    lobby_unlock();
}

// Gives -1 when the name isn't among the people. The comparison is exact, unlike that of
// lobby_find_stats.
int lobby_person_latency(const char* name) {
    int latency = -1;
    lobby_lock();
    for (int i = 0; i < lobby_state.people_count; i++)
        if (strcmp(lobby_state.people[i].name, name) == 0) latency = lobby_state.people[i].latency;
    lobby_unlock();
    return latency;
}

// Takes no lock, so s should be a copy from lobby_snapshot or be read with the lock held. People
// come before friends, and a row with negative matches is passed over because its numbers aren't
// known. The outputs are left untouched when 0 is returned.
int lobby_find_stats(const LobbyState* s, const char* name, int32_t* matches, int32_t* counted,
                     int32_t* disconnects) {
    for (int i = 0; i < s->people_count && i < LOBBY_PEOPLE_MAX; i++) {
        const LobbyPerson& p = s->people[i];
        if (p.matches >= 0 && same_ignoring_case(p.name, name)) {
            *matches = p.matches, *counted = p.counted, *disconnects = p.disconnects;
            return 1;
        }
    }
    for (int i = 0; i < s->friend_count && i < LOBBY_FRIENDS_MAX; i++) {
        const LobbyFriend& f = s->friends[i];
        if (f.matches >= 0 && same_ignoring_case(f.name, name)) {
            *matches = f.matches, *counted = f.counted, *disconnects = f.disconnects;
            return 1;
        }
    }
    return 0;
}

// Returns -2 when the room lists no delay for the name. The names must match exactly, and the
// first match wins.
int lobby_room_delay(const LobbyRoom* room, const char* name) {
    for (int i = 0; i < room->delay_count && i < LOBBY_ROOM_DELAYS_MAX; i++)
        if (strcmp(room->delay_names[i], name) == 0) return room->delays[i];
    return -2;
}

// Moves the offer on and tells the lobby, both under the lock, so that no message handler can
// change the offer in between. A yes counts only for an open offer; a no also works after a yes.
// Returns 1 only when an answer was due and lobby_send returned 1.
int lobby_answer_offer(int accept) {
    int sent = 0;
    lobby_lock();
    LobbyOffer& o = lobby_state.offer;
    int answer = -1;
    if (accept && o.state == LOBBY_OFFER_OFFERED) {
        o.state = LOBBY_OFFER_ANSWERED_YES;
        answer = 1;
    } else if (!accept && o.state == LOBBY_OFFER_OFFERED) {
        o.state = LOBBY_OFFER_NONE;
        answer = 0;
    } else if (!accept && (o.state == LOBBY_OFFER_ANSWERED_YES || o.state == LOBBY_OFFER_ACCEPTED)) {
        // Not NONE: the offer keeps its id, so on_match_off can still end it with a reason, while
        // on_match_accepted, which asks for ANSWERED_YES, can no longer turn it into an accepted
        // one.
        o.state = LOBBY_OFFER_REFUSED_LATE;
        answer = 0;
    }
    if (answer >= 0) {
        changed();
        sent = lobby_send("match_answer\t%d\t%d", o.id, answer) == 1;
    }
    lobby_unlock();
    return sent;
}

// The field must lie inside lobby_state, because the lock and the change count raised here cover
// that record.
static void clear_under_lock(void* field, size_t size) {
    lobby_lock();
    memset(field, 0, size);
    changed();
    lobby_unlock();
}

void lobby_clear_friend_asker(void) {
    clear_under_lock(lobby_state.friend_asker, sizeof lobby_state.friend_asker);
}
void lobby_clear_invitation(void) {
    // Only the room id is zeroed; the inviter's name and the two numbers stay until the next
    // invitation overwrites them.
    clear_under_lock(&lobby_state.invitation.room_id, sizeof lobby_state.invitation.room_id);
}
void lobby_clear_result_seen(void) {
    clear_under_lock(&lobby_state.result_seen, sizeof lobby_state.result_seen);
}
void lobby_clear_set_result(void) {
    clear_under_lock(&lobby_state.set_result, sizeof lobby_state.set_result);
}
void lobby_clear_recovery_code(void) {
    lobby_lock();
    lobby_wipe(lobby_state.recovery_code, sizeof lobby_state.recovery_code, "recovery code");
    changed();
    lobby_unlock();
}

// The list is reset before the request goes out, so an answer arriving at once already finds the
// name it is checked against. With expected at -1, rows are dropped until a matching header comes.
int lobby_ask_replays(const char* name) {
    if (!lobby_text_is_sendable(name, 0)) return 0;
    lobby_lock();
    copy(replays.asked, sizeof replays.asked, name);
    replays.serial++;
    replays.expected = -1;
    replays.count = 0;
    lobby_unlock();
    return lobby_send("replays\t%s", name);
}

// Copies up to max rows and returns how many. A name other than the one asked for gives 0 rows and
// an incomplete list, so rows of one player never appear under another. complete may be null.
int lobby_replay_list(const char* name, LobbyReplayEntry* entries, int max, int* complete) {
    int copied = 0;
    lobby_lock();
    const int asked = replays.asked[0] && same_ignoring_case(name, replays.asked);
    if (asked) {
        copied = replays.count < max ? replays.count : max;
        if (copied > 0) memcpy(entries, replays.entries, sizeof *entries * size_t(copied));
    }
    // An announced count of 0 is complete at once; -1 means the header hasn't come, so an empty
    // list isn't yet an answer.
    if (complete) *complete = asked && replays.expected >= 0 && replays.count >= replays.expected;
    lobby_unlock();
    return copied;
}

uint32_t lobby_replay_list_serial(void) {
    lobby_lock();
    const uint32_t serial = replays.serial;
    lobby_unlock();
    return serial;
}

int lobby_restart_seconds(void) {
    lobby_lock();
    const uint64_t at = restart_at;
    lobby_unlock();
    const uint64_t now = lobby_clock_ms();
    if (at == 0 || at <= now) return 0;
    // Rounds up, so the countdown shows 1 until the moment itself: 1500 ms left gives (1500 + 999)
    // / 1000 = 2, and 1 ms left gives 1.
    return int((at - now + 999) / 1000);
}

// ---- senders

static int send_text(const char* format, const char* text, int colons_allowed) {
    // A tab inside the text would split it into more fields at the other end. The format must hold
    // exactly one %s, which the text fills.
    if (!lobby_text_is_sendable(text, colons_allowed)) {
        log_line("online: a text holding a tab or a control character is not sent to the lobby");
        return 0;
    }
    return lobby_send(format, text);
}

int lobby_delete_account(const char* password) {
    // Colons are allowed here and in lobby_show_recovery, because a password is a whole field and
    // not a part of a row; names are sent with colons refused.
    return send_text("delete\t%s", password, 1);
}
int lobby_find(const char* name, int friend_search) {
    // A friend search differs only by a further field holding 1.
    return send_text(friend_search ? "find\t%s\t1" : "find\t%s", name, 0);
}
int lobby_ask_ranking(void) {
    return lobby_send("ranking");
}
int lobby_rename(const char* name) {
    return send_text("rename\t%s", name, 0);
}
int lobby_seek(int on) {
    return lobby_send("seek\t%d", on ? 1 : 0);
}
int lobby_show_recovery(const char* password) {
    return send_text("show_recovery\t%s", password, 1);
}
int lobby_sign_out(void) {
    // Sent before the token is wiped. The local session is forgotten whatever this returns, and
    // the account is written after the lock is released.
    const int sent = lobby_send("signout");
    lobby_lock();
    lobby_wipe(lobby_account.token, sizeof lobby_account.token, "session token");
    lobby_account.keep = 0;
    lobby_unlock();
    lobby_account_write();
    return sent;
}

// ---- refusals

static struct {
    // Counts refusals past the twentieth too, while more counts just those past it: 25 refusals
    // give 20 log lines and a later report of 5.
    uint32_t logged;
    uint32_t more;
} refusals;

// Uses atomic counters instead of the lobby lock, so handlers can call it while they hold that
// lock. kind may be null or a whole message; at most 32 bytes before its first tab are kept.
void lobby_refuse(const char* reason, const char* kind) {
    // The kind is the text before its first tab, shown cut and without control characters.
    char head[33] = "", shown[33];
    if (kind) {
        size_t n = 0;
        while (kind[n] && kind[n] != '\t' && n < sizeof head - 1)
            n++;
        memcpy(head, kind, n);
        head[n] = 0;
    }
    lobby_copy_text(shown, sizeof shown, head);
    if (__atomic_add_fetch(&refusals.logged, 1, __ATOMIC_RELAXED) <= 20)
        log_line("online: a message from the lobby not taken (%s): \"%s\"", reason, shown);
    else
        __atomic_add_fetch(&refusals.more, 1, __ATOMIC_RELAXED);
}

void lobby_refusals_reset(void) {
    __atomic_store_n(&refusals.logged, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&refusals.more, 0, __ATOMIC_RELAXED);
}

void lobby_refusals_report(void) {
    // Taken and zeroed in one step, so a second report doesn't repeat the same refusals.
    const uint32_t more = __atomic_exchange_n(&refusals.more, 0, __ATOMIC_RELAXED);
    if (more) log_line("online: %u more messages from the lobby not taken on that connection", more);
}

// ---- the dispatcher

namespace {

// One bit for each piece of work left for run_after. A message can set several: a welcome sets
// both the account write and the delay.
enum After : uint32_t {
    AFTER_ACCOUNT_WRITE = 1 << 0,
    AFTER_SEND_DELAY = 1 << 1,
    AFTER_SET = 1 << 2,
    AFTER_WATCH = 1 << 3,
    AFTER_WATCHERS = 1 << 4,
    AFTER_FEED_FROM = 1 << 5,
    AFTER_FEED = 1 << 6,
    AFTER_FEED_ENTRY = 1 << 7,
    AFTER_WATCH_END = 1 << 8,
    AFTER_WATCH_RESTART = 1 << 9,
    AFTER_END_AFTER_MATCH = 1 << 10,
    AFTER_UPLOAD_ASK = 1 << 11,
};

struct Message {
    // Points into the text given to dispatch, which stays in place until dispatch returns;
    // run_after can therefore still read the fields after the unlock.
    char** f;
    int n;
    // Joined from the bits the handler sets and those of its Kind row.
    uint32_t after;
    // Filled by on_set or on_watch under the lock, used by run_after and then wiped.
    NetSetStart start;
};

struct Kind {
    const char* name;
    // The least number of fields, counting the kind itself: 10 makes f[0] to f[9] readable. A
    // handler must check n before it reads beyond that.
    int min;
    void (*act)(Message& m); // null: only what runs after the lock
    uint32_t after;
};

LobbyState& S = lobby_state;

// Does no bounds check; i must be below m.n.
int32_t num(const Message& m, int i) {
    return lobby_number(m.f[i]);
}
// Only the exact text "1" is true; "01" or "2" is false.
int flag(const Message& m, int i) {
    return strcmp(m.f[i], "1") == 0;
}

void on_welcome(Message& m) {
    S.connection = LOBBY_IN;
    copy(S.own_name, sizeof S.own_name, m.f[1]);
    copy(lobby_account.name, sizeof lobby_account.name, m.f[1]);
    if (m.n >= 6) S.rename_allowed_at = seconds_from_now(num(m, 5));
    int new_token = 0;
    if (m.n >= 5) {
        copy(S.login, sizeof S.login, m.f[4]);
        copy(lobby_account.login, sizeof lobby_account.login, m.f[4]);
        // A "-" or an empty field brings no new token, and the stored one stays.
        if (strcmp(m.f[3], "-") != 0 && m.f[3][0]) {
            copy(lobby_account.token, sizeof lobby_account.token, m.f[3]);
            new_token = 1;
        }
    }
    // Non-zero when this welcome follows a broken connection. In that case the kept messages are
    // sent again, and seeking and do-not-disturb are asked for again from the state as it stands.
    const uint64_t broke_at = lobby_connection_welcomed();
    lobby_udp_address_again();
    if (broke_at) {
        log_line("online: back in the lobby %.1f s after its connection broke",
                 double(lobby_clock_ms() - broke_at) / 1000.0);
        lobby_resend_kept();
        if (S.seeking) lobby_send("seek\t1");
        if (S.own_dnd) lobby_send("dnd\t1");
    }
    log_line("online: signed in as %s (login %s)%s", S.own_name, lobby_account.login,
             !new_token           ? ""
             : lobby_account.keep ? ", a new session kept for signing in automatically"
                                  : ", a new session for this run only");
    // Both wait for the unlock: the account is written and the configured delay is sent on every
    // welcome, the first as well as a later one.
    m.after |= AFTER_ACCOUNT_WRITE | AFTER_SEND_DELAY;
}

void on_error(Message& m) {
    copy(lobby_last_error, sizeof lobby_last_error, m.f[1]);
    copy(S.end_reason, sizeof S.end_reason, m.f[1]);
    // -1 stands for no number, the same value lobby_state_clear sets.
    S.error_number = m.n >= 3 ? num(m, 2) : -1;
    if (strcmp(m.f[1], "build") == 0) {
        log_line("online: turned away, a different version from the lobby's");
        m.after |= AFTER_END_AFTER_MATCH;
    }
    if (strcmp(m.f[1], "session") == 0) {
        // The token goes from memory, and the account is written again so that the change reaches
        // its file too.
        lobby_wipe(lobby_account.token, sizeof lobby_account.token, "session token");
        m.after |= AFTER_ACCOUNT_WRITE;
    }
    // An error after sign-in is shown as a notice and the connection goes on; before sign-in it
    // ends the attempt.
    if (S.connection == LOBBY_IN) {
        copy(S.notice_kind, sizeof S.notice_kind, m.f[1]);
        S.notice_text[0] = 0;
        S.notice_count++;
    } else {
        S.connection = LOBBY_ENDED;
    }
}

// Besides marking the deletion, forgets login, name and token and stops reconnecting, then has the
// emptied account written.
void on_deleted(Message& m) {
    S.deleted = 1;
    lobby_connection_no_reconnect();
    memset(S.login, 0, sizeof S.login);
    memset(lobby_account.login, 0, sizeof lobby_account.login);
    memset(lobby_account.name, 0, sizeof lobby_account.name);
    lobby_wipe(lobby_account.token, sizeof lobby_account.token, "session token");
    lobby_account.keep = 0;
    m.after |= AFTER_ACCOUNT_WRITE;
}

void on_signed_out(Message&) {
    S.signed_out = 1;
    lobby_connection_no_reconnect();
}

void on_recovery(Message& m) {
    copy(S.recovery_code, sizeof S.recovery_code, m.f[1]);
    S.recovery_count++;
}

void on_renamed(Message& m) {
    copy(S.own_name, sizeof S.own_name, m.f[1]);
    copy(lobby_account.name, sizeof lobby_account.name, m.f[1]);
    // The next rename is held back 24 hours (86,400,000 ms) by the local clock; a later welcome
    // with at least six fields replaces this time with the lobby's own.
    S.rename_allowed_at = lobby_clock_ms() + 24ull * 3600 * 1000;
    copy(S.notice_kind, sizeof S.notice_kind, "renamed");
    copy(S.notice_text, sizeof S.notice_text, m.f[1]);
    S.notice_count++;
    m.after |= AFTER_ACCOUNT_WRITE;
}

// The message replaces the whole list. A row that can't be read doesn't raise the count, so the
// next one is written over it and the list has no gaps.
void on_people(Message& m) {
    S.people_count = 0;
    for (int i = 1; i < m.n && S.people_count < LOBBY_PEOPLE_MAX; i++) {
        LobbyPerson& p = S.people[S.people_count];
        if (!lobby_read_person(m.f[i], &p)) continue;
        S.people_count++;
        // The player's own row also updates the do-not-disturb state and, when its numbers are
        // known, the own stats; a row with negative matches leaves the earlier stats alone.
        if (!S.own_name[0] || strcmp(p.name, S.own_name) != 0) continue;
        S.own_dnd = strcmp(p.status, "dnd") == 0;
        if (p.matches >= 0) {
            S.own_stats_known = 1;
            S.own_stats[0] = p.matches, S.own_stats[1] = p.counted, S.own_stats[2] = p.disconnects;
        }
    }
}

void on_friends(Message& m) {
    S.friend_count = 0;
    for (int i = 1; i < m.n && S.friend_count < LOBBY_FRIENDS_MAX; i++)
        if (lobby_read_friend(m.f[i], &S.friends[S.friend_count])) S.friend_count++;
}

void on_rooms(Message& m) {
    S.room_count = 0;
    for (int i = 1; i < m.n && S.room_count < LOBBY_ROOMS_MAX; i++)
        if (lobby_read_room_row(m.f[i], &S.rooms[S.room_count])) S.room_count++;
}

// Fewer than 14 fields leave the room zeroed, which is how a bare "room" takes it away. The later
// fields are optional, and each is read only when the count reaches it.
void on_room(Message& m) {
    LobbyRoom& r = S.room;
    memset(&r, 0, sizeof r);
    if (m.n < 14) return;
    r.id = num(m, 1);
    copy(r.name, sizeof r.name, m.f[2]);
    // Fills seven numbers from fields 3 to 9 through one pointer, so the settings must stay seven
    // int32_t in a row from game_type on, in the message's order.
    int32_t* settings = &r.settings.game_type;
    for (int i = 0; i < 7; i++)
        settings[i] = num(m, 3 + i);
    r.member_count = lobby_read_names(m.f[10], r.members, LOBBY_ROOM_MEMBERS_MAX);
    r.watcher_count = lobby_read_names(m.f[11], r.watchers, LOBBY_ROOM_MEMBERS_MAX);
    r.ready_count = lobby_read_names(m.f[12], r.ready, LOBBY_ROOM_READY_MAX);
    r.set_running = num(m, 13);
    if (m.n >= 15)
        r.delay_count = lobby_read_delay_pairs(m.f[14], r.delay_names, r.delays, LOBBY_ROOM_DELAYS_MAX);
    if (m.n >= 16) copy(r.code, sizeof r.code, m.f[15]);
    if (m.n >= 17) r.home_flag = flag(m, 16);
    if (m.n >= 18) r.flag17 = flag(m, 17);
    if (m.n >= 19) r.no_ready = flag(m, 18);
}

void on_seeking(Message& m) {
    S.seeking = flag(m, 1);
    const int32_t seconds = m.n >= 3 ? num(m, 2) : 0;
    const uint64_t now = lobby_clock_ms(), back = uint64_t(seconds > 0 ? seconds : 0) * 1000;
    // Turns seconds already spent into a start time: at 100000 ms, 30 seconds give 70000. If the
    // span reaches back past the clock's zero, 0 is stored instead of a wrapped value.
    S.seeking_since = back < now ? now - back : 0;
}

// Serves both "match" and "rematch" and replaces any earlier offer. The rank and three more
// numbers are read only from a rematch with at least 14 fields; otherwise the rank stays 1.
void on_match(Message& m) {
    LobbyOffer& o = S.offer;
    memset(&o, 0, sizeof o);
    o.id = num(m, 1);
    copy(o.opponent, sizeof o.opponent, m.f[2]);
    o.latency = num(m, 3);
    o.flag4 = flag(m, 4);
    o.flag5 = flag(m, 5);
    o.number6 = num(m, 6), o.number7 = num(m, 7), o.number8 = num(m, 8);
    o.deadline = seconds_from_now(num(m, 9));
    o.state = LOBBY_OFFER_OFFERED;
    o.rematch = strcmp(m.f[0], "rematch") == 0;
    o.opponent_rank = 1;
    if (o.rematch && m.n >= 14) {
        for (int i = 0; i < 3; i++)
            o.rematch_numbers[i] = num(m, 10 + i);
        o.opponent_rank = in_range(num(m, 13), 1, 48, 1);
    }
}

void on_match_accepted(Message& m) {
    // The id must match too, so a late message about an earlier offer doesn't accept the present
    // one.
    if (S.offer.state == LOBBY_OFFER_ANSWERED_YES && S.offer.id == num(m, 1))
        S.offer.state = LOBBY_OFFER_ACCEPTED;
}

void on_match_off(Message& m) {
    if (S.offer.state == LOBBY_OFFER_NONE || S.offer.id != num(m, 1)) return;
    S.offer.state = LOBBY_OFFER_NONE;
    copy(S.offer_end_reason, sizeof S.offer_end_reason, m.f[2]);
    S.offer_end_count++;
}

// Only checks the request; run_after reads the same fields again to start the upload. The range
// check on the start value is what lets it be cast to unsigned there.
void on_replay_ask(Message& m) {
    const int32_t start = num(m, 2), match = num(m, 3);
    if (!lobby_is_hex_id(m.f[1], 16) || start < 0 || start > 65535 || match < 1 || match > 9999) {
        lobby_refuse("its fields out of range", m.f[0]);
        return;
    }
    m.after |= AFTER_UPLOAD_ASK;
}

void on_stats(Message& m) {
    LobbyStats& s = S.stats;
    copy(s.name, sizeof s.name, m.f[1]);
    s.matches = num(m, 2), s.counted = num(m, 3), s.disconnects = num(m, 4);
    s.rank = m.n >= 6 ? in_range(num(m, 5), 0, 48, 0) : 0;
    // An entry of the same name is reused, so a player fills one slot. Otherwise the slot at
    // stats_cache_next is overwritten, and that index wraps from the last slot to 0.
    int slot = -1;
    for (int i = 0; i < LOBBY_STATS_CACHE; i++)
        if (S.stats_cache[i].name[0] && same_ignoring_case(S.stats_cache[i].name, s.name)) slot = i;
    if (slot < 0) {
        slot = in_range(S.stats_cache_next, 0, LOBBY_STATS_CACHE - 1, 0);
        S.stats_cache_next = (slot + 1) % LOBBY_STATS_CACHE;
    }
    LobbyStatsCacheEntry& e = S.stats_cache[slot];
    memcpy(e.name, s.name, sizeof e.name);
    e.matches = s.matches, e.counted = s.counted, e.disconnects = s.disconnects, e.rank = s.rank;
    if (S.own_name[0] && strcmp(s.name, S.own_name) == 0) {
        S.own_stats_known = 1;
        S.own_stats[0] = s.matches, S.own_stats[1] = s.counted, S.own_stats[2] = s.disconnects;
    }
}

// Rows start at field 3. One without a colon or with an empty name is skipped, and the serial
// rises even when nothing was found.
void on_found(Message& m) {
    LobbyFound& f = S.found;
    copy(f.query, sizeof f.query, m.f[1]);
    f.count = 0;
    for (int i = 3; i < m.n && f.count < LOBBY_FOUND_MAX; i++) {
        char* parts[2];
        if (lobby_split_parts(m.f[i], parts, 2) < 2 || !parts[0][0]) continue;
        copy(f.entries[f.count].name, LOBBY_NAME_SIZE, parts[0]);
        f.entries[f.count].rank = lobby_number(parts[1]);
        f.count++;
    }
    f.serial++;
}

void on_ranking(Message& m) {
    LobbyRanking& r = S.ranking;
    r.known = 1;
    r.total = num(m, 1);
    r.own_place = num(m, 2);
    r.count = 0;
    for (int i = 3; i < m.n && r.count < LOBBY_RANKING_MAX; i++) {
        char* parts[3];
        if (lobby_split_parts(m.f[i], parts, 3) < 3 || !parts[0][0]) continue;
        const int32_t rank = lobby_number(parts[1]), points = lobby_number(parts[2]);
        if (rank < 1 || rank > 48 || points < 0) continue;
        LobbyRankingEntry& e = r.entries[r.count++];
        copy(e.name, sizeof e.name, parts[0]);
        e.rank = rank, e.points = points;
    }
    // The total is never below the rows held: 5 announced with 8 rows taken becomes 8. A place
    // outside 0 to total, such as 9 of 8, then becomes 0, so the total must be settled first.
    if (r.total < r.count) r.total = r.count;
    if (r.own_place < 0 || r.own_place > r.total) r.own_place = 0;
}

void on_replays(Message& m) {
    if (!replays.asked[0] || !same_ignoring_case(m.f[1], replays.asked)) return;
    // A negative count becomes 0 and one above the array's size becomes LOBBY_REPLAYS_MAX.
    replays.expected = in_range(num(m, 2), 0, LOBBY_REPLAYS_MAX, num(m, 2) < 0 ? 0 : LOBBY_REPLAYS_MAX);
    replays.count = 0;
    replays.serial++;
}

void on_replay(Message& m) {
    // Drops rows that come before their header or beyond the announced count.
    if (replays.expected < 0 || replays.count >= replays.expected) return;
    const int32_t side = num(m, 3), first_to = num(m, 4), match = num(m, 5), size = num(m, 8);
    if (!lobby_is_hex_id(m.f[1], 16) || (side != 1 && side != 2) || first_to < 0 || first_to > 10 ||
        match < 1 || match > 9999 || size < 24 || size > 1048576 ||
        strnlen(m.f[9], LOBBY_REPLAY_SUMMARY_SIZE) >= LOBBY_REPLAY_SUMMARY_SIZE) {
        // A bad row lowers the target, or the list would never be complete: with 3 announced and 1
        // dropped, 2 rows finish it.
        replays.expected--;
        replays.serial++;
        return;
    }
    LobbyReplayEntry& e = replays.entries[replays.count++];
    memset(&e, 0, sizeof e);
    // 17 bytes are the 16 digits and the terminator; lobby_is_hex_id has already proved that
    // length.
    memcpy(e.id, m.f[1], 17);
    e.date = lobby_number64(m.f[2]);
    e.side = side, e.first_to = first_to, e.match_number = match, e.file_size = size;
    copy(e.names[0], LOBBY_NAME_SIZE, m.f[6]);
    copy(e.names[1], LOBBY_NAME_SIZE, m.f[7]);
    // The summary's lines come joined by '|'. They are turned into line breaks here, before the
    // copy below, which lets line breaks through.
    for (char* p = m.f[9]; *p; p++)
        if (*p == '|') *p = '\n';
    // The line breaks stay; other control characters are shown as '?'.
    size_t i = 0;
    for (const char* p = m.f[9]; *p && i < sizeof e.summary - 1; p++, i++)
        e.summary[i] = *p == '\n' || uint8_t(*p) >= 0x20 ? *p : '?';
    e.summary[i] = 0;
    replays.serial++;
}

void on_match_again(Message& m) {
    // Set for every such message, even one with a single field; the set's result is taken only
    // when field 1 is "1" and there are at least 7 fields.
    S.result_seen = 1;
    if (m.n < 7 || !flag(m, 1)) return;
    LobbySetResult& r = S.set_result;
    r.known = 1;
    r.number = num(m, 2);
    r.score[0] = num(m, 3), r.score[1] = num(m, 4);
    copy(r.winner, sizeof r.winner, m.f[5]);
    r.winner_rank = num(m, 6);
}

void on_rank(Message& m) {
    LobbyRank& r = S.rank;
    r.known = 1;
    r.rank = in_range(num(m, 1), 1, 48, 1);
    r.up_points = num(m, 2), r.down_points = num(m, 3);
    r.flag = flag(m, 4);
    r.until = seconds_from_now(num(m, 5));
    r.second_rank = in_range(num(m, 6), 1, 48, 1);
}

// count rises on every message, while valid says whether both ranks lie in 1 to 48. A change that
// isn't valid is kept but not logged.
void on_rank_change(Message& m) {
    LobbyRankChange& c = S.rank_change;
    c.old_rank = num(m, 1), c.new_rank = num(m, 2);
    c.old_up = num(m, 3), c.new_up = num(m, 4);
    c.old_down = num(m, 5), c.new_down = num(m, 6);
    c.counted = flag(m, 7);
    c.valid = c.old_rank >= 1 && c.old_rank <= 48 && c.new_rank >= 1 && c.new_rank <= 48;
    c.count++;
    if (c.valid)
        log_line("online: ranked: rank %d (%d blue, %d red) to %d (%d, %d)%s", c.old_rank, c.old_up,
                 c.old_down, c.new_rank, c.new_up, c.new_down, c.counted ? "" : ", not counted");
}

// Only prepares the start in m.start; netset_begin gets it after the unlock. Optional fields come
// in groups read when the last one is there: the shown score needs 17 fields because it uses 14 to
// 16.
void on_set(Message& m) {
    lobby_resend_clear();
    NetSetStart& s = m.start;
    memset(&s, 0, sizeof s);
    s.set_number = num(m, 1);
    // Anything but 2 counts as side 1, so the side always has one of two values.
    s.side = num(m, 2) == 2 ? 2 : 1;
    copy(s.peer_name, sizeof s.peer_name, m.f[3]);
    copy(s.peer_address, sizeof s.peer_address, m.f[4]);
    s.peer_port = num(m, 5);
    s.first_to = in_range(num(m, 6), 0, 10, 1);
    copy(s.set_key, sizeof s.set_key, m.f[7]);
    s.game_type = num(m, 8);
    s.quick_select = num(m, 9) != 0;
    if (m.n >= 11) copy(s.text, sizeof s.text, m.f[10]);
    if (m.n >= 13) {
        copy(s.second_address, sizeof s.second_address, m.f[11]);
        s.second_port = num(m, 12);
    }
    if (m.n >= 14) s.random_start = in_range(num(m, 13), 0, 65535, 0);
    if (m.n >= 17) {
        s.shown_first_to = num(m, 14);
        s.shown_wins[0] = num(m, 15), s.shown_wins[1] = num(m, 16);
    }
    if (m.n >= 18) s.ranked = flag(m, 17);
    if (m.n >= 20) {
        // 0 means no side was kept, and the team text is then not read.
        s.kept_side = in_range(num(m, 18), 1, 2, 0);
        if (s.kept_side) copy(s.kept_team, sizeof s.kept_team, m.f[19]);
    }
    if (m.n >= 21) s.series_first_match = in_range(num(m, 20), 1, 9999, 0);
    // The set takes the offer's place: with the id and state cleared, a late match_off for that
    // offer is ignored. The last rank change is also made invalid, so it doesn't stand for the new
    // set.
    S.offer.id = 0;
    S.offer.state = LOBBY_OFFER_NONE;
    S.rank_change.valid = 0;
    S.set_messages++;
    m.after |= AFTER_SET;
}

// Fills the same NetSetStart for a watcher, with the first player as the peer and side 1. From
// field 10 on, the layout differs from a set's: the random start is field 10 here and 13 there.
void on_watch(Message& m) {
    NetSetStart& s = m.start;
    memset(&s, 0, sizeof s);
    s.set_number = num(m, 1);
    copy(s.names[0], LOBBY_NAME_SIZE, m.f[2]);
    copy(s.names[1], LOBBY_NAME_SIZE, m.f[3]);
    memcpy(s.peer_name, s.names[0], sizeof s.peer_name);
    s.side = 1;
    s.first_to = in_range(num(m, 6), 0, 10, 1);
    s.game_type = num(m, 8);
    s.quick_select = num(m, 9) != 0;
    if (m.n >= 11) s.random_start = in_range(num(m, 10), 0, 65535, 0);
    if (m.n >= 14) {
        s.shown_first_to = num(m, 11);
        s.shown_wins[0] = num(m, 12), s.shown_wins[1] = num(m, 13);
    }
    if (m.n >= 15) s.ranked = flag(m, 14);
    if (m.n >= 16) s.series_first_match = in_range(num(m, 15), 1, 9999, 0);
    S.set_messages++;
    m.after |= AFTER_WATCH;
}

// A new request replaces the name of an earlier one that wasn't cleared.
void on_friend_asked(Message& m) {
    copy(S.friend_asker, sizeof S.friend_asker, m.f[1]);
}

void on_invited(Message& m) {
    LobbyInvitation& i = S.invitation;
    i.room_id = num(m, 1);
    copy(i.inviter, sizeof i.inviter, m.f[2]);
    i.number3 = num(m, 3), i.number4 = num(m, 4);
}

// "now" ends the watching at once, "last" lets a running set end after its match, and "soon" only
// stores the time for lobby_restart_seconds. Any other word, or "soon" without its seconds, is
// refused.
void on_restart(Message& m) {
    if (strcmp(m.f[1], "now") == 0) {
        copy(S.end_reason, sizeof S.end_reason, "restart");
        copy(lobby_last_error, sizeof lobby_last_error, "restart");
        restart_at = 0;
        log_line("online: the lobby restarts for a new version: let go to update");
        m.after |= AFTER_WATCH_RESTART;
    } else if (strcmp(m.f[1], "last") == 0) {
        log_line("online: the lobby restarts for a new version: this match the set's last");
        m.after |= AFTER_END_AFTER_MATCH;
    } else if (strcmp(m.f[1], "soon") == 0 && m.n >= 3) {
        const int32_t seconds = num(m, 2);
        restart_at = seconds_from_now(seconds);
        log_line("online: the lobby restarts for a new version in %d seconds: the set watched ends then",
                 seconds);
    } else {
        lobby_refuse("its fields out of range", m.f[0]);
    }
}

void on_notice(Message& m) {
    copy(S.notice_kind, sizeof S.notice_kind, m.f[1]);
    if (m.n >= 3)
        copy(S.notice_text, sizeof S.notice_text, m.f[2]);
    else
        S.notice_text[0] = 0;
    S.notice_count++;
}

// Each minimum must cover the highest field its handler or run_after reads unchecked: feed has 7
// because f[6] is used. Rows without a handler change no state of their own and go straight to
// run_after.
const Kind KINDS[] = {
    {"welcome", 3, on_welcome, 0},
    {"error", 2, on_error, 0},
    {"deleted", 1, on_deleted, 0},
    {"signed_out", 1, on_signed_out, 0},
    {"recovery", 2, on_recovery, 0},
    {"renamed", 2, on_renamed, 0},
    {"people", 1, on_people, 0},
    {"rooms", 1, on_rooms, 0},
    {"room", 1, on_room, 0},
    {"seeking", 2, on_seeking, 0},
    {"match", 10, on_match, 0},
    {"rematch", 10, on_match, 0},
    {"match_accepted", 2, on_match_accepted, 0},
    {"match_off", 3, on_match_off, 0},
    {"replay_ask", 4, on_replay_ask, 0},
    {"stats", 5, on_stats, 0},
    {"found", 3, on_found, 0},
    {"ranking", 3, on_ranking, 0},
    {"replays", 3, on_replays, 0},
    {"replay", 10, on_replay, 0},
    {"match_again", 1, on_match_again, 0},
    {"rank", 7, on_rank, 0},
    {"rank_change", 8, on_rank_change, 0},
    {"set", 10, on_set, 0},
    {"watch", 10, on_watch, 0},
    {"watchers", 2, nullptr, AFTER_WATCHERS},
    {"feed_from", 3, nullptr, AFTER_FEED_FROM},
    {"feed", 7, nullptr, AFTER_FEED},
    {"feed_entry", 7, nullptr, AFTER_FEED_ENTRY},
    {"watch_end", 1, nullptr, AFTER_WATCH_END},
    {"friends", 1, on_friends, 0},
    {"friend_asked", 2, on_friend_asked, 0},
    {"invited", 5, on_invited, 0},
    {"restart", 2, on_restart, 0},
    {"notice", 2, on_notice, 0},
};

// What the message asked of others, once the lock is released.
void run_after(Message& m) {
    const uint32_t a = m.after;
    if (a & AFTER_ACCOUNT_WRITE) lobby_account_write();
    if (a & AFTER_SEND_DELAY) lobby_send("delay\t%d", int(cfg_read_int(&port_settings.online_delay)));
    if (a & AFTER_END_AFTER_MATCH && netset_state() != NETSET_NONE) netset_end_after_match();
    if (a & AFTER_SET) netset_begin(&m.start);
    if (a & AFTER_WATCH) netset_watch(&m.start);
    if (a & AFTER_WATCHERS) netset_watchers(num(m, 1));
    if (a & AFTER_FEED_FROM) netset_feed_from(num(m, 1), lobby_unsigned(m.f[2]));
    if (a & AFTER_FEED)
        netset_feed_in(num(m, 1), lobby_unsigned(m.f[2]), lobby_unsigned(m.f[3]), num(m, 4), m.f[5], m.f[6]);
    if (a & AFTER_FEED_ENTRY)
        netset_feed_entry_in(num(m, 1), lobby_unsigned(m.f[2]), num(m, 3), num(m, 4), num(m, 5), m.f[6]);
    if (a & AFTER_WATCH_END) netset_watch_end();
    if (a & AFTER_WATCH_RESTART && netset_is_watching()) netset_watch_restart();
    if (a & AFTER_UPLOAD_ASK)
        lobby_replay_upload_start(LOBBY_UPLOAD_ASKS, uint32_t(num(m, 2)), num(m, 3), m.f[1], "");
    // The set key is a secret: it lives no longer than the call that took it.
    if (a & (AFTER_SET | AFTER_WATCH)) lobby_wipe(&m.start, sizeof m.start, "set start");
}

} // namespace

// The dispatcher; generation 0 takes every message, another only while that connection is the
// current one (checked under the lock, so that a late receive thread changes nothing).
static void dispatch(char* text, uint32_t generation) {
    // On the stack of each call, so two threads can split their own messages at the same time;
    // only the work on the shared state waits for the lock.
    char* fields[LOBBY_FIELDS_MAX];
    Message m = {};
    m.f = fields;
    m.n = lobby_split_fields(text, fields, LOBBY_FIELDS_MAX);
    const Kind* kind = nullptr;
    for (const Kind& k : KINDS)
        if (strcmp(k.name, fields[0]) == 0) kind = &k;
    lobby_lock();
    // Comes before anything is noted or counted, so a message of an old connection leaves no
    // trace, not even a changed counter.
    if (generation && !lobby_generation_current(generation)) {
        lobby_unlock();
        return;
    }
    lobby_note_received();
    // Raised before the handler and for refused messages too. A reader may find nothing new, but
    // it won't miss a change.
    changed();
    if (!kind)
        lobby_refuse("unknown kind", fields[0]);
    else if (m.n < kind->min)
        lobby_refuse("below its minimum", fields[0]);
    else if (kind->act)
        kind->act(m);
    // The same minimum guards the row's bits, as run_after reads fields without checking n again.
    if (kind && m.n >= kind->min) m.after |= kind->after;
    lobby_unlock();
    if (m.after) run_after(m);
}

// Passes generation 0, so the message is taken whichever connection is current. The text is split
// in place and can't be dispatched a second time.
void lobby_dispatch(char* text) {
    dispatch(text, 0);
}

void lobby_dispatch_for(uint32_t generation, char* text) {
    dispatch(text, generation);
}
