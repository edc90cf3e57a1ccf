// The game's sound interface: the command builders, request chains with their pan, level and
// fade record, the bounds of tables, chains and ports, the pan from a position, banks by kind,
// music and its fades, silence and the boot.
#include "game/flow/flow.h"
#include "runtime/gmem_ref.h"
#include "runtime/files.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "sound/snd_image.h"
#include "sound/tests/gsnd_fixture.h"
#include <math.h>

namespace {

// The control words a chain sends, as the builders make them: a pan offset arrives as 64 + it.
uint32_t pan_word(int port, int channel, int offset) {
    // The port takes the top byte, the pan the next one, and the channel the low nibble, counted
    // from 0. pan_word(1, 16, 6) sends 6 + 64 = 70 = 0x46 on nibble 15, which gives 0x01462ABF.
    // The mask keeps the value in the 7 bits a control value may have.
    return 0x2AB0u + (uint32_t(port) << 24) + uint32_t(channel - 1) + (uint32_t((offset + 64) & 0x7F) << 16);
}
uint32_t level_word(int port, int level) {
    // The channel nibble is fixed at 15, so a chain's level goes out on channel 16 whatever
    // channel its entry names. level_word(1, 4) is 0x010427BF.
    return 0x27BFu + (uint32_t(port) << 24) + (uint32_t(level) << 16);
}
uint32_t volume_word(int port, int channel, int level) {
    // Unlike level_word this one takes the channel, for the level requests and fades that address
    // channels one by one. volume_word(3, 16, 55) is 0x033707BF.
    return 0x7B0u + (uint32_t(port) << 24) + uint32_t(channel - 1) + (uint32_t(level) << 16);
}
uint32_t start_word(int status, int group, int number) {
    // A start word carries no port: its top byte is zero. Tests that care about the port must read
    // it from the control word sent before the start. start_word(0xA9, 0x32, 50) is 0x003232A9.
    return uint32_t(status) + (uint32_t(group) << 8) + (uint32_t(number) << 16);
}

class GameSound : public SoundTest {
  protected:
    // The base set-up has to run first, since it reserves the game memory. The clearing after it
    // covers the memory port_level_reads writes, so a level planted by one test is not read back
    // in the next.
    void SetUp() override {
        SoundTest::SetUp();
        memset(snd_sound_memory(), 0, SND_MEMORY_SIZE);
    }
    // The level the driver's image reads back for a port.
    void port_level_reads(int port, int level) {
        // The read goes through two steps: the table reference ends in 0x1800, the word planted
        // there names 0x2000, and the port records lie from there, 32 bytes apart. Port 1 at level
        // 100 puts 100 << 8 = 0x6400 at 0x2000 + 32 + 20 = 0x2034.
        reinterpret_cast<SoundDriverArea*>(gmem_sound_area())->port_table = 0xA0801800;
        snd_set_sound_memory_word(0x1800, 0x2000);
        snd_set_sound_memory_word(0x2000 + uint64_t(port) * 32 + 20, uint32_t(level) << 8);
    }
    // Music volumes by level: -10 x (127 - level) tenths of a decibel.
    void music_volumes() {
        // A straight line instead of the shipped curve, so the expected calls can be worked out by
        // hand: level 100 gives -10 x 27 = -270 and level 0 gives -1270. Tests that don't call
        // this see the shipped volumes.
        int16_t volumes[128];
        for (int i = 0; i < 128; ++i)
            volumes[i] = int16_t(-10 * (127 - i));
        fill_table(game_table_music_volumes(), volumes, sizeof volumes);
    }
    float music_level() { return float_at(gmem_sound_state() + 20); }
    float music_step() { return float_at(gmem_sound_state() + 36); }
    // Slot 2 of the ceilings and of the sent levels belongs to the music. The sent level matters
    // to the fade tests: a step hands a level on only when its whole number differs from the one
    // sent last.
    void set_music(float level, float step, uint8_t ceiling, uint8_t sent) {
        set_float_at(gmem_sound_state() + 20, level);
        set_float_at(gmem_sound_state() + 36, step);
        sound_state()->ceilings[2] = ceiling;
        sound_state()->levels_sent[2] = sent;
    }
};

// One call of a command builder and the word it should queue. The word is 64 bits wide so that -2
// can't be mistaken for a 32-bit command word.
struct BuiltWord {
    int channel; // 0: gsnd_command
    int port;
    uint32_t code;
    int value;
    int64_t word; // -2: refused
};

TEST_F(GameSound, BuildersAddTheValueByTheCodesEncoding) {
    // Each value is cut to what its code can carry. A 7-bit value drops its top bit: 200 becomes
    // 72 = 0x48. A centred one goes out as value + 64 in 7 bits: 60 gives 124 = 0x7C and -16 gives
    // 48 = 0x30. A nibble keeps the low four bits, and "less one" wraps, so 0 becomes 15.
    const BuiltWord cases[] = {
        {0, 2, 0x1A0, 0x85, 0x020501A0},  // plain: 7 bits
        {0, 0x13, 0x10A0, 5, 0x030510A0}, // the port's low nibble
        {0, 1, 0x5A0, 60, 0x017C05A0},    // centred: 64 + (60 - 64)
        {0, 1, 0x2A0, 99, 0x010002A0},    // no value
        {0, 1, 0x1BA0, 0x1F, 0x010F1BA0}, // nibble
        {0, 1, 0x28A0, 0, 0x010F28A0},    // nibble less one
        {0, 3, 0x1100A0, 7, 0x031100A0},  // bits 8-15 zero: queued as it is
        {0, 1, 0x31A0, 1, -2},            // unknown
        {16, 1, 0x2AB0, -16, 0x01302ABF}, // centred, channel 16
        {1, 4, 0x7B0, 200, 0x044807B0},   // plain
        {3, 0, 0xCB0, 0x12, 0x00020CB2},  // nibble
        {2, 0, 0x7BB0, 9, 0x00007BB1},    // no value
        {2, 0, 0x3B0, 9, -2},             // unknown
    };
    for (const BuiltWord& c : cases) {
        module_calls.words.clear();
        int answer = c.channel ? gsnd_channel_command(c.port, c.channel, c.code, c.value)
                               : gsnd_command(c.port, c.code, c.value);
        SCOPED_TRACE(testing::Message() << std::hex << "code " << c.code);
        if (c.word == -2) {
            // A refusal has two halves: the answer -2 and an untouched queue. Checking the answer
            // alone would miss a word sent before the code was found to be unknown.
            EXPECT_EQ(answer, -2);
            EXPECT_TRUE(module_calls.words.empty());
        } else {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{uint32_t(c.word)}));
        }
    }
}

