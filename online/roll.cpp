// Kept states: the game memory's pages copied when written since the last keep and shared by
// count between the current table and the kept states; the host side, the texture handles and
// the music words beside them. The fade hold travels in the host side (state_save_host).
#include "online/roll.h"
#include "online/roll_internal.h"

#include "draw/texh.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "runtime/state_pointers.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/snd_glue.h"

#include <windows.h>
#include <algorithm>
#include <emmintrin.h>
#include <stdlib.h>
#include <string.h>
#include <x86intrin.h>

int32_t roll_test_switch;

// A kept copy of one page. Every table that holds it (the current table, the kept states'
// tables, held tables) shares it. The kept states' tables are copies of the current table at
// their keep, so a node belongs to every kept state whose keep lies in [born, ended): holding it
// costs a state nothing; a node no longer current waits among the retired ones until no kept
// state of its span is in use and no pin holds it, and then goes on the free list.
struct PageNode {
    PageNode* next;  // the free list's link
    uint32_t count;  // pins: held tables and the test aids' first-run records
    uint32_t listed; // 1 while among the retired nodes
    uint64_t born;   // the number of the first keep that took it
    uint64_t ended;  // the number of the first keep after it stopped being current
    uint8_t bytes[GMEM_PAGE];
};

struct RollPageTable {
    PageNode* pages[GMEM_PAGES];
};

