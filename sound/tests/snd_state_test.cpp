// The sound module's part of save-state files: its byte layout, the round trip of banks,
// tables and levels, the music's place, and streams that are cut short or hold nonsense.
#include "sound/tests/snd_test_support.h"

#include "runtime/state.h"
#include "sound/snd_glue.h"
#include "base/log.h"
#include "base/bytes.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <atomic>

namespace {

// Runs snd_state both ways over one StateBuffer: save writes the live state, load reads the same
// bytes back, and both return the stream's ok flag. Tests save, disturb the module or patch the
// bytes at the AT_ offsets, then load and look at snd_module and the glue's request copy. Those
// offsets hold only while no bank is saved, since bank records come first and vary in length. The
// last test runs the load on a second thread through load_for_probe.
class SoundStateTest : public ::testing::Test {
  public:
    // The load, for a thread of a test's own.
    int load_for_probe(void) { return load(); }

  protected:
    void SetUp() override { snd_test_reset(); }
    void TearDown() override { state_buffer_free(&buffer); }
    StateBuffer buffer{};

    int save(void) {
        // Without this a second save in one test would append to the first, and the comparison of
        // two saves would fail.
        buffer.length = 0;
        StateStream s = state_stream_for_buffer(&buffer, 1);
        snd_state(&s);
        return s.ok;
    }
    int load(void) {
        // Rewinding lets one saved state be loaded repeatedly, with bytes patched in between.
        buffer.read_position = 0;
        StateStream s = state_stream_for_buffer(&buffer, 0);
        snd_state(&s);
        return s.ok;
    }
    std::vector<uint8_t> bytes(void) const {
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.length);
    }
};

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return bytes_le32(&b[at]);
}

// The same id and group must give the same bytes, because a test builds the image anew to compare
// it with a loaded bank. The group is the table entry the bank takes and the number a start word
// asks for.
std::vector<uint8_t> bank_image(uint32_t id, uint8_t group) {
    DtpkBuilder b;
    b.bank_id = id;
    TestSampleData s;
    s.data = test_pcm16(test_sine(3000, 50.0, 5000.0));
    b.samples = {s};
    b.tones.push_back(TestTone().sample(0).attenuation(15).never_loop());
    TestGroup g;
    g.group = group;
    std::vector<uint8_t> e;
    test_note(e, 0, 0, 100, 500);
    g.sequences = {e};
    b.groups = {g};
    return b.build();
}

void build(const std::vector<uint8_t>& image, int port) {
    snd_build_bank(image.data(), image.size(), port);
}

// The layout's offsets for a state without banks.
enum : size_t {
    // An empty bank slot is one present word of 0, so 64 slots take 256 bytes. A saved bank would
    // lengthen this part and shift all that follows.
    AT_TABLES = 64 * 4,
    AT_LEVELS = AT_TABLES + 2 * 256 * 8,
    AT_PANS = AT_LEVELS + 64,
    AT_VOLUMES = AT_PANS + 64,
    // The volumes are 16 ports of 16 channels, one word each: port p, channel c lies at 4 * (16 *
    // p + c).
    AT_COUNTER = AT_VOLUMES + 1024,
    AT_NUMBER = AT_COUNTER + 8,
    AT_NAME = AT_NUMBER + 4,
    AT_PLAYING = AT_NAME + 32,
    AT_PAUSED = AT_PLAYING + 4,
    AT_LOOP = AT_PAUSED + 4,
    AT_GAIN = AT_LOOP + 4,
    AT_PLACE = AT_GAIN + 4,
    EMPTY_STATE = AT_PLACE + 4,
};

} // namespace

