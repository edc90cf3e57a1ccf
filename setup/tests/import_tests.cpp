// The collection import end to end on the synthetic collection, and every kind of bad input:
// its result, its message, the destination left as it was, and no crash.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <set>
#include <string>

#include "setup/import_internal.h"
#include "setup/setup.h"
#include "setup/tests/setup_test_support.h"

namespace {

using namespace setup_test;

// Writes a made-up collection into temporary folders, imports it, and checks the result code, the
// message, the files made and the progress reports; further tests spoil one part of the input and
// check the refusal. A test changes the fixture's collection in memory, write() puts it on disk,
// and run() imports it and fills result and message. Changes made straight to the files therefore
// have to come after write(), which starts from an empty folder. The hooks, the progress list and
// the file table are global, so the fixture resets them around each test.
const char GAME_ARCHIVE[] = "nativeDX11x64\\arc\\pc\\game_10.arc";
const char SOUND_ARCHIVE[] = "nativeDX11x64\\arc\\pc\\game_1s.arc";

// The thread is kept so that a test can check that the reports come on the thread that called the
// import.
struct ProgressCall {
    uint64_t done, total;
    DWORD thread;
};
// A global, because the callback gets no argument that could point at the test. It has no lock,
// which holds only as long as the reports come on the importing thread.
std::vector<ProgressCall> g_progress;
void on_progress(uint64_t done, uint64_t total) {
    g_progress.push_back({done, total, GetCurrentThreadId()});
}

std::string g_started; // 'T' a track, 'B' a bank, as the items start
// It must be initialised before on_item is hooked in and deleted only after run() has returned;
// the test that uses the hook does both.
CRITICAL_SECTION g_started_lock;
// Items may start on several worker threads at once, so the append is done under the lock.
void on_item(const RecipeItem* item) {
    EnterCriticalSection(&g_started_lock);
    g_started += item->kind == RECIPE_TRACK ? 'T' : 'B';
    LeaveCriticalSection(&g_started_lock);
}

// Overwrites four bytes in place, low byte first, and leaves the file's length alone. A failed
// ASSERT here leaves only this helper, not the test that called it.
void patch32(const std::string& path, size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = test_read_file(path);
    ASSERT_LE(at + 4, bytes.size());
    memcpy(&bytes[at], &value, 4);
    ASSERT_TRUE(test_write_file(path, bytes));
}

struct Import : ::testing::Test {
    ProgramFolder program;
    test_files::TempFolder source{"kestrova"}, parent{"dest"};
    std::string destination = parent / "ORIG_GAME";
    TestCollection collection = standard_collection();
    int result = 99;
    std::string message;