namespace {

const uint64_t STILL_CURRENT = ~0ull;

struct KeptState {
    StateBuffer host;
    PageNode* pages[GMEM_PAGES];
    TextureHandleSnapshot* textures; // kept allocated between uses
    MusicRequestState music;
    int32_t in_use;
    int32_t set_frame;
    uint32_t generation;
    uint64_t number; // the keep's number
};

struct Stats {
    int32_t kept, restored;
    double keep_ms, keep_longest, restore_ms, restore_longest;
};

// A page the watch reports as written but the keeping found unchanged some keeps in a row has
// its watch reset: a page written every frame stays unwatched (no fault on its writes) and is
// compared at every keep, a page the game left alone is watched again. A page written again
// soon after its watch was reset waits twice as long the next time (a fault and a reset cost
// as much as a few dozen compares), one left alone longer starts from the shortest wait.
enum : uint32_t { QUIET_KEEPS = 8, QUIET_KEEPS_MOST = 128, SOON_AGAIN = 32 };

PageNode* g_free_nodes;
PageNode* g_current[GMEM_PAGES];
uint32_t g_missing = GMEM_PAGES; // pages the current table has no node for
KeptState g_slots[ROLL_SLOTS];
uint64_t g_next_keep = 1;
PageNode** g_retired;
uint32_t g_retired_count, g_retired_room;
enum : uint32_t { SWEEP_FREES = 8 };
uint32_t g_frees_unswept;
uint32_t g_written[GMEM_PAGES];    // the watch's answer
uint8_t g_reported[GMEM_PAGES];    // a restore's marks of the pages in g_written
uint8_t g_quiet[GMEM_PAGES];       // keeps in a row a reported page was found unchanged
uint8_t g_quiet_wait[GMEM_PAGES];  // how many before its watch is reset (0: QUIET_KEEPS)
uint32_t g_watched_at[GMEM_PAGES]; // the keep that reset its watch, 0 when reported since
RollCounts g_counts;
Stats g_stats;
RollTimes g_times;
// The parts' times on their own clock; keep and restore as a whole too, over the same spans as
// keep_ms and restore_ms.
struct PartTicks {
    uint64_t keep, keep_host, keep_watch, keep_rewatch, keep_walk, keep_copy, keep_textures, keep_table;
    uint64_t restore, restore_watch, restore_walk, restore_copy, restore_host, restore_textures;
    uint64_t free;
} g_ticks;
int g_failure_lines;
int g_unlike_lines;

double now_ms(void) {
    static LARGE_INTEGER f;
    if (!f.QuadPart) QueryPerformanceFrequency(&f);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

// The parts' clock: the processor's time stamp (cheap enough to read around each copy), turned
// into milliseconds by the performance counter's measure of the same spans.
inline uint64_t ticks(void) {
    return __rdtsc();
}

PageNode* node_take(void) {
    PageNode* node = g_free_nodes;
    if (node) {
        g_free_nodes = node->next;
    } else {
        node = static_cast<PageNode*>(malloc(sizeof(PageNode)));
        if (!node) return nullptr;
        g_counts.nodes_allocated++;
    }
    node->next = nullptr;
    node->count = 0;
    node->listed = 0;
    node->born = g_next_keep;
    node->ended = STILL_CURRENT;
    g_counts.nodes_in_use++;
    return node;
}

void node_free(PageNode* node) {
    node->next = g_free_nodes;
    g_free_nodes = node;
    g_counts.nodes_in_use--;
}

// The node stops being current; the next keep does not hold it.
int node_retire(PageNode* node) {
    if (!node) return 1;
    node->ended = g_next_keep;
    if (node->listed) return 1;
    if (g_retired_count == g_retired_room) {
        const uint32_t room = g_retired_room ? 2 * g_retired_room : 1024;
        PageNode** grown = static_cast<PageNode**>(realloc(g_retired, sizeof(PageNode*) * room));
        if (!grown) return 0;
        g_retired = grown;
        g_retired_room = room;
    }
    node->listed = 1;
    g_retired[g_retired_count++] = node;
    return 1;
}

// Sets a page's current node, the old one retired. 0 on no memory (nothing changed).
int make_current(uint32_t page, PageNode* node) {
    PageNode* old = g_current[page];
    if (old == node) return 1;
    if (!node_retire(old)) return 0;
    if (!old) g_missing--;
    node->ended = STILL_CURRENT;
    g_current[page] = node;
    return 1;
}

// Frees the retired nodes that no kept state in use, held table or first-run record holds.
void sweep_retired(void) {
    uint64_t in_use[ROLL_SLOTS];
    int n = 0;
    for (const KeptState& slot : g_slots)
        if (slot.in_use) in_use[n++] = slot.number;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < g_retired_count; ++i) {
        PageNode* node = g_retired[i];
        if (node->ended == STILL_CURRENT) {
            node->listed = 0;
            continue;
        }
        int held = node->count != 0;
        for (int k = 0; k < n && !held; ++k)
            held = in_use[k] >= node->born && in_use[k] < node->ended;
        if (held) {
            g_retired[kept++] = node;
            continue;
        }
        node->listed = 0;
        node_free(node);
    }
    g_retired_count = kept;
}

uint8_t* page_at(uint32_t page) {
    return gmem_base() + size_t(page) * GMEM_PAGE;
}

// 1 when the two pages hold the same bytes.
int same_page(const uint8_t* a, const uint8_t* b) {
    for (uint32_t i = 0; i < GMEM_PAGE; i += 64) {
        const __m128i* x = reinterpret_cast<const __m128i*>(a + i);
        const __m128i* y = reinterpret_cast<const __m128i*>(b + i);
        const __m128i d =
            _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_loadu_si128(x), _mm_loadu_si128(y)),
                                      _mm_xor_si128(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1))),
                         _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(x + 2), _mm_loadu_si128(y + 2)),
                                      _mm_xor_si128(_mm_loadu_si128(x + 3), _mm_loadu_si128(y + 3))));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) != 0xFFFF) return 0;
    }
    return 1;
}

KeptState* slot_of(void* key) {
    for (KeptState& slot : g_slots)
        if (&slot == key) return slot.in_use ? &slot : nullptr;
    return nullptr;
}

void log_keep_failure(int32_t frame, const char* reason) {
    if (g_failure_lines >= ROLL_FAILURE_LINES) return;
    ++g_failure_lines;
    log_line("rollback: set frame %d could not be kept (%s)", frame, reason);
}

const char NO_MEMORY[] = "no memory for main memory's pages or the textures' list";

