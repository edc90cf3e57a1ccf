// The replay file: the head's text and its checks, the container read and refused, python3's
// zlib as an independent reader and packer, the writer threads and the folder's pruning.
#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <atomic>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

#include "replays/replay.h"
#include "replays/replay_setup.h"
#include "replays/replay_test_seams.h"
#include "replays/tests/replay_test_support.h"
#include "base/tests/test_files.h"
#include "replays/tests/scripted_match.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "base/cfg.h"
#include "base/file.h"
#include "shell/tests/window_test_support.h"

namespace {

using namespace replay_test;

Container container(const std::string& head, const std::string& body) {
    Container c;
    c.head = head;
    c.body = body;
    return c;
}
// The container is taken by value, so a change spoils only this call's copy and the caller's good
// one serves the next case.
template <typename Change> std::string bytes_with(Container c, Change change) {
    change(c);
    return container_bytes(c);
}

class ReplayFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        // Game memory outlives a single test, so what an earlier one left there is cleared.
        memset(gmem_base(), 0, GMEM_COMMITTED);
        snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", folder.path.c_str());
        replays = folder.file("replays");
        // The log is shared by the tests of the run. Lines before this mark are left out of log(),
        // so counts of exactly one hold.
        mark = test_log_mark();
    }
    void TearDown() override {
        // Writers come first: a running one still uses the hooks, the folder and the file steps
        // that are reset or removed after this. The last call disarms a failure that a test set
        // but did not use up.
        replay_wait_writers();
        replay_writer_hook_for_tests(nullptr);
        replay_writer_threads_for_tests(1);
        replay_wait_sleep_for_tests(nullptr);
        file_fail_for_tests(FILE_STEP_NONE, 0);
    }
    std::string log() const { return test_log_since(mark); }
    // A job of a short match written through the writer; its path ("" none).
    std::string write_one(uint32_t frames = 240) {
        ReplayHead head = local_head(frames);
        head.rounds = 1;
        head.round[0] = ReplayRound{{4, 5}, 1};
        head.winner = 0;
        MatchSetupRecord setup;
        scripted_setup(&setup, 77);
        char before[REPLAY_PATH_SIZE];
        replay_newest_written(before, sizeof before);
        replay_begin_write(&head, &setup, "240 0 0\n", "", "240 r 0123456789ABCDEF\n", nullptr, 0, 0, 0);
        // The write may run on a thread of its own, so the newest path means nothing until the
        // writers have ended.
        replay_wait_writers();
        char path[REPLAY_PATH_SIZE];
        replay_newest_written(path, sizeof path);
        return strcmp(path, before) == 0 ? std::string() : std::string(path);
    }
    TestFolder folder;
    std::string replays;
    size_t mark = 0;
};

