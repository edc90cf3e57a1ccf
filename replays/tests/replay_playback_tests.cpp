// Replay playback through the frame loop's own steps, from files the recorder made, in a game
// memory that played another match first (and in another process).
#include "replays/tests/replay_loop_fixture.h"

#include <stdlib.h>

#include "replays/replay_setup.h"
#include "replays/statename.h"
#include "runtime/game_tables.h"
#include "shell/host.h"
#include "sound/snd_glue.h"

namespace {

using namespace replay_test;

const char RECORD_INTO[] = "VEXA_TEST_REPLAY_RECORD_INTO";
const char PLAY_FILE[] = "VEXA_TEST_REPLAY_PLAY_FILE";

// The live state by name at the first match's entry while recording (the "[first]" lines a
// recorder of another build might keep).
std::string first_text;
void note_first_frame(const MatchEntryRecord* entry) {
    app_on_match_entry(entry);
    if (!replay_recording() || !first_text.empty()) return;
    size_t n = 0;
    char* text = statename_text(&n);
    first_text.assign(text, n);
    free(text);
}

// A python3 script: one pad word of the run that covers the frame 3 before the first check
// changed (a press more or less in the fight), the body packed again.
const char CHANGE_A_PAD_WORD[] = R"(import os, struct, sys, zlib
result, path, out = sys.argv[1:4]
data = open(path, 'rb').read()
h = struct.unpack_from('<I', data, 12)[0]
b, p = struct.unpack_from('<II', data, 16 + h)
lines = zlib.decompress(data[24 + h:24 + h + p]).decode('utf-8').split('\n')
start = lines.index('[pads]') + 1
target = int(lines[lines.index('[checks]') + 1].split(' ')[0]) - 3
frame, i = 0, start
while True:
    n, w1, w2 = lines[i].split(' ')
    if frame + int(n) >= target:
        break
    frame += int(n)
    i += 1
lines[i] = '%s %X %s' % (n, int(w1, 16) ^ 0x404, w2)
body = '\n'.join(lines).encode('utf-8')
packed = zlib.compress(body, 9)
open(out, 'wb').write(data[:16 + h] + struct.pack('<II', len(body), len(packed)) + packed)
open(result + '.part', 'w').write('run %d\n' % (i - start))
os.replace(result + '.part', result)
)";

class Playback : public ReplayLoop {
  protected:
    // Two matches recorded: the one played back and another one after it, whose state the game
    // memory then holds.
    std::string recorded(uint16_t seed, ReplayHead* head = nullptr) {
        const std::string path = record_match(seed, 1);
        EXPECT_FALSE(path.empty()) << log();
        record_match(uint16_t(seed + 100), 2);
        if (head) body_of(path, head);
        return path;
    }
    std::string saves(void) const { return port_settings.saves_folder; }
};

// Dumps of the state by name at every check, while VEXA_REPLAY_DUMP names a folder.
struct Dumps {
    std::string folder;
    explicit Dumps(const std::string& f) : folder(f) {
        CreateDirectoryA(folder.c_str(), nullptr);
        _putenv(("VEXA_REPLAY_DUMP=" + folder).c_str());
    }
    ~Dumps() { _putenv("VEXA_REPLAY_DUMP="); }
};