    void SetUp() override {
        // Cleared once for each test, not for each run(), so a second run in the same test adds to
        // the list.
        g_progress.clear();
        import_test_hooks.workers = 0;
        import_test_hooks.free_space = nullptr;
        import_test_hooks.item_started = nullptr;
    }
    void TearDown() override {
        import_test_hooks.workers = 0;
        import_test_hooks.free_space = nullptr;
        import_test_hooks.item_started = nullptr;
        // Takes this test's file table away again, so that the next test does not import against
        // it.
        place_file_table({});
    }
    // The collection written afresh (nothing of an earlier case's left in its folder).
    void write() {
        test_files::remove_tree(source.path);
        CreateDirectoryA(source.path.c_str(), nullptr);
        // The program folder is passed as well because the recipe belongs there, in
        // data\ASSETS\kstr_sounds.bin. This call also puts the collection's file table in place.
        collection.write(source.path, program.path);
    }
    void run() {
        wchar_t text[700];
        // Filling the buffer first makes a message that was not written show up as # signs in the
        // comparison.
        wmemset(text, L'#', 700);
        result =
            import_collection(wide(source.path).c_str(), wide(destination).c_str(), on_progress, text, 700);
        message = narrow(text);
    }
    std::string game_archive() const { return source / GAME_ARCHIVE; }
    // The game archive's directory record of bin\vexa (the last of its entries).
    size_t vexa_record() const { return 8 + 80 * collection.game_extra.size(); }
};

TEST_F(Import, TheSyntheticCollectionBecomesTheGamesFiles) {
    write();
    const int before = setup_game_files_present(destination.c_str());
    run();
    ASSERT_EQ(result, IMPORT_DONE) << message;
    EXPECT_EQ(before, 0);
    EXPECT_EQ(setup_game_files_present(destination.c_str()), 1);
    // 619 and 4 add up to the table's 623 files; the four are two banks and two tracks.
    EXPECT_EQ(message,
              "Done: the game's files (619 as they are, 4 sound banks and music tracks made from the "
              "collection's) are in " +
                  destination + ".");
    // Exactly the table's 623 names, and the note.
    std::set<std::string> want;
    for (const TestDiscFile& f : collection.disc)
        want.insert(f.name);
    want.insert("KSTR\\");
    want.insert("KSTR\\SOURCE.TXT");
    const std::vector<std::string> made = list_files(destination);
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()), want);
    // 623 files, the KSTR folder and its note make 625. The count is checked apart from the set,
    // which would hide a name listed twice.
    EXPECT_EQ(made.size(), 625u);
    for (const TestDiscFile& f : collection.disc) {
        // The banks, the tracks and the driver are produced by the import, so they are not
        // compared with the disc's bytes here but checked on their own below.
        if (f.name.rfind("SND_", 0) == 0 || f.name.rfind("ADX_", 0) == 0 || f.name == "AICADRV.BIN") continue;
        ASSERT_EQ(test_read_file(destination + "\\" + f.name), f.bytes) << f.name;
    }
    // The placeholder's bytes are accepted under this name. The same bytes as F010.BIN are refused
    // in a later test.
    EXPECT_EQ(test_read_file(destination + "\\ASK.BIN"), placeholder_bytes());
    const std::vector<uint8_t> driver = test_read_file(destination + "\\AICADRV.BIN");
    ASSERT_EQ(driver.size(), 63432u);
    // Pairs of a byte offset and the 32-bit word expected there; the rest of the driver has to be
    // zero. Words are stored low byte first, so offset 0x14 holds 39 04 00 EA.
    const uint32_t words[][2] = {
        {0x14, 0xEA000439}, {0x34, 0x562F3931}, {0x54, 0x0000F7C8}, {0x60, 0xFFFFFFFF},
        {0x64, 0xFFFFFFFF}, {0x68, 0xFFFFFFFF}, {0x6C, 0xFFFFFFFF}, {0x70, 0xFFFFFFFF},
        {0x74, 0xFFFFFFFF}, {0x78, 0xFFFFFFFF}, {0x7C, 0xFFFFFFFF}, {0x80, 0x0000C280},
        {0x84, 0x00010000}, {0xC0, 0x0000ED00}, {0xC4, 0x000006F4}, {0xC8, 0x0000C3A0}};
    std::vector<uint8_t> want_driver(63432, 0);
    for (const auto& w : words)
        memcpy(&want_driver[w[0]], &w[1], 4);
    EXPECT_EQ(driver, want_driver);
    // Banks and tracks are compared by size only, not by content.
    for (const TestBank& bank : collection.recipe.banks)
        EXPECT_EQ(test_read_file(destination + "\\" + bank.name).size(), bank.image.size()) << bank.name;
    for (const TestTrack& track : collection.recipe.tracks)
        EXPECT_EQ(test_read_file(destination + "\\" + track.name).size(), track.output_size) << track.name;
    const std::string note = test_files::read(destination + "\\KSTR\\SOURCE.TXT");
    // Three bytes mean at least one character before the line end, and keep the size() - 2 below
    // from going under zero.
    ASSERT_GE(note.size(), 3u);
    EXPECT_EQ(note.substr(note.size() - 2), "\r\n");
    EXPECT_EQ(note.find('\n'), note.size() - 1) << "one line";

    // Progress: on this thread, never back, up to (total, total); the needed bytes are the
    // table's sizes and the recipe's.
    uint64_t needed = 0;
    // The table's size is added up, not the length of the bytes, as the two can differ.
    for (const TestDiscFile& f : collection.disc)
        needed += f.table_size;
    for (const TestBank& bank : collection.recipe.banks)
        needed += bank.image.size();
    for (const TestTrack& track : collection.recipe.tracks)
        needed += track.output_size;
    EXPECT_EQ(import_bytes_needed(), needed);
    ASSERT_FALSE(g_progress.empty());
    // The total covers both halves of the work: the packed bytes taken from the archive and the
    // bytes to be written. zlib_pack therefore has to give the same length here as when the
    // archive was built.
    const uint64_t stored = zlib_pack(collection.vexa()).size();
    for (size_t i = 0; i < g_progress.size(); i++) {
        EXPECT_EQ(g_progress[i].total, needed + stored);
        EXPECT_EQ(g_progress[i].thread, GetCurrentThreadId());
        if (i > 0) {
            // Two equal reports in a row are allowed; only a step back fails.
            ASSERT_GE(g_progress[i].done, g_progress[i - 1].done) << i;
        }
    }
    EXPECT_EQ(g_progress.back().done, needed + stored);

    // An import over a finished one replaces its files and keeps its note.
    run();
    EXPECT_EQ(result, IMPORT_DONE) << message;
    EXPECT_EQ(list_files(destination).size(), 625u);
}

