/*
 * Serves the game's file requests: it opens plain file names into a fixed set of slots, hands out
 * numbers as handles and copies whole sectors into the game's memory. An open tries the English
 * message files, then the replacement files, then the read-ahead cache and last the game folder;
 * after that, reads work alike on bytes in memory and on a stream. A background thread fills the
 * cache and publishes each entry by raising a count. The slots, the staging buffer and the
 * statistics have no lock, so opening, reading and closing must stay on one thread. The folder has
 * to be set before files are opened from it or a state is loaded, since loading reopens the files
 * by name.
 */
#include "shell/disc.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/state.h"
#include "setup/setup.h"
#include "base/file.h"
#include "base/log.h"
#include "base/run_words.h"
#include "textures/lang.h"
#include "textures/tex.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// One open file: a stream of the game folder, or bytes of an in-memory source that owns them.
struct HostFileSlot {
    // At most one of stream and bytes is set, and a slot with neither is free. The bytes are
    // borrowed from their source, so closing a slot must not free them.
    HANDLE stream;
    const uint8_t* bytes;
    uint32_t size;
    int32_t sector;    // where the next read starts
    int32_t last_read; // sectors the last read gave
    int32_t status;
    int32_t read_ahead; // 1 when the bytes came from the read-ahead cache
    char name[HOST_FILE_NAME];
};

// Once published, an entry is neither changed nor freed, which lets open slots point straight at
// its bytes.
struct ReadAheadEntry {
    char name[HOST_READ_AHEAD_NAME];
    uint8_t* bytes;
    int32_t size;
};

// tried is set at the first request whatever comes of it, so a missing file is looked for and
// logged once.
struct ReplacementRow {
    const char* disc_name;
    const char* path; // beside the program
    uint8_t* bytes;
    uint32_t size;
    int tried;
};

enum : uint32_t {
    OPEN_RETRIES = 50, // more tries while the file is in use, 2 ms apart
    OVERRUN_LOG_CAP = 32,
};

static HostFileSlot g_slots[HOST_FILE_SLOTS];
static char g_game_folder[HOST_FOLDER_MAX];
static HostFileStats g_stats;
// Sectors pass through here so that a short last one can be filled with zeros and its target
// checked before the game's memory is touched.
static uint8_t g_staging[HOST_SECTOR];
static uint32_t g_overrun_logs;

static ReadAheadEntry g_cache[HOST_READ_AHEAD_ENTRIES];
// The read-ahead thread raises this after an entry is filled; readers must not look at entries
// from this index on.
static int32_t g_cache_count; // entries complete; atomic
static int32_t g_stop;        // atomic
static HANDLE g_thread;
static int g_thread_started;
// The thread's own copy, because host_set_game_folder may rewrite g_game_folder while the thread
// runs.
static char g_read_ahead_folder[HOST_FOLDER_MAX];

static ReplacementRow g_replacements[] = {
    {"PL0EPAK.BIN", "data\\ASSETS\\fighter14_PL0EPAK.BIN", nullptr, 0, 0},
};

static double now_ms(void) {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

HostFileStats host_file_stats(void) {
    return g_stats;
}

// A name the game may open: a plain file name of the folder, never a path, so that nothing
// read from a state or the game's data can reach files outside the game folder; at most
// HOST_FILE_NAME_MAX characters (what a state keeps of it).
static int plain_file_name(const char* name) {
    // strnlen stops one character past the limit, so an overlong name is refused before the second
    // check looks at it.
    return strnlen(name, HOST_FILE_NAME_MAX + 1) <= HOST_FILE_NAME_MAX && file_name_is_plain(name);
}

// Opens a file of a folder for reading. While another process or thread holds it (sharing
// violation or access denied), tries again every 2 ms, at most OPEN_RETRIES more times.
static HANDLE open_folder_file(const char* folder, const char* name) {
    char path[HOST_FOLDER_MAX + HOST_FILE_NAME + 2];
    int n = snprintf(path, sizeof path, "%s\\%s", folder, name);
    // snprintf returns the length it needed; a path that was cut short could name another file, so
    // it is refused.
    if (n < 0 || n >= (int)sizeof path) return INVALID_HANDLE_VALUE;
    for (uint32_t attempt = 0;; ++attempt) {
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        DWORD error = GetLastError();
        // attempt starts at 0, so a file that stays in use is tried 51 times with 50 sleeps
        // between, at least about 100 ms, and the caller waits that long. Other errors, such as a
        // missing file, end the loop at once.
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == OPEN_RETRIES)
            return INVALID_HANDLE_VALUE;
        Sleep(2);
    }
}

