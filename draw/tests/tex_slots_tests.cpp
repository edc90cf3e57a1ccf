// The converted slots: finding a texture's slot, noticing changed bytes or palettes once a
// paint, and reusing the least recently used slot when all 1024 are taken.
#include "draw/tests/draw_fixture.h"

namespace {

// Follows a texture word and its size bits through tex_resolve to the number of a converted slot.
// The tests put bytes in a handle or a port picture in a slot, resolve the word, then judge the
// result by the slot number, the uploads and destroys the recorder saw, and tex_counters. A slot's
// bytes are tested once a paint, so a test that wants a change noticed calls next_paint between
// the write and the resolve. Slots, counters and the palette are shared state, so the expected
// numbers depend on the order of the calls within a test.
class Slots : public RendererTest {
  protected:
    // The next paint picture (an empty frame).
    void next_paint() { paint_frame(); }
    size_t uploads() const { return recorder.uploads.size(); }
};

// An 8 x 8 565 texture in a new handle; its texture word.
uint32_t texture_565(uint8_t fill = 0x11, TextureHandle* handle = nullptr) {
    // 8 x 8 texels of 2 bytes are 128 bytes, and size bits 0 mean 8 x 8, which is why callers
    // resolve the word with 0.
    const TextureHandle h = texh_new(128);
    std::vector<uint8_t> bytes(128, fill);
    texh_write(h, 0, bytes.data(), 128);
    if (handle) *handle = h;
    return TEXTURE_565 << 27 | h;
}

TEST_F(Slots, ATextureResolvedTwiceInOnePaintIsTestedOnce) {
    TextureHandle h;
    const uint32_t word = texture_565(0x11, &h);
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 1u);
    const uint8_t other[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    texh_write(h, 0, other, 8); // early in the texture: no re-check of its own
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 1u) << "already tested in this paint";
    // The flag is global and stays set until cleared, so it is put back right after the one
    // resolve it is meant for.
    tex_force_recheck = 1;
    EXPECT_EQ(tex_resolve(word, 0), 0);
    tex_force_recheck = 0;
    EXPECT_EQ(uploads(), 2u) << "forced";
    // Shifting the source by one makes the first eight bytes 2 to 8 and then the old 8, so the
    // content really differs from the last upload.
    texh_write(h, 0, other + 1, 7);
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 3u) << "the next paint tests again";
    EXPECT_EQ(tex_counters.new_pixels, 2u);
}

TEST_F(Slots, SameBytesWrittenAgainKeepTheSlotWithoutAnUpload) {
    TextureHandle h;
    const uint32_t word = texture_565(0x22, &h);
    next_paint();
    ASSERT_EQ(tex_resolve(word, 0), 0);
    const uint32_t stamp_before = tex_slot(0)->stamp;
    std::vector<uint8_t> same(128, 0x22);
    // The write gives the handle a new stamp though the content is equal, so the slot has to
    // compare the bytes to find that no upload is needed.
    texh_write(h, 0, same.data(), 16);
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 1u);
    EXPECT_NE(tex_slot(0)->stamp, stamp_before) << "the new stamp is kept";
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 1u);
}

TEST_F(Slots, APaletteChangeConvertsAFourBitTextureAgain) {
    const TextureHandle h = texh_new(32);
    const uint32_t word = TEXTURE_PALETTE_4 << 27 | 2u << 21 | h;
    uint32_t* palette = reinterpret_cast<uint32_t*>(gmem_palette_ram());
    next_paint();
    ASSERT_EQ(tex_resolve(word, 0), 0);
    // The new handle's bytes are zero, so its pixels use entry 32 alone; a change to entry 40
    // still converts it again, because the whole window of 16 entries is compared.
    palette[40] = 0x7C00;  // inside its window (bank 2: entries 32 to 47)
    palette[100] = 0x1234; // outside
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 2u);
    EXPECT_EQ(tex_counters.new_colours, 1u);
    palette[100] = 0x4321;
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 2u) << "an entry outside the texture's window";
    reinterpret_cast<DrawPaletteControl*>(gmem_palette_control())->mode = COLOUR_4444;
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(uploads(), 3u) << "the palette mode is part of the hash";
}

