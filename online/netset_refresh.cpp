// The set's refresh: the session's poll (which may roll back and run frames again), the own
// input word, both players' synchronized words, holds, the KO hold of a round decided on a
// guess, the dynamic input delay, and the frame stretch that keeps both programs level.
#include <windows.h>

#include <math.h>
#include <string.h>

#include "online/netset_hooks.h"
#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "online/roll.h"
#include "rollnet/rollnet.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/snd_glue.h"

// Decides at each refresh whether the online set runs one more game frame, and on which buttons.
// netset_refresh polls Rollnet, whose callbacks may roll the game back and rerun frames inside the
// poll, waits out a KO hold, hands in the own word and fetches both players' words; it returns 1
// when a frame may run and 0 when the refresh is held. On the way it gathers the samples behind
// the dynamic delay and the reasons for holds, which the queries further down read. What must last
// between refreshes sits in the record r, given its starting values by netset_refresh_reset.
enum : uint32_t { OWN_MASK = 0xF84FF7FFu };
enum { HOLD_RAN = -1, HOLD_SYNC = 0, HOLD_LIMIT = 1, HOLD_REFUSED = 3, HOLD_KO = 4 };

// Touched without the set lock throughout; what is shared under the lock lives in netset instead.
struct Refresh {
    // dynamic delay
    int32_t target, decided;
    // would_ sums the depth a rollback would have had without delay, came_ the depth of the
    // rollbacks that happened; decide divides both by their counts and clears them.
    double would_sum, came_sum;
    int32_t would_count, came_count;
    uint32_t last_sampled;
    int32_t sampled_once;
    int32_t was_fight, was_fighting;
    int32_t waiting;
    uint32_t wait_frame;
    // Set frame of the last step down; the next one must lie at least 15 set frames later.
    uint32_t last_step_down;
    int32_t inputs_added;
    // The last two own words Rollnet accepted, newest in [1].
    uint32_t last_words[2];
    // holds
    int32_t last_hold;
    uint32_t holds[5];
    uint32_t hold_first_tick;
    int32_t hold_tick_set;
    uint32_t heard_ago_at_run; // ms since the other was heard when the run of holds began
    // Clock times at which the warnings lapse; 0 means none was raised.
    uint32_t own_warning_until, other_warning_until;
    int32_t slow_run;
    int32_t controls_read;
    uint32_t held_frames_counted, last_held_frame_counted;
    int32_t held_frame_counted_once;
    // KO hold
    int32_t ko_frame; // -1 none
    int32_t ko_refreshes;
    uint32_t ko_holds;
    int32_t round_over, health_out; // noted for the bookkeeping
    // frame stretch
    double average;
    int32_t samples;
    double stretch_total, stretch_largest;
    // frame stamps
    int64_t pending_stamp, frame_stamp;
    int32_t frame_ran;
};
static Refresh r;

void netset_refresh_reset(void) {
    memset(&r, 0, sizeof r);
    // -1, because the zero left by memset would read as HOLD_SYNC, and in ko_frame as a KO hold on
    // set frame 0.
    r.last_hold = HOLD_RAN;
    r.ko_frame = -1;
    r.controls_read = 1;
}

void netset_roll_stats(int32_t* rollbacks, int32_t* deepest, int32_t* last, int32_t* again);
int32_t netset_take_rerun_depth(void);

// ---- What the game shows.
static const GameState* gs(void) {
    return game_state();
}
int netset_fight_under_way(void) {
    const GameState* g = gs();
    return g && g->mode[1] == 1 && g->mode[2] == 2 && g->mode[3] == 2;
}
int netset_fighting_phase(void) {
    // The second gs() needs no null check: netset_fight_under_way has already returned 0 when
    // there is no game state.
    return netset_fight_under_way() && gs()->phase[0] == 4;
}
int netset_round_over(void) {
    const GameState* g = gs();
    return g && g->time_up != 0;
}
int netset_health_out(void) {
    for (int i = 0; i < 2; ++i)
        if (int16_t(reinterpret_cast<const Fighter*>(gmem_fighter(i))->health) < 0) return 1;
    return 0;
}