// After a keep under the test switch: every kept page must equal live memory.
void check_kept_pages(const KeptState& slot) {
    for (uint32_t p = 0; p < GMEM_PAGES && g_unlike_lines < ROLL_FAILURE_LINES; ++p) {
        if (roll_side.in_use && roll_side.page_class[p] == 2) continue;
        if (memcmp(slot.pages[p]->bytes, page_at(p), GMEM_PAGE) == 0) continue;
        ++g_unlike_lines;
        log_line("rollback: set frame %d kept main memory's page %u unlike main memory", slot.set_frame, p);
    }
}

} // namespace

// ---------------------------------------------------------------- the side pool's ranges

RollSideRanges roll_side;

static void add_range(uint32_t offset, uint32_t end) {
    if (roll_side.count < ROLL_SIDE_RANGES && end > offset && end <= GMEM_COMMITTED)
        roll_side.ranges[roll_side.count++] = {offset, end};
}

static uint32_t offset_of(const void* p) {
    return uint32_t(static_cast<const uint8_t*>(p) - gmem_base());
}

void roll_side_ranges_update(void) {
    const int active = obj_side_pool_active();
    if (roll_side.worked_out && roll_side.active == active) return;
    memset(&roll_side, 0, sizeof roll_side);
    roll_side.worked_out = 1;
    roll_side.active = active;
    if (!active) return;
    ObjectRegion areas[OBJECT_REGIONS];
    const int n = obj_side_pool_regions(areas);
    uint64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        if (!gmem_holds(areas[i].address, areas[i].length)) continue;
        sum += areas[i].length;
        add_range(offset_of(areas[i].address), offset_of(areas[i].address) + uint32_t(areas[i].length));
    }
    if (sum > ROLL_SIDE_POOL_MAX || roll_side.count == 0) {
        memset(&roll_side, 0, sizeof roll_side);
        roll_side.worked_out = 1;
        roll_side.active = active;
        return;
    }
    roll_side.own_count = roll_side.count;
    // For comparisons only: the lights' model-space places, the model count and list, the
    // stage models' load spot.
    const uint32_t lights = offset_of(gmem_light_table());
    for (uint32_t i = 0; i < 16; ++i)
        add_range(lights + 176 * i + 116, lights + 176 * i + 140);
    add_range(offset_of(gmem_model_count()), offset_of(gmem_model_count()) + 4);
    add_range(offset_of(gmem_model_list()), offset_of(gmem_model_list()) + 2048);
    add_range(0xFE5808, 0xFE5808 + 0x5D800);
    roll_side.in_use = 1;

    // Marks: class 2 where an own area covers the whole page, 1 where it covers part.
    for (int i = 0; i < roll_side.count; ++i) {
        const RollRange& r = roll_side.ranges[i];
        for (uint32_t p = r.offset / GMEM_PAGE; p <= (r.end - 1) / GMEM_PAGE; ++p) {
            roll_side.has_clear[p] = 1;
            if (i >= roll_side.own_count) continue;
            const uint32_t start = p * GMEM_PAGE, stop = start + GMEM_PAGE;
            const int whole = r.offset <= start && r.end >= stop;
            if (whole && roll_side.whole_count < ROLL_WHOLE_PAGES) {
                roll_side.page_class[p] = 2;
                roll_side.whole[roll_side.whole_count++] = p;
            } else if (roll_side.page_class[p] == 0) {
                roll_side.page_class[p] = 1;
            }
        }
    }
}

void roll_zero_ranges(uint32_t page, uint8_t* copy) {
    const uint32_t start = page * GMEM_PAGE, stop = start + GMEM_PAGE;
    for (int i = 0; i < roll_side.count; ++i) {
        const RollRange& r = roll_side.ranges[i];
        const uint32_t a = r.offset > start ? r.offset : start, b = r.end < stop ? r.end : stop;
        if (a < b) memset(copy + (a - start), 0, b - a);
    }
}

// ---------------------------------------------------------------- keeping and restoring

// The checksum reads every host-pointer word as its save-state tag: the two players' programs
// place their game memory and constant image where each process finds room, so the pointers'
// values differ between them where the states agree. The words' offsets, in address order.
static uint32_t* g_pointer_words;
static uint32_t g_pointer_count, g_pointer_room, g_pointer_lost;

