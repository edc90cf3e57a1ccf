// The online set's life: the "set" message, meeting the other player, the rollback session with
// its callbacks and transport hooks, silence and leaving, and the set's end.
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_state.h"
#include "online/lobby_udp.h"
#include "online/netset_hooks.h"
#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "online/online_words.h"
#include "online/roll.h"
#include "rollnet/rollnet.h"
#include "base/cfg.h"
#include "base/log.h"

// Holds the single record of the online set and carries it from the lobby's message to its end.
// netset_begin fills the record and starts the meeting; netset_update, called over and over, sends
// what is due and moves the state on; netset_start_session needs the state NETSET_MET and gives
// Rollnet the callbacks that keep, restore and rerun frames. Rollnet's packets come in through a
// ring its receive hook empties and go out through the send hook. The record is shared under
// set_lock, which netset_update and end_set release before they send or log.
NetSet netset;
NetsetTestHooks netset_test_hooks;

// An SRW lock cannot be taken again by the thread that holds it: a function called under it that
// calls netset_lock would hang.
static SRWLOCK set_lock = SRWLOCK_INIT;

void netset_lock(void) {
    AcquireSRWLockExclusive(&set_lock);
}
void netset_unlock(void) {
    ReleaseSRWLockExclusive(&set_lock);
}

uint32_t netset_now(void) {
    // Cut to 32 bits, the clock wraps after about 49 days, so times are compared by subtracting
    // them, not by their size.
    return uint32_t(lobby_clock_ms());
}

void netset_send_datagram(const uint8_t* bytes, int length, const sockaddr_in* address) {
    // A test can stop all sending here; the sent hook then sees nothing either.
    if (netset_test_stopped()) return;
    if (netset_test_hooks.sent) netset_test_hooks.sent(bytes, length, address);
    lobby_udp_send(bytes, length, address);
}

// ---- The inbound ring of rollback packets (beside the record; under the set lock).
struct InboundPacket {
    int32_t length;
    sockaddr_in source;
    uint8_t payload[NETSET_PAYLOAD_MAX];
};
static InboundPacket inbound[NETSET_INBOUND_SLOTS];
// inbound_read is the oldest packet, and the next free slot lies inbound_count further on,
// wrapping to 0 after the last.
static int32_t inbound_read, inbound_count;
static sockaddr_in receive_address; // the source the receive hook gives

void netset_inbound_clear(void) {
    // The slots keep their old bytes; with a count of 0 nothing reads them.
    inbound_read = inbound_count = 0;
}

int netset_inbound_put(const uint8_t* payload, int length, const sockaddr_in* source) {
    // A full ring refuses the new packet instead of overwriting the oldest. The length test keeps
    // the copy below inside the slot.
    if (inbound_count >= NETSET_INBOUND_SLOTS || length < 1 || length > NETSET_PAYLOAD_MAX) return 0;
    InboundPacket& p = inbound[(inbound_read + inbound_count) % NETSET_INBOUND_SLOTS];
    p.length = length;
    p.source = *source;
    memcpy(p.payload, payload, size_t(length));
    inbound_count++;
    return 1;
}

// ---- Reading the lobby's message.

// A strict dotted IPv4 address of a unicast host: four decimal numbers 0 to 255.
static int read_ipv4(const char* text, uint32_t* address) {
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        // Each part needs at least one digit, which rules out an empty text, a leading dot and two
        // dots in a row.
        if (*text < '0' || *text > '9') return 0;
        uint32_t n = 0;
        int digits = 0;
        while (*text >= '0' && *text <= '9') {
            n = n * 10 + uint32_t(*text++ - '0');
            // Checked after each digit, so n cannot overflow: 256 fails at its third digit and
            // 0001 at its fourth.
            if (++digits > 3 || n > 255) return 0;
        }
        // The first part ends up in the top byte, so the value is in host order until take_address
        // converts it.
        value = value << 8 | n;
        if (part < 3 && *text++ != '.') return 0;
    }
    // Anything after the fourth number, even a space, makes the text invalid.
    if (*text) return 0;
    // 0.0.0.0, the broadcast address and multicast ones name no other player.
    if (value == 0 || value == 0xFFFFFFFFu || (value >> 28) == 0xE) return 0;
    *address = value;
    return 1;
}

