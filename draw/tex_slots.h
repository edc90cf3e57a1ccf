#pragma once
// The game's textures in the chip's formats and the converted slots through which paint finds
// a renderer texture for a texture word. Textures live in texture handles (draw/texh.h) in the
// chip's own formats (16-bit texels, 4- and 8-bit palette indices, vector-quantised blocks,
// twiddled order, mipmap chains); tex_decode makes 32-bit RGBA pixels of one, and tex_resolve
// keeps the table of 1024 converted slots: it finds a texture's slot, notices when the
// texture's bytes or palette changed, and has it converted and uploaded again
// (tex_convert_upload, textures/tex.h). Main thread only.

#include <stdint.h>

// The texture control word (the fourth polygon header word).
enum : uint32_t {
    TEXTURE_WORD_MIPMAPPED = 1u << 31,
    TEXTURE_WORD_VQ = 1u << 30,
    TEXTURE_WORD_FORMAT_SHIFT = 27,      // bits 29-27
    TEXTURE_WORD_ROW_BY_ROW = 1u << 26,  // formats 0-4
    TEXTURE_WORD_HANDLE_MASK = 0x1FFFFF, // bits 20-0: the texture handle number
    TEXTURE_WORD_NO_DATA = 0x80000,      // handle numbers from here on hold no data
    TEXTURE_WORD_SLOT_MASK = 0xFFFF,     // format 7: the converted slot's number
};

// Pixel formats (texture word bits 29-27).
enum : uint32_t {
    TEXTURE_1555 = 0,
    TEXTURE_565 = 1,
    TEXTURE_4444 = 2,
    TEXTURE_YUV422 = 3,
    TEXTURE_BUMP = 4,
    TEXTURE_PALETTE_4 = 5,
    TEXTURE_PALETTE_8 = 6,
    TEXTURE_PORT_PICTURE = 7, // the low 16 bits name a converted slot
};

// Colour modes of tex_convert_colour (also the palette modes).
enum : uint32_t {
    COLOUR_1555 = 0,
    COLOUR_565 = 1,
    COLOUR_4444 = 2,
    COLOUR_8888 = 3,
};

enum : uint32_t {
    TEX_SLOTS = 1024,
    TEX_SLOT_INDEX = 4096,
    TEX_PORT_PICTURE_KIND = TEXTURE_PORT_PICTURE << TEXTURE_WORD_FORMAT_SHIFT, // 0x38000000
};

inline uint32_t tex_word_format(uint32_t word) {
    return (word >> TEXTURE_WORD_FORMAT_SHIFT) & 7;
}
inline int tex_is_palette_format(uint32_t word) {
    return tex_word_format(word) == TEXTURE_PALETTE_4 || tex_word_format(word) == TEXTURE_PALETTE_8;
}
// Size bits: width 8 << bits 5-3, height 8 << bits 2-0.
inline uint32_t tex_width_of(uint32_t size_bits) {
    return 8u << ((size_bits >> 3) & 7);
}
inline uint32_t tex_height_of(uint32_t size_bits) {
    return 8u << (size_bits & 7);
}

// One converted slot (80 bytes). A slot is free while its renderer texture is null; the
// renderer's texture upload sets that pointer and its destroy clears it.
struct ConvertedSlot {
    uint32_t texture_word;
    uint32_t size_bits;
    uint32_t stamp;        // the handle's write stamp at the last check
    uint32_t palette_hash; // of the palette entries used, xor the palette mode
    uint32_t data_hash;    // of the texture's bytes
    uint32_t reserved_14;
    uint64_t last_tested;   // paint picture number of the last change test
    uint64_t last_used;     // paint picture number of the last lookup
    uint32_t width, height; // of the uploaded picture
    uint32_t levels;        // 1 when the uploaded texture has its smaller levels
    uint32_t transparency;  // 1 when its picture has a pixel with alpha below 255
    uint32_t pinned;        // a port picture's slot: never reused
    uint32_t borrowed;      // the renderer texture belongs to an HD picture, not to the slot
    int32_t replacement;    // replacement picture index + 1, 0 none
    uint32_t reserved_44;
    void* texture; // the renderer's texture object
};
static_assert(sizeof(ConvertedSlot) == 80, "ConvertedSlot");

// A decoded texture: pixels are width x height 32-bit words (bytes R, G, B, A), rows top
// to bottom; the caller frees them.
struct TexDecoded {
    uint32_t texture_word;
    uint32_t size_bits;
    uint32_t width, height;
    uint32_t* pixels;
};

// The slot a texture word and its size bits resolve to, converted and uploaded when new or
// changed; -1 when it cannot be had. The change test runs once a slot a paint unless the
// re-check is forced (tex_force_recheck).
int32_t tex_resolve(uint32_t texture_word, uint32_t size_bits);

// While set, tex_resolve tests a slot again even when it was tested in this paint.
extern int32_t tex_force_recheck;

// Slot n (0..1023), or null.
ConvertedSlot* tex_slot(int32_t n);

// How many slots are in use (the table grows to 1024, then reuses the least recently used).
uint32_t tex_slot_count(void);

// The slot a new picture takes: the first slot without a texture, else a new one, else the
// unpinned slot used least recently (lowest number among equals), whose texture is destroyed
// unless borrowed; -1 when every slot is pinned. The slot is returned cleared. With
// count_let_go the reuse counts as a let-go of the texture it held (tex_counters).
int32_t tex_take_slot(int count_let_go);

// Decodes a texture: 1, or 0 when its pixels cannot be allocated. tex_decode_texture gives
// the pixels (or null) and their size.
int tex_decode(TexDecoded* out, uint32_t texture_word, uint32_t size_bits);
uint32_t* tex_decode_texture(uint32_t texture_word, uint32_t size_bits, uint32_t* width, uint32_t* height);

// The texture handle's bytes and their count; null for a word that names no handle.
const uint8_t* tex_source_bytes(uint32_t texture_word, uint32_t size_bits, uint32_t* count);

// The handle's write stamp, 0 for a word that names no handle.
uint32_t tex_source_stamp(uint32_t texture_word, uint32_t size_bits);

// The texture's byte range and palette window by the chip's rules: byte address and size,
// the first palette entry and the entry count (16, 256, or 0 for formats without a palette).
void tex_palette_range(uint32_t texture_word, uint32_t size_bits, uint32_t* address, uint32_t* size,
                       uint32_t* first_entry, uint32_t* entry_count);

// One texel or palette word as an RGBA pixel (bytes R, G, B, A) by colour mode.
uint32_t tex_convert_colour(uint32_t word, uint32_t mode);

// The drawing library's 1024 palette words.
const uint32_t* tex_palette_words(void);

// The identity of a texture word and size bits in the re-conversion counts.
inline uint64_t tex_identity(uint32_t texture_word, uint32_t size_bits) {
    return uint64_t(texture_word) << 6 | (size_bits & 0x3F);
}

// Empties the slot table and its index, destroying nothing (for tests).
void tex_slots_reset_for_tests(void);