static void note_pointer_word(uint64_t* word, void*) {
    if (g_pointer_count == g_pointer_room) {
        const uint32_t room = g_pointer_room ? 2 * g_pointer_room : 16384;
        uint32_t* grown = static_cast<uint32_t*>(realloc(g_pointer_words, sizeof(uint32_t) * room));
        if (!grown) {
            g_pointer_lost = 1;
            return;
        }
        g_pointer_words = grown;
        g_pointer_room = room;
    }
    g_pointer_words[g_pointer_count++] = uint32_t(reinterpret_cast<uint8_t*>(word) - gmem_base());
}

// The pointer words as memory holds them now (the kept state just taken). 0 on no memory.
static int find_pointer_words(void) {
    g_pointer_count = 0;
    g_pointer_lost = 0;
    gmem_walk_host_pointers(note_pointer_word, nullptr);
    if (g_pointer_lost) return 0;
    std::sort(g_pointer_words, g_pointer_words + g_pointer_count);
    return 1;
}

// The eight bytes at offset, read from the pages (a word may cross into the next page).
static uint64_t word_at(PageNode* const* pages, uint32_t offset) {
    uint8_t bytes[8];
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t at = offset + i;
        bytes[i] = at < GMEM_COMMITTED ? pages[at / GMEM_PAGE]->bytes[at % GMEM_PAGE] : 0;
    }
    uint64_t w;
    memcpy(&w, bytes, 8);
    return w;
}

static uint64_t pages_checksum(PageNode* const* pages) {
    static int logged;
    if (!find_pointer_words()) {
        g_pointer_count = 0;
        if (!logged++)
            log_line("rollback: no memory for the checksum's pointer words: it reads them as they are");
    }
    uint64_t h = ROLL_HASH_SEED;
    static uint8_t copy[GMEM_PAGE];
    uint32_t next = 0; // the first pointer word that ends past this page's start
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        const uint32_t start = p * GMEM_PAGE, stop = start + GMEM_PAGE;
        while (next < g_pointer_count && g_pointer_words[next] + 8 <= start)
            ++next;
        if (roll_side.in_use && roll_side.page_class[p] == 2) continue;
        const uint8_t* bytes = pages[p]->bytes;
        if (next < g_pointer_count && g_pointer_words[next] < stop) {
            memcpy(copy, bytes, GMEM_PAGE);
            for (uint32_t i = next; i < g_pointer_count && g_pointer_words[i] < stop; ++i) {
                const uint32_t at = g_pointer_words[i];
                const uint64_t tag = state_pointer_tag(word_at(pages, at));
                uint8_t tag_bytes[8];
                memcpy(tag_bytes, &tag, 8);
                for (uint32_t b = 0; b < 8; ++b)
                    if (at + b >= start && at + b < stop) copy[at + b - start] = tag_bytes[b];
            }
            bytes = copy;
        }
        if (roll_side.in_use && roll_side.has_clear[p]) {
            if (bytes != copy) memcpy(copy, bytes, GMEM_PAGE);
            roll_zero_ranges(p, copy);
            bytes = copy;
        }
        for (uint32_t i = 0; i < GMEM_PAGE; i += 8) {
            uint64_t w;
            memcpy(&w, bytes + i, 8);
            h = (h ^ w) * ROLL_HASH_PRIME;
        }
    }
    return h;
}

// Keeps page p as memory holds it, unless the current node holds the same bytes and compare is
// set; counts what it did. 0 on no memory.
static int keep_page(uint32_t p, int compare, int* changed) {
    PageNode* current = g_current[p];
    const uint8_t* live = page_at(p);
    *changed = 1;
    if (current && compare) {
        g_times.keep_pages_compared++;
        if (same_page(current->bytes, live)) {
            *changed = 0;
            return 1;
        }
    }
    PageNode* node = node_take();
    if (!node) return 0;
    const uint64_t t = ticks();
    memcpy(node->bytes, live, GMEM_PAGE);
    g_ticks.keep_copy += ticks() - t;
    if (!make_current(p, node)) {
        node_free(node);
        return 0;
    }
    g_counts.keep_copies++;
    return 1;
}

