// The save-state file, the pointer tags and the host part of states, over a synthetic game run
// through game_run_frame with linked objects, shots and fighters holding real host pointers.
#include "runtime/state.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include "runtime/state_pointers.h"
#include "runtime/tests/state_test_game.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "draw/texh.h"
#include "sound/snd.h"
#include "sound/snd_image.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <string.h>
#include <algorithm>
#include <set>

namespace {

Object* object(int i) {
    return reinterpret_cast<Object*>(gmem_object(i));
}
LayerObjects* layers() {
    return reinterpret_cast<LayerObjects*>(gmem_layer_objects());
}
// Snapshots of the whole committed block are how the tests below show that a refused load or a
// finished save left every byte alone. memory_is is the other half of the pair.
std::vector<uint8_t> memory_now() {
    return std::vector<uint8_t>(gmem_base(), gmem_base() + GMEM_COMMITTED);
}
bool memory_is(const std::vector<uint8_t>& copy) {
    return memcmp(gmem_base(), copy.data(), GMEM_COMMITTED) == 0;
}

// Where the bytes of a block offset lie in a save-state file (its page must be stored).
size_t file_offset_of(const std::vector<uint8_t>& file, uint32_t block_offset) {
    // Each page starts with a flag byte: 1 with STATE_PAGE bytes behind it, or 0 alone for a page
    // of zeros. Offsets therefore depend on all pages before. With page 0 stored and page 1 zero,
    // page 2's bytes begin at STATE_HEADER_SIZE + (1 + STATE_PAGE) + 1 + 1.
    size_t at = STATE_HEADER_SIZE;
    for (uint32_t page = 0; page < block_offset / STATE_PAGE; ++page)
        at += 1 + (file[at] ? size_t(STATE_PAGE) : 0);
    EXPECT_EQ(file[at], 1) << "the page of " << block_offset << " is stored";
    return at + 1 + block_offset % STATE_PAGE;
}
// The end of the pages in a save-state file.
size_t pages_end(const std::vector<uint8_t>& file) {
    size_t at = STATE_HEADER_SIZE;
    for (uint32_t page = 0; page < GMEM_PAGES; ++page)
        at += 1 + (file[at] ? size_t(STATE_PAGE) : 0);
    return at;
}
uint64_t u64_in(const std::vector<uint8_t>& file, size_t at) {
    uint64_t v;
    // The flag bytes shift the pages to odd offsets, so the word is copied out and not read
    // through a cast pointer.
    memcpy(&v, file.data() + at, 8);
    return v;
}
void put_u64(std::vector<uint8_t>& file, size_t at, uint64_t v) {
    memcpy(file.data() + at, &v, 8);
}

// The lists of the pools as object indexes (and the shot list as shot indexes).
std::vector<std::vector<int>> lists_now() {
    std::vector<std::vector<int>> lists;
    for (int list = 0; list < int(OBJECT_LISTS); ++list) {
        std::vector<int> order;
        // The size check ends the walk after OBJECT_COUNT + 1 entries if a spoilt list runs in a
        // circle, so such a list fails the comparison and does not hang the test.
        for (Object* o = layers()->first[list]; o && order.size() <= OBJECT_COUNT; o = o->next)
            order.push_back(int((reinterpret_cast<uint8_t*>(o) - gmem_object(0)) / OBJECT_STRIDE));
        lists.push_back(order);
    }
    std::vector<int> shots;
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); s && shots.size() <= SHOT_COUNT; s = s->next)
        shots.push_back(int((reinterpret_cast<uint8_t*>(s) - gmem_shot(0)) / SHOT_STRIDE));
    lists.push_back(shots);
    return lists;
}

