// The walk of a pack's directory (see pak_directory.h for the layout and the rules).
#include "base/pak_directory.h"
#include "base/bytes.h"
#include <string.h>

int pak_directory_open(PakDirectory* d, const uint8_t* header, uint64_t file_length) {
    *d = PakDirectory{};
    d->file_length = file_length;
    // Tested first so that a file too short has no header read and file_length - PAK_HEADER_SIZE
    // below cannot wrap.
    if (file_length < PAK_HEADER_SIZE) {
        d->refusal = "it is shorter than a pack's header";
    } else if (memcmp(header, "ZEZ3", 4) != 0) {
        d->refusal = "it is not a pack";
    } else {
        d->count = bytes_le32(header + 4);
        d->size = bytes_le32(header + 8);
        if (d->count == 0 || d->count > PAK_MAX_ENTRIES)
            d->refusal = "its entry count is not 1 to 99999";
        else if (d->size > PAK_MAX_DIRECTORY)
            d->refusal = "its directory is larger than 0x3FFFFFF bytes";
        else if (d->size > file_length - PAK_HEADER_SIZE)
            d->refusal = "its directory runs past the end of the file";
    }
    return d->refusal == nullptr;
}

void pak_directory_walk(PakDirectory* d, const uint8_t* bytes) {
    // Rewinds to the first entry but keeps refusal, so a pack refused by pak_directory_open still
    // gets -1.
    d->bytes = bytes;
    d->at = 0;
    d->given = 0;
}

int pak_directory_next(PakDirectory* d, PakDirectoryEntry* e) {
    if (d->refusal || !d->bytes) {
        if (!d->refusal) d->refusal = "its directory was not read";
        return -1;
    }
    // Directory bytes left over after the last counted entry are not looked at and do not refuse
    // the pack.
    if (d->given == d->count) return 0;
    const uint32_t left = d->size - d->at;
    const uint8_t* entry = d->bytes + d->at;
    // The length byte at offset 12 is read only when it is there. A length of 0 or over 63 passes
    // the size test to get its own refusal.
    const uint32_t n = left >= 13 ? entry[12] : 0;
    if (left < 13 || (n > 0 && n <= PAK_NAME_MAX && left < PAK_ENTRY_FIXED + n)) {
        d->refusal = "its directory ends inside an entry";
    } else if (n == 0) {
        d->refusal = "an entry has no name";
    } else if (n > PAK_NAME_MAX) {
        d->refusal = "an entry's name is longer than 63 bytes";
    } else {
        const uint32_t keys = bytes_le16(entry + 13 + n);
        // offset is compared with the file length before it is subtracted, so a huge one cannot
        // wrap into range.
        const uint64_t offset = bytes_le64(entry), size = bytes_le32(entry + 8);
        // At least 15 + n bytes are left here, so this cannot wrap. With 40 left, a 5-byte name
        // leaves 20: room for 2 keys, not 3.
        if (uint64_t(left) - PAK_ENTRY_FIXED - n < 8ull * keys)
            d->refusal = "its directory ends inside an entry's keys";
        else if (offset > d->file_length || size > d->file_length - offset)
            d->refusal = "an entry's bytes lie outside the file";
        if (!d->refusal) {
            e->offset = offset;
            e->size = uint32_t(size);
            e->name_length = n;
            e->name = reinterpret_cast<const char*>(entry + 13);
            e->key_count = keys;
            e->keys = entry + PAK_ENTRY_FIXED + n;
            d->at += PAK_ENTRY_FIXED + n + 8 * keys;
            ++d->given;
            return 1;
        }
    }
    return -1;
}