TEST_F(Import, OneWorkerMakesEveryTrackBeforeTheFirstBank) {
    write();
    // The lock has to exist before the hook can be called from a worker.
    InitializeCriticalSection(&g_started_lock);
    g_started.clear();
    import_test_hooks.workers = 1;
    import_test_hooks.item_started = on_item;
    run();
    // Deleted ahead of the ASSERT, which would leave the test early on a failure and skip it.
    DeleteCriticalSection(&g_started_lock);
    ASSERT_EQ(result, IMPORT_DONE) << message;
    // With a single worker the start order is fixed: both tracks, then both banks.
    EXPECT_EQ(g_started, "TTBB");
}

// A bad input's outcome: its result and message, the destination as it was (a file of its own
// there before), no part files left.
struct BadInput : Import {
    void SetUp() override {
        Import::SetUp();
        CreateDirectoryA(destination.c_str(), nullptr);
        test_files::write(destination + "\\KEEP.TXT", "kept");
    }
    // The listing is compared whole, so it proves both that KEEP.TXT survived and that nothing was
    // added, part files included.
    void expect(int want_result, const std::string& want_message) {
        EXPECT_EQ(result, want_result);
        EXPECT_EQ(message, want_message);
        EXPECT_EQ(list_files(destination), std::vector<std::string>{"KEEP.TXT"});
        EXPECT_EQ(setup_game_files_present(destination.c_str()), 0);
    }
};

// The same message answers three causes: no entry for the game in its archive, no sound archive,
// and a recipe that is missing or refused.
const char NOT_VEXALON[] = "The collection's folder has no Vexalon (its game and sound archives).";
const char NOT_UNPACKED[] =
    "The collection's game archive could not be unpacked, or is not the game's 623 files.";
const char MODIFIED[] = "The collection's files have been modified.";

TEST_F(BadInput, AFolderWithoutTheGameArchiveOrWithAnArchiveCutShort) {
    // The table is placed by hand because write() has not run. Without it the import would stop
    // with the message about a missing file table instead.
    place_file_table(collection.disc);
    run();
    expect(IMPORT_NOT_USABLE, game_archive() + " is not the collection's archive of the game.");
    write();
    std::vector<uint8_t> archive = test_read_file(game_archive());
    // One byte short leaves the directory whole, so the cut shows only when the entries are
    // compared with the file's length.
    test_write_file(game_archive(), std::vector<uint8_t>(archive.begin(), archive.end() - 1));
    run();
    expect(IMPORT_NOT_USABLE, game_archive() + " is not the collection's archive of the game.");
    // Seven bytes are fewer than the 8-byte head, so not even that can be read.
    test_write_file(game_archive(), std::vector<uint8_t>(archive.begin(), archive.begin() + 7));
    run();
    expect(IMPORT_NOT_USABLE, game_archive() + " is not the collection's archive of the game.");
    test_write_file(game_archive(), archive);
    patch32(game_archive(), 4, 6 | 3u << 16);
    run();
    expect(IMPORT_NOT_USABLE, game_archive() + " is not the collection's archive of the game.");
    // An entry whose offset and size wrap 32 bits.
    test_write_file(game_archive(), archive);
    // 0xFFFFFF00 + 0x200 is 0x100 once cut to 32 bits, which would look like a place inside the
    // file. The end has to be worked out in a wider type for this entry to be refused.
    patch32(game_archive(), 8 + 76, 0xFFFFFF00u);
    patch32(game_archive(), 8 + 68, 0x200);
    run();
    expect(IMPORT_NOT_USABLE, game_archive() + " is not the collection's archive of the game.");
}