static uint32_t quiet_wait(uint32_t p) {
    return g_quiet_wait[p] ? g_quiet_wait[p] : uint32_t(QUIET_KEEPS);
}

// Resets the watch of a run of pages the current table holds as they are.
static void watch_again(uint32_t first, uint32_t count) {
    if (!count) return;
    const uint64_t t = ticks();
    gmem_watch_again(first, count);
    g_ticks.keep_rewatch += ticks() - t;
    g_times.keep_pages_watched_again += count;
}

// The pages of the current table kept as memory holds them: those the dirty map marks are
// copied, those the watch reports written are compared, and those found unchanged long
// enough are watched again. 0 on no memory.
static int keep_pages(void) {
    uint8_t* dirty = gmem_dirty_pages();
    const int side = roll_side.in_use;
    uint64_t t = ticks();
    const uint32_t written = gmem_written_pages(g_written);
    g_ticks.keep_watch += ticks() - t;
    t = ticks();
    const uint64_t rewatch_before = g_ticks.keep_rewatch;
    int changed = 0;
    uint32_t quiet_first = 0, quiet_count = 0;
    for (uint32_t i = 0; i < written; ++i) {
        const uint32_t p = g_written[i];
        if (dirty[p] || !g_current[p] || (side && roll_side.page_class[p] == 2)) continue;
        if (g_watched_at[p]) {
            const uint32_t since = uint32_t(g_next_keep) - g_watched_at[p];
            const uint32_t doubled = 2 * quiet_wait(p);
            g_quiet_wait[p] = uint8_t(since > SOON_AGAIN           ? uint32_t(QUIET_KEEPS)
                                      : doubled < QUIET_KEEPS_MOST ? doubled
                                                                   : uint32_t(QUIET_KEEPS_MOST));
            g_watched_at[p] = 0;
        }
        if (!keep_page(p, 1, &changed)) return 0;
        const uint32_t wait = quiet_wait(p);
        if (changed || g_quiet[p] + 1u < wait) {
            g_quiet[p] = changed ? 0 : uint8_t(g_quiet[p] + 1);
            continue;
        }
        g_quiet[p] = 0;
        g_watched_at[p] = uint32_t(g_next_keep) ? uint32_t(g_next_keep) : 1;
        if (quiet_count && quiet_first + quiet_count == p) {
            ++quiet_count;
            continue;
        }
        watch_again(quiet_first, quiet_count);
        quiet_first = p;
        quiet_count = 1;
    }
    watch_again(quiet_first, quiet_count);
    // The marked pages, and every page while the current table lacks some.
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        if (!g_missing) {
            // Eight bytes of the map at once: most are clear.
            while (p + 8 <= GMEM_PAGES) {
                uint64_t word;
                memcpy(&word, dirty + p, 8);
                if (word) break;
                p += 8;
            }
            if (p >= GMEM_PAGES) break;
            if (!dirty[p]) continue;
        }
        if (side && roll_side.page_class[p] == 2 && g_current[p]) {
            dirty[p] = 1;
            continue;
        }
        if (!dirty[p] && g_current[p]) continue;
        if (!keep_page(p, 0, &changed)) return 0;
        dirty[p] = 0;
        g_quiet[p] = 0;
    }
    const uint64_t rewatch = g_ticks.keep_rewatch - rewatch_before;
    g_ticks.keep_watch += rewatch;
    g_ticks.keep_walk += ticks() - t - rewatch;
    return 1;
}

