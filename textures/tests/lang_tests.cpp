// The translated language assets: unpacking the game's packed texture files, the texture pairs
// found from synthetic model and texture files, the writes they translate, and the English
// message files read back by a reader of the game's layouts.
#include "shell/disc.h"
#include "base/run_words.h"
#include "textures/lang.h"
#include "textures/tests/lang_fixture.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

using namespace lang_fixture;

// The module's state and its line tables are globals, and the tables hold bare pointers into
// strings owned by the test that filled them. They are therefore cleared before each test, and
// again afterwards so that no pointer to a finished test's strings stays behind.
class Lang : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Resetting the module and zeroing the two line tables are separate steps here. English is
    // switched on as the starting state, so a test that needs Japanese sets the flag itself and
    // leaves it to this function to put back.
    static void clear() {
        lang_reset_for_tests();
        memset(lang_win_quote_lines, 0, sizeof lang_win_quote_lines);
        memset(lang_dm_lines, 0, sizeof lang_dm_lines);
        language_english = 1;
    }
};

// Runs lang_unpack and copies its result into a vector. A null result means the file was rejected
// and is reported through valid, because an empty vector alone could also be the valid output of a
// file holding just the end word.
std::vector<uint16_t> unpacked(const std::vector<uint8_t>& packed, bool* valid) {
    // An arbitrary value that a successful call has to overwrite. Left in place, it would make the
    // end-word-only case yield 12345 / 2 = 6172 words instead of none.
    uint32_t size = 12345;
    uint16_t* words = lang_unpack(packed.data(), packed.size(), &size);
    *valid = words != nullptr;
    std::vector<uint16_t> out;
    // The size comes back in bytes, so half of it is the number of 16-bit words. The buffer
    // belongs to the caller and is released with free, which does nothing for the null of a
    // rejected file.
    if (words) out.assign(words, words + size / 2);
    free(words);
    return out;
}

TEST_F(Lang, UnpackingFollowsTheFlagWordsAndCopiesWordByWord) {
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::vector<uint16_t> expected;
    };
    // Seventeen literals and the end word make 18 items, so the last literal and the end word fall
    // under a second flag word. A reader that missed it would take that flag word for data.
    std::vector<Item> seventeen;
    std::vector<uint16_t> seventeen_words;
    for (uint16_t i = 0; i < 17; ++i) {
        seventeen.push_back(literal(uint16_t(100 + i)));
        seventeen_words.push_back(uint16_t(100 + i));
    }
    seventeen.push_back(end());
    // The overlapping case copies 5 words from 2 back when just 1, 2 exist: the first two copies
    // give 1, 2, and the other three read words this same copy has written, giving 1, 2, 1. A
    // block copy of the source range would not do. The count of 40 needs the long form, as the
    // short one has 5 bits for it and stops at 31.
    const Case cases[] = {
        {"literals", {literal(7), literal(0xFFFF), end()}, {7, 0xFFFF}},
        {"a second flag word after 16 items", seventeen, seventeen_words},
        {"a short reference overlaps its own output",
         {literal(1), literal(2), short_ref(2, 5), end()},
         {1, 2, 1, 2, 1, 2, 1}},
        {"a long reference takes its count from the next word",
         {literal(9), long_ref(1, 40), end()},
         std::vector<uint16_t>(41, 9)},
        {"a long reference of 0 words copies nothing", {literal(5), long_ref(1, 0), end()}, {5}},
        {"the end word alone", {end()}, {}},
    };
    for (const Case& c : cases) {
        bool valid;
        EXPECT_EQ(unpacked(pack(c.items), &valid), c.expected) << c.what;
        EXPECT_TRUE(valid) << c.what;
    }
}

TEST_F(Lang, InvalidPackedFilesAreRejectedWhole) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
    };
    // In full this packs to five words: flag, literal, distance, count and end.
    std::vector<uint8_t> truncated = pack({literal(1), long_ref(1, 3), end()});
    truncated.resize(6); // flag, literal, the reference's distance; its count word is gone
    // The zero distance with count 3 packs to 3 << 11 = 0x1800, which is not the end word 0, so it
    // has to be refused as a reference. For the output limit, the packed file is 10 bytes, which
    // allows 8 x 10 + 1024 = 1104 words, while 1 + 2000 are asked for.
    const Case cases[] = {
        {"a reference before the output's start", pack({literal(1), short_ref(2, 1), end()})},
        {"a long reference before the start", pack({literal(1), long_ref(3, 1), end()})},
        {"a short reference with a zero distance", pack({literal(1), short_ref(0, 3), end()})},
        {"no end word", pack({literal(1), literal(2)})},
        {"a long reference cut off", truncated},
        {"output past 8 x size + 1024 words", pack({literal(1), long_ref(1, 2000), end()})},
        {"nothing at all", {}},
    };
    for (const Case& c : cases) {
        bool valid = true;
        unpacked(c.packed, &valid);
        EXPECT_FALSE(valid) << c.what;
    }
}

