// Replay playback: a read replay's set-up, its pad words frame by frame, its menu changes at
// their frames, and its checks compared with the live state's hash (see replay.h).
#include "replays/replay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/online_words.h"
#include "replays/replay_playback_internal.h"
#include "replays/replay_setup.h"
#include "replays/replay_text.h"
#include "replays/statename.h"
#include "runtime/game.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "base/log.h"

namespace {

// One line of [pads]: both pad words held for this many frames. The reader keeps no run of zero
// frames, because replay_next_inputs counts one off a run as soon as it takes it.
struct Run {
    uint32_t frames;
    uint32_t words[2];
};
// A change keeps an offset into g_play.body instead of a copy of its text, so the body has to stay
// allocated as long as the list does.
struct Change {
    uint32_t frame;
    uint32_t at; // the line's text in the body
    uint32_t length;
};
struct Check {
    uint32_t frame;
    char kind;
    uint64_t hash;
};

enum : uint32_t {
    RUNS_STEP = 256,
    CHANGES_STEP = 64,
    CHECKS_STEP = 64,
    FIRST_LOGGED = 40,
    // Stands for a phase while no fight runs. Being above 5, it lets the first phase of 2 or less
    // after it arm a round.
    OUTSIDE_FIGHT = 255,
};

// Owns the body and the three lists, which replay_playback_clear frees. Only pos is saved and
// restored; highest, the round starts and the first differing round stay outside it, so going back
// to an earlier frame doesn't undo them.
struct Playback {
    int loaded;
    ReplayHead head;
    char* body;
    size_t body_length;
    MatchSetupRecord setup;
    int unknown, missing;
    Run* runs;
    uint32_t run_count, run_capacity;
    Change* changes;
    uint32_t change_count, change_capacity;
    Check* checks;
    uint32_t check_count, check_capacity;
    int has_first;
    size_t first_at, first_length;
    ReplayPosition pos;
    uint32_t highest;
    uint32_t round_starts[REPLAY_ROUNDS];
    int round_start_count;
    int first_differing_round;
    int first_frame_differences;
    int at_entry;
    int ended; // a refused change or the match's end stopped it
};

Playback g_play;

// Makes room for one more item after count. On failure the old array and its capacity stay as they
// were, so callers drop the new item and keep what they have.
template <typename T> bool grow(T** items, uint32_t* capacity, uint32_t count, uint32_t step) {
    if (count < *capacity) return true;
    if (*capacity > (1u << 26)) return false;
    T* grown = static_cast<T*>(realloc(*items, sizeof(T) * (*capacity + step)));
    if (!grown) return false;
    *items = grown;
    *capacity += step;
    return true;
}

const GameState* state(void) {
    return game_state();
}

// Calls each(line, n) for the lines of the body's section named name (the line that is exactly
// name, up to the next line beginning with "["); lines keep no "\r".
template <typename Each> void each_line_of(const char* name, Each each) {
    const size_t name_n = strlen(name);
    bool inside = false;
    size_t n = 0;
    // line_at is where the line begins, noted before replay_text_line moves at past it; the
    // changes need it to find their text in the body again.
    for (size_t at = 0, line_at = 0;; line_at = at) {
        const char* line = replay_text_line(g_play.body, g_play.body_length, &at, &n);
        if (!line) break;
        if (n > 0 && line[0] == '[') {
            if (inside) return;
            inside = n == name_n && memcmp(line, name, n) == 0;
            continue;
        }
        if (inside) each(line, n, line_at);
    }
}

// The place just after the line that is exactly name, or -1.
long long section_start(const char* name) {
    const size_t name_n = strlen(name);
    size_t n = 0;
    for (size_t at = 0;;) {
        const char* line = replay_text_line(g_play.body, g_play.body_length, &at, &n);
        if (!line) break;
        if (n == name_n && memcmp(line, name, n) == 0) return (long long)at;
    }
    return -1;
}

void reset_position(void) {
    g_play.pos = ReplayPosition{};
    g_play.pos.previous_phase = int32_t(OUTSIDE_FIGHT);
    g_play.highest = g_play.head.frames;
    g_play.round_start_count = 0;
    g_play.first_differing_round = 0;
    g_play.first_frame_differences = -1;
    g_play.at_entry = 0;
    g_play.ended = 0;
}

// Reads the set-up and sections of the body into the playback; 0 (logged) when its set-up is
// not one the game makes. message_context names the file for the log.
int read_sections(const char* path, const char* refused_as) {
    const long long setup_at = section_start("[setup]");
    const char* setup_text = setup_at >= 0 ? g_play.body + setup_at : "";
    // The length runs to the body's end, not the section's, so replay_setup_read is handed the
    // later sections too. Without the section it gets empty text, and the validation decides.
    const size_t setup_length = setup_at >= 0 ? g_play.body_length - size_t(setup_at) : 0;
    replay_setup_read(setup_text, setup_length, &g_play.setup, &g_play.unknown, &g_play.missing);
    char message[REPLAY_MESSAGE_SIZE];
    if (!replay_setup_validate(&g_play.setup, message, sizeof message)) {
        log_line("replays: %s %s: its set-up's %s", path, refused_as, message);
        return 0;
    }
    char line[128];
    each_line_of("[pads]", [&](const char* text, size_t n, size_t) {
        if (n >= sizeof line) return;
        memcpy(line, text, n);
        line[n] = 0;
        Run run;
        // The line "120 10 0" holds the words 0x10 and 0 for 120 frames. A run of 0 frames is
        // dropped: replay_next_inputs would take run_left from 0 down to 4294967295.
        if (sscanf(line, "%u %X %X", &run.frames, &run.words[0], &run.words[1]) != 3 || run.frames == 0)
            return;
        if (!grow(&g_play.runs, &g_play.run_capacity, g_play.run_count, RUNS_STEP)) return;
        g_play.runs[g_play.run_count++] = run;
    });
    each_line_of("[changes]", [&](const char* text, size_t n, size_t at) {
        const char* space = static_cast<const char*>(memchr(text, ' ', n));
        if (!space) return;
        const size_t digits = size_t(space - text);
        if (digits == 0 || digits >= 12) return;
        char frame[12];
        memcpy(frame, text, digits);
        frame[digits] = 0;
        if (!grow(&g_play.changes, &g_play.change_capacity, g_play.change_count, CHANGES_STEP)) return;
        Change& c = g_play.changes[g_play.change_count++];
        c.frame = uint32_t(strtoul(frame, nullptr, 10));
        // For "350 T.a=1" at body offset 1000, digits is 3, so the text begins at 1004 and is 9 -
        // 3 - 1 = 5 characters long.
        c.at = uint32_t(at + digits + 1);
        c.length = uint32_t(n - digits - 1);
    });
    each_line_of("[checks]", [&](const char* text, size_t n, size_t) {
        if (n >= sizeof line) return;
        memcpy(line, text, n);
        line[n] = 0;
        Check c;
        unsigned long long hash;
        if (sscanf(line, "%u %c %llX", &c.frame, &c.kind, &hash) != 3) return;
        c.hash = hash;
        if (!grow(&g_play.checks, &g_play.check_capacity, g_play.check_count, CHECKS_STEP)) return;
        g_play.checks[g_play.check_count++] = c;
    });
    return 1;
}

// The live state by name, indexed by the text before "=" (open addressing, FNV-1a of the name).
struct LiveIndex {
    const char* text;
    uint32_t* slots; // line starts + 1; 0 empty
    uint32_t size;
};

uint32_t name_hash(const char* name, size_t n) {
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ uint8_t(name[i])) * 16777619u;
    return h;
}

