#pragma once
// GameMemory: the 32 MB block that stands for the console's main memory. Every global of the
// game is a field at a fixed offset from gmem_base(); records inside hold native 64-bit host
// pointers. The block is reserved with write watch so the rollback keeping copies only the
// pages written since it last looked. Main thread (and the game's fiber) only.
//
// The accessors of the block's places (gmem_settings(), gmem_fighter(i), ...) are declared in
// runtime/gmem_places.h, included below.

#include <stdint.h>
#include <stddef.h>

#include "base/gmem_reserved.h" // GMEM_RESERVED, the address space of the block

enum : uint32_t {
    GMEM_COMMITTED = 0x1861000, // bytes committed; nothing lies above
    GMEM_PAGE = 4096,
    GMEM_PAGES = GMEM_COMMITTED / GMEM_PAGE, // 6241
    GMEM_INIT_ROWS = 38,
    GMEM_INIT_WORDS = 201,
    GMEM_ERROR_WORD = 0x43000, // the game's error word (1102 after a division by zero)
};

// Reserves and commits the block once; a second call returns 1 at once and changes nothing.
// Marks every page dirty and writes the constant image's host pointers (game_data_place_pointers,
// runtime/game_tables.h). Returns 0 (logged) when the reservation or the commit fails.
int gmem_reserve(void);

// The block's host address, fixed for the life of the process (null before gmem_reserve).
uint8_t* gmem_base(void);

// The dirty-page map: GMEM_PAGES bytes, 1 = the page may differ from the rollback keeping's
// last copy. Read and cleared by the rollback keeping.
uint8_t* gmem_dirty_pages(void);

// Sets every byte of the dirty-page map.
void gmem_mark_all_dirty(void);

// Harvests the write watch (resetting it) and marks each written page dirty; a failed query
// marks every page dirty and is not reported.
void gmem_collect_dirty_pages(void);

// For the rollback keeping, which syncs pages one by one: lists in pages (ascending, room for
// GMEM_PAGES) every page written since its watch was last reset, without resetting anything and
// without touching the dirty map; returns their count. A failed query marks every page dirty
// and returns 0.
uint32_t gmem_written_pages(uint32_t* pages);

// Resets the write watch of count pages from first (the caller holds their bytes as they are):
// their next write is reported again.
void gmem_watch_again(uint32_t first, uint32_t count);

// The operating system's write-watch query, in the shape of GetWriteWatch: flags (1 = reset
// the watch), the region, an array of addresses with its capacity in *count (the pages found
// on return) and the page size. Returns 0 on success.
typedef unsigned (*GmemWriteWatchQuery)(unsigned flags, void* base, size_t size, void** addresses,
                                        uintptr_t* count, unsigned long* page_size);

// For tests: replaces the query (null restores the operating system's).
void gmem_set_write_watch_query(GmemWriteWatchQuery query);

// The initial image: the 38 copies, then the 201 word stores, in table order (a word store
// wins over copied bytes at the same place). Called once, by the first game frame.
void gmem_load_initial_image(void);

// Copies length / 4 32-bit words, the last first (an overlapping copy to a higher place is
// right); a remainder below 4 bytes is not copied.
void gmem_copy_words_backward(void* to, const void* from, uint32_t length);

// One row of the initial image's copies and of its word stores. The tables are the console
// game's initialized data, held by the game data module (runtime/game_data.cpp).
struct GmemInitRow {
    uint64_t offset;
    uint64_t length;
    const uint8_t* bytes;
};
struct GmemInitWord {
    uint64_t offset;
    uint32_t value;
};
extern const GmemInitRow gmem_init_rows[GMEM_INIT_ROWS];
extern const GmemInitWord gmem_init_words[GMEM_INIT_WORDS];

// 1 when the n bytes at p lie wholly inside the committed block (0 before it was reserved).
// Game memory holds words a state or a replay can set: pointers and counts read from it are
// checked this way before use.
int gmem_holds(const void* p, uint64_t n);

// 1 when the n bytes at p lie wholly inside the block or the constant data image, the two
// places a game reference can name.
int gmem_holds_data(const void* p, uint64_t n);

// A word of the block at a block offset (no bounds check beyond the caller's own).
template <typename T> inline T* gmem_at(uint32_t offset) {
    return reinterpret_cast<T*>(gmem_base() + offset);
}

#include "runtime/gmem_places.h"
