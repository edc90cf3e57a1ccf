// Online set recording: both players' words and a few game facts per set frame, one entry per
// match of the set, and checks whose state is read later from the rollback's kept pages; what a
// rollback undoes is forgotten, and each match is written as its own replay 10 set frames after
// its end (see replay.h).
#include "replays/replay.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/netset.h"
#include "online/roll.h"
#include "replays/replay_playback_internal.h"
#include "replays/replay_setup.h"
#include "replays/replay_test_seams.h"
#include "replays/replay_text.h"
#include "replays/statename.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "base/log.h"

namespace {

// A set frame's words and the game facts the writer needs.
struct SetFrame {
    // replay_set_put_inputs stores the words and replay_set_note_frame the rest. A frame played
    // again after a rollback keeps its older facts until it is noted again.
    uint32_t words[2];
    uint8_t mode2, mode3; // GameState.mode's third and fourth bytes
    uint8_t result;       // side 1's Fighter.round_result
    uint8_t characters[2];
    uint8_t last_round_side;
    uint8_t fighting; // the third mode byte is 2 and the first phase byte is 4
    uint8_t unused;
};
static_assert(sizeof(SetFrame) == 16, "SetFrame");

// A match's start, taken when the match is entered. Entries stay in rising order of frame, because
// replay_set_match_entry drops those at or after the new frame before it adds one.
struct SetEntry {
    uint32_t frame;
    MatchSetupRecord setup;
    ReplayHead head;
    uint32_t set_start;
    int32_t match_number;
    int32_t wins[2];
    int32_t matches_finished;
};

// A waiting check has just its set-up bytes, a held one has a page table or a whole copy to read,
// and a done one has nothing left and is passed over when the match is written.
enum : uint8_t { CHECK_WAITING, CHECK_HELD, CHECK_DONE };

// frame is one more than the set frame that raised the check: the state after set frame 499 is
// check 500, the same state that set frame 500 starts from.
struct SetCheck {
    uint32_t frame;
    char kind;
    uint8_t status;
    RollPageTable* table;
    uint8_t* copy; // the whole state, when copied at once
    uint8_t setup[STATE_MATCH_SETUP_SIZE];
};

// decided_write and left_write are also stored one past their set frame, which leaves 0 free to
// mean none. An entry whose frame lies below written_up_to has had its file written.
struct SetRecorder {
    int recording;
    int copies_at_once;
    char names[2][REPLAY_PLAYER_NAME + 1];
    SetFrame* frames;
    uint32_t count, capacity, last_stored;
    SetEntry* entries; // REPLAY_SET_ENTRIES of them, allocated at the begin
    int entry_count;
    SetCheck* checks;
    uint32_t check_count, check_capacity;
    uint32_t decided_write, left_write; // set frames; 0 none
    uint32_t written_up_to;
};

// set_clear puts this back to its zero state. The tests' switch below stands outside it and so
// outlives a set.
SetRecorder g_set;
int g_set_time_checks;

double now_ms(void) {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Both pointers are nulled and the status set, so a record that stays in the list after its match
// is written gives nothing back twice when set_clear reaches it.
void release_check(SetCheck& c) {
    roll_release_pages(c.table);
    c.table = nullptr;
    free(c.copy);
    c.copy = nullptr;
    c.status = CHECK_DONE;
}

// Drops the check records whose frame lies after frame (their held pages and copies released).
void drop_checks_after(uint32_t frame) {
    // Packs the kept records down in place and in order, and their tables and copies move with
    // them. With frame 500, check 500 stays, being the state before set frame 500 is played, and
    // check 501 goes.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < g_set.check_count; ++i) {
        if (g_set.checks[i].frame > frame)
            release_check(g_set.checks[i]);
        else
            g_set.checks[kept++] = g_set.checks[i];
    }
    g_set.check_count = kept;
}

// Entries rise by frame, so taking them off the end is enough. An entry made on the given frame
// itself goes too, since that frame is about to be played again.
void drop_entries_from(uint32_t frame) {
    while (g_set.entry_count > 0 && g_set.entries[g_set.entry_count - 1].frame >= frame)
        --g_set.entry_count;
}

// The checks own pages and copies, which must be given back before the list that names them is
// freed.
void set_clear(void) {
    for (uint32_t i = 0; i < g_set.check_count; ++i)
        release_check(g_set.checks[i]);
    free(g_set.checks);
    free(g_set.frames);
    free(g_set.entries);
    g_set = SetRecorder{};
}

const Fighter* fighter(int i) {
    return reinterpret_cast<const Fighter*>(gmem_fighter(i));
}

int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// Adds a delay record when either side's delay differs from the last one noted, until the head's
// list is full. Frames are counted from 1 at the entry: with an entry at set frame 300, a change
// seen at 420 is noted as 121.
void note_delays(SetEntry& entry, uint32_t frame) {
    ReplayHead& head = entry.head;
    if (head.delay_count >= int(REPLAY_DELAYS)) return;
    NetScoreInfo panel;
    if (!netset_score_info(&panel)) return;
    // The panel's mark values are the two sides' input delays.
    const int8_t d1 = int8_t(clamp(panel.delays[0], -1, 15)), d2 = int8_t(clamp(panel.delays[1], -1, 15));
    if (head.delay_count > 0) {
        const ReplayDelay& last = head.delays[head.delay_count - 1];
        if (last.delays[0] == d1 && last.delays[1] == d2) return;
    }
    head.delays[head.delay_count++] = ReplayDelay{frame - entry.frame + 1, {d1, d2}};
}

// The list grows from 0 to 256 to 768 records and so on. A failed allocation returns before the
// count is raised, so the list stays whole and simply lacks this check.
void add_check(uint32_t frame, char kind) {
    if (g_set.check_count == g_set.check_capacity) {
        const uint32_t capacity = g_set.check_capacity * 2 + 256;
        SetCheck* grown = static_cast<SetCheck*>(realloc(g_set.checks, capacity * sizeof(SetCheck)));
        if (!grown) return; // the check is left out
        g_set.checks = grown;
        g_set.check_capacity = capacity;
    }
    SetCheck c = {};
    c.frame = frame;
    c.kind = kind;
    // With copies at once the whole state is taken now and needs no pages. Otherwise the match
    // set-up bytes alone are copied here, and replay_set_confirmed holds the pages later.
    if (g_set.copies_at_once) {
        c.copy = static_cast<uint8_t*>(malloc(statename_copy_size()));
        if (!c.copy) return;
        statename_copy(c.copy);
        c.status = CHECK_HELD;
    } else {
        statename_copy_match_setup(c.setup);
        c.status = CHECK_WAITING;
    }
    g_set.checks[g_set.check_count++] = c;
    const uint32_t entry = g_set.entry_count > 0 ? g_set.entries[g_set.entry_count - 1].frame : 0;
    replay_dump_state("live", frame - entry);
}

// 1 at frame i when side 1's round result turns nonzero there (or is nonzero at frame first).
bool result_turns(uint32_t i, uint32_t first) {
    // The test for first comes before the look at frame i - 1, which keeps i = 0 from reading
    // before the array. Results 0 0 1 1 0 2 turn at the third and the sixth frame.
    const SetFrame& f = g_set.frames[i];
    return f.result != 0 && (i == first || g_set.frames[i - 1].result == 0);
}

// The state of a check as a copy of statename_copy_size bytes (the caller frees it), or null.
uint8_t* check_state(SetCheck& c) {
    // The copy changes hands here. Nulling the check's pointer keeps release_check from freeing
    // what the caller now owns.
    if (c.copy) {
        uint8_t* copy = c.copy;
        c.copy = nullptr;
        return copy;
    }
    if (!c.table) return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(malloc(statename_copy_size()));
    if (!copy) return nullptr;
    uint8_t* addresses[STATE_REGION_COUNT];
    uint32_t sizes[STATE_REGION_COUNT];
    const int n = statename_region_list(addresses, sizes, STATE_REGION_COUNT);
    uint32_t at = 0;
    // The regions are laid end to end in the order of statename_region_list, and the loop stops
    // before one that would run past the buffer.
    for (int r = 0; r < n && at + sizes[r] <= statename_copy_size(); ++r) {
        roll_read_held(c.table, addresses[r], copy + at, sizes[r]);
        at += sizes[r];
    }
    // The set-up bytes saved when the check was added go over whatever the held pages gave for
    // that part of the state.
    memcpy(copy + statename_match_setup_offset(), c.setup, statename_match_setup_size());
    return copy;
}

} // namespace