size_t name_length(const char* line, size_t n) {
    const char* eq = static_cast<const char*>(memchr(line, '=', n));
    return eq ? size_t(eq - line) : n;
}

size_t line_length(const char* line) {
    const char* nl = strchr(line, '\n');
    return nl ? size_t(nl - line) : strlen(line);
}

} // namespace

// Clears the old playback first and again on each failure, so a refused file leaves nothing loaded
// and *head not written. loaded is set after the sections are read and the position is reset.
int replay_read_body(const char* path, ReplayHead* head) {
    replay_playback_clear();
    if (!replay_check_head(path, &g_play.head, &g_play.body, &g_play.body_length)) {
        replay_playback_clear();
        return 0;
    }
    if (!read_sections(path, "refused")) {
        replay_playback_clear();
        return 0;
    }
    // Hashes of another form would differ even when the game plays the same, so the checks are
    // dropped by setting the count to 0; the array stays for replay_playback_clear to free.
    if (g_play.head.checks != int(REPLAY_CHECKS_FORM) && g_play.check_count > 0) {
        log_line("replays: its %d checks were made another way (form %d, this build's %d): not compared",
                 int(g_play.check_count), g_play.head.checks, int(REPLAY_CHECKS_FORM));
        g_play.check_count = 0;
    }
    const long long first = section_start("[first]");
    g_play.has_first = first >= 0;
    if (g_play.has_first) {
        g_play.first_at = size_t(first);
        g_play.first_length = g_play.body_length - size_t(first);
    }
    reset_position();
    g_play.loaded = 1;
    *head = g_play.head;
    log_line(
        "replays: %s read: %d runs of buttons, %d of the port's changes, %d checks%s; its set-up: %d names "
        "unknown here, %d missing; made by %s%s%s",
        path, int(g_play.run_count), int(g_play.change_count), int(g_play.check_count),
        g_play.has_first ? ", its first frame by name" : "", g_play.unknown, g_play.missing,
        g_play.head.build, g_play.head.version[0] ? " " : "", g_play.head.version);
    return 1;
}