TEST_F(Lang, PairsAreTheTexturesRangesOfBothFiles) {
    // Rows 4 and 5 share DM02's files. Texture 0 lies last in the data: it runs to the end of
    // the Japanese data (the English data is longer; the pair takes the Japanese length);
    // texture 1 ends where texture 0 begins.
    Folder f;
    const std::vector<uint8_t> japanese = texture_data(96, 0x10), english = texture_data(128, 0x40);
    // The places are listed in row order, not in data order: texture 0 starts at 64 and texture 1
    // at 0. A texture's end must therefore come from the next higher start among all the places,
    // not from the next entry in the list.
    f.put("DM02POL.BIN", model({64, 0}));
    f.put("DM02TEX.BIN", pack_literally(japanese));
    f.put("DM02ETEX.BIN", pack_literally(english));
    LogReader log;
    lang_load_textures(f.path());

    const uint8_t *jp, *en;
    uint32_t length;
    ASSERT_EQ(lang_texture_pair(0, &jp, &en, &length), 1);
    // 96 bytes of Japanese data less the start at 64 leave 32. Measured on the 128 English bytes
    // it would be 64, and a read of the Japanese side would run past its end.
    EXPECT_EQ(length, 32u) << "the last texture runs to the end of the Japanese data";
    EXPECT_EQ(memcmp(jp, japanese.data() + 64, 32), 0);
    EXPECT_EQ(memcmp(en, english.data() + 64, 32), 0);
    ASSERT_EQ(lang_texture_pair(1, &jp, &en, &length), 1);
    EXPECT_EQ(length, 64u) << "texture 1 ends where texture 0 begins";
    EXPECT_EQ(memcmp(jp, japanese.data(), 64), 0);
    EXPECT_EQ(memcmp(en, english.data(), 64), 0);
    EXPECT_EQ(lang_texture_pair(2, &jp, &en, &length), 0);
    EXPECT_EQ(lang_texture_pair(-1, &jp, &en, &length), 0);

    // Every other row's files are missing: one line each, in the log as well.
    EXPECT_EQ(log.count("could not be read"), 6);
    EXPECT_TRUE(
        log.has("language: DM00ETEX.BIN texture 0 could not be read (models 0, packed 0/0, unpacked 0/0)"));
    EXPECT_TRUE(log.has("language: DC13ETEX.BIN texture 3 could not be read"));

    // The same folder gives the same two pairs. Had the second load added to the first, there
    // would be four, and index 2 would be filled.
    lang_load_textures(f.path());
    EXPECT_EQ(lang_texture_pair(2, &jp, &en, &length), 0) << "loading again frees the earlier pairs";
}