void* roll_keep_state(int32_t set_frame, uint64_t* checksum) {
    const double start = now_ms();
    const uint64_t start_ticks = ticks();
    g_counts.keep_copies = 0;
    KeptState* slot = nullptr;
    for (KeptState& s : g_slots)
        if (!s.in_use) {
            slot = &s;
            break;
        }
    if (!slot) {
        log_keep_failure(set_frame, "every kept state in use");
        return nullptr;
    }
    uint64_t t = ticks();
    const int host_kept = state_save_host(&slot->host);
    g_ticks.keep_host += ticks() - t;
    if (!host_kept) {
        log_keep_failure(set_frame, game_main_loop_place() == MAIN_LOOP_INSIDE_ROUTINE
                                        ? "the game inside a routine that ends frames"
                                        : NO_MEMORY);
        return nullptr;
    }
    roll_side_ranges_update();
    if (!keep_pages()) {
        log_keep_failure(set_frame, NO_MEMORY);
        return nullptr;
    }
    t = ticks();
    TextureHandleSnapshot* textures = texh_snapshot_into(slot->textures);
    g_ticks.keep_textures += ticks() - t;
    if (!textures) {
        slot->textures = nullptr;
        log_keep_failure(set_frame, NO_MEMORY);
        return nullptr;
    }
    slot->textures = textures;
    t = ticks();
    memcpy(slot->pages, g_current, sizeof slot->pages);
    g_ticks.keep_table += ticks() - t;
    slot->music = *snd_music_state();
    slot->in_use = 1;
    slot->set_frame = set_frame;
    slot->generation = roll_list7_generation;
    slot->number = g_next_keep++;
    const double took = now_ms() - start;
    g_ticks.keep += ticks() - start_ticks;
    g_times.keeps++;
    g_times.keep_copies += g_counts.keep_copies;
    g_times.keep_ms += took;
    g_stats.kept++;
    g_stats.keep_ms += took;
    if (took > g_stats.keep_longest) g_stats.keep_longest = took;
    if (checksum) *checksum = pages_checksum(slot->pages);
    if (roll_test_switch) {
        check_kept_pages(*slot);
        roll_first_run_note(set_frame, slot->pages);
    }
    return slot;
}

// Puts the slot's pages into memory: each page the slot's table holds otherwise than the
// current one, or that was written since the keeping last had it, unless its bytes are the
// slot's already. apart skips the side pool's whole pages.
static void restore_pages(const KeptState* slot, int apart) {
    uint8_t* dirty = gmem_dirty_pages();
    uint64_t t = ticks();
    const uint32_t written = gmem_written_pages(g_written);
    g_ticks.restore_watch += ticks() - t;
    t = ticks();
    for (uint32_t i = 0; i < written; ++i)
        g_reported[g_written[i]] = 1;
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        PageNode* node = slot->pages[p];
        PageNode* current = g_current[p];
        if (!node || (current == node && !dirty[p] && !g_reported[p])) continue;
        if (apart && roll_side.page_class[p] == 2) continue;
        uint8_t* live = page_at(p);
        if (!dirty[p]) g_times.restore_pages_compared++;
        if (dirty[p] || !same_page(live, node->bytes)) {
            const uint64_t c = ticks();
            memcpy(live, node->bytes, GMEM_PAGE);
            g_ticks.restore_copy += ticks() - c;
            g_counts.restore_copies++;
        }
        // A node held by a kept state in use is never freed, so the retired list has room for
        // the current one unless it cannot grow: then the page is marked to be kept anew.
        if (!make_current(p, node)) {
            dirty[p] = 1;
            continue;
        }
        dirty[p] = 0;
    }
    for (uint32_t i = 0; i < written; ++i)
        g_reported[g_written[i]] = 0;
    g_ticks.restore_walk += ticks() - t;
}

