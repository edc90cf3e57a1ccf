// The recipe's checks and its item table.
#include <gtest/gtest.h>

#include <string.h>

#include "setup/import_recipe.h"
#include "setup/tests/setup_test_support.h"

namespace {

using namespace setup_test;

// The digit in the name lets a test tell which track an item came from, and the output size
// differs by track so that a sum shows a lost or doubled one.
TestTrack small_track(int i) {
    TestTrack t;
    t.name = "ADX_" + std::to_string(i) + ".BIN";
    t.source = "s" + std::to_string(i);
    t.output_size = 1000 + i;
    t.head = {1, 2, 3};
    t.head_length = 3;
    t.tail = {9};
    return t;
}

// One short slot and one long slot that names a wave, so both record lengths occur in each bank.
// The image is 100 + i bytes of the value i.
TestBank small_bank(int i) {
    TestBank b;
    b.name = "SND_" + std::to_string(i) + ".BIN";
    b.image.assign(100 + i, uint8_t(i));
    TestSlot s;
    s.length = 10;
    b.slots = {s, s};
    b.slots[1].is_long = true;
    b.slots[1].wave = "w";
    return b;
}

// Parses on construction and frees on destruction, also after a refusal. It keeps the bytes itself
// because the parsed recipe refers back into them by offset and pointer.
struct Parsed {
    std::vector<uint8_t> bytes;
    Recipe recipe = {};
    uint64_t total = 0;
    int ok = 0;
    explicit Parsed(std::vector<uint8_t> b) : bytes(std::move(b)) {
        ok = import_recipe_parse(bytes.data(), bytes.size(), &recipe, &total);
    }
    ~Parsed() { import_recipe_free(&recipe); }
};

TEST(ImportRecipe, HeadsThatAreNotARecipeAreRefused) {
    TestRecipe r;
    r.banks = {small_bank(1)};
    const std::vector<uint8_t> good = r.build();
    EXPECT_EQ(Parsed(good).ok, 1);
    // The head is 16 bytes: eight of magic, the version and the bank count. Fifteen is one too
    // few.
    EXPECT_EQ(Parsed(std::vector<uint8_t>(good.begin(), good.begin() + 15)).ok, 0);
    EXPECT_EQ(Parsed({}).ok, 0);
    for (uint32_t version : {1u, 3u}) {
        std::vector<uint8_t> b = good;
        // The version is stored low byte first at offset 8, so one byte is enough to turn 2 into
        // either neighbour.
        b[8] = uint8_t(version);
        EXPECT_EQ(Parsed(b).ok, 0) << version;
    }
    std::vector<uint8_t> magic = good;
    // Byte 7 is the zero that ends the magic, so this shows that all eight bytes are compared.
    magic[7] = 'X';
    EXPECT_EQ(Parsed(magic).ok, 0);
}

TEST(ImportRecipe, SixtyFourTracksLoadAndSixtyFiveAreRefused) {
    TestRecipe r;
    for (int i = 0; i < 64; i++)
        r.tracks.push_back(small_track(i));
    Parsed p64(r.build());
    ASSERT_EQ(p64.ok, 1);
    EXPECT_EQ(p64.recipe.count, 64u);
    r.tracks.push_back(small_track(64));
    EXPECT_EQ(Parsed(r.build()).ok, 0);
}

TEST(ImportRecipe, TracksComeFirstWithTheirOwnDigestsAndTheTailsEndIsIgnored) {
    TestRecipe r;
    for (int i = 0; i < 5; i++)
        r.banks.push_back(small_bank(i));
    for (int i = 0; i < 3; i++) {
        r.tracks.push_back(small_track(i));
        // Each digest is filled with 0xD0 plus the track's number, so a digest paired with the
        // wrong track shows in its first byte.
        r.track_digests.push_back(std::vector<uint8_t>(32, uint8_t(0xD0 + i)));
    }
    r.archive_digest.assign(32, 0xA1);
    r.effects_digest.assign(32, 0xE2);
    std::vector<uint8_t> bytes = r.build();
    // Seven bytes after the last digest must change nothing.
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 7});
    Parsed p(bytes);
    ASSERT_EQ(p.ok, 1);
    ASSERT_EQ(p.recipe.count, 8u);
    EXPECT_EQ(p.recipe.banks, 5u);
    EXPECT_EQ(p.recipe.tracks, 3u);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < p.recipe.count; i++) {
        const RecipeItem& item = p.recipe.items[i];
        sum += item.output_size;
        // The file holds the banks before the tracks, but the item table lists the tracks first.
        EXPECT_EQ(item.kind, i < 3 ? RECIPE_TRACK : RECIPE_BANK) << i;
        if (item.kind != RECIPE_TRACK) continue;
        // The number is read from the name, "ADX_1.BIN" giving 1, so the check does not depend on
        // the order among the tracks.
        const int number = item.name[4] - '0';
        EXPECT_EQ(p.bytes[item.digest], 0xD0 + number) << item.name;
        RecipeTrack t;
        import_recipe_track(&p.recipe, &item, &t);
        EXPECT_EQ(std::string(t.source), "s" + std::to_string(number));
        EXPECT_EQ(t.stored_head, 3u);
        EXPECT_EQ(t.tail_length, 1u);
        EXPECT_EQ(t.tail[0], 9);
    }
    EXPECT_EQ(p.total, sum);
    EXPECT_EQ(p.bytes[p.recipe.archive_digest], 0xA1);
    EXPECT_EQ(p.bytes[p.recipe.effects_digest + 31], 0xE2);
}

