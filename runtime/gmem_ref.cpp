// Game references and the load spots.
#include "runtime/gmem_ref.h"
#include "runtime/gmem.h"
#include "base/log.h"
#include <string.h>

// The 84 load spots, sorted by load distance and by place. The places do not overlap; the
// console ranges (distance to distance + size) of neighbouring rows do. The three large spots
// (the load area's start and the two fighter packs) hold 0x139000 bytes: that is all the room
// their places have before the next spot's place, so a larger size would let their bytes run
// into the next spot's. (Their console ranges would reach 0x150000; every load distance in
// that tail is covered by a spot that starts later, so the spot searches give the same.)
const LoadSpot gmem_load_spots[GREF_SPOTS] = {
    {-0x80000, 0x4800, 0x1DF808, "system_settings"},
    {-0x7BFE0, 0x4800, 0x1E5808, "heap"},
    {-0x77800, 0x2000, 0x1EB008, "debug_pictures"},
    {-0x75E80, 0x20800, 0x1EE808, "font"},
    {-0x55E60, 0x32000, 0x210008, "title_pictures"},
    {-0x21EE0, 0x1000, 0x243008, "title_models"},
    {-0x210A0, 0x8000, 0x245008, "challenger_pictures"},
    {-0x190A0, 0xB000, 0x24E008, "challenger_models"},
    {-0xE820, 0x2000, 0x25A008, "bars_pictures"},
    {-0xC820, 0x8800, 0x25D808, "bars_models"},
    {0x0, 0x139000, 0x267008, "load_area_start"},
    {0x60000, 0x78800, 0x3A1808, "group_8_second"},
    {0xDA000, 0x25000, 0x41B008, "group_8_first"},
    {0x100000, 0x5800, 0x441808, "group_22_second"},
    {0x110000, 0x7A000, 0x448008, "group_22_first"},
    {0x150000, 0xA000, 0x4C3008, "queued_fighter_table"},
    {0x15A000, 0xB800, 0x4CE808, "queued_fighter_hits"},
    {0x167000, 0x3000, 0x4DB008, "queued_fighter_data"},
    {0x200000, 0x139000, 0x4DF008, "fighter_1_pak"},
    {0x21F000, 0x15800, 0x619808, "group_12_first"},
    {0x224000, 0xA800, 0x630808, "group_3_first"},
    {0x230000, 0x34800, 0x63C808, "group_3_third"},
    {0x235000, 0x5F000, 0x672008, "group_13_second"},
    {0x268000, 0x37000, 0x6D2008, "group_56_first"},
    {0x297000, 0x17000, 0x70A008, "group_13_first"},
    {0x29F000, 0x36000, 0x722008, "group_62_second"},
    {0x2AE000, 0x44000, 0x759008, "group_14_second"},
    {0x2C0000, 0x31000, 0x79E008, "group_4_second"},
    {0x2D5000, 0xC7800, 0x7D0808, "group_62_first"},
    {0x2F1000, 0x22800, 0x899808, "group_4_first"},
    {0x2F2000, 0x1A800, 0x8BD808, "group_14_first"},
    {0x300000, 0x74000, 0x8D9008, "win_quotes"},
    {0x30D000, 0x70000, 0x94E008, "group_15_second"},
    {0x316000, 0x1A4000, 0x9BF008, "group_4_third"},
    {0x350000, 0xA000, 0xB64008, "fighter_1_table"},
    {0x35A000, 0xB800, 0xB6F808, "fighter_1_hits"},
    {0x360000, 0x78800, 0xB7C808, "group_8_second_at_3456k"},
    {0x367000, 0x3000, 0xBF6008, "fighter_1_data"},
    {0x374000, 0x10000, 0xBFA008, "group_48_first"},
    {0x37D000, 0x18800, 0xC0B808, "group_15_first"},
    {0x380000, 0x139000, 0xC25008, "fighter_2_pak"},
    {0x396000, 0x4C000, 0xD5F008, "group_16_second"},
    {0x39D000, 0x1B000, 0xDAC008, "group_61_second"},
    {0x3B8000, 0x3000, 0xDC8008, "group_61_first"},
    {0x3C0000, 0x2000, 0xDCC008, "group_51_second"},
    {0x3C2000, 0x1800, 0xDCF808, "group_51_first"},
    {0x3DA000, 0x25000, 0xDD2008, "group_8_first_at_3944k"},
    {0x3E2000, 0x21000, 0xDF8008, "group_16_first"},
    {0x400000, 0xB9800, 0xE1A808, "group_23_second"},
    {0x410000, 0x7A000, 0xED5008, "group_22_first_taken"},
    {0x44E000, 0x8000, 0xF50008, "group_47_first"},
    {0x4A0000, 0x38000, 0xF59008, "opening_work"},
    {0x4BA000, 0x1D800, 0xF92808, "group_5_second"},
    {0x4D0000, 0xA000, 0xFB1008, "fighter_2_table"},
    {0x4D4000, 0x10800, 0xFBC808, "group_5_first"},
    {0x4D8000, 0x5000, 0xFCE008, "demo_messages"},
    {0x4DA000, 0xB800, 0xFD4808, "fighter_2_hits"},
    {0x4E7000, 0x3000, 0xFE1008, "fighter_2_data"},
    {0x500000, 0x5D800, 0xFE5808, "stage_models"},
    {0x560000, 0x11800, 0x1044808, "group_2_first"},
    {0x572000, 0x29000, 0x1057008, "group_1_first"},
    {0x59A000, 0x3C000, 0x1081008, "group_11_first"},
    {0x59B000, 0x10800, 0x10BE808, "group_10_first"},
    {0x5AC000, 0x2800, 0x10D0808, "group_35_first"},
    {0x5E0000, 0xCB000, 0x10D4008, "stage_pictures"},
    {0x5F0000, 0x1000, 0x11A0008, "group_65_first"},
    {0x6AC000, 0x4B000, 0x11A2008, "group_2_second"},
    {0x6F8000, 0x54000, 0x11EE008, "group_1_second"},
    {0x708000, 0xA800, 0x1243808, "group_11_second"},
    {0x718000, 0x1B800, 0x124F808, "faces_1_1"},
    {0x734000, 0x1B800, 0x126C808, "faces_1_2"},
    {0x74C000, 0x1D800, 0x1289808, "group_17_first"},
    {0x750000, 0x1B800, 0x12A8808, "faces_1_3"},
    {0x76C000, 0x1B800, 0x12C5808, "faces_2_1"},
    {0x788000, 0x1B800, 0x12E2808, "faces_2_2"},
    {0x7A4000, 0x1B800, 0x12FF808, "faces_2_3"},
    {0x7C0000, 0x34000, 0x131C008, "group_6_first"},
    {0x820000, 0xDD800, 0x1351808, "glyphs"},
    {0x8FD800, 0x800, 0x1430808, "blank_glyph"},
    {0x8FE000, 0x2000, 0x1432008, "font_work"},
    {0x900000, 0xAE800, 0x1435808, "sound_bank_1"},
    {0x980000, 0xAE800, 0x14E5808, "sound_bank_2"},
    {0x9E0000, 0x120000, 0x1595008, "card_data"},
    {0xB00000, 0x1A8000, 0x16B6008, "unpack_scratch"},
};

