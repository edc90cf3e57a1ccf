// The online inputs trace ("online_inputs.txt" in the logs folder) and the test line: a bad
// line simulated between the UDP socket and the set's packet reader, and the other test
// features. Both run in the program: every set played writes its trace (the record of the last
// set, for finding a fault a player reports), and every datagram of a set passes the test line.
// The test settings come only from the environment (VEXA_ONLINE_TEST_*, read as a set begins);
// the program never sets them, and with none set every datagram reaches the reader at once.
#include <winsock2.h>
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/cfg.h"
#include "base/log.h"

NetsetTestSettings netset_test_settings = NETSET_TEST_OFF;

static int env_int(const char* name, int fallback) {
    char text[32];
    const DWORD n = GetEnvironmentVariableA(name, text, sizeof text);
    if (n == 0 || n >= sizeof text) return fallback;
    return atoi(text);
}

void netset_test_settings_read(void) {
    NetsetTestSettings& t = netset_test_settings;
    t = NETSET_TEST_OFF;
    t.loss = env_int("VEXA_ONLINE_TEST_LOSS", 0);
    t.delay_ms = env_int("VEXA_ONLINE_TEST_DELAY", 0);
    t.jitter_ms = env_int("VEXA_ONLINE_TEST_JITTER", 0);
    t.spike_ms = env_int("VEXA_ONLINE_TEST_SPIKES", 0);
    t.stop_frames = env_int("VEXA_ONLINE_TEST_STOP_FRAMES", -1);
    t.stop_ms = env_int("VEXA_ONLINE_TEST_STOP_MS", 0);
    t.extra_rtt_ms = env_int("VEXA_ONLINE_TEST_EXTRA_RTT", 0);
    t.extra_rtt_from = env_int("VEXA_ONLINE_TEST_EXTRA_RTT_FROM", 0);
    t.feed_drop = env_int("VEXA_ONLINE_TEST_FEED_DROP", 0);
    t.feed_drop_from = env_int("VEXA_ONLINE_TEST_FEED_DROP_FROM", 0);
    t.feed_drop_taken = env_int("VEXA_ONLINE_TEST_FEED_DROP_TAKEN", 0);
    t.marks = env_int("VEXA_ONLINE_TEST_MARKS", 0);
    t.players = env_int("VEXA_ONLINE_TEST_PLAYERS", 0);
    t.checks = env_int("VEXA_ONLINE_TEST_CHECKS", 0);
    t.loss_once_running = env_int("VEXA_ONLINE_TEST_LOSS_ONCE_RUNNING", 0);
    if (t.loss < 0) t.loss = 0;
    if (t.delay_ms < 0) t.delay_ms = 0;
    if (t.jitter_ms < 0) t.jitter_ms = 0;
    if (t.spike_ms < 0) t.spike_ms = 0;
}

int netset_state_checks(void) {
    return netset_test_settings.checks != 0;
}

int32_t netset_test_extra_rtt(void) {
    const NetsetTestSettings& t = netset_test_settings;
    return t.extra_rtt_ms > 0 && netset.set_frame >= uint32_t(t.extra_rtt_from) ? t.extra_rtt_ms : 0;
}

// ---- The filter.
struct Queued {
    uint32_t due;
    int32_t length;
    sockaddr_in source;
    uint8_t bytes[1500];
};
enum { QUEUE_SLOTS = 512 };
static Queued queue[QUEUE_SLOTS];
static int32_t queue_read, queue_count;
static uint32_t loss_x = 1, jitter_x = 7, spike_x = 11;
static int32_t spikes_started;
static uint32_t next_spike, spike_end, spike_size;
static int32_t stop_state; // 0 flowing, 2 stopped
static uint32_t stop_began;
static uint32_t stop_frames_counted;
// The test players' check: its line logged this set, the last frame counted.
static struct {
    int32_t logged;
    uint32_t last_frame;
    int32_t counted_once;
} players_check;

static uint32_t draw(uint32_t* x) {
    *x = *x * 1103515245u + 12345u;
    return *x >> 16;
}

void netset_test_reset(void) {
    netset_lock();
    queue_read = queue_count = 0;
    loss_x = 1;
    jitter_x = 7;
    spike_x = 11;
    spikes_started = 0;
    next_spike = spike_end = spike_size = 0;
    stop_state = 0;
    stop_frames_counted = 0;
    memset(&players_check, 0, sizeof players_check);
    netset_unlock();
}

