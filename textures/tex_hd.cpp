// The HD picture workers, the HD side of a conversion (borrowing, the fallback's kept
// chains), the uploads between frames and behind the splash, and the prefetch by disc file.
#include "textures/tex_hd.h"
#include "draw/renderer.h"
#include "draw/vkr_stats.h"
#include "base/log.h"
#include "textures/tex.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <algorithm>
#include <atomic>

int32_t tex_replacement_drive;
int32_t tex_preload_chosen;
int32_t tex_hd_threads_allowed = -1;

namespace {

enum : int32_t {
    // Prefetch requests that can wait at once; take_next and tex_prefetch_for_file wrap their
    // positions with this size.
    FRONT_RING = 1024,
    MAX_THREADS = 32,
    MADE_IN_FRAME_LINES = 50,
    BORROW_LINES = 200,
    FALLBACK_LINES = 300,
    // An entry only moves forward through these: claim takes it from 0 to 1, finish_state to 2.
    // Only tex_hd_reset_for_tests sets it back.
    STATE_NOT_STARTED = 0,
    STATE_IN_PROGRESS = 1,
    STATE_DONE = 2,
};
constexpr uint64_t KEPT_LIMIT = 0x10000000; // bytes of kept chains paint lets stay

// A decoded picture's pixels as the identical-picture table knows them.
struct SameRow {
    // Two pictures count as identical when hash, width and height all agree; entry is the one that
    // brought these pixels first.
    uint64_t hash;
    uint32_t width, height;
    int32_t entry;
};

struct Pool {
    bool started;  // tex_hd_pool_start ran to its end
    bool running;  // some worker was made
    int32_t count; // entries
    int32_t threads;
    // One record per entry, at the entry's own index. An entry that shares another's picture
    // leaves its own record empty and points at the other's.
    HdPicture* pictures;
    // Under the queue lock: the load order, the front ring, the identical-picture table.
    int32_t* order;
    int32_t next;
    // Entry numbers asked for by tex_prefetch_for_file. They also stay in order, so a worker can
    // be handed an entry twice; claim lets only the first through.
    int32_t ring[FRONT_RING];
    int32_t ring_head, ring_count;
    SameRow* same;
    int32_t same_count;
    // queue_lock guards the fields above; file_lock lets one worker at a time read a file, while
    // decoding runs side by side.
    CRITICAL_SECTION queue_lock, file_lock;
    HANDLE done_event;
    double start_ms;
    // Main thread only.
    uint32_t uploads;
    double upload_ms;
    double uploaded_bytes;  // of the uploads timed in upload_ms
    // The next upload pass starts here, so entries already finished are not walked again every
    // frame.
    int32_t counted_prefix; // entries below this all count as up
    bool all_up;
    int32_t previous_step;
    bool preload_logged;
};
Pool g;
std::atomic<int32_t> g_done, g_sharing, g_live_threads;
std::atomic<uint64_t> g_file_bytes, g_chain_bytes;

// The fallback's kept chains: their total, its highest, and the lock that paint's trim shares.
uint64_t g_kept_total;
CRITICAL_SECTION g_kept_lock;
// The kept chains are used when no worker runs, and then the pool's locks may never have been
// made. So this lock is made on its first use, whichever caller comes first.
INIT_ONCE g_kept_once = INIT_ONCE_STATIC_INIT;
uint32_t g_made_in_frame_lines, g_borrow_lines, g_fallback_lines;

BOOL CALLBACK make_kept_lock(INIT_ONCE*, void*, void**) {
    InitializeCriticalSection(&g_kept_lock);
    return TRUE;
}
CRITICAL_SECTION* kept_lock(void) {
    InitOnceExecuteOnce(&g_kept_once, make_kept_lock, nullptr, nullptr);
    return &g_kept_lock;
}

// load_state is a plain integer in the entry, so while workers run each access has to go through
// this atomic view.
std::atomic_ref<int32_t> state_of(ReplacementPicture* r) {
    return std::atomic_ref<int32_t>(r->load_state);
}

// 0 -> 1: only one thread loads an entry.
bool claim(ReplacementPicture* r) {
    int32_t expected = STATE_NOT_STARTED;
    return state_of(r).compare_exchange_strong(expected, STATE_IN_PROGRESS);
}

// Waits for the entry's state 2 on the done event (a missed signal costs at most 5 ms).
// Gives the milliseconds waited.
double wait_done(ReplacementPicture* r) {
    if (state_of(r).load() == STATE_DONE) return 0.0;
    const double start = paint_clock_ms();
    while (state_of(r).load() != STATE_DONE)
        WaitForSingleObject(g.done_event, 5);
    return paint_clock_ms() - start;
}

void log_all_in_memory(void) {
    const double seconds = (paint_clock_ms() - g.start_ms) / 1000.0;
    tex_counters.all_in_memory_s = seconds;
    log_line("HD pictures: all %d in memory %.1f s after the start, %d threads (%.0f MB of PNGs; %d textures "
             "share another's picture): %.0f MB with their smaller levels",
             g.count, seconds, g.threads, double(g_file_bytes.load()) / 1048576.0, g_sharing.load(),
             double(g_chain_bytes.load()) / 1048576.0);
}

// Sets the entry done (with whatever picture it was given), counts it and signals.
void finish_state(ReplacementPicture* r) {
    state_of(r).exchange(STATE_DONE);
    // Each finisher gets a different number from the counter, so exactly one of them reaches
    // g.count and writes the summary line.
    const int32_t done = g_done.fetch_add(1) + 1;
    SetEvent(g.done_event);
    if (done == g.count) log_all_in_memory();
}

// FNV-1a's steps, taken over whole 32-bit pixels instead of bytes. The multiplication after each
// pixel makes the result depend on the pixels' order as well as their values.
uint64_t pixel_hash(const uint32_t* pixels, size_t n) {
    uint64_t h = 0x14650FB0739D0383ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= uint64_t(pixels[i]);
        h *= 0x100000001B3ull;
    }
    return h;
}

