// The console-layout shims: where a field past a shot's or an object's end is found.
#include "runtime/shims.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

uint8_t* shot(int i) {
    return gmem_shot(i);
}
uint8_t* object(int i) {
    return gmem_object(i);
}
uint8_t* player_1() {
    return gmem_fighter(0);
}

// SetUp clears all committed game memory before each test, so a test writes just the bytes its
// reads should find and anything else reads as zero. gmem_reserve must keep returning 1 when it is
// called again for the next test.
class Shims : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
    }
};

TEST_F(Shims, ShotIndexesAreCountedAmongTheShotRecordsOnly) {
    EXPECT_EQ(gmem_shot_index(shot(0)), 0);
    // A shot is 496 bytes, so an address anywhere from its byte 0 to its byte 495 gives its index.
    // One byte further, behind shot 31, is no shot and gives -1, as does the byte in front of shot
    // 0.
    EXPECT_EQ(gmem_shot_index(shot(31) + 495), 31);
    EXPECT_EQ(gmem_shot_index(shot(31) + 496), -1);
    EXPECT_EQ(gmem_shot_index(shot(0) - 1), -1);
    EXPECT_EQ(gmem_shot_index(player_1()), -1);
}

TEST_F(Shims, AContactOnAShotGoesToTheNextShotsLeaderWord) {
    LogReader log;
    struct Case {
        uint64_t leader; // shot 5's word at +0x20 before
        uint8_t value;
        uint64_t after;
        const char* report; // nullptr: none
    };
    const uint64_t pointer = uint64_t(uintptr_t(player_1()));
    // The word changes only when it was 0, and then to 0xFF whatever the contact value was: value
    // 3 is reported, yet 0xFF is still what is stored. A word already at 0xFF counts as an earlier
    // contact and not as a pointer, so it gives no report. A real leader pointer is kept and
    // reported.
    const Case cases[] = {
        {0, 0xFF, 0xFF, nullptr},
        {0xFF, 0xFF, 0xFF, nullptr},
        {pointer, 0xFF, pointer, "projectile's contact over the next projectile's leader, which is set"},
        {0, 3, 0xFF, "a projectile's contact other than CONTACT_DEFENDED"},
    };
    for (const Case& c : cases) {
        // The leader and the value name the failing row, in hex, because the rows have no name of
        // their own.
        SCOPED_TRACE(testing::Message() << std::hex << c.leader << " " << int(c.value));
        memcpy(shot(5) + 0x20, &c.leader, 8);
        log.mark();
        gmem_set_contact(shot(4), c.value);
        uint64_t after;
        memcpy(&after, shot(5) + 0x20, 8);
        EXPECT_EQ(after, c.after);
        if (c.report)
            EXPECT_TRUE(log.has(std::string("past a slot, a case never seen: a parry or a just defend: ")) &&
                        log.has(c.report));
        else
            EXPECT_FALSE(log.has("past a slot"));
    }
    // The last shot changes nothing and says nothing; a Fighter takes it in its own field.
    log.mark();
    // Shot 31 has no next shot, and the memory behind it leads to the first fighter. Comparing
    // that fighter's first 64 bytes shows that the write is dropped and does not spill over. The
    // value is 3 because that is the one that would be reported for shot 4.
    uint8_t before[64];
    memcpy(before, player_1(), sizeof before);
    gmem_set_contact(shot(31), 3);
    EXPECT_EQ(memcmp(before, player_1(), sizeof before), 0);
    EXPECT_FALSE(log.has("past a slot"));
    gmem_set_contact(gmem_fighter(1), 7);
    EXPECT_EQ(reinterpret_cast<Fighter*>(gmem_fighter(1))->contact, 7);
}