TEST_F(Lang, RowsThatDoNotDescribeATextureOfBothFilesAreSkipped) {
    const std::vector<uint8_t> japanese = texture_data(64, 1), english = texture_data(64, 2);
    const std::vector<uint8_t> whole = model({0, 32});
    // The word at offset 16 gives the list's end and takes bytes 16 to 19, so a file of 19 bytes
    // lacks just the last byte of it.
    const std::vector<uint8_t> nineteen(whole.begin(), whole.begin() + 19);
    std::vector<uint8_t> below_area = model({0, 32});
    put_u32(below_area, 32 + 8, 0x8C000000u); // an address below the texture area
    std::vector<uint8_t> list_before_base = model({0, 32});
    // This list address lies 16 bytes below the load address 0x8C100000. Subtracting the base in
    // 32 bits without a check would wrap to the huge offset 0xFFFFFFF0.
    put_u32(list_before_base, 8, 0x8C0FFFF0u);
    std::vector<uint8_t> end_past_file = model({0, 32});
    // The model is 32 + 2 x 16 = 64 bytes long, so a list end at offset 200 lies well outside it.
    put_u32(end_past_file, 16, 0x8C100000u + 200);
    std::vector<uint8_t> list_too_short = model({0});
    // The list covers 8 bytes, half of one 16-byte entry, so not even texture 0 has a whole entry
    // although the file holds its bytes.
    put_u32(list_too_short, 16, 0x8C100000u + 32 + 8);
    struct Case {
        const char* what;
        std::vector<uint8_t> model, japanese_packed, english_packed;
    };
    const Case cases[] = {
        {"a texture address below the texture area", below_area, pack_literally(japanese),
         pack_literally(english)},
        {"the list before the file's load address", list_before_base, pack_literally(japanese),
         pack_literally(english)},
        {"the list's end past the model file", end_past_file, pack_literally(japanese),
         pack_literally(english)},
        {"the list ends before the row's texture", list_too_short, pack_literally(japanese),
         pack_literally(english)},
        {"a model of 19 bytes", nineteen, pack_literally(japanese), pack_literally(english)},
        {"a texture starting at the data's end", model({64, 32}), pack_literally(japanese),
         pack_literally(english)},
        {"English shorter than the Japanese texture", model({0, 48}), pack_literally(japanese),
         pack_literally(texture_data(40, 2))},
        {"a packed file that references before its start", model({0, 32}), pack_literally(japanese),
         pack({literal(1), short_ref(4, 1), end()})},
    };
    // Each case damages one input and leaves the others usable, so a pair that appears points to
    // the one check that failed. The reset keeps pairs of an earlier case from being found at
    // index 0.
    for (const Case& c : cases) {
        lang_reset_for_tests();
        Folder f;
        f.put("DM00POL.BIN", c.model);
        f.put("DM00TEX.BIN", c.japanese_packed);
        f.put("DM00ETEX.BIN", c.english_packed);
        LogReader log;
        lang_load_textures(f.path());
        const uint8_t *jp, *en;
        uint32_t length;
        EXPECT_EQ(lang_texture_pair(0, &jp, &en, &length), 0) << c.what;
        // The message is matched up to the unpacked sizes, which are left out because they differ
        // from case to case.
        EXPECT_TRUE(log.has("language: DM00ETEX.BIN texture 0 could not be read (models " +
                            std::to_string(c.model.size()) + ", packed " +
                            std::to_string(c.japanese_packed.size()) + "/" +
                            std::to_string(c.english_packed.size()) + ", unpacked "))
            << c.what;
    }
}

TEST_F(Lang, TextureWritesOfAPairsJapaneseBeginningAreTranslatedInEnglishOnly) {
    Folder f;
    const std::vector<uint8_t> japanese = texture_data(64, 0x21), english = texture_data(64, 0x77);
    put_row0(f, 32, japanese, english);
    lang_load_textures(f.path());
    std::vector<uint8_t> other = japanese;
    // The first five bytes still match, so the comparison has to go on past the beginning to see
    // the difference.
    other[5] ^= 0x80;

    struct Case {
        const char* what;
        int english_on;
        const uint8_t* bytes;
        uint32_t length;
        bool translated;
    };
    // A write is matched as a beginning of the 32-byte Japanese texture, so any length from 1 to
    // 32 can match, while 33 cannot even though the file's next byte agrees. Texture 1's bytes
    // start with 0x60 + 0x21 = 0x81 against texture 0's 0x21, so they match no pair.
    const Case cases[] = {
        {"the whole texture", 1, japanese.data(), 32, true},
        {"its first 8 bytes (a partial write)", 1, japanese.data(), 8, true},
        {"a single byte that begins it", 1, japanese.data(), 1, true},
        {"longer than the pair", 1, japanese.data(), 33, false},
        {"bytes that differ", 1, other.data(), 32, false},
        {"another texture of the file", 1, japanese.data() + 32, 32, false},
        {"Japanese on", 0, japanese.data(), 32, false},
    };
    for (const Case& c : cases) {
        // The pairs were loaded once, with English on; the flag is changed between calls, so the
        // translation has to look at it on each write.
        language_english = c.english_on;
        const uint8_t* result = lang_translate_texture(c.bytes, c.length);
        EXPECT_EQ(result != nullptr, c.translated) << c.what;
        if (result && c.translated) {
            EXPECT_EQ(memcmp(result, english.data(), c.length), 0) << c.what;
        }
    }
}

// ---- The English message files.

