#pragma once
// The program's data packs ("fonts.pak", "icons.pak", "sounds.pak", "textures.pak" in
// data\ASSETS): magic "ZEZ3", a 16-byte header (magic, u32 entry count, u32 directory size,
// 4 bytes no reader looks at), the directory from offset 16, and the entries' bytes anywhere
// in the file at the offsets the directory gives. A directory entry is: u64 offset of the
// bytes, u32 size, u8 name length n (1-63), the name (no terminator), u16 key count k, k u64
// texture keys (k = 0 in every pack but the replacement textures'). All little-endian; the
// entries come in ascending order of their names compared without regard to case. The program
// only reads packs; they are made beforehand. Any thread: nothing here keeps state.
#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    PAK_HEADER_SIZE = 16,
    PAK_NAME_MAX = 63,    // name bytes of an entry
    PAK_ENTRY_FIXED = 15, // an entry's bytes besides its name and keys
};

// One entry of a pack read whole into memory: it points into the caller's buffer, which must
// outlive the records.
struct PakEntry {
    char name[64];        // up to 63 bytes and a NUL
    const uint8_t* bytes; // data + the entry's offset
    uint32_t size;
};

// Lists the entries of a pack held whole in data (length bytes; data may be null) into
// entries (room for maximum records); keys are skipped. Gives the number of records filled:
// 0 for a refused pack (too short, another magic, a directory larger than the file); a
// damaged entry (a name of 0 or more than 63 bytes, a name or key count past the directory,
// bytes past the end of the file) ends the walk and the entries before it are given.
int pak_read_directory(const uint8_t* data, size_t length, PakEntry* entries, int maximum);
