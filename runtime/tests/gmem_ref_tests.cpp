// Game references and load spots: every form of deref and ref_of with their log lines, the
// spot searches, and the copies between spots.
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/tests/gmem_test_support.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Checks the translation between packed 32-bit game references, addresses in the reserved memory
// block or the constant image, and signed distances from the load area. A table written out as
// text is first compared with the live spot table, since the later tests take places and sizes
// from that table. The fixture reserves the memory and marks the log before each of its tests, so
// a test can demand the exact log lines its calls produced, or none. Copies and moves between
// spots come last; they write into the shared block and clear most of what they wrote when done.
struct GameRefs : testing::Test {
    uint8_t* base = nullptr;
    const uint8_t* image = nullptr;
    // The mark comes last, so log lines written while reserving the memory don't count against the
    // test. The assertion stops the set-up before the base is used if the reservation fails.
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        base = gmem_base();
        image = gmem_const_image();
        test_log_mark();
    }
    static uint8_t* spot(int n) { return gmem_base() + gmem_load_spots[n].place; }
};

// The load spots as the state-by-name tables name the game memory's areas: spot_<name>, place
// (hexadecimal) and size (decimal).
const char* const SPOT_AREAS =
    "spot_system_settings 1DF808/18432, spot_heap 1E5808/18432, spot_debug_pictures 1EB008/8192, "
    "spot_font 1EE808/133120, spot_title_pictures 210008/204800, spot_title_models 243008/4096, "
    "spot_challenger_pictures 245008/32768, spot_challenger_models 24E008/45056, spot_bars_pictures "
    "25A008/8192, spot_bars_models 25D808/34816, spot_load_area_start 267008/1282048, spot_group_8_second "
    "3A1808/493568, spot_group_8_first 41B008/151552, spot_group_22_second 441808/22528, spot_group_22_first "
    "448008/499712, spot_queued_fighter_table 4C3008/40960, spot_queued_fighter_hits 4CE808/47104, "
    "spot_queued_fighter_data 4DB008/12288, spot_fighter_1_pak 4DF008/1282048, spot_group_12_first "
    "619808/88064, spot_group_3_first 630808/43008, spot_group_3_third 63C808/215040, spot_group_13_second "
    "672008/389120, spot_group_56_first 6D2008/225280, spot_group_13_first 70A008/94208, "
    "spot_group_62_second "
    "722008/221184, spot_group_14_second 759008/278528, spot_group_4_second 79E008/200704, "
    "spot_group_62_first "
    "7D0808/817152, spot_group_4_first 899808/141312, spot_group_14_first 8BD808/108544, spot_win_quotes "
    "8D9008/475136, spot_group_15_second 94E008/458752, spot_group_4_third 9BF008/1720320, "
    "spot_fighter_1_table "
    "B64008/40960, spot_fighter_1_hits B6F808/47104, spot_group_8_second_at_3456k B7C808/493568, "
    "spot_fighter_1_data BF6008/12288, spot_group_48_first BFA008/65536, spot_group_15_first C0B808/100352, "
    "spot_fighter_2_pak C25008/1282048, spot_group_16_second D5F008/311296, spot_group_61_second "
    "DAC008/110592, spot_group_61_first DC8008/12288, spot_group_51_second DCC008/8192, spot_group_51_first "
    "DCF808/6144, spot_group_8_first_at_3944k DD2008/151552, spot_group_16_first DF8008/135168, "
    "spot_group_23_second E1A808/759808, spot_group_22_first_taken ED5008/499712, spot_group_47_first "
    "F50008/32768, spot_opening_work F59008/229376, spot_group_5_second F92808/120832, spot_fighter_2_table "
    "FB1008/40960, spot_group_5_first FBC808/67584, spot_demo_messages FCE008/20480, spot_fighter_2_hits "
    "FD4808/47104, spot_fighter_2_data FE1008/12288, spot_stage_models FE5808/382976, spot_group_2_first "
    "1044808/71680, spot_group_1_first 1057008/167936, spot_group_11_first 1081008/245760, "
    "spot_group_10_first "
    "10BE808/67584, spot_group_35_first 10D0808/10240, spot_stage_pictures 10D4008/831488, "
    "spot_group_65_first "
    "11A0008/4096, spot_group_2_second 11A2008/307200, spot_group_1_second 11EE008/344064, "
    "spot_group_11_second 1243808/43008, spot_faces_1_1 124F808/112640, spot_faces_1_2 126C808/112640, "
    "spot_group_17_first 1289808/120832, spot_faces_1_3 12A8808/112640, spot_faces_2_1 12C5808/112640, "
    "spot_faces_2_2 12E2808/112640, spot_faces_2_3 12FF808/112640, spot_group_6_first 131C008/212992, "
    "spot_glyphs 1351808/907264, spot_blank_glyph 1430808/2048, spot_font_work 1432008/8192, "
    "spot_sound_bank_1 1435808/714752, spot_sound_bank_2 14E5808/714752, spot_card_data 1595008/1179648, "
    "spot_unpack_scratch 16B6008/1736704";

