// Graphics sets: the word LZ, placing sets from the load spots, the picture requests and the
// faults each logged once.
#include "draw/tex_slot_manager.h"
#include "game/flow/tests/flow_fixture.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "shell/tests/host_fixtures.h"

namespace {

// Lays packed data, headers and offset files at fixed load distances, places graphics sets from
// them, and checks the unpacked words, the header pointers kept in the effect file slots and the
// textures bound from slot 2192 on. The order matters: a row of screen_file_places names the two
// distances, the header and packed data are put there, and only then is the set placed or a
// picture request run for a frame. Unpacked words land in one shared scratch, so tests fill it
// before a call and read it before the next. Log counts run over a whole test, which is how
// several faults of one kind are shown to write one line.
enum : int32_t {
    HEADER_SPOT = 0x100000, // group_22_second: a set's header
    DATA_SPOT = 0x110000,   // group_22_first: its packed data
    MEMBER_FILES = 0x718000,
    FACE_FILE = 0x316000,
};

class FlowSets : public FlowTest {
  protected:
    // Placing a set binds textures as well as unpacking data, so the drawing library has to be set
    // up before a test's first placing.
    void SetUp() override {
        FlowTest::SetUp();
        idle_attract();
        obj_reset_all();
        // The drawing library as the start-up frame leaves it.
        flow_display_sound_setup();
    }
    static uint8_t* scratch() { return gmem_unpack_scratch(); }
    static std::vector<uint16_t> words_at(const uint8_t* p, size_t n) {
        std::vector<uint16_t> w(n);
        memcpy(w.data(), p, 2 * n);
        return w;
    }
    // Packed bytes at a place of the game memory (the LZ reads inside its spot), unpacked into
    // the scratch with room bytes.
    static int64_t unpack(const std::vector<uint8_t>& packed, size_t room = 0x10000) {
        // ASSERT_ can only stand in a function that returns void, so this one reports a failed put
        // and goes on to unpack what lies at the spot.
        EXPECT_EQ(kit_put_loaded(DATA_SPOT, packed), 1);
        return scene_unpack_words(load_spot(DATA_SPOT), scratch(), room);
    }
    // Row n of screen_file_places = (header, data) load distances.
    static void set_row(int32_t n, int32_t header, int32_t data) {
        // The whole table is read, changed in one row and written back, so the other rows keep
        // their places. Row 3 has its header distance at byte 24 and its data distance at byte 28.
        std::vector<uint8_t> rows = kit_table_bytes("screen_file_places");
        memcpy(rows.data() + 8 * n, &header, 4);
        memcpy(rows.data() + 8 * n + 4, &data, 4);
        ASSERT_EQ(kit_fill_table("screen_file_places", rows.data(), rows.size()), 1);
    }
    // A set of one picture: its header at HEADER_SPOT (made elsewhere, rebased when placed) and
    // the texels packed at DATA_SPOT.
    static void one_picture_set(int32_t n, int32_t kind = KIT_TEXTURE_KIND) {
        set_row(n, HEADER_SPOT, DATA_SPOT);
        ASSERT_EQ(kit_put_loaded(HEADER_SPOT, kit_picture_set(0x7E001000u, 1, {{8, 8, kind, 0x40}})), 1);
        ASSERT_EQ(kit_put_loaded(DATA_SPOT, kit_pack_words(kit_words_of(kit_small_texels()))), 1);
    }
    // The slots hold host pointers of 8 bytes, so slot 2 is read at byte 16. A null pointer means
    // that no set has been placed there.
    static uint8_t* loaded_set(int slot) {
        uint8_t* header;
        memcpy(&header, gmem_effect_file_refs() + 8 * slot, sizeof header);
        return header;
    }
    // Member file (side, member) holding packed entries.
    static void member_file(int side, int member, const std::vector<std::vector<uint16_t>>& entries) {
        std::vector<std::vector<uint8_t>> packed;
        for (const std::vector<uint16_t>& e : entries)
            packed.push_back(kit_pack_words(e));
        // Three files a side, one after the other: side 1, member 2 is file 5, at 0x718000 + 5 *
        // 0x1C000 = 0x7A4000.
        ASSERT_EQ(
            kit_put_loaded(MEMBER_FILES + (3 * side + member) * MEMBER_FILE_BYTES, kit_offset_file(packed)),
            1);
    }
};

std::vector<uint8_t> bytes_of(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out(2 * words.size());
    memcpy(out.data(), words.data(), out.size());
    return out;
}

// Flag bits are taken from the top: 0 is a literal word, 1 a copy code with its count from bit 11
// up and its distance below. 0x1001 is thus count 2, distance 1. Distance 0 writes zeros. A count
// of 0 means that the next word holds the count, and 0x0000 followed by 0x0000 is the end.
TEST_F(FlowSets, TheWordLzCasesOfItsTable) {
    // Flag word 0: sixteen literals, then a flag word with the end code.
    std::vector<uint16_t> literals = {0x0000};
    for (uint16_t i = 0; i < 16; ++i)
        literals.push_back(uint16_t(0x100 + i));
    literals.insert(literals.end(), {0x8000, 0x0000, 0x0000});
    EXPECT_EQ(unpack(bytes_of(literals)), 16);
    for (uint16_t i = 0; i < 16; ++i)
        EXPECT_EQ(words_at(scratch(), 16)[i], 0x100 + i);

    // The scratch still holds the literals of the case before, so a mark is laid first to show
    // that an end code leaves the destination alone.
    memset(scratch(), 0xAB, 16);
    EXPECT_EQ(unpack(bytes_of({0x8000, 0x0000, 0x0000})), 0) << "an end at once writes nothing";
    EXPECT_EQ(scratch()[0], 0xAB);

    EXPECT_EQ(unpack(bytes_of({0xC000, 0x0800, 0x0000, 0x0000})), 1) << "0x0800: one zero word";
    EXPECT_EQ(words_at(scratch(), 1)[0], 0);

    EXPECT_EQ(unpack(bytes_of({0x6000, 0x1234, 0x0801, 0x0000, 0x0000})), 2) << "0x0801 repeats once";
    EXPECT_EQ(words_at(scratch(), 2), (std::vector<uint16_t>{0x1234, 0x1234}));

    EXPECT_EQ(unpack(bytes_of({0x6000, 0x4321, 0x1001, 0x0000, 0x0000})), 3) << "0x1001 repeats twice";
    EXPECT_EQ(words_at(scratch(), 3), (std::vector<uint16_t>{0x4321, 0x4321, 0x4321}));

    // A long copy: the count in the next word; an overlap of distance 2 repeats a pair.
    EXPECT_EQ(unpack(bytes_of({0x3000, 0x0001, 0x0002, 0x0002, 40, 0x0000, 0x0000})), 42);
    // Flags 0x3000 are two literals and then two codes: 2 words + 40 copied = 42. The copy reads
    // words it has itself just written, so it must go forward one word at a time.
    const std::vector<uint16_t> pairs = words_at(scratch(), 42);
    for (size_t i = 0; i < pairs.size(); ++i)
        ASSERT_EQ(pairs[i], i % 2 ? 2 : 1) << i;
}

TEST_F(FlowSets, TheKitsPackingComesBackWord_for_word) {
    std::vector<std::vector<uint16_t>> cases;
    std::vector<uint16_t> runs;
    // Six runs of 500 equal words, the values 0 to 5.
    for (int i = 0; i < 3000; ++i)
        runs.push_back(uint16_t(i / 500));
    cases.push_back(runs);
    cases.push_back(std::vector<uint16_t>(5000, 0));
    std::vector<uint16_t> mixed;
    uint32_t seed = 7;
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps, so the words are the same on each run. About a quarter are
        // zeros and a quarter repeat the word before. The first r is 108, in the repeating range
        // with nothing yet to repeat, so it becomes 108 * 257 = 0x6C6C.
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = (seed >> 16) & 0xFF;
        mixed.push_back(r < 64 ? 0 : r < 128 && !mixed.empty() ? mixed.back() : uint16_t(r * 257));
    }
    cases.push_back(mixed);
    std::vector<uint16_t> pattern;
    for (int i = 0; i < 2500; ++i)
        pattern.push_back(uint16_t(i % 3 == 0 ? 0xBEEF : i % 7));
    cases.push_back(pattern);
    // No words at all: the packed form must still unpack, to a count of 0.
    cases.push_back({});
    for (const std::vector<uint16_t>& words : cases) {
        SCOPED_TRACE(words.size());
        const std::vector<uint8_t> packed = kit_pack_words(words);
        ASSERT_EQ(unpack(packed, 0x10000), int64_t(words.size()));
        EXPECT_EQ(words_at(scratch(), words.size()), words);
    }
}