void replay_set_time_checks_for_tests(int on) {
    g_set_time_checks = on;
}

int replay_set_recording(void) {
    return g_set.recording;
}

void replay_set_clear(void) {
    set_clear();
}

// Ends an ordinary recording and any earlier set first. If the entries cannot be allocated,
// recording stays 0 and the recorder's other steps return at once.
void replay_set_begin(const char* name1, const char* name2) {
    replay_recording_clear();
    set_clear();
    g_set.entries = static_cast<SetEntry*>(calloc(REPLAY_SET_ENTRIES, sizeof(SetEntry)));
    if (!g_set.entries) {
        log_line("replays: no memory to record the online set");
        return;
    }
    g_set.recording = 1;
    g_set.copies_at_once = netset_is_watching() ? 1 : 0;
    // Longer names are cut to REPLAY_PLAYER_NAME characters, and a null name becomes an empty one.
    snprintf(g_set.names[0], sizeof g_set.names[0], "%s", name1 ? name1 : "");
    snprintf(g_set.names[1], sizeof g_set.names[1], "%s", name2 ? name2 : "");
    log_line("replays: an online set's recording begins (%s)",
             netset_arcade_select() ? "Arcade Select" : "quick select");
}

void replay_set_put_inputs(uint32_t set_frame, uint32_t word1, uint32_t word2) {
    if (!g_set.recording) return;
    if (set_frame >= g_set.capacity) {
        // Worked out in 64 bits so that doubling cannot wrap, then held to the limit. Set frame 0
        // gives room for 4096 frames, and set frame 4096 for 12288.
        uint64_t capacity = uint64_t(set_frame) * 2 + 4096;
        if (capacity > REPLAY_SET_FRAMES_MAX) capacity = REPLAY_SET_FRAMES_MAX;
        SetFrame* grown =
            set_frame < REPLAY_SET_FRAMES_MAX
                ? static_cast<SetFrame*>(realloc(g_set.frames, size_t(capacity) * sizeof(SetFrame)))
                : nullptr;
        // Reached when memory runs out or when the set frame is at the limit. The old array is
        // still g_set.frames, so set_clear frees it along with the rest.
        if (!grown) {
            log_line("replays: no memory for the set's frames: its recording ends");
            set_clear();
            return;
        }
        g_set.frames = grown;
        g_set.capacity = uint32_t(capacity);
    }
    if (set_frame >= g_set.count) {
        // realloc leaves new memory unset, and set frames may be skipped, so everything from the
        // old end through this frame is zeroed. A frame stored again does not come here, and count
        // does not shrink on a rollback.
        memset(g_set.frames + g_set.count, 0, size_t(set_frame + 1 - g_set.count) * sizeof(SetFrame));
        g_set.count = set_frame + 1;
    }
    g_set.frames[set_frame].words[0] = word1;
    g_set.frames[set_frame].words[1] = word2;
    // This can go back after a rollback. It is the frame now being played, which
    // replay_set_match_entry takes as its match's start.
    g_set.last_stored = set_frame;
}

