// ADX music: fixtures (mono and stereo, 22050 and 44100 Hz, loops, the end marker) decode and
// play exactly like a reference decoder written here from the format; header checks, reading
// with retries, newest-request-wins, pause, hold and freeze; a loose check against ffmpeg.
#include "sound/tests/snd_test_support.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <string.h>

namespace {

// Checks the module's ADX player sample by sample against a second decoder kept here. A fixture
// comes as bytes from AdxBuilder or encode_adx and goes two ways: open_image hands it to the
// module, whose output test_mix collects, while ref_adx_play decodes it and ref_output turns the
// source samples into the frames the mixer should give. Other tests look at snd_module.music after
// an open, a start or a control call. That state is global, so it is reset before a test, and
// again per case in the tests that loop over images.
class SoundMusicTest : public ::testing::Test {
  protected:
    void SetUp() override { snd_test_reset(); }
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The reference: the source samples (left, right) in the order the stream plays them, for at
// most count samples.
struct RefStereo {
    int16_t left, right;
    bool operator==(const RefStereo& o) const { return left == o.left && right == o.right; }
};

// Walks the stream one source sample at a time: index is the stream position, pos the place within
// the decoded 32-sample frame, and next_frame the frame to decode when this one is used up. The
// result is shorter than count when the stream ends first.
std::vector<RefStereo> ref_adx_play(const std::vector<uint8_t>& f, size_t count, bool loop_allowed) {
    const uint32_t data = (f[2] << 8 | f[3]) + 4, channels = f[7], rate = be32(&f[8]), total = be32(&f[12]);
    // The predictor's coefficients come from the header's cut-off and the sample rate, with 12
    // fraction bits. A cut-off of 0 makes a equal to b, so c is 1 and the pair is 8192 and -4096.
    const double w = 2.0 * 3.14159265358979323846 * (f[16] << 8 | f[17]) / rate;
    const double a = sqrt(2.0) - cos(w), b = sqrt(2.0) - 1.0, c = (a - sqrt((a + b) * (a - b))) / b;
    // floor matters for the negative one: at a cut-off of 500 and 44100 Hz the product lies a
    // little below -3283 and must become -3284, where a plain cast would give -3283.
    const int32_t k1 = (int32_t)floor(c * 8192.0), k2 = (int32_t)floor(c * c * -4096.0);
    const bool loops = f[18] == 3 && data >= 44 && be32(&f[24]) != 0;
    const uint32_t loop_start = loops ? be32(&f[28]) : 0, loop_end = loops ? be32(&f[36]) : total;
    const bool looping = loops && loop_allowed && loop_start < loop_end;
    // Two past samples per channel, newest first. They are not cleared at a jump to the loop
    // start, so the first samples after a jump depend on those before it.
    int32_t hist[2][2] = {};
    int16_t frame[2][32];
    uint32_t next_frame = 0;
    auto decode = [&](uint32_t index) {
        for (uint32_t ch = 0; ch < channels; ch++) {
            // Channels alternate block by block: in stereo, frame 3 of the right channel is block
            // 3 * 2 + 1 = 7, at data + 126.
            size_t at = data + 18 * ((size_t)index * channels + ch);
            // A block that would run past the file, or whose first bit is set (the end marker),
            // stops the decoding and leaves next_frame as it was.
            if (at + 18 > f.size() || (f[at] & 0x80)) return false;
            int32_t scale = (((f[at] << 8) | f[at + 1]) & 0x1FFF) + 1;
            for (int i = 0; i < 32; i++) {
                // The high nibble comes first, and nibbles are signed: 7 stays 7, 8 becomes -8 and
                // 15 becomes -1.
                int nibble = i % 2 == 0 ? f[at + 2 + i / 2] >> 4 : f[at + 2 + i / 2] & 15;
                int32_t s = scale * (nibble < 8 ? nibble : nibble - 16) +
                            ((k1 * hist[ch][0] + k2 * hist[ch][1]) >> 12);
                // The clamped value also goes into the history; clamping the output alone would
                // give other samples after a clip.
                s = s < -32768 ? -32768 : s > 32767 ? 32767 : s;
                hist[ch][1] = hist[ch][0];
                hist[ch][0] = s;
                frame[ch][i] = (int16_t)s;
            }
        }
        if (channels == 1) memcpy(frame[1], frame[0], sizeof frame[0]);
        next_frame = index + 1;
        return true;
    };
    std::vector<RefStereo> out;
    // pos starts at 32, as if a frame had just been used up, so the first pass decodes frame 0.
    uint32_t index = 0, pos = 32;
    while (out.size() < count) {
        // The loop end is exclusive and tested before a sample is taken. With a loop from 40 to
        // 100, sample 99 is followed by sample 40, which is place 8 of frame 1: the whole frame is
        // decoded and its first 8 samples are skipped.
        if (looping && index >= loop_end) {
            if (!decode(loop_start / 32)) break;
            index = loop_start;
            pos = loop_start % 32;
        }
        if (pos == 32) {
            // The total is looked at only between frames, so a partly used last frame still plays
            // to its end. A stream that stops before its loop end goes back to the loop start
            // here; without a loop it is over.
            if (index < total && decode(next_frame)) {
                pos = 0;
            } else if (looping && decode(loop_start / 32)) {
                index = loop_start;
                pos = loop_start % 32;
            } else {
                break;
            }
        }
        out.push_back({frame[0][pos], frame[1][pos]});
        pos++;
        index++;
    }
    return out;
}

// What the mixer's output holds at each frame for those source samples, at full music gain.
std::vector<int16_t> ref_output(const std::vector<RefStereo>& source, uint32_t rate, uint32_t frames) {
    std::vector<int16_t> out(2 * (size_t)frames, 0);
    for (uint32_t k = 0; k < frames; k++) {
        // After k + 1 output frames this many source samples have been taken, and the last one
        // taken is heard. At 22050 Hz frame 0 is silent, frames 1 and 2 hold sample 0, and frames
        // 3 and 4 hold sample 1. Once the source is used up, the rest stays zero.
        uint64_t taken = (uint64_t)(k + 1) * rate / 44100;
        if (taken == 0) continue;
        if (taken > source.size()) break;
        // The product is cut towards zero, not rounded, to match the mixer exactly: 999 becomes
        // 924.075 and then 924, and -999 becomes -924.
        out[2 * k] = (int16_t)(int32_t)((float)source[taken - 1].left * 0.925f);
        out[2 * k + 1] = (int16_t)(int32_t)((float)source[taken - 1].right * 0.925f);
    }
    return out;
}

// The module gets a malloc copy, because callers may pass a temporary that is gone after the call.
// The open itself runs under the sound lock.
void open_image(const std::vector<uint8_t>& image, const char* name = "TEST.ADX") {
    uint8_t* copy = (uint8_t*)malloc(image.size());
    memcpy(copy, image.data(), image.size());
    snd_lock();
    snd_music_open_adx(name, copy, image.size(), 0.0);
    snd_unlock();
}

// Polls 1000 times with 5 ms between, so a condition that never comes true costs about 5 seconds
// and gives false instead of hanging the test.
bool wait_for(bool (*done)(void)) {
    for (int i = 0; i < 1000; i++) {
        if (done()) return true;
        snd_sleep_ms(5);
    }
    return false;
}

// A simple ADX encoder: each frame's scale fits its largest prediction error, the nibbles
// follow the decoder's own prediction with the format's coefficients.
std::vector<uint8_t> encode_adx(const std::vector<int16_t>& samples, uint32_t rate, uint32_t cutoff) {
    AdxBuilder b;
    b.rate = rate;
    b.cutoff = cutoff;
    const double w = 2.0 * 3.14159265358979323846 * cutoff / rate;
    const double a = sqrt(2.0) - cos(w), bb = sqrt(2.0) - 1.0, c = (a - sqrt((a + bb) * (a - bb))) / bb;
    const int32_t k1 = (int32_t)floor(c * 8192.0), k2 = (int32_t)floor(c * c * -4096.0);
    int32_t h1 = 0, h2 = 0;
    for (size_t at = 0; at < samples.size(); at += 32) {
        int32_t worst = 1;
        // This pass predicts from the source samples, because the decoded ones are not known until
        // a scale is chosen. The scale is therefore an estimate, and the second pass still has to
        // clamp its nibbles.
        int32_t p1 = h1, p2 = h2;
        for (int i = 0; i < 32; i++) {
            int32_t x = at + i < samples.size() ? samples[at + i] : 0;
            int32_t p = (k1 * p1 + k2 * p2) >> 12;
            worst = std::max(worst, abs(x - p));
            p2 = p1;
            p1 = x;
        }
        // 7 is the largest positive nibble, so 7 steps must cover the worst error: 700 gives a
        // scale of 101, which reaches 707. The upper limit keeps the stored scale - 1 within 13
        // bits, so the end marker's bit stays clear.
        int32_t scale = std::min(0x1FFF, std::max(1, worst / 7 + 1));
        std::vector<uint8_t> frame(18, 0);
        frame[0] = (uint8_t)((scale - 1) >> 8);
        frame[1] = (uint8_t)(scale - 1);
        for (int i = 0; i < 32; i++) {
            int32_t x = at + i < samples.size() ? samples[at + i] : 0;
            // Predicts from h1 and h2, the values the decoder will have rebuilt, clamping
            // included. Rounding errors are thus corrected by the next nibbles instead of adding
            // up.
            int32_t p = (k1 * h1 + k2 * h2) >> 12;
            int32_t n = (int32_t)lrint((double)(x - p) / scale);
            n = std::min(7, std::max(-8, n));
            int32_t s = std::min(32767, std::max(-32768, scale * n + p));
            h2 = h1;
            h1 = s;
            frame[2 + i / 2] |= (uint8_t)((n & 15) << (i % 2 ? 0 : 4));
        }
        b.frames.push_back(frame);
    }
    b.total_samples = (uint32_t)samples.size();
    return b.build();
}

} // namespace

TEST_F(SoundMusicTest, FixturesPlayExactlyLikeTheReferenceDecoder) {
    // loop puts a loop into the file, while loop_allowed is the switch set on the module. A case
    // with the first but not the second must play once and end.
    struct Case {
        const char* what;
        uint32_t channels, rate;
        int loop;
        uint32_t loop_start, loop_end;
        int loop_allowed;
        int ends;
    };
    const Case cases[] = {
        {"mono 44100 to its end marker", 1, 44100, 0, 0, 0, 1, 1},
        {"stereo 44100 to its end marker", 2, 44100, 0, 0, 0, 1, 1},
        {"mono 22050, each sample twice", 1, 22050, 0, 0, 0, 1, 1},
        {"stereo 22050 looping", 2, 22050, 1, 100, 900, 1, 0},
        {"mono 44100 looping from inside a frame", 1, 44100, 1, 77, 1111, 1, 0},
        {"stereo 44100 looping to the last frame", 2, 44100, 1, 64, 1280, 1, 0},
        {"a loop not allowed plays once", 1, 44100, 1, 100, 900, 0, 1},
        {"a loop end past the data restarts at the end", 1, 44100, 1, 320, 9999, 1, 0},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        AdxBuilder b;
        b.channels = c.channels;
        b.rate = c.rate;
        b.loop = c.loop;
        b.loop_start = c.loop_start;
        b.loop_end = c.loop_end;
        b.add_random_frames(40, c.channels * 100 + c.rate);
        std::vector<uint8_t> image = b.build();
        open_image(image);
        snd_music_loop_allowed(c.loop_allowed);
        // Three times the fixture's 1280 samples, as output frames: 3840 at 44100 Hz and 7680 at
        // 22050 Hz. Looping cases restart more than once, and the others run on into silence.
        const uint32_t frames = 40 * 32 * 3 * 44100 / c.rate;
        std::vector<int16_t> mixed = test_mix(frames);
        std::vector<RefStereo> source = ref_adx_play(image, frames, c.loop_allowed != 0);
        std::vector<int16_t> expected = ref_output(source, c.rate, frames);
        ASSERT_EQ(mixed.size(), expected.size());
        for (size_t i = 0; i < mixed.size(); i++)
            ASSERT_EQ(mixed[i], expected[i]) << c.what << ", sample " << i;
        EXPECT_EQ(snd_module.music.ended, c.ends) << c.what;
        EXPECT_EQ(snd_module.music.playing, 1 - c.ends) << c.what;
    }
}

TEST_F(SoundMusicTest, ALoopPlaysUpToItsEndLessOneThenGoesOnAtItsStart) {
    AdxBuilder b;
    b.loop = 1;
    b.loop_start = 40;
    b.loop_end = 100;
    b.add_random_frames(5, 3);
    std::vector<uint8_t> image = b.build();
    open_image(image);
    test_mix(99);
    EXPECT_EQ(snd_module.music.sample_index, 99u);
    test_mix(1);
    // At 44100 Hz one output frame takes one source sample. After sample 99 the index rests at
    // 100; the jump waits until the next sample is wanted, and then frame 40 / 32 = 1 is decoded,
    // which leaves 2 as the next frame.
    EXPECT_EQ(snd_module.music.sample_index, 100u);
    test_mix(1);
    EXPECT_EQ(snd_module.music.sample_index, 41u) << "sample 40 came after sample 99";
    EXPECT_EQ(snd_module.music.frame_index, 2u);
}

TEST_F(SoundMusicTest, CoefficientsComeFromTheCutOffRoundedDown) {
    struct Case {
        uint32_t cutoff, rate;
        int32_t c1, c2;
    };
    for (const Case& c : {Case{500, 44100, 7334, -3284}, Case{0, 44100, 8192, -4096}}) {
        snd_test_reset();
        AdxBuilder b;
        b.cutoff = c.cutoff;
        b.rate = c.rate;
        b.add_random_frames(2, 1);
        open_image(b.build());
        EXPECT_EQ(snd_module.music.coefficient1, c.c1) << c.cutoff;
        EXPECT_EQ(snd_module.music.coefficient2, c.c2) << c.cutoff;
    }
}

TEST_F(SoundMusicTest, HeadersOtherThanFourBitAdxAreNotPlayed) {
    AdxBuilder good;
    good.add_random_frames(4, 9);
    const std::vector<uint8_t> image = good.build();
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        int plays;
    };
    // A row overwrites a few bytes of an image that plays, so one field alone decides the result.
    // The rates are big-endian and test both borders: 1000 and 192000 are accepted, 999 and 192001
    // are not.
    const Case cases[] = {
        {"the image as built", 0, {0x80}, 1},
        {"another magic", 0, {0x81}, 0},
        {"encoding 2", 4, {2}, 0},
        {"16-byte frames", 5, {16}, 0},
        {"8 bits a sample", 6, {8}, 0},
        {"no channels", 7, {0}, 0},
        {"3 channels", 7, {3}, 0},
        {"999 Hz", 8, {0, 0, 0x03, 0xE7}, 0},
        {"1000 Hz", 8, {0, 0, 0x03, 0xE8}, 1},
        {"192000 Hz", 8, {0, 0x02, 0xEE, 0x00}, 1},
        {"192001 Hz", 8, {0, 0x02, 0xEE, 0x01}, 0},
        {"4294967295 Hz", 8, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        std::vector<uint8_t> patched = image;
        memcpy(&patched[c.at], c.bytes.data(), c.bytes.size());
        open_image(patched, "HEADER.ADX");
        EXPECT_EQ(snd_module.music.playing, c.plays) << c.what;
        // A refused image must not stay behind in the module.
        EXPECT_EQ(snd_module.music.image != nullptr, c.plays == 1) << c.what;
    }
    snd_test_reset();
    std::vector<uint8_t> short_image(image.begin(), image.begin() + 48);
    open_image(short_image, "SHORT.ADX");
    EXPECT_EQ(snd_module.music.playing, 0);
    EXPECT_NE(test_log_text().find("music: cannot play SHORT.ADX"), std::string::npos);
}

TEST_F(SoundMusicTest, OnlyVersionThreeHeadersLoop) {
    struct Case {
        uint32_t version, header_size;
        int loops;
    };
    // A header size of 0x2C puts the data at byte 48; 0x26 puts it at 42, below the 44 that a loop
    // needs. The version 4 row has the room and the flag but still must not loop.
    for (const Case& c : {Case{3, 0x2C, 1}, Case{4, 0x2C, 0}, Case{3, 0x26, 0}}) {
        snd_test_reset();
        AdxBuilder b;
        b.version = c.version;
        b.header_size = c.header_size;
        b.loop = 1;
        b.loop_start = 32;
        b.loop_end = 96;
        if (c.header_size + 4 < 44) b.loop = 0; // the fields lie in the data; set them by hand below
        b.add_random_frames(4, 2);
        std::vector<uint8_t> image = b.build();
        // Byte 27 is the low byte of the big-endian loop flag at 24, so the flag reads 1 and the
        // short header alone rules the loop out.
        if (c.header_size + 4 < 44) image[27] = 1;
        open_image(image);
        EXPECT_EQ(snd_module.music.loops, c.loops) << c.version << " " << c.header_size;
        EXPECT_EQ(snd_module.music.loop_end, c.loops ? 96u : 128u);
    }
}

TEST_F(SoundMusicTest, ReadsThroughTheFolderWithRetriesAndRefusesOtherPaths) {
    std::string folder = test_music_folder();
    AdxBuilder b;
    b.add_random_frames(4, 4);
    ASSERT_TRUE(test_write_file(folder + "\\GOOD.ADX", b.build()));
    uint64_t length = 0;
    uint8_t* image = snd_music_read_file("GOOD.ADX", &length);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, b.build().size());
    free(image);
    EXPECT_EQ(snd_music_read_file("MISSING.ADX", &length), nullptr);
    EXPECT_EQ(length, 0u);
    // A parent folder, a subfolder, a drive, a bare .. and an empty name are refused as names,
    // whether or not such a file exists.
    for (const char* name : {"..\\GOOD.ADX", "sub/GOOD.ADX", "C:GOOD.ADX", "..", ""}) {
        EXPECT_EQ(snd_music_read_file(name, &length), nullptr) << name;
    }
    std::string log = test_log_text();
    // A missing file is tried four times, with a log line per try; 2 is Windows' code for a file
    // that was not found.
    for (int attempt = 1; attempt <= 4; attempt++) {
        char line[160];
        snprintf(line, sizeof line,
                 "music: MISSING.ADX not read (try %d: not opened, Windows' error 2, 0 of 0 bytes)", attempt);
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("try 5"), std::string::npos);
    EXPECT_NE(log.find("music: ..\\GOOD.ADX is not a file name of the music folder"), std::string::npos);
}

