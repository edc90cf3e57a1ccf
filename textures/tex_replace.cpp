// The replacement picture set: names file, picture pack, PNG folder, the table, file reading
// and WIC decoding.
#include "textures/tex_replace.h"
#include "base/bytes.h"
#include "base/log.h"
#include "base/pak_directory.h"
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <algorithm>

namespace {

// Builds a table from texture keys to picture files and supplies the pictures' bytes and decoded
// pixels. Loading reads the names file first, then takes pictures from the pack beside the folder
// or, without a usable pack, from the folder's PNG files. Pictures without keys of their own get
// them through the name list or from digits in their name. The table is then sorted by key, which
// the lookup depends on, and records sharing a path are linked. Paths of the form "pack::entry"
// lead file reading back into the open pack, whose handle is shared between threads under a lock.
struct NameLine {
    TextureKey key;
    char name[TEX_SOURCE_NAME_MAX];
};

enum : int32_t { FIRST_CAPACITY = 256 };

// Room for one more record in an array of count records that holds capacity (0 when none is
// allocated yet): the array doubles, up to TEX_REPLACEMENT_KEYS_MAX records. 0 when it is full
// or cannot grow.
template <typename T> int make_room(T** array, int32_t count, int32_t* capacity) {
    if (count < *capacity) return 1;
    if (count >= int32_t(TEX_REPLACEMENT_KEYS_MAX)) return 0;
    // Capacities run 256, 512, 1024 and so on, with the last step cut to the limit.
    int32_t grown = *capacity ? 2 * *capacity : FIRST_CAPACITY;
    if (grown > int32_t(TEX_REPLACEMENT_KEYS_MAX)) grown = int32_t(TEX_REPLACEMENT_KEYS_MAX);
    // The result goes to a variable of its own, so on failure the old array and its records remain
    // valid. Records are moved as plain bytes, so T must not need a constructor or destructor.
    T* bigger = static_cast<T*>(realloc(*array, sizeof(T) * size_t(grown)));
    if (!bigger) return 0;
    *array = bigger;
    *capacity = grown;
    return 1;
}

// One line the first time a list reaches TEX_REPLACEMENT_KEYS_MAX.
void note_full(int* noted, const char* what) {
    if (*noted) return;
    *noted = 1;
    log_line("textures: %s holds the most it may (%u keys): the rest is left out", what,
             unsigned(TEX_REPLACEMENT_KEYS_MAX));
}

// The name list, sorted by key after reading, and an index of it sorted by name (without
// regard to case; lines of one name stay in key order).
NameLine* g_names;
int32_t g_name_count, g_name_capacity;
// Holds positions in g_names, so g_names must not be reordered once this is built.
int32_t* g_names_by_name;
int g_names_full;

// In key order only after tex_load_replacements has sorted it; additions go to the end.
ReplacementPicture* g_table;
int32_t g_count, g_capacity;
int g_table_full;
char g_folder[TEX_PATH_MAX];

// A non-null entries pointer is the sign that a pack is open; the path, count and file handle
// count only then.
struct OpenPak {
    HANDLE file = INVALID_HANDLE_VALUE;
    char path[TEX_PATH_MAX];
    int32_t count;
    TexPakEntry* entries;
    CRITICAL_SECTION lock;
    // The lock is made once and kept through a change of pack and through the tests' reset, so it
    // is not initialised a second time.
    bool lock_made;
};
OpenPak g_pak;

IWICImagingFactory* g_main_factory;

// Entries without keys hold a null pointer here, which free accepts.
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
        if (!make_room(&g_names, g_name_count, &g_name_capacity)) {
            // make_room also fails when memory runs out; only a list that is really full gets the
            // line about the limit.
            if (g_name_count >= int32_t(TEX_REPLACEMENT_KEYS_MAX)) note_full(&g_names_full, "the name list");
            break;
        }
        NameLine& n = g_names[g_name_count++];
        // The key is hexadecimal, and parsing stops at the tab. A line "1a2b<tab>wall" gives key
        // 0x1A2B and name "wall"; a further tab ends the name, so later columns are ignored.
        n.key = strtoull(line, nullptr, 16);
        size_t length = strcspn(tab + 1, "\t\r\n");
        if (length > TEX_SOURCE_NAME_MAX - 1) length = TEX_SOURCE_NAME_MAX - 1;
        memcpy(n.name, tab + 1, length);
        n.name[length] = 0;
    }
    fclose(file);
    // Stable, so lines with the same key keep the order of the file. The name index below starts
    // from this order, which is why lines of one name come out in key order.
    std::stable_sort(g_names, g_names + g_name_count,
                     [](const NameLine& a, const NameLine& b) { return a.key < b.key; });
    g_names_by_name = static_cast<int32_t*>(malloc(sizeof(int32_t) * (g_name_count ? g_name_count : 1)));
    if (!g_names_by_name) {
        // Without the index no name can be looked up, so the list is treated as empty.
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
    // An empty file is refused like one that is too large; the upper limit also comes before the
    // length is narrowed to a DWORD for the read.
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
    // The size is written only on success; tex_read_file has already set it to 0 for the failures.
    if (bytes) *size = size_t(length.QuadPart);
    return bytes;
}

