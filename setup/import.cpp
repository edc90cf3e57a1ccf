// The collection import: the game archive unpacked and checked, the disc files copied, the
// banks and music made on workers, everything renamed into place at the end (see import.h).
#include "setup/import_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <zlib.h>

#include "runtime/game_data.h"
#include "setup/setup.h"
#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"

// Takes the game out of the collection's archives and puts it in the destination folder.
// import_collection drives it on the calling thread: it opens the archives, unpacks and checks the
// game data, copies the table's rows, has workers make the recipe's items, then renames the
// results. The steps and the workers share import_state, which clear_state prepares at the start
// and import_reset releases at the end. Outputs are first written beside their final names with a
// suffix, so a failure before the renaming leaves the final names alone. A worker's failure is
// recorded by import_fail and seen by the others through import_failed.
ImportState import_state;
// Hooks left at null or zero mean the real behaviour: the drive's own free space, the processor
// count for the workers, no call as an item starts.
ImportTestHooks import_test_hooks;
uint8_t* (*import_file_table)(void);

namespace {

const uint32_t AFS_FILES = GAME_FILE_TABLE_ROWS; // 623
// Each row of the AFS table takes 8 bytes, a 32-bit offset and a 32-bit size, so 623 rows take
// 4984 bytes.
const uint32_t AFS_TABLE = 8 * AFS_FILES;
const uint32_t AFS_SEARCH_END = 65536;
const uint32_t PLACEHOLDER_SIZE = 304;
const uint8_t PLACEHOLDER[8] = {0x10, 0x00, 0xE8, 0x0C, 0x01, 0x00, 0x00, 0x00};
const uint32_t READ_CHUNK = 1u << 20;
const uint32_t DRIVER_SIZE = 63432; // the made AICADRV.BIN
const int WORKERS_MAX = 6;
// Fewer than WORKERS_MAX, so that with six workers at most three make tracks at the same moment.
const LONG TRACKS_AT_ONCE = 3;
const char PART[] = ".part";
// The name holds a folder, which commit_parts has to create before it can write the note's part.
const char NOTE[] = "KSTR\\SOURCE.TXT";
const char NOTE_TEXT[] =
    "The game's files come from the PC collection Kestrova on Steam; the sound banks and music "
    "were made into the console's forms from the collection's own sounds.\r\n";

uint8_t g_read_buffer[READ_CHUNK]; // the game archive's reads (one import at a time)
uint8_t* g_recipe_file;            // the recipe file, kept for the process's life
size_t g_recipe_size;
// Set by import_collection once the table and the recipe are summed; import_reset leaves it, so it
// can still be asked for after the import has ended.
uint64_t g_bytes_needed;

// A table name may fill all 16 bytes without a zero, so the copy has a 17th byte for the
// terminator.
struct FileRow {
    char name[17];
    uint32_t size;
};

// The game's file table, from the data module: sizes (rounded up to 32) and names; empty rows
// when the build has none.
void file_row(uint32_t i, FileRow* out) {
    const uint8_t* table = import_file_table ? import_file_table() : nullptr;
    // Without a table each row reads as an empty name and size 0, which table_names_plain later
    // turns into a refusal.
    if (!table) {
        *out = FileRow{};
        return;
    }
    const uint8_t* row = table + uint64_t(i) * GAME_FILE_TABLE_ROW_SIZE;
    out->size = bytes_le32(row);
    memcpy(out->name, row + 4, 16);
    out->name[16] = 0;
}

bool starts_with(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, strlen(prefix)) == 0;
}

// Splits the table's rows in two, ignoring case: names with these prefixes are made by the
// workers, the others are copied from the archive. Copying, checking, committing and deleting all
// ask here, so they agree on which rows are outputs of the copy.
bool made_from_recipe(const char* name) {
    return starts_with(name, "SND_") || starts_with(name, "ADX_");
}

void set_message(wchar_t* message, size_t capacity, const wchar_t* format, ...) {
    if (!message || capacity == 0) return;
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(message, capacity, format, args);
    va_end(args);
    // _vsnwprintf writes no terminator when the text fills the buffer or is cut, so the last place
    // is set to zero by hand.
    if (n < 0 || size_t(n) >= capacity) message[capacity - 1] = 0;
}

