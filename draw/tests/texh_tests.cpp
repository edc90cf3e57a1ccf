// Texture handles: making, writing, copy on write and snapshots, the state part and its byte
// layout, and the language exchange.
#include "draw/tests/draw_fixture.h"
#include "runtime/state.h"
#include "base/run_words.h"
#include "textures/lang.h"
#include "textures/tests/lang_fixture.h"

namespace {

using Handles = DrawTest;

// An absent handle and a handle of size 0 both give an empty vector, so tests that must tell them
// apart look at the pointer from texh_read instead.
std::vector<uint8_t> bytes_of(TextureHandle h) {
    uint32_t size = 0;
    const uint8_t* bytes = texh_read(h, &size, nullptr);
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

uint32_t stamp_of(TextureHandle h) {
    uint32_t stamp = 0;
    texh_read(h, nullptr, &stamp);
    return stamp;
}

TEST_F(Handles, MakingWritingAndFreeing) {
    const TextureHandle empty = texh_new(0);
    ASSERT_EQ(empty, 1u);
    // Starts at a value that is not the answer, so the 0 checked below must have been written by
    // texh_read.
    uint32_t size = 99;
    EXPECT_NE(texh_read(empty, &size, nullptr), nullptr) << "a one-byte buffer";
    EXPECT_EQ(size, 0u);

    const TextureHandle h = texh_new(256);
    ASSERT_EQ(h, 2u);
    EXPECT_EQ(bytes_of(h), std::vector<uint8_t>(256, 0));
    const uint32_t stamp = stamp_of(h);
    const std::vector<uint8_t> ten(10, 0xAA);
    // 250 + 10 runs 4 bytes past the size of 256; the write is cut at the end and the buffer does
    // not grow.
    texh_write(h, 250, ten.data(), 10);
    std::vector<uint8_t> expected(256, 0);
    std::fill(expected.begin() + 250, expected.end(), 0xAA);
    EXPECT_EQ(bytes_of(h), expected) << "6 of the 10 bytes";
    EXPECT_GT(stamp_of(h), stamp);

    const uint32_t written = stamp_of(h);
    // An offset equal to the size is already past the last byte. Neither this write nor the one of
    // length 0 may renew the stamp, since a new stamp stands for a write that took place.
    texh_write(h, 256, ten.data(), 10);
    texh_write(h, 0, ten.data(), 0);
    EXPECT_EQ(stamp_of(h), written) << "nothing written past the end or of no length";

    EXPECT_EQ(texh_live_count(), 2u);
    texh_free(empty);
    EXPECT_EQ(texh_live_count(), 1u);
    EXPECT_EQ(texh_new(4), 1u) << "the lowest free number";

    // The three kinds of bad number: 0, which texh_new returns on failure, 8192, one past the
    // highest handle, and 3, which is in range but not made. Each call must leave the two live
    // handles alone.
    for (TextureHandle invalid : {0u, 8192u, 3u}) {
        texh_write(invalid, 0, ten.data(), 10);
        texh_set_words(invalid, 1, 1);
        texh_free(invalid);
        EXPECT_EQ(texh_read(invalid, nullptr, nullptr), nullptr) << invalid;
    }
    EXPECT_EQ(texh_live_count(), 2u);
}

TEST_F(Handles, AWriteNearTheEndTestsTheConvertedSlotAgain) {
    // This fixture is the plain DrawTest, so the recorder is opened here before anything is
    // resolved or uploads are counted.
    ASSERT_EQ(recorder_open(), 1);
    const TextureHandle h = texh_new(256);
    const uint32_t word = TEXTURE_565 << 27 | h;
    // The write finds the converted slot through the word and size bits kept with the handle, so
    // they are set to the same values that tex_resolve gets below. 16 x 8 texels of 2 bytes fill
    // the 256 bytes exactly.
    texh_set_words(h, word, 0x08); // 16 x 8
    paint_frame();
    ASSERT_EQ(tex_resolve(word, 0x08), 0);
    const std::vector<uint8_t> bytes(200, 0x3C);
    texh_write(h, 0, bytes.data(), 100);
    EXPECT_EQ(recorder.uploads.size(), 1u) << "ends 156 bytes before the end";
    // 256 - 200 leaves 56 bytes, within the 64. No paint lies between the two writes, so this
    // second upload comes from the write itself, in spite of the rule of one test a paint.
    texh_write(h, 0, bytes.data(), 200);
    EXPECT_EQ(recorder.uploads.size(), 2u) << "ends within 64 bytes of the end";

    const TextureHandle palette = texh_new(64);
    texh_set_words(palette, TEXTURE_PALETTE_4 << 27 | palette, 0);
    // This write reaches the very end of its handle, so its position alone would call for a test;
    // the palette format in the kept word is what rules it out.
    texh_write(palette, 0, bytes.data(), 64);
    EXPECT_EQ(recorder.uploads.size(), 2u) << "palette textures are not tested again by a write";
}

TEST_F(Handles, SnapshotsShareBuffersAndWritesCopyThem) {
    const TextureHandle a = texh_new(16), b = texh_new(16);
    const std::vector<uint8_t> one(16, 1), two(16, 2);
    texh_write(a, 0, one.data(), 16);
    texh_write(b, 0, one.data(), 16);
    const uint32_t stamp_a = stamp_of(a);
    // Taken before the snapshot, so that the checks can tell whether a later write moved the
    // handle to another buffer and whether the restore brought this one back.
    const uint8_t* shared = texh_record(a)->buffer;
    TextureHandleSnapshot* snapshot = texh_snapshot_all();
    ASSERT_NE(snapshot, nullptr);

    texh_write(a, 0, two.data(), 16);
    EXPECT_NE(texh_record(a)->buffer, shared) << "copied on write";
    texh_free(b);
    // The new handle takes number 2 with 8 bytes where b had 16, so the restore has to replace a
    // live handle of another size and not just fill a gap.
    const TextureHandle c = texh_new(8);
    EXPECT_EQ(c, b) << "b's number again";
    const TextureHandle d = texh_new(8);

    texh_snapshot_restore(snapshot);
    EXPECT_EQ(bytes_of(a), one);
    // A restore brings back the old stamp along with the old buffer, unlike reading a state, which
    // renews the stamps.
    EXPECT_EQ(stamp_of(a), stamp_a);
    EXPECT_EQ(texh_record(a)->buffer, shared);
    EXPECT_EQ(bytes_of(b), one) << "b as it was, over the handle made in its place";
    EXPECT_EQ(texh_read(d, nullptr, nullptr), nullptr) << "made after the snapshot: freed";
    EXPECT_EQ(texh_live_count(), 2u);

    // The restored buffers stay shared with the snapshot until written.
    texh_write(a, 0, two.data(), 1);
    // The one-byte write above had to copy the buffer again, or this restore would show a 2 in the
    // first byte. It also shows that a restore does not use the snapshot up.
    texh_snapshot_restore(snapshot);
    EXPECT_EQ(bytes_of(a), one);
    // Snapshot and handles hold the buffers jointly: freeing the snapshot gives up its share only,
    // and a buffer lives on while a handle uses it.
    texh_snapshot_free(snapshot);
    EXPECT_EQ(bytes_of(a), one) << "the handles keep the buffers the snapshot shared";
}

TEST_F(Handles, WithAllNumbersInUseMakingFailsAndSaysSoAFewTimes) {
    LogReader log;
    for (uint32_t i = 0; i < TEXH_HANDLES; ++i)
        ASSERT_NE(texh_new(1), 0u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(texh_new(1), 0u);
    // All 50 tries fail, but the log holds ten of the lines and then a single closing one, so a
    // game that keeps asking cannot flood it.
    EXPECT_EQ(log.count("textures: no handle left (8191 made)"), 10);
    EXPECT_EQ(log.count("further such lines left out"), 1);
}

// The state part's bytes: for each number a present flag, then size, texture word, size
// bits and the bytes as pages (a flag byte, then the page unless it is all zero).
TEST_F(Handles, TheStatePartsByteLayout) {
    // An absent handle takes one zero word of 4 bytes, so an empty table is 4 x 8191 = 32764
    // bytes.
    EXPECT_EQ(save_part(texh_state_io), std::vector<uint8_t>(4 * TEXH_HANDLES, 0))
        << "no handles: 8191 absent words, as states written before the handles were kept hold";
    // 4100 bytes are one page of 4096 and a rest of 4, which brings both a zero page and a short
    // last page into the layout. The third handle is freed again below and must look like one
    // never made.
    const TextureHandle a = texh_new(5), b = texh_new(4100), gone = texh_new(1);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    texh_write(a, 0, five, 5);
    texh_set_words(a, 0x11223344, 0x2A);
    const uint8_t tail = 9;
    texh_write(b, 4099, &tail, 1); // first page zero, second holds the byte
    texh_free(gone);

    std::vector<uint8_t> expected;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            expected.push_back(uint8_t(v >> (8 * i)));
    };
    // The first handle takes 22 bytes: four words of 4, lowest byte first, one page flag and its 5
    // bytes.
    u32(1), u32(5), u32(0x11223344), u32(0x2A);
    expected.push_back(1);
    expected.insert(expected.end(), five, five + 5);
    u32(1), u32(4100), u32(0), u32(0);
    // The zero page is its flag alone, with no bytes after it. The last page holds just the 4
    // bytes that remain and is not padded to 4096.
    expected.push_back(0);
    expected.push_back(1);
    expected.insert(expected.end(), {0, 0, 0, 9});
    for (uint32_t n = 3; n <= TEXH_HANDLES; ++n)
        u32(0);
    EXPECT_EQ(save_part(texh_state_io), expected);
}

TEST_F(Handles, TheStatePartRoundTripsAndReadingAnAbsentHandleFreesIt) {
    const TextureHandle a = texh_new(300), b = texh_new(9000);
    std::vector<uint8_t> pattern(9000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7 + 1);
    texh_write(a, 0, pattern.data(), 300);
    texh_write(b, 0, pattern.data(), 9000);
    texh_set_words(b, TEXTURE_PALETTE_8 << 27 | b, 0x1B);
    const std::vector<uint8_t> state = save_part(texh_state_io);

    // From here the table is made to differ from the saved state: number 1 gets a handle of 7
    // bytes, and 3, 4 and 5 are live though the state has them absent. The load must replace the
    // first and free the other three.
    texh_free(a);
    const TextureHandle c = texh_new(7);
    for (int i = 0; i < 3; ++i)
        texh_new(2); // 3, 4, 5 live
    ASSERT_EQ(texh_live_count(), 5u);
    const uint32_t stamp_b = stamp_of(b);
    ASSERT_EQ(load_part(texh_state_io, state), 1);
    EXPECT_EQ(c, a);
    EXPECT_EQ(bytes_of(a), std::vector<uint8_t>(pattern.begin(), pattern.begin() + 300));
    EXPECT_EQ(bytes_of(b), pattern);
    EXPECT_EQ(texh_record(b)->texture_word, TEXTURE_PALETTE_8 << 27 | b);
    EXPECT_EQ(texh_record(b)->size_bits, 0x1Bu);
    // A converted slot notices changes through the stamp, so loaded bytes need a new one even
    // where they equal the old.
    EXPECT_NE(stamp_of(b), stamp_b) << "stamps are renewed when read";
    EXPECT_EQ(texh_read(5, nullptr, nullptr), nullptr) << "absent from the state: freed";
    EXPECT_EQ(texh_live_count(), 2u);
    EXPECT_EQ(texh_new(1), 3u);
    // The present flag takes the place of the absent word, so the part grows by the size, texture
    // word and size bits (12 bytes) and the flag of one zero page (1 byte).
    EXPECT_EQ(save_part(texh_state_io).size(), state.size() + 12 + 1) << "one more handle, of one zero byte";
}

TEST_F(Handles, TheCheckConsumesWhatTheReadWouldAndChangesNothing) {
    const TextureHandle a = texh_new(5000), b = texh_new(3);
    std::vector<uint8_t> bytes(5000, 0x42);
    texh_write(a, 0, bytes.data(), 5000);
    std::vector<uint8_t> state = save_part(texh_state_io);
    state.push_back(0x77); // what follows the part
    // The state still has b as present, so a check that applied what it read would bring b back
    // and raise the live count.
    texh_free(b);
    StateBuffer buffer = {state.data(), state.size(), state.size(), 0};
    StateStream in = state_stream_for_buffer(&buffer, 0);
    texh_state_check(&in);
    EXPECT_EQ(in.ok, 1);
    // The check stops right before the 0x77, at the byte where the next part of a state would
    // begin.
    EXPECT_EQ(buffer.read_position, state.size() - 1);
    EXPECT_EQ(texh_live_count(), 1u) << "b stays freed";

    // The cuts fall after the first present flag, twice inside the first page of a (its bytes
    // begin at 17), and one byte short of the part's end, since the last byte of the buffer is the
    // 0x77.
    for (size_t cut : {size_t(4), size_t(20), size_t(100), state.size() - 2}) {
        StateBuffer short_buffer = {state.data(), cut, cut, 0};
        StateStream cut_in = state_stream_for_buffer(&short_buffer, 0);
        texh_state_check(&cut_in);
        EXPECT_EQ(cut_in.ok, 0) << cut;
    }
    std::vector<uint8_t> oversized = {1, 0, 0, 0};
    const uint32_t size = TEXH_MAX_SIZE + 1;
    // The size is written lowest byte first; 2796211 fits in three bytes, so the fourth is 0.
    oversized.insert(oversized.end(), {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), 0});
    oversized.resize(oversized.size() + 8 + 4 * TEXH_HANDLES, 0);
    StateBuffer big = {oversized.data(), oversized.size(), oversized.size(), 0};
    StateStream big_in = state_stream_for_buffer(&big, 0);
    texh_state_check(&big_in);
    EXPECT_EQ(big_in.ok, 0);
}

TEST_F(Handles, AStateWithAnOversizedOrCutTextureIsRefused) {
    LogReader log;
    const TextureHandle keep = texh_new(3);
    std::vector<uint8_t> state;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            state.push_back(uint8_t(v >> (8 * i)));
    };
    u32(1), u32(TEXH_MAX_SIZE + 1), u32(0), u32(0);
    EXPECT_EQ(load_part(texh_state_io, state), 0);
    EXPECT_TRUE(log.has("more than a texture can (2796210)"));
    // The state names handle 1, which is keep. The size is refused before the handle is touched,
    // so its old record stands.
    EXPECT_EQ(texh_record(keep)->size, 3u) << "nothing of the handle changed";

