// The replacement set: names file, PNG folder and picture pack into the table sorted by key,
// the pack's refusals and its entries outside the file, reading and decoding.
#include "draw/tests/draw_fixture.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex_replace.h"

namespace {

using pak_writer::Entry;
using set_fixture::key_text;
using set_fixture::Set;

struct SetTest : ::testing::Test {
    void SetUp() override { tex_reset_for_tests(); }
    void TearDown() override { tex_reset_for_tests(); }
};

std::vector<uint8_t> png_bytes(uint32_t seed) {
    return set_fixture::png(set_fixture::picture(2, 2, seed), 2, 2);
}

TEST_F(SetTest, PngFolderEntersByNameListOrByTheKeyInTheName) {
    Set set;
    const TextureKey high = 0xF000000000000001ull, named = 0x00000000000000A5ull;
    const std::string long_name(150, 'n');
    set.names_file(key_text(0x20) + "\thero\n" + key_text(0x10) + "\tHERO\r\n" + key_text(named) +
                   "\ttex_2x2_" + key_text(0x77) + "\n" + "no tab on this line\n" + "1\t" + long_name + "\n");
    set.png_file("hero.png", set_fixture::picture(2, 2, 1), 2, 2);
    set.png_file("tex_2x2_" + key_text(high) + ".png", set_fixture::picture(2, 2, 2), 2, 2);
    set.png_file("tex_2x2_" + key_text(0x77) + ".png", set_fixture::picture(2, 2, 3), 2, 2);
    set.png_file("UPPER_00000000000000AB.png", set_fixture::picture(2, 2, 4), 2, 2);
    set.png_file("stray.png", set_fixture::picture(2, 2, 5), 2, 2);
    set.png_file("bad_00000000000000ag.png", set_fixture::picture(2, 2, 6), 2, 2);
    // File names of 67 characters are read, of 68 ignored.
    set.png_file(std::string(46, 'k') + "_00000000000000cd.png", set_fixture::picture(2, 2, 7), 2, 2);
    set.png_file(std::string(47, 'k') + "_00000000000000ce.png", set_fixture::picture(2, 2, 8), 2, 2);
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());

    struct Want {
        TextureKey key;
        const char* source_name;
    };
    const std::string tex77 = "tex_2x2_" + key_text(0x77);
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
        EXPECT_EQ(r->pack_index, -1);
    }
    EXPECT_EQ(tex_replacement(0)->duplicate_of, -1);
    EXPECT_EQ(tex_replacement(1)->duplicate_of, 0)
        << "the same file listed twice: the second shares the first";
    EXPECT_EQ(std::string(tex_replacement(1)->path), set.base + "\\hero.png");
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
    ASSERT_EQ(tex_replacement_count(), 4);
    const TextureKey keys[] = {0x30, 0x40, 0x41, 0xEE};
    const int32_t indices[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tex_replacement(i)->key, keys[i]) << i;
        EXPECT_EQ(tex_replacement(i)->pack_index, indices[i]) << i;
    }
    EXPECT_EQ(std::string(tex_replacement(0)->path), pack + "::Hero");
    EXPECT_STREQ(tex_replacement(0)->source_name, "hero");
    EXPECT_EQ(tex_replacement(2)->duplicate_of, 1) << "two keys of one entry share its picture";

    EXPECT_EQ(tex_pak_find((pack + "::HERO").c_str()), 0) << "names compared without regard to case";
    EXPECT_EQ(tex_pak_find((pack + "::zz_nothing").c_str()), 3);
    EXPECT_EQ(tex_pak_find((pack + "::missing").c_str()), -1);
    EXPECT_EQ(tex_pak_find((pack + ":Hero").c_str()), -1);
    EXPECT_EQ(tex_pak_find((set.base + ".PAK::Hero").c_str()), -1) << "the pack's path is compared exactly";
    size_t size = 0;
    uint8_t* bytes = tex_read_file((pack + "::other_00000000000000ee").c_str(), &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), png_bytes(3));
    free(bytes);
}

