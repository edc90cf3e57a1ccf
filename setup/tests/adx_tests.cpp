// The ADX encoder and the music made from the collection's tracks: frames as the sound module
// decodes them, ffmpeg's decoding, the offsets, the soft limiter and the failures.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "setup/adx.h"
#include "setup/import_internal.h"
#include "setup/tests/setup_test_support.h"
#include "sound/snd_internal.h"

namespace {

using namespace setup_test;

// Checks the encoder and the track import against the sound module's own decoder and, more
// loosely, against ffmpeg. The encoder tests compare scales, codes, history and block errors; the
// limiter test sweeps import_track_sample; the TrackMaking tests stage an import of one track and
// look at the file or the failure it leaves. module_decoding resets the module before and after
// its work, so that one stream's state does not reach the next, and snr measures how close two
// decodings are.
TEST(AdxEncode, ASilentBlockOnSilentHistoryStoresScaleZeroAndCodesZero) {
    const int32_t zeros[32] = {};
    int32_t h1 = 0, h2 = 0;
    int8_t codes[32];
    EXPECT_EQ(adx_encode_block(zeros, 1, 4000, -2000, &h1, &h2, codes), 0u);
    for (int8_t c : codes)
        EXPECT_EQ(c, 0);
    const int16_t silence[32] = {};
    uint8_t frame[18];
    // Filled with a value other than 0, so that the zeros found afterwards must have been written
    // by the encoder.
    memset(frame, 0xEE, sizeof frame);
    adx_encode(silence, 32, 1, 4000, -2000, 1, frame);
    for (uint8_t b : frame)
        EXPECT_EQ(b, 0);
}

TEST(AdxEncode, EqualErrorsKeepTheScaleTriedFirst) {
    // Without prediction, one sample of 105: the estimate is 105 / 7 + 1 = 16, and of the scales
    // 12 to 28 both 15 (m = -1) and 21 (m = 5) code it exactly; 15 is tried first.
    int16_t block[32] = {105};
    uint8_t frame[18];
    adx_encode(block, 32, 1, 0, 0, 1, frame);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[1], 14) << "scale 15 stored as 14";
    EXPECT_EQ(frame[2], 0x70) << "the earlier sample's code (7) in the high nibble";
    for (int i = 3; i < 18; i++)
        EXPECT_EQ(frame[i], 0);
    int32_t x[32] = {105};
    int32_t h1 = 0, h2 = 0;
    int8_t codes[32];
    // Shows that the tie is real: scale 21 codes 105 as 5 * 21 with no error, so the frame above
    // kept 15 by order and not by a smaller error.
    EXPECT_EQ(adx_encode_block(x, 21, 0, 0, &h1, &h2, codes), 0u);
    EXPECT_EQ(codes[0], 5);
}

// A stream the sound module reads: AdxBuilder's head (cutoff 500 Hz), the frames, an end frame a
// channel.
std::vector<uint8_t> adx_file(uint32_t channels, uint32_t rate, uint32_t samples,
                              const std::vector<uint8_t>& frames) {
    AdxBuilder file;
    file.channels = channels;
    file.rate = rate;
    file.cutoff = 500;
    file.total_samples = samples;
    // A frame is 18 bytes, two of scale and sixteen holding 32 codes of four bits. The frames are
    // passed on in their stored order, the channels taking turns.
    for (size_t at = 0; at + 18 <= frames.size(); at += 18)
        file.frames.emplace_back(frames.begin() + at, frames.begin() + at + 18);
    return file.build();
}

// Every sample the sound module decodes from a stream, per channel.
std::vector<std::vector<int32_t>> module_decoding(const std::vector<uint8_t>& file,
                                                  std::vector<std::vector<int32_t>>* history = nullptr) {
    snd_test_reset();
    snd_lock();
    uint8_t* image = static_cast<uint8_t*>(malloc(file.size()));
    memcpy(image, file.data(), file.size());
    snd_music_open_adx("test.adx", image, file.size(), 0.0);
    SoundMusic& mu = snd_module.music;
    std::vector<std::vector<int32_t>> out(mu.channels);
    if (history) history->assign(mu.channels, {});
    // Decodes frame by frame until the module has no image or reports that no frame is left; each
    // round gives 32 samples a channel.
    while (mu.image && snd_adx_decode_frame()) {
        for (uint32_t c = 0; c < mu.channels; c++) {
            out[c].insert(out[c].end(), mu.decoded[c], mu.decoded[c] + 32);
            // Two values are kept per frame, so the history after frame b stands at 2 * b and 2 *
            // b + 1.
            if (history) {
                (*history)[c].push_back(mu.history[c][0]);
                (*history)[c].push_back(mu.history[c][1]);
            }
        }
    }
    snd_unlock();
    snd_test_reset();
    return out;
}