// Fixture that gives each test a game over the synthetic routines and its own temporary folder
// with the path of slot0.state. The folder is also set as the game folder, which is how
// host_file_open finds the file a test writes there.
class StateFile : public TestGame {
  protected:
    void SetUp() override {
        TestGame::SetUp();
        folder = std::make_unique<TempFolder>();
        path = *folder / "slot0.state";
        ASSERT_EQ(host_set_game_folder(folder->c_str()), 1);
    }
    void TearDown() override {
        // The hook reads the fixture's waits through a static pointer. Left set, it would run in
        // the next test with a pointer into a fixture that no longer exists.
        test_game_attract = nullptr;
        TestGame::TearDown();
    }
    // Objects on lists 0, 3 and 7 (the side pool) linked every way, a kind-4 object with its
    // panels, shots, both fighters bound, a pointer into the constant image, the draw table.
    void build_a_game() {
        obj_reset_all();
        // The first allocation after the reset is object 0. Tests count on that: they look for its
        // namer at block offset 0x1D020 and through object(0).
        Object* a = obj_alloc(nullptr, 0, LINK_END);
        Object* b = obj_alloc(a, 0, LINK_AFTER);
        obj_alloc(a, 0, LINK_BEFORE);
        obj_alloc(b, 0, LINK_AFTER);
        for (int i = 0; i < 4; ++i)
            obj_alloc(nullptr, 3, i % 2 ? LINK_FRONT : LINK_END)->active = 1;
        for (int i = 0; i < 3; ++i)
            obj_alloc(nullptr, 7, LINK_END);
        // b is freed from between its neighbours, so the list has to be joined up again and the
        // pool's free list is no longer that of a fresh pool. Saved lists that merely followed
        // index order would not match.
        obj_free(b);
        Object* awards = obj_alloc(nullptr, 5, LINK_END);
        // Routine 4 is what makes the pointer walk take this object's awards_panels words in place
        // of the generic ones, so without it the three panel pointers set below would not be
        // treated as pointers.
        awards->routine = 4;
        for (int i = 0; i < 3; ++i)
            reinterpret_cast<ObjectAwards*>(awards)->awards_panels[i] = object(10 + i);
        // One pointer of each sort a state can tag: namer points 100 bytes into the constant
        // image, graphics points into the game's own memory.
        a->namer = const_cast<uint8_t*>(gmem_const_image()) + 100;
        a->graphics = gmem_fighter_aux(1);
        for (int i = 0; i < 3; ++i)
            obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT)->active = 1;
        for (int player = 0; player < 2; ++player) {
            obj_fighter_reset(player);
            reinterpret_cast<Fighter*>(gmem_fighter(player))->active = 1;
        }
        obj_draw_table_build();
    }
    void fiber_stuck_inside_a_routine() {
        // The hook is a lambda without captures, so it cannot reach the member directly, and the
        // static pointer carries the address of waits to it. After the one frame run here the
        // count is 999, far more than the tests use up. A test lets the routine finish by setting
        // waits to 0.
        static int* waits_place;
        waits_place = &waits;
        waits = 1000;
        test_game_attract = [] {
            while (*waits_place > 0) {
                --*waits_place;
                game_yield_inside_routine();
            }
        };
        frame();
        ASSERT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    }
    std::unique_ptr<TempFolder> folder;
    std::string path;
    int waits = 0;
};

TEST_F(StateFile, ASaveIsRefusedInsideARoutineThatEndsFramesAndTakenAFrameLater) {
    LogReader log;
    start_game();
    // A static local, hiding the fixture's waits, because a lambda without captures can use it.
    // With 1 the routine ends one frame from inside; the next frame leaves the loop and reaches
    // the normal frame end.
    static int waits;
    waits = 1;
    test_game_attract = [] {
        while (waits > 0) {
            --waits;
            game_yield_inside_routine();
        }
    };
    frame();
    ASSERT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    StateBuffer buffer = {};
    // Both ways of saving are refused while the fiber is inside the routine, since a load starts a
    // fresh fiber at the loop's top and could not resume in the middle of one.
    EXPECT_EQ(state_save_file(path.c_str()), 0);
    EXPECT_EQ(state_save_host(&buffer), 0);
    EXPECT_FALSE(file_exists(path));
    EXPECT_TRUE(log.has("state: not saved at frame "));
    EXPECT_TRUE(log.has(": the game is inside a routine that ends frames; a moment later"));
    frame();
    ASSERT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    EXPECT_EQ(state_save_file(path.c_str()), 1);
    EXPECT_EQ(state_save_host(&buffer), 1);
    EXPECT_TRUE(file_exists(path));
    EXPECT_TRUE(log.has("state: slot0.state saved at frame "));
    state_buffer_free(&buffer);
}