// ---- Queries the bookkeeping and the glue share.
int32_t netset_ko_frame(void) {
    return r.ko_frame;
}
void netset_ko_hold_begin(int32_t frame) {
    r.ko_frame = frame;
    // The count must start anew with each hold, since 300 refreshes end it even without the
    // other's buttons.
    r.ko_refreshes = 0;
}
void netset_refresh_noted(int* round_over, int* health_out) {
    *round_over = r.round_over;
    *health_out = r.health_out;
}
void netset_refresh_stats(uint32_t holds[5], uint32_t* ko_holds, uint32_t* held_frames, double* stretch_total,
                          double* stretch_largest) {
    memcpy(holds, r.holds, sizeof r.holds);
    *ko_holds = r.ko_holds;
    *held_frames = r.held_frames_counted;
    *stretch_total = r.stretch_total;
    *stretch_largest = r.stretch_largest;
}

int netset_ko_held(void) {
    return netset_state() == NETSET_RUNNING && r.ko_frame >= 0;
}

void netset_check_ending(void);
void netset_check_decided(void);
void netset_feed_add(uint32_t frame, uint32_t word);
void netset_test_count_frame(int round_runs);
int netset_watch_refresh(uint32_t pad_words[2]);

// Indexed by the HOLD_ values, like hold_letters. No value here is 2, but its slot keeps 3 and 4
// in place.
static const char* const hold_words[] = {"still synchronizing", "too far ahead of the other's presses",
                                         "letting the other game catch up", "Rollnet refused", ""};
static const char hold_letters[] = {'S', 'L', 'A', 'O', 'K'};

static int32_t confirmed(void) {
    // Stays -1 without a session. That is below any set frame, so whoever waits for a frame to be
    // confirmed goes on waiting.
    int32_t c = -1;
    if (netset.session) rollnet_get_confirmed_frame(netset.session, &c);
    return c;
}

static void set_delay(int delay, const char* direction) {
    // The lock covers the shared counter; Rollnet and the log are called after it is released.
    netset_lock();
    netset.counters[C_OWN_DELAY] = uint32_t(delay);
    const uint32_t frame = netset.set_frame;
    netset_unlock();
    rollnet_set_frame_delay(netset.session, netset.own_handle, delay);
    log_line("online: own delay %s to %d at set frame %u", direction, delay, frame);
}

// The target from the average would-have depth (rounded half up).
int netset_delay_target(double average) {
    // For example 2.4 becomes 2 and gives delay 0, 2.5 becomes 3 and gives 1, 4.5 gives 2 and 6.5
    // gives 3, the highest.
    const int a = int(floor(average + 0.5));
    return a >= 7 ? 3 : a >= 5 ? 2 : a >= 3 ? 1 : 0;
}

static void decide(const char* reason) {
    const double a = r.would_count ? r.would_sum / r.would_count : 0.0;
    const double came = r.came_count ? r.came_sum / r.came_count : 0.0;
    // Without samples the target is 0 rather than a division by zero.
    const int target = r.would_count ? netset_delay_target(a) : 0;
    const int delay = int(netset.counters[C_OWN_DELAY]);
    log_line(
        "online: Dynamic at set frame %u (%s): over %d frames a rollback would have gone %.2f frames back on "
        "average with no delay (the %d that came: %.2f back, delay %d in): delay %d (it was %d)",
        netset.set_frame, reason, r.would_count, a, r.came_count, came, delay, target, delay);
    r.target = target;
    // Cleared so that the next decision rests on samples taken after this one.
    r.would_sum = r.came_sum = 0;
    r.would_count = r.came_count = 0;
    r.decided = 1;
}

static void dynamic_decisions(uint32_t word) {
    const int fight = netset_fight_under_way(), fighting = netset_fighting_phase();
    if (fight && !r.was_fight && !r.decided) decide("the first match begins");
    // A rollback can bring the fighting phase back after it seemed over; the pending decision is
    // then dropped.
    if (fighting) r.waiting = 0;
    if (fight && r.was_fighting && !fighting && netset.set_frame > 0) {
        r.waiting = 1;
        // set_frame is the next frame to run, so the last one run is one less. Waiting until it is
        // confirmed lets the rollbacks of the round's last frames count too.
        r.wait_frame = netset.set_frame - 1;
    }
    if (r.waiting && confirmed() >= int32_t(r.wait_frame)) {
        r.waiting = 0;
        decide("a round's fight over");
    }
    r.was_fight = fight;
    r.was_fighting = fighting;
    // The delay moves outside the fighting phase, one step per call, towards the target decided
    // last.
    if (fighting || !r.decided) return;
    const int delay = int(netset.counters[C_OWN_DELAY]);
    // A step up leaves a frame without a word: at set frame 100, going from 1 to 2, the last word
    // was for frame 100 and this one is for 102. Two equal words before the gap mean no press is
    // changing there.
    if (delay < r.target && (r.inputs_added < 2 || r.last_words[0] == r.last_words[1])) {
        set_delay(delay + 1, "up");
    } else if (delay > r.target && r.inputs_added >= 1 && word == r.last_words[1] &&
               netset.set_frame - r.last_step_down > 14) {
        // A step down aims this word at the same frame as the last one, so the two must be equal
        // or a press would be lost.
        r.last_step_down = netset.set_frame;
        set_delay(delay - 1, "down");
    }
}

