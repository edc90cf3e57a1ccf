// Housekeeping of older layouts: an old install moved into data\ORIG_GAME, old files beside the
// program, the port's files moved into data\ASSETS and the old loose-file folders.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>

#include "setup/setup.h"
#include "setup/tests/setup_test_support.h"

namespace {

using namespace setup_test;

// Lays out small folder trees on disk, runs the setup functions that tidy old layouts on them, and
// checks the returned counts, the files left and the lines logged. The files are filler written by
// put(), so their names, sizes and fill letters carry the meaning. The log is shared between
// tests, so a LogSince is made ahead of the call whose lines are wanted. The size here is the one
// 1ST_READ.BIN must have before setup_game_files_present answers 1 for it; one byte less gives 0.
const size_t CONSOLE_SIZE = 2387249;

// The log's lines written since the holder was made.
struct LogSince {
    // The mark is taken when the object is built, so it has to be declared before the call under
    // test. text() reads the log again each time and cuts off what came earlier; without the mark,
    // a line from an earlier call could satisfy has().
    size_t start = test_log_text().size();
    std::string text() const { return test_log_text().substr(start); }
    bool has(const std::string& line) const { return text().find(line) != std::string::npos; }
};

// The fill letter tells two files of the same name apart later: reading back ooooooo or nnn shows
// which one ended up in place.
void put(const std::string& path, size_t size, char fill = 'x') {
    test_files::write(path, std::string(size, fill));
}

// The game's files lie straight in data, mixed with the port's own. Members are initialised in the
// order they are declared, so program has to stay above data and game, which are built from it.
struct OldInstall : ::testing::Test {
    ProgramFolder program;
    std::string data = program / "data";
    std::string game = program / "data\\ORIG_GAME";
    void SetUp() override {
        put(data + "\\1ST_READ.BIN", CONSOLE_SIZE);
        put(data + "\\A.BIN", 10);
        CreateDirectoryA((data + "\\SUB").c_str(), nullptr);
        put(data + "\\SUB\\B.BIN", 20);
        // The name is the bare suffix, so it moves as a game file, while x.download below, with
        // one letter in front, stays.
        put(data + "\\.download", 3); // nine characters: not a half-downloaded file
        // These have to stay in data. The list includes a .BIN name and one starting with
        // 1st_read.bin, so neither the extension nor the start of a name can decide alone.
        for (const char* kept : {"textures.pak.old", "fonts.pak", "gamecontrollerdb.txt", "kstr_sounds.bin",
                                 "vexa_updater.exe.old", "icons.zip", "fighter14_PL0EPAK.BIN",
                                 "1st_read.bin.download", "x.download"})
            put(data + "\\" + kept, 5);
        CreateDirectoryA((data + "\\PORT_SAVES").c_str(), nullptr);
    }
};

TEST_F(OldInstall, TheDiscFilesMoveIntoTheGameFolderAndThePortsFilesStay) {
    LogSince log;
    // The four are 1ST_READ.BIN, A.BIN, SUB with its one file, and .download.
    EXPECT_EQ(setup_move_old_install(game.c_str()), 4);
    for (const char* moved : {"1ST_READ.BIN", "A.BIN", "SUB\\B.BIN", ".download"}) {
        EXPECT_TRUE(test_files::exists(game + "\\" + moved)) << moved;
        EXPECT_FALSE(test_files::exists(data + "\\" + moved)) << moved;
    }
    for (const char* kept : {"textures.pak.old", "fonts.pak", "gamecontrollerdb.txt", "kstr_sounds.bin",
                             "vexa_updater.exe.old", "icons.zip", "fighter14_PL0EPAK.BIN",
                             "1st_read.bin.download", "x.download", "PORT_SAVES", "ASSETS"})
        EXPECT_TRUE(test_files::exists(data + "\\" + kept)) << kept;
    EXPECT_TRUE(log.has("files: an old install's game files moved into ")) << log.text();
    EXPECT_TRUE(log.has(" (4 moved, 0 could not be)")) << log.text();
    EXPECT_EQ(setup_game_files_present(game.c_str()), 1);
    // Done: the next start moves nothing.
    EXPECT_EQ(setup_move_old_install(game.c_str()), 0);
}

TEST_F(OldInstall, AnEntryHeldOpenKeepsFirstReadWhereItIsUntilTheNextStart) {
    // Share mode 0 keeps others from opening, renaming or deleting A.BIN until the handle is
    // closed, so its move has to fail.
    HANDLE held =
        CreateFileA((data + "\\A.BIN").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    LogSince log;
    setup_move_old_install(game.c_str());
    CloseHandle(held);
    // SUB and .download moved, A.BIN could not. 1ST_READ.BIN is in neither number: it is held back
    // after a failure, because with it in the game folder the half-moved install would count as
    // present.
    EXPECT_TRUE(log.has(" (2 moved, 1 could not be)")) << log.text();
    EXPECT_TRUE(test_files::exists(data + "\\1ST_READ.BIN"));
    EXPECT_FALSE(test_files::exists(game + "\\1ST_READ.BIN"));
    EXPECT_EQ(setup_game_files_present(game.c_str()), 0);
    LogSince again;
    // A.BIN and 1ST_READ.BIN are what the first pass left behind, hence 2.
    EXPECT_EQ(setup_move_old_install(game.c_str()), 2);
    EXPECT_TRUE(again.has(" (2 moved, 0 could not be)")) << again.text();
    EXPECT_TRUE(test_files::exists(game + "\\1ST_READ.BIN"));
    EXPECT_TRUE(test_files::exists(game + "\\A.BIN"));
}

TEST(Housekeeping, OldFilesBesideTheProgramAreTakenAwayAndTheOldTexturesPackMoves) {
    ProgramFolder program;
    const std::string game = program / "data\\ORIG_GAME";
    for (const char* old_file : {"README.txt", "benchmark.bat", "port.log", "online_inputs.txt"})
        put(program / old_file, 4);
    put(program / "textures.pak", 7, 'o');
    LogSince log;
    // Four old files deleted and one pack moved make 5.
    EXPECT_EQ(setup_move_old_install(game.c_str()), 5);
    for (const char* old_file : {"README.txt", "benchmark.bat", "port.log", "online_inputs.txt"}) {
        EXPECT_FALSE(test_files::exists(program / old_file));
        EXPECT_TRUE(log.has("files: the old " + std::string(old_file) + " beside the program taken away"));
    }
    EXPECT_EQ(test_files::read(program / "data\\ASSETS\\textures.pak"), "ooooooo");
    EXPECT_TRUE(
        log.has("files: the old textures.pak beside the program taken away (data\\ASSETS\\textures.pak in "
                "its place)"));
    // With one in both places, the one beside the program is deleted, not moved.
    put(program / "textures.pak", 3, 'n');
    // The deletion counts as 1. The seven o's read below show that the three n's did not overwrite
    // the pack already in ASSETS.
    EXPECT_EQ(setup_move_old_install(game.c_str()), 1);
    EXPECT_FALSE(test_files::exists(program / "textures.pak"));
    EXPECT_EQ(test_files::read(program / "data\\ASSETS\\textures.pak"), "ooooooo");
}

TEST(Housekeeping, PortFilesMoveIntoAssetsWithoutReplacing) {
    ProgramFolder program;
    // The inner folder goes first, since RemoveDirectoryA takes only an empty one. With both gone,
    // the move has to make the folders itself.
    RemoveDirectoryA((program / "data\\ASSETS").c_str());
    RemoveDirectoryA((program / "data").c_str());
    put(program / "SDL3.dll", 3, 's');
    LogSince log;
    EXPECT_EQ(setup_move_port_files(program.path.c_str()), 1);
    EXPECT_EQ(test_files::read(program / "data\\ASSETS\\SDL3.dll"), "sss");
    EXPECT_TRUE(log.has("files: SDL3.dll moved into data\\ASSETS\\SDL3.dll"));
    put(program / "SDL3.dll", 2, 'o');
    put(program / "data\\textures.pak", 2, 't');
    // The 1 is textures.pak, coming from data this time. SDL3.dll is not counted, as ASSETS
    // already has one, and the newer copy stays beside the program instead of being deleted.
    EXPECT_EQ(setup_move_port_files(program.path.c_str()), 1);
    EXPECT_EQ(test_files::read(program / "data\\ASSETS\\SDL3.dll"), "sss") << "never replaced";
    EXPECT_TRUE(test_files::exists(program / "SDL3.dll"));
    EXPECT_EQ(test_files::read(program / "data\\ASSETS\\textures.pak"), "tt");
}

TEST(Housekeeping, AssetsGetsItsCapitalsAndOldFoldersGoOnlyBesideTheirPacks) {
    ProgramFolder program;
    const std::string data = program / "data";
    // Windows matches names without regard to case, so the folder in capitals has to go before the
    // one in small letters can be made.
    RemoveDirectoryA((data + "\\ASSETS").c_str());
    CreateDirectoryA((data + "\\assets").c_str(), nullptr);
    CreateDirectoryA((data + "\\assets\\fonts").c_str(), nullptr);
    CreateDirectoryA((data + "\\assets\\sounds").c_str(), nullptr);
    for (const char* f : {"fonts\\a.otf", "fonts\\b.ttf", "fonts\\notes.txt", "sounds\\x.wav", "icons.zip"})
        put(data + "\\assets\\" + f, 2);
    LogSince log;
    // The 1 is the renaming of the folder alone.
    EXPECT_EQ(setup_tidy_assets(program.path.c_str()), 1);
    WIN32_FIND_DATAA found;
    // An existence check would pass for either spelling. FindFirstFileA gives back the name as it
    // is stored on disk, so the capitals can be compared.
    HANDLE search = FindFirstFileA((data + "\\ASSETS").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_STREQ(found.cFileName, "ASSETS");
    EXPECT_TRUE(log.has("files: data\\assets named data\\ASSETS")) << log.text();
    // No packs: the old folders and icons.zip stay.
    EXPECT_TRUE(test_files::exists(data + "\\ASSETS\\fonts\\a.otf"));
    EXPECT_TRUE(test_files::exists(data + "\\ASSETS\\icons.zip"));

    for (const char* pack : {"fonts.pak", "sounds.pak", "icons.pak"})
        put(data + "\\ASSETS\\" + pack, 4);
    LogSince packs;
    // Fonts give 2 (a.otf and b.ttf), sounds give 2 (x.wav and the emptied folder), and icons.zip
    // gives 1. The fonts folder itself adds nothing, because notes.txt keeps it from being empty.
    EXPECT_EQ(setup_tidy_assets(program.path.c_str()), 2 + 2 + 1);
    EXPECT_FALSE(test_files::exists(data + "\\ASSETS\\fonts\\a.otf"));
    EXPECT_FALSE(test_files::exists(data + "\\ASSETS\\fonts\\b.ttf"));
    EXPECT_TRUE(test_files::exists(data + "\\ASSETS\\fonts\\notes.txt")) << "only font files are deleted";
    EXPECT_FALSE(test_files::exists(data + "\\ASSETS\\sounds"));
    EXPECT_FALSE(test_files::exists(data + "\\ASSETS\\icons.zip"));
    EXPECT_TRUE(packs.has("files: the old fonts folder taken away (2 things; fonts.pak in its place)"));
    EXPECT_TRUE(packs.has("files: the old sounds folder taken away (2 things; sounds.pak in its place)"));
    EXPECT_TRUE(packs.has("files: the old icons.zip taken away (icons.pak in its place)"));
    EXPECT_FALSE(packs.has("named data\\ASSETS")) << "a folder named ASSETS is left alone";
}

TEST(Housekeeping, GameFilesArePresentWithTheConsolesFirstFileOrTheSourceNote) {
    test_files::TempFolder folder("game");
    const std::string first = folder / "1ST_READ.BIN";
    EXPECT_EQ(setup_game_files_present(folder.path.c_str()), 0);
    put(first, CONSOLE_SIZE - 1);
    EXPECT_EQ(setup_game_files_present(folder.path.c_str()), 0);
    put(first, CONSOLE_SIZE);
    EXPECT_EQ(setup_game_files_present(folder.path.c_str()), 1);
    DeleteFileA(first.c_str());
    // A folder of the right name must not pass for the file. The file is deleted first because the
    // two cannot share a name.
    CreateDirectoryA(first.c_str(), nullptr);
    EXPECT_EQ(setup_game_files_present(folder.path.c_str()), 0);
    CreateDirectoryA((folder / "KSTR").c_str(), nullptr);
    // The note is enough by itself: two bytes of filler do, and 1ST_READ.BIN is still a folder
    // here.
    put(folder / "KSTR\\SOURCE.TXT", 2);
    EXPECT_EQ(setup_game_files_present(folder.path.c_str()), 1);
}

TEST(Housekeeping, TreesMoveWholeOrEntryByEntryIntoAFolderThatIsThere) {
    test_files::TempFolder folder("tree");
    CreateDirectoryA((folder / "from").c_str(), nullptr);
    CreateDirectoryA((folder / "from\\in").c_str(), nullptr);
    put(folder / "from\\in\\a", 1, 'a');
    put(folder / "from\\b", 1, 'b');
    CreateDirectoryA((folder / "to").c_str(), nullptr);
    // Both sides have a b, so the o here and the b in the source show which one wins.
    put(folder / "to\\b", 1, 'o');
    // The target exists, so its entries are merged: the source's b replaces the one there, unlike
    // setup_move_port_files, which leaves an existing file alone. The source folder is gone
    // afterwards.
    EXPECT_EQ(setup_move_tree(wide(folder / "from").c_str(), wide(folder / "to").c_str()), 1);
    EXPECT_FALSE(test_files::exists(folder / "from"));
    EXPECT_EQ(test_files::read(folder / "to\\b"), "b");
    EXPECT_EQ(test_files::read(folder / "to\\in\\a"), "a");
    // A source that does not exist gives 0.
    EXPECT_EQ(setup_move_tree(wide(folder / "missing").c_str(), wide(folder / "to2").c_str()), 0);
}

} // namespace