TEST_F(Playback, EveryCheckIsTheSameInTheMemoryOfAnotherMatch) {
    language_english = 0; // the match is played in Japanese
    ReplayHead head;
    const std::string dumped = folder.file("dumps");
    std::string path;
    {
        Dumps dumps(dumped); // the recorder's dumps of this match alone
        path = record_match(21, 1);
    }
    record_match(121, 2);
    body_of(path, &head);
    ASSERT_EQ(head.edition, 0);
    language_english = 1;
    const std::string card = saves() + "\\replay_card";
    CreateDirectoryA(card.c_str(), nullptr);
    test_files::write(card + "\\rankings.bin", "an earlier replay's rankings");
    mark = test_log_mark();
    Dumps dumps(dumped);
    memset(gmem_name_table() + 8 * 8, 'N', 8); // fighter 8's name, an overseas one
    ASSERT_TRUE(watch(path)) << log();
    EXPECT_EQ(language_english, 0); // the game takes the head's language
    EXPECT_EQ(memcmp(gmem_name_table() + 8 * 8, game_table_fighter_names_loaded() + 8 * 8, 8), 0)
        << "the loaded names are back";
    EXPECT_STREQ(host_save_folder(), card.c_str());
    EXPECT_FALSE(test_files::exists(card + "\\rankings.bin"));
    play_to_end();
    const std::string lines = log();
    EXPECT_EQ(test_count(lines, "replays: a replay played back, at its entry: stage "), 1);
    EXPECT_EQ(test_count(lines, "(a round decided, round "), head.rounds);
    EXPECT_EQ(test_count(lines, "): the same"), head.rounds) << lines;
    EXPECT_EQ(test_count(lines, "DIFFERS"), 0);
    EXPECT_EQ(test_count(lines, "replays: round 1 starts at frame "), 1);
    EXPECT_EQ(test_count(lines, "replays: its buttons end at frame " + std::to_string(head.frames) +
                                    ", its last round decided: the game goes on with none"),
              1);
    // The viewer holds it at the match's end screens, before the playback's own end (the
    // versus result) comes.
    EXPECT_EQ(test_count(lines, "replays: the replay watched reached its end at frame " +
                                    std::to_string(replay_watch.end_frame) + ": held there"),
              1);
    EXPECT_EQ(test_count(lines, "replays: its match's end reached at frame "), 0);
    const GameState* held = game_state();
    EXPECT_EQ(held->mode[0], 2);
    EXPECT_EQ(held->mode[2], 2);
    EXPECT_EQ(held->mode[3], 2);
    EXPECT_EQ(held->phase[0], 6);
    EXPECT_EQ(held->phase[1], 6);
    EXPECT_EQ(test_count(lines, "replays: the replay is over (every check the same)"), 1);
    EXPECT_EQ(test_count(lines, "replays: " + std::to_string(head.rounds) + " checks compared, 0 differed"),
              1);
    EXPECT_GT(replay_playback_frame(), head.frames);
    EXPECT_LE(replay_playback_frame(), head.frames + REPLAY_PAST_BUTTONS);
    EXPECT_EQ(replay_playback_last_frame(), replay_playback_frame());
    uint32_t starts[REPLAY_ROUNDS];
    EXPECT_EQ(replay_round_starts(starts), head.rounds);
    EXPECT_EQ(replay_first_differing_round(), 0);
    // The recorder's dump and the playback's of each check's frame read the same, but for the
    // sound glue's check value (another match's sounds came between).
    for (const std::string& check : section(body_of(path), "[checks]")) {
        const std::string frame = check.substr(0, check.find(' '));
        const std::string live = test_files::read(dumps.folder + "\\live_" + frame + ".txt");
        EXPECT_FALSE(live.empty()) << frame;
        EXPECT_NE(live.find("\nA.sounds="), std::string::npos) << frame;
        EXPECT_TRUE(without_sounds_line(live) ==
                    without_sounds_line(test_files::read(dumps.folder + "\\played_" + frame + ".txt")))
            << frame;
    }
}

