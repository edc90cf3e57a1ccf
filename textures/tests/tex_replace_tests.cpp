// The replacement set: names file, PNG folder and picture pack into the table sorted by key,
// the pack's refusals and its entries too large to read, the caps on the keys, reading and
// decoding.
#include "draw/tests/draw_fixture.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex_replace.h"

namespace {

using pak_writer::Entry;
using set_fixture::key_text;
using set_fixture::Set;

// The replacement table and the open pack are global, so they are cleared before a test as well as
// after it.
struct SetTest : ::testing::Test {
    void SetUp() override { tex_reset_for_tests(); }
    void TearDown() override { tex_reset_for_tests(); }
};

// The same seed has to give the same file bytes at each call, because tests compare what was read
// from a pack with a fresh call of this function.
std::vector<uint8_t> png_bytes(uint32_t seed) {
    return set_fixture::png(set_fixture::picture(2, 2, seed), 2, 2);
}

TEST_F(SetTest, PngFolderEntersByNameListOrByTheKeyInTheName) {
    Set set;
    // The first key has its top bit set: compared as a signed number it would be negative and sort
    // to the front, where the table wants it last.
    const TextureKey high = 0xF000000000000001ull, named = 0x00000000000000A5ull;
    const std::string long_name(150, 'n');
    // Each line stands for one case: a file listed under two keys in two spellings, a line ending
    // in CR LF, a listed name that has a key of its own in it, a line without a tab, and a name
    // too long for its record. The four lines with a tab are the four names the log counts.
    set.names_file(key_text(0x20) + "\thero\n" + key_text(0x10) + "\tHERO\r\n" + key_text(named) +
                   "\ttex_2x2_" + key_text(0x77) + "\n" + "no tab on this line\n" + "1\t" + long_name + "\n");
    set.png_file("hero.png", set_fixture::picture(2, 2, 1), 2, 2);
    set.png_file("tex_2x2_" + key_text(high) + ".png", set_fixture::picture(2, 2, 2), 2, 2);
    set.png_file("tex_2x2_" + key_text(0x77) + ".png", set_fixture::picture(2, 2, 3), 2, 2);
    // Hexadecimal digits in capitals are read as a key too. The next two files stay out: one has
    // no key in its name and is not listed, the other has a g among its sixteen digits.
    set.png_file("UPPER_00000000000000AB.png", set_fixture::picture(2, 2, 4), 2, 2);
    set.png_file("stray.png", set_fixture::picture(2, 2, 5), 2, 2);
    set.png_file("bad_00000000000000ag.png", set_fixture::picture(2, 2, 6), 2, 2);
    // File names of 67 characters are read, of 68 ignored.
    set.png_file(std::string(46, 'k') + "_00000000000000cd.png", set_fixture::picture(2, 2, 7), 2, 2);
    // The letters, the underscore with 16 digits and the extension add up to 47 + 17 + 4 = 68
    // characters; the file before it has one letter fewer.
    set.png_file(std::string(47, 'k') + "_00000000000000ce.png", set_fixture::picture(2, 2, 8), 2, 2);
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());