// Returns 0 just when no set is recorded. A match left out for want of room or memory still gives
// 1.
int replay_set_match_entry(void) {
    if (!g_set.recording) return 0;
    // A match entered again after a rollback replaces the entry that the first pass made.
    drop_entries_from(g_set.last_stored);
    if (g_set.entry_count >= int(REPLAY_SET_ENTRIES)) return 1;
    MatchEntryRecord* captured = static_cast<MatchEntryRecord*>(malloc(sizeof(MatchEntryRecord)));
    if (!captured) {
        log_line("replays: no memory to record the set's match");
        return 1;
    }
    SetEntry& e = g_set.entries[g_set.entry_count++];
    // The slot may hold an entry dropped earlier, so it is zeroed before it is filled.
    e = SetEntry{};
    e.frame = g_set.last_stored;
    game_make_entry(captured);
    game_entry_to_setup(captured, &e.setup);
    free(captured);
    replay_head_init(&e.head, &e.setup, 1);
    memcpy(e.head.players, g_set.names, sizeof e.head.players);
    int32_t matched = 0, shown_first_to = 0, series_match = 0;
    netset_entry_info(&matched, &shown_first_to, &series_match);
    e.head.set = matched ? 2 : 1;
    e.head.set_ft = shown_first_to;
    // A match number outside 1 to 9999 is stored as 0.
    e.head.set_match = series_match >= 1 && series_match <= 9999 ? series_match : 0;
    NetScoreInfo panel;
    if (netset_score_info(&panel)) {
        e.head.set_wins[0] = clamp(panel.wins[0], -1, 9999);
        e.head.set_wins[1] = clamp(panel.wins[1], -1, 9999);
    }
    e.set_start = netset_random_start();
    e.match_number = g_set.copies_at_once ? 0 : netset_match_number();
    netset_score(&e.wins[0], &e.wins[1], &e.matches_finished);
    // Gives the match its first delay record, at frame 1, if the score panel can be read.
    note_delays(e, e.frame);
    return 1;
}

