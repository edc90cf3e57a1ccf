// The collection's archives, whole-file loads and SHA-256 (see import_internal.h).
#include "setup/import_internal.h"

#include <bcrypt.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "base/bytes.h"

namespace {

// Reads the collection's ARC archives, loads whole files and computes SHA-256 digests.
// import_open_archive checks the head, copies the directory into an entry table and links the
// entries into hash chains; import_find_entry follows a chain, and import_read_entry returns the
// entry's bytes, inflated when they are packed. The archive reads go through import_read_at, which
// takes its own offset each time. Buffers returned to the caller come from malloc and are the
// caller's to free. A hash runs from begin through any number of adds to one end, which also frees
// it.
char fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool same_name(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (fold(*a) != fold(*b)) return false;
    // The loop ends when either name does, so the names are equal only if both are at their
    // terminator.
    return *a == *b;
}

} // namespace

// Folds case before mixing, so names that same_name calls equal get the same hash. For "A" or "a":
// 0x9DC5 ^ 0x61 is 0x9DA4, times 0x193 and cut to 16 bits gives 0x292C.
uint32_t import_name_hash(const char* name) {
    uint32_t h = 0x9DC5;
    for (const char* p = name; *p; p++)
        h = ((h ^ uint8_t(fold(*p))) * 0x193) & 0xFFFF;
    return h;
}

// Succeeds only when all count bytes were read; short reads are continued, and the end of the file
// before that is a failure. A count of 0 succeeds without a read.
int import_read_at(HANDLE file, uint64_t offset, void* buffer, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // The offset travels with the read, so callers sharing a handle do not depend on its file
        // position. It is split in two halves: 0x140000000 becomes 0x40000000 and 1.
        OVERLAPPED place = {};
        place.Offset = DWORD(offset);
        place.OffsetHigh = DWORD(offset >> 32);
        const DWORD chunk = count > (1u << 30) ? (1u << 30) : DWORD(count);
        DWORD got = 0;
        if (!ReadFile(file, out, chunk, &got, &place) || got == 0) return 0;
        out += got;
        offset += got;
        count -= got;
    }
    return 1;
}

int import_open_archive(const wchar_t* path, CollectionArchive* out) {
    // On failure out stays in the closed form, with no handle and no entries, so
    // import_close_archive can be called on it either way.
    memset(out, 0, sizeof *out);
    out->file = INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size;
    uint8_t head[8];
    ArcEntry* entries = nullptr;
    uint8_t* directory = nullptr;
    // The 8-byte head is the mark with its zero, a 16-bit 7 and a 16-bit entry count. Each test
    // relies on the one before it.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 8 &&
              import_read_at(file, 0, head, sizeof head) && memcmp(head, "ARC", 4) == 0 &&
              bytes_le16(head + 4) == 7;
    const uint32_t count = ok ? bytes_le16(head + 6) : 0;
    const uint64_t file_size = ok ? uint64_t(size.QuadPart) : 0;
    if (ok) {
        const size_t directory_size = size_t(count) * ARC_ENTRY_SIZE;
        directory = static_cast<uint8_t*>(malloc(directory_size ? directory_size : 1));
        entries = static_cast<ArcEntry*>(calloc(count ? count : 1, sizeof(ArcEntry)));
        // The directory must lie inside the file before it is read.
        ok = directory && entries && 8 + uint64_t(directory_size) <= file_size &&
             import_read_at(file, 8, directory, directory_size);
    }
    for (uint32_t i = 0; ok && i < count; i++) {
        const uint8_t* d = directory + size_t(i) * ARC_ENTRY_SIZE;
        ArcEntry& e = entries[i];
        memcpy(e.name, d, ARC_NAME_SIZE - 1);
        // The last byte is set to zero by hand, so a name that fills its field still ends.
        e.name[ARC_NAME_SIZE - 1] = 0;
        e.type = bytes_le32(d + 64);
        e.stored = bytes_le32(d + 68);
        // The field holds other bits beside the size, and the mask removes them.
        e.unpacked = bytes_le32(d + 72) & ARC_UNPACKED_MASK;
        e.offset = bytes_le32(d + 76);
        // Added in 64 bits: an offset and a size that wrap 32 bits stay out of the file.
        ok = uint64_t(e.offset) + e.stored <= file_size;
    }
    // The entries hold copies, so the raw directory is not needed on either path.
    free(directory);
    if (!ok) {
        free(entries);
        CloseHandle(file);
        return 0;
    }
    out->file = file;
    out->size = file_size;
    out->count = count;
    out->entries = entries;
    for (int32_t& head_index : out->heads)
        head_index = -1;
    for (uint32_t i = 0; i < count; i++) {
        // The mask picks a bucket evenly only while ARC_BUCKETS is a power of two.
        const uint32_t bucket = import_name_hash(entries[i].name) & (ARC_BUCKETS - 1);
        // New entries go to the front of the chain, so of two equal names the later one is found.
        entries[i].next = out->heads[bucket];
        out->heads[bucket] = int32_t(i);
    }
    return 1;
}

