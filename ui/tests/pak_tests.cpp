// The general pack reader against packs made by the tests' own writer: what it lists and what
// it refuses (a pack is taken whole or not at all).
#include "ui/pak.h"
#include "tools/pak_writer.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

using pak_writer::Entry;

// Copies the characters without the closing NUL, so an entry's size is its text's length:
// "second!" gives 7 bytes.
std::vector<uint8_t> bytes_of(const char* text) {
    return std::vector<uint8_t>(text, text + strlen(text));
}

// The payloads are 5, 7 and 1 bytes, 13 in total, which the tests count back from the pack's end.
// Only the middle entry has keys, so a reader that forgets to step over them goes wrong at the
// third entry and not before.
std::vector<Entry> three_entries(void) {
    return {{"a.png", bytes_of("first"), {}},
            {"B.ttf", bytes_of("second!"), {7, 8, 9}},
            {"c.wav", bytes_of("3"), {}}};
}

int read_all(const std::vector<uint8_t>& pack, PakEntry* out, int maximum) {
    return pak_read_directory(pack.data(), pack.size(), out, maximum);
}

TEST(PakReader, ListsEveryEntrySkippingKeys) {
    // The two -1 arguments leave the entry count and the directory size as the writer works them
    // out; other tests put false values there.
    const std::vector<uint8_t> pack = pak_writer::pack(three_entries(), -1, -1, 0xDEADBEEF);
    PakEntry e[8];
    ASSERT_EQ(read_all(pack, e, 8), 3) << "the header's last four bytes may hold anything";
    EXPECT_STREQ(e[0].name, "a.png");
    EXPECT_STREQ(e[1].name, "B.ttf");
    EXPECT_STREQ(e[2].name, "c.wav");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e[1].bytes), e[1].size), "second!");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e[2].bytes), e[2].size), "3")
        << "three keys move the next entry 24 bytes further";
    // The three payloads lie at the end in entry order, so the first begins 5 + 7 + 1 = 13 bytes
    // before the end. The records hold pointers into the pack, so the vector must outlive them.
    EXPECT_EQ(e[0].bytes, pack.data() + pack.size() - 13) << "records point into the caller's buffer";
    EXPECT_EQ(read_all(pack, e, 2), 2) << "no more than the caller's maximum";
}

TEST(PakReader, RefusedPacksGiveNothing) {
    const std::vector<uint8_t> good = pak_writer::pack(three_entries());
    PakEntry e[4];
    EXPECT_EQ(pak_read_directory(nullptr, 100, e, 4), 0);
    EXPECT_EQ(pak_read_directory(good.data(), 15, e, 4), 0) << "shorter than the header";
    std::vector<uint8_t> magic = good;
    magic[3] = '4';
    EXPECT_EQ(read_all(magic, e, 4), 0);
    // The header takes 16 bytes, so size - 16 is the largest directory that can follow it and size
    // - 15 reaches one byte past the file.
    const std::vector<uint8_t> too_big = pak_writer::pack(three_entries(), -1, int64_t(good.size()) - 15);
    EXPECT_EQ(read_all(too_big, e, 4), 0) << "a directory one byte larger than the file allows";
    const std::vector<uint8_t> just = pak_writer::pack(three_entries(), -1, int64_t(good.size()) - 16);
    EXPECT_EQ(read_all(just, e, 4), 3) << "a directory up to the file's end is allowed";
    EXPECT_EQ(read_all(pak_writer::pack({}), e, 4), 0) << "no entries";
    // The output array has room for 4, so the refusal comes from the missing fourth record and not
    // from the caller's maximum.
    EXPECT_EQ(read_all(pak_writer::pack(three_entries(), 4), e, 4), 0) << "more entries counted than listed";
    EXPECT_EQ(read_all(pak_writer::pack(three_entries(), 100000), e, 4), 0) << "more than 99999 counted";
    EXPECT_EQ(read_all(pak_writer::pack(three_entries(), -1, 0x4000000), e, 4), 0)
        << "a directory of more than 0x3FFFFFF bytes";
}

TEST(PakReader, ADamagedEntryRefusesThePackWhole) {
    struct Case {
        const char* what;
        std::string second_name;
        bool fake_place;
        uint64_t offset;
        uint32_t size;
        int listed;
    };
    const std::vector<uint8_t> plain = pak_writer::pack(three_entries());
    const uint64_t length = plain.size();
    // With the place faked, offset + size is held against the file's length: length - 3 + 4 is one
    // byte too far, length - 3 + 3 just fits. An offset of length + 1 is refused even with 0 bytes
    // to read, and 2^63 would turn negative if taken as a signed number.
    const Case cases[] = {
        {"a name of 0 bytes", "", false, 0, 0, 0},
        {"a name of 64 bytes", std::string(64, 'n'), false, 0, 0, 0},
        {"a name of 63 bytes is fine", std::string(63, 'n'), false, 0, 0, 3},
        {"bytes ending past the file", "B.ttf", true, length - 3, 4, 0},
        {"bytes ending at the file's end", "B.ttf", true, length - 3, 3, 3},
        {"an offset past the file", "B.ttf", true, length + 1, 0, 0},
        {"an offset of 2^63", "B.ttf", true, 1ull << 63, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries = three_entries();
        entries[1].name = c.second_name;
        entries[1].fake_place = c.fake_place;
        entries[1].offset = c.offset;
        entries[1].size = c.size;
        const std::vector<uint8_t> pack = pak_writer::pack(entries);
        PakEntry e[4];
        EXPECT_EQ(read_all(pack, e, 4), c.listed) << c.what;
        // With a maximum of 1 only the sound first entry could be handed out, yet a bad second
        // entry must still give 0. The reader therefore has to check the records it does not
        // return.
        EXPECT_EQ(read_all(pack, e, 1), c.listed ? 1 : 0)
            << c.what << ": the entries past the maximum count too";
    }
    // The directory ends inside the third entry's key count, or inside the second's keys.
    PakEntry e[4];
    // The last argument cuts one byte off the directory. The third entry has no keys, so its key
    // count is the last thing there and loses a byte.
    EXPECT_EQ(read_all(pak_writer::pack(three_entries(), -1, -1, 0, 1), e, 4), 0);
    std::vector<Entry> two = three_entries();
    two.pop_back();
    // With the third entry gone, the directory ends in the second entry's keys, so the same cut of
    // one byte lands in the last of them.
    EXPECT_EQ(read_all(pak_writer::pack(two, -1, -1, 0, 1), e, 4), 0) << "the last key cut";
}

} // namespace
