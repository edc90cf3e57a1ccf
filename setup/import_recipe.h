#pragma once
// The recipe "data\ASSETS\kstr_sounds.bin": how the importer makes the disc's sound banks
// ("SND_" files) and music ("ADX_" files) from the collection's own sounds, with the SHA-256
// digests that prove the collection's data. All integers little-endian u32 unless marked,
// floats 32-bit IEEE:
//   head (16): "KSTRSND\0", version 2, bank count B
//   B bank records: name[16], output size, L, base image (L bytes, zlib), source count N,
//     N source records (12 bytes, or 120 when byte 9 is not zero)
//   track count T, T track records: name[16], source[16], output size S, head length H, frame
//     bytes W, samples a channel, channels, rate, k1 (signed), k2 (signed), L1, stored head,
//     L2, stored tail, start offset (signed), gain (float)
//   tail: archive digest[32], sound-effects digest[32], T again, T track digests[32]
// The parse checks every length against the file, so the views below read only inside it.
#include <stddef.h>
#include <stdint.h>

#include "setup/import_sound.h"

enum : uint32_t {
    RECIPE_BANK = 0,
    RECIPE_TRACK = 1,
    RECIPE_TRACKS_MAX = 64,
    RECIPE_HEAD_SIZE = 16,
    RECIPE_SHORT_SOURCE = 12,
    RECIPE_LONG_SOURCE = 120,
    RECIPE_NAME_SIZE = 16, // output and source names (zero-padded, maybe unterminated)
    RECIPE_WAVE_NAME = 32, // wave names of long source records
    RECIPE_DIGEST_SIZE = 32,
    RECIPE_VERSION = 2,
};

// One conversion item: a bank or a track to make.
struct RecipeItem {
    uint32_t kind;   // RECIPE_BANK or RECIPE_TRACK
    uint64_t record; // where its record starts in the recipe
    char name[RECIPE_NAME_SIZE + 1];
    uint32_t output_size;
    uint64_t digest; // tracks: where its digest lies in the tail
};

// A parsed recipe: a view of bytes (which it does not own) and its item table (which it owns),
// tracks ahead of banks.
struct Recipe {
    const uint8_t* bytes;
    uint64_t size;
    RecipeItem* items;
    uint32_t count;
    uint32_t banks;
    uint32_t tracks;
    uint64_t archive_digest; // where the digests lie
    uint64_t effects_digest;
};

// Checks bytes as a recipe and builds its item table (room for B + 64 items). 1 when usable,
// with *total the sum of the items' output sizes; 0 when refused (*out then empty).
int import_recipe_parse(const uint8_t* bytes, size_t size, Recipe* out, uint64_t* total);
void import_recipe_free(Recipe* recipe);

// Whether an output or track-source name of the recipe is not a plain file name (these become
// paths); the first such name goes to out.
int import_recipe_bad_name(const Recipe* recipe, char out[RECIPE_NAME_SIZE + 1]);

// A bank record's fields.
struct RecipeBank {
    const uint8_t* image; // packed base image
    uint32_t image_length;
    uint32_t source_count;
    uint64_t sources; // where its first source record lies in the recipe
};
void import_recipe_bank(const Recipe* recipe, const RecipeItem* item, RecipeBank* out);

// One source record (a sample slot of a bank).
struct RecipeSource {
    uint32_t offset; // in the bank image
    uint32_t length; // bytes of the slot
    uint32_t format; // 0 16-bit PCM, 1 8-bit PCM, 2 and above 4-bit ADPCM
    uint32_t is_long;
    char wave[RECIPE_WAVE_NAME + 1];
    uint32_t first;
    uint32_t taken;
    uint32_t resampled;
    int32_t shift;
    float rate;
    float target_rms;
    float gains[IMPORT_GAIN_POINTS];
};
// Reads the source record at offset at of the recipe (inside it, as the parse checked) and
// returns its length (12 or 120).
uint32_t import_recipe_source(const Recipe* recipe, uint64_t at, RecipeSource* out);

// A track record's fields.
struct RecipeTrack {
    char source[RECIPE_NAME_SIZE + 1];
    uint32_t output_size;
    uint32_t head_length; // H: bytes of the stored head copied
    uint32_t frame_bytes; // W
    uint32_t samples_per_channel;
    uint32_t channels;
    uint32_t rate;
    int32_t k1;
    int32_t k2;
    const uint8_t* head;
    uint32_t stored_head; // L1
    const uint8_t* tail;
    uint32_t tail_length; // L2
    int32_t offset;
    float gain;
};
void import_recipe_track(const Recipe* recipe, const RecipeItem* item, RecipeTrack* out);
