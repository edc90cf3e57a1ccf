// Voices and the mixer: which voice a tone takes, level, pan and pitch, loops, release, the
// channel volume, the level table's bounds, and the frame loop's stop, hold and freeze.
#include "sound/tests/snd_test_support.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

// Resets the module before each test, so the first note of a test is expected in voice 0 and the
// first sequence in slot 0.
class SoundVoiceTest : public ::testing::Test {
  protected:
    void SetUp() override { snd_test_reset(); }
};

// Adds up the flags, which works as a count because active is 0 or 1.
int active_voices(void) {
    int n = 0;
    for (const SoundVoice& v : snd_module.voices)
        n += v.active;
    return n;
}

// A bank whose tones all use sample 0 (value samples, the given loop); sequences of group 1.
struct VoiceBank {
    DtpkBuilder builder;
    VoiceBank(std::vector<int16_t> values, uint16_t loop_start = 0, uint16_t loop_end = 0) {
        TestSampleData s;
        s.data = test_pcm16(values);
        s.loop_start = loop_start;
        s.loop_end = loop_end;
        builder.samples.push_back(s);
    }
    // The reference points into the tones vector and the next call may move it, so chain the
    // setters at once and do not keep it.
    TestTone& tone() {
        builder.tones.push_back(TestTone().sample(0).attenuation(15).level(254).release(31));
        return builder.tones.back();
    }
    // Builds and loads the bank from what the builder holds now, so tones and the level table must
    // be set before this call. Sequences are numbered by their place in events, starting at 0.
    void sequences(std::vector<std::vector<uint8_t>> events, int port = 3) {
        TestGroup g;
        g.group = 1;
        g.sequences = std::move(events);
        builder.groups.push_back(g);
        std::vector<uint8_t> image = builder.build();
        snd_build_bank(image.data(), image.size(), port);
    }
};

// Starts all the notes at the same moment on channels 0 to 15 in turn. Only the last carries a
// delay, 60 seconds, which keeps the sequence running while a test looks at it.
std::vector<uint8_t> notes(int count, int tone, int velocity = 100) {
    std::vector<uint8_t> e;
    for (int i = 0; i < count; i++)
        test_note(e, i & 15, tone, velocity, i + 1 < count ? -1 : 60000);
    return e;
}

std::vector<int16_t> constant(uint32_t n, int16_t value) {
    return std::vector<int16_t>(n, value);
}

} // namespace

// The first command fills 48 voices and nothing is mixed, so none can end. The two notes of the
// second command must then take over voices 0 and 1 in order, while voice 2 keeps the first
// command's serial.
TEST_F(SoundVoiceTest, StartsWalkAroundTheVoicesWhenAllAreBusy) {
    VoiceBank bank(constant(50000, 1000));
    bank.tone().never_loop();
    bank.sequences({notes(48, 0), notes(2, 0)});
    uint32_t first = snd_handle_message(test_start_word(0, 1, 0));
    ASSERT_EQ(active_voices(), 48);
    uint32_t second = snd_handle_message(test_start_word(0, 1, 1));
    EXPECT_EQ(snd_module.voices[0].serial, second);
    EXPECT_EQ(snd_module.voices[1].serial, second);
    EXPECT_EQ(snd_module.voices[2].serial, first);
}

// Voices 3 and 20 are both releasing. The first new note must take 20 and the second 3, which also
// shows that a voice taken over no longer counts as releasing.
TEST_F(SoundVoiceTest, ANewStartTakesTheHighestNumberedReleasingVoice) {
    VoiceBank bank(constant(50000, 1000));
    bank.tone().never_loop();
    bank.sequences({notes(48, 0), notes(1, 0), notes(1, 0)});
    snd_handle_message(test_start_word(0, 1, 0));
    snd_voice_release(&snd_module.voices[3]);
    snd_voice_release(&snd_module.voices[20]);
    uint32_t a = snd_handle_message(test_start_word(0, 1, 1));
    EXPECT_EQ(snd_module.voices[20].serial, a);
    uint32_t b = snd_handle_message(test_start_word(0, 1, 2));
    EXPECT_EQ(snd_module.voices[3].serial, b);
}