uint8_t* read_pak_entry(int32_t index, size_t* size) {
    const TexPakEntry& e = g_pak.entries[index];
    if (e.size == 0) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(e.size));
    if (!bytes) return nullptr;
    // The 64-bit offset is split into two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh
    // 1. Giving the place with each read makes it independent of where the last read left the
    // file.
    OVERLAPPED at = {};
    at.Offset = DWORD(e.offset);
    at.OffsetHigh = DWORD(e.offset >> 32);
    DWORD got = 0;
    // The read-ahead thread and the main thread read through the same handle, so their reads are
    // taken one at a time.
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

// A binary search that needs the table in key order. Of several records with one key it finds the
// first, which is the one added earliest, as the sort is stable. Answers -1 when the key is not
// there.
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

// Opens and checks the new pack completely before touching the one in g_pak, so a refused file
// leaves the state as it was. On success g_pak owns the handle and the entries, and the handle
// stays open for later reads.
int tex_pak_open(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0; // no pack: the folder is used, without a line
    uint8_t header[PAK_HEADER_SIZE];
    DWORD got = 0;
    LARGE_INTEGER length = {};
    PakDirectory directory;
    uint8_t* index = nullptr;
    TexPakEntry* entries = nullptr;
    int32_t kept = 0;
    const char* refusal = nullptr;
    if (!GetFileSizeEx(file, &length) || !ReadFile(file, header, sizeof header, &got, nullptr)) {
        refusal = "it could not be read";
    } else if (!pak_directory_open(&directory, header,
                                   got == sizeof header ? uint64_t(length.QuadPart) : 0)) {
        refusal = directory.refusal;
    } else {
        index = static_cast<uint8_t*>(malloc(directory.size ? directory.size : 1));
        // Zeroed memory leaves keys null for entries that bring none, which the later free relies
        // on.
        entries = static_cast<TexPakEntry*>(calloc(directory.count, sizeof(TexPakEntry)));
        if (!index || !entries)
            refusal = "no memory for its directory";
        else if (!ReadFile(file, index, directory.size, &got, nullptr) || got != directory.size)
            refusal = "its directory could not be read";
    }
    if (!refusal) {
        pak_directory_walk(&directory, index);
        PakDirectoryEntry e;
        int step;
        while ((step = pak_directory_next(&directory, &e)) == 1) {
            // An entry too large to read is left out; the pack itself is sound.
            if (e.size > TEX_FILE_MAX_BYTES) {
                log_line("textures: the pack %s's entry %.*s is too large to read (left out)", path,
                         int(e.name_length), e.name);
                continue;
            }
            // kept moves on only when an entry is complete. An entry left out or broken off gives
            // up its slot, so the array has no gaps and the cleanup frees exactly the finished
            // ones.
            TexPakEntry& t = entries[kept];
            memcpy(t.name, e.name, e.name_length);
            t.name[e.name_length] = 0;
            t.offset = e.offset;
            t.size = e.size;
            t.key_count = e.key_count;
            if (e.key_count) {
                t.keys = static_cast<uint64_t*>(malloc(8ull * e.key_count));
                if (!t.keys) {
                    refusal = "no memory for its keys";
                    break;
                }
                // Keys are stored as 8 bytes each, lowest byte first, and are converted one by
                // one: key 2 starts at byte 16.
                for (uint32_t k = 0; k < e.key_count; ++k)
                    t.keys[k] = bytes_le64(e.keys + 8 * k);
            }
            ++kept;
        }
        // A step of 0 is the normal end of the directory and a negative one an error. After a
        // break for lack of memory the refusal is already set and is kept.
        if (!refusal && step < 0) refusal = directory.refusal;
        if (!refusal && kept == 0) refusal = "none of its entries can be read";
    }
    free(index);
    if (refusal) {
        log_line("textures: the pack %s is refused (%s): it is treated as absent", path, refusal);
        free_pak_entries(entries, kept);
        CloseHandle(file);
        return 0;
    }
    // From here nothing can fail, so the earlier pack's entries and handle can be given up.
    if (g_pak.entries) free_pak_entries(g_pak.entries, g_pak.count);
    if (g_pak.file != INVALID_HANDLE_VALUE) CloseHandle(g_pak.file);
    if (!g_pak.lock_made) {
        InitializeCriticalSection(&g_pak.lock);
        g_pak.lock_made = true;
    }
    g_pak.file = file;
    g_pak.entries = entries;
    g_pak.count = kept;
    copy_cut(g_pak.path, sizeof g_pak.path, path);
    return 1;
}

