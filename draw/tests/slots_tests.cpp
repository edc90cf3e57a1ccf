// The texture slot manager: texture records made from descriptors, items shared by use count,
// the plain texture that stands in for a failed one, the scene reset, picture lists and sprite
// pictures, and the palette blocks with the scan's documented answers.
#include <string.h>

#include "draw/tests/mesh_fixture.h"
#include "base/log.h"

namespace {

// Each test starts with zeroed GameMemory and small tables, so that running out of records takes
// few calls. The tests place their own data at fixed offsets that must not overlap: palettes from
// 0x8E0000, descriptors from 0x8F0000, texture data from 0x900000, and loose bytes at 0x910000 and
// 0x920000.
class TextureSlots : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The order matters. Memory is cleared before the layouts are made, because they write
        // into it. Both tables are filled before the plain texture is made. The layouts then give
        // 16 texture records with 32 items, 4 picture records and 8 palette requests.
        memset(gmem_base(), 0, GMEM_COMMITTED);
        draw_slot_manager_reset_for_tests();
        const uint8_t plain[16] = {8, 0, 8, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(game_data_test_fill_table(game_table_plain_texture_making(), plain, sizeof plain), 1);
        // A side's code is its place in this table: 8 is 0, 256 is 5 and 1024 is 7. The size flags
        // in the tests are built from these codes.
        const float sides[8] = {8, 16, 32, 64, 128, 256, 512, 1024};
        ASSERT_EQ(game_data_test_fill_table(game_table_texture_sides(), sides, sizeof sides), 1);
        draw_make_plain_texture();
        ASSERT_EQ(draw_texture_init(gmem_texture_surfaces_area(), 16, 32), 1);
        ASSERT_EQ(draw_picture_init(gmem_texture_set_area(), 4, 32), 1);
        ASSERT_EQ(draw_palette_list_init(gmem_palette_slots(), 8), 1);
    }
    // A descriptor in GameMemory whose data are count bytes of value.
    const TextureDescriptor* descriptor(int16_t w, int16_t h, int32_t kind, uint32_t count = 0,
                                        uint8_t value = 0, int32_t item = 0) {
        // Calls in a row put their descriptors side by side, so they form a list; the picture
        // tests rely on this and end theirs with a kind of -1. The data are rounded up to 16
        // bytes, so 100 would take 112. A count of 0 gives a reference of 0.
        uint8_t* data = gmem_base() + 0x900000 + next_data;
        memset(data, value, count);
        next_data += (count + 15) & ~15u;
        TextureDescriptor* d =
            reinterpret_cast<TextureDescriptor*>(gmem_base() + 0x8F0000) + next_descriptor++;
        *d = TextureDescriptor{w, h, kind, count ? gmem_ref_of_plain(data) : 0u, item};
        return d;
    }
    uint32_t next_data = 0, next_descriptor = 0;
};