TEST_F(GameSound, AChainSendsPanLevelAndStartOfEachEntryAndResetsTheFadeRecord) {
    // The chain runs 5, 6, 7 and covers the three sources of a pan: entry 5 takes the caller's,
    // entry 6 has its own index 2, entry 7 has none and so sends no pan word. The levels are an
    // index, the default, and an index with bit 0x80 set.
    std::vector<SoundRequestEntry> common = plain_table(COMMON_GROUP, 161);
    common[5] = entry(COMMON_GROUP, 50, GSND_CALLER_PAN, 6, 3, 16);
    common[6] = entry(COMMON_GROUP, 60, 2, 7, GSND_DEFAULT_LEVEL, 5);
    common[7] = entry(COMMON_GROUP, 70, GSND_NO_PAN, GSND_CHAIN_END, 0x80 | 4, 16);
    fill_entries(game_table_system_sound_table(), common);
    // The request copies the level read back from the driver into the port's fade record, so 100
    // must show up there below. The fade step is set to 2.5 beforehand, as a step already at 0
    // would not show that the chain resets it.
    port_level_reads(1, 100);
    port_records()[1].fade_step = 2.5f;

    // Pan 12 reaches entry 5 alone, as offset 6; entry 6 keeps its index 2, offset -8, on its own
    // channel 5. Within an entry the pan and level words come before the start word.
    gsnd_request(GSND_KIND_COMMON, 5, 12, 0);
    EXPECT_EQ(module_calls.words,
              (std::vector<uint32_t>{pan_word(1, 16, 6), level_word(1, 4), start_word(0xA9, 0x32, 50),
                                     pan_word(1, 5, -8), level_word(1, 127), start_word(0xA9, 0x32, 60),
                                     level_word(1, 10), start_word(0xA9, 0x32, 70)}));
    const SoundPortRecord& fade = port_records()[1];
    EXPECT_EQ(fade.level_sent, 100);
    EXPECT_EQ(fade.ceiling, 100);
    EXPECT_EQ(fade.level, 100.0f);
    EXPECT_EQ(fade.fade_step, 0.0f);

    module_calls.words.clear();
    gsnd_request(GSND_KIND_COMMON, 7, 3, 1);
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{level_word(1, 10), start_word(0xAA, 0x32, 70)}))
        << "side 1 starts with 0xAA";
}

TEST_F(GameSound, TheShippedTablesGiveACommonSoundItsPanAndLevel) {
    // Entries 5 and 100 of the common table with the game's bytes put in (group, number, level,
    // next); their channel and pan bytes are the shipped ones: 5 takes the caller's pan, 100 none.
    std::vector<SoundRequestEntry> common(101);
    // Only 101 entries are copied, enough to reach entry 100. Starting from the shipped bytes
    // keeps the pan and channel of both entries real, while the other fields are replaced with
    // values the test knows.
    memcpy(common.data(), game_table_system_sound_table(), common.size() * sizeof(SoundRequestEntry));
    // These are conditions for the test, not its result: if the shipped pan or channel bytes were
    // different, the words expected below would not follow.
    ASSERT_EQ(common[5].channel, 16);
    ASSERT_EQ(common[5].pan, GSND_CALLER_PAN);
    ASSERT_EQ(common[100].pan, GSND_NO_PAN);
    const SoundRequestEntry five =
        entry(COMMON_GROUP, 50, common[5].pan, GSND_CHAIN_END, 40, common[5].channel);
    const SoundRequestEntry hundred =
        entry(COMMON_GROUP, 60, common[100].pan, GSND_CHAIN_END, GSND_DEFAULT_LEVEL, common[100].channel);
    common[5] = five;
    common[100] = hundred;
    fill_entries(game_table_system_sound_table(), common);

    // Both calls pass pan 3, but only entry 5 asks for the caller's pan. That makes five words in
    // all: three for entry 5 and two for entry 100.
    gsnd_common_sound(5, 3);
    gsnd_common_sound(100, 3);
    EXPECT_EQ(
        module_calls.words,
        (std::vector<uint32_t>{pan_word(1, 16, -6), level_word(1, 85), start_word(0xA9, COMMON_GROUP, 50),
                               level_word(1, 127), start_word(0xA9, COMMON_GROUP, 60)}))
        << "pan index 3 is -6, level index 40 is 85, the default level 127";

    // The music's volumes in tenths of a decibel.
    const struct {
        // The shipped volume table stays in place here. Level 64 gives -182, where the straight
        // line of music_volumes would give -630, so these numbers also show that the curve isn't
        // linear.
        int level;
        const char* call;
    } music[] = {
        {0, "music level -999"}, {64, "music level -182"}, {89, "music level -109"}, {127, "music level 0"}};
    for (const auto& m : music) {
        module_calls.calls.clear();
        // The ceiling 127 lets each level through uncut. The last level sent is set to 200,
        // outside 0 to 127, so none of the cases can equal it.
        set_music(0.0f, 0.0f, 127, 200);
        gsnd_music_level(m.level);
        EXPECT_EQ(module_calls.calls, (std::vector<std::string>{m.call})) << m.level;
    }
}