TEST_F(StateFile, ALoadedStateWalksTheSameListsWithEveryPageDirtyAndAFreshFiber) {
    start_game();
    build_a_game();
    memset(gmem_name_table() + 8 * 8, 'N', 8); // a name the state keeps
    std::vector<std::vector<int>> lists = lists_now();
    // Pointers are stored as offsets from the block's base under a tag, so the expected value is
    // worked out before the save from the live pointer.
    uint64_t free_first = uint64_t(reinterpret_cast<uint8_t*>(layers()->free_first) - gmem_base());
    std::vector<uint8_t> saved = memory_now();
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    EXPECT_TRUE(memory_is(saved)) << "the pointers are put back after the save";
    EXPECT_FALSE(file_exists(path + ".new"));
    std::vector<uint8_t> file = read_file(path);
    EXPECT_EQ(u64_in(file, file_offset_of(file, 0x3A4C0)), STATE_TAG_BLOCK | free_first)
        << "LayerObjects.free_first is stored as its tag";
    EXPECT_EQ(u64_in(file, file_offset_of(file, 0x1D000 + 0x20)), STATE_TAG_IMAGE | 100);

    // The game goes on elsewhere: other lists, and a fiber inside a routine.
    obj_free_all();
    fiber_stuck_inside_a_routine();
    // Cleared so that the check after the load can only pass if the load itself marks every page
    // dirty.
    memset(gmem_dirty_pages(), 0, GMEM_PAGES);

    LogReader log;
    // A language other than the one in force at the save makes the load refresh the overseas
    // names, and the N's saved for fighter 8 must give way to the loaded name.
    language_english = 0;
    test_game_calls().clear();
    ASSERT_EQ(state_load_file(path.c_str()), 1);
    EXPECT_TRUE(log.has("state: slot0.state loaded at frame "));
    EXPECT_FALSE(log.has("(incomplete)"));
    // The language in force, not the state's: fighter 8's name (an overseas one) is the loaded
    // name again.
    const uint8_t* name_8 = gmem_name_table() + 8 * 8;
    EXPECT_EQ(memcmp(name_8, game_table_fighter_names_loaded() + 8 * 8, 8), 0);
    // The name table lies at 0x5000 in the block and a name takes 8 bytes. Putting the saved name
    // back removes the one intended difference, and the whole memory can then be compared with the
    // snapshot.
    memcpy(gmem_name_table() + 8 * 8, saved.data() + 0x5000 + 8 * 8, 8);
    language_english = 1;
    EXPECT_TRUE(memory_is(saved));
    EXPECT_EQ(lists_now(), lists);
    EXPECT_EQ(object(0)->namer, gmem_const_image() + 100);
    EXPECT_TRUE(
        std::all_of(gmem_dirty_pages(), gmem_dirty_pages() + GMEM_PAGES, [](uint8_t d) { return d == 1; }));
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    // The hook is still installed and the fresh fiber calls it again. With the count still high it
    // would yield inside the routine once more and the frame would not run through.
    waits = 0;
    restart_pad_repeat();
    frame();
    EXPECT_EQ(loop_tops(), 1) << "the main loop starts again at its top";
}

TEST_F(StateFile, AllZeroMemoryTakesOneByteAPage) {
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    StateBuffer parts = {};
    // The host parts and the sound part are written to a buffer in the order the file has them, to
    // learn their length. What remains of the file is the header and one zero flag for each page.
    StateStream out = state_stream_for_buffer(&parts, 1);
    state_stream_host_parts(&out);
    snd_state(&out);
    ASSERT_EQ(out.ok, 1);
    std::vector<uint8_t> file = read_file(path);
    EXPECT_EQ(file.size(), size_t(STATE_HEADER_SIZE) + size_t(GMEM_PAGES) + parts.length);
    // The header is the 8-byte magic, the version as a little-endian 7, and the memory size
    // 0x01861000. The cases of the next test overwrite these fields at offsets 0, 8 and 12.
    EXPECT_EQ(memcmp(file.data(), "VEXASTAT\x07\x00\x00\x00\x00\x10\x86\x01", 16), 0);
    state_buffer_free(&parts);
}

