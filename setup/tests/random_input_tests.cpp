// Bounded runs of randomly damaged input through the archive and wave readers (the recipe's
// run is with its tests): whatever is accepted is read inside its bytes, nothing crashes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "setup/import_internal.h"
#include "setup/import_sound.h"
#include "setup/tests/setup_test_support.h"

namespace {

using namespace setup_test;

TEST(RandomInput, DamagedWavesAreReadWithinTheirBytes) {
    const std::vector<uint8_t> sources[] = {media("pcm.wav"), media("ms.wav")};
    TestRandom random(23);
    int accepted = 0;
    for (int round = 0; round < 4000; round++) {
        // Even rounds damage the plain PCM wave, odd ones the ADPCM wave. The cut to 1200 bytes
        // alone already leaves a data chunk that claims more than is there: half a second of PCM
        // at 22050 Hz is 22050 bytes.
        const std::vector<uint8_t>& source = sources[round & 1];
        // Most damage lands in the head and the chunk sizes, where the reader decides.
        std::vector<uint8_t> bytes(source.begin(), source.begin() + std::min<size_t>(source.size(), 1200));
        const int changes = 1 + int(random.next() % 6);
        for (int k = 0; k < changes; k++) {
            // Three changes in four fall in the first 64 bytes, the rest anywhere in the copy.
            const size_t at = random.next() % 4 ? random.next() % 64 : random.next() % bytes.size();
            bytes[at] = uint8_t(random.next());
        }
        // One round in five is also cut, to any length from 0 to one byte less than it had.
        if (random.next() % 5 == 0) bytes.resize(random.next() % bytes.size());
        // An exact-size copy, so that a read past the end meets the heap's edge.
        uint8_t* exact = static_cast<uint8_t*>(malloc(bytes.size() ? bytes.size() : 1));
        memcpy(exact, bytes.data(), bytes.size());
        float* samples = nullptr;
        uint32_t rate = 0;
        const uint32_t count = import_read_wave(exact, bytes.size(), &samples, &rate);
        // The input goes before the samples are looked at, so they must be memory of their own.
        free(exact);
        // Zero is the reader's refusal. It must then leave the pointer null, as nothing here would
        // free it.
        if (count == 0) {
            ASSERT_EQ(samples, nullptr);
            continue;
        }
        accepted++;
        // A wave of n bytes holds at most n / 2 PCM samples, or about 2 a byte of ADPCM.
        ASSERT_LE(count, bytes.size() * 2 + 64) << round;
        // Samples keep the 16-bit scale and are not brought to -1..1. A NaN fails these
        // comparisons too.
        for (uint32_t i = 0; i < count; i++) {
            ASSERT_GE(samples[i], -32768.0f);
            ASSERT_LE(samples[i], 32767.0f);
        }
        free(samples);
    }
    // No minimum is asserted; the count shows how many rounds got past the reader's checks.
    printf("random waves: %d of 4000 read\n", accepted);
}

TEST(ArchiveNames, TheHashFoldsCapitalsAndTheLastOfEqualNamesIsFound) {
    EXPECT_EQ(import_name_hash("a"), 0x292Cu);
    EXPECT_EQ(import_name_hash("bin\\vexa"), 0xBAFCu);
    EXPECT_EQ(import_name_hash("BIN\\VEXA"), 0xBAFCu);
    EXPECT_EQ(import_name_hash("sound\\se\\vexa\\snd_comn\\wav\\se_a"), 0x6033u);
    TestArc arc;
    // The first and third names are equal once capitals are folded, and their types 1 and 2 tell
    // which of them was found.
    arc.entries = {{"bin\\vexa", 1, {1}, false}, {"other", 0, {2}, false}, {"BIN\\Vexa", 2, {3}, false}};
    test_files::TempFolder folder("arc");
    ASSERT_TRUE(test_write_file(folder / "a.arc", arc.build()));
    CollectionArchive archive;
    ASSERT_EQ(import_open_archive(wide(folder / "a.arc").c_str(), &archive), 1);
    const ArcEntry* found = import_find_entry(&archive, "Bin\\VEXA");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, 2u);
    // A longer name that merely starts with a stored one must not match.
    EXPECT_EQ(import_find_entry(&archive, "bin\\vexa2"), nullptr);
    import_close_archive(&archive);
}

TEST(RandomInput, DamagedArchivesOpenOnlyWithEntriesInsideTheFile) {
    TestArc arc;
    // Six entries of 200 to 450 bytes, packed and plain in turn, so both ways of reading are met.
    for (int i = 0; i < 6; i++) {
        std::vector<uint8_t> bytes(200 + 50 * i, uint8_t(i));
        arc.entries.push_back(
            {"sound\\se\\vexa\\x\\wav\\n" + std::to_string(i), ARC_WAVE_TYPE, bytes, i % 2 == 0});
    }
    const std::vector<uint8_t> good = arc.build();
    test_files::TempFolder folder("arc");
    const std::string path = folder / "game.arc";
    TestRandom random(29);
    int opened = 0, read = 0;
    for (int round = 0; round < 600; round++) {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + int(random.next() % 4);
        for (int k = 0; k < changes; k++) {
            // The head is 8 bytes and each directory entry 80, so with six entries this is 488.
            // Two changes in three land there, the rest anywhere in the file.
            const size_t directory = 8 + 80 * arc.entries.size();
            const size_t at = random.next() % 3 ? random.next() % directory : random.next() % bytes.size();
            bytes[at] = uint8_t(random.next());
        }
        if (random.next() % 6 == 0) bytes.resize(random.next() % bytes.size());
        ASSERT_TRUE(test_write_file(path, bytes));
        CollectionArchive archive;
        if (!import_open_archive(wide(path).c_str(), &archive)) continue;
        opened++;
        for (uint32_t i = 0; i < archive.count; i++) {
            const ArcEntry& e = archive.entries[i];
            // Added in 64 bits: in 32 bits a large offset plus a length could wrap and look as if
            // it were inside.
            ASSERT_LE(uint64_t(e.offset) + e.stored, archive.size);
            ASSERT_LT(strlen(e.name), size_t(ARC_NAME_SIZE));
            const ArcEntry* found = import_find_entry(&archive, e.name);
            // Only that some entry is found is asked, not that it is this one: damage can make two
            // names equal, and then the last is returned.
            ASSERT_NE(found, nullptr);
            size_t size = 0;
            uint8_t* data = import_read_entry(&archive, &e, &size);
            // An entry that opens may still fail to unpack, which is allowed. When it does unpack,
            // the size must be the directory's.
            if (data) {
                read++;
                ASSERT_EQ(size, e.unpacked);
            }
            free(data);
        }
        import_close_archive(&archive);
    }
    printf("random archives: %d of 600 opened, %d entries read\n", opened, read);
}

} // namespace