TEST_F(SoundVoiceTest, LevelAttenuationAndPanGiveEachSidesGain) {
    struct Case {
        uint8_t pan;
        int port_pan;
        uint8_t attenuation;
        double left_db; // relative to the velocity's level; -1000 = silent
        double right_db;
    };
    // A step is 3 dB. In the pan byte the low nibble counts the steps and 0x10 picks the right
    // side instead of the left; nibble 15 is silence. Pan 0x80 follows the port's pan, where four
    // values make a step: 100 lies 36 above the centre of 64, so the left side drops 9 steps, or
    // 27 dB.
    const Case cases[] = {
        {0x00, 64, 15, 0, 0},      {0x05, 64, 15, -15, 0},      {0x15, 64, 15, 0, -15},
        {0x0F, 64, 15, -1000, 0},  {0x1F, 64, 15, 0, -1000},    {0x00, 64, 14, -3, -3},
        {0x00, 64, 1, -42, -42},   {0x00, 64, 0, -1000, -1000}, {0x80, 64, 15, 0, 0},
        {0x80, 127, 15, -1000, 0}, {0x80, 100, 15, -27, 0},     {0x80, 0, 15, 0, -1000},
        {0x80, 7, 15, 0, -1000},   {0x80, 8, 15, 0, -42},       {0x80, 60, 15, 0, -3},
    };
    const double level = 100.0 * 100.0 / 16129.0; // velocity 100, no level table
    for (const Case& c : cases) {
        // Each case starts from a fresh module, so its note lands in voice 0 again.
        snd_test_reset();
        VoiceBank bank(constant(1000, 1000));
        bank.tone().pan(c.pan).attenuation(c.attenuation);
        bank.sequences({notes(1, 0)}, 2);
        // The port's pan is set before the start, because the gains are checked straight after it
        // with no mixing between.
        snd_handle_message(test_control_word(2, 0, 0x2A, c.port_pan));
        snd_handle_message(test_start_word(0, 1, 0));
        const SoundVoice& v = snd_module.voices[0];
        ASSERT_EQ(v.active, 1);
        // Silence is compared with an exact 0, not with a very small power of ten.
        auto gain = [&](double db) { return db <= -1000 ? 0.0 : level * pow(10.0, db / 20.0); };
        EXPECT_NEAR(v.left_gain, gain(c.left_db), 1e-6) << "pan " << (int)c.pan << " port pan " << c.port_pan;
        EXPECT_NEAR(v.right_gain, gain(c.right_db), 1e-6)
            << "pan " << (int)c.pan << " port pan " << c.port_pan;
    }
}

TEST_F(SoundVoiceTest, TransposeAndFineTuningSetTheStep) {
    struct Case {
        int8_t semitones;
        uint8_t fine;
        double step;
    };
    // Twelve semitones double or halve the step. Fine tuning counts in 64ths of a semitone, so 32
    // is half a semitone, 2^(0.5 / 12).
    const Case cases[] = {
        {0, 0, 1.0}, {12, 0, 2.0}, {-12, 0, 0.5}, {0, 32, pow(2.0, 0.5 / 12.0)}, {7, 0, pow(2.0, 7 / 12.0)}};
    for (const Case& c : cases) {
        snd_test_reset();
        VoiceBank bank(constant(1000, 1000));
        bank.tone().transpose(c.semitones).fine(c.fine);
        bank.sequences({notes(1, 0)});
        snd_handle_message(test_start_word(0, 1, 0));
        EXPECT_DOUBLE_EQ(snd_module.voices[0].step, c.step) << (int)c.semitones << " " << (int)c.fine;
    }
}

// The sample is loud, so the zeros come from the attenuation alone. The voice still moves through
// its 100 samples: it is active after 98 frames and gone after 100.
TEST_F(SoundVoiceTest, ASilentToneStillTakesAVoiceAndEndsWithItsSample) {
    VoiceBank bank(constant(100, 20000));
    bank.tone().attenuation(0).never_loop();
    bank.sequences({notes(1, 0)});
    snd_handle_message(test_start_word(0, 1, 0));
    EXPECT_EQ(active_voices(), 1);
    std::vector<int16_t> out = test_mix(98);
    for (int16_t s : out)
        ASSERT_EQ(s, 0);
    EXPECT_EQ(active_voices(), 1);
    test_mix(2);
    EXPECT_EQ(active_voices(), 0);
}