TEST_F(StateFile, AFileOfAnotherBuildIsRefusedAndChangesNothing) {
    start_game();
    build_a_game();
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    std::vector<uint8_t> good = read_file(path);
    // The live game is made different from the saved one, so a load that wrongly went through
    // would show in the memory comparison.
    obj_free_all();
    std::vector<uint8_t> now = memory_now();
    struct Case {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes; // written over the good file at `at`; empty: cut there
    };
    const Case cases[] = {
        {"version 4", 8, {4, 0, 0, 0}},
        {"another memory size", 12, {0, 0, 0x86, 0x01}},
        {"another magic", 0, {'V', 'E', 'X', 'A', 'S', 'T', 'A', 'X'}},
        {"a header cut short", 10, {}},
        {"an empty file", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        // An empty byte list means the file ends at c.at. Every other row keeps the length and
        // overwrites the header in place.
        if (c.bytes.empty())
            bytes.resize(c.at);
        else
            memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        write_file(path, bytes);
        LogReader log;
        EXPECT_EQ(state_load_file(path.c_str()), 0);
        EXPECT_TRUE(log.has("state: slot0.state is not a state of this build"));
        EXPECT_TRUE(memory_is(now));
    }
    LogReader log;
    // A missing file gets a different message from a file with a wrong header.
    EXPECT_EQ(state_load_file((path + ".none").c_str()), 0);
    EXPECT_TRUE(log.has("state: cannot read slot0.state.none"));
}

TEST_F(StateFile, AFileCutShortChangesNothingTheOpenFilesAndTheFiberIncluded) {
    start_game();
    build_a_game();
    // One nonzero byte makes each of these 30 pages stored in full, so the page part is long
    // enough for the cuts. uint8_t(page) runs from 44 to 73 and is never 0, which would leave the
    // page out.
    for (uint32_t page = 300; page < 330; ++page)
        gmem_base()[page * STATE_PAGE + 7] = uint8_t(page);
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    std::vector<uint8_t> good = read_file(path);
    size_t end_of_pages = pages_end(good);

    write_file(*folder / "OPEN.BIN", patterned(5000));
    // Opened after the save, so the state knows nothing of this file. If a failed load had already
    // applied its host part, the handle would not have stayed as it is.
    uint32_t handle = host_file_open("OPEN.BIN");
    ASSERT_NE(handle, 0u);
    host_pad_words.frame_input[0] = 0x1234;
    obj_free_all();
    fiber_stuck_inside_a_routine();
    std::vector<uint8_t> now = memory_now();
    // The cuts fall right after the first page flag, inside the pages, exactly at their end,
    // inside the host part, and finally one byte before the end. Even the last must change
    // nothing, so the load has to read everything before it applies anything.
    const size_t cuts[] = {STATE_HEADER_SIZE + 1, STATE_HEADER_SIZE + 40000, end_of_pages,
                           end_of_pages + 1000,   good.size() - 6000,        good.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + cut);
        write_file(path, bytes);
        LogReader log;
        EXPECT_EQ(state_load_file(path.c_str()), 0);
        EXPECT_TRUE(log.has("state: slot0.state not loaded at frame "));
        EXPECT_TRUE(log.has("it is cut short or spoilt; the game goes on as it was"));
        EXPECT_TRUE(memory_is(now));
        EXPECT_EQ(host_file_status(handle), int32_t(HOST_FILE_STATUS_OPEN)) << "the open file stays open";
        EXPECT_EQ(host_pad_words.frame_input[0], 0x1234u);
        EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_INSIDE_ROUTINE);
    }
    // The fiber was kept: the next frame goes on inside the routine.
    waits = 0;
    restart_pad_repeat();
    frame();
    EXPECT_EQ(loop_tops(), 0) << "not at the loop's top";
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END) << "the pass went on after the routine";
    host_file_close(handle);
    host_pad_words = HostPadWords{};
}

