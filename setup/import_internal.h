#pragma once
// The collection importer's parts and shared state, for its own files and its tests.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "setup/import.h"
#include "setup/import_recipe.h"

enum : uint32_t {
    ARC_ENTRY_SIZE = 80,
    ARC_NAME_SIZE = 64,
    ARC_BUCKETS = 4096,
    ARC_WAVE_TYPE = 0x724DF879,
    ARC_UNPACKED_MASK = 0x1FFFFFFF, // the top 3 bits are flags
    IMPORT_FILE_MAX = 0x3FFFFFFF,   // largest file loaded whole, and largest output made
    IMPORT_PATH_MAX = 260,
    IMPORT_MESSAGE_MAX = 300,
};

// One entry of a collection archive.
struct ArcEntry {
    char name[ARC_NAME_SIZE]; // the first 63 characters, terminated
    uint32_t type;
    uint32_t stored;
    uint32_t unpacked; // low 29 bits
    uint32_t offset;
    int32_t next; // the next entry of the same bucket, -1 at its end
};

// An open collection archive ("ARC" version 7): its file, directory and name buckets. Reads
// give their own offsets, so one open archive serves any number of threads.
struct CollectionArchive {
    HANDLE file;
    uint64_t size;
    uint32_t count;
    ArcEntry* entries;
    int32_t heads[ARC_BUCKETS];
};

// The 16-bit name hash of the archives (A-Z folded to a-z).
uint32_t import_name_hash(const char* name);

// Opens the archive at path: 1 with *out filled, else 0 (nothing to close).
int import_open_archive(const wchar_t* path, CollectionArchive* out);
void import_close_archive(CollectionArchive* archive);

// The entry named name (without regard to case), the last in the directory when several are;
// null when there is none.
const ArcEntry* import_find_entry(const CollectionArchive* archive, const char* name);

// An entry's unpacked bytes in a new buffer (the caller frees it), its size in *out_size; null
// when it cannot be read, inflated to exactly its unpacked size, or memory runs out.
uint8_t* import_read_entry(const CollectionArchive* archive, const ArcEntry* entry, size_t* out_size);

// Reads exactly count bytes at offset of file; 0 otherwise. Any thread.
int import_read_at(HANDLE file, uint64_t offset, void* buffer, size_t count);

// A whole file of at most IMPORT_FILE_MAX bytes in a new buffer one byte longer (the caller
// frees it); null when missing, unreadable, too large, or memory runs out.
uint8_t* import_load_file(const wchar_t* path, size_t* out_size);

// SHA-256 over parts; 1 when made.
struct ImportHash;
ImportHash* import_hash_begin(void);
int import_hash_add(ImportHash* hash, const void* bytes, size_t count);
int import_hash_end(ImportHash* hash, uint8_t digest[32]); // also frees it (null gives 0)
int import_sha256(const void* bytes, size_t count, uint8_t digest[32]);

// The importer's shared state for one import, cleared at its start.
struct ImportState {
    Recipe recipe;           // read-only while converting
    CollectionArchive sound; // the sound archive, read-only while converting
    wchar_t music_folder[IMPORT_PATH_MAX];
    wchar_t destination[IMPORT_PATH_MAX];
    char destination_ansi[IMPORT_PATH_MAX * 2]; // the destination for the durable writes
    CRITICAL_SECTION lock;
    int lock_made;
    wchar_t message[IMPORT_MESSAGE_MAX]; // under the lock
    volatile LONG failed;                // set under the lock, read without it
    volatile LONG next_item;
    volatile LONG64 finished_bytes;
    HANDLE semaphore;
};
extern ImportState import_state;

// Records a conversion's failure: the first one's message stays. Any worker.
void import_fail(const char* file_name, const char* reason);
int import_failed(void);

// Writes count bytes as the output named name in the destination, durably and under its
// ".part" name (the import renames the parts only once everything is made). 1 when written.
int import_write_output(const char* name, const void* bytes, size_t count);

// A music sample as stored for the encoder: peaks above 29490.3 bent smoothly toward 32767
// (29490.3 + 3276.7 tanh((|y| - 29490.3) / 3276.7)), then rounded (halves up) and clamped.
int16_t import_track_sample(double y);

// Makes one conversion item (a worker holds a conversion count for a track).
void import_make_bank(const RecipeItem* item);
void import_make_track(const RecipeItem* item);

// Checks every wave sound a bank needs and every music track against the recipe's digests;
// progress goes to callback (when not null) with (done, total).
int import_check_sources(ImportProgress callback, uint64_t done, uint64_t total);

// The path of the first file matching "<music folder>\??_snd_<source>.sngw", or 0.
int import_find_track_file(const char* source, wchar_t out[IMPORT_PATH_MAX]);

// The sound archive's name of a wave of a bank: "sound\se\vexa\<bank folder>\wav\<wave>".
void import_wave_entry_name(const char* bank_name, const char* wave, char* out, size_t capacity);

// Test seams: the number of workers (0: the processors', 1 to 6), the free-space query (null:
// the system's), a call as each item starts (null: none), and a count of archive entries read.
// Set before an import starts.
struct ImportTestHooks {
    int workers;
    int (*free_space)(const wchar_t* folder, uint64_t* bytes); // 1 when read
    void (*item_started)(const RecipeItem* item);
    volatile LONG entries_read; // import_read_entry's calls, counted always
};
extern ImportTestHooks import_test_hooks;

// Drops the loaded recipe, so that the next import reads the file again (tests that change it).
void import_forget_recipe(void);
