#pragma once
// Texture handles: every texture the game makes is a numbered (1 to 8191), reference-counted,
// copy-on-write buffer of its bytes in the chip's format, with the texture words that describe
// it and a write stamp. The number stands in the texture control word's address field, so the
// game's texture words name handles directly. Handles go into save-state files
// (texh_state_io) and, by snapshots that share buffers, into rollback states and replay
// snapshots; copy on write keeps a snapshot intact when the game writes a texture again.
//
// Invalid numbers (0, above 8191) and free handles are ignored by every operation. Main thread
// only; reference counts are plain integers.

#include <stdint.h>

struct StateStream;

typedef uint32_t TextureHandle;

enum : uint32_t {
    TEXH_HANDLES = 8191,
    // The largest texture the texture-slot manager makes (1024 x 1024 16-bit texels with their
    // mipmaps): the cap of a size read from a state.
    TEXH_MAX_SIZE = 1024 * 1024 * 2 + 1024 * 1024 * 2 / 3 + 8,
    // The most texture bytes a state may hold, all handles together: 32 times the console's 8 MB
    // of video memory, where the game kept every texture it had made. A session never comes near
    // it; a state naming more (8191 handles of TEXH_MAX_SIZE would be 23 GB) is refused whole.
    TEXH_STATE_MAX_BYTES = 256u << 20,
};

// A handle's record: buffer is null when the handle is free; else it points at the shared
// buffer's bytes (max(size, 1) of them), after its reference count.
struct TextureHandleRecord {
    uint8_t* buffer;
    uint32_t size;
    uint32_t stamp;        // a new value at every creation and write
    uint32_t texture_word; // set by the texture-slot manager
    uint32_t size_bits;
};
static_assert(sizeof(TextureHandleRecord) == 24, "TextureHandleRecord");

// A new handle of size zero bytes (the lowest free number), or 0 when all are in use or the
// buffer cannot be made.
TextureHandle texh_new(uint32_t size);

// Copies length bytes to offset (cut at the end; copy on write first). Nothing for an offset at
// or past the size, a length of 0 or a failed copy. A write that ends within 64 bytes of the
// end has the texture's converted slot tested again at once.
void texh_write(TextureHandle h, uint32_t offset, const void* bytes, uint32_t length);

// The handle's bytes, size and stamp (either out may be null); null for a free or invalid one.
// The bytes are valid until the next write, free or state load.
const uint8_t* texh_read(TextureHandle h, uint32_t* size, uint32_t* stamp);

// Sets a live handle's texture words.
void texh_set_words(TextureHandle h, uint32_t texture_word, uint32_t size_bits);

// Frees the handle (its buffer lives on while a snapshot holds it).
void texh_free(TextureHandle h);

// Gives the record a buffer of its own: 1, or 0 when the copy cannot be allocated.
int texh_unshare(TextureHandleRecord* record);

// Handles with a buffer.
uint32_t texh_live_count(void);

// The record of a live handle, or null (for tests and the slot manager's checks).
const TextureHandleRecord* texh_record(TextureHandle h);

// Snapshots: every live handle's record, sharing its buffer. snapshot_all gives null when the
// snapshot cannot be allocated; restore puts the handles back as they were (handles made
// since are freed); free lets the snapshot's buffers go.
struct TextureHandleSnapshot;
TextureHandleSnapshot* texh_snapshot_all(void);
// The same into a snapshot that is kept between uses (emptied first; null makes one): it is
// only allocated again when the live handles outgrow it. Null on no memory (s is freed then).
TextureHandleSnapshot* texh_snapshot_into(TextureHandleSnapshot* s);
// Lets the snapshot's buffers go, keeping it allocated for texh_snapshot_into.
void texh_snapshot_empty(TextureHandleSnapshot* s);
void texh_snapshot_restore(const TextureHandleSnapshot* snapshot);
void texh_snapshot_free(TextureHandleSnapshot* snapshot);

// The handles' part of the state stream: for each number 1 to 8191 a u32 present flag and,
// when present, u32 size, texture word and size bits, then the bytes in the stream's page form.
// Stamps are renewed when read. A size above TEXH_MAX_SIZE or a buffer that cannot be made
// clears the stream's ok and stops the part. Writing, live handles of more than
// TEXH_STATE_MAX_BYTES in all clear ok before anything is written (logged): such a state could
// never be loaded.
void texh_state_io(StateStream* stream);

// Consumes the part as texh_state_io reads it, changing nothing: the check of a state before
// it is loaded. Clears the stream's ok when the part is cut short, names a texture larger than
// TEXH_MAX_SIZE or textures of more than TEXH_STATE_MAX_BYTES in all (logged), so that a state
// is refused before anything is allocated for it.
void texh_state_check(StateStream* stream);

// After a language change: every live handle that begins with one language's picture of a
// language pair gets the other's bytes (English when english is set).
void texh_exchange_language(int english);

// Frees every handle (for tests).
void texh_reset_for_tests(void);