// Under the set lock: 1 while the packets are stopped.
static int stopped_locked(uint32_t now) {
    if (stop_state != 2) return 0;
    const int length = netset_test_settings.stop_ms;
    if (length > 0 && now - stop_began >= uint32_t(length)) {
        stop_state = 0;
        log_line("online test: the set's packets flow again after %d ms", length);
        return 0;
    }
    return 1;
}

int netset_test_stopped(void) {
    if (__atomic_load_n(&stop_state, __ATOMIC_RELAXED) != 2) return 0;
    netset_lock();
    const int s = stopped_locked(netset_now());
    netset_unlock();
    return s;
}

// The packet stop's count: each frame run while a round runs (the refresh calls it).
void netset_test_count_frame(int round_runs) {
    const int at = netset_test_settings.stop_frames;
    if (at < 0 || !round_runs) return;
    netset_lock();
    const uint32_t counted = ++stop_frames_counted;
    const uint32_t frame = netset.set_frame;
    if (counted == uint32_t(at) && stop_state == 0) {
        stop_state = 2;
        stop_began = netset_now();
        netset_unlock();
        log_line(
            "online test: the set's packets stop both ways %d frames into the first round (set frame %u)", at,
            frame);
        return;
    }
    netset_unlock();
}

void netset_test_filter(const uint8_t* bytes, int length, const sockaddr_in* source) {
    const NetsetTestSettings& t = netset_test_settings;
    const uint32_t now = netset_now();
    netset_lock();
    if (stopped_locked(now)) {
        netset_unlock();
        return;
    }
    // A loss held back until the set's frames run leaves the handshake whole: its lost requests
    // would each wait two seconds to go again.
    const int losing = t.loss > 0 && (!t.loss_once_running || netset.session_running);
    if (losing && int(draw(&loss_x) % 100) < t.loss) {
        netset_unlock();
        return;
    }
    if ((t.delay_ms || t.jitter_ms || t.spike_ms) && length <= 1500) {
        uint32_t extra = 0;
        if (t.spike_ms) {
            if (!spikes_started) {
                spikes_started = 1;
                next_spike = now + 2000 + draw(&spike_x) % 6001;
            }
            if (spike_end && int32_t(now - spike_end) >= 0) {
                spike_end = 0;
                next_spike = now + 2000 + draw(&spike_x) % 6001;
            }
            if (!spike_end && int32_t(now - next_spike) >= 0) {
                const uint32_t lasting = 200 + draw(&spike_x) % 601;
                const uint32_t half = uint32_t(t.spike_ms) / 2;
                spike_size = half + draw(&spike_x) % (uint32_t(t.spike_ms) - half + 1);
                spike_end = now + lasting;
                log_line("online test: a latency spike of %u ms for %u ms", spike_size, lasting);
            }
            if (spike_end) extra = spike_size;
        }
        if (queue_count < QUEUE_SLOTS) {
            Queued& q = queue[(queue_read + queue_count) % QUEUE_SLOTS];
            q.due = now + uint32_t(t.delay_ms) +
                    (t.jitter_ms ? draw(&jitter_x) % uint32_t(t.jitter_ms + 1) : 0) + extra;
            q.length = length;
            q.source = *source;
            memcpy(q.bytes, bytes, size_t(length));
            queue_count++;
        }
        netset_unlock();
        return;
    }
    netset_unlock();
    netset_packet_in(bytes, length, source);
}

void netset_test_deliver(void) {
    for (;;) {
        const uint32_t now = netset_now();
        netset_lock();
        if (queue_count == 0 || int32_t(now - queue[queue_read].due) < 0) {
            netset_unlock();
            return;
        }
        static Queued taken;
        taken = queue[queue_read];
        queue_read = (queue_read + 1) % QUEUE_SLOTS;
        queue_count--;
        const int stopped = stopped_locked(now);
        netset_unlock();
        if (!stopped) netset_packet_in(taken.bytes, taken.length, &taken.source);
    }
}

// ---- The test players: the own word made here instead of read from the controls, each side
// pressing only its own buttons, so that a word holding the other side's shows at once where
// the two players' buttons got mixed.

static const uint32_t SIDE_TEST_MASK[2] = {0x790, 0x67};

uint32_t netset_test_side_mask(int side) {
    return SIDE_TEST_MASK[side == 2 ? 1 : 0];
}

// The fixed script of each side: (word, frames) steps over and over. The steps' lengths differ
// between the sides and from step to step, so that a guess that the other's word stays as it
// was is often wrong.
struct ScriptStep {
    uint16_t word, frames;
};
static const ScriptStep SCRIPT_1[] = {{0x010, 6}, {0x110, 3}, {0x080, 9}, {0x090, 2}, {0x200, 5}, {0x000, 2},
                                      {0x410, 4}, {0x080, 1}, {0x300, 7}, {0x010, 3}, {0x490, 2}, {0x100, 5}};
