// Local match recording: every local versus match from its entry, its pads as runs, the
// options the port's menu changed, and a state copy at every decided round, hashed after the
// match and written by a writer thread (see replay.h).
#include "replays/replay.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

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

// Owns copy, a snapshot of the state, until replay_end_local hashes and frees it or clear frees
// it.
struct Check {
    uint32_t frame;
    char kind; // 'r' a round decided, 't' a time check
    uint8_t* copy;
};

struct LocalRecorder {
    int recording;
    int decided; // after it no pad word is kept
    // The run still being held, not yet in pads: replay_put_pads writes it there when the words
    // change, and replay_end_local adds it to its own copy.
    uint32_t run_words[2];
    uint32_t run_length;
    uint32_t frames;
    uint32_t last_words[2]; // kept while not recording too
    ReplayText pads, changes;
    Check checks[REPLAY_CHECK_LIMIT];
    int check_count;
    ReplayHead head;
    MatchSetupRecord setup;
    int previous_result;
    // A visit of the port's menu: the state by name as it opened (to count what else changed),
    // and the options as last recorded (Settings and MatchSetup), compared before every frame.
    char* menu_text;
    size_t menu_length;
    int menu_visit;
    uint8_t settings_kept[sizeof(Settings)];
    uint8_t setup_kept[STATE_MATCH_SETUP_SIZE];
};

LocalRecorder g_rec;
// Lies outside g_rec, so clear leaves the tests' choice as it was.
int g_time_checks;

double now_ms(void) {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Frees and zeroes the recorder but carries last_words over: replay_on_match_entry clears first
// and then stores them as the match's first frame.
void clear(void) {
    replay_text_free(&g_rec.pads);
    replay_text_free(&g_rec.changes);
    for (int i = 0; i < g_rec.check_count; ++i)
        free(g_rec.checks[i].copy);
    free(g_rec.menu_text);
    const uint32_t words[2] = {g_rec.last_words[0], g_rec.last_words[1]};
    memset(&g_rec, 0, sizeof g_rec);
    g_rec.last_words[0] = words[0];
    g_rec.last_words[1] = words[1];
}

// Adds one frame to the run, first writing the run out if either word differs. Words 1 and 0 for
// three frames and then 0 and 0 write "3 1 0" and begin a run of 1.
void replay_put_pads(uint32_t word1, uint32_t word2) {
    if (g_rec.run_length > 0 && (word1 != g_rec.run_words[0] || word2 != g_rec.run_words[1])) {
        replay_text_printf(&g_rec.pads, "%u %X %X\n", g_rec.run_length, g_rec.run_words[0],
                           g_rec.run_words[1]);
        g_rec.run_length = 0;
    }
    g_rec.run_words[0] = word1;
    g_rec.run_words[1] = word2;
    ++g_rec.frames;
    ++g_rec.run_length;
}

// Copies the state and leaves the hashing to replay_end_local, so the frame pays just for the
// copy. The check carries the number of frames stored, which matches the playback's pos.frame once
// it has handed out the same number.
void replay_add_check(char kind) {
    if (g_rec.check_count >= int(REPLAY_CHECK_LIMIT)) return;
    const double start = now_ms();
    uint8_t* copy = static_cast<uint8_t*>(malloc(statename_copy_size()));
    if (!copy) return; // the check is left out
    statename_copy(copy);
    g_rec.checks[g_rec.check_count++] = Check{g_rec.frames, kind, copy};
    if (kind == 'r')
        log_line("replays: a round's check: the state copied in %.3f ms (%zu bytes)", now_ms() - start,
                 size_t(statename_copy_size()));
}

const Fighter* fighter(int i) {
    return reinterpret_cast<const Fighter*>(gmem_fighter(i));
}

// Writes out the match: the last open run is added to a copy of the pads, and the checks are
// hashed in order. The caller clears the recorder afterwards, which frees the texts it still owns.
void replay_end_local(void) {
    ReplayText pads = {};
    replay_text_append(&pads, g_rec.pads.data ? g_rec.pads.data : "", g_rec.pads.length);
    if (g_rec.run_length > 0)
        replay_text_printf(&pads, "%u %X %X\n", g_rec.run_length, g_rec.run_words[0], g_rec.run_words[1]);
    g_rec.head.frames = g_rec.frames;
    g_rec.head.decided = g_rec.decided;
    ReplayText checks = {};
    const double start = now_ms();
    for (int i = 0; i < g_rec.check_count; ++i) {
        Check& c = g_rec.checks[i];
        replay_text_printf(&checks, "%u %c %016llX\n", c.frame, c.kind,
                           (unsigned long long)statename_hash_state(c.copy));
        free(c.copy);
        c.copy = nullptr;
    }
    if (g_rec.check_count > 0)
        log_line("replays: %d checks' numbers worked out after the match in %.3f ms", g_rec.check_count,
                 now_ms() - start);
    g_rec.check_count = 0;
    // The texts are freed right after this call, and the caller clears g_rec, so
    // replay_begin_write has to take what it needs before it returns.
    replay_begin_write(&g_rec.head, &g_rec.setup, pads.data, g_rec.changes.data, checks.data, nullptr, 0, 0,
                       0);
    replay_text_free(&pads);
    replay_text_free(&checks);
}

// A line a playback applies: an option of Settings or MatchSetup, without pointer notes.
bool option_line(const char* line, size_t n) {
    return n > 2 && (line[0] == 'T' || line[0] == 'W') && line[1] == '.' && !memchr(line, '@', n) &&
           !memchr(line, '*', n);
}

} // namespace

