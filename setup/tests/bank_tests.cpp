// Sound bank making: the wave sounds read (ffmpeg's MS-ADPCM decoded as ffmpeg decodes it), the
// sample formats stored, the console ADPCM chosen, and whole banks made from the recipe and
// read back by the sound module.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "setup/import_internal.h"
#include "setup/import_sound.h"
#include "setup/tests/setup_test_support.h"
#include "sound/snd_internal.h"

namespace {

using namespace setup_test;

// Copies what import_read_wave allocated into a vector and frees the original, so callers own
// nothing raw. A refused wave gives no samples, and the null pointer with a count of 0 is then a
// valid empty range. The tests below therefore take an empty result as a refusal.
std::vector<float> read_wave(const std::vector<uint8_t>& bytes, uint32_t* rate = nullptr) {
    float* samples = nullptr;
    uint32_t r = 0;
    const uint32_t n = import_read_wave(bytes.data(), bytes.size(), &samples, &r);
    std::vector<float> out(samples, samples + n);
    free(samples);
    if (rate) *rate = r;
    return out;
}

// ffmpeg's own decoding of a wave file, as 16-bit samples.
std::vector<int16_t> ffmpeg_decoding(const std::vector<uint8_t>& wave) {
    test_files::TempFolder folder("ffmpeg");
    test_write_file(folder / "in.wav", wave);
    const int status =
        unix_command("/usr/bin/ffmpeg -nostdin -v error -y -i '" + test_files::unix_path(folder / "in.wav") +
                     "' -f s16le -c:a pcm_s16le '" + test_files::unix_path(folder / "out.raw") + "'");
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded
    // here and the decoding goes on with whatever out.raw holds.
    EXPECT_EQ(status, 0);
    const std::vector<uint8_t> raw = test_read_file(folder / "out.raw");
    // Halving the byte count drops an odd last byte, and the copy below uses the halved count, so
    // it stays inside both buffers.
    std::vector<int16_t> out(raw.size() / 2);
    memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
}

TEST(ImportWave, FfmpegsWavesReadAsFfmpegDecodesThem) {
    for (const char* name : {"pcm.wav", "ms.wav"}) {
        SCOPED_TRACE(name);
        uint32_t rate = 0;
        const std::vector<float> ours = read_wave(media(name), &rate);
        const std::vector<int16_t> theirs = ffmpeg_decoding(media(name));
        EXPECT_EQ(rate, 22050u);
        // Two empty decodings would compare as equal, so a minimum length is demanded before the
        // sizes are compared.
        ASSERT_GT(theirs.size(), 10000u);
        ASSERT_EQ(ours.size(), theirs.size());
        // The comparison is exact: the samples read are floats in 16-bit units, and a float holds
        // every 16-bit integer without rounding. Counting the differences gives one failure for
        // the whole wave instead of thousands.
        size_t differ = 0;
        for (size_t i = 0; i < ours.size(); i++)
            differ += ours[i] != float(theirs[i]);
        EXPECT_EQ(differ, 0u) << "of " << ours.size();
    }
}

// A wave of the given format chunk and data.
std::vector<uint8_t> wave_of(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data) {
    // The four zero bytes after RIFF are the file size, which stays 0. The tests below still
    // expect such a wave to be read, so the reader must not depend on it.
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // Appends the low byte first, as RIFF stores its numbers: 16 becomes 10 00 00 00 in hex.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    put32(uint32_t(fmt.size()));
    b.insert(b.end(), fmt.begin(), fmt.end());
    // RIFF chunks start on even offsets. The padding byte is not counted in the chunk size written
    // above, so a reader has to step over it by itself.
    if (fmt.size() & 1) b.push_back(0);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Builds a mono MS-ADPCM format chunk at 22050 Hz (0x5622) with 4 bits a sample. The count of
// coefficient pairs written into the chunk and the number of pairs that follow are separate
// arguments, so a test can make a chunk that promises more than it holds.
std::vector<uint8_t> ms_fmt(uint32_t block, uint32_t per_block, uint32_t pairs, uint32_t pairs_held) {
    std::vector<uint8_t> f = {2, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    f[12] = uint8_t(block);
    f[13] = uint8_t(block >> 8);
    f[18] = uint8_t(per_block);
    f[19] = uint8_t(per_block >> 8);
    f[20] = uint8_t(pairs);
    f[21] = uint8_t(pairs >> 8);
    const int16_t standard[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                    {240, 0}, {460, -208}, {392, -232}};
    // The table has seven pairs, and the remainder starts it again for any further ones.
    for (uint32_t i = 0; i < pairs_held; i++)
        for (int k = 0; k < 2; k++) {
            f.push_back(uint8_t(standard[i % 7][k]));
            // The cast to unsigned comes before the shift, so a negative coefficient gives its
            // two's complement bytes: -256 is 0xFF00 and is stored as 00 FF.
            f.push_back(uint8_t(uint16_t(standard[i % 7][k]) >> 8));
        }
    return f;
}

TEST(ImportWave, RefusedAndHostileWavesReadNothingAndStayInside) {
    const std::vector<uint8_t> mono = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    std::vector<uint8_t> stereo = mono;
    // Byte 2 is the low byte of the channel count, so this chunk differs from the mono one in that
    // alone.
    stereo[2] = 2;
    const std::vector<uint8_t> four_samples = {1, 0, 2, 0, 3, 0, 4, 0};
    EXPECT_EQ(read_wave(wave_of(mono, four_samples)).size(), 4u);
    EXPECT_TRUE(read_wave(wave_of(stereo, four_samples)).empty()) << "only mono sounds are read";
    EXPECT_TRUE(read_wave(media("stereo.wav")).empty());
    // Fourteen bytes end just before the bits per sample, which stand at bytes 14 and 15.
    std::vector<uint8_t> short_fmt(mono.begin(), mono.begin() + 14);
    EXPECT_TRUE(read_wave(wave_of(short_fmt, four_samples)).empty());
    std::vector<uint8_t> eight_bit = mono;
    eight_bit[14] = 8;
    EXPECT_TRUE(read_wave(wave_of(eight_bit, four_samples)).empty());
    std::vector<uint8_t> not_riff = wave_of(mono, four_samples);
    not_riff[0] = 'X';
    EXPECT_TRUE(read_wave(not_riff).empty());
    EXPECT_TRUE(read_wave(std::vector<uint8_t>(not_riff.begin(), not_riff.begin() + 19)).empty());
    // A data chunk whose size runs past the file is cut to what is there.
    std::vector<uint8_t> long_data = wave_of(mono, four_samples);
    // The last 8 bytes are the samples and the 4 before them the data size, so its two low bytes
    // are changed here and the size goes from 8 to 65535.
    long_data[long_data.size() - 12] = 0xFF;
    long_data[long_data.size() - 11] = 0xFF;
    EXPECT_EQ(read_wave(long_data).size(), 4u);

    // 65535 samples a block in blocks of 256 bytes: the room is what a block can hold.
    EXPECT_EQ(import_ms_adpcm_room(1024, 256, 65535), 500u * 5);
    // A mono block starts with 7 bytes that carry two samples, and each further byte carries two
    // more. A block of 8 therefore holds 4 samples, and a block of 256 holds 2 + 2 * 249 = 500.
    // One block more than the whole ones is allowed for, and the sum is done in 64 bits.
    EXPECT_EQ(import_ms_adpcm_room(0xFFFFFFFFu, 8, 65535), 4ull * (0xFFFFFFFFull / 8 + 1));
    // A block of 7 bytes is all header with no codes after it, and is given no room.
    EXPECT_EQ(import_ms_adpcm_room(100, 7, 100), 0u);
    std::vector<uint8_t> blocks(1024, 0x17);
    // The first byte of each block chooses the coefficient pair. The fill value 0x17 would choose
    // pair 23, which is beyond the seven in the chunk.
    for (size_t b = 0; b < blocks.size(); b += 256)
        blocks[b] = 0; // predictor 0
    // 1024 bytes are 4 blocks, and each gives the 500 samples it can hold instead of the 65535 the
    // chunk claims.
    EXPECT_EQ(read_wave(wave_of(ms_fmt(256, 65535, 7, 7), blocks)).size(), 4u * 500);
    // More pairs counted than the chunk holds, a predictor beyond them, and a block size of 7.
    blocks[0] = 200;
    // Only the number of samples is checked: damaged coefficients may change the sound, but not
    // how much is written.
    EXPECT_EQ(read_wave(wave_of(ms_fmt(256, 500, 32, 2), blocks)).size(), 4u * 500);
    EXPECT_TRUE(read_wave(wave_of(ms_fmt(7, 500, 7, 7), blocks)).empty());
    // With no pairs at all there is nothing to predict with, so the wave is refused.
    EXPECT_TRUE(read_wave(wave_of(ms_fmt(256, 500, 0, 0), blocks)).empty());
}

TEST(ImportStoreSamples, RoundsClampsAndFillsEachFormat) {
    // The values sit on the rounding and clamping edges. A half rounds upwards, so 1.5 gives 2 but
    // -1.5 gives -1, and 40000 is held at 32767.
    const float values[] = {1.5f, -1.5f, 40000.0f, -40000.0f, 128.0f, -128.0f, 383.0f, -129.0f};
    uint8_t pcm[16];
    ASSERT_EQ(import_store_samples(values, 8, 0, pcm, sizeof pcm), 1);
    const int16_t want16[] = {2, -1, 32767, -32768, 128, -128, 383, -129};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8), want16[i]) << i;
    int8_t bytes[8];
    ASSERT_EQ(import_store_samples(values, 8, 1, reinterpret_cast<uint8_t*>(bytes), sizeof bytes), 1);
    // The 8-bit format divides by 256 and rounds in the same way: 128 is 0.5 and gives 1, -128 is
    // -0.5 and gives 0, 383 is just under 1.5 and gives 1, and -129 is just past -0.5 and gives
    // -1.
    const int8_t want8[] = {0, 0, 127, -128, 1, 0, 1, -1};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(bytes[i], want8[i]) << i;
    // Silence: zero bytes in PCM; in ADPCM the encoder's output for zeros, which is not zero.
    uint8_t silence[32];
    // The buffer is filled with a value that is not silence, so a byte left unwritten shows up.
    memset(silence, 0x5A, sizeof silence);
    ASSERT_EQ(import_store_samples(nullptr, 0, 0, silence, sizeof silence), 1);
    for (uint8_t b : silence)
        EXPECT_EQ(b, 0);
    memset(silence, 0x5A, sizeof silence);
    ASSERT_EQ(import_store_samples(nullptr, 0, 1, silence, sizeof silence), 1);
    for (uint8_t b : silence)
        EXPECT_EQ(b, 0);
    // The buffer is all zeros from the check before, so the encoder's bytes can only come from
    // this call.
    ASSERT_EQ(import_store_samples(nullptr, 0, 2, silence, sizeof silence), 1);
    const std::vector<uint8_t> encoded = adpcm_silence(sizeof silence);
    EXPECT_EQ(memcmp(silence, encoded.data(), sizeof silence), 0);
    // If the encoded silence began with zero, the comparison above could not tell it from a plain
    // zero fill as clearly.
    EXPECT_NE(encoded[0], 0);
}

TEST(ImportEncodeAdpcm, EqualCostsTakeTheLowerCodeAndTheModuleDecodesItBack) {
    // From prediction 0 at step 127 the codes 0 (+15) and 8 (-15) cost the same for a zero
    // followed by a zero: the lower one is taken. The second zero, from +15, takes code 8.
    const int16_t two[2] = {0, 0};
    // Starting from 0xFF shows that both halves of the byte are written. The first sample takes
    // the low four bits and the second the high four, so the codes 0 and 8 make 0x80.
    uint8_t byte = 0xFF;
    import_encode_adpcm(two, 2, &byte);
    EXPECT_EQ(byte, 0x80);
    // A longer sound through the sound module's decoder.
    std::vector<int16_t> tone = test_sine(4000, 37.0, 9000.0);
    // Two samples share a byte, so 4000 samples need 2000 bytes.
    std::vector<uint8_t> adpcm(2000);
    import_encode_adpcm(tone.data(), tone.size(), adpcm.data());
    // The decoder works on a parsed bank, so the codes are wrapped in the smallest useful one: a
    // single sample in format 2 and a single tone that plays it.
    DtpkBuilder builder;
    TestSampleData data;
    data.format = 2;
    data.data = adpcm;
    builder.samples.push_back(data);
    builder.tones.push_back(TestTone().sample(0));
    const std::vector<uint8_t> image = builder.build();
    SoundBank bank = {};
    ASSERT_EQ(snd_parse_bank(&bank, image.data(), uint32_t(image.size()), 0), 1);
    ASSERT_EQ(bank.sample_count, 1);
    ASSERT_EQ(snd_decode_sample(&bank, &bank.samples[0]), 1);
    double signal = 0, noise = 0;
    for (size_t i = 0; i < tone.size(); i++) {
        signal += double(tone[i]) * tone[i];
        const double e = double(bank.samples[0].data[i]) - tone[i];
        noise += e * e;
    }
    // The ratio is of energies, so 20 dB means the error holds less than a hundredth of the tone's
    // energy.
    const double snr = 10 * log10(signal / noise);
    printf("console ADPCM of a tone: SNR %.1f dB\n", snr);
    EXPECT_GT(snr, 20.0);
    // The decoded samples go first, because the pointer to them lives in the sample table freed
    // next.
    free(bank.samples[0].data);
    free(bank.samples);
    free(bank.image);
}

// The standard collection's banks made through a staged import.
struct BankMaking : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so a change made to the collection in one
    // test does not reach another.
    TestCollection collection = standard_collection();
};