TEST_F(StateFile, TexturesOfMoreBytesThanAStateHoldsAreRefusedBeforeAnythingIsAllocated) {
    start_game();
    build_a_game();
    texh_reset_for_tests(); // the game's power-on made textures: this state is to hold none
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    std::vector<uint8_t> good = read_file(path);
    // The texture part of a state without textures is a zero flag for every handle, and only
    // the place (4 bytes) follows it in the host part.
    StateBuffer parts = {};
    StateStream out = state_stream_for_buffer(&parts, 1);
    state_stream_host_parts(&out);
    ASSERT_EQ(out.ok, 1);
    // Counted back from the end of the host parts: the 4 bytes of the place come last, and before
    // them one 4-byte flag for each handle. The sound part comes after the place in the file and
    // is not in this buffer.
    const size_t textures_at = pages_end(good) + parts.length - 4 - 4 * size_t(TEXH_HANDLES);
    state_buffer_free(&parts);
    ASSERT_EQ(std::vector<uint8_t>(good.begin() + textures_at, good.begin() + textures_at + 4 * TEXH_HANDLES),
              std::vector<uint8_t>(4 * TEXH_HANDLES, 0));
    // Every handle present at the largest size, all of its pages zero: 700 bytes a handle, 23 GB
    // of textures.
    std::vector<uint8_t> crafted;
    // The first word marks the texture as present and the second gives its size. Its pages follow
    // with the same flags as the memory's pages, so one zero byte stands for a whole page of
    // zeros.
    const uint32_t head[4] = {1, TEXH_MAX_SIZE, 0, 0};
    for (uint32_t h = 1; h <= TEXH_HANDLES; ++h) {
        crafted.insert(crafted.end(), reinterpret_cast<const uint8_t*>(head),
                       reinterpret_cast<const uint8_t*>(head) + sizeof head);
        crafted.resize(crafted.size() + (uint32_t(TEXH_MAX_SIZE) + STATE_PAGE - 1) / STATE_PAGE, 0);
    }
    std::vector<uint8_t> bytes(good.begin(), good.begin() + textures_at);
    bytes.insert(bytes.end(), crafted.begin(), crafted.end());
    // The place and the sound part are put back behind the crafted textures, so the texture part
    // is all that differs from a file that loads.
    bytes.insert(bytes.end(), good.begin() + textures_at + 4 * TEXH_HANDLES, good.end());
    ASSERT_GT(bytes.size(), size_t(5) << 20);
    ASSERT_LT(bytes.size(), size_t(7) << 20);
    write_file(path, bytes);

    obj_free_all();
    const std::vector<uint8_t> now = memory_now();
    LogReader log;
    EXPECT_EQ(state_load_file(path.c_str()), 0);
    EXPECT_TRUE(memory_is(now));
    EXPECT_EQ(texh_live_count(), 0u);
    // Handles count from 1, and as many full-size textures as fit in the limit are accepted. The
    // next one goes over, which is the quotient rounded down plus 1. The message must appear
    // exactly once, as the load stops there.
    const uint32_t first_over = uint32_t(TEXH_STATE_MAX_BYTES) / uint32_t(TEXH_MAX_SIZE) + 1;
    EXPECT_EQ(log.count("state: the textures up to texture " + std::to_string(first_over) +
                        " hold more than a state can (268435456 bytes): the state is refused"),
              1)
        << log.since();
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory));
    // The peak covers the whole process since its start and never falls, so memory used by tests
    // that ran earlier in the same process counts towards the 512 MB too.
    EXPECT_LT(memory.PeakWorkingSetSize, size_t(512) << 20) << "the load allocated for the textures";
}

