// Replay snapshots: the whole game state, each page shared with the last snapshot taken when
// its bytes are the same. They compare pages instead of using the write watch, which belongs to
// the kept states, and mark every page dirty after a restore so the next keep takes nothing
// for granted.
#include "online/roll.h"
#include "online/roll_internal.h"

#include "draw/texh.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include "base/log.h"
#include "sound/snd_glue.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Stores the game memory as a table of counted pages, beside the host state, the music request and
// the textures. roll_take_snapshot raises the count of a page whose bytes match the last
// snapshot's and copies the others; roll_free_snapshot lowers the counts, and a page goes with its
// last user. Snapshots can therefore be freed in any order. Restoring reads the pages without
// changing them or their counts.
struct SnapshotPage {
    uint32_t count;
    uint8_t bytes[GMEM_PAGE];
};
static_assert(sizeof(SnapshotPage) == 4100, "SnapshotPage");

// Not an owner: it only names the snapshot to compare with. Once that one is freed it is null, and
// the next snapshot copies every page.
ReplaySnapshot* g_last;
// Counts page storage only, and a shared page once: three snapshots sharing one page add 4100
// bytes, not 12300.
uint64_t g_bytes;

} // namespace

struct ReplaySnapshot {
    StateBuffer host;
    MusicRequestState music;
    SnapshotPage** pages;
    TextureHandleSnapshot* textures;
};

static void page_release(SnapshotPage* page) {
    if (!page || --page->count != 0) return;
    free(page);
    g_bytes -= sizeof(SnapshotPage);
}

// Also cleans up after a failed roll_take_snapshot: calloc left the fields not yet reached at
// zero, and page_release passes over null table entries.
void roll_free_snapshot(ReplaySnapshot* snapshot) {
    if (!snapshot) return;
    // Without this the next snapshot would compare live memory with freed pages.
    if (g_last == snapshot) g_last = nullptr;
    if (snapshot->pages) {
        for (uint32_t p = 0; p < GMEM_PAGES; ++p)
            page_release(snapshot->pages[p]);
        free(snapshot->pages);
    }
    texh_snapshot_free(snapshot->textures);
    state_buffer_free(&snapshot->host);
    free(snapshot);
}

ReplaySnapshot* roll_take_snapshot(void) {
    LARGE_INTEGER t0, t1, f;
    QueryPerformanceCounter(&t0);
    ReplaySnapshot* snapshot = static_cast<ReplaySnapshot*>(calloc(1, sizeof(ReplaySnapshot)));
    if (!snapshot) return nullptr;
    if (!state_save_host(&snapshot->host)) {
        roll_free_snapshot(snapshot);
        return nullptr;
    }
    snapshot->pages = static_cast<SnapshotPage**>(calloc(GMEM_PAGES, sizeof(SnapshotPage*)));
    if (!snapshot->pages) {
        roll_free_snapshot(snapshot);
        return nullptr;
    }
    const uint8_t* base = gmem_base();
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        const uint8_t* live = base + size_t(p) * GMEM_PAGE;
        SnapshotPage* before = g_last ? g_last->pages[p] : nullptr;
        if (before && memcmp(before->bytes, live, GMEM_PAGE) == 0) {
            before->count++;
            snapshot->pages[p] = before;
            continue;
        }
        SnapshotPage* page = static_cast<SnapshotPage*>(malloc(sizeof(SnapshotPage)));
        if (!page) {
            roll_free_snapshot(snapshot);
            return nullptr;
        }
        page->count = 1;
        memcpy(page->bytes, live, GMEM_PAGE);
        // Counted as soon as the page exists, so that freeing a half-made snapshot subtracts
        // exactly what was added.
        g_bytes += sizeof(SnapshotPage);
        snapshot->pages[p] = page;
    }
    snapshot->textures = texh_snapshot_all();
    if (!snapshot->textures) {
        roll_free_snapshot(snapshot);
        return nullptr;
    }
    snapshot->music = *snd_music_state();
    // Set only after every step has succeeded, so a failed snapshot never becomes the one that
    // later snapshots share with.
    g_last = snapshot;
    QueryPerformanceCounter(&t1);
    QueryPerformanceFrequency(&f);
    const double ms = double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(f.QuadPart);
    if (ms > 10.0) log_line("rollback: a replay's snapshot took %.1f ms", ms);
    return snapshot;
}

void roll_restore_snapshot(ReplaySnapshot* snapshot) {
    if (!snapshot) return;
    uint32_t copies = 0;
    uint8_t* base = gmem_base();
    for (uint32_t p = 0; p < GMEM_PAGES; ++p) {
        uint8_t* live = base + size_t(p) * GMEM_PAGE;
        // Every table entry must be set here, which holds because a snapshot is handed out only
        // once its table is full.
        if (memcmp(live, snapshot->pages[p]->bytes, GMEM_PAGE) == 0) continue;
        memcpy(live, snapshot->pages[p]->bytes, GMEM_PAGE);
        ++copies;
    }
    roll_note_snapshot_copies(copies);
    gmem_mark_all_dirty();
    state_load_host(&snapshot->host);
    texh_snapshot_restore(snapshot->textures);
    *snd_music_state() = snapshot->music;
    roll_mark_palette_changes();
}

uint64_t roll_snapshot_bytes(void) {
    return g_bytes;
}