TEST_F(BankMaking, SlotsAreFilledFromTheirWavesOrSilencedAndTheRestKeepsTheBaseImage) {
    StagedImport stage(collection.recipe, collection.waves);
    const TestBank& common = collection.recipe.banks[0];
    const TestBank& other = collection.recipe.banks[1];
    // The counter runs on across imports, so the test compares the difference and not the value.
    const LONG reads = import_test_hooks.entries_read;
    import_make_bank(stage.item(common.name));
    EXPECT_EQ(import_test_hooks.entries_read - reads, 2) << "se_a serves two slots and is read once";
    import_make_bank(stage.item(other.name));
    ASSERT_FALSE(import_failed()) << narrow(import_state.message);
    const std::vector<uint8_t> made = stage.output(common.name);
    ASSERT_EQ(made.size(), common.image.size());
    // Outside the slots nothing changed.
    std::vector<bool> in_slot(made.size(), false);
    // Marks every byte that belongs to a slot. Whatever stays unmarked must equal the base image.
    for (const TestSlot& s : common.slots)
        for (uint32_t i = 0; i < s.length; i++)
            in_slot[s.offset + i] = true;
    for (size_t i = 0; i < made.size(); i++) {
        if (!in_slot[i]) {
            ASSERT_EQ(made[i], common.image[i]) << "byte " << i;
        }
    }
    // The short slots are silence: zero bytes in 8-bit PCM, the encoder's zeros in ADPCM.
    const TestSlot& c = common.slots[2];
    for (uint32_t i = 0; i < c.length; i++)
        EXPECT_EQ(made[c.offset + i], 0);
    const TestSlot& d = common.slots[3];
    const std::vector<uint8_t> silence = adpcm_silence(d.length);
    EXPECT_TRUE(std::equal(silence.begin(), silence.end(), made.begin() + d.offset));
    // The 16-bit slot is filled and levelled to its target.
    const TestSlot& a = common.slots[0];
    // The root mean square is taken over length / 2 samples, since the slot length is in bytes and
    // each sample takes two, low byte first.
    double squares = 0;
    for (uint32_t i = 0; i < a.length / 2; i++) {
        const double v = int16_t(made[a.offset + 2 * i] | made[a.offset + 2 * i + 1] << 8);
        squares += v * v;
    }
    EXPECT_NEAR(sqrt(squares / (a.length / 2)), a.target_rms, 5.0);

    // The other bank: a stereo wave and a first sample past the wave's end give silence; a slot
    // past the bank (or wrapping 32 bits) keeps the base image.
    const std::vector<uint8_t> made2 = stage.output(other.name);
    ASSERT_EQ(made2.size(), other.image.size());
    const TestSlot& stereo = other.slots[0];
    for (uint32_t i = 0; i < stereo.length; i++)
        EXPECT_EQ(made2[stereo.offset + i], 0);
    const TestSlot& beyond = other.slots[1];
    const std::vector<uint8_t> silence2 = adpcm_silence(beyond.length);
    EXPECT_TRUE(std::equal(silence2.begin(), silence2.end(), made2.begin() + beyond.offset));
    // Only the first two slots count as filled. Any other slot of this bank must leave no trace,
    // not even in the part of it that would lie inside the image.
    for (size_t i = 0; i < made2.size(); i++) {
        const bool filled = (i >= stereo.offset && i < stereo.offset + stereo.length) ||
                            (i >= beyond.offset && i < beyond.offset + beyond.length);
        if (!filled) {
            ASSERT_EQ(made2[i], other.image[i]) << "byte " << i;
        }
    }
}

