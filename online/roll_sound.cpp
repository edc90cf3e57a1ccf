// The sound filter of frames run again: each play request that went out is remembered with its
// frame and its number among that frame's play requests, so that a frame run again sends only
// what its first run did not, the sounds no corrected frame asked for again are stopped, and a
// frame whose round end is only a guess holds its sounds until the set driver lets them go.
#include "online/roll.h"
#include "online/roll_internal.h"

#include "base/log.h"
#include "runtime/objects.h"
#include "sound/snd.h"
#include "sound/snd_glue.h"

#include <string.h>
#include <x86intrin.h>

namespace {

enum : int { RECORDS = ROLL_SOUND_RECORDS, MESSAGES = ROLL_SOUND_MESSAGES, KEPT_FRAMES = 24 };

struct SoundRecord {
    int32_t frame;
    uint32_t number; // among the frame's play requests, from 1
    uint32_t word;
    uint32_t answer;
    uint8_t to_match;
    uint8_t throw_mark;
};

struct Message {
    uint32_t word, number;
    uint8_t throw_mark;
};

struct Filter {
    int active;
    int32_t frame;
    uint32_t plays;
    int collecting;
    int rerun;
    int waiting;
    Message waiter;
    int held;
    int32_t held_frame;
};

Filter g_filter;
SoundRecord g_records[RECORDS];
int g_record_count;
Message g_collected[MESSAGES];
int g_collected_count;
uint32_t g_held_words[MESSAGES];
int g_held_count;
uint32_t g_cuts;
int g_full_logged;
const RollSoundModule* g_module;

void module_stop(uint32_t serial) {
    if (g_module)
        g_module->stop(serial);
    else
        snd_rollback_stop(serial);
}
int module_is_playing(uint32_t serial) {
    return g_module ? g_module->is_playing(serial) : snd_rollback_is_playing(serial);
}

int is_play_request(uint32_t word) {
    return ((word >> 4) & 0xF) == 0xA;
}

void prune(void) {
    int kept = 0;
    for (int i = 0; i < g_record_count; ++i) {
        const SoundRecord& r = g_records[i];
        if (r.to_match || r.frame >= g_filter.frame - KEPT_FRAMES) g_records[kept++] = r;
    }
    g_record_count = kept;
}

void record(int32_t frame, uint32_t number, uint32_t word, uint32_t answer, uint8_t mark) {
    if (g_record_count == RECORDS) prune();
    if (g_record_count == RECORDS) { // nothing could go: the oldest makes room
        memmove(g_records, g_records + 1, sizeof(SoundRecord) * (RECORDS - 1));
        --g_record_count;
    }
    g_records[g_record_count++] = {frame, number, word, answer, 0, mark};
}

// A frame's list is full: the message goes out at once (logged once a run).
void note_full(void) {
    if (g_full_logged) return;
    g_full_logged = 1;
    log_line("rollback: more than %d sound messages in frame %d: the rest sent at once", int(MESSAGES),
             g_filter.frame);
}

int wait_and_send(uint32_t word, uint32_t number, uint8_t mark) {
    g_filter.waiting = 1;
    g_filter.waiter = {word, number, mark};
    return 1;
}

// Adds the call's time to the filter's share of the benchmarks' figures.
struct Timed {
    uint64_t start = __rdtsc();
    ~Timed() {
        roll_sound_ticks += __rdtsc() - start;
        roll_sound_calls++;
    }
};

} // namespace

uint64_t roll_sound_ticks;
uint32_t roll_sound_calls;

void roll_sound_frame_begin(int32_t set_frame, int again) {
    const Timed timed;
    g_filter.frame = set_frame;
    g_filter.active = 1;
    g_filter.plays = 0;
    g_filter.waiting = 0;
    g_collected_count = 0;
    g_filter.collecting = !again;
    if (!again) return;
    if (g_filter.held && g_filter.held_frame == set_frame) g_held_count = 0;
    if (g_filter.rerun) return;
    g_filter.rerun = 1;
    for (int i = 0; i < g_record_count; ++i)
        if (g_records[i].frame >= set_frame) g_records[i].to_match = 1;
}

