// Interim: replaced by the full game memory block.
#include "runtime/gmem.h"
#include <windows.h>
#include <string.h>

static uint8_t* g_base;
static uint8_t g_dirty[GMEM_PAGES];

int gmem_reserve(void) {
    if (g_base) return 1;
    void* p = VirtualAlloc(nullptr, GMEM_RESERVED, MEM_RESERVE | MEM_WRITE_WATCH, PAGE_READWRITE);
    if (!p) return 0;
    if (!VirtualAlloc(p, GMEM_COMMITTED, MEM_COMMIT, PAGE_READWRITE)) return 0;
    g_base = static_cast<uint8_t*>(p);
    gmem_mark_all_dirty();
    return 1;
}
uint8_t* gmem_base(void) { return g_base; }
uint8_t* gmem_dirty_pages(void) { return g_dirty; }
void gmem_mark_all_dirty(void) { memset(g_dirty, 1, sizeof g_dirty); }
void gmem_collect_dirty_pages(void) { gmem_mark_all_dirty(); }
void gmem_load_initial_image(void) {}
void gmem_copy_words_backward(void* to, const void* from, uint32_t length) {
    uint32_t* t = static_cast<uint32_t*>(to);
    const uint32_t* f = static_cast<const uint32_t*>(from);
    for (uint32_t i = length / 4; i-- > 0;) t[i] = f[i];
}
