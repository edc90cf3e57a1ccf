// Paths and files beside the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <string>

#include "setup/setup.h"
#include "base/cfg.h"

namespace {

// Points program_folder at a folder of its own with a data folder inside, so the lookups never
// touch the test program's real surroundings. The process number keeps two runs at once apart.
class BesideProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        folder = std::string(base) + "vexa_setup_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "\\data").c_str(), nullptr);
        strcpy(port_settings.program_folder, folder.c_str());
    }
    void TearDown() override {
        // RemoveDirectoryA takes only empty folders, so the files go first and the inner folder
        // before the outer. A test that puts a file under another name must add it here.
        for (const char* name : {"data\\full.bin", "data\\empty.bin"})
            DeleteFileA((folder + "\\" + name).c_str());
        RemoveDirectoryA((folder + "\\data").c_str());
        RemoveDirectoryA(folder.c_str());
        port_settings.program_folder[0] = 0;
    }
    // Binary mode, so that line ends and zero bytes reach the file as given.
    void put(const char* name, const std::string& bytes) {
        FILE* f = fopen((folder + "\\" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::string folder;
};

TEST_F(BesideProgram, PathsAreJoinedAndLookedUp) {
    put("data\\full.bin", "x");
    char path[MAX_PATH];
    EXPECT_EQ(setup_path_beside_program("data\\full.bin", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), folder + "\\data\\full.bin");
    EXPECT_EQ(setup_path_beside_program("data", path, sizeof path), 1); // a folder counts
    EXPECT_EQ(setup_path_beside_program("data\\missing.bin", path, sizeof path), 0);
    // The joined path is written even when nothing is there.
    EXPECT_EQ(std::string(path), folder + "\\data\\missing.bin");
}

TEST_F(BesideProgram, APathCutToItsBufferIsNotFound) {
    // Cut right after "data", an existing folder: still not the path asked for.
    size_t capacity = folder.size() + strlen("\\data") + 1;
    char path[MAX_PATH];
    EXPECT_EQ(setup_path_beside_program("data\\full.bin", path, capacity), 0);
    EXPECT_EQ(std::string(path), folder + "\\data");
    // With no room at all, not even the closing zero can be written.
    EXPECT_EQ(setup_path_beside_program("data", path, 0), 0);
}

TEST_F(BesideProgram, FilesAreLoadedWhole) {
    // The length is given because the text has a zero inside, where a plain literal would end
    // after "abc".
    std::string bytes("abc\0\r\ndef", 9);
    put("data\\full.bin", bytes);
    put("data\\empty.bin", "");
    size_t size = 99;
    unsigned char* data = setup_load_beside_program("data\\full.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), bytes);
    free(data);

    // An empty file, a missing one and a folder all count as nothing loaded. The 99 shows that the
    // size is really set to 0.
    for (const char* name : {"data\\empty.bin", "data\\missing.bin", "data"}) {
        size = 99;
        EXPECT_EQ(setup_load_beside_program(name, &size), nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
}

TEST(BesideProgramFolder, WithoutSettingsTheProgramsOwnFolderIsUsed) {
    port_settings.program_folder[0] = 0;
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, sizeof module);
    *strrchr(module, '\\') = 0;
    char path[MAX_PATH];
    // The result is not looked at: x.txt need not exist, and the path is filled either way.
    setup_path_beside_program("x.txt", path, sizeof path);
    EXPECT_EQ(std::string(path), std::string(module) + "\\x.txt");
}

} // namespace
