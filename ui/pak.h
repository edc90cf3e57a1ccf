#pragma once
// The general reader of the program's data packs ("fonts.pak", "icons.pak", "sounds.pak",
// "textures.pak" in data\ASSETS): the entries of a pack loaded into memory whole. The layout
// and the rules every pack is read by are in base/pak_directory.h. Any thread: nothing here
// keeps state.
#include "base/pak_directory.h"
#include <stddef.h>
#include <stdint.h>

// One entry of a pack read whole into memory: it points into the caller's buffer, which must
// outlive the records.
struct PakEntry {
    char name[PAK_NAME_MAX + 1]; // up to 63 bytes and a NUL
    const uint8_t* bytes;        // data + the entry's offset
    uint32_t size;
};

// Lists the entries of a pack held whole in data (length bytes; data may be null) into
// entries (room for maximum records, the first maximum entries are given); keys are skipped.
// Gives the number of records filled, 0 for a refused pack (base/pak_directory.h: a pack with
// any damaged entry is refused whole, whether or not the entry is among the first maximum).
int pak_read_directory(const uint8_t* data, size_t length, PakEntry* entries, int maximum);

// The path of a pack in data\ASSETS beside the program (the settings' program folder, else the
// running program's own folder) into path: 1 when a file is there.
int pak_path_beside_program(const char* pack_name, char* path, size_t size);
// The whole file at path in a new buffer (malloc; the caller frees it) and its size; null when
// it cannot be read, is empty or is larger than max_bytes.
uint8_t* pak_load_whole(const char* path, int64_t max_bytes, size_t* size);