static int held(int kind, uint32_t now) {
    // A limit hold is not counted here because netset_refresh has counted it before calling;
    // counting twice would make the run skip 1, the value the next step looks for.
    if (kind == HOLD_SYNC || kind == HOLD_REFUSED) {
        r.holds[kind]++;
        netset.counters[C_HELD_RUN]++;
    }
    if (netset.counters[C_HELD_RUN] == 1) r.heard_ago_at_run = netset_since(now, netset.last_heard);
    if (kind == HOLD_LIMIT || kind == HOLD_REFUSED) {
        if (!r.hold_tick_set) {
            r.hold_tick_set = 1;
            r.hold_first_tick = now;
        }
        // Holds must last 100 ms without a frame between them before the warning shows; each later
        // one extends it by a second.
        if (now - r.hold_first_tick > 99) r.other_warning_until = now + 1000;
    }
    r.last_hold = kind;
    netset_trace("H %u %c", netset.set_frame, hold_letters[kind]);
    // Logs at 30 refreshes, then at 300, 600 and so on. netset_refresh logs the resumption from 30
    // on, so the two lines pair up.
    const uint32_t run = netset.counters[C_HELD_RUN];
    if (run == 30 || (run && run % 300 == 0))
        log_line("online: the set held at set frame %u for %u refreshes (%s; the other heard %u ms ago)",
                 netset.set_frame, run, hold_words[kind], netset_since(now, netset.last_heard));
    return 0;
}

