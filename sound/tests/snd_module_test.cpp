// Command words, sequence starts and slots, the sequence byte code and its timing, request
// serials, the rollback filter's hooks and the request counts of the report.
#include "sound/tests/snd_test_support.h"
#include "base/bytes.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

class SoundModuleTest : public ::testing::Test {
  protected:
    void SetUp() override { snd_test_reset(); }
};

std::vector<uint8_t> two_tone_bank(const std::vector<TestGroup>& groups) {
    DtpkBuilder b = test_two_tone_builder();
    b.groups = groups;
    return b.build();
}

// Kind 0xA9 puts the group in table 0 and 0xAA in table 1.
TestGroup group_of(uint8_t group, uint8_t kind, std::vector<std::vector<uint8_t>> sequences) {
    TestGroup g;
    g.group = group;
    g.kind = kind;
    g.sequences = std::move(sequences);
    return g;
}

std::vector<uint8_t> events_note_then_wait(int tone, int64_t ms) {
    std::vector<uint8_t> e;
    test_note(e, 0, tone, 100, ms);
    return e;
}

// Adds up the active flags, which are 0 or 1. A voice that is fading out still counts until its
// envelope has run down.
int active_voices(void) {
    int n = 0;
    for (const SoundVoice& v : snd_module.voices)
        n += v.active;
    return n;
}

int active_slots(void) {
    int n = 0;
    for (const SoundSequence& s : snd_module.sequences)
        n += s.active;
    return n;
}

void build(const std::vector<uint8_t>& image, int port) {
    snd_build_bank(image.data(), image.size(), port);
}

} // namespace

TEST_F(SoundModuleTest, ControlWordsSetPortLevelsPansAndChannelVolumes) {
    struct Case {
        uint32_t word;
        // A pointer to the live field, so the loop reads the value after the word was handled and
        // not a copy from before.
        const int32_t* field;
        int32_t expected;
    };
    const SoundModule& m = snd_module;
    // In the word written out by hand, the top byte is port 1, 0xFF is the value and 0x27 the
    // control; 0xFF & 0x7F leaves 127. The last two cases expect 64 and 127, the values these
    // fields have after a reset.
    const Case cases[] = {
        {test_control_word(2, 15, 0x27, 90), &m.port_levels[2], 90},
        {test_control_word(5, 0, 0x2A, 10), &m.port_pans[5], 10},
        {test_control_word(3, 4, 0x07, 33), &m.channel_volumes[3][4], 33},
        {test_control_word(15, 15, 0x07, 0), &m.channel_volumes[15][15], 0},
        // Only 7 bits of the value are read.
        {0x00FF27B0u | 1u << 24, &m.port_levels[1], 0x7F},
        // Controls the module does not carry out change nothing.
        {test_control_word(4, 0, 0x0A, 5), &m.port_pans[4], 64},
        {test_control_word(4, 0, 0x01, 5), &m.channel_volumes[4][0], 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snd_handle_message(c.word), 0u) << std::hex << c.word;
        EXPECT_EQ(*c.field, c.expected) << std::hex << c.word;
    }
}