static uint8_t* spot_place(int spot) {
    return gmem_base() + gmem_load_spots[spot].place;
}

// The byte at a load distance in a spot, the distance already known to lie within the spot.
static uint8_t* spot_byte(int spot, int32_t distance) {
    return spot_place(spot) + (uint32_t(distance) - uint32_t(gmem_load_spots[spot].distance));
}

// The last row for which at_or_below(row) holds, or -1: the rows are sorted by distance and by
// place, so it holds for a first run of rows.
template <typename Test> static int last_row_where(Test at_or_below) {
    int low = 0, high = GREF_SPOTS; // the answer + 1 lies in [low, high]
    while (low < high) {
        int middle = (low + high) / 2;
        if (at_or_below(gmem_load_spots[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

int gmem_spot_by_distance(int32_t distance) {
    int last = last_row_where([=](const LoadSpot& row) { return row.distance <= distance; });
    // From there downwards, the first that covers it: the covering spot with the greatest start.
    for (int n = last; n >= 0; n--) {
        if (uint32_t(distance) - uint32_t(gmem_load_spots[n].distance) < gmem_load_spots[n].size) return n;
    }
    return -1;
}

int gmem_spot_of(const void* address) {
    uintptr_t base = reinterpret_cast<uintptr_t>(gmem_base()), a = reinterpret_cast<uintptr_t>(address);
    if (!base || a < base + GREF_FIRST_SPOT_PLACE || a >= base + GREF_SPOTS_END) return -1;
    uint32_t offset = uint32_t(a - base);
    int n = last_row_where([=](const LoadSpot& row) { return row.place <= offset; });
    if (n >= 0 && offset - gmem_load_spots[n].place < gmem_load_spots[n].size) return n;
    return -1;
}

uint8_t* load_spot(int32_t distance) {
    int spot = gmem_spot_by_distance(distance);
    if (spot < 0) {
        log_line("load_spot: no spot holds the distance %d from the load area", distance);
        return nullptr;
    }
    return spot_byte(spot, distance);
}

int32_t load_distance(const void* address) {
    int spot = gmem_spot_of(address);
    if (spot < 0) {
        log_line("load_distance: a byte in no spot");
        return 0;
    }
    uint32_t offset = uint32_t(static_cast<const uint8_t*>(address) - spot_place(spot));
    return int32_t(uint32_t(gmem_load_spots[spot].distance) + offset);
}

uint8_t* deref(GameRef ref) {
    if (!ref) return nullptr;
    if ((ref & 0xFE000000u) == GREF_BLOCK) return gmem_base() + (ref & 0x1FFFFFFu);
    if ((ref & 0xF0000000u) == GREF_SPOT) {
        uint32_t spot = (ref >> 21) & 0x7F, offset = ref & 0x1FFFFF;
        if (spot < GREF_SPOTS && offset < gmem_load_spots[spot].size) return spot_place(int(spot)) + offset;
        if (spot < GREF_SPOTS && spot != GREF_UNPACK_SCRATCH_SPOT)
            return load_spot(int32_t(uint32_t(gmem_load_spots[spot].distance) + offset));
        log_line("a file reference past the unpacked pictures' end, or of no spot: %u, %u", spot, offset);
        return nullptr;
    }
    // A constant reference past the image's end names no byte of the program's: refused
    // rather than read outside the image. The end itself stays valid, as an end of a range.
    if ((ref & 0xFF000000u) == GREF_CONST && (ref & 0xFFFFFFu) <= GREF_CONST_IMAGE_SIZE)
        return const_cast<uint8_t*>(gmem_const_image()) + (ref & 0xFFFFFFu);
    log_line("deref: %08X is no reference of the game's", ref);
    return nullptr;
}

GameRef gmem_ref_of_plain(const void* address) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (!a) return 0;
    uintptr_t base = reinterpret_cast<uintptr_t>(gmem_base());
    if (base && a >= base && a - base < GMEM_RESERVED) return GREF_BLOCK | uint32_t(a - base);
    uintptr_t image = reinterpret_cast<uintptr_t>(gmem_const_image());
    if (a >= image && a - image < GREF_CONST_IMAGE_SIZE) return GREF_CONST | uint32_t(a - image);
    log_line("ref_of: a byte of no place of the game's");
    return 0;
}

GameRef ref_of(const void* address) {
    int spot = gmem_spot_of(address);
    if (spot >= 0) {
        uint32_t offset = uint32_t(static_cast<const uint8_t*>(address) - spot_place(spot));
        return (uint32_t(spot | 0x300) << 21) | offset;
    }
    return gmem_ref_of_plain(address);
}

// The bytes that remain in a distance's spot from that distance on; 0 (logged) for no spot.
static uint32_t spot_bytes_left(int32_t distance, uint8_t** place) {
    *place = load_spot(distance);
    if (!*place) return 0;
    const LoadSpot& row = gmem_load_spots[gmem_spot_by_distance(distance)];
    return row.size - (uint32_t(distance) - uint32_t(row.distance));
}

void gmem_copy_spot_data(int32_t to_distance, int32_t from_distance) {
    uint8_t *to, *from;
    uint32_t to_left = spot_bytes_left(to_distance, &to);
    uint32_t from_left = spot_bytes_left(from_distance, &from);
    uint32_t count = to_left < from_left ? to_left : from_left;
    if (count) memmove(to, from, count); // both may lie in one spot
}

void gmem_move_spot_data(int32_t to_distance, int32_t from_distance, uint32_t length) {
    for (int n = 0; n < int(GREF_UNPACK_SCRATCH_SPOT); n++) {
        const LoadSpot& source = gmem_load_spots[n];
        uint32_t into = uint32_t(source.distance) - uint32_t(from_distance);
        if (source.distance < from_distance || into >= length) continue;
        int32_t target_distance = int32_t(uint32_t(to_distance) + into);
        int target = gmem_spot_by_distance(target_distance);
        if (target < 0 || gmem_load_spots[target].distance != target_distance) continue;
        uint32_t count =
            source.size < gmem_load_spots[target].size ? source.size : gmem_load_spots[target].size;
        if (count > length - into) count = length - into;
        memmove(spot_place(target), spot_place(n), count);
    }
}

uint8_t* gmem_unpack_scratch(void) {
    return spot_place(GREF_UNPACK_SCRATCH_SPOT);
}
