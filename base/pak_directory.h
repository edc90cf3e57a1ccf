#pragma once
// The program's data packs ("fonts.pak", "icons.pak", "sounds.pak", "textures.pak" in
// data\ASSETS, and the replacement pictures' pack): the layout, and the one walk of a pack's
// directory that every pack reader goes through, so that every pack is accepted or refused by
// the same rules. ui/pak.h lists a pack held whole in memory; the replacement pictures read the
// header and the directory from the file. No state; any thread.
//
// Layout, all little-endian: a 16-byte header (magic "ZEZ3", u32 entry count, u32 directory
// size, 4 bytes no reader looks at), the directory from offset 16, and the entries' bytes
// anywhere in the file at the offsets the directory gives. A directory entry is: u64 offset of
// the bytes, u32 size, u8 name length n, the name (no terminator), u16 key count k, k u64
// texture keys (k = 0 in every pack but the replacement pictures'). The entries come in
// ascending order of their names compared without regard to case. The program only reads
// packs; they are made beforehand.
//
// A pack is accepted whole or refused whole: the header must hold the magic, 1 to
// PAK_MAX_ENTRIES entries and a directory of at most PAK_MAX_DIRECTORY bytes inside the file,
// and every one of the entries the header counts must be sound (a name of 1 to PAK_NAME_MAX
// bytes, the name, key count and keys inside the directory, the bytes inside the file).
#include <stdint.h>

enum : uint32_t {
    PAK_HEADER_SIZE = 16,
    PAK_NAME_MAX = 63,    // name bytes of an entry
    PAK_ENTRY_FIXED = 15, // an entry's bytes besides its name and keys
    PAK_MAX_ENTRIES = 99999,
    PAK_MAX_DIRECTORY = 0x3FFFFFF,
};

// One entry as the walk gives it; name and keys point into the directory's bytes.
struct PakDirectoryEntry {
    uint64_t offset; // of the entry's bytes from the start of the file
    uint32_t size;
    uint32_t name_length; // 1 to PAK_NAME_MAX
    const char* name;     // not terminated
    uint32_t key_count;
    const uint8_t* keys; // key_count u64 keys, little-endian
};

// A walk of one pack's directory, on the caller's stack.
struct PakDirectory {
    uint32_t count;       // entries, from the header
    uint32_t size;        // directory bytes, from the header
    uint64_t file_length; // of the whole pack
    const uint8_t* bytes; // the directory (pak_directory_walk)
    uint32_t at;          // the next entry's place in it
    uint32_t given;       // entries given so far
    const char* refusal;  // why the pack is refused (a phrase for a log line), null while sound
};

// Checks the 16 bytes of a pack's header for a file of file_length bytes and starts the walk:
// 1 with count and size set, 0 when the pack is refused (refusal says why).
int pak_directory_open(PakDirectory* directory, const uint8_t* header, uint64_t file_length);

// Hands the walk the directory's size bytes (they must outlive the walk).
void pak_directory_walk(PakDirectory* directory, const uint8_t* bytes);

// The next entry: 1 with entry set, 0 once all count entries were given (the pack is sound),
// -1 when the pack is refused at a damaged entry (refusal says why; every later call gives -1).
// A reader keeps nothing of a pack before the walk has ended in 0.
int pak_directory_next(PakDirectory* directory, PakDirectoryEntry* entry);
