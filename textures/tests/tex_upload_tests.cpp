// Converting a slot: the key looked up among the replacement pictures (never for palettes),
// the converted picture's upload, the replacement switch, port textures and the change values.
#include "draw/tests/draw_fixture.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex_replace.h"
#include <zlib.h>

namespace {

using Convert = RendererTest;

TextureHandle handle_with(const std::vector<uint8_t>& bytes) {
    const TextureHandle h = texh_new(uint32_t(bytes.size()));
    texh_write(h, 0, bytes.data(), uint32_t(bytes.size()));
    return h;
}

// The key of what a texture decodes to, worked out with zlib.
TextureKey key_of_decoded(uint32_t word, uint32_t size_bits) {
    // The key is worked out apart from tex_key, so a mistake there cannot hide by being made on
    // both sides. It depends on what the texture decodes to, which for a palette texture includes
    // its palette.
    uint32_t w, h;
    uint32_t* pixels = tex_decode_texture(word, size_bits, &w, &h);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < w * h; ++i)
        sum += pixels[i];
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(pixels), 4 * w * h));
    free(pixels);
    return uint64_t(crc) << 32 | sum;
}

// A set whose names file lists each key under a name; pictures maps names to PNG files
// (an empty picture list writes a file that is no PNG).
struct NamedPicture {
    TextureKey key;
    const char* name;
    uint32_t width, height; // 0: not a PNG
};
// Both the names file and the pictures have to be written before the set is loaded in the last
// line. A picture of width 0 still gets its entry in the table, since its name is listed, and
// fails only when it is decoded.
void load_set(set_fixture::Set& set, const std::vector<NamedPicture>& pictures) {
    std::string names;
    for (const NamedPicture& p : pictures) {
        names += set_fixture::key_text(p.key) + "\t" + p.name + "\n";
        if (p.width)
            set.png_file(std::string(p.name) + ".png", set_fixture::picture(p.width, p.height, 3), p.width,
                         p.height);
        else
            set.raw_file(std::string(p.name) + ".png", "not a picture");
    }
    set.names_file(names);
    tex_load_replacements(set.base.c_str(), set.names.c_str());
}

TEST_F(Convert, TheConvertedPicturesKeyIsLookedUpAndPalettesAreNeverKeyed) {
    // The same 512 bytes serve two kinds: 16 x 16 pixels of 2 bytes with size bits 0x09, and 16 x
    // 32 pixels of 1 byte with 0x0A.
    std::vector<uint8_t> texels(512);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 13);
    const uint32_t plain = TEXTURE_4444 << 27 | handle_with(texels);
    const uint32_t palette = TEXTURE_PALETTE_8 << 27 | handle_with(texels);
    std::vector<uint8_t> other = texels;
    // One changed bit is enough to give this texture another key than the first one.
    other[0] ^= 1;
    const uint32_t replaced = TEXTURE_4444 << 27 | handle_with(other);
    set_fixture::Set set;
    // The palette texture's key is listed on purpose. If it were looked up it would be found, so
    // the 0 in its slot below shows that no look was taken.
    load_set(set, {{key_of_decoded(plain, 0x09), "broken", 0, 0},
                   {key_of_decoded(palette, 0x0A), "palette", 32, 64},
                   {key_of_decoded(replaced, 0x09), "hd", 32, 64}});
    ASSERT_EQ(tex_replacement_count(), 3);

    paint_frame();
    ASSERT_EQ(tex_resolve(plain, 0x09), 0);
    // The slot holds the position in the table plus one, which leaves 0 free to mean that there is
    // no replacement. The file behind this entry is no PNG, so the game's own picture is shown.
    EXPECT_EQ(tex_slot(0)->replacement, tex_replacement_find(key_of_decoded(plain, 0x09)) + 1)
        << "the entry's number, kept though its picture was not had";
    EXPECT_EQ(recorder.uploads.size(), 1u) << "the converted picture uploaded instead";
    EXPECT_EQ(recorder.uploads[0].width, 16u);

    ASSERT_EQ(tex_resolve(palette, 0x0A), 1);
    EXPECT_EQ(tex_slot(1)->replacement, 0) << "a palette texture gets no key";
    EXPECT_EQ(recorder.uploads.size(), 2u);
    EXPECT_EQ(recorder.uploads[1].levels, 1u);
    // The slot's field is not a count: it is 0 here for an upload of one level, and 1 further down
    // for an upload of seven.
    EXPECT_EQ(tex_slot(1)->levels, 0u);
    EXPECT_EQ(tex_slot(1)->width, 16u);
    EXPECT_EQ(tex_slot(1)->height, 32u);
    EXPECT_EQ(tex_slot(1)->transparency, 0u);
    EXPECT_EQ(tex_counters.converted, 2u);

    // A replacement put in: its HD picture with all its levels, not the converted one.
    ASSERT_EQ(tex_resolve(replaced, 0x09), 2);
    ASSERT_EQ(recorder.uploads.size(), 3u);
    EXPECT_EQ(recorder.uploads[2].width, 32u);
    // The longer side sets the number: 64, 32, 16, 8, 4, 2 and 1 make seven.
    EXPECT_EQ(recorder.uploads[2].levels, 7u);
    EXPECT_EQ(tex_slot(2)->levels, 1u);
    EXPECT_EQ(tex_slot(2)->replacement, tex_replacement_find(key_of_decoded(replaced, 0x09)) + 1);
    // A texture that gets its replacement counts as put in and not as converted, so this stays at
    // 2.
    EXPECT_EQ(tex_counters.converted, 2u);
    EXPECT_EQ(tex_counters.hd_put_in, 1u);
}

