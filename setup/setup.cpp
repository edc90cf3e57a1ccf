// Paths and files beside the program.
#include "setup/setup.h"

#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/cfg.h"
#include "base/log.h"

namespace {

// Joins the program's folder and relative into out; false when it did not fit.
bool join_beside_program(const char* relative, char* out, size_t capacity) {
    char module[MAX_PATH + 1];
    const char* folder = port_settings.program_folder;
    // -1 means the settings' folder is used whole; otherwise this counts the characters of module
    // before its last backslash, so the program's own file name is left off.
    int folder_length = -1;
    if (!folder[0]) {
        DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
        // A return as large as the buffer means the name was cut, which counts as a failure just
        // like 0.
        if (n == 0 || n >= sizeof module) n = 0;
        module[n] = 0;
        const char* cut = strrchr(module, '\\');
        folder = module;
        folder_length = cut ? static_cast<int>(cut - module) : 0;
    }
    int n = folder_length < 0 ? snprintf(out, capacity, "%s\\%s", folder, relative)
                              : snprintf(out, capacity, "%.*s\\%s", folder_length, folder, relative);
    // snprintf returns the length it wanted to write, so with a capacity of 10 a result of 9 still
    // fits and 10 means the last character was lost to the terminator.
    return n >= 0 && static_cast<size_t>(n) < capacity;
}

} // namespace

int setup_program_folder(char* out, size_t capacity) {
    if (!out || !capacity) return 0;
    if (!join_beside_program("", out, capacity)) {
        out[0] = 0;
        return 0;
    }
    out[strlen(out) - 1] = 0; // the backslash before the empty name
    return 1;
}

int setup_path_beside_program(const char* relative, char* out, size_t capacity) {
    if (!out || !capacity) return 0;
    // A null name asks about the folder itself.
    if (!relative) relative = "";
    if (!join_beside_program(relative, out, capacity)) {
        log_line("files: the path of %s beside the program does not fit in %u characters", relative,
                 static_cast<unsigned>(capacity - 1));
        return 0;
    }
    return GetFileAttributesA(out) != INVALID_FILE_ATTRIBUTES;
}

unsigned char* setup_load_beside_program(const char* relative, size_t* out_size) {
    size_t ignored;
    if (!out_size) out_size = &ignored;
    *out_size = 0;
    char path[1024];
    if (!setup_path_beside_program(relative, path, sizeof path)) return nullptr;
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    unsigned char* data = nullptr;
    int64_t size = -1;
    // When the seek fails, size stays -1 and the test below turns the file away. The 64-bit calls
    // are needed because long has 32 bits on Windows.
    if (_fseeki64(f, 0, SEEK_END) == 0) size = _ftelli64(f);
    if (size > 0 && size <= INT32_MAX && _fseeki64(f, 0, SEEK_SET) == 0) {
        data = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        // A short read gives up the whole buffer, so the caller gets either the complete file or
        // null.
        if (data && fread(data, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
            free(data);
            data = nullptr;
        }
    }
    fclose(f);
    if (data) *out_size = static_cast<size_t>(size);
    return data;
}
