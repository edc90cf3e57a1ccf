// The port's own WAVE sounds: which images are usable, how they decode to one 16-bit channel,
// and how they play (kept, full level, at their own rate).
#include "sound/tests/snd_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Builds small WAVE images in memory and checks them at two levels. The decoding tests pass an
// image through `parse`, which copies the result out for comparison with hand-worked samples. The
// playing tests hand images to `snd_play_wav` and read the voices in the shared `snd_module`.
// Because that state outlives a test, the sound module is reset before each one, so the first
// sound played is expected in voice 0.
class SoundWavTest : public ::testing::Test {
  protected:
    void SetUp() override { snd_test_reset(); }
};

// Writes `v` low byte first, as RIFF sizes are stored; the four bytes at `at` must already exist.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

// A RIFF WAVE image: an optional chunk before "fmt ", then "fmt " and "data".
std::vector<uint8_t> wav(uint32_t channels, uint32_t rate, uint32_t bits, std::vector<uint8_t> data,
                         std::vector<uint8_t> chunk_before = {}, uint32_t tag = 1) {
    std::vector<uint8_t> b =
        test_wav_header(tag, channels, rate, bits, channels * bits / 8, (uint32_t)data.size());
    b.insert(b.end(), data.begin(), data.end());
    if (!chunk_before.empty()) {
        std::vector<uint8_t> chunk = {'L', 'I', 'S', 'T', 0, 0, 0, 0};
        put32(chunk, 4, (uint32_t)chunk_before.size());
        chunk.insert(chunk.end(), chunk_before.begin(), chunk_before.end());
        // A chunk of odd size is followed by a pad byte that its size field leaves out: 3 bytes of
        // content give size 3 but occupy 4.
        if (chunk_before.size() & 1) chunk.push_back(0);
        // Offset 12 is just after "RIFF", the size and "WAVE", so the extra chunk becomes the
        // first one.
        b.insert(b.begin() + 12, chunk.begin(), chunk.end());
    }
    // The RIFF size leaves out its own 8-byte start and is written last, once an inserted chunk
    // has changed the total.
    put32(b, 4, (uint32_t)b.size() - 8);
    return b;
}

struct Parsed {
    int ok;
    std::vector<int16_t> samples; // with the copy of the last one
    int32_t rate;
};

Parsed parse(const std::vector<uint8_t>& image) {
    SoundSample s{};
    int32_t rate = 0;
    // Braced initialisers run left to right, so `rate` is read after the parser has set it.
    Parsed p{snd_parse_wav(image.data(), image.size(), &s, &rate), {}, rate};
    if (p.ok) {
        EXPECT_EQ(s.loop_end, s.length);
        // Reads one sample past `length`: the decoder stores the last sample twice, which is why
        // each expected list ends in a repeat.
        p.samples.assign(s.data, s.data + s.length + 1);
        free(s.data);
    }
    return p;
}

} // namespace

TEST_F(SoundWavTest, UsableImagesDecodeToOneChannel) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        std::vector<int16_t> samples;
        int32_t rate;
    };
    // In the stereo 16-bit case, 16 and 3 give 19 / 2 = 9, and -1 and -2 give -3 / 2 = -1, so the
    // mean rounds towards zero. Unsigned 8-bit values become (value - 128) * 256, so 255 gives
    // 32512.
    const Case cases[] = {
        {"mono 16-bit",
         wav(1, 22050, 16, {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00}),
         {-32768, 32767, 1, 1},
         22050},
        {"stereo 16-bit: the mean of the two",
         wav(2, 44100, 16, {0x10, 0, 0x03, 0, 0xFF, 0xFF, 0xFE, 0xFF}),
         {9, -1, -1},
         44100},
        {"stereo 8-bit 255 and 1 meet at 0", wav(2, 8000, 8, {255, 1, 128, 128}), {0, 0, 0}, 8000},
        {"mono 8-bit is unsigned", wav(1, 8000, 8, {0, 255, 128}), {-32768, 32512, 0, 0}, 8000},
        {"an odd-sized chunk before fmt", wav(1, 11025, 16, {1, 0, 2, 0}, {1, 2, 3}), {1, 2, 2}, 11025},
        {"a data chunk past the image's end is cut",
         [] {
             std::vector<uint8_t> b = wav(1, 8000, 16, {5, 0, 6, 0, 7, 0});
             // Offset 40 holds the data chunk's size: it now claims 1000 bytes where 6 follow.
             put32(b, 40, 1000);
             return b;
         }(),
         {5, 6, 7, 7},
         8000},
        {"4000 Hz", wav(1, 4000, 16, {1, 0, 2, 0}), {1, 2, 2}, 4000},
        {"192000 Hz", wav(1, 192000, 16, {1, 0, 2, 0}), {1, 2, 2}, 192000},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.image);
        ASSERT_EQ(p.ok, 1) << c.what;
        EXPECT_EQ(p.samples, c.samples) << c.what;
        EXPECT_EQ(p.rate, c.rate) << c.what;
    }
}