TEST_F(FlowSets, PackedDataPastItsBoundsStopsTheUnpackingLoggedOnce) {
    LogReader log;
    // 100 words need 200 bytes, so 198 is one word short and 200 fits exactly.
    const std::vector<uint8_t> zeros = kit_pack_words(std::vector<uint16_t>(100, 0));
    EXPECT_EQ(unpack(zeros, 198), -1) << "room for 99 words";
    EXPECT_EQ(unpack(zeros, 200), 100);
    // Data without its end code, at the very end of its spot.
    const std::vector<uint8_t> endless = bytes_of({0x0000, 1, 2});
    const int spot = gmem_spot_by_distance(DATA_SPOT);
    // The three words take 6 bytes, the last 6 of the spot. Their flag word promises sixteen
    // literals and only two are there, so the next read would leave the spot.
    const int32_t last = gmem_load_spots[spot].distance + int32_t(gmem_load_spots[spot].size) - 6;
    ASSERT_EQ(kit_put_loaded(last, endless), 1);
    EXPECT_EQ(scene_unpack_words(load_spot(last), scratch(), 0x1000), -1);
    // A copy from before the destination's start.
    EXPECT_EQ(unpack(bytes_of({0x8000, 0x0805})), -1);
    EXPECT_EQ(log.count("packed data runs past its place"), 1);

    // A set whose data overruns the scratch is not placed.
    const int scratch_spot = gmem_spot_of(scratch());
    const size_t room = gmem_load_spots[scratch_spot].size;
    one_picture_set(3);
    // Zero fills of 0xFFFF words until past the scratch.
    std::vector<uint16_t> fills;
    // Each round adds one flag word and sixteen fills of 0xFFFF words, and the loop ends once the
    // fills come to more bytes than the scratch has. No end code is needed because the unpacking
    // must stop before it.
    for (size_t n = 0; n * 0xFFFF * 2 <= room; n += 16) {
        fills.push_back(0xFFFF);
        for (int k = 0; k < 16; ++k)
            fills.insert(fills.end(), {0x0000, 0xFFFF});
    }
    // This replaces the good data that one_picture_set laid, so it has to come after it. The
    // header stays good, and the data alone keeps the set from being placed.
    ASSERT_EQ(kit_put_loaded(DATA_SPOT, bytes_of(fills)), 1);
    scene_place_set(3);
    EXPECT_EQ(loaded_set(2), nullptr) << "the set left unplaced";
}

