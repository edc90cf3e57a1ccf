// DTPK banks: building, the bounds of every table, ports and freeing, sample decoding (the
// ADPCM checked against ffmpeg's decoder), and the online pages' notification bank.
#include "sound/tests/snd_test_support.h"
#include "base/bytes.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

class SoundBankTest : public ::testing::Test {
  protected:
    void SetUp() override { snd_test_reset(); }
};

void build(const std::vector<uint8_t>& image, int port) {
    snd_build_bank(image.data(), image.size(), port);
}

// No end byte follows the note, so the sequence holds its slot for the whole wait. A wait of 60000
// ms keeps a bank in use for as long as a test needs.
std::vector<uint8_t> note_then_wait(int tone, int velocity, int64_t ms) {
    std::vector<uint8_t> e;
    test_note(e, 0, tone, velocity, ms);
    return e;
}

// The two-tone bank under an id, with sequences of one group.
DtpkBuilder looping_bank(uint32_t id, std::vector<std::vector<uint8_t>> sequences, uint8_t group = 1) {
    DtpkBuilder b = test_two_tone_builder();
    b.bank_id = id;
    TestGroup g;
    g.group = group;
    g.sequences = std::move(sequences);
    b.groups.push_back(g);
    return b;
}

const SoundBank* bank_with_id(uint32_t id) {
    for (const SoundBank& b : snd_module.banks) {
        // A slot without an image is passed over even if its id matches, so null means that the
        // bank was refused or has been freed.
        if (b.image && b.bank_id == id) return &b;
    }
    return nullptr;
}

// The decoded samples of sample 0 of the bank with that id.
std::vector<int16_t> decoded(uint32_t id) {
    SoundBank* bank = const_cast<SoundBank*>(bank_with_id(id));
    // The sample has to be decoded before its data is read. A missing bank, an empty sample table
    // or a failed decode gives an empty vector, which no test expects.
    if (!bank || bank->sample_count < 1 || !snd_decode_sample(bank, &bank->samples[0])) return {};
    return std::vector<int16_t>(bank->samples[0].data, bank->samples[0].data + bank->samples[0].length);
}

// The id stays at the builder's default, which the tests look up as 7. Attenuation 15 is the
// loudest setting; lower values reduce the level.
DtpkBuilder one_sample_bank(uint32_t format, std::vector<uint8_t> data) {
    DtpkBuilder b;
    TestSampleData s;
    s.format = format;
    s.data = std::move(data);
    b.samples = {s};
    b.tones.push_back(TestTone().sample(0).attenuation(15));
    return b;
}

} // namespace

TEST_F(SoundBankTest, ASecondBankOnThePortFadesTheFirstsLoopsAndTakesItsGroups) {
    // Group 1 is also in the second bank and group 2 is not, so the test sees one table entry
    // taken over and the other emptied.
    DtpkBuilder first = looping_bank(1, {note_then_wait(0, 100, 60000), note_then_wait(1, 100, 60000)});
    TestGroup other;
    other.group = 2;
    other.sequences = {note_then_wait(1, 100, 60000)};
    first.groups.push_back(other);
    build(first.build(), 3);
    snd_handle_message(test_start_word(0, 1, 0)); // voice 0 loops
    snd_handle_message(test_start_word(0, 1, 1)); // voice 1 plays once
    snd_handle_message(test_control_word(3, 2, 0x07, 50));
    // The pointer can still be read after the second build because voices and sequences keep this
    // bank in use; it only loses its port.
    const SoundBank* old_bank = bank_with_id(1);
    ASSERT_NE(old_bank, nullptr);

    build(looping_bank(2, {note_then_wait(1, 100, 60000)}).build(), 3);
    const SoundBank* new_bank = bank_with_id(2);
    ASSERT_NE(new_bank, nullptr);
    EXPECT_EQ(old_bank->port, -1);
    // 5 ms are 220.5 frames at 44100 Hz. A factor of e^(-11.05 / 220.5), about 0.951, on each
    // frame brings the level down to e^-11.05, about -96 dB, in that time.
    EXPECT_EQ(snd_module.voices[0].release_multiplier, (float)exp(-11.05 / 220.5)) << "a 5 ms fade";
    EXPECT_EQ(snd_module.voices[1].release_multiplier, 1.0f);
    EXPECT_EQ(snd_module.sequences[1].active, 1) << "its sequences play on";
    EXPECT_EQ(snd_module.channel_volumes[3][2], 127);
    EXPECT_EQ(snd_module.tables[0][1].bank, new_bank);
    EXPECT_EQ(snd_module.tables[0][2].bank, nullptr);

    // Still in use: kept through the next build; freed at the first build after its sounds end.
    build(looping_bank(3, {}, 9).build(), 4);
    EXPECT_NE(bank_with_id(1), nullptr);
    snd_stop_game_sounds();
    build(looping_bank(4, {}, 10).build(), 5);
    EXPECT_EQ(bank_with_id(1), nullptr);
    // The voice has to let go of the bank when it is freed, or it would point at an image that is
    // gone.
    EXPECT_EQ(snd_module.voices[1].bank, nullptr);
    // Bank 2 plays nothing by now, but it still owns port 3, and that alone keeps it.
    EXPECT_NE(bank_with_id(2), nullptr);
}

