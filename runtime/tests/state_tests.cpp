// The state stream over buffers and files.
#include "runtime/state.h"
#include "runtime/game.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>

namespace {

// Raw bytes go in with no length or tag between them, so the reader has to ask for the same sizes
// in the same order as the writer. The word lands lowest byte first, as it lies in memory.
TEST(StateStream, BytesGoBothWaysThroughABuffer) {
    StateBuffer buffer = {};
    StateStream out = state_stream_for_buffer(&buffer, 1);
    EXPECT_EQ(state_stream_writing(&out), 1);
    uint32_t word = 0x11223344;
    char text[5] = "abcd";
    state_stream_bytes(&out, &word, 4);
    state_stream_bytes(&out, text, 5);
    // A length of 0 is allowed even with a null address: it leaves the stream ok and adds nothing,
    // so the length checked below is 4 + 5 = 9.
    state_stream_bytes(&out, nullptr, 0);
    EXPECT_EQ(out.ok, 1);
    ASSERT_EQ(buffer.length, 9u);
    EXPECT_EQ(memcmp(buffer.data,
                     "\x44\x33\x22\x11"
                     "abcd",
                     9),
              0);

    StateStream in = state_stream_for_buffer(&buffer, 0);
    EXPECT_EQ(state_stream_writing(&in), 0);
    uint32_t word_back = 0;
    char text_back[5] = {};
    state_stream_bytes(&in, &word_back, 4);
    state_stream_bytes(&in, text_back, 5);
    EXPECT_EQ(in.ok, 1);
    EXPECT_EQ(word_back, word);
    EXPECT_STREQ(text_back, "abcd");
    state_buffer_free(&buffer);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
}

TEST(StateStream, AReadPastTheEndFailsAndStopsEveryLaterTransfer) {
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    // The buffer points at a local array rather than at memory the stream made, so this test ends
    // without state_buffer_free.
    StateBuffer buffer = {bytes, sizeof bytes, sizeof bytes, 0};
    StateStream in = state_stream_for_buffer(&buffer, 0);
    uint8_t four[4];
    state_stream_bytes(&in, four, 4);
    EXPECT_EQ(in.ok, 1);
    uint8_t three[3] = {9, 9, 9};
    // Four of the six bytes are gone, so 2 remain and a request for 3 fails as a whole. The 2 are
    // not handed over, and the read position stays at 4.
    state_stream_bytes(&in, three, 3);
    EXPECT_EQ(in.ok, 0);
    EXPECT_EQ(memcmp(three, "\x09\x09\x09", 3), 0) << "nothing is read from a short buffer";
    uint8_t one = 9;
    state_stream_bytes(&in, &one, 1); // would fit, but the stream has failed
    EXPECT_EQ(one, 9);
    EXPECT_EQ(buffer.read_position, 4u);
}

// Clearing ok by hand stands for an earlier failure. Each kind of transfer (bytes, pages, place)
// has to look at ok itself, since one that didn't would leave something in the buffer. The page's
// first byte is not zero, so it could not pass as an empty page.
TEST(StateStream, AFailedStreamWritesNothing) {
    StateBuffer buffer = {};
    StateStream out = state_stream_for_buffer(&buffer, 1);
    out.ok = 0;
    uint8_t page[STATE_PAGE] = {1};
    state_stream_bytes(&out, page, 8);
    state_stream_pages(&out, page, sizeof page);
    game_set_main_loop_place(2);
    state_stream_place(&out);
    EXPECT_EQ(buffer.length, 0u);
    state_buffer_free(&buffer);
}

// When a write doesn't fit, the new capacity is twice the length it needs, not twice the old
// capacity: 10 bytes give 20, the 21st byte gives 42, and 21 + 100 bytes give 242.
TEST(StateStream, TheBufferGrowsByDoublingWhatAWriteNeeds) {
    StateBuffer buffer = {};
    StateStream out = state_stream_for_buffer(&buffer, 1);
    uint8_t bytes[100] = {};
    state_stream_bytes(&out, bytes, 10);
    EXPECT_EQ(buffer.capacity, 20u);
    state_stream_bytes(&out, bytes, 10);
    EXPECT_EQ(buffer.capacity, 20u) << "no growth while it fits";
    state_stream_bytes(&out, bytes, 1);
    EXPECT_EQ(buffer.capacity, 42u);
    state_stream_bytes(&out, bytes, 100);
    EXPECT_EQ(buffer.capacity, 2u * (21u + 100u));
    EXPECT_EQ(buffer.length, 121u);
    // A length no buffer could hold fails before anything is read from the address.
    state_stream_bytes(&out, nullptr, SIZE_MAX / 2);
    // Doubling 121 + SIZE_MAX / 2 would wrap round to 240 in size_t, so such a length has to be
    // refused and can't go through the growth rule.
    EXPECT_EQ(out.ok, 0);
    EXPECT_EQ(buffer.length, 121u);
    state_buffer_free(&buffer);
}

// n bytes in pages: which pages hold anything, by page index.
std::vector<uint8_t> paged(size_t n, std::initializer_list<size_t> filled_pages) {
    std::vector<uint8_t> bytes(n, 0);
    for (size_t page : filled_pages) {
        // One byte a little way into the page is enough to make it count as filled. The value page
        // + 1 differs from page to page, so swapped pages would show.
        size_t at = page * STATE_PAGE + 5;
        if (at < n) bytes[at] = uint8_t(page + 1);
        // The very last byte is set too when it falls in a filled page, so a copy that stops early
        // is caught. For 2 * STATE_PAGE + 100 bytes with page 2 filled, that is offset 99 of the
        // short page.
        if (n - 1 >= page * STATE_PAGE && n - 1 < (page + 1) * STATE_PAGE) bytes[n - 1] = 0x77;
    }
    return bytes;
}

// Each page is stored as a flag byte: 0 alone for a page of zeros, or 1 followed by the page's
// bytes. The last page may be short and then stores just the bytes it has.
TEST(StateStream, PagesOfZerosTakeOneFlagByte) {
    struct Case {
        size_t n;
        std::vector<uint8_t> bytes;
        size_t stored; // bytes in the stream
    };
    const size_t P = STATE_PAGE;
    const Case cases[] = {
        {0, {}, 0},
        {1, std::vector<uint8_t>(1, 0), 1},
        {1, std::vector<uint8_t>(1, 5), 2},
        {P, paged(P, {}), 1},
        {P, paged(P, {0}), 1 + P},
        {3 * P, paged(3 * P, {}), 3},
        {3 * P, paged(3 * P, {1}), 3 + P},
        {2 * P + 100, paged(2 * P + 100, {2}), 3 + 100}, // a short last page
        {2 * P + 100, paged(2 * P + 100, {0, 2}), 3 + P + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<uint8_t> bytes = c.bytes;
        StateBuffer buffer = {};
        StateStream out = state_stream_for_buffer(&buffer, 1);
        state_stream_pages(&out, bytes.data(), c.n);
        EXPECT_EQ(out.ok, 1);
        EXPECT_EQ(buffer.length, c.stored);
        // Walks the stored stream from flag to flag, as a reader must, since a flag's offset
        // depends on the pages before it. With pages 0 and 2 of 2 * P + 100 bytes filled, the
        // flags are at 0, 1 + P and 2 + P.
        for (size_t page = 0, at = 0; page * P < c.n; ++page) {
            size_t size = std::min(P, c.n - page * P);
            bool zero = std::all_of(bytes.begin() + page * P, bytes.begin() + page * P + size,
                                    [](uint8_t b) { return !b; });
            EXPECT_EQ(buffer.data[at], zero ? 0 : 1) << "flag of page " << page;
            at += 1 + (zero ? 0 : size);
        }
        std::vector<uint8_t> back(c.n, 0xCC); // whatever was there before
        StateStream in = state_stream_for_buffer(&buffer, 0);
        state_stream_pages(&in, back.data(), c.n);
        EXPECT_EQ(in.ok, 1);
        EXPECT_EQ(back, bytes) << "zero pages are filled with zeros";
        // The reader has to use up exactly what was written, or whatever follows the pages in a
        // stream would be read from the wrong offset.
        EXPECT_EQ(buffer.read_position, buffer.length);
        state_buffer_free(&buffer);
    }
}

TEST(StateStream, FilesCarryTheSameBytesAndAShortFileStopsThePages) {
    TempFolder folder;
    std::string path = folder / "state.bin";
    std::vector<uint8_t> memory = paged(4 * STATE_PAGE, {0, 1, 2, 3});
    uint64_t word = 0x0102030405060708ull;
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    StateStream out = state_stream_for_file(file, 1);
    state_stream_bytes(&out, &word, 8);
    state_stream_pages(&out, memory.data(), memory.size());
    EXPECT_EQ(out.ok, 1);
    fclose(file);
    EXPECT_EQ(read_file(path).size(), 8 + 4 * (1 + STATE_PAGE));

    // Cut inside the second page: the first page arrives, the third and fourth stay as they were.
    std::vector<uint8_t> stored = read_file(path);
    // What is kept is the 8-byte word, the first page with its flag, then the second page's flag
    // and 100 of its bytes. The flag promises a whole page, so the failure comes in the middle of
    // the page's data.
    stored.resize(8 + (1 + STATE_PAGE) + 1 + 100);
    write_file(path, stored);
    file = fopen(path.c_str(), "rb");
    StateStream in = state_stream_for_file(file, 0);
    uint64_t word_back = 0;
    // The fill is neither zero nor a value in memory, so an untouched page can be told from one
    // that was read or cleared.
    std::vector<uint8_t> back(memory.size(), 0xCC);
    state_stream_bytes(&in, &word_back, 8);
    state_stream_pages(&in, back.data(), back.size());
    uint8_t after = 0x5A;
    state_stream_bytes(&in, &after, 1);
    fclose(file);
    EXPECT_EQ(in.ok, 0);
    EXPECT_EQ(word_back, word);
    // Pages 0, 2 and 3 are checked. Page 1, where the file ran out, is left out, so the test sets
    // no rule for what a partly read page holds.
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + STATE_PAGE, memory.begin()));
    EXPECT_TRUE(std::all_of(back.begin() + 2 * STATE_PAGE, back.end(), [](uint8_t b) { return b == 0xCC; }));
    EXPECT_EQ(after, 0x5A);
}

TEST(StateStream, ThePlaceOfTheMainLoopIsFourBytes) {
    game_set_main_loop_place(MAIN_LOOP_FRAME_END);
    StateBuffer buffer = {};
    StateStream out = state_stream_for_buffer(&buffer, 1);
    state_stream_place(&out);
    ASSERT_EQ(buffer.length, 4u);
    EXPECT_EQ(memcmp(buffer.data, "\x02\x00\x00\x00", 4), 0);
    // The place is changed before reading, so the check below passes only if the stream really
    // sets it.
    game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
    StateStream in = state_stream_for_buffer(&buffer, 0);
    state_stream_place(&in);
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    // The read position belongs to the buffer, not the stream, so a second reading stream goes on
    // where the first stopped, here at the end. The failed read must leave the main loop's place
    // as it was.
    StateStream past = state_stream_for_buffer(&buffer, 0);
    game_set_main_loop_place(MAIN_LOOP_START_UP);
    state_stream_place(&past); // nothing left to read
    EXPECT_EQ(past.ok, 0);
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_START_UP);
    state_buffer_free(&buffer);
    // The place is global to the process, so it is put back for the tests that run after this one.
    game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
}

} // namespace
