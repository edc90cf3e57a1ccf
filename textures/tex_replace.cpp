// The replacement picture set: names file, picture pack, PNG folder, the table, file reading
// and WIC decoding.
#include "textures/tex_replace.h"
#include "shell/log.h"
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <algorithm>

namespace {

struct NameLine {
    TextureKey key;
    char name[TEX_SOURCE_NAME_MAX];
};

enum : int32_t { GROWTH = 256 };

// The name list, sorted by key after reading, and an index of it sorted by name (without
// regard to case; lines of one name stay in key order).
NameLine* g_names;
int32_t g_name_count;
int32_t* g_names_by_name;

ReplacementPicture* g_table;
int32_t g_count;
char g_folder[TEX_PATH_MAX];

struct OpenPak {
    HANDLE file = INVALID_HANDLE_VALUE;
    char path[TEX_PATH_MAX];
    int32_t count;
    TexPakEntry* entries;
    CRITICAL_SECTION lock;
    bool lock_made;
};
OpenPak g_pak;

IWICImagingFactory* g_main_factory;

uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void free_pak_entries(TexPakEntry* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        free(entries[i].keys);
    free(entries);
}

void copy_cut(char* to, size_t room, const char* from) {
    snprintf(to, room, "%s", from);
}

void read_names(const char* names_file) {
    FILE* file = names_file ? fopen(names_file, "r") : nullptr;
    if (!file) return;
    char line[128];
    while (fgets(line, sizeof line, file)) {
        const char* tab = strchr(line, '\t');
        if (!tab) continue;
        if (g_name_count % GROWTH == 0) {
            NameLine* grown =
                static_cast<NameLine*>(realloc(g_names, sizeof(NameLine) * (g_name_count + GROWTH)));
            if (!grown) break;
            g_names = grown;
        }
        NameLine& n = g_names[g_name_count++];
        n.key = strtoull(line, nullptr, 16);
        size_t length = strcspn(tab + 1, "\t\r\n");
        if (length > TEX_SOURCE_NAME_MAX - 1) length = TEX_SOURCE_NAME_MAX - 1;
        memcpy(n.name, tab + 1, length);
        n.name[length] = 0;
    }
    fclose(file);
    std::stable_sort(g_names, g_names + g_name_count,
                     [](const NameLine& a, const NameLine& b) { return a.key < b.key; });
    g_names_by_name = static_cast<int32_t*>(malloc(sizeof(int32_t) * (g_name_count ? g_name_count : 1)));
    if (!g_names_by_name) {
        g_name_count = 0;
        return;
    }
    for (int32_t i = 0; i < g_name_count; ++i)
        g_names_by_name[i] = i;
    std::stable_sort(g_names_by_name, g_names_by_name + g_name_count,
                     [](int32_t a, int32_t b) { return strcasecmp(g_names[a].name, g_names[b].name) < 0; });
}

bool hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whole-file read of a plain file.
uint8_t* read_plain_file(const char* path, size_t* size) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length = {};
    uint8_t* bytes = nullptr;
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart <= TEX_FILE_MAX_BYTES) {
        bytes = static_cast<uint8_t*>(malloc(size_t(length.QuadPart)));
        DWORD got = 0;
        if (bytes &&
            !(ReadFile(file, bytes, DWORD(length.QuadPart), &got, nullptr) && got == length.QuadPart)) {
            free(bytes);
            bytes = nullptr;
        }
    }
    CloseHandle(file);
    if (bytes) *size = size_t(length.QuadPart);
    return bytes;
}

uint8_t* read_pak_entry(int32_t index, size_t* size) {
    const TexPakEntry& e = g_pak.entries[index];
    if (e.size == 0) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(e.size));
    if (!bytes) return nullptr;
    OVERLAPPED at = {};
    at.Offset = DWORD(e.offset);
    at.OffsetHigh = DWORD(e.offset >> 32);
    DWORD got = 0;
    EnterCriticalSection(&g_pak.lock);
    const BOOL ok = ReadFile(g_pak.file, bytes, e.size, &got, &at);
    LeaveCriticalSection(&g_pak.lock);
    if (!ok || got != e.size) {
        free(bytes);
        return nullptr;
    }
    *size = e.size;
    return bytes;
}

} // namespace