    state.clear();
    u32(1), u32(TEXH_MAX_SIZE), u32(0), u32(0);
    // This size is the largest allowed, so the load gets past the size test and fails on the page
    // bytes instead.
    state.push_back(1); // a page that does not follow
    EXPECT_EQ(load_part(texh_state_io, state), 0);
    EXPECT_EQ(load_part(texh_state_io, {1, 0}), 0) << "cut inside a present flag";
}

TEST_F(Handles, TexturesOfMoreBytesThanAStateHoldsAreRefusedBothWays) {
    // The first handles present at the largest size, all pages zero, the rest absent.
    auto part = [](uint32_t present) {
        std::vector<uint8_t> state;
        const uint32_t head[4] = {1, TEXH_MAX_SIZE, 0, 0};
        for (uint32_t h = 1; h <= TEXH_HANDLES; ++h) {
            if (h > present) {
                state.resize(state.size() + 4, 0);
                continue;
            }
            state.insert(state.end(), reinterpret_cast<const uint8_t*>(head),
                         reinterpret_cast<const uint8_t*>(head) + sizeof head);
            // The division rounds up: 2796210 bytes make 683 pages, each a single zero flag. A few
            // hundred bytes of state thus claim nearly 2.8 million bytes of texture, so the limit
            // has to be taken on the sizes and not on the length of the state.
            state.resize(state.size() + (uint32_t(TEXH_MAX_SIZE) + STATE_PAGE - 1) / STATE_PAGE, 0);
        }
        return state;
    };
    // 268435456 / 2796210 rounds down to 95. One handle more makes 96 x 2796210 = 268436160, just
    // 704 bytes over the limit.
    const uint32_t fit = uint32_t(TEXH_STATE_MAX_BYTES) / uint32_t(TEXH_MAX_SIZE);
    for (uint32_t present : {fit, fit + 1, uint32_t(TEXH_HANDLES)}) {
        SCOPED_TRACE(present);
        std::vector<uint8_t> state = part(present);
        StateBuffer buffer = {state.data(), state.size(), state.size(), 0};
        StateStream in = state_stream_for_buffer(&buffer, 0);
        LogReader log;
        texh_state_check(&in);
        EXPECT_EQ(in.ok, present <= fit ? 1 : 0);
        EXPECT_EQ(log.count("hold more than a state can (268435456 bytes): the state is refused"),
                  present <= fit ? 0 : 1);
    }
    EXPECT_EQ(texh_live_count(), 0u);

    // A session holding more could never load its state: it is not saved.
    for (uint32_t i = 0; i <= fit; ++i)
        ASSERT_NE(texh_new(TEXH_MAX_SIZE), 0u);
    StateBuffer out_buffer = {};
    StateStream out = state_stream_for_buffer(&out_buffer, 1);
    LogReader log;
    texh_state_io(&out);
    EXPECT_EQ(out.ok, 0);
    // The total is tested before the first word goes out, so a refused save leaves no partial
    // state behind.
    EXPECT_EQ(out_buffer.length, 0u) << "nothing written";
    EXPECT_TRUE(log.has("more than a state can (268435456): the state is not saved")) << log.since();
    state_buffer_free(&out_buffer);
}