void progress_to(ImportProgress progress, uint64_t done, uint64_t total) {
    if (progress) progress(done, total);
}

// The ANSI form of a wide path, only when it converts exactly.
bool to_ansi(const wchar_t* wide, char* out, size_t capacity) {
    // Without best-fit characters, a letter outside the code page counts as lossy instead of
    // turning into a similar one, which would name another folder.
    BOOL lossy = FALSE;
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, out, int(capacity), nullptr, &lossy);
    return n > 0 && !lossy;
}

// "<destination>\<name><suffix>" in ANSI; false when it does not fit.
bool output_path(const char* name, const char* suffix, char* out, size_t capacity) {
    const int n = snprintf(out, capacity, "%s\\%s%s", import_state.destination_ansi, name, suffix);
    // snprintf returns the length the whole text needs, so a result of capacity or more means the
    // path was cut and must not be used.
    return n > 0 && size_t(n) < capacity;
}

// For messages only: a path that is too long is cut here, not refused as in output_path.
void wide_output_path(const char* name, wchar_t* out, size_t capacity) {
    _snwprintf(out, capacity, L"%ls\\%hs", import_state.destination, name);
    out[capacity - 1] = 0;
}

int system_free_space(const wchar_t* folder, uint64_t* bytes) {
    ULARGE_INTEGER available;
    // The first result is the space open to the calling user, which a quota can make smaller than
    // the drive's free space.
    if (!GetDiskFreeSpaceExW(folder, &available, nullptr, nullptr)) return 0;
    *bytes = available.QuadPart;
    return 1;
}

// Builds the image in place of copying the archive's row: zeros throughout, then sixteen 32-bit
// words at fixed offsets. image must have room for DRIVER_SIZE bytes.
void make_driver_image(uint8_t* image) {
    static const uint32_t words[16][2] = {
        {0x14, 0xEA000439}, {0x34, 0x562F3931}, {0x54, 0x0000F7C8}, {0x60, 0xFFFFFFFF},
        {0x64, 0xFFFFFFFF}, {0x68, 0xFFFFFFFF}, {0x6C, 0xFFFFFFFF}, {0x70, 0xFFFFFFFF},
        {0x74, 0xFFFFFFFF}, {0x78, 0xFFFFFFFF}, {0x7C, 0xFFFFFFFF}, {0x80, 0x0000C280},
        {0x84, 0x00010000}, {0xC0, 0x0000ED00}, {0xC4, 0x000006F4}, {0xC8, 0x0000C3A0},
    };
    memset(image, 0, DRIVER_SIZE);
    for (const auto& w : words)
        bytes_put_le32(image + w[0], w[1]);
}

// Whether the recipe's item i names a file that an earlier output (a copied table file or an
// earlier item) writes too: it shares that output's part.
bool item_repeats(uint32_t i) {
    const char* name = import_state.recipe.items[i].name;
    // Table rows with a made prefix are not copied, so an item with such a name can only clash
    // with an earlier item, and the table scan is skipped.
    if (!made_from_recipe(name)) {
        FileRow row;
        for (uint32_t k = 0; k < AFS_FILES; k++) {
            file_row(k, &row);
            if (!made_from_recipe(row.name) && _stricmp(row.name, name) == 0) return true;
        }
    }
    for (uint32_t k = 0; k < i; k++)
        if (_stricmp(import_state.recipe.items[k].name, name) == 0) return true;
    return false;
}

// Every output this import may have written under its part name, once each: the table's files
// it copies, the recipe's items, and the note.
template <typename Visit> void for_each_output(Visit visit) {
    FileRow row;
    for (uint32_t i = 0; i < AFS_FILES; i++) {
        file_row(i, &row);
        if (!made_from_recipe(row.name)) visit(row.name);
    }
    for (uint32_t i = 0; i < import_state.recipe.count; i++)
        if (!item_repeats(i)) visit(import_state.recipe.items[i].name);
    visit(NOTE);
}