int32_t tex_replacement_count(void) {
    return g_count;
}

ReplacementPicture* tex_replacement(int32_t index) {
    return index >= 0 && index < g_count ? &g_table[index] : nullptr;
}

int32_t tex_replacement_find(TextureKey key) {
    const ReplacementPicture* at = std::lower_bound(
        g_table, g_table + g_count, key, [](const ReplacementPicture& e, TextureKey k) { return e.key < k; });
    return at != g_table + g_count && at->key == key ? int32_t(at - g_table) : -1;
}

const char* tex_replacement_folder(void) {
    return g_folder;
}

const char* tex_pak_path(void) {
    return g_pak.entries ? g_pak.path : nullptr;
}

const char* tex_replacement_source(void) {
    return g_pak.entries ? g_pak.path : g_folder;
}

int32_t tex_pak_entry_count(void) {
    return g_pak.entries ? g_pak.count : 0;
}

const TexPakEntry* tex_pak_entry(int32_t index) {
    return g_pak.entries && index >= 0 && index < g_pak.count ? &g_pak.entries[index] : nullptr;
}

int tex_pak_open(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    uint8_t header[16];
    DWORD got = 0;
    LARGE_INTEGER length = {};
    uint8_t* index = nullptr;
    TexPakEntry* entries = nullptr;
    uint32_t count = 0, index_size = 0, read = 0, kept = 0;
    bool ok = GetFileSizeEx(file, &length) && ReadFile(file, header, sizeof header, &got, nullptr) &&
              got == sizeof header && memcmp(header, "ZEZ3", 4) == 0;
    if (ok) {
        count = read_u32(header + 4);
        index_size = read_u32(header + 8);
        ok = count >= 1 && count <= TEX_PAK_MAX_ENTRIES && index_size <= TEX_PAK_MAX_INDEX;
    }
    if (ok) {
        index = static_cast<uint8_t*>(malloc(index_size ? index_size : 1));
        entries = static_cast<TexPakEntry*>(calloc(count, sizeof(TexPakEntry)));
        ok = index && entries && ReadFile(file, index, index_size, &got, nullptr) && got == index_size;
    }
    const uint64_t file_length = uint64_t(length.QuadPart);
    size_t at = 0;
    while (ok && read < count && index_size - at >= 13) {
        uint64_t offset = uint64_t(read_u32(index + at)) | uint64_t(read_u32(index + at + 4)) << 32;
        const uint32_t size = read_u32(index + at + 8);
        const uint32_t n = index[at + 12];
        at += 13;
        if (n > TEX_PAK_NAME_MAX || index_size - at < n + 2) {
            ok = false;
            break;
        }
        const char* name = reinterpret_cast<const char*>(index + at);
        at += n;
        const uint32_t keys = uint32_t(index[at]) | uint32_t(index[at + 1]) << 8;
        at += 2;
        if (index_size - at < 8ull * keys) {
            ok = false;
            break;
        }
        ++read;
        // An entry whose bytes lie outside the file, or too large to read, is left out.
        if (offset > file_length || size > file_length - offset || size > TEX_FILE_MAX_BYTES) {
            log_line("textures: the pack %s's entry %.*s lies outside the file or is too large (left out)",
                     path, int(n), name);
            at += 8ull * keys;
            continue;
        }
        TexPakEntry& e = entries[kept];
        memcpy(e.name, name, n);
        e.name[n] = 0;
        e.offset = offset;
        e.size = size;
        e.key_count = keys;
        if (keys) {
            e.keys = static_cast<uint64_t*>(malloc(8ull * keys));
            if (!e.keys) {
                ok = false;
                break;
            }
            memcpy(e.keys, index + at, 8ull * keys);
        }
        ++kept;
        at += 8ull * keys;
    }
    free(index);
    if (!ok || read != count || kept == 0) {
        free_pak_entries(entries, int32_t(kept));
        CloseHandle(file);
        return 0;
    }
    if (g_pak.entries) free_pak_entries(g_pak.entries, g_pak.count);
    if (g_pak.file != INVALID_HANDLE_VALUE) CloseHandle(g_pak.file);
    if (!g_pak.lock_made) {
        InitializeCriticalSection(&g_pak.lock);
        g_pak.lock_made = true;
    }
    g_pak.file = file;
    g_pak.entries = entries;
    g_pak.count = int32_t(kept);
    copy_cut(g_pak.path, sizeof g_pak.path, path);
    return 1;
}