TEST_F(FlowSets, AStandardSetIsUnpackedRebasedAndBound) {
    one_picture_set(3);
    scene_place_set(3);
    uint8_t* header = loaded_set(2);
    ASSERT_EQ(header, load_spot(HEADER_SPOT));
    GameRef table;
    // The header was built for the base 0x7E001000, so its first word can equal the address of
    // header + 16 only after the placing has rebased it.
    memcpy(&table, header, 4);
    EXPECT_EQ(table, ref_of(header + 16)) << "the table follows the header";
    const TextureItem* item = draw_texture_item(2192);
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->use_count, 0) << "picture 0 bound at slot 2192";
    GameRef textures;
    memcpy(&textures, header + 8, 4);
    const TextureDescriptor* record = reinterpret_cast<const TextureDescriptor*>(deref(textures));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->data, ref_of(scratch())) << "the first record's data at the scratch";
    EXPECT_EQ(memcmp(scratch(), kit_small_texels().data(), 128), 0);
}

TEST_F(FlowSets, SetsThirtyFourNineAndTwentyOneUnpackNothing) {
    memset(scratch(), 0x5A, 4096);
    scene_place_set(34);
    // Sets 9 and 21: the headers of load slots 5 and 3 bound as they are.
    const std::vector<uint8_t> texels = kit_small_texels();
    // These headers are built with their own load slot as the base, so their addresses are right
    // before the placing. Load slot 5 ends up in effect file slot 6 and load slot 3 in slot 4.
    for (int slot : {5, 3}) {
        std::vector<uint8_t> header =
            kit_picture_set(ref_of(gmem_load_slot(slot)), 1, {{8, 8, KIT_TEXTURE_KIND, 0}});
        memcpy(gmem_load_slot(slot), header.data(), header.size());
    }
    scene_place_set(9);
    scene_place_set(21);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(scratch()[i], 0x5A) << i;
    EXPECT_EQ(loaded_set(6), gmem_load_slot(5));
    EXPECT_EQ(loaded_set(4), gmem_load_slot(3));
    EXPECT_EQ(loaded_set(2), nullptr);
}