TEST(AdxEncode, TheSoundModuleDecodesWhatTheEncoderDecodedSampleForSample) {
    const uint32_t samples = 3000, channels = 2, rate = 44100;
    int32_t k1, k2;
    adx_coefficients(500, rate, &k1, &k2);
    std::vector<int16_t> input(samples * channels);
    for (uint32_t i = 0; i < samples; i++) {
        // The sum peaks below 17000, well inside 16 bits, and the right channel has another pitch
        // and phase, so that swapped channels would show.
        input[2 * i] = int16_t(lrint(14000 * sin(i * 0.031) + 3000 * sin(i * 0.47)));
        input[2 * i + 1] = int16_t(lrint(20000 * sin(i * 0.013 + 1.0)));
    }
    // Rounded up to whole frames: 3000 samples give 94 frames, or 3008 samples, the last eight
    // being silence. Two channels then need 94 * 2 * 18 = 3384 bytes.
    const uint32_t frames = (samples + 31) / 32;
    std::vector<uint8_t> data(frames * channels * 18);
    adx_encode(input.data(), samples, channels, k1, k2, frames, data.data());
    std::vector<std::vector<int32_t>> history;
    const std::vector<std::vector<int32_t>> decoded =
        module_decoding(adx_file(channels, rate, samples, data), &history);
    ASSERT_EQ(decoded.size(), channels);
    ASSERT_EQ(decoded[0].size(), frames * 32);
    // The encoder's history, frame by frame, against the module's, and its block errors against
    // the module's decoding of the block.
    int32_t h[2][2] = {};
    for (uint32_t b = 0; b < frames; b++) {
        for (uint32_t c = 0; c < channels; c++) {
            // The channels alternate frame by frame: block 1 of channel 1 is frame 3 and starts at
            // byte 54.
            const uint8_t* frame = &data[(b * channels + c) * 18];
            const int32_t scale = (frame[0] << 8 | frame[1]) + 1;
            int32_t x[32];
            for (uint32_t i = 0; i < 32; i++) {
                const uint32_t k = b * 32 + i;
                x[i] = k < samples ? input[k * channels + c] : 0;
            }
            int8_t codes[32];
            // Encodes the block again with the scale read from the frame. h carries over from
            // block to block, as the prediction does, so the blocks must be taken in order.
            const uint64_t error = adx_encode_block(x, scale, k1, k2, &h[c][0], &h[c][1], codes);
            uint64_t module_error = 0;
            for (uint32_t i = 0; i < 32; i++) {
                const int64_t e = x[i] - decoded[c][b * 32 + i];
                module_error += uint64_t(e * e);
                // The even sample has the high nibble, the odd one the low. The four bits are
                // signed: 9 stands for 9 - 16 = -7.
                const int nibble = i & 1 ? frame[2 + i / 2] & 0xF : frame[2 + i / 2] >> 4;
                ASSERT_EQ(int8_t(nibble >= 8 ? nibble - 16 : nibble), codes[i])
                    << "frame " << b << " sample " << i;
            }
            ASSERT_EQ(module_error, error) << "frame " << b;
            ASSERT_EQ(history[c][2 * b], h[c][0]) << "frame " << b;
            ASSERT_EQ(history[c][2 * b + 1], h[c][1]) << "frame " << b;
        }
    }
}

