#pragma once
// The online set's own record and what its files share. The set lock guards NetSet, the
// inbound ring, the chat boxes, the feeds and the test line's queue.
#include <winsock2.h>

#include <stddef.h>
#include <stdint.h>

#include "online/netset.h"

class RollnetSession;

enum {
    NETSET_INBOUND_SLOTS = 256,
    NETSET_PAYLOAD_MAX = 4096,
    NETSET_CHAT_BOX = 8,
    NETSET_CHAT_TEXT = 100,
    NETSET_SENT_TAGS = 64, // our own packets remembered, so that one coming back is dropped
    NETSET_TAG_SIZE = 12,
    NETSET_QUALITY_RING = 16,
    NETSET_WINDOWS = 5,
    NETSET_MEET_MS = 6000,
    NETSET_SILENCE_MS = 6000,
    NETSET_SESSION_REACH_MS = 10000,
};

// The control packets' kinds and exact lengths.
enum { SET_HELLO = 1, SET_LEAVING = 3, SET_CHAT = 7, SET_CHAT_ACK = 8, SET_QUALITY = 9 };
enum {
    SET_HELLO_BYTES = 29,
    SET_LEAVING_BYTES = 15,
    SET_CHAT_BYTES = 20,
    SET_ACK_BYTES = 19,
    SET_QUALITY_BYTES = 40
};

// The counters of the set (their order is the record's).
enum {
    C_WINS_1,
    C_WINS_2,
    C_MATCHES,
    C_END_SCREEN,
    C_ENDING_SENT,
    C_DECIDED_SENT,
    C_LAST_END_FRAME,
    C_UNREACHED,
    C_OWN_DELAY,
    C_DYNAMIC,
    C_WATCHING,
    C_WATCH_RTT,
    C_WATCH_FAR,
    C_WATCH_WAITING,
    C_WATCH_ENTERED,
    C_TEST_FAILURES,
    C_HELD_RUN,
    C_COUNT_RAN_OUT,
    C_STOP_FRAMES,
    C_COUNT
};

// One one-second window of the other's packets.
struct NetWindow {
    uint32_t quality_expected, quality_received;
    int32_t smallest, largest, has_samples;
    uint32_t rollback_expected, rollback_received;
};

struct NetQualitySample {
    int32_t offset; // own clock - the other's clock
    double advantage;
    int32_t round_trip;
};

struct NetLine {
    NetQualitySample ring[NETSET_QUALITY_RING];
    int32_t ring_next, ring_count;
    int32_t peer_delay_plus_1, peer_own_loss, peer_loss_of_ours, own_measured_loss;
    int32_t peer_own_flags, peer_flags_for_ours, peer_pictures_lost;
    NetWindow windows[NETSET_WINDOWS];
    int32_t window, window_started;
    uint32_t window_start;
    int32_t last_rollback_seq, rollback_seq_seen;
    int32_t last_quality_seq, quality_seq_seen;
    int32_t flags_for_theirs;
    uint32_t loss_seen_at, spikes_seen_at, large_seen_at, assessed_at;
    int32_t assessed;
    uint16_t quality_sent;
    // pictures lost
    uint32_t pic_frames, pic_lost, quarter_frames, quarter_lost, quarters_with_loss;
    int32_t pictures_lost_shown;
};

struct NetChat {
    char out[NETSET_CHAT_BOX][NETSET_CHAT_TEXT + 1];
    int32_t out_count;
    uint32_t out_first; // sequence number of out[0]
    uint32_t out_sent_at;
    char in[NETSET_CHAT_BOX][NETSET_CHAT_TEXT + 1];
    int32_t in_count;
    uint32_t in_expected;
    uint32_t next_number; // the next text's number
};