// Finishes entry e with its decoded picture (null: none). Pictures with the pixels of one
// decoded before share that one's HdPicture.
void tex_hd_finish(int32_t e, uint32_t* pixels, uint32_t width, uint32_t height) {
    ReplacementPicture* r = tex_replacement(e);
    if (pixels) {
        // Hashed before the rows are flipped, so that every picture is compared in the order it
        // was decoded in.
        const uint64_t hash = pixel_hash(pixels, size_t(width) * height);
        int32_t same = -1;
        // Search and insertion happen under one hold of the lock. Otherwise two threads with the
        // same pixels could both find nothing and each build a chain.
        EnterCriticalSection(&g.queue_lock);
        for (int32_t i = 0; i < g.same_count && same < 0; ++i)
            if (g.same[i].hash == hash && g.same[i].width == width && g.same[i].height == height)
                same = g.same[i].entry;
        // The row is added before the chain exists, so a later twin can find an entry that is
        // still being built.
        if (same < 0 && g.same_count < g.count) g.same[g.same_count++] = SameRow{hash, width, height, e};
        LeaveCriticalSection(&g.queue_lock);
        if (same >= 0) {
            ReplacementPicture* first = tex_replacement(same);
            // The first entry's thread has already claimed it and is building its chain, so this
            // wait ends. If that chain could not be built, the twin takes over the null picture
            // too.
            while (state_of(first).load() != STATE_DONE)
                Sleep(1);
            r->picture = first->picture;
            g_sharing.fetch_add(1);
        } else {
            HdPicture& p = g.pictures[e];
            // Flipping comes before building the chain, so that all the smaller levels are made
            // from rows in the final order.
            tex_flip_rows(pixels, width, height);
            p.transparency = tex_picture_transparency(pixels, width, height);
            p.chain = tex_build_chain(pixels, width, height);
            if (p.chain) {
                // Four bytes per pixel over all levels. The size stays recorded after the chain is
                // freed, because the upload timing reads it afterwards.
                p.chain_bytes = 4 * tex_chain_pixels(width, height);
                p.width = width;
                p.height = height;
                g_chain_bytes.fetch_add(p.chain_bytes);
                r->picture = &p;
            }
        }
        free(pixels);
    }
    finish_state(r);
}

// Reads and decodes entry e (claimed by the caller) and finishes it.
void load_entry(int32_t e, IWICImagingFactory* factory, bool file_lock) {
    ReplacementPicture* r = tex_replacement(e);
    size_t size = 0;
    if (file_lock) EnterCriticalSection(&g.file_lock);
    uint8_t* bytes = tex_read_file(r->path, &size);
    if (file_lock) LeaveCriticalSection(&g.file_lock);
    g_file_bytes.fetch_add(size);
    uint32_t w = 0, h = 0;
    // A file that could not be read skips decoding and reaches tex_hd_finish with null, which
    // still counts the entry as done.
    uint32_t* pixels = bytes ? tex_decode_picture(factory, bytes, size, &w, &h) : nullptr;
    free(bytes);
    tex_hd_finish(e, pixels, w, h);
}