TEST_F(TextureSlots, MakingARecordSizesAndCodesItsTexture) {
    struct Case {
        int16_t w, h;
        int32_t kind;
        uint32_t size, flags, format;
    };
    // A mipmapped texture adds a third for its smaller levels and 8 bytes: 256 x 256 at half a
    // byte is 32768 + 10922 + 8. VQ takes one byte for four pixels plus a code book of 2048. The
    // low six bits of the flags are the width's code and the height's, 5 << 3 | 5 for 256 x 256. A
    // width of 640 gets the code of the next side, 1024, while its bytes are still counted with
    // 640.
    const Case cases[] = {
        {256, 256, 0x0605, 32768 + 10922 + 8, 0x80008000u | 5 << 3 | 5, 5}, // 4-bit palette, mipmapped
        {640, 32, 0x0001, 640 * 32 * 2, 7u << 3 | 2, 1},                    // width code 7 (1024)
        {64, 64, 0x0201, 8192 + 8192 / 3 + 8, 0x80000000u | 3 << 3 | 3, 1}, // mipmapped
        {64, 64, 0x0300, 64 * 64 / 4 + 2048, 0x40000000u | 3 << 3 | 3, 0},  // VQ
        {32, 32, 0x0800, 1024 + 1024 / 3 + 8, 0x80000000u | 2 << 3 | 2, 6}, // 8-bit palette, mipmapped
        {16, 8, 0x0902, 256, 0x4000000u | 1 << 3 | 0, 2},                   // row by row
        {8, 1024, 0x0B01, 8 * 1024 * 2, 0x4000000u | 0 << 3 | 7, 1},        // row by row, the other kind
    };
    for (const Case& c : cases) {
        TextureRecord r = {};
        ASSERT_EQ(draw_texture_make(&r, c.w, c.h, c.kind), 0) << c.kind;
        EXPECT_EQ(r.byte_size, c.size) << c.kind;
        EXPECT_EQ(r.size_flags, c.flags) << c.kind;
        EXPECT_EQ(r.format_bits, c.format << 27) << c.kind;
        EXPECT_EQ(r.kind, 2);
        EXPECT_EQ(r.failed, 0);
        // The address is the handle's number times 8, so dividing by 8 leads back to the handle.
        // The texture word joins the format from bit 27, the flags for mipmaps, VQ and row order
        // that 0xC4000000 lets through, and the handle in the low bits.
        const TextureHandleRecord* h = texh_record(r.address / 8);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->size, c.size);
        EXPECT_EQ(h->texture_word, c.format << 27 | (c.flags & 0xC4000000u) | r.address / 8);
        EXPECT_EQ(h->size_bits, c.flags & 0x3F);
    }
    // A refused texture returns 1 and has its failed mark set. A side of 0 is refused in the same
    // way as a texture that is too large.
    TextureRecord huge = {};
    EXPECT_EQ(draw_texture_make(&huge, 4096, 4096, 0x0001), 1) << "beyond the largest texture: no handle";
    EXPECT_EQ(huge.failed, 1);
    EXPECT_EQ(draw_texture_make(&huge, 0, 8, 0x0001), 1);
}

// Counts how often the text is in the log's ring. The flush comes before the read so that lines
// still on their way are counted too. The buffer has one byte more than the ring for the closing
// zero.
static int count_in_log(const char* text) {
    static char ring[LOG_RING_SIZE + 1];
    log_flush();
    log_ring_read(ring, sizeof ring);
    int n = 0;
    for (const char* p = strstr(ring, text); p; p = strstr(p + 1, text))
        ++n;
    return n;
}

TEST_F(TextureSlots, TexturesWithoutAHandleAreLoggedOnceARun) {
    // Lines enter the ring once the log is open; the log is kept beside the test program.
    if (!log_file_path()[0]) log_open("texture_slots_tests.log");
    // Other tests in the same program can have logged this line already, so the test compares the
    // count before and after: fifty failures may add one line.
    const int before = count_in_log("no texture handle");
    for (int i = 0; i < 50; ++i) {
        TextureRecord r = {};
        EXPECT_EQ(draw_texture_make(&r, 0, 0, 0x0001), 1);
    }
    EXPECT_EQ(count_in_log("no texture handle") - before, 1)
        << "a scene of failing textures must not flood the log";
}

// Sharing goes by the item's number, not by the descriptor. The second use of item 3 raises its
// count to 2 without another load, while item 5 gets a record of its own from the same descriptor.
// 8 x 8 pixels of two bytes make 128, so byte 127 is the last one.
TEST_F(TextureSlots, UsingAnItemTwiceLoadsOnceAndCountsTwoUses) {
    const TextureDescriptor* d = descriptor(8, 8, 0x0001, 128, 0x5A);
    EXPECT_EQ(draw_texture_slot_use(3, d), 0);
    EXPECT_EQ(draw_texture_slot_use(3, d), 0);
    const TextureItem* item = draw_texture_item(3);
    EXPECT_EQ(item->use_count, 2);
    EXPECT_EQ(item->record, 0) << "the lowest free record";
    const TextureRecord* r = draw_texture_record(0);
    EXPECT_EQ(r->use_count, 2);
    EXPECT_EQ(r->own_number, 0);
    EXPECT_EQ(draw_texture_load_count(), 1);
    uint32_t size;
    const uint8_t* bytes = texh_read(r->address / 8, &size, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 128u);
    EXPECT_EQ(bytes[127], 0x5A);
    EXPECT_EQ(r->tsp_size_code, 0u);
    EXPECT_EQ(r->texture_word, (1u << 27) | r->address / 8);

    EXPECT_EQ(draw_texture_slot_use(5, d), 0);
    EXPECT_EQ(draw_texture_item(5)->record, 1) << "another item takes the next record";
    EXPECT_EQ(draw_texture_slot_use(33, d), 1) << "no item 33";
}