TEST_F(SoundModuleTest, MalformedStartsStartNothing) {
    const std::vector<uint8_t> good = two_tone_bank({group_of(3, 0xA9, {events_note_then_wait(0, 1000)})});
    const uint32_t s = bytes_le32(&good[44]);
    // Header word 44 leads to the sequence list, and the 16-bit word 4 bytes into it leads,
    // relative to the list, to the group's index: a count word followed by 4-byte sequence
    // offsets, which are relative to the list as well.
    const uint32_t index = s + bytes_le16(&good[s + 4]);
    struct Case {
        const char* what;
        uint32_t word;
        void (*patch)(std::vector<uint8_t>& image, uint32_t s, uint32_t index);
    };
    // The first three words ask a sound image for something it does not hold; the others damage
    // one link of the chain from list to index to sequence. With a count of all ones, number 200
    // passes the count check, so its entry, 804 bytes into the index, has to be refused by the
    // image's length.
    const Case cases[] = {
        {"a group no bank registered", test_start_word(0, 4, 0), nullptr},
        {"the other table's entry", test_start_word(1, 3, 0), nullptr},
        {"a number beyond the group's count", test_start_word(0, 3, 1), nullptr},
        {"a count word of all ones with no room for the entry", test_start_word(0, 3, 200),
         [](std::vector<uint8_t>& b, uint32_t, uint32_t ix) { memset(&b[ix], 0xFF, 4); }},
        {"a sequence offset outside the image", test_start_word(0, 3, 0),
         [](std::vector<uint8_t>& b, uint32_t, uint32_t ix) { memset(&b[ix + 4], 0x7F, 4); }},
        {"a sequence offset of 0", test_start_word(0, 3, 0),
         [](std::vector<uint8_t>& b, uint32_t, uint32_t ix) { memset(&b[ix + 4], 0, 4); }},
        {"a sequence not beginning with 0xC0", test_start_word(0, 3, 0),
         [](std::vector<uint8_t>& b, uint32_t sl, uint32_t ix) { b[sl + bytes_le32(&b[ix + 4])] = 0xC1; }},
        {"a group index outside the image", test_start_word(0, 3, 0),
         [](std::vector<uint8_t>& b, uint32_t sl, uint32_t) { b[sl + 4] = 0xFF, b[sl + 5] = 0xFF; }},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        // Each case patches its own copy, so damage from one case does not reach the next or the
        // final check of the good image.
        std::vector<uint8_t> image = good;
        if (c.patch) c.patch(image, s, index);
        build(image, 1);
        EXPECT_EQ(snd_handle_message(c.word), 0u) << c.what;
        EXPECT_EQ(active_slots(), 0) << c.what;
        EXPECT_EQ(active_voices(), 0) << c.what;
    }
    // The unpatched bank starts.
    snd_test_reset();
    build(good, 1);
    EXPECT_NE(snd_handle_message(test_start_word(0, 3, 0)), 0u);
    EXPECT_EQ(active_slots(), 1);
}

TEST_F(SoundModuleTest, NotesJoinedByContinuationStartOnTheSameFrame) {
    std::vector<uint8_t> e;
    test_note(e, 0, 0, 100, -1);
    test_note(e, 1, 1, 100, 100);
    build(two_tone_bank({group_of(9, 0xA9, {e})}), 3);
    snd_handle_message(test_start_word(0, 9, 0));
    ASSERT_EQ(active_voices(), 2);
    EXPECT_EQ(snd_module.voices[0].position, 0.0);
    EXPECT_EQ(snd_module.voices[1].position, 0.0);
    EXPECT_EQ(snd_module.voices[1].channel, 1);
    // 100 ms in frames. The events up to the first wait run inside snd_handle_message, so both
    // voices exist before anything is mixed.
    EXPECT_EQ(snd_module.sequences[0].delay, 4410);
}

TEST_F(SoundModuleTest, DelaysCountOutputFramesAndTheNextEventFallsOnItsFrame) {
    struct Case {
        std::vector<uint8_t> delay;
        int32_t frames;
    };
    // A delay is in milliseconds, 7 bits per byte, with the top bit set on all bytes but the last.
    // 0x81 0x00 is 1 * 128 + 0 = 128 ms, or 5644.8 frames cut to 5644, and 0x87 0x68 is 7 * 128 +
    // 104 = 1000 ms.
    const Case cases[] = {
        {{0x81, 0x00}, 5644},
        {{0x01}, 44},
        {{0x87, 0x68}, 44100},
        // A delay far beyond any real one stays a positive count of frames.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        // The note's bytes are written out here so that exactly the delay bytes of the case follow
        // them.
        std::vector<uint8_t> e = {0xD0, 0, 100, 0x00};
        for (uint8_t d : c.delay)
            e.push_back(d);
        test_note(e, 0, 1, 100, 1000);
        build(two_tone_bank({group_of(1, 0xA9, {e})}), 3);
        snd_handle_message(test_start_word(0, 1, 0));
        EXPECT_EQ(snd_module.sequences[0].delay, c.frames);
        // The clamped delay is checked by its count alone; mixing that many frames would take far
        // too long.
        if (c.frames > 44100) continue;
        // Stops one frame short, where the second note must not sound yet. The next single frame
        // uses up the delay and starts it.
        test_mix((uint32_t)c.frames - 1);
        EXPECT_EQ(active_voices(), 1);
        test_mix(1);
        EXPECT_EQ(active_voices(), 2);
        EXPECT_EQ(snd_module.voices[1].position, 0.0) << "the second note starts after its frame";
    }
    // A delay of 0 goes on with the next event at once.
    snd_test_reset();
    std::vector<uint8_t> e = {0xD0, 0, 100, 0x00, 0x00};
    test_note(e, 0, 1, 100, 1000);
    build(two_tone_bank({group_of(1, 0xA9, {e})}), 3);
    snd_handle_message(test_start_word(0, 1, 0));
    EXPECT_EQ(active_voices(), 2);
}

