// Finding the collection in the test prefix: Steam's registry value and library lists, the
// Proton variables, the Linux home places, and a picked folder. The prefix's Z:\home shows the
// build machine's real home folders, so no test asserts that nothing is found.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>

#include "setup/import.h"
#include "setup/tests/setup_test_support.h"

namespace {

using namespace setup_test;

// Path, below a collection folder, of the one file these tests write there. Joined to a returned
// folder and found on disk, it proves the answer is the collection even when the search spells the
// path differently from the test.
const char ARCHIVE[] = "nativeDX11x64\\arc\\pc\\game_10.arc";

// CreateDirectoryA makes one level at a time, so each parent is made before its child. The search
// starts at index 3 to step over the drive's "C:\"; for "C:\a\b" the loop makes "C:\a" and the
// call after it "C:\a\b". Results are ignored because levels that already exist fail harmlessly.
void make_tree(const std::string& folder) {
    for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
}

// A collection folder (only its game archive) under a library folder; returns its path.
std::string put_collection(const std::string& library) {
    const std::string folder = library + "\\steamapps\\common\\KESTROVA";
    make_tree(folder + "\\nativeDX11x64\\arc\\pc");
    test_files::write(folder + "\\" + ARCHIVE, "ARC");
    return folder;
}

// A folder of the Linux side's /tmp: its path has no ':' (the Wine prefix's own paths pass
// through "dosdevices/c:"), as the ':'-separated Proton lists need.
struct LinuxTemp {
    std::string path;
    explicit LinuxTemp(const char* tag) {
        // The process id keeps test programs running side by side apart, and the counter keeps
        // apart folders made with the same tag in one process.
        static int made = 0;
        char name[96];
        snprintf(name, sizeof name, "Z:\\tmp\\vexa-%s-%lu-%d", tag, GetCurrentProcessId(), made++);
        path = name;
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~LinuxTemp() { test_files::remove_tree(path); }
    std::string unix() const {
        // Drops the two characters "Z:", so "Z:\tmp\vexa-other-12-1" becomes
        // "/tmp/vexa-other-12-1".
        std::string text = path.substr(2);
        for (char& c : text)
            if (c == '\\') c = '/';
        return text;
    }
};

std::string found_text(const wchar_t* out) {
    return narrow(out);
}

// A backslash inside a quoted value of Steam's list is written as two, so "C:\a" has to stand in
// the file as "C:\\a".
std::string doubled_backslashes(const std::string& path) {
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

// Entries are numbered from "0" in the order given. Paths go in untouched: a Windows path must
// already have its backslashes doubled, while a Linux path needs nothing.
std::string library_list(const std::vector<std::string>& paths) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (size_t i = 0; i < paths.size(); i++)
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[i] +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
    return text + "}\n";
}

// The Proton variables this process's search reads, cleared for a test and put back after.
struct CompatVariables {
    // The index in this list also picks the slot in saved and had, so a name added here needs both
    // arrays and both loops enlarged.
    static constexpr const char* NAMES[] = {"STEAM_COMPAT_CLIENT_INSTALL_PATH", "STEAM_COMPAT_LIBRARY_PATHS",
                                            "STEAM_COMPAT_DATA_PATH", "HOME"};
    std::string saved[4];
    bool had[4] = {};
    CompatVariables() {
        for (int i = 0; i < 4; i++) {
            char value[2048];
            const DWORD n = GetEnvironmentVariableA(NAMES[i], value, sizeof value);
            // GetEnvironmentVariableA returns 0 for an unset variable and the size needed when the
            // buffer is too small; in either case value holds nothing to keep.
            had[i] = n > 0 && n < sizeof value;
            if (had[i]) saved[i] = value;
            // A null value removes the variable, so the search sees just what the test sets
            // afterwards.
            SetEnvironmentVariableA(NAMES[i], nullptr);
        }
    }
    ~CompatVariables() {
        for (int i = 0; i < 4; i++)
            SetEnvironmentVariableA(NAMES[i], had[i] ? saved[i].c_str() : nullptr);
    }
    void set(const char* name, const std::string& value) { SetEnvironmentVariableA(name, value.c_str()); }
};

TEST(ImportFind, SteamPathLeadsThroughALibraryListWithDoubledBackslashes) {
    test_files::TempFolder steam("steam"), library("library");
    // The collection lies in the list's second library and the first is never created, so the
    // search has to go on past an entry that leads nowhere.
    const std::string collection = put_collection(library.path + "\\second");
    make_tree(steam.path + "\\steamapps");
    test_files::write(steam / "steamapps\\libraryfolders.vdf",
                      library_list({doubled_backslashes(library.path + "\\first"),
                                    doubled_backslashes(library.path + "\\second")}));
    std::string forward = steam.path; // Steam writes its path with '/'
    for (char& c : forward)
        if (c == '\\') c = '/';
    SteamPathValue value(forward);
    wchar_t out[IMPORT_PATH_MAX] = L"";
    ASSERT_EQ(import_find_collection(out), 1);
    EXPECT_EQ(found_text(out), collection);
}

TEST(ImportFind, TheSecondListAndALinuxValueAsAZPath) {
    test_files::TempFolder steam("steam"), library("library");
    const std::string collection = put_collection(library.path);
    make_tree(steam.path + "\\config");
    const std::string unix_library = test_files::unix_path(library.path);
    ASSERT_EQ(unix_library[0], '/');
    // This time the list is under config, with no steamapps folder beside it, and its paths are
    // Linux ones.
    test_files::write(steam / "config\\libraryfolders.vdf", library_list({"/nowhere/at/all", unix_library}));
    wchar_t out[IMPORT_PATH_MAX] = L"";
    ASSERT_EQ(import_try_steam_folder(wide(steam.path).c_str(), out), 1);
    // The answer keeps the list's own path behind "Z:", not the temporary folder's drive path, so
    // it is compared with a string built the same way and the archive is then looked up through
    // it.
    std::string want = "Z:" + unix_library + "\\steamapps\\common\\KESTROVA";
    for (char& c : want)
        if (c == '/') c = '\\';
    EXPECT_EQ(found_text(out), want);
    EXPECT_TRUE(test_files::exists(found_text(out) + "\\" + ARCHIVE)) << collection;

    wchar_t path[IMPORT_PATH_MAX];
    ASSERT_EQ(import_unix_to_wine_path("/a/b c/d", path), 1);
    EXPECT_EQ(found_text(path), "Z:\\a\\b c\\d");
    EXPECT_EQ(import_unix_to_wine_path("relative/path", path), 0);
}

TEST(ImportFind, ProtonsVariablesLeadToTheirLibraries) {
    LinuxTemp library("library"), other("other");
    const std::string collection = put_collection(library.path);
    const std::string unix_library = library.unix();
    wchar_t out[IMPORT_PATH_MAX];
    {
        // Each block has its own CompatVariables, so the variable set in one is gone before the
        // next and each has to lead to the library alone.
        CompatVariables variables;
        // The compatdata folder is never created: the library has to be worked out from the part
        // of the text before "/steamapps".
        variables.set("STEAM_COMPAT_DATA_PATH", unix_library + "/steamapps/compatdata/1234567");
        out[0] = 0;
        ASSERT_EQ(import_find_under_wine(out), 1);
        EXPECT_TRUE(test_files::exists(found_text(out) + "\\" + ARCHIVE));
    }
    {
        CompatVariables variables;
        // Split at ':' this gives an empty part, a folder without a collection, another empty part
        // and the real library with "/steamapps/" still on it. The search has to pass the first
        // three.
        variables.set("STEAM_COMPAT_LIBRARY_PATHS", ":" + other.unix() + "::" + unix_library + "/steamapps/");
        // Clears the previous block's answer, which would otherwise still satisfy the archive
        // check.
        out[0] = 0;
        ASSERT_EQ(import_find_under_wine(out), 1);
        EXPECT_TRUE(test_files::exists(found_text(out) + "\\" + ARCHIVE));
    }
    // A trailing "/steamapps/" is cut: the Steam folder above it is tried.
    out[0] = 0;
    ASSERT_EQ(import_try_unix_folder((unix_library + "/steamapps/").c_str(), out), 1);
    // Repeated slashes at the end are dropped as well, but a path ending in "/steamapps/common" is
    // not cut back to its library, and "/" alone gives 0.
    ASSERT_EQ(import_try_unix_folder((unix_library + "///").c_str(), out), 1);
    EXPECT_EQ(import_try_unix_folder((unix_library + "/steamapps/common").c_str(), out), 0);
    EXPECT_EQ(import_try_unix_folder("/", out), 0);
}

TEST(ImportFind, EveryHomePlaceIsTried) {
    const char* places[] = {".steam\\steam",
                            ".local\\share\\Steam",
                            ".steam\\root",
                            ".steam\\debian-installation",
                            ".var\\app\\com.valvesoftware.Steam\\.local\\share\\Steam",
                            ".var\\app\\com.valvesoftware.Steam\\data\\Steam",
                            "snap\\steam\\common\\.local\\share\\Steam",
                            "snap\\steam\\common\\.steam\\steam"};
    for (const char* place : places) {
        SCOPED_TRACE(place);
        // A fresh home for each pass holds the collection at one place, so a hit cannot come from
        // a place tried earlier.
        test_files::TempFolder home("home");
        put_collection(home.path + "\\" + place);
        CompatVariables variables;
        variables.set("HOME", test_files::unix_path(home.path));
        wchar_t out[IMPORT_PATH_MAX] = L"";
        ASSERT_EQ(import_find_under_wine(out), 1);
        // The build machine's real home is visible too, so the answer must also contain the place
        // under test.
        EXPECT_NE(found_text(out).find(place), std::string::npos) << found_text(out);
        EXPECT_TRUE(test_files::exists(found_text(out) + "\\" + ARCHIVE));
    }
}

TEST(ImportFind, APickInsideTheCollectionUpToFiveLevelsDeepIsAccepted) {
    test_files::TempFolder library("library");
    const std::string collection = put_collection(library.path);
    // The pick may be the collection or up to five levels below it: "\a\b\c\d\e" is five, and
    // adding "\f" makes six.
    struct Case {
        const char* inside;
        bool accepted;
    } cases[] = {
        {"", true},
        {"\\nativeDX11x64\\arc", true},
        {"\\nativeDX11x64\\arc\\pc", true},
        {"\\a\\b\\c\\d\\e", true},
        {"\\a\\b\\c\\d\\e\\f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        // The folder really exists in the refused case too, so depth is what decides it and not a
        // missing folder.
        make_tree(collection + c.inside);
        wchar_t out[IMPORT_PATH_MAX] = L"";
        EXPECT_EQ(import_check_picked_folder(wide(collection + c.inside).c_str(), out), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(found_text(out), collection);
        }
    }
    wchar_t out[IMPORT_PATH_MAX];
    // The search from a pick goes upwards: the library folder, which holds the collection three
    // levels further down, is refused.
    EXPECT_EQ(import_check_picked_folder(wide(library.path).c_str(), out), 0);
}

} // namespace