int32_t tex_pak_find(const char* path) {
    if (!g_pak.entries || !path) return -1;
    const size_t n = strlen(g_pak.path);
    if (strncmp(path, g_pak.path, n) != 0 || path[n] != ':' || path[n + 1] != ':') return -1;
    const char* name = path + n + 2;
    int32_t low = 0, high = g_pak.count - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int c = strcasecmp(g_pak.entries[middle].name, name);
        if (c == 0) return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

void tex_add_replacement(TextureKey key, const char* path, const char* source_name) {
    // A path cut to fit would name another file or pack entry (or none): such a picture is
    // left out, not shown in another's place.
    if (strlen(path) >= sizeof g_table->path) {
        static int lines;
        if (lines++ < 10) log_line("textures: %s: its path is too long (left out)", source_name);
        return;
    }
    if (g_count % GROWTH == 0) {
        ReplacementPicture* grown = static_cast<ReplacementPicture*>(
            realloc(g_table, sizeof(ReplacementPicture) * (g_count + GROWTH)));
        if (!grown) return;
        g_table = grown;
    }
    ReplacementPicture& e = g_table[g_count++];
    memset(&e, 0, sizeof e);
    e.key = key;
    copy_cut(e.path, sizeof e.path, path);
    copy_cut(e.source_name, sizeof e.source_name, source_name);
    e.pack_index = tex_pak_find(e.path);
    e.duplicate_of = -1;
}

void tex_add_by_name(const char* name, const char* path) {
    int32_t* first =
        std::lower_bound(g_names_by_name, g_names_by_name + g_name_count, name,
                         [](int32_t i, const char* n) { return strcasecmp(g_names[i].name, n) < 0; });
    bool matched = false;
    for (int32_t* at = first; at < g_names_by_name + g_name_count && strcasecmp(g_names[*at].name, name) == 0;
         ++at) {
        tex_add_replacement(g_names[*at].key, path, g_names[*at].name);
        matched = true;
    }
    if (matched) return;
    // "<anything>_<16 hex digits>": the key is in the name.
    const size_t length = strlen(name);
    if (length <= 16 || name[length - 17] != '_') return;
    for (size_t i = length - 16; i < length; ++i)
        if (!hex_digit(name[i])) return;
    tex_add_replacement(strtoull(name + length - 16, nullptr, 16), path, name);
}

void tex_load_replacements(const char* base, const char* names_file) {
    read_names(names_file);
    copy_cut(g_folder, sizeof g_folder, base);
    char pack[TEX_PATH_MAX + 8];
    snprintf(pack, sizeof pack, "%s.pak", base);
    if (tex_pak_open(pack)) {
        for (int32_t i = 0; i < g_pak.count; ++i) {
            const TexPakEntry& e = g_pak.entries[i];
            char path[TEX_PATH_MAX + TEX_PAK_NAME_MAX + 4];
            snprintf(path, sizeof path, "%s%s%s", g_pak.path, "::", e.name);
            if (e.key_count == 0)
                tex_add_by_name(e.name, path);
            else
                for (uint32_t k = 0; k < e.key_count; ++k)
                    tex_add_replacement(e.keys[k], path, e.name);
        }
        log_line("textures: the pack %s (%d pictures)", g_pak.path, g_pak.count);
    } else {
        char pattern[TEX_PATH_MAX + 8];
        snprintf(pattern, sizeof pattern, "%s\\*.png", base);
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(pattern, &found);
        if (find == INVALID_HANDLE_VALUE) {
            log_line("textures: no pack %s.pak and no PNG files in %s", base, base);
            return;
        }
        do {
            const size_t length = strlen(found.cFileName);
            if (length < 5 || length > 67 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            char name[68];
            memcpy(name, found.cFileName, length - 4);
            name[length - 4] = 0;
            char path[TEX_PATH_MAX + 70];
            snprintf(path, sizeof path, "%s\\%s", base, found.cFileName);
            tex_add_by_name(name, path);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    // Key order (unsigned), stable so that entries of one key keep the order they came in.
    std::stable_sort(g_table, g_table + g_count,
                     [](const ReplacementPicture& a, const ReplacementPicture& b) { return a.key < b.key; });
    // Each entry's duplicate-of: the first entry in key order with the same path.
    if (g_count > 0) {
        int32_t* by_path = static_cast<int32_t*>(malloc(sizeof(int32_t) * g_count));
        if (by_path) {
            for (int32_t i = 0; i < g_count; ++i)
                by_path[i] = i;
            std::stable_sort(by_path, by_path + g_count, [](int32_t a, int32_t b) {
                return strcmp(g_table[a].path, g_table[b].path) < 0;
            });
            for (int32_t i = 1; i < g_count; ++i)
                if (strcmp(g_table[by_path[i]].path, g_table[by_path[i - 1]].path) == 0)
                    g_table[by_path[i]].duplicate_of = g_table[by_path[i - 1]].duplicate_of >= 0
                                                           ? g_table[by_path[i - 1]].duplicate_of
                                                           : by_path[i - 1];
            free(by_path);
        }
    }
    log_line("textures: %d replacement pictures in %s (%d texture names known)", g_count, base, g_name_count);
}

uint8_t* tex_read_file(const char* path, size_t* size) {
    *size = 0;
    if (!path) return nullptr;
    const int32_t index = tex_pak_find(path);
    return index >= 0 ? read_pak_entry(index, size) : read_plain_file(path, size);
}

uint32_t* tex_decode_picture(IWICImagingFactory* factory, const uint8_t* bytes, size_t size, uint32_t* width,
                             uint32_t* height) {
    *width = *height = 0;
    if (!factory || !bytes || size == 0 || size > TEX_FILE_MAX_BYTES) return nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    uint32_t* pixels = nullptr;
    UINT w = 0, h = 0;
    if (SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), DWORD(size))) &&
        SUCCEEDED(
            factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h))) {
        *width = w;
        *height = h;
        if (w >= 1 && w <= TEX_PICTURE_MAX_SIDE && h >= 1 && h <= TEX_PICTURE_MAX_SIDE &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                            nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
            const size_t bytes_needed = size_t(w) * h * 4;
            pixels = static_cast<uint32_t*>(malloc(bytes_needed));
            if (pixels && FAILED(converter->CopyPixels(nullptr, w * 4, UINT(bytes_needed),
                                                       reinterpret_cast<BYTE*>(pixels)))) {
                free(pixels);
                pixels = nullptr;
            }
        }
    }
    if (converter) converter->Release();
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (stream) stream->Release();
    return pixels;
}

