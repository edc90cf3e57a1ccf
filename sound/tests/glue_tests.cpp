// The sound glue: the check value, the players' queue and its drop rule, the rollback filter's
// hooks, the music requests and the music after a rollback, the bank images handed on.
#include "shell/tests/host_fixtures.h"
#include "sound/tests/gsnd_fixture.h"
#include <string>

namespace {

using Glue = SoundTest;

// Consecutive values make a lost, doubled or reordered word show up in a comparison of the whole
// list.
std::vector<uint32_t> numbered_words(uint32_t first, int n) {
    std::vector<uint32_t> words;
    for (int i = 0; i < n; ++i)
        words.push_back(first + uint32_t(i));
    return words;
}

// Both copies of the music requests as at program start, the module told nothing.
void music_at_start(void) {
    *snd_music_state() = MusicRequestState{{0}, 0, 0, 0, 1};
    // Brings the applied copy into line with the game's copy just reset. It may tell the module to
    // stop or change something on the way, so the recorded calls are cleared after it and not
    // before.
    snd_music_after_rollback();
    module_calls.calls.clear();
}

TEST_F(Glue, CheckValueFoldsEachWordSent) {
    // The fold is an exclusive or with the word, then a multiplication by 0x100000001B3. From 0
    // the first step leaves 0x100A0, and the product is 0x100A0 shifted up 40 bits plus 0x100A0 *
    // 0x1B3 = 0x1B40FE0.
    EXPECT_EQ(snd_check_value_fold(0, 0x000100A0), 0x100A00001B40FE0ull);
    EXPECT_EQ(snd_check_value_fold(0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFF),
              0xFFFFFFFF00000000ull * 0x100000001B3ull)
        << "unsigned arithmetic modulo 2^64";
    // The value runs on through the whole process, so the expectation starts from what earlier
    // tests left and not from 0.
    uint64_t h = snd_message_check_value();
    snd_send_message(0x000100A0);
    snd_queue_message(0x00053209);
    uint64_t expected = snd_check_value_fold(snd_check_value_fold(h, 0x000100A0), 0x00053209);
    EXPECT_EQ(snd_message_check_value(), expected);
}

TEST_F(Glue, WordsGoAtOnceWhileTheSideTagIsNegative) {
    snd_queue_set_side(-1);
    snd_queue_message(0x11);
    snd_queue_message(0x22);
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{0x11, 0x22}));
}

TEST_F(Glue, A257thWordSendsTheFirst256InOrderAndWaitsForTheFlush) {
    std::vector<uint32_t> words = numbered_words(0x1000, 257);
    snd_queue_set_side(0);
    for (int i = 0; i < 256; ++i)
        snd_queue_message(words[i]);
    EXPECT_TRUE(module_calls.words.empty()) << "256 words fit";
    snd_queue_message(words[256]);
    EXPECT_EQ(module_calls.words, std::vector<uint32_t>(words.begin(), words.begin() + 256));
    snd_queue_message(0x5555);
    // Two words are still queued here, words[256] and 0x5555. Both carry side 0's tag, so the drop
    // leaves the flush nothing to send; the 256 already sent cannot be recalled.
    snd_queue_drop_side(0);
    snd_queue_flush();
    EXPECT_EQ(module_calls.words.size(), 256u) << "the words after the early send are still side 0's";

    module_calls.words.clear();
    // The same 257 words without a drop: 256 leave early and the last at the flush, and the order
    // across the two sends must hold. The flush also ends the queueing, so 0x6666 needs no
    // snd_queue_set_side(-1) before it.
    snd_queue_set_side(1);
    for (uint32_t word : words)
        snd_queue_message(word);
    snd_queue_flush();
    EXPECT_EQ(module_calls.words, words);
    snd_queue_message(0x6666);
    EXPECT_EQ(module_calls.words.back(), 0x6666u) << "after the flush words go at once";
}