int netset_refresh(uint32_t pad_words[2], int controls_read) {
    // Outside a running set the answer is 1 with pad_words untouched, so the caller's own buttons
    // stand.
    if (netset_state() != NETSET_RUNNING) return 1;
    if (netset_is_watching()) return netset_watch_refresh(pad_words);
    if (!netset.session) return 0;
    NetSet& n = netset;
    const uint32_t now = netset_now();
    if ((controls_read != 0) != (r.controls_read != 0)) {
        r.controls_read = controls_read != 0;
        netset_trace("U %u %d", n.set_frame, controls_read ? 0 : 1);
    }
    // The test players press whether the controls were read or not (the window behind another).
    uint32_t word = netset_test_settings.players ? netset_test_player_word(n.side, n.set_frame)
                    : controls_read              ? (pad_words[0] | pad_words[1]) & OWN_MASK
                                                 : 0;
    if (netset_test_hooks.own_word) word = netset_test_hooks.own_word(n.set_frame, word);
    const int dynamic = n.counters[C_DYNAMIC] != 0;

    // Sampling how far a rollback would have gone with no delay.
    if (dynamic && (!r.decided || netset_fighting_phase()) &&
        (!r.sampled_once || r.last_sampled != n.set_frame)) {
        // One sample per set frame, as a held refresh returns with the same number. With set frame
        // 100, delay 2 and frame 97 confirmed, the depth is 100 + 2 - 97 - 1 = 4: two guessed
        // frames plus the two the delay hid.
        const int32_t c = confirmed();
        if (c >= 0) {
            const int64_t d = int64_t(n.set_frame) + int64_t(n.counters[C_OWN_DELAY]) - c - 1;
            r.would_sum += double(d > 0 ? d : 0);
            r.would_count++;
            r.sampled_once = 1;
            r.last_sampled = n.set_frame;
        }
    }

    LARGE_INTEGER t0, t1, f;
    QueryPerformanceCounter(&t0);
    // Rollnet calls the load, advance and save callbacks from in here, so game state and set_frame
    // may differ afterwards. Whatever depends on them has to be read below this line.
    rollnet_idle(n.session, 0);
    QueryPerformanceCounter(&t1);
    QueryPerformanceFrequency(&f);
    const int poll_us = int((t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart);
    (void)poll_us;
    const int32_t depth = netset_take_rerun_depth();
    if (depth > 0) {
        roll_sound_rerun_end();
        if (dynamic && (!r.decided || netset_fighting_phase())) {
            r.came_sum += depth;
            r.came_count++;
        }
        // The frame gone back to: at set frame 120 with depth 4 it is 116.
        netset_trace("B %u %d", n.set_frame - uint32_t(depth), depth);
        snd_music_after_rollback();
    }

    // The KO hold.
    if (r.ko_frame >= 0) {
        r.ko_refreshes++;
        const int32_t c = confirmed();
        // Goes on holding until the KO frame is confirmed, or until the 300th refresh if the
        // other's buttons do not come.
        if (c < r.ko_frame && r.ko_refreshes < 300) {
            r.ko_holds++;
            r.last_hold = HOLD_KO;
            netset_trace("H %u %c", n.set_frame, 'K');
            return 0;
        }
        const int shown = netset_round_over() || netset_health_out();
        log_line("online: set frame %d %s after %d refreshes held: the round's end %s", r.ko_frame,
                 c >= r.ko_frame ? "sure (both players' buttons known)" : "NOT sure (held too long)",
                 r.ko_refreshes, shown ? "shown" : "undone (the true buttons made none)");
        roll_sound_release_held();
        const int32_t held_frame = r.ko_frame;
        // Cleared before the checks, so that netset_ko_frame and netset_ko_held no longer report a
        // hold while they run.
        r.ko_frame = -1;
        netset_check_ending();
        // A hold that ran out of time leaves the round unsure, so the decided check is left out.
        if (c >= held_frame) netset_check_decided();
    }
    r.round_over = netset_round_over();
    r.health_out = netset_health_out();

    if (dynamic) dynamic_decisions(word);

    const SessionResult added = rollnet_add_local_input(n.session, n.own_handle, &word, 4);
    // Rollnet did not take the word. Nothing advances, and the next refresh tries the same set
    // frame with freshly read buttons.
    if (added == ROLLNET_ERROR_PREDICTION_THRESHOLD) {
        r.holds[HOLD_LIMIT]++;
        n.counters[C_HELD_RUN]++;
        return held(HOLD_LIMIT, now);
    }
    if (added != ROLLNET_OK)
        return held(added == ROLLNET_ERROR_NOT_SYNCHRONIZED ? HOLD_SYNC : HOLD_REFUSED, now);
    netset_test_players_check(n.set_frame, word);
    r.last_words[0] = r.last_words[1];
    r.last_words[1] = word;
    r.inputs_added++;
    // Frame the word takes effect in: pressed at set frame 100 with delay 2, it belongs to 102.
    const uint32_t for_frame = n.set_frame + n.counters[C_OWN_DELAY];
    netset_lock();
    netset_feed_add(for_frame, word);
    netset_unlock();
    netset_trace("S %u %X 0", for_frame, word);
    uint32_t words[2] = {};
    if (rollnet_synchronize_input(n.session, words, sizeof words, nullptr) != ROLLNET_OK)
        return held(HOLD_REFUSED, now);
    if (n.counters[C_HELD_RUN] >= 30)
        log_line("online: the set going again at set frame %u after %u refreshes held", n.set_frame,
                 n.counters[C_HELD_RUN]);
    n.counters[C_HELD_RUN] = 0;
    r.hold_tick_set = 0;
    r.last_hold = HOLD_RAN;
    // The other's word reaches the game with the same bits as ours: the rest never travel.
    pad_words[0] = words[0] & OWN_MASK;
    // netset_advance_frame applies the same mask, so a frame gets the same bits when first run and
    // when rerun.
    pad_words[1] = words[1] & OWN_MASK;
    if (netset_hooks.replay_set_put_inputs)
        netset_hooks.replay_set_put_inputs(n.set_frame, pad_words[0], pad_words[1]);
    roll_sound_frame_begin(int32_t(n.set_frame), 0);
    const int round_runs = roll_fight_running();
    netset_trace("F %u 1 %d", n.set_frame, round_runs);
    netset_lock();
    // From here set_frame names the next frame, while the game is about to run the one before it.
    // The replay, sound and trace calls above need the old number.
    n.set_frame++;
    n.frames_run++;
    netset_unlock();
    // Taken over when a frame runs, not on held refreshes, so the estimate keeps measuring from
    // the last real frame.
    r.frame_stamp = r.pending_stamp;
    r.frame_ran = 1;
    netset_test_count_frame(round_runs);
    return 1;
}

void netset_frame_started(int64_t stamp) {
    r.pending_stamp = stamp;
}

double netset_frame_estimate(void) {
    // -1 tells the caller there is no estimate yet.
    if (!r.frame_ran || !r.frame_stamp || netset.set_frame == 0) return -1;
    LARGE_INTEGER now, f;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&f);
    double fraction = double(now.QuadPart - r.frame_stamp) * 60.0 / double(f.QuadPart);
    if (fraction < 0) fraction = 0;
    // Without this cap a long hold would let the estimate run on past a frame that has not run.
    // With set_frame 101, delay 2 and half a frame gone by, the result is 102.5.
    if (fraction > 1) fraction = 1;
    return double(netset.set_frame) - 1 + fraction + netset.counters[C_OWN_DELAY];
}