// Parses the text list entry by entry and compares each with the table row of the same index, so
// order matters as much as content. For "spot_heap 1E5808/18432, " the scan yields the name heap,
// place 0x1E5808 and size 18432, consuming 22 characters before the separator is skipped.
TEST(LoadSpotTable, AgreesWithTheNamedAreasAndIsOrdered) {
    int n = 0;
    for (const char* p = SPOT_AREAS; *p; n++) {
        char name[64];
        unsigned place, size;
        int used = 0;
        // The %n stores how many characters were read but isn't counted in the result, so a full
        // match returns 3. The width 63 leaves room for the terminator in name.
        ASSERT_EQ(sscanf(p, "spot_%63[a-z0-9_] %x/%u%n", name, &place, &size, &used), 3) << p;
        p += used;
        while (*p == ',' || *p == ' ')
            p++;
        // Must stop the test, not just record a failure, because the next lines index the table
        // with n.
        ASSERT_LT(n, int(GREF_SPOTS));
        EXPECT_STREQ(gmem_load_spots[n].name, name) << n;
        EXPECT_EQ(gmem_load_spots[n].place, place) << n;
        EXPECT_EQ(gmem_load_spots[n].size, size) << n;
    }
    // Catches a table that is longer than the list; the assertion in the loop catches the
    // opposite.
    EXPECT_EQ(n, int(GREF_SPOTS));
    EXPECT_EQ(gmem_load_spots[0].distance, -0x80000);
    EXPECT_EQ(gmem_load_spots[83].distance, 0xB00000);
    // Two orders hold at once: distances rise strictly, and places rise without overlapping.
    // Places may leave gaps between spots, while console ranges measured by distance may overlap,
    // so only the start distances are compared.
    for (int i = 1; i < int(GREF_SPOTS); i++) {
        EXPECT_LT(gmem_load_spots[i - 1].distance, gmem_load_spots[i].distance) << i;
        EXPECT_LE(gmem_load_spots[i - 1].place + gmem_load_spots[i - 1].size, gmem_load_spots[i].place) << i;
    }
    // The last spot ends where the spot area ends: 0x16B6008 + 0x1A8000 = 0x185E008.
    EXPECT_EQ(gmem_load_spots[83].place + gmem_load_spots[83].size, uint32_t(GREF_SPOTS_END));
    // The three large spots hold less than their console ranges would reach (0x150000), but a
    // spot that starts later covers every distance of that tail.
    for (int n : {10, 18, 40}) {
        // Each of these spots holds 1282048 bytes, which is 0x139000, so the tail runs from there
        // to 0x150000. Probing in steps of 0x800 gives 46 distances per spot, and each must
        // resolve to a spot with a higher index.
        for (int32_t d = gmem_load_spots[n].distance + 0x139000; d < gmem_load_spots[n].distance + 0x150000;
             d += 0x800)
            EXPECT_GT(gmem_spot_by_distance(d), n) << std::hex << d;
    }
}

struct DerefCase {
    GameRef ref;
    // Says which base the offset is added to; NONE expects a null pointer, and the offset is then
    // ignored.
    enum { NONE, BLOCK, IMAGE } kind;
    uint32_t offset; // into the block or the image
    // The exact log line expected, or null when the call must log nothing. Reference 0 is the case
    // that gives null silently; the other refused references each log one line.
    const char* line;
};