// The next entry for a worker: the front ring's head, else the next of the load order; -1
// when both are used up.
int32_t take_next(void) {
    int32_t e = -1;
    EnterCriticalSection(&g.queue_lock);
    if (g.ring_count > 0) {
        e = g.ring[g.ring_head];
        // Position 1023 is followed by 0.
        g.ring_head = (g.ring_head + 1) % FRONT_RING;
        --g.ring_count;
    } else if (g.next < g.count) {
        e = g.order[g.next++];
    }
    LeaveCriticalSection(&g.queue_lock);
    return e;
}

// Each worker keeps its own imaging factory for all its pictures and ends once take_next gives -1.
// There is no other way to stop it.
DWORD WINAPI worker(void*) {
    IWICImagingFactory* factory = tex_thread_imaging_factory_open();
    for (int32_t e; (e = take_next()) >= 0;) {
        ReplacementPicture* r = tex_replacement(e);
        // An entry that names the same file as another is not decoded again. The first entry is
        // loaded here if nobody has claimed it, or waited for if somebody has.
        if (r->duplicate_of >= 0) {
            ReplacementPicture* first = tex_replacement(r->duplicate_of);
            if (claim(first)) load_entry(r->duplicate_of, factory, true);
            wait_done(first);
            // Claimed only after the first entry is done, so no thread holds this entry while
            // waiting. The main thread may have finished it in the meantime through tex_hd_get.
            if (!claim(r)) continue;
            r->picture = first->picture;
            g_sharing.fetch_add(1);
            finish_state(r);
            continue;
        }
        if (claim(r)) load_entry(e, factory, true);
    }
    tex_thread_imaging_factory_close(factory);
    // Comes after the worker's last use of the pool, because tex_hd_reset_for_tests frees
    // everything once this count is 0.
    g_live_threads.fetch_sub(1);
    return 0;
}

const char* after_last_backslash(const char* path) {
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// Ignores case and needs the name to end at "_" or at the end of source: "AB" matches "ab_01" and
// "AB" but not "ABC". Equal first n characters also mean that source[n] can be read.
bool begins_with_name(const char* source, const char* name, size_t n) {
    return strncasecmp(source, name, n) == 0 && (source[n] == '_' || source[n] == 0);
}

// The fallback without workers: the entry's kept chain, or its file decoded now, uploaded
// into slot with all levels and kept on the entry.
int put_without_workers(ConvertedSlot* slot, ReplacementPicture* r) {
    const double start = paint_clock_ms();
    uint32_t* chain = nullptr;
    size_t bytes = 0;
    uint32_t w = 0, h = 0, transparency = 0;
    EnterCriticalSection(kept_lock());
    // The chain is taken off the entry and out of the total, so this call owns it and
    // tex_trim_kept_chains cannot free it during the upload, which runs without the lock.
    if (r->kept_state == TEX_KEPT) {
        chain = r->kept_chain;
        bytes = r->kept_bytes;
        w = r->kept_width;
        h = r->kept_height;
        transparency = r->kept_transparency;
        g_kept_total -= bytes;
        r->kept_chain = nullptr;
        r->kept_bytes = 0;
        r->kept_state = TEX_KEPT_NONE;
    }
    LeaveCriticalSection(kept_lock());
    if (!chain) {
        uint32_t* pixels = tex_decode_file(r->path, &w, &h);
        if (!pixels) return -1;
        tex_flip_rows(pixels, w, h);
        transparency = tex_picture_transparency(pixels, w, h);
        chain = tex_build_chain(pixels, w, h);
        free(pixels);
        if (!chain) return -1;
        bytes = 4 * tex_chain_pixels(w, h);
    }
    slot->transparency = transparency;
    // These counters are running totals; the differences after the upload give this picture's
    // share for the log line.
    const double memory_before = vkr_counters.memory_ms, grown_before = vkr_counters.staging_grown_ms,
                 copy_before = vkr_counters.copy_ms;
    const int uploaded = tex_upload(slot, chain, w, h, 1);
    const double end = paint_clock_ms();
    // Only pictures that took more than half a millisecond are logged, and at most 300 of them.
    if (end - start > 0.5 && g_fallback_lines < FALLBACK_LINES) {
        ++g_fallback_lines;
        log_line(
            "textures: HD %ux%u%s put in in %.2f ms: its place in memory %.2f, a turn's buffer grown %.2f, "
            "copied %.2f",
            w, h, "", end - start, vkr_counters.memory_ms - memory_before,
            vkr_counters.staging_grown_ms - grown_before, vkr_counters.copy_ms - copy_before);
    }
    EnterCriticalSection(kept_lock());
    if (r->kept_state == TEX_KEPT) {
        free(chain); // kept meanwhile by someone else
    } else {
        // The chain goes back on the entry whatever tex_upload returned, so the next use needs no
        // decoding. Its fresh stamp puts it last in line for the trim.
        r->kept_chain = chain;
        r->kept_bytes = bytes;
        r->kept_width = w;
        r->kept_height = h;
        r->kept_transparency = transparency;
        r->kept_state = TEX_KEPT;
        r->kept_stamp_ms = end;
        g_kept_total += bytes;
        if (g_kept_total > tex_counters.kept_peak_bytes) tex_counters.kept_peak_bytes = g_kept_total;
    }
    LeaveCriticalSection(kept_lock());
    ++tex_counters.hd_put_in;
    tex_counters.hd_ms += end - start;
    return uploaded;
}

} // namespace