static int take_address(const char* text, int32_t port, sockaddr_in* out) {
    uint32_t a = 0;
    // out is written once port and text have both passed, so the caller may hand in its next free
    // slot and count it on success.
    if (port < 1 || port > 65535 || !text[0] || !read_ipv4(text, &a)) return 0;
    memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    // Socket addresses hold port and address in network byte order.
    out->sin_port = htons(uint16_t(port));
    out->sin_addr.s_addr = htonl(a);
    return 1;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 64 hexadecimal digits: a shorter key would leave most of it zero.
static int read_key(const char* text, uint8_t key[32]) {
    for (int i = 0; i < 32; ++i) {
        // The second digit is looked at after the first proved valid, so a text that ends early
        // stops at its closing zero and is not read beyond it.
        const int hi = hex_digit(text[2 * i]), lo = hi < 0 ? -1 : hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return 0;
        key[i] = uint8_t(hi << 4 | lo);
    }
    // A 65th character makes the key invalid as well. The caller must drop the partly filled key
    // when this returns 0.
    return text[64] == 0;
}

static void wipe_key(void) {
    // Unlike a plain memset, SecureZeroMemory is not optimized away when the bytes are not read
    // again.
    SecureZeroMemory(netset.set_key, sizeof netset.set_key);
}

static void copy_name(char out[16], const char* name) {
    // Cuts to 15 characters with a closing zero; a null name becomes an empty one.
    snprintf(out, 16, "%s", name ? name : "");
}

// The fields "set" and "watch" share (the record already cleared, under the lock).
void netset_take_common(const NetSetStart* s) {
    NetSet& n = netset;
    // 0 is valid and means endless; anything outside 0 to 10 becomes 1.
    n.first_to = s->first_to >= 0 && s->first_to <= 10 ? uint32_t(s->first_to) : 1;
    n.game_type = s->game_type;
    n.quick_select = s->quick_select != 0;
    n.random_start = s->random_start >= 0 && s->random_start < 65536 ? uint32_t(s->random_start) : 0;
    // Must come before the win counts below, which are checked against it. Without a valid value
    // to show, first_to is shown.
    n.shown_first_to =
        s->shown_first_to >= 1 && s->shown_first_to <= 10 ? s->shown_first_to : int32_t(n.first_to);
    n.matched = s->shown_first_to > 0;
    n.series_first_match =
        n.matched && s->series_first_match >= 1 && s->series_first_match <= 9999 ? s->series_first_match : 0;
    // A score that would already have won is dropped: shown as first to 3, 2 wins are kept and 3
    // become 0.
    n.shown_wins_1 = s->shown_wins[0] > 0 && s->shown_wins[0] < n.shown_first_to ? s->shown_wins[0] : 0;
    n.shown_wins_2 = s->shown_wins[1] > 0 && s->shown_wins[1] < n.shown_first_to ? s->shown_wins[1] : 0;
    n.ranked = s->ranked == 1;
    n.kept_applied_side = -1;
    // -1 means no countdown on screen; the 0 left by clearing the record would mean the count had
    // run out.
    n.countdown_shown = -1;
}

static void unreachable_now(const char* line) {
    log_line("%s", line);
    if (netset_hooks.hud_show_banner) netset_hooks.hud_show_banner("The other player cannot be reached.");
    lobby_send("abandon\tunreached");
}

void netset_watch_stop_for_set(void);

void netset_begin(const NetSetStart* s) {
    if (!s) return;
    char own[LOBBY_NAME_SIZE];
    lobby_own_name(own);
    netset_test_settings_read();
    netset_test_reset();
    // A set in progress keeps its session and hooks: a further "set" cannot clear it.
    netset_lock();
    // Read under the lock, acted on after it, because the log line and the stopping of a watched
    // set come with the lock released.
    const uint32_t state = netset.state;
    const int watching = netset.counters[C_WATCHING] != 0;
    netset_unlock();
    if (state != NETSET_NONE && !watching) {
        log_line("online: a set with %s was refused: a set is already under way", s->peer_name);
        return;
    }
    if (state != NETSET_NONE && watching) netset_watch_stop_for_set();

    netset_lock();
    // Wipes all fields, so the refusal above has to come first: a running set would lose its
    // session pointer without closing it.
    memset(&netset, 0, sizeof netset);
    netset_inbound_clear();
    NetSet& n = netset;
    n.side = s->side == 2 ? 2 : 1;
    copy_name(n.names[n.side - 1], own);
    // Side 1 puts the other's name at index 1, side 2 at index 0.
    copy_name(n.names[2 - n.side], s->peer_name);
    netset_take_common(s);
    if (s->kept_side == 1 || s->kept_side == 2) {
        n.kept_side = s->kept_side;
        snprintf(n.kept_team, sizeof n.kept_team, "%s", s->kept_team);
    }
    copy_name(n.peer_name, s->peer_name);
    const int key_ok = read_key(s->set_key, n.set_key);
    // The count moves on for a valid address alone, so a valid second address takes slot 0 when
    // the first is unusable.
    if (take_address(s->peer_address, s->peer_port, &n.addresses[n.address_count])) n.address_count++;
    if (take_address(s->second_address, s->second_port, &n.addresses[n.address_count])) n.address_count++;
    if (!key_ok || n.address_count == 0) {
        // The key may have been read in part, or in full with no address to use it on; neither
        // stays in the record.
        wipe_key();
        netset_unlock();
        unreachable_now(!key_ok ? "online: the set's key is not 64 hexadecimal digits: the set cannot begin"
                                : "online: the set's other player has no address");
        return;
    }
    const int setting = port_settings.online_delay;
    n.counters[C_DYNAMIC] = setting < 0;
    // A negative setting turns the dynamic delay on, starting from 0; a fixed one is capped at 3.
    n.counters[C_OWN_DELAY] = setting < 0 ? 0 : uint32_t(setting > 3 ? 3 : setting);
    n.peer_address = n.addresses[0];
    n.state = NETSET_MEETING;
    // last_heard starts at the present, so silence is measured from here and not from a zero
    // clock.
    n.begun_at = n.last_heard = netset_now();
    const int side = n.side, first_to = int(n.first_to), delay = int(n.counters[C_OWN_DELAY]);
    const int random = int(n.random_start), shown = n.shown_first_to, w1 = n.shown_wins_1,
              w2 = n.shown_wins_2;
    char peer[16];
    // Copied, like the numbers above, so that the log line can be written after the lock is
    // released.
    copy_name(peer, n.peer_name);
    netset_unlock();
    log_line(
        "online: set with %s (side %d, first to %d%s, own delay %d, random start %d; shown as first to %d, "
        "%d - %d so far)",
        peer, side, first_to, first_to == 0 ? ": endless" : "", delay, random, shown, w1, w2);
}

// ---- The session's callbacks and transport hooks.

static int32_t rollbacks, deepest, last_depth, frames_again, run_again_depth, states_not_kept;

static uint32_t transport_clock(void*) {
    return netset_now();
}

static void netset_transport_send(void*, const uint8_t* bytes, int32_t length, const sockaddr_in*) {
    // The datagram buffer has room for one letter and the largest payload; longer packets are
    // dropped, not cut.
    if (length < 1 || length > NETSET_PAYLOAD_MAX) return;
    uint8_t datagram[NETSET_PAYLOAD_MAX + 1];
    datagram[0] = 'G';
    memcpy(datagram + 1, bytes, size_t(length));
    netset_lock();
    // Read anew for each packet, so the packet follows the record's current address instead of the
    // one Rollnet passes in.
    const sockaddr_in to = netset.peer_address;
    netset_unlock();
    netset_send_datagram(datagram, length + 1, &to);
}

static int32_t netset_transport_receive(void*, uint8_t* buffer, int32_t capacity, sockaddr_in* source) {
    netset_lock();
    if (inbound_count == 0) {
        netset_unlock();
        return 0;
    }
    // A packet longer than Rollnet's buffer is cut to fit. The source reported is the address
    // noted at the session's start, the one its remote player was added with, and not the packet's
    // own.
    const InboundPacket& p = inbound[inbound_read];
    const int32_t length = p.length < capacity ? p.length : capacity;
    memcpy(buffer, p.payload, size_t(length));
    *source = receive_address;
    inbound_read = (inbound_read + 1) % NETSET_INBOUND_SLOTS;
    inbound_count--;
    netset_unlock();
    return length;
}

static bool cb_begin(const char*) {
    return true;
}
static bool cb_log(const char*, uint8_t*, int32_t) {
    return true;
}

int netset_state_checks(void);
void netset_trace_fighters(uint32_t frame, int again);

bool netset_save_state(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
    uint64_t hash = 0;
    const int checks = netset_state_checks();
    // Called before the state is kept, so whatever the hook sets up is part of the state kept for
    // frame 0.
    if (frame == 0 && netset_hooks.first_frame) netset_hooks.first_frame();
    // Rollnet gets an opaque key, not the state's bytes. The length 1 just marks it as present, so
    // nothing may read or copy through the buffer; the key finds its way back through the load and
    // free callbacks.
    void* key = roll_keep_state(frame, checks ? &hash : nullptr);
    *buffer = static_cast<uint8_t*>(key);
    *length = key ? 1 : 0;
    *checksum = checks ? int32_t(uint32_t(hash) ^ uint32_t(hash >> 32)) : 0;
    if (key && checks) log_line("online: checksum at set frame %d: %08X", frame, uint32_t(*checksum));
    if (!key) states_not_kept++;
    return key != nullptr;
}

static bool netset_load_state(uint8_t* buffer, int32_t) {
    const int32_t frame = roll_restore_state(buffer);
    // A negative frame means nothing was restored, and set_frame and the counters are left as they
    // are.
    if (frame < 0) return false;
    rollbacks++;
    // Starts over at each load: if one poll rolls back twice, the depth reported is that of the
    // second.
    run_again_depth = 0;
    netset_lock();
    // Frames run again count up from the restored number, and the replay is told so that it can
    // follow.
    netset.set_frame = uint32_t(frame);
    netset_unlock();
    if (netset_hooks.replay_set_rolled_back) netset_hooks.replay_set_rolled_back(uint32_t(frame));
    return true;
}

static void netset_free_state(void* buffer) {
    if (buffer) roll_free_state(buffer);
}

static bool netset_advance_frame(int32_t) {
    // Runs one frame again inside Rollnet's poll. It mirrors the normal path of netset_refresh:
    // words, replay, sound, frame, then the number moves on.
    uint32_t words[2] = {};
    rollnet_synchronize_input(netset.session, words, sizeof words, nullptr);
    // Must stay equal to OWN_MASK in the refresh, or a rerun frame would see other buttons than
    // its first run did.
    words[0] &= 0xF84FF7FFu;
    words[1] &= 0xF84FF7FFu;
    const uint32_t f = netset.set_frame;
    if (netset_hooks.pads_put) netset_hooks.pads_put(words[0], words[1]);
    if (netset_hooks.replay_set_put_inputs) netset_hooks.replay_set_put_inputs(f, words[0], words[1]);
    // The 1 marks a rerun; netset_refresh passes 0 for a frame run for the first time.
    roll_sound_frame_begin(int32_t(f), 1);
    roll_run_frame_again();
    if (netset_hooks.replay_set_note_frame) netset_hooks.replay_set_note_frame(f);
    if (!netset_state_checks()) netset_trace_fighters(f, 1);
    netset_lock();
    netset.set_frame = f + 1;
    netset.frames_run++;
    netset_unlock();
    frames_again++;
    run_again_depth++;
    // Told last, when the frame has been run and set_frame already names the next one.
    rollnet_advance_frame(netset.session);
    return true;
}

static bool netset_on_rollnet_event(SessionEvent* e) {
    char peer[16];
    netset_lock();
    // The name is copied under the lock so that the cases can log it without holding the lock.
    copy_name(peer, netset.peer_name);
    netset_unlock();
    switch (e->code) {
    case ROLLNET_EVENT_CONNECTED:
        log_line("online: Rollnet reached %s", peer);
        break;
    case ROLLNET_EVENT_RUNNING:
        netset_lock();
        // Until this is set, silence_checks takes a silence for a failed start and
        // netset_waiting_countdown shows nothing.
        netset.session_running = 1;
        netset_unlock();
        log_line("online: Rollnet runs the set's frames");
        break;
    case ROLLNET_EVENT_DISCONNECTED:
        // The rollback packets are not signed: their disconnect bit ends nothing by itself. The
        // set ends on the other's signed leaving packet or on silence.
        log_line("online: Rollnet lost %s", peer);
        break;
    case ROLLNET_EVENT_TIMESYNC:
        netset_lock();
        netset.time_sync_frames += e->words[0];
        netset_unlock();
        break;
    case ROLLNET_EVENT_INTERRUPTED:
        log_line("online: Rollnet hears nothing from %s", peer);
        break;
    case ROLLNET_EVENT_RESUMED:
        log_line("online: Rollnet hears %s again", peer);
        break;
    case ROLLNET_EVENT_STATE_LOST:
        netset_lock();
        // Just a flag: the next pass of netset_update finds it in silence_checks and ends the set
        // there, outside Rollnet's callback.
        netset.state_lost = 1;
        netset_unlock();
        log_line("online: Rollnet could not go back to set frame %d: its state was not kept", e->words[0]);
        break;
    default:
        break;
    }
    return true;
}

// The rollback statistics the refresh and the match summaries read.
void netset_roll_stats(int32_t* out_rollbacks, int32_t* out_deepest, int32_t* out_last, int32_t* out_again) {
    // A caller passes null for the numbers it does not want.
    if (out_rollbacks) *out_rollbacks = rollbacks;
    if (out_deepest) *out_deepest = deepest;
    if (out_last) *out_last = last_depth;
    if (out_again) *out_again = frames_again;
}
int32_t netset_states_not_kept(void) {
    return states_not_kept;
}
// The depth of the frames run again since the last load (the refresh notes it after each poll).
int32_t netset_take_rerun_depth(void) {
    const int32_t d = run_again_depth;
    // Reading clears the depth, so the refresh handles a rollback once. last_depth and deepest
    // keep it for the statistics.
    run_again_depth = 0;
    if (d > 0) {
        last_depth = d;
        if (d > deepest) deepest = d;
    }
    return d;
}

void netset_feed_restart(uint32_t from_frame);
void netset_refresh_reset(void);
void netset_after_reset(void);

void netset_start_session(void) {
    netset_lock();
    // Any state but NETSET_MET makes the call do nothing, so calling twice cannot open a second
    // session.
    if (netset.state != NETSET_MET) {
        netset_unlock();
        return;
    }
    netset.set_frame = 0;
    netset.state = NETSET_RUNNING;
    netset.session_started_at = netset_now();
    // Restarted, so that time spent between meeting and starting does not count as silence.
    netset.last_heard = netset.session_started_at;
    __atomic_store_n(&netset_session_running, 1u, __ATOMIC_RELAXED);
    const int watching = netset.counters[C_WATCHING] != 0;
    const int kept = netset.kept_side;
    rollbacks = deepest = last_depth = frames_again = run_again_depth = states_not_kept = 0;
    netset.line.pic_frames = netset.line.pic_lost = netset.line.quarter_frames = netset.line.quarter_lost = 0;
    netset.line.quarters_with_loss = 0;
    netset_unlock();
    if (netset_hooks.fade_hold_reset) netset_hooks.fade_hold_reset();
    // The record counts sides from 1 with 0 for none; this variable counts from 0 with -1 for
    // none.
    online_kept_side = kept ? kept - 1 : -1;
    online_match = 1;
    online_set_over = 0;
    online_arcade_select = netset_arcade_select();
    netset_refresh_reset();
    netset_after_reset();
    // A watched set has no Rollnet session, so it stops before the transport and the players are
    // set up.
    if (watching) {
        roll_sound_reset();
        log_line("online: the watched set's frames begin");
        return;
    }
    netset_lock();
    // Noted once; the receive hook reports this address for the whole session.
    receive_address = netset.peer_address;
    // The ring was emptied as the set began; what came since is the other session's first
    // packets (its sync requests), taken at once rather than waiting for their retry.
    const int side = netset.side;
    const uint32_t delay = netset.counters[C_OWN_DELAY];
    const sockaddr_in peer = netset.peer_address;
    netset_unlock();
    // The first own word is pressed at set frame 0 and takes effect delay frames later, so with
    // delay 2 the feed starts at frame 2.
    netset_feed_restart(delay);
    roll_sound_reset();
    netset_trace_open(side);

    // The session's magic and handshake numbers from the system's cryptographic source.
    RollnetTransport transport = {nullptr, netset_transport_send, netset_transport_receive, transport_clock,
                                  nullptr};
    // Set before the session starts, so that its first packets already go through these hooks.
    rollnet_set_transport(&transport);
    SessionCallbacks callbacks = {cb_begin,          netset_save_state,    netset_load_state,      cb_log,
                                  netset_free_state, netset_advance_frame, netset_on_rollnet_event};
    RollnetSession* session = nullptr;
    // 2 and 4 fit the two players added below and the 4-byte word netset_refresh hands in.
    SessionResult r = rollnet_start_session(&session, &callbacks, "vexa", 2, 4, 0);
    PlayerHandle own = 0, other = 0;
    if (r == ROLLNET_OK) {
        // Both times are in milliseconds. Rollnet's disconnect is merely logged; the set ends by
        // silence_checks.
        rollnet_set_disconnect_timeout(session, 10000);
        rollnet_set_disconnect_notify_start(session, 1000);
        SessionPlayer local = {sizeof(SessionPlayer), SESSION_PLAYER_LOCAL, side, "", 0};
        r = rollnet_add_player(session, &local, &own);
        if (r == ROLLNET_OK) {
            // 3 - side turns 1 into 2 and 2 into 1, so both programs give the same player the same
            // number.
            SessionPlayer remote = {sizeof(SessionPlayer), SESSION_PLAYER_REMOTE, 3 - side, "",
                                    ntohs(peer.sin_port)};
            const uint32_t a = ntohl(peer.sin_addr.s_addr);
            snprintf(remote.address, sizeof remote.address, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255,
                     (a >> 8) & 255, a & 255);
            r = rollnet_add_player(session, &remote, &other);
        }
        if (r == ROLLNET_OK) r = rollnet_set_frame_delay(session, own, int32_t(delay));
        if (r != ROLLNET_OK) {
            // A session that failed halfway is closed here, so that success alone puts a session
            // into the record.
            rollnet_close_session(session);
            session = nullptr;
        }
    }
    netset_lock();
    if (r == ROLLNET_OK) {
        netset.session = session;
        netset.own_handle = own;
        netset.peer_handle = other;
    } else {
        netset.session = nullptr;
        // No set end is announced here: the next netset_update finds peer_gone and sends this word
        // to the lobby. Until then netset_refresh returns 0 for want of a session.
        netset.end_word = "unreached";
        netset.peer_gone = 1;
    }
    netset_unlock();
    if (r == ROLLNET_OK)
        log_line("online: the set's frames begin (Rollnet, own delay %d)", int(delay));
    else
        log_line("online: Rollnet's session could not start (%d)", int(r));
}

// ---- Each pass.

int netset_watch_update(void);
void netset_feed_flush(void);

// What a pass found that needs the lobby or the banner, done once the lock is released.
struct PassEnd {
    const char* line;
    const char* reason; // %s of the line, or null
    // Null shows no banner.
    const char* banner;
    // Second word of the lobby's "abandon" message.
    const char* abandon;
};

static int end_set(const PassEnd& e) {
    // Entered with the lock held and left with it released; the caller must not release it again.
    // The returned 2 says so.
    netset.state = NETSET_ENDED;
    netset.left_by_request = 0;
    netset_unlock();
    if (e.reason)
        log_line(e.line, e.reason);
    else
        log_line("%s", e.line);
    if (e.banner && netset_hooks.hud_show_banner) netset_hooks.hud_show_banner(e.banner);
    lobby_send("abandon\t%s", e.abandon);
    return 2;
}

// The silence checks of states 2 and 3, under the lock; 2 (the lock released) when the set ended.
static int silence_checks(uint32_t now) {
    NetSet& n = netset;
    // The first cause found names the end, so a lost state is reported even if the other has left
    // as well. -1 means the set goes on and the lock is still held.
    if (n.state_lost)
        return end_set({"online: the set ended early (%s)", "a state the other's buttons needed was not kept",
                        "The connection to the other player was lost.", "lost"});
    if (n.peer_gone)
        return end_set({"online: the set ended early (%s)", "the other player left",
                        "The other player left the set.", n.end_word ? n.end_word : "gone"});
    if (netset_since(now, n.last_heard) < NETSET_SILENCE_MS) return -1;
    if (!n.session_running)
        return end_set({"online: the set ended early (%s)", "nothing heard as the set began",
                        "The connection to the other player was lost.", "lost"});
    // Makes netset_waiting_countdown answer 0. This end has no banner, since the waiting dialog
    // has already counted down.
    n.counters[C_COUNT_RAN_OUT] = 1;
    return end_set(
        {"online: the set ended early (nothing heard for 6 seconds: the waiting dialog's count ran out)",
         nullptr, nullptr, "lost"});
}

static void close_set(void) {
    netset_lock();
    // The pointer leaves the record under the lock, and the session is closed after it. Rollnet's
    // send and receive hooks take the lock themselves, so calling Rollnet with it held could hang.
    RollnetSession* session = netset.session;
    netset.session = nullptr;
    netset.state = NETSET_NONE;
    netset.counters[C_WATCHING] = 0;
    netset.panels_flag = 0;
    wipe_key();
    netset_unlock();
    __atomic_store_n(&netset_session_running, 0u, __ATOMIC_RELAXED);
    online_kept_side = -1;
    online_match = 0;
    if (session) {
        int32_t confirmed = -1;
        // Asked before the close, while the session still exists.
        rollnet_get_confirmed_frame(session, &confirmed);
        log_line("online: the set's frames confirmed to set frame %d as it closes", int(confirmed));
        rollnet_close_session(session);
    }
    rollnet_set_transport(nullptr);
    roll_sound_reset();
    netset_trace_close();
    netset_log_refusals();
}

int netset_update(void) {
    // Returns 1 in the pass that meets the other player, 2 in the pass that closes the set,
    // otherwise 0.
    netset_test_deliver();
    const uint32_t now = netset_now();
    netset_lock();
    NetSet& n = netset;
    if (n.counters[C_WATCHING] && n.state != NETSET_NONE) {
        netset_unlock();
        const int r = netset_watch_update();
        if (r == 2) close_set();
        return r;
    }
    int result = 0;
    switch (n.state) {
    case NETSET_MEETING:
    case NETSET_MET: {
        // Due each 100 ms. A sent time of 0 means none was sent yet, so the first goes out at
        // once.
        const int due = now - n.hello_sent_at >= 100 || n.hello_sent_at == 0;
        if (due) n.hello_sent_at = now;
        netset_unlock();
        if (due) netset_send_hello();
        // The lock was released for sending, so the state has to be looked at afresh below.
        netset_lock();
        // Both directions must work: the other was heard, and it has said that it hears us.
        if (n.state == NETSET_MEETING && n.peer_heard && n.peer_hears_us) {
            n.state = NETSET_MET;
            char peer[16];
            copy_name(peer, n.peer_name);
            const int rtt = n.round_trip_ms;
            netset_unlock();
            log_line("online: met %s, %d ms there and back", peer, rtt);
            return 1;
        }
        if (n.state == NETSET_MEETING) {
            if (now - n.begun_at > NETSET_MEET_MS) {
                // Kept until netset_unreached_name fetches it. No close_set is needed, because the
                // session starts after the meeting.
                n.counters[C_UNREACHED] = 1;
                n.state = NETSET_NONE;
                wipe_key();
                char peer[16];
                copy_name(peer, n.peer_name);
                netset_unlock();
                log_line("online: %s could not be reached", peer);
                lobby_send("abandon\tunreached");
                netset_log_refusals();
                return 0;
            }
            netset_unlock();
            return 0;
        }
        // Once met, hellos still go out so that the other side can finish its own meeting; here
        // silence or the other's leaving ends the set.
        if (silence_checks(now) == 2) break;
        netset_unlock();
        return 0;
    }
    case NETSET_RUNNING: {
        netset_line_pass(now);
        const int quality_due = now - n.quality_sent_at >= 100;
        if (quality_due) n.quality_sent_at = now;
        // Chat not yet cleared from the queue is sent again after 200 ms.
        const int chat_due = n.chat.out_count > 0 && now - n.chat.out_sent_at >= 200;
        if (chat_due) n.chat.out_sent_at = now;
        netset_unlock();
        if (quality_due) netset_send_quality();
        if (chat_due) netset_resend_chat();
        netset_feed_send(0);
        netset_lock();
        // The set may have ended while the lock was free for sending; going on would end it a
        // second time.
        if (n.state != NETSET_RUNNING) {
            netset_unlock();
            return 0;
        }
        if (!n.session_running && now - n.session_started_at > NETSET_SESSION_REACH_MS) {
            char peer[16];
            copy_name(peer, n.peer_name);
            n.end_word = "unreached";
            // Leads into silence_checks below, which ends the set with "unreached" as the word for
            // the lobby.
            n.peer_gone = 1;
            netset_unlock();
            log_line("online: Rollnet could not reach %s in 10 seconds", peer);
            // silence_checks expects the lock to be held.
            netset_lock();
        }
        if (silence_checks(now) == 2) break;
        netset_unlock();
        return 0;
    }
    case NETSET_ENDED: {
        const int report = n.end_report;
        // Taken once, so an end asked for by netset_leave is reported and closed in a single pass.
        n.end_report = 0;
        netset_unlock();
        if (!report) return 0;
        netset_feed_flush();
        result = 2;
        break;
    }
    default:
        netset_unlock();
        return 0;
    }
    // The set ended this pass (the lock is released).
    if (result == 0) {
        // Reached from silence_checks; the ENDED case has flushed its feed already.
        netset_feed_flush();
        result = 2;
    }
    close_set();
    return result;
}

// ---- Leaving.

void netset_leave(int stay_in_room) {
    netset_lock();
    NetSet& n = netset;
    // Leaving makes sense after the meeting; before it, or after the end, nothing happens.
    if (n.state != NETSET_MET && n.state != NETSET_RUNNING) {
        netset_unlock();
        return;
    }
    const int watching = n.counters[C_WATCHING] != 0;
    char peer[16];
    copy_name(peer, n.peer_name);
    if (watching) {
        n.state = NETSET_ENDED;
        // Nonzero makes the next netset_update close the set and return 2; this function closes
        // nothing itself.
        n.end_report = 2;
        n.left_for_room = !stay_in_room;
        n.left_by_request = 1;
        netset_unlock();
        log_line("online: stopped watching %s", stay_in_room ? "(back to the room)" : "(the room left)");
        return;
    }
    netset_unlock();
    // UDP may lose a packet, so the leaving goes out three times. It is sent before the set is
    // closed, because close_set wipes the key.
    for (int i = 0; i < 3; ++i)
        netset_send_leaving();
    netset_lock();
    n.state = NETSET_ENDED;
    n.end_report = 2;
    n.left_for_room = !stay_in_room;
    n.left_by_request = 1;
    netset_unlock();
    lobby_send("abandon\tleft");
    // "skip" keeps the place in the room and passes the turn on, "leave" gives up the room as
    // well.
    lobby_send(stay_in_room ? "skip" : "leave");
    log_line("online: the set left %s", stay_in_room ? "for the room (the turn passed on)" : "and the room");
}

void netset_window_closed(void) {
    netset_lock();
    const int matched = netset.matched, state = int(netset.state);
    netset_unlock();
    // Closing the window leaves matched sets alone, and those only once the other player has been
    // met.
    if (!matched || (state != NETSET_MET && state != NETSET_RUNNING)) return;
    log_line("online: the window closed during a matched set: the set left");
    netset_leave(0);
    // Last, as netset_leave still sends its messages through the lobby.
    lobby_disconnect();
}

// ---- Accessors.

int netset_state(void) {
    // Read without the lock: the value is whole, but other fields may be changing at the same
    // moment, so decisions that need several fields take the lock.
    return int(__atomic_load_n(&netset.state, __ATOMIC_RELAXED));
}
int netset_is_playing(void) {
    return netset_state() == NETSET_RUNNING && !netset_is_watching();
}
int netset_is_watching(void) {
    return __atomic_load_n(&netset.counters[C_WATCHING], __ATOMIC_RELAXED) != 0;
}
int netset_arcade_select(void) {
    return __atomic_load_n(&netset.quick_select, __ATOMIC_RELAXED) == 0;
}
uint32_t netset_random_start(void) {
    return __atomic_load_n(&netset.random_start, __ATOMIC_RELAXED);
}
int netset_game_type(void) {
    return __atomic_load_n(&netset.game_type, __ATOMIC_RELAXED);
}
uint32_t netset_set_frame(void) {
    return __atomic_load_n(&netset.set_frame, __ATOMIC_RELAXED);
}
uint32_t netset_frames_run(void) {
    return __atomic_load_n(&netset.frames_run, __ATOMIC_RELAXED);
}
int32_t netset_match_number(void) {
    // The match being played, so one more than those finished; 0 while watching.
    return netset_is_watching() ? 0 : int32_t(netset.counters[C_MATCHES] + 1);
}
void netset_score(int32_t* wins1, int32_t* wins2, int32_t* matches_finished) {
    if (wins1) *wins1 = int32_t(netset.counters[C_WINS_1]);
    if (wins2) *wins2 = int32_t(netset.counters[C_WINS_2]);
    if (matches_finished) *matches_finished = int32_t(netset.counters[C_MATCHES]);
}
void netset_names(char name1[16], char name2[16], int32_t* shown_first_to) {
    netset_lock();
    copy_name(name1, netset.names[0]);
    copy_name(name2, netset.names[1]);
    if (shown_first_to) *shown_first_to = netset.shown_first_to;
    netset_unlock();
}
void netset_entry_info(int32_t* matched, int32_t* shown_first_to, int32_t* series_match) {
    // With a known series start of 5 and 2 matches finished here the number is 7. Otherwise the
    // shown wins count: 2 - 1 before this set and none finished gives 4.
    const NetSet& n = netset;
    *matched = n.matched;
    *shown_first_to = n.shown_first_to;
    *series_match = n.series_first_match
                        ? n.series_first_match + int32_t(n.counters[C_MATCHES])
                        : n.shown_wins_1 + n.shown_wins_2 + int32_t(n.counters[C_MATCHES]) + 1;
}
int netset_is_ranked(void) {
    return netset.ranked;
}
int netset_left_room(void) {
    return netset.left_for_room;
}
int netset_is_over(void) {
    return netset.set_over;
}
int netset_count_ran_out(void) {
    return __atomic_load_n(&netset.counters[C_COUNT_RAN_OUT], __ATOMIC_RELAXED) != 0;
}
void netset_clear_count_ran_out(void) {
    __atomic_store_n(&netset.counters[C_COUNT_RAN_OUT], 0u, __ATOMIC_RELAXED);
}
int netset_was_left(void) {
    // True for the own leaving and for the other's, whose word is "gone"; a lost or unreached
    // player does not count.
    return netset.left_by_request ||
           (netset.peer_gone && netset.end_word && strcmp(netset.end_word, "gone") == 0);
}
void netset_reset_counters(void) {
    netset_lock();
    netset.left_by_request = 0;
    netset.peer_gone = 0;
    netset.left_for_room = 0;
    netset.counters[C_COUNT_RAN_OUT] = 0;
    netset_unlock();
}
int netset_unreached_name(char name[16]) {
    netset_lock();
    int r = 0;
    if (netset.counters[C_UNREACHED] && netset.state == NETSET_NONE) {
        copy_name(name, netset.peer_name);
        r = 1;
    }
    // Cleared on any call, so a failed meeting is reported once. name is written when the result
    // is 1.
    netset.counters[C_UNREACHED] = 0;
    netset_unlock();
    return r;
}

int netset_waiting_countdown(void) {
    NetSet& n = netset;
    int value;
    if (n.counters[C_COUNT_RAN_OUT])
        value = 0;
    else if (n.state != NETSET_RUNNING || !n.session_running || n.counters[C_WATCHING])
        value = -1;
    else {
        // Signed, so a packet heard after the clock was read gives a negative number and no
        // countdown.
        const int32_t t = int32_t(netset_now() - n.last_heard) - 1000;
        // Shown after one second of silence, counting 5 down to 0: 3500 ms of silence leave t =
        // 2500 and show 3, and 6000 ms show 0.
        value = t < 0 ? -1 : t >= 5000 ? 0 : 5 - t / 1000;
    }
    // The caller may ask at any rate; a line is logged when the number changes.
    if (value != n.countdown_shown) {
        if (value < 0)
            log_line("online: the waiting dialog gone (set frame %u)", n.set_frame);
        else
            log_line("online: the waiting dialog at %d (set frame %u)", value, n.set_frame);
        n.countdown_shown = value;
    }
    return value;
}
