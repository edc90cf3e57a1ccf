// The game memory block: reservation with write watch, the dirty-page map, the initial image.
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/game_tables.h"
#include "base/log.h"
#include <windows.h>
#include <string.h>

// Owns the host memory behind the game's globals and tracks which of its 4096-byte pages were
// written. gmem_reserve must succeed first: it sets g_base, and the page queries and the image
// load do nothing while that is null. The operating system records writes to the block, and
// g_query lists them in g_written, a scratch array its callers share. From there the addresses
// become marks in g_dirty or page numbers for the caller.
static uint8_t* g_base;
static uint8_t g_dirty[GMEM_PAGES];
static void* g_written[GMEM_PAGES]; // the write-watch query's answer, one address a page

static unsigned system_write_watch(unsigned flags, void* base, size_t size, void** addresses,
                                   uintptr_t* count, unsigned long* page_size) {
    ULONG_PTR n = *count;
    ULONG granularity = 0;
    UINT result = GetWriteWatch(flags, base, size, addresses, &n, &granularity);
    *count = n;
    *page_size = granularity;
    return result;
}

// Never null, since the setter puts the system's query in place of null; callers use it unchecked.
static GmemWriteWatchQuery g_query = system_write_watch;

void gmem_set_write_watch_query(GmemWriteWatchQuery query) {
    g_query = query ? query : system_write_watch;
}

int gmem_reserve(void) {
    if (g_base) return 1;
    void* block = VirtualAlloc(nullptr, GMEM_RESERVED, MEM_RESERVE | MEM_WRITE_WATCH, PAGE_READWRITE);
    if (!block) {
        log_line("memory: the game memory block's 32 MB could not be reserved (error %lu)", GetLastError());
        return 0;
    }
    // A failed commit gives the reservation back and leaves g_base null, so a later call starts
    // over.
    if (!VirtualAlloc(block, GMEM_COMMITTED, MEM_COMMIT, PAGE_READWRITE)) {
        log_line("memory: the game memory block could not be committed (error %lu)", GetLastError());
        VirtualFree(block, 0, MEM_RELEASE);
        return 0;
    }
    g_base = static_cast<uint8_t*>(block);
    gmem_mark_all_dirty();
    game_data_place_pointers(); // before the game reads the constant image
    return 1;
}

uint8_t* gmem_base(void) {
    return g_base;
}
int gmem_holds(const void* p, uint64_t n) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    // Comparing n with the bytes left avoids an overflow in p + n. At offset 0x1860FF0, 16 bytes
    // are left: n = 16 passes and 17 fails.
    return g_base && q >= g_base && uint64_t(q - g_base) <= GMEM_COMMITTED &&
           n <= uint64_t(GMEM_COMMITTED - (q - g_base));
}

int gmem_holds_data(const void* p, uint64_t n) {
    if (gmem_holds(p, n)) return 1;
    const uint8_t* image = gmem_const_image();
    const uint8_t* q = static_cast<const uint8_t*>(p);
    return image && q >= image && uint64_t(q - image) <= GREF_CONST_IMAGE_SIZE &&
           n <= uint64_t(GREF_CONST_IMAGE_SIZE - (q - image));
}

uint8_t* gmem_dirty_pages(void) {
    return g_dirty;
}
void gmem_mark_all_dirty(void) {
    memset(g_dirty, 1, sizeof g_dirty);
}

void gmem_collect_dirty_pages(void) {
    if (!g_base) return;
    uintptr_t count = GMEM_PAGES;
    unsigned long page_size = 0;
    // Without a usable list, a written page could be missed, so the whole map is marked instead.
    if (g_query(WRITE_WATCH_FLAG_RESET, g_base, GMEM_COMMITTED, g_written, &count, &page_size) != 0 ||
        count > GMEM_PAGES) {
        gmem_mark_all_dirty();
        return;
    }
    for (uintptr_t i = 0; i < count; i++) {
        // An address below the base wraps to a huge offset, so the one test against GMEM_PAGES
        // drops strays on both sides. Offset 0x43000 gives page 67.
        uintptr_t offset = reinterpret_cast<uintptr_t>(g_written[i]) - reinterpret_cast<uintptr_t>(g_base);
        uintptr_t page = offset / GMEM_PAGE;
        if (page < GMEM_PAGES) g_dirty[page] = 1;
    }
}

// The numbers are copied out of g_written, so the list stays valid when gmem_watch_again
// overwrites that array.
uint32_t gmem_written_pages(uint32_t* pages) {
    if (!g_base) return 0;
    uintptr_t count = GMEM_PAGES;
    unsigned long page_size = 0;
    if (g_query(0, g_base, GMEM_COMMITTED, g_written, &count, &page_size) != 0 || count > GMEM_PAGES) {
        gmem_mark_all_dirty();
        return 0;
    }
    uint32_t n = 0;
    for (uintptr_t i = 0; i < count; i++) {
        uintptr_t page =
            (reinterpret_cast<uintptr_t>(g_written[i]) - reinterpret_cast<uintptr_t>(g_base)) / GMEM_PAGE;
        if (page < GMEM_PAGES) pages[n++] = uint32_t(page);
    }
    return n;
}

void gmem_watch_again(uint32_t first, uint32_t count) {
    if (!g_base || first >= GMEM_PAGES || count == 0) return;
    // With first = 6240, a count of 5 becomes 1; first is already below GMEM_PAGES, so the
    // subtraction cannot wrap.
    if (count > GMEM_PAGES - first) count = GMEM_PAGES - first;
    uintptr_t room = count;
    unsigned long page_size = 0;
    g_query(WRITE_WATCH_FLAG_RESET, g_base + size_t(first) * GMEM_PAGE, size_t(count) * GMEM_PAGE, g_written,
            &room, &page_size);
}

void gmem_load_initial_image(void) {
    if (!g_base) return;
    for (const GmemInitRow& row : gmem_init_rows) {
        // A row that would end above the committed bytes is skipped whole, not cut short.
        if (row.length && row.offset + row.length <= GMEM_COMMITTED)
            memcpy(g_base + row.offset, row.bytes, row.length);
    }
    for (const GmemInitWord& word : gmem_init_words) {
        if (word.offset + 4 <= GMEM_COMMITTED) memcpy(g_base + word.offset, &word.value, 4);
    }
}

void gmem_copy_words_backward(void* to, const void* from, uint32_t length) {
    uint8_t* t = static_cast<uint8_t*>(to);
    const uint8_t* f = static_cast<const uint8_t*>(from);
    // A length of 10 copies bytes 4 to 7, then 0 to 3. Going down, a word is read before an
    // overlapping higher destination overwrites it.
    for (uint32_t i = length / 4; i-- > 0;) {
        uint32_t word;
        memcpy(&word, f + 4 * i, 4);
        memcpy(t + 4 * i, &word, 4);
    }
}