std::vector<uint8_t> served(const char* name) {
    // Returns a copy, so the bytes stay valid when the module builds the file again. A file that
    // is not served gives an empty vector.
    uint32_t size = 0;
    const uint8_t* bytes = lang_english_message_file(name, &size);
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// Rounds up to a multiple of 4, as the offset lists and tables are aligned while texts and counts
// are not: 258 becomes 260, and 260 stays.
uint32_t align4(uint32_t n) {
    return (n + 3) & ~3u;
}

TEST_F(Lang, TheMessagesFileHoldsEachTextAndListOnce) {
    {
        // No texts at all: 250 messages of one empty line, all one list.
        const std::vector<uint8_t> file = served("MESJ_DM.BIN");
        // The sum is 8 + 250 = 258, the empty text's single zero at 258, padding to 260, one list
        // of 4 bytes up to 264, then 250 x 4 = 1000 bytes of offsets.
        ASSERT_EQ(file.size(), 1264u) << "header 8, counts 250, the empty text, its list, 250 offsets";
        EXPECT_EQ(get_u32(file.data(), 4), 8u);
        EXPECT_EQ(get_u32(file.data(), 0), 264u);
        for (uint32_t m = 0; m < LANG_DM_MESSAGES; ++m) {
            EXPECT_EQ(file[8 + m], 1) << m;
            EXPECT_EQ(get_u32(file.data(), 264 + 4 * m), 260u) << m;
        }
        EXPECT_EQ(file[258], 0);
    }
    lang_reset_for_tests();
    const std::string long_line(600, 'x');
    // Message 0 equals message 2 only once its trailing spaces are gone, so sharing their list
    // shows that trimming comes before the comparison. Message 1 has a gap at its second line, and
    // what follows the gap must not reach the file.
    lang_dm_lines[0][0] = "Round one";
    lang_dm_lines[0][1] = "Fight!  ";
    lang_dm_lines[0][2] = "Go";
    lang_dm_lines[1][0] = "Round one";
    lang_dm_lines[1][2] = "after a missing line";
    lang_dm_lines[2][0] = "Round one";
    lang_dm_lines[2][1] = "Fight!";
    lang_dm_lines[2][2] = "Go";
    lang_dm_lines[3][0] = long_line.c_str();
    lang_dm_lines[249][0] = "   ";
    // The name is given in small letters here and in capitals above: it is matched without regard
    // to case.
    const std::vector<uint8_t> file = served("mesj_dm.bin");
    ASSERT_FALSE(file.empty());

    EXPECT_EQ(dm_message(file, 0), (std::vector<std::string>{"Round one", "Fight!", "Go"}))
        << "trailing spaces removed";
    EXPECT_EQ(dm_message(file, 1), (std::vector<std::string>{"Round one"}))
        << "the lines end at a missing one";
    EXPECT_EQ(dm_message(file, 3), (std::vector<std::string>{std::string(511, 'x')})) << "cut to 511";
    EXPECT_EQ(dm_message(file, 4), (std::vector<std::string>{""}));
    EXPECT_EQ(dm_message(file, 249), (std::vector<std::string>{""}));
    const uint32_t table = get_u32(file.data(), 0);
    // Offsets take 4 bytes each, so table + 8 is message 2's and, below, table + 16 is message
    // 4's, which was never filled.
    EXPECT_EQ(get_u32(file.data(), table + 8), get_u32(file.data(), table)) << "an equal list is stored once";
    EXPECT_EQ(get_u32(file.data(), table + 4 * 249), get_u32(file.data(), table + 16))
        << "spaces only: the empty text's list";
    EXPECT_EQ(get_u32(file.data(), table) % 4, 0u);
    const std::string bytes(file.begin(), file.end());
    // Three messages use this text, so the first and the last place it is found are the same only
    // if it is shared between lists too.
    EXPECT_EQ(bytes.find("Round one"), bytes.rfind("Round one")) << "an equal text is stored once";
    // Texts from 258: "Round one", "Fight!", "Go", the first list, the second, the long
    // text, its list, the empty text and its list, then the table.
    uint32_t size = 258 + 10 + 7 + 3;
    // Traced: 278 is padded to 280 and the three-line list ends at 292, the second list at 296,
    // the 511 letters with their zero at 808, their list at 812, the empty text at 813, its list
    // at 820 and the table at 1820.
    size = align4(size) + 12;
    size = align4(size) + 4;
    size += 512;
    size = align4(size) + 4;
    size += 1;
    size = align4(size) + 4;
    size = align4(size) + 1000;
    EXPECT_EQ(file.size(), size);
}

TEST_F(Lang, TheWinQuotesFileSharesTheEmptyQuotesOfFightersNotInTheSet) {
    lang_win_quote_lines[47][0][0] = "You were slow.";
    lang_win_quote_lines[47][0][1] = "Train harder.";
    lang_win_quote_lines[47][5][0] = "Again?";
    lang_win_quote_lines[3][0][0] = "not in the set";
    // Repeats of 47 set the same bit. 48 is the first value out of range, and 64, 200 and 255
    // would also be shifts beyond a 64-bit word, which C++ leaves undefined.
    const uint8_t fighters[8] = {47, 47, 200, 48, 47, 255, 64, 47};
    lang_note_win_quote_fighters(fighters, 8);
    EXPECT_EQ(lang_win_quote_fighter_set(), uint64_t(1) << 47) << "values of 48 and above ignored";

    const std::vector<uint8_t> file = served("MESJ_WIN.BIN");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(get_u32(file.data(), 8), 12u);
    // Entries 0 to 103 appear once each, in rising order except for four that come late: 16 after
    // 40, 53 after 55, 64 after 88 and 101 after 103.
    const uint8_t order[LANG_WIN_ORDER] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17,  18,  19,  20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  16, 41,
        42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 53, 56, 57, 58,  59,  60,  61, 62,
        63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,  81,  82,  83, 84,
        85, 86, 87, 88, 64, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 102, 103, 101};
    EXPECT_EQ(memcmp(file.data() + 12, order, sizeof order), 0);

    EXPECT_EQ(win_quote(file, 47, 0), (std::vector<std::string>{"You were slow.", "Train harder."}));
    EXPECT_EQ(win_quote(file, 47, 5), (std::vector<std::string>{"Again?"}));
    EXPECT_EQ(win_quote(file, 47, 6), (std::vector<std::string>{""})) << "an empty entry counts 1";
    EXPECT_EQ(win_quote(file, 3, 0), (std::vector<std::string>{""})) << "not in the set";
    const uint32_t tables = get_u32(file.data(), 0);
    // Follows two steps, from the table of tables to fighter 0's table and from there to its entry
    // 0. Each fighter keeps a table of its own; what is shared is the list the offsets lead to,
    // checked at every 17th entry.
    const uint32_t empty_list = get_u32(file.data(), get_u32(file.data(), tables) + 0);
    for (uint32_t f = 0; f < 47; ++f)
        for (uint32_t e = 0; e < LANG_WIN_ENTRIES; e += 17)
            EXPECT_EQ(get_u32(file.data(), get_u32(file.data(), tables + 4 * f) + 4 * e), empty_list)
                << f << " " << e;
    const std::string bytes(file.begin(), file.end());
    EXPECT_EQ(bytes.find("not in the set"), std::string::npos);
    EXPECT_EQ(tables % 4, 0u);
    EXPECT_EQ(get_u32(file.data(), 4), tables + 4 * LANG_WIN_FIGHTERS) << "the count tables' table follows";
    EXPECT_EQ(file.size(), tables + 8 * LANG_WIN_FIGHTERS);

    // A new set builds the file again; the same set keeps it.
    uint32_t size;
    // The pointers are compared rather than the contents, since a rebuilt file would hold equal
    // bytes.
    const uint8_t* kept = lang_english_message_file("MESJ_WIN.BIN", &size);
    lang_note_win_quote_fighters(fighters, 8);
    EXPECT_EQ(lang_english_message_file("MESJ_WIN.BIN", &size), kept);
    const uint8_t three = 3;
    // Noting fighters replaces the set instead of adding to it: fighter 3's quote appears and
    // fighter 47's becomes empty, though its lines are still in the table.
    lang_note_win_quote_fighters(&three, 1);
    EXPECT_EQ(win_quote(served("MESJ_WIN.BIN"), 3, 0), (std::vector<std::string>{"not in the set"}));
    EXPECT_EQ(win_quote(served("MESJ_WIN.BIN"), 47, 0), (std::vector<std::string>{""}));
}