TEST_F(Convert, NoKeyWithoutReplacementsOrWithThemSwitchedOff) {
    // 128 bytes are 8 x 8 pixels of 2 bytes, so the width tells the game's picture from the
    // replacement of 16.
    const uint32_t word = TEXTURE_565 << 27 | handle_with(std::vector<uint8_t>(128, 5));
    paint_frame();
    ASSERT_EQ(tex_resolve(word, 0), 0);
    EXPECT_EQ(tex_slot(0)->replacement, 0) << "no replacement pictures";
    set_fixture::Set set;
    load_set(set, {{key_of_decoded(word, 0), "hd", 16, 16}});
    // The switch converts the slots in use at once; no tex_resolve is needed in between, and the
    // last upload is already the new one.
    tex_switch_replacements(0);
    EXPECT_EQ(tex_slot(0)->replacement, 0) << "switched off: converted without a look";
    EXPECT_EQ(recorder.uploads.back().levels, 1u);
    tex_switch_replacements(1);
    // The only entry is at position 0 in the table, so the slot holds 1.
    EXPECT_EQ(tex_slot(0)->replacement, 1);
    EXPECT_EQ(recorder.uploads.back().width, 16u);
    EXPECT_EQ(recorder.uploads.back().levels, 5u);
}

TEST_F(Convert, SwitchingReplacementsConvertsEveryUnpinnedSlotAgain) {
    LogReader log;
    uint32_t white[64];
    for (uint32_t& p : white)
        p = 0xFFFFFFFF;
    // The port picture is made first and takes slot 0, which is why the game's textures get 1 and
    // 2.
    const uint32_t port = tex_make_port_texture(white, 8, 8, 0);
    const uint32_t a = TEXTURE_565 << 27 | handle_with(std::vector<uint8_t>(128, 1));
    const uint32_t b = TEXTURE_565 << 27 | handle_with(std::vector<uint8_t>(128, 2));
    paint_frame();
    ASSERT_EQ(tex_resolve(a, 0), 1);
    ASSERT_EQ(tex_resolve(b, 0), 2);
    ASSERT_EQ(recorder.uploads.size(), 3u);
    // The replacements are on from the start, so this call finds nothing to change and must not
    // convert the slots again.
    tex_switch_replacements(1); // no change
    EXPECT_EQ(recorder.uploads.size(), 3u);
    tex_switch_replacements(0);
    EXPECT_EQ(recorder.uploads.size(), 5u) << "both game textures, not the port picture";
    EXPECT_EQ(recorder.uploads[3].slot, tex_slot(1));
    EXPECT_EQ(recorder.uploads[4].slot, tex_slot(2));
    EXPECT_EQ(tex_resolve(port, 0), 0);
    EXPECT_EQ(paint_replacements_active(), 0);
    tex_switch_replacements(1);
    EXPECT_EQ(recorder.uploads.size(), 7u);
    EXPECT_EQ(log.count("textures: replacements switched off"), 1);
    EXPECT_EQ(log.count("textures: replacements switched on"), 1);
    paint_frame();
    EXPECT_EQ(tex_resolve(a, 0), 1);
    // A switch converts without the game having written anything. Unless it also stores the
    // present change values, the next frame would take the textures for changed and upload them
    // again.
    EXPECT_EQ(recorder.uploads.size(), 7u) << "the change values were refreshed";
}