// Makes folder and the folders above it that are missing.
void make_folders(const wchar_t* folder) {
    // The folder itself is tried first, so recursion happens only for missing parents. For
    // C:\Games\K with no Games, the first try fails, the inner call makes C:\Games, and the last
    // line makes K.
    if (CreateDirectoryW(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return;
    wchar_t parent[IMPORT_PATH_MAX];
    wcsncpy(parent, folder, IMPORT_PATH_MAX - 1);
    parent[IMPORT_PATH_MAX - 1] = 0;
    wchar_t* cut = wcsrchr(parent, L'\\');
    // Stops at the root of a drive or path, which cannot be created.
    if (!cut || cut == parent || cut[-1] == L':') return;
    *cut = 0;
    make_folders(parent);
    // The result is not looked at: a folder that could not be made shows up later, when the first
    // output fails to be written.
    CreateDirectoryW(folder, nullptr);
}

void delete_parts(void) {
    // destination_ansi is filled just before the first output is written, so while it is empty
    // there are no parts to delete, and paths built from it would begin at the drive's root.
    if (!import_state.destination_ansi[0]) return;
    for_each_output([](const char* name) {
        char path[IMPORT_PATH_MAX * 2 + 32];
        if (output_path(name, PART, path, sizeof path)) DeleteFileA(path);
    });
}

// Every final name that is there is opened for deleting first, so that a held file is found
// before anything moves. 0, with the path in failed, when one cannot be taken.
int final_names_free(wchar_t* failed, size_t capacity) {
    int ok = 1;
    for_each_output([&](const char* name) {
        char path[IMPORT_PATH_MAX * 2 + 32];
        if (!ok || !output_path(name, "", path, sizeof path)) return;
        // A final name that does not exist yet cannot be held by anyone.
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
        // The open shares everything and asks only for DELETE, so it fails when another program
        // holds the file without sharing deletion, or when the rights are missing. Nothing is
        // deleted by it.
        HANDLE held = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            wide_output_path(name, failed, capacity);
            ok = 0;
            return;
        }
        CloseHandle(held);
    });
    return ok;
}

// Writes the note's part and renames every part over its final name: the table's files, the
// made ones, 1ST_READ.BIN, then the note, so that the folder never looks installed before every
// other file is in place. 0, with the failing path in failed, when a step fails (a KSTR folder
// made here is taken away again when the note could not be written).
int commit_parts(wchar_t* failed, size_t capacity) {
    if (!final_names_free(failed, capacity)) return 0;
    char kstr[IMPORT_PATH_MAX * 2 + 32], note_part[IMPORT_PATH_MAX * 2 + 32];
    // folder_made is true only when the call really created KSTR, so a folder that was there
    // before is never taken away.
    const bool folder_made = output_path("KSTR", "", kstr, sizeof kstr) && CreateDirectoryA(kstr, nullptr);
    if (!output_path(NOTE, PART, note_part, sizeof note_part) ||
        !file_write_whole(note_part, NOTE_TEXT, sizeof NOTE_TEXT - 1)) {
        if (folder_made) RemoveDirectoryA(kstr);
        wide_output_path(NOTE, failed, capacity);
        return 0;
    }
    char note_path[IMPORT_PATH_MAX * 2 + 32];
    // The old note goes before the first rename. If a rename then fails, import_source_note_exists
    // does not take the mixed folder for a finished import.
    if (output_path(NOTE, "", note_path, sizeof note_path)) DeleteFileA(note_path);
    const char* first_file = "1ST_READ.BIN";
    int ok = 1;
    auto rename_part = [&](const char* name) {
        char from[IMPORT_PATH_MAX * 2 + 32], to[IMPORT_PATH_MAX * 2 + 32];
        // After the first failure the remaining calls do nothing, so failed keeps the path that
        // caused it.
        if (!ok) return;
        if (!output_path(name, PART, from, sizeof from) || !output_path(name, "", to, sizeof to) ||
            !MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            wide_output_path(name, failed, capacity);
            ok = 0;
        }
    };
    // 1ST_READ.BIN is held back during the walk and renamed after it, but only if the table or the
    // recipe names it; otherwise there is no part to move.
    bool has_first = false;
    for_each_output([&](const char* name) {
        if (_stricmp(name, first_file) == 0)
            has_first = true;
        else if (strcmp(name, NOTE) != 0)
            rename_part(name);
    });
    if (has_first) rename_part(first_file);
    rename_part(NOTE);
    return ok;
}

// Workers share one counter: each increment hands out an index that no other worker gets, so the
// items need no lock. With next_item at 0, the first increment returns 1 and the worker takes item
// 0. A failure anywhere ends each worker's loop before its next item.
DWORD WINAPI import_worker(void*) {
    const Recipe& recipe = import_state.recipe;
    for (LONG index = InterlockedIncrement(&import_state.next_item) - 1;
         index < LONG(recipe.count) && !import_failed();
         index = InterlockedIncrement(&import_state.next_item) - 1) {
        const RecipeItem* item = &recipe.items[index];
        if (import_test_hooks.item_started) import_test_hooks.item_started(item);
        if (item->kind == RECIPE_TRACK) {
            // A worker waits here while three tracks are being made; banks take no slot and go on
            // beside them.
            WaitForSingleObject(import_state.semaphore, INFINITE);
            import_make_track(item);
            ReleaseSemaphore(import_state.semaphore, 1, nullptr);
        } else {
            import_make_bank(item);
        }
        // Counted by output size, the same measure the total uses; convert_items adds the sum to
        // the bytes already done.
        InterlockedExchangeAdd64(&import_state.finished_bytes, LONG64(item->output_size));
    }
    return 0;
}

// Runs the conversions on 1 to 6 workers; the waits call progress. 1 when they all succeeded.
int convert_items(ImportProgress progress, uint64_t done, uint64_t total) {
    // Must exist before a worker starts, since a track waits on it at once.
    import_state.semaphore = CreateSemaphoreW(nullptr, TRACKS_AT_ONCE, TRACKS_AT_ONCE, nullptr);
    if (!import_state.semaphore) {
        import_fail("the music", "memory");
        return 0;
    }
    int workers = import_test_hooks.workers;
    // A hook value of 0 or less means one worker per processor. The limits then apply to both
    // cases: 16 processors give 6 workers.
    if (workers <= 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        workers = int(info.dwNumberOfProcessors);
    }
    if (workers > WORKERS_MAX) workers = WORKERS_MAX;
    if (workers < 1) workers = 1;
    HANDLE threads[WORKERS_MAX];
    int made = 0;
    for (int i = 0; i < workers; i++) {
        // Created suspended so that the lower priority is set before the thread runs any work.
        HANDLE t = CreateThread(nullptr, 0, import_worker, nullptr, CREATE_SUSPENDED, nullptr);
        // Having fewer threads than wanted is no failure: those already made share out all the
        // items.
        if (!t) break;
        SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL);
        ResumeThread(t);
        threads[made++] = t;
    }
    if (made == 0) {
        // With no thread at all the calling thread does the whole work itself, without progress
        // calls until it is done.
        import_worker(nullptr);
    } else {
        // The wait ends when all threads have ended, and times out every 100 ms to report
        // progress. The report comes from this thread, as the callback's contract asks.
        while (WaitForMultipleObjects(DWORD(made), threads, TRUE, 100) == WAIT_TIMEOUT)
            progress_to(progress,
                        done + uint64_t(InterlockedCompareExchange64(&import_state.finished_bytes, 0, 0)),
                        total);
        for (int i = 0; i < made; i++)
            CloseHandle(threads[i]);
    }
    // Closed only after the threads have ended, because a worker may still wait on it or release
    // it until then.
    CloseHandle(import_state.semaphore);
    import_state.semaphore = nullptr;
    return !import_failed();
}