TEST_F(SoundModuleTest, SlotFifteenIsTakenOverWhenAllOthersRun) {
    std::vector<std::vector<uint8_t>> sequences;
    for (int i = 0; i < 20; i++)
        sequences.push_back(events_note_then_wait(1, 10000));
    build(two_tone_bank({group_of(2, 0xA9, sequences)}), 3);
    uint32_t serials[17];
    // 17 starts meet 16 slots. The first 16 fill them in order, and the last one replaces the
    // sequence in slot 15, so serials[15] loses its slot but not its voice.
    for (int i = 0; i < 17; i++)
        serials[i] = snd_handle_message(test_start_word(0, 2, i));
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(snd_module.sequences[i].serial, serials[i]);
        EXPECT_EQ(snd_module.sequences[i].number, i);
    }
    EXPECT_EQ(snd_module.sequences[15].serial, serials[16]);
    EXPECT_EQ(snd_module.sequences[15].number, 16);
    EXPECT_EQ(snd_rollback_is_playing(serials[15]), 1) << "the replaced sequence's voice plays on";
}

TEST_F(SoundModuleTest, KeyOffReleasesOnlyVoicesOfTheSameTag) {
    std::vector<uint8_t> player2;
    test_note(player2, 0, 0, 100, 10);
    // Velocity 0 makes this a key off, 10 ms after the note, on the same channel and tone that the
    // other table's voice is playing.
    test_note(player2, 0, 0, 0, 1000);
    build(two_tone_bank({group_of(5, 0xA9, {events_note_then_wait(0, 10000)}), group_of(5, 0xAA, {player2})}),
          1);
    snd_handle_message(test_start_word(0, 5, 0));
    snd_handle_message(test_start_word(1, 5, 0));
    // The key off is due after 441 frames; ten more make sure that it has been carried out.
    test_mix(441 + 10);
    const SoundVoice& p1 = snd_module.voices[0];
    const SoundVoice& p2 = snd_module.voices[1];
    EXPECT_EQ(p1.tag, 5 << 1);
    EXPECT_EQ(p2.tag, 5 << 1 | 1);
    EXPECT_EQ(p1.release_multiplier, 1.0f);
    EXPECT_LT(p2.release_multiplier, 1.0f);
    // The release time of tone 0 is 790 ms, and 790 * 44.1 frames bring the level down by
    // e^-11.05.
    EXPECT_FLOAT_EQ(p2.release_multiplier, (float)exp(-11.05 / (790.0 * 44.1)));
}