    struct Want {
        TextureKey key;
        const char* source_name;
    };
    const std::string tex77 = "tex_2x2_" + key_text(0x77);
    // The rows are in the order of the table, not of the names file: 0x10 comes first though it is
    // listed second. A null name means that the source name is not compared.
    const Want wants[] = {
        {0x10, "HERO"},  {0x20, "hero"},  {named, tex77.c_str()}, {0xAB, "UPPER_00000000000000AB"},
        {0xCD, nullptr}, {high, nullptr},
    };
    ASSERT_EQ(tex_replacement_count(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const ReplacementPicture* r = tex_replacement(i);
        EXPECT_EQ(r->key, wants[i].key) << i << ": sorted by key, unsigned";
        if (wants[i].source_name) {
            EXPECT_STREQ(r->source_name, wants[i].source_name) << i;
        }
        // An entry from the PNG folder has no place in a pack, which is marked by -1.
        EXPECT_EQ(r->pack_index, -1);
    }
    EXPECT_EQ(tex_replacement(0)->duplicate_of, -1);
    // The number is the position of the other entry in the sorted table. So 0x20 refers back to
    // 0x10, although its own line came first in the names file.
    EXPECT_EQ(tex_replacement(1)->duplicate_of, 0)
        << "the same file listed twice: the second shares the first";
    EXPECT_EQ(std::string(tex_replacement(1)->path), set.base + "\\hero.png");
    // The file tex_2x2_...77 is listed under 0xA5, and that is its only key.
    EXPECT_EQ(tex_replacement_find(0x77), -1) << "the name list wins over the key in the name";
    EXPECT_EQ(tex_replacement_find(0x1), -1) << "a long line's name matches no file";
    EXPECT_EQ(tex_replacement_find(0xCE), -1) << "a file name of 68 characters";
    EXPECT_EQ(log.count("textures: 6 replacement pictures in "), 1);
    EXPECT_TRUE(log.has("(4 texture names known)"))
        << "the line without a tab is skipped, the long one's rest too";
    EXPECT_EQ(std::string(tex_replacement_source()), set.base);
    EXPECT_EQ(tex_pak_path(), nullptr);
}

TEST_F(SetTest, LongNameLinesAreReadInPieces) {
    Set set;
    // The first piece (127 characters) has the tab: its name is cut at 39 characters; the rest
    // of the line is a piece without a tab. A second line's piece after 127 characters holds a tab.
    const std::string cut(39, 'c');
    // The first line has 191 characters before its end: a piece of 127 with the key and the tab,
    // then 64 letters that are passed over for want of a tab. In the second line the 127 letters z
    // fill a piece, so the next one starts exactly at the 6.
    set.names_file("5\t" + cut + std::string(150, 'c') + "\n" + std::string(127, 'z') + "6\tpiece\n");
    set.png_file(cut + ".png", set_fixture::picture(2, 2, 1), 2, 2);
    set.png_file("piece.png", set_fixture::picture(2, 2, 2), 2, 2);
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_EQ(tex_replacement_count(), 2);
    EXPECT_EQ(tex_replacement(0)->key, 5u);
    EXPECT_STREQ(tex_replacement(0)->source_name, cut.c_str());
    EXPECT_EQ(tex_replacement(1)->key, 6u) << "the piece's own start is its key";
}

TEST_F(SetTest, PackEntriesEnterByTheirKeysElseByName) {
    Set set;
    // The second line lists an entry that brings its own keys in the pack. Neither 0x99 nor the 1
    // in its name may then appear in the table; only 0x40 and 0x41 do.
    set.names_file(key_text(0x30) + "\thero\n" + key_text(0x99) + "\tkeyed_0000000000000001\n");
    set.png_file("tex_2x2_" + key_text(0x55) + ".png", set_fixture::picture(2, 2, 1), 2, 2); // not used
    set.pack({{"Hero", png_bytes(1), {}},
              {"keyed_0000000000000001", png_bytes(2), {0x40, 0x41}},
              {"other_00000000000000ee", png_bytes(3), {}},
              {"zz_nothing", png_bytes(4), {}}});
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    const std::string pack = set.base + ".pak";
    ASSERT_NE(tex_pak_path(), nullptr);
    EXPECT_EQ(std::string(tex_pak_path()), pack);
    EXPECT_EQ(std::string(tex_replacement_source()), pack);
    EXPECT_EQ(log.count("textures: the pack "), 1);
    EXPECT_TRUE(log.has("(4 pictures)"));
    // The four keys are not one for each picture: Hero has one from the name list, the second
    // entry two of its own, the third one from its name, and zz_nothing none.
    ASSERT_EQ(tex_replacement_count(), 4);
    const TextureKey keys[] = {0x30, 0x40, 0x41, 0xEE};
    const int32_t indices[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex_replacement(i)->key, keys[i]) << i;
        EXPECT_EQ(tex_replacement(i)->pack_index, indices[i]) << i;
    }
    EXPECT_EQ(std::string(tex_replacement(0)->path), pack + "::Hero");
    // The source name keeps the spelling of the name list, while the path above keeps that of the
    // pack.
    EXPECT_STREQ(tex_replacement(0)->source_name, "hero");
    EXPECT_EQ(tex_replacement(2)->duplicate_of, 1) << "two keys of one entry share its picture";

    EXPECT_EQ(tex_pak_find((pack + "::HERO").c_str()), 0) << "names compared without regard to case";
    // An entry without a key is missing from the replacement table but can still be found and read
    // by its path.
    EXPECT_EQ(tex_pak_find((pack + "::zz_nothing").c_str()), 3);
    EXPECT_EQ(tex_pak_find((pack + "::missing").c_str()), -1);
    EXPECT_EQ(tex_pak_find((pack + ":Hero").c_str()), -1);
    EXPECT_EQ(tex_pak_find((set.base + ".PAK::Hero").c_str()), -1) << "the pack's path is compared exactly";
    size_t size = 0;
    // A path made of the pack, two colons and an entry's name is read like a file and gives just
    // that entry's bytes. The caller frees them.
    uint8_t* bytes = tex_read_file((pack + "::other_00000000000000ee").c_str(), &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), png_bytes(3));
    free(bytes);
}