// Queues the recorded set-up and marks an entry as awaited; replay_playback_take_entry takes that
// mark once, when the match begins, so a later entry isn't taken for this one.
void replay_playback_begin_entry(void) {
    if (!g_play.loaded) return;
    g_play.at_entry = 1;
    game_queue_match_setup(&g_play.setup);
}

int replay_playback_take_entry(void) {
    if (!g_play.loaded || !g_play.at_entry) return 0;
    g_play.at_entry = 0;
    replay_log_entry_setup("a replay played back, at its entry");
    if (g_play.has_first) replay_compare_first_frame();
    return 1;
}

// Gives the pad words of the frame at pos and steps to the next, or answers 0 when the playback
// has no more. Menu changes due by this frame are applied first, as the recorder notes them before
// it stores the frame's pads.
int replay_next_inputs(uint32_t words[2]) {
    if (!g_play.loaded || g_play.ended) return 0;
    ReplayPosition& p = g_play.pos;
    while (p.next_change < g_play.change_count && g_play.changes[p.next_change].frame <= p.frame) {
        const Change& c = g_play.changes[p.next_change];
        // The text lies in the body without an ending zero, so it is copied out. With no memory
        // for the copy, applied stays 0, which stops the playback as a refused change does.
        char* line = static_cast<char*>(malloc(size_t(c.length) + 1));
        int applied = 0;
        if (line) {
            memcpy(line, g_play.body + c.at, c.length);
            line[c.length] = 0;
            applied = replay_apply_change(line);
            free(line);
        }
        if (!applied) {
            g_play.ended = 1;
            return 0;
        }
        ++p.next_change;
    }
    if (p.run_left == 0) {
        if (p.next_run < g_play.run_count) {
            const Run& run = g_play.runs[p.next_run++];
            p.run_left = run.frames;
            p.run_words[0] = run.words[0];
            p.run_words[1] = run.words[1];
        } else {
            // A recording that ended undecided stops with its buttons. A decided one goes on with
            // empty words until the match is over, since the recorder kept no pads after the
            // decision.
            if (!g_play.head.decided) return 0;
            const uint8_t* mode = state()->mode;
            const bool most = uint64_t(p.frame) >= uint64_t(g_play.head.frames) + REPLAY_PAST_BUTTONS;
            // The same modes end the recorder's match in replay_after_frame_local: mode[0] or
            // mode[2] no longer 2, or mode[3] at 3 or 5.
            if (most || mode[0] != 2 || mode[2] != 2 || mode[3] == 3 || mode[3] == 5) {
                log_line("replays: its match's end reached at frame %u, %u frames after its last button (the "
                         "game's "
                         "mode %d.%d.%d.%d)%s",
                         p.frame, p.frame - g_play.head.frames, mode[0], mode[1], mode[2], mode[3],
                         most ? ": the most a replay runs past its buttons" : "");
                g_play.ended = 1;
                return 0;
            }
            if (p.frame == g_play.head.frames)
                log_line("replays: its buttons end at frame %u, its last round decided: the game goes on "
                         "with none",
                         p.frame);
            words[0] = words[1] = 0;
            ++p.frame;
            if (p.frame > g_play.highest) g_play.highest = p.frame;
            return 1;
        }
    }
    words[0] = p.run_words[0];
    words[1] = p.run_words[1];
    --p.run_left;
    ++p.frame;
    if (p.frame > g_play.highest) g_play.highest = p.frame;
    return 1;
}

