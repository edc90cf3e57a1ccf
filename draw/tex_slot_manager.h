#pragma once
// The texture slot manager: the game's textures as the console's drawing library managed them.
// A texture descriptor is loaded into a numbered texture record on first use and shared by
// reference count through texture items; picture records (the game's picture lists and the
// sprite picture table of draw_sprite) take their texture words from those records; palette
// textures get blocks of 16 palette entries. Every texture record owns a texture handle
// (draw/texh.h) whose number stands in the texture word's address field.
//
// The records, items, bitmaps and lists live in GameMemory, laid out at boot over buffers the
// game's start-up passes in (their pointers are tagged in save states), so they travel with
// states; the handles travel through the handles' own state part. Main thread (the game's
// fiber) only.

#include <stddef.h>
#include <stdint.h>
#include "draw/draw_records.h"
#include "runtime/gmem_ref.h"

// A texture descriptor of the game's data (16 bytes).
struct TextureDescriptor {
    int16_t width;
    int16_t height;
    int32_t kind; // bits 15-8 the storage kind, bits 2-0 the pixel format; -1 ends a list
    GameRef data;
    int32_t item; // the item a picture made by item takes
};
static_assert(sizeof(TextureDescriptor) == 16, "TextureDescriptor");

// Storage kinds (descriptor kind bits 15-8); any other is a plain twiddled texture.
enum : int32_t {
    TEXTURE_KIND_MIPMAPPED = 2,
    TEXTURE_KIND_VQ = 3,
    TEXTURE_KIND_VQ_MIPMAPPED = 4,
    TEXTURE_KIND_PALETTE_4 = 5,
    TEXTURE_KIND_PALETTE_4_MIPMAPPED = 6,
    TEXTURE_KIND_PALETTE_8 = 7,
    TEXTURE_KIND_PALETTE_8_MIPMAPPED = 8,
    TEXTURE_KIND_ROWS = 9,
    TEXTURE_KIND_ROWS_B = 11,
};

// A texture item (8 bytes).
struct TextureItem {
    int32_t use_count;
    int32_t record; // -1 none
};
static_assert(sizeof(TextureItem) == 8, "TextureItem");

// A picture of the sprite picture table (32 bytes): a sprite header and its picture's size.
struct SpritePicture {
    uint32_t words[4]; // parameter control, ISP/TSP, TSP, texture control
    uint32_t colour;
    uint16_t has_alpha;
    int16_t palette; // the palette number it was made with, -1 none
    float width, height;
};
static_assert(sizeof(SpritePicture) == 32, "SpritePicture");

// The sprite picture table's record (gmem_picture_table, 40 bytes).
struct SpritePictureTable {
    uint32_t state;        // 3 once a picture found no free record
    int32_t picture_count; // picture numbers 0 .. picture_count - 1
    int32_t record_count;  // SpritePicture records
    uint32_t reserved;
    int16_t* index;   // picture number -> record, -1 none
    uint32_t* bitmap; // records in use
    SpritePicture* records;
};
static_assert(sizeof(SpritePictureTable) == 40, "SpritePictureTable");

// A palette request (8 bytes).
struct PaletteRequest {
    int16_t block; // the first palette block, -1 free
    uint8_t kind;  // 16: 4-bit palettes, placed at any free run of blocks
    uint8_t blocks;
    int16_t use_count;
    int16_t request;
};
static_assert(sizeof(PaletteRequest) == 8, "PaletteRequest");

// A palette descriptor, as the game's table behind the print target pointer holds them.
struct PaletteDescriptor {
    uint8_t kind;
    uint8_t reserved[3];
    GameRef colours;
    int32_t entries;
};
static_assert(sizeof(PaletteDescriptor) == 12, "PaletteDescriptor");

// The display set-up's texture list record (gmem_texture_list, 80 bytes): the palette requests
// and their block map, the scene lighting's display words and the staging palette's flags.
struct DrawTextureList {
    int32_t request_count;
    uint16_t block_map[4];  // 64 blocks of 16 palette entries, bit b of word w = block 16w + b
    int32_t light_words[3]; // set by draw_set_scene_lights
    PaletteRequest* requests;
    uint8_t reserved_20[16];
    uint32_t palette_dirty; // the staging palette waits for the frame's end
    uint32_t palette_mode;  // the mode draw_select_palette_mode was given
    uint8_t reserved_38[24];
};
static_assert(sizeof(DrawTextureList) == 80, "DrawTextureList");
static_assert(offsetof(DrawTextureList, light_words) == 12 && offsetof(DrawTextureList, requests) == 24,
              "DrawTextureList offsets");

enum : uint32_t {
    DRAW_PALETTE_BLOCKS = 64,
    DRAW_PALETTE_BLOCK_ENTRIES = 16,
    DRAW_PALETTE_KIND_4 = 16,
};