TEST_F(StateFile, UntaggingAcceptsOnlyTheRangesTaggingMakes) {
    build_a_game();
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    std::vector<uint8_t> good = read_file(path);
    const size_t word = file_offset_of(good, 0x3A4C0); // LayerObjects.free_first
    struct Case {
        uint64_t stored;
        int loads;
    };
    // The two ranges end differently. A block offset must be below STATE_POINTER_BLOCK_END, while
    // an image offset may equal the image's size, the address just behind its last byte. An
    // unknown tag and an untagged value that looks like an address are both refused.
    const Case cases[] = {
        {STATE_TAG_BLOCK | (STATE_POINTER_BLOCK_END - 1), 1},
        {STATE_TAG_BLOCK | STATE_POINTER_BLOCK_END, 0},
        {STATE_TAG_BLOCK | uint64_t(GMEM_COMMITTED), 0},
        {STATE_TAG_IMAGE | uint64_t(GREF_CONST_IMAGE_SIZE), 1},
        {STATE_TAG_IMAGE | uint64_t(GREF_CONST_IMAGE_SIZE + 1), 0},
        {(3ull << 56) | 0x100, 0},
        {0xFFFF, 1},                           // below 0x10000: no pointer, stored as it is
        {uint64_t(uintptr_t(gmem_base())), 0}, // a raw host pointer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.stored);
        std::vector<uint8_t> bytes = good;
        put_u64(bytes, word, c.stored);
        write_file(path, bytes);
        // Taken anew for every row, because the rows that load change the memory.
        std::vector<uint8_t> now = memory_now();
        LogReader log;
        EXPECT_EQ(state_load_file(path.c_str()), c.loads);
        if (!c.loads) {
            // 238784 is 0x3A4C0, the offset of the word that was overwritten. The message thus
            // names the exact place, and the count of 1 shows that no other word was refused.
            EXPECT_TRUE(
                log.has("save state: 1 words are no identity (one at the game's memory's byte 238784)"));
            EXPECT_TRUE(memory_is(now));
        }
    }
}

TEST_F(StateFile, APlaceWhereNoFrameCanStartIsRefused) {
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    std::vector<uint8_t> good = read_file(path);
    StateBuffer sound = {};
    StateStream out = state_stream_for_buffer(&sound, 1);
    snd_state(&out);
    // The place is the last word of the host parts and the sound part is last in the file, so the
    // place sits 4 bytes before the sound.
    const size_t place = good.size() - sound.length - 4;
    state_buffer_free(&sound);
    for (uint32_t stored : {3u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(stored);
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + place, &stored, 4);
        write_file(path, bytes);
        LogReader log;
        EXPECT_EQ(state_load_file(path.c_str()), 0);
        EXPECT_TRUE(log.has("where no frame can start; the game goes on as it was"));
    }
    // The start-up place is accepted, as the game can begin a frame there, and the load takes it
    // over from the file.
    uint32_t start_up = MAIN_LOOP_START_UP;
    memcpy(good.data() + place, &start_up, 4);
    write_file(path, good);
    EXPECT_EQ(state_load_file(path.c_str()), 1);
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_START_UP);
}