TEST_F(FlowSets, SetSixPlacesATeamOfTwoAroundTheSidesBase) {
    one_picture_set(6);
    member_file(0, 0, {{0xA000, 0xA001}});
    member_file(0, 1, {{0xB000, 0xB001}});
    member_file(1, 2, {{0xC000}});
    FighterView* left = fighter(0);
    // The order names member 1 first, so file (0, 1) goes to 0x160000 and file (0, 0) to 0x170000.
    // Reading the files in plain number order would swap the two.
    left->team_size = 2;
    left->team_order[0] = 1;
    left->team_order[1] = 0;
    FighterView* right = fighter(1);
    right->team_size = 1;
    right->team_order[0] = 2;
    scene_place_set(6);
    EXPECT_EQ(words_at(scratch() + 0x168000 - 0x8000, 2), (std::vector<uint16_t>{0xB000, 0xB001}));
    EXPECT_EQ(words_at(scratch() + 0x168000 + 0x8000, 2), (std::vector<uint16_t>{0xA000, 0xA001}))
        << "0x10000 apart, centred on side 0's base";
    EXPECT_EQ(words_at(scratch() + 0x180000, 1)[0], 0xC000) << "one member at its side's base";
    EXPECT_EQ(loaded_set(2), load_spot(HEADER_SPOT)) << "the tail bound";
}

TEST_F(FlowSets, RequestsThreeAndSevenTakeTwoFrames) {
    kit_run_frames(7);
    // Face entries 0-1 and groove entries 0-6, each one word saying which.
    std::vector<std::vector<uint8_t>> faces, grooves;
    for (uint16_t e = 0; e < 2; ++e)
        faces.push_back(kit_pack_words({uint16_t(0xF000 + e)}));
    for (uint16_t e = 0; e < 7; ++e)
        grooves.push_back(kit_pack_words({uint16_t(0x6000 + e)}));
    ASSERT_EQ(kit_put_loaded(FACE_FILE, kit_offset_file(faces)), 1);
    ASSERT_EQ(kit_put_loaded(0x230000, kit_offset_file(grooves)), 1);
    fighter(0)->character = 0;
    fighter(1)->character = 1;
    uint8_t* request = gmem_screen_request();

    *request = 3;
    // Both sides' pictures are unpacked to the start of the scratch, the second over the first, so
    // each has to be read before the next frame runs.
    frame();
    EXPECT_EQ(*request, 2) << "side 0's face now, side 1's next frame";
    EXPECT_EQ(words_at(scratch(), 1)[0], 0xF000);
    frame();
    EXPECT_EQ(*request, 0);
    EXPECT_EQ(words_at(scratch(), 1)[0], 0xF001);

    // Grooves: a side not in play shows picture 6 (none).
    fighter(0)->player_bit = 1;
    // players_in is 1, which matches side 0's bit and not side 1's bit 2. Side 0 shows its groove
    // 3 and side 1 picture 6.
    fighter(1)->player_bit = 2;
    game()->players_in = 1;
    fighter(0)->team_groove = 3;
    *request = 7;
    frame();
    EXPECT_EQ(*request, 6);
    EXPECT_EQ(words_at(scratch(), 1)[0], 0x6003);
    frame();
    EXPECT_EQ(*request, 0);
    EXPECT_EQ(words_at(scratch(), 1)[0], 0x6006);
}