// The caller hears of the failure through the result 1, but the record can still be drawn with:
// failed stays 1 while the word, size code and address are copied from the plain texture. A sprite
// picture pointed at that record then gets the plain word without a case of its own.
TEST_F(TextureSlots, AFailedTextureTakesThePlainTexturesWords) {
    const TextureDescriptor* d = descriptor(4096, 4096, 0x0001);
    EXPECT_EQ(draw_texture_slot_use(0, d), 1);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_texture_failed()), 1);
    draw_texture_init(gmem_texture_surfaces_area(), 16, 32);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_texture_failed()), 0) << "the boot's layout clears the flag";
    EXPECT_EQ(draw_texture_slot_use(0, d), 1);
    const TextureRecord* r = draw_texture_record(draw_texture_item(0)->record);
    const TextureRecord* plain = draw_plain_texture();
    ASSERT_NE(plain->address, 0u);
    EXPECT_EQ(r->failed, 1);
    EXPECT_EQ(r->texture_word, plain->texture_word);
    EXPECT_EQ(r->tsp_size_code, plain->tsp_size_code);
    EXPECT_EQ(r->address, plain->address) << "a context compiled with it finds the plain texture too";
    SpritePicture picture = {};
    draw_picture_use_slot(reinterpret_cast<uint8_t*>(&picture), draw_texture_item(0)->record);
    EXPECT_EQ(picture.words[3], plain->texture_word);
}

TEST_F(TextureSlots, WritesGoThroughTheHandleByTheRecordsForm) {
    const TextureDescriptor* d = descriptor(8, 8, 0x0001, 128, 1);
    draw_texture_slot_use(0, d);
    TextureRecord* r = draw_texture_record(0);
    uint8_t* fresh = gmem_base() + 0x910000;
    for (int i = 0; i < 128; ++i)
        fresh[i] = uint8_t(i);
    // The fill replaces the texture from its start, so byte 100 becomes 100. The part write then
    // puts four bytes at offset 10, and byte 10 becomes fresh[50].
    EXPECT_EQ(draw_texture_slot_fill(0, fresh), 1);
    const uint8_t* bytes = texh_read(r->address / 8, nullptr, nullptr);
    EXPECT_EQ(bytes[100], 100);
    draw_texture_write_part(r, 10, fresh + 50, 4);
    EXPECT_EQ(texh_read(r->address / 8, nullptr, nullptr)[10], 50);
    EXPECT_EQ(draw_texture_slot_fill(1, fresh), 0) << "an item not in use";
    // The base is added to the item's number: -1 + 1 = 0, the item in use. The call refused a
    // moment ago now succeeds.
    draw_select_texture_slot(-1);
    EXPECT_EQ(draw_texture_slot_fill(1, fresh), 1) << "the fill adds the base";

    // A mipmapped twiddled texture is written from offset 4 by the game's size table.
    const uint32_t mipmap_bytes[11] = {0, 0, 0, 40};
    // Entry 3 stands for a side of 8, 2 to the power 3. The write takes 40 + 4 = 44 bytes, so the
    // last one copied is fresh[43] at offset 47, and offset 48 still holds 0.
    memcpy(gmem_mipmap_bytes(), mipmap_bytes, sizeof mipmap_bytes);
    TextureRecord m = {};
    ASSERT_EQ(draw_texture_make(&m, 8, 8, 0x0201), 0);
    draw_texture_write(&m, fresh);
    const uint8_t* mb = texh_read(m.address / 8, nullptr, nullptr);
    EXPECT_EQ(mb[4], 0);
    EXPECT_EQ(mb[4 + 43], 43);
    EXPECT_EQ(mb[4 + 44], 0) << "40 + 4 bytes";
}