TEST_F(BadInput, NoGameEntryNoSoundArchiveOrARefusedRecipe) {
    collection.game_extra.clear();
    write();
    {
        // An archive that is sound in itself but holds only another entry, so it gets past the
        // archive check and fails on the missing game.
        TestArc game;
        game.entries = {{"bin\\other", 0, {1, 2, 3}, false}};
        test_write_file(game_archive(), game.build());
        run();
        expect(IMPORT_NOT_USABLE, NOT_VEXALON);
    }
    write();
    DeleteFileA((source / SOUND_ARCHIVE).c_str());
    run();
    expect(IMPORT_NOT_USABLE, NOT_VEXALON);
    write();
    std::vector<uint8_t> recipe = test_read_file(program / "data\\ASSETS\\kstr_sounds.bin");
    recipe[8] = 3;
    test_write_file(program / "data\\ASSETS\\kstr_sounds.bin", recipe);
    // Drops the recipe remembered from an earlier run; otherwise the changed file would not be
    // read again.
    import_forget_recipe();
    run();
    expect(IMPORT_NOT_USABLE, NOT_VEXALON);
    DeleteFileA((program / "data\\ASSETS\\kstr_sounds.bin").c_str());
    import_forget_recipe();
    run();
    expect(IMPORT_NOT_USABLE, NOT_VEXALON);
}

TEST_F(BadInput, TooLittleRoomStopsBeforeUnpacking) {
    write();
    // A small tmpfs where the machine allows the mount; otherwise the one free-space query is
    // replaced.
    char mount_point[64];
    // The process number keeps two test runs at the same time from sharing a mount point.
    snprintf(mount_point, sizeof mount_point, "/tmp/vexa-tmpfs-%lu", GetCurrentProcessId());
    // If the mount is refused, the shell removes the folder again and ends with false, so mounted
    // is false and the replaced query is used.
    const bool mounted =
        unix_command(std::string("mkdir -p ") + mount_point + " && (mount -t tmpfs -o size=1m tmpfs " +
                     mount_point + " 2>/dev/null || (rmdir " + mount_point + "; false))") == 0;
    std::string small = destination;
    if (mounted) {
        // Under Wine, drive Z: stands for the root of the Unix file system, so the mount point can
        // be reached as a Windows path once its slashes are turned.
        small = std::string("Z:") + mount_point + "\\ORIG_GAME";
        for (char& c : small)
            if (c == '/') c = '\\';
    } else {
        import_test_hooks.free_space = [](const wchar_t*, uint64_t* bytes) {
            *bytes = 1 << 20;
            // 1 means the figure is known, here 1 << 20 = 1048576 bytes. The later hook returns 0
            // for no figure.
            return 1;
        };
    }
    printf("too little room shown on %s\n", mounted ? "a 1 MB tmpfs" : "a replaced free-space query");
    const std::string saved = destination;
    destination = small;
    run();
    // Put back before the checks, because the last import below goes to the normal folder.
    destination = saved;
    if (mounted) unix_command(std::string("umount ") + mount_point + " && rmdir " + mount_point);
    char want[600];
    // The megabytes are rounded down by the integer division, and the path is the small
    // destination, not the usual one.
    snprintf(want, sizeof want, "There is not enough room for the game's files (%llu MB) in %s",
             (unsigned long long)(import_bytes_needed() / 1048576), small.c_str());
    EXPECT_EQ(result, IMPORT_NO_ROOM);
    EXPECT_EQ(message, want);
    EXPECT_TRUE(g_progress.empty()) << "nothing was unpacked";
    // Confirms that the test means something: the need is well above the 1048576 bytes offered.
    EXPECT_GT(import_bytes_needed(), 2000000u);
    // With no free-space figure at all the import goes on.
    import_test_hooks.free_space = [](const wchar_t*, uint64_t*) { return 0; };
    DeleteFileA((destination + "\\KEEP.TXT").c_str());
    run();
    EXPECT_EQ(result, IMPORT_DONE) << message;
}