int32_t roll_restore_state(void* key) {
    KeptState* slot = slot_of(key);
    if (!slot) return -1;
    const double start = now_ms();
    const uint64_t start_ticks = ticks();
    g_counts.restore_copies = 0;
    const int apart = roll_side.in_use && slot->generation == roll_list7_generation;
    static uint8_t saved[ROLL_SIDE_POOL_MAX];
    if (apart) {
        uint32_t at = 0;
        for (int i = 0; i < roll_side.own_count; ++i) {
            const RollRange& r = roll_side.ranges[i];
            memcpy(saved + at, gmem_base() + r.offset, r.end - r.offset);
            at += r.end - r.offset;
        }
    }
    restore_pages(slot, apart);
    uint8_t* dirty = gmem_dirty_pages();
    if (apart) {
        // The side pool's live bytes go back: their pages differ from the current table now.
        uint32_t at = 0;
        for (int i = 0; i < roll_side.own_count; ++i) {
            const RollRange& r = roll_side.ranges[i];
            memcpy(gmem_base() + r.offset, saved + at, r.end - r.offset);
            at += r.end - r.offset;
            for (uint32_t p = r.offset / GMEM_PAGE; p <= (r.end - 1) / GMEM_PAGE; ++p)
                dirty[p] = 1;
        }
    }
    uint64_t t = ticks();
    state_load_host(&slot->host);
    g_ticks.restore_host += ticks() - t;
    t = ticks();
    texh_snapshot_restore(slot->textures);
    g_ticks.restore_textures += ticks() - t;
    *snd_music_state() = slot->music;
    roll_mark_palette_changes();
    if (!apart) {
        roll_list7_generation = slot->generation;
        if (roll_side.in_use) {
            obj_side_pool_reset();
            roll_list7_generation = slot->generation;
        }
    }
    for (int i = 0; i < roll_side.whole_count; ++i)
        dirty[roll_side.whole[i]] = 1;
    const double took = now_ms() - start;
    g_ticks.restore += ticks() - start_ticks;
    g_times.restores++;
    g_times.restore_copies += g_counts.restore_copies;
    g_times.restore_ms += took;
    g_stats.restored++;
    g_stats.restore_ms += took;
    if (took > g_stats.restore_longest) g_stats.restore_longest = took;
    return slot->set_frame;
}

void roll_free_state(void* key) {
    KeptState* slot = slot_of(key);
    if (!slot) return;
    const uint64_t t = ticks();
    slot->in_use = 0;
    // The retired nodes are looked at every few frees: each look reads every retired node.
    if (++g_frees_unswept >= SWEEP_FREES) {
        g_frees_unswept = 0;
        sweep_retired();
    }
    texh_snapshot_empty(slot->textures);
    g_times.frees++;
    g_ticks.free += ticks() - t;
}

void roll_run_frame_again(void) {
    const uint32_t before = roll_resimulating;
    roll_resimulating = 1;
    game_run_frame();
    __atomic_add_fetch(&app_counters.loop_frames, 1, __ATOMIC_RELAXED);
    roll_resimulating = before;
}

RollPageTable* roll_hold_pages(int32_t set_frame) {
    for (KeptState& slot : g_slots) {
        if (!slot.in_use || slot.set_frame != set_frame) continue;
        RollPageTable* table = static_cast<RollPageTable*>(malloc(sizeof(RollPageTable)));
        if (!table) return nullptr;
        for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
            table->pages[p] = slot.pages[p];
            roll_node_hold(slot.pages[p]);
        }
        return table;
    }
    return nullptr;
}

void roll_release_pages(RollPageTable* table) {
    if (!table) return;
    for (PageNode* node : table->pages)
        roll_node_release(node);
    free(table);
    sweep_retired();
}

void roll_read_held(const RollPageTable* table, const void* address, void* out, uint32_t length) {
    const uint8_t* from = static_cast<const uint8_t*>(address);
    uint8_t* to = static_cast<uint8_t*>(out);
    while (length > 0) {
        const uintptr_t base = uintptr_t(gmem_base());
        const uintptr_t at = uintptr_t(from);
        uint32_t n = length;
        const uint8_t* source = from;
        if (table && base && at >= base && at < base + GMEM_COMMITTED) {
            const uint32_t offset = uint32_t(at - base), page = offset / GMEM_PAGE,
                           within = offset % GMEM_PAGE;
            if (n > GMEM_PAGE - within) n = GMEM_PAGE - within;
            if (table->pages[page]) source = table->pages[page]->bytes + within;
        } else if (table && base && at < base && at + n > base) {
            n = uint32_t(base - at);
        }
        memcpy(to, source, n);
        from += n;
        to += n;
        length -= n;
    }
}