TEST_F(Convert, PortTextures) {
    std::vector<uint32_t> picture(8 * 4, 0x80402010);
    // A side of zero or less gives the word 0, which is no texture, and takes no slot.
    EXPECT_EQ(tex_make_port_texture(picture.data(), 0, 4, 0), 0u);
    EXPECT_EQ(tex_make_port_texture(picture.data(), 8, -1, 0), 0u);
    const uint32_t word = tex_make_port_texture(picture.data(), 8, 4, 1);
    // The word is the kind with the slot's number in its low bits, here slot 0; the next port
    // texture gets 1.
    ASSERT_EQ(word, TEX_PORT_PICTURE_KIND);
    ASSERT_EQ(recorder.uploads.size(), 1u);
    EXPECT_EQ(recorder.uploads[0].levels, 4u) << "8 x 4, 4 x 2, 2 x 1, 1 x 1";
    EXPECT_EQ(recorder.uploads[0].pixels.size(), 32u + 8 + 2 + 1);
    // The picture has one colour throughout, so averaging it down must leave that colour in the
    // last level of one pixel.
    EXPECT_EQ(recorder.uploads[0].pixels.back(), 0x80402010u);
    EXPECT_EQ(tex_slot(0)->levels, 1u);
    EXPECT_EQ(tex_slot(0)->pinned, 1u);
    EXPECT_EQ(tex_make_port_texture_flat(picture.data(), 8, 4), TEX_PORT_PICTURE_KIND | 1);
    EXPECT_EQ(recorder.uploads[1].levels, 1u);

    // Both words must be turned away before a slot is touched: the first is of another kind, the
    // second names a slot that was not given out.
    tex_free_port_texture(TEXTURE_565 << 27);         // not a port picture
    tex_free_port_texture(TEX_PORT_PICTURE_KIND | 9); // past the slots in use
    EXPECT_EQ(recorder.calls[SLOT_DESTROY], 0);
    tex_free_port_texture(word);
    EXPECT_EQ(recorder.calls[SLOT_DESTROY], 1);
    EXPECT_EQ(tex_make_port_texture_flat(picture.data(), 8, 4), word) << "the freed slot is taken again";
}

TEST_F(Convert, WithEverySlotPinnedNoPortTextureCanBeMade) {
    uint32_t pixel = 0xFFFFFFFF;
    // Port pictures are pinned, so they cannot be pushed out to make room. Once they hold all the
    // slots, a further one gets 0 and a game texture gets -1 instead of a slot.
    for (uint32_t i = 0; i < TEX_SLOTS; ++i)
        ASSERT_EQ(tex_make_port_texture_flat(&pixel, 1, 1), TEX_PORT_PICTURE_KIND | i);
    EXPECT_EQ(tex_make_port_texture_flat(&pixel, 1, 1), 0u);
    const uint32_t game = TEXTURE_565 << 27 | handle_with(std::vector<uint8_t>(128, 3));
    EXPECT_EQ(tex_resolve(game, 0), -1);
}