TEST_F(GameRefs, DerefOfEachForm) {
    // A spot reference is 0x60000000, the spot index shifted left by 21, and a 21-bit offset. An
    // offset beyond the spot's size isn't refused at once: it is turned into a load distance and
    // looked up again, so it may land in a later spot. From the last spot there is nothing further
    // to reach, hence the separate message for index 83 and above.
    const DerefCase cases[] = {
        {0, DerefCase::NONE, 0, nullptr},
        {0x7E000010, DerefCase::BLOCK, 0x10, nullptr},
        {0x7FFFFFFF, DerefCase::BLOCK, 0x1FFFFFF, nullptr},
        {0x60000000, DerefCase::BLOCK, 0x1DF808, nullptr},
        {0x60000000 | (40u << 21) | 0x123, DerefCase::BLOCK, 0xC25008 + 0x123, nullptr},
        // Past its spot: system_settings + 0x5000 is load distance -0x7B000, heap + 0xFE0.
        {0x60005000, DerefCase::BLOCK, 0x1E5808 + 0xFE0, nullptr},
        // Past card_data (spot 82) into unpack_scratch, which starts at its end.
        {0x60000000 | (82u << 21) | 0x120010, DerefCase::BLOCK, 0x16B6008 + 0x10, nullptr},
        {0x60000000 | (83u << 21) | 0x1A7FFF, DerefCase::BLOCK, 0x16B6008 + 0x1A7FFF, nullptr},
        {0x60000000 | (83u << 21) | 0x1A8000, DerefCase::NONE, 0,
         "a file reference past the unpacked pictures' end, or of no spot: 83, 1736704"},
        {0x60000000 | (84u << 21), DerefCase::NONE, 0,
         "a file reference past the unpacked pictures' end, or of no spot: 84, 0"},
        {0x6FFFFFFF, DerefCase::NONE, 0,
         "a file reference past the unpacked pictures' end, or of no spot: 127, 2097151"},
        // Past bars_models (-0xC820 + 0x1FFFFF): no spot covers that console address.
        {0x60000000 | (9u << 21) | 0x1FFFFF, DerefCase::NONE, 0,
         "load_spot: no spot holds the distance 2045919 from the load area"},
        {0x7C000000, DerefCase::IMAGE, 0, nullptr},
        {0x7C0030AC, DerefCase::IMAGE, 0x30AC, nullptr},
        {0x7C000000 | 299984, DerefCase::IMAGE, 299984, nullptr}, // the end, as a range's end
        {0x7C000000 | 299985, DerefCase::NONE, 0, "deref: 7C0493D1 is no reference of the game's"},
        {0x7CFFFFFF, DerefCase::NONE, 0, "deref: 7CFFFFFF is no reference of the game's"},
        {0x12345678, DerefCase::NONE, 0, "deref: 12345678 is no reference of the game's"},
        {0x7D000000, DerefCase::NONE, 0, "deref: 7D000000 is no reference of the game's"},
        {0x80000000, DerefCase::NONE, 0, "deref: 80000000 is no reference of the game's"},
    };
    for (const DerefCase& c : cases) {
        // Block and image are separate memory, so the expected pointer is built from the matching
        // base.
        const uint8_t* expected = c.kind == DerefCase::BLOCK   ? base + c.offset
                                  : c.kind == DerefCase::IMAGE ? image + c.offset
                                                               : nullptr;
        EXPECT_EQ(deref(c.ref), expected) << std::hex << c.ref;
        // Reading the lines also moves the mark, so each case sees just its own output.
        EXPECT_EQ(test_log_lines_since_mark(), c.line ? Lines{c.line} : Lines{}) << std::hex << c.ref;
    }
}