struct NetSet {
    uint32_t state;
    int32_t side;
    uint32_t first_to;
    int32_t game_type, quick_select, hello_byte, end_report, peer_gone;
    uint32_t random_start;
    int32_t shown_first_to, shown_wins_1, shown_wins_2, matched, series_first_match, ranked, kept_side;
    char kept_team[128];
    int32_t kept_applied_side;
    const char* end_word;
    int32_t set_over, left_for_room;
    char peer_name[16];
    sockaddr_in peer_address;
    sockaddr_in addresses[2];
    int32_t address_count;
    uint8_t set_key[32];
    uint32_t set_frame;
    int32_t peer_heard, peer_hears_us, round_trip_ms;
    uint32_t peer_clock, peer_clock_at, last_heard, hello_sent_at, quality_sent_at, begun_at;
    uint32_t counters[C_COUNT];
    char names[2][16];
    uint32_t cover_from;
    RollnetSession* session;
    int32_t own_handle, peer_handle, session_running, time_sync_frames;
    // the rest
    uint32_t session_started_at;
    int32_t state_lost;  // the library could not load a state: the set ends as lost
    int32_t panels_flag; // the set-end panels may be captured (set with set_over, cleared at the close)
    int32_t left_by_request;
    uint32_t newest_peer_clock; // the newest sender clock seen on a hello or quality packet
    int32_t newest_peer_clock_seen;
    uint32_t peer_moved_at;
    int32_t countdown_shown; // the waiting dialog's count last logged
    uint32_t frames_run;
    NetLine line;
    NetChat chat;
    // refusals counted in this set (wrong tag, wrong length, wrong sender)
    uint32_t refused[3];
};

extern NetSet netset;

// The set lock. Never taken with the lobby lock held.
void netset_lock(void);
void netset_unlock(void);

// The milliseconds of the one clock (the lobby client's).
uint32_t netset_now(void);
// Milliseconds from then to now, 0 when then is later: another thread may stamp a packet just
// after a pass read the clock.
inline uint32_t netset_since(uint32_t now, uint32_t then) {
    const int32_t d = int32_t(now - then);
    return d > 0 ? uint32_t(d) : 0;
}

// Sends a datagram to an address on the shared socket (the test line's stop applies).
void netset_send_datagram(const uint8_t* bytes, int length, const sockaddr_in* address);

// The control packets (netset_packet.cpp). Senders run on the main thread without the lock;
// they read the record's fields they need.
void netset_send_hello(void);
void netset_send_quality(void);
void netset_send_leaving(void);
void netset_send_chat(uint32_t number, const char* text);
void netset_resend_chat(void);
// The 12-byte truncated HMAC-SHA256 of bytes under the set key: 1 when made.
int netset_sign(const uint8_t* bytes, int length, uint8_t tag[NETSET_TAG_SIZE]);
// The window bookkeeping at each pass (a new window each second).
void netset_line_pass(uint32_t now);
// Logs the set's refusal counts (at the set's end).
void netset_log_refusals(void);

// The session's save callback: keeps the state of a set frame (its key in *buffer, length 1), with
// its checksum when state checks are on; false when it could not be kept.
bool netset_save_state(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame);
// The states the session asked to keep that could not be kept, this set.
int32_t netset_states_not_kept(void);

// The inbound ring of rollback packets.
void netset_inbound_clear(void);
int netset_inbound_put(const uint8_t* payload, int length, const sockaddr_in* source);

// The test line and the trace (netset_test.cpp).
void netset_trace(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void netset_trace_open(int side);
void netset_trace_close(void);
int netset_test_stopped(void);
void netset_test_reset(void);

// For tests: every datagram the set sends, before it goes out (null in a normal run).
struct NetsetTestHooks {
    void (*sent)(const uint8_t* bytes, int length, const sockaddr_in* address);
    // The own word of a set frame as the refresh is about to give it to Rollnet, changed (null:
    // as it is).
    uint32_t (*own_word)(uint32_t set_frame, uint32_t word);
};
extern NetsetTestHooks netset_test_hooks;
// For tests: the frame up to which each side's presses are complete while watching.
void netset_watch_complete(uint32_t complete[2]);
// Makes a signed control packet of a kind and body under a key (the tests' other player).
int netset_make_packet(const uint8_t key[32], int kind, const uint8_t* body, int body_length, uint8_t* out,
                       int capacity);
