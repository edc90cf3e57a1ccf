#pragma once
// Conversion and upload of the game's textures, their keys, the port's own picture textures in
// converted slots and the switch of the HD replacement pictures. tex_resolve (draw/tex_slots.h)
// calls tex_convert_upload whenever a converted slot must be (re)filled. Main thread only
// unless said otherwise.

#include <stddef.h>
#include <stdint.h>

#include "draw/tex_counters.h"

struct ConvertedSlot;

// The 64-bit key of a converted picture by its pixels alone: the CRC-32 (zlib's and PNG's) of
// its width x height x 4 bytes in the high half, the sum of its pixel words modulo 2^32 in the
// low half. Written as "%016llx" in file names. Palette textures get none.
typedef uint64_t TextureKey;

// Converts the texture into slot: decoded, given its replacement picture when one applies,
// else uploaded as converted with one level. 1 when a texture was uploaded or borrowed.
int tex_convert_upload(ConvertedSlot* slot, uint32_t texture_word, uint32_t size_bits);

// The key of a picture of 32-bit pixels (bytes R, G, B, A).
TextureKey tex_key(const uint32_t* pixels, uint32_t width, uint32_t height);

// The standard CRC-32 over consecutive ranges: start with 0 and pass each result on. The
// carry-less multiplication path serves ranges of 64 bytes or more when the processor has
// it; the eight-table path everything else. Both give the same result.
uint32_t tex_crc32(uint32_t crc, const void* bytes, size_t n);
// The two paths over the inner (inverted) register. tex_crc32_fold takes a multiple of 16
// bytes, at least 64, and only where tex_crc32_has_fold says 1.
uint32_t tex_crc32_fold(uint32_t state, const uint8_t* bytes, size_t n);
uint32_t tex_crc32_tables(uint32_t state, const uint8_t* bytes, size_t n);
int tex_crc32_has_fold(void);

// Uploads a picture (a level chain when levels are wanted) into slot through the renderer:
// 1 on success, with the slot's width, height and levels flag set; 0 leaves them as they were.
int tex_upload(ConvertedSlot* slot, const uint32_t* picture, uint32_t width, uint32_t height, int levels);

// A picture of the program's own in a pinned converted slot: its texture word (slot number
// or'ed with 0x38000000), or 0 without a renderer, with an empty size, with every slot
// pinned or on a failed upload. The pixels are copied. _flat makes no smaller levels.
uint32_t tex_make_port_texture(const uint32_t* picture, int32_t width, int32_t height, int levels);
uint32_t tex_make_port_texture_flat(const uint32_t* picture, int32_t width, int32_t height);

// Frees a port picture's slot and texture; nothing for another word.
void tex_free_port_texture(uint32_t texture_word);

// Turns the HD replacement pictures on or off and converts every unpinned slot again. Needs
// the renderer; nothing when the value does not change. On when the program starts.
void tex_switch_replacements(int on);
int tex_replacements_on(void);

// tex_resolve with its re-check forced; 0 without a renderer. Used after a texture handle's
// bytes changed.
int32_t tex_resolve_for_language(uint32_t texture_word, uint32_t size_bits);

// The change-detection values of tex_resolve. tex_data_hash mixes the texture's bytes (whole
// 8-byte words), 0 without data. tex_palette_hash gives the texture's source stamp and puts
// the FNV-1a hash of its palette window, xor the palette mode, in *hash (0x811C9DC5 for
// formats without a palette).
uint32_t tex_data_hash(uint32_t texture_word, uint32_t size_bits);
uint32_t tex_palette_hash(uint32_t texture_word, uint32_t size_bits, uint32_t* hash);

// The conversions' counters (draw/tex_counters.h).
extern TexCounters tex_counters;

// The re-conversion counts (draw/tex_counters.h): the identity's row (claimed when new), or -1
// when the table is full.
int32_t tex_count_reconversion(uint64_t identity);
TexReconversionRow* tex_reconversion_row(int32_t i);

// Empties the converted slots, the re-conversion counts, tex_counters, the replacement set and
// the HD pictures (waiting for their workers to end) and switches the replacements on again
// (for tests).
void tex_reset_for_tests(void);

// Told the name of every disc file the game opens, so that its pictures are fetched ahead.
void tex_prefetch_for_file(const char* name);

// ---- The HD replacement pictures' side of a conversion, kept by the HD picture module.

// How many replacement pictures the set holds (0: keys are not even computed).
int32_t tex_replacement_count(void);

// Looks the key up among the replacement pictures; when found, sets slot->replacement and puts
// the entry's HD picture in the slot (borrowed from the picture on the card, or uploaded with
// its levels; without workers from the entry's kept chain or its file decoded now). -1 when
// the converted picture is to be uploaded instead (no entry, or its picture cannot be had),
// else the result of putting the picture in. width and height are the converted picture's;
// started_ms and decode_ms (paint_clock_ms) time the conversion for its log line.
int tex_put_replacement(ConvertedSlot* slot, TextureKey key, uint32_t width, uint32_t height,
                        double started_ms, double decode_ms);

// Paint's marks: an entry shown in this frame (its kept chain, if any, is then the last to
// go), and the trim of the fallback's kept chains under their limit of 0x10000000 bytes
// (oldest first) at the start of each paint.
void tex_replacement_mark_used(int32_t entry);
void tex_trim_kept_chains(void);

// The path of the open picture pack, else the PNG folder's path ("" when none).
const char* tex_replacement_source(void);

// Level chains: level 0 the picture, each next level half the last (never below 1) down to
// 1 x 1, one after another in one buffer; the caller frees it.
uint32_t tex_level_count(uint32_t width, uint32_t height);
size_t tex_chain_pixels(uint32_t width, uint32_t height);
uint32_t* tex_build_chain(const uint32_t* picture, uint32_t width, uint32_t height);