// Call this after replay_set_put_inputs has stored the same frame, for a frame at or past count is
// ignored. It may run again for a frame played again, and then replaces the facts and the checks.
void replay_set_note_frame(uint32_t set_frame) {
    const uint32_t f = set_frame;
    if (!g_set.recording || f >= g_set.count) return;
    const GameState* state = game_state();
    SetFrame& now = g_set.frames[f];
    now.mode2 = state->mode[2];
    now.mode3 = state->mode[3];
    now.result = fighter(0)->round_result;
    now.characters[0] = fighter(0)->character;
    now.characters[1] = fighter(1)->character;
    now.last_round_side = state->last_round_side;
    now.fighting = state->mode[2] == 2 && state->phase[0] == 4;
    // Frame f raises checks numbered f + 1, so this removes those of an earlier pass before they
    // are added again.
    drop_checks_after(f);
    if (g_set.entry_count == 0) return;
    SetEntry& entry = g_set.entries[g_set.entry_count - 1];
    // The newest match already has its file, so its end screens must not raise more checks or a
    // second write.
    if (g_set.written_up_to > entry.frame) return;
    const SetFrame* r = f > 0 ? &g_set.frames[f - 1] : nullptr;
    const uint32_t c = f + 1;
    const bool turned = now.result != 0 && (!r || r->result == 0);
    // A result that is nonzero on the entry frame itself raises no check and decides nothing,
    // hence entry.frame < f here and below.
    if (turned && entry.frame < f) add_check(c, 'r');
    if (now.fighting && (!r || !r->fighting)) note_delays(entry, f);
    // The first deciding frame is kept while its write is pending. A round result counts as
    // deciding when last_round_side is nonzero on the frame where it turns.
    if (turned && now.last_round_side != 0 && g_set.decided_write == 0 && entry.frame < f)
        g_set.decided_write = c;
    if (g_set_time_checks && (f - entry.frame + 1) % REPLAY_TIME_CHECK_FRAMES == 0) add_check(c, 't');
    // True on the first frame of the end screens alone, since the frame before must not have shown
    // either of them.
    const bool end_screens = now.mode2 == 2 && (now.mode3 == 3 || now.mode3 == 5) &&
                             !(r && r->mode2 == 2 && (r->mode3 == 3 || r->mode3 == 5));
    const bool left = now.mode2 != 2 && r && r->mode2 == 2;
    if ((end_screens || left) && g_set.left_write == 0 && entry.frame < f) g_set.left_write = c;
}