TEST_F(GameSound, TheShippedBankFilesLoadOnTheScenePort) {
    // The hook is a lambda without captures, so the list it fills has to be static. It is cleared
    // first because it outlives the test and would keep its entries if the test ran again in one
    // process.
    static std::vector<int> loaded;
    loaded.clear();
    game_set_file_loader_hook([](int file, uint8_t*) { loaded.push_back(file); });
    gsnd_load_select_bank();
    // The file number in port 3's record changes with each load, so it names the bank the port
    // holds now and not the first one it was given.
    EXPECT_EQ(port_records()[3].file, 558u);
    gsnd_load_continue_bank();
    EXPECT_EQ(port_records()[3].file, 557u);
    gsnd_load_opening_bank();
    EXPECT_EQ(port_records()[3].file, 559u);
    for (int n = 0; n < 4; ++n)
        gsnd_load_scene_bank(n);
    // Scene banks follow one another in file number: scene n loads file 560 + n, which gives 560
    // to 563 for scenes 0 to 3.
    EXPECT_EQ(loaded, (std::vector<int>{558, 557, 559, 560, 561, 562, 563}));
    EXPECT_EQ(port_records()[3].file, 563u);
}

TEST_F(GameSound, WithoutPanWordsThePanArgumentChangesNothing) {
    plain_tables();
    // Pans 0 and 15 are the two ends of the range. If the argument had an effect on an entry
    // without a pan, the two lists would differ most here.
    gsnd_request(GSND_KIND_COMMON, 9, 0, 0);
    std::vector<uint32_t> at_left = module_calls.words;
    module_calls.words.clear();
    gsnd_request(GSND_KIND_COMMON, 9, 15, 0);
    EXPECT_EQ(module_calls.words, at_left);
    EXPECT_EQ(at_left.size(), 2u) << "a level word and the start";
}

TEST_F(GameSound, PlayersSoundsOfTheCommonBankCarryTheirSide) {
    plain_tables();
    two_fighters();
    // The side travels in the status byte of the start word: 0xA9 for side 0 and 0xAA for side 1.
    // The entry and its group are the same for both fighters.
    gsnd_fighter_common_sound(fighter(0), 20);
    gsnd_fighter_common_sound(fighter(1), 20);
    EXPECT_EQ(started(), (std::vector<std::string>{"common 20", "common 20 side 1"}));
}

TEST_F(GameSound, ChainsStayInsideTheirTable) {
    // Port 2's request table: all the entries of its table, entry 10 coming back to 9.
    uint8_t* stage = game_table_select_sound_table();
    // A request entry takes 8 bytes, so this is the number of entries the whole static table can
    // hold. The chain bounds below are measured against it.
    const int count = int(game_table_size(stage) / 8);
    // Entries 9, 10 and 20 are changed below, so the table must reach past them before any of
    // those writes is valid.
    ASSERT_GT(count, 21);
    std::vector<SoundRequestEntry> entries = plain_table(STAGE_GROUP, count);
    entries[9].next = 10;
    entries[10].next = 9;
    entries[20].next = uint8_t(count + 5);
    fill_entries(stage, entries);
    port_records()[2].table = stage;
    // Entries 9 and 10 name each other, so the chain has no end mark to stop at. The count of
    // entries played stops it: exactly as many starts as the table has entries.
    gsnd_stage_sound(9);
    EXPECT_EQ(started().size(), size_t(count)) << "a chain with a cycle ends after the table's length";
    module_calls.words.clear();
    gsnd_stage_sound(20);
    EXPECT_EQ(started(), (std::vector<std::string>{"stage 20"}))
        << "a next entry past the table ends the chain";
    module_calls.words.clear();
    // Entries count from 0, so the number equal to the count is the first one past the end and
    // must start nothing.
    gsnd_stage_sound(count);
    // The port's table now begins at the last entry of the static table. The limit comes from
    // where the static table ends, not from the pointer: entry 0 still fits, entry 1 would already
    // lie outside.
    port_records()[2].table = stage + (count - 1) * 8;
    gsnd_stage_sound(1);
    EXPECT_TRUE(started().empty()) << "entries past the table's end";
    gsnd_stage_sound(0);
    EXPECT_EQ(started(), (std::vector<std::string>{"stage " + std::to_string(count - 1)}));
    module_calls.words.clear();
    // Readable memory that belongs to no static table. The pointer is not null, so the request has
    // to be turned down because of where it points.
    static const uint8_t outside[64] = {};
    port_records()[2].table = outside;
    gsnd_stage_sound(0);
    EXPECT_TRUE(module_calls.words.empty()) << "a table pointer outside the static tables";
}

TEST_F(GameSound, PortsOfEightAndAboveHaveNoRecords) {
    plain_tables();
    // Port 1 gets a table of the own group instead of the common one. The start then reads "own
    // 4", which shows that the table came from port 1 and not from the kind as a whole.
    port_records()[1].table = game_table_level_3_only_text();
    uint8_t before[sizeof(SoundState)];
    sound_state()->levels_sent[0] = 9;
    memcpy(before, sound_state(), sizeof before);
    // The kind's two nibbles are used apart: the high one picks the port whose table is read, the
    // low one the port whose fade record is reset. With 0x19 the sound still starts, but there is
    // no ninth record to reset.
    gsnd_request(0x19, 4, 0, 0); // port 1's table, the fade record of port 9
    EXPECT_EQ(started(), (std::vector<std::string>{"own 4"}));
    EXPECT_EQ(memcmp(before, sound_state(), sizeof before), 0) << "no record past the eighth is written";
    module_calls.words.clear();
    // The nibbles are swapped in role here: the high nibble 9 asks for a table that doesn't exist,
    // so the request ends before a word is sent, although port 3 is a valid port.
    gsnd_request(0x93, 4, 0, 0);
    EXPECT_TRUE(module_calls.words.empty()) << "port 9 has no request table";
}