void replay_compare_checks(void) {
    if (!g_play.loaded) return;
    ReplayPosition& p = g_play.pos;
    const GameState* s = state();
    if (s->mode[2] == 2 && s->mode[3] == 2 && p.frame >= g_play.head.start_frame) {
        const int phase = s->phase[0];
        // A round is armed when the phase falls from 5 or more to 2 or less, and starts when it
        // then passes 3. Phases 255, 1, 3, 4 arm it at 1 and start it at 4.
        if (phase <= 2 && p.previous_phase >= 5) {
            p.round_armed = 1;
            p.armed_frame = p.frame;
        }
        if (p.round_armed && phase > 3) {
            p.round_armed = 0;
            const int n = g_play.round_start_count;
            // After a position is restored the same rounds come by again; a start no later than
            // the last one listed isn't added twice.
            if (n < int(REPLAY_ROUNDS) && (n == 0 || p.frame > g_play.round_starts[n - 1])) {
                g_play.round_starts[g_play.round_start_count++] = p.frame;
                log_line("replays: round %d starts at frame %u (its set-up at %u)", n + 1, p.frame,
                         p.armed_frame);
            }
        }
        p.previous_phase = phase;
    } else {
        p.previous_phase = int32_t(OUTSIDE_FIGHT);
    }
    // Checks whose frame has already gone by are passed over without a comparison; next_check
    // moves on in both cases.
    while (p.next_check < g_play.check_count && g_play.checks[p.next_check].frame <= p.frame) {
        const Check& c = g_play.checks[p.next_check];
        if (c.frame == p.frame) {
            const uint64_t live = statename_hash_live();
            replay_dump_state("played", c.frame);
            ++p.checks_compared;
            // Counts the rounds decided up to and including this check; a time check belongs to
            // the round after them. For kinds t, r, t the rounds are 1, 1 and 2.
            int round = 0;
            for (uint32_t i = 0; i <= p.next_check; ++i)
                if (g_play.checks[i].kind == 'r') ++round;
            if (c.kind != 'r') ++round;
            const bool same = live == c.hash;
            if (!same) {
                ++p.checks_differed;
                if (g_play.first_differing_round == 0) g_play.first_differing_round = round;
            }
            if (c.kind == 'r' || !same)
                log_line("replays: check at the match's frame %u (%s, round %d): %s", c.frame,
                         c.kind == 'r' ? "a round decided" : "a time check", round,
                         same ? "the same" : "DIFFERS");
        }
        ++p.next_check;
    }
}

