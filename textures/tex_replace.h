#pragma once
// The replacement picture set: the list of texture names, the picture pack ("ZEZ3",
// base/pak_directory.h gives the layout) or the folder of PNG files, and the replacement table of entries
// sorted by TextureKey in which every converted picture is looked up. Also the reading of a picture file or
// pack entry and the decoding of PNG and JPEG bytes into 32-bit pictures (bytes R, G, B, A, rows as the file
// holds them), which the HD pictures, named pictures and wallpapers use.
//
// The table is built once at start (tex_load_replacements, main thread, before any worker
// starts) and never changes afterwards except for each entry's load state, picture reference
// and kept chain. Pack reads from any thread go through the pack lock.
#include "base/pak_directory.h"
#include "textures/tex.h"
#include <stddef.h>
#include <stdint.h>

struct IWICImagingFactory;
struct HdPicture;

enum : uint32_t {
    TEX_PATH_MAX = 300,       // a path and its NUL
    TEX_SOURCE_NAME_MAX = 40, // a source name and its NUL
    // Keys the replacement table and the name list hold at most (a full pack of 99,999 entries
    // with five keys each); the rest of a larger set is left out with a line.
    TEX_REPLACEMENT_KEYS_MAX = 1u << 19,
    // The largest picture file or pack entry read: larger ones are refused, not allocated.
    TEX_FILE_MAX_BYTES = 0x10000000,
    TEX_PICTURE_MAX_SIDE = 8192, // decoded pictures are 1 to this wide and high
};

// Kept states of an entry's kept chain (the fallback path without workers).
enum : int32_t { TEX_KEPT_NONE = 0, TEX_KEPT = 2 };

// One entry of the replacement table.
struct ReplacementPicture {
    TextureKey key;
    char path[TEX_PATH_MAX];               // "<pack>::<entry>" or "<folder>\<file>"
    char source_name[TEX_SOURCE_NAME_MAX]; // the name-list name, entry name or file name less its extension
    int32_t pack_index;                    // in the open pack, -1 for a file
    int32_t duplicate_of;                  // the first entry with the same path, -1 none
    // The HD picture workers' side: 0 not started, 1 in progress, 2 done (changed atomically),
    // and the entry's picture once done (null when its file could not be read or decoded).
    int32_t load_state;
    HdPicture* picture;
    // The fallback's kept level chain (main thread, under the kept-pictures lock).
    uint32_t* kept_chain;
    size_t kept_bytes;
    uint32_t kept_width, kept_height, kept_transparency;
    int32_t kept_state;
    double kept_stamp_ms;
};

// One entry of the open picture pack, in index order.
struct TexPakEntry {
    char name[PAK_NAME_MAX + 1];
    uint64_t offset;
    uint32_t size;
    uint32_t key_count;
    uint64_t* keys;
};

// Builds the replacement table from the set at base (its pack "<base>.pak" when that opens,
// else the PNG files of the folder base) and the name list names_file, and logs the result.
// Once, at start, after the game host is prepared.
void tex_load_replacements(const char* base, const char* names_file);

// The table (tex_replacement_count in tex.h gives its length); null past its end.
ReplacementPicture* tex_replacement(int32_t index);
// The index of key in the table (the first of equal keys), -1 when absent.
int32_t tex_replacement_find(TextureKey key);
// The set's folder path ("" before tex_load_replacements) and the open pack's path (null
// when no pack is open).
const char* tex_replacement_folder(void);
const char* tex_pak_path(void);

// The pack: 1 when path opened as a picture pack, by the rules of every pack
// (base/pak_directory.h). A pack that is there but refused is logged with the reason; entries
// larger than TEX_FILE_MAX_BYTES are left out with a log line.
int tex_pak_open(const char* path);
// The pack index of "<pack path>::<entry name>" (the name compared without regard to case),
// -1 otherwise.
int32_t tex_pak_find(const char* path);
int32_t tex_pak_entry_count(void);
const TexPakEntry* tex_pak_entry(int32_t index);
// Closes the pack and empties the table and the name list (for tests).
void tex_replacements_reset_for_tests(void);

// The two ways an entry enters the table. tex_add_by_name adds one entry per name-list line
// of that name, else the key its name ends with ("_" and 16 hex digits), else nothing.
void tex_add_by_name(const char* name, const char* path);
void tex_add_replacement(TextureKey key, const char* path, const char* source_name);

// The whole file or pack entry in a new buffer (malloc; the caller frees it) and its size;
// null (size 0) when it cannot be read, is empty or is larger than TEX_FILE_MAX_BYTES.
uint8_t* tex_read_file(const char* path, size_t* size);

// Decodes PNG, JPEG or any other format the imaging component reads into a new 32-bit
// picture (malloc; rows as the file holds them), or null. The out size is the decoder's size
// once reached, else 0. factory is the calling thread's own.
uint32_t* tex_decode_picture(IWICImagingFactory* factory, const uint8_t* bytes, size_t size, uint32_t* width,
                             uint32_t* height);
// Reads and decodes with the main thread's factory. Main thread.
uint32_t* tex_decode_file(const char* path, uint32_t* width, uint32_t* height);

// The main thread's imaging factory, made on first use (COM apartment-threaded on the calling
// thread); null when it cannot be made.
IWICImagingFactory* tex_main_imaging_factory(void);
// A worker thread's own factory: COM initialised multithreaded on the calling thread and a
// factory made (null when that fails; close it all the same). Close on the same thread.
IWICImagingFactory* tex_thread_imaging_factory_open(void);
void tex_thread_imaging_factory_close(IWICImagingFactory* factory);

// 1 when any pixel's alpha is below 255.
uint32_t tex_picture_transparency(const uint32_t* picture, uint32_t width, uint32_t height);