int32_t tex_hd_thread_count(uint32_t processors) {
    // Capped at 64 before the cast, so a huge count cannot turn negative. 8 processors give 7
    // threads, 0 or 1 give 1, and 64 give 63, which the next line cuts to 32.
    const int32_t n = processors > 1 ? int32_t(processors > 64 ? 64 : processors) - 1 : 1;
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : n;
}

int tex_hd_workers_running(void) {
    return g.running ? 1 : 0;
}

int32_t tex_hd_entries_done(void) {
    return g_done.load();
}

int32_t tex_hd_entries_sharing(void) {
    return g_sharing.load();
}

void tex_hd_pool_start(void) {
    const int32_t n = tex_replacement_count();
    // Later calls do nothing once the pool has started. After a failed allocation started is still
    // false, so a later call tries again.
    if (g.started || !paint_renderer() || n <= 0) return;
    // Zeroed records matter: a null chain, a null texture and uploaded at 0 are what the upload
    // and borrowing code test for.
    g.pictures = static_cast<HdPicture*>(calloc(size_t(n), sizeof(HdPicture)));
    g.same = static_cast<SameRow*>(calloc(size_t(n), sizeof(SameRow)));
    g.order = static_cast<int32_t*>(malloc(sizeof(int32_t) * size_t(n)));
    if (!g.pictures || !g.same || !g.order) {
        free(g.pictures);
        free(g.same);
        free(g.order);
        g.pictures = nullptr;
        g.same = nullptr;
        g.order = nullptr;
        log_line("HD pictures: no memory for %d pictures' records; each is decoded when first used", n);
        return;
    }
    g.count = n;
    for (int32_t i = 0; i < n; ++i)
        g.order[i] = i;
    // The pack is read from front to back; files outside it (pack index -1) come first.
    if (tex_pak_path())
        std::stable_sort(g.order, g.order + n, [](int32_t a, int32_t b) {
            return tex_replacement(a)->pack_index < tex_replacement(b)->pack_index;
        });
    // The locks and the event must exist before the first thread is resumed, since workers use
    // them at once.
    InitializeCriticalSection(&g.queue_lock);
    InitializeCriticalSection(&g.file_lock);
    g.done_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g.start_ms = paint_clock_ms();
    // No count of entries is -1, so the first preload step never takes itself for a stalled one.
    g.previous_step = -1;
    g.started = true;

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    int32_t wanted = tex_hd_thread_count(info.dwNumberOfProcessors);
    if (tex_hd_threads_allowed >= 0 && tex_hd_threads_allowed < wanted) wanted = tex_hd_threads_allowed;
    int32_t made = 0;
    for (int32_t i = 0; i < wanted; ++i) {
        // Counted before the thread exists, because the worker itself subtracts one when it ends.
        // A failed creation takes it back.
        g_live_threads.fetch_add(1);
        // Created suspended so that the lower priority holds from the worker's first instruction.
        HANDLE thread = CreateThread(nullptr, 0, worker, nullptr, CREATE_SUSPENDED, nullptr);
        if (!thread) {
            g_live_threads.fetch_sub(1);
            break;
        }
        SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
        ResumeThread(thread);
        // Only the handle is given up; the thread runs on, and its end is seen through
        // g_live_threads.
        CloseHandle(thread);
        ++made;
    }
    g.threads = made;
    g.running = made > 0;
    tex_counters.workers_ran = made;
}