// Compares the [first] lines with the live state by name instead of by order, so a field that has
// moved still finds its partner, and one that is only in the live state goes unnoticed. Without
// memory it returns with first_frame_differences unchanged.
void replay_compare_first_frame(void) {
    if (!g_play.loaded || !g_play.has_first) return;
    size_t length = 0;
    char* live = statename_text(&length);
    if (!live) return;
    uint32_t lines = 0;
    for (size_t i = 0; i < length; ++i)
        if (live[i] == '\n') ++lines;
    // At least two slots for each line, so some stay empty and the probing below comes to an end.
    // Ten lines give 22 slots.
    LiveIndex index = {live, static_cast<uint32_t*>(calloc(2 * (size_t(lines) + 1), sizeof(uint32_t))),
                       2 * (lines + 1)};
    if (!index.slots) {
        free(live);
        return;
    }
    for (size_t at = 0; at < length;) {
        const char* line = live + at;
        const size_t n = line_length(line);
        uint32_t slot = name_hash(line, name_length(line, n)) % index.size;
        while (index.slots[slot])
            slot = (slot + 1) % index.size;
        // Stored one higher than the line's offset, since the first line is at 0 and 0 marks an
        // empty slot.
        index.slots[slot] = uint32_t(at + 1);
        at += n + 1;
    }
    int differ = 0, not_here = 0;
    const char* first = g_play.body + g_play.first_at;
    size_t n = 0;
    for (size_t at = 0;;) {
        const char* line = replay_text_line(first, g_play.first_length, &at, &n);
        if (!line) break;
        if (n > 0 && line[0] == '[') break;
        const char* eq = static_cast<const char*>(memchr(line, '=', n));
        if (!eq) continue;
        const size_t name_n = size_t(eq - line);
        // Names in A. and M., and the two G. fields below, count neither as differing nor as not
        // here.
        if ((line[0] == 'A' && line[1] == '.') || (n >= 2 && line[0] == 'M' && line[1] == '.')) continue;
        if ((name_n == 19 && memcmp(line, "G.unlock_flags_kept", 19) == 0) ||
            (name_n == 13 && memcmp(line, "G.new_unlocks", 13) == 0))
            continue;
        uint32_t slot = name_hash(line, name_n) % index.size;
        const char* found = nullptr;
        size_t found_n = 0;
        while (index.slots[slot]) {
            const char* candidate = live + index.slots[slot] - 1;
            const size_t candidate_n = line_length(candidate);
            if (name_length(candidate, candidate_n) == name_n && memcmp(candidate, line, name_n) == 0) {
                found = candidate;
                found_n = candidate_n;
                break;
            }
            slot = (slot + 1) % index.size;
        }
        if (!found) {
            ++not_here;
            continue;
        }
        if (found_n == n && memcmp(found, line, n) == 0) continue;
        if (differ < int(FIRST_LOGGED)) {
            // The value's length is the line less its name and "=": 6 - 3 - 1 = 2 for "G.x=12". At
            // most 40 characters are printed.
            const int recorded = int(n - name_n - 1), here = int(found_n - name_n - 1);
            log_line("replays: its first frame differs: %.*s (recorded %.*s, here %.*s)", int(name_n), line,
                     recorded < 40 ? recorded : 40, eq + 1, here < 40 ? here : 40, found + name_n + 1);
        }
        ++differ;
    }
    free(index.slots);
    free(live);
    g_play.first_frame_differences = differ;
    log_line("replays: its first frame by name: %d fields differ, %d of its names not here", differ,
             not_here);
}