static void record_option_changes(void);

void replay_time_checks_for_tests(int on) {
    g_time_checks = on;
}

int replay_recording(void) {
    return g_rec.recording;
}

void replay_on_match_entry(int start) {
    // start is 1 only when no replay plays and no set runs: a playback's entry, and a set's
    // next match, come with 0.
    if (!start) {
        if (!replay_set_match_entry()) replay_playback_take_entry();
        return;
    }
    clear();
    MatchEntryRecord* entry = static_cast<MatchEntryRecord*>(malloc(sizeof(MatchEntryRecord)));
    if (!entry) {
        log_line("replays: no memory to record the match");
        return;
    }
    game_make_entry(entry);
    game_entry_to_setup(entry, &g_rec.setup);
    free(entry);
    replay_head_init(&g_rec.head, &g_rec.setup, 0);
    g_rec.recording = 1;
    // The kept words of the last replay_pad_hook call become the first frame, as that call came
    // before recording was on; frames is 1 after this.
    replay_put_pads(g_rec.last_words[0], g_rec.last_words[1]);
    replay_log_entry_setup("a local match recorded from its entry");
}

void replay_pad_hook(uint32_t word1, uint32_t word2) {
    g_rec.last_words[0] = word1;
    g_rec.last_words[1] = word2;
    if (!g_rec.recording || g_rec.decided) return;
    // Options go before pads, so a change carries the count of frames stored so far. With 350
    // stored its line begins with 350, and the playback applies it at pos.frame 350, before it
    // hands out the next words.
    record_option_changes();
    replay_put_pads(word1, word2);
}

void replay_after_frame_local(void) {
    if (!g_rec.recording) return;
    if (g_time_checks && !g_rec.decided && g_rec.frames > 0 && g_rec.frames % REPLAY_TIME_CHECK_FRAMES == 0)
        replay_add_check('t');
    const GameState* state = game_state();
    const int r = fighter(0)->round_result;
    // The result may stay set over many frames, so the round is counted when it turns from 0 to
    // something else.
    if (r != 0 && g_rec.previous_result == 0) {
        // Rounds past REPLAY_ROUNDS are neither stored nor checked, but they can still decide the
        // match below.
        if (g_rec.head.rounds < int(REPLAY_ROUNDS)) {
            ReplayRound& round = g_rec.head.round[g_rec.head.rounds++];
            round.characters[0] = int8_t(fighter(0)->character);
            round.characters[1] = int8_t(fighter(1)->character);
            round.result = int8_t(r);
            replay_add_check('r');
            replay_dump_state("live", g_rec.frames);
            log_line(
                "replays: round %d decided at the match's frame %u: characters %d and %d, side 1's result %d",
                g_rec.head.rounds, g_rec.frames, round.characters[0], round.characters[1], r);
        }
        if (state->last_round_side != 0 && !g_rec.decided) {
            // Stops the pads, option changes and time checks; the recorder itself runs on until
            // the game leaves the match or mode[3] reaches 3 or 5.
            g_rec.decided = 1;
            log_line("replays: the match decided at its frame %u: no button kept after it", g_rec.frames);
        }
    }
    g_rec.previous_result = r;
    const uint8_t* mode = state->mode;
    const bool left = mode[0] != 2 || mode[2] != 2;
    const bool end_screens = mode[2] == 2 && (mode[3] == 3 || mode[3] == 5);
    // Written only with at least one decided round. Left without one it is dropped, while mode[3]
    // at 3 or 5 without one changes nothing and the recording goes on.
    if (g_rec.head.rounds >= 1 && (left || end_screens)) {
        const int last = g_rec.head.round[g_rec.head.rounds - 1].result;
        // Side 1's result 1 gives winner 0, 2 gives winner 1 and any other value -1.
        g_rec.head.winner = last == 1 ? 0 : last == 2 ? 1 : -1;
        replay_end_local();
        clear();
    } else if (left) {
        log_line("replays: the match was left before its end: not kept");
        clear();
    }
}

// The options' bytes now: Settings, then MatchSetup.
static void options_now(uint8_t settings[sizeof(Settings)], uint8_t setup[STATE_MATCH_SETUP_SIZE]) {
    memcpy(settings, gmem_settings(), sizeof(Settings));
    statename_copy_match_setup(setup);
}