// Sets the optional parts too, so that their keys appear: a plain local match has no decided, set
// or delays keys, and its head goes from frames straight to side1.team.
TEST_F(ReplayFile, HeadKeysComeInTheirOrderAndReadBack) {
    ReplayHead h = local_head(1234);
    h.played = 133000000000000000ull;
    h.online = 1;
    h.arcade_select = 1;
    snprintf(h.players[0], sizeof h.players[0], "Player Number One 23456");
    snprintf(h.players[1], sizeof h.players[1], "Two");
    h.team_kind = 2;
    h.winner = 1;
    h.decided = 1;
    h.set = 2;
    h.set_ft = 3;
    h.set_match = 12;
    h.set_wins[0] = 2;
    h.set_wins[1] = 1;
    h.delay_count = 2;
    h.delays[0] = ReplayDelay{1, {2, -1}};
    h.delays[1] = ReplayDelay{500, {15, 3}};
    h.rounds = 2;
    h.round[0] = ReplayRound{{4, 5}, 1};
    h.round[1] = ReplayRound{{8, 9}, 2};
    h.sides[1].team[3] = 47;
    // This comes after the last change to the teams, since the prints belong to the characters in
    // them: side 2's first print is checked below against that of character 1.
    replay_put_fingerprint(&h);
    const std::string text = head_text(h);
    std::vector<std::string> keys;
    // Steps from line to line by the newline. The text has to end in one: a missing newline gives
    // npos, and npos + 1 wraps to 0, which would start the loop over without end.
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        keys.push_back(text.substr(at, text.find('=', at) - at));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "format",      "version",       "build",        "fight_rules",  "checks",
                        "played",      "edition",       "rules",        "online",       "arcade_select",
                        "player1",     "player2",       "team_kind",    "stage",        "winner",
                        "frames",      "decided",       "set",          "set_ft",       "set_match",
                        "set_wins",    "delays1",       "delays2",      "side1.team",   "side1.colours",
                        "side1.order", "side1.ratios",  "side1.groove", "side1.size",   "side1.prints",
                        "side2.team",  "side2.colours", "side2.order",  "side2.ratios", "side2.groove",
                        "side2.size",  "side2.prints",  "rounds",       "round1",       "round2"}));
    // The fourth place of this team is empty and is written as 255; its print is a lone "-".
    EXPECT_NE(text.find("side1.team=0,4,8,255\n"), std::string::npos);
    // The entry's frame comes first, then one delay for each side: from frame 1 on, 2 and -1.
    EXPECT_NE(text.find("delays1=1,2,-1\n"), std::string::npos);
    EXPECT_NE(text.find("set=ranked\n"), std::string::npos);
    EXPECT_NE(text.find("rules=FE5E3F\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("side2.prints=") + replay_character_print(1)), std::string::npos);
    EXPECT_NE(text.find(",-\n"), std::string::npos); // an empty place's print
    ReplayHead back;
    replay_read_head(text.data(), text.size(), &back);
    // Writing the head that was read gives the same text again, so each key written is also
    // understood by the reader, without comparing the fields one by one.
    EXPECT_EQ(head_text(back), text);
    // No key carries the start frame, so this is the value the reader itself puts in.
    EXPECT_EQ(back.start_frame, 1u);
    EXPECT_EQ(replay_same_rules(&back), 1);
}

TEST_F(ReplayFile, HeadLinesAreTakenOnlyAsTheRulesSay) {
    // Each line tries one rule. The delays show the order: entry 1 is taken at frame 10, "delays3"
    // is skipped because 2 is due, two tries at 2 fail by value and by frame, and the third is
    // taken with the extremes -1 and 15.
    const std::string text = "format=7\r\n"
                             "delays1=10,1,1\n"
                             "delays3=20,1,1\n"  // not the next number
                             "delays2=30,16,0\n" // a delay of 16
                             "delays2=5,0,0\n"   // before the entry before it
                             "delays2=40,-1,15\n"
                             "set_ft=11\n"
                             "rounds=30\n"
                             "round2=4,5\n" // two numbers
                             "round3=4,5,2\n"
                             "side1.team=1,2,3\n"
                             "side2.team=1,2,3,4\n"
                             "side3.groove=2\n"
                             "a key longer than thirty one characters=1\n"
                             "set_wins=3,10000\n"
                             "unknown=1\n";
    // The head is left unset on purpose: the values expected for skipped lines must come from the
    // reader's own defaults.
    ReplayHead h;
    replay_read_head(text.data(), text.size(), &h);
    EXPECT_EQ(h.format, 7);
    EXPECT_EQ(h.checks, 1); // a head without the key
    ASSERT_EQ(h.delay_count, 2);
    EXPECT_EQ(h.delays[1].frame, 40u);
    EXPECT_EQ(h.delays[1].delays[0], -1);
    // A first-to of 11 is dropped and leaves the default 0, while a round count of 30 is cut to
    // 24. Out of range does not mean the same for each key.
    EXPECT_EQ(h.set_ft, 0);
    EXPECT_EQ(h.rounds, 24);
    EXPECT_EQ(h.round[1].characters[0], 0);
    EXPECT_EQ(h.round[2].result, 2);
    // Three numbers for a team of four drop the whole line, so not even the first place is filled.
    EXPECT_EQ(h.sides[0].team[0], 0);
    EXPECT_EQ(h.sides[1].team[3], 4);
    // One number out of range drops the pair: the 3 is not kept although it would be valid alone.
    EXPECT_EQ(h.set_wins[0], -1);
    // The text has no winner line, and -2 is what a head holds then.
    EXPECT_EQ(h.winner, -2);
}

TEST_F(ReplayFile, ABadHeadIsRefusedWithItsFirstFault) {
    struct Case {
        // Each function spoils a fresh valid head, so a message can come only from its own case.
        void (*spoil)(ReplayHead&);
        const char* message;
    } cases[] = {
        {[](ReplayHead& h) {
             // Two faults at once: the stage is checked before the winner, so the log names the
             // stage alone.
             h.stage = 11;
             h.winner = 5;
         },
         "the stage 11 is not one the game makes"},
        {[](ReplayHead& h) { h.winner = 2; }, "the winner 2 is not one the game makes"},
        {[](ReplayHead& h) { h.team_kind = 3; }, "the team kind 3 is not one the game makes"},
        {[](ReplayHead& h) { h.sides[1].ratios[2] = 4; }, "a member's ratio 4 is not one the game makes"},
        {[](ReplayHead& h) { h.sides[0].size = 5; }, "a team's size 5 is not one the game makes"},
        {[](ReplayHead& h) {
             // The count is raised along with the bad result so that round 20 lies among the
             // rounds in use.
             h.rounds = 24;
             h.round[20].result = 3;
         },
         "a round's result 3 is not one the game makes"},
        {[](ReplayHead& h) {
             h.rounds = 1;
             // Characters run from 0 to 47, so 48 is the first number refused.
             h.round[0].characters[1] = 48;
         },
         "a round's character 48 is not one the game makes"},
    };
    MatchSetupRecord setup;
    scripted_setup(&setup, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ReplayHead h = local_head(10);
        c.spoil(h);
        const std::string path = folder.file("bad.vexareplay");
        // The set-up and the pads are valid in each case, which leaves the head as the only reason
        // to refuse the file.
        test_files::write(path, container_bytes(container(head_text(h), body_text(setup, "10 0 0\n"))));
        const size_t before = test_log_mark();
        ReplayHead read;
        char* body = nullptr;
        EXPECT_EQ(replay_check_head(path.c_str(), &read, &body, nullptr), 0);
        // A refused file hands no body over, so the caller has nothing to free.
        EXPECT_EQ(body, nullptr);
        EXPECT_EQ(test_count(test_log_since(before),
                             "bad.vexareplay refused: its head's " + std::string(c.message)),
                  1);
    }
    // Another fingerprint, or one print changed, is another build's rules.
    ReplayHead h = local_head(10);
    EXPECT_EQ(replay_same_rules(&h), 1);
    // One flipped bit in one print is enough, although the fingerprint text is still the right
    // one. The case after it changes the fingerprint and leaves the prints alone.
    h.sides[1].prints[2][5] ^= 1;
    EXPECT_EQ(replay_same_rules(&h), 0);
    h = local_head(10);
    snprintf(h.fight_rules, sizeof h.fight_rules, "0000000000000000");
    EXPECT_EQ(replay_same_rules(&h), 0);
    h = local_head(10);
    // The place is emptied before its print is overwritten. With a character in that place,
    // "anything" would count as another print.
    h.sides[0].team[3] = -1;
    snprintf(h.sides[0].prints[3], sizeof h.sides[0].prints[3], "anything");
    EXPECT_EQ(replay_same_rules(&h), 1); // an empty place's print is never compared
}

// A python3 script: reads a replay by the container's table and reports its parts.
const char READ_REPLAY[] = R"(import os, struct, sys, zlib
result, path = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
out = []
out.append('magic ' + data[0:8].decode('ascii'))
form, h = struct.unpack_from('<II', data, 8)
head = data[16:16 + h].decode('utf-8')
b, p = struct.unpack_from('<II', data, 16 + h)
packed = data[24 + h:24 + h + p]
d = zlib.decompressobj()
body = d.decompress(packed, b)
out.append('form %d head %d body %d packed %d rest %d' % (form, h, b, p, len(data) - 24 - h - p))
out.append('inflated %d eof %d' % (len(body), d.eof))
out.append('keys ' + ','.join(line.split('=')[0] for line in head.split('\n') if line))
out.append('sections ' + ','.join(line for line in body.decode('utf-8').split('\n') if line.startswith('[')))
open(result + '.part', 'w').write('\n'.join(out) + '\n')
os.replace(result + '.part', result)
)";