// The AFS block's offset in the unpacked entry, or 0 when there is none: offsets 4, 8, ...
// while the head fits in the first 64 KB (offset 0 never counts).
uint64_t find_afs(const uint8_t* data, uint64_t size) {
    // The last place tried is 65528, where 8 bytes still fit below 65536. The same test lets the
    // caller read the file count at offset 4 behind the mark.
    for (uint64_t at = 4; at + 8 <= AFS_SEARCH_END && at + 8 <= size; at += 4)
        if (memcmp(data + at, "AFS", 4) == 0) return at;
    return 0;
}

// Unpacks the game archive's entry as a zlib stream into exactly its unpacked size.
uint8_t* unpack_game_entry(const CollectionArchive& archive, const ArcEntry& entry, ImportProgress progress,
                           uint64_t total) {
    // An entry of size 0 still gets one byte, so that a null result means failure.
    uint8_t* out = static_cast<uint8_t*>(malloc(entry.unpacked ? entry.unpacked : 1));
    if (!out) return nullptr;
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) {
        free(out);
        return nullptr;
    }
    z.next_out = out;
    z.avail_out = entry.unpacked;
    uint64_t read = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        // Input is refilled only when inflate has used up the last chunk; until then next_in
        // points into g_read_buffer, which must not be overwritten.
        if (z.avail_in == 0) {
            const uint64_t left = entry.stored - read;
            const uint32_t chunk = left < READ_CHUNK ? uint32_t(left) : READ_CHUNK;
            // A chunk of 0 means all stored bytes were consumed without the stream's end, so the
            // data is cut short.
            if (chunk == 0 ||
                !import_read_at(archive.file, uint64_t(entry.offset) + read, g_read_buffer, chunk)) {
                result = Z_DATA_ERROR;
                break;
            }
            read += chunk;
            z.next_in = g_read_buffer;
            z.avail_in = chunk;
            progress_to(progress, read, total);
        }
        result = inflate(&z, Z_NO_FLUSH);
    }
    // Both tests are needed: a stream that ends early gives too few bytes, and one that wants to
    // go past the buffer never reaches its end.
    const bool ok = result == Z_STREAM_END && z.total_out == entry.unpacked;
    inflateEnd(&z);
    if (!ok) {
        free(out);
        return nullptr;
    }
    return out;
}