TEST_F(Shims, FieldsPastARecordAreReadWhereTheConsolesAccessLanded) {
    struct Case {
        const char* name;
        const void* record;
        uint8_t* low; // the bytes the access reaches (set to 0x34, 0x12)
        uint16_t (*read)(const void*);
    };
    // Captureless lambdas convert to the plain function pointer in Case. This widens the one-byte
    // reads to 16 bits, lets one loop run all four accessors, and lets the loop tell them apart by
    // comparing pointers.
    auto knockout = [](const void* r) { return uint16_t(gmem_knockout_stage(r)); };
    auto no_stun = [](const void* r) { return uint16_t(gmem_no_stun(r)); };
    auto floor = [](const void* r) { return gmem_floor_height(r); };
    auto contact = [](const void* r) { return *gmem_contact_point(const_cast<void*>(r)); };
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(1));
    // For most records the access lands in the next record of the same kind: shot 3's floor is at
    // shot 4 + 0xA6. The last of a kind reaches into whatever follows, at another offset: shot
    // 31's floor is at player_1 + 0x86 and object 299's at shot 0 + 0x76. Those ends need rows of
    // their own.
    const Case cases[] = {
        {"knockout stage of a fighter", f, &f->knockout_stage, knockout},
        {"knockout stage of shot 0", shot(0), shot(1) + 0x8F, knockout},
        {"knockout stage of shot 31", shot(31), player_1() + 0x6F, knockout},
        {"no stun of shot 6", shot(6), shot(7) + 0x8E, no_stun},
        {"no stun of shot 31", shot(31), player_1() + 0x6E, no_stun},
        {"floor of a fighter", f, reinterpret_cast<uint8_t*>(&f->floor_y), floor},
        {"floor of shot 3", shot(3), shot(4) + 0xA6, floor},
        {"floor of shot 31", shot(31), player_1() + 0x86, floor},
        {"floor of object 10", object(10), object(11) + 0x11A, floor},
        {"floor of object 299", object(299), shot(0) + 0x76, floor},
        {"contact point of a fighter", f, reinterpret_cast<uint8_t*>(f->box_test), contact},
        {"contact point of shot 2", shot(2), shot(3) + 0xAC, contact},
        {"contact point of shot 31", shot(31), player_1() + 0x8C, contact},
        {"contact point of object 0", object(0), object(1) + 0x120, contact},
        {"contact point of object 299", object(299), shot(0) + 0x7C, contact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the first 0x42000 bytes removes the marker of the row before, which could
        // otherwise satisfy a read at a wrong place. Objects, shots and fighters all lie in this
        // range.
        memset(gmem_base(), 0, 0x40000 + 0x2000);
        c.low[0] = 0x34;
        c.low[1] = 0x12;
        uint16_t got = c.read(c.record);
        // Knockout stage and no stun are single bytes, so they see just the 0x34. The other two
        // read 16 bits, low byte first, and get 0x1234.
        uint16_t want = c.read == knockout || c.read == no_stun ? 0x34 : 0x1234;
        EXPECT_EQ(got, want);
    }
}

TEST_F(Shims, ChainedIsTheFightersOwnOrWhereAShotsReadLanded) {
    struct Case {
        const char* name;
        const void* record;
        uint8_t* set; // a byte set to 1 before the read (null: none)
        uint8_t want;
    };
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(1));
    // For shots 0 to 30 the answer is whether the 8-byte word at +64 of the next shot is nonzero.
    // Bytes 64 and 71 both count, while byte 72 is already outside. Shot 31 looks at player_1 + 16
    // instead, so a byte set at player_1 + 64 must not count.
    const Case cases[] = {
        {"a fighter's own field", f, &f->chained, 1},
        {"a fighter's field clear", f, nullptr, 0},
        {"shot 0: the word at +64 of shot 1", shot(0), shot(1) + 64, 1},
        {"shot 0: the word's last byte", shot(0), shot(1) + 71, 1},
        {"shot 0: a byte past the word", shot(0), shot(1) + 72, 0},
        {"shot 0: its own field's place is not read", shot(0), shot(0) + 538 - 496, 0},
        {"shot 30: the word of shot 31", shot(30), shot(31) + 64, 1},
        {"shot 31: player 0's next", shot(31), player_1() + 16, 1},
        {"shot 31: player 0's next clear", shot(31), player_1() + 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(gmem_base(), 0, 0x40000 + 0x2000);
        if (c.set) *c.set = 1;
        EXPECT_EQ(gmem_chained(c.record), c.want);
    }
}