// Records the options of the menu's visit that changed since last recorded, as lines a playback
// applies before the next frame: the frame they take effect in is exact, whether the game was held
// under the menu or ran beneath it.
static void record_option_changes(void) {
    if (!g_rec.menu_visit || !g_rec.recording || g_rec.decided) return;
    uint8_t settings[sizeof(Settings)], setup[STATE_MATCH_SETUP_SIZE];
    options_now(settings, setup);
    // Runs before each stored frame of a menu visit, so unchanged options leave here before the
    // field by field search.
    if (memcmp(settings, g_rec.settings_kept, sizeof settings) == 0 &&
        memcmp(setup, g_rec.setup_kept, STATE_MATCH_SETUP_SIZE) == 0)
        return;
    int recorded = 0;
    const struct {
        const char* region;
        const RecordFieldTable* table;
        const uint8_t *now, *before;
    } records[2] = {{"T", &records_field_tables[RECORD_SETTINGS], settings, g_rec.settings_kept},
                    {"W", &records_field_tables[RECORD_MATCH_SETUP], setup, g_rec.setup_kept}};
    for (const auto& r : records)
        for (uint32_t f = 0; f < r.table->count; ++f) {
            const RecordField& field = r.table->fields[f];
            if (memcmp(r.now + field.offset, r.before + field.offset, field.size) == 0) continue;
            ReplayText line = {};
            statename_write_line(&line, r.region, &field, r.now);
            // length - 1 leaves the line's ending newline out of the test; the append below keeps
            // it, so each change stays on a line of its own.
            if (line.data && option_line(line.data, line.length - 1)) {
                replay_text_printf(&g_rec.changes, "%u ", g_rec.frames);
                replay_text_append(&g_rec.changes, line.data, line.length);
                ++recorded;
            }
            replay_text_free(&line);
        }
    // The new bytes become the base for the next comparison, so one change is recorded once, at
    // its own frame.
    memcpy(g_rec.settings_kept, settings, sizeof settings);
    memcpy(g_rec.setup_kept, setup, STATE_MATCH_SETUP_SIZE);
    if (recorded)
        log_line("replays: the port's menu changed %d fields at the match's frame %u", recorded,
                 g_rec.frames);
}

// Takes the base a visit is compared with. An earlier visit's text is freed first, in case the
// menu opens again before replay_note_menu_changes ran.
void replay_keep_menu_before(void) {
    if (!g_rec.recording || g_rec.decided) return;
    free(g_rec.menu_text);
    g_rec.menu_text = statename_text(&g_rec.menu_length);
    options_now(g_rec.settings_kept, g_rec.setup_kept);
    g_rec.menu_visit = 1;
}

void replay_note_menu_changes(void) {
    if (!g_rec.menu_visit) return;
    // Has to come while menu_visit is still set, or a change made since the last stored frame
    // would be lost.
    record_option_changes();
    size_t length = 0;
    char* now = g_rec.recording && g_rec.menu_text ? statename_text(&length) : nullptr;
    if (now) {
        // What else differs is only counted: a playback applies nothing but the options, and
        // fields such as the sound check value change with every menu sound.
        int others = 0;
        size_t at_old = 0, at_new = 0, n_old = 0, n_new = 0;
        for (;;) {
            const char* line = replay_text_line(now, length, &at_new, &n_new);
            if (!line) break;
            // Lines are paired by order, not by name, so the count is right only while both texts
            // list the same fields in the same order.
            const char* before = replay_text_line(g_rec.menu_text, g_rec.menu_length, &at_old, &n_old);
            if (before && n_old == n_new && memcmp(before, line, n_new) == 0) continue;
            if (!option_line(line, n_new)) ++others;
        }
        if (others)
            log_line("replays: %d other fields changed while the port's menu was open, up to the "
                     "match's frame %u: not kept (a replay applies only the options)",
                     others, g_rec.frames);
    }
    free(now);
    free(g_rec.menu_text);
    g_rec.menu_text = nullptr;
    g_rec.menu_length = 0;
    g_rec.menu_visit = 0;
}

void replay_drop_recording(const char* reason) {
    if (!g_rec.recording) return;
    log_line("replays: the match's recording ended (%s): not kept", reason);
    clear();
}

void replay_recording_clear(void) {
    clear();
}

int replay_versus_mode_active(void) {
    const GameState* state = game_state();
    return state->mode[0] == 2 && state->play_mode == 2 ? 1 : 0;
}

// Answers 1 when no two-player game is on. versus_game settles it first, then mode[0]; play_mode
// is looked at only when mode[0] is 2.
int replay_no_two_player_game(void) {
    const GameState* state = game_state();
    if (state->versus_game) return 0;
    if (state->mode[0] != 2) return 1;
    switch (state->play_mode) {
    case 2:
    case 5:
    case 7:
        return 0;
    case 3:
        return 1;
    default:
        // Both low bits set, so that players_in & 3 is 3, means two are in and the answer is 0;
        // with 0, 1 or 2 it is 1.
        return (state->players_in & 3) == 3 ? 0 : 1;
    }
}