// Three cases: an entry nobody has begun is decoded here, one in a worker's hands is waited for,
// and a finished one is returned at once.
HdPicture* tex_hd_get(int32_t entry) {
    ReplacementPicture* r = tex_replacement(entry);
    if (!r || !g.running) return nullptr;
    if (r->duplicate_of >= 0) {
        // The first entry is brought to state 2 before this one is claimed, the same order as in
        // worker, so neither side waits while holding a claim the other needs.
        HdPicture* first = tex_hd_get(r->duplicate_of);
        if (claim(r)) {
            r->picture = first;
            g_sharing.fetch_add(1);
            finish_state(r);
        }
    } else if (claim(r)) {
        const double start = paint_clock_ms();
        load_entry(entry, tex_main_imaging_factory(), false);
        ++tex_counters.made_in_frame;
        if (g_made_in_frame_lines < MADE_IN_FRAME_LINES) {
            ++g_made_in_frame_lines;
            log_line("textures: %s made in its frame, before the start's threads came to it (%.1f ms)",
                     after_last_backslash(r->path), paint_clock_ms() - start);
        }
    }
    if (state_of(r).load() != STATE_DONE) {
        ++tex_counters.waits;
        tex_counters.wait_ms += wait_done(r);
    }
    return r->picture;
}

// The milliseconds an upload of bytes is expected to take, from the uploads so far (0 before
// the first).
static double expected_upload_ms(size_t bytes) {
    // Scales the average so far by size: after 20 ms for 40 MB, a chain of 10 MB is expected to
    // take 5 ms.
    return g.uploaded_bytes > 0.0 ? g.upload_ms * double(bytes) / g.uploaded_bytes : 0.0;
}

// Uploads up to n decoded pictures in load order, and counts the entries that are up. With
// limit_ms at 0 or more, an upload expected to take longer than what remains of the limit is
// left for a later call, unless it would be the call's first.
static int32_t upload_some(int32_t n, double limit_ms) {
    // Starts from the entries known to be up and adds those found further on. With entries 0, 1
    // and 3 up and 2 still loading, the result is 3 while counted_prefix stops at 2.
    int32_t counted = g.counted_prefix;
    bool prefix = true;
    const double began = paint_clock_ms();
    int32_t made = 0;
    for (int32_t i = g.counted_prefix; i < g.count; ++i) {
        ReplacementPicture* r = tex_replacement(i);
        if (state_of(r).load() != STATE_DONE) {
            prefix = false;
            continue;
        }
        HdPicture* p = r->picture;
        if (p && !p->uploaded) {
            // Setting n to 0 ends the uploading but not the loop, which goes on counting the
            // entries that are already up.
            if (n > 0 && made > 0 && limit_ms >= 0.0 &&
                paint_clock_ms() - began + expected_upload_ms(p->chain_bytes) > limit_ms)
                n = 0;
            if (n <= 0) {
                prefix = false;
                continue;
            }
            // Set before the attempt, so a failed upload is not repeated every frame. Entries
            // sharing this picture see the mark too and are counted without a second upload.
            p->uploaded = 1;
            const double start = paint_clock_ms();
            if (p->chain && tex_upload(&p->texture, p->chain, p->width, p->height, 1)) {
                ++g.uploads;
                // Freed only after a successful upload. After a failure the chain stays, and
                // tex_put_replacement can still upload it into a slot of its own.
                free(p->chain);
                p->chain = nullptr;
            }
            g.upload_ms += paint_clock_ms() - start;
            g.uploaded_bytes += double(p->chain_bytes);
            --n;
            ++made;
        }
        ++counted;
        if (prefix) g.counted_prefix = i + 1;
    }
    return counted;
}

int32_t tex_hd_upload_some(int32_t n) {
    // A negative limit turns the time check off, leaving only the count n.
    return upload_some(n, -1.0);
}

