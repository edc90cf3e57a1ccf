// The disc file service over a synthetic game folder built here.
#include "shell/disc.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/state.h"
#include "textures/lang.h"
#include <gtest/gtest.h>
#include <string.h>
#include <map>
#include <thread>

namespace {

// A game folder of named files, made in a folder of its own and handed to the disc service.
struct GameFolder {
    // TempFolder is built before the constructor's body runs, so the files already have a place to
    // go. The GameFolder has to outlive the opens made in it.
    TempFolder folder;
    explicit GameFolder(const std::map<std::string, std::vector<uint8_t>>& files) {
        for (const auto& [name, bytes] : files)
            write_file(folder / name, bytes);
        // EXPECT rather than ASSERT: a fatal gtest assertion returns from its function, which a
        // constructor does not allow. The files are written before the service is given the
        // folder.
        EXPECT_EQ(host_set_game_folder(folder.c_str()), 1);
    }
    std::string operator/(const std::string& name) const { return folder / name; }
};

// Or'ed onto GREF_BLOCK this gives the reference 7E100000 that the logs show; block(DEST) is the
// same place seen through a host pointer.
constexpr uint32_t DEST = 0x100000; // a block offset the reads go to
// Short names for the table of destinations below. BLOCK_END is the first offset past the
// committed bytes, so BLOCK_END - SECTOR is the last place where a whole sector fits.
constexpr uint32_t BLOCK_END = GMEM_COMMITTED, SECTOR = HOST_SECTOR, BLOCK_REF = GREF_BLOCK;

// Turns a block offset, without its GREF_BLOCK bits, into the pointer the checks compare through.
// The memory must have been reserved first, which the fixture's SetUp does.
uint8_t* block(uint32_t offset) {
    return gmem_base() + offset;
}

class Disc : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes gtest skip the test's body, so no test reaches into memory
    // that was not reserved.
    void SetUp() override { ASSERT_EQ(gmem_reserve(), 1); }
};

TEST_F(Disc, FiveThousandByteFileReadsAsThreeZeroPaddedSectors) {
    std::vector<uint8_t> bytes = patterned(5000);
    GameFolder game({{"F5000.BIN", bytes}});
    LogReader log;
    // Fills one sector more than the file takes. Zero padding and untouched bytes can then be told
    // apart: padding turns EE into 0, and the fourth sector must keep its EE.
    memset(block(DEST), 0xEE, 4 * HOST_SECTOR);

    uint32_t handle = host_file_open("F5000.BIN");
    ASSERT_NE(handle, 0u);
    EXPECT_GE(handle, HOST_HANDLE_BASE);
    // Sizes round up to whole sectors of 2048 bytes: 5000 is two sectors and 904 bytes, so 3.
    EXPECT_EQ(host_file_size_sectors(handle), 3);
    // The statuses these tests see are 1 for a file opened but not yet read, 3 after a read, and 4
    // for a handle with no open file.
    EXPECT_EQ(host_file_status(handle), 1);
    // Four sectors are asked for and three are left, so the result is the number really read.
    EXPECT_EQ(host_file_read_timed(handle, 4, GREF_BLOCK | DEST), 3);
    EXPECT_EQ(host_file_status(handle), 3);
    EXPECT_EQ(memcmp(block(DEST), bytes.data(), 5000), 0);
    // The last sector's tail: 3 * 2048 - 5000 = 1144 bytes after the file's own.
    std::vector<uint8_t> zeros(3 * HOST_SECTOR - 5000, 0);
    EXPECT_EQ(zeros.size(), 1144u);
    EXPECT_EQ(memcmp(block(DEST + 5000), zeros.data(), zeros.size()), 0);
    EXPECT_EQ(block(DEST + 3 * HOST_SECTOR)[0], 0xEE) << "the fourth sector is not written";
    EXPECT_EQ(host_file_read_sectors(handle, 4, GREF_BLOCK | DEST), 0) << "a read past the end gives nothing";
    host_file_close(handle);
    EXPECT_EQ(host_file_status(handle), 4);

    EXPECT_TRUE(log.has("open F5000.BIN (5000 bytes), frame "));
    EXPECT_TRUE(log.has("read F5000.BIN: 3 sectors -> 7E100000"));
    // The read at the end of the file is logged as well, with 0 sectors, though it gave nothing.
    EXPECT_TRUE(log.has("read F5000.BIN: 0 sectors -> 7E100000"));
}