// The file table's names become paths: every row must name a plain file. Writes the message
// when one does not (or when the build has no names at all).
bool table_names_plain(wchar_t* message, size_t capacity) {
    FileRow row;
    bool any = false;
    for (uint32_t i = 0; i < AFS_FILES; i++) {
        file_row(i, &row);
        if (row.name[0]) any = true;
    }
    if (!any) {
        set_message(
            message, capacity,
            L"This build has no file table of the game's disc, so it cannot import the game's files.");
        return false;
    }
    for (uint32_t i = 0; i < AFS_FILES; i++) {
        file_row(i, &row);
        if (!row.name[0]) {
            set_message(message, capacity, L"The game's file table has no name in its row %u.", unsigned(i));
            return false;
        }
        if (!file_name_is_plain(row.name)) {
            set_message(message, capacity, L"The game's file table names %hs, which cannot be a file's name.",
                        row.name);
            return false;
        }
    }
    return true;
}

// Runs before anything else in an import, since import_fail needs the lock made here. lock_made
// keeps the lock from being initialised twice, and leftovers of an earlier load are freed before
// the fields are reset.
void clear_state(void) {
    if (!import_state.lock_made) {
        InitializeCriticalSection(&import_state.lock);
        import_state.lock_made = 1;
    }
    import_recipe_free(&import_state.recipe);
    import_close_archive(&import_state.sound);
    import_state.music_folder[0] = 0;
    import_state.destination[0] = 0;
    import_state.destination_ansi[0] = 0;
    import_state.message[0] = 0;
    import_state.failed = 0;
    import_state.next_item = 0;
    import_state.finished_bytes = 0;
    import_state.semaphore = nullptr;
}

} // namespace

int import_failed(void) {
    // Exchanging 0 for 0 only reads the flag, so any worker can ask without taking the lock.
    return InterlockedCompareExchange(&import_state.failed, 0, 0) != 0;
}