TEST_F(SoundStateTest, AStateWithoutBanksHasTheFixedLayout) {
    // Controller 0x27 sets a port's level and 0x07 a channel's volume. Port 15 with channel 15
    // reaches the last volume word, and entries left alone keep 127, so a misplaced index shows.
    snd_handle_message(test_control_word(2, 0, 0x27, 99));
    snd_handle_message(test_control_word(15, 15, 0x07, 3));
    // Eight different bytes show the order of the halves: the low word comes first. The negative
    // step number shows that the sign survives.
    snd_module.voice_starts = 0x1122334455667788ull;
    snd_module.step.number = -5;
    snd_music_level(-200);
    ASSERT_EQ(save(), 1);
    std::vector<uint8_t> b = bytes();
    ASSERT_EQ(b.size(), (size_t)EMPTY_STATE);
    for (size_t i = 0; i < AT_TABLES; i++)
        ASSERT_EQ(b[i], 0) << i;
    for (size_t e = 0; e < 512; e++) {
        ASSERT_EQ(u32_at(b, AT_TABLES + 8 * e), 0xFFFFFFFFu) << "no bank: index -1";
        ASSERT_EQ(u32_at(b, AT_TABLES + 8 * e + 4), 0u);
    }
    EXPECT_EQ(u32_at(b, AT_LEVELS + 4 * 2), 99u);
    EXPECT_EQ(u32_at(b, AT_LEVELS + 4 * 3), 127u);
    EXPECT_EQ(u32_at(b, AT_PANS + 4 * 9), 64u);
    EXPECT_EQ(u32_at(b, AT_VOLUMES + 4 * (16 * 15 + 15)), 3u);
    EXPECT_EQ(u32_at(b, AT_VOLUMES), 127u);
    EXPECT_EQ(u32_at(b, AT_COUNTER), 0x55667788u);
    EXPECT_EQ(u32_at(b, AT_COUNTER + 4), 0x11223344u);
    EXPECT_EQ((int32_t)u32_at(b, AT_NUMBER), -5);
    for (size_t i = AT_NAME; i < AT_LOOP; i++)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(u32_at(b, AT_LOOP), 1u);
    float gain;
    memcpy(&gain, &b[AT_GAIN], 4);
    EXPECT_FLOAT_EQ(gain, 0.1f);
    EXPECT_EQ(u32_at(b, AT_PLACE), 0u);
}

TEST_F(SoundStateTest, BanksTablesAndLevelsComeBackAsSaved) {
    build(bank_image(11, 1), 1);
    build(bank_image(12, 2), 3);
    // Releasing the port leaves the bank in its slot but takes away its port and table entry, so
    // the state has to carry a bank with port -1.
    snd_release_port(1);
    snd_handle_message(test_control_word(3, 5, 0x07, 40));
    snd_handle_message(test_control_word(4, 0, 0x2A, 10));
    snd_handle_message(test_start_word(0, 2, 0));
    ASSERT_EQ(save(), 1);
    const std::vector<uint8_t> saved = bytes();
    // The bank records follow each other: present, length, port, image.
    EXPECT_EQ(u32_at(saved, 0), 1u);
    EXPECT_EQ((int32_t)u32_at(saved, 8), -1);

    // From here the live module is made to differ from the save, with a third bank, another volume
    // and a new start, all of which the load must undo.
    build(bank_image(13, 1), 1);
    snd_handle_message(test_control_word(3, 5, 0x07, 127));
    snd_handle_message(test_start_word(0, 1, 0));
    ASSERT_EQ(load(), 1);
    const SoundModule& m = snd_module;
    ASSERT_NE(m.banks[0].image, nullptr);
    ASSERT_NE(m.banks[1].image, nullptr);
    EXPECT_EQ(m.banks[2].image, nullptr) << "a bank built after the save is gone";
    EXPECT_EQ(m.banks[0].bank_id, 11u);
    EXPECT_EQ(m.banks[0].port, -1);
    EXPECT_EQ(m.banks[1].port, 3);
    std::vector<uint8_t> image = bank_image(12, 2);
    EXPECT_EQ(memcmp(m.banks[1].image, image.data(), image.size()), 0);
    EXPECT_EQ(m.tables[0][1].bank, nullptr) << "released with its port";
    // The stream holds a bank index, which the load turns back into a pointer to the slot.
    EXPECT_EQ(m.tables[0][2].bank, &m.banks[1]);
    EXPECT_EQ(m.channel_volumes[3][5], 40);
    EXPECT_EQ(m.port_pans[4], 10);
    EXPECT_EQ(m.voice_starts, 1u);
    // The count of starts is restored, but the voices and sequences are not: a loaded state begins
    // with none active.
    for (const SoundVoice& v : m.voices)
        EXPECT_EQ(v.active, 0);
    for (const SoundSequence& s : m.sequences)
        EXPECT_EQ(s.active, 0);
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(bytes(), saved) << "saving again gives the same bytes";
    EXPECT_NE(snd_handle_message(test_start_word(0, 2, 0)), 0u) << "the rebuilt bank plays";
}