TEST_F(GameSound, RequestsBeyondTheirLimitsWhileSilentOrWithEffectsOffAreNotMade) {
    plain_tables();
    std::vector<SoundRequestEntry> stage = plain_table(STAGE_GROUP, 60);
    // Without a caller's pan the entry would send nothing in a stage pan request anyway, and the
    // checks for silence below would hold for the wrong reason.
    stage[7].pan = GSND_CALLER_PAN;
    fill_entries(game_table_select_sound_table(), stage);
    port_records()[2].table = game_table_select_sound_table();
    // The common table's entries run from 0 to 160, so 161 is the first number refused and 160,
    // requested below, the last one accepted. The level and stage pan requests are tried with 145.
    gsnd_request(GSND_KIND_COMMON, 161, 8, 0);
    gsnd_request_level(GSND_KIND_COMMON, 145, 3);
    gsnd_stage_sound_pan(145, 3);
    EXPECT_TRUE(module_calls.words.empty());
    gsnd_request(GSND_KIND_COMMON, 160, 8, 0);
    EXPECT_EQ(started(), (std::vector<std::string>{"common 160"}));

    module_calls.words.clear();
    // While the silence is on, even gsnd_request sends nothing. The sound-effects setting, tested
    // next, works at another layer: the calls for a common, scene, stage or menu sound heed it and
    // gsnd_request does not.
    sound_state()->silent = 1;
    gsnd_request(GSND_KIND_COMMON, 1, 8, 0);
    gsnd_request_level(GSND_KIND_COMMON, 1, 3);
    gsnd_stage_sound_pan(7, 3);
    gsnd_menu_sound(144);
    // The silence must be lifted before the setting is turned off, or it would go on holding back
    // the calls and the setting would not be tested at all.
    sound_state()->silent = 0;
    settings()->sound_effects = 0;
    gsnd_common_sound(1, 8);
    gsnd_scene_sound(1, 8);
    gsnd_stage_sound(1);
    gsnd_stage_sound_level(1, 5);
    gsnd_stage_sound_pan(7, 3);
    gsnd_menu_sound(144);
    EXPECT_TRUE(module_calls.words.empty());
    gsnd_request(GSND_KIND_COMMON, 1, 8, 0);
    EXPECT_EQ(started(), (std::vector<std::string>{"common 1"})) << "the request itself ignores the setting";
}

TEST_F(GameSound, LevelAndStagePanChainsSendTheirControls) {
    std::vector<SoundRequestEntry> stage = plain_table(STAGE_GROUP, 60);
    stage[3] = entry(STAGE_GROUP, 3, GSND_CALLER_PAN, 4, GSND_DEFAULT_LEVEL, 14);
    stage[4] = entry(STAGE_GROUP, 4, 0x21, 5, GSND_DEFAULT_LEVEL, 15);
    stage[5] = entry(STAGE_GROUP, 5, GSND_NO_PAN, GSND_CHAIN_END, GSND_DEFAULT_LEVEL, 16);
    fill_entries(game_table_select_sound_table(), stage);
    port_records()[2].table = game_table_select_sound_table();
    // Pan 0 applies to entry 3 only, as -16 on channel 14. Entry 4 uses its own 0x21, which gives
    // -11 on channel 15. Entry 5 has no pan and sends nothing. This request sends no start words.
    gsnd_stage_sound_pan(3, 0);
    uint32_t pan0 = 0xAB0u + (2u << 24), pan1 = pan0 + 1;
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{pan0 + 13 + (uint32_t(64 - 16) << 16),
                                                         pan1 + 13 + (uint32_t(64 - 11) << 16)}));
    module_calls.words.clear();
    // The level goes to each entry of the chain on that entry's channel, 14 to 16, whether or not
    // it has a pan. 0x85 comes out as volume 15, and again no start word is sent.
    gsnd_stage_sound_level(3, 0x85);
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{volume_word(2, 14, 15), volume_word(2, 15, 15),
                                                         volume_word(2, 16, 15)}));
}

TEST_F(GameSound, MenuSoundsCentreTheEntriesWithoutAPan) {
    std::vector<SoundRequestEntry> common = plain_table(COMMON_GROUP, 161);
    // Entry 144 has no pan and is sent with offset 1, where an ordinary request would leave the
    // pan word out. Entry 145 holds pan 0, which is a real index and not a missing one, so it
    // keeps its -16.
    common[144] = entry(COMMON_GROUP, 44, GSND_NO_PAN, 145, GSND_DEFAULT_LEVEL, 3);
    common[145] = entry(COMMON_GROUP, 45, 0, GSND_CHAIN_END, GSND_DEFAULT_LEVEL, 4);
    fill_entries(game_table_system_sound_table(), common);
    gsnd_menu_sound(144);
    EXPECT_EQ(module_calls.words,
              (std::vector<uint32_t>{pan_word(1, 3, 1), level_word(1, 127), start_word(0xA9, 0x32, 44),
                                     pan_word(1, 4, -16), level_word(1, 127), start_word(0xA9, 0x32, 45)}));
}

// A camera and an object position, with the pan index from 0 to 15 expected for them.
struct PanCase {
    float camera_x;
    float x;
    int pan;
};