TEST_F(Shims, TheDustCloudsSideFollowsTheTable) {
    LogReader log;
    struct Case {
        const void* record;
        uint8_t* side; // where the side is read, set to 9 (null: no such byte)
        int result;
        uint8_t out;
    };
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(1));
    // A shot's read goes three shots on and an object's four objects on. Shot 28 still finds shot
    // 31 there and gets side 0 from its clear matrix word, while shot 29 finds no shot and fails.
    // Object 295 finds object 299, object 296 has no side, and objects 297 to 299 land inside
    // shots 0 to 2.
    const Case cases[] = {
        {f, &f->side, 1, 9},
        {shot(0), nullptr, 1, 0},
        {shot(28), nullptr, 1, 0},
        {shot(30), player_1() + 0x28C, 1, 9},
        {shot(29), nullptr, 0, 0xEE},
        {shot(31), nullptr, 0, 0xEE},
        {object(0), object(4) + 0x54, 1, 9},
        {object(295), object(299) + 0x54, 1, 9},
        {object(296), nullptr, 0, 0xEE},
        {object(297), shot(0) + 0x15C, 1, 9},
        {object(298), shot(1) + 0x11C, 1, 9},
        {object(299), shot(2) + 0xA8, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record);
        memset(gmem_base(), 0, 0x40000 + 0x2000);
        if (c.side) *c.side = 9;
        // The start value differs from both 0 and 9, so a result of 1 that leaves out unwritten is
        // noticed. With result 0 the side has no meaning and is not compared.
        uint8_t out = 0xEE;
        EXPECT_EQ(dust_cloud(c.record, &out), c.result);
        if (c.result) {
            EXPECT_EQ(out, c.out);
        }
    }
    // A shot three on with a set matrix word is a case never seen.
    memset(gmem_base(), 0, 0x40000 + 0x2000);
    // Shot 2's read lands on shot 5, three on. One set byte in the matrix word at 0xE0 turns the
    // answer from side 0 into a refusal with a report.
    shot(5)[0xE0] = 1;
    uint8_t out = 0;
    EXPECT_EQ(dust_cloud(shot(2), &out), 0);
    EXPECT_TRUE(log.has("dust_cloud: a projectile's side, on a set base_matrix of the projectile three on"));
}

TEST_F(Shims, ObjectRatiosComeFromThePlayersOrTheThrowTable) {
    LogReader log;
    uint32_t value = 0x11223344;
    memcpy(gmem_fighter(1) + 0xAC, &value, 4);
    uint32_t throw_value = 0x55667788;
    // This is entry 5 of the throw table, byte 1492 * 5 + 360 = 7820, and row 10 must come back
    // with it.
    memcpy(gmem_throw_table() + 1492 * 5 + 360, &throw_value, 4);
    struct Case {
        int row;
        int result;
        uint32_t out;
    };
    // Row 0 succeeds with 0 because only fighter 1's ratio was set. Row 3 fails silently, while 11
    // and -1 fail with a report. On failure out is still written, as 0, so the 0xDEAD put there
    // before the call never survives.
    const Case cases[] = {{1, 1, value}, {0, 1, 0}, {3, 0, 0}, {10, 1, throw_value}, {11, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        log.mark();
        uint32_t out = 0xDEAD;
        EXPECT_EQ(object_ratio(c.row, &out), c.result);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(log.has("object_ratio: a fighter by a number never seen"), c.row == 11 || c.row == -1);
    }
}

TEST_F(Shims, TheLastShotsNoWinnerBytes) {
    shot(31)[0x169] = 4;
    shot(31)[0x16B] = 6;
    EXPECT_EQ(gmem_last_shot_no_winner_computer(), 4);
    EXPECT_EQ(gmem_last_shot_no_winner_flags(), 6);
}

} // namespace
