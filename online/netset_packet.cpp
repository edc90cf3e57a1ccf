// The set's own packets beside the rollback session's: signed hellos, the leaving notice, chat
// with acknowledgements and the line-quality report; the reader of every set datagram; the
// line-quality windows and the HUD's marks.
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>

#include <stdio.h>
#include <string.h>

#include "online/lobby_udp.h"
#include "online/netset_internal.h"
#include "online/roll.h"
#include "base/log.h"

// Builds, signs and reads the set's control packets, and turns what they show into line-quality
// marks. A packet is 'V', 'Q', a kind byte, a body and a 12-byte tag. Datagrams come in at
// netset_packet_in, which takes the set lock; read_locked then checks tag, echo, length and sender
// before a take_ function changes the record. Rollback packets, which start with 'G', are counted
// and put in the inbound ring. The counts gather in one-second windows, which assess sums into the
// flags that go out in the quality report and to the HUD. Sending copies what it needs under the
// lock and sends after releasing it, except for a chat acknowledgement, which is answered under
// the lock.
static void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
static uint32_t get_le32(const uint8_t* p) {
    // Each byte is widened before its shift: p[3] << 24 as a plain int would overflow from 128 up.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
static uint16_t get_le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
// The quality report's picture count and sequence number are high byte first, unlike its other
// fields and unlike the rollback packets' number.
static void put_be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
static uint16_t get_be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// ---- Signing.
static BCRYPT_ALG_HANDLE hmac_algorithm;
// Makes the provider open once, whichever thread signs first.
static INIT_ONCE hmac_once = INIT_ONCE_STATIC_INIT;

static BOOL CALLBACK open_hmac(PINIT_ONCE, PVOID, PVOID*) {
    if (BCryptOpenAlgorithmProvider(&hmac_algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                    BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) {
        hmac_algorithm = nullptr;
        log_line("online: the set's packets cannot be signed (no HMAC-SHA256)");
    }
    // TRUE even after a failure: the attempt counts as done, the log line appears once, and
    // signing gives 0 from then on.
    return TRUE;
}

// Gives 1 and the first 12 of the digest's 32 bytes, or 0 with tag left untouched. Each step runs
// only when the one before it worked, and the hash object is destroyed on either path.
static int sign_with(const uint8_t key[32], const uint8_t* bytes, int length, uint8_t tag[NETSET_TAG_SIZE]) {
    InitOnceExecuteOnce(&hmac_once, open_hmac, nullptr, nullptr);
    if (!hmac_algorithm) return 0;
    BCRYPT_HASH_HANDLE hash = nullptr;
    uint8_t digest[32];
    int ok = BCryptCreateHash(hmac_algorithm, &hash, nullptr, 0, const_cast<uint8_t*>(key), 32, 0) == 0;
    ok = ok && BCryptHashData(hash, const_cast<uint8_t*>(bytes), ULONG(length), 0) == 0;
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    if (ok) memcpy(tag, digest, NETSET_TAG_SIZE);
    // A plain memset on a buffer about to go out of scope may be dropped by the compiler; this
    // call is not.
    SecureZeroMemory(digest, sizeof digest);
    return ok;
}

int netset_sign(const uint8_t* bytes, int length, uint8_t tag[NETSET_TAG_SIZE]) {
    return sign_with(netset.set_key, bytes, length, tag);
}

// Returns the whole length, or 0 when it does not fit or cannot be signed. The tag covers the
// three header bytes as well as the body: a hello's 14-byte body gives 3 + 14 + 12 = 29.
int netset_make_packet(const uint8_t key[32], int kind, const uint8_t* body, int body_length, uint8_t* out,
                       int capacity) {
    const int total = 3 + body_length + NETSET_TAG_SIZE;
    if (body_length < 0 || total > capacity) return 0;
    out[0] = 'V';
    out[1] = 'Q';
    out[2] = uint8_t(kind);
    if (body_length) memcpy(out + 3, body, size_t(body_length));
    return sign_with(key, out, 3 + body_length, out + 3 + body_length) ? total : 0;
}

// Both sides hold address and port in network order, so they compare without conversion.
static int same_address(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// ---- Our own packets' tags: one coming back is never taken for the other's.
static uint8_t sent_tags[NETSET_SENT_TAGS][NETSET_TAG_SIZE];
static int32_t sent_next, sent_count;

// Called with the set lock held. Once 64 tags are stored, the oldest is overwritten.
static void remember_sent(const uint8_t* tag) {
    memcpy(sent_tags[sent_next], tag, NETSET_TAG_SIZE);
    sent_next = (sent_next + 1) % NETSET_SENT_TAGS;
    if (sent_count < NETSET_SENT_TAGS) sent_count++;
}

// Goes through all n bytes whatever it finds, so the time taken does not tell where the first
// difference lies.
static int equal_in_constant_time(const uint8_t* a, const uint8_t* b, int n) {
    uint8_t d = 0;
    for (int i = 0; i < n; ++i)
        d |= uint8_t(a[i] ^ b[i]);
    return d == 0;
}

static int sent_by_us(const uint8_t* tag) {
    int found = 0;
    for (int i = 0; i < sent_count; ++i)
        found |= equal_in_constant_time(sent_tags[i], tag, NETSET_TAG_SIZE);
    return found;
}

// Builds and signs a packet under the lock (the key and the fields it needs), then sends it to
// the peer and, for a hello before the other's came, to the other listed addresses.
static void send_built(int kind, const uint8_t* body, int body_length, int also_listed) {
    // The largest packet built here is a full chat text: 3 + 5 + 100 + 12 = 120 bytes.
    uint8_t packet[160];
    netset_lock();
    const int n = netset_make_packet(netset.set_key, kind, body, body_length, packet, sizeof packet);
    if (n) remember_sent(packet + n - NETSET_TAG_SIZE);
    // Room for the peer's address and both listed ones, which is the most that count can reach.
    sockaddr_in to[3];
    int count = 0;
    to[count++] = netset.peer_address;
    if (also_listed && !netset.peer_heard)
        for (int i = 0; i < netset.address_count; ++i)
            if (!same_address(netset.addresses[i], netset.peer_address)) to[count++] = netset.addresses[i];
    netset_unlock();
    if (!n) return;
    for (int i = 0; i < count; ++i)
        netset_send_datagram(packet, n, &to[i]);
}

// The last clock heard from the other and how long ago (under the lock).
static void heard_fields(uint8_t* at, uint32_t now) {
    const NetSet& s = netset;
    // Both values at 0 mean nothing has been heard yet. The clock then goes out as 0, which the
    // receiver reads as no echo.
    const int heard = s.peer_clock_at != 0 || s.peer_clock != 0;
    put_le32(at, heard ? s.peer_clock : 0);
    // How long the other's clock value has waited here; the other takes it off its round trip, so
    // our sending rhythm does not count as travel time.
    put_le32(at + 4, heard ? netset_since(now, s.peer_clock_at) : 0);
}

// Body offsets are 3 less than the packet offsets take_hello reads: side at 0, hello byte at 1,
// own clock at 2, echoed clock at 6, its waiting time at 10.
void netset_send_hello(void) {
    uint8_t body[SET_HELLO_BYTES - 15];
    const uint32_t now = netset_now();
    netset_lock();
    body[0] = uint8_t(netset.side);
    body[1] = uint8_t(netset.hello_byte);
    put_le32(body + 2, now);
    heard_fields(body + 6, now);
    netset_unlock();
    send_built(SET_HELLO, body, sizeof body, 1);
}

void netset_send_leaving(void) {
    send_built(SET_LEAVING, nullptr, 0, 0);
}

double netset_frame_estimate(void);

void netset_send_quality(void) {
    uint8_t body[SET_QUALITY_BYTES - 15];
    const uint32_t now = netset_now();
    const double estimate = netset_frame_estimate();
    netset_lock();
    NetLine& l = netset.line;
    put_le32(body, now);
    heard_fields(body + 4, now);
    body[12] = uint8_t(lobby_own_line_flags());
    body[13] = uint8_t(l.flags_for_theirs);
    put_be16(body + 14, uint16_t(l.pictures_lost_shown));
    // The number rises under the lock with each report built, and the receiver finds lost reports
    // by its gaps. The first one sent after a zeroed record is 1.
    put_be16(body + 16, ++l.quality_sent);
    const int own_loss = lobby_own_loss();
    // A loss below 0 goes out as 0, and the top is held at 100 so that it fits the byte as a
    // percentage.
    body[18] = uint8_t(own_loss < 0 ? 0 : own_loss > 100 ? 100 : own_loss);
    body[19] = uint8_t(l.own_measured_loss);
    // Sent as the delay plus one: a delay of 2 goes out as 3.
    body[20] = uint8_t(netset.counters[C_OWN_DELAY] + 1);
    // Thousandths, rounded: 812.3456 is sent as 812346. A negative estimate goes out as -1, which
    // take_quality leaves out of its samples.
    put_le32(body + 21, uint32_t(estimate < 0 ? -1 : int32_t(int64_t(estimate * 1000.0 + 0.5))));
    netset_unlock();
    send_built(SET_QUALITY, body, sizeof body, 0);
}

void netset_send_chat(uint32_t number, const char* text) {
    uint8_t body[SET_CHAT_BYTES - 15 + NETSET_CHAT_TEXT];
    // A longer text is cut at 100 bytes. No ending zero is sent, since the length byte before the
    // text says where it stops.
    const size_t n = strnlen(text, NETSET_CHAT_TEXT);
    put_le32(body, number);
    body[4] = uint8_t(n);
    memcpy(body + 5, text, n);
    send_built(SET_CHAT, body, int(5 + n), 0);
}

void netset_resend_chat(void) {
    // The box is copied first because sending takes the lock itself, and an acknowledgement may
    // shift the box in between. The texts go in number order, as the receiver accepts only the
    // next one it expects.
    char texts[NETSET_CHAT_BOX][NETSET_CHAT_TEXT + 1];
    netset_lock();
    const int count = netset.chat.out_count;
    const uint32_t first = netset.chat.out_first;
    memcpy(texts, netset.chat.out, sizeof texts);
    netset_unlock();
    for (int i = 0; i < count; ++i)
        netset_send_chat(first + uint32_t(i), texts[i]);
}

// Returns 1 once the text is in the box and handed on for sending. It stays in the box until
// take_ack removes it, so with eight unacknowledged texts a ninth is turned down with 0.
int netset_chat_send(const char* text) {
    if (!text || !text[0]) return 0;
    netset_lock();
    NetChat& c = netset.chat;
    if (netset.state != NETSET_RUNNING || netset.counters[C_WATCHING] || c.out_count >= NETSET_CHAT_BOX) {
        netset_unlock();
        return 0;
    }
    snprintf(c.out[c.out_count], NETSET_CHAT_TEXT + 1, "%s", text);
    // The number follows from the place in the box: with out_first 5 and two texts waiting, this
    // one is 7.
    const uint32_t number = c.out_first + uint32_t(c.out_count);
    char copy[NETSET_CHAT_TEXT + 1];
    memcpy(copy, c.out[c.out_count], sizeof copy);
    c.out_count++;
    c.out_sent_at = netset_now();
    netset_unlock();
    netset_send_chat(number, copy);
    return 1;
}

// Gives the oldest received text and 1, or 0 when there is none. Taking one frees a place, without
// which take_chat accepts nothing more from a full box.
int netset_chat_take(char text[101]) {
    netset_lock();
    NetChat& c = netset.chat;
    if (c.in_count == 0) {
        netset_unlock();
        return 0;
    }
    memcpy(text, c.in[0], NETSET_CHAT_TEXT + 1);
    memmove(c.in[0], c.in[1], sizeof c.in[0] * size_t(c.in_count - 1));
    c.in_count--;
    netset_unlock();
    return 1;
}

// ---- Refusals: the first of each reason in a set is logged, their counts at its end.
enum { REFUSED_TAG, REFUSED_LENGTH, REFUSED_SENDER };
static const char* const refusal_words[] = {"a wrong tag", "a wrong length", "a wrong sender"};

// Needs the set lock. The reason indexes both the counters and the words, so the enum and the two
// arrays must keep the same order.
static void refuse(int why) {
    if (netset.refused[why]++ == 0)
        log_line("online: a datagram of the set with %s was dropped (more are counted)", refusal_words[why]);
}

void netset_log_refusals(void) {
    netset_lock();
    const uint32_t a = netset.refused[0], b = netset.refused[1], c = netset.refused[2];
    // Back to zero, so that the next set logs its first refusal of each reason again.
    netset.refused[0] = netset.refused[1] = netset.refused[2] = 0;
    netset_unlock();
    if (a || b || c)
        log_line("online: datagrams of the set dropped: %u with a wrong tag, %u with a wrong length, %u from "
                 "a wrong "
                 "sender",
                 a, b, c);
}

// ---- The one-second windows.
static NetWindow& window_now(void) {
    return netset.line.windows[netset.line.window];
}

void netset_line_pass(uint32_t now) {
    NetLine& l = netset.line;
    if (!l.window_started) {
        // The first pass only starts the clock; the window in use is already zero.
        l.window_started = 1;
        l.window_start = now;
        return;
    }
    if (now - l.window_start >= 1000) {
        // Steps to the next window and clears it, which drops the oldest second. The sums in
        // assess therefore cover the current window and the four before it.
        l.window = (l.window + 1) % NETSET_WINDOWS;
        memset(&l.windows[l.window], 0, sizeof l.windows[l.window]);
        l.window_start = now;
    }
}

// Counts a sequence number into expected and received: the first counts 1; later ones the
// step from the last when it is 1 to 30,000. 1 when it was counted.
static int count_sequence(int32_t* last, int32_t* seen, uint16_t number, uint32_t* expected,
                          uint32_t* received) {
    if (!*seen) {
        *seen = 1;
        *last = number;
        ++*expected;
        ++*received;
        return 1;
    }
    // The 16-bit subtraction carries over the wrap: from 65535 to 2 the step is 3, so expected
    // grows by 3 and received by 1, two packets missing.
    const uint16_t step = uint16_t(number - uint16_t(*last));
    // A repeat gives step 0. A late packet gives a huge one (9 after 10 gives 65535) and is not
    // counted, so it stays among the missing.
    if (step < 1 || step > 30000) return 0;
    *last = number;
    *expected += step;
    ++*received;
    return 1;
}

// Now, less the clock the other sent back, less the time it held it: 5000 - 4900 - 40 is 60 ms.
// Millisecond rounding can take the result just below 0, so it is held at 0.
static int32_t echo_round_trip(uint32_t now, uint32_t echoed, uint32_t held) {
    const int32_t rtt = int32_t(now - echoed - held);
    return rtt < 0 ? 0 : rtt;
}

extern int32_t netset_test_extra_rtt(void);

static void take_hello(const uint8_t* p, uint32_t now) {
    NetSet& n = netset;
    // Sides are 1 and 2, so 3 - side is the other one. A hello naming our own side changes nothing
    // here.
    if (p[3] != 3 - n.side) return;
    n.peer_heard = 1;
    n.peer_clock = get_le32(p + 5);
    n.peer_clock_at = now;
    const uint32_t echoed = get_le32(p + 9);
    // An echo proves that one of our packets arrived, which is more than having heard the other.
    // The round trip is replaced outright here, while take_quality smooths it.
    if (echoed) {
        n.peer_hears_us = 1;
        n.round_trip_ms = echo_round_trip(now, echoed, get_le32(p + 13)) + netset_test_extra_rtt();
    }
}

static void take_chat(const uint8_t* p, int length) {
    NetSet& n = netset;
    NetChat& c = n.chat;
    const uint32_t number = get_le32(p + 3);
    const int text_length = p[7];
    // The length byte has to agree with the datagram's real length, since exact_length lets a chat
    // packet be anything from 20 to 120 bytes.
    if (text_length > NETSET_CHAT_TEXT || length != SET_CHAT_BYTES + text_length) {
        refuse(REFUSED_LENGTH);
        return;
    }
    // Leaves without an acknowledgement, so the text stays in the sender's box to be sent again.
    if (n.state != NETSET_RUNNING) return;
    // Only the next text in order is taken, and only while there is room. A repeat, a later number
    // or a full box leaves in_expected as it is.
    if (number == c.in_expected && c.in_count < NETSET_CHAT_BOX) {
        char* out = c.in[c.in_count++];
        int k = 0;
        // Keeps printable ASCII alone, so the stored text can be shorter than the one sent.
        for (int i = 0; i < text_length; ++i)
            if (p[8 + i] >= 32 && p[8 + i] <= 126) out[k++] = char(p[8 + i]);
        out[k] = 0;
        c.in_expected++;
    }
    uint8_t body[4];
    // The acknowledgement names the next number wanted, so it covers all before it: after text 4
    // it says 5. It is sent for a repeat too, as the earlier acknowledgement may have been lost.
    put_le32(body, c.in_expected);
    uint8_t packet[SET_ACK_BYTES];
    // Built directly because the lock is already held here, and send_built takes it itself.
    const int made = netset_make_packet(n.set_key, SET_CHAT_ACK, body, 4, packet, sizeof packet);
    if (made) {
        remember_sent(packet + made - NETSET_TAG_SIZE);
        const sockaddr_in to = n.peer_address;
        netset_send_datagram(packet, made, &to);
    }
}

static void take_ack(const uint8_t* p) {
    NetChat& c = netset.chat;
    const uint32_t acked = get_le32(p + 3);
    // How many texts are done: with out_first 4, three waiting and 6 acknowledged, k is 2, texts 4
    // and 5 go and 6 moves to the front. An older acknowledgement wraps to a huge k and fails the
    // test below.
    const uint32_t k = acked - c.out_first;
    if (k >= 1 && k <= uint32_t(c.out_count)) {
        memmove(c.out[0], c.out[k], sizeof c.out[0] * size_t(uint32_t(c.out_count) - k));
        c.out_count -= int32_t(k);
        c.out_first = acked;
    }
}

// Bit 1 stands for loss, bits 2 and 4 for swinging times. Loss is named first when both are set.
static const char* reach_words(int flags) {
    return flags & 1   ? "badly: some lost"
           : flags & 6 ? "badly: their time on the way swinging"
                       : "well again";
}
static const char* own_line_words(int flags) {
    return flags & 1 ? "loses packets" : flags & 6 ? "has latency spikes" : "is well again";
}

// Takes the other's clock, the round trip, a timing sample and its view of both lines. The flag
// changes must be logged before the peer_ fields are overwritten, because those still hold the
// last report's values.
static void take_quality(const uint8_t* p, uint32_t now) {
    NetSet& n = netset;
    NetLine& l = n.line;
    const uint32_t their_clock = get_le32(p + 3);
    n.peer_clock = their_clock;
    n.peer_clock_at = now;
    const uint32_t echoed = get_le32(p + 7);
    const int32_t their_estimate = int32_t(get_le32(p + 24));
    // A quality report comes only once the other met us and runs its frames: while meeting, one
    // that echoes our clock says it hears us (its hellos stopped when its session began).
    if (echoed && n.state == NETSET_MEETING) {
        n.peer_heard = 1;
        n.peer_hears_us = 1;
    }
    if (echoed) {
        const int32_t rtt = echo_round_trip(now, echoed, get_le32(p + 11)) + netset_test_extra_rtt();
        // A round trip of five seconds or more is left out of both the average and the timing
        // samples.
        if (rtt < 5000) {
            // A running average with one eighth of the new value, 4 added for rounding: 80 and a
            // new 120 give 684 / 8 = 85. An average of 0 counts as not measured yet and takes the
            // new value whole.
            n.round_trip_ms = n.round_trip_ms == 0 ? rtt : (7 * n.round_trip_ms + rtt + 4) / 8;
            const double ours = netset_frame_estimate();
            if (their_estimate != -1 && ours >= 0) {
                // Both estimates wrap as i32 thousandths: their difference is taken the same way.
                const int32_t own_value = int32_t(uint32_t(int64_t(ours * 1000.0 + 0.5)));
                const int32_t diff = int32_t(uint32_t(own_value) - uint32_t(their_estimate));
                NetQualitySample& s = l.ring[l.ring_next];
                s.offset = int32_t(now - their_clock);
                s.advantage = diff / 1000.0;
                s.round_trip = rtt;
                l.ring_next = (l.ring_next + 1) % NETSET_QUALITY_RING;
                if (l.ring_count < NETSET_QUALITY_RING) l.ring_count++;
            }
        }
    }
    const int own_flags = p[15], flags_for_ours = p[16];
    // Only the low three bits are compared, so that a report repeating the same state logs
    // nothing.
    if ((flags_for_ours & 7) != (l.peer_flags_for_ours & 7))
        log_line("online: the other's game says our packets reach it %s", reach_words(flags_for_ours));
    const int loss_of_ours = p[22] > 100 ? 100 : p[22];
    if ((flags_for_ours & 1) && !(l.peer_flags_for_ours & 1) && loss_of_ours)
        log_line("online: the other's game says %d%% of our packets lost", loss_of_ours);
    const int their_own_loss = p[21] > 100 ? 100 : p[21];
    if ((own_flags & 7) != (l.peer_own_flags & 7))
        log_line("online: the other's game says its own line %s (%d%% lost)", own_line_words(own_flags),
                 their_own_loss);
    l.peer_own_flags = own_flags;
    l.peer_flags_for_ours = flags_for_ours;
    l.peer_loss_of_ours = loss_of_ours;
    l.peer_own_loss = their_own_loss;
    // Anything above 4 is stored as 0.
    l.peer_delay_plus_1 = p[23] > 4 ? 0 : p[23];
    l.peer_pictures_lost = get_be16(p + 17);
    NetWindow& w = window_now();
    if (count_sequence(&l.last_quality_seq, &l.quality_seq_seen, get_be16(p + 19), &w.quality_expected,
                       &w.quality_received)) {
        // The two clocks do not share a zero, so this value means nothing alone; only differences
        // between such values do, as the clocks' offset cancels out. Late and repeated reports do
        // not get here.
        const int32_t one_way = int32_t(now - their_clock);
        if (!w.has_samples || one_way < w.smallest) w.smallest = one_way;
        if (!w.has_samples || one_way > w.largest) w.largest = one_way;
        w.has_samples = 1;
    }
}

// A hello or quality packet from another source moves the peer's address only when its sender
// clock is newer than any seen, at most once a second: a captured packet replayed from
// elsewhere cannot take the set's packets away.
static int may_move_peer(int kind, const uint8_t* p, uint32_t now) {
    // Chat, acknowledgements and leaving notices carry no clock, so they cannot move the address.
    if (kind != SET_HELLO && kind != SET_QUALITY) return 0;
    const uint32_t clock = get_le32(p + (kind == SET_HELLO ? 5 : 3));
    NetSet& n = netset;
    // The signed difference keeps the order right when the millisecond clock wraps. An equal clock
    // is refused as well.
    if (n.newest_peer_clock_seen && int32_t(clock - n.newest_peer_clock) <= 0) return 0;
    if (n.peer_moved_at && now - n.peer_moved_at < 1000) return 0;
    return 1;
}

static void note_clock(int kind, const uint8_t* p) {
    if (kind != SET_HELLO && kind != SET_QUALITY) return;
    const uint32_t clock = get_le32(p + (kind == SET_HELLO ? 5 : 3));
    NetSet& n = netset;
    if (!n.newest_peer_clock_seen || int32_t(clock - n.newest_peer_clock) > 0) n.newest_peer_clock = clock;
    n.newest_peer_clock_seen = 1;
}

// The take_ functions read fixed offsets and rely on this check having passed. An unknown kind
// gives 0 and is dropped as a wrong length.
static int exact_length(int kind, int length) {
    switch (kind) {
    case SET_HELLO:
        return length == SET_HELLO_BYTES;
    case SET_LEAVING:
        return length == SET_LEAVING_BYTES;
    case SET_CHAT:
        return length >= SET_CHAT_BYTES && length <= int(SET_CHAT_BYTES) + int(NETSET_CHAT_TEXT);
    case SET_CHAT_ACK:
        return length == SET_ACK_BYTES;
    case SET_QUALITY:
        return length == SET_QUALITY_BYTES;
    default:
        return 0;
    }
}

static void read_locked(const uint8_t* p, int length, const sockaddr_in& source) {
    NetSet& n = netset;
    // Without a set, or while watching, datagrams are dropped here and not counted as refusals.
    if (n.state == NETSET_NONE || n.counters[C_WATCHING] || length <= 0) return;
    if (p[0] == 'G') {
        // Rollback packets carry no tag of ours, so the sender's address is the test, and it
        // counts only once a signed packet has made the peer heard.
        if (!n.peer_heard || !same_address(source, n.peer_address)) {
            refuse(REFUSED_SENDER);
            return;
        }
        // The sequence number lies in bytes 3 and 4. A shorter packet is not counted but still
        // goes to the ring.
        if (length > 5) {
            NetWindow& w = window_now();
            count_sequence(&n.line.last_rollback_seq, &n.line.rollback_seq_seen, get_le16(p + 3),
                           &w.rollback_expected, &w.rollback_received);
        }
        netset_inbound_put(p + 1, length - 1, &source);
        return;
    }
    // Fifteen bytes are a header and a tag with no body. Anything shorter would put the tag
    // pointer below in the wrong place.
    if (length < 15 || p[0] != 'V' || p[1] != 'Q') {
        refuse(length < 15 ? REFUSED_LENGTH : REFUSED_TAG);
        return;
    }
    uint8_t tag[NETSET_TAG_SIZE];
    const uint8_t* given = p + length - NETSET_TAG_SIZE;
    // The tag is checked before the kind or any field is used. When nothing can be signed here,
    // nothing is accepted either.
    if (!netset_sign(p, length - NETSET_TAG_SIZE, tag) ||
        !equal_in_constant_time(tag, given, NETSET_TAG_SIZE)) {
        refuse(REFUSED_TAG);
        return;
    }
    // Our own packet coming back is dropped. Chat texts and acknowledgements are left out of
    // the rule: both sides send byte-identical ones whenever their counts are alike (the same
    // number expected), and dropping those would stop the chat.
    const int kind = p[2];
    // Both sides sign with the same key, so our own packet sent back would pass the tag check; its
    // remembered tag is what tells it apart.
    if (kind != SET_CHAT && kind != SET_CHAT_ACK && sent_by_us(given)) {
        refuse(REFUSED_SENDER);
        return;
    }
    if (!exact_length(kind, length)) {
        refuse(REFUSED_LENGTH);
        return;
    }
    const uint32_t now = netset_now();
    if (!same_address(source, n.peer_address)) {
        if (!may_move_peer(kind, p, now)) {
            refuse(REFUSED_SENDER);
            return;
        }
        // From here on our packets go to the new address, and rollback packets are accepted from
        // it alone.
        n.peer_address = source;
        n.peer_moved_at = now;
        const uint32_t a = ntohl(source.sin_addr.s_addr);
        log_line("online: the other's packets come from %u.%u.%u.%u:%d (taken)", a >> 24, (a >> 16) & 255,
                 (a >> 8) & 255, a & 255, int(ntohs(source.sin_port)));
    }
    // Has to follow may_move_peer: noted earlier, this packet's own clock would be the newest
    // seen, and the move would be refused.
    note_clock(kind, p);
    // Reached only by control packets that passed every check above; rollback packets leave it
    // alone.
    n.last_heard = now;
    switch (kind) {
    case SET_HELLO:
        take_hello(p, now);
        break;
    case SET_LEAVING:
        n.peer_gone = 1;
        n.end_word = "gone";
        break;
    case SET_CHAT:
        take_chat(p, length);
        break;
    case SET_CHAT_ACK:
        take_ack(p);
        break;
    case SET_QUALITY:
        take_quality(p, now);
        break;
    default:
        break;
    }
}

void netset_packet_in(const uint8_t* bytes, int length, const sockaddr_in* source) {
    if (!bytes || !source || length <= 0) return;
    netset_lock();
    read_locked(bytes, length, *source);
    netset_unlock();
}

// ---- Assessing the other's packets, pictures lost and the HUD's marks.

static void assess(uint32_t now) {
    NetLine& l = netset.line;
    // Runs at most once a second however often the marks are asked for. The caller holds the set
    // lock.
    if (l.assessed && now - l.assessed_at < 1000) return;
    l.assessed = 1;
    l.assessed_at = now;
    uint32_t expected = 0, received = 0;
    int32_t largest[NETSET_WINDOWS], holding = 0, smallest = 0;
    for (const NetWindow& w : l.windows) {
        expected += w.rollback_expected;
        // Received is held to expected in each window, so the unsigned subtraction below cannot
        // wrap.
        received += w.rollback_received < w.rollback_expected ? w.rollback_received : w.rollback_expected;
        if (w.has_samples) {
            if (!holding || w.smallest < smallest) smallest = w.smallest;
            largest[holding++] = w.largest;
        }
    }
    int loss = 0;
    if (expected) {
        // A rounded percentage: 291 of 300 gives (900 + 150) / 300 = 3. The next line raises a
        // real loss that rounds to 0, such as 1 in 1000, to 1.
        loss = int(((expected - received) * 100 + expected / 2) / expected);
        if (loss == 0 && received < expected) loss = 1;
    }
    // Stays -1 with fewer than two windows holding samples, and so sets no flag.
    int spread = -1;
    if (holding >= 2) {
        // the second largest of the windows' largest one-way times
        int32_t first = largest[0], second = largest[1];
        if (second > first) {
            const int32_t t = first;
            first = second;
            second = t;
        }
        for (int i = 2; i < holding; ++i) {
            if (largest[i] > first) {
                second = first;
                first = largest[i];
            } else if (largest[i] > second)
                second = largest[i];
        }
        // Using the second largest keeps one bad second from counting alone. Largest times of 140,
        // 95 and 90 over a smallest of 50 give 45, which sets bit 2 but not bit 4.
        spread = second - smallest;
    }
    int flags = 0;
    // Under 100 expected packets a few missing ones would look like a heavy loss, so no flag is
    // set.
    if (loss > 0 && expected >= 100) flags |= 1;
    if (spread > 30) flags |= 2;
    if (spread > 60) flags |= 4;
    if (flags & 1) {
        l.own_measured_loss = loss;
        l.loss_seen_at = now;
    }
    if (flags & 2) l.spikes_seen_at = now;
    if (flags & 4) l.large_seen_at = now;
    const int before = l.flags_for_theirs;
    // Each bit stays on until five seconds have passed since it was last seen, which keeps the
    // marks from flickering. A time of 0 means it was never seen.
    int held = 0;
    if (l.loss_seen_at && now - l.loss_seen_at < 5000) held |= 1;
    if (l.spikes_seen_at && now - l.spikes_seen_at < 5000) held |= 2;
    if (l.large_seen_at && now - l.large_seen_at < 5000) held |= 4;
    l.flags_for_theirs = held;
    // Logs only when a bit appears that was not among the held ones, so a lasting trouble is
    // logged once.
    if (flags & ~before)
        log_line("online: the other's packets come badly (Rollnet's: %u of %u in the last seconds; their "
                 "time on the way "
                 "swinging by %d ms)",
                 received, expected, spread);
}

// Counts frames of running rounds alone. At 60 frames a second, 15 frames make a quarter second
// and 600 make the ten seconds after which a new figure is worked out.
void netset_note_pictures_lost(int lost, int round_runs) {
    if (!round_runs) return;
    netset_lock();
    NetLine& l = netset.line;
    l.pic_frames++;
    l.quarter_frames++;
    if (lost) {
        l.pic_lost++;
        l.quarter_lost++;
    }
    if (l.quarter_frames >= 15) {
        if (l.quarter_lost) l.quarters_with_loss++;
        l.quarter_frames = l.quarter_lost = 0;
    }
    if (l.pic_frames < 600) {
        netset_unlock();
        return;
    }
    const uint32_t frames = l.pic_frames, lost_n = l.pic_lost, quarters = l.quarters_with_loss;
    const double per_second = double(frames - lost_n) * 60.0 / double(frames);
    const int before = l.pictures_lost_shown;
    // In tenths of a picture a second: 30 lost of 600 frames leave 57.0, stored as 570. Losses in
    // fewer than three quarter seconds give 0, which means not shown.
    l.pictures_lost_shown = quarters >= 3 ? int(per_second * 10.0 + 0.5) : 0;
    const int shown = l.pictures_lost_shown;
    l.pic_frames = l.pic_lost = l.quarters_with_loss = 0;
    netset_unlock();
    if (lost_n || before)
        log_line("online: the last %u frames of rounds: %u pictures lost, %u quarter seconds with one, %.2f "
                 "pictures a "
                 "second%s",
                 frames, lost_n, quarters, per_second, shown ? ": shown" : ": not shown");
}

struct SideMarks {
    int numbers[5];
};
int netset_watch_side_numbers(int side, int numbers[5]);

// side is zero-based here while NetSet's is 1 or 2. Returns nonzero when there is a picture figure
// or a flag to show; the out pointers may be null.
int netset_line_marks(int side, int* pictures_lost, int* flags, int* loss) {
    int p = 0, f = 0, l = 0;
    if (netset_is_watching()) {
        int numbers[5] = {};
        netset_watch_side_numbers(side, numbers);
        p = numbers[0];
        f = numbers[1];
        l = numbers[2];
    } else {
        netset_lock();
        const NetSet& n = netset;
        const int own = side == n.side - 1;
        // The assessment hangs on the call for side 0, so asking for both sides runs it once.
        // Without that call the flags sent to the other would not be renewed.
        if (side == 0) assess(netset_now());
        if (own) {
            p = n.line.pictures_lost_shown;
            f = lobby_own_line_flags();
            l = lobby_own_loss();
        } else {
            p = n.line.peer_pictures_lost;
            f = n.line.peer_own_flags;
            l = n.line.peer_own_loss;
        }
        netset_unlock();
    }
    if (pictures_lost) *pictures_lost = p;
    if (flags) *flags = f;
    if (loss) *loss = l;
    return p || f;
}

// Marks the connection between the players only when neither side's own line is flagged; otherwise
// flags and loss are both 0, as the trouble already shows at that side.
int netset_link_marks(int* loss) {
    int flags = 0, worst = 0;
    if (netset_is_watching()) {
        int a[5] = {}, b[5] = {};
        netset_watch_side_numbers(0, a);
        netset_watch_side_numbers(1, b);
        if (!a[1] && !b[1]) {
            flags = a[3] | b[3];
            worst = a[4] > b[4] ? a[4] : b[4];
        }
    } else {
        netset_lock();
        const NetLine& l = netset.line;
        if (!lobby_own_line_flags() && !l.peer_own_flags) {
            flags = l.peer_flags_for_ours | l.flags_for_theirs;
            // A loss figure counts only while its loss bit is set, since the stored percentage
            // outlives the trouble. The larger of the two directions is given.
            if (l.peer_flags_for_ours & 1) worst = l.peer_loss_of_ours;
            if ((l.flags_for_theirs & 1) && l.own_measured_loss > worst) worst = l.own_measured_loss;
        }
        netset_unlock();
    }
    if (loss) *loss = worst;
    return flags;
}

void netset_pictures_lost(int lost) {
    // Watchers and sets that are not running add nothing, so the figure sent to the other covers
    // only frames this side played.
    if (netset_state() != NETSET_RUNNING || netset_is_watching()) return;
    netset_note_pictures_lost(lost, roll_fight_running());
}