TEST_F(Lang, TheEmptyWinQuotesFileHasItsLayoutsSize) {
    const std::vector<uint8_t> file = served("MESJ_WIN.BIN");
    // Header 12, order 104, the empty text and its list, then per fighter its table and its
    // counts, then the two tables of 48 offsets.
    uint32_t size = align4(116 + 1) + 4;
    // The counts are single bytes, so the alignment is taken again before each fighter's table of
    // 4-byte offsets.
    for (uint32_t f = 0; f < LANG_WIN_FIGHTERS; ++f) {
        size = align4(size) + 4 * LANG_WIN_ENTRIES;
        size = align4(size) + LANG_WIN_ENTRIES;
    }
    size = align4(size) + 8 * LANG_WIN_FIGHTERS;
    EXPECT_EQ(file.size(), size);
    EXPECT_EQ(win_quote(file, 0, 102), (std::vector<std::string>{""}));
}

TEST_F(Lang, AFileOverTheGamesLimitIsNotServed) {
    std::vector<std::string> texts;
    // The line tables keep pointers into these strings, so the room is reserved first and the
    // vector never moves them. It suffices for the loops below with LANG_WIN_LINES up to 2.
    texts.reserve(LANG_DM_MESSAGES * LANG_DM_LINES + 2 * LANG_WIN_ENTRIES * 8);
    for (uint32_t m = 0; m < 40; ++m) {
        // The number in front makes each text different; equal ones would be stored once and the
        // file would stay small. With their zeros the 40 texts take 10 x 502 + 30 x 503 = 20110
        // bytes, already more than 19844 without lists and tables.
        texts.push_back(std::to_string(m) + std::string(500, 'm'));
        lang_dm_lines[m][0] = texts.back().c_str();
    }
    LogReader log;
    EXPECT_TRUE(served("MESJ_DM.BIN").empty());
    EXPECT_EQ(log.count("English texts: MESJ_DM.BIN would be "), 1);
    EXPECT_TRUE(log.has(" bytes, more than the 19844 the game reads: the Japanese file is used"));

    uint8_t fighters[8];
    for (uint8_t f = 0; f < 8; ++f) {
        fighters[f] = f;
        for (uint32_t e = 0; e < LANG_WIN_ENTRIES; ++e)
            for (uint32_t l = 0; l < LANG_WIN_LINES; ++l) {
                texts.push_back(std::to_string(f * 1000 + e * 2 + l) + std::string(220, 'w'));
                lang_win_quote_lines[f][e][l] = texts.back().c_str();
            }
    }
    lang_note_win_quote_fighters(fighters, 8);
    EXPECT_TRUE(served("MESJ_WIN.BIN").empty());
    EXPECT_TRUE(log.has("more than the 357888 the game reads: the Japanese file is used"));
    // A refusal does not last: the smaller set has the file built again, and the lines of fighters
    // 6 and 7, still in the table, no longer count.
    lang_note_win_quote_fighters(fighters, 6);
    EXPECT_FALSE(served("MESJ_WIN.BIN").empty()) << "six fighters' quotes fit";
}

