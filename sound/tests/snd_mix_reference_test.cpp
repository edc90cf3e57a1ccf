// The whole path from command words to output samples: a bank from the independent builder
// (16-bit, 8-bit and ADPCM samples, a level table, two sequences of both tables), the port's
// level, pan and channel volumes set by words, one second mixed through snd_mix into a WAVE
// file, and that file compared with a reference written here from the formats and rules:
// its own event timeline, voice model, level table lookups and sample decoding.
#include "sound/tests/snd_test_support.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <string.h>

namespace {

const int PORT = 3;
const int PORT_LEVEL = 100;
const int PORT_PAN = 20;
const int CHANNEL_VOLUMES[16] = {127, 90,  127, 60,  127, 127, 127, 127,
                                 127, 127, 127, 127, 127, 127, 127, 127};

// The fields hold raw bank units: level is halved before use, attenuation goes in 3 dB steps with
// 15 as full level and 0 as silence, fine counts 1/64 semitones and release indexes RELEASE_MS.
struct RefTone {
    int sample;
    bool never_loop;
    uint8_t pan;
    int attenuation;
    int level;
    int transpose;
    int fine;
    int release;
};
const RefTone TONES[4] = {
    {0, false, 0x03, 13, 200, 0, 0, 20},
    {1, true, 0x80, 15, 254, 5, 10, 25},
    {2, true, 0x12, 12, 180, -7, 0, 28},
    {0, false, 0x00, 15, 230, 12, 0, 31},
};
const double RELEASE_MS[32] = {100000, 100000, 118200, 101300, 88600, 70900, 59100, 50700,
                               44300,  35500,  29600,  25300,  22200, 17700, 14800, 12700,
                               11100,  8900,   7400,   6300,   5500,  4400,  3700,  3200,
                               2800,   2200,   1800,   1600,   1400,  1100,  920,   790};

struct RefSample {
    std::vector<int16_t> values; // with one zero after the last
    int loop_start, loop_end;
};

std::vector<uint8_t> level_table(void) {
    std::vector<uint8_t> t(128 * 128);
    // The values lie between 120 and 255 and change from entry to entry, so a wrong index shows as
    // a wrong level. The largest index used, 127 * 127 = 16129, stays inside the 16384 entries.
    for (size_t i = 0; i < t.size(); i++)
        t[i] = (uint8_t)(120 + (i * 7) % 136);
    return t;
}

std::vector<int16_t> ref_yamaha(const std::vector<uint8_t>& bytes) {
    static const int scale[8] = {230, 230, 230, 230, 307, 409, 512, 614};
    std::vector<int16_t> out;
    int x = 0, step = 127;
    for (uint8_t byte : bytes) {
        for (int nibble : {byte & 15, byte >> 4}) {
            // The low three bits of a nibble are the size and bit 3 is the sign. At the first step
            // of 127, nibble 15 gives d = 127 * 15 >> 3 = 238 and x = -238, and the step grows to
            // 127 * 614 >> 8 = 304.
            int d = (step * (2 * (nibble & 7) + 1)) >> 3;
            x = std::max(-32768, std::min(32767, nibble & 8 ? x - d : x + d));
            out.push_back((int16_t)x);
            step = std::max(127, std::min(0x6000, (step * scale[nibble & 7]) >> 8));
        }
    }
    return out;
}

// Level gain through the table: the first two levels index it, the others scale it.
float ref_level(const std::vector<uint8_t>& table, int a, int b, int c, int d) {
    int x = table[a * b];
    // Each factor scales x by 1/128 steps, and 1 is added unless the product is below 128. With x
    // = 200, c = 100 and d = 127, x becomes 157, 156 and 155; (255 - 155) >> 1 = 50 steps of 0.375
    // dB then make -18.75 dB.
    for (int factor : {c, d, 127})
        x = x * factor < 128 ? 0 : ((x * factor) >> 7) + 1;
    return x == 0 ? 0.0f : (float)pow(10.0, -0.375 * ((255 - x) >> 1) / 20.0);
}

struct RefVoice {
    // Points into the scenario's samples, so the scenario must outlive the voices and its list
    // must not change meanwhile.
    const RefSample* sample;
    int start;
    int tag;
    int tone;
    double step;
    float left, right, factor;
    bool loops;
    double release_ms;
    // Must be in time order, because ref_mix_voice walks the list once.
    std::vector<std::pair<int, float>> releases; // frame, multiplier
};

struct Scenario {
    std::vector<RefSample> samples;
    std::vector<uint8_t> table = level_table();
    std::vector<uint8_t> adpcm;
    std::vector<std::vector<uint8_t>> sequences; // table 9 group 1, table 10 group 1
};

Scenario make_scenario(void) {
    Scenario s;
    std::vector<int16_t> sine = test_sine(1000, 37.0, 14000.0);
    TestRandom random(11);
    std::vector<uint8_t> eight(3000);
    for (uint8_t& v : eight)
        v = (uint8_t)(random.next() % 200 - 100);
    s.adpcm.resize(1500);
    for (size_t i = 0; i < s.adpcm.size(); i++)
        s.adpcm[i] = (uint8_t)((i % 64 < 32) ? random.next() : 0x11);

    RefSample a{sine, 200, 900};
    RefSample b{{}, 0, 3000};
    for (uint8_t v : eight)
        b.values.push_back((int16_t)((int8_t)v * 256));
    RefSample c{ref_yamaha(s.adpcm), 0, 3000};
    // The extra zero gives the interpolation a right-hand neighbour. It has to be added before the
    // samples are copied into the scenario.
    for (RefSample* r : {&a, &b, &c})
        r->values.push_back(0);
    s.samples = {a, b, c};

    std::vector<uint8_t> first, second;
    // A wait of -1 joins the next event, and velocity 0 is a key off. So tones 0 and 1 start at 0
    // ms and tone 2 at 50, tone 0 is keyed off at 170, the release event falls at 200, and tone 3
    // starts at 400 and is keyed off at 700. ref_voices repeats these times by hand, so both must
    // change together.
    test_note(first, 0, 0, 100, -1);
    test_note(first, 1, 1, 90, 50);
    test_note(first, 2, 2, 110, 120);
    test_note(first, 0, 0, 0, 30);
    test_release_event(first, 200);
    test_note(first, 3, 3, 80, 300);
    test_note(first, 3, 3, 0, 100);
    first.push_back(0xFF);
    test_note(second, 4, 3, 127, 400);
    test_release_event(second, 10);
    second.push_back(0xFF);
    s.sequences = {first, second};
    return s;
}

std::vector<uint8_t> build_bank(const Scenario& s) {
    DtpkBuilder b;
    b.level_table = s.table;
    TestSampleData a, eight, adpcm;
    // The closing zero belongs to the reference alone; in the bank it would lengthen the sample.
    a.data = test_pcm16(std::vector<int16_t>(s.samples[0].values.begin(), s.samples[0].values.end() - 1));
    a.loop_start = 200;
    a.loop_end = 900;
    eight.format = 1;
    for (size_t i = 0; i + 1 < s.samples[1].values.size(); i++)
        eight.data.push_back((uint8_t)(s.samples[1].values[i] >> 8));
    adpcm.format = 2;
    adpcm.data = s.adpcm;
    b.samples = {a, eight, adpcm};
    for (const RefTone& t : TONES) {
        TestTone tone;
        tone.sample((uint8_t)t.sample).pan(t.pan).attenuation((uint8_t)t.attenuation).level((uint8_t)t.level);
        tone.transpose((int8_t)t.transpose).fine((uint8_t)t.fine).release((uint8_t)t.release);
        if (t.never_loop) tone.never_loop();
        b.tones.push_back(tone);
    }
    TestGroup g9, g10;
    g9.group = 1;
    g9.sequences = {s.sequences[0]};
    g10.group = 1;
    // Both groups have the number 1, so only the table bit in the tag keeps their voices apart.
    g10.kind = 0xAA;
    g10.sequences = {s.sequences[1]};
    b.groups = {g9, g10};
    return b.build();
}

int frames_of(int ms) {
    // Rounds down, so 1 ms gives 44 frames. The product fits an int up to 48695 ms.
    return ms * 44100 / 1000;
}

RefVoice ref_start(const Scenario& s, int frame, int tone, int velocity, int tag, int channel) {
    const RefTone& t = TONES[tone];
    RefVoice v{};
    v.sample = &s.samples[t.sample];
    v.start = frame;
    v.tag = tag;
    v.tone = tone;
    // Fine adds 1/64 semitones: tone 1, with 5 and 10, rises by 5.156 semitones and steps about
    // 1.347 samples per frame.
    v.step = pow(2.0, (t.transpose + t.fine / 64.0) / 12.0);
    float level = ref_level(s.table, velocity, t.level >> 1, PORT_LEVEL, 127);
    level = t.attenuation ? level * (float)pow(10.0, -3.0 * (15 - t.attenuation) / 20.0) : 0.0f;
    int pan = t.pan;
    // Bit 7 hands the pan over to the port. The port's 20 becomes 20 >> 2 = 5 and then (16 - 5) |
    // 0x10 = 0x1B: the left side is full and the right one 11 steps of 3 dB, or 33 dB, lower.
    if (pan & 0x80)
        pan = PORT_PAN >= 64        ? (PORT_PAN >> 2) - 16
              : (PORT_PAN >> 2) < 2 ? 0x1F
                                    : ((16 - (PORT_PAN >> 2)) | 0x10);
    float other = (pan & 15) == 15 ? 0.0f : (float)pow(10.0, -3.0 * (pan & 15) / 20.0);
    v.left = level * ((pan & 0x10) ? 1.0f : other);
    v.right = level * ((pan & 0x10) ? other : 1.0f);
    int volume = CHANNEL_VOLUMES[channel];
    // The channel volume acts as a ratio to the gain at 127. For 90 the table value 143 ends as
    // 101 against 140 at full volume, which is 20 steps of 0.375 dB, so the factor is -7.5 dB.
    v.factor = volume >= 127
                   ? 1.0f
                   : ref_level(s.table, 127, 127, volume, 127) / ref_level(s.table, 127, 127, 127, 127);
    v.loops = !t.never_loop && v.sample->loop_end - v.sample->loop_start > 64;
    v.release_ms = RELEASE_MS[t.release];
    return v;
}

float own_release(const RefVoice& v) {
    // The envelope reaches e^-11.05, about -96 dB, after the release time, which counts as at
    // least 3 ms.
    return (float)exp(-11.05 / (std::max(3.0, v.release_ms) * 44.1));
}
float quick_release(void) {
    return (float)exp(-11.05 / (5.0 * 44.1));
}

// The voices the two sequences start, with their releases, from the scenario's own timeline.
std::vector<RefVoice> ref_voices(const Scenario& s) {
    const int first_tag = 1 << 1, second_tag = 1 << 1 | 1;
    std::vector<RefVoice> v;
    int t = 0;
    v.push_back(ref_start(s, t, 0, 100, first_tag, 0));
    v.push_back(ref_start(s, t, 1, 90, first_tag, 1));
    v.push_back(ref_start(s, 0, 3, 127, second_tag, 4));
    t += frames_of(50);
    v.push_back(ref_start(s, t, 2, 110, first_tag, 2));
    t += frames_of(120);
    v[0].releases.push_back({t, own_release(v[0])}); // key off of tone 0
    t += frames_of(30);
    // A release event fades only looping voices of its own tag: tones 1 and 2 never loop, and v[2]
    // belongs to the other sequence.
    v[0].releases.push_back({t, quick_release()}); // the first sequence's release event
    t += frames_of(200);
    v.push_back(ref_start(s, t, 3, 80, first_tag, 3));
    // This is frame 17640, on which v[4] starts as well. v[4] loops too, but it has the first tag
    // and is not faded.
    v[2].releases.push_back({frames_of(400), quick_release()}); // the second sequence's release event
    t += frames_of(300);
    v[4].releases.push_back({t, own_release(v[4])});
    return v;
}

void ref_mix_voice(const RefVoice& v, std::vector<int32_t>& sums, int frames) {
    const RefSample& s = *v.sample;
    // The last index is left out so that i + 1 stays inside the sample or loop. For the loop from
    // 200 to 900, end is 899, and position 899.5 goes back by 700 to 199.5.
    const int end = (v.loops ? s.loop_end : (int)s.values.size() - 1) - 1;
    double position = 0.0;
    float envelope = 1.0f, multiplier = 1.0f;
    size_t next_release = 0;
    for (int frame = v.start; frame < frames; frame++) {
        while (next_release < v.releases.size() && v.releases[next_release].first <= frame) {
            multiplier = v.releases[next_release++].second;
        }
        int i = (int)position;
        if (i >= end) {
            if (!v.loops) return;
            while (i >= end) {
                position -= s.loop_end - s.loop_start;
                i = (int)position;
            }
        }
        int value = s.values[i] + (int)((double)(s.values[i + 1] - s.values[i]) * (position - i));
        sums[2 * frame] += (int)((float)value * v.left * v.factor * envelope);
        sums[2 * frame + 1] += (int)((float)value * v.right * v.factor * envelope);
        position += v.step;
        // The envelope changes after the frame is written, so the frame on which a release falls
        // still sounds at the old level.
        if (multiplier < 1.0f) {
            envelope *= multiplier;
            if (envelope < 0.0005f) return;
        }
    }
}

} // namespace

