// The kept states, the replay snapshots and the test aids on the real game memory and its
// write watch, with the synthetic game of the runtime's tests.
#include "online/roll.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/state_pointers.h"
#include "runtime/runtime_hooks.h"
#include "runtime/tests/gmem_test_support.h"
#include "runtime/tests/state_test_game.h"
#include "base/log.h"
#include "base/run_words.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The log lines written since the last mark().
class LogMark {
  public:
    void mark() {
        test_log_mark();
        lines.clear();
    }
    int count(const std::string& what) {
        for (std::string& line : test_log_lines_since_mark())
            lines.push_back(line);
        int found = 0;
        for (const std::string& line : lines)
            for (size_t at = line.find(what); at != std::string::npos; at = line.find(what, at + 1))
                ++found;
        return found;
    }

  private:
    std::vector<std::string> lines;
};

uint8_t* page(uint32_t p) {
    return gmem_base() + size_t(p) * GMEM_PAGE;
}

class Kept : public TestGame {
  protected:
    void SetUp() override {
        TestGame::SetUp();
        roll_reset_for_tests();
        roll_test_switch = 0;
        start_game();
        logs.mark();
    }
    void TearDown() override {
        roll_reset_for_tests();
        roll_test_switch = 0;
        TestGame::TearDown();
    }
    // The ordinary rules turn the side pool on; these tests count every page.
    static void side_pool_off() {
        port_rules &= ~RULE_SIDE_POOL;
        obj_pool_init();
        ASSERT_EQ(obj_side_pool_active(), 0);
    }
    LogMark logs;
};