TEST_F(Disc, ReadsContinueFromTheCurrentSector) {
    std::vector<uint8_t> bytes = patterned(3 * HOST_SECTOR);
    GameFolder game({{"SEQ.BIN", bytes}});
    uint32_t handle = host_file_open("SEQ.BIN");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(host_file_read_sectors(handle, 1, GREF_BLOCK | DEST), 1);
    // One of the three sectors is used up, so asking for 5 gives the 2 that are left. They go to
    // the start of DEST again, over the first read's sector, which is why the comparison starts
    // one sector into the file.
    EXPECT_EQ(host_file_read_sectors(handle, 5, GREF_BLOCK | DEST), 2);
    EXPECT_EQ(memcmp(block(DEST), bytes.data() + HOST_SECTOR, 2 * HOST_SECTOR), 0);
    host_file_close(handle);
}

// The same file may be open many times over, each open taking a slot of its own. A handle is
// HOST_HANDLE_BASE plus its slot's number, handed out from the lowest slot when all are free.
TEST_F(Disc, TheThirtyThirdOpenFailsUntilASlotIsFreed) {
    GameFolder game({{"A.BIN", patterned(10)}});
    LogReader log;
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < HOST_FILE_SLOTS; ++i)
        handles.push_back(host_file_open("A.BIN"));
    for (uint32_t i = 0; i < HOST_FILE_SLOTS; ++i)
        EXPECT_EQ(handles[i], HOST_HANDLE_BASE + i);
    EXPECT_EQ(host_file_open("A.BIN"), 0u);
    EXPECT_TRUE(log.has("too many open files (A.BIN)"));
    host_file_close(handles[7]);
    EXPECT_EQ(host_file_open("A.BIN"), HOST_HANDLE_BASE + 7) << "the freed slot is taken again";
    // handles[7] is valid again here, because the open just above got the same value. Every slot
    // has to be given back: other tests in the same process expect their first open to get slot 0.
    for (uint32_t handle : handles)
        host_file_close(handle);
}

TEST_F(Disc, BadHandlesGiveTheirResultsAndChangeNothing) {
    GameFolder game({{"A.BIN", patterned(4096)}});
    uint32_t open = host_file_open("A.BIN");
    ASSERT_EQ(open, HOST_HANDLE_BASE);
    // No handle at all, one below the range, a slot that was never opened, the last slot, one past
    // the last slot, and the largest value. The middle two are in range, so a range check alone
    // would not turn them away.
    const uint32_t bad[] = {
        0,         HOST_HANDLE_BASE - 1, HOST_HANDLE_BASE + 1, HOST_HANDLE_BASE + 31, HOST_HANDLE_BASE + 32,
        0xFFFFFFFF};
    for (uint32_t handle : bad) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(host_file_read_timed(handle, 1, GREF_BLOCK | DEST), -1);
        EXPECT_EQ(host_file_size_sectors(handle), -1);
        EXPECT_EQ(host_file_status(handle), 4);
        // Gives no result to check; the status of the one open file after the loop shows that
        // nothing was closed by mistake.
        host_file_close(handle);
    }
    EXPECT_EQ(host_file_status(open), 1) << "closing bad handles left the open file alone";
    host_file_close(open);
}