DrawTextureList* draw_texture_list(void);
SpritePictureTable* draw_picture_table(void);

// Boot: the texture records and items over buffer (n + 1 records, then 8 bytes, items 0..m,
// then a bitmap of (m + 32) / 32 words; the texture-failure flag cleared); the sprite picture
// table (an index of m entries, a bitmap of (p + 31) / 32 words, then p records) with the screen
// size {1/640, 1/480, 640, 480}; the palette requests. Each returns 0 (logged, nothing laid out) when its layout would not lie
// inside GameMemory.
int draw_texture_init(uint8_t* buffer, int32_t n, int32_t m);
int draw_picture_init(uint8_t* buffer, int32_t p, int32_t m);
int draw_palette_list_init(uint8_t* buffer, int32_t count);
void draw_set_screen_size(float w, float h);
void draw_texture_busy_clear(void);
// The texture manager's counters (the load count and the base) back to 0.
void draw_texture_counters_reset(void);

void draw_select_texture_slot(int32_t base);
int32_t draw_texture_slot_base(void);
int32_t draw_texture_load_count(void);

// Record number r (null when the records are not laid out or r is not below the record count)
// and item i (without the base; null outside 0..m).
TextureRecord* draw_texture_record(int32_t r);
TextureItem* draw_texture_item(int32_t i);

// Item i (without the base) takes a record, loading the descriptor's texture on the record's
// first use. 0, or 1 when the texture could not be made (the texture-failure flag is set).
int draw_texture_slot_use(int32_t item, const TextureDescriptor* descriptor);
// The lowest free record number (marked in use), or -1.
int32_t draw_texture_slot_alloc(void);
// Rewrites the texture of item (plus the base) with data: 1 when it exists and was written.
int draw_texture_slot_fill(int32_t item, const uint8_t* data);

// Makes the record's texture: byte size, size codes and flags from the kind word, a handle of
// that size. 1 when no handle could be made (the record is then marked failed).
int draw_texture_make(TextureRecord* record, int32_t width, int32_t height, int32_t kind);
// Writes a texture's bytes from data by the record's kind and flags, through its handle. data
// must lie in GameMemory or the constant image for the whole count, else nothing is written.
void draw_texture_write(TextureRecord* record, const uint8_t* data);
void draw_texture_write_all(TextureRecord* record, const uint8_t* data);
void draw_texture_write_part(TextureRecord* record, uint32_t offset, const uint8_t* data, uint32_t n);
// Counts a load, makes record r from the descriptor and writes data: 1 when it failed.
int draw_texture_load(const TextureDescriptor* descriptor, int32_t r, const uint8_t* data);
// Sets record r's TSP size code and texture word (a failed record takes the plain texture's).
void draw_texture_words(int32_t r);
// The scene reset: every made texture's handle freed, every record and item free.
void draw_texture_reset(void);

// The game's picture records (mesh-record headers: a model's or a screen's) take the texture
// words of their textures, loading them on first use; see the module for the walk.
void draw_prepare_picture_list(uint8_t* list, const TextureDescriptor* descriptors);
// Sprite pictures for descriptors: each item (its index, or the descriptor's own item number
// with by_item, plus the base) gets a texture record and its picture number a sprite header.
// The failure bits: 1 a texture could not be made, 2 no picture record was free.
int draw_picture_make(const TextureDescriptor* descriptors, const int16_t* palettes, int32_t n, int by_item);
int draw_picture_list(const TextureDescriptor* descriptors, const int16_t* palettes); // until kind -1
int draw_picture_set(const TextureDescriptor* descriptors, GameRef palettes);
int draw_picture_list_one(const TextureDescriptor* descriptors, int16_t palette);
int draw_picture_set_one(const TextureDescriptor* descriptor, GameRef data, int32_t item);
// A picture record (or a mesh-record header) takes record r's TSP size bits and texture word,
// or the plain texture's.
void draw_picture_use_slot(uint8_t* picture, int32_t r);
void draw_picture_use_plain(uint8_t* picture);

// Palette blocks: the first block of request n's palette (placed and written on its first
// use), 0 when there is no room or no such request.
int32_t draw_palette_block_use(int32_t n);
// Where a run of count blocks starts (kind 16: any run; else the lowest blocks of a bank), -1.
int32_t draw_palette_block_find(uint32_t kind, uint32_t count);
void draw_palette_block_mark(int32_t first, uint32_t count);
void draw_palette_list_reset(void);

// The chip's side code of a texture side: the smallest u (0..7) with 8 << u at least n.
uint32_t draw_side_code(int32_t n);

// Makes the plain texture (an 8 x 8 565 texture from the game's plain_texture_making) into its
// record, once per run; draw_plain_texture gives that record.
void draw_make_plain_texture(void);
TextureRecord* draw_plain_texture(void);

// Forgets that the plain texture was made (for tests).
void draw_slot_manager_reset_for_tests(void);
