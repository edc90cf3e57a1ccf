#pragma once
// GameRef: the 32-bit references of the game's data files and globals, and the 84 load spots
// (the windows of GameMemory into which the game's files are loaded).
//
//   0                              no reference
//   0x7E000000 | block offset      a byte of GameMemory            ((ref & 0xFE000000) == 0x7E000000)
//   0x60000000 | spot << 21 | off  a byte of a load spot           ((ref & 0xF0000000) == 0x60000000)
//   0x7C000000 | image offset      a byte of the constant image    ((ref & 0xFF000000) == 0x7C000000)
//
// The tests are made in that order. A position inside the console's load area is told by its
// load distance (signed, from the start of the load area); the console's ranges of
// neighbouring spots overlap, their places in GameMemory do not.
//
// Failures give none (or 0) and one log line; nothing here stops the game. Main thread only;
// the tables are constant. The block must be reserved (gmem_reserve) before any call.

#include <stdint.h>

typedef uint32_t GameRef;

enum : uint32_t {
    GREF_SPOTS = 84,
    GREF_BLOCK = 0x7E000000,
    GREF_SPOT = 0x60000000,
    GREF_CONST = 0x7C000000,
    GREF_CONST_IMAGE_SIZE = 299984, // ConstDataImage
    GREF_FIRST_SPOT_PLACE = 0x1DF808,
    GREF_SPOTS_END = 0x185E008, // the end of the last spot's place
    GREF_UNPACK_SCRATCH_SPOT = 83,
};

// One load spot: its console load distance (signed, from the load area's start), size, and
// place (block offset) in GameMemory. The rows are sorted by distance and, equally, by place.
struct LoadSpot {
    int32_t distance;
    uint32_t size;
    uint32_t place;
    const char* name;
};
extern const LoadSpot gmem_load_spots[GREF_SPOTS];

// The constant data image (the game's static tables laid end to end), GREF_CONST_IMAGE_SIZE
// bytes, for the life of the process.
const uint8_t* gmem_const_image(void);

// A reference as a host address, or null (with a log line for a bad reference; none for 0).
// A spot reference that runs past its spot reaches whichever spot holds that console address.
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

// The spot covering a load distance (where ranges overlap, the covering spot with the
// greatest start), or -1.
int gmem_spot_by_distance(int32_t distance);

// The spot whose place holds a host address, or -1.
int gmem_spot_of(const void* address);

// Copies the data at one load distance to another: as many bytes as remain in both the
// destination's and the source's spot after those places (none when either is no spot).
void gmem_copy_spot_data(int32_t to_distance, int32_t from_distance);

// The console's copy of a loaded area [from, from + length) to another part of the load area,
// spot by spot: each source spot that starts in the area is copied to the spot that starts
// exactly where it lands (to + its distance - from), as much as both hold and the area has
// left. Spot 83 is never a source.
void gmem_move_spot_data(int32_t to_distance, int32_t from_distance, uint32_t length);

// The place of spot 83, the graphics-set loader's work area.
uint8_t* gmem_unpack_scratch(void);