// A python3 script: packs a replay's body again in every way zlib can and writes each file.
const char PACK_EVERY_WAY[] = R"(import os, struct, sys, zlib
result, path, folder = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(path, 'rb').read()
h = struct.unpack_from('<I', data, 12)[0]
b, p = struct.unpack_from('<II', data, 16 + h)
body = zlib.decompress(data[24 + h:24 + h + p])
strategies = [zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_HUFFMAN_ONLY, zlib.Z_RLE, zlib.Z_FIXED]
names = []
for level in range(10):
    for wbits in range(9, 16):
        for strategy in strategies:
            c = zlib.compressobj(level, zlib.DEFLATED, wbits, 9, strategy)
            packed = c.compress(body) + c.flush()
            name = 'p%d_%d_%d.vexareplay' % (level, wbits, strategy)
            out = data[:16 + h] + struct.pack('<II', len(body), len(packed)) + packed
            open(os.path.join(folder, name), 'wb').write(out)
            names.append(name)
open(result + '.part', 'w').write('\n'.join(names) + '\n')
os.replace(result + '.part', result)
)";

// Two checks in opposite directions: python3 takes the written file apart by its byte layout, then
// packs the same body again in many ways for the program to read. A mistake shared by the
// program's own writer and reader would show here.
TEST_F(ReplayFile, Python3ReadsTheWritersFileAndTheProgramReadsEveryZlibStream) {
    const std::string path = write_one();
    ASSERT_FALSE(path.empty());
    const std::string name = path.substr(path.rfind('\\') + 1);
    EXPECT_EQ(
        test_count(log(), name + " written (a local versus match): 240 frames, 1 rounds, won by side 1; "), 1)
        << log();
    const std::string read = run_python(folder.path, READ_REPLAY, {test_files::unix_path(path)});
    ASSERT_FALSE(read.empty()) << "python3 gave no answer";
    ReplayHead head;
    char* body = nullptr;
    size_t length = 0;
    ASSERT_EQ(replay_check_head(path.c_str(), &head, &body, &length), 1);
    const std::string original(body, length);
    // The caller owns the body it is given. It is copied first because it is compared with every
    // repacked file below.
    free(body);
    const std::string file = test_files::read(path);
    // The head's length follows the 8 bytes of magic and the 4 of the form. The packed size is
    // then what remains of the file after the head and the 24 fixed bytes.
    const uint32_t h = *reinterpret_cast<const uint32_t*>(file.data() + 12);
    char expected[200];
    snprintf(expected, sizeof expected, "form 7 head %u body %zu packed %zu rest 0\ninflated %zu eof 1\n", h,
             length, file.size() - 24 - h, length);
    EXPECT_NE(read.find(std::string("magic VEXARPLY\n") + expected), std::string::npos) << read;
    EXPECT_NE(
        read.find("keys format,version,build,fight_rules,checks,played,edition,rules,online,arcade_select,"
                  "player1,player2,team_kind,stage,winner,frames,side1.team"),
        std::string::npos)
        << read;
    // The writer was given an empty text between the pads and the checks, and that section's
    // heading is in the body all the same.
    EXPECT_NE(read.find("sections [setup],[pads],[changes],[checks]\n"), std::string::npos) << read;
    EXPECT_NE(test_log_since(mark).find(std::to_string(file.size() - 24 - h) + " packed"), std::string::npos);

    // Every level, window and strategy of python3's zlib reads as the same body.
    const std::string repacked = folder.file("repacked");
    CreateDirectoryA(repacked.c_str(), nullptr);
    const std::string names = run_python(folder.path, PACK_EVERY_WAY,
                                         {test_files::unix_path(path), test_files::unix_path(repacked)});
    int files = 0;
    for (size_t at = 0; at < names.size(); at = names.find('\n', at) + 1) {
        const std::string name = names.substr(at, names.find('\n', at) - at);
        char* again = nullptr;
        size_t again_length = 0;
        EXPECT_EQ(replay_check_head((repacked + "\\" + name).c_str(), &head, &again, &again_length), 1)
            << name;
        // A refused file leaves the pointer null, and a std::string must not be built from null.
        // The empty text then fails the comparison under the file's name.
        EXPECT_EQ(std::string(again ? again : "", again_length), original) << name;
        free(again);
        ++files;
    }
    // Ten levels, seven window sizes and five strategies make 350 files. The count also fails when
    // python3 gave no names and the loop did not run.
    EXPECT_EQ(files, 10 * 7 * 5);
}