// The file's size, or -1 when it cannot be told or does not fit 32 bits.
static int64_t file_size(HANDLE file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > 0xFFFFFFFFll) return -1;
    return size.QuadPart;
}

// Reads size bytes from the file's start into a new buffer (at least 1 byte); null on
// failure or a short read.
static uint8_t* read_whole(HANDLE file, uint32_t size) {
    // malloc(0) may return null, which would look like a failure for an empty file.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!bytes) return nullptr;
    uint32_t done = 0;
    while (done < size) {
        DWORD got = 0;
        // Zero bytes before the end mean the file became shorter since its size was taken; the
        // short result is thrown away below.
        if (!ReadFile(file, bytes + done, size - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    if (done != size) {
        free(bytes);
        return nullptr;
    }
    return bytes;
}

// ---------------------------------------------------------------- replacement files

const uint8_t* setup_replacement_file(const char* name, uint32_t* out_size) {
    // Names are compared without regard to case. The table keeps the bytes for the rest of the
    // run, so callers may point at them but not free them. Null sends the caller on to its next
    // source.
    for (ReplacementRow& row : g_replacements) {
        if (_stricmp(name, row.disc_name) != 0) continue;
        if (!row.tried) {
            row.tried = 1;
            size_t size = 0;
            uint8_t* bytes = setup_load_beside_program(row.path, &size);
            // A file that is too large is dropped here and from then on treated like a missing
            // one.
            if (bytes && size > HOST_FILE_BYTES_MAX) {
                log_line("files: %s is larger than the game's memory (%zu bytes)", row.path, size);
                free(bytes);
                bytes = nullptr;
            }
            if (bytes) {
                row.bytes = bytes;
                row.size = uint32_t(size);
            } else {
                log_line("files: %s missing (the disc's own %s in its place)", row.path, row.disc_name);
            }
        }
        if (!row.bytes) return nullptr;
        *out_size = row.size;
        return row.bytes;
    }
    return nullptr;
}

// ---------------------------------------------------------------- read-ahead

const uint8_t* host_read_ahead_find(const char* name, uint32_t* out_size) {
    // The acquire pairs with the release in read_ahead_one: for each entry below the count, the
    // name, bytes and size are seen complete, without a lock.
    int32_t count = __atomic_load_n(&g_cache_count, __ATOMIC_ACQUIRE);
    for (int32_t i = 0; i < count; ++i) {
        if (_stricmp(g_cache[i].name, name) != 0) continue;
        *out_size = uint32_t(g_cache[i].size);
        return g_cache[i].bytes;
    }
    return nullptr;
}

static int cached_already(const char* name, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (_stricmp(g_cache[i].name, name) == 0) return 1;
    return 0;
}

// Reads one file of the folder into the next cache entry; what it must skip, it skips.
static void read_ahead_one(const char* name, uint64_t* total_bytes) {
    // Only this thread writes entries, so it may read all of them.
    int32_t count = __atomic_load_n(&g_cache_count, __ATOMIC_RELAXED);
    if (count >= (int32_t)HOST_READ_AHEAD_ENTRIES) return;
    // A longer name would be cut when stored and could then answer for a different file.
    if (strlen(name) >= HOST_READ_AHEAD_NAME) return;
    if (_strnicmp(name, "ADX_", 4) == 0) return; // the music streams are read by the sound module
    // The patterns overlap, the last one above all, so the same file can come up more than once.
    if (cached_already(name, count)) return;
    HANDLE file = open_folder_file(g_read_ahead_folder, name);
    if (file == INVALID_HANDLE_VALUE) return;
    int64_t size = file_size(file);
    uint8_t* bytes = nullptr;
    // Empty, oversized and unreadable files are left out of the cache; an open then goes to the
    // folder for them.
    if (size > 0 && size <= HOST_FILE_BYTES_MAX) bytes = read_whole(file, uint32_t(size));
    CloseHandle(file);
    if (!bytes) return;
    ReadAheadEntry& entry = g_cache[count];
    snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.bytes = bytes;
    entry.size = int32_t(size);
    // Must stay after the entry's fields are written: from here on other threads may use the
    // entry.
    __atomic_fetch_add(&g_cache_count, 1, __ATOMIC_RELEASE);
    *total_bytes += uint64_t(size);
}

// Walks the folder's files in the order the game first needs them; returns 0 when stopped.
static int read_ahead_pattern(const char* pattern, uint64_t* total_bytes) {
    char path[HOST_FOLDER_MAX + 32];
    int n = snprintf(path, sizeof path, "%s\\%s", g_read_ahead_folder, pattern);
    // 1 means "go on with the next pattern", so a pattern that cannot be built or matches nothing
    // does not end the whole walk.
    if (n < 0 || n >= (int)sizeof path) return 1;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path, &found);
    if (find == INVALID_HANDLE_VALUE) return 1;
    int running = 1;
    do {
        // Looked at between files, so a stop request still waits for the file being read, retries
        // included.
        if (__atomic_load_n(&g_stop, __ATOMIC_ACQUIRE)) {
            running = 0;
            break;
        }
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            read_ahead_one(found.cFileName, total_bytes);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return running;
}

static DWORD WINAPI host_read_ahead_thread(void*) {
    double started = now_ms();
    // Background mode lowers the thread's disk priority along with its processor priority, so the
    // game's own reads go ahead of it.
    SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    // The last pattern takes in the .BIN files that the earlier ones left over.
    static const char* const patterns[] = {"PL??_FAC.BIN", "DM0*.BIN", "EFCT*.BIN",   "SND_SELE.BIN",
                                           "DC*.BIN",      "STG*.BIN", "SND_ST*.BIN", "*.BIN"};
    uint64_t total_bytes = 0;
    for (const char* pattern : patterns)
        if (!read_ahead_pattern(pattern, &total_bytes)) return 0;
    log_line("files read ahead: %ld (%.1f MB) in %.0f ms",
             (long)__atomic_load_n(&g_cache_count, __ATOMIC_RELAXED), double(total_bytes) / 1048576.0,
             now_ms() - started);
    return 0;
}

int host_set_game_folder(const char* folder) {
    // Refused and not cut: a shortened path would point at another folder. The folder set before
    // stays in force.
    if (strlen(folder) >= HOST_FOLDER_MAX) {
        log_line("files: the game folder's path is longer than %u characters", HOST_FOLDER_MAX - 1);
        return 0;
    }
    snprintf(g_game_folder, sizeof g_game_folder, "%s", folder);
    return 1;
}

void host_start_read_ahead(const char* folder) {
    // The folder is set on every call, but the thread starts once a run; a later call with another
    // folder does not fill the cache again.
    if (!host_set_game_folder(folder) || g_thread_started) return;
    g_thread_started = 1;
    snprintf(g_read_ahead_folder, sizeof g_read_ahead_folder, "%s", g_game_folder);
    g_thread = CreateThread(nullptr, 0, host_read_ahead_thread, nullptr, 0, nullptr);
    if (!g_thread) log_line("files: the read-ahead thread cannot start (error %lu)", GetLastError());
}

// The wait is bounded, so a thread stuck in a slow read holds the caller for 2 seconds at most;
// closing the handle does not end the thread. The cached bytes stay, as open slots may point at
// them. g_stop is not cleared, so reading ahead cannot begin again.
void host_stop_read_ahead(void) {
    if (!g_thread) return;
    __atomic_exchange_n(&g_stop, 1, __ATOMIC_ACQ_REL);
    WaitForSingleObject(g_thread, 2000);
    CloseHandle(g_thread);
    g_thread = nullptr;
}

// ---------------------------------------------------------------- opening and reading

enum OpenSource { SOURCE_FOLDER, SOURCE_READ_AHEAD, SOURCE_PORT };

// Fills a free slot from the first source that has the name. Returns 1 when one had it.
static int open_in_slot(HostFileSlot* slot, const char* name, OpenSource* source) {
    // The order of these lookups decides which copy of a name wins: a replacement hides the cached
    // file, and the cache saves opening the folder's file. The slot is written only on success, so
    // after a failure it is still free.
    uint32_t size = 0;
    const uint8_t* bytes = lang_english_message_file(name, &size);
    *source = SOURCE_PORT;
    if (!bytes) bytes = setup_replacement_file(name, &size);
    if (!bytes && (bytes = host_read_ahead_find(name, &size)) != nullptr) *source = SOURCE_READ_AHEAD;
    if (bytes) {
        slot->bytes = bytes;
        slot->size = size;
        slot->read_ahead = *source == SOURCE_READ_AHEAD;
        return 1;
    }
    *source = SOURCE_FOLDER;
    HANDLE file = open_folder_file(g_game_folder, name);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int64_t length = file_size(file);
    if (length < 0) {
        CloseHandle(file);
        return 0;
    }
    slot->stream = file;
    // Reads are held to the size found here, even if the file grows while it is open.
    slot->size = uint32_t(length);
    slot->read_ahead = 0;
    return 1;
}

static void close_slot(HostFileSlot* slot) {
    // Frees nothing: bytes belong to the message files, the replacement table or the cache.
    // Clearing the slot is what marks it free.
    if (slot->stream) CloseHandle(slot->stream);
    *slot = HostFileSlot{};
}

static int slot_free(const HostFileSlot* slot) {
    return !slot->stream && !slot->bytes;
}

// Turns a handle back into its slot; null for a number out of range or a slot that is not open. A
// closed slot's number is given out again, so a handle must not be used after its close.
static HostFileSlot* slot_of(uint32_t handle) {
    if (handle < HOST_HANDLE_BASE || handle >= HOST_HANDLE_BASE + HOST_FILE_SLOTS) return nullptr;
    HostFileSlot* slot = &g_slots[handle - HOST_HANDLE_BASE];
    return slot_free(slot) ? nullptr : slot;
}

// Takes the lowest free slot and returns its index plus HOST_HANDLE_BASE, or 0 on failure. The
// slot counts as in use once open_in_slot has set its stream or bytes; the position and the name
// are filled in after that.
uint32_t host_file_open(const char* name) {
    uint32_t index = 0;
    while (index < HOST_FILE_SLOTS && !slot_free(&g_slots[index]))
        ++index;
    if (index == HOST_FILE_SLOTS) {
        log_line("too many open files (%s)", name);
        return 0;
    }
    if (!plain_file_name(name)) {
        log_line("files: not a disc file's name: \"%.*s\"", (int)HOST_FILE_NAME_MAX, name);
        return 0;
    }
    HostFileSlot* slot = &g_slots[index];
    double started = now_ms();
    OpenSource source;
    int opened = open_in_slot(slot, name, &source);
    g_stats.ms += now_ms() - started;
    if (!opened) {
        log_line("file not found: %s", name);
        return 0;
    }
    slot->sector = 0;
    slot->last_read = 0;
    slot->status = HOST_FILE_STATUS_OPEN;
    snprintf(slot->name, sizeof slot->name, "%s", name);
    ++g_stats.files_opened;
    tex_prefetch_for_file(name);
    const char* suffix = source == SOURCE_READ_AHEAD ? ", read ahead"
                         : source == SOURCE_PORT     ? ", the port's own"
                                                     : "";
    log_line("open %s (%u bytes%s), frame %llu", name, slot->size, suffix,
             (unsigned long long)app_loop_frames());
    return HOST_HANDLE_BASE + index;
}

// Takes up to one sector of the file at a byte offset into the staging buffer; returns the
// bytes taken (0 at or past the end).
static uint32_t take_sector(HostFileSlot* slot, int64_t offset) {
    // A file of two and a half sectors gives two full sectors, then half of one, then 0, which
    // ends the caller's loop.
    if (offset < 0 || offset >= (int64_t)slot->size) return 0;
    uint64_t left = uint64_t(slot->size) - uint64_t(offset);
    uint32_t want = left < HOST_SECTOR ? uint32_t(left) : HOST_SECTOR;
    if (slot->bytes) {
        memcpy(g_staging, slot->bytes + offset, want);
        return want;
    }
    // A stream is read from its current position and not from offset: the caller seeks once and
    // must then ask for the sectors in order.
    uint32_t done = 0;
    while (done < want) {
        DWORD got = 0;
        if (!ReadFile(slot->stream, g_staging + done, want - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

// 1 when the sector's bytes at to lie wholly inside the game's memory.
static int inside_game_memory(const uint8_t* to) {
    uintptr_t base = uintptr_t(gmem_base()), at = uintptr_t(to);
    // Compares the distance from the base, which cannot overflow as at + HOST_SECTOR could. The
    // last start allowed is exactly one sector before the end of the committed memory.
    return base && at >= base && at - base <= uintptr_t(GMEM_COMMITTED) - HOST_SECTOR;
}

static void log_overrun(const char* format, const char* name, uint32_t destination, uint32_t sector) {
    // Both kinds of message share this cap, so a game that repeats such a read does not flood the
    // log.
    if (g_overrun_logs >= OVERRUN_LOG_CAP) return;
    ++g_overrun_logs;
    log_line(format, name, destination, sector);
}

// Copies up to count sectors and returns how many were copied: fewer at the file's end or when a
// target cannot be used, -1 for a handle that is not open. The position moves on by the sectors
// copied, so the next read continues after the last one that arrived.
int32_t host_file_read_sectors(uint32_t handle, int32_t count, uint32_t destination) {
    HostFileSlot* slot = slot_of(handle);
    if (!slot) return -1;
    int64_t first = int64_t(slot->sector) * HOST_SECTOR;
    if (slot->stream) {
        LARGE_INTEGER at;
        // A loaded state can bring a negative sector; the seek is held at 0, and take_sector then
        // gives nothing for the negative offset.
        at.QuadPart = first < 0 ? 0 : first;
        SetFilePointerEx(slot->stream, at, nullptr, FILE_BEGIN);
    }
    // The load spot the read starts in, to tell when a file is larger than its spot.
    int spot = -1;
    uintptr_t spot_end = 0;
    int overran_spot = 0;
    int32_t copied = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t taken = take_sector(slot, first + int64_t(i) * HOST_SECTOR);
        if (taken == 0) break;
        // Without this the tail of a short last sector would carry bytes left from the sector
        // staged before it.
        memset(g_staging + taken, 0, HOST_SECTOR - taken);
        uint8_t* to = deref(destination + uint32_t(i) * HOST_SECTOR);
        if (!to) break;
        if (!inside_game_memory(to)) {
            log_overrun(
                "files: %s read to %08X stops at its sector %u, which would not lie inside the game's memory",
                slot->name, destination, uint32_t(i));
            break;
        }
        // Looked up for the first sector alone. When the read starts in no load spot, spot stays
        // negative and the check below is off.
        if (i == 0 && (spot = gmem_spot_of(to)) >= 0)
            spot_end = uintptr_t(gmem_base()) + gmem_load_spots[spot].place + gmem_load_spots[spot].size;
        // Running past the spot is logged once per read and the copying goes on; only the limit of
        // the game's memory stops it. A read from the start of a spot three sectors long is logged
        // at i = 3.
        if (spot >= 0 && !overran_spot && uintptr_t(to) + HOST_SECTOR > spot_end) {
            overran_spot = 1;
            log_overrun("files: %s read to %08X runs past its load spot from its sector %u", slot->name,
                        destination, uint32_t(i));
        }
        memcpy(to, g_staging, HOST_SECTOR);
        ++copied;
    }
    slot->last_read = copied;
    slot->sector += copied;
    slot->status = HOST_FILE_STATUS_READ;
    log_line("read %s: %u sectors -> %08X", slot->name, uint32_t(copied), destination);
    return copied;
}

// Adds the time of the read to the statistics; direct calls of host_file_read_sectors are not
// counted.
int32_t host_file_read_timed(uint32_t handle, int32_t count, uint32_t destination) {
    double started = now_ms();
    int32_t n = host_file_read_sectors(handle, count, destination);
    g_stats.ms += now_ms() - started;
    return n;
}

int32_t host_file_size_sectors(uint32_t handle) {
    HostFileSlot* slot = slot_of(handle);
    if (!slot) return -1;
    // Rounds up, so two and a half sectors count as 3 and an empty file as 0. The sum is made in
    // 64 bits because a size near the 32-bit limit would wrap.
    return int32_t((uint64_t(slot->size) + HOST_SECTOR - 1) / HOST_SECTOR);
}

int32_t host_file_status(uint32_t handle) {
    HostFileSlot* slot = slot_of(handle);
    return slot ? slot->status : int32_t(HOST_FILE_STATUS_BAD);
}

void host_file_close(uint32_t handle) {
    HostFileSlot* slot = slot_of(handle);
    if (slot) close_slot(slot);
}

// Hands the caller a malloc'd buffer that it must free. The English message files are not looked
// at here, unlike in an open, and an empty file of the folder counts as a failure.
int host_load_whole_file(const char* name, uint8_t** out_bytes, uint32_t* out_size) {
    *out_bytes = nullptr;
    *out_size = 0;
    if (!plain_file_name(name)) {
        log_line("files: not a disc file's name: \"%.*s\"", (int)HOST_FILE_NAME_MAX, name);
        return 0;
    }
    uint32_t size = 0;
    const uint8_t* held = setup_replacement_file(name, &size);
    if (!held) held = host_read_ahead_find(name, &size);
    uint8_t* bytes = nullptr;
    if (held) {
        // Copied because the held bytes stay with the replacement table or the cache, while the
        // caller frees what it gets.
        bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
        if (bytes) memcpy(bytes, held, size);
    } else {
        HANDLE file = open_folder_file(g_game_folder, name);
        if (file == INVALID_HANDLE_VALUE) return 0;
        int64_t length = file_size(file);
        if (length > HOST_FILE_BYTES_MAX)
            log_line("files: %s is larger than the game's memory (%lld bytes): not loaded", name,
                     (long long)length);
        else if (length > 0)
            bytes = read_whole(file, uint32_t(length));
        CloseHandle(file);
        size = uint32_t(length > 0 ? length : 0);
    }
    if (!bytes) return 0;
    *out_bytes = bytes;
    *out_size = size;
    return 1;
}

// ---------------------------------------------------------------- state part

void host_state_open_files(StateStream* stream) {
    int writing = state_stream_writing(stream);
    for (HostFileSlot& slot : g_slots) {
        int32_t in_use = 0, sector = 0, last_read = 0, status = 0;
        uint32_t size = 0;
        char name[64] = {};
        if (writing) {
            in_use = !slot_free(&slot);
            size = slot.size;
            sector = slot.sector;
            last_read = slot.last_read;
            status = slot.status;
            if (in_use) snprintf(name, sizeof name, "%s", slot.name);
        } else {
            // Whatever was open before the load is closed, even if the state has nothing for this
            // slot.
            close_slot(&slot);
        }
        state_stream_bytes(stream, &in_use, 4);
        state_stream_bytes(stream, &size, 4);
        state_stream_bytes(stream, &sector, 4);
        state_stream_bytes(stream, &last_read, 4);
        state_stream_bytes(stream, &status, 4);
        state_stream_bytes(stream, name, sizeof name);
        // After a failed read of the stream the values cannot be used, so the slot stays closed.
        // The loop still goes on, to close the remaining slots.
        if (writing || !stream->ok || !in_use) continue;
        // The name comes from the state and may lack its terminator.
        name[sizeof name - 1] = 0;
        OpenSource source;
        // The name passes the same check as in an open and goes through the same sources, so a
        // file that was saved from the folder may come back from the cache.
        if (!plain_file_name(name) || !open_in_slot(&slot, name, &source)) {
            log_line("state: cannot reopen %s", name);
            close_slot(&slot);
            continue;
        }
        // The file may have changed since the state was taken: reads never go past the
        // smaller of the two sizes.
        if (size != slot.size) {
            log_line("state: %s is %u bytes, the state says %u: the smaller kept", name, slot.size, size);
            // If the state says 5000 bytes and the file has 4096, 4096 stays; if the state says
            // 4096 and the file has 5000, the slot is cut to 4096.
            if (size < slot.size) slot.size = size;
        }
        // Restored after the reopening. A stream needs no seek here, since each read sets its
        // position from sector.
        slot.sector = sector;
        slot.last_read = last_read;
        slot.status = status;
        snprintf(slot.name, sizeof slot.name, "%s", name);
    }
}