TEST_F(Glue, DroppingASideKeepsTheOtherSidesWordsInOrder) {
    for (int i = 0; i < 4; ++i) {
        // The sides alternate: 0x100 and 0x102 belong to side 0, 0x101 and 0x103 to side 1.
        snd_queue_set_side(i & 1);
        snd_queue_message(0x100 + uint32_t(i));
    }
    snd_queue_drop_side(0);
    EXPECT_TRUE(module_calls.words.empty());
    snd_queue_flush();
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{0x101, 0x103}));
}

// Through the rollback's filter: a frame's first run plays 0x000532A9; run again, that word is
// dropped and the new play request goes out, its serial heard so a second rerun drops it too.
TEST_F(Glue, TheFilterDropsRefusedWordsAndHearsTheSerialsOfTheRest) {
    module_calls.next_serial = 7;
    roll_sound_frame_begin(40, 0);
    snd_send_filtered(0x000532A9);
    EXPECT_TRUE(module_calls.words.empty()) << "a first run's words wait for its frame's end";
    roll_sound_frame_end(0);
    // Forgets the first run's word, so that the lists compared below hold only what the reruns let
    // through.
    module_calls.words.clear();
    roll_sound_rerun_end();

    // Read after the first run, whose word is already folded in, so only the two words that pass
    // in the rerun are added to it.
    uint64_t h = snd_message_check_value();
    roll_sound_frame_begin(40, 1);
    snd_queue_set_side(0);
    snd_queue_message(0x000532A9);
    snd_queue_message(0x000532AA);
    snd_queue_message(0x0100FFB0);
    snd_queue_flush();
    roll_sound_rerun_end();
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{0x000532AA, 0x0100FFB0}));
    EXPECT_EQ(snd_message_check_value(),
              snd_check_value_fold(snd_check_value_fold(h, 0x000532AA), 0x0100FFB0))
        << "a dropped word is not folded";

    module_calls.words.clear();
    // The third run of frame 40. The first run's word and the one added by the second run are both
    // known by now, so neither goes out again.
    roll_sound_frame_begin(40, 1);
    snd_send_filtered(0x000532A9);
    snd_send_filtered(0x000532AA);
    roll_sound_rerun_end();
    EXPECT_TRUE(module_calls.words.empty());
    EXPECT_EQ(roll_sound_cuts(), 0u);

    // Serials 7, 8 and 9 went to the three words that reached the module. The dropped ones took
    // none, so this word is answered with 10.
    EXPECT_EQ(snd_send_message(0x000732A9), 10u) << "the recorder's words pass without the filter";
    roll_sound_reset();
}

TEST_F(Glue, TheFirstSixtyWordsOfTheRunAreLogged) {
    LogReader log;
    // The limit of sixty counts over the whole process. The exact count can be checked only when
    // no earlier test has sent a word; otherwise some of the sixty are already used and only the
    // upper bound holds.
    bool fresh = !log.has("sound message") && snd_message_check_value() == 0;
    for (uint32_t word : numbered_words(0x00010000, 70))
        snd_send_message(word);
    int lines = log.count("sound message ");
    EXPECT_LE(lines, 60);
    if (fresh) {
        EXPECT_EQ(lines, 60) << "no word was sent before in this process";
        EXPECT_NE(log.line_with("sound message 00010000  (game frame ").find("(game frame "),
                  std::string::npos);
        // The sixty logged words end at 0x0001003B; 0x3C is 60 counted from 0, so this is the
        // sixty-first.
        EXPECT_FALSE(log.has("sound message 0001003C"));
    }
    // Moves the reader past the lines already written, which the next check would otherwise find.
    log.mark();
    snd_send_message(0x12345678);
    EXPECT_FALSE(log.has("sound message")) << "past sixty words nothing more is logged";
}

