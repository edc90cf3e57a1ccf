// The committed state hashes' line: host pointers hashed by what they point at (a table of the
// constant image and an offset into it, not the image offset a generated layout gives), the
// pointers left as they were, and the digest's names of what differs.
#include "game/testkit/kit.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/state_pointers.h"
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Both ends reset the program, so a pointer or field value planted in a fighter by one test cannot
// reach the hashes of the next.
class KitHash : public ::testing::Test {
  protected:
    void SetUp() override { kit_reset(); }
    void TearDown() override { kit_reset(); }

    // Fighter P0's pointer word at +0x20 (a word the save state tags).
    static void put_p0_pointer(const void* at) {
        const uint64_t word = uint64_t(uintptr_t(at));
        memcpy(gmem_fighter(0) + 0x20, &word, 8);
    }
};

uint64_t address_word(const void* at) {
    return uint64_t(uintptr_t(at));
}

TEST_F(KitHash, APointerIsNamedByTheTableItPointsIntoAndTheOffsetThere) {
    // Each row goes through kit_stable_pointer and then kit_name_stable_pointer. Offsets into
    // tables and past the block are named in decimal, those inside the block in hex. The row
    // beyond the block's end shows the sum from the block's base: 25559120 is
    // STATE_POINTER_BLOCK_END plus 8.
    const struct {
        uint64_t word;
        const char* name;
    } rows[] = {
        {address_word(game_table_quick_sines() + 12), "quick_sines+12"},
        {address_word(game_table_quick_sines()), "quick_sines+0"},
        {address_word(game_table_match_hud_data() + 900), "match_hud_data+900"},
        {address_word(gmem_base() + 0x100), "block+0x100"},
        {address_word(gmem_base() + STATE_POINTER_BLOCK_END + 8), "elsewhere, block+25559120"},
        {0x1234, ""}, // no pointer: hashed as it is
    };
    for (const auto& r : rows)
        EXPECT_EQ(kit_name_stable_pointer(kit_stable_pointer(r.word)), r.name) << r.name;
    EXPECT_EQ(kit_stable_pointer(0x1234), 0x1234u);
    EXPECT_EQ(kit_stable_pointer(address_word(gmem_base() + 0x100)),
              state_pointer_tag(address_word(gmem_base() + 0x100)))
        << "a pointer into the block keeps its save-state tag";
}

TEST_F(KitHash, APointerWordHashesByWhatItPointsAtAndIsLeftAsItWas) {
    put_p0_pointer(game_table_quick_sines() + 8);
    // Copied before the first hash, so the comparison after it shows that hashing leaves no stable
    // word behind in the game memory.
    const std::vector<uint8_t> before = kit_memory_copy();
    const KitStateHash eight = kit_state_hash();
    EXPECT_EQ(kit_memory_copy(), before) << "every pointer word put back";

    put_p0_pointer(game_table_quick_sines() + 12);
    const KitStateHash twelve = kit_state_hash();
    // The offset is 8 again and only the table changes, so a hash that took in the offset alone
    // would wrongly match the first one.
    put_p0_pointer(game_table_match_hud_data() + 8);
    const KitStateHash other_table = kit_state_hash();
    put_p0_pointer(game_table_quick_sines() + 8);
    const KitStateHash again = kit_state_hash();

    EXPECT_EQ(again.hash, eight.hash);
    EXPECT_EQ(again.digest, eight.digest);
    EXPECT_NE(twelve.hash, eight.hash);
    EXPECT_NE(other_table.hash, eight.hash);
    EXPECT_EQ(kit_digest_difference(eight.digest, twelve.digest), "Fighter P0.gap_after_routine");
    EXPECT_EQ(kit_digest_difference(eight.digest, other_table.digest), "Fighter P0.gap_after_routine");
    // The hash text is hexadecimal, so it is parsed in base 16 to compare with the number.
    EXPECT_EQ(kit_state_hash_value(), strtoull(eight.hash.c_str(), nullptr, 16)) << "the hash alone";
}

TEST_F(KitHash, TheDigestNamesEveryChangedFieldInOrderAndTheBytesNoFieldNames) {
    const KitStateHash start = kit_state_hash();
    FighterView* p0 = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    FighterView* p1 = view(reinterpret_cast<Fighter*>(gmem_fighter(1)));
    p0->x_fixed += 0x10000;
    p1->health = int16_t(p1->health + 7);
    const KitStateHash two = kit_state_hash();
    EXPECT_EQ(kit_digest_differences(start.digest, two.digest, 8),
              (std::vector<std::string>{"Fighter P0.x_fixed", "Fighter P1.health"}));
    // The last argument caps the list: with two fields changed and a cap of 1, only the first in
    // record order comes back.
    EXPECT_EQ(kit_digest_differences(start.digest, two.digest, 1),
              std::vector<std::string>{"Fighter P0.x_fixed"});
    EXPECT_TRUE(kit_digest_differences(two.digest, two.digest, 8).empty());

    // A byte of Fighter P1 that no field of the record names.
    const RecordFieldTable& t = records_field_tables[RECORD_FIGHTER];
    // The walk keeps in covered the end of the bytes named so far, and a field starting beyond it
    // leaves a gap there. Fields at 0 and 8 of 4 bytes each would give gap 4. This needs the table
    // in ascending offset order; the max copes with overlapping fields. A gap of 0 means none
    // found yet.
    uint32_t gap = 0, covered = 0;
    for (uint32_t f = 0; f < t.count && !gap; ++f) {
        if (t.fields[f].offset > covered) gap = covered;
        covered = std::max<uint32_t>(covered, uint32_t(t.fields[f].offset) + t.fields[f].size);
    }
    // With no hole between fields, the first byte after the last field serves, if the record's
    // stride reaches past it.
    if (!gap && covered < FIGHTER_STRIDE) gap = covered;
    ASSERT_NE(gap, 0u) << "the record has a byte no field names";
    // Flipping bits with a nonzero mask changes the byte whatever it held. The comparison is
    // against two, so the earlier x_fixed and health changes do not show up in the difference.
    gmem_fighter(1)[gap] ^= 0x5A;
    const KitStateHash unnamed = kit_state_hash();
    EXPECT_NE(unnamed.hash, two.hash);
    EXPECT_EQ(kit_digest_difference(two.digest, unnamed.digest), "Fighter P1 (bytes no field names)");
}

} // namespace