TEST_F(SoundVoiceTest, OnlyLoopsLongerThanSixtyFourSamplesLoop) {
    struct Case {
        uint16_t loop_end;
        int loops;
    };
    // With the loop start at 100, an end of 164 gives 64 samples and does not loop, while 165
    // gives 65 and does. After 5000 frames a voice that plays its 1000 samples once has ended, so
    // the active count equals the loops flag.
    for (const Case& c : {Case{164, 0}, Case{165, 1}}) {
        snd_test_reset();
        VoiceBank bank(constant(1000, 1000), 100, c.loop_end);
        bank.tone();
        bank.sequences({notes(1, 0)});
        snd_handle_message(test_start_word(0, 1, 0));
        EXPECT_EQ(snd_module.voices[0].loops, c.loops);
        test_mix(5000);
        EXPECT_EQ(active_voices(), c.loops) << "loop end " << c.loop_end;
    }
}

TEST_F(SoundVoiceTest, AStepLongerThanTheLoopStaysInsideIt) {
    // Only the loop holds sound; any read outside it would bring in the zeros around it.
    std::vector<int16_t> values(400, 0);
    // The non-zero values reach from 99 to 169, slightly beyond the loop of 100 to 166, so a read
    // of a direct neighbour still gives 1000.
    for (int i = 99; i < 170; i++)
        values[i] = 1000;
    VoiceBank bank(values, 100, 166);
    // 127 semitones and 63/64 give a step of about 1624 samples, many times the 66-sample loop, so
    // each frame must wrap over several lengths at once.
    bank.tone().transpose(127).fine(63);
    bank.sequences({notes(1, 0, 127)});
    snd_handle_message(test_start_word(0, 1, 0));
    const SoundVoice& v = snd_module.voices[0];
    ASSERT_GT(v.step, 1000.0);
    test_mix(1); // position 0 lies before the loop
    std::vector<int16_t> first = test_mix(1);
    for (int frame = 0; frame < 2000; frame++) {
        std::vector<int16_t> out = test_mix(1);
        ASSERT_EQ(v.active, 1);
        ASSERT_EQ(out[0], first[0]) << "frame " << frame << " read outside the loop";
        ASSERT_EQ(out[1], first[1]);
    }
    // Without this, a voice that was silent throughout would pass the comparisons above.
    EXPECT_NE(first[0], 0);
}

TEST_F(SoundVoiceTest, ChannelVolumeScalesThroughTheLevelTableWithoutStopping) {
    struct Case {
        int volume;
        double share;
    };
    // Every table byte 255: full volume gives L = 252, volume 64 gives L = 128.
    const double full = pow(10.0, -0.375 * 1 / 20.0);
    // The share is relative to full volume, since left_gain already contains the full-volume
    // level. For volume 64, L = 128 gives (255 - 128) >> 1 = 63 steps of 0.375 dB against 1 step
    // at full.
    const Case cases[] = {{127, 1.0}, {0, 0.0}, {64, pow(10.0, -0.375 * 63 / 20.0) / full}};
    for (const Case& c : cases) {
        snd_test_reset();
        VoiceBank bank(constant(20000, 10000));
        bank.builder.level_table.assign(128 * 128, 255);
        bank.tone().never_loop();
        bank.sequences({notes(1, 0)}, 4);
        snd_handle_message(test_control_word(4, 0, 0x07, c.volume));
        snd_handle_message(test_start_word(0, 1, 0));
        const SoundVoice& v = snd_module.voices[0];
        std::vector<int16_t> out = test_mix(100);
        // Index 20 is the left sample of frame 10. A difference of 1 is allowed for rounding.
        EXPECT_NEAR(out[20], (int32_t)((float)10000 * v.left_gain * (float)c.share), 1) << c.volume;
        // Volume 0 silences the voice but must not end it.
        EXPECT_EQ(active_voices(), 1);
    }
}