// Compares the two ways of making a reference from an address. ref_of prefers the spot form, while
// gmem_ref_of_plain gives the block offset even inside a spot: heap + 0xFE0 is 0x60200FE0 in the
// first and 0x7E1E67E8 in the second. Outside the spots both agree.
TEST_F(GameRefs, RefOfGivesTheSpotFormInsideSpotsAndThePlainFormsElsewhere) {
    struct Case {
        const void* address;
        GameRef ref, plain;
    };
    // Its address lies in neither the block nor the image, so it serves as a pointer the game
    // doesn't own.
    int on_the_stack = 0;
    const Case cases[] = {
        {base + 0x1DF808, 0x60000000, 0x7E1DF808},
        {base + 0x1E5808 + 0xFE0, 0x60200FE0, 0x7E1E67E8},
        {spot(83) + 0x1A7FFF, 0x60000000 | (83u << 21) | 0x1A7FFF, 0x7E000000 | (0x16B6008 + 0x1A7FFF)},
        {base, 0x7E000000, 0x7E000000},
        {base + 0x3000, 0x7E003000, 0x7E003000},
        {base + 0x1E4008, 0x7E1E4008, 0x7E1E4008}, // the gap after system_settings
        {base + 0x1860008, 0x7E000000 | 0x1860008, 0x7E000000 | 0x1860008},
        {base + GMEM_RESERVED - 1, 0x7FFFFFFF, 0x7FFFFFFF},
        {image, 0x7C000000, 0x7C000000},
        {image + 299983, 0x7C000000 | 299983, 0x7C000000 | 299983},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ref_of(c.address), c.ref) << c.address;
        EXPECT_EQ(gmem_ref_of_plain(c.address), c.plain) << c.address;
        EXPECT_EQ(test_log_lines_since_mark(), Lines{}) << c.address;
    }
    // One byte past the image is refused here, although deref accepts the reference 0x7C000000 |
    // 299984 as the end of a range. The conversion is therefore not symmetric at that one address.
    for (const void* nowhere :
         {static_cast<const void*>(&on_the_stack), static_cast<const void*>(image + 299984),
          static_cast<const void*>(base + GMEM_RESERVED)}) {
        EXPECT_EQ(ref_of(nowhere), 0u);
        EXPECT_EQ(gmem_ref_of_plain(nowhere), 0u);
        // Two equal lines are expected because both functions report under the name ref_of.
        EXPECT_EQ(test_log_lines_since_mark(), (Lines{"ref_of: a byte of no place of the game's",
                                                      "ref_of: a byte of no place of the game's"}));
    }
}

// Tries the first and last byte of each spot, where an off-by-one in the bounds would pick a
// neighbour or fall back to the plain form.
TEST_F(GameRefs, RefOfAndDerefRoundTripInEverySpot) {
    for (int n = 0; n < int(GREF_SPOTS); n++) {
        for (uint32_t offset : {0u, gmem_load_spots[n].size - 1}) {
            GameRef ref = ref_of(spot(n) + offset);
            // 0x300 shifted left by 21 is 0x60000000, the spot form's marker. Spot indices stay
            // below 128, so the OR can't disturb those marker bits.
            EXPECT_EQ(ref, (uint32_t(n | 0x300) << 21) | offset) << n;
            EXPECT_EQ(deref(ref), spot(n) + offset) << n;
        }
    }
    EXPECT_EQ(test_log_lines_since_mark(), Lines{});
}