TEST(SoundMixReference, CommandWordsMixedToAWaveFileMatchTheReference) {
    snd_test_reset();
    const Scenario s = make_scenario();
    std::vector<uint8_t> image = build_bank(s);
    snd_build_bank(image.data(), image.size(), PORT);
    // These words follow the build because a new bank on a port resets its channel volumes, and
    // precede the starts so that the first frames already use them.
    snd_handle_message(test_control_word(PORT, 15, 0x27, PORT_LEVEL));
    snd_handle_message(test_control_word(PORT, 0, 0x2A, PORT_PAN));
    for (int c = 0; c < 16; c++) {
        if (CHANNEL_VOLUMES[c] != 127)
            snd_handle_message(test_control_word(PORT, c, 0x07, CHANNEL_VOLUMES[c]));
    }
    ASSERT_NE(snd_handle_message(test_start_word(0, 1, 0)), 0u);
    ASSERT_NE(snd_handle_message(test_start_word(1, 1, 0)), 0u);

    const int frames = 44100;
    std::vector<int16_t> mixed(2 * frames);
    // In pieces of uneven sizes, so sequence events fall inside and across the mixer's chunks.
    for (int done = 0, piece = 1; done < frames; piece = piece * 3 % 10007) {
        // 10007 is prime, so piece never reaches 0, and a call asks for between 1 and 6000 frames.
        int n = std::min(frames - done, piece % 6000 + 1);
        snd_mix(&mixed[2 * done], (uint32_t)n);
        done += n;
    }
    std::string path = test_temp_dir() + "\\mix.wav";
    std::vector<uint8_t> wav = test_wav_header(1, 2, 44100, 16, 4, (uint32_t)(4 * frames));
    std::vector<uint8_t> pcm = test_pcm16(mixed);
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    ASSERT_TRUE(test_write_file(path, wav));

    std::vector<int32_t> sums(2 * frames, 0);
    for (const RefVoice& v : ref_voices(s))
        ref_mix_voice(v, sums, frames);
    std::vector<uint8_t> file = test_read_file(path);
    ASSERT_EQ(file.size(), 44u + 4u * frames);
    int exact = 0, loud = 0;
    for (int i = 0; i < 2 * frames; i++) {
        // The voices are summed in 32 bits and clamped once; clamping voice by voice would change
        // loud frames.
        int32_t expected = std::max(-32768, std::min(32767, sums[i]));
        int16_t got = (int16_t)(file[44 + 2 * i] | file[45 + 2 * i] << 8);
        ASSERT_NEAR(got, expected, 1) << "frame " << i / 2 << (i & 1 ? " right" : " left");
        exact += got == expected;
        // Guards against an empty comparison, since two silent outputs would match too.
        loud += abs(expected) > 1000;
    }
    EXPECT_GT(loud, frames / 4) << "the scenario is heard for much of the second";
    printf("%d of %d samples exactly equal to the reference\n", exact, 2 * frames);
}