TEST_F(GameSound, PanFollowsThePlaceOnTheStageAgainstTheCamera) {
    // The cases with the camera at 0 can be followed by hand, as v is x + 192: x 168 gives 360 and
    // index 15. 40000 turns into -25536 when taken as a 16-bit number and so ends at index 0, not
    // 15. The last two cases check that wrapped and non-number places still give an index inside
    // the range.
    const PanCase cases[] = {
        {100, 60, 8},              // v = 192: the middle
        {100, 60 - 192 + 23, 0},   // v below 24
        {100, 60 - 192 - 1, 0},    // v negative
        {0, 360 - 192, 15},        // v of 360
        {0, 5000, 15},             // past 383
        {0, 40000 - 192, 0},       // negative as a 16-bit number
        {0, 65536 + 100 - 192, 4}, // wraps to 100
        {NAN, 0, 0},               // no number at all
    };
    for (const PanCase& c : cases) {
        set_float_at(gmem_camera(), c.camera_x);
        Object* object = reinterpret_cast<Object*>(gmem_object(0));
        set_float_at(&object->x, c.x);
        EXPECT_EQ(gsnd_object_pan(object), c.pan) << "camera " << c.camera_x << ", x " << c.x;
    }
    set_float_at(gmem_camera(), 100);
    // The form taking a whole number must agree with the object's form: x 60 with the camera at
    // 100 gave index 8 in the first case too. The lowest 16-bit value stays at index 0 instead of
    // wrapping round to the right edge.
    EXPECT_EQ(gsnd_pan_from_x(60), 8);
    EXPECT_EQ(gsnd_pan_from_x(-32768), 0);
}

TEST_F(GameSound, ObjectsSoundAtTheirWholeXForTheirSide) {
    plain_tables();
    Object* object = reinterpret_cast<Object*>(gmem_object(3));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(object);
    int16_t whole_x = 400; // far right
    // The test writes the object by byte offset: the 16-bit whole x at 0x56 and the side at 0xA4.
    // The sounds of objects take their place and side from these bytes.
    memcpy(bytes + 0x56, &whole_x, 2);
    bytes[0xA4] = 1;
    std::vector<SoundRequestEntry> common = plain_table(COMMON_GROUP, 161);
    common[5].pan = GSND_CALLER_PAN;
    fill_entries(game_table_system_sound_table(), common);
    // The high digit of the number picks the bank and the low part the entry: 0x1005 is entry 5 of
    // the common table. That entry takes the caller's pan, so its first word shows the index
    // worked out from x.
    gsnd_object_anim_sound(object, 0x1005);
    EXPECT_EQ(module_calls.words.front(), pan_word(1, 16, 16)) << "pan index 15";
    module_calls.words.clear();
    gsnd_object_anim_sound(object, 0x3007);
    // Port 2 has no table in this test. Of the two numbers ending in 007 only one leads to a
    // start, so "own 7 side 1" stands in the list once.
    gsnd_object_anim_sound(object, 0x2007);
    gsnd_side_bank_sound(object, 8);
    gsnd_side_sound(object, 9);
    gsnd_common42(object);
    // The side is read anew at each call: the same object now starts entry 10 with the status of
    // side 0.
    bytes[0xA4] = 0;
    gsnd_side_bank_sound(object, 10);
    EXPECT_EQ(started(), (std::vector<std::string>{"own 7 side 1", "own 8 side 1", "common 9 side 1",
                                                   "common 42 side 1", "own 10"}));
    // Start words have no port, so the port is taken from bits 24 to 27 of the first control word.
    EXPECT_EQ((module_calls.words[0] >> 24) & 0xF, 4u) << "side 1's own table on port 4";
}

TEST_F(GameSound, StageObjectsTakeTheirPanOnlyUnderTheRule) {
    std::vector<SoundRequestEntry> stage = plain_table(STAGE_GROUP, 60);
    stage[2].pan = GSND_CALLER_PAN;
    fill_entries(game_table_select_sound_table(), stage);
    port_records()[2].table = game_table_select_sound_table();
    Object* object = reinterpret_cast<Object*>(gmem_object(0));
    set_float_at(&object->x, 390); // pan index 15 with the camera at 0
    gsnd_stage_object_sound(object, 2);
    // The fixture's port_rules has bit 0x2 set, so the first call used the object's place. With
    // the bit cleared the same object is sent with index 0, whatever its x.
    port_rules &= ~0x2u;
    gsnd_stage_object_sound(object, 2);
    EXPECT_EQ(module_calls.words[0], pan_word(2, 16, 16));
    // Each request sends a pan, a level and a start word, so the second request's pan word is the
    // fourth word, at index 3.
    EXPECT_EQ(module_calls.words[3], pan_word(2, 16, -16)) << "pan index 0";
}

TEST_F(GameSound, FightersOfOneCharacterShareTheBankOnPortThree) {
    plain_tables();
    // All 48 characters share one table here, so the group in a start word can't tell the ports
    // apart. The checks on the port rely on the level word.
    fill_pointers(game_table_voice_tables(), std::vector<const uint8_t*>(48, game_table_level_3_only_text()));
    static std::vector<std::pair<int, uint8_t*>> loads;
    loads.clear();
    game_set_file_loader_hook([](int file, uint8_t* place) { loads.push_back({file, place}); });
    two_fighters(7, 7);
    gsnd_load_fighter_banks();
    // Both ports are released before anything is loaded, port 4 first. With equal characters only
    // one bank is then loaded, in file 574 + 7 = 581.
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"release 4", "release 3", "bank 3"}));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].first, 574 + 7);
    EXPECT_EQ(loads[0].second, gmem_sound_spot(0));
    EXPECT_EQ(port_records()[3].file, 581u);
    EXPECT_EQ(port_records()[4].table, game_table_level_3_only_text()) << "port 4 still names its table";
    // Fighter 1 plays from port 3 because the bank is shared, yet its start word keeps the status
    // 0xAA: the port follows the bank, the status follows the side.
    gsnd_fighter_sound(fighter(1), 2);
    uint32_t start = module_calls.words.back();
    EXPECT_EQ(start, start_word(0xAA, FIRST_OWN_GROUP, 2)) << "port 3's table";
    EXPECT_EQ((module_calls.words.front() >> 24) & 0xF, 3u) << "its level word on port 3";

    module_calls.calls.clear();
    loads.clear();
    // 0x2F is 47, the last character with a bank, in file 574 + 47 = 621. The second bank goes to
    // its own place in memory, so the first one is not overwritten.
    two_fighters(7, 0x2F);
    gsnd_load_fighter_banks();
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"release 4", "release 3", "bank 3", "bank 4"}));
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].first, 574 + 0x2F);
    EXPECT_EQ(loads[1].second, gmem_sound_spot(1));

    module_calls.calls.clear();
    // 48 is the first character number past the end. Port 4 is still released, so it doesn't keep
    // the bank of the previous pair.
    two_fighters(7, 48);
    gsnd_load_fighter_banks();
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"release 4", "release 3", "bank 3"}))
        << "no bank for a character past the 48";
}