TEST_F(Convert, AFailedUploadKeepsTheSlotsSize) {
    uint32_t pixel = 0xFFFFFFFF;
    ConvertedSlot slot = {};
    // The 77 is a mark: the slot may take the new size only after the renderer has accepted the
    // upload, or it would describe a texture it does not have.
    slot.width = 77;
    recorder.answers[SLOT_UPLOAD] = 0;
    EXPECT_EQ(tex_upload(&slot, &pixel, 1, 1, 0), 0);
    EXPECT_EQ(slot.width, 77u);
    EXPECT_EQ(slot.texture, nullptr);
}

TEST_F(Convert, ChangeValuesOfTheTexturesBytesAndPalette) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const TextureHandle h = handle_with(bytes);
    uint64_t mix = 0x9E3779B97F4A7C15ull;
    // The 18 bytes give two words of eight; the loop stops at 16 and the last two do not enter the
    // value.
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        uint64_t w = 0;
        // Starting from the highest byte puts the first one lowest: the first word is
        // 0x0807060504030201.
        for (int i = 7; i >= 0; --i)
            w = w << 8 | bytes[at + size_t(i)];
        mix = ((mix ^ w) * 0xFF51AFD7ED558CCDull);
        mix ^= mix >> 29;
    }
    EXPECT_EQ(tex_data_hash(TEXTURE_565 << 27 | h, 0), uint32_t(mix >> 32) ^ uint32_t(mix))
        << "2 bytes left over";
    EXPECT_EQ(tex_data_hash(TEXTURE_565 << 27, 0), 0u) << "no data";

    uint32_t* palette = reinterpret_cast<uint32_t*>(gmem_palette_ram());
    // The factor is odd, so the 1024 entries all differ and a hash over the wrong part of the
    // palette would not match.
    for (uint32_t i = 0; i < 1024; ++i)
        palette[i] = i * 0x01010101u;
    reinterpret_cast<DrawPaletteControl*>(gmem_palette_control())->mode = 2;
    auto fnv = [&](uint32_t first, uint32_t n) {
        uint32_t f = 0x811C9DC5u;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(palette + first);
        for (uint32_t i = 0; i < 4 * n; ++i)
            f = (f ^ p[i]) * 16777619u;
        // The palette's mode goes into the hash last, so a change of mode alone changes the value.
        return f ^ 2u;
    };
    uint32_t hash;
    uint32_t stamp = 0;
    texh_read(h, nullptr, &stamp);
    // The field from bit 21 counts in steps of 16 entries for a palette of 16 colours: 9 * 16 =
    // 144 is the first entry. The value returned is the stamp of the texture's data, apart from
    // the palette's hash.
    EXPECT_EQ(tex_palette_hash(TEXTURE_PALETTE_4 << 27 | 9u << 21 | h, 0, &hash), stamp);
    EXPECT_EQ(hash, fnv(144, 16));
    // With 256 colours the bank is 2, and 2 * 256 = 512 is the first entry. The bit at 21 is set
    // to show that it is ignored; counted in steps of 16 the field would give 33 * 16 = 528.
    tex_palette_hash(TEXTURE_PALETTE_8 << 27 | 2u << 25 | 1u << 21, 0, &hash);
    EXPECT_EQ(hash, fnv(512, 256)) << "bits 26-25 pick the bank";
    EXPECT_EQ(tex_palette_hash(TEXTURE_1555 << 27, 0, &hash), 0u);
    // Without a palette the hash is the bare starting value, and the mode does not enter it.
    EXPECT_EQ(hash, 0x811C9DC5u);
}

TEST_F(Convert, TheReconversionTableFillsUp) {
    // Each new identity takes a row of its own, so the loop uses up the table. The next new one
    // gets -1, while a known one is found without needing a free row.
    for (uint64_t identity = 0; identity < TEX_RECONVERSION_ROWS; ++identity)
        ASSERT_GE(tex_count_reconversion(identity), 0);
    EXPECT_EQ(tex_count_reconversion(TEX_RECONVERSION_ROWS), -1);
    EXPECT_GE(tex_count_reconversion(17), 0) << "a known identity is still found";
}

} // namespace