void tex_hd_upload_between_frames(double budget_ms) {
    // With preload chosen, tex_preload_step does the uploads instead. Once all_up is set, each
    // later frame costs no more than this test.
    if (g.all_up || !paint_renderer() || !g.running || tex_preload_chosen) return;
    // As many uploads as are expected to end within the budget; the first always goes, so that
    // every frame moves the set on.
    if (upload_some(g.count, budget_ms) < g.count) return;
    g.all_up = true;
    log_line("HD pictures: all on the graphics card %.1f s after the start, between the frames (%d uploads, "
             "%.0f ms)",
             (paint_clock_ms() - g.start_ms) / 1000.0, int(g.uploads), g.upload_ms);
}

int tex_preload_step(int* done, int* total) {
    if (!g.running || !tex_preload_chosen) {
        *done = *total = 0;
        return 0;
    }
    // Eight pictures at most per step, so that the caller gets control back between steps to show
    // progress.
    const int32_t r = tex_hd_upload_some(8);
    *done = r;
    *total = g.count;
    // No progress since the last step means the workers are still decoding; the short sleep keeps
    // the splash from spinning.
    if (r < g.count && r == g.previous_step) Sleep(2);
    g.previous_step = r;
    if (r >= g.count && !g.preload_logged) {
        g.preload_logged = true;
        // Also keeps tex_hd_upload_between_frames from walking the entries again.
        g.all_up = true;
        log_line(
            "HD pictures: all on the graphics card %.1f s after the start (%d uploads, %.0f ms), the game "
            "started then",
            (paint_clock_ms() - g.start_ms) / 1000.0, int(g.uploads), g.upload_ms);
    }
    return *done < *total;
}

void tex_prefetch_for_file(const char* name) {
    if (!name || !paint_renderer() || !tex_replacements_on() || tex_replacement_count() <= 0) return;
    const size_t base = strcspn(name, ".");
    // At most 30 characters pass. The second name is one longer than the base, so 31 and the
    // closing zero fit into 40.
    if (base > 30) return;
    char names[2][40];
    snprintf(names[0], sizeof names[0], "%.*s", int(base), name);
    int count = 1;
    // For "LEVTEX.BIN" the base is "LEVTEX", and the second name becomes "LEVETEX". At least one
    // character must stand before "TEX".
    if (base > 3 && strncasecmp(name + base - 3, "TEX", 3) == 0) {
        snprintf(names[1], sizeof names[1], "%.*sETEX", int(base - 3), name);
        count = 2;
    }
    if (!g.running) return;
    const size_t lengths[2] = {strlen(names[0]), count > 1 ? strlen(names[1]) : 0};
    EnterCriticalSection(&g.queue_lock);
    for (int32_t i = 0; i < g.count; ++i) {
        ReplacementPicture* r = tex_replacement(i);
        bool matches = false;
        for (int k = 0; k < count && !matches; ++k)
            matches = begins_with_name(r->source_name, names[k], lengths[k]);
        // Entries already begun or done would only take up room in the ring. A worker may still
        // claim one after this check, which take_next's callers allow for.
        if (!matches || state_of(r).load() != STATE_NOT_STARTED) continue;
        // With the ring full the remaining matches are left out; they still come up through the
        // load order.
        if (g.ring_count >= FRONT_RING) break;
        g.ring[(g.ring_head + g.ring_count) % FRONT_RING] = i;
        ++g.ring_count;
    }
    LeaveCriticalSection(&g.queue_lock);
}