// The side pool off: its own areas' pages are kept apart and counted otherwise (below).
TEST_F(Kept, TwoKeepsWithNothingWrittenShareEveryPageAndARestoreRightAfterCopiesNone) {
    side_pool_off();
    void* a = roll_keep_state(1, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(roll_counts().keep_copies, uint32_t(GMEM_PAGES)); // the first keep copies everything
    const uint32_t nodes = roll_counts().nodes_in_use;
    void* b = roll_keep_state(2, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(roll_counts().keep_copies, 0u);
    EXPECT_EQ(roll_counts().nodes_in_use, nodes);
    EXPECT_EQ(roll_restore_state(b), 2);
    EXPECT_EQ(roll_counts().restore_copies, 0u);
    EXPECT_EQ(roll_restore_state(a), 1);
    EXPECT_EQ(roll_counts().restore_copies, 0u);
}

// Through two kept states: a page written between them must come back as each one kept it, so
// a node shared with another table is never written in place.
TEST_F(Kept, ARestoreCopiesOnlyWrittenPagesAndNeverWritesASharedNode) {
    side_pool_off();
    const uint32_t p = 3000, q = 4000;
    page(p)[5] = 1;
    void* a = roll_keep_state(10, nullptr);
    page(p)[5] = 2;
    page(q)[9] = 7;
    void* b = roll_keep_state(11, nullptr);
    EXPECT_EQ(roll_counts().keep_copies, 2u);
    page(p)[5] = 3;
    EXPECT_EQ(roll_restore_state(a), 10);
    EXPECT_EQ(roll_counts().restore_copies, 2u); // p written since, q held by another node
    EXPECT_EQ(page(p)[5], 1);
    EXPECT_EQ(page(q)[9], 0);
    EXPECT_EQ(roll_restore_state(b), 11);
    EXPECT_EQ(page(p)[5], 2);
    EXPECT_EQ(page(q)[9], 7);
    EXPECT_EQ(roll_restore_state(a), 10);
    EXPECT_EQ(page(p)[5], 1);
    EXPECT_EQ(page(q)[9], 0);
}

// With the side pool on (the ordinary rules): a restore keeps its areas apart and copies them
// back, so the next restore copies again the pages those areas share with other bytes.
TEST_F(Kept, WithTheSidePoolOnARestoreRightAfterItsKeepCopiesNoneAndTheNextCopiesTheAreasPages) {
    ASSERT_EQ(obj_side_pool_active(), 1);
    ObjectRegion areas[OBJECT_REGIONS];
    const int n = obj_side_pool_regions(areas);
    std::set<uint32_t> shared_pages;
    for (int i = 0; i < n; ++i) {
        const uint32_t start = uint32_t(areas[i].address - gmem_base()),
                       end = start + uint32_t(areas[i].length);
        for (uint32_t p = start / GMEM_PAGE; p <= (end - 1) / GMEM_PAGE; ++p)
            if (start > p * GMEM_PAGE || end < (p + 1) * GMEM_PAGE) shared_pages.insert(p);
    }
    void* a = roll_keep_state(1, nullptr);
    void* b = roll_keep_state(2, nullptr);
    EXPECT_EQ(roll_counts().keep_copies, 0u);
    EXPECT_EQ(roll_restore_state(b), 2);
    EXPECT_EQ(roll_counts().restore_copies, 0u);
    EXPECT_EQ(roll_restore_state(a), 1);
    EXPECT_EQ(roll_counts().restore_copies, uint32_t(shared_pages.size()));
}

TEST_F(Kept, KeepingEveryFrameAndFreeingPastTenAllocatesNothingAfterWarmUp) {
    std::vector<void*> keys;
    uint64_t warm = 0;
    for (int frame = 0; frame < 60; ++frame) {
        page(100 + frame % 5)[frame] = uint8_t(frame);
        page(2000)[0] = uint8_t(frame);
        void* key = roll_keep_state(frame, nullptr);
        ASSERT_NE(key, nullptr) << frame;
        EXPECT_EQ(roll_counts().keep_copies, frame == 0 ? uint32_t(GMEM_PAGES) : 2u) << frame;
        keys.push_back(key);
        if (keys.size() > 10) {
            roll_free_state(keys.front());
            keys.erase(keys.begin());
        }
        if (frame == 20) warm = roll_counts().nodes_allocated;
    }
    EXPECT_EQ(roll_counts().nodes_allocated, warm);
}

// Pages the game writes in different rhythms: those written with the same bytes or left alone
// are watched again after some keeps, yet every change is kept and every restore puts back what
// its frame held.
TEST_F(Kept, PagesLeftAloneAreWatchedAgainAndEveryChangeIsStillKept) {
    side_pool_off();
    struct Writer {
        uint32_t page;
        int (*writes)(int frame);    // 1 when the frame writes the page
        uint8_t (*value)(int frame); // what it writes
    };
    const Writer writers[] = {
        {3100, [](int) { return 1; }, [](int f) { return uint8_t(f); }}, // changes every frame
        {3101, [](int) { return 1; }, [](int) { return uint8_t(9); }},   // the same every frame
        {3102, [](int f) { return int(f % 13 == 0); }, [](int f) { return uint8_t(f); }}, // now and then
        {3103, [](int f) { return int(f == 5 || f == 40); }, [](int f) { return uint8_t(f); }}, // twice
    };
    const uint64_t watched_before = roll_times().keep_pages_watched_again;
    std::vector<void*> keys;
    std::vector<std::vector<uint8_t>> held; // each kept frame's bytes of the pages
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<uint8_t> bytes;
        for (const Writer& w : writers) {
            if (w.writes(frame)) page(w.page)[77] = w.value(frame);
            bytes.push_back(page(w.page)[77]);
        }
        void* key = roll_keep_state(frame, nullptr);
        ASSERT_NE(key, nullptr) << frame;
        keys.push_back(key);
        held.push_back(bytes);
        if (keys.size() > 12) {
            roll_free_state(keys.front());
            keys.erase(keys.begin());
            held.erase(held.begin());
        }
    }
    EXPECT_GT(roll_times().keep_pages_watched_again, watched_before) << "some pages were watched again";
    for (size_t back : {size_t(1), size_t(6), size_t(11), size_t(0)}) {
        const size_t at = keys.size() - 1 - back;
        ASSERT_GE(roll_restore_state(keys[at]), 0);
        for (size_t w = 0; w < std::size(writers); ++w)
            EXPECT_EQ(page(writers[w].page)[77], held[at][w])
                << "page " << writers[w].page << ", " << back << " back";
    }
}

TEST_F(Kept, ASeventeenthKeepFailsAndItsLinesStopAtTwenty) {
    for (int i = 0; i < ROLL_SLOTS; ++i)
        ASSERT_NE(roll_keep_state(i, nullptr), nullptr);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(roll_keep_state(100 + i, nullptr), nullptr);
    EXPECT_EQ(logs.count("rollback: set frame 100 could not be kept (every kept state in use)"), 1);
    EXPECT_EQ(logs.count("could not be kept"), ROLL_FAILURE_LINES);
}

TEST_F(Kept, AKeepInsideARoutineThatEndsFramesFailsWithItsReasonAndAFreedKeyRestoresNothing) {
    const MainLoopPlace place = game_main_loop_place();
    game_set_main_loop_place(MAIN_LOOP_INSIDE_ROUTINE);
    EXPECT_EQ(roll_keep_state(4, nullptr), nullptr);
    game_set_main_loop_place(place);
    EXPECT_EQ(
        logs.count("rollback: set frame 4 could not be kept (the game inside a routine that ends frames)"),
        1);

    void* key = roll_keep_state(5, nullptr);
    ASSERT_NE(key, nullptr);
    roll_free_state(key);
    EXPECT_EQ(roll_restore_state(key), -1);
    roll_free_state(key); // ignored
    int other;
    EXPECT_EQ(roll_restore_state(&other), -1);
}

TEST_F(Kept, HeldPagesReadAsKeptAfterLivePagesChangeAndAreFreedWhenReleased) {
    uint8_t* at = page(1234) + 4090; // across two pages
    memcpy(at, "abcdefghij", 10);
    void* key = roll_keep_state(7, nullptr);
    RollPageTable* held = roll_hold_pages(7);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(roll_hold_pages(8), nullptr);
    memcpy(at, "ABCDEFGHIJ", 10);
    roll_free_state(key);
    ASSERT_NE(roll_keep_state(8, nullptr), nullptr); // the live pages kept anew
    char out[11] = {};
    roll_read_held(held, at, out, 10);
    EXPECT_STREQ(out, "abcdefghij");
    const uint32_t before = roll_counts().nodes_in_use;
    roll_release_pages(held);
    EXPECT_EQ(roll_counts().nodes_in_use, before - 2); // only the two old pages no table holds
}

TEST_F(Kept, TheChecksumEqualsForEqualStatesAndSkipsTheSidePoolsWholePages) {
    uint64_t first = 0, second = 0, third = 0;
    void* a = roll_keep_state(1, &first);
    page(500)[1] ^= 0x5A;
    roll_keep_state(2, &second);
    EXPECT_NE(first, second);
    roll_restore_state(a);
    roll_keep_state(3, &third);
    EXPECT_EQ(first, third);

    roll_reset_for_tests();
    port_rules |= RULE_SIDE_POOL;
    obj_pool_init();
    ASSERT_EQ(obj_side_pool_active(), 1);
    uint8_t* side = gmem_object(SIDE_POOL_FIRST) + OBJECT_STRIDE * 10; // inside a whole-covered page
    roll_keep_state(1, &first);
    for (int i = 0; i < 4096; ++i)
        side[i] ^= 0xFF;
    roll_keep_state(2, &second);
    // A whole page of the side pool lies in the changed span: the check is the same only if it
    // skips the whole pages and zeroes the partly covered ranges.
    EXPECT_EQ(first, second);
}

// Two players' programs place game memory and the constant image where each process finds
// room: the checksum must read a pointer by where it points, so that equal states agree.
TEST_F(Kept, TheChecksumReadsAPointerByWhereItPointsNotByItsAddress) {
    uint8_t* object = gmem_object(7);
    uint8_t* plain = gmem_object(7) + 0x30; // no pointer word of the object
    uint64_t link;
    memcpy(&link, object + 0x08, 8);
    auto checksum_with = [&](uint8_t* at, uint64_t word) {
        memcpy(at, &word, 8);
        uint64_t sum = 0;
        void* key = roll_keep_state(1, &sum);
        EXPECT_NE(key, nullptr);
        roll_free_state(key);
        return sum;
    };
    const uint64_t block = uint64_t(uintptr_t(gmem_base())), image = uint64_t(uintptr_t(gmem_const_image()));
    struct Case {
        const char* what;
        uint64_t pointer, tag;
    } cases[] = {{"into game memory", block + 0x1D190, STATE_TAG_BLOCK | 0x1D190},
                 {"into the constant image", image + 0x40, STATE_TAG_IMAGE | 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same place, as this process's pointer and as the other process's would read.
        EXPECT_EQ(checksum_with(object + 0x08, c.pointer), checksum_with(object + 0x08, c.tag));
        EXPECT_NE(checksum_with(object + 0x08, c.pointer), checksum_with(object + 0x08, c.pointer + 8));
        // A word that holds no pointer is read as it is.
        EXPECT_NE(checksum_with(plain, c.pointer), checksum_with(plain, c.tag));
        memset(plain, 0, 8);
    }
    memcpy(object + 0x08, &link, 8);
}

TEST_F(Kept, TheSidePoolKeepsItsLiveBytesAcrossARestoreOfItsGenerationAndIsResetAcrossAnother) {
    port_rules |= RULE_SIDE_POOL;
    obj_pool_init();
    ASSERT_EQ(obj_side_pool_active(), 1);
    uint8_t* side = gmem_object(SIDE_POOL_FIRST + 5);
    uint8_t* plain = page(3500);
    void* key = roll_keep_state(1, nullptr);
    side[40] = 0x77;
    plain[0] = 0x66;
    roll_keep_state(2, nullptr);
    EXPECT_EQ(roll_restore_state(key), 1);
    EXPECT_EQ(side[40], 0x77); // the side pool's own bytes are live ones
    EXPECT_EQ(plain[0], 0);

    side[40] = 0x55;
    obj_pool_init(); // a new generation: the side pool is rebuilt
    void* later = roll_keep_state(3, nullptr);
    side[40] = 0x44;
    const uint32_t generation = roll_list7_generation;
    EXPECT_EQ(roll_restore_state(key), 1);
    EXPECT_NE(roll_list7_generation, generation);
    EXPECT_EQ(roll_restore_state(later), 3);
}

TEST_F(Kept, AFrameRunAgainIsMarkedUnpaintedAndCounted) {
    static uint32_t seen;
    seen = 7;
    const auto attract = runtime_hooks.flow_attract;
    runtime_hooks.flow_attract = [] { seen = roll_resimulating; };
    const uint64_t loop_frames = app_loop_frames();
    roll_run_frame_again();
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(roll_resimulating, 0u);
    EXPECT_EQ(app_loop_frames(), loop_frames + 1);
    runtime_hooks.flow_attract = attract;
}

TEST_F(Kept, ChangedPaletteEntriesAreMarked) {
    uint8_t* entries = gmem_palette_table();
    uint8_t* sent = gmem_palette_colours_sent();
    memset(entries, 0, 16 * 48);
    memset(sent, 0, 16 * 32);
    entries[48 * 3 + 16 + 31] = 9; // entry 3's last colour byte
    sent[32 * 7] = 1;              // entry 7's first
    roll_mark_palette_changes();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(entries[48 * i + 8], i == 3 || i == 7 ? 1 : 0) << i;
}

// ---------------------------------------------------------------- snapshots

TEST_F(Kept, SnapshotsOfAnUnchangedStateShareEveryPageAndAFreedOneKeepsWhatTheNextShares) {
    const uint64_t before = roll_snapshot_bytes();
    ReplaySnapshot* a = roll_take_snapshot();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(roll_snapshot_bytes() - before, uint64_t(GMEM_PAGES) * 4100);
    ReplaySnapshot* b = roll_take_snapshot();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(roll_snapshot_bytes() - before, uint64_t(GMEM_PAGES) * 4100);
    page(600)[3] = 0x42;
    ReplaySnapshot* c = roll_take_snapshot();
    EXPECT_EQ(roll_snapshot_bytes() - before, uint64_t(GMEM_PAGES + 1) * 4100);
    roll_free_snapshot(a);
    roll_free_snapshot(b);
    EXPECT_EQ(roll_snapshot_bytes() - before, uint64_t(GMEM_PAGES) * 4100); // c holds them still
    page(600)[3] = 0;
    page(601)[0] = 1;
    roll_restore_snapshot(c);
    EXPECT_EQ(roll_counts().snapshot_restore_copies, 2u);
    EXPECT_EQ(page(600)[3], 0x42);
    EXPECT_EQ(page(601)[0], 0);
    roll_free_snapshot(c);
    EXPECT_EQ(roll_snapshot_bytes(), before);
}

TEST_F(Kept, RestoringASnapshotOfTheCurrentStateCopiesNoPageButMarksEveryPageDirty) {
    ReplaySnapshot* s = roll_take_snapshot();
    ASSERT_NE(s, nullptr);
    gmem_collect_dirty_pages();
    memset(gmem_dirty_pages(), 0, GMEM_PAGES);
    roll_restore_snapshot(s);
    EXPECT_EQ(roll_counts().snapshot_restore_copies, 0u);
    const uint8_t* dirty = gmem_dirty_pages();
    int marked = 0;
    for (uint32_t p = 0; p < GMEM_PAGES; ++p)
        marked += dirty[p] != 0;
    EXPECT_EQ(marked, int(GMEM_PAGES));
    roll_free_snapshot(s);
}

// ---------------------------------------------------------------- test aids

TEST_F(Kept, AFramesFirstKeepIsNeverComparedItsKeepAfterARollbackIs) {
    roll_test_switch = 1;
    uint8_t* state = reinterpret_cast<uint8_t*>(game_state());
    state[20] = 1;
    void* key = roll_keep_state(5, nullptr);
    EXPECT_EQ(logs.count("run again unlike its first run"), 0);
    roll_restore_state(key);
    roll_free_state(key);
    state[20] = 2; // the frame run again differs from its first run
    reinterpret_cast<uint8_t*>(gmem_fighter(1))[8] = 3;
    ASSERT_NE(roll_keep_state(5, nullptr), nullptr);
    EXPECT_EQ(logs.count("rollback: frame 5 run again unlike its first run at the game's memory's byte "), 2);
    EXPECT_EQ(logs.count("(the game's state + 20), 1 bytes: 01000000... then 02000000..."), 1);
    EXPECT_EQ(logs.count("(fighter 1 + 8), 1 bytes: 00000000... then 03000000..."), 1);
    EXPECT_EQ(logs.count("unlike main memory"), 0);
}

TEST_F(Kept, DifferencesOnlyInsideTheSidePoolLogNothing) {
    port_rules |= RULE_SIDE_POOL;
    obj_pool_init();
    roll_test_switch = 1;
    uint8_t* side = gmem_object(SIDE_POOL_FIRST);
    void* key = roll_keep_state(-3, nullptr);
    roll_free_state(key);
    side[0] ^= 1;
    side[OBJECT_STRIDE * 40] ^= 1;
    ASSERT_NE(roll_keep_state(-3, nullptr), nullptr);
    EXPECT_EQ(logs.count("run again unlike"), 0);
}

// An independent model of the generator: two steps at once by their combined constants.
struct Model {
    uint32_t x;
    uint32_t dir[2] = {}, btn[2] = {};
    int dc[2] = {}, bc[2] = {};
    static uint32_t v(uint32_t s) { return s >> 16; }
    uint32_t word(int i, bool fight, uint64_t loop) {
        static const uint32_t D[9] = {0, 16, 32, 64, 128, 96, 160, 80, 144};
        static const uint32_t B[8] = {1024, 512, 256, 4, 2, 1, 1028, 257};
        if (dc[i]-- <= 0) {
            uint32_t x1 = x * 1103515245u + 12345u, x2 = x * 0xC2A29A69u + 0xD3DC167Eu;
            dir[i] = D[v(x1) % 9];
            dc[i] = int(v(x2) % 30 + 2) - 1;
            x = x2;
        }
        if (bc[i]-- <= 0) {
            uint32_t f = x * 1103515245u + 12345u, g = x * 0xC2A29A69u + 0xD3DC167Eu;
            btn[i] = v(f) % 3 == 0 ? B[v(g) % 8] : 0;
            bc[i] = int(v(g) % 6 + 1) - 1;
            x = g;
        }
        if (fight) return btn[i] | dir[i];
        if (i == 0) return loop % 40 == 0 ? 4 : loop % 40 < 20 ? dir[i] & 0xF0 : 0;
        return (loop + 7) % 40 == 0 ? 4 : 0;
    }
};

TEST(RollInputs, SeedSeventySevenRepeatsAndEqualsAModelOfTheGenerator) {
    static int fight;
    const RollHooks hooks = roll_hooks;
    roll_hooks.training_fight_running = [] { return fight; };
    for (fight = 0; fight < 2; ++fight) {
        roll_benchmark_inputs_reset(77);
        Model model{77};
        std::vector<uint32_t> first;
        for (uint64_t loop = 0; loop < 500; ++loop) {
            uint32_t words[2];
            roll_benchmark_inputs(words, loop);
            EXPECT_EQ(words[0], model.word(0, fight, loop)) << loop;
            EXPECT_EQ(words[1], model.word(1, fight, loop)) << loop;
            first.push_back(words[0]);
            first.push_back(words[1]);
        }
        roll_benchmark_inputs_reset(77);
        for (uint64_t loop = 0; loop < 500; ++loop) {
            uint32_t words[2];
            roll_benchmark_inputs(words, loop);
            ASSERT_EQ(words[0], first[2 * loop]);
            ASSERT_EQ(words[1], first[2 * loop + 1]);
        }
    }
    roll_hooks = hooks;
}

} // namespace
