// The durable write: every failing step keeps the old file and leaves no .new, the forms that
// never replace a file, a producer that gives up, the copy; and the plain-name rule.
#include "base/file.h"
#include "base/tests/file_fixture.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Puts the bytes of a vector in pieces of 1000 (so that a write of the whole file spans several
// of the writer's own writes).
int put_in_pieces(FileWriter* writer, void* context) {
    const std::vector<uint8_t>& bytes = *static_cast<const std::vector<uint8_t>*>(context);
    // The last piece is what remains: 100 bytes go as one piece of 100, 70000 as 70 full pieces.
    // An empty vector puts nothing and still succeeds. The first refused put ends the producer
    // with 0.
    for (size_t at = 0; at < bytes.size(); at += 1000)
        if (!file_put(writer, bytes.data() + at, bytes.size() - at < 1000 ? bytes.size() - at : 1000))
            return 0;
    return 1;
}

class DurableWrite : public ::testing::Test {
  protected:
    // The failure set for a test is state of the whole process. Resetting it here also covers a
    // test that an ASSERT ended early, which would otherwise leave the next one with a failing
    // step.
    void TearDown() override { file_fail_for_tests(FILE_STEP_NONE, 0); }
    TempFolder folder;
};

TEST_F(DurableWrite, EveryFailingStepKeepsTheOldFileAndLeavesNoNewFile) {
    struct Case {
        const char* what;
        FileStep step;
        // Which call of the step fails, counted from 1. The third write fails after 131072 bytes
        // because two writes of 65536 went before it; the 200000 bytes written here need four, so
        // the third does take place.
        unsigned nth;
        const char* reason;
    };
    const Case cases[] = {
        {"a refused .new", FILE_STEP_CREATE, 1, "its .new file could not be made"},
        {"the first write failing", FILE_STEP_WRITE, 1, "a write failed after 0 bytes"},
        {"the third write failing", FILE_STEP_WRITE, 3, "a write failed after 131072 bytes"},
        {"a failing flush", FILE_STEP_FLUSH, 1, "its bytes could not be flushed to the disc"},
        {"a failing move", FILE_STEP_MOVE, 1, "the new file could not be moved into its place"},
    };
    const std::string path = folder / "kept.bin";
    const std::vector<uint8_t> old = patterned(300, 3), fresh = patterned(200000, 9);
    // Both forms go through the same cases and must leave the same file and the same message,
    // whether the bytes come in one call or in pieces of 1000.
    for (int stream = 0; stream < 2; ++stream)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (stream ? " (stream)" : " (whole)"));
            write_file(path, old);
            // A new reader for each round, so that the count of one line below covers this round's
            // failure alone.
            LogReader log;
            file_fail_for_tests(c.step, c.nth);
            std::vector<uint8_t> bytes = fresh;
            EXPECT_EQ(stream ? file_write_stream(path.c_str(), put_in_pieces, &bytes)
                             : file_write_whole(path.c_str(), fresh.data(), fresh.size()),
                      0);
            EXPECT_EQ(read_file(path), old) << "the old file byte for byte";
            EXPECT_FALSE(file_exists(path + ".new"));
            EXPECT_EQ(file_lines(log), 1) << log.since();
            EXPECT_TRUE(log.has("kept.bin not written: " + std::string(c.reason))) << log.since();
        }
    // With the hook off again: exactly the new bytes, no line.
    LogReader log;
    // Nothing resets the hook between the loop and this call: the last round's failure was used up
    // by its own move, and this write has to succeed.
    ASSERT_EQ(file_write_whole(path.c_str(), fresh.data(), fresh.size()), 1);
    EXPECT_EQ(read_file(path), fresh);
    EXPECT_FALSE(file_exists(path + ".new"));
    std::vector<uint8_t> bytes = patterned(70000, 4);
    ASSERT_EQ(file_write_stream(path.c_str(), put_in_pieces, &bytes), 1);
    EXPECT_EQ(read_file(path), bytes);
    // A null pointer is accepted with a size of 0 and replaces the 70000 bytes by an empty file.
    // file_exists is asked too, so that a file that went missing cannot pass for an empty one.
    ASSERT_EQ(file_write_whole(path.c_str(), nullptr, 0), 1);
    EXPECT_TRUE(file_exists(path));
    EXPECT_TRUE(read_file(path).empty()) << "an empty file is a file";
    EXPECT_EQ(file_lines(log), 0) << log.since();
}