TEST_F(SoundMusicTest, AStartPlaysTheFileAndTheNewestRequestWins) {
    std::string folder = test_music_folder();
    AdxBuilder first, second;
    first.add_random_frames(4, 5);
    second.channels = 2;
    second.add_random_frames(4, 6);
    ASSERT_TRUE(test_write_file(folder + "\\FIRST.ADX", first.build()));
    ASSERT_TRUE(test_write_file(folder + "\\SECOND.ADX", second.build()));
    // The first read cannot finish before the second start: the lock is held meanwhile.
    snd_lock();
    snd_music_start("FIRST.ADX");
    snd_music_start("SECOND.ADX");
    EXPECT_STREQ(snd_module.music.pending_name, "SECOND.ADX");
    snd_unlock();
    ASSERT_TRUE(wait_for([] { return snd_module.music.playing == 1; }));
    // Leaves time for the read of FIRST.ADX to come back too, so that its late result would show
    // below if it were used.
    snd_sleep_ms(100);
    EXPECT_STREQ(snd_module.music.opened_name, "SECOND.ADX");
    EXPECT_EQ(snd_module.music.channels, 2u);
    EXPECT_EQ(snd_module.music.pending_name[0], 0);
    std::string log = test_log_text();
    EXPECT_NE(log.find("music: SECOND.ADX, 44100 Hz, 2 channels, 128 samples (read in "), std::string::npos);
    EXPECT_EQ(log.find("music: FIRST.ADX"), std::string::npos);

    snd_music_stop();
    EXPECT_EQ(snd_module.music.playing, 0);
    EXPECT_NE(test_log_text().find("music: stop"), std::string::npos);

    // A stop while a read runs drops that read.
    snd_lock();
    snd_music_start("FIRST.ADX");
    snd_music_stop();
    snd_unlock();
    snd_sleep_ms(200);
    // A stop leaves the last opened name in place, so finding SECOND.ADX here shows that the
    // dropped read was not opened.
    EXPECT_STREQ(snd_module.music.opened_name, "SECOND.ADX");
    EXPECT_EQ(snd_module.music.playing, 0);
    EXPECT_EQ(test_log_text().find("music: FIRST.ADX"), std::string::npos);
}

