// The game memory block: reservation, the write watch and the dirty-page map, the initial
// image, the backward word copy.
#include "runtime/gmem.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

// Fixture for the dirty-page tests. Each one starts with a reserved block, an emptied watch and a
// zeroed map, so the pages it finds are those it touched itself.
struct GameMemoryBlock : testing::Test {
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        gmem_collect_dirty_pages(); // whatever was written before is harvested
        // This has to follow the collection, which empties the watch into the map. The other way
        // round, pages written by earlier tests would show up in this one.
        memset(gmem_dirty_pages(), 0, GMEM_PAGES);
    }
    // The query hook outlives a test, so failing_query has to be taken out before the next test
    // relies on the real watch.
    void TearDown() override { gmem_set_write_watch_query(nullptr); }

    // Scans upwards, so the result is ascending without duplicates and can be compared with a list
    // written in that order.
    static std::vector<uint32_t> dirty_pages() {
        std::vector<uint32_t> pages;
        for (uint32_t i = 0; i < GMEM_PAGES; i++)
            if (gmem_dirty_pages()[i]) pages.push_back(i);
        return pages;
    }
};

TEST_F(GameMemoryBlock, SecondReserveKeepsTheBlockAndTheDirtyMap) {
    uint8_t* base = gmem_base();
    for (uint32_t i = 0; i < GMEM_PAGES; i++)
        gmem_dirty_pages()[i] = uint8_t(i % 3 == 0);
    std::vector<uint32_t> before = dirty_pages();
    EXPECT_EQ(gmem_reserve(), 1);
    EXPECT_EQ(gmem_base(), base);
    EXPECT_EQ(dirty_pages(), before);
}

TEST_F(GameMemoryBlock, WriteWatchReportsExactlyThePagesWrittenAndIsReset) {
    uint8_t* base = gmem_base();
    const uint32_t written[] = {0, 1, 77, 3000, GMEM_PAGES - 1};
    for (uint32_t page : written) {
        base[page * GMEM_PAGE + 100] ^= 1;
        base[page * GMEM_PAGE + 101] ^= 1; // a second write to the same page
    }
    base[GMEM_COMMITTED - 1] ^= 1; // the last byte: page 6240 again

    gmem_collect_dirty_pages();
    EXPECT_EQ(dirty_pages(), std::vector<uint32_t>(std::begin(written), std::end(written)));

    // Nothing is written after the first query, so a page that appears now can only come from a
    // watch still holding the old writes.
    memset(gmem_dirty_pages(), 0, GMEM_PAGES);
    gmem_collect_dirty_pages();
    EXPECT_TRUE(dirty_pages().empty()) << "the watch was not reset by the first query";
}

// Page 10 is marked by hand but not written, page 20 is written but not marked; both must be in
// the map afterwards.
TEST_F(GameMemoryBlock, CollectingAddsToTheMapWithoutClearingIt) {
    gmem_dirty_pages()[10] = 1;
    gmem_base()[20 * GMEM_PAGE] ^= 1;
    gmem_collect_dirty_pages();
    EXPECT_EQ(dirty_pages(), (std::vector<uint32_t>{10, 20}));
}

struct QueryCall {
    unsigned flags;
    void* base;
    size_t size;
    uintptr_t capacity;
};
static QueryCall g_call;

// Records its arguments and reports failure by a nonzero result, leaving the address list and the
// count as they were. On entry the count holds the list's capacity.
static unsigned failing_query(unsigned flags, void* base, size_t size, void**, uintptr_t* count,
                              unsigned long*) {
    g_call = {flags, base, size, *count};
    return 1;
}

// Without a list of written pages the collection cannot tell which ones changed, so it has to take
// them all as dirty.
TEST_F(GameMemoryBlock, FailedQueryMarksEveryPageDirty) {
    gmem_set_write_watch_query(failing_query);
    gmem_collect_dirty_pages();
    EXPECT_EQ(dirty_pages().size(), size_t(GMEM_PAGES));
    // It asked for the whole committed block, with room for every page, resetting the watch.
    EXPECT_EQ(g_call.flags, 1u);
    EXPECT_EQ(g_call.base, gmem_base());
    EXPECT_EQ(g_call.size, size_t(GMEM_COMMITTED));
    EXPECT_EQ(g_call.capacity, uintptr_t(6241));
}

TEST_F(GameMemoryBlock, MarkAllDirtySetsEveryByte) {
    gmem_mark_all_dirty();
    EXPECT_EQ(dirty_pages().size(), size_t(GMEM_PAGES));
}

// The copy rows of the initial image, as the game's initialized globals lie: block offset and
// length, hexadecimal.
const char* const INITIAL_ROWS =
    "3004 (4), 3008 (10), 5000 (17F), 7000 (FA), 70FC (2), 7104 (52C), 7634 (5A), 7690 (1D5), 7868 (1A), "
    "7884 (1A), 78A0 (2B), 78CC (2B), 78F8 (A25), 8320 (15), 8338 (1195), 94D0 (18), 94E8 (769), 9C54 (5F), "
    "9CB4 (2859), C510 (52C), CA64 (5), CA6C (2A), CA98 (570), D01C (4), D024 (424), D9000 (6C), D906C (9D), "
    "E5000 (8), E5008 (4), E500C (20), E5038 (8), E5048 (50), E7000 (40), E7040 (40), E7080 (6C), 108000 "
    "(1), "
    "10A018 (C), 1DB008 (15)";