TEST_F(SoundStateTest, TheMusicResumesAtTheFrameThatHoldsItsPlace) {
    std::string folder = test_music_folder();
    AdxBuilder b;
    b.channels = 2;
    b.add_random_frames(64, 21);
    ASSERT_TRUE(test_write_file(folder + "\\PLACE.ADX", b.build()));
    snd_music_start("PLACE.ADX");
    for (int i = 0; i < 1000 && !snd_module.music.playing; i++)
        snd_sleep_ms(5);
    ASSERT_EQ(snd_module.music.playing, 1);
    test_mix(1000);
    snd_music_pause(1);
    snd_music_loop_allowed(0);
    snd_music_level(-100);
    ASSERT_EQ(save(), 1);
    // The music's settings now differ from the saved ones, so one that the load skipped would be
    // caught below.
    snd_music_stop();
    snd_music_pause(0);
    snd_music_loop_allowed(1);
    snd_music_level(0);
    *snd_music_state() = MusicRequestState{{0}, 0, 0, 0, 1}; // the glue's copy of another run
    ASSERT_EQ(load(), 1);
    const MusicRequestState* requests = snd_music_state();
    EXPECT_STREQ(requests->music_name, "PLACE.ADX") << "the glue's copies follow the loaded music";
    EXPECT_EQ(requests->music_playing, 1u);
    EXPECT_EQ(requests->music_paused, 1u);
    EXPECT_EQ(requests->music_loop, 0u);
    EXPECT_EQ(int32_t(requests->music_volume), -100);
    EXPECT_EQ(snd_music_after_rollback(), 0) << "and the applied copy with them";
    const SoundMusic& mu = snd_module.music;
    EXPECT_EQ(mu.playing, 1);
    EXPECT_STREQ(mu.opened_name, "PLACE.ADX");
    // Sample 1000 lies in frame 1000 / 32 = 31, and the place goes back to that frame's first
    // sample, 31 * 32 = 992, so up to 31 samples are heard again. Position 32 means that no frame
    // is decoded yet: the next sample wanted decodes frame 31, which makes the index 993 and the
    // next frame 32.
    EXPECT_EQ(mu.sample_index, 992u);
    EXPECT_EQ(mu.frame_index, 31u);
    EXPECT_EQ(mu.position_in_frame, 32u);
    EXPECT_EQ(mu.paused, 1);
    EXPECT_EQ(mu.loop_allowed, 0);
    EXPECT_FLOAT_EQ(mu.gain, (float)pow(10.0, -0.5));
    snd_music_pause(0);
    test_mix(1);
    EXPECT_EQ(mu.sample_index, 993u);
    EXPECT_EQ(mu.frame_index, 32u);
}

TEST_F(SoundStateTest, ATrackStillBeingReadIsSavedAndLoadedFromItsStart) {
    std::string folder = test_music_folder();
    AdxBuilder b;
    b.add_random_frames(8, 22);
    ASSERT_TRUE(test_write_file(folder + "\\READING.ADX", b.build()));
    // A start whose reader has not come back yet: its name pending, the old track's place.
    snd_lock();
    // Set by hand, since a real reader could finish at any moment. The place of 500 belongs to
    // OLD.ADX, so the save must take the pending name, mark it as playing and store place 0.
    snd_module.music.playing = 0;
    strcpy(snd_module.music.pending_name, "READING.ADX");
    strcpy(snd_module.music.opened_name, "OLD.ADX");
    snd_module.music.sample_index = 500;
    snd_unlock();
    ASSERT_EQ(save(), 1);
    std::vector<uint8_t> saved = bytes();
    EXPECT_STREQ((const char*)&saved[AT_NAME], "READING.ADX");
    EXPECT_EQ(u32_at(saved, AT_PLAYING), 1u);
    EXPECT_EQ(u32_at(saved, AT_PLACE), 0u);
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(snd_module.music.playing, 1);
    EXPECT_EQ(snd_module.music.sample_index, 0u);
    EXPECT_EQ(snd_module.music.frame_index, 0u);
}