int roll_sound_message_allowed(uint32_t word) {
    const Timed timed;
    g_filter.waiting = 0;
    if (!g_filter.active) return 1;
    // The side pool's objects are not run again with the frames (their state is not rolled
    // back): their sounds go out at once, neither counted among the frame's play requests nor
    // remembered, so a frame run again without them is not missing them.
    if (roll_hooks.stage_objects_running && *roll_hooks.stage_objects_running && obj_side_pool_active())
        return 1;
    const int play = is_play_request(word);
    uint32_t number = 0;
    uint8_t mark = 0;
    if (play) {
        number = ++g_filter.plays;
        mark =
            uint8_t(roll_hooks.throw_hold_in_logged_step && roll_hooks.throw_hold_in_logged_step() ? 1 : 0);
    }
    if (g_filter.held && g_filter.frame == g_filter.held_frame) {
        if (g_held_count < MESSAGES) {
            g_held_words[g_held_count++] = word;
            return 0;
        }
        note_full();
        return wait_and_send(word, number, mark);
    }
    if (g_filter.collecting) {
        if (g_collected_count < MESSAGES) {
            g_collected[g_collected_count++] = {word, number, mark};
            return 0;
        }
        note_full();
        return wait_and_send(word, number, mark);
    }
    if (!g_filter.rerun || !play) return wait_and_send(word, number, mark);
    for (int i = 0; i < g_record_count; ++i) {
        SoundRecord& r = g_records[i];
        if (r.to_match && r.frame == g_filter.frame && r.number == number && r.word == word) {
            r.to_match = 0;
            r.throw_mark = mark;
            return 0;
        }
    }
    if (!mark) return wait_and_send(word, number, mark);
    SoundRecord* nearest = nullptr;
    int64_t best = 0;
    for (int i = 0; i < g_record_count; ++i) {
        SoundRecord& r = g_records[i];
        if (!r.to_match || r.word != word || !module_is_playing(r.answer)) continue;
        int64_t distance = int64_t(r.frame) - g_filter.frame;
        if (distance < 0) distance = -distance;
        if (!nearest || distance < best) {
            nearest = &r;
            best = distance;
        }
    }
    if (!nearest) return wait_and_send(word, number, mark);
    nearest->to_match = 0;
    nearest->frame = g_filter.frame;
    nearest->number = number;
    return 0;
}

void roll_sound_message_sent(uint32_t answer) {
    const Timed timed;
    if (!g_filter.waiting) return;
    g_filter.waiting = 0;
    const Message& m = g_filter.waiter;
    if (is_play_request(m.word)) record(g_filter.frame, m.number, m.word, answer, m.throw_mark);
}

void roll_sound_frame_end(int hold) {
    const Timed timed;
    if (g_filter.collecting) {
        g_filter.collecting = 0;
        if (hold) {
            g_filter.held = 1;
            g_filter.held_frame = g_filter.frame;
            g_held_count = 0;
            for (int i = 0; i < g_collected_count; ++i)
                g_held_words[g_held_count++] = g_collected[i].word;
        } else {
            for (int i = 0; i < g_collected_count; ++i) {
                const Message m = g_collected[i];
                const uint32_t answer = snd_send_message(m.word);
                if (is_play_request(m.word)) record(g_filter.frame, m.number, m.word, answer, m.throw_mark);
            }
        }
    }
    g_collected_count = 0;
}

void roll_sound_rerun_end(void) {
    const Timed timed;
    int kept = 0;
    for (int i = 0; i < g_record_count; ++i) {
        const SoundRecord r = g_records[i];
        if (!r.to_match) {
            g_records[kept++] = r;
            continue;
        }
        if (r.throw_mark) continue;
        module_stop(r.answer);
        if (r.answer != 0) ++g_cuts;
    }
    g_record_count = kept;
    g_filter.rerun = 0;
    prune();
}

void roll_sound_release_held(void) {
    const Timed timed;
    if (!g_filter.held) return;
    g_filter.held = 0;
    uint32_t number = 0;
    for (int i = 0; i < g_held_count; ++i) {
        const uint32_t word = g_held_words[i];
        const uint32_t answer = snd_send_message(word);
        if (is_play_request(word)) record(g_filter.held_frame, ++number, word, answer, 0);
    }
    g_held_count = 0;
}

void roll_sound_reset(void) {
    g_filter = Filter{};
    g_record_count = 0;
    g_collected_count = 0;
    g_held_count = 0;
    g_cuts = 0;
}

uint32_t roll_sound_cuts(void) {
    return g_cuts;
}

int roll_sound_record_count(void) {
    return g_record_count;
}

void roll_sound_set_module(const RollSoundModule* module) {
    g_module = module;
}