TEST_F(BadInput, ADamagedStreamAnAfsBlockOnlyAtTheStartOrAnotherCount) {
    write();
    std::vector<uint8_t> archive = test_read_file(game_archive());
    // Puts the offset together from its four bytes, low byte first. The top byte is cast before
    // the shift so that it cannot run into the sign bit of an int.
    const uint32_t offset = archive[vexa_record() + 76] | archive[vexa_record() + 77] << 8 |
                            archive[vexa_record() + 78] << 16 | uint32_t(archive[vexa_record() + 79]) << 24;
    // The damage starts 1000 bytes into the packed stream and leaves the directory alone, so the
    // archive check passes and the unpacking fails.
    for (size_t i = 0; i < 64; i++)
        archive[offset + 1000 + i] ^= 0x5A;
    test_write_file(game_archive(), archive);
    run();
    expect(IMPORT_NOT_USABLE, NOT_UNPACKED);
    // A stream that would inflate past its unpacked size.
    write();
    // The record now claims 100 bytes fewer than the stream gives, so unpacking has to stop at the
    // claimed size.
    patch32(game_archive(), vexa_record() + 72, uint32_t(collection.vexa().size() - 100));
    run();
    expect(IMPORT_NOT_USABLE, NOT_UNPACKED);
    // With nothing in front, the block starts at offset 0, where it is not accepted.
    collection.vexa_prefix = 0;
    write();
    run();
    expect(IMPORT_NOT_USABLE, NOT_UNPACKED);
    // The search ends where a head no longer fits in the first 64 KB.
    collection.vexa_prefix = 65532;
    write();
    run();
    expect(IMPORT_NOT_USABLE, NOT_UNPACKED);

    collection = standard_collection();
    // The standard collection puts 64 bytes in front of the block, and the count sits 4 bytes into
    // its head; it now says 622 instead of 623.
    collection.vexa_words = {{64 + 4, 622}};
    write();
    run();
    expect(IMPORT_NOT_USABLE, NOT_UNPACKED);
    // A head that just fits in the first 64 KB is found.
    collection = standard_collection();
    // 65528 + 8 = 65536, exactly the end of the searched part.
    collection.vexa_prefix = 65528;
    write();
    run();
    EXPECT_EQ(result, IMPORT_DONE) << message;
}