TEST_F(BankMaking, TheMadeBankIsTheSoundModulesAndItsAdpcmFollowsThePcmOfTheSameSlot) {
    // One bank with the same long settings stored twice: 16-bit PCM and 4-bit ADPCM.
    TestBank bank = dtpk_bank("SND_PAIR.BIN", {{0, 8000}, {2, 2000}}, 0xAA);
    for (TestSlot& s : bank.slots) {
        s.is_long = true;
        s.wave = "se_b";
        s.first = 0;
        // 11025 samples of the wave are resampled to 4000, which fills either slot exactly, so
        // neither is cut or padded.
        s.taken = 11025;
        s.resampled = 4000;
        s.rate = 16000;
        s.target_rms = 5000;
    }
    TestRecipe recipe;
    recipe.banks = {bank};
    StagedImport stage(recipe, {{wave_entry(bank.name, "se_b"), ARC_WAVE_TYPE, media("ms.wav"), false}});
    import_make_bank(stage.item(bank.name));
    ASSERT_FALSE(import_failed()) << narrow(import_state.message);
    const std::vector<uint8_t> made = stage.output(bank.name);
    SoundBank parsed = {};
    ASSERT_EQ(snd_parse_bank(&parsed, made.data(), uint32_t(made.size()), 0), 1);
    ASSERT_EQ(parsed.sample_count, 2);
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(snd_decode_sample(&parsed, &parsed.samples[i]), 1);
    // The loop below pairs the samples by index, so both lengths have to be 4000 first.
    ASSERT_EQ(parsed.samples[0].length, 4000);
    ASSERT_EQ(parsed.samples[1].length, 4000);
    double signal = 0, noise = 0;
    for (int i = 0; i < 4000; i++) {
        // The 16-bit slot serves as the reference. Both went through the same resampling and
        // levelling, so what differs is the loss from the 4-bit coding.
        const double pcm = parsed.samples[0].data[i], adpcm = parsed.samples[1].data[i];
        signal += pcm * pcm;
        noise += (pcm - adpcm) * (pcm - adpcm);
    }
    const double snr = 10 * log10(signal / noise);
    printf("made bank: 4-bit slot against the 16-bit slot of the same settings: SNR %.1f dB\n", snr);
    EXPECT_GT(snr, 18.0);
    for (int i = 0; i < 2; i++)
        free(parsed.samples[i].data);
    free(parsed.samples);
    free(parsed.image);
}