// May be called from several workers. The first failure's message stays; later ones only set the
// flag again. The lock must exist, so clear_state has to have run.
void import_fail(const char* file_name, const char* reason) {
    EnterCriticalSection(&import_state.lock);
    if (!import_state.failed)
        set_message(import_state.message, IMPORT_MESSAGE_MAX, L"Making %hs from the collection failed (%hs).",
                    file_name, reason);
    InterlockedExchange(&import_state.failed, 1);
    LeaveCriticalSection(&import_state.lock);
}

int import_write_output(const char* name, const void* bytes, size_t count) {
    char path[IMPORT_PATH_MAX * 2 + 32];
    // Recipe and table names reach this point as text, so a name that is not a plain file name is
    // refused before it becomes a path.
    if (!file_name_is_plain(name) || !output_path(name, PART, path, sizeof path)) return 0;
    return file_write_whole(path, bytes, count);
}

// The item table goes before the file it was parsed from. The next import_load_recipe reads the
// file from disk again.
void import_forget_recipe(void) {
    import_recipe_free(&import_state.recipe);
    free(g_recipe_file);
    g_recipe_file = nullptr;
    g_recipe_size = 0;
}

int import_load_recipe(uint64_t* total) {
    // A failed load leaves the pointer null, so the next call tries the file again.
    if (!g_recipe_file)
        g_recipe_file = setup_load_beside_program("data\\ASSETS\\kstr_sounds.bin", &g_recipe_size);
    import_recipe_free(&import_state.recipe);
    if (!g_recipe_file) return 0;
    return import_recipe_parse(g_recipe_file, g_recipe_size, &import_state.recipe, total);
}

void import_reset(void) {
    import_close_archive(&import_state.sound);
    import_recipe_free(&import_state.recipe);
    // The workers must have ended by now, since import_fail enters this lock.
    if (import_state.lock_made) {
        DeleteCriticalSection(&import_state.lock);
        import_state.lock_made = 0;
    }
}

uint64_t import_bytes_needed(void) {
    return g_bytes_needed;
}