TEST_F(SoundModuleTest, ReleaseAllEndsKeptSequencesButNotKeptVoices) {
    struct Case {
        uint32_t word;
        int releases;
    };
    // Only the first two words release anything: the third byte must be 1 or 3 here, since 2 and
    // 0x11 do nothing, and a second byte of 1 instead of 0 also stops the release.
    const Case cases[] = {
        {0x000100A0u, 1}, {0x000300A0u, 1}, {0x000200A0u, 0}, {0x000101A0u, 0}, {0x001100A0u, 0}};
    for (const Case& c : cases) {
        snd_test_reset();
        build(two_tone_bank(
                  {group_of(6, 0xA9, {events_note_then_wait(1, 5000), events_note_then_wait(1, 5000)})}),
              3);
        // A sound takes the keep flag at its start, so clearing it before the second start leaves
        // the first one kept.
        snd_set_keep_new_sounds(1);
        snd_handle_message(test_start_word(0, 6, 0));
        snd_set_keep_new_sounds(0);
        snd_handle_message(test_start_word(0, 6, 1));
        ASSERT_EQ(snd_module.voices[0].keep, 1);
        ASSERT_EQ(snd_module.sequences[0].keep, 1);
        snd_handle_message(c.word);
        EXPECT_EQ(active_slots(), c.releases ? 0 : 2) << std::hex << c.word;
        EXPECT_EQ(snd_module.voices[0].release_multiplier, 1.0f) << std::hex << c.word;
        EXPECT_EQ(snd_module.voices[1].release_multiplier < 1.0f, c.releases == 1) << std::hex << c.word;
        // Released voices only begin to fade, and nothing has been mixed yet, so both still count
        // as active.
        EXPECT_EQ(active_voices(), 2);
    }
}

TEST_F(SoundModuleTest, ReleaseEventFadesOnlyLoopingVoicesOfItsBankAndTable) {
    std::vector<uint8_t> e;
    test_note(e, 0, 0, 100, -1);
    test_note(e, 0, 1, 100, 10);
    test_release_event(e, 1000);
    build(two_tone_bank({group_of(8, 0xA9, {e}), group_of(8, 0xAA, {events_note_then_wait(0, 10000)})}), 1);
    // Started first so that it takes voice 0. It plays the same looping tone on the same channel,
    // and only its table differs.
    snd_handle_message(test_start_word(1, 8, 0)); // voice 0: the other table's looping voice
    snd_handle_message(test_start_word(0, 8, 0)); // voices 1 and 2
    // The release event comes after 10 ms, or 441 frames. Stopping 5 frames later catches the
    // fading voice before its 5 ms are over.
    test_mix(441 + 5);
    const float quick = (float)exp(-11.05 / 220.5);
    EXPECT_EQ(snd_module.voices[0].release_multiplier, 1.0f);
    EXPECT_EQ(snd_module.voices[1].release_multiplier, quick);
    EXPECT_EQ(snd_module.voices[2].release_multiplier, 1.0f) << "a voice that does not loop plays on";
}

TEST_F(SoundModuleTest, SequenceEndsAtItsEndByteAndItsVoicesPlayOn) {
    std::vector<uint8_t> e;
    test_note(e, 0, 1, 100, 5);
    e.push_back(0xFF);
    build(two_tone_bank({group_of(1, 0xA9, {e})}), 3);
    uint32_t serial = snd_handle_message(test_start_word(0, 1, 0));
    // The end byte is due after 5 ms, about 220 frames, so 300 frames go past it while the sample
    // still plays.
    test_mix(300);
    EXPECT_EQ(active_slots(), 0);
    EXPECT_EQ(active_voices(), 1);
    EXPECT_EQ(snd_rollback_is_playing(serial), 1);
}

TEST_F(SoundModuleTest, SerialsCountFromOneAndSkipZeroWhenTheCounterWraps) {
    std::vector<std::vector<uint8_t>> sequences(4, events_note_then_wait(1, 100));
    build(two_tone_bank({group_of(1, 0xA9, sequences)}), 3);
    EXPECT_EQ(snd_handle_message(test_start_word(0, 1, 0)), 1u);
    EXPECT_EQ(snd_handle_message(test_start_word(0, 1, 1)), 2u);
    // The next serial is 0xFFFFFFFF. After that the counter would wrap to 0, which is what a
    // refused start returns, so it goes on with 1.
    snd_module.serial_counter = 0xFFFFFFFEu;
    EXPECT_EQ(snd_handle_message(test_start_word(0, 1, 2)), 0xFFFFFFFFu);
    EXPECT_EQ(snd_handle_message(test_start_word(0, 1, 3)), 1u);
    EXPECT_EQ(snd_module.voices[3].serial, 1u);
}