TEST_F(ReplayFile, ContainersThatAreNotReplaysAreRefused) {
    MatchSetupRecord setup;
    scripted_setup(&setup, 9);
    const std::string head = head_text(local_head(10));
    const std::string body = body_text(setup, "10 0 0\n");
    const Container good = container(head, body);
    std::string packed = pack(body);
    std::string flipped = packed;
    // One bit changes in the middle and the length stays, so the sizes in the container still
    // agree. Only inflating can notice, at the latest by the checksum that ends a zlib stream.
    flipped[flipped.size() / 2] ^= 0x10;
    // A stream that asks for a preset dictionary.
    std::string with_dictionary(compressBound(uLong(body.size())) + 64, '\0');
    {
        z_stream z = {};
        deflateInit(&z, 9);
        // zlib takes the dictionary only between the start of the stream and its first output. The
        // stream then announces that dictionary, and a reader that has none to offer cannot go on.
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("[setup]"), 7);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        z.avail_in = uInt(body.size());
        z.next_out = reinterpret_cast<Bytef*>(&with_dictionary[0]);
        z.avail_out = uInt(with_dictionary.size());
        deflate(&z, Z_FINISH);
        // The buffer was made larger than needed so that one call could finish the stream. The
        // unused end is cut off, or it would count as packed bytes.
        with_dictionary.resize(z.total_out);
        deflateEnd(&z);
    }
    // H is the head's length, B the body's length once inflated and P the packed length. Each case
    // spoils one thing in a good container. B is tried one too large and one too small, because
    // the stream must end exactly at B.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"exactly 20 bytes", container_bytes(good).substr(0, 20)},
        {"another magic", bytes_with(good, [](Container& c) { c.magic = "VEXASTAT"; })},
        {"form 6", bytes_with(good, [](Container& c) { c.form = 6; })},
        {"H past the end", bytes_with(good, [](Container& c) { c.head_length = 100000; })},
        {"B of 0xFFFFFFFF", bytes_with(good, [](Container& c) { c.body_length = 0xFFFFFFFF; })},
        {"P past the end", bytes_with(good, [](Container& c) { c.packed_length = 1 << 20; })},
        {"a packed byte flipped", bytes_with(good, [&](Container& c) { c.packed = flipped; })},
        {"a body shorter than B",
         bytes_with(good, [&](Container& c) { c.body_length = int64_t(body.size()) + 1; })},
        {"a stream inflating past B",
         bytes_with(good, [&](Container& c) { c.body_length = int64_t(body.size()) - 1; })},
        {"a preset dictionary", bytes_with(good, [&](Container& c) { c.packed = with_dictionary; })},
        {"a B over the cap",
         bytes_with(good, [](Container& c) { c.body_length = int64_t(REPLAY_FILE_MAX) + 1; })},
    };
    const std::string path = folder.file("refused.vexareplay");
    test_files::write(path, container_bytes(good));
    ReplayHead h;
    // The unspoiled container must be readable first; otherwise the refusals below would prove
    // nothing.
    ASSERT_EQ(replay_check_head(path.c_str(), &h, nullptr, nullptr), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::write(path, c.bytes);
        const size_t before = test_log_mark();
        char* out = nullptr;
        EXPECT_EQ(replay_check_head(path.c_str(), &h, &out, nullptr), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(test_log_since(before), ""); // refused without a line
    }
    // The file still holds the last case, whose B is over the cap. This check accepts it because
    // it looks at the start of the file and not at whether the rest can be read.
    EXPECT_EQ(replay_is_form7_file(path.c_str()), 1);
    test_files::write(path, "VEXARPLY\x06");
    EXPECT_EQ(replay_is_form7_file(path.c_str()), 0);
}