TEST_F(TextureSlots, TheSceneResetFreesEveryMadeTextureAndEveryItem) {
    const uint32_t before = texh_live_count();
    draw_texture_slot_use(0, descriptor(8, 8, 0x0001, 128));
    draw_texture_slot_use(1, descriptor(8, 8, 0x0001, 128));
    draw_texture_slot_use(2, descriptor(4096, 4096, 0x0001)); // failed: no handle to free
    draw_select_texture_slot(9);
    // Two good textures add two handles. The failed record carries the plain texture's address, so
    // a reset that went by the address alone would free the plain texture as well; the count must
    // come back to exactly what it was.
    EXPECT_EQ(texh_live_count(), before + 2);
    draw_texture_reset();
    EXPECT_EQ(texh_live_count(), before) << "the plain texture stays";
    // A free item or record is marked with -1, because 0 has a meaning in both: it is the first
    // record's number, and in failed it stands for a texture that was made.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(draw_texture_item(i)->use_count, 0);
        EXPECT_EQ(draw_texture_item(i)->record, -1);
        EXPECT_EQ(draw_texture_record(i)->failed, -1);
        EXPECT_EQ(draw_texture_record(i)->own_number, -1);
    }
    EXPECT_EQ(draw_texture_slot_base(), 0);
    EXPECT_EQ(draw_texture_load_count(), 0);
    EXPECT_EQ(draw_texture_slot_alloc(), 0) << "the bitmap is clear";
}

TEST_F(TextureSlots, RecordNumbersBeyondTheCountAreNeverHandedOut) {
    // A count of 16 hands out the numbers 0 to 16, seventeen of them, and then -1. With no record
    // left, using an item fails with 1.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(draw_texture_slot_alloc(), i);
    EXPECT_EQ(draw_texture_slot_alloc(), -1);
    EXPECT_EQ(draw_texture_slot_use(6, descriptor(8, 8, 0x0001, 128)), 1);
    EXPECT_EQ(draw_texture_init(gmem_base() + GMEM_COMMITTED - 64, 16, 32), 0) << "a layout past the block";
}

// ---------------------------------------------------------------- palette blocks

class PaletteBlocks : public TextureSlots {
  protected:
    // The slot manager reaches the palette descriptors through a pointer, so the bytes of the
    // pointer itself are copied to gmem_print_target(). Each colour carries its own index in the
    // low byte, which lets a test tell which one landed in an entry.
    void SetUp() override {
        TextureSlots::SetUp();
        PaletteDescriptor* d = reinterpret_cast<PaletteDescriptor*>(gmem_base() + 0x8E0000);
        memcpy(gmem_print_target(), &d, sizeof d);
        descriptors = d;
        uint16_t* colours = reinterpret_cast<uint16_t*>(gmem_base() + 0x8E1000);
        for (int i = 0; i < 256; ++i)
            colours[i] = uint16_t(0x8000 | i);
        colours_ref = gmem_ref_of_plain(colours);
    }
    // Fills in descriptor n, which is read at draw_palette_block_use(n). The tests use kind 16
    // with 16 entries for one block and kind 8 with 256 entries for a whole bank. The requests
    // share one array of colours.
    void request(int n, uint8_t kind, int32_t entries) {
        descriptors[n] = PaletteDescriptor{kind, {}, colours_ref, entries};
    }
    void used(std::initializer_list<int> blocks) {
        for (int b : blocks)
            draw_palette_block_mark(b, 1);
    }
    PaletteDescriptor* descriptors;
    GameRef colours_ref;
};