TEST_F(SetTest, AnInvalidPackIsTreatedAsAbsentWithItsLine) {
    // The pack is made by a function, not stored in the table, so it is built only when its case
    // runs. The reason is the text that must stand in brackets in the log line.
    struct Case {
        const char* what;
        std::vector<uint8_t> (*make)(void);
        const char* reason;
    };
    // It has to be static: the lambdas below are turned into plain function pointers, so they may
    // not capture, but they can use a static variable.
    static const std::vector<Entry> two = {{"a", {1, 2, 3}, {}}, {"b", {4}, {7}}};
    const Case cases[] = {
        {"another magic",
         [] {
             auto p = pak_writer::pack(two);
             p[0] = 'X';
             return p;
         },
         "it is not a pack"},
        {"no entries", [] { return pak_writer::pack({}); }, "its entry count is not 1 to 99999"},
        {"100000 entries", [] { return pak_writer::pack(two, 100000); }, "its entry count is not 1 to 99999"},
        {"an index over 0x3FFFFFF bytes", [] { return pak_writer::pack(two, -1, 0x4000000); },
         "its directory is larger than 0x3FFFFFF bytes"},
        {"an index past the file's end",
         [] { return pak_writer::pack(two, -1, int64_t(pak_writer::pack(two).size()) - 15); },
         "its directory runs past the end of the file"},
        {"an index ending inside an entry", [] { return pak_writer::pack(two, -1, -1, 0, 3); },
         "its directory ends inside an entry's keys"},
        {"more entries counted than listed", [] { return pak_writer::pack(two, 3); },
         "its directory ends inside an entry"},
        {"a name of 64 bytes",
         [] {
             // One byte more than the longest name allowed, which is 63.
             return pak_writer::pack({{std::string(64, 'a'), {1}, {}}});
         },
         "an entry's name is longer than 63 bytes"},
        {"a name of 0 bytes",
         [] {
             return pak_writer::pack({{"", {1}, {}}});
         },
         "an entry has no name"},
        {"an entry's bytes outside the file",
         [] {
             // The entries are copied because this case alters one of them, while the other cases
             // share the list.
             std::vector<Entry> entries = two;
             entries[0].fake_place = true;
             entries[0].offset = 16;
             // Offset and size add up to exactly 2^32, which a 32-bit sum would turn into 0 and so
             // into a place inside the file. The refusal holds only if the end is worked out
             // without wrapping.
             entries[0].size = 0xFFFFFFF0u; // would ask for 4 GB
             return pak_writer::pack(entries);
         },
         "an entry's bytes lie outside the file"},
        {"a header cut short", [] { return std::vector<uint8_t>{'Z', 'E', 'Z', '3', 1, 0}; },
         "it is shorter than a pack's header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has run once for the whole test, so each case clears the table itself. Each also
        // gets a set of its own, which keeps the pack of one case from being met by the next.
        tex_reset_for_tests();
        Set set;
        set_fixture::write_bytes(set.base + ".pak", c.make());
        set.png_file("p_00000000000000f1.png", set_fixture::picture(2, 2, 1), 2, 2);
        LogReader log;
        tex_load_replacements(set.base.c_str(), set.names.c_str());
        EXPECT_EQ(tex_pak_path(), nullptr);
        // A refused pack must not leave the program without pictures: the folder beside it is read
        // as if there were no pack.
        ASSERT_EQ(tex_replacement_count(), 1) << "the PNG folder in its place";
        EXPECT_EQ(tex_replacement(0)->key, 0xF1u);
        // The log may hold just one line about the pack, and the next check shows that this line
        // gives the expected reason.
        EXPECT_EQ(log.count("textures: the pack "), 1) << log.since();
        EXPECT_EQ(log.count(std::string(".pak is refused (") + c.reason + "): it is treated as absent"), 1)
            << log.since();
    }
}

TEST_F(SetTest, PackEntriesTooLargeToReadAreLeftOut) {
    Set set;
    std::vector<Entry> entries = {{"a_00000000000000a1", png_bytes(1), {}},
                                  {"b_00000000000000b1", png_bytes(2), {}},
                                  {"c_00000000000000c1", png_bytes(3), {}}};
    entries[1].fake_place = true;
    entries[1].offset = 16;
    // One byte over the limit for reading a file. Only this entry is dropped; the pack with its
    // other two stays in use.
    entries[1].size = TEX_FILE_MAX_BYTES + 1;
    set.pack(entries);
    // The file is made long enough to hold it (a sparse file: nothing is written).
    HANDLE file =
        CreateFileA((set.base + ".pak").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end = {};
    // This is the entry's offset plus its size, so its range ends right at the end of the file. In
    // a shorter file the pack as a whole would be refused for an entry outside it.
    end.QuadPart = 16 + int64_t(TEX_FILE_MAX_BYTES) + 1;
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_NE(tex_pak_path(), nullptr);
    EXPECT_EQ(tex_pak_entry_count(), 2);
    ASSERT_EQ(tex_replacement_count(), 2);
    EXPECT_EQ(tex_replacement(0)->key, 0xA1u);
    EXPECT_EQ(tex_replacement(1)->key, 0xC1u);
    // The numbers close up over the entry left out: c is the third in the file but has index 1.
    // Its bytes are read back below to show that its place in the file moved along with it.
    EXPECT_EQ(tex_replacement(1)->pack_index, 1);
    EXPECT_EQ(log.count("entry b_00000000000000b1 is too large to read (left out)"), 1);
    size_t size = 0;
    uint8_t* bytes = tex_read_file(tex_replacement(1)->path, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), png_bytes(3));
    free(bytes);
}

TEST_F(SetTest, KeysPastTheTableCapAreLeftOutWithOneLine) {
    // Nine entries of 65535 keys each: more keys than the table holds, in a valid pack.
    std::vector<Entry> entries;
    // Nine times 65535 makes 589,815 keys against room for 524,288. The entry's number is in the
    // high half of each key, so no two are alike and their sorted order is the order in the pack.
    for (int e = 0; e < 9; ++e) {
        entries.push_back({"e" + std::to_string(e), {uint8_t(e)}, {}});
        for (uint64_t k = 0; k < 65535; ++k)
            entries.back().keys.push_back(uint64_t(e) << 32 | k);
    }
    Set set;
    ASSERT_TRUE(set.pack(entries));
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_NE(tex_pak_path(), nullptr);
    ASSERT_EQ(tex_replacement_count(), int32_t(TEX_REPLACEMENT_KEYS_MAX));
    EXPECT_EQ(
        log.count(
            "textures: the replacement table holds the most it may (524288 keys): the rest is left out"),
        1);
    // The first keys came in: all of entries 0 to 7 and the first eight of entry 8.
    EXPECT_EQ(tex_replacement(0)->key, 0u);
    // Eight full entries give 8 * 65535 = 524,280 keys, which leaves room for 8 more. The last key
    // in the table is thus number 7 of entry 8, that is 8 << 32 | 7.
    EXPECT_EQ(tex_replacement(int32_t(TEX_REPLACEMENT_KEYS_MAX) - 1)->key,
              uint64_t(TEX_REPLACEMENT_KEYS_MAX / 65535) << 32 | (TEX_REPLACEMENT_KEYS_MAX % 65535 - 1));
    // The last key of entry 8 is among those that found no room.
    EXPECT_EQ(tex_replacement_find(uint64_t(8) << 32 | 65534), -1);
}

TEST_F(SetTest, APackIndexOfTenMillionKeysIsRefusedWithOneLine) {
    // 153 entries of 65535 keys: an index of 80 MB, past what a pack's directory may hold.
    std::vector<Entry> entries;
    for (int e = 0; e < 153; ++e) {
        char name[8];
        snprintf(name, sizeof name, "e%03d", e);
        // An entry's keys may be equal here, since the pack is refused for the size of its
        // directory. At 8 bytes each, 153 * 65535 keys take 80,214,840 bytes, and 0x3FFFFFF is
        // 67,108,863.
        entries.push_back({name, {uint8_t(e)}, std::vector<uint64_t>(65535, uint64_t(e))});
    }
    Set set;
    ASSERT_TRUE(set.pack(entries));
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    EXPECT_EQ(tex_pak_path(), nullptr);
    // There is no PNG in the folder either, so the refusal leaves the table empty.
    EXPECT_EQ(tex_replacement_count(), 0);
    EXPECT_EQ(log.count("textures: the pack "), 1) << log.since();
    EXPECT_EQ(log.count(".pak is refused (its directory is larger than 0x3FFFFFF bytes)"), 1) << log.since();
}

TEST_F(SetTest, ANameListPastTheCapIsCutWithOneLine) {
    std::string text;
    text.reserve(size_t(TEX_REPLACEMENT_KEYS_MAX + 10) * 12);
    char line[32];
    for (uint32_t i = 0; i < TEX_REPLACEMENT_KEYS_MAX + 10; ++i) {
        // The keys count up from 0 and the names repeat from n0 to n6, so a seventh of the keys
        // share the one PNG file made below.
        snprintf(line, sizeof line, "%x\tn%u\n", i, i % 7);
        text += line;
    }
    Set set;
    ASSERT_TRUE(set.names_file(text));
    set.png_file("n3.png", set_fixture::picture(2, 2, 1), 2, 2);
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    EXPECT_EQ(log.count("textures: the name list holds the most it may (524288 keys): the rest is left out"),
              1);
    EXPECT_EQ(log.count("(524288 texture names known)"), 1) << log.since();
    EXPECT_EQ(tex_replacement_count(), int32_t((TEX_REPLACEMENT_KEYS_MAX - 3 + 6) / 7))
        << "the names n3 kept";
}

TEST_F(SetTest, AnEntryWhosePathCannotBeKeptWholeIsLeftOut) {
    LogReader log;
    // The folder alone is longer than a path may be, so the file's name would be lost in a cut.
    const std::string folder = "C:\\" + std::string(TEX_PATH_MAX, 'f');
    tex_add_replacement(0x51, (folder + "\\a_0000000000000051.png").c_str(), "a_0000000000000051");
    EXPECT_EQ(tex_replacement_count(), 0) << "a cut path would name another file";
    EXPECT_EQ(log.count("textures: a_0000000000000051: its path is too long (left out)"), 1);
    // The entry before leaves nothing behind, and a path that fits is taken as usual. Adding an
    // entry does not need its file to be there.
    tex_add_replacement(0x52, "C:\\set\\b_0000000000000052.png", "b_0000000000000052");
    ASSERT_EQ(tex_replacement_count(), 1);
    EXPECT_STREQ(tex_replacement(0)->path, "C:\\set\\b_0000000000000052.png");
}

TEST_F(SetTest, NeitherPackNorPngFiles) {
    Set set;
    // The folder is there but holds no PNG, so this is not the case of a missing folder.
    set.raw_file("readme.txt", "x");
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    EXPECT_EQ(tex_replacement_count(), 0);
    EXPECT_EQ(log.count("textures: no pack "), 1) << log.since();
}

TEST_F(SetTest, DecodingGivesTheFilesPixelsOrNothing) {
    Set set;
    // The sides differ, so a width and height given back in the wrong order would be noticed.
    const std::vector<uint32_t> pixels = set_fixture::picture(5, 3, 9, 0x80);
    set.png_file("p.png", pixels, 5, 3);
    uint32_t w = 0, h = 0;
    uint32_t* decoded = tex_decode_file((set.base + "\\p.png").c_str(), &w, &h);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(std::vector<uint32_t>(decoded, decoded + 15), pixels)
        << "bytes R, G, B, A; rows as in the file";
    EXPECT_EQ(tex_picture_transparency(decoded, 5, 3), 1u);
    free(decoded);

    set.png_file("wide.png", std::vector<uint32_t>(8193, 0xFF00FF00), 8193, 1);
    EXPECT_EQ(tex_decode_file((set.base + "\\wide.png").c_str(), &w, &h), nullptr);
    // The picture is refused for its width, yet the width is given back. A caller has to judge by
    // the pointer and not by the size.
    EXPECT_EQ(w, 8193u) << "the decoder's size once reached";
    set.raw_file("junk.png", "\x89PNG not really");
    EXPECT_EQ(tex_decode_file((set.base + "\\junk.png").c_str(), &w, &h), nullptr);
    // The 8193 from the call before must not stay in place when the decoder does not get as far as
    // a size.
    EXPECT_EQ(w, 0u);
    // The 7 is there to be overwritten: a failed read sets the size to 0.
    size_t size = 7;
    EXPECT_EQ(tex_read_file((set.base + "\\missing.png").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
    set.raw_file("empty.png", "");
    // A file without bytes gives null like a missing one, so callers need not treat an empty
    // buffer apart.
    EXPECT_EQ(tex_read_file((set.base + "\\empty.png").c_str(), &size), nullptr);
}

} // namespace