// Splits "pack::entry" and finds the entry by bisection. The pack part must match exactly, while
// the entry name is compared without regard to case, so the entries have to stand in that same
// order. With the pack "set.pak", the path "set.pak::Sky" looks for "Sky"; a path without that
// beginning gives -1.
int32_t tex_pak_find(const char* path) {
    if (!g_pak.entries || !path) return -1;
    const size_t n = strlen(g_pak.path);
    if (strncmp(path, g_pak.path, n) != 0 || path[n] != ':' || path[n + 1] != ':') return -1;
    const char* name = path + n + 2;
    int32_t low = 0, high = g_pak.count - 1;
    while (low <= high) {
        // Half the distance is added to low, so the sum cannot overflow.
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

// Appends a record without checking whether the key is already there; the order and the duplicate
// links are made at the end of loading.
void tex_add_replacement(TextureKey key, const char* path, const char* source_name) {
    // A path cut to fit would name another file or pack entry (or none): such a picture is
    // left out, not shown in another's place.
    if (strlen(path) >= sizeof g_table->path) {
        static int lines;
        if (lines++ < 10) log_line("textures: %s: its path is too long (left out)", source_name);
        return;
    }
    if (!make_room(&g_table, g_count, &g_capacity)) {
        if (g_count >= int32_t(TEX_REPLACEMENT_KEYS_MAX)) note_full(&g_table_full, "the replacement table");
        return;
    }
    ReplacementPicture& e = g_table[g_count++];
    // Memory from realloc is not cleared, so the fields not set below, kept_chain among them, have
    // to start at zero for the later free.
    memset(&e, 0, sizeof e);
    e.key = key;
    copy_cut(e.path, sizeof e.path, path);
    copy_cut(e.source_name, sizeof e.source_name, source_name);
    // -1 for a picture from the folder, as its path does not begin with the open pack's.
    e.pack_index = tex_pak_find(e.path);
    e.duplicate_of = -1;
}

// Adds one record for every line of the name list that bears this name, so one picture can serve
// several keys. Digits in the name are tried only when the list does not know it.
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
    // The underscore must stand 17 places before the end. "wall_0123456789abcdef" has 21
    // characters: the underscore is at 4, the digits run from 5 to 20, and the key is
    // 0x0123456789ABCDEF. The length test comes first because a shorter name would put the index
    // before the start.
    if (length <= 16 || name[length - 17] != '_') return;
    for (size_t i = length - 16; i < length; ++i)
        if (!hex_digit(name[i])) return;
    tex_add_replacement(strtoull(name + length - 16, nullptr, 16), path, name);
}

void tex_load_replacements(const char* base, const char* names_file) {
    // The names come first because tex_add_by_name searches them for each picture added below.
    read_names(names_file);
    copy_cut(g_folder, sizeof g_folder, base);
    char pack[TEX_PATH_MAX + 8];
    snprintf(pack, sizeof pack, "%s.pak", base);
    if (tex_pak_open(pack)) {
        // The pack must already be in g_pak here, since each added record looks up its pack_index
        // there.
        for (int32_t i = 0; i < g_pak.count; ++i) {
            const TexPakEntry& e = g_pak.entries[i];
            char path[TEX_PATH_MAX + size_t(PAK_NAME_MAX) + 4];
            snprintf(path, sizeof path, "%s%s%s", g_pak.path, "::", e.name);
            // Keys stored in the pack take precedence: the name list is asked only for an entry
            // that has none.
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
            // At least one character must stand before ".png". The longest name let through, 67
            // characters, leaves 63 after the extension is removed.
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
    // Key order (unsigned), stable so that entries of one key keep the order they came in. The
    // records are large: their numbers are sorted, and each record then moves once.
    int32_t* order = static_cast<int32_t*>(malloc(sizeof(int32_t) * size_t(g_count ? g_count : 1)));
    // Sized by the capacity and not the count, because it takes the table's place while g_capacity
    // stays as it is; make_room would otherwise write past its end.
    ReplacementPicture* sorted = static_cast<ReplacementPicture*>(
        malloc(sizeof(ReplacementPicture) * size_t(g_capacity ? g_capacity : 1)));
    if (order && sorted) {
        for (int32_t i = 0; i < g_count; ++i)
            order[i] = i;
        std::stable_sort(order, order + g_count,
                         [](int32_t a, int32_t b) { return g_table[a].key < g_table[b].key; });
        for (int32_t i = 0; i < g_count; ++i)
            memcpy(&sorted[i], &g_table[order[i]], sizeof *sorted);
        free(g_table);
        g_table = sorted;
        // Cleared so that the free below releases only an array that was not put to use.
        sorted = nullptr;
    } else {
        // Without memory for the two arrays the records themselves are sorted, with the same
        // resulting order.
        std::stable_sort(
            g_table, g_table + g_count,
            [](const ReplacementPicture& a, const ReplacementPicture& b) { return a.key < b.key; });
    }
    free(sorted);
    free(order);
    // Each entry's duplicate-of: the first entry in key order with the same path.
    if (g_count > 0) {
        int32_t* by_path = static_cast<int32_t*>(malloc(sizeof(int32_t) * g_count));
        if (by_path) {
            for (int32_t i = 0; i < g_count; ++i)
                by_path[i] = i;
            // Stable, so the positions within one path stay ascending and the first of each group
            // is the first in key order.
            std::stable_sort(by_path, by_path + g_count, [](int32_t a, int32_t b) {
                return strcmp(g_table[a].path, g_table[b].path) < 0;
            });
            // Each record takes over its predecessor's link, so all of a group point at its first
            // record and not at one another. If positions 2, 5 and 9 share a path, 5 gets 2, and 9
            // gets 2 through 5; position 2 keeps -1. Without memory for by_path all stay -1.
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

// Decodes the first frame into a new array of R, G, B, A bytes that the caller frees. Each step
// runs only if the one before succeeded, and whatever was created is released at the end on every
// way through.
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
        // Width and height are already set here, so a picture with a side beyond the limit returns
        // null but still reports its size.
        if (w >= 1 && w <= TEX_PICTURE_MAX_SIDE && h >= 1 && h <= TEX_PICTURE_MAX_SIDE &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                            nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
            const size_t bytes_needed = size_t(w) * h * 4;
            pixels = static_cast<uint32_t*>(malloc(bytes_needed));
            // Rows are packed without padding, w * 4 bytes each: a row 100 pixels wide takes 400
            // bytes.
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
    // Made at the first request and then kept. A failure leaves the pointer null, so the next call
    // tries again.
    if (!g_main_factory) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&g_main_factory))))
            g_main_factory = nullptr;
    }
    return g_main_factory;
}

IWICImagingFactory* tex_thread_imaging_factory_open(void) {
    // COM is set up per thread, so a worker needs its own initialisation and must end with the
    // matching close on the same thread, even when the factory comes back null.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        factory = nullptr;
    return factory;
}

void tex_thread_imaging_factory_close(IWICImagingFactory* factory) {
    // The factory has to go before COM is shut down for this thread.
    if (factory) factory->Release();
    CoUninitialize();
}

// Reads and decodes with the main thread's factory; other threads open their own and call
// tex_decode_picture. The file's bytes are freed here whether or not the decoding worked.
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
    // Alpha is the fourth byte in memory and so the top one of the little-endian word: 0x80FFFFFF
    // gives 0x80 and ends the search with 1. An empty picture gives 0.
    for (size_t i = 0; i < n; ++i)
        if ((picture[i] >> 24) != 0xFF) return 1;
    return 0;
}

void tex_replacements_reset_for_tests(void) {
    // The chains belong to the records, so they are freed while the table can still be walked.
    for (int32_t i = 0; i < g_count; ++i)
        free(g_table[i].kept_chain);
    free(g_table);
    g_table = nullptr;
    g_count = g_capacity = 0;
    g_table_full = 0;
    free(g_names);
    free(g_names_by_name);
    g_names = nullptr;
    g_names_by_name = nullptr;
    g_name_count = g_name_capacity = 0;
    g_names_full = 0;
    g_folder[0] = 0;
    // The entries pointer is cleared next, so the pack counts as closed. The pack's lock and the
    // main imaging factory are kept for the next load.
    if (g_pak.entries) free_pak_entries(g_pak.entries, g_pak.count);
    g_pak.entries = nullptr;
    g_pak.count = 0;
    if (g_pak.file != INVALID_HANDLE_VALUE) CloseHandle(g_pak.file);
    g_pak.file = INVALID_HANDLE_VALUE;
    g_pak.path[0] = 0;
}