TEST(ImportTrackSample, PeaksBendSmoothlyBelowTheTopAndTheKneePassesUnchanged) {
    EXPECT_EQ(import_track_sample(29490.3), 29490);
    EXPECT_EQ(import_track_sample(-29490.3), -29490);
    EXPECT_EQ(import_track_sample(1000.4), 1000);
    // Rules out rounding halves away from zero, which would give -1001.
    EXPECT_EQ(import_track_sample(-1000.5), -1000);
    EXPECT_EQ(import_track_sample(1e9), 32767);
    // The limit is the same on both sides: the lowest value is -32767, not -32768.
    EXPECT_EQ(import_track_sample(-1e9), -32767);
    int previous = import_track_sample(29000.0);
    // Walks the input up by 1 at a time through the bend; the output may stand still or rise by 1,
    // but not fall or skip.
    for (double y = 29000.0; y < 70000.0; y += 1.0) {
        const int v = import_track_sample(y);
        ASSERT_GE(v, previous) << y;
        ASSERT_LE(v - previous, 1) << y; // no step: the bend is smooth
        ASSERT_LE(v, 32767) << y;
        previous = v;
    }
    // 40000 lies above the 16-bit range but must land between 32000 and 32767, which a plain cut
    // at the top would not give.
    EXPECT_LT(import_track_sample(40000.0), 32767);
    EXPECT_GT(import_track_sample(40000.0), 32000);
}

// The standard collection's tracks, made through a staged import.
struct TrackMaking : ::testing::Test {
    TestCollection collection = standard_collection();
    // Stages an import with this one track and returns the file it wrote, empty when there is
    // none. failure receives the import's message, or an empty string on success.
    std::vector<uint8_t> make(const TestTrack& track, std::string* failure = nullptr) {
        TestRecipe recipe;
        recipe.tracks = {track};
        StagedImport stage(recipe, {});
        import_make_track(stage.item(track.name));
        if (failure) *failure = import_failed() ? narrow(import_state.message) : "";
        return stage.output(track.name);
    }
};

// Signal to noise in decibels over a range, cut to the shorter signal. An error of 1% of the
// amplitude gives about 40 dB.
double snr(const std::vector<int32_t>& reference, const std::vector<int32_t>& other, size_t from,
           size_t count) {
    double signal = 0, noise = 0;
    for (size_t i = from; i < from + count && i < reference.size() && i < other.size(); i++) {
        signal += double(reference[i]) * reference[i];
        noise += (double(reference[i]) - other[i]) * (double(reference[i]) - other[i]);
    }
    // The 1 keeps equal signals from dividing by zero. A range that holds no samples gives the
    // logarithm of 0, minus infinity, which fails the thresholds used here.
    return 10 * log10(signal / (noise + 1.0));
}

TEST_F(TrackMaking, TheFileIsHeadFramesAndTailAndFfmpegHearsIt) {
    for (const TestTrack& track : collection.recipe.tracks) {
        SCOPED_TRACE(track.name);
        std::string failure;
        const std::vector<uint8_t> made = make(track, &failure);
        ASSERT_EQ(failure, "");
        ASSERT_EQ(made.size(), track.output_size);
        EXPECT_TRUE(std::equal(track.head.begin(), track.head.end(), made.begin()));
        EXPECT_TRUE(std::equal(track.tail.begin(), track.tail.end(),
                               made.begin() + track.head_length + track.frame_bytes));
        const std::vector<std::vector<int32_t>> ours = module_decoding(made);
        ASSERT_EQ(ours.size(), track.channels);
        // Frame bytes to samples per channel: 3600 bytes of stereo are 3600 / 36 = 100 frames, or
        // 3200 samples.
        ASSERT_EQ(ours[0].size(), track.frame_bytes / (18 * track.channels) * 32);

        test_files::TempFolder folder("adx");
        test_write_file(folder / "made.adx", made);
        ASSERT_EQ(unix_command("/usr/bin/ffmpeg -nostdin -v error -y -f adx -i '" +
                               test_files::unix_path(folder / "made.adx") + "' -f s16le -c:a pcm_s16le '" +
                               test_files::unix_path(folder / "made.raw") + "'"),
                  0);
        const std::vector<uint8_t> raw = test_read_file(folder / "made.raw");
        // ffmpeg writes 16-bit samples, low byte first, with the channels interleaved. Only the
        // first channel is taken: in stereo, sample 1 starts at byte 4.
        std::vector<int32_t> theirs(raw.size() / 2 / track.channels);
        for (size_t i = 0; i < theirs.size(); i++)
            theirs[i] = int16_t(raw[2 * i * track.channels] | raw[2 * i * track.channels + 1] << 8);
        // The lengths may differ by two frames of 32 samples.
        EXPECT_NEAR(double(theirs.size()), double(track.samples_per_channel), 64.0);
        // ffmpeg rounds the coefficients and leaves out the scale's + 1: a loose check.
        const double figure = snr(ours[0], theirs, 0, track.samples_per_channel);
        printf("%s: ffmpeg's decoding against the sound module's: SNR %.1f dB\n", track.name.c_str(), figure);
        EXPECT_GT(figure, 20.0);
    }
}