TEST_F(BankMaking, BrokenSettingsFailWithTheirReasonAndNothingIsWritten) {
    struct Case {
        const char* what;
        // Each function damages one setting of the bank it is given. The lambdas capture nothing,
        // which is what lets them convert to a plain function pointer.
        void (*spoil)(TestBank& bank);
        const char* reason;
    } cases[] = {
        {"base image short of its size",
         [](TestBank& b) {
             b.packed_image = zlib_pack(std::vector<uint8_t>(b.image.begin(), b.image.end() - 1));
         },
         "its settings"},
        {"base image inflating past its size",
         [](TestBank& b) {
             std::vector<uint8_t> longer = b.image;
             longer.resize(longer.size() + 100, 0x42);
             b.packed_image = zlib_pack(longer);
         },
         "its settings"},
        {"base image not zlib",
         [](TestBank& b) {
             // A zlib stream has 8 in the low four bits of its first byte, for deflate. Here they
             // are 1.
             b.packed_image = {1, 2, 3, 4};
         },
         "its settings"},
        {"rate of no use", [](TestBank& b) { b.slots[0].rate = 0.0f; }, "its settings"},
        {"resampled beyond any sound", [](TestBank& b) { b.slots[0].resampled = 0xFFFFFFF0u; },
         "its settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case spoils its own copy, so the damage does not add up from case to case. The
        // copy is spoiled before the stage is built from it.
        TestRecipe recipe = collection.recipe;
        c.spoil(recipe.banks[0]);
        StagedImport stage(recipe, collection.waves);
        import_make_bank(stage.item(recipe.banks[0].name));
        EXPECT_TRUE(import_failed());
        EXPECT_EQ(narrow(import_state.message),
                  "Making SND_COMN.BIN from the collection failed (" + std::string(c.reason) + ").");
        // The bank is written under a .part name, and a failed bank must not leave even that
        // behind.
        EXPECT_FALSE(test_files::exists(stage.folder / "out\\SND_COMN.BIN.part"));
    }
    // A resampled length of 0 is silence, not a division by zero.
    TestRecipe recipe = collection.recipe;
    recipe.banks[0].slots[0].resampled = 0;
    StagedImport stage(recipe, collection.waves);
    import_make_bank(stage.item(recipe.banks[0].name));
    // The loop above ended in a failure, so this also needs the new stage to start with that
    // failure cleared.
    ASSERT_FALSE(import_failed());
    const std::vector<uint8_t> made = stage.output(recipe.banks[0].name);
    const TestSlot& a = recipe.banks[0].slots[0];
    for (uint32_t i = 0; i < a.length; i++)
        EXPECT_EQ(made[a.offset + i], 0);
}

} // namespace