TEST_F(FlowSets, FaultsDoNothingLoggedOnceEach) {
    LogReader log;
    memset(scratch(), 0x5A, 64);
    for (int32_t n : {53, 54, 55, 68, 200, -1})
        scene_place_set(n);
    EXPECT_EQ(log.count("graphics sets: there is no set"), 1);

    kit_run_frames(7);
    uint8_t* request = gmem_screen_request();
    for (uint8_t r : {4, 10, 255}) {
        *request = r;
        frame();
        EXPECT_EQ(*request, 0);
    }
    EXPECT_EQ(log.count("graphics sets: no picture request"), 1);

    // Member entries and offsets outside their 0x1C000-byte file.
    std::vector<uint8_t> file = kit_offset_file({kit_pack_words({0xA000})});
    // Entry 0's offset is made equal to the file's size, the first value that lies outside it.
    const uint32_t outside = MEMBER_FILE_BYTES;
    memcpy(file.data(), &outside, 4);
    ASSERT_EQ(kit_put_loaded(MEMBER_FILES, file), 1);
    fighter(0)->team_size = 1;
    fighter(0)->team_order[0] = 0;
    fighter(1)->team_size = 0;
    one_picture_set(6);
    scene_place_set(6);
    EXPECT_EQ(words_at(scratch() + 0x168000, 1)[0], 0) << "nothing placed";
    memset(scratch() + 0x1000, 0x5A, 16);
    // Offsets are 4 bytes each, so entry 0x1C000 / 4 = 0x7000 would have its offset just past the
    // file's last byte.
    scene_place_members(0, 0x1000, 0x1000, MEMBER_FILE_BYTES / 4);
    EXPECT_EQ(scratch()[0x1000], 0x5A) << "an entry past the file's table: nothing placed";
    EXPECT_EQ(log.count("graphics sets: entry"), 1) << "member faults, one line";
}

TEST_F(FlowSets, ATextureThatCannotBeBoundStopsItsSetsBindingWithOneLine) {
    LogReader log;
    set_row(3, HEADER_SPOT, DATA_SPOT);
    // Two pictures, the first larger than any texture the chip takes.
    ASSERT_EQ(kit_put_loaded(HEADER_SPOT, kit_picture_set(0x7E001000u, 2,
                                                          {{2048, 2048, KIT_TEXTURE_KIND, 0x40},
                                                           {8, 8, KIT_TEXTURE_KIND, 0xC0}})),
              1);
    ASSERT_EQ(kit_put_loaded(DATA_SPOT, kit_pack_words(std::vector<uint16_t>(128, 7))), 1);
    scene_place_set(3);
    // Placed a second time to show that the failure is logged once while the first picture's use
    // count still goes up with each placing.
    scene_place_set(3);
    EXPECT_EQ(log.count("could not be bound"), 1);
    EXPECT_EQ(draw_texture_item(2193)->use_count, 0) << "the second picture left unbound";
    EXPECT_EQ(draw_texture_item(2192)->use_count, 2) << "the first tried, once each placing";
}

} // namespace