TEST_F(PaletteBlocks, RequestsTakeTheirBlocksAndWriteTheirColours) {
    request(0, 16, 16);
    request(1, 16, 16);
    request(2, 8, 256);
    // A block is 16 entries and a bank is 16 blocks. The first two requests take blocks 0 and 1,
    // so bank 0 is no longer whole and the 256 entries start at block 16.
    EXPECT_EQ(draw_palette_block_use(0), 0);
    EXPECT_EQ(draw_palette_block_use(1), 1);
    EXPECT_EQ(draw_palette_block_use(2), 16) << "an 8-bit palette takes the next bank";
    EXPECT_EQ(draw_palette_block_use(1), 1) << "a request in use gains a use";
    EXPECT_EQ(draw_texture_list()->requests[1].use_count, 2);
    uint32_t entry;
    memcpy(&entry, gmem_palette_entries() + 4 * 16, 4);
    EXPECT_EQ(entry & 0xFFFF, 0x8000u) << "block 1 holds the colours from entry 16";
    // Entries are four bytes apart. The second bank begins at entry 16 * 16 = 256, so this is the
    // last entry of the 8-bit palette and holds colour 255.
    memcpy(&entry, gmem_palette_entries() + 4 * (256 + 255), 4);
    EXPECT_EQ(entry & 0xFFFF, 0x80FFu);
    EXPECT_EQ(draw_palette_block_use(8), 0) << "no such request";
    draw_palette_list_reset();
    EXPECT_EQ(draw_texture_list()->requests[2].block, -1);
    EXPECT_EQ(draw_texture_list()->block_map[1], 0);
}

TEST_F(PaletteBlocks, TheScanKeepsItsDocumentedAnswersAndFindsRoomItUsedToMiss) {
    struct Case {
        const char* name;
        std::vector<int> used;
        uint32_t kind, count;
        int32_t expect;
    };
    std::vector<int> all_but_0_1_and_63;
    for (int b = 2; b < 63; ++b)
        all_but_0_1_and_63.push_back(b);
    std::vector<int> everything;
    for (int b = 0; b < 64; ++b)
        everything.push_back(b);
    // The first case must stay as it is: blocks 0 to 15 are free, yet the answer is 17, so a
    // search for the lowest free block would break it. Kind 16 may cross a bank's edge, as 14 to
    // 17 does. Kind 8 has to start at a multiple of 16, so with 0, 16, 32 and 48 in use even two
    // blocks find no place.
    const Case cases[] = {
        {"with only block 16 in use a one-block palette gets block 17", {16}, 16, 1, 17},
        {"two free blocks then a lone one: the first run", all_but_0_1_and_63, 16, 2, 0},
        {"a run across a word", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 16, 4, 14},
        {"no room", everything, 16, 1, -1},
        {"a bank's lowest blocks", {0}, 8, 16, 16},
        {"no bank", {0, 16, 32, 48}, 8, 2, -1},
        {"more than a bank holds", {}, 8, 17, -1},
    };
    for (const Case& c : cases) {
        // The marks of one case would still be there for the next, so the map is emptied each
        // time.
        draw_palette_list_reset();
        for (int b : c.used)
            draw_palette_block_mark(b, 1);
        EXPECT_EQ(draw_palette_block_find(c.kind, c.count), c.expect) << c.name;
    }
}

TEST_F(PaletteBlocks, NoRoomGivesBankZeroAndNoBlock) {
    for (int b = 0; b < 64; ++b)
        draw_palette_block_mark(b, 1);
    request(0, 16, 16);
    // The result 0 is also what a request holding block 0 returns, so it does not tell success
    // from failure. The request's block of -1 does.
    EXPECT_EQ(draw_palette_block_use(0), 0);
    EXPECT_EQ(draw_texture_list()->requests[0].block, -1);
}

// ---------------------------------------------------------------- pictures