TEST_F(StateFile, APointerAtTheImagesEndIsTaggedOneByteBeyondRefusesTheSave) {
    ASSERT_EQ(state_save_file(path.c_str()), 1);
    std::vector<uint8_t> old_file = read_file(path);
    struct Case {
        uint8_t* pointer;
        int saves;
    };
    // The save side of the ranges tested for loading above: the image's end still gets a tag and
    // one byte further does not, and the block's last accepted offset is STATE_POINTER_BLOCK_END -
    // 1.
    uint8_t* image = const_cast<uint8_t*>(gmem_const_image());
    const Case cases[] = {
        {image + GREF_CONST_IMAGE_SIZE, 1},
        {image + GREF_CONST_IMAGE_SIZE + 1, 0},
        {gmem_base() + STATE_POINTER_BLOCK_END - 1, 1},
        {gmem_base() + STATE_POINTER_BLOCK_END, 0},
        {reinterpret_cast<uint8_t*>(&old_file), 0}, // a stack address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (void*)c.pointer);
        // Each row starts with a good older state in place, so that a refused save can be seen to
        // leave it byte for byte.
        write_file(path, old_file);
        object(0)->namer = c.pointer;
        std::vector<uint8_t> now = memory_now();
        LogReader log;
        EXPECT_EQ(state_save_file(path.c_str()), c.saves);
        // Holds for refused saves too: pointers already turned into tags must be turned back
        // before the save gives up, or the running game would follow a tag as an address.
        EXPECT_TRUE(memory_is(now));
        EXPECT_FALSE(file_exists(path + ".new"));
        if (c.saves) {
            std::vector<uint8_t> file = read_file(path);
            // The image is asked first and its end is included. For the first row this gives
            // STATE_TAG_IMAGE | GREF_CONST_IMAGE_SIZE, and for the row at the block's end
            // STATE_TAG_BLOCK | (STATE_POINTER_BLOCK_END - 1).
            uint64_t tag = c.pointer >= image && c.pointer <= image + GREF_CONST_IMAGE_SIZE
                               ? STATE_TAG_IMAGE | uint64_t(c.pointer - image)
                               : STATE_TAG_BLOCK | uint64_t(c.pointer - gmem_base());
            EXPECT_EQ(u64_in(file, file_offset_of(file, 0x1D020)), tag);
        } else {
            // 118816 is 0x1D020, the namer word of object 0.
            EXPECT_TRUE(
                log.has("save state: 1 pointers point outside the game's memory and tables (one at its "
                        "byte 118816)"));
            EXPECT_EQ(read_file(path), old_file) << "the old state is kept";
        }
    }
}

TEST_F(StateFile, ASaveThatCannotBeWrittenLeavesNothingBehind) {
    LogReader log;
    // The parent folder does not exist, so the new file cannot even be created. The path that is
    // too long, tried below, has to fail as well.
    std::string nowhere = (*folder / "no folder") + "\\slot.state";
    EXPECT_EQ(state_save_file(nowhere.c_str()), 0);
    EXPECT_TRUE(log.has("file: ")) << log.since();
    EXPECT_TRUE(log.has("slot.state not written: ")) << log.since();
    EXPECT_FALSE(file_exists(nowhere + ".new"));
    std::string long_path(STATE_PATH_MAX + 10, 'a');
    EXPECT_EQ(state_save_file(long_path.c_str()), 0);
}

TEST_F(StateFile, TheHostPartRoundTripsThroughABufferAndAStoredClockBaseOfZeroKeepsTheBase) {
    start_game();
    uint8_t date[9];
    host_console_date_time(date); // the clock base is set
    std::vector<uint8_t> base = save_part(host_state_clock_base);
    host_pad_words.frame_input[1] = 0xABCD;
    host_timer_read();
    snd_sound_memory()[0x8000] = 0x42;
    uint64_t frames = game_frame_count();
    StateBuffer buffer = {};
    ASSERT_EQ(state_save_host(&buffer), 1);
    // Where the clock base lies in the buffer: behind the open files, the pads, the sound driver's
    // memory, the pending callbacks and 16 more bytes. This sum must follow the order in which the
    // host parts are streamed, or the zeros written below would hit another part.
    size_t clock_at = save_part(host_state_open_files).size() + save_part(input_pads_state_io).size() +
                      save_part(snd_state_driver_memory).size() +
                      save_part(host_state_pending_callbacks).size() + 16;
    std::vector<uint8_t> timer = save_part(host_state_timer_count);

    // What the buffer holds is now disturbed, and the game is left inside a routine, so each check
    // after the load depends on the load having restored it.
    host_pad_words.frame_input[1] = 0;
    host_timer_read();
    snd_sound_memory()[0x8000] = 0;
    frame();
    fiber_stuck_inside_a_routine();
    memset(buffer.data + clock_at, 0, 8);
    ASSERT_EQ(state_load_host(&buffer), 1);
    EXPECT_EQ(host_pad_words.frame_input[1], 0xABCDu);
    EXPECT_EQ(save_part(host_state_timer_count), timer);
    EXPECT_EQ(snd_sound_memory()[0x8000], 0x42);
    EXPECT_EQ(game_frame_count(), frames);
    EXPECT_EQ(game_main_loop_place(), MAIN_LOOP_FRAME_END);
    EXPECT_EQ(save_part(host_state_clock_base), base) << "a stored 0 keeps the base in force";
    waits = 0;
    restart_pad_repeat();
    frame();
    EXPECT_EQ(loop_tops(), 1) << "a fresh fiber starts at the loop's top";

    // A buffer cut short changes nothing.
    LogReader log;
    host_pad_words.frame_input[1] = 7;
    // One missing byte at the very end is enough to refuse the buffer. The pad word, which is
    // stored near its start, must still be 7, which shows that nothing is applied before all of it
    // has been read.
    buffer.length -= 1;
    EXPECT_EQ(state_load_host(&buffer), 0);
    EXPECT_EQ(host_pad_words.frame_input[1], 7u);
    EXPECT_TRUE(log.has("state: a kept state not loaded at frame "));
    state_buffer_free(&buffer);
    host_pad_words = HostPadWords{};
}