TEST_F(Disc, MissingFilesAndNamesThatAreNoPlainFileNamesDoNotOpen) {
    GameFolder game({{"A.BIN", patterned(10)}});
    // This file really exists, beside the game folder, so the opens by "..\\" and "../" below can
    // only fail because of the name and not for want of a file.
    write_file(game.folder / "..\\OUTSIDE.BIN", patterned(10));
    LogReader log;
    EXPECT_EQ(host_file_open("NOPE.BIN"), 0u);
    EXPECT_TRUE(log.has("file not found: NOPE.BIN"));
    std::string long_name(HOST_FILE_NAME_MAX + 1, 'L');
    // Covers an empty name, both kinds of slash, a drive prefix without a slash, the parent folder
    // itself, and a name one character over the limit. Both ways in, opening and loading whole,
    // must refuse each one.
    for (const char* name : {"", "..\\OUTSIDE.BIN", "../OUTSIDE.BIN", "C:A.BIN", "..", long_name.c_str()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(host_file_open(name), 0u);
        // Starts as a value that is not null, so the check for nullptr proves that a failing load
        // clears the caller's pointer.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
        uint32_t size = 1;
        EXPECT_EQ(host_load_whole_file(name, &bytes, &size), 0);
        EXPECT_EQ(bytes, nullptr);
    }
    // The file lies outside the temporary folder, so it is deleted here by its own path.
    DeleteFileA((game.folder / "..\\OUTSIDE.BIN").c_str());
}

// Another thread holds the file so that opening it fails for a while: opened with no
// sharing (a sharing violation), or marked for deletion until the mark is taken back (access
// denied on Windows; Wine answers that with a sharing violation too).
enum class Hold { NoSharing, DeletePending };

// The handle must have been opened with DELETE access. The ASSERT ends only this helper, not the
// test that called it.
void set_delete_pending(HANDLE file, bool pending) {
    FILE_DISPOSITION_INFO info = {pending};
    ASSERT_TRUE(SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info));
}

TEST_F(Disc, AFileInUseOpensOnceReleased) {
    for (Hold hold : {Hold::NoSharing, Hold::DeletePending}) {
        SCOPED_TRACE(int(hold));
        std::vector<uint8_t> bytes = patterned(3000);
        GameFolder game({{"HELD.BIN", bytes}});
        std::string path = game / "HELD.BIN";
        HANDLE held;
        if (hold == Hold::NoSharing) {
            // Share mode 0 makes every other open of the file fail until this handle is closed.
            held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        } else {
            // All sharing is allowed here, so it is the deletion mark alone that makes other opens
            // fail. DELETE access is what lets the mark be set and taken back.
            held = CreateFileA(path.c_str(), GENERIC_READ | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               0, nullptr);
            set_delete_pending(held, true);
        }
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // Shows that a plain open fails at this moment. Without it the test could pass with the
        // file never having been held.
        ASSERT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        DWORD error = GetLastError();
        EXPECT_TRUE(error == ERROR_SHARING_VIOLATION ||
                    (hold == Hold::DeletePending && error == ERROR_ACCESS_DENIED))
            << error;
        // Lets go after 30 ms while host_file_open is trying on this thread, so the open succeeds
        // only if it tries again after a failure. The mark must be taken back before the handle
        // closes, or closing it would delete the file.
        std::thread releaser([&] {
            Sleep(30);
            if (hold == Hold::DeletePending) set_delete_pending(held, false);
            CloseHandle(held);
        });
        uint32_t handle = host_file_open("HELD.BIN");
        // Joined before the next ASSERT, which may leave the test: destroying a thread that is
        // still joinable ends the whole program.
        releaser.join();
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(host_file_read_sectors(handle, 2, GREF_BLOCK | DEST), 2);
        EXPECT_EQ(memcmp(block(DEST), bytes.data(), bytes.size()), 0);
        host_file_close(handle);
    }
}