// The names begin with date and time, so their order is the order of age. Of 501 replays, numbers
// 0 to 500, only number 0 has to go.
TEST_F(ReplayFile, PruningKeepsTheNewest500ReplaysAndNothingElseIsTouched) {
    CreateDirectoryA(replays.c_str(), nullptr);
    CreateDirectoryA((replays + "\\saved").c_str(), nullptr);
    const std::string replay = container_bytes(container("format=7\n", "[setup]\n"));
    for (int i = 0; i < 501; ++i) {
        char name[64];
        snprintf(name, sizeof name, "\\20260101-%06d-000.vexareplay", i);
        test_files::write(replays + name, replay);
    }
    // Files with the extension but no replay inside. Two sort before the oldest replay and one
    // after the newest, so pruning by name alone would delete the first two.
    for (const char* foreign :
         {"\\00000000-a.vexareplay", "\\00000000-b.vexareplay", "\\zz-other.vexareplay"})
        test_files::write(replays + foreign, "not a replay");
    test_files::write(replays + "\\saved\\00000000-000000-000.vexareplay", replay);
    test_files::write(replays + "\\notes.txt", "kept");
    replay_prune_folder(replays.c_str());
    const std::vector<std::string> left = names_in(replays, "*");
    // 501 replays, three foreign files and the notes, less the one pruned: 504. The saved folder
    // is not in the count.
    EXPECT_EQ(left.size(), 501u + 3u + 1u - 1u);
    EXPECT_FALSE(test_files::exists(replays + "\\20260101-000000-000.vexareplay"));
    EXPECT_TRUE(test_files::exists(replays + "\\20260101-000001-000.vexareplay"));
    EXPECT_TRUE(test_files::exists(replays + "\\00000000-a.vexareplay"));
    EXPECT_TRUE(test_files::exists(replays + "\\zz-other.vexareplay"));
    EXPECT_TRUE(test_files::exists(replays + "\\saved\\00000000-000000-000.vexareplay"));
    replay_prune_folder(replays.c_str()); // the count of foreign files is kept: nothing more goes
    EXPECT_EQ(names_in(replays, "*").size(), left.size());
}