TEST_F(SoundStateTest, BrokenStreamsStopWhereTheyBreak) {
    build(bank_image(11, 1), 1);
    build(bank_image(12, 2), 3);
    ASSERT_EQ(save(), 1);
    const std::vector<uint8_t> good = bytes();
    const size_t first_length = u32_at(good, 4);
    // A bank record is three words (present, length, port) and then the image, so the next record
    // starts 12 bytes plus the image length later.
    const size_t second = 12 + first_length; // the second bank's present word
    struct Case {
        const char* what;
        void (*patch)(std::vector<uint8_t>& b, size_t second);
        int ok;
        int banks;
    };
    // ok and the bank count are separate results: a cut stream or an impossible length fails the
    // load, yet the first bank, read before the break, stays.
    const Case cases[] = {
        {"the stream as saved", nullptr, 1, 2},
        {"cut inside the second bank", [](std::vector<uint8_t>& b, size_t at) { b.resize(at + 100); }, 0, 1},
        {"a second bank longer than the game memory",
         [](std::vector<uint8_t>& b, size_t at) { memset(&b[at + 4], 0xFF, 4); }, 0, 1},
        {"a second bank shorter than its header",
         [](std::vector<uint8_t>& b, size_t at) {
             uint32_t length = bytes_le32(&b[at + 4]);
             // Keeps the record's 12-byte head and 10 bytes of image, and the length is set to
             // match. What follows still lines up, so the stream reads to its end with ok 1 and
             // just this bank is left out.
             b.erase(b.begin() + (long)(at + 12 + 10), b.begin() + (long)(at + 12 + length));
             b[at + 4] = 10, b[at + 5] = b[at + 6] = b[at + 7] = 0;
         },
         1, 1},
    };
    for (const Case& c : cases) {
        snd_test_reset();
        std::vector<uint8_t> stream = good;
        if (c.patch) c.patch(stream, second);
        buffer.length = 0;
        buffer.read_position = 0;
        StateStream w = state_stream_for_buffer(&buffer, 1);
        state_stream_bytes(&w, stream.data(), stream.size());
        EXPECT_EQ(load(), c.ok) << c.what;
        int banks = 0;
        for (const SoundBank& bank : snd_module.banks)
            banks += bank.image != nullptr;
        EXPECT_EQ(banks, c.banks) << c.what;
        EXPECT_EQ(snd_module.banks[0].bank_id, 11u) << c.what;
    }
}

TEST_F(SoundStateTest, AStoredGainOutsideTheLevelsRangeIsBroughtIntoIt) {
    ASSERT_EQ(save(), 1);
    struct Case {
        float stored, loaded;
    };
    // NaN compares false with every number, so limit checks alone could let it through; it must
    // load as 0. Values outside the range go to the nearer end, and 0.5 is kept exactly.
    for (const Case& c : {Case{NAN, 0.0f}, Case{-1.0f, 0.0f}, Case{1e30f, 1.0f}, Case{0.5f, 0.5f}}) {
        memcpy(buffer.data + AT_GAIN, &c.stored, 4);
        ASSERT_EQ(load(), 1);
        EXPECT_EQ(snd_module.music.gain, c.loaded) << c.stored;
    }
}

TEST_F(SoundStateTest, ALoadedStateGivesTheGlueTheLevelItsGainStandsFor) {
    // Every level that sounds comes back from its gain exactly.
    for (int tenths = -989; tenths <= 0; tenths++) {
        snd_music_level(tenths);
        ASSERT_EQ(snd_music_level_of_gain(snd_module.music.gain), tenths);
    }
    // A track that was not playing (none is read at the load), paused, looping not allowed.
    snd_lock();
    strcpy(snd_module.music.opened_name, "QUIET.ADX");
    snd_unlock();
    snd_music_pause(1);
    snd_music_loop_allowed(0);
    ASSERT_EQ(save(), 1);
    struct Case {
        float stored;
        int32_t volume;
    };
    // The level is 200 times the base-10 logarithm of the gain, so 10 to the power -1.5 gives
    // -300. A gain of 0, NaN or 1e-30, which would be -6000, comes out as -999, a level that is
    // silent again.
    const Case cases[] = {
        {(float)pow(10.0, -1.5), -300}, {1.0f, 0}, {0.0f, -999}, {1e-30f, -999}, {NAN, -999}};
    for (const Case& c : cases) {
        memcpy(buffer.data + AT_GAIN, &c.stored, 4);
        *snd_music_state() = MusicRequestState{"OTHER.ADX", 1, uint32_t(-50), 0, 1};
        ASSERT_EQ(load(), 1);
        const MusicRequestState* requests = snd_music_state();
        EXPECT_EQ(int32_t(requests->music_volume), c.volume) << c.stored;
        EXPECT_STREQ(requests->music_name, "QUIET.ADX") << c.stored;
        EXPECT_EQ(requests->music_playing, 0u) << c.stored;
        EXPECT_EQ(requests->music_paused, 1u) << c.stored;
        EXPECT_EQ(requests->music_loop, 0u) << c.stored;
    }
}

