// The host's start and the disc read-ahead it starts: the thread starts once a process, so
// everything about it is one test.
#include "base/cfg.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "shell/tests/host_fixtures.h"
#include "sound/snd_internal.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

TEST(HostStart, StartsSoundAndTheReadAheadOverTheGameFolderAndSetsTheSaveFolder) {
    ASSERT_EQ(gmem_reserve(), 1);
    TempFolder folder;
    struct File {
        const char* name;
        size_t size;
        bool cached;
    };
    const File files[] = {
        {"PL00_FAC.BIN", 3000, true},    {"DM01.BIN", 100, true},        {"STG05.BIN", 5000, true},
        {"OTHER.BIN", 10, true},         {"ADX_TITLE.BIN", 4000, false}, {"adx_end.bin", 40, false},
        {"ABCDEFGHIJKL.BIN", 50, false}, {"ABCDEFGHIJK.BIN", 60, true},  {"EMPTY.BIN", 0, false},
        {"NOTES.TXT", 70, false},
    };
    for (const File& f : files)
        write_file(folder / f.name, patterned(f.size, uint8_t(f.size)));
    CreateDirectoryA((folder / "SUB.BIN").c_str(), nullptr);

    TempFolder saves;
    snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", saves.c_str());
    LogReader log;
    host_start(folder.c_str());
    EXPECT_STREQ(snd_module.music_folder, folder.c_str()) << "the music is read from the game folder";
    EXPECT_STREQ(host_save_folder(), (saves / "save").c_str());

    for (int i = 0; i < 2000 && !log.has("files read ahead: "); ++i)
        Sleep(10);
    std::string line = log.line_with("files read ahead: ");
    ASSERT_NE(line, "") << "the read-ahead did not finish";
    EXPECT_NE(line.find("files read ahead: 5 (0.0 MB) in "), std::string::npos) << line;

    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        uint32_t size = 0;
        const uint8_t* bytes = host_read_ahead_find(f.name, &size);
        EXPECT_EQ(bytes != nullptr, f.cached);
        if (!bytes) continue;
        ASSERT_EQ(size, f.size);
        EXPECT_EQ(memcmp(bytes, patterned(f.size, uint8_t(f.size)).data(), size), 0);
    }
    uint32_t size = 0;
    EXPECT_NE(host_read_ahead_find("pl00_fac.bin", &size), nullptr) << "names compare without regard to case";

    // Later opens are served from the cache, whatever the folder holds now.
    write_file(folder / "PL00_FAC.BIN", patterned(10, 99));
    log.mark();
    uint32_t handle = host_file_open("PL00_FAC.BIN");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(host_file_read_sectors(handle, 2, GREF_BLOCK | 0x100000), 2);
    EXPECT_EQ(memcmp(gmem_base() + 0x100000, patterned(3000, uint8_t(3000)).data(), 3000), 0);
    host_file_close(handle);
    EXPECT_TRUE(log.has("open PL00_FAC.BIN (3000 bytes, read ahead), frame "));

    // A name too long for the cache is opened from the folder.
    handle = host_file_open("ABCDEFGHIJKL.BIN");
    ASSERT_NE(handle, 0u);
    host_file_close(handle);
    EXPECT_TRUE(log.has("open ABCDEFGHIJKL.BIN (50 bytes), frame "));

    // Whole files come from the cache as copies of their own.
    uint8_t* whole = nullptr;
    ASSERT_EQ(host_load_whole_file("DM01.BIN", &whole, &size), 1);
    EXPECT_EQ(size, 100u);
    EXPECT_NE(whole, host_read_ahead_find("DM01.BIN", &size));
    EXPECT_EQ(memcmp(whole, patterned(100, 100).data(), 100), 0);
    free(whole);

    // A second start records the folder but starts no second walk.
    TempFolder other;
    write_file(other / "NEW.BIN", patterned(20));
    host_start_read_ahead(other.c_str());
    host_stop_read_ahead();
    EXPECT_EQ(host_read_ahead_find("NEW.BIN", &size), nullptr);
    handle = host_file_open("NEW.BIN");
    EXPECT_NE(handle, 0u) << "opens go to the folder last recorded";
    host_file_close(handle);
}

} // namespace