IWICImagingFactory* tex_main_imaging_factory(void) {
    if (!g_main_factory) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&g_main_factory))))
            g_main_factory = nullptr;
    }
    return g_main_factory;
}

IWICImagingFactory* tex_thread_imaging_factory_open(void) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        factory = nullptr;
    return factory;
}

void tex_thread_imaging_factory_close(IWICImagingFactory* factory) {
    if (factory) factory->Release();
    CoUninitialize();
}

uint32_t* tex_decode_file(const char* path, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    IWICImagingFactory* factory = tex_main_imaging_factory();
    size_t size = 0;
    uint8_t* bytes = tex_read_file(path, &size);
    if (!bytes) return nullptr;
    uint32_t* picture = tex_decode_picture(factory, bytes, size, width, height);
    free(bytes);
    return picture;
}

uint32_t tex_picture_transparency(const uint32_t* picture, uint32_t width, uint32_t height) {
    const size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i)
        if ((picture[i] >> 24) != 0xFF) return 1;
    return 0;
}

void tex_replacements_reset_for_tests(void) {
    for (int32_t i = 0; i < g_count; ++i)
        free(g_table[i].kept_chain);
    free(g_table);
    g_table = nullptr;
    g_count = 0;
    free(g_names);
    free(g_names_by_name);
    g_names = nullptr;
    g_names_by_name = nullptr;
    g_name_count = 0;
    g_folder[0] = 0;
    if (g_pak.entries) free_pak_entries(g_pak.entries, g_pak.count);
    g_pak.entries = nullptr;
    g_pak.count = 0;
    if (g_pak.file != INVALID_HANDLE_VALUE) CloseHandle(g_pak.file);
    g_pak.file = INVALID_HANDLE_VALUE;
    g_pak.path[0] = 0;
}