namespace {

// What the lock test's threads share.
struct LockProbe {
    SoundStateTest* test;
    uint32_t generation_at_read; // the music's generation once the load has begun its read
    std::string file;
    std::vector<uint8_t> image;
    // Atomic because the loader sets it while the prober and the test's own thread read it.
    std::atomic<int> loaded{0};
    std::atomic<int> load_ok{0};
    std::atomic<int> saw_read{0};
};

// The loader: reads the state as the main thread would.
DWORD WINAPI load_state_thread(void* argument) {
    LockProbe* probe = (LockProbe*)argument;
    probe->load_ok = probe->test->load_for_probe();
    probe->loaded = 1;
    return 0;
}

// The prober: takes the sound lock (as the output thread would) until the load is seen inside
// its read, then puts the music file in place for the read's next try.
DWORD WINAPI lock_probe_thread(void* argument) {
    LockProbe* probe = (LockProbe*)argument;
    // The lock is let go between looks, so that the loader can get in and raise the generation.
    for (;;) {
        snd_lock();
        const uint32_t generation = snd_module.music.generation;
        snd_unlock();
        if (generation == probe->generation_at_read) break;
        Sleep(1);
    }
    // The generation alone would also match after the load had finished; loaded still being 0
    // shows that the lock was taken during the read.
    probe->saw_read = probe->loaded ? 0 : 1;
    test_write_file(probe->file, probe->image);
    return 0;
}

} // namespace

TEST_F(SoundStateTest, TheMusicFileIsReadAtLoadWithTheSoundLockFree) {
    // A state whose track is not in the music folder yet: the load's read fails its first try,
    // logs it and tries again 50 ms later.
    const std::string folder = test_music_folder();
    LockProbe probe;
    probe.test = this;
    probe.file = folder + "\\UNLOCKED.ADX";
    // A file left by an earlier run would let the first try succeed, and the load would not stop
    // inside its read.
    DeleteFileA(probe.file.c_str());
    AdxBuilder b;
    b.add_random_frames(8, 23);
    probe.image = b.build();
    ASSERT_EQ(save(), 1);
    // Turns the saved state into one with a playing track. The playing word is little-endian, so
    // setting its low byte is enough.
    strcpy((char*)buffer.data + AT_NAME, "UNLOCKED.ADX");
    buffer.data[AT_PLAYING] = 1;
    snd_lock();
    probe.generation_at_read = snd_module.music.generation + 2; // dropped reads, then this one
    snd_unlock();

    // With the log held here, the loader stops at its first log line, inside the read; the
    // prober can take the sound lock only if the read runs without it. The waits are guards
    // against a hang, never measured.
    log_hold_for_tests(1);
    HANDLE loader = CreateThread(nullptr, 0, load_state_thread, &probe, 0, nullptr);
    HANDLE prober = CreateThread(nullptr, 0, lock_probe_thread, &probe, 0, nullptr);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(prober, nullptr);
    const DWORD probed = WaitForSingleObject(prober, 20000);
    // Noted before the log is let go, because afterwards the loader may finish at any moment.
    const int loaded_while_probed = probe.loaded;
    // Must come before the endless waits below, since the loader is held at its log line until
    // then.
    log_hold_for_tests(0);
    EXPECT_EQ(probed, WAIT_OBJECT_0) << "the sound lock stayed taken during the music file's read";
    EXPECT_EQ(loaded_while_probed, 0);
    // Both threads use probe, which lives on this stack, so they must end before the test returns.
    WaitForSingleObject(prober, INFINITE);
    WaitForSingleObject(loader, INFINITE);
    CloseHandle(prober);
    CloseHandle(loader);
    EXPECT_EQ(probe.saw_read, 1);
    EXPECT_EQ(probe.load_ok, 1);
    EXPECT_EQ(snd_module.music.playing, 1) << "the file put in place during the read is played";
    EXPECT_STREQ(snd_module.music.opened_name, "UNLOCKED.ADX");
}
