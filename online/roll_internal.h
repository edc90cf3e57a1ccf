#pragma once
// What the kept states share with the snapshots and the test aids (online/roll*.cpp only).
#include "online/roll.h"
#include "runtime/gmem.h"
#include <stdint.h>

// The state's check: 64-bit FNV-1a over little-endian 64-bit words, seeded as the state hash.
constexpr uint64_t ROLL_HASH_SEED = 0x14650fb0739d0383ull;
constexpr uint64_t ROLL_HASH_PRIME = 0x100000001b3ull;

// A byte range of the game memory by block offsets, end excluded.
struct RollRange {
    uint32_t offset, end;
};

// The side pool's ranges: the first own_count are the side pool's own areas (kept apart across
// a restore), the rest are set apart for comparisons only. Worked out again when the side
// pool's activity changes.
struct RollSideRanges {
    int worked_out, active;
    int in_use; // ranges are used (the side pool is active and its areas are small enough)
    int count, own_count;
    RollRange ranges[ROLL_SIDE_RANGES];
    uint8_t page_class[GMEM_PAGES]; // 2 wholly an own area's, 1 partly
    uint8_t has_clear[GMEM_PAGES];  // holds ranges to clear before comparing
    uint32_t whole[ROLL_WHOLE_PAGES];
    int whole_count;
};
extern RollSideRanges roll_side;
void roll_side_ranges_update(void);
// Zeroes every range's bytes within a copy of a page.
void roll_zero_ranges(uint32_t page, uint8_t* copy);

void roll_node_hold(PageNode* node);
void roll_node_release(PageNode* node);
const uint8_t* roll_node_bytes(const PageNode* node);

// The first-run records of the test aids: notes a kept table, comparing it with the first run
// of its frame when there is one.
void roll_first_run_note(int32_t set_frame, PageNode* const* pages);
void roll_first_runs_clear(void);

// The pages the last snapshot restore copied (for roll_counts).
void roll_note_snapshot_copies(uint32_t copies);

// The sound filter's time on the processor's time stamp, and its calls (for roll_times).
extern uint64_t roll_sound_ticks;
extern uint32_t roll_sound_calls;