TEST_F(Playback, AByteFlippedBetweenTwoFramesDiffersAtTheNextCheck) {
    ReplayHead head;
    const std::string path = recorded(22, &head);
    const std::vector<std::string> checks = section(body_of(path), "[checks]");
    ASSERT_GE(checks.size(), 2u);
    const uint32_t second = uint32_t(strtoul(checks[1].c_str(), nullptr, 10));
    struct Case {
        const char* field;
        size_t offset;
        bool differs;
    } cases[] = {{"GameState.new_unlocks", offsetof(GameState, new_unlocks), false},
                 {"GameState.game_flag_a", offsetof(GameState, game_flag_a), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        mark = test_log_mark();
        ASSERT_TRUE(watch(path));
        while (replay_playback_frame() + 1 < second)
            app_loop_pass();
        reinterpret_cast<uint8_t*>(game_state())[c.offset] ^= 0x21;
        play_to_end();
        const std::string lines = log();
        EXPECT_EQ(test_count(lines, "DIFFERS"), c.differs ? head.rounds - 1 : 0);
        EXPECT_EQ(
            test_count(lines, "replays: check at the match's frame " + std::to_string(second) +
                                  " (a round decided, round 2): " + (c.differs ? "DIFFERS" : "the same")),
            1);
        EXPECT_EQ(replay_checks_summary(), c.differs ? 0 : 1);
        EXPECT_EQ(replay_first_differing_round(), c.differs ? 2 : 0);
        EXPECT_EQ(test_count(lines, c.differs ? "replays: the replay is over (a check differed)"
                                              : "replays: the replay is over (every check the same)"),
                  1);
    }
}

TEST_F(Playback, APadWordChangedByPython3PlaysAndDiffers) {
    const std::string path = recorded(23);
    const std::string changed = folder.file("changed.vexareplay");
    const std::string answer = run_python(folder.path, CHANGE_A_PAD_WORD,
                                          {test_files::unix_path(path), test_files::unix_path(changed)});
    ASSERT_FALSE(answer.empty()) << "python3 gave no answer";
    ASSERT_TRUE(watch(changed)) << log();
    play_to_end();
    EXPECT_GE(test_count(log(), "DIFFERS"), 1) << log();
    EXPECT_EQ(replay_checks_summary(), 0);
}

TEST_F(Playback, AnUndecidedReplayEndsAtItsLastFrame) {
    scripted_plan.leave_after_rounds = 1;
    ReplayHead head;
    const std::string path = recorded(24, &head);
    ASSERT_EQ(head.decided, 0);
    ASSERT_EQ(head.rounds, 1);
    ASSERT_TRUE(watch(path));
    play_to_end();
    EXPECT_EQ(replay_playback_frame(), head.frames);
    EXPECT_EQ(test_count(log(), "replays: the replay watched reached its end at frame " +
                                    std::to_string(head.frames) + ": held there"),
              1);
    EXPECT_EQ(test_count(log(), "): the same"), 1);
}

TEST_F(Playback, ChecksOfAnotherFormAreNotComparedAndTwoAtOneFrameAreBoth) {
    first_text.clear();
    game_set_match_entry_hook(note_first_frame);
    ReplayHead head;
    const std::string path = recorded(25, &head);
    game_set_match_entry_hook(app_on_match_entry);
    const std::string file = test_files::read(path);
    std::string old_head = head_of(file);
    old_head.replace(old_head.find("checks=5\n"), 9, "checks=1\n");
    const std::string old_form = folder.file("form1.vexareplay");
    test_files::write(old_form, with_head(file, old_head));
    ASSERT_TRUE(watch(old_form));
    EXPECT_EQ(test_count(log(), "replays: its " + std::to_string(head.rounds) +
                                    " checks were made another way (form 1, this build's 5): not compared"),
              1);
    play_to_end();
    EXPECT_EQ(test_count(log(), "(a round decided, round "), 0);
    EXPECT_EQ(test_count(log(), "replays: the replay is over (no checks in it: recorded in play)"), 1);

    // The first check twice, and "[first]" lines: two of them spoilt.
    std::string body = body_of(path);
    const std::vector<std::string> checks = section(body, "[checks]");
    body.insert(body.find("[checks]\n") + 9, checks[0] + "\n");
    std::string first = first_text;
    ASSERT_FALSE(first.empty());
    const size_t mode = first.find("G.mode=");
    first.replace(mode, 9, "G.mode=09");
    first += "G.no_such_field=00\nA.sounds=0000000000000000\n";
    body += "[first]\n" + first;
    const std::string doubled = folder.file("doubled.vexareplay");
    test_files::write(doubled, with_body(file, body));
    mark = test_log_mark();
    ASSERT_TRUE(watch(doubled)) << log();
    play_to_end();
    const std::string lines = log();
    EXPECT_EQ(test_count(lines, "): the same"), head.rounds + 1);
    EXPECT_EQ(
        test_count(lines, "replays: " + std::to_string(head.rounds + 1) + " checks compared, 0 differed"), 1)
        << lines;
    EXPECT_EQ(test_count(lines, "replays: its first frame differs: G.mode (recorded 09"), 1) << lines;
    EXPECT_EQ(test_count(lines, "replays: its first frame by name: 1 fields differ, 1 of its names not here"),
              1)
        << lines;
    EXPECT_EQ(replay_first_frame_differences(), 1);
}

TEST_F(Playback, ARefusedChangeEndsThePlaybackWithTheGameAsBefore) {
    const std::string path = recorded(26);
    std::string body = body_of(path);
    body.insert(body.find("[changes]\n") + 10, "50 T.difficulty=09\n");
    const std::string spoilt = folder.file("change.vexareplay");
    test_files::write(spoilt, with_body(test_files::read(path), body));
    ASSERT_TRUE(watch(spoilt));
    while (replay_playback_frame() < 50)
        app_loop_pass();
    const uint64_t before = statename_hash_live();
    const uint8_t difficulty = reinterpret_cast<Settings*>(gmem_settings())->difficulty;
    play_to_end(20);
    EXPECT_EQ(replay_playback_frame(), 50u);
    EXPECT_TRUE(replay_watch.end_frame != 0 && replay_watch.paused) << "held at its end";
    EXPECT_EQ(statename_hash_live(), before);
    EXPECT_EQ(reinterpret_cast<Settings*>(gmem_settings())->difficulty, difficulty);
    EXPECT_EQ(test_count(log(), "replays: a change refused (the difficulty 9 is not one the game makes): "
                                "T.difficulty=09"),
              1);
}

TEST_F(Playback, AMatchWithAMenuVisitPlaysToItsEndWithTheOptionAtItsFrame) {
    const std::string path = record_match(27, 3, 4000, nullptr, menu_with_a_change);
    ASSERT_FALSE(path.empty());
    ReplayHead head;
    const std::vector<std::string> changes = section(body_of(path, &head), "[changes]");
    ASSERT_EQ(changes.size(), 1u);
    const uint32_t at = uint32_t(strtoul(changes[0].c_str(), nullptr, 10));
    record_match(28, 1);
    mark = test_log_mark();
    ASSERT_TRUE(watch(path));
    Settings* settings = reinterpret_cast<Settings*>(gmem_settings());
    while (replay_playback_frame() < at)
        app_loop_pass();
    EXPECT_EQ(settings->damage_level, 27 % 4); // the set-up's level up to the change's frame
    app_loop_pass();
    EXPECT_EQ(settings->damage_level, (27 % 4) ^ 1);
    play_to_end();
    EXPECT_EQ(test_count(log(), "): the same"), head.rounds);
    EXPECT_EQ(test_count(log(), "replays: the replay is over (every check the same)"), 1);
}

TEST_F(Playback, RefusedFilesChangeNothing) {
    const std::string path = recorded(29);
    const std::string file = test_files::read(path);
    const std::string head = head_of(file);
    const std::string body = body_of(path);
    ReplayHead bad_stage;
    replay_read_head(head.data(), head.size(), &bad_stage);
    bad_stage.stage = 11;
    std::string bad_setup = body;
    bad_setup.replace(bad_setup.find("\nmode=2\n"), 8, "\nmode=4\n");
    std::string flipped = file;
    flipped[flipped.size() - 10] ^= 0x08;
    auto sizes = [&](int64_t b) {
        Container c;
        c.head = head;
        c.body = body;
        c.body_length = b;
        return container_bytes(c);
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"exactly 20 bytes", file.substr(0, 20), nullptr},
        {"another magic", "VEXARPLX" + file.substr(8), nullptr},
        {"form 6", file.substr(0, 8) + std::string("\x06\0\0\0", 4) + file.substr(12), nullptr},
        {"H past the end", file.substr(0, 12) + std::string("\xFF\xFF\x00\x00", 4) + file.substr(16),
         nullptr},
        {"B of 0xFFFFFFFF", sizes(0xFFFFFFFFll), nullptr},
        {"P past the end",
         file.substr(0, 20 + head.size()) + std::string("\xFF\xFF\x0F\x00", 4) +
             file.substr(24 + head.size()),
         nullptr},
        {"a packed byte flipped", flipped, nullptr},
        {"a body shorter than B", sizes(int64_t(body.size()) + 10), nullptr},
        {"a stream inflating past B", sizes(int64_t(body.size()) - 10), nullptr},
        {"a head's stage of 11", with_head(file, head_text(bad_stage)),
         "refused: its head's the stage 11 is not one the game makes"},
        {"a set-up's mode of 4", with_body(file, bad_setup),
         "refused: its set-up's the mode 4 is not one the game makes"},
    };
    const std::string refused = folder.file("refused.vexareplay");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::write(refused, c.bytes);
        language_english = 1;
        // The REPLAYS page the last refusal went back to closed first: what its menu's closing
        // does to the game is not the refusal's.
        replay_page_close();
        passes(1);
        mark = test_log_mark();
        ASSERT_TRUE(choose(refused)); // the panels closed over the page: the next pass reads it
        const uint64_t hash = statename_hash_live();
        const std::string save_folder = host_save_folder();
        // The pass that reads the file runs no game frame (the training freeze holds it), so
        // that the game memory shows only what the refusal did.
        app_loop.fight_frozen = 1;
        passes(1);
        app_loop.fight_frozen = 0;
        EXPECT_EQ(replay_watch.playback, 2);
        EXPECT_EQ(statename_hash_live(), hash);
        EXPECT_EQ(host_save_folder(), save_folder);
        EXPECT_EQ(language_english, 1);
        EXPECT_EQ(port_rules, uint32_t(RULES_ORDINARY));
        EXPECT_EQ(replay_playback_frame(), 0u);
        EXPECT_EQ(test_count(log(), "replays: refused.vexareplay is not a replay this build reads"), 1);
        if (c.line) {
            EXPECT_EQ(test_count(log(), std::string("refused.vexareplay ") + c.line), 1);
        }
        passes(3);
        EXPECT_EQ(game_state()->mode[0], 3);
        EXPECT_EQ(replay_page_active(), 1) << "the REPLAYS page over it";
    }
}