double netset_frame_stretch(void) {
    NetSet& n = netset;
    if (netset_state() != NETSET_RUNNING || netset_is_watching() || !n.session_running || !n.session)
        return 0;
    netset_lock();
    const NetLine& l = n.line;
    int have_ring = 0;
    double estimate = 0;
    // Five samples are needed before the ring is trusted over Rollnet's own statistics.
    if (l.ring_count >= 5) {
        int best = 0;
        int32_t smallest_rtt = l.ring[0].round_trip;
        for (int i = 1; i < l.ring_count; ++i) {
            if (l.ring[i].offset < l.ring[best].offset) best = i;
            if (l.ring[i].round_trip < smallest_rtt) smallest_rtt = l.ring[i].round_trip;
        }
        // Half the smallest round trip, turned into frames at 60 a second, is taken off: 50 ms
        // there and back is 1.5 frames.
        estimate = l.ring[best].advantage - smallest_rtt * 0.5 * 60.0 / 1000.0;
        have_ring = 1;
    }
    netset_unlock();
    SessionStats stats;
    if (rollnet_get_network_stats(n.session, n.peer_handle, &stats) == ROLLNET_OK) {
        const double value = (stats.remote_advantage - stats.local_advantage) * 0.5;
        r.samples++;
        const int k = r.samples < 60 ? r.samples : 60;
        // A plain mean over the first 60 samples, then a moving one in which each new value weighs
        // 1/60. A ring estimate replaces it outright.
        r.average += (value - r.average) / k;
        if (have_ring) r.average = estimate;
    }
    const double threshold = have_ring ? 0.05 : 0.25;
    double stretch = 0;
    if (r.average > threshold) {
        // The limit is a hundred times smaller during the fighting phase. Outside it, with the
        // ring, an average of 0.55 gives (0.55 - 0.05) * 0.02 = 0.01; below the threshold the
        // stretch is 0, so this program is never sped up.
        const double step = netset_fighting_phase() ? 0.0002 : 0.02;
        stretch = (r.average - threshold) * step;
        if (stretch > step) stretch = step;
    }
    r.stretch_total += stretch;
    if (stretch > r.stretch_largest) r.stretch_largest = stretch;
    return stretch;
}

void netset_own_slow(int flag) {
    if (netset_state() != NETSET_RUNNING || netset_is_watching()) return;
    if (!flag) {
        r.slow_run = 0;
        return;
    }
    // The sixth slow call in a row raises the warning. A call with flag 0 restarts the count but
    // lets a raised warning lapse by itself.
    if (++r.slow_run > 5) r.own_warning_until = netset_now() + 1000;
}

int netset_warning(int side) {
    if (netset_state() != NETSET_RUNNING || netset_is_watching()) return 0;
    const uint32_t now = netset_now();
    // side counts from 0 here, netset.side from 1.
    const int own = side == netset.side - 1;
    const uint32_t until = own ? r.own_warning_until : r.other_warning_until;
    // The signed difference still gives the right answer when the 32-bit clock wraps.
    return until != 0 && int32_t(until - now) > 0;
}

int netset_held_frame(void) {
    if (netset_state() != NETSET_RUNNING) return 0;
    int held_now = r.ko_frame >= 0;
    // Limit and refusal holds count once 120 set frames are past and the other had been silent for
    // more than 50 ms when the run of holds began.
    if (!held_now && !netset_is_watching() && (r.last_hold == HOLD_LIMIT || r.last_hold == HOLD_REFUSED) &&
        netset.set_frame > 119 && r.heard_ago_at_run > 50)
        held_now = 1;
    // Asked again during the same hold, it must not count the same set frame twice.
    if (held_now && (!r.held_frame_counted_once || r.last_held_frame_counted != netset.set_frame)) {
        r.held_frame_counted_once = 1;
        r.last_held_frame_counted = netset.set_frame;
        r.held_frames_counted++;
    }
    return held_now;
}