TEST_F(Handles, TheLanguageExchangeSwapsThePairsPictures) {
    // One pair from a game folder of the first language row: its texture 0 is 32 bytes.
    const int32_t english_before = language_english;
    // With English on, texh_write would swap the Japanese pictures as they are written; it is
    // turned off so that the handles really start with the Japanese bytes. The old value is put
    // back at the end because the setting is global.
    language_english = 0;
    lang_fixture::Folder folder;
    const std::vector<uint8_t> japanese_file = lang_fixture::texture_data(64, 0x21),
                               english_file = lang_fixture::texture_data(64, 0x62);
    lang_fixture::put_row0(folder, 32, japanese_file, english_file);
    lang_load_textures(folder.path());
    const uint8_t *japanese, *english;
    uint32_t length;
    ASSERT_EQ(lang_texture_pair(0, &japanese, &english, &length), 1);
    ASSERT_EQ(length, 32u);

    LogReader log;
    // The two handles of 40 bytes are longer than the pair's 32, so a picture must be found at the
    // beginning of a handle. The one of 16 bytes cannot hold it and must be left alone.
    const TextureHandle a = texh_new(40), b = texh_new(40), short_one = texh_new(16);
    texh_write(a, 0, japanese, 32);
    texh_write(b, 0, japanese, 32);
    texh_write(short_one, 0, japanese, 16);
    TextureHandleSnapshot* snapshot = texh_snapshot_all();

    texh_exchange_language(1);
    EXPECT_TRUE(std::equal(english, english + 32, bytes_of(a).begin()));
    EXPECT_TRUE(std::equal(english, english + 32, bytes_of(b).begin()));
    EXPECT_TRUE(std::equal(japanese, japanese + 16, bytes_of(short_one).begin())) << "shorter than the pair";
    EXPECT_EQ(log.count("language: 2 of the picked textures exchanged"), 1);
    // Both handles hold the English picture now, so no Japanese one is left to match, and the
    // earlier log line stays the only one.
    texh_exchange_language(1);
    EXPECT_EQ(log.count("exchanged"), 1) << "nothing left to exchange: no line";
    texh_exchange_language(0);
    EXPECT_TRUE(std::equal(japanese, japanese + 32, bytes_of(a).begin()));
    texh_snapshot_restore(snapshot);
    texh_snapshot_free(snapshot);

    // With English on, a write of the pair's Japanese picture, whole or its beginning, writes
    // the English one; other bytes are written as they are.
    language_english = 1;
    const TextureHandle c = texh_new(40), d = texh_new(40), e = texh_new(40);
    texh_write(c, 0, japanese, 32);
    // The match goes by the bytes being written and not by where they land: 12 bytes from the
    // picture's beginning, put at offset 8, become the first 12 English bytes.
    texh_write(d, 8, japanese, 12);
    // Starting one byte into the picture, these 20 bytes are not its beginning, so they are stored
    // unchanged.
    texh_write(e, 0, japanese + 1, 20);
    EXPECT_TRUE(std::equal(english, english + 32, bytes_of(c).begin()));
    EXPECT_TRUE(std::equal(english, english + 12, bytes_of(d).begin() + 8));
    EXPECT_TRUE(std::equal(japanese + 1, japanese + 21, bytes_of(e).begin()));
    language_english = english_before;
    lang_reset_for_tests();
}

} // namespace