// Answers 1 when the compared checks all agreed, 0 when one or more differed and -1 when none was
// compared. First-frame differences are logged but don't change the answer.
int replay_checks_summary(void) {
    const ReplayPosition& p = g_play.pos;
    log_line("replays: %d checks compared, %d differed%s", p.checks_compared, p.checks_differed,
             g_play.first_frame_differences > 0 ? "; its first frame differed" : "");
    if (p.checks_compared == 0) return -1;
    return p.checks_differed == 0 ? 1 : 0;
}

uint32_t replay_playback_frame(void) {
    return g_play.pos.frame;
}

uint32_t replay_playback_last_frame(void) {
    return g_play.highest;
}

const ReplayHead* replay_playback_head(void) {
    return &g_play.head;
}

// starts needs room for REPLAY_ROUNDS values, or is null to get the count alone.
int replay_round_starts(uint32_t* starts) {
    if (starts) memcpy(starts, g_play.round_starts, sizeof(uint32_t) * size_t(g_play.round_start_count));
    return g_play.round_start_count;
}

int replay_first_differing_round(void) {
    return g_play.first_differing_round;
}

int replay_first_frame_differences(void) {
    return g_play.first_frame_differences;
}

int replay_before_first_frame(void) {
    return g_play.pos.frame < g_play.head.start_frame ? 1 : 0;
}

// Keeps the position alone; the record is of use only with the same replay loaded, as its indexes
// count into that replay's lists.
void replay_save_position(uint8_t record[REPLAY_POSITION_SIZE]) {
    memcpy(record, &g_play.pos, REPLAY_POSITION_SIZE);
}

void replay_restore_position(const uint8_t record[REPLAY_POSITION_SIZE]) {
    memcpy(&g_play.pos, record, REPLAY_POSITION_SIZE);
    // A position from the record's own playback: its indexes stay inside the lists.
    ReplayPosition& p = g_play.pos;
    if (p.next_run > g_play.run_count) p.next_run = g_play.run_count;
    if (p.next_change > g_play.change_count) p.next_change = g_play.change_count;
    if (p.next_check > g_play.check_count) p.next_check = g_play.check_count;
    g_play.ended = 0;
}

void replay_playback_clear(void) {
    free(g_play.body);
    free(g_play.runs);
    free(g_play.changes);
    free(g_play.checks);
    // Leaves the freed pointers null, so a second clear frees nothing twice. The fields whose
    // empty value isn't 0 are set after it.
    memset(&g_play, 0, sizeof g_play);
    replay_head_clear(&g_play.head);
    g_play.pos.previous_phase = int32_t(OUTSIDE_FIGHT);
    g_play.first_frame_differences = -1;
}

// Checks a file's head and set-up in locals without touching g_play, so a loaded playback stays as
// it is.
int replay_check_setup_of_file(const char* path, ReplayHead* head) {
    char* body = nullptr;
    size_t length = 0;
    if (!replay_check_head(path, head, &body, &length)) return 0;
    // The set-up alone, read and checked into a scratch record.
    const char* setup = strstr(body, "[setup]\n");
    MatchSetupRecord record;
    int unknown = 0, missing = 0;
    if (setup) {
        // Steps over "[setup]" and its newline, 8 characters, to the first line of the section.
        setup += 8;
        replay_setup_read(setup, length - size_t(setup - body), &record, &unknown, &missing);
    } else {
        replay_setup_read("", 0, &record, &unknown, &missing);
    }
    free(body);
    char message[REPLAY_MESSAGE_SIZE];
    if (!replay_setup_validate(&record, message, sizeof message)) {
        log_line("replays: %s passed over: its set-up's %s", path, message);
        return 0;
    }
    return 1;
}

// These globals outlast the playback: replay_playback_clear leaves them, so replay_clear_edition
// has to be called to undo them.
int replay_apply_edition(const ReplayHead* head) {
    online_match = head->online ? 1 : 0;
    online_arcade_select = head->arcade_select ? 1 : 0;
    return online_match;
}

void replay_clear_edition(void) {
    online_match = 0;
    online_arcade_select = 0;
}