void replay_set_confirmed(uint32_t set_frame) {
    if (!g_set.recording) return;
    const uint32_t c = set_frame + 1;
    // Goes back from the newest check and stops at the first that no longer waits, so just the run
    // of waiting checks at the end is looked at.
    for (uint32_t i = g_set.check_count; i-- > 0;) {
        SetCheck& check = g_set.checks[i];
        if (check.status != CHECK_WAITING) break;
        if (c < check.frame) continue;
        const double start = now_ms();
        check.table = roll_hold_pages(int32_t(check.frame));
        if (check.table) {
            check.status = CHECK_HELD;
            if (check.kind == 'r')
                log_line("replays: a round's check: rollback's keep of set frame %u held in %.3f ms",
                         check.frame, now_ms() - start);
        } else if (c > check.frame + REPLAY_SET_KEEP_WAIT) {
            // No keep turned up within REPLAY_SET_KEEP_WAIT frames, so the check is given up and
            // its match is written without it.
            check.status = CHECK_DONE;
            log_line("replays: no keep of set frame %u to hold: that check is left out", check.frame);
        }
    }
    // With decided_write 1200, the file is written once set frame 1209 is confirmed, as c is then
    // 1210. A decided match goes first and clears left_write too, so leaving the match does not
    // write it again.
    if (g_set.decided_write && c >= g_set.decided_write + 10) {
        const uint32_t d = g_set.decided_write;
        log_line("replays: the match's last round decided by set frame %u: its file written", d - 1);
        replay_end_set_match(d);
        g_set.decided_write = g_set.left_write = 0;
    } else if (g_set.left_write && c >= g_set.left_write + 10) {
        const uint32_t e = g_set.left_write;
        g_set.left_write = 0;
        replay_end_set_match(e);
    }
}

// Undoes what came from set_frame and later. On a rollback to 500, a decided_write of 501, raised
// by frame 500, is forgotten, and one of 500 stays. The stored words are left for the next pass to
// overwrite.
void replay_set_rolled_back(uint32_t set_frame) {
    if (!g_set.recording) return;
    drop_checks_after(set_frame);
    drop_entries_from(set_frame);
    if (g_set.decided_write > set_frame) g_set.decided_write = 0;
    if (g_set.left_write > set_frame) g_set.left_write = 0;
}

// end_frame is one past the last frame to use. The newest entry that starts before it is the match
// written, and without one nothing happens.
void replay_end_set_match(uint32_t end_frame) {
    const uint32_t n = end_frame < g_set.count ? end_frame : g_set.count;
    int which = -1;
    for (int i = g_set.entry_count - 1; i >= 0; --i)
        if (g_set.entries[i].frame < n) {
            which = i;
            break;
        }
    if (which < 0) return;
    const SetEntry& entry = g_set.entries[which];
    ReplayHead head = entry.head;
    const uint32_t e = entry.frame;
    uint32_t m = n;
    int decided = 0;
    // Looks for the first deciding frame and cuts the match just after it. With an entry at 300
    // and the decision at 1199, m is 1200 and the replay has 900 frames, however much later
    // end_frame is.
    for (uint32_t i = e + 1; i < n; ++i)
        if (result_turns(i, e) && g_set.frames[i].last_round_side != 0) {
            decided = 1;
            m = i + 1;
            break;
        }
    head.frames = m - e;
    head.decided = decided;
    head.rounds = 0;
    for (uint32_t i = e; i < m && head.rounds < int(REPLAY_ROUNDS); ++i) {
        if (!result_turns(i, e)) continue;
        const SetFrame& f = g_set.frames[i];
        head.round[head.rounds++] =
            ReplayRound{{int8_t(f.characters[0]), int8_t(f.characters[1])}, int8_t(f.result)};
    }
    // No finished round gives -2. Otherwise the last round's result counts: 1 gives side 0, 2
    // gives side 1, and another value gives -1.
    if (head.rounds == 0) {
        head.winner = -2;
    } else {
        const int last = head.round[head.rounds - 1].result;
        head.winner = last == 1 ? 0 : last == 2 ? 1 : -1;
    }
    ReplayText pads = {};
    // Equal neighbouring frames become one line of a count and two words in hexadecimal: three
    // frames of 0 0, then two of 16 0, give "3 0 0" and "2 10 0".
    for (uint32_t i = e; i < m;) {
        uint32_t j = i + 1;
        while (j < m && g_set.frames[j].words[0] == g_set.frames[i].words[0] &&
               g_set.frames[j].words[1] == g_set.frames[i].words[1])
            ++j;
        replay_text_printf(&pads, "%u %X %X\n", j - i, g_set.frames[i].words[0], g_set.frames[i].words[1]);
        i = j;
    }
    ReplayText checks = {};
    const uint32_t last_check = decided ? m : n;
    int worked = 0;
    const double start = now_ms();
    for (uint32_t i = 0; i < g_set.check_count; ++i) {
        SetCheck& c = g_set.checks[i];
        // Checks past n stay for a later match. Those between the decision and n are read and
        // released here but not written, as the replay ends before them.
        if (c.frame <= e || c.frame > n || c.status == CHECK_DONE) continue;
        uint8_t* state = check_state(c);
        if (state) {
            ++worked;
            if (c.frame <= last_check)
                replay_text_printf(&checks, "%u %c %016llX\n", c.frame - e, c.kind,
                                   (unsigned long long)statename_hash_state(state));
            free(state);
        }
        release_check(c);
    }
    if (worked > 0)
        log_line("replays: %d checks' numbers worked out after the match in %.3f ms", worked,
                 now_ms() - start);
    replay_log_setup("an online set's match written from its entry", &head);
    replay_begin_write(&head, &entry.setup, pads.data, nullptr, checks.data, nullptr, 0, entry.set_start,
                       entry.match_number);
    replay_text_free(&pads);
    replay_text_free(&checks);
    // From here replay_set_note_frame raises nothing more for this entry.
    g_set.written_up_to = n;
}