TEST_F(SoundBankTest, ALoopsFadeEndsItsVoiceAndTheBankIsFreedAtTheNextBuild) {
    build(looping_bank(1, {note_then_wait(0, 100, 60000)}).build(), 3);
    snd_handle_message(test_start_word(0, 1, 0));
    // Releasing the port fades the looping voice and leaves the sequence in its wait, so the
    // bank's two users end at different times.
    snd_release_port(3);
    test_mix(160); // e^(-11.05 / 220.5 x 152) falls below 0.0005
    EXPECT_EQ(snd_module.voices[0].active, 0);
    EXPECT_EQ(snd_module.sequences[0].active, 1);
    build(looping_bank(2, {}).build(), 6);
    EXPECT_NE(bank_with_id(1), nullptr) << "its sequence still runs";
    snd_stop_game_sounds();
    build(looping_bank(3, {}).build(), 7);
    EXPECT_EQ(bank_with_id(1), nullptr);
}

TEST_F(SoundBankTest, GroupsOfBothKindsFillBothTables) {
    DtpkBuilder b = looping_bank(1, {note_then_wait(1, 100, 100)}, 4);
    TestGroup g;
    g.group = 4;
    // Kind 0xAA puts the group in tables[1], while the default kind goes to tables[0], so two
    // groups with the number 4 do not overwrite each other.
    g.kind = 0xAA;
    g.sequences = {note_then_wait(1, 90, 100)};
    b.groups.push_back(g);
    build(b.build(), 1);
    const SoundBank* bank = bank_with_id(1);
    EXPECT_EQ(snd_module.tables[0][4].bank, bank);
    EXPECT_EQ(snd_module.tables[1][4].bank, bank);
    EXPECT_NE(snd_module.tables[0][4].offset, snd_module.tables[1][4].offset);
    EXPECT_NE(snd_handle_message(test_start_word(1, 4, 0)), 0u);
    // The tag is the group shifted left by one, with the table in bit 0: group 4 gives 9 from
    // table 1 and 8 from table 0.
    EXPECT_EQ(snd_module.voices[0].tag, 4 << 1 | 1);
}

TEST_F(SoundBankTest, SamplesDecodeByTheirFormat) {
    struct Case {
        const char* what;
        uint32_t format;
        std::vector<uint8_t> data;
        std::vector<int16_t> expected;
    };
    // The ADPCM step starts at 127. In 0x08 the low nibble 8 subtracts 127 >> 3 = 15 and the high
    // nibble 0 adds 15 back, giving -15 and 0; the other order would give 15 and 0. In 0x77 each
    // nibble adds step * 15 >> 3: 238 at step 127, then 570 at step 304. The two zero nibbles add
    // 91 and 81 as the step falls from 729 to 654.
    const Case cases[] = {
        {"16-bit little-endian", 0, {0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F}, {0x1234, -32768, 32767}},
        {"signed 8-bit", 1, {0x80, 0x7F, 0x01, 0xFF}, {-32768, 32512, 256, -256}},
        {"ADPCM, low nibble first", 2, {0x08}, {-15, 0}},
        {"ADPCM, format 3", 3, {0x08}, {-15, 0}},
        {"ADPCM steps grow with large nibbles and shrink with small ones",
         2,
         {0x77, 0x00},
         {238, 808, 899, 980}},
    };
    for (const Case& c : cases) {
        // Each case builds a bank with id 7 and bank_with_id returns the first match, so the bank
        // of the case before must be gone.
        snd_test_reset();
        build(one_sample_bank(c.format, c.data).build(), 1);
        EXPECT_EQ(decoded(7), c.expected) << c.what;
    }
}