int tex_put_replacement(ConvertedSlot* slot, TextureKey key, uint32_t width, uint32_t height,
                        double started_ms, double decode_ms) {
    const int32_t n = tex_replacement_find(key);
    if (n < 0) return -1;
    // Stored one above the entry number, so entry 0 is kept as 1.
    slot->replacement = n + 1;
    ReplacementPicture* r = tex_replacement(n);
    // The fallback fills the slot with a texture of its own, so borrowing below happens only with
    // workers.
    if (!g.running) return put_without_workers(slot, r);

    const double start = paint_clock_ms();
    HdPicture* p = tex_hd_get(n);
    if (!p) return -1;
    if (p->texture.texture) {
        const RendererOps* ops = paint_renderer();
        // A texture the slot owns is destroyed before its pointer is overwritten. A borrowed one
        // belongs to an HdPicture, which other slots may be using.
        if (slot->texture && !slot->borrowed && ops) ops->texture_destroy(slot);
        slot->texture = p->texture.texture;
        slot->borrowed = 1;
        slot->width = p->texture.width;
        slot->height = p->texture.height;
        slot->levels = 1;
        slot->transparency = p->transparency;
        const double end = paint_clock_ms();
        ++tex_counters.hd_put_in;
        tex_counters.hd_ms += end - start;
        // Measured from the caller's started_ms, so it covers the caller's decoding and key work
        // as well as the borrowing.
        const double total = end - started_ms;
        if (total > 0.2 && g_borrow_lines < BORROW_LINES) {
            ++g_borrow_lines;
            log_line("textures: %ux%u's HD picture (on the card) in %.2f ms: decoding %.2f, its key and the "
                     "rest %.2f",
                     width, height, total, decode_ms, total - decode_ms);
        }
        return 1;
    }
    // Decoded but not on the card yet: the slot gets its own copy now. The chain stays with the
    // picture, so upload_some can still put up the shared texture later.
    if (p->chain) {
        slot->transparency = p->transparency;
        const int uploaded = tex_upload(slot, p->chain, p->width, p->height, 1);
        ++tex_counters.hd_put_in;
        tex_counters.hd_ms += paint_clock_ms() - start;
        return uploaded;
    }
    return -1;
}

void tex_replacement_mark_used(int32_t entry) {
    // A kept chain shown again is the last to be dropped by the trim.
    ReplacementPicture* r = tex_replacement(entry);
    if (r && r->kept_state == TEX_KEPT) r->kept_stamp_ms = paint_clock_ms();
}

void tex_trim_kept_chains(void) {
    EnterCriticalSection(kept_lock());
    // The peak is noted before anything is dropped.
    if (g_kept_total > tex_counters.kept_peak_bytes) tex_counters.kept_peak_bytes = g_kept_total;
    // Drops the chain with the oldest stamp, one per round, until the total is at or below 256
    // MiB. With 300 MiB kept, dropping 30 and then 20 leaves 250 and ends the loop.
    while (g_kept_total > KEPT_LIMIT) {
        ReplacementPicture* oldest = nullptr;
        for (int32_t i = 0; i < tex_replacement_count(); ++i) {
            ReplacementPicture* r = tex_replacement(i);
            if (r->kept_state == TEX_KEPT && (!oldest || r->kept_stamp_ms < oldest->kept_stamp_ms))
                oldest = r;
        }
        if (!oldest) break;
        free(oldest->kept_chain);
        // The total goes down by the recorded size, so this must come before kept_bytes is
        // cleared.
        g_kept_total -= oldest->kept_bytes;
        oldest->kept_chain = nullptr;
        oldest->kept_bytes = 0;
        oldest->kept_width = oldest->kept_height = oldest->kept_transparency = 0;
        oldest->kept_stamp_ms = 0.0;
        oldest->kept_state = TEX_KEPT_NONE;
    }
    LeaveCriticalSection(kept_lock());
}

uint64_t tex_kept_total_bytes(void) {
    return g_kept_total;
}

void tex_hd_reset_for_tests(void) {
    // Workers use the locks, the event and the records freed below, so all of them must have ended
    // first. They end only after going through the whole queue.
    while (g_live_threads.load() > 0)
        Sleep(1);
    // The locks and the event exist only if the pool was started.
    if (g.started) {
        for (int32_t i = 0; i < g.count; ++i)
            free(g.pictures[i].chain);
        DeleteCriticalSection(&g.queue_lock);
        DeleteCriticalSection(&g.file_lock);
        CloseHandle(g.done_event);
    }
    free(g.pictures);
    free(g.same);
    free(g.order);
    // Clears started as well, so tex_hd_pool_start can run again.
    g = Pool{};
    g_done = 0;
    g_sharing = 0;
    g_file_bytes = 0;
    g_chain_bytes = 0;
    for (int32_t i = 0; i < tex_replacement_count(); ++i) {
        ReplacementPicture* r = tex_replacement(i);
        r->load_state = STATE_NOT_STARTED;
        // The pointer led into g.pictures, which has just been freed.
        r->picture = nullptr;
    }
    EnterCriticalSection(kept_lock());
    g_kept_total = 0;
    LeaveCriticalSection(kept_lock());
    g_made_in_frame_lines = g_borrow_lines = g_fallback_lines = 0;
    tex_preload_chosen = 0;
    tex_replacement_drive = 0;
    tex_hd_threads_allowed = -1;
}
