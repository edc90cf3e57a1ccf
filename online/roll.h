#pragma once
// The rollback keeping: the game's state kept every set frame as shared 4096-byte pages and
// put back after a misprediction, frames run again, the replay viewer's snapshots, and the test
// aids of rollback. Main thread only (the session's callbacks run inside the set driver's
// refresh and frame steps).
#include <stdint.h>

// 1 around each frame that the rollback keeping runs again, else 0: such a frame ends
// without paint.
extern uint32_t roll_resimulating;

// The rollback re-run filter of the sound glue. roll_sound_message_allowed answers 1 to send a
// sound command word to the sound module, 0 to drop it (a word already played by the first
// run of a frame that is being run again); roll_sound_message_sent is then given the module's
// answer to the last allowed word (its request serial). Main thread only.
int roll_sound_message_allowed(uint32_t word);
void roll_sound_message_sent(uint32_t answer);
// Raised whenever object list 7 is emptied or the object pools are set up (the side pool's
// generation); the rollback keeping compares it between states.
extern uint32_t roll_list7_generation;

// ---- Kept states.
enum : int32_t {
    ROLL_SLOTS = 16,            // kept states at once
    ROLL_FAILURE_LINES = 20,    // "could not be kept" lines a run
    ROLL_SIDE_RANGES = 35,      // side-pool ranges at most
    ROLL_WHOLE_PAGES = 16,      // whole-covered pages listed at most
    ROLL_SIDE_POOL_MAX = 0xC000 // side-pool areas above this sum use no range
};

// Keeps the game's state of a set frame: the pages written since the last keep are copied, the
// rest shared. With checksum, also its 64-bit check of the pages (side-pool pages set apart).
// Returns the state's key, or null (logged, at most ROLL_FAILURE_LINES a run) when it cannot be
// kept: every slot in use, the game inside a routine that ends frames, or no memory. A failure
// harms nothing already kept.
void* roll_keep_state(int32_t set_frame, uint64_t* checksum);
// Puts a kept state back; returns its set frame, or -1 for a key that names no slot in use.
int32_t roll_restore_state(void* key);
// Releases a kept state (keys that name no slot in use are ignored).
void roll_free_state(void* key);
// Runs one game frame again: roll_resimulating set (the frame neither paints nor is
// presented), the loop frame counted.
void roll_run_frame_again(void);

// A copy of the page table of the kept state of that set frame, each page held; null when no
// slot in use kept that frame or on no memory. Release it with roll_release_pages.
struct RollPageTable;
RollPageTable* roll_hold_pages(int32_t set_frame);
void roll_release_pages(RollPageTable* table);
// Copies length bytes from host address as the table holds them; bytes beyond the committed
// block or of pages the table does not hold are read from live memory.
void roll_read_held(const RollPageTable* table, const void* address, void* out, uint32_t length);

// Sets byte 8 of the head of each palette entry whose colours differ from those last handed on.
void roll_mark_palette_changes(void);
// 1 while a fight runs and the game's phase is 3 or 4.
int roll_fight_running(void);
// Logs the keeping's statistics and clears them.
void roll_log_stats(void);

// What the keeping did, for tests and benchmarks: pages copied by the last keep, the last
// restore and the last snapshot restore, page nodes allocated (never freed) since the start.
struct RollCounts {
    uint32_t keep_copies;
    uint32_t restore_copies;
    uint32_t snapshot_restore_copies;
    uint64_t nodes_allocated;
    uint32_t nodes_in_use; // nodes held by the current table, slots and held tables
};
RollCounts roll_counts(void);
// Where the kept states' time went since the start, for the benchmarks: milliseconds summed
// (host: the host side's part of the state; watch: the write watch's calls; walk: going through
// the pages with their compares; copy: copying pages; table: the state's page table; textures:
// the texture handles' snapshot; free: releasing a state), the pages compared, copied and
// watched again, and the sound filter's share.
struct RollTimes {
    uint32_t keeps, restores, frees;
    uint64_t keep_copies, keep_pages_compared, keep_pages_watched_again;
    uint64_t restore_copies, restore_pages_compared;
    double keep_ms, keep_host_ms, keep_watch_ms, keep_walk_ms, keep_copy_ms, keep_table_ms, keep_textures_ms;
    double restore_ms, restore_host_ms, restore_watch_ms, restore_walk_ms, restore_copy_ms,
        restore_textures_ms;
    double free_ms;
    uint32_t sound_calls; // the sound filter of frames run again, every call
    double sound_ms;
};
RollTimes roll_times(void);
// For tests: frees every kept state and empties the current table (the next keep copies every
// page), the first-run records and the statistics.
void roll_reset_for_tests(void);