TEST_F(SetTest, AnInvalidPackIsTreatedAsAbsent) {
    struct Case {
        const char* what;
        std::vector<uint8_t> (*make)(void);
    };
    static const std::vector<Entry> two = {{"a", {1, 2, 3}, {}}, {"b", {4}, {7}}};
    const Case cases[] = {
        {"another magic",
         [] {
             auto p = pak_writer::pack(two);
             p[0] = 'X';
             return p;
         }},
        {"no entries", [] { return pak_writer::pack({}); }},
        {"100000 entries", [] { return pak_writer::pack(two, 100000); }},
        {"an index over 0x3FFFFFF bytes", [] { return pak_writer::pack(two, -1, 0x4000000); }},
        {"an index ending inside an entry", [] { return pak_writer::pack(two, -1, -1, 0, 3); }},
        {"more entries counted than listed", [] { return pak_writer::pack(two, 3); }},
        {"a name of 64 bytes",
         [] {
             return pak_writer::pack({{std::string(64, 'a'), {1}, {}}});
         }},
        {"a header cut short", [] { return std::vector<uint8_t>{'Z', 'E', 'Z', '3', 1, 0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tex_reset_for_tests();
        Set set;
        set_fixture::write_bytes(set.base + ".pak", c.make());
        set.png_file("p_00000000000000f1.png", set_fixture::picture(2, 2, 1), 2, 2);
        tex_load_replacements(set.base.c_str(), set.names.c_str());
        EXPECT_EQ(tex_pak_path(), nullptr);
        ASSERT_EQ(tex_replacement_count(), 1) << "the PNG folder in its place";
        EXPECT_EQ(tex_replacement(0)->key, 0xF1u);
    }
}

TEST_F(SetTest, PackEntriesOutsideTheFileAreLeftOut) {
    Set set;
    std::vector<Entry> entries = {{"a_00000000000000a1", png_bytes(1), {}},
                                  {"b_00000000000000b1", png_bytes(2), {}},
                                  {"c_00000000000000c1", png_bytes(3), {}}};
    entries[1].fake_place = true;
    entries[1].offset = 16;
    entries[1].size = 0xFFFFFFF0u; // would ask for 4 GB
    set.pack(entries);
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_NE(tex_pak_path(), nullptr);
    EXPECT_EQ(tex_pak_entry_count(), 2);
    ASSERT_EQ(tex_replacement_count(), 2);
    EXPECT_EQ(tex_replacement(0)->key, 0xA1u);
    EXPECT_EQ(tex_replacement(1)->key, 0xC1u);
    EXPECT_EQ(tex_replacement(1)->pack_index, 1);
    EXPECT_EQ(log.count("entry b_00000000000000b1 lies outside the file or is too large (left out)"), 1);
    size_t size = 0;
    uint8_t* bytes = tex_read_file(tex_replacement(1)->path, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), png_bytes(3));
    free(bytes);
}

TEST_F(SetTest, AnEntryWhosePathCannotBeKeptWholeIsLeftOut) {
    LogReader log;
    const std::string folder = "C:\\" + std::string(TEX_PATH_MAX, 'f');
    tex_add_replacement(0x51, (folder + "\\a_0000000000000051.png").c_str(), "a_0000000000000051");
    EXPECT_EQ(tex_replacement_count(), 0) << "a cut path would name another file";
    EXPECT_EQ(log.count("textures: a_0000000000000051: its path is too long (left out)"), 1);
    tex_add_replacement(0x52, "C:\\set\\b_0000000000000052.png", "b_0000000000000052");
    ASSERT_EQ(tex_replacement_count(), 1);
    EXPECT_STREQ(tex_replacement(0)->path, "C:\\set\\b_0000000000000052.png");
}

TEST_F(SetTest, NeitherPackNorPngFiles) {
    Set set;
    set.raw_file("readme.txt", "x");
    LogReader log;
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    EXPECT_EQ(tex_replacement_count(), 0);
    EXPECT_EQ(log.count("textures: no pack "), 1) << log.since();
}

TEST_F(SetTest, DecodingGivesTheFilesPixelsOrNothing) {
    Set set;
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
    EXPECT_EQ(w, 8193u) << "the decoder's size once reached";
    set.raw_file("junk.png", "\x89PNG not really");
    EXPECT_EQ(tex_decode_file((set.base + "\\junk.png").c_str(), &w, &h), nullptr);
    EXPECT_EQ(w, 0u);
    size_t size = 7;
    EXPECT_EQ(tex_read_file((set.base + "\\missing.png").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
    set.raw_file("empty.png", "");
    EXPECT_EQ(tex_read_file((set.base + "\\empty.png").c_str(), &size), nullptr);
}

} // namespace