TEST_F(GameSound, StagesLoadTheirBanksStageTenThatOfStageNine) {
    fill_pointers(game_table_stage_sound_tables(),
                  std::vector<const uint8_t*>(11, game_table_select_sound_table()));
    static std::vector<int> files;
    files.clear();
    game_set_file_loader_hook([](int file, uint8_t*) { files.push_back(file); });
    sound_state()->silent = 1;
    struct {
        int stage;
        // The file is 564 + stage up to stage 9. The order of the cases matters: stage 10 comes
        // right after 9, so its bank is already there before the load, while the stages before it
        // find another bank or none.
        int file;
    } cases[] = {{0, 564}, {3, 567}, {9, 573}, {10, 573}};
    for (const auto& c : cases) {
        gmem_stage_number()[0] = uint8_t(c.stage);
        EXPECT_EQ(gsnd_stage_bank_loaded(), c.stage == 10 ? 1 : 0) << "stage 9's bank serves stage 10";
        gsnd_load_stage_bank();
        EXPECT_EQ(files.back(), c.file) << "stage " << c.stage;
        EXPECT_EQ(gsnd_stage_bank_loaded(), 1);
    }
    EXPECT_EQ(sound_state()->silent, 0) << "a bank load clears the silence";
    // The stage's bank goes to port 2, but port 4 is released first as well. Only the first load's
    // calls are looked at here.
    EXPECT_EQ(module_calls.calls[0], "release 4");
    EXPECT_EQ(module_calls.calls[2], "release 2");
    EXPECT_EQ(module_calls.calls[3], "bank 2");
    size_t loaded = files.size();
    gmem_stage_number()[0] = 11;
    gsnd_load_stage_bank();
    EXPECT_EQ(files.size(), loaded) << "no bank past stage 10";
    EXPECT_EQ(gsnd_stage_bank_loaded(), 0);
    uint32_t size = 0;
    EXPECT_EQ(gsnd_stage_fade_range(&size), gmem_base() + 0x17C444);
    EXPECT_EQ(size, 10u);
}

TEST_F(GameSound, SceneBanksLoadOnPortThree) {
    // Scene 2 is the only scene given a table, so the pointer in port 3's record shows that the
    // scene number, and not a fixed slot, was used to look it up.
    const int16_t files[4] = {560, 561, 562, 563};
    fill_table(game_table_scene_sounds_files(), files, sizeof files);
    fill_pointers(game_table_scene_sound_tables(),
                  {nullptr, nullptr, game_table_menu_sound_table(), nullptr});
    const int16_t select_file = 558;
    fill_table(game_table_select_sounds_file(), &select_file, 2);
    static std::vector<int> loaded;
    loaded.clear();
    game_set_file_loader_hook([](int file, uint8_t*) { loaded.push_back(file); });
    gsnd_load_scene_bank(2);
    EXPECT_EQ(port_records()[3].table, game_table_menu_sound_table());
    // Scene 4 is one past the four scenes. It must leave no trace: no file in the list, and no
    // release that would take away the bank of scene 2.
    gsnd_load_scene_bank(4);
    gsnd_load_select_bank();
    EXPECT_EQ(loaded, (std::vector<int>{562, 558}));
    EXPECT_EQ(port_records()[3].table, game_table_select_sound_table());
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"release 4", "release 3", "bank 3", "release 4",
                                                            "release 3", "bank 3"}));
}

TEST_F(GameSound, TheBootSetsUpTheDriverTheCommonBankThePortsAndTheMusicRecord) {
    static std::vector<int> files;
    files.clear();
    // File 0 is the driver's image. The hook writes only the two numbers in it that the test gives
    // a value: the version at byte 196 and a size at byte 84. Other files are noted and left
    // unfilled.
    game_set_file_loader_hook([](int file, uint8_t* place) {
        files.push_back(file);
        if (file == 0) {
            uint32_t version = 1800, size = 0x100;
            memcpy(place + 196, &version, 4);
            memcpy(place + 84, &size, 4);
        }
    });
    // The silence and a file number on port 5 are set beforehand because the memory starts
    // cleared: zeros found after the boot would otherwise prove nothing.
    sound_state()->silent = 1;
    port_records()[5].file = 99;
    gsnd_boot();
    EXPECT_EQ(files, (std::vector<int>{0, 556}));
    EXPECT_EQ(reinterpret_cast<SoundDriverArea*>(gmem_sound_area())->driver_version, 1800u);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"bank 1"}));
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{0xA1})) << "the port set-up word";
    for (int port = 0; port < 8; ++port) {
        const SoundPortRecord& r = port_records()[port];
        EXPECT_EQ(r.file, 0u);
        EXPECT_EQ(r.level, 127.0f);
        EXPECT_EQ(r.level_sent, 127);
        EXPECT_EQ(r.ceiling, 127);
    }
    EXPECT_EQ(port_records()[1].table, game_table_system_sound_table());
    const SoundState* s = sound_state();
    EXPECT_EQ(s->silent, 0);
    EXPECT_EQ(s->ceilings[2], 127);
    EXPECT_EQ(s->levels_sent[3], 127);
    uint32_t handle;
    memcpy(&handle, gmem_sound_handle(), 4);
    // The low part of the handle, 0x18A2, is the record's offset from the start of the game
    // memory. The checks below use it to reach the record's bytes directly.
    EXPECT_EQ(handle, 0x7E0018A2u);
    EXPECT_EQ(gmem_base()[0x18A2 + 109], 1) << "the music record's flag";
    EXPECT_EQ(gsnd_music_finished(), 0);
    // The music counts as finished once the 16-bit state at byte 96 of its record is -1. After the
    // boot that state is something else, so the answer was 0 before.
    int16_t ended = -1;
    memcpy(gmem_base() + 0x18A2 + 96, &ended, 2);
    EXPECT_EQ(gsnd_music_finished(), 1);
}

