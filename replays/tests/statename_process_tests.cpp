// State by name never sees a host address: a state saved by one process and loaded by a second,
// whose game memory lies at another address, hashes and reads the same.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <string>

#include "replays/statename.h"
#include "replays/tests/replay_test_support.h"
#include "base/tests/test_files.h"
#include "replays/tests/scripted_match.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include "base/run_words.h"
#include "shell/host.h"
#include "shell/tests/window_test_support.h"

namespace {

using namespace replay_test;

const char SAVE_INTO[] = "VEXA_TEST_STATE_SAVE_INTO";
const char LOAD_FROM[] = "VEXA_TEST_STATE_LOAD_FROM";

std::string text_now(void) {
    size_t n = 0;
    char* t = statename_text(&n);
    std::string s(t, n);
    free(t);
    return s;
}

TEST(StateByNameChild, SavesAStateWithItsHashAndText) {
    const char* into = getenv(SAVE_INTO);
    if (!into || !into[0]) GTEST_SKIP() << "started by StateByNameInTwoProcesses";
    ASSERT_EQ(gmem_reserve(), 1);
    scripted_play(41, 260); // into the fight: objects in use, pointers and references in fields
    const std::string folder = into;
    ASSERT_EQ(state_save_file((folder + "\\match.state").c_str()), 1);
    char hash[32];
    snprintf(hash, sizeof hash, "%016llX", (unsigned long long)statename_hash_live());
    test_files::write(folder + "\\hash.txt", hash);
    test_files::write(folder + "\\text.txt", text_now());
    char base[32];
    snprintf(base, sizeof base, "%llu", (unsigned long long)reinterpret_cast<uintptr_t>(gmem_base()));
    test_files::write(folder + "\\base.txt", base);
    EXPECT_NE(text_now().find("*M."), std::string::npos); // pointers in the text, by name
    game_delete_fiber();
}

TEST(StateByNameChild, LoadsTheStateWithTheGameMemoryElsewhere) {
    const char* from = getenv(LOAD_FROM);
    if (!from || !from[0]) GTEST_SKIP() << "started by StateByNameInTwoProcesses";
    const std::string folder = from;
    // The first process's block is taken before the game memory is made: it must lie elsewhere.
    void* other = reinterpret_cast<void*>(
        uintptr_t(strtoull(test_files::read(folder + "\\base.txt").c_str(), nullptr, 10)));
    void* taken = VirtualAlloc(other, GMEM_RESERVED, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_EQ(gmem_reserve(), 1);
    ASSERT_NE(gmem_base(), other) << "the block lies where it lay in the first process";
    ASSERT_TRUE(taken != nullptr || gmem_base() != other);
    memset(gmem_base(), 0, GMEM_COMMITTED);
    ASSERT_EQ(state_load_file((folder + "\\match.state").c_str()), 1);
    char hash[32];
    snprintf(hash, sizeof hash, "%016llX", (unsigned long long)statename_hash_live());
    EXPECT_EQ(std::string(hash), test_files::read(folder + "\\hash.txt"));
    // The same but for the sounds' check value: this process sent none.
    EXPECT_NE(text_now().find("\nA.sounds="), std::string::npos);
    const std::string text = without_sounds_line(text_now());
    const std::string expected = without_sounds_line(test_files::read(folder + "\\text.txt"));
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
    if (text != expected) {
        size_t at = 0;
        while (at < text.size() && at < expected.size() && text[at] == expected[at])
            ++at;
        const size_t line = expected.rfind('\n', at) + 1;
        ADD_FAILURE() << "first difference: " << expected.substr(line, expected.find('\n', at) - line)
                      << " / " << text.substr(line, text.find('\n', at) - line);
    }
}

TEST(StateByNameInTwoProcesses, AStateLoadedElsewhereHashesAndReadsTheSame) {
    TestFolder folder;
    ASSERT_EQ(run_child_test("StateByNameChild.SavesAStateWithItsHashAndText", SAVE_INTO, folder.path), 0);
    ASSERT_TRUE(test_files::exists(folder.file("match.state")));
    EXPECT_EQ(
        run_child_test("StateByNameChild.LoadsTheStateWithTheGameMemoryElsewhere", LOAD_FROM, folder.path),
        0);
}

} // namespace