// ---------------------------------------------------------------- the walk

void collect(uint64_t* word, void* context) {
    static_cast<std::vector<uint32_t>*>(context)->push_back(
        uint32_t(reinterpret_cast<uint8_t*>(word) - gmem_base()));
}
std::vector<uint32_t> walked() {
    std::vector<uint32_t> words;
    gmem_walk_host_pointers(collect, &words);
    return words;
}

TEST_F(StateFile, TheWalkVisitsEachPointerWordOnceAndTheirOwnWordsOfKindFourObjects) {
    // Memory is still all zero here, so the walk goes by the layout of the records and visits null
    // words too.
    std::vector<uint32_t> words = walked();
    EXPECT_EQ(std::set<uint32_t>(words.begin(), words.end()).size(), words.size()) << "no word twice";
    std::set<uint32_t> all(words.begin(), words.end());
    for (uint32_t offset :
         {0x1D000u + 0xD8, 0x3A4C0u, 0x3A4C0u + 21 * 8, 0x3A588u + 0x1E0, 0x3E388u + 24,
          0x3E3B0u + 0x6B0 + 0x628, 0x3F210u + 1023 * 8, 0x13AED8u + 6 * 0xC8, 0x171370u,
          0x171390u + 31 * 0x18, 0x17A058u + 0xF0, 0x17A5E0u, 0x17C408u + 7 * 24, 0x14334B0u})
        EXPECT_EQ(all.count(offset), 1u) << std::hex << offset;
    // Neighbours that must not be taken for pointers. 0x1D000 + 0x118 is one for a kind-4 object
    // only, and 0x3A588 + 0x1F0 is already the first byte of shot 1, since 0x1F0 is 496.
    for (uint32_t offset : {0x1D000u + 0x118, 0x3A588u + 0x1F0, 0x3E388u + 32, 0x17C408u + 8, 0x171378u})
        EXPECT_EQ(all.count(offset), 0u) << std::hex << offset;
    for (uint32_t offset : words) {
        if (offset >= 0x3A588 && offset < 0x3A588 + 32 * 496) {
            // A word is 8 bytes, so it may start at byte 488 of a shot at the latest. The one
            // checked above at 0x1E0 = 480 ends at 488.
            EXPECT_LE((offset - 0x3A588) % 496 + 8, 496u) << "a shot's words lie inside its 496 bytes";
        }
    }

    object(2)->routine = 4;
    std::vector<uint32_t> awards = walked();
    std::set<uint32_t> with_awards(awards.begin(), awards.end());
    // Becoming kind 4 takes seven generic pointer words of the object out of the walk and adds its
    // three panel words, so the total falls by 4.
    EXPECT_EQ(awards.size(), words.size() - 7 + 3);
    uint32_t at = 0x1D000 + 2 * 400;
    for (uint32_t own : {0x118u, 0x120u, 0x128u})
        EXPECT_EQ(with_awards.count(at + own), 1u) << own;
    for (uint32_t generic : {0xD8u, 0xE8u, 0x108u})
        EXPECT_EQ(with_awards.count(at + generic), 0u) << generic;
    // The word at 0x40 belongs to every kind of object and stays in the walk whatever the routine
    // is.
    EXPECT_EQ(with_awards.count(at + 0x40), 1u);
}

} // namespace