TEST_F(SoundMusicTest, LevelsMapTenthsOfADecibelToTheGain) {
    struct Case {
        int tenths;
        float gain;
    };
    // The gain is 10 to the power tenths / 200: -200 is -20 dB and gives 0.1. From -990 down it is
    // silence, and levels above 0 are held at 1.
    const Case cases[] = {{-1000, 0.0f},
                          {-990, 0.0f},
                          {-989, (float)pow(10.0, -989 / 200.0)},
                          {-200, 0.1f},
                          {-1, (float)pow(10.0, -1 / 200.0)},
                          {0, 1.0f},
                          {60, 1.0f}};
    for (const Case& c : cases) {
        snd_music_level(c.tenths);
        EXPECT_FLOAT_EQ(snd_module.music.gain, c.gain) << c.tenths;
    }
}

TEST_F(SoundMusicTest, PauseHoldAndFreezeKeepTheMusicsPlace) {
    AdxBuilder b;
    b.loop = 1;
    b.loop_start = 0;
    b.loop_end = 256;
    b.add_random_frames(8, 8);
    open_image(b.build());
    test_mix(50);
    ASSERT_EQ(snd_module.music.sample_index, 50u);
    struct Case {
        const char* what;
        void (*on)(void);
        void (*off)(void);
    };
    const Case cases[] = {
        {"paused", [] { snd_music_pause(1); }, [] { snd_music_pause(0); }},
        {"held under the menu", [] { snd_hold_game_sounds(1); }, [] { snd_hold_game_sounds(0); }},
        {"the game frozen", [] { snd_set_game_frozen(1); }, [] { snd_set_game_frozen(0); }},
    };
    for (const Case& c : cases) {
        uint32_t place = snd_module.music.sample_index;
        c.on();
        // 300 frames are more than the 256-sample loop but no multiple of it, so a place that
        // moved on would show: from 50 it would end at 94.
        std::vector<int16_t> out = test_mix(300);
        for (int16_t s : out)
            ASSERT_EQ(s, 0) << c.what;
        EXPECT_EQ(snd_module.music.sample_index, place) << c.what;
        c.off();
        test_mix(10);
        EXPECT_EQ(snd_module.music.sample_index, place + 10) << c.what;
    }
}