TEST_F(Lang, OnlyTheTwoMessageFilesInEnglishAreTheProgramsOwn) {
    uint32_t size = 0;
    EXPECT_EQ(lang_english_message_file("MESJ_00.BIN", &size), nullptr);
    // This name begins with a served one, so it must be compared to its end.
    EXPECT_EQ(lang_english_message_file("MESJ_WIN.BIN.BAK", &size), nullptr);
    language_english = 0;
    EXPECT_EQ(lang_english_message_file("MESJ_WIN.BIN", &size), nullptr);
    EXPECT_EQ(lang_english_message_file("MESJ_DM.BIN", &size), nullptr);
    EXPECT_NE(lang_win_quote_file(1, &size), nullptr) << "asked for by language, not by the flag";
}

TEST_F(Lang, TheDiscsWinQuotesAreReadOnceAndKept) {
    Folder f;
    f.put("MESJ_WIN.BIN", {1, 2, 3, 4, 5});
    ASSERT_EQ(host_set_game_folder(f.path()), 1);
    uint32_t size = 0;
    // The first argument chooses the file: 0 is the one in the game folder, 1 the English one
    // built by the module.
    const uint8_t* disc = lang_win_quote_file(0, &size);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(disc[4], 5);
    // The file on disk now has one byte, so the unchanged pointer and the size of 5 show that it
    // is not read a second time.
    f.put("MESJ_WIN.BIN", {9});
    EXPECT_EQ(lang_win_quote_file(0, &size), disc);
    EXPECT_EQ(size, 5u);
    uint32_t english_size = 0;
    EXPECT_NE(lang_win_quote_file(1, &english_size), disc);
    // 116 bytes are just the header of 12 and the order of 104; the text, lists and tables must
    // come on top.
    EXPECT_GT(english_size, 116u);
}

} // namespace