TEST_F(GameSound, MusicPlaysItsTrackByNameAtFullLevel) {
    music_volumes();
    int16_t tracks[37] = {};
    // A track is looked up in two steps: track 3 names file 520, and the names lie 20 bytes apart
    // by file, so its name starts at byte 10400. The buffer needs 521 rows to hold that last one.
    tracks[3] = 520;
    fill_table(game_table_music_files(), tracks, sizeof tracks);
    std::vector<uint8_t> names(521 * 20);
    // The name fills its 16 characters with no end mark, and the Y after it belongs to the next
    // field. It must not appear in the name handed on, which shows that the length is cut at 16.
    memcpy(&names[520 * 20], "ADX_ST02.BINXXXXY", 17); // 16 characters of name, then the size
    fill_table(game_table_music_names(), names.data(), names.size());
    uint32_t handle = 0x7E0018A2;
    memcpy(gmem_sound_handle(), &handle, 4);

    settings()->music = 0;
    // Values a started track would overwrite: the level, step and ceiling all differ from 127 and
    // 0. The comparison below can then tell a refused call from one that set the record up and
    // only failed to play.
    set_music(3.0f, 0.5f, 90, 4);
    uint8_t before[sizeof(SoundState)];
    memcpy(before, sound_state(), sizeof before);
    gsnd_music_play(3);
    EXPECT_TRUE(module_calls.calls.empty());
    EXPECT_EQ(memcmp(before, sound_state(), sizeof before), 0) << "not even the ceiling changes";
    settings()->music = 1;
    // Three more reasons for not starting are tried one at a time, each undone before the next:
    // music held by the game, the silence, and track 37, the first past the 37 tracks.
    game_state()->music_held = 1;
    gsnd_music_play(3);
    game_state()->music_held = 0;
    sound_state()->silent = 1;
    gsnd_music_play(3);
    sound_state()->silent = 0;
    gsnd_music_play(37);
    EXPECT_TRUE(module_calls.calls.empty());

    // With nothing in the way the ceiling goes from 90 back to 127 and the fade left over from
    // before is cleared, so the track starts at full level.
    gsnd_music_play(3);
    EXPECT_EQ(module_calls.calls,
              (std::vector<std::string>{"music start ADX_ST02.BINXXXX", "music pause 0", "music level 0"}));
    EXPECT_EQ(sound_state()->ceilings[2], 127);
    EXPECT_EQ(music_level(), 127.0f);
    EXPECT_EQ(music_step(), 0.0f);
    module_calls.calls.clear();
    gsnd_music_stop();
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music stop"}));
}

TEST_F(GameSound, MusicLevelsFadeStepByStepUpToTheCeiling) {
    music_volumes();
    // Ceiling 100 with the last level sent at 0. A request for 120 is cut to 100, and the table
    // gives -10 x (127 - 100) = -270.
    set_music(0.0f, 0.0f, 100, 0);
    gsnd_music_level(120);
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music level -270"})) << "held to the ceiling";
    EXPECT_EQ(sound_state()->levels_sent[2], 100);

    module_calls.calls.clear();
    // The step is the present level divided by the number of steps: 100 / 40 = 2.5, with a minus
    // sign for a fade out. The level keeps its fraction, while the level sent is the whole number,
    // 97 for 97.5.
    gsnd_music_fade_out(40);
    EXPECT_EQ(music_step(), -2.5f);
    gsnd_music_fade_step();
    EXPECT_EQ(music_level(), 97.5f);
    EXPECT_EQ(sound_state()->levels_sent[2], 97);
    gmem_match_hold()[0] = 1;
    gsnd_music_fade_step();
    gmem_match_hold()[0] = 0;
    EXPECT_EQ(music_level(), 97.5f) << "held while the match is paused";
    // From 97.5 it takes 39 steps of 2.5 to reach 0. With the one made before the pause that is 40
    // calls, and the six steps left over send nothing because the fade has ended.
    for (int i = 0; i < 45; ++i)
        gsnd_music_fade_step();
    EXPECT_EQ(music_level(), 0.0f);
    EXPECT_EQ(music_step(), 0.0f) << "the fade ends at 0";
    EXPECT_EQ(module_calls.calls.size(), 40u) << "one level a step while the integer changes";
    EXPECT_EQ(module_calls.calls.back(), "music level -1270");

    // Dividing a level of 0 by 40 would give a step of 0, a fade that never ends. The step becomes
    // -1 instead.
    gsnd_music_fade_out(40);
    EXPECT_EQ(music_step(), -1.0f) << "a fade of nothing steps by one";
    // A fade in spreads the distance to the ceiling over the steps: (100 - 0) / 10 = 10. When the
    // level is already at the ceiling, as set next, that distance is 0 and the step becomes 1.
    gsnd_music_fade_in(10);
    EXPECT_EQ(music_step(), 10.0f);
    set_music(100.0f, 0.0f, 100, 100);
    gsnd_music_fade_in(10);
    EXPECT_EQ(music_step(), 1.0f);
    module_calls.calls.clear();
    // One step would take the level to 101. It is held at 100, the fade ends, and as the level
    // sent is already 100 there is no call.
    gsnd_music_fade_step();
    EXPECT_EQ(music_level(), 100.0f);
    EXPECT_EQ(music_step(), 0.0f) << "the fade ends at the ceiling";
    EXPECT_TRUE(module_calls.calls.empty());
}