TEST_F(Slots, WithAllSlotsTakenTheLeastRecentlyUsedUnpinnedOneIsReused) {
    uint32_t white[64];
    for (uint32_t& p : white)
        p = 0xFFFFFFFF;
    const uint32_t port = tex_make_port_texture(white, 8, 8, 0); // slot 0, pinned
    ASSERT_EQ(port, TEX_PORT_PICTURE_KIND);
    std::vector<uint32_t> words;
    // Texture i lands in slot i, so words[i - 1] belongs to slot i. The fill repeats after 256
    // textures, yet equal bytes in different handles still take slots of their own.
    for (uint32_t i = 1; i < TEX_SLOTS; ++i) {
        words.push_back(texture_565(uint8_t(i)));
        next_paint();
        ASSERT_EQ(tex_resolve(words.back(), 0), int32_t(i));
    }
    EXPECT_EQ(tex_slot_count(), TEX_SLOTS);
    // Slot 1 was used first; touch it so that slot 2 is the oldest.
    next_paint();
    ASSERT_EQ(tex_resolve(words[0], 0), 1);
    tex_slot(2)->borrowed = 1; // its texture belongs to an HD picture: let go, not destroyed
    const uint32_t fresh = texture_565(0xEE);
    next_paint();
    EXPECT_EQ(tex_resolve(fresh, 0), 2);
    EXPECT_EQ(recorder.calls[SLOT_DESTROY], 0) << "a borrowed texture is not destroyed";
    EXPECT_EQ(tex_counters.let_go, 1u);
    const uint32_t another = texture_565(0xEF);
    // Slot 1 was touched and slot 2 has just been refilled, which leaves slot 3 as the oldest that
    // is not pinned.
    next_paint();
    EXPECT_EQ(tex_resolve(another, 0), 3);
    ASSERT_EQ(recorder.destroyed.size(), 1u);
    EXPECT_EQ(recorder.destroyed[0], tex_slot(3));
    EXPECT_EQ(tex_resolve(port, 0), 0) << "the pinned slot stays";

    // The texture let go from slot 2 comes back: seen again after the table was full.
    const uint32_t never_seen = tex_counters.never_seen;
    next_paint();
    // words[1] lost slot 2 to the fresh texture. Its identity outlives the slot, so this
    // conversion counts as seen again and not as never seen.
    EXPECT_GE(tex_resolve(words[1], 0), 0);
    EXPECT_EQ(tex_counters.seen_again, 1u);
    EXPECT_EQ(tex_counters.never_seen, never_seen);
}

TEST_F(Slots, PortPictureWordsNameTheirSlotDirectly) {
    uint32_t black[64] = {};
    const uint32_t port = tex_make_port_texture(black, 8, 8, 0);
    // The size bits play no part for a port picture: 0x3F would mean 1024 x 1024, and the 8 x 8
    // slot is found all the same.
    EXPECT_EQ(tex_resolve(port, 0x3F), 0);
    EXPECT_EQ(tex_resolve(TEX_PORT_PICTURE_KIND | 5, 0), -1) << "past the slot count";
    const uint32_t word = texture_565();
    next_paint();
    ASSERT_EQ(tex_resolve(word, 0), 1);
    EXPECT_EQ(tex_resolve(TEX_PORT_PICTURE_KIND | 1, 0), -1) << "a slot that is not pinned";
    tex_free_port_texture(port);
    EXPECT_EQ(tex_resolve(port, 0), -1);
    EXPECT_EQ(recorder.calls[SLOT_DESTROY], 1);
}

TEST_F(Slots, AFailedUploadLeavesTheSlotFreeAndTheNextTryUsesIt) {
    const uint32_t word = texture_565();
    recorder.answers[SLOT_UPLOAD] = 0;
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), -1);
    recorder.answers[SLOT_UPLOAD] = 1;
    next_paint();
    EXPECT_EQ(tex_resolve(word, 0), 0);
    // A count of 1 shows that the failed try did not use up a slot number.
    EXPECT_EQ(tex_slot_count(), 1u);
}

TEST_F(Slots, ReconversionsAreCountedByTextureIdentity) {
    TextureHandle h;
    const uint32_t word = texture_565(1, &h);
    // The resolve comes before the write, so the three rounds convert fill 1, then the bytes
    // written with i = 2 and i = 3. The bytes of i = 4 are never resolved.
    for (uint8_t i = 2; i < 5; ++i) {
        next_paint();
        ASSERT_EQ(tex_resolve(word, 0), 0);
        const uint8_t fill[128] = {i};
        texh_write(h, 0, fill, 8);
    }
    const int32_t row = tex_count_reconversion(tex_identity(word, 0));
    ASSERT_GE(row, 0);
    EXPECT_EQ(tex_reconversion_row(row)->count, 3u) << "the first conversion and two with new pixels";
    EXPECT_EQ(tex_counters.never_seen, 1u);
    EXPECT_EQ(tex_counters.new_pixels, 2u);
}

} // namespace