int import_source_note_exists(const wchar_t* game_folder) {
    // The added text is 16 characters and a terminator, which the 20 extra places hold.
    wchar_t path[IMPORT_PATH_MAX + 20];
    const int n = _snwprintf(path, sizeof path / sizeof path[0], L"%ls\\KSTR\\SOURCE.TXT", game_folder);
    if (n < 0 || size_t(n) >= sizeof path / sizeof path[0]) return 0;
    const DWORD attributes = GetFileAttributesW(path);
    // A folder with the note's name does not count as the note.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int import_collection(const wchar_t* source, const wchar_t* destination, ImportProgress progress,
                      wchar_t* message, size_t capacity) {
    clear_state();
    set_message(message, capacity, L"%ls", L"");
    // Each return after this goes through finish. The parts are deleted first because finding
    // their names needs the recipe, which import_reset then frees.
    auto finish = [&](int result) {
        if (result != IMPORT_DONE) delete_parts();
        import_reset();
        return result;
    };
    if (!table_names_plain(message, capacity)) return finish(IMPORT_NOT_USABLE);
    // The longest text added to source is 33 characters, so the 40 kept free also hold the
    // terminator.
    if (!source || !destination || wcslen(source) >= IMPORT_PATH_MAX - 40 ||
        wcslen(destination) >= IMPORT_PATH_MAX - 20) {
        set_message(message, capacity, L"The collection's folder or the game folder has too long a path.");
        return finish(IMPORT_NOT_USABLE);
    }
    wchar_t path[IMPORT_PATH_MAX];
    _snwprintf(path, IMPORT_PATH_MAX, L"%ls\\nativeDX11x64\\arc\\pc\\game_10.arc", source);
    path[IMPORT_PATH_MAX - 1] = 0;
    CollectionArchive game;
    if (!import_open_archive(path, &game)) {
        set_message(message, capacity, L"%ls is not the collection's archive of the game.", path);
        return finish(IMPORT_NOT_USABLE);
    }
    // entry points into the archive's own table and is valid only until
    // import_close_archive(&game).
    const ArcEntry* entry = import_find_entry(&game, "bin\\vexa");
    _snwprintf(path, IMPORT_PATH_MAX, L"%ls\\nativeDX11x64\\arc\\pc\\game_1s.arc", source);
    path[IMPORT_PATH_MAX - 1] = 0;
    const int sound_open = import_open_archive(path, &import_state.sound);
    _snwprintf(import_state.music_folder, IMPORT_PATH_MAX, L"%ls\\nativeDX11x64\\sound\\bgm\\vexa\\wav",
               source);
    import_state.music_folder[IMPORT_PATH_MAX - 1] = 0;
    uint64_t items_size = 0;
    // The recipe is loaded only when both archives are usable; items_size then holds the sum of
    // its output sizes.
    if (!entry || !sound_open || !import_load_recipe(&items_size)) {
        import_close_archive(&game);
        set_message(message, capacity,
                    L"The collection's folder has no Vexalon (its game and sound archives).");
        return finish(IMPORT_NOT_USABLE);
    }
    char bad[RECIPE_NAME_SIZE + 1];
    if (import_recipe_bad_name(&import_state.recipe, bad)) {
        import_close_archive(&game);
        set_message(message, capacity,
                    L"The recipe data\\ASSETS\\kstr_sounds.bin names %hs, which cannot be a file's name.",
                    bad);
        return finish(IMPORT_NOT_USABLE);
    }
    uint64_t table_size = 0;
    FileRow row;
    for (uint32_t i = 0; i < AFS_FILES; i++) {
        file_row(i, &row);
        table_size += row.size;
    }
    g_bytes_needed = table_size + items_size;
    // Progress counts the stored bytes read as well as the bytes written, so reading the archive
    // already moves the bar.
    const uint64_t total = g_bytes_needed + entry->stored;

    wcscpy(import_state.destination, destination);
    make_folders(destination);
    uint64_t free_bytes = 0;
    const int free_known = import_test_hooks.free_space
                               ? import_test_hooks.free_space(destination, &free_bytes)
                               : system_free_space(destination, &free_bytes);
    // When the free space cannot be found out, the import goes on and a full drive shows up as a
    // failed write.
    if (free_known && free_bytes < g_bytes_needed) {
        import_close_archive(&game);
        set_message(message, capacity, L"There is not enough room for the game's files (%llu MB) in %ls",
                    (unsigned long long)(g_bytes_needed / 1048576), destination);
        return finish(IMPORT_NO_ROOM);
    }

    uint8_t* data = unpack_game_entry(game, *entry, progress, total);
    // Both numbers are copied out now, because closing the archive frees the table entry points
    // into.
    const uint64_t data_size = entry->unpacked;
    const uint64_t read = entry->stored;
    import_close_archive(&game);
    const uint64_t afs = data ? find_afs(data, data_size) : 0;
    // The order matters: data and the mark are tested before the count is read, and the last test
    // makes sure the whole offset table lies inside the data.
    if (!data || afs == 0 || bytes_le32(data + afs + 4) != AFS_FILES || afs + 8 + AFS_TABLE > data_size) {
        free(data);
        set_message(message, capacity,
                    L"The collection's game archive could not be unpacked, or is not the game's %d files.",
                    int(AFS_FILES));
        return finish(IMPORT_NOT_USABLE);
    }
    uint8_t digest[32];
    // The digest covers the whole unpacked entry, so no offset or size in it is used before it
    // matches the recipe's.
    if (!import_sha256(data, size_t(data_size), digest) ||
        memcmp(digest, import_state.recipe.bytes + import_state.recipe.archive_digest, 32) != 0) {
        free(data);
        log_line("the collection: its game archive is not its own (modified)");
        set_message(message, capacity, L"The collection's files have been modified.");
        return finish(IMPORT_MODIFIED);
    }
    if (!import_check_sources(progress, read, total)) {
        free(data);
        set_message(message, capacity, L"The collection's files have been modified.");
        return finish(IMPORT_MODIFIED);
    }
    const uint8_t* records = data + afs + 8;
    // All rows are checked in a loop of their own before the copy, so one unfitting row stops the
    // import with no output written.
    for (uint32_t i = 0; i < AFS_FILES; i++) {
        file_row(i, &row);
        const uint64_t offset = bytes_le32(records + 8 * i), size = bytes_le32(records + 8 * i + 4);
        // Offsets count from the AFS mark. The sum is made in 64 bits, so two large 32-bit values
        // cannot wrap and seem to fit.
        bool fits = afs + offset + size <= data_size;
        if (fits) {
            const uint8_t* bytes = data + afs + offset;
            // The size is compared first, so the 8 bytes are there to be read.
            const bool placeholder = size == PLACEHOLDER_SIZE && memcmp(bytes, PLACEHOLDER, 8) == 0;
            if (placeholder)
                fits = made_from_recipe(row.name) || _stricmp(row.name, "AICADRV.BIN") == 0 ||
                       _stricmp(row.name, "ASK.BIN") == 0 || _stricmp(row.name, "DCMDMCK.BIN") == 0;
            else
                fits = ((size + 31) & ~uint64_t(31)) == row.size;
        }
        if (!fits) {
            free(data);
            set_message(message, capacity,
                        L"The collection's %hs is not the game's file this port is made for.", row.name);
            return finish(IMPORT_NOT_USABLE);
        }
    }

    // Nothing has been written so far; from here on every output goes to its part name.
    wchar_t failed_path[IMPORT_PATH_MAX + 40];
    // Filling destination_ansi also switches delete_parts on. On failure it is emptied again,
    // since the conversion may have left part of a path in it.
    if (!to_ansi(destination, import_state.destination_ansi, sizeof import_state.destination_ansi)) {
        import_state.destination_ansi[0] = 0;
        free(data);
        set_message(message, capacity, L"Writing %ls failed.", destination);
        return finish(IMPORT_WRITE_FAILED);
    }
    uint8_t* driver = static_cast<uint8_t*>(malloc(DRIVER_SIZE));
    int copied = 0;
    uint64_t written = 0;
    for (uint32_t i = 0; i < AFS_FILES; i++) {
        file_row(i, &row);
        if (made_from_recipe(row.name)) continue;
        const uint64_t offset = bytes_le32(records + 8 * i), size = bytes_le32(records + 8 * i + 4);
        bool ok;
        if (_stricmp(row.name, "AICADRV.BIN") == 0) {
            // The allocation is tested here, so running out of memory is reported as a failed
            // write of this one file.
            ok = driver != nullptr;
            if (ok) make_driver_image(driver);
            ok = ok && import_write_output(row.name, driver, DRIVER_SIZE);
        } else {
            ok = import_write_output(row.name, data + afs + offset, size_t(size));
        }
        if (!ok) {
            free(driver);
            free(data);
            wide_output_path(row.name, failed_path, sizeof failed_path / sizeof failed_path[0]);
            set_message(message, capacity, L"Writing %ls failed.", failed_path);
            return finish(IMPORT_WRITE_FAILED);
        }
        copied++;
        // Adds the rounded table size, not the bytes written, to match how the total was summed.
        written += row.size;
        progress_to(progress, read + written, total);
    }
    free(driver);
    // Everything from the archive is on disk now, so this large buffer is released before the
    // workers need memory.
    free(data);

    if (!convert_items(progress, read + written, total)) {
        EnterCriticalSection(&import_state.lock);
        set_message(message, capacity, L"%ls", import_state.message);
        LeaveCriticalSection(&import_state.lock);
        return finish(IMPORT_WRITE_FAILED);
    }
    if (!commit_parts(failed_path, sizeof failed_path / sizeof failed_path[0])) {
        set_message(message, capacity, L"Writing %ls failed.", failed_path);
        return finish(IMPORT_WRITE_FAILED);
    }
    // The total also counts the table sizes of the rows made from the recipe, which written leaves
    // out, so this last call brings the progress to its end.
    progress_to(progress, total, total);
    set_message(message, capacity,
                L"Done: the game's files (%d as they are, %d sound banks and music tracks made from the "
                L"collection's) are in %ls.",
                copied, int(import_state.recipe.count), destination);
    return finish(IMPORT_DONE);
}