// The upward calls of the keeping, set by the program's start-up (shell/app_connect.cpp).
struct RollHooks {
    int (*training_fight_running)(void);
    // 1 while either fighter is in a hold throw at or past the step its sounds were logged at
    // (their sounds may start a frame earlier or later when frames run again).
    int (*throw_hold_in_logged_step)(void);
    // The battle's flag, 1 while it runs the stage's clock and objects (the side pool's objects
    // while the side pool is active): their sounds pass the sound filter as they come.
    const int32_t* stage_objects_running;
};
extern RollHooks roll_hooks;

// ---- Replay snapshots: the whole game state, sharing pages only with the last snapshot taken.
struct ReplaySnapshot;
// Null (with nothing left allocated) when it cannot be taken.
ReplaySnapshot* roll_take_snapshot(void);
// Puts the game back as the snapshot holds it and marks every page dirty.
void roll_restore_snapshot(ReplaySnapshot* snapshot);
void roll_free_snapshot(ReplaySnapshot* snapshot);
// The bytes of pages held by all snapshots (4100 a page).
uint64_t roll_snapshot_bytes(void);

// ---- Test aids, behind roll_test_switch (no setting turns it on).
// When set, each keep compares its pages with live memory and with the first run of the same set
// frame.
extern int32_t roll_test_switch;
struct PageNode;
// Logs where a frame run again differs from its first run (side-pool ranges set apart).
void roll_compare_rerun(int32_t set_frame, PageNode* const* first_run, PageNode* const* this_run);
// The benchmark's pseudo-random pad words of both players for a loop frame.
void roll_benchmark_inputs(uint32_t words[2], uint64_t loop_frame);
// Starts the generator again from seed (77 in the benchmark); its first use starts it at 77.
void roll_benchmark_inputs_reset(uint32_t seed);

// ---- The sound filter of frames run again, between the game's sound messages and the sound
// module (the sound glue asks roll_sound_message_allowed and tells roll_sound_message_sent).
enum : int32_t {
    ROLL_SOUND_RECORDS = 1024, // play requests remembered at most (the oldest give way)
    ROLL_SOUND_MESSAGES = 1024 // messages a frame collects or holds; later ones go out at once
};
// Before a frame runs: again 0 for a first run (the set's refresh), 1 for a frame run again.
void roll_sound_frame_begin(int32_t set_frame, int again);
// After a first-run frame; hold when the frame's round end is only a guess (its sounds wait for
// roll_sound_release_held).
void roll_sound_frame_end(int hold);
// After the session's poll ran frames again: first-run sounds no frame asked for again stop.
void roll_sound_rerun_end(void);
// Sends the held frame's sounds (as its last run asked for them).
void roll_sound_release_held(void);
// At the set's start and end.
void roll_sound_reset(void);
// Sounds cut by reruns since the last reset (the set driver logs the count).
uint32_t roll_sound_cuts(void);
// Play requests remembered now (for tests).
int roll_sound_record_count(void);
// For tests: stands in for the sound module's snd_rollback_stop and snd_rollback_is_playing
// (null: the module's own).
struct RollSoundModule {
    void (*stop)(uint32_t serial);
    int (*is_playing)(uint32_t serial);
};
void roll_sound_set_module(const RollSoundModule* module);