// In a second process: the file of a match another process recorded plays with every check the
// same. The two children run these cases; the test below starts them (they are never run on
// their own).
class PlaybackChild : public Playback {};

TEST_F(PlaybackChild, RecordsAMatch) {
    const char* into = getenv(RECORD_INTO);
    if (!into || !into[0]) GTEST_SKIP() << "started by PlaybackInTwoProcesses";
    const std::string path = record_match(30, 1);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(CopyFileA(path.c_str(), (std::string(into) + "\\kept.vexareplay").c_str(), FALSE));
}

TEST_F(PlaybackChild, PlaysAnotherProcessesFile) {
    const char* child = getenv(PLAY_FILE);
    if (!child || !child[0]) GTEST_SKIP() << "started by PlaybackInTwoProcesses";
    ReplayHead head;
    ASSERT_FALSE(body_of(child, &head).empty());
    record_match(77, 3); // another match first
    mark = test_log_mark();
    ASSERT_TRUE(watch(child));
    play_to_end();
    EXPECT_EQ(test_count(log(), "): the same"), head.rounds) << log();
    EXPECT_EQ(test_count(log(), "replays: the replay is over (every check the same)"), 1);
}

TEST(PlaybackInTwoProcesses, AFileRecordedByOneProcessPlaysTheSameInAnother) {
    TestFolder folder;
    ASSERT_EQ(run_child_test("PlaybackChild.RecordsAMatch", RECORD_INTO, folder.path), 0);
    ASSERT_TRUE(test_files::exists(folder.file("kept.vexareplay")));
    EXPECT_EQ(
        run_child_test("PlaybackChild.PlaysAnotherProcessesFile", PLAY_FILE, folder.file("kept.vexareplay")),
        0);
}

} // namespace