TEST_F(Glue, MusicRequestsAreCarriedOutAndTheAppliedCopyFollows) {
    music_at_start();
    const std::string long_name = "ADX_ST00_THE_NAME_OF_FORTY_CHARACTERS.BI";
    ASSERT_EQ(long_name.size(), 40u);
    snd_music_set_name(0, long_name.c_str());
    // Any nonzero pause request counts as 1: the 5 is told to the module and stored as 1.
    snd_music_pause_request(0, 5);
    snd_music_level_request(0, -30);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music start " + long_name.substr(0, 31),
                                                            "music pause 1", "music level -30"}));
    // This points at the live game copy, so the checks after the stop request see its change
    // without asking again.
    const MusicRequestState* game = snd_music_state();
    EXPECT_EQ(std::string(game->music_name), long_name.substr(0, 31));
    EXPECT_EQ(game->music_playing, 1u);
    EXPECT_EQ(game->music_paused, 1u);
    EXPECT_EQ(int32_t(game->music_volume), -30);
    module_calls.calls.clear();
    EXPECT_EQ(snd_music_after_rollback(), 0) << "the module is in line already";
    snd_music_stop_request(0);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music stop"}));
    EXPECT_EQ(game->music_playing, 0u);
    EXPECT_EQ(snd_music_after_rollback(), 0);
}

TEST_F(Glue, MusicAskedForDuringARerunIsCarriedOutAfterTheRollback) {
    music_at_start();
    LogReader log;

    roll_resimulating = 1;
    snd_music_set_name(0, "ADX_ST01.BIN");
    snd_music_level_request(0, -120);
    roll_resimulating = 0;
    EXPECT_TRUE(module_calls.calls.empty()) << "a re-run only records";
    // The recorded requests differ from the applied copy, so the calls are made now and 1 is
    // returned. That brings the applied copy into line, which is why the next call returns 0 and
    // tells the module nothing.
    EXPECT_EQ(snd_music_after_rollback(), 1);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music start ADX_ST01.BIN", "music level -120"}));
    EXPECT_TRUE(log.has("music after a rollback: ADX_ST01.BIN started"));
    module_calls.calls.clear();
    EXPECT_EQ(snd_music_after_rollback(), 0);

    roll_resimulating = 1;
    snd_music_stop_request(0);
    roll_resimulating = 0;
    EXPECT_EQ(snd_music_after_rollback(), 1);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music stop"}));
    EXPECT_TRUE(log.has("music after a rollback: ADX_ST01.BIN stopped"));
}

TEST_F(Glue, ACopyWrittenBackWholeIsFollowed) {
    music_at_start();
    MusicRequestState* game = snd_music_state();
    // All 32 bytes are filled, so a reader that trusted a terminator would run into the next
    // field. The name must be cut to 31 characters. No level call is expected, as the volume is
    // the same in both copies.
    memset(game->music_name, 'A', sizeof game->music_name); // no terminator
    game->music_playing = 1;
    game->music_paused = 1;
    game->music_loop = 0;
    EXPECT_EQ(snd_music_after_rollback(), 1);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music start " + std::string(31, 'A'),
                                                            "music pause 1", "music loop 0"}));
}

TEST_F(Glue, OnlyBankImagesInsideTheGameMemoryAreBuilt) {
    uint8_t* base = gmem_base();
    snd_bank_loaded(base + 0x900000, 3);
    // The boundary: 97 bytes before the end of the memory is still built, 96 is refused. The size
    // handed on is all that remains up to GMEM_COMMITTED, not the bank's own length.
    snd_bank_loaded(base + GMEM_COMMITTED - 97, 1);
    snd_bank_loaded(base + GMEM_COMMITTED - 96, 1);
    snd_bank_loaded(base + GMEM_COMMITTED, 1);
    static uint8_t outside[256];
    snd_bank_loaded(outside, 2);
    snd_bank_loaded(nullptr, 2);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"bank 3", "bank 1"}));
    EXPECT_EQ(module_calls.bank_bytes, (std::vector<uint64_t>{GMEM_COMMITTED - 0x900000, 97}));
    snd_release_port_request(4);
    EXPECT_EQ(module_calls.calls.back(), "release 4");
}

} // namespace