TEST_F(BadInput, AnyDigestThatDiffersMeansModified) {
    // Each case alters the recipe or a wave, never the finished files, so that the two no longer
    // agree. The message to the user is the same for all of them; only the log line tells which
    // part differed.
    struct Case {
        const char* what;
        void (*spoil)(TestCollection& c);
        const char* line;
    } cases[] = {
        {"the game archive", [](TestCollection& c) { c.recipe.archive_digest.assign(32, 1); },
         "the collection: its game archive is not its own (modified)"},
        {"the sound effects", [](TestCollection& c) { c.recipe.effects_digest.assign(32, 2); },
         "the collection: its sound effects are not its own (modified)"},
        {"a wave missing", [](TestCollection& c) { c.recipe.banks[0].slots[1].wave = "se_zz"; },
         "the collection: sound\\se\\vexa\\snd_comn\\wav\\se_zz is missing"},
        {"a wave of another type", [](TestCollection& c) { c.waves[1].type = 7; },
         "the collection: sound\\se\\vexa\\snd_comn\\wav\\se_b is missing"},
        {"a track", [](TestCollection& c) { c.recipe.track_digests = {std::vector<uint8_t>(32, 3)}; },
         "the collection: the track for ADX_T01.BIN is not its own (modified)"},
        {"a track missing", [](TestCollection& c) { c.recipe.tracks[1].file_prefix = "7"; },
         "the collection: the track for ADX_T02.BIN is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh collection for each case keeps one case's change out of the next.
        collection = standard_collection();
        c.spoil(collection);
        write();
        // Earlier cases have logged similar lines, so the search starts at what this case adds.
        const size_t log_start = test_log_text().size();
        run();
        expect(IMPORT_MODIFIED, MODIFIED);
        EXPECT_NE(test_log_text().find(c.line, log_start), std::string::npos)
            << test_log_text().substr(log_start);
    }
}

TEST_F(BadInput, FilesTheGameDoesNotHaveAreNamed) {
    // The record of file n lies at 64 + 8 + 8 * n, its offset first and its size 4 bytes on, so
    // file 12 is at 168. For file 13, 0xFFFFFFF0 + 0x40 wraps to 0x30, which would seem to lie
    // inside the data if it were added in 32 bits.
    struct Case {
        const char* what;
        void (*spoil)(TestCollection& c);
        const char* name;
    } cases[] = {
        {"a placeholder under another name",
         [](TestCollection& c) { c.disc[10].bytes = placeholder_bytes(); }, "F010.BIN"},
        {"a size of another multiple of 32", [](TestCollection& c) { c.disc[11].table_size += 32; },
         "F011.BIN"},
        {"a record past the data",
         [](TestCollection& c) {
             c.vexa_words = {{64 + 8 + 8 * 12, 0x7FFFFFF0u}};
         },
         "F012.BIN"},
        {"a record wrapping 32 bits",
         [](TestCollection& c) {
             c.vexa_words = {{64 + 8 + 8 * 13, 0xFFFFFFF0u}, {64 + 8 + 8 * 13 + 4, 0x40}};
         },
         "F013.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collection = standard_collection();
        c.spoil(collection);
        write();
        run();
        expect(IMPORT_NOT_USABLE,
               std::string("The collection's ") + c.name + " is not the game's file this port is made for.");
    }
}

TEST_F(BadInput, NamesThatCannotBeFileNamesStopTheImport) {
    // The backslash and dots would lead out of the destination folder. The colon in the two later
    // names would make Windows read a drive or a stream.
    collection.recipe.banks[1].name = "..\\SND_X.BIN";
    write();
    run();
    expect(IMPORT_NOT_USABLE,
           "The recipe data\\ASSETS\\kstr_sounds.bin names ..\\SND_X.BIN, which cannot be a file's name.");
    collection = standard_collection();
    collection.recipe.tracks[0].source = "a:b";
    write();
    run();
    expect(IMPORT_NOT_USABLE,
           "The recipe data\\ASSETS\\kstr_sounds.bin names a:b, which cannot be a file's name.");
    collection = standard_collection();
    collection.disc[20].name = "C:F020.BIN";
    write();
    run();
    expect(IMPORT_NOT_USABLE, "The game's file table names C:F020.BIN, which cannot be a file's name.");
    // This build's own data module: no names at all.
    collection = standard_collection();
    write();
    // This has to follow write(), which puts the table in place.
    place_file_table({});
    run();
    expect(IMPORT_NOT_USABLE,
           "This build has no file table of the game's disc, so it cannot import the game's files.");
}

TEST_F(BadInput, ALockedTargetFailsBeforeAnythingMoves) {
    write();
    test_files::write(destination + "\\F010.BIN", "old");
    // Share mode 0 keeps the import from replacing the file while the handle is open.
    HANDLE held = CreateFileA((destination + "\\F010.BIN").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    run();
    // Closed before the checks, since the open handle would also keep the test from reading the
    // file back.
    CloseHandle(held);
    EXPECT_EQ(result, IMPORT_WRITE_FAILED);
    EXPECT_EQ(message, "Writing " + destination + "\\F010.BIN failed.");
    // Of all the files ready to be placed, none has arrived, so a blocked target is found before
    // the first move.
    EXPECT_EQ(list_files(destination), (std::vector<std::string>{"F010.BIN", "KEEP.TXT"}));
    EXPECT_EQ(test_files::read(destination + "\\F010.BIN"), "old");
}

TEST_F(BadInput, TheFirstConversionFailureIsReportedAndNothingLooksInstalled) {
    // The recipe's order puts the last track first (its reordering swaps it to the front).
    collection.recipe.tracks[1].rate = 0;                // its settings: the first item
    collection.recipe.tracks[0].channels = 2;            // its track cannot be decoded: the second
    collection.recipe.banks[0].packed_image = {1, 2, 3}; // its settings
    write();
    // One worker makes the order certain, so exactly one of the three faults can come first.
    import_test_hooks.workers = 1;
    run();
    expect(IMPORT_WRITE_FAILED, "Making ADX_T02.BIN from the collection failed (its settings).");
    // With every worker the first recorded failure stays whichever it is.
    import_test_hooks.workers = 6;
    run();
    EXPECT_EQ(result, IMPORT_WRITE_FAILED);
    // Any of the three spoiled items may fail first with several workers, so each message is
    // accepted; the destination must be untouched whichever it is.
    EXPECT_TRUE(message == "Making ADX_T02.BIN from the collection failed (its settings)." ||
                message == "Making ADX_T01.BIN from the collection failed (its track cannot be decoded)." ||
                message == "Making SND_COMN.BIN from the collection failed (its settings).")
        << message;
    EXPECT_EQ(list_files(destination), std::vector<std::string>{"KEEP.TXT"});
}

TEST_F(BadInput, TheRecipeDigestsMatchSha256sum) {
    // The test recipe's digests, made here by the system's provider, against sha256sum.
    write();
    const std::vector<uint8_t> vexa = collection.vexa();
    test_write_file(parent / "vexa.bin", vexa);
    test_files::TempFolder out("sum");
    // An ASSERT, because without the tool's output there is nothing to compare.
    ASSERT_EQ(unix_command("sha256sum '" + test_files::unix_path(parent / "vexa.bin") + "' > '" +
                           test_files::unix_path(out / "sum.txt") + "'"),
              0);
    // The tool prints the digest first, as 64 hex digits for 32 bytes. Agreement with a separate
    // program rules out an error in sha256() that the test recipe would otherwise carry unseen.
    EXPECT_EQ(test_files::read(out / "sum.txt").substr(0, 64), hex(sha256(vexa)));
}

} // namespace