TEST_F(TextureSlots, SpritePicturesGetSpriteHeadersFromTheirTextures) {
    const TextureDescriptor* list = descriptor(32, 16, 0x0002, 32 * 16 * 2); // 4444: has alpha
    descriptor(64, 64, 0x0001, 64 * 64 * 2, 0, 7);                           // 565
    descriptor(0, 0, -1);                                                    // the list's end
    EXPECT_EQ(draw_picture_list(list, nullptr), 0);
    // In a list a picture is numbered by its place, so the second one is at index 1 although its
    // descriptor names item 7.
    const SpritePictureTable* table = draw_picture_table();
    ASSERT_GE(table->index[0], 0);
    ASSERT_GE(table->index[1], 0);
    const SpritePicture& a = table->records[table->index[0]];
    EXPECT_EQ(a.words[0], 0xA0000009u);
    // The sides 32 and 16 have the codes 2 and 1, packed in the low bits as width << 3 | height.
    EXPECT_EQ(a.words[2], 0x4C0u | (2u << 3 | 1u));
    EXPECT_EQ(a.words[3], draw_texture_record(draw_texture_item(0)->record)->texture_word);
    EXPECT_EQ(a.has_alpha, 1);
    EXPECT_EQ(a.width, 32.0f);
    EXPECT_EQ(a.height, 16.0f);
    EXPECT_EQ(a.palette, -1);
    EXPECT_EQ(table->records[table->index[1]].has_alpha, 0);

    // By item: the descriptor's own item number (7) names the item and the picture.
    EXPECT_EQ(draw_picture_make(list + 1, nullptr, 1, 1), 0);
    EXPECT_GE(table->index[7], 0);

    // Four picture records: the fifth picture finds none.
    const TextureDescriptor* more = descriptor(8, 8, 0x0001, 128);
    for (int i = 0; i < 4; ++i)
        descriptor(8, 8, 0x0001, 128);
    descriptor(0, 0, -1);
    // The base moves this list to items 10 and up, away from the ones used above. Three pictures
    // have been made already, so the four records run out before the list of five ends, and the
    // value 2 in the result reports it.
    draw_select_texture_slot(10);
    EXPECT_EQ(draw_picture_list(more, nullptr) & 2, 2);
    EXPECT_EQ(table->state, 3u);
}

TEST_F(TextureSlots, PictureListsTakeTheirRecordsTextureWordsAndMarkTheRestPlain) {
    const TextureDescriptor* d = descriptor(8, 8, 0x0001, 128);
    descriptor(0, 0, -1);
    // Two mesh-record headers: texture number 0, then a negative number; then the list's end.
    std::vector<uint8_t> list(2 * 80 + 8, 0);
    // A header is 80 bytes from the next, and its fourth word comes in as a texture number. The
    // first header starts with 0x3F in its size bits, so the check below shows that they are
    // replaced and not merely added to: the code for 8 x 8 is 0.
    const uint32_t words[2][4] = {{0x80000000u, 0, 0x3F, 0}, {0x80000000u, 0, 0, 0xFFFFFFFFu}};
    memcpy(list.data(), words[0], 16);
    memcpy(list.data() + 80, words[1], 16);
    uint8_t* placed = gmem_base() + 0x920000;
    memcpy(placed, list.data(), list.size());
    draw_prepare_picture_list(placed, d);
    uint32_t first[4], second[4];
    memcpy(first, placed, 16);
    memcpy(second, placed + 80, 16);
    const TextureRecord* r = draw_texture_record(draw_texture_item(0)->record);
    EXPECT_EQ(first[3], r->texture_word);
    EXPECT_EQ(first[2] & 0x3F, r->tsp_size_code);
    EXPECT_EQ((first[0] >> 16) & 0xFF, 0x8Cu);
    // The number -1 names no texture. The header gets the plain texture's word, bit 0 in its first
    // word and bit 22 in its second, and nothing is loaded for it, so the load count stays at 1.
    EXPECT_EQ(second[3], draw_plain_texture()->texture_word);
    EXPECT_EQ(second[0] & 1, 1u);
    EXPECT_EQ(second[1] & (1u << 22), 1u << 22);
    EXPECT_EQ(draw_texture_load_count(), 1);
}

} // namespace