TEST_F(SoundMusicTest, FfmpegHearsTheSameToneForTheSameLength) {
    // Its decoder rounds the coefficients and leaves out the scale's + 1: a loose check only.
    const uint32_t count = 44100;
    std::vector<int16_t> tone = test_sine(count, 44100.0 / 441.0, 12000.0);
    std::vector<uint8_t> image = encode_adx(tone, 44100, 500);
    // Asks for 100 samples more than the tone has, so that the stream's end and not the count
    // stops it: 44100 samples need 1379 frames, which hold 44128.
    std::vector<RefStereo> ours = ref_adx_play(image, count + 100, true);
    ASSERT_EQ(ours.size(), (count + 31) / 32 * 32) << "the last frame plays to its end";

    std::string dir = test_temp_dir();
    ASSERT_TRUE(test_write_file(dir + "\\tone.adx", image));
    std::string in = test_files::unix_path(dir + "\\tone.adx"),
                out = test_files::unix_path(dir + "\\tone.raw");
    // Needs ffmpeg at this path. It writes headerless 16-bit little-endian samples, which the loop
    // below joins from two bytes each.
    ASSERT_EQ(test_files::run_unix("/usr/bin/ffmpeg -nostdin -v error -y -f adx -i " + in +
                                       " -f s16le -acodec pcm_s16le " + out,
                                   test_temp_dir()),
              0);
    std::vector<uint8_t> raw = test_read_file(dir + "\\tone.raw");
    size_t theirs_count = raw.size() / 2;
    EXPECT_NEAR((double)theirs_count, (double)ours.size(), 32.0);
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < std::min<size_t>(count, theirs_count); i++) {
        double theirs = (int16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
        signal += (double)ours[i].left * ours[i].left;
        noise += (ours[i].left - theirs) * (ours[i].left - theirs);
    }
    // The + 1 keeps the division defined when both decoders agree exactly. 25 dB means that the
    // signal has about 316 times the power of the difference.
    double snr = 10.0 * log10(signal / (noise + 1.0));
    EXPECT_GT(snr, 25.0);
    // Our decoding of our own encoding follows the tone closely.
    double error = 0.0, power = 0.0;
    for (uint32_t i = 0; i < count; i++) {
        error += ((double)ours[i].left - tone[i]) * ((double)ours[i].left - tone[i]);
        power += (double)tone[i] * tone[i];
    }
    EXPECT_GT(10.0 * log10(power / (error + 1.0)), 25.0);
    printf("ffmpeg: %zu samples, SNR %.1f dB against ours\n", theirs_count, snr);
}