TEST_F(SoundModuleTest, RollbackHooksStopAndReportBySerial) {
    std::vector<uint8_t> shortlived;
    test_note(shortlived, 0, 1, 100, -1);
    // The end byte is joined to the note, so the sequence is over as soon as it starts and serial
    // b lives on in its voice alone.
    shortlived.push_back(0xFF);
    build(two_tone_bank({group_of(1, 0xA9, {events_note_then_wait(0, 10000), shortlived})}), 3);
    uint32_t a = snd_handle_message(test_start_word(0, 1, 0));
    uint32_t b = snd_handle_message(test_start_word(0, 1, 1));
    EXPECT_EQ(snd_rollback_is_playing(a), 1);
    EXPECT_EQ(snd_rollback_is_playing(b), 1) << "its voice plays without its sequence";
    EXPECT_EQ(snd_rollback_is_playing(0), 0);
    snd_handle_message(0x000100A0u);
    EXPECT_EQ(snd_rollback_is_playing(b), 0) << "a releasing voice no longer counts";
    snd_test_reset();
    build(two_tone_bank({group_of(1, 0xA9, {events_note_then_wait(0, 10000), shortlived})}), 3);
    a = snd_handle_message(test_start_word(0, 1, 0));
    b = snd_handle_message(test_start_word(0, 1, 1));
    // Serial 0 means no request, so stopping it must leave both voices playing.
    snd_rollback_stop(0);
    EXPECT_EQ(active_voices(), 2);
    snd_rollback_stop(a);
    EXPECT_EQ(snd_rollback_is_playing(a), 0);
    EXPECT_EQ(active_slots(), 0);
    EXPECT_EQ(active_voices(), 1) << "only the other serial's voice is left";
    EXPECT_EQ(snd_module.voices[1].serial, b);
}

TEST_F(SoundModuleTest, RequestCountsKeepSixtyFourKeysAndTheReportListsThem) {
    // Starts of any group share one key per status; other words are keyed by data 1.
    snd_handle_message(0x000305A9u);
    snd_handle_message(0x000107A9u);
    // The starts above share the first key, so 63 records are left for these words: n = 0 to 62
    // get one each, and 63 to 69 find the table full.
    for (uint32_t n = 0; n < 70; n++)
        snd_handle_message(0xA1u | n << 8);
    EXPECT_EQ(snd_module.count_records, 64u);
    EXPECT_EQ(snd_module.counts[0].key, 0xA900u);
    EXPECT_EQ(snd_module.counts[0].count, 2u);
    EXPECT_EQ(snd_module.counts[0].first_word, 0x000305A9u);
    snd_handle_message(0xA1u | 69u << 8); // the 65th key: not counted
    snd_handle_message(0xA1u | 5u << 8);
    // Record 0 belongs to the starts, so n = 5 sits in record 6. A known key is still counted when
    // the table is full.
    EXPECT_EQ(snd_module.counts[6].count, 2u);
    snd_report();
    std::string log = test_log_text();
    EXPECT_NE(log.find("sound requests: status A9 number 00  x2  e.g. 000305A9"), std::string::npos);
    EXPECT_NE(log.find("sound requests: status A1 number 3E  x1  e.g. 00003EA1"), std::string::npos);
    // 0x3F is 63, the first key that found no room; 0x3E above is the last one that did.
    EXPECT_EQ(log.find("number 3F"), std::string::npos);
    size_t lines = 0;
    // Searching again from one character behind each hit counts the lines of the report, one per
    // record.
    for (size_t at = log.find("sound requests:"); at != std::string::npos;
         at = log.find("sound requests:", at + 1))
        lines++;
    EXPECT_EQ(lines, 64u);
    EXPECT_EQ(log.find("sound output:"), std::string::npos) << "no refill line without an output device";
}
