// What the build stages of the port's own files in data\ASSETS beside VEXA+.exe.
#include <gtest/gtest.h>

#include <string>

#include "setup/tests/setup_test_support.h"
#include "base/pak_directory.h"
#include "sound/snd_internal.h"

namespace {

TEST(BuiltAssets, TheSoundsPackHoldsTheThreeNoticeSoundsAsMonoWaves) {
    std::string path =
        test_files::program_folder() + "\\" + VEXA_BIN_FROM_TESTS + "\\data\\ASSETS\\sounds.pak";
    // Every forward slash becomes a backslash, so a mixed path ends up with one kind of separator.
    for (char& c : path)
        if (c == '/') c = '\\';
    const std::vector<uint8_t> pack = test_read_file(path);
    // The directory is read from byte 16 on, so a shorter file has to stop the test here.
    ASSERT_GT(pack.size(), 16u) << path;
    PakDirectory directory;
    ASSERT_EQ(pak_directory_open(&directory, pack.data(), pack.size()), 1) << directory.refusal;
    // The 64-bit sum cannot wrap, so an oversized directory is caught before the walk.
    ASSERT_LE(16ull + directory.size, pack.size());
    pak_directory_walk(&directory, pack.data() + 16);
    std::vector<std::string> names;
    PakDirectoryEntry entry;
    while (pak_directory_next(&directory, &entry) == 1) {
        names.emplace_back(entry.name, entry.name_length);
        SoundSample sample = {};
        int32_t rate = 0;
        ASSERT_EQ(snd_parse_wav(pack.data() + entry.offset, entry.size, &sample, &rate), 1) << names.back();
        EXPECT_EQ(rate, 44100);
        EXPECT_GT(sample.length, 8000) << names.back();
        free(sample.data);
    }
    // The loop ends on a refusal as well as at the end, and only this tells them apart.
    EXPECT_EQ(directory.refusal, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"BothReady.wav", "FriendRequest.wav", "MatchFound.wav"}));
}

} // namespace
