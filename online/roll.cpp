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
#include "base/log.h"
#include "base/run_words.h"
#include "sound/snd_glue.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

uint32_t roll_resimulating;
uint32_t roll_list7_generation;
RollHooks roll_hooks;
int32_t roll_test_switch;

struct PageNode {
    PageNode* next; // the free list's link
    uint32_t count;
    uint8_t bytes[GMEM_PAGE];
};

struct RollPageTable {
    PageNode* pages[GMEM_PAGES];
};

namespace {

struct KeptState {
    StateBuffer host;
    PageNode* pages[GMEM_PAGES];
    TextureHandleSnapshot* textures;
    MusicRequestState music;
    int32_t in_use;
    int32_t set_frame;
    uint32_t generation;
};

struct Stats {
    int32_t kept, restored;
    double keep_ms, keep_longest, restore_ms, restore_longest;
};

PageNode* g_free_nodes;
PageNode* g_current[GMEM_PAGES];
KeptState g_slots[ROLL_SLOTS];
RollCounts g_counts;
Stats g_stats;
int g_failure_lines;
int g_unlike_lines;

double now_ms(void) {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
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
    node->count = 1;
    g_counts.nodes_in_use++;
    return node;
}

void node_hold(PageNode* node) {
    if (node) node->count++;
}

void node_release(PageNode* node) {
    if (!node || --node->count != 0) return;
    node->next = g_free_nodes;
    g_free_nodes = node;
    g_counts.nodes_in_use--;
}

uint8_t* page_at(uint32_t page) {
    return gmem_base() + size_t(page) * GMEM_PAGE;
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

static uint64_t pages_checksum(PageNode* const* pages) {
    uint64_t h = ROLL_HASH_SEED;
    static uint8_t copy[GMEM_PAGE];
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        const uint8_t* bytes = pages[p]->bytes;
        if (roll_side.in_use && roll_side.page_class[p] == 2) continue;
        if (roll_side.in_use && roll_side.has_clear[p]) {
            memcpy(copy, bytes, GMEM_PAGE);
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

void* roll_keep_state(int32_t set_frame, uint64_t* checksum) {
    const double start = now_ms();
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
    if (!state_save_host(&slot->host)) {
        log_keep_failure(set_frame, game_main_loop_place() == MAIN_LOOP_INSIDE_ROUTINE
                                        ? "the game inside a routine that ends frames"
                                        : NO_MEMORY);
        return nullptr;
    }
    roll_side_ranges_update();
    gmem_collect_dirty_pages();
    uint8_t* dirty = gmem_dirty_pages();
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        if (roll_side.in_use && roll_side.page_class[p] == 2 && g_current[p]) {
            dirty[p] = 1;
            continue;
        }
        if (!dirty[p] && g_current[p]) continue;
        PageNode* node = node_take();
        if (!node) {
            log_keep_failure(set_frame, NO_MEMORY);
            return nullptr;
        }
        memcpy(node->bytes, page_at(p), GMEM_PAGE);
        node_release(g_current[p]);
        g_current[p] = node;
        dirty[p] = 0;
        g_counts.keep_copies++;
    }
    slot->textures = texh_snapshot_all();
    if (!slot->textures) {
        log_keep_failure(set_frame, NO_MEMORY);
        return nullptr;
    }
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        slot->pages[p] = g_current[p];
        node_hold(g_current[p]);
    }
    slot->music = *snd_music_state();
    slot->in_use = 1;
    slot->set_frame = set_frame;
    slot->generation = roll_list7_generation;
    const double took = now_ms() - start;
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

int32_t roll_restore_state(void* key) {
    KeptState* slot = slot_of(key);
    if (!slot) return -1;
    const double start = now_ms();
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
    gmem_collect_dirty_pages();
    uint8_t* dirty = gmem_dirty_pages();
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        if (apart && roll_side.page_class[p] == 2) continue;
        PageNode* node = slot->pages[p];
        if (!node || (!dirty[p] && g_current[p] == node)) continue;
        memcpy(page_at(p), node->bytes, GMEM_PAGE);
        node_hold(node);
        node_release(g_current[p]);
        g_current[p] = node;
        g_counts.restore_copies++;
    }
    gmem_collect_dirty_pages();
    memset(dirty, 0, GMEM_PAGES);
    if (apart) {
        uint32_t at = 0;
        for (int i = 0; i < roll_side.own_count; ++i) {
            const RollRange& r = roll_side.ranges[i];
            memcpy(gmem_base() + r.offset, saved + at, r.end - r.offset);
            at += r.end - r.offset;
        }
    }
    state_load_host(&slot->host);
    texh_snapshot_restore(slot->textures);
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
    g_stats.restored++;
    g_stats.restore_ms += took;
    if (took > g_stats.restore_longest) g_stats.restore_longest = took;
    return slot->set_frame;
}

void roll_free_state(void* key) {
    KeptState* slot = slot_of(key);
    if (!slot) return;
    slot->in_use = 0;
    for (PageNode*& node : slot->pages) {
        node_release(node);
        node = nullptr;
    }
    texh_snapshot_free(slot->textures);
    slot->textures = nullptr;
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
            node_hold(slot.pages[p]);
        }
        return table;
    }
    return nullptr;
}

void roll_release_pages(RollPageTable* table) {
    if (!table) return;
    for (PageNode* node : table->pages)
        node_release(node);
    free(table);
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

void roll_reset_for_tests(void) {
    for (KeptState& slot : g_slots)
        roll_free_state(&slot);
    for (PageNode*& node : g_current) {
        node_release(node);
        node = nullptr;
    }
    roll_first_runs_clear();
    memset(&roll_side, 0, sizeof roll_side);
    g_stats = Stats{};
    g_counts.keep_copies = g_counts.restore_copies = g_counts.snapshot_restore_copies = 0;
    g_failure_lines = 0;
    g_unlike_lines = 0;
}

// ---------------------------------------------------------------- for the test aids

void roll_node_hold(PageNode* node) {
    node_hold(node);
}
void roll_node_release(PageNode* node) {
    node_release(node);
}
const uint8_t* roll_node_bytes(const PageNode* node) {
    return node->bytes;
}
void roll_note_snapshot_copies(uint32_t copies) {
    g_counts.snapshot_restore_copies = copies;
}