TEST_F(SoundWavTest, UnusableImagesAreRefused) {
    // Usable as it stands, so each patched copy is refused for its one change alone.
    const std::vector<uint8_t> good = wav(1, 8000, 16, {1, 0, 2, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        memcpy(&b[at], bytes.data(), bytes.size());
        return b;
    };
    const Case cases[] = {
        {"19 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 19)},
        {"not RIFF", patched(0, {'R', 'I', 'F', 'X'})},
        {"not WAVE", patched(8, {'W', 'A', 'V', 'X'})},
        {"no fmt chunk", patched(12, {'f', 'm', 't', 'x'})},
        {"a fmt chunk of 14 bytes", patched(16, {14})},
        {"no data chunk", patched(36, {'d', 'a', 't', 'x'})},
        {"a format tag of 3", wav(1, 8000, 16, {1, 0, 2, 0}, {}, 3)},
        {"3 channels", wav(3, 8000, 16, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0})},
        {"24 bits", wav(1, 8000, 24, {1, 0, 0, 2, 0, 0})},
        {"3999 Hz", wav(1, 3999, 16, {1, 0, 2, 0})},
        {"192001 Hz", wav(1, 192001, 16, {1, 0, 2, 0})},
        {"one frame", wav(1, 8000, 16, {1, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.image).ok, 0) << c.what;
}

TEST_F(SoundWavTest, ASoundPlaysOnceKeptAtFullLevelAndItsOwnRate) {
    std::vector<int16_t> values = test_sine(2205, 50.0, 10000.0);
    std::vector<uint8_t> image = wav(1, 22050, 16, test_pcm16(values));
    snd_set_volumes(10, 5, 0);
    snd_play_wav(image.data(), image.size());
    const SoundVoice& v = snd_module.voices[0];
    ASSERT_EQ(v.active, 1);
    // 22050 Hz advances half a sample per output frame, which makes the output rate 44100 Hz.
    EXPECT_EQ(v.step, 0.5);
    EXPECT_EQ(v.keep, 1);
    EXPECT_EQ(v.loops, 0);
    snd_stop_game_sounds();
    snd_handle_message(0x000100A0u);
    // Neither the stop nor the message has set the kept voice fading.
    EXPECT_EQ(v.release_multiplier, 1.0f);
    snd_set_game_frozen(1);
    std::vector<int16_t> out = test_mix(4);
    snd_set_game_frozen(0);
    // Frame 3 is halfway between samples 1 and 2; the effects volume 5 gives 0.04.
    int32_t between = values[1] + (int32_t)((values[2] - values[1]) * 0.5);
    EXPECT_EQ(out[6], (int16_t)(int32_t)((float)between * 0.04f));
    EXPECT_EQ(out[6], out[7]);
    // 2205 samples at step 0.5 last 4410 frames, so with the 4 already mixed this runs past the
    // end.
    test_mix(2 * 2205);
    EXPECT_EQ(v.active, 0) << "it does not loop";
}

TEST_F(SoundWavTest, SixteenImagesAreKeptAndASeventeenthPlaysNothing) {
    std::vector<std::vector<uint8_t>> images;
    // The first byte differs in each image, so all 17 have distinct contents.
    for (int i = 0; i < 17; i++)
        images.push_back(wav(1, 8000, 16, {(uint8_t)i, 0, 2, 0, 3, 0}));
    std::vector<uint8_t> broken = images[0];
    broken[8] = 'X';
    snd_play_wav(broken.data(), broken.size());
    EXPECT_EQ(snd_module.voices[0].active, 0);
    broken[8] = 'W'; // refused images are tried again
    snd_play_wav(broken.data(), broken.size());
    EXPECT_EQ(snd_module.voices[0].active, 1);
    // The repaired copy of image 0 already holds one place, so these 15 bring the kept images to
    // 16.
    for (int i = 1; i < 16; i++)
        snd_play_wav(images[i].data(), images[i].size());
    EXPECT_EQ(snd_module.voices[15].active, 1);
    snd_play_wav(images[16].data(), images[16].size());
    EXPECT_EQ(snd_module.voices[16].active, 0);
    // Taking voice 16 shows that a voice was free, so the seventeenth image was turned away for
    // want of a place to keep it.
    snd_play_wav(images[3].data(), images[3].size());
    EXPECT_EQ(snd_module.voices[16].active, 1) << "a kept image plays again";
    snd_play_wav(nullptr, 100);
    EXPECT_EQ(snd_module.voices[17].active, 0);
}