TEST_F(ReplayFile, ListsTakeFilesWhoseSetUpTheGameMakesAndTheLobbysHeadsOfSets) {
    MatchSetupRecord setup;
    scripted_setup(&setup, 12);
    const std::string head = head_text(local_head(10));
    const std::string good = folder.file("good.vexareplay");
    test_files::write(good, container_bytes(container(head, body_text(setup, "10 0 0\n"))));
    ReplayHead h;
    EXPECT_EQ(replay_check_setup_of_file(good.c_str(), &h), 1);
    // Only the set-up is spoiled. The head stays valid, so the refusal has to come from reading
    // the body.
    setup.play_mode = 4;
    const std::string bad = folder.file("bad.vexareplay");
    test_files::write(bad, container_bytes(container(head, body_text(setup, "10 0 0\n"))));
    EXPECT_EQ(replay_check_setup_of_file(bad.c_str(), &h), 0);
    EXPECT_EQ(
        test_count(log(), "bad.vexareplay passed over: its set-up's the mode 4 is not one the game makes"),
        1);

    // A file larger than any match is refused before it is read.
    const std::string huge = folder.file("huge.vexareplay");
    HANDLE file =
        CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string start = test_files::read(good);
    DWORD wrote = 0;
    // The file starts as a good replay, so its size is the only thing wrong with it.
    WriteFile(file, start.data(), DWORD(start.size()), &wrote, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = int64_t(REPLAY_FILE_MAX) + 1;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    // Moving the pointer past the end and setting the end there makes the file one byte larger
    // than the limit without writing those bytes.
    SetEndOfFile(file);
    CloseHandle(file);
    EXPECT_EQ(replay_check_head(huge.c_str(), &h, nullptr, nullptr), 0);
    EXPECT_EQ(replay_is_form7_file(huge.c_str()), 1);

    // The lobby's list hands heads over as text: only a valid head of an online set is taken.
    ReplayHead set = local_head(900);
    set.online = 1;
    set.set = 1;
    set.set_ft = 2;
    EXPECT_EQ(replay_head_from_text(head_text(set).c_str(), &h), 1);
    EXPECT_EQ(h.set_ft, 2);
    // This head is valid, as the good file above shows, but it belongs to a local match and not to
    // an online set.
    EXPECT_EQ(replay_head_from_text(head.c_str(), &h), 0);
    set.stage = 12;
    EXPECT_EQ(replay_head_from_text(head_text(set).c_str(), &h), 0);
}

// The hook runs on the writer's thread while the test reads from its own, hence the atomics. -100
// is no thread priority of Windows, so it shows when the hook did not run.
std::atomic<int> g_priority{-100};
std::atomic<DWORD> g_writer_thread{0};
HANDLE g_release;
void note_writer(const ReplayJob*) {
    g_priority = GetThreadPriority(GetCurrentThread());
    g_writer_thread = GetCurrentThreadId();
}
void hold_writer(const ReplayJob*) {
    // The wait has a limit of 30 seconds, so a test that stops before setting the event does not
    // hold the writer for good.
    WaitForSingleObject(g_release, 30000);
}
std::atomic<int> g_sleeps{0};
// Stands in for the real sleep and returns at once, so the full number of waiting steps passes in
// no time. The length asked for is checked on each step.
void count_sleep(unsigned ms) {
    EXPECT_EQ(ms, 10u);
    ++g_sleeps;
}

TEST_F(ReplayFile, WritersRunBelowNormalOrOnTheCallerAndTheExitWaitsAtMost500Steps) {
    replay_writer_hook_for_tests(note_writer);
    ASSERT_FALSE(write_one().empty());
    EXPECT_EQ(g_priority.load(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_NE(g_writer_thread.load(), GetCurrentThreadId());
    // With no threads allowed, the job is written during the call itself, on the thread that asked
    // for it.
    replay_writer_threads_for_tests(0);
    ASSERT_FALSE(write_one().empty());
    EXPECT_EQ(g_writer_thread.load(), GetCurrentThreadId());
    replay_writer_threads_for_tests(1);

    // A manual-reset event that starts unset: the writer stays in its hook until SetEvent, and the
    // event then remains set.
    g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_sleeps = 0;
    replay_writer_hook_for_tests(hold_writer);
    replay_wait_sleep_for_tests(count_sleep);
    ReplayHead head = local_head(5);
    MatchSetupRecord setup;
    scripted_setup(&setup, 1);
    replay_begin_write(&head, &setup, "5 0 0\n", "", "", nullptr, 0, 0, 0);
    EXPECT_EQ(replay_writers_running(), 1);
    replay_wait_writers();
    EXPECT_EQ(g_sleeps.load(), int(REPLAY_WAIT_STEPS));
    // The wait gave up after its last step and left the writer running; it neither ended it nor
    // lost count of it.
    EXPECT_EQ(replay_writers_running(), 1);
    SetEvent(g_release);
    // The real sleep has to be back before this wait. With the counting one the steps would be
    // used up before the released writer could finish.
    replay_wait_sleep_for_tests(nullptr);
    replay_wait_writers();
    EXPECT_EQ(replay_writers_running(), 0);
    // The handle is closed only after the count is 0, because the writer waits on it.
    CloseHandle(g_release);
}

TEST_F(ReplayFile, AFailedWriteLeavesNoFileAndNoNewestPath) {
    // A first good write gives a newest path and one file, so the failures below have something
    // they must leave alone.
    ASSERT_FALSE(write_one().empty());
    char newest[REPLAY_PATH_SIZE];
    replay_newest_written(newest, sizeof newest);
    // Each step of putting a file in place fails in turn: creating it, writing, flushing, and
    // moving it to its final name.
    for (FileStep step : {FILE_STEP_CREATE, FILE_STEP_WRITE, FILE_STEP_FLUSH, FILE_STEP_MOVE}) {
        SCOPED_TRACE(int(step));
        const size_t before = test_log_mark();
        file_fail_for_tests(step, 1);
        EXPECT_EQ(write_one(), "");
        const std::string lines = test_log_since(before);
        EXPECT_EQ(test_count(lines, " could not be written"), 1);
        EXPECT_EQ(test_count(lines, " written ("), 0);
        // Writing goes through a file ending in ".new". A failure after its creation has to remove
        // it as well.
        EXPECT_EQ(names_in(replays, "*.new").size(), 0u);
        EXPECT_EQ(names_in(replays, "*.vexareplay").size(), 1u);
        char now[REPLAY_PATH_SIZE];
        replay_newest_written(now, sizeof now);
        EXPECT_STREQ(now, newest);
    }
}

TEST_F(ReplayFile, ManyWritersNeverShowAHalfWrittenReplayAndPruneToExactly500) {
    CreateDirectoryA(replays.c_str(), nullptr);
    const std::string replay = container_bytes(container(head_text(local_head(3)), "[setup]\n"));
    // The folder is full before the writers start, with names from the year 2000, so each new
    // replay pushes out one of these.
    for (int i = 0; i < 500; ++i) {
        char name[64];
        snprintf(name, sizeof name, "\\20000101-%06d-000.vexareplay", i);
        test_files::write(replays + name, replay);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, seen{0};
    std::thread reader([&] {
        while (!stop) {
            for (const std::string& name : names_in(replays, "*.vexareplay")) {
                const std::string path = replays + "\\" + name;
                ReplayHead h;
                // A file may be pruned between the listing and the reading. A failed read
                // therefore counts as bad only when the file still exists afterwards.
                if (replay_check_head(path.c_str(), &h, nullptr, nullptr))
                    ++seen;
                else if (test_files::exists(path))
                    ++bad; // a file that is there and cannot be read
            }
        }
    });
    ReplayHead head = local_head(60);
    head.rounds = 1;
    MatchSetupRecord setup;
    scripted_setup(&setup, 5);
    std::string pads;
    // 2000 lines of pads give each writer more to pack and write, so the reader has a better
    // chance of meeting a file in the making.
    for (int i = 0; i < 2000; ++i)
        pads += std::to_string(1 + i % 3) + " " + std::to_string(i) + " 0\n";
    for (int i = 0; i < 20; ++i)
        replay_begin_write(&head, &setup, pads.c_str(), "", "", nullptr, 0, 0, 0);
    // The writers end before the reader is told to stop, so it keeps reading for as long as files
    // are written and pruned.
    replay_wait_writers();
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    // Without this a reader that never opened a replay would pass the check for bad files.
    EXPECT_GT(seen.load(), 0);
    EXPECT_EQ(names_in(replays, "*.vexareplay").size(), 500u);
    EXPECT_EQ(names_in(replays, "*.new").size(), 0u);
    EXPECT_EQ(test_count(log(), "written (a local versus match)"), 20);
    // The 20 new ones are among them: they are the newest names.
    EXPECT_EQ(names_in(replays, "2000*.vexareplay").size(), 480u);
}

} // namespace