void import_close_archive(CollectionArchive* archive) {
    // A zero handle is skipped too, so a structure that was only zeroed can be closed, and closing
    // twice does nothing more.
    if (archive->file && archive->file != INVALID_HANDLE_VALUE) CloseHandle(archive->file);
    free(archive->entries);
    memset(archive, 0, sizeof *archive);
    archive->file = INVALID_HANDLE_VALUE;
}

const ArcEntry* import_find_entry(const CollectionArchive* archive, const char* name) {
    // A closed archive has its heads at 0, not -1, so without this test the search would follow
    // entry 0 of a null table.
    if (!archive->entries) return nullptr;
    const uint32_t bucket = import_name_hash(name) & (ARC_BUCKETS - 1);
    for (int32_t i = archive->heads[bucket]; i >= 0; i = archive->entries[i].next)
        if (same_name(archive->entries[i].name, name)) return &archive->entries[i];
    return nullptr;
}

uint8_t* import_read_entry(const CollectionArchive* archive, const ArcEntry* entry, size_t* out_size) {
    *out_size = 0;
    InterlockedIncrement(&import_test_hooks.entries_read);
    uint8_t* out = static_cast<uint8_t*>(malloc(entry->unpacked ? entry->unpacked : 1));
    if (!out) return nullptr;
    // Equal sizes mean the entry is stored unpacked, so its bytes are read straight into the
    // result.
    if (entry->stored == entry->unpacked) {
        if (!import_read_at(archive->file, entry->offset, out, entry->stored)) {
            free(out);
            return nullptr;
        }
        *out_size = entry->unpacked;
        return out;
    }
    uint8_t* packed = static_cast<uint8_t*>(malloc(entry->stored ? entry->stored : 1));
    bool ok = packed && import_read_at(archive->file, entry->offset, packed, entry->stored);
    if (ok) {
        // The output buffer is exactly the unpacked size: a stream that would inflate past it
        // stops there and is refused.
        z_stream z = {};
        ok = inflateInit(&z) == Z_OK;
        if (ok) {
            z.next_in = packed;
            z.avail_in = entry->stored;
            z.next_out = out;
            z.avail_out = entry->unpacked;
            // Z_FINISH fits because the whole input and the whole output buffer are given at once;
            // a result other than Z_STREAM_END is a failure.
            const int result = inflate(&z, Z_FINISH);
            ok = result == Z_STREAM_END && z.total_out == entry->unpacked;
            inflateEnd(&z);
        }
    }
    free(packed);
    if (!ok) {
        free(out);
        return nullptr;
    }
    *out_size = entry->unpacked;
    return out;
}

uint8_t* import_load_file(const wchar_t* path, size_t* out_size) {
    *out_size = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    uint8_t* data = nullptr;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= IMPORT_FILE_MAX) {
        // One byte more than the file is allocated for a terminating zero, so text can be read as
        // a string; out_size does not count it.
        data = static_cast<uint8_t*>(malloc(size_t(size.QuadPart) + 1));
        if (data && !import_read_at(file, 0, data, size_t(size.QuadPart))) {
            free(data);
            data = nullptr;
        }
    }
    CloseHandle(file);
    if (data) {
        data[size.QuadPart] = 0;
        *out_size = size_t(size.QuadPart);
    }
    return data;
}

// Owns both handles from import_hash_begin until import_hash_end.
struct ImportHash {
    BCRYPT_ALG_HANDLE algorithm;
    BCRYPT_HASH_HANDLE hash;
};

ImportHash* import_hash_begin(void) {
    ImportHash* h = static_cast<ImportHash*>(calloc(1, sizeof(ImportHash)));
    if (!h) return nullptr;
    if (BCryptOpenAlgorithmProvider(&h->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        free(h);
        return nullptr;
    }
    // When the second step fails, the provider opened in the first has to be closed here, since
    // the caller gets no object to end.
    if (BCryptCreateHash(h->algorithm, &h->hash, nullptr, 0, nullptr, 0, 0) != 0) {
        BCryptCloseAlgorithmProvider(h->algorithm, 0);
        free(h);
        return nullptr;
    }
    return h;
}

int import_hash_add(ImportHash* h, const void* bytes, size_t count) {
    if (!h) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // BCryptHashData takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 3
        // GiB takes three calls.
        const ULONG chunk = count > (1u << 30) ? (1u << 30) : ULONG(count);
        if (BCryptHashData(h->hash, const_cast<PUCHAR>(p), chunk, 0) != 0) return 0;
        p += chunk;
        count -= chunk;
    }
    return 1;
}

// Frees h on success and on failure, so it must not be used afterwards. The hash is destroyed
// before the provider it was made from.
int import_hash_end(ImportHash* h, uint8_t digest[32]) {
    if (!h) return 0;
    const bool ok = BCryptFinishHash(h->hash, digest, 32, 0) == 0;
    BCryptDestroyHash(h->hash);
    BCryptCloseAlgorithmProvider(h->algorithm, 0);
    free(h);
    return ok;
}

int import_sha256(const void* bytes, size_t count, uint8_t digest[32]) {
    ImportHash* h = import_hash_begin();
    if (h && !import_hash_add(h, bytes, count)) {
        // Called only to free the hash; the digest is not to be used, as the 0 returned says.
        import_hash_end(h, digest);
        return 0;
    }
    // A null h from a failed begin comes through here too and gives 0.
    return import_hash_end(h, digest);
}