TEST(GameMemoryInitialImage, RowsAreTheGameInitializedGlobals) {
    std::vector<std::pair<uint64_t, uint64_t>> expected;
    for (const char* p = INITIAL_ROWS; *p;) {
        unsigned offset, length;
        int used = 0;
        // The %n is not counted in the result. "3004 (4)" gives 2, with offset 0x3004, length 4
        // and used 8, which moves p on to the comma.
        ASSERT_EQ(sscanf(p, "%x (%x)%n", &offset, &length, &used), 2);
        expected.push_back({offset, length});
        p += used;
        while (*p == ',' || *p == ' ')
            p++;
    }
    ASSERT_EQ(expected.size(), size_t(GMEM_INIT_ROWS));
    for (unsigned i = 0; i < GMEM_INIT_ROWS; i++) {
        EXPECT_EQ(gmem_init_rows[i].offset, expected[i].first) << "row " << i;
        EXPECT_EQ(gmem_init_rows[i].length, expected[i].second) << "row " << i;
        EXPECT_NE(gmem_init_rows[i].bytes, nullptr) << "row " << i;
    }
    // Every word row that is known lies among the small globals.
    for (const GmemInitWord& word : gmem_init_words)
        if (word.offset) {
            // The upper bound is the last word of row D024: 0xD024 + 0x424 is 0xD448, and four
            // bytes back is 0xD444.
            EXPECT_TRUE(word.offset >= 0x3008 && word.offset <= 0xD444) << std::hex << word.offset;
        }
}

TEST(GameMemoryInitialImage, CopiesRowsThenStoresWordsOverThem) {
    ASSERT_EQ(gmem_reserve(), 1);
    uint8_t* base = gmem_base();
    memset(base, 0xAA, 0x1DC000); // every row lies below; the copies must replace this
    gmem_load_initial_image();

    uint32_t word;
    memcpy(&word, base + 0x3008, 4);
    EXPECT_EQ(word, 0x7C01EA20u) << "a copy came after the word stores";
    memcpy(&word, base + 0x3010, 4);
    EXPECT_EQ(word, 0x7E137888u);
    memcpy(&word, base + 0x7040, 4);
    EXPECT_EQ(word, 0x7E0070A4u);

    // Marks the bytes under word stores, where the row's own bytes need not stand any more. Word
    // rows with offset zero mark bytes 0 to 3, which lie outside the copied rows.
    std::vector<bool> stored(0x1DC000);
    for (const GmemInitWord& word_row : gmem_init_words)
        for (int i = 0; i < 4; i++)
            stored[word_row.offset + i] = true;
    for (const GmemInitRow& row : gmem_init_rows)
        for (uint64_t i = 0; i < row.length; i++)
            if (!stored[row.offset + i]) {
                ASSERT_EQ(base[row.offset + i], row.bytes[i]) << std::hex << row.offset + i;
            }
    EXPECT_EQ(base[0x3000], 0xAA) << "a byte outside the rows was written";
    // Row 3008 is 0x10 bytes long, so 0x3018 is the first byte after it.
    EXPECT_EQ(base[0x3018], 0xAA);
    EXPECT_EQ(base[0x1DB008 + 0x15], 0xAA);
    // The block is shared by the tests of the process, so the image and the filler are cleared
    // away.
    memset(base, 0, 0x1DC000);
}

TEST(CopyWordsBackward, CopiesWholeWordsLastFirst) {
    struct Case {
        uint32_t to, from, length;
    };
    const Case cases[] = {
        {4, 0, 16},  // overlapping, to a higher place: must come out right
        {0, 8, 8},   // apart
        {0, 16, 10}, // the 2-byte remainder stays
        {0, 16, 3},  // nothing at all
    };
    for (const Case& c : cases) {
        uint8_t buffer[32], expected[32];
        for (int i = 0; i < 32; i++)
            buffer[i] = uint8_t(i + 1);
        memcpy(expected, buffer, 32);
        // Must run before the copy, since it reads the untouched buffer. The rounding to whole
        // words turns length 10 into 8 and length 3 into 0.
        memmove(expected + c.to, buffer + c.from, c.length / 4 * 4);
        // In the case {4, 0, 16} the word at 12 goes to 16 first, then the one at 8 to 12.
        // Starting from the low end would overwrite the word at 4 before it was read.
        gmem_copy_words_backward(buffer + c.to, buffer + c.from, c.length);
        EXPECT_EQ(memcmp(buffer, expected, 32), 0) << c.to << " " << c.from << " " << c.length;
    }
}

} // namespace