// A set that is over writes a match already left without waiting out the 10 frames. Otherwise an
// unwritten match is saved if its deciding frame has at least 10 stored frames after it: with 1210
// frames stored, a decision at 1199 is the latest that counts.
void replay_set_end(int set_over) {
    if (!g_set.recording) return;
    if (set_over && g_set.left_write) {
        replay_end_set_match(g_set.left_write);
    } else if (g_set.entry_count > 0 && g_set.written_up_to <= g_set.entries[g_set.entry_count - 1].frame) {
        const uint32_t e = g_set.entries[g_set.entry_count - 1].frame;
        for (uint32_t i = e + 1; i + 11 <= g_set.count; ++i)
            if (result_turns(i, e) && g_set.frames[i].last_round_side != 0) {
                log_line("replays: the set ended after its match's last round was decided: that match's file "
                         "written");
                replay_end_set_match(g_set.count);
                break;
            }
    }
    log_line("replays: the online set's recording ended");
    set_clear();
}

// Finds the newest entry at or before set_frame. Each output may be null, and when no entry is
// found 0 is returned with the numbers left as they were.
int replay_set_entry_for_frame(uint32_t set_frame, uint32_t* entry_frame, int32_t* wins1, int32_t* wins2,
                               int32_t* matches_finished, char** setup_text) {
    if (setup_text) *setup_text = nullptr;
    for (int i = g_set.entry_count - 1; i >= 0; --i) {
        const SetEntry& e = g_set.entries[i];
        if (e.frame > set_frame) continue;
        if (entry_frame) *entry_frame = e.frame;
        if (wins1) *wins1 = e.wins[0];
        if (wins2) *wins2 = e.wins[1];
        if (matches_finished) *matches_finished = e.matches_finished;
        if (setup_text) {
            ReplayText lines = {};
            replay_setup_write(&lines, &e.setup);
            // The set-up's lines become one line joined by semicolons, with no separator at the
            // end. replay_setup_from_text turns it back.
            while (lines.length > 0 &&
                   (lines.data[lines.length - 1] == '\n' || lines.data[lines.length - 1] == '\r'))
                lines.data[--lines.length] = 0;
            for (size_t k = 0; k < lines.length; ++k)
                if (lines.data[k] == '\n') lines.data[k] = ';';
            *setup_text = lines.data ? replay_text_take(&lines) : nullptr;
        }
        return 1;
    }
    return 0;
}

void replay_set_view_for_tests(ReplaySetView* view) {
    *view = ReplaySetView{};
    view->count = g_set.count;
    view->entries = g_set.entry_count;
    // The view has room for 4 entries and 8 checks, while its counts give the full numbers.
    for (int i = 0; i < g_set.entry_count && i < 4; ++i)
        view->entry_frames[i] = g_set.entries[i].frame;
    view->checks = int(g_set.check_count);
    for (uint32_t i = 0; i < g_set.check_count && i < 8; ++i) {
        view->check_frames[i] = g_set.checks[i].frame;
        view->check_status[i] = g_set.checks[i].status;
    }
    view->decided_write = g_set.decided_write;
    view->left_write = g_set.left_write;
}