TEST_F(TrackMaking, APositiveOffsetStartsWithSilenceAndANegativeOneTakesLaterSamples) {
    TestTrack track = collection.recipe.tracks[0]; // mono, offset 500
    const std::vector<int32_t> late = module_decoding(make(track))[0];
    // 500 samples of silence fill fifteen frames and 20 samples of the sixteenth; that one also
    // holds music, whose coding error may spread over it, so it is not checked.
    for (int i = 0; i < 480; i++) // fifteen whole frames of nothing
        ASSERT_EQ(late[i], 0) << i;
    track.offset = 0;
    const std::vector<int32_t> plain = module_decoding(make(track))[0];
    track.offset = -1000;
    const std::vector<int32_t> early = module_decoding(make(track))[0];
    // An offset of -1000 starts the track at its sample 1000, so dropping the first 1000 plain
    // samples should line the two up.
    std::vector<int32_t> plain_from_1000(plain.begin() + 1000, plain.end());
    // The moved music falls on other frame borders, 1000 being 31 * 32 + 8, so the codes differ
    // and only closeness can be asked. The first 100 samples are left out, as the two start from
    // different histories.
    const double early_figure = snr(plain_from_1000, early, 100, 40000);
    std::vector<int32_t> late_shifted(late.begin() + 500, late.end());
    const double late_figure = snr(plain, late_shifted, 100, 40000);
    printf("offset -1000 against offset 0 moved by 1000: SNR %.1f dB; +500 moved back: %.1f dB\n",
           early_figure, late_figure);
    EXPECT_GT(early_figure, 40.0); // one sample astray would give about 26 dB
    EXPECT_GT(late_figure, 40.0);
}

TEST_F(TrackMaking, FailuresGiveTheirReasonAndWriteNothing) {
    // Each case spoils one property of a fresh copy of the first track, so the reason in the
    // message can come from that change alone.
    struct Case {
        const char* what;
        void (*spoil)(TestTrack& t);
        const char* reason;
    } cases[] = {
        {"a stereo entry with a mono track", [](TestTrack& t) { t.channels = 2; },
         "its track cannot be decoded"},
        {"a mono entry with a stereo track", [](TestTrack& t) { t.ogg = media("stereo.ogg"); },
         "its track cannot be decoded"},
        {"an output rate of 0", [](TestTrack& t) { t.rate = 0; }, "its settings"},
        {"a head longer than the stored head",
         [](TestTrack& t) { t.head_length = uint32_t(t.head.size()) + 1; }, "its settings"},
        {"an output shorter than head and frames", [](TestTrack& t) { t.output_size = t.frame_bytes; },
         "its track cannot be decoded"},
        {"no track file", [](TestTrack& t) { t.file_prefix = "1"; }, "its track is missing"},
        {"a track that is no Ogg Vorbis", [](TestTrack& t) { t.ogg = media("pcm.wav"); },
         "its track cannot be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestTrack track = collection.recipe.tracks[0];
        c.spoil(track);
        std::string failure;
        // An empty result shows that the failed import left no output behind.
        EXPECT_TRUE(make(track, &failure).empty());
        EXPECT_EQ(failure, "Making ADX_T01.BIN from the collection failed (" + std::string(c.reason) + ").");
    }
    // A track file that cannot be read.
    TestRecipe recipe;
    recipe.tracks = {collection.recipe.tracks[0]};
    StagedImport stage(recipe, {});
    // Opened with no sharing, so that another attempt to open the file fails while this handle is
    // held; the import must run before it is closed.
    HANDLE held = CreateFileA((stage.music() + "\\01_snd_t01.sngw").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    import_make_track(stage.item("ADX_T01.BIN"));
    CloseHandle(held);
    EXPECT_EQ(narrow(import_state.message),
              "Making ADX_T01.BIN from the collection failed (its track cannot be read).");
}

} // namespace
