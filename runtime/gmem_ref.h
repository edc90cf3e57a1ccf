#pragma once
// GameRef: the 32-bit references of the game's data files and globals, and the 84 load spots
// (the windows of GameMemory into which the game's files are loaded).
//
//   0                              no reference
//   0x7E000000 | block offset      a byte of GameMemory            ((ref & 0xFE000000) == 0x7E000000)
//   0x60000000 | spot << 21 | off  a byte of a load spot           ((ref & 0xF0000000) == 0x60000000)
//   0x7C000000 | image offset      a byte of the constant image    ((ref & 0xFF000000) == 0x7C000000)
//
// Main thread only; the tables are constant.

#include <stdint.h>

typedef uint32_t GameRef;

enum : uint32_t {
    GREF_SPOTS = 84,
    GREF_BLOCK = 0x7E000000,
    GREF_SPOT = 0x60000000,
    GREF_CONST = 0x7C000000,
    GREF_CONST_IMAGE_SIZE = 299984, // ConstDataImage
    GREF_FIRST_SPOT_PLACE = 0x1DF808,
    GREF_UNPACK_SCRATCH_SPOT = 83,
};

// One load spot: its console load distance (signed, from the load area's start), size, and
// place (block offset) in GameMemory.
struct LoadSpot {
    int32_t distance;
    uint32_t size;
    uint32_t place;
    const char* name;
};
extern const LoadSpot gmem_load_spots[GREF_SPOTS];

// The constant data image (the game's static tables laid end to end).
const uint8_t* gmem_const_image(void);

// A reference as a host address, or null (with a log line for a bad reference).
uint8_t* deref(GameRef ref);

// A host address as a reference: the spot form inside a spot, else the block or the constant
// form; 0 for null (silently) or a byte of no place (logged).
GameRef ref_of(const void* address);

// ref_of without the spot search (block or constant forms only).
GameRef gmem_ref_of_plain(const void* address);

// The host address of the byte at a load distance, or null (logged).
uint8_t* load_spot(int32_t distance);

// The load distance of a host address inside a spot, or 0 (logged).
int32_t load_distance(const void* address);

// The spot covering a load distance (the covering spot with the greatest start), or -1.
int gmem_spot_by_distance(int32_t distance);

// The spot holding a host address, or -1.
int gmem_spot_of(const void* address);

// Copies the data at one load distance to another, as much as both spots hold.
void gmem_copy_spot_data(int32_t to_distance, int32_t from_distance);

// The console's copy of a loaded area to another part of the load area, spot by spot.
void gmem_move_spot_data(int32_t to_distance, int32_t from_distance, uint32_t length);

// The place of spot 83, the graphics-set loader's work area.
uint8_t* gmem_unpack_scratch(void);