TEST(ImportRecipe, RecordsRunningPastTheEndAreRefused) {
    TestRecipe r;
    r.banks = {small_bank(1), small_bank(2)};
    r.tracks = {small_track(1)};
    const std::vector<uint8_t> good = r.build();
    // Every cut short of the whole tail is refused, and none reads past the end.
    for (size_t n = 16; n < good.size(); n++)
        ASSERT_EQ(Parsed(std::vector<uint8_t>(good.begin(), good.begin() + n)).ok, 0) << n;
    // Each case overwrites one 32-bit word of a good recipe. The first bank's record starts at 16:
    // its name takes 16 bytes, the unpacked length is at +16, the packed length at +20 and the
    // packed bytes start at +24.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"a bank count no file holds", 12, 0x7FFFFFFF},
        {"an image length that wraps 32 bits", 16 + 20, 0xFFFFFFF0},
        {"a source count past the end", 0, 0},                  // set below
        {"a tail's track count other than the records'", 0, 0}, // set below
    };
    // Packing the same image again gives the length that build() stored, and so the place of the
    // slot count right behind it.
    const uint32_t image = uint32_t(zlib_pack(r.banks[0].image).size());
    cases[2].at = 16 + 24 + image;
    cases[2].value = 1000;
    // Counted from the end: one track's digest of 32 bytes, and before it the 4-byte count. The
    // records hold one track, so a count of 2 disagrees.
    cases[3].at = good.size() - 32 - 4;
    cases[3].value = 2;
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        memcpy(&b[c.at], &c.value, 4);
        EXPECT_EQ(Parsed(b).ok, 0) << c.what;
    }
}

TEST(ImportRecipe, NamesThatAreNotPlainFileNamesAreFound) {
    for (const char* name : {"..\\x.BIN", "A:B.BIN", "", "sub\\SND.BIN", "CON"}) {
        SCOPED_TRACE(name);
        TestRecipe r;
        r.banks = {small_bank(1)};
        r.tracks = {small_track(1)};
        r.banks[0].name = name;
        Parsed bank(r.build());
        // The parser takes such names; refusing them is the separate job of
        // import_recipe_bad_name.
        ASSERT_EQ(bank.ok, 1);
        // A name field is 16 bytes and may be full, so the copy needs one more for the closing
        // zero.
        char bad[17];
        EXPECT_EQ(import_recipe_bad_name(&bank.recipe, bad), 1);
        EXPECT_EQ(std::string(bad), name);
        // The bank's name is made plain again, so that the track's source is the only name left to
        // find.
        r.banks[0].name = "SND_1.BIN";
        r.tracks[0].source = name;
        Parsed source(r.build());
        EXPECT_EQ(import_recipe_bad_name(&source.recipe, bad), 1);
        EXPECT_EQ(std::string(bad), name);
    }
    TestRecipe r;
    r.banks = {small_bank(1)};
    r.tracks = {small_track(1)};
    Parsed plain(r.build());
    char bad[17];
    EXPECT_EQ(import_recipe_bad_name(&plain.recipe, bad), 0);
}

TEST(ImportRecipe, RandomBytesAreReadWithinTheFile) {
    // Bounded random damage to a recipe: whatever is accepted is read by the record views
    // inside its bytes (a copy of exactly the file's size, so a read past it shows).
    TestRecipe r;
    r.banks = {small_bank(1), small_bank(2)};
    r.tracks = {small_track(1), small_track(2)};
    const std::vector<uint8_t> good = r.build();
    TestRandom random(17);
    int accepted = 0;
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> b = good;
        const int changes = 1 + int(random.next() % 4);
        for (int k = 0; k < changes; k++)
            b[random.next() % b.size()] = uint8_t(random.next());
        if (random.next() % 4 == 0) b.resize(random.next() % b.size());
        Parsed p(b);
        if (!p.ok) continue;
        accepted++;
        for (uint32_t i = 0; i < p.recipe.count; i++) {
            const RecipeItem& item = p.recipe.items[i];
            ASSERT_LT(item.record, p.bytes.size());
            if (item.kind == RECIPE_TRACK) {
                RecipeTrack t;
                import_recipe_track(&p.recipe, &item, &t);
                // Eight bytes follow a track's tail, its offset and its gain, and they must be
                // inside the file too.
                ASSERT_LE(size_t(t.tail - p.bytes.data()) + t.tail_length + 8, p.bytes.size());
                ASSERT_LE(item.digest + 32, p.bytes.size());
            } else {
                RecipeBank bank;
                import_recipe_bank(&p.recipe, &item, &bank);
                // The sources are walked by offset, as a long record takes more bytes than a short
                // one: each call returns the length to step over.
                uint64_t at = bank.sources;
                for (uint32_t s = 0; s < bank.source_count; s++) {
                    RecipeSource source;
                    // A record's first ten bytes are its offset, length, format and the flag that
                    // says whether it is long, which must be there before the record's length can
                    // be known.
                    ASSERT_LE(at + 10, p.bytes.size());
                    at += import_recipe_source(&p.recipe, at, &source);
                    ASSERT_LE(at, p.bytes.size());
                }
            }
        }
    }
    printf("random recipes: %d of 3000 accepted\n", accepted);
}

} // namespace