TEST_F(DurableWrite, TheNewFormsNeverReplaceAFile) {
    const std::string path = folder / "replay.bin";
    const std::vector<uint8_t> first = patterned(5000, 1), second = patterned(100, 2);
    ASSERT_EQ(file_write_whole_new(path.c_str(), first.data(), first.size()), 1);
    EXPECT_EQ(read_file(path), first);
    LogReader log;
    // The refusal does not depend on the contents or the size: the shorter second file must leave
    // all 5000 bytes of the first. Both forms are tried, hence the count of 2 below.
    EXPECT_EQ(file_write_whole_new(path.c_str(), second.data(), second.size()), 0);
    std::vector<uint8_t> bytes = second;
    EXPECT_EQ(file_write_stream_new(path.c_str(), put_in_pieces, &bytes), 0);
    EXPECT_EQ(read_file(path), first);
    EXPECT_FALSE(file_exists(path + ".new"));
    EXPECT_EQ(log.count("replay.bin not written: a file of that name is there, and it is kept"), 2);

    // A failure of a new file leaves nothing at all.
    const std::string other = folder / "other.bin";
    for (FileStep step : {FILE_STEP_WRITE, FILE_STEP_FLUSH, FILE_STEP_MOVE}) {
        file_fail_for_tests(step, 1);
        EXPECT_EQ(file_write_stream_new(other.c_str(), put_in_pieces, &bytes), 0) << step;
        EXPECT_FALSE(file_exists(other)) << step;
        EXPECT_FALSE(file_exists(other + ".new")) << step;
    }
    // The same path as in the failed rounds: it works only if none of them left a file there,
    // since this form refuses a name that is taken.
    ASSERT_EQ(file_write_stream_new(other.c_str(), put_in_pieces, &bytes), 1);
    EXPECT_EQ(read_file(other), second);
}

TEST_F(DurableWrite, AProducerThatGivesUpChangesNothingAndAddsNoLine) {
    const std::string path = folder / "kept.bin";
    const std::vector<uint8_t> old = patterned(300, 3);
    write_file(path, old);
    LogReader log;
    EXPECT_EQ(file_write_stream(
                  path.c_str(),
                  [](FileWriter* writer, void*) {
                      // More than the 65536 bytes of one write, so part of it has already gone to
                      // the .new file when the producer gives up, and that file has to be removed
                      // again.
                      std::vector<uint8_t> half = patterned(100000);
                      file_put(writer, half.data(), half.size());
                      return 0;
                  },
                  nullptr),
              0);
    EXPECT_EQ(read_file(path), old);
    EXPECT_FALSE(file_exists(path + ".new"));
    EXPECT_EQ(file_lines(log), 0) << "the producer says why itself";

    // file_put after a failed write does nothing more and says so.
    file_fail_for_tests(FILE_STEP_WRITE, 1);
    // Static, because a lambda passed as a plain function pointer can capture nothing. It is set
    // on a line of its own so that a repeated run starts from -1 again; -1 would mean that the
    // second put was never reached.
    static int later_puts;
    later_puts = -1;
    EXPECT_EQ(file_write_stream(
                  path.c_str(),
                  [](FileWriter* writer, void*) {
                      // 70000 bytes are more than one write of 65536, so the failure already
                      // happens inside this put. A smaller block could wait in the writer, and the
                      // next put would not yet know of it.
                      std::vector<uint8_t> block = patterned(70000);
                      file_put(writer, block.data(), block.size());
                      later_puts = file_put(writer, "x", 1);
                      // The producer claims success, yet the result must be 0: the writer
                      // remembers its failed write and does not move the file into place.
                      return 1;
                  },
                  nullptr),
              0);
    EXPECT_EQ(later_puts, 0);
    EXPECT_EQ(read_file(path), old);
    EXPECT_EQ(file_lines(log), 1);
}