TEST_F(SoundVoiceTest, LevelTableReadsStayInsideTheBank) {
    // A bank image whose table word T is set by each case; the table bytes hold 200.
    struct Case {
        uint32_t table;
        uint32_t length;
        int a, b;
        int from_table;
    };
    // The table needs 132 bytes from its offset, a 4-byte head and 128 more, and the product index
    // must also lie inside the bank. For 1 * 100 the byte is at 96 + 4 + 100 = 200, inside 300;
    // 127 * 127 = 16129 is far outside. 0xFFFFFF80 + 132 wraps to 4 in 32 bits and would look
    // valid.
    const Case cases[] = {
        {96, 20000, 127, 127, 1},      // the whole 128 x 128 products lie inside
        {96, 300, 1, 100, 1},          // a product index inside a short table
        {96, 300, 127, 127, 0},        // a product index past the bank's end
        {296 - 132, 296, 1, 1, 1},     // the table's head just fits
        {296 - 131, 296, 1, 1, 0},     // one byte short
        {0xFFFFFF80u, 20000, 1, 1, 0}, // an offset whose 32-bit sum would wrap
        {0xFFFFFFFFu, 20000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image(c.length, 200);
        image[40] = (uint8_t)c.table;
        image[41] = (uint8_t)(c.table >> 8);
        image[42] = (uint8_t)(c.table >> 16);
        image[43] = (uint8_t)(c.table >> 24);
        SoundBank bank{};
        bank.image = image.data();
        bank.length = c.length;
        float gain = snd_level_gain(&bank, c.a, c.b, 127, 127);
        // Table byte 200: 199, 198 and 197 through the three products.
        float expected = c.from_table ? (float)pow(10.0, -0.375 * ((255 - 197) >> 1) / 20.0)
                                      : (float)(c.a * c.a) / 16129.0f;
        EXPECT_FLOAT_EQ(gain, expected) << "table " << c.table << " length " << c.length;
    }
}

TEST_F(SoundVoiceTest, EffectsVolumeGivesTheSquareLawGain) {
    struct Case {
        int volume;
        float gain;
    };
    // The gain is (0.04 * volume) squared: 10 gives 0.4 * 0.4 = 0.16, and half the volume gives a
    // quarter of that.
    for (const Case& c : {Case{10, 0.16f}, Case{5, 0.04f}, Case{0, 0.0f}, Case{1, 0.0016f}}) {
        snd_set_volumes(c.volume, c.volume, 0);
        EXPECT_FLOAT_EQ(snd_controls.effects_gain, c.gain) << c.volume;
        EXPECT_FLOAT_EQ(snd_controls.music_gain, c.gain) << c.volume;
    }
}

// The multiplier is applied per frame, at 44.1 frames per millisecond, and takes the envelope down
// by 11.05 nepers over the release time. A time of 2 ms is raised to 3, which makes 132.3 frames
// and a multiplier of about 0.92.
TEST_F(SoundVoiceTest, ReleaseTimesBelowThreeMillisecondsCountAsThree) {
    SoundVoice v{};
    v.release_time = 2.0;
    snd_voice_release(&v);
    EXPECT_EQ(v.release_multiplier, (float)exp(-11.05 / (3.0 * 44.1)));
    v.release_time = 790.0;
    snd_voice_release(&v);
    EXPECT_EQ(v.release_multiplier, (float)exp(-11.05 / (790.0 * 44.1)));
}

TEST_F(SoundVoiceTest, AReleasingVoiceEndsWhenItsEnvelopeFallsBelowTheFloor) {
    // The sample is far longer than the release, so only the envelope can end the voice.
    VoiceBank bank(constant(200000, 1000));
    bank.tone().never_loop().release(31); // 790 ms
    bank.sequences({notes(1, 0)});
    snd_handle_message(test_start_word(0, 1, 0));
    snd_handle_message(0x000100A0u);
    // ln(1 / 0.0005) = 7.6 nepers of the 11.05 that 790 ms take.
    test_mix((uint32_t)(790 * 44.1 * 7.6 / 11.05) - 100);
    EXPECT_EQ(active_voices(), 1);
    test_mix(200);
    EXPECT_EQ(active_voices(), 0);
}

// Tones 0 and 1 share group 5 and tone 2 has group 6. Tones 0 and 2 start together in voices 0 and
// 1; tone 1 follows 10 ms later, at 441 frames, in voice 2. It must release voice 0 alone. A
// multiplier of 1.0 means not releasing.
TEST_F(SoundVoiceTest, AnExclusiveToneReleasesTheVoicesOfItsGroup) {
    VoiceBank bank(constant(50000, 1000));
    bank.tone().exclusive(5).never_loop();
    bank.tone().exclusive(5).never_loop();
    bank.tone().exclusive(6).never_loop();
    std::vector<uint8_t> e;
    test_note(e, 0, 0, 100, -1);
    test_note(e, 0, 2, 100, 10);
    test_note(e, 0, 1, 100, 1000);
    bank.sequences({e});
    snd_handle_message(test_start_word(0, 1, 0));
    test_mix(500);
    EXPECT_LT(snd_module.voices[0].release_multiplier, 1.0f);
    EXPECT_EQ(snd_module.voices[1].release_multiplier, 1.0f) << "another group";
    EXPECT_EQ(snd_module.voices[2].release_multiplier, 1.0f);
}

TEST_F(SoundVoiceTest, StopHoldAndFreezeActOnTheGamesSoundsButNotTheKeptOnes) {
    VoiceBank bank(constant(100000, 1000));
    bank.tone().never_loop();
    bank.sequences({notes(1, 0), notes(1, 0)});
    // The keep flag counts at the moment a sound starts, so it is on for the first command only.
    snd_set_keep_new_sounds(1);
    snd_handle_message(test_start_word(0, 1, 0));
    snd_set_keep_new_sounds(0);
    snd_handle_message(test_start_word(0, 1, 1));
    SoundVoice* kept = &snd_module.voices[0];
    SoundVoice* game = &snd_module.voices[1];
    SoundSequence* game_sequence = &snd_module.sequences[1];

    // The freeze stops the game's voice and its sequence's delay, while the kept voice plays on
    // through the same 100 frames.
    snd_set_game_frozen(1);
    int32_t delay = game_sequence->delay;
    test_mix(100);
    EXPECT_EQ(kept->position, 100.0);
    EXPECT_EQ(game->position, 0.0);
    EXPECT_EQ(game_sequence->delay, delay);
    snd_set_game_frozen(0);

    // Unlike the freeze, the hold stops the kept voice too: both positions stay where they were
    // and go on from there once it is lifted.
    snd_hold_game_sounds(1);
    EXPECT_EQ(kept->held, 1);
    EXPECT_EQ(game_sequence->held, 1);
    test_mix(100);
    EXPECT_EQ(kept->position, 100.0);
    EXPECT_EQ(game->position, 0.0);
    snd_hold_game_sounds(0);
    test_mix(100);
    EXPECT_EQ(kept->position, 200.0);
    EXPECT_EQ(game->position, 100.0);

    // Stopping ends the game's voice and sequence outright; the kept pair stays active.
    snd_stop_game_sounds();
    EXPECT_EQ(kept->active, 1);
    EXPECT_EQ(game->active, 0);
    EXPECT_EQ(game_sequence->active, 0);
    EXPECT_EQ(snd_module.sequences[0].active, 1);
}

TEST_F(SoundVoiceTest, MonoHalvesTheSumOfBothSidesAndTheMixClamps) {
    VoiceBank bank(constant(10000, 12000));
    bank.tone().never_loop().pan(0x0F); // right only
    bank.tone().never_loop().pan(0x1F); // left only
    std::vector<uint8_t> e;
    // Velocity 127 gives a gain of 1, so each voice adds its full 12000 to one side.
    test_note(e, 0, 0, 127, -1);
    for (int i = 0; i < 4; i++)
        test_note(e, 0, 1, 127, i < 3 ? -1 : 1000);
    bank.sequences({e});
    snd_handle_message(test_start_word(0, 1, 0));
    std::vector<int16_t> stereo = test_mix(1);
    EXPECT_EQ(stereo[0], 32767) << "four left voices of 12000 clamp";
    EXPECT_EQ(stereo[1], 12000);
    snd_set_volumes(10, 10, 1);
    EXPECT_EQ(snd_controls.mono, 1);
    // Setting volume 10 brought the gain down to 0.16; it goes back to 1 so that the sums stay in
    // whole samples.
    snd_controls.effects_gain = 1.0f;
    std::vector<int16_t> mono = test_mix(1);
    // (48000 + 12000) / 2 = 30000 fits in 16 bits. Clamping the left side first would give (32767
    // + 12000) / 2 = 22383.
    EXPECT_EQ(mono[0], (4 * 12000 + 12000) / 2) << "halved before the clamp";
    EXPECT_EQ(mono[1], mono[0]);
}