TEST_F(SoundBankTest, AdpcmDecodesBitForBitLikeFfmpeg) {
    TestRandom random(5);
    std::vector<uint8_t> data(8192);
    for (size_t i = 0; i < data.size(); i++) {
        // Runs of large and small steps, so the predictor clamps and the step meets both limits.
        uint32_t r = random.next();
        // The mask 0x77 clears the sign bit of both nibbles, so in every second run of 512 bytes
        // the predictor is pushed upward only.
        data[i] = (i / 512) % 2 ? (uint8_t)(r & 0x77) : (uint8_t)r;
    }
    build(one_sample_bank(2, data).build(), 1);
    std::vector<int16_t> ours = decoded(7);
    ASSERT_EQ(ours.size(), 2 * data.size());

    std::string dir = test_temp_dir();
    // Tag 0x0020 marks Yamaha ADPCM in a WAVE header, so ffmpeg picks that decoder for the same
    // raw bytes that went into the bank.
    std::vector<uint8_t> wav = test_wav_header(0x0020, 1, 44100, 4, 1024, (uint32_t)data.size());
    wav.insert(wav.end(), data.begin(), data.end());
    ASSERT_TRUE(test_write_file(dir + "\\adpcm.wav", wav));
    std::string in = test_files::unix_path(dir + "\\adpcm.wav"),
                out = test_files::unix_path(dir + "\\adpcm.raw");
    ASSERT_FALSE(in.empty());
    ASSERT_EQ(test_files::run_unix("/usr/bin/ffmpeg -nostdin -v error -y -i " + in +
                                       " -f s16le -acodec pcm_s16le " + out,
                                   test_temp_dir()),
              0);
    std::vector<uint8_t> raw = test_read_file(dir + "\\adpcm.raw");
    ASSERT_EQ(raw.size(), 2 * ours.size());
    for (size_t i = 0; i < ours.size(); i++) {
        int16_t theirs = (int16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
        // Stops at the first difference: the decoder's state carries over, so one wrong step would
        // spoil the samples after it as well.
        ASSERT_EQ(ours[i], theirs) << "sample " << i;
    }
}

TEST_F(SoundBankTest, LoopEndsOutsideTheSampleBecomeItsLength) {
    struct Case {
        uint16_t start, end;
        int32_t expected_end;
    };
    // 400 bytes of 16-bit data make 200 samples. An end of 50 after a start of 10 is kept. 5000
    // lies beyond the sample, and an end of 60 after a start of 60 or 70 encloses nothing, so
    // these become 200.
    for (const Case& c : {Case{10, 50, 50}, Case{10, 5000, 200}, Case{60, 60, 200}, Case{70, 60, 200}}) {
        snd_test_reset();
        DtpkBuilder b = one_sample_bank(0, std::vector<uint8_t>(400, 1));
        b.samples[0].loop_start = c.start;
        b.samples[0].loop_end = c.end;
        build(b.build(), 1);
        const SoundBank* bank = bank_with_id(7);
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(bank->samples[0].length, 200);
        EXPECT_EQ(bank->samples[0].loop_start, c.start);
        EXPECT_EQ(bank->samples[0].loop_end, c.expected_end) << c.start << "-" << c.end;
    }
}

TEST_F(SoundBankTest, ShortOrForeignImagesBuildNothing) {
    std::vector<uint8_t> good = looping_bank(1, {}).build();
    struct Case {
        const char* what;
        size_t bytes;
        void (*patch)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"90 bytes given", 90, nullptr},
        {"another magic", 0, [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"a total size below the header", 0,
         [](std::vector<uint8_t>& b) { b[8] = 50, b[9] = b[10] = b[11] = 0; }},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        std::vector<uint8_t> image = good;
        if (c.patch) c.patch(image);
        snd_build_bank(image.data(), c.bytes ? c.bytes : image.size(), 1);
        EXPECT_EQ(bank_with_id(1), nullptr) << c.what;
    }
    // A total size word shorter than the bytes given cuts the bank.
    snd_test_reset();
    std::vector<uint8_t> image = good;
    // The size word at byte 8 does not count these 1000 bytes, so the bank's length must come out
    // as good.size() and not as the size passed in.
    image.resize(image.size() + 1000, 0xEE);
    build(image, 1);
    ASSERT_NE(bank_with_id(1), nullptr);
    EXPECT_EQ(bank_with_id(1)->length, good.size());
}

TEST_F(SoundBankTest, CountsAndOffsetsAreBoundedByTheImage) {
    std::vector<uint8_t> good = looping_bank(1, {note_then_wait(1, 100, 100)}).build();
    // Header word 60 holds the offset of the sample table, which begins with its count word. The
    // patches receive it as their second argument.
    const uint32_t d = bytes_le32(&good[60]);
    const uint32_t UP_TO_END = 0xFFFFFFFF;
    struct Case {
        const char* what;
        void (*patch)(std::vector<uint8_t>& image, uint32_t d);
        uint32_t tones; // UP_TO_END: every whole record up to the image's end
        int32_t samples;
        int sequences;
    };
    // A sample table that does not fit is dropped whole, not cut: byte 2 of its count set to 0x10
    // asks for over a million 16-byte records and leaves 0 samples. With an unusable sample table
    // offset the tones run on to the image's end instead. A sequence list count of all ones still
    // leaves the group registered.
    const Case cases[] = {
        {"the bank as built", nullptr, 2, 2, 1},
        {"a sample table beyond the image",
         [](std::vector<uint8_t>& b, uint32_t) { memset(&b[60], 0x7F, 3); }, UP_TO_END, 0, 1},
        {"a first tone past the image's end",
         [](std::vector<uint8_t>& b, uint32_t) { b[48] = 0, b[49] = 0, b[50] = 0, b[51] = 0x10; }, 0, 2, 1},
        {"a sample count word of all ones",
         [](std::vector<uint8_t>& b, uint32_t t) { memset(&b[t], 0xFF, 4); }, 2, 0, 1},
        {"a sample table running past the image",
         [](std::vector<uint8_t>& b, uint32_t t) { b[t + 2] = 0x10; }, 2, 0, 1},
        {"a sequence list beyond the image",
         [](std::vector<uint8_t>& b, uint32_t) { memset(&b[44], 0xFF, 4); }, 2, 2, 0},
        {"a sequence list count of all ones",
         [](std::vector<uint8_t>& b, uint32_t) { memset(&b[bytes_le32(&b[44])], 0xFF, 4); }, 2, 2, 1},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        std::vector<uint8_t> image = good;
        if (c.patch) c.patch(image, d);
        build(image, 1);
        const SoundBank* bank = bank_with_id(1);
        ASSERT_NE(bank, nullptr) << c.what;
        EXPECT_EQ(bank->tone_count, c.tones == UP_TO_END ? (bank->length - 96) / 64 : c.tones) << c.what;
        EXPECT_EQ(bank->sample_count, c.samples) << c.what;
        EXPECT_EQ(snd_module.tables[0][1].bank != nullptr, c.sequences == 1) << c.what;
        // Whatever the tables say, a start never reads outside the image.
        snd_handle_message(test_start_word(0, 1, 0));
        // 5000 frames go past the note's wait of 100 ms, or 4410 frames, so the sequencer also
        // reads on behind the sequence's last event.
        test_mix(5000);
    }
}

TEST_F(SoundBankTest, ASampleOutsideTheImageIsEmptyAndItsTonePlaysNothing) {
    DtpkBuilder b = one_sample_bank(0, std::vector<uint8_t>(400, 1));
    b.samples.push_back(b.samples[0]);
    b.tones.push_back(TestTone().sample(1).attenuation(15));
    TestGroup g;
    g.group = 1;
    g.sequences = {note_then_wait(1, 100, 100), note_then_wait(0, 100, 100)};
    b.groups = {g};
    std::vector<uint8_t> image = b.build();
    uint32_t record = bytes_le32(&image[60]) + 4 + 16;
    image[record] = 0xFF, image[record + 1] = 0xFF, image[record + 2] = 0x7F; // offset 0x7FFFFF
    // Record 0 keeps its good offset and gets only an oversized length, at byte 12. Such a sample
    // is cut at the image's end, while one whose offset lies outside becomes empty.
    uint32_t cut = bytes_le32(&image[60]) + 4;
    image[cut + 12] = 0xFF, image[cut + 13] = 0xFF, image[cut + 14] = 0xFF; // a size past the image
    build(image, 1);
    const SoundBank* bank = bank_with_id(7);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->samples[1].length, 0);
    EXPECT_EQ(bank->samples[1].offset, 0);
    EXPECT_EQ((uint32_t)bank->samples[0].offset + (uint32_t)bank->samples[0].bytes, bank->length);
    snd_handle_message(test_start_word(0, 1, 0));
    EXPECT_EQ(snd_module.voices[0].active, 0);
    snd_handle_message(test_start_word(0, 1, 1));
    EXPECT_EQ(snd_module.voices[0].active, 1);
}