// Windows answers a plain open of a folder with access denied, the same error a file marked for
// deletion can give. This one never goes away, so the tries must come to an end and report the
// file as not found.
TEST_F(Disc, AFolderOfTheNameIsNotFoundAfterItsTries) {
    GameFolder game({});
    ASSERT_TRUE(CreateDirectoryA((game / "DIR.BIN").c_str(), nullptr));
    ASSERT_EQ(CreateFileA((game / "DIR.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    LogReader log;
    EXPECT_EQ(host_file_open("DIR.BIN"), 0u);
    EXPECT_TRUE(log.has("file not found: DIR.BIN"));
}

TEST_F(Disc, ReadsStopBeforeASectorOutsideTheGameMemory) {
    std::vector<uint8_t> bytes = patterned(3 * HOST_SECTOR);
    GameFolder game({{"BIG.BIN", bytes}});
    LogReader log;
    struct Case {
        uint32_t destination;
        int32_t sectors;
    };
    // Each case opens the file afresh and asks for all three sectors; the second number is how
    // many fit. With the block's end at 7F861000, the first case starts at 7F860800 and the second
    // one byte lower, at 7F8607FF: one sector ends in time in both, and a second would not.
    const Case cases[] = {
        {BLOCK_REF | (BLOCK_END - SECTOR), 1}, // the last whole sector of the block
        {BLOCK_REF | (BLOCK_END - SECTOR - 1), 1},
        {BLOCK_REF | (BLOCK_END - SECTOR + 1), 0}, // straddles the block's end
        {BLOCK_REF | BLOCK_END, 0},                // past the committed bytes
        {GREF_CONST, 0},                           // the constant tables are no destination
        {0, 0},                                    // no reference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        uint32_t handle = host_file_open("BIG.BIN");
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(host_file_read_sectors(handle, 3, c.destination), c.sectors);
        host_file_close(handle);
    }
    // Holds what the second case wrote, one byte below the first case's sector and over most of
    // it. The later cases read 0 sectors and so left it alone.
    EXPECT_EQ(memcmp(block(BLOCK_END - SECTOR - 1), bytes.data(), SECTOR), 0);
    EXPECT_TRUE(log.has("files: BIG.BIN read to 7F8607FF stops at its sector 1, which would not lie inside"));
    EXPECT_TRUE(log.has("files: BIG.BIN read to 7C000000 stops at its sector 0"));
}

// Going past a load spot is only logged, unlike going past the game's memory, which stops the
// read.
TEST_F(Disc, AReadPastItsLoadSpotIsLogged) {
    const LoadSpot& spot = gmem_load_spots[0];
    ASSERT_GT(spot.size, 0u) << "the first load spot has its size";
    GameFolder game({{"SPOT.BIN", patterned(spot.size + HOST_SECTOR)}});
    LogReader log;
    uint32_t handle = host_file_open("SPOT.BIN");
    // The division rounds down and one is added, so the read passes the spot's end whether or not
    // its size is a whole number of sectors. The file is a sector longer than the spot and does
    // not run out first.
    host_file_read_sectors(handle, int32_t(spot.size / HOST_SECTOR + 1), GREF_BLOCK | spot.place);
    host_file_close(handle);
    EXPECT_EQ(log.count("files: SPOT.BIN read to"), 1);
    EXPECT_TRUE(log.has("runs past its load spot"));
}

TEST_F(Disc, ThePortsOwnVersionOfAFileComesFirst) {
    // In English the other messages' file is the one the language assets build: 250 empty
    // messages without the program's texts, 1264 bytes whose first word is the offset table's.
    const int32_t english_before = language_english;
    language_english = 1;
    lang_reset_for_tests();
    GameFolder game({{"MESJ_DM.BIN", patterned(100)}});
    LogReader log;
    // The count goes on through the process, so only its difference is checked.
    uint32_t opened_before = host_file_stats().files_opened;
    // The lower-case name still finds the port's version, and the log line below gives the name as
    // it was asked for.
    uint32_t handle = host_file_open("mesj_dm.bin");
    ASSERT_NE(handle, 0u);
    // The folder's 100 bytes would also make one sector, so it is the comparison of the bytes that
    // tells the two versions apart.
    EXPECT_EQ(host_file_size_sectors(handle), 1);
    EXPECT_EQ(host_file_read_sectors(handle, 1, GREF_BLOCK | DEST), 1);
    // memcmp with a length, since the expected bytes contain zeros. Read as a little-endian word,
    // the first four are 0x108, or 264.
    EXPECT_EQ(memcmp(block(DEST), "\x08\x01\0\0\x08\0\0\0\x01", 9), 0);
    EXPECT_EQ(block(DEST)[1264], 0) << "zero-padded after the file";
    host_file_close(handle);
    EXPECT_TRUE(log.has("open mesj_dm.bin (1264 bytes, the port's own), frame "));
    EXPECT_EQ(host_file_stats().files_opened, opened_before + 1);

    // From here the same name has to give the folder's file, with no new GameFolder made in
    // between.
    language_english = 0;
    handle = host_file_open("MESJ_DM.BIN");
    EXPECT_EQ(host_file_read_sectors(handle, 1, GREF_BLOCK | DEST), 1);
    EXPECT_EQ(memcmp(block(DEST), patterned(100).data(), 100), 0) << "Japanese: the disc's own";
    host_file_close(handle);
    // The language is a global that other tests share, so the value found at the start is put
    // back.
    language_english = english_before;
    lang_reset_for_tests();
}

// Three opens set the two messages apart: the missing replacement is reported once, while each
// open still logs its own line. 2100 bytes are 52 over one sector, hence the size of 2.
TEST_F(Disc, AMissingReplacementIsLoggedOnceAndTheDiscsOwnFileOpens) {
    std::vector<uint8_t> bytes = patterned(2100);
    GameFolder game({{"PL0EPAK.BIN", bytes}});
    LogReader log;
    for (int i = 0; i < 3; ++i) {
        uint32_t handle = host_file_open("PL0EPAK.BIN");
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(host_file_size_sectors(handle), 2);
        host_file_close(handle);
    }
    EXPECT_EQ(log.count("missing (the disc's own PL0EPAK.BIN in its place)"), 1);
    EXPECT_TRUE(log.has("fighter14_PL0EPAK.BIN missing"));
    EXPECT_EQ(log.count("open PL0EPAK.BIN (2100 bytes), frame"), 3);
}

TEST_F(Disc, WholeFilesLoadFromTheFolder) {
    std::vector<uint8_t> bytes = patterned(7000);
    GameFolder game({{"WHOLE.BIN", bytes}, {"EMPTY.BIN", {}}});
    struct Case {
        const char* name;
        int loaded;
    };
    // An empty file counts as not loaded, just like a missing one, and leaves the pointer null.
    // Letter case does not matter.
    for (Case c : {Case{"WHOLE.BIN", 1}, Case{"whole.bin", 1}, Case{"EMPTY.BIN", 0}, Case{"NONE.BIN", 0}}) {
        SCOPED_TRACE(c.name);
        uint8_t* loaded = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(host_load_whole_file(c.name, &loaded, &size), c.loaded);
        if (c.loaded) {
            // Fatal, so that the comparison after it cannot run past the expected bytes.
            ASSERT_EQ(size, bytes.size());
            EXPECT_EQ(memcmp(loaded, bytes.data(), size), 0);
        } else {
            EXPECT_EQ(loaded, nullptr);
        }
        // The loaded bytes belong to the caller; free takes the null of the failed cases too.
        free(loaded);
    }
}

// ---------------------------------------------------------------- the open files' state part

// A slot of a state as the part lays it out.
void put_slot(std::vector<uint8_t>& state, uint32_t slot, int32_t in_use, uint32_t size, const char* name,
              size_t name_length) {
    // A slot is 84 bytes: five 4-byte words (in use, size, sector, sectors last read, status) and
    // then 64 bytes of name from offset 20.
    uint8_t* at = state.data() + slot * HOST_STATE_FILE_SLOT;
    memcpy(at, &in_use, 4);
    memcpy(at + 4, &size, 4);
    // A file just opened: at its first sector, nothing read yet, status 1.
    const int32_t sector = 0, last_read = 0, status = 1;
    memcpy(at + 8, &sector, 4);
    memcpy(at + 12, &last_read, 4);
    memcpy(at + 16, &status, 4);
    // The zeros end any name shorter than 64 characters. A name_length of 64 fills the field and
    // leaves no terminator, which one test below relies on; a longer one would run into the next
    // slot.
    memset(at + 20, 0, 64);
    memcpy(at + 20, name, name_length);
}

TEST_F(Disc, OpenFilesComeBackFromAStateAtTheirSectors) {
    std::vector<uint8_t> a = patterned(5 * HOST_SECTOR, 3), b = patterned(2 * HOST_SECTOR, 9);
    GameFolder game({{"A.BIN", a}, {"B.BIN", b}});
    uint32_t first = host_file_open("A.BIN");
    uint32_t second = host_file_open("B.BIN");
    ASSERT_EQ(host_file_read_sectors(first, 2, GREF_BLOCK | DEST), 2);
    std::vector<uint8_t> state = save_part(host_state_open_files);
    // 32 slots of 84 bytes: free slots are written as well, so the size does not depend on how
    // many files are open.
    ASSERT_EQ(state.size(), 2688u);
    // The first slot's five words: in use, 5 * 2048 = 10240 bytes, next sector 2, 2 sectors last
    // read, and status 3 because it has been read.
    uint32_t slot0[5];
    memcpy(slot0, state.data(), sizeof slot0);
    EXPECT_EQ(slot0[0], 1u);
    EXPECT_EQ(slot0[1], a.size());
    EXPECT_EQ(slot0[2], 2u);
    EXPECT_EQ(slot0[3], 2u);
    EXPECT_EQ(slot0[4], 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(state.data() + 20), "A.BIN");
    host_file_close(first);
    host_file_close(second);
    // Puts B.BIN into slot 0, where the state has A.BIN, so the load has to replace an open file
    // and not just fill free slots.
    uint32_t other = host_file_open("B.BIN");
    ASSERT_EQ(other, HOST_HANDLE_BASE);

    ASSERT_EQ(load_part(host_state_open_files, state), 1);
    // The old handle values work again, since each file comes back into the slot it was saved
    // from.
    EXPECT_EQ(host_file_status(first), 3);
    EXPECT_EQ(host_file_status(second), 1);
    EXPECT_EQ(host_file_read_sectors(first, 1, GREF_BLOCK | DEST), 1);
    EXPECT_EQ(memcmp(block(DEST), a.data() + 2 * HOST_SECTOR, HOST_SECTOR), 0)
        << "A goes on from its sector 2";
    EXPECT_EQ(host_file_read_sectors(second, 9, GREF_BLOCK | DEST), 2);
    EXPECT_EQ(memcmp(block(DEST), b.data(), b.size()), 0);
    EXPECT_EQ(save_part(host_state_open_files).size(), 2688u);
    // Closes every slot, whatever the load left open; closing a free one does nothing.
    for (uint32_t i = 0; i < HOST_FILE_SLOTS; ++i)
        host_file_close(HOST_HANDLE_BASE + i);
}

TEST_F(Disc, AReopenedFileKeepsTheSmallerSize) {
    std::vector<uint8_t> bytes = patterned(3 * HOST_SECTOR);
    GameFolder game({{"GROWS.BIN", bytes}, {"SHRINKS.BIN", bytes}});
    uint32_t grows = host_file_open("GROWS.BIN");
    uint32_t shrinks = host_file_open("SHRINKS.BIN");
    std::vector<uint8_t> state = save_part(host_state_open_files);
    host_file_close(grows);
    host_file_close(shrinks);
    // Changed while closed, so the load finds one file longer than the saved 6144 bytes (10240)
    // and one shorter (2048).
    write_file(game / "GROWS.BIN", patterned(5 * HOST_SECTOR));
    write_file(game / "SHRINKS.BIN", patterned(HOST_SECTOR));
    LogReader log;
    ASSERT_EQ(load_part(host_state_open_files, state), 1);
    EXPECT_EQ(host_file_size_sectors(grows), 3) << "the state's size";
    // Asked for 9 sectors, the read stops at the state's 3 although the file now has 5.
    EXPECT_EQ(host_file_read_sectors(grows, 9, GREF_BLOCK | DEST), 3);
    EXPECT_EQ(host_file_size_sectors(shrinks), 1) << "the real size";
    EXPECT_TRUE(log.has("state: GROWS.BIN is 10240 bytes, the state says 6144"));
    EXPECT_TRUE(log.has("state: SHRINKS.BIN is 2048 bytes, the state says 6144"));
    host_file_close(grows);
    host_file_close(shrinks);
}

TEST_F(Disc, SlotsThatCannotBeReopenedStayFree) {
    GameFolder game({{"A.BIN", patterned(10)}});
    std::vector<uint8_t> state(HOST_FILE_SLOTS * HOST_STATE_FILE_SLOT, 0);
    std::string unterminated(64, 'A'); // no terminator inside the 64 bytes
    // The first three slots each fail in their own way: a name without an end, a name with a path,
    // and a file that is not there. The fourth is good and shows that the failures before it do
    // not stop the load.
    put_slot(state, 0, 1, 10, unterminated.data(), 64);
    put_slot(state, 1, 1, 10, "..\\A.BIN", 8);
    put_slot(state, 2, 1, 10, "GONE.BIN", 8);
    put_slot(state, 3, 1, 10, "A.BIN", 5);
    LogReader log;
    // The load still gives 1: files that cannot be reopened do not make the state itself bad.
    ASSERT_EQ(load_part(host_state_open_files, state), 1);
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(host_file_status(HOST_HANDLE_BASE + slot), 4) << slot;
    EXPECT_EQ(host_file_status(HOST_HANDLE_BASE + 3), 1);
    // The name is cut to 63 characters, leaving room for a terminator. Looking for the line end
    // right after them shows that no 64th was logged; either kind of line end will do.
    EXPECT_TRUE(log.has("state: cannot reopen " + std::string(63, 'A') + "\n") ||
                log.has("state: cannot reopen " + std::string(63, 'A') + "\r"));
    EXPECT_TRUE(log.has("state: cannot reopen ..\\A.BIN"));
    EXPECT_TRUE(log.has("state: cannot reopen GONE.BIN"));
    EXPECT_FALSE(log.has("open A.BIN")) << "a reopen is not logged as an open";
    host_file_close(HOST_HANDLE_BASE + 3);
}

TEST_F(Disc, AStateCutShortLeavesTheSlotsAfterTheCutFree) {
    GameFolder game({{"A.BIN", patterned(10)}});
    uint32_t first = host_file_open("A.BIN");
    uint32_t second = host_file_open("A.BIN");
    std::vector<uint8_t> state = save_part(host_state_open_files);
    // 84 + 10 = 94 bytes: slot 0 is whole, and slot 1 breaks off inside its third word.
    state.resize(HOST_STATE_FILE_SLOT + 10);
    // A short state is reported with 0, yet the whole slot before the cut is still restored. The
    // second file was open until the load, so its status of 4 shows that the load freed its slot.
    EXPECT_EQ(load_part(host_state_open_files, state), 0);
    EXPECT_EQ(host_file_status(first), 1);
    EXPECT_EQ(host_file_status(second), 4);
    host_file_close(first);
}

} // namespace