// Where ranges overlap, the later start wins. Spot 0 starts at -0x80000 and is 0x4800 long, so it
// reaches to -0x7B800, yet from -0x7BFE0 on the answer is spot 1. An earlier spot can also come
// back after a shorter one ends: 0x150000 gives 15, but 0x170000 gives 14 again. The integer
// extremes must find nothing rather than wrap into a spot.
TEST_F(GameRefs, SpotByDistanceTakesTheCoveringSpotWithTheGreatestStart) {
    const struct {
        int32_t distance;
        int spot;
    } cases[] = {
        {-0x80001, -1}, {-0x80000, 0},  {-0x7BFE1, 0},  {-0x7BFE0, 1},  {0, 10},         {0x5FFFF, 10},
        {0x60000, 11},  {0x14FFFF, 14}, {0x150000, 15}, {0x170000, 14}, {0x1A0000, -1},  {0x3C1FFF, 44},
        {0x3C2000, 45}, {0xB00000, 83}, {0xCA7FFF, 83}, {0xCA8000, -1}, {INT32_MAX, -1}, {INT32_MIN, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gmem_spot_by_distance(c.distance), c.spot) << std::hex << c.distance;
}

// Works on addresses, not distances, so places never overlap and the answer is unique. Spot 0 ends
// at 0x1DF808 + 0x4800 = 0x1E4008, which is already in the gap and gives -1.
TEST_F(GameRefs, SpotOfFindsThePlaceThatHoldsAnAddress) {
    const struct {
        uint32_t offset;
        int spot;
    } cases[] = {
        {0x1DF807, -1}, {0x1DF808, 0},   {0x1E4007, 0},   {0x1E4008, -1}, {0x1E5808, 1},
        {0x267008, 10}, {0x185E007, 83}, {0x185E008, -1}, {0x3000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gmem_spot_of(base + c.offset), c.spot) << std::hex << c.offset;
    EXPECT_EQ(gmem_spot_of(nullptr), -1);
    EXPECT_EQ(gmem_spot_of(image), -1);
}

// Distance 0 is a valid result for the load area's start but also what load_distance returns on
// failure, so the log line is what tells the two apart.
TEST_F(GameRefs, LoadSpotAndLoadDistanceTranslateBothWays) {
    EXPECT_EQ(load_spot(-0x7B000), base + 0x1E5808 + 0xFE0);
    EXPECT_EQ(load_spot(0x60000), spot(11));
    EXPECT_EQ(load_spot(0x5FFFF), spot(10) + 0x5FFFF);
    EXPECT_EQ(load_distance(base + 0x1E5808 + 0xFE0), -0x7B000);
    EXPECT_EQ(load_distance(spot(83) + 0x10), 0xB00010);
    EXPECT_EQ(test_log_lines_since_mark(), Lines{});

    EXPECT_EQ(load_spot(-0x80001), nullptr);
    EXPECT_EQ(test_log_lines_since_mark(),
              Lines{"load_spot: no spot holds the distance -524289 from the load area"});
    EXPECT_EQ(load_distance(base + 0x3000), 0);
    EXPECT_EQ(test_log_lines_since_mark(), Lines{"load_distance: a byte in no spot"});
    EXPECT_EQ(gmem_unpack_scratch(), base + 0x16B6008);
}

// The destination distance comes first, then the source. Each start distance picks its spot, and
// the length is the smaller of what remains in the two spots from there.
TEST_F(GameRefs, CopySpotDataCopiesWhatBothSpotsHold) {
    // title_models (0x1000 bytes) into debug_pictures at 0x1800: 0x800 bytes remain there.
    uint8_t* from = spot(5);
    // debug_pictures holds 0x2000 bytes, so starting at 0x1800 leaves 0x800, less than the 0x1000
    // of the source.
    uint8_t* to = spot(2) + 0x1800;
    for (int i = 0; i < 0x1000; i++)
        from[i] = uint8_t(i * 7 + 1);
    memset(spot(2), 0, 0x2000);
    spot(2)[0x2000] = 0xEE; // the byte after debug_pictures' place
    gmem_copy_spot_data(-0x77800 + 0x1800, -0x21EE0);
    EXPECT_EQ(memcmp(to, from, 0x800), 0);
    // The bytes just before and just after the copied range must keep their values.
    EXPECT_EQ(spot(2)[0x17FF], 0);
    EXPECT_EQ(spot(2)[0x2000], 0xEE);
    EXPECT_EQ(test_log_lines_since_mark(), Lines{});

    // The source's end limits too: title_models from 0x100 on.
    memset(spot(2), 0, 0x2000);
    // From 0x100 on, title_models has 0xF00 bytes left. The source spot is chosen by the start
    // distance alone, so the copy runs on in title_models' own place although a later spot
    // overlaps its last distances.
    gmem_copy_spot_data(-0x77800, -0x21EE0 + 0x100);
    EXPECT_EQ(memcmp(spot(2), from + 0x100, 0xF00), 0);
    EXPECT_EQ(spot(2)[0xF00], 0);

    // Where two console ranges overlap, the later spot holds the distance: title_models + 0xFF0
    // is challenger_pictures + 0x1B0.
    memset(spot(2), 0, 0x2000);
    spot(6)[0x1B0] = 0x5C;
    gmem_copy_spot_data(-0x77800, -0x21EE0 + 0xFF0);
    EXPECT_EQ(spot(2)[0], 0x5C);
    spot(6)[0x1B0] = 0;

    // Inside one spot, overlapping.
    gmem_copy_spot_data(-0x21EE0 + 1, -0x21EE0);
    EXPECT_EQ(from[1], 1);
    EXPECT_EQ(from[0xFFF], uint8_t(0xFFE * 7 + 1));

    memset(spot(2), 0, 0x2000);
    // Distance 0x1A0000 (1703936) belongs to no spot. It is tried once as destination and once as
    // source; each call logs one line and copies nothing.
    gmem_copy_spot_data(0x1A0000, -0x21EE0);
    gmem_copy_spot_data(-0x77800, 0x1A0000);
    EXPECT_EQ(spot(2)[0], 0);
    EXPECT_EQ(test_log_lines_since_mark(),
              (Lines{"load_spot: no spot holds the distance 1703936 from the load area",
                     "load_spot: no spot holds the distance 1703936 from the load area"}));
    spot(2)[0x2000] = 0;
}

// The move works spot by spot: a source spot is copied when its distance plus the shift, here
// 0x300000, equals another spot's start. The length is limited by source size, target size and the
// area given.
TEST_F(GameRefs, MoveSpotDataCopiesSpotsThatLandExactlyOnASpotStart) {
    // The game's move of the load area's high parts: 0x130000 bytes from 0x60000 to 0x360000.
    const int sources[] = {11, 12, 13, 14, 15, 16, 17};
    const int targets[] = {36, 46, 48, 49, 50};
    // Each source gets its own fill value, 0x4B for spot 11 up to 0x51 for spot 17, so a target
    // shows which spot was copied into it.
    for (int s : sources)
        memset(spot(s), 0x40 + s, gmem_load_spots[s].size);
    for (int t : targets)
        memset(spot(t), 0, gmem_load_spots[t].size);

    gmem_move_spot_data(0x360000, 0x60000, 0x130000);

    auto all = [](const uint8_t* p, uint32_t n, uint8_t value) {
        for (uint32_t i = 0; i < n; i++)
            if (p[i] != value) return false;
        return true;
    };
    EXPECT_TRUE(all(spot(36), 0x78800, 0x40 + 11)); // group_8_second -> its copy at 3456k
    EXPECT_TRUE(all(spot(46), 0x25000, 0x40 + 12)); // group_8_first -> its copy at 3944k
    EXPECT_TRUE(all(spot(48), 0x5800, 0x40 + 13));  // the smaller spot's size
    // Spot 13 has 0x5800 bytes but spot 48 has 0xB9800, so the rest of the larger target must stay
    // zero.
    EXPECT_TRUE(all(spot(48) + 0x5800, 0xB9800 - 0x5800, 0));
    EXPECT_TRUE(all(spot(49), 0x7A000, 0x40 + 14));
    // Spots 15 to 17 land inside spot 50 and 49, not at a start: nothing.
    EXPECT_TRUE(all(spot(50), 0x8000, 0));

    // The area's length limits the copy.
    memset(spot(36), 0, 0x78800);
    gmem_move_spot_data(0x360000, 0x60000, 0x1000);
    EXPECT_TRUE(all(spot(36), 0x1000, 0x40 + 11));
    EXPECT_TRUE(all(spot(36) + 0x1000, 0x78800 - 0x1000, 0));

    // unpack_scratch is never a source.
    memset(spot(83), 0x77, 0x100);
    memset(spot(82), 0, 0x100);
    // The shift of -0x120000 would land spot 83 exactly on the start of spot 82, so a match on
    // starts alone would copy it. The target staying zero shows that the source is excluded.
    gmem_move_spot_data(0x9E0000, 0xB00000, 0x1A8000);
    EXPECT_TRUE(all(spot(82), 0x100, 0));
    EXPECT_EQ(test_log_lines_since_mark(), Lines{});

    // Zeroes the filled spots again, so the patterns don't carry over into a test that uses the
    // same block.
    for (int s : sources)
        memset(spot(s), 0, gmem_load_spots[s].size);
    for (int t : targets)
        memset(spot(t), 0, gmem_load_spots[t].size);
    memset(spot(83), 0, 0x100);
}

} // namespace