TEST_F(SoundBankTest, SixtyFourBusySlotsBuildNothingMore) {
    std::vector<uint8_t> once;
    // The wait of -1 joins the end byte to the note, so the sequence ends as it starts and only
    // its voice holds the bank.
    test_note(once, 0, 1, 100, -1);
    once.push_back(0xFF);
    for (uint32_t i = 0; i < 64; i++) {
        // Each bank stays in use: the first 48 by a voice, the next 15 by a silent sequence.
        build(looping_bank(100 + i, {once, note_then_wait(0, 0, 60000)}).build(), 0);
        if (i < 48)
            snd_handle_message(test_start_word(0, 1, 0));
        else if (i < 63)
            snd_handle_message(test_start_word(0, 1, 1));
    }
    for (uint32_t i = 0; i < 64; i++)
        ASSERT_NE(bank_with_id(100 + i), nullptr) << i;
    build(looping_bank(500, {}).build(), 9);
    EXPECT_EQ(bank_with_id(500), nullptr);
    std::string log = test_log_text();
    EXPECT_NE(log.find("sound bank 163 built in "), std::string::npos);
    EXPECT_EQ(log.find("sound bank 500"), std::string::npos);
}

TEST_F(SoundBankTest, BuildingLogsTheBanksCounts) {
    build(looping_bank(42, {}).build(), 3);
    std::string log = test_log_text();
    EXPECT_NE(log.find("sound bank 42 on port 3: 2 samples, 2 entries"), std::string::npos);
    EXPECT_NE(log.find("sound bank 42 built in "), std::string::npos);
}