TEST_F(DurableWrite, PathsOutOfBoundsAreRefused) {
    LogReader log;
    EXPECT_EQ(file_write_whole("", "x", 1), 0);
    // The name alone has FILE_PATH_MAX characters, so with the folder before it the path is over
    // the limit wherever the temporary folder lies.
    const std::string long_path = folder / std::string(FILE_PATH_MAX, 'a');
    EXPECT_EQ(file_write_whole(long_path.c_str(), "x", 1), 0);
    EXPECT_EQ(log.count("the path is empty or longer than 1024 characters"), 2);
    // This path is within bounds, so it gets as far as making the .new file and fails there: a
    // missing folder is not created.
    EXPECT_EQ(file_write_whole((folder / "no folder\\a.bin").c_str(), "x", 1), 0);
    EXPECT_TRUE(log.has("a.bin not written: its .new file could not be made")) << log.since();
}

TEST_F(DurableWrite, ACopyCarriesTheBytesAndAMissingSourceChangesNothing) {
    const std::string from = folder / "quick.state", to = folder / "copy.state";
    const std::vector<uint8_t> bytes = patterned(300000, 7), old = patterned(10, 1);
    write_file(from, bytes);
    write_file(to, old);
    ASSERT_EQ(file_copy(from.c_str(), to.c_str()), 1);
    EXPECT_EQ(read_file(to), bytes) << "a copy replaces the file there";
    EXPECT_FALSE(file_exists(to + ".new"));

    write_file(to, old);
    LogReader log;
    EXPECT_EQ(file_copy((folder / "missing.state").c_str(), to.c_str()), 0);
    EXPECT_EQ(read_file(to), old);
    // Counted before the next failure is set, since the failing copy below may add a line of its
    // own to the same reader.
    EXPECT_EQ(file_lines(log), 1);
    EXPECT_TRUE(log.has("missing.state not copied: it could not be opened")) << log.since();
    // The second write fails when 65536 of the 300000 bytes are already in the .new file, so a
    // copy broken off midway must leave the old 10 bytes in place.
    file_fail_for_tests(FILE_STEP_WRITE, 2);
    EXPECT_EQ(file_copy(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(read_file(to), old);
    EXPECT_FALSE(file_exists(to + ".new"));
}

TEST(PlainFileName, TheStrictestRuleHolds) {
    struct Case {
        std::string name;
        int plain;
    };
    // Just the exact names "." and ".." are refused, so "..a" and "a.." pass. Device names are
    // refused in any case, with any extension ("Aux.tar.gz") and with a space after them ("prn "),
    // but the whole part before the first dot has to match: CONSOLE.BIN passes, and so does COM0.
    // A length of FILE_NAME_MAX is still allowed, one more is not.
    const Case cases[] = {
        {"1ST_READ.BIN", 1},
        {"Diamonds.png", 1},
        {"a b.adx", 1},
        {"..a", 1},
        {"a..", 1},
        {"CONSOLE.BIN", 1},
        {"COM0.BIN", 1},
        {std::string(FILE_NAME_MAX, 'n'), 1},
        {"", 0},
        {".", 0},
        {"..", 0},
        {"a\\b", 0},
        {"a/b", 0},
        {"C:a", 0},
        {"..\\1ST_READ.BIN", 0},
        {"a\tb", 0},
        {"a\nb", 0},
        {"a\x1f", 0},
        {"a\x7f", 0},
        {std::string(FILE_NAME_MAX + 1, 'n'), 0},
        {"CON", 0},
        {"nul.txt", 0},
        {"Aux.tar.gz", 0},
        {"prn ", 0},
        {"COM1", 0},
        {"lpt9.png", 0},
        {"CONIN$", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file_name_is_plain(c.name.c_str()), c.plain) << "\"" << c.name << "\"";
    // Null is an ordinary input here and counts as not plain, like the empty name.
    EXPECT_EQ(file_name_is_plain(nullptr), 0);
    // Where char is signed, 0xE9 is -23, and a check for control characters on the bare char would
    // take it for one below 0x20 and refuse the name.
    const char high[] = {'\xe9', 't', '\xe9', '.', 'p', 'n', 'g', 0};
    EXPECT_EQ(file_name_is_plain(high), 1) << "bytes above 0x7F are letters of the code page";
}

} // namespace