TEST_F(GameSound, AMuteSendsTheCeilingAgainAtTheNextStep) {
    music_volumes();
    uint32_t handle = 0x7E0018A2;
    memcpy(gmem_sound_handle(), &handle, 4);
    set_music(50.0f, -1.0f, 100, 50);
    // The mute sends level 0 but sets the level kept in the record to 127. The next step finds
    // that the level sent, 0, differs from 127 cut to the ceiling 100, and so sends 100, which is
    // -270.
    gsnd_music_mute();
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music pause 0", "music level -1270"}));
    EXPECT_EQ(music_level(), 127.0f);
    EXPECT_EQ(sound_state()->levels_sent[2], 0);
    module_calls.calls.clear();
    gsnd_music_fade_step();
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music level -270"}));
    // A handle of all ones stands for no music record. The pause depends on the record and is left
    // out, while the level is still sent.
    handle = 0xFFFFFFFF;
    memcpy(gmem_sound_handle(), &handle, 4);
    module_calls.calls.clear();
    gsnd_music_mute();
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music level -1270"})) << "no record, no pause";
}

TEST_F(GameSound, PortFadesSendTheChannelVolumeOfTheirLevel) {
    // One step call serves the music and the ports. The music is put at rest, with level 0, step 0
    // and 0 already sent, so that the only output is port 3's: 60 - 5 = 55 on channel 16.
    set_music(0.0f, 0.0f, 127, 0);
    SoundPortRecord& port3 = port_records()[3];
    port3.level = 60.0f;
    port3.fade_step = -5.0f;
    port3.level_sent = 60;
    port3.ceiling = 127;
    gsnd_music_fade_step();
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{volume_word(3, 16, 55)}));
    EXPECT_EQ(port3.level, 60.0f) << "the port's level stays";
    EXPECT_EQ(port3.fade_step, -5.0f);
}

TEST_F(GameSound, SilenceStopsThePortsMutesTheStageAndPausesTheMusic) {
    music_volumes();
    uint32_t handle = 0x7E0018A2;
    memcpy(gmem_sound_handle(), &handle, 4);
    SoundPortRecord& stage = port_records()[2];
    stage.level = 90.0f;
    stage.fade_step = 1.0f;
    stage.level_sent = 90;
    set_music(80.0f, 1.0f, 127, 80);
    gsnd_silence();
    // Ports 1, 3 and 4 get a stop word. Port 2, the stage's, has its channels 14 to 16 set to
    // volume 0 instead, and a last word goes out on port 0. The order is part of the check.
    EXPECT_EQ(module_calls.words,
              (std::vector<uint32_t>{0x011100A0, 0x031100A0, 0x041100A0, volume_word(2, 14, 0),
                                     volume_word(2, 15, 0), volume_word(2, 16, 0), 0x000100A0}));
    EXPECT_EQ(module_calls.calls, (std::vector<std::string>{"music pause 1", "music level -1270"}));
    // The stage's fade record has to follow the mute: with its step of 1 left in place, a later
    // fade step would still have a fade to carry on.
    EXPECT_EQ(stage.level, 0.0f);
    EXPECT_EQ(stage.fade_step, 0.0f);
    EXPECT_EQ(stage.level_sent, 0);
    // The music is left as after a mute: the kept level is 127 and the level sent is 0, so the two
    // differ and a later step can send the level again.
    EXPECT_EQ(music_level(), 127.0f);
    EXPECT_EQ(sound_state()->levels_sent[2], 0);

    module_calls.words.clear();
    gsnd_stop_all_kind1();
    gsnd_stop_all_kind3();
    // Any mode other than 0 counts as 1: mode 5 is noted as 1 and sends 0x000800A0, and mode 0
    // sends 0x000900A0.
    gsnd_set_output_mode(5);
    EXPECT_EQ(gmem_sound_stereo_noted()[0], 1);
    gsnd_set_output_mode(0);
    EXPECT_EQ(gmem_sound_stereo_noted()[0], 0);
    EXPECT_EQ(module_calls.words, (std::vector<uint32_t>{0x000100A0, 0x000300A0, 0x000800A0, 0x000900A0}));
}

TEST(GameSoundHandle, MusicRecordsThroughTheirReference) {
    // This test doesn't use the fixture, so it must reserve the game memory itself and clear the
    // part of the record it reads.
    ASSERT_EQ(gmem_reserve(), 1);
    uint8_t* record = gmem_music_work_area();
    memset(record, 0, 128);
    const int16_t ended = -1;
    memcpy(record + 96, &ended, 2);
    const GameRef ref = gmem_ref_of_plain(record);
    // The answer is the record's plain address, so a caller can tell a byte that was set from a
    // reference that led nowhere, which gives null.
    EXPECT_EQ(gsnd_handle_set_byte(ref, 1), record);
    EXPECT_EQ(record[109], 1);
    // The state at byte 96 is a signed 16-bit number: 0xFFFF has to come back as -1 and not as
    // 65535, since -1 is the value that marks the end of the music.
    EXPECT_EQ(gsnd_handle_state(ref), -1);
    const int16_t playing = 3;
    memcpy(record + 96, &playing, 2);
    EXPECT_EQ(gsnd_handle_state(ref), 3);
    EXPECT_EQ(gsnd_handle_set_byte(0, 1), nullptr) << "no record: nothing set";
    EXPECT_EQ(gsnd_handle_state(0), 0) << "no record";
}

} // namespace
