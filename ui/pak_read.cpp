// The listing of a pack held in memory: pure, for the updater too.
#include "ui/pak.h"
#include <string.h>

int pak_read_directory(const uint8_t* data, size_t length, PakEntry* entries, int maximum) {
    PakDirectory directory;
    if (!data || length < PAK_HEADER_SIZE || !pak_directory_open(&directory, data, length)) return 0;
    pak_directory_walk(&directory, data + PAK_HEADER_SIZE);
    PakDirectoryEntry e;
    int filled = 0, step;
    while ((step = pak_directory_next(&directory, &e)) == 1) {
        if (filled >= maximum) continue; // the rest is checked all the same
        PakEntry& out = entries[filled++];
        memcpy(out.name, e.name, e.name_length);
        out.name[e.name_length] = 0;
        out.bytes = data + e.offset;
        out.size = e.size;
    }
    return step == 0 ? filled : 0;
}
