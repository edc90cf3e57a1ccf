// The general reader of the program's data packs, over the one directory walk.
#include "ui/pak.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "base/cfg.h"

// Builds the path first and looks for the file last, so path may be filled even when the answer is
// 0.
int pak_path_beside_program(const char* pack_name, char* path, size_t size) {
    char folder[sizeof port_settings.program_folder + MAX_PATH] = "";
    if (port_settings.program_folder[0]) {
        snprintf(folder, sizeof folder, "%s", port_settings.program_folder);
    } else {
        const DWORD n = GetModuleFileNameA(nullptr, folder, sizeof folder);
        // A result as large as the buffer means that the name was cut short, so it is refused like
        // a failure.
        if (n == 0 || n >= sizeof folder) return 0;
        char* slash = strrchr(folder, '\\');
        if (slash) *slash = 0;
    }
    const int written = snprintf(path, size, "%s\\data\\ASSETS\\%s", folder, pack_name);
    // snprintf gives the length it needed, so a path that did not fit is refused before the file
    // is looked for.
    return written > 0 && size_t(written) < size && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

uint8_t* pak_load_whole(const char* path, int64_t max_bytes, size_t* size) {
    *size = 0;
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    uint8_t* data = nullptr;
    int64_t length = -1;
    if (_fseeki64(f, 0, SEEK_END) == 0) length = _ftelli64(f);
    // The length is checked before the buffer is made, so an oversized file costs no memory.
    if (length > 0 && length <= max_bytes && _fseeki64(f, 0, SEEK_SET) == 0) {
        data = static_cast<uint8_t*>(malloc(size_t(length)));
        // A short read counts as a failure: the part read is dropped, and size stays 0.
        if (data && fread(data, 1, size_t(length), f) != size_t(length)) {
            free(data);
            data = nullptr;
        }
    }
    fclose(f);
    if (data) *size = size_t(length);
    return data;
}