TEST_F(SoundBankTest, TheNotificationPlaysCentredKeptAndRegistersNoGroups) {
    DtpkBuilder b = looping_bank(77, {note_then_wait(1, 100, 100)}, 12);
    // The tone itself is panned to one side, so the equal gains below have to come from the
    // notification's own centring.
    b.tones[1].pan(0x05);
    std::vector<uint8_t> image = b.build();
    snd_play_port_bank_sound(image.data(), image.size(), 1);
    EXPECT_EQ(snd_module.tables[0][12].bank, nullptr);
    EXPECT_EQ(snd_module.notify_bank.port, -1);
    const SoundVoice& v = snd_module.voices[0];
    ASSERT_EQ(v.active, 1);
    EXPECT_EQ(v.left_gain, v.right_gain);
    EXPECT_GT(v.left_gain, 0.0f);
    EXPECT_EQ(v.keep, 1);
    // Serial 0 stands for no request, so the rollback hooks cannot stop this voice by its serial.
    EXPECT_EQ(v.serial, 0u);
    EXPECT_EQ(v.sequence_number, -1);
    EXPECT_EQ(snd_module.step.keep, 0) << "the step context is put back";
    snd_stop_game_sounds();
    snd_handle_message(0x000100A0u);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.release_multiplier, 1.0f);
    // The first valid image stays the notification's bank.
    std::vector<uint8_t> other = looping_bank(78, {}).build();
    snd_play_port_bank_sound(other.data(), other.size(), 0);
    EXPECT_EQ(snd_module.notify_bank.bank_id, 77u);
    EXPECT_EQ(snd_module.voices[1].active, 1);
    EXPECT_EQ(snd_module.voices[1].tone, 0);
}