static const ScriptStep SCRIPT_2[] = {{0x020, 5}, {0x021, 2}, {0x040, 8}, {0x004, 1}, {0x062, 4}, {0x000, 3},
                                      {0x001, 6}, {0x024, 2}, {0x042, 9}, {0x020, 1}, {0x005, 3}, {0x061, 4}};

template <size_t N> static uint32_t script_word(const ScriptStep (&steps)[N], uint32_t frame) {
    uint32_t cycle = 0;
    for (const ScriptStep& s : steps)
        cycle += s.frames;
    uint32_t at = frame % cycle;
    for (const ScriptStep& s : steps) {
        if (at < s.frames) return s.word;
        at -= s.frames;
    }
    return 0;
}

uint32_t netset_test_player_word(int side, uint32_t set_frame) {
    const uint32_t mask = netset_test_side_mask(side);
    if (netset_test_settings.players == 2)
        return (side == 2 ? script_word(SCRIPT_2, set_frame) : script_word(SCRIPT_1, set_frame)) & mask;
    // The hash's high bits: its low ones repeat with short periods from frame to frame.
    const uint32_t h = (set_frame + 1) * 0x9E3779B1u;
    return (h >> 21) & mask;
}

void netset_test_players_check(uint32_t set_frame, uint32_t word) {
    if (!netset_test_settings.players) return;
    if (!(word & ~netset_test_side_mask(netset.side))) return;
    if (players_check.counted_once && players_check.last_frame == set_frame) return;
    players_check.counted_once = 1;
    players_check.last_frame = set_frame;
    netset.counters[C_TEST_FAILURES]++;
    if (players_check.logged) return;
    players_check.logged = 1;
    log_line("online: TEST FAILED: set frame %u's own buttons %03X have the other side's in them", set_frame,
             word);
}

const char* netset_test_players_ending(void) {
    if (!netset_test_settings.players) return "";
    return netset.counters[C_TEST_FAILURES] ? "; TEST: the other side's buttons among the player's"
                                            : "; test buttons kept apart";
}

// ---- The trace.
static FILE* trace_file;
static LARGE_INTEGER trace_base, trace_frequency;

void netset_trace_open(int side) {
    if (trace_file) fclose(trace_file);
    trace_file = fopen(cfg_logs_path("online_inputs.txt"), "w");
    if (!trace_file) {
        log_line("online: the inputs trace cannot be opened");
        return;
    }
    QueryPerformanceFrequency(&trace_frequency);
    QueryPerformanceCounter(&trace_base);
    fprintf(trace_file,
            "# side %d (Rollnet); S given to Rollnet (the controller as each frame read it), F frame run, H "
            "held, B "
            "rolled back, G the fighters after a frame, U the controls not read (1) or read again (0)\n",
            side);
}

void netset_trace_close(void) {
    if (!trace_file) return;
    fclose(trace_file);
    trace_file = nullptr;
}

void netset_trace(const char* format, ...) {
    if (!trace_file || !format || !format[0]) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double ms = double(now.QuadPart - trace_base.QuadPart) * 1000.0 / double(trace_frequency.QuadPart);
    fprintf(trace_file, "%c %.2f", format[0], ms);
    va_list args;
    va_start(args, format);
    vfprintf(trace_file, format + 1, args);
    va_end(args);
    fputc('\n', trace_file);
}

void netset_trace_fighters(uint32_t frame, int again) {
    if (!trace_file) return;
    const int own = netset.side - 1 == 1 ? 1 : 0;
    const Pad* pad = reinterpret_cast<const Pad*>(gmem_pad(netset.side + 3));
    const Fighter* a = reinterpret_cast<const Fighter*>(gmem_fighter(own));
    const Fighter* b = reinterpret_cast<const Fighter*>(gmem_fighter(1 - own));
    auto state_byte = [](const Fighter* f, int i) { return unsigned((f->state >> (8 * i)) & 0xFF); };
    netset_trace("G %u %X %d %X %X.%X.%X %X:%X %u %X.%X.%X %X:%X %u", frame, unsigned(pad->held), again,
                 unsigned(pad->pressed), state_byte(a, 1), state_byte(a, 2), state_byte(a, 3),
                 unsigned(a->animation_bank), unsigned(a->animation_number), unsigned(a->combo_hits),
                 state_byte(b, 1), state_byte(b, 2), state_byte(b, 3), unsigned(b->animation_bank),
                 unsigned(b->animation_number), unsigned(b->combo_hits));
}