void roll_mark_palette_changes(void) {
    uint8_t* entries = gmem_palette_table();
    const uint8_t* sent = gmem_palette_colours_sent();
    for (uint32_t i = 0; i < PALETTE_BLOCKS; ++i)
        if (memcmp(entries + 48 * i + 16, sent + 32 * i, 32) != 0) entries[48 * i + 8] = 1;
}

int roll_fight_running(void) {
    if (!roll_hooks.training_fight_running || !roll_hooks.training_fight_running()) return 0;
    const uint8_t phase = game_state()->phase[0];
    return phase == 3 || phase == 4;
}

void roll_log_stats(void) {
    const Stats& s = g_stats;
    log_line("rollback: %d states kept, %.3f ms each on average, the longest %.3f ms; %d put back, %.3f ms "
             "each, the longest %.3f ms",
             s.kept, s.kept ? s.keep_ms / s.kept : 0.0, s.keep_longest, s.restored,
             s.restored ? s.restore_ms / s.restored : 0.0, s.restore_longest);
    g_stats = Stats{};
}

RollCounts roll_counts(void) {
    return g_counts;
}

RollTimes roll_times(void) {
    RollTimes t = g_times;
    // The parts' clock measured against the counter over the same spans.
    const double keep_ms = g_ticks.keep ? g_times.keep_ms / double(g_ticks.keep) : 0.0;
    const double restore_ms = g_ticks.restore ? g_times.restore_ms / double(g_ticks.restore) : keep_ms;
    const double ms = keep_ms ? keep_ms : restore_ms;
    t.keep_host_ms = double(g_ticks.keep_host) * ms;
    t.keep_watch_ms = double(g_ticks.keep_watch) * ms;
    t.keep_walk_ms = double(g_ticks.keep_walk - g_ticks.keep_copy) * ms;
    t.keep_copy_ms = double(g_ticks.keep_copy) * ms;
    t.keep_textures_ms = double(g_ticks.keep_textures) * ms;
    t.keep_table_ms = double(g_ticks.keep_table) * ms;
    t.restore_watch_ms = double(g_ticks.restore_watch) * ms;
    t.restore_walk_ms = double(g_ticks.restore_walk - g_ticks.restore_copy) * ms;
    t.restore_copy_ms = double(g_ticks.restore_copy) * ms;
    t.restore_host_ms = double(g_ticks.restore_host) * ms;
    t.restore_textures_ms = double(g_ticks.restore_textures) * ms;
    t.free_ms = double(g_ticks.free) * ms;
    t.sound_calls = roll_sound_calls;
    t.sound_ms = double(roll_sound_ticks) * ms;
    return t;
}

void roll_reset_for_tests(void) {
    for (KeptState& slot : g_slots) {
        roll_free_state(&slot);
        texh_snapshot_free(slot.textures);
        slot.textures = nullptr;
    }
    roll_first_runs_clear();
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        if (!g_current[p]) continue;
        if (!node_retire(g_current[p])) node_free(g_current[p]); // held by nothing else now
        g_current[p] = nullptr;
    }
    g_missing = GMEM_PAGES;
    sweep_retired();
    memset(g_quiet, 0, sizeof g_quiet);
    memset(g_quiet_wait, 0, sizeof g_quiet_wait);
    memset(g_watched_at, 0, sizeof g_watched_at);
    memset(&roll_side, 0, sizeof roll_side);
    g_stats = Stats{};
    g_counts.keep_copies = g_counts.restore_copies = g_counts.snapshot_restore_copies = 0;
    g_failure_lines = 0;
    g_unlike_lines = 0;
}

// ---------------------------------------------------------------- for the test aids

void roll_node_hold(PageNode* node) {
    if (node) node->count++;
}
// A node no table holds any more goes at the next sweep of the retired nodes.
void roll_node_release(PageNode* node) {
    if (node && node->count) node->count--;
}
const uint8_t* roll_node_bytes(const PageNode* node) {
    return node->bytes;
}
void roll_note_snapshot_copies(uint32_t copies) {
    g_counts.snapshot_restore_copies = copies;
}
